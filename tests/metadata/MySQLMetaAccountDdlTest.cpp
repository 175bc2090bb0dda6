/*
 * Checks the SQL that the account model builds to create, rename, drop and grant to MySQL and
 * MariaDB accounts, first as text and then against a server. The offline tests make a host from a
 * server type and version, take an account in a known state, edit it, and compare the pending
 * script with a literal. The server tests send such edits with Apply and read the account back
 * through a second host, so that the editing model can't vouch for itself. The order is load,
 * edit, then script or Apply, because a script holds only the difference from the state that was
 * loaded.
 */
#include "metadata/MySQLMeta.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/support/TestServer.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <memory>

using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;
using namespace mysqlmeta_test;

namespace {

// The number packs the version as major * 10000 + minor * 100 + patch: 50003 is 5.0.3 and 101106
// is 10.11 with patch 6. The versions are chosen because the scripts differ between them: 4.1 is
// given neither CREATE USER nor RENAME USER, and 8.0 gets its own forms for passwords, REQUIRE and
// limits.
const TServerCase kMySQL41{"MySQL 4.1", TMyServerType::mystMySQL, 40122};
const TServerCase kMySQL50{"MySQL 5.0", TMyServerType::mystMySQL, 50096};
const TServerCase kMySQL57{"MySQL 5.7", TMyServerType::mystMySQL, 50744};
const TServerCase kMySQL80{"MySQL 8.0", TMyServerType::mystMySQL, 80036};
const TServerCase kMariaDB{"MariaDB 10.11", TMyServerType::mystMariaDB, 101106};

// An account as loaded from the server, with its SHOW GRANTS lines.
std::unique_ptr<TMyUser> LoadedUser(TMyHost &host, const QString &name, const QString &hostName,
                                    const QStringList &grantLines) {
  // The account is tied to the host by address, so callers declare the host first and it is
  // destroyed last. With false as the last argument the account counts as one the server already
  // has: until it is edited its script is empty.
  auto user = std::make_unique<TMyUser>(&host, name, hostName, false);
  for (const QString &line : grantLines)
    EXPECT_TRUE(user->Grants().AddGrantLine(line)) << S(line);
  // Makes sure FindGlobalGrant has something to return even when no line was ON *.*, which the
  // tests that pass an empty list rely on. It comes after the lines, and a global grant loaded
  // from one of them keeps its privileges.
  user->Grants().Add(mydboGlobal, QString(), QString());
  return user;
}

// ---------------------------------------------------------------------------
// Accounts

TEST(MySQLMetaAccountDdl, NewAccountIsCreatedWithItsPasswordAsEscapedLiteral) {
  // Without CREATE USER on 4.1, the account is made by granting USAGE, which gives no privilege,
  // with the password in the same statement. The raw strings show the SQL as the server gets it.
  struct {
    TServerCase Server;
    const char *Expected;
  } cases[] = {
      {kMySQL41, R"(GRANT USAGE ON *.* TO 'o''n@\\x'@'10.0.%' IDENTIFIED BY 'p''a\\ss"w';)"},
      {kMySQL50, R"(CREATE USER 'o''n@\\x'@'10.0.%' IDENTIFIED BY 'p''a\\ss"w';)"},
      {kMySQL57, R"(CREATE USER 'o''n@\\x'@'10.0.%' IDENTIFIED BY 'p''a\\ss"w';)"},
      {kMySQL80, R"(CREATE USER 'o''n@\\x'@'10.0.%' IDENTIFIED BY 'p''a\\ss"w';)"},
      {kMariaDB, R"(CREATE USER 'o''n@\\x'@'10.0.%' IDENTIFIED BY 'p''a\\ss"w';)"},
  };
  for (const auto &c : cases) {
    auto host = OfflineHost(c.Server);
    TMyUser *user = host->Users()->Add();
    EXPECT_TRUE(user->IsNew());
    // A new account has its global grant from the start, so limits and global privileges can be
    // set before the first Apply.
    ASSERT_NE(user->Grants().FindGlobalGrant(), nullptr);
    // The name at run time is o'n@\x and comes out as 'o''n@\\x': the quote and the backslash are
    // doubled, while @ stays as it is. Name and host are quoted apart, so an @ inside the name
    // can't be taken for the separator.
    user->SetName("o'n@\\x");
    user->SetHost("10.0.%");
    user->SetPassword("p'a\\ss\"w");
    // The double quote is escaped too; both forms read the same.
    QString expected = QString::fromUtf8(c.Expected);
    // Turns p''a\\ss"w into p''a\\ss\"w in the expected text. Only the password contains ss"w, so
    // the account name is not touched.
    expected.replace("ss\"w", "ss\\\"w");
    EXPECT_EQ(S(user->GetScript()), S(expected)) << c.Server.Label;
    // Building the script doesn't count as saving: the account stays modified until it is applied.
    EXPECT_TRUE(user->Modified());
  }
}

// The password statement names 'rob'@'%', the account as it is once the rename has run. In the
// other order it would name an account that doesn't exist yet.
TEST(MySQLMetaAccountDdl, RenameComesFirstThenThePasswordAfterABlankLine) {
  // MySQL 8.0 no longer has the PASSWORD() function, so there the new password is a plain literal;
  // the other servers here still get it wrapped.
  struct {
    TServerCase Server;
    const char *Expected;
  } cases[] = {
      {kMySQL50, "RENAME USER 'bob'@'localhost' TO 'rob'@'%';\r\n\r\n"
                 "SET PASSWORD FOR 'rob'@'%' = PASSWORD('n`1');"},
      {kMySQL57, "RENAME USER 'bob'@'localhost' TO 'rob'@'%';\r\n\r\n"
                 "SET PASSWORD FOR 'rob'@'%' = PASSWORD('n`1');"},
      {kMySQL80, "RENAME USER 'bob'@'localhost' TO 'rob'@'%';\r\n\r\n"
                 "SET PASSWORD FOR 'rob'@'%' = 'n`1';"},
      {kMariaDB, "RENAME USER 'bob'@'localhost' TO 'rob'@'%';\r\n\r\n"
                 "SET PASSWORD FOR 'rob'@'%' = PASSWORD('n`1');"},
  };
  for (const auto &c : cases) {
    auto host = OfflineHost(c.Server);
    auto user = LoadedUser(*host, "bob", "localhost", {});
    // Fixes the starting point: a loaded account has nothing to send, so whatever the script holds
    // later comes from the setters below.
    EXPECT_FALSE(user->Modified());
    EXPECT_EQ(S(user->GetScript()), "");
    user->SetName("rob");
    user->SetHost("%");
    user->SetPassword("n`1");
    EXPECT_TRUE(user->Renamed());
    // The loaded name is kept beside the new one, because RENAME USER needs both.
    EXPECT_EQ(S(user->OldFullUserName()), "'bob'@'localhost'");
    EXPECT_EQ(S(user->GetScript()), c.Expected) << c.Server.Label;
  }
  // A password alone has no blank line before it.
  auto host = OfflineHost(kMySQL80);
  auto user = LoadedUser(*host, "bob", "localhost", {});
  user->SetPassword("x");
  EXPECT_EQ(S(user->GetScript()), "SET PASSWORD FOR 'bob'@'localhost' = 'x';");
  // A server without RENAME USER refuses the rename instead of losing it.
  auto old = OfflineHost(kMySQL41);
  auto oldUser = LoadedUser(*old, "bob", "localhost", {});
  oldUser->SetName("rob");
  // The refusal comes when the script is built, not when the name is set, so a caller must be
  // ready for GetScript to throw.
  EXPECT_THROW(oldUser->GetScript(), EMetaError);
}

// A drop replaces the other pending account changes: the rename set before it leaves no statement
// in the script.
TEST(MySQLMetaAccountDdl, DropUsesDropUserOrDeletesFromThePrivilegeTables) {
  auto host = OfflineHost(kMariaDB);
  auto user = LoadedUser(*host, "it's", "h\\1", {});
  user->SetName("renamed"); // the drop names the account the server knows
  user->Drop();
  EXPECT_EQ(S(user->GetScript()), R"(DROP USER 'it''s'@'h\\1';)");
  auto old = OfflineHost(kMySQL41);
  auto oldUser = LoadedUser(*old, "it's", "h\\1", {});
  // On 4.1 the rows are deleted from the narrower privilege tables first and from mysql.user last,
  // so a failure midway leaves the account row in place. The four backslashes in the C++ literals
  // are two in the SQL, which the server reads as the single one in h\1.
  oldUser->Drop();
  EXPECT_EQ(S(oldUser->GetScript()),
            "DELETE FROM mysql.columns_priv WHERE User = 'it''s' AND Host = 'h\\\\1';\r\n"
            "DELETE FROM mysql.tables_priv WHERE User = 'it''s' AND Host = 'h\\\\1';\r\n"
            "DELETE FROM mysql.db WHERE User = 'it''s' AND Host = 'h\\\\1';\r\n"
            "DELETE FROM mysql.user WHERE User = 'it''s' AND Host = 'h\\\\1';");
  // A new account that is dropped again never reaches the server.
  TMyUser *fresh = host->Users()->Add();
  // Creation and drop are both still pending here, so they cancel out and no statement is left.
  fresh->SetName("n");
  fresh->Drop();
  EXPECT_EQ(S(fresh->GetScript()), "");
}

// ---------------------------------------------------------------------------
// Grants

TEST(MySQLMetaAccountDdl, GrantChangeScriptRevokesThenGrantsOnQuotedTargets) {
  auto host = OfflineHost(kMariaDB);
  auto user = LoadedUser(*host, "bob", "%",
                         {"GRANT SELECT, INSERT ON `shop`.* TO `bob`@`%`",
                          "GRANT SELECT ON `my-db`.`a``b` TO `bob`@`%`"});
  // For a database the object argument is empty, yet the grant is stored and looked up under the
  // object name "*", as the FindByName call below does.
  user->RevokePrivilege(myprSelect, "shop", mydboDatabase, "");
  user->GrantPrivilege(myprUpdate, "shop", mydboDatabase, "");
  user->GrantPrivilege(myprDelete, "shop", mydboDatabase, "");
  // Names are put in backticks only where they need it: shop stays bare, my-db is quoted for its
  // hyphen, and the backtick in a`b is doubled to give `a``b`.
  user->GrantPrivilege(myprInsert, "my-db", mydboTable, "a`b");
  const TMyGrant *db = user->Grants().FindByName("shop", "*", mydboDatabase);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(S(db->GetChangeScript()), "REVOKE SELECT ON shop.* FROM 'bob'@'%';\r\n\r\n"
                                      "GRANT UPDATE, DELETE ON shop.* TO 'bob'@'%';");
  // The definition shows the grant as it will be once the changes are sent: SELECT, INSERT less
  // SELECT plus UPDATE, DELETE gives INSERT, UPDATE, DELETE.
  EXPECT_EQ(S(db->GetDefinition()), "GRANT INSERT, UPDATE, DELETE ON shop.* TO 'bob'@'%';");
  // The list joins the scripts of its changed grants with blank lines and ends with one FLUSH
  // PRIVILEGES, which a single grant's script doesn't have.
  EXPECT_EQ(S(user->Grants().GetChangeScript()),
            "REVOKE SELECT ON shop.* FROM 'bob'@'%';\r\n\r\n"
            "GRANT UPDATE, DELETE ON shop.* TO 'bob'@'%';\r\n\r\n"
            "GRANT INSERT ON `my-db`.`a``b` TO 'bob'@'%';\r\n\r\n"
            "FLUSH PRIVILEGES;");
  // The account's own script holds no grant statements.
  EXPECT_EQ(S(user->GetScript()), "");
  // Modified covers the grants although GetScript leaves them out. An empty account script
  // therefore doesn't mean that there is nothing to apply.
  EXPECT_TRUE(user->Modified());
  // Clearing the flag takes the present state as the saved one. The change script is then wholly
  // empty, without even a lone FLUSH PRIVILEGES.
  user->Grants().SetModified(false);
  EXPECT_EQ(S(user->Grants().GetChangeScript()), "");
}

TEST(MySQLMetaAccountDdl, UndoingAPendingChangeSendsNothing) {
  auto host = OfflineHost(kMariaDB);
  auto user = LoadedUser(*host, "bob", "%", {"GRANT SELECT ON `shop`.* TO `bob`@`%`"});
  // Changes are judged by their net effect against the loaded grant, not by the calls made. INSERT
  // was not held and is not held at the end, SELECT was held and still is, so neither leaves a
  // statement.
  user->GrantPrivilege(myprInsert, "shop", mydboDatabase, "");
  user->RevokePrivilege(myprInsert, "shop", mydboDatabase, "");
  user->RevokePrivilege(myprSelect, "shop", mydboDatabase, "");
  user->GrantPrivilege(myprSelect, "shop", mydboDatabase, "");
  // Granting what is held and revoking what is not held change nothing.
  user->GrantPrivilege(myprSelect, "shop", mydboDatabase, "");
  user->RevokePrivilege(myprDelete, "shop", mydboDatabase, "");
  EXPECT_FALSE(user->Grants().Modified());
  EXPECT_EQ(S(user->Grants().GetChangeScript()), "");
  EXPECT_EQ(user->Grants().FindByName("shop", "*", mydboDatabase)->Privileges(),
            QList<TMyPrivilege>{myprSelect});
}

TEST(MySQLMetaAccountDdl, RoutineAndColumnGrants) {
  // The object type is written only for servers that take it: 50096 gives ON PROCEDURE shop.`Do
  // It`, while 50003 gives just ON shop.`Do It`.
  struct {
    TServerCase Server;
    const char *Expected;
  } cases[] = {
      {kMySQL50, "GRANT EXECUTE, ALTER ROUTINE ON PROCEDURE shop.`Do It` TO 'bob'@'%';"},
      {kMariaDB, "GRANT EXECUTE, ALTER ROUTINE ON PROCEDURE shop.`Do It` TO 'bob'@'%';"},
      {{"MySQL 5.0.3", TMyServerType::mystMySQL, 50003},
       "GRANT EXECUTE, ALTER ROUTINE ON shop.`Do It` TO 'bob'@'%';"},
  };
  for (const auto &c : cases) {
    auto host = OfflineHost(c.Server);
    auto user = LoadedUser(*host, "bob", "%", {});
    // ALTER ROUTINE is granted first on purpose. The expected text starts with EXECUTE, so the
    // list follows the model's own order and not that of the calls.
    user->GrantPrivilege(myprAlterRoutine, "shop", mydboProcedure, "Do It");
    user->GrantPrivilege(myprExecute, "shop", mydboProcedure, "Do It");
    // Routine names are matched without regard to case, so "do it" finds the grant made for "Do
    // It", while the statement keeps the spelling it was given.
    EXPECT_EQ(S(user->Grants().FindByName("shop", "do it", mydboProcedure)->GetChangeScript()),
              c.Expected)
        << c.Server.Label;
  }
  auto host = OfflineHost(kMariaDB);
  auto user = LoadedUser(*host, "bob", "%",
                         {"GRANT SELECT (`a`), UPDATE ON `shop`.`t` TO `bob`@`%`",
                          "GRANT EXECUTE ON FUNCTION `shop`.`f` TO `bob`@`%`"});
  // The second try finds the routine grant with its name in lower case.
  user->GrantPrivilege(myprAlterRoutine, "SHOP", mydboFunction, "F");
  // EXECUTE was loaded with the grant and isn't repeated. That the loaded grant for shop.f carries
  // the change shows that SHOP and F led to it and not to a second grant.
  EXPECT_EQ(S(user->Grants().FindByName("shop", "f", mydboFunction)->GetChangeScript()),
            "GRANT ALTER ROUTINE ON FUNCTION shop.f TO 'bob'@'%';");
  // A string as the third argument is a column name, where the calls above pass an object kind.
  // The privilege then applies to that column of the table given last.
  user->GrantPrivilege(myprInsert, "shop", QString("b c"), "t");
  user->GrantPrivilege(myprInsert, "shop", QString("a"), "t");
  user->RevokePrivilege(myprSelect, "shop", QString("a"), "t");
  const TMyGrant *table = user->Grants().FindByName("shop", "t", mydboTable);
  // INSERT was granted on "b c" before "a", but one privilege's columns are gathered into a single
  // list with a first. Only `b c` needs backticks.
  EXPECT_EQ(S(table->GetChangeScript()), "REVOKE SELECT (a) ON shop.t FROM 'bob'@'%';\r\n\r\n"
                                         "GRANT INSERT (a, `b c`) ON shop.t TO 'bob'@'%';");
  // SELECT had only column a, so it is gone from the definition with that column. UPDATE was
  // loaded without a column list and still covers the whole table.
  EXPECT_EQ(S(table->GetDefinition()), "GRANT INSERT (a, `b c`), UPDATE ON shop.t TO 'bob'@'%';");
}

TEST(MySQLMetaAccountDdl, GlobalGrantCarriesRequireAndLimitsOrAlterUserOnMySQL80) {
  // Before 8.0 the requirement and limits go into the GRANT itself.
  const char *const kInOneGrant = "GRANT SELECT, PROCESS ON *.* TO 'bob'@'%' \r\n"
                                  "REQUIRE SSL \r\n"
                                  "WITH GRANT OPTION \r\n"
                                  "  MAX_QUERIES_PER_HOUR 10\r\n"
                                  "  MAX_UPDATES_PER_HOUR 0\r\n"
                                  "  MAX_CONNECTIONS_PER_HOUR 3\r\n"
                                  "  MAX_USER_CONNECTIONS 2;";
  // MySQL 8.0 takes no REQUIRE and no limits in a GRANT, so they move to an ALTER USER that
  // follows it, while GRANT OPTION stays with the GRANT. Once one limit is set all four are
  // written, which is why MAX_UPDATES_PER_HOUR 0 appears although the test never sets it. The
  // spaces before some line breaks are part of the compared text.
  struct {
    TServerCase Server;
    const char *Expected;
  } cases[] = {
      {kMySQL50, kInOneGrant},
      {kMySQL57, kInOneGrant},
      {kMariaDB, kInOneGrant},
      {kMySQL80, "GRANT SELECT, PROCESS ON *.* TO 'bob'@'%'\r\n"
                 "WITH GRANT OPTION;\r\n\r\n"
                 "ALTER USER 'bob'@'%' REQUIRE SSL\r\n"
                 "WITH\r\n"
                 "  MAX_QUERIES_PER_HOUR 10\r\n"
                 "  MAX_UPDATES_PER_HOUR 0\r\n"
                 "  MAX_CONNECTIONS_PER_HOUR 3\r\n"
                 "  MAX_USER_CONNECTIONS 2;"},
  };
  for (const auto &c : cases) {
    auto host = OfflineHost(c.Server);
    auto user = LoadedUser(*host, "bob", "%", {});
    user->GrantPrivilege(myprProcess, "", mydboGlobal, "");
    user->GrantPrivilege(myprSelect, "", mydboGlobal, "");
    user->GrantPrivilege(myprGrant, "", mydboGlobal, "");
    TMyGlobalGrant *global = user->Grants().FindGlobalGrant();
    ASSERT_NE(global, nullptr);
    global->SetRequireBy(mrbSSL);
    global->SetMaxQueries(10);
    global->SetMaxConnections(3);
    global->SetMaxUserConnections(2);
    // The requirement and the limits are tracked apart from the privileges, so a grant can have
    // changed options without any changed privilege.
    EXPECT_TRUE(global->OptionsChanged());
    // The account starts with no privileges and no options, so the change is the whole grant, and
    // one expected text serves the script and the definition alike.
    EXPECT_EQ(S(global->GetChangeScript()), c.Expected) << c.Server.Label;
    // Its definition says the same.
    EXPECT_EQ(S(global->GetDefinition()), c.Expected) << c.Server.Label;
  }
}

TEST(MySQLMetaAccountDdl, RequireByConditionsAndOptionsWithoutPrivileges) {
  auto host = OfflineHost(kMariaDB);
  auto user = LoadedUser(*host, "bob", "%", {"GRANT USAGE ON *.* TO `bob`@`%`"});
  TMyGlobalGrant *global = user->Grants().FindGlobalGrant();
  global->SetRequireBy(mrbNone);
  EXPECT_FALSE(global->Modified()); // unchanged value
  // Setting a condition is enough to get a REQUIRE clause, even though the requirement was just
  // set to mrbNone. Several conditions are joined with AND.
  global->SetRequireByParams(mrbpCipher, "EDH-RSA-DES-CBC3-SHA");
  global->SetRequireByParams(mrbpSubject, "/C=SE/O=it's \\ ok");
  global->SetMaxUpdates(7);
  EXPECT_EQ(S(global->GetRequireByParams(mrbpSubject)), "/C=SE/O=it's \\ ok");
  // A GRANT must name some privilege, so a change of options alone is sent with USAGE. WITH is
  // followed directly by the limits here because there is no GRANT OPTION to put after it.
  EXPECT_EQ(S(global->GetChangeScript()),
            "GRANT USAGE ON *.* TO 'bob'@'%' \r\n"
            "REQUIRE CIPHER 'EDH-RSA-DES-CBC3-SHA' AND SUBJECT '/C=SE/O=it''s \\\\ ok' \r\n"
            "WITH \r\n"
            "  MAX_QUERIES_PER_HOUR 0\r\n"
            "  MAX_UPDATES_PER_HOUR 7\r\n"
            "  MAX_CONNECTIONS_PER_HOUR 0\r\n"
            "  MAX_USER_CONNECTIONS 0;");
  // X509, and a host without SSL gets no REQUIRE at all.
  global->SetRequireBy(mrbX509);
  // The new requirement takes the place of the cipher and subject conditions set above; they no
  // longer show in the text.
  EXPECT_EQ(S(global->RequireText()), "REQUIRE X509 ");
  auto plain = OfflineHost(kMariaDB, false);
  auto other = LoadedUser(*plain, "bob", "%", {});
  // On a host with SSL a new global grant would carry a REQUIRE clause, REQUIRE NONE if nothing is
  // demanded, as the next test shows. Here the statement ends right after the account.
  other->GrantPrivilege(myprReload, "", mydboGlobal, "");
  EXPECT_EQ(S(other->Grants().FindGlobalGrant()->GetChangeScript()),
            "GRANT RELOAD ON *.* TO 'bob'@'%';");
  EXPECT_EQ(S(TMyGlobalGrant::GetRequireByAsString(mrbSSL)), "SSL");
}

TEST(MySQLMetaAccountDdl, AllPrivilegesCollapseKeepsPrivilegesTheModelDoesNotKnow) {
  auto host = OfflineHost(kMariaDB);
  // Cuts the server's privileges down to five, so that a few grants reach ALL PRIVILEGES. USAGE
  // need not be granted for that, and GRANT is written as WITH GRANT OPTION and not as part of
  // ALL.
  host->Users()->SetKnownPrivileges({myprSelect, myprInsert, myprUpdate, myprGrant, myprUsage});
  // Granting every privilege the server knows is ALL PRIVILEGES ...
  auto user = LoadedUser(*host, "bob", "%", {});
  for (TMyPrivilege p : {myprSelect, myprInsert, myprUpdate, myprGrant})
    user->GrantPrivilege(p, "", mydboGlobal, "");
  EXPECT_EQ(S(user->Grants().FindGlobalGrant()->GetChangeScript()),
            "GRANT ALL PRIVILEGES ON *.* TO 'bob'@'%' \r\nREQUIRE NONE \r\nWITH GRANT OPTION;");
  // ... but a revoke of them all names each one, so that what the model does
  // not know ("DELETE HISTORY") stays granted.
  auto held = LoadedUser(
      *host, "ann", "%",
      {"GRANT SELECT, INSERT, UPDATE, DELETE HISTORY ON *.* TO `ann`@`%` WITH GRANT OPTION"});
  held->RevokePrivilege(myprAllPrivileges, "", mydboGlobal, "");
  TMyGrant *g = held->Grants().FindGlobalGrant();
  EXPECT_EQ(S(g->GetChangeScript()), "REVOKE SELECT, INSERT, UPDATE ON *.* FROM 'ann'@'%';");
  // ALL PRIVILEGES doesn't include GRANT OPTION, so that one survives the revoke. Privileges()
  // lists only what the model has a value for; DELETE HISTORY shows up in the definition alone.
  EXPECT_EQ(g->Privileges(), QList<TMyPrivilege>{myprGrant});
  EXPECT_EQ(S(g->GetDefinition()),
            "GRANT DELETE HISTORY ON *.* TO 'ann'@'%' \r\nREQUIRE NONE \r\nWITH GRANT OPTION;");
  // A database grant with an unknown privilege keeps it in its definition.
  auto dbUser = LoadedUser(*host, "cy", "%", {"GRANT SELECT, DELETE HISTORY ON `d`.* TO `cy`@`%`"});
  EXPECT_EQ(S(dbUser->Grants().FindByName("d", "*", mydboDatabase)->GetDefinition()),
            "GRANT SELECT, DELETE HISTORY ON d.* TO 'cy'@'%';");
}

TEST(MySQLMetaAccountDdl, RevokingFromAllPrivilegesLeavesTheOthers) {
  auto host = OfflineHost(kMariaDB);
  auto user = LoadedUser(*host, "bob", "%",
                         {"GRANT ALL PRIVILEGES ON `shop`.* TO `bob`@`%` WITH GRANT OPTION"});
  // The grant is changed in place, so this pointer, taken before the revokes, shows their effect
  // in all the checks below.
  TMyGrant *db = user->Grants().FindByName("shop", "*", mydboDatabase);
  EXPECT_EQ(S(db->GetDefinition()), "GRANT ALL PRIVILEGES ON shop.* TO 'bob'@'%'\r\n"
                                    "WITH GRANT OPTION;");
  user->RevokePrivilege(myprDelete, "shop", mydboDatabase, "");
  EXPECT_EQ(S(db->GetChangeScript()), "REVOKE DELETE ON shop.* FROM 'bob'@'%';");
  // Taking one privilege out of ALL PRIVILEGES turns it into the separate privileges that a
  // database can have, less the revoked one. The server still gets just REVOKE DELETE, with no
  // need to grant the rest again.
  EXPECT_FALSE(db->HasPrivilege(myprAllPrivileges));
  EXPECT_FALSE(db->HasPrivilege(myprDelete));
  EXPECT_TRUE(db->HasPrivilege(myprSelect));
  EXPECT_TRUE(db->HasPrivilege(myprEvent));
  EXPECT_TRUE(db->HasPrivilege(myprGrant));
  EXPECT_FALSE(db->HasPrivilege(myprSuper)); // not a database privilege
  // GRANT OPTION is revoked by its own name.
  user->RevokePrivilege(myprGrant, "shop", mydboDatabase, "");
  // Nothing has been applied in between, so the script still holds the first revoke and adds the
  // second to the same statement.
  EXPECT_EQ(S(db->GetChangeScript()), "REVOKE DELETE, GRANT OPTION ON shop.* FROM 'bob'@'%';");
  // Revoking ALL PRIVILEGES of a grant that holds it is one statement.
  auto all = LoadedUser(*host, "ann", "%", {"GRANT ALL PRIVILEGES ON `shop`.* TO `ann`@`%`"});
  all->RevokePrivilege(myprAllPrivileges, "shop", mydboDatabase, "");
  EXPECT_EQ(S(all->Grants().FindByName("shop", "*", mydboDatabase)->GetChangeScript()),
            "REVOKE ALL PRIVILEGES ON shop.* FROM 'ann'@'%';");
}

// ALL PRIVILEGES stands alone in a REVOKE ... ON on both servers: GRANT
// OPTION and column privileges go in a statement before it.
TEST(MySQLMetaAccountDdl, RevokingAllWithGrantOptionIsTwoStatementsOnEveryLevel) {
  // Object is empty for the global and database levels, and Column is null where no column
  // privilege is revoked. The routine cases give one statement: their grants list EXECUTE and
  // ALTER ROUTINE by name, so the revoke names them too and GRANT OPTION can stand beside them.
  struct {
    TServerCase Server;
    QStringList Lines;
    const char *Db, *Object;
    TMyDBObject Kind;
    const char *Column;
    const char *Expected;
  } cases[] = {
      {kMariaDB,
       {"GRANT ALL PRIVILEGES ON *.* TO `bob`@`%` WITH GRANT OPTION"},
       "",
       "",
       mydboGlobal,
       nullptr,
       "REVOKE GRANT OPTION ON *.* FROM 'bob'@'%';\r\n\r\n"
       "REVOKE ALL PRIVILEGES ON *.* FROM 'bob'@'%';"},
      {kMySQL80,
       {"GRANT ALL PRIVILEGES ON `shop`.* TO `bob`@`%` WITH GRANT OPTION"},
       "shop",
       "",
       mydboDatabase,
       nullptr,
       "REVOKE GRANT OPTION ON shop.* FROM 'bob'@'%';\r\n\r\n"
       "REVOKE ALL PRIVILEGES ON shop.* FROM 'bob'@'%';"},
      {kMariaDB,
       {"GRANT ALL PRIVILEGES ON `shop`.`t` TO `bob`@`%` WITH GRANT OPTION",
        "GRANT UPDATE (`a`) ON `shop`.`t` TO `bob`@`%`"},
       "shop",
       "t",
       mydboTable,
       "a",
       "REVOKE UPDATE (a), GRANT OPTION ON shop.t FROM 'bob'@'%';\r\n\r\n"
       "REVOKE ALL PRIVILEGES ON shop.t FROM 'bob'@'%';"},
      {kMariaDB,
       {"GRANT EXECUTE, ALTER ROUTINE ON PROCEDURE `shop`.`p` TO `bob`@`%` WITH GRANT OPTION"},
       "shop",
       "p",
       mydboProcedure,
       nullptr,
       "REVOKE GRANT OPTION, EXECUTE, ALTER ROUTINE ON PROCEDURE shop.p FROM 'bob'@'%';"},
      {kMySQL80,
       {"GRANT EXECUTE, ALTER ROUTINE ON FUNCTION `shop`.`f` TO `bob`@`%` WITH GRANT OPTION"},
       "shop",
       "f",
       mydboFunction,
       nullptr,
       "REVOKE GRANT OPTION, EXECUTE, ALTER ROUTINE ON FUNCTION shop.f FROM 'bob'@'%';"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Server.Label);
    auto host = OfflineHost(c.Server);
    auto user = LoadedUser(*host, "bob", "%", c.Lines);
    // UPDATE on column a came from a grant line of its own. It is revoked by name here and must
    // end up in the first statement, next to GRANT OPTION.
    if (c.Column)
      user->RevokePrivilege(myprUpdate, c.Db, c.Column, c.Object);
    // As the grant manager's Revoke All does it: GRANT OPTION, then ALL.
    user->RevokePrivilege(myprGrant, c.Db, c.Kind, c.Object);
    // Both calls are needed, because ALL PRIVILEGES leaves GRANT OPTION in place.
    user->RevokePrivilege(myprAllPrivileges, c.Db, c.Kind, c.Object);
    // The lookup needs other keys than the revoke: a database grant is revoked with an empty
    // object name but found under "*", and the global grant has its own accessor.
    const TMyGrant *grant =
        c.Kind == mydboGlobal
            ? user->Grants().FindGlobalGrant()
            : user->Grants().FindByName(c.Db,
                                        c.Kind == mydboDatabase ? QStringLiteral("*")
                                                                : QString::fromLatin1(c.Object),
                                        c.Kind);
    ASSERT_NE(grant, nullptr);
    EXPECT_EQ(S(grant->GetChangeScript()), c.Expected);
  }
}

TEST(MySQLMetaAccountDdl, PrivilegesApplicableToEachTarget) {
  // The answer depends on the privilege, the kind of target and the server's features, and most
  // checks come in pairs that change one of these. LOCK on a database, for instance, is refused
  // for 40001 and accepted for 50096.
  auto f50 = CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 50096);
  auto f40 = CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 40001);
  auto maria = CreateMySqlSupportedFeatures(TMyServerType::mystMariaDB, 101106);
  EXPECT_TRUE(IsPrivilegeApplicable(myprSelect, mydboDatabase, *f40));
  EXPECT_FALSE(IsPrivilegeApplicable(myprLock, mydboDatabase, *f40));
  EXPECT_TRUE(IsPrivilegeApplicable(myprLock, mydboDatabase, *f50));
  EXPECT_FALSE(IsPrivilegeApplicable(myprTrigger, mydboDatabase, *f50));
  EXPECT_TRUE(IsPrivilegeApplicable(myprTrigger, mydboDatabase, *maria));
  EXPECT_TRUE(IsPrivilegeApplicable(myprEvent, mydboDatabase, *maria));
  EXPECT_TRUE(IsPrivilegeApplicable(myprTrigger, mydboTable, *maria));
  EXPECT_FALSE(IsPrivilegeApplicable(myprTrigger, mydboView, *maria));
  EXPECT_TRUE(IsPrivilegeApplicable(myprShowView, mydboView, *maria));
  EXPECT_TRUE(IsPrivilegeApplicable(myprExecute, mydboProcedure, *maria));
  EXPECT_FALSE(IsPrivilegeApplicable(myprSelect, mydboFunction, *maria));
  EXPECT_TRUE(IsPrivilegeApplicable(myprReferences, mydboField, *maria));
  EXPECT_FALSE(IsPrivilegeApplicable(myprDelete, mydboField, *maria));
  // False here doesn't mean that SELECT can't be granted on *.*, which the tests above do. The
  // function doesn't answer for the global level, so callers have to deal with that level
  // themselves.
  EXPECT_FALSE(IsPrivilegeApplicable(myprSelect, mydboGlobal, *maria));
  EXPECT_FALSE(IsPrivilegeApplicable(myprSelect, mydboTrigger, *maria));
}

// ---------------------------------------------------------------------------
// On the server

// Drops what a test made on the server, also when the test failed.
struct TCleanup {
  // Only a reference is held, so a TCleanup must be declared after its ScratchDatabase: it is then
  // destroyed first, while the database can still run the statements.
  const ScratchDatabase &Db;
  QStringList Statements;
  // Running in the destructor covers the early return of a failed ASSERT. The result of Exec,
  // which the tests compare with an empty string, is ignored here.
  ~TCleanup() {
    for (const QString &sql : Statements)
      Db.Exec(sql);
  }
};

// The account as the server has it now, read by a host of its own.
struct TReloaded {
  // User points into this host's list, so it and the grants reached through it must not be used
  // after the TReloaded is gone.
  TMyHost Host;
  TMyUser *User = nullptr;
  TReloaded(const MySqlServer &server, const QString &name, const QString &hostName) {
    ConnectHost(Host, server, server.User, server.Password);
    Host.Users()->Refresh();
    // Stays null when the server has no such account, so tests check User before they read from
    // it.
    User = Host.Users()->FindByName(name, hostName);
    if (User)
      User->Refresh();
  }
  // A database's grant is read back in the form it was given: the name
  // with its wildcards escaped.
  const TMyGrant *Grant(const QString &db, const QString &object, TMyDBObject kind) const {
    // The underscore is a wildcard in the database name of a GRANT, so a database a_b is granted
    // as a\_b. FindHeld is used so that tests can pass the plain name. The result is null when the
    // account or the grant is missing.
    return User ? User->Grants().FindHeld(db, object, kind) : nullptr;
  }
};

// Tells whether a login with that password works.
bool CanLogIn(const MySqlServer &server, const QString &login, const QString &password) {
  // The host is only set up here and connects inside the try block, so a refused login becomes
  // false and doesn't end the test. Other connection errors give false as well, so a false result
  // means most beside a login that works.
  TMyHost host;
  SetUpHost(host, server, login, password);
  try {
    return host.Connect();
  } catch (const Exception &) {
    return false;
  }
}

TEST(MySQLMetaAccountDdl, GrantRoundTripGivesThePrivilegesSet) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // Accounts belong to the whole server and don't go away with the scratch database. The tag ties
  // the name to this database, and ten characters keep it short, as MySQL limits the length of
  // user names.
  const QString tag = scratch.Name().right(10);
  // quotes, "@" and a backslash in every name
  const QString name = QStringLiteral("g'r@\\t_") + tag;
  const QString hostName = QStringLiteral("10.1.%");
  const QString table = QStringLiteral("t'@\\x");
  const QString routine = QStringLiteral("p`@'q");
  TCleanup cleanup{scratch, {"DROP USER IF EXISTS " + QuoteMySqlUserAtHost(name, hostName)}};
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE " + QuoteMySqlIdentifier(table) + " (a INT, `b c` INT)")),
            "");
  ASSERT_EQ(S(scratch.Exec("CREATE PROCEDURE " + QuoteMySqlIdentifier(routine) + "() SELECT 1")),
            "");

  TMyHost host;
  ConnectHost(host, server, server.User, server.Password);
  host.Users()->Refresh();
  // Up to Apply everything is pending in the model only. The one Apply then has to create the
  // account before it sends the grants, since these name it.
  TMyUser *user = host.Users()->Add();
  user->SetName(name);
  user->SetHost(hostName);
  user->SetPassword("pw'1\\");
  user->GrantPrivilege(myprProcess, "", mydboGlobal, "");
  user->GrantPrivilege(myprGrant, "", mydboGlobal, "");
  user->Grants().FindGlobalGrant()->SetMaxQueries(5);
  user->Grants().FindGlobalGrant()->SetMaxUserConnections(2);
  user->GrantPrivilege(myprSelect, scratch.Name(), mydboDatabase, "");
  user->GrantPrivilege(myprInsert, scratch.Name(), mydboDatabase, "");
  user->GrantPrivilege(myprUpdate, scratch.Name(), mydboTable, table);
  user->GrantPrivilege(myprInsert, scratch.Name(), QString("b c"), table);
  user->GrantPrivilege(myprExecute, scratch.Name(), mydboProcedure, routine);
  user->Apply();
  // Apply makes the present state the saved one, so the second round of edits below yields only
  // its own differences.
  EXPECT_FALSE(user->Modified());

  {
    TReloaded r(server, name, hostName);
    ASSERT_NE(r.User, nullptr);
    const TMyGrant *global = r.Grant("", "", mydboGlobal);
    ASSERT_NE(global, nullptr);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // lists with one element do without them.
    EXPECT_EQ(global->Privileges(), (QList<TMyPrivilege>{myprProcess, myprGrant}));
    EXPECT_EQ(global->MaxQueries(), 5);
    EXPECT_EQ(global->MaxUserConnections(), 2);
    const TMyGrant *db = r.Grant(scratch.Name(), "*", mydboDatabase);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->Privileges(), (QList<TMyPrivilege>{myprSelect, myprInsert}));
    const TMyGrant *t = r.Grant(scratch.Name(), table, mydboTable);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Privileges(), QList<TMyPrivilege>{myprUpdate});
    // Column privileges are kept apart from those of the table: INSERT on "b c" is found here and
    // is not in the table's own list, which holds UPDATE alone.
    ASSERT_NE(t->FindColumnGrant("b c"), nullptr);
    EXPECT_EQ(t->FindColumnGrant("b c")->Privileges, QList<TMyPrivilege>{myprInsert});
    const TMyGrant *p = r.Grant(scratch.Name(), routine, mydboProcedure);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Privileges(), QList<TMyPrivilege>{myprExecute});
    // The account's grant script, run on the server for the account made
    // anew, gives the same grants.
    const QString script = r.User->Grants().GetScript();
    const QString account = QuoteMySqlUserAtHost(name, hostName);
    // The grant script doesn't create the account, so it has to exist again, without grants,
    // before the script is run.
    ASSERT_EQ(S(scratch.Exec("DROP USER " + account)), "");
    ASSERT_EQ(S(scratch.Exec("CREATE USER " + account)), "");
    // The first host's model knows nothing of this drop and rebuild. The revokes further down work
    // only because the script brings back the very grants that model believes are there.
    host.ExecBatch(script);
    TReloaded again(server, name, hostName);
    ASSERT_NE(again.User, nullptr);
    EXPECT_EQ(S(again.User->Grants().GetScript()), S(script));
    EXPECT_EQ(again.Grant("", "", mydboGlobal)->MaxQueries(), 5);
    EXPECT_EQ(again.Grant(scratch.Name(), table, mydboTable)->FindColumnGrant("b c")->Privileges,
              QList<TMyPrivilege>{myprInsert});
  }

  // Change it: a revoke, a grant, a column revoke, limits only.
  user->RevokePrivilege(myprInsert, scratch.Name(), mydboDatabase, "");
  user->GrantPrivilege(myprDelete, scratch.Name(), mydboDatabase, "");
  user->RevokePrivilege(myprInsert, scratch.Name(), QString("b c"), table);
  user->RevokePrivilege(myprGrant, "", mydboGlobal, "");
  // Zero means no limit. MaxUserConnections isn't touched and must still be 2 afterwards, although
  // the statement writes all the limits together.
  user->Grants().FindGlobalGrant()->SetMaxQueries(0);
  user->Apply();
  {
    TReloaded r(server, name, hostName);
    ASSERT_NE(r.User, nullptr);
    const TMyGrant *global = r.Grant("", "", mydboGlobal);
    EXPECT_EQ(global->Privileges(), QList<TMyPrivilege>{myprProcess});
    EXPECT_EQ(global->MaxQueries(), 0);
    EXPECT_EQ(global->MaxUserConnections(), 2);
    EXPECT_EQ(r.Grant(scratch.Name(), "*", mydboDatabase)->Privileges(),
              (QList<TMyPrivilege>{myprSelect, myprDelete}));
    const TMyGrant *t = r.Grant(scratch.Name(), table, mydboTable);
    ASSERT_NE(t, nullptr);
    // INSERT was the column's only privilege, so its entry is gone and not just empty. The table
    // grant remains because it still holds UPDATE.
    EXPECT_EQ(t->FindColumnGrant("b c"), nullptr);
  }

  // A server that refuses a change keeps it pending and the model as it was.
  user->GrantPrivilege(myprExecute, scratch.Name(), mydboProcedure, "no such routine");
  EXPECT_THROW(user->Apply(), Exception);
  EXPECT_TRUE(user->Grants().Modified());
}

