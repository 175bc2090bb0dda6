#include "sqlwindows/MySQLEditorF.h"
#include "sqlwindows/MySQLScriptF.h"
#include "sqlwindows/PlanExport.h"
#include "sqlwindows/SQLEditorRules.h"

#include "appcore/BaseFavorites.h"
#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "appcore/ToolOptions.h"
#include "appcore/forms/ApplyGlobalShortcuts.h"
#include "dataaccess/direct/SSHFwd.h"
#include "dataview/BaseAsyncRunThread.h"
#include "dataview/MyDataFm.h"
#include "dataview/TimerDm.h"
#include "editor/SQLActns.h"
#include "editor/SQLUniMemo.h"
#include "editor/SQLUniSynLexer.h"
#include "editor/VantixDialogs.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/KeyMapping.h"
#include "foundation/forms/krDialogs.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLParser.h"
#include "metadata/MySqlMetaSession.h"
#include "platform/db/DB.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/DataGridNavigator.h"
#include <QToolBar>
#include <QToolButton>
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/registry/Registry.h"
#include "sqllang/SQLFormat.h"
#include "shell/AppShellSettings.h"
#include "shell/BaseChildF.h"
#include "tests/appcore/TestExplorerNodes.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "editor/BaseSelectCodePageF.h"
#include "platform/ui/StatusBar.h"
#include "foundation/storage/Charsets.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/TestServer.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QScopeGuard>
#include <QUuid>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include "tests/support/Screenshots.h"
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QHostAddress>
#include <QThread>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QWheelEvent>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

#include <unistd.h>

using namespace tessaly::test;

namespace {

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString Values(const MySqlServer &server, const QString &db) {
  return ClientQuery(server, db, QStringLiteral("SELECT a FROM t ORDER BY a"))
      .replace(u'\n', u' ')
      .trimmed();
}

using tessaly::test::WaitUntil;

// A MySQL frame that keeps a guarded pointer to the last runner it started,
// so that a test can see when that runner has ended and gone.
class TRunnerWatchFrame : public TMyDataFrame {
public:
  using TMyDataFrame::TMyDataFrame;
  QPointer<TBaseAsyncRunThread> LastRunner;

protected:
  TBaseAsyncRunThread *CreateAsyncRunner(
      TDataSet *DataSet, bool ForExecSql,
      std::function<void(TBaseAsyncRunThread *, TDataSet *, const QString &, const QString &)>
          EndHandler) override {
    TBaseAsyncRunThread *runner =
        TMyDataFrame::CreateAsyncRunner(DataSet, ForExecSql, std::move(EndHandler));
    LastRunner = runner;
    return runner;
  }
};

// The KILL statements this program sent, on any of its sessions.
class TKillsSeen {
public:
  TKillsSeen() {
    FMonitor.OnMonitorEvent = [this](const QString &sql, const QString &, const QString &,
                                     bool started, double, int, int) {
      if (started && sql.trimmed().startsWith(QLatin1String("KILL"), Qt::CaseInsensitive))
        ++FKills;
    };
    MonitorList()->AddMonitor(&FMonitor);
  }
  ~TKillsSeen() { MonitorList()->DeleteMonitor(&FMonitor); }
  int Kills() const { return FKills.load(); }

private:
  TZMonitor FMonitor;
  std::atomic<int> FKills{0};
};

struct Editor : ::testing::Test {
  std::unique_ptr<TMyServer> kind = std::make_unique<TMyServer>();
  TMyClassFactory factory;
  TBaseClassFactory *previous = ClassFactory();
  MySqlServer server;
  std::unique_ptr<ScratchDatabase> scratch;
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TMyDatabase *db = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  TfmMySQLEditor *w = nullptr;
  QStringList asked;
  QList<int> answers; // taken in turn; none left: the first button
  QStringList informed;
  bool resultsOnSameTab = false;

  void SetUp() override {
    factory.DataFrame.Register<TMyDataFrame>();
    dmTimer = new TdmTimer();
    SetClassFactory(&factory);
    QString why;
    ASSERT_TRUE(FindSandboxServer(server, why)) << why.toStdString();
    scratch = std::make_unique<ScratchDatabase>(server);
    PointAtSandbox(db, server, scratch->Name());
    SQLEditorOptions()->SetShowEachResult(false);
    SQLEditorOptions()->SetExplainQuery(false);
    SQLEditorOptions()->SetRefreshDBExplorer(false);
    // Results on their own page, whatever an earlier test chose.
    resultsOnSameTab = SQLEditorOptions()->QueryResultsOnSameTab();
    SQLEditorOptions()->SetQueryResultsOnSameTab(false);
    w = new TfmMySQLEditor;
    w->AfterConstruction();
    w->OnQuestion = [this](const QString &text, const QStringList &) {
      asked << text;
      return answers.isEmpty() ? 0 : answers.takeFirst();
    };
    w->OnCheckQuestion = [this](const QString &text, const QStringList &, const QString &, bool &) {
      asked << text;
      return answers.isEmpty() ? 0 : answers.takeFirst();
    };
    w->OnInformation = [this](const QString &text) { informed << text; };
  }
  void TearDown() override {
    if (w) {
      w->SetCloseWithoutQuestions(true);
      delete w;
    }
    if (db->Active())
      db->Disconnect();
    SQLEditorOptions()->SetQueryResultsOnSameTab(resultsOnSameTab);
    SetClassFactory(previous);
    delete dmTimer;
    dmTimer = nullptr;
  }
  void Open() {
    ASSERT_TRUE(db->Connect());
    w->SetManagerDatabase(db);
    ASSERT_NE(w->DataFrame(), nullptr);
  }
  void SetText(const QString &text) { w->smmEdit()->SetText(text); }
  // The window closed and a new one opened in its place.
  void NewWindow() {
    w->SetCloseWithoutQuestions(true);
    delete w;
    w = new TfmMySQLEditor;
    w->AfterConstruction();
    w->OnQuestion = [this](const QString &text, const QStringList &) {
      asked << text;
      return 0;
    };
  }
  // A row of t inserted in the window's open transaction.
  void InsertInATransaction() {
    db->setProperty("UseTransactions", true);
    db->setProperty("AutoCommit", false);
    Open();
    scratch->Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB"));
    SetText(QStringLiteral("INSERT INTO t VALUES (1)"));
    Run();
  }
  void Run(const char *action = "aRunQuery") {
    w->Action(QString::fromLatin1(action))->trigger();
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
  }
  // The first column of the rows the data frame shows.
  QStringList Rows() {
    QStringList rows;
    TDataSet *q = w->DataFrame()->Query();
    if (!q || !q->Active())
      return rows;
    for (q->First(); !q->Eof(); q->Next())
      rows << q->Fields()->Fields(0)->AsString();
    return rows;
  }
  QString Messages() const { return w->mmMessage()->toPlainText(); }
  // "1" while a session of the server runs the statement, "0" once none does.
  QString Running(const QString &statement) {
    return ClientQuery(server, QString(),
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                      "INFO = '%1'")
                           .arg(statement))
        .trimmed();
  }
  // A second registered database of the scratch one, reached through relay.
  TMyDatabase *RelayedDatabase(const TRelayThenSilentServer &relay, const QString &alias) {
    auto *target = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
    PointAtSandbox(target, server, scratch->Name());
    target->SetAlias(alias);
    target->SetHost(QStringLiteral("127.0.0.1"));
    target->SetPort(QString::number(relay.Port()));
    return target;
  }
  // The background parse of the current text is done.
  bool Parsed() const {
    return w->ParserThread() && !w->ParserThread()->Terminated() && w->ParserThread()->isFinished();
  }
};

TEST(EditorRules, CaptionLayoutAndFileNames) {
  EXPECT_EQ(FormatSQLEditorCaption(QString(), QString(), false, 0),
            QStringLiteral("SQL Editor - []"));
  EXPECT_EQ(FormatSQLEditorCaption(QStringLiteral("shop"), QStringLiteral("/tmp/a.sql"), false, 0),
            QStringLiteral("SQL Editor - [shop] - /tmp/a.sql"));
  const TStoredSplitter closed = DecodeStoredSplitter(0x8000 + 500, 300);
  EXPECT_TRUE(closed.Closed);
  EXPECT_EQ(closed.Size, 100);
  const TStoredSplitter open = DecodeStoredSplitter(150, 300);
  EXPECT_FALSE(open.Closed);
  EXPECT_EQ(open.Size, 150);
  EXPECT_EQ(EncodeStoredSplitter(true, 100), 0x8000 + 100);
  EXPECT_EQ(ResultsPanelHeight(100, 1010, 10), 200);
  EXPECT_EQ(ResultsPanelHeight(950, 1010, 10), 900);
  EXPECT_EQ(FileNameFromTabCaption(QStringLiteral("  &a*/:b<>?\"c")), QStringLiteral("a b c"));
  EXPECT_EQ(RunResultCaption(2, 1, QStringLiteral(" SELECT *\n  FROM orders ")),
            QStringLiteral("2: SELECT * FROM orders"));
  EXPECT_EQ(RunResultCaption(3, 2, QStringLiteral("CALL p()")), QStringLiteral("3.2: CALL p()"));
  EXPECT_EQ(RunResultCaption(1, 1, QString(40, u'x')),
            QStringLiteral("1: ") + QString(27, u'x') + QStringLiteral("..."));
  EXPECT_EQ(RunResultCaption(4, 1, QString()), QStringLiteral("4"));
  EXPECT_EQ(MyStatementTypeToObjectType(int(TMyStatementType::mystCreateTable)), 1);
  EXPECT_EQ(MyStatementTypeToObjectType(int(TMyStatementType::mystAlterView)), -1);
  EXPECT_EQ(MyStatementTypeToObjectType(int(TMyStatementType::mystCreateView)), 30);
}

TEST(EditorRules, LogEntriesHideAccountPasswords) {
  const QString entry =
      SQLLogStatementEntry(QDateTime::currentDateTime(),
                           QStringLiteral("CREATE USER u@localhost IDENTIFIED BY 'secret'"));
  EXPECT_TRUE(entry.startsWith(QStringLiteral("/*------ ")));
  EXPECT_FALSE(entry.contains(QStringLiteral("secret")));
  EXPECT_TRUE(entry.contains(QStringLiteral("IDENTIFIED BY '***';")));
  EXPECT_EQ(SQLLogResultComment(QStringLiteral("done")),
            QStringLiteral("/* Result: \"done\" */\r\n\r\n"));
  EXPECT_FALSE(SQLLogErrorComment(QStringLiteral("near 'IDENTIFIED BY 'secret''")).isEmpty());
}

TEST(EditorRules, SaveAllWritesEveryTab) {
  const QString text = SaveAllQueriesText(QStringLiteral("Prod"),
                                          {{QStringLiteral("&1"), QStringLiteral("SELECT 1")},
                                           {QStringLiteral("two"), QStringLiteral("SELECT 2")}});
  EXPECT_EQ(text, QStringLiteral("/* \r\n    Prod\r\n    SQL Editor queries\r\n */\r\n\r\n"
                                 "/*  Page 1  */\r\n\r\nSELECT 1\r\n\r\n"
                                 "/*  Page two  */\r\n\r\nSELECT 2\r\n\r\n"));
}

// A window without a database (as the disconnect of its database leaves
// it) has empty brackets in its caption and nothing to run or explain on:
// Execute, Execute under Cursor and Explain Query wait for a database, where
// F9 and their buttons did nothing without a word.
TEST_F(Editor, AWindowWithoutADatabaseHasEmptyBracketsAndWaitsForOneToRun) {
  const char *const commands[] = {"aRunQuery", "aRunUnderCursor", "aExplainQuery"};
  const auto state = [&] {
    w->UpdateActions();
    QStringList enabled;
    for (const char *name : commands) {
      const QString n = QLatin1String(name + 1);
      auto *button = w->findChild<TBarItem *>(QStringLiteral("bb") + n);
      enabled << QStringLiteral("%1 %2 %3")
                     .arg(QLatin1String(name))
                     .arg(w->Action(QLatin1String(name))->isEnabled())
                     .arg(button ? button->Enabled() : -1);
    }
    if (auto *item = w->findChild<TNavBarItem *>(QStringLiteral("nbiRunQuery")))
      enabled << QStringLiteral("nbiRunQuery %1").arg(item->Visible());
    return enabled.join(QStringLiteral(", ")).toStdString();
  };
  const std::string off = "aRunQuery 0 0, aRunUnderCursor 0 -1, aExplainQuery 0 0, nbiRunQuery 0";
  const std::string on = "aRunQuery 1 1, aRunUnderCursor 1 -1, aExplainQuery 1 1, nbiRunQuery 1";
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("SQL Editor - []"));
  SetText(QStringLiteral("SELECT 1 AS a"));
  ASSERT_TRUE(WaitUntil([this] { return Parsed(); }));
  EXPECT_EQ(state(), off);
  Open();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("SQL Editor - [%1]").arg(scratch->Name()));
  SetText(QStringLiteral("SELECT 1 AS a"));
  ASSERT_TRUE(WaitUntil([this] { return Parsed(); }));
  EXPECT_EQ(state(), on);
  w->smmEdit()->setFocus();
  QTest::keyClick(w->smmEdit(), Qt::Key_F9);
  WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
  EXPECT_EQ(Rows(), QStringList({"1"})) << Messages().toStdString();
  // The database disconnected, the window stays without one.
  w->SetManagerDatabase(nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("SQL Editor - []"));
  ASSERT_TRUE(WaitUntil([this] { return Parsed(); }));
  EXPECT_EQ(state(), off);
  Pump(300); // the navigation bar lays its groups out again
  Shoot(w, QStringLiteral("sqleditor-without-database"));
}

TEST_F(Editor, ShowEachResultPausesAfterASelect) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
  SQLEditorOptions()->SetShowEachResult(true);
  SetText(
      QStringLiteral("INSERT INTO t VALUES (1);\nSELECT a FROM t;\nINSERT INTO t VALUES (2);\n"));
  Run();
  EXPECT_EQ(Rows(), QStringList({"1"}));
  EXPECT_EQ(w->DebugPos(), 1);
  EXPECT_EQ(w->RunHintText(), QStringLiteral("Continue Batch Execution"));
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
  Run();
  EXPECT_EQ(w->DebugPos(), -1);
  EXPECT_EQ(w->RunHintText(), QStringLiteral("Execute"));
  EXPECT_EQ(
      ClientQuery(server, scratch->Name(), QStringLiteral("SELECT COUNT(*) FROM t")).trimmed(),
      QStringLiteral("2"));
}

// A batch paused in one tab is continued there only: F9 in another tab
// runs that tab's text from its start (it skipped the statements above the
// paused line), and the hint there says Execute.
TEST_F(Editor, APausedBatchContinuesInItsOwnTabOnly) {
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
  SQLEditorOptions()->SetShowEachResult(true);
  const auto reset = qScopeGuard([] { SQLEditorOptions()->SetShowEachResult(false); });
  QTabBar *bar = w->tcHistory();
  const auto choose = [&](int tab) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    return QStringLiteral("%1 %2")
        .arg(w->RunHintText())
        .arg(w->smmEdit()->CurrentDebugLine())
        .toStdString();
  };
  SetText(QStringLiteral("SELECT 'x';\nSELECT 'y';\nSELECT 'z';\n"));
  Run();
  ASSERT_EQ(w->DebugPos(), 0);
  w->Action(QStringLiteral("aNewQuery"))->trigger();
  SetText(QStringLiteral("INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\n"
                         "INSERT INTO t VALUES (3);\n"));
  EXPECT_EQ(choose(0), "Continue Batch Execution 0");
  EXPECT_EQ(choose(1), "Execute -1");
  Run();
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2 3")) << Messages().toStdString();
  // That run, which reached its end, ended the paused one.
  EXPECT_EQ(w->DebugPos(), -1);
  EXPECT_EQ(choose(0), "Execute -1");
  // A batch that pauses while another tab is shown keeps its point for its
  // own tab.
  db->setProperty("AsyncQueryExecution", true);
  SetText(QStringLiteral("SELECT SLEEP(1) AS s;\nSELECT 'y';\n"));
  std::string left;
  QTimer::singleShot(300, w, [&] { left = choose(1); });
  Run();
  EXPECT_EQ(left, "Execute -1");
  EXPECT_EQ(w->RunHintText().toStdString(), "Execute");
  EXPECT_EQ(choose(0), "Continue Batch Execution 0");
  // Renamed, its tab keeps the paused batch; deleted, the batch ends, and
  // the new tab that takes its name runs from its start.
  w->OnInputQuery = [](const QString &, const QString &, QString &value) {
    value = QStringLiteral("mine");
    return true;
  };
  w->Action(QStringLiteral("aRenameQuery"))->trigger();
  EXPECT_EQ(choose(1), "Execute -1");
  EXPECT_EQ(choose(0), "Continue Batch Execution 0");
  answers = {0}; // Yes
  w->Action(QStringLiteral("aDeleteQuery"))->trigger();
  w->Action(QStringLiteral("aNewQuery"))->trigger();
  ASSERT_EQ(w->tcHistory()->tabText(w->CurrentTab()).trimmed(), QStringLiteral("&1"));
  EXPECT_EQ(w->RunHintText().toStdString(), "Execute");
  SetText(QStringLiteral("INSERT INTO t VALUES (4);\nINSERT INTO t VALUES (5);\n"));
  Run();
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2 3 4 5"))
      << Messages().toStdString();
  // A batch paused on the session of a database the window leaves ends.
  SetText(QStringLiteral("SELECT 'p';\nSELECT 'q';\n"));
  Run();
  ASSERT_EQ(w->DebugPos(), 0);
  w->SetManagerDatabase(nullptr); // its database disconnected
  w->SetManagerDatabase(db);
  EXPECT_EQ(w->DebugPos(), -1);
  EXPECT_EQ(w->RunHintText().toStdString(), "Execute");
}

// F9 runs every statement of a script whose DELIMITER commands carry a
// comment behind the delimiter, two statements on one line among them.
TEST_F(Editor, F9RunsTheStatementsBehindDelimiterCommandsWithComments) {
  Open();
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  SetText(QStringLiteral("DELIMITER $$ -- two on one line\nINSERT INTO t SELECT 1$$INSERT INTO t "
                         "SELECT 2$$\nDELIMITER ; # back\nSELECT a FROM t ORDER BY a;\n"));
  w->smmEdit()->setFocus();
  QTest::keyClick(w->smmEdit(), Qt::Key_F9);
  WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
  EXPECT_EQ(Rows(), QStringList({"1", "2"})) << Messages().toStdString();
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2"));
}

// A SET NAMES run in the window changes the set the window's session reads
// texts in: the statements after it go in that set, on the window's own
// session and on the database's shared one, and in the registration's again
// after SET NAMES back. Sent in the registration's set all the same,
// "Grüße" was stored as "GrÃ¼ÃŸe".
TEST_F(Editor, F9AfterSetNamesSendsTheTextsInTheCharacterSetItNames) {
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE t (a VARCHAR(20), n INT PRIMARY KEY) "
                                         "CHARACTER SET utf8mb4")),
            QString());
  const QString word = QStringLiteral("Grüße"), typed = QStringLiteral("äö");
  const auto hex = [](const QString &text) {
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
  };
  const auto stored = [&] {
    return ClientQuery(server, scratch->Name(), QStringLiteral("SELECT HEX(a) FROM t ORDER BY n"))
        .simplified()
        .toStdString();
  };
  // Keys of letters outside ASCII, as a keyboard sends them.
  const auto type = [](QWidget *to, const QString &text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(to, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(to, &release);
    }
  };
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared session" : "own session");
    ASSERT_EQ(scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    db->setProperty("SharedConnection", shared);
    Open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    SetText(QStringLiteral("SET NAMES latin1;\nINSERT INTO t VALUES ('%1', 1);\n"
                           "SET NAMES utf8mb4;\nINSERT INTO t VALUES ('%1', 2);\n"
                           "SET NAMES latin1;\nSELECT a, n FROM t WHERE a = '%1' ORDER BY n;\n")
                .arg(word));
    w->smmEdit()->setFocus();
    QTest::keyClick(w->smmEdit(), Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    EXPECT_EQ(stored(), (hex(word) + u' ' + hex(word)).toStdString()) << Messages().toStdString();
    // the rows come back in that set as well
    EXPECT_EQ(Rows().join(u' ').toStdString(), (word + u' ' + word).toStdString());
    // A text typed into a cell of the result is stored as typed.
    SetText(QStringLiteral("SELECT a, n FROM t ORDER BY n"));
    TDataGridTableView *v = w->DataFrame()->RootView();
    ASSERT_NE(v, nullptr);
    v->setFocus();
    v->setCurrentIndex(v->model()->index(0, 0));
    type(v, typed.left(1));
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() != v; }));
    QWidget *editor = QApplication::focusWidget();
    type(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    EXPECT_EQ(stored(), (hex(typed) + u' ' + hex(word)).toStdString()) << Messages().toStdString();
    EXPECT_EQ(Rows().join(u' ').toStdString(), (typed + u' ' + word).toStdString());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    NewWindow();
    db->Disconnect();
  }
}

// SELECT ... FROM DUAL reads no table: F9 sends no question about the
// columns or keys of a table named dual, which the server would refuse. A
// table that is named dual, and so written in backquotes, is still read.
TEST_F(Editor, F9OnASelectFromDualAsksNothingAboutATableNamedDual) {
  Open();
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE `dual` (a INT)")), QString());
  ASSERT_EQ(scratch->Exec(QStringLiteral("INSERT INTO `dual` VALUES (5)")), QString());
  std::mutex lock;
  QStringList sent;
  TZMonitor monitor;
  monitor.OnMonitorEvent = [&](const QString &sql, const QString &, const QString &, bool started,
                               double, int, int) {
    const std::lock_guard<std::mutex> guard(lock);
    if (started)
      sent << sql;
  };
  MonitorList()->AddMonitor(&monitor);
  struct Case {
    const char *sql;
    QStringList rows;
    bool tableRead;
  };
  const Case cases[] = {
      {"SELECT 'x' AS a FROM DUAL", {"x"}, false},
      {"select 7 as a from dual where 1 = 1", {"7"}, false},
      {"SELECT a FROM `dual`", {"5"}, true},
  };
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sql);
    {
      const std::lock_guard<std::mutex> guard(lock);
      sent.clear();
    }
    SetText(QString::fromLatin1(c.sql));
    w->smmEdit()->setFocus();
    QTest::keyClick(w->smmEdit(), Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    EXPECT_EQ(Rows(), c.rows) << Messages().toStdString();
    const std::lock_guard<std::mutex> guard(lock);
    const QStringList reads =
        sent.filter(QRegularExpression(QStringLiteral("^SHOW (FULL COLUMNS|KEYS) FROM `dual`"),
                                       QRegularExpression::CaseInsensitiveOption));
    EXPECT_EQ(reads.size(), c.tableRead ? 2 : 0) << sent.join(u'\n').toStdString();
  }
  MonitorList()->DeleteMonitor(&monitor);
}

