// The model's operations on the database through the window's callbacks:
// dropping a selection by kind, hiding, creating relations and virtual
// relations with their proposed names, the two-click relation tool, and
// refreshing a page.

#include "designer/model/vDBDModel.h"

#include "tests/designer/DiagramFixture.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

TvDBDEntityMetadata Entity(const QString &name, const QStringList &key = {"id"},
                           const QList<TvDBDForeignKeyMetadata> &foreign = {}) {
  TvDBDEntityMetadata e;
  e.Name = name;
  TvDBDAttributeMetadata id;
  id.Name = QStringLiteral("id");
  id.DataType = QStringLiteral("int");
  id.Nullable = false;
  e.Attributes << id;
  TvDBDAttributeMetadata ref = id;
  ref.Name = QStringLiteral("ref_id");
  e.Attributes << ref;
  e.PrimaryKey = key;
  e.ForeignKeys = foreign;
  return e;
}

class OperationsTest : public DiagramTest {
protected:
  void SetUp() override {
    first = db.Add();
    second = db.Add();
    db.SetCurrentPage(first);
    for (const char *name : {"orders", "items", "gone"})
      database.insert({int(vdbdTable), QString::fromLatin1(name)},
                      Entity(QString::fromLatin1(name)));
    database.insert({int(vdbdView), QStringLiteral("v")}, Entity(QStringLiteral("v"), {}));
    database.insert({int(vdbdProcedure), QStringLiteral("p")}, Entity(QStringLiteral("p"), {}));
    database.insert({int(vdbdFunction), QStringLiteral("f")}, Entity(QStringLiteral("f"), {}));
    db.GetEntityMetadata = [this](TvDBDObjectType kind, const QString &name,
                                  TvDBDEntityMetadata &e) {
      ++fetched;
      if (!database.contains({int(kind), name}))
        return false;
      e = database.value({int(kind), name});
      return true;
    };
    for (const auto &[key, entity] : database.asKeyValueRange())
      db.AddBox(first, TvDBDObjectType(key.first), entity);
    db.AddBox(second, vdbdTable, database.value({int(vdbdTable), QStringLiteral("gone")}));
    db.OnConfirmation = [this](const QString &q) {
      questions << q;
      return answer;
    };
    db.OnMessage = [this](const QString &m) { messages << m; };
    db.ShowHint = [this](const QString &h) { hints << h; };
  }
  TvDBDBaseTable *Box(TvDBDObjectType kind, const char *name, TvDBDCustomModelPage *p = nullptr) {
    return db.BoxByName(p ? p : first, kind, QString::fromLatin1(name));
  }
  void Select(const QList<TvDBDFloatObject *> &objects) {
    first->UnselectAll();
    for (TvDBDFloatObject *o : objects)
      o->SetSelected(true);
  }

  TvDBDModel db;
  TvDBDCustomModelPage *first = nullptr, *second = nullptr;
  QHash<QPair<int, QString>, TvDBDEntityMetadata> database;
  int fetched = 0;
  bool answer = true;
  QStringList questions, messages, hints;
};

} // namespace

