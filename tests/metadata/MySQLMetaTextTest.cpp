/*
 * Checks the text side of the MySQL metadata layer without opening a connection: server facts are
 * built from a list of strings, statements are compared as finished text, and column types and
 * SHOW GRANTS lines are parsed from literals. The larger tests are tables, where a local Case
 * struct holds an input with its expected result and a single loop runs the rows. Statements are
 * compared character by character, including line breaks and closing semicolons, so a change in
 * their wording has to be made here too. The tests share no state and can run in any order.
 */
#include "metadata/MySQLMeta.h"

#include <gtest/gtest.h>

namespace {

// Gives gtest a type it can print and compare with plain literals. The result is UTF-8, so the
// Cyrillic names further down compare byte for byte with the literals in this source.
std::string S(const QString &s) {
  return s.toStdString();
}

} // namespace

// The version is packed as major * 10000 + minor * 100 + patch, so 10.11.6 gives 100000 + 1100 + 6
// = 101106. Of the seven strings only the first mentions MariaDB, so the server type has to come
// from there and not from the distribution text beside it.
TEST(MySQLMetaServerInfo, ReadsMariaDbVersionFromVersionVariable) {
  const TMyServerInfo info =
      MakeMyServerInfo({"10.11.6-MariaDB-0+deb12u1", "Debian 12", "debian-linux-gnu", "28800", "0",
                        "utf8mb4", "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"},
                       "TLS_AES_256_GCM_SHA384");
  EXPECT_EQ(info.ServerVersion, 101106);
  EXPECT_EQ(info.ServerType, TMyServerType::mystMariaDB);
  EXPECT_EQ(S(info.ServerString), "10.11.6-MariaDB-0+deb12u1");
  EXPECT_EQ(info.Platform, spLinux);
  // Follows from the cipher argument: a cipher name means an encrypted session, while the rows
  // with an empty cipher in the next test expect false.
  EXPECT_TRUE(info.SSL);
  EXPECT_EQ(S(info.ResultCharset), "utf8mb4");
  EXPECT_EQ(info.ConnectionWaitTimeout, 28800);
  // The mode is found inside the comma-separated list of the last string, behind another mode. It
  // decides whether backslashes are doubled in the string literals of the statements tested below.
  EXPECT_EQ(info.EscapeMode(), emNoBackslashEscapes);
  EXPECT_FALSE(info.ClusterServer);
  // The feature object takes over type and version from the info, so code that holds only the
  // features can still ask for both.
  const auto features = CreateSupportedFeatures(info);
  EXPECT_EQ(features->ServerType(), TMyServerType::mystMariaDB);
  EXPECT_EQ(features->ServerVersion(), 101106);
}

TEST(MySQLMetaServerInfo, TableOfServers) {
  struct Case {
    // The strings count by position: the version text comes first, the platform text third and the
    // wait timeout fourth. A query that fills this list has to keep that order.
    QStringList values;
    QString cipher;
    int version;
    TMyServerType type;
    TServerPlatform platform;
    bool ssl, cluster;
  } cases[] = {
      {{"8.0.36", "MySQL Community Server - GPL", "Win64", "600", "1", "", ""},
       "",
       80036,
       TMyServerType::mystMySQL,
       spWindows,
       false,
       false},
      {{"5.5.5-10.3.39-MariaDB", "mariadb.org binary distribution", "Linux", "100", "0", "", ""},
       "",
       100339,
       TMyServerType::mystMariaDB,
       spLinux,
       false,
       false},
      {{"8.0.34-cluster", "MySQL Cluster", "Linux", "28800", "0", "latin1", ""},
       "DHE-RSA-AES256-SHA",
       80034,
       TMyServerType::mystMySQL,
       spLinux,
       true,
       true},
      {{"5.7.44-log", "Source distribution", "osx10.19", "28800", "2", "", ""},
       "",
       50744,
       TMyServerType::mystMySQL,
       spLinux,
       false,
       false},
      {{"garbage", "", "", "", "", "", ""}, "", 0, TMyServerType::mystMySQL, spLinux, false, false},
      {{}, "", 0, TMyServerType::mystMySQL, spLinux, false, false},
  };
  // The row with 5.5.5-10.3.39-MariaDB expects 100339, so the leading 5.5.5- must be skipped and
  // not read as 50505. A text without a version gives 0 and counts as MySQL, and an empty list
  // gives the same result as a list of empty strings. The osx10.19 row expects spLinux, as do the
  // rows with no platform text.
  for (const Case &c : cases) {
    const TMyServerInfo info = MakeMyServerInfo(c.values, c.cipher);
    // value(0) gives an empty string for the last row, whose list has no elements; at(0) would be
    // out of range there.
    SCOPED_TRACE(S(c.values.value(0)));
    EXPECT_EQ(info.ServerVersion, c.version);
    EXPECT_EQ(info.ServerType, c.type);
    EXPECT_EQ(info.Platform, c.platform);
    EXPECT_EQ(info.SSL, c.ssl);
    EXPECT_EQ(info.ClusterServer, c.cluster);
    // None of the rows names NO_BACKSLASH_ESCAPES, so backslash escaping is the default, even when
    // the mode string is absent.
    EXPECT_EQ(info.EscapeMode(), emBackslashEscapes);
    EXPECT_EQ(CreateSupportedFeatures(info)->ServerVersion(), c.version);
  }
}

