// The progress page driven by worker messages: the bar, the status line,
// the log with its error lines, the caption percentage and the log file.

#include "sqlwindows/ProgressFm.h"

#include "editor/SQLUniMemo.h"
#include "platform/ui/SkinController.h"

#include "tests/support/ColourContrast.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WindowShots.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QString StartLine = QStringLiteral(" ================= START OF LOG ================= ");
const QString EndLine = QStringLiteral(" ================= END OF LOG ================= ");

// A titled dialog around a progress frame. The title has to exist before a run starts with the
// caption option on, because the percentage is appended to it. The layout makes the frame a child
// of the window, so the raw pointer is valid only as long as this object and is not deleted by
// hand.
struct Hosted {
  QDialog window;
  TProgressFrame *frame;
  Hosted() {
    window.setWindowTitle(QStringLiteral("Copy Database"));
    auto *layout = new QVBoxLayout(&window);
    frame = CreateFrame<TProgressFrame>(&window);
    layout->addWidget(frame);
    window.resize(420, 280);
  }
};

// Reads the bytes as 16-bit units in the machine's own order, so file contents can be compared as
// text. The length is halved because it counts units: 18 bytes make 9 characters.
QString Utf16(const QByteArray &bytes) {
  return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                            bytes.size() / 2);
}

} // namespace

// In message 2 the value -1 means one step further, while zero and above are positions. So 40
// followed by -1 gives 41, but 40 followed by 0 takes the bar back to 0.
TEST(ProgressFrame, ProgressValuesAdvanceOrSetTheBar) {
  struct Case {
    QList<qint64> values;
    double progress;
  } cases[] = {{{-1}, 1}, {{-1, -1, -1}, 3}, {{40, -1}, 41}, {{40, 0}, 0}, {{75}, 75}};
  for (const Case &c : cases) {
    Hosted h;
    // Message 1 starts the run and carries the total. With 100 as the total the percentage equals
    // the position, which lets one expected number serve both checks below.
    h.frame->HandleMessage(1, 100, QString());
    for (qint64 v : c.values)
      h.frame->HandleMessage(2, v, QString());
    EXPECT_EQ(h.frame->Progress(), c.progress);
    EXPECT_EQ(h.frame->Percent(), int(c.progress));
  }
}

// The first status text of a run appears at once and later ones are held back by a timer, so the
// test has to wait for the second text instead of reading it straight away.
TEST(ProgressFrame, StatusShowsTheFirstLineAndTheLogTheWholeText) {
  Hosted h;
  h.frame->HandleMessage(1, 10, QString());
  h.frame->HandleMessage(3, 0, QStringLiteral("Copying table t1\nwith 10 rows"));
  EXPECT_EQ(h.frame->Status(), QStringLiteral("Copying table t1"));
  // A later text waits for the status timer.
  h.frame->HandleMessage(13, 0, QStringLiteral("Copying table t2"));
  EXPECT_EQ(h.frame->Status(), QStringLiteral("Copying table t1"));
  EXPECT_TRUE(h.frame->tiWriteProgMsgStatus()->isActive());
  EXPECT_TRUE(QTest::qWaitFor(
      [&h] { return h.frame->Status() == QStringLiteral("Copying table t2"); }, 5000));
  // Message 3 writes to both the status line and the log, with all of its lines. Message 13
  // reaches the status line only, so "Copying table t2" is absent here.
  EXPECT_EQ(h.frame->LogText(), StartLine + QStringLiteral("\nCopying table t1\nwith 10 rows"));
}

