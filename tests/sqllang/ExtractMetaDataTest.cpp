/*
 * Runs the data extraction of TAbstractMetaData over rows held in memory and compares the script
 * it writes, often to the last character. A test sets options on a TestExtractor, fills a
 * MemoryRows and hands both to Extract, which lets ExtractDataSet write into a memory stream and
 * leaves ScriptOf to check the byte order mark and decode the bytes. ValueOf goes one step further
 * and cuts a single value out of the INSERT. Tests that expect an exception or a stream without
 * that mark call ExtractDataSet themselves. Options have to be set before the extraction, and a
 * blob file closed before it is read back.
 */
#include "sqllang/ExtractMetaData.h"

#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "platform/rtl/Variants.h"
#include "tests/support/MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <vector>

namespace {

using MemoryRows = tessaly::test::MemoryDataSet;

// The base with the block reading of a server: rows come in pages from a
// list, as LIMIT offset, count would give them.
class TestExtractor : public TAbstractMetaData {
public:
  // The full table that OpenNextBlock cuts its pages from. Tests that do not page leave it empty
  // and pass their rows directly.
  std::vector<QVector<QVariant>> AllRows;
  // The answer of LimitedQuery. While it is false the extractor has to form its blocks from the
  // one open set.
  bool Limited = false;
  // Each offset asked for, in order, including the last request that found no rows.
  std::vector<int> Offsets;

protected:
  // Replaces the rows of the caller's set with the page at Offset. The false result for an empty
  // page tells the extractor that the data has ended, so an offset equal to the row count is a
  // normal request, not an error.
  bool OpenNextBlock(TDataSet *DataSet, const QString &, int Offset, const QStringList &) override {
    Offsets.push_back(Offset);
    // The cast is unchecked: a test that sets Limited must pass a MemoryRows as its data set.
    auto *rows = static_cast<MemoryRows *>(DataSet);
    // The set is closed while its rows are exchanged and opened again afterwards, so that reading
    // starts at the first row of the new page.
    rows->Close();
    rows->Rows.clear();
    // Two bounds apply: with 5 rows and a block size of 2, offset 4 yields row index 4 alone, and
    // offset 5 yields nothing.
    for (int i = Offset; i < static_cast<int>(AllRows.size()) && i < Offset + RecordBlockSize();
         ++i)
      rows->Rows.push_back(AllRows[i]);
    rows->Open();
    return !rows->Rows.empty();
  }
  bool LimitedQuery(const QString &) const override { return Limited; }
};

// The script as text (the stream is UTF-16 LE with its mark, or UTF-8).
QString ScriptOf(TMemoryStream &stream, TCharsetType charset = ctUndefined) {
  // Writing leaves the position at the end, so the stream is rewound before it is read.
  stream.SetPosition(0);
  QByteArray bytes = stream.ReadAll();
  if (charset == ctUtf8) {
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    return QString::fromUtf8(bytes.mid(3));
  }
  // Every charset but ctUtf8 is taken for UTF-16 here, so the output of an extractor set to
  // ctLatin1 cannot go through this helper.
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  bytes = bytes.mid(2);
  // The size is in bytes and fromUtf16 counts 16-bit units, hence the division by two.
  return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                            bytes.size() / 2);
}

// An empty field list means all columns. The charset is asked from the extractor itself, so that
// the decoding follows whatever the test has set.
QString Extract(TestExtractor &x, MemoryRows &rows, const QString &table = QStringLiteral("t"),
                const QStringList &fields = {}) {
  TMemoryStream stream;
  x.ExtractDataSet(&stream, &rows, QString(), fields, QString(), table);
  return ScriptOf(stream, x.OutputCharset());
}

// Builds an interval, not a time of day, which is why hours such as 100 or 838 are allowed. A
// negative sign is passed as 255, and the fraction is in nanoseconds: 250000000 is written as .25.
QVariant SqlTime(int sign, int h, int m, int s, int nanos) {
  TSqlDateTime t{};
  EXPECT_TRUE(EncodeSqlTime(sign < 0 ? 255 : 0, h, m, s, nanos, t));
  return VarSqlTimeIntervalCreate(t);
}

// Fills the record field by field without a calendar check, so that SqlDate(0, 0, 0) can stand for
// MySQL's zero date, which a QDate cannot hold. The fraction is in nanoseconds here too: 999999000
// becomes .999999.
QVariant SqlDate(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int nanos = 0) {
  TSqlDateTime v{};
  v.Year = y;
  v.Month = mo;
  v.Day = d;
  v.Hour = h;
  v.Minute = mi;
  v.Second = s;
  v.Fractions = nanos;
  return VarSqlDateTimeCreate(v);
}

// One value as a data set may deliver it, with the literal expected for it. Name appears only in
// the failure message.
struct ValueCase {
  const char *Name;
  TFieldType Type;
  QVariant Stored;
  const char *Expected;
};

