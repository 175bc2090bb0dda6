// Building the tree from the registrations, database nodes and their
// folders, single objects added, lazily loaded folders, and the settings
// the explorer keeps.

#include "tests/explorer/ExplorerTestSupport.h"

#include "platform/registry/Registry.h"
#include "platform/ui/Splitter.h"
#include "tests/support/WindowShots.h"

#include <QDir>
#include <QMap>

namespace {

using tessaly::test::MySqlServer;

// These tests use registrations that never connect, so they need no server. The window is created
// by the first call of Explorer() or Tree(), and the tests that check registrations set their
// options and add these first, then call FillObjectsTree to build the nodes.
class ExplorerTreeTest : public ExplorerTest {};

// The hosts occur in the order x, y, x. Two host nodes are therefore expected, with A and C
// together under the first although B was registered between them.
TEST_F(ExplorerTreeTest, HostModeGroupsDatabasesUnderHostsInTheOrderTheyFirstOccur) {
  Options()->SetShowHosts(true);
  RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  RegisterOffline(QStringLiteral("B"), QStringLiteral("y.invalid"));
  RegisterOffline(QStringLiteral("C"), QStringLiteral("x.invalid"));
  Explorer()->FillObjectsTree();
  EXPECT_EQ(Texts(Tree()), QStringList({"x.invalid", "y.invalid"}));
  EXPECT_EQ(Texts(Tree(), Databases("x.invalid")), QStringList({"A", "C"}));
  EXPECT_EQ(Texts(Tree(), Databases("y.invalid")), QStringList({"B"}));
  EXPECT_EQ(Top("x.invalid")->ImageIndex(), 11);
  EXPECT_EQ(Child(Databases("x.invalid"), "A")->ImageIndex(), 1);

  // Back to the flat tree: the same database nodes, in registration order.
  TTreeListNode *c = Child(Databases("x.invalid"), "C");
  Options()->SetShowHosts(false);
  Explorer()->FillObjectsTree();
  EXPECT_EQ(Texts(Tree()), QStringList({"A", "B", "C"}));
  // This compares node addresses, not captions: c was taken while the node still lay under its
  // host, so a rebuild that deleted and recreated it would fail here even with the right text.
  EXPECT_EQ(Top("C"), c);
}

// The tree is built once, the repository is changed behind its back, and a second FillObjectsTree
// has to reconcile the two. Node pointers taken before the change tell a kept node from a new one.
TEST_F(ExplorerTreeTest, ARebuildKeepsBoundNodesDropsRenamedOnesAndFocusesTheLastDatabase) {
  Options()->SetShowHosts(false);
  TMyDatabase *a = RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  TMyDatabase *b = RegisterOffline(QStringLiteral("B"), QStringLiteral("x.invalid"));
  RegisterOffline(QStringLiteral("C"), QStringLiteral("x.invalid"));
  TfmDBExplorer *e = Explorer();
  e->FillObjectsTree();
  TTreeListNode *nodeA = Top("A");
  TTreeListNode *nodeB = Top("B");
  // Moving index 2 to 0 turns A, B, C into C, A, B. With the rename below, the rebuilt tree must
  // read C, A, B2.
  Repository().Databases()->Move(2, 0);
  b->SetAlias(QStringLiteral("B2"));
  Tree()->SetFocusedNode(nullptr);
  e->StoreLastSelectedDB(QStringLiteral("C"));
  e->FillObjectsTree();
  EXPECT_EQ(Texts(Tree()), QStringList({"C", "A", "B2"}));
  EXPECT_EQ(Top("A"), nodeA);
  EXPECT_NE(Top("B2"), nodeB);
  // The renamed registration gets a new node, but that node is bound to the same registration
  // object b.
  EXPECT_EQ(NodeObject(Top("B2"))->Database(), b);
  EXPECT_EQ(Tree()->FocusedNode(), Top("C"));
  EXPECT_EQ(e->GetDBRootNode(Tree(), a), nodeA);
}

TEST_F(ExplorerTreeTest, AForeignNodeAmongDatabasesIsReported) {
  Options()->SetShowHosts(false);
  TMyDatabase *a = RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  Explorer()->FillObjectsTree();
  // The stray node goes in ahead of A's node, so a search from the top meets it before it can find
  // A. Its explorer object belongs to the same database but has type 2, the number that the error
  // text repeats.
  TTreeListNode *stray = Tree()->AddFirst();
  auto eo = std::make_unique<TMyExplorerObject>();
  eo->CreateWithInit(a, 2, QStringLiteral("t"), {}, {}, {}, {}, -1);
  SetNodeObject(stray, std::move(eo));
  try {
    Explorer()->GetDBRootNode(Tree(), a);
    // FAIL leaves the test when nothing was thrown. The exception is caught by hand because its
    // message is checked too, not just its type.
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unknown object type in Node: 2"));
  }
  // The next rebuild puts the tree right again.
  Explorer()->FillObjectsTree();
  EXPECT_EQ(Texts(Tree()), QStringList({"A"}));
}

TEST_F(ExplorerTreeTest, FoldersOfKindsInSchemasNeedTheirSchema) {
  Options()->SetShowHosts(false);
  // Makes IsInNameSpace answer true for image 2, the category of the tables folder. Object type 1
  // then needs a schema name, while type 30 still must not have one.
  ServerKind().SchemaKinds = {2};
  TMyDatabase *db = RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  TfmDBExplorer *e = Explorer();
  e->FillObjectsTree();
  // Three refusals, each returning null: a schema kind without a schema, a kind outside schemas
  // with one, and a schema kind whose schemas folder does not exist yet. The last succeeds further
  // down, once type 41 has created that folder.
  EXPECT_EQ(e->CreateObjectRootNode(Tree(), db, QString(), 1), nullptr);
  EXPECT_EQ(e->CreateObjectRootNode(Tree(), db, QStringLiteral("s1"), 30), nullptr);
  EXPECT_EQ(e->CreateObjectRootNode(Tree(), db, QStringLiteral("s1"), 1),
            nullptr); // no schemas yet
  TTreeListNode *schemas = e->CreateObjectRootNode(Tree(), db, QString(), 41);
  ASSERT_NE(schemas, nullptr);
  EXPECT_EQ(schemas->ImageIndex(), 77);
  // s2 is created before s1 on purpose: the expected order s1, s2 then shows that schema nodes are
  // sorted and not just appended.
  TTreeListNode *tables = e->CreateObjectRootNode(Tree(), db, QStringLiteral("s2"), 1);
  e->CreateObjectRootNode(Tree(), db, QStringLiteral("s1"), 1);
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(Texts(Tree(), schemas), QStringList({"s1", "s2"}));
  EXPECT_EQ(tables->Parent()->ImageIndex(), 63);
  EXPECT_EQ(NodeObject(tables)->NameSpace(), QStringLiteral("s2"));
  EXPECT_EQ(e->GetObjectRootNode(Tree(), db, 1, QStringLiteral("s2")), tables);
  // The lookup needs the schema as well as the type. Without a name it finds nothing, although a
  // tables folder exists under s2.
  EXPECT_EQ(e->GetObjectRootNode(Tree(), db, 1, QString()), nullptr);
  EXPECT_EQ(e->GetNodeKind(tables), enkSchemaCategory);
}

TEST_F(ExplorerTreeTest, ADatabaseWithoutANodeLeavesTheTreeAsItIs) {
  Options()->SetShowHosts(false);
  RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  Explorer()->FillObjectsTree();
  // Registered after the fill, so the repository knows this database and the tree does not.
  // Opening it returns false, closing it returns true, and neither adds a node; AddDatabaseToTree
  // does, and focuses it.
  TMyDatabase *late = RegisterOffline(QStringLiteral("late"), QStringLiteral("x.invalid"));
  EXPECT_FALSE(Explorer()->OpenDatabase(late, true));
  EXPECT_TRUE(Explorer()->CloseDatabase(late));
  EXPECT_EQ(Texts(Tree()), QStringList({"A"}));
  Explorer()->AddDatabaseToTree(late, false);
  EXPECT_EQ(Texts(Tree()), QStringList({"A", "late"}));
  EXPECT_EQ(Tree()->FocusedNode(), Top("late"));
}

TEST_F(ExplorerTreeTest, FoldersOfATableSortInTheFixedOrderBehindTheSchemasFolder) {
  TExplorerTree *tree = Tree();
  TTreeListNode *table = tree->Add();
  // The images are given out of order and each caption repeats its number, so the sorted order can
  // be read from the texts. The result 77, 43, 45, 44, 74 is neither numeric nor alphabetical: it
  // comes from a fixed ranking of the folder pictures.
  const int images[] = {74, 44, 45, 43, 77};
  for (int image : images) {
    TTreeListNode *folder = table->AddChild();
    folder->SetText(QString::number(image));
    SetNodeImage(folder, image);
  }
  tree->SortChildren(table, 0, Qt::AscendingOrder, false);
  EXPECT_EQ(Texts(tree, table), QStringList({"77", "43", "45", "44", "74"}));
}

TEST_F(ExplorerTreeTest, TheSettingsAndTheirPlacement) {
  TfmDBExplorer *e = Explorer();
  // A height of 5 and a text that is no number both end at 150, while 80 is taken as given.
  e->ApplyAssistantHeight(5);
  EXPECT_EQ(e->spBottom()->ControlSize(), 150);
  e->ApplyAssistantHeight(QStringLiteral("bad"));
  EXPECT_EQ(e->spBottom()->ControlSize(), 150);
  e->ApplyAssistantHeight(80);
  EXPECT_EQ(e->spBottom()->ControlSize(), 80);

  const QString key = e->FormsKey() + QStringLiteral("\\DBExplorer");
  // Each call opens the registry anew, so it sees what the latest SaveSettings wrote. A missing
  // key also gives false, which is why the next block checks that the key exists.
  auto placementWritten = [&] {
    TRegistry reg;
    return reg.OpenKeyReadOnly(key) && reg.ValueExists(QStringLiteral("PixelsPerInch"));
  };
  e->StoreLastSelectedDB(QStringLiteral("shop"));
  e->SaveSettings();
  EXPECT_FALSE(placementWritten()); // docked in the main window: no placement of its own
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    // Shows that SaveSettings did write to this key, so the missing placement above is not just a
    // save that never happened.
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("LastSelectedDB")));
  }
  auto floating = std::make_unique<TShellSettings>();
  floating->SetMDIStyle(false);
  SetShellSettings(std::move(floating));
  e->SaveSettings();
  EXPECT_TRUE(placementWritten());
  // TearDown does not reset the shell settings, so without this line the explorer would be freed
  // with the floating settings still in force.
  SetShellSettings(nullptr);
}

