/*
 * Checks the rules behind SQL scripts without opening a window: status texts, caret and selection
 * handling, proposed names, captions, recent files and the results file. The statement tests pass
 * text through ParseInto and then hand the filled list to the rule functions together with the
 * same text, since offsets refer to it. The tests for recent files and results write to storage,
 * under a key or in a temporary folder, and read it back.
 */
#include "sqlwindows/BaseSQLScriptRules.h"
#include "sqlwindows/BaseSQLScriptThreads.h"
#include "sqlwindows/ScriptTreeModel.h"

#include "metadata/MySQLParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Appends to the list without clearing it, so callers start with a fresh one. The parser is local
// and gone on return, while callers go on reading the list.
void ParseInto(const QString &text, TBaseCompileSequence &list) {
  TMyParser parser;
  parser.ParseSqlStr(text);
  for (int i = 0; i < parser.StatementCount(); ++i)
    list.AddStatement(*parser.GetStatement(i));
}

TEST(ScriptRules, StatusTexts) {
  EXPECT_EQ(ScriptStatusFromSql(QStringLiteral("SELECT 1")), QStringLiteral("SELECT 1"));
  EXPECT_EQ(ScriptStatusFromSql(QStringLiteral("SELECT * FROM items WHERE a = 1")),
            QStringLiteral("SELECT * FROM items"));
  // An underscore does not end a word, so this text stays whole.
  EXPECT_EQ(ScriptStatusFromSql(QStringLiteral("SELECT_a_very_long_word")),
            QStringLiteral("SELECT_a_very_long_word"));
  // The index counts from zero, so 2 is shown as 3; the total of 9 appears only when the flag is
  // true.
  EXPECT_EQ(FormatRunningStatus(QStringLiteral("Creating table `t`"), 2, 9, true),
            QStringLiteral("Creating table `t`... (3/9)"));
  EXPECT_EQ(FormatRunningStatus(QStringLiteral("Creating table `t`"), 2, 9, false),
            QStringLiteral("Creating table `t`... (3)"));
  // "Done" gains an exclamation mark, but a text that already ends in one does not get a second.
  EXPECT_EQ(FormatResultStatus(QStringLiteral("Done"), 15), QStringLiteral("Done! 15 ms"));
  EXPECT_EQ(FormatResultStatus(QStringLiteral("Interrupted by user!"), 15),
            QStringLiteral("Interrupted by user! 15 ms"));
  EXPECT_EQ(FormatErrorPos(4294967296LL), QStringLiteral("4294967296 (0x0000000100000000)"));
  // 2^32 - 1 is the last value that fits eight hex digits; one more switches to sixteen.
  EXPECT_EQ(FormatErrorPos(4294967295LL), QStringLiteral("4294967295 (0xFFFFFFFF)"));
  EXPECT_EQ(FormatErrorPos(26), QStringLiteral("26 (0x0000001A)"));
}

TEST(ScriptRules, TheCaretRightBehindAStatementMeansItFurtherOnTheNextOne) {
  const QString text = QStringLiteral("SELECT 1;   \n\n  SELECT 2;\n");
  TMyCompileSequence list;
  ParseInto(text, list);
  ASSERT_EQ(list.Count(), 2);
  // The semicolon is at offset 8, so behind is 9 and still means the first statement. Offset 10,
  // one blank further, already means the second, and the end of the text at 26 means none.
  const qint64 behind = text.indexOf(u';') + 1;
  EXPECT_EQ(StatementIndexAtOffset(list, text, 0), 0);
  EXPECT_EQ(StatementIndexAtOffset(list, text, behind), 0);
  EXPECT_EQ(StatementIndexAtOffset(list, text, behind + 1), 1);
  EXPECT_EQ(StatementIndexAtOffset(list, text, text.size()), -1);
}

TEST(ScriptRules, SelectingAStatementTakesItsLineAndTheWhiteSpaceToTheLastLineFeed) {
  const QString text = QStringLiteral("  SELECT 1;  \n\n\nSELECT 2;\nSELECT 3;  ");
  TMyCompileSequence list;
  ParseInto(text, list);
  ASSERT_GE(list.Count(), 3);
  const TTextRange first = StatementSelection(text, *list.Items(0));
  EXPECT_EQ(first.Start, 0); // only blanks before it
  // The range runs from 0 to 16: two leading blanks, nine characters of statement, two blanks and
  // three line feeds. It stops right before SELECT 2.
  EXPECT_EQ(text.mid(first.Start, first.End - first.Start), QStringLiteral("  SELECT 1;  \n\n\n"));
  const int i3 = list.Count() - 1;
  const TTextRange last = StatementSelection(text, *list.Items(i3));
  // No line feed follows the last statement, so its range takes the two trailing blanks up to the
  // end of the text.
  EXPECT_EQ(last.End, text.size());
  EXPECT_TRUE(text.mid(last.Start).startsWith(QLatin1String("SELECT 3")))
      << text.mid(last.Start).toStdString() << " of " << list.Count();
}

