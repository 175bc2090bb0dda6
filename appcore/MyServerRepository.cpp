// How the server kind stores the registered hosts and databases and what it
// does around them: the stored-property filter, the wiring of the main
// repository, the repairs after loading, the defaults of a new
// registration, the metadata log, the report names and the report login.

#include "appcore/MyServer.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/CoreFunx.h"
#include "appcore/GlobalDm.h"
#include "appcore/ServerKindPrompts.h"
#include "foundation/core/SafeThread.h"
#include "foundation/core/SecretMask.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/DateUtils.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString ExceptionMessage(const std::exception &E) {
  if (const auto *e = dynamic_cast<const Exception *>(&E))
    return e->Message();
  return QString::fromLocal8Bit(E.what());
}

// The database a commit of the object is logged for: a MySQL database
// itself, or the MySQL database the item belongs to.
TMyDatabase *LoggingDatabase(TMetaObject *Obj) {
  if (!Obj)
    return nullptr;
  if (auto *db = qobject_cast<TMyDatabase *>(Obj))
    return db;
  return qobject_cast<TMyDatabase *>(Obj->OwnerDatabase());
}

// The grid settings a new registration starts with, by property name.
constexpr const char *GridDefaults[] = {"LoadAllRowsMode",  "SelectAll",
                                        "SharedConnection", "AsyncQueryExecution",
                                        "SQLFilter",        "SQLSort",
                                        "StrFldsWidth",     "SwitchToGridModeRecs",
                                        "LimitRecords",     "GetRecordsCountMode",
                                        "QuickQueryLatency"};

// The pattern with the settings counter, which then counts up (the settings
// are saved with the others).
QString NextComponentName(const QString &pattern, const char *counter) {
  TBaseAppSettings *settings = GetAppSettings();
  const int n = settings ? settings->property(counter).toInt() : 0;
  if (settings)
    settings->setProperty(counter, n + 1);
  return pattern.arg(n);
}

} // namespace

TServerKindPrompts &ServerKindPrompts() {
  static TServerKindPrompts prompts;
  return prompts;
}

IReportDatabaseComponent::~IReportDatabaseComponent() = default;

// --- stored properties ---------------------------------------------------------

void TBaseServer::FilterStoredProperty(QObject *Component, const QString &PropName, bool &Store) {
  Store = IsRepositoryPropertyStored(Component, PropName);
  // The password of a registration that asks for its login is neither
  // saved nor loaded (in any of its stored forms).
  auto *db = qobject_cast<TManagerDatabase *>(Component);
  if (Store && db && db->LoginPrompt()) {
    const QString name = PropName.toUpper();
    if (name == QLatin1String("PASSWORD") || name == QLatin1String("SSHPASSWORD") ||
        name == QLatin1String("ENCRYPTEDPASSWORD") || name == QLatin1String("ENCRYPTEDSSHPASSWORD"))
      Store = false;
  }
}

void TMyServer::InitMainRepository(TMetaRepository *Repository) {
  SetRepository(Repository);
  if (!Repository)
    return;
  Repository->OnLoadString() = [](QObject *, const QString &, QString &) {};
  Repository->OnSaveString() = [](QObject *, const QString &, QString &) {};
  auto filter = [this](QObject *obj, const QString &name, bool &store) {
    FilterStoredProperty(obj, name, store);
  };
  Repository->OnLoadProperty() = filter;
  Repository->OnSaveProperty() = filter;
  Repository->OnBeforeCommit = [this](TMetaObject *obj, bool &) { MetaLogBeforeCommit(obj); };
  Repository->OnAfterCommit = [this](TMetaObject *obj) { MetaLogAfterCommit(obj); };
  Repository->OnCommitError = [this](QObject *sender, TMetaObject *obj, const std::exception &e) {
    MetaLogCommitError(sender, obj, e);
  };
  Repository->OnCollectionRefreshed = [this](QObject *sender, TRefreshableMetaCollection *coll,
                                             bool flag) {
    OnRepositoryCollectionRefreshed(sender, coll, flag);
  };
  SetServerKind(this);
  SetSSHPassphraseHook([this](QObject *sender, QString &passphrase) {
    return GetISSHPassPhrase(sender, passphrase);
  });
  SetMainRepository(Repository);
}

