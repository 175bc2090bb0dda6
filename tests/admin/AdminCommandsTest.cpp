// The main window's administration commands: enabled once the windows are
// registered at start-up, and each opens its window.

#include "tests/shell/MainTestSupport.h"

#include "admin/AdminWindows.h"
#include "admin/GrantManagerF.h"
#include "admin/MySQLMonF.h"
#include "appcore/ToolOptions.h"
#include "admin/MySQLShowF.h"
#include "admin/ServPropsF.h"
#include "admin/UserManagerF.h"
#include "admin/fuTableWizard.h"
#include "admin/DumpDatabaseWizardF.h"
#include "admin/RestoreDatabaseDumpWizardF.h"
#include "admin/fuTableBackup.h"
#include "admin/fuTableRestore.h"
#include "platform/ui/PageControl.h"
#include <QLineEdit>
#include "frames/BaseHostF.h"
#include "platform/ui/BarManager.h"
#include "shell/AdvancedImageComboBox.h"
#include "frames/MyHostDatabaseF.h"
#include "mainwindow/Main.h"
#include "shell/WinManager.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

namespace {

// Checks the administration and table service commands by triggering their actions on a real main
// window with a sandbox server behind it, then looking up the window that opened. The fixture
// finds the server, replaces the host login hook and shows the main window. A test then registers
// a database, makes it (or none) the current one, calls RegisterAdminWindows and then
// UpdateActions, and only then triggers commands, because the enabled state is refreshed by that
// last call. Events are processed after a trigger before the result is read. The registration and
// the login hook outlive a test unless TearDown undoes them.
class AdminCommandsTest : public MainWindowEnv {
protected:
  void SetUp() override {
    MainWindowEnv::SetUp();
    QString why;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, why)) << why.toStdString();
    // The hook is shared by the whole process, so this replacement stays in force until TearDown
    // assigns an empty function. It answers true at once for whatever host it is given.
    TfmMyHostDatabase::HostLoginHook() = [](THost *) { return true; };
    Main = CreateForm<TfmMain>();
    // The splash timer is stopped before the window is shown, so that it cannot fire in the middle
    // of a test.
    Main->tmHideSplash()->stop();
    Main->show();
  }
  void TearDown() override {
    UnregisterAdminWindows();
    TfmMyHostDatabase::HostLoginHook() = {};
    // Main is null here when SetUp stopped at the sandbox assertion, since TearDown runs even
    // after a fatal failure there. As a QPointer it also turns null if the window was deleted
    // during the test.
    if (Main)
      Main->Free();
    MainWindowEnv::TearDown();
  }
  QAction *Command(const char *name) { return Main->MainCommand(QLatin1String(name)); }

  tessaly::test::MySqlServer Sandbox;
  QPointer<TfmMain> Main;
};

TEST_F(AdminCommandsTest, TheAdministrationCommandsOpenTheirWindows) {
  TMyDatabase *db = Register(QStringLiteral("admin"), Sandbox.Host, QString::number(Sandbox.Port));
  db->SetLogin(Sandbox.User);
  db->SetPassword(Sandbox.Password);
  ASSERT_TRUE(db->Connect());
  Server->SetCurrentDatabase(db);
  // The database is connected and current already, so the missing registration is the only thing
  // that differs between this check and the one after RegisterAdminWindows.
  Main->UpdateActions();
  // Not registered: the commands wait.
  for (const char *name : {"aGrantManager", "aUserManager", "aSQLMonitor", "aServerProperties",
                           "aShow", "aShowTables"})
    EXPECT_FALSE(Command(name)->isEnabled()) << name;
  RegisterAdminWindows();
  Main->UpdateActions();
  for (const char *name : {"aGrantManager", "aUserManager", "aSQLMonitor", "aServerProperties",
                           "aShow", "aShowTables"})
    EXPECT_TRUE(Command(name)->isEnabled()) << name;
  // Records from here to the end of the test; the empty list expected at the end means that no
  // command put up a message on its way to its window.
  TDialogRecorder dialogs;
  Command("aGrantManager")->trigger();
  ProcessEvents();
  EXPECT_NE(TfmGrantManager::Instance(), nullptr);
  Command("aUserManager")->trigger();
  ProcessEvents();
  EXPECT_NE(FindFormOfClass(&TfmUserManager::staticMetaObject), nullptr);
  Command("aServerProperties")->trigger();
  ProcessEvents();
  EXPECT_NE(FindFormOfClass(&TfmServerProps::staticMetaObject), nullptr);
  Command("aShowTables")->trigger();
  ProcessEvents();
  auto *show = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
  ASSERT_NE(show, nullptr);
  // aShow and aShowTables open the same window class, so finding the window is not enough: its
  // show command tells which of the two was carried out.
  EXPECT_EQ(show->SQLShowCmd(), sscShowTables);
  Command("aSQLMonitor")->trigger();
  ProcessEvents();
  EXPECT_NE(TfmMySQLMonitor::Instance(), nullptr);
  EXPECT_EQ(dialogs.Texts, QStringList());
}

