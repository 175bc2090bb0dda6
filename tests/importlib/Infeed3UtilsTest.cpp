/*
 * Pins down the conversion helpers around the importer: dates, character codes, Base64 and hex,
 * charsets, text operations, messages, a hash table and field categories. The larger tests walk a
 * table of literal inputs with their expected results; the others call a helper directly. Dates
 * travel as a double that counts days, and Dt turns it into a calendar value for comparison. The
 * tests are independent of one another except for the message hook, which is shared by the process
 * and has to be put back by the test that sets it.
 */
#include "importlib/Infeed3HashTable.h"
#include "importlib/Infeed3Utils.h"
#include "importlib/InfeedLocale.h"
#include "platform/rtl/SysUtils.h"

#include "tests/importlib/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

namespace {

// The number counts days from 30 December 1899, with the time as a fraction: 44270.5 is noon on 15
// March 2021. The result is in UTC, so the expected values are written in UTC too.
QDateTime Dt(double Value) {
  return ImportDateTimeToQDateTime(Value);
}

// Day-first settings with a decimal comma. The slashes in the short date mask stand for the date
// separator, so the texts to read look like 15.03.2021.
TInfeedFormatSettings DmySettings() {
  TInfeedFormatSettings s;
  s.DecimalSeparator = QLatin1Char(',');
  s.ThousandSeparator = QLatin1Char(' ');
  s.DateSeparator = QLatin1Char('.');
  s.TimeSeparator = QLatin1Char(':');
  s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  s.LongDateFormat = QStringLiteral("dd mmmm yyyy");
  s.ShortTimeFormat = QStringLiteral("hh:nn");
  s.LongTimeFormat = QStringLiteral("hh:nn:ss");
  return s;
}

} // namespace

TEST(Infeed3Utils, ParsesDatesByMask) {
  struct Case {
    const char *value;
    const char *mask;
    QDateTime expected; // invalid: the parse gives 0
  };
  // A time without a date falls on day zero, 30 December 1899. Two-digit years land in two
  // centuries: 99 gives 1999 and 05 gives 2005. A year alone is not enough for a date and fails.
  const Case cases[] = {
      {"2021-03-15", "yyyy-mm-dd", QDateTime(QDate(2021, 3, 15), QTime(0, 0), Qt::UTC)},
      {"15 March 2021", "dd mmmm yyyy", QDateTime(QDate(2021, 3, 15), QTime(0, 0), Qt::UTC)},
      {"15 Mar 2021", "dd mmm yyyy", QDateTime(QDate(2021, 3, 15), QTime(0, 0), Qt::UTC)},
      {"07:05 PM", "hh:nn AM/PM", QDateTime(QDate(1899, 12, 30), QTime(19, 5), Qt::UTC)},
      {"12:30 AM", "hh:nn AM/PM", QDateTime(QDate(1899, 12, 30), QTime(0, 30), Qt::UTC)},
      {"31/12/99", "dd/mm/yy", QDateTime(QDate(1999, 12, 31), QTime(0, 0), Qt::UTC)},
      {"01/02/05", "dd/mm/yy", QDateTime(QDate(2005, 2, 1), QTime(0, 0), Qt::UTC)},
      {"2020-01-02T03:04:05", "yyyy-mm-ddThh:nn:ss",
       QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)},
      {"2020-01-02 03:04:05.250", "yyyy-mm-dd hh:nn:ss.zzz",
       QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 250), Qt::UTC)},
      // A one-letter tag reads one or two digits: days from 10 on, two-digit
      // months and hours under the formats without leading zeros.
      {"29 Feb 2024", "d mmm yyyy", QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC)},
      {"2 Jan 2024", "d mmm yyyy", QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC)},
      {"5.11.2024", "d.m.yyyy", QDateTime(QDate(2024, 11, 5), QTime(0, 0), Qt::UTC)},
      {"31.1.2024 9:05", "d.m.yyyy h:nn", QDateTime(QDate(2024, 1, 31), QTime(9, 5), Qt::UTC)},
      {"1.1.2024 23:5:7", "d.m.yyyy h:n:s",
       QDateTime(QDate(2024, 1, 1), QTime(23, 5, 7), Qt::UTC)},
      // The month piece "3-" reads as 3; then "-" does not match "1".
      {"2021-3-15", "yyyy-mm-dd", QDateTime()},
      {"2021-02-30", "yyyy-mm-dd", QDateTime()},
      {"2021-00-10", "yyyy-mm-dd", QDateTime()},
      {"15 Foo 2021", "dd mmmm yyyy", QDateTime()},
      {"", "yyyy-mm-dd", QDateTime()},
      {"2021", "yyyy", QDateTime()},
      // A millisecond tag meeting at most one character never hangs.
      {"10:11:12.5", "hh:nn:ss.zzz", QDateTime()},
      {"10:11:12.", "hh:nn:ss.zzz", QDateTime()},
  };
  for (const Case &c : cases) {
    const double value =
        ParseDateTimeByFormat(QString::fromUtf8(c.value), QString::fromUtf8(c.mask));
    // Failure is reported as 0, which is also midnight of day zero, so a caller cannot tell these
    // two apart by the result.
    if (!c.expected.isValid())
      EXPECT_EQ(value, 0) << c.value << " / " << c.mask;
    else
      EXPECT_EQ(Dt(value), c.expected) << c.value << " / " << c.mask;
  }
}

