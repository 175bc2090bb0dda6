#include "reports/frx_ZMyComponents.h"

#include "appcore/BaseServer.h"
#include "appcore/RegistrationRules.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/SSHFwd.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "platform/report/Report.h"
#include "shell/ConnectionWait.h"
#include "sqllang/uTokenizer.h"

#include <QScopeGuard>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {

QString BoolText(bool v) {
  return v ? QStringLiteral("true") : QStringLiteral("false");
}

bool TextBool(const QString &s) {
  return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
}

TReportProperty Text(const QString &name, std::function<QString()> get,
                     std::function<void(const QString &)> set, const QString &def = QString()) {
  return {name, std::move(get), std::move(set), def};
}

TReportProperty Bool(const QString &name, std::function<bool()> get, std::function<void(bool)> set,
                     bool def) {
  return {name, [get] { return BoolText(get()); }, [set](const QString &s) { set(TextBool(s)); },
          BoolText(def)};
}

TReportProperty Int(const QString &name, std::function<int()> get, std::function<void(int)> set,
                    int def) {
  return {name, [get] { return QString::number(get()); },
          [set](const QString &s) { set(s.toInt()); }, QString::number(def)};
}

TfrxZMyComponents *GHead = nullptr;

// The statement without what may follow its last word: the terminators,
// comments and blanks after it.
QString StatementBody(const QString &sql) {
  TMySQLTokenizer tk{TTokenizerOptions(toSkipComments)};
  tk.SetText(sql);
  qsizetype end = 0;
  for (; !tk.Token().IsEnd(); tk.NextToken()) {
    const TToken &t = tk.Token();
    if (!t.TokenType.testFlag(ttTerminator) && t.Text != QLatin1String(";"))
      end = t.Pos - 1 + t.Length;
  }
  return sql.left(end);
}

} // namespace

// The forward of one database component: its tunnel settings as the SSH
// layer reads them, and the local port once it is open.
class TReportSshForward : public ISSHTunnel {
public:
  QString Login, Password, Host, KeyFile, PassPhrase;
  int Port = 22;
  int ListenPort = 0;
  bool UseKeyFile = false;

  QString SSHLogin() override { return Login; }
  void SetSSHLogin(const QString &Value) override { Login = Value; }
  QString SSHPassword() override { return Password; }
  void SetSSHPassword(const QString &Value) override { Password = Value; }
  QString SSHHost() override { return Host; }
  void SetSSHHost(const QString &Value) override { Host = Value; }
  int SSHPort() override { return Port; }
  void SetSSHPort(int Value) override { Port = Value; }
  QString SSHKeyFile() override { return KeyFile; }
  void SetSSHKeyFile(const QString &Value) override { KeyFile = Value; }
  QString SSHPassPhrase() override { return PassPhrase; }
  void SetSSHPassPhrase(const QString &Value) override { PassPhrase = Value; }
  int SSHListenPort() override { return ListenPort; }
  void SetSSHListenPort(int Value) override { ListenPort = Value; }
  bool SSHEnabled() override { return true; }
  void SetSSHEnabled(bool) override {}
  bool SSHUseKeyFile() override { return UseKeyFile; }
  void SetSSHUseKeyFile(bool Value) override { UseKeyFile = Value; }
};

