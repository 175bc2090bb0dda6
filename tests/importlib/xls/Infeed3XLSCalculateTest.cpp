/*
 * Checks the formula calculator by writing formulas as raw token bytes in postfix order, operands
 * before their operator, and comparing the resulting variant. The small helpers build single
 * tokens or whole records, and Calc evaluates the joined tokens against the first sheet of Book.
 * Book is loaded once and shared by the tests, so a handler set on it has to be taken off again.
 */
#include "importlib/xls/Infeed3XLSCalculate.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>

using namespace Infeed3Xls;

namespace {

QByteArray U16(quint16 v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
// A record is its id, the length of its data and the data, both numbers two bytes with the low
// byte first. The length limits the data to 65535 bytes.
QByteArray Rec(quint16 id, const QByteArray &data) {
  return U16(id) + U16(quint16(data.size())) + data;
}
QByteArray Bof(quint16 type) {
  return Rec(0x0809, U16(0x0600) + U16(type) + QByteArray(12, '\0'));
}
// Row and column count from zero: Number(2, 0, 2) puts 2 into A3.
QByteArray Number(int row, int col, double v) {
  QByteArray d(8, '\0');
  std::memcpy(d.data(), &v, 8);
  return Rec(0x0203, U16(quint16(row)) + U16(quint16(col)) + U16(0) + d);
}

// A1 = 1, A3 = 2, B1 = "text", C2 = 5: the cells references read.
TxlsFile &Book() {
  // Loading happens on the first call only; later calls return the same object with whatever was
  // set on it.
  static TxlsFile file;
  if (!file.Loaded()) {
    QByteArray s = Bof(0x0005) + Rec(0x00E0, QByteArray(20, '\0')) + Rec(0x000A, {});
    s += Bof(0x0010) + Number(0, 0, 1) + Number(2, 0, 2) + Number(1, 2, 5);
    // The zero byte before "text" marks 8-bit characters. It needs the explicit length 1, since a
    // plain literal would end at the zero and add nothing.
    s += Rec(0x0204, U16(0) + U16(1) + U16(0) + U16(4) + QByteArray("\x00", 1) + "text");
    s += Rec(0x000A, {});
    file.LoadStream(s);
  }
  return file;
}

QByteArray Int(quint16 v) {
  return QByteArray("\x1E", 1) + U16(v);
}
// The length takes one byte, so s can have 255 characters at most. Str("ab") gives 17 02 00 61 62.
QByteArray Str(const QByteArray &s) {
  return QByteArray("\x17", 1) + QByteArray(1, char(s.size())) + QByteArray("\x00", 1) + s;
}
// The argument count stands before the function number: VarFn(4, 1) gives 22 01 04 00.
QByteArray VarFn(int id, int count) {
  return QByteArray("\x22", 1) + QByteArray(1, char(count)) + U16(quint16(id));
}
// Both rows come before both columns, all counted from zero and inclusive: Area(0, 2, 0, 0) is
// A1:A3.
QByteArray Area(int r1, int r2, int c1, int c2) {
  return QByteArray("\x25", 1) + U16(quint16(r1)) + U16(quint16(r2)) + U16(quint16(c1)) +
         U16(quint16(c2));
}

// The cell is only a blank carrier of 22 zero bytes; the formula comes from the tokens passed
// beside it.
QVariant Calc(const QByteArray &tokens) {
  TbiffCell cell(0x0006, QByteArray(22, '\0'), &Book().Globals());
  return CalculateFormula(Book(), 0, cell, tokens);
}

TEST(XlsCalculator, OperatorsFunctionsAndReferences) {
  // The last two operands are taken first: 2 * 3 = 6, then 1 + 6 = 7.
  EXPECT_EQ(Calc(Int(1) + Int(2) + Int(3) + "\x05" + "\x03").toDouble(), 7);
  EXPECT_EQ(Calc(Int(2) + Int(3) + "\x07").toDouble(), 8);
  EXPECT_EQ(Calc(Int(5) + "\x13").toDouble(), -5);
  EXPECT_EQ(Calc(Int(2) + Int(3) + "\x09").toBool(), true);
  EXPECT_EQ(Calc(Str("ab") + Str("c") + "\x08").toString(), QStringLiteral("abc"));
  EXPECT_EQ(Calc(Int(1) + Str("x") + "\x08").toString(), QStringLiteral("#VALUE!"));
  EXPECT_EQ(Calc(Area(0, 2, 0, 0) + VarFn(4, 1)).toDouble(), 3) << "SUM(A1:A3) over 1, nothing, 2";
  EXPECT_EQ(Calc(Area(0, 0, 0, 1) + VarFn(4, 1)).toDouble(), 1) << "the text B1 is passed over";
  EXPECT_EQ(Calc(Int(5) + Int(3) + VarFn(6, 2)).toInt(), 3);
  EXPECT_EQ(Calc(Area(0, 2, 0, 2) + VarFn(7, 1)).toDouble(), 5);
  // Three rows by two columns make 6, although only A1, A3 and B1 are filled.
  EXPECT_EQ(Calc(Area(0, 2, 0, 1) + VarFn(0, 1)).toInt(), 6) << "COUNT counts the area's cells";
  EXPECT_DOUBLE_EQ(Calc(Int(1) + Int(2) + VarFn(5, 2)).toDouble(), 1.5);
  // The text adds nothing to the count, so the average has no divisor.
  EXPECT_EQ(Calc(Str("a") + VarFn(5, 1)).toString(), QStringLiteral("#DIV/0!"));
  EXPECT_EQ(Calc(QByteArray("\x1D\x01", 2) + Str("yes") + Str("no") + VarFn(1, 3)).toString(),
            QStringLiteral("yes"));
  EXPECT_EQ(Calc(QByteArray("\x1C\x2A", 2) + VarFn(2, 1)).toBool(), true);
  // A reference to a text cell gives 0, to a number its value.
  EXPECT_EQ(Calc(QByteArray("\x24", 1) + U16(0) + U16(1)).toInt(), 0);
  EXPECT_EQ(Calc(QByteArray("\x24", 1) + U16(1) + U16(2)).toDouble(), 5);
  EXPECT_NEAR(Calc(Int(0) + QByteArray("\x21\x10\x00", 3)).toDouble(), 1, 1e-12) << "COS(0)";
}

TEST(XlsCalculator, UnknownFunctionsAndTokens) {
  // 0x0190 is 400, a number without a function; the result is a text naming it, not an exception.
  EXPECT_EQ(Calc(QByteArray("\x21\x90\x01", 3)).toString(), QStringLiteral("?<400>?"));
  // ROUND without a handler: empty, its two arguments gone.
  const QByteArray round = Int(7) + Int(1) + Int(2) + QByteArray("\x21\x1B\x00", 3);
  EXPECT_FALSE(Calc(round).isValid());
  EXPECT_EQ(Calc(round + "\x15").isValid(), false);
  QString seen;
  // The handler gets the function's name and its arguments in formula order, and what it puts into
  // result becomes the value: 1 + 2 = 3.
  Book().OnFunction = [&](TxlsFile *, const QString &name, const QVariantList &args,
                          QVariant &result) {
    seen = name;
    result = args.value(0).toDouble() + args.value(1).toDouble();
  };
  EXPECT_EQ(Calc(Int(1) + Int(2) + QByteArray("\x21\x1B\x00", 3)).toDouble(), 3);
  EXPECT_EQ(seen, QStringLiteral("ROUND"));
  // The handler refers to the local variable seen, while Book outlives this test.
  Book().OnFunction = nullptr;
  EXPECT_EQ(Calc(Int(1) + QByteArray("\x3B", 1) + QByteArray(10, '\0')).toString(),
            QStringLiteral("Unknown ptg[3B]"));
  EXPECT_EQ(FunctionTable(367).Name, std::string("VARA"));
  EXPECT_EQ(FunctionTable(27).Min, 2);
  EXPECT_THROW(Calc(Str("x") + QByteArray("\x19\x10\x00\x00", 4)), ExlsFileError);
}

} // namespace
