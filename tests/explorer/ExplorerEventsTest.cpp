// The tree answering the user: selection, double click, keys, dragging,
// renaming in place and opening objects that are gone.

#include "tests/explorer/ExplorerTestSupport.h"

#include "metadata/ServObjMeta.h"
#include "platform/db/DB.h"

#include <QLineEdit>
#include <QProcess>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QTest>

namespace {

using tessaly::test::MySqlServer;

// Fixture for the tests that act on the tree as a user would. Its two helpers cover both ends of a
// rename: one drives the explorer's editing handlers, the other asks the server which tables it
// holds, so a test can compare what the tree shows with what really happened.
class ExplorerEventsTest : public ExplorerSandboxTest {
protected:
  // Plays an in-place edit without an editor widget: MainTreeEditing has to permit it, then the
  // node gets the new text and MainTreeEdited acts on it. The node already carries the new text
  // when MainTreeEdited runs, so a refused rename has to put the old one back. A failed ASSERT
  // here leaves only this helper, and the calling test goes on.
  void Rename(TTreeListNode *node, const QString &text) {
    Tree()->SetFocusedNode(node);
    bool allow = false;
    // Starts from false, so the edit goes ahead only if the handler itself grants it.
    Explorer()->MainTreeEditing(Tree(), node, allow);
    ASSERT_TRUE(allow);
    node->SetText(text);
    Explorer()->MainTreeEdited(Tree(), node, text);
  }
  // Reads the names over a connection of its own, so the answer comes from the server and not from
  // lists the explorer's database object may still hold.
  QStringList ServerTables() {
    QStringList names;
    TMyDatabase probe;
    probe.SetName(Schema->Main.Name());
    probe.SetHost(Server.Host);
    probe.SetPort(QString::number(Server.Port));
    probe.SetLogin(Server.User);
    probe.SetPassword(Server.Password);
    probe.Connect();
    // The table type is filtered in the statement, which keeps views such as v_orders out; column
    // 0 of each row is the name.
    for (const QStringList &row :
         probe.ReadRows(QStringLiteral("SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'")).Rows)
      names << row.value(0);
    probe.Disconnect();
    return names;
  }
};

TEST_F(ExplorerEventsTest, ObjectsOfDifferentFoldersAreNotSelectedTogether) {
  ShowAndConnect(Shop());
  TTreeListNode *customers = Object(Shop(), 1, "customers");
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  TTreeListNode *view = Object(Shop(), 30, "v_orders");
  // customers and orders share folder 1 and may be selected together. Adding v_orders from folder
  // 30 must not give three nodes: the selection falls back to customers alone.
  Tree()->SetFocusedNode(customers);
  Tree()->SelectNode(orders, true);
  EXPECT_EQ(Tree()->SelectedNodes().size(), 2);
  Tree()->SelectNode(view, true);
  EXPECT_EQ(Tree()->SelectedNodes(), QList<TTreeListNode *>({customers}));
}

TEST_F(ExplorerEventsTest, DoubleClickConnectsADatabaseAndTogglesAConnectedOne) {
  Shop();
  Explorer()->show();
  Explorer()->FillObjectsTree();
  Process();
  TTreeListNode *node = DatabaseNode(Shop());
  ASSERT_NE(node, nullptr);
  // Image 1 marks a closed database and image 0 a connected one; the other tests here read the
  // node's state the same way.
  ASSERT_EQ(node->ImageIndex(), 1);
  Tree()->SetFocusedNode(node);
  Explorer()->UpdateActions(); // as the program does when idle
  DoubleClick(node);
  EXPECT_TRUE(Shop()->Active());
  EXPECT_EQ(node->ImageIndex(), 0);
  EXPECT_GT(node->Count(), 0);
  EXPECT_TRUE(node->Expanded()); // opened by the connect, not collapsed by the click
  // The database is connected by now, so the same gesture only flips the node: expanded after the
  // first double click, collapsed after the second, expanded after the third.
  DoubleClick(node);
  EXPECT_FALSE(node->Expanded());
  DoubleClick(node);
  EXPECT_TRUE(node->Expanded());
}

// What was made and dropped with another client while the database was
// closed shows when it is connected again.
TEST_F(ExplorerEventsTest, ReconnectingListsWhatChangedWhileDisconnected) {
  Shop();
  Explorer()->show();
  Explorer()->FillObjectsTree();
  Process();
  TTreeListNode *node = DatabaseNode(Shop());
  ASSERT_NE(node, nullptr);
  DoubleClick(node);
  ASSERT_TRUE(Shop()->Active());
  ASSERT_EQ(Texts(Tree(), Folder(Shop(), 1)), QStringList({"customers", "orders"}));
  ASSERT_EQ(Texts(Tree(), Folder(Shop(), 30)), QStringList({"v_broken", "v_orders"}));
  ASSERT_EQ(Texts(Tree(), Folder(Shop(), 8)), QStringList({"p_count"}));
  // The action works on the focused node, and triggering a disabled action does nothing. Focus,
  // UpdateActions and the check of isEnabled therefore come before the trigger.
  Tree()->SetFocusedNode(node);
  Explorer()->UpdateActions();
  ASSERT_TRUE(Explorer()->Action(QStringLiteral("aDisconnectFromDB"))->isEnabled());
  Explorer()->Action(QStringLiteral("aDisconnectFromDB"))->trigger();
  Process();
  ASSERT_FALSE(Shop()->Active());
  // These statements go through Schema->Main while Shop() is closed, so the explorer hears of none
  // of them. Each touches another folder: fresh joins folder 1, v_broken leaves folder 30 and
  // p_new joins folder 8.
  Schema->Main.Exec(QStringLiteral("CREATE TABLE fresh (id INT)"));
  Schema->Main.Exec(QStringLiteral("DROP VIEW v_broken"));
  Schema->Main.Exec(QStringLiteral("CREATE PROCEDURE p_new() SELECT 1"));
  // Looked up again, because the node found before the disconnect need not be the one in the tree
  // now.
  node = DatabaseNode(Shop());
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->ImageIndex(), 1);
  Tree()->SetFocusedNode(node);
  Explorer()->UpdateActions(); // as the program does when idle
  DoubleClick(node);
  ASSERT_TRUE(Shop()->Active()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Texts(Tree(), Folder(Shop(), 1)), QStringList({"customers", "fresh", "orders"}));
  EXPECT_EQ(Texts(Tree(), Folder(Shop(), 30)), QStringList({"v_orders"}));
  EXPECT_EQ(Texts(Tree(), Folder(Shop(), 8)), QStringList({"p_count", "p_new"}));
}