// The value list of a one-column row, as written for MySQL.
QString ValueOf(TFieldType type, const QVariant &stored, TestExtractor &x) {
  MemoryRows rows;
  // Only the two string types get a length; for the others the column size is 0.
  rows.AddColumn(QStringLiteral("c"), type, type == ftWideString || type == ftString ? 40 : 0);
  rows.AddRow({stored});
  // Changes the caller's extractor and stays in force after the call. Other options, such as the
  // escape mode, are left as the caller set them.
  x.SetInsertComments(false);
  const QString script = Extract(x, rows);
  // The table and column names are fixed, so the text before the value is known exactly and the
  // value starts right behind the bracket.
  const QString head = QStringLiteral("INSERT INTO `t` (`c`) VALUES\r\n  (");
  const int at = script.indexOf(head);
  // The whole script is returned behind a note, so that a failed comparison shows what was written
  // instead.
  if (at < 0)
    return QStringLiteral("<no insert> ") + script;
  // The value ends at the first closing bracket with semicolon and line break. A string holding
  // that very sequence would be cut short if its line break were written raw.
  const int end = script.indexOf(QStringLiteral(");\r\n"), at);
  return script.mid(at + head.size(), end - at - head.size());
}

TEST(ExtractDataSet, WritesEveryKindOfValueAsItsMySqlLiteral) {
  // The same type appears with several kinds of stored value, because a driver may deliver server
  // text, a Qt value or an SQL time variant. Zero dates, day 0 and times beyond 24 hours have no
  // QDate or QTime form and come as text or records. For floats the shortest text that reads back
  // equal is wanted: 0.1 stays 0.1, while 0.30000000000000004 needs all 17 digits. Byte arrays are
  // given with a length, since the constructor would otherwise stop at a zero byte.
  const ValueCase cases[] = {
      {"null string", ftWideString, QVariant(), "NULL"},
      {"null date", ftDate, Null(), "NULL"},
      {"integer text", ftInteger, QStringLiteral("42"), "42"},
      {"large integer", ftLargeint, QVariant::fromValue<qlonglong>(-9223372036854775807LL),
       "-9223372036854775807"},
      {"unsigned big as text", ftFMTBcd, QStringLiteral("18446744073709551615"),
       "18446744073709551615"},
      {"decimal keeps its digits", ftFMTBcd, QStringLiteral("12345678901234567.891"),
       "12345678901234567.891"},
      {"float shortest round trip", ftFloat, 0.1, "0.1"},
      {"float that needs 17 digits", ftFloat, 0.30000000000000004, "0.30000000000000004"},
      {"float integral", ftFloat, 3.0, "3"},
      {"float tiny", ftFloat, 1e-300, "1e-300"},
      {"float as server text", ftFloat, QStringLiteral("2.5e-7"), "2.5e-7"},
      {"boolean", ftBoolean, true, "1"},
      {"string quote and backslash", ftWideString, QStringLiteral("it's a \\ path"),
       "'it''s a \\\\ path'"},
      {"string control characters", ftWideString, QStringLiteral("a\nb\tc\r\x1a\"z"),
       "'a\\nb\\tc\\r\\Z\\\"z'"},
      {"string NUL", ftWideString, QString(QChar(0)) + QStringLiteral("x"), "'\\0x'"},
      {"memo", ftWideMemo, QStringLiteral("long\ntext"), "'long\\ntext'"},
      {"date as server text", ftDate, QStringLiteral("2024-02-29"), "'2024-02-29'"},
      {"zero date text", ftDate, QStringLiteral("0000-00-00"), "'0000-00-00'"},
      {"zero date-time text", ftDateTime, QStringLiteral("0000-00-00 00:00:00"),
       "'0000-00-00 00:00:00'"},
      {"date with day 0", ftDate, QStringLiteral("2024-05-00"), "'2024-05-00'"},
      {"date-time with microseconds text", ftDateTime, QStringLiteral("2024-01-02 03:04:05.123456"),
       "'2024-01-02 03:04:05.123456'"},
      {"time beyond 24 hours text", ftTime, QStringLiteral("838:59:59"), "'838:59:59'"},
      {"negative time text", ftTime, QStringLiteral("-12:30:00.5"), "'-12:30:00.5'"},
      {"time beyond 24 hours value", ftTime, SqlTime(1, 100, 0, 1, 250000000), "'100:00:01.25'"},
      {"negative time value", ftTime, SqlTime(-1, 0, 0, 5, 0), "'-00:00:05'"},
      {"date-time value with microseconds", ftDateTime,
       SqlDate(2023, 12, 31, 23, 59, 59, 999999000), "'2023-12-31 23:59:59.999999'"},
      {"zero date value", ftDate, SqlDate(0, 0, 0), "'0000-00-00'"},
      {"Qt date-time", ftDateTime, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 600)),
       "'2020-01-02 03:04:05.6'"},
      {"Qt time", ftTime, QTime(23, 0, 0), "'23:00:00'"},
      {"blob hex", ftBlob, QByteArray("\x01\xff\x00", 3), "0x01FF00"},
      {"empty blob", ftBlob, QByteArray(), "''"},
      {"varbytes hex", ftVarBytes, QByteArray("\x7f", 1), "0x7F"},
  };
  for (const ValueCase &c : cases) {
    // A new extractor for each case, so that no state passes from one value to the next.
    TestExtractor x;
    EXPECT_EQ(ValueOf(c.Type, c.Stored, x), QString::fromUtf8(c.Expected)) << c.Name;
  }
}

