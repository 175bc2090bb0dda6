#include "foundation/core/SafeThread.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TWorker : public TSafeThread {
public:
  std::function<void()> Body;

protected:
  void Execute() override {
    if (Body)
      Body();
  }
};

struct HookRecorder {
  QStringList messages;
  QStringList captions;
  bool onMainThread = true;
  HookRecorder() {
    SetThreadErrorHook([this](const QString &m, const QString &c) {
      messages << m;
      captions << c;
      if (QThread::currentThread() != QCoreApplication::instance()->thread())
        onMainThread = false;
    });
  }
  ~HookRecorder() { SetThreadErrorHook(nullptr); }
};

} // namespace

TEST(SafeThread, ErrorOfTerminationHandlerIsShownOnMainThread) {
  HookRecorder rec;
  auto t = std::make_unique<TWorker>();
  bool handlerOnMain = false;
  t->OnTerminate = [&](TSafeThread *) {
    handlerOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    throw EConvertError(QStringLiteral("bad value in handler"));
  };
  t->Start();
  t->WaitFor();
  EXPECT_TRUE(t->isFinished());
  EXPECT_TRUE(handlerOnMain);
  ASSERT_EQ(rec.messages.size(), 1);
  EXPECT_EQ(rec.messages[0], QStringLiteral("bad value in handler"));
  EXPECT_EQ(rec.captions[0], QStringLiteral("Application Error"));
  EXPECT_TRUE(rec.onMainThread);
  t.reset();
  EXPECT_EQ(rec.messages.size(), 1);
}

TEST(SafeThread, QuietThreadShowsNothing) {
  HookRecorder rec;
  {
    TWorker plain;
    int sum = 0;
    plain.Body = [&] {
      for (int i = 1; i <= 100; ++i)
        sum += i;
    };
    bool terminated = false;
    plain.OnTerminate = [&](TSafeThread *) { terminated = true; };
    plain.Start();
    plain.WaitFor();
    EXPECT_EQ(sum, 5050);
    EXPECT_TRUE(terminated);
    TWorker bare;
    bare.Start();
    bare.WaitFor();
  }
  EXPECT_TRUE(rec.messages.isEmpty());
}

TEST(SafeThread, ErrorEndingExecuteIsKeptForOwnerAndNeverLost) {
  HookRecorder rec;
  {
    TWorker t;
    t.Body = [] { throw EInOutError(QStringLiteral("disk full")); };
    t.Start();
    t.WaitFor();
    EXPECT_EQ(t.FatalExceptionMessage(), QStringLiteral("disk full"));
  }
  EXPECT_TRUE(rec.messages.isEmpty()); // the owner took it
  {
    TWorker t;
    t.Body = [] { throw EInOutError(QStringLiteral("nobody asked")); };
    t.Start();
    t.WaitFor();
  }
  ASSERT_EQ(rec.messages.size(), 1);
  EXPECT_EQ(rec.messages[0], QStringLiteral("nobody asked"));
}

TEST(SafeThread, TerminateIsSeenByExecuteAndDestructionWaits) {
  auto t = std::make_unique<TWorker>();
  std::atomic<int> loops{0};
  TWorker *raw = t.get();
  t->Body = [&] {
    while (!raw->Terminated()) {
      ++loops;
      QThread::msleep(1);
    }
  };
  t->Start();
  while (loops.load() < 3)
    QThread::msleep(1);
  t.reset(); // terminates and waits
  EXPECT_GE(loops.load(), 3);
}

TEST(SafeThread, SynchronizeRunsOnMainThreadAndPassesErrorsBack) {
  TWorker t;
  bool ranOnMain = false;
  QString caught;
  t.Body = [&] {
    TSafeThread::Synchronize(
        [&] { ranOnMain = QThread::currentThread() == QCoreApplication::instance()->thread(); });
    try {
      TSafeThread::Synchronize([] { throw EAbort(QStringLiteral("stop")); });
    } catch (const EAbort &e) {
      caught = e.Message();
    }
  };
  t.Start();
  t.WaitFor();
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(caught, QStringLiteral("stop"));
}

// A window that waits for a worker which asks the user something (a key's
// pass phrase, through Synchronize) answers it while it waits, and runs
// nothing else meanwhile: a plain wait waited for ever.
TEST(SafeThread, WaitingForAThreadServesTheCallsItMakesToTheMainThreadAndNothingElse) {
  QList<bool> ranOnMain;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    for (int i = 0; i < 2; ++i)
      TSafeThread::Synchronize([&] {
        ranOnMain << (QThread::currentThread() == QCoreApplication::instance()->thread());
      });
  }));
  QObject other;
  bool otherRan = false;
  QMetaObject::invokeMethod(
      &other, [&] { otherRan = true; }, Qt::QueuedConnection);
  thread->start();
  TSafeThread::WaitServingCalls(thread.get());
  EXPECT_TRUE(thread->isFinished());
  EXPECT_EQ(ranOnMain, (QList<bool>{true, true}));
  EXPECT_FALSE(otherRan);
  QCoreApplication::processEvents();
  EXPECT_TRUE(otherRan);
}