// Another database's window that fails to read its server when it is told
// of the close (the server went away under both) leaves the closed
// database's node closed all the same.
TEST_F(ExplorerEventsTest, AWindowFailingAtTheCloseLeavesTheDatabaseClosedInTheTree) {
  ShowAndConnect(Shop());
  TTreeListNode *node = DatabaseNode(Shop());
  ASSERT_GT(node->Count(), 0);
  int told = 0;
  // Counts the call before throwing, so the test can tell that the failure really took place. The
  // lambda refers to the local counter and must not be called once the test body has ended.
  ExplorerWindowLinks().PostNeedRefresh = [&told](const QString &, const QString &, const QString &,
                                                  TManagerDatabase *, QWidget *, int, int) {
    ++told;
    throw EDatabaseError(QStringLiteral("Can't connect to server"));
  };
  Tree()->setFocus();
  Tree()->SetFocusedNode(node);
  Explorer()->UpdateActions();
  Explorer()->Action(QStringLiteral("aDisconnectFromDB"))->trigger();
  Process();
  // Without this check the test would also pass if the hook were never reached and nothing had
  // failed.
  EXPECT_GT(told, 0);
  ASSERT_FALSE(Shop()->Active());
  node = DatabaseNode(Shop());
  // A closed node has no children and shows image 1. The actions have to agree with it: connecting
  // is offered again and disconnecting is not.
  EXPECT_EQ(node->Count(), 0);
  EXPECT_EQ(node->ImageIndex(), 1);
  Explorer()->UpdateActions();
  EXPECT_TRUE(Explorer()->Action(QStringLiteral("aConnectToDb"))->isEnabled());
  EXPECT_FALSE(Explorer()->Action(QStringLiteral("aDisconnectFromDB"))->isEnabled());
}

