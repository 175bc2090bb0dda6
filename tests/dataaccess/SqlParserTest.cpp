/*
 * Checks the parser that finds the tables and columns of a SELECT and builds the final statement
 * from it. ServerDataset answers the parser's requests with real column and index data, so most
 * tests need a MySQL server and create the tables of kSchema in a scratch database. A test sets
 * the statement first, then lets the parser define tables and columns or fills in parameter
 * values, and reads Text last. Many of the resulting statements are also run on the server, which
 * proves their syntax as well as their wording.
 */
#include "dataaccess/dataset/SqlParser.h"

#include "MySqlTestSession.h"
#include "QtPrinters.h"
#include "dataaccess/components/SqlTokens.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "platform/rtl/Variants.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace {

using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

// A dataset of the test: columns and indices from the server's SHOW
// COLUMNS and SHOW INDEX, a server-side filter and sort, parameters.
struct ServerDataset : ISqlParserDataset {
  // Borrowed from the session and not freed here. It may stay null as long as no test asks for
  // tables or indexes.
  TDirMySqlQuery *Query = nullptr;
  QString Filter;
  QStringList Sort;
  TZSqlParamList ParamList;
  // Tells the parser whether to collect parameters, so it must be set before the statement.
  bool Check = false;
  int Changed = 0;

  // Runs one statement on the shared query and calls row for each result row; the callback reads
  // the current row through Query. The query is closed before and after, so it can be reused for
  // the next table. A failed ASSERT leaves only this method, and its caller carries on with no
  // rows added.
  void run(const QString &sql, const std::function<void()> &row) {
    Query->Close();
    Query->SetSql(sql);
    Query->Open();
    ASSERT_EQ(Query->Status(), qsTuplesOk) << Query->Error().toStdString();
    while (!Query->Eof()) {
      row();
      Query->Next();
    }
    Query->Close();
  }
  // SHOW COLUMNS returns the name in column 0, the type text in 1 and the default in 4. Size,
  // precision and decimals are worked out from the type text, for example from varchar(20), and
  // the name serves as the first alias.
  void AddTableFields(const TZTableInfo *Table, TSqlFields *SqlFields) override {
    run("SHOW COLUMNS FROM " + QuoteSqlIdent(Table->Name(), dtMySql), [&] {
      int size = 0, precision = 0, decimals = 0, extra = 0;
      const TFieldType type =
          MySqlTypeToFieldType(Query->Field(1), false, size, precision, decimals, extra);
      SqlFields->Add(Table->Name(), Query->Field(0), Query->Field(0), Query->Field(1), type, size,
                     decimals, atNone, true, false, Query->Field(4), btInternal, extra, precision);
    });
  }
  // SHOW INDEX returns one row per indexed column, so a key over two columns calls AddIndex twice
  // with the same name and grows there. Column 1 is 0 for a unique index, and only the name
  // PRIMARY tells the primary key from other unique ones. A sort order other than A counts as
  // descending.
  void AddTableIndices(const TZTableInfo *Table, TSqlFields *, TSqlIndices *SqlIndices) override {
    run("SHOW INDEX FROM " + QuoteSqlIdent(Table->Name(), dtMySql), [&] {
      const bool unique = Query->Field(1) == "0";
      const TKeyType key =
          !unique ? ktIndex : (Query->Field(2) == "PRIMARY" ? ktPrimary : ktUnique);
      SqlIndices->AddIndex(Query->Field(2), Table->Name(), Query->Field(4), key,
                           Query->Field(5) == "A" ? stAscending : stDescending);
    });
  }
  QString SqlFilterText() const override { return Filter; }
  QStringList SqlSortEntries() const override { return Sort; }
  bool ParamCheck() const override { return Check; }
  TZSqlParamList *Params() override { return &ParamList; }
  void StatementChanged() override { ++Changed; }
};

