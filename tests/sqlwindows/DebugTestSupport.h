/*
 * Gives each test its own database and program state, so that what the debugger shows can be
 * compared with what the server does by itself. SetUp builds the settings, server kind and
 * repository before it looks for the server, fills the scratch database and registers it; TearDown
 * disconnects the registrations before the repository goes. ClientQuery supplies the expected
 * values from a separate session, which at the usual isolation levels sees only what the
 * debugger's session has committed.
 */
#pragma once

// What the debugger tests share: a registered database of a scratch database
// on the sandbox MariaDB with an InnoDB table of items and routines that
// walk it with cursors, handlers, loops, labels, IF and CASE; a `mariadb`
// client session of its own that looks at the tables from outside.

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"

#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// gtest finds this by argument-dependent lookup, so it has to stay in QString's own namespace;
// failures then print readable text.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

// One query through the `mariadb` client program: the rows tab-separated,
// one line each.
inline QStringList ClientQuery(const tessaly::test::MySqlServer &server, const QString &db,
                               const QString &sql) {
  QProcess p;
  // -N leaves out the column names. -B also writes a newline or tab inside a value as an escape,
  // so a row stays on one line.
  const QStringList args{
      QStringLiteral("-h"), server.Host, QStringLiteral("-P"), QString::number(server.Port),
      QStringLiteral("-u"), server.User, QStringLiteral("-N"), QStringLiteral("-B"),
      QStringLiteral("-D"), db,          QStringLiteral("-e"), sql};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("mariadb"), args);
  // Also false when the program could not be started, so "timeout" comes back in that case too.
  if (!p.waitForFinished(30000))
    return {QStringLiteral("timeout")};
  // Without trimming, the final newline would make an extra empty row. Tabs at the ends go too: a
  // lone row "5\t" with an empty second column comes back as "5".
  const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  // Error output wins over rows already printed. The whole message is one element, even when it
  // has several lines; tests look for its "error: " prefix.
  if (!err.isEmpty())
    return {QStringLiteral("error: ") + err};
  // Splitting an empty text would give one empty row instead of none.
  return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// The routines of the tests. "walk" reads every item through a cursor and
// writes a log row per item; "price_of" computes with a loop; "bump"
// raises a price and fails when asked to.
inline const char *const DebugFixtureSql[] = {
    "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(50), price DECIMAL(10,2)) ENGINE=InnoDB",
    "INSERT INTO items VALUES (1, 'plain', 5), (2, 'dear', 20), (3, 'none', NULL)",
    "CREATE TABLE out_log (seq INT AUTO_INCREMENT PRIMARY KEY, id INT, kind VARCHAR(10)) "
    "ENGINE=InnoDB",
    "CREATE PROCEDURE walk(OUT a INT, IN b DECIMAL(10,2), INOUT c INT)\n"
    "BEGIN\n"
    "  DECLARE done INT DEFAULT FALSE;\n"
    "  DECLARE v_id INT;\n"
    "  DECLARE v_price DECIMAL(10,2);\n"
    "  DECLARE cur CURSOR FOR SELECT id, price FROM items ORDER BY id;\n"
    "  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;\n"
    "  SET a = 0;\n"
    "  OPEN cur;\n"
    "  read_loop: LOOP\n"
    "    FETCH cur INTO v_id, v_price;\n"
    "    IF done THEN LEAVE read_loop; END IF;\n"
    "    CASE WHEN v_price IS NULL THEN INSERT INTO out_log (id, kind) VALUES (v_id, 'none');\n"
    "      WHEN v_price > b THEN INSERT INTO out_log (id, kind) VALUES (v_id, 'dear');\n"
    "      ELSE INSERT INTO out_log (id, kind) VALUES (v_id, 'cheap');\n"
    "    END CASE;\n"
    "    SET a = a + 1; SET c = c * 2;\n"
    "  END LOOP read_loop;\n"
    "  CLOSE cur;\n"
    "END",
    "CREATE FUNCTION price_of(n INT) RETURNS DECIMAL(12,2) READS SQL DATA\n"
    "BEGIN\n"
    "  DECLARE total DECIMAL(12,2) DEFAULT 0;\n"
    "  DECLARE i INT DEFAULT 0;\n"
    "  WHILE i < n DO\n"
    "    SET i = i + 1;\n"
    "    SET total = total + IFNULL((SELECT price FROM items WHERE id = i), 100);\n"
    "  END WHILE;\n"
    "  RETURN total;\n"
    "END",
    "CREATE PROCEDURE bump(IN fail INT)\n"
    "BEGIN\n"
    "  UPDATE items SET price = price + 1 WHERE id = 1;\n"
    "  IF fail THEN INSERT INTO items VALUES (1, 'again', 0); END IF;\n"
    "  SELECT 1;\n"
    "END",
};