// The texts go from the run's own format to more general ones: date, date with time, ISO form,
// then a plain day number.
TEST(Infeed3Utils, TriesDateTimeTextsInOrder) {
  const TInfeedFormatSettings s = DmySettings();
  // The starting value is neither 0 nor a date used below, so a call that leaves the result alone
  // would be noticed.
  double dt = -1;
  ASSERT_TRUE(TryParseImportDateTime(QStringLiteral("15.03.2021"), dt, s));
  EXPECT_EQ(Dt(dt), QDateTime(QDate(2021, 3, 15), QTime(0, 0), Qt::UTC));
  ASSERT_TRUE(TryParseImportDateTime(QStringLiteral("15.03.2021 13:45:10"), dt, s));
  EXPECT_EQ(Dt(dt), QDateTime(QDate(2021, 3, 15), QTime(13, 45, 10), Qt::UTC));
  // A no-break space stands for a blank.
  ASSERT_TRUE(TryParseImportDateTime(QStringLiteral("15.03.2021\u00A013:45"), dt, s));
  EXPECT_EQ(Dt(dt), QDateTime(QDate(2021, 3, 15), QTime(13, 45), Qt::UTC));
  // ISO with T when nothing else reads it.
  ASSERT_TRUE(TryParseImportDateTime(QStringLiteral("2021-03-15T10:20:30"), dt, s));
  EXPECT_EQ(Dt(dt), QDateTime(QDate(2021, 3, 15), QTime(10, 20, 30), Qt::UTC));
  // A serial number, with the run's decimal comma.
  ASSERT_TRUE(TryParseImportDateTime(QStringLiteral("44270,5"), dt, s));
  EXPECT_DOUBLE_EQ(dt, 44270.5);
  // A date of the short date format with its time after it keeps the time.
  TInfeedFormatSettings named = s;
  // Here the date itself contains blanks, the same character that precedes the time. In "29 Feb
  // 2024 13:45:59" the first blank therefore does not end the date.
  named.ShortDateFormat = QStringLiteral("d MMM yyyy");
  named.DateSeparator = u' ';
  const struct {
    const char *Text;
    QDateTime Expected;
  } named_cases[] = {
      {"29 Feb 2024 13:45:59", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 59), Qt::UTC)},
      {"1 Jan 1970 00:00:00", QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)},
      {"31 Dec 9999 23:59:59.5", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 500), Qt::UTC)},
      {"3 Mar 2021 7:05", QDateTime(QDate(2021, 3, 3), QTime(7, 5), Qt::UTC)},
      {"29 Feb 2024", QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC)},
  };
  for (const auto &c : named_cases) {
    ASSERT_TRUE(TryParseImportDateTime(QString::fromLatin1(c.Text), dt, named)) << c.Text;
    EXPECT_EQ(Dt(dt), c.Expected) << c.Text;
  }
  // An hour of 25 makes the whole text fail; the valid date in front of it is not accepted on its
  // own.
  EXPECT_FALSE(TryParseImportDateTime(QStringLiteral("29 Feb 2024 25:00:00"), dt, named));
  // The variable is set to 7 first, to show that a failed call resets it to 0 and does not keep
  // the old value.
  dt = 7;
  EXPECT_FALSE(TryParseImportDateTime(QStringLiteral("not a date"), dt, s));
  EXPECT_EQ(dt, 0);
}

