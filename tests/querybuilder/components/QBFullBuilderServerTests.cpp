// Statements with unions and derived tables read into the full builder and
// composed again run on the sandbox server: the composed text returns the
// rows of the typed one, and every box gets its columns from the server as
// the program asks for them (an empty result of the table, or of the
// derived table's query).

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/MySQLQueryBuilder.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The rows are chosen to tell results apart: customers 1 and 2 have two orders each, 3 and 5 have
// none, and "pen" occurs twice, so a UNION that should drop duplicates gives fewer rows than a
// UNION ALL.
const char *const kSchema[] = {
    "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(50), city VARCHAR(50), vip INT)",
    "CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, total DECIMAL(10,2))",
    "CREATE TABLE items (id INT PRIMARY KEY, order_id INT, product VARCHAR(50))",
    "INSERT INTO customers VALUES (1, 'Ann', 'Berlin', 1), (2, 'Bob', 'Paris', 0), "
    "(3, 'Zoë', 'Berlin', 0), (4, 'Eve', NULL, 1), (5, 'Kim', 'Rome', 0)",
    "INSERT INTO orders VALUES (1, 1, 10.50), (2, 1, 99.00), (3, 2, 15.00), (4, 4, 120.00), "
    "(5, 2, 0)",
    "INSERT INTO items VALUES (1, 1, 'pen'), (2, 1, 'ink'), (3, 2, 'desk'), (4, 3, 'pen')",
};

// The tests pick entries 5 and 7 by index and check the pages of the last one, so insert or append
// with care. Entries 1 and 2 differ in the order of the keywords: a closing UNION removes
// duplicates from all before it and leaves the 5 ids, while a closing UNION ALL adds the 4 order
// ids of items to those 5, giving 9 rows.
const char *const kStatements[] = {
    "SELECT id, name FROM customers WHERE vip = 1 UNION SELECT id, name FROM customers WHERE "
    "city = 'Rome'",
    "SELECT id FROM customers UNION ALL SELECT customer_id FROM orders UNION SELECT id FROM items",
    "SELECT id FROM customers UNION SELECT customer_id FROM orders UNION ALL SELECT order_id FROM "
    "items",
    "SELECT s.customer_id, s.n FROM (SELECT customer_id, COUNT(*) AS n FROM orders GROUP BY "
    "customer_id) s WHERE s.n > 1",
    "SELECT c.name, t.s FROM customers c JOIN (SELECT customer_id, SUM(total) AS s FROM orders "
    "GROUP BY customer_id) t ON t.customer_id = c.id",
    "SELECT x.id FROM (SELECT id FROM customers WHERE vip = 1) x UNION ALL SELECT y.id FROM "
    "(SELECT id FROM orders WHERE total > 50) y",
    "SELECT a.id, b.total FROM (SELECT id FROM customers) a, (SELECT id, total FROM orders) b "
    "WHERE a.id = b.id",
    "SELECT z.id FROM (SELECT y.id FROM (SELECT id FROM customers WHERE city = 'Berlin') y) z",
    "SELECT name FROM customers WHERE id IN (SELECT customer_id FROM orders) UNION SELECT product "
    "FROM items",
    "SELECT c.name, (SELECT COUNT(*) FROM orders o WHERE o.customer_id = c.id) AS n FROM "
    "customers c UNION ALL SELECT product, id FROM items",
};

// Joins a builder to a live session. Columns are fetched when the builder asks for them, and
// messages from the fetch, the builder and the parser all end in Errors. Session is declared first
// and so destroyed last, after the queries that use it.
struct TServerFixture {
  MySqlTestSession Session;
  std::unique_ptr<TMySQLQueryBuilder> B;
  std::vector<std::unique_ptr<TZMySqlQuery>> Columns;
  QStringList Errors;

  TServerFixture(const tessaly::test::MySqlServer &Server, const QString &Db)
      : Session(Server, Db) {
    B = std::make_unique<TMySQLQueryBuilder>();
    B->SetBoxFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    B->OnGetTableFields = [this](const QString &Name, TDataSet *&ds, TParams *&) {
      // The name is a table's name or the whole text of a derived table's query; the leading
      // SELECT tells which.
      const bool query = Name.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
      auto q = std::make_unique<TZMySqlQuery>();
      q->SetDatabase(Session.Database.get());
      q->SetTransaction(Session.Transact.get());
      // LIMIT 0 brings the columns without rows. For orders the text is SELECT * FROM `orders`
      // LIMIT 0; a query goes in brackets with the alias q, which MySQL demands of a derived
      // table.
      q->SetSql(query ? QStringLiteral("SELECT * FROM (") + Name + QStringLiteral(") AS q LIMIT 0")
                      : QStringLiteral("SELECT * FROM `") + Name + QStringLiteral("` LIMIT 0"));
      try {
        q->Open();
      } catch (const Exception &e) {
        // On failure ds stays as it came in, and the message makes the test's check of Errors
        // fail.
        Errors << e.Message();
        return;
      }
      // Columns owns the open query and the builder gets a bare pointer. Growth of the vector
      // moves the owners, not the queries, so earlier pointers stay valid.
      Columns.push_back(std::move(q));
      ds = Columns.back().get();
    };
    B->OnBuilderError = [this](const QString &m) { Errors << m; };
    B->OnParserError = [this](QObject *, const QString &m, const QString &, int, int) {
      Errors << m;
    };
    B->resize(900, 600);
    B->show();
    QCoreApplication::processEvents();
  }

