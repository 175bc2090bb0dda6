// Dropping from the explorer and the server kind's database operations
// against the sandbox server: what is dropped on the server, what stays
// when a window, the user or the server refuses, where the focus goes, and
// how connection errors are explained.

#include "ExplorerTestSupport.h"

#include "appcore/DDLCommitHook.h"
#include "appcore/ServerKindPrompts.h"
#include "foundation/forms/krDialogs.h"
#include "dataaccess/components/ZConnect.h"
#include "metadata/BaseMeta.h"
#include "shell/DBObjectWindow.h"
#include "editor/BaseEditFrame.h"
#include "sqlwindows/CompileF.h"
#include "explorer/ExplorerNode.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QProcess>
#include <QPointer>
#include <QProcessEnvironment>

namespace {

// A window that refuses to close.
class TStubbornWindow : public QWidget {
protected:
  // An ignored close event makes QWidget::close() return false and leaves the widget alive, so
  // code that closes the window before a drop learns from that result that it must stop.
  void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// An object editor whose user keeps the object when asked to close for its drop.
class TKeepingEditor : public QWidget, public IDBObjectWindow {
public:
  bool IsDropObj() const override { return FDrop; }
  // Asked latches: once the flag has been set to true it stays true, even after closeEvent clears
  // FDrop. A test can therefore tell "was told of the drop and the user declined" (Asked true,
  // IsDropObj false) from "was never told" (both false).
  void SetIsDropObj(bool value) override {
    FDrop = value;
    Asked = Asked || value;
  }
  void RefreshObjectsList() override {}
  bool Asked = false;

protected:
  // Unlike the stubborn window, this one does close. The refusal is carried by the drop flag
  // alone, so a caller that looks only at whether the window closed would go on and drop an object
  // the user wanted to keep. The flag has to be read again after the close.
  void closeEvent(QCloseEvent *event) override {
    FDrop = false;
    event->accept();
  }

private:
  bool FDrop = false;
};

// Counts the refreshes of sub-object nodes.
class TCountingExplorer : public TfmDBExplorer {
public:
  // The call is noted before the base class does the real refresh, in the form name/image, for
  // example "wide/2". The base call must stay: the tests that use this explorer also check the
  // tree that the refresh leaves behind.
  void RefreshSubObjects(const QString &name, int image, TManagerDatabase *db) override {
    SubObjectRefreshes << name + QLatin1Char('/') + QString::number(image);
    TfmDBExplorer::RefreshSubObjects(name, image, db);
  }
  QStringList SubObjectRefreshes;
};

// Tests here compare two views after an action: the explorer's tree and model, and the server as
// read through a client query that does not go through the explorer. A node that vanished while
// its object stayed, or the reverse, shows up as a difference between them.
class ExplorerDropTest : public ExplorerSandboxTest {
protected:
  TfmDBExplorer *MakeExplorer() override { return CreateForm<TCountingExplorer>(); }
  // The static_cast is valid only because MakeExplorer above creates a TCountingExplorer. If that
  // override is changed to another class, this must change with it, as nothing checks the type at
  // run time.
  TCountingExplorer *Counting() { return static_cast<TCountingExplorer *>(Explorer()); }

  // Views are filtered out by the table type and the names come sorted, so a test may compare the
  // whole list with an expected one as well as look for a single name.
  QStringList Tables(const QString &db) {
    return ClientQuery(Server, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                              "WHERE table_schema = '%1' AND table_type = 'BASE "
                                              "TABLE' ORDER BY 1")
                                   .arg(db));
  }
  // Sorted by position in the table rather than by name, so the result also shows that the
  // remaining columns kept their order: dropping a, b and c from (id, a, b, c, d) must give id, d.
  QStringList Columns(const QString &db, const QString &table) {
    return ClientQuery(Server, QStringLiteral("SELECT column_name FROM information_schema.columns "
                                              "WHERE table_schema = '%1' AND table_name = '%2' "
                                              "ORDER BY ordinal_position")
                                   .arg(db, table));
  }
  // The list must not be empty, because its first node takes the focus. The focus is set before
  // the selection is cleared, so that whatever focusing a node selects does not remain beside the
  // wanted nodes.
  void Select(const QList<TTreeListNode *> &nodes) {
    Tree()->SetFocusedNode(nodes.first());
    Tree()->ClearSelectionOfNodes();
    for (TTreeListNode *node : nodes)
      Tree()->SelectNode(node, true);
    // Catches a node that the tree declined to select. A fatal assertion in a helper leaves only
    // the helper: the test that called it is marked as failed but runs on with the incomplete
    // selection.
    ASSERT_EQ(Tree()->SelectionCount(), nodes.size());
  }
  void Reconnect() {
    ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));
    ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
    Process();
  }
};

TEST_F(ExplorerDropTest, NodesOfTwoDatabasesDropNothing) {
  TMyDatabase *other = Register(QStringLiteral("other"), Schema->Other.Name(), Server);
  ShowAndConnect(Shop());
  ASSERT_TRUE(Explorer()->OpenDatabase(other, false));
  Folder(other, 1)->SetExpanded(true);
  Process();
  Tree()->SetMultiSelect(true);
  // The tree keeps such a selection from the user (favorites of two databases can
  // make one); it is made here past the tree's rule.
  auto rule = std::move(Tree()->OnSelectionChanged);
  Select({Object(Shop(), 1, "customers"), Object(other, 1, "products")});
  // The handler goes back before the drop is called, so that DropSelNodes meets the mixed
  // selection with the tree's normal handler in place. What is tested is the check inside the
  // drop, not the tree's own rule.
  Tree()->OnSelectionChanged = std::move(rule);
  // True comes back although nothing is dropped and no dialog appears. The return value alone
  // therefore does not prove a drop, which is why the tables of both databases are read
  // afterwards.
  EXPECT_TRUE(Explorer()->DropSelNodes(Tree(), true));
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(Tables(Schema->Main.Name()).contains("customers"));
  EXPECT_EQ(Tables(Schema->Other.Name()), QStringList{"products"});
}

TEST_F(ExplorerDropTest, ThreeColumnsOfATableGoWithOneRefreshAndFocusTheColumnFolder) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TABLE wide (id INT PRIMARY KEY, a INT, b INT, c INT, "
                        "d INT)")
                  .isEmpty());
  Options()->SetShowTableSubobjs(true);
  ShowAndConnect(Shop());
  TTreeListNode *wide = Object(Shop(), 1, "wide");
  ASSERT_NE(wide, nullptr);
  // The nodes below a table are looked up level by level, with the parent expanded and pending
  // events processed before its children are searched. The same pattern recurs wherever a test
  // reaches the parts of a table.
  wide->SetExpanded(true);
  Process();
  TTreeListNode *fields = Child(wide, "Fields");
  ASSERT_NE(fields, nullptr);
  fields->SetExpanded(true);
  Process();
  Tree()->SetMultiSelect(true);
  Select({Child(fields, "a"), Child(fields, "b"), Child(fields, "c")});
  // One answer is queued because a single question is expected for all three columns, not one per
  // column. The list of shown dialogs checked below would hold three entries if the drop asked
  // column by column.
  Dialogs.Answers = {{mrYes}};
  ASSERT_TRUE(Explorer()->DropSelNodes(Tree(), true));
  EXPECT_EQ(Dialogs.Shown, QStringList{"Are you sure to drop selected fields?"});
  EXPECT_EQ(Columns(Schema->Main.Name(), "wide"), QStringList({"id", "d"}));
  // Three dropped columns must end in exactly one refresh of the folder: the list holds "wide/2"
  // once. A refresh inside the loop over the columns would record it three times and rebuild the
  // folder under the nodes still waiting to be dropped.
  EXPECT_EQ(Counting()->SubObjectRefreshes, QStringList{"wide/2"});
  EXPECT_EQ(Explorer()->ChangedObjectName(), QStringLiteral("wide"));
  // The focus goes to the table's folder of columns again.
  TTreeListNode *focused = Tree()->FocusedNode();
  // The folder and the table are found afresh here instead of being compared with the pointers
  // taken before the drop, since the refresh in between is free to replace nodes.
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->Text(), QStringLiteral("Fields"));
  EXPECT_EQ(focused->Parent(), Object(Shop(), 1, "wide"));
}

