// The query builder window against the sandbox server: objects of the
// database become boxes, ticked columns and drawn joins become SQL that runs
// and returns what the mariadb client returns for the same text; the SQL
// text goes back into the diagram; the window's numbers and captions.

#include "sqlwindows/MySQLBuilderF.h"
#include "platform/ui/SkinController.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "frames/ObjectListController.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/BarManager.h"
#include "platform/registry/Registry.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WaitUntil.h"
#include <QSplitter>
#include <QTextStream>
#include <QPageSize>
#include "sqlwindows/BaseQBPrintPreviewF.h"
#include "dataview/BaseDataFm.h"
#include "dataview/DataPrnPrvw.h"
#include "platform/ui/PageControl.h"
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPrintDialog>
#include <QComboBox>
#include <QStyleOptionFrame>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QProcess>
#include "sqlwindows/SQLBuilderRules.h"
#include "sqlwindows/PlanTree.h"
#include "platform/ui/NavBar.h"
#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerNode.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include <QMenu>
#include <QToolButton>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QHash>
#include <QImage>

#include "appcore/BaseServer.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "dataview/BaseDataFm.h"
#include "dataview/MyDataFm.h"
#include "dataview/TimerDm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/LanguageSourceHook.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QLanguageSource.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "editor/SQLUniMemo.h"
#include "metadata/MySQLMeta.h"
#include "platform/db/DB.h"
#include "tests/sqlwindows/SQLBuilderTestSupport.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WindowShots.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "platform/ui/StatusBar.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestServer.h"
#include "shell/MainEntryPoints.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <utility>

using namespace tessaly::test;

TEST(SQLBuilderRules, SeparatorsCaptionsSectionsAndNames) {
  const struct {
    const char *Text, *Separator, *Expected;
  } cases[] = {
      {"SELECT 1;", ";", "SELECT 1"},
      {"SELECT 1; ;  \n", ";", "SELECT 1"},
      {"SELECT 1 GO", "GO", "SELECT 1"},
      {"SELECT aGO", "GO", "SELECT aGO"},
      {"SELECT a_GO", "GO", "SELECT a_GO"},
      {"SELECT 1$$", "$$", "SELECT 1"},
      {"  ", ";", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(
        TrimStatementSeparators(QString::fromLatin1(c.Text), QString::fromLatin1(c.Separator)),
        QString::fromLatin1(c.Expected))
        << c.Text;
  EXPECT_EQ(FormatSQLBuilderCaption(QString(), QStringLiteral("shop")),
            QStringLiteral("Query Builder - [shop]"));
  EXPECT_EQ(FormatSQLBuilderCaption(QStringLiteral("/tmp/q.vqb"), QStringLiteral("shop")),
            QStringLiteral("Query Builder - [/tmp/q.vqb]"));
  EXPECT_EQ(FormatSQLBuilderCaption(QString(), QString()), QStringLiteral("Query Builder - []"));
  EXPECT_EQ(SQLBuilderSection(0), QStringLiteral("SQLBuilder"));
  EXPECT_EQ(SQLBuilderSection(1), QStringLiteral("SQLBuilder1"));
  EXPECT_EQ(SmallestFreeNumber({}), 0);
  EXPECT_EQ(SmallestFreeNumber({0, 2}), 1);
  EXPECT_EQ(SmallestFreeNumber({1, 0}), 2);
  EXPECT_EQ(SQLBuilderResultMessage(true, 3, QStringLiteral("0.01 s")),
            QStringLiteral("3 rows returned (0.01 s)"));
  EXPECT_EQ(SQLBuilderResultMessage(true, 0, QStringLiteral("0 ms")),
            QStringLiteral("Empty set (0 ms)"));
  EXPECT_EQ(SQLBuilderResultMessage(true, 1, QStringLiteral("1 ms")),
            QStringLiteral("1 row returned (1 ms)"));
  EXPECT_EQ(SQLBuilderResultMessage(false, 1, QStringLiteral("1 ms")),
            QStringLiteral("Query OK, 1 row affected (1 ms)"));
  EXPECT_EQ(SQLBuilderResultMessage(false, 2, QStringLiteral("5 ms")),
            QStringLiteral("Query OK, 2 rows affected (5 ms)"));
  EXPECT_TRUE(ReturnsRows(QStringLiteral("  /* x */ select 1")));
  EXPECT_TRUE(ReturnsRows(QStringLiteral("(SELECT 1) UNION (SELECT 2)")));
  EXPECT_FALSE(ReturnsRows(QStringLiteral("UPDATE t SET a = 1")));
  EXPECT_EQ(ViewColumnNames({{"id", ""}, {"id", ""}, {"name", "n"}, {"id", "id1"}}),
            QStringList({"id", "id1", "n", "id11"}));
  EXPECT_EQ(SplitTableName(QStringLiteral("db.t")),
            qMakePair(QStringLiteral("db"), QStringLiteral("t")));
  EXPECT_EQ(SplitTableName(QStringLiteral("`d.b`.`t`")),
            qMakePair(QStringLiteral("d.b"), QStringLiteral("t")));
  EXPECT_EQ(SplitTableName(QStringLiteral("`a.b`")), qMakePair(QString(), QStringLiteral("a.b")));
}

TEST(SQLBuilderRules, PlanSplittersAsTheirValuesKeepThem) {
  const struct {
    int Stored;
    bool Closed;
    int Position;
  } cases[] = {{200, false, 200},
               // at or above the limit: a third of it
               {1500, false, 400},
               {1200, false, 400},
               {0x8000 + 300, true, 300},
               {0x8000 + 1300, true, 400}};
  for (const auto &c : cases) {
    const TPlanSplitterState state = ReadPlanSplitter(c.Stored, 1200);
    EXPECT_EQ(state.Closed, c.Closed) << c.Stored;
    EXPECT_EQ(state.Position, c.Position) << c.Stored;
  }
  EXPECT_EQ(StorePlanSplitter(true, 300, 0), 0x8000 + 300);
  EXPECT_EQ(StorePlanSplitter(false, 300, 250), 250);
}

// The plan diagram of EXPLAIN rows: blocks hold their tables; a row that
// reads a derived table, a union or a materialized subquery holds the
// blocks it reads; a plain subquery hangs under the first block.
TEST(SQLBuilderRules, PlanRowsBecomeADiagramOfBlocksAndTables) {
  const struct {
    QList<TPlanRow> Rows;
    QStringList Nodes; // depth and caption, parents first
  } cases[] = {
      {{{"1", "SIMPLE", "o", "ALL", ""}, {"1", "SIMPLE", "c", "eq_ref", ""}},
       {"0 SIMPLE", "1 o|ALL", "1 c|eq_ref"}},
      {{{"1", "PRIMARY", "<derived2>", "ALL", ""}, {"2", "DERIVED", "orders", "ALL", ""}},
       {"0 PRIMARY", "1 <derived2>|ALL", "2 DERIVED", "3 orders|ALL"}},
      {{{"1", "PRIMARY", "a", "ALL", ""},
        {"2", "UNION", "b", "ALL", ""},
        {"NULL", "UNION RESULT", "<union1,2>", "ALL", ""}},
       {"0 UNION RESULT", "1 <union1,2>|ALL", "2 PRIMARY", "3 a|ALL", "2 UNION", "3 b|ALL"}},
      {{{"1", "PRIMARY", "a", "ALL", ""}, {"2", "SUBQUERY", "b", "index", ""}},
       {"0 PRIMARY", "1 a|ALL", "1 SUBQUERY", "2 b|index"}},
      {{{"1", "SIMPLE", "NULL", "NULL", "No tables used"}}, {"0 SIMPLE", "1 No tables used"}},
  };
  for (const auto &c : cases) {
    const QList<TPlanShapeNode> nodes = PlanShape(c.Rows);
    QStringList shown;
    for (const TPlanShapeNode &n : nodes) {
      int depth = 0;
      for (int p = n.Parent; p >= 0; p = nodes[p].Parent)
        ++depth;
      ASSERT_LT(n.Parent, static_cast<int>(shown.size()));
      shown << QString::number(depth) + QLatin1Char(' ') +
                   QString(n.Caption).replace(QLatin1Char('\r'), QLatin1Char('|'));
    }
    EXPECT_EQ(shown, c.Nodes);
  }
  // Every row has a node of its own.
  const QList<TPlanShapeNode> union3 = PlanShape(cases[2].Rows);
  QSet<int> rows;
  for (const TPlanShapeNode &n : union3)
    if (n.Image != PlanImageSelect)
      rows << n.Row;
  EXPECT_EQ(rows, QSet<int>({0, 1, 2}));
}

// The message of a cancelled or failed run.
TEST(SQLBuilderRules, TheMessagesOfCancelledAndFailedRuns) {
  const QString cancel = QStringLiteral("Query execution was canceled by user request.");
  const struct {
    bool Canceled;
    const char *Error, *Info;
    bool Original;
    QString Expected;
  } cases[] = {
      {true, "", "", false, cancel},
      {true, "", "", true, cancel},
      {true, "Query execution was interrupted", "", true, "Query execution was interrupted"},
      {true, "Query execution was interrupted", "", false, cancel},
      {true, "", "3 rows fetched", false, "3 rows fetched\n\n" + cancel},
      {false, "Unknown column 'x'", "", false, "Unknown column 'x'"},
      {false, "Unknown column 'x'", "Note 1003", false, "Note 1003\n\nUnknown column 'x'"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SQLBuilderFailureMessage(c.Canceled, QString::fromLatin1(c.Error),
                                       QString::fromLatin1(c.Info), c.Original),
              c.Expected)
        << c.Error;
}

TEST(SQLBuilderRules, StatementsThatChangeEveryRow) {
  const struct {
    const char *Sql;
    bool Delete, Update;
  } cases[] = {
      {"DELETE FROM t", true, false},
      {"DELETE FROM t WHERE id = 1", false, false},
      {"delete from t where id = 1", false, false},
      {"UPDATE t SET a = 1", false, true},
      {"UPDATE t SET a = 1 WHERE b = 2", false, false},
      // the first statement is bounded, the second is not
      {"DELETE FROM a WHERE x = 1; DELETE FROM b", true, false},
      {"UPDATE a SET x = 1 WHERE y = 2; DELETE FROM b", true, false},
      // a later statement's WHERE bounds only that statement
      {"DELETE FROM b; SELECT * FROM c WHERE x = 1", true, false},
      {"UPDATE t SET a = 1; UPDATE u SET b = 2 WHERE c = 3", false, true},
      // a sub-query's WHERE bounds the sub-query, not the statement
      {"UPDATE t SET a = (SELECT MAX(b) FROM u WHERE u.id = 1)", false, true},
      {"DELETE FROM t WHERE id IN (SELECT id FROM u WHERE x = 1)", false, false},
      {"UPDATE t SET a = (SELECT MAX(b) FROM u WHERE u.id = t.id) WHERE t.k = 2", false, false},
      // words in strings, quoted names and comments count for nothing
      {"SELECT 'DELETE FROM t' FROM `UPDATE`", false, false},
      {"DELETE FROM t /* WHERE id = 1 */", true, false},
      {"UPDATE t SET note = 'WHERE'", false, true},
      {"SELECT * FROM t", false, false},
      {"INSERT INTO t VALUES (1) ON DUPLICATE KEY UPDATE a = 2", false, false},
  };
  for (const auto &c : cases) {
    const TUnboundedChanges found = FindUnboundedChanges(QString::fromLatin1(c.Sql), sqlMySQL5);
    EXPECT_EQ(found.Delete, c.Delete) << c.Sql;
    EXPECT_EQ(found.Update, c.Update) << c.Sql;
  }
}

namespace {

// Answers the program's message dialogs in turn: each answer is a result
// and whether the dialog's check box gets ticked; the texts asked are kept
// with their button captions.
struct DialogAnswers {
  QStringList Asked;
  QList<QPair<int, bool>> Answers;
  void Install() {
    SetDialogRunHook([this](QDialog *dialog) {
      auto *form = qobject_cast<TMessageForm *>(dialog);
      if (!form)
        return;
      QStringList buttons;
      for (const TMessageFormButton &b : form->Model().Buttons)
        buttons << b.Caption;
      Asked << form->Model().Message + QStringLiteral(" | ") + buttons.join(u',');
      const QPair<int, bool> answer = Answers.isEmpty() ? qMakePair(int(mrNo), false)
                                                        : Answers.takeFirst();
      if (form->CheckBox())
        form->CheckBox()->setChecked(answer.second);
      QMetaObject::invokeMethod(
          dialog, [dialog, r = answer.first] { dialog->done(r); }, Qt::QueuedConnection);
    });
  }
  ~DialogAnswers() { SetDialogRunHook(nullptr); }
};

// A folder holding the query file "in.sql" with a text, and the path of
// "out.sql" beside it, for the builder's Load and Save Query.
struct TQueryFiles {
  explicit TQueryFiles(const QByteArray &sql) {
    QFile f(In);
    Written = Dir.isValid() && f.open(QIODevice::WriteOnly) && f.write(sql) == sql.size();
  }
  QTemporaryDir Dir;
  const QString In = Dir.filePath(QStringLiteral("in.sql")),
                Out = Dir.filePath(QStringLiteral("out.sql"));
  bool Written = false;
};

// The builder's Print Preview run by its command, printed from the preview
// into a PDF file chosen in the print dialog (its last printer, the file
// typed); the preview's page count in Pages. Answers the texts of the
// messages shown and the classes of other dialogs that came, closed.
QStringList PrintPreviewInto(QAction *printPreview, const QString &target, int *pages = nullptr) {
  QStringList seen;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *preview = qobject_cast<TfmBaseQBPrintPreview *>(dialog)) {
      QTimer::singleShot(0, preview, [&, preview] {
        if (pages)
          *pages = preview->GetPageCount();
        if (auto *print = preview->findChild<QToolButton *>(QStringLiteral("bPrint")))
          print->click();
        preview->reject();
      });
    } else if (auto *choose = qobject_cast<QPrintDialog *>(dialog)) {
      QTimer::singleShot(0, choose, [&, choose] {
        auto *printers = choose->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = choose->findChild<QLineEdit *>(QStringLiteral("filename"));
        if (!printers || !name) {
          seen << QStringLiteral("a print dialog without its printer list");
          choose->reject();
          return;
        }
        printers->setCurrentIndex(printers->count() - 1);
        name->setText(target);
        choose->accept();
      });
    } else {
      auto *message = qobject_cast<TMessageForm *>(dialog);
      seen << (message ? message->Model().Message
                       : QString::fromLatin1(dialog->metaObject()->className()));
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
    }
  });
  const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  printPreview->trigger();
  return seen;
}

using tessaly::test::WaitUntil;

// A data frame that lets a test act in the middle of its after-open step,
// the moment the rows have come and are being handed to the grid.
class TAfterOpenHookFrame : public TMyDataFrame {
public:
  using TMyDataFrame::TMyDataFrame;
  static std::function<void(TBaseDataFrame *)> &Hook() {
    static std::function<void(TBaseDataFrame *)> hook;
    return hook;
  }

protected:
  void UpdateDataSetEditable(TDataSet *DataSet) override {
    TMyDataFrame::UpdateDataSetEditable(DataSet);
    if (!IsAfterOpen())
      return;
    if (auto hook = std::exchange(Hook(), nullptr))
      hook(this);
  }
};

struct Builder : ::testing::Test {
  std::unique_ptr<TMyServer> kind = std::make_unique<TMyServer>();
  TMyClassFactory factory;
  TBaseClassFactory *previous = ClassFactory();
  MySqlServer server;
  std::unique_ptr<ScratchDatabase> scratch;
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TMyDatabase *db = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  TfmMySQLBuilder *w = nullptr;
  QString executed;
  bool executedError = false;

  void SetUp() override {
    factory.DataFrame.Register<TMyDataFrame>();
    dmTimer = new TdmTimer();
    SetClassFactory(&factory);
    QString why;
    ASSERT_TRUE(FindSandboxServer(server, why)) << why.toStdString();
    scratch = std::make_unique<ScratchDatabase>(server);
    PointAtSandbox(db, server, scratch->Name());
    for (const char *sql :
         {"CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40), city VARCHAR(40))",
          "CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, total DECIMAL(10,2), note "
          "VARCHAR(40))",
          "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100",
          "INSERT INTO customers VALUES (1, 'Ann', 'Oslo'), (2, 'Bo', 'Rome'), (3, 'Cy', NULL)",
          "INSERT INTO orders VALUES (10, 1, 50.00, 'a'), (11, 1, 150.50, NULL), (12, 2, 9.99, "
          "'c'), (13, NULL, 300.00, 'd')"})
      ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
    ASSERT_TRUE(db->Connect());
    w = new TfmMySQLBuilder;
    w->AfterConstruction();
    w->resize(1280, 1024);
    w->SetManagerDatabase(db);
    qbwin::SetBoxFont(w->QueryBuilderFrame());
    w->QueryBuilderFrame()->OnExecuted = [this](const QString &m, bool e) {
      executed = m;
      executedError = e;
    };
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
  TQueryBuilderFrame *F() const { return w->QueryBuilderFrame(); }
  // The rows of the result page, one line per row, tab-separated, in order.
  QString GridRows() {
    QStringList rows;
    TDataSet *q = F()->DataFrame() ? F()->DataFrame()->Query() : nullptr;
    if (!q || !q->Active())
      return QString();
    for (q->First(); !q->Eof(); q->Next()) {
      QStringList cells;
      for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields()->Fields(i);
        cells << (f->IsNull() ? QStringLiteral("NULL") : f->AsString());
      }
      rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
  }
  bool Run() {
    executed.clear();
    if (!F()->RunQuery())
      return false;
    return WaitUntil([this] { return !executed.isEmpty(); });
  }
};

} // namespace

TEST_F(Builder, ObjectsTicksAndJoinsRunAsTheClientRunsThem) {
  QStringList listed;
  for (int i = 0; i < w->tlObjects()->Count(); ++i)
    listed << w->tlObjects()->Items(i)->Text();
  EXPECT_EQ(listed, QStringList({"big_orders", "customers", "orders"}));

  // Two tables dropped at 50, 40 stand side by side, 10 pixels apart.
  F()->AddTables({QStringLiteral("orders"), QStringLiteral("customers")}, 50, 40);
  ASSERT_EQ(qbwin::BoxCount(F()), 2);
  const QRect o = qbwin::BoxBounds(F(), QStringLiteral("orders"));
  const QRect c = qbwin::BoxBounds(F(), QStringLiteral("customers"));
  EXPECT_EQ(o.topLeft(), QPoint(50, 40));
  EXPECT_EQ(c.left(), o.left() + o.width() + 10);
  EXPECT_EQ(c.top(), 40);
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("id"), true));
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("total"), true));
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("customers"), QStringLiteral("name"), true));
  ASSERT_TRUE(qbwin::Link(F(), QStringLiteral("orders"), QStringLiteral("customer_id"),
                          QStringLiteral("customers"), QStringLiteral("id")));
  const QString sql = qbwin::BuilderSQL(F());
  ASSERT_TRUE(Run());
  EXPECT_FALSE(executedError) << executed.toStdString();
  EXPECT_EQ(executed.left(16), QStringLiteral("3 rows returned ")) << executed.toStdString();
  const QString ordered = sql + QStringLiteral(" ORDER BY 1");
  // The same text through the client: the same rows (ordered for both).
  F()->smmEdit()->SetText(ordered);
  F()->SwitchToPage(1);
  ASSERT_TRUE(Run());
  EXPECT_EQ(GridRows(), ClientQuery(server, scratch->Name(), ordered).trimmed())
      << sql.toStdString();

  // A left outer join keeps the order without a customer.
  qbwin::SetLinkKind(F(), 0, 1);
  const QString outer = qbwin::BuilderSQL(F()) + QStringLiteral(" ORDER BY 1");
  F()->smmEdit()->SetText(outer);
  ASSERT_TRUE(Run());
  const QString client = ClientQuery(server, scratch->Name(), outer).trimmed();
  EXPECT_EQ(GridRows(), client);
  EXPECT_EQ(client.count(QLatin1Char('\n')) + 1, 4) << client.toStdString();
}

// Execute Query reads the result over a session of the window's own. A
// server that took the database's connection and then keeps silent is
// waited for off the window's thread, under the waiting panel with Cancel:
// the window runs its events, the error is said at the connect timeout as
// before, and Cancel ends the run at once as a stop does.
TEST_F(Builder, TheResultsSessionIsWaitedForOffTheWindowsThread) {
  w->show();
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    TRelayThenSilentServer relay(server.Host, server.Port);
    auto *quiet = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
    PointAtSandbox(quiet, server, scratch->Name());
    quiet->SetAlias(QStringLiteral("quiet %1").arg(cancel));
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    quiet->SetConnectTimeout(cancel ? 20 : 1);
    ASSERT_TRUE(quiet->Connect());
    w->SetManagerDatabase(quiet);
    ASSERT_EQ(w->ManagerDatabase(), quiet);
    relay.SetRelayed(0);
    F()->SwitchToPage(1);
    F()->smmEdit()->SetText(QStringLiteral("SELECT 1"));
    QAction *run = F()->Action(QStringLiteral("aRunQuery"));
    ASSERT_TRUE(WaitUntil([run] { return run->isEnabled(); }, 5000));
    executed.clear();
    TConnectsSeen connects;
    TPanelWatch watch(w, [&] { return cancel && relay.Silent() > 0; });
    run->trigger();
    EXPECT_TRUE(WaitUntil([this] { return !executed.isEmpty(); }, 30000));
    watch.Stop();
    EXPECT_GT(relay.Silent(), 0);
    EXPECT_FALSE(watch.Guarded);
    EXPECT_TRUE(
        watch.Caption.startsWith(QStringLiteral("Connecting to %1 on %2")
                                     .arg(scratch->Name(), GetDatabaseHostDisplayName(quiet))))
        << watch.Caption.toStdString();
    EXPECT_EQ(watch.Cancelled, cancel);
    EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join(u'|').toStdString();
    EXPECT_TRUE(executedError);
    EXPECT_TRUE(executed.contains(cancel ? QStringLiteral("canceled by user request")
                                         : QStringLiteral("handshake")))
        << executed.toStdString();
    if (cancel) {
      relay.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
    w->SetManagerDatabase(nullptr);
    quiet->Disconnect();
  }
}

// Objects dropped from the object list: the chosen ones, left to right at
// the drop point; a name with a dot is one name; a trigger in the choice
// or another database's objects add nothing.
TEST_F(Builder, ObjectsDroppedFromTheListLineUpAtTheDropPoint) {
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE `odd.name` (k INT)")), QString());
  ASSERT_EQ(scratch->Exec(QStringLiteral("INSERT INTO `odd.name` VALUES (7), (8)")), QString());
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TRIGGER orders_bi BEFORE INSERT ON orders FOR "
                                         "EACH ROW SET NEW.note = NEW.note")),
            QString());
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  TTreeList *list = w->tlObjects();
  auto node = [list](const QString &text) { return list->FindNodeByText(text); };
  ASSERT_TRUE(node(QStringLiteral("odd.name")));
  list->ClearSelectionOfNodes();
  for (const char *name : {"orders", "big_orders", "customers"})
    list->SelectNode(node(QLatin1String(name)), true);
  ASSERT_TRUE(F()->QueryBuilderDragOver(list));
  F()->QueryBuilderDragDrop(list, 50, 40);
  ASSERT_EQ(qbwin::BoxCount(F()), 3);
  QRect previous;
  for (const char *name : {"orders", "big_orders", "customers"}) {
    const QRect box = qbwin::BoxBounds(F(), QLatin1String(name));
    EXPECT_EQ(box.top(), 40) << name;
    EXPECT_EQ(box.left(), previous.isNull() ? 50 : previous.left() + previous.width() + 10)
        << name;
    previous = box;
  }
  // A double click adds the chosen object, placed by the builder.
  F()->ClearQuery();
  list->ClearSelectionOfNodes();
  list->SelectNode(node(QStringLiteral("odd.name")), true);
  list->OnNodeDblClick(node(QStringLiteral("odd.name")));
  ASSERT_EQ(qbwin::BoxCount(F()), 1);
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("odd.name"), QStringLiteral("k"), true) ||
              qbwin::CheckColumn(F(), QStringLiteral("`odd.name`"), QStringLiteral("k"), true));
  const QString sql = qbwin::BuilderSQL(F());
  EXPECT_TRUE(sql.contains(QStringLiteral("`odd.name`"))) << sql.toStdString();
  ASSERT_TRUE(Run());
  EXPECT_FALSE(executedError) << executed.toStdString();
  EXPECT_EQ(GridRows(), QStringLiteral("7\n8"));

  // A list that also offers triggers: one in the choice voids the drop.
  F()->ClearQuery();
  QWidget form;
  auto *bars = new TBarManager(&form);
  auto *menu = new TBarPopupMenu(bars);
  TTreeList *other = CreateBuilderObjectList([] {});
  other->setParent(&form);
  TObjectListController triggers(other, menu);
  for (int kind : {2, 28, 60})
    triggers.AddObjectType(kind);
  triggers.SetDatabase(db);
  ASSERT_TRUE(other->FindNodeByText(QStringLiteral("orders_bi")));
  other->SelectNode(other->FindNodeByText(QStringLiteral("customers")), true);
  other->SelectNode(other->FindNodeByText(QStringLiteral("orders_bi")), true);
  F()->QueryBuilderDragDrop(other, 10, 10);
  EXPECT_EQ(qbwin::BoxCount(F()), 0);

  // Another registration of the same server: its objects join by their
  // qualified names (another server's: see the explorer's drops).
  TMyDatabase *second = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  PointAtSandbox(second, server, scratch->Name());
  ASSERT_TRUE(second->Connect());
  triggers.SetDatabase(second);
  other->ClearSelectionOfNodes();
  other->SelectNode(other->FindNodeByText(QStringLiteral("customers")), true);
  DialogAnswers dialogs;
  dialogs.Install();
  F()->QueryBuilderDragDrop(other, 10, 10);
  EXPECT_EQ(qbwin::BoxCount(F()), 1);
  EXPECT_EQ(dialogs.Asked, QStringList());
  triggers.SetDatabase(nullptr);
  second->Disconnect();
}

// Tables and views dragged from the database explorer's tree land on the
// work area as those of the window's own list do; a folder or database
// node in the choice voids the drop.
TEST_F(Builder, TablesDraggedFromTheExplorerJoinTheQuery) {
  TExplorerTree explorer;
  explorer.SetMultiSelect(true);
  auto node = [&](int image, const char *name) {
    TTreeListNode *n = explorer.Add();
    n->SetText(QString::fromLatin1(name));
    SetNodeImage(n, image);
    SetNodeObject(n, TExplorerObject::MakeWithInit(db, image, n->Text()));
    return n;
  };
  TTreeListNode *customers = node(2, "customers");
  TTreeListNode *view = node(28, "big_orders");
  TTreeListNode *database = node(0, "shop");
  // The drag is taken over the work area when the node it starts on can be
  // dropped.
  const struct {
    QList<TTreeListNode *> chosen;
    bool taken;
    QStringList boxes;
  } cases[] = {
      {{customers, view}, true, {"customers", "big_orders"}},
      {{customers, database}, true, {}},
      {{database}, false, {}},
  };
  for (const auto &c : cases) {
    F()->ClearQuery();
    explorer.ClearSelectionOfNodes();
    for (TTreeListNode *n : c.chosen)
      explorer.SelectNode(n, true);
    EXPECT_EQ(F()->QueryBuilderDragOver(&explorer), c.taken);
    F()->QueryBuilderDragDrop(&explorer, 30, 20);
    ASSERT_EQ(qbwin::BoxCount(F()), c.boxes.size());
    for (const QString &box : c.boxes)
      EXPECT_EQ(qbwin::BoxBounds(F(), box).top(), 20) << box.toStdString();
  }
  F()->ClearQuery();
  explorer.ClearSelectionOfNodes();
  explorer.SelectNode(customers, true);
  F()->QueryBuilderDragDrop(&explorer, 30, 20);
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("customers"), QStringLiteral("name"), true));
  ASSERT_TRUE(Run());
  EXPECT_FALSE(executedError) << executed.toStdString();
  EXPECT_EQ(GridRows(), QStringLiteral("Ann\nBo\nCy"));
}