class DebugTest : public ::testing::Test {
protected:
  // A failed ASSERT leaves only this function, with DB still null, so a derived SetUp checks
  // HasFatalFailure() before it goes on.
  void SetUp() override {
    EnsureTestAppConsts();
    Settings = std::make_unique<TMyAppSettings>();
    Settings->SetKeyPath(QStringLiteral("\\Software\\Vantix\\Tessaly"));
    SetAppSettings(Settings.get());
    Kind = std::make_unique<TMyServer>();
    Repository.reset(Kind->CreateRepository(nullptr));
    Repository->SetRootKey(HKEY_CURRENT_USER);
    Repository->SetKeyPath(Kind->GetRepositoryKey());
    Kind->InitMainRepository(Repository.get());
    QString whyNot;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, whyNot)) << whyNot.toStdString();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    // The order counts: the INSERT needs its table, and a test recreates walk from index 3 of the
    // array. Exec gives an empty text on success.
    for (const char *sql : DebugFixtureSql)
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
    DB = Register(QStringLiteral("debugged"));
  }
  void TearDown() override {
    for (TMyDatabase *db : Registered)
      if (db->Active())
        db->Disconnect();
    // The global pointers are cleared before or without freeing their objects first, so they never
    // point at a destroyed repository or settings object.
    SetMainRepository(nullptr);
    Repository.reset();
    Kind.reset();
    SetAppSettings(nullptr);
  }

  TMyDatabase *Register(const QString &alias) {
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(alias);
    db->SetName(Scratch->Name());
    db->SetHost(Server.Host);
    db->SetPort(QString::number(Server.Port));
    db->SetLogin(Server.User);
    db->SetPassword(Server.Password);
    // ASSERT_TRUE needs a void function; here a failed connection is recorded and the registration
    // is still returned.
    EXPECT_TRUE(db->Connect());
    Registered << db;
    return db;
  }
  // The routines as the model lists them.
  TMyProcedure *Proc(const QString &name, TMyDatabase *db = nullptr) {
    // Null means the fixture's own registration. A test that drops or recreates routines calls
    // RefreshNames() itself before asking again.
    db = db ? db : DB;
    db->Procedures()->RefreshNamesIfNeed();
    return db->Procedures()->FindByName(name);
  }
  TMyFunction *Func(const QString &name) {
    DB->Functions()->RefreshNamesIfNeed();
    return DB->Functions()->FindByName(name);
  }
  // Each call is a new session: user variables do not last, so "CALL p(@r); SELECT @r" has to be
  // one text.
  QStringList Client(const QString &sql) const { return ClientQuery(Server, Scratch->Name(), sql); }

  // Declared first, so it is constructed before the members below and destroyed after them.
  TRegistryFileScope FRegistry;
  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<TMyServer> Kind;
  std::unique_ptr<TMetaRepository> Repository;
  tessaly::test::MySqlServer Server;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *DB = nullptr;
  QList<TMyDatabase *> Registered;
};