// Run in this order, since the inserts need their tables. The columns id and x occur in several
// tables, so joins produce clashing names, and the last table has a blank in its name and a back
// quote in a column name.
const char *kSchema[] = {
    "CREATE TABLE t (id INT PRIMARY KEY, a INT, b VARCHAR(20), c INT, x INT)",
    "CREATE TABLE t1 (id INT PRIMARY KEY, x INT, name VARCHAR(20), UNIQUE KEY ux (x, name))",
    "CREATE TABLE t2 (id INT PRIMARY KEY, x INT, `my col` VARCHAR(20))",
    "CREATE TABLE `odd name` (id INT, `back``tick` INT, KEY k (`back``tick`))",
    "INSERT INTO t VALUES (1, 1, 'b', 3, 5), (2, 2, 'a', 1, 0)",
    "INSERT INTO t1 VALUES (1, 1, 'n'), (2, 2, 'm')",
    "INSERT INTO t2 VALUES (1, 1, 'p')",
};

struct SelectCase {
  const char *sql;
  const char *tables;  // name alias|name alias
  const char *columns; // table.field=alias of the used descriptions, in order
  const char *filter;
  const char *order;
  // When empty, only the comparison of the text is skipped; the statement is still run.
  const char *expected;
};

// Trimming removes the blank that is left behind when a table has no alias.
QString tablesOf(TSqlParser &parser) {
  QStringList out;
  for (int i = 0; i < parser.Tables().Count(); ++i)
    out << (parser.Tables().GetItems(i)->Name() + u' ' + parser.Tables().GetItems(i)->Alias())
               .trimmed();
  return out.join(u'|');
}

// The order is that of the description list, not of the select list: SELECT name AS n, x lists x
// before name.
QString columnsOf(TSqlParser &parser) {
  QStringList out;
  for (int i = 0; i < parser.SqlFields()->Count(); ++i) {
    const PFieldDesc d = parser.SqlFields()->GetItem(i);
    if (d->Used)
      out << d->Table + u'.' + d->Field + u'=' + d->Alias;
  }
  return out.join(u',');
}

} // namespace

