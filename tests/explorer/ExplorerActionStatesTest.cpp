// The explorer's action states and captions over the sandbox schema.

#include "ExplorerTestSupport.h"

#include "appcore/MyClassFactory.h"
#include "frames/BaseDepTreeF.h"
#include "frames/MyDepTreeF.h"
#include "frames/SearchMetaDataF.h"
#include "editorcore/SearchTypes.h"
#include "tests/support/WaitUntil.h"
#include "platform/ui/BarManager.h"
#include "tests/support/MenuPath.h"

#include <QAction>
#include <QApplication>

namespace {

class ExplorerActionStatesTest : public ExplorerSandboxTest {
protected:
  QAction *A(const char *name) { return Explorer()->Action(QLatin1String(name)); }
  void Update() { Explorer()->UpdateActions(); }
  // Whether the menu shows an item's link.
  bool Shows(const char *menu, const char *item) {
    TBarItemLinks *links = Explorer()->PopupMenu(QLatin1String(menu))->ItemLinks();
    for (int i = 0; i < links->Count(); ++i) {
      TBarItem *bar = links->Items(i)->Item();
      if (bar->Name() == QLatin1String(item) ||
          (bar->Action() && bar->Action()->objectName() == QLatin1String(item)))
        return links->Items(i)->Visible() && bar->Visible();
    }
    ADD_FAILURE() << item << " is not in " << menu;
    return false;
  }
  void Select(const QList<TTreeListNode *> &nodes) {
    Tree()->SetMultiSelect(true);
    Tree()->SetFocusedNode(nodes.first());
    for (TTreeListNode *node : nodes)
      Tree()->SelectNode(node, true);
  }
};

TEST_F(ExplorerActionStatesTest, NothingFocusedDisablesTheNodeActionsAndKeepsTheRefreshCaption) {
  ShowAndConnect(Shop());
  Tree()->SetFocusedNode(Folder(Shop(), 1));
  Update();
  EXPECT_EQ(A("aRefresh")->text(), QStringLiteral("Refresh Tables"));
  Tree()->SetFocusedNode(nullptr);
  Update();
  for (const char *name :
       {"aEditObject", "aRenameObject", "aDropObject", "aNewObject", "aDBRegInfo", "aDropDB",
        "aConnectToDb", "aDisconnectFromDB", "aTestConnect", "aUnregisterHost", "aTruncateTable"})
    EXPECT_FALSE(A(name)->isEnabled()) << name;
  EXPECT_EQ(A("aRefresh")->text(), QStringLiteral("Refresh Tables"));
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  Update();
  EXPECT_EQ(A("aRefresh")->text(), QStringLiteral("Refresh Database"));
  EXPECT_TRUE(A("aDropDB")->isEnabled());
  EXPECT_TRUE(A("aDBRegInfo")->isEnabled());
}

TEST_F(ExplorerActionStatesTest, ThreeTablesCaptionTheDropWithTheirNumber) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE third (id INT)").isEmpty());
  ShowAndConnect(Shop());
  Select({Object(Shop(), 1, "customers"), Object(Shop(), 1, "orders"), Object(Shop(), 1, "third")});
  ASSERT_EQ(Tree()->SelectionCount(), 3);
  Update();
  EXPECT_EQ(A("aDropObject")->text(), QStringLiteral("Drop 3 Selected Objects..."));
  EXPECT_TRUE(A("aDropObject")->isEnabled());
  EXPECT_EQ(A("aEditObject")->isEnabled(), Explorer()->IsMultiEditAllowed(Tree()));
  EXPECT_TRUE(A("aTruncateTable")->isEnabled());

  // One table with the confirmation off: its own caption without dots.
  Settings().Environment()->Confirmations()->SetDropObject(false);
  Tree()->ClearSelectionOfNodes();
  Tree()->SetFocusedNode(Object(Shop(), 1, "orders"));
  Update();
  EXPECT_EQ(A("aDropObject")->text(), QStringLiteral("Drop Table 'orders'"));
  EXPECT_EQ(A("aEditObject")->text(), QStringLiteral("Edit Table 'orders'..."));
}

// The popup's commands on a table whose name holds an ampersand show the
// name as it is; the ampersand was taken for the accelerator mark, so
// "Drop Table 'a & b'" read "Drop Table 'a _b'".
TEST_F(ExplorerActionStatesTest, AnAmpersandOfTheNameShowsInTheCommandCaptions) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE `a & b` (id INT)").isEmpty());
  ShowAndConnect(Shop());
  Settings().Environment()->Confirmations()->SetDropObject(false);
  Tree()->SetFocusedNode(Object(Shop(), 1, "a & b"));
  Update();
  const struct {
    const char *Action;
    const char *Shown;
  } cases[] = {{"aEditObject", "Edit Table 'a & b'..."},
               {"aDropObject", "Drop Table 'a & b'"},
               {"aRenameObject", "Rename Table 'a & b'..."}};
  for (const auto &c : cases)
    EXPECT_EQ(tessaly::test::ShownText(A(c.Action)->text()).toStdString(), c.Shown) << c.Action;
}

