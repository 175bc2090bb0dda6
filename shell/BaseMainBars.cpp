// The main window's bars and menus: the bar set, the window bar with its
// buttons, popup and drag reordering, the Windows menu, the merge of child
// windows' menus, the external tools, the recent scripts and the reset of
// every toolbar.

#include "shell/BaseMainF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/forms/ApplyGlobalShortcuts.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/UiStrings.h"
#include "platform/ui/MdiArea.h"
#include "shell/ActionList.h"
#include "shell/BarRegistry.h"
#include "shell/BaseChildF.h"
#include "shell/ExplorerLink.h"
#include "shell/FindOptionF.h"
#include "shell/MainEntryPoints.h"
#include "shell/MissingWindows.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "shell/WindowBarForm.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// The pictures of the main window's commands in the shared images.
const QMap<QString, int> &CommandImages() {
  // Keyed by object name, for actions and for plain buttons alike: AddAction, ActionButton and
  // AddButton all look up here by the name they are given. A name that is not listed gives -1
  // through value(name, -1) and gets no picture. Zero is a real index (bbConnect), so callers test
  // for image >= 0 and not for a non-zero value.
  static const QMap<QString, int> images = {
      {QStringLiteral("bbRegister"), 500},
      {QStringLiteral("bbUnregister"), 501},
      {QStringLiteral("bbRegHost"), 502},
      {QStringLiteral("bbUnregHost"), 503},
      {QStringLiteral("bbCreateDB"), 504},
      {QStringLiteral("aSQLEditor"), 505},
      {QStringLiteral("aNewSQLEditor"), 506},
      {QStringLiteral("aQueryBuilder"), 507},
      {QStringLiteral("aNewQueryBuilder"), 508},
      {QStringLiteral("aSQLMonitor"), 509},
      {QStringLiteral("aSQLScript"), 510},
      {QStringLiteral("aNewSQLScript"), 511},
      {QStringLiteral("aExtractMetaData"), 512},
      {QStringLiteral("aPrintMetadata"), 513},
      {QStringLiteral("aHTMLReport"), 514},
      {QStringLiteral("aDepTree"), 515},
      {QStringLiteral("aVisualDD"), 516},
      {QStringLiteral("aUserManager"), 517},
      {QStringLiteral("aGrantManager"), 518},
      {QStringLiteral("aWindowList"), 519},
      {QStringLiteral("aCascade"), 520},
      {QStringLiteral("aTileHor"), 521},
      {QStringLiteral("aTileVert"), 522},
      {QStringLiteral("aSetDefaults"), 523},
      {QStringLiteral("aCloseAll"), 524},
      {QStringLiteral("aPrevWindow"), 525},
      {QStringLiteral("aNextWindow"), 526},
      {QStringLiteral("aEnvOpt"), 527},
      {QStringLiteral("aEditorOpt"), 528},
      {QStringLiteral("aDumpDatabase"), 529},
      {QStringLiteral("aRestoreDatabaseDump"), 530},
      {QStringLiteral("aBackup"), 531},
      {QStringLiteral("aRestore"), 532},
      {QStringLiteral("aAnalyze"), 533},
      {QStringLiteral("aCheck"), 534},
      {QStringLiteral("aRepair"), 535},
      {QStringLiteral("aOptimize"), 536},
      {QStringLiteral("aTruncate"), 537},
      {QStringLiteral("aChangeTableEngine"), 538},
      {QStringLiteral("aServerProperties"), 539},
      {QStringLiteral("aInstanceManager"), 540},
      {QStringLiteral("aRunMySQLConsole"), 541},
      {QStringLiteral("aDBExplorer"), 542},
      {QStringLiteral("aReportDesigner"), 543},
      {QStringLiteral("aFindMetadata"), 553},
      {QStringLiteral("aFindOption"), 489},
      {QStringLiteral("aToDo"), 544},
      {QStringLiteral("aDBCompare"), 545},
      {QStringLiteral("aAbout"), 546},
      {QStringLiteral("aPingServer"), 547},
      {QStringLiteral("aShutdownServer"), 548},
      {QStringLiteral("bbExit"), 549},
      {QStringLiteral("aShow"), 550},
      {QStringLiteral("bbConnect"), 0},
      {QStringLiteral("bbDisconnect"), 1},
      {QStringLiteral("aTransferDB"), 551},
  };
  return images;
}

// The background-process image of the Windows menu.
constexpr int kBackgroundProcessesImage = 215;
// Goes on each database's sub-menu in the Windows menu, and is the same index that bbConnect has
// above.
constexpr int kDatabaseImage = 0;

// Removes every ampersand, so that captions can be compared and joined without their access keys:
// "&Tools" and "T&ools" both become "Tools". The argument is a copy, so the caller's caption stays
// as it was. A doubled ampersand, which stands for a literal one, disappears too.
QString PlainCaption(QString caption) {
  caption.remove(QLatin1Char('&'));
  return caption;
}

} // namespace

// --- construction helpers --------------------------------------------------------------

int TfmBaseMain::Category(const QString &name) {
  // Finds the category or adds it, so callers may name one at any time and as often as they like
  // without making a second of the same name.
  const int index = FbmMain->IndexOfCategory(name);
  return index >= 0 ? index : FbmMain->AddCategory(name);
}

// Makes the command but no button for it. The category is kept on the action as a property,
// because the button may be made much later by ActionButton, which reads the property back. An
// action whose name has no picture keeps an empty icon.
QAction *TfmBaseMain::AddAction(const QString &name, const QString &caption,
                                const QKeySequence &shortcut, const QString &category) {
  QAction *action = FalMain->AddAction(name, caption, shortcut);
  action->setProperty("Category", category);
  const int image = CommandImages().value(name, -1);
  if (image >= 0)
    action->setIcon(SharedMenuImages()->Icon(image));
  return action;
}

// Gives the one button of an action, made at the first call and found by name afterwards. The name
// is "bb" plus the action's name without its first letter, so aSQLEditor gets bbSQLEditor. This
// lets the layout methods call it freely: a command on a toolbar and in a menu is one item with
// two links. The category counts only at the first call.
TBarButton *TfmBaseMain::ActionButton(QAction *action, const QString &category) {
  const QString name = QStringLiteral("bb") + action->objectName().mid(1);
  if (auto *existing = qobject_cast<TBarButton *>(BarItem(name)))
    return existing;
  // The category is chosen in three steps: the argument, then the one AddAction stored on the
  // action, then "Default" for an action that has neither.
  QString cat = category;
  if (cat.isEmpty())
    cat = action->property("Category").toString();
  TBarButton *button = FbmMain->CreateActionButton(
      action, Category(cat.isEmpty() ? QStringLiteral("Default") : cat));
  // The name must be set here, since the lookup at the top of this method depends on it; without
  // it each call would make another button.
  button->setObjectName(name);
  const int image = CommandImages().value(action->objectName(), -1);
  if (image >= 0)
    button->SetImageIndex(image);
  return button;
}

TBarButton *TfmBaseMain::AddButton(const QString &name, const QString &caption,
                                   const QString &category) {
  TBarButton *button = FbmMain->CreateButton(name, caption, Category(category));
  const int image = CommandImages().value(name, -1);
  if (image >= 0)
    button->SetImageIndex(image);
  return button;
}

TBarSubItem *TfmBaseMain::AddSubItem(const QString &name, const QString &caption,
                                     const QString &category) {
  return FbmMain->CreateSubItem(name, caption, Category(category));
}

// All bars made here start docked at the top in the given row. The old name is set as well,
// because ToolbarToggleClick finds bars by it and SyncToolbarButton finds the toggle from it,
// whatever caption the bar shows.
TBar *TfmBaseMain::AddBar(const QString &name, const QString &caption, int row) {
  TBar *bar = FbmMain->AddBar(name, caption, dsTop, row);
  bar->SetOldName(name);
  return bar;
}

// Appends the items in order; a null entry is not an item but makes the next item begin a group.
// For {X, nullptr, Y} that is Add(X, false), then Add(Y, true). Several nulls in a row count as
// one and a null at the end has no effect. Existing links are not cleared, so filling the same
// list twice adds the items to it again.
void TfmBaseMain::FillLinks(TBarItemLinks *links, const QList<TBarItem *> &items) {
  bool group = false;
  for (TBarItem *item : items) {
    if (!item) {
      // A lookup by name that yields null lands here too: a mistyped item name shows up as an
      // extra separator and not as an error.
      group = true;
      continue;
    }
    links->Add(item, group);
    group = false;
  }
}

