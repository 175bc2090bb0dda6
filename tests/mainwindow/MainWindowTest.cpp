#include "tests/shell/MainTestSupport.h"

#include "appcore/EnvironmentOptions.h"
#include "editorcore/ShortCuts.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/AppHelp.h"
#include "shell/ExplorerLink.h"
#include "shell/ExternalToolsF.h"
#include "mainwindow/Main.h"
#include "options/AddLangF.h"
#include "options/MyOptionsF.h"
#include "shell/SelectWndF.h"
#include "shell/WinManager.h"
#include "tests/support/MenuPath.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPaintEngine>
#include <QPaintDevice>
#include <QTest>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

// The explorer as the main window sees it: it refreshes when told, and
// closes databases (refusing the ones it is told to).
class TTestExplorer : public QWidget, public IDBExplorer {
public:
  // Widget and interface are one object, so the main window can put what the creator returned
  // straight into its explorer panel, and a test can compare both by pointer.
  QWidget *ExplorerWidget() override { return this; }
  bool IsRefreshing() const override { return Refreshing; }
  bool CloseDatabase(TManagerDatabase *database) override {
    // The alias is logged before the refusal is looked at, so Closed also names the database that
    // refused. With "second" refusing, the list reads first, second, and a "third" that was not
    // asked is absent.
    Closed << database->Alias();
    if (database == Refuse)
      return false;
    database->Disconnect();
    return true;
  }
  // Records the request without connecting, so a test that uses this explorer checks Opened and
  // not whether the database became active.
  void OpenDatabase(TManagerDatabase *database) override { Opened << database->Alias(); }
  TManagerDatabase *FocusedDatabase() const override { return nullptr; }
  bool CanDropDatabase() const override { return false; }
  void DropDatabase() override {}
  void DisconnectAll() override {}
  bool IsProjectsTreeCurrent() const override { return false; }
  void CreateDatabase() override {}
  void SetInspectorVisible(bool) override {}
  void ShowWindowList() override {}
  QAction *ExplorerAction(const QString &) const override { return nullptr; }
  TBar *ExplorerToolBar() const override { return nullptr; }
  void SetToolBarVisible(bool) override {}
  bool AssistantVisible() const override { return true; }
  void SetAssistantVisible(bool) override {}
  int AssistantHeight() const override { return 0; }
  void SetAssistantHeight(int) override {}
  void SetDefaults() override {}
  void ResetToolBar() override {}
  void RefreshStyle(bool) override {}

  // Read at the moment of the call, so a test can flip it between two close attempts on the same
  // window.
  bool Refreshing = false;
  // Compared by pointer; while it is null, closing disconnects whichever database is passed.
  TManagerDatabase *Refuse = nullptr;
  QStringList Closed;
  QStringList Opened;
};

// A child window with a main menu of its own: a Database menu (the main
// menu has one too) and one the main menu lacks.
class TfmMenuWindow : public TfmTestWindow {
public:
  // The title "Orders" matters: the merge test expects this window's Database submenu to appear in
  // the main menu as "Orders Database", which is the title followed by the submenu's caption
  // without its accelerator mark.
  TfmMenuWindow() : TfmTestWindow(QStringLiteral("Orders")) {
    TBarManager *bm = CreateBarManager();
    menu = bm->AddBar(QStringLiteral("ChildMenu"), QStringLiteral("Menu"));
    // Marks the bar as the window's main menu, the one whose items move into the main window's
    // menu while this child is active.
    menu->SetIsMainMenu(true);
    database = bm->CreateSubItem(QStringLiteral("bsiChildDatabase"), QStringLiteral("D&atabase"));
    database->ItemLinks()->Add(
        bm->CreateButton(QStringLiteral("bbChildOnly"), QStringLiteral("Only here")));
    extra = bm->CreateSubItem(QStringLiteral("bsiExtra"), QStringLiteral("&Extra"));
    menu->ItemLinks()->Add(database);
    menu->ItemLinks()->Add(extra);
  }
  // Set in the constructor and left public so that a test can look for these very items among the
  // main menu's links.
  TBar *menu;
  TBarSubItem *database;
  TBarSubItem *extra;
};

// A subscriber that keeps its database from disconnecting.
class TRefusingSubscriber : public IDBSubscriber {
public:
  void DatabaseConnected(TMetaDatabase *) override {}
  void DatabaseDisconnecting(TMetaDatabase *) override {}
  void DatabaseDisconnected(TMetaDatabase *) override {}
  // This answer is the veto: Disconnect is expected to leave the database active while the
  // subscriber is attached. The object does not detach itself, so whoever attaches it must also
  // detach it.
  bool CanDisconnect(TMetaDatabase *) override { return false; }
  bool UsesDatabase(TMetaDatabase *) override { return true; }
};

// Runs the action on the window switcher once it shows (polling, since it
// opens from a posted message in a loop of its own).
void WhenSwitcherShows(std::function<void(TfmSelectWnd *)> action) {
  // A watch left over from an earlier test whose switcher never came would
  // take this one's.
  static QPointer<QTimer> pending;
  // The pointer is guarded and turns null once a finished timer is deleted, so just a watch that
  // still exists gets here. It is stopped at once because deleteLater takes effect only when
  // events are processed, and a timeout could come first.
  if (pending) {
    pending->stop();
    pending->deleteLater();
  }
  auto *timer = new QTimer;
  pending = timer;
  // The lambda is not mutable and so can't change a captured int; the shared pointer gives it a
  // counter that lasts from one timeout to the next.
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
    if (TfmSelectWnd *switcher = ActiveWindowSwitcher(); switcher && switcher->isVisible()) {
      // The timer is stopped before the action runs. Actions process events while they press keys
      // or close windows, and a running timer would fire inside them and start the action a second
      // time.
      timer->deleteLater();
      timer->stop();
      action(switcher);
    } else if (++*tries > 100) {
      // Gives up quietly on the 101st miss, about half a second at 5 ms a poll. A caller that
      // expects the switcher must therefore wait for a value its action sets and check that it
      // came.
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(5);
}

// The texts a widget paints, as its paint event hands them to the device.
class TTextRecorder : public QPaintDevice {
public:
  // Gets one entry per text item drawn, in painting order. The switcher tests count on this when
  // they compare the number of entries with the number of rows.
  QStringList Texts;
  QPaintEngine *paintEngine() const override { return &FEngine; }

protected:
  // The painter asks for these values before it draws. A wide 2000 by 2000 surface at 96 dpi with
  // a pixel ratio of 1 keeps the layout independent of the real screen.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
      return 2000;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDepth:
      return 32;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      // Qt expects this metric as the ratio multiplied by its fixed scale, so a ratio of 1 is the
      // scale itself. A plain 1 here would be read as a tiny fraction.
      return int(QPaintDevice::devicePixelRatioFScale());
    default:
      return 1000;
    }
  }

private:
  class TEngine : public QPaintEngine {
  public:
    // Claiming all features keeps the painter from emulating some of them, so text reaches
    // drawTextItem as text and not as shapes or images.
    explicit TEngine(TTextRecorder *owner) : QPaintEngine(AllFeatures), FOwner(owner) {}
    // The painter becomes active only if this returns true; with false nothing would be drawn and
    // no text recorded.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override {
      FOwner->Texts << item.text();
    }
    Type type() const override { return User; }

  private:
    TTextRecorder *FOwner;
  };
  // Mutable because paintEngine is a const method that must hand out a pointer to a non-const
  // engine. The engine keeps a pointer back to this device, whose text list it fills.
  mutable TEngine FEngine{this};
};

// Settings, Server, Current and Register come from the base class. A test that needs a particular
// start-up state must arrange it before Open, because the window reads it while it is being built.
class MainWindowTest : public MainWindowEnv {
protected:
  void SetUp() override {
    MainWindowEnv::SetUp();
    // Instead of opening a script this notes the request, with a prefix that tells the two modes
    // apart: "new:" for a window of its own, "reuse:" otherwise. Being bound is also what enables
    // the aNewSQLScript command in the tests.
    MainEntryPoints().OpenSQLScript = [this](const QString &file, bool newWindow) -> QWidget * {
      Scripts << (newWindow ? QStringLiteral("new:") : QStringLiteral("reuse:")) + file;
      return nullptr;
    };
  }
  void TearDown() override {
    // The creator holds a pointer to one test's explorer, so it is cleared lest a later window be
    // given it. The main window goes next, while the base class's surroundings still stand; after
    // a completed close the guarded pointer is already null.
    SetDBExplorerCreator(nullptr);
    if (Main)
      Main->Free();
    MainWindowEnv::TearDown();
  }
  // Builds and shows the window the way a start does, but stops the splash timer so that it can't
  // fire in the middle of a test. The wait matters because shortcuts and focus need an active
  // window. EXPECT is used since ASSERT can't stand in a function that returns a value.
  TfmMain *Open() {
    Main = CreateForm<TfmMain>();
    Main->tmHideSplash()->stop();
    Main->show();
    Main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Main));
    return Main;
  }
  // Call it before Open, and again before each further Open. The creator hands out this one
  // object, which the main window makes a child of its panel and which Qt therefore deletes with
  // it.
  TTestExplorer *WithExplorer() {
    auto *explorer = new TTestExplorer;
    SetDBExplorerCreator([explorer](QWidget *) { return explorer; });
    return explorer;
  }
  QList<TfmTestWindow *> OpenWindows(int count, const QString &stem = QStringLiteral("w")) {
    QList<TfmTestWindow *> windows;
    for (int i = 0; i < count; ++i) {
      // Captions are the stem and the index, so three windows are w0, w1 and w2. Events run after
      // each one so that the windows are registered in this order and the last one opened ends up
      // active.
      windows << TfmTestWindow::Make(stem + QString::number(i));
      ProcessEvents();
    }
    return windows;
  }
  // The main form's registry key is written when a close is accepted, so its presence tells the
  // tests whether a shut-down got as far as saving.
  bool MainKeyExists() {
    TRegistry reg(KEY_READ);
    return reg.KeyExists(ShellFormsKey() + QStringLiteral("\\MainForm"));
  }
  // Gives a registered database the address and login of the test server and connects it. A failed
  // ASSERT leaves this helper alone: the calling test runs on, with the database unconnected.
  void ConnectToSandbox(TMyDatabase *db) {
    tessaly::test::MySqlServer server;
    QString why;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(server, why)) << why.toStdString();
    db->SetHost(server.Host);
    db->SetPort(QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
    ASSERT_TRUE(db->Connect());
  }

  // Guarded, so it turns null when the window deletes itself after a close. Deletion may wait for
  // the event loop, which is why tests process events before they look at it.
  QPointer<TfmMain> Main;
  QStringList Scripts;
};

} // namespace