// A table of another database is dragged from the explorer: on the same
// server it joins the query by its qualified name (blanks and backquotes
// quoted) and the query runs; another server's is refused with the warning.
TEST_F(Builder, ATableOfAnotherDatabaseOfTheServerJoinsTheQuery) {
  ScratchDatabase otherDb(server);
  ASSERT_EQ(otherDb.Exec(QStringLiteral("CREATE TABLE `order items` (`item id` INT, `cust``id` "
                                        "INT, `the note` VARCHAR(20))")),
            QString());
  ASSERT_EQ(otherDb.Exec(QStringLiteral("INSERT INTO `order items` VALUES (1, 1, 'se`cond'), "
                                        "(2, 2, 'two'), (3, 2, NULL)")),
            QString());
  TMyDatabase *second = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  PointAtSandbox(second, server, otherDb.Name());
  TMyDatabase *elsewhere = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  PointAtSandbox(elsewhere, server, otherDb.Name());
  elsewhere->SetPort(QString::number(server.Port + 1));
  TExplorerTree explorer;
  auto drop = [&](TManagerDatabase *d, const char *name) {
    explorer.Clear();
    TTreeListNode *n = explorer.Add();
    n->SetText(QString::fromLatin1(name));
    SetNodeImage(n, 2);
    SetNodeObject(n, TExplorerObject::MakeWithInit(d, 2, n->Text()));
    explorer.SelectNode(n, true);
    const bool taken = F()->QueryBuilderDragOver(&explorer);
    F()->QueryBuilderDragDrop(&explorer, 250, 20);
    return taken;
  };
  DialogAnswers dialogs;
  dialogs.Install();
  dialogs.Answers << qMakePair(int(mrOk), false);
  ASSERT_TRUE(drop(elsewhere, "order items"));
  EXPECT_EQ(qbwin::BoxCount(F()), 0);
  EXPECT_EQ(dialogs.Asked, QStringList({"The source database is different from the current "
                                        "database in Query Builder. | OK"}));

  ASSERT_TRUE(drop(db, "customers"));
  ASSERT_TRUE(drop(second, "order items"));
  ASSERT_EQ(qbwin::BoxCount(F()), 2);
  const QString box = otherDb.Name() + QStringLiteral(".order items");
  ASSERT_TRUE(qbwin::Link(F(), QStringLiteral("customers"), QStringLiteral("id"), box,
                          QStringLiteral("cust`id")));
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("customers"), QStringLiteral("name"), true));
  ASSERT_TRUE(qbwin::CheckColumn(F(), box, QStringLiteral("the note"), true));
  const QString sql = qbwin::BuilderSQL(F());
  EXPECT_TRUE(sql.contains(QLatin1Char('`') + otherDb.Name() + QStringLiteral("`.`order items`")))
      << sql.toStdString();
  ASSERT_TRUE(Run());
  EXPECT_FALSE(executedError) << executed.toStdString();
  QStringList rows = GridRows().split(QLatin1Char('\n'));
  rows.sort();
  EXPECT_EQ(rows, QStringList({"Ann\tse`cond", "Bo\tNULL", "Bo\ttwo"}));
}

// Create View: a new view editor of the window's database with the
// builder's query; the command is on exactly while the query is a SELECT
// with a table, however the query came or went. The output names are
// made unique for the view's columns (a union has none).
TEST_F(Builder, CreateViewOpensAViewEditorOnTheQuery) {
  QStringList opened;
  TfmMySQLBuilder::NewViewEditorOpener() = [&](TManagerDatabase *d, const QString &query) {
    EXPECT_EQ(d, db);
    opened << query;
    return true;
  };
  const auto reset = qScopeGuard([] { TfmMySQLBuilder::NewViewEditorOpener() = nullptr; });
  QAction *view = w->Action(QStringLiteral("aCreateView"));
  ASSERT_TRUE(view->isVisible());
  // An empty builder: nothing to make a view of.
  EXPECT_FALSE(view->isEnabled());
  view->trigger();
  EXPECT_TRUE(opened.isEmpty());
  // One table is enough.
  F()->AddTables({QStringLiteral("orders")}, 40, 30);
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("id"), true));
  EXPECT_TRUE(view->isEnabled());
  view->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], F()->SQL().trimmed());
  EXPECT_TRUE(opened[0].contains(QStringLiteral("`orders`.`id`"))) << opened[0].toStdString();
  // Cleared by its command: off again.
  F()->Action(QStringLiteral("aClearQuery"))->trigger();
  EXPECT_FALSE(view->isEnabled());
  // A text typed on the edit page and shown in the builder.
  ASSERT_TRUE(F()->SwitchToPage(1));
  const QString query = QStringLiteral(
      "SELECT orders.id, customers.id, customers.name FROM orders INNER JOIN customers ON "
      "orders.customer_id = customers.id");
  F()->smmEdit()->SetText(query);
  ASSERT_TRUE(F()->SwitchToPage(0));
  EXPECT_TRUE(view->isEnabled());
  EXPECT_EQ(F()->ViewColumnNames(), QStringList({"id", "id1", "name"}));
  // A statement that is not a SELECT: off.
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("UPDATE orders SET note = 'x' WHERE id = 10"));
  ASSERT_TRUE(F()->SwitchToPage(0));
  EXPECT_FALSE(view->isEnabled());

  // A union: no column list (the view takes the first branch's names).
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(
      QStringLiteral("SELECT id FROM orders UNION SELECT id FROM customers"));
  ASSERT_TRUE(F()->SwitchToPage(0));
  EXPECT_EQ(F()->ViewColumnNames(), QStringList());
  // An edited text on the edit page is not what the builder shows.
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT id, id FROM orders"));
  EXPECT_EQ(F()->ViewColumnNames(), QStringList());
}

// The text and the builder follow each other on every change of the page:
// the program's own, the keyboard's on the tab bar and the tab widget's
// Ctrl+Tab, as on a click.
TEST_F(Builder, TheBuilderAndEditPagesKeepInStepOnEveryPageChange) {
  w->show();
  QCoreApplication::processEvents();
  QTabWidget *pages = F()->Pages();
  F()->AddTables({QStringLiteral("orders")}, 40, 30);
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("id"), true));
  // The program shows the edit page: it holds the builder's SQL.
  pages->setCurrentIndex(1);
  EXPECT_EQ(F()->smmEdit()->Text(), qbwin::BuilderSQL(F()));
  EXPECT_FALSE(F()->smmEdit()->Modified());
  // A text typed there reaches the diagram when the keyboard goes back.
  F()->smmEdit()->SetText(QStringLiteral("SELECT o.note FROM orders o"));
  QTabBar *bar = pages->tabBar();
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_Left);
  ASSERT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(qbwin::BoxCount(F()), 1);
  EXPECT_TRUE(qbwin::ColumnChecked(F(), QStringLiteral("o"), QStringLiteral("note")));
  EXPECT_FALSE(qbwin::ColumnChecked(F(), QStringLiteral("o"), QStringLiteral("id")));
  // A change in the diagram reaches the text on Ctrl+Tab.
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("o"), QStringLiteral("total"), true));
  QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(pages->currentIndex(), 1);
  EXPECT_TRUE(F()->smmEdit()->Text().contains(QStringLiteral("`o`.`total`")))
      << F()->smmEdit()->Text().toStdString();
  // A text the builder cannot show: the change is refused, the edit page
  // stays with the text, and the reason is shown.
  F()->smmEdit()->SetText(QStringLiteral("SELECT FROM WHERE"));
  pages->setCurrentIndex(0);
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_EQ(F()->smmEdit()->Text(), QStringLiteral("SELECT FROM WHERE"));
  EXPECT_TRUE(F()->smmEdit()->Modified());
  EXPECT_TRUE(w->mmMessage()->toPlainText().startsWith(
      QStringLiteral("Query Builder can't visualize the query.")))
      << w->mmMessage()->toPlainText().toStdString();
}

// Only the statement is split into pages at its UNIONs: a sub-query that
// holds one is refused with the place of its UNION, and the text stays on
// the edit page whole instead of coming back without its later parts.
TEST_F(Builder, ASubQueryWithAUnionIsRefusedAndKeptWhole) {
  w->show();
  QCoreApplication::processEvents();
  struct TCase {
    const char *Sql;
    const char *Place;
  };
  const TCase cases[] = {
      {"SELECT id FROM customers WHERE id IN (SELECT customer_id FROM orders UNION SELECT 5)",
       "'UNION' at position 70 of line 1"},
      {"SELECT * FROM (SELECT id FROM customers\nUNION ALL SELECT id FROM orders) u",
       "'UNION' at position 1 of line 2"},
      {"SELECT id FROM customers c WHERE EXISTS (SELECT 1 FROM orders UNION SELECT 2)",
       "'UNION' at position 63 of line 1"},
      {"INSERT INTO customers (id, name) SELECT id + 300, name FROM customers UNION SELECT 9, 'x'",
       "'UNION' at position 71 of line 1"},
      // A part in brackets is a page of its own, but not a UNION in brackets,
      // nor a part in brackets sorted both inside and after them.
      {"(SELECT id FROM customers UNION SELECT id FROM orders) UNION SELECT 5",
       "A UNION inside brackets is not supported: 'UNION' at position 27 of line 1"},
      {"SELECT 5 UNION (SELECT id FROM orders ORDER BY id LIMIT 2) ORDER BY 1 DESC",
       "after the brackets of a query that has its own ORDER BY or LIMIT is not supported: "
       "'ORDER' at position 60 of line 1"},
      {"SELECT 5 UNION\n  (SELECT id FROM orders LIMIT 2) LIMIT 1",
       "'LIMIT' at position 35 of line 2"},
      {"(SELECT id FROM customers) c UNION SELECT 5", "'c' at position 28 of line 1"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Sql);
    const QString sql = QString::fromUtf8(c.Sql);
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(sql);
    EXPECT_FALSE(F()->SwitchToPage(0));
    EXPECT_EQ(F()->Pages()->currentIndex(), 1);
    EXPECT_EQ(F()->smmEdit()->Text(), sql);
    const QString message = w->mmMessage()->toPlainText();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Query Builder can't visualize the query.")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.Place))) << message.toStdString();
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-subquery-union")));
  // A UNION of the statement itself still gives a page of its own.
  const QString both = QStringLiteral("SELECT id FROM customers UNION SELECT id FROM orders");
  F()->smmEdit()->SetText(both);
  ASSERT_TRUE(F()->SwitchToPage(0));
  EXPECT_EQ(qbwin::PageNames(F()).size(), 2);
}

// An error shown in the message pane goes when a later command succeeds:
// an explain, a diagram or an SQL file loaded, the query cleared.
TEST_F(Builder, TheMessagePaneForgetsAnOldErrorAfterALaterSuccess) {
  w->show();
  QCoreApplication::processEvents();
  const auto fail = [this] {
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(QStringLiteral("SELECT FROM WHERE"));
    ASSERT_FALSE(F()->SwitchToPage(0));
    ASSERT_TRUE(w->paMessage()->isVisibleTo(w));
    ASSERT_FALSE(w->mmMessage()->toPlainText().isEmpty());
  };
  const auto forgotten = [this](const char *what) {
    EXPECT_FALSE(w->mmMessage()->toPlainText().contains(QStringLiteral("visualize")))
        << what << ": " << w->mmMessage()->toPlainText().toStdString();
    EXPECT_FALSE(w->paMessage()->isVisibleTo(w)) << what;
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A diagram to load, and an SQL file.
  F()->AddTables({QStringLiteral("orders")}, 40, 30);
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("id"), true));
  const QString diagram = dir.filePath(QStringLiteral("q.vqb"));
  ASSERT_TRUE(F()->SaveDiagram(diagram));
  const QString sqlFile = dir.filePath(QStringLiteral("q.sql"));
  {
    QFile f(sqlFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SELECT id FROM customers");
  }
  F()->OnChooseDiagramFile = [&](bool) { return diagram; };
  F()->OnChooseSQLFile = [&](bool) { return sqlFile; };

  fail();
  F()->smmEdit()->SetText(QStringLiteral("SELECT id FROM orders"));
  w->Action(QStringLiteral("aExplainQuery"))->trigger();
  forgotten("explain");

  fail();
  F()->smmEdit()->SetText(QStringLiteral("SELECT id FROM orders"));
  ASSERT_TRUE(F()->SwitchToPage(0));
  forgotten("the text mended and shown in the builder");

  fail();
  F()->Action(QStringLiteral("aLoadDiagram"))->trigger();
  forgotten("a diagram loaded");

  fail();
  F()->Action(QStringLiteral("aLoadSQL"))->trigger();
  forgotten("an SQL file loaded");
  EXPECT_EQ(F()->smmEdit()->Text(), QStringLiteral("SELECT id FROM customers"));

  fail();
  F()->Action(QStringLiteral("aClearQuery"))->trigger();
  forgotten("cleared");

  // A load that fails says so.
  F()->OnChooseDiagramFile = [&](bool) { return dir.filePath(QStringLiteral("none.vqb")); };
  F()->Action(QStringLiteral("aLoadDiagram"))->trigger();
  EXPECT_TRUE(w->mmMessage()->toPlainText().contains(QStringLiteral("could not be read")))
      << w->mmMessage()->toPlainText().toStdString();
}

// Ctrl+L and Ctrl+S typed in the SQL on the edit page load and save it (the
// builder's Load Query and Save Query hold the keys the editor's own Load
// and Save also show).
TEST_F(Builder, CtrlLAndCtrlSInTheEditPageLoadAndSaveTheSql) {
  const TQueryFiles files("SELECT id FROM customers");
  ASSERT_TRUE(files.Written);
  const QString &in = files.In, &out = files.Out;
  F()->OnChooseSQLFile = [&](bool save) { return save ? out : in; };
  w->show();
  F()->Pages()->setCurrentIndex(1);
  QApplication::setActiveWindow(w);
  F()->smmEdit()->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClick(F()->smmEdit(), Qt::Key_L, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(F()->smmEdit()->Text().toStdString(), "SELECT id FROM customers");
  F()->smmEdit()->SetText(QStringLiteral("SELECT name FROM customers"));
  QTest::keyClick(F()->smmEdit(), Qt::Key_S, Qt::ControlModifier);
  QCoreApplication::processEvents();
  QFile saved(out);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // With or without a byte order mark, as the editor's encoding setting says.
  QByteArray text = saved.readAll();
  if (text.startsWith("\xEF\xBB\xBF"))
    text.remove(0, 3);
  EXPECT_EQ(text.trimmed().toStdString(), "SELECT name FROM customers");
}

TEST_F(Builder, TheResultsExportCommandsHandTheQueryToTheWizards) {
  const TDataFrameWizards saved = DataFrameWizards();
  QString exportedSql, exportedFile, scriptSql;
  DataFrameWizards().ShowDataExportWizard = [&](TManagerDatabase *, const QString &,
                                                const QString &sql, const QString &file) {
    exportedSql = sql;
    exportedFile = file;
  };
  DataFrameWizards().ShowExportSQLScriptWizard = [&](TManagerDatabase *, const QString &,
                                                     const QString &sql, int) { scriptSql = sql; };
  QAction *exportData = F()->Action(QStringLiteral("aExportData"));
  QAction *exportScript = F()->Action(QStringLiteral("aExportAsInsert"));
  EXPECT_FALSE(exportData->isEnabled());
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT id, total FROM orders WHERE total > 100"));
  ASSERT_TRUE(Run());
  ASSERT_TRUE(exportData->isEnabled());
  EXPECT_TRUE(exportScript->isEnabled());
  DialogAnswers dialogs;
  dialogs.Install();
  exportData->trigger();
  EXPECT_TRUE(exportedSql.contains(QStringLiteral("total > 100"))) << exportedSql.toStdString();
  EXPECT_EQ(exportedFile, QStringLiteral("Query_Result"));
  exportScript->trigger();
  EXPECT_TRUE(scriptSql.contains(QStringLiteral("total > 100"))) << scriptSql.toStdString();
  // A statement without rows leaves nothing to export.
  F()->smmEdit()->SetText(QStringLiteral("UPDATE orders SET note = 'x' WHERE id = 10"));
  F()->SetActivePage(TQueryBuilderFrame::bapEdit);
  ASSERT_TRUE(Run());
  EXPECT_FALSE(exportData->isEnabled());
  DataFrameWizards() = saved;
}

// Margins wider than the sheet (the print setup takes up to 1000 mm) leave
// nothing to print on: the preview says so, and so does Print, without a
// print dialog; the preview showed "Page 1 of 0" and Print printed nothing,
// without a word.
TEST_F(Builder, MarginsWiderThanTheSheetAreToldAndNothingPrints) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  w->PrintOptions()->LeftMargin = 150;
  w->PrintOptions()->RightMargin = 100;
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("diagram.pdf"));
  int pages = -1;
  const QStringList seen =
      PrintPreviewInto(w->Action(QStringLiteral("aPrintPreview")), target, &pages);
  const QString told = QStringLiteral("The margins leave no printable area on the sheet.");
  EXPECT_EQ(seen, QStringList({told, told}));
  EXPECT_EQ(pages, 0);
  EXPECT_FALSE(QFileInfo::exists(target));
}

// Print in the diagram's preview, into a PDF file chosen in the print
// dialog: the file holds every page of the diagram, not the last alone.
TEST_F(Builder, ThePreviewPrintsEveryPageIntoTheFileChosen) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  F()->AddTables({QStringLiteral("customers")}, 20, 3500);
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("diagram.pdf"));
  int pages = 0;
  const QStringList seen =
      PrintPreviewInto(w->Action(QStringLiteral("aPrintPreview")), target, &pages);
  EXPECT_TRUE(seen.isEmpty()) << seen.join(u',').toStdString();
  ASSERT_GE(pages, 4);
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {target});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))))
      << infoText.toStdString();
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(printed.contains(QStringLiteral("orders"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("customers"))) << printed.toStdString();
}

// Print in the preview into a file on a disk that takes only part of it
// says so, naming the file, and the file printed before stays whole, with
// nothing beside it. The pages went straight into the printer's own file,
// whose failed writes it does not tell: the old file was cut to what fitted
// and the print ended as if done.
TEST_F(Builder, APrintIntoAFileTheDiskDoesNotTakeSaysSoAndKeepsTheOldFile) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  F()->AddTables({QStringLiteral("customers")}, 20, 3500);
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("diagram.pdf"));
  QAction *printPreview = w->Action(QStringLiteral("aPrintPreview"));
  ASSERT_EQ(PrintPreviewInto(printPreview, target), QStringList());
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  ASSERT_GT(before.size(), 4096);
  QStringList seen;
  {
    TFileSizeLimit full(4096);
    seen = PrintPreviewInto(printPreview, target);
  }
  ASSERT_EQ(seen.size(), 1) << seen.join(u',').toStdString();
  EXPECT_TRUE(seen[0].startsWith(QStringLiteral("Cannot write the file %1: ").arg(target)))
      << seen[0].toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("diagram.pdf")});
  // With room on the disk the next print writes the file whole again.
  QFile::remove(target);
  EXPECT_EQ(PrintPreviewInto(printPreview, target), QStringList());
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  EXPECT_TRUE(
      QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("customers")));
}

// The pages chosen in the print dialog are the ones printed, the one shown
// when the dialog says so; every page was printed whatever it said. The
// print setup's own choice holds for the next print.
TEST_F(Builder, ThePreviewPrintsThePagesChosenInThePrintDialog) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  F()->AddTables({QStringLiteral("customers")}, 20, 3500);
  w->PrintOptions()->BotColText = QStringLiteral("Sheet #PAGE of #PCOUNT");
  QTemporaryDir dir;
  struct Case {
    const char *range;
    int from, to;
    QList<int> printed;
  } cases[] = {
      {"printRange", 2, 3, {2, 3}}, {"printCurrentPage", 0, 0, {3}}, {"printAll", 0, 0, {}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.range);
    const QString target = dir.filePath(QLatin1String(c.range) + QStringLiteral(".pdf"));
    int pages = 0;
    QStringList seen;
    SetDialogRunHook([&](QDialog *dialog) {
      if (auto *preview = qobject_cast<TfmBaseQBPrintPreview *>(dialog)) {
        QTimer::singleShot(0, preview, [&, preview] {
          pages = preview->GetPageCount();
          preview->findChild<QToolButton *>(QStringLiteral("bNext"))->click();
          preview->findChild<QToolButton *>(QStringLiteral("bNext"))->click();
          preview->findChild<QToolButton *>(QStringLiteral("bPrint"))->click();
          preview->reject();
        });
      } else if (auto *choose = qobject_cast<QPrintDialog *>(dialog)) {
        QTimer::singleShot(0, choose, [&, choose] {
          auto *printers = choose->findChild<QComboBox *>(QStringLiteral("printers"));
          auto *name = choose->findChild<QLineEdit *>(QStringLiteral("filename"));
          auto *range = choose->findChild<QRadioButton *>(QLatin1String(c.range));
          if (!printers || !name || !range) {
            seen << QStringLiteral("a print dialog without its printer list or range");
            choose->reject();
            return;
          }
          printers->setCurrentIndex(printers->count() - 1);
          name->setText(target);
          range->click();
          if (c.from > 0) {
            choose->findChild<QSpinBox *>(QStringLiteral("from"))->setValue(c.from);
            choose->findChild<QSpinBox *>(QStringLiteral("to"))->setValue(c.to);
          }
          choose->accept();
        });
      } else {
        seen << QString::fromLatin1(dialog->metaObject()->className());
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
      }
    });
    const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
    w->Action(QStringLiteral("aPrintPreview"))->trigger();
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u',').toStdString();
    ASSERT_GE(pages, 4);
    QList<int> expected = c.printed;
    if (expected.isEmpty())
      for (int p = 1; p <= pages; ++p)
        expected << p;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QList<int> sheets;
    const QRegularExpression sheet(QStringLiteral("Sheet (\\d+) of %1").arg(pages));
    for (auto m = sheet.globalMatch(printed); m.hasNext();)
      sheets << m.next().captured(1).toInt();
    EXPECT_EQ(sheets, expected) << printed.toStdString();
  }
  EXPECT_TRUE(w->PrintOptions()->PrintAllPages);
}

// The preview's page box: a page typed into it is the page shown (Enter
// leaves the preview open), and the next and previous buttons set it,
// passing over the empty pages when the options say so.
TEST_F(Builder, ThePreviewsPageBoxShowsThePageTypedAndFollowsTheButtons) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  F()->AddTables({QStringLiteral("customers")}, 20, 3500);
  struct Case {
    bool skip;
    bool nextIsSecondBox; // else page 2
  } cases[] = {{false, false}, {true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.skip ? "empty pages skipped" : "every page");
    w->PrintOptions()->SkipEmptyPages = c.skip;
    QStringList seen;
    int count = 0, second = 0;
    SetDialogRunHook([&](QDialog *dialog) {
      auto *preview = qobject_cast<TfmBaseQBPrintPreview *>(dialog);
      if (!preview) {
        seen << QString::fromLatin1(dialog->metaObject()->className());
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
        return;
      }
      QTimer::singleShot(0, preview, [&, preview] {
        const auto close = qScopeGuard([preview] { preview->reject(); });
        auto *page = preview->findChild<QSpinBox *>(QStringLiteral("sPage"));
        auto *next = preview->findChild<QToolButton *>(QStringLiteral("bNext"));
        auto *prev = preview->findChild<QToolButton *>(QStringLiteral("bPrev"));
        if (!page || !next || !prev) {
          seen << QStringLiteral("no page box with its buttons");
          return;
        }
        count = preview->GetPageCount();
        const int internal = preview->Layout().Internal.height();
        second = internal > 0 ? 1 + 3500 / internal : 0;
        seen << QStringLiteral("box %1, 1 to %2, hint %3")
                    .arg(page->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                    .arg(page->maximum() == count ? QStringLiteral("the last page")
                                                  : QString::number(page->maximum()))
                    .arg(page->toolTip());
        const auto shown = [&] {
          return QStringLiteral("box %1, page %2, %3")
              .arg(page->value())
              .arg(preview->CurrentPage())
              .arg(preview->PageLabel()->text());
        };
        const auto type = [&](int number) {
          QLineEdit *edit = page->findChild<QLineEdit *>();
          page->setFocus();
          edit->selectAll();
          QTest::keyClicks(edit, QString::number(number));
          QTest::keyClick(edit, Qt::Key_Return);
        };
        type(second);
        seen << shown()
             << (preview->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        type(1);
        next->click();
        seen << shown();
        prev->click();
        seen << shown();
      });
    });
    const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
    w->Action(QStringLiteral("aPrintPreview"))->trigger();
    ASSERT_GE(count, 4);
    ASSERT_GT(second, 2);
    const int after = c.nextIsSecondBox ? second : 2;
    const auto page = [&](int n) {
      return QStringLiteral("box %1, page %1, Page %1 of %2").arg(n).arg(count);
    };
    EXPECT_EQ(
        seen.join(u'\n').toStdString(),
        QStringList({QStringLiteral("box enabled, 1 to the last page, hint Preview page number"),
                     page(second), QStringLiteral("open"), page(after), page(1)})
            .join(u'\n')
            .toStdString());
  }
  w->PrintOptions()->SkipEmptyPages = false;
}

// The print button prints all pages; Print page in its menu prints only
// the page shown: its print dialog starts from that page.
TEST_F(Builder, PrintPageInThePrintButtonsMenuPrintsOnlyThePageShown) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  F()->AddTables({QStringLiteral("customers")}, 20, 3500);
  w->PrintOptions()->BotColText = QStringLiteral("Sheet #PAGE of #PCOUNT");
  QTemporaryDir dir;
  struct Case {
    const char *command;
    bool onlyShown;
    const char *range; // the dialog's choice as it opens
  } cases[] = {{"aPrintPage", true, "printCurrentPage"}, {"aPrint", false, "printAll"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    const QString target = dir.filePath(QLatin1String(c.command) + QStringLiteral(".pdf"));
    int pages = 0, shown = 0;
    QStringList seen;
    SetDialogRunHook([&](QDialog *dialog) {
      if (auto *preview = qobject_cast<TfmBaseQBPrintPreview *>(dialog)) {
        QTimer::singleShot(0, preview, [&, preview] {
          const auto close = qScopeGuard([preview] { preview->reject(); });
          pages = preview->GetPageCount();
          auto *page = preview->findChild<QSpinBox *>(QStringLiteral("sPage"));
          auto *print = preview->findChild<QToolButton *>(QStringLiteral("bPrint"));
          QAction *command = nullptr;
          if (print && print->menu())
            for (QAction *a : print->menu()->actions())
              if (a->objectName() == QLatin1String("aPrintPage"))
                command = a;
          if (!page || !print || !command || print->defaultAction()->text() != "Print all" ||
              command->text() != "Print page") {
            seen << QStringLiteral("no Print all button with Print page in its menu");
            return;
          }
          page->setValue(3);
          shown = preview->CurrentPage();
          if (c.onlyShown)
            command->trigger();
          else
            print->click();
        });
      } else if (auto *choose = qobject_cast<QPrintDialog *>(dialog)) {
        QTimer::singleShot(0, choose, [&, choose] {
          auto *printers = choose->findChild<QComboBox *>(QStringLiteral("printers"));
          auto *name = choose->findChild<QLineEdit *>(QStringLiteral("filename"));
          auto *range = choose->findChild<QRadioButton *>(QLatin1String(c.range));
          if (!printers || !name || !range) {
            seen << QStringLiteral("a print dialog without its printer list or range");
            choose->reject();
            return;
          }
          // The pages the dialog starts from, which are printed as they stand.
          if (!range->isChecked())
            seen << QStringLiteral("the dialog starts from other pages");
          printers->setCurrentIndex(printers->count() - 1);
          name->setText(target);
          choose->accept();
        });
      } else {
        seen << QString::fromLatin1(dialog->metaObject()->className());
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
      }
    });
    const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
    w->Action(QStringLiteral("aPrintPreview"))->trigger();
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u',').toStdString();
    ASSERT_GE(pages, 4);
    EXPECT_EQ(shown, 3);
    QList<int> expected;
    for (int p = 1; p <= pages; ++p)
      if (!c.onlyShown || p == 3)
        expected << p;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QList<int> sheets;
    const QRegularExpression sheet(QStringLiteral("Sheet (\\d+) of %1").arg(pages));
    for (auto m = sheet.globalMatch(printed); m.hasNext();)
      sheets << m.next().captured(1).toInt();
    EXPECT_EQ(sheets, expected) << printed.toStdString();
  }
}

// A header and a footer of several lines print every line, one below the
// other, each at the alignment of its text: the header's right-aligned
// lines end at one edge, the footer's left-aligned ones start at one.
TEST_F(Builder, ThePreviewPrintsEveryLineOfHeaderAndFooter) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  TQBPrintOptions *options = w->PrintOptions();
  options->TopColText = QStringLiteral("HeaderFirst\nHeaderSecondLonger");
  options->TopColAlign = Qt::AlignRight;
  options->BotColText = QStringLiteral("FooterFirstLonger\r\nFooterPage#PAGE");
  options->BotColAlign = Qt::AlignLeft;
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("lines.pdf"));
  const QStringList seen = PrintPreviewInto(w->Action(QStringLiteral("aPrintPreview")), target);
  EXPECT_TRUE(seen.isEmpty()) << seen.join(u',').toStdString();
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), target, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  // Each word where it printed: its left, top and right edges.
  QHash<QString, QRectF> words;
  const QRegularExpression word(
      QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                     "yMax=\"([\\d.]+)\">([^<]*)</word>"));
  for (auto m = word.globalMatch(printed); m.hasNext();) {
    const auto found = m.next();
    words.insert(found.captured(5),
                 QRectF(QPointF(found.captured(1).toDouble(), found.captured(2).toDouble()),
                        QPointF(found.captured(3).toDouble(), found.captured(4).toDouble())));
  }
  for (const char *name :
       {"HeaderFirst", "HeaderSecondLonger", "FooterFirstLonger", "FooterPage1", "orders"})
    ASSERT_TRUE(words.contains(QLatin1String(name))) << name << "\n" << printed.toStdString();
  const QRectF h1 = words[QStringLiteral("HeaderFirst")],
               h2 = words[QStringLiteral("HeaderSecondLonger")];
  const QRectF f1 = words[QStringLiteral("FooterFirstLonger")],
               f2 = words[QStringLiteral("FooterPage1")];
  const QRectF box = words[QStringLiteral("orders")];
  // The page's frame, as it printed: the rows of the page (at 72 dpi, the
  // unit of the words' places) that are dark across most of its width.
  const QString picture = dir.filePath(QStringLiteral("lines"));
  QProcess render;
  render.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                QStringLiteral("-singlefile"), target, picture});
  ASSERT_TRUE(render.waitForFinished(30000));
  const QImage page(picture + QStringLiteral(".pgm"));
  ASSERT_FALSE(page.isNull());
  if (const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR"); !shots.isEmpty())
    page.save(QDir(shots).filePath(QStringLiteral("query-builder-printed-lines.png")));
  QList<int> frameRows;
  for (int y = 0; y < page.height(); ++y) {
    int dark = 0;
    for (int x = 0; x < page.width(); ++x)
      dark += qGray(page.pixel(x, y)) < 128;
    if (dark > page.width() / 2)
      frameRows << y;
  }
  ASSERT_GE(frameRows.size(), 2);
  // The header's lines above the frame, the footer's below it, none on it.
  EXPECT_LT(h1.bottom(), h2.top() + 1);
  EXPECT_LT(h2.bottom(), frameRows.first());
  EXPECT_GT(box.top(), frameRows.first());
  EXPECT_GT(f1.top(), frameRows.last());
  EXPECT_NEAR(h1.right(), h2.right(), 1.0);
  EXPECT_GT(h1.left(), h2.left() + 10);
  EXPECT_LT(f1.bottom(), f2.top() + 1);
  EXPECT_NEAR(f1.left(), f2.left(), 1.0);
  EXPECT_GT(f1.right(), f2.right() + 10);
}

