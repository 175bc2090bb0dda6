/*
 * Checks the helpers around stored settings: splitting words, matching masks, keyed hexadecimal
 * text, integer lists in one value, loading an object from a registry key, and one set of routines
 * for ini files and registry alike. Word and match positions count from 1, and 0 means not found.
 * The registry tests work on keys of their own below HKEY_CURRENT_USER and delete them at the end,
 * so a run leaves no values that a later one would read.
 */
#include "StorageFixture.h"

#include "foundation/storage/PropRoutines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(PropRoutines, SplitsWords) {
  const QString delims = QStringLiteral(" ,");
  const QString text = QStringLiteral("10,20, 30,40");
  EXPECT_EQ(CountWords(text, delims), 4);
  EXPECT_EQ(GetNthWord(4, text, delims), QStringLiteral("40"));
  EXPECT_EQ(GetNthWord(5, text, delims), QString());
  // Word 3 starts at position 8, counted from 1: the comma and the space before "30" are
  // characters 6 and 7. A run of delimiters separates words once and makes no empty word, hence
  // four words in all.
  EXPECT_EQ(FindWordStart(3, text, delims), 8);
  EXPECT_EQ(FindWordStart(9, text, delims), 0);
  EXPECT_EQ(CountWords(QStringLiteral(" ,, "), delims), 0);
}

TEST(PropRoutines, MatchesWildcards) {
  // A mask has to cover the whole text: "Main" fails against "Main.*" for want of the dot, while
  // "ab*" takes "ab" because a star may stand for nothing. The backslash is an ordinary character
  // in text and mask.
  struct {
    const char *text, *mask;
    bool ignoreCase, result;
  } cases[] = {
      {"Main.Grid", "Main.*", false, true},
      {"Main", "Main.*", false, false},
      {"MAIN.x", "Main.*", false, false},
      {"MAIN.x", "Main.*", true, true},
      {"abc", "*", false, true},
      {"abc", "a**c", false, true},
      {"abc", "a?c", false, true},
      {"abc", "a?d", false, false},
      {"", "a", false, false},
      {"abcdef", "a*c*f", false, true},
      {"abcdef", "a*x*f", false, false},
      {"Main\\Sub", "Main\\*", false, true},
      {"ab", "ab*", false, true},
      {"abc", "*bc", false, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MatchWildcard(QLatin1String(c.text), QLatin1String(c.mask), c.ignoreCase), c.result)
        << c.text << " " << c.mask;
  // The mask may match in the middle of the text here: "b?d" fits "bcd", which starts at position
  // 2.
  EXPECT_EQ(FindWildcardText(QStringLiteral("b?d"), QStringLiteral("abcde")), 2);
  EXPECT_EQ(FindWildcardText(QStringLiteral("cd"), QStringLiteral("abcde")), 3);
  EXPECT_EQ(FindWildcardText(QStringLiteral("x"), QStringLiteral("abcde")), 0);
}

TEST(PropRoutines, KeyedHexScramblesAndRestores) {
  // An empty key leaves the characters as they are, so "AB" becomes its plain codes 41 and 42.
  EXPECT_EQ(EncodeKeyedHex(QString(), QStringLiteral("AB")), QStringLiteral("4142"));
  // A pair that is not hexadecimal reads as a space, and a single digit left at the end is
  // dropped.
  EXPECT_EQ(DecodeKeyedHex(QString(), QStringLiteral("41zz")), QStringLiteral("A "));
  EXPECT_EQ(DecodeKeyedHex(QString(), QStringLiteral("414")), QStringLiteral("A"));
  const QString key = QStringLiteral("k3y");
  const QString text = QStringLiteral("secret wörd");
  const QString hex = EncodeKeyedHex(key, text);
  // Each character takes two digits, the ö included, so it must be turned into a single byte
  // first.
  EXPECT_EQ(hex.size(), text.size() * 2);
  EXPECT_EQ(hex, hex.toLower());
  // The first character is combined with the first key character by exclusive or: 0x73 ^ 0x6B =
  // 0x18, written as "18" with two digits.
  EXPECT_EQ(hex.left(2), QStringLiteral("%1").arg('s' ^ 'k', 2, 16, QLatin1Char('0')));
  EXPECT_EQ(DecodeKeyedHex(key, hex), text);
}

TEST(PropRoutines, IntegerArraysInOneValue) {
  const QString key = QStringLiteral("Software\\TestPropRoutines");
  WriteRegIntArray({1, -2, 30}, HKEY_CURRENT_USER, QLatin1Char(';'), QStringLiteral("Widths"), key);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, false));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Widths")), QStringLiteral("1;-2;30"));
  reg.WriteString(QStringLiteral("Bad"), QStringLiteral("1;x;3"));
  QList<int> a{7, 8, 9};
  ReadRegIntArray(a, HKEY_CURRENT_USER, QLatin1Char(';'), QStringLiteral("Bad"), key);
  // An entry that is no number takes up no place: 1 and 3 fill the first two elements, and the
  // third keeps its 9.
  EXPECT_EQ(a, QList<int>({1, 3, 9}));
  QList<int> b{0, 0};
  ReadRegIntArray(b, HKEY_CURRENT_USER, QLatin1Char(';'), QStringLiteral("Widths"), key);
  // The array's own size limits what is read, so the 30 is left out. With a missing value, as
  // below, the array stays as it was.
  EXPECT_EQ(b, QList<int>({1, -2}));
  ReadRegIntArray(b, HKEY_CURRENT_USER, QLatin1Char(';'), QStringLiteral("None"), key);
  EXPECT_EQ(b, QList<int>({1, -2}));
  reg.CloseKey();
  reg.DeleteKey(key);
}

