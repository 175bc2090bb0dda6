#include "tests/compare/CompareFixture.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/IniFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cmpfix;

namespace {

struct FilterCase {
  const char *text;
  bool caseFlag;
  bool regExp;
  bool flagFirst; // the case flag is set before the text
  const char *name;
  bool matches;
};

TEST(CompareFilter, MatchesByMasksAndRegularExpressions) {
  const FilterCase cases[] = {
      {"tbl_*, log*", false, false, true, "tbl_users", true},
      {"tbl_*, log*", false, false, true, "LOGS", true},
      {"tbl_*, log*", false, false, true, "orders", false},
      {"t?_[a-c]*", false, false, true, "T1_b", true},
      {"t?_[!a-c]*", false, false, true, "t1_b", false},
      {"^t", true, true, true, "t1", true},
      {"^t", true, true, true, "T1", false},
      {"^t", true, true, false, "t1", false}, // stored as ^T
      {"^t", false, true, true, "T1", true},
      {"ord", false, true, true, "my_orders", true}, // searched anywhere
      {"   ", false, false, true, "anything", true},
      {"   ", false, false, true, "", false},
      {"", false, false, true, "", false},
  };
  for (const FilterCase &c : cases) {
    TdbcFilter f;
    f.SetIsRegExp(c.regExp);
    if (c.flagFirst) {
      f.SetIsCaseSensistive(c.caseFlag);
      f.SetFilter(QString::fromLatin1(c.text));
    } else {
      f.SetFilter(QString::fromLatin1(c.text));
      f.SetIsCaseSensistive(c.caseFlag);
    }
    EXPECT_EQ(f.Match(QString::fromLatin1(c.name)), c.matches) << c.text << " / " << c.name;
  }
  TdbcFilter masks;
  masks.SetFilter(QStringLiteral("tbl_*, log*"));
  EXPECT_EQ(masks.Patterns(), (QStringList{"TBL_*", "LOG*"}));
  TdbcFilter blanks;
  blanks.SetFilter(QStringLiteral("   "));
  EXPECT_TRUE(blanks.Enabled());
  EXPECT_TRUE(blanks.Patterns().isEmpty());
}

TEST(CompareFilter, CopyKeepsTheKindAndTheCaseOfTheText) {
  TdbcFilter source;
  source.SetIsRegExp(true);
  source.SetIsCaseSensistive(true);
  source.SetFilter(QStringLiteral("^t"));
  TdbcFilter copy;
  copy.Assign(&source);
  EXPECT_TRUE(copy.IsRegExp());
  EXPECT_EQ(copy.Patterns(), QStringList{"^t"});
  EXPECT_TRUE(copy.Match(QStringLiteral("t1")));
  EXPECT_FALSE(copy.Match(QStringLiteral("T1")));
}

TEST(CompareFilter, BadRegularExpressionNamesTheKind) {
  TTextsInstalled texts;
  TCmpOptions options;
  TdbcFilter *f = options.GetItem(otViewList)->Filter();
  f->SetIsRegExp(true);
  f->SetFilter(QStringLiteral("(unclosed"));
  TCmpDatabase db(QStringLiteral("d"));
  TCmpView *v = db.AddView(QStringLiteral("v1"), QStringLiteral("SELECT 1"));
  try {
    options.GetItem(otViewList)->FilterMatch(v);
    FAIL();
  } catch (const EDbComparerError &e) {
    EXPECT_TRUE(e.Message().startsWith("Filter of Views: ")) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains("(UNCLOSED")); // kept in upper case: not case-sensitive
  }
}

TEST(CompareOptions, ParentKindGovernsTheChildSwitch) {
  TTextsInstalled texts;
  TCmpOptions options;
  options.GetItem(otTableList)->SetEnabled(false);
  EXPECT_TRUE(options.GetItem(otFieldList)->IsEnabled());
  EXPECT_FALSE(options.GetItem(otFieldList)->Enabled());
  EXPECT_FALSE(options.IsKindEnabled(otFieldList));
}

TEST(CompareOptions, SchemaMappingNeedsBothSides) {
  TTextsInstalled texts;
  TCmpOptions options;
  options.SetSourceSchema(QStringLiteral("s"));
  EXPECT_FALSE(options.Schema2Schema());
  EXPECT_TRUE(options.SourceSchema().isEmpty());
  options.SetSourceSchema(QStringLiteral("s"));
  options.SetTargetSchema(QStringLiteral("t"));
  EXPECT_TRUE(options.Schema2Schema());
}

