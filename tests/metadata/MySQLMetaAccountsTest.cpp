#include "metadata/MySQLMeta.h"

#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

using mysqlmeta_test::S;
using mysqlmeta_test::SetUpHost;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

TEST(MySQLMetaAccounts, GrantLinesBuildOneGrantPerTarget) {
  TMyHost host;
  TMyUser user(&host, "u", "%", false);
  TMyGrants &grants = user.Grants();
  EXPECT_TRUE(grants.AddGrantLine("GRANT RELOAD ON *.* TO 'u'@'%' WITH GRANT OPTION"));
  EXPECT_TRUE(
      grants.AddGrantLine("GRANT SELECT (`a`), UPDATE, DELETE HISTORY ON `d`.`t` TO 'u'@'%'"));
  EXPECT_TRUE(grants.AddGrantLine("GRANT INSERT (`a`, `b`) ON `d`.`t` TO 'u'@'%'"));
  EXPECT_TRUE(grants.AddGrantLine("GRANT EXECUTE ON PROCEDURE `d`.`P1` TO 'u'@'%'"));
  EXPECT_TRUE(grants.AddGrantLine("GRANT `r` TO 'u'@'%'"));
  EXPECT_FALSE(grants.AddGrantLine("not a grant"));
  ASSERT_EQ(grants.Count(), 3);
  TMyGrant *global = grants.FindGlobalGrant();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->Privileges(), (QList<TMyPrivilege>{myprReload, myprGrant}));
  TMyGrant *table = grants.FindByName("d", "t", mydboTable);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Privileges(), QList<TMyPrivilege>{myprUpdate});
  EXPECT_EQ(S(table->OtherPrivileges().join("|")), "DELETE HISTORY");
  ASSERT_EQ(table->ColumnGrants().size(), 2);
  EXPECT_EQ(table->FindColumnGrant("A")->Privileges, (QList<TMyPrivilege>{myprSelect, myprInsert}));
  EXPECT_EQ(table->FindColumnGrant("b")->Privileges, QList<TMyPrivilege>{myprInsert});
  // routine names without case, table names exactly
  EXPECT_NE(grants.FindByName("d", "p1", mydboProcedure), nullptr);
  EXPECT_EQ(grants.FindByName("d", "T", mydboTable), nullptr);
  EXPECT_EQ(grants.FindByName("d", "p1", mydboFunction), nullptr);
  EXPECT_EQ(S(grants.Roles().join(",")), "r");
}

struct Cleanup {
  const ScratchDatabase &db;
  QStringList statements;
  ~Cleanup() {
    for (const QString &sql : statements)
      db.Exec(sql);
  }
};