TEST(MySQLMetaAccountDdl, AccountIsCreatedRenamedGivenAPasswordAndDropped) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  const QString tag = scratch.Name().right(10);
  const QString first = QStringLiteral("a'c@\\1_") + tag;
  const QString second = QStringLiteral("b\"c@'2_") + tag;
  // Both names are listed because the test can stop before or after the rename; IF EXISTS makes
  // the other statement harmless.
  TCleanup cleanup{scratch,
                   {"DROP USER IF EXISTS " + QuoteMySqlUserAtHost(first, "%"),
                    "DROP USER IF EXISTS " + QuoteMySqlUserAtHost(second, "%")}};
  TMyHost host;
  ConnectHost(host, server, server.User, server.Password);
  host.Users()->Refresh();
  TMyUser *user = host.Users()->Add();
  user->SetName(first);
  // The account must accept logins from wherever the test runs, since CanLogIn connects with it.
  user->SetHost("%");
  user->SetPassword("x'y\\z\"1");
  user->Apply();
  // From here on a new name has to give RENAME USER and no longer CREATE USER.
  EXPECT_FALSE(user->IsNew());
  EXPECT_TRUE(CanLogIn(server, first, "x'y\\z\"1"));
  EXPECT_FALSE(CanLogIn(server, first, "wrong"));

  user->SetName(second);
  user->SetPassword("n'ew\\2");
  EXPECT_TRUE(user->Renamed());
  user->Apply();
  EXPECT_FALSE(user->Modified());
  // After the rename is applied the old name moves on to the new one, so a later rename or drop
  // names the account the server now has.
  EXPECT_EQ(S(user->OldName()), S(second));
  host.Users()->Refresh();
  EXPECT_EQ(host.Users()->FindByName(first, "%"), nullptr);
  TMyUser *renamed = host.Users()->FindByName(second, "%");
  ASSERT_NE(renamed, nullptr);
  EXPECT_TRUE(CanLogIn(server, second, "n'ew\\2"));

  // Drop only marks the account; the server loses it with the Apply that follows.
  renamed->Drop();
  renamed->Apply();
  host.Users()->Refresh();
  EXPECT_EQ(host.Users()->FindByName(second, "%"), nullptr);
}

