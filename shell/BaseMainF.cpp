/*
 * Runs the main window of the shell: it lays out the client area, publishes the hooks through
 * which other code reaches it, enables commands, and decides whether the program may quit.
 * FormCreate sets things up in a fixed order, with filter and hooks first, then window manager,
 * layout, settings and explorer, and a timer finishes start-up; ReleaseLinks takes the links down
 * again. The MDI style puts explorer, splitter and MDI area into one client panel, while the
 * floating style shrinks the window to its bars and leaves the explorer a window of its own.
 * Notifications arrive in event() as window messages, and application-wide keys and mouse in
 * eventFilter. Closing passes through CloseQuery, which empties the program, and then FormClose,
 * which saves.
 */
#include "shell/BaseMainF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QCustomLanguageSource.h"
#include "metadata/BaseMeta.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/Splitter.h"
#include "shell/ActionList.h"
#include "shell/AppHelp.h"
#include "shell/BarRegistry.h"
#include "shell/BaseSplashF.h"
#include "shell/DesktopPanelFm.h"
#include "shell/ExplorerLink.h"
#include "shell/FindOptionF.h"
#include "shell/MainEntryPoints.h"
#include "shell/MissingWindows.h"
#include "shell/SelectLangF.h"
#include "shell/SelectWndF.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "shell/WindowBarForm.h"
#include "shell/WindowMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

namespace {

// The object type of the to-do window.
constexpr int ToDoObjectType = 22;

// The QPointer clears itself when the window is destroyed, so GetMainForm gives null afterwards
// rather than a dangling pointer.
QPointer<TfmBaseMain> &MainForm() {
  static QPointer<TfmBaseMain> form;
  return form;
}

TBaseAppSettings *Settings() {
  return GetAppSettings();
}

// Hands the active language and its list to the data module; without a data module it does
// nothing.
void ApplyLanguageList(TBaseAppSettings *settings) {
  if (TdmGlobal *dm = dmGlobal())
    dm->ApplyLanguageList(dm->LangSource(), settings->Localization(),
                          settings->Localization()->ActiveLanguage());
}

// The flag lives in the data module, so without one the call has no effect. CloseQuery raises it
// before asking anything and then sets it to the outcome.
void SetClosingApplication(bool closing) {
  if (TdmGlobal *dm = dmGlobal())
    dm->SetClosingApplication(closing);
}

// Sees Ctrl+Tab, F1 and the window bar's mouse before the focused control.
class TMainEventFilter : public QObject {
public:
  // The main window is also the QObject parent, so the filter cannot outlive the window it
  // forwards to.
  explicit TMainEventFilter(TfmBaseMain *main) : QObject(main), FMain(main) {}
  // Installed on the application, so events of the program's objects pass through here first. A
  // true result stops the event before its target sees it.
  bool eventFilter(QObject *watched, QEvent *event) override {
    return FMain && FMain->eventFilter(watched, event);
  }

private:
  TfmBaseMain *FMain;
};

} // namespace

// Null before the window is constructed and again once it is destroyed; callers have to test for
// it.
TfmBaseMain *GetMainForm() {
  return MainForm();
}

TfmBaseMain::TfmBaseMain(QWidget *owner)
    : TBaseForm(owner), FbmMain(new TBarManager(this)),
      FalMain(new TActionList(this, QStringLiteral("alMain"))),
      FFormStorage(new TFormStorage(this)), FpaClient(new QWidget) {
  // Registered first, so that code called by the rest of the constructor already finds the window
  // through GetMainForm.
  MainForm() = this;
  setObjectName(QStringLiteral("fmMain"));
  setWindowFlags(Qt::Window);
  setAcceptDrops(true);
  FbmMain->setObjectName(QStringLiteral("bmMain"));
  FbmMain->SetImages(SharedMenuImages());
  FFormStorage->setObjectName(QStringLiteral("FormStorage"));
  // Placement is restored and saved by the explicit calls in DoLoadSettings and DoSaveSettings.
  FFormStorage->SetActive(false);
  FFormStorage->SetUseRegistry(true);
  FFormStorage->SetVersion(1);
  // Zero for width and height means "nothing stored": the readers apply these two values only when
  // they are above zero.
  FFormStorage->StoredValues()->AddValue(QStringLiteral("DBExplorerWidth"), 0);
  FFormStorage->StoredValues()->AddValue(QStringLiteral("DBExplorerVisible"), true);
  FFormStorage->StoredValues()->AddValue(QStringLiteral("MDISQLAssistantHeight"), 0);

  // Fires once, 500 ms after FormCreate starts it; TimerTimer then hides the splash and does the
  // start-up work left for after the window is up.
  FtmHideSplash.setSingleShot(true);
  FtmHideSplash.setInterval(500);
  connect(&FtmHideSplash, &QTimer::timeout, this, &TfmBaseMain::TimerTimer);
  // The first argument is the program itself, so it is dropped; TimerTimer looks for a script file
  // in what remains.
  FArguments = QCoreApplication::arguments().mid(1);
  // PollCheck runs on each change the detector reports, but only after TimerTimer has enabled the
  // detector.
  FNetDetector.OnChanged = [this] { PollCheck(); };

  FpaClient->setObjectName(QStringLiteral("paClient"));
  FbmMain->InstallDockControls(FpaClient);
  BuildBars();
  // Only a starting size: FormCreate fits the width to the screen, and DoLoadSettings may restore
  // a stored placement.
  resize(1000, 700);
}

TfmBaseMain::~TfmBaseMain() {
  // Freed without its destruction handlers (deleted directly): the window
  // manager and the hooks go before the child windows do.
  ReleaseLinks();
  // Cleared only while it still names this window, so a main window registered later is left in
  // place.
  if (MainForm() == this)
    MainForm() = nullptr;
}

// --- look-ups ------------------------------------------------------------------------

QAction *TfmBaseMain::A(const char *name) const {
  return FalMain->ActionByName(QLatin1String(name));
}

