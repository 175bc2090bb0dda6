// A CSV export of a dataset writes its values straight from the fields. Its
// bytes are compared with those of the general way (the export row, which an
// export with a text event takes) over every column kind of the server, with
// NULLs, in store and in use mode, under several formats.

#include "exportlib/formats/Outfeed4ASCII.h"

#include "MemoryDataSet.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "platform/rtl/Streams.h"
#include "tests/support/TestServer.h"

#include <QDate>
#include <QDateTime>
#include <QStringEncoder>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FormatCase {
  const char *name;
  std::function<void(TOutfeed4ASCII &)> apply;
  // The rows are made in UTF-8 straight into the writer's buffer.
  bool utf8Rows = true;
};

const FormatCase kFormatCases[] = {
    {"defaults", [](TOutfeed4ASCII &) {}},
    {"server forms",
     [](TOutfeed4ASCII &e) {
       e.Formats()->SetDateFormat(QStringLiteral("yyyy-mm-dd"));
       e.Formats()->SetTimeFormat(QStringLiteral("hh:nn:ss"));
       e.Formats()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"));
       e.Formats()->SetNULLString(QStringLiteral("NULL"));
       e.Formats()->SetIntegerFormat(QString());
       e.Formats()->SetFloatFormat(QString());
     }},
    {"names, masks with sections, other separators",
     [](TOutfeed4ASCII &e) {
       e.Formats()->SetDateFormat(QStringLiteral("dddd d mmmm yyyy"));
       e.Formats()->SetTimeFormat(QStringLiteral("h:nn am/pm"));
       e.Formats()->SetDateTimeFormat(QStringLiteral("ddd dd/mm/yy hh:nn"));
       e.Formats()->SetIntegerFormat(QStringLiteral("0;(0);zero"));
       e.Formats()->SetFloatFormat(QStringLiteral("0.000E+00"));
       e.Formats()->SetCurrencyFormat(QStringLiteral("\"$\"#,##0.0"));
       e.Formats()->SetDecimalSeparator(u',');
       e.Formats()->SetThousandSeparator(u'.');
       e.Formats()->SetBooleanTrue(QStringLiteral("yes"));
       e.Formats()->SetBooleanFalse(QStringLiteral("no"));
       e.Formats()->SetNULLString(QStringLiteral("-"));
       e.SetCSVComma(u';');
       e.SetCSVQuoteStrings(false);
     }},
    {"exact numbers, a comma for the point",
     [](TOutfeed4ASCII &e) {
       e.Formats()->SetExactFloats(true);
       e.Formats()->SetExactIntegers(true);
       e.Formats()->SetDecimalSeparator(u',');
       e.SetCSVComma(u';');
     }},
    {"exact numbers, a point beyond ASCII",
     [](TOutfeed4ASCII &e) {
       e.Formats()->SetExactFloats(true);
       e.Formats()->SetDecimalSeparator(QChar(0x066B));
     }},
    {"masks of placeholders: padded, fixed decimals, no group separator",
     [](TOutfeed4ASCII &e) {
       e.Formats()->SetIntegerFormat(QStringLiteral("#,000000.0#"));
       e.Formats()->SetFloatFormat(QStringLiteral("000,000.00##;"));
       e.Formats()->SetThousandSeparator(QChar());
     }},
    {"masks of placeholders: no integer places, an empty zero",
     [](TOutfeed4ASCII &e) {
       e.Formats()->SetIntegerFormat(QStringLiteral("#"));
       e.Formats()->SetFloatFormat(QStringLiteral(".00"));
       e.SetCSVQuote(u'|');
     }},
    {"masks of placeholders, separators beyond ASCII",
     [](TOutfeed4ASCII &e) {
       e.Formats()->SetIntegerFormat(QStringLiteral("#,##0.0"));
       e.Formats()->SetFloatFormat(QStringLiteral("#,##0.000"));
       e.Formats()->SetThousandSeparator(QChar(0xA0));
       e.Formats()->SetDecimalSeparator(QChar(0x066B));
     }},
    {"exact numbers, no group separator",
     [](TOutfeed4ASCII &e) {
       e.Formats()->SetExactFloats(true);
       e.Formats()->SetExactIntegers(true);
       e.Formats()->SetThousandSeparator(QChar());
       e.SetCSVQuoteStrings(false);
     }},
    {"original format", [](TOutfeed4ASCII &e) { e.Formats()->SetKeepOriginalFormat(true); }},
    {"single quotes, tab separator",
     [](TOutfeed4ASCII &e) {
       e.SetCSVQuote(u'\'');
       e.SetCSVComma(u'\t');
     }},
    {"no quote, nothing quoted but what must be",
     [](TOutfeed4ASCII &e) {
       e.SetCSVQuote(QChar());
       e.SetCSVQuoteStrings(false);
       e.SetCSVQuoteCaptions(false);
     }},
    {"the quote as a separator", [](TOutfeed4ASCII &e) { e.SetCSVComma(u'"'); }},
    {"a separator beyond ASCII", [](TOutfeed4ASCII &e) { e.SetCSVComma(QChar(0xA6)); }, false},
    {"a quote beyond ASCII", [](TOutfeed4ASCII &e) { e.SetCSVQuote(QChar(0xAB)); }, false},
    {"UTF-16", [](TOutfeed4ASCII &e) { e.SetCharsetType(ectUTF16); }, false},
    {"UTF-8 without a mark", [](TOutfeed4ASCII &e) { e.SetCharsetType(ectUTF8); }},
    {"the ANSI code page", [](TOutfeed4ASCII &e) { e.SetCharsetType(ectLocalANSI); }, false},
};

