// The designer window beside the explorer, against the sandbox server:
// objects renamed in the explorer keep their boxes under the new name,
// objects dropped there or by another designer window leave the diagram,
// and objects changed by other programs' statements are read again when a
// window tells of the change the way the editors do (the explorer's
// cascade refresh).

#include "tests/explorer/ExplorerTestSupport.h"

#include "sqlwindows/VDBDF.h"
#include "platform/ui/TreeList.h"

#include "appcore/MyClassFactory.h"
#include "designer/model/vDBDModel.h"
#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerNode.h"
#include "shell/WinManager.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Rows of a statement run by the `mariadb` client in a database (an
// "ERROR ..." line when it failed). Named apart from the client helpers of
// other test headers, which share this executable.
QStringList ServerRows(const tessaly::test::MySqlServer &server, const QString &db,
                       const QString &sql) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The client takes the password from its environment, which keeps it off the command line.
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  // -N leaves out the column names and -B prints plain tab-separated rows, so each line of output
  // is one row and a one-column result such as SHOW TABLES can be searched by name.
  p.start(QStringLiteral("mariadb"),
          {QStringLiteral("-h"), server.Host, QStringLiteral("-P"), QString::number(server.Port),
           QStringLiteral("-u"), server.User, QStringLiteral("-N"), QStringLiteral("-B"),
           QStringLiteral("-D"), db, QStringLiteral("-e"), sql});
  // waitForFinished also gives false when the client could not be started, so that case is
  // reported as a timeout too.
  if (!p.waitForFinished(30000))
    return {QStringLiteral("ERROR timeout")};
  if (p.exitCode() != 0)
    return {QStringLiteral("ERROR ") + QString::fromUtf8(p.readAllStandardError()).trimmed()};
  const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  // Splitting an empty string would give a list with one empty entry. Returning an empty list lets
  // callers tell "no rows" by isEmpty.
  return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

using tessaly::test::WaitUntil;

