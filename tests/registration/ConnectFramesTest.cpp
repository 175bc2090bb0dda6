// The connection frames and the connection string builder, driven through
// their controls.

#include "tests/registration/RegistrationTestSupport.h"

#include "appcore/RegistrationRules.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/ui/DropDownComboBox.h"
#include "frames/controls/cxDvsEdit.h"
#include "shell/OkCancelFr.h"
#include "registration/ConnectFm.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/ConnectSSHFm.h"
#include "registration/ConnectStringBuilderF.h"
#include "registration/LoadConnectInfoFm.h"
#include "registration/SSLFm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using tessaly::test::ScratchDatabase;

namespace {

class ConnectFrames : public RegistrationTest {};

TEST_F(ConnectFrames, PortZeroOrEmptyMakesTheDirectAndSshFramesNotReady) {
  auto *direct = CreateFrame<TConnectFrame>();
  auto *ssh = CreateFrame<TConnectSSHFrame>();
  direct->LoadSettings();
  ssh->LoadSettings();
  EXPECT_TRUE(direct->IsReady());
  EXPECT_TRUE(ssh->IsReady());
  const struct {
    const char *text;
    bool ready;
  } ports[] = {{"0", false}, {"", false}, {"3307", true}};
  for (const auto &p : ports) {
    direct->edPort()->findChild<QLineEdit *>()->setText(QString::fromLatin1(p.text));
    ssh->edSSHPort()->findChild<QLineEdit *>()->setText(QString::fromLatin1(p.text));
    EXPECT_EQ(direct->IsReady(), p.ready) << p.text;
    EXPECT_EQ(ssh->IsReady(), p.ready) << p.text;
  }
  direct->cbHost()->setEditText(QStringLiteral("  "));
  EXPECT_FALSE(direct->IsReady());
  delete direct;
  delete ssh;
}

TEST_F(ConnectFrames, FillingNeverNotifiesButTypingDoes) {
  auto *frame = CreateFrame<TConnectFrame>();
  int changes = 0;
  frame->OnChange = [&](QObject *) { ++changes; };
  frame->LoadSettings();
  TMyDatabase db;
  db.SetHost(QStringLiteral("db.example"));
  db.SetNamedPipe(QStringLiteral("/run/mysqld/mysqld.sock"));
  frame->Load(&db);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(S(frame->Host()), "db.example");
  EXPECT_EQ(S(frame->NamedPipe()), "/run/mysqld/mysqld.sock");
  QTest::keyClicks(frame->edLogin(), QStringLiteral("x"));
  EXPECT_EQ(changes, 1);
  TMyDatabase back;
  frame->Save(&back);
  EXPECT_EQ(S(back.Login()), "rootx");
  EXPECT_EQ(S(back.NamedPipe()), "/run/mysqld/mysqld.sock");
  frame->SetWithNamedPipe(false);
  EXPECT_TRUE(frame->edNamedPipe()->isHidden());
  delete frame;
}

TEST_F(ConnectFrames, ATunnelWithoutPortOrHostShowsTheDefaults) {
  auto *frame = CreateFrame<TConnectSSHFrame>();
  frame->LoadSettings();
  TMyDatabase db;
  db.SetSSHHost(QString());
  db.SetSSHPort(0);
  db.SetSSHLogin(QStringLiteral("tunnel"));
  frame->Load(&db);
  EXPECT_EQ(S(frame->SSHPort()), "22");
  EXPECT_EQ(S(frame->SSHHost()), "localhost");
  EXPECT_EQ(S(frame->SSHLogin()), "tunnel");
  frame->edSSHPort()->setValue(2222);
  frame->Save(&db);
  EXPECT_EQ(db.SSHPort(), 2222);
  EXPECT_EQ(S(db.SSHHost()), "localhost");
  delete frame;
}

TEST_F(ConnectFrames, TheKeyFileBoxAndThePasswordBoxTakeTurns) {
  auto *frame = CreateFrame<TConnectSSHFrame>();
  frame->LoadSettings();
  EXPECT_TRUE(frame->edSSHPassword()->isEnabled());
  EXPECT_FALSE(frame->edSSHKeyFile()->isEnabled());
  frame->cbUsePrivKey()->click();
  EXPECT_FALSE(frame->edSSHPassword()->isEnabled());
  EXPECT_TRUE(frame->edSSHKeyFile()->isEnabled());
  EXPECT_TRUE(frame->edSSHKeyFile()->Buttons(0)->isEnabled());
  frame->cbUsePrivKey()->click();
  EXPECT_TRUE(frame->edSSHPassword()->isEnabled());
  EXPECT_FALSE(frame->edSSHKeyFile()->isEnabled());
  // a disabled frame keeps both off, and the rule comes back with it
  frame->cbUsePrivKey()->click();
  frame->setEnabled(false);
  frame->EnableControls();
  EXPECT_FALSE(frame->edSSHKeyFile()->isEnabled());
  frame->setEnabled(true);
  frame->EnableControls();
  EXPECT_TRUE(frame->edSSHKeyFile()->isEnabled());
  EXPECT_FALSE(frame->edSSHPassword()->isEnabled());
  delete frame;
}

TEST_F(ConnectFrames, TheSslFilesAreEditableOnlyWithSsl) {
  auto *frame = CreateFrame<TSSLFrame>();
  QList<QObject *> senders;
  frame->OnChange = [&](QObject *sender) { senders.append(sender); };
  for (TcxFilenameEdit *box : {frame->feCaCert(), frame->feSSLCert(), frame->feSSLKey()})
    EXPECT_FALSE(box->isEnabled());
  frame->chUseSSL()->click();
  for (TcxFilenameEdit *box : {frame->feCaCert(), frame->feSSLCert(), frame->feSSLKey()})
    EXPECT_TRUE(box->isEnabled());
  QTest::keyClicks(frame->feSSLCert()->Edit(), QStringLiteral("c.pem"));
  ASSERT_FALSE(senders.isEmpty());
  EXPECT_EQ(senders.first(), frame->chUseSSL());
  EXPECT_EQ(senders.last(), frame->feSSLCert());
  TMyDatabase db;
  frame->SaveToDB(&db);
  EXPECT_TRUE(db.SSL());
  EXPECT_EQ(S(RegValue(&db, "SSLCert").toString()), "c.pem");
  TMyDatabase other;
  senders.clear();
  frame->LoadFromDB(&other);
  EXPECT_TRUE(senders.isEmpty());
  EXPECT_FALSE(frame->feSSLCert()->isEnabled());
  EXPECT_TRUE(frame->SSLCert().isEmpty());
  delete frame;
}

TEST_F(ConnectFrames, ThePlaceholderUrlIsNeverStoredAndPlainHttpIsWarnedAbout) {
  auto *frame = CreateFrame<TConnectHTTPFrame>();
  frame->LoadSettings();
  EXPECT_EQ(frame->URL(), HttpTunnelPlaceholderUrl());
  EXPECT_TRUE(frame->laURLWarning()->isHidden()); // nothing to warn of before a URL is put in
  frame->SaveSettings();
  TStringList stored;
  LoadMruList(&stored, ConnectMruKey(sMruHTTPUrls));
  EXPECT_EQ(stored.Count(), 0);

  frame->cbURL()->setEditText(QStringLiteral("http://web.example/vantixproxy.php"));
  EXPECT_FALSE(frame->laURLWarning()->isHidden());
  EXPECT_TRUE(frame->laURLWarning()->text().contains(QLatin1String("unencrypted")));
  frame->cbURL()->setEditText(QStringLiteral("https://web.example/vantixproxy.php"));
  EXPECT_TRUE(frame->laURLWarning()->isHidden());
  frame->SaveSettings();
  auto *next = CreateFrame<TConnectHTTPFrame>();
  next->LoadSettings();
  EXPECT_EQ(S(next->URL()), "https://web.example/vantixproxy.php");
  delete frame;
  delete next;
}

// The recent URLs keep no password in the clear: a URL with the web
// server's login is kept with its user name alone, and one kept with its
// password before is offered and kept again without it.
TEST_F(ConnectFrames, TheRecentUrlsKeepNoPassword) {
  TStringList old;
  SaveMruList(&old, QStringLiteral("https://old:0ld%20pw@web.example/vantixproxy.php"),
              ConnectMruKey(sMruHTTPUrls), QString(), 15);
  auto *frame = CreateFrame<TConnectHTTPFrame>();
  frame->LoadSettings();
  EXPECT_EQ(S(frame->URL()), "https://old@web.example/vantixproxy.php");
  frame->cbURL()->setEditText(QStringLiteral("https://ops:s3cr%40t@web.example/t/vantixproxy.php"));
  frame->SaveSettings();
  TStringList stored;
  LoadMruList(&stored, ConnectMruKey(sMruHTTPUrls));
  QStringList kept;
  for (int i = 0; i < stored.Count(); ++i)
    kept << stored.Strings(i);
  EXPECT_EQ(kept, QStringList({QStringLiteral("https://ops@web.example/t/vantixproxy.php"),
                               QStringLiteral("https://old@web.example/vantixproxy.php")}));
  delete frame;
}

TEST_F(ConnectFrames, TheHostListDropsTheOldestAndOffersLocalhost) {
  for (int i = 1; i <= 15; ++i) {
    auto *frame = CreateFrame<TConnectFrame>();
    frame->LoadSettings();
    frame->cbHost()->setEditText(QStringLiteral("server%1").arg(i));
    frame->SaveSettings();
    delete frame;
  }
  auto *frame = CreateFrame<TConnectFrame>();
  frame->LoadSettings();
  QStringList offered;
  for (int i = 0; i < frame->cbHost()->count(); ++i)
    offered.append(frame->cbHost()->itemText(i));
  EXPECT_EQ(offered.size(), 15);
  EXPECT_EQ(S(offered.first()), "server15");
  EXPECT_FALSE(offered.contains(QStringLiteral("server1")));
  EXPECT_EQ(S(offered.last()), "localhost");
  EXPECT_EQ(S(frame->Host()), "localhost"); // the default, not the most recent
  delete frame;
}

TEST_F(ConnectFrames, LoadConnectInfoListsTheDatabasesOfOneHostOrEveryHost) {
  TMyDatabase *a = Register(QStringLiteral("alpha"), QStringLiteral("a_db"));
  a->SetHost(QStringLiteral("h1"));
  TMyDatabase *b = Register(QStringLiteral("beta"), QStringLiteral("b_db"));
  b->SetHost(QStringLiteral("h2"));
  b->SetPort(QStringLiteral("3307"));
  auto *one = CreateFrame<TLoadConnectInfoFrame>();
  TManagerDatabase *chosen = nullptr;
  one->OnLoadConnectInfo = [&](QObject *, TManagerDatabase *db) { chosen = db; };
  one->Load(QStringLiteral("h2:3307"));
  one->Load(QStringLiteral("h1")); // built once
  ASSERT_EQ(one->Menu()->actions().size(), 1);
  EXPECT_EQ(S(one->Menu()->actions().at(0)->text()), "beta [b_db]");
  one->Menu()->actions().at(0)->trigger();
  EXPECT_EQ(chosen, b);

  auto *all = CreateFrame<TLoadConnectInfoFrame>();
  all->Load();
  QStringList hosts;
  for (QAction *action : all->Menu()->actions()) {
    ASSERT_NE(action->menu(), nullptr);
    hosts.append(action->text() + QStringLiteral(":") +
                 QString::number(action->menu()->actions().size()));
  }
  EXPECT_EQ(hosts, (QStringList{QStringLiteral("h1:1"), QStringLiteral("h2:3307:1")}));
  delete one;
  delete all;
}

class ConnectStringBuilder : public RegistrationTest {};

TEST_F(ConnectStringBuilder, GivesTheTextWithOrWithoutThePassword) {
  auto *builder = CreateForm<TfmConnectStringBuilder>();
  builder->ConnectFrame()->LoadSettings();
  builder->SetInStr(QStringLiteral("mysql://u:p@h:3306/db/t"));
  EXPECT_EQ(S(builder->ConnectFrame()->Host()), "h");
  EXPECT_EQ(S(builder->cbDBName()->currentText()), "db");
  EXPECT_EQ(S(builder->InStr()), "mysql://u:p@h:3306/db/t");
  builder->ConnectFrame()->edPassword()->clear();
  EXPECT_EQ(S(builder->InStr()), "mysql://u@h:3306/db/t");
  builder->Free();
}

TEST_F(ConnectStringBuilder, OkRefusesALoginTheTextCannotHoldAndStaysOpen) {
  TMessageAnswers answers;
  QString text = QStringLiteral("mysql://u@h:3306/db/t");
  auto *builder = CreateForm<TfmConnectStringBuilder>();
  builder->ConnectFrame()->LoadSettings();
  builder->SetInStr(text);
  bool stayed = false;
  const int result = RunModal(
      builder,
      [&] {
        builder->ConnectFrame()->edPassword()->setText(QStringLiteral("p@ss"));
        builder->OkCancel()->buOK()->click();
        stayed = builder->isVisible();
        builder->ConnectFrame()->edPassword()->setText(QStringLiteral("pass"));
        builder->OkCancel()->buOK()->click();
      },
      [&] { return builder->exec(); });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(result, mrOk);
  ASSERT_EQ(answers.Texts.size(), 1);
  EXPECT_TRUE(answers.Last().contains(QLatin1String("\"@\""))) << S(answers.Last());
  EXPECT_EQ(S(builder->InStr()), "mysql://u:pass@h:3306/db/t");
  builder->Free();
}

TEST_F(ConnectStringBuilder, ListsDatabasesAndTablesOfTheSandbox) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec(QStringLiteral("CREATE TABLE orders (a INT)"))), "");
  ASSERT_EQ(S(scratch.Exec(QStringLiteral("CREATE TABLE customers (a INT)"))), "");
  auto *builder = CreateForm<TfmConnectStringBuilder>();
  builder->ConnectFrame()->LoadSettings();
  TMyDatabase settings;
  PointAt(&settings, server);
  builder->ConnectFrame()->Load(&settings);
  builder->FillDatabaseNames();
  EXPECT_GE(builder->cbDBName()->findText(scratch.Name()), 0);
  builder->cbDBName()->setEditText(scratch.Name());
  builder->FillTableNames();
  QStringList tables;
  for (int i = 0; i < builder->cbTableName()->count(); ++i)
    tables.append(builder->cbTableName()->itemText(i));
  tables.sort();
  EXPECT_EQ(tables, (QStringList{QStringLiteral("customers"), QStringLiteral("orders")}));

  // a failure is shown, and what was entered stays
  TMessageAnswers answers;
  builder->ConnectFrame()->edPassword()->setText(QStringLiteral("wrong"));
  builder->FillDatabaseNames();
  ASSERT_EQ(answers.Texts.size(), 1);
  EXPECT_TRUE(answers.Last().contains(QLatin1String("Can't obtain database list")))
      << S(answers.Last());
  EXPECT_EQ(S(builder->cbDBName()->currentText()), S(scratch.Name()));
  builder->Free();
}

} // namespace