// The rows of t in order, stored whole or streamed without a cache.
void OpenRows(TZMySqlQuery &query, TZMySqlDatabase &database, TZMySqlTransact &transact,
              bool useMode) {
  query.SetDatabase(&database);
  query.SetTransaction(&transact);
  query.SetExtraOptions(useMode ? MyOpt(moDontCacheRecords) : MyOpt(moStoreResult));
  query.SetSql(QStringLiteral("SELECT * FROM t ORDER BY id"));
  query.Open();
}

// The ways of an export: the rows straight from the fields, the texts the
// fields give seen by a text event, and the general way (a variant and a
// text per value, which an event on the field's format takes).
enum TWay { wTyped, wTextEvent, wGeneral };
constexpr TWay kWays[] = {wTyped, wTextEvent, wGeneral};

// The bytes of one export of the source; typed is whether the rows went
// straight from the fields.
QByteArray Export(IOutfeedDataSet *source, const FormatCase &format, TWay way, bool &typed,
                  bool *utf8Rows = nullptr) {
  TOutfeed4ASCII exporter;
  exporter.SetDataSet(source);
  exporter.SetExportType(etCSV);
  exporter.SetCSVComma(u',');
  format.apply(exporter);
  if (way == wTextEvent)
    exporter.OnGetExportText = [](TOutfeed4 *, int, QString &) {};
  else if (way == wGeneral)
    exporter.OnCustomFormat = [](TOutfeed4 *, IOutfeedField *, QString &) {};
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  typed = exporter.WroteTypedRows();
  if (utf8Rows)
    *utf8Rows = exporter.WroteUtf8Rows();
  return stream.Bytes();
}

// In every format, the typed way and a text event that changes nothing
// write the texts the general way writes.
void ExpectTypedWayAsGeneralWay(MemoryDataSet &source) {
  for (const FormatCase &format : kFormatCases) {
    SCOPED_TRACE(format.name);
    bool typed = false, event = true, general = true;
    const QByteArray fast = Export(&source, format, wTyped, typed);
    const QByteArray seen = Export(&source, format, wTextEvent, event);
    const QByteArray slow = Export(&source, format, wGeneral, general);
    EXPECT_TRUE(typed);
    EXPECT_FALSE(event);
    EXPECT_FALSE(general);
    EXPECT_EQ(fast.toStdString(), slow.toStdString());
    EXPECT_EQ(seen.toStdString(), slow.toStdString());
  }
}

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