// --- the bar set ----------------------------------------------------------------------------

void TfmBaseMain::BuildBars() {
  FbmMain->BeginUpdate();
  // Creating the categories up front fixes their order; the calls further down then find them by
  // name instead of adding them in the order the commands happen to come.
  for (const char *category : {"Database", "View", "Tools", "Services", "Options", "Windows",
                               "Help", "Menus", "Windows Bar", "Plugins"})
    Category(QLatin1String(category));

  // The window is the context object of the connection, so the handler is disconnected when the
  // window is destroyed. The handlers take no arguments although triggered carries a bool, which
  // Qt allows. The action is returned so that a call can be used as an expression.
  auto on = [this](QAction *action, auto handler) {
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  const QString db = QStringLiteral("Database"), tools = QStringLiteral("Tools"),
                view = QStringLiteral("View"), options = QStringLiteral("Options"),
                windows = QStringLiteral("Windows"), help = QStringLiteral("Help");
  using K = QKeySequence;

  on(AddAction("aSQLEditor", "Show SQL Editor", K(Qt::Key_F12), tools),
     [this] { aSQLEditorExecute(false); });
  on(AddAction("aNewSQLEditor", "New SQL Editor", K(Qt::SHIFT | Qt::Key_F12), tools),
     [this] { aSQLEditorExecute(true); });
  on(AddAction("aQueryBuilder", "Show Query Builder", K(), tools),
     [this] { aQueryBuilderExecute(false); });
  on(AddAction("aNewQueryBuilder", "New Query Builder", K(), tools),
     [this] { aQueryBuilderExecute(true); });
  on(AddAction("aSQLScript", "SQL Script", K(Qt::CTRL | Qt::SHIFT | Qt::Key_S), tools), [] {
    // The script window is reached through a hook that may be unset; in that case the command does
    // nothing. The second argument is what separates the two commands: false for SQL Script, true
    // for New SQL Script.
    if (MainEntryPoints().OpenSQLScript)
      MainEntryPoints().OpenSQLScript(QString(), false);
  });
  // The explorer's New Sub Folder has the same key: in the explorer it is
  // the explorer's.
  KeyByPreview(A("aSQLScript"));
  on(AddAction("aNewSQLScript", "New SQL Script", K(Qt::SHIFT | Qt::Key_F9), tools), [] {
    if (MainEntryPoints().OpenSQLScript)
      MainEntryPoints().OpenSQLScript(QString(), true);
  });
  on(AddAction("aPrintMetadata", "Print Metadata", K(), tools), [this] {
    CallEntry(QStringLiteral("OpenToolWindow(1)"), MainEntryPoints().OpenToolWindow, 1,
              CurrentDatabase(), false);
  });
  on(AddAction("aDepTree", "Dependency Tree", K(), tools), [this] {
    CallEntry(QStringLiteral("ShowDependencyTree"), MainEntryPoints().ShowDependencyTree,
              CurrentDatabase());
  });
  on(AddAction("aHTMLReport", "HTML Report", K(), tools), [this] {
    CallEntry(QStringLiteral("ShowHTMLReportWizard"), MainEntryPoints().ShowHTMLReportWizard,
              CurrentDatabase(), nullptr);
  });
  on(AddAction("aNewObject", "New Object...", K(), db), [this] {
    CallEntry(QStringLiteral("NewObject"), MainEntryPoints().NewObject, CurrentDatabase(), nullptr);
  });
  on(AddAction("aDuplObject", "Duplicate Object...", K(), db), [this] {
    CallEntry(QStringLiteral("DuplicateObject"), MainEntryPoints().DuplicateObject,
              CurrentDatabase(), nullptr);
  });
  on(AddAction("aFindMetadata", "Search in Metadata...", K(Qt::CTRL | Qt::ALT | Qt::Key_F), tools),
     [] { CallEntry(QStringLiteral("ShowMetaSearch"), MainEntryPoints().ShowMetaSearch); });
  on(AddAction("aReportDesigner", "Report Designer", K(), tools),
     [] { CallEntry(QStringLiteral("ShowReportDesigner"), MainEntryPoints().ShowReportDesigner); });
  on(AddAction("aToDo", "To-Do List", K(Qt::CTRL | Qt::SHIFT | Qt::Key_T), view),
     [this] { aToDoExecute(); });
  on(AddAction("aDropDB", "Drop Database", K(), db), [this] {
    // The explorer may not exist when the command is triggered, so it is tested at each click and
    // not once while the bars are built.
    if (FExplorer)
      FExplorer->DropDatabase();
  });
  on(AddAction("aDisconnectAll", "Disconnect from All Databases", K(), db), [this] {
    if (FExplorer)
      FExplorer->DisconnectAll();
  });
  on(AddAction("aCloseDBWindows", "Close All Database Windows", K(), windows), [this] {
    if (FWindowsManager)
      FWindowsManager->CloseAllDBForms(CurrentDatabase(), false);
  });
  on(AddAction("aPrevWindow", "Previous Window", K(Qt::CTRL | Qt::Key_F6), windows),
     [this] { FWindowsManager->PrevWindow(); });
  on(AddAction("aNextWindow", "Next Window", K(Qt::Key_F6), windows),
     [this] { FWindowsManager->NextWindow(); });
  on(AddAction("aCascade", "Cascade", K(), windows), [this] { FWindowsManager->Cascade(); });
  on(AddAction("aTileHor", "Tile Horizontal", K(), windows),
     [this] { FWindowsManager->TileHorizontal(); });
  on(AddAction("aTileVert", "Tile Vertical", K(), windows),
     [this] { FWindowsManager->TileVertical(); });
  on(AddAction("aMinimize", "Minimize All", K(), windows),
     [this] { FWindowsManager->MinimizeAll(); });
  on(AddAction("aRestoreAll", "Restore All", K(), windows),
     [this] { FWindowsManager->RestoreAll(); });
  on(AddAction("aCloseAll", "Close All", K(), windows),
     [this] { FWindowsManager->CloseAll(false); });
  on(AddAction("aSetDefaults", "Set Defaults to All Windows", K(Qt::CTRL | Qt::ALT | Qt::Key_D),
               windows),
     [this] { FWindowsManager->SetDefaults(); });
  on(AddAction("aWindowList", "Window List", K(Qt::CTRL | Qt::ALT | Qt::Key_0), windows), [this] {
    if (FExplorer)
      FExplorer->ShowWindowList();
  });
  QAction *explorer = AddAction("aDBExplorer", "&DB Explorer", K(Qt::Key_F11), view);
  // For a checkable action Qt flips the check mark before it emits triggered, so
  // aDBExplorerExecute runs with the new state already set. Calling setChecked emits toggled but
  // not triggered, so setting the first state here does not run the handler.
  explorer->setCheckable(true);
  explorer->setChecked(true);
  on(explorer, [this] { aDBExplorerExecute(); });
  on(AddAction("aEnvOpt", "Environment Options...", K(), options),
     [] { CallEntry(QStringLiteral("EnvironmentOptions"), MainEntryPoints().EnvironmentOptions); });
  on(AddAction("aEditorOpt", "Editor Options...", K(), options),
     [] { CallEntry(QStringLiteral("EditorOptions"), MainEntryPoints().EditorOptions); });
  on(AddAction("aKeyTempl", "Keyboard Templates...", K(), options),
     [] { CallEntry(QStringLiteral("KeyboardTemplates"), MainEntryPoints().KeyboardTemplates); });
  on(AddAction("aTemplates", "Object Templates...", K(), options),
     [] { CallEntry(QStringLiteral("ObjectTemplates"), MainEntryPoints().ObjectTemplates); });
  on(AddAction("aExtTools", "External Tools...", K(), options), [this] { aExtToolsExecute(); });
  on(AddAction("aFindOption", "Find Option", K(), options), [] { ShowFindOptionWindow(); });
  on(AddAction("aSelectLanguage", "Select Program Language...", K(), options),
     [this] { aSelectLanguageExecute(); });
  on(AddAction("aSaveSettings", "Save Settings", K(), options),
     [] { CallEntry(QStringLiteral("SaveSettingsWizard"), MainEntryPoints().SaveSettingsWizard); });
  on(AddAction("aResetToolbars", "Reset All Toolbars and Menus", K(), windows),
     [this] { aResetToolbarsExecute(); });
  on(AddAction("aInstanceManager", "Instance Manager", K(), tools),
     [] { CallEntry(QStringLiteral("InstanceManager"), MainEntryPoints().InstanceManager); });
  on(AddAction("aAbout", "&About...", K(), help), [this] { aAboutExecute(); });
  on(AddAction("aContents", "&Contents", K(), help), [this] { ShowHelp(1000); });
  on(AddAction("aSqlReference", "SQL Reference", K(), help), [this] { ShowHelp(1000); });
  // No handler is connected to this action here, yet it has to be created before LayoutBaseBars
  // runs, since the Tools bar and the Tools menu look it up by name.
  AddAction("aUserManager", "User Manager", K(), tools);
  AddAction("aGrantManager", "Grant Manager", K(), tools);
  AddAction("aSQLMonitor", "SQL Monitor", K(Qt::CTRL | Qt::SHIFT | Qt::Key_M), tools);
  on(AddAction("aExtractMetaData", "Extract Database", K(), tools),
     [] { CallEntry(QStringLiteral("ExtractMetadata"), MainEntryPoints().ExtractMetadata); });
  on(AddAction("aVisualDD", "Visual Database Designer", K(), tools), [this] {
    CallEntry(QStringLiteral("OpenToolWindow(6)"), MainEntryPoints().OpenToolWindow, 6,
              CurrentDatabase(), false);
  });
  AddAction("aDBCompare", "Compare Databases", K(), tools);
  AddAction("aPlugOptions", "Plugins Options...", K(), options);
  AddAction("aTuneLexer", "Lexer Tuner...", K(), tools);
  AddAction("aProjectInteract", "Project Interaction", K(), tools);
  QAction *check = AddAction("aCheckShortcuts", "Check Shortcuts", K(), tools);
  check->setShortcuts({QKeySequence(), K(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_F12)});

  // Buttons with handlers of their own, and the explorer's.
  AddButton("bbCreateDB", "Cr&eate Database...", db)->OnClick = [this](TBarItem *) {
    bbCreateDBClick();
  };
  TBarButton *exit = AddButton("bbExit", "E&xit", db);
  exit->SetShortCut(K(Qt::ALT | Qt::Key_F4));
  // Calling close() sends the window a close event, which can still be refused; quitting the
  // application directly would skip that question.
  exit->OnClick = [this](TBarItem *) { close(); };
  AddButton("bbWhatsNew", "&What's New?", help)->OnClick = [this](TBarItem *) { ShowHelp(1100); };
  AddButton("bbProductDirect", "Product Direct", help)->OnClick = [](TBarItem *) {
    if (MainEntryPoints().ShowNews)
      MainEntryPoints().ShowNews(false);
  };
  // Looks the product data up at each click, so the buttons can be built before a server kind is
  // set. It gives null when there is no server kind or it has no constants, and the buttons that
  // use it then do nothing.
  auto manager = [] {
    TBaseServer *server = GetServerKind();
    return server && server->VantixAppConsts() ? server->VantixAppConsts()->Manager() : nullptr;
  };
  AddButton("bbManagerHome", "Home Page", help)->OnClick = [this, manager](TBarItem *) {
    if (auto *m = manager())
      OpenShellAddress(m->GetProductHomeURL());
  };
  AddButton("bbSendBugReports", "&Send Bug Reports to...", help)->OnClick = [this,
                                                                             manager](TBarItem *) {
    // An empty address is tested as well, or the mail program would be opened with a bare
    // "mailto:" and no recipient.
    if (auto *m = manager(); m && !m->GetProductEmail().isEmpty())
      OpenShellAddress(QStringLiteral("mailto:") + m->GetProductEmail());
  };
  AddButton("bbDownloadHelp", "Download Manuals and Languages", help)->OnClick =
      [this, manager](TBarItem *) {
        if (auto *m = manager())
          OpenShellAddress(m->GetProductDownloadURL());
      };
  const struct {
    const char *Name, *Caption;
    QKeySequence Key;
  } explorerButtons[] = {
      {"bbRegister", "Register Database...", K(Qt::SHIFT | Qt::ALT | Qt::Key_R)},
      {"bbUnregister", "Unregister Database", K(Qt::SHIFT | Qt::ALT | Qt::Key_U)},
      {"bbRegistrationInfo", "Database Registration Info...", K()},
      {"bbRegistrationManager", "Database Registration Manager", K()},
      {"bbRegHost", "Register Host...", K()},
      {"bbUnregHost", "Unregister Host", K()},
      {"bbHostRegistrationInfo", "Host Registration Info", K()},
      {"bbConnect", "Connect to Database", K(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
      {"bbDisconnect", "Disconnect from Database", K(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
  };
  for (const auto &entry : explorerButtons) {
    TBarButton *button = AddButton(QLatin1String(entry.Name), QLatin1String(entry.Caption), db);
    button->SetShortCut(entry.Key);
    button->SetEnabled(false); // the explorer's action comes with the explorer
  }

  // Toolbar toggles.
  const struct {
    const char *Name, *Caption;
  } toggles[] = {{"bbDatabaseTB", "Database"},   {"bbToolsTB", "Tools"},
                 {"bbService", "Service"},       {"bbNavigationTB", "Windows"},
                 {"bbOptionsTB", "Options"},     {"bbPluginsTB", "Plugins"},
                 {"bWindowsBar", "Windows Bar"}, {"bbInspectorTB", "DB Explorer"}};
  for (const auto &toggle : toggles) {
    TBarButton *button = AddButton(QLatin1String(toggle.Name), QLatin1String(toggle.Caption), view);
    // A checked button that may also be released on its own: with AllowAllUp a second click lets
    // it up again, and ToolbarToggleClick reads Down to tell showing from hiding.
    button->SetButtonStyle(TBarButton::bsChecked);
    button->SetAllowAllUp(true);
    button->SetDown(true);
    button->OnClick = [this](TBarItem *item) {
      ToolbarToggleClick(static_cast<TBarButton *>(item));
    };
  }
  TBarButton *inspector = ActionButton(explorer, view);
  // ActionButton has just named this button bbDBExplorer, after the action aDBExplorer.
  // LayoutCommonMenus fetches it as bbDBInspector, so the new name must be in place before the
  // layout runs.
  inspector->setObjectName(QStringLiteral("bbDBInspector"));
  TBarButton *assistant = AddButton("bbDBAssistant", "&SQL Assistant", view);
  assistant->SetButtonStyle(TBarButton::bsChecked);
  assistant->SetAllowAllUp(true);
  assistant->SetDown(true);
  assistant->OnClick = [this](TBarItem *item) {
    ToolbarToggleClick(static_cast<TBarButton *>(item));
  };

  // The recent-scripts drop-down of New SQL Script.
  TBarButton *newScript = ActionButton(A("aNewSQLScript"));
  FpmRecentScripts = FbmMain->CreatePopupMenu(QStringLiteral("pmRecentScripts"));
  newScript->SetButtonStyle(TBarButton::bsDropDown);
  newScript->SetDropDownMenu(FpmRecentScripts);
  // The list is filled when it is opened, so it shows the scripts as they are at that moment.
  // There are two ways in: OnPopup for the popup menu, and aboutToShow when the QMenu itself is
  // opened. In the second case the links change while the menu is about to appear, so the menu has
  // to be rebuilt from them.
  FpmRecentScripts->OnPopup = [this](TBarPopupMenu *) { FillRecentScripts(); };
  connect(FpmRecentScripts->Menu(), &QMenu::aboutToShow, this, [this] {
    FillRecentScripts();
    FpmRecentScripts->RebuildMenu();
  });

  // The close-by-kind items.
  TBarSubItem *close = AddSubItem("bsiClose", "&Close");
  // The third value is the object kind that CloseKindClick falls back on when the button's picture
  // does not give one. It is stored as the Tag property, so another close-by-kind item needs only
  // another row here.
  for (const auto &[name, caption, tag] :
       {std::tuple{"bbCloseTables", "&Tables", 1}, std::tuple{"bbCloseReports", "Reports", 31}}) {
    TBarButton *button = AddButton(QLatin1String(name), QLatin1String(caption), windows);
    button->setProperty("Tag", tag);
    button->OnClick = [this](TBarItem *item) { CloseKindClick(item); };
    close->ItemLinks()->Add(button);
  }

  // The window bar's popup.
  FpmWindowsBar = FbmMain->CreatePopupMenu(QStringLiteral("pmWindowsBar"));
  const struct {
    const char *Name, *Caption;
  } popupItems[] = {{"bbWBRestore", "Restore"},    {"bbWBMinimize", "Minimize"},
                    {"bbWBMaximize", "Maximize"},  {"bbWBClose", "Close"},
                    {"bbWBCloseAll", "Close All"}, {"bbWBCloseAllExcept", "Close All Except This"}};
  for (const auto &entry : popupItems) {
    TBarButton *button = AddButton(QLatin1String(entry.Name), QLatin1String(entry.Caption),
                                   QStringLiteral("Windows Bar"));
    // A copy of the name that the lambda can keep: one handler serves all six buttons and tells
    // them apart by this string, long after the loop has ended.
    const QString name = QLatin1String(entry.Name);
    button->OnClick = [this, name](TBarItem *) {
      // The window is the one ShowWindowsBarPopup stored before it opened the popup, which need
      // not be the active window. Restore, Maximize and Minimize apply only to a TfmBaseChild,
      // since the window state is read and set through that class; Close also works on any other
      // widget.
      QWidget *form = FWindowsBarPopupTarget;
      if (!form || !FWindowsManager)
        return;
      auto *child = qobject_cast<TfmBaseChild *>(form);
      if (name == QLatin1String("bbWBRestore") && child) {
        child->SetWindowState(wsNormal);
        FWindowsManager->SetActiveWindow(form);
      } else if (name == QLatin1String("bbWBMaximize") && child) {
        child->SetWindowState(wsMaximized);
        FWindowsManager->SetActiveWindow(form);
      } else if (name == QLatin1String("bbWBMinimize") && child) {
        // Unlike Restore and Maximize, minimizing does not activate the window, so one in the
        // background can be minimized without coming to the front.
        child->SetWindowState(wsMinimized);
      } else if (name == QLatin1String("bbWBClose")) {
        if (child)
          child->CloseForm();
        else
          form->close();
      } else if (name == QLatin1String("bbWBCloseAll")) {
        FWindowsManager->CloseAll(false);
      } else if (name == QLatin1String("bbWBCloseAllExcept")) {
        // The second argument names the window to leave open; the plain Close All above passes
        // none.
        FWindowsManager->CloseAll(false, form);
      }
    };
    FpmWindowsBar->ItemLinks()->Add(button, name == QLatin1String("bbWBClose"));
  }

  // Sub-menus of the main menu.
  AddSubItem("bsiDatabase", "&Database");
  AddSubItem("bsiView", "&View");
  AddSubItem("bsiToolbars", "&Toolbars");
  AddSubItem("bsiTools", "&Tools");
  AddSubItem("bsiServices", "&Services");
  AddSubItem("bsiPlugins", "Plugins");
  AddSubItem("bsiOptions", "&Options");
  // Kept in a member because BuildWindowsMenu and AddWindowMenuItem add to and remove from this
  // sub-menu each time it opens.
  FbsiWindows = AddSubItem("bsiWindows", "&Windows");
  AddSubItem("bsiHelp", "&Help");
  AddSubItem("bsiProjectTools", "Project Tools");
  AddSubItem("bsiDebug", "Debug");
  FbbExternalTools = AddSubItem("bbExternalTools", "External Tools");
  // The window entries are rebuilt at each opening, so nothing has to update the menu when windows
  // open, close or change their captions.
  connect(FbsiWindows->Menu(), &QMenu::aboutToShow, this, [this] { BuildWindowsMenu(); });
  // Whether there are recent scripts is asked when the Tools menu opens. With no hook, or with an
  // empty list, the drop-down of New SQL Script is disabled instead of opening empty.
  connect(qobject_cast<TBarSubItem *>(B("bsiTools"))->Menu(), &QMenu::aboutToShow, this, [this] {
    const bool recent =
        MainEntryPoints().RecentScripts && !MainEntryPoints().RecentScripts().isEmpty();
    FpmRecentScripts->Menu()->setEnabled(recent);
  });
  // The explorer can be hidden by other means than this command, so outside the MDI style the
  // check mark is taken from the widget's real visibility each time the View menu opens.
  connect(qobject_cast<TBarSubItem *>(B("bsiView"))->Menu(), &QMenu::aboutToShow, this, [this] {
    if (!ShellSettings()->MDIStyle() && FExplorerWidget)
      A("aDBExplorer")->setChecked(FExplorerWidget->isVisible());
  });

  // The bars.
  TBar *menu = AddBar("MainMenu", "Main Menu", 0);
  menu->SetIsMainMenu(true);
  menu->SetOneOnRow(true);
  menu->SetAllowClose(false);
  menu->SetAllowCustomizing(false);
  AddBar("Database", "Database", 1);
  AddBar("Tools", "Tools", 1);
  AddBar("Services", "Services", 1)->SetVisible(false);
  AddBar("Windows", "Windows", 1);
  AddBar("Options", "Options", 1);
  AddBar("Plugins", "Plugins", 1);
  TBar *windowsBar =
      FbmMain->AddBar(QStringLiteral("WindowsBar"), QStringLiteral("Windows Bar"), dsBottom, 0);
  windowsBar->SetOldName(QStringLiteral("WindowsBar"));
  windowsBar->SetOneOnRow(true);
  windowsBar->SetAllowCustomizing(false);
  // The main menu may dock only at the top. Of the other bars only the window bar may dock at the
  // bottom: the Tools bar is refused there and the window bar allowed. For every other combination
  // allow keeps the value it came in with.
  FbmMain->OnDocking = [this](TBar *bar, TBarDockingStyle style, bool &allow) {
    if (bar == MainMenu()) {
      allow = style == dsTop;
      return;
    }
    if (style == dsBottom)
      allow = bar == WindowsPanelBar();
  };
  // This has to come after all actions, buttons, sub-items and bars are made, because the layout
  // finds them by name and adds none of the plain buttons itself.
  LayoutBaseBars();
  FbmMain->EndUpdate();
}

void TfmBaseMain::LayoutBaseBars() {
  // The order of each list is the order on the bar. Actions go through ActionButton, which makes
  // their button if needed, while B only looks up what BuildBars made. Since the lists are
  // appended to, the bars have to be empty when this runs.
  FillLinks(MainMenu()->ItemLinks(),
            {B("bsiDatabase"), B("bsiView"), B("bsiTools"), B("bsiServices"), B("bsiPlugins"),
             B("bsiOptions"), B("bsiWindows"), B("bsiHelp")});
  FillLinks(DatabaseBar()->ItemLinks(),
            {B("bbRegister"), B("bbRegHost"), B("bbUnregister"), B("bbUnregHost"),
             B("bbRegistrationInfo"), B("bbCreateDB")});
  FillLinks(ToolsBar()->ItemLinks(),
            {ActionButton(A("aSQLEditor")), ActionButton(A("aNewSQLEditor")),
             ActionButton(A("aQueryBuilder")), ActionButton(A("aNewQueryBuilder")), nullptr,
             ActionButton(A("aSQLScript")), ActionButton(A("aNewSQLScript")), nullptr,
             ActionButton(A("aExtractMetaData")), ActionButton(A("aPrintMetadata")),
             ActionButton(A("aHTMLReport")), ActionButton(A("aDepTree")),
             ActionButton(A("aReportDesigner")), ActionButton(A("aVisualDD")), nullptr,
             ActionButton(A("aUserManager")), ActionButton(A("aGrantManager"))});
  FillLinks(WindowsBar()->ItemLinks(),
            {ActionButton(A("aCascade")), ActionButton(A("aTileHor")), ActionButton(A("aTileVert")),
             ActionButton(A("aSetDefaults")), ActionButton(A("aCloseAll")), nullptr,
             ActionButton(A("aPrevWindow")), ActionButton(A("aNextWindow"))});
  FillLinks(OptionsBar()->ItemLinks(), {ActionButton(A("aEnvOpt")), ActionButton(A("aEditorOpt"))});
  LayoutCommonMenus();
}

// The sub-menus both windows share (the MySQL window rearranges Tools,
// Services and the close items itself).
void TfmBaseMain::LayoutCommonMenus() {
  // The result of the cast is used without a test, so each name given to sub must belong to a
  // sub-item that BuildBars has already created.
  auto sub = [this](const char *name) { return qobject_cast<TBarSubItem *>(B(name))->ItemLinks(); };
  FillLinks(sub("bsiDatabase"), {B("bbHostRegistrationInfo"),
                                 nullptr,
                                 B("bbRegister"),
                                 B("bbUnregister"),
                                 B("bbRegistrationInfo"),
                                 B("bbRegistrationManager"),
                                 nullptr,
                                 B("bbRegHost"),
                                 B("bbUnregHost"),
                                 nullptr,
                                 B("bbConnect"),
                                 B("bbDisconnect"),
                                 ActionButton(A("aDisconnectAll")),
                                 nullptr,
                                 B("bbCreateDB"),
                                 ActionButton(A("aDropDB")),
                                 nullptr,
                                 ActionButton(A("aNewObject")),
                                 ActionButton(A("aDuplObject")),
                                 nullptr,
                                 B("bbExit")});
  FillLinks(sub("bsiToolbars"),
            {B("bbDatabaseTB"), B("bbToolsTB"), B("bbService"), B("bbNavigationTB"),
             B("bbOptionsTB"), B("bbPluginsTB"), B("bWindowsBar"), nullptr, B("bbInspectorTB")});
  FillLinks(sub("bsiView"), {B("bbDBInspector"), B("bbDBAssistant"), B("bsiToolbars"), nullptr,
                             ActionButton(A("aToDo"))});
  // Environment Options and Editor Options are on the Options bar as well. ActionButton returns
  // the same item for both places, so enabling or disabling it affects the bar and the menu
  // together.
  FillLinks(sub("bsiOptions"),
            {ActionButton(A("aEnvOpt")), ActionButton(A("aEditorOpt")),
             ActionButton(A("aFindOption")), ActionButton(A("aExtTools")), nullptr,
             ActionButton(A("aKeyTempl")), ActionButton(A("aTemplates")), nullptr,
             ActionButton(A("aPlugOptions")), nullptr, ActionButton(A("aSaveSettings")), nullptr,
             ActionButton(A("aSelectLanguage"))});
  FillLinks(sub("bsiWindows"),
            {ActionButton(A("aWindowList")), nullptr, ActionButton(A("aCascade")),
             ActionButton(A("aMinimize")), ActionButton(A("aRestoreAll")),
             ActionButton(A("aTileHor")), ActionButton(A("aTileVert")),
             ActionButton(A("aSetDefaults")), nullptr, ActionButton(A("aResetToolbars")), nullptr,
             ActionButton(A("aCloseAll")), ActionButton(A("aCloseDBWindows")), B("bsiClose"),
             nullptr, ActionButton(A("aPrevWindow")), ActionButton(A("aNextWindow"))});
  FillLinks(sub("bsiHelp"), {B("bbWhatsNew"), nullptr, ActionButton(A("aContents")), nullptr,
                             ActionButton(A("aSqlReference")), nullptr, B("bbDownloadHelp"),
                             nullptr, B("bbManagerHome"), B("bbProductDirect"),
                             B("bbSendBugReports"), nullptr, ActionButton(A("aAbout"))});
  FillLinks(sub("bsiProjectTools"), {ActionButton(A("aProjectInteract"))});
  FillLinks(sub("bsiDebug"), {ActionButton(A("aTuneLexer")), ActionButton(A("aCheckShortcuts"))});
  // The external tools sub-menu is linked as an object, not by its content, so
  // RebuildExternalTools can empty and refill it later without touching this menu.
  FillLinks(sub("bsiTools"), {ActionButton(A("aSQLEditor")),
                              ActionButton(A("aNewSQLEditor")),
                              ActionButton(A("aQueryBuilder")),
                              ActionButton(A("aNewQueryBuilder")),
                              nullptr,
                              ActionButton(A("aSQLMonitor")),
                              ActionButton(A("aSQLScript")),
                              ActionButton(A("aNewSQLScript")),
                              nullptr,
                              ActionButton(A("aFindMetadata")),
                              ActionButton(A("aExtractMetaData")),
                              ActionButton(A("aDBCompare")),
                              ActionButton(A("aPrintMetadata")),
                              ActionButton(A("aHTMLReport")),
                              ActionButton(A("aReportDesigner")),
                              ActionButton(A("aDepTree")),
                              nullptr,
                              ActionButton(A("aUserManager")),
                              ActionButton(A("aGrantManager")),
                              nullptr,
                              ActionButton(A("aVisualDD")),
                              B("bsiProjectTools"),
                              nullptr,
                              FbbExternalTools,
                              nullptr,
                              B("bsiDebug")});
}

// --- toggles and toolbar rows -------------------------------------------------------

void TfmBaseMain::ToolbarToggleClick(TBarButton *toggle) {
  // Turns the name of the toggle into the old name of a bar and shows or hides that bar. Releasing
  // bbToolsTB gives down == false, hides the bar "Tools", and SyncToolbarButton then closes the
  // gap it leaves. Two toggles act on the explorer instead and do nothing without one.
  const QString name = toggle->Name();
  const bool down = toggle->Down();
  // The reverse of the map in SyncToolbarButton. A new bar needs a row in both: without this one
  // the toggle does nothing, without the other the toggle does not follow the bar.
  static const QMap<QString, QString> bars = {
      {QStringLiteral("bbDatabaseTB"), QStringLiteral("Database")},
      {QStringLiteral("bbToolsTB"), QStringLiteral("Tools")},
      {QStringLiteral("bbService"), QStringLiteral("Services")},
      {QStringLiteral("bbNavigationTB"), QStringLiteral("Windows")},
      {QStringLiteral("bbOptionsTB"), QStringLiteral("Options")},
      {QStringLiteral("bbPluginsTB"), QStringLiteral("Plugins")},
      {QStringLiteral("bWindowsBar"), QStringLiteral("WindowsBar")}};
  if (bars.contains(name)) {
    if (TBar *bar = FbmMain->BarByOldName(bars.value(name))) {
      bar->SetVisible(down);
      SyncToolbarButton(bar);
    }
  } else if (name == QLatin1String("bbInspectorTB")) {
    if (FExplorer)
      FExplorer->SetToolBarVisible(down);
  } else if (name == QLatin1String("bbDBAssistant")) {
    if (FExplorer)
      FExplorer->SetAssistantVisible(down);
  }
}

void TfmBaseMain::SyncToolbarButton(TBar *bar) {
  // Brings the toggle in line with a bar whose visibility may have been changed elsewhere. The
  // flag stops a nested call that comes while SetDown is running. It is cleared again before the
  // bars are rearranged.
  if (!bar || FSyncingToolbarButtons)
    return;
  FSyncingToolbarButtons = true;
  static const QMap<QString, QString> toggles = {
      {QStringLiteral("Database"), QStringLiteral("bbDatabaseTB")},
      {QStringLiteral("Tools"), QStringLiteral("bbToolsTB")},
      {QStringLiteral("Windows"), QStringLiteral("bbNavigationTB")},
      {QStringLiteral("Options"), QStringLiteral("bbOptionsTB")},
      {QStringLiteral("Plugins"), QStringLiteral("bbPluginsTB")},
      {QStringLiteral("Services"), QStringLiteral("bbService")},
      {QStringLiteral("WindowsBar"), QStringLiteral("bWindowsBar")}};
  if (auto *toggle = qobject_cast<TBarButton *>(BarItem(toggles.value(bar->OldName()))))
    toggle->SetDown(bar->Visible());
  FSyncingToolbarButtons = false;
  // Only bars docked at the top are laid out in rows, so a change to the window bar at the bottom
  // moves nothing. FSuppressAlignBars lets a caller change several bars without a rearrangement
  // after each.
  if (!FSuppressAlignBars && bar->DockingStyle() == dsTop)
    ArrangeToolbars();
}

void TfmBaseMain::ArrangeToolbars() {
  FArranging = true;
  FbmMain->BeginUpdate();
  // Holds the next free place for each row; a row not met yet starts at 0, the default that
  // operator[] inserts.
  QMap<int, int> nextLeft;
  for (int i = 0; i < FbmMain->BarCount(); ++i) {
    TBar *bar = FbmMain->Bars(i);
    if (!bar->Visible() || bar->DockingStyle() != dsTop || bar == WindowsPanelBar())
      continue;
    // The value is a place in the row, not a distance in pixels. With Tools hidden and Database,
    // Windows, Options and Plugins showing in row 1, they get 0, 1, 2 and 3, so the hidden bar
    // leaves no gap. The order is that of the bars in the manager.
    bar->SetDockedLeft(nextLeft[bar->Row()]++);
    bar->SetDockedTop(0);
  }
  FbmMain->EndUpdate();
  // Runs after EndUpdate, once all the new places are set, so the docks are arranged once and not
  // for every bar moved.
  FbmMain->RearrangeDocks();
  FArranging = false;
}

// --- the window bar ----------------------------------------------------------------------

void TfmBaseMain::WindowBarButton(TBarButton *button, bool add) {
  TBar *bar = WindowsPanelBar();
  if (!button || !bar)
    return;
  // Adding the same button twice leaves one link. Each button begins a group, which sets the
  // windows apart on the bar; EndWindowsBarDrag restores this after a move.
  if (add) {
    const int category = Category(QStringLiteral("WindowsBar"));
    button->SetCategory(category);
    if (!bar->ItemLinks()->HasItem(button))
      bar->ItemLinks()->Add(button, true);
    return;
  }
  // Runs from the end because deleting a link shifts the ones after it. Only the link goes; the
  // button itself is not deleted here.
  for (int i = bar->ItemLinks()->Count() - 1; i >= 0; --i)
    if (bar->ItemLinks()->Items(i)->Item() == button)
      bar->ItemLinks()->Delete(i);
}

// Finds the window behind a tool button on the window bar. The widget must be a direct child of
// the bar's QToolBar, and its default action must be the link action of some window's button. It
// gives null for everything else, including the bar's own background, and WindowsBarMouse relies
// on that.
QWidget *TfmBaseMain::WindowOfButton(const QObject *widget) const {
  TBar *bar = WindowsPanelBar();
  QToolBar *toolBar = bar ? bar->ToolBar() : nullptr;
  if (!toolBar || !FWindowsManager || !widget || widget->parent() != toolBar)
    return nullptr;
  auto *button = qobject_cast<const QToolButton *>(widget);
  if (!button)
    return nullptr;
  for (int i = 0; i < FWindowsManager->Count(); ++i)
    if (TBarButton *item = FWindowsManager->WindowButton(i);
        item && button->defaultAction() == item->LinkAction())
      return FWindowsManager->GetWindow(i);
  return nullptr;
}

// Handles presses and moves on the window bar. A left press only notes the button and the point;
// the drag begins once the pointer has gone the platform's start distance, measured as horizontal
// plus vertical steps. With a distance of 10, a move of 6 right and 4 down starts it, while 5 and
// 4 is still a click.
void TfmBaseMain::WindowsBarMouse(QObject *watched, QMouseEvent *event) {
  QWidget *form = WindowOfButton(watched);
  if (event->type() == QEvent::MouseButtonPress) {
    if (!form) {
      // A press beside the window buttons finishes a drag that is still pending, so the noted
      // button is not carried over to the next press.
      if (FCustBarItem)
        EndWindowsBarDrag(event->globalPosition().toPoint());
      return;
    }
    const int index = FWindowsManager->IndexOf(form);
    if (event->button() == Qt::LeftButton) {
      // While a button is already noted, a further left press keeps both it and its starting
      // point, so the distance is still measured from the first press.
      if (!FCustBarItem) {
        FCustBarItem = FWindowsManager->WindowButton(index);
        FDragStart = event->globalPosition().toPoint();
      }
    } else if (event->button() == Qt::RightButton) {
      ShowWindowsBarPopup(form, event->globalPosition().toPoint());
    } else if (event->button() == Qt::MiddleButton) {
      // The middle button closes the window the same way as Close in the popup: CloseForm for a
      // TfmBaseChild, plain close for other widgets.
      if (auto *child = qobject_cast<TfmBaseChild *>(form))
        child->CloseForm();
      else
        form->close();
    }
    return;
  }
  // A move with the left button held over a pending button starts the drag.
  if (form && FCustBarItem && (event->buttons() & Qt::LeftButton) && !FWindowsBarCustomizing &&
      (event->globalPosition().toPoint() - FDragStart).manhattanLength() >=
          QApplication::startDragDistance())
    FWindowsBarCustomizing = true;
}

void TfmBaseMain::EndWindowsBarDrag(const QPoint &globalPos) {
  TBar *bar = WindowsPanelBar();
  if (FWindowsBarCustomizing && FCustBarItem && bar && bar->Control()) {
    // The button goes where it was released on the bar; off the bar it stays.
    const QPoint pos = bar->Control()->mapFromGlobal(globalPos);
    // The drop position is turned into an index only if the button still has a link on the bar and
    // the pointer is inside the bar's rectangle. If its window was closed during the drag,
    // IndexOfItem finds nothing and no link is moved.
    TBarItemLinks *links = bar->ItemLinks();
    const int from = links->IndexOfItem(FCustBarItem);
    if (from >= 0 && bar->Control()->rect().contains(pos))
      FbmMain->MoveLink(links, from, links, FbmMain->LinkInsertIndexAt(bar, pos));
    // Every button starts a group on this bar, so the marks are set again for all links after the
    // order has changed.
    for (int i = 0; i < links->Count(); ++i)
      links->Items(i)->SetBeginGroup(true);
  }
  // Both fields are cleared in every case, also after a simple click that never became a drag;
  // otherwise the next left press would not be noted.
  FWindowsBarCustomizing = false;
  FCustBarItem = nullptr;
}

void TfmBaseMain::ShowWindowsBarPopup(QWidget *form, const QPoint &globalPos) {
  // Has to be set before the popup opens, as the handlers made in BuildBars act on this window and
  // do nothing when it is null.
  FWindowsBarPopupTarget = form;
  auto *child = qobject_cast<TfmBaseChild *>(form);
  const TWindowState state = child ? child->WindowState() : wsNormal;
  const bool active = FWindowsManager && FWindowsManager->ActiveWindow() == form;
  // Restore also activates the window, so it stays available for a normal window that is not the
  // active one. It is disabled only when the window is both normal and active. A widget that is
  // not a TfmBaseChild counts as normal.
  B("bbWBRestore")->SetEnabled(state != wsNormal || !active);
  B("bbWBMaximize")->SetEnabled(state != wsMaximized);
  B("bbWBMinimize")->SetEnabled(state != wsMinimized);
  FpmWindowsBar->Popup(globalPos);
}

// --- the Windows menu --------------------------------------------------------------------

void TfmBaseMain::BuildWindowsMenu() {
  FbmMain->BeginUpdate();
  TBarItemLinks *links = FbsiWindows->ItemLinks();
  // The entries made at the last opening are known by the prefix "Window". The fixed items have
  // names beginning with "bb" or "bsi" and stay, so a permanent item of this menu must not be
  // given that prefix. Links are removed before their items, while Item() can still be asked for
  // its name.
  for (int i = links->Count() - 1; i >= 0; --i)
    if (links->Items(i)->Item()->Name().startsWith(QLatin1String("Window")))
      links->Delete(i);
  // The list holds guarded pointers, since an item may have been destroyed in the meantime, for
  // instance together with its sub-menu; such an entry is null and is passed over.
  for (const QPointer<QObject> &item : FWindowMenuItems)
    if (auto *barItem = qobject_cast<TBarItem *>(item.data()))
      FbmMain->DeleteItem(barItem);
  FWindowMenuItems.clear();
  // Numbers the new items Window1, Window2 and so on. Starting from zero at each opening works
  // only because the previous items have just been deleted.
  int running = 0;
  // True until the first entry is put directly into the Windows menu. That entry begins a group,
  // which separates the windows from the fixed commands.
  bool first = true;
  if (FWindowsManager)
    for (int i = 0; i < FWindowsManager->Count(); ++i)
      AddWindowMenuItem(FWindowsManager->GetWindow(i), running, first);
  // The Close sub-menu follows the state of the Cascade command and has no condition of its own.
  if (TBarItem *close = B("bsiClose"))
    close->SetEnabled(A("aCascade")->isEnabled());
  FbmMain->EndUpdate();
}

void TfmBaseMain::AddWindowMenuItem(QWidget *form, int &running, bool &firstEntry) {
  // Places one window in the menu: under its database, directly in the menu, or, for a tool form
  // without a database, under Background Processes. Two windows of one database and then a tool
  // form give the sub-menu Window1 with Window2 and Window3 in it, then WindowBackground with
  // Window4. Widgets without this interface are not listed.
  auto *barForm = dynamic_cast<IWindowBarForm *>(form);
  if (!barForm)
    return;
  TBarItemLinks *target = FbsiWindows->ItemLinks();
  bool beginGroup = false;
  int image;
  TManagerDatabase *database = barForm->GetManagerDatabase();
  if (database) {
    const QString caption = EscapeAccelerators(GetDatabaseCaption(database, false));
    TBarSubItem *sub = nullptr;
    // Looks for a sub-menu made for an earlier window of the same pass. The match is by caption,
    // already escaped on both sides, so databases that show the same caption share one sub-menu.
    for (int i = 0; i < target->Count(); ++i)
      if (auto *candidate = qobject_cast<TBarSubItem *>(target->Items(i)->Item());
          candidate && candidate->Name().startsWith(QLatin1String("Window")) &&
          candidate->Caption() == caption) {
        sub = candidate;
        break;
      }
    if (!sub) {
      sub = FbmMain->CreateSubItem(QStringLiteral("Window%1").arg(++running), caption,
                                   Category(QStringLiteral("Windows")));
      sub->SetImageIndex(kDatabaseImage);
      FWindowMenuItems << sub;
      target->Add(sub, firstEntry);
      firstEntry = false;
    }
    target = sub->ItemLinks();
    image = MenuImageIndex(barForm->GetIconIndex());
  } else if (!barForm->IsToolForm()) {
    image = MenuImageIndex(barForm->GetIconIndex());
    // Only a window placed directly in the menu can begin a group by its own button; for the other
    // two kinds the sub-menu carries the mark and the button does not.
    beginGroup = firstEntry;
    firstEntry = false;
  } else {
    const QString caption = GetMessageString(QStringLiteral("sBackgroundProcesses"),
                                             QStringLiteral("Background Processes"));
    TBarSubItem *sub = nullptr;
    // Searched by its fixed name and not by its caption, which is translated and could be the same
    // as another entry's.
    for (int i = 0; i < target->Count(); ++i)
      if (auto *candidate = qobject_cast<TBarSubItem *>(target->Items(i)->Item());
          candidate && candidate->Name() == QLatin1String("WindowBackground"))
        sub = candidate;
    if (!sub) {
      sub = FbmMain->CreateSubItem(QStringLiteral("WindowBackground"), caption,
                                   Category(QStringLiteral("Windows")));
      sub->SetImageIndex(kBackgroundProcessesImage);
      FWindowMenuItems << sub;
      target->Add(sub, firstEntry);
      firstEntry = false;
    }
    target = sub->ItemLinks();
    image = barForm->GetIconIndex();
  }
  TBarButton *button =
      FbmMain->CreateButton(QStringLiteral("Window%1").arg(++running),
                            EscapeAccelerators(FWindowsManager->MakeButtonFullCaption(form, false)),
                            Category(QStringLiteral("Windows")));
  button->SetImageIndex(image);
  // The window can be closed while its entry still exists, until the next opening of the menu. The
  // guarded pointer is then null and the click does nothing. A click on the window that is already
  // active is ignored too.
  QPointer<QWidget> window(form);
  button->OnClick = [this, window](TBarItem *) {
    if (window && FWindowsManager && FWindowsManager->ActiveWindow() != window)
      FWindowsManager->SetActiveWindow(window);
  };
  FWindowMenuItems << button;
  target->Add(button, beginGroup);
}

// --- menu merge of MDI children ---------------------------------------------------------

void TfmBaseMain::MenuMerge(TBarManager *childManager, bool add) {
  // Puts the main menu of a child window into the main window's menu, or takes it out again.
  // Nothing happens if the child has no bar marked as main menu. Merging and unmerging have to
  // come in pairs for the same manager, as the child's own menu bar is hidden in between.
  TBar *mainMenu = MainMenu();
  if (!childManager || !mainMenu)
    return;
  TBar *childMenu = nullptr;
  for (int i = 0; i < childManager->BarCount(); ++i)
    if (childManager->Bars(i)->IsMainMenu())
      childMenu = childManager->Bars(i);
  if (!childMenu)
    return;
  FbmMain->BeginUpdate();
  TBarItemLinks *mainLinks = mainMenu->ItemLinks();
  if (add) {
    QWidget *childForm = childManager->Form();
    const QString windowCaption = childForm ? childForm->windowTitle() : QString();
    TBarItemLinks *links = childMenu->ItemLinks();
    // Goes from the last entry to the first, and entries without a counterpart are inserted at
    // their own index. With Database and View in the main menu and File and Grid in the child's,
    // Grid goes in at 1 and then File at 0, which gives File, Database, Grid, View. Hidden entries
    // are left out.
    for (int i = links->Count() - 1; i >= 0; --i) {
      TBarItemLink *link = links->Items(i);
      if (!link->Visible() || !link->Item()->Visible())
        continue;
      TBarSubItem *target = nullptr;
      // Only sub-menus can find a counterpart, compared without ampersands and case: the child's
      // "&Tools" meets the main "&Tools". If several captions match, the last one is taken.
      if (auto *sub = qobject_cast<TBarSubItem *>(link->Item()))
        for (int m = 0; m < mainLinks->Count(); ++m)
          if (auto *mainSub = qobject_cast<TBarSubItem *>(mainLinks->Items(m)->Item());
              mainSub && PlainCaption(mainSub->Caption())
                                 .compare(PlainCaption(sub->Caption()), Qt::CaseInsensitive) == 0)
            target = mainSub;
      if (target) {
        // The child's whole sub-menu goes inside the main one as a single entry. It takes the
        // window title in front so the user can tell whose it is: Tools of a window titled
        // "Orders" becomes "Orders Tools".
        TBarItemLink *added = target->ItemLinks()->Add(link->Item(), true);
        added->SetUserCaption(windowCaption + QLatin1Char(' ') +
                              PlainCaption(link->Item()->Caption()));
        link->Item()->setProperty("MergedCaption", added->UserCaption());
      } else {
        // The index is limited to the current count, because a child's menu may have more entries
        // than the main one.
        mainLinks->Insert(std::min(i, mainLinks->Count()), link->Item());
      }
    }
    // Merged, the child's own menu bar would show the same entries twice.
    childMenu->SetVisible(false);
    FMergedMenu = childManager;
  } else {
    // Merged entries are recognised by the manager they belong to, not by caption, so renaming
    // them in the meantime does no harm. The loop runs backwards because links are deleted on the
    // way.
    for (int i = mainLinks->Count() - 1; i >= 0; --i) {
      TBarItemLink *link = mainLinks->Items(i);
      TBarItem *item = link->Item();
      if (item->BarManager() == childManager) {
        mainLinks->Delete(i);
        continue;
      }
      if (auto *sub = qobject_cast<TBarSubItem *>(item)) {
        TBarItemLinks *subLinks = sub->ItemLinks();
        for (int k = subLinks->Count() - 1; k >= 0; --k)
          if (subLinks->Items(k)->Item()->BarManager() == childManager) {
            // One link per main sub-menu is removed, which matches the merge as long as the
            // child's menu captions differ from each other.
            subLinks->Delete(k);
            break;
          }
      }
    }
    childMenu->SetVisible(true);
    FMergedMenu = nullptr;
  }
  FbmMain->EndUpdate();
}

// --- external tools and recent scripts --------------------------------------------------

void TfmBaseMain::RebuildExternalTools() {
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings || !FbbExternalTools)
    return;
  const int category =
      Category(GetMessageString(QStringLiteral("sExtTools"), QStringLiteral("External Tools")));
  TExtTools *tools = settings->ExtTools()->Items();
  FbmMain->BeginUpdate();
  TBarItemLinks *links = FbbExternalTools->ItemLinks();
  // Removes the links but not the buttons, so that the loop below can find the earlier buttons
  // again and keep using them.
  links->Clear();
  QList<TBarButton *> buttons;
  // Runs backwards and prepends, so the list ends up in the order of the settings. A button is
  // kept only if name, program, parameters and folder are all unchanged; a change in one of them
  // leads to a new button.
  for (int i = tools->Count() - 1; i >= 0; --i) {
    TExtTool *tool = tools->GetItems(i);
    TBarButton *button = nullptr;
    for (int k = 0; k < FbmMain->ItemCount() && !button; ++k) {
      auto *candidate = qobject_cast<TBarButton *>(FbmMain->Items(k));
      // Two tools alike keep a button each.
      if (candidate && candidate->property("ExtTool").toBool() && !buttons.contains(candidate) &&
          candidate->Caption() == tool->Name() &&
          candidate->property("ProgramFile").toString() == tool->ProgramFile() &&
          candidate->property("Params").toString() == tool->Params() &&
          candidate->property("WorkDir").toString() == tool->WorkDir())
        button = candidate;
    }
    if (!button) {
      QString name = QStringLiteral("bbExtTool%1").arg(i + 1);
      // A button that no longer matches its tool is not deleted here and may still hold the name.
      // The new one then gets an underscore: with bbExtTool1 taken, the first tool becomes
      // bbExtTool1_.
      while (BarItem(name))
        name += QLatin1Char('_');
      button = FbmMain->CreateButton(name, tool->Name(), category);
      // Marks the button as an external tool. The search above and StoreExternalTools both depend
      // on this mark, and RunExternalTool reads the other three properties when the button is
      // clicked.
      button->setProperty("ExtTool", true);
      button->setProperty("ProgramFile", tool->ProgramFile());
      button->setProperty("Params", tool->Params());
      button->setProperty("WorkDir", tool->WorkDir());
      if (!tool->ProgramFile().isEmpty())
        button->LinkAction()->setIcon(QFileIconProvider().icon(QFileInfo(tool->ProgramFile())));
      button->OnClick = [this](TBarItem *item) {
        RunExternalTool(static_cast<TBarButton *>(item));
      };
    }
    // A button kept from before takes the tool's hot key too: the hot key
    // may be all that changed.
    button->SetShortCut(ShortCutToKeySequence(TShortCut(tool->ShortCut())));
    // A tool without a program stays visible but cannot be clicked, so the user can still see it
    // and complete it in the dialog.
    button->SetEnabled(!tool->ProgramFile().isEmpty());
    buttons.prepend(button);
  }
  for (TBarButton *button : buttons)
    if (!links->HasItem(button))
      links->Add(button);
  // The sub-menu always leads to the dialog that fills it.
  if (QAction *configure = A("aExtTools"))
    links->Add(ActionButton(configure), !buttons.isEmpty());
  FbmMain->EndUpdate();
}

void TfmBaseMain::StoreExternalTools() {
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings || !FbbExternalTools)
    return;
  TExtTools *tools = settings->ExtTools()->Items();
  // The settings are emptied and refilled from the sub-menu, so its current order becomes the
  // stored order. The sub-menu must have been filled by RebuildExternalTools before; called
  // earlier, this would leave an empty list of tools.
  tools->Clear();
  TBarItemLinks *links = FbbExternalTools->ItemLinks();
  for (int i = 0; i < links->Count(); ++i) {
    TBarItem *item = links->Items(i)->Item();
    // Skips the entry that opens the External Tools dialog, which is in the same sub-menu but is
    // not a tool.
    if (!item->property("ExtTool").toBool())
      continue;
    TExtTool *tool = tools->Add();
    tool->SetName(item->Caption());
    tool->SetProgramFile(item->property("ProgramFile").toString());
    tool->SetShortCut(KeySequenceToShortCut(item->ShortCut()));
    tool->SetWorkDir(item->property("WorkDir").toString());
    tool->SetParams(item->property("Params").toString());
  }
}

void TfmBaseMain::RunExternalTool(TBarButton *button) {
  const QString program = button->property("ProgramFile").toString();
  const QString params = button->property("Params").toString();
  const QString folder = button->property("WorkDir").toString();
  bool started = false;
  // Why it did not start, where that is known: the message names the file
  // or folder to mend.
  QString reason;
  if (!program.isEmpty()) {
    const QFileInfo info(program);
    // Either an executable file or a bare name found on the search path: "/usr/bin/gimp" is tested
    // as a file, "gimp" is looked up. A name with a slash is never looked up on the path.
    const bool runnable =
        (info.isFile() && info.isExecutable()) ||
        (!program.contains(QLatin1Char('/')) && !QStandardPaths::findExecutable(program).isEmpty());
    // Tested first, so a missing folder is reported even when the program is missing too; an empty
    // folder is allowed and means the current one.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
      reason =
          GetMessageStringFmt(QStringLiteral("sToolFolderNotFound"),
                              QStringLiteral("The working folder '%s' does not exist."), {folder});
    } else if (runnable) {
      // The parameters are split without a shell: spaces separate them and double quotes hold them
      // together, so -o "my file" gives two arguments. Variables and wildcards are not expanded.
      // The tool runs detached and outlives this program.
      started = QProcess::startDetached(program, QProcess::splitCommand(params),
                                        folder.isEmpty() ? QString() : folder);
    } else if (info.isFile() && params.isEmpty()) {
      // A document opens with the program the desktop gives it.
      started = QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    } else if (info.isFile()) {
      reason = GetMessageStringFmt(
          QStringLiteral("sToolNotAProgram"),
          QStringLiteral("The file '%s' is not a program: it cannot be given parameters."),
          {program});
    } else {
      reason = GetMessageStringFmt(QStringLiteral("sFileNotFound"),
                                   QStringLiteral("File is not found: %s."), {program});
    }
  }
  // Also reached with an empty program name or when the system refuses the start; no reason is
  // known then and only the general message appears.
  if (!started) {
    QString message = GetMessageString(QStringLiteral("sCannotStartExternalTool"),
                                       QStringLiteral("Cannot start the tool."));
    if (!reason.isEmpty())
      message += QLatin1Char('\n') + reason;
    ShowErrorMessage(message);
  }
}

void TfmBaseMain::FillRecentScripts() {
  TBarItemLinks *links = FpmRecentScripts->ItemLinks();
  // The old entries are removed together with their buttons, the link before the item it points
  // to. This frees the names RecentScript1, RecentScript2 and so on, which are used again below.
  // With no hook set, the list simply stays empty.
  for (int i = links->Count() - 1; i >= 0; --i) {
    TBarItem *item = links->Items(i)->Item();
    links->Delete(i);
    FbmMain->DeleteItem(item);
  }
  if (!MainEntryPoints().RecentScripts)
    return;
  int n = 0;
  for (const QString &file : MainEntryPoints().RecentScripts()) {
    TBarButton *button = FbmMain->CreateButton(QStringLiteral("RecentScript%1").arg(++n), file,
                                               Category(QStringLiteral("Tools")));
    // The file may have been moved or deleted since the list was filled, so it is looked for again
    // at the click. The path is captured by value because the loop variable is gone by then.
    button->OnClick = [file](TBarItem *) {
      if (!QFileInfo::exists(file)) {
        ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sFileNotExist"),
                                             QStringLiteral("The file '%s' does not exist."),
                                             {file}));
        return;
      }
      if (MainEntryPoints().OpenSQLScript)
        MainEntryPoints().OpenSQLScript(file, true);
    };
    links->Add(button);
  }
}

