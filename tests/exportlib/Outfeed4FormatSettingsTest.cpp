#include "exportlib/core/Outfeed4FormatSettings.h"

#include <gtest/gtest.h>

namespace {

TOutfeedFormatSettings Settings(QChar decimal = u'.', QChar thousand = u',') {
  TOutfeedFormatSettings fs;
  fs.DecimalSeparator = decimal;
  fs.ThousandSeparator = thousand;
  return fs;
}

struct FloatCase {
  const char *format;
  double value;
  const char *expected;
};

TEST(OutfeedFormatFloat, FormatsByMask) {
  const FloatCase cases[] = {
      {"#,###,##0.00", 1234567.891, "1,234,567.89"},
      {"#,###,##0.00", 0, "0.00"},
      {"#,###,##0.00", -0.004, "0.00"},
      {"#,###,##0.00", -1234.5, "-1,234.50"},
      {"#,###,##0.00", 2.675, "2.68"},
      {"#,###,##0", 1000000, "1,000,000"},
      {"#,###,##0", 999.5, "1,000"},
      {"0.###", 1.5, "1.5"},
      {"0.###", 2, "2"},
      {"#.##", 0.5, ".5"},
      {"000", 7, "007"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0E-0", 0.00123, "1.2E-3"},
      {"0;(0);zero", -5, "(5)"},
      {"0;(0);zero", 0, "zero"},
      {"\"$\"#,##0.00", 1234.5, "$1,234.50"},
      {"", 0.1, "0.1"},
  };
  for (const FloatCase &c : cases)
    EXPECT_EQ(OutfeedFormatFloat(QString::fromUtf8(c.format), c.value, Settings()),
              QString::fromUtf8(c.expected))
        << c.format << " " << c.value;
}

TEST(OutfeedFormatFloat, UsesTheSettingsSeparators) {
  EXPECT_EQ(OutfeedFormatFloat(QStringLiteral("#,###,##0.00"), 1234567.5, Settings(u',', u'.')),
            QStringLiteral("1.234.567,50"));
}

TEST(OutfeedFormatInteger, KeepsEveryDigitOfLongNumbers) {
  const TOutfeedFormatSettings fs = Settings();
  EXPECT_EQ(
      OutfeedFormatInteger(QStringLiteral("#,###,##0"), QStringLiteral("1000000000000000001"), fs),
      QStringLiteral("1,000,000,000,000,000,001"));
  EXPECT_EQ(
      OutfeedFormatInteger(QStringLiteral("#,###,##0"), QStringLiteral("18446744073709551615"), fs),
      QStringLiteral("18,446,744,073,709,551,615"));
  EXPECT_EQ(
      OutfeedFormatInteger(QStringLiteral("#,###,##0"), QStringLiteral("-9223372036854775808"), fs),
      QStringLiteral("-9,223,372,036,854,775,808"));
  EXPECT_EQ(OutfeedFormatInteger(QStringLiteral("0"), QStringLiteral("123456789012345678"), fs),
            QStringLiteral("123456789012345678"));
  EXPECT_EQ(OutfeedFormatInteger(QStringLiteral("#,###,##0.00"), QStringLiteral("5"), fs),
            QStringLiteral("5.00"));
  EXPECT_EQ(OutfeedFormatInteger(QStringLiteral("#,###,##0"), QStringLiteral("0"), fs),
            QStringLiteral("0"));
}

TEST(OutfeedTextToFloat, ReadsWithTheSettingsDecimalSeparator) {
  EXPECT_DOUBLE_EQ(OutfeedTextToFloat(QStringLiteral("12,5"), Settings(u',', u'.')).value(), 12.5);
  EXPECT_FALSE(OutfeedTextToFloat(QStringLiteral("12x"), Settings()).has_value());
}

} // namespace

namespace {
TEST(OutfeedFormatDecimal, RoundsExactDecimalsWithoutLosingDigits) {
  TOutfeedFormatSettings fs;
  const struct {
    const char *format, *value, *expected;
  } cases[] = {
      {"#,###,##0.00", "12345678901234567890123456789012345.125",
       "12,345,678,901,234,567,890,123,456,789,012,345.13"},
      {"#,###,##0.00", "-0.004", "0.00"},
      {"#,###,##0.00", "9.995", "10.00"},
      {"0.000", "18446744073709551615", "18446744073709551615.000"},
      {"0;(0);zero", "-0.2", "zero"},
      {"0.##", "1.50", "1.5"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(OutfeedFormatDecimal(QString::fromLatin1(c.format), QString::fromLatin1(c.value), fs),
              QString::fromLatin1(c.expected))
        << c.value;
}
} // namespace