TEST_F(Editor, WithoutShowEachResultTheLastResultShows) {
  Open();
  struct Case {
    const char *sql;
    QStringList rows;
  };
  const Case cases[] = {
      {"SELECT 1;\nSELECT 2;", {"2"}},
      {"WITH c AS (SELECT 1 x) SELECT x FROM c", {"1"}},
      {"VALUES (1),(2)", {"1", "2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sql);
    SetText(QString::fromLatin1(c.sql));
    Run();
    EXPECT_EQ(Rows().join(u','), c.rows.join(u',')) << Messages().toStdString();
  }
}

// A value of an expression over a BIT column (labelled BIT, sent as the text
// of its number) shows in the result grid as the number the column shows.
TEST_F(Editor, TheGridShowsTheNumberOfAnExpressionOverABitColumn) {
  Open();
  ClientQuery(server, scratch->Name(),
              QStringLiteral("CREATE TABLE bt (id INT PRIMARY KEY, b BIT(8)); "
                             "INSERT INTO bt VALUES (1, 1), (2, 5), (3, 255), (4, 0)"));
  SetText(QStringLiteral("SELECT b + 0, (SELECT b FROM bt i WHERE i.id = o.id), COALESCE(b), "
                         "(SELECT MAX(b) FROM bt i WHERE i.id = o.id), b FROM bt o ORDER BY id"));
  Run();
  ASSERT_EQ(Rows().size(), 4) << Messages().toStdString();
  const QAbstractItemModel *model = w->DataFrame()->RootView()->model();
  const char *numbers[] = {"1", "5", "255", "0"};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(model->index(row, column).data().toString(), QLatin1String(numbers[row]))
          << row << " " << column;
}

// A computed decimal the server sends with more digits than its declared
// precision (a quotient of a DECIMAL(65,30)) shows in the result grid with
// every digit the mariadb client shows, beside the column's own values at
// their extremes, read plainly and through a view or a derived table;
// sorting it and copying its text lose nothing.
TEST_F(Editor, TheGridShowsEveryDigitOfAWideComputedDecimal) {
  Open();
  ClientQuery(server, scratch->Name(),
              QStringLiteral(
                  "CREATE TABLE wd (id INT PRIMARY KEY, de DECIMAL(65,30)); INSERT INTO wd VALUES "
                  "(1, -12345678901234567890123456789012345.123456789012345678901234567891), "
                  "(2, 99999999999999999999999999999999999.999999999999999999999999999999), "
                  "(3, -0.000000000000000000000000000001), (4, 7); CREATE VIEW wv AS SELECT id, "
                  "de, de / 7 AS q, de * de AS p FROM wd"));
  const QString sql = QStringLiteral("SELECT de, de / 7, de * de FROM wd ORDER BY id");
  const QStringList expected =
      ClientQuery(server, scratch->Name(), sql).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(expected.size(), 4) << expected.join(u'\n').toStdString();
  // The client's texts are wider than a decimal holds where the test means it.
  ASSERT_GT(expected[0].section(u'\t', 1, 1).size(), 67) << expected.join(u'\n').toStdString();
  // The same columns read through a view and a derived table.
  for (const QString &statement :
       {sql, QStringLiteral("SELECT de, q, p FROM wv ORDER BY id"),
        QStringLiteral("SELECT * FROM (SELECT id, de, de / 7, de * de FROM wd) dt ORDER BY id")}) {
    SCOPED_TRACE(statement.toStdString());
    const int first = statement.contains(QLatin1String(") dt")) ? 1 : 0;
    SetText(statement);
    Run();
    ASSERT_EQ(Rows().size(), 4) << Messages().toStdString();
    QAbstractItemModel *model = w->DataFrame()->RootView()->model();
    auto shown = [&] {
      QStringList rows;
      for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = first; column < first + 3; ++column)
          cells << model->index(row, column).data().toString();
        rows << cells.join(u'\t');
      }
      return rows;
    };
    EXPECT_EQ(shown().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    // Sorted by the wide column (its header), every row keeps its digits.
    model->sort(first + 1, Qt::DescendingOrder);
    QStringList sorted = shown(), unsorted = expected;
    std::sort(sorted.begin(), sorted.end());
    std::sort(unsorted.begin(), unsorted.end());
    EXPECT_EQ(sorted, unsorted);
  }
}

TEST_F(Editor, TheResultTabsOfARunAreNamedByTheirStatements) {
  Open();
  scratch->Exec(QStringLiteral("CREATE PROCEDURE two() BEGIN SELECT 1 AS one; SELECT 2 AS two; "
                               "END"));
  for (bool async : {false, true}) {
    SCOPED_TRACE(async);
    db->setProperty("AsyncQueryExecution", async);
    // The comments before a statement are not in its name; those inside are.
    SetText(QStringLiteral("-- the first; with a semicolon\nSELECT 1 AS a;\nDO 0;\n# the second\n"
                           "/* b and c */ SELECT   2 AS b,\n 'a long text to cut' AS c;\n"
                           "CALL /* two sets */ two()"));
    Run();
    QStringList captions;
    TDataGrid *grid = w->DataFrame()->dgData();
    for (int i = 0; i < grid->LevelCount(); ++i)
      captions << grid->Levels(i)->Caption();
    EXPECT_EQ(captions.join(QStringLiteral(" | ")).toStdString(),
              "1: SELECT 1 AS a | 2: SELECT 2 AS b, 'a long text... | "
              "3: CALL /* two sets */ two() | 3.2: CALL /* two sets */ two()")
        << Messages().toStdString();
  }
}

TEST_F(Editor, AFailingStatementStopsTheScriptAfterWhatRanBeforeIt) {
  Open();
  for (bool async : {false, true}) {
    SCOPED_TRACE(async);
    db->setProperty("AsyncQueryExecution", async);
    scratch->Exec(QStringLiteral("DROP TABLE IF EXISTS t"));
    scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
    SetText(QStringLiteral("INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\n"
                           "INSERT INTO missing_table VALUES (3);\nINSERT INTO t VALUES (4);\n"
                           "SELECT a FROM t;\n"));
    Run();
    WaitUntil([this] { return !w->DataFrame()->Executing(); }, 5000);
    Pump(200);
    EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2"));
    EXPECT_EQ(w->smmEdit()->ErrorLine(), 2);
    EXPECT_TRUE(Messages().contains(QStringLiteral("missing_table"))) << Messages().toStdString();
  }
}

// A text whose lines end with CR alone runs every statement, also one that
// stands behind a line comment on the line before; the strings keep their
// own line breaks.
TEST_F(Editor, F9RunsTheStatementsBehindCommentsOfLinesEndedWithCarriageReturns) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a VARCHAR(10))"));
  SetText(QStringLiteral("INSERT INTO t VALUES ('a');# one\rINSERT INTO t VALUES ('b\rc');-- two\r"
                         "-- three\rINSERT INTO t VALUES ('d');\r"));
  Run();
  WaitUntil([this] { return !w->DataFrame()->Executing(); }, 5000);
  EXPECT_EQ(ClientQuery(server, scratch->Name(),
                        QStringLiteral("SELECT REPLACE(a, CHAR(13), '^M') FROM t ORDER BY a"))
                .replace(u'\n', u' ')
                .trimmed(),
            QStringLiteral("a b^Mc d"));
}

// Over the HTTP tunnel each statement is a server session of its own that
// commits at its end: a ROLLBACK after changes since BEGIN, or since
// autocommit was switched off, says that it cannot take them back, and the
// window offers no Rollback Transaction.
TEST_F(Editor, F9RollbackOverTheHttpTunnelSaysTheChangesStayCommitted) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB")), QString());
  db->SetHttpProxyEnable(true);
  db->SetHttpProxy(url);
  db->setProperty("UseTransactions", true);
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  const struct {
    const char *script;
    const char *rows;
    int errorLine; // -1: the script runs to its end
  } cases[] = {
      {"BEGIN;\nINSERT INTO t VALUES (1);\nROLLBACK;\n", "1", 2},
      {"START TRANSACTION;\nINSERT INTO t VALUES (2);\nROLLBACK WORK;\n", "1 2", 2},
      {"BEGIN;\nSELECT a FROM t;\nROLLBACK;\n", "1 2", -1},
      {"BEGIN;\nINSERT INTO t VALUES (3);\nCOMMIT;\nROLLBACK;\n", "1 2 3", -1},
      {"SET autocommit=0;\nINSERT INTO t VALUES (4);\nROLLBACK;\n", "1 2 3 4", 2},
      {"SET @@session.autocommit = OFF;\nDELETE FROM t WHERE a = 1;\nROLLBACK;\n", "2 3 4", 2},
      {"SET autocommit=0;\nSET autocommit=1;\nINSERT INTO t VALUES (5);\nROLLBACK;\n", "2 3 4 5",
       -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.script);
    SetText(QString::fromLatin1(c.script));
    w->smmEdit()->setFocus();
    QTest::keyClick(w->smmEdit(), Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    Pump(100);
    EXPECT_EQ(Values(server, scratch->Name()), QString::fromLatin1(c.rows));
    EXPECT_EQ(w->smmEdit()->ErrorLine(), c.errorLine);
    EXPECT_EQ(Messages().contains(QStringLiteral("ROLLBACK cannot take back the statements since "
                                                 "the transaction began")),
              c.errorLine >= 0)
        << Messages().toStdString();
    EXPECT_FALSE(w->Action(QStringLiteral("aRollback"))->isEnabled());
    if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR");
        !dir.isEmpty() && c.errorLine >= 0)
      w->grab().save(dir + QStringLiteral("/sqleditor-tunnel-rollback.png"));
  }
}

// A statement larger than the web server of the HTTP tunnel takes (PHP's
// post_max_size) says so, and the window's next statements run. PHP drops
// the whole form of such a request, and the script answered "missing field:
// server".
TEST_F(Editor, F9OfAStatementLargerThanTheWebServerTakesSaysSoOverTheHttpTunnel) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::PrivateWebServer web(server, {QStringLiteral("post_max_size=1M")});
  ASSERT_TRUE(web.Running());
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE t (a INT, b LONGBLOB)")), QString());
  db->SetHttpProxyEnable(true);
  db->SetHttpProxy(web.Url());
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  const struct {
    QString script;
    const char *said; // in the messages
    const char *rows;
  } cases[] = {
      {QStringLiteral("INSERT INTO t VALUES (1, '%1')").arg(QString(1536 * 1024, u'x')),
       "is larger than this web server accepts (post_max_size = 1M)", ""},
      {QStringLiteral("INSERT INTO t VALUES (2, 'small')"), "1 row affected", "2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.said);
    SetText(c.script);
    w->smmEdit()->setFocus();
    QTest::keyClick(w->smmEdit(), Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    EXPECT_TRUE(Messages().contains(QLatin1String(c.said))) << Messages().toStdString();
    EXPECT_FALSE(Messages().contains(QLatin1String("missing field"))) << Messages().toStdString();
    EXPECT_EQ(Values(server, scratch->Name()), QString::fromLatin1(c.rows));
    if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty() && !*c.rows)
      w->grab().save(dir + QStringLiteral("/sqleditor-tunnel-post-limit.png"));
  }
}

// Cancel over the HTTP tunnel only stops the wait for the reply: the script
// on the web server runs the statement to its end and commits it. The
// window says so beside "canceled", and the next run has no word of it. It
// said the statement was canceled, and its change was kept.
TEST_F(Editor, CancelOverTheHttpTunnelSaysTheWebServerMayStillRunTheStatement) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB; "
                                         "INSERT INTO t VALUES (1)")),
            QString());
  db->SetHttpProxyEnable(true);
  db->SetHttpProxy(url);
  Open();
  w->show();
  const QString update = QStringLiteral("UPDATE t SET a = a + 1 WHERE SLEEP(2) = 0 AND %1 > 0")
                             .arg(QCoreApplication::applicationPid());
  SetText(update);
  bool cancelled = false;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!w->Action(QStringLiteral("aCancel"))->isEnabled() ||
        Running(update) != QStringLiteral("1"))
      return;
    poll.stop();
    w->Action(QStringLiteral("aCancel"))->trigger();
    cancelled = true;
  });
  poll.start();
  Run();
  ASSERT_TRUE(cancelled);
  const QString note = QStringLiteral("The HTTP tunnel stopped waiting for the statement's reply; "
                                      "the web server may still run the statement to its end, "
                                      "and then its changes are kept.");
  EXPECT_TRUE(Messages().contains(QStringLiteral("Query execution was canceled by user request.")))
      << Messages().toStdString();
  EXPECT_TRUE(Messages().contains(note)) << Messages().toStdString();
  if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
    w->grab().save(dir + QStringLiteral("/sqleditor-tunnel-cancel.png"));
  // What the note says: the server ran the statement all the same.
  WaitUntil([&] { return Running(update) == QStringLiteral("0"); });
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("2"));
  SetText(QStringLiteral("SELECT 'next'"));
  Run();
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("next")});
  EXPECT_FALSE(Messages().contains(note)) << Messages().toStdString();
}

// USE through the HTTP tunnel chooses the database of the statements after
// it, in the run and in the next ones, as a session stays in it. Each
// request of the tunnel is a session of its own opened in the registration's
// database: the statements after a USE ran there, a CREATE or a DROP in the
// database the user had left.
TEST_F(Editor, F9AfterUseOverTheHttpTunnelRunsInTheDatabaseChosen) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ScratchDatabase other(server);
  db->SetHttpProxyEnable(true);
  db->SetHttpProxy(url);
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  const QString quoted = QStringLiteral("`%1`").arg(other.Name());
  const struct {
    QString script;
    QString shown; // the first column of the last result
  } cases[] = {
      {QStringLiteral("USE %1;\nSELECT DATABASE()").arg(quoted), other.Name()},
      {QStringLiteral("CREATE TABLE made_here (a INT);\nSELECT DATABASE()"), other.Name()},
      {QStringLiteral("USE %1;\nSELECT DATABASE()").arg(scratch->Name()), scratch->Name()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.script.toStdString());
    SetText(c.script);
    w->smmEdit()->setFocus();
    QTest::keyClick(w->smmEdit(), Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    EXPECT_EQ(Rows(), QStringList{c.shown}) << Messages().toStdString();
  }
  EXPECT_EQ(ClientQuery(server, QString(),
                        QStringLiteral("SELECT TABLE_SCHEMA FROM information_schema.TABLES WHERE "
                                       "TABLE_NAME = 'made_here' AND TABLE_SCHEMA IN ('%1', '%2')")
                            .arg(other.Name(), scratch->Name()))
                .trimmed(),
            other.Name());
}

// A CALL of a procedure that selects nothing has run: the script goes on
// with the statements after it, and the CALL is not reported as an error.
TEST_F(Editor, ACallThatSelectsNothingRunsOnToTheNextStatement) {
  Open();
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  ASSERT_EQ(scratch->Exec(
                QStringLiteral("CREATE PROCEDURE fill() BEGIN INSERT INTO t VALUES (1), (2); END")),
            QString());
  for (bool async : {false, true}) {
    SCOPED_TRACE(async);
    db->setProperty("AsyncQueryExecution", async);
    ASSERT_EQ(scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    SetText(
        QStringLiteral("CALL fill();\nINSERT INTO t VALUES (3);\nSELECT a FROM t ORDER BY a;\n"));
    Run();
    EXPECT_TRUE(WaitUntil(
        [this] {
          return Rows() == QStringList({"1", "2", "3"});
        },
        10000))
        << Messages().toStdString();
    EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2 3"));
    EXPECT_FALSE(Messages().contains(QStringLiteral("no result set"))) << Messages().toStdString();
    EXPECT_TRUE(Messages().contains(QStringLiteral("Query OK, 2 rows affected")))
        << Messages().toStdString();
  }
}

// A procedure that fails after the rows it selected has failed: its rows
// show, its line is marked, the log keeps the error and the statements
// after it do not run.
TEST_F(Editor, ACallThatFailsAfterItsFirstResultStopsTheRun) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT PRIMARY KEY)"));
  scratch->Exec(QStringLiteral("CREATE PROCEDURE half() BEGIN SELECT 7 AS a; "
                               "INSERT INTO t VALUES (1), (1); END"));
  for (bool async : {false, true}) {
    SCOPED_TRACE(async);
    db->setProperty("AsyncQueryExecution", async);
    scratch->Exec(QStringLiteral("DELETE FROM t"));
    SetText(QStringLiteral("SELECT 1;\nCALL half();\nINSERT INTO t VALUES (2)"));
    Run();
    EXPECT_EQ(Values(server, scratch->Name()), QString());
    EXPECT_EQ(w->smmEdit()->ErrorLine(), 1);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("7")});
    EXPECT_TRUE(Messages().contains(QStringLiteral("Duplicate entry"))) << Messages().toStdString();
    const QString log = w->frmLog()->smmEdit()->text();
    EXPECT_TRUE(log.contains(QStringLiteral("/* Error: \"ERROR 1062"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("VALUES (2)"))) << log.toStdString();
  }
}

// A statement run in the window opens the window's own session of its
// database. A server that took the database's connection and then keeps
// silent is waited for off the window's thread, under the waiting panel with
// Cancel, whether the run waits for its statement or not: the window runs
// its events, the error shows in the messages at the connect timeout as
// before, and Cancel ends the run at once as a stop does. The real server
// runs the statement.
TEST_F(Editor, TheWindowsOwnSessionIsWaitedForOffTheWindowsThread) {
  const struct {
    const char *Name;
    bool Cancel, Async, Real;
  } cases[] = {{"silent", false, true, false},
               {"cancelled", true, true, false},
               {"silent, run waited for", false, false, false},
               {"cancelled, run waited for", true, false, false},
               {"real", false, true, true}};
  w->show();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TRelayThenSilentServer> relay;
    TMyDatabase *target = db;
    if (!c.Real) {
      relay = std::make_unique<TRelayThenSilentServer>(server.Host, server.Port);
      target = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
      PointAtSandbox(target, server, scratch->Name());
      target->SetHost(QStringLiteral("127.0.0.1"));
      target->SetPort(QString::number(relay->Port()));
      // A cancelled attempt would wait long; the user does not.
      target->SetConnectTimeout(c.Cancel ? 20 : 1);
    }
    target->setProperty("AsyncQueryExecution", c.Async);
    ASSERT_TRUE(target->Connect());
    if (relay)
      relay->SetRelayed(0);
    w->SetManagerDatabase(target);
    ASSERT_EQ(w->ManagerDatabase(), target);
    SetText(QStringLiteral("SELECT 1"));
    TConnectsSeen connects;
    TPanelWatch watch(w, [&] { return c.Cancel && relay && relay->Silent() > 0; });
    Run();
    watch.Stop();
    EXPECT_FALSE(watch.Guarded);
    EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join(u'|').toStdString();
    if (c.Real) {
      EXPECT_EQ(Rows(), QStringList({"1"})) << Messages().toStdString();
      continue;
    }
    EXPECT_GT(relay->Silent(), 0);
    EXPECT_TRUE(
        watch.Caption.startsWith(QStringLiteral("Connecting to %1 on %2")
                                     .arg(scratch->Name(), GetDatabaseHostDisplayName(target))))
        << watch.Caption.toStdString();
    EXPECT_EQ(watch.Cancelled, c.Cancel);
    EXPECT_TRUE(Messages().contains(c.Cancel ? QStringLiteral("canceled by user request")
                                             : QStringLiteral("handshake")))
        << Messages().toStdString();
    EXPECT_TRUE(Rows().isEmpty());
    if (c.Cancel) {
      relay->Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
    w->SetManagerDatabase(nullptr);
    target->Disconnect();
  }
}

// Load from File of a dump with raw BLOB bytes, which only an 8-bit code
// page reads: its character set is asked, and taken as UTF-8 (the
// database's) the file is not opened. The tab keeps its text and does not
// take the file's name, so that a save cannot write that text over the
// dump, and the reason is shown.
TEST_F(Editor, LoadFromFileOfARawBlobDumpAsksAndLeavesTheTabAsItWas) {
  Open();
  SetText(QStringLiteral("SELECT 1"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("raw.sql"));
  ASSERT_TRUE(WriteTestFile(file, "INSERT INTO t VALUES ('Gr\xC3\xBC\xC3\x9F"
                                  "e', '\x89PNG\xFF');\n"));
  QStringList offered;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *files = qobject_cast<QFileDialog *>(modal)) {
      auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(file);
      QTest::keyClick(name, Qt::Key_Return);
    } else if (auto *codePage = qobject_cast<TfmBaseSelectCodePage *>(modal)) {
      offered << GetEncodingDisplayName(codePage->CharSet());
      codePage->done(mrOk);
    }
  });
  answer.start(20);
  w->Action(QStringLiteral("aLoadFile"))->trigger();
  answer.stop();
  EXPECT_EQ(offered, QStringList{GetEncodingDisplayName(ctUtf8)});
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 1"));
  EXPECT_FALSE(w->windowTitle().contains(file)) << w->windowTitle().toStdString();
  ASSERT_EQ(informed.size(), 1);
  EXPECT_TRUE(informed[0].contains(QStringLiteral("bytes that are no Unicode (UTF-8) text")))
      << informed[0].toStdString();
}

// Load from File of a file that cannot be read (here the process's own
// memory file, whose first read fails with an input/output error) says so,
// and the tab keeps its text and name. A failed read passed for the end of
// the file: the tab took the file's name with whatever had been read, and a
// save wrote that over the file.
TEST_F(Editor, LoadFromFileOfAFileThatCannotBeReadSaysSoAndLeavesTheTabAsItWas) {
  Open();
  SetText(QStringLiteral("SELECT 1"));
  const QString file = QStringLiteral("/proc/self/mem");
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *files = qobject_cast<QFileDialog *>(modal)) {
      auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      if (name->text() != file) {
        name->setText(file);
        QMetaObject::invokeMethod(
            name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
      }
    } else if (auto *codePage = qobject_cast<TfmBaseSelectCodePage *>(modal)) {
      codePage->done(mrOk);
    }
  });
  answer.start(20);
  w->Action(QStringLiteral("aLoadFile"))->trigger();
  answer.stop();
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 1"));
  EXPECT_FALSE(w->windowTitle().contains(file)) << w->windowTitle().toStdString();
  ASSERT_EQ(informed.size(), 1);
  EXPECT_TRUE(informed[0].contains(QStringLiteral("Cannot read file \"%1\".").arg(file)))
      << informed[0].toStdString();
}

// Load from File of a script in an 8-bit code page: the user picks the code
// page in the list, and the script is read in it. Read as UTF-16 (a wrong
// choice) its odd number of bytes, or a half of a surrogate pair that its
// bytes make, is no text the editor can keep: the file is not opened, the tab
// keeps its text and name, and the reason is shown.
TEST_F(Editor, LoadFromFileInACodePageChosenFromTheListReadsTheScriptOrSaysWhyNot) {
  TdmGlobal global; // the program's highlighter
  Open();
  w->smmEdit()->SetSyntObj(global.SQLPars());
  ASSERT_NE(w->smmEdit()->SyntClient(), nullptr);
  w->show();
  QTemporaryDir dir;
  const QString before =
      QStringLiteral("select id, total from orders where id = :p or customer_id = :c");
  struct Case {
    QString Choice;
    QByteArray Bytes;
    QString Read; // empty: not opened
  } cases[] = {
      {QStringLiteral("latin1"),
       QByteArray("select 'Gr\xFC\xDF"
                  "e \x80 \xFC';"),
       QStringLiteral("select 'Grüße € ü';")},
      // 19 bytes
      {GetEncodingDisplayName(ctUnicode),
       QByteArray("select 'Gr\xFC\xDF"
                  "e \x80 \xFC';"),
       {}},
      // 20 bytes, "\xFC\xDF" a lone low half
      {GetEncodingDisplayName(ctUnicode),
       QByteArray("select 'Gr\xFC\xDF"
                  "e \x80 \xFC'; "),
       {}},
      // 18 bytes of whole characters, one a surrogate pair
      {GetEncodingDisplayName(ctUnicode),
       QByteArray("s\0e\0l\0 \0\xAC\x20=\0\x3D\xD8\x00\xDE;\0", 18),
       QStringLiteral("sel €=") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(";")},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Choice.toStdString() + " " + std::to_string(c.Bytes.size()));
    const QString file = dir.filePath(QStringLiteral("script%1.sql").arg(++n));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.Bytes);
    out.close();
    SetText(before);
    informed.clear();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget *modal = QApplication::activeModalWidget();
      if (auto *files = qobject_cast<QFileDialog *>(modal)) {
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(file);
        QTest::keyClick(name, Qt::Key_Return);
      } else if (auto *codePage = qobject_cast<TfmBaseSelectCodePage *>(modal)) {
        answer.stop();
        codePage->rbOther()->click();
        QListWidget *list = codePage->lbEncList();
        const QList<QListWidgetItem *> found = list->findItems(c.Choice, Qt::MatchStartsWith);
        ASSERT_FALSE(found.isEmpty());
        list->scrollToItem(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found[0]).center());
        ASSERT_EQ(list->currentItem(), found[0]);
        codePage->done(mrOk);
      }
    });
    answer.start(20);
    w->Action(QStringLiteral("aLoadFile"))->trigger();
    answer.stop();
    if (c.Read.isEmpty()) {
      EXPECT_EQ(w->smmEdit()->text(), before);
      EXPECT_FALSE(w->windowTitle().contains(file)) << w->windowTitle().toStdString();
      ASSERT_EQ(informed.size(), 1);
      EXPECT_TRUE(informed[0].contains(QStringLiteral("bytes that are no Unicode (UCS-2) text")))
          << informed[0].toStdString();
    } else {
      EXPECT_EQ(w->smmEdit()->text(), c.Read);
      EXPECT_TRUE(w->windowTitle().contains(file)) << w->windowTitle().toStdString();
      EXPECT_TRUE(informed.isEmpty()) << informed.join(u'|').toStdString();
    }
    // The whole text is highlighted.
    EXPECT_TRUE(WaitUntil([&] {
      return w->smmEdit()->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) ==
             w->smmEdit()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    }));
  }
}

// A run that leaves the Edit page in front (a failed statement, one without
// rows) gives the status bar back to the editor, which the data frame wrote
// while it ran: the caret, the insert mode and the code page show again, not
// the frame's rows and time. A run that shows rows leaves the bar to them.
TEST_F(Editor, AfterARunOnTheEditPageTheStatusBarServesTheEditorAgain) {
  Open();
  w->show();
  auto *bar = w->findChild<TStatusBar *>(QStringLiteral("stEditor"));
  ASSERT_NE(bar, nullptr);
  ClientQuery(server, scratch->Name(), QStringLiteral("CREATE TABLE s (id INT)"));
  // caret, (modified: a run stores the query), insert mode, correction, code page
  auto texts = [&] {
    QStringList t;
    for (int i : {1, 3, 4, 5})
      t << bar->PanelText(i);
    return t.join(u'|');
  };
  const std::pair<const char *, bool> cases[] = {
      {"SELECT * FROM nosuch", false},
      {"INSERT INTO s VALUES (1)", false},
      {"SELECT 1", true},
      {"DELETE FROM s", false},
  };
  for (const bool async : {false, true}) {
    db->setProperty("AsyncQueryExecution", async);
    for (const auto &[sql, rows] : cases) {
      SCOPED_TRACE(std::string(sql) + (async ? " async" : ""));
      SetText(QString::fromLatin1(sql));
      w->smmEdit()->setFocus();
      w->frmEdit()->UpdateStatusBarText();
      const QString editor = texts();
      ASSERT_TRUE(editor.contains(QStringLiteral("|Insert|"))) << editor.toStdString();
      Run();
      if (rows)
        EXPECT_TRUE(texts().startsWith(QStringLiteral("Fetched"))) << texts().toStdString();
      else
        EXPECT_EQ(texts(), editor);
      // the failed statement keeps its mark
      EXPECT_EQ(w->smmEdit()->ShowErrors() && w->smmEdit()->markersAtLine(0) != 0,
                QByteArray(sql).contains("nosuch"));
    }
  }
}