TEST(PropRoutines, LoadsAnObjectFromARegistryKey) {
  const QString key = QStringLiteral("Software\\TestObjectLoader");
  TRegistry().DeleteKey(QLatin1Char('\\') + key);
  TTestSettings s;
  EXPECT_FALSE(LoadObjectFromRegistryKey(&s, HKEY_CURRENT_USER, key));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(QStringLiteral("Count"), 12);
    // Written in other letter case than the enumeration name, which the loader has to accept.
    reg.WriteString(QStringLiteral("Mode"), QStringLiteral("VMGRID"));
    reg.WriteFloat(QStringLiteral("Ratio"), 0.125);
    reg.WriteString(QStringLiteral("History"), QStringLiteral("a,\"b c\""));
    reg.WriteInteger(QStringLiteral("Big"), 1);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Options"), true));
    reg.WriteInteger(QStringLiteral("opSound"), 1);
    // The leading backslash starts from the root. Without it the path would be opened below the
    // key already open, as Options was just above. Item1 is written before Item0 to show that the
    // items are ordered by name and not by creation.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + key + QStringLiteral("\\Columns\\Item1"), true));
    reg.WriteString(QStringLiteral("Caption"), QStringLiteral("second"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + key + QStringLiteral("\\Columns\\Item0"), true));
    reg.WriteString(QStringLiteral("Caption"), QStringLiteral("first"));
  }
  ASSERT_TRUE(LoadObjectFromRegistryKey(&s, HKEY_CURRENT_USER, key));
  EXPECT_EQ(s.Count(), 12);
  EXPECT_EQ(s.Mode(), TTestSettings::vmGrid);
  EXPECT_DOUBLE_EQ(s.Ratio(), 0.125);
  EXPECT_EQ(s.History()->ToStringList(), QStringList({"a", "b c"}));
  // A set is a subkey with one number per member.
  EXPECT_EQ(s.Options(), TTestSettings::TOptions(TTestSettings::opSound));
  ASSERT_EQ(s.Columns()->Count(), 2);
  EXPECT_EQ(s.Columns()->Item(0)->Caption(), QStringLiteral("first"));
  // The key holds 1 for Big, but the loader passes over it and the object keeps 5.
  EXPECT_EQ(s.Big(), 5);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, false));
    // Count now holds a string where the loader reads an integer, and this is raised as an error
    // instead of being skipped.
    reg.WriteString(QStringLiteral("Count"), QStringLiteral("text"));
  }
  EXPECT_THROW(LoadObjectFromRegistryKey(&s, HKEY_CURRENT_USER, key), ERegistryException);
  TRegistry().DeleteKey(QLatin1Char('\\') + key);
}

TEST(PropRoutines, IniObjectRoutinesQuoteWhatTheFileWouldStrip) {
  QTemporaryDir dir;
  TMemIniFile file(dir.filePath(QStringLiteral("x.ini")));
  // The samples are quoted on both sides, in either style, not at all, and on the left alone. Each
  // must come back with its quotes unchanged.
  for (const char *v : {"\"both\"", "'single'", "plain", "\"left"}) {
    IniObjWriteString(&file, QStringLiteral("S"), QStringLiteral("k"), QLatin1String(v));
    EXPECT_EQ(IniObjReadString(&file, QStringLiteral("S"), QStringLiteral("k"), QString()),
              QLatin1String(v));
  }
  TRegIniFile reg(QStringLiteral("Software\\TestIniObj"));
  IniObjWriteString(&reg, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("\"q\""));
  EXPECT_EQ(IniObjReadString(&reg, QStringLiteral("S"), QStringLiteral("k"), QString()),
            QStringLiteral("\"q\""));
  IniObjWriteInteger(&reg, QStringLiteral("S"), QStringLiteral("n"), 12);
  EXPECT_EQ(reg.Registry().GetDataType(QStringLiteral("n")), rdUnknown); // base key has no value
  EXPECT_EQ(IniObjReadInteger(&reg, QStringLiteral("S"), QStringLiteral("n"), 0), 12);
  TStringList sections;
  IniObjReadSections(&reg, &sections);
  EXPECT_EQ(sections.ToStringList(), QStringList({"S"}));
  IniObjEraseSection(&reg, QStringLiteral("S"));
  EXPECT_EQ(IniObjReadInteger(&reg, QStringLiteral("S"), QStringLiteral("n"), -1), -1);
  // Without a file object the default is returned.
  EXPECT_EQ(
      IniObjReadString(nullptr, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
      QStringLiteral("d"));
  reg.Registry().DeleteKey(QStringLiteral("\\Software\\TestIniObj"));
}
