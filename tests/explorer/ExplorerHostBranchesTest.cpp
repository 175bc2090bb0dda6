// The host branches of the explorer: the "Databases" and "Server Objects"
// folders under every host, the kind folders loaded on demand, the tree
// operations editors call, the host commands, and tabs of server objects
// with hosts hidden.

#include "tests/explorer/ExplorerTestSupport.h"
#include "tests/support/WindowShots.h"
#include "tests/support/ServerObjectsLock.h"
#include "tests/support/WaitUntil.h"

#include <QMenu>
#include <optional>

#include "appcore/GlobalDm.h"
#include "appcore/ServObjServer.h"
#include "frames/DDLFrame.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/Splitter.h"
#include "shell/BaseChildF.h"
#include "shell/HostForm.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"

namespace {

using tessaly::test::MySqlServer;

// The explorer with its loading texts recorded.
class TRecordingExplorer : public TfmDBExplorer {
public:
  // Notes the text and the count before handing both on, so the panel still behaves as in the
  // program. A call with "federated servers" and 1000 is recorded as "federated servers 1000".
  void ShowLoadingProgress(const QString &text, int count) override {
    Progress << QStringLiteral("%1 %2").arg(text).arg(count);
    TfmDBExplorer::ShowLoadingProgress(text, count);
  }
  // Grows with every call; a test that checks it clears it right before the step it measures.
  QStringList Progress;
};

// A window bound to a host, as the host-object editors are; what it was
// told when it was asked to close goes to the log.
class THostWindow : public TfmBaseChild, public IHostForm, public IHostObjectForm {
public:
  // The links for the current host and CloseHostWindows find out through this which host a window
  // belongs to; the answer is whatever the test put in Host.
  THost *GetHost() const override { return Host; }
  void HostConnectionChanged(THost *) override {}
  void RefreshObjectsList() override {}
  // Kept so that the log can show whether the window had been told to return with its host by the
  // time it was asked to close.
  void SetSaveDesktop(bool value) override { SaveDesktop = value; }
  bool IsDropObj() const override { return false; }
  void SetIsDropObj(bool) override {}
  // The line is written before the base class answers, so it holds the state the window was in
  // when the question came. A window "first" told to come back and not marked gives "first
  // desktop=1 marked=0".
  bool CloseQuery() override {
    if (Log)
      *Log << QStringLiteral("%1 desktop=%2 marked=%3")
                  .arg(objectName())
                  .arg(SaveDesktop)
                  .arg(IsFormProcess(mfpClosure));
    return TfmBaseChild::CloseQuery();
  }
  // Not owned: the tests point it at a host on their own stack, which has to outlive the window's
  // use of it.
  THost *Host = nullptr;
  bool SaveDesktop = false;
  // Stays null in a test that has no interest in closing, which is why CloseQuery checks it first.
  QStringList *Log = nullptr;
};

// Fixture for trees with the host level switched on. Most of what it needs is registered offline
// under names ending in ".invalid", so nodes, tabs and menus can be checked without a connection;
// the test of many objects brings a server of its own.
class ExplorerHostBranchesTest : public ExplorerTest {
protected:
  // Hosts are shown from the start; a test of the flat tree turns the option off itself and
  // refills the tree, since the option takes effect there with FillObjectsTree.
  void SetUp() override {
    ExplorerTest::SetUp();
    Options()->SetShowHosts(true);
  }
  // Hosts listed by a test must not carry over: another test expects a count of zero before it
  // lists its own.
  void TearDown() override {
    ExplorerTest::TearDown();
    HostList().Clear();
  }
  // Puts the recording subclass in place of the plain explorer; the downcast in Recording() relies
  // on this.
  TfmDBExplorer *MakeExplorer() override { return CreateForm<TRecordingExplorer>(); }
  TRecordingExplorer *Recording() { return static_cast<TRecordingExplorer *>(Explorer()); }
  using ExplorerTest::Databases;
  // Finds the folder by its image and not by its caption. It shares its name with a member of the
  // base class, which the using declaration keeps visible beside this overload.
  static TTreeListNode *Databases(TTreeListNode *host) {
    return TfmServObjDBExplorer::HostFolder(host, ImgDatabasesFolder);
  }
  static TTreeListNode *ServerObjects(TTreeListNode *host) {
    return TfmServObjDBExplorer::HostFolder(host, ImgServerObjectsFolder);
  }
};

// Four databases on two hosts, registered so that the x.invalid ones are split by B: the tree must
// group them by host, keep their order within it, and hold on to its nodes when it is filled
// again.
TEST_F(ExplorerHostBranchesTest, EveryHostHoldsItsDatabasesFolderAndItsServerObjectsFolder) {
  RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  RegisterOffline(QStringLiteral("B"), QStringLiteral("y.invalid"));
  // Kept because GetDBRootNode is asked further down for the node of exactly this database.
  TMyDatabase *c = RegisterOffline(QStringLiteral("C"), QStringLiteral("x.invalid"));
  RegisterOffline(QStringLiteral("D"), QStringLiteral("x.invalid"));
  TfmDBExplorer *e = Explorer();
  e->FillObjectsTree();
  EXPECT_EQ(Texts(Tree()), QStringList({"x.invalid", "y.invalid"}));
  TTreeListNode *x = Top(QStringLiteral("x.invalid"));
  EXPECT_EQ(Texts(Tree(), x), QStringList({"Databases", "Server Objects"}));
  // Registered apart, one host's databases come together in registration order.
  EXPECT_EQ(Texts(Tree(), Databases(x)), QStringList({"A", "C", "D"}));
  EXPECT_EQ(Texts(Tree(), Databases(Top(QStringLiteral("y.invalid")))), QStringList({"B"}));
  EXPECT_EQ(Databases(x)->ImageIndex(), ImgDatabasesFolder);
  EXPECT_EQ(NodeObject(Databases(x))->ObjType(), ImgDatabasesFolder);
  EXPECT_EQ(NodeObject(ServerObjects(x))->HostName(), QStringLiteral("x.invalid"));
  // "Server Objects" is loaded only when opened.
  EXPECT_TRUE(ServerObjects(x)->HasChildren());
  // HasChildren without a count is how an unopened folder looks: it offers the expand button, and
  // its nodes come once it is opened.
  EXPECT_EQ(ServerObjects(x)->Count(), 0);
  EXPECT_EQ(e->GetNodeKind(Databases(x)), enkServerCategory);
  EXPECT_EQ(e->GetNodeKind(ServerObjects(x)), enkServerCategory);
  EXPECT_EQ(e->GetNodeKind(x), enkServer);
  TTreeListNode *nodeC = Child(Databases(x), QStringLiteral("C"));
  EXPECT_EQ(e->GetNodeKind(nodeC), enkDatabase);
  EXPECT_EQ(e->GetDBRootNode(Tree(), c), nodeC);

  // A database unregistered goes; the last one of a host takes the host along.
  Repository().Databases()->Delete(1);
  // Index 1 was B, the one database of y.invalid, so the host's node has to go too.
  e->FillObjectsTree();
  EXPECT_EQ(Texts(Tree()), QStringList({"x.invalid"}));
  // The list is now A, C, D, so index 2 is D and no longer C.
  Repository().Databases()->Delete(2);
  e->FillObjectsTree();
  EXPECT_EQ(Texts(Tree(), Databases(x)), QStringList({"A", "C"}));
  // Compares pointers, not captions: a node rebuilt with the same text would fail here. The refill
  // has to keep the nodes of databases that are still registered.
  EXPECT_EQ(Child(Databases(x), QStringLiteral("C")), nodeC);

  // The flat tree takes the same database nodes out of the folders.
  Options()->SetShowHosts(false);
  e->FillObjectsTree();
  EXPECT_EQ(Texts(Tree()), QStringList({"A", "C"}));
  EXPECT_EQ(Top(QStringLiteral("C")), nodeC);
  Options()->SetShowHosts(true);
  e->FillObjectsTree();
  // The host's node is looked up afresh, since the flat tree had no host nodes and x may no longer
  // point at a live one. The database node has to be the same one after the way out of the folder
  // and back.
  EXPECT_EQ(Child(Databases(Top(QStringLiteral("x.invalid"))), QStringLiteral("C")), nodeC);
}

// A tab made from "Server Objects" has nothing to show once hosts are hidden. It must then hold a
// single row that explains this, with a menu of its own leading to the option.
TEST_F(ExplorerHostBranchesTest, WithHostsHiddenATabOfServerObjectsAsksForThem) {
  RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  TfmDBExplorer *e = Explorer();
  e->FillObjectsTree();
  TTabItem *tab = e->CreateTabFromNode(ServerObjects(Top(QStringLiteral("x.invalid"))),
                                       QStringLiteral("objects"));
  ASSERT_NE(tab, nullptr);
  Options()->SetShowHosts(false);
  e->FillObjectsTree();
  // Asserted, not just expected, because the next line reads item 0.
  ASSERT_EQ(tab->TreeList()->Count(), 1);
  TTreeListNode *only = tab->TreeList()->Items(0);
  EXPECT_EQ(only->Text(),
            QStringLiteral("To show server objects the option 'Show Hosts' should be turned on"));
  EXPECT_EQ(NodeObject(only)->ObjType(), eoCantShowHostObjects);
  EXPECT_EQ(e->GetNodeKind(only), enkFolder);
  TBarPopupMenu *menu = e->MainTreeContextPopup(tab->TreeList(), only);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("pmNeedShowHosts"));
  ASSERT_EQ(menu->ItemLinks()->Count(), 1);
  // Compares the action object itself, so the menu entry and the explorer's own command for the
  // option are one and the same.
  EXPECT_EQ(menu->ItemLinks()->Items(0)->Item()->LinkAction(), e->Action("aShowHosts"));