TEST(SqlParser, FindsTablesColumnsAndInsertsFilterAndOrderThatRun) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  for (const char *sql : kSchema)
    ASSERT_EQ(db.Exec(sql), "") << sql;
  MySqlTestSession session(server, db.Name());
  ServerDataset dataset;
  dataset.Query = session.Query();

  // An added filter goes before GROUP BY, ORDER BY and LIMIT, and an added order comes ahead of
  // the statement's own, which then only breaks ties. A UNION becomes a derived table, since a
  // WHERE at its end would bind to the last SELECT only; the line break before the bracket keeps a
  // trailing line comment from swallowing it. A derived table in FROM yields neither table nor
  // columns. Filters get aliases replaced by real columns, because WHERE cannot see select
  // aliases, while ORDER BY can and keeps them.
  const SelectCase cases[] = {
      {"SELECT * FROM t", "t", "t.id=id,t.a=a,t.b=b,t.c=c,t.x=x", "a=1", "b",
       "SELECT * FROM t WHERE a=1 ORDER BY b"},
      {"SELECT * FROM t WHERE x>0 ORDER BY c LIMIT 10;", "t", "t.id=id,t.a=a,t.b=b,t.c=c,t.x=x",
       "a=1", "b", "SELECT * FROM t WHERE (x>0) AND (a=1) ORDER BY b, c LIMIT 10;"},
      // An OR of the filter stays inside its brackets next to the statement's own condition.
      {"SELECT * FROM t WHERE x>0", "t", "t.id=id,t.a=a,t.b=b,t.c=c,t.x=x", "a=1 OR c=1", "",
       "SELECT * FROM t WHERE (x>0) AND (a=1 OR c=1)"},
      {"SELECT c, COUNT(*) AS n FROM t GROUP BY c HAVING COUNT(*) > 0", "t", "t.c=c", "a=1", "c",
       "SELECT c, COUNT(*) AS n FROM t WHERE a=1 GROUP BY c HAVING COUNT(*) > 0 ORDER BY c"},
      {"SELECT a.id, b.id FROM t1 a JOIN t2 b ON a.x=b.x", "t1 a|t2 b", "t1.id=id,t2.id=id_1",
       "a.x=1", "a.id",
       "SELECT a.id, b.id FROM t1 a JOIN t2 b ON a.x=b.x WHERE a.x=1 ORDER BY a.id"},
      {"SELECT t1.name, t2.`my col` FROM t1 JOIN t2 USING (id)", "t1|t2",
       "t1.name=name,t2.my col=my col", "", "`my col`",
       "SELECT t1.name, t2.`my col` FROM t1 JOIN t2 USING (id) ORDER BY `my col`"},
      {"SELECT * FROM t WHERE id IN (SELECT id FROM t1 WHERE x > 0)", "t",
       "t.id=id,t.a=a,t.b=b,t.c=c,t.x=x", "a=1", "",
       "SELECT * FROM t WHERE (id IN (SELECT id FROM t1 WHERE x > 0)) AND (a=1)"},
      {"SELECT d.id FROM (SELECT id FROM t1) d, t2", "t2", "", "t2.x=1", "",
       "SELECT d.id FROM (SELECT id FROM t1) d, t2 WHERE t2.x=1"},
      {"SELECT id FROM t1 UNION SELECT id FROM t2 ORDER BY id", "", "", "id>0", "id",
       "SELECT * FROM (SELECT id FROM t1 UNION SELECT id FROM t2 ORDER BY id\n) AS `union_rows` "
       "WHERE id>0 ORDER BY id"},
      {"SELECT id, -- the key\n name # its name\nFROM t1 /* all */ -- rows", "t1",
       "t1.id=id,t1.name=name", "x=1", "name",
       "SELECT id, -- the key\n name # its name\nFROM t1 WHERE x=1 ORDER BY name /* all */ -- "
       "rows"},
      {"SELECT `id`, `back``tick` AS `b t` FROM `odd name` AS o", "odd name o",
       "odd name.id=id,odd name.back`tick=b t", "`b t` = 2", "",
       "SELECT `id`, `back``tick` AS `b t` FROM `odd name` AS o WHERE `o`.`back``tick` = 2"},
      {"SELECT DISTINCT b FROM t LIMIT 5", "t", "t.b=b", "a=1", "b DESC",
       "SELECT DISTINCT b FROM t WHERE a=1 ORDER BY b DESC LIMIT 5"},
      {"SELECT * FROM t ORDER BY c DESC", "t", "t.id=id,t.a=a,t.b=b,t.c=c,t.x=x", "", "b",
       "SELECT * FROM t ORDER BY b, c DESC"},
      {"SELECT name AS n, x FROM t1", "t1", "t1.x=x,t1.name=n", "n = 'n' AND x > 0", "n",
       "SELECT name AS n, x FROM t1 WHERE `t1`.`name` = 'n' AND x > 0 ORDER BY n"},
      {"SELECT x + 1 AS x1, id AS `the id`, UPPER(name) FROM t1 t WHERE id = 1", "t1 t",
       "t1.id=the id", "`the id` > 0", "x1",
       "SELECT x + 1 AS x1, id AS `the id`, UPPER(name) FROM t1 t WHERE (id = 1) AND (`t`.`id` > "
       "0) "
       "ORDER BY x1"},
  };
  for (const SelectCase &c : cases) {
    SCOPED_TRACE(c.sql);
    // The parser is new for each case but the dataset is shared, so the filter has to be set again
    // every time.
    TSqlParser parser(&dataset);
    parser.SetSqlText(c.sql);
    parser.DefineTableDefs();
    EXPECT_EQ(tablesOf(parser), c.tables);
    EXPECT_EQ(columnsOf(parser), c.columns);
    // The filter is fetched from the dataset when the text is built, so setting it after
    // DefineTableDefs is early enough.
    dataset.Filter = c.filter;
    parser.SetExtraOrderBy(c.order);
    const QString text = parser.Text();
    if (*c.expected) {
      EXPECT_EQ(text, c.expected);
    }
    // An empty result from Exec means that the server accepted the statement.
    EXPECT_EQ(db.Exec(text), "") << text.toStdString();
    EXPECT_TRUE(parser.IsSelect());
  }
  // The alias table: whole names outside strings only.
  {
    TSqlParser parser(&dataset);
    parser.SetSqlText("SELECT name AS n, x FROM t1");
    parser.DefineTableDefs();
    dataset.Filter = "n = 'n' AND x > 0 AND t1.n IS NULL OR n2 = 1";
    // Only the first n is replaced. The quoted n is a string, t1.n is already qualified, and n2 is
    // a longer name that merely starts with n.
    EXPECT_EQ(parser.ExtraFilter(), "`t1`.`name` = 'n' AND x > 0 AND t1.n IS NULL OR n2 = 1");
  }
  dataset.Filter.clear();
}

