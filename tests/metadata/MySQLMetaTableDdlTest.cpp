// Change scripts of tables and their parts against the sandbox server:
// created or altered in the model, committed, reloaded and compared; and
// the commit path itself (failures, refresh, identity of the parts).

#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMeta.h"

#include "tests/metadata/MetaTestSupport.h"
#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

using mysqlmeta_test::S;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// Builds one line per column for comparison: eight properties joined by a bar, with the flags as a
// plain number. Two models agree on a column only if these texts are equal, so a property left out
// here goes unchecked in every Dump() comparison.
QString FieldText(const TMyField *f) {
  QString def = f->DefaultValue();
  // The marker stands for DEFAULT NULL. Writing it as a readable word keeps it apart from a column
  // with an empty default and makes a failed comparison legible.
  if (def == TMyField::DefaultNullMarker())
    def = QStringLiteral("<NULL>");
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
      .arg(f->Name(), f->TypeAsIs())
      .arg(f->Flags())
      .arg(def, f->Collation(), f->Comment(),
           TMyField::GetGeneratedFieldTypeAsString(f->GeneratedType()), f->GeneratedExpression());
}

// An index of type mitNone has an empty second part, so a plain one over price reads "by
// price||BTREE|price|c'#".
QString IndexText(const TMyIndex *i) {
  return QStringLiteral("%1|%2|%3|%4|%5")
      .arg(i->Name(), TMyIndex::GetIndexTypeAsString(i->IndexType()),
           TMyIndex::GetIndexUsingAsString(i->IndexUsing()), i->GetPartsCommaText(), i->Comment());
}

// The third part is the referenced database. It stays empty for a key into the same database, as
// in "fk`c|cust||cu`st "#1"|id|CASCADE|SET NULL".
QString KeyText(const TMyForeignKey *k) {
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
      .arg(k->Name(), k->FieldsCommaText(), k->RefDatabaseName(), k->RefTableName(),
           k->RefFieldsCommaText(), k->DeleteActionText(), k->UpdateActionText());
}

// Fields, indices and keys are written in the order of their collections, so comparing two dumps
// also checks the order of the columns. Engine, options and partitions are not part of the dump;
// tests that depend on those compare them in their own way.
QStringList Dump(const TMyTable *t) {
  QStringList out{QStringLiteral("table %1|%2|%3").arg(t->Name(), t->TypeAsString(), t->Comment())};
  for (int i = 0; i < t->Fields()->Count(); ++i)
    out << QStringLiteral("  field ") + FieldText(t->Fields()->GetItems(i));
  for (int i = 0; i < t->Indices()->Count(); ++i)
    out << QStringLiteral("  index ") + IndexText(t->Indices()->GetItems(i));
  for (int i = 0; i < t->ForeignKeys()->Count(); ++i)
    out << QStringLiteral("  key ") + KeyText(t->ForeignKeys()->GetItems(i));
  return out;
}

// The table as a fresh model reads it from the server.
QStringList ServerDump(const MySqlServer &server, const QString &db, const QString &table) {
  // The fresh model shares only the server with the model under test, so an edit that was kept in
  // memory but not executed shows up as a difference. What is returned is text, because the table
  // belongs to a model that goes away with this function.
  auto fresh = mysqlmeta_test::FreshModel(server, db, &TMyDatabase::Tables);
  TMyTable *t = fresh->Tables()->FindByName(table);
  // A missing table gives a line that no real dump can equal, since those start with "table". The
  // rename and drop checks compare against it.
  return t ? Dump(t) : QStringList{QStringLiteral("<no table>")};
}

// Adds the column to the model only; nothing reaches the server before a Commit(). The flags are
// ORed in after the type is set, so flags the field already carries by then are kept.
TMyField *AddColumn(TMyTable *t, const QString &name, const QString &type, TMyFieldFlags flags) {
  auto *f = qobject_cast<TMyField *>(t->Fields()->Add());
  f->SetName(name);
  f->SetTypeFromSysData(type);
  f->SetFlags(f->Flags() | flags);
  return f;
}

// Column names go into the parts as given and are not looked up in the table, which is what lets
// the failure test model an index on a column that does not exist. An empty name is allowed too
// and leaves the naming to the server. A primary key is asked for by the name PRIMARY together
// with mitUnique.
TMyIndex *AddIndex(TMyTable *t, const QString &name, TMyIndexType kind,
                   const QStringList &columns) {
  auto *i = qobject_cast<TMyIndex *>(t->Indices()->Add());
  i->SetName(name);
  i->SetIndexType(kind);
  QList<TMyIndexPart> parts;
  for (const QString &c : columns)
    parts << TMyIndexPart{c, 0, 0};
  i->SetParts(parts);
  return i;
}

} // namespace

