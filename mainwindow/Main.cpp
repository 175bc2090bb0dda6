/*
 * Builds the MySQL manager's main window on top of TfmBaseMain: it adds commands, points inherited
 * ones at new handlers, lays out bars and menus, and carries out ping, shutdown, flush and console
 * itself. The constructor creates the actions and then arranges them, since the layout finds them
 * by name. Most other commands pass the current database to a function in MainEntryPoints(), read
 * at the moment of the click. alMainUpdate enables commands by registered databases, the current
 * database and the entry points that are set. The flush items and the tags of the close items are
 * set again after later base class steps.
 */
#include "mainwindow/Main.h"

#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/ServObjMeta.h"
#include "platform/db/DB.h"
#include "platform/ui/BarManager.h"
#include "shell/ActionList.h"
#include "shell/AppHelp.h"
#include "shell/ExplorerLink.h"
#include "shell/MainEntryPoints.h"
#include "shell/MissingWindows.h"
#include "shell/BaseSplashF.h"
#include "shell/ManagerAboutF.h"
#include "shell/MySQLConsole.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace {

// Name is the key by which A() finds the action later, and Caption is its menu text. The code
// passed to the SHOW window isn't stored: it is the row's position plus one.
struct TShowCommand {
  const char *Name;
  const char *Caption;
};
// The SHOW window's codes 1 to 16 in the order of the drop-down.
const TShowCommand kShowCommands[] = {
    {"aShowBinaryLogs", "Show binary logs"},
    {"aShowBinlogEvents", "Show binlog events"},
    {"aShowCharacterSet", "Show character set"},
    {"aShowCollation", "Show collation"},
    {"aShowDatabases", "Show databases"},
    {"aShowEngines", "Show engines"},
    {"aShowErrors", "Show errors"},
    {"aShowPrivileges", "Show privileges"},
    {"aShowProcesslist", "Show processlist"},
    {"aShowWarnings", "Show warnings"},
    {"aShowCreateDatabase", "Show create database"},
    {"aShowOpenTables", "Show open tables"},
    {"aShowProcedureStatus", "Show procedure status"},
    {"aShowTableStatus", "Show table status"},
    {"aShowTables", "Show tables"},
    {"aShowTriggers", "Show triggers"},
};

// Rows with a Service share one handler path that passes that word on; rows without one are told
// apart by Name in the click handler of CreateMyActions.
struct TServiceCommand {
  const char *Name;
  const char *Caption;
  const char *Service; // the table service, or none
};
// The row order doesn't affect the menus, which LayoutMyBars lists by name. A new row with a null
// Service needs its own branch in the click handler, because a name not tested there ends in
// ServerProperties.
const TServiceCommand kServiceCommands[] = {
    {"aDumpDatabase", "Dump Database", nullptr},
    {"aRestoreDatabaseDump", "Restore Database", nullptr},
    {"aBackup", "Backup Tables", "Backup"},
    {"aRestore", "Restore Tables", "Restore"},
    {"aAnalyze", "Analyze Tables", "Analyze"},
    {"aCheck", "Check Tables", "Check"},
    {"aRepair", "Repair Tables", "Repair"},
    {"aOptimize", "Optimize Tables", "Optimize"},
    {"aTruncate", "Truncate Tables", "Truncate"},
    {"aChangeTableEngine", "Change Tables Engine", "ChangeEngine"},
    {"aServerProperties", "Server Properties", nullptr},
};

