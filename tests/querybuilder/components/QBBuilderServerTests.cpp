// A single-query builder against the sandbox server: the boxes of a parsed
// statement get their columns as the program asks for them (an empty result
// of each table), and the statements the criteria and data tabs compose run
// there and do what they say.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/QBData.h"
#include "querybuilder/components/QBLink.h"
#include "querybuilder/components/QBWherePanel.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace {

// Run in this order, each table before its rows. Order 1 is Ann's and holds the pen, order 2 is
// Bob's and holds the ink, so joining all three tables gives exactly one row per customer.
const char *const kSchema[] = {
    "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(50), city VARCHAR(50))",
    "CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, total DECIMAL(10,2))",
    "CREATE TABLE items (id INT PRIMARY KEY, order_id INT, product VARCHAR(50))",
    "INSERT INTO customers VALUES (1, 'Ann', 'Berlin'), (2, 'Bob', 'Paris')",
    "INSERT INTO orders VALUES (1, 1, 10.50), (2, 2, 99.00)",
    "INSERT INTO items VALUES (1, 1, 'pen'), (2, 2, 'ink')",
};

// Ties the builder to a live session and gathers errors from both the column queries and the
// builder in one list. Columns is declared after Session, so the queries are destroyed before the
// connection and transaction they point to.
struct TServerBuilder : qbtest::TBuilderFixture {
  MySqlTestSession Session;
  std::vector<std::unique_ptr<TZMySqlQuery>> Columns;
  QStringList Errors;

  TServerBuilder(const tessaly::test::MySqlServer &Server, const QString &Db)
      : Session(Server, Db) {
    B->OnGetTableFields = [this](const QString &Name, TDataSet *&ds, TParams *&) {
      auto q = std::make_unique<TZMySqlQuery>();
      q->SetDatabase(Session.Database.get());
      q->SetTransaction(Session.Transact.get());
      // LIMIT 0 still describes every column of the table but sends no rows, which is enough to
      // fill a box.
      q->SetSql(QStringLiteral("SELECT * FROM `") + Name + QStringLiteral("` LIMIT 0"));
      try {
        q->Open();
      } catch (const Exception &e) {
        // On a failed open ds stays as the caller passed it and the half-made query is dropped.
        // The message is kept instead of thrown, so a test has to look at Errors to notice it.
        Errors << e.Message();
        return;
      }
      // The builder gets only a raw pointer, so the query has to be stored here to outlive the
      // handler. Growing the vector moves the unique_ptrs, not the queries, and pointers handed
      // out earlier stay valid.
      Columns.push_back(std::move(q));
      ds = Columns.back().get();
    };
    B->OnBuilderError = [this](const QString &m) { Errors << m; };
  }
  // Runs a query in the fixture's own session and gives each row as its cells joined by a bar,
  // such as "Bob|99.00|ink". A result without rows gives an empty list.
  QStringList Rows(const QString &Sql) {
    TZMySqlQuery q;
    q.SetDatabase(Session.Database.get());
    q.SetTransaction(Session.Transact.get());
    q.SetParamCheck(false);
    q.SetSql(Sql);
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
      QStringList cells;
      for (int i = 0; i < q.FieldCount(); ++i)
        cells << q.Fields()->Fields(i)->AsString();
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }
};

} // namespace