  // Runs a statement and gives each row as its cells joined with a bar, for example "1|Ann".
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
      for (int i = 0; i < q.FieldCount(); ++i) {
        TField *f = q.Fields()->Fields(i);
        // A null gets a mark of its own, so it cannot pass for an empty string.
        cells << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
      }
      rows << cells.join(QLatin1Char('|'));
    }
    q.Close();
    // Without ORDER BY the server may return rows in any order, so both sides are sorted before
    // they are compared. Duplicates stay and count.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

} // namespace

TEST(QBFullBuilderServer, ComposedStatementsReturnTheRowsOfTheirText) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  // Exec gives the error text, empty on success. The tables come before the rows, so a failure
  // ends the test at once.
  for (const char *sql : kSchema)
    ASSERT_EQ(db.Exec(QString::fromUtf8(sql)), QString()) << sql;
  // Declared after the database object, so the session ends before that object does.
  TServerFixture f(server, db.Name());
  for (const char *c : kStatements) {
    const QString typed = QString::fromUtf8(c);
    SCOPED_TRACE(c);
    // The fixture serves all statements, so messages of the one before must not count against this
    // one.
    f.Errors.clear();
    f.B->SetSQL(typed);
    EXPECT_TRUE(f.B->Success());
    EXPECT_EQ(f.Errors, QStringList());
    const QString composed = f.B->SQL();
    ASSERT_FALSE(composed.isEmpty());
    // Rows are compared and not texts, since composing adds quotes, aliases and line breaks.
    EXPECT_EQ(f.Rows(composed), f.Rows(typed)) << composed.toStdString();
    // Every page that reads a table shows it as a box.
    for (int i = 0; i < f.B->QueryBuilderCount(); ++i) {
      TCustomQueryBuilder *page = f.B->QueryBuilder(i);
      int tables = 0;
      // Only table entries with a name are counted, and the page must have as many boxes.
      for (int t = 0; t < page->Parser()->TableDefs()->Count(); ++t)
        if (!page->Parser()->TableDefs()->Items(t)->IsEmptyName())
          ++tables;
      EXPECT_EQ(page->Tables()->Count(), tables) << page->Name().toStdString();
    }
    // Read again, the composed text gives itself.
    f.B->SetSQL(composed);
    // The typed text may change when composed, but a second pass must change nothing more, line
    // breaks included.
    EXPECT_EQ(f.B->SQL().toStdString(), composed.toStdString());
  }
  // The union pages of the last statement.
  EXPECT_EQ(f.B->PageNames().first(), QStringLiteral("Query 1"));
  EXPECT_TRUE(f.B->PageNames().contains(QStringLiteral("Query 2 [union all]")));
}

TEST(QBFullBuilderServer, DerivedTablesAreBoxesOverTheirQuerysColumns) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  for (const char *sql : kSchema)
    ASSERT_EQ(db.Exec(QString::fromUtf8(sql)), QString()) << sql;
  TServerFixture f(server, db.Name());
  f.B->SetSQL(QString::fromUtf8(kStatements[7]));
  // Three nested levels give two extra pages, named by the aliases from the outside in; the
  // innermost SELECT is the text of page y.
  EXPECT_EQ(f.B->PageNames(), QStringList({"Query 1", "z", "y"}));
  TQBTable *z = f.B->MainQueryBuilder()->Tables()->FindByAlias(QStringLiteral("z"));
  ASSERT_TRUE(z);
  ASSERT_EQ(z->Fields().size(), 1);
  EXPECT_EQ(z->Fields()[0]->Caption(), QStringLiteral("id"));
  // Ticked because the outer query selects z.id.
  EXPECT_TRUE(z->Fields()[0]->Checked());
  f.B->SetSQL(QString::fromUtf8(kStatements[5]));
  // A derived table's page follows the branch that uses it, so x stands before the second branch
  // and y after it.
  EXPECT_EQ(f.B->PageNames(), QStringList({"Query 1", "x", "Query 2 [union all]", "y"}));
}
