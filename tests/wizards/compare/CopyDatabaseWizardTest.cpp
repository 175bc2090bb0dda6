// The Copy Database wizard on the sandbox: a whole database copied into a
// new one gives equal checksums of every table (a backquoted name too) and
// the same views and routines; "Copy data only" into a registered database
// replaces its rows ("Delete old records") and leaves its structure; "Max allowed
// data block" takes the target's max_allowed_packet; the source's own
// registration is never a target.

#include "wizards/compare/CopyDatabaseF.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "frames/MySelectObjectsFm.h"
#include "registration/ConnectFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/TreeList.h"
#include "shell/MainEntryPoints.h"
#include "sqlwindows/ProgressFm.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WaitUntil.h"
#include "tests/wizards/compare/CompareWizardTestSupport.h"
#include "tests/wizards/compare/NoBackslashEscapesSchema.h"
#include "tests/support/ServerObjectsLock.h"
#include "wizards/compare/CompareWindows.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

using namespace tessaly::test;

namespace {

class CopyWizardTest : public CompareWizardTest {
protected:
  void TearDown() override {
    CompareWizardTest::TearDown();
    for (const QString &db : Drop)
      ExecOnSandbox(Sandbox, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
  }
  // From the registered target to the options page of a copy of every
  // object with every row.
  void ToTheOptionsOfAWholeCopy(TfmCopyDB *w, TMyDatabase *target,
                                const std::function<void()> &onServerObjects = {}) {
    Next(w);
    const int host = w->cbRegHosts()->findText(GetDatabaseHostDisplayName(target));
    ASSERT_GE(host, 0);
    w->cbRegHosts()->setCurrentIndex(host);
    Process();
    const int at = w->cbRegDBs()->findData(QVariant::fromValue<QObject *>(target));
    ASSERT_GE(at, 0);
    w->cbRegDBs()->setCurrentIndex(at);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
    Next(w);
    w->chCopyAll()->setChecked(true);
    Next(w);
    if (onServerObjects)
      onServerObjects();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDataObjects());
    w->rbAllData()->setChecked(true);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  }
  QStringList Drop;
};

TEST_F(CopyWizardTest, AWholeDatabaseCopiedIntoANewOneHasTheSameTablesAndRows) {
  ScriptDumpFixture fixture(Sandbox);
  ASSERT_TRUE(fixture.Error.isEmpty()) << fixture.Error.toStdString();
  ASSERT_EQ(fixture.Source->Exec("CREATE TABLE `odd``name` (id INT PRIMARY KEY, v VARCHAR(5)); "
                                 "INSERT INTO `odd``name` VALUES (1, 'a'), (2, NULL)"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("cp"), fixture.Source->Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(db);
  Process();
  EXPECT_TRUE(SaveScreenshots(w, "copy-1-source"));
  w->rbNewDatabase()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
  // the source's own registration is never offered
  for (int i = 0; i < w->cbRegDBs()->count(); ++i)
    EXPECT_NE(w->cbRegDBs()->itemData(i).value<QObject *>(), db);
  const QString copy = fixture.Source->Name() + QStringLiteral("_copy");
  Drop << copy;
  w->edCreateDB()->setText(copy);
  w->chCreateProfile()->setChecked(true);
  EXPECT_TRUE(SaveScreenshots(w, "copy-2-destination"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
  ASSERT_NE(w->NewRegistration(), nullptr);
  EXPECT_EQ(w->NewRegistration()->Name(), copy);
  Next(w);
  w->chCopyAll()->setChecked(true);
  EXPECT_TRUE(SaveScreenshots(w, "copy-4-objects"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsServerObjects());
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDataObjects());
  w->rbAllData()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  EXPECT_TRUE(SaveScreenshots(w, "copy-6-options"));
  Next(w);
  RunAndWait(w);
  EXPECT_TRUE(SaveScreenshots(w, "copy-7-finish"));
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_EQ(fixture.State(copy).toStdString(), fixture.State(fixture.Source->Name()).toStdString());
  EXPECT_EQ(
      ClientQuery(Sandbox, copy, "CHECKSUM TABLE `odd``name`").section('\t', 1),
      ClientQuery(Sandbox, fixture.Source->Name(), "CHECKSUM TABLE `odd``name`").section('\t', 1));
}

// The registered destinations go by host: the host list holds every host
// caption (the first chosen), the database list those of the chosen host
// without the source's registration.
TEST_F(CopyWizardTest, TheRegisteredDestinationIsChosenByHostThenDatabase) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  TMyDatabase *far = RegisterOffline(QStringLiteral("far"));
  TMyDatabase *src = Register(QStringLiteral("from"), source.Name());
  TMyDatabase *tgt = Register(QStringLiteral("into"), target.Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(src);
  Process();
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
  QComboBox *hosts = w->cbRegHosts();
  const QString farHost = GetDatabaseHostDisplayName(far), here = GetDatabaseHostDisplayName(src);
  ASSERT_NE(farHost, here);
  ASSERT_EQ(hosts->count(), 2);
  EXPECT_EQ(hosts->itemText(0), farHost);
  EXPECT_EQ(hosts->itemText(1), here);
  EXPECT_EQ(hosts->currentIndex(), 0);
  auto listed = [w] {
    QList<QObject *> out;
    for (int i = 0; i < w->cbRegDBs()->count(); ++i)
      out << w->cbRegDBs()->itemData(i).value<QObject *>();
    return out;
  };
  EXPECT_EQ(listed(), QList<QObject *>{far});
  hosts->setCurrentIndex(1);
  Process();
  // the source's own registration is never offered
  EXPECT_EQ(listed(), QList<QObject *>{tgt});
  EXPECT_EQ(w->cbRegDBs()->currentIndex(), 0);
  EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("into"))) << w->windowTitle().toStdString();
  EXPECT_TRUE(SaveScreenshots(w, "copy-2-registered-host"));
  Next(w);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
}

TEST_F(CopyWizardTest, DataOnlySendsTheRowsAndDeletesTheOldOnesFirst) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(300)); INSERT INTO t "
                        "SELECT seq, REPEAT('x', 300) FROM seq_1_to_3000"),
            QString());
  ASSERT_EQ(target.Exec("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(300), KEY ks (s(10))); "
                        "INSERT INTO t VALUES (99999, 'old')"),
            QString());
  TMyDatabase *src = Register(QStringLiteral("from"), source.Name());
  TMyDatabase *tgt = Register(QStringLiteral("into"), target.Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(src);
  Process();
  Next(w);
  const int at = w->cbRegDBs()->findData(QVariant::fromValue<QObject *>(tgt));
  ASSERT_GE(at, 0);
  w->cbRegDBs()->setCurrentIndex(at);
  Next(w);
  w->raData()->setChecked(true);
  Process();
  EXPECT_FALSE(w->tsStructureObjects()->TabVisible());
  EXPECT_FALSE(w->Option("chDropObject")->isEnabled());
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDataObjects());
  EXPECT_FALSE(w->rbDataSame()->isEnabled());
  ASSERT_TRUE(w->frmCopyData()->dlObjects()->MoveToRight("t"));
  Process();
  Next(w);
  w->Option("chDeleteAllRows")->setChecked(true);
  w->rbMaxDataBlock()->setChecked(true);
  // the target's own max_allowed_packet, whatever the sandbox has
  const int packet =
      ClientQuery(Sandbox, target.Name(), "SELECT @@max_allowed_packet").trimmed().toInt();
  EXPECT_EQ(w->MaxDataBlock(), packet);
  EXPECT_EQ(w->Choices().RecordBlockSize, packet);
  EXPECT_EQ(w->Choices().RecordBlockSizeType, merbtBytes);
  Next(w);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(), "SELECT COUNT(*), MAX(id) FROM t"), "3000\t3000\n");
  // the target's own key is still there: no structure was sent
  EXPECT_TRUE(ClientQuery(Sandbox, target.Name(), "SHOW CREATE TABLE t").contains("KEY `ks`"));
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(), "CHECKSUM TABLE t").section('\t', 1),
            ClientQuery(Sandbox, source.Name(), "CHECKSUM TABLE t").section('\t', 1));
}