// Puts the explorer and one or more designer windows under one window manager. A change told by
// the explorer or a designer goes through the explorer's PostNeedRefresh link, which keeps it in
// Told and hands it to the manager for its windows. The tests then compare the designer's model,
// and often the server, with what should follow.
class DesignerBesideTheExplorer : public ExplorerSandboxTest {
protected:
  void SetUp() override {
    ExplorerSandboxTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so it has to be checked
    // here. TearDown still runs after this early return, and so copes with no windows, no manager
    // and no factory set.
    if (HasFatalFailure())
      return;
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    // The factory in place before is kept for TearDown. FFactorySet is needed beside it because a
    // null previous factory is a value to restore, not a sign that nothing was set.
    FPreviousFactory = ClassFactory();
    SetClassFactory(&FFactory);
    FFactorySet = true;
    // The manager must exist before Open, which adds the window to it, and before the links below
    // are used.
    FManager = std::make_unique<TWindowsManager>();
    SetWindowsManager(FManager.get());
    // As the program links them: the explorer tells the window manager's
    // windows; every notification is kept.
    ExplorerWindowLinks().PostNeedRefresh =
        [this](const QString &name, const QString &subName, const QString &oldName,
               TManagerDatabase *db, QWidget *cause, int subType, int type) {
          // Kept as name/type/subType, with type before subType although the parameters come the
          // other way round. A dropped table orders gives "orders/1/1".
          Told << QStringLiteral("%1/%2/%3").arg(name).arg(type).arg(subType);
          WindowsManager()->PostNeedRefresh(name, subName, oldName, db, cause, subType, type);
        };
    ExplorerWindowLinks().Windows = [] {
      QList<QWidget *> windows;
      for (int i = 0; i < WindowsManager()->Count(); ++i)
        windows << WindowsManager()->GetWindow(i);
      return windows;
    };
    // Drops run without a question, and names can be edited in the tree, as Rename does. The
    // tables' subobjects are shown because Field looks for a "Fields" node below the table.
    Settings().Environment()->Confirmations()->SetDropObject(false);
    Options()->SetRenameInPlace(true);
    Options()->SetShowTableSubobjs(true);
    ShowAndConnect(Shop());
    W = Open();
  }
  void TearDown() override {
    // Each window leaves the manager before it is deleted, so the manager keeps no pointer to a
    // deleted window. The global pointer is cleared before the manager itself goes, and the base
    // fixture is taken down last.
    for (TfmVDBD *w : std::as_const(FWindows)) {
      FManager->RemoveWindow(w);
      w->SetCloseWithoutQuestions(true);
      delete w;
    }
    FWindows.clear();
    SetWindowsManager(nullptr);
    FManager.reset();
    if (FFactorySet)
      SetClassFactory(FPreviousFactory);
    ExplorerSandboxTest::TearDown();
  }
  // A designer window on the shop, known to the window manager.
  TfmVDBD *Open() {
    // The caller gets a borrowed pointer: FWindows keeps the window until TearDown deletes it.
    // Errors and messages of every window opened here go into the same two lists.
    auto *w = new TfmVDBD;
    w->AfterConstruction();
    w->resize(1280, 900);
    // 1 is No. A test that wants a drop confirmed sets a handler of its own that returns 0.
    w->OnQuestion = [](const QString &) { return 1; };
    w->OnError = [this](const QString &text) { Errors << text; };
    w->OnInformation = [this](const QString &text) { Informed << text; };
    w->SetManagerDatabase(Shop());
    // Being in the manager's list is what lets the window hear of changes made elsewhere.
    FManager->AddWindow(w);
    EXPECT_GE(FManager->IndexOf(w), 0);
    FWindows << w;
    return w;
  }
  // Reverse engineering of these kinds (object images) into a page.
  bool ReverseEngineer(TfmVDBD *w, const QList<int> &kinds = {2}) {
    // Informed is emptied first so that an earlier run's message cannot end the wait. The wait
    // asks for both the end of the work and a new message. Each run adds a page: after two runs
    // the diagram has two.
    Informed.clear();
    w->SetREngeneerObjs(kinds);
    if (!w->StartReverseEngineering(true))
      return false;
    return WaitUntil([&] { return !w->ReverseEngineering() && !Informed.isEmpty(); });
  }
  // Goes through the steps of an edit in the tree by hand: focus, ask whether editing is allowed,
  // set the text, report it as edited. The ASSERTs leave this helper but not the calling test.
  void Rename(TTreeListNode *node, const QString &text) {
    ASSERT_NE(node, nullptr);
    Tree()->SetFocusedNode(node);
    // Starts as false, so the explorer has to allow the edit itself for the rename to go on.
    bool allow = false;
    Explorer()->MainTreeEditing(Tree(), node, allow);
    ASSERT_TRUE(allow);
    node->SetText(text);
    Explorer()->MainTreeEdited(Tree(), node, text);
  }
  // Child nodes are looked for after their parent is expanded and pending events are processed. A
  // missing table or "Fields" node gives null, which Rename reports as a failure.
  TTreeListNode *Field(const char *table, const char *field) {
    TTreeListNode *node = Object(Shop(), 1, QString::fromLatin1(table));
    if (!node)
      return nullptr;
    node->SetExpanded(true);
    Process();
    TTreeListNode *fields = Child(node, QStringLiteral("Fields"));
    if (!fields)
      return nullptr;
    fields->SetExpanded(true);
    Process();
    return Child(fields, QString::fromLatin1(field));
  }
  // The explorer's cascade refresh, as the editors' commits reach it;
  // true once the windows were told.
  bool TellChanged(const QString &name, int type, int subType) {
    // Cleared first, so the wait ends on this change and not on an earlier one. The link keeps the
    // note and passes it to the window manager in the same call, which is why tests look at the
    // boxes right after this returns true.
    Told.clear();
    Explorer()->CascadeRefresh(name, type, subType, QString(), nullptr, Shop());
    return WaitUntil([this] { return !Told.isEmpty(); }, 10000);
  }
  void Sql(const QString &sql) {
    // A statement that succeeds without rows gives an empty list. Several statements may be joined
    // with semicolons, as the client runs them in turn.
    const QStringList out = ServerRows(Server, Schema->Main.Name(), sql);
    ASSERT_TRUE(out.isEmpty() || !out.first().startsWith(QStringLiteral("ERROR")))
        << out.join('\n').toStdString();
  }

