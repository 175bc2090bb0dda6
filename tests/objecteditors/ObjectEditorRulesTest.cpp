// The routine, event and database editors' rules that need no server: value
// lists read as SQL literals, the flags a parameter dialog keeps, the user
// variables of a run (quoted whatever the names), BIT arguments that cannot
// carry SQL, body texts, schedule times, sizes and character-set texts.

#include "objecteditors/DatabaseRules.h"
#include "objecteditors/EventRules.h"
#include "objecteditors/RoutineRules.h"

#include "metadata/MySQLMetaDatabase.h"

#include <gtest/gtest.h>

namespace {

// Feeds literal inputs to the rule functions and compares what comes back with literal results,
// most of them as SQL text. The helper here turns each QString into a std::string, so a failed
// comparison prints readable text. Most tests stand alone and walk a table of cases or a few
// direct calls. The run test is a chain instead: parameters are declared, values are rebuilt from
// them, and the SET, CALL and SELECT texts are built from both. Times are judged against a fixed
// moment passed in as an argument, so the results do not depend on the day of the run.
std::string S(const QString &s) {
  return s.toStdString();
}

} // namespace

// A comma inside quotes belongs to its item, a backslash escape comes out as a doubled quote, and
// a list already in parentheses is not wrapped twice. Empty input stays empty instead of becoming
// "()", while an empty place between two commas is kept as the item ''.
TEST(RoutineValueLists, ItemsAreSqlStringLiterals) {
  const struct {
    const char *Typed, *Stored;
  } cases[] = {
      {"a,'b'", "('a','b')"},
      {"'x,y',z", "('x,y','z')"},
      {" 'it''s' , plain ", "('it''s','plain')"},
      {"'a\\'b'", "('a''b')"},
      {"('a','b')", "('a','b')"},
      {"", ""},
      {"a,,b", "('a','','b')"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(S(ValueListForParam(QString::fromUtf8(c.Typed))), c.Stored) << c.Typed;
  // Display takes off the outer parentheses only; the quotes must stay, or 'x,y' would split into
  // two items when read back.
  EXPECT_EQ(S(ValueListForDisplay(QStringLiteral("('a','b')"))), "'a','b'");
  // The stored list reads back as the same items.
  EXPECT_EQ(SplitSqlValueList(ValueListForDisplay(ValueListForParam(QStringLiteral("'x,y',q"))))
                .join(QLatin1Char('|')),
            QStringLiteral("x,y|q"));
}

TEST(RoutineParamDialog, BinaryStaysWhileTheTypeTakesIt) {
  EXPECT_EQ(ParamFlagsAfterEdit(mypfBinary, myftVarChar, false, false), TMyParamFlags(mypfBinary));
  // An integer type cannot be binary, so that flag is dropped although it was set before; unsigned
  // is ticked and stays.
  EXPECT_EQ(ParamFlagsAfterEdit(mypfBinary | mypfUnsigned, myftInteger, true, false),
            TMyParamFlags(mypfUnsigned));
  EXPECT_EQ(ParamFlagsAfterEdit(0, myftInteger, true, true),
            TMyParamFlags(mypfUnsigned | mypfZeroFill));
}

TEST(RoutineRun, UserVariablesAreQuoted) {
  // The variable is the routine name, "_" and the parameter name inside one pair of backticks; a
  // backtick in a name is doubled so that it cannot end the quoting.
  EXPECT_EQ(S(RoutineUserVariable(QStringLiteral("my proc`x"), QStringLiteral("o"))),
            "@`my proc``x_o`");
  TMyParameters params;
  TMyParameter *in = params.Add();
  in->Name = QStringLiteral("a");
  in->DataType = myftVarChar;
  TMyParameter *out = params.Add();
  out->Name = QStringLiteral("b");
  out->ParamType = myptOut;
  out->DataType = myftInteger;
  TMyParameter *io = params.Add();
  io->Name = QStringLiteral("c");
  io->ParamType = myptInOut;
  io->DataType = myftInteger;
  TParams values;
  // One value is made for each parameter, in the same order, so the OUT parameter takes slot 1 as
  // well and the INOUT value is found at index 2.
  RebuildParamValues(params, values);
  EXPECT_TRUE(ParamValuesFit(params, values, false));
  values.Items(0)->SetValue(QStringLiteral("x'y"));
  values.Items(2)->SetValue(7);
  QStringList outs;
  // An IN value is written into the call as a literal; OUT and INOUT go through user variables,
  // and outs collects their names for the SELECT after the call.
  EXPECT_EQ(S(BuildCallArguments(params, values, QStringLiteral("p"), &outs)),
            "'x''y', @`p_b`, @`p_c`");
  EXPECT_EQ(outs, QStringList({QStringLiteral("b"), QStringLiteral("c")}));
  // Only INOUT needs a value before the call, so @`p_b` is not set here.
  EXPECT_EQ(S(BuildInOutSetStatement(params, values, QStringLiteral("p"))), "SET @`p_c` = 7");
  EXPECT_EQ(S(BuildOutSelectStatement(QStringLiteral("p"), outs)), "SELECT @`p_b`, @`p_c`");
  // a changed parameter list no longer fits
  io->DataType = myftVarChar;
  // Count and names are still the same: the changed data type alone makes the old values unfit.
  EXPECT_FALSE(ParamValuesFit(params, values, false));
}

// A number or a bit or hex literal is passed bare; other text becomes a quoted string, even "- 2"
// with its blank. 18446744073709551615 is the largest unsigned 64-bit number, so a signed
// conversion would not do.
TEST(RoutineRun, BitValuesGoBareOnlyAsOneLiteral) {
  TParams values;
  TParam *p = values.CreateParam(ftString, QStringLiteral("b"), ptInput);
  const struct {
    const char *Typed, *Sql;
  } cases[] = {
      {"5", "5"},
      {"-2", "-2"},
      {"18446744073709551615", "18446744073709551615"},
      {"- 2", "'- 2'"},
      {"b'101'", "b'101'"},
      {"0x1F", "0x1F"},
      {"1); DROP TABLE t; --", "'1); DROP TABLE t; --'"},
  };
  for (const auto &c : cases) {
    p->SetValue(QString::fromUtf8(c.Typed));
    EXPECT_EQ(S(RoutineArgumentLiteral(*p, myftBit)), c.Sql) << c.Typed;
  }
  p->Clear();
  EXPECT_EQ(S(RoutineArgumentLiteral(*p, myftBit)), "NULL");
}

TEST(RoutineBodies, NewTextsAndLineBreaks) {
  // Each line of the body is indented by two blanks, and the tail is joined directly to the last
  // line.
  EXPECT_EQ(S(IndentedBody(QStringLiteral("SELECT 1\r\nFROM t"), QStringLiteral(";\r\nEND"))),
            "BEGIN\r\n  SELECT 1\r\n  FROM t;\r\nEND");
  // Trailing semicolons and line breaks are cut together, while the line break inside the body
  // stays as it was.
  EXPECT_EQ(S(BodyForApply(QStringLiteral("BEGIN\nEND;\r\n;"))), "BEGIN\nEND");
  EXPECT_FALSE(BodiesDiffer(QStringLiteral("BEGIN\r\nEND"), QStringLiteral("BEGIN\nEND")));
  EXPECT_TRUE(BodiesDiffer(QStringLiteral("BEGIN\nEND"), QStringLiteral("BEGIN\n\nEND")));
}

TEST(EventTimes, OnlyTheQuotedFormIsRead) {
  const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
  EXPECT_EQ(ReadEventTime(QStringLiteral("'2001-01-01 00:00:00'"), now),
            QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
  // Each of these falls back to the given time: an expression, a missing pair of quotes, month 13,
  // a one-digit hour and an empty text.
  for (const char *other : {"CURRENT_TIMESTAMP", "2001-01-01 00:00:00", "'2001-13-01 00:00:00'",
                            "'2001-01-01 0:00:00'", ""})
    EXPECT_EQ(ReadEventTime(QString::fromUtf8(other), now), now) << other;
  EXPECT_EQ(S(FormatEventTime(QDateTime(QDate(987, 3, 4), QTime(5, 6, 7)))),
            "'987-03-04 05:06:07'");
}

TEST(EventTimes, APassedOneTimeEventIsExpiredUnlessKept) {
  const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
  TMyEvent event;
  event.SetEventType(myetOneTime);
  event.SetExecuteAt(QStringLiteral("'2001-01-01 00:00:00'"));
  event.SetPreserve(false);
  EXPECT_TRUE(IsEventExpired(event, now));
  // An interval makes the event recurring, so a start in the past no longer means that it is over.
  // It is taken back below so that the preserve flag is tested alone.
  event.SetInterval(myeiDay);
  EXPECT_FALSE(IsEventExpired(event, now));
  event.SetInterval(myeiUnknown);
  event.SetPreserve(true);
  EXPECT_FALSE(IsEventExpired(event, now));
  event.SetPreserve(false);
  event.SetExecuteAt(QStringLiteral("CURRENT_TIMESTAMP"));
  EXPECT_FALSE(IsEventExpired(event, now));
}

TEST(DatabaseTexts, SizesAndCharsets) {
  // The size comes in kB and is divided by 1024: 1100 / 1024 = 1.07.
  EXPECT_EQ(S(DatabaseSizeFooter(800 + 300)), "Database Size: 1.07 MB");
  EXPECT_EQ(S(DatabaseSizeFooter(999)), "Database Size: 999.00 kB");
  EXPECT_EQ(S(FormatDataSize(16)), "16.00 KB");
  EXPECT_EQ(BuiltInCharsetTexts().size(), 37);
  EXPECT_EQ(S(CharsetDisplayText(QStringLiteral("utf8mb3"))), "utf8 (UTF-8 Unicode)");
  EXPECT_EQ(S(BareCharsetName(QStringLiteral("latin1 (cp1252 West European)"))), "latin1");
  // Blanks around the word are ignored, and "default" means that no character set is named.
  EXPECT_EQ(S(BareCharsetName(QStringLiteral(" default "))), "");
}

TEST(DatabaseTexts, ANewDatabaseWithoutSourceGoesToLocalRoot) {
  TMyDatabase db;
  PrepareNewDatabase(db, nullptr);
  EXPECT_EQ(S(db.Name()), "new_db");
  EXPECT_EQ(S(db.Host()), "localhost");
  EXPECT_EQ(S(db.Port()), "3306");
  EXPECT_EQ(S(db.Login()), "root");
}
