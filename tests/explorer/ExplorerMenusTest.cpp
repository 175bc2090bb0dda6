// The explorer's Create button and drop-down, its popup menus as they open,
// the hand-overs to the tools (recorded while those tools are not built in)
// and the MySQL commands, over the sandbox schema.

#include "ExplorerTestSupport.h"

#include "metadata/ServObjMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/WindowMessages.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerScripts.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// Converts text for failure messages, because the gtest macros stream into a std::ostream and that
// takes a std::string directly.
std::string S(const QString &s) {
  return s.toStdString();
}

// The explorer that counts its window-list rebuilds.
class TCountingExplorer : public TfmDBExplorer {
public:
  using TfmDBExplorer::TfmDBExplorer;
  // The count goes up before the base method runs, and the base method still fills the list, so
  // counting changes nothing the other tests can observe.
  void FillWindowList(TTabItem *tab) override {
    ++Fills;
    TfmDBExplorer::FillWindowList(tab);
  }
  // Tests set this back to zero right before the step they measure, since connecting or showing
  // the explorer may have filled the list already.
  int Fills = 0;
};

class ExplorerMenusTest : public ExplorerSandboxTest {
protected:
  // Every test of this fixture runs on the counting explorer. TheWindowListIsRebuiltOnlyWhileShown
  // casts Explorer() to that type without a check, so this must keep creating it.
  TfmDBExplorer *MakeExplorer() override { return CreateForm<TCountingExplorer>(); }
  QAction *A(const char *name) { return Explorer()->Action(QLatin1String(name)); }
  TBarItem *Item(const char *name) {
    return Explorer()->bmDBExplorer()->ItemByName(QLatin1String(name));
  }
  TBarPopupMenu *Menu(const char *name) { return Explorer()->PopupMenu(QLatin1String(name)); }
  // Whether the menu shows the link of an item (by its name or its action's).
  bool Shows(const char *menu, const char *name) {
    TBarItemLinks *links = Menu(menu)->ItemLinks();
    for (int i = 0; i < links->Count(); ++i) {
      TBarItem *item = links->Items(i)->Item();
      // Both names are compared because the tests ask for some entries by the item, such as
      // bbGrants, and for others by the action, such as aRefresh or aServerProperties. The first
      // link that matches decides, and it counts as shown only when the link and its item are both
      // visible.
      if (item->Name() == QLatin1String(name) ||
          (item->Action() && item->Action()->objectName() == QLatin1String(name)))
        return links->Items(i)->Visible() && item->Visible();
    }
    // An entry that is absent altogether is a failure of its own, not just false. Without this an
    // EXPECT_FALSE on a misspelled or removed name would pass unnoticed.
    ADD_FAILURE() << name << " is not in " << menu;
    return false;
  }
  // Moves the focus in the main tree only; tests on another tree set focus and refresh by
  // themselves. The old selection is dropped first, so that commands see one node, and the actions
  // are updated at once, so that assertions may follow without running the event loop. Null is
  // accepted and stands for no focused node.
  void Focus(TTreeListNode *node) {
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(node);
    Explorer()->UpdateActions();
  }
  // The databases whose windows the window manager was asked to close.
  void RecordClosedWindows() {
    // The hook stands in for the window manager: it notes the alias and answers true without
    // closing anything. It captures the fixture, so it may be called only while the test object
    // lives.
    ExplorerWindowLinks().CloseAllDBForms = [this](TManagerDatabase *db, bool) {
      Closed << db->Alias();
      return true;
    };
  }
  QStringList Closed;
  // Returns the calls recorded since the last take and empties the list, so that each comparison
  // with a whole list proves that one step made exactly those calls.
  QStringList TakeCalls() {
    QStringList calls = Calls;
    Calls.clear();
    return calls;
  }
};

// The tools of the hand-overs, each recording its call as "entry: arguments".
void RecordTools(QStringList &calls) {
  // The entry points are changed through a reference, so the explorer sees the recorders at its
  // next look. Installing them also changes the state of the actions, which
  // AHandOverStaysDisabledUntilItsToolIsBuiltIn relies on. The recorders hold the list by
  // reference, so it has to outlive them.
  TExplorerEntryPoints &e = ExplorerEntryPoints();
  // A hand-over without a database is written as "-" and not dereferenced, so that it shows up as
  // a readable difference in the comparison.
  auto name = [](TManagerDatabase *db) { return db ? db->Alias() : QStringLiteral("-"); };
  e.ShowExportWizard = [&calls, name](TManagerDatabase *db, const QString &object,
                                      const QString &) {
    calls << "ShowExportWizard: " + name(db) + " " + object;
  };
  e.ShowExportAsSQLWizard = [&calls, name](TManagerDatabase *db, const QString &table) {
    calls << "ShowExportAsSQLWizard: " + name(db) + " " + table;
  };
  e.ShowImportWizard = [&calls, name](TManagerDatabase *db, const QString &object) {
    calls << "ShowImportWizard: " + name(db) + " " + object;
  };
  e.ShowDuplicateWizard = [&calls, name](TManagerDatabase *db, int type, const QString &object) {
    // The type comes before the object here, giving "shop 1 orders" for type 1, while the grant
    // manager's record puts it last.
    calls << QStringLiteral("ShowDuplicateWizard: %1 %2 %3").arg(name(db)).arg(type).arg(object);
  };
  e.ShowHTMLReportWizard = [&calls, name](TManagerDatabase *db) {
    calls << "ShowHTMLReportWizard: " + name(db);
  };
  e.ShowProcedureGenerator = [&calls, name](TManagerDatabase *db, const QString &table) {
    calls << "ShowProcedureGenerator: " + name(db) + " " + table;
  };
  e.ShowViewGenerator = [&calls, name](TManagerDatabase *db, const QString &table) {
    calls << "ShowViewGenerator: " + name(db) + " " + table;
  };
  e.ShowGrantManager = [&calls, name](TManagerDatabase *db, const QString &object, int type) {
    // The two-argument arg fills %1 and %2 in one pass, so a percent sign inside an alias or
    // object name is not taken for a placeholder; the next arg then fills %3. Type 1 gives "shop
    // orders 1".
    calls << QStringLiteral("ShowGrantManager: %1 %2 %3").arg(name(db), object).arg(type);
  };
  e.ShowLoadDataWindow = [&calls, name](TManagerDatabase *db, const QString &table) {
    calls << "ShowLoadDataWindow: " + name(db) + " " + table;
  };
  e.ShowSaveDataWizard = [&calls, name](TManagerDatabase *db, const QString &table) {
    calls << "ShowSaveDataWizard: " + name(db) + " " + table;
  };
  e.ShowServerProperties = [&calls, name](TManagerDatabase *db) {
    calls << "ShowServerProperties: " + name(db);
  };
  // This entry point takes the table before the database, yet the record keeps the alias first, so
  // that the expected texts read alike for all tools.
  e.ShowTableProperties = [&calls, name](const QString &table, TManagerDatabase *db) {
    calls << "ShowTableProperties: " + name(db) + " " + table;
  };
  // The string passed by reference is left untouched and the answer is false, so the recorder
  // hands nothing back to the caller.
  e.ShowDatabaseProperties = [&calls, name](TManagerDatabase *db, QString &) {
    calls << "ShowDatabaseProperties: " + name(db);
    return false;
  };
  e.ShowExportPHPPageWizard = [&calls, name](const QString &sql, const QString &,
                                             TManagerDatabase *db) {
    calls << "ShowExportPHPPageWizard: " + name(db) + " " + sql;
  };
  e.CreateObjectFromTable = [&calls, name](TManagerDatabase *db, const QString &table, int type,
                                           TSqlGenerateType kind) {
    // The statement kind is an enumeration and is recorded as its number, for example "shop orders
    // 8 4" for type 8 and kind 4.
    calls << QStringLiteral("CreateObjectFromTable: %1 %2 %3 %4")
                 .arg(name(db), table)
                 .arg(type)
                 .arg(int(kind));
  };
}

