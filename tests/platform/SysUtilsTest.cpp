/*
 * Checks the conversions between values and text: Format, floating-point and integer parsing and
 * printing, locale settings, and small string and file name helpers. Most cases sit in tables or
 * short lists of input and expected text. Settings are passed in wherever a separator or currency
 * sign matters, so the results do not hang on the machine's locale. The Try functions report
 * failure by returning false, the Def functions return the given default, and the plain ones raise
 * EConvertError.
 */
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Starts from a copy of the invariant settings and swaps the two separators. Currency format 3
// puts the sign after the amount with a space, and negative format 8 does the same with a leading
// minus: "-2,00 EUR".
TFormatSettings CommaLocale() {
  TFormatSettings fs = TFormatSettings::Invariant();
  fs.DecimalSeparator = QLatin1Char(',');
  fs.ThousandSeparator = QLatin1Char('.');
  fs.CurrencyString = QStringLiteral("EUR");
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  return fs;
}

// One table row. Both texts are UTF-8 and decoded in the loop, which lets the accented letter be
// written as two escaped bytes.
struct FormatCase {
  const char *format;
  TVarRecList args;
  const char *expected;
};

} // namespace

TEST(Format, FormatsEveryConversionWithWidthPrecisionAndIndex) {
  const auto &inv = TFormatSettings::Invariant();
  // Some rows hide a rule. Precision on %d pads the digits and not the sign, so -42 with .4 gives
  // "-0042". A plain int is taken as 32 bits, so -1 in hex has eight digits. A half rounds away
  // from zero: 0.125 gives "0.13". A value that rounds to zero loses its minus. A star takes the
  // width or precision from the argument list before the value. After an explicit index the count
  // goes on from there: 1, then 0, then 1 again gives "b a b".
  const FormatCase cases[] = {
      {"%s.%s", {QStringLiteral("db"), QStringLiteral("tbl")}, "db.tbl"},
      {"%d", {42}, "42"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%.4d", {-42}, "-0042"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%u", {-1}, "4294967295"},
      {"%d", {Q_INT64_C(9000000000)}, "9000000000"},
      {"%f", {1.5}, "1.50"},
      {"%.3f", {2.0005}, "2.001"},
      {"%.2f", {0.125}, "0.13"},
      {"%.0f", {-0.4}, "0"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.000123}, "-1.23E-004"},
      {"%g", {0.5}, "0.5"},
      {"%g", {100.0}, "100"},
      {"%m", {-5.0}, "($5.00)"},
      {"%.2s", {QStringLiteral("abc")}, "ab"},
      {"%*d", {4, 7}, "   7"},
      {"%.*f", {1, 2.25}, "2.3"},
      {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b"},
      {"100%%", {}, "100%"},
      {"%s", {QChar(0x00E9)}, "\xC3\xA9"},
      {"%d rows", {QVariant(12)}, "12 rows"},
      {"%s|%s|%s", {QLatin1String("l1"), QStringView(u"view"), std::string("std")}, "l1|view|std"},
  };
  // The sign and the negative form are set here for the %m row; negative format 0 puts the amount
  // in parentheses, as in "($5.00)".
  TFormatSettings dollars = inv;
  dollars.CurrencyString = QStringLiteral("$");
  dollars.NegCurrFormat = 0;
  for (const auto &c : cases)
    EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args, dollars), QString::fromUtf8(c.expected))
        << c.format;
}

TEST(Format, UsesTheSettingsSeparatorsAndCurrency) {
  const TFormatSettings fs = CommaLocale();
  EXPECT_EQ(Format(QStringLiteral("%f"), {1.5}, fs), QStringLiteral("1,50"));
  EXPECT_EQ(Format(QStringLiteral("%n"), {1234.5}, fs), QStringLiteral("1.234,50"));
  EXPECT_EQ(Format(QStringLiteral("%m"), {1234.5}, fs), QStringLiteral("1.234,50 EUR"));
  EXPECT_EQ(Format(QStringLiteral("%m"), {-2.0}, fs), QStringLiteral("-2,00 EUR"));
}