// --- databases of the sandbox -------------------------------------------------------------

class ExplorerDatabaseTest : public ExplorerSandboxTest {
protected:
  void SetUp() override {
    ExplorerSandboxTest::SetUp();
    // Must follow the base SetUp, which creates the settings object and switches host mode off.
    Options()->SetShowHosts(true);
  }
  // Adds a new registration on each call, unlike Shop() of the base class, which keeps the first.
  // Call it once per test and hold the result.
  TMyDatabase *RegisterMain(const QString &alias = QStringLiteral("shop")) {
    return Register(alias, Schema->Main.Name(), Server);
  }
  TMyDatabase *RegisterOther(const QString &alias = QStringLiteral("stock")) {
    return Register(alias, Schema->Other.Name(), Server);
  }
  // Connects from the tree as a double click would.
  void Connect(TManagerDatabase *db) {
    // OpenDatabase fails for a database without a node, so the tree has to be filled first. The
    // failed ASSERT below leaves just this helper; the calling test goes on.
    Explorer()->FillObjectsTree();
    ASSERT_TRUE(Explorer()->OpenDatabase(db, false)) << Dialogs.Shown.join('\n').toStdString();
  }
};

TEST_F(ExplorerDatabaseTest, AConnectedDatabaseShowsItsFoldersAndObjects) {
  TMyDatabase *db = RegisterMain();
  Connect(db);
  TTreeListNode *node = DatabaseNode(db);
  ASSERT_NE(node, nullptr);
  // The picture follows the connection: 0 here when connected, 1 for the offline registrations of
  // the host mode test.
  EXPECT_EQ(node->ImageIndex(), 0);
  EXPECT_EQ(Texts(Tree(), node),
            QStringList({"Tables", "Views", "Procedures", "Functions", "UDFs", "Scheduled Events",
                         "Triggers", "Reports", "Favorite Queries", "Favorite Objects",
                         "Local Scripts"}));
  EXPECT_EQ(Texts(Tree(), Folder(db, 1)), QStringList({"customers", "orders"}));
  // v_broken selects from a table that the sample schema has dropped again. It must still be
  // listed, so loading the folder may not depend on a view being usable.
  EXPECT_EQ(Texts(Tree(), Folder(db, 30)), QStringList({"v_broken", "v_orders"}));
  EXPECT_EQ(Texts(Tree(), Folder(db, 39)), QStringList({"tr_orders_bi on orders"}));
  EXPECT_EQ(Folder(db, 1)->ImageIndex(), 36);
  EXPECT_EQ(NodeObject(Folder(db, 1))->ObjType(), eoFolder);
  EXPECT_EQ(Explorer()->GetNodeCategory(Folder(db, 1)), 2);
  EXPECT_TRUE(Explorer()->IsConnected(db));
  EXPECT_EQ(CurrentDatabase(), db);
}

