/*
 * Checks the INI readers on small files written byte by byte into a temporary folder. TMemIniFile
 * parses the whole file on construction and changes only memory until UpdateFile writes it back,
 * whereas TIniFile puts each change into the file at once; the tests open a second reader on the
 * same path to see what is really stored. Sections and keys match without regard to case but keep
 * their first spelling. NumberedIdents and CountedIdents build on this to list items such as
 * Item_0 and Item_1 under a count.
 */
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes the bytes unchanged, with no line-end translation, and closes the file on return, so a
// reader may open the path at once.
QString WriteFile(const QTemporaryDir &dir, const char *name, const QByteArray &content) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(content);
  return path;
}

// Returns the raw bytes, so that byte-order mark and line ends can be compared too.
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

} // namespace

TEST(MemIniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
  QTemporaryDir dir;
  const QString path =
      WriteFile(dir, "a.ini",
                "; head comment\r\n[Options]\r\n  Width = 120 \r\nName=\"quoted\"\r\n"
                "Single='one'\r\nOdd=\"x\r\n;comment\r\n\r\n[Other]\nA=1\n"
                "[options]\nLate=yes\n");
  TMemIniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("OPTIONS"), QStringLiteral("width"), QString()),
            QStringLiteral("120"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("options"), QStringLiteral("Width"), 0), 120);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Name"), QString()),
            QStringLiteral("quoted"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Single"), QString()),
            QStringLiteral("one"));
  // Quotes are removed only in pairs, so a lone opening quote stays part of the value.
  EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Odd"), QString()),
            QStringLiteral("\"x"));
  // The later [options] block continues [Options], which is why Late is found here and listed last
  // among the keys.
  EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Late"), QString()),
            QStringLiteral("yes"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Missing"), QStringLiteral("x"), QStringLiteral("def")),
            QStringLiteral("def"));
  TStringList sections, keys;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.ToStringList(), QStringList({"Options", "Other"}));
  ini.ReadSection(QStringLiteral("options"), &keys);
  EXPECT_EQ(keys.ToStringList(), QStringList({"Width", "Name", "Single", "Odd", "Late"}));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("OTHER"), QStringLiteral("a")));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Nope")));
}

TEST(MemIniFile, UpdateFileKeepsOrderCommentsAndEncoding) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "b.ini", "[S]\r\n;keep me\r\nb=2\r\na=1\r\n");
  TMemIniFile ini(path, TEncoding::UTF8());
  // Writing B to section s replaces the value of b in place; the line, its spelling and the
  // comment above it stay.
  ini.WriteString(QStringLiteral("s"), QStringLiteral("B"), QStringLiteral("grün"));
  ini.WriteInteger(QStringLiteral("New"), QStringLiteral("n"), -5);
  ini.WriteBool(QStringLiteral("New"), QStringLiteral("flag"), true);
  ini.UpdateFile();
  // The file had no byte-order mark; the encoding given to the constructor adds one. New sections
  // go to the end, and a blank line closes each section.
  EXPECT_EQ(
      ReadFile(path),
      QByteArray("\xEF\xBB\xBF[S]\r\n;keep me\r\nb=gr\xC3\xBCn\r\na=1\r\n\r\n[New]\r\nn=-5\r\n"
                 "flag=1\r\n\r\n"));
  // No encoding is passed this time, so UTF-8 must be recognised from the mark.
  TMemIniFile back(path);
  EXPECT_EQ(back.Encoding(), TEncoding::UTF8());
  EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("b"), QString()),
            QStringLiteral("grün"));
  EXPECT_TRUE(back.ReadBool(QStringLiteral("new"), QStringLiteral("FLAG"), false));
  back.EraseSection(QStringLiteral("s"));
  back.DeleteKey(QStringLiteral("New"), QStringLiteral("n"));
  TStringList lines;
  back.GetStrings(&lines);
  // The comment went with its section. These are the lines in memory, since UpdateFile was not
  // called on this object.
  EXPECT_EQ(lines.ToStringList(), QStringList({"[New]", "flag=1", ""}));
}

TEST(MemIniFile, DetectsByteOrderMarksAndFallsBackToAnsi) {
  QTemporaryDir dir;
  QByteArray utf16("\xFF\xFE");
  // Each Latin-1 byte gets a zero high byte, which is its UTF-16LE form because the first 256 code
  // points agree.
  for (char c : QByteArray("[A]\r\nk=\xE9"))
    utf16 += QByteArray(1, c) + QByteArray(1, '\0');
  // "é" in UTF-16LE is E9 00, which the loop above produced from the Latin-1 byte
  const QString p16 = WriteFile(dir, "u16.ini", utf16);
  EXPECT_EQ(TMemIniFile(p16).ReadString(QStringLiteral("a"), QStringLiteral("K"), QString()),
            QStringLiteral("é"));
  const QString p8 = WriteFile(dir, "u8.ini", "\xEF\xBB\xBF[A]\nk=\xC3\xA9\n");
  EXPECT_EQ(TMemIniFile(p8).ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()),
            QStringLiteral("é"));
  // Without a mark the single byte E9 is read as ANSI; as UTF-8 it would be a broken sequence.
  const QString plain = WriteFile(dir, "ansi.ini", "[A]\nk=\xE9\n");
  EXPECT_EQ(TMemIniFile(plain).ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()),
            QStringLiteral("é"));
  // A file that does not exist gives an empty object, not an error.
  TMemIniFile missing(dir.filePath(QStringLiteral("none.ini")));
  TStringList s;
  missing.ReadSections(&s);
  EXPECT_EQ(s.Count(), 0);
}