TEST(MySQLMetaTableDdl, NewTablesAreCreatedAsModelled) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // With Run the scripts are carried out, and each is also kept in hook.Shown, so a test can check
  // both the text and its effect on the server. The capture has to stay in scope for as long as
  // commits are made.
  TDdlHookCapture hook(TDdlHookCapture::Run);
  auto db = mysqlmeta_test::FreshModel(server, scratch.Name(), &TMyDatabase::Tables);

  // Backtick, space, double quotes and hash each end or change an identifier that is not quoted
  // properly. The backtick must come out doubled in the script, as the check of hook.Shown[0]
  // below expects.
  const QString custName = QStringLiteral("cu`st \"#1\"");
  TMyTable *cust = db->Tables()->Add();
  cust->SetName(custName);
  cust->SetEngine(QStringLiteral("InnoDB"));
  cust->SetComment(QStringLiteral("it's a \"table\" # -- ;"));
  AddColumn(cust, QStringLiteral("id"), QStringLiteral("int(11)"),
            myffNotNull | myffAutoIncrement | myffPriKey);
  // The pointer is kept on purpose: after the commit it is compared with what FindByName()
  // returns, to show that the reload filled this object and did not replace it.
  TMyField *name =
      AddColumn(cust, QStringLiteral("na'me#"), QStringLiteral("varchar(30)"), myffNotNull);
  // The default is given as the plain value, without SQL quoting. The script has to escape the
  // quote and the backslash; if it did not, the value read back further down would differ or the
  // statement would fail.
  name->SetDefaultValue(QStringLiteral("x'y\\z"));
  name->SetComment(QStringLiteral("-- not a comment'; DROP TABLE x; #"));
  // The primary key is stated twice in the model, as the flag on the column and as this index.
  AddIndex(cust, QStringLiteral("PRIMARY"), mitUnique, {QStringLiteral("id")});
  AddIndex(cust, QStringLiteral("u`n#"), mitUnique, {QStringLiteral("na'me#")});
  EXPECT_TRUE(cust->IsNew());
  ASSERT_TRUE(cust->Commit());
  EXPECT_FALSE(cust->IsNew());
  EXPECT_FALSE(cust->Modified());
  // Table, columns and indices of a new table go out as a single script.
  ASSERT_EQ(hook.Shown.size(), 1);
  EXPECT_TRUE(hook.Shown[0].startsWith(QStringLiteral("CREATE TABLE `cu``st \"#1\"` (")))
      << S(hook.Shown[0]);
  // the model was reloaded from the server and equals a fresh reading
  EXPECT_FALSE(cust->CreateText().isEmpty());
  EXPECT_EQ(Dump(cust), ServerDump(server, scratch.Name(), custName));
  EXPECT_EQ(S(cust->Comment()), "it's a \"table\" # -- ;");
  TMyField *reloaded = cust->Fields()->FindByName(QStringLiteral("na'me#"));
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded, name); // the same object, now with the server's values
  EXPECT_EQ(S(name->DefaultValue()), "x'y\\z");
  EXPECT_EQ(S(name->Comment()), "-- not a comment'; DROP TABLE x; #");
  ASSERT_NE(cust->Indices()->FindByName(QStringLiteral("u`n#")), nullptr);

  // a second table with a foreign key to the first and every clause kind
  TMyTable *orders = db->Tables()->Add();
  orders->SetName(QStringLiteral("or'ders"));
  orders->SetEngine(QStringLiteral("InnoDB"));
  AddColumn(orders, QStringLiteral("id"), QStringLiteral("bigint(20) unsigned"),
            myffNotNull | myffPriKey);
  // The column is nullable because the foreign key below uses SET NULL, which the server refuses
  // on a NOT NULL column. Its type equals that of the referenced id, int(11), as InnoDB requires
  // of both sides of a key.
  AddColumn(orders, QStringLiteral("cust"), QStringLiteral("int(11)"), 0)
      ->SetDefaultValue(TMyField::DefaultNullMarker());
  AddColumn(orders, QStringLiteral("price"), QStringLiteral("decimal(10,2)"), myffNotNull)
      ->SetDefaultValue(QStringLiteral("0.00"));
  // A generated column takes an expression and no default. The expression is SQL text, so the
  // column name in it is already quoted.
  TMyField *total = AddColumn(orders, QStringLiteral("total"), QStringLiteral("decimal(12,2)"), 0);
  total->SetGeneratedType(mgftPersistent);
  total->SetGeneratedExpression(QStringLiteral("`price` * 2"));
  TMyField *at = AddColumn(orders, QStringLiteral("at"), QStringLiteral("timestamp"), myffNotNull);
  // This default is a function call and must reach the server unquoted, unlike the literal
  // defaults of the neighbouring columns.
  at->SetDefaultValue(QStringLiteral("current_timestamp()"));
  at->SetOnUpdateCurrentTimestamp(true);
  // The type is SQL text, where the quote inside the second value is doubled, while the default is
  // the bare value b'c. Both mean the same enum member.
  AddColumn(orders, QStringLiteral("kind"), QStringLiteral("enum('a','b''c')"), myffNotNull)
      ->SetDefaultValue(QStringLiteral("b'c"));
  AddIndex(orders, QStringLiteral("PRIMARY"), mitUnique, {QStringLiteral("id")});
  TMyIndex *byPrice =
      AddIndex(orders, QStringLiteral("by price"), mitNone, {QStringLiteral("price")});
  byPrice->SetComment(QStringLiteral("c'#"));
  auto *fk = qobject_cast<TMyForeignKey *>(orders->ForeignKeys()->Add());
  fk->SetName(QStringLiteral("fk`c"));
  fk->SetFieldNames({QStringLiteral("cust")});
  // Only the table name is set. The referenced database stays empty, which the expected key line
  // below shows as two bars in a row.
  fk->SetRefTableName(custName);
  fk->SetRefFieldNames({QStringLiteral("id")});
  fk->SetDeleteAction(myfaCascade);
  fk->SetUpdateAction(myfaSetNull);
  // The referenced table was committed earlier in this test; the server would refuse the key if
  // that table did not exist yet.
  ASSERT_TRUE(orders->Commit());
  EXPECT_EQ(Dump(orders), ServerDump(server, scratch.Name(), QStringLiteral("or'ders")));
  const QStringList dump = Dump(orders);
  EXPECT_TRUE(dump.contains(QStringLiteral("  key fk`c|cust||cu`st \"#1\"|id|CASCADE|SET NULL")))
      << S(dump.join('\n'));
  // Either form is accepted: the access method reported as BTREE or left empty.
  EXPECT_TRUE(dump.contains(QStringLiteral("  index by price||BTREE|price|c'#")) ||
              dump.contains(QStringLiteral("  index by price|||price|c'#")))
      << S(dump.join('\n'));
  // MariaDB takes PERSISTENT as its word for STORED and reports STORED
  EXPECT_EQ(total->GeneratedType(), mgftStored);
  EXPECT_TRUE(at->OnUpdateCurrentTimestamp());
  EXPECT_EQ(S(orders->Fields()->FindByName(QStringLiteral("kind"))->DefaultValue()), "b'c");

  // the INSERT-SELECT builder copies the rows of a table into a copy
  scratch.Exec(QStringLiteral("INSERT INTO `cu``st \"#1\"` (`na'me#`) VALUES ('a'), ('b')"));
  // LIKE copies the structure but no rows, so the count of 2 below can only come from the
  // INSERT-SELECT. The two source rows got their id from AUTO_INCREMENT, since the INSERT names
  // only the other column.
  scratch.Exec(QStringLiteral("CREATE TABLE `copy` LIKE `cu``st \"#1\"`"));
  db->ExecQuery(GetInsertSelectSQL(*cust, QStringLiteral("copy"), QString(), false));
  EXPECT_EQ(db->ReadRows(QStringLiteral("SELECT COUNT(*) FROM `copy`")).Rows.value(0).value(0),
            QStringLiteral("2"));
}

