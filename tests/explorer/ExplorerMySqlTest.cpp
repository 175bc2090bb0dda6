// The MySQL explorer over the sandbox: from a registration in the tree to
// an object's editor, connecting and closing, the client character set,
// the database information, folders and the details panel, and the
// cascade refresh after a change.

#include "tests/explorer/ExplorerTestSupport.h"
#include "tests/editorcore/SharedAnalyzer.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WaitUntil.h"

#include "appcore/ServerKindPrompts.h"
#include "appcore/forms/SSHLoginPromptF.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/SSHFwd.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "foundation/storage/Charsets.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/Splitter.h"
#include "shell/WaitingFm.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/KeyMapping.h"
#include "explorer/ExplorerDatabase.h"
#include "frames/EditFm.h"
#include "explorer/ServObjDBExplorerF.h"
#include "metadata/ServObjMeta.h"

#include <QAction>
#include <QChildEvent>
#include <QPointer>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Watches a window for the waiting panel a connect puts over it while it
// waits for the server, and whether the explorer's "Connecting to ..." line
// shows at that moment.
class TLineAtTheWait : public QObject {
public:
  explicit TLineAtTheWait(TfmBaseDBExplorer *explorer) : FExplorer(explorer) {
    explorer->window()->installEventFilter(this);
  }
  ~TLineAtTheWait() override {
    if (FExplorer)
      FExplorer->window()->removeEventFilter(this);
  }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::ChildPolished &&
        qobject_cast<TWaitingFrame *>(static_cast<QChildEvent *>(event)->child()) &&
        static_cast<QChildEvent *>(event)->child() != FExplorer->frmWaiting()) {
      Waited = true;
      LineShown =
          LineShown || (FExplorer->paProcess()->isVisible() && FExplorer->frmWaiting()->Started());
    }
    return false;
  }
  bool Waited = false;
  bool LineShown = false;

private:
  QPointer<TfmBaseDBExplorer> FExplorer;
};

using tessaly::test::MySqlServer;

// A user of a database that refuses to let it go.
class TRefusingSubscriber : public IDBSubscriber {
public:
  void DatabaseConnected(TMetaDatabase *) override {}
  void DatabaseDisconnecting(TMetaDatabase *) override {}
  void DatabaseDisconnected(TMetaDatabase *) override {}
  bool CanDisconnect(TMetaDatabase *) override { return false; }
  bool UsesDatabase(TMetaDatabase *) override { return true; }
};

class ExplorerMySqlTest : public ExplorerSandboxTest {
protected:
  void SetUp() override {
    ExplorerSandboxTest::SetUp();
    Shop(); // the first registration
  }
  // Connects the shop as a user of the test's own; LoseForGood drops the user
  // with its session, so that there is no way back in.
  QString ConnectAsOwnUser(const QString &prefix) {
    const QString user = prefix + Schema->Main.Name().right(8);
    EXPECT_EQ(ExecOnSandbox(Server, QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'pw'; "
                                                   "GRANT ALL ON `%2`.* TO '%1'@'%'")
                                        .arg(user, Schema->Main.Name())),
              QString());
    Shop()->SetLogin(user);
    Shop()->SetPassword(QStringLiteral("pw"));
    ShowAndConnect(Shop());
    return user;
  }
  void LoseForGood(const QString &user) {
    const QString id =
        Shop()->ReadRows(QStringLiteral("SELECT CONNECTION_ID()")).Rows.value(0).value(0);
    EXPECT_EQ(ExecOnSandbox(Server, QStringLiteral("DROP USER '%1'@'%'").arg(user)), QString());
    ExecOnSandbox(Server, QStringLiteral("KILL ") + id);
  }
  // The rows of the details panel: first and second column.
  QStringList Details() {
    QStringList rows;
    TTreeList *list = Explorer()->tlAssistant();
    for (int i = 0; i < list->Root()->Count(); ++i)
      rows << list->Root()->Items(i)->Texts(0) + QStringLiteral(" | ") +
                  list->Root()->Items(i)->Texts(1);
    return rows;
  }
  QStringList DetailColumns() {
    TTreeList *list = Explorer()->tlAssistant();
    QStringList captions;
    for (int i = 0; i < list->ColumnCount(); ++i)
      captions << list->Columns(i)->Caption();
    return captions;
  }
  // Chooses the table details as their command does, and shows the node's.
  void ShowDetails(TTreeListNode *node, int details) {
    QAction command;
    command.setData(details);
    Explorer()->aShowFieldsExecute(&command);
    Explorer()->ShowObjectDetails(node);
  }
};

// --- the road -------------------------------------------------------------------------------

TEST_F(ExplorerMySqlTest, ARegistrationConnectsExpandsAndOpensItsTable) {
  Options()->SetShowHosts(false);
  SetDBRefreshOnConnect(Shop(), false);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  Process();
  DoubleClick(DatabaseNode(Shop()));
  ASSERT_TRUE(Shop()->Active());
  TTreeListNode *tables = Folder(Shop(), 1);
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(tables->Count(), 0); // loaded when expanded
  tables->SetExpanded(true);
  Process();
  EXPECT_EQ(Texts(Tree(), tables), QStringList({"customers", "orders"}));
  QStringList opened;
  ExplorerEntryPoints().ShowTableEditor = [&opened](const QString &name, TManagerDatabase *db) {
    opened << name + QStringLiteral(" @ ") + db->Alias();
    return true;
  };
  DoubleClick(Child(tables, "orders"));
  EXPECT_EQ(opened, QStringList({"orders @ shop"}));
}

// The count after a selected folder is written in the selection's text
// colour also while the focus is in another window: the selection keeps its
// highlight there, and the count's own blue did not read on it.
TEST_F(ExplorerMySqlTest, TheCountOfASelectedFolderReadsOnItsHighlightWithoutTheFocus) {
  ShowAndConnect(Shop());
  TTreeListNode *tables = Folder(Shop(), 1);
  ASSERT_NE(tables, nullptr);
  tables->SetExpanded(true);
  Process();
  ASSERT_EQ(tables->Count(), 2);
  tables->SetExpanded(false);
  Process();
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Center(tables));
  Process();
  ASSERT_TRUE(tables->Selected());
  Tree()->clearFocus();
  Process();
  ASSERT_FALSE(Tree()->hasFocus());
  const QModelIndex index = Tree()->Model()->IndexOf(tables);
  const QRect row = Tree()->visualRect(index);
  const QImage picture = Tree()->viewport()->grab().toImage();
  // The text written on the highlight: the caption in white, then the count,
  // whose last strokes must be as light as the caption's.
  const QColor highlight(picture.pixel(row.right() - 2, row.center().y()));
  auto differs = [&](QColor c) {
    return qAbs(c.red() - highlight.red()) + qAbs(c.green() - highlight.green()) +
               qAbs(c.blue() - highlight.blue()) >
           30;
  };
  int lastInk = -1;
  int lastLight = -1;
  for (int x = row.left(); x < row.right() - 2 && x < picture.width(); ++x)
    for (int y = row.top() + 1; y < row.bottom(); ++y) {
      const QColor c(picture.pixel(x, y));
      if (differs(c))
        lastInk = x;
      if (c.lightness() > 200)
        lastLight = x;
    }
  ASSERT_GT(lastInk, row.left());
  EXPECT_GE(lastLight, lastInk - 2) << "the count \"(2)\" does not stand out of the highlight";
}

TEST_F(ExplorerMySqlTest, ATriggerShownByNameOpensOnItsTable) {
  ShowAndConnect(Shop());
  QStringList opened;
  ExplorerEntryPoints().ShowTriggerEditor = [&opened](const QString &table, const QString &name,
                                                      TManagerDatabase *) {
    opened << table + QLatin1Char('.') + name;
  };
  Explorer()->ShowObjectByName(QStringLiteral("tr_orders_bi"), Shop());
  Explorer()->ShowObjectByName(QStringLiteral("no_such_object"), Shop());
  EXPECT_EQ(opened, QStringList({"orders.tr_orders_bi"}));
}

TEST_F(ExplorerMySqlTest, ATableDroppedElsewhereOpensNothingAndLeavesTheTree) {
  ShowAndConnect(Shop());
  // The table editor reads the table from the server and fails when it is gone.
  ExplorerEntryPoints().ShowTableEditor = [](const QString &name, TManagerDatabase *db) {
    auto *my = qobject_cast<TMyDatabase *>(db);
    my->Tables()->RefreshNames();
    return my->Tables()->IndexOf(name) >= 0;
  };
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  ASSERT_NE(orders, nullptr);
  EXPECT_TRUE(Explorer()->OpenObject(NodeObject(orders), true));
  Schema->Main.Exec(QStringLiteral("DROP TABLE orders"));
  EXPECT_FALSE(Explorer()->OpenObject(NodeObject(orders), true));
  EXPECT_FALSE(Explorer()->EditNode(orders));
  EXPECT_EQ(Object(Shop(), 1, "orders"), nullptr);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().startsWith(
      QStringLiteral("Table 'orders' is unavailable in the database.")))
      << Dialogs.Shown.first().toStdString();
}

TEST_F(ExplorerMySqlTest, AKindWithoutAnEditorOpensNothingAndCountsAsOpened) {
  ShowAndConnect(Shop());
  // A partition of a table: no editor of its own.
  auto eo = std::make_unique<TMyExplorerObject>();
  eo->CreateWithInit(Shop(), 1000, QStringLiteral("p0"), QStringLiteral("orders"), QString(),
                     QString(), QString(), -1);
  EXPECT_TRUE(Explorer()->OpenObject(eo.get(), true));
  EXPECT_TRUE(Calls.isEmpty()) << Calls.join('\n').toStdString();
}

TEST_F(ExplorerMySqlTest, ALostConnectionThatCannotBeRestoredClosesTheDatabase) {
  const QString user = ConnectAsOwnUser(QStringLiteral("lost_"));
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  ASSERT_NE(orders, nullptr);
  LoseForGood(user);
  EXPECT_TRUE(Explorer()->OpenObject(NodeObject(orders), true)); // nothing opened
  EXPECT_TRUE(Calls.isEmpty()) << Calls.join('\n').toStdString();
  EXPECT_FALSE(Shop()->Active());
  EXPECT_EQ(DatabaseNode(Shop())->ImageIndex(), 1);
  EXPECT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
}