// The preview prints on the program's printer when it has one (the one
// the print setup chose), and leaves it at its own resolution for the
// prints that follow.
TEST_F(Builder, ThePreviewPrintsOnTheProgramsPrinterAndLeavesItAsItWas) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("program.pdf"));
  QPrinter program(QPrinter::HighResolution);
  program.setOutputFormat(QPrinter::PdfFormat);
  program.setOutputFileName(target);
  const int resolution = program.resolution();
  QBPrintHooks().Printer = [&] { return &program; };
  const auto unbind = qScopeGuard([] { QBPrintHooks().Printer = nullptr; });
  QStringList seen;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *preview = qobject_cast<TfmBaseQBPrintPreview *>(dialog)) {
      QTimer::singleShot(0, preview, [&, preview] {
        if (auto *print = preview->findChild<QToolButton *>(QStringLiteral("bPrint")))
          print->click();
        preview->reject();
      });
    } else if (auto *choose = qobject_cast<QPrintDialog *>(dialog)) {
      seen << (choose->printer() == &program ? QStringLiteral("the program's printer")
                                             : QStringLiteral("another printer"));
      // The file typed in: the one the printer held was not chosen for the
      // diagram, and the dialog offers one named after it instead.
      QTimer::singleShot(0, choose, [choose, &target] {
        if (auto *name = choose->findChild<QLineEdit *>(QStringLiteral("filename")))
          name->setText(target);
        choose->accept();
      });
    } else {
      seen << QString::fromLatin1(dialog->metaObject()->className());
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
    }
  });
  const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  w->Action(QStringLiteral("aPrintPreview"))->trigger();
  EXPECT_EQ(seen, QStringList({QStringLiteral("the program's printer")}));
  EXPECT_GT(QFileInfo(target).size(), 0);
  EXPECT_EQ(program.resolution(), resolution);
}

// The preview opens maximized with the page at half its size, so that a
// whole page shows; the zoom box sizes the page anew.
TEST_F(Builder, ThePreviewShowsTheWholePageAndZooms) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  QStringList seen;
  SetDialogRunHook([&](QDialog *dialog) {
    QTimer::singleShot(0, dialog, [&, dialog] {
      auto *preview = qobject_cast<TfmBaseQBPrintPreview *>(dialog);
      auto *view = dialog->findChild<QLabel *>(QStringLiteral("pbPage"));
      auto *zoom = dialog->findChild<QSpinBox *>(QStringLiteral("sZoom"));
      if (!preview || !view || !zoom) {
        seen << QStringLiteral("no preview with a zoom");
        dialog->reject();
        return;
      }
      const QSize page = preview->GetPageSize();
      seen << QStringLiteral("maximized %1").arg(bool(dialog->windowState() & Qt::WindowMaximized));
      for (int percent : {-1, 100, 25}) {
        if (percent > 0)
          zoom->setValue(percent);
        const double factor = zoom->value() / 100.0;
        seen << QStringLiteral("%1%: %2")
                    .arg(zoom->value())
                    .arg(view->pixmap().size() == (page * factor) ? QStringLiteral("page at zoom")
                                                                  : QStringLiteral("other size"));
      }
      dialog->reject();
    });
  });
  const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  w->Action(QStringLiteral("aPrintPreview"))->trigger();
  EXPECT_EQ(seen, QStringList({QStringLiteral("maximized 1"), QStringLiteral("50%: page at zoom"),
                               QStringLiteral("100%: page at zoom"),
                               QStringLiteral("25%: page at zoom")}));
}

// Print setup as the user fills it in: the header and footer lines show
// their hints whole (they were cut to "#PAGE, #PCOUN..."), and what is
// confirmed is what the next preview prints with.
TEST_F(Builder, PrintSetupKeepsWhatIsConfirmedAndShowsItsHintsWhole) {
  QStringList cut;
  SetDialogRunHook([&](QDialog *dialog) {
    QTimer::singleShot(0, dialog, [&, dialog] {
      EXPECT_EQ(dialog->objectName(), QStringLiteral("fmQBPrintOptions"));
      for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        const QRect room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        if (edit->fontMetrics().horizontalAdvance(edit->placeholderText()) > room.width() - 4)
          cut << edit->objectName() + QStringLiteral(": ") + edit->placeholderText();
      }
      cut << ClippedTexts(dialog);
      EXPECT_TRUE(SaveScreenshots(dialog, QStringLiteral("query-builder-print-setup")));
      dialog->findChild<QLineEdit *>(QStringLiteral("edHeader"))
          ->setText(QStringLiteral("Top #PAGE"));
      dialog->findChild<QCheckBox *>(QStringLiteral("cbShowBounds"))->click();
      dialog->findChild<QSpinBox *>(QStringLiteral("seLeftMargin"))->setValue(25);
      dialog->accept();
    });
  });
  const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  const bool bounds = w->PrintOptions()->ShowBounds;
  w->Action(QStringLiteral("aPrintSetup"))->trigger();
  EXPECT_EQ(cut, QStringList());
  EXPECT_EQ(w->PrintOptions()->TopColText, QStringLiteral("Top #PAGE"));
  EXPECT_EQ(w->PrintOptions()->ShowBounds, !bounds);
  EXPECT_EQ(w->PrintOptions()->LeftMargin, 25);
}

// The Print group shows while the result rows are on their print page and
// runs the print preview's own commands there.
TEST_F(Builder, ThePrintGroupTakesTheResultsPrintCommandsOnItsPrintPage) {
  TNavBarGroup *group = w->findChild<TNavBarGroup *>(QStringLiteral("nbgPrint"));
  ASSERT_TRUE(group);
  EXPECT_FALSE(group->Visible());
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT id, total FROM orders ORDER BY id"));
  ASSERT_TRUE(Run());
  TBaseDataFrame *data = F()->DataFrame();
  ASSERT_TRUE(data && data->PrnPreview());
  F()->SetActivePage(TQueryBuilderFrame::bapResult);
  EXPECT_FALSE(group->Visible()) << "the grid page";
  data->Pages()->SetActivePageIndex(2);
  EXPECT_TRUE(group->Visible());
  ASSERT_TRUE(WaitUntil(
      [&] { return data->PrnPreview()->Report().Built() && !data->PrintDataTimer()->isActive(); }));
  const QList<TNavBarItem *> &items = w->PrintItems();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->Action(), data->PrnPreview()->Action(QStringLiteral("aPageSetup")));
  EXPECT_EQ(items[1]->Action(), data->PrnPreview()->Action(QStringLiteral("aPrint")));
  // Loading and saving reports has no counterpart: those items stay hidden.
  EXPECT_TRUE(items[0]->Visible());
  EXPECT_FALSE(items[2]->Visible());
  EXPECT_FALSE(items[3]->Visible());

  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("result.pdf"));
  data->PrnPreview()->PreparePrinter = [&](QPrinter &printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  };
  items[1]->Click();
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(printed.contains(QStringLiteral("total"))) << printed.toStdString();

  data->Pages()->SetActivePageIndex(0);
  EXPECT_FALSE(group->Visible());
  EXPECT_EQ(items[1]->Action(), nullptr);
}

// The caption names the diagram on the builder page and the SQL file on
// the edit page; the navigation groups follow the page.
TEST_F(Builder, TheCaptionNamesTheFileOfThePageShown) {
  QTemporaryDir dir;
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("note"), true);
  const QString diagram = dir.filePath(QStringLiteral("orders.vqb"));
  ASSERT_TRUE(F()->SaveDiagram(diagram));
  EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Query Builder - [") + diagram + "]"))
      << w->windowTitle().toStdString() << " file " << F()->DiagramFileName().toStdString()
      << " page " << int(F()->ActivePage()) << " alias " << db->Alias().toStdString() << " "
      << FormatSQLBuilderCaption(diagram, db->Alias()).toStdString();
  EXPECT_TRUE(w->findChild<QObject *>(QStringLiteral("nbgBuilder")) != nullptr);
  // From the builder page Save SQL writes the builder's query.
  const QString sqlFile = dir.filePath(QStringLiteral("orders.sql"));
  ASSERT_TRUE(F()->SaveSQL(sqlFile));
  QFile saved(sqlFile);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  QTextStream in(&saved);
  const QString savedText = in.readAll();
  EXPECT_TRUE(savedText.contains(QStringLiteral("`note`"))) << savedText.toStdString();
  ASSERT_TRUE(F()->SwitchToPage(1));
  w->FormatCaption();
  EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Query Builder - [") + sqlFile + "]"))
      << w->windowTitle().toStdString();
  F()->smmEdit()->SetText(QString());
  ASSERT_TRUE(F()->LoadSQL(sqlFile));
  EXPECT_TRUE(F()->smmEdit()->Text().contains(QStringLiteral("`note`")));
  EXPECT_TRUE(F()->smmEdit()->Modified());
}

// The print preview of the page's diagram: pages down the work area, empty
// ones passed over when asked, a print run of pages 3 to 10 prints each
// page from 3 up to the last as its own job, footer macros filled in.
TEST_F(Builder, ThePrintPreviewCutsTheDiagramIntoPages) {
  F()->AddTables({QStringLiteral("orders")}, 20, 20);
  F()->AddTables({QStringLiteral("customers")}, 20, 3500);
  TQBPrintOptions options;
  options.LeftMargin = options.RightMargin = options.TopMargin = options.BottomMargin = 0;
  options.BotColText = QStringLiteral("Page #PAGE of #PCOUNT");
  TfmBaseQBPrintPreview preview(F()->ActiveBuilderPage(), &options, w);
  // An A4 page of a PDF printer.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  preview.PreparePreview(printer);
  const TQBPageLayout &layout = preview.Layout();
  ASSERT_EQ(layout.Across, 1);
  const int count = preview.GetPageCount();
  ASSERT_GE(count, 4);
  // The page that holds the top of the second box.
  const int second = 1 + 3500 / layout.Internal.height();
  EXPECT_TRUE(preview.DrawPage(1));
  EXPECT_FALSE(preview.DrawPage(2));
  EXPECT_TRUE(preview.DrawPage(second));
  EXPECT_EQ(preview.NextPage(1), 2);
  options.SkipEmptyPages = true;
  EXPECT_EQ(preview.NextPage(1), second);
  EXPECT_EQ(preview.PrevPage(second), 1);
  options.SkipEmptyPages = false;

  options.PrintAllPages = false;
  options.PageFrom = 3;
  options.PageTo = 10;
  QTemporaryDir dir;
  QStringList files;
  preview.OnStartJob = [&](int page, QPrinter &p) {
    files << dir.filePath(QStringLiteral("page%1.pdf").arg(page));
    p.setOutputFileName(files.last());
  };
  QList<int> expected;
  for (int p = 3; p <= count; ++p)
    expected << p;
  EXPECT_EQ(preview.PrintPage(0, printer), expected);
  ASSERT_EQ(files.size(), expected.size());
  for (const QString &file : files)
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {files.first(), QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(printed.contains(QStringLiteral("Page 3 of %1").arg(count))) << printed.toStdString();

  preview.ShowPage(second);
  EXPECT_EQ(preview.PageLabel()->text(), QStringLiteral("Page %1 of %2").arg(second).arg(count));
  EXPECT_TRUE(SaveScreenshots(&preview, QStringLiteral("query-builder-print-preview")));
  EXPECT_EQ(ClippedTexts(&preview), QStringList());
}

TEST_F(Builder, TheTextGoesBackIntoTheDiagram) {
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral(
      "SELECT o.note, c.name FROM orders o INNER JOIN customers c ON o.customer_id = c.id;"));
  ASSERT_TRUE(F()->SwitchToPage(0));
  ASSERT_EQ(qbwin::BoxCount(F()), 2);
  ASSERT_EQ(qbwin::LinkCount(F()), 1);
  EXPECT_EQ(qbwin::LinkHint(F(), 0), QStringLiteral("o.customer_id=c.id"));
  EXPECT_TRUE(qbwin::ColumnChecked(F(), QStringLiteral("o"), QStringLiteral("note")));
  // Leaving the builder page puts its SQL into the editor.
  qbwin::CheckColumn(F(), QStringLiteral("c"), QStringLiteral("city"), true);
  ASSERT_TRUE(F()->SwitchToPage(1));
  EXPECT_TRUE(F()->smmEdit()->Text().contains(QStringLiteral("`c`.`city`")))
      << F()->smmEdit()->Text().toStdString();

  // A text the builder cannot show keeps the edit page and says why.
  F()->smmEdit()->SetText(QStringLiteral("SELECT o.nothere FROM orders o"));
  EXPECT_FALSE(F()->SwitchToPage(0));
  EXPECT_EQ(F()->ActivePage(), TQueryBuilderFrame::bapEdit);
  EXPECT_TRUE(w->paMessage()->isVisibleTo(w));
  EXPECT_TRUE(w->mmMessage()->toPlainText().startsWith(
      QStringLiteral("Query Builder can't visualize the query.\nParser error: ")))
      << w->mmMessage()->toPlainText().toStdString();
  // The text still runs as it stands.
  F()->smmEdit()->SetText(QStringLiteral("SELECT COUNT(*) FROM orders"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(GridRows(), QStringLiteral("4"));
  F()->smmEdit()->SetText(QStringLiteral("UPDATE orders SET note = 'z' WHERE id = 10"));
  ASSERT_TRUE(Run());
  EXPECT_TRUE(executed.startsWith(QStringLiteral("Query OK, 1 row affected")))
      << executed.toStdString();
}

// With an interface language chosen, a text the builder cannot show is
// told in that language; where the translation's placeholders do not fit
// the token, position and line (moved without their index, or of another
// kind), the program's own words say it with them.
TEST_F(Builder, AParserErrorReadsWhateverTheTranslationDoesWithItsPlaceholders) {
  QTemporaryDir dir;
  TQLanguageSource source;
  InstallLanguageSourceHooks(&source);
  const auto builtIn = qScopeGuard([&] {
    source.SetActiveLanguage(-1);
    ReleaseTranslateResStringHook();
    SetLocalizedStringHook(nullptr);
    SetMessageStringHook(nullptr);
  });
  w->show();
  QTabWidget *pages = F()->Pages();
  const QString english = QStringLiteral("Invalid token ')' at position 39 of line 1.");
  const struct {
    const char *Translation;
    QString Expected;
  } cases[] = {
      {"Zeichen '%0:s' in Zeile %2:d an Stelle %1:d",
       QStringLiteral("Zeichen ')' in Zeile 1 an Stelle 39")},
      {"Ungültiges Zeichen in Zeile %d, Position %d: '%s'", english},
      {"Ungültiges Zeichen '%s' an Position %s", english},
      {"Ungültiges Zeichen '%s'", QStringLiteral("Ungültiges Zeichen ')'")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Translation);
    const QString file = dir.filePath(QStringLiteral("%1.lng").arg(&c - cases));
    QFile lng(file);
    ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
    lng.write("\xEF\xBB\xBF[Message Strings]\r\nSQBInvalidToken=\"");
    lng.write(c.Translation);
    lng.write("\"\r\n");
    lng.close();
    source.SetActiveLanguage(-1);
    source.SetLanguages({QStringLiteral("Probe=") + file});
    source.SetActiveLanguage(0);
    pages->setCurrentIndex(1);
    F()->smmEdit()->SetText(QStringLiteral("select id from customers where id = 1 )"));
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(pages->currentIndex(), 1);
    const QString message = w->mmMessage()->toPlainText();
    EXPECT_EQ(message.section(QLatin1Char('\n'), 1).toStdString(),
              (QStringLiteral("Parser error: ") + c.Expected).toStdString());
  }
}

TEST_F(Builder, WindowsTakeTheSmallestFreeNumber) {
  EXPECT_EQ(w->windowTitle().left(QStringLiteral("Query Builder - [").size()),
            QStringLiteral("Query Builder - ["));
  EXPECT_TRUE(w->windowTitle().contains(db->Alias()));
  auto *second = new TfmMySQLBuilder;
  second->AfterConstruction();
  auto *third = new TfmMySQLBuilder;
  third->AfterConstruction();
  EXPECT_EQ(w->FormSettingsSection(), QStringLiteral("SQLBuilder"));
  EXPECT_EQ(second->FormSettingsSection(), QStringLiteral("SQLBuilder1"));
  EXPECT_EQ(third->FormSettingsSection(), QStringLiteral("SQLBuilder2"));
  second->SetCloseWithoutQuestions(true);
  delete second;
  auto *again = new TfmMySQLBuilder;
  again->AfterConstruction();
  EXPECT_EQ(again->FormSettingsSection(), QStringLiteral("SQLBuilder1"));
  for (TfmMySQLBuilder *x : {third, again}) {
    x->SetCloseWithoutQuestions(true);
    delete x;
  }
}

TEST_F(Builder, TheWindowAsItLooks) {
  F()->AddTables({QStringLiteral("orders"), QStringLiteral("customers")}, 40, 30);
  qbwin::SetBoxLeft(F(), QStringLiteral("customers"), 360);
  qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("id"), true);
  qbwin::CheckColumn(F(), QStringLiteral("customers"), QStringLiteral("name"), true);
  qbwin::Link(F(), QStringLiteral("orders"), QStringLiteral("customer_id"),
              QStringLiteral("customers"), QStringLiteral("id"));
  w->ShowMessagePane(true, QStringLiteral("3 rows returned (1 ms)"), false);
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("query-builder-window")));
  EXPECT_EQ(ClippedTexts(w), QStringList());
  qbwin::ShowTab(F(), 1);
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("query-builder-selection")));
  EXPECT_EQ(ClippedTexts(w), QStringList());
  qbwin::ShowTab(F(), 0);
  qbwin::EditCriterion(F(), 0, 0, QStringLiteral("orders.total"));
  qbwin::EditCriterion(F(), 0, 1, QStringLiteral(">"));
  qbwin::EditCriterion(F(), 0, 2, QStringLiteral("100"));
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("query-builder-criteria")));
  EXPECT_EQ(ClippedTexts(w), QStringList());
}

// Under the Dark theme the builder takes the theme's palette: the criteria
// read on the dark panel. The light palette's navy and black did not.
TEST_F(Builder, TheCriteriaReadUnderTheDarkTheme) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  settings.Appearance()->SetTheme(QStringLiteral("Dark"));
  TSkinController::Instance()->SetSkinName(QStringLiteral("Dark"));
  // A window opened while the theme is in force.
  auto *dark = new TfmMySQLBuilder;
  struct Reset {
    TfmMySQLBuilder *Window;
    ~Reset() {
      Window->SetCloseWithoutQuestions(true);
      delete Window;
      SetAppSettings(nullptr);
      TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
    }
  } reset{dark};
  dark->AfterConstruction();
  dark->resize(1280, 1024);
  dark->SetManagerDatabase(db);
  TQueryBuilderFrame *frame = dark->QueryBuilderFrame();
  qbwin::SetBoxFont(frame);
  frame->AddTables({QStringLiteral("orders")}, 40, 30);
  qbwin::ShowTab(frame, 0);
  qbwin::EditCriterion(frame, 0, 0, QStringLiteral("orders.total"));
  qbwin::EditCriterion(frame, 0, 1, QStringLiteral(">"));
  qbwin::EditCriterion(frame, 0, 2, QStringLiteral("100"));
  dark->show();
  QCoreApplication::processEvents();
  // Down in the panel makes the condition the current row, so that the
  // group's row shows on the panel's own ground.
  QWidget *view = qbwin::CriteriaView(frame);
  view->parentWidget()->setFocus();
  QTest::keyClick(view->parentWidget(), Qt::Key_Down);
  QCoreApplication::processEvents();
  const QImage picture = view->grab().toImage();
  EXPECT_GE(InkContrast(picture, qbwin::CriteriaGroupWord(frame)), 4.5);
  EXPECT_GE(InkContrast(picture, qbwin::CriteriaGroupRest(frame)), 4.5);
  Shoot(dark, QStringLiteral("query-builder-criteria"));
}

TEST_F(Builder, UnionsAndDerivedTablesArePagesOfOneStatement) {
  ASSERT_TRUE(F()->SwitchToPage(1));
  const QString typed = QStringLiteral(
      "SELECT s.customer_id, s.n FROM (SELECT customer_id, COUNT(*) AS n FROM orders GROUP BY "
      "customer_id) s UNION ALL SELECT id, 0 FROM customers WHERE city IS NULL");
  F()->smmEdit()->SetText(typed);
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_EQ(qbwin::PageNames(F()), QStringList({"Query 1", "s", "Query 2 [union all]"}));
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("query-builder-union")));
  EXPECT_EQ(ClippedTexts(w), QStringList());
  ASSERT_TRUE(Run());
  QStringList rows = GridRows().split(QLatin1Char('\n'));
  rows.sort();
  EXPECT_EQ(rows, QStringList({"1\t2", "2\t1", "3\t0", "NULL\t1"}));
}

TEST_F(Builder, EachDatabaseKeepsItsOwnQuery) {
  ScratchDatabase other(server);
  ASSERT_EQ(other.Exec(QStringLiteral("CREATE TABLE parts (id INT PRIMARY KEY, label TEXT)")),
            QString());
  auto *db2 = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  PointAtSandbox(db2, server, other.Name());
  ASSERT_TRUE(db2->Connect());
  DialogAnswers dialogs;
  dialogs.Install();
  // The first database had nothing stored: the builder is empty.
  EXPECT_EQ(qbwin::BoxCount(F()), 0);
  F()->AddTables({QStringLiteral("orders")}, 40, 30);
  qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("total"), true);
  qbwin::SetBoxLeft(F(), QStringLiteral("orders"), 260);
  // Nothing stored for the second one: no question, an empty builder.
  w->SetManagerDatabase(db2);
  EXPECT_EQ(dialogs.Asked, QStringList());
  EXPECT_EQ(qbwin::BoxCount(F()), 0);
  F()->AddTables({QStringLiteral("parts")}, 40, 30);
  // Back to the first: asked, and Yes brings its own query back in place.
  dialogs.Answers = {{mrYes, false}};
  w->SetManagerDatabase(db);
  ASSERT_EQ(dialogs.Asked.size(), 1);
  EXPECT_TRUE(dialogs.Asked[0].startsWith(
      QStringLiteral("Do you wish to restore contents of Query Builder for database '") +
      db->Alias() + QStringLiteral("'?")))
      << dialogs.Asked[0].toStdString();
  ASSERT_EQ(qbwin::BoxCount(F()), 1);
  EXPECT_EQ(qbwin::BoxBounds(F(), QStringLiteral("orders")).left(), 260);
  EXPECT_TRUE(qbwin::ColumnChecked(F(), QStringLiteral("orders"), QStringLiteral("total")));
  // No keeps the builder empty; the second database's query is still its own.
  dialogs.Answers = {{mrNo, false}};
  w->SetManagerDatabase(db2);
  EXPECT_EQ(qbwin::BoxCount(F()), 0);
  dialogs.Answers = {{mrYes, false}};
  w->SetManagerDatabase(db);
  dialogs.Answers = {{mrYes, false}};
  w->SetManagerDatabase(db2);
  EXPECT_EQ(qbwin::BoxCount(F()), 0) << "stored empty after No";
  w->SetManagerDatabase(db);
  db2->Disconnect();
}

TEST_F(Builder, ADiagramFileBringsTheQueryBackInPlace) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("q.vqb"));
  F()->AddTables({QStringLiteral("orders"), QStringLiteral("customers")}, 40, 30);
  qbwin::SetBoxLeft(F(), QStringLiteral("customers"), 420);
  qbwin::Link(F(), QStringLiteral("orders"), QStringLiteral("customer_id"),
              QStringLiteral("customers"), QStringLiteral("id"));
  const QString sql = F()->SQL();
  const int orderRows = qbwin::BoxRows(F(), QStringLiteral("orders"));
  const int customerRows = qbwin::BoxRows(F(), QStringLiteral("customers"));
  ASSERT_EQ(orderRows, 4);
  const QList<QPoint> points = qbwin::LinkPoints(F(), 0);
  int changed = 0;
  F()->OnChangeFilename = [&] { ++changed; };
  ASSERT_TRUE(F()->SaveDiagram(file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));
  F()->ClearQuery();
  ASSERT_TRUE(F()->SwitchToPage(1));
  ASSERT_TRUE(F()->LoadDiagram(file));
  EXPECT_EQ(F()->smmEdit()->Text(), sql);
  ASSERT_TRUE(F()->SwitchToPage(0));
  EXPECT_EQ(qbwin::BoxCount(F()), 2);
  EXPECT_EQ(qbwin::BoxBounds(F(), QStringLiteral("customers")).left(), 420);
  // Each box shows the rows it showed, and the link meets them where it did.
  EXPECT_EQ(qbwin::BoxRows(F(), QStringLiteral("orders")), orderRows);
  EXPECT_EQ(qbwin::BoxRows(F(), QStringLiteral("customers")), customerRows);
  EXPECT_EQ(qbwin::LinkCount(F()), 1);
  EXPECT_EQ(qbwin::LinkPoints(F(), 0), points);
  EXPECT_EQ(changed, 2);
  EXPECT_FALSE(F()->LoadDiagram(dir.filePath(QStringLiteral("missing.vqb"))));
}

// The main window's Show Query Builder and New Query Builder commands call
// the tool-window entry with kind 2: bound, it opens the window of the
// database, and a new one when asked.
TEST_F(Builder, TheQueryBuilderCommandsOpenTheWindow) {
  TMainEntryPoints saved = MainEntryPoints();
  MainEntryPoints() = TMainEntryPoints();
  EXPECT_FALSE(MainEntryPoints().CanOpenToolWindow(2));
  RegisterQueryBuilderWindows();
  ASSERT_TRUE(MainEntryPoints().CanOpenToolWindow(2));
  const int before = int(TfmBaseSQLBuilder::OpenBuilders().size());
  // Show: the window already open on the database comes to the front.
  w->show();
  MainEntryPoints().OpenToolWindow(2, db, false);
  EXPECT_EQ(TfmBaseSQLBuilder::OpenBuilders().size(), before);
  // New: a window of its own, made by the class factory.
  MainEntryPoints().OpenToolWindow(2, db, true);
  QList<TfmBaseSQLBuilder *> open = TfmBaseSQLBuilder::OpenBuilders();
  ASSERT_EQ(open.size(), before + 1);
  TfmBaseSQLBuilder *shown = open.last();
  EXPECT_NE(qobject_cast<TfmMySQLBuilder *>(shown), nullptr);
  EXPECT_EQ(shown->ManagerDatabase(), db);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->FormSettingsSection(), QStringLiteral("SQLBuilder1"));
  for (TfmBaseSQLBuilder *x : TfmBaseSQLBuilder::OpenBuilders())
    if (x != w) {
      x->SetCloseWithoutQuestions(true);
      delete x;
    }
  MainEntryPoints() = saved;
}

// An UPDATE built on the builder page with a condition that still waits for
// its value asks first: the condition is left out, so more rows may change
// than the conditions show. Declined, nothing changes; once the value is
// given nothing is asked.
TEST_F(Builder, AChangeWithAConditionWaitingForItsValueAsksFirst) {
  DialogAnswers dialogs;
  dialogs.Install();
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(
      QStringLiteral("UPDATE orders SET note = 'x' WHERE orders.customer_id = 1"));
  F()->SetActivePage(TQueryBuilderFrame::bapBuilder);
  // A second row with its field and "=" but no value yet.
  qbwin::EditCriterion(F(), 1, 0, QStringLiteral("orders.id"));
  const QString built = qbwin::BuilderSQL(F());
  ASSERT_TRUE(built.contains(QStringLiteral("customer_id"))) << built.toStdString();
  ASSERT_FALSE(built.contains(QStringLiteral("orders.id"))) << built.toStdString();
  auto notes = [this] {
    return ClientQuery(server, scratch->Name(),
                       QStringLiteral("SELECT GROUP_CONCAT(id, '=', IFNULL(note, '-') ORDER BY id) "
                                      "FROM orders"))
        .trimmed();
  };
  const QString before = notes();

  dialogs.Answers = {{mrNo, false}};
  EXPECT_FALSE(F()->RunQuery());
  ASSERT_EQ(dialogs.Asked.size(), 1);
  EXPECT_TRUE(dialogs.Asked.first().startsWith(
      QStringLiteral("A condition has no value yet and is left out of the query.")))
      << dialogs.Asked.first().toStdString();
  EXPECT_EQ(notes(), before);

  // The value given, the row counts and the run asks nothing.
  F()->SetActivePage(TQueryBuilderFrame::bapBuilder);
  qbwin::EditCriterion(F(), 1, 2, QStringLiteral("11"));
  ASSERT_TRUE(qbwin::BuilderSQL(F()).contains(QStringLiteral("11")))
      << qbwin::BuilderSQL(F()).toStdString();
  ASSERT_TRUE(Run());
  EXPECT_FALSE(executedError) << executed.toStdString();
  EXPECT_EQ(dialogs.Asked.size(), 1);
  EXPECT_EQ(notes(), QStringLiteral("10=a,11=x,12=c,13=d"));
}