TEST(ExportColumnText, EveryServerColumnKindGivesTheBytesOfTheGeneralWay) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral(
                "CREATE TABLE t (id INT PRIMARY KEY, ti TINYINT, si SMALLINT UNSIGNED, "
                "mi MEDIUMINT, i INT UNSIGNED, bi BIGINT, bu BIGINT UNSIGNED, bo BOOL, "
                "bt BIT(8), dc DECIMAL(30,4), dm DECIMAL(5,0), f FLOAT, db DOUBLE, "
                "ch CHAR(5), vc VARCHAR(40), tx TEXT, bl BLOB, vb VARBINARY(8), "
                "d DATE, tm TIME, tm3 TIME(3), dt DATETIME, dt6 DATETIME(6), ts TIMESTAMP NULL, "
                "y YEAR, e ENUM('a','b,c'), st SET('x','y'), js JSON) CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(
      db.Exec(QStringLiteral(
          "SET SESSION sql_mode = ''; INSERT INTO t VALUES "
          "(1, -128, 65535, -8388608, 4294967295, -9223372036854775808, 18446744073709551615, 1, "
          "b'10100101', -12345678901234567890123456.5678, 99999, 3.25, 1234567.891, 'ab', "
          "'Smith; \"J\", Ωμέγα', 'line\\r\\nbreak', 0x00FF10, 0x0102, '2026-12-21', '-12:30:05', "
          "'838:59:59.999', '2026-12-21 13:14:15', '2026-12-21 23:59:59.123456', "
          "'2020-02-29 01:02:03', 2155, 'b,c', 'x,y', '{\"k\": [1, 2]}'),"
          "(2, 0, 0, 0, 0, 0, 0, 0, b'0', 0, 0, 0, -0.0005, '', '', '', '', '', '0000-00-00', "
          "'00:00:00', '00:00:00.000', '0000-00-00 00:00:00', '1000-01-01 00:00:00.000001', "
          "'1970-01-02 00:00:00', 1901, 'a', '', 'null'),"
          "(3, 127, 1, 8388607, 1, 9223372036854775807, 1, 0, b'11111111', 0.0001, -1, -1.5e-7, "
          "1e300, 'xyz  ', '007', 'tab\\tquote\"', x'', 0x00, '1000-01-01', '23:59:59', "
          "'-00:00:01.5', '1899-12-29 12:00:00', '9999-12-31 23:59:59.999999', NULL, 2000, "
          "NULL, 'y', '[]'),"
          "(4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
          "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
          "(5, 5, 5, 5, 5, 5, 5, 1, b'1', 5.5, 5, 5.5, 0.1, 'five', '1,5', 'five', 'five', 'v', "
          "'1899-12-30', '100:00:00', '12:00:00.5', '1899-12-30 00:00:00', "
          "'2000-02-29 12:34:56.5', '2038-01-19 03:14:07', 1999, 'a', 'x', '\"s\"'),"
          "(6, 6, 6, 6, 6, 6, 6, 1, b'1', 6, 6, 6, 6, '\\'q\\'', 'tab\tsep \u00A6 \u00AB', "
          "'\uFEFFbom \U0001F600 \uFFFD', 'six', 'v', '2000-01-01', '01:00:00', "
          "'01:00:00.000', '2000-01-01 00:00:00', '2000-01-01 00:00:00.000001', NULL, 2001, "
          "'b,c', 'x', '\"\\'\"')")),
      QString());

  TZMySqlDatabase database;
  TZMySqlTransact transact;
  Connect(database, transact, server, db.Name());
  for (const bool useMode : {false, true}) {
    for (const FormatCase &format : kFormatCases) {
      SCOPED_TRACE(std::string(useMode ? "use mode, " : "store mode, ") + format.name);
      QByteArray bytes[3];
      bool typed[3] = {false, false, false};
      bool utf8Rows = false;
      for (const TWay way : kWays) {
        TZMySqlQuery query;
        OpenRows(query, database, transact, useMode);
        TOutfeedDBDataSet source(&query);
        bytes[way] = Export(&source, format, way, typed[way], way == wTyped ? &utf8Rows : nullptr);
        query.Close();
      }
      EXPECT_TRUE(typed[wTyped]);
      EXPECT_FALSE(typed[wTextEvent]);
      EXPECT_FALSE(typed[wGeneral]);
      EXPECT_EQ(utf8Rows, format.utf8Rows);
      // six rows and the captions
      if (format.utf8Rows) {
        EXPECT_GE(bytes[0].count("\r\n"), 7) << bytes[0].toStdString();
      }
      EXPECT_EQ(bytes[wTyped].toStdString(), bytes[wGeneral].toStdString());
      EXPECT_EQ(bytes[wTextEvent].toStdString(), bytes[wGeneral].toStdString());
    }
  }
}

