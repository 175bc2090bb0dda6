// The table editor against the sandbox: the open routine, its pages by
// engine, the column dialog whose every change runs on the server and is
// read back by the mariadb client, refusals that keep the dialog and the
// table as they were, reordering and truncation.

#include "objecteditors/AddColumnF.h"
#include "objecteditors/EditColumnFm.h"
#include "objecteditors/FieldsFm.h"
#include "objecteditors/MyReorderF.h"
#include "objecteditors/ReorderFields.h"
#include "objecteditors/TablePropF.h"
#include "objecteditors/TablePropFm.h"
#include "objecteditors/TableViewF.h"
#include "objecteditors/TruncateThread.h"

#include "appcore/BaseServer.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/MyClassFactory.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ServerKindPrompts.h"
#include "appcore/ToolOptions.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "dataview/MyDataFm.h"
#include "shell/WindowMessages.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"
#include "tests/support/WaitUntil.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Forwards connections to the server on a thread of its own. The server's
// answers to a connection that sent a given text are held back until
// Release, as a worker that does not answer in time would hold them.
class TPausingRelay : public QThread {
public:
  // The constructor waits on FReady until run has listened and connected its handler. Without the
  // wait, Port could be read while FListenPort is still 0, and Release could find FContext still
  // null.
  TPausingRelay(const QString &host, int port, const QByteArray &holdAfter)
      : FHost(host), FPort(port), FHoldAfter(holdAfter) {
    start();
    FReady.acquire();
  }
  // quit ends the event loop in run, and wait blocks until run has returned and destroyed the
  // server and its sockets on the thread that made them. Qt aborts the program when a QThread
  // object is destroyed while its thread still runs, so the wait has to stay.
  ~TPausingRelay() override {
    quit();
    wait();
  }
  // A plain field is enough here: the relay's thread writes the port once, before it releases
  // FReady, and the constructor has acquired FReady before a caller can ask.
  quint16 Port() const { return FListenPort; }
  // Turns true when the first connection sends the hold text and stays true after Release, so a
  // test can ask at the end whether the statement really went through the relay.
  bool Holding() const { return FHolding; }
  // Called on the test's thread, but the lambda runs on the relay's thread, where FContext lives.
  // FReleased, FFlushes and the sockets are therefore touched by one thread only and need no lock.
  // The call returns before the held bytes are written, so a test has to wait for their effect.
  void Release() {
    QMetaObject::invokeMethod(FContext, [this] {
      FReleased = true;
      for (const std::function<void()> &flush : FFlushes)
        flush();
    });
  }

protected:
  // The server and the context are locals of this function so that they belong to the relay's
  // thread. The accepted sockets are children of the server and live there too, and their signals
  // are served by exec below. Moving any of them to the constructor would put them on the test's
  // thread.
  void run() override {
    QTcpServer server;
    QObject context;
    FContext = &context;
    server.listen(QHostAddress::LocalHost, 0);
    FListenPort = server.serverPort();
    QObject::connect(&server, &QTcpServer::newConnection, &context, [&] {
      // One newConnection signal may stand for several waiting clients, so the loop takes them
      // until none is left.
      while (QTcpSocket *client = server.nextPendingConnection()) {
        // The server side of the pair is a child of the client side, so deleting the client socket
        // deletes both.
        auto *upstream = new QTcpSocket(client);
        // Both flags belong to one connection and are shared by the lambdas below, which outlive
        // this loop pass. Holding one connection leaves the others running, so a kill sent on a
        // second connection still gets its answer.
        auto held = std::make_shared<bool>(false), closed = std::make_shared<bool>(false);
        // Passes on what the server has sent so far. While the connection is held it returns
        // without reading, so the bytes stay in the buffer of upstream and go out in order at the
        // first call after FReleased is set. The sockets are kept as QPointers because FFlushes
        // keeps this lambda after the connection is gone; a deleted socket then makes the call do
        // nothing.
        auto flush = [this, client = QPointer<QTcpSocket>(client),
                      upstream = QPointer<QTcpSocket>(upstream), held, closed] {
          if ((*held && !FReleased) || !client || !upstream)
            return;
          // The remaining answer is written before the close. disconnectFromHost lets pending
          // writes finish, so a client still receives the last bytes of a server that hung up.
          client->write(upstream->readAll());
          if (*closed)
            client->disconnectFromHost();
        };
        FFlushes.push_back(flush);
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, upstream, held] {
          const QByteArray data = client->readAll();
          // The flag is set before the data is forwarded, so the answer to this very statement is
          // already held when it arrives. Only the way back stops: the statement itself reaches
          // the server and may take effect there. After Release no connection is held any more.
          if (!FReleased && data.contains(FHoldAfter))
            *held = FHolding = true;
          upstream->write(data);
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, client, flush);
        // A server that closes a held connection only leaves a mark here: flush returns early, and
        // the client sees neither the bytes nor the close until Release runs the same lambda
        // again.
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [closed, flush] {
          *closed = true;
          flush();
        });
        // The socket is deleted later because this runs inside a signal of that same socket.
        QObject::connect(client, &QTcpSocket::disconnected, client,
                         [client] { client->deleteLater(); });
        upstream->connectToHost(FHost, quint16(FPort));
      }
    });
    // Released only after the port is stored, the context is set and the connection handler is in
    // place, which is what the constructor's wait stands for.
    FReady.release();
    exec();
    FContext = nullptr;
  }

private:
  QString FHost;
  int FPort;
  QByteArray FHoldAfter;
  QSemaphore FReady;
  // Points to a local of run, so it is valid only between FReady's release and the end of the
  // event loop. Release has to be called in that time.
  QObject *FContext = nullptr;
  quint16 FListenPort = 0;
  // Atomic because the relay's thread sets it while the test's thread reads it.
  std::atomic<bool> FHolding{false};
  bool FReleased = false; // on the relay's thread
  // Gains one entry per accepted connection and is not thinned out when a connection ends; entries
  // of ended connections find their QPointers null.
  std::vector<std::function<void()>> FFlushes;
};

// Table editor windows on a scratch database of a server: the windows the
// test opened are freed after it.
class TableWindowTest : public DBDependTest {
protected:
  // Builds the database first and connects to it afterwards, so the model's first list of table
  // names already holds the tables of createSql. The AddWindow hook hands opened editors to the
  // windows manager, whose Count the tests compare.
  void Start(const QString &createSql, const QString &alias) {
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec(createSql), QString());
    Db = Connected(alias, Scratch->Name());
    Db->Tables()->RefreshNames();
    ShellHooks().AddWindow = [](QWidget *w) { WindowsManager()->AddWindow(w); };
  }
  // The windows go first, because they work on Db and on the scratch database. Process then lets
  // deferred deletions run before the base class takes down its part, and the scratch database is
  // dropped last. A window that a test has closed itself is null in its QPointer and is skipped.
  void TearDown() override {
    for (QPointer<QWidget> &w : Windows)
      if (auto *form = qobject_cast<TVantixBaseForm *>(w.data()))
        form->Free();
    Process();
    DBDependTest::TearDown();
    Scratch.reset();
  }
  // Gives null when no editor was opened, which the callers check with ASSERT_TRUE. A window of
  // another class fails the expectation and also comes back as null. The message reads window's
  // class name only on failure, and a failure means window is not null.
  TfmTableView *Open(const QString &name) {
    QWidget *window = OpenTableEditor(name, Db);
    auto *w = qobject_cast<TfmTableView *>(window);
    EXPECT_TRUE(window == nullptr || w) << window->metaObject()->className();
    Windows << w;
    return w;
  }

  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  // QPointers, since tests close windows or let the editor limit close them before TearDown walks
  // this list.
  QList<QPointer<QWidget>> Windows;
};

// The tests share two tables. The one named orders is InnoDB with five columns, a primary key, a
// unique key of one column and two rows that both hold note 'a', which makes a later unique key on
// note fail. The one named plain is MyISAM with three nullable columns and no rows. Many expected
// counts, such as 5 columns or 2 rows, come from here.
class TableEditorTest : public TableWindowTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // An ASSERT in the base SetUp leaves only that function, so without this check the fixture
    // would go on with no server to talk to.
    if (HasFatalFailure())
      return;
    Start("CREATE TABLE orders (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
          "customer_id INT NOT NULL, qty INT NOT NULL DEFAULT 0, note VARCHAR(20), "
          "code VARCHAR(10), UNIQUE KEY code_uq (code)) ENGINE=InnoDB;"
          "INSERT INTO orders (customer_id, qty, note, code) VALUES (1, 2, 'a', 'x'), "
          "(1, 3, 'a', 'y');"
          "CREATE TABLE plain (a INT, b INT, c INT) ENGINE=MyISAM;",
          "shop");
    // Records each text sent for execution and still runs it, so a test can check both the
    // statement and its effect. One call adds one entry even if the text holds several clauses,
    // which is why tests compare the size of Ddl before and after an OK.
    SetDDLExecutionHook([this](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
      Ddl << sql;
      batch.ExecuteBatch(sql);
    });
  }
  // The hook captures this fixture, so it is removed before anything is taken down; a statement
  // run during the teardown would otherwise write into it.
  void TearDown() override {
    SetDDLExecutionHook({});
    TableWindowTest::TearDown();
  }

  // Asks through a separate client process and so through a session of its own. The answer shows
  // what the server holds, not what the editor's model believes, and settings made on Db's session
  // do not colour it. With -N and -B the output has no header and separates columns by tabs: two
  // rows of one column arrive as "x\ny".
  QString Client(const QString &sql) {
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {"--no-defaults", "-h", Sandbox.Host, "-P", QString::number(Sandbox.Port), "-u",
                  Sandbox.User, "-p" + Sandbox.Password, "-N", "-B", Scratch->Name(), "-e", sql});
    EXPECT_TRUE(client.waitForFinished(30000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  }
  // The second session's transaction has read the table (so holds its
  // metadata lock) and sleeps.
  bool HolderHasTheLock() {
    // The client sends its statements one after another, so once the sleep shows in the process
    // list the SELECT before it has finished and its lock is held. Comparing DB with the scratch
    // database keeps sessions of other tests out of the count. Starting a truncation before this
    // point could let it through unblocked.
    return tessaly::test::WaitUntil([this] {
      return Client(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                   "DB = DATABASE() AND INFO = 'SELECT SLEEP(20)'")) ==
             QStringLiteral("1");
    });
  }
  // The client prints the table name, a tab and the definition; section from field 1 on drops the
  // name. Batch output writes line breaks inside the definition as a backslash and an n, so
  // comparisons look for pieces within one line of it.
  QString CreateText(const QString &table) {
    return Client("SHOW CREATE TABLE " + table).section('\t', 1);
  }
  // The names in the server's own order, such as a, b, c for the table plain.
  QStringList Columns(const QString &table) {
    return Client("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                  "DATABASE() AND TABLE_NAME = '" +
                  table + "' ORDER BY ORDINAL_POSITION")
        .split('\n');
  }
  // The column dialog as the explorer opens it, not yet shown.
  std::unique_ptr<TfmAddColumn> ColumnDialog(const QString &table, const QString &column,
                                             int position) {
    // An empty column name opens the dialog for a new column, a given one for editing it. For a
    // new column the position is the zero-based index of the column to stand after, -1 for the
    // first place and -2 for the last: in orders, position 1 means after customer_id. The caller
    // owns the dialog.
    std::unique_ptr<TfmAddColumn> dialog(CreateForm<TfmAddColumn>());
    dialog->SetDatabase(Db);
    EXPECT_TRUE(dialog->EditField(table, column, position));
    return dialog;
  }
  // The table properties dialog as the explorer opens it, not yet shown.
  std::unique_ptr<TfmTableProp> PropertiesDialog(const QString &table) {
    // Tests create tables through the scratch connection, behind the model's back, so the names
    // are read again before the dialog looks the table up.
    Db->Tables()->RefreshNames();
    std::unique_ptr<TfmTableProp> dialog(CreateForm<TfmTableProp>());
    dialog->SetDatabase(Db);
    EXPECT_TRUE(dialog->EditTable(table));
    return dialog;
  }
  // Trimmed so that checks of the beginning and the end of a statement do not depend on line
  // breaks around it. With no statement run yet it is an empty text.
  QString LastDdl() const { return Ddl.isEmpty() ? QString() : Ddl.last().trimmed(); }

  QStringList Ddl;
};

} // namespace

