// The data page of the editor window, on a test editor of a sandbox table:
// the rows show once per visit, a run that ended on another page is not
// repeated, a data command asked while the rows load runs when they arrive,
// a window whose frame still handles an open closes once that ends, and the
// page's commit and rollback reach the server as another session sees it.

#include "objecteditors/DBDependObjF.h"

#include "appcore/BaseServer.h"
#include "appcore/MyClassFactory.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataview/MyDataFm.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/ui/PageControl.h"
#include "shell/WindowMessages.h"

#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/NavBar.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QToolBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "shell/WaitingFm.h"

namespace {

// A frame whose open handling a test can hold.
class THeldDataFrame : public TMyDataFrame {
public:
  using TMyDataFrame::TMyDataFrame;
  void HoldAfterOpen(bool hold) { FIsAfterOpen = hold; }
};

class TTableEditor : public TfmDBDependObj {
public:
  int ObjectType() const override { return 1; }
  bool HasDataPage() const override { return true; }
  void ShowSQLHelp() override {}
  TMetaObject *FindObjectByName(const QString &name) override {
    return Database() ? Database()->Tables()->FindByName(name) : nullptr;
  }
  TMetaObject *CreateNewObject() override { return nullptr; }
  void OnDataExecuted(bool cancelled, const QString &error) override {
    ++Runs;
    TfmDBDependObj::OnDataExecuted(cancelled, error);
  }
  int Runs = 0;
};

class DataPageTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Factory.DataFrame.Register<THeldDataFrame>();
    SetClassFactory(&Factory);
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE orders (id INT PRIMARY KEY, qty INT);"
                            "INSERT INTO orders VALUES (1, 2), (2, 3)"),
              QString());
    Db = Connected("shop", Scratch->Name());
    SavedWizards = DataFrameWizards();
  }
  void TearDown() override {
    if (Window)
      Window->Free();
    Process();
    DataFrameWizards() = SavedWizards;
    SetClassFactory(nullptr);
    DBDependTest::TearDown();
    Scratch.reset();
  }
  TTableEditor *Open(bool async) {
    Db->setProperty("AsyncQueryExecution", async);
    Window = CreateForm<TTableEditor>();
    EXPECT_TRUE(Window->EditObject("orders", Db)) << Dialogs.Shown.join('\n').toStdString();
    return Window;
  }
  bool RowsShown() {
    return WaitUntil(
        [this] { return Window->DataFm() && Window->DataFm()->Active() && !Window->IsDataBusy(); });
  }
  QString Client(const QString &sql) { return MariaDbClient(Sandbox, Scratch->Name(), sql); }
  // The captions the Object group lists.
  QStringList Links() const {
    QStringList captions;
    for (int i = 0; i < Window->ngObject()->LinkCount(); ++i)
      captions << Window->ngObject()->Links(i)->Item()->Caption();
    return captions;
  }
  // Changes a row through the grid's data set, as typing in the grid does.
  void SetQty(int id, int qty) {
    TDataSet *q = qobject_cast<TMyDataFrame *>(Window->DataFm())->qData();
    ASSERT_TRUE(q->Locate("id", id, 0));
    q->Edit();
    q->FieldByName("qty")->SetAsInteger(qty);
    q->Post();
  }
  // The window shown on its data page, with 77 typed into the first row's
  // qty as a user does (a key on the cell opens its editor, Return ends it):
  // the row stays in edit. Answers the grid's data set.
  TDataSet *TypeQty77InTheFirstRow(TTableEditor *w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->cxPages()->SetActivePage(w->tsData());
    EXPECT_TRUE(RowsShown());
    TDataGridTableView *v = w->DataFm() ? w->DataFm()->RootView() : nullptr;
    if (!v) {
      ADD_FAILURE() << "no grid";
      return nullptr;
    }
    v->setFocus();
    v->setCurrentIndex(v->model()->index(0, v->ItemOfField("qty")));
    QTest::keyClicks(v, "7");
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() != v; }));
    QTest::keyClicks(QApplication::focusWidget(), "7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Process();
    TDataSet *q = qobject_cast<TMyDataFrame *>(w->DataFm())->qData();
    EXPECT_EQ(q->State(), dsEdit);
    return q;
  }
  int ShownQty(int id) {
    TDataSet *q = qobject_cast<TMyDataFrame *>(Window->DataFm())->qData();
    EXPECT_TRUE(q->Locate("id", id, 0));
    return q->FieldByName("qty")->AsInteger();
  }

  TMyClassFactory Factory;
  TDataFrameWizards SavedWizards;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QPointer<TTableEditor> Window;
};

} // namespace