TEST(MySQLMetaTableDdl, AlteredTableMatchesTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // The referenced table has to exist before the one with the foreign key is created.
  ASSERT_EQ(
      S(scratch.Exec(QStringLiteral("CREATE TABLE `c#1` (id INT PRIMARY KEY) ENGINE=InnoDB"))), "");
  ASSERT_EQ(S(scratch.Exec(QStringLiteral(
                "CREATE TABLE `t'x` (id INT NOT NULL PRIMARY KEY, `co``de` VARCHAR(8) NOT NULL, "
                "cust INT NULL, note TEXT, UNIQUE KEY `uq#` (`co``de`), CONSTRAINT `fk\"1` FOREIGN "
                "KEY (cust) REFERENCES `c#1` (id) ON DELETE RESTRICT) ENGINE=InnoDB"))),
            "");
  TDdlHookCapture hook(TDdlHookCapture::Run);
  auto db = mysqlmeta_test::FreshModel(server, scratch.Name(), &TMyDatabase::Tables);
  TMyTable *t = db->Tables()->FindByName(QStringLiteral("t'x"));
  ASSERT_NE(t, nullptr);
  TMyField *code = t->Fields()->FindByName(QStringLiteral("co`de"));
  TMyField *note = t->Fields()->FindByName(QStringLiteral("note"));
  ASSERT_TRUE(code && note);
  // A UNIQUE key over a single column is also visible as a flag of that column, so the model holds
  // this fact in two places.
  EXPECT_EQ(code->Flags() & myffUnique, TMyFieldFlags(myffUnique));

  code->SetName(QStringLiteral("co`de #2")); // rename a column
  // The columns were loaded as id, co`de, cust, note. Moving the last to position 0 gives note,
  // id, co`de #2, cust, the order checked after the commit.
  t->Fields()->Move(note->Index(), 0);       // reorder
  // The index leaves the collection here, but its DROP goes out with the Commit() below: one
  // script is counted for the five edits together.
  t->Indices()->Delete(t->Indices()->IndexOf(t->Indices()->FindByName(QStringLiteral("uq#"))),
                       true); // drop a unique key
  TMyForeignKey *fk = t->ForeignKeys()->FindByName(QStringLiteral("fk\"1"));
  ASSERT_NE(fk, nullptr);
  // The server has no statement that changes the action of an existing key, so the key has to be
  // dropped and added again. The model object must survive that, which is checked below by
  // comparing pointers.
  fk->SetDeleteAction(myfaCascade); // change an FK action
  t->SetComment(QStringLiteral("new 'comment' #"));
  ASSERT_TRUE(t->Commit());
  ASSERT_EQ(hook.Shown.size(), 1);
  EXPECT_FALSE(t->Modified());
  // Committing the table also settles its parts: the renamed column no longer counts as modified.
  EXPECT_FALSE(code->Modified());

  EXPECT_EQ(Dump(t), ServerDump(server, scratch.Name(), QStringLiteral("t'x")));
  EXPECT_EQ(S(t->Fields()->GetNamesCommaText(false)), "note, id, co`de #2, cust");
  EXPECT_EQ(t->Indices()->FindByName(QStringLiteral("uq#")), nullptr);
  // the objects the editor held are the reloaded ones
  EXPECT_EQ(t->Fields()->FindByName(QStringLiteral("co`de #2")), code);
  EXPECT_EQ(t->ForeignKeys()->FindByName(QStringLiteral("fk\"1")), fk);
  EXPECT_EQ(fk->DeleteAction(), myfaCascade);
  EXPECT_EQ(S(t->Comment()), "new 'comment' #");

  // a column committed by itself (the column editor)
  code->SetComment(QStringLiteral("edited"));
  // Making the column unique concerns the index list as well. The dump compared below covers
  // indices, so a key the server creates for this flag has to appear in the model too, although
  // only the column was committed.
  code->SetFlags(code->Flags() | myffUnique);
  ASSERT_TRUE(code->Commit());
  EXPECT_EQ(S(code->Comment()), "edited");
  EXPECT_EQ(Dump(t), ServerDump(server, scratch.Name(), QStringLiteral("t'x")));
  // an index committed by itself: created, then changed in one statement
  TMyIndex *byNote = AddIndex(t, QStringLiteral("by`note"), mitNone, {QStringLiteral("id")});
  ASSERT_TRUE(byNote->Commit());
  byNote = t->Indices()->FindByName(QStringLiteral("by`note"));
  ASSERT_NE(byNote, nullptr);
  // The pair (id, cust) cannot hold duplicates because id alone is the primary key, so the change
  // to a unique index is acceptable whatever the rows are.
  byNote->SetIndexType(mitUnique);
  byNote->SetParts(
      {TMyIndexPart{QStringLiteral("id"), 0, 0}, TMyIndexPart{QStringLiteral("cust"), 0, 0}});
  ASSERT_TRUE(byNote->Commit());
  // Drop and add share one ALTER TABLE. As two statements, a refused ADD would leave the table
  // without the index that had just been dropped.
  EXPECT_EQ(S(hook.Shown.last()), "ALTER TABLE `t'x` DROP INDEX `by``note`, ADD UNIQUE INDEX "
                                  "`by``note` (`id`, `cust`);");
  EXPECT_EQ(Dump(t), ServerDump(server, scratch.Name(), QStringLiteral("t'x")));
  // an index and a key to which nobody gave a name: the server names them,
  // and the objects stay the ones committed
  TMyIndex *unnamed =
      AddIndex(t, QString(), mitNone, {QStringLiteral("cust"), QStringLiteral("id")});
  ASSERT_TRUE(unnamed->Commit());
  EXPECT_EQ(S(hook.Shown.last()), "ALTER TABLE `t'x` ADD INDEX (`cust`, `id`);");
  EXPECT_EQ(t->Indices()->IndexOf(unnamed) >= 0, true);
  // The server names an unnamed index after its first column, here cust from (cust, id). The
  // commit has to find the new index under that name and tie it to the object that was committed
  // without one.
  EXPECT_EQ(S(unnamed->Name()), "cust");
  auto *anonymous = qobject_cast<TMyForeignKey *>(t->ForeignKeys()->Add());
  anonymous->SetFieldNames({QStringLiteral("id")});
  anonymous->SetRefTableName(QStringLiteral("c#1"));
  anonymous->SetRefFieldNames({QStringLiteral("id")});
  ASSERT_TRUE(anonymous->Commit());
  EXPECT_TRUE(t->ForeignKeys()->IndexOf(anonymous) >= 0);
  // Only the presence of a name is checked, since its form is the server's choice.
  EXPECT_FALSE(anonymous->Name().isEmpty());
  EXPECT_EQ(Dump(t), ServerDump(server, scratch.Name(), QStringLiteral("t'x")));
  // rename and drop of the table
  t->SetName(QStringLiteral("t#2"));
  ASSERT_TRUE(t->Commit());
  // After the rename the same object is found under the new name, and the fresh model below no
  // longer finds a table under the old one.
  EXPECT_EQ(db->Tables()->FindByName(QStringLiteral("t#2")), t);
  EXPECT_EQ(ServerDump(server, scratch.Name(), QStringLiteral("t'x")),
            QStringList{QStringLiteral("<no table>")});
  // The table leaves the collection here, so the commit is asked of the database and no longer of
  // the table itself.
  db->Tables()->Delete(t->Index(), true);
  ASSERT_TRUE(db->Commit());
  EXPECT_EQ(S(hook.Shown.last()), "DROP TABLE `t#2`;");
  EXPECT_EQ(ServerDump(server, scratch.Name(), QStringLiteral("t#2")),
            QStringList{QStringLiteral("<no table>")});
}

