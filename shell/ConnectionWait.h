#pragma once

// Work that waits for a server (a connect, a connection test, listing the
// server's databases or tables) runs off the window's thread: a connection
// may wait for its time-out. Meanwhile a waiting panel with Cancel covers the
// owner, the controls of its window take no input, and the window keeps
// painting. The work must use only objects of its own (copies of the
// registration, an attempt of a connect); after Cancel it finishes by itself
// and its result is dropped.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QObject;
class QWidget;
class TZMySqlTransact;

// Keeps a window that waits for work from closing (as an event filter on
// it); Escape runs OnEscape (the wait's Cancel) instead of reaching the window.
class TCloseBlocker : public QObject {
public:
  using QObject::QObject;
  std::function<void()> OnEscape;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

// True when the work ended (error holds what it raised, if anything); false
// when the user cancelled. The panel shows the caption when one is given.
bool RunConnectionWork(QWidget *owner, const std::function<void()> &work, std::exception_ptr &error,
                       const QString &caption = QString());

// Opens the session of a transaction that is not connected yet, as its
// Connect does. The wait for the server is spent off the window's thread
// under the waiting panel over the owner, with the caption: the session is
// opened there ahead, with a copy of the connection's settings that a
// cancelled attempt keeps until it ends by itself and closes what it
// opened. Without an owner that shows, or without a connection of the
// client library, the transaction connects here. False after Cancel (the
// transaction stays unconnected); a failure is raised as Connect raises it.
bool ConnectSessionWithWaitingPanel(QWidget *owner, TZMySqlTransact *transaction,
                                    const QString &caption);

// The question whether to trust an SSH server's key not known yet, with its
// fingerprint: "The SSH server %s:%d is not known yet. ..."; true for Yes.
bool ConfirmTrustSSHHostKey(const QString &sshHost, int sshPort, const QString &fingerprint);

// After a failed connect of a database or host with an SSH tunnel: when the
// error is the refusal of the SSH server's key because it is not known yet,
// asks ConfirmTrustSSHHostKey and, on Yes, records the key. A changed key,
// any other error or an object without a tunnel ask nothing.
enum class THostKeyTrust { NotAsked, Trusted, Refused };
THostKeyTrust TrustUnknownSSHHostKey(QObject *object, const std::exception_ptr &error);

// Connects a database or a host in its steps (BeginConnect, the attempt's
// Run, EndConnect). The login and the key's pass phrase are asked here; the
// wait for the server is spent off the window's thread under the waiting
// panel over the owner, with the caption; the object takes what the attempt
// opened here, once it has ended, so that its connection is only ever used
// from this thread. A cancelled attempt ends by itself and closes what it
// opened. When the SSH server's key is not known yet the user is asked, on
// this thread, whether to trust it (TrustUnknownSSHHostKey); after Yes the
// attempt runs once more, after No nothing is raised. Answers whether the
// object is connected: false when a question was refused, the user
// cancelled (cancelled is then set, when given) or the object went
// meanwhile; a failure of the connect is raised. waitedMs, when given, gets
// the time spent waiting for the server, without the questions asked.
template <class TObject>
bool ConnectWithWaitingPanel(QWidget *owner, TObject *object, const QString &caption,
                             bool *cancelled = nullptr, qint64 *waitedMs = nullptr) {
  if (cancelled)
    *cancelled = false;
  if (waitedMs)
    *waitedMs = 0;
  const auto attempt = object->BeginConnect();
  if (!attempt)
    return false;
  const QPointer<TObject> alive(object);
  std::exception_ptr error;
  QElapsedTimer wait;
  wait.start();
  const bool ended = RunConnectionWork(
      owner, [attempt] { attempt->Run(); }, error, caption);
  if (waitedMs)
    *waitedMs += wait.elapsed();
  if (!ended) {
    if (cancelled)
      *cancelled = true;
    return false;
  }
  if (error && alive) {
    switch (TrustUnknownSSHHostKey(object, error)) {
    case THostKeyTrust::Refused:
      return false;
    case THostKeyTrust::Trusted:
      // The refusal came before the tunnel opened: the attempt can run again.
      wait.start();
      if (!RunConnectionWork(
              owner, [attempt] { attempt->Run(); }, error, caption)) {
        if (cancelled)
          *cancelled = true;
        return false;
      }
      if (waitedMs)
        *waitedMs += wait.elapsed();
      break;
    case THostKeyTrust::NotAsked:
      break;
    }
  }
  if (error)
    std::rethrow_exception(error);
  if (!alive)
    return false;
  object->EndConnect(attempt.get());
  return object->Active();
}
