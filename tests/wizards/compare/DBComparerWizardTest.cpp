// The Database Comparer wizard on the sandbox: the direction it offers, a
// file script in UTF-8 that the mariadb client runs to leave no difference,
// the script window bound to the changed database, a stop, and the main
// window's command.

#include "wizards/compare/DBComparerF.h"
#include "wizards/compare/DBComparerRules.h"

#include "appcore/BaseServer.h"
#include "compare/MyDatabaseComparer.h"
#include "compare/engine/MyCompareResStrs.h"
#include "editor/SQLUniMemo.h"
#include "frames/ScriptDestinationFm.h"
#include "frames/controls/cxDvsEdit.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/SkinController.h"
#include "shell/MainEntryPoints.h"
#include "sqlwindows/ProgressFm.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/CheckBoxLook.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WindowShots.h"
#include "foundation/forms/krDialogs.h"
#include "tests/wizards/compare/CompareWizardTestSupport.h"
#include "tests/wizards/compare/NoBackslashEscapesSchema.h"
#include "wizards/compare/CompareWindows.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tessaly::test;

namespace {

TEST(DBComparerRules, DirectionInfoAndFileBytes) {
  EXPECT_EQ(CompareTypeFor(true), dTarget2Source);
  EXPECT_EQ(CompareTypeFor(false), dSource2Target);
  EXPECT_EQ(CompareScriptInfo("shop", "shop_test", true),
            "Source database shop\r\nTarget database shop_test\r\nScript is executed on "
            "database: shop");
  EXPECT_TRUE(CompareScriptInfo("shop", "shop_test", false)
                  .endsWith("Script is executed on database: shop_test"));
  EXPECT_EQ(CompareScriptInfo("shop", "", true), QString());
  const QByteArray utf8 = CompareScriptFileBytes({"SELECT 'ä';", "", "X"}, ctUtf8);
  EXPECT_EQ(utf8, QByteArray("\xEF\xBB\xBFSELECT '\xC3\xA4';\r\n\r\nX\r\n"));
  const QByteArray utf16 = CompareScriptFileBytes({"A"}, ctUndefined);
  EXPECT_EQ(utf16, QByteArray("\xFF\xFE"
                              "A\0\r\0\n\0",
                              8));
  // a character set that holds the text, and one that does not
  EXPECT_EQ(CompareScriptFileBytes({"SELECT '\u00e4';"}, ctLatin1),
            QByteArray("SELECT '\xE4';\r\n"));
  EXPECT_THROW(CompareScriptFileBytes({"SELECT '\u00e4';", "SELECT '\u0442';"}, ctLatin1),
               Exception);
}

class DBComparerWizardTest : public CompareWizardTest {
protected:
  void SetUp() override {
    CompareWizardTest::SetUp();
    if (HasFatalFailure())
      return;
    Source = std::make_unique<ScratchDatabase>(Sandbox);
    Target = std::make_unique<ScratchDatabase>(Sandbox);
    ASSERT_EQ(Source->Exec("CREATE TABLE t (id INT PRIMARY KEY, a VARCHAR(20), b INT); "
                           "CREATE VIEW v AS SELECT id FROM t; "
                           "INSERT INTO t VALUES (1, 'one', 1)"),
              QString());
    ASSERT_EQ(Target->Exec("CREATE TABLE t (id INT PRIMARY KEY, a VARCHAR(10)); "
                           "CREATE TABLE extra (x INT); INSERT INTO t VALUES (2, 'two')"),
              QString());
    Src = Register(QStringLiteral("src"), Source->Name());
    Tgt = Register(QStringLiteral("tgt"), Target->Name());
  }
  void TearDown() override {
    CompareWizardTest::TearDown();
    Source.reset();
    Target.reset();
  }
  // The script of a fresh comparison (as the wizard's thread makes it).
  QStringList Differences(TdbcDirection direction) {
    SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
    TMyDatabase *s = Register(QStringLiteral("s2"), Source->Name());
    TMyDatabase *t = Register(QStringLiteral("t2"), Target->Name());
    TMyDatabaseComparer comparer;
    comparer.SetSourceDatabase(s);
    comparer.SetTargetDatabase(t);
    comparer.SetCompareType(direction);
    comparer.Compare();
    QStringList out;
    for (int i = 0; i < comparer.Script()->Count(); ++i)
      out << comparer.Script()->Strings(i);
    s->Disconnect();
    t->Disconnect();
    return out;
  }
  // Through the first three pages.
  void ToFilePage(TfmDBComparer *w, bool sourceToTarget) {
    Process();
    ASSERT_EQ(w->SourceDatabase(), Src);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTargetDatabase());
    const int host = w->cbRegHosts()->findText(GetDatabaseHostDisplayName(Tgt));
    ASSERT_GE(host, 0);
    w->cbRegHosts()->setCurrentIndex(host);
    Process();
    for (int i = 0; i < w->cbTargetDatabase()->count(); ++i)
      EXPECT_NE(w->cbTargetDatabase()->itemData(i).value<QObject *>(), Src);
    const int tgt = w->cbTargetDatabase()->findData(QVariant::fromValue<QObject *>(Tgt));
    ASSERT_GE(tgt, 0);
    w->cbTargetDatabase()->setCurrentIndex(tgt);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsScript());
    (sourceToTarget ? w->raSourceToTarget() : w->raTargetToSource())->setChecked(true);
    Process();
    EXPECT_TRUE(SaveScreenshots(w, "compare-3-script"));
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    if (OnOptions)
      OnOptions(w);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
  }
  // Through the pages to a target-to-source script written to the file by
  // the wizard's run, in UTF-8 when asked.
  void ScriptToFile(TfmDBComparer *w, const QString &file, bool utf8) {
    ASSERT_NO_FATAL_FAILURE(ToFilePage(w, false));
    w->DestinationFrame()->rbFile()->click();
    w->DestinationFrame()->SetFileName(file);
    if (utf8) {
      const int index =
          w->DestinationFrame()->cbFileCharset()->findText("UTF-8", Qt::MatchContains);
      ASSERT_GE(index, 0);
      w->DestinationFrame()->cbFileCharset()->setCurrentIndex(index);
    }
    Process();
    Next(w);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  }
  // The wizard's target-to-source script in a UTF-8 file, run on the
  // target by the client; the script's bytes when asked.
  void SynchronizeTargetByFile(QByteArray *script = nullptr) {
    TfmDBComparer *w = ShowDatabaseComparer(Src);
    QTemporaryDir dir;
    const QString file = dir.filePath("sync.sql");
    ASSERT_NO_FATAL_FAILURE(ScriptToFile(w, file, true));
    ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file),
              QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    if (script)
      *script = f.readAll();
  }
  // The wizard's script into a file, run on the target with the client:
  // compared again, nothing differs, and the table reads back alike.
  void SynchronizeAndExpectAlike(const QString &table) {
    ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
    EXPECT_EQ(Differences(dSource2Target), QStringList());
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + table;
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).section('\t', 1).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).section('\t', 1).toStdString());
  }
  // The entry of the options page with that text under the kind's entry
  // (the kind itself for an empty property).
  static QTreeWidgetItem *OptionItem(TfmDBComparer *w, const QString &kind,
                                     const QString &property) {
    for (QTreeWidgetItemIterator it(w->tvOptions()); *it; ++it)
      if ((*it)->text(0) == kind) {
        if (property.isEmpty())
          return *it;
        for (int i = 0; i < (*it)->childCount(); ++i)
          if ((*it)->child(i)->text(0) == property)
            return (*it)->child(i);
      }
    return nullptr;
  }
  std::function<void(TfmDBComparer *)> OnOptions;
  std::unique_ptr<ScratchDatabase> Source, Target;
  TMyDatabase *Src = nullptr, *Tgt = nullptr;
};

TEST_F(DBComparerWizardTest, AFileScriptRunOnTheSourceLeavesNoDifference) {
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  EXPECT_TRUE(SaveScreenshots(w, "compare-1-source"));
  ToFilePage(w, true);
  EXPECT_TRUE(w->laInfo()->text().endsWith("Script is executed on database: src"))
      << w->laInfo()->text().toStdString();
  EXPECT_TRUE(w->windowTitle().endsWith(" - [src] - [tgt]")) << w->windowTitle().toStdString();
  QTemporaryDir dir;
  const QString file = dir.filePath("sub/sync.sql");
  w->DestinationFrame()->rbFile()->click();
  w->DestinationFrame()->SetFileName(file);
  const int utf8 = w->DestinationFrame()->cbFileCharset()->findText("UTF-8", Qt::MatchContains);
  ASSERT_GE(utf8, 0);
  w->DestinationFrame()->cbFileCharset()->setCurrentIndex(utf8);
  Process();
  EXPECT_TRUE(SaveScreenshots(w, "compare-4-file"));
  Next(w);
  RunAndWait(w);
  EXPECT_TRUE(SaveScreenshots(w, "compare-5-finish"));
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_TRUE(ScriptWindows().isEmpty());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
  EXPECT_FALSE(bytes.toUpper().contains("GRANT")) << bytes.toStdString();
  EXPECT_FALSE(bytes.toUpper().contains("CREATE USER")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("DROP VIEW IF EXISTS `v`;")) << bytes.toStdString();
  // the script makes the source like the target
  ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Source->Name()}, file), QString());
  EXPECT_EQ(Differences(dTarget2Source), QStringList());
  EXPECT_EQ(ClientQuery(Sandbox, Source->Name(), "SELECT id, a FROM t"), "1\tone\n");
}

// "Database default", the box's first choice, writes the file in the character set of the
// wizard's database, also when that database was not connected before the run, and the file
// names its set first: the server's client, which reads in a set of its own, runs it and the
// accented texts of names, comments, defaults and view bodies arrive as they were.
TEST_F(DBComparerWizardTest, DatabaseDefaultWritesTheFileInTheDatabasesCharacterSet) {
  const struct {
    const char *charset;
    QByteArray start;
  } cases[] = {
      {"utf8mb4", "\xEF\xBB\xBFSET NAMES utf8mb4;\r\n\r\n"},
      {"latin1", "SET NAMES latin1;\r\n\r\n"},
  };
  int made = 0;
  for (const auto &c : cases) {
    ASSERT_EQ(Source->Exec(
                  QStringLiteral("ALTER DATABASE CHARACTER SET %1").arg(QLatin1String(c.charset))),
              QString());
    // first not connected: a database once connected keeps what it read
    for (const bool connected : {false, true}) {
      SCOPED_TRACE(std::string(c.charset) + (connected ? " connected" : " not connected"));
      ASSERT_EQ(Source->Exec(
                    QStringLiteral("CREATE TABLE `made \u00e9 %1` (a VARCHAR(9) DEFAULT "
                                   "'fa\u00e7ade' COMMENT 'cr\u00e8me') COMMENT 'Gr\u00fc\u00dfe'; "
                                   "CREATE VIEW `seen %1` AS SELECT 'n\u00e9' AS `\u00e0`")
                        .arg(++made)),
                QString());
      Src = Register(QStringLiteral("src%1").arg(made), Source->Name());
      if (connected) {
        ASSERT_TRUE(Src->Connect());
      }
      TfmDBComparer *w = ShowDatabaseComparer(Src);
      ToFilePage(w, false);
      QTemporaryDir dir;
      const QString file = dir.filePath("sync.sql");
      w->DestinationFrame()->rbFile()->click();
      w->DestinationFrame()->SetFileName(file);
      ASSERT_EQ(w->DestinationFrame()->cbFileCharset()->currentText(), "Database default");
      Process();
      Next(w);
      RunAndWait(w);
      EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      ASSERT_TRUE(bytes.startsWith(c.start)) << bytes.left(40).toStdString();
      // the script makes the target like the source
      ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file),
                QString());
      EXPECT_EQ(Differences(dSource2Target), QStringList());
      const QString comments =
          QStringLiteral("SELECT table_comment, column_comment, column_default FROM "
                         "information_schema.tables JOIN information_schema.columns USING "
                         "(table_schema, table_name) WHERE table_schema = DATABASE() AND "
                         "table_name = 'made \u00e9 %1'")
              .arg(made);
      EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), comments).toStdString(),
                "Gr\u00fc\u00dfe\tcr\u00e8me\t'fa\u00e7ade'\n");
      EXPECT_EQ(
          ClientQuery(Sandbox, Target->Name(), QStringLiteral("SELECT * FROM `seen %1`").arg(made))
              .toStdString(),
          "n\u00e9\n");
      w->close();
    }
  }
}