// The default keys of the explorer's commands act with the focus in its tree,
// also where the window around it has a command of the same key.
TEST_F(ExplorerDropTest, RenameAndDropKeysActWithTheFocusInTheTree) {
  for (const char *sql : {"CREATE TABLE k1 (id INT)", "CREATE TABLE k2 (id INT)",
                          "CREATE TABLE k3 (id INT)"})
    ASSERT_TRUE(Schema->Main.Exec(sql).isEmpty()) << sql;
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  // Adding the explorer to the layout makes it a child of this window, which lives on the stack.
  // The guard below has to take it out again before the window is destroyed.
  layout->addWidget(Explorer());
  auto *other = new QAction(&window);
  // The same key as the explorer's rename command, on an action of the surrounding window. Qt
  // treats two enabled shortcuts of one key in the same reach as ambiguous and triggers neither,
  // so the explorer must claim the key while its tree has the focus.
  other->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  int otherRuns = 0;
  QObject::connect(other, &QAction::triggered, &window, [&otherRuns] { ++otherRuns; });
  window.addAction(other);
  window.resize(400, 600);
  // The explorer is the fixture's again at the end, with its dialog answers.
  auto restore = qScopeGuard([&] {
    // Locals are destroyed in reverse order, so this guard runs before the window's destructor.
    // Without the setParent(nullptr) the window would delete the explorer as its child, although
    // the fixture still holds it. The dialog hook is replaced too, because the one set below
    // refers to locals of this test.
    layout->removeWidget(Explorer());
    Explorer()->setParent(nullptr);
    Dialogs.Install();
  });
  window.show();
  ShowAndConnect(Shop());
  QString newName;
  // This hook serves both kinds of dialog: a name prompt gets the current newName and OK, anything
  // else gets Yes. done() is queued rather than called directly, so that the hook returns first
  // and the dialog is ended from the event loop. newName is captured by reference, so a test step
  // sets it just before pressing the key.
  SetDialogRunHook([&](QDialog *dialog) {
    int result = mrYes;
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog)) {
      qobject_cast<QLineEdit *>(input->Edit())->setText(newName);
      result = mrOk;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
  });
  // The steps depend on their order. The window is made active first, because Qt gives keyboard
  // focus only inside an active window; then the tree takes the focus, then the node.
  // UpdateActions follows so that the commands are enabled for this node before the key arrives,
  // as a disabled action ignores its shortcut.
  const auto press = [&](const char *table, QKeyCombination key) {
    TTreeListNode *node = Object(Shop(), 1, QLatin1String(table));
    ASSERT_NE(node, nullptr) << table;
    QApplication::setActiveWindow(&window);
    Tree()->setFocus();
    Tree()->SetFocusedNode(node);
    Explorer()->UpdateActions();
    Process();
    QTest::keyClick(Tree(), key.key(), key.keyboardModifiers());
    Process();
  };
  EXPECT_EQ(Explorer()->Action(QStringLiteral("aRenameObject"))->shortcut(),
            QKeySequence(Qt::CTRL | Qt::Key_R));
  newName = QStringLiteral("k1_renamed");
  press("k1", QKeyCombination(Qt::CTRL, Qt::Key_R));
  newName = QStringLiteral("k2_renamed");
  press("k2", QKeyCombination(Qt::Key_F2));
  press("k3", QKeyCombination(Qt::SHIFT, Qt::Key_Delete));
  // Ctrl+R was pressed once, for k1, and must have run the explorer's rename alone. The renamed
  // tables below show that the key was not simply swallowed.
  EXPECT_EQ(otherRuns, 0);
  const QStringList tables = Tables(Schema->Main.Name());
  EXPECT_TRUE(tables.contains("k1_renamed")) << tables.join(',').toStdString();
  EXPECT_TRUE(tables.contains("k2_renamed")) << tables.join(',').toStdString();
  EXPECT_FALSE(tables.contains("k1"));
  EXPECT_FALSE(tables.contains("k2"));
  EXPECT_FALSE(tables.contains("k3"));
  // the explorer's own Ctrl+Del still drops
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE k4 (id INT)").isEmpty());
  // k4 was created behind the explorer's back, so it has no node until the tree is refreshed;
  // without this the lookup in press would find nothing.
  Explorer()->aRefreshExecute();
  Process();
  SetDialogRunHook([](QDialog *dialog) {
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
  });
  press("k4", QKeyCombination(Qt::CTRL, Qt::Key_Delete));
  EXPECT_FALSE(Tables(Schema->Main.Name()).contains("k4"));
}

// F2 asks for the name (or opens the in-place editor), the compile window
// shows the RENAME: while it is up the tree and the server (another
// connection) keep the old name; the tree shows the new one once the server
// has it, and keeps the old one when the user declines the text or the
// server refuses it.
TEST_F(ExplorerDropTest, TheTreeShowsTheNewNameOnlyOnceTheServerHasIt) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE r1 (id INT); CREATE TABLE taken (id INT)").isEmpty());
  Settings().Confirmations()->SetShowCompileWindow(true);
  // Both hooks are installed for the whole program, not for this test, so the guard removes them,
  // in reverse order, also when an assertion ends the test early. Left in place they would bring
  // up the compile window in later tests.
  InstallDDLCommitHook();
  InstallCompileWindow();
  auto restore = qScopeGuard([] {
    RemoveCompileWindow();
    RemoveDDLCommitHook();
  });
  ShowAndConnect(Shop());
  struct TCase {
    const char *From;
    const char *NewName;
    bool Execute;
    bool InPlace;
    const char *Kept; // the name the server and the tree have afterwards
  };
  // The cases build on one another. r1 survives the declined rename and the one to the existing
  // name "taken", the third case makes it r2, the fourth declines r3 and so starts and ends with
  // r2, and the last one leaves r3. Reordering or removing a row changes what the next From finds.
  const TCase cases[] = {{"r1", "r2", false, false, "r1"},
                         {"r1", "taken", true, false, "r1"},
                         {"r1", "r2", true, false, "r2"},
                         {"r2", "r3", false, true, "r2"},
                         {"r2", "r3", true, true, "r3"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.NewName) + (c.Execute ? " executed" : " declined") +
                 (c.InPlace ? " in place" : ""));
    Options()->SetRenameInPlace(c.InPlace);
    TTreeListNode *node = Object(Shop(), 1, QLatin1String(c.From));
    ASSERT_NE(node, nullptr);
    QString shownSql, captionMeanwhile, serverError;
    QStringList serverMeanwhile;
    bool editorMeanwhile = false;
    // Without in-place editing this runs twice per case: first for the name prompt, which is
    // answered and left by the early return, then for the compile window. With in-place editing
    // there is no prompt and the first dialog must already be the compile window.
    SetDialogRunHook([&](QDialog *dialog) {
      if (auto *input = qobject_cast<TInputQueryForm *>(dialog)) {
        qobject_cast<QLineEdit *>(input->Edit())->setText(QLatin1String(c.NewName));
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
        return;
      }
      auto *compile = qobject_cast<TfmCompile *>(dialog);
      ASSERT_NE(compile, nullptr) << dialog->windowTitle().toStdString();
      // The statement, the node's caption and the server's tables are captured here, before the
      // queued answer below runs. They therefore describe the state while the user is still
      // deciding, which cannot be observed once the dialog has returned.
      shownSql = compile->frmSql()->GetText();
      captionMeanwhile = node->Text();
      serverMeanwhile = Tables(Schema->Main.Name());
      // No line edit may be visible in the tree at this moment. An in-place editor still open
      // under the compile window would show the new name before the server has accepted it.
      for (QLineEdit *edit : Tree()->findChildren<QLineEdit *>())
        editorMeanwhile = editorMeanwhile || edit->isVisible();
      // Three outcomes meet here. A successful execution closes the window, so the second part is
      // skipped. A refused one leaves it visible with a message, which is saved before rolling
      // back. A declined case never clicks execute, finds the window visible, saves an empty
      // message and rolls back.
      QMetaObject::invokeMethod(
          compile,
          [compile, &c, &serverError] {
            if (c.Execute)
              compile->buRepeat()->click();
            // A refused text keeps the window open with the server's message.
            if (compile->isVisible()) {
              serverError = compile->ErrMsg();
              compile->buRollback()->click();
            }
          },
          Qt::QueuedConnection);
    });
    QApplication::setActiveWindow(Explorer());
    Tree()->setFocus();
    Tree()->SetFocusedNode(node);
    Explorer()->UpdateActions();
    Process();
    QTest::keyClick(Tree(), Qt::Key_F2);
    Process();
    // In this mode F2 opens a line edit inside the tree instead of a dialog, so the test has to
    // type the name itself and confirm it with Return. The visible check skips line edits that
    // exist in the tree but are not in use.
    if (c.InPlace) {
      QLineEdit *edit = nullptr;
      for (QLineEdit *e : Tree()->findChildren<QLineEdit *>())
        if (e->isVisible())
          edit = e;
      ASSERT_NE(edit, nullptr) << "no in-place editor";
      edit->setText(QLatin1String(c.NewName));
      QTest::keyClick(edit, Qt::Key_Return);
      // The editor commits, closes, and then the rename asks.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !shownSql.isEmpty(); }, 5000));
      Process();
    }
    EXPECT_TRUE(shownSql.contains(QStringLiteral("RENAME TABLE"))) << shownSql.toStdString();
    EXPECT_EQ(captionMeanwhile, QLatin1String(c.From));
    EXPECT_FALSE(editorMeanwhile);
    EXPECT_TRUE(serverMeanwhile.contains(QLatin1String(c.From))) << c.From;
    // Both sides are booleans that must differ. For r2 or r3 the right side is true, so the server
    // must not list the new name yet. For "taken" it is false, so the name must be listed, as that
    // table existed from the start.
    EXPECT_NE(serverMeanwhile.contains(QLatin1String(c.NewName)),
              QLatin1String(c.NewName) != QLatin1String("taken"))
        << serverMeanwhile.join(',').toStdString();
    EXPECT_EQ(serverError.isEmpty(), QLatin1String(c.NewName) != QLatin1String("taken"))
        << serverError.toStdString();
    // The one statement was refused: nothing ran, and the message says only the server's text.
    if (!serverError.isEmpty()) {
      EXPECT_EQ(serverError.toStdString(), "ERROR 1050 (42S01): Table 'taken' already exists");
    }
    const QStringList tables = Tables(Schema->Main.Name());
    EXPECT_TRUE(tables.contains(QLatin1String(c.Kept))) << tables.join(',').toStdString();
    EXPECT_NE(Object(Shop(), 1, QLatin1String(c.Kept)), nullptr);
    // The new name of this case belongs to another table that rightly stays on the server and in
    // the tree, so the check that the losing name is gone does not apply.
    if (QLatin1String(c.NewName) == QLatin1String("taken"))
      continue;
    // Picks the name that lost. With r1 to r2 declined, Kept equals From, so r2 must not exist
    // anywhere; with the same rename executed, Kept is r2 and differs from From, so r1 must be
    // gone.
    const char *gone = QLatin1String(c.Kept) == QLatin1String(c.From) ? c.NewName : c.From;
    EXPECT_FALSE(tables.contains(QLatin1String(gone)));
    EXPECT_EQ(Object(Shop(), 1, QLatin1String(gone)), nullptr);
  }
}