TEST_F(MainWindowTest, CommandsOfWindowsNotBuiltStayPresentAndDisabled) {
  Open();
  Main->UpdateActions();
  for (const char *name : {"aSQLEditor", "aNewSQLScript", "aDumpDatabase", "aUserManager",
                           "aEnvOpt", "aShow", "aTransferDB"}) {
    QAction *action = Main->MainCommand(QLatin1String(name));
    ASSERT_NE(action, nullptr) << name;
    // False for a disabled command and also for aNewSQLScript, the one in the list that the
    // fixture binds. Its opposite state is checked after the loop.
    EXPECT_FALSE(action->isEnabled() && action->objectName() != QLatin1String("aNewSQLScript"))
        << name;
  }
  EXPECT_TRUE(Main->MainCommand(QStringLiteral("aNewSQLScript"))->isEnabled()); // bound above
  // A registered database that is neither connected nor current is enough for the dump and the
  // console, while the ping also needs a current one.
  TMyDatabase *db = Register(QStringLiteral("shop"));
  Q_UNUSED(db)
  MainEntryPoints().DumpDatabase = [](TManagerDatabase *) {};
  Main->UpdateActions();
  EXPECT_TRUE(Main->MainCommand(QStringLiteral("aDumpDatabase"))->isEnabled());
  EXPECT_TRUE(Main->MainCommand(QStringLiteral("aRunMySQLConsole"))->isEnabled());
  EXPECT_FALSE(Main->MainCommand(QStringLiteral("aPingServer"))->isEnabled()); // no current one
  // The desktop panel's commands resolve through the main window.
  ASSERT_TRUE(ShellHooks().MainCommand);
  // Both sides must be the same action object, not just equal texts; otherwise the panel's button
  // could be enabled or triggered apart from the menu's.
  EXPECT_EQ(ShellHooks().MainCommand(QStringLiteral("bbCreateDB")),
            Main->BarItem(QStringLiteral("bbCreateDB"))->LinkAction());
}

// A global shortcut changed in the environment options acts in the open
// main window at once and in the next one; the old key does nothing.
TEST_F(MainWindowTest, AChangedGlobalShortcutActsAtOnceAndAfterARestart) {
  int opened = 0;
  // The opener is called for tool windows of several kinds; this test counts kind 5, the one the
  // To-Do List command asks for.
  MainEntryPoints().OpenToolWindow = [&opened](int kind, TManagerDatabase *, bool) {
    if (kind == 5)
      ++opened;
  };
  MainEntryPoints().ToolWindowKinds = {5};
  Register(QStringLiteral("shop"));
  Open();
  Main->UpdateActions();
  auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // Activated before each key because the options dialog may have taken the activation, and a
    // window shortcut acts only in an active window.
    Main->activateWindow();
    QTest::keyClick(Main, key, modifiers);
    ProcessEvents();
  };
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  press(Qt::Key_T, ctrlShift);
  ASSERT_EQ(opened, 1) << "the default key of the To-Do List";
  // The Global Shortcuts page: To-Do List to Ctrl+Alt+Y, then Apply and OK.
  SetDialogRunHook([](QDialog *dialog) {
    // The zero timer puts the work off until the event loop runs again, when the dialog can be
    // ended. With the dialog as its context the call is dropped if the dialog is deleted first.
    QTimer::singleShot(0, dialog, [dialog] {
      if (auto *edit = qobject_cast<TfmShortCutEdit *>(dialog)) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
        // Sent straight to the field, past the shortcut handling that a simulated key click goes
        // through first, so Ctrl+Alt+Y is taken as the new key and not as a command.
        QCoreApplication::sendEvent(edit->edKey(), &key);
        dialog->done(mrOk);
      } else {
        dialog->done(mrCancel);
      }
    });
  });
  {
    // The options form is used without being run: it is completed and loaded by hand, and its
    // buttons are clicked directly. LoadOptions must come before the search, as it fills the page
    // with the current keys.
    TfmMyOptions options;
    options.AfterConstruction();
    options.LoadOptions();
    auto *tree = options.findChild<QTreeWidget *>(QStringLiteral("tlGlobalShortcuts"));
    ASSERT_NE(tree, nullptr);
    const QList<QTreeWidgetItem *> found =
        tree->findItems(QStringLiteral("To-Do List"), Qt::MatchExactly | Qt::MatchRecursive);
    // The commands may sit below group nodes, hence the recursive search. Exactly one match is
    // required so that the edit can't land on another row.
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentItem(found.first());
    options.findChild<QPushButton *>(QStringLiteral("buEditShortcut"))->click();
    EXPECT_EQ(found.first()->text(1).toStdString(), "Ctrl+Alt+Y");
    options.findChild<QPushButton *>(QStringLiteral("buApply"))->click();
    options.done(mrOk);
  }
  SetDialogRunHook(nullptr);
  EXPECT_EQ(Main->MainCommand(QStringLiteral("aToDo"))->shortcut(), QKeySequence("Ctrl+Alt+Y"));
  press(Qt::Key_T, ctrlShift);
  EXPECT_EQ(opened, 1) << "the old key still works";
  press(Qt::Key_Y, ctrlAlt);
  EXPECT_EQ(opened, 2) << "the new key does nothing";
  // The next start reads the stored key.
  Main->Free();
  ProcessEvents();
  // A restart needs settings read from the registry. Reusing the object in memory would pass even
  // if the new key had never been stored.
  auto restarted = std::make_unique<TMyAppSettings>();
  restarted->SetRootKey(HKEY_CURRENT_USER);
  restarted->SetKeyPath(Server->GetAppKeyPath());
  ASSERT_TRUE(restarted->Load());
  // The order matters: the global pointer is moved to the new settings first, because the next
  // line destroys the old ones and would leave it dangling.
  SetAppSettings(restarted.get());
  Settings = std::move(restarted);
  Open();
  Main->UpdateActions();
  EXPECT_EQ(Main->MainCommand(QStringLiteral("aToDo"))->shortcut(), QKeySequence("Ctrl+Alt+Y"));
  press(Qt::Key_Y, ctrlAlt);
  EXPECT_EQ(opened, 3);
  press(Qt::Key_T, ctrlShift);
  EXPECT_EQ(opened, 3);
}

// With no database connected the To-Do List brings the to-do window that is
// open forward, whichever database it shows; only without one does it open
// the list of the first registered database.
TEST_F(MainWindowTest, TheToDoListWithNoDatabaseConnectedBringsTheOpenListForward) {
  QList<TManagerDatabase *> opened;
  MainEntryPoints().OpenToolWindow = [&opened](int kind, TManagerDatabase *db, bool) {
    if (kind == 5)
      opened << db;
  };
  MainEntryPoints().ToolWindowKinds = {5};
  TMyDatabase *first = Register(QStringLiteral("shop"));
  Register(QStringLiteral("other"));
  Open();
  Main->UpdateActions();
  auto press = [this] {
    Main->activateWindow();
    QTest::keyClick(Main, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ProcessEvents();
  };
  press();
  // Neither database is connected or current, so the command falls back on the one registered
  // first.
  ASSERT_EQ(opened, QList<TManagerDatabase *>{first});
  TfmTestWindow *list = TfmTestWindow::Make(QStringLiteral("To-Do Items - [other]"), 22);
  TfmTestWindow::Make(QStringLiteral("another window"));
  ProcessEvents();
  // Makes sure that the list really is behind another window; otherwise the last check would hold
  // even if the key did nothing.
  ASSERT_NE(WindowsManager()->ActiveWindow(), list);
  press();
  // The opener was not called again: the count stays at the one call from the first press,
  // although the open list belongs to "other" and not to the first database.
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(WindowsManager()->ActiveWindow(), list);
}

// One opener serves every tool-window kind: only the kinds it opens enable
// their commands.
TEST_F(MainWindowTest, OnlyTheToolWindowKindsBoundEnableTheirCommands) {
  Open();
  TMyDatabase *db = Register(QStringLiteral("shop"));
  ConnectToSandbox(db);
  Current = db;
  MainEntryPoints().OpenToolWindow = [](int, TManagerDatabase *, bool) {};
  // In this test kind 3 stands for aSQLEditor and kind 2 for aQueryBuilder. The opener stays bound
  // throughout, so the change in the set alone explains which commands are enabled.
  MainEntryPoints().ToolWindowKinds = {3};
  Main->UpdateActions();
  EXPECT_TRUE(Main->MainCommand(QStringLiteral("aSQLEditor"))->isEnabled());
  for (const char *name : {"aQueryBuilder", "aNewQueryBuilder", "aVisualDD", "aToDo"})
    EXPECT_FALSE(Main->MainCommand(QLatin1String(name))->isEnabled()) << name;
  MainEntryPoints().ToolWindowKinds.insert(2);
  Main->UpdateActions();
  EXPECT_TRUE(Main->MainCommand(QStringLiteral("aQueryBuilder"))->isEnabled());
  db->Disconnect();
}

// The engine wizard alone enables Change Tables Engine and nothing of the
// other table services.
TEST_F(MainWindowTest, TheEngineWizardAloneServesChangeTablesEngine) {
  Open();
  Register(QStringLiteral("shop"));
  int asked = 0;
  MainEntryPoints().ChangeTablesEngine = [&](TManagerDatabase *) { ++asked; };
  Main->UpdateActions();
  QAction *engine = Main->MainCommand(QStringLiteral("aChangeTableEngine"));
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->isEnabled());
  EXPECT_FALSE(Main->MainCommand(QStringLiteral("aOptimize"))->isEnabled());
  engine->trigger();
  EXPECT_EQ(asked, 1);
}