// The SSH connection of the database's forward dies under an open window
// (here with its server): a run says why; once the server is back on its
// port the next run opens the forward again and runs. The window's sessions
// kept trying the dead forward's port, and every run failed in the handshake.
TEST_F(Editor, ARunAfterTheSshForwardDiedGoesThroughTheForwardOpenedAgain) {
  TESSALY_REQUIRE_SSHD(ssh);
  QTemporaryDir dir;
  const QString key = QStringLiteral("Software\\TessalyTest\\EditorSSH-") +
                      QUuid::createUuid().toString(QUuid::Id128);
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(key, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), dir.filePath(QStringLiteral("known_hosts")));
  }
  SSHInitEngine(HKEY_CURRENT_USER, key);
  auto sshd = std::make_unique<tessaly::test::PrivateSshd>(ssh);
  ASSERT_TRUE(sshd->Running()) << sshd->Log().constData();
  const int sshPort = sshd->Port();
  {
    QFile pub(ssh.HostKeyFile);
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    QFile kh(dir.filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(kh.open(QIODevice::WriteOnly));
    kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(sshPort) + " " + parts.value(0) +
             " " + parts.value(1) + "\n");
  }
  db->SetSSHEnabled(true);
  db->SetSSHHost(ssh.Host);
  db->SetSSHPort(sshPort);
  db->SetSSHLogin(ssh.User);
  db->SetSSHPassword(ssh.Password);
  ASSERT_TRUE(db->ReconnectEnabled());
  Open();
  const auto closeFirst = qScopeGuard([this] {
    w->SetCloseWithoutQuestions(true);
    delete w;
    w = nullptr;
    if (db->Active())
      db->Disconnect();
    SshFreeSessions();
  });
  SetText(QStringLiteral("SELECT 'through the tunnel'"));
  Run();
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("through the tunnel")}) << Messages().toStdString();

  sshd->stop();
  ASSERT_FALSE(SshTunnelIsAlive(db->SSHListenPort()));
  // while the SSH server is away, a run says so
  SetText(QStringLiteral("SELECT 'not through'"));
  Run();
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_TRUE(Messages().contains(QLatin1String("SSH server"))) << Messages().toStdString();
  sshd = std::make_unique<tessaly::test::PrivateSshd>(ssh, sshPort);
  ASSERT_TRUE(sshd->Running()) << sshd->Log().constData();
  SetText(QStringLiteral("SELECT 'through it again'"));
  Run();
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("through it again")}) << Messages().toStdString();
  EXPECT_FALSE(Messages().contains(QLatin1String("Lost connection"))) << Messages().toStdString();
  EXPECT_TRUE(SshTunnelIsAlive(db->SSHListenPort()));
}

TEST_F(Editor, EscapeOnTheResultsLeavesTheWindowOpen) {
  Open();
  w->show();
  SetText(QStringLiteral("SELECT 1 AS a"));
  Run();
  ASSERT_EQ(Rows(), QStringList({"1"}));
  QWidget *grid = w->DataFrame()->RootView();
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  for (QWidget *target : {grid, static_cast<QWidget *>(w)}) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &escape);
    Pump(50);
    EXPECT_TRUE(w->isVisible());
  }
}

// With Load Visible Rows, the find box keeps only the rows it matches of a
// result that no condition of the server can filter (a CALL's rows, those of
// a WITH), all of them, also those the grid had not read yet.
TEST_F(Editor, TheFindBoxFiltersTheRowsOfACallOrAWithInGridMode) {
  Open();
  ASSERT_EQ(scratch->Exec(QStringLiteral(
                "CREATE PROCEDURE many() SELECT seq AS n, CONCAT('row ', seq) AS label "
                "FROM seq_1_to_600")),
            QString());
  w->resize(1000, 700);
  w->show();
  const QStringList kept{"59",  "590", "591", "592", "593", "594",
                         "595", "596", "597", "598", "599"};
  for (const char *statement :
       {"CALL many()", "WITH r AS (SELECT seq FROM seq_1_to_600) "
                       "SELECT seq AS n, CONCAT('row ', seq) AS label FROM r"}) {
    SCOPED_TRACE(statement);
    SetText(QString::fromLatin1(statement));
    Run();
    TBaseDataFrame *frame = w->DataFrame();
    TDataGridTableView *v = frame->RootView();
    ASSERT_NE(v, nullptr) << Messages().toStdString();
    if (frame->IsLoadAllRowsMode()) {
      QString why;
      ASSERT_TRUE(tessaly::test::RunPopupCommand(
          v->viewport(), v->visualRect(v->model()->index(0, 0)).center(),
          {QStringLiteral("Grid Mode"), QStringLiteral("Load Visible Rows")}, &why))
          << why.toStdString();
      WaitUntil([&] { return !frame->Executing() && !frame->IsAfterOpen(); });
    }
    ASSERT_FALSE(frame->IsLoadAllRowsMode());
    v = frame->RootView();
    ASSERT_NE(v, nullptr);
    // The grid reads only the rows it shows.
    ASSERT_LT(v->model()->rowCount(), 600);
    const int label = v->ItemOfField(QStringLiteral("label"));
    ASSERT_GE(label, 0);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(0, label)).center());
    Pump(20);
    ASSERT_EQ(v->FocusedItem(), label);
    QLineEdit *find = nullptr;
    for (QLineEdit *edit : w->findChildren<QLineEdit *>(QStringLiteral("FindEdit")))
      if (edit->isVisible())
        find = edit;
    ASSERT_NE(find, nullptr);
    find->setFocus();
    find->selectAll();
    QTest::keyClicks(find, QStringLiteral("row 59"));
    QTest::keyClick(find, Qt::Key_Return);
    Pump(20);
    QStringList shown;
    for (int r = 0; r < v->model()->rowCount(); ++r)
      shown << v->CellText(v->model()->index(r, v->ItemOfField(QStringLiteral("n"))));
    EXPECT_EQ(shown.join(u' ').toStdString(), kept.join(u' ').toStdString());
    EXPECT_EQ(frame->StatusText(3).toStdString(), "Records filtered: 11");
    Shoot(w, QStringLiteral("sql-editor-grid-mode-find"));
    frame->FrameAction(QStringLiteral("aDisableFilter"))->trigger();
    Pump(20);
    EXPECT_TRUE(v->Filter().IsEmpty());
  }
}

TEST_F(Editor, TheMessageCountsEveryRowOfTheResult) {
  Open();
  ClientQuery(server, scratch->Name(),
              QStringLiteral("CREATE TABLE c (id INT PRIMARY KEY); "
                             "INSERT INTO c SELECT seq FROM seq_1_to_4"));
  SetText(QStringLiteral("SELECT * FROM c"));
  Run();
  EXPECT_EQ(Rows().size(), 4);
  EXPECT_TRUE(Messages().startsWith(QStringLiteral("4 rows fetched (")))
      << Messages().toStdString();
  SetText(QStringLiteral("SELECT * FROM c WHERE id = 2"));
  Run();
  EXPECT_EQ(Rows(), QStringList({"2"}));
  EXPECT_TRUE(Messages().startsWith(QStringLiteral("1 row fetched (")))
      << Messages().toStdString();
  SetText(QStringLiteral("DELETE FROM c WHERE id = 3"));
  Run();
  EXPECT_TRUE(Messages().startsWith(QStringLiteral("Query OK, 1 row affected (")))
      << Messages().toStdString();
}

// A statement whose answer is rows shows them, also where its first word
// names a table command: the plan of an ANALYZE run and a table's checksum.
TEST_F(Editor, TheRowsOfAnAnalyzedStatementAndOfAChecksumShow) {
  Open();
  ClientQuery(server, scratch->Name(),
              QStringLiteral("CREATE TABLE c (id INT PRIMARY KEY); "
                             "INSERT INTO c SELECT seq FROM seq_1_to_4"));
  const struct {
    const char *Sql;
    const char *FirstColumn;
  } cases[] = {
      {"ANALYZE SELECT * FROM c WHERE id > 1", "1"},
      {"ANALYZE FORMAT=JSON SELECT * FROM c", "{"},
      {"CHECKSUM TABLE c", "c"},
  };
  for (bool async : {false, true}) {
    db->setProperty("AsyncQueryExecution", async);
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.Sql) + (async ? " (worker)" : ""));
      SetText(QString::fromLatin1(c.Sql));
      Run();
      const QStringList rows = Rows();
      ASSERT_EQ(rows.size(), 1) << Messages().toStdString();
      EXPECT_TRUE(rows.first().startsWith(QLatin1String(c.FirstColumn)) ||
                  rows.first().endsWith(QLatin1String(".") + QLatin1String(c.FirstColumn)))
          << rows.first().toStdString();
      EXPECT_TRUE(Messages().startsWith(QStringLiteral("1 row fetched (")))
          << Messages().toStdString();
    }
  }
  // the analyzed statement ran
  EXPECT_EQ(
      ClientQuery(server, scratch->Name(), QStringLiteral("SELECT COUNT(*) FROM c")).trimmed(),
      QStringLiteral("4"));
}

// A table window's Data page of the shared kind.
class TfmTableLikeChild : public TfmBaseChild {
public:
  int ObjectType() const override { return 1; }
};

// DDL typed in the editor while a Data page still streams the table's rows:
// the page stops reading (its stream holds the table's lock), so the DDL goes
// through at once rather than waiting for the rest of the table.
TEST_F(Editor, DDLTypedInTheEditorDoesNotWaitForAStreamingDataPage) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE big (id INT PRIMARY KEY, name VARCHAR(60)) "
                               "ENGINE=InnoDB"));
  scratch->Exec(QStringLiteral("INSERT INTO big SELECT seq, CONCAT('row ', seq, ' of a large "
                               "table') FROM seq_1_to_400000"));
  // A DDL that waited would fail in two seconds rather than in a year. It is
  // set before the page opens: a statement run while the page streams lets the
  // page read on, and a fast machine reads the whole table before the DDL.
  SetText(QStringLiteral("SET SESSION lock_wait_timeout = 2"));
  Run();
  SetText(QStringLiteral("SELECT @@SESSION.lock_wait_timeout"));
  Run();
  ASSERT_EQ(Rows(), QStringList({"2"})) << Messages().toStdString();
  db->setProperty("SelectAll", true);
  TfmTableLikeChild owner;
  TMyDataFrame page(&owner);
  page.setParent(nullptr);
  page.SetShowExceptions(false);
  page.SetDatabase(db);
  page.SetTableName(QStringLiteral("big"));
  page.resize(600, 300);
  page.show();
  ASSERT_NO_THROW(page.Execute());
  ASSERT_TRUE(page.FetchingInSteps());
  SetText(QStringLiteral("ALTER TABLE big COMMENT 'changed while read'"));
  Run();
  EXPECT_FALSE(Messages().contains(QStringLiteral("Lock wait timeout"))) << Messages().toStdString();
  EXPECT_FALSE(page.FetchingInSteps());
  EXPECT_LT(page.RootView()->RecordCount(), 400000);
  EXPECT_EQ(ClientQuery(server, scratch->Name(),
                        QStringLiteral("SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE "
                                       "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'big'"))
                .trimmed(),
            QStringLiteral("changed while read"));
  page.close();
}

// A script run (delimiters changed and set back) leaves nothing behind that
// keeps a SQL editor opened afterwards from running what it is given.
TEST_F(Editor, ASqlEditorOpenedAfterAScriptRunRunsItsText) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
  {
    auto *script = new TfmMySQLScript;
    script->AfterConstruction();
    script->OnAsk = [](const QString &, QMessageBox::StandardButtons) { return QMessageBox::Ok; };
    script->SetManagerDatabase(db);
    script->SetScriptText(QStringLiteral("DELIMITER ;;\nCREATE PROCEDURE p() BEGIN SELECT 1; "
                                         "END;;\nDELIMITER ;\nINSERT INTO t VALUES (1);\n"));
    script->Action(QStringLiteral("aExecute"))->trigger();
    WaitUntil([script] { return !script->ScriptExecuting(); });
    EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
    delete script;
  }
  NewWindow();
  w->OnInformation = [this](const QString &text) { informed << text; };
  w->SetManagerDatabase(db);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  w->smmEdit()->setFocus();
  QTest::keyClicks(w->smmEdit(), QStringLiteral("INSERT INTO t VALUES (2)"));
  QTest::keyClick(w->smmEdit(), Qt::Key_F9);
  WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2")) << Messages().toStdString();
  QTest::keyClick(w->smmEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w->smmEdit(), QStringLiteral("CALL p()"));
  QTest::keyClick(w->smmEdit(), Qt::Key_F9);
  WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
  EXPECT_EQ(Rows(), QStringList({"1"})) << Messages().toStdString();
}

// The text that runs is the text the editor shows, however it came there:
// typed over the whole old text, pasted over it, after a run or a failure.
TEST_F(Editor, TextTypedOrPastedOverTheOldTextIsWhatRuns) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QsciScintilla *edit = w->smmEdit();
  edit->setFocus();
  auto runKey = [&] {
    QTest::keyClick(edit, Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    Pump(50);
  };
  auto overType = [&](const QString &text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  };
  QTest::keyClicks(edit, QStringLiteral("INSERT INTO t VALUES (1)"));
  runKey();
  ASSERT_EQ(Values(server, scratch->Name()), QStringLiteral("1")) << Messages().toStdString();
  overType(QStringLiteral("INSERT INTO t VALUES (2)"));
  runKey();
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2")) << Messages().toStdString();
  // A result on the Results page, then text typed over the old one.
  overType(QStringLiteral("SELECT a FROM t ORDER BY a"));
  runKey();
  EXPECT_EQ(Rows(), QStringList({"1", "2"})) << Messages().toStdString();
  w->Pages()->setCurrentWidget(w->tsEdit());
  edit->setFocus();
  overType(QStringLiteral("INSERT INTO t VALUES (3)"));
  w->Action(QStringLiteral("aRunQuery"))->trigger();
  WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2 3")) << Messages().toStdString();
  QApplication::clipboard()->setText(QStringLiteral("INSERT INTO t VALUES (4)"));
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(edit->text(), QStringLiteral("INSERT INTO t VALUES (4)"));
  runKey();
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2 3 4")) << Messages().toStdString();
  // A failing statement typed over the text is sent, and its error shows.
  overType(QStringLiteral("SELECT nope FROM t"));
  runKey();
  EXPECT_TRUE(Messages().contains(QStringLiteral("Unknown column 'nope'")))
      << Messages().toStdString();
  overType(QStringLiteral("INSERT INTO t VALUES (5)"));
  runKey();
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1 2 3 4 5"))
      << Messages().toStdString();
}

TEST_F(Editor, AFailingStatementOfASelectionMarksItsLineInTheWholeText) {
  Open();
  QString text;
  for (int i = 0; i < 9; ++i)
    text += QStringLiteral("-- line %1\n").arg(i + 1);
  text += QStringLiteral("SELECT 1;\nSELECT * FROM missing_table;\n");
  SetText(text);
  w->smmEdit()->SetSel(int(text.indexOf(QStringLiteral("SELECT 1"))), int(text.size()));
  Run("aRunSelected");
  EXPECT_EQ(w->smmEdit()->ErrorLine(), 10);
  EXPECT_TRUE(Messages().contains(QStringLiteral("missing_table"))) << Messages().toStdString();
}

// A failure shows the server's message and marks its statement whatever ran
// before it, with the results on the Edit page or on their own page.
// A run's error is marked in the text of the tab the run started in: a tab
// the user went to while it ran keeps its text unmarked, and the run's tab
// shows the mark once chosen again. The mark went on the same line of the
// tab being shown.
TEST_F(Editor, AnErrorOfARunWhoseTabWasLeftIsMarkedInThatTab) {
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTabBar *bar = w->tcHistory();
  const auto choose = [&](int tab) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    return w->smmEdit()->ErrorLine();
  };
  SetText(QStringLiteral("SELECT 'other';\nSELECT 'tab';\nSELECT 'fine'"));
  w->Action(QStringLiteral("aNewQuery"))->trigger();
  SetText(QStringLiteral("-- the run\nSELECT SLEEP(1);\n\nSELECT nosuch FROM dual"));
  for (const bool async : {true, false}) {
    SCOPED_TRACE(async ? "worker thread" : "main thread");
    db->setProperty("AsyncQueryExecution", async);
    ASSERT_EQ(choose(1), -1);
    bool left = false;
    QTimer::singleShot(300, w, [&] { left = choose(0) == -1 && w->DataFrame()->Executing(); });
    w->Action(QStringLiteral("aRunQuery"))->trigger();
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    ASSERT_TRUE(left);
    EXPECT_TRUE(Messages().contains(QStringLiteral("nosuch"))) << Messages().toStdString();
    EXPECT_EQ(w->smmEdit()->ErrorLine(), -1);
    EXPECT_EQ(choose(1), 3);
    Shoot(w, QStringLiteral("sqleditor-error-of-the-run-tab"));
    EXPECT_EQ(choose(0), -1);
  }
}

TEST_F(Editor, AFailureAfterAShownResultStillShowsTheServersMessage) {
  Open();
  w->show();
  for (bool sameTab : {false, true}) {
    SCOPED_TRACE(sameTab);
    w->SetResultsOnSameTab(sameTab);
    SetText(QStringLiteral("SELECT 1 AS a"));
    Run();
    ASSERT_EQ(Rows(), QStringList({"1"}));
    if (!sameTab) {
      EXPECT_EQ(w->Pages()->currentWidget(), w->tsResults());
      w->Pages()->setCurrentWidget(w->tsEdit());
    }
    SetText(QStringLiteral("SELECT nope FROM (SELECT 1 AS a) AS x"));
    Run();
    Pump(100);
    EXPECT_TRUE(Messages().contains(QStringLiteral("Unknown column"))) << Messages().toStdString();
    EXPECT_TRUE(w->paMessage()->isVisible());
    EXPECT_EQ(w->smmEdit()->ErrorLine(), 0);
  }
}

// With the completion list open, the run keys close it and run.
TEST_F(Editor, RunKeysCloseTheCompletionListAndRun) {
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  SetText(QStringLiteral("SELECT 5 AS a"));
  w->smmEdit()->setFocus();
  w->smmEdit()->SetCaretPos(int(w->smmEdit()->text().size()));
  const QByteArray list = "alpha beta";
  w->smmEdit()->SendScintilla(QsciScintillaBase::SCI_USERLISTSHOW, 1, list.constData());
  ASSERT_TRUE(w->frmEdit()->CompletionActive());
  QTest::keyClick(w->smmEdit(), Qt::Key_F9);
  WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
  EXPECT_FALSE(w->frmEdit()->CompletionActive());
  EXPECT_EQ(Rows(), QStringList({"5"})) << Messages().toStdString();
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 5 AS a"));
}

TEST_F(Editor, UnderTheCaret) {
  Open();
  const QString text = QStringLiteral("SELECT 1;\n/* between */\nSELECT 2;\n");
  SetText(text);
  // A keystroke and the run within the second: nothing happens.
  Pump(50);
  w->Action(QStringLiteral("aRunUnderCursor"))->trigger();
  EXPECT_TRUE(Rows().isEmpty());
  ASSERT_TRUE(WaitUntil([this] { return Parsed(); }));
  Pump(300);
  struct Case {
    qint64 caret;
    const char *row;
  };
  const Case cases[] = {
      {text.size(), "2"}, {text.indexOf(QStringLiteral("between")), "2"}, {3, "1"}};
  for (const Case &c : cases) {
    w->smmEdit()->SetSel(int(c.caret), int(c.caret));
    Run("aRunUnderCursor");
    EXPECT_EQ(Rows(), QStringList({QString::fromLatin1(c.row)})) << c.caret;
  }
  SetText(QString());
  ASSERT_TRUE(WaitUntil([this] { return Parsed(); }));
  Pump(300);
  Run("aRunUnderCursor");
  EXPECT_EQ(informed, QStringList({"Can't find a statement under cursor."}));
}

// The text is cut where the database's sessions end the statements: where
// a backslash is a character of its own, a literal that ends in one ends
// there; elsewhere it escapes the quote behind it. So for Execute and for
// Execute under Cursor.
TEST_F(Editor, StatementsEndWhereTheSessionEndsThemWithOrWithoutBackslashEscapes) {
  static PrivateMariaDb own({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  ScratchDatabase ownScratch(own.Server());
  struct Case {
    bool noEscapes;
    const char *first;
    const char *rows; // after Execute, then Execute under Cursor on the second
  };
  const Case cases[] = {
      {true, "INSERT INTO t VALUES ('a\\');", "a\\\\ b|a\\\\ b b"},
      {false, "INSERT INTO t VALUES ('a\\';');", "a'; b|a'; b b"},
  };
  for (const Case &c : cases) {
    const MySqlServer &target = c.noEscapes ? own.Server() : server;
    const QString name = c.noEscapes ? ownScratch.Name() : scratch->Name();
    ASSERT_EQ(ClientQuery(target, name,
                          QStringLiteral("DROP TABLE IF EXISTS t; CREATE TABLE t (a VARCHAR(10))")),
              QString());
    w->SetManagerDatabase(nullptr);
    if (db->Active())
      db->Disconnect();
    PointAtSandbox(db, target, name);
    Open();
    const QString second = QStringLiteral("INSERT INTO t VALUES ('b');");
    const QString text = QString::fromLatin1(c.first) + u'\n' + second + u'\n';
    const QStringList rows = QString::fromLatin1(c.rows).split(u'|');
    SetText(text);
    ASSERT_TRUE(WaitUntil([this] { return Parsed(); }));
    Run();
    EXPECT_EQ(Values(target, name), rows[0]) << c.noEscapes << " " << Messages().toStdString();
    const int caret = int(text.indexOf(second) + 5);
    w->smmEdit()->SetSel(caret, caret);
    Run("aRunUnderCursor");
    EXPECT_EQ(Values(target, name), rows[1]) << c.noEscapes << " " << Messages().toStdString();
    EXPECT_EQ(w->smmEdit()->SelText(), second);
  }
}

// The editor reads the strings as the database's sessions do. Where a
// backslash is a character of its own, 'a\' ends at its second quote: the
// statement after it is coloured as SQL, and the blanks typed at the end of
// a line inside the literal that opens after it stay when the caret leaves
// the line ("Trim trailing spaces"). Elsewhere the backslash escapes the
// quote: the rest is coloured as the string it is, and blanks after the
// literal that it closes are trimmed.
TEST_F(Editor, StringsAreColouredAndTrimmedAsTheSessionReadsThem) {
  static PrivateMariaDb own({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  ScratchDatabase ownScratch(own.Server());
  TdmGlobal global; // the program's highlighter
  struct Case {
    bool noEscapes;
    const char *after; // the style of the statement after 'a\'
    const char *typed; // the text after typing its two lines
  };
  const Case cases[] = {
      {true, "Number", "SELECT 'a\\', 'b  \nc';"},
      {false, "String", "SELECT 'a\\', 'b\nc';"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.noEscapes);
    w->SetManagerDatabase(nullptr);
    if (db->Active())
      db->Disconnect();
    PointAtSandbox(db, c.noEscapes ? own.Server() : server,
                   c.noEscapes ? ownScratch.Name() : scratch->Name());
    Open();
    TSQLUniMemo *memo = w->smmEdit();
    memo->SetSyntObj(global.SQLPars());
    // as the editor options give them with "Trim trailing spaces"
    memo->SetMemoOptions(memo->MemoOptions() & ~SyntaxMemoTypes::TSyntaxMemoOptions(
                                                   SyntaxMemoTypes::soKeepTrailingBlanks));
    w->show();
    const QString text = QStringLiteral("SELECT 'a\\';\nSELECT 2;\n");
    SetText(text);
    const int two = int(text.indexOf(u'2'));
    const int style = memo->SyntLexer()->StyleIndex(QString::fromLatin1(c.after));
    ASSERT_GE(style, 0);
    EXPECT_TRUE(WaitUntil([&] {
      return memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, memo->PosToByte(two)) == style;
    })) << memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, memo->PosToByte(two));
    Shoot(w, QStringLiteral("sql-editor-strings-%1").arg(c.noEscapes ? "plain" : "escaped"));

    SetText(QString());
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("SELECT 'a\\', 'b  "));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("c';"));
    EXPECT_EQ(memo->Text().toStdString(), c.typed);
  }
}