// Walks the items and compares names without regard to case; null when no item has the name, which
// callers test before use.
TBarItem *TfmBaseMain::BarItem(const QString &name) const {
  for (int i = 0; i < FbmMain->ItemCount(); ++i)
    if (FbmMain->Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
      return FbmMain->Items(i);
  return nullptr;
}

// Actions win over bar items of the same name; for a bar item the result is its link action. Null
// means the name is unknown to both.
QAction *TfmBaseMain::MainCommand(const QString &name) const {
  for (QAction *action : FalMain->Actions())
    if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return action;
  if (TBarItem *item = BarItem(name))
    return item->LinkAction();
  return nullptr;
}

// Accepts the menu bar under either spelling, the one-word name first.
TBar *TfmBaseMain::MainMenu() const {
  if (TBar *bar = FbmMain->BarByOldName(QStringLiteral("MainMenu")))
    return bar;
  return FbmMain->BarByOldName(QStringLiteral("Main Menu"));
}
TBar *TfmBaseMain::DatabaseBar() const {
  return FbmMain->BarByOldName(QStringLiteral("Database"));
}
TBar *TfmBaseMain::ToolsBar() const {
  return FbmMain->BarByOldName(QStringLiteral("Tools"));
}
TBar *TfmBaseMain::WindowsBar() const {
  return FbmMain->BarByOldName(QStringLiteral("Windows"));
}
TBar *TfmBaseMain::OptionsBar() const {
  return FbmMain->BarByOldName(QStringLiteral("Options"));
}
TBar *TfmBaseMain::WindowsPanelBar() const {
  return FbmMain->BarByOldName(QStringLiteral("WindowsBar"));
}
TBar *TfmBaseMain::PluginsBar() const {
  return FbmMain->BarByOldName(QStringLiteral("Plugins"));
}
TBar *TfmBaseMain::ServicesBar() const {
  return FbmMain->BarByOldName(QStringLiteral("Services"));
}

// Returns a list of its own, so loops that connect or disconnect databases do not walk the
// repository's collection while it changes. Empty when there is no server or no repository yet.
QList<TManagerDatabase *> TfmBaseMain::RegisteredDatabases() const {
  QList<TManagerDatabase *> result;
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  if (!repository)
    return result;
  TManagerDatabases *databases = repository->Databases();
  for (int i = 0; i < databases->GetCount(); ++i)
    result.append(databases->GetItems(i));
  return result;
}

// The hook may be unset, so null means either that nobody answers or that no database is current.
TManagerDatabase *TfmBaseMain::CurrentDatabase() const {
  return ShellHooks().CurrentDatabase ? ShellHooks().CurrentDatabase() : nullptr;
}

bool TfmBaseMain::IsConnected(TManagerDatabase *database) const {
  return database && database->Active();
}

bool TfmBaseMain::IsProjectDatabase(TManagerDatabase *database) const {
  TBaseServer *server = GetServerKind();
  return database && server && server->IsProjectDatabase(database);
}

// First in registration order, not the one last used; null when nothing is connected.
TManagerDatabase *TfmBaseMain::FirstConnectedDatabase() const {
  for (TManagerDatabase *database : RegisteredDatabases())
    if (database->Active())
      return database;
  return nullptr;
}

// --- creation and destruction --------------------------------------------------------

void TfmBaseMain::FormCreate() {
  // Ctrl+Tab, F1 and the window bar's mouse are seen before the focused control.
  FAppFilter = new TMainEventFilter(this);
  // From here on eventFilter can run for any event, even while the rest of FormCreate is still to
  // come; its branches therefore test members such as FWindowsManager-dependent buttons and
  // FMdiArea before relying on them.
  qApp->installEventFilter(FAppFilter);
  // Paired with RemoveLoginPrompts, which ReleaseLinks calls only when the filter above was
  // installed.
  InstallLoginPrompts();
  SplashStep();
  TBaseForm::FormCreate();
  AdjustActions();
  FUseCtrlF1ForHelp = true;
  // The program's help handler while the main window exists.
  FPreviousHelp = ShellHooks().ShowHelp;
  // The earlier handler was kept in FPreviousHelp just before, and ReleaseLinks puts it back.
  ShellHooks().ShowHelp = [this](int context) { ShowHelp(context); };
  // Asks GetMainForm at each call instead of capturing this, so a late caller gets null.
  ShellHooks().MainWindow = [] { return static_cast<QWidget *>(GetMainForm()); };
  ShellHooks().MainCommand = [this](const QString &name) { return MainCommand(name); };

  if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    // Moves to the corner of the working area and takes its width less 2, so 1920 gives 1918. The
    // height stays, since in the floating style it follows from the bars.
    const QRect work = screen->availableGeometry();
    move(work.topLeft());
    resize(work.width() - 2, height());
  }
  FFormStorage->SetIniFileName(ShellFormsKey());
  FFormStorage->SetIniSection(QStringLiteral("MainForm"));
  // Has to exist before LoadAppSettings, which restores the bar layout through it. It gets both
  // keys: the shared layout and the window's own.
  FBarRegistry = std::make_unique<TBarRegistry>(FbmMain, GetToolbarLayoutKey(false),
                                                GetToolbarLayoutKey(true));
  FbmMain->SetRegistryPath(GetToolbarLayoutKey(true));

  // The manager is also set as the global one, because the hooks below look it up there.
  FWindowsManager = new TWindowsManager(FbmMain, this);
  SetWindowsManager(FWindowsManager);
  FWindowsManager->OnMainSetDefaults = [this] {
    // A maximized main window keeps its state; only the explorer is then put back to its defaults.
    if (!(windowState() & Qt::WindowMaximized))
      SetDefaults();
    if (FExplorer)
      FExplorer->SetDefaults();
  };
  FWindowsManager->OnActiveWindowChanged = [this](QWidget *, QWidget *active) {
    ActiveWindowChanged(active);
  };
  // This hook and the three after it ask for the manager at each call. Once ReleaseLinks has
  // cleared the global pointer they do nothing, or return an empty rectangle.
  ShellHooks().AddWindow = [](QWidget *form) {
    if (TWindowsManager *manager = ::WindowsManager())
      manager->AddWindow(form);
  };
  ShellHooks().RemoveWindow = [](QWidget *form) {
    if (TWindowsManager *manager = ::WindowsManager())
      manager->RemoveWindow(form);
  };
  ShellHooks().ReloadWindowsCaptions = [] {
    if (TWindowsManager *manager = ::WindowsManager())
      manager->ReloadWindowsCaptions();
  };
  ShellHooks().WorkingArea = [] {
    TWindowsManager *manager = ::WindowsManager();
    return manager ? manager->WorkingArea() : QRect();
  };

  ConnectDataModule();
  // In the floating style the explorer window comes back with the program.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && !ShellSettings()->MDIStyle() && FExplorerWidget &&
                FExplorerWidget->isWindow() && !(windowState() & Qt::WindowMinimized) &&
                A("aDBExplorer")->isChecked())
              FExplorerWidget->show();
          });
#ifndef QT_NO_SESSIONMANAGER
  // When the desktop session ends, a refusal from QueryEndSession cancels the logout or shutdown.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
    if (!QueryEndSession())
      manager.cancel();
  });
#endif

  // The next calls depend on their order: this one builds the panel that CreateExplorer docks
  // into.
  RefreshStyle();
  LoadAppSettings();
  // Sets the checked state of aDBExplorer while there is no explorer yet; CreateExplorer applies
  // that state at its end.
  LoadSettings();
  CreateExplorer();
  SplashStep();
  SplashStep();
  SplashStep();
  // The timeout needs the event loop, so TimerTimer cannot run before FormCreate has returned.
  FtmHideSplash.start();

  TBaseServer *server = GetServerKind();
  const bool plugins = server && server->IsPluginsSupported();
  if (TBarItem *item = B("bbPluginsTB"))
    item->SetVisible(plugins);
  if (!plugins)
    if (TBar *bar = PluginsBar())
      bar->SetVisible(false);
  if (TBarItem *item = B("bbCloseTables"))
    item->setProperty("Tag", 1);
  if (TBarItem *item = B("bbCloseReports"))
    item->setProperty("Tag", 31);
  FWindowsBarCustomizing = false;
  // Run after the layout has been loaded, so that the floating permission reaches the bars as they
  // now stand.
  RefreshOptions();
  if (TBarItem *item = B("bsiDebug"))
    item->SetVisible(false);
  A("aTuneLexer")->setVisible(false);
}

// The explorer is optional: without a registered creator, or when the creator returns null,
// FExplorer stays null and the rest of the window tests for that.
void TfmBaseMain::CreateExplorer() {
  const TDBExplorerCreator &creator = DBExplorerCreator();
  if (!creator)
    return;
  const bool mdi = ShellSettings()->MDIStyle();
  // In the MDI style the docking panel is the parent; in the floating style there is none, which
  // makes the explorer a top-level window that ReleaseLinks must delete itself.
  FExplorer = creator(mdi ? FpaDBExplorer.data() : nullptr);
  if (!FExplorer)
    return;
  FExplorerWidget = FExplorer->ExplorerWidget();
  // Reads the guarded pointer at each call, so the hook gives null once the explorer widget is
  // gone.
  ShellHooks().Explorer = [this] { return FExplorerWidget.data(); };
  if (mdi && FpaDBExplorer) {
    FpaDBExplorer->layout()->addWidget(FExplorerWidget);
    FExplorerWidget->show();
  }
  FExplorer->RefreshStyle(mdi);
  // Buttons on the main bars take over the explorer's own actions of the same name. A name missing
  // on either side is skipped.
  for (const char *name :
       {"bbRegister", "bbUnregister", "bbRegistrationInfo", "bbRegistrationManager", "bbRegHost",
        "bbUnregHost", "bbHostRegistrationInfo", "bbConnect", "bbDisconnect"})
    if (QAction *action = FExplorer->ExplorerAction(QLatin1String(name)))
      if (TBarItem *item = B(name)) {
        item->SetAction(action);
        // The button's key works in the whole window, not only in the
        // explorer that holds the action.
        KeyByPreview(action, false);
      }
  // The default of 0 means no height was ever saved, and the explorer keeps its own.
  if (FFormStorage->GetStoredValue(QStringLiteral("MDISQLAssistantHeight")).toInt() > 0)
    FExplorer->SetAssistantHeight(
        FFormStorage->GetStoredValue(QStringLiteral("MDISQLAssistantHeight")).toInt());
  // Comes last because the visibility was read from the settings before there was an explorer to
  // apply it to.
  ApplyExplorerVisibility();
}

