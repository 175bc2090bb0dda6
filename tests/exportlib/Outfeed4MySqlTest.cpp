// An export of a real result set of the sandbox MariaDB, read through the
// direct MySQL layer and through the MySQL dataset as a grid shows it.

#include "exportlib/formats/Outfeed4ASCII.h"
#include "exportlib/formats/Outfeed4ODS.h"
#include "exportlib/formats/Outfeed4Xlsx.h"

#include "DirQueryDataSet.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "tests/exportlib/LibreOfficeReader.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Connect(TZMySqlDatabase &database, TZMySqlTransact &transact,
             const tessaly::test::MySqlServer &server, const QString &name) {
  database.SetHost(server.Host);
  database.SetPort(QString::number(server.Port));
  database.SetLogin(server.User);
  database.SetPassword(server.Password);
  database.SetDatabase(name);
  database.SetClientCharset(myctUtf8mb4);
  transact.SetDatabase(&database);
  transact.Connect();
}

// The rows of a statement in the MySQL dataset, as a grid shows them.
struct TGridRows {
  TGridRows(const tessaly::test::MySqlServer &server, const QString &name, const QString &sql) {
    Connect(Database, Transact, server, name);
    Query.SetDatabase(&Database);
    Query.SetTransaction(&Transact);
    Query.SetSql(sql);
    Query.Open();
  }
  TZMySqlDatabase Database;
  TZMySqlTransact Transact;
  TZMySqlQuery Query;
};

TEST(ExportMySqlResult, WritesTheServerValuesExactly) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral(
                "CREATE TABLE t (id BIGINT UNSIGNED, name VARCHAR(50), amount DECIMAL(40,2), "
                "note TEXT, d DATE, b BLOB) CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(db.Exec(QStringLiteral(
                "INSERT INTO t VALUES "
                "(18446744073709551615, 'Smith; \"J\"', 12345678901234567890123456789.99, "
                "'line\\r\\nbreak', '2026-12-21', 0x00FF),"
                "(1, 'Ωμέγα 漢字', -0.5, NULL, NULL, ''),"
                "(1000000, '', 0, '007', '1999-01-31', NULL)")),
            QString());

  TZMySqlDatabase database;
  TZMySqlTransact transact;
  Connect(database, transact, server, db.Name());
  TDirMySqlQuery *query = transact.MySqlQueryHandle();
  query->SetSql(QStringLiteral("SELECT * FROM t ORDER BY amount DESC"));
  query->Open();
  ASSERT_EQ(query->Status(), qsTuplesOk) << query->Error().toStdString();

  DirQueryDataSet source(query);
  TOutfeed4ASCII exporter;
  exporter.SetDataSet(&source);
  exporter.SetExportType(etCSV);
  exporter.SetCSVComma(u',');
  exporter.Formats()->SetDateFormat(QStringLiteral("yyyy-mm-dd"));
  exporter.Formats()->SetNULLString(QStringLiteral("NULL"));
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  // BIGINT UNSIGNED and DECIMAL come as exact decimals and keep every digit.
  const QString expected =
      QStringLiteral("\"id\",\"name\",\"amount\",\"note\",\"d\",\"b\"\r\n"
                     "\"18,446,744,073,709,551,615.00\",\"Smith; \"\"J\"\"\","
                     "\"12,345,678,901,234,567,890,123,456,789.99\",\"line\r\nbreak\","
                     "2026-12-21,\"AP8=\"\r\n"
                     "\"1,000,000.00\",\"\",0.00,\"007\",1999-01-31,\"NULL\"\r\n"
                     "1.00,\"Ωμέγα 漢字\",-0.50,\"NULL\",NULL,\"\"\r\n");
  EXPECT_EQ(stream.Bytes(), QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
}