TEST_F(Editor, UnderTheCaretBehindACustomDelimiter) {
  Open();
  const QString text = QStringLiteral(
      "SELECT 1;\nDELIMITER $$\nSELECT 2$$\nSELECT 3$$ -- three\nSELECT 4$$\nSELECT 5$$SELECT "
      "6$$\nDELIMITER ;\n");
  SetText(text);
  ASSERT_TRUE(WaitUntil([this] { return Parsed(); }));
  Pump(300);
  // The caret right behind a statement's delimiter, or inside it, stays with
  // that statement, as it does behind a semicolon.
  struct Case {
    const char *behind;
    int back;
    const char *row;
  };
  const Case cases[] = {{"SELECT 1;", 0, "1"},
                        {"SELECT 2$$", 0, "2"},
                        {"SELECT 2$$", 1, "2"},
                        {"SELECT 3$$", 0, "3"},
                        {"SELECT 4$$", 0, "4"},
                        {"SELECT 2", 0, "2"},
                        // two statements on one line, the delimiter right behind a number
                        {"SELECT 5", 0, "5"},
                        {"SELECT 5$$", 0, "5"},
                        {"SELECT 6", 0, "6"}};
  for (const Case &c : cases) {
    const QString behind = QString::fromLatin1(c.behind);
    const int caret = int(text.indexOf(behind) + behind.size()) - c.back;
    w->smmEdit()->SetSel(caret, caret);
    Run("aRunUnderCursor");
    EXPECT_EQ(Rows(), QStringList({QString::fromLatin1(c.row)})) << c.behind << " - " << c.back;
  }
  // The same through its key, from the editor.
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  w->Pages()->setCurrentWidget(w->tsEdit());
  w->smmEdit()->setFocus();
  for (const auto &[behind, row] : {std::pair{"SELECT 3$$", "3"}, std::pair{"SELECT 6", "6"}}) {
    const int caret =
        int(text.indexOf(QString::fromLatin1(behind)) + QString::fromLatin1(behind).size());
    w->smmEdit()->SetSel(caret, caret);
    ASSERT_TRUE(w->Action(QStringLiteral("aRunUnderCursor"))->isEnabled());
    QTest::keyClick(w->smmEdit(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    EXPECT_EQ(Rows(), QStringList({QString::fromLatin1(row)})) << Messages().toStdString();
  }
}

TEST_F(Editor, TheSQLLogKeepsStatementsResultsAndNoPasswords) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("sql.log"));
  db->setProperty("SQLLog", true);
  db->setProperty("SQLLogFile", log);
  db->setProperty("SQLLogIsUnicode", false);
  Open();
  const QString user = QStringLiteral("u_%1").arg(scratch->Name().right(8));
  SetText(QStringLiteral("SELECT 1\n"));
  Run();
  SetText(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'secret'").arg(user));
  Run();
  ExecOnSandbox(server, QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(user));
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(written.startsWith(QStringLiteral("/*------ "))) << written.toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("SELECT 1;\r\n\r\n/* Result: \"")));
  EXPECT_TRUE(written.contains(QStringLiteral("IDENTIFIED BY '***'")));
  EXPECT_FALSE(written.contains(QStringLiteral("secret")));
  EXPECT_FALSE(w->LogText().contains(QStringLiteral("secret")));
  EXPECT_TRUE(w->LogText().contains(QStringLiteral("SELECT 1;"))) << w->LogText().toStdString();
  EXPECT_EQ(QFile::permissions(log) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
}

// A server's error may quote a name that holds the end of a comment: the
// log keeps it inside the error's comment, so the log run by the client
// makes only what the logged statement makes.
TEST_F(Editor, TheSQLLogKeepsAnErrorThatQuotesACommentsEndInsideItsComment) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("sql.log"));
  db->setProperty("SQLLog", true);
  db->setProperty("SQLLogFile", log);
  db->setProperty("SQLLogIsUnicode", false);
  const bool withErrors = w->EditorOptions()->LogQueriesWithError();
  w->EditorOptions()->SetLogQueriesWithError(true);
  struct Restore {
    TBaseSQLEditorOptions *Options;
    bool Value;
    ~Restore() { Options->SetLogQueriesWithError(Value); }
  } restore{w->EditorOptions(), withErrors};
  const QString table = QStringLiteral("x*/ CREATE TABLE injected (i INT); /*");
  const QString create = QStringLiteral("CREATE TABLE `%1` (i INT)").arg(table);
  ASSERT_EQ(scratch->Exec(create), QString());
  Open();
  SetText(create);
  Run();
  ASSERT_TRUE(Messages().contains(QStringLiteral("already exists"))) << Messages().toStdString();
  ScratchDatabase target(server);
  EXPECT_EQ(RunClient(server, ClientTool("mariadb", "mysql"), {target.Name()}, log), QString());
  EXPECT_EQ(ClientQuery(server, target.Name(),
                        QStringLiteral("SELECT GROUP_CONCAT(table_name ORDER BY table_name) FROM "
                                       "information_schema.tables WHERE table_schema = DATABASE()"))
                .toStdString(),
            (table + QLatin1Char('\n')).toStdString());
}

// Clear Logs empties the Logs page and the database's SQL log file; a file
// that may not be written keeps its statements, and the error box says so
// with the file's name.
TEST_F(Editor, ClearLogsEmptiesTheLogFileOrSaysWhyItCannot) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("sql.log"));
  db->setProperty("SQLLog", true);
  db->setProperty("SQLLogFile", log);
  db->setProperty("SQLLogIsUnicode", false);
  Open();
  const auto logged = [&] {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
  };
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "a writable log" : "a read-only log");
    SetText(QStringLiteral("SELECT 1 AS a"));
    Run();
    ASSERT_TRUE(logged().contains("SELECT 1 AS a;")) << logged().toStdString();
    ASSERT_TRUE(w->LogText().contains(QStringLiteral("SELECT 1 AS a;")));
    // Made read-only as a user would; a user who may write every file
    // (root) is kept out by the immutable attribute.
    bool immutable = false;
    if (!writable) {
      QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
      if (QFile(log).open(QIODevice::Append))
        immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), log}) == 0;
    }
    const auto restore = qScopeGuard([&] {
      if (immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), log});
      QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    ASSERT_EQ(QFile(log).open(QIODevice::Append), writable);
    asked.clear();
    informed.clear();
    answers = {0}; // Yes
    w->Action(QStringLiteral("aClearLogs"))->trigger();
    EXPECT_EQ(asked, QStringList{"Are you sure that you want to clear logs?"});
    EXPECT_EQ(w->LogText(), QString());
    if (writable) {
      EXPECT_EQ(logged(), QByteArray());
      EXPECT_TRUE(informed.isEmpty()) << informed.join(u'\n').toStdString();
    } else {
      EXPECT_TRUE(logged().contains("SELECT 1 AS a;")) << logged().toStdString();
      ASSERT_EQ(informed.size(), 1);
      EXPECT_TRUE(informed.first().contains(QDir::toNativeSeparators(log)))
          << informed.first().toStdString();
    }
  }
}

TEST_F(Editor, ASlowFailureShowsItsOpenTime) {
  Open();
  scratch->Exec(QStringLiteral("CREATE PROCEDURE late() BEGIN DO SLEEP(0.4); "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'failed late'; END"));
  static const QRegularExpression time(QStringLiteral("\\n\\([^\\n]+\\)$"));
  SetText(QStringLiteral("SELECT * FROM missing_table"));
  Run();
  EXPECT_FALSE(time.match(Messages()).hasMatch()) << Messages().toStdString();
  SetText(QStringLiteral("CALL late()"));
  Run();
  const QString shown = Messages();
  EXPECT_TRUE(shown.contains(QStringLiteral("failed late"))) << shown.toStdString();
  EXPECT_TRUE(time.match(shown).hasMatch()) << shown.toStdString();
}

TEST_F(Editor, AnOpenTransactionIsAskedAboutBeforeARun) {
  InsertInATransaction();
  ASSERT_TRUE(w->DataFrame()->InTransaction());
  EXPECT_EQ(Values(server, scratch->Name()), QString());
  // Cancel runs nothing.
  answers = {2};
  SetText(QStringLiteral("INSERT INTO t VALUES (2)"));
  Run();
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_TRUE(asked.last().endsWith(QStringLiteral("Commit transaction?")));
  EXPECT_EQ(Values(server, scratch->Name()), QString());
  // Commit: the other session sees the row.
  answers = {0};
  Run();
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
  answers = {0};
  w->Action(QStringLiteral("aRollback"))->trigger();
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
}

// With the commit question switched off (the default), the next run commits
// the pending change and says so; closing with a pending change still asks,
// the window on screen, and Cancel keeps both.
TEST_F(Editor, ThePendingTransactionIsCommittedVisiblyAndClosingAsks) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  struct Reset {
    ~Reset() { SetAppSettings(nullptr); }
  } reset;
  ASSERT_TRUE(settings.Tools()->DisableTransactConfirm());
  InsertInATransaction();
  w->show();
  ASSERT_TRUE(w->DataFrame()->InTransaction());
  SetText(QStringLiteral("SELECT 1"));
  Run();
  EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
  EXPECT_TRUE(Messages().contains(QStringLiteral("The pending transaction was committed.")))
      << Messages().toStdString();
  EXPECT_EQ(w->stEditor()->PanelText(6), QStringLiteral("The pending transaction was committed."));
  EXPECT_TRUE(w->LogText().contains(QStringLiteral("COMMIT"))) << w->LogText().toStdString();

  SetText(QStringLiteral("INSERT INTO t VALUES (2)"));
  Run();
  ASSERT_TRUE(w->DataFrame()->InTransaction());
  bool shownWhileAsked = false;
  w->OnQuestion = [&](const QString &text, const QStringList &buttons) {
    asked << text + QStringLiteral(" | ") + buttons.join(u',');
    shownWhileAsked = w->isVisible();
    return answers.isEmpty() ? 0 : answers.takeFirst();
  };
  answers = {2}; // Cancel
  EXPECT_FALSE(w->close());
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(
      asked.first().endsWith(QStringLiteral("Commit transaction? | &Commit,&Rollback,Cancel")))
      << asked.first().toStdString();
  EXPECT_TRUE(shownWhileAsked);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->DataFrame()->InTransaction());
  answers = {1}; // Rollback
  EXPECT_TRUE(w->close());
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
}

// The next Execute in another query tab ends the window's transaction: a
// transaction that only read ends without a word; one that changed rows is
// committed and said so (the default) or asked about, Cancel running nothing.
TEST_F(Editor, OnlyATransactionThatChangedRowsIsSpokenOfByTheNextRun) {
  for (const bool confirmOff : {true, false}) {
    SCOPED_TRACE(confirmOff ? "committed by the option" : "asked");
    TMyAppSettings settings;
    SetAppSettings(&settings);
    struct Reset {
      ~Reset() { SetAppSettings(nullptr); }
    } reset;
    settings.Tools()->SetDisableTransactConfirm(confirmOff);
    db->setProperty("UseTransactions", true);
    db->setProperty("AutoCommit", false);
    if (!db->Active())
      Open();
    scratch->Exec(QStringLiteral("DROP TABLE IF EXISTS t"));
    scratch->Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB"));
    asked.clear();
    answers.clear();
    const QString committed = QStringLiteral("The pending transaction was committed.");
    SetText(QStringLiteral("SELECT 1 AS a"));
    Run();
    ASSERT_EQ(Rows(), QStringList({"1"})) << Messages().toStdString();
    w->Action(QStringLiteral("aNewQuery"))->trigger();
    SetText(QStringLiteral("SELECT 2 AS a"));
    Run();
    EXPECT_EQ(Rows(), QStringList({"2"})) << Messages().toStdString();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_FALSE(Messages().contains(committed)) << Messages().toStdString();

    SetText(QStringLiteral("INSERT INTO t VALUES (1)"));
    Run();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_EQ(Values(server, scratch->Name()), QString()); // not committed yet
    w->Action(QStringLiteral("aNewQuery"))->trigger();
    SetText(QStringLiteral("SELECT COUNT(*) AS n FROM t"));
    if (confirmOff) {
      Run();
      EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
      EXPECT_TRUE(Messages().contains(committed)) << Messages().toStdString();
      EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
    } else {
      answers = {2}; // Cancel: nothing runs, the change stays pending
      Run();
      ASSERT_EQ(asked.size(), 1);
      EXPECT_TRUE(asked.first().endsWith(QStringLiteral("Commit transaction?")))
          << asked.first().toStdString();
      EXPECT_TRUE(Rows().isEmpty());
      EXPECT_EQ(Values(server, scratch->Name()), QString());
      answers = {0}; // Commit
      Run();
      EXPECT_EQ(asked.size(), 2);
      EXPECT_EQ(Rows(), QStringList({"1"})) << Messages().toStdString();
      EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
      EXPECT_FALSE(Messages().contains(committed)) << Messages().toStdString();
    }
    // The commit ended the change: the next run asks and says nothing.
    asked.clear();
    SetText(QStringLiteral("SELECT 3 AS a"));
    Run();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_FALSE(Messages().contains(committed)) << Messages().toStdString();
    // Its reading transaction would keep the table from the next round's drop.
    answers = {0};
    w->CommitTransaction();
  }
}

TEST_F(Editor, ATickedBoxSwitchesTheCommitQuestionOffWhateverTheAnswer) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  struct Reset {
    ~Reset() { SetAppSettings(nullptr); }
  } reset;
  InsertInATransaction();
  ASSERT_TRUE(w->DataFrame()->InTransaction());
  QStringList boxes;
  w->OnCheckQuestion = [&](const QString &text, const QStringList &, const QString &check,
                           bool &checked) {
    asked << text;
    boxes << check;
    checked = true;
    return 1; // Cancel
  };
  w->CommitTransaction();
  EXPECT_EQ(asked, QStringList{"Commit transaction?"});
  EXPECT_EQ(boxes, QStringList{"Commit without confirmation"});
  EXPECT_EQ(Values(server, scratch->Name()), QString());
  w->CommitTransaction(); // asks no more
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
  EXPECT_FALSE(settings.Confirmations()->TranConfirmations() & AppOptionTypes::etcTranCommit);
  EXPECT_TRUE(settings.Confirmations()->TranConfirmations() & AppOptionTypes::etcTranRollback);
}

// The session of the window's transaction is lost (killed on the server)
// before its change is committed: the next run with the commit question off,
// Commit Transaction and Rollback Transaction say that it failed, in the
// messages, the error box and the log, and no "committed" note or success
// entry claims otherwise. The next statement runs on a new session.
TEST_F(Editor, ATransactionEndedOnALostSessionSaysItFailed) {
  struct Case {
    const char *name;
    const char *action; // the command that ends the transaction
    QString statement;  // written to the log
  };
  const Case cases[] = {
      {"next run, committed by the option", "aRunQuery", QStringLiteral("COMMIT;")},
      {"Commit Transaction", "aCommit", QStringLiteral("COMMIT;")},
      {"Rollback Transaction", "aRollback", QStringLiteral("ROLLBACK;")},
  };
  TMyAppSettings settings;
  SetAppSettings(&settings);
  QStringList boxes; // the frame's own error dialogs, had it shown any
  SetDialogRunHook([&boxes](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      boxes << box->Model().Message;
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
  });
  struct Reset {
    ~Reset() {
      SetDialogRunHook(nullptr);
      SetAppSettings(nullptr);
    }
  } reset;
  ASSERT_TRUE(settings.Tools()->DisableTransactConfirm());
  db->setProperty("UseTransactions", true);
  db->setProperty("AutoCommit", false);
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB"));
  static const QRegularExpression lost(QStringLiteral("Lost connection|gone away"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    scratch->Exec(QStringLiteral("DELETE FROM t"));
    SetText(QStringLiteral("INSERT INTO t VALUES (1);\nSELECT CONNECTION_ID() AS id"));
    Run();
    ASSERT_TRUE(w->DataFrame()->InTransaction());
    const QStringList session = Rows();
    ASSERT_EQ(session.size(), 1) << Messages().toStdString();
    ASSERT_EQ(Values(server, scratch->Name()), QString());
    ClientQuery(server, scratch->Name(), QStringLiteral("KILL ") + session.first());
    informed.clear();
    boxes.clear();
    asked.clear();
    const qsizetype logged = w->LogText().size();
    SetText(QStringLiteral("SELECT 1 AS a"));
    Run(c.action);
    EXPECT_TRUE(asked.isEmpty() == (QLatin1String(c.action) == "aRunQuery"))
        << asked.join(u'\n').toStdString();
    ASSERT_EQ(informed.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(lost.match(informed.first()).hasMatch()) << informed.first().toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(lost.match(Messages()).hasMatch()) << Messages().toStdString();
    EXPECT_FALSE(Messages().contains(QStringLiteral("The pending transaction was committed.")))
        << Messages().toStdString();
    EXPECT_TRUE(w->stEditor()->PanelText(6).isEmpty()) << w->stEditor()->PanelText(6).toStdString();
    EXPECT_TRUE(Rows().isEmpty()); // the run stopped before its SELECT
    const QString entry =
        w->LogText().mid(logged).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_TRUE(entry.contains(c.statement + QStringLiteral("\n\n/* Error: \"")))
        << entry.toStdString();
    EXPECT_FALSE(entry.contains(QStringLiteral("INSERT"))) << entry.toStdString();
    EXPECT_EQ(Values(server, scratch->Name()), QString());
    // A new session takes the next statements.
    SetText(QStringLiteral("INSERT INTO t VALUES (2)"));
    Run();
    answers = {0};
    w->Action(QStringLiteral("aCommit"))->trigger();
    EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("2")) << Messages().toStdString();
  }
}

// A transaction that only read, its session lost: the next run ends it
// without a word and runs on a new session.
TEST_F(Editor, AReadingTransactionOnALostSessionEndsQuietlyAndTheRunGoesOn) {
  QStringList boxes;
  SetDialogRunHook([&boxes](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      boxes << box->Model().Message;
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
  });
  const auto reset = qScopeGuard([] { SetDialogRunHook(nullptr); });
  db->setProperty("UseTransactions", true);
  db->setProperty("AutoCommit", false);
  Open();
  SetText(QStringLiteral("SELECT CONNECTION_ID() AS id"));
  Run();
  const QStringList session = Rows();
  ASSERT_EQ(session.size(), 1) << Messages().toStdString();
  ASSERT_TRUE(w->DataFrame()->InTransaction());
  ClientQuery(server, scratch->Name(), QStringLiteral("KILL ") + session.first());
  SetText(QStringLiteral("SELECT 2 AS a"));
  Run();
  EXPECT_EQ(Rows(), QStringList({"2"})) << Messages().toStdString();
  EXPECT_TRUE(informed.isEmpty()) << informed.join(u'\n').toStdString();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
  EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
}

// A statement of the run that ends the window's transaction (the user's
// COMMIT or ROLLBACK, or DDL, which commits by itself) leaves the statements
// after it inside a new one: the other session sees none of them, and
// Rollback Transaction takes them back.
TEST_F(Editor, StatementsAfterACommitOrDDLOfTheRunStayInTheWindowsTransaction) {
  struct Case {
    const char *ender;
    const char *seenAfterTheRun; // by another session
  };
  const Case cases[] = {
      {"COMMIT", "1"},
      {"ROLLBACK", ""},
      {"CREATE TABLE u (a INT)", "1"},
  };
  db->setProperty("UseTransactions", true);
  db->setProperty("AutoCommit", false);
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ender);
    scratch->Exec(QStringLiteral("DROP TABLE IF EXISTS u"));
    scratch->Exec(QStringLiteral("DELETE FROM t"));
    SetText(QStringLiteral("INSERT INTO t VALUES (1);\n%1;\nINSERT INTO t VALUES (2)")
                .arg(QLatin1String(c.ender)));
    Run();
    ASSERT_FALSE(Messages().contains(QStringLiteral("ERROR"))) << Messages().toStdString();
    EXPECT_EQ(Values(server, scratch->Name()), QLatin1String(c.seenAfterTheRun));
    w->UpdateActions();
    ASSERT_TRUE(w->Action(QStringLiteral("aRollback"))->isEnabled());
    answers = {0}; // OK
    w->Action(QStringLiteral("aRollback"))->trigger();
    EXPECT_EQ(Values(server, scratch->Name()), QLatin1String(c.seenAfterTheRun));
  }
}

// A run that ends with the user's own COMMIT, ROLLBACK or DDL leaves
// nothing pending: the next run (the commit question off, as by default)
// says nothing of a commit and the other session sees what the server kept.
// A change after the COMMIT is still pending and is committed and said so.
TEST_F(Editor, ATransactionTheRunEndedItselfIsNotSpokenOfByTheNextRun) {
  struct Case {
    const char *script;
    bool pending;     // a change waits for the next run to commit it
    const char *seen; // by another session after the next run
  };
  const Case cases[] = {
      {"INSERT INTO t VALUES (1);\nCOMMIT", false, "1"},
      {"INSERT INTO t VALUES (1);\nROLLBACK", false, ""},
      {"INSERT INTO t VALUES (1);\nCREATE TABLE u (a INT)", false, "1"},
      {"INSERT INTO t VALUES (1);\nCOMMIT;\nSELECT COUNT(*) AS n FROM t", false, "1"},
      {"COMMIT;\nINSERT INTO t VALUES (1)", true, "1"},
  };
  TMyAppSettings settings;
  SetAppSettings(&settings);
  const auto reset = qScopeGuard([] { SetAppSettings(nullptr); });
  ASSERT_TRUE(settings.Tools()->DisableTransactConfirm());
  db->setProperty("UseTransactions", true);
  db->setProperty("AutoCommit", false);
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB"));
  const QString committed = QStringLiteral("The pending transaction was committed.");
  for (const bool async : {false, true})
    for (const Case &c : cases) {
      SCOPED_TRACE(c.script);
      SCOPED_TRACE(async ? "in the worker thread" : "on the window's thread");
      db->setProperty("AsyncQueryExecution", async);
      scratch->Exec(QStringLiteral("DROP TABLE IF EXISTS u"));
      scratch->Exec(QStringLiteral("DELETE FROM t"));
      SetText(QLatin1String(c.script));
      Run();
      ASSERT_FALSE(Messages().contains(QStringLiteral("ERROR"))) << Messages().toStdString();
      asked.clear();
      SetText(QStringLiteral("SELECT 1 AS a"));
      Run();
      EXPECT_EQ(Rows(), QStringList({"1"})) << Messages().toStdString();
      EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
      EXPECT_EQ(Messages().contains(committed), c.pending) << Messages().toStdString();
      EXPECT_EQ(w->stEditor()->PanelText(6) == committed, c.pending)
          << w->stEditor()->PanelText(6).toStdString();
      EXPECT_EQ(Values(server, scratch->Name()), QLatin1String(c.seen));
      answers = {0};
      w->CommitTransaction();
    }
}

TEST_F(Editor, CreateTableRefreshesTheExplorerAndAlterViewNothing) {
  Open();
  SQLEditorOptions()->SetRefreshDBExplorer(true);
  QList<int> refreshed;
  w->OnRefreshObjects = [&](TManagerDatabase *, int type) { refreshed << type; };
  SetText(QStringLiteral("CREATE TABLE t (a INT)"));
  Run();
  EXPECT_EQ(refreshed, QList<int>({1}));
  refreshed.clear();
  scratch->Exec(QStringLiteral("CREATE VIEW v AS SELECT 1 AS a"));
  SetText(QStringLiteral("ALTER VIEW v AS SELECT 2 AS a"));
  Run();
  EXPECT_TRUE(refreshed.isEmpty());
  SQLEditorOptions()->SetRefreshDBExplorer(false);
}

