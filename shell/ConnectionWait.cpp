/*
 * Runs slow connection work on a worker thread while a local event loop keeps the window painting
 * under a waiting panel. ConnectSessionWithWaitingPanel uses this to open a MySQL session from a
 * copy of the settings, then hands the session to the real transaction on the calling thread. A
 * cancel only ends the wait, not the worker, so whatever the worker touches is held by shared
 * pointers. The last two functions ask the user about an unknown SSH host key.
 */
#include "shell/ConnectionWait.h"

#include "shell/WaitingFm.h"

#include "appcore/RegistrationRules.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataaccess/direct/SSHFwd.h"
#include "foundation/core/SafeThread.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"

#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>

#include <memory>

namespace {

// What the worker hands back; shared, because a cancelled run leaves the
// worker running on its own.
struct TWorkState {
  // Written by the worker and read only after its finished signal, so it needs no lock.
  std::exception_ptr Error;
};

} // namespace

// Swallows Close and Escape for the window it is installed on. The window has to stay open while
// the local loop runs, and Escape becomes a press of Cancel.
bool TCloseBlocker::eventFilter(QObject *, QEvent *event) {
  if (event->type() == QEvent::Close) {
    event->ignore();
    return true;
  }
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    if (OnEscape)
      OnEscape();
    return true;
  }
  return false;
}

// Returns false only on a cancel, with error left null; a failure of the work returns true with
// error set. Without an owner there is no panel and hence no way to cancel.
bool RunConnectionWork(QWidget *owner, const std::function<void()> &work, std::exception_ptr &error,
                       const QString &caption) {
  error = nullptr;
  auto state = std::make_shared<TWorkState>();
  QThread *thread = QThread::create([state, work] {
    try {
      work();
    } catch (...) {
      state->Error = std::current_exception();
    }
  });
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);

  QEventLoop loop;
  bool cancelled = false;
  // With the loop as context, the call is queued to this thread: a worker that ends before exec()
  // still ends the wait, and one that ends after a cancel finds the connection gone with the loop.
  QObject::connect(thread, &QThread::finished, &loop, [&loop] { loop.quit(); });

  QPointer<TWaitingFrame> panel;
  QList<QPointer<QWidget>> disabled;
  TCloseBlocker blocker;
  QWidget *window = owner ? owner->window() : nullptr;
  // The box that had the focus has it again after the wait.
  QPointer<QWidget> focused;
  if (window) {
    focused = window->focusWidget();
    window->installEventFilter(&blocker);
    // Only children that were enabled are noted, so those already disabled stay so afterwards. The
    // panel is created after this pass and remains usable.
    for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
      if (child->isEnabled() && !child->isWindow()) {
        child->setEnabled(false);
        disabled.append(child);
      }
    // The panel stands over the owner alone (the whole window when the owner
    // is one): a docked explorer leaves the rest of the main window in view,
    // disabled. It is the window's child, which stays enabled.
    panel = new TWaitingFrame(window);
    panel->setGeometry(QRect(owner->mapTo(window, QPoint(0, 0)), owner->size()));
    panel->SetStoppable(true);
    // Captures locals by reference, which holds because the panel is deleted before this function
    // returns.
    panel->OnCancel = [&](TWaitingFrame *) {
      cancelled = true;
      loop.quit();
    };
    blocker.OnEscape = [&] { panel->buCancelClick(); };
    panel->show();
    if (caption.isEmpty())
      panel->Start();
    else
      panel->Start(caption);
    panel->buCancel()->setFocus();
  }
  thread->start();
  loop.exec();

  if (window) {
    window->removeEventFilter(&blocker);
    delete panel;
    // A child may have been destroyed while the loop ran; its QPointer is then null. The focus
    // comes after this, since a disabled widget cannot take it.
    for (const QPointer<QWidget> &child : disabled)
      if (child)
        child->setEnabled(true);
    if (focused && focused->isEnabled() && focused->isVisible())
      focused->setFocus();
  }
  if (cancelled)
    return false;
  error = state->Error;
  return true;
}