TEST_F(ExplorerMySqlTest, RefreshingALostDatabaseThatCannotBeReachedShowsTheError) {
  const QString user = ConnectAsOwnUser(QStringLiteral("rfsh_"));
  Explorer()->spBottom()->OpenSplitter();
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  ASSERT_TRUE(tessaly::test::WaitUntil([this] { return !Explorer()->ChangeTimer()->isActive(); }));
  LoseForGood(user);
  // The program brings the commands up to date when it is idle.
  Explorer()->UpdateActions();
  ASSERT_TRUE(Explorer()->Action(QStringLiteral("aRefresh"))->isEnabled());
  // F5 as the user presses it; the failure must not leave the handler.
  EXPECT_NO_THROW(Explorer()->Action(QStringLiteral("aRefresh"))->trigger());
  // The panel under the tree shows the node again afterwards: the user is
  // told of the loss once.
  ASSERT_TRUE(tessaly::test::WaitUntil([this] { return !Explorer()->ChangeTimer()->isActive(); }));
  Process();
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join("\n--\n").toStdString();
  EXPECT_TRUE(Dialogs.Shown.first().contains(QStringLiteral("Access denied")))
      << Dialogs.Shown.first().toStdString();
  EXPECT_FALSE(Shop()->Active());
  // the next press is not refused as a refresh still running
  EXPECT_FALSE(Explorer()->RefreshingTree());
}

TEST_F(ExplorerMySqlTest, TheDetailsPanelSaysTheConnectionIsLost) {
  const QString user = ConnectAsOwnUser(QStringLiteral("gone_"));
  Explorer()->spBottom()->OpenSplitter();
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  ASSERT_NE(orders, nullptr);
  Tree()->SetFocusedNode(orders);
  Explorer()->ShowFocusedNodeDetails();
  EXPECT_FALSE(Explorer()->paObjects()->text().trimmed().isEmpty());
  LoseForGood(user);
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  Explorer()->ShowFocusedNodeDetails();
  EXPECT_FALSE(Shop()->Active());
  EXPECT_EQ(Explorer()->paObjects()->text().trimmed(), Shop()->Alias());
  EXPECT_FALSE(Explorer()->mmComment()->isHidden());
  EXPECT_EQ(Explorer()->mmComment()->toPlainText(),
            QStringLiteral("The connection to the database '%1' is lost.").arg(Shop()->Alias()));
}

// Two registrations of one server that went away under both: what the user
// does to one of them tells of its loss once, not once more for the other.
class ExplorerLostServerTest : public ExplorerMySqlTest {
protected:
  void SetUp() override {
    ExplorerMySqlTest::SetUp();
    User = ConnectAsOwnUser(QStringLiteral("twice_"));
    Second = Register(QStringLiteral("shop again"), Schema->Main.Name(), Server);
    Second->SetLogin(User);
    Second->SetPassword(QStringLiteral("pw"));
    Explorer()->FillObjectsTree();
    ASSERT_TRUE(Explorer()->OpenDatabase(Second, false)) << Dialogs.Shown.join('\n').toStdString();
    Explorer()->spBottom()->OpenSplitter();
    Process();
  }
  // Drops the user with the sessions of the connected registrations.
  void LoseBoth() {
    QStringList sessions;
    for (TMyDatabase *db : {Shop(), Second})
      if (db->Active())
        sessions << db->ReadRows(QStringLiteral("SELECT CONNECTION_ID()")).Rows.value(0).value(0);
    EXPECT_EQ(ExecOnSandbox(Server, QStringLiteral("DROP USER '%1'@'%'").arg(User)), QString());
    for (const QString &id : sessions)
      ExecOnSandbox(Server, QStringLiteral("KILL ") + id);
  }
  // Until the panel under the tree has shown the focused node.
  void WaitForThePanel() {
    ASSERT_TRUE(
        tessaly::test::WaitUntil([this] { return !Explorer()->ChangeTimer()->isActive(); }));
    Process();
  }
  QString User;
  TMyDatabase *Second = nullptr;
};

TEST_F(ExplorerLostServerTest, AClickOnOneOfItsDatabasesShowsOneError) {
  Tree()->SetFocusedNode(DatabaseNode(Second));
  WaitForThePanel();
  LoseBoth();
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Center(DatabaseNode(Shop())));
  WaitForThePanel();
  EXPECT_FALSE(Shop()->Active());
  EXPECT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join("\n--\n").toStdString();
  EXPECT_EQ(Explorer()->mmComment()->toPlainText(),
            QStringLiteral("The connection to the database '%1' is lost.").arg(Shop()->Alias()));
}

TEST_F(ExplorerLostServerTest, ConnectingAnotherOfItsDatabasesShowsOneError) {
  ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));
  Tree()->SetFocusedNode(DatabaseNode(Second));
  WaitForThePanel();
  ASSERT_EQ(CurrentDatabase(), Second);
  LoseBoth();
  DoubleClick(DatabaseNode(Shop()));
  WaitForThePanel();
  EXPECT_FALSE(Shop()->Active());
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join("\n--\n").toStdString();
  EXPECT_TRUE(Dialogs.Shown.first().contains(QStringLiteral("Access denied")))
      << Dialogs.Shown.first().toStdString();
}

// --- the SQL editor's Select table key --------------------------------------------------------

// Ctrl+Alt+Enter on a table's name in an SQL editor focuses that table in the
// explorer, quoted or not; a dot inside the quotes is part of the name, and
// a name written in letters beyond ASCII is found whole.
TEST_F(ExplorerMySqlTest, CtrlAltEnterInAnSqlEditorFocusesTheTableAtTheCaret) {
  for (const char *sql : {"CREATE TABLE `ta``b` (id INT)", "CREATE TABLE `a.b` (id INT)",
                          "CREATE TABLE b (id INT)", "CREATE TABLE `bl ank` (id INT)",
                          "CREATE TABLE Grüße (id INT)", "CREATE TABLE naïve_t (id INT)",
                          "CREATE TABLE таблица (id INT)", "CREATE TABLE 表 (id INT)"})
    ASSERT_EQ(Schema->Main.Exec(QString::fromUtf8(sql)), QString()) << sql;
  ShowAndConnect(Shop());
  TKeyMapping keys;
  keys.OnGetExtraCommands = [this](QObject *Sender, TsqlCommands *Commands) {
    ServerKind().KeyMappingGetExtraCommands(Sender, Commands);
  };
  keys.Reload();
  TEditFrame frame;
  frame.smmEdit()->SetKeyMapping(&keys);
  frame.SetDatabase(Shop());
  // The SQL editor's analysis, which tells the quoted name at the caret.
  frame.smmEdit()->SetThreadedAnalysis(false);
  frame.smmEdit()->SetSyntObj(&Analyzer());
  frame.smmEdit()->SetServerType(sqlMySQL);
  frame.resize(400, 200);
  frame.show();
  const QString db = Schema->Main.Name();
  const struct {
    QString Text;
    const char *Table;
  } cases[] = {{"SELECT * FROM orders", "orders"},
               {"SELECT * FROM `customers`", "customers"},
               {"SELECT * FROM `ta``b`", "ta`b"},
               {"SELECT * FROM `a.b`", "a.b"},
               {"SELECT * FROM `" + db + "`.`a.b`", "a.b"},
               {"SELECT * FROM `bl ank`", "bl ank"},
               {"SELECT * FROM Grüße", "Grüße"},
               {"SELECT * FROM naïve_t", "naïve_t"},
               {"SELECT * FROM таблица", "таблица"},
               {"SELECT * FROM 表 ", "表"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    Tree()->SetFocusedNode(DatabaseNode(Shop()));
    frame.SetText(c.Text);
    frame.smmEdit()->UpdateHighlighting();
    frame.smmEdit()->setFocus();
    frame.smmEdit()->SetCaretPos(int(c.Text.size()) - 2);
    QTest::keyClick(frame.smmEdit(), Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    Process();
    TTreeListNode *table = Object(Shop(), 1, QString::fromUtf8(c.Table));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Tree()->FocusedNode(), table)
        << (Tree()->FocusedNode() ? Tree()->FocusedNode()->Text().toStdString() : "");
    EXPECT_EQ(frame.GetText(), c.Text);
  }
}

// --- dragging into an SQL editor -------------------------------------------------------------

// A node dragged from the explorer tree and dropped at the end of an SQL
// editor's text: what the drag carries reaches the editor as a drop does.
TEST_F(ExplorerMySqlTest, ANodeDraggedIntoAnSqlEditorInsertsItsText) {
  ShowAndConnect(Shop());
  TTreeListNode *tables = Folder(Shop(), 1);
  ASSERT_NE(tables, nullptr);
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  ASSERT_NE(orders, nullptr);
  TEditFrame frame;
  frame.SetDatabase(Shop());
  frame.resize(400, 200);
  frame.show();
  QWidget *viewport = frame.smmEdit()->viewport();
  struct Case {
    TTreeListNode *Node;
    bool ReadOnly;
    bool Accepted;
    const char *Text;
  } cases[] = {{orders, false, true, "SELECT * FROM `orders`"},
               {orders, true, false, "SELECT * FROM "},
               {tables, false, false, "SELECT * FROM "}};
  for (const Case &c : cases) {
    frame.SetReadOnly(false);
    frame.SetText(QStringLiteral("SELECT * FROM "));
    frame.SetReadOnly(c.ReadOnly);
    frame.smmEdit()->SetCaretPos(0);
    Tree()->SetFocusedNode(c.Node);
    c.Node->SetSelected(true);
    Process();
    ASSERT_EQ(Tree()->SelectedNodes(), QList<TTreeListNode *>({c.Node}));
    // the end of the text, where the user lets the node go
    int x = 0;
    int y = 0;
    frame.smmEdit()->SetCaretPos(14);
    frame.smmEdit()->PosToCursor(x, y);
    frame.smmEdit()->SetCaretPos(0);
    const QPoint at(x + 2, y + 4);
    std::unique_ptr<QMimeData> mime(Tree()->MakeDragMimeData());
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_EQ(move.isAccepted(), c.Accepted) << c.Node->Text().toStdString();
    if (move.isAccepted()) {
      QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
      QCoreApplication::sendEvent(viewport, &drop);
      Process(); // the text is built once the drag has ended
    }
    EXPECT_EQ(frame.GetText(), QLatin1String(c.Text)) << c.Node->Text().toStdString();
  }
}

// --- connecting and closing ---------------------------------------------------------------

TEST_F(ExplorerMySqlTest, AFailedLoginLeavesTheDatabaseDisconnectedAndUnlocked) {
  Shop()->SetPassword(QStringLiteral("wrong"));
  Explorer()->show();
  Explorer()->FillObjectsTree();
  Explorer()->OpenDatabase(Shop(), false);
  EXPECT_FALSE(Shop()->Active());
  EXPECT_EQ(Shop()->LockCount(), 0);
  EXPECT_EQ(DatabaseNode(Shop())->ImageIndex(), 1);
  EXPECT_EQ(DatabaseNode(Shop())->Count(), 0);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().contains(QStringLiteral("Access denied")))
      << Dialogs.Shown.first().toStdString();
}

