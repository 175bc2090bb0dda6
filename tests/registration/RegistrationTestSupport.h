#pragma once

// What the tests of the registration windows share: the MySQL server kind
// with a repository of its own, SSH engine settings whose known_hosts file is
// the test's, sandbox accounts made for one test, and answers to the message
// boxes the windows show.

#include "tests/appcore/ServerKindTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestServer.h"

#include "dataaccess/direct/SSHFwd.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <deque>
#include <functional>
#include <memory>

inline std::string S(const QString &s) {
  return s.toStdString();
}

// The text of a message box, its details included.
inline QString BoxText(QDialog *box) {
  auto *form = qobject_cast<TMessageForm *>(box);
  QString text = form ? form->MessageLabel()->text() : box->windowTitle();
  if (form && form->Memo())
    text += QStringLiteral("\n") + form->Memo()->toPlainText();
  return text;
}

// A box no test asked for fails the test and is closed, so that the test
// ends instead of waiting for an answer.
inline void CloseUnexpectedBox(QDialog *box) {
  ADD_FAILURE() << "unexpected box: " << S(BoxText(box));
  QTimer::singleShot(0, box, [box] { box->done(mrCancel); });
}

// Answers the message boxes as they come, in order (mrOk for a box without
// an answer of its own), and keeps their texts.
class TMessageAnswers {
public:
  TMessageAnswers() {
    SetDialogRunHook([this](QDialog *box) {
      Texts.append(BoxText(box));
      if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR");
          !dir.isEmpty() && !ShotName.isEmpty()) {
        box->show();
        QCoreApplication::processEvents();
        box->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, ShotName).arg(Texts.size()));
      }
      int answer = mrOk;
      if (!FAnswers.empty()) {
        answer = FAnswers.front();
        FAnswers.pop_front();
      }
      QTimer::singleShot(0, box, [box, answer] { box->done(answer); });
    });
  }
  ~TMessageAnswers() { SetDialogRunHook(CloseUnexpectedBox); }
  TMessageAnswers(const TMessageAnswers &) = delete;
  TMessageAnswers &operator=(const TMessageAnswers &) = delete;

  void Then(int answer) { FAnswers.push_back(answer); }
  QString Last() const { return Texts.isEmpty() ? QString() : Texts.last(); }

  QStringList Texts;
  // When set, each box is also drawn as TESSALY_SHOT_DIR/ShotName-N.png.
  QString ShotName;

private:
  std::deque<int> FAnswers;
};

// A sandbox account for one test; dropped at the end.
class TSandboxAccount {
public:
  TSandboxAccount(const tessaly::test::MySqlServer &server, const QStringList &databases)
      : FServer(server),
        FUser(QStringLiteral("reg_") + QUuid::createUuid().toString(QUuid::Id128).left(10)),
        FPassword(QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128).left(8)) {
    Exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(FUser, FPassword));
    for (const QString &db : databases)
      Exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(db, FUser));
  }
  ~TSandboxAccount() {
    tessaly::test::ExecOnSandbox(FServer, QStringLiteral("DROP USER '%1'@'%'").arg(FUser));
  }
  const QString &User() const { return FUser; }
  const QString &Password() const { return FPassword; }

private:
  void Exec(const QString &sql) {
    const QString error = tessaly::test::ExecOnSandbox(FServer, sql);
    EXPECT_TRUE(error.isEmpty()) << S(error);
  }
  tessaly::test::MySqlServer FServer;
  QString FUser, FPassword;
};

class RegistrationTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    Repository.reset(Kind.CreateRepository(nullptr));
    Kind.InitMainRepository(Repository.get());
    FSSHKey = QStringLiteral("Software\\TessalyTest\\RegistrationSSH-") +
              QUuid::createUuid().toString(QUuid::Id128);
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(FSSHKey, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), KnownHosts());
    SSHInitEngine(HKEY_CURRENT_USER, FSSHKey);
    SetDialogRunHook(CloseUnexpectedBox);
  }
  void TearDown() override {
    for (int i = 0; i < Repository->Databases()->GetCount(); ++i)
      if (Repository->Databases()->GetItems(i)->Active())
        Repository->Databases()->GetItems(i)->Disconnect();
    SshFreeSessions();
    SetDialogRunHook(nullptr);
    ShellTest::TearDown();
  }

  QString KnownHosts() const { return FDir.filePath(QStringLiteral("known_hosts")); }
  // The known_hosts line of the sandbox sshd, or a wrong key for it.
  void TrustSandboxSsh(const tessaly::test::SshServer &ssh, bool wrongKey = false) {
    QFile pub(ssh.HostKeyFile);
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    if (wrongKey) // another ed25519 key: one byte of the key changed
      parts[1][parts[1].size() - 6] = parts[1][parts[1].size() - 6] == 'A' ? 'B' : 'A';
    QFile kh(KnownHosts());
    ASSERT_TRUE(kh.open(QIODevice::WriteOnly | QIODevice::Truncate));
    kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " + parts.value(0) +
             " " + parts.value(1) + "\n");
  }

  TMyDatabase *Register(const QString &alias, const QString &name = QString()) {
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(alias);
    db->SetName(name.isEmpty() ? alias : name);
    return db;
  }
  static void PointAt(TMyDatabase *db, const tessaly::test::MySqlServer &server) {
    db->SetHost(server.Host);
    db->SetPort(QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
  }

  TSettingsServer Kind;
  std::unique_ptr<TMetaRepository> Repository;
  QTemporaryDir FDir;
  QString FSSHKey;
};

// Runs a modal window: the action runs once the window's loop runs, and
// whatever it left open is closed, so that a test never hangs.
template <class TWindow, class TRun>
auto RunModal(TWindow *window, const std::function<void()> &action, TRun run) {
  QTimer::singleShot(0, window, [window, action] {
    action();
    if (window->isVisible())
      window->done(-99);
  });
  return run();
}
