// User tabs of the explorer (their names, their trees kept in step with
// the main tree, closing and storing), the window list, the recent list and
// the quick jump, against the sandbox.

#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "shell/BaseChildF.h"
#include "shell/WindowBarForm.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerTabs.h"
#include "tests/explorer/ExplorerTestSupport.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"

#include <QLineEdit>
#include <QLocale>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// Registry key the explorer under test stores its user tabs in, one subkey per tab named Tab0,
// Tab1 and so on. The tests read and write it directly, so it has to match the path the explorer
// itself uses.
const QString Key = QStringLiteral("\\Software\\Vantix\\ExplorerTest\\Forms\\DBExplorer\\Tabs");

// Reads the tabs back through LoadTabs, so a test sees what was really written and not what the
// explorer holds in memory. The visible count that LoadTabs also returns is dropped here.
QStringList StoredNames() {
  int visible = 0;
  QStringList names;
  for (const TStoredTab &tab : TExplorerTabs::LoadTabs(Key, visible))
    names << tab.Name;
  return names;
}

// Fixture for the tests below. They drive the real explorer form and compare three things with
// each other: the main tree, the trees of the tabs, and the tabs stored under Key. Trees are
// compared by their texts, so a tab passes when it shows the same rows in the same order as its
// branch of the main tree.
class ExplorerUserTabsTest : public ExplorerSandboxTest {
protected:
  // Looks the folder up anew on each call. Tests call it again after a refresh or a reconnect
  // instead of relying on a node pointer they took earlier.
  TTreeListNode *Tables() { return Folder(Shop(), 1); }
  // Lets the explorer name a throwaway tab that is never added to its tab list, so asking for a
  // name neither creates nor stores a tab.
  QString GeneratedName(TTreeListNode *node) {
    TTabItem probe;
    Explorer()->NameNewTab(&probe, node);
    return probe.Name();
  }
  // Item 0 of the tab list is the window list, so user tabs start at index 1 and the total is one
  // too high.
  int UserTabCount() { return Explorer()->Tabs()->Count() - 1; }
};

TEST_F(ExplorerUserTabsTest, GeneratedNamesFollowTheKindOfTheNode) {
  ShowAndConnect(Shop());
  const QLocale locale;
  TTreeListNode *tables = Tables();
  ASSERT_NE(tables, nullptr);
  // The expected texts are built from the server kind's own names, so the test holds whatever
  // words that kind uses. A folder takes the plural name and the alias in brackets.
  EXPECT_EQ(S(GeneratedName(tables)),
            S(ServerKind().GetObjectNames(tables->ImageIndex()) + " [shop]"));
  TTreeListNode *orders = Child(tables, "orders");
  ASSERT_NE(orders, nullptr);
  // An object takes its own caption, the singular kind name in lower case and then the alias.
  EXPECT_EQ(
      S(GeneratedName(orders)),
      S("orders " + locale.toLower(ServerKind().GetObjectName(orders->ImageIndex())) + " [shop]"));
  TTreeListNode *db = DatabaseNode(Shop());
  // A database node gets no bracketed alias, because its caption is the alias already.
  EXPECT_EQ(S(GeneratedName(db)),
            S("shop " + locale.toLower(ServerKind().GetObjectName(db->ImageIndex()))));

  // A user folder among the favorite objects: its caption and the kind's
  // singular name, no database.
  TTreeListNode *favorites = Folder(Shop(), 29);
  ASSERT_NE(favorites, nullptr);
  TTreeListNode *work = favorites->AddChild();
  work->SetText("Work");
  SetNodeImage(work, fvFolder);
  SetNodeObject(work, TExplorerObject::MakeWithInit(Shop(), fvFolder, "Work"));
  // The kind word comes from 29, the kind of the favorites folder the node sits in, and not from
  // the node's own fvFolder.
  EXPECT_EQ(S(GeneratedName(work)), S("Work " + locale.toLower(ServerKind().GetObjectName(29))));

  // A node with no counterpart in the main tree keeps the tab's name.
  TTreeList loose;
  TTreeListNode *stray = loose.Add();
  stray->SetText("stray");
  TTabItem probe;
  // The probe gets a name first, so that a name left alone can be told from one that was cleared.
  probe.SetName("kept");
  Explorer()->NameNewTab(&probe, stray);
  EXPECT_EQ(S(probe.Name()), "kept");
}