bool ConnectSessionWithWaitingPanel(QWidget *owner, TZMySqlTransact *transaction,
                                    const QString &caption) {
  auto *connection = qobject_cast<TZMySqlDatabase *>(transaction->Database());
  TDirMySqlTransact *handle = transaction->MySqlHandle();
  // Without a visible owner or the needed handles, the connect runs directly and blocks the
  // caller.
  if (!owner || !owner->isVisible() || !connection || !handle || !connection->MySqlHandle()) {
    transaction->Connect();
    return true;
  }
  // The last reference may be dropped on the worker thread after a cancel; deleteLater leaves the
  // deletion to the thread the object belongs to.
  std::shared_ptr<TZMySqlDatabase> settings(new TZMySqlDatabase,
                                            [](TZMySqlDatabase *c) { c->deleteLater(); });
  settings->Assign(connection);
  CopyMySqlConnectSettings(*connection->MySqlHandle(), *settings->MySqlHandle());
  settings->SetLoginPrompt(false);
  settings->Connect();
  // Shared for the same reason: after a cancel a late session still has a place to go and is
  // destroyed with its last holder.
  auto opened = std::make_shared<std::unique_ptr<TMySqlOpenedSession>>();
  std::exception_ptr error;
  // The transaction can be deleted while the event loop runs; that returns false, like a cancel.
  const QPointer<TZMySqlTransact> alive(transaction);
  if (!RunConnectionWork(
          owner,
          [settings, opened] {
            if (settings->MySqlHandle())
              *opened = OpenMySqlSession(settings->MySqlHandle());
          },
          error, caption) ||
      !alive)
    return false;
  if (error)
    std::rethrow_exception(error);
  // The transaction takes the session (or its failure, raised as before).
  if (*opened)
    handle->SetOpenedSession(std::move(*opened));
  // Clears the handed-over session on every exit, also when Connect throws, so that it is not left
  // for a later connect.
  const auto drop = qScopeGuard([alive] {
    if (alive)
      if (TDirMySqlTransact *h = alive->MySqlHandle())
        h->SetOpenedSession(nullptr);
  });
  transaction->Connect();
  return true;
}

bool ConfirmTrustSSHHostKey(const QString &sshHost, int sshPort, const QString &fingerprint) {
  const QString question =
      GetMessageStringFmt(QStringLiteral("sTrustSSHHostKey"),
                          QStringLiteral("The SSH server %s:%d is not known yet. Its key "
                                         "fingerprint is\r\n%s\r\n\r\nDo you trust this key "
                                         "and wish to connect?"),
                          {sshHost, sshPort, fingerprint});
  // Asked from a connect's own thread, the box still opens on the window's
  // thread, which serves it while it waits for the connect.
  bool trusted = false;
  TSafeThread::Synchronize([&] { trusted = ConfirmYesNo(question); });
  return trusted;
}

THostKeyTrust TrustUnknownSSHHostKey(QObject *object, const std::exception_ptr &error) {
  auto *tunnel = dynamic_cast<ISSHTunnel *>(object);
  if (!tunnel || !error || !tunnel->SSHEnabled())
    return THostKeyTrust::NotAsked;
  // Only a key that is not known yet is put to the user; any other kind of refusal returns
  // NotAsked.
  const THostKeyRefusal refusal = HostKeyRefusalOf(tunnel, ErrorMessageOf(error));
  if (refusal.Kind != THostKeyRefusal::hkrUnknown)
    return THostKeyTrust::NotAsked;
  if (!ConfirmTrustSSHHostKey(tunnel->SSHHost(), tunnel->SSHPort(), refusal.Fingerprint))
    return THostKeyTrust::Refused;
  // NotAsked also covers a user who agreed when the key could not be accepted, so it does not
  // prove that no question was shown.
  return SshAcceptTunnelHostKey(tunnel, refusal.Fingerprint) ? THostKeyTrust::Trusted
                                                             : THostKeyTrust::NotAsked;
}