TEST_F(ExplorerEventsTest, EnterOpensObjectsAndNothingElse) {
  ShowAndConnect(Shop());
  TTreeListNode *tables = Folder(Shop(), 1);
  Tree()->setFocus();
  Tree()->SetFocusedNode(tables);
  // The folder may be open or closed at this point; what counts is that Enter leaves it as it was
  // and calls no entry point.
  const bool expanded = tables->Expanded();
  QTest::keyClick(Tree(), Qt::Key_Return);
  EXPECT_EQ(tables->Expanded(), expanded);
  EXPECT_TRUE(Calls.isEmpty()) << Calls.join('\n').toStdString();
  // Calls was empty up to here, so the single entry expected below comes from this one key press.
  Tree()->SetFocusedNode(Object(Shop(), 1, "orders"));
  QTest::keyClick(Tree(), Qt::Key_Return);
  EXPECT_EQ(Calls, QStringList({"ShowTableEditor: orders @ shop"}));
}

TEST_F(ExplorerEventsTest, F5RefreshesTheFocusedFolder) {
  ShowAndConnect(Shop());
  // Created behind the explorer's back after its lists were read, so fresh can reach the tree only
  // through the refresh.
  Schema->Main.Exec(QStringLiteral("CREATE TABLE fresh (id INT)"));
  Tree()->setFocus();
  Tree()->SetFocusedNode(Folder(Shop(), 1));
  QTest::keyClick(Tree(), Qt::Key_F5);
  Process();
  EXPECT_EQ(Texts(Tree(), Folder(Shop(), 1)), QStringList({"customers", "fresh", "orders"}));
}

TEST_F(ExplorerEventsTest, TypingSearchesOnlyWhileNamesAreNotEditedInPlace) {
  ShowAndConnect(Shop());
  TTreeListNode *customers = Object(Shop(), 1, "customers");
  Tree()->setFocus();
  // The same key is pressed twice with customers focused. While names are edited in place the
  // letter must not move the focus; with the option off it jumps to orders, the table that begins
  // with it.
  Options()->SetRenameInPlace(true);
  Tree()->SetFocusedNode(customers);
  QTest::keyClick(Tree(), Qt::Key_O);
  EXPECT_EQ(Tree()->FocusedNode(), customers);
  Options()->SetRenameInPlace(false);
  QTest::keyClick(Tree(), Qt::Key_O);
  EXPECT_EQ(Tree()->FocusedNode(), Object(Shop(), 1, "orders"));
}

TEST_F(ExplorerEventsTest, TablesAreDraggedOntoOtherConnectedDatabasesOnly) {
  TMyDatabase *other = Register(QStringLiteral("stock"), Schema->Other.Name(), Server);
  TMyDatabase *far = RegisterOffline(QStringLiteral("far"), QStringLiteral("far.invalid"));
  ShowAndConnect(Shop());
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  Tree()->SetFocusedNode(orders);
  // Starts from true, so the handler has to refuse by clearing it. After the two refusals it is
  // false, and the last call has to set it again.
  bool accept = true;
  TfmDBExplorer *e = Explorer();
  // Naming the base class in the call bypasses any override in TfmDBExplorer, so the rule is
  // checked on the base implementation alone.
  e->TfmBaseDBExplorer::MainTreeDragOver(Tree(), Tree(), DatabaseNode(far), QPoint(), accept);
  EXPECT_FALSE(accept);
  e->TfmBaseDBExplorer::MainTreeDragOver(Tree(), Tree(), DatabaseNode(other), QPoint(), accept);
  EXPECT_FALSE(accept); // not connected yet
  ASSERT_TRUE(e->OpenDatabase(other, false));
  // No argument of the drag handler names the dragged node; the focused node tells it. Focus is
  // therefore put back on orders after the other database was opened.
  Tree()->SetFocusedNode(orders);
  e->TfmBaseDBExplorer::MainTreeDragOver(Tree(), Tree(), DatabaseNode(other), QPoint(), accept);
  EXPECT_TRUE(accept);
  // Both flags start opposite to what is expected, so the handler has to write them.
  bool isCopy = false, done = false;
  e->MainTreeMoveTo(Tree(), DatabaseNode(other), {orders}, isCopy, done);
  EXPECT_TRUE(done);
  EXPECT_TRUE(isCopy);
  ASSERT_EQ(Calls.size(), 1);
  EXPECT_TRUE(Calls.first().startsWith(QStringLiteral("DragCopyObject: shop -> stock: orders")))
      << Calls.first().toStdString();
}

