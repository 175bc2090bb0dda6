/*
 * Checks the texts that exported values turn into, and the helper functions that exports build on,
 * against literal expected results. The value tests fill a MemoryDataSet, set formats on an
 * exporter and run it through ExportedRows, which catches the row texts in an event just before a
 * row is written, so they are compared apart from any file format. The remaining tests call the
 * conversion functions directly with literal input. Formats have to be set before ExportedRows is
 * called, because that call performs the whole run.
 */
#include "exportlib/core/Outfeed4Common.h"

#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include <functional>

using namespace Outfeed4Common;

namespace {

// Runs an export over the dataset and collects the texts of every row.
std::vector<QStringList> ExportedRows(TOutfeed4 &exporter) {
  std::vector<QStringList> rows;
  // Replaces any handler set earlier on this event. The new one stays on the exporter after the
  // return and refers to the local vector, so a further run has to go through this helper again,
  // which installs a fresh handler first. The accept flag is left as it came.
  exporter.OnBeforeExportRow = [&rows](TOutfeed4 *, TOutfeedRow *row, bool &) {
    QStringList texts;
    for (int i = 0; i < row->Count(); ++i)
      texts << row->Items(i)->Value();
    rows.push_back(texts);
  };
  // The run needs a target, but its bytes are dropped; only the texts caught by the handler are
  // returned.
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  return rows;
}

// One value and the text it should become. The name serves both as the field's name and as the
// label of a failure.
struct ValueCase {
  const char *name;
  TOutfeedFieldType type;
  QVariant value;
  QString expected;
};

TEST(GetColumnValue, TurnsEveryFieldTypeIntoItsExportText) {
  using F = TOutfeedFieldType;
  // The 300 bytes run through every byte value once and then 0 to 43 again. Their base64 text has
  // 400 characters, long enough for an encoder that wraps its lines to show a break.
  QByteArray blob;
  for (int i = 0; i < 300; ++i)
    blob += static_cast<char>(i % 256);
  // The order matters: a case's index is also its column and its place in the exported row. The
  // large integers lie beyond 2^53, where a double no longer holds every whole number:
  // 1000000000000000001 would come back ending in 000. The false value expects "false" because
  // only the text for true is changed below. An empty text or blob has to stay empty and not
  // become the NULL text.
  const std::vector<ValueCase> cases = {
      {"BigDigits", F::ftLargeint, QVariant(qint64(1000000000000000001LL)),
       "1,000,000,000,000,000,001"},
      {"BigMax", F::ftLargeint, QVariant(quint64(18446744073709551615ULL)),
       "18,446,744,073,709,551,615"},
      {"BigNegative", F::ftLargeint, QVariant(qint64(-123456789012345678LL)),
       "-123,456,789,012,345,678"},
      {"Int", F::ftInteger, QVariant(1000000), "1,000,000"},
      {"Small", F::ftSmallint, QVariant(-5), "-5"},
      {"Float", F::ftFloat, QVariant(1234.5), "1,234.50"},
      {"Currency", F::ftCurrency, QVariant(12.5), "$12.50"},
      {"Bcd", F::ftBCD, QVariant(3.14159), "3.14"},
      {"BoolTrue", F::ftBoolean, QVariant(true), "yes"},
      {"BoolFalse", F::ftBoolean, QVariant(false), "false"},
      {"BoolNull", F::ftBoolean, QVariant(), "N/A"},
      {"DateNull", F::ftDate, QVariant(), "N/A"},
      {"Date", F::ftDate, QVariant(QDate(2026, 12, 21)), "2026.12.21"},
      {"Time", F::ftTime, QVariant(QTime(13, 44, 5)), "13-44-05"},
      {"Stamp", F::ftDateTime, QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
       "02.01.2026 03-04-05"},
      {"Text", F::ftWideString, QVariant(QStringLiteral("Ωμέγα \"x\"")), "Ωμέγα \"x\""},
      {"EmptyText", F::ftString, QVariant(QString("")), ""},
      {"Blob", F::ftBlob, QVariant(blob), QString::fromLatin1(blob.toBase64())},
      {"EmptyBlob", F::ftBlob, QVariant(QByteArray("")), ""},
      {"Bytes", F::ftVarBytes, QVariant(QByteArray("\x00\x01\xff", 3)), "AAH/"},
  };
  MemoryDataSet ds;
  QVariantList row;
  // All cases share a single row with one column each, so one run covers every type.
  for (const ValueCase &c : cases) {
    ds.AddField(QString::fromUtf8(c.name), c.type, 20);
    row << c.value;
  }
  ds.AppendRow(row);

  TOutfeed4FormatText exporter;
  exporter.SetDataSet(&ds);
  TOutfeedFormats *f = exporter.Formats();
  // The spaces around the text are deliberate: they have to be gone both in the exported cells and
  // when the setting is read back at the end.
  f->SetNULLString(QStringLiteral("  N/A "));
  f->SetBooleanTrue(QStringLiteral("yes"));
  f->SetDateFormat(QStringLiteral("yyyy/mm/dd"));
  f->SetTimeFormat(QStringLiteral("hh:nn:ss"));
  f->SetDateTimeFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
  // The slash and colon in the masks stand for the separators set here, so yyyy/mm/dd gives
  // 2026.12.21 and hh:nn:ss gives 13-44-05.
  f->SetDateSeparator(u'.');
  f->SetTimeSeparator(u'-');

  const std::vector<QStringList> rows = ExportedRows(exporter);
  // Both sizes are asserted, not just expected, because the loop below indexes the row by case
  // number.
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), static_cast<qsizetype>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(rows[0][i], cases[i].expected) << cases[i].name;
  // Column 17 is the 300-byte blob; adding or removing a case before it means changing this index.
  EXPECT_FALSE(rows[0][17].contains(u'\n'));
  EXPECT_EQ(f->NULLString(), QStringLiteral("N/A"));
}

