#include "sqlwindows/MySQLEditorF.h"
#include "sqlwindows/SQLEditorRules.h"

#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "appcore/ToolOptions.h"
#include "dataview/MyDataFm.h"
#include "dataview/TimerDm.h"
#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLParser.h"
#include "platform/db/DB.h"
#include "platform/registry/Registry.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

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

template <class F> bool WaitFor(F done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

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
    w = new TfmMySQLEditor;
    w->AfterConstruction();
    w->OnQuestion = [this](const QString &text, const QStringList &) {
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
  void Run(const char *action = "aRunQuery") {
    w->Action(QString::fromLatin1(action))->trigger();
    WaitFor([this] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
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

TEST_F(Editor, AWindowWithoutADatabaseHasEmptyBrackets) {
  EXPECT_EQ(w->windowTitle(), QStringLiteral("SQL Editor - []"));
  Open();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("SQL Editor - [%1]").arg(scratch->Name()));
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

TEST_F(Editor, TheMessageCountsEveryRowOfTheResult) {
  Open();
  ClientQuery(server, scratch->Name(),
              QStringLiteral("CREATE TABLE c (id INT PRIMARY KEY); "
                             "INSERT INTO c SELECT seq FROM seq_1_to_4"));
  SetText(QStringLiteral("SELECT * FROM c"));
  Run();
  EXPECT_EQ(Rows().size(), 4);
  EXPECT_TRUE(Messages().startsWith(QStringLiteral("4 rows fetched ("))) << Messages().toStdString();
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

TEST_F(Editor, UnderTheCaret) {
  Open();
  const QString text = QStringLiteral("SELECT 1;\n/* between */\nSELECT 2;\n");
  SetText(text);
  // A keystroke and the run within the second: nothing happens.
  Pump(50);
  w->Action(QStringLiteral("aRunUnderCursor"))->trigger();
  EXPECT_TRUE(Rows().isEmpty());
  ASSERT_TRUE(WaitFor([this] { return Parsed(); }));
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
  ASSERT_TRUE(WaitFor([this] { return Parsed(); }));
  Pump(300);
  Run("aRunUnderCursor");
  EXPECT_EQ(informed, QStringList({"Can't find a statement under cursor."}));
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
  db->setProperty("UseTransactions", true);
  db->setProperty("AutoCommit", false);
  Open();
  scratch->Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB"));
  SetText(QStringLiteral("INSERT INTO t VALUES (1)"));
  Run();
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
  w = nullptr;
  w = new TfmMySQLEditor;
  w->AfterConstruction();
  w->SetManagerDatabase(db);
  ASSERT_EQ(w->tcHistory()->count(), 2);
  EXPECT_EQ(w->smmEdit()->text(), QStringLiteral("SELECT 'kept'"));
  EXPECT_EQ(w->Queries()->Items(1)->SQL(), QStringLiteral("SELECT 'second'"));
}

TEST_F(Editor, ClosingDuringALongQueryAsksToCancelIt) {
  db->setProperty("AsyncQueryExecution", true);
  Open();
  ASSERT_TRUE(w->DataFrame()->IsAsyncExec());
  SetText(QStringLiteral("SELECT SLEEP(30)"));
  w->Action(QStringLiteral("aRunQuery"))->trigger();
  ASSERT_TRUE(WaitFor([this] { return w->DataFrame()->Executing(); }));
  answers = {1}; // No
  EXPECT_FALSE(w->close());
  EXPECT_EQ(asked.value(0), QStringLiteral("Cancel execution?"));
  EXPECT_TRUE(w->DataFrame()->Executing());
  const QString running = ClientQuery(
      server, QString(),
      QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                     "'SELECT SLEEP(30)%'"));
  EXPECT_EQ(running.trimmed(), QStringLiteral("1"));
  ASSERT_TRUE(WaitFor([this] { return w->Action(QStringLiteral("aCancel"))->isEnabled(); }));
  w->Action(QStringLiteral("aCancel"))->trigger();
  ASSERT_TRUE(WaitFor([this] { return !w->DataFrame()->Executing(); }, 10000));
  EXPECT_TRUE(Messages().contains(QStringLiteral("Query execution was canceled by user request.")))
      << Messages().toStdString();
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
  other->RenameCurrentQuery(QStringLiteral("theirs"));
  ASSERT_TRUE(other->close());
  delete other;
  w->RenameCurrentQuery(QStringLiteral("mine"));
  answers = {2}; // Cancel in "What query name to use?"
  EXPECT_FALSE(w->close());
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_TRUE(asked.last().contains(QStringLiteral("What query name to use?")));
  // The other window's name is what the store holds; this one keeps its own.
  TEditorQueries stored(db, false);
  stored.Restore();
  EXPECT_EQ(stored.Items(0)->Name(), QStringLiteral("theirs"));
  EXPECT_EQ(w->Queries()->Items(0)->Name(), QStringLiteral("mine"));
  // A database switch is refused the same way.
  TMyDatabase *second = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  second->SetAlias(QStringLiteral("second"));
  answers = {2};
  w->SetManagerDatabase(second);
  EXPECT_EQ(w->ManagerDatabase(), db);
}

TEST_F(Editor, SaveAllWritesTheCodePageChosen) {
  Open();
  SetText(QStringLiteral("SELECT 'ä'"));
  QTemporaryDir dir;
  const QString utf8 = dir.filePath(QStringLiteral("a.sql"));
  const QString utf16 = dir.filePath(QStringLiteral("b.sql"));
  ASSERT_TRUE(w->SaveAllQueriesToFile(utf8, "UTF-8", false));
  ASSERT_TRUE(w->SaveAllQueriesToFile(utf16, "UTF-16LE", true));
  QFile a(utf8), b(utf16);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  const QByteArray bytes = a.readAll();
  EXPECT_TRUE(bytes.startsWith("/* \r\n"));
  EXPECT_TRUE(bytes.contains("SELECT '\xC3\xA4'"));
  EXPECT_TRUE(b.readAll().startsWith("\xFF\xFE/\0*\0"));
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

} // namespace