// --- closing by kind and the reset of every toolbar ---------------------------------------

void TfmBaseMain::CloseKindClick(TBarItem *sender) {
  if (!FWindowsManager || !sender)
    return;
  // The kind comes from the button's picture if that belongs to an object kind. A negative result
  // leads to the Tag property set in BuildBars, for example 31 for bbCloseReports.
  int kind = GetObjectKindFromImageIndex(sender->ImageIndex());
  if (kind < 0)
    kind = sender->property("Tag").toInt();
  FWindowsManager->CloseAllObjectForms(nullptr, kind);
}

void TfmBaseMain::aResetToolbarsExecute() {
  ResetAllToolbars();
}

void TfmBaseMain::ResetAllToolbars() {
  // Open windows are reset one by one, then this window and the explorer. The stored layouts are
  // deleted last, so a layout written during the resets goes as well, and windows that are closed
  // now find no old layout when they open again.
  if (FWindowsManager)
    for (int i = 0; i < FWindowsManager->Count(); ++i)
      if (auto *child = qobject_cast<TfmBaseChild *>(FWindowsManager->GetWindow(i)))
        child->ResetToolBar();
  ResetToolBar();
  if (FExplorer)
    FExplorer->ResetToolBar();
  DeleteAllStoredToolbarLayouts();
}

void DeleteAllStoredToolbarLayouts() {
  TBaseServer *server = GetServerKind();
  QString appKey;
  if (server)
    appKey = server->GetAppKeyPath();
  // The fixed key is used when there is no server kind or when it gives an empty path, so the
  // deletion always has a key to work under.
  if (appKey.isEmpty())
    appKey = QStringLiteral("\\Software\\Vantix\\Tessaly");
  DeleteStoredToolbarLayouts(appKey, ShellFormsKey(), ShellCommonBarsKey());
}

void ResetAllToolBars() {
  // With a main window the live bars are reset too, and that path deletes the stored layouts
  // itself. Without one there is nothing on screen to reset and only the stored layouts are
  // removed.
  if (TfmBaseMain *main = GetMainForm())
    main->ResetAllToolbars();
  else
    DeleteAllStoredToolbarLayouts();
}

void TfmBaseMain::ResetToolBar() {
  if (!FBarRegistry)
    return;
  // The external tools and the window buttons are made at run time from the settings and the open
  // windows, so they are put back after the registry has reset the bars. Doing this first would
  // let the reset undo it.
  FBarRegistry->Reset(false);
  RebuildExternalTools();
  if (FWindowsManager)
    FWindowsManager->ReloadButtons();
}