void TfmBaseMain::FormShow() {
  TBaseForm::FormShow();
  UpdateHeightConstraints();
  if (TBar *bar = WindowsPanelBar()) {
    const bool visible = bar->Visible();
    // The two calls cancel out: a visible bar ends visible and a hidden one hidden, but the bar
    // has gone through a change of visibility.
    bar->SetVisible(!visible);
    bar->SetVisible(visible);
  }
}

void TfmBaseMain::FormDestroy() {
  // Must come before the base handler, while the members it takes apart still exist. The
  // destructor calls it again, which is harmless.
  ReleaseLinks();
  TBaseForm::FormDestroy();
}

// Can run twice, from FormDestroy and from the destructor: each step either tests its pointer or
// sets it to null, so the second run finds little left to do. Whatever captures this has to be
// unhooked here.
void TfmBaseMain::ReleaseLinks() {
  // A docked explorer has a parent that deletes it. A floating one has none, so it is deleted
  // here.
  if (FExplorerWidget && !FExplorerWidget->parentWidget())
    delete FExplorerWidget;
  FExplorer = nullptr;
  if (FWindowsManager) {
    // The handlers capture this window. They are cleared before the manager is deleted, so that
    // its destruction cannot call back into a form that is being taken down.
    FWindowsManager->OnActiveWindowChanged = nullptr;
    FWindowsManager->OnMainSetDefaults = nullptr;
    // The global pointer goes before the object does, so the hooks find null rather than a deleted
    // manager.
    if (::WindowsManager() == FWindowsManager)
      SetWindowsManager(nullptr);
    delete FWindowsManager;
    FWindowsManager = nullptr;
  }
  FBarRegistry.reset();
  // A non-null filter shows that FormCreate got as far as installing the login prompts, so both
  // are undone together and only once. The object itself is left to its parent, this window.
  if (FAppFilter) {
    qApp->removeEventFilter(FAppFilter);
    FAppFilter = nullptr;
    RemoveLoginPrompts();
  }
  // The hooks below belong to the registered main window. If another one has taken over, they are
  // its hooks and stay.
  if (GetMainForm() != this)
    return;
  // These callbacks capture this window and the data module may still be alive, so each one is
  // cleared.
  if (TdmGlobal *dm = dmGlobal()) {
    TdmGlobalHooks &links = dm->Hooks();
    links.CurrentDatabaseChanged = nullptr;
    links.RegistrationsChanged = nullptr;
    links.ExplorerExists = nullptr;
    links.ExplorerSelectedDatabase = nullptr;
    links.ExplorerFirstConnectedDatabase = nullptr;
  }
  TShellHooks &hooks = ShellHooks();
  hooks.Explorer = nullptr;
  hooks.AddWindow = nullptr;
  hooks.RemoveWindow = nullptr;
  hooks.ReloadWindowsCaptions = nullptr;
  hooks.WorkingArea = nullptr;
  hooks.MainCommand = nullptr;
  hooks.MdiArea = nullptr;
  hooks.MainWindow = nullptr;
  // Restored rather than cleared: help goes back to whoever handled it before this window was
  // created.
  hooks.ShowHelp = FPreviousHelp;
}

// Lets the data module report to this window and ask about the explorer without knowing either.
// ReleaseLinks clears the same five hooks, so a hook added here needs its line there too.
void TfmBaseMain::ConnectDataModule() {
  TdmGlobal *dm = dmGlobal();
  if (!dm)
    return;
  TdmGlobalHooks &hooks = dm->Hooks();
  hooks.CurrentDatabaseChanged = [this] { SendWindowMessage(this, wmCurrentDatabaseChanged); };
  // With an explorer the change is posted to it as a command; without one the data module brings
  // its databases up to date directly.
  hooks.RegistrationsChanged = [this, dm] {
    if (FExplorerWidget)
      PostWindowMessage(FExplorerWidget, wmExplorerCommand, 4);
    else
      dm->SyncDatabases();
  };
  hooks.ExplorerExists = [this] { return FExplorer != nullptr; };
  hooks.ExplorerSelectedDatabase = [this] {
    return FExplorer ? FExplorer->FocusedDatabase() : nullptr;
  };
  hooks.ExplorerFirstConnectedDatabase = [this] { return FirstConnectedDatabase(); };
}

// Installs only the prompts that the entry points supply, leaving the others as they are.
void TfmBaseMain::InstallLoginPrompts() {
  if (MainEntryPoints().HostLoginPrompt)
    SetHostLoginPromptHook(MainEntryPoints().HostLoginPrompt);
  if (MainEntryPoints().DatabaseLoginPrompt)
    SetDatabaseLoginPromptHook(MainEntryPoints().DatabaseLoginPrompt);
}

// Tests the same entry points as InstallLoginPrompts, so a prompt this window did not install is
// not cleared.
void TfmBaseMain::RemoveLoginPrompts() {
  if (MainEntryPoints().HostLoginPrompt)
    SetHostLoginPromptHook(nullptr);
  if (MainEntryPoints().DatabaseLoginPrompt)
    SetDatabaseLoginPromptHook(nullptr);
}

void TfmBaseMain::SetHelpContext() {
  AssignHelpContext(1000);
}

// Stops at zero, so one unlock too many cannot make the count negative and upset a later lock.
// PollCheck holds back its news window while pop-ups are locked.
void TfmBaseMain::UnlockModalPopupWindows() {
  if (FModalPopupWindowsLocks > 0)
    --FModalPopupWindowsLocks;
}

// --- style, options, caption ---------------------------------------------------------

void TfmBaseMain::BuildLayout() {
  // A widget takes only one layout, so the old one must go before a new row is set. Deleting a
  // layout leaves its widgets alive, and deleting null does nothing.
  delete FpaClient->layout();
  const bool mdi = ShellSettings()->MDIStyle();
  if (!mdi) {
    if (FMdiArea) {
      // The child windows become top-level windows first; otherwise they would be destroyed along
      // with the MDI area.
      for (QWidget *child : FMdiArea->Children())
        child->setParent(nullptr, Qt::Window);
      delete FMdiArea;
    }
    delete FDesktopPanel;
    delete FspDBExplorer;
    // The explorer is taken out of its panel for the same reason: deleting the panel would delete
    // it too.
    if (FExplorerWidget && FpaDBExplorer && FExplorerWidget->parentWidget() == FpaDBExplorer) {
      FExplorer->RefreshStyle(false);
      FExplorerWidget->setParent(nullptr, Qt::Window);
    }
    delete FpaDBExplorer;
    ShellHooks().MdiArea = nullptr;
    FpaClient->hide();
    return;
  }
  auto *row = new QHBoxLayout(FpaClient);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Panel, splitter and MDI area are each created only when missing, so a second call in the MDI
  // style keeps the open child windows and the docked explorer.
  if (!FpaDBExplorer) {
    FpaDBExplorer = new QWidget;
    FpaDBExplorer->setObjectName(QStringLiteral("paDBExplorer"));
    auto *panel = new QVBoxLayout(FpaDBExplorer);
    panel->setContentsMargins(0, 0, 0, 0);
    FpaDBExplorer->resize(267, FpaDBExplorer->height());
  }
  if (!FspDBExplorer) {
    FspDBExplorer = new TSplitter;
    FspDBExplorer->setObjectName(QStringLiteral("spDBExplorer"));
  }
  if (!FMdiArea) {
    FMdiArea = new TMdiArea;
    FMdiArea->setObjectName(QStringLiteral("MDIClient"));
    // The desktop panel is no part of a layout; the Resize branch of eventFilter keeps it as large
    // as this viewport.
    FMdiArea->viewport()->installEventFilter(this);
  }
  row->addWidget(FpaDBExplorer);
  row->addWidget(FspDBExplorer);
  // The stretch of 1 gives the MDI area the spare width, while the explorer panel keeps its own.
  row->addWidget(FMdiArea, 1);
  FspDBExplorer->SetControl(FpaDBExplorer, TSplitter::saLeft);
  // Every rebuild starts at 267 pixels; DoLoadSettings replaces this when a width above zero is
  // stored.
  FspDBExplorer->SetControlSize(267);
  FspDBExplorer->SetPositionAfterOpen(267);
  ShellHooks().MdiArea = [this] { return FMdiArea.data(); };
  FpaClient->show();
}