// The close items of the Windows menu with the object kinds they close.
struct TCloseItem {
  const char *Name;
  const char *Caption;
  // Stored as the button's "Tag" property; -1 is stored as an empty QVariant instead of a number.
  int Kind; // -1: none
  // Handed to the close menu's Add, so that the item starts a new group there.
  bool BeginGroup;
};
// The order here is the order in the close menu. The table is read three times: to create missing
// buttons, to fill the menu, and to set the tags again in FormCreate.
const TCloseItem kCloseItems[] = {
    {"bbCloseTables", "&Tables", 43, false},
    {"bbCloseViews", "Views", 30, false},
    {"bbCloseProcedures", "Procedures", 8, false},
    {"bbCloseFunctions", "Functions", 9, false},
    {"bbCloseTriggers", "Triggers", 39, false},
    {"bbCloseUDFs", "UDFs", 2, false},
    {"bbCloseReports", "Reports", 31, false},
    {"bbCloseEvents", "Scheduled Events", 85, false},
    {"bbCloseLogFileGroups", "Log file groups", 169, true},
    {"bbCloseTablespaces", "Tablespaces", -1, false},
    {"bbCloseFederated", "Federated servers", 160, false},
};

bool SameServer(TMetaDatabase *a, TMetaDatabase *b) {
  return a->Host().compare(b->Host(), Qt::CaseInsensitive) == 0 &&
         a->Port().trimmed() == b->Port().trimmed();
}

} // namespace

// The base constructor has already run, so inherited actions can be rebound here. CreateMyActions
// must come before LayoutMyBars, which looks items up by name and uses them without a check. The
// update bracket spans both, so the bars are changed as one batch.
TfmMain::TfmMain(QWidget *owner) : TfmBaseMain(owner), FConsole(new TMySQLConsoleRunner(this)) {
  bmMain()->BeginUpdate();
  CreateMyActions();
  bmMain()->ClearAllLinks();
  LayoutMyBars();
  bmMain()->EndUpdate();
}

TfmMain::~TfmMain() = default;

// Replaces what an existing action does. The disconnect drops every connection from triggered to
// this form, whichever slot it used, while those to other receivers stay. Without it the inherited
// handler would run as well as the new one. The name must belong to an action that already exists.
void TfmMain::Rebind(const char *name, std::function<void()> handler) {
  QAction *action = A(name);
  QObject::disconnect(action, &QAction::triggered, this, nullptr);
  // With the form as context object, Qt drops the connection when the form is destroyed, so
  // handlers may capture this.
  connect(action, &QAction::triggered, this, [handler] { handler(); });
}

// Null both when there is no MySQL server kind and when that server has no current database;
// callers that use the result themselves test for it.
TMyDatabase *TfmMain::MyCurrentDatabase() const {
  TMyServer *server = MyServerKind();
  return server ? server->MyCurrentDatabase() : nullptr;
}