TEST(MySQLMetaAccountDdl, MonitorNeverSeesThePasswordsOfAnApply) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // A name without special characters, so that the search for CREATE USER 'mon_ below matches the
  // statement as it was sent.
  const QString name = QStringLiteral("mon_") + scratch.Name().right(10);
  TCleanup cleanup{scratch, {"DROP USER IF EXISTS " + QuoteMySqlUserAtHost(name, "%")}};
  TMyHost host;
  ConnectHost(host, server, server.User, server.Password);
  // Attached before the first Apply, so that the record includes the statement that creates the
  // account.
  TMonitorRecorder recorder(host.Session().Transaction());
  host.Users()->Refresh();
  TMyUser *user = host.Users()->Add();
  user->SetName(name);
  user->SetHost("%");
  // All the passwords here begin with Sekr1t, so one search covers every statement. The quote
  // inside makes the literal contain a doubled quote, 'Sekr1t''A', which the masking must not take
  // for its end.
  user->SetPassword("Sekr1t'A");
  user->GrantPrivilege(myprSelect, scratch.Name(), mydboDatabase, "");
  user->Apply();
  user->SetPassword("Sekr1t'B");
  user->Apply();
  // A statement the server refuses: its answer quotes the account, not the
  // password.
  TMyUser *again = host.Users()->Add();
  again->SetName(name);
  again->SetHost("%");
  again->SetPassword("Sekr1t'C");
  EXPECT_THROW(again->Apply(), Exception);
  // A syntax error quotes the statement from where the server stopped
  // reading: the error raised and the monitor hide the password in it.
  QString message;
  // EXPECT_THROW would not give access to the message. If nothing is thrown the message stays
  // empty and the check for BOGUS fails.
  try {
    host.ExecQuery("CREATE USER 'x'@'%' BOGUS IDENTIFIED BY 'Sekr1t''E'");
  } catch (const Exception &e) {
    message = e.Message();
  }
  // Finding BOGUS proves that the message does quote the statement, whose password comes after
  // that word. Without this check an empty message would pass the next one.
  EXPECT_TRUE(message.contains("BOGUS")) << S(message);
  EXPECT_FALSE(message.contains("Sekr1t")) << S(message);

  // The texts are read under the recorder's lock, which is held to the end of the test. What
  // follows sends nothing to the server, as GetScript only builds text.
  QMutexLocker locker(&recorder.Lock);
  const QString all = recorder.Texts.join("\n");
  EXPECT_FALSE(all.contains("Sekr1t")) << S(all);
  // These checks show that the statements did reach the recorder, so the missing passwords aren't
  // due to an empty record.
  EXPECT_TRUE(all.contains("CREATE USER 'mon_")) << S(all);
  EXPECT_TRUE(all.contains("IDENTIFIED BY '***'")) << S(all);
  // This is the form for MariaDB and for MySQL before 8.0; an 8.0 server would be sent = '***'
  // without the function.
  EXPECT_TRUE(all.contains("= PASSWORD('***')")) << S(all);
  EXPECT_TRUE(all.contains("FLUSH PRIVILEGES")) << S(all);
  // The script itself, as the compile window shows it, keeps the text.
  again->SetPassword("Sekr1t'D");
  // Masking applies to what is sent and reported, not to the script. Whoever shows or stores the
  // result of GetScript has the password in clear text.
  EXPECT_TRUE(again->GetScript().contains("Sekr1t''D"));
}

} // namespace