TEST_F(OperationsTest, DroppingASelectionByKind) {
  QList<QPair<QString, QStringList>> calls;
  auto record = [&](const char *kind) {
    return [&calls, kind](TvDBDModel *, const QStringList &names, bool &refresh) {
      calls << qMakePair(QString::fromLatin1(kind), names);
      refresh = true;
    };
  };
  db.DropTables = record("tables");
  db.DropViews = record("views");
  db.DropProcs = record("procs");
  db.DropFuncs = record("funcs");
  Select({Box(vdbdTable, "gone"), Box(vdbdFunction, "f"), Box(vdbdProcedure, "p")});
  // Cancelled: nothing is asked of the database.
  answer = false;
  EXPECT_FALSE(db.DoDropSelectedObjects(first));
  EXPECT_EQ(questions,
            QStringList{QStringLiteral("Are you sure you want to drop selected objects?")});
  EXPECT_TRUE(calls.isEmpty());
  // Confirmed: one call per kind; the function never among the procedures.
  answer = true;
  database.remove({int(vdbdTable), QStringLiteral("gone")});
  db.GetTablesList = [this](TvDBDModel *, QStringList &names) {
    for (const auto &key : database.keys())
      if (key.first == vdbdTable)
        names << key.second;
  };
  db.GetProcsList = [](TvDBDModel *, QStringList &names) { names << QStringLiteral("p"); };
  db.GetFuncsList = [](TvDBDModel *, QStringList &names) { names << QStringLiteral("f"); };
  db.GetViewsList = [](TvDBDModel *, QStringList &names) { names << QStringLiteral("v"); };
  EXPECT_TRUE(db.DoDropSelectedObjects(first));
  EXPECT_EQ(calls, (QList<QPair<QString, QStringList>>{
                       {"tables", {"gone"}}, {"procs", {"p"}}, {"funcs", {"f"}}}));
  // The vanished table left both pages; the rest stays.
  EXPECT_EQ(Box(vdbdTable, "gone"), nullptr);
  EXPECT_EQ(Box(vdbdTable, "gone", second), nullptr);
  EXPECT_NE(Box(vdbdFunction, "f"), nullptr);
  EXPECT_NE(Box(vdbdProcedure, "p"), nullptr);
  EXPECT_NE(Box(vdbdTable, "orders"), nullptr);
}

TEST_F(OperationsTest, HidingFreesOnlyWhileUndoIsBlocked) {
  TvDBDBaseTable *orders = Box(vdbdTable, "orders");
  Select({orders});
  EXPECT_EQ(db.DoHideObjects(first), 1);
  EXPECT_FALSE(orders->Visible());
  db.Undo();
  EXPECT_TRUE(orders->Visible());
  QPointer<TvDBDBaseTable> items = Box(vdbdTable, "items");
  Select({items});
  db.SetUndoBlocked(true);
  EXPECT_EQ(db.DoHideObjects(first), 1);
  EXPECT_TRUE(items.isNull());
  EXPECT_TRUE(db.UndoBlocked());
}

TEST_F(OperationsTest, CreatingRelationsProposesNames) {
  TvDBDBaseTable *orders = Box(vdbdTable, "orders"), *items = Box(vdbdTable, "items");
  QString proposed;
  bool make = false;
  db.CreateRelation = [&](TvDBDModel *, bool &created, QString &name, TvDBDBaseTable *parent,
                          TvDBDBaseTable *child, const QStringList &, const QStringList &) {
    proposed = name;
    EXPECT_EQ(parent, orders);
    EXPECT_EQ(child, items);
    if (make) {
      // The window adds the key in the database.
      database[{int(vdbdTable), QStringLiteral("items")}].ForeignKeys
          << TvDBDForeignKeyMetadata{name, {"ref_id"}, QStringLiteral("orders"), {"id"}};
      created = true;
    }
  };
  EXPECT_FALSE(db.DoCreateRelation(orders, items));
  EXPECT_EQ(proposed, QStringLiteral("orders_items"));
  EXPECT_TRUE(db.Relations(first).isEmpty());
  make = true;
  EXPECT_TRUE(db.DoCreateRelation(orders, items));
  ASSERT_EQ(db.Relations(first).size(), 1);
  EXPECT_EQ(db.Relations(first)[0]->Name(), QStringLiteral("orders_items"));

  // A virtual relation: "vr_parent_child", the columns from the answer.
  QString relName;
  bool accept = false;
  db.CreateVirtualRelation = [&](TvDBDModel *, QString &name, const QString &child, QString &fields,
                                 QString &refDatabase, QString &refTable, QString &refFields) {
    relName = name;
    EXPECT_EQ(child, QStringLiteral("items"));
    EXPECT_EQ(refTable, QStringLiteral("orders"));
    fields = QStringLiteral("ref_id");
    refFields = QStringLiteral("id");
    refDatabase = QStringLiteral("other");
    return accept;
  };
  EXPECT_EQ(db.DoCreateVirtualRelation(orders, items), nullptr);
  EXPECT_EQ(relName, QStringLiteral("vr_orders_items"));
  EXPECT_TRUE(db.VirtualRelations(first).isEmpty());
  accept = true;
  TvDBDVirtualRelation *v = db.DoCreateVirtualRelation(orders, items);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ChildColumns(), QStringList{"ref_id"});
  EXPECT_EQ(v->ParentColumns(), QStringList{"id"});
  EXPECT_EQ(v->RefDatabaseName(), QStringLiteral("other"));
  // Recorded for undo: undoing it hides it.
  db.Undo();
  EXPECT_FALSE(v->Visible());
}