// Rows enough for many batches of the writing thread, the values of each
// kind of view in turn (NULLs, texts to quote, zero dates, negative times).
TEST(ExportColumnText, ManyServerRowsGiveTheBytesOfTheGeneralWay) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, vc VARCHAR(40), "
                                   "dc DECIMAL(12,2), db DOUBLE, d DATE, dt DATETIME, tm TIME) "
                                   "CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(db.Exec(QStringLiteral(
                "SET SESSION sql_mode = ''; INSERT INTO t SELECT seq, "
                "ELT(MOD(seq, 5) + 1, NULL, CONCAT('a,\"b\" ', seq), CONCAT('line\\nbreak ', seq), "
                "CONCAT('Ωμέγα ', seq), ''), IF(MOD(seq, 11) = 0, NULL, seq / 7), seq * 1.25, "
                "IF(MOD(seq, 13) = 0, '0000-00-00', DATE '2020-01-01' + INTERVAL seq DAY), "
                "TIMESTAMP '2024-01-01 00:00:00' + INTERVAL seq * 37 SECOND, "
                "SEC_TO_TIME(CAST(seq AS SIGNED) * 7 - 5000) FROM seq_1_to_3000")),
            QString());
  TZMySqlDatabase database;
  TZMySqlTransact transact;
  Connect(database, transact, server, db.Name());
  for (const bool useMode : {false, true}) {
    for (const FormatCase &format : kFormatCases) {
      if (!format.utf8Rows)
        continue;
      SCOPED_TRACE(std::string(useMode ? "use mode, " : "store mode, ") + format.name);
      QByteArray bytes[3];
      for (const TWay way : kWays) {
        TZMySqlQuery query;
        OpenRows(query, database, transact, useMode);
        TOutfeedDBDataSet source(&query);
        bool typed = false;
        bytes[way] = Export(&source, format, way, typed);
        EXPECT_EQ(typed, way == wTyped);
        query.Close();
      }
      EXPECT_GE(bytes[0].count("\r\n"), 3001);
      EXPECT_EQ(bytes[wTyped].toStdString(), bytes[wGeneral].toStdString());
      EXPECT_EQ(bytes[wTextEvent].toStdString(), bytes[wGeneral].toStdString());
    }
  }
}

// Values the server's dataset does not give: booleans, times with
// milliseconds, dates outside the date-time number, texts as bytes, unsigned
// and text integers, values of another type than the field's.
TEST(ExportColumnText, ValuesOfEveryVariantTypeGiveTheBytesOfTheGeneralWay) {
  MemoryDataSet source;
  source.AddField(QStringLiteral("b"), ftBoolean);
  source.AddField(QStringLiteral("i"), ftInteger);
  source.AddField(QStringLiteral("l"), ftLargeint);
  source.AddField(QStringLiteral("s"), ftWideString, 20);
  source.AddField(QStringLiteral("f"), ftFloat);
  source.AddField(QStringLiteral("c"), ftCurrency);
  source.AddField(QStringLiteral("d"), ftDate);
  source.AddField(QStringLiteral("t"), ftTime);
  source.AddField(QStringLiteral("dt"), ftDateTime);
  source.AddField(QStringLiteral("bcd"), ftFMTBcd);
  source.AppendRow({true, 42, QVariant::fromValue<qulonglong>(18446744073709551615ULL),
                    QByteArray("bytes, \xCE\xA9"), 1.0 / 3, 1234.5, QDate(1, 1, 1),
                    QTime(23, 59, 59, 999), QDateTime(QDate(1899, 12, 29), QTime(6, 0)),
                    QStringLiteral("-0.005")});
  source.AppendRow({false, QStringLiteral("17"), QStringLiteral("123456789012345678901"),
                    QStringLiteral("line\nbreak"), qInf(), -0.0, QDate(),
                    QTime(0, 0), QDateTime(QDate(2026, 2, 28), QTime(12, 0, 0, 5)), 12.5});
  source.AppendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                    QVariant(), QVariant(), QVariant(), QVariant()});
  source.AppendRow({1, qint64(-5), 7, 3.5, QStringLiteral("2.5"), 0,
                    QDateTime(QDate(2000, 1, 1), QTime(1, 2, 3)), QTime(12, 0),
                    QDate(1600, 3, 1), QVariant::fromValue<qlonglong>(-7)});
  // Texts the encoder writes in its own way: lone surrogates, a byte-order
  // mark, bytes that are no UTF-8.
  source.AppendRow({true, 1, 2,
                    QString(QChar(0xD83D)) + u'\'' + QChar(0xDE00) + u'"' + QChar(0xFEFF) +
                        QStringLiteral("\t\u00A6\u00AB") + QChar(0xD83D),
                    0.5, 1, QDate(2000, 1, 1), QTime(1, 0),
                    QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 1});
  source.AppendRow({false, 2, 3, QByteArray("\xEF\xBB\xBF" "bom \xC0\xAF \xCE"), 2.5, 2,
                    QDate(2000, 1, 2), QTime(2, 0), QDateTime(QDate(2000, 1, 2), QTime(0, 0)),
                    2});
  for (const FormatCase &format : kFormatCases) {
    SCOPED_TRACE(format.name);
    bool typed = false, event = true, general = true, utf8Rows = false;
    const QByteArray fast = Export(&source, format, wTyped, typed, &utf8Rows);
    const QByteArray seen = Export(&source, format, wTextEvent, event);
    const QByteArray slow = Export(&source, format, wGeneral, general);
    EXPECT_TRUE(typed);
    EXPECT_FALSE(event);
    EXPECT_FALSE(general);
    EXPECT_EQ(utf8Rows, format.utf8Rows);
    if (format.utf8Rows) {
      EXPECT_EQ(fast.count("\r\n"), 7);
    }
    EXPECT_EQ(fast.toStdString(), slow.toStdString());
    EXPECT_EQ(seen.toStdString(), slow.toStdString());
  }
}