// DELETE and UPDATE without WHERE ask first; a declined question runs and
// logs nothing. Every statement run goes to the SQL log with its date line,
// terminated, and passwords masked.
TEST_F(Builder, ChangesOfEveryRowAskAndTheLogKeepsWhatRan) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString log = dir.filePath(QStringLiteral("logs/qb.sql"));
  db->setProperty("SQLLog", true);
  db->setProperty("SQLLogFile", log);
  DialogAnswers dialogs;
  dialogs.Install();
  ASSERT_TRUE(F()->SwitchToPage(1));
  auto orders = [this] {
    return ClientQuery(server, scratch->Name(), QStringLiteral("SELECT COUNT(*) FROM orders"))
        .trimmed();
  };

  F()->smmEdit()->SetText(QStringLiteral("DELETE FROM orders"));
  dialogs.Answers = {{mrNo, false}};
  EXPECT_FALSE(F()->RunQuery());
  ASSERT_EQ(dialogs.Asked.size(), 1);
  EXPECT_EQ(dialogs.Asked.first(),
            QStringLiteral("You try to execute the DELETE query without WHERE clause.\n\n"
                           "ALL rows will be DELETED!\n\nDo you really want to execute the "
                           "query? | &Yes,&No"));
  EXPECT_EQ(orders(), QStringLiteral("4"));
  EXPECT_FALSE(QFileInfo::exists(log));

  // UPDATE without WHERE: declined, nothing changes.
  F()->smmEdit()->SetText(QStringLiteral("UPDATE orders SET note = 'all'"));
  dialogs.Answers = {{mrNo, false}};
  EXPECT_FALSE(F()->RunQuery());
  ASSERT_EQ(dialogs.Asked.size(), 2);
  EXPECT_TRUE(dialogs.Asked.last().contains(QStringLiteral("All rows will be UPDATED!")));
  EXPECT_EQ(ClientQuery(server, scratch->Name(),
                        QStringLiteral("SELECT COUNT(*) FROM orders WHERE note = 'all'"))
                .trimmed(),
            QStringLiteral("0"));

  // With a WHERE nothing is asked and the statement runs.
  F()->smmEdit()->SetText(QStringLiteral("DELETE FROM orders WHERE id = 13;"));
  ASSERT_TRUE(Run());
  EXPECT_FALSE(executedError) << executed.toStdString();
  EXPECT_EQ(dialogs.Asked.size(), 2);
  EXPECT_EQ(orders(), QStringLiteral("3"));
  // Yes runs the statement the question was about.
  F()->smmEdit()->SetText(QStringLiteral("DELETE FROM orders"));
  dialogs.Answers = {{mrYes, false}};
  ASSERT_TRUE(Run());
  EXPECT_EQ(dialogs.Asked.size(), 3);
  EXPECT_EQ(orders(), QStringLiteral("0"));

  // A password never reaches the log (the statement itself fails: no such
  // account).
  const QString account =
      QStringLiteral("qb_nobody_%1").arg(QCoreApplication::applicationPid());
  F()->smmEdit()->SetText(
      QStringLiteral("SET PASSWORD FOR '%1'@'localhost' = PASSWORD('s3cretWord')").arg(account));
  ASSERT_TRUE(Run());
  EXPECT_TRUE(executedError);

  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A new log is UTF-16 with its byte-order mark (the database's default).
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
  QStringDecoder decode(QStringDecoder::Utf16LE);
  const QString text = decode(bytes.mid(2));
  EXPECT_EQ(text.count(QStringLiteral("/*------ ")), 3) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral(" --------*/\r\n\r\nDELETE FROM orders WHERE id = 13;")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\r\nDELETE FROM orders;"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("orders SET note = 'all'")));
  EXPECT_TRUE(text.contains(account)) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("s3cretWord"))) << text.toStdString();
  EXPECT_EQ(QFileInfo(log).permissions() &
                (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                 QFileDevice::WriteOther),
            QFileDevice::Permissions());
}

// The result page's transaction: the other session sees a change only once
// it is committed; a rollback drops it; the ticked box switches the commit
// question off; closing with an open transaction asks Commit, Rollback or
// Cancel, and Cancel keeps the window.
TEST_F(Builder, CommitAndRollbackAsAnotherSessionSeesThem) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  struct Reset {
    ~Reset() { SetAppSettings(nullptr); }
  } reset;
  ASSERT_EQ(scratch->Exec(QStringLiteral("ALTER TABLE orders ENGINE=InnoDB")), QString());
  db->setProperty("UseTransactions", true);
  db->setProperty("AutoCommit", false);
  DialogAnswers dialogs;
  dialogs.Install();
  auto note = [this] {
    return ClientQuery(server, scratch->Name(),
                       QStringLiteral("SELECT note FROM orders WHERE id = 10"))
        .trimmed();
  };
  ASSERT_TRUE(F()->SwitchToPage(1));
  QAction *commit = F()->Action(QStringLiteral("aCommitTransaction"));
  EXPECT_FALSE(commit->isEnabled());

  F()->smmEdit()->SetText(QStringLiteral("UPDATE orders SET note = 'x' WHERE id = 10"));
  ASSERT_TRUE(Run());
  ASSERT_FALSE(executedError) << executed.toStdString();
  EXPECT_EQ(note(), QStringLiteral("a"));
  EXPECT_TRUE(commit->isEnabled());
  EXPECT_TRUE(F()->Action(QStringLiteral("aRollbackTransaction"))->isEnabled());
  // No to the question keeps the transaction; Yes with the box ticked
  // commits and asks no more.
  dialogs.Answers = {{mrNo, false}, {mrYes, true}};
  commit->trigger();
  EXPECT_EQ(note(), QStringLiteral("a"));
  commit->trigger();
  EXPECT_EQ(dialogs.Asked,
            QStringList({"Commit transaction? | &Yes,&No", "Commit transaction? | &Yes,&No"}));
  EXPECT_EQ(note(), QStringLiteral("x"));
  EXPECT_FALSE(commit->isEnabled());
  EXPECT_FALSE(settings.Confirmations()->TranConfirmations() & AppOptionTypes::etcTranCommit);
  EXPECT_TRUE(settings.Confirmations()->TranConfirmations() & AppOptionTypes::etcTranRollback);

  F()->smmEdit()->SetText(QStringLiteral("UPDATE orders SET note = 'y' WHERE id = 10"));
  ASSERT_TRUE(Run());
  dialogs.Asked.clear();
  dialogs.Answers = {{mrYes, false}};
  F()->Action(QStringLiteral("aRollbackTransaction"))->trigger();
  EXPECT_EQ(dialogs.Asked, QStringList({"Rollback transaction? | &Yes,&No"}));
  EXPECT_EQ(note(), QStringLiteral("x"));

  // Commit without a question now.
  F()->smmEdit()->SetText(QStringLiteral("UPDATE orders SET note = 'z' WHERE id = 10"));
  ASSERT_TRUE(Run());
  dialogs.Asked.clear();
  commit->trigger();
  EXPECT_EQ(dialogs.Asked, QStringList());
  EXPECT_EQ(note(), QStringLiteral("z"));

  // Closing with an open transaction: Cancel keeps the window and the
  // transaction, Rollback closes it and drops the change.
  F()->smmEdit()->SetText(QStringLiteral("UPDATE orders SET note = 'w' WHERE id = 10"));
  ASSERT_TRUE(Run());
  w->show();
  dialogs.Answers = {{mrCustomFirst + 2, false}, {mrCustomFirst + 1, false}};
  EXPECT_FALSE(w->close());
  ASSERT_EQ(dialogs.Asked.size(), 1);
  EXPECT_TRUE(dialogs.Asked.first().endsWith(
      QStringLiteral("Commit transaction? | &Commit,&Rollback,Cancel")))
      << dialogs.Asked.first().toStdString();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(commit->isEnabled());
  EXPECT_TRUE(w->close());
  EXPECT_EQ(dialogs.Asked.size(), 2);
  EXPECT_EQ(note(), QStringLiteral("z"));
}

// The selection tab against the server: an aggregate chosen in the grid
// groups the other column, and the query runs as the client runs it.
TEST_F(Builder, AnAggregateFromTheSelectionTabRunsAsTheClientRunsIt) {
  F()->AddTables({QStringLiteral("orders"), QStringLiteral("customers")}, 40, 30);
  ASSERT_TRUE(qbwin::Link(F(), QStringLiteral("orders"), QStringLiteral("customer_id"),
                          QStringLiteral("customers"), QStringLiteral("id")));
  qbwin::ShowTab(F(), 1);
  EXPECT_EQ(qbwin::SelectionRows(F()), QStringList({" |  |  | "}));
  qbwin::EditSelection(F(), 0, 1, QStringLiteral("customers.name"));
  qbwin::EditSelection(F(), 1, 1, QStringLiteral("orders.total"));
  EXPECT_TRUE(qbwin::ColumnChecked(F(), QStringLiteral("customers"), QStringLiteral("name")));
  qbwin::EditSelection(F(), 1, 3, QStringLiteral("SUM"));
  qbwin::EditSelection(F(), 1, 2, QStringLiteral("spent"));
  EXPECT_EQ(qbwin::SelectionRows(F()),
            QStringList({"customers.name | name |  | Yes", "orders.total | spent | SUM | ",
                         " |  |  | "}));
  const QString sql = qbwin::BuilderSQL(F());
  EXPECT_TRUE(sql.contains(QStringLiteral("GROUP BY"))) << sql.toStdString();
  ASSERT_TRUE(Run());
  EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
  const QString ordered = sql + QStringLiteral(" ORDER BY 1");
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(ordered);
  ASSERT_TRUE(Run());
  const QString client = ClientQuery(server, scratch->Name(), ordered).trimmed();
  EXPECT_EQ(GridRows(), client);
  EXPECT_EQ(client, QStringLiteral("Ann\t200.50\nBo\t9.99"));
}

// Explain Query shows the server's plan of the builder's query on the Plan
// page, one row per row of the client's EXPLAIN, and logs the text; a text
// the server refuses says why and leaves the page hidden.
// The plan page's splitter is kept per database and window: a closed one
// stays closed with its reopen width; a stored width past the limit opens
// at a third of it.
TEST_F(Builder, ThePlanSplitterComesBackForItsDatabase) {
  F()->AddTables({QStringLiteral("orders")}, 40, 30);
  ASSERT_TRUE(F()->ExplainQuery());
  ASSERT_TRUE(F()->tlPlan()->Count() > 0);
  F()->tlPlan()->SetFocusedNode(F()->tlPlan()->Items(0));
  // The chosen plan row, one value per line.
  EXPECT_EQ(F()->tlPlanParams()->topLevelItemCount(), F()->tlPlan()->ColumnCount());
  F()->spPlanHor()->setSizes({800, 0});
  F()->spPlanVert()->setSizes({500, 150});
  const QString key = QLatin1Char('\\') + SQLBuilderContentsKey(kind->GetDBFormsKey(),
                                                                   db->Alias(), w->QBNumber());
  w->SetCloseWithoutQuestions(true);
  delete w;
  w = nullptr;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("HorSplitPosition")), 0x8000 + 200);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("VertSplitPosition")), 150);
    reg.WriteInteger(QStringLiteral("HorSplitPosition"), 1500);
    reg.WriteInteger(QStringLiteral("VertSplitPosition"), 0x8000 + 120);
  }
  w = new TfmMySQLBuilder;
  w->AfterConstruction();
  w->resize(1280, 1024);
  w->SetManagerDatabase(db);
  EXPECT_EQ(F()->spPlanHor()->sizes().value(1), 400);
  // The plan list stays closed, opening at its stored height.
  EXPECT_EQ(F()->spPlanVert()->sizes().value(1), 0);
  w->SetCloseWithoutQuestions(true);
  delete w;
  w = nullptr;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, false));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("VertSplitPosition")), 0x8000 + 120);
}

// The diagram of a join's plan on the server: one block with a node per
// table of the client's EXPLAIN; a click on a node chooses its row; hidden
// columns stay hidden at the next plan; Export Plan hands the rows over.
TEST_F(Builder, ThePlanDiagramShowsTheJoinAndFollowsTheList) {
  ASSERT_EQ(scratch->Exec(QStringLiteral(
                "CREATE TABLE a_table_with_a_name_too_long_for_its_node (id INT PRIMARY KEY)")),
            QString());
  ASSERT_TRUE(F()->SwitchToPage(1));
  const QString sql = QStringLiteral(
      "SELECT o.id, c.name FROM orders o JOIN customers c ON c.id = o.customer_id "
      "JOIN (SELECT customer_id, COUNT(*) n FROM orders GROUP BY customer_id) d "
      "ON d.customer_id = c.id JOIN a_table_with_a_name_too_long_for_its_node l ON l.id = o.id");
  F()->smmEdit()->SetText(sql);
  ASSERT_TRUE(F()->ExplainQuery()) << executed.toStdString();
  const QStringList client = ClientQuery(server, scratch->Name(), QStringLiteral("EXPLAIN ") + sql)
                                 .trimmed()
                                 .split(QLatin1Char('\n'));
  TPlanTree *diagram = F()->ptPlan();
  TTreeList *list = F()->tlPlan();
  ASSERT_EQ(list->Count(), client.size());
  // Every row has one node, with the row's table and access type.
  QList<TPlanRow> rows;
  for (int i = 0; i < client.size(); ++i) {
    const QStringList cells = client[i].split(QLatin1Char('\t'));
    rows.append({cells.value(0), cells.value(1), cells.value(2), cells.value(3), cells.value(9)});
  }
  const QList<TPlanShapeNode> expected = PlanShape(rows);
  ASSERT_EQ(diagram->NodeCount(), expected.size());
  for (int i = 0; i < diagram->NodeCount(); ++i) {
    TPlanNode *node = diagram->Nodes(i);
    EXPECT_EQ(node->Caption(), expected[i].Caption);
    EXPECT_EQ(node->Data().toInt(), expected[i].Row);
    int parent = -1;
    for (int j = 0; j < diagram->NodeCount(); ++j)
      if (diagram->Nodes(j) == node->Parent())
        parent = j;
    EXPECT_EQ(parent, expected[i].Parent);
  }
  QStringList tables;
  for (int i = 0; i < diagram->NodeCount(); ++i)
    if (diagram->Nodes(i)->Count() == 0)
      tables << diagram->Nodes(i)->Caption().section(QLatin1Char('\r'), 0, 0);
  tables.sort();
  EXPECT_TRUE(tables.contains(QStringLiteral("o")) && tables.contains(QStringLiteral("c")) &&
              tables.contains(QStringLiteral("l")))
      << tables.join(QLatin1Char(',')).toStdString();
  // The blocks stand in column 0, their tables in column 1, one per line.
  TPlanNode *root = diagram->Items(0);
  EXPECT_EQ(root->Column(), 0);
  for (int i = 0; i < root->Count(); ++i)
    EXPECT_EQ(QPoint(root->Items(i)->Column(), root->Items(i)->Line()), QPoint(1, i));

  // A click on the last table's node chooses its row in the list and shows
  // its values.
  F()->Pages()->setCurrentWidget(F()->tsPlan());
  w->show();
  TPlanNode *last = root->Items(root->Count() - 1);
  const QPoint at =
      QPoint(last->Left() + 4, last->Top() + 4) -
      QPoint(diagram->horizontalScrollBar()->value(), diagram->verticalScrollBar()->value());
  QMouseEvent press(QEvent::MouseButtonPress, at, diagram->viewport()->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, diagram->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(diagram->viewport(), &press);
  QCoreApplication::sendEvent(diagram->viewport(), &release);
  ASSERT_EQ(diagram->Selected(), last);
  ASSERT_TRUE(list->FocusedNode());
  EXPECT_EQ(list->FocusedNode()->Index(), last->Data().toInt());
  ASSERT_GT(F()->tlPlanParams()->topLevelItemCount(), 2);
  EXPECT_EQ(F()->tlPlanParams()->topLevelItem(2)->text(1), list->FocusedNode()->Texts(2));
  // Choosing a row in the list selects its node.
  list->SetFocusedNode(list->Items(0));
  EXPECT_EQ(diagram->Selected()->Data().toInt(), 0);
  EXPECT_TRUE(diagram->Selected()->Count() == 0);

  // Visible Columns: a hidden column stays hidden for the next plan.
  QMenu *columns = F()->pmPlan()->findChild<QMenu *>(QStringLiteral("bsiVisiblePlanColumns"));
  QMenu *bands = F()->pmPlan()->findChild<QMenu *>(QStringLiteral("bsiVisiblePlanBands"));
  ASSERT_TRUE(columns && bands);
  EXPECT_TRUE(bands->menuAction()->isVisible());
  EXPECT_FALSE(bands->menuAction()->isEnabled());
  EXPECT_FALSE(bands->menuAction()->statusTip().isEmpty());
  Q_EMIT columns->aboutToShow();
  ASSERT_EQ(columns->actions().size(), client.value(0).split(QLatin1Char('\t')).size());
  EXPECT_EQ(columns->actions().value(4)->text(), QStringLiteral("possible_keys"));
  columns->actions().value(4)->toggle();
  EXPECT_FALSE(list->Columns(4)->Visible());
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("query-builder-plan-diagram")));
  ASSERT_TRUE(F()->SwitchToPage(1));
  ASSERT_TRUE(F()->ExplainQuery());
  EXPECT_FALSE(list->Columns(4)->Visible());
  EXPECT_TRUE(list->Columns(3)->Visible());

  // Export Plan: the plan's rows under the name "plan"; without a wizard
  // the command is disabled.
  auto saved = TQueryBuilderFrame::ExportPlanHook();
  QAction *exportPlan = F()->pmPlan()->findChild<QAction *>(QStringLiteral("bbExportPlan"));
  ASSERT_TRUE(exportPlan);
  TQueryBuilderFrame::ExportPlanHook() = nullptr;
  Q_EMIT F()->pmPlan()->aboutToShow();
  EXPECT_FALSE(exportPlan->isEnabled());
  QString name;
  TTreeList *handed = nullptr;
  TManagerDatabase *handedDb = nullptr;
  TQueryBuilderFrame::ExportPlanHook() = [&](TManagerDatabase *d, TTreeList *l, const QString &n) {
    handedDb = d;
    handed = l;
    name = n;
  };
  Q_EMIT F()->pmPlan()->aboutToShow();
  ASSERT_TRUE(exportPlan->isEnabled());
  exportPlan->trigger();
  EXPECT_EQ(handed, list);
  EXPECT_EQ(handedDb, db);
  EXPECT_EQ(name, QStringLiteral("plan"));
  TQueryBuilderFrame::ExportPlanHook() = saved;
}

TEST_F(Builder, ExplainQueryShowsTheServersPlan) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString log = dir.filePath(QStringLiteral("qb.sql"));
  db->setProperty("SQLLog", true);
  db->setProperty("SQLLogIsUnicode", false);
  db->setProperty("SQLLogFile", log);
  F()->AddTables({QStringLiteral("orders"), QStringLiteral("customers")}, 40, 30);
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("id"), true));
  ASSERT_TRUE(qbwin::Link(F(), QStringLiteral("orders"), QStringLiteral("customer_id"),
                          QStringLiteral("customers"), QStringLiteral("id")));
  const QString sql = qbwin::BuilderSQL(F());
  QAction *explain = w->Action(QStringLiteral("aExplainQuery"));
  ASSERT_TRUE(explain);
  ASSERT_TRUE(explain->isEnabled());
  explain->trigger();
  ASSERT_TRUE(F()->Pages()->isTabVisible(3));
  EXPECT_EQ(F()->Pages()->currentWidget(), F()->tsPlan());
  const QStringList client =
      ClientQuery(server, scratch->Name(), QStringLiteral("EXPLAIN ") + sql)
          .trimmed()
          .split(QLatin1Char('\n'));
  ASSERT_EQ(F()->tlPlan()->Count(), client.size()) << sql.toStdString();
  QStringList tables;
  for (int i = 0; i < F()->tlPlan()->Count(); ++i)
    tables << F()->tlPlan()->Items(i)->Texts(2);
  tables.sort();
  EXPECT_EQ(tables, QStringList({"customers", "orders"}));
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("query-builder-plan")));
  EXPECT_EQ(ClippedTexts(w), QStringList());
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(sql.trimmed() + QLatin1Char(';')));

  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT nothere FROM orders"));
  EXPECT_FALSE(F()->ExplainQuery());
  EXPECT_FALSE(F()->Pages()->isTabVisible(3));
  EXPECT_TRUE(executedError);
  EXPECT_TRUE(executed.startsWith(QStringLiteral("Error on getting execution plan:\n")) &&
              executed.contains(QStringLiteral("nothere")))
      << executed.toStdString();
}

// Explain Query on Execution in the Execute button's drop-down keeps the
// query builder option; with it on, a run of a query that returns rows
// shows the server's plan on the Plan page beside the rows.
TEST_F(Builder, ExplainQueryOnExecutionShowsThePlanOfTheRun) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  struct Reset {
    ~Reset() { SetAppSettings(nullptr); }
  } reset;
  static_cast<TBaseForm *>(w)->RefreshOptions();
  TBarPopupMenu *run = w->pmRun();
  ASSERT_NE(run, nullptr);
  QAction *execute = w->Action(QStringLiteral("aRunQuery"));
  auto *button = qobject_cast<QToolButton *>(w->ToolBar()->ToolBar()->widgetForAction(execute));
  ASSERT_NE(button, nullptr);
  run->RebuildMenu();
  EXPECT_EQ(button->menu(), run->Menu());
  QAction *explainOnExec = nullptr;
  for (QAction *a : run->Menu()->actions())
    if (a->objectName() == QStringLiteral("bbExplainOnExec"))
      explainOnExec = a;
  ASSERT_NE(explainOnExec, nullptr);
  EXPECT_EQ(explainOnExec->text(), QStringLiteral("Explain Query on Execution"));
  EXPECT_EQ(explainOnExec->toolTip(), QStringLiteral("Show Execution Plan on Query Execution"));
  ASSERT_TRUE(explainOnExec->isCheckable());
  EXPECT_FALSE(explainOnExec->isChecked());
  // The option set elsewhere (the Options dialog) reaches the button.
  settings.QueryBuilder()->SetExplainQuery(true);
  static_cast<TBaseForm *>(w)->RefreshOptions();
  EXPECT_TRUE(explainOnExec->isChecked());
  explainOnExec->trigger();
  EXPECT_FALSE(settings.QueryBuilder()->ExplainQuery());

  F()->AddTables({QStringLiteral("orders")}, 40, 30);
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("id"), true));
  const QString built = qbwin::BuilderSQL(F());
  const struct {
    bool on;
    const char *sql; // empty: the builder's query
    bool plan;
  } cases[] = {
      {false, "", false},
      {true, "", true},
      {true, "UPDATE orders SET note = 'b' WHERE id = 11", false},
      {true, "SELECT id FROM orders WHERE total > 100", true},
  };
  for (const auto &c : cases) {
    // The builder's query runs as long as the edit page has not replaced it.
    const QString sql = *c.sql ? QString::fromLatin1(c.sql) : built;
    if (explainOnExec->isChecked() != c.on)
      explainOnExec->trigger();
    EXPECT_EQ(settings.QueryBuilder()->ExplainQuery(), c.on);
    // A plan of an earlier run does not count.
    F()->Pages()->setTabVisible(3, false);
    if (*c.sql) {
      ASSERT_TRUE(F()->SwitchToPage(1));
      F()->smmEdit()->SetText(sql);
    } else {
      ASSERT_TRUE(F()->SwitchToPage(0));
    }
    ASSERT_TRUE(execute->isEnabled()) << sql.toStdString();
    executed.clear();
    execute->trigger();
    ASSERT_TRUE(WaitUntil([this] { return !executed.isEmpty(); })) << sql.toStdString();
    EXPECT_FALSE(executedError) << executed.toStdString();
    EXPECT_EQ(F()->Pages()->isTabVisible(3), c.plan) << sql.toStdString();
    if (!c.plan)
      continue;
    // The rows come on their page; the plan waits beside them.
    EXPECT_EQ(F()->Pages()->currentWidget(), F()->tsResult()) << sql.toStdString();
    const QStringList client =
        ClientQuery(server, scratch->Name(), QStringLiteral("EXPLAIN ") + sql)
            .trimmed()
            .split(QLatin1Char('\n'));
    ASSERT_EQ(F()->tlPlan()->Count(), client.size()) << sql.toStdString();
    EXPECT_EQ(F()->tlPlan()->Items(0)->Texts(2), QStringLiteral("orders"));
  }
  EXPECT_EQ(
      ClientQuery(server, scratch->Name(), QStringLiteral("SELECT note FROM orders WHERE id = 11"))
          .trimmed(),
      QStringLiteral("b"));
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("query-builder-explain-on-run")));
  if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty()) {
    w->show();
    run->Menu()->popup(w->mapToGlobal(QPoint(10, 40)));
    QCoreApplication::processEvents();
    run->Menu()->grab().save(QDir(dir).filePath(QStringLiteral("query-builder-run-menu.png")));
    run->Menu()->hide();
  }
}

// The criteria tab against the server: a condition typed into the grid
// filters the rows as the client's WHERE does.
TEST_F(Builder, AConditionFromTheCriteriaTabFiltersAsTheClientDoes) {
  F()->AddTables({QStringLiteral("orders")}, 40, 30);
  ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("orders"), QStringLiteral("id"), true));
  qbwin::ShowTab(F(), 0);
  qbwin::EditCriterion(F(), 0, 0, QStringLiteral("orders.total"));
  qbwin::EditCriterion(F(), 0, 1, QStringLiteral(">="));
  qbwin::EditCriterion(F(), 0, 2, QStringLiteral("50"));
  const QString sql = qbwin::BuilderSQL(F());
  ASSERT_TRUE(Run());
  EXPECT_FALSE(executedError) << executed.toStdString();
  EXPECT_EQ(executed.left(16), QStringLiteral("3 rows returned ")) << sql.toStdString();
  const QString ordered = sql + QStringLiteral(" ORDER BY 1");
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(ordered);
  ASSERT_TRUE(Run());
  EXPECT_EQ(GridRows(), ClientQuery(server, scratch->Name(), ordered).trimmed());
  EXPECT_EQ(GridRows(), QStringLiteral("10\n11\n13"));
}

// The modal dialog: it opens with the given SELECT in the builder (a text
// the builder cannot show on the edit page), lists the database's objects;
// Cancel after a change asks "Save changes?" and Yes returns the new text;
// Cancel without a change asks nothing and keeps the caller's text.
// The dialog's Load and Save Query buttons work on the edit page (Load
// switches to it from the builder page first); the object list's order and
// shape come back in the next dialog.
TEST_F(Builder, TheModalDialogLoadsAndSavesQueriesAndKeepsItsListSettings) {
  const TQueryFiles files("SELECT note FROM orders WHERE id > 10");
  ASSERT_TRUE(files.Written);
  const QString &in = files.In, &out = files.Out;
  struct Seen {
    int PageBefore = -1, PageAfter = -1;
    bool LoadEnabled = false;
    QList<bool> Running;
    QString Loaded;
    QStringList Buttons;
    int Order = -1;
    bool Tree = false;
  } seen;
  auto run = [&](QDialog *dialog, std::function<void(TfmBaseModalSQLBuilder *)> act) {
    if (qobject_cast<TMessageForm *>(dialog)) {
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrNo); }, Qt::QueuedConnection);
      return;
    }
    auto *builder = qobject_cast<TfmBaseModalSQLBuilder *>(dialog);
    ASSERT_TRUE(builder);
    seen.Order = int(builder->ObjectListController()->SortOrder());
    seen.Tree = builder->ObjectListController()->ListAsTree();
    act(builder);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  };
  SetDialogRunHook([&](QDialog *d) {
    run(d, [&](TfmBaseModalSQLBuilder *builder) {
      TQueryBuilderFrame *frame = builder->QueryBuilderFrame();
      for (const char *name : {"bClearQuery", "bRunQuery", "bLoadQuery", "bSaveQuery"})
        if (auto *b = builder->findChild<QToolButton *>(QLatin1String(name));
            b && b->isVisibleTo(builder) && b->size() == QSize(24, 24))
          seen.Buttons << b->toolTip();
      frame->OnChooseSQLFile = [&](bool save) { return save ? out : in; };
      seen.PageBefore = int(frame->ActivePage());
      // Offered on the builder page too.
      seen.LoadEnabled =
          builder->findChild<QToolButton *>(QStringLiteral("bLoadQuery"))->isEnabled();
      builder->ButtonClick(QStringLiteral("bLoadQuery"));
      seen.PageAfter = int(frame->ActivePage());
      seen.Loaded = frame->smmEdit()->Text();
      frame->smmEdit()->SetText(QStringLiteral("SELECT id FROM customers"));
      builder->ButtonClick(QStringLiteral("bSaveQuery"));
      // While a query runs only Cancel is offered; Cancel stops it.
      auto *run = builder->findChild<QToolButton *>(QStringLiteral("bRunQuery"));
      auto *cancel = builder->findChild<QToolButton *>(QStringLiteral("bCancel"));
      seen.Running << run->isEnabled() << cancel->isEnabled();
      const QString sleep = QStringLiteral("SELECT SLEEP(20) AS qb_dialog_%1")
                                .arg(QCoreApplication::applicationPid());
      frame->smmEdit()->SetText(sleep);
      builder->ButtonClick(QStringLiteral("bRunQuery"));
      // Cancel once the server runs it.
      const QString running =
          QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                         "'%1%' AND INFO NOT LIKE '%PROCESSLIST%'")
              .arg(sleep);
      if (WaitUntil(
              [&] {
                return ClientQuery(server, QString(), running).trimmed() == QLatin1String("1");
              },
              10000)) {
        seen.Running << run->isEnabled() << cancel->isEnabled()
                     << builder->tlObjects()->isEnabled();
        cancel->click();
        WaitUntil([&] { return !frame->IsExecuting(); }, 15000);
      } else {
        seen.Running << false << false << false;
      }
      seen.Running << run->isEnabled() << cancel->isEnabled() << builder->tlObjects()->isEnabled();
      builder->ObjectListController()->SetSortOrder(soByTypeName);
      builder->ObjectListController()->SetListAsTree(true);
    });
  });
  db->setProperty("AsyncQueryExecution", true);
  QString sql = QStringLiteral("SELECT id FROM orders");
  EXPECT_FALSE(ExecuteModalSQLBuilder(db, sql));
  EXPECT_EQ(seen.Running, QList<bool>({true, false, false, true, false, true, false, true}))
      << seen.Running.size();
  EXPECT_EQ(seen.Buttons,
            QStringList({"Clear query", "Execute query", "Load query", "Save query"}));
  EXPECT_EQ(seen.PageBefore, int(TQueryBuilderFrame::bapBuilder));
  EXPECT_TRUE(seen.LoadEnabled);
  EXPECT_EQ(seen.PageAfter, int(TQueryBuilderFrame::bapEdit));
  EXPECT_EQ(seen.Loaded, QStringLiteral("SELECT note FROM orders WHERE id > 10"));
  // The first dialog starts with the MySQL order, by name, as a list.
  EXPECT_EQ(seen.Order, int(soByName));
  EXPECT_FALSE(seen.Tree);
  {
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), QStringLiteral("SELECT id FROM customers"));
  }
  // The next dialog comes back with the order and shape of the last one.
  SetDialogRunHook([&](QDialog *d) {
    run(d, [&](TfmBaseModalSQLBuilder *builder) {
      builder->ObjectListController()->SetSortOrder(soByName);
      builder->ObjectListController()->SetListAsTree(false);
    });
  });
  EXPECT_FALSE(ExecuteModalSQLBuilder(db, sql));
  EXPECT_EQ(seen.Order, int(soByTypeName));
  EXPECT_TRUE(seen.Tree);
  SetDialogRunHook(nullptr);
}

