// The host branches of the explorer: the "Databases" and "Server Objects"
// folders under every host, the kind folders loaded on demand, the tree
// operations editors call, the host commands, and tabs of server objects
// with hosts hidden.

#include "tests/shell/explorer/ExplorerTestSupport.h"

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/BarManager.h"

namespace {

using tessaly::test::MySqlServer;

// The explorer with its loading texts recorded.
class TRecordingExplorer : public TfmDBExplorer {
public:
  // Keeps each report as text and count, such as "federated servers 1000", before the base class
  // handles it, so a test can compare the whole sequence.
  void ShowLoadingProgress(const QString &text, int count) override {
    Progress << QStringLiteral("%1 %2").arg(text).arg(count);
    TfmDBExplorer::ShowLoadingProgress(text, count);
  }
  QStringList Progress;
};

// Works on databases registered with unreachable host names, or on a server the test brings
// itself, with hosts shown from the start.
class ExplorerHostBranchesTest : public ExplorerTest {
protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    Options()->SetShowHosts(true);
  }
  // The host list is reached through a global function and not owned by the fixture. It is emptied
  // after the base teardown so that hosts of one test are not found by the next.
  void TearDown() override {
    ExplorerTest::TearDown();
    HostList().Clear();
  }
  // Recording() casts the explorer without a check, which holds only as long as this override
  // creates a TRecordingExplorer.
  TfmDBExplorer *MakeExplorer() override { return CreateForm<TRecordingExplorer>(); }
  TRecordingExplorer *Recording() { return static_cast<TRecordingExplorer *>(Explorer()); }
  using ExplorerTest::Databases;
  // Finds the folder by its image index and not by its caption. The using declaration above is
  // needed because this overload would otherwise hide the one of the base class.
  static TTreeListNode *Databases(TTreeListNode *host) {
    return TfmServObjDBExplorer::HostFolder(host, ImgDatabasesFolder);
  }
  static TTreeListNode *ServerObjects(TTreeListNode *host) {
    return TfmServObjDBExplorer::HostFolder(host, ImgServerObjectsFolder);
  }
};

TEST_F(ExplorerHostBranchesTest, EveryHostHoldsItsDatabasesFolderAndItsServerObjectsFolder) {
  // Three databases share x.invalid, and B on y.invalid is registered between them, so the
  // grouping has to bring together entries that are not neighbours.
  RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  RegisterOffline(QStringLiteral("B"), QStringLiteral("y.invalid"));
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
  EXPECT_EQ(ServerObjects(x)->Count(), 0);
  EXPECT_EQ(e->GetNodeKind(Databases(x)), enkServerCategory);
  EXPECT_EQ(e->GetNodeKind(ServerObjects(x)), enkServerCategory);
  EXPECT_EQ(e->GetNodeKind(x), enkServer);
  TTreeListNode *nodeC = Child(Databases(x), QStringLiteral("C"));
  EXPECT_EQ(e->GetNodeKind(nodeC), enkDatabase);
  // The way back from a database to its node must lead into the folder under the host, not just to
  // a top node.
  EXPECT_EQ(e->GetDBRootNode(Tree(), c), nodeC);

  // A database unregistered goes; the last one of a host takes the host along.
  Repository().Databases()->Delete(1);
  // Index 1 was B, the only database of y.invalid, so that host has nothing left to show.
  e->FillObjectsTree();
  EXPECT_EQ(Texts(Tree()), QStringList({"x.invalid"}));
  // The indexes have moved up after the first deletion: the list is now A, C, D, so index 2 is D.
  Repository().Databases()->Delete(2);
  e->FillObjectsTree();
  EXPECT_EQ(Texts(Tree(), Databases(x)), QStringList({"A", "C"}));
  // The same pointer is expected, not just the same text: filling the tree again must keep the
  // nodes of databases that stay, since others may hold them.
  EXPECT_EQ(Child(Databases(x), QStringLiteral("C")), nodeC);

  // The flat tree takes the same database nodes out of the folders.
  Options()->SetShowHosts(false);
  e->FillObjectsTree();
  EXPECT_EQ(Texts(Tree()), QStringList({"A", "C"}));
  EXPECT_EQ(Top(QStringLiteral("C")), nodeC);
  Options()->SetShowHosts(true);
  e->FillObjectsTree();
  // The host node is looked up again by its text, because the flat tree in between had no host
  // nodes and x cannot be relied on any more.
  EXPECT_EQ(Child(Databases(Top(QStringLiteral("x.invalid"))), QStringLiteral("C")), nodeC);
}