  TvDBDCustomModelPage *PageOf(TfmVDBD *w, int index) const { return w->dm()->GetPages(index); }
  // "kind:name" of every box of a page, sorted.
  static QStringList Boxes(TfmVDBD *w, TvDBDCustomModelPage *page) {
    // Whatever is neither a table nor a view is written as "routine". Sorting puts routines first,
    // then tables, then views, and expected lists must follow that.
    QStringList names;
    for (TvDBDBaseTable *box : w->dm()->Boxes(page))
      names << QStringLiteral("%1:%2")
                   .arg(box->GetAttributeType() == vdbdTable  ? "table"
                        : box->GetAttributeType() == vdbdView ? "view"
                                                              : "routine")
                   .arg(box->Name());
    names.sort();
    return names;
  }
  static QStringList Columns(const TvDBDBaseTable *box) {
    // Left in the box's own order, so comparing the result checks the position of a column as well
    // as its name.
    QStringList names;
    for (const TvDBDAttributeMetadata &a : box->Metadata().Attributes)
      names << a.Name;
    return names;
  }
  // "child.key(columns) -> parent(columns)" for every relation of a page.
  static QStringList Relations(TfmVDBD *w, TvDBDCustomModelPage *page) {
    // A relation that lacks one of its tables is listed with an empty name, so it shows up as a
    // difference in the comparison instead of crashing the test.
    QStringList list;
    for (TvDBDRelation *r : w->dm()->Relations(page))
      list << QStringLiteral("%1.%2(%3) -> %4(%5)")
                  .arg(r->ChildTable() ? r->ChildTable()->Name() : QString(), r->Name(),
                       r->Key().Columns.join(','),
                       r->ParentTable() ? r->ParentTable()->Name() : QString(),
                       r->Key().RefColumns.join(','));
    list.sort();
    return list;
  }
  // The object list's entries of a kind (object image; tables unless given).
  static QStringList ObjectList(TfmVDBD *w, int kind = 2) {
    // Not sorted here: the tests also check the order in which the list shows its entries.
    QStringList names;
    for (int i = 0; i < w->tlObjects()->Count(); ++i)
      if (w->tlObjects()->Items(i)->ImageIndex() == kind)
        names << w->tlObjects()->Items(i)->Text();
    return names;
  }

  TfmVDBD *W = nullptr;
  // Notes from all windows of the test in the order told, so a test clears it just before the step
  // it wants to watch.
  QStringList Told;
  QStringList Errors;
  QStringList Informed;

private:
  TMyClassFactory FFactory;
  TBaseClassFactory *FPreviousFactory = nullptr;
  bool FFactorySet = false;
  std::unique_ptr<TWindowsManager> FManager;
  // The windows made by Open, owned here and deleted in TearDown.
  QList<TfmVDBD *> FWindows;
};

TEST_F(DesignerBesideTheExplorer, ATableRenamedInTheExplorerKeepsItsBoxesAndRelations) {
  ASSERT_TRUE(ReverseEngineer(W));
  // The second run gives a second page with the same tables, so the rename has to reach a page
  // that is not the current one as well.
  ASSERT_TRUE(ReverseEngineer(W));
  ASSERT_EQ(W->dm()->PagesCount(), 2);
  // The place of the box before the rename. Finding "clients" at the same point later shows that
  // the box was kept and not laid out anew.
  const QPoint at = W->dm()->TableByName(PageOf(W, 0), QStringLiteral("customers"))->BasePointL();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Saved before the rename, so that the change seen afterwards comes from the rename and not from
  // the diagram never having been saved.
  ASSERT_TRUE(W->SaveDiagramTo(dir.filePath(QStringLiteral("shop.myd"))));
  ASSERT_EQ(Relations(W, PageOf(W, 0)),
            QStringList{QStringLiteral("orders.fk_customer(customer_id) -> customers(id)")});

  Rename(Object(Shop(), 1, "customers"), QStringLiteral("clients"));
  ASSERT_NE(Object(Shop(), 1, "clients"), nullptr) << Dialogs.Shown.join('\n').toStdString();
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    TvDBDCustomModelPage *page = PageOf(W, p);
    EXPECT_EQ(Boxes(W, page), QStringList({"table:clients", "table:orders"}));
    EXPECT_EQ(Relations(W, page),
              QStringList{QStringLiteral("orders.fk_customer(customer_id) -> clients(id)")});
  }
  EXPECT_EQ(W->dm()->TableByName(PageOf(W, 0), QStringLiteral("clients"))->BasePointL(), at);
  EXPECT_EQ(ObjectList(W), QStringList({"clients", "orders"}));
  EXPECT_EQ(W->tlErrors()->topLevelItemCount(), 0);
  // The file still has the old name: closing asks.
  EXPECT_TRUE(W->DiagramChanged());
  // The box is the server's table: read again, it stays as it is.
  ASSERT_TRUE(TellChanged(QStringLiteral("clients"), 1, 0));
  EXPECT_EQ(Boxes(W, PageOf(W, 1)), QStringList({"table:clients", "table:orders"}));
  EXPECT_EQ(Relations(W, PageOf(W, 1)),
            QStringList{QStringLiteral("orders.fk_customer(customer_id) -> clients(id)")});
}

