// The grid rules without a server: view names, result captions, level
// information, quick-filter patterns and values, and the server's text of
// filter values and field names.

#include "dataview/GridRules.h"

#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "sqllang/SqlTextRoutines.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Turns Qt text into a std::string, so that EXPECT_EQ compares contents with a plain literal and a
// failure prints readable text.
std::string S(const QString &s) {
  return s.toStdString();
}

// The literal writer handed to FilterValueText. It goes by the variant alone: a QString is written
// as svtString, anything else as svtAuto, and the field type plays no part.
QString Lit(const QVariant &v, TFieldType t) {
  Q_UNUSED(t);
  return FieldValueToSqlLiteral(v, v.typeId() == QMetaType::QString ? svtString : svtAuto);
}

// Builds a condition on a fixed column "c" whose display text is the value's own toString(). The
// tests here look only at how the value is written.
TDataGridFilterCondition Cond(const QVariant &v, TDataGridFilterOperator op = foEqual) {
  return {QStringLiteral("c"), op, v, v.toString()};
}

} // namespace

TEST(GridRules, ViewNamesAndCaptions) {
  // The flag picks the closing letter: T when true, C when false.
  EXPECT_EQ(S(GridRules::TopViewName(0, true)), "View_0T");
  EXPECT_EQ(S(GridRules::TopViewName(2, false)), "View_2C");
  struct Case {
    QStringList siblings;
    bool table;
    const char *name;
  } cases[] = {
      {{}, true, "View_0_0T"},
      {{"View_0_0T"}, false, "View_0_1C"},
      {{"View_0_0T", "View_0_1C"}, true, "View_0_2T"},
      // Only the second-to-last character counts: a gap is not filled.
      {{"View_0_4T"}, true, "View_0_5T"},
      {{"View_0_0T", "View_0_1T", "View_0_2T", "View_0_3T", "View_0_4T", "View_0_5T", "View_0_6T",
        "View_0_7T", "View_0_8T", "View_0_9T"},
       true,
       "View_0_10T"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(S(GridRules::DetailViewName(QStringLiteral("View_0T"), c.siblings, c.table)), c.name);
  // Beyond ten siblings names stay unique.
  QStringList eleven;
  // Siblings 0 to 10. The second-to-last character of View_0_10T is 0, which taken alone would
  // lead to View_0_1T, a name already in the list; the expected answer is 11.
  for (int i = 0; i < 10; ++i)
    eleven << QStringLiteral("View_0_%1T").arg(i);
  eleven << QStringLiteral("View_0_10T");
  EXPECT_EQ(S(GridRules::DetailViewName(QStringLiteral("View_0T"), eleven, true)), "View_0_11T");
  // The parent's closing letter is dropped before the new number is added: View_0_1C gives
  // View_0_1_ and then 0T.
  EXPECT_EQ(S(GridRules::DetailViewName(QStringLiteral("View_0_1C"), {}, true)), "View_0_1_0T");
  EXPECT_EQ(S(GridRules::SwitchedViewName(QStringLiteral("View_0_1T"), false)), "View_0_1C");
  // The index counts from 0 while the caption counts from 1, and the first result carries no
  // number: index 2 reads "orders 3".
  EXPECT_EQ(S(GridRules::ResultCaption(QStringLiteral("orders"), 0)), "orders");
  EXPECT_EQ(S(GridRules::ResultCaption(QStringLiteral("orders"), 2)), "orders 3");
}

TEST(GridRules, LevelInfoCollection) {
  TLevelInfoColl levels;
  // Made-up addresses that serve only as keys. The test holds as long as the collection compares
  // level pointers and never follows them.
  auto *a = reinterpret_cast<TDataGridLevel *>(0x10);
  auto *b = reinterpret_cast<TDataGridLevel *>(0x20);
  levels.AddLevel(a, QStringLiteral("t"), QStringLiteral("par"), QStringLiteral("all"));
  levels.AddLevel(b, QString(), QStringLiteral("p2"), QStringLiteral("q2"));
  ASSERT_NE(levels.GetLevelInfo(b), nullptr);
  EXPECT_EQ(S(levels.GetLevelInfo(a)->SqlPar()), "par");
  EXPECT_EQ(levels.GetLevelInfo(nullptr), nullptr);
  TLevelInfoColl copy;
  // Copied before the removal below, so the count of 2 checked later shows that the copy has
  // entries of its own and does not follow its source.
  copy.Assign(levels);
  levels.RemoveLevel(a);
  EXPECT_EQ(levels.Count(), 1);
  ASSERT_EQ(copy.Count(), 2);
  // The fourth argument of AddLevel reads back as Sql, the third as SqlPar, and the entries keep
  // the order they were added in.
  EXPECT_EQ(S(copy.Items(0)->Sql()), "all");
  EXPECT_EQ(copy.Items(0)->Level(), a);
}

TEST(GridRules, LikePatternsMatchTheTextOnly) {
  EXPECT_EQ(S(GridRules::MakeLikePattern(QStringLiteral("abc"))), "%abc%");
  // The typed text is 50%_a\b. Each percent sign, underscore and backslash in it gets a backslash
  // before it; only the outer two percent signs stay wildcards.
  EXPECT_EQ(S(GridRules::MakeLikePattern(QStringLiteral("50%_a\\b"))), "%50\\%\\_a\\\\b%");
  EXPECT_TRUE(TDataGridFilter::LikeMatches(QStringLiteral("up 50% off"),
                                           GridRules::MakeLikePattern(QStringLiteral("50%"))));
  // Without the escape the pattern would be %50%%, which also matches "up 500 off".
  EXPECT_FALSE(TDataGridFilter::LikeMatches(QStringLiteral("up 500 off"),
                                            GridRules::MakeLikePattern(QStringLiteral("50%"))));
}

TEST(GridRules, DateTimesForTheServer) {
  const QDate d(2024, 5, 1);
  // Midnight is written as the day alone; any other time brings the time of day with three
  // decimals.
  EXPECT_EQ(S(GridRules::DateTimeToSQLText(d.startOfDay())), "2024-05-01");
  EXPECT_EQ(S(GridRules::DateTimeToSQLText(QDateTime(d, QTime(10, 30)))),
            "2024-05-01 10:30:00.000");
  // A time of day at midnight is written without its fraction, unlike 10:30. Quotes around a typed
  // number are taken off for an integer column, while a quote inside a text is doubled.
  struct Case {
    QVariant value;
    TFieldType type;
    const char *text;
  } cases[] = {
      {QDateTime(d, QTime(10, 30)), ftDateTime, "'2024-05-01 10:30:00.000'"},
      {d, ftDate, "'2024-05-01'"},
      {QTime(10, 30), ftTime, "'10:30:00.000'"},
      {QTime(0, 0), ftTime, "'00:00:00'"},
      {QStringLiteral("12"), ftInteger, "12"},
      {QStringLiteral("'12'"), ftInteger, "12"},
      // Text that is no number stays a text: it never becomes SQL.
      {QStringLiteral("1 OR 1=1"), ftInteger, "'1 OR 1=1'"},
      {QStringLiteral("O'Brien"), ftString, "'O''Brien'"},
      {QStringLiteral("not a date"), ftDate, "'not a date'"},
      {QStringLiteral("2024-05-01"), ftDate, "'2024-05-01'"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(S(GridRules::FilterValueText(Cond(c.value), c.type, true, Lit)), c.text)
        << S(c.value.toString());
}

TEST(GridRules, TheMySqlFrameWritesDateTimesWithoutFractions) {
  // A whole day, a time of day alone (between 0 and 1 in platform days),
  // anything else as date and time; the filter keeps what its column needs.
  struct Case {
    QDateTime value;
    const char *text;
    TFieldType type;
    // The filter text can differ from the plain one. Midnight on 1899-12-30 is 0 in platform days,
    // not between 0 and 1, so it is written as a date; a TIME column still gets '00:00:00'.
    const char *filter;
  } cases[] = {
      {QDate(2024, 5, 1).startOfDay(), "2024-05-01", ftDate, "'2024-05-01'"},
      {QDateTime(QDate(2024, 5, 1), QTime(10, 30, 5, 250)), "2024-05-01 10:30:05", ftDateTime,
       "'2024-05-01 10:30:05'"},
      {QDateTime(QDate(1899, 12, 30), QTime(10, 30)), "10:30:00", ftTime, "'10:30:00'"},
      {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "1899-12-30", ftTime, "'00:00:00'"},
      // Before the platform's day 0 a time of day is no fraction of a day.
      {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), "1899-12-29 06:00:00", ftDateTime,
       "'1899-12-29 06:00:00'"},
      {QDateTime(QDate(1899, 12, 31), QTime(6, 0)), "1899-12-31 06:00:00", ftDateTime,
       "'1899-12-31 06:00:00'"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(S(GridRules::MyDateTimeToSQLText(c.value)), c.text) << S(c.value.toString());
    // The last argument replaces the default date writer. Without it, as in the test above, the
    // same kind of value carries milliseconds.
    EXPECT_EQ(S(GridRules::FilterValueText(Cond(c.value), c.type, true, Lit,
                                           GridRules::MyDateTimeToSQLText)),
              c.filter);
  }
}

TEST(GridRules, ADecimalCommaReachesTheServerAsAPoint) {
  // The default locale belongs to the whole process, so it is kept here and put back at the end.
  // The checks in between are all EXPECT, which go on after a failure; a failing ASSERT would
  // leave the German locale to later tests.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(S(GridRules::FilterValueText(Cond(QStringLiteral("1,5")), ftFloat, true, Lit)), "1.5");
  const GridRules::TFindValue v = GridRules::FindPanelValue(QStringLiteral("2,25"), ftFloat);
  EXPECT_TRUE(v.Ok);
  // 2.25 has an exact binary form, so comparing doubles with EXPECT_EQ is sound.
  EXPECT_EQ(v.Value.toDouble(), 2.25);
  EXPECT_EQ(S(GridRules::FilterValueText(Cond(v.Value), ftFloat, true, Lit)), "2.25");
  // A decimal keeps every digit typed, the comma read as its point.
  const GridRules::TFindValue d =
      GridRules::FindPanelValue(QStringLiteral("-1234567890123456789,0123456788"), ftFMTBcd);
  EXPECT_TRUE(d.Ok);
  // The number has 29 digits, more than a double can hold, so a detour through one would change
  // the last places.
  EXPECT_EQ(S(GridRules::FilterValueText(Cond(d.Value), ftFMTBcd, true, Lit)),
            "-1234567890123456789.0123456788");
  QLocale::setDefault(saved);
}

TEST(GridRules, FindBoxTextsByFieldType) {
  // An invalid QVariant stands both for NULL and for text that cannot be read, so Ok is what tells
  // them apart. A plain decimal stays text with its blanks trimmed (" .50 " gives ".50"), while an
  // exponent form becomes a double (1e3 gives 1000.0).
  struct Case {
    const char *text;
    TFieldType type;
    bool ok;
    TDataGridFilterOperator op;
    QVariant value;
  } cases[] = {
      {"12", ftInteger, true, foEqual, 12},
      {"12x", ftInteger, false, foEqual, QVariant()},
      {"null", ftInteger, true, foEqual, QVariant()},
      {"not null", ftInteger, true, foNotEqual, QVariant()},
      {"abc", ftString, true, foLike, QStringLiteral("abc")},
      {"Yes", ftBoolean, true, foEqual, true},
      {"nope", ftBoolean, true, foEqual, false},
      {"9000000000", ftLargeint, true, foEqual, qlonglong(9000000000LL)},
      {"18446744073709551614", ftFMTBcd, true, foEqual, QStringLiteral("18446744073709551614")},
      {" .50 ", ftFMTBcd, true, foEqual, QStringLiteral(".50")},
      {"1e3", ftFMTBcd, true, foEqual, 1000.0},
      {"1.2.3", ftFMTBcd, false, foEqual, QVariant()},
      {"2020-02-29", ftDate, true, foEqual, QDate(2020, 2, 29)},
      {"2020-02-30", ftDate, false, foEqual, QVariant()},
  };
  for (const Case &c : cases) {
    const GridRules::TFindValue v = GridRules::FindPanelValue(QString::fromUtf8(c.text), c.type);
    EXPECT_EQ(v.Ok, c.ok) << c.text;
    EXPECT_EQ(v.Operator, c.op) << c.text;
    EXPECT_EQ(v.Value, c.value) << c.text;
    // Error is filled exactly when Ok is false, so a caller can rely on either.
    EXPECT_EQ(v.Error.isEmpty(), c.ok) << c.text;
  }
}

TEST(GridRules, FieldNamesBecomeIdentifiersOutsideTheLiterals) {
  const auto quote = [](const QString &n) { return QuoteMySqlIdentifier(n); };
  // The literal '(id x' holds what looks like the start of a condition on id and must come through
  // unchanged. The brackets around my col give way to the server's own quotes.
  const QString text = QStringLiteral("(name = '(id x') AND ([my col] IS NULL) AND (id > 3)");
  EXPECT_EQ(S(GridRules::QuoteFilterFieldNames(text, {"id", "name", "my col"}, quote)),
            "(`name` = '(id x') AND (`my col` IS NULL) AND (`id` > 3)");
  // The backslash keeps the quote after "it" from ending the literal. If it did end it, the later
  // "(a " would be taken for a field and quoted.
  EXPECT_EQ(S(GridRules::QuoteFilterFieldNames(QStringLiteral("(a = 'it\\'s (a ')"), {"a"}, quote)),
            "(`a` = 'it\\'s (a ')");
}

TEST(GridRules, SqlDateTimeFieldsFilterByTheirOwnValues) {
  TSqlDateField date;
  TSqlTimeIntervalField time;
  EXPECT_EQ(GridRules::GridFieldType(&date), ftDate);
  EXPECT_EQ(GridRules::GridFieldType(&time), ftTime);
  // The plain QDate is turned into the variant type that belongs to the field, which
  // SqlDateTimeVariantText and FilterValueText then read.
  const QVariant d = GridRules::GridCellValue(&date, QDate(2020, 2, 29));
  ASSERT_TRUE(d.isValid());
  EXPECT_EQ(S(GridRules::SqlDateTimeVariantText(d)), "2020-02-29");
  const QVariant t = GridRules::GridCellValue(&time, QTime(10, 30));
  EXPECT_EQ(S(GridRules::SqlDateTimeVariantText(t)), "10:30:00");
  EXPECT_EQ(S(GridRules::FilterValueText(Cond(d), ftDate, true, Lit)), "'2020-02-29'");
}

TEST(GridRules, SqlDateAndIntervalFiltersSurviveTheirStream) {
  TSqlDateField date;
  TSqlTimeIntervalField time;
  // All parts start at zero, so setting the hour alone gives -10:00:00. A QTime cannot hold a
  // negative time, which is why this value is made directly as an interval.
  TSqlDateTime minus10{};
  minus10.Hour = -10;
  TDataGridFilter filter;
  filter.SetActive(true);
  filter.Add({QStringLiteral("d"), foEqual, GridRules::GridCellValue(&date, QDate(2020, 2, 29)),
              QStringLiteral("2020-02-29")});
  filter.Add({QStringLiteral("t"), foEqual, VarSqlTimeIntervalCreate(minus10),
              QStringLiteral("-10:00:00")});
  TDataGridFilter loaded;
  // The saved conditions are loaded into a fresh filter, then linked to the columns by the same
  // names in the same order, before they are read.
  loaded.Load(filter.Save({"d", "t"}));
  loaded.ResolveLinks({"d", "t"});
  ASSERT_EQ(loaded.Count(), 2);
  // The type is checked besides the text, since a condition that came back as a plain string could
  // show the same characters.
  EXPECT_TRUE(VarIsSqlDateTime(loaded.Conditions()[0].Value));
  EXPECT_EQ(S(GridRules::SqlDateTimeVariantText(loaded.Conditions()[0].Value)), "2020-02-29");
  EXPECT_TRUE(VarIsSqlTimeInterval(loaded.Conditions()[1].Value));
  EXPECT_EQ(S(GridRules::SqlDateTimeVariantText(loaded.Conditions()[1].Value)), "-10:00:00");
  // Compares the loaded value with a newly made interval, so the match has to rest on the value,
  // not on a shared object.
  EXPECT_TRUE(TDataGridFilter::Matches(loaded.Conditions()[1], VarSqlTimeIntervalCreate(minus10)));
}