TEST_F(OperationsTest, TheTwoClickRelationTool) {
  int asked = 0;
  QStringList keys;
  db.CreateRelation = [&](TvDBDModel *, bool &, QString &, TvDBDBaseTable *, TvDBDBaseTable *,
                          const QStringList &refColumns, const QStringList &columns) {
    ++asked; // refused: nothing is made
    keys << refColumns.join(QLatin1Char(',')) + QStringLiteral(" <- ") +
                columns.join(QLatin1Char(','));
  };
  auto *tool = new TvDBDRelationTool(&db, false);
  db.SetAdder(tool);
  EXPECT_EQ(hints, QStringList{TvDBDRelationTool::FirstHint()});
  EXPECT_EQ(hints.first(), QStringLiteral("Creating relation: Select parent table (Step 1 of 2)"));
  // Ctrl+click only repaints; a click on no table is refused, the step kept.
  EXPECT_EQ(tool->MouseDown(Box(vdbdTable, "orders"), false), TvDBDRelationTool::trRepaint);
  EXPECT_EQ(tool->Step(), 1);
  EXPECT_EQ(tool->MouseDown(nullptr, true), TvDBDRelationTool::trRefused);
  EXPECT_EQ(tool->MouseDown(Box(vdbdView, "v"), true), TvDBDRelationTool::trRefused);
  EXPECT_EQ(messages, QStringList(2, QStringLiteral("Relation must begin and end at tables!")));
  EXPECT_EQ(tool->Step(), 1);
  EXPECT_EQ(tool->MouseDown(Box(vdbdTable, "orders"), true), TvDBDRelationTool::trFirstPicked);
  EXPECT_TRUE(Box(vdbdTable, "orders")->Selected());
  EXPECT_EQ(hints.last(), QStringLiteral("Creating relation: Select child table (Step 2 of 2)"));
  EXPECT_EQ(tool->Step(), 2);
  EXPECT_EQ(tool->MouseDown(nullptr, true), TvDBDRelationTool::trRefused);
  EXPECT_EQ(tool->Step(), 2);
  // The second pick: the create is refused, nothing is added, and the tool
  // has left the model with the hint cleared.
  QPointer<TvDBDRelationTool> alive(tool);
  EXPECT_EQ(tool->MouseDown(Box(vdbdTable, "items"), true), TvDBDRelationTool::trDone);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(db.Adder(), nullptr);
  EXPECT_EQ(hints.last(), QString());
  EXPECT_TRUE(db.Relations(first).isEmpty());
  EXPECT_EQ(keys, QStringList{QStringLiteral(" <- ")}); // no line was picked

  // The picked lines are the key: the parent's chosen before the tool (a
  // click on no line keeps them), the child's by a click on one of them;
  // the parent stays selected with its lines beside the child.
  TvDBDBaseTable *orders = Box(vdbdTable, "orders"), *items = Box(vdbdTable, "items");
  Select({orders});
  orders->SelectColumn(QStringLiteral("id"), true);
  orders->SelectColumn(QStringLiteral("ref_id"), true);
  auto line = [items](int index) {
    const TRect r = items->ObjRectL();
    for (int y = r.Top; y < r.Bottom; ++y)
      if (items->AttributeAt(QPoint(r.Left + 5, y)) == index)
        return QPoint(r.Left + 5, y);
    return QPoint(-1, -1);
  };
  const QPoint idLine = line(0), refLine = line(1);
  ASSERT_GE(idLine.y(), 0);
  ASSERT_GE(refLine.y(), 0);
  for (bool isVirtual : {false, true}) {
    SCOPED_TRACE(isVirtual ? "virtual" : "real");
    QStringList virtualKeys;
    db.CreateVirtualRelation = [&](TvDBDModel *, QString &, const QString &, QString &fields,
                                   QString &, QString &, QString &refFields) {
      virtualKeys << refFields + QStringLiteral(" <- ") + fields;
      return false;
    };
    db.SetAdder(new TvDBDRelationTool(&db, isVirtual));
    auto *picking = qobject_cast<TvDBDRelationTool *>(db.Adder());
    ASSERT_NE(picking, nullptr);
    EXPECT_EQ(picking->MouseDown(orders, true), TvDBDRelationTool::trFirstPicked);
    EXPECT_EQ(orders->SelectedColumns(), QStringList({"id", "ref_id"}));
    EXPECT_EQ(picking->MouseDown(items, true, refLine), TvDBDRelationTool::trDone);
    EXPECT_TRUE(orders->Selected());
    EXPECT_EQ(items->SelectedColumns(), QStringList{QStringLiteral("ref_id")});
    EXPECT_EQ(isVirtual ? virtualKeys.value(0) : keys.last(),
              QStringLiteral("id,ref_id <- ref_id"));
  }
  // The same table twice: the first pick's lines stay the parent's.
  Select({});
  db.SetAdder(new TvDBDRelationTool(&db, false));
  auto *self = qobject_cast<TvDBDRelationTool *>(db.Adder());
  self->MouseDown(items, true, idLine);
  self->MouseDown(items, true, refLine);
  EXPECT_EQ(keys.last(), QStringLiteral("id <- ref_id"));
}