// A parameter is a ":" name outside strings and comments, the strings ending
// where the server ends them: a string that ends in an escaped backslash
// ends at its quote, so the parameter after it is asked for and a ":" in a
// later string stays text.
TEST_F(Editor, ParametersAreAskedForOutsideTheStringsAsTheServerReadsThem) {
  Open();
  QStringList names;
  SetQueryParamsPrompt([&names](TParams *params) {
    for (int i = 0; i < params->Count(); ++i) {
      names << params->Items(i)->Name();
      params->Items(i)->SetAsString(QStringLiteral("v%1").arg(i + 1));
    }
    return true;
  });
  const auto reset = qScopeGuard([] { SetQueryParamsPrompt({}); });
  const struct {
    const char *sql;
    QStringList names, row;
  } cases[] = {
      {R"(SELECT 'a\\' AS s, :p AS p, ':x' AS t)", {"p"}, {"a\\", "v1", ":x"}},
      {R"(SELECT "a\\" AS s, :p AS p, ":x" AS t)", {"p"}, {"a\\", "v1", ":x"}},
      {R"(SELECT 'it\'s :x' AS s, :p AS p, '\\\':x' AS t)", {"p"}, {"it's :x", "v1", "\\':x"}},
      {R"(SELECT '' AS s, :p AS p /* :x */, @v := 1 AS t)", {"p"}, {"", "v1", "1"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    names.clear();
    SetText(QString::fromUtf8(c.sql));
    Run();
    EXPECT_EQ(names, c.names);
    ASSERT_TRUE(w->DataFrame()->Query()->Active()) << Messages().toStdString();
    TDataSet *q = w->DataFrame()->Query();
    q->First();
    QStringList row;
    for (int i = 0; i < q->Fields()->Count(); ++i)
      row << q->Fields()->Fields(i)->AsString();
    EXPECT_EQ(row, c.row);
  }
}

TEST_F(Editor, ExplainingAStatementWithParametersAsksForTheirValues) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT PRIMARY KEY)"));
  SetText(QStringLiteral("SELECT * FROM t WHERE a = :a"));
  ASSERT_TRUE(WaitUntil([this] { return Parsed(); }, 5000));
  QStringList names;
  bool answer = false;
  w->OnPlanParams = [&](TParams *params) {
    for (int i = 0; i < params->Count(); ++i)
      names << params->Items(i)->Name();
    params->Items(0)->SetAsInteger(5);
    return answer;
  };
  w->ExplainQuery(); // cancelled: no plan
  EXPECT_EQ(names, QStringList{"a"});
  EXPECT_FALSE(w->PlanVisible());
  answer = true;
  w->ExplainQuery();
  EXPECT_TRUE(w->PlanVisible());
  ASSERT_GT(w->tlPlan()->topLevelItemCount(), 0);
  EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

TEST_F(Editor, ThePlanShowsNull) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
  SetText(QStringLiteral("SELECT * FROM t"));
  w->smmEdit()->selectAll();
  w->Action(QStringLiteral("aExplainQuery"))->trigger();
  QTreeWidget *plan = w->tlPlan();
  ASSERT_EQ(plan->topLevelItemCount(), 1) << Messages().toStdString();
  int key = -1;
  for (int i = 0; i < plan->columnCount(); ++i)
    if (plan->headerItem()->text(i) == QStringLiteral("key"))
      key = i;
  ASSERT_GE(key, 0);
  EXPECT_EQ(plan->topLevelItem(0)->text(key), QStringLiteral("NULL"));
  EXPECT_TRUE(w->PlanVisible());
}

// Explain Query on a statement that asks for its plan itself shows that
// plan, where the prefix made "EXPLAIN EXPLAIN ...", which the server
// refused; EXPLAIN ANALYZE, which would run its statement, runs nothing.
TEST_F(Editor, ExplainQueryOnAStatementThatAsksForItsPlanShowsThatPlan) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
  scratch->Exec(QStringLiteral("INSERT INTO t VALUES (1)"));
  const struct {
    const char *text;
    const char *firstColumn; // empty: no plan, an error
  } cases[] = {
      {"SELECT * FROM t", "id"},
      {"EXPLAIN SELECT * FROM t;", "id"},
      {"/* mine */ explain extended SELECT * FROM t", "id"},
      {"DESCRIBE DELETE FROM t", "id"},
      {"DESC FORMAT=JSON SELECT * FROM t", "EXPLAIN"},
      {"EXPLAIN ANALYZE DELETE FROM t", ""},
      {"SELEC * FROM t", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SetText(QLatin1String(c.text));
    w->smmEdit()->selectAll();
    w->Action(QStringLiteral("aExplainQuery"))->trigger();
    const bool plan = *c.firstColumn != 0;
    EXPECT_EQ(w->PlanVisible(), plan) << Messages().toStdString();
    EXPECT_EQ(Messages().startsWith(QStringLiteral("Error on getting execution plan:")), !plan)
        << Messages().toStdString();
    if (plan) {
      ASSERT_GE(w->tlPlan()->topLevelItemCount(), 1);
      EXPECT_EQ(w->tlPlan()->headerItem()->text(0), QLatin1String(c.firstColumn));
    }
  }
  EXPECT_EQ(Values(server, scratch->Name()), QStringLiteral("1"));
}

// Execute drops down the other runs and the run's switches; Explain Query
// on Execution there follows the option and sets it, and a run with it on
// shows the plan of its first statement that returns rows, once.
TEST_F(Editor, ExplainQueryOnExecutionFromTheExecuteDropDown) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE first_t (a INT)"));
  scratch->Exec(QStringLiteral("CREATE TABLE second_t (a INT)"));
  TBarPopupMenu *run = w->pmRun();
  ASSERT_NE(run, nullptr);
  auto *bar = w->ToolBar()->ToolBar();
  auto *execute =
      qobject_cast<QToolButton *>(bar->widgetForAction(w->Action(QStringLiteral("aRunQuery"))));
  ASSERT_NE(execute, nullptr);
  run->RebuildMenu();
  EXPECT_EQ(execute->menu(), run->Menu());
  QStringList names;
  QAction *explainOnExec = nullptr;
  for (QAction *a : run->Menu()->actions()) {
    if (a->isSeparator())
      continue;
    names << a->objectName();
    if (a->objectName() == QStringLiteral("bbExplainOnExec"))
      explainOnExec = a;
  }
  EXPECT_EQ(names, QStringList({"aRunSelected", "aRunUnderCursor", "bbSwitch", "bbExplainOnExec"}));
  ASSERT_NE(explainOnExec, nullptr);
  EXPECT_EQ(explainOnExec->text(), QStringLiteral("Explain Query on Execution"));
  ASSERT_TRUE(explainOnExec->isCheckable());
  EXPECT_FALSE(explainOnExec->isChecked());
  // The option changed elsewhere reaches the item.
  SQLEditorOptions()->SetExplainQuery(true);
  w->RefreshOptions();
  EXPECT_TRUE(explainOnExec->isChecked());
  explainOnExec->trigger();
  EXPECT_FALSE(SQLEditorOptions()->ExplainQuery());

  auto planTable = [this] {
    QTreeWidget *plan = w->tlPlan();
    for (int i = 0; i < plan->columnCount(); ++i)
      if (plan->headerItem()->text(i) == QStringLiteral("table") && plan->topLevelItemCount() > 0)
        return plan->topLevelItem(0)->text(i);
    return QString();
  };
  // In this order: no plan shown before the last run.
  const struct {
    bool on;
    const char *sql;
    bool plan;
    const char *table;
  } cases[] = {
      {false, "SELECT * FROM first_t", false, ""},
      {true, "INSERT INTO first_t VALUES (1)", false, ""},
      {true, "INSERT INTO second_t VALUES (2);\nSELECT * FROM first_t;\nSELECT * FROM second_t",
       true, "first_t"},
  };
  for (const auto &c : cases) {
    if (explainOnExec->isChecked() != c.on)
      explainOnExec->trigger();
    EXPECT_EQ(SQLEditorOptions()->ExplainQuery(), c.on) << c.sql;
    SetText(QString::fromUtf8(c.sql));
    Run();
    EXPECT_EQ(w->PlanVisible(), c.plan) << c.sql << "\n" << Messages().toStdString();
    if (c.plan) {
      EXPECT_EQ(planTable(), QLatin1String(c.table)) << c.sql;
    }
  }
  EXPECT_EQ(ClientQuery(server, scratch->Name(), QStringLiteral("SELECT COUNT(*) FROM second_t"))
                .trimmed(),
            QStringLiteral("1"));
  if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty()) {
    w->resize(1000, 700);
    w->show();
    Pump(200);
    w->grab().save(QDir(dir).filePath(QStringLiteral("sqleditor-explain-on-exec.png")));
    run->Menu()->popup(w->mapToGlobal(QPoint(10, 40)));
    Pump(200);
    run->Menu()->grab().save(QDir(dir).filePath(QStringLiteral("sqleditor-run-menu.png")));
    run->Menu()->hide();
  }
}

TEST_F(Editor, ExportPlanWritesTheVisibleColumnsAsTextCsvAndXml) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT PRIMARY KEY, b TEXT)"));
  SetText(QStringLiteral("SELECT * FROM t WHERE a > 1"));
  w->smmEdit()->selectAll();
  w->Action(QStringLiteral("aExplainQuery"))->trigger();
  QTreeWidget *plan = w->tlPlan();
  ASSERT_EQ(plan->topLevelItemCount(), 1) << Messages().toStdString();
  auto *exportPlan = w->pmPlan()->findChild<QAction *>(QStringLiteral("bbExportPlan"));
  ASSERT_NE(exportPlan, nullptr);
  Q_EMIT w->pmPlan()->aboutToShow();
  EXPECT_TRUE(exportPlan->isEnabled());
  // a value with a comma, a quote and markup, and a hidden column
  plan->topLevelItem(0)->setText(1, QStringLiteral("SIMPLE, \"x\" <y>"));
  plan->setColumnHidden(2, true);
  QStringList header, row;
  for (int i = 0; i < plan->columnCount(); ++i)
    if (i != 2) {
      header << plan->headerItem()->text(i);
      row << plan->topLevelItem(0)->text(i);
    }
  QTemporaryDir dir;
  QString next;
  auto restore = PlanExportFileHook();
  PlanExportFileHook() = [&](QWidget *) { return next; };
  auto write = [&](const QString &name) {
    next = dir.filePath(name);
    exportPlan->trigger();
    QFile f(next);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  const QString csv = write("plan.csv");
  const QStringList csvLines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(csvLines.size(), 2) << csv.toStdString();
  EXPECT_EQ(csvLines[0], header.join(u','));
  EXPECT_TRUE(csvLines[1].contains(QStringLiteral("\"SIMPLE, \"\"x\"\" <y>\"")))
      << csvLines[1].toStdString();

  const QString xml = write("plan.xml");
  QXmlStreamReader reader(xml);
  QStringList names, values;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == u"column") {
      names << reader.attributes().value(QStringLiteral("name")).toString();
      values << reader.readElementText();
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  EXPECT_EQ(names, header);
  EXPECT_EQ(values, row);

  const QString text = write("plan.txt");
  const QStringList textLines = text.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(textLines.size(), 3) << text.toStdString();
  EXPECT_EQ(textLines[0].simplified(), header.join(u' '));
  EXPECT_TRUE(textLines[1].startsWith(QStringLiteral("--"))) << textLines[1].toStdString();
  // the columns start where their captions start
  const int second = textLines[0].indexOf(header[1]);
  EXPECT_EQ(textLines[2].mid(second, 6), QStringLiteral("SIMPLE"));

  // a folder that is not there: the reason is shown, nothing is written
  QStringList shown;
  SetDialogRunHook([&](QDialog *dialog) {
    shown << dialog->windowTitle();
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(0); }, Qt::QueuedConnection);
  });
  next = dir.filePath("missing/plan.csv");
  exportPlan->trigger();
  SetDialogRunHook({});
  PlanExportFileHook() = restore;
  EXPECT_EQ(shown.size(), 1);
  EXPECT_FALSE(QFile::exists(next));
}

TEST_F(Editor, AClosedPlanSplitterKeepsItsReopeningSize) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + w->GetSettingsKey(), true));
    reg.WriteInteger(QStringLiteral("DiagramPanelWidth"), 0x8000 + 500);
  }
  w->resize(300, 400);
  w->Pages()->resize(300, 300);
  w->LoadLayout();
  EXPECT_TRUE(w->DiagramPanelClosed());
  EXPECT_EQ(w->DiagramPanelWidth(), 100);
}

TEST_F(Editor, QueriesComeBackWithTheNextWindow) {
  Open();
  SetText(QStringLiteral("SELECT 'kept'"));
  w->NewQuery(QStringLiteral("SELECT 'second'"));
  ASSERT_TRUE(w->close());
  // Freed here, as the event loop would, and not in a later test's run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w = nullptr;
  w = new TfmMySQLEditor;
  w->AfterConstruction();
  w->SetManagerDatabase(db);
  ASSERT_EQ(w->tcHistory()->count(), 2);
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 'kept'"));
  EXPECT_EQ(w->Queries()->Items(1)->SQL(), QStringLiteral("SELECT 'second'"));
}

// A query tab dragged to another place with the mouse takes its text along,
// the text typed into it last included; every tab keeps its own, and the new
// order comes back with the next window.
TEST_F(Editor, ADraggedTabKeepsItsTextAndItsPlace) {
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  const QString texts[] = {QStringLiteral("SELECT 'first'"), QStringLiteral("SELECT 'мир 😀'"),
                           QStringLiteral("SELECT 'third'")};
  for (const QString &text : texts) {
    if (!w->smmEdit()->text().isEmpty())
      w->Action(QStringLiteral("aNewQuery"))->trigger();
    SetText(text);
  }
  QTabBar *bar = w->tcHistory();
  ASSERT_EQ(bar->count(), 3);
  auto names = [this] {
    QStringList list;
    for (int i = 0; i < w->Queries()->Count(); ++i)
      list << w->Queries()->Items(i)->Name();
    return list;
  };
  const struct {
    int from, to;
    QStringList order;
  } drags[] = {{2, 0, {"&3", "&1", "&2"}}, {0, 2, {"&1", "&2", "&3"}}, {1, 2, {"&1", "&3", "&2"}}};
  for (const auto &d : drags) {
    // The tab is chosen by the press and typed into before it is dragged.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(d.from).center());
    const QString typed = w->smmEdit()->text() + QStringLiteral(" -- moved");
    SetText(typed);
    const QPoint a = bar->tabRect(d.from).center(), b = bar->tabRect(d.to).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, a);
    for (int k = 1; k <= 10; ++k)
      QTest::mouseMove(bar, a + (b - a) * k / 10);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, b);
    WaitUntil([&] { return names() == d.order; });
    ASSERT_EQ(names(), d.order);
    EXPECT_EQ(w->CurrentTab(), d.to);
    EXPECT_EQ(w->smmEdit()->text(), typed) << w->smmEdit()->text().toStdString();
  }
  // Each tab shows its own text when chosen.
  QStringList shown;
  for (int i = 0; i < bar->count(); ++i) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    shown << w->smmEdit()->text();
  }
  const QStringList expected = {QStringLiteral("SELECT 'first'"),
                                QStringLiteral("SELECT 'third' -- moved -- moved"),
                                QStringLiteral("SELECT 'мир 😀' -- moved")};
  EXPECT_EQ(shown, expected) << shown.join(u'|').toStdString();
  ASSERT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w = nullptr;
  w = new TfmMySQLEditor;
  w->AfterConstruction();
  w->SetManagerDatabase(db);
  EXPECT_EQ(names(), drags[2].order);
  QStringList stored;
  for (int i = 0; i < w->Queries()->Count(); ++i)
    stored << w->Queries()->Items(i)->SQL();
  EXPECT_EQ(stored, expected) << stored.join(u'|').toStdString();
}

// The tab strip changes the tab by its arrow keys, by the mouse wheel and
// by a screen reader's Press as well as by a click: whichever way the tab
// is left, it keeps what was typed into it, also in the next window.
TEST_F(Editor, ATabLeftByTheStripsKeysWheelOrPressKeepsWhatWasTypedInIt) {
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTabBar *bar = w->tcHistory();
  const auto pressTab = [bar](int index) {
    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(bar);
    QAccessibleInterface *tab = strip ? strip->child(index) : nullptr;
    ASSERT_TRUE(tab && tab->actionInterface());
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  };
  const struct {
    const char *way;
    std::function<void()> toSecond;
  } ways[] = {
      {"arrow key",
       [bar] {
         bar->setFocus();
         QTest::keyClick(bar, Qt::Key_Right);
       }},
      {"wheel",
       [bar] {
         const QPointF at = bar->tabRect(0).center();
         QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(bar, &wheel);
       }},
      {"screen reader", [&pressTab] { pressTab(1); }},
  };
  int round = 0;
  for (const auto &way : ways) {
    SCOPED_TRACE(way.way);
    ++round;
    w->SelectQueryTab(TfmBaseSQLEditor::tdFirst);
    const QString typed =
        QStringLiteral("SELECT %1 -- typed before the %2").arg(round).arg(QLatin1String(way.way));
    SetText(typed);
    if (bar->count() < 2) {
      w->Action(QStringLiteral("aNewQuery"))->trigger();
      SetText(QStringLiteral("SELECT 'second'"));
      w->SelectQueryTab(TfmBaseSQLEditor::tdFirst);
      ASSERT_EQ(w->smmEdit()->text(), typed);
    }
    way.toSecond();
    ASSERT_EQ(w->CurrentTab(), 1);
    EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 'second'"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_EQ(w->CurrentTab(), 0);
    EXPECT_EQ(w->smmEdit()->text(), typed);
    // Left again the same way, then closed on the other tab.
    way.toSecond();
    ASSERT_EQ(w->CurrentTab(), 1);
  }
  ASSERT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w = new TfmMySQLEditor;
  w->AfterConstruction();
  w->SetManagerDatabase(db);
  ASSERT_EQ(w->Queries()->Count(), 2);
  EXPECT_EQ(w->Queries()->Items(0)->SQL(),
            QStringLiteral("SELECT 3 -- typed before the screen reader"));
  EXPECT_EQ(w->Queries()->Items(1)->SQL(), QStringLiteral("SELECT 'second'"));
}

TEST_F(Editor, ClosingDuringALongQueryAsksToCancelIt) {
  db->setProperty("AsyncQueryExecution", true);
  Open();
  ASSERT_TRUE(w->DataFrame()->IsAsyncExec());
  // A name of this process's own: other tests sleep on the same server.
  const QString sleep =
      QStringLiteral("SELECT SLEEP(30) AS closing_%1").arg(QCoreApplication::applicationPid());
  SetText(sleep);
  w->Action(QStringLiteral("aRunQuery"))->trigger();
  ASSERT_TRUE(WaitUntil([this] { return w->DataFrame()->Executing(); }));
  answers = {1}; // No
  EXPECT_FALSE(w->close());
  EXPECT_EQ(asked.value(0), QStringLiteral("Cancel execution?"));
  EXPECT_TRUE(w->DataFrame()->Executing());
  // The run's thread may reach the server a moment after the frame began
  // executing.
  const QString running =
      QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%1%'")
          .arg(sleep);
  EXPECT_TRUE(WaitUntil(
      [&] { return ClientQuery(server, QString(), running).trimmed() == QStringLiteral("1"); }));
  ASSERT_TRUE(WaitUntil([this] { return w->Action(QStringLiteral("aCancel"))->isEnabled(); }));
  w->Action(QStringLiteral("aCancel"))->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !w->DataFrame()->Executing(); }, 10000));
  EXPECT_TRUE(Messages().contains(QStringLiteral("Query execution was canceled by user request.")))
      << Messages().toStdString();
}

// A statement that goes on after its KILL (a procedure whose handler takes
// the interruption): closing the window, as Exit does for each window,
// waits for the statement, keeps the window and says why; the second time,
// with no KILL left to send, likewise.
TEST_F(Editor, ClosingWhileTheStatementCannotBeStoppedSaysWhyTheWindowStaysOpen) {
  db->setProperty("AsyncQueryExecution", true);
  Open();
  ASSERT_EQ(
      scratch->Exec(QStringLiteral("CREATE PROCEDURE stubborn() BEGIN DECLARE i INT DEFAULT 0; "
                                   "DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END; "
                                   "WHILE i < 80 DO DO SLEEP(0.5); SET i = i + 1; END WHILE; END")),
      QString());
  SetText(QStringLiteral("CALL stubborn()"));
  w->Action(QStringLiteral("aRunQuery"))->trigger();
  const QString session =
      QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                     "INFO LIKE 'DO SLEEP%'")
          .arg(scratch->Name());
  ASSERT_TRUE(
      WaitUntil([&] { return !ClientQuery(server, QString(), session).trimmed().isEmpty(); }));
  const QString id = ClientQuery(server, QString(), session).trimmed();
  const QString why = QStringLiteral("The running statement could not be stopped, so this window "
                                     "stays open. Close it again when the statement has ended.");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    answers = {0}; // Yes, cancel it
    informed.clear();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(informed, QStringList{why});
    EXPECT_TRUE(w->DataFrame()->Executing());
    EXPECT_EQ(ClientQuery(server, QString(), session).trimmed(), id);
  }
  // Its session ended, the statement is over.
  ClientQuery(server, QString(), QStringLiteral("KILL %1").arg(id));
  ASSERT_TRUE(WaitUntil([this] { return !w->DataFrame()->Executing(); }, 20000));
}

TEST_F(Editor, WithoutAsynchronousExecutionALongQueryLeavesTheWindowLiveAndCancelStopsIt) {
  db->setProperty("AsyncQueryExecution", false);
  Open();
  ASSERT_FALSE(w->DataFrame()->IsAsyncExec());
  const QString sleep =
      QStringLiteral("SELECT SLEEP(30) AS sync_%1").arg(QCoreApplication::applicationPid());
  SetText(sleep + QStringLiteral(";\nSELECT 'after'"));
  auto running = [&] { return Running(sleep); };
  // The run's call returns when the run is over: meanwhile the window's
  // timers go on, Run is greyed and Cancel is offered and works.
  bool cancelled = false, runGreyed = false;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!w->Action(QStringLiteral("aCancel"))->isEnabled() || running() != QStringLiteral("1"))
      return;
    poll.stop();
    runGreyed = !w->Action(QStringLiteral("aRunQuery"))->isEnabled();
    w->Action(QStringLiteral("aCancel"))->trigger();
    cancelled = true;
  });
  poll.start();
  w->Action(QStringLiteral("aRunQuery"))->trigger();
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(runGreyed);
  EXPECT_FALSE(w->DataFrame()->Executing());
  EXPECT_EQ(running(), QStringLiteral("0"));
  EXPECT_TRUE(Messages().contains(QStringLiteral("Query execution was canceled by user request.")))
      << Messages().toStdString();
  // The script stopped at the cancelled statement; the next run works.
  EXPECT_FALSE(Messages().contains(QStringLiteral("after")));
  SetText(QStringLiteral("SELECT 'again'"));
  Run();
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("again")});
}

// A run that is not asynchronous waits for its statement while the window
// stays live, so the window may be closed meanwhile (Yes to the question,
// as Exit does for each window). The statement is stopped and the window
// closes; it is freed once the run's call has returned, not under it.
TEST_F(Editor, ClosingTheWindowDuringAWaitedRunStopsItAndFreesTheWindowAfterTheRun) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared session" : "own session");
    if (!w) {
      w = new TfmMySQLEditor;
      w->AfterConstruction();
      w->OnQuestion = [this](const QString &text, const QStringList &) {
        asked << text;
        return answers.isEmpty() ? 0 : answers.takeFirst();
      };
      w->OnInformation = [this](const QString &text) { informed << text; };
    }
    db->setProperty("SharedConnection", shared);
    db->setProperty("AsyncQueryExecution", false);
    Open();
    ASSERT_FALSE(w->DataFrame()->IsAsyncExec());
    w->show();
    const QString sleep = QStringLiteral("SELECT SLEEP(30) AS closed_%1_%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(shared);
    SetText(sleep);
    auto running = [&] { return Running(sleep); };
    const QPointer<TfmMySQLEditor> window(w);
    bool tried = false, closed = false;
    asked.clear();
    informed.clear();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!w->Action(QStringLiteral("aCancel"))->isEnabled() || running() != QStringLiteral("1"))
        return;
      poll.stop();
      tried = true;
      answers = {0}; // Yes, cancel it
      closed = w->close();
    });
    poll.start();
    w->Action(QStringLiteral("aRunQuery"))->trigger();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(closed);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Cancel execution?")});
    EXPECT_TRUE(informed.isEmpty()) << informed.join(u'|').toStdString();
    EXPECT_EQ(running(), QStringLiteral("0"));
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    if (window)
      delete w;
    w = nullptr;
    db->Disconnect();
  }
}

TEST_F(Editor, OnTheSharedSessionALongQueryLeavesTheWindowLiveTheSessionToItselfAndCancelStopsIt) {
  db->setProperty("SharedConnection", true);
  db->setProperty("AsyncQueryExecution", false);
  Open();
  auto *frame = qobject_cast<TMyDataFrame *>(w->DataFrame());
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->Shared());
  const QString sleep =
      QStringLiteral("SELECT SLEEP(30) AS shared_%1").arg(QCoreApplication::applicationPid());
  SetText(sleep);
  auto running = [&] { return Running(sleep); };
  // Meanwhile this thread serves its timers, and whatever else uses the
  // database's session here (the explorer's reads, another window's
  // statement) is told that it is busy and sends nothing.
  bool cancelled = false;
  QString explorerError, otherError;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!w->Action(QStringLiteral("aCancel"))->isEnabled() || running() != QStringLiteral("1"))
      return;
    poll.stop();
    try {
      db->Session().ReadRows(QStringLiteral("SELECT 1"));
    } catch (const Exception &e) {
      explorerError = e.Message();
    }
    try {
      db->Session().Exec(QStringLiteral("CREATE TABLE busy_t (a INT)"));
    } catch (const Exception &e) {
      otherError = e.Message();
    }
    Shoot(w, QStringLiteral("sql-editor-shared-session-running"));
    w->Action(QStringLiteral("aCancel"))->trigger();
    cancelled = true;
  });
  poll.start();
  QElapsedTimer t;
  t.start();
  w->Action(QStringLiteral("aRunQuery"))->trigger();
  EXPECT_TRUE(cancelled);
  EXPECT_LT(t.elapsed(), 20000);
  EXPECT_TRUE(explorerError.contains(QStringLiteral("The connection is busy")))
      << explorerError.toStdString();
  EXPECT_TRUE(otherError.contains(QStringLiteral("The connection is busy")))
      << otherError.toStdString();
  EXPECT_FALSE(w->DataFrame()->Executing());
  EXPECT_EQ(running(), QStringLiteral("0"));
  EXPECT_TRUE(Messages().contains(QStringLiteral("Query execution was canceled by user request.")))
      << Messages().toStdString();
  // Nothing refused reached the server; the session is whole and serves
  // both again (a KILL QUERY, never a KILL of the session).
  EXPECT_EQ(
      ClientQuery(server, scratch->Name(), QStringLiteral("SHOW TABLES LIKE 'busy_t'")).trimmed(),
      QString());
  const unsigned long before = db->ThreadId();
  EXPECT_EQ(
      db->Session().ReadRows(QStringLiteral("SELECT 'free'")).Value(0, QStringLiteral("free")),
      QStringLiteral("free"));
  EXPECT_EQ(db->ThreadId(), before);
  SetText(QStringLiteral("SELECT 'again'"));
  Run();
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("again")});
}

