/*
 * Checks TZParser through its public calls: SetEquation compiles an expression text, SetVar fills
 * in variables and Evalute computes the result. The first tests run tables of expressions through
 * evaluate(), which builds a new parser per expression, so no state passes from one case to the
 * next, and shown() turns the result into a tagged text to compare. The later tests drive parser
 * objects directly to pin down table limits, stored variable forms and the meaning of quotes per
 * database dialect.
 */
#include "dataaccess/dataset/ZParser.h"

#include "platform/rtl/Variants.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// A result written so that a table can hold it: N for Null, T/F for
// booleans, i:<n> for integers, d:<n> for doubles, s:<text> for texts.
QString shown(const QVariant &v) {
  // Nulls are taken out first, so a Null never reaches the type switch and cannot be mistaken for
  // an empty text, which shows as "s:".
  if (VarIsNull(v))
    return "N";
  switch (v.typeId()) {
  case QMetaType::Bool:
    return v.toBool() ? "T" : "F";
  // Both integer widths share one tag, so the tables check the number and not whether it was held
  // in 32 or 64 bits.
  case QMetaType::Int:
  case QMetaType::LongLong:
    return "i:" + v.toString();
  case QMetaType::Double:
    // Twelve significant digits hide binary rounding, so 2.4 + 1 reads 3.4. The format also drops
    // a trailing ".0": SQRT(16) prints as 4, and only the tag tells it from the integer 4.
    return "d:" + QString::number(v.toDouble(), 'g', 12);
  default:
    return "s:" + v.toString();
  }
}

// Covers what the cases need: X is Null, NAME ends in two blanks, BIG exceeds 32 bits and "My
// Field" needs brackets. Names differ in case from the expressions, which must not matter.
void setRecord(TZParser &parser) {
  parser.SetVar("A", 1);
  parser.SetVar("B", 2);
  parser.SetVar("X", Null());
  parser.SetVar("NAME", QString("John  "));
  parser.SetVar("Other", QString("jan"));
  parser.SetVar("F", 2.5);
  parser.SetVar("BIG", qlonglong(5000000000LL));
  parser.SetVar("FLAG", true);
  parser.SetVar("My Field", 7);
  parser.SetVar("D", QDate(2021, 3, 4));
}

QString evaluate(const QString &expression) {
  TZParser parser;
  setRecord(parser);
  parser.SetEquation(expression);
  // SetEquation registers the names it meets with Null as their value, so the record is set again
  // here to make sure that Evalute works on its values. Exceptions from either step pass to the
  // caller.
  setRecord(parser);
  return shown(parser.Evalute());
}

struct Case {
  const char *expression;
  const char *expected;
};

} // namespace

