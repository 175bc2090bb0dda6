#pragma once

// The rules of the Export as SQL Script wizard without a screen: the
// destination dialects and what each allows, the proposed file names, the
// progress steps, the statements that open the source, the CREATE TABLE
// text put before the data and the wizard's template files (".smt").

#include "sqllang/ExtractMetaData.h"

#include <QString>
#include <QStringList>

// The items of the destination group, in order: "DB2", "InterBase/Firebird",
// "MS SQL", "MySQL", "Oracle", "PostgreSQL".
QStringList ScriptDestinationCaptions();
// The script type of a destination item; any other index is MySQL.
TDataScriptType ScriptTypeOfDestination(int destination);
// The schema name is asked for every destination but InterBase/Firebird and MySQL.
bool SchemaNameUsed(int destination);
// Multi-row INSERT statements exist in every dialect but InterBase/Firebird and Oracle.
bool MultiInsertSupported(TDataScriptType type);
// A BLOB file is offered except for MySQL and PostgreSQL.
bool BlobFileOffered(int destination);

// How BLOB fields are written.
enum TBlobChoice { bcNone, bcStrings, bcFile };
// The choice that a destination suggests while the first page is the only
// one seen: as strings for MS SQL, MySQL and PostgreSQL, else none; a
// chosen BLOB file stays.
TBlobChoice SuggestedBlobChoice(int destination, TBlobChoice current);
// The caption of the "as strings" choice for the destination; formCaption
// is the form's own caption, kept for MySQL and PostgreSQL.
QString BlobAsStringsCaption(int destination, int defaultDestination, const QString &formCaption);

// The table name written into the script: for InterBase/Firebird and MySQL
// the table alone, else "schema.table" (the table when the schema is empty).
QString NewScriptTableName(int destination, const QString &schema, const QString &table);

// The proposed script file: the table name, after the schema name and "_"
// when there is one, with characters no file name may hold dropped (each run
// of them, and of blanks, becoming one blank), ".sql", in the folder.
QString ProposedScriptFileName(const QString &folder, const QString &schema, const QString &table);

// The progress of a run with a known number of records: records per step
// (1 up to 100, 10 up to 1000, else 100) and the steps of the bar.
struct TScriptProgress {
  int Step = 1;
  int Maximum = 1;
};
TScriptProgress ScriptProgressSteps(int recordCount);

// The statements that open the source in a MySQL database. With a table
// (quoted as given) every row of it; with a query, the query as it stands
// for the data, and for the structure alone the query as a derived table
// read for no rows, so that no clause or literal of the query is cut.
// A table's invisible columns (quoted) are read after the others.
QString MyScriptDataSQL(const QString &quotedTable, const QString &query,
                        const QStringList &invisibleColumns = {});
QString MyScriptStructureSQL(const QString &quotedTable, const QString &query,
                             const QStringList &invisibleColumns = {});

// The CREATE TABLE text as it goes before the data: trailing blanks and
// line breaks removed, for InterBase/Firebird and MySQL the commit statement
// on a line after the definition's last line, two CR LF pairs after it;
// empty for an empty definition.
QString ScriptTableDefinitionText(const QString &definition, TDataScriptType type,
                                  const QString &commitStatement);

// A MySQL script says how its literals read, as a session that runs it may
// take a backslash as an escape or as a character of its own (sql_mode
// NO_BACKSLASH_ESCAPES). Its start keeps the session's sql_mode and sets the
// notation of each part before it: the table definition's (the text as
// ScriptTableDefinitionText gives it, may be empty) is the one of the
// session it was read in, the rows' is backslash escapes. Its end gives the
// session its own sql_mode again.
QString MyScriptStart(const QString &definitionText, TMySqlEscapeMode definitionMode);
QString MyScriptEnd();

// The wizard's choices as a template file stores them.
struct TSQLScriptTemplate {
  int Server = 0;
  bool CreateTable = false;
  bool SaveToFile = false;
  QString FileName;
  int Charset = 0;
  QString TableName;
  QString Schema;
  bool DontExtractBlob = false;
  bool BlobAsString = true;
  bool BlobIntoFile = false;
  QString BlobFile;
  bool Compress = false;
  int CompressLevel = 0;
  bool ArrayIntoFile = false;
  QStringList Fields;
  bool ReplaceNonPrint = false;
  bool QuoteIdentifiers = true;
  int Block = 500;
  bool CommitAfterBlock = false;
  // Only in the MySQL wizard's files.
  bool HasExtractForVersion = false;
  int ExtractForVersionIndex = 0;
  bool LoadIntoEditor = true;
  bool CloseAfterComplete = false;
  // Read only: the sections whose count is no number or larger than the
  // items there (the items there are read).
  QStringList DamagedSections;
};
// Reads a template; a missing key keeps its default (a file without a "Blob"
// section reads as BLOB fields as strings).
TSQLScriptTemplate ReadSQLScriptTemplate(const QString &fileName);
// Replaces the file; raises "File write error!" when the old one cannot be
// removed or the new one cannot be written.
void WriteSQLScriptTemplate(const QString &fileName, const TSQLScriptTemplate &value);