// Positions count from 1. A positive one lies just behind the clause; a negative one means that
// the clause is absent and gives the place to insert it. In the second case DISTINCT ends at 15,
// so the select position is 16; the condition x>0 fills 32 to 34, so it starts at 32 and more can
// be added at 35. In the GROUP BY case the order position is -27, which is the semicolon, so an
// ORDER BY goes in front of it.
TEST(SqlParser, ClausePositions) {
  struct Case {
    const char *sql;
    int select, where, whereStart, order;
  };
  const Case cases[] = {
      {"SELECT * FROM t", 7, -16, 0, -16},
      {"SELECT DISTINCT a FROM t WHERE x>0 ORDER BY a LIMIT 1", 16, 35, 32, 46},
      {"SELECT a FROM t GROUP BY a;", 7, -16, 0, -27},
      {"SELECT a FROM t FOR UPDATE", 7, -16, 0, -16},
      {"select a from t where a = 1", 7, 28, 23, -28},
  };
  for (const Case &c : cases) {
    int s, w, ws, o;
    EXPECT_TRUE(TSqlParser::FindClausePositions(c.sql, s, w, ws, o));
    EXPECT_EQ(s, c.select) << c.sql;
    EXPECT_EQ(w, c.where) << c.sql;
    EXPECT_EQ(ws, c.whereStart) << c.sql;
    EXPECT_EQ(o, c.order) << c.sql;
  }
  int s, w, ws, o;
  // A statement that is not a SELECT is reported by the return value.
  EXPECT_FALSE(TSqlParser::FindClausePositions("UPDATE t SET a = 1", s, w, ws, o));
  QString select, from;
  // A UNION has no single select list, so both parts come back empty.
  TSqlParser::SplitSelectStatement("SELECT a FROM t UNION SELECT b FROM u", select, from);
  EXPECT_EQ(select, "");
  EXPECT_EQ(from, "");
  // The INTO targets and everything from WHERE on are left out of both parts.
  TSqlParser::SplitSelectStatement("SELECT a, b INTO @x, @y FROM t WHERE 1", select, from);
  EXPECT_EQ(select, "a, b");
  EXPECT_EQ(from, "t");
  QStringList names, aliases;
  // The database prefix and the ON condition are dropped, and the second mention of t1 with alias
  // a is not repeated. A table without an alias gets an empty entry, which keeps both lists
  // parallel by position.
  TSqlParser::ExtractTableNames("db.t1 AS a LEFT JOIN t2 ON a.id = t2.id, db.t1 a", names, aliases,
                                dtMySql);
  EXPECT_EQ(names, (QStringList{"t1", "t2"}));
  EXPECT_EQ(aliases, (QStringList{"a", ""}));
}