// With "Automatically reconnect" off, Refresh on the editor's tool bar after
// the server dropped the connection shows the error; the program and the
// window go on.
TEST_F(TableEditorTest, RefreshOverALostConnectionShowsTheErrorAndTheWindowStays) {
  // The option is changed while disconnected and the connection is opened again, so the session
  // the editor works on is one made without automatic reconnection.
  Db->Disconnect();
  Db->SetPerformanceOptions(Db->PerformanceOptions() & ~TMyDatabase::mpoReconnect);
  ASSERT_TRUE(Db->Connect());
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  w->show();
  Process();
  w->UpdateActions();
  QToolButton *refresh = tessaly::test::ToolbarButton(w->bmBar1()->ToolBar(), w->aRefreshObject());
  ASSERT_NE(refresh, nullptr);
  ASSERT_TRUE(refresh->isEnabled());
  // The id is read through Db itself, so the KILL that follows, sent over another connection, hits
  // the session the window uses and leaves the fixture's other connections alone.
  const QString id = Db->ReadRows(QStringLiteral("SELECT CONNECTION_ID()")).Rows.value(0).value(0);
  ASSERT_FALSE(id.isEmpty());
  ASSERT_EQ(tessaly::test::ExecOnSandbox(Sandbox, QStringLiteral("KILL ") + id), QString());
  Dialogs.Shown.clear();
  QTest::mouseClick(refresh, Qt::LeftButton);
  Process();
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  // The client library words the same loss in two ways, depending on whether it notices the closed
  // connection while sending or while waiting for the answer. Either one will do.
  EXPECT_TRUE(Dialogs.Shown.at(0).contains(QLatin1String("Lost connection")) ||
              Dialogs.Shown.at(0).contains(QLatin1String("gone away")))
      << Dialogs.Shown.at(0).toStdString();
  EXPECT_TRUE(w->isVisible());
}

TEST_F(TableEditorTest, OpensKnownTablesOnceAndNothingForUnknownOnes) {
  const int before = WindowsManager()->Count();
  // The refusal must not leave an empty window behind, so the count is compared as well as the
  // result.
  EXPECT_FALSE(ShowTableEditor("missing", Db));
  EXPECT_EQ(WindowsManager()->Count(), before);
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->IsEditMode());
  // The second request finds the window that is already open: the count below grows by 1 in total,
  // not by 2.
  EXPECT_TRUE(ShowTableEditor("orders", Db));
  EXPECT_EQ(WindowsManager()->Count(), before + 1);
  EXPECT_EQ(w->TablePropFrame()->TableName(), "orders");
  EXPECT_EQ(w->FieldsFm()->ItemCount(), 5);
  EXPECT_EQ(w->mmComment()->toPlainText(), "");
  // pages in order, the Description page never shown
  EXPECT_FALSE(w->tsDescription()->TabVisible());
  EXPECT_LT(w->cxPages()->IndexOfPage(w->tsEdit()), w->cxPages()->IndexOfPage(w->tsFields()));
  EXPECT_LT(w->cxPages()->IndexOfPage(w->tsFields()), w->cxPages()->IndexOfPage(w->tsData()));
  EXPECT_EQ(w->cxPages()->ActivePage(), w->tsFields()); // the option OpenFieldsTab
  Shoot(w, "TableEditorFields");
  w->cxPages()->SetActivePage(w->tsEdit());
  Process();
  Shoot(w, "TableEditorProperties");
  auto dialog = ColumnDialog("orders", "note", -2);
  Shoot(dialog.get(), "ColumnDialog");
  // Position 1 is customer_id, counted from 0 after id, so the dialog has to come up with "insert
  // after" chosen and that name in the box.
  auto added = ColumnDialog("orders", QString(), 1);
  EXPECT_TRUE(added->frmEditColumn()->rbInsertAfter()->isChecked());
  EXPECT_EQ(added->frmEditColumn()->cbFields()->currentText(), "customer_id");
  Shoot(added.get(), "NewColumnDialog");
}

TEST_F(TableEditorTest, TheEditorLimitClosesTheOldestWindow) {
  auto *windows = qobject_cast<TBaseWindows *>(Settings().Windows());
  ASSERT_TRUE(windows);
  windows->SetEditorsRestricted(true);
  windows->SetEditorsCount(3);
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t1 (a INT); CREATE TABLE t2 (a INT); CREATE TABLE t3 (a "
                          "INT);"),
            QString());
  // Held by a QPointer because the limit may delete this window when the fourth one opens; the
  // check below accepts a deleted window as well as a hidden one.
  QPointer<TfmTableView> first = Open("t1");
  Open("t2");
  Open("t3");
  ASSERT_TRUE(first);
  TfmTableView *fourth = Open("plain");
  ASSERT_TRUE(fourth);
  EXPECT_TRUE(first.isNull() || !first->isVisible());
  // Four editors were opened under a limit of 3, so exactly one has to be gone.
  EXPECT_EQ(WindowsManager()->Count(), 3);
}

// Without the option that opens the columns, the page stored when an editor
// closed comes back in the next one, which is made with it, its explorer
// filled.
TEST_F(TableEditorTest, AnEditorOpenedAgainTakesBackThePageOfTheClosedOne) {
  auto *options = qobject_cast<TMyTableEditorOptions *>(GetAppSettings()->Tools()->TableEditor());
  ASSERT_NE(options, nullptr);
  const bool fieldsFirst = options->OpenFieldsTab();
  // The option belongs to the application's settings and outlives the test. The guard puts the old
  // value back also when an ASSERT returns early, so later tests see the page they expect.
  options->SetOpenFieldsTab(false);
  auto restore = qScopeGuard([&] { options->SetOpenFieldsTab(fieldsFirst); });
  QPointer<TfmTableView> w = Open("orders");
  ASSERT_TRUE(w);
  w->cxPages()->SetActivePage(w->tsDDL());
  Process();
  // Skips the questions of the closing window, so that close runs through without an answer from
  // the test.
  w->SetCloseWithoutQuestions(true);
  ASSERT_TRUE(w->close());
  Process();
  // The window must really be deleted, not just hidden: otherwise the next Open could return the
  // same window, and the page would prove nothing about the stored setting.
  ASSERT_TRUE(w.isNull());
  TfmTableView *again = Open("orders");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->cxPages()->ActivePage(), again->tsDDL());
  TTreeListNode *fields = again->FindExplorerRootNode(GetObjectTypeImageIndex(4));
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->Count(), 5);
}

// The same question is put to both tables, so the difference comes from the engine: the InnoDB
// editor has the explorer group of foreign keys, while the MyISAM editor does not even create its
// root node. The table orders has no partitions, so that page stays hidden too.
TEST_F(TableEditorTest, ForeignKeysShowOnlyForEnginesThatHaveThem) {
  TfmTableView *innodb = Open("orders");
  TfmTableView *myisam = Open("plain");
  ASSERT_TRUE(innodb && myisam);
  EXPECT_TRUE(innodb->ForeignKeysAllowed());
  EXPECT_FALSE(myisam->ForeignKeysAllowed());
  EXPECT_TRUE(innodb->FindExplorerRootNode(GetObjectTypeImageIndex(7)));
  EXPECT_FALSE(myisam->FindExplorerRootNode(GetObjectTypeImageIndex(7)));
  EXPECT_FALSE(innodb->PartitionsAllowed());
  EXPECT_FALSE(innodb->tsPartitions()->TabVisible());
  // the column items carry the server's type, once, after the name
  TTreeListNode *fields = innodb->FindExplorerRootNode(GetObjectTypeImageIndex(4));
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->Count(), 5);
  EXPECT_EQ(fields->Items(1)->Text(), "customer_id");
  EXPECT_EQ(TfmDBDependObjWithExplorer::ExplorerNodeNote(fields->Items(1)), "[INT(11)]");
}

TEST_F(TableEditorTest, TheSidePanelKeepsTheMembersOfASetAsTheyAre) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE marks (id INT, s SET('a','B','c d'), "
                          "e ENUM('x','Y') NOT NULL)"),
            QString());
  Db->Tables()->RefreshNames();
  TfmTableView *w = Open("marks");
  ASSERT_TRUE(w);
  TTreeListNode *fields = w->FindExplorerRootNode(GetObjectTypeImageIndex(4));
  ASSERT_TRUE(fields);
  // The types appear with their keyword in upper case, while the members inside the quotes keep
  // their case. Converting the whole text would turn 'a' into 'A' and name a different member. The
  // NOT NULL of e is not part of the note.
  ASSERT_EQ(fields->Count(), 3);
  QStringList shown;
  for (int i = 0; i < fields->Count(); ++i)
    shown << fields->Items(i)->Text() + ' ' +
                 TfmDBDependObjWithExplorer::ExplorerNodeNote(fields->Items(i));
  EXPECT_EQ(shown, QStringList({"id [INT(11)]", "s [SET('a','B','c d')]", "e [ENUM('x','Y')]"}));
  w->resize(900, 500);
  w->show();
  Shoot(w, "table-editor-side-panel");
}

TEST_F(TableEditorTest, NewColumnsGoFirstInTheMiddleOrLast) {
  struct Case {
    int position;
    QString name, clause;
    QStringList order;
  };
  // The cases build on one another, as each adds its column to the table the one before left.
  // Position 2 gives AFTER `qty`, since id is 0, customer_id 1 and qty 2. Position -1 gives FIRST.
  // Position -2 gives no place at all, so the statement ends with the type. Changing the order of
  // the cases changes each expected list.
  const QList<Case> cases = {
      {2, "mid", " AFTER `qty`;", {"id", "customer_id", "qty", "mid", "note", "code"}},
      {-1, "top", " FIRST;", {"top", "id", "customer_id", "qty", "mid", "note", "code"}},
      {-2,
       "tail",
       "`tail` INTEGER NULL;",
       {"top", "id", "customer_id", "qty", "mid", "note", "code", "tail"}}};
  for (const Case &c : cases) {
    auto dialog = ColumnDialog("orders", QString(), c.position);
    TfrmEditColumn *frame = dialog->frmEditColumn();
    frame->edField()->setText(c.name);
    ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_TRUE(LastDdl().startsWith("ALTER TABLE `orders` ADD COLUMN `" + c.name + "` "))
        << LastDdl().toStdString();
    EXPECT_TRUE(LastDdl().endsWith(c.clause, Qt::CaseInsensitive)) << LastDdl().toStdString();
    EXPECT_EQ(Columns("orders"), c.order);
  }
}

// The column dialog is as high as its rows: no empty band above OK for a
// type with few rows, and a type with more rows is not cut.
TEST_F(TableEditorTest, TheColumnDialogIsAsHighAsItsRows) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE shaped (id INT, total INT AS (id * 2) VIRTUAL)"),
            QString());
  Db->Tables()->RefreshNames();
  // The first case has an empty name and so opens for a new column; the second opens for a
  // generated one. Each walks through types with different numbers of rows, so the dialog has to
  // grow and shrink while it is open.
  struct {
    const char *column, *types[4];
  } cases[] = {{"", {"INTEGER", "TIMESTAMP", "VARCHAR", "ENUM"}},
               {"total", {"INTEGER", "SET", "BLOB", "CHAR"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.column);
    auto dialog = ColumnDialog("shaped", QString::fromLatin1(c.column), -2);
    dialog->show();
    Process();
    // Checks one side of the rule, that there is no spare height when the dialog opens. The loop
    // below checks the other side after each change of type, where the height must not fall under
    // what the rows need.
    EXPECT_LE(dialog->height(), dialog->sizeHint().height());
    Shoot(dialog.get(), QStringLiteral("ColumnDialogHeight%1").arg(c.column));
    QComboBox *type = dialog->frmEditColumn()->cbType();
    for (const char *name : c.types) {
      SCOPED_TRACE(name);
      const int at = type->findText(QString::fromLatin1(name));
      ASSERT_GE(at, 0);
      type->setCurrentIndex(at);
      // Qt emits activated for a user's choice only, not for setCurrentIndex, so the test sends it
      // to let the frame react as it would to a click in the list.
      Q_EMIT type->activated(at);
      Process();
      EXPECT_GE(dialog->height(), dialog->minimumSizeHint().height());
      Shoot(dialog.get(), QStringLiteral("ColumnDialogHeight%1%2").arg(c.column, name));
    }
    dialog->hide();
  }
}