TEST(Format, RaisesConvertErrorOnBadFormatOrArgument) {
  const char *bad[] = {"%d", "%s", "%f", "%q", "%", "%p"};
  // Entry i belongs to format i: a string for %d, integers for %s and %f, then an unknown letter,
  // a lone percent sign and %p with an integer. Note that %f does not accept an integer.
  const TVarRecList args[] = {{QStringLiteral("x")}, {1}, {1}, {1}, {1}, {1}};
  for (int i = 0; i < 6; ++i)
    EXPECT_THROW(Format(QString::fromLatin1(bad[i]), args[i]), EConvertError) << bad[i];
  // The second %s finds no argument left.
  EXPECT_THROW(Format(QStringLiteral("%s %s"), {QStringLiteral("only one")}), EConvertError);
  try {
    Format(QStringLiteral("%d"), {QStringLiteral("x")});
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Format '%d' invalid or incompatible with argument"));
  }
}

TEST(FloatToStr, GeneralFormWithSignificantDigits) {
  const auto &inv = TFormatSettings::Invariant();
  EXPECT_EQ(FloatToStr(1.5, inv), QStringLiteral("1.5"));
  EXPECT_EQ(FloatToStr(0.1, inv), QStringLiteral("0.1"));
  // The general form keeps 15 significant digits, hence fifteen threes.
  EXPECT_EQ(FloatToStr(1.0 / 3, inv), QStringLiteral("0.333333333333333"));
  // Fifteen integer digits still fit without an exponent, while 1e20 below needs one.
  EXPECT_EQ(FloatToStr(-123456789012345.0, inv), QStringLiteral("-123456789012345"));
  EXPECT_EQ(FloatToStr(1e20, inv), QStringLiteral("1E20"));
  EXPECT_EQ(FloatToStr(1.5e-7, inv), QStringLiteral("1.5E-7"));
  // Small values stay in plain notation here, whereas 1.5e-7 above switches to an exponent.
  EXPECT_EQ(FloatToStr(0.0001, inv), QStringLiteral("0.0001"));
  EXPECT_EQ(FloatToStr(0.0, inv), QStringLiteral("0"));
  EXPECT_EQ(FloatToStrF(3.14159f, ffGeneral, 7, 0, inv), QStringLiteral("3.14159"));
  // 0.3f widened to double is about 0.3000000119; seven digits round that tail away.
  EXPECT_EQ(FloatToStrF(0.3f, ffGeneral, 7, 0, inv), QStringLiteral("0.3"));
  // Rounding to three digits carries into a new place, giving 10.0, and the trailing zero is
  // dropped.
  EXPECT_EQ(FloatToStrF(9.99999, ffGeneral, 3, 0, inv), QStringLiteral("10"));
  EXPECT_EQ(FloatToStr(2.5, CommaLocale()), QStringLiteral("2,5"));
  EXPECT_EQ(FloatToStr(std::nan(""), inv), QStringLiteral("NAN"));
}

TEST(StrToFloat, ParsesWithTheSettingsSeparatorOnly) {
  const auto &inv = TFormatSettings::Invariant();
  double v = 0;
  // Blanks on both sides are accepted here, unlike in TryStrToInt, which refuses a trailing one.
  EXPECT_TRUE(TryStrToFloat(QStringLiteral("  -1.25E2 "), v, inv));
  EXPECT_DOUBLE_EQ(v, -125);
  EXPECT_TRUE(TryStrToFloat(QStringLiteral("1,5"), v, CommaLocale()));
  EXPECT_DOUBLE_EQ(v, 1.5);
  EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,5"), v, inv));
  EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.5"), v, CommaLocale()));
  EXPECT_FALSE(TryStrToFloat(QString(), v, inv));
  // An exponent mark needs digits after it.
  EXPECT_FALSE(TryStrToFloat(QStringLiteral("1e"), v, inv));
  EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("x"), 7, inv), 7);
  EXPECT_THROW(StrToFloat(QStringLiteral("abc"), inv), EConvertError);
  // round trip of the general form
  for (double d : {0.1, 1.0 / 3, 123.456, -9.87654321e-12, 6.02214076e23})
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStrF(d, ffGeneral, 17, 0, inv), inv), d);
}