void TfmBaseMain::RefreshStyle() {
  TBaseForm::RefreshStyle();
  // Must come first: the steps below measure the docks and look at FMdiArea, both of which depend
  // on the style being built.
  BuildLayout();
  UpdateHeightConstraints();
  SetDefaults();
  if (ShellSettings()->MDIStyle()) {
    // Visible bars are hidden and shown again, grouped in one update; hidden bars are not touched
    // and so stay hidden.
    FbmMain->BeginUpdate();
    for (int i = 0; i < FbmMain->BarCount(); ++i) {
      TBar *bar = FbmMain->Bars(i);
      if (bar->Visible()) {
        bar->SetVisible(false);
        bar->SetVisible(true);
      }
    }
    FbmMain->EndUpdate();
    if (TBarItem *item = B("bbInspectorTB"))
      item->SetVisible(false);
  } else if (TBarItem *item = B("bbInspectorTB")) {
    item->SetVisible(true);
  }
  // Measured again because the visibility changes above may have altered the height of the docks,
  // and in the floating style that height is the window's.
  UpdateHeightConstraints();
  UpdateDesktopPanel();
}

// Frees the height first, since the fixed height of the floating style would otherwise last into
// the MDI style. It has to run after anything that changes which docks are visible or how tall
// they are.
void TfmBaseMain::UpdateHeightConstraints() {
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  if (ShellSettings()->MDIStyle())
    return;
  // The floating style's main window is only the strip of its bars.
  layout()->activate();
  int height = 0;
  // Adds up the top and bottom docks: 52 and 24 give 76. isVisibleTo counts a dock even while the
  // main window itself is not shown yet. With no dock visible the sum is 0 and the height becomes
  // 1.
  for (TBarDockingStyle style : {dsTop, dsBottom})
    if (TBarDockControl *dock = FbmMain->DockControl(style); dock && dock->isVisibleTo(this))
      height += dock->sizeHint().height();
  setFixedHeight(std::max(height, 1));
}

// Puts the window at the corner of the working area. For an area of 1920 by 1040 the MDI style
// gets 1918 by 1038; the floating style keeps its height.
void TfmBaseMain::SetDefaults() {
  QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect work = screen->availableGeometry();
  // Maximized and minimized are removed before the geometry is set, so that it applies to a normal
  // window.
  setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  setGeometry(work.left(), work.top(), work.width() - 2,
              ShellSettings()->MDIStyle() ? work.height() - 2 : height());
  UpdateHeightConstraints();
}

void TfmBaseMain::RefreshOptions() {
  TBaseForm::RefreshOptions();
  // The option lets bars float, but the main menu is excluded whatever the option says.
  for (int i = 0; i < FbmMain->BarCount(); ++i)
    FbmMain->Bars(i)->SetCanFloat(ShellSettings()->FloatingBars() &&
                                  !FbmMain->Bars(i)->IsMainMenu());
  UpdateDesktopPanel();
}

// Brings the panel into line with the style, the option and the child windows. It may be called at
// any time and is, after style and option changes and on wmChildWindowsChanged.
void TfmBaseMain::UpdateDesktopPanel() {
  if (!FMdiArea) {
    delete FDesktopPanel;
    return;
  }
  const bool wanted = ShellSettings()->ShowDesktopPanel();
  if (wanted && !FDesktopPanel) {
    FDesktopPanel = CreateDesktopPanel(FMdiArea->viewport(), false);
    FDesktopPanel->setGeometry(FMdiArea->viewport()->rect());
  } else if (!wanted && FDesktopPanel) {
    delete FDesktopPanel;
  }
  if (FDesktopPanel) {
    // The panel shows only while no child window is open; one child is enough to hide it.
    const bool visible = FMdiArea->ChildCount() == 0;
    FDesktopPanel->setVisible(visible);
    if (visible) {
      // Keeps the panel beneath the other widgets in the viewport.
      FDesktopPanel->lower();
      FDesktopPanel->UpdateLabelVisibility();
    }
  }
}

// The base class loads the keys first; the key of aNewObject is then removed, so clearing it
// earlier could be undone by the load.
void TfmBaseMain::LoadShortCuts() {
  TBaseForm::LoadShortCuts();
  if (QAction *action = A("aNewObject"))
    action->setShortcut(QKeySequence());
}

// Builds, for example, "Product - Sales [sales_db]" from product name, alias and database name.
// Without a server or a product name the application's name stands in.
void TfmBaseMain::FormatCaption() {
  TBaseServer *server = GetServerKind();
  QString caption = server ? server->GetProductName() : QString();
  if (caption.isEmpty())
    caption = QCoreApplication::applicationName();
  TManagerDatabase *database = CurrentDatabase();
  // In the MDI style the database part appears only while the recorded child state is normal.
  const bool childrenMaximized =
      ShellSettings()->MDIStyle() && ShellSettings()->MDIChildState() != wsNormal;
  if (database && !childrenMaximized)
    caption += QStringLiteral(" - ") + database->Alias() + QStringLiteral(" [") + database->Name() +
               QLatin1Char(']');
  setWindowTitle(caption);
}

void TfmBaseMain::LocalizerLanguageChanged() {
  TBaseForm::LocalizerLanguageChanged();
  FormatCaption();
}

// --- settings --------------------------------------------------------------------------

QString TfmBaseMain::GetBarsKey() const {
  return ShellFormsKey() + QStringLiteral("\\MainForm\\Bars");
}

// The window's own layout lies under MainForm\Bars, the shared one under CommonBars_16\MainForm.
QString TfmBaseMain::GetToolbarLayoutKey(bool ownLayout) const {
  return ownLayout ? GetBarsKey() : ShellFormsKey() + QStringLiteral("\\CommonBars_16\\MainForm");
}

// Also works before there are settings or a bar registry: each part is skipped on its own, and the
// external tools are rebuilt in any case.
void TfmBaseMain::LoadAppSettings() {
  TBaseAppSettings *settings = Settings();
  if (settings) {
    TAppLocalization *localization = settings->Localization();
    // The list of languages is read before ApplyLanguageList passes it on.
    if (localization->AutoScanLangs())
      localization->InitList(false);
    ApplyLanguageList(settings);
  }
  if (FBarRegistry) {
    // Stays set while the layout is read and the menu docked again, and is reset whether or not
    // Execute succeeds.
    FSuppressAlignBars = true;
    if (FBarRegistry->Execute()) {
      // A stored layout may have left the main menu at another edge; it goes back to the top.
      if (TBar *menu = MainMenu(); menu && menu->DockingStyle() != dsTop)
        FbmMain->DockBar(menu, dsTop, 0, 0);
      // The toggles of the Toolbars menu show the bars as the layout left them.
      for (int i = 0; i < FbmMain->BarCount(); ++i)
        SyncToolbarButton(FbmMain->Bars(i));
    }
    FSuppressAlignBars = false;
  }
  RebuildExternalTools();
}

void TfmBaseMain::SaveAppSettings() {
  TBaseAppSettings *settings = Settings();
  if (!settings)
    return;
  // Done before Save, so that the current tools are in place when the settings are written. A
  // failed save is shown to the user and does not stop the caller.
  StoreExternalTools();
  if (!settings->Save())
    ShowErrorMessage(settings->LastError());
}