// --- after loading ---------------------------------------------------------------

void TBaseServer::AssignMissingAliases() {
  TMetaRepository *repository = Repository();
  if (!repository)
    return;
  TManagerDatabases *databases = repository->Databases();
  for (int i = 0; i < databases->Count(); ++i) {
    TManagerDatabase *db = databases->GetItems(i);
    if (db->Alias().trimmed().isEmpty())
      db->SetAlias(MakeUniqueAlias(GetDefaultDatabaseAlias(db), databases));
  }
}

void TBaseServer::UpgradeDefaultDBProperties() {
  TMetaRepository *repository = Repository();
  if (!repository)
    return;
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(GetRepositoryKey() + QStringLiteral("\\Databases\\Item0")) ||
      reg.ValueExists(QStringLiteral("LoadAllRowsMode")))
    return;
  TManagerDatabases *databases = repository->Databases();
  for (int i = 0; i < databases->Count(); ++i)
    SetDefaultDBProperties(databases->GetItems(i));
}

void TBaseServer::RepositoryAfterLoad() {
  AssignMissingAliases();
  UpgradeDefaultDBProperties();
  RepositoryLoadedStep();
  AssignMissingAliases();
}

void TServObjServer::RepositoryAfterLoad() {
  TBaseServer::RepositoryAfterLoad();
  HostList().SetAllDatabases(Repository() ? Repository()->Databases() : nullptr);
}

void TMyServer::RepositoryAfterLoad() {
  TServObjServer::RepositoryAfterLoad();
  MigrateOldPerformanceOptions();
}

void TMyServer::MigrateOldPerformanceOptions() {
  TMetaRepository *repository = Repository();
  if (!repository)
    return;
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(repository->RootKey());
    QString path = repository->KeyPath();
    if (!path.startsWith(QLatin1Char('\\')))
      path.prepend(QLatin1Char('\\'));
    const QString databasesKey = path + QStringLiteral("\\Databases");
    if (!reg.OpenKeyReadOnly(databasesKey))
      return;
    const QStringList subKeys = reg.KeyNames();
    reg.CloseKey();
    for (const QString &subKey : subKeys) {
      const QString key = databasesKey + QLatin1Char('\\') + subKey;
      if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(QStringLiteral("Alias")))
        continue;
      const QString alias = reg.ReadString(QStringLiteral("Alias"));
      reg.CloseKey();
      TManagerDatabase *db = repository->Databases()->FindByAlias(alias, true);
      if (!db)
        continue;
      if (!reg.OpenKeyReadOnly(key + QStringLiteral("\\PerformanceOptions")) ||
          !reg.ValueExists(QStringLiteral("LimitRecords")))
        return;
      try {
        const int limit = reg.ReadInteger(QStringLiteral("LimitRecords"));
        if (limit > 0)
          db->setProperty("LimitRecords", limit);
        for (const char *name :
             {"LoadAllRowsMode", "SelectAll", "SharedConnection", "SQLFilter", "SQLSort"})
          if (reg.ValueExists(QLatin1String(name)))
            db->setProperty(name, reg.ReadString(QLatin1String(name)) == QLatin1String("True"));
      } catch (const std::exception &) {
        // a broken value keeps the registration's own setting
      }
      reg.CloseKey();
    }
  } catch (const std::exception &) {
    // the old settings are an extra; a store that cannot be read leaves them
  }
}

// --- defaults of a new registration ---------------------------------------------

void TBaseServer::SetDefaultDBProperties(TManagerDatabase *DB) {
  TBaseAppSettings *settings = GetAppSettings();
  if (!DB || !settings)
    return;
  QObject *grid = settings->Grid();
  for (const char *name : GridDefaults)
    DB->setProperty(name, grid->property(name));
}