// A tab that was made from a "Server Objects" folder has nothing to show once hosts are hidden. It
// then holds a single hint node, whose popup menu offers just the action that shows hosts again.
TEST_F(ExplorerHostBranchesTest, WithHostsHiddenATabOfServerObjectsAsksForThem) {
  RegisterOffline(QStringLiteral("A"), QStringLiteral("x.invalid"));
  TfmDBExplorer *e = Explorer();
  e->FillObjectsTree();
  TTabItem *tab = e->CreateTabFromNode(ServerObjects(Top(QStringLiteral("x.invalid"))),
                                       QStringLiteral("objects"));
  ASSERT_NE(tab, nullptr);
  Options()->SetShowHosts(false);
  e->FillObjectsTree();
  // An assertion that stops the test, since the next line takes the first node without checking
  // that there is one.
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
  EXPECT_EQ(menu->ItemLinks()->Items(0)->Item()->LinkAction(), e->Action("aShowHosts"));

  // Shown again, the tab waits to be loaded.
  Options()->SetShowHosts(true);
  e->FillObjectsTree();
  ASSERT_EQ(tab->TreeList()->Count(), 1);
  // Only a placeholder is expected: showing hosts again must not try to connect to the unreachable
  // host by itself.
  EXPECT_EQ(NodeObject(tab->TreeList()->Items(0))->ObjType(), eoPlaceholder);
}

// --- server objects of the sandbox ----------------------------------------------------------

class ExplorerServerObjectsTest : public ExplorerSandboxTest {
protected:
  // Works on the sandbox server with real federated servers. The process id goes into the prefix
  // of their names, for example "hb4711_" for process 4711, so that test processes running side by
  // side on one server do not meet each other's objects.
  void SetUp() override {
    ExplorerSandboxTest::SetUp();
    Options()->SetShowHosts(true);
    Prefix = QStringLiteral("hb%1_").arg(QCoreApplication::applicationPid());
  }
  void TearDown() override {
    // Runs before the base teardown, while the sandbox is still set up. IF EXISTS is needed
    // because several tests drop some of these servers themselves.
    for (const QString &name : Created)
      ClientQuery(Server, QStringLiteral("DROP SERVER IF EXISTS %1").arg(name));
    ExplorerSandboxTest::TearDown();
    HostList().Clear();
  }
  // A federated server of the test, made by the client.
  QString CreateServer(const QString &suffix) {
    const QString name = Prefix + suffix;
    // The client's output is empty on success, so any text is reported as the error. The name is
    // recorded in either case, which the IF EXISTS of the teardown allows for.
    const QStringList out = ClientQuery(
        Server, QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST "
                               "'127.0.0.1', DATABASE 'd')")
                    .arg(name));
    EXPECT_TRUE(out.isEmpty()) << out.join('\n').toStdString();
    Created << name;
    return name;
  }
  // The display name is also the text of the host's top node, which is how HostTop finds it.
  QString Caption() { return GetDatabaseHostDisplayName(Shop()); }
  TTreeListNode *HostTop() { return Top(Caption()); }
  TTreeListNode *ServerObjects() {
    return TfmServObjDBExplorer::HostFolder(HostTop(), ImgServerObjectsFolder);
  }
  TTreeListNode *ServersFolder() {
    return Child(ServerObjects(), QStringLiteral("Federated servers"));
  }
  // Looks the host up by name, port and connection type each time instead of keeping a pointer.
  // The result is null as long as the host is not in the list, so tests check it before using it
  // where that matters.
  TMyHost *Host() {
    return qobject_cast<TMyHost *>(
        HostList().FindByName(Shop()->Host(), Shop()->Port(), Shop()->DBConnectionType()));
  }
  // The names of the test's servers in the folder.
  QStringList OwnServers() {
    // Other servers may exist in the sandbox, so only names with the test's prefix count. The
    // prefix is cut off: "hb4711_a" is returned as "a", which keeps the expected lists free of the
    // process id.
    QStringList names;
    for (const QString &text : Texts(Tree(), ServersFolder()))
      if (text.startsWith(Prefix))
        names << text.mid(Prefix.size());
    return names;
  }

  QString Prefix;
  QStringList Created;
};

