/*
 * Drives the modal login prompt without a user, once cancelling it and once entering credentials
 * that a real server must accept. The answer has to be queued before connecting, because
 * connecting blocks in the dialog until it closes. Each test installs the prompt hook and removes
 * it at its end.
 */
#include "dataaccess/components/forms/ZLoginDialog.h"
#include "tests/dataaccess/MySqlTestSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {

// Answers the next modal dialog: types into it and presses OK, or cancels.
void answerNextDialog(const QString &user, const QString &password, bool ok) {
  // A zero timer fires only when an event loop runs, here the dialog's own. By then this function
  // has returned, so the strings are captured by copy.
  QTimer::singleShot(0, [=] {
    auto *dialog = qobject_cast<TZLoginDialog *>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    if (!ok) {
      dialog->reject();
      return;
    }
    dialog->UserNameEdit()->setText(user);
    dialog->PasswordEdit()->setText(password);
    dialog->accept();
  });
}

} // namespace

TEST(LoginPrompt, CancelLeavesTheDatabaseUnconnectedWithoutError) {
  InstallLoginPrompt();
  TZMySqlDatabase database;
  database.SetLoginPrompt(true);
  database.SetLogin("someone");
  int before = 0, after = 0;
  database.BeforeConnect = [&](QObject *) { ++before; };
  database.AfterConnect = [&](QObject *) { ++after; };
  answerNextDialog(QString(), QString(), false);
  EXPECT_NO_THROW(database.Connect());
  EXPECT_FALSE(database.Connected());
  // BeforeConnect has already run when the user cancels; AfterConnect is kept for a connection
  // that was made.
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(database.Login(), "someone");
  SetLoginPromptHook(nullptr);
}

TEST(LoginPrompt, EnteredNonLatinCredentialsReachTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  // The tail of the scratch database's name keeps the user name short, at seven characters, and
  // tied to this run.
  const QString user = QStringLiteral("ü%1").arg(db.Name().right(6));
  // The emoji takes four bytes in UTF-8, which is why the session below uses utf8mb4.
  const QString password = QString::fromUtf8("пароль😀");
  ASSERT_TRUE(
      tessaly::test::ExecOnSandbox(
          server, QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(user, password))
          .isEmpty());
  ASSERT_TRUE(tessaly::test::ExecOnSandbox(
                  server, QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(db.Name(), user))
                  .isEmpty());
  InstallLoginPrompt();
  MySqlTestSession s(server, db.Name(), myctUtf8mb4, false);
  s.Database->SetLoginPrompt(true);
  answerNextDialog(user, password, true);
  s.Transact->Connect();
  EXPECT_TRUE(s.Transact->Connected());
  EXPECT_EQ(s.Database->Login(), user);
  // The server returns the matched account as user@host, so only the part up to the @ is compared.
  EXPECT_TRUE(s.Transact->ExecFunc("CURRENT_USER()").startsWith(user + "@"));
  s.Transact->Disconnect();
  SetLoginPromptHook(nullptr);
  // Accounts belong to the server, not to a database, so this one is dropped separately.
  tessaly::test::ExecOnSandbox(server, QStringLiteral("DROP USER '%1'@'%'").arg(user));
}