// The collation box of the column dialog shows the collation chosen whole,
// when the character set is chosen in the open dialog too.
TEST_F(TableEditorTest, TheColumnDialogShowsTheChosenCollationWhole) {
  auto dialog = ColumnDialog("orders", QString(), -2);
  TfrmEditColumn *frame = dialog->frmEditColumn();
  dialog->show();
  Process();
  // ASSERT_GE in here leaves only the lambda, so a name that is not found is reported while the
  // test goes on with the old choice. The character set has to be chosen before the collation,
  // because the collations looked up are those of utf8mb4.
  auto choose = [](QComboBox *box, const QString &text) {
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
    Q_EMIT box->activated(at);
    Process();
  };
  choose(frame->cbType(), "VARCHAR");
  choose(frame->cbCharSet(), "utf8mb4");
  QComboBox *box = frame->cbCollation();
  for (const char *collation : {"utf8mb4_unicode_ci", "utf8mb4_unicode_520_nopad_ci"}) {
    SCOPED_TRACE(collation);
    choose(box, QString::fromLatin1(collation));
    QStyleOptionComboBox option;
    option.initFrom(box);
    // The width compared is the part of the box the style leaves for the text, without frame and
    // arrow. Comparing with the full width of the box would pass although the end of a long name
    // is covered.
    const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, box);
    EXPECT_GE(room.width(), box->fontMetrics().horizontalAdvance(box->currentText()));
  }
  Shoot(dialog.get(), QStringLiteral("ColumnDialogCollation"));
  dialog->hide();
}

TEST_F(TableEditorTest, OkWithoutAChangeRunsNoStatement) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE kinds (id INT UNSIGNED NOT NULL PRIMARY KEY, "
                          "price DECIMAL(10,2) DEFAULT 1.50, made TIMESTAMP NULL DEFAULT NULL "
                          "ON UPDATE CURRENT_TIMESTAMP, size ENUM('s','m') NOT NULL DEFAULT 'm', "
                          "body TEXT CHARACTER SET latin1 COMMENT 'a note', flag BIT(1), "
                          "whole DOUBLE, total INT AS (id * 2) VIRTUAL)"),
            QString());
  Db->Tables()->RefreshNames();
  const QString before = CreateText("kinds");
  // Each column stands for a part of a definition that is easily read back differently from how it
  // was loaded: an unsigned key, a decimal default, ON UPDATE, an enum default, a character set
  // with a comment, a bit, a double without sizes and a generated column. Any difference would
  // show up here as an unwanted ALTER TABLE.
  for (const char *column : {"id", "price", "made", "size", "body", "flag", "whole", "total"}) {
    SCOPED_TRACE(column);
    auto dialog = ColumnDialog("kinds", column, -2);
    const int statements = int(Ddl.size());
    ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_EQ(Ddl.size(), statements) << LastDdl().toStdString();
  }
  EXPECT_EQ(CreateText("kinds"), before);
}

// Every box of the dialog ticked and unticked again (or the other way
// round), then OK: the column is as it was, so no statement runs.
TEST_F(TableEditorTest, BoxesClickedTwiceAreNoChange) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE boxes (id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY "
                          "KEY, code VARCHAR(10) NOT NULL, price DECIMAL(10,2) DEFAULT 1.50, "
                          "made TIMESTAMP NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP, "
                          "stamp DATETIME DEFAULT CURRENT_TIMESTAMP, name VARCHAR(20) DEFAULT '', "
                          "n INT ZEROFILL, bin VARCHAR(8) BINARY, UNIQUE KEY code_uq (code))"),
            QString());
  Db->Tables()->RefreshNames();
  const QString before = CreateText("boxes");
  int clicked = 0;
  for (const char *column : {"id", "code", "price", "made", "stamp", "name", "n", "bin"}) {
    // This dialog serves only to count the boxes and is gone at the end of the statement.
    const int boxes =
        int(ColumnDialog("boxes", column, -2)->frmEditColumn()->findChildren<QCheckBox *>().size());
    for (int b = 0; b < boxes; ++b) {
      // Every box gets a fresh dialog, so a change left over from one box cannot hide or cause a
      // failure of the next. The index b picks the same box as in the counting dialog because both
      // are built for the same column.
      auto dialog = ColumnDialog("boxes", column, -2);
      QCheckBox *same = dialog->frmEditColumn()->findChildren<QCheckBox *>().value(b);
      ASSERT_TRUE(same);
      const QString name = same->text();
      // The dialog is not shown, so isVisible would be false for every box. isVisibleTo asks
      // whether the box would appear if the dialog were shown. A user cannot click a disabled or
      // hidden box, so such boxes are left out.
      if (!same->isEnabled() || !same->isVisibleTo(dialog.get()))
        continue;
      SCOPED_TRACE((QString::fromUtf8(column) + ' ' + name).toStdString());
      same->click();
      same->click();
      ++clicked;
      const int statements = int(Ddl.size());
      ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
      EXPECT_EQ(Ddl.size(), statements) << LastDdl().toStdString();
    }
  }
  EXPECT_EQ(CreateText("boxes"), before);
  // Guards the loop itself: if the boxes were skipped or not found, the checks above would pass
  // without having tested anything.
  EXPECT_GE(clicked, 20);
}

TEST_F(TableEditorTest, RenameChangesAndOtherEditsModify) {
  {
    // A new name needs CHANGE COLUMN, which takes the old and the new name. The second block
    // alters only the size, for which MODIFY COLUMN is enough, and it works on the name the first
    // block has given.
    auto dialog = ColumnDialog("orders", "note", -2);
    dialog->frmEditColumn()->edField()->setText("remark");
    ASSERT_TRUE(dialog->ApplyOk());
    EXPECT_TRUE(LastDdl().startsWith(
        "ALTER TABLE `orders` CHANGE COLUMN `note` `remark` varchar(20)", Qt::CaseInsensitive))
        << LastDdl().toStdString();
  }
  {
    auto dialog = ColumnDialog("orders", "remark", -2);
    dialog->frmEditColumn()->edSize()->setValue(40);
    ASSERT_TRUE(dialog->ApplyOk());
    EXPECT_TRUE(LastDdl().startsWith("ALTER TABLE `orders` MODIFY COLUMN `remark` varchar(40)",
                                     Qt::CaseInsensitive))
        << LastDdl().toStdString();
  }
  EXPECT_TRUE(CreateText("orders").contains("`remark` varchar(40)"));
}

// The buttons of the dialog's OK/Cancel row act once: one statement for OK,
// one question for Cancel after a change.
TEST_F(TableEditorTest, TheColumnDialogsButtonsActOnce) {
  auto dialog = ColumnDialog("orders", QString(), -2);
  dialog->frmEditColumn()->edField()->setText("extra");
  dialog->show();
  // Cleared so that the count after the click covers this button alone. A button wired twice would
  // give 2 entries, or an error dialog about a duplicate column.
  Ddl.clear();
  dialog->frmOkCancel()->buOK()->click();
  Process();
  EXPECT_EQ(Ddl.size(), 1) << Ddl.join('\n').toStdString();
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Columns("orders").count("extra"), 1);

  auto changed = ColumnDialog("orders", "note", -2);
  changed->frmEditColumn()->edField()->setText("remark");
  changed->show();
  // Cancel in the question goes back to the dialog with the change still in it; the answer No
  // further down closes it. The final count of statements is still 1, the one from the first
  // dialog, so neither answer sent the rename.
  Dialogs.Answers = {mrCancel};
  changed->frmOkCancel()->buCancel()->click();
  Process();
  EXPECT_EQ(Dialogs.Shown, QStringList({"The column 'remark' has been changed. Save changes?"}));
  EXPECT_TRUE(changed->isVisible());
  Dialogs.Shown.clear();
  Dialogs.Answers = {mrNo};
  changed->frmOkCancel()->buCancel()->click();
  Process();
  EXPECT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_FALSE(changed->isVisible());
  EXPECT_EQ(Ddl.size(), 1);
}

TEST_F(TableEditorTest, AColumnKeepsItsCheckThroughAChangeOrARename) {
  // MariaDB stores JSON as a text column with a CHECK on json_valid, so renaming doc has to carry
  // the new name into the check. The comment of qty contains the word CHECK with brackets, which a
  // plain search for the word in the definition would take for the real one.
  ASSERT_EQ(Scratch->Exec("CREATE TABLE docs (id INT PRIMARY KEY, doc JSON, "
                          "qty INT COMMENT 'no CHECK (here)' CHECK (qty > 0))"),
            QString());
  Db->Tables()->RefreshNames();
  {
    auto dialog = ColumnDialog("docs", "doc", -2);
    dialog->frmEditColumn()->edField()->setText("Grüße doc");
    ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  }
  {
    auto dialog = ColumnDialog("docs", "qty", -2);
    dialog->frmEditColumn()->chNotNull()->setChecked(true);
    ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_TRUE(LastDdl().endsWith("COMMENT 'no CHECK (here)' CHECK (`qty` > 0);"))
        << LastDdl().toStdString();
  }
  const QString text = CreateText("docs");
  EXPECT_TRUE(text.contains("CHECK (json_valid(`Grüße doc`))")) << text.toStdString();
  EXPECT_TRUE(text.contains("`qty` int(11) NOT NULL COMMENT 'no CHECK (here)' CHECK (`qty` > 0)"))
      << text.toStdString();
  // the server still refuses what the checks refuse
  EXPECT_NE(Scratch->Exec("INSERT INTO docs VALUES (1, 'no json', 1)"), QString());
  // Each refused row breaks one check only. The first has a good qty of 1 but text that is no
  // JSON; this one has valid JSON but a qty of 0, which is not above 0.
  EXPECT_NE(Scratch->Exec("INSERT INTO docs VALUES (2, '{}', 0)"), QString());
}

// A hidden column stays hidden (SELECT * leaves it out) through a rename or a
// change in the column dialog, a generated one too.
TEST_F(TableEditorTest, AnInvisibleColumnStaysInvisibleThroughAChangeOrARename) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE hid (id INT PRIMARY KEY, secret INT INVISIBLE, "
                          "twice INT AS (id * 2) VIRTUAL INVISIBLE)"),
            QString());
  ASSERT_EQ(Scratch->Exec("INSERT INTO hid (id, secret) VALUES (1, 7)"), QString());
  Db->Tables()->RefreshNames();
  {
    auto dialog = ColumnDialog("hid", "secret", -2);
    dialog->frmEditColumn()->edField()->setText("hidden value");
    ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  }
  {
    auto dialog = ColumnDialog("hid", "twice", -2);
    dialog->frmEditColumn()->edField()->setText("double");
    ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  }
  const QString text = CreateText("hid");
  EXPECT_TRUE(text.contains("`hidden value` int(11) INVISIBLE")) << text.toStdString();
  EXPECT_TRUE(text.contains("`double` int(11) GENERATED ALWAYS AS (`id` * 2) VIRTUAL INVISIBLE"))
      << text.toStdString();
  // Only the id comes back, although the table has three columns: both renamed columns are still
  // left out of the star. Naming the column outright still reads its value 7.
  EXPECT_EQ(Client("SELECT * FROM hid"), "1");
  EXPECT_EQ(Client("SELECT `hidden value` FROM hid"), "7");
}

TEST_F(TableEditorTest, AnExpressionDefaultStaysAnExpression) {
  ASSERT_EQ(
      Scratch->Exec("CREATE TABLE stamped (id INT PRIMARY KEY, made DATE DEFAULT (curdate()), "
                    "tag VARCHAR(40) DEFAULT (uuid()), word VARCHAR(10) DEFAULT 'uuid()')"),
      QString());
  Db->Tables()->RefreshNames();
  {
    auto dialog = ColumnDialog("stamped", "made", -2);
    // The expression is shown without quotes, just like a text would be, so the dialog has to
    // remember which of the two it loaded. The column word has the text 'uuid()' as its default
    // and tells the cases apart: after the same change of size, tag must keep the function and
    // word the quoted text.
    EXPECT_EQ(dialog->frmEditColumn()->edDefault()->text(), "curdate()");
    dialog->frmEditColumn()->edField()->setText("made on");
    ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  }
  for (const char *column : {"tag", "word"}) {
    auto dialog = ColumnDialog("stamped", column, -2);
    dialog->frmEditColumn()->edSize()->setValue(50);
    ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  }
  const QString text = CreateText("stamped");
  EXPECT_TRUE(text.contains("`made on` date DEFAULT curdate()")) << text.toStdString();
  EXPECT_TRUE(text.contains("`tag` varchar(50) DEFAULT uuid()")) << text.toStdString();
  EXPECT_TRUE(text.contains("`word` varchar(50) DEFAULT 'uuid()'")) << text.toStdString();
  // a value typed in place of the expression is a text, as any typed value
  auto dialog = ColumnDialog("stamped", "tag", -2);
  dialog->frmEditColumn()->edDefault()->setText("none()");
  ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(CreateText("stamped").contains("`tag` varchar(50) DEFAULT 'none()'"));
}