TEST_F(ExplorerUserTabsTest, ATabMirrorsItsBranchAndGoesWithIt) {
  ShowAndConnect(Shop());
  TTreeListNode *tables = Tables();
  ASSERT_NE(tables, nullptr);
  // One call creates the tab, fills its tree from the branch, makes that tree the current one and
  // stores the tab. The checks that follow take these effects one by one.
  TTabItem *tablesTab = Explorer()->CreateTabFromNode(tables, "T");
  ASSERT_NE(tablesTab, nullptr);
  EXPECT_EQ(Texts(tablesTab->TreeList()), Texts(Tree(), tables));
  EXPECT_EQ(Explorer()->CurrentTree(), tablesTab->TreeList());
  // The path has one step per level from the database down: step 0 is the database, step 1 the
  // folder.
  ASSERT_EQ(tablesTab->Path().size(), 2);
  EXPECT_EQ(S(tablesTab->Path()[1].Text), ""); // a folder matches by kind
  EXPECT_EQ(StoredNames(), QStringList{"T"});

  // A tab made from a node of another tab is rooted at its main-tree node.
  TTreeListNode *ordersCopy = Child(tablesTab->TreeList()->Root(), "orders");
  ASSERT_NE(ordersCopy, nullptr);
  EXPECT_EQ(Explorer()->TabNodeToMainTreeNode(ordersCopy), Child(tables, "orders"));
  // The node passed in belongs to the first tab's tree. The explorer has to map it back to the
  // main tree, or the new tab would hang on a copy that goes away with the first tab.
  TTabItem *ordersTab = Explorer()->CreateTabFromNode(ordersCopy, "O");
  ASSERT_NE(ordersTab, nullptr);
  TTabItem *dbTab = Explorer()->CreateTabFromNode(DatabaseNode(Shop()), "DB");
  ASSERT_NE(dbTab, nullptr);
  EXPECT_EQ(StoredNames(), (QStringList{"T", "O", "DB"}));

  // A node added to the main tree shows at its place in every tab that
  // shows its parent.
  TTreeListNode *added = tables->InsertChild(1);
  added->SetText("added");
  SetNodeImage(added, tables->Items(0)->ImageIndex());
  SetNodeObject(added, TExplorerObject::MakeWithInit(Shop(), 1, "added"));
  // The main tree was changed by hand, so the explorer has to be told. This call is what carries
  // the node over to the tabs.
  Explorer()->NodeAdded(added);
  EXPECT_EQ(S(tablesTab->TreeList()->Items(1)->Text()), "added");
  // The database tab is rooted at the database, so its top-level rows are the folders. The one
  // wanted is found by its caption.
  TTreeListNode *dbTabTables = nullptr;
  for (int i = 0; i < dbTab->TreeList()->Count(); ++i)
    if (dbTab->TreeList()->Items(i)->Text() == tables->Text())
      dbTabTables = dbTab->TreeList()->Items(i);
  ASSERT_NE(dbTabTables, nullptr);
  EXPECT_EQ(Texts(dbTab->TreeList(), dbTabTables), Texts(Tree(), tables));

  // A table made elsewhere comes into the tabs with the folder's refresh.
  ASSERT_TRUE(ClientQuery(Server, "CREATE TABLE zeta (id INT)", Schema->Main.Name()).isEmpty());
  Explorer()->RefreshObjectTypeNode(1, Shop(), true, false, false, false, true);
  Process();
  // Taken again after the refresh, before the node is used for the comparisons and the deletion.
  tables = Tables();
  EXPECT_TRUE(Texts(Tree(), tables).contains("zeta"));
  EXPECT_EQ(Texts(tablesTab->TreeList()), Texts(Tree(), tables));

  // Deleting the folder closes the tabs rooted at or below it; the tab of
  // the database only loses its copy.
  Explorer()->NodeDeleted(tables, true);
  Process();
  ASSERT_EQ(UserTabCount(), 1);
  // The surviving tab moves up to index 1, right behind the window list.
  EXPECT_EQ(Explorer()->Tabs()->Items(1), dbTab);
  EXPECT_EQ(Texts(dbTab->TreeList()), Texts(Tree(), DatabaseNode(Shop())));
  EXPECT_EQ(StoredNames(), QStringList{"DB"});
  // DB was made last and so was the current tab. Closing the other two must not move the user away
  // from it.
  EXPECT_EQ(Explorer()->CurrentTree(), dbTab->TreeList());
}

