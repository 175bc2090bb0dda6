// Node kinds, categories and levels over small fixture trees, and the data
// of tabs.

#include "tests/explorer/ExplorerTestSupport.h"

namespace {

// Builds small explorer trees by hand and checks the kind, category and level that the explorer
// works out for their nodes, first in the main tree and then in trees that belong to tabs. The
// fixture's Add gives a node its text, image and object, and the explorer's queries then classify
// that node from its place in the tree or the tab's path. The later tests use tab items, tab
// collections and the recent-list text on their own, without the fixture.
class ExplorerNodeKindsTest : public ExplorerTest {
protected:
  // With a null parent the node goes to the top level of tree; otherwise tree is ignored and the
  // node becomes a child of parent. The text is stored twice, on the node and in its object, and
  // ownership of the object moves into SetNodeObject.
  TTreeListNode *Add(TTreeListNode *parent, TTreeList *tree, const QString &text, int image,
                     int objType, TManagerDatabase *db = nullptr) {
    TTreeListNode *node = parent ? parent->AddChild() : tree->Add();
    node->SetText(text);
    SetNodeImage(node, image);
    auto eo = std::make_unique<TMyExplorerObject>();
    eo->CreateWithInit(db, objType, text, QString(), QString(), QString(), QString(), -1);
    SetNodeObject(node, std::move(eo));
    return node;
  }
};

struct TKindCase {
  // The path is split at each slash, so a node text used here must not contain one.
  const char *Path; // texts from the top down, "/" between them
  int Kind;
  // -1 means that the node has no category.
  int Category;
  // Counted from the database node, which is 0. In this table it equals the number of slashes in
  // Path, so "A/Tables/t1" is 2.
  int Level;
};

TEST_F(ExplorerNodeKindsTest, KindsAndCategoriesOfAFlatTree) {
  TfmDBExplorer *e = Explorer();
  TExplorerTree *t = Tree();
  TMyDatabase *db = RegisterOffline(QStringLiteral("A"), QStringLiteral("h1"));
  TTreeListNode *a = Add(nullptr, t, QStringLiteral("A"), 0, eoDatabase, db);
  TTreeListNode *tables = Add(a, t, QStringLiteral("Tables"), 36, eoFolder, db);
  TTreeListNode *t1 = Add(tables, t, QStringLiteral("t1"), 2, 2, db);
  TTreeListNode *columns = Add(t1, t, QStringLiteral("Fields"), 43, eoFolder, db);
  Add(columns, t, QStringLiteral("c1"), 4, 4, db);
  TTreeListNode *tableTriggers = Add(t1, t, QStringLiteral("Triggers"), 74, eoFolder, db);
  Add(tableTriggers, t, QStringLiteral("tr1"), 60, 60, db);
  // Has the same image and object type as the "Triggers" folder under t1; the parent differs. Here
  // the folder is a category of its own, 60, while the one under t1 is a sub-item category that
  // keeps the table's 2.
  TTreeListNode *triggers = Add(a, t, QStringLiteral("DbTriggers"), 74, eoFolder, db);
  Add(triggers, t, QStringLiteral("tr2"), 60, 60, db);
  Add(a, t, QStringLiteral("wait"), -1, eoPlaceholder, db);
  TTreeListNode *favorites = Add(a, t, QStringLiteral("Favorite Objects"), 29, eoFolder, db);
  // A folder inside the favorites stays in category 29, and so does "fav" below it, although that
  // object has type 2 and would get category 2 under "Tables".
  TTreeListNode *userFolder = Add(favorites, t, QStringLiteral("mine"), 8, 8, db);
  Add(userFolder, t, QStringLiteral("fav"), 2, 2, db);
  TTreeListNode *schemas = Add(a, t, QStringLiteral("Schemas"), 77, eoFolder, db);
  TTreeListNode *s = Add(schemas, t, QStringLiteral("s"), 63, eoSchema, db);
  // Sits at level 3 like "Fields" under t1, yet is expected as a schema category and not a
  // sub-item category, so the level alone does not settle the kind. Its child "st" is a full item
  // at level 4, where "c1" is a sub-item.
  TTreeListNode *schemaTables = Add(s, t, QStringLiteral("STables"), 36, eoFolder, db);
  Add(schemaTables, t, QStringLiteral("st"), 2, 2, db);
  // A schema node placed directly under the database. It is still an item, but with category 29
  // instead of the 63 that "s" gets inside the "Schemas" folder.
  Add(a, t, QStringLiteral("lone"), 63, eoSchema, db);

  const TKindCase cases[] = {
      {"A", enkDatabase, -1, 0},
      {"A/Tables", enkCategory, 2, 1},
      {"A/Tables/t1", enkItem, 2, 2},
      {"A/Tables/t1/Fields", enkSubItemCategory, 2, 3},
      {"A/Tables/t1/Fields/c1", enkSubItem, 2, 4},
      {"A/Tables/t1/Triggers", enkSubItemCategory, 2, 3},
      {"A/Tables/t1/Triggers/tr1", enkSubItem, 2, 4},
      {"A/DbTriggers", enkCategory, 60, 1},
      {"A/DbTriggers/tr2", enkItem, 60, 2},
      {"A/wait", enkFolder, -1, 1},
      {"A/Favorite Objects", enkCategory, 29, 1},
      {"A/Favorite Objects/mine", enkFolder, 29, 2},
      {"A/Favorite Objects/mine/fav", enkItem, 29, 3},
      {"A/Schemas", enkCategory, 63, 1},
      {"A/Schemas/s", enkItem, 63, 2},
      {"A/Schemas/s/STables", enkSchemaCategory, 2, 3},
      {"A/Schemas/s/STables/st", enkItem, 2, 4},
      {"A/lone", enkItem, 29, 1},
  };
  for (const TKindCase &c : cases) {
    TTreeListNode *node = nullptr;
    // While node is null the lookup starts at the root, which is how the first part finds the
    // top-level node.
    for (const QString &part : QString::fromLatin1(c.Path).split(QLatin1Char('/')))
      node = Child(node ? node : t->Root(), part);
    // Stops the test here, because a null node is valid input for the queries below and would be
    // reported as a server.
    ASSERT_NE(node, nullptr) << c.Path;
    EXPECT_EQ(e->GetNodeKind(node), c.Kind) << c.Path;
    EXPECT_EQ(e->GetNodeCategory(node), c.Category) << c.Path;
    EXPECT_EQ(e->GetNodeLevelKind(node), c.Level) << c.Path;
  }
  EXPECT_EQ(e->GetNodeKind(nullptr), enkServer);
  EXPECT_EQ(e->GetNodeCategory(nullptr), -1);
}

TEST_F(ExplorerNodeKindsTest, HostsSitAboveTheDatabaseLevel) {
  TfmDBExplorer *e = Explorer();
  TExplorerTree *t = Tree();
  TMyDatabase *db = RegisterOffline(QStringLiteral("A"), QStringLiteral("h1"));
  TTreeListNode *host = Add(nullptr, t, QStringLiteral("h1"), 11, 11);
  TTreeListNode *databases = Add(host, t, QStringLiteral("Databases"), 226, 226);
  TTreeListNode *a = Add(databases, t, QStringLiteral("A"), 1, eoDatabase, db);
  TTreeListNode *tables = Add(a, t, QStringLiteral("Tables"), 36, eoFolder, db);
  // Levels start at the database, so a host above it gets -1 and counts as a server. The database
  // two steps further down is still a database.
  EXPECT_EQ(e->GetNodeLevelKind(host), -1);
  EXPECT_EQ(e->GetNodeKind(host), enkServer);
  EXPECT_EQ(e->GetNodeKind(a), enkDatabase);
  EXPECT_EQ(e->GetNodeKind(tables), enkCategory);
}

TEST_F(ExplorerNodeKindsTest, TabTreesCountTheirPath) {
  TfmDBExplorer *e = Explorer();
  TMyDatabase *db = RegisterOffline(QStringLiteral("A"), QStringLiteral("h1"));
  // A tab rooted at a host's databases shows them on its top level.
  TTabItem *hostTab = e->Tabs()->Add();
  auto *hostTree = new TExplorerTree(e);
  hostTab->SetTreeList(hostTree);
  hostTab->Path() = {{QStringLiteral("h1"), 11}, {QStringLiteral("Databases"), 226}};
  TTreeListNode *a = Add(nullptr, hostTree, QStringLiteral("A"), 0, eoDatabase, db);
  TTreeListNode *tables = Add(a, hostTree, QStringLiteral("Tables"), 36, eoFolder, db);
  // The two path entries lie above the database level and add nothing, so the top node is 0.
  EXPECT_EQ(e->GetNodeLevelKind(a), 0);
  EXPECT_EQ(e->GetNodeKind(a), enkDatabase);
  EXPECT_EQ(e->GetNodeKind(tables), enkCategory);
  // A tab rooted at a table folder: its objects are items of the folder's kind.
  TTabItem *folderTab = e->Tabs()->Add();
  auto *folderTree = new TExplorerTree(e);
  folderTab->SetTreeList(folderTree);
  folderTab->Path() = {{QStringLiteral("A"), 0}, {QStringLiteral("Tables"), 36}};
  TTreeListNode *t1 = Add(nullptr, folderTree, QStringLiteral("t1"), 2, 2, db);
  // This path also has two entries, but it starts at the database: "A" is 0, "Tables" is 1, and a
  // top node of the tab is 2.
  EXPECT_EQ(e->GetNodeLevelKind(t1), 2);
  EXPECT_EQ(e->GetNodeKind(t1), enkItem);
  EXPECT_EQ(e->GetNodeCategory(t1), 2);
  // A database node shown disconnected in a tab is a database wherever it lies.
  TTreeListNode *b = Add(nullptr, folderTree, QStringLiteral("B"), 1, eoDatabase, db);
  EXPECT_EQ(e->GetNodeKind(b), enkDatabase);
  // A tab without path has no level.
  TTabItem *bare = e->Tabs()->Add();
  auto *bareTree = new TExplorerTree(e);
  bare->SetTreeList(bareTree);
  // The node carries a database object, but that does not give it a level.
  EXPECT_EQ(e->GetNodeLevelKind(Add(nullptr, bareTree, QStringLiteral("x"), 2, 2, db)), -1);
  // The window list counts as a tree.
  EXPECT_EQ(e->TreeListCount(), 5);
  EXPECT_EQ(e->GetTreeLists(0), Tree());
  EXPECT_EQ(e->GetTreeLists(2), hostTree);
}

TEST_F(ExplorerNodeKindsTest, PlaceholdersAreFoldersInAnyTree) {
  TfmDBExplorer *e = Explorer();
  TTabItem *tab = e->Tabs()->Add();
  auto *tree = new TExplorerTree(e);
  tab->SetTreeList(tree);
  tab->Path() = {{QStringLiteral("A"), 0}, {QStringLiteral("Tables"), 36}};
  // At this spot an ordinary object would be an item of the table folder; the placeholder type
  // takes precedence over the position.
  EXPECT_EQ(e->GetNodeKind(Add(nullptr, tree, QString(), -1, eoPlaceholder)), enkFolder);
  EXPECT_EQ(e->GetNodeKind(Add(nullptr, Tree(), QString(), -1, eoPlaceholder)), enkFolder);
}

TEST(ExplorerTabItem, DatabaseAliasLiesInTheFirstThreeEntries) {
  struct TCase {
    QList<TPathEntry> Path;
    int Index;
    const char *Alias;
    const char *Host;
    // The number of path entries, plus one when the first entry is a host: {h, d} gives 3, while
    // {x, d} without a host gives 2.
    int Level;
  };
  const QString h = QStringLiteral("h"), x = QStringLiteral("x"), d = QStringLiteral("db");
  // The number in an entry decides its role: 11 and 121 in first place give a host, 0, 1 and 330
  // mark the database, and 8 is neither. In the fourth case the database is at index 3, past the
  // searched entries, so index and alias stay unset while the host is still found.
  const TCase cases[] = {
      {{{d, 0}}, 0, "db", "", 1},
      {{{h, 11}, {d, 0}}, 1, "db", "h", 3},
      {{{x, 8}, {d, 1}}, 1, "db", "", 2},
      {{{h, 11}, {x, 8}, {x, 8}, {d, 0}}, -1, "", "h", 5},
      {{{h, 121}, {x, 8}, {d, 330}}, 2, "db", "h", 4},
      {{}, -1, "", "", 0},
  };
  for (const TCase &c : cases) {
    TTabItem tab;
    tab.Path() = c.Path;
    EXPECT_EQ(tab.DBAliasIndexInPath(), c.Index);
    EXPECT_EQ(tab.DBAlias(), QLatin1String(c.Alias));
    EXPECT_EQ(tab.DBHost(), QLatin1String(c.Host));
    EXPECT_EQ(tab.Level(), c.Level);
  }
  TTabItem tab;
  tab.Path() = {{h, 11}, {d, 0}};
  // The setters rewrite the text of the entry found by the same search, here index 1 for the
  // database and index 0 for the host.
  tab.SetDBAlias(QStringLiteral("other"));
  tab.SetDBHost(QStringLiteral("h2"));
  EXPECT_EQ(tab.Path().at(1).Text, QStringLiteral("other"));
  EXPECT_EQ(tab.Path().at(0).Text, QStringLiteral("h2"));
}

TEST(ExplorerTabItem, CollectionsCopyTheirItems) {
  TTabColl source;
  TTabItem *first = source.Add();
  first->SetName(QStringLiteral("one"));
  first->Path() = {{QStringLiteral("db"), 0}};
  source.Add()->SetName(QStringLiteral("two"));
  TTabColl copy;
  copy.Add()->SetName(QStringLiteral("stale"));
  // Assign replaces the old content, so "stale" is gone and the count is 2, not 3.
  copy.Assign(&source);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items(0)->Name(), QStringLiteral("one"));
  // The alias is derived from the path, so this shows that the path was copied along with the
  // name.
  EXPECT_EQ(copy.Items(0)->DBAlias(), QStringLiteral("db"));
  EXPECT_EQ(copy.Items(1)->Index(), 1);
  // Overwrites the second entry, which read "two" until now, with the content of an item from the
  // other collection.
  copy.SetItems(1, first);
  EXPECT_EQ(copy.Items(1)->Name(), QStringLiteral("one"));
}

TEST(ExplorerRecentList, EntriesNameTheObjectAndItsDatabase) {
  // Called on the class, so no explorer window is needed. The object comes first, then a space and
  // the database in square brackets.
  EXPECT_EQ(TfmBaseDBExplorer::RecentEntryText(QStringLiteral("t1"), QStringLiteral("shop")),
            QStringLiteral("t1 [shop]"));
}

} // namespace