TEST(MySQLMetaTableDdl, FailedCommitLeavesTheModelAsTheServerAndKeepsTheScript) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec(QStringLiteral(
                "CREATE TABLE `t` (id INT NOT NULL PRIMARY KEY, a INT, b INT) ENGINE=InnoDB"))),
            "");
  TDdlHookCapture hook(TDdlHookCapture::Run);
  auto db = mysqlmeta_test::FreshModel(server, scratch.Name(), &TMyDatabase::Tables);
  TMyTable *t = db->Tables()->FindByName(QStringLiteral("t"));
  ASSERT_NE(t, nullptr);
  TMyField *a = t->Fields()->FindByName(QStringLiteral("a"));

  // the first statement runs, the second fails on the server
  AddColumn(t, QStringLiteral("extra"), QStringLiteral("int(11)"), 0);
  // The column named here exists neither in the model nor on the server. The model accepts it, and
  // the error comes only when the statement is executed.
  AddIndex(t, QStringLiteral("bad"), mitNone, {QStringLiteral("no_such_column")});
  // DDL statements commit implicitly, so the ADD COLUMN that ran before the error cannot be rolled
  // back. That is why the model must be read again after a failure and cannot simply return to its
  // state before the edit.
  EXPECT_THROW(t->Commit(), Exception);
  EXPECT_FALSE(t->Modified());
  // the model reads what the server has now: the column that was added
  EXPECT_EQ(Dump(t), ServerDump(server, scratch.Name(), QStringLiteral("t")));
  EXPECT_NE(t->Fields()->FindByName(QStringLiteral("extra")), nullptr);
  EXPECT_EQ(t->Indices()->FindByName(QStringLiteral("bad")), nullptr);
  EXPECT_EQ(t->Fields()->FindByName(QStringLiteral("a")), a);
  // the edit stays at hand
  EXPECT_TRUE(t->FailedScript().contains(QStringLiteral("ADD COLUMN `extra`")))
      << S(t->FailedScript());
  // The kept script is the whole one, including the ADD COLUMN that already took effect. Running
  // it again unchanged would therefore stop at the first statement, because extra exists by then.
  EXPECT_TRUE(t->FailedScript().contains(QStringLiteral("ADD INDEX `bad` (`no_such_column`)")));

  // one statement that fails: nothing changed, the old name stays
  a->SetName(QStringLiteral("b"));
  EXPECT_THROW(a->Commit(), Exception);
  EXPECT_EQ(S(a->Name()), "a");
  EXPECT_FALSE(a->Modified());
  EXPECT_EQ(Dump(t), ServerDump(server, scratch.Name(), QStringLiteral("t")));
  // CHANGE COLUMN needs the full definition after the new name, not just the changed part. This is
  // why type and default appear in the script of a mere rename.
  EXPECT_EQ(S(a->FailedScript()),
            "ALTER TABLE `t` CHANGE COLUMN `a` `b` INTEGER(11) NULL DEFAULT NULL;");
  // a later success forgets the failed script
  a->SetComment(QStringLiteral("ok"));
  // The failed edit left nothing behind in the model, so this commit carries only the comment.
  ASSERT_TRUE(a->Commit());
  EXPECT_EQ(S(a->FailedScript()), "");
  EXPECT_EQ(S(a->Comment()), "ok");

  // a declined compile window changes nothing and reports no failure
  TDdlHookCapture declined(TDdlHookCapture::Decline);
  a->SetComment(QStringLiteral("declined"));
  // Declining is reported with an exception type of its own. No statement was sent, so the edited
  // comment falls back to "ok" and no failed script is kept.
  EXPECT_THROW(a->Commit(), ETransactionRollback);
  EXPECT_EQ(S(a->Comment()), "ok");
  EXPECT_EQ(S(a->FailedScript()), "");
}