// The "Connecting to ..." line above the tree goes before the error of a
// failed connect comes up, so that the box does not stand beside a connect
// that seems to go on.
TEST_F(ExplorerMySqlTest, TheConnectingLineIsGoneWhenTheErrorOfAFailedConnectShows) {
  Shop()->SetPassword(QStringLiteral("wrong"));
  Shop()->setProperty("RefreshOnConnect", true);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  TTreeListNode *node = DatabaseNode(Shop());
  ASSERT_NE(node, nullptr);
  // The connect waits for its server under a waiting panel of its own over
  // the explorer: the line must show when that panel comes up. (A watch on a
  // timer missed it when the refused login came back within a tick.)
  TLineAtTheWait watch(Explorer());
  QStringList shown;
  bool lineShownAtTheBox = true;
  SetDialogRunHook([&](QDialog *box) {
    auto *form = qobject_cast<TMessageForm *>(box);
    shown << (form ? form->Model().Message : box->windowTitle());
    lineShownAtTheBox = Explorer()->paProcess()->isVisible();
    QMetaObject::invokeMethod(
        box, [box] { box->done(mrOk); }, Qt::QueuedConnection);
  });
  DoubleClick(node);
  Dialogs.Install();
  ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(shown.first().contains(QStringLiteral("Access denied")))
      << shown.first().toStdString();
  EXPECT_TRUE(watch.Waited);
  EXPECT_TRUE(watch.LineShown);
  EXPECT_FALSE(lineShownAtTheBox);
  EXPECT_FALSE(Explorer()->paProcess()->isVisible());
  EXPECT_FALSE(Shop()->Active());
}

// The "Connecting to ..." line above the tree shows its text whole, here
// while the login of a registration that asks for it is asked: the panel was
// as high as the turning picture and cut the text below it.
TEST_F(ExplorerMySqlTest, TheConnectingLineShowsItsWholeText) {
  const QString password = Shop()->Password();
  Shop()->SetLoginPrompt(true);
  Shop()->SetPassword(QString());
  Shop()->setProperty("RefreshOnConnect", true);
  Explorer()->resize(250, 600);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  TTreeListNode *node = DatabaseNode(Shop());
  ASSERT_NE(node, nullptr);
  bool asked = false;
  QRect panel, text;
  QString message;
  SetDatabaseLoginPromptHook([&](TMetaDatabase *, QString &, QString &typed) {
    asked = true;
    QWidget *line = Explorer()->paProcess();
    EXPECT_TRUE(line->isVisible());
    // the layout settles while the login box runs its own event loop
    for (int pass = 0; pass < 3; ++pass)
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *label = Explorer()->frmWaiting()->findChild<QLabel *>(QStringLiteral("laMessage"));
    if (label) {
      message = label->text();
      panel = line->rect();
      text = QRect(label->mapTo(line, QPoint(0, 0)), label->size());
    }
    if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
      Explorer()->grab().save(dir + QStringLiteral("/explorer-connecting-line.png"));
    typed = password;
    return true;
  });
  const auto resetHook = qScopeGuard([] { SetDatabaseLoginPromptHook(nullptr); });
  DoubleClick(node);
  ASSERT_TRUE(asked);
  EXPECT_TRUE(message.startsWith(QLatin1String("Connecting to "))) << message.toStdString();
  EXPECT_FALSE(text.isEmpty());
  EXPECT_TRUE(panel.contains(text))
      << "text " << text.y() << "+" << text.height() << " in " << panel.height();
  EXPECT_TRUE(Shop()->Active());
}

TEST_F(ExplorerMySqlTest, AConnectedRegistrationIsHeldAgainstOtherInstances) {
  ShowAndConnect(Shop());
  // Another holder of the same registration (an editing window elsewhere) sees the hold.
  TMyDatabase other;
  other.SetAlias(Shop()->Alias());
  other.LockDatabase();
  EXPECT_TRUE(other.IsDatabaseLockedOutside());
  ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));
  EXPECT_EQ(Shop()->LockCount(), 0);
  EXPECT_FALSE(other.IsDatabaseLockedOutside());
  other.UnlockDatabase();
}

TEST_F(ExplorerMySqlTest, ASlowDatabaseIsAskedAboutRefreshOnConnectOnce) {
  Explorer()->show();
  Explorer()->FillObjectsTree();
  SetDBRefreshOnConnect(Shop(), true);
  Shop()->SetIsSlowConnection(true);
  int saved = 0;
  ExplorerWindowLinks().SaveRegistrations = [&saved] { ++saved; };
  Dialogs.Answers.push_back({mrYes});
  ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().startsWith(
      QStringLiteral("Database 'shop' either has a large number of objects")))
      << Dialogs.Shown.first().toStdString();
  EXPECT_FALSE(DBRefreshOnConnect(Shop()));
  EXPECT_TRUE(DBAskedNotToRefreshOnConnect(Shop()));
  EXPECT_FALSE(DBStaticRefreshOnConnect(Shop()));
  EXPECT_EQ(saved, 1);
  ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));
  SetDBRefreshOnConnect(Shop(), true);
  ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
  EXPECT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(saved, 1);
}

// The time the user takes over the login dialog is not the server's: a
// quick server asked for its password is not taken for a slow one.
TEST_F(ExplorerMySqlTest, ALoginTypedSlowlyIsNotTakenForASlowConnection) {
  const QString password = Shop()->Password();
  Shop()->SetPassword(QString());
  Shop()->SetLoginPrompt(true);
  SetDBRefreshOnConnect(Shop(), true);
  int asked = 0;
  SetDatabaseLoginPromptHook([&](TMetaDatabase *, QString &, QString &typed) {
    ++asked;
    // the user looks up the password and types it
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    typed = password;
    return true;
  });
  const auto restore = qScopeGuard([] { SetDatabaseLoginPromptHook({}); });
  Explorer()->show();
  Explorer()->FillObjectsTree();
  DoubleClick(DatabaseNode(Shop()));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Shop()->Active());
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_FALSE(Shop()->IsSlowConnection());
  EXPECT_TRUE(DBRefreshOnConnect(Shop()));
  EXPECT_FALSE(DBAskedNotToRefreshOnConnect(Shop()));
}

TEST_F(ExplorerMySqlTest, DisconnectingFromAllStopsAtTheFirstRefusal) {
  TMyDatabase *stock = Register(QStringLiteral("stock"), Schema->Other.Name(), Server);
  TMyDatabase *third = Register(QStringLiteral("third"), Schema->Other.Name(), Server);
  ShowAndConnect(Shop());
  ASSERT_TRUE(Explorer()->OpenDatabase(stock, false));
  ASSERT_TRUE(Explorer()->OpenDatabase(third, false));
  TRefusingSubscriber refusing;
  stock->AttachSubscriber(&refusing);
  EXPECT_FALSE(Explorer()->DisconnectFromAll());
  EXPECT_FALSE(Shop()->Active());
  EXPECT_TRUE(stock->Active());
  EXPECT_TRUE(third->Active());
  stock->DetachSubscriber(&refusing);
  EXPECT_TRUE(Explorer()->DisconnectFromAll());
  EXPECT_FALSE(stock->Active());
  EXPECT_FALSE(third->Active());
}

TEST_F(ExplorerMySqlTest, ClosingTheCurrentDatabaseMakesTheFirstOtherConnectedOneCurrent) {
  TMyDatabase *stock = Register(QStringLiteral("stock"), Schema->Other.Name(), Server);
  TMyDatabase *third = Register(QStringLiteral("third"), Schema->Other.Name(), Server);
  ShowAndConnect(Shop());
  ASSERT_TRUE(Explorer()->OpenDatabase(third, false));
  ASSERT_TRUE(Explorer()->OpenDatabase(stock, false));
  EXPECT_EQ(CurrentDatabase(), stock); // the last opened
  ASSERT_TRUE(Explorer()->CloseDatabase(stock));
  EXPECT_EQ(CurrentDatabase(), Shop()); // first in registration order
  ASSERT_TRUE(Explorer()->CloseDatabase(third));
  EXPECT_EQ(CurrentDatabase(), Shop()); // not the current one
  ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));
  EXPECT_EQ(CurrentDatabase(), nullptr);
}

TEST_F(ExplorerMySqlTest, DisconnectingAHostAsksEvenWithNothingConnected) {
  Options()->SetShowHosts(true);
  TMyDatabase *stock = Register(QStringLiteral("stock"), Schema->Other.Name(), Server);
  Shop();
  Explorer()->show();
  Explorer()->FillObjectsTree();
  TTreeListNode *host = Tree()->Root()->Items(0);
  ASSERT_EQ(Explorer()->GetNodeKind(host), enkServer);
  Tree()->SetFocusedNode(host);
  Dialogs.Answers.push_back({mrNo});
  Explorer()->aDisconnectFromDBExecute();
  EXPECT_EQ(Dialogs.Shown,
            QStringList({"Do you wish to disconnect from all databases on this host?"}));

  ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
  ASSERT_TRUE(Explorer()->OpenDatabase(stock, false));
  Tree()->SetFocusedNode(host);
  Dialogs.Answers.push_back({mrNo});
  Explorer()->aDisconnectFromDBExecute();
  EXPECT_TRUE(Shop()->Active());
  Dialogs.Answers.push_back({mrYes});
  Explorer()->aDisconnectFromDBExecute();
  EXPECT_FALSE(Shop()->Active());
  EXPECT_FALSE(stock->Active());
}