// A procedure box's parameter dialog opens once the click that asked for it
// has ended, and not at all when the box went in between.
TEST_F(Builder, AProcedureParameterIsAskedForAfterTheClick) {
  QStringList opened;
  SetDialogRunHook([&](QDialog *d) {
    opened << QString::fromLatin1(d->metaObject()->className());
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrCancel); }, Qt::QueuedConnection);
  });
  ASSERT_TRUE(qbwin::AddProcBox(F(), QStringLiteral("p"), {QStringLiteral("n")}));
  EXPECT_TRUE(qbwin::RequestParameter(F(), QStringLiteral("p"), QStringLiteral("n")));
  EXPECT_EQ(opened, QStringList());
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, QStringList({"TfmSQLBuilderProcParam"}));

  opened.clear();
  EXPECT_TRUE(qbwin::RequestParameter(F(), QStringLiteral("p"), QStringLiteral("n")));
  F()->ClearQuery();
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, QStringList());
  SetDialogRunHook(nullptr);
}

// A long query: Cancel is offered while it runs (in the toolbar and the
// navigation bar), the database stays, closing asks first and No keeps the
// window; Cancel stops it on the server with the cancel message.
TEST_F(Builder, ARunningQueryIsCancelledWithItsMessage) {
  db->setProperty("AsyncQueryExecution", true);
  QStringList asked;
  SetDialogRunHook([&](QDialog *d) {
    if (auto *form = qobject_cast<TMessageForm *>(d))
      asked << form->Model().Message;
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrNo); }, Qt::QueuedConnection);
  });
  QAction *cancel = w->Action(QStringLiteral("aCancelExecution"));
  ASSERT_TRUE(cancel);
  EXPECT_FALSE(cancel->isEnabled());
  // Cancel stands right after Run on the toolbar and after Execute in the
  // navigation bar.
  TBarItemLinks *links = w->bmBar1()->ItemLinks();
  QStringList toolbar;
  for (int i = 0; i < links->Count(); ++i)
    toolbar << links->Items(i)->Item()->objectName();
  const int run = toolbar.indexOf(QStringLiteral("bbRunQuery"));
  ASSERT_GE(run, 0) << toolbar.join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(toolbar.value(run + 1), QStringLiteral("bbCancel"))
      << toolbar.join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(toolbar.count(QStringLiteral("bbCancel")), 1);
  QStringList general;
  for (int i = 0; i < w->ngGeneral()->LinkCount(); ++i)
    general << w->ngGeneral()->Links(i)->Item()->objectName();
  const int execute = general.indexOf(QStringLiteral("nbiRunQueryngGeneral"));
  ASSERT_GE(execute, 0) << general.join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(general.value(execute + 1), QStringLiteral("nbiCancel"));
  ASSERT_TRUE(F()->SwitchToPage(1));
  const QString sleep =
      QStringLiteral("SELECT SLEEP(30) AS qb_cancel_%1").arg(QCoreApplication::applicationPid());
  F()->smmEdit()->SetText(sleep);
  executed.clear();
  ASSERT_TRUE(F()->RunQuery());
  ASSERT_TRUE(F()->DataFrame() && F()->DataFrame()->IsAsyncExec());
  ASSERT_TRUE(WaitUntil([&] { return F()->DataFrame()->Executing(); }));
  EXPECT_TRUE(cancel->isEnabled());
  TNavBarItem *item = w->findChild<TNavBarItem *>(QStringLiteral("nbiCancel"));
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->Visible());
  // Neither another database nor a close while it runs, unless the user
  // agrees to cancel.
  w->SetManagerDatabase(nullptr);
  EXPECT_EQ(w->ManagerDatabase(), db);
  EXPECT_FALSE(w->close());
  EXPECT_EQ(asked, QStringList({"Cancel execution?"}));
  EXPECT_TRUE(F()->IsExecuting());
  const QString running =
      QStringLiteral(
          "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%1%' AND INFO NOT "
          "LIKE '%PROCESSLIST%'")
          .arg(sleep);
  // The run's thread may reach the server a moment after the frame began
  // executing.
  EXPECT_TRUE(WaitUntil(
      [&] { return ClientQuery(server, QString(), running).trimmed() == QStringLiteral("1"); }));
  cancel->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !F()->IsExecuting() && !executed.isEmpty(); }, 15000));
  EXPECT_TRUE(executedError);
  EXPECT_TRUE(executed.endsWith(QStringLiteral("Query execution was canceled by user request.")))
      << executed.toStdString();
  // The server lists a killed statement until its session has finished it.
  EXPECT_TRUE(WaitUntil(
      [&] { return ClientQuery(server, QString(), running).trimmed() == QStringLiteral("0"); }));
  EXPECT_FALSE(cancel->isEnabled());
  EXPECT_FALSE(item->Visible());
  SetDialogRunHook(nullptr);
}

// A statement that goes on after its KILL (a procedure whose handler takes
// the interruption): closing the window after Yes to the question keeps the
// window and says why, each time, while the statement runs on.
TEST_F(Builder, ClosingWhileTheStatementCannotBeStoppedSaysWhyTheWindowStaysOpen) {
  db->setProperty("AsyncQueryExecution", true);
  ASSERT_EQ(
      scratch->Exec(QStringLiteral("CREATE PROCEDURE stubborn() BEGIN DECLARE i INT DEFAULT 0; "
                                   "DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END; "
                                   "WHILE i < 80 DO DO SLEEP(0.5); SET i = i + 1; END WHILE; END")),
      QString());
  QStringList asked;
  SetDialogRunHook([&](QDialog *d) {
    auto *form = qobject_cast<TMessageForm *>(d);
    if (!form)
      return;
    asked << form->Model().Message;
    if (const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
        !dir.isEmpty() && form->Model().Message.startsWith(QStringLiteral("The running")))
      d->grab().save(dir + QStringLiteral("/qb-statement-not-stopped.png"));
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrYes); }, Qt::QueuedConnection);
  });
  const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  w->show();
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("CALL stubborn()"));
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
    asked.clear();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(asked, QStringList({QStringLiteral("Cancel execution?"), why}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(F()->IsExecuting());
    EXPECT_EQ(ClientQuery(server, QString(), session).trimmed(), id);
  }
  // Its session ended, the statement is over and the window closes.
  ClientQuery(server, QString(), QStringLiteral("KILL %1").arg(id));
  ASSERT_TRUE(WaitUntil([this] { return !F()->IsExecuting(); }, 20000));
  asked.clear();
  EXPECT_TRUE(w->close());
}

// A box's columns come from exactly the table named, whatever its name
// holds: a backquote, "#", "," and blanks, a dot at its end, or a database
// before it; a table named like the start of another name is not taken.
TEST_F(Builder, EachBoxTakesTheColumnsOfExactlyItsTable) {
  for (const char *sql : {"CREATE TABLE `odd``#, name` (w INT)", "CREATE TABLE `odd` (other INT)",
                          "CREATE TABLE `ends.` (z INT)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  TTreeList *list = w->tlObjects();
  const QString quotedDb = QLatin1Char('`') + scratch->Name() + QLatin1Char('`');
  const struct {
    QString Name; // as the list shows it, or as given to the frame
    bool FromList;
    QStringList Boxes; // the names the box may carry
    QString Column;
  } cases[] = {
      {QStringLiteral("odd`#, name"),
       true,
       {QStringLiteral("odd`#, name"), QStringLiteral("`odd``#, name`")},
       QStringLiteral("w")},
      {QStringLiteral("odd"),
       true,
       {QStringLiteral("odd"), QStringLiteral("`odd`")},
       QStringLiteral("other")},
      {QStringLiteral("ends."),
       true,
       {QStringLiteral("ends."), QStringLiteral("`ends.`")},
       QStringLiteral("z")},
      {scratch->Name() + QStringLiteral(".orders"),
       false,
       {scratch->Name() + QStringLiteral(".orders"), quotedDb + QStringLiteral(".`orders`")},
       QStringLiteral("total")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    F()->ClearQuery();
    if (c.FromList) {
      TTreeListNode *node = list->FindNodeByText(c.Name);
      ASSERT_TRUE(node);
      list->ClearSelectionOfNodes();
      list->SelectNode(node, true);
      F()->QueryBuilderDragDrop(list, 20, 20);
    } else {
      F()->AddTables({c.Name}, 20, 20);
    }
    ASSERT_EQ(qbwin::BoxCount(F()), 1);
    bool found = false;
    for (const QString &box : c.Boxes)
      found = found || qbwin::CheckColumn(F(), box, c.Column, true);
    EXPECT_TRUE(found) << qbwin::BuilderSQL(F()).toStdString();
  }
}

// A close or a change of database that comes while the rows just read are
// being handed to the grid is refused: the window, its frame and the rows
// stay; once that step is over the window closes.
TEST_F(Builder, ClosingWhileAResultHasJustOpenedKeepsTheWindow) {
  factory.DataFrame.Register<TAfterOpenHookFrame>();
  const auto unhook = qScopeGuard([] { TAfterOpenHookFrame::Hook() = nullptr; });
  DialogAnswers dialogs;
  dialogs.Install();
  w->show();
  ASSERT_TRUE(F()->SwitchToPage(1));
  for (const bool async : {false, true}) {
    SCOPED_TRACE(async ? "async" : "sync");
    db->setProperty("AsyncQueryExecution", async);
    F()->smmEdit()->SetText(QStringLiteral("SELECT id FROM orders ORDER BY id"));
    int calls = 0;
    bool justOpened = false, closed = true;
    TBaseDataFrame *during = nullptr;
    TManagerDatabase *database = nullptr;
    TAfterOpenHookFrame::Hook() = [&](TBaseDataFrame *frame) {
      ++calls;
      during = frame;
      justOpened = F()->ResultJustOpened();
      closed = w->close();
      w->SetManagerDatabase(nullptr);
      database = w->ManagerDatabase();
    };
    ASSERT_TRUE(Run());
    ASSERT_FALSE(executedError) << executed.toStdString();
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(justOpened);
    EXPECT_FALSE(closed);
    EXPECT_EQ(database, db);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(F()->DataFrame(), during);
    EXPECT_FALSE(F()->ResultJustOpened());
    EXPECT_EQ(GridRows(), QStringLiteral("10\n11\n12\n13"));
    EXPECT_EQ(dialogs.Asked, QStringList());
  }
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
}

// A server without views: the object list offers tables only and Create
// View is hidden; with views both come back. Save Data and Export as PHP
// Page work on the result page's rows.
TEST_F(Builder, TheServersCapabilitiesChooseTheObjectsAndCommands) {
  auto listed = [this] {
    QStringList names;
    for (int i = 0; i < w->tlObjects()->Count(); ++i)
      names << w->tlObjects()->Items(i)->Text();
    return names;
  };
  EXPECT_EQ(listed(), QStringList({"big_orders", "customers", "orders"}));
  EXPECT_TRUE(w->Action(QStringLiteral("aCreateView"))->isVisible());
  w->SetManagerDatabase(nullptr);
  w->SetSupportedFeatures(std::make_shared<TMySQLSupportedFeatures>(40100));
  w->SetManagerDatabase(db);
  EXPECT_EQ(listed(), QStringList({"customers", "orders"}));
  EXPECT_FALSE(w->Action(QStringLiteral("aCreateView"))->isVisible());
  w->SetManagerDatabase(nullptr);
  w->SetSupportedFeatures(nullptr);
  w->SetManagerDatabase(db);
  EXPECT_EQ(listed(), QStringList({"big_orders", "customers", "orders"}));
  EXPECT_TRUE(w->Action(QStringLiteral("aCreateView"))->isVisible());

  QAction *php = w->Action(QStringLiteral("aExportAsPHPPage"));
  QAction *save = w->Action(QStringLiteral("aSaveData"));
  ASSERT_TRUE(php && save);
  EXPECT_TRUE(w->findChild<TNavBarItem *>(QStringLiteral("nbiExportAsPHPPage")));
  EXPECT_TRUE(w->findChild<TNavBarItem *>(QStringLiteral("nbiSaveData")));
  auto previous = ExplorerEntryPoints().ShowExportPHPPageWizard;
  QString handed;
  ExplorerEntryPoints().ShowExportPHPPageWizard = [&](const QString &sql, const QString &,
                                                      TManagerDatabase *d) {
    if (d == db)
      handed = sql;
  };
  F()->UpdateActions();
  EXPECT_FALSE(php->isEnabled());
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT id FROM orders"));
  ASSERT_TRUE(Run());
  EXPECT_TRUE(php->isEnabled());
  EXPECT_TRUE(save->isEnabled());
  php->trigger();
  EXPECT_EQ(handed, QStringLiteral("SELECT id FROM orders"));
  ExplorerEntryPoints().ShowExportPHPPageWizard = previous;
}

TEST_F(Builder, TheModalDialogReturnsTheBuiltSelect) {
  QStringList asked;
  QStringList listed;
  int page = -1, boxes = -1;
  bool runnable = false;
  QStringList kinds;
  auto answer = [&](QDialog *dialog, const QString &newText) {
    if (auto *form = qobject_cast<TMessageForm *>(dialog)) {
      asked << form->Model().Message;
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
      return;
    }
    auto *builder = qobject_cast<TfmBaseModalSQLBuilder *>(dialog);
    ASSERT_TRUE(builder);
    for (int i = 0; i < builder->tlObjects()->Count(); ++i)
      listed << builder->tlObjects()->Items(i)->Text();
    TQueryBuilderFrame *frame = builder->QueryBuilderFrame();
    page = int(frame->ActivePage());
    boxes = qbwin::BoxCount(frame);
    kinds = frame->QueryKinds();
    runnable = frame->Action(QStringLiteral("aRunQuery"))->isEnabled();
    if (!newText.isEmpty()) {
      // A double click on the list adds the chosen object.
      TTreeListNode *customers = builder->tlObjects()->Items(1);
      builder->tlObjects()->ClearSelectionOfNodes();
      builder->tlObjects()->SelectNode(customers, true);
      builder->tlObjects()->OnNodeDblClick(customers);
      EXPECT_EQ(qbwin::BoxCount(frame), 2);
      EXPECT_TRUE(SaveScreenshots(builder, QStringLiteral("query-builder-dialog")));
      EXPECT_EQ(ClippedTexts(builder), QStringList());
    }
    if (!newText.isEmpty()) {
      frame->SwitchToPage(1);
      frame->smmEdit()->SetText(newText);
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  };
  SetDialogRunHook([&](QDialog *d) { answer(d, QStringLiteral("SELECT id, note FROM orders")); });
  QString sql = QStringLiteral("SELECT id FROM orders");
  EXPECT_TRUE(ExecuteModalSQLBuilder(db, sql));
  EXPECT_EQ(page, int(TQueryBuilderFrame::bapBuilder));
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(runnable);
  // Only SELECT is on offer in the dialog (the window offers all four).
  EXPECT_EQ(kinds, QStringList({"Select"}));
  EXPECT_EQ(F()->QueryKinds(), QStringList({"Select", "Insert", "Update", "Delete"}));
  EXPECT_EQ(listed, QStringList({"big_orders", "customers", "orders"}));
  EXPECT_EQ(asked, QStringList({"Save changes?"}));
  EXPECT_EQ(sql, QStringLiteral("SELECT id, note FROM orders"));

  asked.clear();
  SetDialogRunHook([&](QDialog *d) { answer(d, QString()); });
  sql = QStringLiteral("SELECT nothere FROM orders");
  EXPECT_FALSE(ExecuteModalSQLBuilder(db, sql));
  EXPECT_EQ(page, int(TQueryBuilderFrame::bapEdit));
  EXPECT_EQ(asked, QStringList());
  EXPECT_EQ(sql, QStringLiteral("SELECT nothere FROM orders"));
  SetDialogRunHook(nullptr);
}

namespace {

// While a long query runs the status bar counts its time, Cancel is
// offered and stops it without a question, and commit, rollback and a new
// run of the open transaction wait; a failing statement ends with the
// server's message and the result page hidden.
TEST_F(Builder, ALongQueryCountsItsTimeAndHoldsTheTransactionCommands) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  struct Reset {
    ~Reset() { SetAppSettings(nullptr); }
  } reset;
  ASSERT_EQ(scratch->Exec(QStringLiteral("ALTER TABLE orders ENGINE=InnoDB")), QString());
  db->setProperty("UseTransactions", true);
  db->setProperty("AutoCommit", false);
  db->setProperty("AsyncQueryExecution", true);
  DialogAnswers dialogs;
  dialogs.Install();
  ASSERT_TRUE(F()->SwitchToPage(1));
  // An open transaction, then a long SELECT in it.
  F()->smmEdit()->SetText(QStringLiteral("UPDATE orders SET note = 'x' WHERE id = 10"));
  ASSERT_TRUE(Run());
  ASSERT_FALSE(executedError) << executed.toStdString();
  ASSERT_TRUE(F()->InTransaction());
  const QString sleep =
      QStringLiteral("SELECT SLEEP(30) AS qb_time_%1").arg(QCoreApplication::applicationPid());
  F()->smmEdit()->SetText(sleep);
  executed.clear();
  ASSERT_TRUE(F()->RunQuery());
  ASSERT_TRUE(WaitUntil([&] { return F()->DataFrame()->Executing(); }));
  QAction *cancel = F()->Action(QStringLiteral("aCancelExecution"));
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel Execution"));
  EXPECT_EQ(cancel->toolTip(), QStringLiteral("Cancel Query Execution"));
  EXPECT_TRUE(cancel->isEnabled());
  TStatusBar *status = F()->stEdit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WaitUntil([&] { return status->PanelText(6) == QStringLiteral("00:00:02"); }, 10000))
      << status->PanelText(6).toStdString();
  EXPECT_TRUE(SaveScreenshots(w, "query-builder-running"));
  // Still counting after the editor's own panels were brought up to date.
  EXPECT_TRUE(WaitUntil([&] { return status->PanelText(6) == QStringLiteral("00:00:03"); }, 5000))
      << status->PanelText(6).toStdString();
  EXPECT_FALSE(F()->Action(QStringLiteral("aCommitTransaction"))->isEnabled());
  EXPECT_FALSE(F()->Action(QStringLiteral("aRunQuery"))->isEnabled());
  F()->CommitTransactionCommand();
  F()->RollbackTransactionCommand();
  EXPECT_FALSE(F()->RunQuery());
  EXPECT_TRUE(F()->InTransaction());
  EXPECT_EQ(dialogs.Asked, QStringList());
  cancel->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !F()->IsExecuting() && !executed.isEmpty(); }, 15000));
  EXPECT_TRUE(executedError);
  EXPECT_EQ(dialogs.Asked, QStringList());
  EXPECT_FALSE(cancel->isEnabled());
  const QString running =
      QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%1%' "
                     "AND INFO NOT LIKE '%PROCESSLIST%'")
          .arg(sleep);
  EXPECT_EQ(ClientQuery(server, QString(), running).trimmed(), QStringLiteral("0"));
  // The transaction is still there to commit, with its question.
  EXPECT_TRUE(F()->InTransaction());
  EXPECT_TRUE(F()->Action(QStringLiteral("aCommitTransaction"))->isEnabled());
  dialogs.Answers = {{mrYes, false}};
  F()->CommitTransactionCommand();
  EXPECT_EQ(dialogs.Asked, QStringList({"Commit transaction? | &Yes,&No"}));
  EXPECT_EQ(
      ClientQuery(server, scratch->Name(), QStringLiteral("SELECT note FROM orders WHERE id = 10"))
          .trimmed(),
      QStringLiteral("x"));

  // A failing statement without the worker thread.
  db->setProperty("AsyncQueryExecution", false);
  F()->smmEdit()->SetText(QStringLiteral("SELECT nope FROM orders"));
  ASSERT_TRUE(Run());
  EXPECT_TRUE(executedError);
  EXPECT_TRUE(executed.contains(QStringLiteral("nope"))) << executed.toStdString();
  EXPECT_FALSE(F()->Pages()->isTabVisible(2));
}

} // namespace

// A text handed over before the window is on screen (the SQL editor's Run
// Query Builder) that the builder cannot show: the edit page shows it from
// its first column, the caret at the error.
TEST_F(Builder, AnUnreadableTextGivenBeforeTheWindowShowsFromItsStart) {
  const QString text = QStringLiteral(
      "SELECT id, name, city FROM customers WHERE id = 1 AND name = 'Ann' AND city = 'Oslo' AND");
  F()->SetText(text);
  ASSERT_EQ(F()->ActivePage(), TQueryBuilderFrame::bapEdit);
  w->show();
  QCoreApplication::processEvents();
  TSQLUniMemo *e = F()->smmEdit();
  ASSERT_TRUE(e->isVisible());
  const QByteArray utf8 = text.toUtf8();
  ASSERT_GT(e->viewport()->width(),
            e->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0UL, utf8.constData()));
  EXPECT_EQ(e->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
  int line = -1, index = -1;
  e->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(index, text.lastIndexOf(QStringLiteral("AND")));
}