TEST_F(ExplorerEventsTest, DroppedTablesGoToTheCopyWizardWithTheirNamesAndKind) {
  TMyDatabase *other = Register(QStringLiteral("stock"), Schema->Other.Name(), Server);
  ShowAndConnect(Shop());
  ASSERT_TRUE(Explorer()->OpenDatabase(other, false));
  QStringList copies;
  // Records the call as text. The brackets hold the image number, followed by " folder" and "
  // host" only when those were passed, so an expected text without " host" also checks that no
  // host came along.
  ExplorerEntryPoints().DragCopyDatabase =
      [&copies](TManagerDatabase *from, TManagerDatabase *to, QObject *host, const QString &,
                int image, bool folder, const QStringList &names) {
        copies << QStringLiteral("%1 -> %2 (%3%4%5): %6")
                      .arg(from ? from->Alias() : QString(), to ? to->Alias() : QString(),
                           QString::number(image), folder ? QStringLiteral(" folder") : QString(),
                           host ? QStringLiteral(" host") : QString(), names.join(','));
      };
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  TTreeListNode *customers = Object(Shop(), 1, "customers");
  Tree()->SetFocusedNode(orders);
  bool accept = false;
  Explorer()->MainTreeDragOver(Tree(), Tree(), DatabaseNode(other), QPoint(), accept);
  ASSERT_TRUE(accept);
  // Starts from true and has to come back false: here the drop ends in DragCopyDatabase, not in
  // DragCopyObject as in the test above.
  bool isCopy = true, done = false;
  Explorer()->MainTreeMoveTo(Tree(), DatabaseNode(other), {orders, customers}, isCopy, done);
  EXPECT_TRUE(done);
  EXPECT_FALSE(isCopy);
  // The names arrive in the order the nodes were passed, orders before customers, and not in the
  // tree's order.
  EXPECT_EQ(copies, QStringList{QStringLiteral("shop -> stock (%1): orders,customers")
                                    .arg(orders->ImageIndex())});
  // the tables folder: every table, with the tables' item image
  TTreeListNode *tables = orders->Parent();
  ASSERT_NE(tables, nullptr);
  copies.clear();
  Tree()->SetFocusedNode(tables);
  accept = false;
  Explorer()->MainTreeDragOver(Tree(), Tree(), DatabaseNode(other), QPoint(), accept);
  ASSERT_TRUE(accept);
  Explorer()->MainTreeMoveTo(Tree(), DatabaseNode(other), {tables}, isCopy, done);
  // Nothing follows the colon: for a whole folder the name list is empty and the folder flag
  // stands for all its tables. The image is still that of a table node, not the folder's own.
  EXPECT_EQ(copies, QStringList{QStringLiteral("shop -> stock (%1 folder): ")
                                    .arg(orders->ImageIndex())});
}