TEST_F(ExplorerServerObjectsTest, OpeningServerObjectsMakesKindFoldersAndAFolderReadsItsNames) {
  // Created in the order b, a, so that the expected order a, b further down shows sorting and not
  // the order of creation.
  CreateServer(QStringLiteral("b"));
  CreateServer(QStringLiteral("a"));
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ASSERT_NE(ServerObjects(), nullptr);
  EXPECT_EQ(ServerObjects()->Count(), 0);
  // Opening the folder is what connects the host; until then the node only claims to have
  // children.
  ServerObjects()->SetExpanded(true);
  Process();
  // The host connected, its one kind got a folder, and no object was read.
  ASSERT_NE(Host(), nullptr);
  EXPECT_TRUE(Host()->Active());
  EXPECT_EQ(Texts(Tree(), ServerObjects()), QStringList({"Federated servers"}));
  TTreeListNode *folder = ServersFolder();
  EXPECT_TRUE(folder->HasChildren());
  EXPECT_EQ(folder->Count(), 0);
  // Loading goes in two stages: opening "Server Objects" makes the kind folders, and the names are
  // read only when such a folder is opened.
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
  e->GetNodeDatabaseSuffix(a, suffix);
  // The suffix names the host, as a server object belongs to no database.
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
  // The mark is kept under the host's display name and has to be set before the connection, since
  // connecting is what looks at it.
  e->SetRefreshOnConnection(GetDatabaseHostDisplayName(Shop()), true);
  ShowAndConnect(Shop());
  ASSERT_NE(ServersFolder(), nullptr);
  // No folder was expanded by the test, so the names can only have been read along with the
  // connection.
  EXPECT_EQ(OwnServers(), QStringList({"x"}));
  EXPECT_TRUE(ServerObjects()->Expanded());
  // Takes the mark back, so that it does not stay set for this host name after the test.
  e->SetRefreshOnConnection(Caption(), false);
}

TEST_F(ExplorerServerObjectsTest, EditorsKeepTheBranchInStep) {
  CreateServer(QStringLiteral("m"));
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  // Opens only the outer folder. The kind folder below stays unloaded, which the first call of
  // AddServerObjectToTree depends on.
  ServerObjects()->SetExpanded(true);
  // A folder not loaded yet is loaded instead, with the new object.
  const QString late = CreateServer(QStringLiteral("c"));
  e->AddServerObjectToTree(late, 160, Host(), 343);
  // Only "c" was passed in, yet "m" is there too: the whole folder was read from the server.
  EXPECT_EQ(OwnServers(), QStringList({"c", "m"}));
  // In a loaded folder the node goes to its sorted place, once.
  e->AddServerObjectToTree(Prefix + "d", 160, Host(), 343);
  e->AddServerObjectToTree(Prefix + "d", 160, Host(), 343);
  // "d" was never created on the server, so it can come only from the added node; a fresh read of
  // the folder would have lost it. The second call must not add it twice.
  EXPECT_EQ(OwnServers(), QStringList({"c", "d", "m"}));
  TExplorerObject *d = NodeObject(Child(ServersFolder(), Prefix + "d"));
  EXPECT_EQ(d->ObjType(), 343);
  EXPECT_EQ(d->HostName(), Shop()->Host());
  e->RemoveServerObjectFromTree(Prefix + "d", 160, Host());
  EXPECT_EQ(OwnServers(), QStringList({"c", "m"}));
  // A refresh of the branch reads the server again.
  ClientQuery(Server, QStringLiteral("DROP SERVER %1").arg(late));
  // The client dropped "c" behind the explorer's back, so its node goes only if the names are
  // really read again.
  e->RefreshHostObjectBranch(Host(), 160, true);
  EXPECT_EQ(OwnServers(), QStringList({"m"}));
  EXPECT_FALSE(e->paProcess()->isVisible());
}

