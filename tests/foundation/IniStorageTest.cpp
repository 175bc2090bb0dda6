/*
 * Saves and loads a settings object through INI files in temporary folders and pins down both the
 * bytes on disk and the values that come back. A test gives TTestSettings a file name and a
 * section before it calls SaveIniFile or LoadIniFile, since these decide where the data lives.
 * Results are then checked from outside, as raw bytes through ReadFile or by ident through
 * TMemIniFile, or by loading into a settings object. WriteFile supplies input such as bad numbers
 * and missing sections. The number format is shared by the whole program, so it is changed only
 * through LocaleScope.
 */
#include "StorageFixture.h"

#include "foundation/storage/IniStorage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray ReadFile(const QString &path) {
  QFile f(path);
  // Without the Text flag Qt leaves \r\n as it is, which the byte comparisons rely on. If the open
  // fails, readAll gives an empty array and the caller's comparison fails.
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// WriteOnly empties an existing file first, so a second call replaces the content. The data is on
// disk on return because the destructor of f closes the file.
void WriteFile(const QString &path, const QByteArray &data) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(data);
}

// Switches the user's number format for one test.
struct LocaleScope {
  // Copied before the constructor body runs, so it holds the format from before the change.
  TFormatSettings saved = FormatSettings;
  explicit LocaleScope(QChar decimal) {
    ChangeFormatSettings()->DecimalSeparator = decimal;
    ChangeFormatSettings()->ThousandSeparator =
        decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
  }
  // Runs on an early return from a failed ASSERT too, so the changed format cannot leak into the
  // next test. Nested scopes unwind in reverse: the inner one brings back the outer one's
  // separators.
  ~LocaleScope() { *ChangeFormatSettings() = saved; }
};

} // namespace

TEST(IniStorage, RoundTripsEveryStoredKindWithTheExactLayout) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("settings.ini"));
  TTestSettings saved;
  saved.FillWithValues();
  saved.SetIniFileName(file);
  saved.SetIniSection(QStringLiteral("Settings"));
  ASSERT_TRUE(saved.SaveIniFile());
  // Characters are stored as their code (Q is 81, U+03A9 is 937) and floats with 15 significant
  // digits, which is why 0.3f shows its single-precision error. The list value is comma text
  // inside one more pair of quotes, whose inner quotes are not doubled again: it holds the four
  // items SELECT 1, a,b, an empty one and "q". Nested objects and collection items follow in
  // sections named by their path.
  const QByteArray expected =
      "\xEF\xBB\xBF[Settings]\r\n"
      "Count=-42\r\nLetter=81\r\nWideLetter=937\r\nMode=vmTree\r\nEnabled=False\r\n"
      "Ratio=0.333333333333333\r\nScale=0.300000011920929\r\n"
      "Name=Main \"server\", \xC3\xBC\r\nWideName=\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9"
      "\xCE\xBA\xCE\xAC \xE6\xBC\xA2\xE5\xAD\x97\r\nAnsiName=plain\r\nOptions=10\r\n"
      "History=\"\"SELECT 1\",\"a,b\",,\"\"\"q\"\"\"\"\r\n\r\n"
      "[Settings\\Grid]\r\nRowHeight=25\r\nShowLines=False\r\nFontName=Mono\r\n\r\n"
      "[Settings\\Columns]\r\nVersion=3\r\nItem0=Settings\\Columns\\Item0\r\n"
      "Item1=Settings\\Columns\\Item1\r\nItem2=Settings\\Columns\\Item2\r\n\r\n"
      "[Settings\\Columns\\Item0]\r\nCaption=Id\r\nWidth=40\r\n\r\n"
      "[Settings\\Columns\\Item1]\r\nCaption=Name\r\nWidth=200\r\n\r\n"
      "[Settings\\Columns\\Item2]\r\nCaption=Note\r\nWidth=120\r\n\r\n";
  EXPECT_EQ(ReadFile(file), expected);

  TTestSettings loaded;
  loaded.SetIniFileName(file);
  // Saved as "Settings" and asked for in lower case: section names match without regard to case.
  loaded.SetIniSection(QStringLiteral("settings"));
  ASSERT_TRUE(loaded.LoadIniFile());
  EXPECT_EQ(loaded.Count(), -42);
  EXPECT_EQ(loaded.Letter(), 'Q');
  EXPECT_EQ(loaded.WideLetter(), QChar(0x03A9));
  EXPECT_EQ(loaded.Mode(), TTestSettings::vmTree);
  EXPECT_FALSE(loaded.Enabled());
  EXPECT_DOUBLE_EQ(loaded.Ratio(), 0.333333333333333); // the 15 digits of the file
  EXPECT_FLOAT_EQ(loaded.Scale(), 0.3f);
  EXPECT_EQ(loaded.Name(), saved.Name());
  EXPECT_EQ(QString(loaded.WideName()), QString(saved.WideName()));
  EXPECT_EQ(loaded.Options(), saved.Options());
  EXPECT_EQ(loaded.Grid()->RowHeight(), 25);
  EXPECT_EQ(loaded.History()->ToStringList(), saved.History()->ToStringList());
  ASSERT_EQ(loaded.Columns()->Count(), 3);
  EXPECT_EQ(loaded.Columns()->Version(), 3);
  EXPECT_EQ(loaded.Columns()->Item(1)->Caption(), QStringLiteral("Name"));
  // The expected bytes hold no Big line, so this 5 does not come from the file.
  EXPECT_EQ(loaded.Big(), 5);
}

