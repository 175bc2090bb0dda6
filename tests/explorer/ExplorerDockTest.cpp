// The explorer in the main window: docked into its panel with the main
// window's buttons bound to its commands, and changes told to the other
// windows through the window manager.

#include "tests/shell/MainTestSupport.h"

#include "appcore/DBManagerRows.h"
#include "appcore/MyClassFactory.h"
#include "frames/DBManagerF.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"
#include "mainwindow/Main.h"
#include "shell/WinManager.h"
#include "explorer/ExplorerDock.h"
#include "explorer/MyInspF.h"

#include "appcore/RegistrationRules.h"
#include "registration/ConnectFm.h"
#include "registration/MyRegDBOptionsF.h"
#include "registration/RegistrationWindows.h"
#include "shell/OkCancelFr.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// A child window of a database that records the changes it is told of.
class TfmRefreshWindow : public TfmTestWindow {
public:
  using TfmTestWindow::TfmTestWindow;
  void NeedRefresh(const QString &objectName, const QString &, const QString &, QWidget *, int,
                   int objectType) override {
    Told << objectName + QLatin1Char('/') + QString::number(objectType);
  }
  QStringList Told;
};

class ExplorerDockTest : public MainWindowEnv {
protected:
  void SetUp() override {
    MainWindowEnv::SetUp();
    ShellSettings()->SetMDIStyle(true);
    InstallDBExplorer();
  }
  void TearDown() override {
    if (Main)
      Main->Free();
    UninstallDBExplorer();
    MainWindowEnv::TearDown();
  }
  TfmDBExplorer *Explorer() {
    return ShellHooks().Explorer ? qobject_cast<TfmDBExplorer *>(ShellHooks().Explorer()) : nullptr;
  }
  void Open() {
    Main = CreateForm<TfmMain>();
    Main->tmHideSplash()->stop();
    Main->resize(900, 600);
    Main->show();
    ProcessEvents();
    Main->TimerTimer(); // the end of the splash: the explorer shows
    ProcessEvents();
  }
  QPointer<TfmMain> Main;
};

TEST_F(ExplorerDockTest, TheExplorerIsDockedWithTheMainWindowsButtonsBound) {
  Register(QStringLiteral("shop"));
  Open();
  TfmDBExplorer *explorer = Explorer();
  ASSERT_NE(explorer, nullptr);
  EXPECT_FALSE(explorer->isWindow());
  EXPECT_EQ(explorer->window(), Main.data());
  EXPECT_TRUE(explorer->isVisible());
  EXPECT_EQ(explorer->MainTree()->Root()->Count(), 1);
  TBarItem *connect = Main->findChild<TBarItem *>(QStringLiteral("bbConnect"));
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(connect->Action(), explorer->Action(QStringLiteral("aConnectToDb")));
  // TESSALY_SHOT_DIR keeps a picture of it.
  const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR");
  if (!shots.isEmpty() && QDir().mkpath(shots))
    Main->grab().save(shots + QStringLiteral("/explorer-docked.png"));
}

TEST_F(ExplorerDockTest, ChangesReachTheOtherWindowsOfTheDatabase) {
  TMyDatabase *shop = Register(QStringLiteral("shop"));
  TMyDatabase *stock = Register(QStringLiteral("stock"));
  Open();
  ASSERT_NE(Explorer(), nullptr);
  auto make = [](const QString &caption, TManagerDatabase *db) {
    auto *w = CreateForm<TfmRefreshWindow>(caption, 2);
    w->SetManagerDatabase(db);
    w->show();
    ProcessEvents();
    return w;
  };
  TfmRefreshWindow *causing = make(QStringLiteral("editor"), shop);
  TfmRefreshWindow *same = make(QStringLiteral("data"), shop);
  TfmRefreshWindow *other = make(QStringLiteral("elsewhere"), stock);
  Explorer()->CascadeRefresh(QStringLiteral("orders"), 2, 0, QString(), causing, shop);
  Explorer()->CascadeRefresh(QStringLiteral("customers"), 2, 0, QString(), causing, shop);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !same->Told.isEmpty(); }, 5000));
  EXPECT_TRUE(causing->Told.isEmpty());
  EXPECT_EQ(same->Told, QStringList({"customers/2"}));
  EXPECT_TRUE(other->Told.isEmpty());
  // Without a database every other window hears of it.
  Explorer()->CascadeRefresh(QStringLiteral("v"), 28, 0, QString(), causing, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !other->Told.isEmpty(); }, 5000));
  EXPECT_EQ(other->Told, QStringList({"v/28"}));
}