// Runs once, from the constructor. New actions are added first, then inherited ones are rebound,
// and last come the bar items built on them: the SHOW drop-down, the flush submenu and the close
// buttons.
void TfmMain::CreateMyActions() {
  const QString shows = QStringLiteral("Shows"), services = QStringLiteral("Services"),
                tools = QStringLiteral("Tools");
  for (const char *category : {"Shows", "Services"})
    Category(QLatin1String(category));
  // The plain Show command passes code 0, which stands for no row of kShowCommands; the rows use 1
  // to 16.
  connect(AddAction("aShow", "Show", QKeySequence(), shows), &QAction::triggered, this, [this] {
    CallEntry(QStringLiteral("ShowMySQLShowWindow"), MainEntryPoints().ShowMySQLShowWindow, 0,
              MyCurrentDatabase());
  });
  // Codes start at 1 and the array at 0: code 11 takes kShowCommands[10], "Show create database".
  // The bound 16 must change together with the number of rows.
  for (int code = 1; code <= 16; ++code) {
    const TShowCommand &command = kShowCommands[code - 1];
    connect(AddAction(QLatin1String(command.Name), QLatin1String(command.Caption), QKeySequence(),
                      shows),
            &QAction::triggered, this, [this, code] {
              CallEntry(QStringLiteral("ShowMySQLShowWindow"),
                        MainEntryPoints().ShowMySQLShowWindow, code, MyCurrentDatabase());
            });
  }
  for (const TServiceCommand &command : kServiceCommands) {
    QAction *action = AddAction(QLatin1String(command.Name), QLatin1String(command.Caption),
                                QKeySequence(), services);
    const QString name = QLatin1String(command.Name);
    // A null Service becomes an empty string, which the handler below tests to pick the branch by
    // name.
    const QString service = command.Service ? QLatin1String(command.Service) : QString();
    // Name and service are captured as copies because the loop variables are gone by the time of a
    // click. Entry points and database are fetched inside, so the click sees their state at that
    // moment.
    connect(action, &QAction::triggered, this, [this, name, service] {
      TMainEntryPoints &entries = MainEntryPoints();
      TMyDatabase *database = MyCurrentDatabase();
      // Changing the engine prefers its own entry point. If that isn't set, the test fails and the
      // next branch sends "ChangeEngine" through TableService like the other table services.
      if (service == QLatin1String("ChangeEngine") && entries.ChangeTablesEngine)
        entries.ChangeTablesEngine(database);
      else if (!service.isEmpty())
        CallEntry(QStringLiteral("TableService"), entries.TableService, service, database);
      else if (name == QLatin1String("aDumpDatabase"))
        CallEntry(QStringLiteral("DumpDatabase"), entries.DumpDatabase, database);
      else if (name == QLatin1String("aRestoreDatabaseDump"))
        CallEntry(QStringLiteral("RestoreDatabaseDump"), entries.RestoreDatabaseDump, database);
      else
        CallEntry(QStringLiteral("ServerProperties"), entries.ServerProperties, database);
    });
  }
  connect(AddAction("aPingServer", "Ping Server", QKeySequence(), services), &QAction::triggered,
          this, &TfmMain::aPingServerExecute);
  connect(AddAction("aShutdownServer", "Shutdown Server", QKeySequence(), services),
          &QAction::triggered, this, &TfmMain::aShutdownServerExecute);
  connect(AddAction("aTransferDB", "Copy Database", QKeySequence(), tools), &QAction::triggered,
          this, [] { CallEntry(QStringLiteral("CopyDatabase"), MainEntryPoints().CopyDatabase); });
  connect(AddAction("aRunMySQLConsole", "Run mysql Console", QKeySequence(), tools),
          &QAction::triggered, this, &TfmMain::aRunMySQLConsoleExecute);

  // From here on the actions are inherited ones, so their handlers are replaced instead of new
  // actions being added.
  Rebind("aUserManager", [this] {
    CallEntry(QStringLiteral("UserManager"), MainEntryPoints().UserManager, MyCurrentDatabase());
  });
  Rebind("aGrantManager", [this] {
    CallEntry(QStringLiteral("GrantManager"), MainEntryPoints().GrantManager, MyCurrentDatabase());
  });
  Rebind("aSQLMonitor",
         [] { CallEntry(QStringLiteral("SQLMonitor"), MainEntryPoints().SQLMonitor); });
  Rebind("aDBCompare", [this] {
    CallEntry(QStringLiteral("CompareDatabases"), MainEntryPoints().CompareDatabases,
              MyCurrentDatabase());
  });
  Rebind("aDuplObject", [this] {
    CallEntry(QStringLiteral("DuplicateObject"), MainEntryPoints().DuplicateObject,
              MyCurrentDatabase(), nullptr);
  });
  Rebind("aDepTree", [this] {
    CallEntry(QStringLiteral("ShowDependencyTree"), MainEntryPoints().ShowDependencyTree,
              MyCurrentDatabase());
  });
  Rebind("aPrintMetadata", [this] {
    CallEntry(QStringLiteral("PrintMetadata"), MainEntryPoints().PrintMetadata, CurrentDatabase(),
              nullptr);
  });
  // Only an active connection whose features report mystMySQL makes mySQL true. With no database,
  // a closed one or another server type, the second argument of SqlReferenceAddress is true.
  Rebind("aSqlReference", [this] {
    TMyDatabase *db = MyCurrentDatabase();
    const bool mySQL = db && db->Active() && db->SupportedFeatures() &&
                       db->SupportedFeatures()->ServerType() == TMyServerType::mystMySQL;
    OpenHelpAddress(QUrl(SqlReferenceAddress(QString(), !mySQL)));
  });
  // The empty handler leaves the inherited command with nothing to do on this form; LayoutMyBars
  // also hides it.
  Rebind("aPlugOptions", [] {});
  A("aSqlReference")->setText(QStringLiteral("MySQL Reference"));

  // The SHOW list drops down from its button.
  TBarButton *show = ActionButton(A("aShow"), shows);
  show->SetButtonStyle(TBarButton::bsDropDown);
  TBarPopupMenu *showMenu = bmMain()->CreatePopupMenu(QStringLiteral("pmShows"));
  // qstrcmp gives 0 on a match, so the group flag is true just for "Show create database": ten
  // items stand before the break and six from it on.
  for (const TShowCommand &command : kShowCommands)
    showMenu->ItemLinks()->Add(ActionButton(A(command.Name), shows),
                               qstrcmp(command.Name, "aShowCreateDatabase") == 0);
  show->SetDropDownMenu(showMenu);

  // The submenu has to exist first, because CreateFlushItems looks it up and returns without doing
  // anything if it isn't found.
  AddSubItem("bbFlush", "Flush");
  CreateFlushItems();

  for (const TCloseItem &item : kCloseItems) {
    auto *button = qobject_cast<TBarButton *>(B(item.Name));
    if (!button) {
      // Reached only if no button of that name exists yet. A button that is already there keeps
      // its caption and click handler and just gets its tag below.
      button = AddButton(QLatin1String(item.Name), QLatin1String(item.Caption),
                         QStringLiteral("Windows"));
      button->OnClick = [this](TBarItem *sender) { CloseKindClick(sender); };
    }
    // An invalid QVariant removes a dynamic property in Qt, so "Tablespaces" with -1 carries no
    // kind, while "Tables" carries 43.
    button->setProperty("Tag", item.Kind < 0 ? QVariant() : QVariant(item.Kind));
  }

  B("bbManagerHome")->SetCaption(QStringLiteral("&Kestrum Home Page"));
  B("bbProductDirect")->SetCaption(QStringLiteral("Kestrum Direct"));
}