TEST_F(OperationsTest, RefreshReadsEveryBoxOnceAndKeepsTheUndoState) {
  // The database changed: one table gone, another with a new key.
  database.remove({int(vdbdTable), QStringLiteral("gone")});
  database[{int(vdbdTable), QStringLiteral("items")}].ForeignKeys << TvDBDForeignKeyMetadata{
      QStringLiteral("fk"), {"ref_id"}, QStringLiteral("orders"), {"id"}};
  const int boxes = int(db.Boxes(first).size());
  fetched = 0;
  for (bool blocked : {false, true}) {
    db.SetUndoBlocked(blocked);
    db.RefreshCurrentPage();
    EXPECT_EQ(db.UndoBlocked(), blocked);
  }
  EXPECT_EQ(fetched, boxes + boxes - 1); // each box once per refresh
  EXPECT_EQ(Box(vdbdTable, "gone"), nullptr);
  EXPECT_NE(Box(vdbdTable, "gone", second), nullptr); // another page is left alone
  ASSERT_EQ(db.Relations(first).size(), 1);
  EXPECT_EQ(db.Relations(first)[0]->Name(), QStringLiteral("fk"));
}

TEST_F(OperationsTest, ReverseEngineeringOneObjectAtATime) {
  QStringList errors;
  db.OnError = [&](TvDBDModel *, int code, const QString &text) {
    errors << QStringLiteral("%1 %2").arg(code).arg(text);
  };
  // A missing object is reported once and adds nothing.
  EXPECT_EQ(db.AddTableRI(first, QStringLiteral("missing"), QPoint(10, 10)), nullptr);
  EXPECT_EQ(errors, QStringList{QStringLiteral("-1 missing")});
  // A size sets the resize rectangle, -1 leaves it, 0 x 0 clears it.
  TvDBDTable *orders = db.AddTableRI(first, QStringLiteral("orders"), QPoint(100, 100), 304, 204);
  ASSERT_EQ(orders, Box(vdbdTable, "orders"));
  EXPECT_EQ(orders->ResizedRect(), TRect(100, 100, 404, 304));
  EXPECT_EQ(orders->WidthL(), 300);
  EXPECT_EQ(db.AddTableRI(first, QStringLiteral("orders"), QPoint(120, 100)), orders);
  EXPECT_EQ(orders->WidthL(), 300);
  EXPECT_EQ(orders->BasePointL(), QPoint(120, 100));
  EXPECT_EQ(db.AddTableRI(first, QStringLiteral("orders"), QPoint(120, 100), 0, 0), orders);
  EXPECT_EQ(orders->ResizedRect(), TRect());
  EXPECT_LT(orders->WidthL(), 300);
  EXPECT_EQ(orders->BasePointL(), QPoint(120, 100));
  // The page finds a box by the start of its name, in any case.
  database.insert({int(vdbdTable), QStringLiteral("Customers")},
                  Entity(QStringLiteral("Customers")));
  TvDBDTable *customers = db.AddTableRI(first, QStringLiteral("Customers"), QPoint(400, 10));
  EXPECT_EQ(first->FindObject(QStringLiteral("cust"), false), customers);
  EXPECT_EQ(first->FindObject(QStringLiteral("cust"), true), nullptr);
  EXPECT_EQ(errors.size(), 1);
}