// F11 hides the explorer and brings it back as the user left it: the same
// folders open, the same node focused and selected.
TEST_F(ExplorerDockTest, F11BringsTheTreeBackAsItWas) {
  tessaly::test::MySqlServer sandbox;
  QString whyNot;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, whyNot)) << whyNot.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE a (id INT); CREATE TABLE b (id INT)")),
            QString());
  const QString port = QString::number(sandbox.Port);
  for (const QString &alias : {QStringLiteral("first"), QStringLiteral("second")}) {
    TMyDatabase *db = Register(alias, sandbox.Host, port);
    db->SetName(alias == QLatin1String("first") ? QStringLiteral("mysql") : scratch.Name());
    db->SetLogin(sandbox.User);
    db->SetPassword(sandbox.Password);
  }
  Open();
  TfmDBExplorer *explorer = Explorer();
  ASSERT_NE(explorer, nullptr);
  TExplorerTree *tree = explorer->MainTree();
  TManagerDatabase *db = Repository->Databases()->FindByAlias(QStringLiteral("second"), true);
  ASSERT_TRUE(explorer->OpenDatabase(db, false));
  ProcessEvents();
  TTreeListNode *tables = explorer->GetObjectRootNode(tree, db, 1, QString());
  ASSERT_NE(tables, nullptr);
  tables->SetExpanded(true);
  ProcessEvents();
  TTreeListNode *b = tables->Count() > 1 ? tables->Items(1) : nullptr;
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Text(), QStringLiteral("b"));
  tree->SetFocusedNode(b);
  tree->setFocus();
  ProcessEvents();
  QAction *toggle = Main->findChild<QAction *>(QStringLiteral("aDBExplorer"));
  ASSERT_NE(toggle, nullptr);
  ASSERT_TRUE(toggle->isChecked());
  for (int i = 0; i < 2; ++i) {
    QApplication::setActiveWindow(Main);
    ProcessEvents();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Main.data(),
                    Qt::Key_F11);
    ProcessEvents();
    EXPECT_EQ(explorer->isVisible(), i == 1);
  }
  ASSERT_TRUE(toggle->isChecked());
  // The nodes are the same ones: nothing was built anew.
  ASSERT_EQ(explorer->GetObjectRootNode(tree, db, 1, QString()), tables);
  const auto shownOpen = [tree](TTreeListNode *node) {
    return node->Expanded() && tree->isExpanded(tree->Model()->IndexOf(node));
  };
  EXPECT_TRUE(shownOpen(tables->Parent()));
  EXPECT_TRUE(shownOpen(tables));
  EXPECT_EQ(tree->FocusedNode(), b);
  EXPECT_EQ(tree->SelectedNodes(), QList<TTreeListNode *>{b});
  if (const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR");
      !shots.isEmpty() && QDir().mkpath(shots))
    Main->grab().save(shots + QStringLiteral("/explorer-after-f11.png"));
}