TEST_F(ExplorerMySqlTest, ClosingPacksTheWindowKeysWhenTheUpTimeEndsInNine) {
  // A stored window of a table that is gone, and one of a table that is there.
  const QString tables = ServerKind().GetDBFormsKey() + QStringLiteral("\\shop\\Tables");
  auto storeWindows = [&] {
    TRegistry reg;
    for (const char *table : {"gone", "orders"})
      ASSERT_TRUE(reg.OpenKey(tables + QLatin1Char('\\') + QLatin1String(table), true));
  };
  auto stored = [&](const char *table) {
    return TRegistry(KEY_READ).KeyExists(tables + QLatin1Char('\\') + QLatin1String(table));
  };
  struct TClock {
    std::function<qint64()> Saved = TfmBaseDBExplorer::UpTimeSeconds();
    ~TClock() { TfmBaseDBExplorer::UpTimeSeconds() = Saved; }
  } restoreClock;
  for (qint64 upTime : {18, 19}) {
    SCOPED_TRACE(upTime);
    storeWindows();
    TfmBaseDBExplorer::UpTimeSeconds() = [upTime] { return upTime; };
    ShowAndConnect(Shop());
    ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));
    EXPECT_EQ(stored("gone"), upTime % 10 != 9);
    EXPECT_TRUE(stored("orders"));
  }
}

// --- the client character set -------------------------------------------------------------

TEST_F(ExplorerMySqlTest, TheClientCharacterSetQuestion) {
  struct TCase {
    const char *Name;
    const char *DatabaseSet;
    int Client;
    int Answer; // -1: no question expected
    bool Check;
    bool Connected;
    int ClientAfter;
    bool AskAfter;
  };
  const TCase cases[] = {
      {"unset", "latin1", 0, -1, false, true, 0, true},
      {"utf8", "latin1", myctUtf8, -1, false, true, myctUtf8, true},
      {"Windows charset", "latin1", myctWindowsCharset, -1, false, true, myctWindowsCharset, true},
      {"same set", "latin1", myctLatin1, -1, false, true, myctLatin1, true},
      {"utf8mb4 against utf8", "utf8mb3", myctUtf8mb4, mrYes, true, true, myctUtf8, false},
      {"yes keeps asking", "latin1", myctUtf8mb4, mrYes, false, true, myctLatin1, true},
      {"no changes the option only", "latin1", myctUtf8mb4, mrNo, true, true, myctUtf8mb4, false},
      {"cancel disconnects", "latin1", myctUtf8mb4, mrCancel, false, false, myctUtf8mb4, true},
  };
  Explorer()->show();
  Explorer()->FillObjectsTree();
  int saved = 0;
  ExplorerWindowLinks().SaveRegistrations = [&saved] { ++saved; };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Schema->Main.Exec(QStringLiteral("ALTER DATABASE `%1` CHARACTER SET %2")
                          .arg(Schema->Main.Name(), QLatin1String(c.DatabaseSet)));
    Settings().Confirmations()->SetAskProperClientCharset(true);
    Shop()->SetClientEncoding(c.Client);
    Dialogs.Shown.clear();
    saved = 0;
    if (c.Answer >= 0)
      Dialogs.Answers.push_back({c.Answer, c.Check});
    Explorer()->OpenDatabase(Shop(), false);
    EXPECT_EQ(Dialogs.Shown.size(), c.Answer >= 0 ? 1 : 0)
        << Dialogs.Shown.join('\n').toStdString();
    EXPECT_EQ(Shop()->Active(), c.Connected);
    EXPECT_EQ(Shop()->ClientEncoding(), c.ClientAfter);
    EXPECT_EQ(Settings().Confirmations()->AskProperClientCharset(), c.AskAfter);
    EXPECT_EQ(saved, c.Answer == mrYes ? 1 : 0);
    if (c.Answer == mrYes) {
      EXPECT_EQ(
          Shop()->ReadRows(QStringLiteral("SELECT @@character_set_client")).Rows.value(0).value(0),
          QString::fromLatin1(c.DatabaseSet));
    }
    if (Shop()->Active()) {
      ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));
    }
    Dialogs.Answers.clear();
  }
}

// --- database information -----------------------------------------------------------------

TEST_F(ExplorerMySqlTest, TheDatabaseInformationLineByLine) {
  Explorer()->show();
  Explorer()->FillObjectsTree();
  Shop()->SetClientEncoding(myctUtf8mb4);
  QString text;
  Explorer()->GetDatabaseInfo(Shop(), text);
  const QString port = QString::number(Server.Port);
  const QStringList offline = {"Alias: shop ",
                               "Database Name: " + Schema->Main.Name() + " ",
                               "Host: " + Server.Host + " ",
                               "Port: " + port + " ",
                               "Login: " + Server.User + " ",
                               "Client charset: utf8mb4 ",
                               "Font Charset: DEFAULT_CHARSET "};
  EXPECT_EQ(text.split(QStringLiteral("\r\n")), offline);

  TMyDatabase *anonymous = RegisterOffline(QStringLiteral("anon"), QStringLiteral("x.invalid"));
  anonymous->SetLogin(QString());
  Explorer()->GetDatabaseInfo(anonymous, text);
  EXPECT_EQ(text.split(QStringLiteral("\r\n")).value(4), QStringLiteral("Login "));
  EXPECT_EQ(text.split(QStringLiteral("\r\n")).value(5),
            QStringLiteral("Client charset: DEFAULT "));
  // a web server's login in the tunnel script's URL shows without its password
  anonymous->SetHttpProxy(QStringLiteral("https://ann:s3cret@web.example/vantixproxy.php"));
  anonymous->SetHttpProxyEnable(true);
  Explorer()->GetDatabaseInfo(anonymous, text);
  EXPECT_EQ(text.split(QStringLiteral("\r\n")).value(7),
            QStringLiteral("URL: https://ann@web.example/vantixproxy.php "));

  ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
  Explorer()->GetDatabaseInfo(Shop(), text);
  QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), offline.size() + 5);
  EXPECT_EQ(lines.mid(0, offline.size()), offline);
  EXPECT_EQ(lines[7], QString(36, QLatin1Char('-')) + QLatin1Char(' '));
  EXPECT_TRUE(lines[8].startsWith(QStringLiteral("Server: ")));
  EXPECT_EQ(lines[9], QStringLiteral("Database charset: utf8mb4 "));
  EXPECT_EQ(lines[10], QStringLiteral("Database collation: utf8mb4_general_ci "));
  EXPECT_EQ(lines[11], QStringLiteral("SSL Used: No "));
}

// --- folders and details ------------------------------------------------------------------

TEST_F(ExplorerMySqlTest, ALargeFolderReportsItsProgressEveryHundredItems) {
  QString sql;
  for (int i = 0; i < 250; ++i)
    sql += QStringLiteral("CREATE TABLE t%1 (id INT);").arg(i, 3, 10, QLatin1Char('0'));
  Schema->Main.Exec(sql);
  Options()->SetShowTableSubobjs(false);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  // The progress panel is sampled whenever the fill lets events run.
  QStringList seen;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const QString message = Explorer()->frmWaiting()->Message();
    if (message.contains(QStringLiteral("Tables")) && !seen.contains(message))
      seen << message;
  });
  sampler.start(0);
  ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
  sampler.stop();
  EXPECT_EQ(seen, QStringList({"Loading Tables... (100)", "Loading Tables... (200)"}));
  EXPECT_EQ(Folder(Shop(), 1)->Count(), 252);
}

TEST_F(ExplorerMySqlTest, TablesShowTheirPartsAtOnceOrWhenExpanded) {
  Options()->SetShowTableSubobjs(true);
  SetDBRefreshOnConnect(Shop(), false);
  ShowAndConnect(Shop());
  Folder(Shop(), 1)->SetExpanded(true);
  Process();
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  ASSERT_NE(orders, nullptr);
  EXPECT_TRUE(orders->HasChildren());
  EXPECT_EQ(orders->Count(), 0);
  ASSERT_TRUE(Explorer()->CloseDatabase(Shop()));

  SetDBRefreshOnConnect(Shop(), true);
  ASSERT_TRUE(Explorer()->OpenDatabase(Shop(), false));
  orders = Object(Shop(), 1, "orders");
  EXPECT_EQ(Texts(Tree(), orders), QStringList({"Fields", "Foreign Keys", "Indices", "Triggers"}));
}

TEST_F(ExplorerMySqlTest, TheDetailsOfATable) {
  // Members of ENUM and SET as defined: the type in capitals, not the values.
  ASSERT_EQ(Schema->Main
                .Exec(QStringLiteral("ALTER TABLE customers ADD colour ENUM('red','Gr''een') "
                                     "NOT NULL DEFAULT 'red', ADD tags SET('a','b')"))
                .toStdString(),
            "");
  ShowAndConnect(Shop());
  Explorer()->spBottom()->OpenSplitter();
  TTreeListNode *customers = Object(Shop(), 1, "customers");
  TTreeListNode *orders = Object(Shop(), 1, "orders");

  Tree()->SetFocusedNode(customers);
  ShowDetails(customers, tdFields);
  EXPECT_EQ(DetailColumns(), QStringList({"Field", "Type"}));
  // TESSALY_SHOT_DIR keeps a picture of the tree with the details.
  const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR");
  if (!shots.isEmpty() && QDir().mkpath(shots))
    Explorer()->grab().save(shots + QStringLiteral("/explorer-details.png"));
  EXPECT_EQ(Details(), QStringList({"id | INT(11)", "name | VARCHAR(40)", "city | VARCHAR(30)",
                                    "colour | ENUM('red','Gr''een')", "tags | SET('a','b')"}));
  ShowDetails(customers, tdIndices);
  EXPECT_EQ(DetailColumns(), QStringList({"Index", "Fields"}));
  EXPECT_EQ(Details(), QStringList({"PRIMARY | [id]", "ix_name_city | [name, city(10)]"}));
  ShowDetails(orders, tdForeignKeys);
  EXPECT_EQ(Details(), QStringList({"fk_customer | customers",
                                    "fk_product | products [" + Schema->Other.Name() + "]"}));
  ShowDetails(orders, tdTriggers);
  EXPECT_EQ(Details(), QStringList({"tr_orders_bi | before insert"}));
  ShowDetails(customers, tdStatus);
  const QStringList status = Details();
  EXPECT_TRUE(status.contains(QStringLiteral("Check Time | (none)")))
      << status.join('\n').toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral("Comment | who buys")))
      << status.join('\n').toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral("Type | InnoDB"))) << status.join('\n').toStdString();
}