TEST(StrToInt, ReadsDecimalAndHexadecimalWithRangeChecks) {
  // Hexadecimal input may fill all 32 bits, so eight F digits give -1, while decimal input must
  // fit the signed range: 2147483647 passes and 2147483648 does not. Leading blanks are allowed,
  // and a prefix without digits is refused.
  struct {
    const char *text;
    bool ok;
    int value;
  } cases[] = {
      {"42", true, 42},
      {"  -17", true, -17},
      {"+5", true, 5},
      {"$FF", true, 255},
      {"0x1f", true, 31},
      {"0XFFFFFFFF", true, -1},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0},
      {"12 ", false, 0},
      {"", false, 0},
      {"0x", false, 0},
      {"1.5", false, 0},
      {"$G", false, 0},
  };
  for (const auto &c : cases) {
    int v = 0;
    EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
    // In refused rows the value column is only a filler.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_EQ(StrToIntDef(QStringLiteral("x"), -3), -3);
  EXPECT_THROW(StrToInt(QStringLiteral("x")), EConvertError);
  EXPECT_EQ(StrToInt64(QStringLiteral("-9000000000")), Q_INT64_C(-9000000000));
  // The second argument is the least number of digits: 255 is FF, padded to four.
  EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
}

TEST(FormatSettings, LocaleFillsSeparators) {
  // Language and country are both named, so the user's own locale plays no part.
  const TFormatSettings de =
      TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(de.DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(de.ListSeparator, QLatin1Char(';'));
  EXPECT_EQ(de.DateSeparator, QLatin1Char('.'));
  const TFormatSettings us =
      TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(us.DecimalSeparator, QLatin1Char('.'));
  EXPECT_EQ(us.ListSeparator, QLatin1Char(','));
  // The name lists start at 0 with January and Sunday, whereas QLocale counts months from 1 and
  // days from Monday as 1.
  EXPECT_EQ(us.LongMonthNames.value(0), QStringLiteral("January"));
  EXPECT_EQ(us.ShortDayNames.value(0), QStringLiteral("Sun"));
}

TEST(SysUtilsStrings, TrimQuoteAndFileNames) {
  EXPECT_EQ(Trim(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
  EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
  EXPECT_EQ(AnsiDequotedStr(QStringLiteral("\"a\"\"b\""), QLatin1Char('"')),
            QStringLiteral("a\"b"));
  int pos = 0;
  EXPECT_EQ(AnsiExtractQuotedStr(QStringLiteral("'x''y'rest"), pos, QLatin1Char('\'')),
            QStringLiteral("x'y"));
  // The quoted part 'x''y' takes six characters, 0 to 5, so the position is left on the first one
  // after the closing quote.
  EXPECT_EQ(pos, 6);
  // A dot in a folder name does not start an extension, so the new one is appended.
  EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/prog"), QStringLiteral(".INI")),
            QStringLiteral("/a.b/prog.INI"));
  EXPECT_EQ(ChangeFileExt(QStringLiteral("/a/prog.exe"), QStringLiteral(".INI")),
            QStringLiteral("/a/prog.INI"));
  EXPECT_EQ(ExtractFileName(QStringLiteral("/a/prog.exe")), QStringLiteral("prog.exe"));
  EXPECT_TRUE(StrToBool(QStringLiteral("true")));
  EXPECT_FALSE(StrToBool(QStringLiteral("0")));
  EXPECT_THROW(StrToBool(QStringLiteral("maybe")), EConvertError);
}
