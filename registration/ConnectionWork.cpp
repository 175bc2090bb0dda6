#include "registration/ConnectionWork.h"
#include "registration/DatabaseLoginF.h"

#include "appcore/BaseServer.h"
#include "appcore/RegistrationRules.h"
#include "dataaccess/direct/SSHFwd.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/ServObjMeta.h"
#include "shell/WaitingFm.h"

#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// What the worker hands back; shared, because a cancelled run leaves the
// worker running on its own.
struct TWorkState {
  std::exception_ptr Error;
};

// Keeps the covered window from closing while the work runs; Escape
// cancels the work instead of the window.
class TCloseBlocker : public QObject {
public:
  using QObject::QObject;
  std::function<void()> OnEscape;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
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
};

} // namespace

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
  QObject::connect(thread, &QThread::finished, &loop, [&loop] { loop.quit(); });

  QPointer<TWaitingFrame> panel;
  QList<QPointer<QWidget>> disabled;
  TCloseBlocker blocker;
  QWidget *window = owner ? owner->window() : nullptr;
  if (window) {
    window->installEventFilter(&blocker);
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
    for (const QPointer<QWidget> &child : disabled)
      if (child)
        child->setEnabled(true);
  }
  if (cancelled)
    return false;
  error = state->Error;
  return true;
}

std::exception_ptr RunConnectionWithHostKeyCheck(QWidget *owner, ISSHTunnel *tunnel,
                                                 const std::function<void()> &work) {
  try {
    RunWithHostKeyCheck(
        tunnel,
        [&] {
          std::exception_ptr error;
          if (!RunConnectionWork(owner, work, error))
            throw EAbort(QStringLiteral("Operation aborted"));
          if (error)
            std::rethrow_exception(error);
        },
        [tunnel](const QString &fingerprint) {
          return ConfirmYesNo(GetMessageStringFmt(
              QStringLiteral("sTrustSSHHostKey"),
              QStringLiteral("The SSH server %s:%d is not known yet. Its key fingerprint is\r\n"
                             "%s\r\n\r\nDo you trust this key and wish to connect?"),
              {tunnel->SSHHost(), tunnel->SSHPort(), fingerprint}));
        });
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void ShowConnectionError(std::exception_ptr error, TMetaDatabase *database, THost *host,
                         const QString &text) {
  if (!error)
    return;
  try {
    std::rethrow_exception(error);
  } catch (const EAbort &) {
    return;
  } catch (const Exception &e) {
    TBaseServer *server = GetServerKind();
    if (server && server->IsDBException(e)) {
      try {
        if (database)
          server->ShowDatabaseError(e, database, text);
        else
          server->ShowDatabaseError(e, host, text);
        return;
      } catch (const EServerKindNotAvailable &) {
      }
    }
  } catch (...) {
  }
  const QString message = ErrorMessageOf(error);
  ShowErrorMessage(text.isEmpty() ? message : text + QStringLiteral("\r\n") + message);
}

bool PrepareTunnelKey(ISSHTunnel *tunnel, int connectionType, QObject *sender,
                      TMetaDatabase *database, THost *host, const QString &text) {
  try {
    return PrepareSSHPassPhrase(tunnel, TDBConnectionType(connectionType), sender);
  } catch (const std::exception &) {
    ShowConnectionError(std::current_exception(), database, host, text);
    return false;
  }
}

bool ListServerDatabases(QWidget *owner, TManagerDatabase *settings,
                         const QList<TMetaDatabase *> &tries, QStringList &names,
                         QString *hostPassword) {
  names.clear();
  auto *source = qobject_cast<TServObjDatabase *>(settings);
  if (!source) {
    ShowErrorMessage(QStringLiteral("The server kind has no host objects."));
    return false;
  }
  const QString failed = GetMessageString(QStringLiteral("sCannotObtainDatabases"),
                                          QStringLiteral("Can't obtain database list from the "
                                                         "server."));
  if (!PrepareTunnelKey(dynamic_cast<ISSHTunnel *>(settings), settings->DBConnectionType(),
                        settings, nullptr, nullptr, failed))
    return false;
  std::shared_ptr<TServObjHost> host = source->CreateHostObject();
  source->PrepareHostInfo(host.get());
  host->SetLoginPrompt(false);
  auto result = std::make_shared<QStringList>();
  const std::exception_ptr error = RunConnectionWithHostKeyCheck(
      owner, dynamic_cast<ISSHTunnel *>(host.get()), [host, tries, result] {
        if (tries.isEmpty())
          host->Connect();
        TStringList list;
        host->GetDatabaseNames(&list, tries);
        *result = list.ToStringList();
        if (host->Active())
          host->Disconnect();
      });
  if (hostPassword)
    *hostPassword = host->Password();
  if (error) {
    ShowConnectionError(error, nullptr, host.get(),
                        GetMessageString(QStringLiteral("sCannotObtainDatabases"),
                                         QStringLiteral("Can't obtain database list from the "
                                                        "server.")));
    if (hostPassword)
      *hostPassword = host->Password();
    return false;
  }
  names = *result;
  return true;
}

void ShowConnectedMessage() {
  ShowInfoMessage(GetMessageString(QStringLiteral("sConnected"), QStringLiteral("Connected!")));
}

bool TestConnectionOfCopy(QWidget *owner, const std::shared_ptr<TManagerDatabase> &copy,
                          std::exception_ptr &error) {
  if (copy->LoginPrompt()) {
    if (!PromptDatabaseLogin(copy.get()))
      return false;
    copy->SetLoginPrompt(false);
  }
  auto *tunnel = dynamic_cast<ISSHTunnel *>(copy.get());
  if (!PrepareTunnelKey(tunnel, copy->DBConnectionType(), copy.get(), copy.get(), nullptr))
    return false;
  error = RunConnectionWithHostKeyCheck(owner, tunnel, [copy] { copy->TestConnect(); });
  return true;
}