// Identifiers go into backticks with inner backticks doubled, so sh`op #1 becomes `sh``op #1`.
// Values go into single quotes with inner quotes doubled, and a backslash is doubled only under
// emBackslashEscapes. Under emNoBackslashEscapes the server takes it literally, and doubling it
// would look for another name.
TEST(MySQLMetaSql, LoadingStatementsQuoteNamesAndEscapeValues) {
  // Both names hold characters that break an unquoted statement. The second one contains a single
  // backslash, written twice for C++, so four backslashes in an expected literal below are two in
  // the statement itself.
  const QString db = QStringLiteral("sh`op #1"), table = QStringLiteral("o'rd\\er");
  struct Case {
    QString actual;
    const char *expected;
  } cases[] = {
      {MyDatabaseNamesSql(false), "SHOW DATABASES"},
      {MyDatabaseNamesSql(true), "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA"},
      {MyDatabaseDefinitionSql(db, false, emBackslashEscapes), "SHOW CREATE DATABASE `sh``op #1`"},
      {MyDatabaseDefinitionSql("it's", true, emBackslashEscapes),
       "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
       "information_schema.SCHEMATA WHERE SCHEMA_NAME = 'it''s'"},
      {MyTableNamesSql(db, false, 101106, emBackslashEscapes), "SHOW FULL TABLES FROM `sh``op #1`"},
      {MyTableNamesSql(db, false, 50001, emBackslashEscapes), "SHOW TABLES FROM `sh``op #1`"},
      {MyTableNamesSql(table, true, 101106, emBackslashEscapes),
       "SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
       "'o''rd\\\\er'"},
      {MyTableNamesSql(table, true, 101106, emNoBackslashEscapes),
       "SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
       "'o''rd\\er'"},
      {MyTableStatusSql(db, "my_table%", false, emBackslashEscapes),
       "SHOW TABLE STATUS LIKE 'my\\\\_table\\\\%';"},
      {MyAllTablesStatusSql(db, false, emBackslashEscapes), "SHOW TABLE STATUS FROM `sh``op #1`"},
      {MyShowCreateSql("TABLE", db, "t`1"), "SHOW CREATE TABLE `sh``op #1`.`t``1`"},
      {MyColumnsSql(db, "t`1", false, 101106, emBackslashEscapes),
       "SHOW FULL COLUMNS FROM `t``1` FROM `sh``op #1`"},
      {MyColumnsSql(db, "t", false, 40000, emBackslashEscapes),
       "SHOW COLUMNS FROM `t` FROM `sh``op #1`"},
      {MyColumnsSql("d", "t'", true, 101106, emBackslashEscapes),
       "SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, COLLATION_NAME, "
       "COLUMN_KEY, COLUMN_COMMENT, GENERATION_EXPRESSION FROM information_schema.COLUMNS WHERE "
       "TABLE_SCHEMA = 'd' AND TABLE_NAME = 't''' ORDER BY ORDINAL_POSITION"},
      {MyIndexesSql(db, "t", false, emBackslashEscapes), "SHOW INDEX FROM `t` FROM `sh``op #1`"},
      {MyTriggersSql(db, false, emBackslashEscapes), "SHOW TRIGGERS FROM `sh``op #1`"},
      // one table's triggers: its name as a LIKE pattern that matches only it
      {MyTriggersSql(db, false, emBackslashEscapes, "a_b%'c"),
       "SHOW TRIGGERS FROM `sh``op #1` LIKE 'a\\\\_b\\\\%''c'"},
      {MyTriggersSql("d", true, emBackslashEscapes, "t'"),
       "SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_STATEMENT, "
       "ACTION_TIMING, DEFINER, SQL_MODE FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
       "'d' AND EVENT_OBJECT_TABLE = 't'''"},
      {MyRoutineNamesSql("it's", false, false, emBackslashEscapes),
       "SHOW PROCEDURE STATUS WHERE Db = 'it''s'"},
      {MyRoutineNamesSql("d", true, false, emBackslashEscapes),
       "SHOW FUNCTION STATUS WHERE Db = 'd'"},
      {MyEventsSql(db, false, emBackslashEscapes), "SHOW EVENTS FROM `sh``op #1`"},
      {MyShowGrantsSql("o'neil", "%", emBackslashEscapes), "SHOW GRANTS FOR 'o''neil'@'%';"},
      {MyUDFsSql(), "SELECT name, ret, dl, type FROM mysql.func"},
      {MyVariablesSql(false), "SHOW VARIABLES;"},
      {MyVariablesSql(true), "SHOW STATUS;"},
      {MyReportTableExistsSql(emBackslashEscapes), "SHOW TABLES LIKE 'brnreports';"},
      {MyReportsSql(false), "SELECT repname FROM brnreports"},
      {MyReportsSql(true), "SELECT repname, HEX(source) FROM brnreports"},
      {MyConvertReportTableSql(), "ALTER TABLE brnreports CONVERT TO CHARACTER SET utf8mb4;"},
  };
  // The version argument picks the form: 101106 gives SHOW FULL TABLES, while 50001 gives SHOW
  // TABLES. Names used as LIKE patterns are escaped twice, first for the pattern and then for the
  // string literal: my_table% becomes my\_table\% as a pattern, and its backslashes are doubled
  // again inside the quotes. Without the first step the underscore would match any character.
  for (const Case &c : cases)
    EXPECT_EQ(S(c.actual), c.expected);
}