// A file character set that has no byte for a character of the script (a
// Cyrillic or CJK name in latin1) ends the run with an error that names
// the character and writes no file: the names would arrive as "?".
TEST_F(DBComparerWizardTest, AFileCharacterSetThatCannotHoldTheScriptEndsTheRunWithAnError) {
  ASSERT_EQ(Source->Exec(QStringLiteral("CREATE TABLE `\u0442\u0430\u0431\u043b\u0438\u0446\u0430` "
                                        "(`\u540d\u524d` INT)")),
            QString());
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  ASSERT_NO_FATAL_FAILURE(ToFilePage(w, false));
  QTemporaryDir dir;
  const QString file = dir.filePath("sync.sql");
  w->DestinationFrame()->rbFile()->click();
  w->DestinationFrame()->SetFileName(file);
  const int latin1 =
      w->DestinationFrame()->cbFileCharset()->findText("latin1", Qt::MatchStartsWith);
  ASSERT_GE(latin1, 0);
  w->DestinationFrame()->cbFileCharset()->setCurrentIndex(latin1);
  Process();
  Next(w);
  RunAndWait(w);
  EXPECT_TRUE(w->FinishedWithErrors());
  const QString log = w->ProgressFrame()->LogText();
  EXPECT_TRUE(SaveScreenshots(w, "compare-charset-error"));
  EXPECT_TRUE(log.contains(QStringLiteral("\u0442 (U+0442)"))) << log.toStdString();
  EXPECT_TRUE(log.contains(w->DestinationFrame()->cbFileCharset()->itemText(latin1)))
      << log.toStdString();
  EXPECT_FALSE(QFile::exists(file));
}

// "Database default" on a latin1 database whose columns and comments hold
// characters that latin1 has no byte for: the script is written in UTF-8
// (the log says so), into a file that names its set for the client or into
// the script window, and run from either it makes the other side alike.
TEST_F(DBComparerWizardTest, DatabaseDefaultTakesUtf8WhereTheDatabasesSetCannotHoldTheScript) {
  ASSERT_EQ(Source->Exec("ALTER DATABASE CHARACTER SET latin1"), QString());
  ASSERT_EQ(Source->Exec(QStringLiteral("CREATE TABLE `wide` (id INT PRIMARY KEY, s VARCHAR(9) "
                                        "CHARACTER SET utf8mb4 DEFAULT '\u66f8' COMMENT "
                                        "'\u2713 ok') COMMENT 'caf\u00e9 \u2713'")),
            QString());
  for (const bool toFile : {true, false}) {
    SCOPED_TRACE(toFile ? "file" : "script window");
    ASSERT_EQ(Target->Exec("DROP TABLE IF EXISTS `wide`"), QString());
    Src = Register(toFile ? QStringLiteral("wide src") : QStringLiteral("wide src 2"),
                   Source->Name());
    ASSERT_TRUE(Tgt->Connect());
    TfmDBComparer *w = ShowDatabaseComparer(Src);
    ASSERT_NO_FATAL_FAILURE(ToFilePage(w, false));
    ASSERT_EQ(w->DestinationFrame()->cbFileCharset()->currentText(), "Database default");
    QTemporaryDir dir;
    const QString file = dir.filePath("sync.sql");
    if (toFile) {
      w->DestinationFrame()->rbFile()->click();
      w->DestinationFrame()->SetFileName(file);
    }
    Process();
    Next(w);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    EXPECT_TRUE(w->ProgressFrame()->LogText().contains(
        "latin1 (ISO 8859-1 West European) cannot hold every character of the script"))
        << w->ProgressFrame()->LogText().toStdString();
    if (toFile) {
      EXPECT_TRUE(SaveScreenshots(w, "compare-utf8-instead"));
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBFSET NAMES utf8mb4;\r\n"));
      ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file),
                QString());
    } else {
      const QList<TfmBaseSQLScript *> scripts = LoadedScriptWindows();
      ASSERT_EQ(scripts.size(), 1);
      TfmBaseSQLScript *script = scripts[0];
      EXPECT_TRUE(script->smmEdit()->text().contains(QStringLiteral("'\u66f8'")));
      script->OnAsk = [](const QString &, QMessageBox::StandardButtons) { return QMessageBox::Ok; };
      script->Action(QStringLiteral("aExecute"))->trigger();
      ASSERT_TRUE(QTest::qWaitFor([script] { return !script->ScriptExecuting(); }, 60000));
      Process();
      script->SetCloseWithoutQuestions(true);
      script->Free();
      Process();
    }
    EXPECT_EQ(Differences(dSource2Target), QStringList());
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                          "SELECT table_comment, column_comment, column_default FROM "
                          "information_schema.tables JOIN information_schema.columns USING "
                          "(table_schema, table_name) WHERE table_schema = DATABASE() AND "
                          "table_name = 'wide' AND column_name = 's'")
                  .toStdString(),
              "caf\u00e9 \u2713\t\u2713 ok\t'\u66f8'\n");
    w->Free();
    Process();
  }
}

// On a server that keeps the case of table names (lower_case_table_names 0),
// "Mixed Case" and "mixed case" are two tables: the script makes the one the
// target lacks and drops the one the source has not.
TEST_F(DBComparerWizardTest, TableNamesThatDifferOnlyInCaseAreDifferentTables) {
  ASSERT_EQ(ClientQuery(Sandbox, Source->Name(), "SELECT @@lower_case_table_names"), "0\n");
  ASSERT_EQ(Source->Exec("CREATE TABLE `Mixed Case` (a INT)"), QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE `mixed case` (a INT)"), QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  const QString tables = "SELECT table_name FROM information_schema.tables WHERE "
                         "table_schema = DATABASE() AND table_name LIKE '%case' "
                         "ORDER BY BINARY table_name";
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), tables), "Mixed Case\n");
}

// Tables whose names differ only in case with a key from one onto the other
// are two tables: the script drops the key before the table it points to.
TEST_F(DBComparerWizardTest, AKeyOntoATableOfOtherLetterCaseIsDroppedFirst) {
  ASSERT_EQ(ClientQuery(Sandbox, Source->Name(), "SELECT @@lower_case_table_names"), "0\n");
  ASSERT_EQ(Target->Exec("CREATE TABLE `Gone` (id INT PRIMARY KEY) ENGINE=InnoDB; "
                         "CREATE TABLE `gone` (id INT PRIMARY KEY, up INT, CONSTRAINT fk_up "
                         "FOREIGN KEY (up) REFERENCES `Gone` (id)) ENGINE=InnoDB"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT COUNT(*) FROM information_schema.tables WHERE "
                        "table_schema = DATABASE() AND LOWER(table_name) = 'gone'"),
            "0\n");
}

// A trigger of one name on "Item" in one database and on "item" in the
// other is on another table: it differs, and the script moves it.
TEST_F(DBComparerWizardTest, ATriggerOnATableOfOtherLetterCaseIsMoved) {
  ASSERT_EQ(ClientQuery(Sandbox, Source->Name(), "SELECT @@lower_case_table_names"), "0\n");
  ASSERT_EQ(Source->Exec("CREATE TABLE `Item` (a INT); CREATE TABLE `item` (a INT); "
                         "CREATE TRIGGER tr AFTER INSERT ON `Item` FOR EACH ROW SET @n = 1"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE `Item` (a INT); CREATE TABLE `item` (a INT); "
                         "CREATE TRIGGER tr AFTER INSERT ON `item` FOR EACH ROW SET @n = 1"),
            QString());
  const QString before = Differences(dSource2Target).join(QLatin1Char('\n'));
  EXPECT_TRUE(before.contains("CREATE TRIGGER tr AFTER INSERT ON `Item`")) << before.toStdString();
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT event_object_table FROM information_schema.triggers WHERE "
                        "trigger_schema = DATABASE()"),
            "Item\n");
}

// Tables that differ only in their CHECK constraints (one changed, one the
// changed side has not, one it has alone) and a new table with its own:
// the comparison finds them, and the script leaves both sides alike.
TEST_F(DBComparerWizardTest, CheckConstraintsAreComparedAndTheScriptMakesThemAlike) {
  ASSERT_EQ(Source->Exec("CREATE TABLE checked (qty INT, price INT, `odd``col` INT, "
                         "CONSTRAINT qty_positive CHECK (qty > 0), "
                         "CONSTRAINT `price over qty` CHECK (price >= qty), "
                         "CONSTRAINT `odd``one` CHECK (`odd``col` <> 3)); "
                         "CREATE TABLE fresh (n INT, CONSTRAINT small CHECK (n < 10))"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE checked (qty INT, price INT, `odd``col` INT, "
                         "CONSTRAINT qty_positive CHECK (qty > 1), "
                         "CONSTRAINT gone CHECK (price <> 7)); "
                         "INSERT INTO checked VALUES (2, 5, 1)"),
            QString());
  const QString before = Differences(dSource2Target).join(QLatin1Char('\n'));
  EXPECT_TRUE(before.contains("checked")) << before.toStdString();
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  // the same lines, the constraints perhaps in another order
  const auto lines = [this](const QString &database, const char *table) {
    QStringList l =
        ClientQuery(Sandbox, database, QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table))
            .replace(QStringLiteral("\\n"), QStringLiteral("\n"))
            .split(QLatin1Char('\n'));
    for (QString &line : l)
      if (line.endsWith(QLatin1Char(',')))
        line.chop(1);
    l.sort();
    return l.join(QLatin1Char('\n')).toStdString();
  };
  for (const char *table : {"checked", "fresh"})
    EXPECT_EQ(lines(Target->Name(), table), lines(Source->Name(), table));
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), "SELECT * FROM checked"), "2\t5\t1\n");
}

// Tables versioned on one side only (with the server's hidden period, with
// declared row start and end columns, with history partitions), a
// versioned table whose columns change and one whose primary key does
// (which the server refuses unless the session lets the history change with
// them) and a new versioned table: the script runs through, leaves no
// difference and keeps the rows.
TEST_F(DBComparerWizardTest, SystemVersioningIsComparedAndTheScriptMakesItAlike) {
  const char *const period = "rs TIMESTAMP(6) GENERATED ALWAYS AS ROW START INVISIBLE, "
                             "re TIMESTAMP(6) GENERATED ALWAYS AS ROW END INVISIBLE, "
                             "PERIOD FOR SYSTEM_TIME (rs, re)";
  ASSERT_EQ(
      Source->Exec(
          QStringLiteral(
              "CREATE TABLE to_versioned (id INT PRIMARY KEY, a INT) WITH SYSTEM VERSIONING; "
              "CREATE TABLE to_plain (id INT PRIMARY KEY, a INT); "
              "CREATE TABLE columns_v (id INT PRIMARY KEY, a VARCHAR(20), c INT, "
              "  b INT WITHOUT SYSTEM VERSIONING) WITH SYSTEM VERSIONING; "
              "CREATE TABLE declared_new (id INT PRIMARY KEY, a INT, %1) WITH SYSTEM VERSIONING; "
              "CREATE TABLE declared_gone (id INT PRIMARY KEY, a INT); "
              "CREATE TABLE hist (id INT, a INT) WITH SYSTEM VERSIONING "
              "  PARTITION BY SYSTEM_TIME (PARTITION p0 HISTORY, PARTITION pn CURRENT); "
              "CREATE TABLE fresh_v (id INT PRIMARY KEY, %1) WITH SYSTEM VERSIONING; "
              "CREATE TABLE keyed (id INT, k INT NOT NULL, PRIMARY KEY (id, k)) "
              "  WITH SYSTEM VERSIONING")
              .arg(period)),
      QString());
  ASSERT_EQ(
      Target->Exec(
          QStringLiteral(
              "CREATE TABLE to_versioned (id INT PRIMARY KEY, a INT); "
              "CREATE TABLE to_plain (id INT PRIMARY KEY, a INT) WITH SYSTEM VERSIONING; "
              "CREATE TABLE columns_v (id INT PRIMARY KEY, a VARCHAR(10), b INT) "
              "  WITH SYSTEM VERSIONING; "
              "CREATE TABLE declared_new (id INT PRIMARY KEY, a INT); "
              "CREATE TABLE declared_gone (id INT PRIMARY KEY, a INT, %1) "
              "  WITH SYSTEM VERSIONING; "
              "CREATE TABLE hist (id INT, a INT); "
              "INSERT INTO to_versioned VALUES (1, 1); INSERT INTO to_plain VALUES (2, 1); "
              "UPDATE to_plain SET a = 2; INSERT INTO columns_v VALUES (3, 'x', 1); "
              "UPDATE columns_v SET a = 'y'; INSERT INTO declared_new VALUES (4, 1); "
              "INSERT INTO declared_gone (id, a) VALUES (5, 1); UPDATE declared_gone SET a = 2; "
              "INSERT INTO hist VALUES (6, 1); "
              "CREATE TABLE keyed (id INT PRIMARY KEY, k INT NOT NULL) WITH SYSTEM VERSIONING; "
              "INSERT INTO keyed VALUES (7, 1); UPDATE keyed SET k = 2")
              .arg(period)),
      QString());
  const QString before = Differences(dSource2Target).join(QLatin1Char('\n'));
  for (const char *table : {"to_versioned", "to_plain", "columns_v", "declared_new",
                            "declared_gone", "hist", "fresh_v", "keyed"})
    EXPECT_TRUE(before.contains(table)) << table << "\n" << before.toStdString();
  QByteArray script;
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile(&script));
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  for (const char *table : {"to_versioned", "to_plain", "columns_v", "declared_new",
                            "declared_gone", "hist", "fresh_v", "keyed"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).section('\t', 1).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).section('\t', 1).toStdString());
  }
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT id, a FROM to_versioned UNION ALL SELECT id, a FROM to_plain "
                        "UNION ALL SELECT id, a FROM columns_v UNION ALL "
                        "SELECT id, a FROM declared_new UNION ALL SELECT id, a FROM declared_gone "
                        "UNION ALL SELECT id, a FROM hist UNION ALL SELECT id, k FROM keyed"),
            "1\t1\n2\t2\n3\ty\n4\t1\n5\t2\n6\t1\n7\t2\n");
  EXPECT_EQ(
      ClientQuery(Sandbox, Target->Name(), "SELECT k FROM keyed FOR SYSTEM_TIME ALL ORDER BY k"),
      "1\n2\n");
  // each switch of the session is undone
  EXPECT_GT(script.count("SET SESSION system_versioning_alter_history = KEEP;"), 0)
      << script.toStdString();
  EXPECT_EQ(script.count("SET SESSION system_versioning_alter_history = KEEP;"),
            script.count("SET SESSION system_versioning_alter_history = @saved_alter_history;"));
}