// Can be called any number of times: buttons are looked up before being created, and links are
// tested before being added. The constructor's path, FormCreate, a toolbar reset and a language
// change all rely on this.
void TfmMain::CreateFlushItems() {
  auto *flush = qobject_cast<TBarSubItem *>(B("bbFlush"));
  if (!flush)
    return;
  // The option number is part of the name, bbFlush0 to bbFlush5, and FlushClick casts it to
  // TMyFlushObject, so the range and the enum's values must agree.
  for (int option = 0; option <= 5; ++option) {
    const QString name = QStringLiteral("bbFlush%1").arg(option);
    auto *button = qobject_cast<TBarButton *>(BarItem(name));
    if (!button) {
      button = AddButton(name, QString(), QStringLiteral("Services"));
      button->setProperty("Tag", option);
      button->OnClick = [this, option](TBarItem *) { FlushClick(option); };
    }
    // Set for existing buttons too, not just new ones; this is how a language change reaches the
    // captions.
    button->SetCaption(GetFlushOptionName(option));
    if (!flush->ItemLinks()->HasItem(button))
      flush->ItemLinks()->Add(button);
  }
}

// Every name used here must already be registered, and those given to sub must be submenus, since
// the result of the cast is dereferenced at once.
void TfmMain::LayoutMyBars() {
  auto sub = [this](const char *name) { return qobject_cast<TBarSubItem *>(B(name))->ItemLinks(); };
  auto act = [this](const char *name) -> TBarItem * { return ActionButton(A(name)); };
  FillLinks(MainMenu()->ItemLinks(),
            {B("bsiDatabase"), B("bsiView"), B("bsiTools"), B("bsiServices"), B("bsiOptions"),
             B("bsiWindows"), B("bsiHelp")});
  FillLinks(DatabaseBar()->ItemLinks(), {B("bbRegister"), B("bbRegHost"), B("bbUnregister"),
                                         B("bbUnregHost"), B("bbCreateDB")});
  FillLinks(ToolsBar()->ItemLinks(),
            {act("aSQLEditor"), act("aNewSQLEditor"), act("aQueryBuilder"), act("aNewQueryBuilder"),
             nullptr, act("aSQLMonitor"), act("aSQLScript"), act("aNewSQLScript"), nullptr,
             act("aExtractMetaData"), act("aPrintMetadata"), act("aHTMLReport"), act("aDepTree"),
             act("aVisualDD"), nullptr, act("aUserManager"), act("aGrantManager")});
  FillLinks(ServicesBar()->ItemLinks(),
            {act("aDumpDatabase"), act("aRestoreDatabaseDump"), nullptr, act("aBackup"),
             act("aRestore"), nullptr, act("aAnalyze"), act("aCheck"), act("aRepair"),
             act("aOptimize"), act("aTruncate"), act("aChangeTableEngine"), nullptr,
             act("aServerProperties"), act("aInstanceManager"), nullptr, act("aRunMySQLConsole")});
  ServicesBar()->SetVisible(true);
  // The services make the first row too long for most screens.
  bmMain()->DockBar(ServicesBar(), dsTop, 2, 0);
  FillLinks(WindowsBar()->ItemLinks(),
            {act("aWindowList"), nullptr, act("aCascade"), act("aTileHor"), act("aTileVert"),
             act("aSetDefaults"), act("aCloseAll"), nullptr, act("aPrevWindow"),
             act("aNextWindow")});
  FillLinks(OptionsBar()->ItemLinks(), {act("aEnvOpt"), act("aEditorOpt")});
  PluginsBar()->SetVisible(false);
  LayoutCommonMenus();
  // Emptied after LayoutCommonMenus has run, so the list below decides the content and order of
  // the Tools menu by itself.
  sub("bsiTools")->Clear();
  FillLinks(sub("bsiTools"), {act("aSQLEditor"),
                              act("aNewSQLEditor"),
                              act("aQueryBuilder"),
                              act("aNewQueryBuilder"),
                              nullptr,
                              act("aSQLMonitor"),
                              act("aSQLScript"),
                              act("aNewSQLScript"),
                              nullptr,
                              act("aExtractMetaData"),
                              act("aDBCompare"),
                              act("aPrintMetadata"),
                              act("aHTMLReport"),
                              act("aReportDesigner"),
                              act("aDepTree"),
                              act("aFindMetadata"),
                              nullptr,
                              act("aTransferDB"),
                              nullptr,
                              act("aUserManager"),
                              act("aGrantManager"),
                              nullptr,
                              act("aVisualDD"),
                              nullptr,
                              bbExternalTools(),
                              nullptr,
                              act("aShow"),
                              nullptr,
                              B("bsiDebug")});
  FillLinks(sub("bsiServices"), {act("aDumpDatabase"),
                                 act("aRestoreDatabaseDump"),
                                 act("aBackup"),
                                 act("aRestore"),
                                 nullptr,
                                 B("bbFlush"),
                                 act("aAnalyze"),
                                 act("aCheck"),
                                 act("aRepair"),
                                 act("aOptimize"),
                                 act("aTruncate"),
                                 act("aChangeTableEngine"),
                                 nullptr,
                                 act("aServerProperties"),
                                 act("aInstanceManager"),
                                 nullptr,
                                 act("aRunMySQLConsole"),
                                 nullptr,
                                 act("aPingServer"),
                                 act("aShutdownServer")});
  // Filled from kCloseItems, so a row added there appears here without further change, provided
  // CreateMyActions has made its button.
  TBarItemLinks *close = sub("bsiClose");
  close->Clear();
  for (const TCloseItem &item : kCloseItems)
    close->Add(B(item.Name), item.BeginGroup);
  // Never shown here.
  for (const char *name : {"bbRegHost", "bbPluginsTB", "bsiPlugins"})
    B(name)->SetVisible(false);
  A("aPlugOptions")->setVisible(false);
}