// Columns dropped in one commit go in one statement: a drop the server
// refuses (the last columns of a table, a column a foreign key needs) leaves
// every column in place, not only the later ones.
TEST(MySQLMetaTableDdl, ColumnsDroppedInOneCommitAreTakenOrRefusedTogether) {
  TESSALY_REQUIRE_MYSQL(server);
  // Refused cases list the harmless columns first. With separate statements, "a,b,id" on table u
  // would drop a and b and fail only at id, leaving "id"; the expected "id,a,b" holds only if the
  // three drops form one statement. The last case drops in an order other than that of the table
  // and is accepted.
  const struct {
    const char *table, *drop; // dropped in this order
    const char *columns;      // on the server after the commit
    bool refused;
  } cases[] = {
      {"u", "a,b,id", "id,a,b", true},  // a table keeps at least one column
      {"t", "a,b,p", "id,a,b,p", true}, // p is needed by the foreign key
      {"t", "b,a", "id,p", false},
  };
  TDdlHookCapture hook(TDdlHookCapture::Run);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.drop);
    // Each case gets a database of its own, because an accepted drop changes the tables the next
    // case would start from.
    ScratchDatabase scratch(server);
    // The parent table comes first in the batch, as the foreign key of t refers to it.
    ASSERT_EQ(S(scratch.Exec(QStringLiteral(
                  "CREATE TABLE parent (id INT NOT NULL PRIMARY KEY) ENGINE=InnoDB;"
                  "CREATE TABLE t (id INT NOT NULL PRIMARY KEY, a INT, b INT, p INT, "
                  "CONSTRAINT fk FOREIGN KEY (p) REFERENCES parent (id)) ENGINE=InnoDB;"
                  "CREATE TABLE u (id INT NOT NULL PRIMARY KEY, a INT, b INT) ENGINE=InnoDB"))),
              "");
    auto db = mysqlmeta_test::FreshModel(server, scratch.Name(), &TMyDatabase::Tables);
    const QString table = QString::fromLatin1(c.table);
    TMyTable *t = db->Tables()->FindByName(table);
    ASSERT_NE(t, nullptr);
    for (const QString &name : QString::fromLatin1(c.drop).split(QLatin1Char(','))) {
      TMyField *f = t->Fields()->FindByName(name);
      ASSERT_NE(f, nullptr);
      // The field is only taken out of the model here; the drops gather until the table is
      // committed below.
      t->Fields()->Delete(t->Fields()->IndexOf(f), true);
    }
    if (c.refused)
      EXPECT_THROW(t->Commit(), Exception) << S(t->Script());
    else
      EXPECT_TRUE(t->Commit()) << S(t->FailedScript());
    // The column list is read straight from the server's catalogue, not through a model. Comparing
    // two models alone would miss a mistake that both make in reading. Sorting by ordinal position
    // makes the joined text comparable with the expected one.
    const TMyRows rows = db->ReadRows(
        QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM "
                       "information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
            .arg(EscapeMySqlString(scratch.Name(), true, db->EscapeMode()),
                 EscapeMySqlString(table, true, db->EscapeMode())));
    EXPECT_EQ(S(rows.Rows.value(0).value(0)), c.columns);
    // the model reads what the server has
    EXPECT_EQ(Dump(t), ServerDump(server, scratch.Name(), table));
  }
}