TEST_F(MainWindowTest, TheQuitQuestionCanBeSwitchedOffAndARefusedCloseWritesNothing) {
  Settings->Confirmations()->SetAppExit(true);
  Open();
  {
    // Answers Cancel with the check box ticked. The tick counts although the quit is cancelled:
    // the setting turns off at once, while the window stays and its key is not written.
    TDialogRecorder dialogs(mrCancel, true);
    EXPECT_FALSE(Main->close());
    ASSERT_EQ(dialogs.Texts.size(), 1);
    EXPECT_EQ(dialogs.Texts.first(), QStringLiteral("Are you sure you wish to quit Kestrum?"));
    EXPECT_EQ(dialogs.CheckCaptions.first(), QStringLiteral("Quit without confirmation"));
  }
  EXPECT_TRUE(Main->isVisible());
  EXPECT_FALSE(MainKeyExists());
  EXPECT_FALSE(Settings->Confirmations()->AppExit()); // the box was ticked
  {
    // The answer OK is not used here. The recorder is present to show by its empty list that the
    // second close asked nothing.
    TDialogRecorder dialogs(mrOk);
    EXPECT_TRUE(Main->close());
    EXPECT_TRUE(dialogs.Texts.isEmpty()); // never asked again
  }
  // The closed window is deleted through the event loop, so the guarded pointer is null only after
  // this.
  ProcessEvents();
  EXPECT_FALSE(Main);
  EXPECT_TRUE(MainKeyExists());
  // A second settings object loaded from the registry shows that the ticked box was saved, not
  // just changed in memory.
  TMyAppSettings stored;
  stored.SetRootKey(HKEY_CURRENT_USER);
  stored.SetKeyPath(Server->GetAppKeyPath());
  ASSERT_TRUE(stored.Load());
  EXPECT_FALSE(stored.Confirmations()->AppExit());
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileTheExplorerRefreshes) {
  TTestExplorer *explorer = WithExplorer();
  Open();
  EXPECT_EQ(Main->Explorer(), explorer);
  EXPECT_EQ(explorer->parentWidget(), Main->paDBExplorer());
  explorer->Refreshing = true;
  // A refused close must leave no trace in the registry; the same window then closes normally once
  // the refresh is over.
  EXPECT_FALSE(Main->close());
  EXPECT_FALSE(MainKeyExists());
  explorer->Refreshing = false;
  EXPECT_TRUE(Main->close());
}

TEST_F(MainWindowTest, ADatabaseThatRefusesToCloseStopsTheShutDownAfterTheOnesBefore) {
  TTestExplorer *explorer = WithExplorer();
  QList<TMyDatabase *> dbs;
  for (const char *alias : {"first", "second", "third"}) {
    dbs << Register(QLatin1String(alias));
    ConnectToSandbox(dbs.last());
  }
  // The middle one of three refuses. The databases are asked in the order they were registered:
  // "first" is disconnected, "second" says no and ends the round, and "third" is not asked and
  // stays connected. What was closed before the refusal is not reopened.
  explorer->Refuse = dbs[1];
  Open();
  EXPECT_FALSE(Main->close());
  EXPECT_EQ(explorer->Closed, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
  EXPECT_FALSE(dbs[0]->Active());
  EXPECT_TRUE(dbs[1]->Active());
  EXPECT_TRUE(dbs[2]->Active());
  EXPECT_FALSE(MainKeyExists());
}

TEST_F(MainWindowTest, ASubscriberThatRefusesKeepsTheDatabaseOpenWithoutAnExplorer) {
  TMyDatabase *first = Register(QStringLiteral("first"));
  TMyDatabase *second = Register(QStringLiteral("second"));
  ConnectToSandbox(first);
  ConnectToSandbox(second);
  // It lives on the stack while the database belongs to the fixture, hence the detach at the end
  // of the test: the database must not keep a pointer to it.
  TRefusingSubscriber refusing;
  second->AttachSubscriber(&refusing);
  Open();
  // There is no explorer here, so the main window disconnects the databases itself, and the veto
  // comes from the subscriber and not from a CloseDatabase call.
  EXPECT_FALSE(Main->CloseAllDatabases(false));
  EXPECT_FALSE(first->Active());
  EXPECT_TRUE(second->Active());
  second->DetachSubscriber(&refusing);
}

TEST_F(MainWindowTest, AtTheEndOfTheSessionNothingIsAskedAndTheSettingsAreSaved) {
  Settings->Confirmations()->SetAppExit(true);
  Open();
  QList<TfmTestWindow *> windows = OpenWindows(2);
  windows[0]->Refuse = true;
  // The quit question is switched on above, so an ordinary close would ask. A question asked here
  // would be recorded and answered with Cancel, which would show in Texts and in the result.
  TDialogRecorder dialogs(mrCancel);
  EXPECT_FALSE(Main->QueryEndSession());
  EXPECT_FALSE(MainKeyExists());
  windows[0]->Refuse = false;
  EXPECT_TRUE(Main->QueryEndSession());
  EXPECT_TRUE(dialogs.Texts.isEmpty());
  EXPECT_TRUE(MainKeyExists());
  EXPECT_EQ(Main->WindowsManager()->Count(), 2); // asked, not closed
  // The ending state must not outlast the query. The session may go on after all, and a later
  // close by the user then has to ask as usual.
  EXPECT_FALSE(Main->EndingSession());
}

TEST_F(MainWindowTest, AFirstParameterEndingInSqlOpensTheScriptOnceTheWindowIsUp) {
  const struct {
    QStringList Arguments;
    QStringList Opened;
  } rows[] = {
      {{QStringLiteral("/tmp/X.SQL")}, {QStringLiteral("reuse:/tmp/X.SQL")}},
      {{QStringLiteral("/tmp/x.sql"), QStringLiteral("/tmp/y.sql")},
       {QStringLiteral("reuse:/tmp/x.sql")}},
      {{QStringLiteral("/tmp/x.txt"), QStringLiteral("/tmp/y.sql")}, {}},
      {{}, {}},
  };
  // Only the first argument decides, and the case of its ending does not matter: X.SQL opens,
  // while x.txt followed by y.sql opens nothing. Each row gets a window of its own because the
  // start-up timer's work belongs to a fresh start.
  for (const auto &row : rows) {
    Scripts.clear();
    Open();
    Main->SetCommandLine(row.Arguments);
    // Minimized on purpose, so that the check after the timer shows the window being brought back.
    Main->showMinimized();
    ProcessEvents();
    EXPECT_TRUE(Scripts.isEmpty()); // nothing before the timer
    Main->TimerTimer();
    EXPECT_EQ(Scripts, row.Opened) << row.Arguments.join(' ').toStdString();
    // The window is restored for whatever argument was given, also for the text file that opens no
    // script.
    if (!row.Arguments.isEmpty()) {
      EXPECT_FALSE(Main->windowState() & Qt::WindowMinimized);
    }
    Main->Free();
    ProcessEvents();
  }
}

TEST_F(MainWindowTest, TheStartupTimerConnectsTheDatabasesMarkedToConnectOnStart) {
  tessaly::test::MySqlServer server;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(server, why)) << why.toStdString();
  QList<TMyDatabase *> dbs;
  for (const char *alias : {"marked", "unmarked"}) {
    TMyDatabase *db = Register(QLatin1String(alias), server.Host, QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
    dbs << db;
  }
  // Just the mark differs between the two databases; both have a valid address and login, so the
  // unmarked one stays closed by choice and not because it could not connect.
  dbs[0]->setProperty("AutoConnect", true);
  Open();
  EXPECT_FALSE(dbs[0]->Active()); // not before the timer
  Main->TimerTimer();
  EXPECT_TRUE(dbs[0]->Active());
  EXPECT_FALSE(dbs[1]->Active());
  // Disconnected so that the second half begins with the marked database closed again and shows
  // which path is taken when an explorer exists.
  dbs[0]->Disconnect();
  Main->Free();
  ProcessEvents();
  // With the explorer, it opens them (and connects them itself).
  TTestExplorer *explorer = WithExplorer();
  Open();
  Main->TimerTimer();
  EXPECT_EQ(explorer->Opened, QStringList{QStringLiteral("marked")});
}

TEST_F(MainWindowTest, DroppedFilesOpenInScriptWindowsOfTheirOwn) {
  Open();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.sql")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/b b.sql")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/") + QString(300, QLatin1Char('c')))});
  // A drop is valid only after the drag was accepted, so the enter event comes first. Both are
  // sent straight to the window, as no real drag is running.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Main, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Main, &drop);
  ASSERT_EQ(Scripts.size(), 3);
  EXPECT_EQ(Scripts[1], QStringLiteral("new:/tmp/b b.sql"));
  // "new:" has 4 characters, "/tmp/" has 5 and the name 300, which makes 309 when nothing is cut.
  EXPECT_EQ(Scripts[2].size(), 4 + 5 + 300); // no length limit
}