TEST(SqlParser, SubstitutesParametersAsLiterals) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  for (const char *sql : kSchema)
    ASSERT_EQ(db.Exec(sql), "") << sql;
  struct Case {
    const char *sql;
    QVariant value;
    const char *expected;
  };
  // In SQL a comparison = NULL is never true, so = and <> with a Null value turn into is NULL and
  // is not NULL. Other operators keep a plain NULL, and so does the assignment in UPDATE, where is
  // NULL would be a syntax error. In strings, quotes and backslashes are doubled. Markers inside
  // strings and comments are not parameters, nor is the colon of an assignment operator.
  const Case cases[] = {
      {"SELECT * FROM t WHERE c = :p", Null(), "SELECT * FROM t WHERE c is NULL"},
      {"SELECT * FROM t WHERE c=:p", Null(), "SELECT * FROM t WHERE c is NULL"},
      {"SELECT * FROM t WHERE c <> :p", Null(), "SELECT * FROM t WHERE c is not NULL"},
      {"SELECT * FROM t WHERE c >= :p", Null(), "SELECT * FROM t WHERE c >= NULL"},
      {"SELECT * FROM t WHERE c <= :p", Null(), "SELECT * FROM t WHERE c <= NULL"},
      {"SELECT * FROM t WHERE c <=> :p", Null(), "SELECT * FROM t WHERE c <=> NULL"},
      {"UPDATE t SET c = :p WHERE id = 9", Null(), "UPDATE t SET c = NULL WHERE id = 9"},
      {"SELECT * FROM t WHERE b = :p", QString("O'Brien\\"),
       "SELECT * FROM t WHERE b = 'O''Brien\\\\'"},
      {"SELECT * FROM t WHERE a = :P AND c = :p", 3, "SELECT * FROM t WHERE a = 3 AND c = 3"},
      {"SELECT * FROM t WHERE b = ':p' -- :p\n AND a = :`p`", 1,
       "SELECT * FROM t WHERE b = ':p' -- :p\n AND a = 1"},
      {"SELECT @v := 1, CAST('1' AS CHAR), :p", true, "SELECT @v := 1, CAST('1' AS CHAR), 1"},
  };
  MySqlTestSession session(server, db.Name());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sql);
    // No query is set, because this test never calls DefineTableDefs; the new dataset starts each
    // case with an empty parameter list.
    ServerDataset dataset;
    dataset.Check = true;
    TSqlParser parser(&dataset);
    parser.SetSqlText(c.sql);
    // The list is filled by SetSqlText alone. Two uses that differ only in case share one entry,
    // so a single value fills both.
    ASSERT_EQ(dataset.ParamList.size(), 1u);
    EXPECT_EQ(dataset.ParamList[0].Name.toLower(), "p");
    dataset.ParamList[0].Value = c.value;
    const QString text = parser.Text();
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(db.Exec(text), "") << text.toStdString();
  }
  // Raw mode: plain values, NULL gives nothing.
  TZSqlParamList macros{{"cols", QString("a, b"), ftUnknown}, {"none", Null(), ftUnknown}};
  // The percent sign marks the names here. With raw mode on, cols is inserted without quotes and
  // none leaves nothing, so the select list reads a, b.
  EXPECT_EQ(TSqlParser::SubstituteParams("SELECT %cols%none FROM t", macros, u'%', true),
            "SELECT a, b FROM t");
  // Values survive a change of the text when the names stay.
  ServerDataset dataset;
  dataset.Check = true;
  TSqlParser parser(&dataset);
  parser.SetSqlText("SELECT * FROM t WHERE a = :a AND b = :b");
  // Parameters are listed in order of appearance, so position 1 is b.
  dataset.ParamList[1].Value = "x";
  parser.SetSqlText("SELECT * FROM t WHERE b = :b OR c = :c");
  ASSERT_EQ(dataset.ParamList.size(), 2u);
  // Values follow the name, not the position: a is gone, b moves from 1 to 0 with its value, and
  // the new c starts without one.
  EXPECT_EQ(dataset.ParamList[0].Name, "b");
  EXPECT_EQ(dataset.ParamList[0].Value.toString(), "x");
  EXPECT_FALSE(dataset.ParamList[1].Value.isValid());
  // One notification for each SetSqlText; assigning a value does not count.
  EXPECT_EQ(dataset.Changed, 2);
}

TEST(SqlParser, IndexDefinitionsFollowTheClaimedColumns) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  for (const char *sql : kSchema)
    ASSERT_EQ(db.Exec(sql), "") << sql;
  MySqlTestSession session(server, db.Name());
  ServerDataset dataset;
  dataset.Query = session.Query();
  TSqlParser parser(&dataset);
  parser.SetSqlText("SELECT id AS key_id, x FROM t1");
  parser.DefineTableDefs();
  const auto defs = parser.UpdateIndexDefs();
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0].Name, "PRIMARY");
  // Index definitions name the columns as the result shows them, so id appears under its alias.
  EXPECT_EQ(defs[0].Fields, "key_id");
  EXPECT_EQ(defs[0].Options, TIndexOptions(ixPrimary | ixUnique));
  EXPECT_EQ(defs[1].Name, "ux");
  EXPECT_EQ(defs[1].Fields, "x"); // name is not in the result: no longer unique
  // The key ux covers x and name together. With name missing, x alone may repeat, so the unique
  // option has to go.
  EXPECT_EQ(defs[1].Options, 0u);
  parser.SetSqlText("SELECT * FROM `odd name`");
  parser.DefineTableDefs();
  // The parser is reused, and the count of 1 shows that the indexes of t1 did not stay in the
  // list.
  ASSERT_EQ(parser.SqlIndices()->Count(), 1);
  EXPECT_EQ(parser.SqlIndices()->GetItem(0)->Fields[0], "back`tick");
}
