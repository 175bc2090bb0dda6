#include "sqlwindows/MySQLScriptF.h"
#include "sqlwindows/BaseSQLScriptThreads.h"
#include "sqlwindows/ScriptTreeModel.h"

#include "appcore/MyServer.h"
#include "appcore/ToolOptions.h"
#include "frames/EditFm.h"
#include "shell/OkCancelFr.h"
#include "frames/controls/krDualList.h"
#include "frames/FrameExplorerLinks.h"
#include "sqlwindows/BaseAfterExecScriptF.h"
#include "sqlwindows/ShowSQLF.h"
#include "editor/BaseSelectCodePageF.h"
#include "editor/SQLUniMemo.h"
#include "editor/SQLUniSynLexer.h"
#include "appcore/GlobalDm.h"
#include "foundation/storage/Charsets.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/StatusBar.h"
#include "shell/WaitingFm.h"
#include "platform/ui/TreeList.h"
#include "metadata/MySQLMeta.h"
#include "platform/ui/BarManager.h"
#include "metadata/MySQLParser.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowShots.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <utility>

using namespace tessaly::test;

namespace {

struct Window {
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TMyDatabase *db = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  TfmMySQLScript *w = new TfmMySQLScript;
  QStringList asked;
  QMessageBox::StandardButton answer = QMessageBox::Ok;

  Window() {
    w->AfterConstruction();
    w->OnAsk = [this](const QString &text, QMessageBox::StandardButtons) {
      asked << text;
      return answer;
    };
  }
  Window(const MySqlServer &server, const QString &name) : Window() {
    PointAtSandbox(db, server, name);
    w->SetManagerDatabase(db);
  }
  ~Window() {
    delete w;
    if (db && db->Active())
      db->Disconnect();
  }
  // Shown at the size the user first sees it, and active.
  bool Shown() {
    w->resize(900, 600);
    w->show();
    return QTest::qWaitForWindowActive(w);
  }
  void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Runs an action and waits for the run to end.
  void Run(const char *action) {
    w->Action(QString::fromLatin1(action))->trigger();
    WaitForRun();
  }
  void WaitForRun() {
    QElapsedTimer t;
    t.start();
    while (w->ScriptExecuting() && t.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(w->ScriptExecuting());
  }
  QString Status() const { return w->StatusText(); }
};

// Holds the parser's begin and end notices back from the window until
// Release, as a loaded machine delivers a parse started with a run after the
// run's own end.
struct HeldParseNotices : QObject {
  QWidget *window;
  QList<int> held;
  explicit HeldParseNotices(QWidget *w) : window(w) { window->installEventFilter(this); }
  ~HeldParseNotices() override { window->removeEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != window || event->type() != TScriptThreadEvent::EventType())
      return false;
    const int code = static_cast<TScriptThreadEvent *>(event)->Code();
    if (code != snParseBegin && code != snParseEnd)
      return false;
    held << code;
    return true;
  }
  // Hands the held notices to the window in the order they came; false when
  // the parse had not ended.
  bool Release() {
    window->removeEventFilter(this);
    for (int code : std::exchange(held, {})) {
      TScriptThreadEvent notice(code);
      QCoreApplication::sendEvent(window, &notice);
      if (code == snParseEnd)
        return true;
    }
    return false;
  }
};

QString Values(const MySqlServer &server, const QString &db) {
  return ClientQuery(server, db, QStringLiteral("SELECT a FROM t ORDER BY a"))
      .replace(u'\n', u' ')
      .trimmed();
}

// Where the database's sessions take a backslash as a character of its own,
// a literal that ends in one ends there, and the statements after it run
// each on its own; so also when the window's database connects after the
// text was parsed.
TEST(ScriptWindow, StatementsEndWhereASessionWithoutBackslashEscapesEndsThem) {
  static PrivateMariaDb own({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  const MySqlServer &server = own.Server();
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a VARCHAR(10))")), QString());
  for (bool connectedFirst : {true, false}) {
    ASSERT_EQ(scratch.Exec(QStringLiteral("DELETE FROM t")), QString());
    Window win(server, scratch.Name());
    if (connectedFirst) {
      ASSERT_TRUE(win.db->Connect());
    }
    win.w->SetScriptText(QStringLiteral("INSERT INTO t VALUES ('a\\');\n"
                                        "INSERT INTO t VALUES ('b');\n"));
    // parsed as the text stands
    ASSERT_TRUE(WaitUntil([&] { return win.w->ParserUpdated(); }));
    if (!connectedFirst) {
      ASSERT_TRUE(win.db->Connect());
    }
    win.Run("aExecute");
    EXPECT_EQ(Values(server, scratch.Name()), QStringLiteral("a\\\\ b")) << connectedFirst;
    EXPECT_TRUE(win.Status().startsWith(QLatin1String("Done! "))) << win.Status().toStdString();
  }
}

// A script that sets the session's sql_mode midway is cut as the session
// then reads its strings: after NO_BACKSLASH_ESCAPES is set, 'a\' ends at
// its second quote; a dump's header turns the backslash escapes on for its
// rows and its trailer gives the session's own mode back.
TEST(ScriptWindow, StringsAfterASetOfTheSqlModeEndWhereTheSessionThenEndsThem) {
  static PrivateMariaDb own({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  TESSALY_REQUIRE_MYSQL(sandbox);
  struct Case {
    const char *name;
    bool noEscapes; // the server's own mode
    QString script;
    QString values;
  };
  const Case cases[] = {
      {"set midway", false,
       "INSERT INTO t VALUES ('a\\'s');\nSET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
       "INSERT INTO t VALUES ('b\\');\nINSERT INTO t VALUES ('c');\n",
       "a's b\\\\ c"},
      {"a dump's header and trailer", true,
       "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
       "INSERT INTO t VALUES ('d\\'s');\n/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
       "INSERT INTO t VALUES ('e\\');\nINSERT INTO t VALUES ('f');\n",
       "d's e\\\\ f"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const MySqlServer &server = c.noEscapes ? own.Server() : sandbox;
    ScratchDatabase scratch(server);
    ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a VARCHAR(10))")), QString());
    Window win(server, scratch.Name());
    ASSERT_TRUE(win.db->Connect());
    win.w->SetScriptText(c.script);
    ASSERT_TRUE(WaitUntil([&] { return win.w->ParserUpdated(); }));
    win.Run("aExecute");
    EXPECT_EQ(Values(server, scratch.Name()), c.values);
    EXPECT_TRUE(win.Status().startsWith(QLatin1String("Done! "))) << win.Status().toStdString();
  }
}

// The script is coloured as the database's sessions read it: where a
// backslash is a character of its own, 'a\' ends at its second quote and
// the statement after it is SQL; elsewhere the backslash escapes the quote
// and the rest is a string. A database that connects after the text was
// parsed colours it so from the next parse on, after the next edit.
TEST(ScriptWindow, TheScriptIsColouredAsTheSessionReadsItsStrings) {
  static PrivateMariaDb own({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  TESSALY_REQUIRE_MYSQL(sandbox);
  TMyServer kind;   // which loads the lexer of its server kind
  TdmGlobal global; // the program's highlighter
  struct Case {
    bool noEscapes;
    bool connectedFirst;
    const char *style; // of the statement after 'a\'
  };
  const Case cases[] = {
      {true, true, "SQL keyword"},
      {true, false, "SQL keyword"},
      {false, true, "String"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.noEscapes) + " " + std::to_string(c.connectedFirst));
    const MySqlServer &server = c.noEscapes ? own.Server() : sandbox;
    ScratchDatabase scratch(server);
    ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a VARCHAR(10))")), QString());
    Window win(server, scratch.Name());
    TSQLUniMemo *memo = win.w->smmEdit();
    ASSERT_NE(memo->SyntClient(), nullptr);
    if (c.connectedFirst) {
      ASSERT_TRUE(win.db->Connect());
    }
    win.w->show();
    const QString text = QStringLiteral("INSERT INTO t VALUES ('a\\');\n"
                                        "INSERT INTO t VALUES ('b');\n");
    win.w->SetScriptText(text);
    ASSERT_TRUE(WaitUntil([&] { return win.w->ParserUpdated(); }));
    if (!c.connectedFirst) {
      ASSERT_TRUE(win.db->Connect());
      memo->setFocus();
      memo->SetCaretPos(int(text.size()));
      QTest::keyClick(memo, Qt::Key_Space);
    }
    const int second = int(text.lastIndexOf(QStringLiteral("INSERT")));
    const int style = memo->SyntLexer()->StyleIndex(QString::fromLatin1(c.style));
    ASSERT_GE(style, 0);
    EXPECT_TRUE(WaitUntil([&] {
      return memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, memo->PosToByte(second)) ==
             style;
    })) << memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, memo->PosToByte(second));
  }
}

TEST(ScriptWindow, F9RunsTheSelectionOnlyWithExecuteSelText) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  Window win(server, scratch.Name());
  const QString text = QStringLiteral(
      "INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\nINSERT INTO t VALUES (3);\n");
  win.w->SetScriptText(text);
  const int second = text.indexOf(QLatin1String("INSERT INTO t VALUES (2)"));
  for (bool selText : {false, true}) {
    ASSERT_EQ(scratch.Exec(QStringLiteral("DELETE FROM t")), QString());
    win.w->ScriptOptions()->SetExecuteSelText(selText);
    win.w->smmEdit()->SetSel(second + 3, second + 10);
    win.Run("aExecute");
    EXPECT_EQ(Values(server, scratch.Name()),
              selText ? QStringLiteral("2") : QStringLiteral("1 2 3"));
    EXPECT_TRUE(win.Status().startsWith(QLatin1String("Done! "))) << win.Status().toStdString();
  }
}

// F9 in the editor runs every statement of scripts that change the
// delimiter: two statements on one line, the delimiter right behind a
// number; comments behind the DELIMITER commands; and of a script whose
// trigger body stands in version comments.
TEST(ScriptWindow, F9RunsEveryStatementBehindCustomDelimitersAndProgramBodies) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  Window win(server, scratch.Name());
  ASSERT_TRUE(win.Shown());
  const QString scripts[] = {
      QStringLiteral("DELIMITER $$\nINSERT INTO t SELECT 1$$INSERT INTO t SELECT 2$$\nDELIMITER "
                     ";\nINSERT INTO t SELECT 3;\n"),
      QStringLiteral("DELIMITER $$ -- for the next two\nINSERT INTO t SELECT 1$$\nINSERT INTO t "
                     "SELECT 2$$\nDELIMITER ; # back\nINSERT INTO t SELECT 3;\n"),
      // a trigger's body in version comments, ended by ";" behind them
      QStringLiteral("/*!50003 CREATE*/ /*!50003 TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN "
                     "SET NEW.a = NEW.a; END */;\nINSERT INTO t SELECT 1;\nINSERT INTO t SELECT "
                     "2;\nINSERT INTO t SELECT 3;\n"),
  };
  for (const QString &script : scripts) {
    SCOPED_TRACE(script.toStdString());
    ASSERT_EQ(scratch.Exec(QStringLiteral("DELETE FROM t")), QString());
    win.w->SetScriptText(script);
    win.w->smmEdit()->setFocus();
    win.w->smmEdit()->SetCaretPos(0);
    QTest::keyClick(win.w->smmEdit(), Qt::Key_F9);
    win.WaitForRun();
    EXPECT_EQ(Values(server, scratch.Name()), QStringLiteral("1 2 3"))
        << win.Status().toStdString();
    EXPECT_TRUE(win.Status().startsWith(QLatin1String("Done! "))) << win.Status().toStdString();
    EXPECT_EQ(win.w->Messages()->rowCount(), 0);
  }
}

