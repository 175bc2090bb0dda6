/*
 * Runs blocking work on a worker thread while a local event loop keeps the window painting. The
 * first loop lasts at most the panel delay; if the work is still going, the window's controls and
 * actions are disabled and a second loop runs under a waiting panel. Afterwards the window is
 * restored, the loan given back and an exception of the work raised again on the calling thread.
 * KillStatementOnNewSession stops a statement from a separate session.
 */
#include "sqlwindows/StatementWait.h"

#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "shell/ConnectionWait.h"
#include "shell/WaitingFm.h"

#include <QAction>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

// A quick statement shows no panel; one that waits longer for the server does.
constexpr int StatementPanelDelayMs = 400;

void RunStatementWithWaitingPanel(QWidget *Window, PMYSQL Session, bool Shared,
                                  const std::function<void()> &Work, const QString &Caption,
                                  const std::function<void()> &OnCancel) {
  // On this path the exceptions of Work pass straight to the caller and OnCancel is not used.
  if (!Window || !Window->isVisible() || !Session) {
    Work();
    return;
  }
  std::exception_ptr error;
  std::unique_ptr<QThread> worker(QThread::create([&Work, &error] {
    // An exception must not leave the thread's function, as that would end the program. It is
    // stored here and read only after wait().
    try {
      Work();
    } catch (...) {
      error = std::current_exception();
    }
  }));
  // The main thread's other users of a shared session are told it is busy.
  std::unique_ptr<TMySqlSessionLoan> loan;
  if (Shared)
    loan = std::make_unique<TMySqlSessionLoan>(Session, worker.get());
  QEventLoop loop;
  // Connected before the start, so a very quick end is not missed. The quit is queued to this
  // thread and takes effect once the loop runs.
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  TCloseBlocker filter;
  Window->installEventFilter(&filter);
  worker->start();
  // The first moment passes without the panel, and the user's input waits.
  QTimer::singleShot(StatementPanelDelayMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!worker->isFinished()) {
    // Only what was enabled is noted, so controls that were disabled before stay so afterwards.
    // The guarded pointers cover a widget deleted while the loop runs.
    QList<QPointer<QWidget>> disabled;
    for (QWidget *child : Window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
      if (child->isEnabled() && !child->isWindow()) {
        child->setEnabled(false);
        disabled << child;
      }
    // the window's commands too: their keys reach them past the disabled
    // controls, and one of them could end the session under the statement
    QList<QPointer<QAction>> idle;
    for (QAction *action : Window->findChildren<QAction *>())
      if (action->isEnabled()) {
        action->setEnabled(false);
        idle << action;
      }
    auto *panel = new TWaitingFrame(Window);
    panel->setObjectName(QStringLiteral("paStatementWait"));
    panel->setGeometry(Window->rect());
    panel->SetStoppable(true);
    bool stopping = false;
    const auto stop = [&] {
      // A second click or Esc must not send the cancel request again.
      if (stopping)
        return;
      stopping = true;
      panel->Info(QStringLiteral("Stopping the statement..."));
      if (OnCancel)
        OnCancel();
    };
    panel->OnCancel = [&](TWaitingFrame *) { stop(); };
    filter.OnEscape = stop;
    panel->show();
    panel->raise();
    panel->Start(Caption);
    panel->buCancel()->setFocus();
    // The work may have ended while the panel was built. If its quit was already delivered, the
    // second loop would have nothing left to end it.
    if (!worker->isFinished())
      loop.exec();
    delete panel;
    for (const QPointer<QWidget> &child : disabled)
      if (child)
        child->setEnabled(true);
    for (const QPointer<QAction> &action : idle)
      if (action)
        action->setEnabled(true);
  }
  // Joins the thread before error is read and before the locals Work refers to go away.
  worker->wait();
  // Given back before the rethrow, so the caller's handler finds the session free again.
  loan.reset();
  Window->removeEventFilter(&filter);
  if (error)
    std::rethrow_exception(error);
}

void KillStatementOnNewSession(TZDatabase *Connection, unsigned long ThreadId) {
  TZMySqlTransact killer;
  killer.SetDatabase(Connection);
  killer.SetTransactSafe(false);
  killer.Connect();
  TDirMySqlTransact *handle = killer.MySqlHandle();
  // KILL QUERY ends the running statement but leaves that session connected.
  const bool sent = handle && handle->ExecuteControl(QStringLiteral("KILL QUERY %1").arg(ThreadId));
  // The error is read before Disconnect and thrown after it, so the short session is closed first.
  const QString error = handle && !sent ? handle->GetError() : QString();
  killer.Disconnect();
  if (!error.isEmpty())
    throw EZDatabaseError(error);
}
