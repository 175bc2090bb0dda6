// The registration manager window against the sandbox MariaDB: the rows of
// a host with their marks, applying them with one save that the other
// instances hear of, the question on closing, a host reached through
// "(Register from new host)" and editing a row's registration. The
// registrations are read back from the registry file of the test.

#include "frames/DBManagerF.h"

#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "appcore/RegistrationRules.h"
#include "appcore/RegistrationSync.h"
#include "foundation/forms/krDialogs.h"
#include "frames/DbManNewHostF.h"
#include "frames/FrameExplorerLinks.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "dataaccess/direct/SSHFwd.h"
#include "platform/registry/Registry.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/OkCancelFr.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/Screenshots.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// The fixture puts the window's surroundings into process-wide places: shell hooks, explorer
// links, settings, class factory, window manager and data module. Several of the hooks are lambdas
// holding this, so TearDown has to take them out again before the fixture dies.
class DBManagerWindowTest : public ::testing::Test {
protected:
  // The order matters: settings, server kind and class factory stand before the data module is
  // made, and the window manager comes after it. TearDown lets go of these five in exactly the
  // reverse order.
  void SetUp() override {
    // A temporary folder takes the place of the session's runtime directory, so whatever looks up
    // XDG_RUNTIME_DIR during a test stays inside FRuntime. The old value is kept for TearDown.
    FOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(FRuntime.filePath("run"));
    qputenv("XDG_RUNTIME_DIR", FRuntime.filePath("run").toUtf8());
    EnsureTestAppConsts();
    ShellHooks() = TShellHooks();
    SetShellSettings(nullptr);
    FSettings = std::make_unique<TMyAppSettings>();
    FSettings->SetKeyPath("\\Software\\Vantix\\Tessaly");
    SetAppSettings(FSettings.get());
    FKind = std::make_unique<TDBDependTestServer>();
    SetClassFactory(&FFactory);
    RegisterDBManagerWindow();
    FDm = std::make_unique<TdmGlobal>();
    FManager = std::make_unique<TWindowsManager>();
    SetWindowsManager(FManager.get());
    // The window manager learns of a window through these two hooks, and Open finds the window by
    // walking that manager. Without AddWindow it would have nothing to find.
    ShellHooks().AddWindow = [this](QWidget *w) { FManager->AddWindow(w); };
    ShellHooks().RemoveWindow = [this](QWidget *w) { FManager->RemoveWindow(w); };
    FrameExplorerLinks() = TFrameExplorerLinks();
    // The explorer's part of unregistering, as far as the manager sees it.
    FKind->Links().UnregisterDatabase = [this](TManagerDatabase *db, bool ask) {
      // Unregistering must come with ask set to false; a call with true fails the test.
      EXPECT_FALSE(ask);
      // The alias is noted before the Delete, so db is not read again once it has left the list.
      Unregistered << db->Alias();
      Databases()->Delete(Databases()->IndexOf(db));
    };
    FrameExplorerLinks().DatabaseRegistered = [this](TManagerDatabase *db) {
      Registered << db->Alias();
    };
    // The three links write into one list, which lets a test check their order as well as their
    // number.
    FrameExplorerLinks().BeginUnregisteringHost = [this] { Bulk << "begin"; };
    FrameExplorerLinks().EndUnregisteringHost = [this] { Bulk << "end"; };
    FrameExplorerLinks().ExternalRegistrationChanged = [this] { Bulk << "changed"; };
    // The scripted dialogs offer a dialog to AnswerNewHost first. It returns false for anything
    // but the new-host dialog, which leaves the others to the scripted answers.
    Dialogs.Special = [this](QDialog *dialog) { return AnswerNewHost(dialog); };
    Dialogs.Install();
    // This check stands last on purpose: a fatal failure in SetUp skips the test body but still
    // runs TearDown, which uses FDm and FKind without testing them. By now both exist.
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, WhyNot)) << S(WhyNot);
  }

  // The window goes first, then the connections, then the links and the objects behind them, so
  // that nothing is destroyed while the window can still reach for it.
  void TearDown() override {
    if (Window)
      Window->Free();
    // Delivers deferred deletions too, so the window is gone before the databases it shows are
    // disconnected.
    Process();
    // One test installs a prompt that captures its local counter by reference. That local has
    // ended by now, so the hook must not outlive the test body.
    SetHostLoginPromptHook(nullptr);
    for (int i = 0; i < Databases()->Count(); ++i)
      if (Databases()->GetItems(i)->Active())
        Databases()->GetItems(i)->Disconnect();
    FrameExplorerLinks() = TFrameExplorerLinks();
    FKind->Links().UnregisterDatabase = nullptr;
    SetWindowsManager(nullptr);
    FManager.reset();
    FDm.reset();
    SetClassFactory(nullptr);
    FKind.reset();
    SetAppSettings(nullptr);
    FSettings.reset();
    ShellHooks() = TShellHooks();
    qputenv("XDG_RUNTIME_DIR", FOldRuntime);
  }

  // The new-host dialog takes the host of NewHostAnswers' front and the
  // sandbox's port (an empty host: Cancel).
  bool AnswerNewHost(QDialog *dialog) {
    // The cast decides whether this dialog is ours. False hands it back unanswered, and true means
    // that a click is on its way.
    auto *host = qobject_cast<TfmDbManNewHostF *>(dialog);
    if (!host)
      return false;
    // The title joins the list of shown dialogs, so tests can check that this dialog appeared, and
    // how often, just as they do for questions.
    Dialogs.Shown << host->windowTitle();
    // Queued calls to one thread run in the order they were posted, so the inspection posted here
    // comes before the click posted below.
    if (InspectNewHost)
      QMetaObject::invokeMethod(
          host, [this, host] { InspectNewHost(host); }, Qt::QueuedConnection);
    // An empty queue and an empty front both mean Cancel. With {QString()} the dialog is
    // cancelled; with {Sandbox.Host} the host and port are filled in and OK is clicked.
    const bool ok = !NewHostAnswers.empty() && !NewHostAnswers.front().isEmpty();
    if (ok) {
      host->edHost()->setText(NewHostAnswers.front());
      host->sePort()->setValue(Sandbox.Port);
    }
    // The entry is used up on Cancel as well, so the next dialog gets the next answer instead of
    // the same one.
    if (!NewHostAnswers.empty())
      NewHostAnswers.pop_front();
    QPushButton *button = ok ? host->frmOkCancel()->buOK() : host->frmOkCancel()->buCancel();
    // The click is queued, not made here, so the button is pressed after this method has returned
    // true to its caller.
    QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    return true;
  }

  TManagerDatabases *Databases() const { return FDm->Databases(); }
  QString Port() const { return QString::number(Sandbox.Port); }
  QString HostCaption() const { return Sandbox.Host + QLatin1Char(':') + Port(); }

  // Adds a registration straight to the repository with the sandbox's login, without calling a
  // save. The port defaults to the sandbox's; passing "1" gives a registration with another
  // address, which does not belong to the sandbox host.
  TManagerDatabase *Register(const QString &alias, const QString &name,
                             const QString &port = QString()) {
    TManagerDatabase *db = FDm->Repository()->RegisterDatabase();
    db->SetAlias(alias);
    db->SetName(name);
    db->SetHost(Sandbox.Host);
    db->SetPort(port.isEmpty() ? Port() : port);
    db->SetLogin(Sandbox.User);
    db->SetPassword(Sandbox.Password);
    return db;
  }
  // The aliases with their database names as the registry file has them.
  QStringList StoredRegistrations() const {
    // A second repository is loaded from the registry key, so the result shows what was saved and
    // not what the data module holds in memory. A change that was not saved does not show up here.
    std::unique_ptr<TMetaRepository> stored(FKind->CreateRepository(nullptr));
    stored->SetRootKey(HKEY_CURRENT_USER);
    stored->SetKeyPath(FKind->GetRepositoryKey());
    EXPECT_TRUE(stored->Load()) << S(stored->LastError());
    QStringList list;
    for (int i = 0; i < stored->Databases()->Count(); ++i)
      list << stored->Databases()->GetItems(i)->Alias() + QLatin1Char('=') +
                  stored->Databases()->GetItems(i)->Name();
    // Sorting makes the result independent of the stored order; the tests sort a longer expected
    // list the same way before comparing.
    list.sort();
    return list;
  }

  // Opening returns no window, so it is looked up among the windows of the manager. The search
  // runs while Window is null, which is why a test that opens twice must have the first window
  // destroyed before it calls this again.
  TfmBaseDBManager *Open(TManagerDatabase *db) {
    ShowDBRegistrationManager(db);
    Process();
    for (int i = 0; i < FManager->Count() && !Window; ++i)
      Window = qobject_cast<TfmBaseDBManager *>(FManager->GetWindow(i));
    // An ASSERT cannot be used in a function that returns a value. A missing window therefore
    // comes back as null, and the callers wrap the call in ASSERT_TRUE.
    EXPECT_NE(Window, nullptr);
    if (Window)
      Window->resize(760, 520);
    return Window;
  }
  // Compares the name with its letter case and gives -1 when no row has it. Row numbers can change
  // when the list is read anew, so tests look them up again instead of keeping them.
  int RowOf(const QString &name) const {
    for (int i = 0; i < Window->DatabasesCount(); ++i)
      if (Window->Rows().Row(i).Name == name)
        return i;
    return -1;
  }
  // Takes the tree's node at the row's index, which holds as long as tree and rows are in step;
  // the first test compares their counts. A name without a row gives null.
  TTreeListNode *Node(const QString &name) const {
    const int row = RowOf(name);
    return row < 0 ? nullptr : Window->tlList()->Items(row);
  }
  // A missing row counts as not ticked. Where the difference matters, a test has to check the node
  // or the row as well.
  bool Ticked(const QString &name) const {
    TTreeListNode *node = Node(name);
    return node && node->Checked(Window->tlDatabasesIsReg()->Index());
  }
  // Brings the enabled states of the actions up to date on demand, so a test can check them at a
  // fixed point.
  void Update() {
    Window->UpdateActions();
    Process();
  }
  QStringList Servers() const {
    QStringList texts;
    for (int i = 0; i < Window->cbServers()->count(); ++i)
      texts << Window->cbServers()->itemText(i);
    return texts;
  }
  // Outside a running event loop, processEvents leaves deferred deletions waiting, so they are
  // sent explicitly. The checks that Window has become null after closing depend on this.
  static void Process() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  tessaly::test::MySqlServer Sandbox;
  QString WhyNot;
  TScriptedDialogs Dialogs;
  std::deque<QString> NewHostAnswers;
  // Sees the new-host dialog once it shows, before it is answered.
  std::function<void(TfmDbManNewHostF *)> InspectNewHost;
  // These three lists are filled by the links set in SetUp and keep growing during a test. A test
  // that goes through several rounds clears them itself where it counts per round.
  QStringList Unregistered;
  QStringList Registered;
  QStringList Bulk;
  // Becomes null by itself when the window is destroyed. Open and TearDown both rely on that to
  // tell a live window from a closed one.
  QPointer<TfmBaseDBManager> Window;