TEST(QBBuilderServer, AThreeTableJoinBecomesBoxesLinksAndTicks) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  // An empty text from Exec means the statement ran. The assertion stops at the first failure,
  // since later statements need the earlier tables.
  for (const char *sql : kSchema)
    ASSERT_EQ(db.Exec(QString::fromUtf8(sql)), QString()) << sql;
  TServerBuilder f(server, db.Name());
  f.B->SetSQL(QStringLiteral(
      "SELECT c.name, o.total, i.product FROM customers c INNER JOIN orders o ON o.customer_id = "
      "c.id INNER JOIN items i ON i.order_id = o.id"));
  ASSERT_TRUE(f.B->Parser()->Success());
  // Also shows that all the column queries opened, as their failures land in the same list.
  EXPECT_EQ(f.Errors, QStringList());
  ASSERT_EQ(f.B->Tables()->Count(), 3);
  EXPECT_EQ(f.B->Links()->Count(), 2);
  const struct {
    const char *Alias, *Ticked;
  } boxes[] = {{"c", "name"}, {"o", "total"}, {"i", "product"}};
  // The whole list of ticked captions is compared, so a box with an extra tick, for example on its
  // id, fails as well as one with a missing tick.
  for (const auto &b : boxes) {
    TQBTable *box = f.B->Tables()->FindByAlias(QLatin1String(b.Alias));
    ASSERT_TRUE(box) << b.Alias;
    QStringList ticked;
    for (TQBListItem *item : box->Fields())
      if (item->Checked())
        ticked << item->Caption();
    EXPECT_EQ(ticked, QStringList({QLatin1String(b.Ticked)})) << b.Alias;
  }
  // The text run here is written back from the model, not the one passed in, so a join or column
  // lost on the way would change these rows.
  EXPECT_EQ(f.Rows(f.B->SQL()), QStringList({"Ann|10.50|pen", "Bob|99.00|ink"}));
}

TEST(QBBuilderServer, TheDataTabsStatementsRunOnTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  for (const char *sql : kSchema)
    ASSERT_EQ(db.Exec(QString::fromUtf8(sql)), QString()) << sql;
  TServerBuilder f(server, db.Name());
  // An INSERT typed into the data grid.
  f.B->SetSQL(QStringLiteral("SELECT * FROM customers"));
  // The SELECT before this only brings in the customers box; the change of mode then makes an
  // INSERT of the same diagram.
  f.B->SetInsertMode();
  f.B->PropPages()->setCurrentIndex(qbtData);
  TQBDataGrid *g = f.B->DataPanel()->DataGrid();
  // The texts are typed without quotes, Cy and not 'Cy', yet the statement has to run on the
  // server, so quoting them is left to the builder.
  const struct {
    const char *Field, *Value;
  } values[] = {{"customers.id", "3"}, {"customers.name", "Cy"}, {"customers.city", "Oslo"}};
  // The field of a row goes in before its value, and events are processed after each edit so that
  // anything queued by one cell is done before the next is written.
  for (int r = 0; r < 3; ++r) {
    g->EditCell(r, TQBDataGrid::colField, QLatin1String(values[r].Field));
    QCoreApplication::processEvents();
    g->EditCell(r, TQBDataGrid::colValue, QLatin1String(values[r].Value));
    QCoreApplication::processEvents();
  }
  const QString insert = f.B->SQL();
  EXPECT_EQ(db.Exec(insert), QString()) << insert.toStdString();
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT name, city FROM customers WHERE id = 3")),
            QStringList({"Cy|Oslo"}));
  // An UPDATE whose value comes from the data grid and whose row from the
  // condition tree.
  f.B->SetSQL(QStringLiteral("UPDATE customers SET city = 'Rome'"));
  ASSERT_TRUE(f.B->Parser()->Success());
  f.B->PropPages()->setCurrentIndex(qbtData);
  // The row comes from the parsed SET clause. It is checked first, because the edit below must
  // replace the value of this column and not start another one.
  ASSERT_EQ(g->Text(0, TQBDataGrid::colField), QStringLiteral("customers.city"));
  g->EditCell(0, TQBDataGrid::colValue, QStringLiteral("'Lyon'"));
  QCoreApplication::processEvents();
  f.B->PropPages()->setCurrentIndex(qbtCriterions);
  TQBCriterionPanel *p = f.B->WherePanel();
  // AddCondition takes no target of its own; it works from the element clicked last. Clicking the
  // number of the first row puts the new condition under it, as its child 0.
  p->SetClickedElement(p->FirstRow()->Control(TQBCriterionRow::ceNumber));
  p->AddCondition();
  TQBCriterionRow *row = p->FirstRow()->Rows()->Items(0);
  p->EnterText(row->Control(TQBCriterionRow::ceField), QStringLiteral("customers.name"));
  p->SetClickedElement(row->Control(TQBCriterionRow::ceOperator));
  // The operator is chosen by its position in the caption list. Looking the position up by text
  // keeps the test independent of the list's order; a missing caption would give -1.
  p->ChooseOperator(int(p->OperatorCaptions().indexOf(QStringLiteral("LIKE"))));
  p->EnterText(row->Control(TQBCriterionRow::ceFirstArgument), QStringLiteral("'B%'"));
  const QString update = f.B->SQL();
  EXPECT_EQ(db.Exec(update), QString()) << update.toStdString();
  // Only Bob matches 'B%', so Ann and Cy keep their cities. Rome anywhere would mean the grid's
  // edit was lost, and Lyon in every row that the condition was.
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT name, city FROM customers ORDER BY id")),
            QStringList({"Ann|Berlin", "Bob|Lyon", "Cy|Oslo"}));
}