void RegisterZMyReportComponents() {
  static const bool registered = [] {
    RegisterReportDataComponent(QStringLiteral("ZMyDatabase"),
                                [](QObject *parent) { return new TfrxZMyDatabase(parent); });
    RegisterReportDataComponent(QStringLiteral("ZMyQuery"),
                                [](QObject *parent) { return new TfrxZMyQuery(parent); });
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------

TfrxZMyComponents::TfrxZMyComponents(QObject *owner) : QObject(owner), FOldComponents(GHead) {
  RegisterZMyReportComponents();
  GHead = this;
}

TfrxZMyComponents::~TfrxZMyComponents() {
  if (GHead == this) {
    GHead = FOldComponents;
    return;
  }
  // not the head: take it out of the chain
  for (TfrxZMyComponents *c = GHead; c; c = c->FOldComponents)
    if (c->FOldComponents == this) {
      c->FOldComponents = FOldComponents;
      break;
    }
}

QString TfrxZMyComponents::Description() {
  return QStringLiteral("Z MySQL Components");
}

TfrxZMyComponents *TfrxZMyComponents::Head() {
  return GHead;
}

// ---------------------------------------------------------------------------

TfrxZMyDatabase::TfrxZMyDatabase(QObject *parent)
    : TReportCustomDatabase(parent), FDatabase(std::make_unique<TZMySqlDatabase>()),
      FTransact(std::make_unique<TZMySqlTransact>()),
      FForward(std::make_unique<TReportSshForward>()) {
  FTransact->SetDatabase(FDatabase.get());
  FDatabase->SetClientCharset(myctUtf8mb4);
  FRemoteHost = FDatabase->Host();
  FRemotePort = FDatabase->Port();
  SetLoginPrompt(false);
}

TfrxZMyDatabase::~TfrxZMyDatabase() {
  try {
    FTransact->Disconnect();
    FDatabase->Disconnect();
  } catch (const std::exception &) {
    // the session goes with the component either way
  }
  CloseForward();
  for (const QPointer<TfrxZMyQuery> &q : FQueries)
    if (q && q->FDatabase == this)
      q->DatabaseGone();
}

QString TfrxZMyDatabase::Description() {
  return QStringLiteral("ZMySQL Database");
}

TReportProperties TfrxZMyDatabase::Properties() {
  TReportProperties base = TReportCustomDatabase::Properties();
  // "Connected" goes last, after everything a connection needs
  TReportProperty connected;
  for (int i = 0; i < base.size(); ++i)
    if (base[i].Name == QLatin1String("Connected")) {
      connected = base.takeAt(i);
      break;
    }
  base << Text(
              QStringLiteral("Host"), [this] { return Host(); },
              [this](const QString &v) { SetHost(v); })
       << Text(
              QStringLiteral("Login"), [this] { return Login(); },
              [this](const QString &v) { SetLogin(v); })
       << Text(
              QStringLiteral("Port"), [this] { return Port(); },
              [this](const QString &v) { SetPort(v); }, QStringLiteral("3306"))
       << Int(
              QStringLiteral("ClientFlag"), [this] { return int(ClientFlag()); },
              [this](int v) { SetClientFlag(TZMySqlClientFlag(v)); }, 0)
       << Int(
              QStringLiteral("Encoding"), [this] { return int(Encoding()); },
              [this](int v) {
                SetEncoding(v >= etNone && v <= etCp1250 ? TEncodingType(v) : etNone);
              },
              int(etNone))
       << Text(
              QStringLiteral("HttpProxy"), [this] { return HttpProxy(); },
              [this](const QString &v) { SetHttpProxy(v); })
       << Bool(
              QStringLiteral("HttpProxyEnable"), [this] { return HttpProxyEnable(); },
              [this](bool v) { SetHttpProxyEnable(v); }, false)
       << Bool(
              QStringLiteral("HttpProxyTransactions"), [this] { return HttpProxyTransactions(); },
              [this](bool v) { SetHttpProxyTransactions(v); }, false)
       << Int(
              QStringLiteral("ClientCharset"), [this] { return int(ClientCharset()); },
              [this](int v) {
                SetClientCharset(v >= 0 && v < MyCharsetTypeCount ? TMyCharsetType(v)
                                                                  : myctUtf8mb4);
              },
              int(myctUtf8mb4))
       << Text(
              QStringLiteral("SSHLogin"), [this] { return FSSHLogin; },
              [this](const QString &v) { FSSHLogin = v; })
       << Text(
              QStringLiteral("SSHHost"), [this] { return FSSHHost; },
              [this](const QString &v) { FSSHHost = v; })
       << Text(
              QStringLiteral("SSHKeyFile"), [this] { return FSSHKeyFile; },
              [this](const QString &v) { FSSHKeyFile = v; })
       << Int(
              QStringLiteral("SSHPort"), [this] { return FSSHPort; },
              [this](int v) { FSSHPort = v; }, 22)
       << Bool(
              QStringLiteral("SSHUseKeyFile"), [this] { return FSSHUseKeyFile; },
              [this](bool v) { FSSHUseKeyFile = v; }, false)
       << Bool(
              QStringLiteral("SSHEnabled"), [this] { return FSSHEnabled; },
              [this](bool v) { SetSSHEnabled(v); }, false);
  // A pass phrase a template brings along is taken; it is never written
  // and never shown.
  TReportProperty passPhrase = Text(
      QStringLiteral("SSHPassPhrase"), [] { return QString(); },
      [this](const QString &v) { FSSHPassPhrase = v; });
  passPhrase.Stored = false;
  base << passPhrase;
  if (!connected.Name.isEmpty())
    base << connected;
  return base;
}

bool TfrxZMyDatabase::Connected() const {
  return FDatabase->Connected() && !FSessionCut;
}

void TfrxZMyDatabase::SessionCut() {
  FSessionCut = true;
}

void TfrxZMyDatabase::SetConnected(bool Value) {
  if (FSessionCut && !Loading()) {
    // the session cut by a stopped opening serves nothing more
    FSessionCut = false;
    try {
      FTransact->Disconnect();
      FDatabase->Disconnect();
    } catch (const std::exception &) {
      // it is gone on the server's side as well
    }
    CloseForward();
  }
  if (Value == Connected() || Loading())
    return;
  const TReportLoginHook &hook = ReportLoginHook();
  FDatabase->SetLoginPrompt(hook ? false : LoginPrompt());
  if (!Value) {
    try {
      FTransact->Disconnect();
      FDatabase->Disconnect();
    } catch (...) {
      CloseForward();
      throw;
    }
    CloseForward();
    return;
  }
  if (hook)
    hook(this);
  if (!FSSHEnabled) {
    FDatabase->SetHost(FRemoteHost);
    FDatabase->SetPort(FRemotePort);
    ConnectSession();
    return;
  }
  FForward->Host = FSSHHost;
  FForward->Port = FSSHPort;
  FForward->Login = FSSHLogin;
  FForward->Password = FSSHPassword;
  FForward->KeyFile = FSSHKeyFile;
  FForward->PassPhrase = FSSHPassPhrase;
  FForward->UseKeyFile = FSSHUseKeyFile;
  const auto attempt = [this] {
    try {
      ConnectSession();
    } catch (...) {
      CloseForward();
      FDatabase->SetHost(FRemoteHost);
      FDatabase->SetPort(FRemotePort);
      throw;
    }
  };
  try {
    attempt();
  } catch (const std::exception &) {
    // An SSH server whose key is not known yet is offered for trust, as the
    // explorer offers it; a changed key and every other failure pass on.
    const THostKeyRefusal refusal =
        HostKeyRefusalOf(FForward.get(), ErrorMessageOf(std::current_exception()));
    if (refusal.Kind != THostKeyRefusal::hkrUnknown)
      throw;
    if (!ConfirmTrustSSHHostKey(FSSHHost, FSSHPort, refusal.Fingerprint)) {
      // refused: a build stops as a Cancel stops it
      if (TReport *report = Report(); report && report->Preparing())
        report->Terminate();
      throw;
    }
    if (!SshAcceptTunnelHostKey(FForward.get(), refusal.Fingerprint))
      throw;
    attempt();
  }
}

void TfrxZMyDatabase::PointAtForward() {
  // the forward listens on the loopback address; "localhost" would make
  // the client library take the local socket instead
  FDatabase->SetHost(QStringLiteral("127.0.0.1"));
  FDatabase->SetPort(QString::number(FForward->ListenPort));
}

void TfrxZMyDatabase::ConnectSession() {
  TReport *report = Report();
  TDirMySqlTransact *handle = FTransact->MySqlHandle();
  if (!report || !report->Preparing() || !report->OnWaitForData || !handle ||
      !FDatabase->MySqlHandle()) {
    if (FSSHEnabled) {
      if (FForward->ListenPort <= 0)
        SshTunnelOpen(FForward.get(), FRemoteHost, FRemotePort);
      PointAtForward();
    }
    FTransact->Connect();
    return;
  }
  // The attempt works on a copy of the settings (and of the tunnel's) that
  // it keeps until it ends, also after a Cancel; the forward and the session
  // it opened are taken here, and what nobody took closes with it.
  std::shared_ptr<TZMySqlDatabase> settings(new TZMySqlDatabase,
                                            [](TZMySqlDatabase *c) { c->deleteLater(); });
  settings->Assign(FDatabase.get());
  CopyMySqlConnectSettings(*FDatabase->MySqlHandle(), *settings->MySqlHandle());
  settings->SetLoginPrompt(false);
  settings->Connect();
  struct TAttempt {
    ~TAttempt() {
      Opened.reset();
      if (Forward.ListenPort > 0)
        SshTunnelClose(&Forward);
    }
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    bool Abandoned = false;
    std::unique_ptr<TMySqlOpenedSession> Opened;
    // With SSH: the forward to open first (an open one is reused).
    bool ThroughForward = false;
    TReportSshForward Forward;
    QString RemoteHost, RemotePort;
    std::exception_ptr ForwardError;
  };
  auto attempt = std::make_shared<TAttempt>();
  if (FSSHEnabled) {
    attempt->ThroughForward = true;
    attempt->Forward = *FForward;
    attempt->Forward.ListenPort = 0;
    attempt->RemoteHost = FRemoteHost;
    attempt->RemotePort = FRemotePort;
  }
  QThread *thread = QThread::create([attempt, settings] {
    std::unique_ptr<TMySqlOpenedSession> opened;
    std::exception_ptr forwardError;
    TDirMySqlConnect *connect = settings->MySqlHandle();
    if (attempt->ThroughForward) {
      // The wait for the SSH server (its connect, key exchange and login)
      // is spent here too.
      try {
        SshTunnelOpen(&attempt->Forward, attempt->RemoteHost, attempt->RemotePort);
        if (connect) {
          connect->SetHostName(QByteArrayLiteral("127.0.0.1"));
          connect->SetPort(QByteArray::number(attempt->Forward.ListenPort));
        }
      } catch (...) {
        forwardError = std::current_exception();
        connect = nullptr;
      }
    }
    if (connect)
      opened = OpenMySqlSession(connect);
    std::unique_lock<std::mutex> lock(attempt->Lock);
    if (attempt->Abandoned) {
      // cancelled meanwhile: nobody takes what was opened, which closes now
      lock.unlock();
      opened.reset();
      if (attempt->Forward.ListenPort > 0)
        SshTunnelClose(&attempt->Forward);
      return;
    }
    attempt->Opened = std::move(opened);
    attempt->ForwardError = forwardError;
    attempt->Done = true;
    attempt->Ended.notify_all();
  });
  thread->setObjectName(QStringLiteral("ReportConnect"));
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
  report->WaitForServer(
      [attempt] {
        std::unique_lock<std::mutex> lock(attempt->Lock);
        attempt->Ended.wait(lock, [&] { return attempt->Done || attempt->Abandoned; });
      },
      [attempt] {
        const std::lock_guard<std::mutex> lock(attempt->Lock);
        attempt->Abandoned = true;
        attempt->Ended.notify_all();
      });
  std::unique_ptr<TMySqlOpenedSession> opened;
  {
    const std::lock_guard<std::mutex> lock(attempt->Lock);
    if (attempt->ForwardError)
      std::rethrow_exception(attempt->ForwardError);
    opened = std::move(attempt->Opened);
    if (attempt->ThroughForward) {
      // the forward is the component's from here on
      CloseForward();
      FForward->ListenPort = attempt->Forward.ListenPort;
      attempt->Forward.ListenPort = 0;
      PointAtForward();
    }
  }
  // The transaction takes the session (or its failure, raised as before).
  if (opened)
    handle->SetOpenedSession(std::move(opened));
  const auto drop = qScopeGuard([handle] { handle->SetOpenedSession(nullptr); });
  FTransact->Connect();
}

void TfrxZMyDatabase::CloseForward() {
  if (FForward->ListenPort > 0) {
    try {
      SshTunnelClose(FForward.get());
    } catch (const std::exception &) {
      // a forward that died on its own is gone already
    }
    FForward->ListenPort = 0;
  }
}

int TfrxZMyDatabase::SSHListenPort() const {
  return FForward->ListenPort;
}

QString TfrxZMyDatabase::DatabaseName() const {
  return FDatabase->Database();
}

void TfrxZMyDatabase::SetDatabaseName(const QString &Value) {
  FDatabase->SetDatabase(Value);
}

void TfrxZMyDatabase::SetLogin(const QString &ALogin, const QString &APassword) {
  FDatabase->SetLogin(ALogin);
  FDatabase->SetPassword(APassword);
}

QString TfrxZMyDatabase::Host() const {
  return FRemoteHost;
}

void TfrxZMyDatabase::SetHost(const QString &Value) {
  if (Value == FRemoteHost)
    return;
  SetConnected(false);
  FRemoteHost = Value;
  if (!FSSHEnabled)
    FDatabase->SetHost(Value);
}

QString TfrxZMyDatabase::Port() const {
  return FRemotePort;
}

void TfrxZMyDatabase::SetPort(const QString &Value) {
  if (Value == FRemotePort)
    return;
  SetConnected(false);
  FRemotePort = Value;
  if (!FSSHEnabled)
    FDatabase->SetPort(Value);
}

QString TfrxZMyDatabase::Login() const {
  return FDatabase->Login();
}

void TfrxZMyDatabase::SetLogin(const QString &Value) {
  FDatabase->SetLogin(Value);
}

QString TfrxZMyDatabase::Password() const {
  return FDatabase->Password();
}

void TfrxZMyDatabase::SetPassword(const QString &Value) {
  FDatabase->SetPassword(Value);
}

TZMySqlClientFlag TfrxZMyDatabase::ClientFlag() const {
  return FDatabase->ClientFlag();
}

void TfrxZMyDatabase::SetClientFlag(TZMySqlClientFlag Value) {
  FDatabase->SetClientFlag(Value);
}

TEncodingType TfrxZMyDatabase::Encoding() const {
  return FDatabase->Encoding();
}

void TfrxZMyDatabase::SetEncoding(TEncodingType Value) {
  FDatabase->SetEncoding(Value);
}

TMyCharsetType TfrxZMyDatabase::ClientCharset() const {
  return FDatabase->ClientCharset();
}

void TfrxZMyDatabase::SetClientCharset(TMyCharsetType Value) {
  FDatabase->SetClientCharset(Value);
}

QString TfrxZMyDatabase::HttpProxy() const {
  return FDatabase->HttpProxy();
}

void TfrxZMyDatabase::SetHttpProxy(const QString &Value) {
  FDatabase->SetHttpProxy(Value);
}

bool TfrxZMyDatabase::HttpProxyEnable() const {
  return FDatabase->HttpProxyEnable();
}

void TfrxZMyDatabase::SetHttpProxyEnable(bool Value) {
  FDatabase->SetHttpProxyEnable(Value);
}

bool TfrxZMyDatabase::HttpProxyTransactions() const {
  return FDatabase->HttpProxyTransactions();
}

void TfrxZMyDatabase::SetHttpProxyTransactions(bool Value) {
  FDatabase->SetHttpProxyTransactions(Value);
}

void TfrxZMyDatabase::SetSSHEnabled(bool Value) {
  if (Value == FSSHEnabled)
    return;
  if (!Value) {
    SetConnected(false);
    FSSHEnabled = false;
    FDatabase->SetHost(FRemoteHost);
    FDatabase->SetPort(FRemotePort);
    return;
  }
  // the next connection goes through a forward
  FSSHEnabled = true;
}

void TfrxZMyDatabase::Attach(TfrxZMyQuery *Query) {
  for (const QPointer<TfrxZMyQuery> &q : FQueries)
    if (q == Query)
      return;
  FQueries.removeAll(QPointer<TfrxZMyQuery>());
  FQueries << Query;
}

// ---------------------------------------------------------------------------

TfrxZMyQuery::TfrxZMyQuery(QObject *parent)
    : TReportCustomQuery(parent), FQuery(std::make_unique<TZMySqlQuery>()) {
  Bind();
  // The query's opening may wait long for the server: the engine's host
  // runs it on a thread of its own, and a Cancel stops it here.
  Link().OnStopPrepare = [this] { StopOpening(); };
}

TfrxZMyQuery::~TfrxZMyQuery() {
  try {
    FQuery->Close();
  } catch (const std::exception &) {
    // the rows go with the component either way
  }
}

QString TfrxZMyQuery::Description() {
  return QStringLiteral("ZMySQL Query");
}

TReportProperties TfrxZMyQuery::Properties() {
  TReportProperties list = TReportCustomQuery::Properties();
  list << Text(
              QStringLiteral("Database"),
              [this] {
                TfrxZMyDatabase *db = Database();
                return db ? db->Name() : FDatabaseName;
              },
              [this](const QString &v) {
                FDatabaseName = v;
                SetDatabase(v.isEmpty() ? nullptr : FindDatabase(v));
              })
       // the same text as "SQL"; read for templates that give only this one
       << TReportProperty{QStringLiteral("ecSQL"), [this] { return SQL(); },
                          [this](const QString &v) { SetSQL(v); }, QString(), false};
  return list;
}

TDataSet *TfrxZMyQuery::QueryDataSet() {
  return FQuery.get();
}

TfrxZMyDatabase *TfrxZMyQuery::FindDatabase(const QString &Name) const {
  // while a template loads the query is not in its report yet: its data
  // page holds the database components
  if (QObject *page = parent())
    for (auto *db : page->findChildren<TfrxZMyDatabase *>(QString(), Qt::FindDirectChildrenOnly))
      if (db->Name() == Name)
        return db;
  if (TReport *report = Report())
    return qobject_cast<TfrxZMyDatabase *>(report->FindObject(Name));
  return nullptr;
}

TfrxZMyDatabase *TfrxZMyQuery::Database() {
  if (!FDatabase && !FDatabaseName.isEmpty())
    if (TfrxZMyDatabase *db = FindDatabase(FDatabaseName))
      SetDatabase(db);
  return FDatabase;
}

void TfrxZMyQuery::SetDatabase(TfrxZMyDatabase *Value) {
  FDatabase = Value;
  if (Value) {
    FDatabaseName = Value->Name();
    Value->Attach(this);
  }
  Bind();
}

void TfrxZMyQuery::Bind() {
  if (FDatabase) {
    FQuery->SetDatabase(FDatabase->Database());
    FQuery->SetTransaction(FDatabase->Transaction());
    return;
  }
  TfrxZMyComponents *head = TfrxZMyComponents::Head();
  FQuery->SetDatabase(head ? head->DefaultDatabase() : nullptr);
}

void TfrxZMyQuery::DatabaseGone() {
  FDatabase = nullptr;
  FDatabaseName.clear();
  try {
    FQuery->Close();
  } catch (const std::exception &) {
  }
  FQuery->SetDatabase(nullptr);
  FQuery->SetTransaction(nullptr);
  Bind();
}

QString TfrxZMyQuery::SQL() const {
  return FQuery->Sql();
}

void TfrxZMyQuery::SetSQL(const QString &Value) {
  if (Value == FQuery->Sql())
    return;
  FQuery->Close();
  FQuery->SetSql(Value);
}

void TfrxZMyQuery::DesignCreate() {
  if (TReport *report = Report())
    for (TReportComponent *c : report->AllObjects())
      if (auto *db = qobject_cast<TfrxZMyDatabase *>(c)) {
        SetDatabase(db);
        return;
      }
}

bool TfrxZMyQuery::PrepareData(QString &Error) {
  Database();
  Bind();
  try {
    if (FDatabase && !FDatabase->Connected())
      FDatabase->SetConnected(true);
  } catch (const std::exception &e) {
    const auto *own = dynamic_cast<const Exception *>(&e);
    Error = QStringLiteral("%1: %2").arg(
        FDatabase->Name(), own ? own->Message() : QString::fromLocal8Bit(e.what()));
    return false;
  }
  if (!FQuery->Database()) {
    Error = QStringLiteral("The query %1 has no database to run on.").arg(Name());
    return false;
  }
  if (FDatabase && !FDatabase->Connected()) {
    Error = QStringLiteral("%1: not connected to %2.").arg(FDatabase->Name(), FDatabase->Host());
    return false;
  }
  return true;
}

void TfrxZMyQuery::Open() {
  QString error;
  if (!PrepareData(error))
    throw EReportError(error);
  FQuery->Open();
}

void TfrxZMyQuery::ReadFieldDefs() {
  QString error;
  if (!PrepareData(error))
    throw EReportError(error);
  const QString sql = FQuery->Sql();
  auto restore = qScopeGuard([&] {
    FQuery->Close();
    FQuery->SetSql(sql);
  });
  // The closing words stand on lines of their own: a line comment at the
  // end of the text does not take them.
  const QString body = StatementBody(sql);
  if (!body.trimmed().isEmpty())
    for (const QString &probe :
         {QStringLiteral("SELECT * FROM (\n") + body + QStringLiteral("\n) AS `q` LIMIT 0"),
          body + QStringLiteral("\nLIMIT 0")}) {
      FQuery->Close();
      FQuery->SetSql(probe);
      try {
        FQuery->Open();
        return;
      } catch (const Exception &) {
        // the next form, and at last the text as it stands with its error
      }
    }
  FQuery->Close();
  FQuery->SetSql(sql);
  FQuery->Open();
}

void TfrxZMyQuery::StopOpening() {
  TZMySqlDatabase *connection = qobject_cast<TZMySqlDatabase *>(FQuery->Database());
  auto *transact = qobject_cast<TZMySqlTransact *>(FQuery->Transaction());
  TDirMySqlTransact *session = transact ? transact->MySqlHandle() : nullptr;
  PMYSQL handle = session ? session->Handle() : nullptr;
  if (!connection || !handle)
    return;
  if (IsTunnelHandle(handle)) {
    MySqlCancelQuery(handle);
    return;
  }
  // The KILL goes over a short session of its own, which may wait for the
  // server as any connect does: it is sent from a thread of its own, with a
  // copy of the settings, so that the window goes on while it connects.
  std::shared_ptr<TZMySqlDatabase> killer(new TZMySqlDatabase,
                                          [](TZMySqlDatabase *c) { c->deleteLater(); });
  killer->Assign(connection);
  CopyMySqlConnectSettings(*connection->MySqlHandle(), *killer->MySqlHandle());
  killer->SetLoginPrompt(false);
  const QString sql = (session->ServerVersion() > 0 && session->ServerVersion() < 50001
                           ? QStringLiteral("KILL %1")
                           : QStringLiteral("KILL QUERY %1"))
                          .arg(MySqlThreadId(handle));
  QThread *thread = QThread::create([killer, sql] {
    try {
      TZMySqlTransact kill;
      kill.SetDatabase(killer.get());
      kill.SetTransactSafe(false);
      kill.Connect();
      kill.MySqlHandle()->ExecuteControl(sql);
      kill.Disconnect();
    } catch (const std::exception &) {
      // nothing was stopped: the opening ends when the server answers it
    }
  });
  thread->setObjectName(QStringLiteral("ReportKill"));
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
  // The wait ends now whatever becomes of the KILL (its session may wait
  // long for the server): the statement's own session is cut, and the
  // next run opens a new one. So a KILL that arrives late finds a session
  // that runs nothing more, never a later statement.
  if (FDatabase && FDatabase->Database() == connection && MySqlAbortSession(handle))
    FDatabase->SessionCut();
}

void TfrxZMyQuery::SetMaster(const QString &Value) {
  TReportCustomQuery::SetMaster(Value);
  if (!Loading())
    LinkMaster();
}

void TfrxZMyQuery::LinkMaster() {
  TReportCustomQuery *master = MasterQuery();
  TDataSet *rows = master ? master->QueryDataSet() : nullptr;
  if (!rows) {
    if (FQuery->DataSource()) {
      FQuery->SetDataSource(nullptr);
      FQuery->SetOptions(FQuery->Options() | ZOpt(doParamsAsIs));
    }
    return;
  }
  if (!FMasterSource)
    FMasterSource = std::make_unique<TDataSource>();
  if (FMasterSource->DataSet() != rows)
    FMasterSource->SetDataSet(rows);
  if (FQuery->DataSource() != FMasterSource.get()) {
    // raises "Cyclic link in Dataset" for a master that follows this query
    FQuery->SetDataSource(FMasterSource.get());
    FQuery->SetOptions(FQuery->Options() & ~ZOpt(doParamsAsIs));
  }
}

void TfrxZMyQuery::UpdateParams() {
  LinkMaster();
  TParams *params = FQuery->Params();
  bool changed = false;
  auto assign = [&](TParam *param, const QVariant &value) {
    const bool wasNull = param->IsNull();
    const QVariant before = param->Value();
    if (value.isNull())
      param->Clear();
    else
      param->SetValue(value);
    if (wasNull != param->IsNull() || (!wasNull && before != param->Value()))
      changed = true;
  };
  TReportCustomQuery *master = MasterQuery();
  TDataSet *rows = master ? master->QueryDataSet() : nullptr;
  const bool masterRows = rows && rows->Active() && !rows->IsEmpty();
  for (int i = 0; i < params->Count(); ++i) {
    TParam *param = params->Items(i);
    // a field of the master wins, as the parameter source fills it at
    // every open as well
    if (TField *field = rows ? rows->FindField(param->Name()) : nullptr) {
      assign(param, masterRows && !field->IsNull() ? field->Value() : QVariant());
      continue;
    }
    for (const TReportQueryParam &p : Params())
      if (p.Name.compare(param->Name(), Qt::CaseInsensitive) == 0) {
        assign(param, ParamValue(p));
        break;
      }
  }
  if (changed && FQuery->Active()) {
    FQuery->Close();
    FQuery->Open();
  }
}