TEST_F(MainWindowTest, CtrlTabOpensTheSwitcherOnTheNextWindowAndReleasingCtrlActivatesIt) {
  Open();
  QList<TfmTestWindow *> w = OpenWindows(3);
  TWindowsManager *manager = Main->WindowsManager();
  ASSERT_EQ(manager->Count(), 3);
  // With three windows, Ctrl+Tab from index 1 selects 2, from 2 it wraps to 0, and with Shift from
  // 0 it wraps back to 2.
  struct Case {
    int Active;
    bool Shift;
    int Selected;
  } cases[] = {{1, false, 2}, {0, true, 2}, {2, false, 0}};
  for (const Case &c : cases) {
    manager->SetActiveWindow(w[c.Active]);
    ProcessEvents();
    // Minus one can't be an index, so the wait below ends only when the switcher really came.
    int shown = -1;
    QSize size;
    WhenSwitcherShows([&](TfmSelectWnd *switcher) {
      shown = switcher->WndIndex();
      size = switcher->size();
      // Releasing Ctrl is what accepts the choice and closes the switcher; without it the
      // switcher's own loop would go on.
      QTest::keyRelease(switcher, Qt::Key_Control, Qt::NoModifier);
    });
    QTest::keyPress(w[c.Active], Qt::Key_Tab,
                    c.Shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown != -1; }, 5000));
    EXPECT_EQ(shown, c.Selected) << c.Active;
    // Three rows of 21 pixels and 4 more for the edges, 67 in all.
    EXPECT_EQ(size.height(), 21 * 3 + 4);
    EXPECT_GE(size.width(), 150);
    EXPECT_EQ(manager->ActiveWindow(), w[c.Selected]) << c.Active;
  }
  // Tab while Ctrl is held moves on, and round again.
  manager->SetActiveWindow(w[0]);
  int shown = -1;
  WhenSwitcherShows([&](TfmSelectWnd *switcher) {
    for (int i = 0; i < 3; ++i)
      QTest::keyPress(switcher, Qt::Key_Tab, Qt::ControlModifier);
    shown = switcher->WndIndex();
    QTest::keyRelease(switcher, Qt::Key_Control, Qt::NoModifier);
  });
  QTest::keyPress(w[0], Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown != -1; }, 5000));
  // The switcher opens on 1, and the three further tabs lead to 2, 0 and 1 again.
  EXPECT_EQ(shown, 1);
}

// A caption with an ampersand reads in the switcher as on the window bar.
TEST_F(MainWindowTest, TheSwitcherShowsAnAmpersandOfACaptionAsItself) {
  Open();
  QList<TfmTestWindow *> w = OpenWindows(2);
  // One title holds a doubled ampersand and the other a single one. Drawn with accelerator
  // handling, the first would lose one of the pair and the second its only one.
  w[0]->setWindowTitle(QStringLiteral("R&D && more"));
  w[1]->setWindowTitle(QStringLiteral("Tom & Jerry"));
  ProcessEvents();
  QStringList painted;
  int width = 0;
  WhenSwitcherShows([&](TfmSelectWnd *switcher) {
    TTextRecorder recorder;
    // Rendering into the recorder gives the very strings passed to the painter, before fonts or
    // pixels come into play.
    switcher->render(&recorder);
    painted = recorder.Texts;
    width = switcher->width();
    tessaly::test::SaveScreenshots(switcher, QStringLiteral("window-switcher-ampersand"));
    QTest::keyRelease(switcher, Qt::Key_Control, Qt::NoModifier);
  });
  QTest::keyPress(w[1], Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !painted.isEmpty(); }, 5000));
  EXPECT_EQ(painted, QStringList({"R&D && more", "Tom & Jerry"}));
  EXPECT_GE(width, 150);
}

// More windows than the screen has room for: the switcher stays on the
// screen and scrolls its list so that the selected window shows; a caption
// wider than the screen is cut short.
TEST_F(MainWindowTest, TheSwitcherKeepsToTheScreenWithManyWindows) {
  Open();
  QList<TfmTestWindow *> w = OpenWindows(60);
  w[59]->setWindowTitle(QString(400, QLatin1Char('x')) + QStringLiteral(" end"));
  ProcessEvents();
  const QRect screen = Main->screen()->availableGeometry();
  // The test means something only if sixty rows can't fit on the screen at hand; on a taller one
  // it stops here.
  ASSERT_GT(TfmSelectWnd::kRowHeight * 60, screen.height());
  Main->WindowsManager()->SetActiveWindow(w[58]);
  ProcessEvents();
  struct Step {
    bool Backwards;
    int Selected;
  };
  // From the window before the last: forwards to the last, round to the
  // first, and back to the last.
  const Step steps[] = {{false, 59}, {false, 0}, {true, 59}, {true, 58}};
  QList<QStringList> painted;
  QList<int> selected;
  QRect frame;
  WhenSwitcherShows([&](TfmSelectWnd *switcher) {
    frame = switcher->frameGeometry();
    for (int i = 0; i < int(std::size(steps)); ++i) {
      // Step 0 presses nothing, as the Ctrl+Tab that opened the switcher has already moved the
      // selection from 58 to 59.
      if (i > 0)
        QTest::keyPress(switcher, Qt::Key_Tab,
                        steps[i].Backwards ? Qt::ControlModifier | Qt::ShiftModifier
                                           : Qt::ControlModifier);
      // Selection and painted texts are taken together at each step, so the loop below can check
      // that the selected row was scrolled into view.
      selected << switcher->WndIndex();
      TTextRecorder recorder;
      switcher->render(&recorder);
      painted << recorder.Texts;
    }
    tessaly::test::SaveScreenshots(switcher, QStringLiteral("window-switcher-many"));
    QTest::keyRelease(switcher, Qt::Key_Control, Qt::NoModifier);
  });
  QTest::keyPress(w[58], Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return painted.size() == int(std::size(steps)); }, 5000));
  EXPECT_TRUE(screen.contains(frame)) << frame.height() << " " << frame.width();
  for (int i = 0; i < int(std::size(steps)); ++i) {
    EXPECT_EQ(selected[i], steps[i].Selected) << i;
    const QString caption = w[steps[i].Selected]->windowTitle();
    // A normal caption must appear whole. The long one has 404 characters, so its row counts as
    // shown when the text begins with its x's and is shorter than 400.
    const bool shown = std::any_of(painted[i].begin(), painted[i].end(), [&](const QString &text) {
      return text == caption || (caption.endsWith(QStringLiteral(" end")) &&
                                 text.startsWith(QStringLiteral("xxx")) && text.size() < 400);
    });
    EXPECT_TRUE(shown) << i << " " << painted[i].join('|').left(300).toStdString();
    // Fewer than sixty texts means that just the rows in view are painted, so the check above
    // can't be met by rows outside the list.
    EXPECT_LT(painted[i].size(), 60) << i;
  }
  EXPECT_EQ(Main->WindowsManager()->ActiveWindow(), w[58]);
}