  // Shown again, the tab waits to be loaded.
  Options()->SetShowHosts(true);
  e->FillObjectsTree();
  ASSERT_EQ(tab->TreeList()->Count(), 1);
  EXPECT_EQ(NodeObject(tab->TreeList()->Items(0))->ObjType(), eoPlaceholder);
}

// Covers the plain side of the rule, with nothing connected: neither a registered database nor an
// entry in the host list is enough for a bold caption. The bold side needs a real server and is
// tested further down.
TEST_F(ExplorerHostBranchesTest, AHostNodeIsBoldWhileItsHostOrOneOfItsDatabasesIsConnected) {
  RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  TfmDBExplorer *e = Explorer();
  e->FillObjectsTree();
  TTreeListNode *x = Top(QStringLiteral("x.invalid"));
  EXPECT_FALSE(e->IsHostNodeActive(x));
  EXPECT_FALSE(e->IsNodeCaptionBold(x, enkServer, 0));
  // Listed but not connected: still plain.
  auto made = std::make_unique<TMyHost>();
  made->SetName(QStringLiteral("x.invalid"));
  made->SetPort(QStringLiteral("3306"));
  // The list takes the host over; the pointer is empty after the move.
  HostList().Add(std::move(made));
  EXPECT_FALSE(e->IsNodeCaptionBold(x, enkServer, 0));
  // The folders keep their own rule.
  EXPECT_TRUE(e->IsNodeCaptionBold(ServerObjects(x), enkServerCategory, 0));
}

// Tells two reasons for a missing root apart: a branch that is merely not loaded yet is no cause
// for a question, while a host that is not in the tree is.
TEST_F(ExplorerHostBranchesTest, ATabBelowServerObjectsNotLoadedWaitsToBeLoadedWithoutAQuestion) {
  RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  TfmDBExplorer *e = Explorer();
  e->FillObjectsTree();
  TTreeListNode *x = Top(QStringLiteral("x.invalid"));
  // A tab stored for a kind folder below "Server Objects".
  TTabItem *tab = e->CreateTabFromNode(ServerObjects(x), QStringLiteral("servers"));
  ASSERT_NE(tab, nullptr);
  // A path entry is a caption with an image. The tab starts with the host and "Server Objects";
  // this third step names a folder the tree does not have yet, because the branch was not opened.
  tab->Path().append(
      {QStringLiteral("Federated servers"), TfmServObjDBExplorer::KindFolderImage(160)});
  // Cleared so that the check below sees just the dialogs of this one refresh.
  Dialogs.Shown.clear();
  e->RefreshTab(tab);
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  ASSERT_EQ(tab->TreeList()->Count(), 1);
  EXPECT_EQ(NodeObject(tab->TreeList()->Items(0))->ObjType(), eoPlaceholder);
  // A host that is gone asks; No keeps the tab, waiting to be loaded.
  tab->Path()[0].Text = QStringLiteral("gone.invalid");
  // The answer has to be queued before the call, as the question is asked and answered inside
  // RefreshTab.
  Dialogs.Answers.push_back({mrNo});
  e->RefreshTab(tab);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().startsWith("Root node of the tab 'servers' is not found"));
  ASSERT_EQ(tab->TreeList()->Count(), 1);
  EXPECT_EQ(NodeObject(tab->TreeList()->Items(0))->ObjType(), eoPlaceholder);
}