TEST_F(DataPageTest, TheRowsShowOncePerVisitAndLeavingFreesTheFrame) {
  TTableEditor *w = Open(false);
  EXPECT_TRUE(w->tsData()->TabVisible());
  w->cxPages()->SetActivePage(w->tsData());
  ASSERT_TRUE(RowsShown());
  EXPECT_EQ(w->DataFm()->RecordCount(), 2);
  EXPECT_EQ(w->DataFm()->TableName(), "orders");
  w->cxPages()->SetActivePage(w->tsDDL());
  EXPECT_EQ(w->DataFm(), nullptr);
  w->cxPages()->SetActivePage(w->tsData());
  ASSERT_TRUE(RowsShown());
  EXPECT_EQ(w->DataFm()->RecordCount(), 2);
}

TEST_F(DataPageTest, ARunThatEndedOnAnotherPageIsNotRepeated) {
  TTableEditor *w = Open(true);
  w->cxPages()->SetActivePage(w->tsData());
  ASSERT_TRUE(w->IsDataBusy());
  // Leaving while the rows come keeps the frame.
  w->cxPages()->SetActivePage(w->tsEdit());
  ASSERT_TRUE(WaitUntil([w] { return w->Runs == 1 && !w->IsDataBusy(); }));
  ASSERT_TRUE(w->DataFm());
  w->cxPages()->SetActivePage(w->tsData());
  Process();
  EXPECT_EQ(w->Runs, 1);
  EXPECT_TRUE(w->DataFm()->Active());
}

TEST_F(DataPageTest, ADataCommandAskedWhileLoadingRunsWhenTheRowsArrive) {
  QStringList commands;
  TTableEditor *w = nullptr;
  // The exports of the page's rows: the grid's (a small result) or the
  // table's.
  const auto reached = [&](const char *kind, const QString &table) {
    EXPECT_TRUE(w->DataFm()->Active());
    commands << QLatin1String(kind) + table;
  };
  TDataFrameWizards &wizards = DataFrameWizards();
  wizards.ShowExportSQLScriptWizard = [&](TManagerDatabase *, const QString &table, const QString &,
                                          int) { reached("sql ", table); };
  wizards.ShowGridExportSQLScriptWizard = [&](TManagerDatabase *, const QString &table,
                                              const QString &,
                                              TDataGridTableView *) { reached("sql ", table); };
  wizards.ShowDataExportWizard = [&](TManagerDatabase *, const QString &table, const QString &,
                                     const QString &) { reached("data ", table); };
  wizards.ShowGridExportWizard = [&](TManagerDatabase *, const QString &table, const QString &,
                                     const QString &,
                                     TDataGridTableView *) { reached("data ", table); };
  w = Open(true);
  // The explorer's message shows the data page and asks for the export.
  SendWindowMessage(w, wmRunEditorDataCommand, 1);
  EXPECT_TRUE(w->IsDataPageActive());
  EXPECT_TRUE(commands.isEmpty());
  ASSERT_TRUE(RowsShown());
  EXPECT_EQ(commands, QStringList({"sql orders"}));
  // Asked again with the rows there, it runs at once.
  w->ManipulateData(0);
  EXPECT_EQ(commands, QStringList({"sql orders", "data orders"}));
}

TEST_F(DataPageTest, AWindowWhoseFrameHandlesAnOpenClosesWhenThatEnds) {
  TTableEditor *w = Open(false);
  w->cxPages()->SetActivePage(w->tsData());
  ASSERT_TRUE(RowsShown());
  auto *frame = static_cast<THeldDataFrame *>(w->DataFm());
  frame->HoldAfterOpen(true);
  w->close();
  Process();
  ASSERT_TRUE(Window);
  EXPECT_EQ(w->DataFm(), frame);
  frame->HoldAfterOpen(false);
  EXPECT_TRUE(WaitUntil([this] { return Window.isNull() || !Window->isVisible(); }, 5000));
}