TEST_F(ExplorerDropTest, DroppingATableTakesItsTriggersOutOfTheTriggerFolder) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TABLE logged (id INT); CREATE TRIGGER tr_logged_bi BEFORE "
                        "INSERT ON logged FOR EACH ROW SET NEW.id = NEW.id")
                  .isEmpty());
  Settings().Environment()->Confirmations()->SetDropObject(false);
  ShowAndConnect(Shop());
  ASSERT_NE(Object(Shop(), 39, "tr_logged_bi on logged"), nullptr);
  // The trigger just created and tr_orders_bi, which belongs to the orders table of the schema.
  // The second one is the control: a drop that emptied or wrongly filtered the folder would take
  // it along.
  ASSERT_EQ(Folder(Shop(), 39)->Count(), 2);
  Tree()->SetFocusedNode(Object(Shop(), 1, "logged"));
  ASSERT_TRUE(Explorer()->DropSelNodes(Tree(), true));
  EXPECT_EQ(Object(Shop(), 1, "logged"), nullptr);
  // MySQL removes a table's triggers together with the table, without a statement for them. The
  // tree has to follow on its own, or the folder would keep a node for a trigger that no longer
  // exists.
  EXPECT_EQ(Object(Shop(), 39, "tr_logged_bi on logged"), nullptr);
  EXPECT_NE(Object(Shop(), 39, "tr_orders_bi on orders"), nullptr);
  EXPECT_EQ(Folder(Shop(), 39)->Count(), 1);
}

// A trigger dropped with Shift+Del from its table's folder of triggers also
// leaves the database's folder of triggers.
TEST_F(ExplorerDropTest, ATriggerDroppedUnderItsTableLeavesTheDatabasesTriggerFolder) {
  // In the statement the doubled backtick stands for one, so the trigger is really called tr.a`b
  // ü. The dot, backtick, space and umlaut make sure the name is quoted and compared as a whole:
  // split at the dot, or with the backtick left single, the drop would miss it.
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TRIGGER `tr.a``b ü` BEFORE UPDATE ON orders FOR EACH ROW SET "
                        "NEW.qty = NEW.qty")
                  .isEmpty());
  Options()->SetShowTableSubobjs(true);
  ShowAndConnect(Shop());
  // The same trigger has two captions: with " on orders" in the database's folder and the bare
  // name in the table's folder. Finding the node to remove in one place by the caption used in the
  // other would fail.
  ASSERT_NE(Object(Shop(), 39, "tr.a`b ü on orders"), nullptr);
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  ASSERT_NE(orders, nullptr);
  orders->SetExpanded(true);
  Process();
  TTreeListNode *triggers = Child(orders, "Triggers");
  ASSERT_NE(triggers, nullptr);
  triggers->SetExpanded(true);
  Process();
  TTreeListNode *trigger = Child(triggers, "tr.a`b ü");
  ASSERT_NE(trigger, nullptr);
  Dialogs.Answers = {{mrYes}};
  QApplication::setActiveWindow(Explorer());
  Tree()->setFocus();
  Tree()->ClearSelectionOfNodes();
  Tree()->SetFocusedNode(trigger);
  Explorer()->UpdateActions();
  Process();
  QTest::keyClick(Tree(), Qt::Key_Delete, Qt::ShiftModifier);
  Process();
  // The question puts the table's name before the trigger's, joined by a dot. The trigger's own
  // dot is shown as it is, so the text has to be built from the two names and cannot be parsed
  // back into them.
  EXPECT_EQ(Dialogs.Shown, QStringList{"Are you sure to drop trigger orders.tr.a`b ü?"});
  EXPECT_EQ(ClientQuery(Server, QStringLiteral("SELECT trigger_name FROM "
                                               "information_schema.triggers WHERE "
                                               "trigger_schema = '%1'")
                                    .arg(Schema->Main.Name())),
            QStringList{"tr_orders_bi"});
  EXPECT_EQ(Object(Shop(), 39, "tr.a`b ü on orders"), nullptr);
  EXPECT_EQ(Texts(Tree(), Folder(Shop(), 39)), QStringList{"tr_orders_bi on orders"});
  EXPECT_EQ(Texts(Tree(), Child(Object(Shop(), 1, "orders"), "Triggers")),
            QStringList{"tr_orders_bi"});
}

TEST_F(ExplorerDropTest, AnEditorThatRefusesToCloseKeepsItsTableWhileTheOthersGo) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TABLE t1 (id INT); CREATE TABLE t2 (id INT); "
                        "CREATE TABLE t3 (id INT)")
                  .isEmpty());
  Settings().Environment()->Confirmations()->SetDropObject(false);
  TStubbornWindow editor;
  TKeepingEditor keeping;
  // Stands in for the lookup of an open editor: t1 has one that will not close, t3 has one that
  // closes but withdraws the drop, and any other object, such as t2, gets a null pointer and so
  // has no window to ask.
  ExplorerEntryPoints().FindObjectWindow = [&editor, &keeping](const QString &name, int,
                                                               TManagerDatabase *) -> QWidget * {
    if (name == QStringLiteral("t1"))
      return &editor;
    return name == QStringLiteral("t3") ? &keeping : nullptr;
  };
  ShowAndConnect(Shop());
  Tree()->SetMultiSelect(true);
  Select({Object(Shop(), 1, "t1"), Object(Shop(), 1, "t2")});
  // True although t1 stays, because t2 was dropped. When the single selected table t3 is kept
  // further down, the result is false. A refusal for one object must not end the run for the ones
  // after it.
  ASSERT_TRUE(Explorer()->DropSelNodes(Tree(), true));
  // No question with the drop confirmation off.
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
  const QStringList tables = Tables(Schema->Main.Name());
  EXPECT_TRUE(tables.contains("t1"));
  EXPECT_FALSE(tables.contains("t2"));
  EXPECT_NE(Object(Shop(), 1, "t1"), nullptr);
  EXPECT_EQ(Object(Shop(), 1, "t2"), nullptr);
  // The focus is on the nearest sibling that was not selected.
  EXPECT_EQ(Tree()->FocusedNode(), Object(Shop(), 1, "t3"));
  // An editor that is told of the drop and whose user keeps the table.
  Tree()->ClearSelectionOfNodes();
  Tree()->SetFocusedNode(Object(Shop(), 1, "t3"));
  EXPECT_FALSE(Explorer()->DropSelNodes(Tree(), true));
  // The editor was told of the drop and cleared its flag while closing. The result of DropSelNodes
  // above must therefore come from reading the flag after the close, since the close itself
  // succeeded.
  EXPECT_TRUE(keeping.Asked);
  EXPECT_FALSE(keeping.IsDropObj());
  EXPECT_TRUE(Tables(Schema->Main.Name()).contains("t3"));
}