TEST(CompareOptions, PropertiesKeepFirstAdditionOrderAndEndWithName) {
  TTextsInstalled texts;
  TCmpOptions options;
  const TdbcCompareOptionsCollection *tables = options.GetItem(otTableList);
  ASSERT_EQ(tables->Count(), 3);
  EXPECT_EQ(tables->GetItem(0)->PropertyIndex(), piComment);
  EXPECT_EQ(tables->GetItem(2)->PropertyIndex(), piName);
  EXPECT_EQ(tables->GetItem(0)->DefaultName(), "Comment");
  // Init turns the defaults into the switches
  options.SetDefaults(false, otTableList, {piType});
  EXPECT_TRUE(tables->GetItemByIndex(piType)->Enabled());
  options.Init();
  EXPECT_FALSE(tables->GetItemByIndex(piType)->Enabled());
  EXPECT_THROW(options.SetDefaults(true, otTableList, {piDefinition}), EDbComparerError);
}

// Changes every stored setting away from its constructed value.
void ChangeEverything(TCmpOptions &o) {
  o.SetCaseSensitive(false);
  o.SetUseDependency(false);
  o.SetAnalyzeRenamedObjects(false);
  o.SetAddComments(true);
  o.SetSourceSchema(QStringLiteral("db1"));
  o.SetTargetSchema(QStringLiteral("db2"));
  TdbcCompareOptionsCollection *tables = o.GetItem(otTableList);
  tables->SetEnabled(false); // switches the columns off through their parent
  tables->SetGenerateScript(soDrop, false);
  tables->ExcludeAlways()->Add(QStringLiteral("Temp"));
  tables->ExcludeAlways()->Add(QStringLiteral("db.log"));
  tables->GetItemByIndex(piType)->SetEnabled(false);
  TdbcFilter *views = o.GetItem(otViewList)->Filter();
  views->SetIsRegExp(true);
  views->SetIsCaseSensistive(true);
  views->SetFilter(QStringLiteral("^t"));
  o.GetItem(otViewList)->SetGenerateScript(soCreate, false);
}

void ExpectEverythingChanged(TCmpOptions &o, bool withComments) {
  EXPECT_FALSE(o.CaseSensitive());
  EXPECT_FALSE(o.UseDependency());
  EXPECT_FALSE(o.AnalyzeRenamedObjects());
  EXPECT_EQ(o.AddComments(), withComments);
  TdbcCompareOptionsCollection *tables = o.GetItem(otTableList);
  EXPECT_FALSE(tables->Enabled());
  EXPECT_FALSE(o.GetItem(otFieldList)->IsEnabled());
  EXPECT_FALSE(tables->GetGenerateScript(soDrop));
  EXPECT_TRUE(tables->GetGenerateScript(soAlter));
  EXPECT_EQ(tables->ExcludeAlways()->ToStringList(), (QStringList{"Temp", "db.log"}));
  EXPECT_FALSE(tables->GetItemByIndex(piType)->Enabled());
  EXPECT_TRUE(tables->GetItemByIndex(piComment)->Enabled());
  const TdbcFilter *views = o.GetItem(otViewList)->Filter();
  EXPECT_TRUE(views->IsRegExp());
  EXPECT_TRUE(views->IsCaseSensistive());
  EXPECT_EQ(views->Patterns(), QStringList{"^t"});
  EXPECT_FALSE(o.GetItem(otViewList)->GetGenerateScript(soCreate));
}

TEST(CompareOptions, OptionsFileRoundTrip) {
  TTextsInstalled texts;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("options.ini"));
  {
    TCmpOptions o;
    ChangeEverything(o);
    TIniFile ini(file);
    o.SaveToIniFile(&ini, QStringLiteral("Compare"));
    ini.UpdateFile();
  }
  TStringList lines;
  lines.LoadFromFile(file);
  const QStringList text = lines.ToStringList();
  const int first = int(text.indexOf("[Compare]"));
  ASSERT_GE(first, 0);
  EXPECT_EQ(text.mid(first + 1, 4), (QStringList{"AnalyzeRenamedObjects=0", "CaseSensitive=0",
                                                 "UseDeps=0", "AddComments=1"}));
  EXPECT_TRUE(text.contains("[Tables Compare Options]"));
  EXPECT_TRUE(text.contains("[Fields Compare Options]"));
  EXPECT_TRUE(text.contains("Tables Compare Options Enabled=0"));
  EXPECT_TRUE(text.contains("Fields Compare Options Enabled=0")); // parent off
  EXPECT_TRUE(text.contains("Item_Count=2"));
  EXPECT_TRUE(text.contains("Item_1=db.log"));

  TIniFile ini(file);
  TCmpOptions back;
  back.LoadFromIniFile(&ini, QStringLiteral("Compare"));
  ExpectEverythingChanged(back, true);
  EXPECT_EQ(back.SourceSchema(), "db1");
  EXPECT_EQ(back.TargetSchema(), "db2");

  // a copy keeps everything but the comments switch
  TCmpOptions copy;
  copy.Assign(&back);
  ExpectEverythingChanged(copy, false);
}

