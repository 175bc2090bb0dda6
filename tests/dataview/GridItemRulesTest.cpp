// The grid item rules without a server: display widths and formats by
// field class, editor kinds by field type, number texts under a format, the
// bounds of fitted widths and the members of ENUM and SET types.

#include "dataview/GridItemRules.h"

#include "appcore/GridOptions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GridItemRules;

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

std::unique_ptr<TField> StringField(int size) {
  auto f = std::make_unique<TStringField>();
  f->SetSize(size);
  return f;
}

} // namespace

// An option of 0 leaves a cap of 100: size 300 gives 100 and size 80 stays 80. At 50 the option is
// an upper bound, not a fixed width: 300 is cut to 50 while 30 stays. A size of 3 is raised to 5.
TEST(GridItemRules, StringWidthsFollowTheSizeAndTheStringWidthOption) {
  TBaseGridOptions o;
  struct Case {
    int size, strFldsWidth, width;
  } cases[] = {{3, 0, 5}, {300, 0, 100}, {80, 0, 80}, {300, 50, 50}, {30, 50, 30}, {50, 50, 50}};
  for (const Case &c : cases) {
    auto f = StringField(c.size);
    const TFieldDisplay d = BaseFieldDisplay(f.get(), o, c.strFldsWidth);
    EXPECT_TRUE(d.HasWidth);
    EXPECT_FALSE(d.HasFormat);
    EXPECT_EQ(d.Width, c.width) << c.size << " " << c.strFldsWidth;
  }
}

TEST(GridItemRules, NumbersAndDatesTakeTheOptionsFormatsOrTheLocales) {
  TBaseGridOptions o;
  o.SetFloatFormat(QString());
  o.SetIntFormat(QString());
  TFloatField f;
  TFieldDisplay d = BaseFieldDisplay(&f, o, 0);
  EXPECT_EQ(S(d.Format), S(TBaseGridOptions::GetLocaleFloatFormat(0)));
  EXPECT_EQ(d.Width, std::max<int>(15, d.Format.size()));
  TFMTBCDField bcd;
  bcd.SetPrecision(20);
  bcd.SetSize(2);
  d = BaseFieldDisplay(&bcd, o, 0);
  EXPECT_EQ(S(d.Format), ",0.00");
  EXPECT_EQ(d.Width, 20);
  TIntegerField i;
  d = BaseFieldDisplay(&i, o, 0);
  EXPECT_EQ(S(d.Format), ",0");
  EXPECT_EQ(d.Width, 10);
  // The width expected is the length of this text, 37 characters, so a constant width for date
  // fields would fail.
  o.SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz ampm and more"));
  TDateTimeField dt;
  d = BaseFieldDisplay(&dt, o, 0);
  EXPECT_EQ(d.Width, int(o.DateTimeFormat().size()));
  TMemoField memo;
  o.SetShowTextFields(false);
  EXPECT_FALSE(BaseFieldDisplay(&memo, o, 0).HasWidth);
  o.SetShowTextFields(true);
  EXPECT_EQ(BaseFieldDisplay(&memo, o, 0).Width, 50);
  EXPECT_EQ(BaseFieldDisplay(&memo, o, 30).Width, 30);
}

TEST(GridItemRules, EditorKindsByFieldType) {
  TBooleanField boolean;
  TMemoField memo;
  TWideMemoField wideMemo;
  TBlobField blob;
  TBytesField bytes;
  TIntegerField integer;
  TLargeintField large;
  TFloatField real;
  TStringField text;
  TGuidField guid;
  TCurrencyField money;
  TDateField date;
  TTimeField time;
  // The same class twice, told apart by precision alone: 15 digits still get a spin editor, 20 get
  // plain text. Where between the two the change lies is not pinned here.
  TFMTBCDField narrow, wide;
  narrow.SetPrecision(15);
  wide.SetPrecision(20);
  struct Case {
    TField *field;
    bool showText;
    TDataGridEditorKind kind;
  } cases[] = {
      {&boolean, false, ekCheckBox}, {&memo, true, ekMemo},    {&memo, false, ekBlob},
      {&wideMemo, true, ekMemo},     {&blob, true, ekBlob},    {&bytes, false, ekBlob},
      {&integer, false, ekSpin},     {&large, false, ekSpin},  {&real, false, ekSpin},
      {&text, false, ekText},        {&guid, false, ekText},   {&money, false, ekCurrency},
      {&date, false, ekDate},        {&time, false, ekTime},   {&narrow, false, ekSpin},
      {&wide, false, ekText},        {nullptr, false, ekText},
  };
  for (const Case &c : cases)
    EXPECT_EQ(BaseEditorKind(c.field, c.showText), c.kind)
        << (c.field ? c.field->DataType() : -1) << " " << c.showText;
}

