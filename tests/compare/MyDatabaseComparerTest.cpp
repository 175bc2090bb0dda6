// The MySQL comparer against two databases of the sandbox that differ in
// every kind it compares: the script of each direction, run by the mariadb
// client on the database it changes, leaves no difference for a second
// comparison, and keeps the rows of the changed tables.

#include "compare/MyDatabaseComparer.h"

#include "compare/engine/MyCompareResStrs.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "tests/compare/ScriptDumpFixture.h"

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

const char *const kSourceSchema[] = {
    "CREATE TABLE t1 (id INT AUTO_INCREMENT PRIMARY KEY, a VARCHAR(20) NOT NULL DEFAULT 'a  b', "
    "b INT, h INT INVISIBLE, KEY kb (b)) ENGINE=InnoDB COMMENT='source'",
    "CREATE TABLE t2 (id INT PRIMARY KEY, t1id INT, CONSTRAINT fk1 FOREIGN KEY (t1id) "
    "REFERENCES t1 (id) ON DELETE CASCADE) ENGINE=InnoDB",
    "CREATE TABLE `odd``name` (x INT, y TEXT)",
    "CREATE TABLE moved (a INT, b INT, c INT)",
    "CREATE VIEW vb AS SELECT id, a FROM t1",
    "CREATE VIEW va AS SELECT id FROM vb", // reads the view after it in name order
    "CREATE VIEW same AS SELECT id FROM t1",
    "CREATE PROCEDURE p1(IN n INT)\nBEGIN\n  SELECT n + 1;\nEND",
    "CREATE FUNCTION f1(x INT) RETURNS INT DETERMINISTIC RETURN x * 2",
    "CREATE TRIGGER tr1 BEFORE INSERT ON t1 FOR EACH ROW SET NEW.b = 1",
    "CREATE EVENT e1 ON SCHEDULE EVERY 1 DAY STARTS '2031-01-01 00:00:00' DISABLE DO DELETE "
    "FROM t2 WHERE id < 0",
};

const char *const kTargetSchema[] = {
    "CREATE TABLE t1 (a VARCHAR(10), id INT NOT NULL PRIMARY KEY, c INT) ENGINE=MyISAM",
    "INSERT INTO t1 (a, id, c) VALUES ('x', 1, 5), ('y', 2, 6)",
    "CREATE TABLE t2 (id INT PRIMARY KEY, t1id INT, KEY fk1 (t1id)) ENGINE=InnoDB",
    "INSERT INTO t2 VALUES (10, 1)",
    "CREATE TABLE gone (x INT)",
    "CREATE TABLE moved (c INT, b INT, a INT)",
    "CREATE VIEW same AS SELECT id FROM t1",
    "CREATE VIEW old_view AS SELECT 1 AS one",
    "CREATE PROCEDURE p1(IN n INT)\nBEGIN\n  SELECT n + 2;\nEND",
    "CREATE TRIGGER tr1 BEFORE INSERT ON t1 FOR EACH ROW SET NEW.c = 2",
};

struct Side {
  TMetaRepository Repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TMyDatabase *Db = qobject_cast<TMyDatabase *>(Repository.RegisterDatabase());
  Side(const MySqlServer &server, const QString &name) {
    PointAtSandbox(Db, server, name);
    Db->Connect();
  }
  ~Side() {
    if (Db->Active())
      Db->Disconnect();
  }
};

// The script of one comparison of the two databases.
QStringList Compare(const MySqlServer &server, const QString &source, const QString &target,
                    TdbcDirection direction) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  Side s(server, source), t(server, target);
  TMyDatabaseComparer comparer;
  comparer.SetSourceDatabase(s.Db);
  comparer.SetTargetDatabase(t.Db);
  comparer.SetCompareType(direction);
  comparer.Compare();
  QStringList lines;
  for (int i = 0; i < comparer.Script()->Count(); ++i)
    lines << comparer.Script()->Strings(i);
  return lines;
}

