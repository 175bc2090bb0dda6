// The data page of the editor window, on a test editor of a sandbox table:
// the rows show once per visit, a run that ended on another page is not
// repeated, a data command asked while the rows load runs when they arrive,
// and a window whose frame still handles an open closes once that ends.

#include "objecteditors/DBDependObjF.h"

#include "appcore/MyClassFactory.h"
#include "dataview/MyDataFm.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/ui/PageControl.h"
#include "shell/WindowMessages.h"

#include "tests/frames/DBDependTestSupport.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

bool WaitFor(const std::function<bool()> &condition, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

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
  }
  void TearDown() override {
    if (Window)
      Window->Free();
    Process();
    TfmDBDependObj::DataCommand() = {};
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
    return WaitFor(
        [this] { return Window->DataFm() && Window->DataFm()->Active() && !Window->IsDataBusy(); });
  }

  TMyClassFactory Factory;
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
  ASSERT_TRUE(WaitFor([w] { return w->Runs == 1 && !w->IsDataBusy(); }));
  ASSERT_TRUE(w->DataFm());
  w->cxPages()->SetActivePage(w->tsData());
  Process();
  EXPECT_EQ(w->Runs, 1);
  EXPECT_TRUE(w->DataFm()->Active());
}

TEST_F(DataPageTest, ADataCommandAskedWhileLoadingRunsWhenTheRowsArrive) {
  QList<int> commands;
  TfmDBDependObj::DataCommand() = [&](TfmDBDependObj *, TBaseDataFrame *frame, int type) {
    EXPECT_TRUE(frame->Active());
    commands << type;
  };
  TTableEditor *w = Open(true);
  // The explorer's message shows the data page and asks for the export.
  SendWindowMessage(w, wmRunEditorDataCommand, 1);
  EXPECT_TRUE(w->IsDataPageActive());
  EXPECT_TRUE(commands.isEmpty());
  ASSERT_TRUE(RowsShown());
  EXPECT_EQ(commands, QList<int>({1}));
  // Asked again with the rows there, it runs at once.
  w->ManipulateData(0);
  EXPECT_EQ(commands, QList<int>({1, 0}));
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
  EXPECT_TRUE(WaitFor([this] { return Window.isNull() || !Window->isVisible(); }, 5000));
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
