// Statements parsed into the query model and written back run on the
// sandbox server: the written text returns the same rows as the typed one
// (data-changing statements the same number of rows, inside a transaction
// that is rolled back), and writing it a second time gives the same text.

#include "QBTestSupport.h"

#include "querybuilder/core/QBMySQLParser.h"

#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <mysql.h>

#include <algorithm>

using qbtest::TParsed;

namespace {

// A connection of the test itself to the scratch database.
class TConnection {
public:
  // A failed connection throws nothing: its message is kept in FError, so the tests assert that
  // Error() is empty before the first Run. The handle stays allocated in either case, and the
  // destructor closes it.
  TConnection(const tessaly::test::MySqlServer &Server, const QString &Database) {
    FConn = mysql_init(nullptr);
    // The character set has to be set before connecting. Statements go out as UTF-8 bytes and
    // cells are decoded as UTF-8; with another connection character set, names such as `имя` and
    // the four-byte emoji in kChanges would not survive the trip.
    mysql_options(FConn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // These byte arrays are named locals because constData() points into them, and they must
    // outlive the mysql_real_connect call.
    const QByteArray host = Server.Host.toUtf8(), user = Server.User.toUtf8(),
                     pass = Server.Password.toUtf8(), db = Database.toUtf8();
    // The client flags are 0, which has two effects the tests rest on: the server takes one
    // statement per query, and an UPDATE reports the rows it really changed, not those its WHERE
    // matched.
    if (!mysql_real_connect(FConn, host.constData(), user.constData(), pass.constData(),
                            db.constData(), unsigned(Server.Port), nullptr, 0))
      FError = QString::fromUtf8(mysql_error(FConn));
  }
  ~TConnection() { mysql_close(FConn); }
  const QString &Error() const { return FError; }

  // Runs one statement; the rows as text (one line per row), the affected
  // rows of a data-changing statement. Returns the server's error or "".
  QString Run(const QString &Sql, QStringList &Rows, qint64 &Affected) {
    // Both outputs are reset first, so after a refused statement the caller sees no rows and a
    // count of 0, not what an earlier call left behind.
    Rows.clear();
    Affected = 0;
    const QByteArray sql = Sql.toUtf8();
    if (mysql_real_query(FConn, sql.constData(), sql.size()) != 0)
      return QString::fromUtf8(mysql_error(FConn));
    // The whole result is fetched to the client at once, which leaves the connection free for the
    // next statement. INSERT, UPDATE, DELETE, ROLLBACK and the like have no result set and give
    // null here.
    MYSQL_RES *res = mysql_store_result(FConn);
    if (!res) {
      // Changed rows are what counts: "UPDATE orders SET note = NULL" gives 2, not 5, because only
      // orders 2 and 4 hold a note. A SELECT does not get here and keeps Affected at 0.
      Affected = qint64(mysql_affected_rows(FConn));
      return QString();
    }
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      QStringList cells;
      // SQL NULL is spelled out so that it differs from an empty string. The '|' between cells is
      // not escaped, so a row's text is meant for comparing two results, not for splitting back
      // into cells.
      for (unsigned i = 0; i < n; ++i)
        cells << (row[i] ? QString::fromUtf8(row[i]) : QStringLiteral("<null>"));
      Rows << cells.join(QLatin1Char('|'));
    }
    mysql_free_result(res);
    return QString();
  }
  // For statements of which only success matters. A result set, if there is one, is still read and
  // freed by Run, so nothing stays pending on the connection.
  QString Exec(const QString &Sql) {
    QStringList rows;
    qint64 affected = 0;
    return Run(Sql, rows, affected);
  }

private:
  MYSQL *FConn = nullptr;
  // Written by the constructor alone; an error of a later statement is returned by Run and not
  // stored here.
  QString FError;
};

// Both tests run these in array order, so a table must stand before its rows. Two layers of
// escaping apply: 'back\\\\slash' in the source reaches the server as 'back\\slash' and is stored
// as back\slash. The NULLs, quotes, backslash and Cyrillic names are there for the queries below
// to hit, so changing a row can leave a condition without matches.
const char *const kSchema[] = {
    "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(50), city VARCHAR(50), vip INT)",
    "CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, total DECIMAL(10,2), created DATE, "
    "note VARCHAR(100))",
    "CREATE TABLE items (id INT PRIMARY KEY, order_id INT, product VARCHAR(50), qty INT, price "
    "DECIMAL(10,2))",
    "CREATE TABLE `my table` (`my col` INT, `a``b` VARCHAR(20), `имя` VARCHAR(20))",
    "INSERT INTO customers VALUES (1, 'O\\'Brien', 'Berlin', 1), (2, 'back\\\\slash', 'Paris', 0), "
    "(3, 'Zoë', 'Berlin', 0), (4, 'Ann', NULL, 1), (5, 'Bob', 'Rome', 0)",
    "INSERT INTO orders VALUES (1, 1, 10.50, '2023-05-01', NULL), (2, 1, 99.00, '2024-02-03', "
    "'rush'), (3, 2, 15.00, '2024-03-04', NULL), (4, 4, 120.00, '2023-07-08', 'it''s'), (5, 2, "
    "0, '2024-09-10', NULL)",
    "INSERT INTO items VALUES (1, 1, 'pen', 2, 1.50), (2, 1, 'ink', 1, 7.50), (3, 2, 'desk', 1, "
    "99.00), (4, 3, 'pen', 10, 1.50), (5, 4, 'lamp', 3, 40.00)",
    "INSERT INTO `my table` VALUES (1, 'x''y', 'Ёж'), (2, 'z', 'Юг'), (3, NULL, NULL)",
};

const char *const kQueries[] = {
    "SELECT id, name FROM customers",
    "SELECT c.id, c.name FROM customers c ORDER BY c.name DESC",
    "SELECT * FROM customers WHERE city = 'Berlin'",
    "SELECT name FROM customers WHERE name = 'O\\'Brien'",
    "SELECT name FROM customers WHERE name = 'back\\\\slash'",
    "SELECT name FROM customers WHERE name LIKE 'O%'",
    "SELECT name FROM customers WHERE name NOT LIKE '%e%'",
    "SELECT id FROM orders WHERE total BETWEEN 10 AND 100",
    "SELECT id FROM orders WHERE total NOT BETWEEN 10 AND 100",
    "SELECT id FROM orders WHERE customer_id IN (1, 2, 3)",
    "SELECT id FROM orders WHERE customer_id NOT IN (1, 2)",
    "SELECT id FROM orders WHERE note IS NULL",
    "SELECT id FROM orders WHERE note IS NOT NULL",
    "SELECT c.name, o.total FROM customers c INNER JOIN orders o ON o.customer_id = c.id",
    "SELECT c.name, o.total FROM customers c LEFT JOIN orders o ON o.customer_id = c.id",
    "SELECT c.name, o.total FROM orders o RIGHT JOIN customers c ON o.customer_id = c.id",
    "SELECT c.name, o.id, i.product FROM customers c JOIN orders o ON o.customer_id = c.id JOIN "
    "items i ON i.order_id = o.id",
    "SELECT c.name, i.product FROM customers c LEFT OUTER JOIN orders o ON o.customer_id = c.id "
    "LEFT OUTER JOIN items i ON i.order_id = o.id",
    "SELECT c.name, o.id FROM customers c, orders o WHERE o.customer_id = c.id AND o.total > 20",
    "SELECT * FROM customers c, orders o LEFT JOIN items i ON i.order_id = o.id WHERE c.id = 1",
    "SELECT c.name, o.id FROM customers c JOIN orders o ON o.customer_id = c.id AND o.total > 20",
    "SELECT customer_id, COUNT(*) FROM orders GROUP BY customer_id",
    "SELECT customer_id, SUM(total) AS s FROM orders GROUP BY customer_id HAVING SUM(total) > 50",
    "SELECT customer_id, COUNT(*) AS n FROM orders GROUP BY customer_id ORDER BY 2 DESC, 1",
    "SELECT city, COUNT(*) FROM customers GROUP BY city ORDER BY city",
    "SELECT YEAR(created), COUNT(*) FROM orders GROUP BY YEAR(created) ORDER BY 1",
    "SELECT id, name FROM customers ORDER BY name LIMIT 2",
    "SELECT id, name FROM customers ORDER BY vip = 1 DESC, 'x', 1.5, id",
    "SELECT id, city FROM customers ORDER BY city COLLATE utf8mb4_bin, id",
    "SELECT id FROM customers ORDER BY id LIMIT 1, 2",
    "SELECT id FROM customers ORDER BY id LIMIT 2 OFFSET 1",
    "SELECT id FROM customers ORDER BY id LIMIT 0",
    "SELECT id FROM customers ORDER BY id LIMIT 18446744073709551615 OFFSET 2",
    "SELECT id FROM customers ORDER BY id LIMIT 3000000000",
    "SELECT DISTINCT city FROM customers",
    "SELECT DISTINCTROW city FROM customers",
    "SELECT STRAIGHT_JOIN c.name FROM customers c JOIN orders o ON o.customer_id = c.id",
    "SELECT SQL_SMALL_RESULT SQL_BUFFER_RESULT city FROM customers",
    "SELECT SQL_BUFFER_RESULT id, city FROM customers",
    "SELECT DISTINCT SQL_NO_CACHE city FROM customers",
    "SELECT SQL_CALC_FOUND_ROWS SQL_CACHE id FROM customers ORDER BY id LIMIT 2",
    "SELECT (SELECT MAX(total) FROM orders) AS m FROM customers WHERE id = 1",
    "SELECT c.name, (SELECT COUNT(*) FROM orders o WHERE o.customer_id = c.id) AS n FROM "
    "customers c",
    "SELECT id FROM orders WHERE customer_id IN (SELECT id FROM customers WHERE vip = 1)",
    "SELECT c.name, (SELECT c.city FROM orders o WHERE o.customer_id = c.id LIMIT 1) AS m FROM "
    "customers c",
    "SELECT name FROM customers c WHERE EXISTS (SELECT c.id FROM orders o WHERE o.customer_id = "
    "c.id)",
    "SELECT id FROM orders WHERE customer_id NOT IN (SELECT id FROM customers WHERE vip = 1)",
    "SELECT name FROM customers c WHERE EXISTS (SELECT 1 FROM orders o WHERE o.customer_id = c.id)",
    "SELECT name FROM customers c WHERE NOT EXISTS (SELECT 1 FROM orders o WHERE o.customer_id = "
    "c.id)",
    "SELECT id FROM orders WHERE total > ANY (SELECT total FROM orders WHERE customer_id = 2)",
    "SELECT s.customer_id, s.n FROM (SELECT customer_id, COUNT(*) AS n FROM orders GROUP BY "
    "customer_id) s WHERE s.n > 1",
    "SELECT * FROM (SELECT id, name FROM customers) AS x ORDER BY x.id",
    "SELECT c.name, t.s FROM customers c JOIN (SELECT customer_id, SUM(total) AS s FROM orders "
    "GROUP BY customer_id) t ON t.customer_id = c.id",
    "SELECT name, CASE WHEN vip = 1 THEN 'yes' ELSE 'no' END AS v FROM customers",
    "SELECT name, CASE city WHEN 'Berlin' THEN 1 ELSE 0 END AS b FROM customers",
    "SELECT `my col`, `a``b`, `имя` FROM `my table`",
    "SELECT t.`my col` FROM `my table` t WHERE t.`a``b` = 'x''y'",
    "SELECT `имя` FROM `my table` WHERE `имя` = 'Ёж'",
    "SELECT id FROM customers WHERE (city = 'Berlin' OR city = 'Paris') AND vip = 1",
    "SELECT id FROM customers WHERE NOT (city = 'Berlin' OR vip = 1)",
    "SELECT id FROM customers WHERE city = 'Berlin' OR vip = 1 AND id > 2",
    "SELECT id, total * 2 AS double_total FROM orders",
    "SELECT CONCAT(name, ' (', city, ')') AS label FROM customers",
    "SELECT id FROM orders WHERE created >= '2024-01-01' AND total <> 0",
    "SELECT id FROM orders WHERE total != 15",
    "SELECT name FROM customers WHERE name = \"dq\\\"x\" OR id = 5",
    "SELECT COUNT(DISTINCT city) AS n FROM customers",
    "SELECT customer_id FROM orders UNION SELECT id FROM customers",
    "SELECT customer_id FROM orders UNION ALL SELECT id FROM customers",
    "(SELECT id FROM customers ORDER BY id LIMIT 2) UNION ALL (SELECT customer_id FROM orders "
    "ORDER BY customer_id DESC LIMIT 1)",
    "SELECT 0 UNION (SELECT id FROM customers ORDER BY id DESC LIMIT 1)",
    "SELECT /* a comment */ id -- and another\n FROM customers WHERE vip = 1",
    "SELECT id - -id AS n, id--1 AS m, id-- a comment\n FROM customers",
    "SELECT id /* one /* */ FROM orders -- */ FROM customers WHERE vip = 1",
    "SELECT x'41' AS h, X'4a' AS h2, b'1000001' AS b, N'it''s' AS s, _latin1'x' AS l, 0x41 AS h3, "
    "0b101 AS b2, 1.5e1 AS f, .5 AS g, 2E-1 AS e FROM customers WHERE id = 1",
    "SELECT name FROM customers WHERE name = _utf8mb4'Ann' OR id = 1--1 OR id = - -5",
    "SELECT name FROM customers WHERE name NOT REGEXP '^[OB]' AND city NOT  rlike 'x'",
    "SELECT name, name NOT RLIKE 'o' AS m FROM customers ORDER BY name NOT REGEXP 'n', id",
    "SELECT id FROM items WHERE product LIKE 'pe!n' ESCAPE '!' AND product NOT LIKE '%e|s%' "
    "ESCAPE '|'",
    "SELECT product, product LIKE 'pe!n' ESCAPE '!' AS lit FROM items",
    "SELECT id FROM items WHERE (qty + 1) * 2 > 5",
    "SELECT id FROM items WHERE NOT (qty - 1) * price >= 10 AND (id) REGEXP '[1-3]'",
    "SELECT id FROM items WHERE ((qty + 1) * 2 > 5 OR (price) - 1 < 1) AND id < 5",
    "SELECT order_id, SUM(qty) AS s FROM items GROUP BY order_id HAVING (SUM(qty) + 1) * 2 > 7",
    "SELECT c.name, o.total FROM customers c STRAIGHT_JOIN orders o ON o.customer_id = c.id",
    "SELECT c.name, o.id FROM customers c STRAIGHT_JOIN orders o WHERE o.customer_id = c.id",
    "SELECT c.name, i.product FROM customers c LEFT JOIN orders o ON o.customer_id = c.id "
    "STRAIGHT_JOIN items i ON i.order_id = o.id",
    "SELECT c.name, o.id FROM customers c CROSS JOIN orders o WHERE o.customer_id = c.id",
    "SELECT c.name, o.total FROM customers c CROSS JOIN orders o ON o.customer_id = c.id",
    "SELECT c.name, i.product FROM customers c CROSS JOIN items i JOIN orders o ON "
    "o.customer_id = c.id AND o.id = i.order_id",
    "SELECT name, CASE WHEN vip = 1 THEN 'yes' ELSE NULL END AS v FROM customers",
    "SELECT name, CASE city WHEN 'Berlin' THEN NULL ELSE 1 END AS b FROM customers",
    "SELECT id, ';' AS s, CONCAT(name, ';') AS t FROM customers WHERE name <> ';' AND id = 4",
    "SELECT city, GROUP_CONCAT(name ORDER BY name SEPARATOR ' | ') AS g FROM customers GROUP BY "
    "city",
    "SELECT c.id, o.id FROM customers c LEFT JOIN orders o ON o.customer_id = c.id AND o.note LIKE "
    "'r!u%' ESCAPE '!'",
    "SELECT id FROM customers WHERE ((city)) IS NULL OR ((id)) = 2 OR (((id) + 1)) * 1 = 6",
};

// Each entry runs twice on the same starting rows, so it must be undone by ROLLBACK: a CREATE or
// ALTER would commit implicitly. New ids stay clear of the existing 1 to 5, as a duplicate key
// would fail the typed statement itself. Only the number of affected rows is compared: the INSERT
// ... SELECT copies customers 1 and 4 as 201 and 204, so both runs must report 2.
const char *const kChanges[] = {
    "INSERT INTO customers (id, name, city) VALUES (100, 'New\\\\one', 'Rome')",
    "INSERT INTO customers (id, name) SELECT id + 200, name FROM customers WHERE vip = 1",
    "UPDATE orders SET note = 'it''s', total = total + 1 WHERE customer_id = 1",
    "UPDATE orders SET note = NULL WHERE id = 2 LIMIT 1",
    "DELETE FROM items WHERE qty > 2",
    "DELETE FROM orders WHERE note IS NULL LIMIT 1",
    "INSERT INTO `my table` (`my col`, `a``b`, `имя`) VALUES (7, 'q\\'q', 'Ж')",
    "UPDATE orders SET note = CONCAT(note, ', x') WHERE id = 2",
    "UPDATE orders SET note = ';' WHERE note = 'rush'",
    "UPDATE orders SET note = 'a\\'b,', total = (total + 1) * 2 WHERE id IN (1, 2)",
    "INSERT INTO customers (id, name) VALUES (9, CONCAT('a', ',b'))",
    "INSERT INTO customers (id, name, city) VALUES (10, 'x,y', '')",
    "UPDATE orders SET note = '' WHERE id = 1",
    "UPDATE orders SET note = NULL",
    "INSERT INTO orders (id, note) VALUES (11, NULL)",
    "UPDATE orders SET total = -1, note = 'Ёж 😀' WHERE id = 1",
    "INSERT INTO orders (id, created) VALUES (13, NOW() - INTERVAL 1 DAY)",
    "DELETE FROM orders WHERE note LIKE 'r!%' ESCAPE '!' OR note NOT REGEXP '^r'",
    "UPDATE orders SET note = CASE WHEN total > 50 THEN 'big' ELSE NULL END WHERE id > 0",
    "UPDATE orders SET note = 'x' WHERE (total + 1) * 2 > 30",
    "UPDATE orders SET created = created - INTERVAL 1 DAY, note = note IS NULL AND total > 10 "
    "WHERE id < 4 LIMIT 2",
};

// Parses Text in the MySQL dialect and returns what the model writes. On a parse error the result
// is empty and Error gets the first message; on success Error is left untouched, so the caller
// must pass it in empty.
QString Written(const QString &Text, QString &Error) {
  TParsed<TQBMySelectParser> q(Text);
  if (!q.Errors.isEmpty()) {
    Error = q.Errors.front().Message;
    return QString();
  }
  return q.Pages.SQL();
}

} // namespace