TEST_F(ExplorerUserTabsTest, StoredTabsComeBackAndFindTheirRootWhenConnected) {
  // Each entry holds the path, the name and the hidden flag. The first tab points at a folder
  // inside shop, the second at the database far and is hidden.
  QList<TStoredTab> tabs{{{{"shop", 0}, {"", ExplorerFolderImage(1)}}, "Tables of shop", false},
                         {{{"far", 0}}, "Far away", true}};
  // Has to come before the explorer is first used in this test, since stored tabs are read only
  // when it starts.
  TExplorerTabs::SaveTabs(Key, tabs, 4);
  Shop();
  RegisterOffline("far", "127.0.0.1", "1");
  Explorer()->show();
  Explorer()->FillObjectsTree();
  ASSERT_EQ(UserTabCount(), 2);
  TTabItem *tablesTab = Explorer()->Tabs()->Items(1);
  TTabItem *farTab = Explorer()->Tabs()->Items(2);
  EXPECT_EQ(S(tablesTab->Name()), "Tables of shop");
  EXPECT_TRUE(tablesTab->Group()->Visible());
  EXPECT_FALSE(farTab->Group()->Visible());
  // Not connected: the tab shows its database as a disconnected node.
  ASSERT_EQ(tablesTab->TreeList()->Count(), 1);
  EXPECT_EQ(S(tablesTab->TreeList()->Items(0)->Text()), "shop");
  EXPECT_EQ(tablesTab->TreeList()->Items(0)->ImageIndex(), 1);

  ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
  Process();
  // Connecting replaces the disconnected node by the contents of the folder the stored path leads
  // to. The test never touches the tab for that.
  EXPECT_EQ(Texts(tablesTab->TreeList()), Texts(Tree(), Tables()));
  EXPECT_TRUE(Texts(tablesTab->TreeList()).contains("orders"));

  // Only the explorer's start reads the stored tabs.
  Explorer()->aToggleSQLAExecute();
  Explorer()->aToggleSQLAExecute();
  EXPECT_EQ(UserTabCount(), 2);

  // The window list is never stored; the hidden tab stays hidden.
  Explorer()->StoreTabs();
  int visible = 0;
  const QList<TStoredTab> stored = TExplorerTabs::LoadTabs(Key, visible);
  // The 4 given to SaveTabs comes back unchanged, although only two tabs are stored.
  EXPECT_EQ(visible, 4);
  // The explorer holds three tabs here, the window list and two user tabs, and writes two records.
  ASSERT_EQ(stored.size(), 2);
  EXPECT_TRUE(stored[1].Hidden);
  // Activating a tab's group is what makes its tree the current one.
  Explorer()->NavBar()->SetActiveGroup(tablesTab->Group());
  EXPECT_EQ(Explorer()->CurrentTree(), tablesTab->TreeList());
  Process();
  Shoot(Explorer(), "explorer-user-tab");
}

// A tab made from the popup at a table whose name holds a line break, or
// below it, is stored so that the next start reads it back whole; its path
// ran into more lines than images, and the tab was left out. A path
// without one is stored as before, in "PathStr" alone.
TEST_F(ExplorerUserTabsTest, ATabAtANameWithALineBreakComesBack) {
  // The index gives the table something to list below itself, which the second case needs as its
  // node.
  ASSERT_TRUE(Schema->Main
                  .Exec(QStringLiteral("CREATE TABLE `two\nlines` (id INT, "
                                       "KEY ix_id (id))"))
                  .isEmpty());
  // Set before connecting, so the tree is built with the parts of each table below it.
  Options()->SetShowTableSubobjs(true);
  ShowAndConnect(Shop());
  TTreeListNode *table = Child(Tables(), "two\nlines");
  ASSERT_NE(table, nullptr);
  // The table's children are wanted as nodes. It is expanded and the events are processed before
  // Items(0) is taken for the case list.
  table->SetExpanded(true);
  Process();
  ASSERT_GT(table->Count(), 0);
  // A null Node marks the plain case. Its node is looked up inside the loop, and the same null
  // later says that no encoded path is expected in the registry.
  const struct {
    const char *Where;
    TTreeListNode *Node;
  } cases[] = {{"the table", table}, {"its first folder", table->Items(0)}, {"orders", nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Where);
    TTreeListNode *node = c.Node ? c.Node : Child(Tables(), "orders");
    ASSERT_NE(node, nullptr);
    // The tab made in the previous round is still the active group. Switching to the first group
    // leaves it before the main tree is used again.
    Explorer()->NavBar()->SetActiveGroup(Explorer()->Tabs()->Items(0)->Group());
    Tree()->setFocus();
    Tree()->SetFocusedNode(node);
    // The popup is opened by a right click on the row and the item is found by its menu path, so
    // the whole way a user takes is covered and not just CreateTabFromNode.
    QMenu *popup = tessaly::test::RightClick(Tree()->viewport(), Center(node));
    ASSERT_NE(popup, nullptr);
    QString why;
    QAction *item = tessaly::test::FollowMenu(popup, {"Tabs", "New Tab from Here"}, &why);
    ASSERT_NE(item, nullptr) << S(why);
    item->trigger();
    // The action was triggered directly and not by a click in the menu, so the popup is closed by
    // hand.
    tessaly::test::ClosePopups();
    Process();
    // New tabs are appended, so the one just made is last here and last among the stored ones.
    TTabItem *tab = Explorer()->Tabs()->Items(Explorer()->Tabs()->Count() - 1);
    int visible = 0;
    const QList<TStoredTab> stored = TExplorerTabs::LoadTabs(Key, visible);
    ASSERT_EQ(stored.size(), UserTabCount());
    const TStoredTab &back = stored.last();
    EXPECT_EQ(S(back.Name), S(tab->Name()));
    // The sizes are asserted first, because the loop below indexes both paths with the same
    // counter.
    ASSERT_EQ(back.Path.size(), tab->Path().size());
    for (int i = 0; i < back.Path.size(); ++i) {
      EXPECT_EQ(S(back.Path[i].Text), S(tab->Path()[i].Text)) << i;
      EXPECT_EQ(back.Path[i].Image, tab->Path()[i].Image) << i;
    }
    TRegistry reg(KEY_READ);
    // Records count from 0: with three tabs stored, the newest is under Tab2.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("%1\\Tab%2").arg(Key).arg(stored.size() - 1)));
    // The extra value is written only when some step of the path holds a line break. The folder
    // below the table counts too, because the table's name is a step on the way to it.
    EXPECT_EQ(reg.ValueExists(QStringLiteral("PathStrEncoded")), c.Node != nullptr);
  }
}