// Restores the placement, then the explorer's state. On the first run there is no explorer yet, so
// the result is kept in the aDBExplorer action and the splitter until CreateExplorer uses it.
void TfmBaseMain::DoLoadSettings() {
  TBaseForm::DoLoadSettings();
  try {
    FFormStorage->SetIniFileName(ShellFormsKey());
    FFormStorage->SetIniSection(QStringLiteral("MainForm"));
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int monitor = Settings() ? Settings()->LastMonitor() : 0;
    // The screen saved at the last exit may be gone. With a last index of 1 and one screen, 1 < 1
    // fails, and the window is cut to the primary screen and moved to its corner instead.
    if (monitor < screens.size()) {
      FFormStorage->RestoreFormPlacement();
    } else if (QScreen *primary = QGuiApplication::primaryScreen()) {
      const QRect work = primary->availableGeometry();
      QRect r = geometry();
      r.setSize(r.size().boundedTo(work.size()));
      r.moveTopLeft(work.topLeft());
      setGeometry(r);
    }
    const bool mdi = ShellSettings()->MDIStyle();
    // A height under 150 suits the floating style's strip but not the MDI style. The window is
    // stretched to the bottom of the screen: a bottom edge of 1039 and a top at 100 give 939.
    if (mdi && height() < 150)
      if (QScreen *screen = this->screen())
        resize(width(), screen->availableGeometry().bottom() - y());
    // The program does not start minimized, even if the restored placement says so.
    if (windowState() & Qt::WindowMinimized)
      setWindowState(windowState() & ~Qt::WindowMinimized);
    bool visible = true;
    // A value that is missing or cannot be read as a boolean leaves the explorer visible, and that
    // default is put into the storage.
    const QVariant stored = FFormStorage->GetStoredValue(QStringLiteral("DBExplorerVisible"));
    if (stored.isValid() && stored.canConvert<bool>())
      visible = stored.toBool();
    else
      FFormStorage->SetStoredValue(QStringLiteral("DBExplorerVisible"), true);
    // The action's check mark holds the explorer's visibility for the whole window;
    // ApplyExplorerVisibility and the changeEvent handler read it there.
    A("aDBExplorer")->setChecked(visible);
    // The floating style has no panel or splitter, so the width handling below does not apply.
    if (!mdi) {
      if (FspDBExplorer)
        FspDBExplorer->hide();
      ApplyExplorerVisibility();
      return;
    }
    int topHeight = 0;
    if (TBarDockControl *dock = FbmMain->DockControl(dsTop))
      topHeight = dock->sizeHint().height();
    // Both halves hold exactly when the client panel has no height left, that is when the bars
    // fill the window; the default size is then used.
    if (topHeight >= FpaClient->height() + topHeight && FpaClient->height() <= 0)
      SetDefaults();
    const int width = FFormStorage->GetStoredValue(QStringLiteral("DBExplorerWidth")).toInt();
    // The default of 0 means no width was saved, and the splitter keeps the one BuildLayout gave
    // it.
    if (width > 0 && FspDBExplorer) {
      FspDBExplorer->SetControlSize(width);
      FspDBExplorer->SetPositionAfterOpen(width);
    }
    ApplyExplorerVisibility();
  } catch (const Exception &) {
    // Defaults apply: the explorer visible, its width unchanged.
  }
}

void TfmBaseMain::DoSaveSettings() {
  TBaseForm::DoSaveSettings();
  try {
    if (FExplorer)
      FFormStorage->SetStoredValue(QStringLiteral("MDISQLAssistantHeight"),
                                   FExplorer->AssistantHeight());
    // Cleared before the placement is saved, so that the minimized state is not what gets stored.
    if (windowState() & Qt::WindowMinimized)
      setWindowState(windowState() & ~Qt::WindowMinimized);
    // A closed splitter reports the width it would open to, so hiding the explorer before quitting
    // does not lose its width.
    if (ShellSettings()->MDIStyle() && FspDBExplorer)
      FFormStorage->SetStoredValue(QStringLiteral("DBExplorerWidth"),
                                   FspDBExplorer->IsOpened() ? FspDBExplorer->ControlSize()
                                                             : FspDBExplorer->PositionAfterOpen());
    FFormStorage->SetStoredValue(QStringLiteral("DBExplorerVisible"),
                                 A("aDBExplorer")->isChecked());
    FFormStorage->SetIniFileName(ShellFormsKey());
    FFormStorage->SetIniSection(QStringLiteral("MainForm"));
    FFormStorage->SaveFormPlacement();
    if (FBarRegistry && !FbmMain->RegistryPath().isEmpty())
      FBarRegistry->Save();
  } catch (const Exception &) {
    // A settings store that refuses never keeps the program from closing.
  }
}

// Carries the state of the aDBExplorer action over to the button, the splitter and the explorer.
// It never changes the action, so callers set the check mark first.
void TfmBaseMain::ApplyExplorerVisibility() {
  const bool visible = A("aDBExplorer")->isChecked();
  if (TBarButton *button = qobject_cast<TBarButton *>(B("bbDBInspector")))
    button->SetDown(visible);
  if (ShellSettings()->MDIStyle()) {
    const bool docked = FExplorerWidget && FpaDBExplorer;
    if (FspDBExplorer) {
      // Until an explorer is docked, splitter and panel both stay hidden, so the MDI area gets the
      // whole width.
      FspDBExplorer->setVisible(docked);
      if (docked) {
        // The panel was hidden while it had no explorer yet.
        if (visible) {
          FspDBExplorer->OpenSplitter();
          FpaDBExplorer->show();
        } else {
          FspDBExplorer->CloseSplitter();
        }
      } else if (FpaDBExplorer) {
        FpaDBExplorer->hide();
      }
    }
    return;
  }
  if (FExplorerWidget) {
    FExplorerWidget->setVisible(visible);
    if (visible) {
      FExplorerWidget->raise();
      FExplorerWidget->activateWindow();
    }
  }
}

// --- close -----------------------------------------------------------------------------

bool TfmBaseMain::CloseAllDatabases(bool checkOnly) {
  // With checkOnly the databases are only asked; otherwise they are closed one after another. The
  // first refusal ends the loop with false, and those closed before it stay closed.
  for (TManagerDatabase *database : RegisteredDatabases()) {
    if (!database->Active())
      continue;
    if (checkOnly) {
      if (!database->AllowDisconnect())
        return false;
    } else if (FExplorer) {
      // The explorer does the closing when there is one; the branch below does the same work in
      // steps without it.
      if (!FExplorer->CloseDatabase(database))
        return false;
    } else {
      if (!database->AllowDisconnect())
        return false;
      // The windows of the database go first, and one that refuses to close keeps the connection
      // open.
      if (FWindowsManager && !FWindowsManager->CloseAllDBForms(database, true))
        return false;
      database->Disconnect();
    }
  }
  return true;
}

// Decides whether the program may quit and, outside a session end, closes windows and databases as
// it goes. The order is question, windows, databases; saving is left to FormClose.
bool TfmBaseMain::CloseQuery() {
  // Once granted, the answer stands, so a second query asks no question and closes nothing again.
  if (FCloseQueryDone)
    return true;
  // No closing while the explorer is refreshing; the user has to try again afterwards.
  if (FExplorer && FExplorer->IsRefreshing())
    return false;
  TShellSettings *shell = ShellSettings();
  // The child state is worked out before any window closes and written back at the end, so that
  // closing the windows does not change what is remembered. A minimized child counts as normal.
  TWindowState childState = shell->MDIChildState();
  if (FWindowsManager && FWindowsManager->ActiveWindow()) {
    auto *child = qobject_cast<TfmBaseChild *>(FWindowsManager->ActiveWindow());
    if (!shell->MDIStyle() || (child && child->WindowState() == wsMinimized))
      childState = wsNormal;
    else if (child)
      childState = child->WindowState();
  }
  bool allow = true;
  TBaseAppSettings *settings = Settings();
  // The end of a session asks no question here; only a normal exit does, and only while the
  // confirmation option is on.
  if (!FEdingWinSession && settings && settings->Confirmations()->AppExit()) {
    bool checked = false;
    const int answer =
        MessageDlgCheck(GetMessageStringFmt(QStringLiteral("sQuit"),
                                            QStringLiteral("Are you sure you wish to quit %s?"),
                                            {ShellShortAppName()}),
                        mtConfirmation, mbOKCancel, QString(),
                        GetMessageString(QStringLiteral("sQuitWoQuestions"),
                                         QStringLiteral("Quit without confirmation")),
                        checked);
    // The check box counts with either button: ticking it and then cancelling still turns the
    // question off.
    if (checked)
      settings->Confirmations()->SetAppExit(false);
    allow = answer == mrOk;
  }
  if (allow) {
    // Raised before the windows are asked, so that they can tell a program exit from a single
    // close. It drops to false again if anything refuses.
    SetClosingApplication(true);
    if (FEdingWinSession) {
      // At the end of a session windows and databases are only asked, not closed. Settings are
      // saved at once, because the system may end the process before FormClose runs.
      allow = (!FWindowsManager || FWindowsManager->CloseQuery()) && CloseAllDatabases(true);
      if (allow) {
        SaveAppSettings();
        SaveSettings();
      }
    } else {
      // The databases are touched only after every window has agreed to close, since && stops at
      // the first refusal.
      allow = (!FWindowsManager || FWindowsManager->CloseAll(true)) && CloseAllDatabases(false);
    }
    SetClosingApplication(allow);
  }
  shell->SetMDIChildState(childState);
  FCloseQueryDone = allow;
  return allow;
}

