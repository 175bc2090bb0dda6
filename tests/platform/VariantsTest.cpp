/*
 * Pins down how variants compare, calculate and convert, above all at the edges: null, unassigned,
 * mixed types and values that cannot be converted. Null takes part in comparisons and passes
 * through arithmetic, but casting it to a number raises EVariantError.
 */
#include "platform/rtl/Variants.h"

#include <gtest/gtest.h>

#include <QPoint>

TEST(Variants, NullIsBelowEverythingAndEqualOnlyToNull) {
  // Values that could be mistaken for null are included: zero, an empty text and false.
  const QVariant values[] = {QVariant(-1000000), QVariant(0.0), QStringLiteral(""),
                             QStringLiteral("a"), QVariant(false)};
  for (const QVariant &v : values) {
    EXPECT_EQ(VarCompare(Null(), v), crLessThan) << v.typeName();
    EXPECT_EQ(VarCompare(v, Null()), crGreaterThan) << v.typeName();
  }
  EXPECT_EQ(VarCompare(Null(), Null()), crEqual);
  // Unassigned compares equal to null, yet VarIsNull tells them apart.
  EXPECT_EQ(VarCompare(Null(), Unassigned()), crEqual);
  EXPECT_TRUE(VarIsNull(Null()));
  EXPECT_FALSE(VarIsNull(Unassigned()));
  EXPECT_TRUE(VarIsEmpty(Unassigned()));
}

TEST(Variants, ComparesNumbersAndTexts) {
  EXPECT_EQ(VarCompare(QVariant(2), QVariant(10.5)), crLessThan);
  // The largest unsigned 64-bit value would be -1 if read as signed, and so come out below 1.
  EXPECT_EQ(VarCompare(QVariant(qulonglong(18446744073709551615ULL)), QVariant(qulonglong(1))),
            crGreaterThan);
  EXPECT_EQ(VarCompare(QStringLiteral("b"), QStringLiteral("a")), crGreaterThan);
  // The text is turned into a number first, with blanks around it ignored.
  EXPECT_EQ(VarCompare(QVariant(10), QStringLiteral(" 10 ")), crEqual);
  EXPECT_THROW(VarCompare(QVariant(10), QStringLiteral("ten")), EVariantError);
  EXPECT_THROW(VarCompare(QVariant(QPoint(1, 1)), QVariant(1)), EVariantError);
}

TEST(Variants, OperatesOnNumbersAndTexts) {
  EXPECT_EQ(VarBinaryOp(QVariant(2), QVariant(3), opAdd).toLongLong(), 5);
  EXPECT_DOUBLE_EQ(VarBinaryOp(QVariant(7), QVariant(2), opDivide).toDouble(), 3.5);
  EXPECT_EQ(VarBinaryOp(QVariant(7), QVariant(2), opIntDivide).toLongLong(), 3);
  EXPECT_EQ(VarBinaryOp(QStringLiteral("a"), QStringLiteral("b"), opAdd).toString(),
            QStringLiteral("ab"));
  EXPECT_TRUE(VarIsNull(VarBinaryOp(Null(), QVariant(1), opAdd)));
  EXPECT_THROW(VarBinaryOp(QVariant(1), QVariant(0), opModulus), EVariantError);
  try {
    VarBinaryOp(QStringLiteral("a"), QStringLiteral("b"), opMultiply);
    // Reached only if nothing was thrown; the try block is used because the message is checked
    // too.
    FAIL();
  } catch (const EVariantError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid variant operation"));
  }
}

TEST(Variants, CastsOrRaises) {
  EXPECT_EQ(VarAsType(QStringLiteral("12"), QMetaType::Int).toInt(), 12);
  try {
    VarAsType(Null(), QMetaType::Int);
    FAIL();
  } catch (const EVariantError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid variant type conversion"));
  }
  EXPECT_THROW(VarGetProperty(QVariant(1), "Anything"), EVariantError);
}