// --- the Create button and its drop-down ---------------------------------------------------

TEST_F(ExplorerMenusTest, TheDropDownFollowsTheConnectionAndTheServer) {
  Shop();
  // The sandbox host, as the explorer's host folders make it; the list is the process's.
  struct TListedHost {
    // The list gets its databases before the host is looked up in it. GetByName is called for its
    // effect on the list, so its result is dropped.
    TListedHost(TManagerDatabases *databases, const QString &host, int port) {
      HostList().SetAllDatabases(databases);
      HostList().GetByName(host, QString::number(port), databases, dbctDirect);
    }
    // A failed ASSERT returns from the test at once, so the shared list is emptied in a
    // destructor, which runs on that path too. Otherwise later tests in the process would find
    // this host.
    ~TListedHost() {
      HostList().Clear();
      HostList().SetAllDatabases(nullptr);
    }
  } listed(Repository().Databases(), Server.Host, Server.Port);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  // Disconnected: the server's kinds are offered, none of them usable.
  ShellHooks().SetCurrentDatabase(Shop());
  Focus(DatabaseNode(Shop()));
  // The handler is called directly: it settles visibility and enabling without a menu on the
  // screen.
  Explorer()->pmCreatePopup();
  for (const char *name : {"bbCreateTrigger", "bbCreateView", "bbCreateProcedure",
                           "bbCreateFunction", "bbCreateEvent", "bbCreateTable", "bbCreateUDF"}) {
    EXPECT_TRUE(Shows("pmCreate", name)) << name;
    // Shown and enabled are checked apart, because here an entry has to be visible and still
    // unusable.
    EXPECT_FALSE(Item(name)->Enabled()) << name;
  }
  // Host-level kinds without their editors, shared scripts without version control.
  for (const char *name :
       {"bbCreateFedServer", "bbCreateLFG", "bbCreateTablespace", "bbCreateSharedScript"})
    EXPECT_FALSE(Shows("pmCreate", name)) << name;

  ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false)) << S(Dialogs.Shown.join('|'));
  Process();
  // Empty functions are enough, since only the presence of an editor matters and none is opened.
  // With all three installed the federated server appears in the menu, while log file groups and
  // tablespaces stay hidden for the server's sake.
  ExplorerEntryPoints().NewLogFileGroupEditor = [](QObject *) {};
  ExplorerEntryPoints().NewTablespaceEditor = [](QObject *) {};
  ExplorerEntryPoints().NewFederatedServerEditor = [](QObject *) {};
  Focus(Folder(Shop(), 1));
  Explorer()->pmCreatePopup();
  for (const char *name :
       {"bbCreateTrigger", "bbCreateView", "bbCreateProcedure", "bbCreateFunction", "bbCreateEvent",
        "bbCreateTable", "bbCreateUDF", "bbCreateReport", "bbCreateFavoriteQuery"}) {
    EXPECT_TRUE(Shows("pmCreate", name)) << name;
    EXPECT_TRUE(Item(name)->Enabled()) << name;
  }
  // The sandbox is no cluster server: no log file groups, no tablespaces.
  EXPECT_FALSE(Shows("pmCreate", "bbCreateLFG"));
  EXPECT_FALSE(Shows("pmCreate", "bbCreateTablespace"));
  EXPECT_FALSE(Shows("pmCreate", "bbCreateSharedScript"));

  // The drop-down as it opens from the button.
  QMenu *menu = Menu("pmCreate")->Menu();
  // popup returns at once, unlike exec, which would block until the menu closes and leave no
  // chance to inspect it while it is open.
  menu->popup(Explorer()->mapToGlobal(QPoint(40, 30)));
  Process();
  ASSERT_TRUE(menu->isVisible());
  EXPECT_TRUE(ClippedTexts(menu).isEmpty());
  // Separators are left out so that the first and last elements are real entries.
  QStringList entries;
  for (QAction *action : menu->actions())
    if (!action->isSeparator())
      entries << action->text();
  EXPECT_EQ(entries.first(), QStringLiteral("Table"));
  EXPECT_EQ(entries.last(), QStringLiteral("Database"));
  EXPECT_TRUE(entries.contains(QStringLiteral("Federated Server"))) << S(entries.join('|'));
  Shoot(menu, QStringLiteral("explorer-create-menu"));
  menu->hide();
}