// Takes the typed date and time fields through the same writer, once with records and once with
// server text in the same columns. Both must end in the same notation, including day 0, the
// negative interval and a single microsecond.
TEST(ExtractDataSet, SqlDateTimeFieldsWriteTheirValuesInTheServersForm) {
  TestExtractor x;
  x.SetInsertComments(false);
  MemoryRows rows;
  rows.AddColumn(QStringLiteral("d"), ftVariant);
  rows.AddColumn(QStringLiteral("dt"), ftVariant);
  rows.AddColumn(QStringLiteral("tm"), ftVariant);
  // The name is set before the move, because the field belongs to the data set afterwards and the
  // local pointer is empty.
  const auto add = [&](std::unique_ptr<TField> f, const char *name) {
    f->SetFieldName(QString::fromLatin1(name));
    rows.AddField(std::move(f));
  };
  add(std::make_unique<TSqlDateField>(), "d");
  add(std::make_unique<TSqlDateTimeField>(), "dt");
  add(std::make_unique<TSqlTimeIntervalField>(), "tm");
  // The fraction of 500000000 nanoseconds is expected as .5, without trailing zeros, and the sign
  // stands before the hours.
  rows.AddRow(
      {SqlDate(0, 0, 0), SqlDate(2024, 2, 29, 12, 0, 0, 500000000), SqlTime(-1, 838, 59, 59, 0)});
  rows.AddRow({QStringLiteral("2024-05-00"), QStringLiteral("0000-00-00 00:00:00"),
               QStringLiteral("100:00:00.000001")});
  const QString script = Extract(x, rows);
  EXPECT_TRUE(
      script.contains(QStringLiteral("('0000-00-00','2024-02-29 12:00:00.5','-838:59:59');")))
      << script.toStdString();
  EXPECT_TRUE(
      script.contains(QStringLiteral("('2024-05-00','0000-00-00 00:00:00','100:00:00.000001');")))
      << script.toStdString();
}

// Numbers are written without quotes, so text in a numeric column has to be a number. The text 42
// passes in the value table above, while this one must raise an error, as it would otherwise
// become statements of the script.
TEST(ExtractDataSet, TextThatIsNoNumberNeverReachesTheScriptUnquoted) {
  TestExtractor x;
  MemoryRows rows;
  rows.AddColumn(QStringLiteral("n"), ftInteger);
  rows.AddRow({QStringLiteral("1); DROP TABLE t; --")});
  TMemoryStream stream;
  EXPECT_THROW(x.ExtractDataSet(&stream, &rows, QString(), {}, QString(), QStringLiteral("t")),
               EExtractDataError);
}

// In this mode a backslash is an ordinary character to the server, and doubling it would change
// the data. The quote is still doubled, so a\b'c becomes 'a\b''c'.
TEST(ExtractDataSet, NoBackslashEscapesDoublesOnlyQuotes) {
  TestExtractor x;
  x.SetEscapeMode(emNoBackslashEscapes);
  EXPECT_EQ(ValueOf(ftWideString, QStringLiteral("a\\b'c"), x), QStringLiteral("'a\\b''c'"));
}

// A blob that is left out becomes NULL, so the row keeps its number of values. In the second half
// the line break and the tab turn into one blank each instead of their escapes \n and \t.
TEST(ExtractDataSet, BlobDataLeftOutIsNullAndNonPrintingCharactersMayBecomeBlanks) {
  TestExtractor x;
  x.SetExtractBLOBData(false);
  EXPECT_EQ(ValueOf(ftBlob, QByteArray("abc"), x), QStringLiteral("NULL"));
  TestExtractor y;
  y.SetReplaceNonPrintToSpace(true);
  EXPECT_EQ(ValueOf(ftWideString, QStringLiteral("a\nb\tc"), y), QStringLiteral("'a b c'"));
}

TEST(ExtractDataSet, OversizedBlobFailsInsteadOfWritingAMarkerAsData) {
  TestExtractor x;
  // The limit is inclusive: the first row with 4 bytes passes and the second with 5 fails.
  x.SetMaxBlobSize(4);
  MemoryRows rows;
  rows.AddColumn(QStringLiteral("b"), ftBlob);
  rows.AddRow({QByteArray("1234")});
  rows.AddRow({QByteArray("12345")});
  TMemoryStream stream;
  try {
    x.ExtractDataSet(&stream, &rows, QString(), {}, QString(), QStringLiteral("t"));
    // Reached only if nothing was thrown; FAIL also leaves the test function.
    FAIL() << "no error";
  } catch (const EExtractDataError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("5 bytes"))) << e.Message().toStdString();
  }
  // ScriptOf checks the mark as well, so the stream must already begin with it when the extraction
  // breaks off.
  EXPECT_FALSE(ScriptOf(stream).contains(QStringLiteral("too long")));
}