TEST_F(ExplorerMySqlTest, TheDetailsOfATableDroppedElsewhereSayWhyAndTheProgramGoesOn) {
  ShowAndConnect(Shop());
  Explorer()->spBottom()->OpenSplitter();
  TTreeListNode *orders = Object(Shop(), 1, "orders");
  ASSERT_NE(orders, nullptr);
  ASSERT_EQ(Schema->Main.Exec(QStringLiteral("DROP TABLE orders")).toStdString(), "");
  for (const int details : {int(tdFields), int(tdIndices), int(tdStatus)}) {
    SCOPED_TRACE(details);
    QAction command;
    command.setData(details);
    Explorer()->aShowFieldsExecute(&command);
    Tree()->SetFocusedNode(orders);
    EXPECT_NO_THROW(Explorer()->ShowFocusedNodeDetails());
    const QStringList rows = Details();
    ASSERT_EQ(rows.size(), 1) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("Can't refresh table 'orders'. ")))
        << rows.first().toStdString();
    EXPECT_TRUE(rows.first().contains(QStringLiteral("`orders`"))) // the reason
        << rows.first().toStdString();
  }
  // the tree still works
  TTreeListNode *customers = Object(Shop(), 1, "customers");
  ASSERT_NE(customers, nullptr);
  ShowDetails(customers, tdFields);
  EXPECT_FALSE(Details().isEmpty());
}

TEST_F(ExplorerMySqlTest, ABrokenViewIsMarked) {
  ShowAndConnect(Shop());
  Explorer()->spBottom()->OpenSplitter();
  TTreeListNode *broken = Object(Shop(), 30, "v_broken");
  TTreeListNode *fine = Object(Shop(), 30, "v_orders");
  Tree()->SetFocusedNode(fine);
  Explorer()->ShowFocusedNodeDetails();
  Tree()->SetFocusedNode(broken);
  Explorer()->ShowFocusedNodeDetails();
  auto isBroken = [](TTreeListNode *node) {
    auto *eo = dynamic_cast<TMyExplorerObject *>(NodeObject(node));
    return eo && eo->IsBroken();
  };
  EXPECT_TRUE(isBroken(broken));
  EXPECT_FALSE(isBroken(fine));
}

// --- cascade refresh ----------------------------------------------------------------------

TEST_F(ExplorerMySqlTest, ABurstOfChangesIsToldOnceWithTheLastChange) {
  QStringList told;
  ExplorerWindowLinks().PostNeedRefresh =
      [&told](const QString &name, const QString &, const QString &, TManagerDatabase *, QWidget *,
              int, int type) { told << name + QLatin1Char('/') + QString::number(type); };
  Explorer()->CascadeRefresh(QStringLiteral("a"), 2);
  Explorer()->CascadeRefresh(QStringLiteral("b"), 2);
  Explorer()->CascadeRefresh(QStringLiteral("c"), 28);
  EXPECT_TRUE(told.isEmpty());
  QTest::qWait(50);
  EXPECT_TRUE(told.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 5000));
  EXPECT_EQ(told, QStringList({"c/28"}));
}

TEST_F(ExplorerMySqlTest, RefreshingObjectsNeedsAConnectedDatabase) {
  Explorer()->show();
  Explorer()->FillObjectsTree();
  Explorer()->RefreshObjects(1, Shop(), true, true, true, true);
  EXPECT_EQ(DatabaseNode(Shop())->Count(), 0);
  ShowAndConnect(Shop());
  Schema->Main.Exec(QStringLiteral("CREATE TABLE fresh (id INT)"));
  // Type 29 (a schema) refreshes nothing.
  Explorer()->RefreshObjectType(29, NodeObject(DatabaseNode(Shop())));
  EXPECT_EQ(Texts(Tree(), Folder(Shop(), 1)), QStringList({"customers", "orders"}));
  Explorer()->RefreshObjectType(1, NodeObject(DatabaseNode(Shop())));
  EXPECT_EQ(Texts(Tree(), Folder(Shop(), 1)), QStringList({"customers", "fresh", "orders"}));
}

} // namespace

// --- TLS, SSH and HTTP --------------------------------------------------------------------

namespace {

// A second sandbox server that speaks TLS with a certificate of a test CA,
// for every test of the suite.
class TTlsServer {
public:
  TTlsServer() {
    if (!FDir.isValid()) {
      Fail("no temporary folder");
      return;
    }
    const QString d = FDir.path();
    if (!Run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/ca.key",
                         "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Tessaly Test CA"}) ||
        !Run("openssl",
             {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/other-ca.key",
              "-out", d + "/other-ca.pem", "-days", "2", "-subj", "/CN=Somebody Else"}) ||
        !Run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/server.key",
                         "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"}))
      return;
    QFile ext(d + "/ext");
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") < 0) {
      Fail("cannot write the certificate extensions");
      return;
    }
    ext.close();
    if (!Run("openssl", {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey",
                         d + "/ca.key", "-CAcreateserial", "-out", d + "/server.pem", "-days", "2",
                         "-extfile", d + "/ext"}))
      return;
    QString out;
    if (!Run(Script(),
             {"start", d + "/db", "--ssl-ca=" + d + "/ca.pem", "--ssl-cert=" + d + "/server.pem",
              "--ssl-key=" + d + "/server.key"},
             &out))
      return;
    FStarted = true;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
      const QString value = line.section(QLatin1Char('='), 1);
      if (line.contains(QLatin1String("_PORT=")))
        FServer.Port = value.toInt();
      else if (line.contains(QLatin1String("_PASSWORD=")))
        FServer.Password = value;
      else if (line.contains(QLatin1String("_USER=")))
        FServer.User = value;
      else if (line.contains(QLatin1String("_HOST=")))
        FServer.Host = value;
    }
  }
  ~TTlsServer() {
    if (FStarted)
      Run(Script(), {"stop", FDir.path() + "/db"});
  }
  bool Ready(QString &whyNot) const {
    whyNot = FError;
    return FStarted && FServer.Port > 0;
  }
  const MySqlServer &Server() const { return FServer; }
  QString CA() const { return FDir.path() + "/ca.pem"; }
  QString OtherCA() const { return FDir.path() + "/other-ca.pem"; }

private:
  static QString Script() {
    return QStringLiteral(TESSALY_SOURCE_DIR) + QStringLiteral("/scripts/sandbox/mariadb");
  }
  void Fail(const QString &text) { FError = text; }
  bool Run(const QString &program, const QStringList &args, QString *out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode()) {
      Fail(program + QStringLiteral(" failed: ") +
           QString::fromLocal8Bit(p.readAllStandardError()));
      return false;
    }
    if (out)
      *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
  }

  QTemporaryDir FDir;
  MySqlServer FServer;
  QString FError;
  bool FStarted = false;
};

class ExplorerConnectionKindsTest : public ExplorerSandboxTest {
protected:
  static void SetUpTestSuite() { Tls = new TTlsServer; }
  static void TearDownTestSuite() {
    delete Tls;
    Tls = nullptr;
  }
  TMyDatabase *RegisterTls(const QString &ca) {
    QString whyNot;
    EXPECT_TRUE(Tls->Ready(whyNot)) << whyNot.toStdString();
    TMyDatabase *db = Register(QStringLiteral("secure"), QStringLiteral("mysql"), Tls->Server());
    db->SetSSL(true);
    db->setProperty("SSLCA", ca);
    return db;
  }
  static TTlsServer *Tls;
};
TTlsServer *ExplorerConnectionKindsTest::Tls = nullptr;

TEST_F(ExplorerConnectionKindsTest, SslNeverLogsInWithoutTls) {
  Shop()->SetSSL(true);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  EXPECT_EQ(DatabaseNode(Shop())->Text(), QStringLiteral("shop (SSL)"));
  EXPECT_FALSE(Explorer()->OpenDatabase(Shop(), false) && Shop()->Active());
  EXPECT_FALSE(Shop()->Active());
  EXPECT_TRUE(Shop()->SSL());
  EXPECT_EQ(DatabaseNode(Shop())->ImageIndex(), 1);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().startsWith(
      QStringLiteral("You have setup SSL connection, but the connection have been established "
                     "without SSL use.")))
      << Dialogs.Shown.first().toStdString();
  // The server never saw a login of the registration's user over TCP.
}

TEST_F(ExplorerConnectionKindsTest, SslConnectsOverTlsAndTellsTheCipher) {
  TMyDatabase *db = RegisterTls(QString());
  Explorer()->show();
  Explorer()->FillObjectsTree();
  ASSERT_TRUE(Explorer()->OpenDatabase(db, false)) << Dialogs.Shown.join('\n').toStdString();
  ASSERT_TRUE(db->Active()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(DatabaseNode(db)->Text(), QStringLiteral("secure (SSL)"));
  QString text;
  Explorer()->GetDatabaseInfo(db, text);
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("SSL Used: Yes "));
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("SSL Cipher: TLS")))
      << lines.last().toStdString();
}

TEST_F(ExplorerConnectionKindsTest, AGivenCaChecksTheServer) {
  TMyDatabase *db = RegisterTls(Tls->CA());
  Explorer()->show();
  Explorer()->FillObjectsTree();
  Explorer()->OpenDatabase(db, false);
  EXPECT_TRUE(db->Active()) << Dialogs.Shown.join('\n').toStdString();
  ASSERT_TRUE(Explorer()->CloseDatabase(db));

  db->setProperty("SSLCA", Tls->OtherCA());
  Explorer()->OpenDatabase(db, false);
  EXPECT_FALSE(db->Active());
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_FALSE(Dialogs.Shown.first().startsWith(QStringLiteral("You have setup SSL")))
      << Dialogs.Shown.first().toStdString();
}

// The SSH engine's known_hosts file: the one of the folder.
void UseKnownHostsOf(const QTemporaryDir &dir) {
  const QString knownHosts = dir.filePath(QStringLiteral("known_hosts"));
  const QString engineKey = QStringLiteral("Software\\TessalyTest\\ExplorerSSH");
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  reg.OpenKey(engineKey, true);
  reg.WriteString(QStringLiteral("KnownHostsFile"), knownHosts);
  SSHInitEngine(HKEY_CURRENT_USER, engineKey);
}

// The sandbox sshd's public host key, the key text alone.
QByteArray SandboxSshdKey(const tessaly::test::SshServer &ssh) {
  QFile hostKey(ssh.HostKeyFile);
  if (!hostKey.open(QIODevice::ReadOnly))
    return {};
  return hostKey.readAll().trimmed().split(' ').value(1);
}

