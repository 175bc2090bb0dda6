// The comparison databases against the sandbox: their own host connection,
// Reconnect kept on, a session lost in the middle of a comparison, the
// password of new accounts written as its hash only, and accounts created and
// dropped between two servers end to end.

#include "compare/MyDBCompDatabase.h"

#include "compare/MyDatabaseComparer.h"
#include "compare/engine/MyCompareResStrs.h"
#include "metadata/MySQLMeta.h"
#include "tests/compare/ScriptDumpFixture.h"

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

struct CompareSide {
  TMetaRepository Repository{nullptr, CollectionItemClassOf<TMyDBCompDatabase>()};
  TMyDBCompDatabase *Db = qobject_cast<TMyDBCompDatabase *>(Repository.RegisterDatabase());
  CompareSide(const MySqlServer &server, const QString &name) {
    PointAtSandbox(Db, server, name);
    Db->Connect();
  }
  ~CompareSide() {
    if (Db->Active())
      Db->Disconnect();
  }
};

QStringList Script(TMyDatabaseComparer &comparer) {
  QStringList lines;
  for (int i = 0; i < comparer.Script()->Count(); ++i)
    if (!comparer.Script()->Strings(i).isEmpty())
      lines << comparer.Script()->Strings(i);
  return lines;
}

QStringList Compare(TMyDBCompDatabase *source, TMyDBCompDatabase *target, bool accounts,
                    TMyDatabaseComparer *keep = nullptr) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  TMyDatabaseComparer own;
  TMyDatabaseComparer &comparer = keep ? *keep : own;
  if (accounts) {
    comparer.Settings()->GetItem(otUserList)->SetEnabled(true);
    comparer.Settings()->SetDropSurplusAccounts(true);
  }
  comparer.SetSourceDatabase(source);
  comparer.SetTargetDatabase(target);
  comparer.SetCompareType(dSource2Target);
  comparer.Compare();
  return Script(comparer);
}

QString RunScript(const MySqlServer &server, const QString &database, const QStringList &script) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sync.sql"));
  if (!WriteTestFile(file, script.join(QStringLiteral("\r\n")).toUtf8()))
    return QStringLiteral("cannot write the script");
  return RunClient(server, ClientTool("mariadb", "mysql"), {database}, file);
}

QString AccountName(const ScratchDatabase &db, const char *suffix) {
  return QStringLiteral("d%1_%2").arg(QString::number(qHash(db.Name()) % 100000),
                                      QString::fromLatin1(suffix));
}

// Accounts of one test on one server, dropped at its end.
struct Accounts {
  const MySqlServer &Server;
  QStringList Names;
  explicit Accounts(const MySqlServer &server) : Server(server) {}
  void Forget(const QString &account) { Names << account; }
  QString Add(const QString &account, const QString &grant) {
    Forget(account);
    ExecOnSandbox(Server, QStringLiteral("DROP USER IF EXISTS ") + account);
    QString e = ExecOnSandbox(Server, QStringLiteral("CREATE USER ") + account +
                                          QStringLiteral(" IDENTIFIED BY 'Pw-of-test1'"));
    if (e.isEmpty())
      e = ExecOnSandbox(Server, grant + QStringLiteral(" TO ") + account);
    return e;
  }
  ~Accounts() {
    for (const QString &a : Names)
      ExecOnSandbox(Server, QStringLiteral("DROP USER IF EXISTS ") + a);
  }
};

TEST(MyDBCompDatabase, ItsHostFollowsTheConnectionAndReconnectStaysOn) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server);
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  auto *registration = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  PointAtSandbox(registration, server, a.Name());
  registration->SetPerformanceOptions(0);

  TMyDBCompDatabase db;
  EXPECT_TRUE(db.ReconnectEnabled());
  db.AssignProperties(registration);
  EXPECT_TRUE(db.ReconnectEnabled());
  EXPECT_EQ(db.Name(), a.Name());
  ASSERT_NE(db.AccountHost(), nullptr);
  EXPECT_FALSE(db.AccountHost()->Active());
  db.Connect();
  ASSERT_TRUE(db.AccountHost()->Active());
  // the host reads the server's accounts on a session of its own
  EXPECT_NE(db.AccountHost()->Session().ThreadId(), db.ThreadId());
  db.Disconnect();
  EXPECT_FALSE(db.AccountHost()->Active());
  db.Connect();
  EXPECT_TRUE(db.AccountHost()->Active());
  db.Disconnect();
}