// The statement of a message row is shown whole with the caret at its start,
// after the run that failed on it and when its row is clicked, from below
// and from above: with the caret at its end the editor scrolled up only as
// far as the line after it, and the failed statement stayed out of view.
TEST(ScriptWindow, AMessagesStatementIsShownWholeWithTheCaretAtItsStart) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  Window win(server, scratch.Name());
  ASSERT_TRUE(win.Shown());
  QString text;
  for (int i = 1; i <= 300; ++i)
    text += i == 150 ? QStringLiteral("SELECT\n  nope\nFROM DUAL;\n")
                     : QStringLiteral("SELECT %1;\n").arg(i);
  win.w->SetScriptText(text);
  TSQLUniMemo *editor = win.w->smmEdit();
  const int begin = int(text.indexOf(QLatin1String("SELECT\n  nope")));
  const int firstLine = 149, lastLine = 151;
  const auto shown = [&](const char *when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(editor->CaretPos(), begin);
    EXPECT_EQ(editor->SelText(), QStringLiteral("SELECT\n  nope\nFROM DUAL;\n"));
    const int top = editor->FirstVisibleLine();
    EXPECT_LE(top, firstLine);
    EXPECT_GE(top + editor->VisibleLineCount() - 1, lastLine)
        << "top " << top << ", " << editor->VisibleLineCount() << " lines";
  };
  win.Run("aExecute");
  ASSERT_EQ(win.w->Messages()->rowCount(), 1);
  win.Pump(100);
  shown("after the run");
  QTreeView *list = win.w->tlMessages();
  const auto clickRow = [&] {
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  };
  for (const int from : {0, 290}) {
    editor->SetSel(0, 0);
    editor->SetFirstVisibleLine(from);
    clickRow();
    win.Pump(100);
    shown(from == 0 ? "clicked from above" : "clicked from below");
  }
}

// While a script runs, nothing the user does replaces it: New Script (its
// command and its key), a file dropped on the window and the reload of the
// file written by another program (asked when the run has ended) leave the
// script and its run whole; the run ends with every statement done.
TEST(ScriptWindow, ARunningScriptKeepsItsTextUntilTheRunEnds) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("running.sql"));
  const QString other = dir.filePath(QStringLiteral("other.sql"));
  const QByteArray text = "INSERT INTO t SELECT 1;\nDO SLEEP(0.5);\nINSERT INTO t SELECT 2;\n"
                          "DO SLEEP(0.5);\nINSERT INTO t SELECT 3;\n";
  ASSERT_TRUE(WriteTestFile(other, "SELECT 'other';"));
  Window win(server, scratch.Name());
  const bool said = win.w->ScriptOptions()->MsgWhenDone();
  const auto restore = qScopeGuard([&] { win.w->ScriptOptions()->SetMsgWhenDone(said); });
  win.w->ScriptOptions()->SetMsgWhenDone(true);
  win.w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win.w));
  const std::pair<const char *, std::function<void()>> cases[] = {
      {"New Script", [&] { win.w->Action(QStringLiteral("aNew"))->trigger(); }},
      {"Ctrl+N", [&] { QTest::keyClick(win.w->smmEdit(), Qt::Key_N, Qt::ControlModifier); }},
      {"a dropped file", [&] { EXPECT_FALSE(win.w->DropFiles({other})); }},
      {"a write of another program",
       [&] {
         ASSERT_TRUE(WriteTestFile(script, "SELECT 'written';"));
         ASSERT_TRUE(WaitUntil([&] {
           QCoreApplication::processEvents();
           return !win.asked.isEmpty() || win.w->FileChanged();
         }));
       }},
  };
  for (const auto &[name, replace] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteTestFile(script, text));
    ASSERT_EQ(scratch.Exec(QStringLiteral("DELETE FROM t")), QString());
    ASSERT_TRUE(win.w->SetFileName(script));
    win.w->WaitForFile();
    win.asked.clear();
    win.answer = QMessageBox::Yes;
    win.w->Action(QStringLiteral("aExecute"))->trigger();
    ASSERT_TRUE(WaitUntil([&] {
      QCoreApplication::processEvents();
      return Values(server, scratch.Name()) == QLatin1String("1");
    }));
    ASSERT_TRUE(win.w->ScriptExecuting());
    EXPECT_FALSE(win.w->Action(QStringLiteral("aNew"))->isEnabled());
    replace();
    win.Pump(100);
    EXPECT_TRUE(win.asked.isEmpty()) << win.asked.join(u'|').toStdString();
    EXPECT_EQ(win.w->smmEdit()->Text(), QString::fromLatin1(text));
    EXPECT_EQ(win.w->FileName(), script);
    win.WaitForRun();
    win.w->WaitForFile();
    EXPECT_EQ(Values(server, scratch.Name()), QStringLiteral("1 2 3"));
    EXPECT_EQ(win.asked.value(0), QStringLiteral("Done")); // the box at the end
    EXPECT_TRUE(win.w->Action(QStringLiteral("aNew"))->isEnabled());
  }
  // the write was asked about once the run had ended, and Yes reloaded it
  EXPECT_EQ(win.asked, (QStringList{QStringLiteral("Done"),
                                    QStringLiteral("'running.sql' has been modified. Would you "
                                                   "like to reload it?")}));
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 'written';"));
}

// The caption tells how far a run got while it goes, and no more once it
// ended, the question about its end included.
TEST(ScriptWindow, TheCaptionShowsThePercentageOnlyWhileARunGoes) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  Window win(server, scratch.Name());
  QString sleeps;
  for (int i = 0; i < 10; ++i)
    sleeps += QStringLiteral("SELECT SLEEP(0.1);\n");
  win.w->SetScriptText(sleeps);
  const bool said = win.w->ScriptOptions()->MsgWhenDone();
  const auto restore = qScopeGuard([&] { win.w->ScriptOptions()->SetMsgWhenDone(said); });
  win.w->ScriptOptions()->SetMsgWhenDone(true);
  QString atTheEnd;
  QElapsedTimer t;
  qint64 ranFor = 0;
  win.w->OnAsk = [&](const QString &text, QMessageBox::StandardButtons) {
    win.asked << text;
    atTheEnd = win.w->windowTitle();
    ranFor = t.elapsed();
    win.Pump(1500); // the user reads the box
    return QMessageBox::Ok;
  };
  win.w->show();
  t.start();
  win.w->Action(QStringLiteral("aExecute"))->trigger();
  QString during;
  while (win.w->ScriptExecuting() && t.elapsed() < 30000) {
    if (win.w->windowTitle().contains(QLatin1Char('%')))
      during = win.w->windowTitle();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  win.WaitForRun();
  win.Pump(100);
  EXPECT_TRUE(during.startsWith(QLatin1String("SQL Script [Untitled] - "))) << during.toStdString();
  EXPECT_EQ(win.asked, QStringList{QStringLiteral("Done")});
  EXPECT_EQ(atTheEnd, QStringLiteral("SQL Script [Untitled]"));
  EXPECT_EQ(win.w->windowTitle(), QStringLiteral("SQL Script [Untitled]"));
  // the status tells how long the run took, not the time the box was open
  const QRegularExpressionMatch took =
      QRegularExpression(QStringLiteral("^Done! ([0-9.]+) (ms|sec)$")).match(win.Status());
  ASSERT_TRUE(took.hasMatch()) << win.Status().toStdString();
  const double ms = took.captured(1).toDouble() * (took.captured(2) == u"sec" ? 1000 : 1);
  EXPECT_GE(ms, 1000); // ten sleeps of a tenth of a second
  EXPECT_LE(ms, double(ranFor)) << win.Status().toStdString();
}

TEST(ScriptWindow, CtrlF9WithoutASelectionAsksBeforeRunningEverything) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  Window win(server, scratch.Name());
  win.w->SetScriptText(QStringLiteral("INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);"));
  win.w->smmEdit()->SetCaretPos(0);
  win.answer = QMessageBox::Cancel;
  win.Run("aExecuteSelected");
  EXPECT_EQ(win.asked,
            QStringList{QStringLiteral("No text is selected. Execute the entire script?")});
  EXPECT_EQ(Values(server, scratch.Name()), QString());
  win.answer = QMessageBox::Ok;
  win.Run("aExecuteSelected");
  EXPECT_EQ(Values(server, scratch.Name()), QStringLiteral("1 2"));
}

TEST(ScriptWindow, ErrorsBecomeMessageRowsAndTheResultTellsHowTheRunEnded) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  Window win(server, scratch.Name());
  win.w->SetScriptText(QStringLiteral("SELECT 1;\nSELECT nope;\nSELECT 3;"));
  {
    // The parse the run starts ends after the run: the run's end stays said.
    HeldParseNotices parse(win.w);
    win.Run("aExecute");
    ASSERT_TRUE(WaitUntil([&] { return parse.held.contains(snParseEnd); }));
    ASSERT_TRUE(parse.Release());
  }
  EXPECT_TRUE(win.Status().startsWith(QLatin1String("Done with errors! ")))
      << win.Status().toStdString();
  ASSERT_EQ(win.w->Messages()->rowCount(), 1);
  EXPECT_EQ(win.w->Messages()->item(0, 0)->text(), QStringLiteral("2"));
  EXPECT_TRUE(win.w->Messages()->item(0, 1)->text().contains(QLatin1String("nope")));
  // the failing statement is the last one started: it stays selected
  EXPECT_EQ(win.w->smmEdit()->SelText().trimmed(), QStringLiteral("SELECT nope;"));

  // a cancel between statements: interrupted
  QString sleeps;
  for (int i = 0; i < 20; ++i)
    sleeps += QStringLiteral("SELECT SLEEP(0.2);\n");
  win.w->SetScriptText(sleeps);
  HeldParseNotices parse(win.w);
  win.w->Action(QStringLiteral("aExecute"))->trigger();
  win.Pump(1000);
  ASSERT_TRUE(win.w->ScriptExecuting());
  // the user takes a moment to answer: the statement in progress ends
  win.w->OnAsk = [&](const QString &text, QMessageBox::StandardButtons) {
    win.asked << text;
    win.Pump(500);
    return QMessageBox::Ok;
  };
  win.w->Action(QStringLiteral("aCancelExecution"))->trigger();
  win.WaitForRun();
  EXPECT_TRUE(win.asked.contains(QStringLiteral("Cancel execution?")));
  EXPECT_EQ(win.asked.last(), QStringLiteral("Interrupted by user!")); // the box at the end
  ASSERT_TRUE(WaitUntil([&] { return parse.held.contains(snParseEnd); }));
  ASSERT_TRUE(parse.Release());
  EXPECT_TRUE(win.Status().startsWith(QLatin1String("Interrupted by user! ")))
      << win.Status().toStdString();
}

