/*
 * Exercises the shared routines for unique names, text transforms, registry values, files, the
 * wait cursor, exceptions and object pictures, largely by comparing results with small tables of
 * cases. The file tests work mainly in temporary folders that vanish with the test, and the
 * temporary-name tests point TMPDIR at such a folder. The format settings, the scramble key, the
 * override cursor, the environment and the dialog hook are shared by the whole process, so a test
 * that changes one must put it back or later tests would see the change.
 */
#include "frames/CommonFunx.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/BaseMeta.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/SettingsTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

QString S(const char *text) {
  return QString::fromUtf8(text);
}

// Creates the file or empties an existing one. A failed ASSERT leaves only this helper, so the
// calling test records the failure but goes on.
void Touch(const QString &path, const QByteArray &content = QByteArray()) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(content);
}

// A file that can't be opened gives the same empty array as an empty file, so a comparison with
// empty content would not tell them apart.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Uses lstat, so for a link it reports the link itself and not its target. A path that can't be
// examined gives 0, which matches none of the modes the tests expect.
mode_t ModeOf(const QString &path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets an environment variable for the life of the object.
class TEnvScope {
public:
  // The old value is read in the initialiser list, before the body overwrites it. Only the pointer
  // to the name is kept, so the name must outlive the object; the tests pass literals.
  TEnvScope(const char *name, const QByteArray &value) : FName(name), FOld(qgetenv(name)) {
    qputenv(name, value);
  }
  ~TEnvScope() { qputenv(FName, FOld); }

private:
  const char *FName;
  QByteArray FOld;
};

// Answers every dialog the routines run with Close and records its texts.
class TDialogRecorder {
public:
  TDialogRecorder() {
    // The hook captures this object by pointer, so the destructor has to remove it before the
    // recorder is gone.
    SetDialogRunHook([this](QDialog *dialog) {
      QStringList texts;
      for (QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
      // One entry for each dialog, with the texts of all its labels joined by a bar, so the size
      // of Shown is the number of dialogs.
      Shown << texts.join(QLatin1Char('|'));
      // The answer is queued and not given inside the hook, so it arrives once events are
      // processed. The dialog is the timer's context, which drops the call if the dialog is
      // destroyed first.
      QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
    });
  }
  ~TDialogRecorder() { SetDialogRunHook(nullptr); }
  QStringList Shown;
};

} // namespace

// --- unique names --------------------------------------------------------------

TEST(UniqueNames, ObjectNameTakesTheFirstFreeNumber) {
  TMetaNamedItemCollection tables(CollectionItemClassOf<TMetaNamedItem>());
  for (const char *name : {"Table1", "Table2", "Table"})
    tables.Add()->setProperty("Name", S(name));
  // Counting starts at 1; Table1 and Table2 are taken, so 3 is the first free number. The plain
  // Table has no influence.
  EXPECT_EQ(GenerateUniqueObjectName(&tables, S("Table[num_for_dup]")), S("Table3"));
  // Without the exact marker the template is the name, taken or not.
  EXPECT_EQ(GenerateUniqueObjectName(&tables, S("Table")), S("Table"));
  EXPECT_EQ(GenerateUniqueObjectName(&tables, S("Table[NUM_FOR_DUP]")), S("Table[NUM_FOR_DUP]"));
  // Once the marker is there every spelling of it is numbered.
  EXPECT_EQ(GenerateUniqueObjectName(&tables, S("Table[num_for_dup]_[Num_For_Dup]")),
            S("Table1_1"));
}

TEST(UniqueNames, OtherCollectionsAskTheLookup) {
  TCollection plain(CollectionItemClassOf<TCollectionItem>());
  QStringList asked;
  // The lookup returns true for a name that is taken. So item1 and item2 are passed over and item3
  // ends the search, which the recorded questions confirm in order.
  const TNameLookup lookup = [&asked](TCollection *, const QString &name) {
    asked << name;
    return name != S("item3");
  };
  EXPECT_EQ(GenerateUniqueObjectName(&plain, S("item[num_for_dup]"), lookup), S("item3"));
  EXPECT_EQ(asked, QStringList({S("item1"), S("item2"), S("item3")}));
  // Without a lookup a plain collection can't say which names are in use, so the first number is
  // accepted at once. A null collection ends the same way.
  EXPECT_EQ(GenerateUniqueObjectName(&plain, S("item[num_for_dup]")), S("item1"));
  EXPECT_EQ(GenerateUniqueObjectName(nullptr, S("item[num_for_dup]")), S("item1"));
}

TEST(UniqueNames, SubObjectNameFillsTheOwnerFirst) {
  TMetaNamedItemCollection indexes(CollectionItemClassOf<TMetaNamedItem>());
  indexes.Add()->setProperty("Name", S("orders_idx1"));
  // The owner goes in first, giving orders_idx with a number still open; orders_idx1 exists, so
  // the result is orders_idx2.
  EXPECT_EQ(GenerateUniqueSubObjectName(&indexes, S("[ownername]_idx[num_for_dup]"), S("orders")),
            S("orders_idx2"));
  // The owner marker is found whatever its case. There is no number marker here, so the filled
  // template is the name.
  EXPECT_EQ(GenerateUniqueSubObjectName(&indexes, S("[OwnerName]_fk"), S("items")), S("items_fk"));
}

TEST(UniqueNames, IterativeNamesUseTheCollectionsRule) {
  TMetaNamedItemCollection columns(CollectionItemClassOf<TMetaNamedItem>());
  auto *first = qobject_cast<TMetaNamedItem *>(columns.Add());
  first->SetName(S("Column1"));
  EXPECT_EQ(GenerateIterativeObjectName(nullptr, S("Column1")), S("Column1"));
  // The expected name is asked from the collection itself, so the test holds the two to the same
  // rule without fixing how the name looks.
  EXPECT_EQ(GenerateIterativeObjectName(&columns, S("Column1")),
            columns.GenerateIterativeName(S("Column1")));
  EXPECT_NE(GenerateIterativeObjectName(&columns, S("Column1")), S("Column1"));
  // The item being renamed does not count as a user of its own name.
  EXPECT_EQ(GenerateIterativeItemName(&columns, S("Column1"), first),
            columns.GenerateIterativeName(S("Column1"), -2, true, nullptr, first));
}

TEST(UniqueNames, AliasGetsTheFirstFreeNumberInParentheses) {
  TMetaRepository repository;
  for (const char *alias : {"db", "db(1)", "Shop"})
    repository.RegisterDatabase()->SetAlias(S(alias));
  TManagerDatabases *databases = repository.Databases();
  // Both db and db(1) are registered, so the count moves on to 2.
  EXPECT_EQ(MakeUniqueAlias(S("db"), databases), S("db(2)"));
  EXPECT_EQ(MakeUniqueAlias(S("shop"), databases), S("shop")); // case-sensitive
  EXPECT_EQ(MakeUniqueAlias(S("Shop"), databases), S("Shop(1)"));
  EXPECT_EQ(MakeUniqueAlias(S("new"), databases), S("new"));
  // With no list to compare against, the alias comes back unchanged although db is registered in
  // the repository.
  EXPECT_EQ(MakeUniqueAlias(S("db"), nullptr), S("db"));
}

TEST(UniqueNames, ReportNameIsNumberedOrRefused) {
  TManagerDatabase db;
  db.SetAlias(S("shop"));
  for (const char *name : {"report1", "sales", "sales1"}) {
    TMetaReport *report = db.Reports()->Add();
    report->SetName(S(name));
    report->SetReportKind(TMetaReport::DatabaseReportKind);
  }
  // The name is passed by reference and is both input and result. Left empty, it is built from the
  // word report: report1 exists, so it becomes report2.
  QString name;
  EXPECT_TRUE(MakeUniqueReportName(name, &db, TMetaReport::DatabaseReportKind, false));
  EXPECT_EQ(name, S("report2"));
  name = S("sales");
  EXPECT_TRUE(MakeUniqueReportName(name, &db, TMetaReport::DatabaseReportKind, false));
  EXPECT_EQ(name, S("sales2"));
  // Another report type does not take the name.
  name = S("sales");
  EXPECT_TRUE(MakeUniqueReportName(name, &db, TMetaReport::FileReportKind, false));
  EXPECT_EQ(name, S("sales"));

  QString asked;
  name = S("sales");
  // The true flag makes the routine ask before it renames. A refusal returns false and leaves the
  // name as it was, so the caller can tell it from a renamed report.
  EXPECT_FALSE(MakeUniqueReportName(name, &db, TMetaReport::DatabaseReportKind, true,
                                    [&asked](const QString &text) {
                                      asked = text;
                                      return false;
                                    }));
  EXPECT_EQ(name, S("sales"));
  EXPECT_EQ(asked, S("The report 'sales' already exists in the database 'shop'.\n"
                     "Generate the unique report name automatically?"));
  // An empty name is numbered in the same way with the asking flag on, as long as the callback
  // agrees.
  name.clear();
  EXPECT_TRUE(MakeUniqueReportName(name, &db, TMetaReport::DatabaseReportKind, true,
                                   [](const QString &) { return true; }));
  EXPECT_EQ(name, S("report2"));
}

TEST(UniqueNames, FileNamesKeepEverythingAfterTheFirstDot) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  EXPECT_EQ(MakeUniqueFileName(folder + S("a.tar.gz")), folder + S("a.tar.gz"));
  Touch(folder + S("a.tar.gz"));
  // The number goes before the first dot, so the result is a_1.tar.gz and not a.tar_1.gz.
  EXPECT_EQ(MakeUniqueFileName(folder + S("a.tar.gz")), folder + S("a_1.tar.gz"));
  Touch(folder + S("a_1.tar.gz"));
  EXPECT_EQ(MakeUniqueFileName(folder + S("a.tar.gz")), folder + S("a_2.tar.gz"));
  // A dangling link takes its name too.
  ASSERT_TRUE(QFile::link(folder + S("nowhere"), folder + S("b.txt")));
  EXPECT_EQ(MakeUniqueFileName(folder + S("b.txt")), folder + S("b_1.txt"));
  // The stamp is added although c.csv is free. The pattern accepts one or two digits for every
  // part after the year, so the test does not depend on the moment it runs.
  const QString stamped = MakeUniqueFileName(folder + S("c.csv"), true);
  EXPECT_TRUE(QRegularExpression(S("/c_\\d{4}\\.\\d{1,2}\\.\\d{1,2}_\\d{1,2}\\.\\d{1,2}\\.\\d{1,2}"
                                   "\\.csv$"))
                  .match(stamped)
                  .hasMatch())
      << stamped.toStdString();
}