// The links answer "which host is current" for code outside the explorer. They have to look hosts
// up and never add one, so a focused node whose host is not listed gives null.
TEST_F(ExplorerHostBranchesTest, TheCurrentHostLinksOnlyFindListedHosts) {
  TMyDatabase *a = RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  TfmDBExplorer *e = Explorer();
  e->FillObjectsTree();
  const TServObjServer::TCurrentHostLinks &links = TServObjServer::CurrentHostLinks();
  // Both are callable objects that may be empty, so they are checked before the first call.
  ASSERT_TRUE(links.ExplorerHost && links.ActiveWindowHost);
  TTreeListNode *x = Top(QStringLiteral("x.invalid"));
  Tree()->SetFocusedNode(x);
  EXPECT_EQ(links.ExplorerHost(), nullptr);
  EXPECT_EQ(HostList().Count(), 0); // looking made no host
  auto made = std::make_unique<TMyHost>();
  // The name alone would not do: hosts are looked up by name, port and connection type, so the
  // entry needs the port as well to be found for the node.
  made->SetName(QStringLiteral("x.invalid"));
  made->SetPort(QStringLiteral("3306"));
  TServObjHost *host = HostList().Add(std::move(made));
  EXPECT_EQ(links.ExplorerHost(), host);
  // A node below the host leads to the same host as the host's own node.
  Tree()->SetFocusedNode(Child(Databases(x), QStringLiteral("A")));
  EXPECT_EQ(links.ExplorerHost(), host);
  Tree()->SetFocusedNode(nullptr);
  EXPECT_EQ(links.ExplorerHost(), nullptr);

  // The active child window in MDI style: a host window's host, else the
  // host of the window's database.
  ShellSettings()->SetMDIStyle(true);
  // A local object installed as the program's window manager; it has to be taken out again before
  // this function ends.
  TWindowsManager manager;
  SetWindowsManager(&manager);
  // Deliberately not in the host list: a host window's own GetHost has to be used as it is,
  // without a search in the list.
  TMyHost other;
  auto *hostWindow = CreateForm<THostWindow>();
  hostWindow->Host = &other;
  auto *dbWindow = CreateForm<TfmBaseChild>();
  // This window has no host of its own, so its host is found through database A, which is
  // registered on x.invalid.
  dbWindow->SetManagerDatabase(a);
  manager.AddWindow(hostWindow);
  manager.AddWindow(dbWindow);
  manager.SetActiveWindow(hostWindow);
  EXPECT_EQ(links.ActiveWindowHost(), &other);
  manager.SetActiveWindow(dbWindow);
  EXPECT_EQ(links.ActiveWindowHost(), host);
  hostWindow->Free();
  dbWindow->Free();
  // Taken out last, after both windows are freed, so that nothing is left pointing at the local
  // manager.
  SetWindowsManager(nullptr);
}

// Closing by host has two sides: the windows of that host are told whether to come back with its
// desktop, and at shutdown they are also marked as closing before CloseQuery runs.
TEST_F(ExplorerHostBranchesTest, ClosingAHostsWindowsKeepsThemForItsDesktopAndMarksThemAtShutdown) {
  Explorer();
  // Both hosts are left without a name or port, so the windows can be told apart by nothing but
  // the host object they point to.
  TMyHost mine, theirs;
  QStringList log;
  auto open = [&log](THost *host, const QString &name) {
    auto *window = CreateForm<THostWindow>();
    window->setObjectName(name);
    window->Host = host;
    window->Log = &log;
    window->show();
    // A QPointer turns null when its window is destroyed, which lets the test ask later whether
    // the window still exists.
    return QPointer<THostWindow>(window);
  };
  QPointer<THostWindow> first = open(&mine, "first"), second = open(&mine, "second");
  QPointer<THostWindow> other = open(&theirs, "other");
  Settings().EnvPreferences()->SetSaveDesktop(true);
  EXPECT_TRUE(Explorer()->CloseHostWindows(&mine));
  Process();
  // Both told to come back with the host; the other host's window stays.
  log.sort();
  EXPECT_EQ(log, QStringList({"first desktop=1 marked=0", "second desktop=1 marked=0"}));
  EXPECT_FALSE(first || second);
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->isVisible());

  // While the program shuts down in MDI style a window is marked as closing
  // before it is asked.
  log.clear();
  // A fresh window is needed, as the first two are gone by now.
  QPointer<THostWindow> third = open(&mine, "third");
  Settings().EnvPreferences()->SetSaveDesktop(false);
  ShellSettings()->SetMDIStyle(true);
  // Remembered because the data module below replaces the registrations and they have to be put
  // back by hand afterwards.
  TManagerDatabases *allDatabases = HostList().AllDatabases();
  {
    // The program's data module takes the registrations over while it lives.
    TdmGlobal global;
    // Together with MDI style this is what makes the closing mark appear. The inner block ends the
    // module's life right after the call.
    global.SetClosingApplication(true);
    Explorer()->CloseHostWindows(&mine);
  }
  // Runs after the module is destroyed, so that the fixture's repository and database list are in
  // force again for the tear-down.
  ServerKind().InitMainRepository(&Repository());
  HostList().SetAllDatabases(allDatabases);
  // With the preference off the window is not told to return, hence desktop=0; the mark is the new
  // part compared with the first round.
  EXPECT_EQ(log, QStringList({"third desktop=0 marked=1"}));
  other->Free();
}

// --- server objects of the sandbox ----------------------------------------------------------