TEST_F(CopyWizardTest, ANewDatabaseAndItsRegistrationStayWhenTheWizardIsCancelled) {
  ScratchDatabase source(Sandbox);
  TMyDatabase *db = Register(QStringLiteral("keep"), source.Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(db);
  Process();
  w->rbNewDatabase()->setChecked(true);
  Next(w);
  const QString name = source.Name() + QStringLiteral("_kept");
  Drop << name;
  w->edCreateDB()->setText(name);
  w->chCreateProfile()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
  QPointer<TManagerDatabase> registration = w->NewRegistration();
  ASSERT_TRUE(registration);
  // Back to the destination and on again: the database the wizard made and
  // its registration are taken as they are, not made a second time.
  const int registered = TfmBaseDBDepend::RegisteredDatabases().size();
  Dialogs.Shown.clear();
  w->aBack()->trigger();
  Process();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
  Next(w);
  EXPECT_EQ(Dialogs.Shown, QStringList());
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
  EXPECT_EQ(TfmBaseDBDepend::RegisteredDatabases().size(), registered);
  EXPECT_EQ(w->NewRegistration(), registration.data());
  w->Free();
  Process();
  ASSERT_TRUE(registration);
  EXPECT_TRUE(TfmBaseDBDepend::RegisteredDatabases().contains(registration.data()));
  EXPECT_EQ(ClientQuery(Sandbox, QString(), "SHOW DATABASES LIKE '" + name + "'").trimmed(), name);
}

// A second server, reached only through the connection frame, in another
// time zone than the sandbox's.
PrivateMariaDb &OtherServer() {
  static PrivateMariaDb server({QStringLiteral("--default-time-zone=+05:00")});
  return server;
}

void PointFrameAt(TfmCopyDB *w, const MySqlServer &server) {
  w->frmConnect()->SetHost(server.Host);
  w->frmConnect()->SetPort(QString::number(server.Port));
  w->frmConnect()->SetLogin(server.User);
  w->frmConnect()->SetPassword(server.Password);
  w->UpdateButtons();
}

// The source database itself is no destination, reached as a database that
// is not registered or through another registration of it: the wizard says
// so and keeps the page, and the source keeps its rows.
TEST_F(CopyWizardTest, TheSourceItselfIsRefusedAsTheDestination) {
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT PRIMARY KEY); INSERT INTO t VALUES (1), (2)"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("self"), source.Name());
  TMyDatabase *again = Register(QStringLiteral("self again"), source.Name());
  for (const bool registered : {false, true}) {
    SCOPED_TRACE(registered ? "registered" : "not registered");
    TfmCopyDB *w = ShowCopyDatabaseWizard(db);
    Process();
    (registered ? w->rbRegistered() : w->rbUnregistered())->setChecked(true);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
    if (registered) {
      const int at = w->cbRegDBs()->findData(QVariant::fromValue<QObject *>(again));
      ASSERT_GE(at, 0);
      w->cbRegDBs()->setCurrentIndex(at);
    } else {
      PointFrameAt(w, Sandbox);
      w->cbUnregDB()->setEditText(source.Name());
    }
    Dialogs.Shown.clear();
    Next(w);
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
    EXPECT_EQ(Dialogs.Shown.join('\n').toStdString(),
              "The destination is the source database itself: choose another database.");
    w->Free();
    Process();
  }
  EXPECT_EQ(ClientQuery(Sandbox, source.Name(), "SELECT COUNT(*) FROM t"), "2\n");
}