TEST(UniqueNames, NextNumberedFileNameCountsPastTheHighest) {
  QTemporaryDir dir;
  const QString name = dir.path() + S("/export.csv");
  EXPECT_EQ(NextNumberedFileName(name), name);
  Touch(name);
  // The bare name is taken and no numbered one exists, so the count starts at 1.
  EXPECT_EQ(NextNumberedFileName(name), dir.path() + S("/export1.csv"));
  // The highest number that counts is 7, so the next is 8 and the gaps from 1 to 6 stay open. In
  // export12x.csv other text follows the digits; if its 12 counted, the result would be 13.
  for (const char *other : {"export7.csv", "export3.txt", "exporter.csv", "export12x.csv"})
    Touch(dir.path() + QLatin1Char('/') + S(other));
  EXPECT_EQ(NextNumberedFileName(name), dir.path() + S("/export8.csv"));
}

TEST(UniqueNames, TemporaryFileIsCreatedWithItsExtensionInAPrivateFolder) {
  QTemporaryDir tmp;
  // Set before the first call, so that the private folder is made below this test's own folder.
  TEnvScope env("TMPDIR", QFile::encodeName(tmp.path()));
  const QString a = GetTempFileNameExt(S("rep"), S(".sql"));
  // The extension may be given with or without its dot; both names have to end in .sql.
  const QString b = GetTempFileNameExt(S("rep"), S("sql"));
  ASSERT_FALSE(a.isEmpty());
  ASSERT_FALSE(b.isEmpty());
  // The first file already exists when the second name is made, so equal arguments must still give
  // different names.
  EXPECT_NE(a, b);
  for (const QString &name : {a, b}) {
    EXPECT_TRUE(name.endsWith(S(".sql"))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(S("rep")));
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_EQ(QFileInfo(name).size(), 0);
    EXPECT_EQ(ModeOf(name), mode_t(0600));
  }
  const QString folder = QFileInfo(a).absolutePath();
  // The files lie in a folder of their own below TMPDIR, not directly in it, because that folder
  // can be limited to its owner with mode 0700 while TMPDIR may be shared.
  EXPECT_EQ(folder + QLatin1Char('/'), GetPrivateTempDir());
  EXPECT_NE(folder, QDir(tmp.path()).absolutePath());
  EXPECT_EQ(ModeOf(folder), mode_t(0700));
  // A folder left open to others is closed again.
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
  EXPECT_FALSE(GetTempFileNameExt(S("x"), S(".tmp")).isEmpty());
  EXPECT_EQ(ModeOf(folder), mode_t(0700));
}