// Files of other programs hold ISO dates: they read in every date format
// setting, the wizard's default "d MMM yyyy" among them.
TEST(Infeed3Utils, ReadsIsoDatesAndTimesInEveryDateFormat) {
  // The formats include month-first, two-digit-year and dash-separated ones, where an ISO text
  // could most easily be taken for something else.
  const struct {
    const char *Format;
    char Separator;
  } formats[] = {{"d MMM yyyy", ' '}, {"dd/mm/yyyy", '.'}, {"mm/dd/yyyy", '/'},
                 {"dd-mm-yy", '-'},   {"yyyy.mm.dd", '.'}, {"d.m.yyyy", '.'}};
  // Fractions are read as parts of a second, so .25 gives 250 ms. A zone at the end is accepted
  // but not applied: 23:59:59+02:00 stays 23:59:59.
  const struct {
    const char *Text;
    QDateTime Expected;
  } texts[] = {
      {"2024-02-29", QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC)},
      {"2024-02-29 13:45", QDateTime(QDate(2024, 2, 29), QTime(13, 45), Qt::UTC)},
      {"2024-02-29T13:45:10", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10), Qt::UTC)},
      {"2024-02-29T13:45:10.25Z", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 250), Qt::UTC)},
      {"1999-12-31 23:59:59+02:00", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC)},
  };
  for (const auto &f : formats) {
    // The settings are rebuilt for each format, and only the short date mask and its separator
    // differ between the rounds.
    TInfeedFormatSettings s = DmySettings();
    s.ShortDateFormat = QString::fromLatin1(f.Format);
    s.DateSeparator = QLatin1Char(f.Separator);
    for (const auto &t : texts) {
      double dt = 0;
      ASSERT_TRUE(TryParseImportDateTime(QString::fromLatin1(t.Text), dt, s))
          << t.Text << " in " << f.Format;
      EXPECT_EQ(Dt(dt), t.Expected) << t.Text << " in " << f.Format;
    }
  }
  double dt = 0;
  ASSERT_TRUE(TryParseIsoDateTime(QStringLiteral("07:08:09"), dt));
  EXPECT_EQ(Dt(dt), QDateTime(QDate(1899, 12, 30), QTime(7, 8, 9), Qt::UTC));
  // The refused texts cover a leap day in a common year, month 13, hour 25, a one-digit month, a
  // trailing letter and an all-zero date. The ISO reader is strict and does not repair any of
  // them.
  for (const char *wrong : {"2023-02-29", "2024-13-01", "2024-02-29T25:00", "2024-2-29",
                            "2024-02-29x", "0000-00-00"})
    EXPECT_FALSE(TryParseIsoDateTime(QString::fromLatin1(wrong), dt)) << wrong;
}

TEST(Infeed3Utils, ConvertsCharacterCodes) {
  // Control characters, the blank and codes above ASCII are written as # with the number, because
  // they would be unreadable in a settings field; a visible character such as the semicolon stands
  // for itself.
  EXPECT_EQ(CharCodeToText(9), QStringLiteral("#9"));
  EXPECT_EQ(CharCodeToText(32), QStringLiteral("#32"));
  EXPECT_EQ(CharCodeToText(0), QStringLiteral("#0"));
  EXPECT_EQ(CharCodeToText(';'), QStringLiteral(";"));
  EXPECT_EQ(CharCodeToText(200), QStringLiteral("#200"));
  EXPECT_EQ(TextToCharCodeDef(QStringLiteral("#59"), 7), 59);
  EXPECT_EQ(TextToCharCodeDef(QStringLiteral("ab"), 7), 7);
  EXPECT_EQ(TextToCharCodeDef(QString(), 7), 7);
  EXPECT_EQ(TextToCharCodeDef(QStringLiteral(";"), 7), 59);
  // The default 7 applies to an empty text or one of several characters without #. Once the # is
  // there, a bad number gives 0 and not the default.
  EXPECT_EQ(TextToCharCodeDef(QStringLiteral("#x"), 7), 0);
  EXPECT_EQ(TextToAnsiCharDef(QStringLiteral("#9"), ','), '\t');
  EXPECT_EQ(TextToAnsiCharDef(QString(), ','), ',');
}