// A window that closes while the switcher shows leaves its list: the
// window chosen is the one activated, and a chosen window that closed
// activates none.
TEST_F(MainWindowTest, AWindowClosedWhileTheSwitcherShowsLeavesItsList) {
  Open();
  for (const bool closeChosen : {false, true}) {
    SCOPED_TRACE(closeChosen);
    QList<TfmTestWindow *> w = OpenWindows(4);
    TWindowsManager *manager = Main->WindowsManager();
    manager->SetActiveWindow(w[0]);
    ProcessEvents();
    QStringList painted;
    bool done = false;
    QPointer<QWidget> before;
    WhenSwitcherShows([&](TfmSelectWnd *switcher) {
      // With w0 active the switcher opens on w1, and this tab moves the choice to w2. The next
      // line then closes either w1, a bystander, or w2, the chosen one.
      QTest::keyPress(switcher, Qt::Key_Tab, Qt::ControlModifier); // w2
      w[closeChosen ? 2 : 1]->close();
      ProcessEvents();
      // Taken after the close, since closing a window may itself change which one is active. When
      // the chosen window is gone, releasing Ctrl must leave this one active.
      before = manager->ActiveWindow();
      TTextRecorder recorder;
      switcher->render(&recorder);
      painted = recorder.Texts;
      done = true;
      QTest::keyRelease(switcher, Qt::Key_Control, Qt::NoModifier);
    });
    QTest::keyPress(w[0], Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    ProcessEvents();
    EXPECT_EQ(painted.size(), 3) << painted.join('|').toStdString();
    EXPECT_FALSE(painted.contains(closeChosen ? QStringLiteral("w2") : QStringLiteral("w1")));
    // The chosen window, or the one active when the chosen one closed.
    EXPECT_EQ(manager->ActiveWindow(), closeChosen ? before.data() : w[2]);
    // Runs from the last window down, because each close shortens the list and would shift the
    // indexes still to come. The next round then starts empty and its captions begin at w0 again.
    for (int i = manager->Count() - 1; i >= 0; --i)
      manager->GetWindow(i)->close();
    ProcessEvents();
  }
}

TEST_F(MainWindowTest, CtrlTabWithOneWindowDoesNothing) {
  Open();
  QList<TfmTestWindow *> w = OpenWindows(1);
  bool opened = false;
  WhenSwitcherShows([&](TfmSelectWnd *switcher) {
    opened = true;
    // Keeps the test from hanging: if a switcher did open, this would end its loop, and the flag
    // would still report it.
    switcher->reject();
  });
  QTest::keyPress(w[0], Qt::Key_Tab, Qt::ControlModifier);
  // Nothing signals that a switcher will not come, so the test waits for a fixed time, around
  // twenty polls of the watch.
  QTest::qWait(100);
  EXPECT_FALSE(opened);
  EXPECT_EQ(Main->WindowsManager()->ActiveWindow(), w[0]);
}

TEST_F(MainWindowTest, TheWindowsMenuGroupsTheWindowsOfADatabaseWithFullCaptions) {
  TMyDatabase *shop = Register(QStringLiteral("shop"));
  Open();
  const QString longCaption = QString(40, QLatin1Char('x'));
  QList<TfmTestWindow *> w = OpenWindows(3);
  // Two windows share a database and become the two entries of its submenu; the third has none and
  // stands in the menu itself under its full 40-character caption.
  w[0]->SetManagerDatabase(shop);
  w[1]->SetManagerDatabase(shop);
  w[2]->setWindowTitle(longCaption);
  Main->BuildWindowsMenu();
  QMenu *menu = Main->bsiWindows()->Menu();
  QStringList entries;
  QMenu *databaseMenu = nullptr;
  for (QAction *action : menu->actions()) {
    if (action->menu() && action->text() == GetDatabaseCaption(shop, false))
      databaseMenu = action->menu();
    entries << action->text();
  }
  ASSERT_NE(databaseMenu, nullptr) << entries.join('|').toStdString();
  EXPECT_EQ(databaseMenu->actions().size(), 2);
  EXPECT_TRUE(entries.contains(longCaption)); // never shortened here
  EXPECT_EQ(entries.count(GetDatabaseCaption(shop, false)), 1);
  // Built again, the entries are not doubled.
  Main->BuildWindowsMenu();
  EXPECT_EQ(Main->bsiWindows()->Menu()->actions().size(), menu->actions().size());
}

// A window of a report whose name holds an ampersand, of a database whose
// alias holds one: the window bar and the Windows menu show both names as
// they are. The ampersand was taken for the accelerator mark, so "a & b"
// showed as "a _b".
TEST_F(MainWindowTest, AnAmpersandOfANameShowsOnTheWindowBarAndInTheWindowsMenu) {
  TMyDatabase *db = Register(QStringLiteral("R&D"));
  Open();
  QList<TfmTestWindow *> w = OpenWindows(1);
  const QString name = QStringLiteral("Straßen & <Größen>");
  w[0]->SetManagerDatabase(db);
  w[0]->setWindowTitle(name);
  ProcessEvents();
  QToolBar *bar = Main->WindowsPanelBar()->ToolBar();
  ASSERT_NE(bar, nullptr);
  // The bar's buttons are made by Qt for the item's action, so the way from a window to its button
  // leads through the manager's item and that action.
  auto *button = qobject_cast<QToolButton *>(
      bar->widgetForAction(Main->WindowsManager()->WindowButton(0)->LinkAction()));
  ASSERT_NE(button, nullptr);
  // Qt reads an ampersand in a button text as an accelerator mark, so the comparison uses the text
  // as displayed and not the raw string.
  EXPECT_EQ(tessaly::test::ShownText(button->text()).toStdString(), name.toStdString());
  Main->BuildWindowsMenu();
  QStringList entries;
  for (QAction *action : Main->bsiWindows()->Menu()->actions()) {
    entries << tessaly::test::ShownText(action->text());
    // The window belongs to a database and so sits one level down; without the inner loop its name
    // would not be found.
    if (action->menu())
      for (QAction *inner : action->menu()->actions())
        entries << tessaly::test::ShownText(inner->text());
  }
  EXPECT_TRUE(entries.contains(GetDatabaseCaption(db, false))) << entries.join('|').toStdString();
  EXPECT_TRUE(entries.contains(name)) << entries.join('|').toStdString();
}

TEST_F(MainWindowTest, TheWindowBarClosesOnMiddleClickAndKeepsADraggedOffButton) {
  Open();
  QList<TfmTestWindow *> w = OpenWindows(2);
  QToolBar *bar = Main->WindowsPanelBar()->ToolBar();
  ASSERT_NE(bar, nullptr);
  // The button is looked up again at each use, as the bar may rebuild its widgets after a drag.
  auto button = [&](int index) {
    return qobject_cast<QToolButton *>(
        bar->widgetForAction(Main->WindowsManager()->WindowButton(index)->LinkAction()));
  };
  ASSERT_NE(button(0), nullptr);
  // Dragged off the bar, the button stays in its place.
  QTest::mousePress(button(0), Qt::LeftButton);
  // 200 pixels above the button is well outside the bar, so this counts as dragging it away and
  // not as moving it along.
  QTest::mouseMove(button(0), QPoint(5, -200));
  QTest::mouseRelease(button(0), Qt::LeftButton, Qt::NoModifier, QPoint(5, -200));
  EXPECT_EQ(Main->WindowsPanelBar()->ItemLinks()->Count(), 2);
  QPointer<TfmTestWindow> first = w[0];
  // A middle click closes the window behind the button: the guarded pointer turns null and one
  // link remains on the bar.
  QTest::mouseClick(button(0), Qt::MiddleButton);
  ProcessEvents();
  EXPECT_FALSE(first);
  EXPECT_EQ(Main->WindowsPanelBar()->ItemLinks()->Count(), 1);
}

// A right click on a window-bar button shows the window's menu alone, and
// its Close All Except This closes the other windows; the bars' menu came
// up over it and hid its lower items.
TEST_F(MainWindowTest, ARightClickOnAWindowButtonShowsTheWindowsMenuAlone) {
  Open();
  QList<TfmTestWindow *> w = OpenWindows(3);
  QToolBar *bar = Main->WindowsPanelBar()->ToolBar();
  ASSERT_NE(bar, nullptr);
  auto *button = bar->widgetForAction(Main->WindowsManager()->WindowButton(1)->LinkAction());
  ASSERT_NE(button, nullptr);
  QStringList shown;
  QPointer<QMenu> windowMenu;
  // Notes the items of each visible menu, keeps the window's own menu open for later use and
  // closes the others. Closing them also ends a menu that runs in its own loop, so the press below
  // can return.
  const auto look = [&] {
    for (QWidget *top : QApplication::topLevelWidgets()) {
      auto *menu = qobject_cast<QMenu *>(top);
      if (!menu || !menu->isVisible())
        continue;
      QStringList items;
      for (QAction *action : menu->actions())
        if (!action->isSeparator())
          items << tessaly::test::ShownText(action->text());
      shown << items.join(QLatin1Char('|'));
      if (items.contains(QStringLiteral("Close All Except This")))
        windowMenu = menu;
      else
        menu->close();
    }
  };
  // A menu run in a loop of its own is looked at from inside it.
  QTimer::singleShot(50, button, look);
  QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  // The desktop's platform follows the press with a context-menu event.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                              button->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(button, &menuEvent);
  QTest::qWait(100);
  look();
  // The look is taken once by the timer and once directly, so the same menu may be noted twice. A
  // different menu would survive this step and fail the comparison.
  shown.removeDuplicates();
  EXPECT_EQ(shown, QStringList{QStringLiteral(
                       "Restore|Minimize|Maximize|Close|Close All|Close All Except This")});
  ASSERT_TRUE(windowMenu);
  // The button clicked was the one at index 1, so w1 is the window that has to remain.
  QPointer<TfmTestWindow> kept = w[1];
  for (QAction *action : windowMenu->actions())
    if (tessaly::test::ShownText(action->text()) == QLatin1String("Close All Except This"))
      action->trigger();
  windowMenu->close();
  ProcessEvents();
  ASSERT_TRUE(kept);
  EXPECT_EQ(Main->WindowsManager()->Count(), 1);
}

TEST_F(MainWindowTest, WindowButtonsAreReorderedByDraggingThemAlongTheBar) {
  Open();
  QList<TfmTestWindow *> w = OpenWindows(3);
  TBar *bar = Main->WindowsPanelBar();
  auto buttonOf = [&](int link) {
    return bar->ToolBar()->widgetForAction(bar->ItemLinks()->Items(link)->Item()->LinkAction());
  };
  auto order = [&] {
    QStringList captions;
    for (int i = 0; i < bar->ItemLinks()->Count(); ++i)
      captions << bar->ItemLinks()->Items(i)->Item()->Caption();
    return captions;
  };
  ASSERT_EQ(order(), (QStringList{"w0", "w1", "w2"}));
  QWidget *first = buttonOf(0);
  // Mouse events go to the button that was pressed, so the target is expressed in its coordinates.
  // It lies 2 pixels from the right edge of the last button, far enough to drop behind that one
  // and not before it.
  const QPoint target = first->mapFromGlobal(
      buttonOf(2)->mapToGlobal(QPoint(buttonOf(2)->width() - 2, buttonOf(2)->height() / 2)));
  QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  QTest::mouseMove(first, target);
  QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, target);
  EXPECT_EQ(order(), (QStringList{"w1", "w2", "w0"}));
  EXPECT_EQ(Main->WindowsManager()->Count(), 3); // the windows stay, in their order
  EXPECT_EQ(Main->WindowsManager()->GetWindow(0), w[0]);
}