// A default that is itself in quotes, such as the text 'q' with its quotes,
// keeps them through a rename in the column dialog; a value typed in quotes
// is still taken without them.
TEST_F(TableEditorTest, ADefaultInQuotesKeepsItsQuotesThroughARename) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE quoted (id INT PRIMARY KEY, "
                          "a VARCHAR(10) DEFAULT '''q''', b VARCHAR(20) DEFAULT '''x'', ''y''', "
                          "c VARCHAR(10) DEFAULT 'z')"),
            QString());
  Db->Tables()->RefreshNames();
  // In SQL a doubled quote inside a text stands for one quote, so '''q''' is the three characters
  // 'q'. The second value, 'x', 'y', begins and ends with a quote without being one quoted text;
  // cutting off its outer quotes would leave x', 'y.
  struct TCase {
    const char *Column;
    const char *Shown;
    const char *Created;
  } cases[] = {{"a", "'q'", "`a2` varchar(10) DEFAULT '''q'''"},
               {"b", "'x', 'y'", "`b2` varchar(20) DEFAULT '''x'', ''y'''"}};
  for (const TCase &c : cases) {
    auto dialog = ColumnDialog("quoted", c.Column, -2);
    EXPECT_EQ(dialog->frmEditColumn()->edDefault()->text(), c.Shown) << c.Column;
    dialog->frmEditColumn()->edField()->setText(QString(c.Column) + "2");
    ASSERT_TRUE(dialog->ApplyOk()) << c.Column << Dialogs.Shown.join('\n').toStdString();
  }
  {
    auto dialog = ColumnDialog("quoted", "c", -2);
    // The other side of the rule: here the quotes were typed rather than loaded, so they are read
    // as delimiters and the stored default is the bare word.
    dialog->frmEditColumn()->edDefault()->setText("'typed'");
    ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  }
  const QString text = CreateText("quoted");
  for (const TCase &c : cases)
    EXPECT_TRUE(text.contains(c.Created)) << c.Column << "\n" << text.toStdString();
  EXPECT_TRUE(text.contains("`c` varchar(10) DEFAULT 'typed'")) << text.toStdString();
}

// On a session under ANSI_QUOTES the server writes the table's definition
// with its names in double quotes; a rename in the column dialog keeps the
// column's CHECK, its default made by an expression and its generation
// expression. The CHECK was dropped without a word, the expression became
// the text 'uuid()' and the generated column was sent with an empty
// expression, which the server refused.
TEST_F(TableEditorTest, AColumnKeepsItsDefinitionOnASessionUnderAnsiQuotes) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE ansi (id INT PRIMARY KEY, b INT CHECK (b < 100), "
                          "tag VARCHAR(40) DEFAULT (uuid()), "
                          "g INT AS (b * 2) VIRTUAL)"),
            QString());
  // Only Db's session gets the mode. CreateText asks through its own session, so the expected
  // pieces below are still written with backquotes.
  Db->ExecQuery(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"));
  Db->Tables()->RefreshNames();
  // The order matters for the expected text: b is renamed first, and the expression of g uses b,
  // so the final definition of g2 reads `b2` * 2.
  for (const char *column : {"b", "tag", "g"}) {
    auto dialog = ColumnDialog("ansi", column, -2);
    dialog->frmEditColumn()->edField()->setText(QString(column) + "2");
    ASSERT_TRUE(dialog->ApplyOk()) << column << Dialogs.Shown.join('\n').toStdString();
  }
  const QString text = CreateText("ansi");
  for (const char *piece :
       {"`b2` int(11) DEFAULT NULL CHECK (`b2` < 100)", "`tag2` varchar(40) DEFAULT uuid()",
        "`g2` int(11) GENERATED ALWAYS AS (`b2` * 2) VIRTUAL"})
    EXPECT_TRUE(text.contains(piece)) << piece << "\n" << text.toStdString();
}

// Edit Field on the Fields page and Add new field, with the Autoincrement
// box as the server has it or as the user ticks it. A column that is a key
// through an index of its own, not the primary key, shows its
// AUTO_INCREMENT and keeps it through a change of its comment (the model
// dropped it as the table loaded, so the MODIFY COLUMN took it away); a new
// column ticked Autoincrement with Primary key unticked again is sent with
// AUTO_INCREMENT, which the server refuses, the dialog staying open (it was
// added silently without it).
TEST_F(TableEditorTest, TheAutoincrementBoxReachesTheServerWithOrWithoutThePrimaryKey) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE numbered (id INT NOT NULL AUTO_INCREMENT, "
                          "name VARCHAR(10) NOT NULL, PRIMARY KEY (name), KEY k_id (id));"
                          "INSERT INTO numbered (name) VALUES ('a'), ('b')"),
            QString());
  Db->Tables()->RefreshNames();
  TfmTableView *w = Open("numbered");
  ASSERT_TRUE(w);
  w->show();
  Process();
  TFieldsFrame *fields = w->FieldsFm();
  QStringList seen;
  bool stayedOpen = false;
  // Prepares the reply to the next column dialog. The handler takes fill by value because it
  // outlives this call, but it refers to seen and stayedOpen of the test, so Dialogs.Special is
  // emptied before they go out of scope. Dialogs of other kinds get false and are left to the
  // usual answers.
  const auto answer = [&](const std::function<void(TfrmEditColumn *)> &fill) {
    Dialogs.Special = [&, fill](QDialog *dialog) {
      auto *column = qobject_cast<TfmAddColumn *>(dialog);
      if (!column)
        return false;
      // Queued so that the fields are filled from an event loop after the handler has returned,
      // when the dialog is up, and not in the middle of its opening.
      QMetaObject::invokeMethod(
          dialog,
          [&, column, fill] {
            TfrmEditColumn *frame = column->frmEditColumn();
            seen << (frame->chAutoInc()->isChecked() ? "ticked" : "unticked");
            fill(frame);
            column->frmOkCancel()->buOK()->click();
            QCoreApplication::processEvents();
            // A dialog still visible after OK means the change was refused. It is then left
            // through Cancel and the answer No, because the action that opened it would otherwise
            // not come back to the test.
            stayedOpen = column->isVisible();
            if (stayedOpen) {
              Dialogs.Answers = {mrNo}; // the save question as the dialog is left
              column->frmOkCancel()->buCancel()->click();
            }
          },
          Qt::QueuedConnection);
      return true;
    };
  };
  // the column that is auto-increment through its own index
  TTreeListNode *id = fields->tlItems()->FindNodeByText(QStringLiteral("id"));
  ASSERT_NE(id, nullptr);
  fields->tlItems()->SetFocusedNode(id);
  answer(
      [](TfrmEditColumn *frame) { frame->mmDesc()->setPlainText(QStringLiteral("row number")); });
  ASSERT_TRUE(fields->aEditItem()->isEnabled());
  fields->aEditItem()->trigger();
  Process();
  EXPECT_FALSE(stayedOpen);
  EXPECT_TRUE(
      CreateText("numbered").contains("`id` int(11) NOT NULL AUTO_INCREMENT COMMENT 'row number'"))
      << CreateText("numbered").toStdString();
  // a new column of a table that has no auto-increment column yet
  ASSERT_EQ(Scratch->Exec("ALTER TABLE numbered MODIFY id INT NOT NULL"), QString());
  w->aRefreshObject()->trigger();
  Process();
  Dialogs.Shown.clear();
  answer([](TfrmEditColumn *frame) {
    // Ticking Autoincrement ticks Primary key as well, so the second click takes that tick away
    // again. What is left is a counter without a key, which the server refuses with its error
    // 1075.
    frame->edField()->setText(QStringLiteral("serial"));
    frame->chAutoInc()->click();
    frame->chPrimKey()->click();
  });
  ASSERT_TRUE(fields->aNewItem()->isEnabled());
  fields->aNewItem()->trigger();
  Process();
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(Dialogs.Shown.join('\n').contains("1075")) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Columns("numbered").join(',').toStdString(), "id,name");
  // One entry per dialog: id comes up ticked although its key is not the primary one, and the new
  // column starts unticked.
  EXPECT_EQ(seen.join(',').toStdString(), "ticked,unticked");
  Dialogs.Special = {};
}

// The columns of a system-versioned table (which the server changes only
// when the session lets the history change with them) are added, changed,
// dropped and reordered through the window's fields page and the reorder
// dialog: each reaches the server, the table stays versioned, its history
// stays, and the window's session is left as it was.
TEST_F(TableEditorTest, TheColumnsOfAVersionedTableChangeAndItKeepsItsHistory) {
  // The update leaves an old version of the row with 'x' in the history next to the current 'y',
  // so that a lost history can be noticed at the end. Column c is excluded from versioning, a
  // property its own change below has to keep.
  ASSERT_EQ(Scratch->Exec("CREATE TABLE kept (id INT PRIMARY KEY, a VARCHAR(10), b INT, "
                          "c INT WITHOUT SYSTEM VERSIONING) WITH SYSTEM VERSIONING;"
                          "INSERT INTO kept VALUES (1, 'x', 1, 1); UPDATE kept SET a = 'y'"),
            QString());
  Db->Tables()->RefreshNames();
  TfmTableView *w = Open("kept");
  ASSERT_TRUE(w);
  w->show();
  Process();
  TFieldsFrame *fields = w->FieldsFm();
  bool stayedOpen = false;
  // Fills and confirms the next column dialog from the event loop. stayedOpen tells whether the
  // server refused the change; a refused dialog is cancelled with No so that the triggering action
  // returns.
  const auto answer = [&](const std::function<void(TfrmEditColumn *)> &fill) {
    Dialogs.Special = [&, fill](QDialog *dialog) {
      auto *column = qobject_cast<TfmAddColumn *>(dialog);
      if (!column)
        return false;
      QMetaObject::invokeMethod(
          dialog,
          [&, column, fill] {
            fill(column->frmEditColumn());
            column->frmOkCancel()->buOK()->click();
            QCoreApplication::processEvents();
            stayedOpen = column->isVisible();
            if (stayedOpen) {
              Dialogs.Answers = {mrNo};
              column->frmOkCancel()->buCancel()->click();
            }
          },
          Qt::QueuedConnection);
      return true;
    };
  };
  // The ASSERT leaves only this lambda, so the calls are wrapped in ASSERT_NO_FATAL_FAILURE.
  // Without that, a column not found would let the next action work on whichever row was focused
  // before.
  const auto focus = [&](const char *name) {
    TTreeListNode *node = fields->tlItems()->FindNodeByText(QLatin1String(name));
    ASSERT_NE(node, nullptr) << name;
    fields->tlItems()->SetFocusedNode(node);
  };
  answer([](TfrmEditColumn *frame) { frame->edField()->setText(QStringLiteral("added")); });
  ASSERT_TRUE(fields->aNewItem()->isEnabled());
  fields->aNewItem()->trigger();
  Process();
  EXPECT_FALSE(stayedOpen) << Dialogs.Shown.join('\n').toStdString();
  ASSERT_NO_FATAL_FAILURE(focus("a"));
  answer([](TfrmEditColumn *frame) { frame->mmDesc()->setPlainText(QStringLiteral("text")); });
  fields->aEditItem()->trigger();
  Process();
  EXPECT_FALSE(stayedOpen) << Dialogs.Shown.join('\n').toStdString();
  ASSERT_NO_FATAL_FAILURE(focus("c"));
  answer([](TfrmEditColumn *frame) { frame->chNotNull()->setChecked(true); });
  fields->aEditItem()->trigger();
  Process();
  EXPECT_FALSE(stayedOpen) << Dialogs.Shown.join('\n').toStdString();
  Dialogs.Special = {};
  ASSERT_NO_FATAL_FAILURE(focus("b"));
  // the drop question answered Yes, as the program's prompts ask it
  const TServerKindPrompts prompts = ServerKindPrompts();
  QStringList errors;
  ServerKindPrompts().ConfirmYesNo = [](const QString &) { return true; };
  ServerKindPrompts().ErrorBox = [&errors](const QString &text, const QString &, bool) {
    errors << text;
  };
  ASSERT_TRUE(fields->aDropItem()->isEnabled());
  fields->aDropItem()->trigger();
  Process();
  ServerKindPrompts() = prompts;
  EXPECT_EQ(errors.join('\n').toStdString(), "");
  {
    TfmMyReorder dialog;
    dialog.SetDatabase(Db);
    dialog.SetTableName("kept");
    dialog.LoadColumns();
    // the arrow buttons have names a screen reader can read
    for (const char *name : {"Up", "Down"}) {
      auto *button = dialog.findChild<QPushButton *>(QStringLiteral("bu") + QLatin1String(name));
      ASSERT_NE(button, nullptr) << name;
      EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                QLatin1String(name));
    }
    // With b dropped and added at the end, the rows are id, a, c, added. Moving row 3 to row 0
    // gives added, id, a, c, the order expected below.
    dialog.MoveRow(3, 0);
    Dialogs.Answers = {mrYes};
    static_cast<QDialog &>(dialog).done(mrOk);
  }
  EXPECT_EQ(Columns("kept").join(',').toStdString(), "added,id,a,c");
  const QString text = CreateText("kept");
  EXPECT_TRUE(text.contains("`a` varchar(10) DEFAULT NULL COMMENT 'text'")) << text.toStdString();
  EXPECT_TRUE(text.contains("`c` int(11) NOT NULL WITHOUT SYSTEM VERSIONING"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("WITH SYSTEM VERSIONING")) << text.toStdString();
  // FOR SYSTEM_TIME ALL reads old row versions too: 'x' comes from the history and 'y' is the
  // current row. A table rebuilt without its history would give 'y' alone.
  EXPECT_EQ(Client("SELECT a FROM kept FOR SYSTEM_TIME ALL ORDER BY a"), "x\ny");
  // Changing a versioned table needs this setting on KEEP in the session. It is read through Db,
  // since another session would show its own value, and ERROR means that the setting was put back.
  EXPECT_EQ(Db->ReadRows("SELECT @@SESSION.system_versioning_alter_history").Rows.value(0).value(0),
            "ERROR");
}