TEST(MySQLMetaAccounts, HostLoadsAccountsRolesAndTheirGrants) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  const QString tag = scratch.Name().right(12);
  // quotes, "@" and a backslash must survive the quoting both ways
  const QString user = QStringLiteral("o'n@\\x_") + tag;
  const QString userHost = QStringLiteral("10.0.%");
  const QString role = QStringLiteral("rl'@_") + tag;
  const QString account = QuoteMySqlUserAtHost(user, userHost);
  const QString roleLit = EscapeMySqlString(role, true);
  const QString db = QuoteMySqlIdentifier(scratch.Name());
  Cleanup cleanup{
      scratch,
      {"DROP USER IF EXISTS " + account, "DROP ROLE IF EXISTS " + QuoteMySqlIdentifier(role)}};
  const QStringList setup = {
      "CREATE TABLE t1 (a INT, `b c` INT)",
      "CREATE PROCEDURE p1() SELECT 1",
      "CREATE USER " + account +
          " REQUIRE SSL WITH MAX_QUERIES_PER_HOUR 11 MAX_UPDATES_PER_HOUR 12"
          " MAX_CONNECTIONS_PER_HOUR 13 MAX_USER_CONNECTIONS 4",
      "CREATE ROLE " + QuoteMySqlIdentifier(role),
      "GRANT RELOAD, PROCESS ON *.* TO " + account + " WITH GRANT OPTION",
      "GRANT SELECT, INSERT ON " + db + ".* TO " + account,
      "GRANT UPDATE ON " + db + ".t1 TO " + account,
      "GRANT SELECT (a, `b c`) ON " + db + ".t1 TO " + account,
      "GRANT EXECUTE ON PROCEDURE " + db + ".p1 TO " + account,
      "GRANT DELETE ON " + db + ".* TO " + QuoteMySqlIdentifier(role),
      "GRANT " + QuoteMySqlIdentifier(role) + " TO " + account,
      "SET DEFAULT ROLE " + QuoteMySqlIdentifier(role) + " FOR " + account,
  };
  for (const QString &sql : setup)
    ASSERT_EQ(S(scratch.Exec(sql)), "") << S(sql);

  TMyHost host;
  SetUpHost(host, server, server.User, server.Password);
  ASSERT_TRUE(host.Connect());
  TMyUsers *users = host.Users();
  users->Refresh();
  // the names reload the list: no item pointers are kept across it
  EXPECT_TRUE(users->GetNames().contains(account));
  EXPECT_NE(users->FindByName(server.User, "localhost"), nullptr);
  EXPECT_FALSE(users->KnownPrivileges().isEmpty());
  EXPECT_TRUE(users->KnownPrivileges().contains(myprSelect));
  // the role is kept apart from the accounts
  EXPECT_EQ(users->FindByName(role, ""), nullptr);
  TMyUser *r = users->FindRole(role);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->IsRole());
  for (int i = 0; i < users->Count(); ++i)
    EXPECT_FALSE(users->GetItems(i)->IsRole());

  TMyUser *u = users->FindByName(user, userHost);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(S(u->Name()), S(user));
  EXPECT_EQ(S(u->Host()), S(userHost));
  EXPECT_EQ(S(u->FullUserName()), S(account));
  u->Refresh();
  const TMyGrants &g = u->Grants();
  ASSERT_EQ(g.Count(), 4);

  const TMyGrant *global = g.FindGlobalGrant();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->Privileges(), (QList<TMyPrivilege>{myprReload, myprProcess, myprGrant}));
  EXPECT_TRUE(global->WithGrantOption());
  EXPECT_EQ(S(global->RequireBy()), "SSL");
  EXPECT_EQ(global->MaxQueries(), 11);
  EXPECT_EQ(global->MaxUpdates(), 12);
  EXPECT_EQ(global->MaxConnections(), 13);
  EXPECT_EQ(global->MaxUserConnections(), 4);

  const TMyGrant *dbGrant = g.FindByName(scratch.Name(), "", mydboDatabase);
  ASSERT_NE(dbGrant, nullptr);
  EXPECT_EQ(S(dbGrant->ObjectName()), "*");
  EXPECT_EQ(dbGrant->Privileges(), (QList<TMyPrivilege>{myprSelect, myprInsert}));
  EXPECT_FALSE(dbGrant->WithGrantOption());

  const TMyGrant *table = g.FindByName(scratch.Name(), "t1", mydboTable);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Privileges(), QList<TMyPrivilege>{myprUpdate});
  ASSERT_EQ(table->ColumnGrants().size(), 2);
  ASSERT_NE(table->FindColumnGrant("b c"), nullptr);
  EXPECT_EQ(table->FindColumnGrant("b c")->Privileges, QList<TMyPrivilege>{myprSelect});
  EXPECT_EQ(table->FindColumnGrant("a")->Privileges, QList<TMyPrivilege>{myprSelect});

  const TMyGrant *proc = g.FindByName(scratch.Name(), "p1", mydboProcedure);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->Privileges(), QList<TMyPrivilege>{myprExecute});

  EXPECT_EQ(S(g.Roles().join(",")), S(role));
  EXPECT_EQ(S(g.DefaultRoles().join(",")), S(role));

  r->Refresh();
  const TMyGrant *roleDb = r->Grants().FindByName(scratch.Name(), "*", mydboDatabase);
  ASSERT_NE(roleDb, nullptr);
  EXPECT_EQ(roleDb->Privileges(), QList<TMyPrivilege>{myprDelete});
  EXPECT_EQ(S(r->FullUserName()), S(roleLit));
}

} // namespace

namespace {

TEST(MySQLMetaAccounts, AccountWithoutUserTableSeesItselfOnly) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  const QString user = QStringLiteral("lim@'_") + scratch.Name().right(12);
  const QString account = QuoteMySqlUserAtHost(user, "%");
  Cleanup cleanup{scratch, {"DROP USER IF EXISTS " + account}};
  ASSERT_EQ(S(scratch.Exec("CREATE USER " + account + " IDENTIFIED BY 'pw-1'")), "");
  ASSERT_EQ(S(scratch.Exec("GRANT SELECT ON " + QuoteMySqlIdentifier(scratch.Name()) + ".* TO " +
                           account)),
            "");
  TMyHost host;
  SetUpHost(host, server, user, "pw-1");
  ASSERT_TRUE(host.Connect());
  TMyUsers *users = host.Users();
  users->Refresh();
  ASSERT_EQ(users->Count(), 1);
  TMyUser *self = users->GetItems(0);
  EXPECT_EQ(S(self->Name()), S(user));
  EXPECT_EQ(S(self->Host()), "%");
  EXPECT_EQ(users->RoleCount(), 0);
  self->Refresh();
  ASSERT_EQ(self->Grants().Count(), 2);
  const TMyGrant *global = self->Grants().FindGlobalGrant();
  ASSERT_NE(global, nullptr);
  EXPECT_TRUE(global->Privileges().isEmpty());
  const TMyGrant *dbGrant = self->Grants().FindByName(scratch.Name(), "*", mydboDatabase);
  ASSERT_NE(dbGrant, nullptr);
  EXPECT_EQ(dbGrant->Privileges(), QList<TMyPrivilege>{myprSelect});
}

} // namespace
