/*
 * Checks that the script TAbstractMetaData writes for a table rebuilds the same rows when the
 * command line client runs it. A scratch database is filled with awkward values, TableExtractor
 * writes its rows to a temporary file, and RunWithClient plays that file into a second scratch
 * database holding the same empty table. The two are then compared through SQL, by text, by
 * hexadecimal bytes and by checksum. The target table must exist before the script runs, since it
 * is created here and not by the extraction.
 */
#include "sqllang/ExtractMetaData.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/sqllang/SqlTestSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using tessaly::test::ScratchDatabase;
using tessaly::test::SqlTestSession;

namespace {

// The server's extractor side of a table: the first block is the dataset the
// caller opened, each further one is read with its own LIMIT.
class TableExtractor : public TAbstractMetaData {
public:
  QString Table;

protected:
  bool LimitedQuery(const QString &) const override { return true; }
  // Reuses the caller's query, which must be a TZMySqlQuery, and closes it before its text
  // changes. Offset 7 with block size 7 reads "LIMIT 7, 7", the 8th to 14th row. The fixed order
  // by id keeps blocks from overlapping; false means that no row was left.
  bool OpenNextBlock(TDataSet *DataSet, const QString &Source, int Offset,
                     const QStringList &) override {
    auto *q = static_cast<TZMySqlQuery *>(DataSet);
    q->Close();
    q->SetSql(QStringLiteral("SELECT * FROM %1 ORDER BY id LIMIT %2, %3")
                  .arg(QuoteMySqlIdentifier(Source))
                  .arg(Offset)
                  .arg(RecordBlockSize()));
    q->Open();
    return !q->IsEmpty();
  }
};

using Session = MySqlTestSession;

// Runs a script file with the client program, the way a user would.
QString RunWithClient(const tessaly::test::MySqlServer &server, const QString &db,
                      const QString &file) {
  // Returns an empty string on success and the reason otherwise, so callers compare with
  // QString(). The name mariadb is tried before mysql, as installations may have only one of them.
  QString program = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
  if (program.isEmpty())
    program = QStandardPaths::findExecutable(QStringLiteral("mysql"));
  if (program.isEmpty())
    return QStringLiteral("no client program");
  QProcess p;
  // This sql_mode is neither strict nor does it forbid zero dates, so those load. It also lacks
  // NO_AUTO_VALUE_ON_ZERO, so an inserted id of 0 gets a generated number unless the script itself
  // deals with it.
  QStringList args{QStringLiteral("--host=") + server.Host,
                   QStringLiteral("--port=%1").arg(server.Port),
                   QStringLiteral("--user=") + server.User,
                   QStringLiteral("--protocol=TCP"),
                   QStringLiteral("--default-character-set=utf8mb4"),
                   QStringLiteral("--init-command=SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"),
                   db};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The client reads MYSQL_PWD from its environment, which keeps the password out of the argument
  // list.
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  p.setStandardInputFile(file);
  p.start(program, args);
  // Also false if the program could not be started. A client still running after a minute is
  // killed when p is destroyed.
  if (!p.waitForFinished(60000))
    return QStringLiteral("client did not finish");
  if (p.exitCode() != 0)
    return QString::fromUtf8(p.readAllStandardError());
  return QString();
}

const char *const TableDefinition =
    "CREATE TABLE t ("
    " id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,"
    " i BIGINT, u BIGINT UNSIGNED, dec30 DECIMAL(30,10), d DOUBLE,"
    " dt DATE, dtm DATETIME(6), ts TIMESTAMP(3) NULL DEFAULT NULL, tm TIME(6),"
    " vc VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin, tx TEXT CHARACTER SET utf8mb4,"
    " b BLOB, lb LONGBLOB, y YEAR, e ENUM('a','b''c')"
    ") ENGINE=InnoDB";

void FillSource(const ScratchDatabase &db) {
  ASSERT_EQ(db.Exec(TableDefinition), QString());
  // zero dates and a zero auto-increment value need a permissive session
  const QString rows =
      "SET SESSION sql_mode='NO_AUTO_VALUE_ON_ZERO';"
      "INSERT INTO t VALUES"
      " (0, -9223372036854775808, 18446744073709551615, 12345678901234567890.0123456789,"
      "  0.1, '0000-00-00', '0000-00-00 00:00:00', NULL, '838:59:59', 'it''s \\\\ a \"test\"',"
      "  'line1\\nline2\\r\\ttab\\Z', '', NULL, 1901, 'b''c'),"
      " (1, 9223372036854775807, 0, -0.0000000001, 1.7976931348623157e308, '2024-02-29',"
      "  '2023-12-31 23:59:59.999999', '2020-01-01 00:00:00.123', '-838:59:59.000000',"
      "  'ünïcödé 😀', '', 0x00FF27225C0A0D1A, NULL, 2155, 'a'),"
      " (5, NULL, NULL, NULL, 0.30000000000000004, '9999-12-31', '1000-01-01 00:00:00.000001',"
      "  NULL, '-00:00:00.5', NULL, NULL, NULL, NULL, NULL, NULL),"
      " (6, 0, 1, 0, -2.2250738585072014e-308, '2024-05-00', '2024-00-00 10:00:00', NULL,"
      "  '100:00:01.25', '', 'x', NULL, NULL, 0, NULL)";
  // These four rows hold the limits of their types, zero and partly zero dates, negative times,
  // quotes, control characters, and both NULL and empty text, which must stay distinct. The four
  // backslashes in the C++ text reach the server as two and are stored as one.
  ASSERT_EQ(db.Exec(rows), QString());
  // a BLOB of every byte, twice
  ASSERT_EQ(
      db.Exec(
          "UPDATE t SET lb = CONCAT((SELECT GROUP_CONCAT(CHAR(seq) ORDER BY seq SEPARATOR '') FROM "
          "seq_0_to_255), (SELECT GROUP_CONCAT(CHAR(seq) ORDER BY seq SEPARATOR '') FROM "
          "seq_0_to_255)) WHERE id = 5"),
      QString());
  // seq_10_to_40 is a table of MariaDB's sequence engine and gives 31 rows. With the four above
  // that makes 35, exactly five blocks of 7, so the data ends on a block boundary.
  ASSERT_EQ(db.Exec("INSERT INTO t (id, vc) SELECT seq, CONCAT('row ', seq) FROM seq_10_to_40"),
            QString());
}

// Every row of the table, each column as hexadecimal text of its bytes
// (numbers and dates by their exact text), so that two tables compare byte
// for byte.
QList<QStringList> Rows(SqlTestSession &s, const QString &db) {
  // The two comparisons of d with literals test the stored double itself: they are true for the
  // rows with id 0 and id 5, and a value rounded on the way would turn them false.
  return s.Query(
      QStringLiteral(
          "SELECT id, i, u, dec30, HEX(CAST(d AS BINARY)), d = 0.1, d = 0.30000000000000004,"
          " CAST(dt AS CHAR), CAST(dtm AS CHAR), CAST(ts AS CHAR), CAST(tm AS CHAR),"
          " HEX(vc), HEX(tx), HEX(b), HEX(lb), y, HEX(e) FROM %1.t ORDER BY id")
          .arg(QuoteMySqlIdentifier(db)));
}

TEST(ExtractDataSetServer, ScriptOfATableRecreatesItsRowsByteForByte) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase source(server);
  FillSource(source);
  ScratchDatabase target(server);
  ASSERT_EQ(target.Exec(TableDefinition), QString());