// Adds the columns id and name and the rows (1,'n1'), (2,'n2') and so on. It appends to what is
// there, so it is meant for a new set.
void NumberedRows(MemoryRows &rows, int count) {
  rows.AddColumn(QStringLiteral("id"), ftInteger);
  rows.AddColumn(QStringLiteral("name"), ftWideString, 20);
  for (int i = 1; i <= count; ++i)
    rows.AddRow({i, QStringLiteral("n%1").arg(i)});
}

// Five rows with a block size of 2 give the blocks 1 - 2, 3 - 4 and 5 - 5. Each has its own
// heading, one INSERT and a COMMIT, and the short last block is closed like the others. Limited is
// false, so all blocks come from the one set.
TEST(ExtractDataSet, MultiRowInsertsInBlocksWithCommentsAndCommits) {
  TestExtractor x;
  x.SetUseMultiInsert(true);
  x.SetRecordBlockSize(2);
  x.SetCommitBlock(true);
  MemoryRows rows;
  NumberedRows(rows, 5);
  const QString expected =
      QStringLiteral("/* Data for the 'items' table  (Records 1 - 2) */\r\n\r\n"
                     "INSERT INTO `items` (`id`, `name`) VALUES\r\n"
                     "  (1,'n1'),\r\n"
                     "  (2,'n2');\r\n"
                     "COMMIT;\r\n\r\n"
                     "/* Data for the 'items' table  (Records 3 - 4) */\r\n\r\n"
                     "INSERT INTO `items` (`id`, `name`) VALUES\r\n"
                     "  (3,'n3'),\r\n"
                     "  (4,'n4');\r\n"
                     "COMMIT;\r\n\r\n"
                     "/* Data for the 'items' table  (Records 5 - 5) */\r\n\r\n"
                     "INSERT INTO `items` (`id`, `name`) VALUES\r\n"
                     "  (5,'n5');\r\n"
                     "COMMIT;\r\n\r\n");
  EXPECT_EQ(Extract(x, rows, QStringLiteral("items")), expected);
}

TEST(ExtractDataSet, OneInsertPerRowWithoutMultiInsert) {
  TestExtractor x;
  // The block would hold both rows, so the two statements come from the missing multi-insert
  // option and not from the block size.
  x.SetRecordBlockSize(500);
  MemoryRows rows;
  NumberedRows(rows, 2);
  EXPECT_EQ(Extract(x, rows),
            QStringLiteral("/* Data for the 't' table  (Records 1 - 2) */\r\n\r\n"
                           "INSERT INTO `t` (`id`, `name`) VALUES\r\n  (1,'n1');\r\n"
                           "INSERT INTO `t` (`id`, `name`) VALUES\r\n  (2,'n2');\r\n\r\n"));
  TestExtractor one;
  // With one row to a block the heading is dropped, although insert comments have not been
  // switched off.
  one.SetRecordBlockSize(1);
  EXPECT_FALSE(Extract(one, rows).contains(QStringLiteral("Data for")));
}

// The rows are the same for each dialect; what differs is the quoting, the heading comment and the
// end of a statement. dstMS opens a transaction and puts GO on a line of its own, dstIB commits
// with COMMIT WORK, and dstDB2 uses line comments.
TEST(ExtractDataSet, OtherDialectsUseTheirStatementsAndTerminators) {
  struct Case {
    TDataScriptType Type;
    const char *Expected;
  } cases[] = {
      {dstMS, "/* Data for the 't' table  (Records 1 - 2) */\r\n\r\n"
              "BEGIN TRANSACTION\r\nGO\r\n"
              "INSERT INTO [t]\r\n  ([id], [name])\r\nVALUES (1, 'n1')\r\nGO\r\n"
              "INSERT INTO [t]\r\n  ([id], [name])\r\nVALUES (2, 'n2')\r\nGO\r\n"
              "COMMIT\r\nGO\r\n\r\n"},
      {dstIB, "/* Data for the 't' table  (Records 1 - 2) */\r\n\r\n"
              "INSERT INTO \"t\"\r\n  (\"id\", \"name\")\r\nVALUES (1, 'n1');\r\n"
              "INSERT INTO \"t\"\r\n  (\"id\", \"name\")\r\nVALUES (2, 'n2');\r\n"
              "COMMIT WORK;\r\n\r\n"},
      {dstDB2, "-- Data for the 't' table  (Records 1 - 2)\r\n\r\n"
               "INSERT INTO \"t\"\r\n  (\"id\", \"name\")\r\nVALUES (1, 'n1');\r\n"
               "INSERT INTO \"t\"\r\n  (\"id\", \"name\")\r\nVALUES (2, 'n2');\r\n"
               "COMMIT;\r\n\r\n"},
  };
  for (const Case &c : cases) {
    TestExtractor x;
    x.SetScriptType(c.Type);
    // Without this option dstMS would have no reason to show its transaction pair around the
    // block.
    x.SetCommitBlock(true);
    MemoryRows rows;
    NumberedRows(rows, 2);
    EXPECT_EQ(Extract(x, rows), QString::fromUtf8(c.Expected)) << int(c.Type);
  }
}