// While a script runs, the waiting panel with Cancel stands over the script
// and tells what runs; its Cancel asks and stops the run as the
// tool bar's Cancel Execution does, and the panel goes with the run's end.
// Cancel answered Cancel lets the run go on.
TEST(ScriptWindow, ARunShowsTheWaitingPanelWhoseCancelStopsIt) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  Window win(server, scratch.Name());
  win.w->show();
  auto sleeping = [&] {
    return ClientQuery(server, scratch.Name(),
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE INFO LIKE 'SELECT SLEEP(40) AS panel_marker%'"))
        .trimmed()
        .toInt();
  };
  win.w->SetScriptText(QStringLiteral("SELECT 1;\nSELECT SLEEP(40) AS panel_marker;\nSELECT 2;"));
  win.w->Action(QStringLiteral("aExecute"))->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return sleeping() == 1;
  }));
  ASSERT_TRUE(win.w->ScriptExecuting());
  TWaitingFrame *panel = ShownWaitingPanel(win.w);
  ASSERT_NE(panel, nullptr);
  // It tells to press Cancel, or which statement ran last.
  EXPECT_TRUE(panel->Message() == QLatin1String("Press the Cancel button to stop execution") ||
              panel->Message().startsWith(QLatin1String("SELECT 1... (1/")))
      << panel->Message().toStdString();
  EXPECT_TRUE(panel->buCancel()->isVisible());
  Shoot(win.w, QStringLiteral("script-running-panel"));
  // Cancel, then Cancel to the question: the run goes on
  win.answer = QMessageBox::Cancel;
  panel->buCancel()->click();
  EXPECT_EQ(win.asked, QStringList{QStringLiteral("Cancel execution?")});
  EXPECT_TRUE(win.w->ScriptExecuting());
  EXPECT_EQ(sleeping(), 1);
  EXPECT_EQ(ShownWaitingPanel(win.w), panel);
  // Cancel, then OK: the statement is stopped and the run ends before the
  // next one
  win.asked.clear();
  win.answer = QMessageBox::Ok;
  panel->buCancel()->click();
  EXPECT_EQ(win.asked, QStringList{QStringLiteral("Cancel execution?")});
  win.WaitForRun();
  EXPECT_EQ(sleeping(), 0);
  EXPECT_FALSE(panel->Started());
  EXPECT_EQ(ShownWaitingPanel(win.w), nullptr);
  EXPECT_TRUE(win.Status().startsWith(QLatin1String("Done with errors! ")) ||
              win.Status().startsWith(QLatin1String("Interrupted by user! ")))
      << win.Status().toStdString();
}

// Closing the window (as Exit does for each window) while a statement runs
// that goes on after its KILL (a procedure whose handler takes the
// interruption): after OK to the cancel question the window stays open and
// says why; the second time likewise. Cancel to the question keeps it open
// without a word.
TEST(ScriptWindow, ClosingWhileTheStatementCannotBeStoppedSaysWhyTheWindowStaysOpen) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(
      scratch.Exec(QStringLiteral("CREATE PROCEDURE stubborn() BEGIN DECLARE i INT DEFAULT 0; "
                                  "DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END; "
                                  "WHILE i < 80 DO DO SLEEP(0.5); SET i = i + 1; END WHILE; END")),
      QString());
  Window win(server, scratch.Name());
  win.w->show();
  win.w->SetScriptText(QStringLiteral("CALL stubborn();\nSELECT 2;"));
  win.w->Action(QStringLiteral("aExecute"))->trigger();
  const QString session =
      QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                     "INFO LIKE 'DO SLEEP%'")
          .arg(scratch.Name());
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return !ClientQuery(server, QString(), session).trimmed().isEmpty();
  }));
  const QString id = ClientQuery(server, QString(), session).trimmed();
  const QString why = QStringLiteral("The running statement could not be stopped, so this window "
                                     "stays open. Close it again when the statement has ended.");
  const struct {
    QMessageBox::StandardButton Answer;
    QStringList Said;
  } cases[] = {
      {QMessageBox::Cancel, {QStringLiteral("Cancel execution?")}},
      {QMessageBox::Ok, {QStringLiteral("Cancel execution?"), why}},
      {QMessageBox::Ok, {QStringLiteral("Cancel execution?"), why}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Said.size());
    win.asked.clear();
    win.answer = c.Answer;
    EXPECT_FALSE(win.w->close());
    EXPECT_EQ(win.asked, c.Said);
    EXPECT_TRUE(win.w->isVisible());
    EXPECT_TRUE(win.w->ScriptExecuting());
    EXPECT_EQ(ClientQuery(server, QString(), session).trimmed(), id);
  }
  // Its session ended, the run is over.
  win.answer = QMessageBox::Ok;
  ClientQuery(server, QString(), QStringLiteral("KILL %1").arg(id));
  win.WaitForRun();
}

// Closing the window during a run asks "Cancel execution?" as Cancel
// Execution does: no further statement starts while the question is open,
// and Cancel to it lets the run go on.
TEST(ScriptWindow, NoStatementStartsWhileTheCloseAsksToCancelTheRun) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  Window win(server, scratch.Name());
  win.w->show();
  auto running = [&](const char *marker) {
    return ClientQuery(server, scratch.Name(),
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE INFO LIKE 'SELECT SLEEP(%%) AS %1%%'")
                           .arg(QLatin1String(marker)))
               .trimmed()
               .toInt() == 1;
  };
  win.w->SetScriptText(
      QStringLiteral("INSERT INTO t VALUES (1);\nSELECT SLEEP(1) AS short_marker;\n"
                     "INSERT INTO t VALUES (2);\nSELECT SLEEP(30) AS long_marker;\n"));
  win.w->Action(QStringLiteral("aExecute"))->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return running("short_marker");
  }));
  bool ranWhileAsked = false;
  win.w->OnAsk = [&](const QString &text, QMessageBox::StandardButtons) {
    win.asked << text;
    if (text != QLatin1String("Cancel execution?"))
      return QMessageBox::Ok;
    // the statement in progress ends while the user reads the question
    EXPECT_TRUE(WaitUntil([&] { return !running("short_marker"); }));
    ranWhileAsked =
        WaitUntil([&] { return Values(server, scratch.Name()) == QLatin1String("1 2"); }, 3000);
    return QMessageBox::Cancel;
  };
  EXPECT_FALSE(win.w->close());
  EXPECT_EQ(win.asked, QStringList{QStringLiteral("Cancel execution?")});
  EXPECT_FALSE(ranWhileAsked) << "a statement started while the question was open";
  // the run went on after the answer
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return running("long_marker");
  }));
  EXPECT_EQ(Values(server, scratch.Name()), QStringLiteral("1 2"));
  EXPECT_TRUE(win.w->ScriptExecuting());
  win.asked.clear();
  win.w->OnAsk = [&](const QString &text, QMessageBox::StandardButtons) {
    win.asked << text;
    return QMessageBox::Ok;
  };
  win.w->Action(QStringLiteral("aCancelExecution"))->trigger();
  win.WaitForRun();
  EXPECT_FALSE(running("long_marker"));
}

// Stop (Cancel Execution on the tool bar, then OK) while a statement runs, on a
// server that keeps silent for the short session that sends the KILL: the
// window goes on at once while that session waits, and the statement ends
// when the KILL gets through.
TEST(ScriptWindow, AStopWhoseKillSessionWaitsKeepsTheWindowGoing) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  TRelayThenSilentServer relay(server.Host, server.Port);
  Window win;
  PointAtSandbox(win.db, server, scratch.Name());
  win.db->SetHost(QStringLiteral("127.0.0.1"));
  win.db->SetPort(QString::number(relay.Port()));
  win.w->SetManagerDatabase(win.db);
  win.w->show();
  // a window that waited for the KILL's session would end its wait here
  relay.DropAfter(20000);
  auto sleeping = [&] {
    return ClientQuery(server, scratch.Name(),
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE INFO LIKE 'SELECT SLEEP(40) AS stop_marker%'"))
        .trimmed()
        .toInt();
  };
  win.w->SetScriptText(QStringLiteral("SELECT SLEEP(40) AS stop_marker;\nSELECT 2;"));
  win.w->Action(QStringLiteral("aExecute"))->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return sleeping() == 1;
  }));
  ASSERT_TRUE(win.w->ScriptExecuting());
  // the run's session reached the server; the next one is kept silent
  relay.SetRelayed(0);
  QToolButton *stop =
      ToolbarButton(win.w->ToolBar()->ToolBar(), win.w->Action(QStringLiteral("aCancelExecution")));
  ASSERT_NE(stop, nullptr);
  ASSERT_TRUE(stop->isEnabled());
  Shoot(win.w, QStringLiteral("script-stopping"));
  stop->click();
  EXPECT_TRUE(win.asked.contains(QStringLiteral("Cancel execution?")));
  // back from the click while the KILL's session still waits
  ASSERT_TRUE(WaitUntil([&] { return relay.Silent() == 1; }));
  EXPECT_EQ(relay.SilentOpen(), 1) << "the click waited for the KILL's session";
  EXPECT_EQ(sleeping(), 1);
  EXPECT_TRUE(win.w->ScriptExecuting());
  // the server answers the KILL's session after all: the statement ends
  // with its error, and the run stops before the next one
  relay.PassOnSilent();
  win.WaitForRun();
  EXPECT_EQ(sleeping(), 0);
  ASSERT_EQ(win.w->Messages()->rowCount(), 1);
  EXPECT_EQ(win.w->Messages()->item(0, 0)->text(), QStringLiteral("1"));
  EXPECT_TRUE(win.w->Messages()->item(0, 1)->text().contains(QLatin1String("interrupted")))
      << win.w->Messages()->item(0, 1)->text().toStdString();
  EXPECT_TRUE(win.Status().startsWith(QLatin1String("Done with errors! ")))
      << win.Status().toStdString();
}

// A Stop whose KILL gets through only after its statement ended by itself,
// while the next run's statement waits: that statement runs on, since each
// run has a session of its own that ends with it.
TEST(ScriptWindow, ALateKillOfAStopSparesTheNextRun) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  TRelayThenSilentServer relay(server.Host, server.Port);
  Window win;
  PointAtSandbox(win.db, server, scratch.Name());
  win.db->SetHost(QStringLiteral("127.0.0.1"));
  win.db->SetPort(QString::number(relay.Port()));
  win.w->SetManagerDatabase(win.db);
  relay.DropAfter(60000);
  auto sleeping = [&](const QString &marker) {
    return ClientQuery(server, scratch.Name(),
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE INFO LIKE 'SELECT SLEEP(%% AS %1%%'")
                           .arg(marker))
        .trimmed()
        .toInt();
  };
  win.w->SetScriptText(QStringLiteral("SELECT SLEEP(2) AS first_marker;\nSELECT 2;"));
  win.w->Action(QStringLiteral("aExecute"))->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return sleeping(QStringLiteral("first_marker")) == 1;
  }));
  relay.SetRelayed(0);
  win.w->Action(QStringLiteral("aCancelExecution"))->trigger();
  ASSERT_TRUE(WaitUntil([&] { return relay.Silent() == 1; }));
  // the statement ends by itself, and the run with it
  win.WaitForRun();
  EXPECT_EQ(relay.SilentOpen(), 1);
  EXPECT_TRUE(win.Status().startsWith(QLatin1String("Interrupted by user! ")))
      << win.Status().toStdString();

  relay.SetRelayed(-1);
  win.asked.clear();
  win.w->SetScriptText(QStringLiteral("SELECT SLEEP(4) AS next_marker;"));
  win.w->Action(QStringLiteral("aExecute"))->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return sleeping(QStringLiteral("next_marker")) == 1;
  }));
  // the first KILL reaches the server now
  relay.PassOnSilent();
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return relay.SilentOpen() == 0;
  }));
  EXPECT_EQ(sleeping(QStringLiteral("next_marker")), 1);
  win.WaitForRun();
  EXPECT_EQ(win.w->Messages()->rowCount(), 0);
  EXPECT_TRUE(win.Status().startsWith(QLatin1String("Done! "))) << win.Status().toStdString();
}

