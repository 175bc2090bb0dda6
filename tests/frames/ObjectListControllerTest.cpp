// The object list of the query builder windows over a real tree list and
// popup menu: the sandbox database's tables and views, the menu the kinds
// and the database decide, the sort orders, tree mode with kind groups and,
// for a server kind with schemas, schema groups in name order.

#include "DBDependTestSupport.h"

#include "frames/ObjectListController.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"

#include <QMainWindow>

using tessaly::test::ScratchDatabase;

namespace {

constexpr int TableImage = 2, ViewImage = 28, ProcImage = 26;

QStringList Captions(const QList<TBarButton *> &Buttons, bool VisibleOnly = true) {
  QStringList list;
  for (TBarButton *b : Buttons)
    if (!VisibleOnly || b->Visible())
      list << b->Caption();
  return list;
}

// The tree as text: one line per node, two blanks per level.
std::string TreeText(TTreeList *Tree) {
  QStringList lines;
  std::function<void(TTreeListNode *, int)> walk = [&](TTreeListNode *parent, int level) {
    for (int i = 0; i < parent->Count(); ++i) {
      TTreeListNode *n = parent->Items(i);
      lines << QString(level * 2, QLatin1Char(' ')) + n->Text() +
                   (n->Expanded() ? QStringLiteral(" +") : QString());
      walk(n, level + 1);
    }
  };
  walk(Tree->Root(), 0);
  return lines.join(QLatin1Char('\n')).toStdString();
}

struct ObjectList : DBDependTest {
  QMainWindow form;
  TBarManager *bars = new TBarManager(&form);
  TBarPopupMenu *menu = new TBarPopupMenu(bars);
  TTreeList *tree = new TTreeList(&form);
  TBarButton *own = nullptr;
  std::unique_ptr<ScratchDatabase> scratch;

  void SetUp() override {
    DBDependTest::SetUp();
    // The window's own item, which the controller keeps at the top.
    own = new TBarButton(bars);
    own->SetCaption(QStringLiteral("Own command"));
    menu->ItemLinks()->Add(own);
    scratch = std::make_unique<ScratchDatabase>(Sandbox);
    for (const char *sql : {"CREATE TABLE beta (id INT)", "CREATE TABLE Alpha (id INT)",
                            "CREATE TABLE gamma (id INT)",
                            "CREATE VIEW `Beta view` AS SELECT id FROM beta",
                            "CREATE VIEW aview AS SELECT id FROM Alpha"})
      ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  }
  QStringList MenuCaptions() {
    QStringList list;
    TBarItemLinks *links = menu->ItemLinks();
    for (int i = 0; i < links->Count(); ++i)
      if (links->Items(i)->Item()->Visible())
        list << links->Items(i)->Item()->Caption();
    return list;
  }
};

} // namespace

TEST_F(ObjectList, TheDatabasesTablesAndViewsInTheChosenOrder) {
  TMyDatabase *db = Connected(QStringLiteral("objects"), scratch->Name());
  TObjectListController c(tree, menu);
  c.AddObjectType(TableImage);
  c.AddObjectType(ViewImage);
  c.SetSortOrder(soByName);
  c.SetDatabase(db);
  // Without schemas two kinds offer the two plain orders; own item on top.
  EXPECT_EQ(MenuCaptions(),
            QStringList({"Own command", "Show Tables", "Show Views", "As Tree", "Sort by Name",
                         "Sort by Type, Name", "Refresh"}));
  EXPECT_EQ(TreeText(tree), std::string("Alpha\naview\nbeta\nBeta view\ngamma"));
  TExplorerObject *first = TObjectListController::NodeObject(tree->Items(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), QStringLiteral("Alpha"));
  EXPECT_EQ(tree->Items(0)->ImageIndex(), TableImage);
  EXPECT_EQ(tree->Items(1)->ImageIndex(), ViewImage);

  c.SetSortOrder(soByTypeName);
  EXPECT_EQ(TreeText(tree), std::string("Alpha\nbeta\ngamma\naview\nBeta view"));

  // A tree of kind groups; the sort items are disabled there.
  c.AsTreeButton()->Click();
  EXPECT_TRUE(c.ListAsTree());
  EXPECT_EQ(TreeText(tree), std::string("Tables\n  Alpha\n  beta\n  gamma\nViews\n  aview\n  Beta view"));
  EXPECT_TRUE(TObjectListController::NodeObject(tree->Items(0)) == nullptr);
  c.PreparePopup();
  for (TBarButton *b : c.SortButtons())
    EXPECT_FALSE(b->Enabled()) << b->Caption().toStdString();
  c.SetListAsTree(false);
  c.PreparePopup();
  for (TBarButton *b : c.SortButtons())
    EXPECT_TRUE(b->Enabled());

  // Views hidden; unchecking the last kind shown checks the first again.
  c.KindButtons()[1]->Click();
  EXPECT_EQ(c.ShownObjectTypes(), QList<int>({TableImage}));
  EXPECT_EQ(TreeText(tree), std::string("Alpha\nbeta\ngamma"));
  c.KindButtons()[0]->Click();
  EXPECT_EQ(c.ShownObjectTypes(), QList<int>({TableImage}));
  EXPECT_TRUE(c.KindButtons()[0]->Down());

  // A new object is listed after Refresh.
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE delta (id INT)")), QString());
  db->Tables()->ResetRefreshed();
  c.RefreshButton()->Click();
  EXPECT_EQ(TreeText(tree), std::string("Alpha\nbeta\ndelta\ngamma"));
}