namespace {

// A long one-line query typed on the edit page scrolls the editor to the
// right; the builder's text that comes back after a visit to the builder
// page starts at the left edge, so that the user sees it.
TEST_F(Builder, TheBuildersTextComesBackIntoViewAfterALongLine) {
  w->show();
  QCoreApplication::processEvents();
  QTabWidget *pages = F()->Pages();
  QTabBar *bar = pages->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  ASSERT_EQ(pages->currentIndex(), 1);
  TSQLUniMemo *e = F()->smmEdit();
  e->SetText(QStringLiteral(
      "SELECT o.id, o.customer_id, o.total, o.note, c.name, c.city FROM orders o INNER JOIN "
      "customers c ON o.customer_id = c.id WHERE o.total > 0 AND c.name <> 'x' AND c.city <> "
      "'y' AND o.note <> 'z' ORDER BY o.total DESC, c.name"));
  e->setFocus();
  QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
  QCoreApplication::processEvents();
  ASSERT_GT(e->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  ASSERT_EQ(pages->currentIndex(), 0);
  ASSERT_EQ(qbwin::BoxCount(F()), 2);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  ASSERT_EQ(pages->currentIndex(), 1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(e->Text().startsWith(QStringLiteral("SELECT"))) << e->Text().toStdString();
  EXPECT_EQ(e->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
  EXPECT_EQ(e->FirstVisibleLine(), 0);
}

} // namespace

namespace {

// Names that need quotes in every clause of a query made in the builder:
// tables and columns with blanks, reserved words and a backquote, ticked in
// their boxes, linked, aggregated, grouped, filtered before and after the
// grouping and sorted. The text runs, with the rows the client gives.
TEST_F(Builder, NamesThatNeedQuotesRunInEveryClause) {
  for (const char *sql :
       {"CREATE TABLE `select` (id INT PRIMARY KEY, `full name` VARCHAR(20))",
        "CREATE TABLE `order lines` (`line id` INT PRIMARY KEY, `order` INT, "
        "`group` VARCHAR(10), `qty``x` INT)",
        "INSERT INTO `select` VALUES (1, 'Ann Lee'), (2, 'Bo Ek'), (3, 'Cy Ong')",
        "INSERT INTO `order lines` VALUES (1, 1, 'a b', 2), (2, 1, 'a b', 3), (3, 1, 'c', 1), "
        "(4, 2, 'a b', 7), (5, 3, 'c', 1), (6, 3, 'c', 0)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  TTreeList *list = w->tlObjects();
  list->ClearSelectionOfNodes();
  for (const char *name : {"select", "order lines"}) {
    TTreeListNode *node = list->FindNodeByText(QLatin1String(name));
    ASSERT_TRUE(node) << name;
    list->SelectNode(node, true);
  }
  F()->QueryBuilderDragDrop(list, 40, 30);
  ASSERT_EQ(qbwin::BoxCount(F()), 2) << qbwin::BuilderSQL(F()).toStdString();
  const auto box = [this](const char *table) {
    const QString bare = QLatin1String(table);
    return qbwin::BoxBounds(F(), bare).isNull() ? QLatin1Char('`') + bare + QLatin1Char('`') : bare;
  };
  const QString sel = box("select"), lines = box("order lines");
  ASSERT_TRUE(qbwin::Link(F(), sel, QStringLiteral("id"), lines, QStringLiteral("order")));
  for (const auto &[table, column] :
       {std::pair{sel, QStringLiteral("full name")}, std::pair{lines, QStringLiteral("group")},
        std::pair{lines, QStringLiteral("qty`x")}})
    ASSERT_TRUE(qbwin::CheckColumn(F(), table, column, true)) << column.toStdString();
  // the quantity summed, the other two grouped
  qbwin::ShowTab(F(), 1);
  qbwin::EditSelection(F(), 2, 3, QStringLiteral("SUM"));
  qbwin::EditSelection(F(), 2, 2, QStringLiteral("total qty"));
  const QStringList rows = qbwin::SelectionRows(F());
  ASSERT_EQ(rows.size(), 4) << rows.join('\n').toStdString();
  EXPECT_TRUE(rows[0].endsWith("| Yes")) << rows[0].toStdString();
  EXPECT_TRUE(rows[1].endsWith("| Yes")) << rows[1].toStdString();
  // a column that is not in the output before the grouping, and the sum
  // after it, as the criteria's field list puts them in
  qbwin::ShowTab(F(), 0);
  qbwin::EditCriterion(F(), 0, 0, QStringLiteral("`order lines`.`line id`"));
  qbwin::EditCriterion(F(), 0, 1, QStringLiteral("<"));
  qbwin::EditCriterion(F(), 0, 2, QStringLiteral("6"));
  qbwin::ShowTab(F(), 2);
  qbwin::EditGroupCriterion(F(), 0, 0, QStringLiteral("SUM(`order lines`.`qty``x`)"));
  qbwin::EditGroupCriterion(F(), 0, 1, QStringLiteral(">"));
  qbwin::EditGroupCriterion(F(), 0, 2, QStringLiteral("0"));
  qbwin::ShowTab(F(), 3);
  ASSERT_EQ(qbwin::SortBy(F(), QStringLiteral("total qty"), true).toStdString(), "");
  ASSERT_EQ(qbwin::SortBy(F(), sel + QStringLiteral(".full name"), false).toStdString(), "");
  const QString sql = qbwin::BuilderSQL(F());
  for (const char *clause : {"GROUP BY", "HAVING", "WHERE", "ORDER BY"})
    EXPECT_TRUE(sql.contains(QLatin1String(clause))) << clause << "\n" << sql.toStdString();
  ASSERT_TRUE(Run());
  EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
  QString error;
  const QString client = ClientQuery(server, scratch->Name(), sql, &error).trimmed();
  EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
  EXPECT_EQ(GridRows().toStdString(), client.toStdString()) << sql.toStdString();
  EXPECT_EQ(client.toStdString(), "Bo Ek\ta b\t7\nAnn Lee\ta b\t5\nAnn Lee\tc\t1\nCy Ong\tc\t1")
      << sql.toStdString();
}

} // namespace

namespace {

// Names spelled as keywords, typed on the edit page in quotes, go into the
// diagram and come back as a statement of the same rows: a table `select`
// and columns `group` and `order`, also where the grouping by `group` is
// followed by ORDER BY.
TEST_F(Builder, NamesSpelledAsKeywordsGoIntoTheDiagramAndBack) {
  for (const char *sql :
       {"CREATE TABLE `select` (id INT PRIMARY KEY, `group` VARCHAR(10), `order` INT)",
        "INSERT INTO `select` VALUES (1, 'it''s', 3), (2, 'b', 1), (3, 'it''s', 2), (4, 'b', 1)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  const struct {
    const char *Sql;
    int Boxes;
    const char *Rows;
  } cases[] = {
      {"SELECT s.id, s.`order` FROM `select` s WHERE s.`group` = 'it''s' ORDER BY s.`order`", 1,
       "3\t2\n1\t3"},
      {"SELECT `select`.id, orders.total FROM `select` INNER JOIN orders ON orders.id = "
       "`select`.`order` + 9 WHERE `select`.`group` = 'b' ORDER BY `select`.id",
       2, "2\t50.00\n4\t50.00"},
      {"SELECT `group`, MAX(`order`) AS `order` FROM `select` GROUP BY `group` ORDER BY `order` "
       "DESC",
       1, "it's\t3\nb\t1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Sql);
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(QString::fromLatin1(c.Sql));
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    EXPECT_EQ(qbwin::BoxCount(F()), c.Boxes);
    ASSERT_TRUE(F()->SwitchToPage(1));
    const QString back = F()->smmEdit()->Text();
    QString error;
    const QString rows = ClientQuery(server, scratch->Name(), back, &error).trimmed();
    EXPECT_EQ(error.toStdString(), "") << back.toStdString();
    EXPECT_EQ(rows.toStdString(), c.Rows) << back.toStdString();
    EXPECT_EQ(ClientQuery(server, scratch->Name(), QString::fromLatin1(c.Sql)).trimmed(), rows);
  }
}

// HAVING without GROUP BY filters the rows as they are; the diagram keeps
// HAVING only beside a grouping, so such a text stays on the edit page with
// the reason, and runs as it stands. One with plain columns beside an
// aggregate goes into the diagram, and so does one of aggregates alone,
// whose rows are one group.
TEST_F(Builder, AHavingWithoutGroupingThatTheDiagramWouldChangeStaysText) {
  const struct {
    const char *Sql;
    bool Shown;
  } cases[] = {
      {"SELECT c.name, (SELECT COUNT(*) FROM orders o WHERE o.customer_id = c.id) AS n FROM "
       "customers c HAVING n >= 0 ORDER BY n DESC, c.name",
       false},
      {"SELECT o.note FROM orders o HAVING o.note <> 'c'", false},
      {"SELECT COUNT(*) AS n FROM orders o HAVING n > 5", true},
      {"SELECT COUNT(*) AS n FROM orders o HAVING n > 3", true},
      {"SELECT o.customer_id, COUNT(*) AS n FROM orders o HAVING COUNT(*) > 1", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Sql);
    ASSERT_TRUE(F()->SwitchToPage(1));
    const QString sql = QString::fromLatin1(c.Sql);
    F()->smmEdit()->SetText(sql);
    EXPECT_EQ(F()->SwitchToPage(0), c.Shown);
    if (c.Shown) {
      // Aggregates alone are one group; the condition keeps deciding.
      const QString back = qbwin::BuilderSQL(F());
      if (sql.startsWith(QLatin1String("SELECT COUNT"))) {
        EXPECT_EQ(ClientQuery(server, scratch->Name(), back).trimmed(),
                  ClientQuery(server, scratch->Name(), sql).trimmed())
            << back.toStdString();
      }
      continue;
    }
    EXPECT_EQ(F()->ActivePage(), TQueryBuilderFrame::bapEdit);
    EXPECT_EQ(F()->smmEdit()->Text(), sql);
    EXPECT_TRUE(w->mmMessage()->toPlainText().startsWith(
        QStringLiteral("Query Builder can't visualize the query.\nParser error: Invalid token "
                       "'HAVING'")))
        << w->mmMessage()->toPlainText().toStdString();
    ASSERT_TRUE(Run());
    EXPECT_FALSE(executedError) << executed.toStdString();
    EXPECT_EQ(GridRows(), ClientQuery(server, scratch->Name(), sql).trimmed());
  }
}

// Text typed as the value of a text column on the data tab reaches the
// server as typed, in an INSERT and in an UPDATE alike: quotes and a
// backslash inside, a literal typed in quotes as it stands. The kind is
// chosen in the builder's query type box.
TEST_F(Builder, TextValuesOfTheDataTabArriveAsTyped) {
  TTreeList *list = w->tlObjects();
  list->ClearSelectionOfNodes();
  TTreeListNode *node = list->FindNodeByText(QStringLiteral("customers"));
  ASSERT_TRUE(node);
  list->SelectNode(node, true);
  F()->QueryBuilderDragDrop(list, 40, 30);
  ASSERT_EQ(qbwin::BoxCount(F()), 1);
  DialogAnswers dialogs;
  dialogs.Install();
  auto *kind = w->findChild<QComboBox *>(QStringLiteral("QueryType"));
  ASSERT_NE(kind, nullptr);
  const auto choose = [kind](const char *text) {
    const int index = kind->findText(QLatin1String(text));
    ASSERT_GE(index, 0) << text;
    kind->setCurrentIndex(index);
    Q_EMIT kind->activated(index);
    QCoreApplication::processEvents();
  };
  const struct {
    const char *Text; // typed on the edit page first, or none
    const char *Kind;
    QStringList Data; // column, value, column, value, ... by row
    const char *Where; // the column of the condition "= id" of an UPDATE
    const char *Rows;  // the customers after the run
  } cases[] = {
      {nullptr,
       "Insert",
       {"customers.id", "4", "customers.name", "O'Brien \\ x", "customers.city", "'it''s'"},
       nullptr,
       "1\tAnn\tOslo\n2\tBo\tRome\n3\tCy\tNULL\n4\tO'Brien \\\\ x\tit's"},
      {nullptr,
       "Update",
       {"customers.id", "4", "customers.name", "it's \\ 5", "customers.city", "Bergen"},
       "customers.id",
       "1\tAnn\tOslo\n2\tBo\tRome\n3\tCy\tNULL\n4\tit's \\\\ 5\tBergen"},
      // the columns of a statement read from the text
      {"SELECT c.id, c.name, c.city FROM customers c",
       "Update",
       {"c.id", "3", "c.name", "Cy's", "c.city", "x\\y"},
       "c.id",
       "1\tAnn\tOslo\n2\tBo\tRome\n3\tCy's\tx\\\\y\n4\tit's \\\\ 5\tBergen"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text ? c.Text : c.Kind);
    if (c.Text) {
      ASSERT_TRUE(F()->SwitchToPage(1));
      F()->smmEdit()->SetText(QString::fromLatin1(c.Text));
      ASSERT_TRUE(F()->SwitchToPage(0));
    }
    choose(c.Kind);
    qbwin::ShowTab(F(), 4);
    for (int i = 0; i + 1 < c.Data.size(); i += 2) {
      qbwin::EditData(F(), i / 2, 0, c.Data[i]);
      qbwin::EditData(F(), i / 2, 1, c.Data[i + 1]);
    }
    if (c.Where) {
      qbwin::ShowTab(F(), 0);
      qbwin::EditCriterion(F(), 0, 0, QLatin1String(c.Where));
      qbwin::EditCriterion(F(), 0, 1, QStringLiteral("="));
      qbwin::EditCriterion(F(), 0, 2, c.Data[1]);
    }
    const QString sql = qbwin::BuilderSQL(F());
    ASSERT_TRUE(Run()) << sql.toStdString();
    EXPECT_EQ(dialogs.Asked, QStringList()) << sql.toStdString();
    EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
    EXPECT_EQ(ClientQuery(server, scratch->Name(),
                          QStringLiteral("SELECT id, name, city FROM customers ORDER BY id"))
                  .trimmed()
                  .toStdString(),
              c.Rows)
        << sql.toStdString();
  }
}

// A box renamed on its title: the conditions, the grouping and the sorting
// that name its columns by the old name (typed bare or quoted, in a plain
// column, an expression or a function's argument) follow it; a text that
// only looks like such a name stays. The query gives the client's rows under
// every name, the table's own name among them.
TEST_F(Builder, ARenamedBoxTakesItsConditionsGroupingAndSortingAlong) {
  w->show();
  QCoreApplication::processEvents();
  const QString typed = QStringLiteral(
      "SELECT c.city, COUNT(*) AS n FROM customers c INNER JOIN orders o ON o.customer_id = c.id "
      "WHERE c.name <> 'c.name' AND `c`.`id` + 0 > 0 AND o.customer_id = c.id "
      "GROUP BY c.city HAVING MAX(`c`.id) > 0 ORDER BY c.city");
  const QString rows = ClientQuery(server, scratch->Name(), typed).trimmed();
  ASSERT_EQ(rows.toStdString(), "Oslo\t2\nRome\t1");
  F()->SwitchToPage(1);
  F()->smmEdit()->SetText(typed);
  F()->SwitchToPage(0);
  ASSERT_EQ(qbwin::BoxCount(F()), 2);
  QString name = QStringLiteral("c");
  for (const char *next : {"x", "my c", "order", "customers", "c"}) {
    const QString renamed = QString::fromLatin1(next);
    ASSERT_TRUE(qbwin::RenameBox(F(), name, renamed)) << next;
    name = renamed;
    const QString sql = qbwin::BuilderSQL(F());
    QString error;
    const QString client = ClientQuery(server, scratch->Name(), sql, &error).trimmed();
    EXPECT_EQ(error.toStdString(), "") << next << "\n" << sql.toStdString();
    EXPECT_EQ(client.toStdString(), rows.toStdString()) << next << "\n" << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("'c.name'"))) << next << "\n" << sql.toStdString();
  }
}

} // namespace

namespace {

// A statement's ORDER BY names its columns in quotes: the sorting tab shows
// them as the fields they sort by, without the quotes, and does not offer
// them again; moving one keeps a statement the client runs.
TEST_F(Builder, TheSortingTabShowsTheColumnsAStatementSortsByAsItsFields) {
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE `my cust` (id INT PRIMARY KEY, `full name` "
                                         "VARCHAR(20), city VARCHAR(20))")),
            QString());
  ASSERT_EQ(scratch->Exec(QStringLiteral("INSERT INTO `my cust` VALUES (1, 'Bo', 'Rome'), (2, "
                                         "'Ann', 'Rome'), (3, 'Cy', 'Oslo')")),
            QString());
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  w->show();
  QCoreApplication::processEvents();
  F()->SwitchToPage(1);
  F()->smmEdit()->SetText(QStringLiteral("SELECT c.`full name`, c.city FROM `my cust` c ORDER BY "
                                         "c.`full name` DESC, `c`.`city`"));
  F()->SwitchToPage(0);
  qbwin::ShowTab(F(), 3);
  EXPECT_EQ(qbwin::Sorted(F()), QStringList({"c.full name Descending", "c.city Ascending"}));
  const QStringList offered = qbwin::Unsorted(F());
  EXPECT_FALSE(offered.contains(QStringLiteral("c.full name"))) << offered.join(", ").toStdString();
  EXPECT_FALSE(offered.contains(QStringLiteral("c.city"))) << offered.join(", ").toStdString();
  qbwin::SortedUp(F(), 1);
  EXPECT_EQ(qbwin::Sorted(F()), QStringList({"c.city Ascending", "c.full name Descending"}));
  const QString sql = qbwin::BuilderSQL(F());
  QString error;
  EXPECT_EQ(ClientQuery(server, scratch->Name(), sql, &error).trimmed().toStdString(),
            "Cy\tOslo\nBo\tRome\nAnn\tRome")
      << sql.toStdString();
  EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
}

} // namespace

namespace {

// A column taken out of a typed statement's output by its box's tick leaves
// the grouping too, whether the statement named it bare or quoted, as it
// does for a column the builder grouped itself: the count is the whole
// one, not one per city that no longer shows.
TEST_F(Builder, AColumnUntickedInItsBoxLeavesTheGroupingItWasTypedInto) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *grouped : {"c.city", "`c`.`city`", "`c`.city", "c.`CITY`"}) {
    const QString typed = QStringLiteral("SELECT c.city, COUNT(*) AS n FROM customers c INNER "
                                         "JOIN orders o ON o.customer_id = c.id GROUP BY ") +
                          QLatin1String(grouped);
    F()->SwitchToPage(1);
    F()->smmEdit()->SetText(typed);
    F()->SwitchToPage(0);
    ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("c"), QStringLiteral("city"), false))
        << grouped;
    const QString sql = qbwin::BuilderSQL(F());
    QString error;
    EXPECT_EQ(ClientQuery(server, scratch->Name(), sql, &error).trimmed().toStdString(), "3")
        << grouped << "\n"
        << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
  }
}

} // namespace

namespace {

// A box deleted from its popup takes the sorting and the grouping by its
// columns along, however the typed statement spelt them: the query left
// runs.
TEST_F(Builder, ADeletedBoxTakesTheSortingAndGroupingByItsColumnsAlong) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *typed :
       {"SELECT o.total, c.city FROM orders o INNER JOIN customers c ON o.customer_id = c.id "
        "GROUP BY o.total, c.city ORDER BY c.city, o.total",
        "SELECT o.total FROM orders o INNER JOIN customers c ON o.customer_id = c.id "
        "GROUP BY o.total, c.id ORDER BY `c`.id, o.total",
        "SELECT o.total FROM orders o INNER JOIN customers c ON o.customer_id = c.id "
        "GROUP BY o.total, `c`.`name` ORDER BY c.name DESC, o.total"}) {
    F()->SwitchToPage(1);
    F()->smmEdit()->SetText(QString::fromLatin1(typed));
    F()->SwitchToPage(0);
    ASSERT_TRUE(qbwin::DeleteBox(F(), QStringLiteral("c"))) << typed;
    const QString sql = qbwin::BuilderSQL(F());
    QString error;
    EXPECT_EQ(ClientQuery(server, scratch->Name(), sql, &error).trimmed().toStdString(),
              "9.99\n50.00\n150.50\n300.00")
        << typed << "\n"
        << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << typed << "\n" << sql.toStdString();
  }
}

} // namespace

namespace {

// Ctrl+Del in the selection grid deletes its selected rows: the window's
// Clear Query, on the same keys, does not take them and empty the query.
TEST_F(Builder, CtrlDelInTheSelectionGridDeletesTheSelectedRowsAndNotTheQuery) {
  w->show();
  QCoreApplication::processEvents();
  F()->SwitchToPage(1);
  F()->smmEdit()->SetText(
      QStringLiteral("SELECT c.city, c.name, COUNT(*) AS n FROM customers c INNER JOIN orders o "
                     "ON o.customer_id = c.id GROUP BY c.city, c.name"));
  F()->SwitchToPage(0);
  qbwin::ShowTab(F(), 1);
  ASSERT_EQ(qbwin::SelectionRows(F()).size(), 4);
  qbwin::DeleteSelectionRow(F(), 1);
  EXPECT_EQ(qbwin::BoxCount(F()), 2);
  EXPECT_EQ(qbwin::SelectionRows(F()).size(), 3);
  const QString sql = qbwin::BuilderSQL(F());
  QString error;
  EXPECT_EQ(ClientQuery(server, scratch->Name(), sql + QStringLiteral(" ORDER BY 1"), &error)
                .trimmed()
                .toStdString(),
            "Oslo\t2\nRome\t1")
      << sql.toStdString();
  EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
}

} // namespace

namespace {

// A column deleted from the selection grid takes a sorting by its output
// name along, also when the typed statement quoted that name or wrote it in
// another case.
TEST_F(Builder, AColumnDeletedFromTheSelectionTakesTheSortingByItsNameAlong) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sorted : {"n DESC", "`n` DESC", "`N`"}) {
    const QString typed = QStringLiteral("SELECT c.city, COUNT(*) AS n FROM customers c INNER "
                                         "JOIN orders o ON o.customer_id = c.id GROUP BY c.city "
                                         "ORDER BY ") +
                          QLatin1String(sorted);
    F()->SwitchToPage(1);
    F()->smmEdit()->SetText(typed);
    F()->SwitchToPage(0);
    qbwin::ShowTab(F(), 1);
    ASSERT_EQ(qbwin::SelectionRows(F()).size(), 3) << sorted;
    qbwin::DeleteSelectionRow(F(), 1);
    const QString sql = qbwin::BuilderSQL(F());
    QString error;
    QStringList rows =
        ClientQuery(server, scratch->Name(), sql, &error).trimmed().split(QLatin1Char('\n'));
    rows.sort();
    EXPECT_EQ(error.toStdString(), "") << sorted << "\n" << sql.toStdString();
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(), "Oslo\nRome") << sorted << "\n"
                                                                        << sql.toStdString();
  }
}

} // namespace
namespace {

// A box renamed on its title takes the correlated sub-queries that name it
// along, in the select list and in a condition; a sub-query whose own table
// carries that name keeps it.
TEST_F(Builder, ARenamedBoxTakesTheSubQueriesThatNameItAlong) {
  w->show();
  QCoreApplication::processEvents();
  const auto sortedRows = [this](const QString &sql, QString *error) {
    QStringList rows =
        ClientQuery(server, scratch->Name(), sql, error).trimmed().split(QLatin1Char('\n'));
    rows.sort();
    return rows.join(QLatin1Char('\n')).toStdString();
  };
  for (const char *typed :
       {"SELECT c.name, (SELECT COUNT(*) FROM orders o WHERE o.customer_id = c.id) AS cnt FROM "
        "customers c",
        "SELECT c.name FROM customers c WHERE c.id IN (SELECT o.customer_id FROM orders o WHERE "
        "o.customer_id = c.id AND o.total > 100)",
        "SELECT c.name, (SELECT COUNT(*) FROM orders c WHERE c.total > 100) AS big FROM "
        "customers c"}) {
    QString error;
    const std::string rows = sortedRows(QString::fromLatin1(typed), &error);
    ASSERT_EQ(error.toStdString(), "") << typed;
    F()->SwitchToPage(1);
    F()->smmEdit()->SetText(QString::fromLatin1(typed));
    F()->SwitchToPage(0);
    ASSERT_TRUE(qbwin::RenameBox(F(), QStringLiteral("c"), QStringLiteral("k"))) << typed;
    const QString sql = qbwin::BuilderSQL(F());
    EXPECT_EQ(sortedRows(sql, &error), rows) << typed << "\n" << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << typed << "\n" << sql.toStdString();
  }
}

} // namespace

// On a server that keeps the letter case of table names, "Item" and "item"
// are two tables: each box takes its own columns, joins and conditions, a
// text naming both comes back as two boxes, and a box deleted takes only
// what names it. The statements give the client's rows.
TEST_F(Builder, TablesWhoseNamesDifferInCaseAreTwoBoxes) {
  if (ClientQuery(server, scratch->Name(), QStringLiteral("SELECT @@lower_case_table_names"))
          .trimmed() != QLatin1String("0"))
    GTEST_SKIP() << "the server folds the letter case of table names";
  for (const char *sql :
       {"CREATE TABLE `Item` (id INT, big INT)", "CREATE TABLE `item` (id INT, small INT)",
        "INSERT INTO `Item` VALUES (1, 10), (2, 11)", "INSERT INTO `item` VALUES (1, 20), (3, 21)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  const auto runs = [this](const char *rows) {
    const QString sql = qbwin::BuilderSQL(F());
    ASSERT_TRUE(Run()) << sql.toStdString();
    EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
    EXPECT_EQ(GridRows().toStdString(), rows) << sql.toStdString();
    EXPECT_EQ(ClientQuery(server, scratch->Name(), sql).trimmed().toStdString(), rows);
  };

  F()->AddTables({QStringLiteral("Item"), QStringLiteral("item")}, 20, 20);
  ASSERT_EQ(qbwin::BoxCount(F()), 2);
  EXPECT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("Item"), QStringLiteral("big"), true));
  EXPECT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("item"), QStringLiteral("small"), true));
  ASSERT_TRUE(qbwin::Link(F(), QStringLiteral("Item"), QStringLiteral("id"), QStringLiteral("item"),
                          QStringLiteral("id")));
  runs("10\t20");

  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT Item.big, item.small FROM Item, item "
                                         "WHERE item.small > 20 ORDER BY Item.big DESC"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_EQ(qbwin::BoxCount(F()), 2);
  EXPECT_TRUE(qbwin::ColumnChecked(F(), QStringLiteral("Item"), QStringLiteral("big")));
  EXPECT_TRUE(qbwin::ColumnChecked(F(), QStringLiteral("item"), QStringLiteral("small")));
  EXPECT_FALSE(qbwin::ColumnChecked(F(), QStringLiteral("Item"), QStringLiteral("id")));
  runs("11\t21\n10\t21");

  // The condition on item goes with its box; the sorting by Item stays.
  ASSERT_TRUE(qbwin::DeleteBox(F(), QStringLiteral("item")));
  EXPECT_EQ(qbwin::BoxCount(F()), 1);
  runs("11\n10");
}

namespace {

// The grouped column unticked in its box leaves aggregates alone in the
// output: the whole table is then one group, and the condition on the
// grouping criteria tab still decides whether that one row comes.
TEST_F(Builder, AConditionOnTheGroupStaysWhenItsGroupedColumnIsUnticked) {
  w->show();
  QCoreApplication::processEvents();
  const struct {
    const char *Typed, *Rows;
  } cases[] = {
      {"SELECT o.customer_id, SUM(o.total) AS s, COUNT(*) AS n FROM orders o GROUP BY "
       "o.customer_id HAVING SUM(o.total) > 1000",
       ""},
      {"SELECT o.customer_id, SUM(o.total) AS s, COUNT(*) AS n FROM orders o GROUP BY "
       "o.customer_id HAVING COUNT(*) > 1",
       "510.49\t4"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(QString::fromLatin1(c.Typed));
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    ASSERT_TRUE(qbwin::CheckColumn(F(), QStringLiteral("o"), QStringLiteral("customer_id"), false));
    const QString sql = qbwin::BuilderSQL(F());
    QString error;
    EXPECT_EQ(ClientQuery(server, scratch->Name(), sql, &error).trimmed().toStdString(), c.Rows)
        << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
    // The statement goes back into the diagram as it stands.
    ASSERT_TRUE(F()->SwitchToPage(1));
    EXPECT_EQ(F()->smmEdit()->Text(), sql);
    F()->smmEdit()->SetModified(true);
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    EXPECT_EQ(qbwin::BuilderSQL(F()).toStdString(), sql.toStdString());
  }
}

} // namespace

namespace {

// Where the server folds the letter case of table names, a table typed as
// "Item" and the same table dropped again from the list are two boxes of
// one table: the second gets an alias of its own, and the statement runs.
TEST_F(Builder, TheSameTableInAnotherCaseGetsAnAliasTheServerTellsApart) {
  if (ClientQuery(server, scratch->Name(), QStringLiteral("SELECT @@lower_case_table_names"))
          .trimmed() == QLatin1String("0"))
    GTEST_SKIP() << "the server keeps the letter case of table names";
  for (const char *sql :
       {"CREATE TABLE item (id INT, n INT)", "INSERT INTO item VALUES (1, 10), (2, 20)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT Item.n FROM Item WHERE Item.id = 1"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  TTreeList *list = w->tlObjects();
  list->ClearSelectionOfNodes();
  TTreeListNode *node = list->FindNodeByText(QStringLiteral("item"));
  ASSERT_TRUE(node);
  list->SelectNode(node, true);
  F()->QueryBuilderDragDrop(list, 300, 30);
  ASSERT_EQ(qbwin::BoxCount(F()), 2);
  const QString sql = qbwin::BuilderSQL(F());
  ASSERT_TRUE(Run()) << sql.toStdString();
  EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
  QString error;
  EXPECT_EQ(ClientQuery(server, scratch->Name(), sql, &error).trimmed().toStdString(), "10\n10")
      << sql.toStdString();
  EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
}

} // namespace

namespace {

// Derived tables beside real ones: a text typed in the edit page goes into
// the diagram, and the statement the builder writes back gives the rows
// the typed one gives the client, in the window's grid as in the client.
struct DerivedTables : Builder {
  void SetUp() override {
    Builder::SetUp();
    if (HasFatalFailure())
      return;
    for (const char *sql : {"CREATE TABLE items (a INT, b INT)", "CREATE TABLE v (a INT, c INT)",
                            "INSERT INTO items VALUES (1, 5), (2, 6), (3, 7)",
                            "INSERT INTO v VALUES (1, 10), (3, 30)"})
      ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
    db->Tables()->ResetRefreshed();
    w->ObjectListController()->RefreshList(true);
  }
  static std::string Sorted(const QString &rows) {
    QStringList list = rows.trimmed().split(QLatin1Char('\n'));
    list.sort();
    return list.join(QLatin1Char('\n')).toStdString();
  }
  bool FoldsTableNames() {
    return ClientQuery(server, scratch->Name(), QStringLiteral("SELECT @@lower_case_table_names"))
               .trimmed() != QLatin1String("0");
  }
  // The rows of the typed text through the builder, run in the window, in
  // the order they come.
  std::string OrderedRows(const QString &typed) {
    SCOPED_TRACE(typed.toStdString());
    if (!F()->SwitchToPage(1))
      return "no edit page";
    F()->smmEdit()->SetText(typed);
    if (!F()->SwitchToPage(0))
      return w->mmMessage()->toPlainText().toStdString();
    if (!Run())
      return "not run: " + qbwin::BuilderSQL(F()).toStdString();
    return GridRows().toStdString();
  }
  // The typed text is refused with a message holding Message, and the
  // edit page keeps it as typed.
  void Refused(const QString &typed, const QString &Message = QString()) {
    SCOPED_TRACE(typed.toStdString());
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(typed);
    EXPECT_FALSE(F()->SwitchToPage(0));
    EXPECT_EQ(F()->smmEdit()->Text(), typed);
    EXPECT_TRUE(w->mmMessage()->toPlainText().contains(Message))
        << w->mmMessage()->toPlainText().toStdString();
  }
  void RoundTrips(const QString &typed) {
    SCOPED_TRACE(typed.toStdString());
    QString error;
    const std::string rows = Sorted(ClientQuery(server, scratch->Name(), typed, &error));
    ASSERT_EQ(error.toStdString(), "");
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(typed);
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    const QString sql = qbwin::BuilderSQL(F());
    EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql, &error)), rows) << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
    ASSERT_TRUE(Run()) << sql.toStdString();
    EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
    EXPECT_EQ(Sorted(GridRows()), rows) << sql.toStdString();
  }
};

// A derived table first in FROM, with the select list naming columns of
// the tables joined to it only, brings none of its own columns.
TEST_F(DerivedTables, TheColumnsOfTheTablesJoinedToADerivedTableStayTheirOwn) {
  for (const char *typed :
       {"SELECT w.c FROM (SELECT a FROM items) s JOIN v AS w ON s.a = w.a",
        "SELECT v.c, v.a FROM (SELECT a, b FROM items) s LEFT JOIN v ON s.a = v.a WHERE s.b > 5"})
    RoundTrips(QString::fromLatin1(typed));
}

} // namespace

namespace {

// A derived table's alias is told from a real table's name as the server
// tells them: where it keeps the letter case of table names, "V" beside
// the table v and "Items" beside items are tables of their own; where it
// folds the case, an alias written in another case is the same alias.
TEST_F(DerivedTables, ADerivedTableIsToldFromARealTableAsTheServerTellsThem) {
  const char *keepsCase[] = {
      "SELECT v.a, v.c FROM (SELECT a FROM items) AS V JOIN v ON V.a = v.a",
      "SELECT V.a, v.c FROM (SELECT a FROM items) AS V JOIN v ON V.a = v.a",
      "SELECT Items.a, items.b FROM (SELECT a FROM items) AS Items JOIN items ON Items.a = "
      "items.a",
      "SELECT x.a, X.b FROM (SELECT a FROM items) x JOIN (SELECT a, b FROM items) X ON x.a = X.a"};
  const char *foldsCase[] = {
      "SELECT S.a, V.c FROM (SELECT a FROM items) s JOIN v ON s.a = v.a",
      "SELECT X.a, y.b FROM (SELECT a FROM items) x JOIN (SELECT a, b FROM items) Y ON x.a = Y.a"};
  if (FoldsTableNames()) {
    for (const char *typed : foldsCase)
      RoundTrips(QString::fromLatin1(typed));
    return;
  }
  for (const char *typed : keepsCase)
    RoundTrips(QString::fromLatin1(typed));
  // The table v is renamed on its title as any table; the derived table V
  // opens its query's page instead.
  w->show();
  QCoreApplication::processEvents();
  RoundTrips(QString::fromLatin1(keepsCase[0]));
  ASSERT_TRUE(F()->SwitchToPage(0));
  ASSERT_TRUE(qbwin::RenameBox(F(), QStringLiteral("v"), QStringLiteral("w")));
  const QString sql = qbwin::BuilderSQL(F());
  EXPECT_TRUE(sql.contains(QStringLiteral("JOIN `v` `w`"))) << sql.toStdString();
  EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql)), "1\t10\n3\t30") << sql.toStdString();
  EXPECT_FALSE(qbwin::RenameBox(F(), QStringLiteral("V"), QStringLiteral("W")));
  EXPECT_EQ(qbwin::BuilderSQL(F()), sql);
}

} // namespace

namespace {

// A table may carry the name of a derived table's alias when it is known
// by an alias of its own: its box takes the table's columns and is renamed
// as any table.
TEST_F(DerivedTables, ATableNamedAsADerivedTableIsKnownByItsOwnAlias) {
  for (const char *typed : {"SELECT w.c FROM (SELECT a FROM items) v JOIN v AS w ON v.a = w.a",
                            "SELECT v.a, w.c FROM v AS w JOIN (SELECT a FROM items) v ON v.a = w.a",
                            "SELECT v.a, w.c FROM (SELECT a FROM items) v, v AS w WHERE v.a = w.a"})
    RoundTrips(QString::fromLatin1(typed));
  w->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(F()->SwitchToPage(0));
  ASSERT_TRUE(qbwin::RenameBox(F(), QStringLiteral("w"), QStringLiteral("x")));
  const QString sql = qbwin::BuilderSQL(F());
  EXPECT_TRUE(sql.contains(QStringLiteral("`v` `x`"))) << sql.toStdString();
  EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql)), "1\t10\n3\t30") << sql.toStdString();
}

} // namespace