// Letters count like digits from 1 to 26: AB is 1*26 + 2 = 28, and AAA is 676 + 26 + 1 = 703. Four
// letters or none give 0, which is no valid column.
TEST(Infeed3Utils, ComputesColumnNumbersAndTabs) {
  EXPECT_EQ(ColLettersToNumber(QStringLiteral("A")), 1);
  EXPECT_EQ(ColLettersToNumber(QStringLiteral("Z")), 26);
  EXPECT_EQ(ColLettersToNumber(QStringLiteral("AA")), 27);
  EXPECT_EQ(ColLettersToNumber(QStringLiteral("AB")), 28);
  EXPECT_EQ(ColLettersToNumber(QStringLiteral("AAA")), 703);
  EXPECT_EQ(ColLettersToNumber(QStringLiteral("ABCD")), 0);
  EXPECT_EQ(ColLettersToNumber(QString()), 0);

  // Tab stops lie every 8 columns, so the width of a tab depends on where it stands: 8 blanks at
  // the start of the line, but a single one after 7 or 15 characters.
  QString t = QStringLiteral("\tx");
  ExpandTabs(t);
  EXPECT_EQ(t, QString(8, QLatin1Char(' ')) + QLatin1Char('x'));
  t = QStringLiteral("1234567\tx");
  ExpandTabs(t);
  EXPECT_EQ(t, QStringLiteral("1234567 x"));
  t = QStringLiteral("123456789012345\tx");
  ExpandTabs(t);
  EXPECT_EQ(t, QStringLiteral("123456789012345 x"));
}

TEST(Infeed3Utils, ConvertsHexAndBase64) {
  // The text starts as x so that a result left over from before cannot pass for a new one; a
  // failed conversion has to empty it.
  QString text = QStringLiteral("x");
  EXPECT_TRUE(HexTextToStr(QStringLiteral("4142"), text));
  EXPECT_EQ(text, QStringLiteral("AB"));
  EXPECT_TRUE(HexTextToStr(QStringLiteral("e9Ff"), text));
  EXPECT_EQ(text, QString::fromUtf8("\u00e9\u00ff"));
  // These are an odd number of digits, a letter outside the hex range, and two signs that a
  // general number parser might accept.
  for (const char *bad : {"414", "4G", "-1", "+1"}) {
    text = QStringLiteral("x");
    EXPECT_FALSE(HexTextToStr(QString::fromLatin1(bad), text)) << bad;
    EXPECT_TRUE(text.isEmpty());
  }
  EXPECT_EQ(StrToHexText(QStringLiteral(" ")), QStringLiteral("20"));
  EXPECT_EQ(StrToHexText(QString::fromUtf8("\u00e9\n")), QStringLiteral("e90a"));

  EXPECT_EQ(Base64EncodeText(QStringLiteral("Hello")), QStringLiteral("SGVsbG8="));
  EXPECT_EQ(Base64DecodeText(QStringLiteral("SGVsbG8=")), QStringLiteral("Hello"));
  // The ANSI code page holds the euro sign at 0x80.
  EXPECT_EQ(Base64DecodeText(Base64EncodeText(QString::fromUtf8("5 \u20ac"))),
            QString::fromUtf8("5 \u20ac"));
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("b.bin")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The length is given because the data begins with a zero byte, where a plain string would end.
  // The bytes 00 01 FF split into the six-bit values 0, 0, 7 and 63, which are A, A, H and / in
  // Base64.
  f.write(QByteArray("\x00\x01\xff", 3));
  // The file is closed before it is read back, so that buffered bytes have reached the disk.
  f.close();
  EXPECT_EQ(FileToBase64Text(f.fileName()), QStringLiteral("AAH/"));
}