TEST(MySQLMetaSql, AccountListLeavesMariaDbRolesOut) {
  const auto maria = CreateMySqlSupportedFeatures(TMyServerType::mystMariaDB, 101106);
  const auto oldMaria = CreateMySqlSupportedFeatures(TMyServerType::mystMariaDB, 100004);
  const auto mysql = CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 80036);
  EXPECT_EQ(S(MyAccountsSql(*maria)),
            "SELECT User,Host\r\nFROM mysql.user\r\nWHERE is_role <> 'Y'\r\nORDER BY User, Host");
  EXPECT_EQ(S(MyAccountsSql(*oldMaria)),
            "SELECT User,Host\r\nFROM mysql.user\r\nORDER BY User, Host");
  EXPECT_EQ(S(MyAccountsSql(*mysql)), "SELECT User,Host\r\nFROM mysql.user\r\nORDER BY User, Host");
}

TEST(MySQLMetaSql, UserLimitsStatementFollowsCapabilities) {
  const auto v5 = CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 50726);
  // The host ends in a backslash on purpose: left single, it would escape the closing quote and
  // the literal would run on past its end.
  EXPECT_EQ(S(MyUserLimitsSql("a'b", "h\\", *v5, emBackslashEscapes)),
            "SELECT User,Host,ssl_type,ssl_cipher,x509_issuer,x509_subject,max_questions,"
            "max_updates,max_connections,max_user_connections\r\nFROM mysql.user\r\nWHERE User = "
            "'a''b' and Host = 'h\\\\'");
  // Version 0 is what a version text without a number yields, as the server table above shows. The
  // statement then leaves out the four max_ columns and asks only for the rest.
  const auto v0 = CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0);
  EXPECT_EQ(S(MyUserLimitsSql("a", "h", *v0, emBackslashEscapes)),
            "SELECT User,Host,ssl_type,ssl_cipher,x509_issuer,x509_subject\r\nFROM "
            "mysql.user\r\nWHERE User = 'a' and Host = 'h'");
}