// The base goes first; flush items and tags are then set once more, so the values of this class
// hold whatever the base step did to them.
void TfmMain::FormCreate() {
  TfmBaseMain::FormCreate();
  CreateFlushItems();
  SplashStep();
  for (const TCloseItem &item : kCloseItems)
    if (TBarItem *button = B(item.Name))
      button->setProperty("Tag", item.Kind < 0 ? QVariant() : QVariant(item.Kind));
}

// The double backslashes are C++ escapes: the key gets single ones, as in <forms
// key>\MainForm\Bars_5_0.
QString TfmMain::GetBarsKey() const {
  return ShellFormsKey() + QStringLiteral("\\MainForm\\Bars_5_0");
}

// Stops at the first active host. A missing data module or host list counts as no connection.
bool TfmMain::AnyHostConnected() const {
  if (TdmGlobal *dm = dmGlobal())
    if (TServObjHostList *hosts = dm->HostList())
      for (int i = 0; i < hosts->Count(); ++i)
        if (hosts->Items(i)->Active())
          return true;
  return false;
}

// Walks the same list as AnyHostConnected and skips hosts that aren't active. CloseQuery calls it
// once closing is certain.
void TfmMain::DisconnectHosts() {
  if (TdmGlobal *dm = dmGlobal())
    if (TServObjHostList *hosts = dm->HostList())
      for (int i = 0; i < hosts->Count(); ++i)
        if (hosts->Items(i)->Active())
          hosts->Items(i)->Disconnect();
}

