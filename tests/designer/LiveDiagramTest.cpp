// The database model against the sandbox server: a schema with an
// identifying key, a nullable and a unique foreign key, a self-reference, a
// composite key, a view, a procedure with IN, OUT and INOUT parameters, a
// function, and names with a blank and a backquote, read through a small
// adapter over the server's information schema (the mariadb client). Its
// relations come out as the keys say; a diagram saved and reopened after a
// table and a column were dropped reports what is gone and keeps the rest.

#include "designer/persist/vDBDPersist.h"

#include "tests/designer/DiagramFixture.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QProcessEnvironment>
#include <QStandardPaths>

using namespace tessaly::test;

namespace {

// Prefers the mariadb tool and falls back on mysql. An empty result means neither is on PATH,
// which SetUp turns into a failed assertion before a query is run.
QString Client() {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
  return tool.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("mysql")) : tool;
}

// One statement through the mariadb client: its rows, tab-separated.
QList<QStringList> Query(const MySqlServer &server, const QString &database, const QString &sql,
                         QString *error = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The client reads the password from this variable, so it does not appear among the process
  // arguments.
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  // -N drops the header row and -B prints one tab-separated line per row, which the splitting
  // below depends on. In this mode the client escapes tabs and line breaks inside values, so a
  // value cannot break a row apart. The database argument also decides what DATABASE() means in
  // the adapter's queries.
  p.start(Client(), {QStringLiteral("-h"), server.Host, QStringLiteral("-P"),
                     QString::number(server.Port), QStringLiteral("-u"), server.User,
                     QStringLiteral("-N"), QStringLiteral("-B"), database, QStringLiteral("-e"), sql});
  QList<QStringList> rows;
  // A timeout after 120 seconds or a nonzero exit code returns an empty list, just like a
  // statement without rows. The error string is written only on this path; on success it keeps
  // whatever the caller had in it.
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    if (error)
      *error = QString::fromUtf8(p.readAllStandardError());
    return rows;
  }
  // The output ends with a line break, so the split leaves an empty last piece; without the check
  // it would become a bogus row.
  for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (!line.isEmpty())
      rows << line.split(QLatin1Char('\t'));
  return rows;
}