// The SSH engine trusting the sandbox sshd's host key, its known_hosts file in
// the folder; its sessions are dropped at the end of the test.
void TrustSandboxSshd(const tessaly::test::SshServer &ssh, const QTemporaryDir &dir) {
  QFile hostKey(ssh.HostKeyFile);
  ASSERT_TRUE(hostKey.open(QIODevice::ReadOnly));
  const QList<QByteArray> key = hostKey.readAll().trimmed().split(' ');
  QFile known(dir.filePath(QStringLiteral("known_hosts")));
  ASSERT_TRUE(known.open(QIODevice::WriteOnly));
  known.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " + key.value(0) +
              " " + key.value(1) + "\n");
  known.close();
  UseKnownHostsOf(dir);
}

struct TFreeSshSessions {
  ~TFreeSshSessions() { SshFreeSessions(); }
};

TEST_F(ExplorerConnectionKindsTest, ThroughSshAndThroughTheHttpTunnel) {
  TESSALY_REQUIRE_SSHD(ssh);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  QTemporaryDir sshDir;
  TrustSandboxSshd(ssh, sshDir);
  TFreeSshSessions freeSessions;

  TMyDatabase *viaSsh = Register(QStringLiteral("via ssh"), Schema->Main.Name(), Server);
  viaSsh->SetSSHEnabled(true);
  viaSsh->SetSSHHost(ssh.Host);
  viaSsh->SetSSHPort(ssh.Port);
  viaSsh->SetSSHLogin(ssh.User);
  viaSsh->SetSSHPassword(ssh.Password);
  TMyDatabase *viaHttp = Register(QStringLiteral("via http"), Schema->Main.Name(), Server);
  viaHttp->SetHttpProxyEnable(true);
  viaHttp->SetHttpProxy(url);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  for (TMyDatabase *db : {viaSsh, viaHttp}) {
    SCOPED_TRACE(db->Alias().toStdString());
    DoubleClick(DatabaseNode(db));
    ASSERT_TRUE(db->Active()) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_EQ(Texts(Tree(), Folder(db, 1)), QStringList({"customers", "orders"}));
  }
}

// A registration that logs in to the SSH server with a key protected by a
// pass phrase: a wrong pass phrase typed at the double click fails with the
// key's error and is not kept, so the next double click asks again and
// connects. It was kept: every later connect failed without asking.
TEST_F(ExplorerConnectionKindsTest, AWrongKeyPassPhraseIsAskedForAgainOnTheNextConnect) {
  TESSALY_REQUIRE_SSHD(ssh);
  QTemporaryDir sshDir;
  TrustSandboxSshd(ssh, sshDir);
  TFreeSshSessions freeSessions;
  const QString keyFile = sshDir.filePath(QStringLiteral("id_explorer"));
  const QString phrase = QStringLiteral("right phrase");
  ASSERT_EQ(QProcess::execute(QStringLiteral("ssh-keygen"),
                              {"-q", "-t", "ed25519", "-N", phrase, "-f", keyFile}),
            0);
  QString why;
  ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, keyFile + ".pub", why))
      << why.toStdString();
  TMyDatabase *db = Register(QStringLiteral("via key"), Schema->Main.Name(), Server);
  db->SetSSHEnabled(true);
  db->SetSSHHost(ssh.Host);
  db->SetSSHPort(ssh.Port);
  db->SetSSHLogin(ssh.User);
  db->SetSSHUseKeyFile(true);
  db->SetSSHKeyFile(keyFile);
  // The program's own pass phrase box, answered as a user types.
  const TServerKindPrompts saved = ServerKindPrompts();
  InstallServerKindDialogs();
  auto restore = qScopeGuard([saved] { ServerKindPrompts() = saved; });
  QStringList typed{QStringLiteral("wrong phrase"), phrase}, asked, shown;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog)) {
      asked << dialog->windowTitle();
      qobject_cast<QLineEdit *>(input->Edit())->setText(typed.value(asked.size() - 1));
    } else if (auto *box = qobject_cast<TMessageForm *>(dialog)) {
      shown << box->Model().Message;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  Explorer()->show();
  Explorer()->FillObjectsTree();
  DoubleClick(DatabaseNode(db));
  EXPECT_FALSE(db->Active());
  EXPECT_EQ(asked, QStringList{"Enter the passphrase"});
  EXPECT_TRUE(shown.join('\n').contains("cannot use the private key"))
      << shown.join('\n').toStdString();
  shown.clear();
  DoubleClick(DatabaseNode(db));
  EXPECT_EQ(asked, QStringList({"Enter the passphrase", "Enter the passphrase"}));
  ASSERT_TRUE(db->Active()) << shown.join('\n').toStdString();
  EXPECT_EQ(Texts(Tree(), Folder(db, 1)), QStringList({"customers", "orders"}));
}

// Test Connection (Reconnect) from the popup of a registration whose SSH key
// has a pass phrase asks it once: the registration keeps it, so the next test
// and the connect by double click log in with it. Each test asked again, and
// so did the connect after it.
TEST_F(ExplorerConnectionKindsTest, TheKeyPassPhraseOfATestConnectionIsKeptForTheNextOnes) {
  TESSALY_REQUIRE_SSHD(ssh);
  QTemporaryDir sshDir;
  TrustSandboxSshd(ssh, sshDir);
  TFreeSshSessions freeSessions;
  const QString keyFile = sshDir.filePath(QStringLiteral("id_tested"));
  const QString phrase = QStringLiteral("tested phrase");
  ASSERT_EQ(QProcess::execute(QStringLiteral("ssh-keygen"),
                              {"-q", "-t", "ed25519", "-N", phrase, "-f", keyFile}),
            0);
  QString why;
  ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, keyFile + ".pub", why))
      << why.toStdString();
  TMyDatabase *db = Register(QStringLiteral("via tested key"), Schema->Main.Name(), Server);
  db->SetSSHEnabled(true);
  db->SetSSHHost(ssh.Host);
  db->SetSSHPort(ssh.Port);
  db->SetSSHLogin(ssh.User);
  db->SetSSHUseKeyFile(true);
  db->SetSSHKeyFile(keyFile);
  const TServerKindPrompts saved = ServerKindPrompts();
  InstallServerKindDialogs();
  auto restore = qScopeGuard([saved] { ServerKindPrompts() = saved; });
  QStringList asked, shown;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog)) {
      asked << dialog->windowTitle();
      qobject_cast<QLineEdit *>(input->Edit())->setText(phrase);
    } else if (auto *box = qobject_cast<TMessageForm *>(dialog)) {
      shown << box->Model().Message;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  Explorer()->show();
  Explorer()->FillObjectsTree();
  for (int i = 0; i < 2; ++i) {
    Tree()->SetFocusedNode(DatabaseNode(db));
    Explorer()->UpdateActions();
    TBarPopupMenu *popup = Explorer()->PopupMenu(QStringLiteral("pmDatabase"));
    Explorer()->pmDatabasePopup(popup);
    QAction *test = nullptr;
    for (QAction *action : popup->Menu()->actions())
      if (action->text() == QStringLiteral("Test Connection (Reconnect)"))
        test = action;
    ASSERT_NE(test, nullptr);
    ASSERT_TRUE(test->isVisible() && test->isEnabled());
    test->trigger();
  }
  EXPECT_EQ(shown, QStringList({"Connected!", "Connected!"}));
  DoubleClick(DatabaseNode(db));
  EXPECT_TRUE(db->Active()) << shown.join('\n').toStdString();
  EXPECT_EQ(asked, QStringList{"Enter the passphrase"});
}

// A double click on a registration behind an SSH server whose key is not known
// yet asks whether to trust the key, with its fingerprint: Yes records the key
// and connects, No leaves the database unconnected with no error box. The
// fingerprint came up as an error and nothing could be trusted.
TEST_F(ExplorerConnectionKindsTest, AnUnknownSshServerKeyIsOfferedForTrust) {
  TESSALY_REQUIRE_SSHD(ssh);
  const QByteArray sshdKey = SandboxSshdKey(ssh);
  ASSERT_FALSE(sshdKey.isEmpty());
  struct TCase {
    const char *Name;
    int Answer;
    bool Connected;
  };
  const TCase cases[] = {{"trusted", mrYes, true}, {"not trusted", mrNo, false}};
  Explorer()->show();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir sshDir;
    UseKnownHostsOf(sshDir);
    TFreeSshSessions freeSessions;
    TMyDatabase *db = Register(QString::fromLatin1(c.Name), Schema->Main.Name(), Server);
    db->SetSSHEnabled(true);
    db->SetSSHHost(ssh.Host);
    db->SetSSHPort(ssh.Port);
    db->SetSSHLogin(ssh.User);
    db->SetSSHPassword(ssh.Password);
    Explorer()->FillObjectsTree();
    Process();
    Dialogs.Shown.clear();
    Dialogs.Answers.push_back({c.Answer});
    DoubleClick(DatabaseNode(db));
    ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_TRUE(Dialogs.Shown.first().startsWith(
        QStringLiteral("The SSH server %1:%2 is not known yet. Its key fingerprint is\r\nSHA256:")
            .arg(ssh.Host)
            .arg(ssh.Port)))
        << Dialogs.Shown.first().toStdString();
    EXPECT_TRUE(Dialogs.Shown.first().endsWith(
        QStringLiteral("Do you trust this key and wish to connect?")))
        << Dialogs.Shown.first().toStdString();
    EXPECT_EQ(db->Active(), c.Connected);
    QFile known(sshDir.filePath(QStringLiteral("known_hosts")));
    const QByteArray stored = known.open(QIODevice::ReadOnly) ? known.readAll() : QByteArray();
    EXPECT_EQ(stored.contains(sshdKey), c.Connected) << stored.toStdString();
    if (c.Connected) {
      EXPECT_EQ(Texts(Tree(), Folder(db, 1)), QStringList({"customers", "orders"}));
    }
    if (db->Active()) {
      ASSERT_TRUE(Explorer()->CloseDatabase(db));
    }
  }
}

// A web server that takes the connection and never answers.
class TSilentWebServer {
public:
  TSilentWebServer() {
    FServer.listen(QHostAddress::LocalHost);
    QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
      while (QTcpSocket *socket = FServer.nextPendingConnection())
        FTaken.append(socket);
    });
  }
  QString Url() const {
    return QStringLiteral("http://127.0.0.1:%1/vantixproxy.php").arg(FServer.serverPort());
  }
  int Port() const { return FServer.serverPort(); }
  int Taken() const { return int(FTaken.size()); }
  // Closes the connections taken: a client still waiting sees the end.
  void Drop() {
    qDeleteAll(FTaken);
    FTaken.clear();
  }

