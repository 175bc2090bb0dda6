#pragma once

// What the Extract Database wizard decides without a screen: the choices a
// run is made of, which options a destination allows, the folder and file
// names of the separate-files destination (kept inside the chosen folder),
// and the comment block at the head of a script.

#include "foundation/storage/Charsets.h"

#include <QString>
#include <QStringList>

// Where the script goes (the destination frame's numbering).
enum TScriptDestinationType { sdtScriptEditor = 0, sdtSaveToFile = 1, sdtSeparateFiles = 2 };

// Everything a run needs, read from the wizard's pages on the main thread
// before the thread starts.
struct TExtractMetadataChoices {
  bool ExtractAll = false;
  bool ExtractDBObjects = true;
  bool ExtractServerObjects = true;
  bool ServerObjectsSupported = false;
  bool ExtractData = true;
  bool ExtractAllMetaObjects = false;
  bool ExtractAllServerObjects = false;
  bool ExtractDataSame = false;
  bool ExtractAllData = false;
  bool AbortOnError = true;
  TCharsetType FileCharset = ctUtf8;
  TScriptDestinationType Destination = sdtSaveToFile;
  // The script file (a temporary one for the script editor).
  QString FileName;
  // The folder of the separate files, alias folder included.
  QString SeparateDir;
  // The chosen objects by kind.
  QStringList Tables, Views, Procedures, Functions, UDFs, Events, Triggers;
  QStringList Servers, LogFileGroups, Tablespaces;
  // Tables whose rows were chosen on the data page.
  QStringList DataTables;
  // The extractor's options.
  bool DisableForeignChecks = false, GenerateCreate = true, GenerateUse = true,
       GenerateDropDatabase = false, GenerateDropObjects = false, GenerateSetNames = true,
       CommitBlock = false, DataAfterDefinition = false, WithDependencies = false,
       ExtractDataFromMrgTables = false, InsertComments = true, AddSqlMode = false;
  int RecordBlockSize = 500;
  int ByVersion = 0;
  int TrimComments = 0;
};

// The options that a separate file for each object leaves no room for
// (object names of the wizard's boxes).
const QStringList &OptionsOffForSeparateFiles();

// The state of the boxes on the options page that depend on the others.
struct TExtractOptionsState {
  bool LoadToEditorEnabled = false, LoadToEditorChecked = false;
  bool UseDropObjectsEnabled = false;
  bool DataOptionsVisible = false;
};
struct TExtractOptionsInput {
  TScriptDestinationType Destination = sdtSaveToFile;
  bool LoadToEditorChecked = false;
  bool ExtractAll = false, ExtractAllMetaObjects = false, ExtractDBObjects = false;
  int ChosenObjects = 0;
  bool ExtractData = false, AllData = false, SameData = false;
  int ChosenDataTables = 0;
};
TExtractOptionsState ExtractOptionsState(const TExtractOptionsInput &in);

// "<folder>/<alias>/": the alias with the characters a file name cannot
// hold made blanks.
QString ExtractSeparateFolder(const QString &folder, const QString &alias);
// The file of one object below the separate folder: "<kind>/<name>.sql",
// both parts made valid file names; a name that cleans to nothing or that
// would leave the folder is refused (empty result). A name that another
// object of the run took already (listed in taken, compared ignoring case)
// gets " (2)", " (3)" ... before ".sql".
QString ExtractObjectFile(const QString &separateDir, const QString &kindCaption,
                          const QString &objectName, const QStringList &taken);
// Removes from a separate folder only what an extraction writes there: the
// ".sql" files of the kind folders (and those folders once empty). Other
// files stay. False when a file could not be removed.
bool ClearExtractFolder(const QString &separateDir, const QStringList &kindCaptions);

// The comment block at the head of a script: product and version, a line
// of dashes, host, port and database, each padded and written as
// "/* %s */" with CR LF, and two more CR LF.
QString ExtractHeaderComment(const QString &product, const QString &version, const QString &host,
                             const QString &port, const QString &database);