// An export field of a NULL value gives no variant (nor the variant's own
// null), whatever the column's kind but TEXT; a value gives its variant.
TEST(ExportMySqlResult, AFieldOfANullValueGivesNoVariant) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral(
                "CREATE TABLE t (id INT PRIMARY KEY, i INT, l BIGINT, s VARCHAR(10), f DOUBLE, "
                "n DECIMAL(10,2), d DATE, dt DATETIME, tm TIME, x TEXT, b BLOB, y YEAR) "
                "CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(db.Exec(QStringLiteral("INSERT INTO t VALUES (1, NULL, NULL, NULL, NULL, NULL, NULL, "
                                   "NULL, NULL, NULL, NULL, NULL), (2, -1, 5, 'a', 0.5, 1.25, "
                                   "'2026-01-02', '2026-01-02 03:04:05', '01:02:03', 'x', 0x00, "
                                   "2026)")),
            QString());
  TGridRows rows(server, db.Name(), QStringLiteral("SELECT * FROM t ORDER BY id"));
  TOutfeedDBDataSet source(&rows.Query);
  source.First();
  ASSERT_EQ(source.FieldCount(), 12);
  for (int row = 0; row < 2; ++row, source.Next())
    for (int i = 1; i < source.FieldCount(); ++i) {
      const IOutfeedField *field = source.Field(i);
      SCOPED_TRACE(testing::Message() << row << ' ' << field->FieldName().toStdString());
      EXPECT_EQ(field->IsNull(), row == 0);
      const QVariant value = field->Value();
      // A TEXT column's field gives an empty text for NULL (as its class does).
      if (row == 0 && field->FieldName() == QStringLiteral("x")) {
        EXPECT_EQ(value.typeId(), QMetaType::QString);
        EXPECT_TRUE(value.toString().isEmpty());
        continue;
      }
      EXPECT_EQ(value.isValid(), row == 1) << value.typeName();
      if (row == 1) {
        EXPECT_FALSE(value.isNull()) << value.typeName();
      }
    }
}

// Through the export row, a NULL of every column kind is the NULL text with
// no variant, and a value (an empty text, a zero, a blank BLOB among them)
// its own text and variant: a value is never taken for a NULL, nor a NULL
// for a value.
TEST(ExportMySqlResult, TheExportRowTellsANullOfEveryKindFromAValue) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral(
                "CREATE TABLE t (id INT PRIMARY KEY, ti TINYINT, si SMALLINT, i INT, "
                "iu INT UNSIGNED, l BIGINT, lu BIGINT UNSIGNED, s VARCHAR(10), c CHAR(3), "
                "f DOUBLE, r FLOAT, n DECIMAL(10,2), d DATE, dt DATETIME, ts TIMESTAMP NULL, "
                "tm TIME, x TEXT, b BLOB, vb VARBINARY(4), y YEAR, e ENUM('a','b'), bt BIT(4)) "
                "CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(
      db.Exec(QStringLiteral(
          "INSERT INTO t VALUES (1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
          "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
          "(2, 0, 0, 0, 0, 0, 0, '', '', 0, 0, 0, '2026-01-02', '2026-01-02 03:04:05', "
          "'2026-01-02 03:04:05', '00:00:00', '', '', '', 2026, 'a', b'0'), "
          "(3, -1, 7, -5, 5, 5, 5, 'a', 'b', 0.5, 0.5, 1.25, '2026-01-02', "
          "'2026-01-02 03:04:05', '2026-01-02 03:04:05', '01:02:03', 'x', 0x00, 0x01, 2026, "
          "'b', b'1')")),
      QString());

  for (const bool useMode : {false, true}) {
    SCOPED_TRACE(useMode ? "use mode" : "store mode");
    TGridRows rows(server, db.Name(), QStringLiteral("SELECT * FROM t ORDER BY id"));
    if (useMode) {
      rows.Query.Close();
      rows.Query.SetExtraOptions(MyOpt(moDontCacheRecords));
      rows.Query.Open();
    }
    TOutfeedDBDataSet source(&rows.Query);
    TOutfeed4ASCII exporter;
    exporter.SetDataSet(&source);
    exporter.SetExportType(etCSV);
    exporter.Formats()->SetNULLString(QStringLiteral("<null>"));
    // A row event takes the export through the export row.
    std::vector<std::vector<std::pair<QString, QVariant>>> seen;
    exporter.OnBeforeExportRow = [&](TOutfeed4 *, TOutfeedRow *row, bool &) {
      auto &cols = seen.emplace_back();
      for (int i = 0; i < row->Count(); ++i)
        cols.emplace_back(row->Items(i)->Value(), row->Items(i)->Data());
    };
    TMemoryStream stream;
    exporter.ExportToStream(&stream);
    ASSERT_EQ(seen.size(), 3u);
    for (int row = 0; row < 3; ++row)
      for (int i = 1; i < int(seen[row].size()); ++i) {
        const QString name = source.Field(i)->FieldName();
        SCOPED_TRACE(testing::Message() << "row " << row + 1 << ' ' << name.toStdString());
        const auto &[text, data] = seen[row][i];
        if (row == 0) {
          EXPECT_EQ(text, QStringLiteral("<null>"));
          EXPECT_FALSE(data.isValid()) << data.typeName();
        } else {
          EXPECT_NE(text, QStringLiteral("<null>"));
          EXPECT_TRUE(data.isValid());
          EXPECT_FALSE(data.metaType() == QMetaType::fromType<std::nullptr_t>());
        }
      }
    // The texts of the values are those of before.
    const QList<QByteArray> lines = stream.Bytes().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1].count("<null>"), 21) << lines[1].toStdString();
    EXPECT_EQ(lines[2].count("<null>"), 0) << lines[2].toStdString();
    EXPECT_EQ(lines[3].count("<null>"), 0) << lines[3].toStdString();
  }
}