// The flag holds for this one query, which separates it from a close by the user.
bool TfmBaseMain::QueryEndSession() {
  FEdingWinSession = true;
  const bool allow = CloseQuery();
  FEdingWinSession = false;
  return allow;
}

// Stores the number of the current screen for DoLoadSettings to check; an unknown screen gives -1,
// which is raised to 0.
void TfmBaseMain::FormClose() {
  if (TBaseAppSettings *settings = Settings()) {
    const QList<QScreen *> screens = QGuiApplication::screens();
    settings->SetLastMonitor(std::max(0, static_cast<int>(screens.indexOf(screen()))));
  }
  SaveAppSettings();
  SaveSettings();
}

// The base class decides first, and an ignored event ends here with nothing saved. The window is
// deleted later because it is still handling this event.
void TfmBaseMain::closeEvent(QCloseEvent *event) {
  TBaseForm::closeEvent(event);
  if (!event->isAccepted())
    return;
  FormClose();
  deleteLater();
}

void TfmBaseMain::keyPressEvent(QKeyEvent *event) {
  // Escape never closes the main window.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  TBaseForm::keyPressEvent(event);
}

// --- messages and events ---------------------------------------------------------------

bool TfmBaseMain::event(QEvent *event) {
  // The cast relies on events of the user range sent to this window being TWindowMessageEvent
  // objects; another custom event type must not be sent here.
  if (event->type() > QEvent::User && event->type() <= QEvent::MaxUser) {
    auto *message = static_cast<TWindowMessageEvent *>(event);
    switch (message->Message()) {
    case wmWindowSwitcher:
      SwitchWindow(message->WParam() != 0);
      event->accept();
      return true;
    case wmWindowBarButton:
      // A WParam of 1 passes true and anything else false; LParam carries the button's address, so
      // the button has to be alive when the message arrives.
      WindowBarButton(reinterpret_cast<TBarButton *>(message->LParam()), message->WParam() == 1);
      event->accept();
      return true;
    case wmFormatMainCaption:
      FormatCaption();
      event->accept();
      return true;
    case wmCurrentDatabaseChanged:
      if (FDesktopPanel)
        FDesktopPanel->UpdateLabelVisibility();
      FormatCaption();
      event->accept();
      return true;
    case wmArrangeToolbars:
      // Waiting requests are dropped, so a burst arranges once: with five posted, the first does
      // the work and removes the other four. FArranging keeps a request that arrives during the
      // work from starting it again.
      QCoreApplication::removePostedEvents(this, TWindowMessageEvent::Type(wmArrangeToolbars));
      if (!FArranging)
        ArrangeToolbars();
      event->accept();
      return true;
    case wmChildWindowsChanged:
      UpdateDesktopPanel();
      event->accept();
      return true;
    default:
      break;
    }
  }
  return TBaseForm::event(event);
}

// In the floating style the explorer window follows the main one: it hides when the main window is
// minimized and returns only if its action is checked.
void TfmBaseMain::changeEvent(QEvent *event) {
  TBaseForm::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && !ShellSettings()->MDIStyle() &&
      FExplorerWidget && FExplorerWidget->isWindow()) {
    if (windowState() & Qt::WindowMinimized)
      FExplorerWidget->hide();
    else if (A("aDBExplorer")->isChecked())
      FExplorerWidget->show();
  }
}

// Called for the whole application through TMainEventFilter, so the branches must check what they
// are looking at. Returning true swallows the event.
bool TfmBaseMain::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::ShortcutOverride: {
    // Ctrl+Tab is this window's, not a shortcut of the focused control (the
    // MDI area has one): taking the override brings the key press here.
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        (key->modifiers() & Qt::ControlModifier) && !FSwitching) {
      event->accept();
      return true;
    }
    break;
  }
  case QEvent::KeyPress: {
    auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (key->modifiers() & Qt::ControlModifier)) {
      // FSwitching is set while the switcher is open, so its Ctrl+Tab must pass through untouched.
      if (FSwitching)
        return false; // the switcher moves its selection
      const bool backwards =
          key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
      // Posted, not called directly, so that this key event is finished before the switcher opens.
      // Shift or Backtab makes the direction backwards.
      PostWindowMessage(this, wmWindowSwitcher, backwards ? 1 : 0);
      return true;
    }
    if (key->key() == Qt::Key_F1 && watched->isWidgetType()) {
      // The flag is read and set back to true at once, so a false value suppresses a single
      // Ctrl+F1: that press is swallowed and the next one opens help.
      const bool wasCtrlF1 = FUseCtrlF1ForHelp;
      FUseCtrlF1ForHelp = true;
      // In an SQL editor Ctrl+F1 is the editor's own: the server's reference.
      if ((key->modifiers() & Qt::ControlModifier) && watched->inherits("TSQLUniMemo"))
        return false;
      if ((key->modifiers() & Qt::ControlModifier) && !wasCtrlF1)
        return true;
      // Help follows the form that holds the focused control; a form with no context, or one of 0,
      // falls back to the main window's.
      TVantixBaseForm *form = TVantixBaseForm::FormOf(static_cast<QWidget *>(watched));
      ShowHelp(form && form->HelpContext() > 0 ? form->HelpContext() : HelpContext());
      return true;
    }
    break;
  }
  case QEvent::MouseButtonPress:
  case QEvent::MouseMove:
    WindowsBarMouse(watched, static_cast<QMouseEvent *>(event));
    // WindowsBarMouse has already dealt with the press; right and middle buttons go no further,
    // while the left one still reaches the window button as a normal click.
    if (event->type() == QEvent::MouseButtonPress && WindowOfButton(watched)) {
      const auto button = static_cast<QMouseEvent *>(event)->button();
      if (button == Qt::RightButton || button == Qt::MiddleButton)
        return true;
    }
    break;
  case QEvent::ContextMenu:
    // A window button's own menu came up with the press; the bars' menu
    // stays for the rest of the bar.
    if (WindowOfButton(watched))
      return true;
    break;
  case QEvent::MouseButtonRelease:
    if (FCustBarItem && WindowOfButton(watched)) {
      // Read before EndWindowsBarDrag, which finishes the drag. A press without a real drag is let
      // through and remains a click.
      const bool dragged = FWindowsBarCustomizing;
      EndWindowsBarDrag(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
      if (dragged)
        return true; // a drag is no click
    }
    break;
  case QEvent::Resize:
    if (FMdiArea && watched == FMdiArea->viewport() && FDesktopPanel)
      FDesktopPanel->setGeometry(FMdiArea->viewport()->rect());
    break;
  default:
    break;
  }
  return false;
}

void TfmBaseMain::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

// Only files on this machine count. If a drop holds none, such as a web link, the action is not
// accepted.
void TfmBaseMain::dropEvent(QDropEvent *event) {
  QStringList files;
  for (const QUrl &url : event->mimeData()->urls())
    if (url.isLocalFile())
      files << url.toLocalFile();
  if (files.isEmpty())
    return;
  event->acceptProposedAction();
  OpenDroppedFiles(files);
}

void TfmBaseMain::OpenDroppedFiles(const QStringList &files) {
  if (!MainEntryPoints().OpenSQLScript)
    return;
  for (const QString &file : files)
    MainEntryPoints().OpenSQLScript(file, true);
}

