#include "registration/ConnectionWork.h"
#include "registration/DatabaseLoginF.h"

#include "appcore/BaseServer.h"
#include "appcore/RegistrationRules.h"
#include "dataaccess/direct/SSHFwd.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/ServObjMeta.h"

#include <memory>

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
          return ConfirmTrustSSHHostKey(tunnel->SSHHost(), tunnel->SSHPort(), fingerprint);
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
                          std::exception_ptr &error, TManagerDatabase *source) {
  if (copy->LoginPrompt()) {
    if (!PromptDatabaseLogin(copy.get()))
      return false;
    copy->SetLoginPrompt(false);
  }
  auto *tunnel = dynamic_cast<ISSHTunnel *>(copy.get());
  if (!PrepareTunnelKey(tunnel, copy->DBConnectionType(), copy.get(), copy.get(), nullptr))
    return false;
  // Only a pass phrase that opened the key got here.
  if (auto *kept = dynamic_cast<ISSHTunnel *>(source);
      kept && tunnel && kept->SSHPassPhrase().isEmpty() && !tunnel->SSHPassPhrase().isEmpty())
    kept->SetSSHPassPhrase(tunnel->SSHPassPhrase());
  error = RunConnectionWithHostKeyCheck(owner, tunnel, [copy] { copy->TestConnect(); });
  return true;
}