// A view another session dropped after the names were read: the others go,
// the one already gone is reported and leaves the tree.
TEST_F(ExplorerDropTest, AnObjectAlreadyGoneIsReportedAndTheOthersAreDropped) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE VIEW v_a AS SELECT 1 AS a; CREATE VIEW v_gone AS SELECT 2 AS b; "
                        "CREATE VIEW v_c AS SELECT 3 AS c")
                  .isEmpty());
  Settings().Environment()->Confirmations()->SetDropObject(false);
  ShowAndConnect(Shop());
  Folder(Shop(), 30)->SetExpanded(true);
  Process();
  ASSERT_NE(Object(Shop(), 30, "v_gone"), nullptr);
  // Dropped through the test's own connection, so the explorer still shows the node and holds the
  // view in its model. It learns of the loss only when it tries to drop it.
  ASSERT_TRUE(Schema->Main.Exec("DROP VIEW v_gone").isEmpty());
  Tree()->SetMultiSelect(true);
  // The missing view stands in the middle on purpose for the check: v_c can go only if the run
  // continues after the failed object, and v_a shows that what came before it is kept as done.
  Select({Object(Shop(), 30, "v_a"), Object(Shop(), 30, "v_gone"), Object(Shop(), 30, "v_c")});
  EXPECT_TRUE(Explorer()->DropSelNodes(Tree(), true));
  const QStringList views = ClientQuery(
      Server, QStringLiteral("SELECT table_name FROM information_schema.views WHERE "
                             "table_schema = '%1' AND table_name IN ('v_a', 'v_gone', 'v_c')")
                  .arg(Schema->Main.Name()));
  EXPECT_TRUE(views.isEmpty()) << views.join(' ').toStdString();
  // With the drop confirmation off, the report about the missing view is the one dialog left. The
  // views that were dropped normally must not be named in it.
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(Dialogs.Shown.first().startsWith("These objects were no longer on the server: "))
      << Dialogs.Shown.first().toStdString();
  EXPECT_TRUE(Dialogs.Shown.first().contains("v_gone"));
  EXPECT_FALSE(Dialogs.Shown.first().contains("v_a"));
  for (const char *name : {"v_a", "v_gone", "v_c"})
    EXPECT_EQ(Object(Shop(), 30, name), nullptr) << name;
}

TEST_F(ExplorerDropTest, DecliningTheStatementsLeavesEveryNodeAndTheModel) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE t1 (id INT); CREATE TABLE t2 (id INT)").isEmpty());
  Settings().Environment()->Confirmations()->SetDropObject(false);
  ShowAndConnect(Shop());
  // Takes the place of executing the statements and throws the rollback exception, as when the
  // user declines them. Nothing reaches the server, so nodes and model entries may be removed only
  // after execution has returned without an exception.
  SetDDLExecutionHook([](IDDLBatchExecutor &, const QString &, TMetaDatabase *) {
    throw ETransactionRollback(QStringLiteral("declined"));
  });
  Tree()->SetMultiSelect(true);
  Select({Object(Shop(), 1, "t1"), Object(Shop(), 1, "t2")});
  EXPECT_FALSE(Explorer()->DropSelNodes(Tree(), true));
  EXPECT_NE(Object(Shop(), 1, "t1"), nullptr);
  EXPECT_NE(Object(Shop(), 1, "t2"), nullptr);
  // The model is checked apart from the tree. If entries were taken out of it before the
  // statements ran, the nodes could still look right until the next refresh rebuilt them from a
  // model without the tables.
  EXPECT_NE(Shop()->Tables()->FindByName(QStringLiteral("t1")), nullptr);
  EXPECT_NE(Shop()->Tables()->FindByName(QStringLiteral("t2")), nullptr);
  EXPECT_TRUE(Tables(Schema->Main.Name()).contains("t2"));
}

TEST_F(ExplorerDropTest, ProgramSystemTablesAreGreyedAndNotEditable) {
  // The table has a single id column, unlike a real one of that purpose, so it is its name that
  // makes the explorer treat it as a system table. The customers table is the counterexample in
  // every check below.
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE brnfavorites (id INT)").isEmpty());
  ShowAndConnect(Shop());
  TTreeListNode *favorites = Object(Shop(), 1, "brnfavorites");
  ASSERT_NE(favorites, nullptr);
  EXPECT_TRUE(Explorer()->IsSystemObjectNode(favorites));
  EXPECT_FALSE(Explorer()->IsSystemObjectNode(Object(Shop(), 1, "customers")));
  Tree()->SetFocusedNode(favorites);
  EXPECT_FALSE(Explorer()->CanEditFocusedObject());
  Tree()->SetFocusedNode(Object(Shop(), 1, "customers"));
  EXPECT_TRUE(Explorer()->CanEditFocusedObject());
  EXPECT_TRUE(Explorer()->CanDropFocusedObject());
}

// The program's report table holding reports: its drop asks first, and No
// keeps the table with its reports.
TEST_F(ExplorerDropTest, TheReportsRepositoryWithReportsGoesOnlyWhenTheUserSaysSo) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TABLE brnreports (id INTEGER AUTO_INCREMENT NOT NULL, repalias "
                        "VARCHAR(100) NOT NULL, repname VARCHAR(100) NOT NULL, source LONGBLOB "
                        "NOT NULL, PRIMARY KEY (id), UNIQUE INDEX ui_repname (repname)); "
                        "INSERT INTO brnreports (repalias, repname, source) VALUES ('', 'sales', "
                        "'<report/>')")
                  .isEmpty());
  ShowAndConnect(Shop());
  // Reports a missing node with a non-fatal check and then returns by hand, so that a null node is
  // never focused. The node is looked up on each call, because the lambda is used once before and
  // once after a refused drop.
  const auto dropReports = [this] {
    TTreeListNode *reports = Object(Shop(), 1, "brnreports");
    EXPECT_NE(reports, nullptr);
    if (!reports)
      return;
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(reports);
    Explorer()->DropSelNodes(Tree(), true);
  };
  const QString question = QStringLiteral(
      "'brnreports' table is the reports repository and not empty.\r\nAll reports from "
      "'brnreports' table will be lost if you drop this table.\r\nDrop this table anyway?");
  // The answer No belongs to the repository question, which therefore has to come before anything
  // is executed. Only the first dialog is compared, so the check does not depend on whether other
  // questions follow it.
  Dialogs.Answers.push_back({mrNo});
  dropReports();
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_EQ(Dialogs.Shown.first(), question);
  EXPECT_TRUE(Tables(Schema->Main.Name()).contains("brnreports"));
  // The table's presence alone would not show that its content survived, for instance if it had
  // been emptied or recreated. The stored row is read back as well.
  EXPECT_EQ(ClientQuery(Server, QStringLiteral("SELECT repname FROM `%1`.brnreports")
                                    .arg(Schema->Main.Name())),
            QStringList{"sales"});
  EXPECT_NE(Object(Shop(), 1, "brnreports"), nullptr);
  // Yes drops it.
  Dialogs.Shown.clear();
  Dialogs.Answers.push_back({mrYes});
  dropReports();
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_EQ(Dialogs.Shown.first(), question);
  EXPECT_FALSE(Tables(Schema->Main.Name()).contains("brnreports"));
  EXPECT_EQ(Object(Shop(), 1, "brnreports"), nullptr);
}

