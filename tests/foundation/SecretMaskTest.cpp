#include "foundation/core/SecretMask.h"

#include "foundation/core/LogFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SecretMask, HidesPasswordsOfEveryStatementForm) {
  const QList<QPair<QString, QString>> cases = {
      {"CREATE USER 'u'@'h' IDENTIFIED BY 'p''w';", "CREATE USER 'u'@'h' IDENTIFIED BY '***';"},
      {"create user u identified by \"dq\\\"x\"", "create user u identified by \"***\""},
      {"GRANT USAGE ON *.* TO 'u'@'%' IDENTIFIED BY 'a\\'b' REQUIRE SSL;",
       "GRANT USAGE ON *.* TO 'u'@'%' IDENTIFIED BY '***' REQUIRE SSL;"},
      {"CREATE USER u IDENTIFIED BY PASSWORD '*ABCDEF'",
       "CREATE USER u IDENTIFIED BY PASSWORD '***'"},
      {"CREATE USER u IDENTIFIED WITH caching_sha2_password BY 's1'",
       "CREATE USER u IDENTIFIED WITH caching_sha2_password BY '***'"},
      {"CREATE USER u IDENTIFIED WITH 'mysql_native_password' AS '*HASH'",
       "CREATE USER u IDENTIFIED WITH 'mysql_native_password' AS '***'"},
      {"CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('s2') OR unix_socket",
       "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('***') OR unix_socket"},
      {"ALTER USER u IDENTIFIED VIA a USING 'h1' OR b USING 'h2'",
       "ALTER USER u IDENTIFIED VIA a USING '***' OR b USING '***'"},
      {"SET PASSWORD FOR 'u'@'%' = PASSWORD('x\\'y');",
       "SET PASSWORD FOR 'u'@'%' = PASSWORD('***');"},
      {"SET PASSWORD FOR `a=b`@'%' = 'plain'", "SET PASSWORD FOR `a=b`@'%' = '***'"},
      {"SET PASSWORD = OLD_PASSWORD( 'o' )", "SET PASSWORD = OLD_PASSWORD( '***' )"},
      {"SET PASSWORD = 'new' REPLACE 'old'", "SET PASSWORD = '***' REPLACE '***'"},
      {"ALTER USER u IDENTIFIED BY _utf8mb4'n1'", "ALTER USER u IDENTIFIED BY _utf8mb4'***'"},
      {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'a', PASSWORD 'b', HOST 'h')",
       "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'a', PASSWORD '***', HOST 'h')"},
      {"ALTER SERVER s OPTIONS (PASSWORD 'c')", "ALTER SERVER s OPTIONS (PASSWORD '***')"},
      {"CHANGE MASTER TO MASTER_USER='r', MASTER_PASSWORD='m'",
       "CHANGE MASTER TO MASTER_USER='r', MASTER_PASSWORD='***'"},
      {"CREATE TABLE t (a INT) ENGINE=FEDERATED CONNECTION='mysql://bob:hun:ter@2@host:3306/db/t'",
       "CREATE TABLE t (a INT) ENGINE=FEDERATED CONNECTION='mysql://bob:***@host:3306/db/t'"},
      {"/*!50700 CREATE USER u IDENTIFIED BY 'v' */",
       "/*!50700 CREATE USER u IDENTIFIED BY '***' */"},
      {"/*M!100000 CREATE USER u IDENTIFIED BY 'w' */",
       "/*M!100000 CREATE USER u IDENTIFIED BY '***' */"},
      {"CREATE /*M!100103 OR REPLACE */ USER u IDENTIFIED BY 'x'",
       "CREATE /*M!100103 OR REPLACE */ USER u IDENTIFIED BY '***'"},
      // statements run from a literal
      {"EXECUTE IMMEDIATE 'CREATE USER u IDENTIFIED BY ''d1'' PASSWORD EXPIRE'",
       "EXECUTE IMMEDIATE 'CREATE USER u IDENTIFIED BY ''***'' PASSWORD EXPIRE'"},
      {"PREPARE `s t` FROM _utf8mb4'SET PASSWORD FOR u = PASSWORD(\\'d\\\\\\'2\\')'",
       "PREPARE `s t` FROM _utf8mb4'SET PASSWORD FOR u = PASSWORD(\\'***\\')'"},
      {"execute immediate 'EXECUTE IMMEDIATE ''ALTER USER u IDENTIFIED BY ''''d3'''''''",
       "execute immediate 'EXECUTE IMMEDIATE ''ALTER USER u IDENTIFIED BY ''''***'''''''"},
      // two statements in one text
      {"CREATE USER a IDENTIFIED BY 'p1';\r\n\r\nSET PASSWORD FOR b = PASSWORD('p2');",
       "CREATE USER a IDENTIFIED BY '***';\r\n\r\nSET PASSWORD FOR b = PASSWORD('***');"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MaskSecrets(c.first), c.second) << c.first.toStdString();
}