TEST(ExtractDataSet, ATableNameCannotEndItsComment) {
  for (TDataScriptType type : {dstMy, dstDB2}) {
    TestExtractor x;
    x.SetScriptType(type);
    MemoryRows rows;
    NumberedRows(rows, 1);
    const QString script =
        Extract(x, rows, QStringLiteral("a */ DROP TABLE x; /*\nDROP TABLE y;\r"));
    // The heading ends at the blank line before the INSERT. A search without result gives -1, and
    // left(-1) would return the whole script, so the position is asserted first.
    const int end = int(script.indexOf(QStringLiteral("\r\n\r\nINSERT")));
    ASSERT_GT(end, 0) << script.toStdString();
    const QString comment = script.left(end);
    EXPECT_FALSE(comment.contains(u'\n') || comment.contains(u'\r')) << int(type);
    if (type == dstMy) {
      EXPECT_TRUE(comment.startsWith(QStringLiteral("/* ")));
      EXPECT_EQ(comment.indexOf(QStringLiteral("*/")), comment.size() - 2) << comment.toStdString();
    } else {
      EXPECT_TRUE(comment.startsWith(QStringLiteral("-- ")));
    }
  }
}

// SetCommitBlock is not called for either extractor. dstOra still closes the whole script with
// COMMIT WORK, while the default dialect writes no commit at all.
TEST(ExtractDataSet, InterbaseAndOracleCommitAfterTheLastBlock) {
  TestExtractor x;
  x.SetScriptType(dstOra);
  MemoryRows rows;
  NumberedRows(rows, 1);
  EXPECT_TRUE(Extract(x, rows).endsWith(QStringLiteral("\r\n\r\nCOMMIT WORK;\r\n\r\n")));
  TestExtractor my;
  MemoryRows rows2;
  NumberedRows(rows2, 1);
  EXPECT_FALSE(Extract(my, rows2).contains(QStringLiteral("COMMIT")));
}

// MySQL normally takes 0 in an auto-increment column as a request for the next number. The row is
// therefore inserted alone and its generated id set back to 0 through LAST_INSERT_ID(), which is
// clear only when the statement inserted one row. The multi-row INSERT is ended before it and a
// new one begun after it, so the row order is kept.
TEST(ExtractDataSet, ZeroAutoIncrementRowGetsItsOwnInsertAndUpdate) {
  TestExtractor x;
  x.SetUseMultiInsert(true);
  x.SetInsertComments(false);
  MemoryRows rows;
  rows.AddColumn(QStringLiteral("id"), ftAutoInc);
  rows.AddColumn(QStringLiteral("v"), ftWideString, 5);
  rows.AddRow({1, QStringLiteral("a")});
  rows.AddRow({0, QStringLiteral("zero")});
  rows.AddRow({2, QStringLiteral("b")});
  EXPECT_EQ(Extract(x, rows),
            QStringLiteral("INSERT INTO `t` (`id`, `v`) VALUES\r\n  (1,'a');\r\n\r\n"
                           "INSERT INTO `t` (`id`, `v`) VALUES\r\n  (0,'zero');\r\n"
                           "UPDATE `t` SET `id`=0 WHERE `id`=LAST_INSERT_ID();\r\n\r\n"
                           "INSERT INTO `t` (`id`, `v`) VALUES\r\n  (2,'b');\r\n\r\n"));
}

// The list decides both which columns are written and their order: c`d and a are taken, b is left
// out, and the values become (3,1). Outer quotes or brackets are removed before the lookup, and
// the name is then quoted anew with its backtick doubled.
TEST(ExtractDataSet, ListedFieldsInListOrderWithBracketsAndQuotesUnwrapped) {
  TestExtractor x;
  x.SetInsertComments(false);
  MemoryRows rows;
  rows.AddColumn(QStringLiteral("a"), ftInteger);
  rows.AddColumn(QStringLiteral("b"), ftInteger);
  rows.AddColumn(QStringLiteral("c`d"), ftInteger);
  rows.AddRow({1, 2, 3});
  EXPECT_EQ(
      Extract(x, rows, QStringLiteral("t"), {QStringLiteral("\"c`d\""), QStringLiteral("[a]")}),
      QStringLiteral("INSERT INTO `t` (`c``d`, `a`) VALUES\r\n  (3,1);\r\n\r\n"));
  TMemoryStream stream;
  // A listed name that the set does not have is an error and is not skipped.
  EXPECT_THROW(x.ExtractDataSet(&stream, &rows, QString(), {QStringLiteral("zz")}, QString(),
                                QStringLiteral("t")),
               EExtractDataError);
}

