// The database and host login dialogs, driven through their controls, and
// the host login's connection test against the sandbox server, directly,
// through the sandbox sshd and through the tunnel script.

#include "tests/registration/RegistrationTestSupport.h"
#include "tests/support/AccessibleToggle.h"

#include "appcore/BaseServer.h"
#include "appcore/RegistrationRules.h"
#include "appcore/ServerKindPrompts.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/PageControl.h"
#include "shell/MainEntryPoints.h"
#include "shell/ConnectionWait.h"
#include "shell/OkCancelFr.h"
#include "registration/BaseHostLoginF.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/ConnectSSHFm.h"
#include "registration/ConnectionWork.h"
#include "registration/DatabaseLoginF.h"
#include "registration/LoadConnectInfoFm.h"
#include "registration/MyHostLoginF.h"
#include "registration/RegistrationWindows.h"

#include <QCryptographicHash>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

using tessaly::test::MySqlServer;
using tessaly::test::SshServer;

namespace {

class DatabaseLogin : public RegistrationTest {};

// The login prompts as the program has them: the registration windows fill
// the main window's entries, which the main window makes the model's hooks.
class DatabaseLoginPrompt : public DatabaseLogin {
protected:
  void SetUp() override {
    DatabaseLogin::SetUp();
    RegisterRegistrationWindows();
    SetDatabaseLoginPromptHook(MainEntryPoints().DatabaseLoginPrompt);
    SetHostLoginPromptHook(MainEntryPoints().HostLoginPrompt);
  }
  void TearDown() override {
    SetDatabaseLoginPromptHook({});
    SetHostLoginPromptHook({});
    UnregisterRegistrationWindows();
    DatabaseLogin::TearDown();
  }
};

TEST_F(DatabaseLogin, IsLowerWithoutSshAndNeverShowsAGivenPassword) {
  const struct {
    bool ssh;
    int height;
  } cases[] = {{false, 130}, {true, 179}};
  for (const auto &c : cases) {
    auto *dialog = CreateForm<TfmDatabaseLogin>();
    QString login = QStringLiteral("app"), password = QStringLiteral("secret");
    QString sshLogin = QStringLiteral("tunnel"), sshPassword = QStringLiteral("ssh-secret");
    bool shownEmpty = false, sshShown = false;
    QSize size;
    const bool ok = RunModal(
        dialog,
        [&] {
          shownEmpty = dialog->edPassword()->text().isEmpty() &&
                       dialog->edLogin()->text() == QLatin1String("app");
          sshShown = dialog->edSSHLogin()->isVisible();
          size = dialog->size();
          dialog->edPassword()->setText(QStringLiteral("typed"));
          dialog->edSSHPassword()->setText(QStringLiteral("typed-ssh"));
          dialog->OkCancel()->buOK()->click();
        },
        [&] {
          return dialog->Execute(QStringLiteral("shop"), c.ssh, login, password, sshLogin,
                                 sshPassword);
        });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(shownEmpty);
    EXPECT_EQ(sshShown, c.ssh);
    EXPECT_EQ(size, QSize(320, c.height));
    EXPECT_EQ(S(dialog->laDatabaseName()->text()), "shop");
    EXPECT_EQ(S(password), "typed");
    // the SSH values are taken only when the SSH boxes were shown
    EXPECT_EQ(S(sshPassword), c.ssh ? "typed-ssh" : "ssh-secret");
    dialog->Free();
  }
}

TEST_F(DatabaseLogin, CancelAnswersFalseAndKeepsEveryValue) {
  TMyDatabase *db = Register(QStringLiteral("shop"));
  db->SetLogin(QStringLiteral("app"));
  db->SetPassword(QStringLiteral("secret"));
  db->SetSSHEnabled(true);
  db->SetSSHLogin(QStringLiteral("tunnel"));
  db->SetSSHPassword(QStringLiteral("ssh-secret"));
  QTimer::singleShot(0, [] {
    auto *dialog = qobject_cast<TfmDatabaseLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->edSSHLogin()->isVisible());
    EXPECT_EQ(S(dialog->edSSHLogin()->text()), "tunnel");
    dialog->edLogin()->setText(QStringLiteral("other"));
    dialog->OkCancel()->buCancel()->click();
  });
  EXPECT_FALSE(PromptDatabaseLogin(db));
  EXPECT_EQ(S(db->Login()), "app");
  EXPECT_EQ(S(db->Password()), "secret");
  EXPECT_EQ(S(db->SSHLogin()), "tunnel");
  EXPECT_EQ(S(db->SSHPassword()), "ssh-secret");
}