TEST_F(ExplorerServerObjectsTest, DisconnectOnAServerNodeClosesTheHostButNotItsDatabases) {
  CreateServer(QStringLiteral("s"));
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  // The focus is set two levels below the host, on a single object, to show that the commands find
  // the host from any depth of the branch.
  TTreeListNode *node = Child(ServersFolder(), Prefix + "s");
  ASSERT_NE(node, nullptr);
  Tree()->SetFocusedNode(node);
  e->UpdateActions();
  EXPECT_FALSE(e->Action("aConnectToDb")->isEnabled());
  EXPECT_TRUE(e->Action("aDisconnectFromDB")->isEnabled());
  e->Action("aDisconnectFromDB")->trigger();
  Process();
  // The host's server objects are closed, the focus waits on their folder.
  EXPECT_EQ(ServerObjects()->Count(), 0);
  EXPECT_TRUE(ServerObjects()->HasChildren());
  EXPECT_EQ(Tree()->FocusedNode(), ServerObjects());
  EXPECT_FALSE(e->IsHostConnected(Host()));
  // The host's connection for server objects and the database's connection are separate, so
  // closing the first leaves the second open.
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

TEST_F(ExplorerServerObjectsTest, TheRefreshOnConnectionActionFollowsTheFocusedHost) {
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  // Gives the tree a second host, never connected, so that the caption can be seen to change with
  // the focus.
  RegisterOffline(QStringLiteral("far"), QStringLiteral("far.invalid"));
  e->FillObjectsTree();
  QAction *action = e->Action("aRefreshServObjOnConn");
  ASSERT_NE(action, nullptr);
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  e->UpdateActions();
  EXPECT_EQ(action->text(), "Refresh Server Objects of " + Caption() + " on Connection");
  EXPECT_TRUE(action->isEnabled());
  EXPECT_FALSE(action->isChecked());
  // The action toggles: the first trigger sets the mark and the second takes it away, which also
  // leaves none behind.
  action->trigger();
  EXPECT_TRUE(e->IsRefreshOnConnection(Caption()));
  EXPECT_TRUE(action->isChecked());
  action->trigger();
  EXPECT_FALSE(e->IsRefreshOnConnection(Caption()));
  Tree()->SetFocusedNode(Top(QStringLiteral("far.invalid")));
  e->UpdateActions();
  EXPECT_EQ(action->text(), QStringLiteral("Refresh Server Objects of far.invalid on Connection"));
  // Without a focused node there is no host to name or to mark, so the caption loses the name and
  // the action is disabled.
  Tree()->SetFocusedNode(nullptr);
  e->UpdateActions();
  EXPECT_EQ(action->text(), QStringLiteral("Refresh Server Objects on Connection"));
  EXPECT_FALSE(action->isEnabled());
}

TEST_F(ExplorerServerObjectsTest, TheConnectionTestOfAnUnlistedHostLeavesTheHostListAsItWas) {
  // Called for its effect alone: the database must be registered before the tree is filled, or
  // there would be no host node to focus.
  Shop();
  Explorer()->FillObjectsTree();
  ASSERT_EQ(HostList().Count(), 0);
  Tree()->SetFocusedNode(HostTop());
  // Forgets dialogs from the set-up, so that the comparison sees just the one of the connection
  // test.
  Dialogs.Shown.clear();
  Explorer()->aTestConnectExecute();
  EXPECT_EQ(Dialogs.Shown, QStringList({"Connected!"}));
  // The test has to work with a host of its own for the moment; one left in the list would look
  // like a host the user had opened.
  EXPECT_EQ(HostList().Count(), 0);
}

TEST_F(ExplorerServerObjectsTest, DroppingTwoServersRemovesThemAndTheirNodes) {
  const QString p = CreateServer(QStringLiteral("p"));
  const QString q = CreateServer(QStringLiteral("q"));
  CreateServer(QStringLiteral("r"));
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ServerObjects()->SetExpanded(true);
  ServersFolder()->SetExpanded(true);
  // Drops whatever selection the earlier steps left, so that exactly p and q are taken.
  Tree()->ClearSelectionOfNodes();
  Tree()->SelectNode(Child(ServersFolder(), p), true);
  Tree()->SelectNode(Child(ServersFolder(), q), true);
  // A refusal shows up as a false result with a dialog, so the recorded dialog texts are printed
  // on failure.
  EXPECT_TRUE(e->DropSelNodes(Tree(), false)) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(OwnServers(), QStringList({"r"}));
  // Asks the server itself, since the tree alone could lose nodes without a drop. QString::arg
  // leaves the doubled percent sign as it is, and in LIKE two of them match the same as one.
  EXPECT_EQ(ClientQuery(Server, QStringLiteral("SELECT Server_name FROM mysql.servers WHERE "
                                               "Server_name LIKE '%1%%' ORDER BY 1")
                                    .arg(Prefix)),
            QStringList({Prefix + "r"}));
}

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
  // The error must come out of DropSelNodes and not be swallowed, although the first drop has
  // already been carried out.
  EXPECT_ANY_THROW(Explorer()->DropSelNodes(Tree(), false));
  // Neither name may survive: p was dropped by the call and q by the client. A list left as it was
  // before the failure would still hold stale entries.
  EXPECT_EQ(Host()->Servers()->FindByName(p), nullptr);
  EXPECT_EQ(Host()->Servers()->FindByName(q), nullptr);
  EXPECT_TRUE(ClientQuery(Server, QStringLiteral("SELECT Server_name FROM mysql.servers WHERE "
                                                 "Server_name LIKE '%1%%'")
                                      .arg(Prefix))
                  .isEmpty());
}