TEST(ExtractDataSet, RowEventAbortsAndEventsFireInOrder) {
  TestExtractor x;
  x.SetUseMultiInsert(true);
  QStringList log;
  x.OnExtractDataStart = [&](TAbstractMetaData *, const QString &t) { log << "start " + t; };
  // The flag is passed by reference and read after the call for each row. Rows are counted from 1.
  x.OnExtractData = [&](TAbstractMetaData *, const QString &, bool &abort, int row) {
    log << QStringLiteral("row %1").arg(row);
    abort = row == 3;
  };
  x.OnExtractDataFinish = [&](TAbstractMetaData *, const QString &t) { log << "finish " + t; };
  MemoryRows rows;
  NumberedRows(rows, 5);
  const QString script = Extract(x, rows);
  EXPECT_TRUE(x.Aborted());
  EXPECT_EQ(log, (QStringList{"start t", "row 1", "row 2", "row 3", "finish t"}));
  // Rows 1 and 2 had been reported, yet no INSERT is in the script: the multi-row statement is not
  // written out when the abort comes before its end. The finish event fires all the same.
  EXPECT_FALSE(script.contains(QStringLiteral("INSERT")));
}

TEST(ExtractDataSet, WritesTheMarkOfTheOutputCharsetOnlyIntoAnEmptyStream) {
  TestExtractor x;
  x.SetOutputCharset(ctUtf8);
  x.SetInsertComments(false);
  MemoryRows rows;
  NumberedRows(rows, 1);
  rows.Rows[0][1] = QStringLiteral("é€");
  TMemoryStream stream;
  // The 9 bytes are the 7 characters of the comment and its line break. A mark behind them would
  // stand in the middle of the text, so the extractor must write none.
  stream.WriteBuffer("-- head\r\n", 9);
  x.ExtractDataSet(&stream, &rows, QString(), {}, QString(), QStringLiteral("t"));
  // ScriptOf insists on a mark at the start, so the bytes are decoded here without it.
  stream.SetPosition(0);
  EXPECT_EQ(
      QString::fromUtf8(stream.ReadAll()),
      QStringLiteral("-- head\r\nINSERT INTO `t` (`id`, `name`) VALUES\r\n  (1,'é€');\r\n\r\n"));
}

// Latin-1 has a character for é but none for 東京. A converter would usually put a question mark in
// its place and lose the data unnoticed, so an exception is expected instead.
TEST(ExtractDataSet, ACharacterTheScriptCharsetCannotHoldFailsTheExtraction) {
  TestExtractor x;
  x.SetOutputCharset(ctLatin1);
  MemoryRows rows;
  NumberedRows(rows, 2);
  rows.Rows[0][1] = QStringLiteral("café");
  rows.Rows[1][1] = QStringLiteral("東京");
  TMemoryStream stream;
  EXPECT_THROW(x.ExtractDataSet(&stream, &rows, QString(), {}, QString(), QStringLiteral("t")),
               EExtractDataError);
  stream.SetPosition(0);
  // Nothing else in this script holds a question mark, so one found here could only be a
  // replacement character.
  EXPECT_FALSE(stream.ReadAll().contains('?'));
  // With the failing row gone the same set must pass, and é must arrive as the single byte E9.
  rows.Rows.pop_back();
  TMemoryStream ok;
  x.ExtractDataSet(&ok, &rows, QString(), {}, QString(), QStringLiteral("t"));
  ok.SetPosition(0);
  EXPECT_TRUE(ok.ReadAll().contains("'caf\xe9'"));
}