// The commit path of the framework with a database that records its batches.
TEST(MetaCommitPath, ReloadsWhatItTouchedAndKeepsAFailedScript) {
  // No server takes part in this test: the loader supplies the state "on the server" and counts
  // how often it is asked, and the database fails on request.
  TFakeClockScope clock;
  TMetaRepository repository(nullptr, CollectionItemClassOf<TTestDatabase>());
  auto *db = qobject_cast<TTestDatabase *>(repository.RegisterDatabase());
  auto loader = std::make_shared<TFakeLoader>();
  db->Objects()->SetLoader(loader);
  loader->SetNames({QStringLiteral("orders")});
  // The loader keeps returning this comment whatever is committed. If the object shows it after a
  // commit, the value came from a reload and not from the edit.
  loader->Comments[QStringLiteral("orders")] = QStringLiteral("as on the server");
  db->Objects()->Refresh();
  auto *t = qobject_cast<TMetaObject *>(db->Objects()->FindByName(QStringLiteral("orders")));
  ASSERT_NE(t, nullptr);
  // Loads done so far, including those of the first reading. The checks below count from here, so
  // they do not depend on how many the setup needs.
  const int loads = loader->ObjectCalls;

  t->SetComment(QStringLiteral("edit"));
  ASSERT_TRUE(t->Commit());
  EXPECT_EQ(loader->ObjectCalls, loads + 1); // reloaded after the commit
  EXPECT_EQ(S(t->Comment()), "as on the server");
  EXPECT_EQ(S(t->FailedScript()), "");

  // Commits fail with this message until the text is cleared again further down.
  db->FailWith = QStringLiteral("server says no");
  t->SetComment(QStringLiteral("second edit"));
  EXPECT_THROW(t->Commit(), Exception);
  EXPECT_EQ(loader->ObjectCalls, loads + 2); // what the failed script may have done is read back
  EXPECT_EQ(S(t->FailedScript()), "ALTER TABLE orders COMMENT 'second edit';");
  EXPECT_FALSE(t->Modified());

  // a failed creation changed nothing on the server: nothing is reloaded
  TMetaItem *draft = db->Objects()->Add();
  draft->SetName(QStringLiteral("draft"));
  // Unlike the failed ALTER above, this leaves the load count at loads + 2 and the item new, so it
  // can be corrected and committed again.
  EXPECT_THROW(draft->Commit(), Exception);
  EXPECT_EQ(loader->ObjectCalls, loads + 2);
  EXPECT_TRUE(draft->IsNew());
  EXPECT_EQ(S(draft->FailedScript()), "CREATE TABLE draft (id INT);");

  // dropping through the database reloads the names of that collection
  db->FailWith.clear();
  // Taken right before the drop, so the difference of 1 below belongs to that commit alone.
  const int names = loader->NamesCalls;
  db->Objects()->Delete(db->Objects()->IndexOf(t), true);
  ASSERT_TRUE(db->Commit());
  EXPECT_EQ(loader->NamesCalls, names + 1);
}

TEST(MySQLMetaTableDdl, PartitionsAreCreatedAddedDroppedAndCoalesced) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  TDdlHookCapture hook(TDdlHookCapture::Run);
  auto db = mysqlmeta_test::FreshModel(server, scratch.Name(), &TMyDatabase::Tables);
  TMyTable *t = db->Tables()->Add();
  t->SetName(QStringLiteral("parted'#"));
  AddColumn(t, QStringLiteral("id"), QStringLiteral("int(11)"), myffNotNull);
  TMyPartitions *parts = t->Partitions();
  // Type and expression belong to the collection of partitions, not to the single ones. The
  // expression is SQL text with the column already quoted.
  parts->SetPartitionType(mptRange);
  parts->SetPartitionExpression(QStringLiteral("`id`"));
  const char *names[] = {"p`0", "p1", "pmax"};
  // RANGE limits are exclusive and must rise: ids below 10 go to the first partition, 10 to 19 to
  // the second, the rest to the last. MAXVALUE can only stand at the end.
  const char *values[] = {"10", "20", "MAXVALUE"};
  for (int i = 0; i < 3; ++i) {
    TMyPartition *p = parts->Add();
    p->SetName(QString::fromUtf8(names[i]));
    p->SetValue(QString::fromUtf8(values[i]));
    p->SetComment(QStringLiteral("c'%1#").arg(i));
  }
  // An exception would otherwise end the test without showing the script that caused it; here the
  // message, the kept script and the captured ones are printed.
  try {
    ASSERT_TRUE(t->Commit());
  } catch (const Exception &e) {
    FAIL() << S(e.Message()) << "\n" << S(t->FailedScript()) << S(hook.Shown.join("\n"));
  }
  // Dump() leaves partitions out, so they have a text form of their own: one line with type and
  // expression, then name, value and comment of each partition in order.
  auto partsText = [](TMyTable *table) {
    QStringList out;
    TMyPartitions *ps = table->Partitions();
    out << GetPartitionTypeAsString(ps->PartitionType()) + QLatin1Char('|') +
               ps->PartitionExpression();
    for (int i = 0; i < ps->Count(); ++i)
      out << ps->GetItems(i)->Name() + QLatin1Char('|') + ps->GetItems(i)->Value() +
                 QLatin1Char('|') + ps->GetItems(i)->Comment();
    return out;
  };
  // Reads the server anew on each call, so every comparison sees the state after the latest
  // commit. A missing table gives an empty list, which cannot equal partsText(), whose first line
  // is written even without partitions.
  auto serverParts = [&]() {
    auto fresh = mysqlmeta_test::FreshModel(server, scratch.Name(), &TMyDatabase::Tables);
    TMyTable *f = fresh->Tables()->FindByName(QStringLiteral("parted'#"));
    return f ? partsText(f) : QStringList();
  };
  EXPECT_EQ(partsText(t), serverParts());
  EXPECT_EQ(t->Partitions()->Count(), 3);
  EXPECT_EQ(S(t->Partitions()->GetItems(0)->Comment()), "c'0#");

  // drop one partition through the table
  t->Partitions()->Delete(2, true);
  ASSERT_TRUE(t->Commit()) << S(t->FailedScript());
  EXPECT_TRUE(hook.Shown.last().contains(QStringLiteral("DROP PARTITION `pmax`")));
  EXPECT_EQ(partsText(t), serverParts());
  EXPECT_EQ(t->Partitions()->Count(), 2);
  // add one by itself
  TMyPartition *p2 = t->Partitions()->Add();
  p2->SetName(QStringLiteral("p2"));
  p2->SetValue(QStringLiteral("30"));
  // Committing the partition by itself writes only its ADD PARTITION. The limit 30 lies above the
  // 20 of the last remaining partition, as the server demands.
  ASSERT_TRUE(p2->Commit());
  EXPECT_EQ(S(hook.Shown.last()),
            "ALTER TABLE `parted'#` ADD PARTITION (PARTITION `p2` VALUES LESS THAN (30));");
  EXPECT_EQ(partsText(t), serverParts());
  EXPECT_EQ(t->Partitions()->Count(), 3);

  // a HASH table coalesced
  TMyTable *h = db->Tables()->Add();
  h->SetName(QStringLiteral("hashed"));
  AddColumn(h, QStringLiteral("id"), QStringLiteral("int(11)"), myffNotNull);
  h->Partitions()->SetPartitionType(mptHash);
  h->Partitions()->SetPartitionExpression(QStringLiteral("`id`"));
  // HASH partitions have names but no values; the server spreads the rows by the expression.
  for (int i = 0; i < 4; ++i)
    h->Partitions()->Add()->SetName(QStringLiteral("h%1").arg(i));
  ASSERT_TRUE(h->Commit()) << S(h->FailedScript());
  EXPECT_EQ(h->Partitions()->Count(), 4);
  // The argument is the number of partitions to take away, not the number to keep. Taking 4 of 4
  // would leave none, so it is refused; 2 of 4 is accepted and leaves 2.
  EXPECT_FALSE(h->Partitions()->Coalesce(4));
  ASSERT_TRUE(h->Partitions()->Coalesce(2));
  ASSERT_TRUE(h->Commit());
  EXPECT_EQ(S(hook.Shown.last()), "ALTER TABLE `hashed` COALESCE PARTITION 2;");
  EXPECT_EQ(h->Partitions()->Count(), 2);
  // The request is used up by the commit. If the count stayed at 2, a later commit would coalesce
  // again.
  EXPECT_EQ(h->Partitions()->CoalesceCount(), 0);
  // and its partitioning removed
  h->Partitions()->SetPartitionType(mptNoPartition);
  ASSERT_TRUE(h->Commit());
  EXPECT_EQ(S(hook.Shown.last()), "ALTER TABLE `hashed` REMOVE PARTITIONING;");
  EXPECT_EQ(h->Partitions()->PartitionType(), mptNoPartition);
}