TEST_F(DatabaseLogin, ADatabaseTypeNamesTheLabelAndTheCaption) {
  auto *dialog = CreateForm<TfmDatabaseLogin>();
  dialog->Prepare(QStringLiteral("sales"), false, QStringLiteral("u"), QString(), QString(),
                  QStringLiteral("Report"));
  EXPECT_EQ(S(dialog->laDatabase()->text()), "Report");
  EXPECT_EQ(S(dialog->windowTitle()), "Report Login");
  dialog->Free();
}

TEST_F(DatabaseLoginPrompt, LogsARegistrationIn) {
  TESSALY_REQUIRE_MYSQL(server);
  TMyDatabase *db = Register(QStringLiteral("prompted"), QStringLiteral("mysql"));
  PointAt(db, server);
  db->SetPassword(QString());
  db->SetLoginPrompt(true);
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<TfmDatabaseLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->edSSHLogin()->isVisible());
    dialog->edPassword()->setText(server.Password);
    dialog->OkCancel()->buOK()->click();
  });
  EXPECT_TRUE(db->Connect());
  EXPECT_TRUE(db->Active());
  db->Disconnect();
}

TEST_F(DatabaseLoginPrompt, LogsInThroughSshWithAKey) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  TrustSandboxSsh(ssh);
  const QString key = FDir.filePath(QStringLiteral("id_ed25519"));
  QProcess keygen;
  keygen.start(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", key});
  ASSERT_TRUE(keygen.waitForFinished());
  QString why;
  ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, key + QStringLiteral(".pub"), why))
      << S(why);
  TMyDatabase *db = Register(QStringLiteral("through ssh"), QStringLiteral("mysql"));
  PointAt(db, server);
  db->SetPassword(QStringLiteral("stored, never shown"));
  db->SetLoginPrompt(true);
  db->SetSSHEnabled(true);
  db->SetSSHHost(ssh.Host);
  db->SetSSHPort(ssh.Port);
  db->SetSSHLogin(QStringLiteral("someone"));
  db->SetSSHUseKeyFile(true);
  db->SetSSHKeyFile(key);
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<TfmDatabaseLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->edSSHLogin()->isVisible());
    EXPECT_EQ(dialog->height(), 179);
    EXPECT_TRUE(dialog->edPassword()->text().isEmpty());
    EXPECT_EQ(S(dialog->edSSHLogin()->text()), "someone");
    dialog->edPassword()->setText(server.Password);
    dialog->edSSHLogin()->setText(ssh.User);
    dialog->OkCancel()->buOK()->click();
  });
  EXPECT_TRUE(db->Connect());
  EXPECT_TRUE(db->Active());
  EXPECT_EQ(S(db->SSHLogin()), S(ssh.User));
  db->Disconnect();
}