// The switcher lists the window bar in its order: after a button was dragged
// elsewhere, Ctrl+Tab starts at the active window's button and activates the
// window whose button was chosen.
TEST_F(MainWindowTest, CtrlTabFollowsTheOrderOfADraggedWindowBar) {
  Open();
  QList<TfmTestWindow *> w = OpenWindows(3);
  TBar *bar = Main->WindowsPanelBar();
  auto buttonOf = [&](int link) {
    return bar->ToolBar()->widgetForAction(bar->ItemLinks()->Items(link)->Item()->LinkAction());
  };
  // Moves w0 to the end, so that the bar reads w1, w2, w0 while the manager keeps its own order;
  // the asserts below confirm this before the switcher is tried.
  QWidget *first = buttonOf(0);
  const QPoint target = first->mapFromGlobal(
      buttonOf(2)->mapToGlobal(QPoint(buttonOf(2)->width() - 2, buttonOf(2)->height() / 2)));
  QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  QTest::mouseMove(first, target);
  QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, target);
  ASSERT_EQ(bar->ItemLinks()->Items(0)->Item()->Caption(), QStringLiteral("w1"));
  ASSERT_EQ(bar->ItemLinks()->Items(2)->Item()->Caption(), QStringLiteral("w0"));
  TWindowsManager *manager = Main->WindowsManager();
  // In bar order w1, w2, w0: from w0 in the last place the next wraps to w1, from w2 it is w0,
  // backwards from w1 it wraps to w0, and backwards from w0 it is w2.
  struct Case {
    int Active;
    bool Shift;
    QString Shown;
    int Activated;
  } cases[] = {{0, false, "w1", 1}, {2, false, "w0", 0}, {1, true, "w0", 0}, {0, true, "w2", 2}};
  for (const Case &c : cases) {
    manager->SetActiveWindow(w[c.Active]);
    ProcessEvents();
    QString shown;
    WhenSwitcherShows([&](TfmSelectWnd *switcher) {
      // The switcher's index counts bar links, so it is turned into a caption through the bar and
      // not through the manager's window list.
      shown = bar->ItemLinks()->Items(switcher->WndIndex())->Item()->Caption();
      QTest::keyRelease(switcher, Qt::Key_Control, Qt::NoModifier);
    });
    QTest::keyPress(w[c.Active], Qt::Key_Tab,
                    c.Shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown, c.Shown) << c.Active;
    EXPECT_EQ(manager->ActiveWindow(), w[c.Activated]) << c.Active;
  }
}

TEST_F(MainWindowTest, AChildsMenuIsMergedIntoTheMainMenuWhileItIsActive) {
  Open();
  auto *child = CreateForm<TfmMenuWindow>();
  TBarSubItem *database = child->database;
  TBarSubItem *extra = child->extra;
  TBar *menu = child->menu;
  ProcessEvents();
  auto *mainDatabase = qobject_cast<TBarSubItem *>(Main->BarItem(QStringLiteral("bsiDatabase")));
  TBarItemLinks *mainLinks = Main->MainMenu()->ItemLinks();
  // The Extra menu has no counterpart and is added to the main menu itself, while the child's
  // Database menu goes inside the main one, set off as a group.
  ASSERT_TRUE(mainLinks->HasItem(extra));
  const int merged = mainDatabase->ItemLinks()->IndexOfItem(database);
  ASSERT_GE(merged, 0);
  EXPECT_TRUE(mainDatabase->ItemLinks()->Items(merged)->BeginGroup());
  EXPECT_EQ(mainDatabase->ItemLinks()->Items(merged)->UserCaption(),
            QStringLiteral("Orders Database"));
  // The child's own menu bar is hidden while merged, or its items would be offered twice.
  EXPECT_FALSE(menu->Visible());
  QList<TfmTestWindow *> others = OpenWindows(1); // another window becomes active
  EXPECT_FALSE(mainLinks->HasItem(extra));
  EXPECT_LT(mainDatabase->ItemLinks()->IndexOfItem(database), 0);
  Main->WindowsManager()->SetActiveWindow(child);
  EXPECT_TRUE(mainLinks->HasItem(extra));
  // Closing the active child must also take its items out; links left in the main menu would point
  // to items of a window that is gone.
  child->CloseForm();
  ProcessEvents();
  EXPECT_EQ(mainDatabase->ItemLinks()->IndexOfItem(database), -1);
  EXPECT_EQ(mainLinks->Count(), 7);
}

// Runs the dialogs that open in turn through the steps, a message box
// answered with OK and recorded.
struct TDialogSteps {
  QStringList Messages;
  QList<std::function<void(QDialog *)>> Steps;
  TDialogSteps() {
    // The hook refers to this object, so the object must outlive the dialogs it answers; the
    // destructor removes the hook again.
    SetDialogRunHook([this](QDialog *dialog) {
      QTimer::singleShot(0, dialog, [this, dialog] {
        // A message box is noted and uses up no step, so an unexpected one shows in Messages and
        // does not put the remaining steps out of turn.
        if (auto *box = qobject_cast<TMessageForm *>(dialog)) {
          Messages << box->Model().Message;
          dialog->done(mrOk);
        } else if (!Steps.isEmpty()) {
          // The step leaves the list before it runs. A step may open another dialog, as the Edit
          // button does, and that inner dialog must find the next step at the front.
          Steps.takeFirst()(dialog);
        } else {
          // A dialog nobody planned for is cancelled, so its loop ends and the test can go on.
          dialog->reject();
        }
      });
    });
  }
  ~TDialogSteps() { SetDialogRunHook(nullptr); }
};