// A date column's days come back in any order, some of them many times, and
// days that lie a multiple of 4096 days apart: each has its own text.
TEST(ExportColumnText, DaysMetAgainGiveTheirOwnTexts) {
  MemoryDataSet source;
  source.AddField(QStringLiteral("d"), ftDate);
  source.AddField(QStringLiteral("dt"), ftDateTime);
  const QDate base(2001, 2, 3);
  const int steps[] = {0, 1, 4096, 0, -4096, 8192, 1, 2, 4095, 0, 4096, 3, -1, 0};
  for (int round = 0; round < 3; ++round)
    for (const int step : steps)
      source.AppendRow({base.addDays(step + round), base.addDays(step)});
  source.AppendRow({QDate(1, 1, 1), QDate(1, 1, 1)});
  source.AppendRow({QDate(1, 1, 1).addDays(4096), QDate(9999, 12, 31)});
  source.AppendRow({QDate(9999, 12, 31), QDate(9999, 12, 31)});
  source.AppendRow({QDate(), QDate()});
  source.AppendRow({QDate(10000, 1, 1), QDate(-1, 12, 31)});
  source.AppendRow({QDate(-1, 12, 31), QDate(10000, 1, 1)});
  source.AppendRow({base, base});
  ExpectTypedWayAsGeneralWay(source);
}

// A date-time's date part is made once per day: days met again, days 4096
// apart, the day the date-time numbers count from and the one before it,
// whole seconds and fractions, each with its own text.
TEST(ExportColumnText, DateTimesOfDaysMetAgainGiveTheirOwnTexts) {
  MemoryDataSet source;
  source.AddField(QStringLiteral("dt"), ftDateTime);
  source.AddField(QStringLiteral("ts"), ftTimeStamp);
  const QDate base(2001, 2, 3);
  const int steps[] = {0, 1, 4096, 0, -4096, 8192, 1, 2, 4095, 0, 4096, 3, -1, 0};
  int second = 0;
  for (int round = 0; round < 3; ++round)
    for (const int step : steps) {
      const QTime time = QTime(0, 0).addSecs(second += 3671);
      source.AppendRow({QDateTime(base.addDays(step), time),
                        QDateTime(base.addDays(step + round), time.addMSecs(round * 250))});
    }
  const QDate dayZero(1899, 12, 30);
  for (const QDate &d : {dayZero, dayZero.addDays(-1), dayZero.addDays(1), dayZero.addDays(-1),
                         dayZero, QDate(1, 1, 1), QDate(9999, 12, 31)})
    source.AppendRow({QDateTime(d, QTime(0, 0)), QDateTime(d, QTime(23, 59, 59))});
  source.AppendRow({QDateTime(QDate(), QTime(1, 2, 3)), QDateTime(base, QTime())});
  source.AppendRow({QDateTime(QDate(10000, 1, 1), QTime(1, 2)), QDateTime(base, QTime(12, 0))});
  ExpectTypedWayAsGeneralWay(source);
}