// A stored report's node: its window is asked to close first, and the
// report goes only when it did.
TEST_F(ExplorerDropTest, AStoredReportGoesWithItsWindowUnlessTheWindowStays) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TABLE brnreports (id INTEGER AUTO_INCREMENT NOT NULL, repalias "
                        "VARCHAR(100) NOT NULL, repname VARCHAR(100) NOT NULL, source LONGBLOB "
                        "NOT NULL, PRIMARY KEY (id), UNIQUE INDEX ui_repname (repname)); "
                        "INSERT INTO brnreports (repalias, repname, source) VALUES ('', 'sales', "
                        "'<report/>'), ('', 'stock', '<report/>')")
                  .isEmpty());
  Settings().Environment()->Confirmations()->SetDropObject(false);
  TStubbornWindow stubborn;
  // Allocated on the heap because WA_DeleteOnClose makes Qt delete the widget after an accepted
  // close; a widget on the stack would be destroyed twice. The QPointer turns null when that
  // happens, which later proves that the window was closed, and lets the lookup return null from
  // then on.
  auto *viewer = new QWidget;
  QPointer<QWidget> shown(viewer);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->show();
  QStringList asked;
  ExplorerEntryPoints().FindReportWindow = [&](const QString &name, int kind,
                                               TManagerDatabase *db) -> QWidget * {
    // Each lookup is logged as name/kind/flag, where the flag is 1 if the right database was
    // passed: "stock/31/1". The exact comparison at the end also proves that the window of each
    // report was looked up once and in the order of the drops.
    asked << QStringLiteral("%1/%2/%3").arg(name).arg(kind).arg(db == Shop());
    if (name == QLatin1String("stock"))
      return &stubborn;
    return shown.data();
  };
  ShowAndConnect(Shop());
  const auto reports = [this] {
    return ClientQuery(Server, QStringLiteral("SELECT repname FROM `%1`.brnreports ORDER BY 1")
                                   .arg(Schema->Main.Name()));
  };
  struct Step {
    const char *Name;
    bool Dropped;
    QStringList Left;
  } steps[] = {{"stock", false, {"sales", "stock"}}, {"sales", true, {"stock"}}};
  // The refused report comes first, so both names must still be on the server after it. The second
  // step then shows that the earlier refusal left nothing behind that blocks a later drop.
  for (const Step &st : steps) {
    TTreeListNode *node = Object(Shop(), 31, QLatin1String(st.Name));
    ASSERT_NE(node, nullptr) << st.Name;
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(node);
    EXPECT_EQ(Explorer()->DropSelNodes(Tree(), true), st.Dropped) << st.Name;
    // Deletion on close is deferred to the event loop, so events have to be processed before the
    // pointer to the viewer can become null.
    Process();
    EXPECT_EQ(reports(), st.Left) << st.Name;
    EXPECT_EQ(Object(Shop(), 31, QLatin1String(st.Name)) != nullptr, !st.Dropped) << st.Name;
  }
  EXPECT_EQ(asked, QStringList({"stock/31/1", "sales/31/1"}));
  EXPECT_TRUE(shown.isNull());
  EXPECT_TRUE(Calls.isEmpty()) << Calls.join('|').toStdString();
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('|').toStdString();
}

// --- the server kind's operations -------------------------------------------------------

// Records the server kind's questions and boxes and answers them.
struct TPromptRecorder {
  QStringList Asked;
  QStringList Shown;  // text | details
  QStringList Inputs; // the proposed value of each input
  std::deque<bool> Answers;
  std::deque<QString> Entries;
  TServerKindPrompts Saved = ServerKindPrompts();

  TPromptRecorder() {
    TServerKindPrompts &p = ServerKindPrompts();
    // The three kinds of question share one log and one queue, so answers are consumed in the
    // order in which questions are asked, whatever their kind. When the queue is empty the answer
    // is yes, so a test has to queue false to decline.
    auto answer = [this](const QString &q) {
      Asked << q;
      const bool a = Answers.empty() ? true : Answers.front();
      if (!Answers.empty())
        Answers.pop_front();
      return a;
    };
    p.ConfirmYesNo = answer;
    p.ConfirmOkCancel = answer;
    p.ErrorYesNo = answer;
    p.Information = [this](const QString &text) { Shown << text; };
    p.ErrorBox = [this](const QString &text, const QString &details, bool) {
      Shown << text + QStringLiteral(" | ") + details;
    };
    // value carries data both ways: on entry it is the proposed text, which is logged, and on
    // success the entered text. With no entry left the function returns false, like a cancelled
    // prompt, so code that keeps asking until a name is free cannot loop forever here.
    p.InputQuery = [this](const QString &, const QString &, QString &value) {
      Inputs << value;
      if (Entries.empty())
        return false;
      value = Entries.front();
      Entries.pop_front();
      return true;
    };
  }
  ~TPromptRecorder() { ServerKindPrompts() = Saved; }
};

TEST_F(ExplorerDropTest, DuplicatingAColumnAsksForAFreeNameAndCopiesItsValues) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TABLE dup (id INT PRIMARY KEY, v INT); "
                        "INSERT INTO dup VALUES (1, 10), (2, 20)")
                  .isEmpty());
  ShowAndConnect(Shop());
  auto *table = qobject_cast<TMyTable *>(Shop()->Tables()->FindByName(QStringLiteral("dup")));
  ASSERT_NE(table, nullptr);
  // The table's details are read before its field list is passed on. The check for a free name
  // works from that list, so without loaded fields the taken name "v" could not be recognized.
  table->RefreshIfNeed();
  TPromptRecorder prompts;
  // The first entry is the name of an existing column, so the prompt must come again, proposing
  // id_new once more rather than the rejected "v". The second entry is free and accepted. The
  // question about copying the data then finds no queued answer and gets yes.
  prompts.Entries = {QStringLiteral("v"), QStringLiteral("id_new")};
  ServerKind().DuplicateField(Shop(), QStringLiteral("dup"), QStringLiteral("id"), table->Fields());
  EXPECT_EQ(prompts.Inputs, QStringList({"id_new", "id_new"}));
  EXPECT_EQ(prompts.Asked, QStringList{"Copy data from id to id_new?"});
  // Columns of a row come back separated by a tab, so "2\t2" means that row 2 has id 2 and the
  // copied value 2. A copy without its data would show another second value.
  EXPECT_EQ(ClientQuery(Server, QStringLiteral("SELECT id, id_new FROM `%1`.dup ORDER BY id")
                                    .arg(Schema->Main.Name())),
            QStringList({"1\t1", "2\t2"}));
  // The comparison is made by the server and yields 1 when the new column is part of no key. The
  // source column is the primary key, and that property must not be carried over to the copy.
  EXPECT_EQ(
      ClientQuery(Server, QStringLiteral("SELECT column_key = '' FROM information_schema.columns "
                                         "WHERE table_schema = '%1' AND table_name = 'dup' "
                                         "AND column_name = 'id_new'")
                              .arg(Schema->Main.Name())),
      QStringList{"1"});
}

TEST_F(ExplorerDropTest, AFailingDropOfATablePartIsReportedAndTheRestGoesOn) {
  ASSERT_TRUE(Schema->Main.Exec("ALTER TABLE orders ADD KEY ix_qty (qty)").isEmpty());
  ShowAndConnect(Shop());
  TPromptRecorder prompts;
  // One name that the server refuses (a foreign key needs the index): reported, false.
  EXPECT_FALSE(DropTableSubObjects(Shop(), QStringLiteral("orders"), 3, {"ix_customer"}));
  ASSERT_EQ(prompts.Shown.size(), 1);
  EXPECT_TRUE(prompts.Shown.first().startsWith("Error: ")) << prompts.Shown.first().toStdString();
  auto *orders = qobject_cast<TMyTable *>(Shop()->Tables()->FindByName(QStringLiteral("orders")));
  // The index that the server refused to drop must still be in the model, not just on the server.
  EXPECT_NE(orders->Indices()->FindByName(QStringLiteral("ix_customer")), nullptr);
  // Two names, the first failing: the user goes on, the second is dropped.
  prompts.Shown.clear();
  prompts.Asked.clear();
  // Two prompts are answered yes by default: the question with the count, and the one after the
  // first failure. The result is still false although ix_qty was dropped, so false means that at
  // least one drop failed, not that nothing changed.
  EXPECT_FALSE(DropTableSubObjects(Shop(), QStringLiteral("orders"), 3, {"ix_customer", "ix_qty"}));
  ASSERT_EQ(prompts.Asked.size(), 2);
  EXPECT_EQ(prompts.Asked.first(), QStringLiteral("Are you sure to drop 2 selected indices?"));
  EXPECT_TRUE(prompts.Asked.last().endsWith("\r\nDo you wish to continue dropping the objects?"));
  EXPECT_EQ(ClientQuery(Server, QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics "
                                               "WHERE table_schema = '%1' AND table_name = "
                                               "'orders' AND index_name = 'ix_qty'")
                                    .arg(Schema->Main.Name())),
            QStringList{"0"});
}