// Cancel Execution after the window was given a database of another server
// during the run: the KILL goes to the run's server, and the statement
// stops. It went over the window's new database to the other server, where
// the run's thread id is no session of the run's (or some other session),
// and the statement ran on to its end.
TEST(ScriptWindow, AStopAfterAnotherServersDatabaseWasChosenKillsOnTheRunsServer) {
  TESSALY_REQUIRE_MYSQL(server);
  PrivateMariaDb other({});
  ASSERT_TRUE(other.Running()) << other.Error().toStdString();
  ScratchDatabase scratch(server), elsewhere(other.Server());
  Window win(server, scratch.Name());
  auto *otherDb = qobject_cast<TMyDatabase *>(win.repository.RegisterDatabase());
  PointAtSandbox(otherDb, other.Server(), elsewhere.Name());
  otherDb->SetAlias(QStringLiteral("other server"));
  otherDb->Connect();
  ASSERT_TRUE(otherDb->Active());
  const auto disconnect = qScopeGuard([&] { otherDb->Disconnect(); });
  auto sleeping = [&] {
    return ClientQuery(server, scratch.Name(),
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE INFO LIKE 'SELECT SLEEP(30) AS stop_marker%'"))
        .trimmed()
        .toInt();
  };
  win.w->SetScriptText(QStringLiteral("SELECT SLEEP(30) AS stop_marker;\nSELECT 2;"));
  win.w->Action(QStringLiteral("aExecute"))->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return sleeping() == 1;
  }));
  win.w->SetManagerDatabase(otherDb);
  win.answer = QMessageBox::Ok;
  win.w->Action(QStringLiteral("aCancelExecution"))->trigger();
  EXPECT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return sleeping() == 0;
      },
      10000));
  win.WaitForRun();
}

// A database the script creates and the user picks after the run is
// registered through the explorer (which shows and stores it); the others
// are not.
TEST(ScriptWindow, TheNewDatabasesChosenAfterTheRunAreRegisteredThroughTheExplorer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  const QString chosen = scratch.Name() + QStringLiteral("_a");
  const QString left = scratch.Name() + QStringLiteral("_b");
  const auto drop = qScopeGuard([&] {
    ClientQuery(server, QString(),
                QStringLiteral("DROP DATABASE IF EXISTS `%1`; DROP DATABASE IF EXISTS `%2`")
                    .arg(chosen, left));
  });
  Window win(server, scratch.Name());
  SetMainRepository(&win.repository);
  const bool wasOn = win.w->ScriptOptions()->RegisterDatabases();
  win.w->ScriptOptions()->SetRegisterDatabases(true);
  QStringList registered;
  bool withDialog = true;
  FrameExplorerLinks().RegisterNewDatabase = [&](TManagerDatabase *db, bool showDialog) {
    registered << db->Name();
    withDialog = showDialog;
  };
  const auto restore = qScopeGuard([&] {
    FrameExplorerLinks().RegisterNewDatabase = nullptr;
    SetMainRepository(nullptr);
    win.w->ScriptOptions()->SetRegisterDatabases(wasOn);
  });
  QStringList offered;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<TfmBaseAfterExecScript *>(top); d && d->isVisible()) {
        for (int i = 0; i < d->dlDatabases()->LeftListView()->Count(); ++i)
          offered << d->dlDatabases()->LeftListView()->Items(i)->Text();
        for (const QString &alias : offered)
          if (alias.startsWith(chosen + QLatin1Char(' ')))
            d->dlDatabases()->MoveToRight(alias);
        EXPECT_TRUE(ClippedTexts(d).isEmpty()) << ClippedTexts(d).join(u',').toStdString();
        for (const char *skin : {"Dark", "Light"}) {
          TSkinController::Instance()->SetSkinName(QLatin1String(skin));
          QCoreApplication::processEvents();
          Shoot(d, QStringLiteral("script-register"));
        }
        d->OkCancel()->buOK()->click();
      }
  });
  answer.start(50);
  win.w->SetScriptText(QStringLiteral("CREATE DATABASE `%1`;\nCREATE DATABASE `%2`;").arg(chosen, left));
  win.Run("aExecute");
  win.Pump(200);
  EXPECT_EQ(offered.size(), 2) << offered.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(registered, QStringList{chosen});
  EXPECT_FALSE(withDialog);
  EXPECT_EQ(win.repository.Databases()->Count(), 1); // the explorer's registration only
}

// A script that drops its window's database: once the run has ended (its
// session held the registration), the explorer unregisters it without a
// question, so that its nodes and its stored registration go with it; the
// database is not offered for registration after the run. It was deleted
// behind the explorer's back, and the run's copy of it was offered. A
// script that creates the database again after the drop (a dump) leaves
// the registration and the window's database as they were.
TEST(ScriptWindow, ADatabaseTheScriptDroppedIsUnregisteredThroughTheExplorer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  const QString victim = scratch.Name() + QStringLiteral("_dropped");
  const auto drop = qScopeGuard([&] {
    ClientQuery(server, QString(), QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(victim));
  });
  TMyServer kind; // the explorer's ways
  const struct {
    const char *Script;
    bool Unregistered;
  } cases[] = {
      {"DROP DATABASE `%1`;", true},
      {"DROP DATABASE IF EXISTS `%1`;\nCREATE DATABASE `%1`;\nUSE `%1`;\nCREATE TABLE t (a INT);",
       false},
      {"CREATE DATABASE IF NOT EXISTS `%1`;\nDROP DATABASE `%1`;", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Script);
    ClientQuery(server, QString(),
                QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(victim));
    Window win(server, victim);
    SetMainRepository(&win.repository);
    const bool wasOn = win.w->ScriptOptions()->RegisterDatabases();
    win.w->ScriptOptions()->SetRegisterDatabases(true);
    QStringList unregistered;
    bool asked = true;
    bool heldByTheRun = true;
    kind.Links().UnregisterDatabase = [&](TManagerDatabase *db, bool ask) {
      unregistered << db->Name();
      asked = ask;
      // the explorer refuses a registration that another session holds:
      // the run's own has ended
      db->LockDatabase();
      heldByTheRun = db->IsDatabaseLockedOutside();
      db->UnlockDatabase();
      if (db == win.db)
        win.db = nullptr;
      delete db;
    };
    const auto restore = qScopeGuard([&] {
      kind.Links().UnregisterDatabase = nullptr;
      SetMainRepository(nullptr);
      win.w->ScriptOptions()->SetRegisterDatabases(wasOn);
    });
    QStringList offered;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfmBaseAfterExecScript *>(top); d && d->isVisible()) {
          for (int i = 0; i < d->dlDatabases()->LeftListView()->Count(); ++i)
            offered << d->dlDatabases()->LeftListView()->Items(i)->Text();
          d->reject();
        }
    });
    answer.start(50);
    win.w->SetScriptText(QString::fromLatin1(c.Script).arg(victim));
    win.Run("aExecute");
    win.Pump(200);
    EXPECT_TRUE(win.Status().startsWith(QLatin1String("Done! "))) << win.Status().toStdString();
    EXPECT_TRUE(offered.isEmpty()) << offered.join(u'|').toStdString();
    if (c.Unregistered) {
      EXPECT_EQ(unregistered, QStringList{victim});
      EXPECT_FALSE(asked);
      EXPECT_FALSE(heldByTheRun);
      EXPECT_EQ(win.w->ManagerDatabase(), nullptr);
      EXPECT_EQ(win.repository.Databases()->Count(), 0);
    } else {
      EXPECT_EQ(unregistered, QStringList());
      EXPECT_EQ(win.w->ManagerDatabase(), win.db);
      EXPECT_EQ(win.repository.Databases()->Count(), 1);
    }
  }
}

// The message list's menu copies the focused message or all of them and
// clears the list.
TEST(ScriptWindow, TheMessageListsMenuCopiesAndClearsTheMessages) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  Window win(server, scratch.Name());
  win.w->show();
  const bool said = win.w->ScriptOptions()->MsgWhenDone();
  const TBaseScriptOptions saved = win.w->ScriptOptions()->BatchOptions();
  const auto restore = qScopeGuard([&] {
    win.w->ScriptOptions()->SetBatchOptions(saved);
    win.w->ScriptOptions()->SetMsgWhenDone(said);
  });
  win.w->ScriptOptions()->SetMsgWhenDone(false);
  TBaseScriptOptions skipping = saved;
  skipping.Include(bsoSkipErroneous);
  win.w->ScriptOptions()->SetBatchOptions(skipping);
  win.w->SetScriptText(QStringLiteral("SELECT nope1;\nSELECT 1;\nSELECT nope2;"));
  win.Run("aExecute");
  ASSERT_EQ(win.w->Messages()->rowCount(), 2);
  auto *view = win.w->findChild<QTreeView *>(QStringLiteral("tlMessages"));
  ASSERT_NE(view, nullptr);
  view->setCurrentIndex(win.w->Messages()->index(1, 0));
  // A right click on the list opens its menu.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                          view->viewport()->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(view->viewport(), &click);
  auto *menu = view->findChild<QMenu *>(QStringLiteral("pmMessages"));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(WaitUntil([menu] { return menu->isVisible(); }));
  QStringList captions;
  for (QAction *a : menu->actions())
    captions << a->text();
  EXPECT_EQ(captions, QStringList({QStringLiteral("Copy Selected Message"),
                                   QStringLiteral("Copy All Messages"),
                                   QStringLiteral("Clear Messages")}));
  for (QAction *a : menu->actions())
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  menu->hide();
  menu->actions().at(0)->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QLatin1String("nope2")));
  EXPECT_FALSE(QApplication::clipboard()->text().contains(QLatin1String("nope1")));
  menu->actions().at(1)->trigger();
  const QStringList lines = QApplication::clipboard()->text().split(u'\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains(QLatin1String("nope1")));
  EXPECT_TRUE(lines[1].contains(QLatin1String("nope2")));
  menu->actions().at(2)->trigger();
  EXPECT_EQ(win.w->Messages()->rowCount(), 0);
}

TEST(ScriptWindow, AFileRunWritesTheResultsFile) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  Window win(server, scratch.Name());
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("run.sql"));
  ASSERT_TRUE(
      WriteTestFile(script, "CREATE TABLE t (a INT);\nINSERT INTO t VALUES (7);\nSELECT nope;\n"));
  win.w->Action(QStringLiteral("aResults"))->setChecked(true);
  win.w->ScriptOptions()->SetBatchOptions(
      TBaseScriptOptions{bsoSkipErroneous, bsoAutoConnect, bsoAutostart});
  const QString results = dir.filePath(QStringLiteral("results.txt"));
  win.w->ExecuteFile(script, results);
  win.WaitForRun();
  EXPECT_EQ(Values(server, scratch.Name()), QStringLiteral("7"));
  QFile r(results);
  ASSERT_TRUE(r.open(QIODevice::ReadOnly));
  const QByteArray bytes = r.readAll();
  ASSERT_FALSE(bytes.startsWith("\xFF\xFE"));
  const QString text =
      QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
  EXPECT_TRUE(text.startsWith(QLatin1String("CREATE TABLE t (a INT);\r\n\r\nINSERT INTO t")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QLatin1String("\r\n\r\n\"")));
  EXPECT_TRUE(text.endsWith(QLatin1String("\"\r\n\r\nSELECT nope;\r\n"))) << text.toStdString();
  ASSERT_EQ(win.w->Messages()->rowCount(), 1);
  EXPECT_EQ(win.w->Messages()->item(0, 2)->text().trimmed(), QStringLiteral("SELECT nope;"));
}