TEST_F(CopyWizardTest, ANonRegisteredDatabaseOfAnotherServerReceivesTheCopy) {
  PrivateMariaDb &other = OtherServer();
  ASSERT_TRUE(other.Running()) << other.Error().toStdString();
  ScratchDatabase source(Sandbox), target(other.Server());
  // the moments of its TIMESTAMP column arrive as they are, not as the
  // clock times the sandbox shows them at
  ASSERT_EQ(source.Exec("CREATE TABLE `a``b` (id INT PRIMARY KEY, s VARCHAR(20), at TIMESTAMP(3) "
                        "NULL); INSERT INTO `a``b` SELECT seq, CONCAT('v', seq), "
                        "FROM_UNIXTIME(1700000000.125 + seq * 3600) FROM seq_1_to_200; "
                        "CREATE VIEW v AS SELECT COUNT(*) AS n FROM `a``b`"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("unreg"), source.Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(db);
  Process();
  w->rbUnregistered()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
  EXPECT_TRUE(w->cbUnregDB()->isVisible());
  EXPECT_FALSE(w->edCreateDB()->isVisible());
  // the frame starts from the source's server
  EXPECT_EQ(w->frmConnect()->Host(), Sandbox.Host);
  EXPECT_EQ(w->frmConnect()->Port(), QString::number(Sandbox.Port));

  // a server that does not answer: the error box, nothing listed
  QStringList shown;
  const auto hook = [&shown](QDialog *dialog) {
    for (QLabel *label : dialog->findChildren<QLabel *>())
      shown << label->text();
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  };
  SetDialogRunHook(hook);
  MySqlServer closed = other.Server();
  closed.Port = 1;
  PointFrameAt(w, closed);
  EXPECT_FALSE(w->FillUnregisteredDatabases());
  EXPECT_TRUE(shown.join('\n').contains("Can't obtain database list from the server."))
      << shown.join('\n').toStdString();
  SetDialogRunHook(nullptr);

  PointFrameAt(w, other.Server());
  ASSERT_TRUE(w->FillUnregisteredDatabases());
  EXPECT_GE(w->cbUnregDB()->findText(target.Name()), 0);
  EXPECT_LT(w->cbUnregDB()->findText(source.Name()), 0);
  w->cbUnregDB()->setEditText(target.Name());
  EXPECT_TRUE(SaveScreenshots(w, "copy-2-unregistered"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
  ASSERT_NE(w->TargetDatabase(), nullptr);
  EXPECT_TRUE(w->TargetDatabase()->Active());
  EXPECT_EQ(w->TargetDatabase()->Port(), QString::number(other.Server().Port));
  EXPECT_EQ(w->NewRegistration(), nullptr);
  Next(w);
  w->chCopyAll()->setChecked(true);
  // the server objects page lists the source's accounts without an error box
  shown.clear();
  SetDialogRunHook(hook);
  Next(w);
  SetDialogRunHook(nullptr);
  EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsServerObjects());
  Next(w);
  w->rbAllData()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  Next(w);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_EQ(ClientQuery(other.Server(), target.Name(), "CHECKSUM TABLE `a``b`").section('\t', 1),
            ClientQuery(Sandbox, source.Name(), "CHECKSUM TABLE `a``b`").section('\t', 1));
  const char *moments = "SELECT MIN(UNIX_TIMESTAMP(at)), MAX(UNIX_TIMESTAMP(at)) FROM `a``b`";
  EXPECT_EQ(ClientQuery(other.Server(), target.Name(), moments).toStdString(),
            "1700003600.125\t1700720000.125\n");
  EXPECT_EQ(ClientQuery(other.Server(), target.Name(), "SELECT n FROM v"), "200\n");
}

// An account with its password hash and its privileges, and a federated
// server, copied to another server; the target's own accounts keep theirs.
TEST_F(CopyWizardTest, ChosenAccountsServersAndPrivilegesReachAnotherServerAsHashes) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  PrivateMariaDb &other = OtherServer();
  ASSERT_TRUE(other.Running()) << other.Error().toStdString();
  ScratchDatabase source(Sandbox), target(other.Server());
  const QString tag = QString::number(qHash(source.Name()) % 100000);
  const QString user = QStringLiteral("cpy") + tag, server = QStringLiteral("fs") + tag;
  const QString account = QStringLiteral("'%1'@'%'").arg(user);
  struct Cleanup {
    QList<std::pair<MySqlServer, QString>> Statements;
    ~Cleanup() {
      for (const auto &[on, sql] : Statements)
        ExecOnSandbox(on, sql);
    }
  } cleanup;
  for (const MySqlServer &on : {Sandbox, other.Server()}) {
    cleanup.Statements.push_back({on, QStringLiteral("DROP USER IF EXISTS ") + account});
    cleanup.Statements.push_back({on, QStringLiteral("DROP SERVER IF EXISTS ") + server});
  }
  ASSERT_EQ(ExecOnSandbox(Sandbox,
                          QStringLiteral("CREATE USER %1 IDENTIFIED BY 'pw-%2'").arg(account, tag)),
            QString());
  ASSERT_EQ(ExecOnSandbox(
                Sandbox,
                QStringLiteral("GRANT SELECT, INSERT ON `%1`.* TO %2").arg(source.Name(), account)),
            QString());
  ASSERT_EQ(ExecOnSandbox(Sandbox, QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql "
                                                  "OPTIONS (HOST '192.0.2.1', DATABASE 'far', "
                                                  "USER 'far', PORT 3306)")
                                       .arg(server)),
            QString());
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT); INSERT INTO t VALUES (1); CREATE VIEW v2 AS "
                        "SELECT 2 AS two"),
            QString());
  // a trigger on the target records whether the copy's session compresses
  ASSERT_EQ(target.Exec("CREATE TABLE t (id INT); CREATE TABLE audit (c VARCHAR(10)); CREATE "
                        "TRIGGER tt AFTER INSERT ON t FOR EACH ROW INSERT INTO audit SELECT "
                        "VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE "
                        "VARIABLE_NAME = 'COMPRESSION'"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("accounts"), source.Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(db);
  Process();
  w->rbUnregistered()->setChecked(true);
  Next(w);
  PointFrameAt(w, other.Server());
  w->cbUnregDB()->setEditText(target.Name());
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
  Next(w);
  // the structure of a view only: the target keeps its table and trigger
  auto *kinds = w->findChild<QComboBox *>(QStringLiteral("cbObjects"));
  ASSERT_NE(kinds, nullptr);
  kinds->setCurrentIndex(kinds->findText("Views"));
  Process();
  ASSERT_TRUE(w->frmCopyObjects()->dlObjects()->MoveToRight("v2"));
  Process();
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsServerObjects());
  // the accounts first, then the server-level kinds the source's server has
  ASSERT_GE(w->cbServerObjects()->count(), 2);
  EXPECT_EQ(w->cbServerObjects()->itemText(0).toStdString(), "Users");
  EXPECT_FALSE(w->cbCopyAllServer()->isChecked());
  ASSERT_TRUE(w->frmCopyServerObjects()->dlObjects()->MoveToRight(account))
      << account.toStdString();
  const int servers = w->cbServerObjects()->findText("Federated servers");
  ASSERT_GE(servers, 0);
  w->cbServerObjects()->setCurrentIndex(servers);
  ASSERT_TRUE(w->frmCopyServerObjects()->dlObjects()->MoveToRight(server));
  Process();
  EXPECT_TRUE(SaveScreenshots(w, "copy-5-server-objects"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDataObjects());
  w->rbAllData()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  w->Option("chCopyPriv")->setChecked(true);
  w->chUseCompress()->setChecked(true);
  EXPECT_TRUE(SaveScreenshots(w, "copy-6b-options"));
  const TCopyChoices choices = w->Choices();
  EXPECT_EQ(choices.Users, QStringList{account});
  EXPECT_EQ(choices.Servers, QStringList{server});
  EXPECT_TRUE(choices.Privileges);
  EXPECT_TRUE(choices.UseCompress);
  Next(w);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();

  // the account has the source's password hash and its privileges there
  const QString passwordOf =
      QStringLiteral("SELECT JSON_VALUE(Priv, '$.authentication_string') FROM mysql.global_priv "
                     "WHERE User = '%1' AND Host = '%'")
          .arg(user);
  const QString want = ClientQuery(Sandbox, QStringLiteral("mysql"), passwordOf);
  ASSERT_TRUE(want.startsWith('*')) << want.toStdString();
  EXPECT_EQ(ClientQuery(other.Server(), QStringLiteral("mysql"), passwordOf).toStdString(),
            want.toStdString());
  EXPECT_TRUE(ClientQuery(other.Server(), QStringLiteral("mysql"),
                          QStringLiteral("SHOW GRANTS FOR ") + account)
                  .contains(QStringLiteral("GRANT SELECT, INSERT ON `%1`.*").arg(source.Name())));
  EXPECT_EQ(ClientQuery(other.Server(), QStringLiteral("mysql"),
                        QStringLiteral("SELECT Host, Db FROM mysql.servers WHERE Server_name = "
                                       "'%1'")
                            .arg(server)),
            "192.0.2.1\tfar\n");
  // the target's root still logs in with its own password
  QString error;
  ClientQuery(other.Server(), target.Name(), QStringLiteral("SELECT 1"), &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  // the rows went over a compressed session
  EXPECT_EQ(ClientQuery(other.Server(), target.Name(), "SELECT c FROM audit"), "ON\n");
}

// The wizard opened by the main command is tall enough for its longest
// page: no box of the options page is drawn lower than it needs.
TEST_F(CopyWizardTest, TheOptionsPageShowsEveryBoxAtItsFullHeight) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  TMyDatabase *src = Register(QStringLiteral("from"), source.Name());
  TMyDatabase *tgt = Register(QStringLiteral("into"), target.Name());
  FCurrent = src;
  RegisterCompareWindows();
  MainEntryPoints().CopyDatabase();
  Process();
  UnregisterCompareWindows();
  TfmCopyDB *w = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *c = qobject_cast<TfmCopyDB *>(top); c && c->isVisible())
      w = c;
  ASSERT_NE(w, nullptr);
  ASSERT_NO_FATAL_FAILURE(ToTheOptionsOfAWholeCopy(w, tgt));
  QStringList squeezed;
  for (QWidget *box : w->tsOptions()->findChildren<QWidget *>())
    if (box->isVisibleTo(w) &&
        (qobject_cast<QAbstractButton *>(box) || qobject_cast<QAbstractSpinBox *>(box) ||
         qobject_cast<QComboBox *>(box)))
      if (box->height() < box->minimumSizeHint().height())
        squeezed << QStringLiteral("%1 %2 < %3")
                        .arg(box->objectName())
                        .arg(box->height())
                        .arg(box->minimumSizeHint().height());
  EXPECT_TRUE(squeezed.isEmpty()) << squeezed.join(QStringLiteral(", ")).toStdString();
  EXPECT_TRUE(SaveScreenshots(w, "copy-options-full-height"));
  w->close();
  Process();
}