// Tables that keep their history on both sides, under other names of their
// row start and end columns (both, or only the end): the script renames
// the columns, and the rows of the history stay.
TEST_F(DBComparerWizardTest, RowStartAndEndColumnsOfOtherNamesAreRenamedWithTheHistory) {
  const char *const table = "CREATE TABLE %1 (id INT PRIMARY KEY, a INT, "
                            "%2 TIMESTAMP(6) GENERATED ALWAYS AS ROW START, "
                            "%3 TIMESTAMP(6) GENERATED ALWAYS AS ROW END, "
                            "PERIOD FOR SYSTEM_TIME (%2, %3)) WITH SYSTEM VERSIONING; ";
  const auto make = [table](const char *name, const char *start, const char *end) {
    return QString::fromLatin1(table).arg(QLatin1String(name), QLatin1String(start),
                                          QLatin1String(end));
  };
  ASSERT_EQ(Source->Exec(make("two", "valid_from", "valid_to") + make("one", "rs", "`re 2`")),
            QString());
  ASSERT_EQ(Target->Exec(make("two", "rs", "re") + make("one", "rs", "re") +
                         "INSERT INTO two (id, a) VALUES (1, 1); UPDATE two SET a = 2; "
                         "INSERT INTO one (id, a) VALUES (1, 1); UPDATE one SET a = 2"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  for (const char *name : {"two", "one"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(name);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).section('\t', 1).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).section('\t', 1).toStdString());
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                          QStringLiteral("SELECT a FROM %1 FOR SYSTEM_TIME ALL ORDER BY a")
                              .arg(QLatin1String(name))),
              "1\n2\n")
        << name;
  }
}

// Generated columns that become virtual or stop being virtual (which the
// server does not change in place), one with a key and a constraint over it,
// and one whose expression alone changes: the script runs through and leaves
// no difference, the rows kept.
TEST_F(DBComparerWizardTest, AGeneratedColumnThatTurnsVirtualOrStoredIsSynchronized) {
  struct Column {
    const char *name, *source, *target;
  };
  const Column columns[] = {
      {"to_stored", "INT AS (n * 2) STORED", "INT AS (n * 2) VIRTUAL"},
      {"to_virtual", "INT AS (n + 1) VIRTUAL", "INT AS (n + 1) STORED"},
      {"to_plain", "INT", "INT AS (n * 3) VIRTUAL"},
      {"from_plain", "INT AS (n - 1) VIRTUAL", "INT"},
      {"`odd ``one`", "INT AS (n * 4) VIRTUAL", "INT AS (n * 5) PERSISTENT"},
      {"same_kind", "INT AS (n * 7) STORED", "INT AS (n * 6) STORED"},
  };
  QString source = "CREATE TABLE gen (n INT PRIMARY KEY", target = source;
  for (const Column &c : columns) {
    source += QStringLiteral(", %1 %2").arg(c.name, c.source);
    target += QStringLiteral(", %1 %2").arg(c.name, c.target);
  }
  source += ", KEY by_virtual (to_virtual), CONSTRAINT virtual_small CHECK (to_virtual < 100))";
  target += ", KEY by_virtual (to_virtual), CONSTRAINT virtual_small CHECK (to_virtual < 100)); "
            "INSERT INTO gen (n, from_plain) VALUES (1, 10), (2, 20)";
  ASSERT_EQ(Source->Exec(source), QString());
  ASSERT_EQ(Target->Exec(target), QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  const QString create = QStringLiteral("SHOW CREATE TABLE gen");
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).section('\t', 1),
            ClientQuery(Sandbox, Source->Name(), create).section('\t', 1));
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT n, to_stored, to_virtual, from_plain, `odd ``one`, same_kind "
                        "FROM gen ORDER BY n"),
            "1\t2\t2\t0\t4\t7\n2\t4\t3\t1\t8\t14\n");
}

// Columns compressed on one side only (and one compressed on both whose
// size differs) are a difference; after the script both sides store them
// alike and keep the rows.
TEST_F(DBComparerWizardTest, ACompressedColumnIsComparedAndSynchronized) {
  ASSERT_EQ(Source->Exec("CREATE TABLE packed (id INT PRIMARY KEY, a TEXT COMPRESSED, "
                         "b VARCHAR(200) COMPRESSED, c BLOB, d VARCHAR(40) COMPRESSED)"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE packed (id INT PRIMARY KEY, a TEXT, b VARCHAR(200), "
                         "c BLOB COMPRESSED, d VARCHAR(30) COMPRESSED); "
                         "INSERT INTO packed VALUES (1, REPEAT('a', 500), 'b', 'c', 'd')"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeAndExpectAlike("packed"));
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), "SELECT id, LENGTH(a), b, c, d FROM packed"),
            "1\t500\tb\tc\td\n");
}

// Defaults holding a carriage return or a zero byte, which the server lists
// as \r and \0, are compared as they are, and the script gives them so.
TEST_F(DBComparerWizardTest, DefaultsWithACarriageReturnOrAZeroByteAreComparedAndMade) {
  ASSERT_EQ(Source->Exec("CREATE TABLE marks (id INT PRIMARY KEY, "
                         "a VARCHAR(20) DEFAULT 'one\\r\\ntwo', b VARBINARY(4) DEFAULT 0x0041)"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE marks (id INT PRIMARY KEY, "
                         "a VARCHAR(20) DEFAULT 'one\\ntwo', b VARBINARY(4) DEFAULT '0A'); "
                         "INSERT INTO marks (id) VALUES (1)"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeAndExpectAlike("marks"));
  ASSERT_EQ(Target->Exec("INSERT INTO marks (id) VALUES (2)"), QString());
  EXPECT_EQ(
      ClientQuery(Sandbox, Target->Name(), "SELECT id, HEX(a), HEX(b) FROM marks ORDER BY id"),
      "1\t6F6E650A74776F\t3041\n2\t6F6E650D0A74776F\t0041\n");
}

// A table's application-time period and the keys that hold it WITHOUT
// OVERLAPS are compared, and the script makes them: on a table that gains
// them (its rows kept), on one whose period has another name, and on a new
// table.
TEST_F(DBComparerWizardTest, AnApplicationTimePeriodAndItsKeysAreComparedAndMade) {
  ASSERT_EQ(Source->Exec("CREATE TABLE booked (id INT NOT NULL, s DATE NOT NULL, e DATE NOT NULL, "
                         "PERIOD FOR p (s, e), PRIMARY KEY (id, p WITHOUT OVERLAPS)); "
                         "CREATE TABLE `rent ü` (id INT NOT NULL, s DATE NOT NULL, "
                         "e DATE NOT NULL, PERIOD FOR `o``k ü` (s, e), "
                         "UNIQUE KEY `u ü` (id, `o``k ü` WITHOUT OVERLAPS)); "
                         "CREATE TABLE fresh (id INT NOT NULL, s DATE NOT NULL, e DATE NOT NULL, "
                         "PERIOD FOR p (s, e), UNIQUE KEY u (id, p WITHOUT OVERLAPS))"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE booked (id INT NOT NULL, s DATE NOT NULL, "
                         "e DATE NOT NULL, PRIMARY KEY (id)); "
                         "INSERT INTO booked VALUES (1, '2020-01-01', '2021-01-01'); "
                         "CREATE TABLE `rent ü` (id INT NOT NULL, s DATE NOT NULL, "
                         "e DATE NOT NULL, PERIOD FOR q (s, e), "
                         "UNIQUE KEY `u ü` (id, q WITHOUT OVERLAPS))"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeAndExpectAlike("booked"));
  for (const char *table : {"`rent ü`", "fresh"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QString::fromUtf8(table);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).section('\t', 1).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).section('\t', 1).toStdString());
  }
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), "SELECT * FROM booked"),
            "1\t2020-01-01\t2021-01-01\n");
  // the key holds: an overlapping row is refused
  EXPECT_NE(Target->Exec("INSERT INTO booked VALUES (1, '2020-06-01', '2020-07-01')"), QString());
}

// A view that one side has broken (it reads a table dropped since) is left out
// of the comparison, and so is the view of its name on the other side: the
// script neither makes the source's view where the broken one stands, which
// the server refuses, nor drops the changed side's view for the source's
// broken one.
TEST_F(DBComparerWizardTest, AViewBrokenOnOneSideLeavesTheOtherSidesViewOfItsNameAlone) {
  ASSERT_EQ(Target->Exec("CREATE TABLE gone (id INT); CREATE VIEW v AS SELECT id FROM gone; "
                         "CREATE VIEW `w ü` AS SELECT id, a FROM t; DROP TABLE gone"),
            QString());
  ASSERT_EQ(Source->Exec("CREATE TABLE gone (id INT); CREATE VIEW `w ü` AS SELECT id FROM gone; "
                         "DROP TABLE gone"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeAndExpectAlike("t"));
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), "SELECT id FROM `w ü`"), "2\n");
  QString error;
  ClientQuery(Sandbox, Target->Name(), "SELECT * FROM v", &error);
  EXPECT_TRUE(error.contains("invalid table")) << error.toStdString();
}

// A table named as its database: the server writes the view's columns as
// `db`.`db`.`id`, whose second part is the table's name. The script takes
// the database's name away from the view and leaves the table's, so that the
// view of a join of that table with another is made and reads the right
// columns.
TEST_F(DBComparerWizardTest, AViewOfATableNamedAsItsDatabaseKeepsTheTablesName) {
  const QString own = QuoteMySqlIdentifier(Source->Name());
  ASSERT_EQ(Source->Exec(QStringLiteral("CREATE TABLE %1 (id INT, a INT); "
                                        "CREATE TABLE o (id INT, a INT); "
                                        "CREATE VIEW joined AS SELECT %1.id, o.a AS oa, %1.a "
                                        "FROM %1 JOIN o ON %1.id = o.id")
                             .arg(own)),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeAndExpectAlike(own));
  EXPECT_EQ(
      ClientQuery(Sandbox, Target->Name(),
                  QStringLiteral("INSERT INTO %1 VALUES (1, 10); INSERT INTO o VALUES (1, 20); "
                                 "SELECT * FROM joined")
                      .arg(own))
          .toStdString(),
      "1\t20\t10\n");
}

// Routines, triggers and events made under an sql_mode of their own are made
// under it by the script: a name in double quotes (ANSI_QUOTES) reads, and
// || joins texts (PIPES_AS_CONCAT) as it does in the source, in a new
// function, in one whose body changed, and in a function, trigger and event
// of the same text made under the server's mode, where || is OR.
TEST_F(DBComparerWizardTest, RoutinesTriggersAndEventsAreMadeUnderTheirOwnSqlMode) {
  const char *modes = "SET SESSION sql_mode = CONCAT(@@sql_mode, ',PIPES_AS_CONCAT,ANSI_QUOTES'); ";
  ASSERT_EQ(Source->Exec(QString::fromLatin1(modes) +
                         "CREATE FUNCTION joined(a VARCHAR(5), b VARCHAR(5)) RETURNS VARCHAR(10) "
                         "DETERMINISTIC RETURN a || b; "
                         "CREATE FUNCTION \"new one\"() RETURNS VARCHAR(5) RETURN 'n' || 'o'; "
                         "CREATE TRIGGER \"t joins\" BEFORE INSERT ON t FOR EACH ROW "
                         "SET NEW.a = NEW.a || '!'; "
                         "CREATE EVENT \"e joins\" ON SCHEDULE EVERY 1 DAY STARTS "
                         "'2031-01-01 00:00:00' DISABLE DO SET @e = 'a' || 'b'"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE FUNCTION joined(a VARCHAR(5), b VARCHAR(5)) RETURNS VARCHAR(10) "
                         "DETERMINISTIC RETURN CONCAT(b, a); "
                         "CREATE FUNCTION `new one`() RETURNS VARCHAR(5) RETURN 'n' || 'o'; "
                         "CREATE TRIGGER `t joins` BEFORE INSERT ON t FOR EACH ROW "
                         "SET NEW.a = NEW.a || '!'; "
                         "CREATE EVENT `e joins` ON SCHEDULE EVERY 1 DAY STARTS "
                         "'2031-01-01 00:00:00' DISABLE DO SET @e = 'a' || 'b'"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeAndExpectAlike("t"));
  EXPECT_EQ(
      ClientQuery(Sandbox, Target->Name(),
                  "SELECT joined('x', 'y'), `new one`(); INSERT INTO t (id, a) VALUES (7, 'r'); "
                  "SELECT a FROM t WHERE id = 7"),
      "xy\tno\nr!\n");
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = "
                        "DATABASE() AND SQL_MODE LIKE '%PIPES_AS_CONCAT%'"),
            "1\n");
}