TEST(ScriptRules, ProposedNamesComeFromTheFirstObjectAfterTheFirstRoot) {
  TScriptTreeModel tree;
  // An empty tree has no object to name the script after, so the fixed name is used.
  EXPECT_EQ(ProposedScriptName(tree), QStringLiteral("Script"));
  auto *databases = TScriptTreeModel::NewNode(QStringLiteral("Databases"), 1);
  auto *db = TScriptTreeModel::NewNode(QStringLiteral("shop"), 0);
  db->appendRow(TScriptTreeModel::NewNode(QStringLiteral("Create shop"), 18, 0));
  databases->appendRow(db);
  tree.appendRow(databases);
  auto *tables = TScriptTreeModel::NewNode(QStringLiteral("Tables"), 3);
  auto *t = TScriptTreeModel::NewNode(QStringLiteral("\"order  items-2024/ü x y z w\""), 2);
  t->appendRow(TScriptTreeModel::NewNode(QStringLiteral("Create t"), 18, 1));
  tables->appendRow(t);
  tree.appendRow(tables);
  // The name comes from the table, not from shop under the first root. Quotes go, and the double
  // space, hyphen and slash each become one space. The rest is cut after x, which is both the
  // fifth word and the twentieth character.
  EXPECT_EQ(ProposedScriptName(tree), QStringLiteral("order items 2024 ü x"));
}

TEST(ScriptRules, CaptionsKeepRoomForThePercentage) {
  // The path alone has 174 characters, more than the 160 allowed for a window caption, so it has
  // to be shortened.
  const QString longPath = QStringLiteral("/home/user/") + QString(40, u'd') + QStringLiteral("/") +
                           QString(60, u'e') + QStringLiteral("/") + QString(50, u'f') +
                           QStringLiteral("/script.sql");
  const TScriptCaption idle = FormatScriptCaption(longPath, false, 0, 0, false);
  const TScriptCaption running = FormatScriptCaption(longPath, true, 100, 0, false);
  EXPECT_LE(idle.Window.size(), 160);
  EXPECT_LE(running.Window.size(), 160);
  // Shortening must spare the tail, or the progress would be lost; 100% is the widest value it has
  // to hold.
  EXPECT_TRUE(running.Window.endsWith(QLatin1String("] - 100%")));
  EXPECT_EQ(running.Short, QStringLiteral("SQL Script [script.sql]"));
  EXPECT_EQ(FormatScriptCaption(QString(), false, 0, 0, false).Window,
            QStringLiteral("SQL Script [Untitled]"));
}

TEST(ScriptRules, RecentFilesKeepTenNewestFirstAcrossASave) {
  TScriptRecentFiles files;
  for (int i = 1; i <= 11; ++i)
    files.Add(QStringLiteral("/s/%1.sql").arg(i));
  // Eleven additions leave 2 to 11, with 11 in front; the oldest entry drops out.
  ASSERT_EQ(files.Files().size(), 10);
  EXPECT_EQ(files.Files().first(), QStringLiteral("/s/11.sql"));
  EXPECT_FALSE(files.Files().contains(QStringLiteral("/s/1.sql")));
  // This file is already among the ten, so adding it again brings it to the front and the count
  // stays the same.
  files.Add(QStringLiteral("/s/5.sql"));
  EXPECT_EQ(files.Files().first(), QStringLiteral("/s/5.sql"));
  EXPECT_EQ(files.Files().size(), 10);
  const QString key = QStringLiteral("Software\\Tessaly\\Test\\SQLScript");
  // The key must start out empty, so that what is loaded below can only come from this save.
  EXPECT_TRUE(TScriptRecentFiles::IsEmpty(key));
  files.Save(key);
  TScriptRecentFiles loaded;
  loaded.Load(key);
  EXPECT_EQ(loaded.Files(), files.Files());
}

TEST(ScriptRules, TheResultsFileIsUtf16WithCrLfAndNoByteOrderMark) {
  QTemporaryDir dir;
  TScriptResults results;
  ASSERT_TRUE(results.OpenFile(dir.filePath(QStringLiteral("r.txt"))));
  results.Append({{QStringLiteral("SELECT 'ü';"), 1}, {QStringLiteral("\"boom\""), 2}});
  results.CloseFile();
  // The lines can still be read after the file is closed. An empty line separates two entries, and
  // none follows the last.
  EXPECT_EQ(results.Lines(),
            (QStringList{QStringLiteral("SELECT 'ü';"), QString(), QStringLiteral("\"boom\"")}));
  QFile f(dir.filePath(QStringLiteral("r.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QString expected = QStringLiteral("SELECT 'ü';\r\n\r\n\"boom\"\r\n");
  // Compares raw bytes in the machine's own byte order. The size counts 16-bit units, hence the
  // doubling, and a byte order mark would add two bytes in front and fail the match.
  EXPECT_EQ(bytes,
            QByteArray(reinterpret_cast<const char *>(expected.utf16()), expected.size() * 2));
}

} // namespace