// The caption names the source and the chosen target by their aliases and
// follows the destination the user chooses.
TEST_F(CopyWizardTest, TheCaptionNamesTheChosenTargetByItsAlias) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  Register(QStringLiteral("from"), source.Name());
  TMyDatabase *tgt = Register(QStringLiteral("into"), target.Name());
  FCurrent = Register(QStringLiteral("first"), source.Name());
  RegisterCompareWindows();
  MainEntryPoints().CopyDatabase();
  Process();
  UnregisterCompareWindows();
  TfmCopyDB *w = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *c = qobject_cast<TfmCopyDB *>(top); c && c->isVisible())
      w = c;
  ASSERT_NE(w, nullptr);
  const int at = w->cbRegDBs()->findData(QVariant::fromValue<QObject *>(tgt));
  ASSERT_GE(at, 0);
  w->cbRegDBs()->setCurrentIndex(at);
  Process();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Copy Database Wizard - [first -> into]"));
  QTest::mouseClick(w->rbNewDatabase(), Qt::LeftButton, {},
                    QPoint(6, w->rbNewDatabase()->height() / 2));
  ASSERT_TRUE(w->rbNewDatabase()->isChecked());
  Process();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Copy Database Wizard - [first -> ]"));
  w->close();
  Process();
}

// Opened by the main command on a database that is not the first one
// registered, the wizard never offers that database as its own target, and
// its caption names another one.
TEST_F(CopyWizardTest, OpenedOnALaterRegistrationTheWizardNeverOffersItAsItsTarget) {
  ScratchDatabase one(Sandbox), two(Sandbox);
  Register(QStringLiteral("first"), one.Name());
  TMyDatabase *second = Register(QStringLiteral("second"), two.Name());
  FCurrent = second;
  RegisterCompareWindows();
  MainEntryPoints().CopyDatabase();
  Process();
  UnregisterCompareWindows();
  TfmCopyDB *w = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *c = qobject_cast<TfmCopyDB *>(top); c && c->isVisible())
      w = c;
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->SourceRegistration(), second);
  EXPECT_LT(w->cbRegDBs()->findData(QVariant::fromValue<QObject *>(second)), 0);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Copy Database Wizard - [second -> first]"));
  w->close();
  Process();
}

TEST_F(CopyWizardTest, TheMainCommandOpensTheWizard) {
  ScratchDatabase source(Sandbox);
  TMyDatabase *db = Register(QStringLiteral("main"), source.Name());
  FCurrent = db;
  RegisterCompareWindows();
  ASSERT_TRUE(MainEntryPoints().CopyDatabase);
  MainEntryPoints().CopyDatabase();
  Process();
  TfmCopyDB *found = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *c = qobject_cast<TfmCopyDB *>(w); c && c->isVisible())
      found = c;
  UnregisterCompareWindows();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->SourceRegistration(), db);
}

// A source (Next on the first page) or a registered destination (Next on
// the destination page) whose server takes the connection and never answers
// is waited for off the window's thread under the waiting panel: the wizard
// runs its events, the error shows at the connect timeout as before, Cancel
// ends the wait at once, and either way the page stays. The real server's
// databases then lead on to the next pages.
TEST_F(CopyWizardTest, ASilentSourceOrDestinationIsWaitedForOffTheWindowsThreadAndKeepsThePage) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  TMyDatabase *src = Register(QStringLiteral("from"), source.Name());
  TMyDatabase *tgt = Register(QStringLiteral("into"), target.Name());
  struct TCase {
    bool Source;
    bool Cancel;
    std::unique_ptr<TRelayThenSilentServer> Silent;
    TMyDatabase *Db = nullptr;
  };
  std::vector<TCase> cases;
  for (bool from : {true, false})
    for (bool cancel : {false, true}) {
      TCase c{from, cancel, std::make_unique<TRelayThenSilentServer>(Sandbox.Host, Sandbox.Port)};
      c.Silent->SetRelayed(0);
      c.Db = Register(QStringLiteral("silent %1 %2").arg(from).arg(cancel), target.Name());
      c.Db->SetHost(QStringLiteral("127.0.0.1"));
      c.Db->SetPort(QString::number(c.Silent->Port()));
      // A cancelled attempt would wait long; the user does not.
      c.Db->SetConnectTimeout(cancel ? 20 : 1);
      cases.push_back(std::move(c));
    }
  auto choose = [](TfmCopyDB *w, TMyDatabase *db) {
    w->cbRegHosts()->setCurrentIndex(w->cbRegHosts()->findText(GetDatabaseHostDisplayName(db)));
    Process();
    w->cbRegDBs()->setCurrentIndex(w->cbRegDBs()->findData(QVariant::fromValue<QObject *>(db)));
    Process();
    return w->cbRegDBs()->currentData().value<QObject *>() == db;
  };
  QPointer<TfmCopyDB> w;
  for (TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Source ? "source" : "destination") +
                 (c.Cancel ? ", cancelled" : ", silent"));
    TTabSheet *page = nullptr;
    if (c.Source) {
      if (w)
        w->Free();
      Process();
      w = ShowCopyDatabaseWizard(c.Db);
      Process();
      ASSERT_TRUE(w);
      page = w->tsBegin();
    } else {
      if (!w || w->pcWizard()->ActivePage() != w->tsDatabases()) {
        if (w)
          w->Free();
        Process();
        w = ShowCopyDatabaseWizard(src);
        Process();
        ASSERT_TRUE(w);
        Next(w.data());
      }
      page = w->tsDatabases();
      ASSERT_EQ(w->pcWizard()->ActivePage(), page);
      ASSERT_TRUE(choose(w, c.Db));
    }
    TConnectsSeen connects;
    TPanelWatch watch(w->window(), [&] { return c.Cancel && c.Silent->Silent() > 0; });
    Next(w.data());
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(c.Silent->Silent(), 0);
    watch.ExpectTheWait(c.Cancel,
                        QStringLiteral("Connecting to %1 on %2")
                            .arg(target.Name(), GetDatabaseHostDisplayName(c.Db)),
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->pcWizard()->ActivePage(), page);
    if (c.Cancel) {
      c.Silent->Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
  ASSERT_TRUE(choose(w, tgt));
  Next(w.data());
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType()) << Dialogs.Shown.join('\n').toStdString();
}