// On the database's own session a Stop sends its KILL over a short session
// of its own. A server that keeps silent for new connections is waited for
// off the window's thread, under the waiting panel with Cancel: the window
// runs its events, the error shows at the connect timeout as before, and
// Cancel gives the stop up without a box; either way the statement runs on,
// and a Stop once the server answers again ends it.
TEST_F(Editor, TheKillSessionOfAStopIsWaitedForOffTheWindowsThread) {
  w->show();
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    TRelayThenSilentServer relay(server.Host, server.Port);
    auto *target = RelayedDatabase(relay, QStringLiteral("quiet %1").arg(cancel));
    // A cancelled attempt would wait long; the user does not.
    target->SetConnectTimeout(cancel ? 20 : 1);
    target->setProperty("SharedConnection", true);
    target->setProperty("AsyncQueryExecution", false);
    ASSERT_TRUE(target->Connect());
    w->SetManagerDatabase(target);
    ASSERT_EQ(w->ManagerDatabase(), target);
    auto *frame = qobject_cast<TMyDataFrame *>(w->DataFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->Shared());
    const QString sleep = QStringLiteral("SELECT SLEEP(60) AS stopped_%1_%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(cancel);
    SetText(sleep);
    auto running = [&] { return Running(sleep); };
    relay.SetRelayed(0);
    TConnectsSeen connects;
    std::unique_ptr<TPanelWatch> watch;
    QString runningAfterTheStop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!w->Action(QStringLiteral("aCancel"))->isEnabled() || running() != QStringLiteral("1"))
        return;
      poll.stop();
      watch = std::make_unique<TPanelWatch>(w, [&] { return cancel && relay.Silent() > 0; });
      w->Action(QStringLiteral("aCancel"))->trigger();
      watch->Stop();
      runningAfterTheStop = running();
      if (cancel) {
        relay.Drop();
        EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
      }
      // The server answers again: the next Stop ends the statement.
      relay.SetRelayed(-1);
      w->Action(QStringLiteral("aCancel"))->trigger();
    });
    poll.start();
    w->Action(QStringLiteral("aRunQuery"))->trigger();
    ASSERT_TRUE(watch);
    EXPECT_GT(relay.Silent(), 0);
    watch->ExpectTheWait(cancel,
                         QStringLiteral("Connecting to %1 on %2")
                             .arg(scratch->Name(), GetDatabaseHostDisplayName(target)),
                         QStringLiteral("handshake"));
    // The stop that waited sent nothing: the statement ran on.
    EXPECT_EQ(runningAfterTheStop, QStringLiteral("1"));
    EXPECT_FALSE(w->DataFrame()->Executing());
    EXPECT_EQ(running(), QStringLiteral("0"));
    EXPECT_TRUE(
        Messages().contains(QStringLiteral("Query execution was canceled by user request.")))
        << Messages().toStdString();
    w->SetManagerDatabase(nullptr);
    target->Disconnect();
  }
}

// A Stop on the database's own session, and a close of the window while its
// statement runs, wait for the short session that sends the KILL. When the
// statement ends by itself meanwhile, its runner has gone by the time that
// session is open: no KILL goes to the session, which other windows use
// again by then, the run reports its result, not a cancel, and the window
// closes without a word.
TEST_F(Editor, AStatementThatEndsWhileItsStopWaitsForTheServerIsNotKilled) {
  factory.DataFrame.Register<TRunnerWatchFrame>();
  w->show();
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "stop");
    TRelayThenSilentServer relay(server.Host, server.Port);
    auto *target = RelayedDatabase(relay, QStringLiteral("late stop %1").arg(close));
    target->SetConnectTimeout(20);
    target->setProperty("SharedConnection", true);
    target->setProperty("AsyncQueryExecution", false);
    ASSERT_TRUE(target->Connect());
    w->SetManagerDatabase(target);
    auto *frame = dynamic_cast<TRunnerWatchFrame *>(w->DataFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->Shared());
    const QString sleep = QStringLiteral("SELECT SLEEP(2) AS ended_%1_%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(close);
    SetText(sleep);
    auto running = [&] { return Running(sleep); };
    relay.SetRelayed(0);
    TKillsSeen kills;
    std::unique_ptr<TPanelWatch> watch;
    bool stopped = false, passedOn = false, closed = false;
    QTimer poll, pass;
    pass.setInterval(10);
    QObject::connect(&pass, &QTimer::timeout, [&] {
      // The statement is over and its runner gone, while the Stop still
      // waits for the server: the server answers now.
      if (frame->LastRunner || relay.Silent() == 0)
        return;
      pass.stop();
      passedOn = true;
      relay.PassOnSilent();
    });
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!w->Action(QStringLiteral("aCancel"))->isEnabled() || running() != QStringLiteral("1"))
        return;
      poll.stop();
      ASSERT_TRUE(frame->LastRunner);
      watch = std::make_unique<TPanelWatch>(w);
      pass.start();
      answers = {0}; // Yes, cancel it
      informed.clear();
      if (close)
        closed = w->close();
      else
        w->Action(QStringLiteral("aCancel"))->trigger();
      watch->Stop();
      stopped = true;
    });
    poll.start();
    w->Action(QStringLiteral("aRunQuery"))->trigger();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(passedOn);
    EXPECT_FALSE(watch->Guarded);
    EXPECT_TRUE(watch->Caption.startsWith(QStringLiteral("Connecting to")))
        << watch->Caption.toStdString();
    EXPECT_TRUE(watch->Shown.isEmpty()) << watch->Shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(kills.Kills(), 0);
    EXPECT_FALSE(w->DataFrame()->Executing());
    EXPECT_FALSE(Messages().contains(QStringLiteral("canceled by user request")))
        << Messages().toStdString();
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(closed, close);
    EXPECT_TRUE(informed.isEmpty()) << informed.join(QLatin1Char('|')).toStdString();
    if (close) {
      // The window goes once the run's call has returned.
      const QPointer<TfmMySQLEditor> window(w);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(window);
      if (!window)
        w = nullptr;
    } else {
      w->SetManagerDatabase(nullptr);
    }
    target->Disconnect();
  }
}

TEST_F(Editor, ARenameCancelledInTheStoreKeepsTheWindowOpen) {
  Open();
  SetText(QStringLiteral("SELECT 1"));
  ASSERT_TRUE(w->close());
  delete w;
  auto open = [this] {
    auto *e = new TfmMySQLEditor;
    e->AfterConstruction();
    e->OnQuestion = [this](const QString &text, const QStringList &) {
      asked << text;
      return answers.isEmpty() ? 0 : answers.takeFirst();
    };
    e->SetManagerDatabase(db);
    return e;
  };
  w = open();
  TfmMySQLEditor *other = open();
  // Renamed from the Rename Query command in each window; a "%s" in a name
  // is shown as it stands.
  auto rename = [](TfmMySQLEditor *e, const QString &name) {
    e->OnInputQuery = [name](const QString &, const QString &, QString &value) {
      value = name;
      return true;
    };
    e->Action(QStringLiteral("aRenameQuery"))->trigger();
  };
  rename(other, QStringLiteral("theirs"));
  ASSERT_TRUE(other->close());
  delete other;
  rename(w, QStringLiteral("mine %s"));
  QStringList buttons;
  w->OnQuestion = [&](const QString &text, const QStringList &choices) {
    asked << text;
    buttons = choices;
    return 2; // Cancel in "What query name to use?"
  };
  EXPECT_FALSE(w->close());
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_EQ(asked.last().toStdString(),
            "Name of the query is changed in the current (mine %s) and in another copy (theirs) "
            "of SQL Editor.\r\nWhat query name to use?");
  EXPECT_EQ(buttons, QStringList({"Use 'mine %s'", "Use 'theirs'", "Cancel"}));
  // The other window's name is what the store holds; this one keeps its own.
  TEditorQueries stored(db, false);
  stored.Restore();
  EXPECT_EQ(stored.Items(0)->Name(), QStringLiteral("theirs"));
  EXPECT_EQ(w->Queries()->Items(0)->Name(), QStringLiteral("mine %s"));
  // A database switch is refused the same way.
  TMyDatabase *second = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  second->SetAlias(QStringLiteral("second"));
  answers = {2};
  w->SetManagerDatabase(second);
  EXPECT_EQ(w->ManagerDatabase(), db);
}

TEST_F(Editor, EachTabKeepsItsUndoHistoryBookmarksMarkersAndCodePage) {
  Open();
  TSQLUniMemo *memo = w->smmEdit();
  SetText(QStringLiteral("SELECT 1"));
  memo->SetCaretPos(8);
  memo->InsertText(QStringLiteral(", 2"));
  memo->SetBookmark(3, 2);
  memo->ExecCommand(430); // Drop Marker at the caret
  w->frmEdit()->dlgOpen()->SetCharsetName(QStringLiteral("cp1251"));
  w->NewQuery(QStringLiteral("SELECT 'b'"));
  EXPECT_FALSE(memo->isUndoAvailable()) << "a new tab starts without history";
  EXPECT_EQ(memo->BookmarkPos(3), -1);
  EXPECT_TRUE(memo->MarkerPositions().isEmpty());
  memo->InsertText(QStringLiteral("-- b\n"));
  w->SelectQueryTab(TfmBaseSQLEditor::tdFirst);
  EXPECT_EQ(memo->text(), QStringLiteral("SELECT 1, 2"));
  EXPECT_EQ(memo->BookmarkPos(3), 2);
  EXPECT_EQ(memo->MarkerPositions(), QList<int>{11});
  EXPECT_EQ(w->frmEdit()->dlgOpen()->CharsetName(), QStringLiteral("cp1251"));
  ASSERT_TRUE(memo->isUndoAvailable());
  memo->undo();
  EXPECT_EQ(memo->text(), QStringLiteral("SELECT 1"));
  w->SelectQueryTab(TfmBaseSQLEditor::tdLast);
  EXPECT_EQ(memo->text(), QStringLiteral("-- b\nSELECT 'b'"));
  memo->undo();
  EXPECT_EQ(memo->text(), QStringLiteral("SELECT 'b'"));
  EXPECT_FALSE(memo->isUndoAvailable());
  // The parse of the shown text follows the swapped document.
  ASSERT_TRUE(WaitUntil([this] { return Parsed(); }, 5000));
  w->Action(QStringLiteral("aRunUnderCursor"))->trigger();
  WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
  EXPECT_EQ(Rows(), QStringList{"b"});
}

TEST_F(Editor, SaveAllWritesTheCodePageChosen) {
  Open();
  SetText(QStringLiteral("SELECT 'ä'"));
  QTemporaryDir dir;
  const QString utf8 = dir.filePath(QStringLiteral("a.sql"));
  const QString utf16 = dir.filePath(QStringLiteral("b.sql"));
  ASSERT_TRUE(w->SaveAllQueriesToFile(utf8, ctUtf8, false));
  ASSERT_TRUE(w->SaveAllQueriesToFile(utf16, ctUnicode, true));
  QFile a(utf8), b(utf16);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  const QByteArray bytes = a.readAll();
  EXPECT_TRUE(bytes.startsWith("/* \r\n"));
  EXPECT_TRUE(bytes.contains("SELECT '\xC3\xA4'"));
  EXPECT_TRUE(b.readAll().startsWith("\xFF\xFE/\0*\0"));
  // The new file is written beside the old one and put in its place: a
  // second name of the old file keeps the old text.
  a.close();
  const QString second = dir.filePath(QStringLiteral("second.sql"));
  ASSERT_EQ(::link(QFile::encodeName(utf8).constData(), QFile::encodeName(second).constData()), 0);
  SetText(QStringLiteral("SELECT 'new'"));
  ASSERT_TRUE(w->SaveAllQueriesToFile(utf8, ctUtf8, false));
  QFile again(utf8), old(second);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_TRUE(again.readAll().contains("SELECT 'new'"));
  EXPECT_EQ(old.readAll(), bytes);
}