// Widens the base's answer: a connected host is enough, even where the base alone would say no.
// CanMakeHTMLReport follows the same rule.
bool TfmMain::CanPrintMetadata() const {
  return TfmBaseMain::CanPrintMetadata() || AnyHostConnected();
}

bool TfmMain::CanMakeHTMLReport() const {
  return TfmBaseMain::CanMakeHTMLReport() || AnyHostConnected();
}

// After the base has loaded its part, the tool timeouts are copied to the databases registered at
// this moment. Those that aren't TMyDatabase are skipped, and without settings the databases keep
// their values.
void TfmMain::LoadAppSettings() {
  TfmBaseMain::LoadAppSettings();
  TMyAppSettings *settings = GetMyAppSettings();
  if (!settings)
    return;
  const TMyToolTimeouts *timeouts = settings->Tools()->Timeouts();
  for (TManagerDatabase *database : RegisteredDatabases())
    if (auto *my = qobject_cast<TMyDatabase *>(database)) {
      my->SetConnectTimeout(int(timeouts->ConnectTimeout()));
      my->SetLockWaitTimeout(int(timeouts->LockWaitTimeout()));
    }
}

// The flush items are restored after the base's reset, so that the reset can't undo them.
void TfmMain::ResetToolBar() {
  TfmBaseMain::ResetToolBar();
  CreateFlushItems();
}

// Calls CreateFlushItems for its captions: it asks GetFlushOptionName again for each button, after
// the base has handled the switch.
void TfmMain::LocalizerLanguageChanged() {
  TfmBaseMain::LocalizerLanguageChanged();
  CreateFlushItems();
}

// Hosts are disconnected only after the base has agreed to close. If it refuses, the window stays
// open with its connections untouched.
bool TfmMain::CloseQuery() {
  const bool allow = TfmBaseMain::CloseQuery();
  if (allow)
    DisconnectHosts();
  return allow;
}

// FreeSQLMonitor is optional, hence the test, and it runs before the base closes the form.
void TfmMain::FormClose() {
  if (MainEntryPoints().FreeSQLMonitor)
    MainEntryPoints().FreeSQLMonitor();
  TfmBaseMain::FormClose();
}