// A database dropped on another server's node goes to the copy wizard with
// that server's host, also when none of the server's databases was
// connected yet; a server none of whose registrations lends its settings
// tells the user how to allow one and starts no copy.
TEST_F(ExplorerEventsTest, ADatabaseDroppedOnAServerNotYetConnectedFindsItsHost) {
  // Each row fills either Copy or Told and leaves the other empty, so the checks in the loop prove
  // both that the right thing happened and that the other did not.
  struct TCase {
    const char *Host;
    bool Lends;
    const char *Copy;
    const char *Told;
  } cases[] = {
      {"far.invalid", true, "shop -> far.invalid: far.invalid:3306 as clerk", ""},
      {"shut.invalid", false, "",
       "There are no databases in registration info of which it is allowed to use the info to "
       "get server objects."},
  };
  // Cleared at both ends of the test, so hosts already in the list cannot answer for the servers
  // registered here, and these do not remain for later.
  HostList().Clear();
  // Needed for the server nodes that Top() looks up further down; set before the tree is first
  // shown.
  Options()->SetShowHosts(true);
  QList<TMyDatabase *> offline;
  for (const TCase &c : cases) {
    TMyDatabase *db = RegisterOffline(QString::fromLatin1(c.Host), QString::fromLatin1(c.Host));
    db->SetLogin(QStringLiteral("clerk"));
    // The one setting that differs between the two servers, and so the reason why the first drop
    // finds a host and the second does not.
    db->SetUseDBInfoToConnectToHost(c.Lends);
    offline << db;
  }
  ShowAndConnect(Shop());
  QStringList copies;
  // The caption takes the target's place when no target database is passed. A host that is null or
  // not a THost is written as "no host", which would fail the comparison.
  ExplorerEntryPoints().DragCopyDatabase = [&copies](TManagerDatabase *from, TManagerDatabase *to,
                                                     QObject *host, const QString &caption, int,
                                                     bool, const QStringList &) {
    auto *h = qobject_cast<THost *>(host);
    copies << QStringLiteral("%1 -> %2: %3")
                  .arg(from ? from->Alias() : QString(), to ? to->Alias() : caption,
                       h ? QStringLiteral("%1:%2 as %3").arg(h->Name(), h->Port(), h->Login())
                         : QStringLiteral("no host"));
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Host);
    TTreeListNode *server = Top(QString::fromLatin1(c.Host));
    ASSERT_NE(server, nullptr) << Texts(Tree()).join(',').toStdString();
    TTreeListNode *shop = DatabaseNode(Shop());
    Tree()->SetFocusedNode(shop);
    bool accept = false;
    Explorer()->MainTreeDragOver(Tree(), Tree(), server, QPoint(), accept);
    // Both servers accept the drag, also the one that lends no settings; that case is turned down
    // only at the drop.
    ASSERT_TRUE(accept);
    copies.clear();
    Dialogs.Shown.clear();
    bool isCopy = true, done = false;
    Explorer()->MainTreeMoveTo(Tree(), server, {shop}, isCopy, done);
    // The drop counts as handled even when it ends in a message and no copy starts.
    EXPECT_TRUE(done);
    EXPECT_FALSE(isCopy);
    EXPECT_EQ(copies.join('\n'), QString::fromLatin1(c.Copy));
    // Only the text before the first carriage return is compared; the advice after it is left out.
    // With no dialog shown the result is empty, as the first row expects.
    EXPECT_EQ(Dialogs.Shown.join('\n').section(QLatin1Char('\r'), 0, 0),
              QString::fromLatin1(c.Told));
  }
  // Finding the host must not have opened any of the registered databases.
  for (TMyDatabase *db : offline)
    EXPECT_FALSE(db->Active());
  HostList().Clear();
}

TEST_F(ExplorerEventsTest, EditorTextIsTakenOnlyByFavoriteQueries) {
  ShowAndConnect(Shop());
  TTreeListNode *favorites = Child(DatabaseNode(Shop()), "Favorite Queries");
  ASSERT_NE(favorites, nullptr);
  // Sends the two events a real drag would bring, enter and then move, and returns whether the
  // move was accepted. The events only point to the mime data, so it has to outlive both.
  auto dragAt = [&](TTreeListNode *node) {
    QMimeData mime;
    mime.setText(QStringLiteral("SELECT 1"));
    QDragEnterEvent enter(Center(node), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Tree()->viewport(), &enter);
    QDragMoveEvent move(Center(node), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Tree()->viewport(), &move);
    return move.isAccepted();
  };
  EXPECT_TRUE(dragAt(favorites));
  EXPECT_FALSE(dragAt(Folder(Shop(), 1)));
}

TEST_F(ExplorerEventsTest, AnEmptyNameIsRefused) {
  ShowAndConnect(Shop());
  Options()->SetRenameInPlace(true);
  TTreeListNode *customers = Object(Shop(), 1, "customers");
  // The empty text is already on the node when the handler refuses it, so the check below proves
  // that the old name was put back.
  Rename(customers, QString());
  EXPECT_EQ(customers->Text(), QStringLiteral("customers"));
  EXPECT_EQ(Dialogs.Shown, QStringList({"Object name is not specified."}));
}