TEST(QBBuilderServer, AnUpdateLeavesOutAConditionWaitingForItsValue) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  for (const char *sql : kSchema)
    ASSERT_EQ(db.Exec(QString::fromUtf8(sql)), QString()) << sql;
  TServerBuilder f(server, db.Name());
  f.B->SetSQL(QStringLiteral("UPDATE customers SET city = 'Rome'"));
  ASSERT_TRUE(f.B->Parser()->Success());
  f.B->PropPages()->setCurrentIndex(qbtCriterions);
  TQBCriterionPanel *p = f.B->WherePanel();
  using Row = TQBCriterionRow;
  // The click must come before AddCondition, which reads from it where the condition belongs.
  auto add = [p](Row *under) {
    p->SetClickedElement(under->Control(Row::ceNumber));
    p->AddCondition();
  };
  // The field and "=" alone: no condition yet, so the statement has no
  // WHERE and the run asks before it changes every row.
  add(p->FirstRow());
  Row *open = p->FirstRow()->Rows()->Items(0);
  p->EnterText(open->Control(Row::ceField), QStringLiteral("customers.id"));
  // Nobody chose this operator: a new condition starts with "=", so the argument is the one part
  // still open.
  ASSERT_EQ(open->Operator()->Caption(), QStringLiteral("="));
  EXPECT_FALSE(f.B->SQL().contains(QStringLiteral("WHERE"))) << f.B->SQL().toStdString();
  // Beside a finished one in a group of Any it does not widen the group
  // to every row whose id is not zero.
  add(p->FirstRow());
  Row *named = p->FirstRow()->Rows()->Items(1);
  p->EnterText(named->Control(Row::ceField), QStringLiteral("customers.name"));
  p->EnterText(named->Control(Row::ceFirstArgument), QStringLiteral("'Bob'"));
  // The group operator also applies to the element clicked last, here the aggregate of the first
  // row, which holds both conditions.
  p->SetClickedElement(p->FirstRow()->Control(Row::ceAggregate1));
  p->ChooseGroupOperator(QStringLiteral("Any"), cfAny);
  const QString update = f.B->SQL();
  EXPECT_EQ(db.Exec(update), QString()) << update.toStdString();
  // With the open condition left out, the group comes down to the name alone: Bob moves to Rome
  // and Ann stays in Berlin.
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT name, city FROM customers ORDER BY id")),
            QStringList({"Ann|Berlin", "Bob|Rome"}));
  // Its value given, it counts.
  p->EnterText(open->Control(Row::ceFirstArgument), QStringLiteral("1"));
  // No customer has this name, so from here a changed row can only come from the condition on the
  // id.
  p->EnterText(named->Control(Row::ceFirstArgument), QStringLiteral("'Nobody'"));
  // A different city tells this run from the previous one: id 1 takes Ann to Oslo, while Bob keeps
  // the Rome he got before.
  const QString second = f.B->SQL().replace(QStringLiteral("'Rome'"), QStringLiteral("'Oslo'"));
  EXPECT_EQ(db.Exec(second), QString()) << second.toStdString();
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT name, city FROM customers ORDER BY id")),
            QStringList({"Ann|Oslo", "Bob|Rome"}));
}