// A destination of another server, reached through the connection frame:
// listing its databases (the list's drop-down) or making the new database
// (Next) connects its host. A server that takes that connection and never
// answers is waited for off the window's thread under the waiting panel:
// the wizard runs its events, the error shows at the connect timeout as
// before, Cancel ends the wait at once, and either way nothing is listed or
// made and the page stays. The real server then lists and makes as before.
TEST_F(CopyWizardTest, ASilentServerOfANewOrUnregisteredDestinationIsWaitedForOffTheWindowsThread) {
  ScratchDatabase source(Sandbox), other(Sandbox);
  const QString fresh = source.Name() + QStringLiteral("_new");
  Drop << fresh;
  struct TCase {
    bool Create, Cancel;
  };
  const TCase cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Create ? "creating" : "listing") +
                 (c.Cancel ? ", cancelled" : ", silent"));
    TRelayThenSilentServer silent(Sandbox.Host, Sandbox.Port);
    silent.SetRelayed(0);
    TMyDatabase *db =
        Register(QStringLiteral("src %1 %2").arg(c.Create).arg(c.Cancel), source.Name());
    // The destination takes the source's settings; a cancelled attempt
    // would wait long, the user does not.
    db->SetConnectTimeout(c.Cancel ? 20 : 1);
    QPointer<TfmCopyDB> w = ShowCopyDatabaseWizard(db);
    Process();
    ASSERT_TRUE(w);
    (c.Create ? w->rbNewDatabase() : w->rbUnregistered())->setChecked(true);
    Next(w.data());
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
    MySqlServer quiet = Sandbox;
    quiet.Host = QStringLiteral("127.0.0.1");
    quiet.Port = silent.Port();
    PointFrameAt(w, quiet);
    if (c.Create)
      w->edCreateDB()->setText(fresh);
    TConnectsSeen connects;
    TPanelWatch watch(w->window(), [&] { return c.Cancel && silent.Silent() > 0; });
    if (c.Create) {
      Next(w.data());
    } else {
      w->cbUnregDB()->showPopup();
      Process();
      w->cbUnregDB()->hidePopup();
    }
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(silent.Silent(), 0);
    watch.ExpectTheWait(c.Cancel, QStringLiteral("Connecting to 127.0.0.1:%1").arg(silent.Port()),
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
    EXPECT_EQ(w->cbUnregDB()->count(), 0);
    if (c.Cancel) {
      silent.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
      // the real server lists its databases, or takes the new one
      PointFrameAt(w, Sandbox);
      if (!c.Create) {
        w->cbUnregDB()->showPopup();
        Process();
        w->cbUnregDB()->hidePopup();
        EXPECT_GE(w->cbUnregDB()->findText(other.Name()), 0);
      } else {
        Next(w.data());
        EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType())
            << Dialogs.Shown.join('\n').toStdString();
        EXPECT_EQ(ClientQuery(Sandbox, QString(), "SHOW DATABASES LIKE '" + fresh + "'").trimmed(),
                  fresh);
      }
    }
    w->Free();
    Process();
  }
}

// Once the source has answered, Next on the first page connects its host to
// learn which server objects it has. A server that answers the source and
// then keeps silent is waited for off the window's thread under the waiting
// panel: the wizard runs its events, and when the wait ends at the connect
// timeout or with Cancel the wizard goes on with the accounts alone, as it
// did after a failure. The real server offers its kinds.
TEST_F(CopyWizardTest, TheSourcesHostIsWaitedForOffTheWindowsThread) {
  ScratchDatabase source(Sandbox);
  for (int i = 0; i < 3; ++i) {
    const bool cancel = i == 1, real = i == 2;
    SCOPED_TRACE(real ? "real" : cancel ? "cancelled" : "silent");
    TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    // the source's own connection passes; the host's is kept silent
    relay.SetRelayed(real ? -1 : 1);
    TMyDatabase *db = Register(QStringLiteral("host kinds %1").arg(i), source.Name());
    db->SetHost(QStringLiteral("127.0.0.1"));
    db->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    db->SetConnectTimeout(cancel ? 20 : 1);
    QPointer<TfmCopyDB> w = ShowCopyDatabaseWizard(db);
    Process();
    ASSERT_TRUE(w);
    TConnectsSeen connects;
    TPanelWatch watch(w->window(), [&] { return cancel && relay.Silent() > 0; });
    Next(w.data());
    watch.Stop();
    Dialogs.Install();
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
    EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('\n').toStdString();
    EXPECT_FALSE(watch.Guarded);
    if (real) {
      EXPECT_GT(w->cbServerObjects()->count(), 1);
    } else {
      EXPECT_GT(relay.Silent(), 0);
      EXPECT_TRUE(
          watch.Caption.startsWith(QStringLiteral("Connecting to 127.0.0.1:%1").arg(relay.Port())))
          << watch.Caption.toStdString();
      EXPECT_EQ(watch.Cancelled, cancel);
      EXPECT_EQ(w->cbServerObjects()->count(), 1); // the accounts
    }
    if (cancel) {
      relay.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
    w->Free();
    Process();
  }
}

// The accounts the Server objects page lists are read from the source's
// server, whose host the list connects when the page first shows. A server
// that answered the source and then keeps silent is waited for off the
// window's thread, under the waiting panel with Cancel: the wizard runs its
// events, the error shows at the connect timeout as before, Cancel ends the
// wait without a box, and either way no account is listed; so does another
// kind of server objects chosen next. The real server lists its accounts.
TEST_F(CopyWizardTest, TheAccountsListsHostIsWaitedForOffTheWindowsThread) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT)"), QString());
  for (int i = 0; i < 3; ++i) {
    const bool cancel = i == 1, real = i == 2;
    SCOPED_TRACE(real ? "real" : cancel ? "cancelled" : "silent");
    TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    TMyDatabase *db = Register(QStringLiteral("accounts host %1").arg(i), source.Name());
    db->SetHost(QStringLiteral("127.0.0.1"));
    db->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    db->SetConnectTimeout(cancel ? 20 : 1);
    QPointer<TfmCopyDB> w = ShowCopyDatabaseWizard(db);
    Process();
    ASSERT_TRUE(w);
    w->rbUnregistered()->setChecked(true);
    Next(w.data());
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
    PointFrameAt(w.data(), Sandbox);
    w->cbUnregDB()->setEditText(target.Name());
    Next(w.data());
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
    Next(w.data());
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsStructureObjects());
    auto *all = w->findChild<QCheckBox *>(QStringLiteral("chCopyAll"));
    ASSERT_NE(all, nullptr);
    all->setChecked(true);
    Process();
    if (!real)
      relay.SetRelayed(0);
    TConnectsSeen connects;
    TPanelWatch watch(w->window(), [&] { return cancel && relay.Silent() > 0; });
    Next(w.data());
    watch.Stop();
    Dialogs.Install();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsServerObjects());
    TTreeList *accounts = w->frmCopyServerObjects()->dlObjects()->LeftListView();
    if (real) {
      EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('\n').toStdString();
      EXPECT_GT(accounts->Count(), 0);
    } else {
      EXPECT_GT(relay.Silent(), 0);
      watch.ExpectTheWait(cancel, QStringLiteral("Connecting to 127.0.0.1:%1").arg(relay.Port()),
                          QStringLiteral("handshake"));
      EXPECT_EQ(accounts->Count(), 0);
      // Another kind of the list connects the host again, as it waits.
      ASSERT_GT(w->cbServerObjects()->count(), 1);
      const int silentBefore = relay.Silent();
      TPanelWatch kindWatch(w->window(), [&] { return cancel && relay.Silent() > silentBefore; });
      // The failure goes on to the program's error box, as any error of a
      // command does.
      QString escaped;
      try {
        w->cbServerObjects()->setCurrentIndex(1);
        Process();
      } catch (const Exception &e) {
        escaped = e.Message();
      }
      kindWatch.Stop();
      Dialogs.Install();
      EXPECT_GT(relay.Silent(), silentBefore);
      EXPECT_FALSE(kindWatch.Guarded);
      EXPECT_TRUE(kindWatch.Caption.startsWith(
          QStringLiteral("Connecting to 127.0.0.1:%1").arg(relay.Port())))
          << kindWatch.Caption.toStdString();
      EXPECT_EQ(kindWatch.Cancelled, cancel);
      EXPECT_EQ(escaped.contains(QStringLiteral("handshake")), !cancel) << escaped.toStdString();
      EXPECT_EQ(accounts->Count(), 0);
    }
    if (cancel) {
      relay.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
    w->Free();
    Process();
  }
}

} // namespace