TEST_F(DataPageTest, ADatabaseWithoutObjectsOfTheKindKeepsThePreviousOne) {
  TTableEditor *w = Open(false);
  tessaly::test::ScratchDatabase empty(Sandbox);
  TMyDatabase *other = Connected("empty", empty.Name());
  Dialogs.Shown.clear();
  Dialogs.Answers = {mrOk};
  EXPECT_THROW(w->SetManagerDatabase(other), EAbort);
  EXPECT_EQ(w->ManagerDatabase(), Db);
  EXPECT_EQ(Dialogs.Shown,
            QStringList({QString("The database '%1' has no %2. Previous database will be applied!")
                             .arg(empty.Name(), GetObjectTypeNames(1).toLower())}));
}

TEST_F(DataPageTest, CommitAndRollbackReachTheServerAsAnotherSessionSeesIt) {
  Db->setProperty("UseTransactions", true);
  TTableEditor *w = Open(false);
  w->cxPages()->SetActivePage(w->tsData());
  ASSERT_TRUE(RowsShown());
  ASSERT_TRUE(w->DataFm()->InTransaction());
  EXPECT_EQ(w->ngObject()->Caption(), "&Data Manipulation");
  EXPECT_EQ(Links().mid(0, 3),
            QStringList({"Commit Transaction", "Rollback Transaction", "Export Data..."}));
  w->UpdateActions();
  EXPECT_TRUE(w->aCommitData()->isVisible() && w->aCommitData()->isEnabled());
  EXPECT_TRUE(w->aRollbackData()->isEnabled());
  // The toolbar carries them and the data commands.
  ASSERT_TRUE(w->bm()->ItemByName("bbCommitData"));
  EXPECT_TRUE(w->bm()->ItemByName("bbCommitData")->Visible());
  EXPECT_TRUE(w->bm()->ItemByName("bbExportData")->Visible());

  SetQty(1, 20);
  EXPECT_EQ(Client("SELECT qty FROM orders WHERE id = 1"), "2");
  // The question is asked; its ticked box switches only the commit
  // question off.
  QStringList asked;
  SetDialogRunHook([&asked](QDialog *dialog) {
    auto *form = qobject_cast<TMessageForm *>(dialog);
    asked << form->Model().Message;
    form->CheckBox()->setChecked(true);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
  });
  w->aCommitData()->trigger();
  Dialogs.Install();
  EXPECT_EQ(asked, QStringList({"Commit transaction?"}));
  EXPECT_EQ(Client("SELECT qty FROM orders WHERE id = 1"), "20");
  EXPECT_FALSE(Settings().Confirmations()->TranConfirmations() & AppOptionTypes::etcTranCommit);
  EXPECT_TRUE(Settings().Confirmations()->TranConfirmations() & AppOptionTypes::etcTranRollback);
  ASSERT_TRUE(RowsShown());

  // No to the rollback question keeps the change pending; Yes drops it and
  // the page reads the rows again.
  SetQty(1, 30);
  Dialogs.Shown.clear();
  Dialogs.Answers = {mrNo};
  w->aRollbackData()->trigger();
  EXPECT_EQ(Dialogs.Shown, QStringList({"Rollback transaction?"}));
  EXPECT_TRUE(w->DataFm()->HasUncommitedChanges());
  Dialogs.Answers = {mrYes};
  w->aRollbackData()->trigger();
  ASSERT_TRUE(RowsShown());
  EXPECT_EQ(ShownQty(1), 20);
  EXPECT_EQ(Client("SELECT qty FROM orders WHERE id = 1"), "20");
  // Without the question the commit goes at once.
  SetQty(2, 7);
  Dialogs.Shown.clear();
  w->aCommitData()->trigger();
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
  EXPECT_EQ(Client("SELECT qty FROM orders WHERE id = 2"), "7");

  w->resize(760, 460);
  w->show();
  Process();
  Shoot(w, "editor-data-page");
}