  Session session(server, source.Name());
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  // The first block has as many rows as the block size set below, so the following blocks join on
  // without gap or overlap.
  query.SetSql(QStringLiteral("SELECT * FROM t ORDER BY id LIMIT 0, 7"));

  TableExtractor x;
  x.SetOutputCharset(ctUtf8);
  x.SetUseMultiInsert(true);
  x.SetRecordBlockSize(7);
  x.SetCommitBlock(true);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.sql"));
  int rowsSeen = 0;
  x.OnExtractData = [&](TAbstractMetaData *, const QString &, bool &, int row) { rowsSeen = row; };
  {
    // The inner scope destroys the stream, so the file is closed before it is read and handed to
    // the client.
    TFileStream stream(file, fmCreate);
    x.ExtractDataSet(&stream, &query, QString(), {}, QStringLiteral("t"), QStringLiteral("t"));
  }
  EXPECT_FALSE(x.Aborted());
  EXPECT_EQ(rowsSeen, 35);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString script = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(script.contains(QStringLiteral("UPDATE `t` SET `id`=0 WHERE `id`=LAST_INSERT_ID();")))
      << "the zero auto-increment row is restored";
  // With SetCommitBlock each INSERT has its own COMMIT, so the two counts must agree.
  EXPECT_EQ(script.count(QStringLiteral("COMMIT;")), script.count(QStringLiteral("INSERT INTO")));