// The name of a shared picture ("fields-folder" for 43-fields-folder.svg),
// empty when the list has none of that number.
QString SharedPictureName(int index) {
  // The dash in the pattern keeps a number from matching longer ones: "4-*" does not find
  // 43-fields-folder.svg.
  const QStringList files = QDir(QStringLiteral(":/images/shared"))
                                .entryList({QString::number(index) + QStringLiteral("-*")});
  // For 43-fields-folder.svg the first section call drops the number and keeps
  // "fields-folder.svg", inner dashes included; the second cuts at the dot and leaves
  // "fields-folder".
  return files.isEmpty() ? QString()
                         : files.first().section(QLatin1Char('-'), 1).section('.', 0, 0);
}

// Each folder of a table's parts shows a folder of its kind, empty or not
// (customers has no foreign keys, orders two).
TEST_F(ExplorerDatabaseTest, EveryFolderOfATableShowsThePictureOfItsKind) {
  Options()->SetShowTableSubobjs(true);
  TMyDatabase *db = RegisterMain();
  Explorer()->show();
  Connect(db);
  const QMap<QString, QString> pictures = {{"Fields", "fields-folder"},
                                           {"Indices", "indices-folder"},
                                           {"Foreign Keys", "foreign-keys-folder"},
                                           {"Triggers", "triggers-folder"}};
  for (const char *table : {"customers", "orders"}) {
    SCOPED_TRACE(table);
    TTreeListNode *node = Child(Folder(db, 1), QLatin1String(table));
    ASSERT_NE(node, nullptr);
    node->SetExpanded(true);
    Process();
    QStringList shown;
    for (int i = 0; i < node->Count(); ++i) {
      TTreeListNode *folder = node->Items(i);
      shown << folder->Text();
      EXPECT_EQ(SharedPictureName(folder->ImageIndex()), pictures.value(folder->Text()))
          << folder->Text().toStdString() << " " << folder->ImageIndex();
    }
    // The loop above checks nothing when a table has no child nodes. This line fails in that case,
    // and it requires the folder for customers too, which has no foreign keys.
    EXPECT_TRUE(shown.contains(QStringLiteral("Foreign Keys"))) << shown.join(',').toStdString();
  }
  Child(Folder(db, 1), QStringLiteral("customers"))->Items(0)->MakeVisible();
  Shoot(Explorer(), QStringLiteral("explorer-table-folders"));
}