TEST_F(ExplorerUserTabsTest, ATabOfADatabaseShowsItsFoldersOnceConnected) {
  Shop();
  // The whole cycle runs once without and once with host nodes in the main tree, since these
  // change where the database node sits.
  for (bool hosts : {false, true}) {
    SCOPED_TRACE(hosts ? "with hosts" : "without hosts");
    Options()->SetShowHosts(hosts);
    Explorer()->show();
    Explorer()->FillObjectsTree();
    // The tab is made while the database is still disconnected, so its folders can only come in
    // with the later connection.
    TTabItem *tab = Explorer()->CreateTabFromNode(DatabaseNode(Shop()), "DB");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
    Process();
    EXPECT_EQ(Texts(tab->TreeList()), Texts(Tree(), DatabaseNode(Shop())));
    EXPECT_TRUE(Texts(tab->TreeList()).contains(Tables()->Text()));
    ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));
    Process();
    // With the database closed and its only user tab deleted, the second round starts from the
    // same state as the first.
    Explorer()->Tabs()->Delete(1);
  }
}

TEST_F(ExplorerUserTabsTest, TheLoadNodeNamesTheRegisteredDatabaseOrNone) {
  Shop();
  Explorer();
  // The tab is put together by hand: added, given a path, given a group, and only then has its
  // tree reset. ResetTabTree reads the path, so the path has to be set before it.
  TTabItem *tab = Explorer()->Tabs()->Add();
  // No database is registered under the alias gone, so the load node has nothing to refer to.
  tab->Path() = {{"gone", 0}, {"", ExplorerFolderImage(1)}};
  Explorer()->CreateTabGroup(tab, 0);
  Explorer()->ResetTabTree(tab);
  ASSERT_EQ(tab->TreeList()->Count(), 1);
  TTreeListNode *load = tab->TreeList()->Items(0);
  EXPECT_EQ(S(load->Text()), "Double click here to load objects");
  EXPECT_EQ(load->ImageIndex(), -1);
  ASSERT_NE(NodeObject(load), nullptr);
  EXPECT_EQ(NodeObject(load)->ObjType(), eoPlaceholder);
  // An unknown alias still gives a node with an object of its own. Only the database in that
  // object is null, and code that reads it has to expect that.
  EXPECT_EQ(NodeObject(load)->Database(), nullptr);
  EXPECT_EQ(Explorer()->GetNodeKind(load), enkFolder);
  tab->Path()[0].Text = "shop";
  // Changing the path does nothing to the tree until it is reset. The node is then fetched again
  // and the earlier load pointer is left alone.
  Explorer()->ResetTabTree(tab);
  EXPECT_EQ(NodeObject(tab->TreeList()->Items(0))->Database(), Shop());
}

TEST_F(ExplorerUserTabsTest, TheLoadNodeOfATabReadsInEitherSkin) {
  // A tab whose objects are not loaded yet waits for a double click.
  Shop();
  Explorer()->resize(320, 480);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  TTabItem *tab = Explorer()->Tabs()->Add();
  tab->SetName("Later");
  tab->Path() = {{"shop", 0}, {"", ExplorerFolderImage(1)}};
  Explorer()->CreateTabGroup(tab, 0);
  Explorer()->ResetTabTree(tab);
  Explorer()->NavBar()->SetActiveGroup(tab->Group());
  ASSERT_EQ(tab->TreeList()->Count(), 1);
  TTreeListNode *load = tab->TreeList()->Items(0);
  ASSERT_EQ(S(load->Text()), "Double click here to load objects");
  TExplorerTree *tree = tab->TreeList();
  // Taken once and used for all four rounds, as nothing in the loop rebuilds the tree.
  const QModelIndex index = tree->Model()->IndexOf(load);
  for (const char *skin : {"Dark", "Light"}) {
    // Selected, as the tab opens, and as it shows when the focus is on
    // another row.
    for (const bool selected : {true, false}) {
      SCOPED_TRACE(std::string(skin) + (selected ? " selected" : ""));
      TSkinController::Instance()->SetSkinName(QLatin1String(skin));
      if (selected)
        tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
      else
        tree->selectionModel()->clear();
      Process();
      const QRect row = tree->visualRect(index);
      // An empty rectangle would leave the contrast check without any pixels to measure.
      ASSERT_FALSE(row.isEmpty());
      // The viewport is grabbed and not the whole tree, because visualRect gives the row in
      // viewport coordinates.
      const QImage picture = tree->viewport()->grab().toImage();
      EXPECT_GE(tessaly::test::InkContrast(picture, row), 4.5);
      Shoot(Explorer(), QStringLiteral("explorer-load-tab%1").arg(selected ? "-selected" : ""));
    }
  }
}