TEST_F(ExplorerDockTest, TheRegistrationManagerOpensOnTheFocusedDatabaseAndChangesTheTree) {
  tessaly::test::MySqlServer sandbox;
  QString whyNot;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, whyNot)) << whyNot.toStdString();
  tessaly::test::ScratchDatabase fresh(sandbox);
  const QString port = QString::number(sandbox.Port);
  auto onSandbox = [&](const QString &alias, const QString &name) {
    TMyDatabase *db = Register(alias, sandbox.Host, port);
    db->SetName(name);
    db->SetLogin(sandbox.User);
    db->SetPassword(sandbox.Password);
    return db;
  };
  TMyDatabase *sand = onSandbox(QStringLiteral("sand"), QStringLiteral("mysql"));
  onSandbox(QStringLiteral("gone"), fresh.Name() + QStringLiteral("_dropped"));
  TMyClassFactory factory;
  SetClassFactory(&factory);
  RegisterDBManagerWindow();
  Open();
  TfmDBExplorer *explorer = Explorer();
  ASSERT_NE(explorer, nullptr);
  TTreeListNode *node = explorer->MainTree()->FindNodeByText(QStringLiteral("sand"));
  ASSERT_NE(node, nullptr);
  explorer->MainTree()->SetFocusedNode(node);
  TBarItem *button = Main->findChild<TBarItem *>(QStringLiteral("bbRegistrationManager"));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->Action(), explorer->Action(QStringLiteral("aRegManager")));
  button->Action()->trigger();
  ProcessEvents();
  TfmBaseDBManager *window = Main->findChild<TfmBaseDBManager *>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ManagerDatabase(), sand);
  ASSERT_TRUE(window->IsHostActive()) << window->cbServers()->currentText().toStdString();

  int freshRow = -1;
  for (int i = 0; i < window->DatabasesCount(); ++i)
    if (window->Rows().Row(i).Name == fresh.Name())
      freshRow = i;
  ASSERT_GE(freshRow, 0);
  window->tlList()->ToggleCheck(window->tlList()->Items(freshRow));
  window->aUncheckDeletedDB()->trigger();
  window->aApplyChange()->trigger();
  ProcessEvents();
  if (const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR");
      !shots.isEmpty() && QDir().mkpath(shots))
    Main->grab().save(shots + QStringLiteral("/registration-manager.png"));

  // The dropped registration left the tree; the new one is in it.
  EXPECT_EQ(explorer->MainTree()->FindNodeByText(QStringLiteral("gone")), nullptr);
  EXPECT_EQ(Repository->Databases()->FindByAlias(QStringLiteral("gone"), true), nullptr);
  const QString alias = MakeTemplateAlias(sandbox.Host, port, fresh.Name());
  EXPECT_NE(Repository->Databases()->FindByAlias(alias, true), nullptr);
  EXPECT_NE(explorer->MainTree()->FindNodeByText(alias), nullptr);
  EXPECT_FALSE(explorer->IsUnregisteringHost());
  // A second command brings the open manager back.
  button->Action()->trigger();
  ProcessEvents();
  EXPECT_EQ(Main->findChildren<TfmBaseDBManager *>().size(), 1);
  window->Free();
  ProcessEvents();
  SetClassFactory(nullptr);
}

// The registration manager opened from the main window's button on a
// registration of the sandbox, whose row is edited by a double click.
class ExplorerDockManagerTest : public ExplorerDockTest {
protected:
  void SetUp() override {
    ExplorerDockTest::SetUp();
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, WhyNot)) << WhyNot.toStdString();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    Edited = Register(QStringLiteral("edited"), Sandbox.Host, Port());
    Edited->SetName(Scratch->Name());
    Edited->SetLogin(Sandbox.User);
    Edited->SetPassword(Sandbox.Password);
    SetClassFactory(&Factory);
    RegisterDBManagerWindow();
    RegisterRegistrationWindows();
  }
  void TearDown() override {
    SetDialogRunHook(nullptr);
    if (Manager)
      Manager->Free();
    ProcessEvents();
    ExplorerDockTest::TearDown();
    SetClassFactory(nullptr);
    Scratch.reset();
  }
  QString Port() const { return QString::number(Sandbox.Port); }
  void OpenManager() {
    TfmDBExplorer *explorer = Explorer();
    ASSERT_NE(explorer, nullptr);
    explorer->MainTree()->SetFocusedNode(explorer->MainTree()->FindNodeByText(Edited->Alias()));
    TBarItem *button = Main->findChild<TBarItem *>(QStringLiteral("bbRegistrationManager"));
    ASSERT_NE(button, nullptr);
    button->Action()->trigger();
    ProcessEvents();
    Manager = Main->findChild<TfmBaseDBManager *>();
    ASSERT_NE(Manager, nullptr);
    ASSERT_TRUE(Manager->IsHostActive()) << Manager->cbServers()->currentText().toStdString();
    ASSERT_GE(Row(), 0);
  }
  // The edited database's row, looked up afresh: the list is read from the
  // server again after an edit, and other programs' databases come and go.
  int Row() const {
    for (int i = 0; i < Manager->DatabasesCount(); ++i)
      if (Manager->Rows().Row(i).Name == Scratch->Name())
        return i;
    return -1;
  }
  // The registration dialog of the row: the change, then OK.
  void EditRow(const std::function<void(TfmMyRegDBOptions *)> &change) {
    TTreeList *list = Manager->tlList();
    const int row = Row();
    ASSERT_GE(row, 0);
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto *options = qobject_cast<TfmMyRegDBOptions *>(QApplication::activeModalWidget());
      ASSERT_NE(options, nullptr);
      shown = true;
      change(options);
      options->OkCancel()->buOK()->click();
      if (options->isVisible())
        options->done(mrCancel);
    });
    const QPoint at = list->visualRect(list->Model()->IndexOf(list->Items(row))).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ProcessEvents();
    EXPECT_TRUE(shown);
  }
  QStringList Hosts() const {
    QStringList hosts;
    for (int i = 0; i < Manager->cbServers()->count(); ++i)
      hosts << Manager->cbServers()->itemText(i);
    return hosts;
  }

  tessaly::test::MySqlServer Sandbox;
  QString WhyNot;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Edited = nullptr;
  TMyClassFactory Factory;
  QPointer<TfmBaseDBManager> Manager;
};