TEST(ZParser, EvaluatesExpressions) {
  // Powers group from the left, so 2 ^ 3 ^ 2 is 8 ^ 2 = 64, and a leading sign binds tighter, so
  // -2 ^ 2 is 4. In 1 + 2.4 the right side becomes the integer 2, giving 3. For =, the trailing
  // blanks of NAME are dropped but not those of the literal; <> keeps them, so both NAME = 'John'
  // and NAME <> 'John' hold. Null ranks below numbers: MAX(x, 1) is 1 and MIN(x, 1) is Null. In
  // LIKE, a closing ** needs at least one character where * accepts none.
  const Case cases[] = {
      // precedence and associativity
      {"2 + 3 * 4", "i:14"},
      {"(2 + 3) * 4", "i:20"},
      {"10 - 4 - 3", "i:3"},
      {"10-4-3", "i:3"},
      {"2 ^ 3 ^ 2", "d:64"},
      {"-2 ^ 2", "d:4"},
      {"2 ^ -1", "d:0.5"},
      {"(-2) ^ 3", "d:-8"},
      {"- 5 + 2", "i:-3"},
      {"+5", "i:5"},
      {"a * -5", "i:-5"},
      {"7 / 2", "d:3.5"},
      {"7 % 3", "i:1"},
      {"2.5 * 2", "d:5"},
      {"a = 1 AND NOT b = 2", "F"},
      {"a = 1 AND NOT b = 3", "T"},
      {"a = 1 OR b = 1 AND b = 3", "F"}, // AND and OR on one level, from the left
      {"TRUE XOR FALSE", "T"},
      {"TRUE XOR TRUE", "F"},
      {"6 AND 3", "i:2"},
      {"6 OR 3", "i:7"},
      // type coercion: the right operand takes the left one's type
      {"1 = '1.0'", "T"},
      {"1 + 2.4", "i:3"},
      {"2.4 + 1", "d:3.4"},
      {"'a' + 1", "s:a1"},
      {"'1,5' = 1.5", "F"},
      {"1.5 = '1,5'", "T"},
      {"FLAG = 1", "T"},
      {"FLAG = '0'", "F"},
      {"big + 1", "i:5000000001"},
      {"2147483647 + 1", "i:2147483648"},
      // strings, trailing blanks and the trim rule
      {"NAME = 'John'", "T"},
      {"NAME = 'John '", "F"},
      {"NAME >= 'John'", "T"},
      {"NAME <> 'John'", "T"},
      {"\"abc\" = `abc`", "T"},
      {"'it''s' = \"it's\"", "T"},
      {"D = '2021-03-04'", "T"},
      {"D > '2021-01-31'", "T"},
      // NULL
      {"x + 1", "N"},
      {"x = NULL", "T"},
      {"x > 0", "F"},
      {"x < 0", "T"},
      {"x <> 0", "T"},
      {"NOT x", "N"},
      {"-x", "N"},
      {"x AND TRUE", "N"},
      {"x LIKE 'a*'", "N"},
      {"x STARTING 'a'", "N"},
      {"x ^ 2", "N"},
      // LIKE and STARTING
      {"NAME LIKE 'j*n  '", "T"},
      {"Other LIKE 'j*n'", "T"},
      {"'abc' LIKE 'a?c'", "T"},
      {"'ac' LIKE 'a?c'", "F"},
      {"'ab' LIKE 'a*?'", "T"},
      {"'Bob' LIKE '[a-c]*'", "T"},
      {"'dob' LIKE '[a-c]*'", "F"},
      {"'dob' LIKE '[!a-c]*'", "T"},
      {"'dob' LIKE '[^d]*'", "F"},
      {"'x' LIKE '[]x'", "F"},
      {"'b' LIKE '[ab'", "F"},
      {"'b' LIKE '[ab-]'", "F"},
      {"'b' LIKE '[c-a]'", "F"},
      {"'a%' LIKE 'a%'", "T"},
      {"'ab' LIKE 'a%'", "F"},
      {"'ab' LIKE 'a**'", "T"},
      {"'a' LIKE 'a**'", "F"},
      {"'a' LIKE 'a*'", "T"},
      {"'xa' LIKE '*a**'", "F"},
      {"'ab' LIKE 'a**b'", "T"},
      {"'abcbxd' LIKE '*b?d'", "T"},
      {"'abcbe' LIKE '*b?d'", "F"},
      {"'abcab' LIKE '*[ab]b'", "T"},
      {"NAME STARTING 'jo'", "T"},
      {"NAME STARTING 'ja'", "F"},
      // variables and functions
      {"[My Field] * 2", "i:14"},
      {"f * 2", "d:5"},
      {"MAX(1, 5, 3)", "i:5"},
      {"MIN(4, 2, 3)", "i:2"},
      {"MAX(x, 1)", "i:1"},
      {"MIN(x, 1)", "N"},
      {"SUM(1, 2, 3)", "i:6"},
      {"SUM(1, x)", "N"},
      {"IIF(a = 1, 'yes', 'no')", "s:yes"},
      {"IIF(x, 'yes', 'no')", "s:no"},
      {"ABS(-3)", "d:3"},
      {"SQRT(16)", "d:4"},
      {"EXP(0)", "d:1"},
      {"LN(1)", "d:0"},
      {"SIN(0) + COS(0) + TAN(0)", "d:1"},
      {"INLIST(b, 1, 2, 3)", "T"},
      {"INLIST(b, 4, 5)", "F"},
      {"INLIST(x, 1, NULL)", "T"},
      {"BETWEEN(b, 1, 3)", "T"},
      {"BETWEEN(b, 3, 4)", "F"},
      {"MAX((1 + 2) * 3, 4)", "i:9"},
      {"1 = 1) garbage", "T"}, // text after the closing bracket is ignored
  };
  for (const Case &c : cases)
    EXPECT_EQ(evaluate(c.expression), c.expected) << c.expression;
}