TEST(ExtractDataSet, RestoresTheDatasetPosition) {
  TestExtractor x;
  MemoryRows rows;
  NumberedRows(rows, 4);
  rows.Open();
  // Two steps from the first row lead to id 3, which must be the current row again after the
  // extraction has run through all four.
  rows.Next();
  rows.Next();
  TMemoryStream stream;
  x.ExtractDataSet(&stream, &rows, QString(), {}, QString(), QStringLiteral("t"));
  EXPECT_EQ(rows.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}

TEST(ExtractDataSet, ReadsBlockByBlockWhenTheServerLimitsTheQuery) {
  TestExtractor x;
  x.Limited = true;
  x.SetRecordBlockSize(2);
  x.SetUseMultiInsert(true);
  x.SetInsertComments(false);
  MemoryRows all;
  NumberedRows(all, 5);
  // The server side holds all five rows, while the set given to the extractor holds just the first
  // two.
  x.AllRows = all.Rows;
  MemoryRows page; // the first block, as the caller opened it
  NumberedRows(page, 2);
  TMemoryStream stream;
  x.ExtractDataSet(&stream, &page, QString(), {}, QStringLiteral("src"), QStringLiteral("t"));
  const QString script = ScriptOf(stream);
  // The offset grows by the rows received: 2 after the first page, 4 after rows 3 and 4, 5 after
  // the single row 5. The request at 5 finds nothing and ends the loop.
  EXPECT_EQ(x.Offsets, (std::vector<int>{2, 4, 5}));
  // Each row must appear exactly once, which shows that the pages neither overlap nor leave a gap.
  // The three INSERTs belong to the three pages with rows.
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(script.count(QStringLiteral("(%1,'n%1')").arg(i)), 1) << i;
  EXPECT_EQ(script.count(QStringLiteral("INSERT")), 3);
}

// Returns the unpacked content of the file. gzread gives 0 at the end and a negative number on an
// error, and either ends the loop.
QByteArray ReadGz(const QString &path) {
  gzFile gz = gzopen(QFile::encodeName(path).constData(), "rb");
  EXPECT_NE(gz, nullptr);
  QByteArray out;
  char buf[4096];
  int n;
  while ((n = gzread(gz, buf, sizeof buf)) > 0)
    out.append(buf, n);
  gzclose(gz);
  return out;
}

TEST(ExtractDataSet, BlobValuesGoIntoTheBlobFileAndTheScriptNamesThem) {
  for (bool compress : {false, true}) {
    QTemporaryDir dir;
    // The quote in the name makes the SET BLOBFILE line show that it doubles quotes.
    const QString file = dir.filePath(QStringLiteral("it's.blo"));
    TestExtractor x;
    x.SetInsertComments(false);
    x.SetBlobIntoFile(true);
    x.SetCompressBlobFile(compress);
    x.SetCompressionLevel(clMax);
    x.SetBlobFileName(file);
    MemoryRows rows;
    rows.AddColumn(QStringLiteral("id"), ftInteger);
    rows.AddColumn(QStringLiteral("b"), ftBlob);
    rows.AddRow({1, QByteArray("first")});
    rows.AddRow({2, QByteArray("\x00\x01second", 8)});
    const QString script = Extract(x, rows);
    // Has to come before the content is read, since data may still be waiting in a buffer until
    // then.
    x.SetBlobFileName(QString()); // closes the file
    QString escaped = file;
    escaped.replace(u'\'', QStringLiteral("''"));
    const QString head = QStringLiteral("/* Opening the file containing data for BLOB fields "
                                        "*/\r\n\r\nSET BLOBFILE '%1';\r\n\r\n")
                             .arg(escaped);
    ASSERT_TRUE(script.startsWith(head)) << script.toStdString();
    // Two rows with blobs share one opening line.
    EXPECT_EQ(script.count(QStringLiteral("SET BLOBFILE")), 1);
    // A marker holds offset and length: 5 bytes from 0 for the first blob, then 8 bytes from 5.
    // The numbers are the same with compression, so they count unpacked bytes.
    const QString m1 = TBaseCompressedBlobFile::MakeMarker(0, 5);
    const QString m2 = TBaseCompressedBlobFile::MakeMarker(5, 8);
    EXPECT_TRUE(script.contains(QStringLiteral("(1,%1)").arg(m1))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("(2,%1)").arg(m2)));
    QByteArray content;
    if (compress) {
      content = ReadGz(file);
    } else {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      content = f.readAll();
    }
    EXPECT_EQ(content, QByteArray("first\x00\x01second", 13)) << compress;
    qint64 off = 0, len = 0;
    // Goes the way back: the marker is parsed, and its offset and length must cut the second blob
    // out of the unpacked content.
    ASSERT_TRUE(TBaseCompressedBlobFile::ParseMarker(m2, off, len));
    EXPECT_EQ(content.mid(off, len), QByteArray("\x00\x01second", 8));
  }
}

// The two names differ only in their first letter, so the test needs a file system that
// distinguishes case. One extractor is used for both, and the new name must close the first file
// and open a second one.
TEST(ExtractDataSet, BlobFileNamesDifferingInCaseAreTwoFiles) {
  QTemporaryDir dir;
  TestExtractor x;
  x.SetInsertComments(false);
  x.SetBlobIntoFile(true);
  MemoryRows rows;
  rows.AddColumn(QStringLiteral("b"), ftBlob);
  rows.AddRow({QByteArray("AAAA")});
  x.SetBlobFileName(dir.filePath(QStringLiteral("data.blo")));
  Extract(x, rows);
  // Other content of another length, so that a mix-up of the two files would show.
  rows.Rows[0][0] = QByteArray("bb");
  x.SetBlobFileName(dir.filePath(QStringLiteral("Data.blo")));
  const QString second = Extract(x, rows);
  x.SetBlobFileName(QString());
  EXPECT_TRUE(second.contains(QStringLiteral("Data.blo")));
  QFile a(dir.filePath(QStringLiteral("data.blo"))), b(dir.filePath(QStringLiteral("Data.blo")));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), QByteArray("AAAA"));
  EXPECT_EQ(b.readAll(), QByteArray("bb"));
}