  ASSERT_EQ(RunWithClient(server, target.Name(), file), QString())
      << script.left(4000).toStdString();

  SqlTestSession check(server, source.Name());
  const QList<QStringList> expected = Rows(check, source.Name());
  const QList<QStringList> actual = Rows(check, target.Name());
  ASSERT_EQ(expected.size(), 35);
  // Stops the test on a difference, because the loop below uses one index for both lists.
  ASSERT_EQ(actual.size(), expected.size());
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_EQ(actual[i], expected[i]) << "row " << i;
  // Only the first row's text begins with "it", so this ties the id 0 to the right row and not
  // just to some row.
  EXPECT_EQ(check.Value(QStringLiteral("SELECT id FROM %1.t WHERE vc LIKE 'it%'")
                            .arg(QuoteMySqlIdentifier(target.Name()))),
            QStringLiteral("0"));
  // the server's own checksum of the row data agrees
  const QList<QStringList> sums = check.Query(
      QStringLiteral("CHECKSUM TABLE %1.t, %2.t EXTENDED")
          .arg(QuoteMySqlIdentifier(source.Name()), QuoteMySqlIdentifier(target.Name())));
  // Each result row has the table name in column 0 and the checksum in column 1.
  ASSERT_EQ(sums.size(), 2);
  EXPECT_EQ(sums[0].value(1), sums[1].value(1));
}

TEST(ExtractDataSetServer, ZeroInABigAutoIncrementColumnIsRestored) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase source(server);
  // The zero row goes first into an empty table, where the server would generate 1 for it. It has
  // to be set back to 0 before the row with id 1 arrives, or the two would collide on the primary
  // key. The largest id is 2^64 - 2, beyond the range of a signed 64-bit number.
  const QString def = "CREATE TABLE big (id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                      "v INT) ENGINE=InnoDB";
  ASSERT_EQ(source.Exec(def), QString());
  ASSERT_EQ(source.Exec("SET SESSION sql_mode='NO_AUTO_VALUE_ON_ZERO';"
                        "INSERT INTO big VALUES (0, 10), (1, 11), (18446744073709551614, 12)"),
            QString());
  ScratchDatabase target(server);
  ASSERT_EQ(target.Exec(def), QString());
  Session session(server, source.Name());
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  // No LIMIT here: all three rows come with the first dataset.
  query.SetSql(QStringLiteral("SELECT * FROM big ORDER BY id"));
  TableExtractor x;
  x.SetUseMultiInsert(true);
  x.SetOutputCharset(ctUtf8);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("big.sql"));
  {
    TFileStream stream(file, fmCreate);
    x.ExtractDataSet(&stream, &query, QString(), {}, QString(), QStringLiteral("big"));
  }
  ASSERT_EQ(RunWithClient(server, target.Name(), file), QString());
  SqlTestSession check(server, target.Name());
  // Joins ids and values into one string, so a lost, extra or renumbered row shows in a single
  // comparison.
  EXPECT_EQ(check.Value(QStringLiteral("SELECT GROUP_CONCAT(id, ':', v ORDER BY id) FROM big")),
            QStringLiteral("0:10,1:11,18446744073709551614:12"));
}

} // namespace