TEST_F(ExplorerDropTest, DroppingADatabase) {
  // A database of the test's own, dropped, closed and unregistered.
  const QString name = Schema->Main.Name() + QStringLiteral("_drop");
  ASSERT_TRUE(tessaly::test::ExecOnSandbox(Server, QStringLiteral("CREATE DATABASE `%1`").arg(name))
                  .isEmpty());
  // Registered under another name than that of the schema. The confirmation is expected to show
  // the registered name 'doomed', while the check on the server searches for the schema's real
  // name.
  TMyDatabase *doomed = Register(QStringLiteral("doomed"), name, Server);
  TMyDatabase *mysql = Register(QStringLiteral("system"), QStringLiteral("mysql"), Server);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  TPromptRecorder prompts;
  prompts.Answers = {true};
  ServerKind().DropDatabase(doomed, true, true);
  EXPECT_TRUE(
      prompts.Asked.first().startsWith("Are you sure you want to drop the Database 'doomed'?"));
  EXPECT_TRUE(ClientQuery(Server, QStringLiteral("SHOW DATABASES LIKE '%1'").arg(name)).isEmpty());
  // The pointer is only compared with the entries of the list and not dereferenced, so the check
  // holds even if unregistering has already deleted the object.
  EXPECT_FALSE(TfmBaseDBExplorer::RegisteredDatabases().contains(doomed));

  // The server's own schema: refused once it is known, and left disconnected.
  prompts.Asked.clear();
  prompts.Answers = {true};
  ServerKind().DropDatabase(mysql, true, true);
  // The user is asked once, then told of the refusal. The order follows from how it is found out:
  // that this is the server's own schema becomes known after connecting, so the connection opened
  // for it must be closed again.
  EXPECT_EQ(prompts.Asked.size(), 1);
  EXPECT_EQ(prompts.Shown, QStringList{"Dropping the system database is not allowed!"});
  EXPECT_FALSE(mysql->Active());
  EXPECT_FALSE(ClientQuery(Server, QStringLiteral("SHOW DATABASES LIKE 'mysql'")).isEmpty());
}

TEST_F(ExplorerDropTest, AFailedDatabaseDropLeavesTheConnectionAsItWas) {
  // The process id in the name keeps test programs that run at the same time on one server from
  // creating or dropping each other's user.
  const QString user = QStringLiteral("e3ro_%1").arg(QCoreApplication::applicationPid());
  // QString::arg leaves a doubled percent sign as it is, so the host part reaches the server with
  // both signs, where it matches any host. The account is identified by user and host together, so
  // the GRANT and DROP USER statements have to spell it the same way.
  ASSERT_TRUE(tessaly::test::ExecOnSandbox(
                  Server, QStringLiteral("CREATE USER '%1'@'%%' IDENTIFIED BY 'pw'").arg(user))
                  .isEmpty());
  ASSERT_TRUE(
      tessaly::test::ExecOnSandbox(
          Server,
          QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%%'").arg(Schema->Main.Name(), user))
          .isEmpty());
  // Points at the fixture's own schema but logs in as a user who may only read it. The server
  // therefore accepts the connection and refuses the drop, which is the failure wanted here.
  TMyDatabase *limited = Register(QStringLiteral("limited"), Schema->Main.Name(), Server);
  limited->SetLogin(user);
  limited->SetPassword(QStringLiteral("pw"));
  Explorer()->FillObjectsTree();
  TPromptRecorder prompts;
  // The refusal must reach the caller as an exception. Since the database was not connected before
  // the call, it must be closed again afterwards, and it must still be registered because nothing
  // was dropped.
  EXPECT_THROW(ServerKind().DropDatabase(limited, false, true), Exception);
  EXPECT_FALSE(limited->Active());
  EXPECT_TRUE(TfmBaseDBExplorer::RegisteredDatabases().contains(limited));
  EXPECT_EQ(Tables(Schema->Main.Name()).contains("customers"), true);
  tessaly::test::ExecOnSandbox(Server, QStringLiteral("DROP USER '%1'@'%%'").arg(user));
}

// An editor as the error-position search sees it.
class TErrorPosEditor : public QObject, public ISqlErrorPosEditor {
public:
  explicit TErrorPosEditor(QStringList lines) : FLines(std::move(lines)) {}
  int LineCount() const override { return int(FLines.size()); }
  QString Line(int index) const override { return FLines.at(index); }
  int SelLine() const override { return FSelLine; }
  int SelCol() const override { return FSelCol; }
  void SetSelection(int line, int column) override {
    FSelLine = line;
    FSelCol = column;
  }
  // The key is counted but does not move the selection, so the column a test reads is the one last
  // passed to SetSelection.
  void PostLeftKey() override { ++LeftKeys; }
  void SetErrorPos(int line, int column) override { ErrorPos = {line, column}; }

  int LeftKeys = 0;
  // A position that no search can produce; it shows that SetErrorPos was never called.
  QPoint ErrorPos{-1, -1};

private:
  QStringList FLines;
  int FSelLine = 1;
  int FSelCol = 1;
};

TEST(ExplorerErrorPosition, TheMarkersOfColumnAndTableAndNeither) {
  TMyServer server;
  const QStringList lines = {"SELECT orders_x", "  FROM t", "JOIN orders_x ON 1"};
  struct TCase {
    const char *Message;
    QPoint Selection; // line, column after the search
    int LeftKeys;
    QPoint ErrorPos;
  } cases[] = {
      // The column name is searched from the first line.
      {"Column unknown - ORDERS_X...", {1, 8}, 1, {1, 9}},
      // A table only from the first line holding FROM.
      {"Table unknown - ORDERS_X...", {3, 6}, 1, {3, 7}},
      // Not found: the mark stays at the selection.
      {"Table unknown - NOWHERE...", {1, 1}, 0, {1, 2}},
      // Neither marker: nothing changes.
      {"Something else", {1, 1}, 0, {-1, -1}},
  };
  for (const TCase &c : cases) {
    TErrorPosEditor editor(lines);
    server.TryToFindErrorPos(nullptr, &editor, Exception(QString()), QLatin1String(c.Message), 0, 0,
                             0, 0);
    EXPECT_EQ(QPoint(editor.SelLine(), editor.SelCol()), c.Selection) << c.Message;
    EXPECT_EQ(editor.LeftKeys, c.LeftKeys) << c.Message;
    EXPECT_EQ(editor.ErrorPos, c.ErrorPos) << c.Message;
  }
}

// --- connection errors ----------------------------------------------------------------------

TEST_F(ExplorerDropTest, ConnectionErrorsAreExplainedByTheirCode) {
  // The explanation depends on more than the code. 2013 is explained only for SSH here. 2003 names
  // the local service for "LocalHost", whatever its case, but speaks of a firewall for "localhost"
  // through a tunnel, because there the name refers to the far end of the tunnel.
  struct TCase {
    const char *Name;
    int Code;
    const char *Host;
    TDBConnectionType Type;
    QStringList Contains; // in the details, in this order
    QStringList Lacks;
    const char *Port = "";
  } cases[] = {
      {"lost, direct", 2013, "db.example", dbctDirect, {}, {}},
      {"lost over SSH",
       2013,
       "db.example",
       dbctSSH,
       {"MySQL host name should be set relatively to the SSH server"},
       {}},
      {"denied on a web host",
       1045,
       "www.example.com",
       dbctDirect,
       {"phpMyAdmin", "CREATE USER \u2018scott\u2019@<client_computer_name>"},
       {"User Manager tool"}},
      {"denied on a network host",
       1045,
       "db.example",
       dbctDirect,
       {"user name 'scott'", "mistyped", "If both are right", "permissions", "User Manager tool"},
       {"phpMyAdmin"}},
      {"refused on a network host, with its port",
       2003,
       "db.example",
       dbctDirect,
       {"Port 3307 of host 'db.example' could not be reached.", "firewall"},
       {},
       "3307"},
      {"refused, local",
       2003,
       "LocalHost",
       dbctDirect,
       {"service 'mysql' is started"},
       {"firewall"}},
      {"refused over a tunnel to localhost", 2003, "localhost", dbctSSH, {"firewall"}, {}},
      {"unknown host",
       2005,
       "no.such.host",
       dbctDirect,
       {"MySQL server host 'no.such.host' is incorrect or does not exist."},
       {}},
  };
  for (const TCase &c : cases) {
    // A new recorder per case keeps the list of shown boxes to one entry and puts the former
    // prompts back before the next case starts.
    TPromptRecorder prompts;
    ShowMyConnectError(EZDatabaseError(QStringLiteral("failed"), c.Code), QString(),
                       QLatin1String(c.Host), c.Type, QStringLiteral("scott"),
                       QLatin1String(c.Port));
    ASSERT_EQ(prompts.Shown.size(), 1) << c.Name;
    const QString shown = prompts.Shown.first();
    const QString code = QStringLiteral("failed | Error Code: %1").arg(c.Code);
    // Without an explanation the box must hold the message and code and nothing more, so the whole
    // text is compared. With one, the explanation has to begin on a new line after the code.
    if (c.Contains.isEmpty())
      EXPECT_EQ(shown, code) << c.Name;
    else
      EXPECT_TRUE(shown.startsWith(code + QStringLiteral("\r\n"))) << c.Name;
    // Each text is searched from where the previous one was found, which enforces the order. A
    // missing text gives -1, which fails the check, and the maximum then keeps the start position
    // valid for the remaining texts.
    qsizetype at = 0;
    for (const QString &text : c.Contains) {
      const qsizetype found = shown.indexOf(text, at);
      EXPECT_GE(found, at) << c.Name << ": " << text.toStdString();
      at = std::max(at, found);
    }
    for (const QString &text : c.Lacks)
      EXPECT_FALSE(shown.contains(text)) << c.Name << ": " << text.toStdString();
  }
}

TEST_F(ExplorerDropTest, RealConnectionErrorsReachTheExplanation) {
  struct TCase {
    const char *Name;
    QString Host;
    int Port;
    QString Password;
    int Code;
  } cases[] = {
      {"wrong password", Server.Host, Server.Port, QStringLiteral("wrong"), 1045},
      // The client library reports a refused TCP connection as 2002.
      {"closed port", QStringLiteral("127.0.0.1"), 1, Server.Password, 2002},
      {"unknown host", QStringLiteral("no-such-host.invalid"), 3306, Server.Password, 2005},
  };
  for (const TCase &c : cases) {
    TMyDatabase db;
    db.SetName(Schema->Main.Name());
    db.SetHost(c.Host);
    db.SetPort(QString::number(c.Port));
    db.SetLogin(Server.User);
    db.SetPassword(c.Password);
    // Bounds the wait in seconds, so that a host that does not answer cannot stall the test.
    db.SetConnectTimeout(5);
    TPromptRecorder prompts;
    try {
      db.Connect();
      ADD_FAILURE() << c.Name << " connected";
    } catch (const Exception &e) {
      // Goes in by the server kind's general entry point, not by the function that explains
      // connection errors. This way the test also covers that the exception thrown by Connect
      // still carries its code when it gets there.
      ServerKind().ShowDatabaseError(e, &db, QString());
    }
    ASSERT_EQ(prompts.Shown.size(), 1) << c.Name;
    EXPECT_TRUE(prompts.Shown.first().contains(QStringLiteral("Error Code: %1").arg(c.Code)))
        << c.Name << ": " << prompts.Shown.first().toStdString();
  }
}

} // namespace