TEST(QBServerRoundTrip, WrittenStatementsGiveTheSameResults) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  // Declared after db, so it is destroyed first: the connection is closed before the scratch
  // database object goes away.
  TConnection conn(server, db.Name());
  ASSERT_TRUE(conn.Error().isEmpty()) << conn.Error().toStdString();
  for (const char *sql : kSchema)
    ASSERT_EQ(conn.Exec(QString::fromUtf8(sql)), QString()) << sql;

  int checked = 0;
  // A failed ASSERT inside this lambda returns from the lambda only, so the loops below go on with
  // the next statement and one bad entry does not hide the others.
  auto check = [&](const QString &typed, bool change) {
    SCOPED_TRACE(typed.toStdString());
    QString error;
    const QString written = Written(typed, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(written.isEmpty());
    // The error of this second pass needs no check of its own: a failed parse returns an empty
    // text, which cannot equal the written one, just asserted to be non-empty.
    QString again = Written(written, error);
    EXPECT_EQ(again.toStdString(), written.toStdString());
    QStringList typedRows, writtenRows;
    qint64 typedAffected = 0, writtenAffected = 0;
    if (change) {
      ASSERT_EQ(conn.Exec(QStringLiteral("START TRANSACTION")), QString());
    }
    ASSERT_EQ(conn.Run(typed, typedRows, typedAffected), QString());
    // The typed change is undone before the written one runs, so that both meet the same rows.
    // Otherwise the INSERT of id 100 would hit its own duplicate key, and a repeated DELETE would
    // find nothing left.
    if (change) {
      ASSERT_EQ(conn.Exec(QStringLiteral("ROLLBACK")), QString());
      ASSERT_EQ(conn.Exec(QStringLiteral("START TRANSACTION")), QString());
    }
    const QString run = conn.Run(written, writtenRows, writtenAffected);
    // Rolled back before the outcome in run is asserted: that ASSERT leaves the lambda, and the
    // next START TRANSACTION would commit a change still open.
    if (change) {
      ASSERT_EQ(conn.Exec(QStringLiteral("ROLLBACK")), QString());
    }
    ASSERT_EQ(run, QString()) << written.toStdString();
    // Without ORDER BY the server may return rows in any order, so both lists are sorted. The
    // search covers the whole text and is case-sensitive: an ORDER BY inside a sub-query or
    // GROUP_CONCAT also turns sorting off. Duplicates stay, so UNION (5 rows) written as UNION ALL
    // (10 rows) would be noticed.
    if (!typed.contains(QStringLiteral("ORDER BY"))) {
      std::sort(typedRows.begin(), typedRows.end());
      std::sort(writtenRows.begin(), writtenRows.end());
    }
    // Both comparisons apply to both kinds of statement: a query has 0 affected rows on either
    // side, a change has no rows on either side.
    EXPECT_EQ(writtenRows, typedRows) << written.toStdString();
    EXPECT_EQ(writtenAffected, typedAffected) << written.toStdString();
    ++checked;
  };
  for (const char *sql : kQueries)
    check(QString::fromUtf8(sql), false);
  for (const char *sql : kChanges)
    check(QString::fromUtf8(sql), true);
  // A table named with its database is known by its own name too.
  check(QStringLiteral("SELECT customers.name FROM `%1`.customers WHERE customers.vip = 1")
            .arg(db.Name()),
        false);
  // Counts only statements that got past every ASSERT in the lambda; the floor lies well below the
  // number of entries.
  EXPECT_GE(checked, 50);
}