TEST_F(ExplorerActionStatesTest, AnEqualNodeElsewhereKeepsTheCaptions) {
  TMyDatabase *other = Register(QStringLiteral("other"), Schema->Main.Name(), Server);
  ShowAndConnect(Shop());
  ASSERT_TRUE(Explorer()->OpenDatabase(other, false));
  Folder(other, 1)->SetExpanded(true);
  Process();
  Tree()->SetFocusedNode(Object(Shop(), 1, "orders"));
  Update();
  EXPECT_EQ(A("aDropObject")->text(), QStringLiteral("Drop Table 'orders'..."));
  // Kind, image and caption as before: the captions are not made again.
  Settings().Environment()->Confirmations()->SetDropObject(false);
  Tree()->SetFocusedNode(Object(other, 1, "orders"));
  Update();
  EXPECT_EQ(A("aDropObject")->text(), QStringLiteral("Drop Table 'orders'..."));
  Tree()->SetFocusedNode(Object(other, 1, "customers"));
  Update();
  EXPECT_EQ(A("aDropObject")->text(), QStringLiteral("Drop Table 'customers'"));
}

TEST_F(ExplorerActionStatesTest, ProgramTablesAreNeitherEditedNorRenamed) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE brnfavorites (id INT)").isEmpty());
  ShowAndConnect(Shop());
  Tree()->SetFocusedNode(Object(Shop(), 1, "brnfavorites"));
  Update();
  EXPECT_FALSE(A("aEditObject")->isEnabled());
  EXPECT_FALSE(A("aRenameObject")->isEnabled());
  Tree()->SetFocusedNode(Object(Shop(), 1, "customers"));
  Update();
  EXPECT_TRUE(A("aEditObject")->isEnabled());
  EXPECT_TRUE(A("aRenameObject")->isEnabled());
}

TEST_F(ExplorerActionStatesTest, TheDatabaseMenuOnHostAndDatabaseNodes) {
  Options()->SetShowHosts(true);
  ShowAndConnect(Shop());
  TBarPopupMenu *menu = Explorer()->PopupMenu(QStringLiteral("pmDatabase"));
  TTreeListNode *host = DatabaseNode(Shop())->Parent();
  ASSERT_NE(host, nullptr);
  Tree()->SetFocusedNode(host);
  Explorer()->pmDatabasePopup(menu);
  EXPECT_FALSE(Shows("pmDatabase", "aUnregisterDB"));
  EXPECT_FALSE(Shows("pmDatabase", "aRegisterHost"));
  EXPECT_TRUE(Shows("pmDatabase", "aDisconnectFromDB"));
  EXPECT_EQ(Explorer()->Action(QStringLiteral("aDisconnectFromDB"))->text(),
            QStringLiteral("Disconnect from all databases on this host"));
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  Explorer()->pmDatabasePopup(menu);
  EXPECT_TRUE(Shows("pmDatabase", "aUnregisterDB"));
  EXPECT_TRUE(Explorer()->Action(QStringLiteral("aUnregisterDB"))->isEnabled());
  EXPECT_FALSE(Shows("pmDatabase", "aRegisterHost"));
  EXPECT_EQ(Explorer()->Action(QStringLiteral("aDisconnectFromDB"))->text(),
            QStringLiteral("Disconnect from Database"));
}

TEST_F(ExplorerActionStatesTest, TheOperationsMenuOnFoldersAndObjects) {
  ShowAndConnect(Shop());
  TBarPopupMenu *menu = Explorer()->PopupMenu(QStringLiteral("pmOperations"));
  // A folder: the entries of actions it cannot take are not shown.
  Tree()->SetFocusedNode(Folder(Shop(), 1));
  Explorer()->pmOperationsPopup(menu);
  EXPECT_FALSE(Shows("pmOperations", "aDropObject"));
  EXPECT_FALSE(Shows("pmOperations", "aRenameObject"));
  EXPECT_FALSE(Shows("pmOperations", "bsiScriptToCipboard"));
  // A table with a current database: every entry, the script-to menus too.
  ShellHooks().SetCurrentDatabase(Shop());
  Tree()->SetFocusedNode(Object(Shop(), 1, "orders"));
  Explorer()->pmOperationsPopup(menu);
  for (const char *item : {"aEditObject", "aDropObject", "aRenameObject", "bsiScriptToNewSQLEditor",
                           "bsiScriptToCipboard"})
    EXPECT_TRUE(Shows("pmOperations", item)) << item;
}

} // namespace