// Creating and editing through the window's callbacks: a created object is
// read from the database and selected alone; an edited one is read again
// when the window reports a change.
TEST_F(OperationsTest, CreatingAndEditingThroughTheWindow) {
  // Refused or unset: nothing is added.
  EXPECT_EQ(db.DoCreateTable(first, QPoint(500, 500)), nullptr);
  db.CreateTable = [](TvDBDModel *, bool &created, QString &name) {
    created = false;
    name = QStringLiteral("orders");
  };
  EXPECT_EQ(db.DoCreateTable(first, QPoint(500, 500)), nullptr);
  // Made: "extra" appears at the point, selected alone, linked to its parent.
  database.insert(
      {int(vdbdTable), QStringLiteral("extra")},
      Entity(QStringLiteral("extra"), {"id"},
             {{QStringLiteral("fk_extra"), {"ref_id"}, QStringLiteral("orders"), {"id"}}}));
  db.CreateTable = [](TvDBDModel *, bool &created, QString &name) {
    created = true;
    name = QStringLiteral("extra");
  };
  Select({Box(vdbdTable, "orders")});
  TvDBDBaseTable *extra = db.DoCreateTable(first, QPoint(500, 500));
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->BasePointL(), QPoint(500, 500));
  EXPECT_EQ(first->SelectionCount(), 1);
  EXPECT_TRUE(extra->Selected());
  ASSERT_NE(db.RelationByName(first, QStringLiteral("fk_extra")), nullptr);
  // A function is created through its own callback.
  QStringList called;
  db.CreateFunc = [&](TvDBDModel *, bool &created, QString &name) {
    called << QStringLiteral("func");
    created = true;
    name = QStringLiteral("f");
  };
  EXPECT_EQ(db.DoCreateStoredFunc(first, QPoint(0, 0))->GetAttributeType(), vdbdFunction);
  EXPECT_EQ(db.DoCreateStoredProc(first, QPoint(0, 0)), nullptr);
  EXPECT_EQ(called, QStringList{QStringLiteral("func")});

  // Edits by name; a change is read back, a function goes to EditFunc.
  QStringList edited;
  bool changed = false;
  auto edit = [&](const char *kind) {
    return [&, kind](TvDBDModel *, const QString &name, bool &refresh) {
      edited << QString::fromLatin1(kind) + QLatin1Char(' ') + name;
      refresh = changed;
    };
  };
  db.EditTable = edit("table");
  db.EditProc = edit("proc");
  db.EditFunc = edit("func");
  const int before = fetched;
  EXPECT_FALSE(db.DoEditObject(extra));
  EXPECT_EQ(fetched, before);
  changed = true;
  TvDBDAttributeMetadata note;
  note.Name = QStringLiteral("note");
  database[{int(vdbdTable), QStringLiteral("extra")}].Attributes << note;
  EXPECT_TRUE(db.DoEditObject(extra));
  EXPECT_EQ(extra->Metadata().Attributes.size(), 3);
  EXPECT_TRUE(db.DoEditObject(Box(vdbdFunction, "f")));
  EXPECT_EQ(edited, (QStringList{"table extra", "table extra", "func f"}));
  // An object the database lost leaves the page after its edit.
  database.remove({int(vdbdFunction), QStringLiteral("f")});
  EXPECT_TRUE(db.DoEditObject(Box(vdbdFunction, "f")));
  EXPECT_EQ(Box(vdbdFunction, "f"), nullptr);

  // Columns: the new names are returned; an edited column is read back.
  db.AddTableColumn = [&](TvDBDModel *, const QString &table, bool &refresh) {
    edited << QStringLiteral("add ") + table;
    TvDBDAttributeMetadata a;
    a.Name = QStringLiteral("added");
    database[{int(vdbdTable), table}].Attributes << a;
    refresh = true;
  };
  EXPECT_EQ(db.DoAddTableColumns(extra), QStringList{QStringLiteral("added")});
  db.EditTableColumn = [&](TvDBDModel *, const QString &table, const QString &column,
                           bool &refresh) {
    edited << table + QLatin1Char('.') + column;
    database[{int(vdbdTable), table}].Attributes[3].DataType = QStringLiteral("text");
    refresh = true;
  };
  EXPECT_TRUE(db.DoEditTableColumn(extra, QStringLiteral("added")));
  EXPECT_EQ(extra->Metadata().Attributes[3].DataType, QStringLiteral("text"));
  EXPECT_EQ(edited.last(), QStringLiteral("extra.added"));

  // A dropped foreign key: the relation goes once the child is read again.
  TvDBDRelation *fk =
      qobject_cast<TvDBDRelation *>(db.RelationByName(first, QStringLiteral("fk_extra")));
  ASSERT_NE(fk, nullptr);
  QString droppedWith;
  db.DropRelation = [&](TvDBDModel *, const QString &name, const QString &pkTable, bool &refresh) {
    droppedWith = name + QLatin1Char(' ') + pkTable + (refresh ? " view" : "");
    database[{int(vdbdTable), QStringLiteral("extra")}].ForeignKeys.clear();
    refresh = true;
  };
  EXPECT_TRUE(db.DoDropRelation(fk));
  EXPECT_EQ(droppedWith, QStringLiteral("fk_extra orders"));
  EXPECT_EQ(db.RelationByName(first, QStringLiteral("fk_extra")), nullptr);

  // A virtual relation takes the edited name and columns.
  auto *vr = db.AddVirtualRelation(first, QStringLiteral("vr"), Box(vdbdTable, "orders"), extra,
                                   {QStringLiteral("ref_id")}, {QStringLiteral("id")});
  ASSERT_NE(vr, nullptr);
  db.EditVirtualRelation = [](TvDBDModel *, QString &name, const QString &pkTable, QString &fields,
                              QString &refDatabase, QString &refTable, QString &refFields,
                              bool &refresh) {
    EXPECT_EQ(pkTable, QStringLiteral("orders"));
    EXPECT_EQ(fields, QStringLiteral("ref_id"));
    EXPECT_EQ(refTable, QStringLiteral("extra"));
    name = QStringLiteral("vr_new");
    fields = QStringLiteral("ref_id, note");
    refFields = QStringLiteral("id,id");
    refDatabase = QStringLiteral("other_db");
    refresh = true;
  };
  EXPECT_TRUE(db.DoEditVirtualRelation(vr));
  EXPECT_EQ(vr->Name(), QStringLiteral("vr_new"));
  EXPECT_EQ(vr->ChildColumns(), (QStringList{"ref_id", "note"}));
  EXPECT_EQ(vr->ParentColumns(), (QStringList{"id", "id"}));
  EXPECT_EQ(vr->RefDatabaseName(), QStringLiteral("other_db"));
}