// Needs at least two windows, an active application and no switcher already open; otherwise the
// key press has no effect.
void TfmBaseMain::SwitchWindow(bool backwards) {
  if (FSwitching || !FWindowsManager || FWindowsManager->Count() < 2 ||
      QGuiApplication::applicationState() != Qt::ApplicationActive)
    return;
  // The switcher lists the window bar's buttons in the bar's order, which a
  // drag along the bar may have made differ from the order of the windows:
  // it starts at the active window's button, and the button chosen names
  // the window to activate.
  TBar *bar = WindowsPanelBar();
  TBarItemLinks *links = bar ? bar->ItemLinks() : nullptr;
  const int active = FWindowsManager->ActiveIndex();
  // With windows A, B, C and a bar dragged to C, A, B, the active window A has index 0 but its
  // button is at link 1, so the switcher starts at 1. Without a button the window's index is used.
  int start = active;
  if (TBarButton *button = FWindowsManager->WindowButton(active); links && button)
    if (const int link = links->IndexOfItem(button); link >= 0)
      start = link;
  // Set while the switcher runs, so that eventFilter leaves Ctrl+Tab to it and a second one cannot
  // open.
  FSwitching = true;
  const int index = ShowWindowSwitcher(start, bar, backwards);
  FSwitching = false;
  // An index outside the bar, negative ones included, leaves the active window as it is.
  if (!links || index < 0 || index >= links->Count())
    return;
  const TBarItem *chosen = links->Items(index)->Item();
  // Maps the button back to its window: in the example, link 0 is the button of C, which is window
  // 2.
  for (int i = 0; i < FWindowsManager->Count(); ++i)
    if (FWindowsManager->WindowButton(i) == chosen) {
      FWindowsManager->SetActiveWindow(FWindowsManager->GetWindow(i));
      return;
    }
}

// Negative contexts are refused; 0 is passed on like any other.
bool TfmBaseMain::ShowHelp(int helpContext) {
  if (helpContext < 0)
    return false;
  return ShowHelpTopic(helpContext);
}

// In the MDI style the bars of the active child are merged into the main ones. The caption is
// refreshed in both styles.
void TfmBaseMain::ActiveWindowChanged(QWidget *active) {
  if (ShellSettings()->MDIStyle()) {
    // Gives null for no window, for a form that is no TfmBaseChild and for a child outside the MDI
    // area, so each of these ends an existing merge.
    auto managerOf = [](QWidget *form) -> TBarManager * {
      auto *child = qobject_cast<TfmBaseChild *>(form);
      return child && child->IsMdiChild() ? child->BarManager() : nullptr;
    };
    // The old menu is taken out before the new one goes in, so two children are not merged at
    // once. If the manager is the same, neither call is made.
    if (FMergedMenu && FMergedMenu != managerOf(active))
      MenuMerge(FMergedMenu, false);
    if (TBarManager *manager = managerOf(active); manager && manager != FMergedMenu)
      MenuMerge(manager, true);
  }
  FormatCaption();
}

// --- the start-up timer ------------------------------------------------------------------

void TfmBaseMain::TimerTimer() {
  // Start-up work that waits until the window is up: splash, automatic connections, network
  // detector and the script from the command line.
  FtmHideSplash.stop();
  HideSplash();
  if (FExplorer)
    FExplorer->SetInspectorVisible(A("aDBExplorer")->isChecked());
  FormatCaption();
  // Databases marked for it are opened through the explorer when there is one, so that it takes
  // part; otherwise they are connected directly.
  for (TManagerDatabase *database : RegisteredDatabases())
    if (database->AutoConnect()) {
      if (FExplorer)
        FExplorer->OpenDatabaseAtStartUp(database);
      else
        database->Connect();
    }
  // The first check comes after a short 3000 ms; PollCheck then slows the detector to 30000 ms.
  FNetDetector.SetDispatchInterval(3000);
  FNetDetector.SetEnabled(true);
  if (!FArguments.isEmpty()) {
    const QString file = FArguments.first();
    // Only the first argument is looked at, and the case of its ending does not matter: Report.SQL
    // opens. Any argument, script or not, brings a minimized window back.
    if (QFileInfo(file).suffix().compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0 &&
        MainEntryPoints().OpenSQLScript)
      MainEntryPoints().OpenSQLScript(file, false);
    if (windowState() & Qt::WindowMinimized)
      setWindowState(windowState() & ~Qt::WindowMinimized);
  }
}

// Shows the news when polling is on, the machine is online and the interval has passed. Whenever a
// condition fails it simply returns and waits for the next call.
void TfmBaseMain::PollCheck() {
  FNetDetector.SetDispatchInterval(30000);
  TBaseAppSettings *settings = Settings();
  if (!isVisible() || !settings || !MainEntryPoints().ShowNews || !FNetDetector.Online() ||
      !settings->InfoDirect()->AutoPoll())
    return;
  // Counts in days with fractions: with an interval of 3, a last update 2.5 days ago returns here
  // and one 3.0 days ago goes on.
  const double days = Now() - settings->InfoDirect()->LastUpdate();
  if (days < settings->InfoDirect()->PollInterval())
    return;
  // While a pop-up may not show, the next tick asks again.
  if (ModalPopupWindowsLocked()) {
    FNetDetector.RunNextTime();
    return;
  }
  MainEntryPoints().ShowNews(true);
}

// --- command enabling --------------------------------------------------------------------

void TfmBaseMain::DoUpdateActions() {
  TBaseForm::DoUpdateActions();
  alMainUpdate();
}

// Depends only on the server kind, so FormCreate calls it once; alMainUpdate repeats the same test
// when it enables the command.
void TfmBaseMain::AdjustActions() {
  TBaseServer *server = GetServerKind();
  const bool search = server && server->IsSearchMetadataSupported();
  A("aFindMetadata")->setVisible(search);
  A("aFindMetadata")->setEnabled(search);
}

bool TfmBaseMain::CanExtractMetadata() const {
  return !RegisteredDatabases().isEmpty();
}

bool TfmBaseMain::CanPrintMetadata() const {
  return IsConnected(CurrentDatabase());
}

bool TfmBaseMain::CanMakeHTMLReport() const {
  return IsConnected(CurrentDatabase());
}

bool TfmBaseMain::CanCreateObjects() const {
  return IsConnected(CurrentDatabase());
}