// The dialog gets null constants when there is no server kind or the server offers none.
void TfmMain::ShowAboutBox() {
  TBaseServer *server = GetServerKind();
  ShowAbout<TfmManagerAbout>(
      server && server->VantixAppConsts() ? server->VantixAppConsts()->Manager() : nullptr);
}

// Runs after the base's update, so the states set here win for the actions both handle. "any"
// means at least one registered database of whatever kind; "current" needs a current MySQL
// database. Commands that depend on "any" can therefore be clicked with no current database, and
// their handlers then pass null on.
void TfmMain::alMainUpdate() {
  TfmBaseMain::alMainUpdate();
  const TMainEntryPoints &entries = MainEntryPoints();
  const bool any = !RegisteredDatabases().isEmpty();
  const bool current = MyCurrentDatabase() != nullptr;
  EnableEntryCommand(A("aDumpDatabase"), any, bool(entries.DumpDatabase), "DumpDatabase");
  EnableEntryCommand(A("aRestoreDatabaseDump"), any, bool(entries.RestoreDatabaseDump),
                     "RestoreDatabaseDump");
  for (const char *name : {"aBackup", "aRestore", "aAnalyze", "aCheck", "aRepair", "aOptimize",
                           "aTruncate", "aChangeTableEngine"})
    EnableEntryCommand(A(name), any, bool(entries.TableService), "TableService");
  // Must follow the loop above, which ties aChangeTableEngine to TableService. With a
  // ChangeTablesEngine entry the command is enabled even if TableService is missing, matching the
  // choice made in the click handler.
  if (entries.ChangeTablesEngine)
    EnableEntryCommand(A("aChangeTableEngine"), any, true, "ChangeTablesEngine");
  EnableEntryCommand(A("aServerProperties"), any, bool(entries.ServerProperties),
                     "ServerProperties");
  // Needs no current database, because the console can also start from the one focused in the
  // explorer.
  A("aRunMySQLConsole")->setEnabled(any);
  if (TBarItem *flush = B("bbFlush"))
    flush->SetEnabled(current);
  A("aPingServer")->setEnabled(current);
  A("aShutdownServer")->setEnabled(current);
  const bool shows = entries.ShowMySQLShowWindow != nullptr;
  // The SHOW commands depend on the entry point alone, so the window can be opened with a null
  // database.
  EnableEntryCommand(A("aShow"), true, shows, "ShowMySQLShowWindow");
  for (const TShowCommand &command : kShowCommands)
    EnableEntryCommand(A(command.Name), true, shows, "ShowMySQLShowWindow");
  EnableEntryCommand(A("aTransferDB"), true, bool(entries.CopyDatabase), "CopyDatabase");
  EnableEntryCommand(A("aUserManager"), true, bool(entries.UserManager), "UserManager");
  EnableEntryCommand(A("aGrantManager"), current, bool(entries.GrantManager), "GrantManager");
  EnableEntryCommand(A("aDepTree"), current, bool(entries.ShowDependencyTree),
                     "ShowDependencyTree");
}

// --- the server tools ---------------------------------------------------------------------

void TfmMain::aPingServerExecute() {
  TMyDatabase *database = MyCurrentDatabase();
  if (!database)
    return;
  try {
    {
      // The inner block ends the wait cursor before the success message appears. If PingServer
      // throws, unwinding ends it before the error box too.
      TWaitCursor wait(true);
      database->PingServer();
    }
    ShowInfoMessage(GetMessageString(QStringLiteral("sConnectionAlive"),
                                     QStringLiteral("Success! Connection is alive.")));
  } catch (const EDatabaseError &e) {
    ShowErrorBox(e.Message());
  }
}