// A script whose lines end with CR alone runs every statement, also one
// that stands behind a line comment on the line before; the strings keep
// their own line breaks. The server ends a comment at a line feed only, so
// such a statement went as part of the comment and the run said "Done".
TEST(ScriptWindow, AScriptWithCarriageReturnLinesRunsTheStatementsBehindItsComments) {
  TESSALY_REQUIRE_MYSQL(server);
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("cr.sql"));
  ASSERT_TRUE(WriteTestFile(script, "INSERT INTO t VALUES ('a');# one\r"
                                    "INSERT INTO t VALUES ('b\rc');-- two\r"
                                    "-- three\rINSERT INTO t VALUES ('d');\r"
                                    "INSERT INTO t VALUES ('e')"));
  for (bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "run from the file" : "run in the editor");
    ScratchDatabase scratch(server);
    ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a VARCHAR(10))")), QString());
    Window win(server, scratch.Name());
    if (fromFile) {
      win.w->ExecuteFile(script, QString());
      win.WaitForRun();
    } else {
      ASSERT_TRUE(win.w->SetFileName(script));
      win.w->WaitForFile();
      ASSERT_TRUE(WaitUntil([&] { return win.w->ParserUpdated(); }));
      win.Run("aExecute");
    }
    EXPECT_EQ(ClientQuery(server, scratch.Name(),
                          QStringLiteral("SELECT REPLACE(a, CHAR(13), '^M') FROM t ORDER BY a"))
                  .replace(u'\n', u' ')
                  .trimmed(),
              QStringLiteral("a b^Mc d e"));
    EXPECT_EQ(win.w->Messages()->rowCount(), 0);
  }
}

// A failed statement of a file run opens from its message row with a double
// click: coloured as the database reads it, the place the server's message
// names marked with the caret and the focus on it, and above it the
// statement's place in the file and the message.
TEST(ScriptWindow, ADoubleClickedFileErrorShowsTheStatementWithTheErrorMarked) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ClientQuery(server, scratch.Name(), QStringLiteral("CREATE TABLE t (a INT)"));
  TMyServer kind;   // its lexer and its error-position search
  TdmGlobal global; // the program's highlighter
  struct Case {
    const char *Statement;
    int Line, Column; // where the caret and the mark are
  } cases[] = {
      // "... near 't WHERE' at line 3"
      {"SELECT a,\n  a + 1\n  FROMM t WHERE", 2, 8},
      // "Unknown column 'nope' in 'field list'"
      {"SELECT a,\n  nope + 1\nFROM t", 1, 2},
  };
  Window win(server, scratch.Name());
  // the window's database is registered: the run offers no new one
  TMetaRepository *main = MainRepository();
  SetMainRepository(&win.repository);
  const auto unregister = qScopeGuard([main] { SetMainRepository(main); });
  win.w->resize(800, 600);
  win.w->show();
  const TBaseScriptOptions saved = win.w->ScriptOptions()->BatchOptions();
  const auto restore = qScopeGuard([&] { win.w->ScriptOptions()->SetBatchOptions(saved); });
  win.w->ScriptOptions()->SetBatchOptions(
      TBaseScriptOptions{bsoSkipErroneous, bsoAutoConnect, bsoAutostart});
  QTemporaryDir dir;
  int shot = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Statement);
    const QString script = dir.filePath(QStringLiteral("fails.sql"));
    ASSERT_TRUE(WriteTestFile(script, QByteArray("SELECT 1;\n") + c.Statement + ";\n"));
    win.w->ExecuteFile(script);
    win.WaitForRun();
    ASSERT_EQ(win.w->Messages()->rowCount(), 1);
    struct {
      bool Shown = false;
      QString Caption, Position, Message, Text;
      bool Coloured = false, Focused = false;
      int ErrorLine = -1, CaretLine = -1, CaretColumn = -1;
      int AgainLine = -1, AgainColumn = -1; // after a double click on the message
    } seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto *d = qobject_cast<TfmScriptErrorSQL *>(QApplication::activeModalWidget());
      if (!d || !d->isVisible())
        return;
      look.stop();
      TSQLUniMemo *memo = d->smmSQL();
      seen.Shown = true;
      seen.Caption = d->windowTitle();
      seen.Position = d->edSQLPos()->text();
      seen.Message = d->ErrorMessage();
      seen.Text = d->Text();
      // the keyword in another colour than the column name after it
      seen.Coloured = memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0) !=
                      memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 7);
      seen.Focused = d->focusWidget() == memo;
      seen.ErrorLine = memo->ErrorLine();
      memo->getCursorPosition(&seen.CaretLine, &seen.CaretColumn);
      memo->SetCaretPos(0);
      d->mmErrorMsg()->setFocus();
      QTest::mouseDClick(d->mmErrorMsg()->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
      if (d->focusWidget() == memo)
        memo->getCursorPosition(&seen.AgainLine, &seen.AgainColumn);
      EXPECT_TRUE(ClippedTexts(d).isEmpty()) << ClippedTexts(d).join(u',').toStdString();
      for (const char *skin : {"Dark", "Light"}) {
        TSkinController::Instance()->SetSkinName(QLatin1String(skin));
        QCoreApplication::processEvents();
        Shoot(d, QStringLiteral("script-error-%1").arg(++shot));
      }
      d->accept();
    });
    look.start(20);
    auto *view = win.w->findChild<QTreeView *>(QStringLiteral("tlMessages"));
    ASSERT_NE(view, nullptr);
    win.Pump(50);
    const QRect row = view->visualRect(win.w->Messages()->index(0, 1));
    ASSERT_TRUE(view->isVisible() && view->viewport()->rect().contains(row.center()))
        << row.x() << "," << row.y() << " " << view->viewport()->width() << "x"
        << view->viewport()->height();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
    look.stop();
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Caption, QStringLiteral("Error in SQL Statement"));
    // the first character of the statement, counted from 1
    EXPECT_EQ(seen.Position, QStringLiteral("11 (0x0000000B)"));
    EXPECT_EQ(seen.Message, win.w->Messages()->item(0, 1)->text());
    EXPECT_EQ(seen.Text.trimmed(), QString::fromLatin1(c.Statement) + QLatin1Char(';'));
    EXPECT_TRUE(seen.Coloured);
    EXPECT_TRUE(seen.Focused);
    EXPECT_EQ(seen.ErrorLine, c.Line) << seen.Message.toStdString();
    EXPECT_EQ(seen.CaretLine, c.Line);
    EXPECT_EQ(seen.CaretColumn, c.Column);
    EXPECT_EQ(seen.AgainLine, c.Line);
    EXPECT_EQ(seen.AgainColumn, c.Column);
  }
}

TEST(ScriptWindow, AUtf16FileWithoutAByteOrderMarkRunsWithoutAQuestion) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  Window win(server, scratch.Name());
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("u16.sql"));
  const QString text = QStringLiteral("CREATE TABLE grüße (a INT);\n");
  ASSERT_TRUE(WriteTestFile(
      script, QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)));
  win.w->ExecuteFile(script);
  win.WaitForRun();
  EXPECT_EQ(win.asked, QStringList{QStringLiteral("Done")});
  EXPECT_EQ(ClientQuery(server, scratch.Name(), QStringLiteral("SHOW TABLES")),
            QStringLiteral("grüße\n"));
}

// A dump that holds BLOBs as raw bytes is no valid UTF-8, and no 8-bit
// code page can be told from its bytes: Execute Script from File asks for the
// encoding with the database's own (utf8mb4) offered, and the run sends the
// bytes as the server's client does.
TEST(ScriptWindow, ARawBlobDumpRunFromAFileAsksItsEncodingAndKeepsItsBytes) {
  TESSALY_REQUIRE_MYSQL(server);
  ScriptDumpFixture dump(server, false);
  ASSERT_TRUE(dump.Error.isEmpty()) << dump.Error.toStdString();
  ScratchDatabase reference(server), ours(server);
  ASSERT_EQ(dump.LoadWithClient(reference.Name()), QString());
  TMyServer kind; // the database's default character set
  Window win(server, ours.Name());
  QStringList shown;
  // the file dialog, the encoding question and the end box, as the user
  // answers them
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *files = qobject_cast<QFileDialog *>(modal)) {
      // the name typed into the dialog's box and Return, as the user does
      auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(dump.DumpFile);
      QTest::keyClick(name, Qt::Key_Return);
    } else if (auto *codePage = qobject_cast<TfmBaseSelectCodePage *>(modal)) {
      shown << GetEncodingDisplayName(codePage->CharSet());
      EXPECT_TRUE(ClippedTexts(codePage).isEmpty())
          << ClippedTexts(codePage).join(u',').toStdString();
      for (const char *skin : {"Dark", "Light"}) {
        TSkinController::Instance()->SetSkinName(QLatin1String(skin));
        QCoreApplication::processEvents();
        Shoot(codePage, QStringLiteral("script-encoding"));
      }
      codePage->done(mrOk);
    }
  });
  answer.start(20);
  win.w->Action(QStringLiteral("aExecuteFromFile"))->trigger();
  win.WaitForRun();
  answer.stop();
  EXPECT_EQ(shown, QStringList{GetEncodingDisplayName(ctUtf8)});
  EXPECT_EQ(win.w->Messages()->rowCount(), 0);
  EXPECT_EQ(dump.State(ours.Name()).toStdString(), dump.State(reference.Name()).toStdString());
}