// A hot key given to a tool in the External Tools dialog starts it at once
// and is what the settings keep.
TEST_F(MainWindowTest, AToolsNewHotKeyWorksAtOnceAndIsStored) {
  TExtTool *shell = Settings->ExtTools()->Items()->Add();
  shell->SetName(QStringLiteral("Shell"));
  shell->SetProgramFile(QStringLiteral("/bin/sh"));
  shell->SetParams(QStringLiteral("-c true"));
  TExtTool *lister = Settings->ExtTools()->Items()->Add();
  lister->SetName(QStringLiteral("Lister"));
  lister->SetProgramFile(QStringLiteral("/bin/ls"));
  lister->SetShortCut(scCtrl | scShift | VirtualKeys::VK_F1);
  MainEntryPoints().ExternalTools = [] { return ShowExternalTools(); };
  Open();
  TBarItemLinks *tools = Main->bbExternalTools()->ItemLinks();
  ASSERT_GE(tools->Count(), 2);
  EXPECT_EQ(tools->Items(1)->Item()->ShortCut().toString(), QStringLiteral("Ctrl+Shift+F1"));
  TDialogSteps dialogs;
  dialogs.Steps << [&](QDialog *list) {
    auto *rows = list->findChild<TTreeList *>(QStringLiteral("tlItems"));
    rows->SetFocusedNode(rows->Items(0));
    // The click opens the edit dialog and returns when that has closed, so the second step runs
    // inside this one and the list is accepted afterwards.
    list->findChild<QPushButton *>(QStringLiteral("buEdit"))->click();
    list->done(mrOk);
  };
  dialogs.Steps << [&](QDialog *edit) {
    auto *hotKey = edit->findChild<QKeySequenceEdit *>(QStringLiteral("edShortCut"));
    hotKey->setFocus();
    QTest::keyClick(hotKey, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
    edit->findChild<QPushButton *>(QStringLiteral("buOK"))->click();
  };
  Main->MainCommand(QStringLiteral("aExtTools"))->trigger();
  EXPECT_TRUE(dialogs.Steps.isEmpty());
  EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(' ').toStdString();
  ASSERT_GE(tools->Count(), 2);
  EXPECT_EQ(tools->Items(0)->Item()->Caption(), QStringLiteral("Shell"));
  EXPECT_EQ(tools->Items(0)->Item()->ShortCut().toString(), QStringLiteral("Ctrl+Alt+Y"));
  // Carries the tools from the menu back into the settings, so the counts and keys below show what
  // the menu items held.
  Main->StoreExternalTools();
  ASSERT_EQ(Settings->ExtTools()->Items()->Count(), 2);
  // The settings keep the key code of the stored shortcuts.
  EXPECT_EQ(Settings->ExtTools()->Items()->GetItems(0)->ShortCut(), scCtrl | scAlt | 'Y');
  // The second tool was not edited, and its key must come through the rebuild unchanged.
  EXPECT_EQ(Settings->ExtTools()->Items()->GetItems(1)->ShortCut(),
            scCtrl | scShift | VirtualKeys::VK_F1);
  // The dialog shows the stored hot key.
  QString shown;
  dialogs.Steps << [&](QDialog *list) {
    auto *rows = list->findChild<TTreeList *>(QStringLiteral("tlItems"));
    rows->SetFocusedNode(rows->Items(1));
    list->findChild<QPushButton *>(QStringLiteral("buEdit"))->click();
    list->reject();
  };
  dialogs.Steps << [&](QDialog *edit) {
    shown =
        edit->findChild<QKeySequenceEdit *>(QStringLiteral("edShortCut"))->keySequence().toString();
    edit->reject();
  };
  Main->MainCommand(QStringLiteral("aExtTools"))->trigger();
  EXPECT_EQ(shown, QStringLiteral("Ctrl+Shift+F1"));
}

// The External Tools dialog puts the tools in order; the Tools menu and
// the settings follow on OK, and the settings are stored at once, so that
// the next start has the tools whatever ends this one.
TEST_F(MainWindowTest, TheExternalToolsDialogReordersTheToolsMenu) {
  for (const char *name : {"A", "B", "C"}) {
    TExtTool *tool = Settings->ExtTools()->Items()->Add();
    tool->SetName(QLatin1String(name));
    tool->SetProgramFile(QStringLiteral("/bin/true"));
  }
  // Saved beforehand so that the cancelled round has a stored order, ABC, to be compared with.
  ASSERT_TRUE(Settings->Save());
  // Loads a separate settings object from the registry, so it sees just what has been stored so
  // far and not the state in memory.
  const auto storedTools = [this] {
    TMyAppSettings next;
    next.SetRootKey(HKEY_CURRENT_USER);
    next.SetKeyPath(Server->GetAppKeyPath());
    EXPECT_TRUE(next.Load());
    QString names;
    for (int i = 0; i < next.ExtTools()->Items()->Count(); ++i)
      names += next.ExtTools()->Items()->GetItems(i)->Name();
    return names;
  };
  MainEntryPoints().ExternalTools = [] { return ShowExternalTools(); };
  Open();
  // Counts the items marked as tools and skips others, such as the one that opens the dialog.
  auto captions = [&] {
    QStringList shown;
    TBarItemLinks *links = Main->bbExternalTools()->ItemLinks();
    for (int i = 0; i < links->Count(); ++i)
      if (links->Items(i)->Item()->property("ExtTool").toBool())
        shown << links->Items(i)->Item()->Caption();
    return shown.join(QString());
  };
  ASSERT_EQ(captions(), QStringLiteral("ABC"));
  const struct {
    int answer;
    const char *menu;
  } cases[] = {{mrCancel, "ABC"}, {mrOk, "BCA"}};
  // Cancel comes first and must change nothing, so the second round starts from ABC again and both
  // run the same moves.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.answer);
    TDialogSteps dialogs;
    QString rowsShown;
    dialogs.Steps << [&](QDialog *list) {
      auto *rows = list->findChild<TTreeList *>(QStringLiteral("tlItems"));
      auto *up = list->findChild<QPushButton *>(QStringLiteral("buUp"));
      auto *down = list->findChild<QPushButton *>(QStringLiteral("buDown"));
      ASSERT_TRUE(rows && up && down);
      rows->SetFocusedNode(rows->Items(0));
      EXPECT_FALSE(up->isEnabled());
      // The first row can't go up and the last can't go down. The buttons turn ABC into BAC by
      // moving A down, then into BCA by moving C up.
      down->click(); // B A C
      rows->SetFocusedNode(rows->Items(2));
      EXPECT_FALSE(down->isEnabled());
      up->click(); // B C A
      auto order = [rows] {
        QString shown;
        for (int i = 0; i < rows->Count(); ++i)
          shown += rows->Items(i)->Text();
        return shown;
      };
      // and with the keys
      list->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(list));
      rows->setFocus();
      // The focus follows the moved row, here C in the middle: down gives BAC, and up restores
      // BCA.
      QTest::keyClick(rows, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
      EXPECT_EQ(order(), QStringLiteral("BAC"));
      QTest::keyClick(rows, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
      rowsShown = order();
      EXPECT_TRUE(tessaly::test::SaveScreenshots(list, QStringLiteral("ExternalTools")));
      list->done(c.answer);
    };
    Main->MainCommand(QStringLiteral("aExtTools"))->trigger();
    EXPECT_EQ(rowsShown, QStringLiteral("BCA"));
    EXPECT_EQ(captions(), QLatin1String(c.menu));
    EXPECT_EQ(storedTools(), QLatin1String(c.menu));
  }
  Main->StoreExternalTools();
  QString stored;
  for (int i = 0; i < Settings->ExtTools()->Items()->Count(); ++i)
    stored += Settings->ExtTools()->Items()->GetItems(i)->Name();
  EXPECT_EQ(stored, QStringLiteral("BCA"));
}

// Two tools alike are two items of the Tools menu, and both are stored.
TEST_F(MainWindowTest, TwoToolsAlikeAreBothKept) {
  for (int i = 0; i < 2; ++i) {
    TExtTool *tool = Settings->ExtTools()->Items()->Add();
    tool->SetName(QStringLiteral("Shell"));
    tool->SetProgramFile(QStringLiteral("/bin/sh"));
  }
  Open();
  int shown = 0;
  TBarItemLinks *links = Main->bbExternalTools()->ItemLinks();
  // Each marked item adds one, so two equal tools that were merged into one would give 1 and not
  // 2.
  for (int i = 0; i < links->Count(); ++i)
    shown += links->Items(i)->Item()->property("ExtTool").toBool();
  EXPECT_EQ(shown, 2);
  Main->StoreExternalTools();
  EXPECT_EQ(Settings->ExtTools()->Items()->Count(), 2);
}

TEST_F(MainWindowTest, MissingFilesAndToolsGetTheirMessagesAndOpenNothing) {
  Open();
  TDialogRecorder dialogs;
  // Offers one recent script that does not exist on disk; clicking it must give a message and
  // leave the fixture's script log empty.
  MainEntryPoints().RecentScripts = [] {
    return QStringList{QStringLiteral("/nonexistent/a.sql")};
  };
  Main->FillRecentScripts();
  ASSERT_EQ(Main->pmRecentScripts()->ItemLinks()->Count(), 1);
  Main->pmRecentScripts()->ItemLinks()->Items(0)->Item()->Click();
  EXPECT_TRUE(Scripts.isEmpty());
  TExtTool *missing = Settings->ExtTools()->Items()->Add();
  missing->SetName(QStringLiteral("Missing"));
  missing->SetProgramFile(QStringLiteral("/nonexistent/tool"));
  // A tool with a name but no program gets its menu item, disabled, and is still kept when the
  // tools are stored.
  TExtTool *empty = Settings->ExtTools()->Items()->Add();
  empty->SetName(QStringLiteral("Empty"));
  Main->RebuildExternalTools();
  TBarItemLinks *tools = Main->bbExternalTools()->ItemLinks();
  // The two tools, then the dialog that edits them.
  ASSERT_EQ(tools->Count(), 3);
  EXPECT_EQ(tools->Items(0)->Item()->Caption(), QStringLiteral("Missing"));
  EXPECT_FALSE(tools->Items(1)->Item()->Enabled());
  EXPECT_EQ(tools->Items(2)->Item()->Name(), QStringLiteral("bbExtTools"));
  EXPECT_TRUE(tools->Items(2)->BeginGroup());
  tools->Items(0)->Item()->Click();
  // A topic without a page says so; nothing opens.
  QList<QUrl> opened;
  // Replaces the browser, so help addresses are collected and not opened. It refers to a local
  // list and is therefore cleared as soon as both topics have been tried.
  HelpAddressOpener() = [&opened](const QUrl &address) {
    opened << address;
    return true;
  };
  Main->ShowHelp(424242);
  Main->ShowHelp(1000);
  HelpAddressOpener() = nullptr;
  // One message for each failure, in the order of the clicks: the script, the tool, then the topic
  // without a page. Topic 1000 has one and adds no message.
  EXPECT_EQ(dialogs.Texts,
            (QStringList{QStringLiteral("The file '/nonexistent/a.sql' does not exist."),
                         QStringLiteral("Cannot start the tool.\nFile is not found: "
                                        "/nonexistent/tool."),
                         QStringLiteral("No help page describes topic 424242.")}));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], HelpTopicAddress(1000));
  // The list is rebuilt from the submenu when the settings are stored.
  Main->StoreExternalTools();
  // The submenu holds three items, but the one that opens the dialog is not a tool and must not be
  // stored as one.
  ASSERT_EQ(Settings->ExtTools()->Items()->Count(), 2);
  EXPECT_EQ(Settings->ExtTools()->Items()->GetItems(0)->ProgramFile(),
            QStringLiteral("/nonexistent/tool"));
}

// A tool that cannot start says why, naming the file or folder to mend;
// nothing starts.
TEST_F(MainWindowTest, AToolThatCannotStartNamesWhatIsMissing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString marker = dir.filePath(QStringLiteral("started"));
  const QString script = dir.filePath(QStringLiteral("tool.sh"));
  const QString text = dir.filePath(QStringLiteral("notes.txt"));
  for (const QString &file : {script, text}) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Both files get the same script text, which creates the file named by its first parameter.
    // The marker passed as that parameter thus proves whether anything was started.
    out.write("#!/bin/sh\ntouch \"$1\"\n");
  }
  // The permission to execute is the one difference between the two files, and so the reason why
  // notes.txt is not taken for a program.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString gone = dir.filePath(QStringLiteral("gone"));
  // One obstacle per row: a program path that does not exist, a good program with an absent
  // working folder, a file that can't be executed but has parameters, and a folder given as the
  // program.
  const struct {
    QString Program, Folder, Params, Message;
  } cases[] = {
      {gone + QStringLiteral("/tool"), QString(), QString(),
       QStringLiteral("File is not found: %1/tool.").arg(gone)},
      {script, gone, marker, QStringLiteral("The working folder '%1' does not exist.").arg(gone)},
      {text, QString(), marker,
       QStringLiteral("The file '%1' is not a program: it cannot be given parameters.").arg(text)},
      {dir.path(), QString(), marker, QStringLiteral("File is not found: %1.").arg(dir.path())},
  };
  Open();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Program.toStdString());
    // Cleared so that the tool of this round is the first item of the rebuilt menu, the one
    // clicked below.
    Settings->ExtTools()->Items()->Clear();
    TExtTool *tool = Settings->ExtTools()->Items()->Add();
    tool->SetName(QStringLiteral("Tool"));
    tool->SetProgramFile(c.Program);
    tool->SetWorkDir(c.Folder);
    tool->SetParams(c.Params);
    Main->RebuildExternalTools();
    TDialogRecorder dialogs;
    Main->bbExternalTools()->ItemLinks()->Items(0)->Item()->Click();
    EXPECT_EQ(dialogs.Texts, QStringList{QStringLiteral("Cannot start the tool.\n") + c.Message});
    EXPECT_FALSE(QFileInfo::exists(marker));
  }
}