TEST(IniFile, WritesThroughToTheFile) {
  QTemporaryDir dir;
  // The folder sub does not exist yet; the first write creates it.
  const QString path = dir.filePath(QStringLiteral("sub/c.ini"));
  TIniFile ini(path);
  ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("v"));
  EXPECT_EQ(TMemIniFile(path).ReadString(QStringLiteral("MAIN"), QStringLiteral("key"), QString()),
            QStringLiteral("v"));
  ini.EraseSection(QStringLiteral("main"));
  EXPECT_FALSE(TMemIniFile(path).SectionExists(QStringLiteral("Main")));
}

// A count key drives the loop of a template reader: what it reads is the
// numbered idents that exist below the count, in number order, whatever the
// count says (a damaged "Count=2000000000" reads the two items at once).
TEST(IniFile, NumberedIdentsAreTheItemsBelowTheCountThatExist) {
  QTemporaryDir dir;
  // Only plain decimal numbers count: signs, leading zeros and trailing letters disqualify a key,
  // and the repeated Item_0 is listed once in its first spelling. 99999999999 must not wrap, as
  // cut to 32 bits it would be 1215752191 and pass below the count of 2000000000.
  TMemIniFile ini(WriteFile(dir, "n.ini",
                            "[T]\r\nItem_2=c\r\nitem_0=a\r\nItem_01=leading zero\r\n"
                            "Item_+1=sign\r\nItem_x=word\r\nItem_-1=minus\r\nItem_0=again\r\n"
                            "Item_3s=suffix\r\nItem_99999999999=long\r\n"));
  const struct {
    const char *Prefix, *Suffix;
    int Count;
    QStringList Idents;
  } cases[] = {
      {"Item_", "", 2000000000, {"item_0", "Item_2"}},
      {"Item_", "", 3, {"item_0", "Item_2"}},
      {"Item_", "", 2, {"item_0"}},
      {"Item_", "", 0, {}},
      {"Item_", "", -5, {}},
      {"Item_", "s", 10, {"Item_3s"}},
      {"Other", "", 10, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Prefix) + " " + std::to_string(c.Count));
    EXPECT_EQ(NumberedIdents(ini, QStringLiteral("t"), QString::fromLatin1(c.Prefix),
                             QString::fromLatin1(c.Suffix), c.Count),
              c.Idents);
  }
  EXPECT_TRUE(NumberedIdents(ini, QStringLiteral("Missing"), QStringLiteral("Item_"), QString(), 10)
                  .isEmpty());
}

// A count and the items below it: damaged when the count is no number, below
// zero or counts more items than are there; a missing count is no damage.
TEST(IniFile, CountedIdentsTellADamagedCount) {
  QTemporaryDir dir;
  TMemIniFile ini(WriteFile(dir, "c.ini",
                            "[Whole]\r\nCount=2\r\nItem_0=a\r\nItem_1=b\r\n"
                            "[Short]\r\nCount=2000000000\r\nItem_0=a\r\nItem_5=f\r\n"
                            "[Word]\r\nCount=two\r\nItem_0=a\r\n"
                            "[Fewer]\r\nCount=1\r\nItem_0=a\r\nItem_1=b\r\n"
                            "[Below]\r\nCount=-1\r\nItem_0=a\r\n"
                            "[NoCount]\r\nItem_0=a\r\n"
                            "[General]\r\nCount=3\r\n[Tables]\r\nItem_0=a\r\nItem_2=c\r\n"));
  const struct {
    const char *Section;
    QStringList Idents;
    bool Damaged;
  } cases[] = {
      {"Whole", {"Item_0", "Item_1"}, false},
      {"Short", {"Item_0", "Item_5"}, true},
      {"Word", {}, true},
      {"Fewer", {"Item_0"}, false},
      {"Below", {}, true},
      {"NoCount", {}, false},
      {"Missing", {}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Section);
    const TCountedIdents counted =
        CountedIdents(ini, QString::fromLatin1(c.Section), QStringLiteral("Count"),
                      QStringLiteral("Item_"), QString());
    // Short claims 2000000000 items but has two, so they are returned and marked damaged. Fewer
    // has one item beyond its count, which is ignored and no damage. Without a count nothing is
    // returned, even though Item_0 exists.
    EXPECT_EQ(counted.Idents, c.Idents);
    EXPECT_EQ(counted.Damaged, c.Damaged);
  }
  // A count of the items of another section.
  const TCountedIdents tables = CountedIdents(ini, QStringLiteral("General"), QStringLiteral("Count"),
                                              QStringLiteral("Tables"), QStringLiteral("Item_"),
                                              QString());
  EXPECT_EQ(tables.Idents, QStringList({"Item_0", "Item_2"}));
  // Count promises three items and only two are there.
  EXPECT_TRUE(tables.Damaged);
  const TCountedIdents none = CountedIdents(ini, QStringLiteral("General"), QStringLiteral("Size"),
                                            QStringLiteral("Tables"), QStringLiteral("Item_"),
                                            QString());
  EXPECT_TRUE(none.Idents.isEmpty());
  EXPECT_FALSE(none.Damaged);
}