TEST_F(ExplorerDatabaseTest, HiddenKindsGetNoFolderAndSharedScriptsNeedVersionControl) {
  TMyDatabase *db = RegisterMain();
  // A comma-separated list of kind codes, set before connecting because the folders are made then.
  // Shared Scripts is not in the list and is absent even when nothing is hidden, as the test of
  // the connected database shows.
  db->setProperty("TreeHiddenObjs", QStringLiteral("28,32"));
  Connect(db);
  const QStringList folders = Texts(Tree(), DatabaseNode(db));
  EXPECT_FALSE(folders.contains("Views"));
  EXPECT_FALSE(folders.contains("Reports"));
  EXPECT_FALSE(folders.contains("Shared Scripts"));
  EXPECT_TRUE(folders.contains("Tables"));
}

TEST_F(ExplorerDatabaseTest, ObjectsAddedElsewhereGoToTheirPlaceOnce) {
  TMyDatabase *db = RegisterMain();
  Connect(db);
  TfmDBExplorer *e = Explorer();
  TTreeListNode *tables = Folder(db, 1);
  // A folder sorted without regard to case keeps that order.
  tables->DeleteChildren();
  // These names exist in the tree alone, not on the server. Their mixed case matters: a
  // case-sensitive order would put Banana before apple, and Apricot would then not belong between
  // the two.
  for (const char *name : {"apple", "Banana", "cherry"})
    e->InsertObjectNode(tables, nullptr, QLatin1String(name), 1, db, QString(), -1, QString());
  e->AddObjectToObjectsTree(QStringLiteral("Apricot"), 1, QStringLiteral("/tmp/Apricot.sql"), -1,
                            QString(), db);
  EXPECT_EQ(Texts(Tree(), tables), QStringList({"apple", "Apricot", "Banana", "cherry"}));
  // A node made for a file carries its explorer object with the file.
  TExplorerObject *made = NodeObject(Child(tables, "Apricot"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->FileName(), QStringLiteral("/tmp/Apricot.sql"));
  EXPECT_EQ(made->Name(), QStringLiteral("Apricot"));
  EXPECT_EQ(made->Database(), db);
  // Present already: nothing is added.
  e->AddObjectToObjectsTree(QStringLiteral("Banana"), 1, QString(), -1, QString(), db);
  EXPECT_EQ(tables->Count(), 4);
  // Removing finds the node by its display name.
  e->RemoveObjectFromObjectsTree(QStringLiteral("Banana"), 2, db);
  EXPECT_EQ(Texts(Tree(), tables), QStringList({"apple", "Apricot", "cherry"}));
}

TEST_F(ExplorerDatabaseTest, WithoutRefreshOnConnectFoldersLoadWhenExpanded) {
  TMyDatabase *db = RegisterMain();
  db->setProperty("RefreshOnConnect", false);
  Connect(db);
  TTreeListNode *tables = Folder(db, 1);
  ASSERT_NE(tables, nullptr);
  // The folder claims children while it holds none, which is what lets it be expanded at all;
  // expanding it then loads the objects.
  EXPECT_TRUE(tables->HasChildren());
  EXPECT_EQ(tables->Count(), 0);
  tables->SetExpanded(true);
  EXPECT_EQ(Texts(Tree(), tables), QStringList({"customers", "orders"}));
  EXPECT_TRUE(tables->Expanded());

  // A database whose connection went away does not load its folders.
  TTreeListNode *views = Folder(db, 30);
  // Disconnects the registration directly, not through CloseDatabase, so the folder nodes stay in
  // the tree. The views folder has not been loaded yet, so expanding it would need the connection.
  db->Disconnect();
  views->SetExpanded(false);
  views->SetExpanded(true);
  EXPECT_FALSE(views->Expanded());
  // The refused expansion leaves the folder marked as having children, so it does not pass for an
  // empty one.
  EXPECT_TRUE(views->HasChildren());
  EXPECT_EQ(views->Count(), 0);
}

TEST_F(ExplorerDatabaseTest, HidingDisconnectedDatabasesFreesAHostWithNothingElse) {
  Options()->SetShowHosts(true);
  TMyDatabase *db = RegisterMain();
  RegisterOffline(QStringLiteral("far"), QStringLiteral("far.invalid"));
  Connect(db);
  // The sandbox address differs between machines, so the expected caption is taken from the
  // registration.
  const QString sandboxHost = GetDatabaseHostDisplayName(db);
  EXPECT_EQ(Texts(Tree()), QStringList({sandboxHost, "far.invalid"}));
  Explorer()->SetDisconnectedInvisible(true);
  // far.invalid was never connected. Hiding its database leaves the host with nothing to show, so
  // the host goes too, and both return when the setting is switched off.
  EXPECT_EQ(Texts(Tree()), QStringList({sandboxHost}));
  EXPECT_EQ(Texts(Tree(), Databases(sandboxHost)), QStringList({"shop"}));
  Explorer()->SetDisconnectedInvisible(false);
  EXPECT_EQ(Texts(Tree()), QStringList({sandboxHost, "far.invalid"}));
}

TEST_F(ExplorerDatabaseTest, ARebuildMovesConnectedSubtrees) {
  TMyDatabase *db = RegisterMain();
  RegisterOffline(QStringLiteral("far"), QStringLiteral("far.invalid"));
  Connect(db);
  TTreeListNode *node = DatabaseNode(db);
  TTreeListNode *tables = Folder(db, 1);
  const int folders = node->Count();
  Options()->SetShowHosts(true);
  Explorer()->FillObjectsTree();
  // The same node, folder count and tables folder as before: the rebuild carries the loaded
  // subtree over as it is, so pointers held to these nodes stay valid.
  EXPECT_EQ(DatabaseNode(db), node);
  EXPECT_EQ(node->Parent(), Databases(GetDatabaseHostDisplayName(db)));
  EXPECT_EQ(node->Count(), folders);
  EXPECT_EQ(Folder(db, 1), tables);
  EXPECT_EQ(Tree()->FocusedNode(), node);
}

} // namespace