// F2 on a routine, an event or a trigger not opened before: the server has
// the object under its new name with its body, and the tree shows the new name.
TEST_F(ExplorerDropTest, RenamingARoutineAnEventOrATriggerKeepsItsBody) {
  // The names mix backticks, quotes, dots and umlauts, and backticks also occur inside a body and
  // as part of a parameter's name. A rename that recreates the object must change the name alone;
  // replacing text or backticks throughout the definition would damage the body, which is compared
  // later.
  const QString error = Schema->Main.Exec(QStringLiteral(
      "CREATE PROCEDURE `p``q`() SELECT 'a`b';"
      "CREATE FUNCTION `f'ö.`(`x``y` INT) RETURNS INT DETERMINISTIC RETURN `x``y` * 2;"
      "CREATE EVENT `e``v` ON SCHEDULE EVERY 1 DAY DO DELETE FROM orders WHERE id < 0;"));
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  Options()->SetShowTableSubobjs(true);
  ShowAndConnect(Shop());
  // A trigger made meanwhile by another program comes with F5 on the database.
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TRIGGER `t``r ö` AFTER DELETE ON orders FOR EACH ROW SET @d = "
                        "OLD.id")
                  .isEmpty());
  Tree()->setFocus();
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  Explorer()->UpdateActions();
  QTest::keyClick(Tree(), Qt::Key_F5);
  Process();
  ASSERT_NE(Object(Shop(), 39, "t`r ö on orders"), nullptr);
  QString newName;
  // This hook takes the place of the fixture's dialog answers, so it has to log message boxes
  // itself. Otherwise the check that no message appeared would pass even when the server's error
  // had been shown and confirmed.
  SetDialogRunHook([&](QDialog *dialog) {
    int result = mrOk;
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog))
      qobject_cast<QLineEdit *>(input->Edit())->setText(newName);
    else if (auto *form = qobject_cast<TMessageForm *>(dialog))
      Dialogs.Shown << form->Model().Message;
    QMetaObject::invokeMethod(
        dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
  });
  auto restore = qScopeGuard([&] { Dialogs.Install(); });
  const QString db = Schema->Main.Name();
  // The name is the first column in all three queries, which the comparison below relies on when
  // it replaces the name at the start of a row. The other columns are what a rename could lose,
  // such as the body, the schedule or the trigger's timing and order.
  const QString routines = QStringLiteral(
      "SELECT routine_name, routine_type, routine_definition, dtd_identifier, is_deterministic "
      "FROM information_schema.routines WHERE routine_schema = '%1' ORDER BY 1");
  const QString events =
      QStringLiteral("SELECT event_name, event_definition, interval_value, interval_field, status "
                     "FROM information_schema.events WHERE event_schema = '%1' ORDER BY 1");
  const QString triggers = QStringLiteral(
      "SELECT trigger_name, event_manipulation, action_timing, event_object_table, "
      "action_statement, action_order FROM information_schema.triggers WHERE trigger_schema = "
      "'%1' ORDER BY 1");
  struct TCase {
    int ObjectType;
    const char *From;
    const char *To;
    // Refers to one of the query strings above instead of copying it, so those strings must
    // outlive the cases.
    const QString &Truth;
    const char *NodeSuffix = ""; // a trigger's node names its table
  };
  const TCase cases[] = {{8, "p`q", "p'ü.`", routines},
                         {9, "f'ö.", "f`x", routines},
                         {85, "e`v", "e'ü.`", events},
                         {85, "ev_cleanup", "select", events},
                         {39, "t`r ö", "tr.'ü`", triggers, " on orders"},
                         {39, "tr_orders_bi", "tr 2", triggers, " on orders"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.To);
    Dialogs.Shown.clear();
    Folder(Shop(), c.ObjectType)->SetExpanded(true);
    Process();
    TTreeListNode *node =
        Object(Shop(), c.ObjectType, QString::fromUtf8(c.From) + QLatin1String(c.NodeSuffix));
    ASSERT_NE(node, nullptr);
    // The expected rows are the server's own rows from before the rename, with one name exchanged.
    // The tab in the comparison makes sure the whole name matches and not just a beginning shared
    // with another object. All other rows stay as they were, so a side effect on a different
    // object is noticed too.
    QStringList expected = ClientQuery(Server, c.Truth.arg(db));
    for (QString &row : expected)
      if (row.startsWith(QString::fromUtf8(c.From) + QLatin1Char('\t')))
        row = QString::fromUtf8(c.To) + row.mid(QString::fromUtf8(c.From).size());
    // Both lists are sorted the same way here, because a new name can move its row and the
    // server's collation orders such names differently from a QStringList.
    expected.sort();
    newName = QString::fromUtf8(c.To);
    Tree()->setFocus();
    Tree()->SetFocusedNode(node);
    Explorer()->UpdateActions();
    Process();
    QTest::keyClick(Tree(), Qt::Key_F2);
    Process();
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    QStringList now = ClientQuery(Server, c.Truth.arg(db));
    now.sort();
    EXPECT_EQ(now, expected);
    EXPECT_NE(Object(Shop(), c.ObjectType, QString::fromUtf8(c.To) + QLatin1String(c.NodeSuffix)),
              nullptr);
    EXPECT_EQ(Object(Shop(), c.ObjectType, QString::fromUtf8(c.From) + QLatin1String(c.NodeSuffix)),
              nullptr);
  }
}