TEST_F(ExplorerMenusTest, TheCreateButtonCreatesWhatTheFocusedNodeStandsFor) {
  // Set before connecting, so that the tree is built with the level below tables that holds the
  // Fields node looked up further down.
  Options()->SetShowTableSubobjs(true);
  ShowAndConnect(Shop());
  ExplorerEntryPoints().NewTableEditor = [this](TManagerDatabase *db, bool) {
    Calls << "table in " + db->Alias();
  };
  // The dialog is answered with false, so no column is added and the nodes held by the cases below
  // stay as they are.
  ExplorerEntryPoints().ShowColumnDialog = [this](const QString &table, const QString &,
                                                  TManagerDatabase *, int) {
    Calls << "column of " + table;
    return false;
  };
  TBarItem *create = Item("bbCreateObject");
  ASSERT_NE(create, nullptr);

  struct TCase {
    // A function and not a pointer, so that the folder and the database node are looked up when
    // their turn comes, after the earlier clicks. The orders and columns nodes were found
    // beforehand and are reused.
    std::function<TTreeListNode *()> Node;
    int Kind;
    const char *Call;
  };
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  ASSERT_NE(orders, nullptr);
  orders->SetExpanded(true);
  // Children are looked up right after each expansion, so the pending events have to run first.
  Process();
  TTreeListNode *columns = Child(orders, "Fields");
  ASSERT_NE(columns, nullptr) << S(Texts(Tree(), orders).join(','));
  columns->SetExpanded(true);
  Process();
  ASSERT_GT(columns->Count(), 0);
  // A folder and a node inside it stand for the same thing: the table folder and orders both give
  // kind 2, the Fields node and its first column both give kind 4. The database node gives 0.
  const TCase cases[] = {
      {[&] { return Folder(Shop(), 1); }, 2, "table in shop"},
      {[&] { return orders; }, 2, "table in shop"},
      {[&] { return columns; }, 4, "column of orders"},
      {[&] { return columns->Items(0); }, 4, "column of orders"},
      {[&] { return DatabaseNode(Shop()); }, 0, "ShowCreateDatabaseDialog: "},
  };
  for (const TCase &c : cases) {
    Focus(c.Node());
    EXPECT_EQ(Explorer()->CreateButtonKind(), c.Kind) << c.Call;
    EXPECT_TRUE(create->Enabled()) << c.Call;
    create->Click();
    const QStringList calls = TakeCalls();
    // Guards the first() below, which must not be called on an empty list.
    ASSERT_FALSE(calls.isEmpty()) << c.Call;
    // Only the start of the first call is compared, because the database case leaves out what
    // follows the colon.
    EXPECT_TRUE(calls.first().startsWith(QLatin1String(c.Call))) << S(calls.join('|'));
  }
}

TEST_F(ExplorerMenusTest, AFavoriteQueryFromTheDropDownGoesToTheCurrentDatabase) {
  // A second database on the same server with a schema of its own, so that only the choice of
  // database can tell where the favorite goes.
  TMyDatabase *other = Register(QStringLiteral("other"), Schema->Other.Name(), Server);
  ShowAndConnect(Shop());
  ASSERT_TRUE(Explorer()->OpenDatabase(other, false));
  Process();
  Focus(Folder(other, 1));
  // Focusing made the other database current; the current one is chosen apart.
  ShellHooks().SetCurrentDatabase(Shop());
  // Counts are taken before the click and compared as differences, so the test does not depend on
  // how many favorites the folders hold at the start.
  const int before = Folder(Shop(), 111)->Count();
  const int otherBefore = Folder(other, 111)->Count();
  Item("bbCreateFavoriteQuery")->Click(); // the favorite editor is answered with OK
  Process();
  // The folders are looked up again and not kept from before, as adding a favorite may renew their
  // nodes. The focus is still on the other database, so a favorite that followed it would land
  // there and fail both checks.
  EXPECT_EQ(Folder(Shop(), 111)->Count(), before + 1) << S(Dialogs.Shown.join('|'));
  EXPECT_EQ(Folder(other, 111)->Count(), otherBefore);
}

// --- state rules ---------------------------------------------------------------------------