// Closing the window with grid edits not yet committed asks first, the
// window still on screen, with Commit, Rollback and Cancel; Cancel keeps the
// window and the pending change.
TEST_F(DataPageTest, ClosingWithUncommittedEditsAsksBeforeTheWindowGoes) {
  Db->setProperty("UseTransactions", true);
  struct Case {
    int id, qty;
    int answer; // 101 Commit, 102 Rollback
    const char *stored;
  } cases[] = {{1, 50, 101, "50"}, {2, 70, 102, "3"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    TTableEditor *w = Open(false);
    w->show();
    w->cxPages()->SetActivePage(w->tsData());
    ASSERT_TRUE(RowsShown());
    SetQty(c.id, c.qty);
    QStringList buttons;
    bool shownWhileAsked = false;
    Dialogs.Special = [&](QDialog *dialog) {
      if (auto *form = qobject_cast<TMessageForm *>(dialog))
        for (const TMessageFormButton &b : form->Model().Buttons)
          buttons << b.Caption;
      shownWhileAsked = w->isVisible();
      return false;
    };
    Dialogs.Shown.clear();
    Dialogs.Answers = {103}; // Cancel
    EXPECT_FALSE(w->close());
    EXPECT_EQ(Dialogs.Shown, QStringList({"There is an uncommitted transaction. Do you want to "
                                          "commit or roll it back?"}));
    EXPECT_EQ(buttons, QStringList({"Commit", "Rollback", "Cancel"}));
    EXPECT_TRUE(shownWhileAsked);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->DataFm()->HasUncommitedChanges());
    EXPECT_NE(Client(QString("SELECT qty FROM orders WHERE id = %1").arg(c.id)),
              QString::number(c.qty));
    Dialogs.Answers = {c.answer};
    EXPECT_TRUE(w->close());
    Process();
    EXPECT_EQ(Dialogs.Shown.size(), 2);
    EXPECT_EQ(Client(QString("SELECT qty FROM orders WHERE id = %1").arg(c.id)), c.stored);
    Dialogs.Special = nullptr;
    if (Window)
      Window->Free();
    Process();
  }
}