TEST_F(ExplorerEventsTest, ARenameThatFailsPutsTheOldNameBack) {
  ShowAndConnect(Shop());
  Options()->SetRenameInPlace(true);
  TTreeListNode *customers = Object(Shop(), 1, "customers");
  // A table called orders exists, so the server refuses this rename. The node's text, its object
  // and the database's table list all have to keep customers, and the one message has to mention
  // orders.
  Rename(customers, QStringLiteral("orders"));
  EXPECT_EQ(customers->Text(), QStringLiteral("customers"));
  EXPECT_EQ(NodeObject(customers)->Name(), QStringLiteral("customers"));
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().contains(QStringLiteral("orders")))
      << Dialogs.Shown.first().toStdString();
  EXPECT_NE(Shop()->Tables()->FindByName(QStringLiteral("customers")), nullptr);

  // A commit the user declines is silent.
  Dialogs.Shown.clear();
  // Throws in place of running the statement, which is how a declined commit reaches the explorer.
  // The server's table list below shows that nothing was executed.
  SetDDLExecutionHook(
      [](IDDLBatchExecutor &, const QString &, TMetaDatabase *) { throw ETransactionRollback(); });
  Rename(customers, QStringLiteral("clients"));
  EXPECT_EQ(customers->Text(), QStringLiteral("customers"));
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(ServerTables(), QStringList({"customers", "orders"}));

  // An empty hook lets statements run again. The rename that was just declined now goes through,
  // so the failed attempts left nothing behind that blocks it.
  SetDDLExecutionHook({});
  Rename(customers, QStringLiteral("clients"));
  EXPECT_EQ(customers->Text(), QStringLiteral("clients"));
  EXPECT_EQ(ServerTables(), QStringList({"clients", "orders"}));
}

TEST_F(ExplorerEventsTest, RenamingATableRenamesItInTheTriggerFolder) {
  ShowAndConnect(Shop());
  Options()->SetRenameInPlace(true);
  // A trigger's node reads "trigger on table", so renaming the table has to change the text of a
  // node in another folder although the trigger keeps its name.
  ASSERT_NE(Object(Shop(), 39, "tr_orders_bi on orders"), nullptr);
  Rename(Object(Shop(), 1, "orders"), QStringLiteral("purchases"));
  ASSERT_NE(Object(Shop(), 1, "purchases"), nullptr);
  EXPECT_EQ(Object(Shop(), 39, "tr_orders_bi on orders"), nullptr);
  EXPECT_NE(Object(Shop(), 39, "tr_orders_bi on purchases"), nullptr);
}

TEST_F(ExplorerEventsTest, ATabRootedAtAnObjectKeepsItsRootThroughARename) {
  for (bool hosts : {false, true}) {
    SCOPED_TRACE(hosts ? "with hosts" : "without hosts");
    Options()->SetShowHosts(hosts);
    ShowAndConnect(Shop());
    Options()->SetRenameInPlace(true);
    // Both rounds work on the same table. The first renames orders to purchases, so the second,
    // with hosts shown, starts from purchases and renames it back.
    const QString from = hosts ? QStringLiteral("purchases") : QStringLiteral("orders");
    const QString to = hosts ? QStringLiteral("orders") : QStringLiteral("purchases");
    TTreeListNode *table = Object(Shop(), 1, from);
    ASSERT_NE(table, nullptr);
    TTabItem *tab = Explorer()->CreateTabFromNode(table, "T");
    ASSERT_NE(tab, nullptr);
    Rename(Object(Shop(), 1, from), to);
    ASSERT_NE(Object(Shop(), 1, to), nullptr);
    ASSERT_FALSE(tab->Path().isEmpty());
    EXPECT_EQ(tab->Path().last().Text, to);
    // The path leads to the renamed table, so the tab finds its root again.
    ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));
    Process();
    ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
    Process();
    EXPECT_EQ(tab->Path().last().Text, to);
    // The tab has to list the same children as the renamed table's node in the main tree.
    EXPECT_EQ(Texts(tab->TreeList()), Texts(Tree(), Object(Shop(), 1, to)));
    // Removes the tab made in this round, so that the next round's tab is at index 1 again.
    Explorer()->Tabs()->Delete(1);
  }
}