TEST(ExportMySqlResult, WritesTheDatasetsFieldsAsTheyStand) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40), "
                                   "ratio DOUBLE, amount DECIMAL(12,2), d DATE, dt DATETIME, "
                                   "tm TIME) CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(
      db.Exec(QStringLiteral(
          "SET SESSION sql_mode = ''; INSERT INTO t VALUES "
          "(1, 'Smith; \"J\"', 0.1, 1234.5, '2026-12-21', '2026-12-21 13:14:15', '-12:30:00'),"
          "(2, 'Ωμέγα', -1e-7, -0.5, '0000-00-00', '0000-00-00 00:00:00', '100:00:00'),"
          "(3, NULL, NULL, NULL, NULL, NULL, NULL)")),
      QString());

  TGridRows rows(server, db.Name(), QStringLiteral("SELECT * FROM t ORDER BY id"));
  TOutfeedDBDataSet source(&rows.Query);
  TOutfeed4ASCII exporter;
  exporter.SetDataSet(&source);
  exporter.SetExportType(etCSV);
  exporter.SetCSVComma(u',');
  exporter.Formats()->SetDateFormat(QStringLiteral("yyyy-mm-dd"));
  exporter.Formats()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
  exporter.Formats()->SetTimeFormat(QStringLiteral("hh:nn:ss"));
  exporter.Formats()->SetNULLString(QStringLiteral("NULL"));
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  // Values no date holds (the zero date, times beyond a day or below zero)
  // go as the server wrote them.
  const QString expected = QStringLiteral(
      "\"id\",\"name\",\"ratio\",\"amount\",\"d\",\"dt\",\"tm\"\r\n"
      "1,\"Smith; \"\"J\"\"\",0.10,\"1,234.50\",2026-12-21,2026-12-21 13:14:15,-12:30:00\r\n"
      "2,\"Ωμέγα\",0.00,-0.50,0000-00-00,0000-00-00 00:00:00,100:00:00\r\n"
      "3,\"NULL\",NULL,NULL,NULL,NULL,NULL\r\n");
  EXPECT_EQ(stream.Bytes().mid(3).toStdString(), expected.toStdString());
}