TEST(ExtractDataSet, BlobFileErrorsSayWhat) {
  TestExtractor x;
  try {
    // The setter opens the file at once, so the error comes here and not during a later
    // extraction.
    x.SetBlobFileName(QStringLiteral("/nonexistent-folder/x.blo"));
    FAIL();
  } catch (const EBlobFileError &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("BLOB file error. ")))
        << e.Message().toStdString();
  }
  TestExtractor y;
  // Blobs are to go into a file but no name was set; the extraction must fail rather than write
  // the rows without their data.
  y.SetBlobIntoFile(true);
  MemoryRows rows;
  rows.AddColumn(QStringLiteral("b"), ftBlob);
  rows.AddRow({QByteArray("x")});
  TMemoryStream stream;
  EXPECT_THROW(y.ExtractDataSet(&stream, &rows, QString(), {}, QString(), QStringLiteral("t")),
               EBlobFileError);
}

// One extractor is switched from dialect to dialect, so each answer has to follow the current
// script type. The name a`b is changed only where the backtick is the quote character: dstMy
// doubles it, the others just wrap it.
TEST(AbstractMetaData, StatementTextsPerDialect) {
  TestExtractor x;
  struct Case {
    TDataScriptType Type;
    const char *Commit, *Start;
    bool Multi;
    const char *Quoted;
  } cases[] = {
      {dstMy, "COMMIT;", "", true, "`a``b`"},
      {dstIB, "COMMIT WORK;", "", false, "\"a`b\""},
      {dstOra, "COMMIT WORK;", "", false, "\"a`b\""},
      {dstMS, "COMMIT\r\nGO", "BEGIN TRANSACTION\r\nGO", true, "[a`b]"},
      {dstPg, "COMMIT;", "BEGIN;", true, "\"a`b\""},
      {dstDB2, "COMMIT;", "", true, "\"a`b\""},
  };
  for (const Case &c : cases) {
    x.SetScriptType(c.Type);
    EXPECT_EQ(x.GetCommitStatement(), QString::fromUtf8(c.Commit));
    EXPECT_EQ(x.GetStartTranStatementIfNeed(), QString::fromUtf8(c.Start));
    EXPECT_EQ(x.IsMultiInsertValuesSupported(), c.Multi);
    EXPECT_EQ(x.QuoteObjectName(QStringLiteral("a`b")), QString::fromUtf8(c.Quoted));
  }
  x.SetScriptType(dstMS);
  // In brackets only the closing one has to be doubled.
  EXPECT_EQ(x.QuoteObjectName(QStringLiteral("x]y")), QStringLiteral("[x]]y]"));
  x.SetScriptType(dstMy);
  // Quoting on demand: a plain word stays bare, but a blank or a reserved word still forces
  // quotes, as the statement would not parse without them.
  x.SetQuoteIdentifiers(false);
  EXPECT_EQ(x.QuoteObjectName(QStringLiteral("plain")), QStringLiteral("plain"));
  EXPECT_EQ(x.QuoteObjectName(QStringLiteral("two words")), QStringLiteral("`two words`"));
  EXPECT_EQ(x.QuoteObjectName(QStringLiteral("select")), QStringLiteral("`select`"));
}

TEST(AbstractMetaData, GenericCreateTableForOtherDialects) {
  TestExtractor x;
  x.SetScriptType(dstPg);
  MemoryRows rows;
  rows.AddColumn(QStringLiteral("id"), ftInteger);
  rows.AddColumn(QStringLiteral("name"), ftWideString, 30);
  rows.AddColumn(QStringLiteral("data"), ftBlob);
  rows.AddColumn(QStringLiteral("at"), ftDateTime);
  QString sql;
  // The empty list takes all columns. The length 30 goes into VARCHAR(30), and the statement names
  // the target table copy, not src.
  x.GetCreateStatement(&rows, {}, sql, QStringLiteral("src"), QStringLiteral("copy"));
  EXPECT_EQ(sql, QStringLiteral("CREATE TABLE \"copy\" (\r\n   \"id\" INTEGER,\r\n   \"name\" "
                                "VARCHAR(30),\r\n   \"data\" BYTEA,\r\n   \"at\" TIMESTAMP\r\n);"));
  x.SetScriptType(dstMS);
  // For dstMS the dot separates schema and table and each part is quoted alone; for dstMy the dot
  // is part of the name.
  EXPECT_EQ(x.QuoteTableName(QStringLiteral("dbo.copy")), QStringLiteral("[dbo].[copy]"));
  x.SetScriptType(dstMy);
  EXPECT_EQ(x.QuoteTableName(QStringLiteral("my.table")), QStringLiteral("`my.table`"));
  x.SetScriptType(dstPg);
  // The same string is passed again and must be replaced, not extended. The columns follow the
  // list, name before id.
  x.GetCreateStatement(&rows, {QStringLiteral("name"), QStringLiteral("id")}, sql,
                       QStringLiteral("src"), QStringLiteral("copy"));
  EXPECT_EQ(sql,
            QStringLiteral(
                "CREATE TABLE \"copy\" (\r\n   \"name\" VARCHAR(30),\r\n   \"id\" INTEGER\r\n);"));
}

} // namespace