TEST(Infeed3Utils, MapsCharsetsToCodePages) {
  using Z = TZfdCharsetType;
  // This one follows the machine, so it is compared with the system's own answer and not with a
  // fixed number.
  EXPECT_EQ(CharsetCodePage(Z::ctWinDefined), GetSystemAnsiCodePage());
  EXPECT_EQ(CharsetCodePage(Z::ctLatin1), 1252);
  // The value -1 means that there is no code page for the set, and callers have to test for it
  // before converting.
  EXPECT_EQ(CharsetCodePage(Z::ctArmscii8), -1);
  EXPECT_EQ(CharsetCodePage(Z::ctLatin2), 870);
  EXPECT_EQ(CharsetCodePage(Z::ctLatin5), 1026);
  EXPECT_EQ(CharsetCodePage(Z::ctUtf8), 65001);
  EXPECT_EQ(CharsetCodePage(Z::ctLatin9), 28599);
  EXPECT_EQ(CharsetCodePage(Z::ctLatin13), 28594);
  EXPECT_EQ(CharsetCodePage(Z::ctEUC), 949);
  EXPECT_EQ(CharsetCodePage(Z::ctGBK), 936);
  EXPECT_EQ(CharsetCodePage(Z::ctCp943), 943);
  EXPECT_EQ(ZfdCharsetTypeCount, 68);
  // Sources are decoded by the character set of the same name.
  EXPECT_EQ(ZfdCharsetToEncoding(Z::ctWinDefined), ctUndefined);
  // Starts at 1 because the system default, checked just above, has no encoding of its own. Each
  // further charset must have one, so a new entry without a mapping fails here.
  for (int i = 1; i < ZfdCharsetTypeCount; ++i) {
    const TCharsetType e = ZfdCharsetToEncoding(static_cast<Z>(i));
    EXPECT_NE(e, ctUndefined) << i;
  }
  // Names are compared because the charsets belong to two separate enumerations; a shifted mapping
  // could still yield some defined value and pass the loop above.
  EXPECT_EQ(GetEncodingName(ZfdCharsetToEncoding(Z::ctLatin2)), QStringLiteral("ctLatin2"));
  EXPECT_EQ(GetEncodingName(ZfdCharsetToEncoding(Z::ctGBK)), QStringLiteral("ctGBK"));
  EXPECT_EQ(GetEncodingName(ZfdCharsetToEncoding(Z::ctUtf32)), QStringLiteral("ctUtf32"));
  EXPECT_EQ(GetEncodingName(ZfdCharsetToEncoding(Z::ctLatin3)), QStringLiteral("ctLatin3"));
}

// A text's Unicode form by its mark or by its zero bytes; eight-bit text
// with a stray zero byte, and UTF-32 without a mark, show none.
TEST(Infeed3Utils, TellsTheUnicodeFormOfATextsFirstBytes) {
  using Z = TZfdCharsetType;
  QByteArray latin1 = "1;caf\xe9;2.5\n";
  latin1 = latin1.repeated(40);
  // One zero byte among 440 must not be taken for UTF-16, so a single hit is not enough evidence.
  latin1[7] = '\0';
  // Where an explicit length is given it keeps the zero bytes, at which a plain literal would end.
  // Some literals are split so that a following letter or digit is not read as part of the escape.
  const struct {
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one has to be
    // recognised first.
    QByteArray Head;
    Z Form;
    bool BigEndian;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "a",
       Z::ctUtf8, false},
      {"\xFF\xFE"
       "a\0",
       Z::ctUtf16, false},
      {"\xFE\xFF\0a", Z::ctUtf16, true},
      {QByteArray("\xFF\xFE\0\0a\0\0\0", 8), Z::ctUtf32, false},
      {QByteArray("\0\0\xFE\xFF\0\0\0a", 8), Z::ctUtf32, true},
      {QByteArray("1\0;\0\x1F\x04\n\0", 8), Z::ctUtf16, false},
      {QByteArray("\0"
                  "1\0;\x04\x1F\0\n",
                  8),
       Z::ctUtf16, true},
      {QByteArray("1\0\0\0;\0\0\0", 8), Z::ctWinDefined, false},
      {latin1, Z::ctWinDefined, false},
      {"plain", Z::ctWinDefined, false},
      {QByteArray(), Z::ctWinDefined, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Head.left(8).toHex().toStdString());
    // Starts as the opposite of the expected value, so a call that never sets the byte order
    // fails.
    bool be = !c.BigEndian;
    EXPECT_EQ(UnicodeFormOfText(c.Head, &be), c.Form);
    // The byte order has a meaning for two- and four-byte forms only, so it is not checked for the
    // others.
    if (c.Form == Z::ctUtf16 || c.Form == Z::ctUtf32) {
      EXPECT_EQ(be, c.BigEndian);
    }
  }
  // This function goes by the mark alone: zero bytes in the pattern of UTF-16 do not count for it.
  EXPECT_EQ(UnicodeMarkOfText(QByteArray("1\0;\0", 4)), Z::ctWinDefined);
}