private:
  QTemporaryDir FRuntime;
  QByteArray FOldRuntime;
  // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole life
  // of the settings and repositories made in between.
  TRegistryFileScope FRegistry;
  TMyClassFactory FFactory;
  std::unique_ptr<TMyAppSettings> FSettings;
  std::unique_ptr<TDBDependTestServer> FKind;
  std::unique_ptr<TdmGlobal> FDm;
  std::unique_ptr<TWindowsManager> FManager;
};

} // namespace

TEST_F(DBManagerWindowTest, TheHostsDatabasesShowWithTheirMarksAndTheDroppedRegistration) {
  tessaly::test::ScratchDatabase kept(Sandbox);
  // No database of this name is created. A registration pointing at it looks to the window like
  // one whose database was dropped.
  const QString gone = kept.Name() + QStringLiteral("_dropped");
  TManagerDatabase *db = Register(QStringLiteral("kept"), kept.Name());
  Register(QStringLiteral("gone"), gone);
  ASSERT_TRUE(Open(db));
  Window->show();
  Process();
  // Two registrations share one address, so the host appears once, after the two fixed entries.
  EXPECT_EQ(Servers(),
            (QStringList{"(Select the server)", "(Register from new host)", HostCaption()}));
  ASSERT_TRUE(Window->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(S(Window->windowTitle()),
            S(QStringLiteral("Database Registration Manager - [%1]").arg(HostCaption())));
  EXPECT_EQ(Window->ManagerDatabase(), db);

  struct TExpected {
    QString Name;
    bool Ticked;
    QString Alias;
    int Image;
  };
  // One row for each kind: registered and present, registered but absent from the server, and
  // present but not registered. MySQL servers list information_schema by themselves, so the last
  // one needs no setup.
  for (const TExpected &e :
       {TExpected{kept.Name(), true, "kept", 0}, TExpected{gone, true, "gone", DeletedDBImage},
        TExpected{"information_schema", false, "", 0}}) {
    SCOPED_TRACE(S(e.Name));
    TTreeListNode *node = Node(e.Name);
    // Checked before use because the lines below dereference the node. It also keeps the expected
    // unticked state from passing merely because the row is missing.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Ticked(e.Name), e.Ticked);
    EXPECT_EQ(node->Texts(Window->tlDatabasesRegWithAlias()->Index()), e.Alias);
    EXPECT_EQ(node->ImageIndex(), e.Image);
  }
  EXPECT_EQ(Window->tlList()->Count(), Window->DatabasesCount());
  Update();
  // Nothing is marked yet, so there is nothing to apply, although the dropped registration is
  // already shown.
  EXPECT_FALSE(Window->aApplyChange()->isEnabled());
  EXPECT_TRUE(Window->aCheckAll()->isEnabled());
  EXPECT_TRUE(Window->aUncheckDeletedDB()->isEnabled());
  EXPECT_FALSE(Window->aAdd()->isVisible());
  EXPECT_FALSE(Window->pbProgress()->isVisible());

  // "Uncheck Deleted DB" clears exactly the dropped one and marks it.
  Window->aUncheckDeletedDB()->trigger();
  Update();
  // Goes over the whole list, so a mark set on a wrong row fails the test just like a missing mark
  // on the dropped one.
  for (int i = 0; i < Window->DatabasesCount(); ++i)
    EXPECT_EQ(Window->GetDBAction(i), i == RowOf(gone) ? dbaRemove : dbaNone) << i;
  EXPECT_FALSE(Ticked(gone));
  EXPECT_TRUE(Ticked(kept.Name()));
  EXPECT_TRUE(Window->aApplyChange()->isEnabled());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(Window, QStringLiteral("DBManager")));

  // Leaving the host leaves its marks: nothing is left to apply.
  Window->cbServers()->setCurrentIndex(0);
  Update();
  EXPECT_FALSE(Window->IsHostActive());
  EXPECT_EQ(Window->DatabasesCount(), 0);
  EXPECT_EQ(Window->tlList()->Count(), 0);
  EXPECT_FALSE(Window->aApplyChange()->isEnabled());
  EXPECT_FALSE(Window->aCheckAll()->isEnabled());
  EXPECT_EQ(S(Window->windowTitle()), "Database Registration Manager - [(Select the server)]");
}