TEST_F(DesignerBesideTheExplorer, AFieldRenamedInTheExplorerIsRenamedInItsColumnsAndKeys) {
  ASSERT_TRUE(ReverseEngineer(W));
  TvDBDCustomModelPage *page = PageOf(W, 0);
  TvDBDTable *customers = W->dm()->TableByName(page, QStringLiteral("customers"));
  TvDBDTable *orders = W->dm()->TableByName(page, QStringLiteral("orders"));
  ASSERT_TRUE(customers && orders);
  ASSERT_EQ(Columns(customers), QStringList({"id", "name", "city"}));
  // The index over name and city has to be there at the start, as the first case renames one of
  // its columns and the index is checked again at the end.
  ASSERT_TRUE(customers->Metadata().InversionEntries.contains(QStringList({"name", "city"})));

  // A column in an index, and a column of a foreign key.
  const struct {
    const char *Table, *Field, *NewName;
    // The whole column list after the rename: the new name must stand where the old one stood.
    QStringList Columns;
  } cases[] = {{"customers", "name", "full_name", {"id", "full_name", "city"}},
               {"orders", "customer_id", "client_id", {"id", "client_id", "product_id", "qty"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Field);
    // Cleared before the rename, because the explorer's refresh may come at any time after it and
    // is awaited further down.
    Told.clear();
    Rename(Field(c.Table, c.Field), QString::fromLatin1(c.NewName));
    TvDBDTable *box = W->dm()->TableByName(page, QString::fromLatin1(c.Table));
    ASSERT_NE(box, nullptr);
    // At once, from the explorer's message.
    EXPECT_EQ(Columns(box), c.Columns);
    // A copy, not a reference, since the refresh changes the box's own metadata. Comparing the two
    // later shows that the names followed in the diagram are those the server gives.
    const TvDBDEntityMetadata renamed = box->Metadata();
    // Then the explorer's refresh of the table reads it from the server:
    // the same columns and keys.
    ASSERT_TRUE(WaitUntil([this] { return !Told.isEmpty(); }, 10000));
    // One note, made of the table's name, type 1 for a table and subtype 4 for its fields.
    EXPECT_EQ(Told, QStringList{QStringLiteral("%1/1/4").arg(QString::fromLatin1(c.Table))});
    // The same box is filled again, not replaced by another, so the pointers taken at the start of
    // the test still hold for the checks after the loop.
    ASSERT_EQ(W->dm()->TableByName(page, QString::fromLatin1(c.Table)), box);
    EXPECT_EQ(Columns(box), c.Columns);
    EXPECT_TRUE(box->Metadata() == renamed);
  }
  EXPECT_TRUE(customers->Metadata().InversionEntries.contains(QStringList({"full_name", "city"})));
  EXPECT_EQ(Relations(W, page),
            QStringList{QStringLiteral("orders.fk_customer(client_id) -> customers(id)")});
  EXPECT_EQ(W->tlErrors()->topLevelItemCount(), 0);
}

TEST_F(DesignerBesideTheExplorer, AParentKeyColumnRenamedIsFollowedByTheChildsForeignKey) {
  ASSERT_TRUE(ReverseEngineer(W));
  TvDBDCustomModelPage *page = PageOf(W, 0);
  // The same call the explorer's message makes, here without a rename on
  // the server: the diagram's own names follow.
  W->ObjectRenamed(4, QStringLiteral("id"), QStringLiteral("cid"), QStringLiteral("customers"), 1);
  EXPECT_EQ(Columns(W->dm()->TableByName(page, QStringLiteral("customers"))),
            QStringList({"cid", "name", "city"}));
  // The primary key names its columns separately from the column list, so it is checked by itself.
  EXPECT_EQ(W->dm()->TableByName(page, QStringLiteral("customers"))->Metadata().PrimaryKey,
            QStringList{"cid"});
  // customer_id is the child's own column and stays. The referenced column after the arrow is the
  // one that goes from id to cid.
  EXPECT_EQ(Relations(W, page),
            QStringList{QStringLiteral("orders.fk_customer(customer_id) -> customers(cid)")});
  // Names the diagram does not show change nothing.
  const QStringList before = Boxes(W, page);
  // The first call names a table the diagram does not have. The second gives the kind of a view,
  // 30, with the name of a table's box, so a match by name alone would rename customers.
  W->ObjectRenamed(4, QStringLiteral("id"), QStringLiteral("x"), QStringLiteral("nowhere"), 1);
  W->ObjectRenamed(30, QStringLiteral("customers"), QStringLiteral("x"));
  EXPECT_EQ(Boxes(W, page), before);
}

TEST_F(DesignerBesideTheExplorer, ATableDroppedInTheExplorerLeavesEveryPage) {
  ASSERT_TRUE(ReverseEngineer(W));
  ASSERT_TRUE(ReverseEngineer(W));
  Told.clear();
  // orders holds the foreign key, so the server lets it go while customers stays. The other way
  // round, the key would stand in the way.
  Tree()->SetFocusedNode(Object(Shop(), 1, "orders"));
  ASSERT_TRUE(Explorer()->DropSelNodes(Tree(), true));
  EXPECT_FALSE(ServerRows(Server, Schema->Main.Name(), QStringLiteral("SHOW TABLES"))
                   .contains(QStringLiteral("orders")));
  // Compared without waiting: the explorer has told of the drop by the time DropSelNodes returns.
  // The boxes are checked right after for the same reason.
  EXPECT_EQ(Told, QStringList{QStringLiteral("orders/1/1")}) << Told.join(' ').toStdString();
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Boxes(W, PageOf(W, p)), QStringList{"table:customers"});
    EXPECT_TRUE(Relations(W, PageOf(W, p)).isEmpty());
  }
  EXPECT_EQ(ObjectList(W), QStringList{"customers"});
  EXPECT_EQ(W->tlErrors()->topLevelItemCount(), 0);
}