// Makes a quoted SQL string: it's becomes 'it''s'. Backslashes are doubled because the server by
// default reads them as escapes inside a literal. A backquote needs no treatment here, so odd
// name`x passes through unchanged.
QString Literal(const QString &text) {
  QString t = text;
  t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Answers the model's metadata callback as the designer window does, from
// the information schema.
struct SchemaAdapter {
  MySqlServer Server;
  QString Database;
  QStringList Errors;

  // Returns false when the database has no object of that name and kind. The metadata is reset
  // first, so nothing from an earlier fetch remains; after such a refusal it holds just the name.
  bool Fetch(TvDBDObjectType kind, const QString &name, TvDBDEntityMetadata &e) {
    QString error;
    const QString n = Literal(name);
    e = TvDBDEntityMetadata();
    e.Name = name;
    if (kind == vdbdTable || kind == vdbdView) {
      const QList<QStringList> type = Query(
          Server, Database,
          QStringLiteral("SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                         "DATABASE() AND TABLE_NAME = %1").arg(n), &error);
      // Tables and views share one namespace, so the name alone does not settle the kind:
      // open_orders asked for as a table is refused. The emptiness test has to come first, as
      // type[0][0] needs a row.
      if (type.isEmpty() || (type[0][0] == QLatin1String("VIEW")) != (kind == vdbdView))
        return false;
      for (const QStringList &c : Query(
               Server, Database,
               QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, EXTRA FROM "
                              "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                              "TABLE_NAME = %1 ORDER BY ORDINAL_POSITION").arg(n))) {
        TvDBDAttributeMetadata a;
        a.Name = c.value(0);
        a.DataType = c.value(1);
        a.Nullable = c.value(2) == QLatin1String("YES");
        a.AutoIncrement = c.value(3).contains(QLatin1String("auto_increment"));
        e.Attributes << a;
      }
      QString current;
      bool unique = false;
      QStringList columns;
      // Files the columns gathered so far under the index they belong to: PRIMARY as the primary
      // key, another unique index as an alternate key, the rest as inversion entries. An empty
      // current means no index has been started yet.
      auto flush = [&] {
        if (current.isEmpty())
          return;
        if (current == QLatin1String("PRIMARY"))
          e.PrimaryKey = columns;
        else if (unique)
          e.AlternateKeys << columns;
        else
          e.InversionEntries << columns;
      };
      // The ordering keeps the rows of one index together and its columns in key order, which the
      // grouping below requires. For items the rows PRIMARY/order_id and PRIMARY/line give the
      // primary key (order_id, line).
      for (const QStringList &s : Query(
               Server, Database,
               QStringLiteral("SELECT INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM "
                              "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                              "TABLE_NAME = %1 ORDER BY INDEX_NAME = 'PRIMARY' DESC, INDEX_NAME, "
                              "SEQ_IN_INDEX").arg(n))) {
        // A change of index name closes the previous group before its name, uniqueness and columns
        // are overwritten.
        if (s.value(0) != current) {
          flush();
          current = s.value(0);
          unique = s.value(1) == QLatin1String("0");
          columns.clear();
        }
        columns << s.value(2);
      }
      // No row follows the last index to close it. Without this call a table whose sole index is
      // PRIMARY would come out with no primary key.
      flush();
      // This view of the schema lists primary and unique keys too, with a NULL referenced table;
      // the filter leaves the foreign keys.
      for (const QStringList &k : Query(
               Server, Database,
               QStringLiteral("SELECT CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, "
                              "REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                              "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %1 AND "
                              "REFERENCED_TABLE_NAME IS NOT NULL ORDER BY CONSTRAINT_NAME, "
                              "ORDINAL_POSITION").arg(n))) {
        // A composite key arrives as several adjacent rows with the same constraint name. The
        // first opens the entry and each row adds to both lists, so Columns[i] refers to
        // RefColumns[i].
        if (e.ForeignKeys.isEmpty() || e.ForeignKeys.last().Name != k.value(0))
          e.ForeignKeys << TvDBDForeignKeyMetadata{k.value(0), {}, k.value(2), {}};
        e.ForeignKeys.last().Columns << k.value(1);
        e.ForeignKeys.last().RefColumns << k.value(3);
      }
      return error.isEmpty() || (Errors << error, false);
    }
    // A procedure and a function may have the same name, so two rows can come back. The loop
    // accepts either position, and the parameter query filters by routine type again to keep their
    // parameters apart.
    const QList<QStringList> type = Query(
        Server, Database,
        QStringLiteral("SELECT ROUTINE_TYPE FROM information_schema.ROUTINES WHERE "
                       "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = %1").arg(n));
    const QString wanted = kind == vdbdFunction ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE");
    bool found = false;
    for (const QStringList &t : type)
      found = found || t.value(0) == wanted;
    if (!found)
      return false;
    // A function's return value is the row at position 0 with NULL for mode and name; IFNULL turns
    // these into RETURN and an empty name, since the client would otherwise print the word NULL.
    // order_total therefore yields the unnamed decimal(10,2) first, then p_id.
    for (const QStringList &p : Query(
             Server, Database,
             QStringLiteral("SELECT IFNULL(PARAMETER_MODE, 'RETURN'), IFNULL(PARAMETER_NAME, ''), "
                            "DTD_IDENTIFIER FROM information_schema.PARAMETERS WHERE "
                            "SPECIFIC_SCHEMA = DATABASE() AND SPECIFIC_NAME = %1 AND ROUTINE_TYPE = %2 "
                            "ORDER BY ORDINAL_POSITION").arg(n, Literal(wanted)))) {
      TvDBDAttributeMetadata a;
      a.AttrType = atParam;
      a.Name = p.value(1);
      a.DataType = p.value(2);
      const QString mode = p.value(0);
      a.ParamType = mode == QLatin1String("OUT")     ? ptOut
                    : mode == QLatin1String("INOUT") ? ptInOut
                    : mode == QLatin1String("RETURN") ? ptReturn
                                                      : ptIn;
      e.Attributes << a;
    }
    return true;
  }
};

// SetUp builds the schema in a ScratchDatabase and binds db to it through the adapter. The test
// framework constructs a new fixture for each test, so models, errors and the database object are
// not carried over from one test to the next.
class LiveDiagramTest : public DiagramTest {
protected:
  static void SetUpTestSuite() {
    // The substitution table belongs to the whole process, so one entry for the suite is enough.
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  }
  void SetUp() override {
    QString why;
    // A fatal assertion in SetUp keeps the test body from running, so the tests can rely on a
    // server and a client being there.
    ASSERT_TRUE(FindSandboxServer(server, why)) << why.toStdString();
    ASSERT_FALSE(Client().isEmpty()) << "the mariadb client is not on PATH";
    scratch = std::make_unique<ScratchDatabase>(server);
    // The order matters: a referenced table must exist before the key that names it, and orders
    // before its view. InnoDB is named because the relations depend on an engine that keeps
    // foreign keys. The doubled backquote in `odd name``x` stands for a single one.
    for (const char *sql : {
             "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL) ENGINE=InnoDB",
             "CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT NOT NULL, CONSTRAINT "
             "fk_customer FOREIGN KEY (customer_id) REFERENCES customers (id)) ENGINE=InnoDB",
             "CREATE TABLE items (order_id INT NOT NULL, line INT NOT NULL, PRIMARY KEY "
             "(order_id, line), CONSTRAINT fk_order FOREIGN KEY (order_id) REFERENCES orders (id)) "
             "ENGINE=InnoDB",
             "CREATE TABLE profiles (id INT PRIMARY KEY, customer_id INT NULL, UNIQUE KEY "
             "uq_customer (customer_id), CONSTRAINT fk_profile FOREIGN KEY (customer_id) "
             "REFERENCES customers (id)) ENGINE=InnoDB",
             "CREATE TABLE employees (id INT PRIMARY KEY, boss_id INT NULL, CONSTRAINT fk_boss "
             "FOREIGN KEY (boss_id) REFERENCES employees (id)) ENGINE=InnoDB",
             "CREATE TABLE `odd name``x` (id INT PRIMARY KEY, customer_id INT NOT NULL, CONSTRAINT "
             "`fk odd` FOREIGN KEY (customer_id) REFERENCES customers (id)) ENGINE=InnoDB",
             "CREATE VIEW open_orders AS SELECT id, customer_id FROM orders",
             "CREATE PROCEDURE add_order(IN p_customer INT, OUT p_id INT, INOUT p_total "
             "DECIMAL(10,2)) BEGIN SET p_id = p_customer; END",
             "CREATE FUNCTION order_total(p_id INT) RETURNS DECIMAL(10,2) DETERMINISTIC RETURN 1",
         })
      ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
    adapter.Server = server;
    adapter.Database = scratch->Name();
    Bind(db);
  }
  // Both callbacks go through this fixture, so models bound here read the same live database and
  // add to the same errors list.
  void Bind(TvDBDModel &m) {
    m.GetEntityMetadata = [this](TvDBDObjectType kind, const QString &name, TvDBDEntityMetadata &e) {
      return adapter.Fetch(kind, name, e);
    };
    m.OnError = [this](TvDBDModel *, int code, const QString &text) {
      errors << QStringLiteral("%1 %2").arg(code).arg(text);
    };
  }
  TvDBDBaseTable *Add(TvDBDCustomModelPage *p, TvDBDObjectType kind, const char *name, QPoint at) {
    TvDBDEntityMetadata e;
    // A nonfatal check, because the fatal form cannot be used in a function that returns a value.
    // After a failed fetch the box is still added, with nothing but its name.
    EXPECT_TRUE(db.FetchEntity(kind, QString::fromUtf8(name), e)) << name;
    return db.AddBox(p, kind, e, at);
  }
  // Every object of the schema on one page.
  TvDBDCustomModelPage *ReverseEngineer() {
    TvDBDCustomModelPage *p = db.Add();
    db.SetCurrentPage(p);
    // Tables stand in one row 220 apart: customers at x = 20, orders at 240, up to the sixth at
    // 1120.
    int x = 20;
    for (const char *name : {"customers", "orders", "items", "profiles", "employees", "odd name`x"}) {
      Add(p, vdbdTable, name, QPoint(x, 20));
      x += 220;
    }
    Add(p, vdbdView, "open_orders", QPoint(20, 300));
    Add(p, vdbdProcedure, "add_order", QPoint(260, 300));
    Add(p, vdbdFunction, "order_total", QPoint(500, 300));
    // Linking waits until the boxes are on the page, since a relation needs both its parent and
    // its child there.
    db.LinkRelations(p);
    return p;
  }
  TvDBDRelation *Relation(TvDBDCustomModelPage *p, const QString &name) {
    for (TvDBDRelation *r : db.Relations(p))
      if (r->Name() == name)
        return r;
    return nullptr;
  }

  MySqlServer server;
  std::unique_ptr<ScratchDatabase> scratch;
  SchemaAdapter adapter;
  TvDBDModel db;
  QStringList errors;
};

} // namespace

TEST_F(LiveDiagramTest, RelationsFollowTheServersKeys) {
  TvDBDCustomModelPage *p = ReverseEngineer();
  EXPECT_TRUE(adapter.Errors.isEmpty()) << adapter.Errors.join(QLatin1Char('\n')).toStdString();
  // Expected values follow from the child's columns. order_id is part of the primary key of items,
  // so fk_order is identifying. A NOT NULL column makes the parent mandatory, a nullable one
  // optional. fk_profile is both nullable and covered by uq_customer, hence optional with zero or
  // one child; fk_boss is nullable without a unique index, hence zero or many.
  const struct {
    const char *Name;
    TvDBDRelationType Type;
    TvDBDRelationPartiality PartChild;
    TvDBDRelationCardinality Cardinality;
  } cases[] = {
      {"fk_order", rtIdentifying, rpMandatory, rcZeroOrMany},
      {"fk_customer", rtNonIdentifying, rpMandatory, rcZeroOrMany},
      {"fk_profile", rtNonIdentifying, rpOptional, rcZeroOrOne},
      {"fk_boss", rtNonIdentifying, rpOptional, rcZeroOrMany},
      {"fk odd", rtNonIdentifying, rpMandatory, rcZeroOrMany},
  };
  for (const auto &c : cases) {
    TvDBDRelation *r = Relation(p, QString::fromLatin1(c.Name));
    ASSERT_NE(r, nullptr) << c.Name;
    EXPECT_EQ(r->RelationType(), c.Type) << c.Name;
    EXPECT_EQ(r->PartChild(), c.PartChild) << c.Name;
    EXPECT_EQ(r->ChildCardinalityType(), c.Cardinality) << c.Name;
    EXPECT_EQ(r->ChildCardinality(), -1) << c.Name;
  }
  // items holds the schema's one identifying key; the key of orders is non-identifying, so that
  // table is not marked.
  EXPECT_TRUE(db.TableByName(p, QStringLiteral("items"))->Linked());
  EXPECT_FALSE(db.TableByName(p, QStringLiteral("orders"))->Linked());
  // Used without a null check because the loop above has already asserted that this relation
  // exists.
  TvDBDRelation *self = Relation(p, QStringLiteral("fk_boss"));
  EXPECT_EQ(self->ParentTable(), self->ChildTable());
  EXPECT_EQ(Relation(p, QStringLiteral("fk odd"))->Hint(),
            QStringLiteral("fk odd\rParent: customers(id)\rChild: odd name`x(customer_id)"));
  // One relation per foreign key; the view on orders adds none.
  EXPECT_EQ(db.Relations(p).size(), 5);
  // The routines' parameters with their modes; the function's return value.
  TvDBDStoredProc *proc = db.ProcedureByName(p, QStringLiteral("add_order"));
  ASSERT_NE(proc, nullptr);
  ASSERT_EQ(proc->Metadata().Attributes.size(), 3);
  // The type is the server's own text. INT is expected back with its display width, so a server
  // that leaves the width out fails these comparisons.
  EXPECT_EQ(proc->AttributeHint(0), QStringLiteral("p_customer\rType: int(11)\rIn"));
  EXPECT_EQ(proc->AttributeHint(1), QStringLiteral("p_id\rType: int(11)\rOut"));
  EXPECT_EQ(proc->AttributeHint(2), QStringLiteral("p_total\rType: decimal(10,2)\rInout"));
  TvDBDStoredFunc *func = db.FunctionByName(p, QStringLiteral("order_total"));
  ASSERT_NE(func, nullptr);
  ASSERT_EQ(func->Metadata().Attributes.size(), 2);
  EXPECT_EQ(func->Metadata().Attributes[0].ParamType, ptReturn);
  // The return value has no name, so its hint starts with the separator, and it has no mode line.
  EXPECT_EQ(func->AttributeHint(0), QStringLiteral("\rType: decimal(10,2)"));
  EXPECT_EQ(db.ViewByName(p, QStringLiteral("open_orders"))->Metadata().Attributes.size(), 2);
}

TEST_F(LiveDiagramTest, ADiagramReopenedAfterTheDatabaseChanged) {
  TvDBDCustomModelPage *p = ReverseEngineer();
  db.AddComment(p, QPoint(20, 500), QStringLiteral("kept"));
  QBuffer file;
  file.open(QIODevice::WriteOnly);
  SaveToStreamNewFormat(db, file);
  // Taken before the schema changes, so the bytes still describe profiles and customers.name.
  const QByteArray saved = file.data();
  // A table and a column dropped with the mariadb client.
  QString error;
  // profiles can be dropped because no other table refers to it; customers could not, being the
  // parent of several keys.
  Query(server, scratch->Name(), QStringLiteral("DROP TABLE profiles"), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  Query(server, scratch->Name(), QStringLiteral("ALTER TABLE customers DROP COLUMN name"), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // A second model does the loading, leaving db as it was when saved, to compare positions and
  // identifiers with.
  TvDBDModel other;
  // Has to precede the load, which reads the current metadata through these callbacks.
  Bind(other);
  QBuffer in;
  // QBuffer ignores setData while it is open, so the data goes in first.
  in.setData(saved);
  in.open(QIODevice::ReadOnly);
  LoadFromStream(other, in);
  // The dropped table reported once; its relation skipped without a report.
  EXPECT_EQ(errors, QStringList{QStringLiteral("-1 profiles")});
  TvDBDCustomModelPage *q = other.GetPages(0);
  EXPECT_EQ(other.TableByName(q, QStringLiteral("profiles")), nullptr);
  EXPECT_EQ(other.RelationByName(q, QStringLiteral("fk_profile")), nullptr);
  // The dropped column is gone; everything else is in place.
  TvDBDTable *customers = other.TableByName(q, QStringLiteral("customers"));
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->Metadata().AttributeByName(QStringLiteral("name")), nullptr);
  // The column was in the saved diagram, so its absence above comes from reading the changed
  // database and not from the save.
  EXPECT_TRUE(QString::fromUtf8(saved).contains(QStringLiteral("Name=\"name\"")));
  for (const char *name : {"orders", "items", "employees", "odd name`x"}) {
    TvDBDTable *t = other.TableByName(q, QString::fromUtf8(name));
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->BasePointL(), db.TableByName(p, QString::fromUtf8(name))->BasePointL()) << name;
    EXPECT_EQ(t->ObjGUID(), db.TableByName(p, QString::fromUtf8(name))->ObjGUID()) << name;
  }
  EXPECT_NE(other.ViewByName(q, QStringLiteral("open_orders")), nullptr);
  EXPECT_NE(other.ProcedureByName(q, QStringLiteral("add_order")), nullptr);
  EXPECT_NE(other.FunctionByName(q, QStringLiteral("order_total")), nullptr);
  // Five relations less fk_profile, whose child table is gone.
  EXPECT_EQ(other.Relations(q).size(), 4);
  ASSERT_EQ(other.Comments(q).size(), 1);
  EXPECT_EQ(other.Comments(q)[0]->CommentText(), QStringLiteral("kept"));
}