TEST_F(DBManagerWindowTest, ApplyRegistersTheTickedUnregistersTheClearedAndSavesOnce) {
  tessaly::test::ScratchDatabase kept(Sandbox), fresh(Sandbox), again(Sandbox);
  const QString gone = kept.Name() + QStringLiteral("_dropped");
  TManagerDatabase *db = Register(QStringLiteral("kept"), kept.Name());
  Register(QStringLiteral("gone"), gone);
  // The template alias of "fresh" is taken by a registration elsewhere.
  const QString templ = MakeTemplateAlias(Sandbox.Host, Port(), fresh.Name());
  // Port "1" puts this registration on another host, so it makes no row here. Its alias is taken
  // all the same, which is why "fresh" is expected to become the template alias followed by "(1)".
  Register(templ, QStringLiteral("elsewhere"), QStringLiteral("1"));
  // Told apart only by letter case: ticked, but without alias.
  Register(QStringLiteral("upper"), again.Name().toUpper());
  ASSERT_TRUE(Open(db));
  Window->show();
  Process();
  ASSERT_TRUE(Window->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  EXPECT_TRUE(Ticked(again.Name()));
  // Column 1 holds the alias. The row counts as registered, yet the alias stays empty because the
  // names match only when letter case is ignored.
  EXPECT_EQ(Node(again.Name())->Texts(1), QString());

  // Another instance's channel, which counts what it is told.
  QLocalServer otherInstance;
  // The channel has to listen before the changes are applied, or the notice of the save would find
  // nobody.
  ASSERT_TRUE(otherInstance.listen(InstanceChannelFolder() + QStringLiteral("/sync-1")));
  int heard = 0;
  QObject::connect(&otherInstance, &QLocalServer::newConnection, [&] {
    QLocalSocket *peer = otherInstance.nextPendingConnection();
    // The comparison is made before the addition, so heard grows by 1 when the bytes are exactly
    // the notice and by 0 for anything else.
    QObject::connect(peer, &QLocalSocket::readyRead,
                     [&heard, peer] { heard += peer->readAll() == TRegistrationSync::Message(); });
  });

  // The keyboard ticks "fresh"; the mouse's way is the tree list's own.
  Window->tlList()->setFocus();
  // The Space key acts on the focused node, so both the list's focus and its focused node are set
  // first.
  Window->tlList()->SetFocusedNode(Node(fresh.Name()));
  QTest::keyClick(Window->tlList(), Qt::Key_Space);
  EXPECT_TRUE(Ticked(fresh.Name()));
  EXPECT_EQ(Window->GetDBAction(RowOf(fresh.Name())), dbaAdd);
  // Adds the second kind of change: now one row is to be registered and one to be unregistered,
  // and a single apply has to do both.
  Window->aUncheckDeletedDB()->trigger();
  Update();
  ASSERT_TRUE(Window->aApplyChange()->isEnabled());
  Window->aApplyChange()->trigger();
  Process();

  // The unchanged ticked rows, "kept" and "upper", appear in neither list, so applying touches
  // just the rows with a mark.
  EXPECT_EQ(Unregistered, QStringList{"gone"});
  EXPECT_EQ(S(Registered.join('|')), S(templ + QStringLiteral("(1)")));
  // The notice of changed registrations falls between begin and end of the bulk work, and once for
  // the two changes together.
  EXPECT_EQ(Bulk, (QStringList{"begin", "changed", "end"}));
  QElapsedTimer wait;
  wait.start();
  // The notice comes over a local socket and is delivered by the event loop, so waiting means
  // pumping events, for five seconds at the longest.
  while (heard < 1 && wait.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(heard, 1); // one save, one notice
  // Four registrations before, one removed and one added, so four are stored. The one on port "1"
  // keeps its plain alias beside the new one with "(1)".
  QStringList expected{"kept=" + kept.Name(), templ + "=elsewhere", templ + "(1)=" + fresh.Name(),
                       "upper=" + again.Name().toUpper()};
  expected.sort();
  EXPECT_EQ(S(StoredRegistrations().join('|')), S(expected.join('|')));
  TManagerDatabase *added = Databases()->FindByAlias(templ + QStringLiteral("(1)"), true);
  ASSERT_NE(added, nullptr);
  // The new registration takes address and login from the host it was ticked on; the test enters
  // none of them for it.
  EXPECT_EQ(added->Host(), Sandbox.Host);
  EXPECT_EQ(added->Port(), Port());
  EXPECT_EQ(added->Login(), Sandbox.User);

  // The list anew: the dropped one is gone, "fresh" shows its alias, nothing pending.
  EXPECT_EQ(RowOf(gone), -1);
  EXPECT_EQ(Node(fresh.Name())->Texts(1), templ + QStringLiteral("(1)"));
  EXPECT_FALSE(Window->Modified());
  EXPECT_EQ(Window->sbStatusBar()->PanelText(1), QStringLiteral("Done"));
  EXPECT_FALSE(Window->pbProgress()->isVisible());
  Update();
  EXPECT_FALSE(Window->aApplyChange()->isEnabled());
}

// On a host reached through the SSH or the HTTP tunnel, the ticked databases
// are registered through that tunnel (they were registered as direct ones,
// under the direct host of the same address), and the registrations of the
// direct host are not taken for the tunnel host's own.
TEST_F(DBManagerWindowTest, TheTickedDatabasesOfATunnelHostAreRegisteredThroughItsTunnel) {
  // This macro and the next one supply the tunnel's details under the given names, ssh and url,
  // which are used below.
  TESSALY_REQUIRE_SSHD(ssh);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  // The sandbox sshd's host key is known.
  QTemporaryDir sshDir;
  {
    QFile hostKey(ssh.HostKeyFile);
    ASSERT_TRUE(hostKey.open(QIODevice::ReadOnly));
    // The key file holds the key type, the key and perhaps a comment, separated by spaces. The
    // first two parts are enough for a known_hosts line.
    const QList<QByteArray> key = hostKey.readAll().trimmed().split(' ');
    QFile known(sshDir.filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(known.open(QIODevice::WriteOnly));
    // OpenSSH writes a host with a port of its own as "[host]:port", followed by key type and key.
    // The server is looked up under that form.
    known.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " + key.value(0) +
                " " + key.value(1) + "\n");
    const QString engineKey = QStringLiteral("Software\\TessalyTest\\DBManagerSSH");
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(engineKey, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), known.fileName());
    // The engine gets the registry key where the path of the known_hosts file was just written, so
    // this call has to follow the writing.
    SSHInitEngine(HKEY_CURRENT_USER, engineKey);
  }
  // A guard frees the sessions even when an ASSERT leaves the test early.
  const auto freeSessions = qScopeGuard([] { SshFreeSessions(); });
  tessaly::test::ScratchDatabase kept(Sandbox), direct(Sandbox), fresh(Sandbox);
  // A direct registration of the same address.
  Register(QStringLiteral("direct"), direct.Name());
  // The registration of the first round stays for the second, so the HTTP host has to be told
  // apart from the SSH host as well as from the direct one, although the three share one address
  // and port.
  for (const TDBConnectionType type : {dbctSSH, dbctHTTP}) {
    SCOPED_TRACE(type == dbctSSH ? "ssh" : "http");
    auto *db = qobject_cast<TMyDatabase *>(Register(
        type == dbctSSH ? QStringLiteral("via ssh") : QStringLiteral("via http"), kept.Name()));
    ASSERT_NE(db, nullptr);
    if (type == dbctSSH) {
      db->SetSSHEnabled(true);
      db->SetSSHHost(ssh.Host);
      db->SetSSHPort(ssh.Port);
      db->SetSSHLogin(ssh.User);
      db->SetSSHPassword(ssh.Password);
    } else {
      db->SetHttpProxyEnable(true);
      db->SetHttpProxy(url);
    }
    // Connected before the window opens, so the tunnel is known to work before the window is
    // judged.
    ASSERT_TRUE(db->Connect()) << S(Dialogs.Shown.join('\n'));
    ASSERT_TRUE(Open(db));
    Window->show();
    Process();
    ASSERT_TRUE(Window->IsHostActive()) << S(Dialogs.Shown.join('\n'));
    EXPECT_TRUE(Ticked(kept.Name()));
    // Three hosts have the same address, so the alias shows that the tick comes from this tunnel's
    // registration.
    EXPECT_EQ(Node(kept.Name())->Texts(Window->tlDatabasesRegWithAlias()->Index()), db->Alias());
    // The database is on the server and is registered, but for the direct host, so its row here is
    // not ticked.
    EXPECT_FALSE(Ticked(direct.Name()));
    Window->tlList()->setFocus();
    Window->tlList()->SetFocusedNode(Node(fresh.Name()));
    QTest::keyClick(Window->tlList(), Qt::Key_Space);
    ASSERT_EQ(Window->GetDBAction(RowOf(fresh.Name())), dbaAdd);
    // The list still holds the alias from the previous round; without clearing it the size check
    // below would see 2 in the second one.
    Registered.clear();
    Window->aApplyChange()->trigger();
    Process();
    ASSERT_EQ(Registered.size(), 1);
    auto *added = qobject_cast<TMyDatabase *>(Databases()->FindByAlias(Registered[0], true));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name(), fresh.Name());
    EXPECT_EQ(added->DBConnectionType(), type);
    if (type == dbctSSH) {
      EXPECT_EQ(added->SSHHost(), ssh.Host);
      EXPECT_EQ(added->SSHPort(), ssh.Port);
      EXPECT_EQ(added->SSHLogin(), ssh.User);
      EXPECT_TRUE(added->SSHPassword() == ssh.Password); // not shown
    } else {
      EXPECT_EQ(added->HttpProxy(), url);
    }
    // It connects through the tunnel, and the list shows it as the host's own.
    EXPECT_TRUE(added->Connect());
    EXPECT_EQ(Node(fresh.Name())->Texts(Window->tlDatabasesRegWithAlias()->Index()),
              added->Alias());
    added->Disconnect();
    // Open searches for a window just when Window is null, so this one has to be gone before the
    // next round.
    Window->Free();
    Process();
    // The next registration of the same database is its own.
    Databases()->Delete(Databases()->IndexOf(added));
  }
}