TEST(UniqueNames, TemporaryFileRefusesALinkInPlaceOfItsFolder) {
  QTemporaryDir tmp;
  QTemporaryDir elsewhere;
  TEnvScope env("TMPDIR", QFile::encodeName(tmp.path()));
  // Someone planted a link where the private folder goes.
  const QString planted = tmp.path() + S("/tessaly-") + QString::number(::geteuid());
  ASSERT_TRUE(QFile::link(elsewhere.path(), planted));
  // The link leads to an existing folder that could be written to, so the refusal rests on its
  // being a link. An empty name is the sign of failure, and the target must stay empty, which
  // shows that nothing was created through the link.
  EXPECT_EQ(GetTempFileNameExt(S("rep"), S(".sql")), QString());
  EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

// --- text transforms -----------------------------------------------------------

TEST(TextTransforms, FormatDuration) {
  // The expected texts are built with the current separator, so the cases hold under any locale
  // settings.
  const QString dec = QString(FormatSettings.DecimalSeparator);
  const qint64 day = 24 * 3600 * 1000;
  // The form changes at 1000 ms, at 60000 ms and at a full day. For instance 3 * 3600 * 1000 +
  // 61000 ms is three hours and 61 seconds, so 03:01:01. The word days is used for a single day
  // too.
  const struct {
    qint64 ms;
    QString text;
  } cases[] = {
      {0, S("0 ms")},
      {999, S("999 ms")},
      {1000, S("1") + dec + S("000 sec")},
      {1500, S("1") + dec + S("500 sec")},
      {59999, S("59") + dec + S("999 sec")},
      {60000, S("00:01:00")},
      {3 * 3600 * 1000 + 61000, S("03:01:01")},
      {day + 3600 * 1000 + 61000, S("1 days 01:01:01")},
      {2 * day, S("2 days 00:00:00")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatDuration(c.ms), c.text) << c.ms;

  // The settings are global, so the separator is saved and put back. The check between shows that
  // it is read at each call.
  const QChar saved = FormatSettings.DecimalSeparator;
  ChangeFormatSettings()->DecimalSeparator = QLatin1Char(',');
  EXPECT_EQ(FormatDuration(1500), S("1,500 sec"));
  ChangeFormatSettings()->DecimalSeparator = saved;
}

TEST(TextTransforms, ShortenPath) {
  // The first path has 28 characters, so a maximum of 28 leaves it whole. With dots in place of
  // beta it has exactly 27. At 20 keeping gamma would need 21 characters, so that folder goes as
  // well and 15 remain.
  const struct {
    const char *path;
    // A goal and not a hard limit: the last part of the path is never cut, so /srv/data/ with a
    // maximum of 4 still gives 8 characters.
    int max;
    const char *result;
  } cases[] = {
      {"C:\\alpha\\beta\\gamma\\file.txt", 28, "C:\\alpha\\beta\\gamma\\file.txt"},
      {"C:\\alpha\\beta\\gamma\\file.txt", 27, "C:\\alpha\\...\\gamma\\file.txt"},
      {"C:\\alpha\\beta\\gamma\\file.txt", 20, "C:\\...\\file.txt"},
      // Longer than the maximum, still shorter than the path.
      {"C:\\alpha\\beta\\gamma\\file.txt", 10, "...\\file.txt"},
      {"/home/alpha/beta/gamma/file.txt", 20, "/.../gamma/file.txt"},
      {"/home/alpha/beta/gamma/file.txt", 12, ".../file.txt"},
      {"/srv/data/", 4, ".../data"},
      {"/a/b", 2, "/a/b"}, // nothing shorter exists
      {"verylongfilename.txt", 5, "verylongfilename.txt"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ShortenPath(S(c.path), c.max), S(c.result)) << c.path << " " << c.max;
}

TEST(TextTransforms, CaptionsAndLines) {
  // The text ends with a line break, so an empty third line follows and gets the prefix too. An
  // empty text has no line and stays empty.
  EXPECT_EQ(PrefixLines(S("a\r\nb\r\n"), S("-- ")), S("-- a\r\n-- b\r\n-- "));
  EXPECT_EQ(PrefixLines(QString(), S("-- ")), QString());
  // A run of breaks gives one space, not one for each break, and a lone CR or LF counts as a break
  // as well.
  EXPECT_EQ(LineBreaksToSpaces(S("a\r\n\r\nb\nc\rd")), S("a b c d"));
  EXPECT_EQ(RemoveTrailingDots(S("Open...")), S("Open"));
  EXPECT_EQ(DequoteText(S("'x'"), QLatin1Char('\'')), S("x"));
  // A single quote character can't be both the opening and the closing one, so it is kept.
  EXPECT_EQ(DequoteText(S("'"), QLatin1Char('\'')), S("'"));
  EXPECT_EQ(DequoteText(S("'x"), QLatin1Char('\'')), S("'x"));

  // A comma-separated list whose entries may hold blanks when quoted. Its words are matched
  // without regard to case, and the list's spelling goes into the caption.
  const QString skip = S("SQL,\"SQL Editor\",DDL");
  const struct {
    const char *action;
    const char *caption;
  } captions[] = {
      {"&New SQL EDITOR...", "New SQL Editor"},
      {"Show DDL", "Show DDL"},
      {"Export as sql.", "Export as SQL"},
      {"SQLite file", "Sqlite file"}, // not a whole word
      {"&", ""},
      {"...", ""},
  };
  // The ampersand and the trailing dots go, and words not in the list are lowered after the first
  // character. SQL EDITOR matches an entry and becomes SQL Editor, while SQLite only begins like
  // one and ends as Sqlite.
  for (const auto &c : captions)
    EXPECT_EQ(MakeCaptionFromName(S(c.action), skip), S(c.caption)) << c.action;

  // The first character is kept and the rest lowered, except inside single quotes, double quotes
  // and brackets. Backticks give no such protection, so the T between them becomes t. Trailing
  // dots are cut.
  const struct {
    const char *text;
    const char *result;
  } statements[] = {
      {"SELECT * FROM `T` WHERE A = 'Mixed Case' AND [Col X] = \"Q\".",
       "Select * from `t` where a = 'Mixed Case' and [Col X] = \"Q\""},
      {"INSERT INTO T VALUES ('open", "Insert into t values ('open"},
      // The first character opens nothing, so the second quote opens a part.
      {"'Quoted' REST", "'quoted' REST"},
      {"DROP \xF0\x9F\x98\x80 TABLE..", "DROP \xF0\x9F\x98\x80 TABLE"},
  };
  for (const auto &c : statements)
    EXPECT_EQ(LowerCaseOutsideQuotes(S(c.text)), S(c.result)) << c.text;
}

TEST(TextTransforms, ScrambleTextTwiceGivesTheTextBack) {
  const QString text = S("pass wörd \xF0\x9F\x98\x80");
  const QString scrambled = ScrambleText(text);
  EXPECT_NE(scrambled, text);
  // Each UTF-16 unit is changed in place, so the length stays the same even with the emoji, which
  // takes two units. Applying the same key again cancels the change.
  EXPECT_EQ(scrambled.size(), text.size());
  EXPECT_EQ(ScrambleText(scrambled), text);
  EXPECT_EQ(ScrambleTextKey().size(), 3);
  // The key is shared by the whole process, so it is saved here and put back at the end.
  const QString saved = ScrambleTextKey();
  SetScrambleTextKey(S("abc"));
  // The key repeats over the text, so abcd is combined with abca. Equal letters give 0 and the
  // last unit is d xor a, which is 5. The result holds zero characters, so it can't be written as
  // a plain C string.
  EXPECT_EQ(ScrambleText(S("abcd")), QString(QChar(0)) + QChar(0) + QChar(0) + QChar('d' ^ 'a'));
  SetScrambleTextKey(saved);
}

TEST(TextTransforms, RegistryKeyNamesRoundTrip) {
  // A backslash becomes #5C and a # is doubled, so a literal #5C is stored as ##5C and can't be
  // mistaken for an escape when read back. A text of one character is left as it is.
  const struct {
    const char *text;
    const char *escaped;
  } cases[] = {
      {"a\\b", "a#5Cb"},  {"a#b", "a##b"},        {"#5C", "##5C"},
      {"\\\\", "#5C#5C"}, {"x#41", "x##41"},      {"\\", "\\"},
      {"#", "#"},         {"ab", "ab"},           {"##", "####"},
      {"", ""},           {"db:3306", "db:3306"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(EscapeRegKeyName(S(c.text)), S(c.escaped)) << c.text;
    EXPECT_EQ(UnescapeRegKeyName(S(c.escaped)), S(c.text)) << c.escaped;
  }
  // Hex digits of either case, a lone "#" stays.
  EXPECT_EQ(UnescapeRegKeyName(S("a#5cb#z")), S("a\\b#z"));
}

TEST(TextTransforms, ControlCharactersRoundTrip) {
  // The encoded text is put in quotes, except an empty one, which stays empty. A < that would
  // begin an escape of the set is itself written as an escape; otherwise a literal <~0D~> would
  // come back as a carriage return.
  const struct {
    QString text;
    QString encoded;
  } cases[] = {
      {S("a\r\nb \"c\""), S("\"a<~0D~><~0A~>b <~22~>c<~22~>\"")},
      {S("tab\there"), S("\"tab<~09~>here\"")},
      // A text that holds an escape literally comes back unchanged.
      {S("<~0D~>"), S("\"<~3C~>~0D~>\"")},
      {S("<~3C~>"), S("\"<~3C~>~3C~>\"")},
      {S("<~41~> <~0d~>"), S("\"<~41~> <~0d~>\"")}, // not escapes of the set
      {S("plain"), S("\"plain\"")},
      {QString(), QString()},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(EncodeCtrlChars(c.text), c.encoded) << c.text.toStdString();
    EXPECT_EQ(DecodeCtrlChars(c.encoded), c.text) << c.encoded.toStdString();
  }
  // Read back without its quotes (a settings file strips them).
  EXPECT_EQ(DecodeCtrlChars(S("a<~0D~><~0A~>b")), S("a\r\nb"));
}

TEST(TextTransforms, EscapedCharsWithAnOpenTagOnly) {
  // The set holds character 0 alone. A literal #$00 would therefore read back as that character,
  // so its # is written as #$23, while #$41 is no escape of this set and passes unchanged.
  const TEscapeCharSet nul = EscapeCharRange(0, 0);
  const QString tag = S("#$");
  const struct {
    QString text;
    QString encoded;
  } cases[] = {
      {S("a") + QChar(0) + S("b"), S("a#$00b")},
      {S("#$00"), S("#$23$00")},
      {S("#$41"), S("#$41")},
      {QString(QChar(0)) + QChar(0), S("#$00#$00")},
  };
  for (const auto &c : cases) {
    // The empty string means there is no closing tag, so an escape ends after its two hex digits.
    // The null quote character leaves the results unquoted.
    const QString encoded = EncodeEscapedChars(c.text, tag, QString(), false, QChar(), nul);
    EXPECT_EQ(encoded, c.encoded) << c.text.toStdString();
    EXPECT_EQ(DecodeEscapedChars(encoded, tag, QString(), nul), c.text);
  }
  // Quoting: a trigger character or the quote character asks for it; the
  // quote character is doubled inside.
  TEscapeCharSet blank;
  blank.set(' ');
  EXPECT_EQ(EncodeEscapedChars(S("a b"), tag, QString(), false, QLatin1Char('\''), nul, blank),
            S("'a b'"));
  EXPECT_EQ(EncodeEscapedChars(S("it's"), tag, QString(), false, QLatin1Char('\''), nul),
            S("'it''s'"));
  // Holds neither a trigger nor the quote character, so the text stays bare although quoting is
  // available.
  EXPECT_EQ(EncodeEscapedChars(S("ab"), tag, QString(), false, QLatin1Char('\''), nul), S("ab"));
}

// --- registry and files --------------------------------------------------------

TEST(RegistryRoutines, BooleansAndExistenceTests) {
  TRegistryFileScope scope;
  const QString key = S("\\Software\\Vantix\\Tessaly\\Test");
  EXPECT_FALSE(AppKeyExists(key));
  EXPECT_FALSE(RegValueExists(key, S("Flag")));
  WriteRegBool(key, S("Flag"), true);
  EXPECT_TRUE(AppKeyExists(key));
  // The value was written as Flag, so this also shows that names are found without regard to case.
  EXPECT_TRUE(RegValueExists(key, S("flag")));
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, false));
    // Stores text under the second name, so that the later boolean write meets a value of another
    // type.
    registry.WriteString(S("Flag2"), S("text"));
    // A boolean is stored as an integer, 1 for true and 0 for false.
    EXPECT_EQ(registry.ReadInteger(S("Flag")), 1);
  }
  // A value of another type is replaced.
  WriteRegBool(key, S("Flag2"), false);
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(key, false));
  EXPECT_EQ(registry.GetDataType(S("Flag2")), rdInteger);
  EXPECT_EQ(registry.ReadInteger(S("Flag2")), 0);
}