TEST_F(TableEditorTest, ClearingUniqueDropsTheOneColumnIndexInTheSameCommit) {
  auto dialog = ColumnDialog("orders", "code", -2);
  TfrmEditColumn *frame = dialog->frmEditColumn();
  ASSERT_TRUE(frame->chUnique()->isChecked());
  frame->chUnique()->setChecked(false);
  // Counted after the box is cleared and before OK, so the difference of 1 shows that the index
  // goes in the same execution as the rest of the commit.
  const int before = Ddl.size();
  ASSERT_TRUE(dialog->ApplyOk());
  ASSERT_EQ(Ddl.size(), before + 1);
  EXPECT_TRUE(LastDdl().contains("DROP INDEX `code_uq`")) << LastDdl().toStdString();
  EXPECT_FALSE(CreateText("orders").contains("code_uq"));
}

TEST_F(TableEditorTest, ARefusedChangeKeepsTheDialogAndTheTable) {
  const QString before = CreateText("orders");
  // both rows hold note 'a': the server refuses a unique key over them
  auto dialog = ColumnDialog("orders", "note", -2);
  TfrmEditColumn *frame = dialog->frmEditColumn();
  frame->chUnique()->setChecked(true);
  frame->edDefault()->setText("n/a");
  EXPECT_FALSE(dialog->ApplyOk());
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.last().contains("Duplicate entry"))
      << Dialogs.Shown.last().toStdString();
  EXPECT_TRUE(frame->chUnique()->isChecked());
  EXPECT_EQ(frame->edDefault()->text(), "n/a");
  EXPECT_EQ(CreateText("orders"), before);
  // a new column that the server refuses leaves no pending column behind
  auto added = ColumnDialog("orders", QString(), -2);
  added->frmEditColumn()->edField()->setText("qty");
  EXPECT_FALSE(added->ApplyOk());
  // The model still has five columns, so the refused one was taken out of it again. If it had
  // stayed, the next OK with another name would send it a second time or count it twice.
  EXPECT_EQ(Db->Tables()->FindByName("orders")->Fields()->Count(), 5);
  added->frmEditColumn()->edField()->setText("qty2");
  EXPECT_TRUE(added->ApplyOk());
  EXPECT_EQ(Columns("orders").size(), 6);
}

TEST_F(TableEditorTest, CancelAtTheSizeQuestionLeavesOneColumnAfterTheNextOk) {
  auto dialog = ColumnDialog("orders", QString(), -2);
  TfrmEditColumn *frame = dialog->frmEditColumn();
  frame->edField()->setText("big");
  frame->cbType()->setCurrentText("DECIMAL");
  frame->cbTypePropertiesOnCloseUp();
  frame->chUseSize()->setChecked(true);
  // DECIMAL holds at most 65 digits, so 70 brings up the size question. Cancel stops before a
  // statement is run and leaves five columns in the model; Yes on the second try cuts the size to
  // 65, as the definition at the end shows.
  frame->edSize()->setValue(70);
  Dialogs.Answers = {mrCancel};
  EXPECT_FALSE(dialog->ApplyOk());
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.last().startsWith("The field size value is out of bounds."))
      << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Db->Tables()->FindByName("orders")->Fields()->Count(), 5);
  Dialogs.Answers = {mrYes};
  EXPECT_TRUE(dialog->ApplyOk());
  EXPECT_EQ(Columns("orders").size(), 6);
  EXPECT_TRUE(CreateText("orders").contains("`big` decimal(65,0)"));
}

TEST_F(TableEditorTest, TheLastColumnCannotBeDropped) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE single (a INT)"), QString());
  Db->Tables()->RefreshNames();
  // The frame is used without a window and has no parent, so the test deletes it itself. The same
  // frame is loaded with one table after another, which also shows that the drop command is judged
  // anew at each load.
  TFieldsFrame *frame = CreateFrame<TFieldsFrame>();
  frame->SetDatabase(Db);
  frame->RefreshItems("single", Db, false);
  EXPECT_EQ(frame->ItemCount(), 1);
  EXPECT_FALSE(frame->IsDropEnabled());
  frame->RefreshItems("plain", Db, false);
  EXPECT_TRUE(frame->IsDropEnabled());
  // names go to the clipboard quoted
  ASSERT_EQ(Scratch->Exec("CREATE TABLE odd (`a``b #` INT, c INT)"), QString());
  Db->Tables()->RefreshNames();
  frame->RefreshItems("odd", Db, false);
  // The backquote inside the name is doubled and the name is wrapped in backquotes, so a``b #
  // stands for a`b #. Each name ends with its own line break, the last one too.
  EXPECT_EQ(frame->FieldNamesText().toStdString(), "`a``b #`\r\n`c`\r\n");
  delete frame;
}

TEST_F(TableEditorTest, EngineAndCommentGoThroughTheWindow) {
  TfmTableView *w = Open("plain");
  ASSERT_TRUE(w);
  TfrmTableProp *props = w->TablePropFrame();
  props->cbTableType()->setCurrentIndex(props->cbTableType()->findText("InnoDB"));
  // The quote and the number sign are there on purpose: the quote has to be doubled in the
  // statement, and # starts a comment in MySQL when it stands outside a text.
  w->mmComment()->setPlainText("it's #1");
  EXPECT_TRUE(w->IsObjectChanged());
  ASSERT_TRUE(w->Compile()) << Dialogs.Shown.join('\n').toStdString();
  const QString text = CreateText("plain");
  EXPECT_TRUE(text.contains("ENGINE=InnoDB")) << text.toStdString();
  EXPECT_TRUE(text.contains("COMMENT='it''s #1'")) << text.toStdString();
}

// The engine and the comment of the edit page reach the server in one
// statement from the tool bar's Compile: a comment the server refuses (one
// longer than it keeps) leaves the engine as it was, and the window keeps
// both choices.
TEST_F(TableEditorTest, ARefusedCommentLeavesTheEngineAsItWas) {
  const QString before = CreateText("plain");
  TfmTableView *w = Open("plain");
  ASSERT_TRUE(w);
  w->show();
  Process();
  TfrmTableProp *props = w->TablePropFrame();
  props->cbTableType()->setCurrentIndex(props->cbTableType()->findText("InnoDB"));
  // The server keeps up to 2048 characters of a table comment, so 2049 is the shortest one it
  // refuses.
  w->mmComment()->setPlainText(QString(2049, QLatin1Char('x')));
  w->UpdateActions();
  QToolButton *compile = tessaly::test::ToolbarButton(w->bmBar1()->ToolBar(), w->aCompile());
  ASSERT_NE(compile, nullptr);
  ASSERT_TRUE(compile->isEnabled());
  Dialogs.Shown.clear();
  QTest::mouseClick(compile, Qt::LeftButton);
  Process();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.at(0).contains("too long")) << Dialogs.Shown.at(0).toStdString();
  EXPECT_EQ(CreateText("plain").toStdString(), before.toStdString());
  EXPECT_EQ(props->cbTableType()->currentText(), "InnoDB");
  EXPECT_EQ(w->mmComment()->toPlainText().size(), 2049);

  Ddl.clear();
  w->mmComment()->setPlainText("it's short");
  w->UpdateActions();
  QTest::mouseClick(compile, Qt::LeftButton);
  Process();
  // Still the one message of the refused attempt: the second click brought no new dialog. The
  // exact statement below shows engine and comment joined in one ALTER TABLE, so the server takes
  // both or neither.
  EXPECT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(LastDdl().toStdString(), "ALTER TABLE `plain` ENGINE=InnoDB COMMENT = 'it''s short';");
  const QString text = CreateText("plain");
  EXPECT_TRUE(text.contains("ENGINE=InnoDB")) << text.toStdString();
  EXPECT_TRUE(text.contains("COMMENT='it''s short'")) << text.toStdString();
}

TEST_F(TableEditorTest, MergeIsOfferedAndItsUnionResolves) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE p2 (a INT, b INT, c INT) ENGINE=MyISAM;"
                          "CREATE TABLE m (a INT, b INT, c INT) ENGINE=MERGE UNION=(plain, p2) "
                          "INSERT_METHOD=LAST;"),
            QString());
  Db->Tables()->RefreshNames();
  EXPECT_TRUE(IsTableEngineOffered(Db, TMyTableType::myttMerge));
  // The list mixes quoted and bare names and has a blank after a comma. A name with no table
  // behind it is passed over without an error, so three names give two tables.
  const QList<TMyTable *> parts = ResolveMergeUnionTables(Db, "`plain`,`p2`, missing");
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts.at(1)->Name(), "p2");
  TfmTableView *w = Open("m");
  ASSERT_TRUE(w);
  TfrmTableProp *props = w->TablePropFrame();
  // The dialog splits the union: its first table goes into the combo box and the remaining ones
  // are ticked in the list, which here leaves p2 as the only entry.
  EXPECT_EQ(props->cbMrgFirstTable()->currentText(), "plain");
  ASSERT_EQ(props->clbMrgSecondTables()->count(), 1);
  EXPECT_EQ(props->clbMrgSecondTables()->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(props->cbInsertMethod()->currentText(), "LAST");
}

// --- reorder ------------------------------------------------------------------

TEST_F(TableEditorTest, MovesAreOneStatementPerColumnOutOfPlace) {
  Db->Tables()->RefreshNames();
  TMyTable *t = Db->Tables()->FindByName("plain");
  // RefreshNames brings only the names; the script needs the columns with their types, which this
  // loads.
  t->Refresh();
  // Moving c to the front is enough, as a and b are then in order already. For b, c, a the second
  // script needs two steps: b first gives b, a, c, and c after b gives b, c, a, so a gets its
  // place without a statement of its own.
  EXPECT_EQ(TReorderFields(t, {"c", "a", "b"}).MoveScript().toStdString(),
            "ALTER TABLE `plain` MODIFY COLUMN `c` INTEGER(11) NULL DEFAULT NULL FIRST;");
  EXPECT_EQ(TReorderFields(t, {"b", "c", "a"}).MoveScript().toStdString(),
            "ALTER TABLE `plain` MODIFY COLUMN `b` INTEGER(11) NULL DEFAULT NULL FIRST;\r\n"
            "ALTER TABLE `plain` MODIFY COLUMN `c` INTEGER(11) NULL DEFAULT NULL AFTER `b`;");
  EXPECT_EQ(TReorderFields(t, {"a", "b", "c"}).MoveScript(), "");
  EXPECT_FALSE(TReorderFields(t, {"a", "b", "c"}).Reorder());
  // An order that leaves a column out is turned down just like an unchanged one, so a column
  // cannot get lost through an incomplete list.
  EXPECT_FALSE(TReorderFields(t, {"a", "b"}).Reorder());
}