// A command whose window is open already brings that window in front of
// the others, also when another window covers it in the workspace.
TEST_F(AdminCommandsTest, ACommandBringsItsOpenWindowInFrontOfTheOthers) {
  TMyDatabase *db = Register(QStringLiteral("front"), Sandbox.Host, QString::number(Sandbox.Port));
  db->SetLogin(Sandbox.User);
  db->SetPassword(Sandbox.Password);
  ASSERT_TRUE(db->Connect());
  Server->SetCurrentDatabase(db);
  RegisterAdminWindows();
  Main->UpdateActions();
  TDialogRecorder dialogs;
  // names, windows and classes are parallel lists joined by index: entry 3 is aShow, its window
  // and TfmMySQLShow. A command added here needs its class at the same place below.
  const char *const names[] = {"aGrantManager", "aUserManager", "aServerProperties", "aShow",
                               "aSQLMonitor"};
  // Guarded pointers, so that a window closed or replaced while the later ones open reads as null
  // in the check below instead of dangling.
  QList<QPointer<QWidget>> windows;
  for (const char *name : names) {
    ASSERT_TRUE(Command(name)->isEnabled()) << name;
    Command(name)->trigger();
    ProcessEvents();
    // The window just opened is taken to be the active one. That is verified only afterwards, by
    // the class check, which would catch a command that left the previous window active.
    QMdiSubWindow *sub = Main->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr) << name;
    windows << sub->widget();
  }
  const QList<const QMetaObject *> classes = {
      &TfmGrantManager::staticMetaObject, &TfmUserManager::staticMetaObject,
      &TfmServerProps::staticMetaObject, &TfmMySQLShow::staticMetaObject,
      &TfmMySQLMonitor::staticMetaObject};
  for (int i = 0; i < windows.size(); ++i) {
    ASSERT_TRUE(windows[i]) << names[i];
    // QMetaObject::cast gives null unless the widget is of that class or derives from it.
    EXPECT_TRUE(classes[i]->cast(windows[i].data())) << names[i];
  }
  // Each command again, in an order where another window is in front each time.
  for (const int i : {0, 4, 1, 3, 2, 0, 1}) {
    SCOPED_TRACE(names[i]);
    // The monitor (4) was opened last, so starting with 0 already changes the front window. No
    // index in the list follows itself, so a command that did nothing would leave the wrong window
    // active and fail.
    Command(names[i])->trigger();
    ProcessEvents();
    QMdiSubWindow *sub = Main->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    // Comparing the widget itself, not its class, shows that the command reused the open window
    // and did not create a second one.
    EXPECT_EQ(sub->widget(), windows[i].data());
    EXPECT_EQ(WindowsManager()->ActiveWindow(), windows[i].data());
    EXPECT_TRUE(windows[i]->isVisible());
  }
  EXPECT_EQ(dialogs.Texts, QStringList());
}