// A day is written by the date format with its own year, month and day and
// its day of the week, at the ends of the calendar and about day 0
// (1899-12-30) alike; a date letter's time of day is midnight.
TEST(GetColumnValue, WritesEveryDayByTheDateFormat) {
  // The texts of each format below follow the order of these days. 1899-12-29 is day -1, so the
  // negative side of the day count is covered as well.
  const QDate days[] = {QDate(1, 1, 1),      QDate(1899, 12, 29), QDate(1899, 12, 30),
                        QDate(1899, 12, 31), QDate(1900, 3, 1),   QDate(2000, 2, 29),
                        QDate(2024, 12, 31), QDate(9999, 12, 31)};
  struct FormatCase {
    const char *format;
    QStringList texts;
  };
  // Small years test the padding: year 1 is 0001 under yyyy and 01 under yy, while 1900 is 00. The
  // dash replaces only the slashes of a mask; spaces and the comma are copied as they stand.
  const FormatCase cases[] = {
      {"dddd d mmmm yyyy",
       {"Monday 1 January 0001", "Friday 29 December 1899", "Saturday 30 December 1899",
        "Sunday 31 December 1899", "Thursday 1 March 1900", "Tuesday 29 February 2000",
        "Tuesday 31 December 2024", "Friday 31 December 9999"}},
      {"yy/m/d ddd",
       {"01-1-1 Mon", "99-12-29 Fri", "99-12-30 Sat", "99-12-31 Sun", "00-3-1 Thu", "00-2-29 Tue",
        "24-12-31 Tue", "99-12-31 Fri"}},
      {"dd/mm/yyyy hh:nn:ss",
       {"01-01-0001 00:00:00", "29-12-1899 00:00:00", "30-12-1899 00:00:00", "31-12-1899 00:00:00",
        "01-03-1900 00:00:00", "29-02-2000 00:00:00", "31-12-2024 00:00:00",
        "31-12-9999 00:00:00"}},
      {"mmm d, yyyy",
       {"Jan 1, 0001", "Dec 29, 1899", "Dec 30, 1899", "Dec 31, 1899", "Mar 1, 1900",
        "Feb 29, 2000", "Dec 31, 2024", "Dec 31, 9999"}},
  };
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("D"), TOutfeedFieldType::ftDate);
  for (const QDate &day : days)
    ds.AppendRow({day});
  for (const FormatCase &c : cases) {
    SCOPED_TRACE(c.format);
    TOutfeed4FormatText exporter;
    exporter.SetDataSet(&ds);
    exporter.Formats()->SetDateFormat(QString::fromLatin1(c.format));
    exporter.Formats()->SetDateSeparator(u'-');
    QStringList texts;
    for (const QStringList &row : ExportedRows(exporter))
      texts << row.value(0);
    // Comparing the joined list also catches a missing or extra row, and a failure shows all the
    // days at once.
    EXPECT_EQ(texts.join(u'|').toStdString(), c.texts.join(u'|').toStdString());
  }
}

