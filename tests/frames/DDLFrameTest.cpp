// The DDL page: the waiting display fed by the workers' messages, the
// definition of a live table, its error mark and what a failed read shows.

#include "frames/DDLFrame.h"

#include "appcore/GlobalDm.h"
#include "editor/SQLUniMemo.h"
#include "editor/SQLUniSynLexer.h"
#include "frames/EditFm.h"
#include "shell/WaitingFm.h"
#include "shell/WindowMessages.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QVBoxLayout>

namespace {

// The server kind of the tests, whose reads can be made to fail.
class TFailingServer : public TDBDependTestServer {
public:
  // With Fail set, the read throws before the real one is tried, so no lines are filled in. With
  // Fail empty it is the ordinary read.
  void RefreshDDL(TStrings *ALines, const TExplorerObject *EO, bool ARefresh) override {
    if (!Fail.isEmpty())
      throw Exception(Fail);
    TDBDependTestServer::RefreshDDL(ALines, EO, ARefresh);
  }
  QString Fail;
};

class DDLFrameTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal failure in the base's SetUp returns from that function alone. Without this check the
    // lines below would go on without a sandbox.
    if (HasFatalFailure())
      return;
    // The server kind the frame asks is the one made last.
    Kind = std::make_unique<TFailingServer>();
    Kind->InitMainRepository(&Repository());
    // The program's data module: its lexer colours the view.
    Dm = std::make_unique<TdmGlobal>();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE orders (id INT NOT NULL, note VARCHAR(20), "
                            "PRIMARY KEY (id))"),
              "");
    Db = Connected(QStringLiteral("ddl"), Scratch->Name());
    Panel.resize(600, 400);
    new QVBoxLayout(&Panel);
  }
  void TearDown() override {
    // The frame goes before the data module, whose lexer colours its text. If no frame was made
    // the pointer is null and the delete does nothing.
    delete Frame.data();
    Dm.reset();
    // Kind is null when SetUp stopped early.
    if (Kind)
      Kind->InitMainRepository(nullptr);
    DBDependTest::TearDown();
    // The scratch database is let go after the base has cleaned up, so it outlasts the base's
    // TearDown.
    Scratch.reset();
  }
  std::unique_ptr<TExplorerObject> Table(const QString &name) {
    return TExplorerObject::MakeWithInit(Db, 2, name);
  }

  std::unique_ptr<TFailingServer> Kind;
  std::unique_ptr<TdmGlobal> Dm;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QWidget Panel;
  QPointer<TBaseDDLFrame> Frame;
};

TEST_F(DDLFrameTest, TheLiveTableShowsTheServersCreateTable) {
  const auto orders = Table(QStringLiteral("orders"));
  TBaseDDLFrame *frame = ShowExplorerObjectDDL(Frame, &Panel, true, true, orders.get());
  ASSERT_EQ(frame, Frame.data());
  EXPECT_EQ(frame->parentWidget(), &Panel);
  const QString text = frame->Text();
  // The backquotes and the lower-case type are the server's wording. SetUp wrote neither, so the
  // text cannot be an echo of the statement.
  EXPECT_TRUE(text.contains(QStringLiteral("CREATE TABLE `orders`"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("`note` varchar(20)"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("PRIMARY KEY (`id`)"))) << text.toStdString();
  EXPECT_EQ(frame->Database(), Db);
  EXPECT_EQ(frame->Memo()->CaretPos(), 0);
  EXPECT_TRUE(frame->EditFrame()->ReadOnly());
  // A second show reuses the frame.
  EXPECT_EQ(ShowExplorerObjectDDL(Frame, &Panel, true, false, orders.get()), frame);
}

TEST_F(DDLFrameTest, TheWholeTextIsColouredAtOnceAlsoBelowTheVisibleLines) {
  QStringList columns;
  // The server puts a column on each line of the definition, so 80 columns run far past a panel
  // 200 pixels high.
  for (int i = 0; i < 80; ++i)
    columns << QStringLiteral("c%1 INT").arg(i);
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE wide (%1, PRIMARY KEY (c0))")
                              .arg(columns.join(QStringLiteral(", ")))),
            "");
  Panel.resize(600, 200);
  Panel.show();
  const auto wide = Table(QStringLiteral("wide"));
  TBaseDDLFrame *frame = ShowExplorerObjectDDL(Frame, &Panel, true, true, wide.get());
  TSQLUniMemo *memo = frame->Memo();
  ASSERT_TRUE(memo->isVisible());
  const QString text = frame->Text();
  // Scintilla counts positions in bytes while the text is indexed in characters, so the position
  // is converted first.
  auto styleAt = [memo](qsizetype pos) {
    return int(memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                   static_cast<unsigned long>(memo->PosToByte(int(pos)))));
  };
  const int plain = memo->SyntLexer()->DefaultStyle();
  // before any event has run: the first keyword and the last one, far
  // below the lines the view shows
  const qsizetype first = text.indexOf(QStringLiteral("CREATE"));
  const qsizetype last = text.lastIndexOf(QStringLiteral("PRIMARY KEY"));
  ASSERT_GE(first, 0);
  ASSERT_GT(last, first);
  ASSERT_GT(memo->LineCount(), 60);
  EXPECT_NE(styleAt(first), plain);
  // Both words are keywords. The same style at both ends shows that colouring did not stop at the
  // visible part.
  EXPECT_EQ(styleAt(last), styleAt(first));
  Shoot(&Panel, QStringLiteral("ddl-frame-coloured-in-full"));
}