// A value typed into the grid keeps its row in edit; closing the window asks
// to post it or to discard it, and Cancel keeps the window and the edit.
TEST_F(DataPageTest, ClosingWithARowInEditAsksToPostOrDiscardIt) {
  struct Case {
    int answer;
    bool closes;
    const char *stored;
  } cases[] = {{mrCancel, false, "2"}, {mrYes, true, "77"}, {mrNo, true, "2"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(Scratch->Exec("UPDATE orders SET qty = 2 WHERE id = 1"), QString());
    TTableEditor *w = Open(false);
    TDataSet *q = TypeQty77InTheFirstRow(w);
    ASSERT_TRUE(q && q->State() == dsEdit);
    Dialogs.Shown.clear();
    Dialogs.Answers = {c.answer};
    EXPECT_EQ(w->close(), c.closes);
    Process();
    EXPECT_EQ(Dialogs.Shown, QStringList({"The current record is changed.\r\nDo you want to post "
                                          "changes in the record? Click 'No' to discard the "
                                          "changes."}));
    EXPECT_EQ(Client("SELECT qty FROM orders WHERE id = 1"), c.stored);
    if (!c.closes) {
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(q->State(), dsEdit);
      EXPECT_EQ(q->FieldByName("qty")->AsInteger(), 77);
      q->Cancel();
    }
    if (Window)
      Window->Free();
    Process();
  }
}

TEST_F(DataPageTest, TheObjectGroupListsWhatThePageCanRun) {
  // Without transactions the data page lists its data commands; without
  // their wizards they are disabled, with a hint that names the wizard.
  DataFrameWizards() = TDataFrameWizards();
  TTableEditor *w = Open(false);
  w->cxPages()->SetActivePage(w->tsData());
  ASSERT_TRUE(RowsShown());
  const QStringList all = {"Export Data...",        "Export as SQL Script...",
                           "Export as PHP Page...", "Import Data...",
                           "Load Data...",          "Save Data to File on Server..."};
  EXPECT_EQ(Links(), all);
  EXPECT_TRUE(w->ngObject()->Visible());
  w->UpdateActions();
  EXPECT_TRUE(w->aExportData()->isVisible());
  EXPECT_FALSE(w->aExportData()->isEnabled());
  EXPECT_TRUE(w->aExportData()->statusTip().contains("the Export Data wizard"))
      << w->aExportData()->statusTip().toStdString();
  EXPECT_TRUE(w->aLoadData()->statusTip().contains("the Load Data window"))
      << w->aLoadData()->statusTip().toStdString();
  w->cxPages()->SetActivePage(w->tsDDL());
  EXPECT_EQ(w->ngObject()->Caption(), "DDL");
  EXPECT_EQ(Links(), QStringList({"Save DDL to File...", "Open DDL in SQL Editor"}));
  Window->Free();
  Process();

  // With the wizards bound the commands are enabled.
  DataFrameWizards().ShowDataExportWizard = [](TManagerDatabase *, const QString &, const QString &,
                                               const QString &) {};
  DataFrameWizards().ShowDataImportWizard = [](TManagerDatabase *, const QString &, const QString &,
                                               bool) {};
  w = Open(false);
  w->cxPages()->SetActivePage(w->tsData());
  ASSERT_TRUE(RowsShown());
  EXPECT_EQ(Links(), all);
  w->UpdateActions();
  EXPECT_TRUE(w->aExportData()->isEnabled());
  EXPECT_TRUE(w->aImportData()->isEnabled());
  EXPECT_FALSE(w->aLoadData()->isEnabled());
}

TEST_F(DataPageTest, ACommitThatCannotPostKeepsTheEditAndThePendingChanges) {
  Db->setProperty("UseTransactions", true);
  Settings().Confirmations()->SetTranConfirmations({});
  TTableEditor *w = Open(false);
  w->cxPages()->SetActivePage(w->tsData());
  ASSERT_TRUE(RowsShown());
  SetQty(1, 40);
  // An edit the server refuses (a duplicate key) is still open.
  TDataSet *q = qobject_cast<TMyDataFrame *>(w->DataFm())->qData();
  ASSERT_TRUE(q->Locate("id", 2, 0));
  q->Edit();
  q->FieldByName("id")->SetAsInteger(1);
  Dialogs.Shown.clear();
  w->aCommitData()->trigger();
  EXPECT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(q->State(), dsEdit);
  EXPECT_EQ(q->FieldByName("id")->AsInteger(), 1);
  EXPECT_TRUE(w->DataFm()->HasUncommitedChanges());
  EXPECT_EQ(Client("SELECT qty FROM orders WHERE id = 1"), "2");
}

// Without asynchronous execution the page's rows are still read off this
// thread: while a lock of another session holds the read, the window serves
// its timers and its waiting panel's Cancel stops the read on the server.
TEST_F(DataPageTest, WithoutAsynchronousExecutionTheRowsAreWaitedForOffThisThread) {
  tessaly::test::TTableWriteLock lock(Sandbox, Scratch->Name(), QStringLiteral("orders"));
  ASSERT_TRUE(lock.Held()) << lock.Said().toStdString();

  TTableEditor *w = Open(false);
  const QString waiting = QStringLiteral(
      "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND INFO LIKE "
      "'%orders%' AND INFO NOT LIKE '%PROCESSLIST%' AND STATE LIKE '%lock%'");
  bool busy = false, offered = false, served = false;
  QString session;
  QTimer poll;
  poll.setInterval(100);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    served = true;
    if (!w->DataFm() || (session = Client(waiting)).isEmpty())
      return;
    poll.stop();
    busy = w->IsDataBusy();
    TWaitingFrame *panel = w->DataFm()->frmWaiting();
    offered = panel->Started() && panel->Stoppable() && panel->buCancel()->isEnabled();
    panel->buCancel()->click();
  });
  poll.start();
  Dialogs.Shown.clear();
  w->cxPages()->SetActivePage(w->tsData());
  poll.stop();
  ASSERT_FALSE(session.isEmpty());
  EXPECT_TRUE(served);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(offered);
  EXPECT_FALSE(w->IsDataBusy());
  EXPECT_TRUE(w->DataFm()->Canceled());
  // Stopped by the user: no error box, and nothing left waiting on the server.
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << "[" << Dialogs.Shown.join("]\n[").toStdString() << "]";
  EXPECT_EQ(Client(waiting), QString());
  // Once the lock is gone the page reads its rows.
  lock.Release();
  ASSERT_TRUE(WaitUntil([this] { return Client("SELECT COUNT(*) FROM orders") == "2"; }));
  w->cxPages()->SetActivePage(w->tsDDL());
  w->cxPages()->SetActivePage(w->tsData());
  ASSERT_TRUE(RowsShown());
  EXPECT_EQ(w->DataFm()->RecordCount(), 2);
}

