#pragma once

// Work that waits for a server (a connect, a connection test, listing the
// server's databases or tables) runs off the window's thread: a connection
// may wait for its time-out. Meanwhile a waiting panel with Cancel covers the
// owner, the controls of its window take no input, and the window keeps
// painting. The work must use only objects of its own (copies of the
// registration, an attempt of a connect); after Cancel it finishes by itself
// and its result is dropped.

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

// True when the work ended (error holds what it raised, if anything); false
// when the user cancelled. The panel shows the caption when one is given.
bool RunConnectionWork(QWidget *owner, const std::function<void()> &work, std::exception_ptr &error,
                       const QString &caption = QString());

// Connects a database or a host in its steps (BeginConnect, the attempt's
// Run, EndConnect). The login and the key's pass phrase are asked here; the
// wait for the server is spent off the window's thread under the waiting
// panel over the owner, with the caption; the object takes what the attempt
// opened here, once it has ended, so that its connection is only ever used
// from this thread. A cancelled attempt ends by itself and closes what it
// opened. Answers whether the object is connected: false when a question was
// refused, the user cancelled (cancelled is then set, when given) or the
// object went meanwhile; a failure of the connect is raised.
template <class TObject>
bool ConnectWithWaitingPanel(QWidget *owner, TObject *object, const QString &caption,
                             bool *cancelled = nullptr) {
  if (cancelled)
    *cancelled = false;
  const auto attempt = object->BeginConnect();
  if (!attempt)
    return false;
  const QPointer<TObject> alive(object);
  std::exception_ptr error;
  if (!RunConnectionWork(
          owner, [attempt] { attempt->Run(); }, error, caption)) {
    if (cancelled)
      *cancelled = true;
    return false;
  }
  if (error)
    std::rethrow_exception(error);
  if (!alive)
    return false;
  object->EndConnect(attempt.get());
  return object->Active();
}
