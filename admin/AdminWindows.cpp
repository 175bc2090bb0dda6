/*
 * Connects the administration windows to shared tables of callbacks that the main window, the
 * explorer and the data frames call. RegisterAdminWindows fills the entries with lambdas that
 * capture nothing, so they depend on no object's lifetime. UnregisterAdminWindows sets the same
 * entries back to null, and the two lists have to be kept in step. Table service commands arrive
 * as text and go through OpenTableService, which picks the wizard.
 */
#include "admin/AdminWindows.h"

#include "admin/GrantManagerF.h"
#include "admin/MySQLMonF.h"
#include "admin/MySQLShowF.h"
#include "admin/ServPropsF.h"
#include "admin/SetPasswordOldAuthF.h"
#include "admin/UserManagerF.h"
#include "admin/fuTableWizard.h"
#include "admin/DumpDatabaseWizardF.h"
#include "admin/LoadDataWizardF.h"
#include "admin/fuTableBackup.h"
#include "admin/fuTableRestore.h"
#include "admin/SaveDataWizardF.h"
#include "admin/RestoreDatabaseDumpWizardF.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMeta.h"
#include "appcore/ServerKindPrompts.h"
#include "shell/MainEntryPoints.h"
#include "explorer/BaseDBExplorerF.h"
#include "dataview/BaseDataFm.h"

void OpenTableService(const QString &service, TManagerDatabase *db) {
  TTableServiceKind kind;
  // The kind is used only when the name was recognised. Other names fall through to the two
  // comparisons below, which ignore case, and a name that matches neither opens nothing.
  if (TableServiceKindByName(service, kind)) {
    ShowTableServiceWizard(kind, db);
    return;
  }
  // BACKUP TABLE and RESTORE TABLE left the servers with MySQL 5.5; their
  // wizards refuse the newer servers on their first page.
  if (service.compare(QStringLiteral("Backup"), Qt::CaseInsensitive) == 0)
    ShowBackupTablesWizard(db);
  else if (service.compare(QStringLiteral("Restore"), Qt::CaseInsensitive) == 0)
    ShowRestoreTablesWizard(db);
}

void RegisterAdminWindows() {
  TMainEntryPoints &entries = MainEntryPoints();
  entries.GrantManager = [](TManagerDatabase *db) { OpenGrantManager(db); };
  entries.UserManager = [](TManagerDatabase *db) { ShowUserManager(db); };
  entries.ServerProperties = [](TManagerDatabase *db) { ShowServerProperties(db); };
  entries.SQLMonitor = [] { ShowSQLMonitor(); };
  entries.ShowMySQLShowWindow = [](int code, TManagerDatabase *db) {
    // The number comes from the caller unchecked, so a negative one such as -1 is turned into 0
    // before the cast.
    ShowMySQLShowWindow(TSQLShowCommand(code >= 0 && code <= SQLShowCommandCount ? code : 0), db);
  };
  entries.FreeSQLMonitor = [] { FreeSQLMonitor(); };
  entries.DumpDatabase = [](TManagerDatabase *db) { ShowDumpDatabaseWizard(db); };
  entries.RestoreDatabaseDump = [](TManagerDatabase *db) { ShowRestoreDatabaseDumpWizard(db); };
  entries.TableService = [](const QString &service, TManagerDatabase *db) {
    OpenTableService(service, db);
  };
  TExplorerEntryPoints &explorer = ExplorerEntryPoints();
  // The explorer passes an object name and type as well, so its command opens the grant manager
  // through ShowGrantManager, while the main window's entry passes the database alone.
  explorer.ShowGrantManager = [](TManagerDatabase *db, const QString &name, int objectType) {
    ShowGrantManager(db, name, objectType);
  };
  explorer.ShowServerProperties = [](TManagerDatabase *db) { ShowServerProperties(db); };
  explorer.ShowLoadDataWindow = [](TManagerDatabase *db, const QString &table) {
    ShowLoadDataWindow(db, table);
  };
  explorer.ShowSaveDataWizard = [](TManagerDatabase *db, const QString &table) {
    // The explorer's command has only a table to offer, hence the fixed true. The data frames'
    // entry below may carry a query text instead and passes its own flag.
    CreateSaveDataWizard(db, table, true);
  };
  DataFrameWizards().ShowLoadDataWindow = [](TManagerDatabase *db, const QString &table) {
    ShowLoadDataWindow(db, table);
  };
  DataFrameWizards().ShowSaveDataWizard = [](TManagerDatabase *db, const QString &tableOrSql,
                                             bool forTable) {
    CreateSaveDataWizard(db, tableOrSql, forTable);
  };
  RegisterSetPasswordOldAuth();
}

// An entry added to RegisterAdminWindows needs its null here too, or its callback stays callable
// after the windows were unregistered.
void UnregisterAdminWindows() {
  TMainEntryPoints &entries = MainEntryPoints();
  entries.GrantManager = nullptr;
  entries.UserManager = nullptr;
  entries.ServerProperties = nullptr;
  entries.SQLMonitor = nullptr;
  entries.ShowMySQLShowWindow = nullptr;
  entries.FreeSQLMonitor = nullptr;
  entries.TableService = nullptr;
  entries.DumpDatabase = nullptr;
  entries.RestoreDatabaseDump = nullptr;
  ExplorerEntryPoints().ShowGrantManager = nullptr;
  ExplorerEntryPoints().ShowServerProperties = nullptr;
  ExplorerEntryPoints().ShowLoadDataWindow = nullptr;
  ExplorerEntryPoints().ShowSaveDataWizard = nullptr;
  DataFrameWizards().ShowLoadDataWindow = nullptr;
  DataFrameWizards().ShowSaveDataWizard = nullptr;
  // This prompt lives in a table of its own, which the assignments in RegisterAdminWindows do not
  // touch directly.
  ServerKindPrompts().SetPasswordOldAuth = nullptr;
}