// Always on Top, clicked on the SQL monitor's toolbar, keeps the monitor
// above the other windows of the workspace, and the monitor's option keeps
// the choice: the options read anew (as after the options dialog) leave it.
TEST_F(AdminCommandsTest, TheMonitorOnTopStaysAboveTheOtherWindowsAndKeepsTheChoice) {
  TMyDatabase *db = Register(QStringLiteral("ontop"), Sandbox.Host, QString::number(Sandbox.Port));
  db->SetLogin(Sandbox.User);
  db->SetPassword(Sandbox.Password);
  ASSERT_TRUE(db->Connect());
  Server->SetCurrentDatabase(db);
  RegisterAdminWindows();
  Main->UpdateActions();
  TDialogRecorder dialogs;
  Command("aServerProperties")->trigger();
  ProcessEvents();
  Command("aSQLMonitor")->trigger();
  ProcessEvents();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  QToolButton *button = nullptr;
  // The action can sit on more than one tool button; only a visible one can take the simulated
  // click.
  for (QToolButton *b : monitor->findChildren<QToolButton *>())
    if (b->defaultAction() == monitor->aAlwaysOnTop() && b->isVisible())
      button = b;
  ASSERT_NE(button, nullptr);
  TSQLMonitorOptions *options = GetAppSettings()->Tools()->SQLMonitor();
  // Qt lists the stacking order from the bottom up, so the last entry is the window on top. This
  // is separate from being active: with the option on, another window is active while the monitor
  // is still last in the list.
  const auto onTopOfTheStack = [&] {
    const QList<QMdiSubWindow *> stack = Main->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    return !stack.isEmpty() && stack.last()->widget() == monitor;
  };
  // A click toggles the action, so the expected values depend on it starting unchecked: the first
  // round switches it on, the second off.
  for (const bool onTop : {true, false}) {
    SCOPED_TRACE(onTop);
    QTest::mouseClick(button, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(monitor->aAlwaysOnTop()->isChecked(), onTop);
    EXPECT_EQ(options->OnTop(), onTop);
    monitor->ReadSettings();
    EXPECT_EQ(monitor->aAlwaysOnTop()->isChecked(), onTop);
    // Another window comes in front: the open Server Properties, then the
    // database's to-do list.
    for (const char *other : {"aServerProperties", "aToDo"}) {
      SCOPED_TRACE(other);
      Command(other)->trigger();
      ProcessEvents();
      ASSERT_NE(Main->MdiArea()->activeSubWindow(), nullptr);
      EXPECT_NE(Main->MdiArea()->activeSubWindow()->widget(), monitor);
      EXPECT_EQ(onTopOfTheStack(), onTop);
    }
    EXPECT_TRUE(monitor->isVisible());
    // With the option off, the monitor lies below the to-do list at this point, and its command
    // still has to raise it.
    Command("aSQLMonitor")->trigger();
    ProcessEvents();
    EXPECT_TRUE(onTopOfTheStack());
  }
  EXPECT_EQ(dialogs.Texts, QStringList());
}

// Opened while no database is connected, a window on a server says so in
// its host boxes, "(Select the server)", rather than showing them empty.
TEST_F(AdminCommandsTest, AServerWindowOpenedWithoutADatabaseOffersToSelectTheServer) {
  TMyDatabase *db = Register(QStringLiteral("idle"), Sandbox.Host, QString::number(Sandbox.Port));
  // The database is registered but deliberately not connected: its host can then be listed in the
  // boxes without being chosen.
  ASSERT_FALSE(db->Active());
  Server->SetCurrentDatabase(nullptr);
  RegisterAdminWindows();
  Main->UpdateActions();
  TDialogRecorder dialogs;
  const struct {
    const char *Command;
    const QMetaObject *Class;
  } cases[] = {{"aServerProperties", &TfmServerProps::staticMetaObject},
               {"aUserManager", &TfmUserManager::staticMetaObject}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Command);
    ASSERT_TRUE(Command(c.Command)->isEnabled());
    Command(c.Command)->trigger();
    ProcessEvents();
    // Both windows derive from TfmBaseHost, which gives the loop one way to reach their host
    // boxes.
    auto *w = qobject_cast<TfmBaseHost *>(FindFormOfClass(c.Class));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsHostActive());
    EXPECT_EQ(w->cbServers()->currentIndex(), 0);
    EXPECT_EQ(w->cbServers()->currentText().toStdString(), "(Select the server)");
    EXPECT_EQ(w->bcbHosts()->Text().toStdString(), "(Select the server)");
    // The prompt holds index 0 and the registered server comes right after it. A host h on port
    // 3307 is looked up as "h:3307"; findText gives -1 if it is not listed.
    EXPECT_EQ(w->cbServers()->findText(db->Host() + u':' + db->Port()), 1);
  }
  EXPECT_EQ(dialogs.Texts, QStringList());
}