TEST(FileRoutines, AppendCreatesAnOwnerOnlyFileAndItsFolders) {
  QTemporaryDir dir;
  const QString log = dir.path() + S("/logs/db/sql.log");
  // Neither the file nor the folders logs and db exist yet. Without creating them the first append
  // would have nowhere to write.
  AppendTextToFile(log, S("SELECT 1;\r\n"));
  AppendTextToFile(log, S("SELECT 'ä';\r\n"));
  EXPECT_EQ(ReadAll(log), QByteArray("SELECT 1;\r\nSELECT '\xC3\xA4';\r\n"));
  EXPECT_EQ(ModeOf(log), mode_t(0600));
  // An existing file keeps its permissions.
  const QString shared = dir.path() + S("/shared.log");
  Touch(shared, "x");
  ASSERT_TRUE(QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
  AppendTextToFile(shared, S("y"));
  EXPECT_EQ(ReadAll(shared), QByteArray("xy"));
  EXPECT_EQ(ModeOf(shared), mode_t(0640));
  // A name of blanks only is passed over without an exception.
  AppendTextToFile(S("  "), S("nothing"));
}

TEST(FileRoutines, AppendKeepsTheEncodingOfTheFile) {
  QTemporaryDir dir;
  const QString log = dir.path() + S("/u.log");
  AppendTextToFile(log, S("ab"), true);
  // Asks for 8-bit text, but the file already begins with the UTF-16 byte order mark. The file
  // decides, or it would end up with two encodings.
  AppendTextToFile(log, S("c"), false);
  // The length is given because the data contains zero bytes, at which a plain conversion would
  // stop. The literal is split so that the a is not read as another hex digit of the escape before
  // it.
  EXPECT_EQ(ReadAll(log), QByteArray("\xFF\xFE"
                                     "a\0b\0c\0",
                                     8));
  // Emptied at the limit: started again, still as UTF-16.
  const QString big = QString(1100, QLatin1Char('x'));
  // The file holds only 8 bytes, so it is the size of the incoming text that takes it over the
  // limit.
  AppendTextToFile(log, big, false, false, 1);
  const QByteArray after = ReadAll(log);
  // Two bytes for the mark and two for each of the 1100 characters; the earlier abc is gone.
  EXPECT_EQ(after.size(), 2 + 2 * 1100);
  EXPECT_TRUE(after.startsWith(QByteArray("\xFF\xFEx\0", 4)));
  // An 8-bit file below the limit grows.
  const QString plain = dir.path() + S("/p.log");
  AppendTextToFile(plain, S("0123456789"), false, false, 1);
  // The file reaches 13 bytes with a limit of 1 and is not emptied, so the limit is not counted in
  // bytes.
  AppendTextToFile(plain, S("abc"), false, false, 1);
  EXPECT_EQ(ReadAll(plain), QByteArray("0123456789abc"));
  // The old 13 bytes are dropped, but the new text is written whole even though it is larger than
  // the limit by itself.
  AppendTextToFile(plain, big, false, false, 1);
  EXPECT_EQ(ReadAll(plain), big.toUtf8());
}

TEST(FileRoutines, AppendRaisesOnlyWhenAsked) {
  QTemporaryDir dir;
  // A folder where the file should be cannot be written.
  EXPECT_NO_THROW(AppendTextToFile(dir.path(), S("x")));
  // The same call as above with the last flag set. By default a failed append is passed over, so a
  // caller that must know has to ask for the exception.
  EXPECT_THROW(AppendTextToFile(dir.path(), S("x"), false, true), Exception);
}

TEST(FileRoutines, ClearDirectoryDeletesLinksAsLinks) {
  QTemporaryDir root;
  // Lies outside the folder to be cleared and is reached from it only through links, so whatever
  // is lost here was deleted by following one.
  const QString target = root.path() + S("/keep");
  const QString folder = root.path() + S("/clear");
  ASSERT_TRUE(QDir().mkpath(target + S("/inner")));
  Touch(target + S("/precious.txt"), "data");
  ASSERT_TRUE(QDir().mkpath(folder + S("/sub/deeper")));
  Touch(folder + S("/a.txt"));
  Touch(folder + S("/.hidden"));
  Touch(folder + S("/sub/deeper/b.txt"));
  ASSERT_TRUE(QFile::link(target, folder + S("/link-to-folder")));
  ASSERT_TRUE(QFile::link(target + S("/precious.txt"), folder + S("/sub/link-to-file")));
  ASSERT_TRUE(QFile::link(root.path() + S("/gone"), folder + S("/dangling")));

  // With the last flag false the folder is emptied but stays itself.
  EXPECT_TRUE(ClearDirectory(folder, false, false));
  EXPECT_TRUE(QDir(folder).exists());
  // Hidden and System have to be in the filter: without them a leftover dot file or dangling link
  // would not be listed and the check would pass wrongly.
  EXPECT_TRUE(QDir(folder)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .isEmpty());
  EXPECT_EQ(ReadAll(target + S("/precious.txt")), QByteArray("data"));
  EXPECT_TRUE(QDir(target + S("/inner")).exists());

  Touch(folder + S("/again.txt"));
  EXPECT_TRUE(ClearDirectory(folder + QLatin1Char('/'), false, true));
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(ClearDirectory(folder, false, true)); // missing: nothing to do
}

TEST(FileRoutines, ClearDirectoryWithClearReadOnly) {
  QTemporaryDir root;
  const QString folder = root.path() + S("/ro");
  ASSERT_TRUE(QDir().mkpath(folder + S("/sub")));
  Touch(folder + S("/sub/f.txt"));
  // Entries of a folder without write permission can't be removed by an ordinary user, so the flag
  // for read-only items has to lift this before f.txt can go.
  ASSERT_EQ(::chmod(QFile::encodeName(folder + S("/sub")).constData(), 0500), 0);
  EXPECT_TRUE(ClearDirectory(folder, true, true));
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(FileRoutines, ClearDirectoryRaisesTheSystemErrorAtTheFirstFailure) {
  // Nothing below /proc can be deleted, not even by root.
  try {
    ClearDirectory(S("/proc/self/fdinfo"), false, false);
    // Reached only if no exception came; it records the failure and leaves the test.
    FAIL() << "no error";
  } catch (const EOSError &e) {
    EXPECT_NE(e.ErrorCode(), 0);
    // The message is the C library's untranslated description of the code, so code and text must
    // belong to the same error.
    EXPECT_EQ(e.Message(), QString::fromLocal8Bit(strerrordesc_np(e.ErrorCode())));
  }
  // A file given as the folder is left alone.
  QTemporaryDir root;
  Touch(root.path() + S("/file"));
  // The result is true although nothing was deleted, so true does not mean that the path is gone.
  EXPECT_TRUE(ClearDirectory(root.path() + S("/file"), false, true));
  EXPECT_TRUE(QFileInfo::exists(root.path() + S("/file")));
}

TEST(FileRoutines, FileSizeByName) {
  QTemporaryDir dir;
  Touch(dir.path() + S("/five"), "12345");
  EXPECT_EQ(GetFileSizeByName(dir.path() + S("/five")), 5);
  // A missing file and a folder both give -1 and not 0, which is a size a real file can have.
  EXPECT_EQ(GetFileSizeByName(dir.path() + S("/missing")), -1);
  EXPECT_EQ(GetFileSizeByName(dir.path()), -1);
  // The trailing slash lets a caller append a file name directly.
  EXPECT_TRUE(GetExeDir().endsWith(QLatin1Char('/')));
}

// --- wait cursor and errors ------------------------------------------------------

TEST(WaitCursor, OnlyTheOutermostStopRestoresTheCursor) {
  // The depth is global, so the checks below hold only if earlier tests have balanced their starts
  // and stops.
  ASSERT_EQ(WaitCursorDepth(), 0);
  StopWaitCursor(); // without a start: nothing
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  StartWaitCursor();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  {
    // Raises the depth to 2 and, with true, shows the busy cursor. Its destructor takes back only
    // its own level, so the outer start still keeps an override cursor in place.
    TWaitCursor nested(true);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(WaitCursorDepth(), 2);
  }
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  StopWaitCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(WaitCursorDepth(), 0);
}

TEST(ObjectExceptions, CancelledCommitIsSilentOthersAreShownOrRethrown) {
  TDialogRecorder dialogs;
  // Turns an error into an exception pointer. The parameter is taken by value as auto, so the
  // exact type is thrown and a rollback is not cut down to its base class.
  auto raise = [](auto error) {
    try {
      throw error;
    } catch (...) {
      return std::current_exception();
    }
  };
  HandleObjectException(raise(ETransactionRollback()));
  EXPECT_TRUE(dialogs.Shown.isEmpty());

  // The guarded pointer becomes null when its object is deleted, which is how the test sees that
  // the true flag made the handler free it.
  QPointer<QObject> obj = new QObject;
  HandleObjectException(raise(Exception(S("Table 'x' doesn't exist"))), obj, true);
  EXPECT_TRUE(obj.isNull());
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown.first().contains(S("Table 'x' doesn't exist")));

  QObject kept;
  // With the last flag set the error goes on to the caller with its own type and no dialog is
  // shown, so the count stays at 1. The object lives on the stack, so the delete flag must be
  // false here.
  EXPECT_THROW(HandleObjectException(raise(std::runtime_error("boom")), &kept, false, true),
               std::runtime_error);
  EXPECT_EQ(dialogs.Shown.size(), 1);
  EXPECT_EQ(ExceptionMessage(raise(std::runtime_error("boom"))), S("boom"));
}

// --- object kinds and images -------------------------------------------------------

TEST(ObjectImages, NewObjectPicturesAgreeWithTheKinds) {
  const struct {
    int image;
    int picture;
  } telling[] = {{2, 0}, {3, 1}, {26, 2}, {262, 2}, {27, 3}, {28, 4}, {19, -1}, {9999, -1}};
  for (const auto &c : telling)
    EXPECT_EQ(ImageIndexToNewObjectImage(c.image), c.picture) << c.image;
  const struct {
    int picture;
    int type;
  } types[] = {{0, 1}, {1, 2}, {2, 8}, {3, 9}, {4, 30}, {-1, -1}, {NewObjectImageCount(), -1}};
  // The count is the first index past the end, so it has to give -1 just as a negative picture
  // does.
  for (const auto &c : types)
    EXPECT_EQ(NewObjectImageToObjectType(c.picture), c.type) << c.picture;
  // Every picture leads to its kind and back, and the kind's image to it.
  for (int p = 0; p < NewObjectImageCount(); ++p) {
    const int type = NewObjectImageToObjectType(p);
    // Runs over every picture, so a picture added without its type, or a type whose image leads
    // elsewhere, fails here with its index.
    EXPECT_EQ(ObjectTypeToNewObjectImage(type), p) << p;
    EXPECT_EQ(ImageIndexToObjectType(GetObjectTypeImageIndex(type)), type) << p;
  }
  // Type 21 shares picture 0 with type 1, and that picture leads back to 1. So the way from type
  // to picture and back is not exact for every type.
  EXPECT_EQ(ObjectTypeToNewObjectImage(21), 0); // a new table shows as a table
}