// Events that read or change the rows keep the general way, and see the
// values they always saw.
TEST(ExportColumnText, EventsOnTheRowsKeepTheExportRow) {
  MemoryDataSet source;
  source.AddField(QStringLiteral("n"), ftInteger);
  source.AddField(QStringLiteral("s"), ftWideString, 10);
  source.AppendRow({1500, QStringLiteral("a")});
  source.AppendRow({-2, QStringLiteral("b")});
  TOutfeed4ASCII exporter;
  exporter.SetDataSet(&source);
  exporter.SetExportType(etCSV);
  exporter.SetCSVComma(u',');
  QStringList seen;
  exporter.OnBeforeExportRow = [&seen](TOutfeed4 *, TOutfeedRow *row, bool &accept) {
    seen << row->Items(0)->Value() + u'|' + row->Items(1)->Value();
    accept = row->Items(1)->Value() != QStringLiteral("b");
  };
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  EXPECT_FALSE(exporter.WroteTypedRows());
  EXPECT_EQ(seen, QStringList({QStringLiteral("1,500|a"), QStringLiteral("-2|b")}));
  EXPECT_EQ(stream.Bytes().mid(3).toStdString(), "\"n\",\"s\"\r\n\"1,500\",\"a\"\r\n");
}

// Rows whose texts a text event has seen are made in UTF-8 value by value,
// on the general way (with an event on the fields' formats as well) and
// from the fields' texts: the bytes are those of the rows as texts (which a
// run in UTF-16 writes as they are), encoded by the writer's encoder, for
// texts with every character that quotes a field, line breaks, lone
// surrogates, a byte-order mark and bytes that are no UTF-8, under every
// format, with a text event that changes some of the texts.
TEST(ExportColumnText, RowsATextEventSawAreInUtf8TheEncodingOfTheirTextRows) {
  MemoryDataSet source;
  source.AddField(QStringLiteral("s"), ftWideString, 20);
  source.AddField(QStringLiteral("i"), ftInteger);
  source.AddField(QStringLiteral("f"), ftFloat);
  source.AddField(QStringLiteral("d"), ftDate);
  source.AddField(QStringLiteral("b"), ftMemo);
  const QString texts[] = {QString(),
                           QStringLiteral("plain"),
                           QStringLiteral("a,b;c\td"),
                           QStringLiteral("\"q\" 'q' |q| \u00ABq\u00BB"),
                           QStringLiteral("line\r\nbreak\nand\r"),
                           QString(QChar(0xD83D)) + u'x' + QChar(0xDE00),
                           QString(QChar(0xFEFF)) + QStringLiteral("\u00A6 \u00E9 \U0001F600"),
                           QString(QChar(0)) + u'"' + QChar(0) + QChar(0xD83D)};
  int n = 0;
  for (const QString &text : texts)
    for (const double f : {1234567.891, -0.004, 0.5})
      source.AppendRow({text, n++ * 1111 - 3000, f, QDate(2026, 1, 1).addDays(n),
                        n % 2 ? QVariant(QByteArray("bytes \xC0\xAF ,\"")) : QVariant()});
  source.AppendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
  for (const FormatCase &format : kFormatCases) {
    if (!format.utf8Rows)
      continue;
    for (const bool general : {false, true}) {
      SCOPED_TRACE(std::string(format.name) + (general ? ", the general way" : ""));
      QByteArray bytes[2];
      for (const bool wide : {false, true}) {
        TOutfeed4ASCII exporter;
        exporter.SetDataSet(&source);
        exporter.SetExportType(etCSV);
        exporter.SetCSVComma(u',');
        format.apply(exporter);
        if (wide)
          exporter.SetCharsetType(ectUTF16);
        exporter.OnGetExportText = [](TOutfeed4 *, int index, QString &text) {
          if (index == 1 && text.contains(u'1'))
            text += QStringLiteral(",\"\u00E9\"");
        };
        if (general)
          exporter.OnCustomFormat = [](TOutfeed4 *, IOutfeedField *, QString &) {};
        TMemoryStream stream;
        exporter.ExportToStream(&stream);
        EXPECT_FALSE(exporter.WroteTypedRows());
        bytes[wide] = stream.Bytes();
      }
      if (bytes[0].startsWith("\xEF\xBB\xBF"))
        bytes[0].remove(0, 3);
      ASSERT_TRUE(bytes[1].startsWith("\xFF\xFE"));
      const QString text = QString::fromUtf16(
          reinterpret_cast<const char16_t *>(bytes[1].constData() + 2), (bytes[1].size() - 2) / 2);
      QStringEncoder encoder(QStringEncoder::Utf8);
      const QByteArray encoded = encoder.encode(text);
      EXPECT_EQ(bytes[0].count("\r\n"), encoded.count("\r\n"));
      EXPECT_EQ(bytes[0].toHex(' ').toStdString(), encoded.toHex(' ').toStdString());
      // the texts the event changed (no value of the source has this)
      EXPECT_TRUE(bytes[0].contains("\xC3\xA9\"")) << bytes[0].toStdString();
    }
  }
}

} // namespace