QString Structure(const MySqlServer &server, const QString &db) {
  QString text;
  for (const char *table : {"t1", "t2", "`odd``name`", "moved"})
    text += ClientQuery(server, db, QStringLiteral("SHOW CREATE TABLE ") + table);
  text += ClientQuery(server, db,
                      "SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS WHERE "
                      "TABLE_SCHEMA = DATABASE() ORDER BY 1");
  text += ClientQuery(server, db,
                      "SELECT ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                      "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1");
  text += ClientQuery(server, db,
                      "SELECT TRIGGER_NAME, ACTION_STATEMENT FROM information_schema.TRIGGERS "
                      "WHERE TRIGGER_SCHEMA = DATABASE() ORDER BY 1");
  text += ClientQuery(server, db,
                      "SELECT EVENT_NAME, EVENT_DEFINITION FROM information_schema.EVENTS WHERE "
                      "EVENT_SCHEMA = DATABASE() ORDER BY 1");
  text.replace(db, QStringLiteral("<db>"));
  static const QRegularExpression counter(QStringLiteral(" AUTO_INCREMENT=\\d+"));
  return text.remove(counter);
}

class MyDatabaseComparerTest : public ::testing::TestWithParam<TdbcDirection> {};

TEST_P(MyDatabaseComparerTest, TheScriptRunByTheClientLeavesNoDifference) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  for (const char *sql : kSourceSchema)
    ASSERT_EQ(a.Exec(QString::fromUtf8(sql)), QString()) << sql;
  for (const char *sql : kTargetSchema)
    ASSERT_EQ(b.Exec(QString::fromUtf8(sql)), QString()) << sql;
  const TdbcDirection direction = GetParam();
  // dSource2Target changes the target, dTarget2Source the source
  const QString changed = direction == dSource2Target ? b.Name() : a.Name();
  const QString model = direction == dSource2Target ? a.Name() : b.Name();
  const QStringList script = Compare(server, a.Name(), b.Name(), direction);
  ASSERT_FALSE(script.isEmpty());
  const QString text = script.join(QStringLiteral("\r\n"));
  // nothing names either database, and no account or grant statement is there
  EXPECT_FALSE(text.contains(a.Name())) << text.toStdString();
  EXPECT_FALSE(text.contains(b.Name())) << text.toStdString();
  EXPECT_FALSE(text.contains("GRANT", Qt::CaseInsensitive)) << text.toStdString();
  EXPECT_FALSE(text.contains("DEFINER=", Qt::CaseInsensitive)) << text.toStdString();

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sync.sql"));
  ASSERT_TRUE(WriteTestFile(file, text.toUtf8()));
  ASSERT_EQ(RunClient(server, ClientTool("mariadb", "mysql"), {changed}, file), QString())
      << text.toStdString();
  EXPECT_EQ(Structure(server, changed).toStdString(), Structure(server, model).toStdString());
  const QStringList again = Compare(server, a.Name(), b.Name(), direction);
  EXPECT_TRUE(again.isEmpty()) << again.join("\n").toStdString();
  if (direction == dSource2Target) {
    // the changed tables kept their rows
    EXPECT_EQ(ClientQuery(server, changed, "SELECT id, a FROM t1 ORDER BY id"), "1\tx\n2\ty\n");
    EXPECT_EQ(ClientQuery(server, changed, "SELECT id, t1id FROM t2"), "10\t1\n");
  }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, MyDatabaseComparerTest,
                         ::testing::Values(dSource2Target, dTarget2Source));

TEST(MyDatabaseComparerRules, AMovedColumnIsPlacedAfterItsNewPredecessor) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  ASSERT_EQ(a.Exec("CREATE TABLE t (a INT, b INT, c INT, d INT)"), QString());
  ASSERT_EQ(b.Exec("CREATE TABLE t (a INT, c INT, b INT, d INT)"), QString());
  const QStringList script = Compare(server, a.Name(), b.Name(), dSource2Target);
  ASSERT_EQ(script.size(), 1) << script.join("\n").toStdString();
  EXPECT_TRUE(script[0].startsWith("ALTER TABLE `t`")) << script[0].toStdString();
  EXPECT_TRUE(script[0].contains("AFTER `a`")) << script[0].toStdString();
  EXPECT_FALSE(script[0].contains("`d`")) << script[0].toStdString();
}

} // namespace