TEST_F(TableEditorTest, MovingTheKeyKeepsItAndTheRows) {
  TMyTable *t = Db->Tables()->FindByName("orders");
  t->Refresh();
  const QString sum = Client("CHECKSUM TABLE orders");
  const QString rows = Client("SELECT id, customer_id, qty, note, code FROM orders ORDER BY id");
  const QStringList order = {"customer_id", "qty", "note", "code", "id"};
  const QString script = TReorderFields(t, order).MoveScript();
  // The key exists already; a MODIFY that named PRIMARY KEY again would be refused by the server
  // as a second primary key. The column keeps its key without being told so.
  EXPECT_FALSE(script.contains(" PRIMARY KEY")) << script.toStdString();
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(TReorderFields(t, order).Reorder()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Columns("orders"), order);
  EXPECT_TRUE(CreateText("orders").contains("PRIMARY KEY (`id`)"));
  EXPECT_EQ(Client("SELECT id, customer_id, qty, note, code FROM orders ORDER BY id"), rows);
  // the checksum follows the column order: back in the old order it is the old one
  t->Refresh();
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(TReorderFields(t, {"id", "customer_id", "qty", "note", "code"}).Reorder());
  EXPECT_EQ(Client("CHECKSUM TABLE orders"), sum);
}

TEST_F(TableEditorTest, TheRebuildOfAnOldServerKeepsTheTableWhole) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE tmp_plain (x INT); INSERT INTO plain VALUES (1, 2, 3), (4, "
                          "5, 6);"),
            QString());
  Db->Tables()->RefreshNames();
  TMyTable *t = Db->Tables()->FindByName("plain");
  t->Refresh();
  // The columns are named in the query, so the result does not depend on their order in the table:
  // 123,456 before and after, as long as each value stays with its column.
  const QString sum = Client("SELECT GROUP_CONCAT(a, b, c ORDER BY a) FROM plain");
  TReorderFields reorder(t, {"c", "b", "a"});
  // The sandbox server could move columns in place. These features make Reorder take the other
  // way, in which the table is copied in the new order and the copy put in its place. The table
  // tmp_plain was made beforehand so that the copy has to find another name.
  reorder.SetFeatures(std::make_shared<TMySQLSupportedFeatures>(32300));
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(reorder.Reorder()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(Dialogs.Shown.first().startsWith(
      "To reorder the table fields the following operations will be executed:"));
  EXPECT_EQ(Columns("plain"), QStringList({"c", "b", "a"}));
  EXPECT_EQ(Client("SELECT GROUP_CONCAT(a, b, c ORDER BY a) FROM plain"), sum);
  // the copy took the next free name and nothing is left behind
  EXPECT_EQ(Client("SHOW TABLES LIKE 'tmp\\_plain%'"), "tmp_plain");
  EXPECT_EQ(Client("SHOW TABLES LIKE 'bak\\_plain%'"), "");
}

TEST_F(TableEditorTest, AFailedRebuildLeavesTheSourceAsItWas) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE src (a INT, b VARCHAR(5)) ENGINE=MyISAM; INSERT INTO src "
                          "VALUES (1, 'x');"
                          "CREATE TRIGGER src_guard BEFORE INSERT ON src FOR EACH ROW SET @x = 1;"),
            QString());
  Db->Tables()->RefreshNames();
  TMyTable *t = Db->Tables()->FindByName("src");
  t->Refresh();
  // the copy's CREATE fails on a view that already has the copy's name
  ASSERT_EQ(Scratch->Exec("CREATE VIEW tmp_src AS SELECT 1 AS one"), QString());
  Db->Tables()->RefreshNames();
  TReorderFields reorder(t, {"b", "a"});
  reorder.SetFeatures(std::make_shared<TMySQLSupportedFeatures>(32300));
  Dialogs.Answers = {mrYes};
  EXPECT_FALSE(reorder.Reorder());
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.last().startsWith("Can't reorder the fields: "))
      << Dialogs.Shown.last().toStdString();
  EXPECT_EQ(Columns("src"), QStringList({"a", "b"}));
  EXPECT_EQ(Client("SELECT COUNT(*) FROM src"), "1");
  // SHOW TRIGGERS LIKE compares with the table's name, and the first field of the row is the
  // trigger's. It must still hang on src after the failed attempt.
  EXPECT_EQ(Client("SHOW TRIGGERS LIKE 'src'").section('\t', 0, 0), "src_guard");
}

// --- truncation ---------------------------------------------------------------

TEST_F(TableEditorTest, TruncateEmptiesTheTableAndSaysSo) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  // The first answer goes to the warning before the truncation, the second to the message about
  // its outcome.
  Dialogs.Answers = {mrYes, mrOk};
  w->aTruncateExecute();
  ASSERT_TRUE(w->TruncateThread());
  QElapsedTimer clock;
  clock.start();
  // The worker's end reaches the window through the event loop, so the test has to keep processing
  // events; merely sleeping would leave TruncateThread set. The time limit keeps a stuck worker
  // from hanging the test run.
  while (w->TruncateThread() && clock.elapsed() < 20000)
    Process();
  EXPECT_FALSE(w->TruncateThread());
  ASSERT_EQ(Dialogs.Shown.size(), 2);
  EXPECT_EQ(Dialogs.Shown.at(0), "All records from 'orders' table will be lost.\r\nDo you really "
                                 "want to truncate the table?\r\n");
  EXPECT_EQ(Dialogs.Shown.at(1), "Table 'orders' has been successfully truncated.");
  EXPECT_EQ(Client("SELECT COUNT(*) FROM orders"), "0");
}

TEST_F(TableEditorTest, ALockedTableIsEmptiedByDeleteAfterTheKill) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  // a second session holds the table's metadata lock in an open transaction
  QProcess holder;
  holder.start(QStringLiteral("mariadb"),
               {"--no-defaults", "-h", Sandbox.Host, "-P", QString::number(Sandbox.Port), "-u",
                Sandbox.User, "-p" + Sandbox.Password, "-N", "-B", Scratch->Name()});
  ASSERT_TRUE(holder.waitForStarted());
  // The open transaction keeps a shared metadata lock on orders after its SELECT. TRUNCATE needs
  // the exclusive lock and has to wait, whereas DELETE gets along with the shared one and can
  // empty the table at once.
  holder.write("BEGIN; SELECT * FROM orders; SELECT SLEEP(20);\n");
  ASSERT_TRUE(HolderHasTheLock());
  Dialogs.Answers = {mrYes, mrOk};
  QElapsedTimer clock;
  clock.start();
  w->aTruncateExecute();
  while (w->TruncateThread() && clock.elapsed() < 15000)
    Process();
  // Taken before the holder is killed, so the time shows that the truncation finished while the
  // lock was still held.
  const qint64 took = clock.elapsed();
  holder.kill();
  holder.waitForFinished();
  EXPECT_FALSE(w->TruncateThread());
  // The lower limit shows that the worker waited for the lock before it changed its way. The upper
  // limit lies below the 20 seconds of the holder's sleep, so the table was not emptied just
  // because the lock went away.
  EXPECT_GE(took, 1400);
  EXPECT_LT(took, 15000);
  ASSERT_EQ(Dialogs.Shown.size(), 2);
  EXPECT_EQ(Dialogs.Shown.at(1), "Table 'orders' has been successfully truncated.");
  EXPECT_EQ(Client("SELECT COUNT(*) FROM orders"), "0");
}

// A worker that does not answer within 500 ms of the kill of its statement
// (its answer held on the way) loses its session before the window gives
// up, so it cannot empty the table later.
TEST_F(TableEditorTest, AStuckTruncationLosesItsSessionAndLeavesTheRows) {
  TPausingRelay relay(Sandbox.Host, Sandbox.Port, "TRUNCATE");
  // Db is connected anew through the relay, so its sessions pass it, the worker's included. The
  // holder and Client use the sandbox's own address and are not held up.
  Db->Disconnect();
  Db->SetHost(QStringLiteral("127.0.0.1"));
  Db->SetPort(QString::number(relay.Port()));
  ASSERT_TRUE(Db->Connect());
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  QProcess holder;
  holder.start(QStringLiteral("mariadb"),
               {"--no-defaults", "-h", Sandbox.Host, "-P", QString::number(Sandbox.Port), "-u",
                Sandbox.User, "-p" + Sandbox.Password, "-N", "-B", Scratch->Name()});
  ASSERT_TRUE(holder.waitForStarted());
  holder.write("BEGIN; SELECT * FROM orders; SELECT SLEEP(20);\n");
  ASSERT_TRUE(HolderHasTheLock());
  Dialogs.Answers = {mrYes, mrOk};
  QStringList details;
  // Collects the details of each message and returns false, so the prepared answers are still
  // used. Entry 0 belongs to the question and entry 1 to the outcome, whose details name what the
  // statement was waiting for.
  Dialogs.Special = [&details](QDialog *dialog) {
    if (auto *form = qobject_cast<TMessageForm *>(dialog))
      details << form->Model().Details;
    return false;
  };
  w->aTruncateExecute();
  // A pointer of the test's own, because the window lets go of the worker when it gives up while
  // the thread itself is still waiting for its answer. It becomes null when the worker is deleted.
  QPointer<TTruncateThread> worker = w->TruncateThread();
  ASSERT_TRUE(worker);
  QElapsedTimer clock;
  clock.start();
  while (w->TruncateThread() && clock.elapsed() < 15000)
    Process();
  EXPECT_FALSE(w->TruncateThread());
  // Without this check the test could pass for a wrong reason, such as a truncation that failed
  // before its statement ever reached the relay.
  EXPECT_TRUE(relay.Holding());
  ASSERT_EQ(Dialogs.Shown.size(), 2);
  EXPECT_TRUE(Dialogs.Shown.at(1).startsWith("Can't truncate table orders"))
      << Dialogs.Shown.at(1).toStdString();
  EXPECT_EQ(details.value(1), "Waiting for table metadata lock");
  // the held answers arrive: the worker ends without deleting a row
  relay.Release();
  clock.restart();
  while (worker && clock.elapsed() < 15000)
    Process();
  EXPECT_FALSE(worker);
  EXPECT_EQ(Client("SELECT COUNT(*) FROM orders"), "2");
  holder.kill();
  holder.waitForFinished();
  // Counted again after the holder is gone: a TRUNCATE still waiting for the lock on the server
  // would run at this moment and empty the table.
  EXPECT_EQ(Client("SELECT COUNT(*) FROM orders"), "2");
}

TEST_F(TableEditorTest, ARefusedTruncateShowsTheServersText) {
  // InnoDB refuses to truncate a table that a foreign key refers to. The child table is empty, so
  // a DELETE would succeed; the two rows left at the end therefore also show that the worker does
  // not fall back to DELETE after this kind of error.
  ASSERT_EQ(Scratch->Exec("CREATE TABLE child (o INT, FOREIGN KEY (o) REFERENCES orders (id)) "
                          "ENGINE=InnoDB"),
            QString());
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  Dialogs.Answers = {mrYes, mrOk};
  w->aTruncateExecute();
  QElapsedTimer clock;
  clock.start();
  while (w->TruncateThread() && clock.elapsed() < 20000)
    Process();
  ASSERT_EQ(Dialogs.Shown.size(), 2);
  EXPECT_TRUE(Dialogs.Shown.at(1).startsWith("Can't truncate table orders"))
      << Dialogs.Shown.at(1).toStdString();
  EXPECT_EQ(Client("SELECT COUNT(*) FROM orders"), "2");
}

TEST_F(TableEditorTest, TruncateQuotesTheName) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `o``d #1` (a INT); INSERT INTO `o``d #1` VALUES (1);"),
            QString());
  Db->Tables()->RefreshNames();
  // The thread is used without a window and starts itself, so waiting for it is all that is left
  // to do. The name is passed unquoted, and the worker has to double the backquote in it.
  TTruncateThread thread("o`d #1", Db);
  thread.wait();
  EXPECT_EQ(thread.Error(), "");
  EXPECT_EQ(Client("SELECT COUNT(*) FROM `o``d #1`"), "0");
}