// One exporter run again after its separators or formats changed: each run
// writes its dates and times by its own settings, the days met in the run
// before included.
TEST(GetColumnValue, EachRunWritesByTheSettingsItStartsWith) {
  // 2024-02-29 is in both columns, as a date in the first row and as a date-time in the second. A
  // day's text carried over from the other column or from an earlier run would therefore show up.
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("D"), TOutfeedFieldType::ftDate);
  ds.AddField(QStringLiteral("S"), TOutfeedFieldType::ftDateTime);
  ds.AppendRow({QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 1), QTime(13, 4, 5))});
  ds.AppendRow({QDate(1999, 12, 31), QDateTime(QDate(2024, 2, 29), QTime(0, 0, 7))});
  TOutfeed4FormatText exporter;
  exporter.SetDataSet(&ds);
  TOutfeedFormats *f = exporter.Formats();
  // One step of the sequence. Change is applied to the settings the steps before it left, and
  // Texts holds the rows joined by a bar, their columns by a semicolon.
  struct Run {
    const char *Name;
    std::function<void()> Change;
    const char *Texts;
  };
  // The steps build on each other and can't be reordered. Those between the first and the last
  // change one setting each, so a wrong text points to that setting. The step that copies the date
  // format reads it when it runs, when it is already "d mmm yy", so the date-time column loses its
  // time and 2024-03-01 becomes 1 Mar 24.
  const Run runs[] = {
      {"first",
       [&] {
         f->SetDateFormat(QStringLiteral("dd/mm/yyyy"));
         f->SetDateTimeFormat(QStringLiteral("yyyy/mm/dd hh:nn:ss"));
         f->SetDateSeparator(u'-');
         f->SetTimeSeparator(u':');
       },
       "29-02-2024;2024-03-01 13:04:05|31-12-1999;2024-02-29 00:00:07"},
      {"date separator", [&] { f->SetDateSeparator(u'.'); },
       "29.02.2024;2024.03.01 13:04:05|31.12.1999;2024.02.29 00:00:07"},
      {"time separator", [&] { f->SetTimeSeparator(u'h'); },
       "29.02.2024;2024.03.01 13h04h05|31.12.1999;2024.02.29 00h00h07"},
      {"date format", [&] { f->SetDateFormat(QStringLiteral("d mmm yy")); },
       "29 Feb 24;2024.03.01 13h04h05|31 Dec 99;2024.02.29 00h00h07"},
      {"date-time format of the same text", [&] { f->SetDateTimeFormat(f->DateFormat()); },
       "29 Feb 24;1 Mar 24|31 Dec 99;29 Feb 24"},
      {"as the first",
       [&] {
         // Puts back all four settings of the first step, so the texts have to equal the first
         // ones exactly, with nothing left from the runs between.
         f->SetDateFormat(QStringLiteral("dd/mm/yyyy"));
         f->SetDateTimeFormat(QStringLiteral("yyyy/mm/dd hh:nn:ss"));
         f->SetDateSeparator(u'-');
         f->SetTimeSeparator(u':');
       },
       "29-02-2024;2024-03-01 13:04:05|31-12-1999;2024-02-29 00:00:07"},
  };
  for (const Run &run : runs) {
    SCOPED_TRACE(run.Name);
    run.Change();
    QStringList rows;
    for (const QStringList &row : ExportedRows(exporter))
      rows << row.join(u';');
    EXPECT_EQ(rows.join(u'|').toStdString(), run.Texts);
  }
}

// Without this setting the integer would be grouped as 1,000,000; with it, neither separators nor
// fixed decimals are applied.
TEST(GetColumnValue, KeepsTheOriginalFormatWhenAsked) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("F"), TOutfeedFieldType::ftFloat);
  ds.AddField(QStringLiteral("I"), TOutfeedFieldType::ftInteger);
  ds.AppendRow({1234567.25, 1000000});
  TOutfeed4FormatText exporter;
  exporter.SetDataSet(&ds);
  exporter.Formats()->SetKeepOriginalFormat(true);
  const auto rows = ExportedRows(exporter);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], QStringList({QStringLiteral("1234567.25"), QStringLiteral("1000000")}));
}