// In SHOW TABLE STATUS LIKE 'my_table' an unescaped underscore also matches myXtable, so the
// wanted row has to be picked by its name. The result is a row index, or -1 when no row fits or
// there are no rows.
TEST(MySQLMetaSql, StatusRowIsTheTablesOwnNotAPatternMatch) {
  const QList<QStringList> rows = {
      {"myXtable", "MyISAM"}, {"My_Table", "Aria"}, {"my_table", "InnoDB"}};
  EXPECT_EQ(MyFindStatusRow(rows, "my_table", 0), 2);
  // With 0 as the last argument names must match exactly, with 1 case is ignored. Both My_Table
  // and my_table fit here, and the first of them, row 1, wins.
  EXPECT_EQ(MyFindStatusRow(rows, "MY_TABLE", 1), 1);
  // The name is compared as plain text, so a percent sign finds nothing.
  EXPECT_EQ(MyFindStatusRow(rows, "my%", 0), -1);
  EXPECT_EQ(MyFindStatusRow({}, "t", 0), -1);
}

// Size and Precision are -1 when the text has no such number, which keeps a plain bigint apart
// from one with a width. The first number goes to Size whatever it means for the type, so
// timestamp(6) has 6 there. Names outside the known set, such as uuid, give myftUnknown and not an
// error.
TEST(MySQLMetaColumnTypes, ServerTypeTextsTakenApart) {
  struct Case {
    const char *text;
    TMyFieldType type;
    int size, precision;
    // For enum and set the bracketed list is kept raw, with its brackets, quotes and doubled
    // quotes. In 'b,c' the comma belongs to the value, so whoever splits this text later has to
    // respect the quotes.
    const char *values;
    TMyFieldFlags flags;
  } cases[] = {
      {"int(11)", myftInteger, 11, -1, "", 0},
      {"int(10) unsigned zerofill", myftInteger, 10, -1, "", myffUnsigned | myffZeroFill},
      {"bigint unsigned", myftBigInt, -1, -1, "", myffUnsigned},
      {"decimal(10,2)", myftDecimal, 10, 2, "", 0},
      {"double unsigned", myftDouble, -1, -1, "", myffUnsigned},
      {"float(7,3) unsigned", myftFloat, 7, 3, "", myffUnsigned},
      {"varchar(255)", myftVarChar, 255, -1, "", 0},
      {"char(10) binary", myftChar, 10, -1, "", myffBinary},
      {"enum('a','b,c','d)''e')", myftEnum, -1, -1, "('a','b,c','d)''e')", 0},
      {"set('x','y')", myftSet, -1, -1, "('x','y')", 0},
      {"timestamp(6)", myftTimestamp, 6, -1, "", 0},
      {"datetime", myftDateTime, -1, -1, "", 0},
      {"bit(8)", myftBit, 8, -1, "", 0},
      {"longtext", myftLongText, -1, -1, "", 0},
      {"varbinary(16)", myftVarBinary, 16, -1, "", 0},
      {"year(4)", myftYear, 4, -1, "", 0},
      {"point", myftPoint, -1, -1, "", 0},
      {"geometrycollection", myftGeometryCollection, -1, -1, "", 0},
      {"json", myftJson, -1, -1, "", 0},
      {"uuid", myftUnknown, -1, -1, "", 0},
      {"inet6", myftUnknown, -1, -1, "", 0},
      {"", myftUnknown, -1, -1, "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const TMyColumnType t = ParseMyColumnType(QString::fromUtf8(c.text));
    EXPECT_EQ(t.FieldType, c.type);
    EXPECT_EQ(t.Size, c.size);
    EXPECT_EQ(t.Precision, c.precision);
    EXPECT_EQ(S(t.Values), c.values);
    // The whole flag set is compared, so a flag set by mistake fails as surely as a missing one.
    EXPECT_EQ(t.Flags, c.flags);
  }
}

// Engine names are matched without regard to case, and MRG_MyISAM is accepted as another name of
// the merge engine.
TEST(MySQLMetaEngines, UnknownEnginesAreReportedAsUnknown) {
  EXPECT_EQ(TMyStorageEngine::GetTableTypeByString("innodb"), TMyTableType::myttInnoDB);
  EXPECT_EQ(TMyStorageEngine::GetTableTypeByString("Aria"), TMyTableType::myttAria);
  EXPECT_EQ(TMyStorageEngine::GetTableTypeByString("MRG_MyISAM"), TMyTableType::myttMerge);
  EXPECT_EQ(S(TMyStorageEngine::GetTableTypeAsString(TMyTableType::myttBDB)), "BerkeleyDB");
  EXPECT_TRUE(TMyStorageEngine::IsKnownTableType("MEMORY"));
  // Both names belong to real MariaDB engines, yet the list does not know them. They must come out
  // as unknown and not be taken for some similar type.
  EXPECT_FALSE(TMyStorageEngine::IsKnownTableType("ROCKSDB"));
  EXPECT_FALSE(TMyStorageEngine::IsKnownTableType("SEQUENCE"));
}

TEST(MySQLMetaGrants, PrivilegeKeywordsBothWays) {
  // Each value from 1 to the bound has to survive the way to its keyword and back, so two
  // privileges cannot share a keyword. A privilege added after myprXARecoverAdmin is covered only
  // once the bound is moved.
  for (int i = 1; i <= int(myprXARecoverAdmin); ++i)
    EXPECT_EQ(GetPrivilegeByString(GetPrivilegeAsString(TMyPrivilege(i))), TMyPrivilege(i));
  // The lookup ignores case, takes ALL as the short form of ALL PRIVILEGES, and treats a run of
  // spaces as one.
  EXPECT_EQ(GetPrivilegeByString("all"), myprAllPrivileges);
  EXPECT_EQ(GetPrivilegeByString("lock  tables"), myprLock);
  EXPECT_EQ(GetPrivilegeByString("DELETE HISTORY"), myprUnknown);
  EXPECT_EQ(S(GetPrivilegeAsString(myprCreateTableSpace)), "CREATE TABLESPACE");
  // The numbers themselves are pinned: inserting or moving an enumerator ahead of these two fails
  // here even though the keywords still match.
  EXPECT_EQ(int(myprCreateTableSpace), 30);
  EXPECT_EQ(int(myprDropRole), 34);
}

TEST(MySQLMetaGrants, ShowGrantsLinesInMySqlAndMariaDbForms) {
  struct Case {
    const char *line;
    TMyGrantLineKind kind;
    const char *privileges; // keywords joined by "|", columns in brackets
    TMyDBObject object;
    const char *db, *name, *user, *host;
    // An account written without a host, like `reader`, has an empty host and hasHost false, which
    // keeps it apart from one whose host was given.
    bool hasHost, grantOption;
  } cases[] = {
      {"GRANT ALL PRIVILEGES ON *.* TO 'root'@'localhost' WITH GRANT OPTION", mglPrivileges,
       "ALL PRIVILEGES", mydboGlobal, "*", "*", "root", "localhost", true, true},
      {"GRANT SELECT, INSERT ON `shop`.* TO 'u'@'%'", mglPrivileges, "SELECT|INSERT", mydboDatabase,
       "shop", "*", "u", "%", true, false},
      {"GRANT USAGE ON *.* TO 'u'@'h' IDENTIFIED BY PASSWORD "
       "'*2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19'",
       mglPrivileges, "USAGE", mydboGlobal, "*", "*", "u", "h", true, false},
      {"GRANT SELECT (`a`, `b c`), UPDATE (`c`) ON `db`.`t` TO 'u'@'h'", mglPrivileges,
       "SELECT[a,b c]|UPDATE[c]", mydboTable, "db", "t", "u", "h", true, false},
      {"GRANT EXECUTE, ALTER ROUTINE ON PROCEDURE `db`.`p` TO 'u'@'h'", mglPrivileges,
       "EXECUTE|ALTER ROUTINE", mydboProcedure, "db", "p", "u", "h", true, false},
      {"GRANT EXECUTE ON FUNCTION `d``b`.`f` TO `u`@`h`", mglPrivileges, "EXECUTE", mydboFunction,
       "d`b", "f", "u", "h", true, false},
      {"GRANT BACKUP_ADMIN,BINLOG_ADMIN ON *.* TO `root`@`localhost` WITH GRANT OPTION",
       mglPrivileges, "BACKUP_ADMIN|BINLOG_ADMIN", mydboGlobal, "*", "*", "root", "localhost", true,
       true},
      {"GRANT ALL PRIVILEGES ON *.* TO `root`@`localhost` IDENTIFIED VIA mysql_native_password "
       "USING 'invalid' OR unix_socket WITH GRANT OPTION",
       mglPrivileges, "ALL PRIVILEGES", mydboGlobal, "*", "*", "root", "localhost", true, true},
      {"GRANT DELETE HISTORY, SELECT ON `my\\_db`.* TO `o'neil`@`10.0.0.%`", mglPrivileges,
       "DELETE HISTORY|SELECT", mydboDatabase, "my\\_db", "*", "o'neil", "10.0.0.%", true, false},
      {"GRANT SELECT ON `db`.* TO `reader`", mglPrivileges, "SELECT", mydboDatabase, "db", "*",
       "reader", "", false, false},
      {"GRANT `reader` TO `u`@`%`", mglRole, "", mydboUnknown, "", "", "u", "%", true, false},
      {"GRANT `r1`@`%`,`r2`@`%` TO `u`@`%` WITH ADMIN OPTION", mglRole, "", mydboUnknown, "", "",
       "u", "%", true, false},
      {"SET DEFAULT ROLE `reader` FOR `u`@`%`", mglDefaultRole, "", mydboUnknown, "", "", "u", "%",
       true, false},
      {"GRANT PROXY ON ''@'%' TO 'root'@'localhost' WITH GRANT OPTION", mglProxy, "", mydboUnknown,
       "", "", "root", "localhost", true, true},
      {"GRANT SELECT ON `ш ка#ф`.`табл` TO 'юзер'@'localhost'", mglPrivileges, "SELECT", mydboTable,
       "ш ка#ф", "табл", "юзер", "localhost", true, false},
  };
  // The rows mix accounts and names in single quotes and in backticks, since servers print both,
  // and each form has to give the same fields.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    TMyGrantLine g;
    // An unparsed line ends the test at once, because the fields checked below would say nothing
    // about it.
    ASSERT_TRUE(ParseMyGrantLine(QString::fromUtf8(c.line), g));
    EXPECT_EQ(g.Kind, c.kind);
    QStringList privileges;
    // The keyword text is compared and not the enum value: DELETE HISTORY has no value of its own
    // and would show up only as myprUnknown.
    for (const TMyGrantPrivilege &p : g.Privileges)
      privileges << (p.Columns.isEmpty() ? p.Keyword : p.Keyword + "[" + p.Columns.join(",") + "]");
    EXPECT_EQ(S(privileges.join("|")), c.privileges);
    // *.* is the global level, `db`.* a database, and the words PROCEDURE or FUNCTION before the
    // name mark a routine. Role, default role and proxy lines name no object, so they expect
    // mydboUnknown and two empty names.
    EXPECT_EQ(g.ObjectKind, c.object);
    // Quoting is undone, so `d``b` reads d`b, but the backslash in `my\_db` stays: in a database
    // grant it is part of the pattern and keeps the underscore from matching any character.
    EXPECT_EQ(S(g.DatabaseName), c.db);
    EXPECT_EQ(S(g.ObjectName), c.name);
    EXPECT_EQ(S(g.User), c.user);
    EXPECT_EQ(S(g.Host), c.host);
    EXPECT_EQ(g.HasHost, c.hasHost);
    // WITH GRANT OPTION has to be found behind the IDENTIFIED VIA clause too, while WITH ADMIN
    // OPTION on a role line does not count as it.
    EXPECT_EQ(g.WithGrantOption, c.grantOption);
  }
}