// A connect that waits for its server off the window's thread, as the
// waiting panel runs it, and comes to a login not asked yet (the database's,
// the host's, the SSH server's) gets the login box on the window's thread: a
// box made and run on the connect's own thread can bring the program down.
TEST_F(DatabaseLoginPrompt, ALoginAskedOffTheWindowsThreadIsAskedOnIt) {
  TESSALY_REQUIRE_MYSQL(server);
  auto onWindowsThread = [] {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
  };
  ASSERT_NE(GetServerKind(), nullptr);
  QList<bool> asked;
  // The user gives the password in the box that comes up.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      if (!w->isVisible())
        continue;
      if (auto *box = qobject_cast<TfmDatabaseLogin *>(w)) {
        asked << (box->thread() == QCoreApplication::instance()->thread());
        box->edPassword()->setText(server.Password);
        box->OkCancel()->buOK()->click();
      } else if (auto *box = qobject_cast<TfmBaseHostLogin *>(w)) {
        asked << (box->thread() == QCoreApplication::instance()->thread());
        box->edPassword()->setText(server.Password);
        box->OkCancel()->buOK()->click();
      }
    }
  });
  answer.start(10);
  const TServerKindPrompts saved = ServerKindPrompts();
  auto restore = qScopeGuard([saved] { ServerKindPrompts() = saved; });
  ServerKindPrompts().SSHLogin = [&](const QString &, QString &user, QString &) {
    asked << onWindowsThread();
    user = QStringLiteral("someone");
    return true;
  };
  QWidget window;
  window.resize(400, 300);
  window.show();
  TMyDatabase *db = Register(QStringLiteral("asked off the thread"), QStringLiteral("mysql"));
  PointAt(db, server);
  db->SetPassword(QString());
  db->SetLoginPrompt(true);
  TMyDatabase settings;
  PointAt(&settings, server);
  std::unique_ptr<TServObjHost> host = settings.CreateHostObject();
  settings.PrepareHostInfo(host.get());
  host->SetPassword(QString());
  host->SetLoginPrompt(true);
  TMyDatabase *d = db;
  THost *h = host.get();
  struct TCase {
    const char *What;
    std::function<void()> Work;
  };
  const TCase cases[] = {
      {"database", [d] { d->Connect(); }},
      {"host", [h] { h->Connect(); }},
      {"SSH",
       [] {
         QString user, password;
         bool given = false;
         GetServerKind()->GetSSHLoginPrompt(QStringLiteral("gw"), user, password, given);
         if (!given || user != QLatin1String("someone"))
           throw Exception(QStringLiteral("no SSH login"));
       }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    asked.clear();
    std::exception_ptr error;
    ASSERT_TRUE(RunConnectionWork(&window, c.Work, error));
    EXPECT_EQ(asked, QList<bool>{true});
    EXPECT_FALSE(error) << S(ErrorMessageOf(error));
  }
  EXPECT_TRUE(db->Active());
  EXPECT_TRUE(host->Active());
  db->Disconnect();
  host->Disconnect();
}

class HostLogin : public RegistrationTest {
protected:
  // A host of the sandbox server as the host windows would have it.
  std::unique_ptr<TServObjHost> SandboxHost(const MySqlServer &server) {
    TMyDatabase settings;
    PointAt(&settings, server);
    std::unique_ptr<TServObjHost> host = settings.CreateHostObject();
    settings.PrepareHostInfo(host.get());
    return host;
  }
  // Runs Test Connection in a host login for the host and answers the
  // message boxes; the dialog is then cancelled.
  void TestConnection(THost *host, const std::function<void(TfmMyHostLogin *)> &fill,
                      TMessageAnswers &answers) {
    auto *dialog = CreateForm<TfmMyHostLogin>();
    const bool ok = RunModal(
        dialog,
        [&] {
          fill(dialog);
          ASSERT_TRUE(dialog->aTestConnection()->isEnabled());
          dialog->buTestConnect()->click();
          dialog->OkCancel()->buCancel()->click();
        },
        [&] { return dialog->Execute(host); });
    EXPECT_FALSE(ok);
    dialog->Free();
  }
};

TEST_F(HostLogin, OkAndTestNeedAUserAndAReadyTunnel) {
  auto *dialog = CreateForm<TfmMyHostLogin>();
  dialog->AfterConstruction();
  EXPECT_EQ(dialog->cbClientCharset()->itemText(0), QStringLiteral("DEFAULT"));
  dialog->edLogin()->setText(QStringLiteral(" "));
  EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled());
  EXPECT_FALSE(dialog->aTestConnection()->isEnabled());
  dialog->edLogin()->setText(QStringLiteral("root"));
  EXPECT_TRUE(dialog->OkCancel()->buOK()->isEnabled());
  dialog->cbSSHTunneling()->click();
  dialog->frmConnectSSH()->cbSSHHost()->setEditText(QString());
  EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled());
  dialog->frmConnectSSH()->cbSSHHost()->setEditText(QStringLiteral("gateway"));
  EXPECT_TRUE(dialog->OkCancel()->buOK()->isEnabled());
  // one tunnel at most
  dialog->cbHTTPTunneling()->click();
  EXPECT_FALSE(dialog->cbSSHTunneling()->isChecked());
  EXPECT_FALSE(dialog->frmConnectSSH()->isEnabled());
  EXPECT_TRUE(dialog->frmConnectHTTP()->isEnabled());
  dialog->cbSSHTunneling()->click();
  EXPECT_FALSE(dialog->cbHTTPTunneling()->isChecked());
  dialog->Free();
}