// A copy that an error stops ends its log with what happened, as the status
// says it, not with the last object's "Completed"; a copy without errors
// ends with its success.
TEST_F(CopyWizardTest, TheLogEndsWithHowTheCopyEnded) {
  struct TCase {
    const char *Name;
    bool Clash;
    const char *Status;
    const char *LastLine;
  };
  const TCase cases[] = {
      {"interrupted by an error", true, "Interrupted. 1 error(s) occured during process!",
       "Error: Interrupted. 1 error(s) occured during process!"},
      {"completed", false, "Process completed successfully!", "Process completed successfully!"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDatabase source(Sandbox), target(Sandbox);
    ASSERT_EQ(source.Exec("CREATE TABLE a (id INT PRIMARY KEY); CREATE TABLE b (id INT)"),
              QString());
    // a table of that name is there already: its CREATE TABLE fails
    if (c.Clash) {
      ASSERT_EQ(target.Exec("CREATE TABLE a (other INT)"), QString());
    }
    TMyDatabase *src = Register(QStringLiteral("from ") + c.Name, source.Name());
    TMyDatabase *tgt = Register(QStringLiteral("into ") + c.Name, target.Name());
    TfmCopyDB *w = ShowCopyDatabaseWizard(src);
    Process();
    Next(w);
    const int at = w->cbRegDBs()->findData(QVariant::fromValue<QObject *>(tgt));
    ASSERT_GE(at, 0);
    w->cbRegDBs()->setCurrentIndex(at);
    Next(w);
    w->raStructure()->setChecked(true);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsStructureObjects());
    w->chCopyAll()->setChecked(true);
    Next(w);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    Next(w);
    ASSERT_TRUE(w->cbAbortOnError()->isChecked());
    RunAndWait(w);
    if (c.Clash) {
      EXPECT_TRUE(SaveScreenshots(w, "copy-interrupted"));
    }
    EXPECT_EQ(w->ProgressFrame()->Status(), c.Status);
    const QStringList lines =
        w->ProgressFrame()->LogText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const QString last = c.Clash ? lines.last() : lines.value(lines.size() - 2);
    EXPECT_EQ(last, c.LastLine) << w->ProgressFrame()->LogText().toStdString();
    w->close();
    Process();
  }
}

// Without "Abort copying on error" a statement the target refuses is logged
// and counted, and the statements sent with it still run: the federated
// server, there already on the target's server, refuses its CREATE SERVER,
// and the definition of the first table, sent in the same group, still
// makes the table, whose rows then arrive.
TEST_F(CopyWizardTest, WithoutAbortOnErrorTheStatementsAfterARefusedOneStillRun) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase source(Sandbox), target(Sandbox);
  const QString server = QStringLiteral("cpr%1").arg(qHash(source.Name()) % 100000);
  struct Cleanup {
    MySqlServer On;
    QString Server;
    ~Cleanup() { ExecOnSandbox(On, QStringLiteral("DROP SERVER IF EXISTS ") + Server); }
  };
  ASSERT_EQ(ExecOnSandbox(Sandbox, QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql "
                                                  "OPTIONS (HOST '192.0.2.1', DATABASE 'far', "
                                                  "USER 'far', PORT 3306)")
                                       .arg(server)),
            QString());
  const Cleanup cleanup{Sandbox, server};
  ASSERT_EQ(source.Exec("CREATE TABLE a (id INT PRIMARY KEY, s VARCHAR(10)); INSERT INTO a "
                        "VALUES (1, 'x'), (2, 'y')"),
            QString());
  TMyDatabase *src = Register(QStringLiteral("refused from"), source.Name());
  TMyDatabase *tgt = Register(QStringLiteral("refused into"), target.Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(src);
  Process();
  Next(w);
  const int at = w->cbRegDBs()->findData(QVariant::fromValue<QObject *>(tgt));
  ASSERT_GE(at, 0);
  w->cbRegDBs()->setCurrentIndex(at);
  Next(w);
  Next(w);
  w->chCopyAll()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsServerObjects());
  const int servers = w->cbServerObjects()->findText("Federated servers");
  ASSERT_GE(servers, 0);
  w->cbServerObjects()->setCurrentIndex(servers);
  Process();
  ASSERT_TRUE(w->frmCopyServerObjects()->dlObjects()->MoveToRight(server)) << server.toStdString();
  Process();
  Next(w);
  w->rbAllData()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  Next(w);
  w->cbAbortOnError()->setChecked(false);
  RunAndWait(w);
  const QString log = w->ProgressFrame()->LogText();
  EXPECT_EQ(w->ProgressFrame()->Status(), "Completed with 1 error(s)") << log.toStdString();
  EXPECT_TRUE(log.contains("already exists")) << log.toStdString();
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(), "SELECT id, s FROM a ORDER BY id"), "1\tx\n2\ty\n");
}