TEST(Infeed3Utils, WideStringOperations) {
  // Positions count from 1, so 0 is free to mean not found; an empty search text also gives 0.
  EXPECT_EQ(WidePos(QStringLiteral("b"), QStringLiteral("abc")), 2);
  EXPECT_EQ(WidePos(QString(), QStringLiteral("abc")), 0);
  EXPECT_EQ(WidePos(QStringLiteral("x"), QString()), 0);
  EXPECT_EQ(WideReplaceText(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-"),
                            rfReplaceAll),
            QStringLiteral("aXb-c"));
  EXPECT_EQ(WideReplaceText(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-"),
                            rfReplaceAll | rfIgnoreCase),
            QStringLiteral("a-b-c"));
  // Without flags only the first match is replaced and case matters.
  EXPECT_EQ(WideReplaceText(QStringLiteral("xx"), QStringLiteral("x"), QStringLiteral("y"), 0),
            QStringLiteral("yx"));
  // An empty search text has to leave the input as it is, since it would otherwise match at every
  // position.
  EXPECT_EQ(WideReplaceText(QStringLiteral("abc"), QString(), QStringLiteral("y"), rfReplaceAll),
            QStringLiteral("abc"));
  EXPECT_EQ(WideQuotedStr(QStringLiteral("a\"b"), QLatin1Char('"')), QStringLiteral("\"a\"\"b\""));
  EXPECT_EQ(RemoveQuotes(QStringLiteral("[x]"), QStringLiteral("["), QStringLiteral("]")),
            QStringLiteral("x"));
  // The two marks are removed independently, so a text with only one of them loses that one.
  EXPECT_EQ(RemoveQuotes(QStringLiteral("[x"), QStringLiteral("["), QStringLiteral("]")),
            QStringLiteral("x"));
  EXPECT_EQ(RemoveQuotes(QStringLiteral("x]"), QStringLiteral("["), QStringLiteral("]")),
            QStringLiteral("x"));
  // UpperFirstWord raises the first letter of each word and keeps double blanks; UpperFirst raises
  // only the first letter of the text and lowers all the rest.
  EXPECT_EQ(UpperFirstWord(QStringLiteral("hello  big world")), QStringLiteral("Hello  Big World"));
  EXPECT_EQ(UpperFirst(QStringLiteral("hELLO wORLD")), QStringLiteral("Hello world"));
  EXPECT_EQ(UpperFirst(QString()), QString());
  EXPECT_EQ(Dequote(QStringLiteral("'x'"), QLatin1Char('\'')), QStringLiteral("x"));
  // A single quote character cannot be both opening and closing mark, so it stays.
  EXPECT_EQ(Dequote(QStringLiteral("'"), QLatin1Char('\'')), QStringLiteral("'"));
  EXPECT_EQ(DigitsOnly(QStringLiteral("a1-2b3")), QStringLiteral("123"));
  EXPECT_EQ(RemoveThousandSeparators(QStringLiteral("1 234 567"), DmySettings()),
            QStringLiteral("1234567"));
}