TEST(GridItemRules, NumbersAreFormattedDigitForDigit) {
  TLargeintField large;
  // The value is 2 to the power of 53 plus 1, which a double cannot hold: a detour through one
  // would end in 992.
  EXPECT_EQ(S(FormatNumber(&large, QStringLiteral(",0"), QVariant(qlonglong(9007199254740993)))),
            "9,007,199,254,740,993");
  TFMTBCDField bcd;
  // Passed as text because its 20 digits are too many for a double as well. The dropped 5 is an
  // exact half and rounds up to .13, where rounding to even would give .12.
  EXPECT_EQ(S(FormatNumber(&bcd, QStringLiteral(",0.00"), QStringLiteral("12345678901234567.125"))),
            "12,345,678,901,234,567.13");
  TFloatField real;
  EXPECT_EQ(S(FormatNumber(&real, QStringLiteral("0.0"), 2.25)), "2.3");
  // No format: the field's own text.
  EXPECT_EQ(S(FormatNumber(&real, QString(), 2.5)), S(real.TextOf(2.5)));
}

TEST(GridItemRules, FittedWidthsHaveTheirBounds) {
  EXPECT_EQ(BestFitMaxWidth(true, 1000, 16, 30), 40);
  // These three results fit the second number less the last, kept between 100 and 750: 1000 - 30
  // is cut to 750, 500 - 30 stays 470, and 50 - 30 is raised to 100.
  EXPECT_EQ(BestFitMaxWidth(false, 1000, 16, 30), 750);
  EXPECT_EQ(BestFitMaxWidth(false, 500, 16, 30), 470);
  EXPECT_EQ(BestFitMaxWidth(false, 50, 16, 30), 100);
  EXPECT_EQ(BestFitMinWidth(30, 20), 70);
  EXPECT_EQ(BestFitMinWidth(10, 80), 80);
}

TEST(GridItemRules, ThemeColoursAreRedGreenBlue) {
  EXPECT_EQ(ThemeColor(QStringLiteral("#FF8000"), Qt::black), QColor(255, 128, 0));
  // A colour name, like a # with only five digits, is not read and gives the fallback colour.
  EXPECT_EQ(ThemeColor(QStringLiteral("clRed"), Qt::blue), QColor(Qt::blue));
  EXPECT_EQ(ThemeColor(QStringLiteral("#12345"), Qt::blue), QColor(Qt::blue));
}

TEST(GridItemRules, EnumAndSetMembersAreStringLiterals) {
  // Commas and brackets inside quotes belong to the member, a doubled quote stands for one, and an
  // empty member is kept. The backslashes are escaped for C++ too: the parser gets a\\b and x\'y
  // and returns a\b and x'y. Other types give an empty list.
  struct Case {
    const char *type;
    QStringList values;
  } cases[] = {
      {"enum('a','b')", {"a", "b"}},
      {"enum('a','b,c','it''s')", {"a", "b,c", "it's"}},
      {" set('x', 'y' ,'')", {"x", "y", ""}},
      {"ENUM('(',')')", {"(", ")"}},
      {"enum('a\\\\b','q\"r','x\\'y')", {"a\\b", "q\"r", "x'y"}},
      {"int(11)", {}},
      {"varchar(20)", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(EnumSetValues(QString::fromUtf8(c.type)), c.values) << c.type;
}