TEST_F(DBManagerWindowTest, ClosingWithPendingMarksAsksOnceAndNoDropsThem) {
  tessaly::test::ScratchDatabase kept(Sandbox), fresh(Sandbox);
  TManagerDatabase *db = Register(QStringLiteral("kept"), kept.Name());
  // "No" comes first so that the count of registrations tells the answers apart: 0 after "No",
  // then 1 after "Yes". With "Yes" first, "fresh" would already be registered in the second round.
  for (int answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
    ASSERT_TRUE(Open(db));
    Window->show();
    Process();
    ASSERT_TRUE(Window->IsHostActive());
    Window->tlList()->ToggleCheck(Node(fresh.Name()));
    ASSERT_TRUE(Window->Modified());
    // Clearing here makes the comparison below an exact one: a second question on closing would
    // lengthen the list and fail it.
    Dialogs.Shown.clear();
    Dialogs.Answers = {answer};
    EXPECT_TRUE(Window->close());
    Process();
    EXPECT_EQ(Dialogs.Shown, QStringList{"Do you wish to apply the changes?"});
    EXPECT_EQ(Window, nullptr); // closed and freed
    EXPECT_EQ(Registered.size(), answer == mrYes ? 1 : 0);
  }
  // "kept" and the "fresh" from the "Yes" round.
  EXPECT_EQ(StoredRegistrations().size(), 2);
}