// Open... of a file that only an 8-bit code page reads asks its character
// set, as a run from the file does: a dump with raw BLOB bytes read as
// Windows-1252 had every text and binary value changed by Execute. The
// editor holds text only, so such a dump, taken as UTF-8 as the database
// is, is not opened but said why; a latin1 file chosen as latin1 opens and
// runs right.
TEST(ScriptWindow, OpenAsksTheCharacterSetOfAFileOnlyACodePageReads) {
  TESSALY_REQUIRE_MYSQL(server);
  ScriptDumpFixture dump(server, false);
  ASSERT_TRUE(dump.Error.isEmpty()) << dump.Error.toStdString();
  ScratchDatabase ours(server);
  ASSERT_EQ(ours.Exec(QStringLiteral("CREATE TABLE t (a VARCHAR(20))")), QString());
  QTemporaryDir dir;
  const QString latin1 = dir.filePath(QStringLiteral("latin1.sql"));
  ASSERT_TRUE(WriteTestFile(latin1, "INSERT INTO t VALUES ('Gr\xFC\xDF"
                                    "e');\n"));
  TMyServer kind; // the database's default character set
  struct Case {
    QString File;
    TCharsetType Chosen; // ctUndefined: the one offered
    bool Opens;
  };
  for (const Case &c : {Case{dump.DumpFile, ctUndefined, false}, Case{latin1, ctLatin1, true}}) {
    SCOPED_TRACE(c.File.toStdString());
    Window win(server, ours.Name());
    win.db->Connect(); // as the explorer has it when the window opens
    win.w->SetScriptText(QStringLiteral("SELECT 0;"));
    win.w->SetModified(false);
    QStringList offered, errors;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget *modal = QApplication::activeModalWidget();
      if (auto *files = qobject_cast<QFileDialog *>(modal)) {
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(c.File);
        QTest::keyClick(name, Qt::Key_Return);
      } else if (auto *codePage = qobject_cast<TfmBaseSelectCodePage *>(modal)) {
        offered << GetEncodingDisplayName(codePage->CharSet());
        if (c.Chosen != ctUndefined)
          codePage->SetCharSet(c.Chosen);
        codePage->done(mrOk);
      } else if (auto *box =
                     modal ? modal->findChild<QLabel *>(QStringLiteral("Message")) : nullptr) {
        errors << box->text();
        qobject_cast<QDialog *>(modal)->done(QDialog::Rejected);
      }
    });
    answer.start(20);
    win.w->Action(QStringLiteral("aOpen"))->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !win.w->FileOpening(); }, 30000));
    if (!c.Opens)
      WaitUntil([&] { return !errors.isEmpty(); }, 10000);
    EXPECT_EQ(offered, QStringList{GetEncodingDisplayName(ctUtf8)});
    if (!c.Opens) {
      ASSERT_EQ(errors.size(), 1);
      EXPECT_TRUE(errors[0].contains(QStringLiteral("bytes that are no Unicode (UTF-8) text")))
          << errors[0].toStdString();
      EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 0;"));
      EXPECT_EQ(win.w->FileName(), QString());
      answer.stop();
      continue;
    }
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(win.w->FileName(), c.File);
    EXPECT_EQ(win.w->smmEdit()->Text(), QString::fromUtf8("INSERT INTO t VALUES ('Grüße');\n"));
    win.Run("aExecute");
    answer.stop();
    EXPECT_EQ(ClientQuery(server, ours.Name(), QStringLiteral("SELECT a FROM t")),
              QString::fromUtf8("Grüße\n"));
  }
}

// A script file is read by the editor frame's loader off the GUI thread:
// the window answers at once, runs nothing and saves nothing meanwhile, and
// takes the name and the text when the loader hands it over.
TEST(ScriptWindow, AFileLoadsThroughTheLoaderWhileTheWindowKeepsAnswering) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("load.sql"));
  ASSERT_TRUE(WriteTestFile(file, "SELECT 'from the file';\n"));
  Window win;
  win.w->SetScriptText(QStringLiteral("SELECT 0;"));
  ASSERT_TRUE(win.w->SetFileName(file));
  // the GUI thread has not turned its loop: the text cannot be in yet
  EXPECT_TRUE(win.w->FileOpening());
  EXPECT_EQ(win.w->LoadingFileName(), file);
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 0;"));
  EXPECT_FALSE(win.w->Action(QStringLiteral("aExecute"))->isEnabled());
  EXPECT_FALSE(win.w->Action(QStringLiteral("aSave"))->isEnabled());
  EXPECT_EQ(win.w->FileName(), QString());
  win.w->WaitForFile();
  EXPECT_FALSE(win.w->FileOpening());
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 'from the file';\n"));
  EXPECT_EQ(win.w->FileName(), file);
  EXPECT_FALSE(win.w->Modified());
  EXPECT_TRUE(win.w->Action(QStringLiteral("aExecute"))->isEnabled());
  EXPECT_TRUE(win.w->Action(QStringLiteral("aSave"))->isEnabled());
  EXPECT_EQ(win.w->RecentFiles().Files().value(0), file);
  // a file that cannot be read starts nothing, says so and keeps the script
  QStringList errors;
  SetDialogRunHook([&errors](QDialog *box) {
    errors << box->findChild<QLabel *>(QStringLiteral("Message"))->text();
    QTimer::singleShot(0, box, [box] { box->done(QDialog::Rejected); });
  });
  EXPECT_FALSE(win.w->SetFileName(dir.filePath(QStringLiteral("missing.sql"))));
  SetDialogRunHook(nullptr);
  EXPECT_EQ(errors, QStringList{"Cannot open the file '" + dir.filePath("missing.sql") + "'."});
  EXPECT_FALSE(win.w->FileOpening());
  EXPECT_EQ(win.w->FileName(), file);
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 'from the file';\n"));
}

// Stop (the waiting panel's Cancel) while a script loads: an empty, unnamed
// script that runs and loads again.
TEST(ScriptWindow, StoppingALoadLeavesAnEmptyScriptReadyForTheNext) {
  QTemporaryDir dir;
  const QString big = dir.filePath(QStringLiteral("big.sql"));
  QByteArray lines;
  for (int i = 0; i < 20000; ++i)
    lines += "INSERT INTO t VALUES (" + QByteArray::number(i) + ", 'a row of the dump');\n";
  ASSERT_TRUE(WriteTestFile(big, lines));
  const QString small = dir.filePath(QStringLiteral("small.sql"));
  ASSERT_TRUE(WriteTestFile(small, "SELECT 2;"));
  Window win;
  ASSERT_TRUE(win.w->SetFileName(small));
  win.w->WaitForFile();
  ASSERT_TRUE(win.w->SetFileName(big));
  // the loader's text reaches the window only through its event loop, so
  // the stop comes first whatever the thread has read
  win.w->frmEdit()->frmWaiting()->buCancelClick();
  win.w->WaitForFile();
  EXPECT_FALSE(win.w->FileOpening());
  EXPECT_EQ(win.w->smmEdit()->Text(), QString());
  EXPECT_EQ(win.w->FileName(), QString());
  EXPECT_FALSE(win.w->Modified());
  EXPECT_TRUE(win.w->Action(QStringLiteral("aSave"))->isEnabled());
  EXPECT_TRUE(win.w->Action(QStringLiteral("aExecute"))->isEnabled());
  ASSERT_TRUE(win.w->SetFileName(small));
  win.w->WaitForFile();
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 2;"));
  EXPECT_EQ(win.w->FileName(), small);
}

TEST(ScriptWindow, OutsideWritesAskOnceOnActivationAndTheOwnSaveAsksNothing) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("watched.sql"));
  ASSERT_TRUE(WriteTestFile(file, "SELECT 1;"));
  Window win;
  ASSERT_TRUE(win.w->SetFileName(file));
  win.w->WaitForFile();
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 1;"));
  win.answer = QMessageBox::Yes;
  // the window's own save
  win.w->smmEdit()->SetText(QStringLiteral("SELECT 22;"));
  ASSERT_TRUE(win.w->SaveScriptAs(file));
  win.Pump(300);
  EXPECT_TRUE(win.asked.isEmpty());
  EXPECT_FALSE(win.w->FileChanged());
  // The save's thread writes while the window takes its events, which may
  // bring the watch's report of the write before the save has ended: a
  // long script written again and again is still the window's own.
  QString text;
  for (int i = 0; i < 40000; ++i)
    text += QStringLiteral("SELECT %1, 'a line of a long script';\n").arg(i);
  for (int i = 0; i < 6; ++i) {
    win.w->smmEdit()->SetText(text + QString::number(i));
    ASSERT_TRUE(win.w->SaveScriptAs(file));
    win.Pump(100);
    EXPECT_FALSE(win.w->FileChanged()) << "save " << i;
  }
  win.w->smmEdit()->SetText(QStringLiteral("SELECT 22;"));
  ASSERT_TRUE(win.w->SaveScriptAs(file));
  win.Pump(300);
  EXPECT_TRUE(win.asked.isEmpty());
  // another program writes while the window is not active
  ASSERT_TRUE(WriteTestFile(file, "SELECT 333;"));
  QElapsedTimer t;
  t.start();
  while (!win.w->FileChanged() && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(win.w->FileChanged());
  EXPECT_TRUE(win.asked.isEmpty());
  win.w->SetFileChanged(true); // what activation does
  win.w->WaitForFile();
  EXPECT_EQ(win.asked, QStringList{QStringLiteral(
                           "'watched.sql' has been modified. Would you like to reload it?")});
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 333;"));
  EXPECT_FALSE(win.w->FileChanged());
}

TEST(ScriptWindow, TheEditorFrameKeepsTheCodePageAndFillsTheStatusPanels) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("cyr.sql"));
  // "SELECT 'привет';" in code page 1251
  const QByteArray cp1251("SELECT '\xEF\xF0\xE8\xE2\xE5\xF2';");
  ASSERT_TRUE(WriteTestFile(file, cp1251));
  Window win;
  ASSERT_TRUE(win.w->SetFileName(file, ctCp1251));
  win.w->WaitForFile();
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 'привет';"));
  TStatusBar *status = win.w->stScript();
  ASSERT_EQ(status->PanelCount(), 8);
  EXPECT_EQ(status->PanelText(2), QString());
  EXPECT_FALSE(status->PanelText(1).isEmpty()); // the caret
  EXPECT_EQ(status->PanelText(5), GetEncodingDisplayName(ctCp1251));
  win.w->smmEdit()->SetCaretPos(0);
  win.w->smmEdit()->insert(QStringLiteral("-- x\n"));
  EXPECT_TRUE(win.w->Modified());
  EXPECT_EQ(status->PanelText(2), QStringLiteral("Modified"));
  ASSERT_TRUE(win.w->SaveScriptAs(file));
  EXPECT_EQ(status->PanelText(2), QString());
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("-- x\n") + cp1251);
}

TEST(ScriptWindow, TheEditorMenusAndTheSaveCommandServeTheScript) {
  Window win;
  QMenu *edit = win.w->frmEdit()->PopupMenu();
  EXPECT_EQ(edit->actions().value(0), win.w->Action(QStringLiteral("aExecute")));
  EXPECT_FALSE(edit->actions().contains(win.w->frmEdit()->Action(QStringLiteral("sqlSaveToFile"))));
  EXPECT_FALSE(
      edit->actions().contains(win.w->frmEdit()->Action(QStringLiteral("sqlLoadFromFile"))));
  const QList<QAction *> results = win.w->frmRes()->PopupMenu()->actions();
  EXPECT_EQ(results.value(0), win.w->Action(QStringLiteral("aSaveResults")));
  EXPECT_EQ(results.value(1), win.w->Action(QStringLiteral("aClearResults")));
  EXPECT_EQ(win.w->frmEdit()->PrintingCaption, QStringLiteral("Content of SQL script"));
  EXPECT_EQ(win.w->frmRes()->PrintingCaption, QStringLiteral("Content of SQL log"));
  // 1002 (save) only while there is something to save
  EXPECT_FALSE(win.w->smmEdit()->OnCheckCommand(1002, nullptr));
  win.w->SetScriptText(QStringLiteral("SELECT 1;"));
  win.w->SetModified(true);
  EXPECT_TRUE(win.w->smmEdit()->OnCheckCommand(1002, nullptr));
  EXPECT_FALSE(EditorCommandAllowed(1002, false));
  EXPECT_TRUE(EditorCommandAllowed(1001, false));
}