// Moved to another port from the manager's list, the registration is told
// to the open windows as Database Registration Info tells it: the manager's
// own list of hosts offers its new host.
TEST_F(ExplorerDockManagerTest, ARegistrationMovedFromTheListIsOfferedUnderItsNewHost) {
  Open();
  OpenManager();
  EditRow([](TfmMyRegDBOptions *options) { options->frmConnect()->edPort()->setValue(1); });
  EXPECT_EQ(Edited->Port(), QStringLiteral("1"));
  EXPECT_TRUE(Hosts().contains(Sandbox.Host + QStringLiteral(":1")))
      << Hosts().join(QLatin1Char('|')).toStdString();
  // The list stays on its host, where the moved database is no longer registered.
  EXPECT_EQ(Manager->cbServers()->currentText(), Sandbox.Host + QLatin1Char(':') + Port());
  const int row = Row();
  ASSERT_GE(row, 0);
  EXPECT_FALSE(Manager->Rows().Row(row).Register);
}

// Changed connection settings of a connected registration, edited from the
// manager's list: the user agrees to reconnect now, and the database is
// connected again with the new settings (it was left disconnected).
TEST_F(ExplorerDockManagerTest, AConnectedRegistrationEditedFromTheListReconnectsWhenAgreed) {
  Open();
  ASSERT_TRUE(Explorer()->OpenDatabase(Edited, false));
  ProcessEvents();
  auto compression = [this] {
    return Edited->Session()
        .ReadRows(QStringLiteral("SHOW SESSION STATUS LIKE 'Compression'"))
        .Rows.value(0)
        .value(1);
  };
  ASSERT_EQ(compression(), QStringLiteral("OFF"));
  OpenManager();
  // Compression switched on and OK; the question is answered Yes.
  QStringList asked;
  SetDialogRunHook([&](QDialog *dialog) {
    auto *message = qobject_cast<TMessageForm *>(dialog);
    asked << (message ? message->Model().Message : dialog->windowTitle());
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrYes); });
  });
  EditRow([](TfmMyRegDBOptions *options) { options->chUseCompress()->click(); });
  ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The database connection info has been changed.")))
      << asked[0].toStdString();
  EXPECT_TRUE(Edited->property("Compress").toBool());
  ASSERT_TRUE(Edited->Active());
  EXPECT_EQ(compression(), QStringLiteral("ON"));
}

// An object kind hidden in the registration of a connected database, edited
// from the manager's list, leaves its tree at once, as after Database
// Registration Info: no question, and the database stays connected.
TEST_F(ExplorerDockManagerTest, AKindHiddenFromTheListLeavesTheConnectedDatabasesTree) {
  Open();
  ASSERT_TRUE(Explorer()->OpenDatabase(Edited, false));
  ProcessEvents();
  auto folders = [this] {
    QStringList texts;
    if (TTreeListNode *node = Explorer()->GetDBRootNode(Explorer()->MainTree(), Edited))
      for (int i = 0; i < node->Count(); ++i)
        texts << node->Items(i)->Text();
    return texts;
  };
  ASSERT_TRUE(folders().contains(QStringLiteral("Views"))) << folders().join('|').toStdString();
  OpenManager();
  QStringList asked;
  SetDialogRunHook([&](QDialog *dialog) {
    asked << dialog->windowTitle();
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrNo); });
  });
  EditRow([](TfmMyRegDBOptions *options) {
    for (QCheckBox *box : options->ObjectKindBoxes())
      if (box->text() == QStringLiteral("Views"))
        box->click();
  });
  EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
  EXPECT_TRUE(Edited->Active());
  EXPECT_FALSE(folders().contains(QStringLiteral("Views"))) << folders().join('|').toStdString();
  EXPECT_TRUE(folders().contains(QStringLiteral("Tables"))) << folders().join('|').toStdString();
}

} // namespace