TEST_F(ExplorerServerObjectsTest, HidingHostsClosesTheServerObjectsOfConnectedHosts) {
  ShowAndConnect(Shop());
  TfmDBExplorer *e = Explorer();
  ServerObjects()->SetExpanded(true);
  // Makes sure the host is really connected first; otherwise the later check that it is closed
  // would prove nothing.
  ASSERT_TRUE(Host() && Host()->Active());
  Options()->SetShowHosts(false);
  e->FillObjectsTree();
  ASSERT_NE(Host(), nullptr); // kept: a database of it is connected
  EXPECT_FALSE(Host()->Active());
  EXPECT_TRUE(Shop()->Active());
  EXPECT_EQ(Texts(Tree()), QStringList({"shop"}));
}

// --- a server of the test's own: many objects ---------------------------------------------

tessaly::test::PrivateMariaDb &HostsPrivateServer() {
  // A static local is built on the first call and lives until the process ends, so the private
  // server starts only if a test needs it, and only once.
  static tessaly::test::PrivateMariaDb server({});
  return server;
}

TEST_F(ExplorerHostBranchesTest, AFolderOfManyObjectsReportsItsProgressFromTheThousandth) {
  tessaly::test::PrivateMariaDb &own = HostsPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  // Empties the table so that the count below is exactly 2500. Deleting rows directly bypasses the
  // server's own cache of federated servers; FLUSH PRIVILEGES makes it read the table again.
  ASSERT_EQ(
      ClientQuery(own.Server(), QStringLiteral("DELETE FROM mysql.servers; FLUSH PRIVILEGES")),
      QStringList());
  // In parts: one argument of the client holds at most 128 KB.
  for (int part = 0; part < 5; ++part) {
    // One statement has 66 characters, so a part of 500 takes about 33,000 bytes, while all 2500
    // at once would need 165,000 and exceed the limit. The numbers are padded to four digits,
    // s0000 to s2499, so sorting by name keeps their order.
    QString sql;
    for (int i = part * 500; i < part * 500 + 500; ++i)
      sql += QStringLiteral("CREATE SERVER s%1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h');")
                 .arg(i, 4, 10, QLatin1Char('0'));
    ASSERT_EQ(ClientQuery(own.Server(), sql), QStringList());
  }
  TMyDatabase *db = Register(QStringLiteral("own"), QStringLiteral("mysql"), own.Server());
  Explorer()->show();
  Explorer()->FillObjectsTree();
  ASSERT_TRUE(Explorer()->OpenDatabase(db, false));
  TTreeListNode *serverObjects = ServerObjects(Top(GetDatabaseHostDisplayName(db)));
  serverObjects->SetExpanded(true);
  TTreeListNode *folder = Child(serverObjects, QStringLiteral("Federated servers"));
  Recording()->Progress.clear();
  folder->SetExpanded(true);
  QStringList expected;
  // Gives fifteen reports, from 1000 to 2400 in steps of 100. Nothing is expected below 1000, nor
  // at 2500, where the last object has been passed.
  for (int i = 1000; i < 2500; i += 100)
    expected << QStringLiteral("federated servers %1").arg(i);
  EXPECT_EQ(Recording()->Progress, expected);
  EXPECT_EQ(folder->Count(), 2500);
  // A refresh of the branch reads them again behind the progress panel.
  Recording()->Progress.clear();
  // The fixture has no sandbox host to look up, so the host is taken from the node.
  Explorer()->RefreshHostObjectBranch(Explorer()->NodeHost(serverObjects), 160, true);
  EXPECT_EQ(Recording()->Progress, expected);
  // The folder is looked up again, as the refresh may have replaced its node.
  EXPECT_EQ(Child(serverObjects, QStringLiteral("Federated servers"))->Count(), 2500);
  EXPECT_TRUE(Explorer()->paProcess()->isHidden());
}

} // namespace