TEST(ScriptWindow, SaveResultsWritesTheLogAndSaysWhenTheFileCannotBeWritten) {
  Window win;
  win.w->Action(QStringLiteral("aResults"))->setChecked(true);
  const QString log = QStringLiteral("SELECT 'привет';\r\n\r\n\"привет\"\r\n");
  win.w->smmResults()->SetText(log);
  QTemporaryDir dir;
  const QString kept = dir.filePath(QStringLiteral("results.txt"));
  ASSERT_TRUE(WriteTestFile(kept, "old"));
  QString target;
  QStringList shown;
  SetDialogRunHook([&](QDialog *dialog) {
    int result = QDialog::Accepted;
    if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
      shown << files->objectName();
      files->selectFile(target);
    } else if (auto *form = qobject_cast<TMessageForm *>(dialog)) {
      shown << form->Model().Message;
      result = mrOk;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
  });
  const auto unhook = qScopeGuard([] { SetDialogRunHook({}); });
  // the command of the results' popup menu
  QAction *save = win.w->frmRes()->PopupMenu()->actions().value(0);
  ASSERT_TRUE(save && save->isEnabled());

  target = kept;
  save->trigger();
  EXPECT_EQ(shown, QStringList{QStringLiteral("dlgSaveResults")});
  QFile written(kept);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(written.readAll()), log);

  // a folder that is not there: the user is told, the log stays
  shown.clear();
  target = dir.filePath(QStringLiteral("gone/results.txt"));
  save->trigger();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[1].startsWith(
      QStringLiteral("Cannot write the file '%1'.").arg(QDir::toNativeSeparators(target))))
      << shown[1].toStdString();
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_EQ(win.w->smmResults()->Text(), log);
  EXPECT_EQ(win.w->StatusText(), QString());

  // a disk that takes only part of a long log (a file size limit here): the
  // user is told and the old file stays. A text larger than the file's
  // buffer goes to the disk at once, and the part that fitted counted as
  // the whole.
  QString longLog;
  for (int i = 0; i < 2000; ++i)
    longLog += QStringLiteral("SELECT %1;\r\n\r\n%1\r\n").arg(i);
  win.w->smmResults()->SetText(longLog);
  shown.clear();
  target = kept;
  {
    TFileSizeLimit full(4096);
    save->trigger();
  }
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[1].startsWith(
      QStringLiteral("Cannot write the file '%1'.").arg(QDir::toNativeSeparators(kept))))
      << shown[1].toStdString();
  QFile after(kept);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(after.readAll()), log);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("results.txt")});
}

TEST(ScriptWindow, TheDatabaseTreeListsConnectedDatabasesUnderTheirHostAndBindsTheChoice) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  Window win(server, scratch.Name());
  TTreeList *tree = win.w->btvDatabases()->Tree();
  // The tree is filled again a moment after the database changes.
  auto databasesShown = [&](int count) {
    return WaitUntil([&] { return tree->Count() == 1 && tree->Items(0)->Count() == count; });
  };
  ASSERT_TRUE(databasesShown(0)); // not connected: no node
  win.db->Connect();
  win.w->ApplyDatabase(win.db);
  ASSERT_TRUE(databasesShown(1));
  TTreeListNode *dbNode = tree->Items(0)->Items(0);
  EXPECT_EQ(dbNode->Text(), win.db->Alias());
  EXPECT_EQ(win.w->btvDatabases()->Text(), win.db->Alias());
  // the host's node unbinds, the database's binds again
  tree->SetFocusedNode(tree->Items(0));
  win.w->btvDatabases()->OnChange(win.w->btvDatabases());
  EXPECT_EQ(win.w->ManagerDatabase(), nullptr);
  tree->SetFocusedNode(dbNode); // before the refill
  win.w->btvDatabases()->OnChange(win.w->btvDatabases());
  EXPECT_EQ(win.w->ManagerDatabase(), win.db);
}

TEST(ScriptWindow, TheCodeFeaturesButtonSwitchesTheLexerAndItsCaptions) {
  Window win;
  QAction *features = win.w->Action(QStringLiteral("aDisableAllCodeFeatures"));
  EXPECT_EQ(features->text(), QStringLiteral("Disable All Code Features"));
  features->setChecked(true);
  EXPECT_TRUE(win.w->frmEdit()->DisableLexer());
  EXPECT_TRUE(win.w->ScriptOptions()->DisableLexer());
  EXPECT_EQ(features->text(), QStringLiteral("Enable All Code Features"));
  EXPECT_EQ(win.w->smmEdit()->SyntObj(), nullptr);
  features->setChecked(false);
  EXPECT_FALSE(win.w->frmEdit()->DisableLexer());
  EXPECT_EQ(features->text(), QStringLiteral("Disable All Code Features"));
}

TEST(ScriptWindow, AMissingRecentFileRaisesAndLeavesTheScript) {
  Window win;
  win.w->SetScriptText(QStringLiteral("SELECT 1;"));
  win.w->SetModified(false);
  try {
    win.w->ReopenScript(QStringLiteral("/nonexistent/old.sql"));
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The file '/nonexistent/old.sql' does not exist."));
  }
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 1;"));
}

TEST(ScriptWindow, ADroppedFileIsLoadedAndADropOfSeveralIgnored) {
  QTemporaryDir dir;
  QStringList files;
  for (const char *name : {"a.sql", "b.sql"}) {
    files << dir.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(WriteTestFile(files.last(), QByteArray("SELECT '") + name + "';"));
  }
  Window win;
  EXPECT_FALSE(win.w->DropFiles(files));
  EXPECT_EQ(win.w->smmEdit()->Text(), QString());
  EXPECT_TRUE(win.w->DropFiles({files[1]}));
  win.w->WaitForFile();
  EXPECT_EQ(win.w->smmEdit()->Text(), QStringLiteral("SELECT 'b.sql';"));
  EXPECT_EQ(win.w->FileName(), files[1]);
  EXPECT_FALSE(win.w->Modified());
}

TEST(ScriptWindow, TheReopenMenuListsTheRecentFilesNewestFirst) {
  QTemporaryDir dir;
  Window win;
  QStringList files;
  for (const char *name : {"one.sql", "two.sql"}) {
    files << dir.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(WriteTestFile(files.last(), "SELECT 1;"));
    ASSERT_TRUE(win.w->SetFileName(files.last()));
    win.w->WaitForFile();
  }
  TBarPopupMenu *menu = win.w->pmReopenScripts();
  for (int pass = 0; pass < 2; ++pass) { // a second drop-down lists them once
    menu->OnPopup(menu);
    ASSERT_EQ(menu->ItemLinks()->Count(), 4);
    EXPECT_EQ(menu->ItemLinks()->Items(2)->Item()->Caption(), files[1]);
    EXPECT_TRUE(menu->ItemLinks()->Items(2)->BeginGroup());
    EXPECT_EQ(menu->ItemLinks()->Items(3)->Item()->Caption(), files[0]);
  }
  menu->ItemLinks()->Items(3)->Item()->Click();
  win.w->WaitForFile();
  EXPECT_EQ(win.w->FileName(), files[0]);
  EXPECT_EQ(win.w->RecentFiles().Files().first(), files[0]);
}

// A file opened with Ctrl+O is shown from its start, whatever part of the
// script before it was in view: opened after the end of a long script was
// shown, a short one stood scrolled out of view below its last line, the
// window showing an empty editor.
TEST(ScriptWindow, AnOpenedFileIsShownFromItsStart) {
  QTemporaryDir dir;
  const QString longer = dir.filePath(QStringLiteral("long.sql"));
  const QString shorter = dir.filePath(QStringLiteral("short.sql"));
  QByteArray lines;
  for (int i = 0; i < 300; ++i)
    lines += "SELECT " + QByteArray::number(i) + ";\n";
  ASSERT_TRUE(WriteTestFile(longer, lines + "SELECT '" + QByteArray(400, 'x') + "';"));
  ASSERT_TRUE(WriteTestFile(shorter, "SELECT 1;\nSELECT 2;\n"));
  Window win;
  ASSERT_TRUE(win.Shown());
  TSQLUniMemo *editor = win.w->smmEdit();
  // Ctrl+O in the editor; the name typed into the open dialog and Return
  const auto open = [&](const QString &file) {
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(file);
        QTest::keyClick(name, Qt::Key_Return);
      }
    });
    answer.start(20);
    win.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.w));
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_O, Qt::ControlModifier);
    win.w->WaitForFile();
    ASSERT_EQ(win.w->FileName(), file);
  };
  open(longer);
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  win.Pump(50);
  ASSERT_GT(editor->FirstVisibleLine(), 200);
  ASSERT_GT(editor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
  open(shorter);
  win.Pump(50);
  EXPECT_EQ(editor->Text(), QStringLiteral("SELECT 1;\nSELECT 2;\n"));
  EXPECT_EQ(editor->FirstVisibleLine(), 0);
  EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
  EXPECT_EQ(editor->CaretPos(), 0);
}

// Ctrl+O right after the window opens, the focus still outside the editor:
// the Open command runs once (the Open button's drop-down lists it too).
TEST(ScriptWindow, CtrlOOpensOnceWithTheFocusOutsideTheEditor) {
  Window win;
  ASSERT_TRUE(win.Shown());
  QAction *open = win.w->Action(QStringLiteral("aOpen"));
  QObject::disconnect(open, &QAction::triggered, win.w, nullptr); // no file dialog here
  int opens = 0;
  QObject::connect(open, &QAction::triggered, [&opens] { ++opens; });
  auto *tree = win.w->findChild<QTreeView *>(QStringLiteral("tlExplorer"));
  ASSERT_NE(tree, nullptr);
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(open->menu(), nullptr);
}

// The run commands sit in the Execute button's drop-down and in the editor's
// menu; the save commands in the Save button's drop-down.
TEST(ScriptWindow, TheRunAndSaveMenusHoldTheirCommands) {
  Window win;
  auto names = [](const QList<QAction *> &actions) {
    QStringList out;
    for (QAction *a : actions)
      if (!a->isSeparator())
        out << a->objectName();
    return out;
  };
  win.w->pmRun()->RebuildMenu();
  win.w->pmSaveScript()->RebuildMenu();
  EXPECT_EQ(names(win.w->pmRun()->Menu()->actions()),
            QStringList({"aExecuteSelected", "aExecuteUnderCursor", "aExecuteFromCursor"}));
  EXPECT_EQ(names(win.w->pmSaveScript()->Menu()->actions()),
            QStringList({"aSave", "aSaveAs", "aSaveSharedScriptAs"}));
  QToolBar *bar = win.w->ToolBar()->ToolBar();
  for (const auto &[action, menu] :
       {std::pair{"aExecute", win.w->pmRun()}, std::pair{"aSave", win.w->pmSaveScript()},
        std::pair{"aOpen", win.w->pmReopenScripts()}}) {
    auto *button = qobject_cast<QToolButton *>(
        bar->widgetForAction(win.w->Action(QString::fromLatin1(action))));
    ASSERT_NE(button, nullptr) << action;
    EXPECT_EQ(button->menu(), menu->Menu()) << action;
  }
  const QStringList popup = names(win.w->frmEdit()->PopupMenu()->actions());
  for (const char *name :
       {"aExecute", "aExecuteSelected", "aExecuteUnderCursor", "aExecuteFromCursor"})
    EXPECT_TRUE(popup.contains(QLatin1String(name))) << name;
  EXPECT_EQ(win.w->Action(QStringLiteral("aExecuteUnderCursor"))->shortcut(),
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9));
}

// Execute from Cursor runs from the statement at the caret to the end.
TEST(ScriptWindow, ExecuteFromCursorRunsTheRestOfTheScript) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  Window win(server, scratch.Name());
  const QString text = QStringLiteral(
      "INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\nINSERT INTO t VALUES (3);\n");
  win.w->SetScriptText(text);
  win.w->smmEdit()->SetCaretPos(int(text.indexOf(QLatin1String("(2)"))));
  // enabled once the new text's statements are known
  QAction *from = win.w->Action(QStringLiteral("aExecuteFromCursor"));
  QElapsedTimer t;
  t.start();
  while (!from->isEnabled() && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(from->isEnabled());
  win.Run("aExecuteFromCursor");
  EXPECT_EQ(Values(server, scratch.Name()), QStringLiteral("2 3")) << win.Status().toStdString();
}