// Every star used to try every split of the rest of the text: patterns like
// these ran for hours.
TEST(ZParser, LikeWithManyStarsAnswersAtOnce) {
  const QString as = QString(60, u'a');
  // Fourteen pairs of star and letter. Against 60 letters with no b at the end, trying each split
  // would mean going through the ways to pick 14 places out of 60. With ** at the end one more
  // character is needed, so 14 letters fail and 15 match.
  const QString stars = QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a");
  const struct {
    QString text, pattern;
    const char *expected;
  } cases[] = {
      {as, stars + QStringLiteral("*b"), "F"},
      {as + u'b', stars + QStringLiteral("*b"), "T"},
      {as, stars + QStringLiteral("**"), "T"},
      {QString(14, u'a'), stars + QStringLiteral("**"), "F"},
      {QString(15, u'a'), stars + QStringLiteral("**"), "T"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(evaluate(QStringLiteral("'%1' LIKE '%2'").arg(c.text, c.pattern)), c.expected)
        << c.pattern.toStdString();
}

TEST(ZParser, ReportsMalformedExpressions) {
  // The messages are compared in full, so changing their wording breaks this test. A sign after an
  // operator is accepted before a number but not before a name: a * -5 works above, a * -b is a
  // syntax error here.
  const Case cases[] = {
      {"a * -b", "Syntax error"},
      {"a b", "Syntax error"},
      {"(a + 1", "Syntax error"},
      {"MAX(1, 2", "Syntax error"},
      {"MAX(1 2)", "Syntax error"},
      {"* 2", "Syntax error"},
      {"1 + * 2", "Syntax error"},
      {"a & b", "Incorrect operation"},
      {"INLIST(x, 1)", "Incorrect params in function = \"INLIST\""},
      {"NOW(1)", "Incorrect params in function = \"NOW\""},
      {"MAX()", "Incorrect params in function = \"MAX\""},
      {"IIF(1, 2)", "Incorrect params in function = \"IIF\""},
      {"FOO(1)", "Function = \"FOO\" not found"},
      {"1 +", "Stack is empty"},
      {"", "Stack is empty"},
  };
  for (const Case &c : cases) {
    // Caught inside the loop, so one failing case does not stop the others. EParseException comes
    // first, which leaves the second handler only errors of other kinds.
    try {
      const QString got = evaluate(c.expression);
      ADD_FAILURE() << c.expression << " gave " << got.toStdString();
    } catch (const EParseException &e) {
      EXPECT_EQ(e.Message(), c.expected) << c.expression;
    } catch (const Exception &e) {
      ADD_FAILURE() << c.expression << ": " << e.Message().toStdString();
    }
  }
  // Conversions of the platform propagate as its own errors.
  EXPECT_THROW(evaluate("12abc + 1"), EConvertError);
  EXPECT_THROW(evaluate("1 / 0"), EConvertError);
  EXPECT_THROW(evaluate("'abc' - 1"), EConvertError);
  EXPECT_EQ(evaluate("TRUE = D"), "F"); // a text that is no number counts as 0
}

TEST(ZParser, TablesFailWhenFull) {
  TZParser parser;
  // Twenty variables at most; the 21st is not registered.
  QStringList terms;
  for (int i = 0; i < 21; ++i)
    terms << QString("v%1").arg(i);
  // The 21st name raises nothing here, nor when SetVar is called for it below; it is only reported
  // once Evalute needs its value.
  parser.SetEquation(terms.join(" + "));
  EXPECT_EQ(parser.VarCount(), 20);
  for (int i = 0; i < 21; ++i)
    parser.SetVar(QString("v%1").arg(i), 1);
  try {
    parser.Evalute();
    ADD_FAILURE();
  } catch (const EParseException &e) {
    EXPECT_EQ(e.Message(), "Variable = \"v20\" not found");
  }
  // Names are stored in upper case and indexed from 0, so 19 is the last valid index, while the
  // error message above keeps the spelling of the expression.
  EXPECT_EQ(parser.GetVarName(19), "V19");
  EXPECT_THROW(parser.GetVarName(20), EParseException);
  // More items than the compiled list holds.
  QStringList many;
  for (int i = 0; i < 60; ++i)
    many << "1";
  try {
    parser.SetEquation(many.join(" + "));
    ADD_FAILURE();
  } catch (const EParseException &e) {
    EXPECT_EQ(e.Message(), "Expression is too long");
  }
  EXPECT_LE(parser.ParseCount(), MaxParseItems);
  // A deep stack: 1 + (1 + (1 + ...)) keeps every left operand pushed.
  QString nested = "1";
  // 49 wrappings around the innermost 1 make fifty ones, hence the sum of 50.
  for (int i = 0; i < 49; ++i)
    nested = "1 + (" + nested + ")";
  parser.SetEquation(nested);
  EXPECT_EQ(shown(parser.Evalute()), "i:50");
  // Pushing past the stack reports it.
  TZParser stack;
  // Filling the stack to exactly MaxParseStack must succeed; only the next Push fails.
  for (int i = 0; i < MaxParseStack; ++i)
    stack.Push(i);
  try {
    stack.Push(1);
    ADD_FAILURE();
  } catch (const EParseException &e) {
    EXPECT_EQ(e.Message(), "Stack is full");
  }
  // Twenty functions at most: six more than the fourteen built-ins fit.
  TZParser funcs;
  EXPECT_EQ(funcs.FuncCount(), 14);
  EXPECT_EQ(funcs.GetFuncName(0), "NOW");
  EXPECT_EQ(funcs.GetFuncName(13), "BETWEEN");
  // Only f0 to f5 find room; f6 to f9 are dropped without an exception, so the count and GetFunc
  // are what reveal it.
  for (int i = 0; i < 10; ++i)
    funcs.SetFunc(QString("f%1").arg(i), [](TZParser *p) {
      // One item is popped although f5() passes no argument: the parser leaves an item of its own
      // on the stack for the call, and the function has to take it off.
      p->Pop();
      return QVariant(42);
    });
  EXPECT_EQ(funcs.FuncCount(), 20);
  EXPECT_FALSE(funcs.GetFunc("F6"));
  EXPECT_THROW(funcs.GetFuncName(20), EParseException);
  funcs.SetEquation("f5()");
  EXPECT_EQ(shown(funcs.Evalute()), "i:42");
}

TEST(ZParser, VariablesKeepNormalFormsAndSurviveNewTexts) {
  TZParser parser;
  parser.SetEquation("a + b");
  EXPECT_EQ(parser.VarCount(), 2);
  EXPECT_TRUE(VarIsNull(parser.GetVar("a")));
  // NULL answers like a variable but is not counted, as VarCount is still 2. An unknown name gives
  // an invalid variant instead of Null.
  EXPECT_TRUE(VarIsNull(parser.GetVar("NULL")));
  EXPECT_FALSE(parser.GetVar("unknown").isValid());
  parser.SetVar("a", QVariant::fromValue<short>(3));
  EXPECT_EQ(parser.GetVar("A").typeId(), QMetaType::Int);
  parser.SetVar("a", QVariant()); // empty keeps the stored value
  EXPECT_EQ(parser.GetVar("A").toInt(), 3);
  // Byte E9 becomes the character U+00E9, one character per byte; read as UTF-8 it would be
  // malformed.
  parser.SetVar("b", QByteArray("\x41\xE9"));
  EXPECT_EQ(parser.GetVar("B").toString(), QString("A\u00E9"));
  // Date-times are kept as text with three digits of milliseconds, so 6 is stored as .006.
  parser.SetVar("b", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6)));
  EXPECT_EQ(parser.GetVar("B").toString(), "2020-01-02 03:04:05.006");
  EXPECT_THROW(parser.SetVar("b", QVariant(uint(1))), EParseException);
  // A new text adds its names to those already known: a and b stay and c makes three. Clear
  // removes the variables but leaves the built-in functions.
  parser.SetEquation("c");
  EXPECT_EQ(parser.VarCount(), 3);
  EXPECT_EQ(parser.Equation(), "c");
  parser.Clear();
  EXPECT_EQ(parser.VarCount(), 0);
  EXPECT_EQ(parser.FuncCount(), 14);
}

TEST(ZParser, DialectDecidesWhatDoubleQuotesMean) {
  TZParser parser;
  // The dialect has to be set before SetEquation, because that call already decides whether a
  // quoted text is registered as a variable.
  parser.SetDatabaseType(dtPostgreSql);
  parser.SetEquation("\"my col\" = 1");
  EXPECT_EQ(parser.GetVarName(0), "MY COL");
  parser.SetVar("my col", 1);
  EXPECT_EQ(shown(parser.Evalute()), "T");
  TZParser plain;
  plain.SetEquation("\"my col\" = 'my col'");
  EXPECT_EQ(plain.VarCount(), 0);
  EXPECT_EQ(shown(plain.Evalute()), "T");
  TZParser ms;
  ms.SetDatabaseType(dtMsSql);
  ms.SetEquation("N'abc' = 'abc'");
  EXPECT_EQ(shown(ms.Evalute()), "T");
}