class ExplorerServerObjectsTest : public ExplorerSandboxTest {
protected:
  // A fatal failure in the base set-up ends just that function, not this one, so it has to be
  // checked before the server is used.
  void SetUp() override {
    ExplorerSandboxTest::SetUp();
    if (HasFatalFailure())
      return;
    // Federated servers belong to the whole server and not to a database, so test processes
    // sharing one server could disturb each other. The lock goes by port and lives until the
    // fixture is destroyed, which is after TearDown has dropped the test's servers.
    ObjectsLock.emplace(Server.Port);
    ASSERT_TRUE(ObjectsLock->Locked());
    Options()->SetShowHosts(true);
    // The process id keeps names of parallel runs apart: process 4321 gets "hb4321_".
    Prefix = QStringLiteral("hb%1_").arg(QCoreApplication::applicationPid());
  }
  // IF EXISTS matters, since several tests drop their servers themselves. The entries go into the
  // statement as they stand, so a name that needs quoting must be stored quoted.
  void TearDown() override {
    for (const QString &name : Created)
      ClientQuery(Server, QStringLiteral("DROP SERVER IF EXISTS %1").arg(name));
    ExplorerSandboxTest::TearDown();
    HostList().Clear();
  }
  // A federated server of the test, made by the client.
  QString CreateServer(const QString &suffix) {
    // The name goes into the statement unquoted, so the suffix has to be plain letters or digits;
    // the test with quotes in the name builds its own statement.
    const QString name = Prefix + suffix;
    const QStringList out = ClientQuery(
        Server, QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST "
                               "'127.0.0.1', DATABASE 'd')")
                    .arg(name));
    // The client prints nothing when the statement succeeds, so any output is an error message and
    // is shown with the failure.
    EXPECT_TRUE(out.isEmpty()) << out.join('\n').toStdString();
    Created << name;
    return name;
  }
  QString Caption() { return GetDatabaseHostDisplayName(Shop()); }
  // This and the lookups after it search the tree on every call. Loading, closing or refreshing a
  // branch can replace nodes, so a pointer kept across such a step could be stale.
  TTreeListNode *HostTop() { return Top(Caption()); }
  TTreeListNode *ServerObjects() {
    return TfmServObjDBExplorer::HostFolder(HostTop(), ImgServerObjectsFolder);
  }
  TTreeListNode *ServersFolder() {
    return Child(ServerObjects(), QStringLiteral("Federated servers"));
  }
  // Just looks; it gives null while the host is not listed, so tests check the result before they
  // use it for the first time.
  TMyHost *Host() {
    return qobject_cast<TMyHost *>(
        HostList().FindByName(Shop()->Host(), Shop()->Port(), Shop()->DBConnectionType()));
  }
  // The names of the test's servers in the folder.
  QStringList OwnServers() {
    QStringList names;
    for (const QString &text : Texts(Tree(), ServersFolder()))
      if (text.startsWith(Prefix))
        names << text.mid(Prefix.size());
    return names;
  }

  QString Prefix;
  QStringList Created;
  // held while the test has server objects of its own
  std::optional<tessaly::test::ServerObjectsLock> ObjectsLock;
};

// Follows the loading in its two steps: opening "Server Objects" connects the host and makes the
// kind folders, and opening a kind folder reads its names. The servers are made as b, then a, so
// that the sorting shows.
TEST_F(ExplorerServerObjectsTest, OpeningServerObjectsMakesKindFoldersAndAFolderReadsItsNames) {
  CreateServer(QStringLiteral("b"));
  CreateServer(QStringLiteral("a"));
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ASSERT_NE(ServerObjects(), nullptr);
  EXPECT_EQ(ServerObjects()->Count(), 0);
  ServerObjects()->SetExpanded(true);
  Process();
  // The host connected, its one kind got a folder, and no object was read.
  ASSERT_NE(Host(), nullptr);
  EXPECT_TRUE(Host()->Active());
  EXPECT_EQ(Texts(Tree(), ServerObjects()), QStringList({"Federated servers"}));
  TTreeListNode *folder = ServersFolder();
  EXPECT_TRUE(folder->HasChildren());
  EXPECT_EQ(folder->Count(), 0);
  // Proves the second step has not happened yet: the folder claims children although no name was
  // read.
  EXPECT_FALSE(Host()->Servers()->RefreshedNames());
  EXPECT_TRUE(e->IsHostConnected(Host()));
  EXPECT_EQ(Tree()->FocusedNode(), ServerObjects());
  EXPECT_EQ(e->GetNodeKind(folder), enkCategory);

  folder->SetExpanded(true);
  EXPECT_EQ(OwnServers(), QStringList({"a", "b"}));
  TTreeListNode *a = Child(folder, Prefix + "a");
  EXPECT_EQ(a->ImageIndex(), 343);
  EXPECT_EQ(NodeObject(a)->ObjType(), 343);
  EXPECT_EQ(e->GetNodeKind(a), enkItem);
  QString suffix;
  // The suffix tells which host an object belongs to, and is handed back through the second
  // argument.
  e->GetNodeDatabaseSuffix(a, suffix);
  EXPECT_EQ(suffix, " [" + Caption() + "]");
  // The connect command has nothing more to do there.
  Tree()->SetFocusedNode(ServerObjects());
  e->UpdateActions();
  EXPECT_FALSE(e->Action("aConnectToDb")->isEnabled());
  EXPECT_TRUE(e->Action("aDisconnectFromDB")->isEnabled());
  EXPECT_EQ(e->Action("aDisconnectFromDB")->text(), QStringLiteral("Disconnect from Host"));
}

TEST_F(ExplorerServerObjectsTest, AHostMarkedToLoadOnConnectionFillsItsFoldersWithTheDatabase) {
  CreateServer(QStringLiteral("x"));
  TfmDBExplorer *e = Explorer();
  // Set before connecting, because it is the connection that looks at it. The mark is kept by the
  // host's display name, not by a host object, and so works while no host is listed.
  e->SetRefreshOnConnection(GetDatabaseHostDisplayName(Shop()), true);
  ShowAndConnect(Shop());
  ASSERT_NE(ServersFolder(), nullptr);
  EXPECT_EQ(OwnServers(), QStringList({"x"}));
  EXPECT_TRUE(ServerObjects()->Expanded());
  // The mark is cleared again so that it does not stay behind for this host.
  e->SetRefreshOnConnection(Caption(), false);
}

