#include "frames/ThreadChannel.h"

#include "foundation/core/SafeThread.h"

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