// A DIF file counts its records before it writes them: a result read only
// forwards (the rows streamed from the server) is read again from its
// first row after the count, as a stored one is. The file holds the count
// and every counted record, whatever the limits.
TEST(ExportMySqlResult, ADifCountsTheRowsOfAResultReadOnlyForwards) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10))")),
            QString());
  ASSERT_EQ(db.Exec(QStringLiteral("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')")),
            QString());
  const struct {
    int Skip;
    int Limit;
    QList<int> Ids;
  } cases[] = {{0, 0, {1, 2, 3, 4}}, {1, 2, {2, 3}}, {3, 0, {4}}};
  QTemporaryDir dir;
  for (const bool useMode : {false, true})
    for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << (useMode ? "use mode" : "store mode") << ", skip "
                                      << c.Skip << ", limit " << c.Limit);
      TGridRows rows(server, db.Name(), QStringLiteral("SELECT * FROM t ORDER BY id"));
      if (useMode) {
        rows.Query.Close();
        rows.Query.SetExtraOptions(MyOpt(moDontCacheRecords));
        rows.Query.Open();
      }
      TOutfeedDBDataSet source(&rows.Query);
      TOutfeed4ASCII exporter;
      exporter.SetDataSet(&source);
      exporter.SetExportType(etDIF);
      ASSERT_TRUE(exporter.DIFFetching());
      exporter.SetSkipRecCount(c.Skip);
      exporter.SetExportRecCount(c.Limit);
      const QString file = dir.filePath(QStringLiteral("t.dif"));
      QFile::remove(file);
      exporter.SetFileName(file);
      ASSERT_NO_THROW(exporter.Execute());
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      QByteArray expected =
          QByteArray("TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nTUPLES\r\n0,") +
          QByteArray::number(c.Ids.size()) +
          "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n"
          "-1,0\r\nBOT\r\n1,0\r\n\"id\"\r\n1,0\r\n\"name\"\r\n";
      for (const int id : c.Ids)
        expected += "-1,0\r\nBOT\r\n0," + QByteArray::number(id) + "\r\nV\r\n1,0\r\n\"" +
                    QByteArray(1, char('a' + id - 1)) + "\"\r\n";
      expected += "-1,0\r\nEOD\r\n";
      EXPECT_EQ(f.readAll().toStdString(), expected.toStdString());
    }
}

// Fixed-width text without measured widths: the width each column takes from
// its field holds the longest values of its type (an exact decimal of its
// precision, with or without the number mask; a zero date and a negative
// time as the server wrote them; a DATETIME(6) with its fraction; the longest
// day and month names of a date format; a text), so that no value loses a
// character.
TEST(ExportMySqlResult, FixedWidthTextWithoutMeasuringHoldsEveryValue) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, big BIGINT UNSIGNED, "
                                   "amount DECIMAL(20,4), d DATE, dt DATETIME(6), tm TIME, "
                                   "note TEXT) CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(
      db.Exec(QStringLiteral("SET SESSION sql_mode = ''; INSERT INTO t VALUES "
                             "(1, 18446744073709551615, -1234567890123456.7890, '0000-00-00', "
                             "'0000-00-00 00:00:00.000000', '-838:59:59', 'a text'),"
                             "(2, 0, 0, '2026-09-30', '2026-09-30 23:59:59.5', '00:00:00', NULL)")),
      QString());

  TGridRows grid(server, db.Name(), QStringLiteral("SELECT * FROM t ORDER BY id"));
  const struct {
    bool ExactFloats;
    const char *Rows;
  } cases[] = {
      {false, "1 18,446,744,073,709,551,615.00 -1,234,567,890,123,456.79 0000-00-00 "
              "0000-00-00 00:00:00.000000 -838:59:59 a text\n"
              "2 0.00 0.00 Wednesday 30 September 2026 2026-09-30 23:59:59.500000 00:00:00"},
      {true, "1 18446744073709551615 -1234567890123456.7890 0000-00-00 "
             "0000-00-00 00:00:00.000000 -838:59:59 a text\n"
             "2 0 0.0000 Wednesday 30 September 2026 2026-09-30 23:59:59.500000 00:00:00"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ExactFloats ? "exact" : "by the mask");
    TOutfeedDBDataSet source(&grid.Query);
    TOutfeed4ASCII exporter;
    exporter.SetDataSet(&source);
    exporter.SetExportType(etTXT);
    exporter.SetAutoCalcColWidth(false);
    exporter.SetAllowCaptions(false);
    exporter.Formats()->SetExactFloats(c.ExactFloats);
    exporter.Formats()->SetDateFormat(QStringLiteral("dddd d mmmm yyyy"));
    exporter.Formats()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    exporter.Formats()->SetTimeFormat(QStringLiteral("hh:nn:ss"));
    TMemoryStream stream;
    exporter.ExportToStream(&stream);
    QStringList rows;
    for (const QString &line :
         QString::fromUtf8(stream.Bytes().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
      rows << line.simplified();
    EXPECT_EQ(rows.join(u'\n').toStdString(), c.Rows);
  }
}

// An export of a grid whose rows a filter event picks asks the event about
// each row a few times, whatever the count of rows: the run does not count
// the records again at every row (each count asks the event about all of
// them). The file holds the rows the filter lets through.
TEST(ExportMySqlResult, AFilteredGridIsReadInTimeThatGrowsWithItsRows) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY)")), QString());
  ASSERT_EQ(db.Exec(QStringLiteral("INSERT INTO t SELECT seq FROM seq_1_to_3000")), QString());
  for (const int rows : {300, 3000}) {
    SCOPED_TRACE(rows);
    TGridRows grid(server, db.Name(),
                   QStringLiteral("SELECT id FROM t WHERE id <= %1 ORDER BY id").arg(rows));
    qint64 asked = 0;
    grid.Query.OnFilterRecord = [&asked](TDataSet *dataSet, bool &accept) {
      ++asked;
      accept = dataSet->Fields()->Fields(0)->AsInteger() % 3 == 0;
    };
    grid.Query.SetFiltered(true);
    TOutfeedDBDataSet source(&grid.Query);
    for (const auto type : {etCSV, etTXT}) {
      TOutfeed4ASCII exporter;
      exporter.SetDataSet(&source);
      exporter.SetExportType(type);
      exporter.SetAllowCaptions(false);
      exporter.SetAutoCalcColWidth(false);
      exporter.Formats()->SetIntegerFormat(QStringLiteral("0"));
      asked = 0;
      TMemoryStream stream;
      exporter.ExportToStream(&stream);
      EXPECT_EQ(exporter.RecordCounter(), rows / 3);
      const QList<QByteArray> lines = stream.Bytes().mid(3).split('\n');
      ASSERT_EQ(lines.size(), rows / 3 + 1);
      EXPECT_EQ(lines[0].trimmed(), "3");
      EXPECT_EQ(lines[rows / 3 - 1].trimmed(), QByteArray::number(rows));
      EXPECT_LE(asked, 4 * rows) << "type " << int(type);
    }
  }
}

} // namespace