namespace {

// Answers the next code-page file dialog as a user does: the file, the
// entry of the code page list that holds the given text, and the mark box;
// the offered entries are kept.
struct TFileDialogAnswer {
  QStringList Offered;
  bool MarkBoxShown = false;
  void Next(const QString &file, const QString &codePage, bool noMark = false) {
    QTimer::singleShot(0, [this, file, codePage, noMark] {
      auto *dlg = qobject_cast<TCustomDlg *>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      Offered.clear();
      for (int i = 0; i < dlg->cbCodePage()->count(); ++i)
        Offered << dlg->cbCodePage()->itemText(i);
      MarkBoxShown = dlg->chDontAddBOM()->isVisibleTo(dlg);
      dlg->cbCodePage()->setCurrentIndex(dlg->cbCodePage()->findText(codePage, Qt::MatchContains));
      dlg->chDontAddBOM()->setChecked(noMark);
      dlg->setOption(QFileDialog::DontConfirmOverwrite);
      dlg->selectFile(file);
      static_cast<QDialog *>(dlg)->accept();
    });
  }
};

QByteArray FileBytes(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// A query too long for the store, met as the window closes, is offered for
// a file under its tab's name as the tab shows it ("2", not "&2"); Yes
// writes it there.
TEST_F(Editor, AQueryTooLongToStoreIsOfferedForAFileUnderItsTabsName) {
  Open();
  SetText(QStringLiteral("SELECT 1"));
  w->Action(QStringLiteral("aNewQuery"))->trigger();
  const QString huge = QStringLiteral("SELECT '") + QString(0x80000, u'x') + QStringLiteral("'");
  SetText(huge);
  w->Action(QStringLiteral("aNewQuery"))->trigger();
  SetText(QStringLiteral("SELECT 3"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("2.sql"));
  TFileDialogAnswer answer;
  w->OnQuestion = [&](const QString &text, const QStringList &) {
    asked << text;
    answer.Next(file, QStringLiteral("UTF-8"), true);
    return 0; // Yes
  };
  w->show();
  ASSERT_TRUE(w->close());
  EXPECT_EQ(asked.join(u'|').toStdString(),
            "Can't save the query from tab '2'!\r\nSave it to file?");
  EXPECT_EQ(FileBytes(file), huge.toUtf8());
}

TEST_F(Editor, TheFileCommandsAskForTheCodePageAndWriteTheOneChosen) {
  Open();
  SetText(QStringLiteral("SELECT '\u00e4'"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("q.sql"));
  TFileDialogAnswer answer;
  answer.Next(file, QStringLiteral("UTF-8"), true);
  w->Action(QStringLiteral("aSaveAs"))->trigger();
  EXPECT_TRUE(answer.MarkBoxShown);
  EXPECT_EQ(answer.Offered.value(0), QStringLiteral("Unicode (UCS-2)"));
  EXPECT_EQ(FileBytes(file), QByteArray("SELECT '\xC3\xA4'"));
  // Save writes as the dialog chose, without asking again
  SetText(QStringLiteral("SELECT '\u00f6'"));
  w->Action(QStringLiteral("aSaveFile"))->trigger();
  EXPECT_EQ(FileBytes(file), QByteArray("SELECT '\xC3\xB6'"));

  // the open dialog starts with the autodetection, which reads the file back
  SetText(QString());
  answer.Next(file, QStringLiteral("- Autodetect character set -"));
  w->Action(QStringLiteral("aLoadFile"))->trigger();
  EXPECT_EQ(answer.Offered.mid(0, 3),
            QStringList({"- Autodetect character set -", "- Select character set manually -",
                         "Unicode (UCS-2)"}));
  EXPECT_FALSE(answer.MarkBoxShown);
  EXPECT_EQ(w->smmEdit()->Text(), QStringLiteral("SELECT '\u00f6'"));

  // Unicode with its mark, the whole history at once
  const QString all = dir.filePath(QStringLiteral("all.sql"));
  answer.Next(all, QStringLiteral("Unicode (UCS-2)"), false);
  w->Action(QStringLiteral("aSaveAllToFile"))->trigger();
  EXPECT_TRUE(FileBytes(all).startsWith(QByteArray("\xFF\xFE/\0*\0", 6)));
}

// A compressed script keeps its lines, each ended by CR LF: saved and
// opened again, and again, it holds the same text; a break that ends the
// text ends its last line and starts no empty one.
TEST_F(Editor, ACompressedScriptSavedAndOpenedAgainKeepsItsText) {
  Open();
  QTemporaryDir dir;
  struct Case {
    const char *typed;
    const char *opened;
  };
  const Case cases[] = {
      {"SELECT 1;\nSELECT 2;\n", "SELECT 1;\r\nSELECT 2;\r\n"},
      {"SELECT 1;\nSELECT 2;", "SELECT 1;\r\nSELECT 2;\r\n"},
      {"SELECT 1;\r\n\r\n", "SELECT 1;\r\n\r\n"},
      {"", ""},
  };
  TFileDialogAnswer answer;
  for (const Case &c : cases) {
    const QString file = dir.filePath(QStringLiteral("q%1.zsql").arg(&c - cases));
    SetText(QString::fromLatin1(c.typed));
    answer.Next(file, QStringLiteral("Unicode (UCS-2)"));
    w->Action(QStringLiteral("aSaveAs"))->trigger();
    for (int round = 0; round < 2; ++round) {
      SetText(QStringLiteral("other"));
      answer.Next(file, QStringLiteral("- Autodetect character set -"));
      w->Action(QStringLiteral("aLoadFile"))->trigger();
      EXPECT_EQ(w->smmEdit()->Text(), QString::fromLatin1(c.opened)) << c.typed << round;
      w->Action(QStringLiteral("aSaveFile"))->trigger();
    }
  }
}

// Save All writes what the tabs hold or nothing: a character the code page
// chosen has no byte for, or a file that cannot be written, is said, and the
// old file stays.
TEST_F(Editor, SaveAllThatCannotWriteTheQueriesSaysWhyAndKeepsTheOldFile) {
  Open();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("all.sql"));
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  QStringList shown;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      shown << box->Model().Message;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  const auto restore = qScopeGuard([] { SetDialogRunHook({}); });
  TFileDialogAnswer answer;
  SetText(QStringLiteral("SELECT '\u043c\u0438\u0440'"));
  answer.Next(file, QStringLiteral("latin1"));
  w->Action(QStringLiteral("aSaveAllToFile"))->trigger();
  EXPECT_EQ(FileBytes(file), QByteArray("old"));
  ASSERT_EQ(shown.size() + informed.size(), 1) << shown.join('|').toStdString();
  const QString said = shown.isEmpty() ? informed.value(0) : shown.value(0);
  EXPECT_TRUE(said.contains(file)) << said.toStdString();

  // a folder gone while the dialog was open
  shown.clear();
  informed.clear();
  const QString folder = dir.filePath(QStringLiteral("gone"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString gone = folder + QStringLiteral("/all.sql");
  QTimer::singleShot(0, [&] {
    auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->selectFile(gone);
    static_cast<QDialog *>(dlg)->accept();
    QDir(folder).removeRecursively();
  });
  w->Action(QStringLiteral("aSaveAllToFile"))->trigger();
  EXPECT_FALSE(QFile::exists(gone));
  ASSERT_EQ(shown.size() + informed.size(), 1);
  EXPECT_TRUE((shown + informed).value(0).contains(gone))
      << (shown + informed).join('|').toStdString();
}

// The file of all queries under a compressed script's name is packed as
// the editor packs a script, so that it opens again.
TEST_F(Editor, SaveAllToACompressedScriptsNameWritesAScriptThatOpens) {
  Open();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("all.zsql"));
  SetText(QStringLiteral("SELECT '\u043c\u0438\u0440'"));
  TFileDialogAnswer answer;
  answer.Next(file, QStringLiteral("UTF-8"));
  w->Action(QStringLiteral("aSaveAllToFile"))->trigger();
  SetText(QString());
  answer.Next(file, QStringLiteral("- Autodetect character set -"));
  w->Action(QStringLiteral("aLoadFile"))->trigger();
  EXPECT_TRUE(w->smmEdit()->Text().startsWith(QStringLiteral("/* \r\n")))
      << w->smmEdit()->Text().toStdString();
  EXPECT_TRUE(w->smmEdit()->Text().contains(QStringLiteral("SELECT '\u043c\u0438\u0440'")));
  EXPECT_TRUE(informed.isEmpty()) << informed.join('|').toStdString();
}

// Save to File writes a tab's file in the code page and with the mark the
// file was opened or saved with, whatever another tab's file was read or
// written in since.
TEST_F(Editor, SaveWritesATabsFileInItsOwnCodePageAfterAnotherTabsFile) {
  Open();
  QTemporaryDir dir;
  // The next file dialog answered with a name typed as a user types it (the
  // view may still mark the file of the dialog before), a code page and the
  // mark box.
  const auto answer = [](const QString &file, const QString &codePage, bool noMark = false) {
    QTimer::singleShot(0, [=] {
      auto *dlg = qobject_cast<TCustomDlg *>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(file);
      dlg->cbCodePage()->setCurrentIndex(dlg->cbCodePage()->findText(codePage, Qt::MatchContains));
      dlg->chDontAddBOM()->setChecked(noMark);
      dlg->setOption(QFileDialog::DontConfirmOverwrite);
      static_cast<QDialog *>(dlg)->accept();
    });
  };
  struct Case {
    QByteArray first;   // the first tab's file
    const char *choice; // its code page in the open dialog
    bool otherOpened;   // the other tab opens a Latin-1 file, else saves
                        // one in UTF-8 without a mark
    bool otherBefore;   // the other tab's file comes before the first's
  };
  const QByteArray utf16("\xFF\xFES\0E\0L\0E\0C\0T\0 \0'\0\xE4\0'\0", 22);
  const Case cases[] = {
      {QByteArray("SELECT '\xC3\xA4'"), "- Autodetect character set -", true, false},
      {utf16, "Unicode (UCS-2)", false, false},
      {utf16, "- Autodetect character set -", false, true},
      {QByteArray("SELECT '\xC3\xA4'"), "UTF-8", true, true},
  };
  for (const Case &c : cases) {
    const int n = int(&c - cases);
    const QString first = dir.filePath(QStringLiteral("first%1.sql").arg(n));
    const QString other = dir.filePath(QStringLiteral("other%1.sql").arg(n));
    for (const auto &[name, bytes] :
         {std::pair{first, c.first}, std::pair{other, QByteArray("SELECT '\xE9'")}}) {
      QFile f(name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
    const auto openFirst = [&] {
      w->Action(QStringLiteral("aNewQuery"))->trigger();
      answer(first, QString::fromLatin1(c.choice));
      w->Action(QStringLiteral("aLoadFile"))->trigger();
      ASSERT_EQ(w->smmEdit()->Text(), QStringLiteral("SELECT '\u00e4'")) << n;
    };
    if (!c.otherBefore)
      openFirst();
    w->Action(QStringLiteral("aNewQuery"))->trigger();
    if (c.otherOpened) {
      answer(other, QStringLiteral("latin1"));
      w->Action(QStringLiteral("aLoadFile"))->trigger();
      ASSERT_EQ(w->smmEdit()->Text(), QStringLiteral("SELECT '\u00e9'")) << n;
    } else {
      SetText(QStringLiteral("SELECT 2"));
      answer(other, QStringLiteral("UTF-8"), true);
      w->Action(QStringLiteral("aSaveAs"))->trigger();
      ASSERT_EQ(FileBytes(other), QByteArray("SELECT 2")) << n;
    }
    if (c.otherBefore)
      openFirst();
    else
      w->SelectQueryTab(TfmBaseSQLEditor::tdPrevious);
    ASSERT_EQ(w->smmEdit()->Text(), QStringLiteral("SELECT '\u00e4'")) << n;
    w->Action(QStringLiteral("aSaveFile"))->trigger();
    EXPECT_EQ(FileBytes(first), c.first) << n;
  }
}

// A file dropped on the window opens in the current tab, whatever the length
// of its path or the blanks and letters of its name; two files dropped at
// once open neither.
TEST_F(Editor, ADroppedFileOpensInTheTabAndTwoOpenNeither) {
  Open();
  QTemporaryDir dir;
  QString folder = dir.path();
  while (folder.size() < 300)
    folder += QStringLiteral("/a-folder-deep-down-in-the-tree");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString deep = folder + QStringLiteral("/deep.sql");
  const QString other = dir.filePath(QStringLiteral("other.sql"));
  const QString blank = dir.filePath(QStringLiteral("caf\u00e9 and more.sql "));
  const QString bare = dir.filePath(QStringLiteral("caf\u00e9 and more.sql"));
  for (const auto &[name, text] : {std::pair{deep, "SELECT 'deep'"},
                                   {other, "SELECT 'other'"},
                                   {blank, "SELECT 'blank'"},
                                   {bare, "SELECT 'bare'"}}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  const auto drop = [this](const QStringList &files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &f : files)
      urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
  };
  SetText(QStringLiteral("SELECT 'typed'"));
  drop({deep, other});
  EXPECT_EQ(w->smmEdit()->Text(), QStringLiteral("SELECT 'typed'"));
  drop({deep});
  EXPECT_EQ(w->smmEdit()->Text(), QStringLiteral("SELECT 'deep'"));
  EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("deep.sql")) ||
              w->windowTitle().contains(QStringLiteral("...")))
      << w->windowTitle().toStdString();
  EXPECT_TRUE(informed.isEmpty()) << informed.join('|').toStdString();
  drop({blank});
  EXPECT_EQ(w->smmEdit()->Text(), QStringLiteral("SELECT 'blank'"));
  SetText(QStringLiteral("SELECT 'changed'"));
  w->Action(QStringLiteral("aSaveFile"))->trigger();
  EXPECT_EQ(FileBytes(blank), QByteArray("SELECT 'changed'"));
  EXPECT_EQ(FileBytes(bare), QByteArray("SELECT 'bare'"));
  EXPECT_TRUE(informed.isEmpty()) << informed.join('|').toStdString();
}

// A query's name is free to hold the end of a comment: the file of all
// queries keeps it inside the comment before the query, so the file run by
// the client runs the queries only.
TEST_F(Editor, SaveAllKeepsAQueryNameInsideItsComment) {
  Open();
  SetText(QStringLiteral("CREATE TABLE kept (i INT)"));
  const QString name = QStringLiteral("q */ CREATE TABLE injected (i INT); /*");
  w->OnInputQuery = [name](const QString &, const QString &, QString &value) {
    value = name;
    return true;
  };
  w->Action(QStringLiteral("aRenameQuery"))->trigger();
  ASSERT_TRUE(w->tcHistory()->tabText(w->tcHistory()->currentIndex()).contains(name));
  QTemporaryDir dir;
  const QString all = dir.filePath(QStringLiteral("all.sql"));
  TFileDialogAnswer answer;
  answer.Next(all, QStringLiteral("UTF-8"), true);
  w->Action(QStringLiteral("aSaveAllToFile"))->trigger();
  ASSERT_TRUE(QFile::exists(all));
  EXPECT_EQ(RunClient(server, ClientTool("mariadb", "mysql"), {scratch->Name()}, all), QString());
  EXPECT_EQ(ClientQuery(server, scratch->Name(),
                        QStringLiteral("SELECT GROUP_CONCAT(table_name ORDER BY table_name) FROM "
                                       "information_schema.tables WHERE table_schema = DATABASE()"))
                .toStdString(),
            "kept\n");
}

// --- favorite tabs --------------------------------------------------------

// Two databases with their favorites trees as the explorer holds them; the
// store finds them through its link.
struct Favorites : Editor {
  TTestNode tree;
  TTestNode *dbNode = nullptr, *otherNode = nullptr;
  IExplorerTreeNode *root = nullptr, *otherRoot = nullptr;
  TMyDatabase *other = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  std::vector<TfmMySQLEditor *> more;
  TBaseFavorites *store = nullptr;

  void SetUp() override {
    Editor::SetUp();
    PointAtSandbox(other, server, scratch->Name());
    other->SetAlias(QStringLiteral("other"));
    store = kind->Favorite();
    dbNode = static_cast<TTestNode *>(tree.AddChild());
    otherNode = static_cast<TTestNode *>(tree.AddChild());
    root = Add(dbNode, "Favorite Queries", fiRoot, db);
    otherRoot = Add(otherNode, "Favorite Queries", fiRoot, other);
    store->Link().DatabaseNode = [this](TManagerDatabase *d) -> IExplorerTreeNode * {
      return d == db ? dbNode : d == other ? otherNode : nullptr;
    };
  }
  void TearDown() override {
    for (TfmMySQLEditor *e : more) {
      e->SetCloseWithoutQuestions(true);
      delete e;
    }
    store->Link() = TFavoritesExplorerLink();
    if (other->Active())
      other->Disconnect();
    Editor::TearDown();
  }

  IExplorerTreeNode *Add(IExplorerTreeNode *parent, const char *text, int image,
                         TManagerDatabase *d, const QString &sql = QString()) {
    IExplorerTreeNode *node = parent->AddChild();
    node->SetText(QString::fromUtf8(text));
    node->SetImageIndex(image);
    auto eo = TExplorerObject::MakeWithInit(d, image, node->Text());
    eo->SetFavBody(sql);
    eo->SetParentObjType(image == fiFolder || image == fiRoot ? 0 : fsRegistry);
    eo->SetParentName(TBaseFavorites::GetFolderPath(node));
    node->SetData(std::move(eo));
    return node;
  }
  TfmMySQLEditor *OpenAnother(TManagerDatabase *d) {
    if (!d->Active())
      d->Connect();
    auto *e = new TfmMySQLEditor;
    e->AfterConstruction();
    e->OnQuestion = w->OnQuestion;
    e->SetManagerDatabase(d);
    more.push_back(e);
    return e;
  }
  static QStringList Tabs(TfmBaseSQLEditor *e) {
    QStringList names;
    for (int i = 0; i < e->tcHistory()->count(); ++i)
      names << e->tcHistory()->tabText(i).trimmed();
    return names;
  }
};

TEST_F(Favorites, ARenamedFavoriteRenamesItsTabsInEveryWindowOfItsDatabaseOnly) {
  Open();
  IExplorerTreeNode *fav = Add(root, "fav", fiRegistry, db, QStringLiteral("SELECT 'fav'"));
  IExplorerTreeNode *otherFav =
      Add(otherRoot, "fav", fiRegistry, other, QStringLiteral("SELECT 'other'"));
  w->NewFavoriteQuery(fav);
  TfmMySQLEditor *second = OpenAnother(db);
  second->NewFavoriteQuery(fav);
  TfmMySQLEditor *third = OpenAnother(other);
  third->NewFavoriteQuery(otherFav);
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 'fav'"));
  // Opening it again selects the tab it has.
  w->SelectQueryTab(TfmBaseSQLEditor::tdFirst);
  w->NewFavoriteQuery(fav);
  EXPECT_EQ(w->CurrentTab(), 1);
  EXPECT_EQ(w->tcHistory()->count(), 2);
  ASSERT_TRUE(w->SaveHistory(true));

  fav->SetText(QStringLiteral("renamed"));
  store->Change(fav, QStringLiteral("fav"), false, fiRegistry);
  EXPECT_EQ(Tabs(w).last(), QStringLiteral("renamed"));
  EXPECT_EQ(Tabs(second).last(), QStringLiteral("renamed"));
  EXPECT_EQ(Tabs(third).last(), QStringLiteral("fav"));
  EXPECT_FALSE(w->Queries()->Items(1)->Modified());
  TEditorQueries stored(db, false);
  stored.Restore();
  ASSERT_EQ(stored.Count(), 2);
  EXPECT_EQ(stored.Items(1)->RegName(), QStringLiteral("renamed"));

  // Renamed from a tab: the favorite and the other window's tab follow, the
  // name made unique beside the favorites of its folder.
  Add(root, "taken", fiRegistry, db);
  w->RenameCurrentQuery(QStringLiteral("taken"));
  EXPECT_EQ(fav->Text(), QStringLiteral("taken_1"));
  EXPECT_EQ(Tabs(w).last(), QStringLiteral("taken_1"));
  EXPECT_EQ(Tabs(second).last(), QStringLiteral("taken_1"));
  EXPECT_EQ(otherFav->Text(), QStringLiteral("fav"));

  // Rename Current Query to blanks leaves the favorite as it is: a
  // favorite of a blank name is not stored.
  w->OnInputQuery = [](const QString &, const QString &, QString &value) {
    value = QStringLiteral("  ");
    return true;
  };
  w->Action(QStringLiteral("aRenameQuery"))->trigger();
  EXPECT_EQ(fav->Text(), QStringLiteral("taken_1"));
  EXPECT_EQ(Tabs(w).last(), QStringLiteral("taken_1"));
}

// The navigation bar opens wide enough for its longest command, the one a
// favorite's tab shows: no caption of a link is cut short.
TEST_F(Favorites, TheNavigationBarShowsSaveChangesToFavoriteQueryWhole) {
  Open();
  IExplorerTreeNode *fav = Add(root, "fav", fiRegistry, db, QStringLiteral("SELECT 1"));
  w->NewFavoriteQuery(fav);
  w->resize(900, 600);
  w->show();
  w->UpdateActions();
  QApplication::processEvents();
  auto *item = w->findChild<TNavBarItem *>(QStringLiteral("nbiSaveChangesToFavorite"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->Visible());
  QStringList cut;
  TNavBar *bar = w->NavBar();
  for (int g = 0; g < bar->GroupCount(); ++g)
    for (int i = 0; i < bar->Groups(g)->LinkCount(); ++i) {
      QAbstractButton *button = bar->LinkButton(bar->Groups(g)->Links(i));
      if (button && button->isVisibleTo(w) && button->sizeHint().width() > button->width())
        cut << button->text();
    }
  EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
  EXPECT_GE(bar->WidthToShowLinks(), 200);
  Shoot(w, QStringLiteral("sql-editor-favorite-navigation-bar"));
}

TEST_F(Favorites, DeletingAFolderClosesTheTabsOfItsFavoritesAndMovingOneKeepsItsTab) {
  Open();
  IExplorerTreeNode *a = Add(root, "A", fiFolder, db);
  IExplorerTreeNode *b = Add(root, "B", fiFolder, db);
  IExplorerTreeNode *inA = Add(a, "one", fiRegistry, db, QStringLiteral("SELECT 1"));
  IExplorerTreeNode *inB = Add(Add(a, "C", fiFolder, db), "two", fiDatabase, db);
  IExplorerTreeNode *kept = Add(b, "three", fiRegistry, db, QStringLiteral("SELECT 3"));
  for (IExplorerTreeNode *node : {inA, inB, kept})
    w->NewFavoriteQuery(node);
  ASSERT_EQ(w->tcHistory()->count(), 4);
  store->Delete(a);
  EXPECT_EQ(Tabs(w), (QStringList{"&1", "three"}));

  // Moved into the root: the tab keeps it by its new path.
  store->Move(kept, root);
  EXPECT_EQ(w->Queries()->Items(1)->FavPath(), QStringLiteral(")#("));
}

TEST_F(Favorites, DeletingTheFavoriteOfAnotherTabKeepsTheShownTabAndItsText) {
  Open();
  IExplorerTreeNode *fav = Add(root, "fav", fiRegistry, db, QStringLiteral("SELECT 'fav'"));
  w->NewFavoriteQuery(fav);
  w->NewQuery(QStringLiteral("SELECT 'last'"));
  SetText(QStringLiteral("SELECT 'typed'"));
  ASSERT_EQ(w->CurrentTab(), 2);
  store->Delete(fav);
  ASSERT_EQ(w->tcHistory()->count(), 2);
  EXPECT_EQ(w->CurrentTab(), 1);
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 'typed'"));
  w->SelectQueryTab(TfmBaseSQLEditor::tdFirst);
  w->SelectQueryTab(TfmBaseSQLEditor::tdLast);
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 'typed'"));
  EXPECT_EQ(w->Queries()->Items(1)->SQL(), QStringLiteral("SELECT 'typed'"));
}

TEST_F(Favorites, SavingAFavoriteWhoseNodeWasDeletedRecreatesItWithItsFolders) {
  Open();
  IExplorerTreeNode *a = Add(root, "A", fiFolder, db);
  IExplorerTreeNode *fav =
      Add(Add(a, "B", fiFolder, db), "fav", fiRegistry, db, QStringLiteral("SELECT 'old'"));
  w->NewFavoriteQuery(fav);
  root->DeleteChildren(); // gone from the explorer without a word
  SetText(QStringLiteral("SELECT 'new'"));
  answers = {0}; // Yes
  ASSERT_TRUE(w->Action(QStringLiteral("aSaveChangesToFavorite"))->isEnabled());
  w->Action(QStringLiteral("aSaveChangesToFavorite"))->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0],
            QStringLiteral("Favorite Query 'fav' has been deleted or moved.\r\nRecreate?"));
  IExplorerTreeNode *again =
      TBaseFavorites::GetFavoriteNodeEx(root, QStringLiteral("fav"), fiRegistry, ")#(A)#(B)#(");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Data()->FavBody(), QStringLiteral("SELECT 'new'"));
  EXPECT_FALSE(w->frmEdit()->Modified());
  EXPECT_FALSE(w->GetIsModified());
  // Saved again, it finds the node and asks nothing.
  SetText(QStringLiteral("SELECT 'newer'"));
  w->Action(QStringLiteral("aSaveChangesToFavorite"))->trigger();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(again->Data()->FavBody(), QStringLiteral("SELECT 'newer'"));
}

TEST_F(Favorites, ClosingAsksOncePerChangedFavoriteUnlessAlwaysSaved) {
  SQLEditorOptions()->SetAlwaysSaveFavorite(false);
  Open();
  IExplorerTreeNode *one = Add(root, "one", fiRegistry, db, QStringLiteral("SELECT 1"));
  IExplorerTreeNode *two = Add(root, "two", fiRegistry, db, QStringLiteral("SELECT 2"));
  IExplorerTreeNode *same = Add(root, "same", fiRegistry, db, QStringLiteral("SELECT 0"));
  w->NewFavoriteQuery(same);
  w->NewFavoriteQuery(one);
  SetText(QStringLiteral("SELECT 11"));
  w->NewFavoriteQuery(two);
  SetText(QStringLiteral("SELECT 22"));
  EXPECT_TRUE(w->GetIsModified());
  answers = {0, 1}; // Yes for the first, No for the second
  ASSERT_TRUE(w->close());
  delete w;
  w = nullptr;
  EXPECT_EQ(asked, (QStringList{"Favorite Query 'one' has been changed.\r\nSave changes?",
                                "Favorite Query 'two' has been changed.\r\nSave changes?"}));
  EXPECT_EQ(one->Data()->FavBody(), QStringLiteral("SELECT 11"));
  EXPECT_EQ(two->Data()->FavBody(), QStringLiteral("SELECT 2"));
  EXPECT_FALSE(SQLEditorOptions()->AlwaysSaveFavorite());

  // The next window takes the favorites' texts; with the box ticked no more
  // questions, the changes saved.
  w = new TfmMySQLEditor;
  w->AfterConstruction();
  w->OnQuestion = [this](const QString &text, const QStringList &) {
    asked << text;
    return 0;
  };
  w->OnCheckQuestion = [this](const QString &text, const QStringList &, const QString &,
                              bool &checked) {
    asked << text;
    checked = true;
    return 0;
  };
  w->SetManagerDatabase(db);
  ASSERT_EQ(Tabs(w), (QStringList{"&1", "same", "one", "two"}));
  EXPECT_EQ(w->Queries()->Items(2)->SQL(), QStringLiteral("SELECT 11"));
  EXPECT_EQ(w->Queries()->Items(3)->SQL(), QStringLiteral("SELECT 2"));
  w->SelectQueryTab(TfmBaseSQLEditor::tdLast);
  SetText(QStringLiteral("SELECT 222"));
  asked.clear();
  ASSERT_TRUE(w->SaveHistory(false));
  EXPECT_EQ(asked.size(), 1);
  EXPECT_TRUE(SQLEditorOptions()->AlwaysSaveFavorite());
  SetText(QStringLiteral("SELECT 2222"));
  ASSERT_TRUE(w->SaveHistory(false));
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(two->Data()->FavBody(), QStringLiteral("SELECT 2222"));
  SQLEditorOptions()->SetAlwaysSaveFavorite(false);
}

TEST_F(Favorites, AddedFavoriteTakesTheTabOrOpensItsOwn) {
  TdmGlobal global;
  Open();
  int made = 0;
  QStringList offered;
  global.Hooks().CreateFavorite = [&](TManagerDatabase *d, const QString &sql,
                                      const QString &name) {
    ++made;
    offered << name;
    return store->AddFavorite(root, QStringLiteral("added%1").arg(made), sql, d, fsRegistry);
  };
  int written = 0; // registry favorites are written at once
  global.Hooks().SaveRegistryFavorites = [&](TManagerDatabase *d) { written += d == db; };
  w->UpdateActions();
  ASSERT_TRUE(w->Action(QStringLiteral("aAddToFavorites"))->isEnabled());
  SetText(QStringLiteral("SELECT 'whole'"));
  w->Action(QStringLiteral("aAddToFavorites"))->trigger();
  ASSERT_EQ(Tabs(w), QStringList{"added1"});
  EXPECT_TRUE(w->Queries()->Items(0)->IsFavorite());
  EXPECT_EQ(w->Queries()->Items(0)->FavPath(), QStringLiteral(")#("));
  EXPECT_FALSE(w->GetIsModified());
  EXPECT_TRUE(asked.isEmpty());

  // Only the selection: asked whether to open it, Yes opens its own tab.
  w->NewQuery(QStringLiteral("SELECT 'part' FROM dual"));
  w->smmEdit()->SetSel(0, 13);
  answers = {0};
  w->Action(QStringLiteral("aAddToFavorites"))->trigger();
  EXPECT_EQ(asked.value(0),
            QStringLiteral("Open added Favorite Query as new query in SQL Editor?"));
  EXPECT_EQ(Tabs(w), (QStringList{"added1", "&1", "added2"}));
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 'part'"));
  EXPECT_EQ(written, 2);
  // Each was offered under the name of its tab; a renamed tab gives its name.
  w->tcHistory()->setCurrentIndex(1);
  w->RenameCurrentQuery(QStringLiteral("&daily totals"));
  w->smmEdit()->SetSel(0, 0);
  w->Action(QStringLiteral("aAddToFavorites"))->trigger();
  EXPECT_EQ(offered, (QStringList{"1", "1", "daily totals"}));
  global.Hooks() = TdmGlobalHooks();
}

// A tab made a favorite stays where it was, with the next window too: it
// does not go to the end of the strip when the queries are stored.
TEST_F(Favorites, ATabMadeAFavoriteKeepsItsPlaceInTheNextWindow) {
  TdmGlobal global;
  global.Hooks().CreateFavorite = [&](TManagerDatabase *d, const QString &sql, const QString &) {
    return store->AddFavorite(root, QStringLiteral("daily"), sql, d, fsRegistry);
  };
  Open();
  for (const char *text : {"SELECT 1", "SELECT 2", "SELECT 3"}) {
    if (!w->smmEdit()->text().isEmpty())
      w->Action(QStringLiteral("aNewQuery"))->trigger();
    SetText(QLatin1String(text));
  }
  // Stored once as they are, as closing another window would.
  ASSERT_TRUE(w->SaveHistory(false));
  w->SelectQueryTab(TfmBaseSQLEditor::tdPrevious);
  w->Action(QStringLiteral("aAddToFavorites"))->trigger();
  ASSERT_EQ(Tabs(w), (QStringList{"&1", "daily", "&3"}));
  ASSERT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w = new TfmMySQLEditor;
  w->AfterConstruction();
  w->SetManagerDatabase(db);
  EXPECT_EQ(Tabs(w), (QStringList{"&1", "daily", "&3"}));
  QStringList texts;
  for (int i = 0; i < w->Queries()->Count(); ++i)
    texts << w->Queries()->Items(i)->SQL();
  EXPECT_EQ(texts, (QStringList{"SELECT 1", "SELECT 2", "SELECT 3"}));
  EXPECT_TRUE(w->Queries()->Items(1)->IsFavorite());
  global.Hooks() = TdmGlobalHooks();
}

TEST_F(Favorites, TheWindowWithAFavoriteTabAndAPlan) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT PRIMARY KEY, b TEXT)"));
  IExplorerTreeNode *fav = Add(Add(root, "Reports", fiFolder, db), "monthly", fiRegistry, db,
                               QStringLiteral("SELECT a, b\nFROM t\nWHERE a > 10;"));
  w->resize(1000, 700);
  w->show();
  SetText(QStringLiteral("SELECT 1"));
  w->NewQuery(QStringLiteral("SELECT 2"));
  w->NewFavoriteQuery(fav);
  w->smmEdit()->SetBookmark(1, 0);
  ASSERT_TRUE(WaitUntil([this] { return Parsed(); }, 5000));
  w->ExplainQuery();
  Pump(300);
  EXPECT_FALSE(w->tcHistory()->tabIcon(2).isNull()) << "the favorite's image";
  EXPECT_TRUE(w->tcHistory()->tabIcon(0).isNull());
  EXPECT_TRUE(w->PlanVisible());
  const QString file = QDir::temp().filePath(QStringLiteral("sqleditor-favorite.png"));
  EXPECT_TRUE(w->grab().save(file));
  // The plan's columns are chosen from its menu.
  auto *columns = w->pmPlan()->findChild<QMenu *>(QStringLiteral("bsiVisiblePlanColumns"));
  ASSERT_NE(columns, nullptr);
  Q_EMIT columns->aboutToShow();
  ASSERT_EQ(columns->actions().size(), w->tlPlan()->columnCount());
  EXPECT_EQ(columns->actions()[1]->text(), QStringLiteral("select_type"));
  columns->actions()[1]->setChecked(false);
  EXPECT_TRUE(w->tlPlan()->isColumnHidden(1));
  Q_EMIT columns->aboutToShow();
  EXPECT_FALSE(columns->actions()[1]->isChecked());
}

TEST_F(Editor, TheWindowAsItLooks) {
  Open();
  w->resize(1000, 700);
  w->show();
  SetText(QStringLiteral("SELECT 1 AS a, 'text' AS b;\nSELECT * FROM missing;\n"));
  w->NewQuery(QStringLiteral("SELECT 2"));
  w->SelectQueryTab(TfmBaseSQLEditor::tdFirst);
  Run();
  Pump(200);
  const QString file = QDir::temp().filePath(QStringLiteral("sqleditor-window.png"));
  EXPECT_TRUE(w->grab().save(file));
  EXPECT_EQ(w->tcHistory()->count(), 2);
  EXPECT_TRUE(w->MessageAreaOpen());
}