// Between two servers whose sessions start under other sql_modes, a function,
// a trigger and an event are made on the changed server under the mode they
// were made under: a backslash in their texts escapes as it does where they
// come from, and compared again they are alike.
TEST_F(DBComparerWizardTest, ProgramsKeepTheirSqlModeOnAServerOfAnotherMode) {
  tessaly::test::PrivateMariaDb &own = NoBackslashEscapesServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  ASSERT_EQ(Source->Exec("CREATE FUNCTION tabbed() RETURNS VARCHAR(5) DETERMINISTIC "
                         "RETURN 'a\\tb'; "
                         "CREATE TRIGGER tt BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 'c\\td'; "
                         "CREATE EVENT et ON SCHEDULE EVERY 1 DAY STARTS '2031-01-01 00:00:00' "
                         "DISABLE DO SET @e = 'e\\tf'"),
            QString());
  ScratchDatabase there(own.Server());
  const auto onOwn = [&](const QString &alias) {
    TMyDatabase *db = Register(alias, there.Name());
    db->SetPort(QString::number(own.Server().Port));
    db->SetPassword(own.Server().Password);
    return db;
  };
  Tgt = onOwn(QStringLiteral("there"));
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  QTemporaryDir dir;
  const QString file = dir.filePath("sync.sql");
  ASSERT_NO_FATAL_FAILURE(ScriptToFile(w, file, true));
  ASSERT_EQ(RunClient(own.Server(), ClientTool("mariadb", "mysql"), {there.Name()}, file),
            QString());
  EXPECT_EQ(ClientQuery(own.Server(), there.Name(),
                        "SELECT HEX(tabbed()); INSERT INTO t (id) VALUES (5); "
                        "SELECT HEX(a) FROM t WHERE id = 5")
                .toStdString(),
            "610962\n630964\n");
  const QString modes = "SELECT SQL_MODE FROM information_schema.EVENTS WHERE EVENT_SCHEMA = "
                        "DATABASE() UNION ALL SELECT SQL_MODE FROM information_schema.ROUTINES "
                        "WHERE ROUTINE_SCHEMA = DATABASE() UNION ALL SELECT SQL_MODE FROM "
                        "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()";
  EXPECT_EQ(ClientQuery(own.Server(), there.Name(), modes).toStdString(),
            ClientQuery(Sandbox, Source->Name(), modes).toStdString());
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  TMyDatabaseComparer comparer;
  comparer.SetSourceDatabase(Register(QStringLiteral("s2"), Source->Name()));
  comparer.SetTargetDatabase(onOwn(QStringLiteral("t2")));
  comparer.SetCompareType(dSource2Target);
  comparer.Compare();
  EXPECT_EQ(comparer.Script()->Text().toStdString(), "");
}

// Options of the engine that the editors have no box for (page compression,
// persistent statistics, Aria's transactional flag) on one side only or with
// other values are a difference; after the script both sides have the same
// options, and a table the script makes has those of its source.
TEST_F(DBComparerWizardTest, TheEnginesOwnTableOptionsAreComparedAndSynchronized) {
  ASSERT_EQ(Source->Exec("CREATE TABLE packed (id INT PRIMARY KEY) PAGE_COMPRESSED=1 "
                         "PAGE_COMPRESSION_LEVEL=6; "
                         "CREATE TABLE stats (id INT PRIMARY KEY) STATS_PERSISTENT=1 "
                         "STATS_SAMPLE_PAGES=25; "
                         "CREATE TABLE bare (id INT PRIMARY KEY); "
                         "CREATE TABLE aria_t (id INT PRIMARY KEY) ENGINE=Aria TRANSACTIONAL=1; "
                         "CREATE TABLE fresh (id INT PRIMARY KEY) PAGE_COMPRESSED=1 "
                         "STATS_AUTO_RECALC=0"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE packed (id INT PRIMARY KEY); "
                         "CREATE TABLE stats (id INT PRIMARY KEY) STATS_PERSISTENT=0 "
                         "STATS_AUTO_RECALC=1; "
                         "CREATE TABLE bare (id INT PRIMARY KEY) PAGE_COMPRESSED=1 "
                         "STATS_PERSISTENT=0; "
                         "CREATE TABLE aria_t (id INT PRIMARY KEY) ENGINE=Aria TRANSACTIONAL=0; "
                         "INSERT INTO packed VALUES (1); INSERT INTO bare VALUES (2)"),
            QString());
  const QString before = Differences(dSource2Target).join(QLatin1Char('\n'));
  for (const char *table : {"packed", "stats", "bare", "aria_t", "fresh"})
    EXPECT_TRUE(before.contains(table)) << table << "\n" << before.toStdString();
  ASSERT_NO_FATAL_FAILURE(SynchronizeAndExpectAlike("packed"));
  for (const char *table : {"stats", "bare", "aria_t", "fresh"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).section('\t', 1).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).section('\t', 1).toStdString());
  }
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT id FROM packed UNION ALL "
                        "SELECT id FROM bare"),
            "1\n2\n");
}

// Table options that the changed side has and the other side has not
// (MyISAM's row format, checksum, key delay, packed keys, row counts, a
// MERGE table's tables and insert method, a connection string) are taken
// away by the script: after it both sides have the same options and the
// rows stay.
TEST_F(DBComparerWizardTest, TableOptionsOnTheChangedSideAloneAreTakenAway) {
  ASSERT_EQ(Source->Exec("CREATE TABLE my_t (id INT PRIMARY KEY, v CHAR(10)) ENGINE=MyISAM; "
                         "CREATE TABLE m1 (id INT) ENGINE=MyISAM; "
                         "CREATE TABLE merged (id INT) ENGINE=MERGE; "
                         "CREATE TABLE connected (id INT) ENGINE=InnoDB; "
                         "CREATE TABLE sized (id INT PRIMARY KEY) ENGINE=MyISAM"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE my_t (id INT PRIMARY KEY, v CHAR(10)) ENGINE=MyISAM "
                         "ROW_FORMAT=FIXED CHECKSUM=1 DELAY_KEY_WRITE=1 PACK_KEYS=1 MIN_ROWS=5 "
                         "MAX_ROWS=1000; "
                         "CREATE TABLE m1 (id INT) ENGINE=MyISAM; "
                         "CREATE TABLE merged (id INT) ENGINE=MERGE UNION=(m1) "
                         "INSERT_METHOD=LAST; "
                         "CREATE TABLE connected (id INT) ENGINE=InnoDB CONNECTION='elsewhere'; "
                         "CREATE TABLE sized (id INT PRIMARY KEY) ENGINE=MyISAM KEY_BLOCK_SIZE=4; "
                         "INSERT INTO my_t VALUES (1, 'one'); INSERT INTO m1 VALUES (2); "
                         "INSERT INTO connected VALUES (3)"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeAndExpectAlike("my_t"));
  for (const char *table : {"merged", "connected", "sized"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).section('\t', 1).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).section('\t', 1).toStdString());
  }
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT v FROM my_t UNION ALL SELECT id FROM m1 UNION ALL "
                        "SELECT id FROM connected"),
            "one\n2\n3\n");
}

// An index the optimizer ignores on one side only is a difference; after
// the script both sides ignore the same indexes.
TEST_F(DBComparerWizardTest, AnIgnoredIndexIsComparedAndSynchronized) {
  ASSERT_EQ(Source->Exec("CREATE TABLE keyed (id INT PRIMARY KEY, a INT, b INT, "
                         "KEY by_a (a) IGNORED, KEY by_b (b))"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE keyed (id INT PRIMARY KEY, a INT, b INT, "
                         "KEY by_a (a), KEY by_b (b) IGNORED)"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeAndExpectAlike("keyed"));
}

// Tables whose engine changes from Aria, which names its page checksum and
// transactional options in every table, to one that has neither, and back:
// after the script each table is as the other side has it, without the old
// engine's options, no difference is left and the rows stay.
TEST_F(DBComparerWizardTest, ATableLeavingAriaLosesAriasOwnOptions) {
  struct Case {
    const char *Name, *Source, *Target;
  };
  const Case cases[] = {
      {"to_inno", "ENGINE=InnoDB", "ENGINE=Aria"},
      {"to_inno_tx", "ENGINE=InnoDB", "ENGINE=Aria TRANSACTIONAL=1"},
      {"to_myisam", "ENGINE=MyISAM", "ENGINE=Aria PAGE_CHECKSUM=1"},
      {"to_aria", "ENGINE=Aria", "ENGINE=MyISAM"},
  };
  QString source, target;
  for (const Case &c : cases) {
    const QString table = QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, a INT) %2; ")
                              .arg(QLatin1String(c.Name));
    source += table.arg(QLatin1String(c.Source));
    target += table.arg(QLatin1String(c.Target)) +
              QStringLiteral("INSERT INTO %1 VALUES (1, 2); ").arg(QLatin1String(c.Name));
  }
  ASSERT_EQ(Source->Exec(source), QString());
  ASSERT_EQ(Target->Exec(target), QString());
  const QString before = Differences(dSource2Target).join(QLatin1Char('\n'));
  for (const Case &c : cases)
    EXPECT_TRUE(before.contains(QLatin1String(c.Name))) << c.Name << "\n" << before.toStdString();
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  for (const Case &c : cases) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(c.Name);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).toStdString());
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                          QStringLiteral("SELECT * FROM ") + QLatin1String(c.Name)),
              "1\t2\n");
  }
}

// A key's own KEY_BLOCK_SIZE on one side only or with another size is a
// difference, also the engine's default size asked for by name (MyISAM's
// 1024, Aria's 8192 for any); after the script both sides have the same keys
// and the rows stay.
TEST_F(DBComparerWizardTest, AKeysBlockSizeIsComparedAndSynchronized) {
  const char *tables[] = {"bigger", "named_default", "aria_k", "inno", "none_wanted", "fresh"};
  ASSERT_EQ(Source->Exec("CREATE TABLE bigger (id INT PRIMARY KEY, a INT, KEY by_a (a) "
                         "KEY_BLOCK_SIZE=2048 COMMENT 'KEY_BLOCK_SIZE=4096') ENGINE=MyISAM; "
                         "CREATE TABLE named_default (id INT PRIMARY KEY, a INT, KEY by_a (a) "
                         "KEY_BLOCK_SIZE=1024) ENGINE=MyISAM; "
                         "CREATE TABLE aria_k (id INT PRIMARY KEY, a INT, KEY by_a (a) "
                         "KEY_BLOCK_SIZE=2048) ENGINE=Aria; "
                         "CREATE TABLE inno (id INT PRIMARY KEY, a INT, KEY by_a (a) "
                         "KEY_BLOCK_SIZE=8); "
                         "CREATE TABLE none_wanted (id INT PRIMARY KEY, a INT, KEY by_a (a)) "
                         "ENGINE=MyISAM; "
                         "CREATE TABLE fresh (id INT PRIMARY KEY, a INT, KEY by_a (a) "
                         "KEY_BLOCK_SIZE=3072) ENGINE=MyISAM"),
            QString());
  ASSERT_EQ(
      Target->Exec("CREATE TABLE bigger (id INT PRIMARY KEY, a INT, KEY by_a (a) "
                   "COMMENT 'KEY_BLOCK_SIZE=4096') ENGINE=MyISAM; "
                   "CREATE TABLE named_default (id INT PRIMARY KEY, a INT, KEY by_a (a)) "
                   "ENGINE=MyISAM; "
                   "CREATE TABLE aria_k (id INT PRIMARY KEY, a INT, KEY by_a (a)) "
                   "ENGINE=Aria; "
                   "CREATE TABLE inno (id INT PRIMARY KEY, a INT, KEY by_a (a) "
                   "KEY_BLOCK_SIZE=4); "
                   "CREATE TABLE none_wanted (id INT PRIMARY KEY, a INT, KEY by_a (a) "
                   "KEY_BLOCK_SIZE=2048) ENGINE=MyISAM; "
                   "INSERT INTO bigger VALUES (1, 1); INSERT INTO named_default VALUES (2, 2); "
                   "INSERT INTO aria_k VALUES (3, 3)"),
      QString());
  const QString before = Differences(dSource2Target).join(QLatin1Char('\n'));
  for (const char *table : tables)
    EXPECT_TRUE(before.contains(QStringLiteral("`%1`").arg(QLatin1String(table))))
        << table << "\n"
        << before.toStdString();
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  for (const char *table : tables) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).toStdString());
  }
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT id FROM bigger UNION ALL SELECT id FROM named_default "
                        "UNION ALL SELECT id FROM aria_k"),
            "1\n2\n3\n");
}