TEST_F(DDLFrameTest, ACompileErrorIsMarkedBelowTheHeaderLines) {
  auto orders = Table(QStringLiteral("orders"));
  orders->SetErroneous(ekBad);
  orders->SetPrecompilerError({QStringLiteral("syntax"), 5, 1});
  TBaseDDLFrame *frame = ShowExplorerObjectDDL(Frame, &Panel, true, true, orders.get());
  ASSERT_GE(frame->Lines().size(), 3);
  // Line 3, column 5 of the text (zero-based 2 and 4).
  EXPECT_EQ(frame->Memo()->ErrorLine(), 2);
  EXPECT_EQ(frame->Memo()->CaretY(), 2);
  EXPECT_EQ(frame->Memo()->CaretX(), 4);
  // A good object clears the mark.
  orders->SetErroneous(ekGood);
  // Passing false asks for no fresh read, and the error mark has to go all the same.
  frame->RefreshDDL(orders.get(), false);
  EXPECT_EQ(frame->Memo()->ErrorLine(), -1);
}

TEST_F(DDLFrameTest, AFailedReadShowsWhyWithoutColouring) {
  const auto orders = Table(QStringLiteral("orders"));
  TBaseDDLFrame *frame = ShowExplorerObjectDDL(Frame, &Panel, true, true, orders.get());
  ASSERT_NE(frame->Memo()->SyntObj(), nullptr);
  Kind->Fail = QStringLiteral("Lost connection to server");
  ShowExplorerObjectDDL(Frame, &Panel, true, true, orders.get());
  // Never the stale definition.
  EXPECT_EQ(frame->Text(), QStringLiteral("Can't refresh table 'orders'.\r\nLost connection to "
                                          "server"));
  // The text is now a message and not SQL, so the view is left without a syntax object.
  EXPECT_EQ(frame->Memo()->SyntObj(), nullptr);
  // The next good read is coloured again.
  Kind->Fail.clear();
  ShowExplorerObjectDDL(Frame, &Panel, true, true, orders.get());
  EXPECT_TRUE(frame->Text().contains(QStringLiteral("CREATE TABLE")));
  EXPECT_NE(frame->Memo()->SyntObj(), nullptr);
  // No object: nothing changes.
  frame->RefreshDDL(nullptr, true);
  EXPECT_TRUE(frame->Text().contains(QStringLiteral("CREATE TABLE")));
}

TEST_F(DDLFrameTest, WorkerMessagesDriveTheWaitingDisplay) {
  TBaseDDLFrame *frame = CreateDDLFrame(Frame, &Panel);
  Panel.show();
  // Posting puts the message on the path a worker's would take, and sending the frame's posted
  // events at once lets the next line check the result.
  auto post = [frame](int code, const QVariant &text) {
    PostWindowMessage(frame, wmDDLFrameProgress, code, 0, text);
    QCoreApplication::sendPostedEvents(frame);
  };
  // Code 3 starts the display. Just the text before the line break becomes the message.
  post(3, QStringLiteral("Reading table orders\r\nsecond line"));
  EXPECT_TRUE(frame->Waiting());
  EXPECT_EQ(frame->Message(), QStringLiteral("Reading table orders"));
  post(7, QVariant()); // no text: nothing
  EXPECT_TRUE(frame->Waiting());
  EXPECT_EQ(frame->Message(), QStringLiteral("Reading table orders"));
  // Code 7 with a text ends the display and leaves the first line as the message; without a text,
  // as above, it changes nothing.
  post(7, QStringLiteral("Done\r\nmore"));
  EXPECT_FALSE(frame->Waiting());
  EXPECT_EQ(frame->Message(), QStringLiteral("Done"));
  post(3, QStringLiteral("Again"));
  // Code 8 ends the display although it carries no text.
  post(8, QVariant());
  EXPECT_FALSE(frame->Waiting());
  // Cancel on a stoppable display reaches the owner's handler.
  int cancels = 0;
  frame->OnCancel() = [&](QObject *) { ++cancels; };
  frame->SetStoppable(true);
  EXPECT_TRUE(frame->Stoppable());
  frame->Start(QStringLiteral("Reading"));
  // Calls the button's handler directly, so the test does not depend on where the button lies or
  // whether it has the focus.
  frame->EditFrame()->frmWaiting()->buCancelClick();
  EXPECT_EQ(cancels, 1);
  Shoot(&Panel, QStringLiteral("ddl-frame-waiting"));
}

} // namespace