TEST_F(DBManagerWindowTest, TheNewHostDialogOpensInTheHostAndTabWalksDownToTheButtons) {
  ASSERT_TRUE(Open(nullptr));
  Window->show();
  Process();
  QString opened;
  QStringList walk;
  InspectNewHost = [&](TfmDbManNewHostF *dialog) {
    opened = dialog->focusWidget() ? dialog->focusWidget()->objectName() : "<none>";
    // The focus at opening has been noted already. It is set again so that the walk starts at a
    // known place, even if the dialog opened elsewhere.
    dialog->edHost()->setFocus();
    // Five controls take part, so the sixth entry shows that Tab wraps round to the host field.
    for (int i = 0; i < 6; ++i) {
      QWidget *w = dialog->focusWidget();
      walk << (w ? w->objectName() : QStringLiteral("<none>"));
      if (w)
        QTest::keyClick(w, Qt::Key_Tab);
    }
  };
  NewHostAnswers = {QString()};
  // Index 1 is "(Register from new host)"; choosing it opens the dialog, which the empty answer
  // cancels.
  Window->cbServers()->setCurrentIndex(1);
  Process();
  EXPECT_EQ(Dialogs.Shown, QStringList{"Connect to New Host"});
  EXPECT_EQ(S(opened), "edHost");
  EXPECT_EQ(S(walk.join(' ')), "edHost sePort buOK buCancel buHelp edHost");
}