void TMyServer::SetDefaultDBProperties(TManagerDatabase *DB) {
  TServObjServer::SetDefaultDBProperties(DB);
  TBaseAppSettings *settings = GetAppSettings();
  if (!DB || !settings)
    return;
  if (DB->property("SharedConnection").toBool()) {
    DB->setProperty("AsyncQueryExecution", false);
    DB->setProperty("UseTransactions", false);
  } else {
    DB->setProperty("AsyncQueryExecution", settings->Grid()->property("AsyncQueryExecution"));
    DB->setProperty("UseTransactions", settings->Grid()->property("UseTransactions"));
  }
}

// --- questions ---------------------------------------------------------------------

void TBaseServer::AskNotRefreshOnConnect(QObject *Sender, bool &RefreshOnConn) {
  auto *db = qobject_cast<TMetaDatabase *>(Sender);
  const QString question = GetMessageStringFmt(
      QStringLiteral("sResetRefreshOnConnect"),
      QStringLiteral("Database '%s' either has a large number of objects or is on a slow "
                     "connection. Object refreshing may take a long time. Do you want to turn "
                     "off the 'Refresh objects on connection' option for the database?") +
          CRLF + CRLF +
          QStringLiteral(
              "To change this option in the future you can use the Database Registration Info "
              "window."),
      {db ? db->Alias() : QString()});
  const auto &ask = ServerKindPrompts().ConfirmYesNo;
  RefreshOnConn = !(ask && ask(question));
}

bool TBaseServer::GetISSHPassPhrase(QObject *, QString &PassPr) {
  PassPr.clear();
  const auto &input = ServerKindPrompts().MaskedInput;
  if (!input)
    return false;
  const QString caption = GetMessageString(QStringLiteral("sSSHKeyFilePassPhrase"),
                                           QStringLiteral("Enter the passphrase"));
  // The box is a window, made and run on the window's thread only. A connect
  // that waits for its server on a thread of its own waits here for the
  // answer; the window's thread serves the box meanwhile (the waiting panel
  // runs its loop while the connect runs).
  bool given = false;
  QString text;
  TSafeThread::Synchronize([&] { given = input(caption, text); });
  PassPr = text;
  return given;
}

void TBaseServer::GetSSHLoginPrompt(const QString &ASHHHostName, QString &AUserName,
                                    QString &APassword, bool &IsSuccess) {
  QString user = AUserName;
  QString password = APassword;
  const auto &prompt = ServerKindPrompts().SSHLogin;
  // Asked from a connect's own thread, the box opens on the window's thread.
  IsSuccess = false;
  if (prompt)
    TSafeThread::Synchronize([&] { IsSuccess = prompt(ASHHHostName, user, password); });
  if (IsSuccess) {
    AUserName = user;
    APassword = password;
  }
}

void TBaseServer::RefreshComponentFont(QObject *Comp, TMetaDatabase *DB, bool) {
  if (TdmGlobal *dm = dmGlobal())
    dm->GlobalUpdateComponentsFont(Comp, qobject_cast<TManagerDatabase *>(DB));
}

// --- reports ----------------------------------------------------------------------

QString TMyServer::GetReportNewDatabaseComponentName() {
  return NextComponentName(QStringLiteral("BRNRDatabase_%1"), "ReportDababaseCounter");
}

QString TMyServer::GetReportNewQueryComponentName() {
  return NextComponentName(QStringLiteral("BRNRQuery_%1"), "ReportQueryCounter");
}