TEST(GetColumnValue, FormatsWithTheRunSeparatorsAndLeavesOthersAlone) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("F"), TOutfeedFieldType::ftFloat);
  ds.AppendRow({1234.5});
  TOutfeed4FormatText exporter;
  exporter.SetDataSet(&ds);
  exporter.Formats()->SetDecimalSeparator(u',');
  exporter.Formats()->SetThousandSeparator(u' ');
  // Taken before the run, to compare with the values seen during it and after it.
  const QChar decimalBefore = FormatSettings.DecimalSeparator;
  const QChar thousandBefore = FormatSettings.ThousandSeparator;
  QString seenDuringRun;
  // Looks at the global settings while the export is under way, which a check after the run could
  // not do if they were changed and then restored. If the event never fired, the text would stay
  // empty and the comparison below would fail.
  exporter.OnExportedRecord = [&](TOutfeed4 *, int) {
    seenDuringRun = QString(FormatSettings.DecimalSeparator) + FormatSettings.ThousandSeparator;
  };
  const auto rows = ExportedRows(exporter);
  EXPECT_EQ(rows[0][0], QStringLiteral("1 234,50"));
  // The process-wide settings never change, not even during the run.
  EXPECT_EQ(seenDuringRun, QString(decimalBefore) + thousandBefore);
  EXPECT_EQ(FormatSettings.DecimalSeparator, decimalBefore);
  EXPECT_EQ(FormatSettings.ThousandSeparator, thousandBefore);
}

// The boolean words are passed in lower case and "TRUE" still matches, so case is ignored.
// 2147483648 is one more than a 32-bit integer holds and moves to the bigint type. An exponent
// makes a float even of a whole number, and "1,5" is neither a float nor a grouped integer. The
// dates are month first, as 21 can't be a month.
TEST(GuessColType, TellsTheKindOfATextValue) {
  const TOutfeedFormatSettings fs = TOutfeedFormatSettings::System();
  const struct {
    const char *text;
    TOutfeedColType type;
  } cases[] = {
      {"", ectString},
      {"TRUE", ectBoolean},
      {"false", ectBoolean},
      {"42", ectInteger},
      {"-2147483648", ectInteger},
      {"2147483648", ectBigint},
      {"1.5", ectFloat},
      {"1e10", ectFloat},
      {"10:30", ectTime},
      {"12/21/2026", ectDate},
      {"12/21/2026 10:30", ectDateTime},
      {"abc", ectString},
      {"1,5", ectString},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GuessColType(QString::fromUtf8(c.text), QStringLiteral("true"),
                           QStringLiteral("false"), fs),
              c.type)
        << c.text;
}

// The expected widths add up from the longest unsigned values of 8, 4 and 2 bytes: 20 digits, 6
// group separators and 3 places for ".00" make 29; 10 digits and 3 separators make 13; 65535 alone
// takes 5.
TEST(NumericDisplayWidth, CountsDigitsGroupsAndDecimals) {
  EXPECT_EQ(NumericDisplayWidth(8, QStringLiteral("#,###,##0.00")), 29);
  EXPECT_EQ(NumericDisplayWidth(4, QStringLiteral("#,###,##0")), 13);
  EXPECT_EQ(NumericDisplayWidth(2, QStringLiteral("0")), 5);
}

TEST(ExportHelpers, ConvertCharCodesNamesAndLiterals) {
  // A hash sign introduces a decimal code. Text of several characters without it, like empty text,
  // yields 0. In the other direction a control code gets the hash form and a printable one is
  // written as itself.
  EXPECT_EQ(TextToCharCode(QStringLiteral("#9")), 9);
  EXPECT_EQ(TextToCharCode(QStringLiteral(",")), 44);
  EXPECT_EQ(TextToCharCode(QStringLiteral("ab")), 0);
  EXPECT_EQ(TextToCharCode(QString()), 0);
  EXPECT_EQ(CharCodeToText(9), QStringLiteral("#9"));
  EXPECT_EQ(CharCodeToText(44), QStringLiteral(","));
  EXPECT_EQ(CharCodeToText(0), QStringLiteral("#0"));
  // A dot is 1/72 inch: 612 / 72 = 8.5 inches, and 210 mm / 25.4 * 72 = 595.28, rounded to 595.
  EXPECT_DOUBLE_EQ(DotsToUnits(unInch, 612), 8.5);
  EXPECT_EQ(UnitsToDots(unMillimeter, 210), 595);
  // The length is given because the data starts with a zero byte, where a plain C string would
  // end.
  TBytesStream bytes(QByteArray("\x00\xff", 2));
  EXPECT_EQ(StreamToHexLiteral(&bytes, QStringLiteral("X'"), QStringLiteral("'"), 100),
            QStringLiteral("X'00FF'"));
  EXPECT_EQ(EscapeSQLText(QStringLiteral("a\nb'c")), QStringLiteral("a\\nb''c"));
  // The number goes before the last extension only, and the third argument is the least number of
  // digits: 7 with 3 becomes 007, while 12 with 1 keeps both digits.
  EXPECT_EQ(AddNumberToFileName(QStringLiteral("a.pdf"), 12, 1), QStringLiteral("a12.pdf"));
  EXPECT_EQ(AddNumberToFileName(QStringLiteral("report.pdf.pdf"), 2, 2),
            QStringLiteral("report.pdf02.pdf"));
  EXPECT_EQ(AddNumberToFileName(QStringLiteral("page.html"), 7, 3), QStringLiteral("page007.html"));
  EXPECT_EQ(ReplaceWideText(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-"),
                            rfReplaceAll | rfIgnoreCase),
            QStringLiteral("a-b-c"));
  EXPECT_EQ(WideQuote(QStringLiteral("a\"b"), u'"'), QStringLiteral("\"a\"\"b\""));
  EXPECT_EQ(WideQuote(QString(), u'"'), QStringLiteral("\"\""));
  // Each of the three inner quotes is doubled and one pair is put around the whole, giving five
  // quotes, the x and three more.
  EXPECT_EQ(WideQuote(QStringLiteral("\"\"x\""), u'"'), QStringLiteral("\"\"\"\"\"x\"\"\""));
  EXPECT_EQ(WideQuote(QStringLiteral("'\U0001F600'"), u'\''), QStringLiteral("'''\U0001F600'''"));
  QString row = QStringLiteral("1,");
  // Appending has to keep what the row already holds, here the first field and its comma.
  AppendWideQuoted(row, u"b\"", u'"');
  EXPECT_EQ(row, QStringLiteral("1,\"b\"\"\""));
  // The control character 1 is left out of the result, as XML 1.0 does not allow it even as a
  // reference.
  EXPECT_EQ(EscapeXmlText(QStringLiteral("<a&'\">\x01"), true),
            QStringLiteral("&lt;a&amp;&#39;&quot;&gt;"));
}