// How a run ends decides the closing status: message 6 interrupts, 7 completes and 9 fails. The
// error count comes from the messages 12 received before that.
TEST(ProgressFrame, InterruptAndCompletionTexts) {
  {
    Hosted h;
    h.frame->HandleMessage(1, 10, QString());
    h.frame->HandleMessage(12, 0, QStringLiteral("first"));
    h.frame->HandleMessage(12, 0, QString());
    h.frame->HandleMessage(6, 0, QStringLiteral("stopped at t3"));
    // The empty message 12 is counted although it leaves no log line, and the text of message 6 is
    // logged as an error without being counted. That makes 2, not 1 or 3.
    EXPECT_EQ(h.frame->Status(), QStringLiteral("Interrupted. 2 error(s) occured during process!"));
    EXPECT_TRUE(h.frame->Stopped());
    EXPECT_FALSE(h.frame->tiWriteMessages()->isActive());
    EXPECT_EQ(h.frame->LogText(),
              StartLine + QStringLiteral("\nError: first\nError: stopped at t3"));
    EXPECT_EQ(h.frame->ErrorLines(), (QList<int>{1, 2}));
    // Stopped: status texts are ignored.
    h.frame->HandleMessage(3, 0, QStringLiteral("late"));
    EXPECT_EQ(h.frame->Status(), QStringLiteral("Interrupted. 2 error(s) occured during process!"));
  }
  {
    Hosted h;
    h.frame->HandleMessage(1, 10, QString());
    h.frame->HandleMessage(6, 0, QString());
    // With no errors counted and no text in message 6, the stop is put down to the user.
    EXPECT_EQ(h.frame->Status(), QStringLiteral("Interrupted by user!"));
  }
  struct Case {
    int errors;
    QString status;
  } cases[] = {{0, QStringLiteral("Process completed successfully!")},
               {3, QStringLiteral("Completed with 3 error(s)")}};
  for (const Case &c : cases) {
    Hosted h;
    h.frame->HandleMessage(1, 10, QString());
    // Errors without text raise the count but write nothing, which is why the same log is expected
    // for 0 and for 3 errors.
    for (int i = 0; i < c.errors; ++i)
      h.frame->HandleMessage(12, 0, QString());
    h.frame->HandleMessage(7, 0, QStringLiteral("done"));
    EXPECT_EQ(h.frame->Status(), c.status);
    // Completion fills the bar to the total, although no message 2 was sent.
    EXPECT_EQ(h.frame->Progress(), 10);
    EXPECT_EQ(h.frame->LogText(), StartLine + QStringLiteral("\ndone\n") + EndLine);
  }
  Hosted failed;
  failed.frame->HandleMessage(1, 10, QString());
  failed.frame->HandleMessage(9, 0, QString());
  EXPECT_EQ(failed.frame->Status(), QStringLiteral("Error occured during process!"));
  // A failed run still closes its log with the end line, unlike the interrupted one above.
  EXPECT_TRUE(failed.frame->LogText().endsWith(EndLine));
}

// Lines of messages 14 and 15 are cached before they reach the memo. An error has to push them out
// first, or it would stand above lines that were sent before it.
TEST(ProgressFrame, ErrorLineComesAfterTheCachedLinesAndTheFlushTimerRunsOn) {
  Hosted h;
  h.frame->HandleMessage(1, 10, QString());
  h.frame->HandleMessage(14, 0, QStringLiteral("one"));
  h.frame->HandleMessage(15, 0, QStringLiteral("two"));
  h.frame->HandleMessage(12, 0, QStringLiteral("bad\nsecond line"));
  EXPECT_TRUE(h.frame->tiWriteMessages()->isActive());
  // Read from the memo itself, to see that the cached lines have really arrived there.
  EXPECT_EQ(h.frame->smmLog()->Text(),
            StartLine + QStringLiteral("\none\ntwo\nError: bad\nsecond line"));
  EXPECT_EQ(h.frame->ErrorLines(), (QList<int>{3, 4}));
  h.frame->HandleMessage(14, 0, QStringLiteral("three"));
  // The flush timer shows the cached line.
  EXPECT_TRUE(QTest::qWaitFor(
      [&h] { return h.frame->smmLog()->Text().endsWith(QStringLiteral("\nthree")); }, 5000));
  // From here on an error is logged without the "Error: " prefix.
  h.frame->SetNoErrorCaption(true);
  h.frame->HandleMessage(12, 0, QStringLiteral("plain"));
  EXPECT_TRUE(h.frame->LogText().endsWith(QStringLiteral("\nplain")));
}

// An error line is red, in a shade that reads on the log in either skin.
TEST(ProgressFrame, TheErrorLineReadsInEitherSkin) {
  for (const char *skin : {"Dark", "Light"}) {
    SCOPED_TRACE(skin);
    // The skin belongs to a shared controller, not to the window. It is chosen before the frame is
    // built and set to Light after the loop for the tests that follow.
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    Hosted h;
    h.frame->HandleMessage(1, 10, QString());
    h.frame->HandleMessage(12, 0, QStringLiteral("Table 'audit' doesn't exist"));
    h.frame->LogText();
    h.window.show();
    QCoreApplication::processEvents();
    TSQLUniMemo *log = h.frame->smmLog();
    ASSERT_EQ(h.frame->ErrorLines(), (QList<int>{1}));
    const long start = log->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1);
    const int top = int(log->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, start));
    // The text, short of the caret after its end.
    const long end = log->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 1);
    const int right = int(log->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, end));
    // From the left edge to 3 pixels before the end of the text: with the end at x = 200 the strip
    // covers 0 to 196, and the caret's ink cannot count as text.
    const QRect line(0, top, right - 3, log->textHeight(1));
    const QImage picture = log->viewport()->grab().toImage();
    EXPECT_GE(tessaly::test::InkContrast(picture, line), 4.5);
    Shoot(&h.window, QStringLiteral("progress-error"));
  }
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
}