namespace {

// A schema for reverse engineering: an identifying key, a nullable one, a
// unique one, a self-reference, two keys between the same tables, and a
// key to a table the run does not add.
QHash<QString, TvDBDEntityMetadata> ReverseSchema() {
  const auto fk = [](const char *name, const QStringList &columns, const char *parent) {
    return TvDBDForeignKeyMetadata{QString::fromLatin1(name), columns, QString::fromLatin1(parent),
                                   QStringList{QStringLiteral("id")}};
  };
  QHash<QString, TvDBDEntityMetadata> schema;
  const auto add = [&](TvDBDEntityMetadata e) { schema.insert(e.Name, e); };
  add(Entity(QStringLiteral("customers")));
  add(Entity(QStringLiteral("orders"), {"id"},
             {fk("fk_orders_customer", {"ref_id"}, "customers")}));
  TvDBDEntityMetadata items = Entity(QStringLiteral("items"), {"id"},
                                     {fk("fk_items_order", {"id"}, "orders"),
                                      fk("fk_items_customer", {"ref_id"}, "customers"),
                                      fk("fk_items_outside", {"ref_id"}, "archive")});
  items.Attributes[1].Nullable = true;
  items.AlternateKeys << QStringList{QStringLiteral("ref_id")};
  add(items);
  add(Entity(QStringLiteral("staff"), {"id"}, {fk("fk_staff_boss", {"ref_id"}, "staff")}));
  add(Entity(QStringLiteral("archive")));
  return schema;
}

QStringList RelationRows(TvDBDModel &model, TvDBDCustomModelPage *page) {
  QStringList rows;
  for (TvDBDRelation *r : model.Relations(page))
    rows << QStringLiteral("%1 %2->%3 type %4 part %5 card %6/%7")
                .arg(r->Name(), r->ParentBox() ? r->ParentBox()->Name() : QString(),
                     r->ChildBox() ? r->ChildBox()->Name() : QString())
                .arg(int(r->RelationType()))
                .arg(int(r->PartChild()))
                .arg(int(r->ChildCardinalityType()))
                .arg(r->ChildCardinality());
  rows.sort();
  return rows;
}

} // namespace