namespace {

// A box renamed on its title takes along the correlated sub-queries that
// name it; a sub-query's own table named so in another case ("FROM v i"
// inside "FROM items I") is another table where the server keeps the case
// of table names, and the same alias, hiding the outer one, where it folds
// it. Either way the statement gives the rows it gave.
TEST_F(DerivedTables, ARenamedBoxTakesItsCorrelatedSubQueriesAlongAsTheServerReadsThem) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *typed :
       {"SELECT I.a FROM items I WHERE EXISTS (SELECT 1 FROM v i WHERE i.a = I.a AND i.c > 10)",
        "SELECT I.a, (SELECT MAX(i.c) FROM v i WHERE i.a = I.a) AS m FROM items I"}) {
    SCOPED_TRACE(typed);
    RoundTrips(QString::fromLatin1(typed));
    const std::string rows =
        Sorted(ClientQuery(server, scratch->Name(), QString::fromLatin1(typed)));
    ASSERT_TRUE(F()->SwitchToPage(0));
    ASSERT_TRUE(qbwin::RenameBox(F(), QStringLiteral("I"), QStringLiteral("K")));
    const QString sql = qbwin::BuilderSQL(F());
    QString error;
    EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql, &error)), rows) << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
  }
}

} // namespace

namespace {

// A column ticked or unticked in a derived table's own page changes its
// box on the outer page in place: the outer query keeps the columns it
// takes from it and its join to it; a join on a column gone goes.
TEST_F(DerivedTables, ADerivedTablesPageChangesItsBoxInPlace) {
  w->show();
  QCoreApplication::processEvents();
  const auto runs = [this](const char *rows) {
    const QString sql = F()->Text();
    QString error;
    EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql, &error)), rows) << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
    ASSERT_TRUE(Run()) << sql.toStdString();
    EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
    EXPECT_EQ(Sorted(GridRows()), rows) << sql.toStdString();
    ASSERT_TRUE(F()->SwitchToPage(0));
  };
  RoundTrips(QStringLiteral(
      "SELECT v.c, s.a FROM (SELECT a FROM items WHERE b > 5) AS s JOIN v ON s.a = v.a"));
  ASSERT_TRUE(F()->SwitchToPage(0));
  qbwin::ShowPage(F(), QStringLiteral("s"));
  ASSERT_TRUE(qbwin::CheckPageColumn(F(), QStringLiteral("items"), QStringLiteral("b"), true));
  qbwin::ShowPage(F(), QStringLiteral("Query 1"));
  EXPECT_TRUE(qbwin::ColumnChecked(F(), QStringLiteral("s"), QStringLiteral("a")));
  EXPECT_EQ(qbwin::LinkCount(F()), 1);
  runs("30\t3");

  qbwin::ShowPage(F(), QStringLiteral("s"));
  ASSERT_TRUE(qbwin::CheckPageColumn(F(), QStringLiteral("items"), QStringLiteral("a"), false));
  qbwin::ShowPage(F(), QStringLiteral("Query 1"));
  EXPECT_EQ(qbwin::LinkCount(F()), 0);
  runs("10\n10\n30\n30");
}

} // namespace

namespace {

// A derived table's box deleted from the outer page takes the derived
// table's page along: the statement run is the one the diagram shows.
TEST_F(DerivedTables, ADerivedTablesBoxDeletedTakesItsPageAlong) {
  w->show();
  QCoreApplication::processEvents();
  RoundTrips(QStringLiteral(
      "SELECT v.c, s.a FROM (SELECT a FROM items WHERE b > 5) AS s JOIN v ON s.a = v.a"));
  ASSERT_TRUE(F()->SwitchToPage(0));
  ASSERT_TRUE(qbwin::DeleteBox(F(), QStringLiteral("s")));
  EXPECT_EQ(qbwin::PageNames(F()).join(u',').toStdString(), "Query 1");
  const QString sql = F()->Text();
  ASSERT_TRUE(Run()) << sql.toStdString();
  EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
  EXPECT_EQ(Sorted(GridRows()), "10\n30") << sql.toStdString();
  if (FoldsTableNames())
    return;
  // The table v goes alone where the server tells it from the derived V.
  RoundTrips(QStringLiteral("SELECT V.a, v.c FROM (SELECT a FROM items) AS V JOIN v ON V.a = v.a"));
  ASSERT_TRUE(F()->SwitchToPage(0));
  ASSERT_TRUE(qbwin::DeleteBox(F(), QStringLiteral("v")));
  EXPECT_EQ(qbwin::PageNames(F()).join(u',').toStdString(), "Query 1,V");
  EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), F()->Text())), "1\n2\n3");
}

} // namespace

namespace {

// Delete subquery on a derived table's node in the query tree takes the
// derived table's box from the outer page along: the statement run names
// no table that is not there.
TEST_F(DerivedTables, DeleteSubqueryInTheTreeTakesTheDerivedTablesBoxAlong) {
  w->show();
  QCoreApplication::processEvents();
  RoundTrips(QStringLiteral(
      "SELECT v.c, s.a FROM (SELECT a FROM items WHERE b > 5) AS s JOIN v ON s.a = v.a"));
  ASSERT_EQ(qbwin::PageNames(F()).join(u',').toStdString(), "Query 1,s");
  DialogAnswers dialogs;
  dialogs.Install();
  dialogs.Answers << qMakePair(int(mrYes), false);
  ASSERT_TRUE(F()->SwitchToPage(0));
  ASSERT_TRUE(qbwin::TreeCommand(F(), QStringLiteral("s"), QStringLiteral("Delete subquery")));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.Asked.join(u'\n').toStdString(),
            "Are you sure you want to delete query? | &Yes,&No");
  EXPECT_EQ(qbwin::PageNames(F()).join(u',').toStdString(), "Query 1");
  EXPECT_EQ(qbwin::BoxCount(F()), 1);
  EXPECT_TRUE(qbwin::BoxBounds(F(), QStringLiteral("s")).isNull());
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("builder-derived-deleted-in-tree")));
  const QString sql = F()->Text();
  EXPECT_FALSE(sql.contains(QLatin1String("s."))) << sql.toStdString();
  ASSERT_TRUE(Run()) << sql.toStdString();
  EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
  EXPECT_EQ(Sorted(GridRows()), "10\n30") << sql.toStdString();
  // No answers the question: page and box stay.
  RoundTrips(QStringLiteral(
      "SELECT v.c, s.a FROM (SELECT a FROM items WHERE b > 5) AS s JOIN v ON s.a = v.a"));
  dialogs.Answers << qMakePair(int(mrNo), false);
  ASSERT_TRUE(F()->SwitchToPage(0));
  ASSERT_TRUE(qbwin::TreeCommand(F(), QStringLiteral("s"), QStringLiteral("Delete subquery")));
  QCoreApplication::processEvents();
  EXPECT_EQ(qbwin::PageNames(F()).join(u',').toStdString(), "Query 1,s");
  qbwin::ShowPage(F(), QStringLiteral("Query 1"));
  EXPECT_EQ(qbwin::BoxCount(F()), 2);
}

// Words the server keeps for no syntax of its own name columns and tables,
// as the server takes them, and come back from the builder as statements
// giving the same rows.
TEST_F(DerivedTables, WordsTheServerDoesNotReserveNameColumnsAndTables) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sql :
       {"CREATE TABLE tickets (id INT, status VARCHAR(10), type INT, comment VARCHAR(20), date "
        "CHAR(10), text VARCHAR(10))",
        "INSERT INTO tickets VALUES (1, 'open', 2, 'a', '2024-01-02', 'x'), (2, 'done', 1, 'b', "
        "'2024-01-02', 'y'), (3, 'open', 3, 'ab', '2024-03-04', 'z')"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  for (const char *c : {
           "SELECT id, status, type FROM tickets WHERE status = 'open' ORDER BY type DESC",
           "SELECT date, COUNT(*) AS n FROM tickets GROUP BY date",
           "SELECT t.comment, text FROM tickets t WHERE comment LIKE 'a%' AND type > 1",
           "SELECT DISTINCT status FROM tickets JOIN items ON items.a = tickets.type",
           "SELECT id FROM tickets WHERE (status = 'open' OR type = 1) AND (comment LIKE 'a%')",
           "SELECT a AS first FROM items",
           "SELECT a AS last, b AS status FROM items WHERE b > 5",
           "SELECT a AS date, b AS comment FROM items ORDER BY comment DESC",
           "SELECT items.a AS `first`, v.c AS text FROM items JOIN v ON v.a = items.a",
           "SELECT first.a, first.b AS time FROM items AS first WHERE first.b < 7",
           "SELECT status.c AS type FROM v AS status UNION ALL SELECT a AS first FROM items",
           "SELECT COUNT(*) AS first, b AS data FROM items GROUP BY b ORDER BY first",
       }) {
    const QString typed = QString::fromUtf8(c);
    SCOPED_TRACE(c);
    QString error;
    const std::string rows = Sorted(ClientQuery(server, scratch->Name(), typed, &error));
    ASSERT_EQ(error.toStdString(), "");
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(typed);
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    const QString sql = F()->Text();
    EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql, &error)), rows) << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
    ASSERT_TRUE(Run()) << sql.toStdString();
    EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
    EXPECT_EQ(Sorted(GridRows()), rows) << sql.toStdString();
  }
}

// END and FULL name columns where the server reads them so: END closes a
// CASE only after its last value, FULL is a join's word only before JOIN.
TEST_F(DerivedTables, EndAndFullNameColumns) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sql : {"CREATE TABLE spans (id INT, end INT, full INT)",
                          "INSERT INTO spans VALUES (1, 10, 0), (2, 20, 1), (3, 30, 1)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  for (const char *c : {
           "SELECT end, full FROM spans",
           "SELECT id FROM spans WHERE end > 10 AND full = 1 ORDER BY end DESC",
           "SELECT end + full AS s, COALESCE(end, 0) AS e FROM spans",
           "SELECT CASE end WHEN 10 THEN end ELSE full END AS x FROM spans",
           "SELECT CASE WHEN full = 1 THEN end END AS x, end FROM spans",
           "SELECT SUM(CASE WHEN end > 10 THEN full END) AS n FROM spans",
           "SELECT id end FROM spans",
           "SELECT CASE WHEN full = 1 THEN @unset END AS x, id FROM spans",
       })
    RoundTrips(QString::fromUtf8(c));
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT id, end, full FROM spans WHERE end > 10"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-end-full-columns")));
}

// A statement after the separator is no part of the query: the text stays
// on the edit page whole, with the reason, where the builder took the first
// statement and the rest vanished from the text.
TEST_F(DerivedTables, ASecondStatementKeepsTheTextOnTheEditPage) {
  for (const char *c :
       {"SELECT a FROM items; DELETE FROM items", "SELECT a FROM items;\nSELECT b FROM items;",
        "SELECT a FROM items UNION SELECT c FROM v; SELECT 1"}) {
    SCOPED_TRACE(c);
    const QString sql = QString::fromUtf8(c);
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(sql);
    EXPECT_FALSE(F()->SwitchToPage(0));
    ASSERT_TRUE(F()->SwitchToPage(1));
    EXPECT_EQ(F()->smmEdit()->Text().toStdString(), sql.toStdString());
    EXPECT_TRUE(w->mmMessage()->toPlainText().contains(QStringLiteral("Only one statement")))
        << w->mmMessage()->toPlainText().toStdString();
  }
  // One statement with its separators and a comment after them goes in.
  RoundTrips(QStringLiteral("SELECT a FROM items WHERE b > 5;; -- the end"));
}

// "#" comments to the end of its line, as the server reads it: what the
// next line holds is still the statement's (a sorting, a condition, a
// column), also after a comment right behind a word.
TEST_F(DerivedTables, AHashCommentEndsAtItsLine) {
  for (const char *c : {
           "SELECT a, b # the second\nFROM items WHERE b > 5 # both\nAND a < 3",
           "SELECT a#right after the word\n, b FROM items",
           "SELECT items.a, v.c FROM items # joined\nJOIN v ON v.a = items.a",
           "SELECT a FROM items WHERE a IN (1, # one\n3)",
       })
    RoundTrips(QString::fromUtf8(c));
  EXPECT_EQ(OrderedRows(QStringLiteral("SELECT a FROM items ORDER BY a # the last first\nDESC")),
            "3\n2\n1");
}

// The server has no FULL JOIN: in "t full JOIN u" the word names t, and a
// FULL OUTER JOIN, which it refuses, is refused here too, the text left as
// typed; it was read as a full outer join and written back as one.
TEST_F(DerivedTables, FullBeforeJoinNamesTheTableBefore) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *c : {
           "SELECT full.a, v.c FROM items full JOIN v ON full.a = v.a",
           "SELECT * FROM items full JOIN v ON full.a = v.a WHERE full.b > 5",
           "SELECT full.b, x.c FROM items full LEFT JOIN v x ON x.a = full.a",
       }) {
    RoundTrips(QString::fromUtf8(c));
    EXPECT_EQ(qbwin::BoxCount(F()), 2);
    EXPECT_EQ(qbwin::LinkCount(F()), 1);
  }
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(
      QStringLiteral("SELECT full.b, v.c FROM items full JOIN v ON v.a = full.a"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-full-alias")));
  for (const char *c : {"SELECT items.a, v.c FROM items FULL OUTER JOIN v ON items.a = v.a",
                        "SELECT items.a, v.c FROM items FULL JOIN v ON items.a = v.a"}) {
    SCOPED_TRACE(c);
    const QString sql = QString::fromUtf8(c);
    QString error;
    ClientQuery(server, scratch->Name(), sql, &error);
    EXPECT_NE(error.toStdString(), "");
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(sql);
    EXPECT_FALSE(F()->SwitchToPage(0));
    EXPECT_EQ(F()->smmEdit()->Text(), sql);
    EXPECT_TRUE(w->mmMessage()->toPlainText().startsWith(
        QStringLiteral("Query Builder can't visualize the query.")))
        << w->mmMessage()->toPlainText().toStdString();
  }
}

// An interval added to or taken from a date, "NOW() - INTERVAL 1 DAY", is
// part of the expression: its words end no condition and name no alias.
TEST_F(DerivedTables, IntervalsAreReadIntoTheirExpressions) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sql : {"CREATE TABLE stamps (id INT, d DATETIME)",
                          "INSERT INTO stamps VALUES (1, NOW() - INTERVAL 3 DAY), (2, NOW() - "
                          "INTERVAL 100 DAY), (3, '2020-02-28 22:30:00')"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  for (const char *c : {
           "SELECT id FROM stamps WHERE d > NOW() - INTERVAL 30 DAY",
           "SELECT id FROM stamps ORDER BY d - INTERVAL id * 100 DAY",
           "SELECT id FROM stamps WHERE d - INTERVAL (id + 1) DAY < NOW() - INTERVAL 50 DAY",
           "SELECT id FROM stamps WHERE d BETWEEN NOW() - INTERVAL 30 DAY AND NOW() + INTERVAL "
           "'1 2' DAY_HOUR AND id > 0",
       })
    RoundTrips(QString::fromUtf8(c));
  // A date in the select list: the result page shows it in its own format,
  // so the rows are the server's for both texts.
  for (const char *c :
       {"SELECT id, d + INTERVAL 1 DAY AS tomorrow FROM stamps WHERE id = 3",
        "SELECT id, DATE_ADD(d, INTERVAL 2 HOUR) AS later FROM stamps WHERE id = 3"}) {
    SCOPED_TRACE(c);
    const QString typed = QString::fromUtf8(c);
    QString error;
    const QString rows = ClientQuery(server, scratch->Name(), typed, &error);
    ASSERT_EQ(error.toStdString(), "");
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(typed);
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    const QString sql = F()->Text();
    EXPECT_EQ(ClientQuery(server, scratch->Name(), sql, &error).toStdString(), rows.toStdString());
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
    EXPECT_TRUE(sql.contains(QLatin1String("AS `tomorrow`")) ||
                sql.contains(QLatin1String("AS `later`")))
        << sql.toStdString();
  }
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(
      QStringLiteral("SELECT id FROM stamps WHERE d > NOW() - INTERVAL 30 DAY"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-interval")));
  // An interval without its unit the server refuses; so does the builder.
  const QString unitless = QStringLiteral("SELECT id FROM stamps WHERE d > NOW() - INTERVAL 1");
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(unitless);
  EXPECT_FALSE(F()->SwitchToPage(0));
  EXPECT_EQ(F()->smmEdit()->Text(), unitless);
}

// An interval written first, "INTERVAL 1 DAY + d", is a value too, in a
// condition, a sorting or an argument; a "-" after it, or no sum at all,
// the server refuses, and so does the builder. The server adds the interval
// to all that follows the "+" ("d > NOW()" too): the statement written back
// keeps the words in their order, so it reads the same.
TEST_F(DerivedTables, AnIntervalWrittenFirstIsAValue) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sql : {"CREATE TABLE stamps (id INT, d DATETIME)",
                          "INSERT INTO stamps VALUES (1, NOW() - INTERVAL 3 DAY), (2, NOW() - "
                          "INTERVAL 100 DAY), (3, '2020-02-28 22:30:00')"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  for (const char *c : {
           "SELECT id FROM stamps WHERE INTERVAL 1 DAY + d > NOW() - INTERVAL 50 DAY",
           "SELECT id FROM stamps WHERE (INTERVAL 1 DAY + d) > NOW() - INTERVAL 50 DAY",
           "SELECT id FROM stamps WHERE id > 0 AND INTERVAL 1 DAY + d IS NOT NULL OR id = 3",
           "SELECT id FROM stamps WHERE NOW() - INTERVAL 50 DAY < INTERVAL 1 DAY + d AND id < 3",
           "SELECT id FROM stamps ORDER BY INTERVAL id DAY + d",
           "SELECT id, YEAR(INTERVAL 1 YEAR + d) AS y FROM stamps WHERE id = 3",
           "SELECT id, INTERVAL 1 YEAR + d < NOW() - INTERVAL 50 DAY AS y FROM stamps",
       })
    RoundTrips(QString::fromUtf8(c));
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(
      QStringLiteral("SELECT id FROM stamps WHERE INTERVAL 1 DAY + d > NOW() - INTERVAL 50 DAY"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-interval-first")));
  for (const char *c : {"SELECT id FROM stamps WHERE INTERVAL 1 DAY - d > NOW()",
                        "SELECT id FROM stamps WHERE INTERVAL 1 DAY > NOW()"}) {
    SCOPED_TRACE(c);
    const QString refused = QString::fromUtf8(c);
    QString error;
    ClientQuery(server, scratch->Name(), refused, &error);
    ASSERT_NE(error, QString());
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(refused);
    EXPECT_FALSE(F()->SwitchToPage(0));
    EXPECT_EQ(F()->smmEdit()->Text(), refused);
  }
}

// A GROUP BY entry that is an expression, "a + 1" or "d - INTERVAL 1 DAY",
// is read whole; the statement written back groups the rows as the typed
// one does.
TEST_F(DerivedTables, AGroupByExpressionIsReadWhole) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sql : {"CREATE TABLE stamps (id INT, d DATE)",
                          "INSERT INTO stamps VALUES (1, '2020-01-01'), (2, '2020-01-01'), "
                          "(3, '2020-03-01')"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  for (const char *c : {
           "SELECT COUNT(*) AS n FROM items GROUP BY a + 1",
           "SELECT COUNT(*) AS n FROM items GROUP BY b - a, a % 2",
           "SELECT COUNT(*) AS n FROM items GROUP BY items.b * 2 > 10 ORDER BY n",
           "SELECT SUM(id) AS s FROM stamps GROUP BY d - INTERVAL 1 DAY",
           "SELECT a + 1 AS x, COUNT(*) AS n FROM items GROUP BY a + 1",
           "SELECT a % 2 AS p, COUNT(*) AS n FROM items GROUP BY a % 2, ABS(b) > 5",
           "SELECT a % 2 AS p, COUNT(*) AS n FROM items GROUP BY a % 2, b > 5",
       })
    RoundTrips(QString::fromUtf8(c));
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT COUNT(*) AS n FROM items GROUP BY a + 1"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-group-by-expression")));
}

// Keywords the server also calls as functions (RIGHT, REPLACE, CHAR, DAY,
// HOUR, TIME, DATABASE ...) are calls before a bracket, and CURRENT_DATE
// alone is a value; a word for a value stays unquoted in a sorting too.
TEST_F(DerivedTables, KeywordsTheServerCallsAreFunctions) {
  for (const char *c : {
           "SELECT a, RIGHT(CONCAT('x', b), 1) AS r, REPLACE(CONCAT(a), '1', 'one') AS p FROM "
           "items",
           "SELECT CHAR(65 + a) AS c FROM items WHERE RIGHT(b, 1) = '6'",
           "SELECT HOUR(TIME('10:11:12')) AS h, MINUTE(TIMESTAMP('2020-01-01 10:11:12')) AS m, "
           "SECOND('10:11:12') AS s FROM items",
           "SELECT DATABASE() IS NOT NULL AS d, CURRENT_DATE - INTERVAL 1 DAY < CURRENT_DATE AS t "
           "FROM items",
           "SELECT DAY(CURRENT_DATE) AS d, COUNT(*) AS n FROM items GROUP BY DAY(CURRENT_DATE)",
           "SELECT a FROM items WHERE DAY(CURRENT_DATE) > 0 ORDER BY CURRENT_DATE, a",
           "SELECT a, UTC_DATE > 0 AS u FROM items ORDER BY UTC_DATE, a",
       })
    RoundTrips(QString::fromUtf8(c));
}

// "IS [NOT] NULL" (TRUE, FALSE, UNKNOWN) after a value of the select list,
// a sorting or a grouping tests that value, as in a condition.
TEST_F(DerivedTables, ATestOfAValueIsPartOfIt) {
  for (const char *c : {
           "SELECT a, b IS NULL AS z FROM items",
           "SELECT a + 1 IS NOT NULL AS n, a FROM items",
           "SELECT v.a, v.c IS NULL nc FROM items LEFT JOIN v ON v.a = items.a",
           "SELECT b > 5 IS TRUE AS t, MAX(b) IS NULL AS m FROM items GROUP BY b > 5",
           "SELECT COUNT(*) AS n FROM items LEFT JOIN v ON v.a = items.a GROUP BY v.c IS NULL",
       })
    RoundTrips(QString::fromUtf8(c));
  EXPECT_EQ(OrderedRows(QStringLiteral("SELECT items.a FROM items LEFT JOIN v ON v.a = items.a "
                                       "ORDER BY v.c IS NULL, items.a DESC")),
            "3\n1\n2");
}

// DIV and MOD are the server's operators of whole division and remainder,
// in the select list, after a GROUP BY name and in a sorting as in a
// condition; MOD before a bracket is still the function.
TEST_F(DerivedTables, DivAndModAreOperatorsInEveryClause) {
  for (const char *c : {
           "SELECT a DIV 2 AS h, COUNT(*) AS n FROM items GROUP BY a DIV 2",
           "SELECT b MOD 3 AS r, COUNT(*) AS n FROM items GROUP BY b MOD 3",
           "SELECT COUNT(*) AS n FROM items GROUP BY b DIV 2, a",
           "SELECT a, b div 2 FROM items ORDER BY b MOD 2, a",
           "SELECT a FROM items WHERE b DIV 2 = 3",
           "SELECT MOD(b, 2) AS m, SUM(a) DIV 2 AS s FROM items GROUP BY b MOD 2",
       })
    RoundTrips(QString::fromUtf8(c));
}

// REGEXP and RLIKE match a text against a pattern in a condition, the
// select list and a sorting, as the server reads them.
TEST_F(DerivedTables, RegexpMatchesInEveryClause) {
  for (const char *c : {
           "SELECT a FROM items WHERE CONCAT(b) REGEXP '^[56]$'",
           "SELECT a FROM items WHERE b > 6 OR CONCAT(a) RLIKE '1'",
           "SELECT a, CONCAT(a, b) RLIKE '7' AS m FROM items ORDER BY CONCAT(b) REGEXP '6', a",
       })
    RoundTrips(QString::fromUtf8(c));
}

// The server's NOT REGEXP, LIKE ... ESCAPE, a bracketed value an operator
// goes on after and STRAIGHT_JOIN between two tables go into the diagram;
// the statement written back gives the rows of the one typed.
TEST_F(DerivedTables, NegatedMatchesEscapesBracketedValuesAndOrderedJoinsLoad) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *c : {
           "SELECT a FROM items WHERE CONCAT(b) NOT REGEXP '^[56]$'",
           "SELECT a, CONCAT(a) NOT RLIKE '1' AS m FROM items ORDER BY CONCAT(b) NOT REGEXP '7', a",
           "SELECT a FROM items WHERE CONCAT(b) LIKE '!5' ESCAPE '!' OR CONCAT(a, '%') LIKE "
           "'3|%' ESCAPE '|'",
           "SELECT a, CONCAT(b, '_') LIKE '6|_' ESCAPE '|' AS u FROM items",
           "SELECT a FROM items WHERE (a + b) * 2 > 14 AND NOT (b) - a = 5",
           "SELECT items.a, v.c FROM items STRAIGHT_JOIN v ON v.a = items.a",
           "SELECT items.a, v.c FROM items LEFT JOIN v ON v.a = items.a AND CONCAT(v.c) LIKE '1!0' "
           "ESCAPE '!'",
           "SELECT a FROM items WHERE ((b)) = 6 OR ((a)) IS NULL",
       })
    RoundTrips(QString::fromUtf8(c));
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral(
      "SELECT items.a, v.c FROM items STRAIGHT_JOIN v ON v.a = items.a WHERE (items.a + "
      "items.b) * 2 > 14 AND items.b NOT REGEXP '^7'"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_EQ(qbwin::BoxCount(F()), 2);
  EXPECT_EQ(qbwin::LinkCount(F()), 1);
  const QString sql = qbwin::BuilderSQL(F());
  EXPECT_TRUE(sql.contains(QStringLiteral("(items.a + items.b) * 2 > 14"))) << sql.toStdString();
  EXPECT_TRUE(sql.contains(QStringLiteral("NOT REGEXP '^7'"))) << sql.toStdString();
  // The condition written as one value shows its text.
  EXPECT_EQ(qbwin::CriteriaTexts(F()), (QStringList{QStringLiteral("(items.a + items.b) * 2 > 14"),
                                                    QStringLiteral("items.b NOT REGEXP '^7'")}));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-straight-join")));
}

// A ";" in quotes is a text, not the end of the statement, and
// GROUP_CONCAT takes its SEPARATOR: the texts go into the diagram.
TEST_F(DerivedTables, ASemicolonInQuotesAndASeparatorAreText) {
  for (const char *c : {
           "SELECT a, ';' AS s FROM items WHERE CONCAT(b, ';') <> ';'",
           "SELECT b > 5 AS big, GROUP_CONCAT(a ORDER BY a DESC SEPARATOR ';') AS g FROM items "
           "GROUP BY b > 5",
       })
    RoundTrips(QString::fromUtf8(c));
}

// An UPDATE whose data tab assigns no column sets none: run, the server
// refuses it and the rows stay as they were.
TEST_F(DerivedTables, AnUpdateThatAssignsNoColumnSetsNone) {
  TTreeList *list = w->tlObjects();
  list->ClearSelectionOfNodes();
  TTreeListNode *node = list->FindNodeByText(QStringLiteral("items"));
  ASSERT_TRUE(node);
  list->SelectNode(node, true);
  F()->QueryBuilderDragDrop(list, 40, 30);
  ASSERT_EQ(qbwin::BoxCount(F()), 1);
  DialogAnswers dialogs;
  dialogs.Install();
  auto *kind = w->findChild<QComboBox *>(QStringLiteral("QueryType"));
  ASSERT_NE(kind, nullptr);
  const int index = kind->findText(QStringLiteral("Update"));
  ASSERT_GE(index, 0);
  kind->setCurrentIndex(index);
  Q_EMIT kind->activated(index);
  QCoreApplication::processEvents();
  qbwin::ShowTab(F(), 4);
  EXPECT_EQ(qbwin::DataCell(F(), 0, 0), QString());
  qbwin::ShowTab(F(), 0);
  qbwin::EditCriterion(F(), 0, 0, QStringLiteral("items.a"));
  qbwin::EditCriterion(F(), 0, 1, QStringLiteral("="));
  qbwin::EditCriterion(F(), 0, 2, QStringLiteral("1"));
  const QString sql = qbwin::BuilderSQL(F());
  EXPECT_FALSE(sql.contains(QStringLiteral("NULL"))) << sql.toStdString();
  Run();
  EXPECT_TRUE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
  EXPECT_EQ(
      ClientQuery(server, scratch->Name(), QStringLiteral("SELECT a, b FROM items ORDER BY a"))
          .trimmed()
          .toStdString(),
      "1\t5\n2\t6\n3\t7")
      << sql.toStdString();
}

// The value an UPDATE gives a column may hold the words of an expression
// (CASE ... END with ELSE NULL, an interval, IS NULL, AND): typed on the
// edit page, it goes into the builder, shows on the data tab, and the run
// changes the rows as the typed statement does.
TEST_F(DerivedTables, AnUpdatesValueMayHoldTheWordsOfAnExpression) {
  const QString typed = QStringLiteral(
      "UPDATE items SET b = CASE WHEN a > 1 THEN b + 10 ELSE NULL END, a = a IS NULL AND b > 0 "
      "WHERE a < 3");
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(typed);
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  qbwin::ShowTab(F(), 4);
  EXPECT_EQ(qbwin::DataCell(F(), 0, 1),
            QStringLiteral("CASE WHEN a > 1 THEN b + 10 ELSE NULL END"));
  EXPECT_EQ(qbwin::DataCell(F(), 1, 1), QStringLiteral("a IS NULL AND b > 0"));
  const QString sql = qbwin::BuilderSQL(F());
  ASSERT_TRUE(Run()) << sql.toStdString();
  EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
  EXPECT_EQ(
      ClientQuery(server, scratch->Name(), QStringLiteral("SELECT a, b FROM items ORDER BY b"))
          .trimmed()
          .toStdString(),
      "0\tNULL\n3\t7\n0\t16")
      << sql.toStdString();
}

// CASE ... END is a value inside a condition, a sorting, an expression of
// the select list or the result of another CASE, read into the expression
// as typed; without its END it is refused, as the server refuses it.
TEST_F(DerivedTables, CaseIsAValueInsideExpressions) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *c : {
           "SELECT a FROM items WHERE CASE WHEN b > 5 THEN 1 ELSE 0 END = 1",
           "SELECT a FROM items WHERE b = CASE a WHEN 1 THEN 5 WHEN 3 THEN 7 END AND a > 0",
           "SELECT a FROM items WHERE (CASE WHEN a > 1 THEN 'y' ELSE 'n' END) = 'y'",
           "SELECT a, b FROM items ORDER BY CASE WHEN a = 2 THEN 0 ELSE 1 END, a DESC",
           "SELECT a, 1 + CASE WHEN b = 5 THEN 10 END AS x FROM items",
           "SELECT a, CASE WHEN b = 5 THEN 10 ELSE 0 END + 1 AS x FROM items",
           "SELECT CASE a WHEN 1 THEN 5 END * 2 + b AS x, b FROM items",
           "SELECT a, CASE WHEN b > 5 THEN 1 ELSE 0 END = 1 AS big FROM items WHERE a > 1",
           "SELECT CASE WHEN a > 1 THEN CASE WHEN b = 7 THEN 'c' ELSE 'b' END ELSE 'a' END AS x "
           "FROM "
           "items",
       })
    RoundTrips(QString::fromUtf8(c));
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(
      QStringLiteral("SELECT a FROM items WHERE CASE WHEN b > 5 THEN 1 ELSE 0 END = 1 AND a < 3"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-case-in-where")));
  const QString open = QStringLiteral("SELECT a FROM items WHERE CASE WHEN b > 5 THEN 1 = 1");
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(open);
  EXPECT_FALSE(F()->SwitchToPage(0));
  EXPECT_EQ(F()->smmEdit()->Text(), open);
}

// A join's conditions written in brackets load as they do without them: a
// link for the columns of the two tables, the rest kept as the join's
// condition, and the statement built back gives the rows the server gives
// for the one typed. A bracket that never closes is refused, the text left
// as typed.
TEST_F(DerivedTables, AJoinsConditionsInBracketsLoadAsWithout) {
  w->show();
  QCoreApplication::processEvents();
  struct TCase {
    const char *Typed, *Plain;
  };
  const TCase cases[] = {
      {"SELECT items.a, v.c FROM items JOIN v ON (v.a = items.a AND items.b = 5)",
       "SELECT items.a, v.c FROM items JOIN v ON v.a = items.a AND items.b = 5"},
      {"SELECT i.b, x.c FROM items i LEFT JOIN v x ON (x.a = i.a AND x.c > 10)",
       "SELECT i.b, x.c FROM items i LEFT JOIN v x ON x.a = i.a AND x.c > 10"},
      {"SELECT items.b, v.c FROM items JOIN v ON ((v.a = items.a) AND (items.b < 7))",
       "SELECT items.b, v.c FROM items JOIN v ON v.a = items.a AND items.b < 7"},
      {"SELECT items.b FROM items JOIN v ON (items.a = v.a AND v.c = 30) WHERE items.b > 0",
       "SELECT items.b FROM items JOIN v ON items.a = v.a AND v.c = 30 WHERE items.b > 0"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Typed);
    QString error;
    const QString typed = QString::fromUtf8(c.Typed);
    const std::string rows = Sorted(ClientQuery(server, scratch->Name(), typed, &error));
    ASSERT_EQ(error.toStdString(), "");
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(QString::fromUtf8(c.Plain));
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    const QString plain = F()->Text();
    const int plainLinks = qbwin::LinkCount(F());
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(typed);
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    EXPECT_EQ(qbwin::LinkCount(F()), 1);
    EXPECT_EQ(qbwin::LinkCount(F()), plainLinks);
    const QString sql = F()->Text();
    EXPECT_EQ(sql.toStdString(), plain.toStdString());
    EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql, &error)), rows) << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-join-condition-brackets")));
  for (const char *c : {"SELECT * FROM items JOIN v ON (v.a = items.a AND items.b = 5",
                        "SELECT * FROM items JOIN v ON (v.a = items.a) AND (items.b = 5"}) {
    SCOPED_TRACE(c);
    const QString sql = QString::fromUtf8(c);
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(sql);
    EXPECT_FALSE(F()->SwitchToPage(0));
    EXPECT_EQ(F()->smmEdit()->Text(), sql);
    EXPECT_TRUE(w->mmMessage()->toPlainText().startsWith(
        QStringLiteral("Query Builder can't visualize the query.")))
        << w->mmMessage()->toPlainText().toStdString();
  }
}