// Covers what an editor calls after it creates or drops an object. In these calls 160 leads to the
// folder of federated servers and 343 is the image and object type its nodes carry.
TEST_F(ExplorerServerObjectsTest, EditorsKeepTheBranchInStep) {
  CreateServer(QStringLiteral("m"));
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ServerObjects()->SetExpanded(true);
  // A folder not loaded yet is loaded instead, with the new object.
  const QString late = CreateServer(QStringLiteral("c"));
  // The server exists before the call, which matters: the folder is not loaded yet, so its nodes
  // come from the names read on the server.
  e->AddServerObjectToTree(late, 160, Host(), 343);
  EXPECT_EQ(OwnServers(), QStringList({"c", "m"}));
  // In a loaded folder the node goes to its sorted place, once.
  e->AddServerObjectToTree(Prefix + "d", 160, Host(), 343);
  // No server "d" was ever created, so its node shows that a loaded folder is not read again but
  // just given the new entry. The second call must not add it twice.
  e->AddServerObjectToTree(Prefix + "d", 160, Host(), 343);
  EXPECT_EQ(OwnServers(), QStringList({"c", "d", "m"}));
  TExplorerObject *d = NodeObject(Child(ServersFolder(), Prefix + "d"));
  EXPECT_EQ(d->ObjType(), 343);
  EXPECT_EQ(d->HostName(), Shop()->Host());
  // Takes away the node alone; nothing on the server changes here.
  e->RemoveServerObjectFromTree(Prefix + "d", 160, Host());
  EXPECT_EQ(OwnServers(), QStringList({"c", "m"}));
  // A refresh of the branch reads the server again.
  ClientQuery(Server, QStringLiteral("DROP SERVER %1").arg(late));
  // The drop went past the explorer, so the tree still has "c" until the names are read anew.
  e->RefreshHostObjectBranch(Host(), 160, true);
  EXPECT_EQ(OwnServers(), QStringList({"m"}));
  // The panel shown during the reload must not stay open afterwards.
  EXPECT_FALSE(e->paProcess()->isVisible());
}

// Server objects use a connection of the host's own, separate from that of its databases, so one
// can be closed and reopened while the other stays up.
TEST_F(ExplorerServerObjectsTest, DisconnectOnAServerNodeClosesTheHostButNotItsDatabases) {
  CreateServer(QStringLiteral("s"));
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  TTreeListNode *node = Child(ServersFolder(), Prefix + "s");
  ASSERT_NE(node, nullptr);
  Tree()->SetFocusedNode(node);
  // Captions and enabled states are worked out in UpdateActions, so it is called after each move
  // of the focus and before they are read.
  e->UpdateActions();
  EXPECT_FALSE(e->Action("aConnectToDb")->isEnabled());
  EXPECT_TRUE(e->Action("aDisconnectFromDB")->isEnabled());
  e->Action("aDisconnectFromDB")->trigger();
  Process();
  // The host's server objects are closed, the focus waits on their folder.
  EXPECT_EQ(ServerObjects()->Count(), 0);
  // The folder is back in its unopened state: empty, but offering to be opened again.
  EXPECT_TRUE(ServerObjects()->HasChildren());
  EXPECT_EQ(Tree()->FocusedNode(), ServerObjects());
  EXPECT_FALSE(e->IsHostConnected(Host()));
  EXPECT_TRUE(Shop()->Active());
  // Connect opens them again.
  e->UpdateActions();
  EXPECT_TRUE(e->Action("aConnectToDb")->isEnabled());
  EXPECT_EQ(e->Action("aConnectToDb")->text(), QStringLiteral("Connect to Host"));
  e->Action("aConnectToDb")->trigger();
  EXPECT_EQ(Texts(Tree(), ServerObjects()), QStringList({"Federated servers"}));
  // Back on a database node the captions are the database ones.
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  e->UpdateActions();
  EXPECT_EQ(e->Action("aConnectToDb")->text(), QStringLiteral("Connect to Database"));
}

// One action serves whichever host has the focus: its caption, check mark and enabled state are
// worked out from the focused node, and without a node it has no host to act on.
TEST_F(ExplorerServerObjectsTest, TheRefreshOnConnectionActionFollowsTheFocusedHost) {
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  // A second host that is not connected, to show that the caption follows the focus and not the
  // connection.
  RegisterOffline(QStringLiteral("far"), QStringLiteral("far.invalid"));
  e->FillObjectsTree();
  QAction *action = e->Action("aRefreshServObjOnConn");
  ASSERT_NE(action, nullptr);
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  e->UpdateActions();
  EXPECT_EQ(action->text(), "Refresh Server Objects of " + Caption() + " on Connection");
  EXPECT_TRUE(action->isEnabled());
  EXPECT_FALSE(action->isChecked());
  // The action is a toggle: the first trigger sets the mark for the host, the second one takes it
  // away.
  action->trigger();
  EXPECT_TRUE(e->IsRefreshOnConnection(Caption()));
  EXPECT_TRUE(action->isChecked());
  action->trigger();
  EXPECT_FALSE(e->IsRefreshOnConnection(Caption()));
  Tree()->SetFocusedNode(Top(QStringLiteral("far.invalid")));
  e->UpdateActions();
  EXPECT_EQ(action->text(), QStringLiteral("Refresh Server Objects of far.invalid on Connection"));
  Tree()->SetFocusedNode(nullptr);
  e->UpdateActions();
  EXPECT_EQ(action->text(), QStringLiteral("Refresh Server Objects on Connection"));
  EXPECT_FALSE(action->isEnabled());
}

TEST_F(ExplorerServerObjectsTest, TheConnectionTestOfAnUnlistedHostLeavesTheHostListAsItWas) {
  // Called for its effect: it registers the database, so that the tree filled next has a host
  // node, and leaves it closed.
  Shop();
  Explorer()->FillObjectsTree();
  ASSERT_EQ(HostList().Count(), 0);
  Tree()->SetFocusedNode(HostTop());
  Dialogs.Shown.clear();
  Explorer()->aTestConnectExecute();
  EXPECT_EQ(Dialogs.Shown, QStringList({"Connected!"}));
  // The test has to work with a host of its own making and leave nothing behind; an entry here
  // would turn the host into a listed one.
  EXPECT_EQ(HostList().Count(), 0);
}

