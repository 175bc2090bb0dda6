/*
 * Carries messages from worker threads to their window and manages a worker's life on its own copy
 * of the window's database. A window calls PrepareRun, finishes its own setup, then calls
 * StartRun; StopRun or the destructor ends the run. Queued calls hold the channel by shared
 * pointer, so it outlives both sides, and Owner is tested at delivery, so clearing it also
 * silences messages already under way.
 */
#include "frames/ThreadChannel.h"

#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>

IThreadMessageReceiver::~IThreadMessageReceiver() = default;

void PostThreadMessage(const TThreadChannelPtr &channel, int message, int code, qint64 value) {
  // Posted and sent messages go through the same queue, so they arrive in
  // the order the thread made them.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [channel, message, code, value] {
        if (channel->Owner)
          channel->Owner->ThreadMessage(message, code, value, QString());
      },
      Qt::QueuedConnection);
}

void SendThreadMessage(TSafeThread *thread, const TThreadChannelPtr &channel, int message, int code,
                       qint64 value, const QString &text) {
  // A stopped thread does not enter the blocking call, as the main thread may already be waiting
  // for it to end.
  if (thread->Terminated())
    return;
  TSafeThread::Synchronize([channel, message, code, value, text] {
    if (channel->Owner)
      channel->Owner->ThreadMessage(message, code, value, text);
  });
}

void RouteThreadEnd(TSafeThread *thread, const TThreadChannelPtr &channel) {
  thread->OnTerminate = [channel](TSafeThread *ended) {
    if (channel->Owner)
      channel->Owner->ThreadEnded(ended);
  };
}

TDatabaseCopyThread::TDatabaseCopyThread(IThreadMessageReceiver *owner, TManagerDatabase *source)
    : FChannel(std::make_shared<TThreadChannel>()), FSource(source) {
  FChannel->Owner = owner;
}

TDatabaseCopyThread::~TDatabaseCopyThread() {
  // The run has to end before the session and the repository go, because it works on both.
  if (isRunning()) {
    Terminate();
    wait();
  }
  CloseSession();
  FRepository.reset();
}

void TDatabaseCopyThread::Init() {
  // A second call keeps the existing repository and copy. Without a source, FDatabase stays null.
  if (FRepository)
    return;
  FRepository = CreateRepository();
  if (FRepository && FSource)
    FDatabase = CopyRegisteredDatabase(FRepository.get(), FSource);
}

void TDatabaseCopyThread::PrepareRun() {
  RouteThreadEnd(this, FChannel);
  Init();
}

void TDatabaseCopyThread::StartRun() {
  FChannel->Ready = true;
  Start();
}

void TDatabaseCopyThread::StopRun(bool wait) {
  // A paused run must wake to notice the stop, else the wait below would not return.
  Resume();
  Terminate();
  if (wait)
    WaitFor();
}

bool TDatabaseCopyThread::WaitForOwner() {
  while (!FChannel->Ready.load() && !Terminated())
    QThread::msleep(1);
  // Tested again after the loop, so a stop wins even when the window is ready.
  return !Terminated();
}

void TDatabaseCopyThread::ConnectCopy() {
  if (!FDatabase->Active() && !FDatabase->Connect())
    throw Exception(DatabaseNotOpenedText(FDatabase->Alias()));
}

void TDatabaseCopyThread::CloseSession() {
  try {
    if (FDatabase && FDatabase->Active())
      FDatabase->Disconnect();
  } catch (...) {
    // a lost connection has nothing left to close
  }
}

TManagerDatabase *CopyRegisteredDatabase(TMetaRepository *repository, TManagerDatabase *source) {
  TManagerDatabase *copy = nullptr;
  auto *my = qobject_cast<TMyRepository *>(repository);
  if (auto *db = qobject_cast<TMyDatabase *>(source); my && db) {
    copy = my->AddDatabaseCopy(db);
  } else {
    copy = repository->RegisterDatabase();
    copy->AssignProperties(source);
  }
  copy->SetLoginPrompt(false);
  copy->SetModified(false);
  return copy;
}

QString ThreadErrorText(std::exception_ptr error) {
  // Rethrown because an exception_ptr gives no other access to its type; the pointer must not be
  // null.
  try {
    std::rethrow_exception(error);
  } catch (const Exception &e) {
    return e.Message();
  } catch (const std::exception &e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}