TEST(ProgressFrame, PercentageInTheOwnersCaptionAndBack) {
  Hosted h;
  // Switched on before message 1, which is the point where the title is first extended.
  h.frame->SetShowInFormCaption(true);
  h.frame->HandleMessage(1, 200, QString());
  EXPECT_EQ(h.window.windowTitle(), QStringLiteral("Copy Database - 0%"));
  h.frame->HandleMessage(2, 100, QString());
  // 100 of 200 is 50. The starting text has no blank before the percent sign and this one has;
  // both are compared literally.
  EXPECT_EQ(h.window.windowTitle(), QStringLiteral("Copy Database - 50 %"));
  h.frame->HandleMessage(7, 0, QString());
  EXPECT_EQ(h.window.windowTitle(), QStringLiteral("Copy Database"));
  // The remembered title is dropped once it has been put back.
  EXPECT_TRUE(h.frame->FormCaption().isEmpty());
  // Without a caption to extend the option turns itself off.
  Hosted untitled;
  untitled.window.setWindowTitle(QString());
  untitled.frame->SetShowInFormCaption(true);
  untitled.frame->HandleMessage(1, 10, QString());
  EXPECT_FALSE(untitled.frame->ShowInFormCaption());
}

TEST(ProgressFrame, LogFileIsAppendedInUtf16WithCrLf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("progress.log"));
  {
    // The inner scope closes the file, so its text is on disk before the frame appends to it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the text holds zero bytes; without it the array would end after
    // the "E".
    f.write(QByteArray("E\0a\0r\0l\0i\0e\0r\0\r\0\n\0", 18));
  }
  Hosted h;
  // Set before message 1, so that the start line reaches the file as well.
  h.frame->SetLogFileName(path);
  h.frame->HandleMessage(1, 3, QString());
  h.frame->HandleMessage(3, 0, QStringLiteral("Table «t1»"));
  h.frame->HandleMessage(12, 0, QStringLiteral("failed"));
  h.frame->HandleMessage(7, 0, QString());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
  // The earlier line survives, line ends become CR LF, and the empty text of message 7 adds no
  // line between the error and the end line.
  EXPECT_EQ(Utf16(bytes), QStringLiteral("Earlier\r\n") + StartLine +
                              QStringLiteral("\r\nTable «t1»\r\nError: failed\r\n") + EndLine +
                              QStringLiteral("\r\n"));
}

// A message sent from another thread blocks its sender until the GUI thread has handled it. The
// position can therefore be read reliably once the worker has finished.
TEST(ProgressFrame, WorkerMessagesWaitUntilTheFrameHandledThem) {
  Hosted h;
  std::atomic<int> sent{0};
  std::atomic<bool> done{false};
  double seenAfterSecond = -1;
  TProgressFrame *frame = h.frame;
  std::thread worker([&] {
    SendProgressMessage(frame, 1, 4);
    sent = 1;
    SendProgressMessage(frame, 2, 3);
    sent = 2;
    done = true;
  });
  // The GUI thread must keep processing events here. Joining the worker first would leave both
  // threads waiting for each other.
  while (!done)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  seenAfterSecond = frame->Progress();
  EXPECT_EQ(sent.load(), 2);
  EXPECT_EQ(seenAfterSecond, 3);
  EXPECT_FALSE(frame->Stopped());
  // From the GUI thread a message is handled at once.
  SendProgressMessage(frame, 7, 0, QString());
  EXPECT_TRUE(frame->Stopped());
}

TEST(ProgressFrame, Looks) {
  Hosted h;
  h.frame->HandleMessage(1, 10, QString());
  h.frame->HandleMessage(3, 0, QStringLiteral("Copying table customers"));
  h.frame->HandleMessage(2, 6, QString());
  h.frame->HandleMessage(14, 0, QStringLiteral("Table orders copied: 1200 rows"));
  h.frame->HandleMessage(12, 0, QStringLiteral("Table 'audit' doesn't exist"));
  h.frame->LogText();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&h.window, QStringLiteral("ProgressFrame")));
  EXPECT_EQ(ClippedTexts(&h.window), QStringList());
  // Neither the log line of message 14 nor the error replaces the status text set by message 3.
  EXPECT_EQ(h.frame->laStatus()->text(), QStringLiteral("Copying table customers"));
}