private:
  QTcpServer FServer;
  QList<QTcpSocket *> FTaken;
};

// The HTTP tunnel's own failures (the web server's answer, no answer) have
// no error number: the error box shows their text alone, while an error of
// the server behind the tunnel keeps its number.
TEST_F(ExplorerConnectionKindsTest, TheHttpTunnelsOwnFailuresShowNoErrorNumber) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  TSilentWebServer silent;
  struct TCase {
    const char *Name;
    QString Url;
    const char *Password; // none: the server's
    const char *Starts;   // the error box's text
  };
  const TCase cases[] = {
      {"a page that is no tunnel",
       QString(url).replace(QLatin1String("vantixproxy.php"), QLatin1String("no-such-page.php")),
       nullptr, "http: 404"},
      {"a web server that never answers", silent.Url(), nullptr, "http: "},
      {"a wrong password", url, "wrong", "ERROR 1045"},
  };
  Explorer()->show();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TMyDatabase *db = Register(QString::fromLatin1(c.Name), Schema->Main.Name(), Server);
    db->SetHttpProxyEnable(true);
    db->SetHttpProxy(c.Url);
    db->SetConnectTimeout(1);
    if (c.Password)
      db->SetPassword(QString::fromLatin1(c.Password));
    Explorer()->FillObjectsTree();
    Process();
    Dialogs.Shown.clear();
    DoubleClick(DatabaseNode(db));
    EXPECT_FALSE(db->Active());
    ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Dialogs.Shown.at(0).startsWith(QLatin1String(c.Starts)))
        << Dialogs.Shown.at(0).toStdString();
    EXPECT_FALSE(Dialogs.Shown.at(0).contains(QLatin1String("ERROR 0")))
        << Dialogs.Shown.at(0).toStdString();
  }
}

class ExplorerTestConnectionTest : public ExplorerTest {};

// Test Connection from the database popup waits for a silent tunnel off the
// window's thread: the explorer runs its events meanwhile, and the attempt
// ends with the error at the connect timeout.
TEST_F(ExplorerTestConnectionTest, ASilentTunnelKeepsTheExplorerRunningAndEndsWithTheError) {
  TSilentWebServer web;
  TMyDatabase *db =
      RegisterOffline(QStringLiteral("through a silent web server"), QStringLiteral("127.0.0.1"));
  db->SetHttpProxy(web.Url());
  db->SetHttpProxyEnable(true);
  db->SetConnectTimeout(1);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  TTreeListNode *node = DatabaseNode(db);
  ASSERT_NE(node, nullptr);
  Tree()->SetFocusedNode(node);
  Explorer()->UpdateActions();
  TBarPopupMenu *popup = Explorer()->PopupMenu(QStringLiteral("pmDatabase"));
  Explorer()->pmDatabasePopup(popup);
  QMenu *menu = popup->Menu();
  menu->popup(Explorer()->mapToGlobal(QPoint(40, 30)));
  Process();
  QAction *test = nullptr;
  for (QAction *action : menu->actions())
    if (action->text() == QStringLiteral("Test Connection (Reconnect)"))
      test = action;
  ASSERT_NE(test, nullptr);
  ASSERT_TRUE(test->isVisible() && test->isEnabled());
  menu->hide();

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  int ticksAtTheBox = -1;
  SetDialogRunHook([&](QDialog *box) {
    auto *form = qobject_cast<TMessageForm *>(box);
    Dialogs.Shown << (form ? form->Model().Message : box->windowTitle());
    ticksAtTheBox = ticks;
    QMetaObject::invokeMethod(
        box, [box] { box->done(mrOk); }, Qt::QueuedConnection);
  });
  // Only a guard, so that an attempt that never ends fails the test instead
  // of hanging it.
  bool cancelled = false;
  QTimer::singleShot(120000, Explorer(), [&] {
    if (auto *panel = Explorer()->window()->findChild<TWaitingFrame *>()) {
      cancelled = true;
      panel->buCancel()->click();
    }
  });
  test->trigger();
  Dialogs.Install();

  EXPECT_FALSE(cancelled);
  EXPECT_GT(web.Taken(), 0);
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Dialogs.Shown.at(0).contains(QLatin1String("no answer within 1 s")))
      << Dialogs.Shown.at(0).toStdString();
  EXPECT_GT(ticksAtTheBox, 0); // the explorer ran its events while it waited
  EXPECT_FALSE(db->Active());
}

// The CONNECT statements the sessions report to the statement monitor, as
// they end.
using tessaly::test::TConnectsSeen;

class ExplorerConnectTest : public ExplorerSandboxTest {};

// Connecting a registration by double click waits for a server that takes
// the connection and never answers off the window's thread, directly and
// through either tunnel: the explorer runs its events under the waiting
// panel, and the attempt ends with the error at the connect timeout, or at
// once when the user cancels, the database left as it was.
TEST_F(ExplorerConnectTest, ASilentServerKeepsTheExplorerRunningAndEndsWithTheErrorOrACancel) {
  const QString engineKey = QStringLiteral("Software\\TessalyTest\\ExplorerSilentSSH");
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  reg.OpenKey(engineKey, true);
  SSHInitEngine(HKEY_CURRENT_USER, engineKey);
  struct TFreeSessions {
    ~TFreeSessions() { SshFreeSessions(); }
  } freeSessions;
  struct TCase {
    const char *Name;
    TDBConnectionType Kind;
    bool Cancel;
    const char *Expected; // in the error shown
  };
  const TCase cases[] = {
      {"direct", dbctDirect, false, "handshake"},
      {"through SSH", dbctSSH, false, "no answer within 1 s"},
      {"through HTTP", dbctHTTP, false, "no answer within 1 s"},
      {"cancelled", dbctDirect, true, nullptr},
  };
  Explorer()->show();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TSilentWebServer silent;
    ASSERT_GT(silent.Port(), 0);
    TMyDatabase *db = RegisterOffline(QString::fromLatin1(c.Name), QStringLiteral("127.0.0.1"),
                                      QString::number(c.Kind == dbctDirect ? silent.Port() : 3306));
    db->SetLogin(QStringLiteral("someone"));
    db->SetPassword(QStringLiteral("secret"));
    // A cancelled attempt would wait long; the user does not.
    db->SetConnectTimeout(c.Cancel ? 20 : 1);
    if (c.Kind == dbctSSH) {
      db->SetSSHEnabled(true);
      db->SetSSHHost(QStringLiteral("127.0.0.1"));
      db->SetSSHPort(silent.Port());
      db->SetSSHLogin(QStringLiteral("tunnel"));
      db->SetSSHPassword(QStringLiteral("ssh-secret"));
    } else if (c.Kind == dbctHTTP) {
      db->SetHttpProxy(silent.Url());
      db->SetHttpProxyEnable(true);
    }
    Explorer()->FillObjectsTree();
    Process();
    TTreeListNode *node = DatabaseNode(db);
    ASSERT_NE(node, nullptr);
    const int image = node->ImageIndex();

    TConnectsSeen connects;
    int ticks = 0;
    QString caption;
    bool cancelled = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      ++ticks;
      for (TWaitingFrame *panel : Explorer()->window()->findChildren<TWaitingFrame *>())
        if (panel->Stoppable() && panel->Started() && panel->isVisible()) {
          caption = panel->Message();
          if (c.Cancel && !cancelled && silent.Taken() > 0) {
            cancelled = true;
            panel->buCancel()->click();
          }
        }
    });
    ticker.start(10);
    int ticksAtTheBox = -1;
    QStringList shown;
    SetDialogRunHook([&](QDialog *box) {
      auto *form = qobject_cast<TMessageForm *>(box);
      shown << (form ? form->Model().Message : box->windowTitle());
      ticksAtTheBox = ticks;
      QMetaObject::invokeMethod(
          box, [box] { box->done(mrOk); }, Qt::QueuedConnection);
    });
    // Only a guard, so that an attempt that never ends fails the test
    // instead of hanging it.
    bool guarded = false;
    QTimer::singleShot(120000, Explorer(), [&] {
      for (TWaitingFrame *panel : Explorer()->window()->findChildren<TWaitingFrame *>())
        if (panel->Stoppable() && panel->Started()) {
          guarded = true;
          panel->buCancel()->click();
        }
    });
    DoubleClick(node);
    Dialogs.Install();
    ticker.stop();

    EXPECT_FALSE(guarded);
    EXPECT_GT(silent.Taken(), 0);
    // "127.0.0.1" with the port or the tunnel's kind
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Connecting to %1 on 127.0.0.1").arg(db->Name())))
        << caption.toStdString();
    if (c.Cancel) {
      EXPECT_TRUE(cancelled);
      EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
      // The attempt goes on alone until the server lets it go; the
      // database never takes what it opened.
      silent.Drop();
      while (connects.Ended() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      Process();
    } else {
      ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
      EXPECT_TRUE(shown.at(0).contains(QLatin1String(c.Expected))) << shown.at(0).toStdString();
      EXPECT_GT(ticksAtTheBox, 0); // the explorer ran its events while it waited
    }
    EXPECT_FALSE(db->Active());
    EXPECT_FALSE(Explorer()->IsConnecting(db));
    EXPECT_EQ(DatabaseNode(db)->ImageIndex(), image);
    EXPECT_EQ(DatabaseNode(db)->Count(), 0);
  }
  // The way in stays open: the real server connects and fills the node.
  Shop();
  Explorer()->FillObjectsTree();
  Process();
  DoubleClick(DatabaseNode(Shop()));
  ASSERT_TRUE(Shop()->Active()) << Dialogs.Shown.join(QLatin1Char('\n')).toStdString();
  EXPECT_GT(DatabaseNode(Shop())->Count(), 0);
}