TEST(CompareOptions, ViewColumnsHaveTheirOwnSection) {
  TTextsInstalled texts;
  TCmpOptions o;
  o.AddItems(otViewFieldList, {piDataType});
  QTemporaryDir dir;
  TMemIniFile ini(dir.filePath(QStringLiteral("o.ini")));
  o.SaveToIniFile(&ini, QStringLiteral("Compare"));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("ViewFields Compare Options")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("ViewFields Compare Options"),
                           QStringLiteral("Data Type"), QString()),
            "1");
}

TEST(CompareOptions, FirstNonEmptySchemaWinsAndBadValuesGiveDefaults) {
  TTextsInstalled texts;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("o.ini"));
  TStringList lines;
  lines.SetStrings({"[Compare]", "UseDeps=yes", "CaseSensitive=", "[Unknown Section]", "x=1",
                    "[Tables Compare Options]", "MasterSchema=", "Comment=zero", "Item_Count=3",
                    "Item_0=a", "Item_2=c", "[Views Compare Options]", "MasterSchema=second",
                    "TargetSchema=t1", "[Fields Compare Options]", "MasterSchema=first",
                    "Filter=abc", "FilterCaseSens=1"});
  lines.SaveToFile(file);
  TIniFile ini(file);
  TCmpOptions o;
  o.GetItem(otTableList)->ExcludeAlways()->Add(QStringLiteral("old"));
  o.LoadFromIniFile(&ini, QStringLiteral("Compare"));
  EXPECT_EQ(o.SourceSchema(), "first");
  EXPECT_EQ(o.TargetSchema(), "t1");
  EXPECT_TRUE(o.UseDependency());                                            // not a number
  EXPECT_FALSE(o.CaseSensitive());                                           // empty
  EXPECT_TRUE(o.GetItem(otTableList)->GetItemByIndex(piComment)->Enabled()); // not a number
  EXPECT_EQ(o.GetItem(otTableList)->ExcludeAlways()->ToStringList(), (QStringList{"a", "c"}));
  EXPECT_EQ(o.GetItem(otViewList)->ExcludeAlways()->Count(), 0); // no count: not read
  EXPECT_EQ(o.GetItem(otFieldList)->Filter()->Patterns(), QStringList{"abc"});
}

// The exclusion count is bounded by the items the options file holds.
TEST(CompareOptions, ExclusionCountReadsOnlyTheItemsThere) {
  TTextsInstalled texts;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("o.ini"));
  const struct {
    const char *Count;
    QStringList Items;
  } cases[] = {{"2000000000", {"a", "c"}}, {"2", {"a"}}, {"-1", {}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Count);
    TStringList lines;
    lines.SetStrings({"[Tables Compare Options]", QStringLiteral("Item_Count=") + c.Count,
                      "Item_0=a", "Item_3=c"});
    lines.SaveToFile(file);
    TIniFile ini(file);
    TCmpOptions o;
    o.LoadFromIniFile(&ini, QStringLiteral("Compare"));
    EXPECT_EQ(o.GetItem(otTableList)->ExcludeAlways()->ToStringList(), c.Items);
  }
}

TEST(CompareOptions, RegistryRoundTrip) {
  TTextsInstalled texts;
  const QString key = QStringLiteral("Software\\Tessaly Test\\CompareOptions");
  {
    TCmpOptions o;
    ChangeEverything(o);
    o.SaveToRegistry(key);
  }
  TCmpOptions back;
  back.LoadFromRegistry(key);
  // the registry form keeps the kinds' settings only
  EXPECT_TRUE(back.CaseSensitive());
  TdbcCompareOptionsCollection *tables = back.GetItem(otTableList);
  EXPECT_FALSE(tables->Enabled());
  EXPECT_FALSE(tables->GetGenerateScript(soDrop));
  EXPECT_EQ(tables->ExcludeAlways()->ToStringList(), (QStringList{"Temp", "db.log"}));
  EXPECT_FALSE(tables->GetItemByIndex(piType)->Enabled());
  const TdbcFilter *views = back.GetItem(otViewList)->Filter();
  EXPECT_TRUE(views->IsRegExp());
  EXPECT_EQ(views->Patterns(), QStringList{"^t"});
  EXPECT_FALSE(back.GetItem(otViewList)->GetGenerateScript(soCreate));

  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists(key + QStringLiteral("\\2")));
  EXPECT_TRUE(reg.KeyExists(key + QStringLiteral("\\7")));
  // a kind without a key keeps its values
  TCmpOptions other;
  other.AddItems(otEventList, {piComment});
  other.LoadFromRegistry(key);
  EXPECT_TRUE(other.GetItem(otEventList)->Enabled());
}

} // namespace