TEST(MySQLMetaGrants, OptionsRolesAndUnknownPrivileges) {
  // One object serves the whole test, so each parse has to clear what the line before it left
  // behind.
  TMyGrantLine g;
  ASSERT_TRUE(ParseMyGrantLine(
      "GRANT USAGE ON *.* TO 'u'@'%' REQUIRE CIPHER 'EDH-RSA' AND ISSUER '/C=FI/O=it''s' WITH "
      "MAX_QUERIES_PER_HOUR 10 MAX_UPDATES_PER_HOUR 20 MAX_CONNECTIONS_PER_HOUR 30 "
      "MAX_USER_CONNECTIONS 4",
      g));
  // RequireBy lists the kinds of requirement, separated by a space, and their values go to fields
  // of their own. The doubled quote in the issuer comes back as a single one.
  EXPECT_EQ(S(g.RequireBy), "CIPHER ISSUER");
  EXPECT_EQ(S(g.Cipher), "EDH-RSA");
  EXPECT_EQ(S(g.Issuer), "/C=FI/O=it's");
  EXPECT_EQ(g.MaxQueries, 10);
  EXPECT_EQ(g.MaxUpdates, 20);
  EXPECT_EQ(g.MaxConnections, 30);
  EXPECT_EQ(g.MaxUserConnections, 4);

  ASSERT_TRUE(ParseMyGrantLine("GRANT USAGE ON *.* TO `u`@`%` REQUIRE SSL", g));
  EXPECT_EQ(S(g.RequireBy), "SSL");
  // -1 means that the line gave no limit. The first line set 10 here, so this also shows that the
  // old value is cleared.
  EXPECT_EQ(g.MaxQueries, -1);

  ASSERT_TRUE(ParseMyGrantLine("GRANT `r1`@`%`,`r2`@`%` TO `u`@`%` WITH ADMIN OPTION", g));
  // Each role is rebuilt as name@host without its quotes, in the order of the line.
  EXPECT_EQ(S(g.Roles.join(",")), "r1@%,r2@%");
  EXPECT_TRUE(g.WithAdminOption);

  ASSERT_TRUE(ParseMyGrantLine("GRANT SET USER, BINLOG MONITOR ON *.* TO `a`@`b`", g));
  ASSERT_EQ(g.Privileges.size(), 2);
  // A privilege the enum does not know still takes its place in the list. Code that works on these
  // entries has to go by Keyword when Privilege is myprUnknown.
  EXPECT_EQ(g.Privileges[0].Privilege, myprUnknown);
  EXPECT_EQ(S(g.Privileges[1].Keyword), "BINLOG MONITOR");

  // The account after ON is the one being stood in for and goes to ProxyUser and ProxyHost; the
  // account after TO stays in User and Host.
  ASSERT_TRUE(ParseMyGrantLine("GRANT PROXY ON 'p'@'q' TO 'root'@'localhost'", g));
  EXPECT_EQ(S(g.ProxyUser), "p");
  EXPECT_EQ(S(g.ProxyHost), "q");

  // Rejected in turn are an empty line, another statement, a missing privilege list, a missing ON,
  // a missing TO and a column bracket that is never closed. The parser reports these by returning
  // false and does not throw.
  for (const char *bad : {"", "REVOKE SELECT ON *.* FROM 'u'@'h'", "GRANT ON *.* TO 'u'@'h'",
                          "GRANT SELECT *.* TO 'u'@'h'", "GRANT SELECT ON *.* 'u'@'h'",
                          "GRANT SELECT (a ON *.* TO u"})
    EXPECT_FALSE(ParseMyGrantLine(bad, g)) << bad;
}
