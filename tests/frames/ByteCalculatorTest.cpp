// The byte-size input's value, its "DEFAULT" text and the calculator's parts.

#include "frames/ByteCalculatorFm.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteCalculator, SplitsAndAddsUp) {
  TByteParts parts;
  // 1073741825 is 1024 * 1024 * 1024 + 1, so the whole gigabyte is taken out first and only the
  // single byte is left over.
  ASSERT_TRUE(SplitBytes(QStringLiteral("1073741825"), parts));
  EXPECT_EQ(parts.Gigabytes, 1);
  EXPECT_EQ(parts.Megabytes, 0);
  EXPECT_EQ(parts.Kilobytes, 0);
  EXPECT_EQ(parts.Bytes, 1);
  ASSERT_TRUE(SplitBytes(QStringLiteral("3148801"), parts)); // 3 MB + 3 KB + 1
  EXPECT_EQ(TotalBytes(parts), 3148801);
  EXPECT_EQ(parts.Megabytes, 3);
  EXPECT_EQ(parts.Kilobytes, 3);
  // The parts still hold 3 MB, 3 KB and 1 byte from the split above, so a total of 0 also shows
  // that a default or empty text overwrites all of them.
  for (const char *zero : {"DEFAULT", "default", ""}) {
    ASSERT_TRUE(SplitBytes(QLatin1String(zero), parts)) << zero;
    EXPECT_EQ(TotalBytes(parts), 0) << zero;
  }
  EXPECT_FALSE(SplitBytes(QStringLiteral("12k"), parts));
}

TEST(ByteCalculator, ValuesOutsideIntegersReadAsDefault) {
  const std::pair<const char *, int> cases[] = {
      {"2147483647", 2147483647}, {"2147483648", -1}, {"DEFAULT", -1}, {"1024", 1024}};
  for (const auto &[text, value] : cases)
    EXPECT_EQ(ByteValueOf(QLatin1String(text)), value) << text;
  // Two gigabytes are 2147483648 bytes, one more than an int can hold, so a total the parts can
  // express still reads back as -1.
  TByteParts parts{2, 0, 0, 0};
  EXPECT_EQ(ByteValueOf(QString::number(TotalBytes(parts))), -1);
  EXPECT_EQ(ByteValueText(-1), QStringLiteral("DEFAULT"));
  EXPECT_EQ(ByteValueOf(ByteValueText(-1)), -1);
  EXPECT_EQ(ByteValueText(4096), QStringLiteral("4096"));
}

} // namespace