void TMyServer::ReportDatabaseLogin(QObject *Sender) {
  auto *comp = dynamic_cast<IReportDatabaseComponent *>(Sender);
  if (!comp)
    return;
  // The component's connection kind; both tunnels at once match nothing.
  const bool http = comp->HttpProxyEnabled();
  const bool ssh = comp->SSHEnabled();
  TManagerDatabase *match = nullptr;
  if (Repository() && !(http && ssh)) {
    TManagerDatabases *databases = Repository()->Databases();
    for (int i = 0; i < databases->Count() && !match; ++i) {
      auto *db = qobject_cast<TMyDatabase *>(databases->GetItems(i));
      if (!db || db->Host() != comp->HostName() || db->Port() != comp->Port() ||
          db->Name() != comp->DatabaseName() || db->Login() != comp->Login())
        continue;
      // The registration's secrets go only to a component that reaches the
      // server the same way: the same kind and the same tunnel endpoint.
      switch (db->DBConnectionType()) {
      case dbctHTTP:
        if (http && db->HttpProxy() == comp->HttpProxy())
          match = db;
        break;
      case dbctSSH:
        if (ssh && db->SSHHost() == comp->SSHHost() && db->SSHPort() == comp->SSHPort())
          match = db;
        break;
      case dbctDirect:
        if (!http && !ssh)
          match = db;
        break;
      }
    }
  }
  if (auto *db = qobject_cast<TMyDatabase *>(match)) {
    comp->SetPassword(db->Password());
    if (ssh) {
      comp->SetSSHLogin(db->SSHLogin());
      comp->SetSSHPassword(db->SSHPassword());
      comp->SetSSHPassPhrase(db->SSHPassPhrase());
    }
    if (!comp->LoginPrompt())
      return;
  }
  TDatabaseLoginRequest request;
  request.Caption = comp->DatabaseName() + QStringLiteral(" on ") + comp->HostName();
  request.ShowSSH = ssh;
  request.Login = comp->Login();
  request.Password = comp->Password();
  request.SSHLogin = comp->SSHLogin();
  request.SSHPassword = comp->SSHPassword();
  const auto &dialog = ServerKindPrompts().DatabaseLogin;
  if (!dialog || !dialog(request))
    return;
  comp->SetLogin(request.Login);
  comp->SetPassword(request.Password);
  if (ssh) {
    comp->SetSSHPassword(request.SSHPassword);
    comp->SetSSHLogin(request.SSHLogin);
  }
}

// --- the metadata log ---------------------------------------------------------------

void TMyServer::MetaLogBeforeCommit(TMetaObject *Obj) {
  WriteMetaLog(Obj, false);
}

void TMyServer::MetaLogAfterCommit(TMetaObject *Obj) {
  WriteMetaLog(Obj, true);
}

void TMyServer::WriteMetaLog(TMetaObject *Obj, bool After) {
  TMyDatabase *db = LoggingDatabase(Obj);
  if (!db || !db->property("MetaLog").toBool()) {
    FMetaDataModifyScript.clear();
    return;
  }
  if (!After) {
    try {
      FMetaDataModifyScript = Obj->Script().trimmed();
    } catch (const std::exception &) {
      FMetaDataModifyScript.clear(); // the commit reports its own failure
    }
  }
  const bool successOnly = db->property("MetaLogSuccessOnly").toBool();
  if (FMetaDataModifyScript.isEmpty() || After != successOnly)
    return;
  // The log is for reading: passwords in the script never reach it.
  const QString text = CRLF + QStringLiteral("/*------ ") + DateTimeToStr(Now()) +
                       QStringLiteral(" --------*/") + CRLF + CRLF +
                       MaskSecrets(FMetaDataModifyScript) + CRLF;
  AppendTextToFile(db->MetaLogFile(), text, db->property("MetaLogIsUnicode").toBool());
}

void TMyServer::MetaLogCommitError(QObject *, TMetaObject *Obj, const std::exception &E) {
  TMyDatabase *db = LoggingDatabase(Obj);
  if (!db || !db->property("MetaLog").toBool() || db->property("MetaLogSuccessOnly").toBool())
    return;
  // A server error may quote the statement, secrets and all.
  QString message = MaskSecretValues(ExceptionMessage(E), FindSecrets(FMetaDataModifyScript));
  // It may also quote a name such as "v*/ DROP TABLE x; /*", which must not
  // end the comment early. Its lines stay as they are.
  message.replace(QStringLiteral("*/"), QStringLiteral("* /"));
  const QString text =
      CRLF + QStringLiteral("/* ") +
      GetMessageStringFmt(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"), {message}) +
      QStringLiteral(" */") + CRLF;
  AppendTextToFile(db->MetaLogFile(), text, db->property("MetaLogIsUnicode").toBool());
}