// On a server without backslash escapes, comments that hold a backslash and
// a quote (a procedure's, a function's, a key's, a table's)
// reach the changed database as the other side has them: the script writes
// them in the notation of the session that runs it.
TEST_F(DBComparerWizardTest, CommentsWithABackslashArriveWhereBackslashesAreNoEscapes) {
  tessaly::test::PrivateMariaDb &own = NoBackslashEscapesServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  Sandbox = own.Server();
  Source = std::make_unique<ScratchDatabase>(Sandbox);
  Target = std::make_unique<ScratchDatabase>(Sandbox);
  const char *objects = "CREATE PROCEDURE p() COMMENT %1 SELECT 1; "
                        "CREATE FUNCTION f() RETURNS INT COMMENT %1 RETURN 1; "
                        "CREATE TABLE t (c INT, KEY k (c) COMMENT %1) COMMENT %1";
  const QString wanted = QStringLiteral("C:\\temp it's");
  ASSERT_EQ(Source->Exec(QString::fromLatin1(objects).arg("'C:\\temp it''s'")), QString());
  ASSERT_EQ(Target->Exec(QString::fromLatin1(objects).arg("'before'")), QString());
  Src = Register(QStringLiteral("src_nbe"), Source->Name());
  Tgt = Register(QStringLiteral("tgt_nbe"), Target->Name());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  const QString comments =
      "SELECT routine_comment FROM information_schema.routines WHERE routine_schema = "
      "DATABASE() UNION ALL SELECT index_comment FROM information_schema.statistics WHERE "
      "table_schema = DATABASE() UNION ALL SELECT table_comment FROM information_schema.tables "
      "WHERE table_schema = DATABASE()";
  // the client shows a backslash doubled
  const QString shown = QString(wanted).replace("\\", "\\\\") + QLatin1Char('\n');
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), comments).toStdString(),
            shown.repeated(4).toStdString());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
}

// An event's state is one of three as the server keeps it (enabled,
// disabled, disabled on a replica): events that differ only in it are a
// difference, and after the script each has the state of the other side's,
// also one the script makes.
TEST_F(DBComparerWizardTest, AnEventsStateIsComparedAndKeptByTheScript) {
  const struct {
    const char *name, *source, *target; // target nullptr: only in the source
  } cases[] = {
      {"replica_to_on", "DISABLE ON SLAVE", "ENABLE"},
      {"on_to_replica", "ENABLE", "DISABLE ON SLAVE"},
      {"off_to_replica", "DISABLE", "DISABLE ON SLAVE"},
      {"replica_to_off", "DISABLE ON SLAVE", "DISABLE"},
      {"new_on_replica", "DISABLE ON SLAVE", nullptr},
  };
  const auto event = [](const char *name, const char *state) {
    return QStringLiteral("CREATE EVENT %1 ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' "
                          "%2 DO SELECT 1; ")
        .arg(QLatin1String(name), QLatin1String(state));
  };
  QString source, target;
  for (const auto &c : cases) {
    source += event(c.name, c.source);
    if (c.target)
      target += event(c.name, c.target);
  }
  ASSERT_EQ(Source->Exec(source), QString());
  ASSERT_EQ(Target->Exec(target), QString());
  const QString before = Differences(dSource2Target).join(QLatin1Char('\n'));
  for (const auto &c : cases)
    EXPECT_TRUE(before.contains(QLatin1String(c.name))) << c.name << "\n" << before.toStdString();
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  const QString states = "SELECT EVENT_NAME, STATUS FROM information_schema.EVENTS "
                         "WHERE EVENT_SCHEMA = DATABASE() ORDER BY EVENT_NAME";
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), states).toStdString(),
            ClientQuery(Sandbox, Source->Name(), states).toStdString());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
}

// An event keeps the time zone it was made under: its times are clock times
// of that zone. Two events alike but for their zone differ, and the script
// makes the source's under its own zone, so that it runs at the same moments
// on the other side, also where it is only in the source; where the zone is
// the one the script's session starts under, the script sets none.
TEST_F(DBComparerWizardTest, AnEventsTimeZoneIsComparedAndKeptByTheScript) {
  const auto event = [](const char *name, const char *schedule) {
    return QStringLiteral("CREATE EVENT %1 ON SCHEDULE %2 ON COMPLETION PRESERVE DISABLE DO "
                          "SELECT 1; ")
        .arg(QLatin1String(name), QLatin1String(schedule));
  };
  const char every[] = "EVERY 1 DAY STARTS '2031-06-01 08:00:00' ENDS '2032-01-01 00:00:00'";
  const char once[] = "AT '2033-03-01 12:30:00'";
  ASSERT_EQ(Source->Exec("SET time_zone = '+05:00'; " + event("zoned", every) +
                         event("zoned_once", once) + event("new_zoned", once) +
                         "SET time_zone = DEFAULT; " + event("plain", every)),
            QString());
  ASSERT_EQ(Target->Exec(event("zoned", every) + event("zoned_once", once) + event("plain", every)),
            QString());
  const QString before = Differences(dSource2Target).join(QLatin1Char('\n'));
  for (const char *name : {"`zoned`", "`zoned_once`", "`new_zoned`"})
    EXPECT_TRUE(before.contains(QLatin1String(name))) << name << "\n" << before.toStdString();
  EXPECT_FALSE(before.contains("`plain`")) << before.toStdString();
  QByteArray script;
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile(&script));
  const QString times = "SELECT EVENT_NAME, TIME_ZONE, STARTS, ENDS, EXECUTE_AT FROM "
                        "information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE() ORDER BY "
                        "EVENT_NAME";
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), times).toStdString(),
            ClientQuery(Sandbox, Source->Name(), times).toStdString());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  // each zoned event between its zone and the session's own again
  EXPECT_EQ(script.count("SET SESSION time_zone = '+05:00';"), 3) << script.toStdString();
  EXPECT_EQ(script.count("SET SESSION time_zone = @saved_time_zone;"), 3) << script.toStdString();
}

// MariaDB's sequences are no kind of the comparison, but columns take their
// values from them: a column that takes them from its own database's
// sequence is alike on both sides whatever the databases are called, and
// the script makes the sequences its tables need and the changed database
// lacks, so that each table there takes its values from the sequence of
// its own database; the sequences both sides have stay as they are.
TEST_F(DBComparerWizardTest, ColumnsTakeTheirValuesFromTheSequenceOfTheirOwnDatabase) {
  ASSERT_EQ(Source->Exec("CREATE SEQUENCE seq1 START WITH 100 INCREMENT BY 5 NOCACHE; "
                         "CREATE SEQUENCE `fr``esh` START WITH 7 NOCACHE; "
                         "CREATE SEQUENCE both_s START WITH 3 NOCACHE; "
                         "CREATE TABLE uses_seq (id INT NOT NULL DEFAULT NEXT VALUE FOR seq1 "
                         "PRIMARY KEY, v VARCHAR(5)); "
                         "CREATE TABLE uses_both (id INT NOT NULL DEFAULT NEXT VALUE FOR both_s, "
                         "v INT); "
                         "CREATE TABLE gains (id INT NOT NULL DEFAULT NEXT VALUE FOR `fr``esh`)"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE SEQUENCE only_t; "
                         "CREATE SEQUENCE both_s START WITH 9 INCREMENT BY 2 NOCACHE; "
                         "CREATE TABLE uses_both (id INT NOT NULL DEFAULT NEXT VALUE FOR both_s); "
                         "CREATE TABLE gains (id INT NOT NULL)"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  const auto read = [this](const QString &database, const QString &sql) {
    return ClientQuery(Sandbox, database, sql).replace(database, "<db>").toStdString();
  };
  for (const char *table : {"uses_seq", "uses_both", "gains"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table);
    EXPECT_EQ(read(Target->Name(), create), read(Source->Name(), create));
  }
  const QString sequences = "SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                            "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'SEQUENCE' ORDER BY 1";
  EXPECT_EQ(read(Target->Name(), sequences), "both_s\nfr`esh\nonly_t\nseq1\n");
  const QString next = "INSERT INTO uses_seq (v) VALUES ('a'); INSERT INTO uses_both (v) VALUES "
                       "(1); INSERT INTO gains VALUES (); SELECT id FROM uses_seq UNION ALL "
                       "SELECT id FROM uses_both UNION ALL SELECT id FROM gains";
  EXPECT_EQ(read(Target->Name(), next), "100\n9\n7\n");
}

// Names that are a table, a view or a sequence on one side and another kind
// on the other, a sequence the source's table takes values from whose name
// is a table of the target, and sequences on one side only: the script runs
// through and leaves no difference; each name ends as the kind the source
// has it (a sequence only where a table needs it), and the sequences the
// comparison does not look at are left as they were.
TEST_F(DBComparerWizardTest, ANameOfAnotherKindOnTheChangedSideMakesWayForTheSourcesObject) {
  ASSERT_EQ(
      Source->Exec("CREATE TABLE t_s (id INT PRIMARY KEY, v INT); "
                   "CREATE SEQUENCE s_t START WITH 5 NOCACHE; "
                   "CREATE VIEW v_s AS SELECT 1 AS one; "
                   "CREATE TABLE t_v (id INT); "
                   "CREATE SEQUENCE `needed one` START WITH 40 NOCACHE; "
                   "CREATE TABLE takes (id INT NOT NULL DEFAULT NEXT VALUE FOR `needed one`); "
                   "CREATE SEQUENCE src_only START WITH 3 NOCACHE"),
      QString());
  ASSERT_EQ(Target->Exec("CREATE SEQUENCE t_s START WITH 11 NOCACHE; "
                         "CREATE TABLE s_t (id INT); INSERT INTO s_t VALUES (1); "
                         "CREATE SEQUENCE v_s; "
                         "CREATE VIEW t_v AS SELECT 2 AS two; "
                         "CREATE TABLE `needed one` (id INT); "
                         "CREATE SEQUENCE tgt_only START WITH 8 NOCACHE; "
                         "SELECT NEXT VALUE FOR tgt_only"),
            QString());
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  QTemporaryDir dir;
  const QString file = dir.filePath("sync.sql");
  ASSERT_NO_FATAL_FAILURE(ScriptToFile(w, file, true));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string script = QString::fromUtf8(f.readAll()).toStdString();
  ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file), QString())
      << script;
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  const QString kinds = "SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                        "TABLE_SCHEMA = DATABASE() ORDER BY BINARY TABLE_NAME";
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), kinds).toStdString(),
            "needed one\tSEQUENCE\nt\tBASE TABLE\nt_s\tBASE TABLE\nt_v\tBASE TABLE\n"
            "takes\tBASE TABLE\ntgt_only\tSEQUENCE\nv\tVIEW\nv_s\tVIEW\n")
      << script;
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "INSERT INTO takes VALUES (); SELECT id FROM takes; "
                        "SELECT NEXT VALUE FOR tgt_only")
                .toStdString(),
            "40\n9\n");
}

// Views that read a sequence, as a table or through a call, and that the
// script makes where the sequence is missing: the sequence is made before
// them, as the other database has it, and the views give what it gives.
TEST_F(DBComparerWizardTest, AViewThatReadsASequenceIsMadeAfterTheSequence) {
  ASSERT_EQ(Source->Exec("CREATE SEQUENCE s START WITH 10 NOCACHE; "
                         "CREATE SEQUENCE `s ``2` START WITH 20 NOCACHE; "
                         "CREATE VIEW as_table AS SELECT next_not_cached_value AS n FROM s; "
                         "CREATE VIEW calls AS SELECT NEXTVAL(`s ``2`) AS n"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE `s ``2` (id INT)"), QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  EXPECT_EQ(
      ClientQuery(Sandbox, Target->Name(), "SELECT n FROM as_table UNION ALL SELECT n FROM calls"),
      "10\n20\n");
}

// Triggers, routines and events that take values from a sequence (as their
// author wrote the call, with or without the database's name) and that the
// script makes where the sequence is missing: the sequence is made too, so
// that they run; one of another database is not made.
TEST_F(DBComparerWizardTest, ProgramsThatCallASequenceFindItAfterTheScript) {
  ASSERT_EQ(Source->Exec(
                QStringLiteral("CREATE SEQUENCE s_trig START WITH 5 NOCACHE; "
                               "CREATE SEQUENCE `s ``proc` START WITH 7 NOCACHE; "
                               "CREATE SEQUENCE s_func START WITH 9 NOCACHE; "
                               "CREATE SEQUENCE s_event NOCACHE; CREATE SEQUENCE s_else NOCACHE; "
                               "CREATE TABLE tt (id INT, v INT); "
                               "CREATE TRIGGER tt_v BEFORE INSERT ON tt FOR EACH ROW "
                               "SET NEW.v = NEXT VALUE FOR s_trig; "
                               "CREATE PROCEDURE p() SELECT NEXTVAL(`s ``proc`); "
                               "CREATE FUNCTION f() RETURNS INT RETURN nextval(%1.s_func) + "
                               "IFNULL(LASTVAL(elsewhere.s_else), 0); "
                               "CREATE EVENT ev ON SCHEDULE EVERY 1 DAY DISABLE "
                               "DO SELECT PREVIOUS VALUE FOR s_event")
                    .arg(QuoteMySqlIdentifier(Source->Name()))),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE tt (id INT, v INT)"), QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  const QString sequences = "SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                            "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'SEQUENCE' ORDER BY 1";
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), sequences), "s `proc\ns_event\ns_func\ns_trig\n");
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "INSERT INTO tt (id) VALUES (1); SELECT v FROM tt; CALL p()"),
            "5\n7\n");
}