TEST_F(DBManagerWindowTest, ANewHostIsAskedForAndAfterApplyItIsARegisteredHost) {
  tessaly::test::ScratchDatabase kept(Sandbox);
  ASSERT_TRUE(Open(nullptr));
  Window->show();
  Process();
  // Without a registration there is no host to list, so just the two fixed entries are there.
  EXPECT_EQ(Servers(), (QStringList{"(Select the server)", "(Register from new host)"}));
  // Cancelled: back to the first entry without a connection.
  NewHostAnswers = {QString()};
  Window->cbServers()->setCurrentIndex(1);
  Process();
  EXPECT_EQ(Dialogs.Shown, QStringList{"Connect to New Host"});
  EXPECT_EQ(Window->cbServers()->currentIndex(), 0);
  EXPECT_EQ(Window->NewHost(), nullptr);
  EXPECT_FALSE(Window->IsHostActive());

  // Nothing registered knows the login: the user is asked for it.
  int asked = 0;
  // Stands in for the login prompt and counts its calls, so the test can check that the user is
  // asked exactly once.
  SetHostLoginPromptHook([&](THost *, QString &login, QString &password) {
    ++asked;
    login = Sandbox.User;
    password = Sandbox.Password;
    return true;
  });
  NewHostAnswers = {Sandbox.Host};
  Window->cbServers()->setCurrentIndex(1);
  Process();
  ASSERT_NE(Window->NewHost(), nullptr);
  ASSERT_TRUE(Window->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(asked, 1);
  // Until the changes are applied, the host on view is the temporary one the window made for the
  // dialog's answer.
  EXPECT_EQ(Window->Host(), Window->NewHost());
  EXPECT_EQ(S(Window->windowTitle()),
            S(QStringLiteral("Database Registration Manager - [%1]").arg(HostCaption())));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(Window, QStringLiteral("DBManagerNewHost")));
  ASSERT_NE(Node(kept.Name()), nullptr);
  Window->tlList()->ToggleCheck(Node(kept.Name()));
  Window->aApplyChange()->trigger();
  Process();

  // The new host is a registered one now, and the window is on it.
  EXPECT_EQ(Window->NewHost(), nullptr);
  EXPECT_EQ(Servers(),
            (QStringList{"(Select the server)", "(Register from new host)", HostCaption()}));
  EXPECT_EQ(Window->cbServers()->currentText(), HostCaption());
  EXPECT_TRUE(Window->IsHostActive());
  EXPECT_TRUE(Ticked(kept.Name()));
  const QString alias = MakeTemplateAlias(Sandbox.Host, Port(), kept.Name());
  // Exactly one registration is stored, under the template alias, since the test gives no alias of
  // its own.
  EXPECT_EQ(StoredRegistrations(), QStringList{alias + QLatin1Char('=') + kept.Name()});
  // The login typed at the prompt has gone into the registration.
  EXPECT_EQ(Databases()->GetItems(0)->Login(), Sandbox.User);
}