// Adding tables one at a time (each addition linking the page) and adding
// them in the bulk bracket (linked once at its end) give the same
// relations; the bracket asks for the name list once.
TEST_F(OperationsTest, ReverseEngineeringInBulkGivesTheSameRelations) {
  const auto schema = ReverseSchema();
  const QStringList names{"staff", "items", "orders", "customers", "missing"};
  struct Run {
    TvDBDModel model;
    TvDBDCustomModelPage *page = nullptr;
    int lists = 0, fetches = 0;
    QStringList errors;
  };
  const auto prepare = [&](Run &run) {
    run.page = run.model.Add();
    run.model.GetTableMetadata = [&](const QString &name, TvDBDEntityMetadata &e) {
      ++run.fetches;
      if (!schema.contains(name))
        return false;
      e = schema.value(name);
      return true;
    };
    run.model.GetTablesList = [&](TvDBDModel *, QStringList &list) {
      ++run.lists;
      list = schema.keys();
    };
    run.model.OnError = [&](TvDBDModel *, int code, const QString &text) {
      run.errors << QStringLiteral("%1 %2").arg(code).arg(text);
    };
  };

  Run single;
  prepare(single);
  for (const QString &name : names)
    if (single.model.AddTableRI(single.page, name, QPoint(-1, -1)))
      single.model.LinkRelations(single.page);

  Run bulk;
  prepare(bulk);
  bulk.model.BeginReverse();
  bulk.model.BeginReverse(); // nested: only the outer end links
  for (const QString &name : names)
    bulk.model.AddTableRIForRevers(bulk.page, name, true);
  bulk.model.EndReverse();
  EXPECT_TRUE(bulk.model.Relations(bulk.page).isEmpty()); // not before every box exists
  bulk.model.EndReverse();

  const QStringList rows = RelationRows(single.model, single.page);
  EXPECT_EQ(rows.size(), 4) << rows.join(QStringLiteral("; ")).toStdString();
  EXPECT_EQ(RelationRows(bulk.model, bulk.page), rows);
  for (Run *run : {&single, &bulk}) {
    EXPECT_EQ(run->errors, QStringList{QStringLiteral("-1 missing")});
    EXPECT_EQ(run->model.Boxes(run->page).size(), 4);
    auto *items = run->model.TableByName(run->page, QStringLiteral("items"));
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->Linked());
  }
  EXPECT_EQ(bulk.lists, 1);
  EXPECT_EQ(bulk.fetches, 4); // a name off the list is not fetched

  // Outside the bracket each addition asks the list again and links at
  // once; a list given by the caller replaces the window's.
  Run alone;
  prepare(alone);
  ASSERT_NE(alone.model.AddTableRIForRevers(alone.page, QStringLiteral("customers"), false),
            nullptr);
  ASSERT_NE(alone.model.AddTableRIForRevers(alone.page, QStringLiteral("orders"), false), nullptr);
  EXPECT_EQ(alone.lists, 2);
  EXPECT_EQ(alone.model.Relations(alone.page).size(), 1);
  const QStringList only{QStringLiteral("customers")};
  EXPECT_EQ(alone.model.AddTableRIForRevers(alone.page, QStringLiteral("staff"), false, &only),
            nullptr);
  EXPECT_EQ(alone.errors, QStringList{QStringLiteral("-1 staff")});
  EXPECT_EQ(alone.lists, 2);
  // Views and routines go the same way.
  EXPECT_EQ(alone.model.AddViewRIForRevers(alone.page, QStringLiteral("customers"), false),
            nullptr);
  EXPECT_EQ(alone.model.AddProcRIForRevers(alone.page, QStringLiteral("p")), nullptr);
  EXPECT_EQ(alone.errors.size(), 3);
}