TEST_F(ExplorerMenusTest, TheDeleteKeyMovesBetweenRemoveObjectAndDeleteFavorite) {
  ShowAndConnect(Shop());
  // The user's key of Remove Object.
  ShellSettings()->SetGlobalShortCut(QStringLiteral("aDeleteObject"), QKeySequence(Qt::Key_Delete));
  // The key is stored under the action's name and reaches the actions only through this call, so
  // the order of the two steps matters.
  Explorer()->LoadShortCuts();
  // The key belongs to one action at a time. Qt treats a shortcut shared by two enabled actions in
  // one context as ambiguous and triggers neither. Both directions are tested, so the key also has
  // to come back to Remove Object.
  Focus(Folder(Shop(), 111));
  EXPECT_EQ(A("aDeleteFavorite")->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_TRUE(A("aDeleteObject")->shortcut().isEmpty());
  Focus(Folder(Shop(), 1));
  EXPECT_TRUE(A("aDeleteFavorite")->shortcut().isEmpty());
  EXPECT_EQ(A("aDeleteObject")->shortcut(), QKeySequence(Qt::Key_Delete));
}

TEST_F(ExplorerMenusTest, DataCommandsByKindAndTheRenameOfDatabases) {
  ShowAndConnect(Shop());
  RecordTools(Calls);
  // The cases below look up their view and procedure while the array is being built, so these
  // folders must be filled before that.
  for (int folder : {30, 8}) {
    Folder(Shop(), folder)->SetExpanded(true);
    Process();
  }
  struct TCase {
    TTreeListNode *Node;
    bool Export, Load, Truncate;
  };
  // Export stands for saving too. A table allows everything, a view can only be read from, so
  // export and save are on and load and truncate are off, and a procedure or a folder has no data
  // to move.
  const TCase cases[] = {{Object(Shop(), 1, "orders"), true, true, true},
                         {Object(Shop(), 30, "v_orders"), true, false, false},
                         {Object(Shop(), 8, "p_count"), false, false, false},
                         {Folder(Shop(), 1), false, false, false}};
  for (const TCase &c : cases) {
    // Checked before use, because a lookup in the array above yields null when the object is
    // missing from the tree.
    ASSERT_NE(c.Node, nullptr);
    Focus(c.Node);
    EXPECT_EQ(A("aExportData")->isEnabled(), c.Export) << S(c.Node->Text());
    EXPECT_EQ(A("aSaveData")->isEnabled(), c.Export) << S(c.Node->Text());
    EXPECT_EQ(A("aLoadData")->isEnabled(), c.Load) << S(c.Node->Text());
    EXPECT_EQ(A("aTruncateTable")->isEnabled(), c.Truncate) << S(c.Node->Text());
    // Builds the submenu for the node just focused, so it has to follow Focus and come before the
    // entries are read.
    Explorer()->bbDataManipulationsPopup();
    auto *data = qobject_cast<TBarSubItem *>(Item("bbDataManipulations"));
    QStringList shown;
    for (QAction *action : data->Menu()->actions())
      if (!action->isSeparator())
        shown << action->text();
    // A command that does not apply is left out of the submenu altogether and not merely greyed,
    // so presence here must agree with the enabled state tested above.
    EXPECT_EQ(shown.contains("Load Data..."), c.Load) << S(shown.join('|'));
    EXPECT_EQ(shown.contains("Truncate Table"), c.Truncate) << S(shown.join('|'));
  }
  // The sandbox cannot rename databases: hidden while connected; a
  // disconnected database shows the entry, disabled.
  Focus(DatabaseNode(Shop()));
  EXPECT_FALSE(A("aRenameObject")->isVisible());
  TMyDatabase *off = RegisterOffline(QStringLiteral("offline"), QStringLiteral("192.0.2.1"));
  // The tree is filled again to give the new database a node. The nodes held in the cases are not
  // used after this point, since refilling may replace them.
  Explorer()->FillObjectsTree();
  Focus(DatabaseNode(off));
  EXPECT_TRUE(A("aRenameObject")->isVisible());
  EXPECT_FALSE(A("aRenameObject")->isEnabled());
  EXPECT_FALSE(A("aRegisterHost")->isVisible());
}

// --- the menus as they open -----------------------------------------------------------------

TEST_F(ExplorerMenusTest, TheOperationsMenuOfTablesViewsAndFavoriteObjects) {
  ShowAndConnect(Shop());
  RecordTools(Calls);
  ShellHooks().SetCurrentDatabase(Shop());
  TBarPopupMenu *menu = Menu("pmOperations");
  Focus(Object(Shop(), 1, "orders"));
  Explorer()->pmOperationsPopup(menu);
  for (const char *name : {"bbDuplicate", "bbObjProps", "bbGrants", "bbDataManipulations",
                           "bsiCreateFromTable", "bbSearchMetadata"})
    EXPECT_TRUE(Shows("pmOperations", name)) << name;
  EXPECT_FALSE(Shows("pmOperations", "bbDeleteFolder"));
  // The object's own search in metadata is its entry's command.
  ASSERT_NE(Item("bbSearchMetadata"), nullptr);
  ASSERT_NE(Item("bbSearchMetadata")->Action(), nullptr);
  EXPECT_EQ(Item("bbSearchMetadata")->Action()->objectName(), QStringLiteral("aSearchMetadata"));
  EXPECT_TRUE(Item("bbSearchMetadata")->Action()->isEnabled());
  auto *fromTable = qobject_cast<TBarSubItem *>(Item("bsiCreateFromTable"));
  // Rebuilt at every opening, always in one order.
  Explorer()->pmOperationsPopup(menu);
  // The handler has now run twice for the same table. Entries appended without clearing would give
  // six here in place of three.
  QStringList entries;
  for (int i = 0; i < fromTable->ItemLinks()->Count(); ++i)
    entries << fromTable->ItemLinks()->Items(i)->Item()->Caption();
  // The parentheses around the list are needed: the preprocessor does not treat braces as
  // grouping, so the commas would otherwise split the macro's arguments.
  EXPECT_EQ(entries, (QStringList{"Procedure", "View", "Function"}));

  Folder(Shop(), 30)->SetExpanded(true);
  Process();
  ASSERT_NE(Object(Shop(), 30, "v_orders"), nullptr);
  Focus(Object(Shop(), 30, "v_orders"));
  // The same menu object serves one node after another, so every opening has to hide what the last
  // one showed. The two entries refused here were visible for the table.
  Explorer()->pmOperationsPopup(menu);
  EXPECT_FALSE(Shows("pmOperations", "bsiCreateFromTable"));
  EXPECT_FALSE(Shows("pmOperations", "bbObjProps"));

  Focus(Folder(Shop(), 1));
  Explorer()->pmOperationsPopup(menu);
  EXPECT_FALSE(Shows("pmOperations", "bbSearchMetadata"));

  Focus(Folder(Shop(), 29));
  Explorer()->pmOperationsPopup(menu);
  EXPECT_TRUE(Shows("pmOperations", "bbDeleteFolder"));
  // Found by its action's name; the link exists in this menu but is hidden for this folder.
  EXPECT_FALSE(Shows("pmOperations", "aRefresh"));
}

TEST_F(ExplorerMenusTest, TheToolsSubMenuHoldsTheMainWindowsToolsAndShowCommands) {
  // Set before connecting, so that the tree has host nodes. The server half of this test reaches
  // one by going two parents up from the database.
  Options()->SetShowHosts(true);
  ShowAndConnect(Shop());
  RecordTools(Calls);
  // Without a main window there are no tools to offer.
  Focus(DatabaseNode(Shop()));
  Explorer()->pmDatabasePopup(Menu("pmDatabase"));
  EXPECT_FALSE(Shows("pmDatabase", "bsiTools"));
  QList<QAction *> actions;
  // Plays a main window that knows every name: an action is made at the first request and the same
  // one is returned afterwards. Stable pointers are needed, because the test compares actions by
  // identity and not only by name.
  ExplorerWindowLinks().MainAction = [&actions](const QString &name) -> QAction * {
    for (QAction *a : actions)
      if (a->objectName() == name)
        return a;
    auto *action = new QAction(name);
    action->setObjectName(name);
    actions << action;
    return action;
  };
  // Lists a submenu by its links in their order, hidden ones included. An entry with an action
  // gives the action's name and one without gives its own, which is why the nested submenu appears
  // as bsiShow at the end.
  auto shown = [this](const char *sub) {
    QStringList names;
    auto *item = qobject_cast<TBarSubItem *>(Item(sub));
    for (int i = 0; i < item->ItemLinks()->Count(); ++i) {
      TBarItem *entry = item->ItemLinks()->Items(i)->Item();
      names << (entry->Action() ? entry->Action()->objectName() : entry->Name());
    }
    return names;
  };
  Focus(DatabaseNode(Shop()));
  Explorer()->pmDatabasePopup(Menu("pmDatabase"));
  EXPECT_EQ(Item("bsiTools")->Caption(), QStringLiteral("Database Tools"));
  EXPECT_EQ(shown("bsiTools"),
            (QStringList{"aSQLEditor", "aQueryBuilder", "aPrintMetadata", "aExtractMetaData",
                         "aHTMLReport", "aDepTree", "aVisualDD", "aTransferDB", "bsiShow"}));
  // The dependency tree is the main window's, not the explorer's own.
  auto *tools = qobject_cast<TBarSubItem *>(Item("bsiTools"));
  // Index 5 is aDepTree in the list just compared, counting from aSQLEditor as 0. The explorer has
  // an action of the same name, so only the pointers can tell the two apart.
  EXPECT_NE(tools->ItemLinks()->Items(5)->Item()->Action(), A("aDepTree"));
  EXPECT_EQ(shown("bsiShow").size(), 6);
  EXPECT_FALSE(Shows("pmDatabase", "aServerProperties"));

  // From the database up through its folder to the host. The menu is the same, but its caption and
  // its tools switch from the database's to the server's.
  Focus(DatabaseNode(Shop())->Parent()->Parent());
  Explorer()->pmDatabasePopup(Menu("pmDatabase"));
  EXPECT_EQ(Item("bsiTools")->Caption(), QStringLiteral("Server Tools"));
  EXPECT_EQ(shown("bsiTools"),
            (QStringList{"aRegManager", "aSQLScript", "aUserManager", "aGrantManager", "bsiShow"}));
  // Here the explorer's own action is wanted, the reverse of the dependency tree above.
  EXPECT_EQ(tools->ItemLinks()->Items(0)->Item()->Action(), A("aRegManager"));
  // The database listed 6 show commands in the same submenu and the host lists 16, so the submenu
  // must be built anew for each kind of node.
  const QStringList server = shown("bsiShow");
  ASSERT_EQ(server.size(), 16);
  EXPECT_EQ(server.first(), QStringLiteral("aShowBinaryLogs"));
  EXPECT_EQ(server.last(), QStringLiteral("aShowTriggers"));
  EXPECT_TRUE(Shows("pmDatabase", "aServerProperties"));
  // The actions were made without a parent, so the test frees them, and only after the last
  // assertion that reads menu entries linked to them.
  qDeleteAll(actions);
}

TEST_F(ExplorerMenusTest, RootScriptFoldersOfferNeitherRenameNorDrop) {
  QTemporaryDir dir;
  const QString scripts = dir.path() + "/scripts/";
  // mkpath creates the missing parent as well, so the scripts folder itself needs no step of its
  // own.
  QDir().mkpath(scripts + "sub");
  SetDBStringSetting(Shop(), "ScriptDir", scripts);
  ShowAndConnect(Shop());
  TTreeListNode *root = Folder(Shop(), skLocalScripts);
  ASSERT_NE(root, nullptr);
  // Reads the directory into the node right away, so the subfolder can be looked up in the next
  // step without expanding anything.
  Explorer()->FillUserFolder(root, skLocalScripts, Shop());
  TTreeListNode *sub = Child(root, "sub");
  ASSERT_NE(sub, nullptr);
  TBarPopupMenu *menu = Menu("pmScripts");
  Focus(root);
  Explorer()->pmScriptsPopup(menu);
  EXPECT_FALSE(Shows("pmScripts", "bbRenameScriptFolder"));
  EXPECT_FALSE(Shows("pmScripts", "bbDropScriptFolder"));
  EXPECT_TRUE(Shows("pmScripts", "bbCreateScriptFolder"));
  // The action is checked besides the entry, because hiding an entry does not keep its action from
  // being triggered in another way.
  EXPECT_FALSE(A("aDropScriptFolder")->isEnabled());
  Focus(sub);
  Explorer()->pmScriptsPopup(menu);
  EXPECT_TRUE(Shows("pmScripts", "bbRenameScriptFolder"));
  EXPECT_TRUE(Shows("pmScripts", "bbDropScriptFolder"));
  EXPECT_TRUE(A("aDropScriptFolder")->isEnabled());
}

TEST_F(ExplorerMenusTest, TheScriptMenuOpensTheScriptItIsShownOn) {
  QTemporaryDir dir;
  const QString scripts = dir.path() + "/scripts/";
  QDir().mkpath(scripts);
  QFile file(scripts + "daily.sql");
  // Opening for writing creates the file. It stays empty, as the test only follows its path and
  // never its contents.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  SetDBStringSetting(Shop(), "ScriptDir", scripts);
  ShowAndConnect(Shop());
  TTreeListNode *root = Folder(Shop(), skLocalScripts);
  ASSERT_NE(root, nullptr);
  Explorer()->FillUserFolder(root, skLocalScripts, Shop());
  TTreeListNode *script = Child(root, "daily.sql");
  ASSERT_NE(script, nullptr);
  TBarPopupMenu *menu = Menu("pmScripts");
  Focus(root);
  Explorer()->pmScriptsPopup(menu);
  EXPECT_FALSE(Shows("pmScripts", "bbEditScript"));
  Focus(script);
  Explorer()->pmScriptsPopup(menu);
  ASSERT_TRUE(Shows("pmScripts", "bbEditScript"));
  EXPECT_EQ(A("aOpenScript")->text(), QStringLiteral("Open in Script Editor"));
  ASSERT_TRUE(A("aOpenScript")->isEnabled());
  // Drops whatever connecting and opening the menu recorded, since the click is compared with the
  // whole list.
  Calls.clear();
  Item("bbEditScript")->Click();
  // The recorded path is the configured folder, with its closing slash, joined to the file name;
  // the node's text alone would not be enough.
  EXPECT_EQ(Calls, QStringList{"OpenScriptFile: " + scripts + "daily.sql"});
}

TEST_F(ExplorerMenusTest, TheFavoriteQueryMenuHidesEditingOnFolders) {
  ShowAndConnect(Shop());
  TBarPopupMenu *menu = Menu("pmFavoriteQueries");
  TTreeListNode *root = Folder(Shop(), 111);
  TTreeListNode *query =
      Explorer()->Favorites()->CreateFavorite(root, "q", "select 1", Shop(), -1, false);
  ASSERT_NE(query, nullptr);
  QStringList opened;
  // Records the node's text in a local list. It is installed before the focus changes, since each
  // change of focus refreshes the action states asserted below.
  ExplorerEntryPoints().OpenFavoriteQuery = [&opened](IExplorerTreeNode *node) {
    opened << node->Text();
  };
  Focus(root);
  Explorer()->pmFavoriteQueriesPopup(menu);
  EXPECT_FALSE(Shows("pmFavoriteQueries", "bbEditFavorite"));
  EXPECT_FALSE(Shows("pmFavoriteQueries", "bbOpenInSQLEditor"));
  Focus(query);
  Explorer()->pmFavoriteQueriesPopup(menu);
  EXPECT_TRUE(Shows("pmFavoriteQueries", "bbEditFavorite"));
  // The captions carry the name of the focused favorite, so they must be set anew for each node
  // and not once at start.
  EXPECT_EQ(A("aEditFavorite")->text(), QStringLiteral("Edit Favorite Query 'q'"));
  EXPECT_EQ(A("aDeleteFavorite")->text(), QStringLiteral("Remove 'q' from Favorite Queries"));
  // Open in SQL Editor opens the query in the SQL editor of its database.
  EXPECT_TRUE(Shows("pmFavoriteQueries", "bbOpenInSQLEditor"));
  TBarItem *open = Item("bbOpenInSQLEditor");
  ASSERT_NE(open, nullptr);
  ASSERT_NE(open->Action(), nullptr);
  EXPECT_EQ(open->Action()->text(), QStringLiteral("Open in SQL Editor"));
  ASSERT_TRUE(open->Action()->isEnabled());
  open->Click();
  EXPECT_EQ(opened, QStringList{"q"});
}

// The favorite queries' folder of the database is no favorite: it cannot
// be removed, alone or with favorites selected beside it.
TEST_F(ExplorerMenusTest, TheFavoriteQueriesFolderOfTheDatabaseStays) {
  ShowAndConnect(Shop());
  TBarPopupMenu *menu = Menu("pmFavoriteQueries");
  TTreeListNode *root = Folder(Shop(), 111);
  TTreeListNode *kept =
      Explorer()->Favorites()->CreateFavorite(root, "kept", "select 1", Shop(), -1, false);
  TTreeListNode *gone =
      Explorer()->Favorites()->CreateFavorite(root, "gone", "select 2", Shop(), -1, false);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(gone, nullptr);
  Focus(root);
  Explorer()->pmFavoriteQueriesPopup(menu);
  EXPECT_FALSE(A("aDeleteFavorite")->isEnabled());
  EXPECT_FALSE(A("aDeleteObject")->isEnabled());
  // Called directly, past the disabled action, to show that the method itself refuses the folder
  // and asks nothing.
  Explorer()->RemoveFavoriteSelection(true);
  EXPECT_EQ(Dialogs.Shown, QStringList());
  Focus(gone);
  Explorer()->pmFavoriteQueriesPopup(menu);
  EXPECT_TRUE(A("aDeleteFavorite")->isEnabled());
  // The folder and one favorite are selected together, a mixed selection from which only the
  // favorite may go.
  Tree()->SelectNode(root, true);
  Tree()->SelectNode(gone, true);
  // The answer is queued first, because the question is asked inside the call that follows.
  Dialogs.Answers.push_back({mrOk});
  Explorer()->RemoveFavoriteSelection(true);
  // Just one question in the whole test, and it names only 'gone'. The two literals join into one
  // text, and its closing spaces are part of the comparison.
  EXPECT_EQ(Dialogs.Shown,
            QStringList({"Are you sure you wish to remove object 'gone' from Favorite Queries?    "
                         "          "}));
  // The folder is looked up again and not taken from root, as the removal may have renewed its
  // node.
  TTreeListNode *after = Folder(Shop(), 111);
  ASSERT_NE(after, nullptr);
  ASSERT_EQ(after->Count(), 1);
  EXPECT_EQ(after->Items(0)->Text(), QStringLiteral("kept"));
}

TEST_F(ExplorerMenusTest, TheOperationsMenuOpenOverTheTree) {
  ShowAndConnect(Shop());
  RecordTools(Calls);
  ShellHooks().SetCurrentDatabase(Shop());
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  Focus(orders);
  TBarPopupMenu *menu = Menu("pmOperations");
  // This time the menu is opened on the screen and not only prepared through its handler. The
  // node's centre is a point of the viewport, so it is mapped from there to screen coordinates.
  menu->Popup(Tree()->viewport()->mapToGlobal(Center(orders)));
  Process();
  ASSERT_TRUE(menu->Menu()->isVisible());
  EXPECT_TRUE(ClippedTexts(menu->Menu()).isEmpty());
  Shoot(Explorer(), QStringLiteral("explorer-operations-tree"));
  Shoot(menu->Menu(), QStringLiteral("explorer-operations-menu"));
  menu->Menu()->hide();
}

// --- hand-overs -----------------------------------------------------------------------------

TEST_F(ExplorerMenusTest, AHandOverStaysDisabledUntilItsToolIsBuiltIn) {
  // RecordTools has not been called yet, so these tools have no entry point and their actions must
  // be disabled even on a table that they would apply to.
  ShowAndConnect(Shop());
  Focus(Object(Shop(), 1, "orders"));
  for (const char *name :
       {"aExportData", "aImportData", "aDuplicate", "aHtmlReport", "aGrants", "aLoadData",
        "aSaveData", "aExportAsPhp", "aServerProperties", "aObjProps", "aCreateSUIDProcs"})
    EXPECT_FALSE(A(name)->isEnabled()) << name;
  // The data commands stay offered as a group while the node's data can move.
  ShellHooks().SetCurrentDatabase(Shop());
  Explorer()->pmOperationsPopup(Menu("pmOperations"));
  EXPECT_TRUE(Shows("pmOperations", "bbDataManipulations"));
  RecordTools(Calls);
  // Focusing the same node again is what refreshes the actions after the recorders were installed.
  Focus(Object(Shop(), 1, "orders"));
  for (const char *name :
       {"aExportData", "aImportData", "aDuplicate", "aHtmlReport", "aGrants", "aLoadData",
        "aSaveData", "aExportAsPhp", "aServerProperties", "aObjProps", "aCreateSUIDProcs"})
    EXPECT_TRUE(A(name)->isEnabled()) << name;
}

TEST_F(ExplorerMenusTest, HandOversNameTheFocusedObjectAndNeedADatabase) {
  // Host nodes are needed further down, where server properties are asked from a host and not from
  // a database.
  Options()->SetShowHosts(true);
  ShowAndConnect(Shop());
  ShellHooks().SetCurrentDatabase(Shop());
  RecordTools(Calls);
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  struct TCase {
    const char *Action;
    const char *Call;
  };
  const TCase cases[] = {
      {"aExportData", "ShowExportWizard: shop orders"},
      {"aExportAsInsert", "ShowExportAsSQLWizard: shop orders"},
      {"aImportData", "ShowImportWizard: shop orders"},
      {"aDuplicate", "ShowDuplicateWizard: shop 1 orders"},
      {"aHtmlReport", "ShowHTMLReportWizard: shop"},
      {"aCreateSUIDProcs", "ShowProcedureGenerator: shop orders"},
      {"aCreateUIDView", "ShowViewGenerator: shop orders"},
      {"aGrants", "ShowGrantManager: shop orders 1"},
      {"aLoadData", "ShowLoadDataWindow: shop orders"},
      {"aSaveData", "ShowSaveDataWizard: shop orders"},
      {"aServerProperties", "ShowServerProperties: shop"},
      {"aObjProps", "ShowTableProperties: shop orders"},
      // The PHP page reads the table through the quoting core.
      {"aExportAsPhp", "ShowExportPHPPageWizard: shop SELECT * FROM `orders`;"},
  };
  // The focus is set again for every case, so that no command depends on what the previous one
  // left behind. Comparing the whole list also proves that one trigger makes one hand-over.
  for (const TCase &c : cases) {
    Focus(orders);
    A(c.Action)->trigger();
    EXPECT_EQ(TakeCalls(), QStringList{QLatin1String(c.Call)}) << c.Action;
  }
  // The INSERT entry of Create from table: a procedure (8) of statement kind 4.
  Focus(orders);
  Item("bbCreateFromTableProcInsert")->Click();
  EXPECT_EQ(TakeCalls(), QStringList{"CreateObjectFromTable: shop orders 8 4"});
  // Server properties on the host: the first database registered on it.
  Focus(DatabaseNode(Shop())->Parent()->Parent());
  A("aServerProperties")->trigger();
  EXPECT_EQ(TakeCalls(), QStringList{"ShowServerProperties: shop"});
  // The same host and port reached through SSH is another server: its own
  // host node, its own database.
  TMyDatabase *tunnelled =
      RegisterOffline(QStringLiteral("tunnelled"), Shop()->Host(), Shop()->Port());
  tunnelled->SetSSHEnabled(true);
  tunnelled->SetSSHHost(QStringLiteral("gateway.example"));
  tunnelled->SetSSHLogin(QStringLiteral("tunnel"));
  // Refilled only after the SSH settings are in place, because they decide which host node the
  // database goes under.
  Explorer()->FillObjectsTree();
  Process();
  ASSERT_NE(DatabaseNode(tunnelled), nullptr);
  // If both databases shared a host node, the loop below would ask the same node twice and could
  // not tell the servers apart.
  ASSERT_NE(DatabaseNode(tunnelled)->Parent()->Parent(), DatabaseNode(Shop())->Parent()->Parent());
  for (TMyDatabase *db : {Shop(), tunnelled}) {
    Focus(DatabaseNode(db)->Parent()->Parent());
    A("aServerProperties")->trigger();
    EXPECT_EQ(TakeCalls(), QStringList{"ShowServerProperties: " + db->Alias()});
  }

  // No focused node, or a host node (its object has no database): nothing.
  for (TTreeListNode *node :
       {static_cast<TTreeListNode *>(nullptr), DatabaseNode(Shop())->Parent()}) {
    Focus(node);
    // The methods are called directly and not through their actions, so each must itself cope with
    // a node that gives no database. The calls of all of them are collected and checked once at
    // the end of the round.
    for (int mode : {0, 1, 2})
      Explorer()->RunDataTransfer(mode);
    Explorer()->aHtmlReportExecute();
    Explorer()->aObjPropsExecute();
    Explorer()->aGrantsExecute();
    Explorer()->aLoadDataExecute();
    Explorer()->aCreateSUIDProcsExecute();
    const QStringList calls = TakeCalls();
    EXPECT_TRUE(calls.isEmpty()) << S(calls.join('|'));
  }
}

TEST_F(ExplorerMenusTest, TheWindowListIsRebuiltOnlyWhileShown) {
  ShowAndConnect(Shop());
  auto *explorer = static_cast<TCountingExplorer *>(Explorer());
  // Cleared because the explorer may have filled the list while it was shown and connected.
  explorer->Fills = 0;
  SendWindowMessage(explorer, wmWindowListChanged, wlcWindowAdded);
  EXPECT_EQ(explorer->Fills, 0);
  explorer->nbgWindowsList()->SetVisible(true);
  // The group is made visible before it is activated, and the assertion after Process confirms
  // that it took effect; the count below means nothing without it.
  explorer->NavBar()->SetActiveGroup(explorer->nbgWindowsList());
  Process();
  ASSERT_EQ(explorer->NavBar()->ActiveGroup(), explorer->nbgWindowsList());
  // Showing the group fills the list too, so the count starts again here.
  explorer->Fills = 0;
  for (int code : {wlcWindowAdded, wlcWindowRemoved, wlcRepaintCaptions, 0x1234})
    SendWindowMessage(explorer, wmWindowListChanged, code);
  // Four messages were sent. The three named codes count one rebuild each and 0x1234 counts none,
  // which makes 3.
  EXPECT_EQ(explorer->Fills, 3);

  // Outside the window list the current database's windows close.
  explorer->NavBar()->SetActiveGroup(explorer->nbgAllDB());
  ShellHooks().SetCurrentDatabase(Shop());
  RecordClosedWindows();
  A("aCloseDBWindows")->trigger();
  EXPECT_EQ(Closed, QStringList{"shop"});
}

TEST_F(ExplorerMenusTest, TheWindowListMenuActsOnTheLinkedWindow) {
  ShowAndConnect(Shop());
  auto *explorer = Explorer();
  QWidget window;
  window.setWindowTitle(QStringLiteral("orders"));
  window.show();
  // The explorer learns of open windows through this hook. It refers to the local window and is
  // replaced before the test ends.
  ExplorerWindowLinks().Windows = [&window] { return QList<QWidget *>{&window}; };
  TTabItem *tab = explorer->WindowListTab();
  ASSERT_NE(tab, nullptr);
  TExplorerTree *list = tab->TreeList();
  // Showing the group fills the list anew: the entries go in after it.
  explorer->nbgWindowsList()->SetVisible(true);
  explorer->NavBar()->SetActiveGroup(explorer->nbgWindowsList());
  Process();
  // Whatever showing the group put in is removed, so that the list holds just the group and the
  // one entry built here.
  list->Clear();
  TTreeListNode *group = list->Add();
  group->SetText(QStringLiteral("shop"));
  TTreeListNode *entry = group->AddChild();
  entry->SetText(QStringLiteral("orders"));
  auto eo = TExplorerObject::MakeWithInit(Shop(), 2, QStringLiteral("orders"));
  // The link ties the entry to a real window. The menu's commands act on that window and not on
  // one found by its title.
  eo->SetLinkedObject(&window);
  // The object is handed over to the node with a move, so everything has to be set on it before
  // this line.
  SetNodeObject(entry, std::move(eo));
  // The Focus helper works on the main tree, so this test makes the window list current and sets
  // its focus itself.
  explorer->SetCurrentTree(list);
  list->SetFocusedNode(entry);
  explorer->pmWindowListPopup(Menu("pmWindowList"));
  EXPECT_TRUE(A("aCloseCurrent")->isEnabled());
  EXPECT_TRUE(A("aBringToFront")->isEnabled());
  // Close All Database Windows closes those of the group's database.
  RecordClosedWindows();
  A("aCloseDBWindows")->trigger();
  EXPECT_EQ(Closed, QStringList{"shop"});
  A("aCloseCurrent")->trigger();
  // Closing a widget hides it, so visibility shows the effect while the window object is still
  // alive on the stack.
  EXPECT_FALSE(window.isVisible());
  // A window that closed meanwhile is not touched.
  ExplorerWindowLinks().Windows = [] { return QList<QWidget *>(); };
  // The entry still links to the window, but the hook now reports none open. The command must be
  // disabled by that list and not by following the link, which could lead to a destroyed window.
  explorer->pmWindowListPopup(Menu("pmWindowList"));
  EXPECT_FALSE(A("aCloseCurrent")->isEnabled());
  // The entry is removed before the local window goes out of scope, so no node keeps a link to it.
  list->Clear();
}

TEST_F(ExplorerMenusTest, ThePropertiesButtonsFollowTheNode) {
  ShowAndConnect(Shop());
  RecordTools(Calls);
  TBarItem *props = Item("bbProps");
  Focus(DatabaseNode(Shop()));
  EXPECT_TRUE(props->Enabled());
  props->Click();
  EXPECT_EQ(TakeCalls(), QStringList{"ShowDatabaseProperties: shop"});
  Focus(Object(Shop(), 1, "orders"));
  Item("bbObjProps")->Click();
  EXPECT_EQ(TakeCalls(), QStringList{"ShowTableProperties: shop orders"});
  Focus(Folder(Shop(), 1));
  // The same button was enabled on the database node, so its state has to follow the focus. A
  // folder has no properties to show.
  EXPECT_FALSE(props->Enabled());
}

TEST_F(ExplorerMenusTest, TabFindAndViewEntriesFollowTheLayoutAndTheCurrentTree) {
  ShowAndConnect(Shop());
  ShellHooks().SetCurrentDatabase(Shop());
  auto entries = [this](const char *name) {
    QStringList texts;
    auto *sub = qobject_cast<TBarSubItem *>(Item(name));
    // The null check turns a missing submenu into an empty list, so the comparison fails with a
    // readable message and the test does not crash.
    for (int i = 0; sub && i < sub->ItemLinks()->Count(); ++i)
      texts << sub->ItemLinks()->Items(i)->Item()->Caption();
    return texts;
  };
  // Read before any menu was opened, so these submenus are complete without help from a popup
  // handler.
  EXPECT_EQ(entries("bsiTabs"),
            (QStringList{"New Tab from Here...", "Rename Current Tab...", "Delete Current Tab"}));
  EXPECT_EQ(entries("bsiViewMode"),
            (QStringList{"Show Hosts", "Sort by Aliases", "Hide Disconnected Databases"}));
  Focus(Folder(Shop(), 1));
  Explorer()->pmOperationsPopup(Menu("pmOperations"));
  for (const char *name : {"bsiTabs", "bbFindItem", "bbFindNext"})
    EXPECT_TRUE(Shows("pmOperations", name)) << name;
  Focus(DatabaseNode(Shop()));
  Explorer()->pmDatabasePopup(Menu("pmDatabase"));
  for (const char *name : {"bsiViewMode", "bsiTabs", "bbFindItem", "bbFindNext"})
    EXPECT_TRUE(Shows("pmDatabase", name)) << name;

  // In the main tree a tab can be made but not renamed or deleted; a root
  // folder only belongs to a tab of favorites.
  EXPECT_TRUE(A("aNewTab")->isEnabled());
  EXPECT_FALSE(A("aRenameTab")->isEnabled());
  EXPECT_FALSE(A("aDeleteTab")->isEnabled());
  Focus(Folder(Shop(), 29));
  EXPECT_TRUE(A("aNewSubFolder")->isEnabled());
  EXPECT_FALSE(A("aRenameFolder")->isEnabled());
  EXPECT_FALSE(A("aNewRootFolder")->isVisible());
  Focus(Folder(Shop(), 1));
  EXPECT_FALSE(A("aNewSubFolder")->isEnabled());

  ASSERT_NE(Explorer()->CreateTabFromNode(Folder(Shop(), 29), "Work"), nullptr);
  Process();
  // The new tab has to be the current one, or the checks below would look at the main tree, where
  // the opposite states hold.
  ASSERT_NE(Explorer()->CurrentTree(), Tree());
  // Called directly, because the current tree changed without going through Focus, which does this
  // for the main tree.
  Explorer()->UpdateActions();
  EXPECT_TRUE(A("aRenameTab")->isEnabled());
  EXPECT_TRUE(A("aDeleteTab")->isEnabled());
  EXPECT_TRUE(A("aNewRootFolder")->isVisible());
  EXPECT_TRUE(A("aNewRootFolder")->isEnabled());
  Explorer()->pmFavoriteObjectsPopup(Menu("pmFavoriteObjects"));
  EXPECT_TRUE(Shows("pmFavoriteObjects", "bbNewRootFolder"));
}

} // namespace