TEST_F(DBManagerWindowTest, OnlyATickedUnchangedRowOpensItsRegistration) {
  tessaly::test::ScratchDatabase kept(Sandbox), fresh(Sandbox);
  TManagerDatabase *db = Register(QStringLiteral("kept"), kept.Name());
  QList<TManagerDatabase *> edited;
  // Stands in for the registration editor: it records what it was given, renames it and returns
  // true, so the refreshed list has something new to show.
  FrameExplorerLinks().EditRegistration = [&](TManagerDatabase *registered) {
    edited << registered;
    registered->SetAlias(QStringLiteral("renamed"));
    return true;
  };
  ASSERT_TRUE(Open(db));
  Window->show();
  Process();
  ASSERT_TRUE(Window->IsHostActive());
  Window->tlDatabasesDblClick(Node(fresh.Name())); // not registered
  EXPECT_TRUE(edited.isEmpty());
  Window->tlDatabasesDblClick(Node(kept.Name()));
  EXPECT_EQ(edited, QList<TManagerDatabase *>{db});
  // The list was refreshed with the new alias.
  EXPECT_EQ(Node(kept.Name())->Texts(1), QStringLiteral("renamed"));
  // A row changed since the refresh does nothing.
  Window->tlList()->ToggleCheck(Node(kept.Name()));
  // Two toggles bring the tick back to where it was, yet the row counts as changed and the double
  // click no longer opens the registration.
  Window->tlList()->ToggleCheck(Node(kept.Name()));
  Window->tlDatabasesDblClick(Node(kept.Name()));
  EXPECT_EQ(edited.size(), 1);
  // An answer is kept ready in case the window asks about its changed row while TearDown takes it
  // away.
  Dialogs.Answers = {mrNo};
}