// The bracket's kinds: views, procedures and functions by their own lists,
// each asked once; a page freed inside the bracket is skipped at its end.
TEST_F(OperationsTest, ReverseEngineeringInBulkByKind) {
  QHash<int, int> asked;
  const auto list = [&](int kind, QStringList names) {
    return [&asked, kind, names](TvDBDModel *, QStringList &out) {
      ++asked[kind];
      out = names;
    };
  };
  db.GetTablesList = list(vdbdTable, {"orders", "items"});
  db.GetViewsList = list(vdbdView, {"v"});
  db.GetProcsList = list(vdbdProcedure, {"p"});
  db.GetFuncsList = list(vdbdFunction, {"f"});
  TvDBDCustomModelPage *fresh = db.Add();
  TvDBDCustomModelPage *doomed = db.Add();
  db.BeginReverse();
  for (int round = 0; round < 2; ++round) {
    EXPECT_NE(db.AddViewRIForRevers(fresh, QStringLiteral("v"), true), nullptr);
    EXPECT_NE(db.AddProcRIForRevers(fresh, QStringLiteral("p")), nullptr);
    EXPECT_NE(db.AddFuncRIForRevers(fresh, QStringLiteral("f")), nullptr);
    EXPECT_EQ(db.AddFuncRIForRevers(fresh, QStringLiteral("p")), nullptr);
    EXPECT_NE(db.AddTableRIForRevers(doomed, QStringLiteral("orders"), true), nullptr);
  }
  db.Remove(doomed);
  db.EndReverse();
  EXPECT_EQ(asked, (QHash<int, int>{
                       {vdbdTable, 1}, {vdbdView, 1}, {vdbdProcedure, 1}, {vdbdFunction, 1}}));
  EXPECT_EQ(db.Boxes(fresh).size(), 3); // reused, not doubled
  EXPECT_NE(db.FunctionByName(fresh, QStringLiteral("f")), nullptr);
  EXPECT_EQ(db.FunctionByName(fresh, QStringLiteral("p")), nullptr);
}