// The server keeps a trigger's text as it was written: triggers made with
// their database's name, quoted or not, are made by the script in the
// database it runs on.
TEST_F(DBComparerWizardTest, TriggersMadeWithTheirDatabasesNameAreMadeWhereTheScriptRuns) {
  const QString db = Source->Name();
  ASSERT_EQ(Source->Exec(QStringLiteral("CREATE TRIGGER `%1`.`t_quoted` BEFORE INSERT ON `%1`.`t` "
                                        "FOR EACH ROW SET NEW.b = 7; "
                                        "CREATE TRIGGER %1 . t_bare BEFORE UPDATE ON %1.t FOR "
                                        "EACH ROW SET NEW.b = 8")
                             .arg(db)),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  const QString triggers = "SELECT TRIGGER_SCHEMA = DATABASE(), TRIGGER_NAME FROM "
                           "information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA IN ('%1', '%2') "
                           "ORDER BY 1, 2";
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), QString(triggers).arg(db, Target->Name())),
            "0\tt_bare\n0\tt_quoted\n1\tt_bare\n1\tt_quoted\n");
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "INSERT INTO t (id) VALUES (5); SELECT b FROM t "
                        "WHERE id = 5"),
            "7\n");
}

// Programs that name their own database in front of a table run on the
// table of the database the script makes them in; the same name inside a
// text or a comment is data of the program (a message, a statement it
// prepares) and arrives as it was, also in a text that a backslash ends
// under NO_BACKSLASH_ESCAPES. Compared again, the programs are alike.
TEST_F(DBComparerWizardTest, ADatabasesNameInATextOrACommentOfAProgramStaysAsWritten) {
  const QString db = Source->Name();
  const QString q = QStringLiteral("`%1`.").arg(db);
  ASSERT_EQ(Source->Exec(QStringLiteral(
                             "CREATE PROCEDURE named() SELECT CONCAT('%1', COUNT(*)) /* %1t */ "
                             "FROM %1t; "
                             "CREATE FUNCTION told() RETURNS VARCHAR(200) RETURN '-- %1x'; "
                             "CREATE TRIGGER kept BEFORE INSERT ON %1t FOR EACH ROW "
                             "SET NEW.b = LENGTH('%1'); "
                             "CREATE EVENT later ON SCHEDULE EVERY 1 DAY STARTS "
                             "'2031-01-01 00:00:00' DISABLE DO "
                             "INSERT INTO %1t (id, a) VALUES (99, '%1'); "
                             "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'); "
                             "CREATE PROCEDURE pathed() SELECT CONCAT('C:\\', COUNT(*)) FROM %1t")
                             .arg(q)),
            QString());
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  QTemporaryDir dir;
  const QString file = dir.filePath("sync.sql");
  ASSERT_NO_FATAL_FAILURE(ScriptToFile(w, file, true));
  // the client sends the comments in the bodies to the server only when asked
  ASSERT_EQ(
      RunClient(Sandbox, ClientTool("mariadb", "mysql"), {"--comments", Target->Name()}, file),
      QString());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  ASSERT_EQ(Target->Exec("INSERT INTO t (id) VALUES (5)"), QString());
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "CALL named(); SELECT told(); CALL pathed(); SELECT b FROM t WHERE id = 5")
                .toStdString(),
            // the client writes a backslash as two
            (q + "2\n-- " + q + "x\nC:\\\\2\n" + QString::number(q.size()) + "\n").toStdString());
  const QString bodies = QStringLiteral(
      "SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
      "DATABASE() AND ROUTINE_NAME = 'named' UNION ALL SELECT EVENT_DEFINITION FROM "
      "information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE()");
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), bodies).toStdString(),
            QStringLiteral("SELECT CONCAT('%1', COUNT(*)) /* %1t */ FROM t\n"
                           "INSERT INTO t (id, a) VALUES (99, '%1')\n")
                .arg(q)
                .toStdString());
}

// Keys that differ only in the order a column is sorted in, and a table the
// script makes with such a key: both sides end with the same keys.
TEST_F(DBComparerWizardTest, AKeyPartSortedDescendingIsComparedAndMade) {
  ASSERT_EQ(Source->Exec("CREATE TABLE sorted (a INT, b INT, KEY by_a (a DESC, b), "
                         "KEY by_b (b)); "
                         "CREATE TABLE fresh (n INT, UNIQUE KEY by_n (n DESC))"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE sorted (a INT, b INT, KEY by_a (a, b), KEY by_b (b DESC))"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  for (const char *table : {"sorted", "fresh"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).toStdString());
  }
}

// Keys that differ only in the method they were declared with (a BTREE key
// of a MEMORY table, whose engine makes HASH keys unless told, and keys of
// InnoDB), and a new MEMORY table with a BTREE key: the script gives each key
// the method of the other side, and both sides end with the same keys.
TEST_F(DBComparerWizardTest, AKeyKeepsTheMethodItWasDeclaredWith) {
  ASSERT_EQ(
      Source->Exec("CREATE TABLE mem (a INT, b INT, h INT, PRIMARY KEY (a) USING BTREE, "
                   "KEY by_b (b) USING BTREE, KEY by_h (h)) ENGINE=MEMORY; "
                   "CREATE TABLE inno (p INT, q INT, KEY by_p (p) USING BTREE, KEY by_q (q)); "
                   "CREATE TABLE fresh (k INT, KEY by_k (k) USING BTREE) ENGINE=MEMORY"),
      QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE mem (a INT, b INT, h INT, PRIMARY KEY (a), KEY by_b (b), "
                         "KEY by_h (h) USING HASH) ENGINE=MEMORY; "
                         "CREATE TABLE inno (p INT, q INT, KEY by_p (p), KEY by_q (q) USING HASH); "
                         "INSERT INTO mem VALUES (1, 2, 3)"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  for (const char *table : {"mem", "inno", "fresh"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).toStdString());
  }
  const QString methods = "SELECT TABLE_NAME, INDEX_NAME, INDEX_TYPE FROM "
                          "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                          "ORDER BY 1, 2";
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), methods),
            ClientQuery(Sandbox, Source->Name(), methods));
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), "SELECT * FROM mem"), "1\t2\t3\n");
}

// Columns that a foreign key joins and whose type changes, on the key's own
// table and on the table it references (one the server refuses to change
// while the key stands, also when only the referenced column grows): the
// key is dropped before the change and added again after it, and the rows
// stay.
TEST_F(DBComparerWizardTest, AForeignKeyIsMadeAgainAroundAChangeOfItsColumns) {
  ASSERT_EQ(Source->Exec("CREATE TABLE parent (id BIGINT PRIMARY KEY, code VARCHAR(20) NOT NULL, "
                         "UNIQUE KEY by_code (code)); "
                         "CREATE TABLE child (id INT PRIMARY KEY, pid BIGINT, code VARCHAR(10), "
                         "KEY pid (pid), KEY code (code), CONSTRAINT to_parent FOREIGN KEY (pid) "
                         "REFERENCES parent (id) ON DELETE CASCADE, CONSTRAINT to_code FOREIGN KEY "
                         "(code) REFERENCES parent (code))"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE TABLE parent (id INT PRIMARY KEY, code VARCHAR(10) NOT NULL, "
                         "UNIQUE KEY by_code (code)); "
                         "CREATE TABLE child (id INT PRIMARY KEY, pid INT, code VARCHAR(10), "
                         "KEY pid (pid), KEY code (code), CONSTRAINT to_parent FOREIGN KEY (pid) "
                         "REFERENCES parent (id) ON DELETE CASCADE, CONSTRAINT to_code FOREIGN KEY "
                         "(code) REFERENCES parent (code)); "
                         "INSERT INTO parent VALUES (1, 'a'), (2, 'b'); "
                         "INSERT INTO child VALUES (10, 1, 'b'), (11, 2, 'a')"),
            QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  for (const char *table : {"parent", "child"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table);
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), create).toStdString(),
              ClientQuery(Sandbox, Source->Name(), create).toStdString());
  }
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), "SELECT * FROM child ORDER BY id"),
            "10\t1\tb\n11\t2\ta\n");
}

// Tables only the changed side has, one of which references another (that
// comes first in name order), one referencing itself and one a table that
// stays: the script drops them all, and a new table that references one that
// stays is made with its key.
TEST_F(DBComparerWizardTest, TablesThatReferenceEachOtherAreDropped) {
  ASSERT_EQ(Source->Exec("CREATE TABLE kept (id INT PRIMARY KEY); "
                         "CREATE TABLE fresh (id INT PRIMARY KEY, kid INT, CONSTRAINT to_kept "
                         "FOREIGN KEY (kid) REFERENCES kept (id))"),
            QString());
  ASSERT_EQ(
      Target->Exec("CREATE TABLE kept (id INT PRIMARY KEY); "
                   "CREATE TABLE a_parent (id INT PRIMARY KEY); "
                   "CREATE TABLE z_child (id INT PRIMARY KEY, pid INT, "
                   "FOREIGN KEY (pid) REFERENCES a_parent (id)); "
                   "CREATE TABLE m_tree (id INT PRIMARY KEY, up INT, "
                   "FOREIGN KEY (up) REFERENCES m_tree (id)); "
                   "CREATE TABLE m_uses (id INT, kid INT, FOREIGN KEY (kid) REFERENCES kept (id)); "
                   "INSERT INTO kept VALUES (1); INSERT INTO a_parent VALUES (1); "
                   "INSERT INTO z_child VALUES (1, 1); INSERT INTO m_tree VALUES (1, NULL), "
                   "(2, 1); INSERT INTO m_uses VALUES (1, 1)"),
      QString());
  ASSERT_NO_FATAL_FAILURE(SynchronizeTargetByFile());
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  const QString tables = "SELECT table_name FROM information_schema.tables WHERE "
                         "table_schema = DATABASE() ORDER BY 1";
  // t and v are the fixture's own
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), tables), "fresh\nkept\nt\nv\n");
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT constraint_name, referenced_table_name FROM "
                        "information_schema.referential_constraints WHERE "
                        "constraint_schema = DATABASE()"),
            "to_kept\tkept\n");
}

