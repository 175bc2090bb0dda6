#pragma once

#include <QString>
#include <QStringList>

#include <QList>
#include <QSet>

#include <functional>

class QObject;
class QWidget;
class TManagerDatabase;
class TMetaDatabase;
class THost;

// The windows of later subsystems that the main window's commands open.
// Each subsystem fills its entry when it is built into the program; a
// command whose entry is empty stays disabled. The database given is the
// one the command chose (the current one, the MySQL current one, the first
// connected one ...), the host the server kind's current host.
struct TMainEntryPoints {
  // --- tools and scripts
  // A database tool window of a kind (1 print metadata, 2 query builder,
  // 3 SQL editor, 4 SQL script, 5 to-do list, 6 visual designer), an open
  // one reused unless a new one is asked for.
  std::function<void(int kind, TManagerDatabase *database, bool newWindow)> OpenToolWindow;
  // The kinds OpenToolWindow opens: the commands of the others stay disabled.
  QSet<int> ToolWindowKinds;
  bool CanOpenToolWindow(int kind) const {
    return OpenToolWindow && ToolWindowKinds.contains(kind);
  }
  // A script window for the file (none: an empty script), reusing an open
  // one unless a new one is asked for.
  std::function<QWidget *(const QString &fileName, bool newWindow)> OpenSQLScript;
  // The recently opened script files, newest first.
  std::function<QStringList()> RecentScripts;
  std::function<void(TManagerDatabase *database)> ShowDependencyTree;
  std::function<void(TManagerDatabase *database, QObject *host)> ShowHTMLReportWizard;
  std::function<void(TManagerDatabase *database, QObject *host)> PrintMetadata;
  std::function<void(TManagerDatabase *database, QObject *host)> NewObject;
  std::function<void(TManagerDatabase *database, QObject *host)> DuplicateObject;
  std::function<void()> ShowMetaSearch;
  std::function<void()> ShowReportDesigner;
  std::function<void()> ExtractMetadata;
  std::function<void(TManagerDatabase *database)> CompareDatabases;
  std::function<void()> CopyDatabase;

  // --- options and settings
  std::function<void()> EnvironmentOptions;
  std::function<void()> EditorOptions;
  std::function<void()> KeyboardTemplates;
  std::function<void()> ObjectTemplates;
  // The external tools dialog; true when it was confirmed (the settings'
  // tool list then holds the result).
  std::function<bool()> ExternalTools;
  std::function<void()> SaveSettingsWizard;
  std::function<void()> InstanceManager;
  // The news window: in the background when forced by the poller.
  std::function<void(bool force)> ShowNews;
  // The login dialogs the metadata model asks for a missing login (the main
  // window installs them while it exists).
  std::function<bool(THost *host, QString &login, QString &password)> HostLoginPrompt;
  std::function<bool(TMetaDatabase *database, QString &login, QString &password)>
      DatabaseLoginPrompt;

  // --- server administration
  // The SHOW window of a code (0 the list, 1 binary logs ... 16 triggers).
  std::function<void(int code, TManagerDatabase *database)> ShowMySQLShowWindow;
  std::function<void(TManagerDatabase *database)> DumpDatabase;
  std::function<void(TManagerDatabase *database)> RestoreDatabaseDump;
  // The table service wizards: "Backup", "Restore", "Analyze", "Check",
  // "Repair", "Optimize", "Truncate", "ChangeEngine".
  std::function<void(const QString &service, TManagerDatabase *database)> TableService;
  // The engine wizard, which Change Tables Engine opens while the other
  // table services are not there.
  std::function<void(TManagerDatabase *database)> ChangeTablesEngine;
  std::function<void(TManagerDatabase *database)> ServerProperties;
  std::function<void(TManagerDatabase *database)> UserManager;
  std::function<void(TManagerDatabase *database)> GrantManager;
  std::function<void()> SQLMonitor;
  // Frees the SQL monitor window when it exists (the main window closes).
  std::function<void()> FreeSQLMonitor;
};

TMainEntryPoints &MainEntryPoints();

// One entry of an entry-point table by its name, and whether a window or
// command fills it.
struct TEntrySlot {
  QString Name;
  bool Bound = false;
};

// The entries of the main window's table (the tool window kinds as
// "OpenToolWindow(kind)").
QList<TEntrySlot> MainEntrySlots();