// "Copy all server objects" onto another server, with "Abort copying on
// error" on: the accounts that server has already (root, mariadb.sys, one
// of a name both servers have) stay as they are there, with their
// passwords, and the copy goes on; an account it lacks arrives with its
// password, and the database's rows arrive.
TEST_F(CopyWizardTest, AllServerObjectsOntoAServerWithAccountsOfItsOwnKeepThoseAccounts) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  PrivateMariaDb &other = OtherServer();
  ASSERT_TRUE(other.Running()) << other.Error().toStdString();
  ScratchDatabase source(other.Server()), target(Sandbox);
  const QString tag = QString::number(qHash(source.Name()) % 100000);
  const QString fresh = QStringLiteral("'cpn%1'@'%'").arg(tag);
  const QString both = QStringLiteral("'cpb%1'@'%'").arg(tag);
  struct Cleanup {
    QList<std::pair<MySqlServer, QString>> Statements;
    ~Cleanup() {
      for (const auto &[on, sql] : Statements)
        ExecOnSandbox(on, sql);
    }
  } cleanup;
  for (const MySqlServer &on : {Sandbox, other.Server()})
    for (const QString &account : {fresh, both})
      cleanup.Statements.push_back({on, QStringLiteral("DROP USER IF EXISTS ") + account});
  ASSERT_EQ(ExecOnSandbox(other.Server(), QStringLiteral("CREATE USER %1 IDENTIFIED BY 'n-%2'; "
                                                         "CREATE USER %3 IDENTIFIED BY 'there'")
                                              .arg(fresh, tag, both)),
            QString());
  ASSERT_EQ(ExecOnSandbox(Sandbox, QStringLiteral("CREATE USER %1 IDENTIFIED BY 'here'").arg(both)),
            QString());
  // there both may do much, here the account of that name little
  ASSERT_EQ(ExecOnSandbox(other.Server(),
                          QStringLiteral("GRANT SELECT, INSERT ON `%1`.* TO %2; GRANT ALL "
                                         "PRIVILEGES ON *.* TO %3 WITH GRANT OPTION")
                              .arg(source.Name(), fresh, both)),
            QString());
  ASSERT_EQ(ExecOnSandbox(Sandbox,
                          QStringLiteral("GRANT SELECT ON `%1`.* TO %2").arg(target.Name(), both)),
            QString());
  const QString grantsOfBoth =
      ClientQuery(Sandbox, QStringLiteral("mysql"), QStringLiteral("SHOW GRANTS FOR ") + both);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT PRIMARY KEY); INSERT INTO t VALUES (1), (2)"),
            QString());
  TMyDatabase *src = Register(QStringLiteral("accounts there"), source.Name());
  src->SetPort(QString::number(other.Server().Port));
  src->SetLogin(other.Server().User);
  src->SetPassword(other.Server().Password);
  TMyDatabase *tgt = Register(QStringLiteral("accounts here"), target.Name());
  const QString passwordOf =
      QStringLiteral("SELECT User, JSON_VALUE(Priv, '$.authentication_string') FROM "
                     "mysql.global_priv WHERE User IN ('cpn%1', 'cpb%1', 'root') ORDER BY 1, Host")
          .arg(tag);
  const QString wantHere = ClientQuery(Sandbox, QStringLiteral("mysql"), passwordOf);
  const QString there = ClientQuery(other.Server(), QStringLiteral("mysql"), passwordOf);

  TfmCopyDB *w = ShowCopyDatabaseWizard(src);
  ASSERT_NO_FATAL_FAILURE(ToTheOptionsOfAWholeCopy(w, tgt, [w] {
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsServerObjects());
    w->cbCopyAllServer()->setChecked(true);
    Process();
    EXPECT_TRUE(SaveScreenshots(w, "copy-5-all-server-objects"));
  }));
  w->Option("chCopyPriv")->setChecked(true);
  Next(w);
  EXPECT_TRUE(w->cbAbortOnError()->isChecked());
  RunAndWait(w);
  const QString log = w->ProgressFrame()->LogText();
  // the fresh account has its privileges from there; the one of the same
  // name here keeps its own, and the log says so
  EXPECT_TRUE(
      ClientQuery(Sandbox, QStringLiteral("mysql"), QStringLiteral("SHOW GRANTS FOR ") + fresh)
          .contains(QStringLiteral("GRANT SELECT, INSERT ON `%1`.*").arg(source.Name())))
      << log.toStdString();
  EXPECT_EQ(ClientQuery(Sandbox, QStringLiteral("mysql"), QStringLiteral("SHOW GRANTS FOR ") + both)
                .toStdString(),
            grantsOfBoth.toStdString());
  EXPECT_TRUE(log.contains(QStringLiteral("The account %1 exists on the target server").arg(both)))
      << log.toStdString();
  EXPECT_FALSE(w->FinishedWithErrors()) << log.toStdString();
  EXPECT_EQ(w->ProgressFrame()->Status(), "Process completed successfully!") << log.toStdString();
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(), "SELECT id FROM t ORDER BY id"), "1\n2\n");
  // the fresh account with its hash from there, the others as they were here
  QStringList want;
  for (const QString &line : wantHere.split('\n', Qt::SkipEmptyParts))
    want << line;
  for (const QString &line : there.split('\n', Qt::SkipEmptyParts))
    if (line.startsWith(QStringLiteral("cpn")))
      want << line;
  want.sort();
  QStringList got =
      ClientQuery(Sandbox, QStringLiteral("mysql"), passwordOf).split('\n', Qt::SkipEmptyParts);
  got.sort();
  EXPECT_EQ(got.join('\n').toStdString(), want.join('\n').toStdString());
  EXPECT_TRUE(want.join('\n').contains(QStringLiteral("cpn%1\t*").arg(tag)))
      << want.join('\n').toStdString();
  // the sandbox's root still logs in with its own password
  QString error;
  ClientQuery(Sandbox, target.Name(), QStringLiteral("SELECT 1"), &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// Where backslashes are no escapes, a whole database copied into another of
// that server arrives without an error and as the source has it: the
// statements of the copy end where the target's session ends them, also
// after a literal that ends in a backslash, and an event's comment keeps its
// backslash single.
TEST_F(CopyWizardTest, AWholeDatabaseWithoutBackslashEscapesArrivesAsItIs) {
  PrivateMariaDb &own = NoBackslashEscapesServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  Sandbox = own.Server();
  ScratchDatabase source(Sandbox), target(Sandbox);
  ASSERT_EQ(source.Exec(QString::fromUtf8(kNoBackslashEscapesSchema)), QString());
  TMyDatabase *src = Register(QStringLiteral("nbe from"), source.Name());
  TMyDatabase *tgt = Register(QStringLiteral("nbe into"), target.Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(src);
  Process();
  ASSERT_NO_FATAL_FAILURE(ToTheOptionsOfAWholeCopy(w, tgt));
  // every error of the run is in the log
  w->cbAbortOnError()->setChecked(false);
  Next(w);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_EQ(NoBackslashEscapesState(Sandbox, target.Name()).toStdString(),
            NoBackslashEscapesState(Sandbox, source.Name()).toStdString());
}

// Stop during the rows of a big table, answered Yes, ends the copy off the
// window's thread with "Interrupted by user!": the table after it gets no
// rows, the table being copied only the whole blocks sent before the stop,
// and the run's choices are open again.
TEST_F(CopyWizardTest, AStopDuringTheRowsEndsWithInterruptedByUser) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  ASSERT_EQ(
      source.Exec("CREATE TABLE a_big (id INT PRIMARY KEY, t VARCHAR(200)); "
                  "INSERT INTO a_big SELECT seq, REPEAT('x', 200) FROM seq_1_to_300000; "
                  "CREATE TABLE b_after (id INT PRIMARY KEY); INSERT INTO b_after VALUES (1)"),
      QString());
  TMyDatabase *src = Register(QStringLiteral("stop from"), source.Name());
  TMyDatabase *tgt = Register(QStringLiteral("stop into"), target.Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(src);
  Process();
  ASSERT_NO_FATAL_FAILURE(ToTheOptionsOfAWholeCopy(w, tgt));
  Next(w);
  w->aReady()->trigger();
  ASSERT_TRUE(QTest::qWaitFor(
      [w] { return w->ProgressFrame()->LogText().contains("Copying data for 'a_big'"); }, 60000));
  Dialogs.Answers = {mrYes};
  w->aStop()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 120000));
  Process();
  EXPECT_EQ(w->ProgressFrame()->Status(), "Interrupted by user!");
  EXPECT_TRUE(w->ProgressFrame()->LogText().endsWith("\nError: Interrupted by user!"))
      << w->ProgressFrame()->LogText().toStdString();
  EXPECT_TRUE(w->cbAbortOnError()->isEnabled());
  const int copied = ClientQuery(Sandbox, target.Name(), "SELECT COUNT(*) FROM a_big").toInt();
  EXPECT_LT(copied, 300000);
  EXPECT_EQ(copied % 500, 0) << copied;
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(), "SELECT COUNT(*) FROM b_after"), "0\n");
  EXPECT_TRUE(SaveScreenshots(w, "copy-stopped"));
}