// Three tables selected, the second refused by the server (a foreign key
// points at it): the error says so, the first is dropped and leaves the
// tree, the others stay on the server and in the tree.
TEST_F(ExplorerDropTest, ATableDroppedBeforeTheServerRefusedTheNextLeavesTheTree) {
  ASSERT_TRUE(
      Schema->Main.Exec("CREATE TABLE `it's` (id INT); CREATE TABLE `a``b` (id INT)").isEmpty());
  ShowAndConnect(Shop());
  // Yes answers the confirmation and OK closes the error box that follows when the server refuses
  // customers.
  Dialogs.Answers = {{mrYes}, {mrOk}};
  Tree()->SetMultiSelect(true);
  // The order matters: a`b is dropped before the refusal and must leave the tree although the run
  // ends in an error, while it's comes after the refusal and must not be touched. Removing nodes
  // only after complete success would leave a`b behind.
  Select({Object(Shop(), 1, "a`b"), Object(Shop(), 1, "customers"), Object(Shop(), 1, "it's")});
  Tree()->setFocus();
  QTest::keyClick(Tree(), Qt::Key_Delete, Qt::ShiftModifier);
  Process();
  ASSERT_EQ(Dialogs.Shown.size(), 2) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Dialogs.Shown[0], QStringLiteral("Are you sure to drop selected tables?"));
  EXPECT_TRUE(Dialogs.Shown[1].contains(QStringLiteral("a foreign key constraint fails")))
      << Dialogs.Shown[1].toStdString();
  EXPECT_EQ(Tables(Schema->Main.Name()), QStringList({"customers", "it's", "orders"}));
  EXPECT_EQ(Texts(Tree(), Folder(Shop(), 1)), QStringList({"customers", "it's", "orders"}));
}

// A trigger stands in the database's folder of triggers and under its table:
// renamed with F2 in either place, both show the new name (the server has it).
TEST_F(ExplorerDropTest, ARenamedTriggerShowsItsNewNameInBothOfItsPlaces) {
  Options()->SetShowTableSubobjs(true);
  ShowAndConnect(Shop());
  // Looks the folder up from the table's node on every call, since a rename may replace the nodes
  // below it. It is null when the table has no such folder; the caller has to check that before
  // using it.
  const auto tableFolder = [&] {
    TTreeListNode *orders = Object(Shop(), 1, "orders");
    orders->SetExpanded(true);
    Process();
    TTreeListNode *triggers = Child(orders, "Triggers");
    if (triggers)
      triggers->SetExpanded(true);
    Process();
    return triggers;
  };
  ASSERT_NE(tableFolder(), nullptr);
  QString newName;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog))
      qobject_cast<QLineEdit *>(input->Edit())->setText(newName);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  auto restore = qScopeGuard([&] { Dialogs.Install(); });
  struct TCase {
    bool UnderTable; // renamed in the table's folder, else in the database's
    const char *From;
    const char *To;
  };
  // The second case starts from the name the first one gave, so it also shows that a trigger
  // renamed in the database's folder can be found and renamed under its table.
  const TCase cases[] = {{false, "tr_orders_bi", "tr `ü"}, {true, "tr `ü", "tr.3"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.To);
    const QString from = QString::fromUtf8(c.From), to = QString::fromUtf8(c.To);
    TTreeListNode *node = c.UnderTable ? Child(tableFolder(), from)
                                       : Object(Shop(), 39, from + QStringLiteral(" on orders"));
    ASSERT_NE(node, nullptr);
    newName = to;
    QApplication::setActiveWindow(Explorer());
    Tree()->setFocus();
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(node);
    Explorer()->UpdateActions();
    Process();
    QTest::keyClick(Tree(), Qt::Key_F2);
    Process();
    // The schema has one trigger, so comparing the full list proves both that the new name exists
    // and that the old one is gone, without a leftover copy from a drop and create.
    EXPECT_EQ(ClientQuery(Server, QStringLiteral("SELECT trigger_name FROM "
                                                 "information_schema.triggers WHERE "
                                                 "trigger_schema = '%1'")
                                      .arg(Schema->Main.Name())),
              QStringList{to});
    EXPECT_EQ(Texts(Tree(), Folder(Shop(), 39)), QStringList{to + QStringLiteral(" on orders")});
    EXPECT_EQ(Texts(Tree(), tableFolder()), QStringList{to});
  }
}

// Every node of a folder selected and dropped with Shift+Del: no sibling is
// left to take the focus, the folder takes it (a folder of a table's parts,
// its table's folder of that kind again), as after the drop of a folder's
// only node.
TEST_F(ExplorerDropTest, DroppingEveryNodeOfAFolderFocusesTheFolder) {
  // p2 joins the existing p_count, and solo has the indices PRIMARY and ia. Both folders thus hold
  // two nodes, and selecting the two means selecting the whole folder.
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE PROCEDURE p2() SELECT 1; CREATE TABLE solo (id INT PRIMARY KEY, "
                        "a INT, KEY ia (a))")
                  .isEmpty());
  Settings().Environment()->Confirmations()->SetDropObject(false);
  Options()->SetShowTableSubobjs(true);
  ShowAndConnect(Shop());
  Folder(Shop(), 8)->SetExpanded(true);
  Process();
  TTreeListNode *solo = Object(Shop(), 1, "solo");
  ASSERT_NE(solo, nullptr);
  solo->SetExpanded(true);
  Process();
  TTreeListNode *indices = Child(solo, "Indices");
  ASSERT_NE(indices, nullptr);
  indices->SetExpanded(true);
  Process();
  struct TCase {
    QList<TTreeListNode *> Nodes;
    QString Focused;       // afterwards: the folder's caption, without its count
    TTreeListNode *Parent; // and its parent
    QString Truth;         // what the server has left of them
  };
  const QString db = Schema->Main.Name();
  // The nodes for both cases are collected before the first drop. The second case therefore relies
  // on the drop of the procedures leaving the nodes below solo in place.
  const TCase cases[] = {
      {{Object(Shop(), 8, "p2"), Object(Shop(), 8, "p_count")},
       QStringLiteral("Procedures"),
       DatabaseNode(Shop()),
       QStringLiteral("SELECT routine_name FROM information_schema.routines WHERE "
                      "routine_schema = '%1' AND routine_type = 'PROCEDURE'")
           .arg(db)},
      {{Child(indices, "PRIMARY"), Child(indices, "ia")},
       QStringLiteral("Indices"),
       solo,
       QStringLiteral("SELECT index_name FROM information_schema.statistics WHERE "
                      "table_schema = '%1' AND table_name = 'solo'")
           .arg(db)}};
  Tree()->SetMultiSelect(true);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Focused.toStdString());
    ASSERT_FALSE(c.Nodes.contains(nullptr));
    // Makes sure that the selection really covers everything on the server. The statistics table
    // has one row per column of an index, and as both indices of solo have one column, two rows
    // mean two indices.
    ASSERT_EQ(ClientQuery(Server, c.Truth).size(), 2);
    Select(c.Nodes);
    QApplication::setActiveWindow(Explorer());
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_Delete, Qt::ShiftModifier);
    Process();
    EXPECT_TRUE(ClientQuery(Server, c.Truth).isEmpty())
        << ClientQuery(Server, c.Truth).join(',').toStdString();
    TTreeListNode *focused = Tree()->FocusedNode();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->Text(), c.Focused);
    // The folder itself may be a new node after the refresh, so it is recognized by its caption
    // and parent. The parent is compared by address: the database's or the table's node must have
    // survived the drop of what was below it.
    EXPECT_EQ(focused->Parent(), c.Parent);
    // Focus and selection are separate states when several nodes can be selected. A folder that
    // was focused but not selected would leave the next command without a selected node.
    EXPECT_TRUE(focused->Selected());
  }
}