TEST(IniStorage, FloatsUseOneFixedFormatAndReadTheLocaleFormToo) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("f.ini"));
  {
    LocaleScope comma(QLatin1Char(','));
    TTestSettings s;
    s.SetRatio(2.5);
    s.SetIniFileName(file);
    s.SetIniSection(QStringLiteral("S"));
    ASSERT_TRUE(s.SaveIniFile());
    // The point is written although the comma is the decimal separator here, so a file can move
    // between locales.
    EXPECT_TRUE(ReadFile(file).contains("Ratio=2.5\r\n"));
  }
  LocaleScope point(QLatin1Char('.'));
  TTestSettings back;
  back.SetIniFileName(file);
  back.SetIniSection(QStringLiteral("S"));
  ASSERT_TRUE(back.LoadIniFile());
  EXPECT_DOUBLE_EQ(back.Ratio(), 2.5);
  // an old file written in the comma form reads in a comma locale
  WriteFile(file, "[S]\nRatio=1,75\nScale=x\n");
  {
    LocaleScope comma(QLatin1Char(','));
    ASSERT_TRUE(back.LoadIniFile());
    EXPECT_DOUBLE_EQ(back.Ratio(), 1.75);
    EXPECT_FLOAT_EQ(back.Scale(), 0.0f); // not a number: 0, and still a success
  }
}

TEST(IniStorage, LoadsOnlyWhenTheFileHoldsTheSectionByItsWholeName) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("c.ini"));
  // The name starts with "Grid" but is another section. Matching by prefix would load Count=99 or
  // empty the list and the collection, which the three checks after the load rule out.
  WriteFile(file, "[GridOptions]\nCount=99\n");
  TTestSettings s;
  s.FillWithValues();
  s.SetIniFileName(file);
  s.SetIniSection(QStringLiteral("Grid"));
  ASSERT_TRUE(s.LoadIniFile());
  EXPECT_EQ(s.History()->Count(), 4);
  EXPECT_EQ(s.Columns()->Count(), 3);
  EXPECT_EQ(s.Count(), -42);
  // a section below it counts as the section being there
  WriteFile(file, "[Grid\\Grid]\nRowHeight=33\n");
  ASSERT_TRUE(s.LoadIniFile());
  EXPECT_EQ(s.Grid()->RowHeight(), 33);
  EXPECT_EQ(s.History()->Count(), 0); // the list ident is missing: emptied
  EXPECT_EQ(s.Columns()->Count(), 0); // the collection section is missing: emptied
  EXPECT_EQ(s.Count(), -42);          // plain properties keep their values
}

TEST(IniStorage, ShorterCollectionLeavesOldSectionsThatAreNotRead) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("c.ini"));
  TTestSettings s;
  s.SetIniFileName(file);
  s.SetIniSection(QStringLiteral("S"));
  for (int i = 0; i < 5; ++i)
    s.Columns()->AddColumn(QStringLiteral("c%1").arg(i), i);
  ASSERT_TRUE(s.SaveIniFile());
  // Highest index first: after Delete(4) four columns are left and 3 is still a valid index.
  s.Columns()->Delete(4);
  s.Columns()->Delete(3);
  ASSERT_TRUE(s.SaveIniFile());
  TMemIniFile ini(file);
  // The second save drops the Item3 ident from S\Columns but leaves the old item section behind.
  // Loading still gives three columns, so leftover sections do not bring deleted items back.
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("S\\Columns\\Item4")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("S\\Columns"), QStringLiteral("Item3")));
  TTestSettings back;
  back.SetIniFileName(file);
  back.SetIniSection(QStringLiteral("S"));
  ASSERT_TRUE(back.LoadIniFile());
  EXPECT_EQ(back.Columns()->Count(), 3);
}