// The target's session killed during the rows of a big table ends the copy
// with the server's error, with or without "Abort copying on error": no
// new session without the copy's settings takes the tables after it, and
// the closing statement meant for the lost session is not sent to another.
TEST_F(CopyWizardTest, ALostTargetSessionEndsTheCopyWithItsError) {
  for (const bool abortOnError : {true, false}) {
    SCOPED_TRACE(abortOnError ? "abort on error" : "go on after errors");
    ScratchDatabase source(Sandbox), target(Sandbox);
    ASSERT_EQ(
        source.Exec("CREATE TABLE a_big (id INT PRIMARY KEY, t VARCHAR(200)); "
                    "INSERT INTO a_big SELECT seq, REPEAT('x', 200) FROM seq_1_to_300000; "
                    "CREATE TABLE b_after (id INT PRIMARY KEY); INSERT INTO b_after VALUES (1)"),
        QString());
    TMyDatabase *src = Register(QStringLiteral("lost from"), source.Name());
    TMyDatabase *tgt = Register(QStringLiteral("lost into"), target.Name());
    TfmCopyDB *w = ShowCopyDatabaseWizard(src);
    Process();
    ASSERT_NO_FATAL_FAILURE(ToTheOptionsOfAWholeCopy(w, tgt));
    Next(w);
    w->cbAbortOnError()->setChecked(abortOnError);
    w->aReady()->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [w] { return w->ProgressFrame()->LogText().contains("Copying data for 'a_big'"); }, 60000));
    // the copy's session: every one in the target but the wizard's own
    const QString own = QString::number(w->TargetDatabase()->ThreadId());
    const QStringList sessions =
        ClientQuery(Sandbox, QString(),
                    QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                                   "AND ID <> %2")
                        .arg(target.Name(), own))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(sessions.isEmpty());
    for (const QString &id : sessions)
      ExecOnSandbox(Sandbox, QStringLiteral("KILL ") + id);
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 120000));
    Process();
    const QString log = w->ProgressFrame()->LogText();
    EXPECT_EQ(w->ProgressFrame()->Status(), "Interrupted. 1 error(s) occured during process!")
        << log.toStdString();
    const QStringList errors =
        log.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Error: ")));
    ASSERT_EQ(errors.size(), 2) << log.toStdString();
    EXPECT_TRUE(errors.at(0).contains("Lost connection") || errors.at(0).contains("gone away"))
        << log.toStdString();
    EXPECT_EQ(errors.at(1), "Error: Interrupted. 1 error(s) occured during process!");
    EXPECT_EQ(ClientQuery(Sandbox, target.Name(), "SELECT COUNT(*) FROM b_after"), "0\n");
    w->close();
    Process();
  }
}

// While the rows of a big table are copied, block after block faster than
// the status is redrawn, the status names the table and the record the copy
// has reached.
TEST_F(CopyWizardTest, TheStatusFollowsTheRowsOfABigTable) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE a_big (id INT PRIMARY KEY, t VARCHAR(200)); "
                        "INSERT INTO a_big SELECT seq, REPEAT('x', 200) FROM seq_1_to_40000"),
            QString());
  TMyDatabase *src = Register(QStringLiteral("status from"), source.Name());
  TMyDatabase *tgt = Register(QStringLiteral("status into"), target.Name());
  TfmCopyDB *w = ShowCopyDatabaseWizard(src);
  Process();
  ASSERT_NO_FATAL_FAILURE(ToTheOptionsOfAWholeCopy(w, tgt));
  w->edRecCount()->setValue(100);
  Next(w);
  w->aReady()->trigger();
  QString seen;
  ASSERT_TRUE(QTest::qWaitFor(
      [w, &seen] {
        if (w->ProgressFrame()->Status().contains("Record number"))
          seen = w->ProgressFrame()->Status();
        return !seen.isEmpty() || !w->IsProcessRunning();
      },
      120000));
  EXPECT_TRUE(seen.startsWith("Copying data for table a_big... (Record number: "))
      << seen.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 120000));
  Process();
  EXPECT_EQ(w->ProgressFrame()->Status(), "Process completed successfully!");
}

// A copy between a server whose sessions take a backslash as a character of
// its own and one whose sessions read it as an escape, either way: every
// backslash of the rows, defaults, comments, views, routines and triggers
// arrives as the source has it, neither lost nor doubled.
TEST_F(CopyWizardTest, ACopyBetweenServersOfBothNotationsKeepsEveryBackslash) {
  PrivateMariaDb &own = NoBackslashEscapesServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  const MySqlServer escapes = Sandbox;
  // in the notation of a session that reads backslashes as escapes
  const QString escaped =
      QStringLiteral(R"(CREATE TABLE t (id INT PRIMARY KEY, e ENUM('a\\b','it''s') DEFAULT 'a\\b',
  v VARCHAR(20) DEFAULT 'x\\' COMMENT 'C:\\dir it''s');
INSERT INTO t VALUES (1, 'a\\b', 'C:\\dir\\'), (2, 'it''s', 'tab\\t');
CREATE VIEW w AS SELECT id, CONCAT(v, 'v\\w') AS vv FROM t;
CREATE PROCEDURE p(IN `m` ENUM('a\\b','c''d')) SELECT CONCAT(m, 'p\\q');
CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW SET NEW.v = CONCAT(NEW.v, 'tr\\');)");
  const auto state = [](const MySqlServer &server, const QString &database) {
    // the definitions without the servers' own sql_modes
    const std::pair<const char *, int> reads[] = {{"SHOW CREATE TABLE t", 1},
                                                  {"SELECT * FROM t ORDER BY id", -1},
                                                  {"SHOW CREATE VIEW w", 1},
                                                  {"SHOW CREATE PROCEDURE p", 2},
                                                  {"SHOW CREATE TRIGGER t_bi", 2}};
    QString out;
    for (const auto &[sql, column] : reads)
      for (const QString &row : ClientQuery(server, database, QString::fromLatin1(sql))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out +=
            (column < 0 ? row : row.section(QLatin1Char('\t'), column, column)) + QLatin1Char('\n');
    return out.replace(database, QStringLiteral("<db>"));
  };
  struct TCase {
    const char *Name;
    MySqlServer From, To;
    QString Schema;
    std::function<QString(const MySqlServer &, const QString &)> State;
  };
  const TCase cases[] = {
      {"without escapes to with", own.Server(), escapes,
       QString::fromUtf8(kNoBackslashEscapesSchema), NoBackslashEscapesState},
      {"with escapes to without", escapes, own.Server(), escaped, state},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDatabase source(c.From), target(c.To);
    ASSERT_EQ(source.Exec(c.Schema), QString());
    Sandbox = c.From;
    TMyDatabase *db = Register(QString::fromLatin1(c.Name), source.Name());
    TfmCopyDB *w = ShowCopyDatabaseWizard(db);
    Process();
    w->rbUnregistered()->setChecked(true);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
    PointFrameAt(w, c.To);
    w->cbUnregDB()->setEditText(target.Name());
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
    Next(w);
    w->chCopyAll()->setChecked(true);
    Next(w);
    Next(w);
    w->rbAllData()->setChecked(true);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    Next(w);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    EXPECT_EQ(c.State(c.To, target.Name()).toStdString(),
              c.State(c.From, source.Name()).toStdString());
    w->close();
    Process();
  }
  Sandbox = escapes;
}