// The program's shortcut table reaches the SQL editor's commands: a key
// changed there runs the query (what the options' Apply does for every open
// window), the old one no longer does; a command the table has no entry for
// keeps the window's own key.
TEST_F(Editor, AKeyChangedInTheShortcutTableRunsTheQuery) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  SetShellSettings(std::make_unique<TAppShellSettings>());
  struct Reset {
    ~Reset() {
      SetShellSettings(nullptr);
      SetAppSettings(nullptr);
    }
  } reset;
  TGlobalShortCut *entry =
      settings.Preferences()->GlobalShortCuts()->FindByActionName(QStringLiteral("aRunQuery"));
  ASSERT_NE(entry, nullptr);
  const QKeySequence changed(QStringLiteral("Ctrl+Alt+Y"));
  entry->SetShortCut(KeySequenceToShortCut(changed));
  w->LoadShortCuts();
  EXPECT_EQ(w->Action(QStringLiteral("aRunQuery"))->shortcut(), changed);
  // the table's default over the window's Ctrl+Del; no entry: the window's own
  EXPECT_EQ(w->Action(QStringLiteral("aDeleteQuery"))->shortcut(),
            QKeySequence(QStringLiteral("Shift+Alt+Del")));
  EXPECT_EQ(w->Action(QStringLiteral("aResetExecPoint"))->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+Alt+F2")));
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  SetText(QStringLiteral("SELECT 5 AS a"));
  w->smmEdit()->setFocus();
  QTest::keyClick(w->smmEdit(), Qt::Key_F9);
  Pump(300);
  EXPECT_FALSE(w->DataFrame()->Executing());
  EXPECT_TRUE(Rows().isEmpty()) << Rows().join(',').toStdString();
  QTest::keyClick(w->smmEdit(), Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
  WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
  EXPECT_EQ(Rows(), QStringList({"5"})) << Messages().toStdString();
}

// Save Data to a File and Export as PHP Page are the window's commands on a
// result set, with Export Data: their toolbar buttons and items hand the
// statement to their wizards.
TEST_F(Editor, SaveDataAndExportAsPHPPageHandTheResultToTheirWizards) {
  const TDataFrameWizards saved = DataFrameWizards();
  struct Restore {
    TDataFrameWizards wizards;
    ~Restore() { DataFrameWizards() = wizards; }
  } restore{saved};
  QString savedSql, phpSql;
  DataFrameWizards().ShowDataExportWizard = [](TManagerDatabase *, const QString &,
                                               const QString &, const QString &) {};
  DataFrameWizards().ShowSaveDataWizard = [&](TManagerDatabase *, const QString &sql, bool) {
    savedSql = sql;
  };
  DataFrameWizards().ShowExportPHPPageWizard = [&](const QString &sql, const QString &,
                                                   TManagerDatabase *) { phpSql = sql; };
  Open();
  w->show();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
  scratch->Exec(QStringLiteral("INSERT INTO t VALUES (1), (2)"));
  QAction *save = w->Action(QStringLiteral("aSaveData"));
  QAction *php = w->Action(QStringLiteral("aExportAsPHPPage"));
  ASSERT_NE(save, nullptr);
  ASSERT_NE(php, nullptr);
  EXPECT_EQ(save->text(), QStringLiteral("Save Data to a File..."));
  EXPECT_EQ(php->text(), QStringLiteral("Export as PHP Page..."));
  for (const char *name : {"bbSaveData", "bbExportAsPHPPage", "nbiSaveData", "nbiExportAsPHPPage"})
    EXPECT_NE(w->findChild<QObject *>(QLatin1String(name)), nullptr) << name;
  w->UpdateActions();
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(php->isEnabled());

  SetText(QStringLiteral("SELECT a FROM t ORDER BY a"));
  Run();
  ASSERT_EQ(Rows(), QStringList({"1", "2"}));
  w->UpdateActions();
  ASSERT_TRUE(w->Action(QStringLiteral("aExportData"))->isEnabled());
  ASSERT_TRUE(save->isEnabled());
  ASSERT_TRUE(php->isEnabled());
  save->trigger();
  EXPECT_TRUE(savedSql.contains(QStringLiteral("FROM t"))) << savedSql.toStdString();
  php->trigger();
  EXPECT_TRUE(phpSql.contains(QStringLiteral("FROM t"))) << phpSql.toStdString();

  // A statement without rows leaves nothing to save.
  SetText(QStringLiteral("UPDATE t SET a = a"));
  Run();
  w->UpdateActions();
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(php->isEnabled());
}

// The export commands, their toolbar buttons and navigation items follow
// the result the window shows, whatever the frame still holds from earlier
// statements of the batch.
TEST_F(Editor, TheExportCommandsFollowTheResultShownAtTheEndOfABatch) {
  const TDataFrameWizards saved = DataFrameWizards();
  struct Restore {
    TDataFrameWizards wizards;
    ~Restore() { DataFrameWizards() = wizards; }
  } restore{saved};
  QString exportedSql;
  DataFrameWizards().ShowDataExportWizard = [&](TManagerDatabase *, const QString &,
                                                const QString &sql, const QString &) {
    exportedSql = sql;
  };
  DataFrameWizards().ShowExportSQLScriptWizard = [](TManagerDatabase *, const QString &,
                                                    const QString &, int) {};
  DataFrameWizards().ShowSaveDataWizard = [](TManagerDatabase *, const QString &, bool) {};
  DataFrameWizards().ShowExportPHPPageWizard = [](const QString &, const QString &,
                                                  TManagerDatabase *) {};
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
  scratch->Exec(QStringLiteral("INSERT INTO t VALUES (1), (2)"));
  const struct {
    const char *sql;
    bool shown;
  } cases[] = {
      {"SELECT a FROM t ORDER BY a", true},
      {"SELECT a FROM t ORDER BY a;\nUPDATE t SET a = a", false},
      {"SELECT a FROM t ORDER BY a;\nDO 1;\nSELECT 1 FROM DUAL WHERE 1 = 0;\nSET @x = 1", false},
      {"UPDATE t SET a = a;\nSELECT a FROM t ORDER BY a", true},
      {"UPDATE t SET a = a", false},
  };
  const char *commands[] = {"aExportData", "aExportAsInsert", "aSaveData", "aExportAsPHPPage"};
  for (bool sameTab : {false, true})
    for (const auto &c : cases) {
      SCOPED_TRACE(c.sql);
      SCOPED_TRACE(sameTab ? "results on the Edit page" : "results on their own page");
      w->SetResultsOnSameTab(sameTab);
      // The user types the statement and runs it.
      w->Pages()->setCurrentWidget(w->tsEdit());
      w->smmEdit()->setFocus();
      SetText(QString::fromLatin1(c.sql));
      Run();
      Pump(300);
      // A loaded machine may show the last result later than the pump above,
      // and open it later still: the commands follow a result that is open.
      WaitUntil(
          [&] {
            return w->ResultsPanelVisible() == c.shown && !w->IsExecuting() &&
                   !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen();
          },
          10000);
      w->UpdateActions();
      ASSERT_EQ(w->ResultsPanelVisible(), c.shown);
      for (const char *name : commands) {
        const QString n = QLatin1String(name + 1);
        EXPECT_EQ(w->Action(QLatin1String(name))->isEnabled(), c.shown) << name;
        auto *button = w->findChild<TBarItem *>(QStringLiteral("bb") + n);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->Enabled(), c.shown) << name;
        auto *item = w->findChild<TNavBarItem *>(QStringLiteral("nbi") + n);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->Visible(), c.shown) << name;
      }
      // The key of Export Data, pressed where the focus is, exports only a
      // result that is shown.
      exportedSql.clear();
      QWidget *focus = QApplication::focusWidget();
      ASSERT_TRUE(focus && w->isAncestorOf(focus));
      QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
      Pump(50);
      EXPECT_EQ(exportedSql.contains(QStringLiteral("FROM t")), c.shown)
          << exportedSql.toStdString();
    }
}

// Delete Current Query keeps the key the shortcut table gives it when the
// user comes back to the Edit page, and has none on the other pages.
TEST_F(Editor, TheDeleteQueryKeyOfTheShortcutTableLastsAcrossPages) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  SetShellSettings(std::make_unique<TAppShellSettings>());
  struct Reset {
    ~Reset() {
      SetShellSettings(nullptr);
      SetAppSettings(nullptr);
    }
  } reset;
  w->LoadShortCuts();
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QAction *deleteQuery = w->Action(QStringLiteral("aDeleteQuery"));
  const QKeySequence tableKey(QStringLiteral("Shift+Alt+Del"));
  ASSERT_EQ(deleteQuery->shortcut(), tableKey);
  for (const char *text : {"SELECT 1", "SELECT 2", "SELECT 3"}) {
    w->NewQuery();
    SetText(QLatin1String(text));
  }
  const int tabs = w->tcHistory()->count();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    w->Pages()->setCurrentWidget(w->tsLogs());
    EXPECT_TRUE(deleteQuery->shortcut().isEmpty());
    w->Pages()->setCurrentWidget(w->tsEdit());
    EXPECT_EQ(deleteQuery->shortcut(), tableKey);
    w->smmEdit()->setFocus();
    asked.clear();
    QTest::keyClick(w->smmEdit(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    QTest::keyClick(w->smmEdit(), Qt::Key_Delete, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Do you really want to delete current query page?")});
    EXPECT_EQ(w->tcHistory()->count(), tabs - round - 1);
  }
}

// Format SQL in the SQL editor window: a long statement breaks at the
// editor's right margin (the select list at its commas, the condition at its
// AND), by the key and from the Quick Code menu; the indents are tabs when
// the editor writes tabs; a selection is laid out from its own column.
TEST_F(Editor, FormatSqlBreaksALongStatementAtTheRightMargin) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  struct Reset {
    ~Reset() { SetAppSettings(nullptr); }
  } reset;
  settings.Formatter()->SetOptionInLine(TInLineOptions(ilSelect) | ilWhere);
  TEditorGeneral *general = settings.Editor2()->General();
  general->SetTabStops(QStringLiteral("4"));
  general->SetTabMode(tmSpaces);
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  TSQLUniMemo *memo = w->smmEdit();
  // As the editor options give them to the editor.
  memo->SetRightEdge(40);
  memo->setTabWidth(4);
  const QString statement = QStringLiteral(
      "select customer_id, first_name, last_name from customer where store_id = 1 and "
      "active = 1 and create_date > '2006-01-01'");
  SetText(statement);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  // The layout, its lines after the clause lines indented by indent.
  const auto layout = [](const QString &indent) {
    return QStringLiteral("select customer_id, first_name,\n%1last_name\nfrom customer\n"
                          "where store_id = 1 and\n%1active = 1 and\n"
                          "%1create_date > '2006-01-01'")
        .arg(indent)
        .toStdString();
  };
  EXPECT_EQ(memo->text().toStdString(), layout(QStringLiteral("  ")));
  for (const QString &line : memo->text().split(u'\n'))
    EXPECT_LE(line.size(), 40) << line.toStdString();

  // From the Quick Code menu, indents of a tab width written as tabs.
  general->SetTabMode(tmTabChar);
  settings.Formatter()->SetListIndent(4);
  SetText(statement);
  QAction *format = w->frmEdit()->Action(QStringLiteral("sqlFormatSQL"));
  ASSERT_NE(format, nullptr);
  auto *quickCode =
      w->frmEdit()->PopupMenu()->findChild<QMenu *>(QStringLiteral("QuickCodeSubMenu"));
  ASSERT_NE(quickCode, nullptr);
  ASSERT_TRUE(quickCode->actions().contains(format));
  memo->setFocus();
  QCoreApplication::processEvents();
  TsqlBaseAction::UpdateActions();
  ASSERT_TRUE(format->isEnabled());
  format->trigger();
  EXPECT_EQ(memo->text().toStdString(), layout(QStringLiteral("\t")));

  // A selection from column 15: its lines stand under it, tabs for whole
  // tab widths and blanks for the rest, and its condition breaks at the margin.
  settings.Formatter()->SetListIndent(2);
  const QString head = QStringLiteral("SELECT * FROM (");
  const QString inner = QStringLiteral("select a, b from t where x = 1 and y = 2 and z = 3");
  SetText(head + inner + QStringLiteral(") AS v"));
  memo->SetSel(int(head.size()), int(head.size() + inner.size()));
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo->text().toStdString(), "SELECT * FROM (select a, b\n"
                                        "\t\t\t   from t\n"
                                        "\t\t\t   where x = 1 and\n"
                                        "\t\t\t\t y = 2 and\n"
                                        "\t\t\t\t z = 3) AS v");
  w->resize(900, 500);
  EXPECT_TRUE(w->grab().save(QDir::temp().filePath(QStringLiteral("sqleditor-format-sql.png"))));
}

} // namespace

// The marked lines are drawn on the screen as a tint, not only kept: the
// failed statement's line and the execution point where a run paused.
TEST_F(Editor, TheErrorLineAndTheExecutionPointAreTintedOnTheScreen) {
  Open();
  w->resize(900, 700);
  w->show();
  const struct {
    const char *name;
    bool showEachResult;
    const char *text;
    int line;
  } cases[] = {
      {"error", false, "SELECT 1;\n\nSELECT nosuch\n  FROM (SELECT 1 AS a) AS x;", 2},
      {"execution point", true, "DO 1;\nSELECT 1 AS a;\nDO 2;", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SQLEditorOptions()->SetShowEachResult(c.showEachResult);
    w->Pages()->setCurrentWidget(w->tsEdit());
    SetText(QString::fromLatin1(c.text));
    Run();
    Pump(300);
    w->Pages()->setCurrentWidget(w->tsEdit());
    TSQLUniMemo *memo = w->smmEdit();
    ASSERT_TRUE(memo->markersAtLine(c.line) != 0);
    memo->setCursorPosition(0, 0); // the caret's line is drawn in a colour of its own
    Pump(200);
    const QImage shot = memo->viewport()->grab().toImage();
    const int height = int(memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    const int x = shot.width() - 20;
    const QColor paper = shot.pixelColor(x, 3 * height + height / 2); // an unmarked line
    const QColor marked = shot.pixelColor(x, c.line * height + height / 2);
    EXPECT_NE(marked.name().toStdString(), paper.name().toStdString());
    // A tint: the line's text stays readable.
    EXPECT_GT(marked.lightness(), 150) << marked.name().toStdString();
  }
  SQLEditorOptions()->SetShowEachResult(false);
}

// The query-tab keys work where the user types: in the editor.
TEST_F(Editor, CtrlAltKeysInTheEditorSelectTheQueryTabs) {
  Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  for (const char *text : {"SELECT 'first'", "SELECT 'second'", "SELECT 'third'"}) {
    if (w->tcHistory()->count() > 1 || !w->smmEdit()->text().isEmpty())
      w->NewQuery();
    SetText(QLatin1String(text));
  }
  ASSERT_EQ(w->tcHistory()->count(), 3);
  const struct {
    Qt::Key key;
    int tab;
  } cases[] = {{Qt::Key_Left, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 0},  {Qt::Key_Right, 1},
               {Qt::Key_PageDown, 2}, {Qt::Key_Right, 2}, {Qt::Key_PageUp, 0}};
  const char *texts[] = {"SELECT 'first'", "SELECT 'second'", "SELECT 'third'"};
  for (const auto &c : cases) {
    w->smmEdit()->setFocus();
    QTest::keyClick(w->smmEdit(), c.key, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(w->CurrentTab(), c.tab) << c.key;
    EXPECT_EQ(w->smmEdit()->text(), QLatin1String(texts[c.tab])) << c.key;
  }
}

// Ctrl+Alt+C in the editor is Commit's key while the window's transaction
// is open: asked first, No keeps the transaction and the text.
TEST_F(Editor, CtrlAltCInTheEditorCommitsAnOpenTransaction) {
  TKeyMapping keys;
  keys.OnGetExtraCommands = [this](QObject *Sender, TsqlCommands *Commands) {
    kind->KeyMappingGetExtraCommands(Sender, Commands);
  };
  keys.Reload();
  w->smmEdit()->SetKeyMapping(&keys);
  const auto unbind = qScopeGuard([this] { w->smmEdit()->SetKeyMapping(nullptr); });
  InsertInATransaction();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  ASSERT_TRUE(w->DataFrame()->InTransaction());
  SetText(QStringLiteral("SELECT  FROM t"));
  w->smmEdit()->setFocus();
  w->smmEdit()->SetCaretPos(7);
  answers = {1};
  QTest::keyClick(w->smmEdit(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_TRUE(asked.last().endsWith(QStringLiteral("Commit transaction?")))
      << asked.last().toStdString();
  EXPECT_TRUE(w->DataFrame()->InTransaction());
  EXPECT_FALSE(w->frmEdit()->CompletionActive());
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT  FROM t"));
  answers = {0};
  w->Action(QStringLiteral("aRollback"))->trigger();
}

// The editor's status bar keeps the widths the window gives its panels: the
// count of a fetch of thousands of rows shows whole, and so do the macro
// indicator's buttons beside it.
TEST_F(Editor, TheStatusBarShowsTheFetchCountAndTheMacroButtonsWhole) {
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT)"));
  scratch->Exec(QStringLiteral("INSERT INTO t SELECT seq FROM seq_1_to_2500"));
  SetText(QStringLiteral("SELECT a FROM t"));
  Run();
  w->resize(1280, 900);
  w->show();
  QCoreApplication::processEvents();
  auto *bar = w->findChild<TStatusBar *>(QStringLiteral("stEditor"));
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->PanelText(1), QStringLiteral("Fetched: 2500/2500"));
  auto *label = bar->Panel(1)->findChild<QLabel *>();
  ASSERT_TRUE(label);
  EXPECT_GE(label->contentsRect().width(),
            label->fontMetrics().horizontalAdvance(bar->PanelText(1)));
  QWidget *indicator = bar->PanelControl(0);
  ASSERT_TRUE(indicator);
  EXPECT_GE(bar->Panel(0)->width(), indicator->sizeHint().width());
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("sql-editor-status-bar")));
}

// At the size Restore Default Size gives on a 1280 by 1024 screen beside the
// docked explorer, the status bar shows each of its panels whole, side by
// side, and the note of a pending transaction the next run committed can be
// read in full.
TEST_F(Editor, TheStatusBarShowsItsPanelsWholeAtTheDefaultSize) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  struct Reset {
    ~Reset() { SetAppSettings(nullptr); }
  } reset;
  ASSERT_TRUE(settings.Tools()->DisableTransactConfirm());
  InsertInATransaction();
  w->resize(1003, 911);
  w->show();
  SetText(QStringLiteral("SELECT 1"));
  Run();
  QCoreApplication::processEvents();
  auto *bar = w->findChild<TStatusBar *>(QStringLiteral("stEditor"));
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->PanelText(6), QStringLiteral("The pending transaction was committed."));
  int right = 0;
  for (int i = 0; i < bar->PanelCount(); ++i) {
    if (!bar->PanelVisible(i))
      continue;
    const QRect r = bar->Panel(i)->geometry();
    EXPECT_GE(r.left(), right) << "panel " << i << " lies over the one before it";
    EXPECT_LE(r.right(), bar->contentsRect().right()) << "panel " << i << " runs past the bar";
    right = r.right() + 1;
  }
  auto *note = bar->Panel(6)->findChild<QLabel *>();
  ASSERT_TRUE(note);
  EXPECT_GE(note->contentsRect().width(), note->fontMetrics().horizontalAdvance(bar->PanelText(6)));
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("sql-editor-status-bar-default-size")));
}

// A value typed into a result cell whose editor is still open, then F9
// pressed there: the row is posted with the value before the statement runs
// again (the value was dropped without a word).
TEST_F(Editor, AValueInAnOpenCellEditorIsPostedBeforeTheNextRun) {
  Open();
  w->show();
  QApplication::setActiveWindow(w);
  ClientQuery(server, scratch->Name(),
              QStringLiteral("CREATE TABLE e (id INT PRIMARY KEY, v VARCHAR(20), n INT); "
                             "INSERT INTO e VALUES (1, 'a', 5), (2, 'b', 6)"));
  struct Case {
    int column;
    const char *typed;
    const char *stored; // v and n of the first row
  } cases[] = {{1, "xy", "xy 5"}, {2, "42", "xy 42"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    SetText(QStringLiteral("SELECT * FROM e ORDER BY id"));
    Run();
    TDataGridTableView *v = w->DataFrame()->RootView();
    ASSERT_NE(v, nullptr);
    v->setFocus();
    v->setCurrentIndex(v->model()->index(0, c.column));
    // The first key opens the cell's editor, the rest go to it.
    QTest::keyClicks(v, QString::fromLatin1(c.typed).left(1));
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() != v; }));
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClicks(editor, QString::fromLatin1(c.typed).mid(1));
    QTest::keyClick(editor, Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    EXPECT_EQ(ClientQuery(server, scratch->Name(),
                          QStringLiteral("SELECT CONCAT_WS(' ', v, n) FROM e WHERE id = 1"))
                  .trimmed(),
              QLatin1String(c.stored));
    EXPECT_EQ(Rows(), QStringList({"1", "2"}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
  }
}

// Run again from the Form View page, the result's fields are made anew: the
// "Null" boxes follow the new rows (they read the fields of the closed
// result, and the window went down).
TEST_F(Editor, TheFormViewsNullBoxesFollowTheRowsOfEachRun) {
  Open();
  w->show();
  QApplication::setActiveWindow(w);
  ClientQuery(server, scratch->Name(),
              QStringLiteral("CREATE TABLE e (id INT PRIMARY KEY, v VARCHAR(20), d DATE, t TIME, "
                             "k INT); INSERT INTO e VALUES (1, 'a', NULL, NULL, NULL), "
                             "(2, 'b', NULL, NULL, 6)"));
  SetText(QStringLiteral("SELECT * FROM e ORDER BY id"));
  Run();
  QTabBar *tabs = w->DataFrame()->Pages()->TabBar();
  int form = 0;
  while (form < tabs->count() && tabs->tabText(form).remove(u'&') != QLatin1String("Form View"))
    ++form;
  ASSERT_LT(form, tabs->count());
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(form).center());
  for (const char *k : {"7", "NULL", "8", "NULL"}) {
    SCOPED_TRACE(k);
    ClientQuery(server, scratch->Name(), QStringLiteral("UPDATE e SET k = %1 WHERE id = 1").arg(k));
    w->smmEdit()->setFocus();
    QTest::keyClick(w->smmEdit(), Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    ASSERT_EQ(w->DataFrame()->Pages()->ActivePageIndex(), form);
    ASSERT_NE(w->DataFrame()->FormPanel(), nullptr);
    auto *nullK = w->DataFrame()->FormPanel()->findChild<QCheckBox *>(QStringLiteral("cbNull_k"));
    ASSERT_NE(nullK, nullptr);
    EXPECT_EQ(nullK->isChecked(), QLatin1String(k) == QLatin1String("NULL"));
    // Ticked, it sets the new row's field to NULL.
    nullK->setChecked(true);
    EXPECT_TRUE(w->DataFrame()->Query()->FieldByName(QStringLiteral("k"))->IsNull());
    w->DataFrame()->Query()->Cancel();
  }
}

// F9 pressed in a Form View editor of a result posts what the editor holds
// before the statement runs again, a date or a time not yet left as well as
// a text; each run on the Form View page shows the new rows' form.
TEST_F(Editor, AValueInAFormViewEditorIsPostedBeforeTheNextRun) {
  Open();
  w->show();
  QApplication::setActiveWindow(w);
  ClientQuery(server, scratch->Name(),
              QStringLiteral("CREATE TABLE e (id INT PRIMARY KEY, v VARCHAR(20), d DATE, t TIME, "
                             "n INT); INSERT INTO e VALUES (1, 'a', NULL, '01:02:03', 5), "
                             "(2, 'b', NULL, NULL, 6)"));
  struct Case {
    const char *field, *typed;
    const char *stored; // v, n, d and t of the first row
  } cases[] = {{"v", "xy", "xy 5 NULL 01:02:03"},
               {"d", "2021-03-04", "xy 5 2021-03-04 01:02:03"},
               {"t", "100:20:30", "xy 5 2021-03-04 100:20:30"},
               {"n", "42", "xy 42 2021-03-04 100:20:30"}};
  SetText(QStringLiteral("SELECT * FROM e ORDER BY id"));
  Run();
  QTabBar *tabs = w->DataFrame()->Pages()->TabBar();
  int form = 0;
  while (form < tabs->count() && tabs->tabText(form).remove(u'&') != QLatin1String("Form View"))
    ++form;
  ASSERT_LT(form, tabs->count());
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(form).center());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_NE(w->DataFrame()->FormPanel(), nullptr);
    auto *editor = w->DataFrame()->FormPanel()->findChild<QWidget *>(QStringLiteral("ed_") +
                                                                     QLatin1String(c.field));
    ASSERT_NE(editor, nullptr);
    if (auto *spin = qobject_cast<TDataGridSpinEdit *>(editor))
      editor = spin->TextEdit();
    editor->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return editor->hasFocus(); }));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromLatin1(c.typed));
    QTest::keyClick(editor, Qt::Key_F9);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    EXPECT_EQ(ClientQuery(server, scratch->Name(),
                          QStringLiteral("SELECT CONCAT_WS(' ', v, n, IFNULL(d, 'NULL'), t) "
                                         "FROM e WHERE id = 1"))
                  .trimmed()
                  .toStdString(),
              c.stored);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_EQ(w->DataFrame()->Pages()->ActivePageIndex(), form);
    EXPECT_EQ(w->DataFrame()->Query()->RecNo(), 1);
  }
  EXPECT_EQ(Rows(), QStringList({"1", "2"}));
}

// A value typed into a result cell whose editor is still open is taken by
// the data bar's navigator: Refresh and the moves post it with its row (they
// read the rows again or moved on and dropped it without a word).
TEST_F(Editor, TheNavigatorPostsTheValueInAnOpenCellEditor) {
  Open();
  w->show();
  QApplication::setActiveWindow(w);
  ClientQuery(server, scratch->Name(),
              QStringLiteral("CREATE TABLE e (id INT PRIMARY KEY, n INT); "
                             "INSERT INTO e VALUES (1, 5), (2, 6)"));
  SetText(QStringLiteral("SELECT * FROM e ORDER BY id"));
  Run();
  struct Case {
    int button;
    const char *typed, *stored;
  } cases[] = {{nbRefresh, "41", "41,6"}, {nbNext, "42", "42,6"}, {nbLast, "43", "43,6"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.button);
    TDataGridTableView *v = w->DataFrame()->RootView();
    ASSERT_NE(v, nullptr);
    v->setFocus();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(0, 1)).center());
    ASSERT_EQ(v->FocusedRecordIndex(), 0);
    // The first key opens the cell's editor, the rest go to it.
    QTest::keyClicks(v, QString::fromLatin1(c.typed).left(1));
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() != v; }));
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed).mid(1));
    auto *nav = w->DataFrame()->DataBar()->findChild<TDataGridNavigator *>("Navigator");
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(nav->Button(c.button)->isVisible() && nav->Button(c.button)->isEnabled());
    QTest::mouseClick(nav->Button(c.button), Qt::LeftButton);
    WaitUntil([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    EXPECT_EQ(ClientQuery(server, scratch->Name(),
                          QStringLiteral("SELECT GROUP_CONCAT(n ORDER BY id) FROM e"))
                  .trimmed()
                  .toStdString(),
              c.stored);
    EXPECT_EQ(w->DataFrame()->Query()->State(), dsBrowse);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
  }
}