TEST(MyDBCompDatabase, ASessionLostDuringTheComparisonIsReopened) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  ASSERT_EQ(a.Exec("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(10))"), QString());
  ASSERT_EQ(b.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  CompareSide s(server, a.Name()), t(server, b.Name());
  const QStringList first = Compare(s.Db, t.Db, false);
  ASSERT_FALSE(first.isEmpty());
  // the server ends both sessions between two comparisons
  for (TMyDBCompDatabase *db : {s.Db, t.Db})
    ASSERT_EQ(ExecOnSandbox(server, QStringLiteral("KILL %1").arg(db->ThreadId())), QString());
  QStringList again;
  EXPECT_NO_THROW(again = Compare(s.Db, t.Db, false));
  EXPECT_EQ(again, first);
}

TEST(MyDBCompDatabase, ANewAccountGetsTheHashOfTheChosenPasswordNeverItsText) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server);
  Accounts accounts(server);
  const QString user = AccountName(a, "new");
  const QString account = QStringLiteral("'%1'@'%'").arg(user);
  accounts.Forget(account);
  const QString password = QStringLiteral("it's \\ S3cret");
  // the hash is the server's own
  EXPECT_EQ(ClientQuery(server, a.Name(), QStringLiteral("SELECT PASSWORD('it\\'s \\\\ S3cret')"))
                .trimmed(),
            MyNativePasswordHash(password));

  CompareSide s(server, a.Name());
  TMyDBCompUser *item = s.Db->Users()->Add();
  item->SetName(account);
  item->SetDatabaseName(a.Name());
  item->SetDatabasePrivileges({QStringLiteral("SELECT")});
  // without a password the account is made locked
  const QString locked = item->GetCreateSQL(a.Name());
  EXPECT_TRUE(locked.contains("ACCOUNT LOCK")) << locked.toStdString();
  s.Db->SetNewUserPassword(password);
  const QString create = item->GetCreateSQL(a.Name());
  EXPECT_FALSE(create.contains(QStringLiteral("S3cret"))) << create.toStdString();
  EXPECT_FALSE(create.contains("ACCOUNT LOCK")) << create.toStdString();
  EXPECT_TRUE(create.contains(
      QStringLiteral("IDENTIFIED BY PASSWORD '%1'").arg(MyNativePasswordHash(password))))
      << create.toStdString();
  ASSERT_EQ(RunScript(server, a.Name(), {create}), QString()) << create.toStdString();
  // the new account logs in with the chosen password and sees the database
  MySqlServer asUser = server;
  asUser.User = user;
  asUser.Password = password;
  QString error;
  const QString seen =
      ClientQuery(asUser, a.Name(), QStringLiteral("SELECT CURRENT_USER()"), &error);
  EXPECT_EQ(error, QString());
  EXPECT_EQ(seen.trimmed(), user + QStringLiteral("@%"));
}

// Two servers: the accounts of the source database's server are carried to
// the target's, and one there that the source does not have is dropped.
tessaly::test::PrivateMariaDb &SecondServer() {
  static tessaly::test::PrivateMariaDb server({});
  return server;
}