// A loaded table copied into a new one (the compare engine's way): its
// script creates the same table, options and engine included, also for an
// engine outside the model's list and an AUTO_INCREMENT above 2^63-1.
TEST(MySQLMetaTableDdl, CopiedTableIsCreatedWithItsOptions) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // The column has a collation other than the default of latin1, so it must be copied by itself.
  // The comment contains "CHECKSUM=0", which must not be taken for the option: CheckSum is
  // expected to be true below.
  ASSERT_EQ(S(scratch.Exec(QStringLiteral(
                "CREATE TABLE `a#` (id INT NOT NULL, v VARCHAR(10) COLLATE latin1_bin) "
                "ENGINE=MyISAM DEFAULT CHARSET=latin1 CHECKSUM=1 MAX_ROWS=1000 MIN_ROWS=10 "
                "PACK_KEYS=1 DELAY_KEY_WRITE=1 ROW_FORMAT=FIXED AVG_ROW_LENGTH=40 "
                "COMMENT='says CHECKSUM=0 and it''s # fine'"))),
            "");
  // A MERGE table can only join MyISAM tables of identical structure, so both are created alike
  // and before it.
  for (const char *base : {"x#1", "x2"})
    ASSERT_EQ(S(scratch.Exec(QStringLiteral("CREATE TABLE `%1` (id INT NOT NULL) ENGINE=MyISAM")
                                 .arg(QString::fromUtf8(base)))),
              "");
  ASSERT_EQ(
      S(scratch.Exec(QStringLiteral("CREATE TABLE `m'rg` (id INT NOT NULL) "
                                    "ENGINE=MRG_MyISAM UNION=(`x#1`,`x2`) INSERT_METHOD=LAST"))),
      "");
  // a BIGINT UNSIGNED counter past the signed 64-bit range
  ASSERT_EQ(S(scratch.Exec(
                QStringLiteral("CREATE TABLE big (id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT "
                               "PRIMARY KEY) ENGINE=MyISAM AUTO_INCREMENT=18446744073709551000"))),
            "");
  TDdlHookCapture hook(TDdlHookCapture::Run);
  auto db = mysqlmeta_test::FreshModel(server, scratch.Name(), &TMyDatabase::Tables);
  for (const char *source : {"a#", "m'rg", "big"}) {
    TMyTable *original = db->Tables()->FindByName(QString::fromUtf8(source));
    ASSERT_NE(original, nullptr);
    const TMyTableOptions &o = original->Options();
    if (QString::fromUtf8(source) == QLatin1String("a#")) {
      EXPECT_TRUE(o.CheckSum);
      EXPECT_EQ(o.MaxRows, 1000);
      EXPECT_EQ(o.MinRows, 10);
      EXPECT_EQ(o.PackKeys, 1);
      EXPECT_TRUE(o.DelayKeyWrite);
      EXPECT_EQ(o.RowFormatType, myrfFixed);
      EXPECT_EQ(o.AvgRowLength, 40);
      EXPECT_EQ(S(o.Charset), "latin1");
    } else if (QString::fromUtf8(source) == QLatin1String("big")) {
      // This number is 615 below 2^64-1 and far above 9223372036854775807, the largest signed
      // 64-bit value, so it needs an unsigned field and the ULL suffix.
      EXPECT_EQ(o.AutoIncrement, 18446744073709551000ULL);
    } else {
      // an engine outside the known list is kept as the server names it
      EXPECT_EQ(S(original->EngineName()), "MRG_MyISAM");
      // The list is held as SQL text with the names already quoted, not as separate names.
      EXPECT_EQ(S(o.Union), "`x#1`,`x2`");
      EXPECT_TRUE(o.InsertMethodGiven);
      EXPECT_EQ(o.InsertMethod, myimLast);
    }
    TMyTable *copy = db->Tables()->Add();
    copy->Assign(original);
    // The new name is set after Assign(), so that it is the one that stands whatever Assign()
    // copied.
    copy->SetName(QString::fromUtf8(source) + QStringLiteral("_copy"));
    // Although its content comes from a loaded table, the copy still counts as new. The commit
    // depends on this to write a CREATE TABLE and not an ALTER.
    EXPECT_TRUE(copy->IsNew());
    ASSERT_TRUE(copy->Commit()) << S(copy->FailedScript());
    // the server writes both tables alike but for their names
    const QString show = db->ReadRows(MyShowCreateSql(QStringLiteral("TABLE"), scratch.Name(),
                                                      QString::fromUtf8(source)))
                             .Rows.value(0)
                             .value(1);
    // SHOW CREATE TABLE returns the name in column 0 and the statement in column 1, hence
    // value(1).
    QString shown =
        db->ReadRows(MyShowCreateSql(QStringLiteral("TABLE"), scratch.Name(), copy->Name()))
            .Rows.value(0)
            .value(1);
    // The quoted name is replaced, so `a#_copy` becomes `a#` and the two statements can be
    // compared as whole texts, including options that the checks above do not mention.
    shown.replace(QuoteMySqlIdentifier(copy->Name()), QuoteMySqlIdentifier(original->Name()));
    EXPECT_EQ(S(shown), S(show)) << S(hook.Shown.last());
  }
}