// Assistive technology toggles the tunnel boxes without a click: the page
// follows the box as it does for a click, and one tunnel puts out the other.
TEST_F(HostLogin, ATunnelBoxToggledWithoutAClickSetsItsPage) {
  auto *dialog = CreateForm<TfmMyHostLogin>();
  dialog->AfterConstruction();
  dialog->edLogin()->setText(QStringLiteral("root"));
  ASSERT_FALSE(dialog->frmConnectSSH()->isEnabled());
  ASSERT_TRUE(tessaly::test::AccessibleToggle(dialog->cbSSHTunneling()));
  EXPECT_TRUE(dialog->cbSSHTunneling()->isChecked());
  EXPECT_TRUE(dialog->frmConnectSSH()->isEnabled());
  dialog->frmConnectSSH()->cbSSHHost()->setEditText(QString());
  EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled());
  ASSERT_TRUE(tessaly::test::AccessibleToggle(dialog->cbHTTPTunneling()));
  EXPECT_FALSE(dialog->cbSSHTunneling()->isChecked());
  EXPECT_FALSE(dialog->frmConnectSSH()->isEnabled());
  EXPECT_TRUE(dialog->frmConnectHTTP()->isEnabled());
  ASSERT_TRUE(tessaly::test::AccessibleToggle(dialog->cbHTTPTunneling()));
  EXPECT_FALSE(dialog->frmConnectHTTP()->isEnabled());
  EXPECT_TRUE(dialog->OkCancel()->buOK()->isEnabled());
  dialog->Free();
}

TEST_F(HostLogin, OkWritesTheHostAndCancelLeavesIt) {
  TMyHost host;
  host.SetName(QStringLiteral("db.example"));
  host.SetPort(QStringLiteral("3307"));
  host.SetLogin(QStringLiteral("app"));
  host.SetClientEncoding(myctUtf8);
  for (const bool ok : {false, true}) {
    auto *dialog = CreateForm<TfmMyHostLogin>();
    QString caption;
    const bool result = RunModal(
        dialog,
        [&] {
          caption = dialog->laHostName()->text();
          EXPECT_EQ(S(dialog->cbClientCharset()->currentText()), "utf8");
          dialog->edLogin()->setText(QStringLiteral("admin"));
          dialog->cbHTTPTunneling()->click();
          dialog->frmConnectHTTP()->cbURL()->setEditText(
              QStringLiteral("https://web.example/t.php"));
          (ok ? dialog->OkCancel()->buOK() : dialog->OkCancel()->buCancel())->click();
        },
        [&] { return dialog->Execute(&host); });
    EXPECT_EQ(result, ok);
    EXPECT_EQ(S(caption), "db.example:3307");
    EXPECT_EQ(S(host.Login()), ok ? "admin" : "app");
    EXPECT_EQ(host.DBConnectionType(), ok ? dbctHTTP : dbctDirect);
    dialog->Free();
  }
  EXPECT_EQ(S(host.HttpProxy()), "https://web.example/t.php");
  EXPECT_EQ(host.ClientEncoding(), myctUtf8);
}