TEST_F(ExplorerEventsTest, AnObjectDroppedElsewhereLeavesTheTreeWithItsEditor) {
  ShowAndConnect(Shop());
  // The view editor reads the view from the server and fails when it is gone.
  ExplorerEntryPoints().ShowViewEditor = [](const QString &name, TManagerDatabase *db) {
    auto *my = qobject_cast<TMyDatabase *>(db);
    my->Views()->RefreshNames();
    return my->Views()->IndexOf(name) >= 0;
  };
  // Plays the view's open editor, handed out only for v_orders of type 30. It lives on the stack,
  // so the explorer may close it but must not delete it.
  QWidget editor;
  editor.show();
  ExplorerEntryPoints().FindObjectWindow = [&editor](const QString &name, int type,
                                                     TManagerDatabase *) -> QWidget * {
    return name == QLatin1String("v_orders") && type == 30 ? &editor : nullptr;
  };
  // Dropped after the tree was filled, so the node is still there to be opened.
  Schema->Main.Exec(QStringLiteral("DROP VIEW v_orders"));
  TTreeListNode *view = Object(Shop(), 30, "v_orders");
  ASSERT_NE(view, nullptr);
  // One failed opening has four results, checked in turn: false is returned, the node leaves the
  // tree, the user is told and the editor window is closed.
  EXPECT_FALSE(Explorer()->EditNode(view));
  EXPECT_EQ(Object(Shop(), 30, "v_orders"), nullptr);
  EXPECT_EQ(Dialogs.Shown,
            QStringList({"View 'v_orders' is unavailable in the database.\r\nPossibly the object "
                         "was dropped or it's broken or you don't have permissions for "
                         "it.\r\nPush the Refresh button or F5 key to refresh the database "
                         "tree."}));
  EXPECT_FALSE(editor.isVisible());
}

} // namespace