TEST_F(ObjectList, TheMenuFollowsTheKindsOnOffer) {
  TMyDatabase *a = Connected(QStringLiteral("a"), scratch->Name());
  TMyDatabase *b = Connected(QStringLiteral("b"), scratch->Name());
  TObjectListController c(tree, menu);
  // One kind: no sort items, the only kind item hidden, tree mode flat.
  c.AddObjectType(TableImage);
  c.SetListAsTree(true);
  c.SetDatabase(a);
  EXPECT_EQ(MenuCaptions(), QStringList({"Own command", "As Tree", "Refresh"}));
  EXPECT_TRUE(c.SortButtons().isEmpty());
  EXPECT_EQ(TreeText(tree), std::string("Alpha\nbeta\ngamma"));
  EXPECT_FALSE(tree->rootIsDecorated());

  // Views offered: they start shown; hidden, they stay hidden when the
  // offer grows again, and a newly offered kind starts shown.
  c.SetListAsTree(false);
  c.SetSortOrder(soBySchemaName);
  c.AddObjectType(ViewImage);
  c.SetDatabase(b);
  EXPECT_EQ(c.ShownObjectTypes(), QList<int>({TableImage, ViewImage}));
  // An order not on offer becomes the highest one on offer.
  EXPECT_EQ(c.SortOrder(), soByName);
  c.KindButtons()[1]->Click();
  c.AddObjectType(ProcImage);
  c.SetDatabase(a);
  EXPECT_EQ(c.ShownObjectTypes(), QList<int>({TableImage, ProcImage}));
  EXPECT_EQ(Captions(c.KindButtons()),
            QStringList({"Show Tables", "Show Views", "Show Procedures"}));
}

namespace {

// Names with their schemas, as a server kind with schemas lists them.
class TSchemaNames : public IMetaCollectionLoader {
public:
  QList<TMetaNameEntry> Names;
  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &) override { return Names; }
  void LoadObject(TRefreshableMetaCollection &, TMetaNamedItem &) override {}
};

class TSchemaServer : public TDBDependTestServer {
public:
  TRefreshableMetaCollection Tables{CollectionItemClassOf<TMetaNamedItem>()};
  bool IsInNameSpace(TMetaDatabase *, int, bool) override { return true; }
  QString GetDefaultSchema(TMetaDatabase *) override { return QStringLiteral("Main"); }
  TRefreshableMetaCollection *GetItemsByQDOType(int QDOType, TMetaDatabase *,
                                                bool) override {
    return QDOType == ImageIndexToObjectType(TableImage) ? &Tables : nullptr;
  }
};

} // namespace

TEST_F(ObjectList, SchemaGroupsStandInNameOrderWithTheDefaultSchemaOpen) {
  TMyDatabase *db = Register(QStringLiteral("schemas"), scratch->Name());
  {
    TSchemaServer kind;
    auto names = std::make_shared<TSchemaNames>();
    names->Names = {{QStringLiteral("t1"), QStringLiteral("zeta")},
                    {QStringLiteral("b"), QStringLiteral("main")},
                    {QStringLiteral("a"), QStringLiteral("Alpha")},
                    {QStringLiteral("T0"), QStringLiteral("zeta")},
                    {QStringLiteral("a"), QStringLiteral("main")}};
    kind.Tables.SetLoader(names);
    kind.Tables.RefreshNames();
    TObjectListController c(tree, menu);
    c.AddObjectType(TableImage);
    c.SetSortOrder(soByTypeName);
    c.SetDatabase(db);
    // One kind with schemas: two orders, the schema one above.
    EXPECT_EQ(Captions(c.SortButtons(), false),
              QStringList({"Sort by Schema, Name", "Sort by Name, Schema"}));
    EXPECT_EQ(c.SortOrder(), soBySchemaName);
    EXPECT_EQ(TreeText(tree), std::string("Alpha.a\nmain.a\nmain.b\nzeta.T0\nzeta.t1"));
    c.SetSortOrder(soByNameSchema);
    EXPECT_EQ(TreeText(tree), std::string("a (Alpha)\na (main)\nb (main)\nT0 (zeta)\nt1 (zeta)"));
    c.SetListAsTree(true);
    EXPECT_EQ(TreeText(tree), std::string("Alpha\n  a\nmain +\n  a\n  b\nzeta\n  T0\n  t1"));
    EXPECT_TRUE(tree->rootIsDecorated());
    // Several kinds with schemas: the four schema orders.
    c.AddObjectType(ViewImage);
    TMyDatabase *other = Register(QStringLiteral("schemas2"), scratch->Name());
    c.SetDatabase(other);
    EXPECT_EQ(Captions(c.SortButtons(), false),
              QStringList({"Sort by Schema, Name", "Sort by Type, Schema, Name",
                           "Sort by Name, Schema", "Sort by Type, Name, Schema"}));
    c.SetDatabase(nullptr);
  }
}