// OK in the login of a host without SSH put the SSH page's unused
// "localhost" at the top of the recent SSH hosts, ahead of the host the last
// SSH login used; through SSH its host goes first.
TEST_F(DatabaseLoginPrompt, OnlyAHostLoginThroughSshPutsItsHostFirstInTheRecentSshHosts) {
  SaveConnectMru(sMruSSHHosts, QStringLiteral("127.0.0.1"));
  const QStringList latest = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
  ASSERT_EQ(LoadConnectMru(sMruSSHHosts, true), latest);
  for (const bool ssh : {false, true}) {
    SCOPED_TRACE(ssh ? "through SSH" : "direct");
    TMyHost host;
    host.SetName(QStringLiteral("db.example"));
    host.SetLogin(QStringLiteral("app"));
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<TfmMyHostLogin *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = true;
      if (ssh) {
        dialog->cbSSHTunneling()->click();
        dialog->frmConnectSSH()->cbSSHHost()->setEditText(QStringLiteral("gateway"));
      }
      dialog->OkCancel()->buOK()->click();
    });
    // The login a host connect asks for.
    QString login, password;
    ASSERT_TRUE(MainEntryPoints().HostLoginPrompt);
    EXPECT_TRUE(MainEntryPoints().HostLoginPrompt(&host, login, password));
    EXPECT_TRUE(shown);
    EXPECT_EQ(S(LoadConnectMru(sMruSSHHosts, true).join(' ')),
              ssh ? "gateway 127.0.0.1 localhost" : "127.0.0.1 localhost");
  }
}

TEST_F(HostLogin, LoadConnectInfoTakesTheLoginOfARegistrationOfTheHost) {
  TMyDatabase *db = Register(QStringLiteral("shop"));
  db->SetHost(QStringLiteral("db.example"));
  db->SetLogin(QStringLiteral("shopper"));
  db->SetPassword(QStringLiteral("pw"));
  db->SetClientEncoding(myctLatin1);
  db->SetSSHEnabled(true);
  db->SetSSHHost(QStringLiteral("gateway"));
  TMyHost host;
  host.SetName(QStringLiteral("db.example"));
  host.SetPort(QStringLiteral("3306"));
  host.SetLogin(QStringLiteral("root"));
  host.SetSSHEnabled(true); // the host of "db.example (SSH)"
  auto *dialog = CreateForm<TfmMyHostLogin>();
  RunModal(
      dialog,
      [&] {
        QMenu *menu = dialog->fmLoadConnectInfo()->Menu();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(S(menu->actions().at(0)->text()), "shop [shop]");
        menu->actions().at(0)->trigger();
        EXPECT_EQ(S(dialog->edLogin()->text()), "shopper");
        EXPECT_EQ(S(dialog->edPassword()->text()), "pw");
        EXPECT_EQ(S(dialog->cbClientCharset()->currentText()), "latin1");
        EXPECT_TRUE(dialog->cbSSHTunneling()->isChecked());
        EXPECT_EQ(S(dialog->frmConnectSSH()->SSHHost()), "gateway");
        dialog->OkCancel()->buCancel()->click();
      },
      [&] { return dialog->Execute(&host); });
  EXPECT_EQ(S(host.Login()), "root");
  dialog->Free();
}

TEST_F(HostLogin, TestConnectionConnectsDirectlyAndLeavesTheHostAlone) {
  TESSALY_REQUIRE_MYSQL(server);
  std::unique_ptr<TServObjHost> host = SandboxHost(server);
  host->SetPassword(QStringLiteral("stored"));
  TMessageAnswers answers;
  TestConnection(
      host.get(), [&](TfmMyHostLogin *dialog) { dialog->edPassword()->setText(server.Password); },
      answers);
  EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Connected!")});
  EXPECT_EQ(S(host->Password()), "stored");
  EXPECT_FALSE(host->Active());

  // a failure is shown and the dialog stays with what was entered
  TMessageAnswers failed;
  TestConnection(
      host.get(), [&](TfmMyHostLogin *dialog) { dialog->edPassword()->setText("wrong"); }, failed);
  ASSERT_EQ(failed.Texts.size(), 1);
  EXPECT_TRUE(failed.Last().contains(QLatin1String("Access denied"))) << S(failed.Last());
}

