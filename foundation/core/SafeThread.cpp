#include "foundation/core/SafeThread.h"

#include <QCoreApplication>
#include <QMutex>

#include <cstdio>

namespace {

QMutex gHookMutex;
TThreadErrorHook gHook;

bool OnMainThread() {
  QCoreApplication *app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

QString MessageOf(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const Exception &ex) {
    return ex.Message();
  } catch (const std::exception &ex) {
    return QString::fromLocal8Bit(ex.what());
  } catch (...) {
    return QStringLiteral("Unknown exception");
  }
}

} // namespace

void SetThreadErrorHook(TThreadErrorHook Hook) {
  QMutexLocker lock(&gHookMutex);
  gHook = std::move(Hook);
}

void ShowThreadError(const QString &Message) {
  TSafeThread::Synchronize([&] {
    TThreadErrorHook hook;
    {
      QMutexLocker lock(&gHookMutex);
      hook = gHook;
    }
    if (hook) {
      hook(Message, QStringLiteral("Application Error"));
      return;
    }
    std::fflush(stdout);
    const QByteArray text = Message.left(1023).toLocal8Bit() + "\r\n";
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
  });
}

TSafeThread::TSafeThread(QObject *parent) : QThread(parent) {}

TSafeThread::~TSafeThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
  if (FFatalException && !FFatalExceptionTaken) {
    try {
      ShowThreadError(MessageOf(FFatalException));
    } catch (...) {
    }
  }
}

void TSafeThread::Resume() {
  if (!isRunning() && !isFinished())
    start();
}

void TSafeThread::Terminate() {
  FTerminated = true;
  TerminatedSet();
}

int TSafeThread::WaitFor() {
  if (OnMainThread() && QCoreApplication::instance()) {
    while (!wait(10))
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } else {
    wait();
  }
  return FReturnValue;
}

std::exception_ptr TSafeThread::FatalException() {
  FFatalExceptionTaken = true;
  return FFatalException;
}

QString TSafeThread::FatalExceptionMessage() {
  const std::exception_ptr e = FatalException();
  return e ? MessageOf(e) : QString();
}

void TSafeThread::Synchronize(const std::function<void()> &Method) {
  if (OnMainThread()) {
    Method();
    return;
  }
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        try {
          Method();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error)
    std::rethrow_exception(error);
}

void TSafeThread::WaitServingCalls(QThread *Thread) {
  if (!Thread)
    return;
  QCoreApplication *app = QCoreApplication::instance();
  if (!app || !OnMainThread()) {
    Thread->wait();
    return;
  }
  // Synchronize queues its routine to the application object.
  while (!Thread->wait(10))
    QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
}

void TSafeThread::DoTerminate() {
  if (OnTerminate)
    Synchronize([this] { OnTerminate(this); });
}

void TSafeThread::SafeDoTerminate() {
  try {
    DoTerminate();
  } catch (const Exception &) {
    FTmpException = std::current_exception();
    try {
      ShowThreadError(MessageOf(FTmpException));
    } catch (...) {
    }
    FTmpException = nullptr;
  }
}

void TSafeThread::run() {
  try {
    Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  try {
    SafeDoTerminate();
  } catch (...) {
    // Not one of ours: keep it for the owner rather than ending the process.
    if (!FFatalException)
      FFatalException = std::current_exception();
  }
}