TEST_F(DesignerBesideTheExplorer, TablesDroppedTogetherInTheExplorerAllLeave) {
  Sql(QStringLiteral("CREATE TABLE t1 (id INT PRIMARY KEY); CREATE TABLE t2 (id INT PRIMARY KEY)"));
  // The tables were made through the client, so the explorer's tree must be read again before it
  // has nodes for them.
  Explorer()->RefreshObjects(1, Shop(), true, true, true, true);
  Process();
  ASSERT_TRUE(ReverseEngineer(W));
  ASSERT_EQ(Boxes(W, PageOf(W, 0)),
            QStringList({"table:customers", "table:orders", "table:t1", "table:t2"}));
  Tree()->SetMultiSelect(true);
  TTreeListNode *t1 = Object(Shop(), 1, "t1"), *t2 = Object(Shop(), 1, "t2");
  ASSERT_TRUE(t1 && t2);
  // Focus is set first and the selection cleared after it, so whatever focusing selects is gone
  // and exactly t1 and t2 are selected.
  Tree()->SetFocusedNode(t1);
  Tree()->ClearSelectionOfNodes();
  Tree()->SelectNode(t1, true);
  Tree()->SelectNode(t2, true);
  ASSERT_EQ(Tree()->SelectionCount(), 2);
  Told.clear();
  ASSERT_TRUE(Explorer()->DropSelNodes(Tree(), true));
  const QStringList tables =
      ServerRows(Server, Schema->Main.Name(), QStringLiteral("SHOW TABLES"));
  EXPECT_FALSE(tables.contains(QStringLiteral("t1")));
  EXPECT_FALSE(tables.contains(QStringLiteral("t2")));
  // The explorer tells of the first only.
  ASSERT_EQ(Told.size(), 1);
  // t2 has to go although no note names it, so the designer cannot rely on the told name alone.
  EXPECT_EQ(Boxes(W, PageOf(W, 0)), QStringList({"table:customers", "table:orders"}));
  EXPECT_EQ(ObjectList(W), QStringList({"customers", "orders"}));
}