TEST(IniStorage, DefaultsWriteEmptyValuesAndOptionsChangeThat) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("e.ini"));
  TTestSettings s;
  s.SetName(QString());
  s.SetOptions({});
  s.SetIniFileName(file);
  s.SetIniSection(QStringLiteral("S"));
  ASSERT_TRUE(s.SaveIniFile());
  TMemIniFile ini(file);
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("Name")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Options"), QString()),
            QStringLiteral("0"));
  // The default "x" tells an ident that is there with an empty value from one that is missing.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("History"), QStringLiteral("x")),
            QString());
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("S\\Spare"))); // a nil object leaves nothing

  // The checks below look for absent idents, so the second save must not start from a file that
  // already holds them.
  QFile::remove(file);
  s.IniStorage().SetSaveEmpty(false);
  s.IniStorage().SetBoolAsInt(true);
  // Added in lower case, yet it keeps Count out of the file, so locked names match without regard
  // to case.
  s.IniStorage().LockList()->Add(QStringLiteral("count"));
  ASSERT_TRUE(s.SaveIniFile());
  TMemIniFile ini2(file);
  EXPECT_FALSE(ini2.ValueExists(QStringLiteral("S"), QStringLiteral("Name")));
  // An empty set, written as 0 above, counts as an empty value and is left out like the empty
  // Name.
  EXPECT_FALSE(ini2.ValueExists(QStringLiteral("S"), QStringLiteral("Options")));
  EXPECT_FALSE(ini2.ValueExists(QStringLiteral("S"), QStringLiteral("Count")));
  EXPECT_EQ(ini2.ReadString(QStringLiteral("S"), QStringLiteral("Enabled"), QString()),
            QStringLiteral("1"));
}

TEST(IniStorage, UnknownNamesAndNumbersAndHooks) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("u.ini"));
  WriteFile(file,
            "[S]\nMode=vmNone\nCount=0x1F\nLetter=abc\nName='quoted'\nOptions=5\nWideName=w\n");
  TTestSettings s;
  s.SetIniFileName(file);
  s.SetIniSection(QStringLiteral("S"));
  QStringList loadedStrings;
  // The hook gets the value after its quotes are removed and may change it in place: 'quoted'
  // arrives as quoted and is stored as QUOTED.
  s.OnIniLoadString() = [&](QObject *, const QString &name, QString &value) {
    loadedStrings << name;
    value = value.toUpper();
  };
  s.OnIniLoadProperty() = [](QObject *, const QString &name, bool &accept) {
    accept = name != QLatin1String("Options");
  };
  ASSERT_TRUE(s.LoadIniFile());
  // vmNone in the file is not a known name, and the load still succeeds.
  EXPECT_EQ(s.Mode(), TTestSettings::vmList);
  EXPECT_EQ(s.Count(), 31);
  EXPECT_EQ(s.Letter(), '\0'); // not a number gives 0
  EXPECT_EQ(s.Name(), QStringLiteral("QUOTED"));
  EXPECT_EQ(s.Options(), TTestSettings::TOptions(TTestSettings::opAutoSave)); // vetoed
  EXPECT_TRUE(loadedStrings.contains(QStringLiteral("WideName"))); // wide strings see the hook too
}

TEST(IniStorage, NulCharacterInAListValueLoads) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("nul.ini"));
  // The length is given because a plain C string would end at the zero byte: 12 bytes for the
  // section line, 13 for History=a, the zero and b,c, and 2 for the line end make 27.
  WriteFile(file, QByteArray("[Settings]\r\nHistory=a\0b,c\r\n", 27));
  TTestSettings s;
  s.SetIniFileName(file);
  s.SetIniSection(QStringLiteral("Settings"));
  ASSERT_TRUE(s.LoadIniFile());
  EXPECT_EQ(s.History()->ToStringList(),
            QStringList({QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "c"}));
}

TEST(IniStorage, FileErrorsFailTheCallAndMissingFileLoadsNothing) {
  QTemporaryDir dir;
  TTestSettings s;
  s.SetIniSection(QStringLiteral("S"));
  s.SetIniFileName(dir.filePath(QStringLiteral("missing.ini")));
  EXPECT_TRUE(s.LoadIniFile());
  // True although nothing was read: a missing file is no error. The flag follows the latest load,
  // so the failed one below turns it back to false.
  EXPECT_TRUE(s.IniLoaded());
  s.SetIniFileName(dir.path()); // a folder: cannot be read or written
  EXPECT_FALSE(s.LoadIniFile());
  EXPECT_FALSE(s.IniLoaded());
  EXPECT_FALSE(s.SaveIniFile());
}