TEST(MyDBCompDatabase, AccountsAreCreatedAndDroppedOnAnotherServerEndToEnd) {
  TESSALY_REQUIRE_MYSQL(server);
  PrivateMariaDb &other = SecondServer();
  ASSERT_TRUE(other.Running()) << other.Error().toStdString();
  ScratchDatabase a(server), b(other.Server());
  Accounts here(server), there(other.Server());
  const QString kept = QStringLiteral("'%1'@'%'").arg(AccountName(a, "kept"));
  const QString surplus = QStringLiteral("'%1'@'%'").arg(AccountName(a, "gone"));
  ASSERT_EQ(a.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  ASSERT_EQ(b.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  ASSERT_EQ(here.Add(kept, QStringLiteral("GRANT SELECT, INSERT ON `%1`.*").arg(a.Name())),
            QString());
  ASSERT_EQ(there.Add(surplus, QStringLiteral("GRANT SELECT ON `%1`.*").arg(b.Name())), QString());
  there.Forget(kept);
  const QString hash =
      ClientQuery(server, a.Name(),
                  QStringLiteral("SELECT Password FROM mysql.user WHERE User = '%1'")
                      .arg(AccountName(a, "kept")));

  QStringList script;
  {
    CompareSide s(server, a.Name()), t(other.Server(), b.Name());
    TMyDatabaseComparer comparer;
    script = Compare(s.Db, t.Db, true, &comparer);
    auto *root = qobject_cast<TMyDatabaseItem *>(comparer.DatabaseItem());
    ASSERT_NE(root, nullptr);
    // the accounts are the comparison databases' own, read on their hosts
    EXPECT_EQ(root->Users(hSource), s.Db->Users());
    EXPECT_EQ(root->AccountHost(hTarget), t.Db->AccountHost());
  }
  const std::string text = script.join("\n").toStdString();
  ASSERT_FALSE(script.isEmpty());
  // the source's own authentication, as the server writes it
  EXPECT_TRUE(script.first().startsWith(QStringLiteral("CREATE USER `%1`@`%`")
                                            .arg(AccountName(a, "kept"))))
      << text;
  EXPECT_EQ(script.last(), QStringLiteral("DROP USER %1;").arg(surplus)) << text;
  EXPECT_FALSE(script.join("\n").contains("Pw-of-test1")) << text;
  ASSERT_EQ(RunScript(other.Server(), b.Name(), script), QString()) << text;

  // the new account has the source's password and privileges
  EXPECT_EQ(ClientQuery(other.Server(), b.Name(),
                        QStringLiteral("SELECT Password FROM mysql.user WHERE User = '%1'")
                            .arg(AccountName(a, "kept"))),
            hash);
  EXPECT_TRUE(ClientQuery(other.Server(), b.Name(), QStringLiteral("SHOW GRANTS FOR ") + kept)
                  .contains(QStringLiteral("GRANT SELECT, INSERT ON `%1`.*").arg(b.Name())));
  EXPECT_EQ(ClientQuery(other.Server(), b.Name(),
                        QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = '%1'")
                            .arg(AccountName(a, "gone")))
                .trimmed(),
            QStringLiteral("0"));
  CompareSide s(server, a.Name()), t(other.Server(), b.Name());
  const QStringList again = Compare(s.Db, t.Db, true);
  EXPECT_TRUE(again.isEmpty()) << again.join("\n").toStdString();
}

// A new account whose only privileges are on columns of a table: created at
// the start, its column privileges granted on the target's table at the end.
TEST(MyDBCompDatabase, ANewAccountArrivesOnAnotherServerWithItsColumnPrivileges) {
  TESSALY_REQUIRE_MYSQL(server);
  PrivateMariaDb &other = SecondServer();
  ASSERT_TRUE(other.Running()) << other.Error().toStdString();
  ScratchDatabase a(server), b(other.Server());
  Accounts here(server), there(other.Server());
  const QString name = AccountName(a, "cols");
  const QString account = QStringLiteral("'%1'@'%'").arg(name);
  for (ScratchDatabase *db : {&a, &b})
    ASSERT_EQ(db->Exec("CREATE TABLE t (id INT PRIMARY KEY, secret INT, note TEXT)"), QString());
  ASSERT_EQ(
      here.Add(account,
               QStringLiteral("GRANT SELECT (id, note), UPDATE (note) ON `%1`.t").arg(a.Name())),
      QString());
  there.Forget(account);
  auto compare = [&] {
    CompareSide s(server, a.Name()), t(other.Server(), b.Name());
    TMyDatabaseComparer comparer;
    comparer.Settings()->GetItem(otTableList)->GetItemByIndex(piGrants)->SetEnabled(true);
    return Compare(s.Db, t.Db, true, &comparer);
  };
  const QStringList script = compare();
  const std::string text = script.join("\n").toStdString();
  ASSERT_FALSE(script.isEmpty());
  EXPECT_TRUE(script.first().startsWith(QStringLiteral("CREATE USER `%1`@`%`").arg(name))) << text;
  EXPECT_EQ(script.last(), QStringLiteral("GRANT SELECT (`id`, `note`), UPDATE (`note`) ON "
                                          "`%1`.`t` TO %2;")
                               .arg(b.Name(), account))
      << text;
  ASSERT_EQ(RunScript(other.Server(), b.Name(), script), QString()) << text;
  auto grants = [&](const MySqlServer &on, const ScratchDatabase &db) {
    return ClientQuery(
        on, db.Name(),
        QStringLiteral("SELECT GRANTEE, TABLE_NAME, COLUMN_NAME, PRIVILEGE_TYPE FROM "
                       "information_schema.COLUMN_PRIVILEGES WHERE TABLE_SCHEMA = "
                       "DATABASE() ORDER BY 1, 2, 3, 4"));
  };
  const QString wanted = grants(server, a);
  EXPECT_EQ(wanted.count(QLatin1Char('\n')), 3) << wanted.toStdString();
  EXPECT_EQ(grants(other.Server(), b).toStdString(), wanted.toStdString());
  // and logs in with the source's password
  const QString hash =
      QStringLiteral("SELECT Password FROM mysql.user WHERE User = '%1'").arg(name);
  EXPECT_EQ(ClientQuery(other.Server(), b.Name(), hash), ClientQuery(server, a.Name(), hash));
  const QStringList again = compare();
  EXPECT_TRUE(again.isEmpty()) << again.join("\n").toStdString();
}

} // namespace

namespace {

// Functions of libraries are the server's: only two servers can differ in
// them. The libraries need not exist for the comparison, which reads the
// server's function table.
TEST(MyDBCompDatabase, UserDefinedFunctionsOfTwoServersAreDroppedAndCreatedInTheirPlace) {
  TESSALY_REQUIRE_MYSQL(server);
  PrivateMariaDb &other = SecondServer();
  ASSERT_TRUE(other.Running()) << other.Error().toStdString();
  ScratchDatabase a(server), b(other.Server());
  struct TForget {
    const MySqlServer &Server;
    ~TForget() { ExecOnSandbox(Server, "DELETE FROM mysql.func WHERE name LIKE 'cmp\\_udf%'"); }
  } forget{other.Server()};
  ASSERT_EQ(ExecOnSandbox(other.Server(), "INSERT INTO mysql.func VALUES ('cmp_udf_agg', 2, "
                                          "'lib''s.so', 'aggregate'), ('cmp_udf_s', 0, 'x.so', "
                                          "'function')"),
            QString());
  ASSERT_EQ(b.Exec("CREATE PROCEDURE p_after() SELECT 1"), QString());
  CompareSide s(server, a.Name()), t(other.Server(), b.Name());
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  auto compare = [&](TdbcDirection direction) {
    TMyDatabaseComparer comparer;
    comparer.SetSourceDatabase(s.Db);
    comparer.SetTargetDatabase(t.Db);
    comparer.SetCompareType(direction);
    comparer.Compare();
    return Script(comparer);
  };
  // the functions only the target's server has are dropped there
  const QStringList drops = compare(dSource2Target);
  EXPECT_TRUE(drops.contains("DROP FUNCTION IF EXISTS `cmp_udf_agg`;"))
      << drops.join("\n").toStdString();
  EXPECT_TRUE(drops.contains("DROP FUNCTION IF EXISTS `cmp_udf_s`;"))
      << drops.join("\n").toStdString();
  // and created on the source's, before the routines
  const QStringList creates = compare(dTarget2Source);
  const std::string text = creates.join("\n").toStdString();
  const qsizetype udf = creates.indexOf(
      "CREATE AGGREGATE FUNCTION `cmp_udf_agg` RETURNS INTEGER SONAME 'lib''s.so';");
  const qsizetype plain =
      creates.indexOf("CREATE FUNCTION `cmp_udf_s` RETURNS STRING SONAME 'x.so';");
  ASSERT_GE(udf, 0) << text;
  ASSERT_GE(plain, 0) << text;
  qsizetype procedure = -1;
  for (qsizetype i = 0; i < creates.size(); ++i)
    if (creates[i].contains("CREATE") && creates[i].contains("PROCEDURE"))
      procedure = i;
  ASSERT_GE(procedure, 0) << text;
  EXPECT_LT(std::max(udf, plain), procedure) << text;
  // the same function on both sides is no difference
  ASSERT_EQ(ExecOnSandbox(other.Server(), "DELETE FROM mysql.func WHERE name = 'cmp_udf_s'"),
            QString());
  t.Db->UDFs()->Refresh();
  EXPECT_FALSE(compare(dSource2Target).join("\n").contains("cmp_udf_s"));
}

} // namespace

namespace {

// Each account reaches the other server with the grants the source holds:
// a grant on exactly the database (its wildcards escaped, as the grant
// manager writes it), privileges only MariaDB has, and ALL PRIVILEGES WITH
// GRANT OPTION taken back (the servers take ALL PRIVILEGES in a REVOKE only
// alone) or given. %1 is the database's name, %2 the exact pattern of it.
TEST(MyDBCompDatabase, AccountsArriveOnTheOtherServerWithTheGrantsTheSourceHolds) {
  TESSALY_REQUIRE_MYSQL(server);
  PrivateMariaDb &other = SecondServer();
  ASSERT_TRUE(other.Running()) << other.Error().toStdString();
  ScratchDatabase a(server), b(other.Server());
  Accounts here(server), there(other.Server());
  ASSERT_NE(MyDatabaseGrantPattern(a.Name()), a.Name());
  struct Case {
    const char *Suffix;
    QStringList Source, Target; // no target: the account is not there
  };
  const QList<Case> cases = {
      {"new",
       {"GRANT SELECT, DELETE HISTORY ON `%2`.*",
        "GRANT BINLOG ADMIN, SLAVE MONITOR, PROCESS ON *.*"},
       {}},
      {"both", {"GRANT SELECT, DELETE HISTORY ON `%2`.*"}, {"GRANT INSERT ON `%2`.*"}},
      {"all",
       {"GRANT SELECT ON *.*", "GRANT SELECT ON `%1`.*", "GRANT SELECT ON `%1`.t"},
       {"GRANT ALL PRIVILEGES ON *.* WITH GRANT OPTION",
        "GRANT ALL PRIVILEGES ON `%1`.* WITH GRANT OPTION",
        "GRANT ALL PRIVILEGES ON `%1`.t WITH GRANT OPTION"}},
      {"given",
       {"GRANT ALL PRIVILEGES ON `%1`.* WITH GRANT OPTION", "GRANT ALL PRIVILEGES ON `%1`.t"},
       {"GRANT SELECT ON `%1`.* WITH GRANT OPTION", "GRANT SELECT ON `%1`.t WITH GRANT OPTION"}},
  };
  for (ScratchDatabase *db : {&a, &b})
    ASSERT_EQ(db->Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  auto give = [](Accounts &accounts, const ScratchDatabase &db, const QString &account,
                 const QStringList &grants) {
    ASSERT_EQ(accounts.Add(account, "GRANT USAGE ON *.*"), QString());
    for (QString sql : grants) {
      sql.replace("%1", db.Name()).replace("%2", MyDatabaseGrantPattern(db.Name()));
      sql.insert(sql.contains(" WITH ") ? sql.indexOf(" WITH ") : sql.size(), " TO " + account);
      ASSERT_EQ(ExecOnSandbox(accounts.Server, sql), QString()) << sql.toStdString();
    }
  };
  QStringList names;
  for (const Case &c : cases) {
    names << QStringLiteral("'%1'@'%'").arg(AccountName(a, c.Suffix));
    give(here, a, names.last(), c.Source);
    if (c.Target.isEmpty())
      there.Forget(names.last());
    else
      give(there, b, names.last(), c.Target);
  }
  auto compare = [&] {
    CompareSide s(server, a.Name()), t(other.Server(), b.Name());
    TMyDatabaseComparer comparer;
    comparer.Settings()->GetItem(otTableList)->GetItemByIndex(piGrants)->SetEnabled(true);
    return Compare(s.Db, t.Db, true, &comparer);
  };
  const QStringList script = compare();
  const std::string text = script.join("\n").toStdString();
  ASSERT_EQ(RunScript(other.Server(), b.Name(), script), QString()) << text;
  auto doubled = [](QString name) { return MyDatabaseGrantPattern(name).replace("\\", "\\\\"); };
  for (const QString &account : names) {
    QString wanted = ClientQuery(server, a.Name(), "SHOW GRANTS FOR " + account);
    wanted.replace(doubled(a.Name()), doubled(b.Name())).replace(a.Name(), b.Name());
    EXPECT_EQ(ClientQuery(other.Server(), b.Name(), "SHOW GRANTS FOR " + account).toStdString(),
              wanted.toStdString())
        << text;
  }
  const QStringList again = compare();
  EXPECT_TRUE(again.isEmpty()) << again.join("\n").toStdString();
}

} // namespace