TEST_F(DesignerBesideTheExplorer, ATableDroppedFromAnotherDesignerLeavesThisOne) {
  ASSERT_TRUE(ReverseEngineer(W));
  TfmVDBD *other = Open();
  ASSERT_TRUE(ReverseEngineer(other));
  // Set for the other window alone. W keeps answering No, so nothing it does here can rest on a
  // confirmed question.
  other->OnQuestion = [](const QString &) { return 0; };
  TvDBDCustomModelPage *page = other->dm()->CurrentPage();
  page->UnselectAll();
  page->AddObjToSelection(other->dm()->TableByName(page, QStringLiteral("orders")));
  Told.clear();
  ASSERT_TRUE(other->dm()->DoDropSelectedObjects(page));
  EXPECT_FALSE(ServerRows(Server, Schema->Main.Name(), QStringLiteral("SHOW TABLES"))
                   .contains(QStringLiteral("orders")));
  // A drop made in a designer is told through the same link as one made in the explorer, which is
  // why it lands in Told with the same text.
  EXPECT_EQ(Told, QStringList{QStringLiteral("orders/1/1")});
  EXPECT_EQ(Boxes(other, page), QStringList{"table:customers"});
  EXPECT_EQ(Boxes(W, PageOf(W, 0)), QStringList{"table:customers"});
  EXPECT_TRUE(Relations(W, PageOf(W, 0)).isEmpty());
  EXPECT_EQ(ObjectList(W), QStringList{"customers"});
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// A column dropped from a box's popup and a key dropped from its line's
// popup are told to the other windows of the database: another designer's
// boxes follow (they kept the column and the key's line).
TEST_F(DesignerBesideTheExplorer, ColumnsAndKeysDroppedFromAnotherDesignerLeaveThisOne) {
  ASSERT_TRUE(ReverseEngineer(W));
  TfmVDBD *other = Open();
  ASSERT_TRUE(ReverseEngineer(other));
  other->OnQuestion = [](const QString &) { return 0; };
  TvDBDCustomModelPage *page = other->dm()->CurrentPage();
  TvDBDTable *customers = other->dm()->TableByName(page, QStringLiteral("customers"));
  ASSERT_NE(customers, nullptr);
  page->UnselectAll();
  page->AddObjToSelection(customers);
  // Both the box and its column are selected before the popup is built, as they would be after a
  // click on the column's line.
  customers->SelectColumn(QStringLiteral("city"), true);
  Told.clear();
  // The popup of the column's line.
  QPoint line(-1, -1);
  const TRect r = customers->ObjRectL();
  // Walks down the middle of the box until a point falls on the city row, then moves half a row
  // down to be well inside it. If rows are 20 high and the first hit is at y 60, the point is at y
  // 70. The starting -1 both keeps the loop going and marks the row as not found.
  for (int y = r.Top; y < r.Bottom && line.y() < 0; ++y) {
    const int index = customers->AttributeAt(QPoint((r.Left + r.Right) / 2, y));
    if (index >= 0 && customers->Metadata().Attributes[index].Name == QLatin1String("city"))
      line = QPoint((r.Left + r.Right) / 2, y + customers->RowHeightL() / 2);
  }
  ASSERT_GE(line.y(), 0);
  QAction *dropField = nullptr;
  for (QAction *a : other->BuildPopup(customers, line)->actions())
    if (a->objectName() == QLatin1String("pmiDropField"))
      dropField = a;
  ASSERT_NE(dropField, nullptr);
  dropField->trigger();
  // Subtype 4, the fields of the table, as in a rename of a field in the explorer.
  EXPECT_EQ(Told, QStringList{QStringLiteral("customers/1/4")});
  TvDBDTable *mine = W->dm()->TableByName(PageOf(W, 0), QStringLiteral("customers"));
  ASSERT_NE(mine, nullptr);
  // W gets time to follow, whereas Told is compared at once. The pointer taken before the wait is
  // read throughout it, so the box must be updated in place.
  EXPECT_TRUE(WaitUntil([&] { return !Columns(mine).contains(QStringLiteral("city")); }))
      << Columns(mine).join(u',').toStdString();
  // Makes sure that first() below has a relation to give.
  ASSERT_EQ(other->dm()->Relations(page).size(), 1);
  Told.clear();
  for (QAction *a : other->BuildPopup(other->dm()->Relations(page).first(), QPoint())->actions())
    if (a->objectName() == QLatin1String("pmiDropFK"))
      a->trigger();
  // The key is told under its child table, orders, with subtype 7 for foreign keys.
  EXPECT_EQ(Told, QStringList{QStringLiteral("orders/1/7")});
  EXPECT_TRUE(WaitUntil([&] { return Relations(W, PageOf(W, 0)).isEmpty(); }))
      << Relations(W, PageOf(W, 0)).join(u'|').toStdString();
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(DesignerBesideTheExplorer, ObjectsChangedElsewhereAreReadAgainWhenAWindowTellsOfIt) {
  // The broken view of the sample has no columns to show.
  Sql(QStringLiteral("DROP VIEW v_broken"));
  // The object images: 2 for tables, 28 for views and 26 for procedures. ObjectList takes the same
  // numbers.
  ASSERT_TRUE(ReverseEngineer(W, {2, 28, 26}));
  TvDBDCustomModelPage *page = PageOf(W, 0);
  ASSERT_EQ(Boxes(W, page), QStringList({"routine:p_count", "table:customers", "table:orders",
                                         "view:v_orders"}));
  ASSERT_TRUE(ObjectList(W, 28).contains(QStringLiteral("v_orders")));
  // Gives null once the box is gone, which the cases of dropped objects check for. The others use
  // the result directly and count on the box being there.
  auto box = [&](TvDBDObjectType kind, const char *name) {
    return W->dm()->BoxByName(page, kind, QString::fromLatin1(name));
  };
  // Each change made by another client, then told as the editors tell it.
  const struct {
    // The cases share one database and one page and run in order, each starting from what the ones
    // before it left, so they cannot be moved or dropped singly.
    const char *What, *Sql, *Object;
    int Type, SubType;
    std::function<void()> Check;
  } cases[] = {
      {"a column, told as the whole table",
       "ALTER TABLE customers ADD COLUMN phone VARCHAR(20)", "customers", 1, 0,
       [&] {
         EXPECT_EQ(Columns(box(vdbdTable, "customers")),
                   QStringList({"id", "name", "city", "phone"}));
       }},
      {"a trigger's change shows nothing in the box",
       "ALTER TABLE customers ADD COLUMN note INT", "customers", 1, 39,
       [&] {
         // The server has the column note by now, but subtype 39 does not make the box read its
         // columns again. note shows up in the next case, when the indexes are told.
         EXPECT_EQ(Columns(box(vdbdTable, "customers")),
                   QStringList({"id", "name", "city", "phone"}));
       }},
      {"an index, told as the indexes", "CREATE INDEX ix_phone ON customers (phone)", "customers",
       1, 3,
       [&] {
         EXPECT_TRUE(box(vdbdTable, "customers")->Metadata().InversionEntries.contains(
             QStringList{"phone"}));
         // Telling of the indexes reads the columns too: note, added in the case before, appears
         // now.
         EXPECT_EQ(Columns(box(vdbdTable, "customers")),
                   QStringList({"id", "name", "city", "phone", "note"}));
       }},
      {"a foreign key, told as the foreign keys",
       "ALTER TABLE customers ADD COLUMN last_order INT, ADD CONSTRAINT fk_last FOREIGN KEY "
       "(last_order) REFERENCES orders (id)",
       "customers", 1, 7,
       [&] {
         // The two tables now refer to each other, and both relations must be drawn. The existing
         // one from orders has to survive the new reading of customers.
         EXPECT_EQ(Relations(W, page),
                   QStringList({"customers.fk_last(last_order) -> orders(id)",
                                "orders.fk_customer(customer_id) -> customers(id)"}));
       }},
      {"a view's new column",
       "CREATE OR REPLACE VIEW v_orders AS SELECT o.id, c.name, c.city FROM orders o JOIN "
       "customers c ON c.id = o.customer_id",
       "v_orders", 30, 0,
       [&] { EXPECT_EQ(Columns(box(vdbdView, "v_orders")), QStringList({"id", "name", "city"})); }},
      {"a view dropped by another client", "DROP VIEW v_orders", "v_orders", 30, 0,
       [&] {
         // The object still gets a note of type 30, the same as for a change. That it is gone
         // shows when it is read again, and then both the box and the list entry leave.
         EXPECT_EQ(box(vdbdView, "v_orders"), nullptr);
         EXPECT_FALSE(ObjectList(W, 28).contains(QStringLiteral("v_orders")));
       }},
      {"a procedure made again with a parameter",
       "DROP PROCEDURE p_count; CREATE PROCEDURE p_count(IN least_qty INT) SELECT COUNT(*) "
       "FROM orders WHERE qty >= least_qty",
       "p_count", 8, 0,
       [&] {
         // The procedure had been dropped and made again before the window was told, so its box
         // stays and shows the new parameter as its column.
         EXPECT_EQ(Columns(box(vdbdProcedure, "p_count")), QStringList{"least_qty"});
       }},
      {"a procedure dropped by another client", "DROP PROCEDURE p_count", "p_count", 8, 0,
       [&] {
         EXPECT_EQ(box(vdbdProcedure, "p_count"), nullptr);
         EXPECT_FALSE(ObjectList(W, 26).contains(QStringLiteral("p_count")));
       }},
      {"a table made by another client appears in the object list",
       "CREATE TABLE fresh (id INT PRIMARY KEY)", "fresh", 1, 0,
       [&] {
         // A table new to the diagram gets an entry in the object list but no box, as nobody has
         // put it on the page.
         EXPECT_EQ(ObjectList(W), QStringList({"customers", "fresh", "orders"}));
         EXPECT_EQ(Boxes(W, page), QStringList({"table:customers", "table:orders"}));
       }},
  };
  // The change is made on the server before it is told, since being told is what makes the window
  // read the object again.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    Sql(QString::fromLatin1(c.Sql));
    ASSERT_TRUE(TellChanged(QString::fromLatin1(c.Object), c.Type, c.SubType));
    c.Check();
  }
  EXPECT_EQ(W->tlErrors()->topLevelItemCount(), 0);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(DesignerBesideTheExplorer, AChangeToldWhileReverseEngineeringWaitsForItsEnd) {
  ASSERT_TRUE(ReverseEngineer(W));
  TvDBDCustomModelPage *first = PageOf(W, 0);
  // Done by hand because the ReverseEngineer helper waits for the end, and this test needs the
  // time before it.
  Informed.clear();
  ASSERT_TRUE(W->StartReverseEngineering(true));
  // The rest of the test has a meaning only while the work is still under way, so it stops here if
  // that is already over.
  ASSERT_TRUE(W->ReverseEngineering());
  Sql(QStringLiteral("ALTER TABLE customers ADD COLUMN phone VARCHAR(20)"));
  // Goes straight to the window manager, past the explorer's link, so nothing is added to Told.
  // Type 1 with subtype 0 asks for the whole table to be read again.
  WindowsManager()->PostNeedRefresh(QStringLiteral("customers"), QString(), QString(), Shop(),
                                    nullptr, 0, 1);
  // Renames in the diagram alone: the server's column is still called city. That is what makes the
  // order of the two changes visible at the end. Renaming first and reading afterwards would bring
  // city back, so "town" together with "phone" shows that the reading came first.
  W->ObjectRenamed(4, QStringLiteral("city"), QStringLiteral("town"), QStringLiteral("customers"),
                   1);
  // Nothing yet: the worker holds the model.
  EXPECT_EQ(Columns(W->dm()->TableByName(first, QStringLiteral("customers"))),
            QStringList({"id", "name", "city"}));
  // Both conditions are needed, as in the helper: the work has ended and its message has come.
  ASSERT_TRUE(WaitUntil([&] { return !W->ReverseEngineering() && !Informed.isEmpty(); }));
  // Both changes reach both pages, in order: read again, then renamed.
  for (int p = 0; p < 2; ++p)
    EXPECT_EQ(Columns(W->dm()->TableByName(PageOf(W, p), QStringLiteral("customers"))),
              QStringList({"id", "name", "town", "phone"}))
        << p;
}

} // namespace