TEST_F(AdminCommandsTest, TheTableServiceCommandsOpenTheirWizards) {
  TMyDatabase *db = Register(QStringLiteral("svc"), Sandbox.Host, QString::number(Sandbox.Port));
  db->SetLogin(Sandbox.User);
  db->SetPassword(Sandbox.Password);
  ASSERT_TRUE(db->Connect());
  Server->SetCurrentDatabase(db);
  RegisterAdminWindows();
  Main->UpdateActions();
  const struct {
    const char *Command;
    TTableServiceKind Kind;
  } commands[] = {{"aAnalyze", TTableServiceKind::Analyze},
                  {"aCheck", TTableServiceKind::Check},
                  {"aRepair", TTableServiceKind::Repair},
                  {"aOptimize", TTableServiceKind::Optimize},
                  {"aTruncate", TTableServiceKind::Truncate}};
  for (const auto &c : commands) {
    SCOPED_TRACE(c.Command);
    ASSERT_TRUE(Command(c.Command)->isEnabled());
    Command(c.Command)->trigger();
    ProcessEvents();
    auto *wizard = qobject_cast<TfmTableWizard *>(QApplication::activeWindow());
    TfmTableWizard *found = nullptr;
    // One wizard class serves all five commands, so the window is recognised by its kind as well
    // as its class, and a wizard opened for the wrong service is not accepted.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *t = qobject_cast<TfmTableWizard *>(w); t && t->Kind() == c.Kind && t->isVisible())
        found = t;
    ASSERT_NE(found, nullptr);
    (void)wizard;
    // Opened for the explorer's database.
    EXPECT_EQ(found->ExploreDB(), db);
    found->Free();
    ProcessEvents();
  }
  // The dump and restore wizards.
  for (const char *name : {"aDumpDatabase", "aRestoreDatabaseDump"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Command(name)->isEnabled());
    Command(name)->trigger();
    ProcessEvents();
  }
  TfmDumpDatabaseWizard *dump = nullptr;
  TfmRestoreDatabaseDumpWizard *restore = nullptr;
  // Both wizards are open by now, so a single pass over the top-level windows finds the two of
  // them.
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (auto *d = qobject_cast<TfmDumpDatabaseWizard *>(w); d && d->isVisible())
      dump = d;
    if (auto *r = qobject_cast<TfmRestoreDatabaseDumpWizard *>(w); r && r->isVisible())
      restore = r;
  }
  ASSERT_NE(dump, nullptr);
  ASSERT_NE(restore, nullptr);
  EXPECT_EQ(dump->ExploreDB(), db);
  dump->Free();
  restore->Free();
  ProcessEvents();
  // BACKUP TABLE and RESTORE TABLE are gone from this server: the command
  // opens the wizard, whose first page says so with the server's version.
  Command("aBackup")->trigger();
  ProcessEvents();
  TfmTableBackup *backup = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *b = qobject_cast<TfmTableBackup *>(w); b && b->isVisible())
      backup = b;
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup->ExploreDB(), db);
  // A path is filled in so that an empty box cannot be what the wizard objects to on Next.
  backup->edPath()->setText(QStringLiteral("/tmp/bk"));
  TDialogRecorder dialogs;
  backup->aNext()->trigger();
  ProcessEvents();
  // Fatal on purpose: the lines below index the first text, and exactly one message is expected.
  ASSERT_EQ(dialogs.Texts.size(), 1);
  EXPECT_TRUE(dialogs.Texts[0].startsWith("Service 'Backup Tables' is not supported on this server version"));
  EXPECT_TRUE(dialogs.Texts[0].contains(db->ServerString())) << dialogs.Texts[0].toStdString();
  EXPECT_EQ(backup->pcWizard()->ActivePage(), backup->tsBegin());
  backup->Free();
  Command("aRestore")->trigger();
  ProcessEvents();
  TfmTableRestore *restore2 = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *r = qobject_cast<TfmTableRestore *>(w); r && r->isVisible())
      restore2 = r;
  ASSERT_NE(restore2, nullptr);
  restore2->Free();
  ProcessEvents();
}