TEST_F(DBManagerWindowTest, AServerListThatCannotBeReadIsReportedAndTheRowsStay) {
  tessaly::test::ScratchDatabase kept(Sandbox), fresh(Sandbox);
  // A login of this test alone, which the server takes away below.
  const QString user = kept.Name().left(24);
  // Returns the error text of the statement, so an empty string means success.
  auto sql = [&](const QString &text) { return S(tessaly::test::ExecOnSandbox(Sandbox, text)); };
  ASSERT_EQ(sql(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'pw'").arg(user)), "");
  ASSERT_EQ(sql(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(kept.Name(), user)), "");
  // Removes the account even when an ASSERT ends the test early. IF EXISTS is needed because the
  // normal course has dropped it already. Declared after sql, the object is destroyed before the
  // lambda it calls.
  struct TDropUser {
    std::function<void()> Drop;
    ~TDropUser() { Drop(); }
  } dropUser{[&] { sql(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(user)); }};
  TManagerDatabase *db = Register(QStringLiteral("kept"), kept.Name());
  db->SetLogin(user);
  db->SetPassword(QStringLiteral("pw"));
  ASSERT_TRUE(Open(db));
  Window->show();
  Process();
  ASSERT_TRUE(Window->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  ASSERT_NE(Node(QStringLiteral("information_schema")), nullptr);
  // Leaves a pending mark, so the test can see whether a failed refresh keeps marks as well as
  // rows.
  Window->tlList()->ToggleCheck(Node(QStringLiteral("information_schema")));
  const int rows = Window->DatabasesCount();
  // The server ends the window's connection and no longer knows its login.
  auto *host = qobject_cast<TMyHost *>(Window->Host());
  ASSERT_NE(host, nullptr);
  // The id is read over the window's own session, since CONNECTION_ID() names the connection that
  // asks. This has to happen before the account and the connection are taken away.
  const QString id =
      host->Session().ReadRows(QStringLiteral("SELECT CONNECTION_ID()")).Rows.value(0).value(0);
  // The account goes before the connection. Were the KILL first, a reconnect could still log in
  // and the refresh might succeed.
  ASSERT_EQ(sql(QStringLiteral("DROP USER '%1'@'%'").arg(user)), "");
  ASSERT_EQ(sql(QStringLiteral("KILL ") + id), "");
  Dialogs.Shown.clear();
  Window->aRefresh()->trigger();
  Process();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  // Just the window's own sentence is compared; what follows it is the error text, which depends
  // on how the connection failed.
  EXPECT_TRUE(
      Dialogs.Shown[0].startsWith(QStringLiteral("Can't obtain database list from the server.\n")))
      << S(Dialogs.Shown[0]);
  EXPECT_EQ(Window->DatabasesCount(), rows);
  EXPECT_EQ(Window->tlList()->Count(), rows);
  EXPECT_TRUE(Ticked(QStringLiteral("information_schema")));
  // The mark set before the failure is still pending, so the user loses no choice to a refresh
  // that could not be done.
  EXPECT_EQ(Window->GetDBAction(RowOf(QStringLiteral("information_schema"))), dbaAdd);
  Dialogs.Answers = {mrNo};
}