TEST_F(MainWindowTest, TheCaptionNamesTheCurrentDatabaseUnlessChildrenAreMaximized) {
  TMyDatabase *shop = Register(QStringLiteral("shop"));
  shop->SetName(QStringLiteral("shopdb"));
  Current = shop;
  // With maximized children the caption is the product name alone; in the normal state the alias
  // and, in brackets, the database name follow it.
  Settings->Windows()->SetMDIChildState(wsMaximized);
  Open();
  Main->FormatCaption();
  EXPECT_EQ(Main->windowTitle(), QStringLiteral("Kestrum for MySQL"));
  Settings->Windows()->SetMDIChildState(wsNormal);
  Main->FormatCaption();
  EXPECT_EQ(Main->windowTitle(), QStringLiteral("Kestrum for MySQL - shop [shopdb]"));
}

TEST_F(MainWindowTest, TheFloatingStyleIsAStripAsHighAsItsBars) {
  Settings->Windows()->SetMDIStyle(false);
  Open();
  EXPECT_EQ(Main->MdiArea(), nullptr);
  // Equal limits mean that the height can't be changed by the user: without an area for child
  // windows the main window is just its menu and bars.
  EXPECT_EQ(Main->minimumHeight(), Main->maximumHeight());
  EXPECT_LT(Main->height(), 150);
  QList<TfmTestWindow *> w = OpenWindows(1);
  // Without the area the child is a window of its own on the desktop, yet the manager still counts
  // it.
  EXPECT_TRUE(w[0]->isWindow());
  EXPECT_EQ(Main->WindowsManager()->Count(), 1);
}

TEST_F(MainWindowTest, ResettingAllToolbarsRestoresTheDesignLayout) {
  Open();
  TBar *tools = Main->ToolsBar();
  const int designLinks = tools->ItemLinks()->Count();
  // One link is removed so that the stored layout differs from the design; without a difference
  // neither the restore nor the reset could be told from doing nothing.
  tools->ItemLinks()->Delete(0);
  Main->close();
  ProcessEvents();
  Open();
  EXPECT_EQ(Main->ToolsBar()->ItemLinks()->Count(), designLinks - 1); // stored and restored
  Main->ResetAllToolbars();
  EXPECT_EQ(Main->ToolsBar()->ItemLinks()->Count(), designLinks);
  // Freed directly and not closed, since an accepted close stores the window's state. The key for
  // the bars must be gone after the reset.
  Main->Free();
  ProcessEvents();
  TRegistry reg(KEY_READ);
  EXPECT_FALSE(reg.KeyExists(ShellFormsKey() + QStringLiteral("\\MainForm\\Bars_5_0")));
}

TEST_F(MainWindowTest, AToolbarHiddenFromTheToolbarsMenuStaysHiddenAndUntickedAfterARestart) {
  Open();
  auto *toggle = qobject_cast<TBarButton *>(Main->BarItem(QStringLiteral("bbService")));
  ASSERT_NE(toggle, nullptr);
  ASSERT_TRUE(toggle->Down());
  toggle->Click();
  TBar *services = Main->bmMain()->BarByOldName(QStringLiteral("Services"));
  ASSERT_NE(services, nullptr);
  EXPECT_FALSE(services->Visible());
  EXPECT_FALSE(toggle->Down());
  Main->close();
  ProcessEvents();
  Open();
  // Fetched again, because the earlier item belonged to the window that was closed.
  toggle = qobject_cast<TBarButton *>(Main->BarItem(QStringLiteral("bbService")));
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(Main->bmMain()->BarByOldName(QStringLiteral("Services"))->Visible());
  EXPECT_FALSE(toggle->Down()); // the menu shows the bar as it is
  EXPECT_TRUE(qobject_cast<TBarButton *>(Main->BarItem(QStringLiteral("bbToolsTB")))->Down());
  toggle->Click(); // and brings it back
  EXPECT_TRUE(Main->bmMain()->BarByOldName(QStringLiteral("Services"))->Visible());
}

// A bar dragged off its dock floats; moved by its title, it stays where it
// was put when the docks are laid out again and after a restart, and one
// stored off every screen comes back onto the screen.
TEST_F(MainWindowTest, AFloatingToolbarStaysWhereItWasMovedAndOnTheScreen) {
  Open();
  // A lookup and not a stored pointer, since the test opens the window three times and each has
  // its own bars.
  auto services = [this] { return Main->bmMain()->BarByOldName(QStringLiteral("Services")); };
  ASSERT_NE(services(), nullptr);
  QToolBar *strip = services()->ToolBar();
  ASSERT_NE(strip, nullptr);
  // The empty end of the bar, dragged into the middle of the window.
  const QPoint grip(strip->width() - 3, strip->height() / 2);
  // The strip gets the events even when the pointer is outside it, so the window's centre is
  // converted into the strip's coordinates.
  const QPoint drop = strip->mapFromGlobal(Main->mapToGlobal(Main->rect().center()));
  QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, grip);
  // Built by hand so that the event states the held left button and the global position outright;
  // a move without a held button would not count as a drag.
  QMouseEvent moveEvent(QEvent::MouseMove, QPointF(drop), QPointF(strip->mapToGlobal(drop)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(strip, &moveEvent);
  QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, drop);
  ProcessEvents();
  ASSERT_EQ(services()->DockingStyle(), dsNone);
  // A docked bar has the main window as its top-level window, a floating one has its own frame.
  // The comparisons with Main here and at the end rest on this.
  QWidget *floating = services()->Control()->window();
  ASSERT_NE(floating, Main.data());
  const QRect screen = Main->screen()->availableGeometry();
  // An uneven offset from the screen's corner, so the place is unlikely to be met by chance
  // through a default position.
  const QPoint moved = screen.topLeft() + QPoint(37, 53);
  floating->move(moved); // as the title bar moves it
  ProcessEvents();
  EXPECT_EQ(floating->pos(), moved);
  Main->bmMain()->RearrangeDocks(); // another bar shown or docked
  ProcessEvents();
  EXPECT_EQ(services()->Control()->window()->pos(), moved);
  Main->close();
  ProcessEvents();
  Open();
  ASSERT_EQ(services()->DockingStyle(), dsNone);
  EXPECT_EQ(services()->Control()->window()->pos(), moved);
  // A place on a screen that is gone.
  services()->Control()->window()->move(screen.right() + 5000, screen.bottom() + 5000);
  ProcessEvents();
  Main->close();
  ProcessEvents();
  Open();
  ASSERT_EQ(services()->DockingStyle(), dsNone);
  // The whole frame has to be on the screen, not just its corner, so that the bar can be reached
  // and moved again.
  EXPECT_TRUE(screen.contains(services()->Control()->window()->geometry()))
      << services()->Control()->window()->x() << "," << services()->Control()->window()->y();
  // Back to the design: the bar docks again and its floating frame goes.
  Main->ResetAllToolbars();
  ProcessEvents();
  EXPECT_NE(services()->DockingStyle(), dsNone);
  EXPECT_EQ(services()->Control()->window(), Main.data());
  QStringList frames;
  // Looks for visible frames left behind by name; a docked bar with an empty frame still on the
  // desktop would be found here.
  for (QWidget *top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->objectName().endsWith(QStringLiteral("Float")))
      frames << top->objectName();
  EXPECT_EQ(frames, QStringList());
}

TEST_F(MainWindowTest, TheNewsPollRunsOnceOnlineAndDue) {
  QList<bool> polls;
  MainEntryPoints().ShowNews = [&polls](bool force) { polls << force; };
  Open();
  TNetDetector *detector = Main->NetDetector();
  QString address;
  // The detector asks this for the machine's address at each tick. An empty one counts as offline,
  // so changing the variable plays going online.
  detector->AddressSource = [&address] { return address; };
  Settings->InfoDirect()->SetLastUpdate(0);
  detector->Tick(); // offline
  EXPECT_TRUE(polls.isEmpty());
  address = QStringLiteral("10.1.2.3");
  detector->Tick(); // online now, and the last poll is long ago
  EXPECT_EQ(polls, QList<bool>{true});
  EXPECT_EQ(detector->DispatchInterval(), 30000);
  // The detector reports the change to online, not the state, so a further tick with the same
  // address polls nothing even though the news is still due.
  detector->Tick(); // still online: no new notification
  EXPECT_EQ(polls.size(), 1);

  // Not due yet: nothing.
  Settings->InfoDirect()->SetLastUpdate(Now());
  // Makes the detector notify again at its next tick; without it, the missing poll would prove
  // nothing about the date just set.
  detector->RunNextTime();
  detector->Tick();
  EXPECT_EQ(polls.size(), 1);

  // Due while a pop-up may not show: the next tick asks again.
  Settings->InfoDirect()->SetLastUpdate(0);
  Main->LockModalPopupWindows();
  detector->RunNextTime();
  detector->Tick();
  EXPECT_EQ(polls.size(), 1);
  Main->UnlockModalPopupWindows();
  // No RunNextTime this time: the notification turned down while pop-ups were locked stays
  // pending, and the next tick after the unlock delivers it, as the second poll.
  detector->Tick();
  EXPECT_EQ(polls.size(), 2);
}