// The restore wizard looks first where the dump wizard writes: its folder
// box offers the folder the dump wizard's folder dumps go into, and a
// folder the user typed stays when the page is entered again.
TEST_F(AdminCommandsTest, TheRestoreWizardOffersTheFolderTheDumpWizardWritesTo) {
  // The user's Documents folder, here a throwaway one.
  QTemporaryDir documents;
  // On Linux, Qt takes the Documents folder from user-dirs.dirs in the XDG configuration folder,
  // so writing that file redirects it for this process.
  const QString userDirs =
      QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs"));
  QDir().mkpath(QFileInfo(userDirs).path());
  {
    // The inner block closes the file, and so flushes it, before QStandardPaths reads it below.
    QFile file(userDirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents.path()).toUtf8());
  }
  // The destructor removes the file even when an assertion leaves the test early; otherwise later
  // tests would be sent to a Documents folder that is gone. Being declared after documents, it
  // runs before the temporary folder is deleted.
  struct TRemove {
    QString Path;
    ~TRemove() { QFile::remove(Path); }
  } removeUserDirs{userDirs};
  // Stops the test here if the redirection did not take effect, before a wizard works with the
  // real Documents folder.
  ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents.path());
  TMyDatabase *db = Register(QStringLiteral("dumps"), Sandbox.Host, QString::number(Sandbox.Port));
  db->SetLogin(Sandbox.User);
  db->SetPassword(Sandbox.Password);
  ASSERT_TRUE(db->Connect());
  Server->SetCurrentDatabase(db);
  RegisterAdminWindows();
  Main->UpdateActions();
  // Returns the first visible wizard of either kind, so the dump wizard has to be freed before the
  // restore wizard is opened. Otherwise the old one could be returned and the caller's cast would
  // give null.
  auto open = [this](const char *name) -> QWidget * {
    Command(name)->trigger();
    ProcessEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->isVisible() && (qobject_cast<TfmDumpDatabaseWizard *>(w) ||
                             qobject_cast<TfmRestoreDatabaseDumpWizard *>(w)))
        return w;
    return nullptr;
  };
  auto *dump = qobject_cast<TfmDumpDatabaseWizard *>(open("aDumpDatabase"));
  ASSERT_NE(dump, nullptr);
  dump->aNext()->trigger();
  ProcessEvents();
  // The text is copied out now because the wizard is freed before the comparison.
  const QString dumpFolder = dump->edFolderPath()->text();
  dump->Free();
  ProcessEvents();
  auto *restore = qobject_cast<TfmRestoreDatabaseDumpWizard *>(open("aRestoreDatabaseDump"));
  ASSERT_NE(restore, nullptr);
  restore->aNext()->trigger();
  ProcessEvents();
  ASSERT_EQ(restore->pcWizard()->ActivePage(), restore->tsFile());
  const QString offered = restore->edFolderPath()->text();
  EXPECT_TRUE(offered.startsWith(documents.path() + QStringLiteral("/Tessaly/Backups/")))
      << offered.toStdString();
  // The dump goes into a subfolder of the offered one whose name starts with Dump: with
  // ".../Backups/X" offered, a dump folder ".../Backups/X/Dump1" passes and ".../Backups/Y/Dump1"
  // does not.
  EXPECT_TRUE(dumpFolder.startsWith(offered + QStringLiteral("/Dump")))
      << dumpFolder.toStdString() << " / " << offered.toStdString();
  // The file box is empty: its browse button opens the dialog there.
  ASSERT_TRUE(QDir().mkpath(offered));
  ASSERT_TRUE(restore->edFilePath()->text().isEmpty());
  QPushButton *browse = nullptr;
  // The page may have several "..." buttons, so the right one is found by its height on the page:
  // its centre must lie strictly between the top and bottom of the file box. For a box at y 100
  // and 24 high, bottom() is 123; a centre at 112 matches, one at 70 belongs to another row.
  const QRect box = restore->edFilePath()->geometry();
  for (auto *button : restore->tsFile()->findChildren<QPushButton *>())
    if (button->text() == QStringLiteral("...") && button->geometry().center().y() > box.top() &&
        button->geometry().center().y() < box.bottom())
      browse = button;
  ASSERT_NE(browse, nullptr);
  QString started;
  // Queued before the click because click() does not return while the modal dialog is open; the
  // timer fires inside the dialog's own event loop, notes the folder and rejects the dialog so
  // that the click can return. If no file dialog came up, started stays empty and the comparison
  // fails.
  QTimer::singleShot(0, [&] {
    if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
      started = dialog->directory().absolutePath();
      dialog->reject();
    }
  });
  browse->click();
  EXPECT_EQ(started, offered);
  restore->edFolderPath()->setText(QStringLiteral("/tmp/elsewhere"));
  // Going back and forward enters the file page a second time, which is when the offered folder
  // could overwrite the typed one.
  restore->aBack()->trigger();
  ProcessEvents();
  restore->aNext()->trigger();
  ProcessEvents();
  EXPECT_EQ(restore->edFolderPath()->text(), QStringLiteral("/tmp/elsewhere"));
  restore->Free();
  ProcessEvents();
}

} // namespace