// Three servers, two of them selected: the third one shows that the selection is respected, both
// in the tree and on the server.
TEST_F(ExplorerServerObjectsTest, DroppingTwoServersRemovesThemAndTheirNodes) {
  const QString p = CreateServer(QStringLiteral("p"));
  const QString q = CreateServer(QStringLiteral("q"));
  CreateServer(QStringLiteral("r"));
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  Tree()->ClearSelectionOfNodes();
  Tree()->SelectNode(Child(ServersFolder(), p), true);
  Tree()->SelectNode(Child(ServersFolder(), q), true);
  EXPECT_TRUE(e->DropSelNodes(Tree(), false)) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(OwnServers(), QStringList({"r"}));
  // Asks the server itself, since the tree could be right while nothing was dropped. QString::arg
  // leaves the doubled percent sign as it is; in LIKE two of them match the same as one.
  EXPECT_EQ(ClientQuery(Server, QStringLiteral("SELECT Server_name FROM mysql.servers WHERE "
                                               "Server_name LIKE '%1%%' ORDER BY 1")
                                    .arg(Prefix)),
            QStringList({Prefix + "r"}));
}

// The Drop command on one server asks by the server's name as the tree
// shows it, a quote, a backquote and wildcards in it, and drops it on Yes.
TEST_F(ExplorerServerObjectsTest, TheDropCommandAsksByTheServersOwnName) {
  // Has the characters that could go wrong on the way: the quote ends an SQL string, the backquote
  // ends an identifier, and the percent sign and underscore are wildcards in LIKE.
  const QString name = Prefix + QStringLiteral("o'q`%_x");
  const QString quoted = QuoteMySqlIdentifier(name);
  // Stored in quoted form and before the server is made, so that TearDown can drop it even if a
  // later check ends the test.
  Created << quoted;
  const QStringList out = ClientQuery(
      Server,
      QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h')").arg(quoted));
  ASSERT_TRUE(out.isEmpty()) << out.join('\n').toStdString();
  // The question is asked just when this confirmation is on, so the test does not rely on the
  // default.
  Settings().Environment()->Confirmations()->SetDropObject(true);
  ShowAndConnect(Shop());
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  TTreeListNode *node = Child(ServersFolder(), name);
  ASSERT_NE(node, nullptr);
  Tree()->ClearSelectionOfNodes();
  Tree()->SetFocusedNode(node);
  Tree()->SelectNode(node, true);
  Explorer()->UpdateActions();
  QAction *drop = Explorer()->Action(QStringLiteral("aDropObject"));
  ASSERT_TRUE(drop->isEnabled());
  Dialogs.Shown.clear();
  // Has to be in place before the trigger, since the dialog takes its answer while the command
  // runs.
  Dialogs.Answers = {{mrYes}};
  drop->trigger();
  Process();
  EXPECT_EQ(Dialogs.Shown.join('\n').toStdString(),
            ("Are you sure to drop federated server " + name + "?").toStdString());
  EXPECT_TRUE(ClientQuery(Server, QStringLiteral("SELECT Server_name FROM mysql.servers WHERE "
                                                 "Server_name LIKE '%1%%'")
                                      .arg(Prefix))
                  .isEmpty());
  EXPECT_EQ(Child(ServersFolder(), name), nullptr);
}

// A drop of several objects can stop halfway. Here p is dropped and q fails, and the list in
// memory has to match the server afterwards although the call ends in an exception.
TEST_F(ExplorerServerObjectsTest, AFailingDropReloadsTheNamesAndReachesTheCaller) {
  const QString p = CreateServer(QStringLiteral("p"));
  const QString q = CreateServer(QStringLiteral("q"));
  ShowAndConnect(Shop());
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  // Dropped by someone else meanwhile: the second drop fails.
  ClientQuery(Server, QStringLiteral("DROP SERVER %1").arg(q));
  Tree()->ClearSelectionOfNodes();
  Tree()->SelectNode(Child(ServersFolder(), p), true);
  Tree()->SelectNode(Child(ServersFolder(), q), true);
  EXPECT_ANY_THROW(Explorer()->DropSelNodes(Tree(), false));
  // Both must be gone: p because it was dropped, q because the names were read again after the
  // error.
  EXPECT_EQ(Host()->Servers()->FindByName(p), nullptr);
  EXPECT_EQ(Host()->Servers()->FindByName(q), nullptr);
  EXPECT_TRUE(ClientQuery(Server, QStringLiteral("SELECT Server_name FROM mysql.servers WHERE "
                                                 "Server_name LIKE '%1%%'")
                                      .arg(Prefix))
                  .isEmpty());
}

// Without host nodes there is no place to show server objects, so the host's own connection is
// closed, while the database connection and its node stay.
TEST_F(ExplorerServerObjectsTest, HidingHostsClosesTheServerObjectsOfConnectedHosts) {
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ServerObjects()->SetExpanded(true);
  ASSERT_TRUE(Host() && Host()->Active());
  Options()->SetShowHosts(false);
  e->FillObjectsTree();
  ASSERT_NE(Host(), nullptr); // kept: a database of it is connected
  EXPECT_FALSE(Host()->Active());
  EXPECT_TRUE(Shop()->Active());
  EXPECT_EQ(Texts(Tree()), QStringList({"shop"}));
}

// The counterpart of the offline test: the caption turns bold through the host's connection alone,
// with no database open, and plain again when that closes.
TEST_F(ExplorerServerObjectsTest, AHostNodeIsBoldWhileOnlyItsServerObjectsAreConnected) {
  CreateServer(QStringLiteral("s"));
  // Registers the database without connecting it, unlike ShowAndConnect, so that the host is the
  // one thing that connects.
  Shop();
  TfmDBExplorer *e = Explorer();
  e->show();
  e->FillObjectsTree();
  EXPECT_FALSE(e->IsNodeCaptionBold(HostTop(), enkServer, 0));
  // The host connects for its server objects; its database stays closed.
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  Process();
  ASSERT_TRUE(Host() && Host()->Active());
  EXPECT_FALSE(Shop()->Active());
  EXPECT_TRUE(e->IsNodeCaptionBold(HostTop(), enkServer, 0));
  Shoot(e, QStringLiteral("explorer-host-server-objects-only"));
  Tree()->SetFocusedNode(HostTop());
  e->UpdateActions();
  TBarPopupMenu *menu = e->PopupMenu(QStringLiteral("pmDatabase"));
  menu->Popup(Tree()->viewport()->mapToGlobal(QPoint(20, 10)));
  Process();
  Shoot(menu->Menu(), QStringLiteral("explorer-host-database-menu"));
  menu->Menu()->hide();
  // Closes the one connection there is, which leaves no reason for a bold caption.
  e->CloseServerObjects(Host());
  EXPECT_FALSE(e->IsNodeCaptionBold(HostTop(), enkServer, 0));
}

// A tab holds copies of the tree's nodes, so closing a database in the main tree has to reach its
// copy as well.
TEST_F(ExplorerServerObjectsTest, ATabOfTheHostsDatabasesFollowsADatabaseThatCloses) {
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  TTabItem *tab = e->CreateTabFromNode(
      TfmServObjDBExplorer::HostFolder(HostTop(), ImgDatabasesFolder), QStringLiteral("dbs"));
  ASSERT_NE(tab, nullptr);
  // Two steps: the host and its "Databases" folder.
  ASSERT_EQ(tab->Path().size(), 2);
  TTreeListNode *copy = Child(tab->TreeList()->Root(), QStringLiteral("shop"));
  ASSERT_NE(copy, nullptr);
  // The copy of a connected database comes with its children; without this check the zero at the
  // end would prove nothing.
  EXPECT_GT(copy->Count(), 0);
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  e->UpdateActions();
  e->Action("aDisconnectFromDB")->trigger();
  Process();
  ASSERT_FALSE(Shop()->Active()) << Dialogs.Shown.join('\n').toStdString();
  // Looked up again, because the update may have replaced the copy.
  copy = Child(tab->TreeList()->Root(), QStringLiteral("shop"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Count(), 0);
}

// Each way the branch can change has to show in the tab: a node added, the branch reloaded, the
// host's objects closed and the tab loaded again.
TEST_F(ExplorerServerObjectsTest, ATabOfAKindFolderFollowsItsBranch) {
  CreateServer(QStringLiteral("m"));
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  TTabItem *tab = e->CreateTabFromNode(ServersFolder(), QStringLiteral("servers"));
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->Path().size(), 3);
  // The same filter as OwnServers, but over the rows of the tab, whose top level is the content of
  // the kind folder.
  auto own = [this, tab] {
    QStringList names;
    for (const QString &text : Texts(tab->TreeList()))
      if (text.startsWith(Prefix))
        names << text.mid(Prefix.size());
    return names;
  };
  EXPECT_EQ(own(), QStringList({"m"}));
  // An editor's new object, then a reload of the branch.
  const QString n = CreateServer(QStringLiteral("n"));
  e->AddServerObjectToTree(n, 160, Host(), 343);
  EXPECT_EQ(own(), QStringList({"m", "n"}));
  CreateServer(QStringLiteral("o"));
  // "o" was made without telling the explorer, so it can reach the tab just through this reload.
  e->RefreshHostObjectBranch(Host(), 160, true);
  EXPECT_EQ(own(), QStringList({"m", "n", "o"}));
  // Closed and opened again, the tab waits, then loads.
  e->CloseServerObjects(Host());
  ASSERT_EQ(tab->TreeList()->Count(), 1);
  EXPECT_EQ(NodeObject(tab->TreeList()->Items(0))->ObjType(), eoPlaceholder);
  // Loads from the tab itself; the branch in the main tree was closed just before.
  e->LoadTabBranch(tab);
  EXPECT_EQ(own(), QStringList({"m", "n", "o"}));
}

// The pane below the tree shows a server's statement without its password,
// a line above it saying so: copied from there and run, it makes the server
// with no password rather than with a mask for one.
TEST_F(ExplorerServerObjectsTest, TheDDLPaneOfAServerLeavesItsPasswordOut) {
  // Options is what the server is made with, Shown the whole text expected in the pane, with %1
  // for the name. The second case has no password, hence no line about it, and shows PORT 3306
  // although none was given.
  struct TCase {
    const char *Suffix, *Options, *Shown;
  } const cases[] = {
      {"pw", "HOST '10.0.0.1', PORT 3307, USER 'u', PASSWORD 'Remote''s9', DATABASE 'd'",
       "-- The password is left out; add PASSWORD '...' to set it.\n"
       "CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST '10.0.0.1', PORT 3307, USER "
       "'u', DATABASE 'd');"},
      {"nopw", "HOST '10.0.0.2', DATABASE 'd'",
       "CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST '10.0.0.2', PORT 3306, DATABASE "
       "'d');"},
  };
  for (const TCase &c : cases) {
    const QString name = Prefix + c.Suffix;
    const QStringList out = ClientQuery(
        Server, QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (%2)")
                    .arg(name, QString::fromUtf8(c.Options)));
    ASSERT_TRUE(out.isEmpty()) << out.join('\n').toStdString();
    Created << name;
  }
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  e->resize(900, 700);
  // The command switches the pane over, so it must not run when the pane is already open.
  if (!e->spBottom()->IsOpened())
    e->aToggleSQLAExecute();
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Suffix);
    const QString name = Prefix + c.Suffix;
    const QString expected = QString::fromUtf8(c.Shown).arg(name);
    Tree()->SetFocusedNode(Child(ServersFolder(), name));
    TBaseDDLFrame *frame = nullptr;
    // The pane may fill some time after the focus moves, so its text is polled. The frame is
    // fetched again on each try, and line ends are made equal before comparing.
    ASSERT_TRUE(tessaly::test::WaitUntil([&] {
      frame = e->DDLFrame();
      return frame && QString(frame->Text()).replace("\r\n", "\n").trimmed() == expected;
    })) << (frame ? frame->Text().toStdString() : std::string("no pane"));
    // The password is Remote's9, written with a doubled quote. Looking for its tail also catches a
    // text cut off at that quote, with the rest left standing.
    EXPECT_FALSE(frame->Text().contains("s9")) << frame->Text().toStdString();
    if (c.Suffix == std::string("pw")) {
      Shoot(e, QStringLiteral("explorer-federated-server-ddl"));
      // run as it stands
      ClientQuery(Server, QStringLiteral("DROP SERVER ") + name);
      const QStringList out = ClientQuery(Server, frame->Text());
      EXPECT_TRUE(out.isEmpty()) << out.join('\n').toStdString();
      // The brackets make an empty password visible as "[]"; an empty value alone would be hard to
      // tell from no output, and NULL would not give brackets.
      EXPECT_EQ(ClientQuery(Server, QStringLiteral("SELECT CONCAT('[', Password, ']') FROM "
                                                   "mysql.servers WHERE Server_name = '%1'")
                                        .arg(name)),
                QStringList({"[]"}));
    }
  }
}