TEST(Infeed3Utils, FormatsMessageArguments) {
  EXPECT_EQ(WideFormatText(LoadInfeedString(InfeedMsg::CSVInvalidCharacter), {9}),
            QStringLiteral("Invalid character (HexCode = 00000009). Input file is invalid."));
  EXPECT_EQ(WideFormatText(LoadInfeedString(InfeedMsg::ErrorLine),
                           {QStringLiteral("10:00:00:000"), 3, QStringLiteral("bad")}),
            QStringLiteral("10:00:00:000 - Line 3: bad"));
  // A number before the colon picks the argument, counted from 0. The width 5 pads 42 on the left
  // and -3 pads on the right. The last item has no number and continues after the one used before
  // it, so it takes c.
  EXPECT_EQ(WideFormatText(QStringLiteral("%1:s %0:s %2:5d|%-3s|"),
                           {QStringLiteral("a"), QStringLiteral("b"), 42, QStringLiteral("c")}),
            QStringLiteral("b a    42|c  |"));
}

TEST(Infeed3Utils, LocaleHookOverridesTexts) {
  EXPECT_EQ(LoadInfeedString(InfeedMsg::MapIsEmpty), QStringLiteral("Map is empty"));
  // The hook is called with the message number and may overwrite the text; a message it leaves
  // alone, such as the one for null, keeps its built-in wording.
  TInfeedLocale::Instance().SetOnLocalize([](int id, QString &text) {
    if (id == InfeedMsg::MapIsEmpty)
      text = QStringLiteral("Karte ist leer");
  });
  EXPECT_EQ(LoadInfeedString(InfeedMsg::MapIsEmpty), QStringLiteral("Karte ist leer"));
  EXPECT_EQ(LoadInfeedString(InfeedMsg::NullValue), QStringLiteral("Null"));
  // The locale object is shared, so a hook left in place would change the texts that other tests
  // compare.
  TInfeedLocale::Instance().SetOnLocalize(nullptr);
  EXPECT_EQ(LoadInfeedString(InfeedMsg::MapIsEmpty), QStringLiteral("Map is empty"));
}

TEST(Infeed3Utils, HashTableRefusesDuplicatesAndMissingKeys) {
  TInfeedHashTable table(4);
  int object = 5;
  table.Add(QStringLiteral("a"), &object);
  // Keys differ by case, so this is a second entry. It also stores an integer where the first
  // entry stores a pointer.
  table.Add(QStringLiteral("A"), std::intptr_t(3));
  // A repeated key throws and does not replace; the next check shows that the first object is
  // still there.
  EXPECT_THROW(table.Add(QStringLiteral("a"), nullptr), EListError);
  EXPECT_EQ(table.GetValue(QStringLiteral("a")), &object);
  std::intptr_t index = 0;
  EXPECT_TRUE(table.TryGetValue(QStringLiteral("A"), index));
  EXPECT_EQ(index, 3);
  EXPECT_THROW(table.GetValue(QStringLiteral("b")), EListError);
  table.Remove(QStringLiteral("a"));
  void *p = nullptr;
  // The Try form reports a missing key by its result, where GetValue throws.
  EXPECT_FALSE(table.TryGetValue(QStringLiteral("a"), p));
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
}

TEST(Infeed3Utils, CategorisesFieldTypes) {
  using F = TInfeedFieldType;
  EXPECT_EQ(FieldTypeCategory(F::ftWideMemo), fcString);
  EXPECT_EQ(FieldTypeCategory(F::ftLargeint), fcInteger);
  EXPECT_EQ(FieldTypeCategory(F::ftBoolean), fcBoolean);
  EXPECT_EQ(FieldTypeCategory(F::ftFMTBcd), fcFloat);
  EXPECT_EQ(FieldTypeCategory(F::ftCurrency), fcCurrency);
  EXPECT_EQ(FieldTypeCategory(F::ftTimeStamp), fcDateTime);
  EXPECT_EQ(FieldTypeCategory(F::ftVarBytes), fcBytes);
  // A variant has no fixed kind of content, so it fits none of the categories.
  EXPECT_EQ(FieldTypeCategory(F::ftVariant), fcUnknown);
  EXPECT_TRUE(IsBinaryFieldType(F::ftBlob));
  // A memo is long text and not raw bytes, so it must not be treated like a blob.
  EXPECT_FALSE(IsBinaryFieldType(F::ftMemo));
}
