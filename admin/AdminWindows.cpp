#include "admin/AdminWindows.h"

#include "admin/GrantManagerF.h"
#include "admin/MySQLMonF.h"
#include "admin/MySQLShowF.h"
#include "admin/ServPropsF.h"
#include "admin/SetPasswordOldAuthF.h"
#include "admin/UserManagerF.h"
#include "appcore/ServerKindPrompts.h"
#include "shell/MainEntryPoints.h"
#include "explorer/BaseDBExplorerF.h"

void RegisterAdminWindows() {
  TMainEntryPoints &entries = MainEntryPoints();
  entries.GrantManager = [](TManagerDatabase *db) { OpenGrantManager(db); };
  entries.UserManager = [](TManagerDatabase *db) { ShowUserManager(db); };
  entries.ServerProperties = [](TManagerDatabase *db) { ShowServerProperties(db); };
  entries.SQLMonitor = [] { ShowSQLMonitor(); };
  entries.ShowMySQLShowWindow = [](int code, TManagerDatabase *db) {
    ShowMySQLShowWindow(TSQLShowCommand(code >= 0 && code <= SQLShowCommandCount ? code : 0), db);
  };
  entries.FreeSQLMonitor = [] { FreeSQLMonitor(); };
  TExplorerEntryPoints &explorer = ExplorerEntryPoints();
  explorer.ShowGrantManager = [](TManagerDatabase *db, const QString &name, int objectType) {
    ShowGrantManager(db, name, objectType);
  };
  explorer.ShowServerProperties = [](TManagerDatabase *db) { ShowServerProperties(db); };
  RegisterSetPasswordOldAuth();
}

void UnregisterAdminWindows() {
  TMainEntryPoints &entries = MainEntryPoints();
  entries.GrantManager = nullptr;
  entries.UserManager = nullptr;
  entries.ServerProperties = nullptr;
  entries.SQLMonitor = nullptr;
  entries.ShowMySQLShowWindow = nullptr;
  entries.FreeSQLMonitor = nullptr;
  ExplorerEntryPoints().ShowGrantManager = nullptr;
  ExplorerEntryPoints().ShowServerProperties = nullptr;
  ServerKindPrompts().SetPasswordOldAuth = nullptr;
}