TEST_F(DBComparerWizardTest, PropertiesSwitchedOffOnTheOptionsPageDoNotCountButTheBodyDoes) {
  // a procedure that differs in its definer, its comment and its body, one
  // that differs only in its comment, and a table whose index differs only
  // in its comment and key block size
  ASSERT_EQ(Source->Exec("CREATE DEFINER='nobody_a'@'%' PROCEDURE p() COMMENT 'new' "
                         "SELECT 2; CREATE PROCEDURE q() COMMENT 'mine' SELECT 1; "
                         "CREATE TABLE k (id INT, KEY ki (id) COMMENT 'fast')"),
            QString());
  ASSERT_EQ(Target->Exec("CREATE DEFINER='nobody_b'@'%' PROCEDURE p() COMMENT 'old' "
                         "SELECT 1; CREATE PROCEDURE q() COMMENT 'yours' SELECT 1; "
                         "CREATE TABLE k (id INT, KEY ki (id))"),
            QString());
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  bool shown = false;
  OnOptions = [&](TfmDBComparer *wizard) {
    QTreeWidgetItem *definer = OptionItem(wizard, "Procedures", "Definer");
    QTreeWidgetItem *comment = OptionItem(wizard, "Procedures", "Comment");
    QTreeWidgetItem *indexComment = OptionItem(wizard, "Indices", "Comment");
    ASSERT_TRUE(definer && comment && indexComment);
    for (QTreeWidgetItem *item : {definer, comment, indexComment}) {
      EXPECT_EQ(item->checkState(0), Qt::Checked);
      item->setCheckState(0, Qt::Unchecked);
    }
    // accounts are off as the comparer has them
    ASSERT_NE(OptionItem(wizard, "Users", ""), nullptr);
    EXPECT_EQ(OptionItem(wizard, "Users", "")->checkState(0), Qt::Unchecked);
    // the index kind sits under the tables
    ASSERT_NE(OptionItem(wizard, "Indices", "")->parent(), nullptr);
    wizard->tvOptions()->expandAll();
    shown = SaveScreenshots(wizard, "compare-3b-options");
  };
  ToFilePage(w, false);
  EXPECT_TRUE(shown);
  QTemporaryDir dir;
  const QString file = dir.filePath("sync.sql");
  w->DestinationFrame()->rbFile()->click();
  w->DestinationFrame()->SetFileName(file);
  const int utf8 = w->DestinationFrame()->cbFileCharset()->findText("UTF-8", Qt::MatchContains);
  ASSERT_GE(utf8, 0);
  w->DestinationFrame()->cbFileCharset()->setCurrentIndex(utf8);
  Next(w);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString script = QString::fromUtf8(f.readAll());
  // p's body changed: made again; q and the index differ only where the
  // switches are off: left alone
  EXPECT_TRUE(script.contains("DROP PROCEDURE IF EXISTS `p`;")) << script.toStdString();
  EXPECT_TRUE(script.contains("SELECT 2")) << script.toStdString();
  EXPECT_FALSE(script.contains("`q`")) << script.toStdString();
  EXPECT_FALSE(script.contains("`k`")) << script.toStdString();
  ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file), QString());
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT ROUTINE_DEFINITION, ROUTINE_COMMENT FROM "
                        "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() AND "
                        "ROUTINE_NAME = 'p'"),
            "SELECT 2\tnew\n");
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        "SELECT ROUTINE_COMMENT FROM information_schema.ROUTINES WHERE "
                        "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = 'q'"),
            "yours\n");

  // the switches go into a template and come back from it
  const QString saved = dir.filePath("options.cmt");
  w->SaveTemplate(saved);
  w->Free();
  w = ShowDatabaseComparer(Src);
  EXPECT_TRUE(w->CompareOptions()->GetItem(otProcedureList)->GetItemByIndex(piDefiner)->Enabled());
  w->LoadTemplate(saved);
  ASSERT_NE(OptionItem(w, "Procedures", "Definer"), nullptr);
  EXPECT_EQ(OptionItem(w, "Procedures", "Definer")->checkState(0), Qt::Unchecked);
  EXPECT_EQ(OptionItem(w, "Procedures", "Definition")->checkState(0), Qt::Checked);
  EXPECT_FALSE(w->CompareOptions()->GetItem(otIndexList)->GetItemByIndex(piComment)->Enabled());
  w->Free();
}

// The options page's boxes show in either skin, ticked or not, on a plain
// row and on the selected row with the keyboard's focus: each box's edge
// stands out from its face and from the row around it.
TEST_F(DBComparerWizardTest, TheOptionsBoxesShowInEitherSkin) {
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  bool measured = false;
  OnOptions = [&](TfmDBComparer *wizard) {
    QTreeWidgetItem *users = OptionItem(wizard, "Users", "");
    QTreeWidgetItem *tables = OptionItem(wizard, "Tables", "");
    ASSERT_TRUE(users && tables);
    ASSERT_EQ(users->checkState(0), Qt::Unchecked);
    ASSERT_EQ(tables->checkState(0), Qt::Checked);
    QTreeWidget *tree = wizard->tvOptions();
    for (const char *skin : {"Dark", "Light"}) {
      TSkinController::Instance()->SetSkinName(QLatin1String(skin));
      Process();
      for (QTreeWidgetItem *current : {users, tables}) {
        tree->setFocus(Qt::TabFocusReason);
        tree->setCurrentItem(current);
        Process();
        const QImage picture = tree->viewport()->grab().toImage();
        for (QTreeWidgetItem *item : {users, tables}) {
          SCOPED_TRACE(QStringLiteral("%1, %2 %3, current %4")
                           .arg(QLatin1String(skin), item->text(0),
                                item->checkState(0) == Qt::Checked ? "ticked" : "not ticked",
                                current->text(0))
                           .toStdString());
          const TCheckBoxLook look = CheckBoxLook(picture, tree, tree->indexFromItem(item));
          EXPECT_GE(look.EdgeOnFace(), 3.0)
              << look.Edge.name().toStdString() << " on " << look.Face.name().toStdString();
          EXPECT_GE(look.EdgeOnRow(), 3.0)
              << look.Edge.name().toStdString() << " on " << look.Row.name().toStdString();
        }
        Shoot(wizard, QStringLiteral("compare-options-boxes-%1").arg(QLatin1String(skin)));
      }
    }
    measured = true;
  };
  ToFilePage(w, false);
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
  EXPECT_TRUE(measured);
  w->Free();
}

// "Field Order" under the columns on the options page: on, as the wizard
// opens, the script moves the changed database's columns into the other's
// order; switched off, the columns stay where they are and only the change
// of a column is written.
TEST_F(DBComparerWizardTest, TheColumnOrderIsSynchronizedOnlyWithFieldOrderOn) {
  struct Case {
    bool On;
    const char *Columns; // of the changed table afterwards, in order
    std::vector<const char *> Contains, NotContains;
  };
  const Case cases[] = {
      {true, "c\tint\na\tint\nb\tbigint\n", {"FIRST", "MODIFY COLUMN `b` BIGINT"}, {}},
      {false,
       "a\tint\nb\tbigint\nc\tint\n",
       {"MODIFY COLUMN `b` BIGINT(20) NULL DEFAULT NULL;"},
       {"FIRST", "AFTER", "MODIFY COLUMN `c`"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.On ? "on" : "off");
    ASSERT_EQ(Source->Exec("DROP TABLE IF EXISTS o; CREATE TABLE o (c INT, a INT, b BIGINT)"),
              QString());
    ASSERT_EQ(Target->Exec("DROP TABLE IF EXISTS o; CREATE TABLE o (a INT, b INT, c INT)"),
              QString());
    OnOptions = [&](TfmDBComparer *wizard) {
      QTreeWidgetItem *order = OptionItem(wizard, "Fields", "Field Order");
      ASSERT_NE(order, nullptr);
      EXPECT_EQ(order->checkState(0), Qt::Checked);
      if (!c.On)
        order->setCheckState(0, Qt::Unchecked);
      wizard->tvOptions()->expandAll();
      wizard->tvOptions()->scrollToItem(order, QAbstractItemView::PositionAtCenter);
      EXPECT_TRUE(SaveScreenshots(wizard, "compare-3c-field-order"));
    };
    TfmDBComparer *w = ShowDatabaseComparer(Src);
    QTemporaryDir dir;
    const QString file = dir.filePath("sync.sql");
    ASSERT_NO_FATAL_FAILURE(ScriptToFile(w, file, true));
    w->Free();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // the statements of the table o
    QString script;
    for (const QString &statement : QString::fromUtf8(f.readAll()).split(QStringLiteral(";\r\n")))
      if (statement.contains(QStringLiteral("`o`")))
        script += statement + QStringLiteral(";\n");
    EXPECT_TRUE(script.contains(QStringLiteral("ALTER TABLE `o`"))) << script.toStdString();
    for (const char *want : c.Contains)
      EXPECT_TRUE(script.contains(QString::fromUtf8(want))) << want << "\n" << script.toStdString();
    for (const char *never : c.NotContains)
      EXPECT_FALSE(script.contains(QString::fromUtf8(never))) << never << "\n"
                                                              << script.toStdString();
    ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file),
              QString());
    EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                          "SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS WHERE "
                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'o' ORDER BY "
                          "ORDINAL_POSITION")
                  .toStdString(),
              c.Columns);
  }
}

// A template whose exclude list count disagrees with the names there,
// opened with Load Template: the names there are excluded and the kind's
// section is named once; the template the wizard saved opens without a word.
TEST_F(DBComparerWizardTest, ADamagedExcludeCountIsToldAndTheNamesThereAreExcluded) {
  const QString section = "Tables Compare Options";
  OnOptions = [](TfmDBComparer *wizard) {
    QTreeWidgetItem *definer = OptionItem(wizard, "Procedures", "Definer");
    ASSERT_NE(definer, nullptr);
    definer->setCheckState(0, Qt::Unchecked);
  };
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  ToFilePage(w, true);
  QTemporaryDir dir;
  const QString first = dir.filePath("first.cmt");
  w->SaveTemplate(first);
  w->Free();
  Process();
  {
    // Two names excluded, as the options kept in the registry may have them.
    TMemIniFile ini(first);
    ASSERT_TRUE(ini.ValueExists(section, "Item_Count"));
    ini.WriteInteger(section, "Item_Count", 2);
    ini.WriteString(section, "Item_0", "extra");
    ini.WriteString(section, "Item_1", "gone");
    ini.UpdateFile();
  }
  w = ShowDatabaseComparer(Src);
  Process();
  EXPECT_EQ(LoadTemplateAsUser(w, first), QStringList());
  const QString saved = dir.filePath("saved.cmt");
  w->SaveTemplate(saved);
  w->Free();
  Process();
  const QStringList both{"extra", "gone"};
  for (const TCountCase &c : TwoItemCountCases()) {
    SCOPED_TRACE(c.Count);
    const QString file = CopyWithCount(saved, section, "Item_Count", c.Count);
    ASSERT_FALSE(file.isEmpty());
    w = ShowDatabaseComparer(Src);
    Process();
    EXPECT_EQ(LoadTemplateAsUser(w, file), DamagedTemplateMessages(file, c.Damaged, {section}));
    const TStringList *excluded = w->CompareOptions()->GetItem(otTableList)->ExcludeAlways();
    QStringList names;
    for (int i = 0; i < excluded->Count(); ++i)
      names << excluded->Get(i);
    EXPECT_EQ(names, both.mid(0, c.Loaded));
    // The Definer switch of the same template is read all the same.
    ASSERT_NE(OptionItem(w, "Procedures", "Definer"), nullptr);
    EXPECT_EQ(OptionItem(w, "Procedures", "Definer")->checkState(0), Qt::Unchecked);
    w->Free();
    Process();
  }
}

TEST_F(DBComparerWizardTest, TheScriptWindowGetsATemporaryFileBoundToTheChangedDatabase) {
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  ToFilePage(w, false);
  EXPECT_TRUE(w->laInfo()->text().endsWith("Script is executed on database: tgt"));
  EXPECT_TRUE(w->DestinationFrame()->LoadToScript());
  Next(w);
  // the changed database is not connected: the wizard offers to connect it
  ASSERT_FALSE(Tgt->Active());
  QStringList questions;
  SetDialogRunHook([&questions](QDialog *dialog) {
    QString text;
    for (QLabel *label : dialog->findChildren<QLabel *>())
      text += label->text();
    questions << text;
    QMetaObject::invokeMethod(dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
  });
  RunAndWait(w);
  SetDialogRunHook(nullptr);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains(QStringLiteral("The database '%1' is not active. Do you wish "
                                                   "to connect to this database right now?")
                                        .arg(Target->Name())))
      << questions[0].toStdString();
  EXPECT_TRUE(Tgt->Active());
  const QList<TfmBaseSQLScript *> scripts = LoadedScriptWindows();
  ASSERT_EQ(scripts.size(), 1);
  EXPECT_EQ(scripts[0]->InternalFileName(), w->ScriptFileName());
  EXPECT_TRUE(scripts[0]->Modified());
  EXPECT_EQ(scripts[0]->ManagerDatabase(), Tgt);
  const QString text = scripts[0]->smmEdit()->text();
  EXPECT_TRUE(text.contains("DROP TABLE IF EXISTS `extra`;")) << text.toStdString();
  EXPECT_TRUE(text.contains("CREATE ALGORITHM")) << text.toStdString();
}

// "Database default" with the script window: the temporary file is in the
// set of the wizard's database (latin1 here), the window reads it in that
// set, and the script run from the window makes the accented names,
// comments, defaults and view bodies on the other side as they are.
TEST_F(DBComparerWizardTest, TheScriptWindowsScriptInALatin1DatabasesSetRunsWithItsAccents) {
  ASSERT_EQ(Source->Exec("ALTER DATABASE CHARACTER SET latin1"), QString());
  ASSERT_EQ(Source->Exec(QStringLiteral("CREATE TABLE `made \u00e9` (a VARCHAR(9) DEFAULT "
                                        "'fa\u00e7ade' COMMENT 'cr\u00e8me') COMMENT "
                                        "'Gr\u00fc\u00dfe'; CREATE VIEW `seen` AS SELECT "
                                        "'n\u00e9' AS `\u00e0`")),
            QString());
  Src = Register(QStringLiteral("latin src"), Source->Name());
  ASSERT_TRUE(Tgt->Connect());
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  ASSERT_NO_FATAL_FAILURE(ToFilePage(w, false));
  ASSERT_TRUE(w->DestinationFrame()->LoadToScript());
  ASSERT_EQ(w->DestinationFrame()->cbFileCharset()->currentText(), "Database default");
  Next(w);
  QStringList shown;
  SetDialogRunHook([&shown](QDialog *dialog) {
    QString text;
    for (QLabel *label : dialog->findChildren<QLabel *>())
      text += label->text();
    shown << text;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
  });
  struct Unhook {
    ~Unhook() { SetDialogRunHook(nullptr); }
  } unhook;
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  QFile f(w->ScriptFileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("`made \xE9`")); // latin1 bytes
  const QList<TfmBaseSQLScript *> scripts = LoadedScriptWindows();
  ASSERT_EQ(scripts.size(), 1);
  TfmBaseSQLScript *script = scripts[0];
  EXPECT_TRUE(script->smmEdit()->text().contains(QStringLiteral("`made \u00e9`")));
  QStringList said;
  script->OnAsk = [&said](const QString &text, QMessageBox::StandardButtons) {
    said << text;
    return QMessageBox::Ok;
  };
  script->Action(QStringLiteral("aExecute"))->trigger();
  ASSERT_TRUE(QTest::qWaitFor([script] { return !script->ScriptExecuting(); }, 60000));
  Process();
  EXPECT_EQ(shown, QStringList());
  EXPECT_EQ(said, QStringList{"Done"});
  EXPECT_EQ(Differences(dSource2Target), QStringList());
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(),
                        QStringLiteral("SELECT table_comment, column_comment, column_default FROM "
                                       "information_schema.tables JOIN information_schema.columns "
                                       "USING (table_schema, table_name) WHERE table_schema = "
                                       "DATABASE() AND table_name = 'made \u00e9'"))
                .toStdString(),
            "Gr\u00fc\u00dfe\tcr\u00e8me\t'fa\u00e7ade'\n");
  EXPECT_EQ(ClientQuery(Sandbox, Target->Name(), "SELECT * FROM `seen`").toStdString(),
            "n\u00e9\n");
}