// Rename Object on a trigger: the name typed into the prompt is the trigger's
// whole new name, " on " and all, on the table it had.
TEST_F(ExplorerEventsTest, RenameObjectGivesATriggerTheWholeNameTyped) {
  ShowAndConnect(Shop());
  TTreeListNode *trigger = Object(Shop(), 39, "tr_orders_bi on orders");
  ASSERT_NE(trigger, nullptr);
  Tree()->SetFocusedNode(trigger);
  QStringList prompts;
  // Answers the prompt: notes the text it offers, types the new name and accepts. The call to done
  // is queued, so it runs from the event loop once the dialog is up. Every other dialog that gets
  // here is accepted as well.
  SetDialogRunHook([&prompts](QDialog *dialog) {
    if (auto *prompt = qobject_cast<TInputQueryForm *>(dialog)) {
      auto *edit = qobject_cast<QLineEdit *>(prompt->Edit());
      prompts << (edit ? edit->text() : QString());
      if (edit)
        edit->setText(QStringLiteral("stock on hand"));
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  Explorer()->Action(QStringLiteral("aRenameObject"))->trigger();
  Process();
  SetDialogRunHook({});
  // The prompt offers the bare trigger name without " on orders", although the node shows both,
  // and it appears just once.
  EXPECT_EQ(prompts, QStringList({"tr_orders_bi"}));
  QProcess client;
  // Asks the server with the command line client, which has to be on the path. --no-defaults keeps
  // local option files out and must come first; -N and -B leave only the bare value, without
  // header or frame.
  client.start(QStringLiteral("mariadb"),
               {"--no-defaults", "-h", Server.Host, "-P", QString::number(Server.Port), "-u",
                Server.User, "-p" + Server.Password, "-N", "-B", "-D", Schema->Main.Name(), "-e",
                "SELECT CONCAT(TRIGGER_NAME, ' on ', EVENT_OBJECT_TABLE) FROM "
                "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()"});
  ASSERT_TRUE(client.waitForFinished(30000));
  // The typed name contains " on " itself. Cut at the first one, "stock on hand on orders" would
  // give a trigger named stock; only the last one separates the name from the table.
  EXPECT_EQ(QString::fromUtf8(client.readAllStandardOutput()).trimmed().toStdString(),
            "stock on hand on orders");
  EXPECT_NE(Object(Shop(), 39, "stock on hand on orders"), nullptr);
}

// Rename Object moves the renamed object to its place in name order among
// the objects of its folder, and it stays the one focused and selected.
TEST_F(ExplorerEventsTest, ARenamedObjectTakesItsPlaceInNameOrderAndKeepsTheFocus) {
  // Sorts between customers and orders, so the folder has a middle entry for renamed tables to
  // pass. An empty result from Exec means there was no error.
  ASSERT_TRUE(Schema->Main.Exec(QStringLiteral("CREATE TABLE mmm (id INT)")).isEmpty());
  ShowAndConnect(Shop());
  ASSERT_EQ(Texts(Tree(), Folder(Shop(), 1)), QStringList({"customers", "mmm", "orders"}));
  // a tab of the folder shows it in the same order
  TTabItem *tab = Explorer()->CreateTabFromNode(Folder(Shop(), 1), "T");
  ASSERT_NE(tab, nullptr);
  // Makes the main tree the current one again after the tab was created.
  Explorer()->SetCurrentTree(Tree());
  QString typed;
  // Reads typed when the dialog runs, so one hook serves all cases; each round has to set typed
  // before it triggers the action.
  SetDialogRunHook([&typed](QDialog *dialog) {
    if (auto *prompt = qobject_cast<TInputQueryForm *>(dialog))
      if (auto *edit = qobject_cast<QLineEdit *>(prompt->Edit()))
        edit->setText(typed);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  // The rows build on each other and must stay in this order: customers becomes zzz and goes last,
  // then aaa and goes first; mmm becomes a name with a backtick, a dot, a quote and a non-ASCII
  // letter, which tests the quoting; at last aaa becomes s from within the tab.
  const struct {
    bool inTab; // renamed in the tab's tree, else in the main tree
    const char *from, *to;
    QStringList folder;
  } cases[] = {
      {false, "customers", "zzz", {"mmm", "orders", "zzz"}},
      {false, "zzz", "aaa", {"aaa", "mmm", "orders"}},
      {false, "mmm", "p`q.r'\u00fc", {"aaa", "orders", "p`q.r'\u00fc"}},
      {true, "aaa", "s", {"orders", "p`q.r'\u00fc", "s"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.to);
    TTreeList *tree = c.inTab ? tab->TreeList() : Tree();
    // The tab is rooted at the folder, so its tables are direct children of the root; in the main
    // tree they are found through the folder.
    TTreeListNode *node = c.inTab ? Child(tree->Root(), QString::fromUtf8(c.from))
                                  : Object(Shop(), 1, QString::fromUtf8(c.from));
    ASSERT_NE(node, nullptr);
    // Rename Object works on the current tree, so this decides whether the main tree or the tab is
    // the one renamed in.
    Explorer()->SetCurrentTree(static_cast<TExplorerTree *>(tree));
    Explorer()->FocusAndSelectNode(node);
    Explorer()->UpdateActions();
    typed = QString::fromUtf8(c.to);
    Explorer()->Action(QStringLiteral("aRenameObject"))->trigger();
    Process();
    // Both trees are compared in every round, so a rename made in one has to reorder the other
    // too.
    EXPECT_EQ(Texts(Tree(), Folder(Shop(), 1)), c.folder);
    EXPECT_EQ(Texts(tab->TreeList()), c.folder);
    // The focused node is compared by its text and not with the pointer from before, since moving
    // it in the order may have replaced the node.
    ASSERT_NE(tree->FocusedNode(), nullptr);
    EXPECT_EQ(tree->FocusedNode()->Text(), typed);
    EXPECT_EQ(tree->SelectedNodes(), QList<TTreeListNode *>({tree->FocusedNode()}));
  }
  Dialogs.Install();
  Explorer()->Tabs()->Delete(1);
  // The end of the chain as the server sees it: every rename reached it, and none of the names in
  // between is left.
  EXPECT_EQ(ServerTables(), QStringList({"orders", "p`q.r'\u00fc", "s"}));
}