// The data page reads the rows over a session of its own. A server that took
// the database's connection and then keeps silent is waited for off the
// window's thread, under the waiting panel with Cancel: the window runs its
// events, the error shows at the connect timeout as before, Cancel ends the
// wait at once without a box, and either way no rows show.
TEST_F(DataPageTest, TheRowsSessionIsWaitedForOffTheWindowsThread) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    TMyDatabase *quiet = Register(QStringLiteral("quiet %1").arg(cancel), Scratch->Name());
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    quiet->SetConnectTimeout(cancel ? 20 : 1);
    quiet->setProperty("AsyncQueryExecution", true);
    ASSERT_TRUE(quiet->Connect());
    if (Window)
      Window->Free();
    Process();
    Window = CreateForm<TTableEditor>();
    ASSERT_TRUE(Window->EditObject("orders", quiet)) << Dialogs.Shown.join('\n').toStdString();
    Window->show();
    Process();
    relay.SetRelayed(0);
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(Window, [&] { return cancel && relay.Silent() > 0; });
    Window->cxPages()->SetActivePage(Window->tsData());
    Process();
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(relay.Silent(), 0);
    watch.ExpectTheWait(cancel,
                        QStringLiteral("Connecting to %1 on %2")
                            .arg(Scratch->Name(), GetDatabaseHostDisplayName(quiet)),
                        QStringLiteral("handshake"));
    EXPECT_FALSE(Window->DataFm() && Window->DataFm()->Active());
    if (cancel) {
      relay.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
}

// A date or a time typed into the Form View page is taken by the window's
// and the data bar's commands while its editor still has the focus, as a
// grid cell's value is: closing asks to post it, a commit, a refresh, the
// next record and the Grid View page post it, Cancel drops it with the
// record's edit.
TEST_F(DataPageTest, ADateOrTimeStillInAFormViewEditorIsTakenByTheCommands) {
  ASSERT_EQ(Scratch->Exec("ALTER TABLE orders ADD d DATE, ADD t TIME"), QString());
  enum Command { Close, Commit, Refresh, Next, GridPage, Cancel, CloseRefused };
  struct Case {
    Command command;
    const char *field, *typed, *stored;
  } cases[] = {
      {Close, "d", "2021-03-04", "2021-03-04"},
      {Close, "t", "30:20:10", "30:20:10"},
      {Commit, "d", "2022-05-06", "2022-05-06"},
      {Commit, "t", "-01:02:03", "-01:02:03"},
      {Refresh, "d", "2023-07-08", "2023-07-08"},
      {Next, "t", "12:34:56", "12:34:56"},
      {GridPage, "d", "2024-09-10", "2024-09-10"},
      {Cancel, "d", "2025-11-12", "NULL"},
      // No date: said, and the window stays.
      {CloseRefused, "d", "2021-13-45", "NULL"},
  };
  Settings().Confirmations()->SetTranConfirmations({});
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + c.field);
    ASSERT_EQ(Scratch->Exec("UPDATE orders SET d = NULL, t = NULL"), QString());
    Db->setProperty("UseTransactions", c.command == Commit);
    TTableEditor *w = Open(false);
    w->show();
    QApplication::setActiveWindow(w);
    w->cxPages()->SetActivePage(w->tsData());
    ASSERT_TRUE(RowsShown());
    TBaseDataFrame *f = w->DataFm();
    // The Form View tab, as a user clicks it.
    QTabBar *tabs = f->Pages()->TabBar();
    const auto tab = [tabs](const char *caption) {
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).remove(u'&') == QLatin1String(caption))
          return tabs->tabRect(i).center();
      ADD_FAILURE() << caption;
      return QPoint();
    };
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tab("Form View"));
    ASSERT_NE(f->FormPanel(), nullptr);
    if (c.command == Cancel) {
      // The record is in edit by a number typed first.
      auto *qty = f->FormPanel()->findChild<TDataGridSpinEdit *>("ed_qty");
      ASSERT_NE(qty, nullptr);
      qty->TextEdit()->setFocus();
      qty->TextEdit()->selectAll();
      QTest::keyClicks(qty->TextEdit(), "9");
    }
    auto *editor = f->FormPanel()->findChild<QLineEdit *>(QString("ed_") + c.field);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return editor->hasFocus(); }));
    QTest::keyClicks(editor, c.typed);
    ASSERT_TRUE(editor->hasFocus());
    auto *nav = f->DataBar()->findChild<TDataGridNavigator *>("Navigator");
    ASSERT_NE(nav, nullptr);
    const auto click = [&](int button) {
      ASSERT_TRUE(nav->Button(button)->isVisible()) << button;
      QTest::mouseClick(nav->Button(button), Qt::LeftButton);
      Process();
    };
    Dialogs.Shown.clear();
    Dialogs.Answers = {mrYes};
    switch (c.command) {
    case Close:
      EXPECT_TRUE(w->close());
      EXPECT_EQ(Dialogs.Shown,
                QStringList({"The current record is changed.\r\nDo you want to post changes in "
                             "the record? Click 'No' to discard the changes."}));
      break;
    case Commit:
      w->UpdateActions();
      w->aCommitData()->trigger();
      break;
    case Refresh:
      click(nbRefresh);
      break;
    case Next:
      click(nbNext);
      break;
    case GridPage:
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tab("Grid View"));
      EXPECT_EQ(f->Pages()->ActivePageIndex(), 0);
      click(nbPost);
      break;
    case CloseRefused:
      EXPECT_FALSE(w->close());
      ASSERT_EQ(Dialogs.Shown.size(), 1);
      EXPECT_TRUE(Dialogs.Shown[0].startsWith("Invalid Date")) << Dialogs.Shown[0].toStdString();
      EXPECT_TRUE(w->isVisible());
      break;
    case Cancel:
      click(nbCancel);
      EXPECT_FALSE(editor->text().contains("2025")) << editor->text().toStdString();
      EXPECT_EQ(Client("SELECT qty FROM orders WHERE id = 1"), "2");
      break;
    }
    Process();
    if (c.command != Close && c.command != CloseRefused) {
      EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    }
    EXPECT_EQ(Client(QString("SELECT IFNULL(%1, 'NULL') FROM orders WHERE id = 1").arg(c.field)),
              c.stored);
    if (Window) {
      Window->SetCloseWithoutQuestions(true);
      Window->Free();
    }
    Process();
  }
}