TEST_F(TableEditorTest, ThePropertiesDialogKeepsARefusedEngine) {
  const QString before = CreateText("orders");
  std::unique_ptr<TfmTableProp> dialog = PropertiesDialog("orders");
  EXPECT_EQ(dialog->windowTitle(), "Table 'orders' properties");
  TfrmTableProp *frame = dialog->frmTableProp();
  EXPECT_EQ(frame->cbTableType()->currentText(), "InnoDB");
  Shoot(dialog.get(), "TableProperties");
  // CSV takes neither keys nor nullable columns: the server refuses
  const int csv = frame->cbTableType()->findText("CSV");
  ASSERT_GE(csv, 0);
  frame->cbTableType()->setCurrentIndex(csv);
  dialog->show();
  // Queued, so that the refusal is handled from the event loop with the dialog on the screen, as
  // after a click on OK; Process then runs it. The call goes through QDialog, the base class.
  QMetaObject::invokeMethod(
      dialog.get(), [&] { static_cast<QDialog *>(dialog.get())->done(mrOk); },
      Qt::QueuedConnection);
  Process();
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_EQ(frame->cbTableType()->currentText(), "CSV");
  EXPECT_EQ(CreateText("orders"), before);
  // a change the server takes closes the dialog
  frame->cbTableType()->setCurrentIndex(frame->cbTableType()->findText("MyISAM"));
  // The same dialog is used again after the refusal, so the check also covers that its state still
  // allows a second, valid choice.
  static_cast<QDialog *>(dialog.get())->done(mrOk);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(CreateText("orders").contains("ENGINE=MyISAM"));
}

// Table options above what a spin box holds (MAX_ROWS up to 4294967295,
// AVG_ROW_LENGTH, an AUTO_INCREMENT beyond the signed 64-bit range) stay as
// they are when other properties change; they went to the server as
// 2147483647 and as a counter read as nothing.
TEST_F(TableEditorTest, ThePropertiesDialogKeepsLargeTableOptions) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE big (id BIGINT UNSIGNED AUTO_INCREMENT PRIMARY KEY) "
                          "ENGINE=MyISAM MAX_ROWS=4294967295 AVG_ROW_LENGTH=3000000000 "
                          "AUTO_INCREMENT=9223372036854775809"),
            QString());
  std::unique_ptr<TfmTableProp> dialog = PropertiesDialog("big");
  TfrmTableProp *frame = dialog->frmTableProp();
  // The counter is 2^63 + 1, one of the values a signed 64-bit number cannot hold, and it has to
  // appear with every digit.
  EXPECT_EQ(frame->seAutoIncrement()->text(), "9223372036854775809");
  // Only this property is changed. The three large values are then expected unchanged in the
  // definition, which they would not be if the statement sent the numbers a spin box had cut down.
  frame->chCheckSum()->setChecked(true);
  dialog->show();
  static_cast<QDialog *>(dialog.get())->done(mrOk);
  EXPECT_FALSE(dialog->isVisible()) << Dialogs.Shown.join('\n').toStdString();
  const QString text = CreateText("big");
  for (const char *option : {"CHECKSUM=1", "MAX_ROWS=4294967295", "AVG_ROW_LENGTH=3000000000",
                             "AUTO_INCREMENT=9223372036854775809"})
    EXPECT_TRUE(text.contains(QLatin1String(option))) << option << "\n" << text.toStdString();
}

// A counter typed into the dialog reaches the server up to 2^64-1; a larger
// number cannot be typed. One above 2^63-1 was sent as nothing and the
// dialog closed as if it had been set.
TEST_F(TableEditorTest, ThePropertiesDialogSetsAnUnsignedAutoIncrement) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE big (id BIGINT UNSIGNED AUTO_INCREMENT PRIMARY KEY) "
                          "ENGINE=MyISAM"),
            QString());
  std::unique_ptr<TfmTableProp> dialog = PropertiesDialog("big");
  QLineEdit *counter = dialog->frmTableProp()->seAutoIncrement();
  dialog->show();
  counter->clear();
  // This is 2^64, one more than the largest unsigned value. The first 19 digits are accepted and
  // the last one is refused, which leaves 1844674407370955161 in the box. The second number has as
  // many digits but lies below the limit, so it goes in whole.
  QTest::keyClicks(counter, "18446744073709551616");
  EXPECT_EQ(counter->text(), "1844674407370955161");
  counter->clear();
  QTest::keyClicks(counter, "18446744073709551000");
  EXPECT_EQ(counter->text(), "18446744073709551000");
  Shoot(dialog.get(), "TablePropertiesUnsignedCounter");
  static_cast<QDialog *>(dialog.get())->done(mrOk);
  EXPECT_FALSE(dialog->isVisible()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Client("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                   "DATABASE() AND TABLE_NAME = 'big'"),
            "18446744073709551000");
  EXPECT_TRUE(CreateText("big").contains("AUTO_INCREMENT=18446744073709551000"));
}

TEST_F(TableEditorTest, TheReorderDialogAppliesOnlyAChangedOrder) {
  Dialogs.Answers = {mrOk};
  // OK is answered without a row having been moved, so the function reports that nothing was
  // changed and the order a, b, c checked below is still the table's.
  EXPECT_FALSE(ShowReorderFieldsDialog("plain", Db));
  TfmMyReorder dialog;
  dialog.SetDatabase(Db);
  dialog.SetTableName("plain");
  dialog.LoadColumns();
  ASSERT_EQ(dialog.GridOrder(), QStringList({"a", "b", "c"}));
  // Row 2 is c; it is taken out and put in at 0, and a and b move down by one. The dialog alone
  // knows this order until OK is confirmed with Yes.
  dialog.MoveRow(2, 0);
  EXPECT_EQ(dialog.GridOrder(), QStringList({"c", "a", "b"}));
  Shoot(&dialog, "ReorderFields");
  Dialogs.Answers = {mrYes};
  static_cast<QDialog &>(dialog).done(mrOk);
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(Columns("plain"), QStringList({"c", "a", "b"}));
}

TEST_F(TableEditorTest, TheExplorerSelectionNeverMixesKindsOrTakesRoots) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  TTreeList *tree = w->tlExplorerTree();
  TTreeListNode *fields = w->FindExplorerRootNode(GetObjectTypeImageIndex(4));
  TTreeListNode *indices = w->FindExplorerRootNode(GetObjectTypeImageIndex(3));
  ASSERT_TRUE(fields && indices);
  tree->ClearSelectionOfNodes();
  EXPECT_TRUE(w->CanSelectExplorerNode(fields)); // nothing selected: anything goes
  // One selected column fixes the kind: from here on another column may join, while an index or a
  // root node may not.
  tree->SelectNode(fields->Items(0), true);
  EXPECT_TRUE(w->CanSelectExplorerNode(fields->Items(1)));
  EXPECT_FALSE(w->CanSelectExplorerNode(indices->Items(0)));
  EXPECT_FALSE(w->CanSelectExplorerNode(fields));
  // a mixed selection is cut back to the kind selected last
  tree->SelectNode(indices->Items(0), true);
  for (TTreeListNode *node : tree->SelectedNodes())
    EXPECT_EQ(TfmTableView::NodeKind(node), 3);
  // the commands follow the focused node
  tree->ClearSelectionOfNodes();
  tree->SetFocusedNode(fields->Items(2));
  w->UpdateExplorerActions();
  EXPECT_EQ(w->aEditItem()->text(), "&Edit Field 'qty'...");
  EXPECT_EQ(w->aDeleteItem()->text(), "&Drop Field 'qty'");
  EXPECT_TRUE(w->aDuplicateItem()->isVisible());
  tree->SetFocusedNode(indices->Items(0));
  w->UpdateExplorerActions();
  // Duplicating is offered for a column but not for an index, so the action has to vanish when the
  // focus moves, although the tree itself has not changed.
  EXPECT_FALSE(w->aDuplicateItem()->isVisible());
}

TEST_F(TableEditorTest, AReorderRequestReloadsTheWindow) {
  TfmTableView *w = Open("plain");
  ASSERT_TRUE(w);
  // The table is changed over the scratch connection, so the window cannot know of it. The message
  // then has to make it read the columns again, which puts c first.
  ASSERT_EQ(Scratch->Exec("ALTER TABLE plain MODIFY COLUMN c INT FIRST"), QString());
  SendWindowMessage(w, TfmBaseDBDepend::wmRefreshObject, RefreshAfterReorder);
  ASSERT_EQ(w->FieldsFm()->ItemCount(), 3);
  EXPECT_EQ(w->FieldsFm()->tlItems()->Items(0)->Text(), "c");
}

// Reorder Fields from the popup of the columns page, in an editor that sits
// in a window area as the program's windows do: the page shows the order
// the server now has.
TEST_F(TableEditorTest, ReorderFieldsFromThePopupShowsTheNewOrderInAnEditorOfAWindowArea) {
  auto area = std::make_unique<TMdiArea>();
  area->resize(1000, 800);
  area->show();
  // Replaces the hook set by Start: the window is still registered with the manager but is also
  // placed in the area. The hook refers to the local area, so windows must be opened while the
  // area exists.
  ShellHooks().AddWindow = [&area](QWidget *window) {
    WindowsManager()->AddWindow(window);
    area->AddChild(window);
  };
  TfmTableView *w = Open("plain");
  ASSERT_TRUE(w);
  // Declared after area, so it runs before area is destroyed, also when an ASSERT ends the test
  // early. The window is then freed by its own way and not as a child of the area. The QPointer
  // covers a window that is gone by then.
  auto closeFirst = qScopeGuard([w = QPointer<TfmTableView>(w)] {
    if (w)
      w->Free();
    Process();
  });
  // The window of a widget on its own is the widget itself. A difference proves that the editor
  // really sits inside the area, which is the case this test is about.
  ASSERT_NE(w->window(), w);
  w->cxPages()->SetActivePage(w->tsFields());
  Process();
  Dialogs.Special = [](QDialog *dialog) {
    auto *reorder = qobject_cast<TfmMyReorder *>(dialog);
    if (!reorder)
      return false;
    reorder->MoveRow(2, 0);
    // The dialog is finished from the event loop after the handler has returned, not while it is
    // still being opened.
    QMetaObject::invokeMethod(
        reorder, [reorder] { static_cast<QDialog *>(reorder)->done(mrOk); }, Qt::QueuedConnection);
    return true;
  };
  Dialogs.Answers = {mrYes}; // reorder the fields?
  TTreeList *grid = w->FieldsFm()->tlItems();
  ASSERT_EQ(grid->Count(), 3);
  // The middle of the second row, so the popup is asked for over an item and not over the empty
  // part of the list.
  const QPoint row = grid->visualRect(grid->Model()->IndexOf(grid->Items(1))).center();
  QString why;
  ASSERT_TRUE(tessaly::test::RunPopupCommand(grid->viewport(), row, {"Reorder Fields"}, &why))
      << why.toStdString();
  Process();
  ASSERT_EQ(Columns("plain"), QStringList({"c", "a", "b"}));
  QStringList shown;
  for (int i = 0; i < grid->Count(); ++i)
    shown << grid->Items(i)->Text();
  EXPECT_EQ(shown.join(','), "c,a,b");
}

TEST_F(TableEditorTest, ATableWithoutTransactionsIsEditedWithoutOne) {
  TMyClassFactory factory;
  factory.DataFrame.Register<TMyDataFrame>();
  // The factory is a local object handed to the program, so it is taken out again at the end of
  // the test, before it is destroyed.
  SetClassFactory(&factory);
  for (const bool transactional : {false, true}) {
    TfmTableView *w = Open(transactional ? "orders" : "plain");
    ASSERT_TRUE(w);
    w->CreateDataFrame();
    auto *frame = qobject_cast<TMyDataFrame *>(w->DataFm());
    ASSERT_TRUE(frame);
    // MyISAM has no transactions, so the data page of plain must not open one, while the InnoDB
    // table must keep them. Both go through the same factory and frame class, which leaves the
    // engine as the difference.
    EXPECT_EQ(frame->MyStaticOptions()->ForceDisableTransaction(), !transactional);
    w->Free();
  }
  Process();
  SetClassFactory(nullptr);
}