TEST_F(ExplorerServerObjectsTest, TheAssistantsEditCommandOpensTheChosenServersOnTheirHost) {
  const QString a = CreateServer(QStringLiteral("a"));
  const QString b = CreateServer(QStringLiteral("b"));
  const QString c = CreateServer(QStringLiteral("c"));
  QStringList opened;
  // Stands in for the program's editor: it notes the image and name it is called with and checks
  // that the host handed over is the listed one.
  ExplorerEntryPoints().ShowHostObjectEditor = [&opened, this](QObject *host, int image,
                                                               const QString &name) {
    opened << QStringLiteral("%1 %2").arg(image).arg(name);
    EXPECT_EQ(host, Host());
  };
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  if (!e->spBottom()->IsOpened())
    e->aToggleSQLAExecute();
  Tree()->SetFocusedNode(ServersFolder());
  // Fills the assistant list with the content of the focused folder; the rows are looked up there
  // and not in the tree.
  e->ShowFocusedNodeDetails();
  TTreeList *list = e->tlAssistant();
  auto row = [list](const QString &text) { return Child(list->Root(), text); };
  ASSERT_TRUE(row(a) && row(b) && row(c)) << Texts(list).join(',').toStdString();
  list->ClearSelectionOfNodes();
  list->SelectNode(row(a), true);
  list->SelectNode(row(b), true);
  e->UpdateActions();
  ASSERT_TRUE(e->Action("aEditObjects")->isEnabled());
  e->Action("aEditObjects")->trigger();
  // One call per selected row, in list order; c was not selected and must be missing.
  EXPECT_EQ(opened, QStringList({"343 " + a, "343 " + b}));
  // Without a selection the focused row opens.
  opened.clear();
  // Focus on c and an empty selection: the command falls back on the focused row.
  list->SetFocusedNode(row(c));
  list->ClearSelectionOfNodes();
  e->Action("aEditObjects")->trigger();
  EXPECT_EQ(opened, QStringList({"343 " + c}));
}