TEST_F(ExplorerUserTabsTest, RenamingAndDeletingTheCurrentTabAreStored) {
  ShowAndConnect(Shop());
  TTabItem *tab = Explorer()->CreateTabFromNode(Tables(), "T");
  ASSERT_NE(tab, nullptr);
  QString prompt;
  // Answers the rename dialog: it notes the text offered, types a new name and accepts. An ASSERT
  // in here leaves only the lambda, and the test itself goes on.
  SetDialogRunHook([&prompt](QDialog *dialog) {
    auto *input = qobject_cast<TInputQueryForm *>(dialog);
    ASSERT_NE(input, nullptr);
    prompt = qobject_cast<QLineEdit *>(input->Edit())->text();
    qobject_cast<QLineEdit *>(input->Edit())->setText("Renamed");
    // Queued, so the dialog is closed from its own event loop after the hook has returned, and not
    // while it is still being opened.
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  Explorer()->aRenameTabExecute();
  // Puts the fixture's own dialog handling back, so the hook, which refers to a local of this
  // test, does not stay in use.
  Dialogs.Install();
  // The dialog opens with the tab's present name, ready to be edited.
  EXPECT_EQ(S(prompt), "T");
  EXPECT_EQ(S(tab->Group()->Caption()), "Renamed");
  EXPECT_EQ(StoredNames(), QStringList{"Renamed"});
  Explorer()->aDeleteTabExecute();
  Process();
  EXPECT_EQ(UserTabCount(), 0);
  EXPECT_TRUE(StoredNames().isEmpty());
  // With no user tab left, the main tree becomes the current one again.
  EXPECT_EQ(Explorer()->CurrentTree(), Tree());
}

// An ampersand of a tab's name, typed or taken from a database's alias,
// shows as itself on the tab's caption and its button, and the name is
// stored as it was given.
TEST_F(ExplorerUserTabsTest, AnAmpersandOfATabsNameShowsAsItself) {
  // A second alias for the same schema, so the ampersand reaches the generated tab name by way of
  // the alias.
  TMyDatabase *db = Register(QStringLiteral("R&D"), Schema->Main.Name(), Server);
  ShowAndConnect(db);
  QString answer;
  // Serves both steps of the test. While answer is empty the suggested name is accepted as it
  // stands; once it is set, it replaces the text.
  SetDialogRunHook([&answer](QDialog *dialog) {
    auto *input = qobject_cast<TInputQueryForm *>(dialog);
    ASSERT_NE(input, nullptr);
    if (!answer.isEmpty())
      qobject_cast<QLineEdit *>(input->Edit())->setText(answer);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  // Collects what visible buttons really display. They are picked by the last four characters of
  // the name: "R&D]" for the generated one, "& Co" for the typed one.
  auto shown = [this](const QString &name) {
    QStringList texts;
    for (QAbstractButton *button : Explorer()->findChildren<QAbstractButton *>())
      if (button->isVisibleTo(Explorer()) &&
          tessaly::test::ShownText(button->text()).contains(name.right(4)))
        texts << tessaly::test::ShownText(button->text());
    return texts;
  };
  const QString generated =
      GetServerKind()->GetObjectNames(Folder(db, 1)->ImageIndex()) + QStringLiteral(" [R&D]");
  Tree()->SetFocusedNode(Folder(db, 1));
  Explorer()->Action(QStringLiteral("aNewTab"))->trigger();
  Process();
  ASSERT_EQ(UserTabCount(), 1);
  EXPECT_EQ(S(Explorer()->Tabs()->Items(1)->Name()), S(generated));
  // The name is expected exactly twice, once on the tab's caption and once on its button.
  EXPECT_EQ(shown(generated), QStringList(2, generated));
  // Holds a single and a double ampersand. A double one is shown as one where it is taken for a
  // shortcut escape, so both have to survive.
  answer = QStringLiteral("Tom & Jerry && Co");
  Explorer()->Action(QStringLiteral("aRenameTab"))->trigger();
  Process();
  Shoot(Explorer(), QStringLiteral("explorer-tab-ampersand"));
  EXPECT_EQ(shown(answer), QStringList(2, answer));
  EXPECT_EQ(StoredNames(), QStringList{answer});
  Dialogs.Install();
}

// --- the window list --------------------------------------------------------------------

class TListedWindow : public QWidget, public IWindowBarForm {
public:
  TListedWindow(const QString &caption, TManagerDatabase *db, bool tool = false)
      : FCaption(caption), FDB(db), FTool(tool) {}
  TManagerDatabase *GetManagerDatabase() const override { return FDB; }
  void SetManagerDatabase(TManagerDatabase *db) override { FDB = db; }
  int GetIconIndex() const override { return 2; }
  int GetObjectType() const override { return 1; }
  bool GetCloseWhenDBDisconnect() const override { return false; }
  bool IsModified() const override { return false; }
  QString GetWindowBarButtonCaption() const override { return FCaption; }
  void StillClose() override {}
  bool IsToolForm() const override { return FTool; }
  void SetDefaults() override {}
  // Compares pointers, so a window without a database matches a null database.
  bool IsSameDatabase(TManagerDatabase *db) const override { return db == FDB; }

private:
  QString FCaption;
  TManagerDatabase *FDB;
  bool FTool;
};

TEST_F(ExplorerUserTabsTest, TheWindowListGroupsWindowsByDatabaseInCaptionOrder) {
  TMyDatabase *other = Register("other", Schema->Other.Name(), Server);
  TListedWindow b("b table", Shop()), a("a table", Shop()), c("C view", other),
      z("z editor", nullptr), y("Y editor", nullptr), export2("Export 2", nullptr, true),
      export1("Export 1", nullptr, true), dump("Dump", Shop(), true);
  // Given in mixed order, so the order seen in the tree cannot simply be that of the input.
  QList<QWidget *> windows{&b, &z, &export2, &a, &c, &y, &dump, &export1};
  // The list is captured by reference, so a window removed from it later in the test is gone for
  // the explorer as well, without setting the callback again.
  ExplorerWindowLinks().Windows = [&windows] { return windows; };
  TTabItem *list = Explorer()->Tabs()->Items(0);
  Explorer()->FillWindowList(list);
  TExplorerTree *tree = list->TreeList();
  // The top level has three parts in this order: the background processes, the databases that have
  // windows, and then the windows that belong to no database.
  EXPECT_EQ(Texts(tree),
            (QStringList{"Background Processes", "other", "shop", "Y editor", "z editor"}));
  // Tool windows of no database are background processes; one of a
  // database belongs to its group.
  EXPECT_EQ(Texts(tree, tree->Items(0)), (QStringList{"Export 1", "Export 2"}));
  EXPECT_EQ(Texts(tree, tree->Items(2)), (QStringList{"Dump", "a table", "b table"}));
  EXPECT_EQ(Texts(tree, tree->Items(1)), QStringList{"C view"});
  EXPECT_TRUE(list->Group()->Visible());
  EXPECT_EQ(tree->FocusedNode(), tree->Items(0));

  // A node whose window went is not activated.
  tree->SetFocusedNode(tree->Items(3));
  windows.removeAll(&y);
  Explorer()->ActivateWindowOfNode();
  EXPECT_FALSE(y.isActiveWindow());
}

// --- recent objects and the quick jump ----------------------------------------------------

TEST_F(ExplorerUserTabsTest, RecentEntriesOfDisconnectedDatabasesGoWhenTheMenuOpens) {
  RegisterOffline("far", "127.0.0.1", "1");
  ShowAndConnect(Shop());
  // One entry for each case: far is registered but not connected, shop is connected, and nobody is
  // not registered at all. Only the one of shop outlives the opening of the menu.
  Explorer()->AddRecentItem("far", "t1", 2);
  Explorer()->AddRecentItem("shop", "orders", 2);
  Explorer()->AddRecentItem("nobody", "t2", 2);
  // Drops the entries that cannot be opened, builds the buttons and returns how many are left.
  EXPECT_EQ(Explorer()->bsiRecentPopup(), 1);
  EXPECT_EQ(Explorer()->RecentList(), QStringList{"orders [shop]"});
  TBarItem *button = Explorer()->bmDBExplorer()->ItemByName("bbRecent0");
  ASSERT_NE(button, nullptr);
  QString opened;
  // Takes the place of the table editor and notes the name it is asked for. Returning true tells
  // the explorer that the object was opened.
  ExplorerEntryPoints().ShowTableEditor = [&opened](const QString &name, TManagerDatabase *) {
    opened = name;
    return true;
  };
  button->Click();
  EXPECT_EQ(S(opened), "orders");

  Shop()->Disconnect();
  // Disconnecting alone is not what is checked here: the entry is looked at after the menu has
  // been opened once more.
  EXPECT_EQ(Explorer()->bsiRecentPopup(), 0);
  EXPECT_TRUE(Explorer()->RecentList().isEmpty());
}

// A recent object dropped meanwhile by another session: its entry says so,
// as a double click on its node would, and goes from the list with its
// node; the other entries stay.
TEST_F(ExplorerUserTabsTest, ARecentObjectDroppedElsewhereSaysSoAndLeavesTheList) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE `gone now` (id INT)").isEmpty());
  ShowAndConnect(Shop());
  // The table has to be in the tree before it is dropped, or its absence at the end would prove
  // nothing.
  ASSERT_NE(Object(Shop(), 1, "gone now"), nullptr);
  Explorer()->AddRecentItem("shop", "orders", 2);
  Explorer()->AddRecentItem("shop", "gone now", 2);
  // Dropped by a separate client, so the explorer still shows the node and still offers the entry.
  ASSERT_EQ(ClientQuery(Server, "DROP TABLE `gone now`", Schema->Main.Name()), QStringList());
  // The table editor opens a table the server has, as the program's does.
  QStringList opened;
  ExplorerEntryPoints().ShowTableEditor = [&](const QString &name, TManagerDatabase *) {
    if (ClientQuery(Server, QStringLiteral("SHOW TABLES LIKE '%1'").arg(name), Schema->Main.Name())
            .isEmpty())
      return false;
    opened << name;
    return true;
  };
  auto *recent = qobject_cast<TBarSubItem *>(
      Explorer()->bmDBExplorer()->ItemByName(QStringLiteral("bsiRecent")));
  ASSERT_NE(recent, nullptr);
  // Fills the menu through its own signal, as opening it would, so the connection between the two
  // is tested as well.
  Q_EMIT recent->Menu()->aboutToShow();
  // The newest entry comes first: "gone now" was added after "orders" and so is button 0.
  TBarItem *button = Explorer()->bmDBExplorer()->ItemByName("bbRecent0");
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(S(button->Caption()), "gone now [shop]");
  // Cleared right before the click, so the count below covers only messages the click brings up.
  Dialogs.Shown.clear();
  button->Click();
  Process();
  EXPECT_TRUE(opened.isEmpty()) << S(opened.join(','));
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  // Only the start of the message is compared. The kind is named by 2, the number the entry was
  // added with, while 1 is the folder the table is looked up in.
  EXPECT_TRUE(Dialogs.Shown.first().startsWith(
      QStringLiteral("%1 'gone now' is unavailable in the database.")
          .arg(GetServerKind()->GetObjectName(2))))
      << S(Dialogs.Shown.first());
  EXPECT_EQ(Explorer()->RecentList(), QStringList{"orders [shop]"});
  EXPECT_EQ(Object(Shop(), 1, "gone now"), nullptr);
}

// Brackets in an alias or in an object's name: the entry still names its
// database, is offered and opens its object.
TEST_F(ExplorerUserTabsTest, RecentEntriesKeepTheirDatabaseWhenNamesHoldBrackets) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE `old [2]` (id INT)").isEmpty());
  TMyDatabase *eu = Register(QStringLiteral("Prod [EU]"), Schema->Main.Name(), Server);
  ShowAndConnect(eu);
  QStringList opened;
  ExplorerEntryPoints().ShowTableEditor = [&opened](const QString &name, TManagerDatabase *db) {
    opened << name + QStringLiteral(" in ") + db->Alias();
    return true;
  };
  auto *recent = qobject_cast<TBarSubItem *>(
      Explorer()->bmDBExplorer()->ItemByName(QStringLiteral("bsiRecent")));
  ASSERT_NE(recent, nullptr);
  Explorer()->AddRecentItem("Prod [EU]", "old [2]", 2);
  Explorer()->AddRecentItem("Prod [EU]", "orders", 2);
  Q_EMIT recent->Menu()->aboutToShow();
  // Neither the first nor the last bracket marks where the alias begins. In "old [2] [Prod [EU]]"
  // the first would give "2] [Prod [EU]]" and the last "EU]]".
  EXPECT_EQ(Explorer()->RecentList(), QStringList({"orders [Prod [EU]]", "old [2] [Prod [EU]]"}));
  for (int i = 0; i < 2; ++i) {
    TBarItem *button = Explorer()->bmDBExplorer()->ItemByName(QStringLiteral("bbRecent%1").arg(i));
    ASSERT_NE(button, nullptr) << i;
    button->Click();
  }
  EXPECT_EQ(opened, QStringList({"orders in Prod [EU]", "old [2] in Prod [EU]"}));
}

// An ampersand of an object's name or of an alias shows as itself in the
// Recent and the Quick Jump menus, and the entry opens its object.
TEST_F(ExplorerUserTabsTest, AnAmpersandShowsAsItselfInTheRecentAndQuickJumpMenus) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE `a & b` (id INT)").isEmpty());
  TMyDatabase *rd = Register(QStringLiteral("R&D"), Schema->Main.Name(), Server);
  ShowAndConnect(rd);
  QStringList opened;
  ExplorerEntryPoints().ShowTableEditor = [&opened](const QString &name, TManagerDatabase *db) {
    opened << name + QStringLiteral(" in ") + db->Alias();
    return true;
  };
  // Opens the named submenu by its signal and returns the entries as they are displayed, without
  // the separators.
  auto shown = [this](const char *menu) {
    auto *sub =
        qobject_cast<TBarSubItem *>(Explorer()->bmDBExplorer()->ItemByName(QLatin1String(menu)));
    Q_EMIT sub->Menu()->aboutToShow();
    QStringList texts;
    for (QAction *action : sub->Menu()->actions())
      if (!action->isSeparator())
        texts << tessaly::test::ShownText(action->text());
    return texts;
  };
  Explorer()->AddRecentItem("R&D", "a & b", 2);
  EXPECT_EQ(shown("bsiRecent"), QStringList{"a & b [R&D]"});
  Explorer()->bmDBExplorer()->ItemByName("bbRecent0")->Click();
  EXPECT_EQ(opened, QStringList{"a & b in R&D"});
  // A quick jump entry is the alias followed by the name of the database in brackets, so an
  // ampersand can come in through the alias.
  EXPECT_EQ(shown("bsiDBs"), QStringList{QStringLiteral("R&D - [%1]").arg(Schema->Main.Name())});
}

// Recent is offered once an object is on its list, Quick Jump to Database
// once there is a second database to jump to.
TEST_F(ExplorerUserTabsTest, RecentAndQuickJumpAreOfferedWhenTheyHoldSomething) {
  ShowAndConnect(Shop());
  // The test rests on there being a single database at first. With two, Quick Jump would be
  // enabled from the start.
  ASSERT_EQ(TfmBaseDBExplorer::RegisteredDatabases().size(), 1);
  TBarItem *recent = Explorer()->bmDBExplorer()->ItemByName("bsiRecent");
  TBarItem *jump = Explorer()->bmDBExplorer()->ItemByName("bsiDBs");
  ASSERT_NE(recent, nullptr);
  ASSERT_NE(jump, nullptr);
  Explorer()->UpdateActions();
  EXPECT_FALSE(recent->Enabled());
  EXPECT_FALSE(jump->Enabled());
  Explorer()->AddRecentItem("shop", "orders", 2);
  // A database that is not connected counts as a place to jump to, so registering it is enough.
  RegisterOffline("far", "127.0.0.1", "1");
  Explorer()->UpdateActions();
  EXPECT_TRUE(recent->Enabled());
  EXPECT_TRUE(jump->Enabled());
}

TEST_F(ExplorerUserTabsTest, QuickJumpToAHiddenDisconnectedDatabaseShowsThemAgain) {
  TMyDatabase *far = RegisterOffline("far", "127.0.0.1", "1");
  ShowAndConnect(Shop());
  // Takes the node of far out of the tree while the database stays registered, which is why the
  // menu can still offer it.
  Explorer()->SetDisconnectedInvisible(true);
  EXPECT_EQ(DatabaseNode(far), nullptr);
  Explorer()->bsiDBsPopup();
  const QList<TManagerDatabase *> databases = TfmBaseDBExplorer::RegisteredDatabases();
  // Buttons are numbered by the position in the list of registered databases, not by what the tree
  // shows, so a hidden database keeps its number.
  const int farIndex = int(databases.indexOf(far));
  TBarItem *farButton = Explorer()->bmDBExplorer()->ItemByName(QString("bbDB%1").arg(farIndex));
  TBarItem *shopButton =
      Explorer()->bmDBExplorer()->ItemByName(QString("bbDB%1").arg(databases.indexOf(Shop())));
  ASSERT_NE(farButton, nullptr);
  ASSERT_NE(shopButton, nullptr);
  EXPECT_EQ(S(farButton->Caption()), "far - [far]");
  // The picture tells the two states apart: 99 on the disconnected database, 4 on the connected
  // one.
  EXPECT_EQ(farButton->ImageIndex(), 99);
  EXPECT_EQ(shopButton->ImageIndex(), 4);
  // The jump needs a node to go to. The click therefore switches the hiding off, which brings the
  // node back, and then puts the focus on it.
  farButton->Click();
  EXPECT_FALSE(Explorer()->DisconnectedInvisible());
  ASSERT_NE(DatabaseNode(far), nullptr);
  EXPECT_EQ(Tree()->FocusedNode(), DatabaseNode(far));
}

} // namespace