namespace {

// A server of the tests' own that stores table names in lower case.
tessaly::test::PrivateMariaDb &LowerCaseServer() {
  // A static local: the server starts at the first call and is shared by later ones, since
  // starting one for each test would be slow. The option can be set only when a server starts, so
  // the common sandbox cannot be used for it.
  static tessaly::test::PrivateMariaDb server({QStringLiteral("--lower-case-table-names=1")});
  return server;
}

class TableEditorLowerCaseTest : public TableWindowTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(LowerCaseServer().Running()) << LowerCaseServer().Error().toStdString();
    // The private server takes the sandbox's place before Start runs, as Start makes the scratch
    // database from Sandbox. The other way round the table would be made on the common server.
    Sandbox = LowerCaseServer().Server();
    Start("CREATE TABLE Orders (id INT)", "lower");
  }
};

} // namespace

TEST_F(TableEditorLowerCaseTest, AnyCaseFindsTheTableAndItsWindow) {
  ASSERT_TRUE(Db->LowerCaseTableNames());
  TfmTableView *w = Open("Orders");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->ObjectName(), "orders");
  // Compares the window itself, not just the name: a spelling in another case must lead to the
  // open editor and not to a second one.
  EXPECT_EQ(OpenTableEditor("ORDERS", Db), w);
  EXPECT_EQ(WindowsManager()->Count(), 1);
  // the name box takes the server's case
  TfrmTableProp *props = w->TablePropFrame();
  props->edTable()->clear();
  QTest::keyClicks(props->edTable(), "NewName");
  EXPECT_EQ(props->edTable()->text(), "newname");
}

TEST_F(TableEditorTest, TheObjectGroupListsTheCommandsOfTheListPage) {
  TfmTableView *w = Open("plain");
  ASSERT_TRUE(w);
  w->cxPages()->SetActivePage(w->tsFields());
  EXPECT_EQ(w->ngObject()->Caption(), GetObjectTypeNames(4));
  EXPECT_EQ(w->aNavBarAddItem()->text(), "Add new " + GetObjectTypeName(4).toLower());
  EXPECT_EQ(w->aNavBarDropItem()->text(), "Drop Selected Field(s)");
  // add, edit, drop and the field type optimizer
  ASSERT_EQ(w->ngObject()->LinkCount(), 4);
  // The links are checked by position, so the optimizer has to be the last of the four. On the DDL
  // page the group is built anew with that page's own two commands.
  EXPECT_EQ(w->ngObject()->Links(3)->Item()->Action(), w->aOptimizeFieldTypes());
  w->cxPages()->SetActivePage(w->tsDDL());
  EXPECT_EQ(w->ngObject()->Caption(), "DDL");
  // save to a file and open in an SQL editor
  EXPECT_EQ(w->ngObject()->LinkCount(), 2);
}

// The side bar's Object group shows the database box and the object list
// at their full heights: its height follows them.
TEST_F(TableEditorTest, TheObjectGroupShowsItsBoxesWhole) {
  TfmTableView *w = Open("orders");
  ASSERT_NE(w, nullptr);
  w->resize(900, 700);
  w->show();
  Process();
  QWidget *control = w->ngGeneralControl();
  int shown = 0;
  // Only direct children are visited, since a combo box or a list has inner widgets with heights
  // of their own. The count of 2 at the end makes sure that the loop has really met both boxes.
  for (QWidget *box : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    if (!box->isVisible())
      continue;
    ++shown;
    EXPECT_GE(box->height(), box->sizeHint().height()) << box->objectName().toStdString();
    EXPECT_TRUE(control->rect().contains(box->geometry())) << box->objectName().toStdString();
  }
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()));
}

// The explorer in the side bar takes the height the groups above it leave,
// on every page and after the window is made taller.
TEST_F(TableEditorTest, TheSideExplorerFillsTheRoomBelowTheGroups) {
  TfmTableView *w = Open("orders");
  ASSERT_NE(w, nullptr);
  w->resize(900, 700);
  w->show();
  Process();
  QWidget *bar = w->NavBar();
  QWidget *tree = w->tlExplorerTree();
  // The lower edge of the tree in the coordinates of the side bar. The tree may not reach beyond
  // the bar and may end at most 24 pixels above its bottom, which leaves room for margins but not
  // for an unused band.
  auto bottom = [&] { return tree->mapTo(bar, QPoint(0, tree->height())).y(); };
  for (TTabSheet *page : {w->tsFields(), w->tsData(), w->tsEdit()}) {
    SCOPED_TRACE(page->objectName().toStdString());
    w->cxPages()->SetActivePage(page);
    Process();
    EXPECT_LE(bottom(), bar->height());
    EXPECT_GE(bottom(), bar->height() - 24);
  }
  w->resize(900, 900);
  Process();
  EXPECT_LE(bottom(), bar->height());
  EXPECT_GE(bottom(), bar->height() - 24);
  Shoot(w, "TableEditorSideExplorer");
}

// Every attribute of a column survives its rename in the column dialog and
// a move: MariaDB's COMPRESSED too, which the server writes into the type
// as a versioned comment. A change to a type that cannot be compressed
// leaves it behind.
TEST_F(TableEditorTest, ARenameOrAMoveKeepsEveryAttributeOfTheColumn) {
  ASSERT_EQ(
      Scratch->Exec(
          "CREATE TABLE attrs (id INT UNSIGNED ZEROFILL NOT NULL AUTO_INCREMENT PRIMARY KEY, "
          "upd TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3), "
          "bin VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT 'x''y' "
          "COMMENT 'it''s \"q\"', l1 CHAR(3) CHARACTER SET latin1 NOT NULL DEFAULT '', "
          "en ENUM('a''b','c,d','') DEFAULT 'c,d', dc DECIMAL(10,3) NOT NULL DEFAULT 1.500, "
          "bt BIT(3) DEFAULT b'101', tc TEXT COMPRESSED, dbl DOUBLE(10,2) DEFAULT -0.5, "
          "vc VARCHAR(100) COMPRESSED CHARACTER SET latin1 NOT NULL DEFAULT 'z' COMMENT 'k', "
          "bl BLOB COMPRESSED, vb VARBINARY(50) COMPRESSED, "
          "dt6 DATETIME(6) DEFAULT CURRENT_TIMESTAMP(6), st SET('x','y') NOT NULL DEFAULT 'x,y', "
          "js LONGTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin CHECK (json_valid(js)), "
          "gs VARCHAR(30) AS (CONCAT(bin, '-')) PERSISTENT COMMENT 'gen', yr YEAR DEFAULT 2000, "
          "u BIGINT(20) UNSIGNED DEFAULT 18446744073709551615)"),
      QString());
  Db->Tables()->RefreshNames();
  const QStringList columns = Columns("attrs");
  QString expected = CreateText("attrs");
  // Makes sure that the table is what the test needs: tc, vc, bl and vb are compressed on this
  // server. If it had dropped the attribute silently, the later comparison would pass without
  // testing it.
  ASSERT_EQ(expected.count("COMPRESSED"), 4) << expected.toStdString();
  for (const QString &name : columns) {
    auto dialog = ColumnDialog("attrs", name, -2);
    dialog->frmEditColumn()->edField()->setText(name + "2");
    EXPECT_TRUE(dialog->ApplyOk()) << name.toStdString() << Dialogs.Shown.join('\n').toStdString();
    Dialogs.Shown.clear();
    // The expected text is changed along with each rename, in every place where the name stands in
    // backquotes. This covers the primary key, the CHECK on js and the expression of gs, which
    // uses bin, so a reference left on the old name makes the final comparison fail.
    expected.replace("`" + name + "`", "`" + name + "2`");
  }
  EXPECT_EQ(CreateText("attrs").toStdString(), expected.toStdString());

  // the compressed columns moved to the front keep it
  TMyTable *t = Db->Tables()->FindByName("attrs");
  t->Refresh();
  QStringList order = Columns("attrs");
  // Each pass moves one column to the front, before the one moved last, so the order ends up as
  // tc2, vc2, bl2, vb2 followed by the others.
  for (const char *c : {"vb2", "bl2", "vc2", "tc2"})
    order.move(order.indexOf(c), 0);
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(TReorderFields(t, order).Reorder()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Columns("attrs"), order);
  EXPECT_EQ(Client("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY COLUMN_NAME) FROM "
                   "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                   "TABLE_NAME = 'attrs' AND COLUMN_TYPE LIKE '%COMPRESSED%'"),
            "bl2,tc2,vb2,vc2");

  // a type that takes no compression
  auto dialog = ColumnDialog("attrs", "vb2", -2);
  // Compression is tied to text and binary types, so the attribute has to go with the change to
  // INTEGER. The size of 50 stays, which is why the result reads int(50).
  dialog->frmEditColumn()->cbType()->setCurrentText("INTEGER");
  dialog->frmEditColumn()->cbTypePropertiesOnCloseUp();
  Dialogs.Answers = {mrYes}; // the data may be cut
  EXPECT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(CreateText("attrs").contains("`vb2` int(50) DEFAULT NULL"))
      << CreateText("attrs").toStdString();
}

// The size boxes follow "Use size" however it is ticked: by a click, by the
// space key, or by the toggle action a screen reader offers.
TEST_F(TableEditorTest, UseSizeTickedByItsToggleActionOpensTheSizeBoxes) {
  auto dialog = ColumnDialog("orders", QString(), -2);
  TfrmEditColumn *frame = dialog->frmEditColumn();
  dialog->show();
  frame->edField()->setText("amount");
  QComboBox *type = frame->cbType();
  type->setCurrentIndex(type->findText("DECIMAL"));
  Q_EMIT type->activated(type->currentIndex());
  ASSERT_FALSE(frame->chUseSize()->isChecked());
  ASSERT_FALSE(frame->edSize()->isEnabled());
  QAccessibleInterface *box = QAccessible::queryAccessibleInterface(frame->chUseSize());
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->actionInterface(), nullptr);
  // The action switches the box itself without a clicked signal, so the size boxes open only if
  // the frame follows the state of the box and not the click.
  box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  ASSERT_TRUE(frame->chUseSize()->isChecked());
  EXPECT_TRUE(frame->edSize()->isEnabled());
  EXPECT_TRUE(frame->edScale()->isEnabled());
  frame->edSize()->setValue(30);
  frame->edScale()->setValue(10);
  ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(CreateText("orders").contains("`amount` decimal(30,10) DEFAULT NULL"))
      << CreateText("orders").toStdString();
  // and back: untoggled, the sizes are not used again
  box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  // The second toggle has to close the boxes again, so the frame has to follow both directions.
  EXPECT_FALSE(frame->edSize()->isEnabled());
  EXPECT_FALSE(frame->edScale()->isEnabled());
}

// Autoincrement ticked by the toggle action a screen reader offers ticks
// Primary key and Not null as a click does, and takes back what it ticked;
// the column reaches the server as a key.
TEST_F(TableEditorTest, AutoincrementTickedByItsToggleActionMakesTheKey) {
  auto dialog = ColumnDialog("plain", QString(), -2);
  TfrmEditColumn *frame = dialog->frmEditColumn();
  dialog->show();
  frame->edField()->setText("id");
  QAccessibleInterface *box = QAccessible::queryAccessibleInterface(frame->chAutoInc());
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->actionInterface(), nullptr);
  const auto toggle = [box] {
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  };
  toggle();
  ASSERT_TRUE(frame->chAutoInc()->isChecked());
  EXPECT_TRUE(frame->chPrimKey()->isChecked());
  EXPECT_TRUE(frame->chNotNull()->isChecked());
  // Takes back Primary key and Not null, which the first toggle had set along with Autoincrement;
  // both were unticked before. The third toggle sets them once more, so that OK sends a counter
  // the server accepts.
  toggle();
  EXPECT_FALSE(frame->chPrimKey()->isChecked());
  EXPECT_FALSE(frame->chNotNull()->isChecked());
  toggle();
  ASSERT_TRUE(dialog->ApplyOk()) << Dialogs.Shown.join('\n').toStdString();
  const QString created = CreateText("plain");
  EXPECT_TRUE(created.contains("`id` int(11) NOT NULL AUTO_INCREMENT")) << created.toStdString();
  EXPECT_TRUE(created.contains("PRIMARY KEY (`id`)")) << created.toStdString();
}