// A join to joins in brackets is one link per condition, and the statement
// built back keeps the tables in the order typed: the condition after the
// bracket was linked twice, written twice, and its table written last, so
// that SELECT * gave its columns in another order.
TEST_F(DerivedTables, AJoinToJoinsInBracketsLinksEachConditionOnce) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sql : {"CREATE TABLE w (a INT, b INT)", "INSERT INTO w VALUES (1, 1), (3, 2)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  for (const char *c : {
           "SELECT * FROM items JOIN (v JOIN w ON v.a = w.a) ON items.a = v.a",
           "SELECT x.b, y.c, z.b FROM items x JOIN (v y JOIN w z ON z.a = y.a) ON y.a = x.a",
           "SELECT * FROM items JOIN (v LEFT JOIN w ON v.a = w.b) ON items.a = v.a",
       }) {
    RoundTrips(QString::fromUtf8(c));
    EXPECT_EQ(qbwin::LinkCount(F()), 2);
  }
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral(
      "SELECT items.b, v.c, w.b FROM items JOIN (v JOIN w ON v.a = w.a) ON items.a = v.a"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_EQ(qbwin::LinkCount(F()), 2);
  EXPECT_EQ(F()->Text().count(QLatin1String("`items`.`a` = `v`.`a`")), 1)
      << F()->Text().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-join-to-bracket")));
}

// A join inside brackets takes the chain of its conditions, "ON u.a = w.a
// AND w.b = 1", as one outside them does.
TEST_F(DerivedTables, AJoinInBracketsTakesTheChainOfItsConditions) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sql : {"CREATE TABLE w (a INT, b INT)", "INSERT INTO w VALUES (1, 1), (3, 2)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  struct TCase {
    const char *Typed;
    int Links;
  };
  for (const TCase &c : {
           TCase{"SELECT items.a, v.c, w.b FROM items JOIN (v JOIN w ON v.a = w.a AND w.b = 1) ON "
                 "items.a = v.a",
                 2},
           TCase{"SELECT * FROM items JOIN (v JOIN w ON v.a = w.a AND w.b > 0 AND v.c = w.a * 10) "
                 "ON items.a = v.a AND items.b < 7",
                 2},
           TCase{"SELECT * FROM items JOIN (v JOIN w ON (v.a = w.a AND w.b < 2) JOIN items i ON "
                 "i.a = w.a AND i.b > 0) ON items.a = v.a",
                 3},
       }) {
    RoundTrips(QString::fromUtf8(c.Typed));
    EXPECT_EQ(qbwin::LinkCount(F()), c.Links) << c.Typed;
  }
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT items.b, v.c, w.b FROM items JOIN (v JOIN w ON "
                                         "v.a = w.a AND w.b = 1) ON items.a = v.a"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-bracket-join-chain")));
}

// Joins in brackets are written one after the other as the model holds
// them: where that gives another result, an outer join to the bracket or a
// RIGHT JOIN in it, the statement is refused with the bracket named, the
// text left as typed. "t LEFT JOIN (u JOIN w ...)" was built as "t LEFT
// JOIN u ... INNER JOIN w", which drops the rows of t without u and w.
TEST_F(DerivedTables, JoinsInBracketsThatDoNotFlattenAreRefused) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sql :
       {"CREATE TABLE w (a INT, b INT)", "INSERT INTO w VALUES (1, 1), (3, 2), (5, 3)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  struct TCase {
    const char *Typed;
    int Column;
  };
  for (const TCase &c : {
           TCase{"SELECT items.a, v.c, w.b FROM items LEFT JOIN (v JOIN w ON v.a = w.a) ON items.a "
                 "= v.a",
                 47},
           TCase{
               "SELECT items.a, v.c, w.b FROM items JOIN (v RIGHT JOIN w ON v.a = w.a) ON items.a "
               "= v.a",
               42},
           TCase{"SELECT * FROM items RIGHT JOIN (v LEFT JOIN w ON v.a = w.a) ON items.a = v.a",
                 32},
           TCase{"SELECT * FROM items JOIN (v JOIN (w RIGHT JOIN items i ON i.a = w.a) ON v.a = "
                 "w.a) ON items.a = v.a",
                 34},
       }) {
    SCOPED_TRACE(c.Typed);
    const QString sql = QString::fromUtf8(c.Typed);
    QString error;
    ClientQuery(server, scratch->Name(), sql, &error);
    ASSERT_EQ(error.toStdString(), "");
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(sql);
    EXPECT_FALSE(F()->SwitchToPage(0));
    EXPECT_EQ(F()->smmEdit()->Text(), sql);
    EXPECT_EQ(w->mmMessage()->toPlainText().toStdString(),
              QStringLiteral("Query Builder can't visualize the query.\nParser error: Joins in "
                             "brackets are supported only after INNER JOIN and only with inner "
                             "and left joins in them: '(' at position %1 of line 1.")
                  .arg(c.Column)
                  .toStdString());
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-bracket-join-refused")));
  // An inner join to the bracket of inner and left joins is written as typed.
  RoundTrips(QStringLiteral("SELECT * FROM items JOIN (v JOIN (w LEFT JOIN items i ON i.a = w.a) "
                            "ON v.a = w.a) ON items.a "
                            "= v.a"));
}

// A join's conditions all hold together: one of several, "ON t.a = u.a OR
// t.b = u.b", the diagram has no link for. It is refused with the OR named,
// not as an invalid token, and the text is left as typed.
TEST_F(DerivedTables, OrInAJoinsConditionIsRefusedByName) {
  w->show();
  QCoreApplication::processEvents();
  struct TCase {
    const char *Typed, *Word;
    int Column;
  };
  for (const TCase &c : {
           TCase{"SELECT items.a, v.c FROM items JOIN v ON items.a = v.a OR items.b = v.c", "OR",
                 56},
           TCase{"SELECT items.a, v.c FROM items LEFT JOIN v ON (items.a = v.a or items.b = 5)",
                 "or", 62},
           TCase{
               "SELECT items.a, v.c FROM items JOIN v ON items.a = v.a AND (v.c = 10 OR items.b = "
               "7)",
               "OR", 70},
       }) {
    SCOPED_TRACE(c.Typed);
    const QString sql = QString::fromUtf8(c.Typed);
    QString error;
    ClientQuery(server, scratch->Name(), sql, &error);
    ASSERT_EQ(error.toStdString(), "");
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(sql);
    EXPECT_FALSE(F()->SwitchToPage(0));
    EXPECT_EQ(F()->smmEdit()->Text(), sql);
    EXPECT_EQ(w->mmMessage()->toPlainText().toStdString(),
              QStringLiteral("Query Builder can't visualize the query.\nParser error: OR in the "
                             "condition of a join is not supported: '%1' at position %2 of line 1.")
                  .arg(QString::fromLatin1(c.Word))
                  .arg(c.Column)
                  .toStdString());
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-join-or-refused")));
  // OR in WHERE after the join stays a condition of the query.
  RoundTrips(QStringLiteral(
      "SELECT items.a FROM items JOIN v ON items.a = v.a WHERE items.b = 5 OR v.c = 30"));
}

// The query tree shows every page's name whole at the width the window
// opens with: the union parts' marks and a derived table's alias.
TEST_F(DerivedTables, TheQueryTreeShowsEveryNameWhole) {
  w->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(
      QStringLiteral("SELECT a FROM items UNION ALL SELECT wide_rows_of_v.c FROM (SELECT c FROM v "
                     "WHERE c > 10) AS "
                     "wide_rows_of_v UNION SELECT b FROM items UNION ALL SELECT 5"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  QCoreApplication::processEvents();
  auto *tree = F()->findChild<QTreeWidget *>(QStringLiteral("QueryTree"));
  ASSERT_NE(tree, nullptr);
  tree->expandAll();
  QCoreApplication::processEvents();
  EXPECT_EQ(qbwin::PageNames(F()).join(QLatin1Char('|')).toStdString(),
            "Query 1|Query 2 [union all]|wide_rows_of_v|Query 3 [union]|Query 4 [union all]");
  const QFontMetrics fm(tree->font());
  const int margin =
      2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    const QTreeWidgetItem *item = *it;
    SCOPED_TRACE(item->text(0).toStdString());
    const int iconSize = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    const int icon = item->icon(0).isNull() ? 0 : iconSize + 4;
    EXPECT_GE(tree->visualItemRect(item).width(),
              fm.horizontalAdvance(item->text(0)) + icon + margin);
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("builder-query-tree")));
}

// A part of a union sorted on its own page goes into brackets, in which
// the sorting is its own: outside them the server refuses an ORDER BY
// before a UNION.
TEST_F(DerivedTables, APartSortedOnItsOwnPageIsWrittenInBrackets) {
  w->show();
  QCoreApplication::processEvents();
  const QString typed = QStringLiteral("SELECT a FROM items UNION ALL SELECT c FROM v");
  QString error;
  const std::string rows = Sorted(ClientQuery(server, scratch->Name(), typed, &error));
  ASSERT_EQ(error.toStdString(), "");
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(typed);
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  qbwin::ShowPage(F(), QStringLiteral("Query 1"));
  ASSERT_EQ(qbwin::SortBy(F(), QStringLiteral("items.a"), true).toStdString(), "");
  const QString sql = F()->Text();
  EXPECT_TRUE(sql.startsWith(QLatin1Char('('))) << sql.toStdString();
  EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql, &error)), rows) << sql.toStdString();
  EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
  ASSERT_TRUE(Run()) << sql.toStdString();
  EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
  EXPECT_EQ(Sorted(GridRows()), rows) << sql.toStdString();
}

// LIMIT takes the numbers the server takes, up to the largest it knows;
// a number beyond it is refused as the server refuses it, the text left as
// typed. Past the range of a 32-bit number they were written back as 0.
TEST_F(DerivedTables, LimitsKeepTheNumbersTheServerTakes) {
  for (const char *c : {
           "SELECT a FROM items ORDER BY a LIMIT 18446744073709551615 OFFSET 1",
           "SELECT a FROM items LIMIT 3000000000",
           "SELECT b FROM items ORDER BY b LIMIT 4294967296, 18446744073709551615",
       })
    RoundTrips(QString::fromUtf8(c));
  Refused(QStringLiteral("SELECT a FROM items LIMIT 18446744073709551616"));
}

// The select options stand before or after DISTINCT, DISTINCTROW or ALL,
// as the server reads them; SQL_CACHE, SQL_NO_CACHE and SQL_CALC_FOUND_ROWS
// among them. They were taken for a column of that name.
TEST_F(DerivedTables, SelectOptionsStandOnEitherSideOfTheFilterWord) {
  for (const char *c : {
           "SELECT DISTINCT SQL_NO_CACHE b FROM items",
           "SELECT SQL_CACHE a FROM items WHERE b > 5",
           "SELECT SQL_CALC_FOUND_ROWS DISTINCT a FROM items ORDER BY a LIMIT 2",
           "SELECT DISTINCT SQL_BUFFER_RESULT HIGH_PRIORITY a FROM items",
       })
    RoundTrips(QString::fromUtf8(c));
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT DISTINCT SQL_NO_CACHE b FROM items"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  EXPECT_TRUE(qbwin::BuilderSQL(F()).startsWith(QStringLiteral("SELECT SQL_NO_CACHE DISTINCT")))
      << qbwin::BuilderSQL(F()).toStdString();
}

// A block comment ends at its first "*/", as the server ends it; one whose
// text the server runs ("/*!", "/*M!") is refused by name and the text
// stays as typed. The builder dropped such a comment with what it held,
// and read on past the end of a comment holding "/*".
TEST_F(DerivedTables, CommentsEndAndRunAsTheServerReadsThem) {
  RoundTrips(QStringLiteral("SELECT a /* one /* */ FROM items -- */ FROM v"));
  for (const char *c : {
           "SELECT a /*! , b */ FROM items",
           "SELECT a FROM items WHERE a = 1 /*M! OR a = 2 */",
           "/*!40000 SELECT a FROM items */",
       })
    Refused(QString::fromUtf8(c),
            QStringLiteral("A comment whose text the server runs is not supported"));
}

// A table named with its database and without an alias is known by its
// own name as well, as the server knows it: "SELECT items.a FROM db.items"
// has one table. The select list's items was taken for a second one and
// the server refused the statement written back.
TEST_F(DerivedTables, ATableNamedWithItsDatabaseIsKnownByItsOwnName) {
  const QString db = QLatin1Char('`') + scratch->Name() + QLatin1Char('`');
  for (const QString &c : {
           QStringLiteral("SELECT items.a, items.b FROM %1.items WHERE items.b > 5"),
           QStringLiteral("SELECT items.a FROM %1.items ORDER BY items.a DESC"),
           QStringLiteral("SELECT items.a, v.c FROM %1.items JOIN v ON v.a = %1.items.a"),
       })
    RoundTrips(c.arg(db));
}

// An alias that differs from its column only in the letter case names the
// result's column as spelled; the builder left it out, and the column was
// named as the table names it.
TEST_F(DerivedTables, AnAliasInAnotherLetterCaseNamesTheColumn) {
  RoundTrips(QStringLiteral("SELECT a AS A, items.b AS `B` FROM items WHERE a > 1"));
  ASSERT_TRUE(Run());
  TDataSet *q = F()->DataFrame() ? F()->DataFrame()->Query() : nullptr;
  ASSERT_TRUE(q && q->Active());
  QStringList names;
  for (int i = 0; i < q->FieldCount(); ++i)
    names << q->Fields()->Fields(i)->FieldName();
  EXPECT_EQ(names, QStringList({"A", "B"})) << qbwin::BuilderSQL(F()).toStdString();
}

// A query inside another names the columns of the enclosing query's
// tables in its select list, as the server lets it: they stay columns of
// that table and are no table of the inner query. The inner query was
// written with the enclosing one's table in its FROM list, which the
// server refused.
TEST_F(DerivedTables, AnInnerQueryNamesColumnsOfTheEnclosingOne) {
  for (const char *c : {
           "SELECT items.a, (SELECT items.b FROM v WHERE v.a = items.a) AS m FROM items",
           "SELECT a FROM items WHERE EXISTS (SELECT items.a FROM v WHERE v.a = items.a)",
           "SELECT x.a FROM items x WHERE x.b IN (SELECT x.b FROM v WHERE v.c > x.b * 2)",
       })
    RoundTrips(QString::fromUtf8(c));
}

// A sorting or grouping by position ("ORDER BY 2") follows the column it
// names when a column is unticked, deleted from the selection or moved,
// and goes with its column. It kept its number, so the rows came sorted
// by another column, or the server refused the statement.
TEST_F(DerivedTables, PositionsOfSortingAndGroupingFollowTheirColumns) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *sql :
       {"CREATE TABLE pos (x INT, y INT)", "INSERT INTO pos VALUES (1, 30), (2, 20), (3, 10)"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  const struct {
    const char *Typed;
    std::function<void(TQueryBuilderFrame *)> Edit;
    const char *Rows;
  } cases[] = {
      {"SELECT y, x FROM pos ORDER BY 2",
       [](TQueryBuilderFrame *f) {
         qbwin::ShowTab(f, 1);
         qbwin::SelectionUp(f, 1);
       },
       "1\t30\n2\t20\n3\t10"},
      {"SELECT y, x FROM pos ORDER BY 2 DESC",
       [](TQueryBuilderFrame *f) {
         qbwin::ShowTab(f, 1);
         qbwin::DeleteSelectionRow(f, 0);
       },
       "3\n2\n1"},
      {"SELECT y, x FROM pos ORDER BY 1",
       [](TQueryBuilderFrame *f) { qbwin::CheckColumn(f, "pos", "y", false); }, nullptr},
      {"SELECT x, y, COUNT(*) AS n FROM pos GROUP BY 1, 2 ORDER BY 2 DESC",
       [](TQueryBuilderFrame *f) { qbwin::CheckColumn(f, "pos", "x", false); },
       "30\t1\n20\t1\n10\t1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(QString::fromLatin1(c.Typed));
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    c.Edit(F());
    const QString sql = qbwin::BuilderSQL(F());
    ASSERT_TRUE(Run()) << sql.toStdString();
    EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
    if (c.Rows)
      EXPECT_EQ(GridRows().toStdString(), c.Rows) << sql.toStdString();
    else // the sorting went with its column
      EXPECT_FALSE(sql.contains(QStringLiteral("ORDER BY"))) << sql.toStdString();
  }
}

// A statement that changes rows keeps its kind when queries inside it are
// pages of their own ("INSERT ... SELECT ... FROM (SELECT ...) s", a DELETE
// with two sub-queries), and the kind box shows it. The builder took it
// for a SELECT of the target's columns, which changed nothing when run.
TEST_F(DerivedTables, AStatementWithQueriesInsideKeepsItsKind) {
  w->show();
  QCoreApplication::processEvents();
  auto *kind = w->findChild<QComboBox *>(QStringLiteral("QueryType"));
  ASSERT_NE(kind, nullptr);
  const struct {
    const char *Typed, *Kind, *Count;
  } cases[] = {
      {"INSERT INTO items (a, b) SELECT s.a + 10, s.c FROM (SELECT a, c FROM v) AS s WHERE "
       "s.c > 10",
       "Insert", "4"},
      {"INSERT INTO items (a) SELECT v.a FROM v JOIN (SELECT a FROM items) s ON s.a = v.a",
       "Insert", "6"},
      {"DELETE FROM items WHERE a IN (SELECT a FROM v) OR b IN (SELECT c FROM v)", "Delete", "1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(QString::fromUtf8(c.Typed));
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    const QString sql = F()->Text();
    EXPECT_TRUE(sql.startsWith(QString::fromLatin1(c.Kind).toUpper())) << sql.toStdString();
    EXPECT_EQ(kind->currentText().toStdString(), c.Kind);
    QString error;
    ClientQuery(server, scratch->Name(), sql, &error);
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
    EXPECT_EQ(ClientQuery(server, scratch->Name(), QStringLiteral("SELECT COUNT(*) FROM items"))
                  .trimmed()
                  .toStdString(),
              c.Count)
        << sql.toStdString();
  }
}

// A box renamed takes the expressions and CASE items of the select list
// that name it along, as it takes the conditions, grouping and sorting:
// the statement gives the rows of the one typed. They kept the old name,
// which the server knew no more ("Unknown column 'x.a'").
TEST_F(DerivedTables, ARenamedBoxTakesTheExpressionsOfTheSelectListAlong) {
  w->show();
  QCoreApplication::processEvents();
  for (const char *c : {
           "SELECT x.a + 1 AS s, x.b FROM items x WHERE x.b > 5",
           "SELECT x.a, CASE WHEN x.b > 5 THEN 1 ELSE 0 END AS k FROM items x",
           "SELECT CASE x.b WHEN 5 THEN 'five' ELSE CONCAT(x.a, '') END AS k FROM items x",
           "SELECT SUM(x.a * 2) AS s, x.b FROM items x GROUP BY x.b",
       }) {
    SCOPED_TRACE(c);
    const QString typed = QString::fromUtf8(c);
    QString error;
    const std::string rows = Sorted(ClientQuery(server, scratch->Name(), typed, &error));
    ASSERT_EQ(error.toStdString(), "");
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(typed);
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    ASSERT_TRUE(qbwin::RenameBox(F(), QStringLiteral("x"), QStringLiteral("y")));
    const QString sql = qbwin::BuilderSQL(F());
    EXPECT_FALSE(sql.contains(QStringLiteral("x."))) << sql.toStdString();
    EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql, &error)), rows) << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
  }
}

// Another aggregate chosen in the selection tab keeps a grouping typed:
// "SUM(a) ... GROUP BY b" made MAX(a) is still one row per b. The grouping
// was made again from the select list, which has no plain column, and all
// rows came in one.
TEST_F(DerivedTables, AnotherAggregateKeepsTheGroupingTyped) {
  ASSERT_TRUE(F()->SwitchToPage(1));
  F()->smmEdit()->SetText(QStringLiteral("SELECT SUM(a) AS s FROM items GROUP BY b"));
  ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
  qbwin::ShowTab(F(), 1);
  qbwin::EditSelection(F(), 0, 3, QStringLiteral("MAX"));
  const QString sql = qbwin::BuilderSQL(F());
  QString error;
  EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql, &error)),
            Sorted(ClientQuery(server, scratch->Name(),
                               QStringLiteral("SELECT MAX(a) FROM items GROUP BY b"))))
      << sql.toStdString();
  EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
}

// Statements of unions typed on the edit page come back from the builder
// as statements giving the rows the client gives for the text typed.
TEST_F(DerivedTables, UnionsRoundTripThroughTheBuilder) {
  w->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE `odd name` (`x y` INT, `a``b` INT)")),
            QString());
  ASSERT_EQ(scratch->Exec(QStringLiteral("INSERT INTO `odd name` VALUES (7, 70), (1, 10)")),
            QString());
  db->Tables()->ResetRefreshed();
  w->ObjectListController()->RefreshList(true);
  const char *cases[] = {
      "SELECT a FROM items UNION SELECT a FROM v",
      "SELECT a FROM items UNION ALL SELECT a FROM v",
      "SELECT a FROM items UNION ALL SELECT a FROM v UNION SELECT c FROM v",
      "SELECT a FROM items UNION SELECT a FROM v UNION ALL SELECT c FROM v",
      // UNION DISTINCT is UNION; after an ALL it drops the repeats of both.
      "SELECT a FROM items UNION DISTINCT SELECT a FROM v",
      "SELECT a FROM items UNION ALL SELECT a FROM v UNION DISTINCT SELECT c FROM v",
      "SELECT a, b FROM items WHERE b > 5 UNION SELECT c, a FROM v WHERE c < 20",
      "SELECT a AS lo FROM items UNION ALL SELECT c AS hi FROM v",
      "SELECT a FROM items UNION SELECT c FROM v ORDER BY 1 DESC LIMIT 2",
      "SELECT `x y`, `a``b` FROM `odd name` UNION SELECT a, b FROM items",
      "SELECT o.`x y` FROM `odd name` o WHERE o.`a``b` > 20 UNION ALL SELECT 5",
      // A part without FROM ends at its UNION.
      "SELECT 5 UNION SELECT a FROM items",
      "SELECT 7, 'x' UNION ALL SELECT 8, 'y' UNION SELECT a, b FROM items",
      // Parts in brackets sort and limit their own rows.
      "(SELECT a FROM items ORDER BY a LIMIT 2) UNION ALL (SELECT c FROM v)",
      "(SELECT a FROM items ORDER BY a DESC LIMIT 1) UNION ALL SELECT a FROM v",
      "SELECT a FROM items UNION ALL (SELECT c FROM v ORDER BY c DESC LIMIT 1)",
      "(SELECT a FROM items WHERE b > 5 LIMIT 1, 1) UNION (SELECT a FROM v LIMIT 1)\n"
      "UNION ALL (SELECT c FROM v ORDER BY c LIMIT 1)",
      "((SELECT b FROM items ORDER BY b LIMIT 2)) UNION ALL (SELECT a FROM v) ORDER BY 1 LIMIT 3",
      "(SELECT a FROM items) UNION ALL (SELECT c FROM v) ORDER BY 1 DESC LIMIT 2",
      "(SELECT a FROM items ORDER BY a LIMIT 1)",
  };
  for (const char *c : cases) {
    const QString typed = QString::fromUtf8(c);
    SCOPED_TRACE(c);
    QString error;
    const std::string rows = Sorted(ClientQuery(server, scratch->Name(), typed, &error));
    ASSERT_EQ(error.toStdString(), "");
    ASSERT_TRUE(F()->SwitchToPage(1));
    F()->smmEdit()->SetText(typed);
    ASSERT_TRUE(F()->SwitchToPage(0)) << w->mmMessage()->toPlainText().toStdString();
    const QString sql = F()->Text();
    EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), sql, &error)), rows) << sql.toStdString();
    EXPECT_EQ(error.toStdString(), "") << sql.toStdString();
    ASSERT_TRUE(Run()) << sql.toStdString();
    EXPECT_FALSE(executedError) << executed.toStdString() << "\n" << sql.toStdString();
    EXPECT_EQ(Sorted(GridRows()), rows) << sql.toStdString();
    ASSERT_TRUE(F()->SwitchToPage(1));
    EXPECT_EQ(Sorted(ClientQuery(server, scratch->Name(), F()->smmEdit()->Text(), &error)), rows);
  }
}

} // namespace