// A session under NO_BACKSLASH_ESCAPES reads a backslash as itself: the
// literal 'a\' ends at its second quote, and a quote in it is doubled. The
// texts shown do not say which way the session reads them, so a password
// stays hidden either way, whatever it holds.
TEST(SecretMask, HidesPasswordsWrittenForEitherWayOfReadingBackslashes) {
  struct TCase {
    QString Sql;
    QString Masked;
    QStringList Hidden; // parts of the passwords
  };
  const QList<TCase> cases = {
      // a password ending in a backslash: read with escapes the literal runs
      // to the end, and so does the mask
      {"CREATE USER 'u'@'%' IDENTIFIED BY 'Tail\\';",
       "CREATE USER 'u'@'%' IDENTIFIED BY '***",
       {"Tail"}},
      // a backslash before a doubled quote: ab\'cd
      {"CREATE USER 'u'@'%' IDENTIFIED BY 'ab\\''cd';",
       "CREATE USER 'u'@'%' IDENTIFIED BY '***';",
       {"ab", "cd"}},
      {"SET PASSWORD FOR 'u'@'%' = PASSWORD('q\\''rst');",
       "SET PASSWORD FOR 'u'@'%' = PASSWORD('***');",
       {"rst"}},
      // several clauses: the first password ends in a backslash
      {"GRANT USAGE ON *.* TO a IDENTIFIED BY 'one\\', b IDENTIFIED BY 'Second2'",
       "",
       {"one", "Second2"}},
      {"ALTER USER a IDENTIFIED VIA ed25519 USING PASSWORD('v\\') OR mysql_native_password "
       "USING PASSWORD('Other7')",
       "",
       {"Other7"}},
      // a password that looks like SQL, in either reading
      {"CREATE USER x IDENTIFIED BY '\\'' IDENTIFIED BY ''Deep1';", "", {"Deep1"}},
      {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (PASSWORD 'p\\', USER 'Usr', "
       "PASSWORD 'Leak5')",
       "",
       {"Leak5"}},
      {"CHANGE MASTER TO MASTER_PASSWORD='m\\''Rest9', MASTER_USER='r'", "", {"Rest9"}},
      // two statements: the first one's literal read either way
      {"CREATE USER a IDENTIFIED BY 'x\\';\nSET PASSWORD FOR b = PASSWORD('Next3');",
       "",
       {"Next3"}},
  };
  for (const TCase &c : cases) {
    const QString masked = MaskSecrets(c.Sql);
    if (!c.Masked.isEmpty()) {
      EXPECT_EQ(masked.toStdString(), c.Masked.toStdString());
    }
    EXPECT_TRUE(masked.contains(SecretMaskText())) << masked.toStdString();
    for (const QString &part : c.Hidden) {
      EXPECT_FALSE(masked.contains(part)) << part.toStdString() << " in " << masked.toStdString();
      // and a server's answer quoting the statement
      const QString answer =
          QStringLiteral("ERROR 1064 (42000): near '%1' at line 1").arg(c.Sql.mid(20));
      EXPECT_FALSE(MaskSecretValues(answer, FindSecrets(c.Sql)).contains(part))
          << part.toStdString() << " in the answer to " << c.Sql.toStdString();
    }
  }
  // Backslashes in a literal that is no password change nothing.
  for (const QString &text : {QStringLiteral("SELECT 'it\\'s', 'PASSWORD is'"),
                              QStringLiteral("UPDATE t SET a = 'c:\\dir\\' WHERE b = 'x'")})
    EXPECT_EQ(MaskSecrets(text), text) << text.toStdString();
}

// A connection string's password as the server writes it in the string:
// whatever it holds, none of it is left, and the rest of the address is
// kept, for the monitor's mask and for the asterisks of reports alike.
TEST(SecretMask, HidesTheWholePasswordOfAConnectionString) {
  const struct {
    const char *Written; // the password inside the literal
    QStringList Parts;   // what of it must not be left
  } cases[] = {
      {"it''s", {"it", "''s"}},
      {"a\\'bc", {"a\\", "bc"}},
      {"back\\\\slash", {"back", "slash"}},
      {"at@sign@", {"at", "sign"}},
      {"co:lon:", {"co", "lon"}},
      {"sl/ash/", {"sl", "ash"}},
      {"two words", {"two", "words"}},
      {"q\"uote`", {"uote"}},
      {"", {}},
  };
  const QString statement =
      QStringLiteral("CREATE TABLE t (a INT) ENGINE=FEDERATED CONNECTION='mysql://fed:%1@"
                     "remote.example:3307/far/t' COMMENT='kept'");
  for (const auto &c : cases) {
    const QString sql = statement.arg(QString::fromUtf8(c.Written));
    for (const QString &mask : {SecretMaskText(), QStringLiteral("********")}) {
      const QString masked =
          mask == SecretMaskText() ? MaskSecrets(sql) : MaskUrlPasswords(sql, mask);
      EXPECT_EQ(masked.toStdString(), statement.arg(mask).toStdString()) << c.Written;
      for (const QString &part : c.Parts)
        EXPECT_FALSE(masked.contains(part)) << part.toStdString() << " in " << masked.toStdString();
    }
  }
  // An address in running text keeps to its blanks and quotes.
  EXPECT_EQ(MaskUrlPasswords("Can't reach ftp://u:pw@h/x, said 'http://v:q@w'", "#"),
            "Can't reach ftp://u:#@h/x, said 'http://v:#@w'");
}

TEST(SecretMask, LeavesKeywordsInLiteralsNamesAndCommentsAlone) {
  const QStringList unchanged = {
      "SELECT 'IDENTIFIED BY x' FROM t",
      "SELECT `PASSWORD`, 'PASSWORD(1)' FROM t",
      "SELECT User, Password FROM mysql.user WHERE User = 'x'",
      "ALTER USER u PASSWORD EXPIRE INTERVAL 90 DAY",
      "-- IDENTIFIED BY 'c'\nSELECT 1",
      "SELECT 1 /* SET PASSWORD = 'c' */",
      "EXECUTE IMMEDIATE 'SELECT ''IDENTIFIED BY x'', ''PASSWORD'''",
      "PREPARE s FROM @sql",
      "SELECT 'CREATE USER u IDENTIFIED BY ''c'''",
      "CREATE USER u IDENTIFIED WITH unix_socket",
      "",
  };
  for (const QString &text : unchanged)
    EXPECT_EQ(MaskSecrets(text), text) << text.toStdString();
  // An IDENTIFIED of one statement does not reach into the next one.
  EXPECT_EQ(MaskSecrets("CREATE USER u IDENTIFIED WITH unix_socket; SELECT a AS 'b'"),
            "CREATE USER u IDENTIFIED WITH unix_socket; SELECT a AS 'b'");
}

// An edited masked text gives each mask still reading "***" the secret of
// its own statement, whatever the edit added, removed or moved around it; a
// mask in a statement changed before it gets none.
TEST(SecretMask, AMaskKeepsTheSecretOfItsOwnPlaceThroughAnEdit) {
  const QString original = "CREATE USER a IDENTIFIED BY 'p1';\n"
                           "CREATE TABLE t (i INT) CONNECTION='mysql://u:c1@h/d/t';\n"
                           "CREATE USER b IDENTIFIED BY 'p2';\n"
                           "CREATE TABLE s (i INT) CONNECTION='mysql://u:c2@h/d/s';";
  struct TCase {
    QString Edited, Run;
  };
  const QList<TCase> cases = {
      {MaskSecrets(original), original},
      // the first statement of each kind removed
      {"CREATE USER b IDENTIFIED BY '***';\n"
       "CREATE TABLE s (i INT) CONNECTION='mysql://u:***@h/d/s';",
       "CREATE USER b IDENTIFIED BY 'p2';\n"
       "CREATE TABLE s (i INT) CONNECTION='mysql://u:c2@h/d/s';"},
      // a statement with a typed password put first, one typed over
      {"SET PASSWORD FOR x = 'n0';\nCREATE USER a IDENTIFIED BY '***' PASSWORD EXPIRE;\n"
       "CREATE TABLE t (i INT) CONNECTION='mysql://u:***@h/d/t';\n"
       "CREATE USER b IDENTIFIED BY 'n2';",
       "SET PASSWORD FOR x = 'n0';\nCREATE USER a IDENTIFIED BY 'p1' PASSWORD EXPIRE;\n"
       "CREATE TABLE t (i INT) CONNECTION='mysql://u:c1@h/d/t';\n"
       "CREATE USER b IDENTIFIED BY 'n2';"},
      // the statements in the other order
      {"CREATE USER b IDENTIFIED BY '***';\nCREATE USER a IDENTIFIED BY '***';",
       "CREATE USER b IDENTIFIED BY 'p2';\nCREATE USER a IDENTIFIED BY 'p1';"},
      // another account name
      {"CREATE USER a2 IDENTIFIED BY '***';", "CREATE USER a2 IDENTIFIED BY '***';"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(RestoreMaskedSecrets(c.Edited, original).toStdString(), c.Run.toStdString())
        << c.Edited.toStdString();
}

TEST(SecretMask, FindsSecretsAndHidesThemInAServerAnswer) {
  const QString sql = "CREATE USER u IDENTIFIED BY 'Top\\'Secret' PASSWORD EXPIRE";
  const QStringList secrets = FindSecrets(sql);
  EXPECT_TRUE(secrets.contains("Top\\'Secret"));
  EXPECT_TRUE(secrets.contains("Top'Secret"));
  // The server quotes the statement in its error text; the quoting there
  // does not let the secret through.
  const QString answer = "ERROR 1064 (42000): You have an error in your SQL syntax; check the "
                         "manual near 'IDENTIFIED BY 'Top\\'Secret' PASSWORD EXPIRE' at line 1";
  const QString masked = MaskSecretValues(answer, secrets);
  EXPECT_FALSE(masked.contains("Secret")) << masked.toStdString();
  EXPECT_TRUE(masked.startsWith("ERROR 1064 (42000): You have an error"));
  EXPECT_EQ(FindSecrets("SELECT 1"), QStringList());
  EXPECT_EQ(FindSecrets("mysql://u:pw@h/d"), QStringList{"pw"});
}

TEST(SecretMask, LogFilesNeverStorePasswordsInClear) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sql.log");
  {
    TLogFile log(path, 0);
    log.WriteLine("CREATE USER 'u'@'%' IDENTIFIED BY 'Hunter2';");
    log.Write("SET PASSWORD FOR 'u'@'%' = PASSWORD('Hunter3');");
    log.FlushToDisk();
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
  EXPECT_FALSE(text.contains("Hunter")) << text.toStdString();
  EXPECT_EQ(text, "CREATE USER 'u'@'%' IDENTIFIED BY '***';\r\n"
                  "SET PASSWORD FOR 'u'@'%' = PASSWORD('***');");
}