TEST_F(DBComparerWizardTest, AStopLogsInterruptedByUserAndOpensNothing) {
  QString many;
  for (int i = 0; i < 150; ++i)
    many += QStringLiteral("CREATE TABLE m%1 (id INT PRIMARY KEY, v%1 INT); ").arg(i);
  ASSERT_EQ(Source->Exec(many), QString());
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  ToFilePage(w, false);
  Next(w);
  Dialogs.Answers = {mrYes};
  w->aReady()->trigger();
  w->aStop()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 120000));
  Process();
  EXPECT_EQ(w->ProgressFrame()->Status(), "Interrupted by user!")
      << w->ProgressFrame()->LogText().toStdString();
  EXPECT_FALSE(w->ProgressFrame()->LogText().contains("Completed with error"));
  EXPECT_TRUE(ScriptWindows().isEmpty());
}

TEST_F(DBComparerWizardTest, TemplatesKeepTheChoicesAndStopAtAnUnknownHost) {
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  ToFilePage(w, true);
  w->DestinationFrame()->rbFile()->click();
  QTemporaryDir dir;
  w->DestinationFrame()->SetFileName(dir.filePath("out.sql"));
  const QString file = dir.filePath("t.cmt");
  w->SaveTemplate(file);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList keys;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.contains('='))
      keys << QString::fromUtf8(line.left(line.indexOf('=')));
  EXPECT_EQ(keys.join(",").toStdString(), "SourceDatabase,TargetHost,SourceHost,TargetDatabase,"
                                          "SourceToTarget,ScriptOptions,FileName,FileCharset");
  f.close();

  // a fresh wizard on the other database reads the choices back
  TfmDBComparer *other = ShowDatabaseComparer(Tgt);
  Process();
  ASSERT_EQ(other->SourceDatabase(), Tgt);
  other->LoadTemplate(file);
  EXPECT_EQ(other->SourceDatabase(), Src);
  EXPECT_EQ(other->TargetDatabase(), Tgt);
  EXPECT_TRUE(other->raSourceToTarget()->isChecked());
  EXPECT_FALSE(other->DestinationFrame()->LoadToScript());
  EXPECT_EQ(other->DestinationFrame()->FileName(), dir.filePath("out.sql"));

  // an unregistered target host stops the loading; what came before stays
  TMemIniFile edit(file);
  edit.WriteString("General", "TargetHost", "nowhere:1");
  edit.WriteBool("General", "SourceToTarget", false);
  edit.UpdateFile();
  TfmDBComparer *third = ShowDatabaseComparer(Tgt);
  Process();
  third->raSourceToTarget()->setChecked(true);
  try {
    third->LoadTemplate(file);
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Unknown host name 'nowhere:1' in the template file.");
  }
  EXPECT_EQ(third->SourceDatabase(), Src);
  EXPECT_TRUE(third->raSourceToTarget()->isChecked()); // read after the host: never reached
  try {
    third->LoadTemplate(dir.filePath("missing.cmt"));
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(),
              "Could not find the template file " + dir.filePath("missing.cmt") + "!");
  }
}

// Start-up binds the compare texts into the class factory and the engine;
// each comparison thread installs the factory's class again, whatever was
// installed in between.
TEST_F(DBComparerWizardTest, StartUpAndEachComparisonThreadInstallTheFactorysCompareTexts) {
  const QMetaObject *mine = &TMyCompareConsts::staticMetaObject;
  const QMetaObject *base = &TBaseCompareConsts::staticMetaObject;
  Factory->ComparerConstsClass = nullptr;
  EXPECT_THROW(Factory->GetComparerConstsClass(), EClassFactoryError);
  SetCompareInfoProviders(base);
  RegisterCompareWindows();
  EXPECT_EQ(Factory->GetComparerConstsClass(), mine);
  EXPECT_EQ(CompareInfoProvidersClass(), mine);
  SetCompareInfoProviders(base);
  ASSERT_EQ(CompareInfoProvidersClass(), base);
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  Process();
  {
    TMyCompDatabasesThread thread(w, w->ProgressFrame());
    EXPECT_EQ(CompareInfoProvidersClass(), mine);
  }
  UnregisterCompareWindows();
  EXPECT_THROW(Factory->GetComparerConstsClass(), EClassFactoryError);
}

// Triggers of one table, time and event run in their order, and the order
// decides the row: the script gives the changed database the order of the
// other, whether two triggers are only in another order, one of them is made
// again or one is new between the others.
TEST_F(DBComparerWizardTest, TriggersOfOneTableAndEventRunInTheOtherDatabasesOrder) {
  const auto triggers = [](const char *table, std::initializer_list<const char *> parts) {
    QString sql = QStringLiteral("CREATE TABLE %1 (x INT); ").arg(QLatin1String(table));
    for (const char *part : parts)
      sql += QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW SET NEW.x = %3; ")
                 .arg(QString::fromLatin1(part).section(u' ', 0, 0), QLatin1String(table),
                      QString::fromLatin1(part).section(u' ', 1));
    return sql;
  };
  ASSERT_EQ(Source->Exec(triggers("ord", {"oa NEW.x + 1", "ob NEW.x * 10"}) +
                         triggers("chg", {"ca NEW.x + 1", "cb NEW.x * 10", "cc NEW.x - 3"}) +
                         triggers("mid", {"ma NEW.x + 1", "mb NEW.x * 10", "mc NEW.x - 3"})),
            QString());
  ASSERT_EQ(Target->Exec(triggers("ord", {"ob NEW.x * 10", "oa NEW.x + 1"}) +
                         triggers("chg", {"ca NEW.x + 2", "cb NEW.x * 10", "cc NEW.x - 3"}) +
                         triggers("mid", {"ma NEW.x + 1", "mc NEW.x - 3"})),
            QString());
  const auto state = [this](const QString &database) {
    return ClientQuery(Sandbox, database,
                       "INSERT INTO ord VALUES (1); INSERT INTO chg VALUES (1); "
                       "INSERT INTO mid VALUES (1); "
                       "SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME, ACTION_ORDER FROM "
                       "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                       "ORDER BY 1, 3; "
                       "SELECT 'ord', x FROM ord UNION ALL SELECT 'chg', x FROM chg "
                       "UNION ALL SELECT 'mid', x FROM mid; "
                       "DELETE FROM ord; DELETE FROM chg; DELETE FROM mid")
        .toStdString();
  };
  const std::string wanted = state(Source->Name());
  ASSERT_EQ(wanted, "chg\tca\t1\nchg\tcb\t2\nchg\tcc\t3\nmid\tma\t1\nmid\tmb\t2\n"
                    "mid\tmc\t3\nord\toa\t1\nord\tob\t2\nord\t20\nchg\t17\nmid\t17\n");
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  QTemporaryDir dir;
  const QString file = dir.filePath("sync.sql");
  ASSERT_NO_FATAL_FAILURE(ScriptToFile(w, file, false));
  ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file), QString());
  QFile script(file);
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  EXPECT_EQ(state(Target->Name()), wanted) << script.readAll().toStdString();
  EXPECT_EQ(Differences(dSource2Target), QStringList());
}

// Triggers made again go last, so those that already run in the wanted
// order from the first one on stay; only the rest is made again.
TEST_F(DBComparerWizardTest, TriggersAlreadyInTheWantedOrderFromTheFirstOnStay) {
  const struct {
    const char *table;
    std::vector<const char *> wanted, changed; // "name expression" in running order
    std::vector<const char *> madeAgain;
  } cases[] = {
      {"two", {"ta NEW.x + 1", "tb NEW.x * 10"}, {"tb NEW.x * 10", "ta NEW.x + 1"}, {"tb"}},
      {"three",
       {"hb NEW.x * 10", "hc NEW.x - 3", "ha NEW.x + 1"},
       {"ha NEW.x + 1", "hb NEW.x * 10", "hc NEW.x - 3"},
       {"ha"}},
      {"back",
       {"bc NEW.x - 3", "ba NEW.x + 1", "bb NEW.x * 10"},
       {"ba NEW.x + 1", "bb NEW.x * 10", "bc NEW.x - 3"},
       {"ba", "bb"}},
  };
  const auto triggers = [](const char *table, const std::vector<const char *> &parts) {
    QString sql = QStringLiteral("CREATE TABLE %1 (x INT); ").arg(QLatin1String(table));
    for (const char *part : parts)
      sql += QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW SET NEW.x = %3; ")
                 .arg(QString::fromLatin1(part).section(u' ', 0, 0), QLatin1String(table),
                      QString::fromLatin1(part).section(u' ', 1));
    return sql;
  };
  QString wantedSql, changedSql, rows;
  for (const auto &c : cases) {
    wantedSql += triggers(c.table, c.wanted);
    changedSql += triggers(c.table, c.changed);
    rows += QStringLiteral("INSERT INTO %1 VALUES (1); SELECT '%1', x FROM %1; DELETE FROM %1; ")
                .arg(QLatin1String(c.table));
  }
  ASSERT_EQ(Source->Exec(wantedSql), QString());
  ASSERT_EQ(Target->Exec(changedSql), QString());
  const auto state = [&](const QString &database) {
    return ClientQuery(Sandbox, database,
                       rows + "SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME, ACTION_ORDER FROM "
                              "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                              "ORDER BY 1, 3")
        .toStdString();
  };
  const std::string wanted = state(Source->Name());
  ASSERT_EQ(wanted, "two\t20\nthree\t8\nback\t-10\nback\tbc\t1\nback\tba\t2\nback\tbb\t3\n"
                    "three\thb\t1\nthree\thc\t2\nthree\tha\t3\ntwo\tta\t1\ntwo\ttb\t2\n");
  TfmDBComparer *w = ShowDatabaseComparer(Src);
  QTemporaryDir dir;
  const QString file = dir.filePath("sync.sql");
  ASSERT_NO_FATAL_FAILURE(ScriptToFile(w, file, false));
  QFile script(file);
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(script.readAll());
  QStringList dropped, made, madeAgain;
  static const QRegularExpression drop(QStringLiteral("DROP TRIGGER[^;]*?`?(\\w+)`?\\s*;"));
  static const QRegularExpression create(QStringLiteral("CREATE[^;]*?TRIGGER\\s+`?(\\w+)`?"));
  for (auto m = drop.globalMatch(text); m.hasNext();)
    dropped << m.next().captured(1);
  for (auto m = create.globalMatch(text); m.hasNext();)
    made << m.next().captured(1);
  for (const auto &c : cases)
    for (const char *name : c.madeAgain)
      madeAgain << QLatin1String(name);
  std::sort(dropped.begin(), dropped.end());
  std::sort(made.begin(), made.end());
  std::sort(madeAgain.begin(), madeAgain.end());
  EXPECT_EQ(dropped, madeAgain) << text.toStdString();
  EXPECT_EQ(made, madeAgain) << text.toStdString();
  ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file), QString());
  EXPECT_EQ(state(Target->Name()), wanted) << text.toStdString();
  EXPECT_EQ(Differences(dSource2Target), QStringList());
}

TEST_F(DBComparerWizardTest, TheMainCommandOpensTheWizardForTheDatabase) {
  RegisterCompareWindows();
  ASSERT_TRUE(MainEntryPoints().CompareDatabases);
  MainEntryPoints().CompareDatabases(Tgt);
  Process();
  TfmDBComparer *found = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *c = qobject_cast<TfmDBComparer *>(w); c && c->isVisible())
      found = c;
  UnregisterCompareWindows();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->SourceDatabase(), Tgt);
  EXPECT_FALSE(MainEntryPoints().CompareDatabases);
}

} // namespace