// A row in edit when the window's Refresh reads the rows anew, or when the
// user goes to another page, is asked about first: Cancel keeps the row as
// typed and the page, No drops it, Yes posts it (and the transaction's end
// asks to commit it). The row in edit was dropped without a word.
TEST_F(DataPageTest, RefreshOrLeavingThePageWithARowInEditAsksToPostOrDiscardIt) {
  Db->setProperty("UseTransactions", true);
  struct Command {
    const char *name;
    std::function<void(TTableEditor *)> run;
  } commands[] = {
      {"Refresh",
       [](TTableEditor *w) {
         // As the window's idle update enables it for the user.
         ASSERT_TRUE(WaitUntil([w] { return w->aRefreshObject()->isEnabled(); }));
         w->aRefreshObject()->trigger();
       }},
      {"another page", [](TTableEditor *w) { w->cxPages()->SetActivePage(w->tsDDL()); }},
  };
  struct Case {
    int answer;
    bool kept;
    const char *stored;
  } cases[] = {{mrCancel, true, "2"}, {mrNo, false, "2"}, {mrYes, false, "77"}};
  for (const Command &command : commands)
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(command.name) + " " + std::to_string(c.answer));
      ASSERT_EQ(Scratch->Exec("UPDATE orders SET qty = 2 WHERE id = 1"), QString());
      TTableEditor *w = Open(false);
      TDataSet *q = TypeQty77InTheFirstRow(w);
      ASSERT_TRUE(q && q->State() == dsEdit);
      Dialogs.Shown.clear();
      Dialogs.Answers = {c.answer, 101}; // then Commit, when asked
      command.run(w);
      Process();
      ASSERT_FALSE(Dialogs.Shown.isEmpty());
      EXPECT_EQ(Dialogs.Shown[0], "The current record is changed.\r\nDo you want to post changes "
                                  "in the record? Click 'No' to discard the changes.");
      EXPECT_EQ(Dialogs.Shown.size(), c.answer == mrYes ? 2 : 1)
          << Dialogs.Shown.join('\n').toStdString();
      EXPECT_EQ(Client("SELECT qty FROM orders WHERE id = 1"), c.stored);
      if (c.kept) {
        EXPECT_TRUE(w->IsDataPageActive());
        EXPECT_EQ(q->State(), dsEdit);
        EXPECT_EQ(q->FieldByName("qty")->AsInteger(), 77);
        q->Cancel();
      }
      if (Window)
        Window->Free();
      Process();
    }
}