// The same character can have different bytes in different code pages, so the page number decides.
// A character the page lacks becomes a question mark, while an unknown page number throws.
TEST(WideToCodePage, ConvertsToWindowsCodePages) {
  EXPECT_EQ(WideToCodePage(QStringLiteral("ä"), 437), QByteArray("\x84"));
  EXPECT_EQ(WideToCodePage(QStringLiteral("€"), 1252), QByteArray("\x80"));
  EXPECT_EQ(WideToCodePage(QStringLiteral("Ω"), 1252), QByteArray("?"));
  EXPECT_THROW(WideToCodePage(QStringLiteral("x"), 12345), EOutfeedError);
}

} // namespace

#include "exportlib/core/Outfeed4MSOfficeCommon.h"

namespace {

// Values with no name to write, such as no highlight or an unknown picture kind, give an empty
// string. Names need not match their enumerators: the middle vertical alignment is written as
// "center".
TEST(ExportHelpers, NameOfficeStylesAndPictureKinds) {
  EXPECT_EQ(HighlightColorName(hcNone), QString());
  EXPECT_EQ(HighlightColorName(hcDarkYellow), QStringLiteral("darkYellow"));
  EXPECT_EQ(HighlightColorName(hcBlack), QStringLiteral("black"));
  EXPECT_EQ(CellAlignmentName(caCenter), QStringLiteral("center"));
  EXPECT_EQ(CellAlignmentName(caJustify), QString());
  EXPECT_EQ(CellVerticalAlignmentName(cvaMiddle), QStringLiteral("center"));
  EXPECT_EQ(XlsxBorderStyleName(xbsMediumDashDotDot), QStringLiteral("mediumDashDotDot"));
  EXPECT_EQ(DocxBorderStyleName(dbsEngrave3D), QStringLiteral("engrave3D"));
  EXPECT_EQ(ColorToHexRGB(0x0000FF), QStringLiteral("FF0000")); // red in the low byte
  EXPECT_EQ(PictureKindToExt(iptJpeg), QStringLiteral("jpeg"));
  EXPECT_EQ(PictureKindToExt(iptUnknown), QString());
  // The picture kind is told from the leading bytes of the data alone, so short, empty or plain
  // text input has to end as unknown.
  EXPECT_EQ(DetectPictureKind(QByteArray("\x89PNG\r\n\x1a\n....", 12)), iptPng);
  EXPECT_EQ(DetectPictureKind(QByteArray("GIF89a...")), iptGif);
  EXPECT_EQ(DetectPictureKind(QByteArray("\xFF\xD8\xFF\xE0")), iptJpeg);
  EXPECT_EQ(DetectPictureKind(QByteArray()), iptUnknown);
  EXPECT_EQ(DetectPictureKind(QByteArray("plain text")), iptUnknown);
}

} // namespace