void TfmMain::aShutdownServerExecute() {
  TMyDatabase *database = MyCurrentDatabase();
  if (!database)
    return;
  // Read before the shutdown, as the name is needed again for the final message, when the
  // databases have been closed.
  const QString host = GetDatabaseHostDisplayName(database);
  if (!ConfirmYesNo(GetMessageStringFmt(
          QStringLiteral("sCloseAllConnections"),
          QStringLiteral("This operation will close all connections to host '%s'. Continue?"),
          {host})))
    return;
  {
    TWaitCursor wait(true);
    try {
      database->ShutdownServer();
    } catch (const EDatabaseError &e) {
      // The cursor object was declared outside the try and is still alive here, so it has to be
      // stopped by hand before the error box opens.
      StopWaitCursor();
      ShowErrorBox(e.Message());
      return;
    }
    // Reached only if the shutdown succeeded; after an error the open databases are left as they
    // are.
    CloseDatabasesOf(database);
  }
  ShowInfoMessage(GetMessageStringFmt(
      QStringLiteral("sServerShutDown"),
      QStringLiteral("Server on host '%s' has been successfully shut down!"), {host}));
}

// Closes each active registered database on the same host and port. The given database matches
// itself, so it is closed too if it is active.
void TfmMain::CloseDatabasesOf(TMyDatabase *database) {
  for (TManagerDatabase *other : RegisteredDatabases()) {
    if (!other->Active() || !SameServer(other, database))
      continue;
    // With an explorer the whole closing is left to it. Without one, the database's windows are
    // closed first and the session after them.
    if (Explorer()) {
      Explorer()->CloseDatabase(other);
      continue;
    }
    if (WindowsManager())
      WindowsManager()->CloseAllDBForms(other, false);
    try {
      other->Disconnect();
    } catch (const Exception &) {
      // The server is gone: the session ends anyway.
    }
  }
}

// The option is the number of the clicked button, 0 to 5. An error, a warning and a plain success
// each end in their own message, and the wait cursor is gone before any of them shows.
void TfmMain::FlushClick(int option) {
  TMyDatabase *database = MyCurrentDatabase();
  if (!database)
    return;
  QString warning;
  try {
    TWaitCursor wait(true);
    warning = database->Flush(MyFlushSet(TMyFlushObject(option)));
  } catch (const EDatabaseError &e) {
    ShowErrorBox(e.Message());
    return;
  }
  // A flush can finish without an exception and still return a warning; that text then replaces
  // the success message.
  if (!warning.isEmpty()) {
    ShowWarningMessage(warning);
    return;
  }
  // Without settings, or with the confirmation switched off, success is silent.
  TMyAppSettings *settings = GetMyAppSettings();
  if (!settings || !settings->Confirmations()->FlushOperation())
    return;
  bool dontShow = false;
  MessageDlgCheck(GetMessageString(QStringLiteral("sFlushCompliteMessage"),
                                   QStringLiteral("Flush operation completed successfully!!")),
                  mtInformation, mbOKButton, QString(),
                  GetMessageString(QStringLiteral("sDontAskAnyMore"),
                                   QStringLiteral("Don't show this message")),
                  dontShow);
  // The box asks the opposite of what is stored: ticking it makes dontShow true and saves false,
  // so the next successful flush returns at the check above.
  settings->Confirmations()->SetFlushOperation(!dontShow);
}

// The database focused in the explorer takes precedence over the current one, and with neither the
// command does nothing.
void TfmMain::aRunMySQLConsoleExecute() {
  TManagerDatabase *database = Explorer() ? Explorer()->FocusedDatabase() : nullptr;
  if (!database)
    database = MyCurrentDatabase();
  if (!database)
    return;
  TMyAppSettings *settings = GetMyAppSettings();
  // Without settings both strings are empty, and Run is still called with them.
  const QString client = settings ? settings->Tools()->ConsoleClient() : QString();
  const QString terminal = settings ? settings->Tools()->ConsoleTerminal() : QString();
  QString message;
  // Run reports failure by returning false, with the text to show in message.
  if (!FConsole->Run(database, client, terminal, message))
    ShowErrorBox(message);
}