// Opening the Server Objects folder of a host connects the host: a server
// that takes the connection and never answers is awaited off the window's
// thread under the waiting panel, and the attempt ends with the error at the
// connect timeout, or at once when the user cancels; the real server then
// connects and lists its kinds.
TEST_F(ExplorerConnectTest,
       ASilentHostsServerObjectsKeepTheExplorerRunningAndEndWithTheErrorOrACancel) {
  Options()->SetShowHosts(true);
  struct THostListClear {
    ~THostListClear() { HostList().Clear(); }
  } clearHosts;
  struct TCase {
    const char *Name;
    bool Cancel;
  };
  const TCase cases[] = {{"silent", false}, {"cancelled", true}};
  Explorer()->show();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TSilentWebServer silent;
    ASSERT_GT(silent.Port(), 0);
    TMyDatabase *db = RegisterOffline(QString::fromLatin1(c.Name), QStringLiteral("127.0.0.1"),
                                      QString::number(silent.Port()));
    db->SetLogin(QStringLiteral("someone"));
    db->SetPassword(QStringLiteral("secret"));
    // A cancelled attempt would wait long; the user does not.
    db->SetConnectTimeout(c.Cancel ? 20 : 1);
    Explorer()->FillObjectsTree();
    Process();
    TTreeListNode *objects = TfmServObjDBExplorer::HostFolder(Top(GetDatabaseHostDisplayName(db)),
                                                              ImgServerObjectsFolder);
    ASSERT_NE(objects, nullptr);

    TConnectsSeen connects;
    int ticks = 0, ticksAtTheBox = -1;
    bool cancelled = false, guarded = false;
    QString caption;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      ++ticks;
      for (TWaitingFrame *panel : Explorer()->window()->findChildren<TWaitingFrame *>())
        if (panel->Stoppable() && panel->Started() && panel->isVisible()) {
          caption = panel->Message();
          if (c.Cancel && !cancelled && silent.Taken() > 0) {
            cancelled = true;
            panel->buCancel()->click();
          }
        }
    });
    ticker.start(10);
    QStringList shown;
    SetDialogRunHook([&](QDialog *box) {
      auto *form = qobject_cast<TMessageForm *>(box);
      shown << (form ? form->Model().Message : box->windowTitle());
      if (ticksAtTheBox < 0)
        ticksAtTheBox = ticks;
      QMetaObject::invokeMethod(
          box, [box] { box->done(mrCancel); }, Qt::QueuedConnection);
    });
    // Only a guard, so that an attempt that never ends fails the test
    // instead of hanging it.
    QTimer::singleShot(120000, Explorer(), [&] {
      for (TWaitingFrame *panel : Explorer()->window()->findChildren<TWaitingFrame *>())
        if (panel->Stoppable() && panel->Started()) {
          guarded = true;
          panel->buCancel()->click();
        }
    });
    objects->SetExpanded(true);
    Process();
    Dialogs.Install();
    ticker.stop();

    EXPECT_FALSE(guarded);
    EXPECT_GT(silent.Taken(), 0);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Connecting to 127.0.0.1")))
        << caption.toStdString();
    THost *host = HostList().FindByName(db->Host(), db->Port(), db->DBConnectionType());
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->Active());
    if (c.Cancel) {
      EXPECT_TRUE(cancelled);
      EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
      silent.Drop();
      while (connects.Ended() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      Process();
    } else {
      ASSERT_FALSE(shown.isEmpty());
      EXPECT_TRUE(shown.at(0).contains(QLatin1String("handshake"))) << shown.at(0).toStdString();
      EXPECT_GT(ticksAtTheBox, 0); // the explorer ran its events while it waited
    }
  }
  // The real server's host connects and lists its kinds.
  Shop();
  Explorer()->FillObjectsTree();
  Process();
  TTreeListNode *objects = TfmServObjDBExplorer::HostFolder(Top(GetDatabaseHostDisplayName(Shop())),
                                                            ImgServerObjectsFolder);
  ASSERT_NE(objects, nullptr);
  objects->SetExpanded(true);
  Process();
  THost *host = HostList().FindByName(Shop()->Host(), Shop()->Port(), Shop()->DBConnectionType());
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->Active()) << Dialogs.Shown.join(QLatin1Char('\n')).toStdString();
  EXPECT_GT(objects->Count(), 0);
}

// A host whose Server Objects load on connection shows "Connecting to ..."
// above the tree while it waits for its server; the line goes before the
// error of a failed connect comes up.
TEST_F(ExplorerConnectTest, TheHostsConnectingLineIsGoneWhenTheErrorOfAFailedConnectShows) {
  Options()->SetShowHosts(true);
  struct THostListClear {
    ~THostListClear() { HostList().Clear(); }
  } clearHosts;
  TSilentWebServer silent;
  ASSERT_GT(silent.Port(), 0);
  TMyDatabase *db = RegisterOffline(QStringLiteral("silent"), QStringLiteral("127.0.0.1"),
                                    QString::number(silent.Port()));
  db->SetConnectTimeout(1);
  Explorer()->show();
  Explorer()->SetRefreshOnConnection(GetDatabaseHostDisplayName(db), true);
  Explorer()->FillObjectsTree();
  Process();
  TTreeListNode *objects =
      TfmServObjDBExplorer::HostFolder(Top(GetDatabaseHostDisplayName(db)), ImgServerObjectsFolder);
  ASSERT_NE(objects, nullptr);
  bool lineShownWhileConnecting = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (Explorer()->paProcess()->isVisible() && Explorer()->frmWaiting()->Started())
      lineShownWhileConnecting = true;
  });
  watcher.start(5);
  QStringList shown;
  QList<bool> lineShownAtTheBox;
  SetDialogRunHook([&](QDialog *box) {
    auto *form = qobject_cast<TMessageForm *>(box);
    shown << (form ? form->Model().Message : box->windowTitle());
    lineShownAtTheBox << Explorer()->paProcess()->isVisible();
    QMetaObject::invokeMethod(
        box, [box] { box->done(mrCancel); }, Qt::QueuedConnection);
  });
  objects->SetExpanded(true);
  Process();
  Dialogs.Install();
  watcher.stop();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(shown.first().contains(QStringLiteral("handshake"))) << shown.first().toStdString();
  EXPECT_TRUE(lineShownWhileConnecting);
  EXPECT_EQ(lineShownAtTheBox, QList<bool>(shown.size(), false));
  EXPECT_FALSE(Explorer()->paProcess()->isVisible());
}

// Opening the Create drop-down with a connected database and a host whose
// server keeps silent connects the host off the window's thread under the
// waiting panel: the explorer runs its events, the error shows at the
// connect timeout, Cancel ends the wait at once, and the menu then offers
// none of the host-level kinds. Without a connected database the host is
// left alone: every entry shows, unusable, whatever its server.
TEST_F(ExplorerConnectTest,
       TheCreateMenuConnectsASilentHostOffTheWindowsThreadOnlyForAConnectedDatabase) {
  Options()->SetShowHosts(true);
  struct THostListClear {
    ~THostListClear() {
      HostList().Clear();
      HostList().SetAllDatabases(nullptr);
    }
  } clearHosts;
  ExplorerEntryPoints().NewFederatedServerEditor = [](QObject *) {};
  struct TCase {
    const char *Name;
    bool Connected;
    bool Cancel;
  };
  const TCase cases[] = {
      {"a connected database", true, false},
      {"a connected database, cancelled", true, true},
      {"no connected database", false, false},
  };
  Explorer()->show();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TSilentWebServer silent;
    ASSERT_GT(silent.Port(), 0);
    TMyDatabase *db = RegisterOffline(QString::fromLatin1(c.Name), QStringLiteral("127.0.0.1"),
                                      QString::number(silent.Port()));
    // A cancelled attempt would wait long; the user does not.
    db->SetConnectTimeout(c.Cancel ? 20 : 1);
    if (c.Connected) {
      ASSERT_TRUE(Shop()->Connect()) << Dialogs.Shown.join('\n').toStdString();
    }
    Explorer()->FillObjectsTree();
    Process();
    // Listed as opening its Server Objects lists it.
    HostList().SetAllDatabases(Repository().Databases());
    HostList().GetByName(db->Host(), db->Port(), Repository().Databases(), dbctDirect);
    // The silent host's node, the connected database the current one.
    ShellHooks().SetCurrentDatabase(c.Connected ? Shop() : nullptr);
    TTreeListNode *hostNode = Top(GetDatabaseHostDisplayName(db));
    ASSERT_NE(hostNode, nullptr);
    Tree()->SetFocusedNode(hostNode);
    Process();

    TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(Explorer()->window(),
                                     [&] { return c.Cancel && silent.Taken() > 0; });
    // The drop-down as it opens from the Create button.
    QMenu *menu = Explorer()->PopupMenu(QStringLiteral("pmCreate"))->Menu();
    menu->popup(Explorer()->mapToGlobal(QPoint(40, 30)));
    Process();
    watch.Stop();
    Dialogs.Install();
    EXPECT_TRUE(menu->isVisible());
    QStringList entries;
    for (QAction *action : menu->actions())
      if (action->isVisible() && !action->isSeparator())
        entries << action->text();
    menu->hide();
    THost *host = HostList().FindByName(db->Host(), db->Port(), db->DBConnectionType());
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->Active());
    if (c.Connected) {
      EXPECT_GT(silent.Taken(), 0);
      watch.ExpectTheWait(c.Cancel,
                          QStringLiteral("Connecting to ") + GetDatabaseHostDisplayName(db),
                          QStringLiteral("handshake"));
      EXPECT_FALSE(entries.contains(QStringLiteral("Federated Server")))
          << entries.join('|').toStdString();
      if (c.Cancel) {
        silent.Drop();
        EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
      }
      Shop()->Disconnect();
    } else {
      Process();
      EXPECT_EQ(silent.Taken(), 0);
      EXPECT_TRUE(watch.Caption.isEmpty()) << watch.Caption.toStdString();
      EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('|').toStdString();
      EXPECT_TRUE(entries.contains(QStringLiteral("Federated Server")))
          << entries.join('|').toStdString();
    }
  }
  // The real server's host connects and offers its federated servers.
  ASSERT_TRUE(Shop()->Connect());
  Explorer()->FillObjectsTree();
  Process();
  HostList().GetByName(Shop()->Host(), Shop()->Port(), Repository().Databases(), dbctDirect);
  ShellHooks().SetCurrentDatabase(Shop());
  TTreeListNode *hostNode = Top(GetDatabaseHostDisplayName(Shop()));
  ASSERT_NE(hostNode, nullptr);
  Tree()->SetFocusedNode(hostNode);
  QMenu *menu = Explorer()->PopupMenu(QStringLiteral("pmCreate"))->Menu();
  menu->popup(Explorer()->mapToGlobal(QPoint(40, 30)));
  Process();
  QStringList entries;
  for (QAction *action : menu->actions())
    if (action->isVisible() && !action->isSeparator())
      entries << action->text();
  menu->hide();
  THost *host = HostList().FindByName(Shop()->Host(), Shop()->Port(), Shop()->DBConnectionType());
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->Active()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(entries.contains(QStringLiteral("Federated Server")))
      << entries.join('|').toStdString();
}

} // namespace