// Spreadsheets keep every digit of an exact integer a double cannot hold
// (BIGINT UNSIGNED, DECIMAL(30,0)) as text, while other exact decimals stay
// numbers; read back with LibreOffice.
TEST(ExportMySqlResult, SpreadsheetsKeepEveryDigitOfTheServersBigIntegers) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE t (id INT, u BIGINT UNSIGNED, "
                                   "big DECIMAL(30,0), amount DECIMAL(12,2))")),
            QString());
  ASSERT_EQ(db.Exec(QStringLiteral("INSERT INTO t VALUES "
                                   "(1, 18446744073709551615, 123456789012345678901234567890, "
                                   "12.5), (2, 4294967296, -5, -0.25)")),
            QString());
  TGridRows rows(server, db.Name(), QStringLiteral("SELECT * FROM t ORDER BY id"));
  QTemporaryDir dir;
  for (const char *ext : {"xlsx", "ods"}) {
    SCOPED_TRACE(ext);
    // the text of a document cell is the value as formatted
    const bool ods = QLatin1String(ext) == QLatin1String("ods");
    const std::vector<QStringList> expected = {
        {"id", "u", "big", "amount"},
        {"1", ods ? "18,446,744,073,709,551,615.00" : "18446744073709551615",
         ods ? "123,456,789,012,345,678,901,234,567,890.00" : "123456789012345678901234567890",
         "12.5"},
        {"2", "4294967296", "-5", "-0.25"}};
    const QString file = dir.filePath(QStringLiteral("t.") + QLatin1String(ext));
    TOutfeedDBDataSet source(&rows.Query);
    std::unique_ptr<TOutfeed4Text> exporter;
    if (ods)
      exporter = std::make_unique<TOutfeed4ODS>();
    else
      exporter = std::make_unique<TOutfeed4Xlsx>();
    exporter->SetDataSet(&source);
    exporter->SetFileName(file);
    exporter->Execute();
    std::vector<QStringList> grid;
    QString error;
    ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error, true)) << error.toStdString();
    ASSERT_EQ(grid.size(), expected.size());
    for (size_t i = 0; i < grid.size(); ++i)
      EXPECT_EQ(grid[i].join('|').toStdString(), expected[i].join('|').toStdString()) << i;
  }
}