// Sets the enabled state of the commands from the databases, the windows and the entry points
// present. A command generally needs both a fitting state and an entry point that can carry it
// out.
void TfmBaseMain::alMainUpdate() {
  const TMainEntryPoints &entries = MainEntryPoints();
  TManagerDatabase *current = CurrentDatabase();
  const bool currentConnected = IsConnected(current);
  const bool currentIsProject = IsProjectDatabase(current);
  const QList<TManagerDatabase *> registered = RegisteredDatabases();
  const bool anyConnected = FirstConnectedDatabase() != nullptr;
  TBaseServer *server = GetServerKind();

  // One connection anywhere is enough, because aSQLEditorExecute falls back to the first connected
  // database.
  const bool editor = currentConnected || anyConnected;
  EnableEntryCommand(A("aSQLEditor"), editor, entries.CanOpenToolWindow(3), "OpenToolWindow(3)");
  EnableEntryCommand(A("aNewSQLEditor"), editor, entries.CanOpenToolWindow(3), "OpenToolWindow(3)");
  EnableEntryCommand(A("aExtractMetaData"), CanExtractMetadata(), bool(entries.ExtractMetadata),
                     "ExtractMetadata");
  EnableEntryCommand(A("aFindMetadata"),
                     server && server->IsSearchMetadataSupported() && (editor || currentIsProject),
                     bool(entries.ShowMetaSearch), "ShowMetaSearch");
  EnableEntryCommand(A("aHTMLReport"), CanMakeHTMLReport(), bool(entries.ShowHTMLReportWizard),
                     "ShowHTMLReportWizard");
  EnableEntryCommand(A("aPrintMetadata"), CanPrintMetadata(),
                     entries.PrintMetadata || entries.CanOpenToolWindow(1), "PrintMetadata");
  EnableEntryCommand(A("aVisualDD"), currentConnected, entries.CanOpenToolWindow(6),
                     "OpenToolWindow(6)");
  // For tools that work on a real connection only: a project database leaves them disabled even
  // when it is connected.
  const bool plain = currentConnected && !currentIsProject;
  EnableEntryCommand(A("aQueryBuilder"), plain, entries.CanOpenToolWindow(2), "OpenToolWindow(2)");
  EnableEntryCommand(A("aNewQueryBuilder"), plain, entries.CanOpenToolWindow(2),
                     "OpenToolWindow(2)");
  EnableEntryCommand(A("aDepTree"), plain, bool(entries.ShowDependencyTree), "ShowDependencyTree");
  EnableEntryCommand(A("aGrantManager"), plain, bool(entries.GrantManager), "GrantManager");
  EnableEntryCommand(A("aNewObject"), CanCreateObjects(), bool(entries.NewObject), "NewObject");
  EnableEntryCommand(A("aDuplObject"), CanCreateObjects(), bool(entries.DuplicateObject),
                     "DuplicateObject");
  // One registered database is enough here; it need not be connected, as aToDoExecute can open the
  // list on the first one.
  EnableEntryCommand(A("aToDo"), !registered.isEmpty(), entries.CanOpenToolWindow(5),
                     "OpenToolWindow(5)");
  A("aDropDB")->setEnabled(FExplorer && FExplorer->CanDropDatabase());
  A("aDisconnectAll")->setEnabled(FExplorer != nullptr);
  const bool windows = FWindowsManager && FWindowsManager->Count() > 0;
  // The result of A() is used without a test, so each name listed must exist in the action list.
  for (const char *name : {"aCascade", "aMinimize", "aRestoreAll", "aTileVert", "aCloseDBWindows",
                           "aTileHor", "aCloseAll", "aPrevWindow", "aNextWindow", "aSetDefaults"})
    A(name)->setEnabled(windows);
  A("aWindowList")->setEnabled(windows && FExplorer);
  TQCustomLanguageSource *source = ShellLanguageSource();
  A("aSelectLanguage")
      ->setEnabled(!ShellSettings()->LanguageNames().isEmpty() ||
                   (source && source->LanguageCount() > 0));
  if (FbbExternalTools)
    FbbExternalTools->SetEnabled(FbbExternalTools->ItemLinks()->Count() > 0 &&
                                 entries.ExternalTools != nullptr);
  if (TBarSubItem *plugins = qobject_cast<TBarSubItem *>(B("bsiPlugins")))
    plugins->SetEnabled(plugins->ItemLinks()->Count() > 0);
  if (TBarItem *close = B("bsiClose"))
    close->SetEnabled(windows);
  A("aDBExplorer")->setEnabled(FExplorer != nullptr);
  A("aSQLScript")->setEnabled(entries.OpenSQLScript != nullptr);
  A("aNewSQLScript")->setEnabled(entries.OpenSQLScript != nullptr);
  EnableEntryCommand(A("aReportDesigner"), true, bool(entries.ShowReportDesigner),
                     "ShowReportDesigner");
  A("aEnvOpt")->setEnabled(entries.EnvironmentOptions != nullptr);
  A("aEditorOpt")->setEnabled(entries.EditorOptions != nullptr);
  A("aKeyTempl")->setEnabled(entries.KeyboardTemplates != nullptr);
  A("aTemplates")->setEnabled(entries.ObjectTemplates != nullptr);
  A("aExtTools")->setEnabled(entries.ExternalTools != nullptr);
  A("aFindOption")->setEnabled(ShellHooks().CreateFindOptionFrame != nullptr);
  EnableEntryCommand(A("aSaveSettings"), true, bool(entries.SaveSettingsWizard),
                     "SaveSettingsWizard");
  A("aInstanceManager")->setEnabled(entries.InstanceManager != nullptr);
  // Any current database will do, connected or not: the pointer itself is the condition.
  EnableEntryCommand(A("aUserManager"), current, bool(entries.UserManager), "UserManager");
  EnableEntryCommand(A("aSQLMonitor"), true, bool(entries.SQLMonitor), "SQLMonitor");
  EnableEntryCommand(A("aDBCompare"), true, bool(entries.CompareDatabases), "CompareDatabases");
  if (TBarItem *item = B("bbCreateDB"))
    item->SetEnabled(FExplorer && !FExplorer->IsProjectsTreeCurrent());
  if (TBarItem *item = B("bbProductDirect"))
    item->SetEnabled(entries.ShowNews != nullptr);
  // Disabled when the server supplies no constants or an empty address, so the command cannot run
  // without a target; the two items below follow the same rule.
  if (TBarItem *item = B("bbManagerHome"))
    item->SetEnabled(server && server->VantixAppConsts() &&
                     !server->VantixAppConsts()->Manager()->GetProductHomeURL().isEmpty());
  if (TBarItem *item = B("bbDownloadHelp"))
    item->SetEnabled(server && server->VantixAppConsts() &&
                     !server->VantixAppConsts()->Manager()->GetProductDownloadURL().isEmpty());
  if (TBarItem *item = B("bbSendBugReports"))
    item->SetEnabled(server && server->VantixAppConsts() &&
                     !server->VantixAppConsts()->Manager()->GetProductEmail().isEmpty());
}

// --- handlers -----------------------------------------------------------------------------

void TfmBaseMain::aSQLEditorExecute(bool newWindow) {
  // Takes the current database if it is connected and no project database, otherwise the first
  // connected one. If none is found, nothing opens.
  TManagerDatabase *database = CurrentDatabase();
  if (!database || IsProjectDatabase(database) || !database->Active())
    database =
        IsConnected(database) && !IsProjectDatabase(database) ? database : FirstConnectedDatabase();
  if (database && MainEntryPoints().OpenToolWindow)
    MainEntryPoints().OpenToolWindow(3, database, newWindow);
}

void TfmBaseMain::aQueryBuilderExecute(bool newWindow) {
  CallEntry(QStringLiteral("OpenToolWindow(2)"), MainEntryPoints().OpenToolWindow, 2,
            CurrentDatabase(), newWindow);
}

void TfmBaseMain::aToDoExecute() {
  if (!MainEntryPoints().OpenToolWindow)
    return;
  const QList<TManagerDatabase *> registered = RegisteredDatabases();
  // With a connection, or with nothing registered, the current database is passed on as it is,
  // which may be null.
  if (FirstConnectedDatabase() || registered.isEmpty()) {
    MainEntryPoints().OpenToolWindow(5, CurrentDatabase(), false);
    return;
  }
  // No database to take: the list the user has open, whichever it shows.
  for (int i = 0; FWindowsManager && i < FWindowsManager->Count(); ++i)
    if (auto *form = dynamic_cast<IWindowBarForm *>(FWindowsManager->GetWindow(i));
        form && form->GetObjectType() == ToDoObjectType) {
      ShowInFront(FWindowsManager->GetWindow(i));
      return;
    }
  // The list cannot be empty here, since that case returned above.
  MainEntryPoints().OpenToolWindow(5, registered.first(), false);
}

void TfmBaseMain::aDBExplorerExecute() {
  // The action has already toggled when its handler runs, so this is the new state, not the old
  // one.
  const bool visible = A("aDBExplorer")->isChecked();
  if (TBarButton *button = qobject_cast<TBarButton *>(B("bbDBInspector")))
    button->SetDown(visible);
  ApplyExplorerVisibility();
  // The explorer itself follows (it was hidden when the program started
  // without it) and fills its tree.
  if (FExplorer)
    FExplorer->SetInspectorVisible(visible);
}

void TfmBaseMain::aExtToolsExecute() {
  // The menu is rebuilt only when the dialog reports true; a false result leaves it alone.
  if (MainEntryPoints().ExternalTools && MainEntryPoints().ExternalTools())
    RebuildExternalTools();
}

// The language is marked as selected only after a real choice; leaving the dialog without one
// keeps the mark as it was.
void TfmBaseMain::aSelectLanguageExecute() {
  const bool chosen = SelectLanguage();
  if (chosen && Settings())
    Settings()->SetLangSelected(true);
}

void TfmBaseMain::aAboutExecute() {
  raise();
  activateWindow();
  // A second call while the box is open only brings the window to the front.
  if (FShowingAbout)
    return;
  FShowingAbout = true;
  // The flag is reset on an exception as well; otherwise the box could not be opened again until
  // the program restarts.
  try {
    ShowAboutBox();
  } catch (...) {
    FShowingAbout = false;
    throw;
  }
  FShowingAbout = false;
  FormatCaption();
}

void TfmBaseMain::ShowAboutBox() {}

// Repeats the condition of alMainUpdate, because the explorer's current tree may have changed
// since the button was last updated.
void TfmBaseMain::bbCreateDBClick() {
  if (FExplorer && !FExplorer->IsProjectsTreeCurrent())
    FExplorer->CreateDatabase();
}

// Accepts an address as a user would type it: a bare host name gets a scheme added. An empty
// address does nothing.
void TfmBaseMain::OpenShellAddress(const QString &address) {
  if (!address.isEmpty())
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}