// The focused object goes to the dependency tree, the metadata search and
// the to-do list; the tree is offered on connected objects only, in the
// operations menu after Duplicate.
TEST_F(ExplorerActionStatesTest, TheFocusedObjectOpensTheDependencyTree) {
  TBaseClassFactory *previous = ClassFactory();
  TMyClassFactory factory;
  SetClassFactory(&factory);
  RegisterDepTreeWindow();
  struct Restore {
    TBaseClassFactory *Factory;
    ~Restore() { SetClassFactory(Factory); }
  } restore{previous};
  ShowAndConnect(Shop());
  Tree()->SetFocusedNode(Object(Shop(), 1, "orders"));
  Update();
  for (const char *name : {"aDepTree", "aSearchMetadata", "aToDoList"})
    EXPECT_TRUE(A(name)->isEnabled()) << name;
  TBarPopupMenu *menu = Explorer()->PopupMenu(QStringLiteral("pmOperations"));
  Explorer()->pmOperationsPopup(menu);
  EXPECT_TRUE(Shows("pmOperations", "bbDepTree"));
  int duplicate = -1, tree = -1;
  for (int i = 0; i < menu->ItemLinks()->Count(); ++i) {
    const QString name = menu->ItemLinks()->Items(i)->Item()->Name();
    duplicate = name == QLatin1String("bbDuplicate") ? i : duplicate;
    tree = name == QLatin1String("bbDepTree") ? i : tree;
  }
  EXPECT_EQ(tree, duplicate + 1);

  A("aDepTree")->trigger();
  TfmBaseDepTree *window = nullptr;
  for (QWidget *w : QApplication::allWidgets())
    if (auto *found = qobject_cast<TfmBaseDepTree *>(w); found && found->ManagerDatabase() == Shop())
      window = found;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ObjectName(), QStringLiteral("orders"));
  window->StopThread(true);
  window->Free();

  // A disconnected database has no tree to show.
  Explorer()->DisconnectDatabase(Shop());
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  Update();
  EXPECT_FALSE(A("aDepTree")->isEnabled());
}

// Search in Metadata on a table finds the table whatever its name holds:
// a backquote is doubled wherever the name is written in a definition, and
// the name is a name, not a pattern (an underscore is no wild card, a
// bracket no part of a regular expression when that option is on).
TEST_F(ExplorerActionStatesTest, TheMetadataSearchOfATableFindsItWhateverItsNameHolds) {
  TBaseClassFactory *previous = ClassFactory();
  TMyClassFactory factory;
  SetClassFactory(&factory);
  RegisterMetaSearchWindow();
  struct Restore {
    TBaseClassFactory *Factory;
    TSearchInfo Info;
    ~Restore() {
      SetClassFactory(Factory);
      FindSearchInfo() = Info;
    }
  } restore{previous, FindSearchInfo()};
  const struct {
    const char *Name;
    bool RegExpr;
  } cases[] = {{"ta`b", false},  {"it's", false},   {"pct%x", false},
               {"und_x", false}, {"bl ank", false}, {"Grüße", false},
               {"ta`b", true},   {"r(x", true},     {"und.x", true}};
  for (const auto &c : cases) {
    const QString quoted = QString::fromUtf8(c.Name).replace('`', QStringLiteral("``"));
    ASSERT_TRUE(
        Schema->Main.Exec("CREATE TABLE IF NOT EXISTS `" + quoted + "` (id INT)").isEmpty());
  }
  // What an underscore or a dot taken for a wild card would find too.
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE undax (id INT)").isEmpty());
  ShowAndConnect(Shop());
  for (const auto &c : cases) {
    const QString name = QString::fromUtf8(c.Name);
    SCOPED_TRACE(std::string(c.Name) + (c.RegExpr ? " with regular expressions" : ""));
    FindSearchInfo().Set(soRegExpr, c.RegExpr);
    TTreeListNode *node = Object(Shop(), 1, name);
    ASSERT_NE(node, nullptr);
    Tree()->SetFocusedNode(node);
    Update();
    ASSERT_TRUE(A("aSearchMetadata")->isEnabled());
    A("aSearchMetadata")->trigger();
    TfmBaseMetaSearch *window = nullptr;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *found = qobject_cast<TfmBaseMetaSearch *>(w))
        window = found;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(tessaly::test::WaitUntil([window] { return window->ThreadTerminated(); }));
    QStringList tables;
    TTreeListNode *found = nullptr;
    TTreeListNode *results = window->tlResults()->Count() ? window->tlResults()->Items(0) : nullptr;
    for (int i = 0; results && i < results->Count(); ++i)
      if (results->Items(i)->Text() == QLatin1String("Tables"))
        for (int j = 0; j < results->Items(i)->Count(); ++j) {
          tables << results->Items(i)->Items(j)->Text();
          found = results->Items(i)->Items(j);
        }
    EXPECT_EQ(tables.join(QStringLiteral(", ")), name) << window->StatusText().toStdString();
    // The table's own line is listed under it, and the user's option stays.
    if (found) {
      window->ShowResult(found);
      EXPECT_GE(found->Count(), 1);
    }
    EXPECT_EQ(FindSearchInfo().Has(soRegExpr), c.RegExpr);
    window->StopThread(true);
    window->Free();
    Process();
  }
}