TEST_F(ExplorerHostBranchesTest, TheDatabaseMenuOffersTheLoadOnConnectionOptionAfterRefresh) {
  TBarItemLinks *links = Explorer()->PopupMenu(QStringLiteral("pmDatabase"))->ItemLinks();
  // Stays -1 when no entry carries the action; the two checks after the loop stop the test before
  // an index out of range is used.
  int refresh = -1;
  for (int i = 0; i < links->Count(); ++i)
    if (links->Items(i)->Item()->LinkAction() == Explorer()->Action("aRefresh"))
      refresh = i;
  ASSERT_GE(refresh, 0);
  ASSERT_LT(refresh + 1, links->Count());
  EXPECT_EQ(links->Items(refresh + 1)->Item()->LinkAction(),
            Explorer()->Action("aRefreshServObjOnConn"));
}

// --- a server of the test's own: many objects ---------------------------------------------

tessaly::test::PrivateMariaDb &HostsPrivateServer() {
  // Made on the first call and shared by later ones until the process ends, so what a test leaves
  // on it is still there for the next user.
  static tessaly::test::PrivateMariaDb server({});
  return server;
}

TEST_F(ExplorerHostBranchesTest, AFolderOfManyObjectsReportsItsProgressFromTheThousandth) {
  tessaly::test::PrivateMariaDb &own = HostsPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  // The server outlives a single test, so it is emptied first to make the count exact. Deleting
  // rows does not change what the running server has in memory; FLUSH PRIVILEGES makes it read the
  // table again.
  ASSERT_EQ(
      ClientQuery(own.Server(), QStringLiteral("DELETE FROM mysql.servers; FLUSH PRIVILEGES")),
      QStringList());
  // In parts: one argument of the client holds at most 128 KB.
  for (int part = 0; part < 5; ++part) {
    // A statement has 66 characters, so a part of 500 takes about 33 KB, while all 2500 in one go
    // would take about 165 KB. The numbers are padded to four digits, s0000 to s2499, so 42 gives
    // s0042.
    QString sql;
    for (int i = part * 500; i < part * 500 + 500; ++i)
      sql += QStringLiteral("CREATE SERVER s%1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h');")
                 .arg(i, 4, 10, QLatin1Char('0'));
    ASSERT_EQ(ClientQuery(own.Server(), sql), QStringList());
  }
  TMyDatabase *db = Register(QStringLiteral("own"), QStringLiteral("mysql"), own.Server());
  Explorer()->show();
  Explorer()->FillObjectsTree();
  // The database is opened first; its host's "Server Objects" folder is expanded after that.
  ASSERT_TRUE(Explorer()->OpenDatabase(db, false));
  TTreeListNode *serverObjects = ServerObjects(Top(GetDatabaseHostDisplayName(db)));
  serverObjects->SetExpanded(true);
  TTreeListNode *folder = Child(serverObjects, QStringLiteral("Federated servers"));
  // Cleared here so that nothing reported while connecting is counted.
  Recording()->Progress.clear();
  folder->SetExpanded(true);
  QStringList expected;
  // Reports come at 1000, 1100 and so on up to 2400, fifteen in all. The smaller counts stay
  // silent, and the last hundred ends at 2500 without a report of its own.
  for (int i = 1000; i < 2500; i += 100)
    expected << QStringLiteral("federated servers %1").arg(i);
  EXPECT_EQ(Recording()->Progress, expected);
  EXPECT_EQ(folder->Count(), 2500);
  // A refresh of the branch reads them again behind the progress panel.
  Recording()->Progress.clear();
  Explorer()->RefreshHostObjectBranch(Explorer()->NodeHost(serverObjects), 160, true);
  EXPECT_EQ(Recording()->Progress, expected);
  // The folder is searched for again instead of using the earlier pointer, as the reload may have
  // replaced its node.
  EXPECT_EQ(Child(serverObjects, QStringLiteral("Federated servers"))->Count(), 2500);
  EXPECT_TRUE(Explorer()->paProcess()->isHidden());
}

} // namespace