// Execute under Cursor with the caret right behind the delimiter that ends
// a statement runs that statement, whether a semicolon or a delimiter set
// by DELIMITER ends it; a step further on, the next one. Behind "$$" it ran
// the statement after it, and the statement was selected without its "$$".
TEST(ScriptWindow, UnderTheCursorRightBehindItsDelimiterRunsTheStatement) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  Window win(server, scratch.Name());
  const QString text = QStringLiteral("DELIMITER $$\nINSERT INTO t SELECT 1$$\n"
                                      "INSERT INTO t SELECT 2 $$\nDELIMITER //\n"
                                      "INSERT INTO t SELECT 3 //\nDELIMITER ;\n"
                                      "INSERT INTO t SELECT 4;\nINSERT INTO t SELECT 5;\n");
  win.w->SetScriptText(text);
  QAction *under = win.w->Action(QStringLiteral("aExecuteUnderCursor"));
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return under->isEnabled() && win.w->ParserUpdated();
  }));
  const struct {
    const char *Behind;
    int Further; // characters past it
    const char *Runs;
    const char *Selected;
  } cases[] = {
      {"SELECT 1$$", 0, "1", "INSERT INTO t SELECT 1$$\n"},
      {"SELECT 1$$", 1, "2", "INSERT INTO t SELECT 2 $$\n"},
      {"SELECT 2 $$", 0, "2", "INSERT INTO t SELECT 2 $$\n"},
      {"SELECT 3 //", 0, "3", "INSERT INTO t SELECT 3 //\n"},
      {"SELECT 4;", 0, "4", "INSERT INTO t SELECT 4;\n"},
      {"SELECT 4;", 1, "5", "INSERT INTO t SELECT 5;\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Behind) + " + " + std::to_string(c.Further));
    ASSERT_EQ(scratch.Exec(QStringLiteral("DELETE FROM t")), QString());
    const QString behind = QString::fromLatin1(c.Behind);
    win.w->smmEdit()->SetCaretPos(int(text.indexOf(behind) + behind.size()) + c.Further);
    win.Run("aExecuteUnderCursor");
    EXPECT_EQ(Values(server, scratch.Name()), QString::fromLatin1(c.Runs))
        << win.Status().toStdString();
    EXPECT_EQ(win.w->smmEdit()->SelText(), QString::fromLatin1(c.Selected));
  }
}

// The message of a failed statement is read whole in the message list: a
// syntax error, which names the place it found at its end, wraps in the
// Message column, also after the column has narrowed. It was cut at the
// column's edge with "..." before the place.
TEST(ScriptWindow, ALongErrorMessageIsShownWholeInTheMessageList) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  Window win(server, scratch.Name());
  ASSERT_TRUE(win.Shown());
  win.w->SetScriptText(QStringLiteral("SELECT 1;\nSELECT :p AS x FROM DUAL;\n"));
  win.w->smmEdit()->setFocus();
  QTest::keyClick(win.w->smmEdit(), Qt::Key_F9);
  win.WaitForRun();
  ASSERT_EQ(win.w->Messages()->rowCount(), 1);
  QTreeView *list = win.w->tlMessages();
  const QModelIndex message = list->model()->index(0, 1);
  const QString text = message.data().toString();
  ASSERT_TRUE(text.endsWith(QLatin1String("near ':p AS x FROM DUAL' at line 1")))
      << text.toStdString();
  for (const int width : {900, 700}) {
    SCOPED_TRACE(width);
    win.w->resize(width, 600);
    win.Pump(100);
    const QRect cell = list->visualRect(message);
    ASSERT_GT(list->fontMetrics().horizontalAdvance(text), cell.width()); // more than one line
    // the text's room in the cell: its width less the style's margins
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const QRect needed = list->fontMetrics().boundingRect(
        QRect(0, 0, cell.width() - 2 * margin, 10000), Qt::TextWordWrap, text);
    EXPECT_GE(cell.height(), needed.height()) << cell.width() << " wide";
    Shoot(win.w, QStringLiteral("script-long-error-%1").arg(width));
  }
}

// A script that changes the session's character set (as a dump made in
// another character set begins, in a version comment) has its texts read
// by the server in that set: the statements after it go in it, and back in
// the registration's after SET NAMES back. Sent in the registration's set
// all the same, "Grüße" was stored as "GrÃ¼ÃŸe".
TEST(ScriptWindow, TextsAfterSetNamesGoInTheCharacterSetItNames) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(
      scratch.Exec(QStringLiteral("CREATE TABLE t (n INT, a VARCHAR(20)) CHARACTER SET utf8mb4")),
      QString());
  Window win(server, scratch.Name());
  win.w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win.w));
  const char *const setNames[] = {"SET NAMES latin1;", "/*!40101 SET NAMES latin1 */;",
                                  "SET NAMES cp1251;"};
  for (const char *set : setNames) {
    SCOPED_TRACE(set);
    ASSERT_EQ(scratch.Exec(QStringLiteral("DELETE FROM t")), QString());
    const QString word = QString::fromLatin1(set).contains(QLatin1String("cp1251"))
                             ? QStringLiteral("Привет")
                             : QStringLiteral("Grüße");
    win.w->SetScriptText(QString::fromLatin1(set) +
                         QStringLiteral("\nINSERT INTO t VALUES (1, '%1');\n"
                                        "SET NAMES utf8mb4;\nINSERT INTO t VALUES (2, '%1');\n")
                             .arg(word));
    win.w->smmEdit()->setFocus();
    QTest::keyClick(win.w->smmEdit(), Qt::Key_F9);
    win.WaitForRun();
    EXPECT_EQ(win.w->Messages()->rowCount(), 0);
    const QString hex = QString::fromLatin1(word.toUtf8().toHex().toUpper());
    EXPECT_EQ(ClientQuery(server, scratch.Name(),
                          QStringLiteral("SELECT CONCAT(n, ':', HEX(a)) FROM t ORDER BY n"))
                  .simplified()
                  .toStdString(),
              QStringLiteral("1:%1 2:%1").arg(hex).toStdString());
  }
}

TEST(ScriptWindow, RunningStatusTexts) {
  struct Case {
    const char *sql;
    const char *text;
  } cases[] = {{"CREATE TABLE t (a INT);", "Creating table `t`"},
               {"INSERT INTO shop.items VALUES (1);", "Inserting data into `items`"},
               {"USE shop;", "Connecting to `shop`"},
               {"SELECT 1;", ""}};
  for (const Case &c : cases) {
    TMyParser parser;
    parser.ParseSqlStr(QString::fromLatin1(c.sql));
    ASSERT_EQ(parser.StatementCount(), 1);
    auto *st = dynamic_cast<TMyStatement *>(parser.GetStatement(0).get());
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(MyRunningStatusText(*st), QString::fromLatin1(c.text)) << c.sql;
  }
}

TEST(ScriptWindow, TheExplorerCommandSaysWhatItDoesAndCarriesNoTick) {
  Window win;
  QAction *explorer = win.w->Action(QStringLiteral("aViewExplorer"));
  const bool kept = win.w->ScriptOptions()->ParseSQL();
  win.w->ShowExplorer(true);
  // Shown: the command hides it; no tick says "hidden" meanwhile.
  EXPECT_FALSE(explorer->isCheckable());
  EXPECT_EQ(explorer->text(), QStringLiteral("Hide Explorer"));
  EXPECT_TRUE(win.w->ngExplorer()->Visible());
  explorer->trigger();
  EXPECT_FALSE(win.w->ExplorerShown());
  EXPECT_FALSE(win.w->ngExplorer()->Visible());
  EXPECT_FALSE(win.w->ScriptOptions()->ParseSQL());
  EXPECT_EQ(explorer->text(), QStringLiteral("Show Explorer"));
  explorer->trigger();
  EXPECT_TRUE(win.w->ExplorerShown());
  EXPECT_TRUE(win.w->ngExplorer()->Visible());
  EXPECT_TRUE(win.w->ScriptOptions()->ParseSQL());
  EXPECT_EQ(explorer->text(), QStringLiteral("Hide Explorer"));
  win.w->ScriptOptions()->SetParseSQL(kept);
}

// Typed into the script: a SELECT without a table is a statement of its own
// under "Tables", beside the node of the table another SELECT reads; no
// nameless table node.
TEST(ScriptWindow, TheStatementTreeShowsNoTableForASelectWithoutOne) {
  TMyServer kind; // the names of the tree's roots
  Window win;
  win.w->resize(900, 600);
  win.w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.w));
  win.w->smmEdit()->setFocus();
  QTest::keyClicks(win.w->smmEdit(), QStringLiteral("SELECT 42; SELECT id FROM t;"));
  TScriptTreeModel *tree = win.w->ScriptTree();
  const auto statements = [&] {
    int count = 0;
    std::function<void(const QStandardItem *)> walk = [&](const QStandardItem *node) {
      count += TScriptTreeModel::StatementIndex(node) >= 0;
      for (int r = 0; r < node->rowCount(); ++r)
        walk(node->child(r));
    };
    for (int r = 0; r < tree->rowCount(); ++r)
      walk(tree->item(r));
    return count;
  };
  ASSERT_TRUE(WaitUntil([&] { return statements() == 2; }, 30000)) << statements();
  ASSERT_EQ(tree->rowCount(), 1);
  QStandardItem *tables = tree->item(0);
  EXPECT_EQ(tables->text(), kind.GetObjectNames(TScriptTreeModel::Image(tables)));
  ASSERT_EQ(tables->rowCount(), 2);
  EXPECT_EQ(tables->child(0)->text(), QStringLiteral("t"));
  ASSERT_EQ(tables->child(0)->rowCount(), 1);
  EXPECT_EQ(TScriptTreeModel::StatementIndex(tables->child(0)->child(0)), 1);
  EXPECT_EQ(TScriptTreeModel::StatementIndex(tables->child(1)), 0);
  EXPECT_EQ(tables->child(1)->rowCount(), 0);
  auto *view = win.w->findChild<QTreeView *>(QStringLiteral("tlExplorer"));
  ASSERT_NE(view, nullptr);
  view->expandAll();
  Shoot(win.w, QStringLiteral("script-select-without-table"));
}

TEST(ScriptWindow, LooksRight) {
  TMyServer kind; // the names of the tree's roots
  Window win;
  win.w->SetScriptText(QStringLiteral("CREATE TABLE t (a INT);\nINSERT INTO t VALUES (1);\n"
                                      "INSERT INTO u VALUES (2);\nGRANT SELECT ON t TO x;\n"));
  win.w->resize(900, 600);
  win.w->show();
  // The parse a while after typing, then the tree.
  EXPECT_TRUE(WaitUntil([&] { return win.w->ScriptTree()->rowCount() >= 1; }));
  // typing goes to the script from the start
  EXPECT_EQ(win.w->focusWidget(), win.w->smmEdit())
      << (win.w->focusWidget() ? win.w->focusWidget()->metaObject()->className() : "none");
  if (!qEnvironmentVariableIsEmpty("TESSALY_SHOTS"))
    win.w->grab().save(qEnvironmentVariable("TESSALY_SHOTS") + QStringLiteral("/script.png"));
}

} // namespace