TEST_F(HostLogin, TestConnectionThroughTheTunnelScript) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  std::unique_ptr<TServObjHost> host = SandboxHost(server);
  TMessageAnswers answers;
  TestConnection(
      host.get(),
      [&](TfmMyHostLogin *dialog) {
        dialog->cbHTTPTunneling()->click();
        dialog->frmConnectHTTP()->cbURL()->setEditText(url);
      },
      answers);
  EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Connected!")});
  EXPECT_EQ(host->DBConnectionType(), dbctDirect);
}

class HostLoginSsh : public HostLogin {
protected:
  void FillSsh(TfmMyHostLogin *dialog, const SshServer &ssh) {
    dialog->cbSSHTunneling()->click();
    dialog->frmConnectSSH()->cbSSHHost()->setEditText(ssh.Host);
    dialog->frmConnectSSH()->edSSHPort()->setValue(ssh.Port);
    dialog->frmConnectSSH()->edSSHLogin()->setText(ssh.User);
    dialog->frmConnectSSH()->edSSHPassword()->setText(ssh.Password);
  }
  QByteArray KnownHostsText() const {
    QFile f(KnownHosts());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(HostLoginSsh, AnUnknownKeyIsAskedAboutWithItsFingerprintAndThenTrusted) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  std::unique_ptr<TServObjHost> host = SandboxHost(server);
  TMessageAnswers answers;
  answers.Then(mrYes);
  TestConnection(
      host.get(), [&](TfmMyHostLogin *dialog) { FillSsh(dialog, ssh); }, answers);
  ASSERT_EQ(answers.Texts.size(), 2) << S(answers.Texts.join("|"));
  EXPECT_TRUE(answers.Texts.at(0).contains(QLatin1String("SHA256:"))) << S(answers.Texts.at(0));
  EXPECT_TRUE(answers.Texts.at(0).contains(QLatin1String("not known"))) << S(answers.Texts.at(0));
  EXPECT_EQ(S(answers.Texts.at(1)), "Connected!");
  EXPECT_TRUE(KnownHostsText().contains("[" + ssh.Host.toUtf8() + "]:"));
  EXPECT_EQ(host->DBConnectionType(), dbctDirect);

  // trusted now: no question the next time
  TMessageAnswers again;
  TestConnection(
      host.get(), [&](TfmMyHostLogin *dialog) { FillSsh(dialog, ssh); }, again);
  EXPECT_EQ(again.Texts, QStringList{QStringLiteral("Connected!")});
}

TEST_F(HostLoginSsh, AnUnknownKeyThatIsNotTrustedConnectsNothing) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  std::unique_ptr<TServObjHost> host = SandboxHost(server);
  TMessageAnswers answers;
  answers.Then(mrNo);
  TestConnection(
      host.get(), [&](TfmMyHostLogin *dialog) { FillSsh(dialog, ssh); }, answers);
  ASSERT_EQ(answers.Texts.size(), 2);
  EXPECT_TRUE(answers.Texts.at(1).contains(QLatin1String("not known"))) << S(answers.Texts.at(1));
  EXPECT_TRUE(KnownHostsText().isEmpty());
}

// A changed key is refused without a question; the error shows the known
// key's fingerprint beside the new one and says where the known one is to be
// removed to take the new one. It named the new key alone, and told to
// accept it with no word of how.
TEST_F(HostLoginSsh, AChangedKeyIsRefusedWithoutAQuestion) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  TrustSandboxSsh(ssh, true);
  const QByteArray before = KnownHostsText();
  // The known key's fingerprint as ssh-keygen -l gives it: SHA256 of the key.
  const QByteArray known =
      "SHA256:" +
      QCryptographicHash::hash(QByteArray::fromBase64(before.trimmed().split(' ').value(2)),
                               QCryptographicHash::Sha256)
          .toBase64(QByteArray::OmitTrailingEquals);
  std::unique_ptr<TServObjHost> host = SandboxHost(server);
  TMessageAnswers answers;
  answers.ShotName = QStringLiteral("ssh-changed-host-key");
  answers.Then(mrYes); // would trust, were it asked
  TestConnection(
      host.get(), [&](TfmMyHostLogin *dialog) { FillSsh(dialog, ssh); }, answers);
  ASSERT_EQ(answers.Texts.size(), 1) << S(answers.Texts.join("|"));
  const QString said = answers.Last();
  EXPECT_TRUE(said.contains(QLatin1String("has changed"))) << S(said);
  EXPECT_TRUE(said.contains(QLatin1String("Known ssh-ed25519 key fingerprint: ") +
                            QString::fromLatin1(known)))
      << S(said) << " " << known.constData();
  EXPECT_TRUE(said.contains(QLatin1String("New ssh-ed25519 key fingerprint: SHA256:"))) << S(said);
  EXPECT_TRUE(said.contains(QStringLiteral("To accept the new key, remove the line of [%1]:%2 "
                                           "from %3 and connect again.")
                                .arg(ssh.Host)
                                .arg(ssh.Port)
                                .arg(KnownHosts())))
      << S(said);
  EXPECT_EQ(KnownHostsText(), before);
}