// The options of a CREATE TABLE text that the model has no field for are
// kept as the server wrote them, in its order; a literal that reads like an
// option is no option, and a comment of options the engine does not take is
// none in effect.
TEST(MySQLMetaTableDdl, OptionsOutsideTheModelAreKeptAsTheServerWroteThem) {
  const struct {
    const char *Tail;
    QStringList Other;
  } cases[] = {
      {" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci COMMENT='x' "
       "`PAGE_COMPRESSED`='1' `PAGE_COMPRESSION_LEVEL`='6'",
       {"`PAGE_COMPRESSED`='1'", "`PAGE_COMPRESSION_LEVEL`='6'"}},
      {" ENGINE=InnoDB DEFAULT CHARSET=latin1 STATS_PERSISTENT=1 STATS_AUTO_RECALC=0 "
       "STATS_SAMPLE_PAGES=25",
       {"STATS_PERSISTENT=1", "STATS_AUTO_RECALC=0", "STATS_SAMPLE_PAGES=25"}},
      {" ENGINE=Aria AUTO_INCREMENT=5 DEFAULT CHARSET=utf8mb4 PAGE_CHECKSUM=1 ROW_FORMAT=PAGE "
       "TRANSACTIONAL=1",
       {"PAGE_CHECKSUM=1", "TRANSACTIONAL=1"}},
      {" ENGINE=InnoDB SEQUENCE=1", {"SEQUENCE=1"}},
      {" ENGINE=MyISAM MIN_ROWS=10 MAX_ROWS=1000 AVG_ROW_LENGTH=50 PACK_KEYS=1 CHECKSUM=1 "
       "DELAY_KEY_WRITE=1 DATA DIRECTORY='/tmp/a b/' INDEX DIRECTORY='/tmp/x'",
       {}},
      {" ENGINE=MRG_MyISAM INSERT_METHOD=LAST UNION=(`m 1`,`m)2`)", {}},
      {" ENGINE=InnoDB COMMENT='STATS_PERSISTENT=1 it''s \\' `q`=2' CONNECTION='a=b' "
       "`ENCRYPTED`=YES `ENCRYPTION_KEY_ID`=2",
       {"`ENCRYPTED`=YES", "`ENCRYPTION_KEY_ID`=2"}},
      {" ENGINE=MyISAM COMMENT='x' /* `PAGE_COMPRESSED`='1' */ WITH SYSTEM VERSIONING", {}},
      {" ENGINE=InnoDB /*!50100 TABLESPACE `ts 1` */ COMPRESSION='zlib'",
       {"/*!50100 TABLESPACE `ts 1` */", "COMPRESSION='zlib'"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Tail);
    // This works on text alone, so the cases can cover engines and options that no single server
    // has to support together.
    EXPECT_EQ(MyOtherTableOptions(QString::fromUtf8(c.Tail)), c.Other);
  }
  // what an ALTER writes to make one set of them another
  EXPECT_EQ(MyTableOptionChanges({"`PAGE_COMPRESSED`='1'", "STATS_PERSISTENT=0", "/*!50100 X */"},
                                 {"STATS_PERSISTENT=1", "TRANSACTIONAL=1"}),
            QStringList({"STATS_PERSISTENT=1", "TRANSACTIONAL=1", "`PAGE_COMPRESSED`=DEFAULT"}));
  EXPECT_EQ(MyTableOptionChanges({"STATS_PERSISTENT=1"}, {"STATS_PERSISTENT=1"}), QStringList());
}