// Every word of the keyword list that the builder lets name a column or a
// table names one on the server too: a column of a table, after AS, before
// a dot, in a condition and in ORDER BY; and the statement written back
// gives the rows of the one typed.
TEST(QBServerRoundTrip, UnreservedWordsNameWhatTheServerLetsThemName) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  TConnection conn(server, db.Name());
  ASSERT_TRUE(conn.Error().isEmpty()) << conn.Error().toStdString();
  for (const char *sql : kSchema)
    ASSERT_EQ(conn.Exec(QString::fromUtf8(sql)), QString()) << sql;
  TQBMySQLScanner scanner;
  scanner.Init();
  QStringList words;
  // The scanner's own view of what is reserved is put to the test here: a word it calls unreserved
  // but the server reserves fails below as a syntax error. Lower case matters for the comparison
  // with "end" and "full".
  for (const QString &word : scanner.Keywords())
    if (!scanner.IsReservedWord(word))
      words << word.toLower();
  // Keeps the test from passing on an empty or much shortened word list, where the loop below
  // would check little or nothing.
  EXPECT_GE(words.size(), 70);
  QStringList columns, values;
  // Values cycle through 0, 1, 2. The columns are created in backquotes, so that any word is
  // accepted here; the statements below use the words bare.
  for (int i = 0; i < words.size(); ++i) {
    columns << QStringLiteral("`%1` INT").arg(words[i]);
    values << QString::number(i % 3);
  }
  ASSERT_EQ(
      conn.Exec(QStringLiteral("CREATE TABLE words (%1)").arg(columns.join(QLatin1Char(',')))),
      QString());
  // arg() replaces both %1 markers, which gives two identical rows. Grouping by a word therefore
  // yields one row with n = 2: the second word has the value 1 and reads "1|2". For a word with
  // the value 0 the MAX query matches nothing and returns "<null>".
  ASSERT_EQ(
      conn.Exec(
          QStringLiteral("INSERT INTO words VALUES (%1), (%1)").arg(values.join(QLatin1Char(',')))),
      QString());
  for (const QString &word : words) {
    // One word serves as table alias, column alias and sort key at once. ORDER BY sorts by the
    // output column, so the ids come back as 5, 4, 3, 2.
    QStringList statements{QStringLiteral("SELECT %1.id AS %1, %1.name FROM customers AS %1 "
                                          "WHERE %1.id > 1 ORDER BY %1 DESC")};
    // The words the builder reads itself (CASE ... END, FULL JOIN) name
    // nothing standing alone.
    if (word != QLatin1String("end") && word != QLatin1String("full"))
      statements << QStringLiteral("SELECT %1, COUNT(*) AS n FROM words WHERE %1 >= 0 GROUP BY "
                                   "%1 ORDER BY %1")
                 << QStringLiteral("SELECT MAX(%1) AS m FROM words WHERE (%1 > 0 OR %1 IS NULL)");
    for (const QString &typed : statements) {
      const QString sql = typed.arg(word);
      SCOPED_TRACE(sql.toStdString());
      QStringList typedRows, writtenRows;
      qint64 affected = 0;
      // Unlike in the test above, this ASSERT stands in the test body, so the first word the
      // server refuses ends the whole test.
      ASSERT_EQ(conn.Run(sql, typedRows, affected), QString());
      QString error;
      const QString written = Written(sql, error);
      ASSERT_EQ(error.toStdString(), "");
      ASSERT_EQ(conn.Run(written, writtenRows, affected), QString()) << written.toStdString();
      // Compared without sorting: the first statement orders by distinct ids, and the other two
      // return a single row.
      EXPECT_EQ(writtenRows, typedRows) << written.toStdString();
    }
  }
}