// A connect that waits for its server off the window's thread, as the
// waiting panel runs it, and comes to a key with a pass phrase not asked yet
// gets the pass phrase box on the window's thread: a box made and run on the
// connect's own thread brought the program down. So does the question
// whether to trust an SSH server's key when a connect's thread asks it.
TEST_F(HostLoginSsh, APassPhraseOrTrustAskedOffTheWindowsThreadIsAskedOnIt) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  TrustSandboxSsh(ssh);
  const QString key = FDir.filePath(QStringLiteral("id_phrase"));
  const QString phrase = QStringLiteral("off the thread");
  ASSERT_EQ(QProcess::execute(QStringLiteral("ssh-keygen"),
                              {"-q", "-t", "ed25519", "-N", phrase, "-f", key}),
            0);
  QString why;
  ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, key + ".pub", why)) << S(why);
  auto onWindowsThread = [] {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
  };
  const TServerKindPrompts saved = ServerKindPrompts();
  auto restore = qScopeGuard([saved] { ServerKindPrompts() = saved; });
  QList<bool> asked;
  ServerKindPrompts().MaskedInput = [&](const QString &, QString &text) {
    asked << onWindowsThread();
    text = phrase;
    return true;
  };
  SetDialogRunHook([&](QDialog *box) {
    asked << onWindowsThread();
    QTimer::singleShot(0, box, [box] { box->done(mrYes); });
  });
  QWidget window;
  window.resize(400, 300);
  window.show();
  std::unique_ptr<TServObjHost> host = SandboxHost(server);
  host->SetLoginPrompt(false);
  auto *tunnel = dynamic_cast<ISSHTunnel *>(host.get());
  ASSERT_NE(tunnel, nullptr);
  tunnel->SetSSHEnabled(true);
  tunnel->SetSSHHost(ssh.Host);
  tunnel->SetSSHPort(ssh.Port);
  tunnel->SetSSHLogin(ssh.User);
  tunnel->SetSSHUseKeyFile(true);
  tunnel->SetSSHKeyFile(key);
  struct TCase {
    const char *What;
    std::function<void()> Work;
    bool Answer;
  };
  auto databases = std::make_shared<QStringList>();
  THost *h = host.get();
  const TCase cases[] = {
      {"pass phrase",
       [h, databases] {
         h->Connect();
         TStringList names;
         h->GetDatabaseNames(&names, {});
         *databases = names.ToStringList();
         h->Disconnect();
       },
       true},
      {"trust", [&ssh] { ConfirmTrustSSHHostKey(ssh.Host, ssh.Port, QStringLiteral("SHA256:x")); },
       true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    asked.clear();
    const std::exception_ptr error = RunConnectionWithHostKeyCheck(&window, tunnel, c.Work);
    EXPECT_EQ(asked, QList<bool>{true});
    EXPECT_FALSE(error) << S(ErrorMessageOf(error));
  }
  EXPECT_TRUE(databases->contains(QStringLiteral("mysql"))) << S(databases->join(','));
  SetDialogRunHook(CloseUnexpectedBox);
}

} // namespace