// An object window of a table, as the table editor is.
class TRecentEditor : public TfmBaseChild {
public:
  int ObjectType() const override { return 1; }
  bool HasStoredSettings() const override { return false; }
};

TEST_F(ExplorerUserTabsTest, AnEditorWindowPutsItsObjectOnTheRecentList) {
  ShowAndConnect(Shop());
  // The test owns the window. AddRecent gets a bare pointer to it.
  std::unique_ptr<TRecentEditor> editor(CreateForm<TRecentEditor>());
  editor->SetObjectName(QStringLiteral("orders"));
  // Without a database there is nothing to open again.
  Explorer()->AddRecent(editor.get());
  EXPECT_TRUE(Explorer()->RecentList().isEmpty());
  editor->SetManagerDatabase(Shop());
  Explorer()->AddRecent(editor.get());
  // Added twice on purpose: the same object must not take up two entries.
  Explorer()->AddRecent(editor.get());
  EXPECT_EQ(Explorer()->RecentList(), QStringList{"orders [shop]"});
  // The entry (with the kind's picture) opens the table again.
  QString opened;
  ExplorerEntryPoints().ShowTableEditor = [&opened](const QString &name, TManagerDatabase *) {
    opened = name;
    return true;
  };
  // The buttons are built when the menu opens, so this has to run before bbRecent0 is looked up.
  ASSERT_EQ(Explorer()->bsiRecentPopup(), 1);
  Explorer()->bmDBExplorer()->ItemByName("bbRecent0")->Click();
  EXPECT_EQ(S(opened), "orders");
}
