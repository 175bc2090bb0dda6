#pragma once

// The MySQL database and query components of user reports: a database
// component holding a report's connection settings and opening its own
// server session (directly, through the HTTP tunnel or through an SSH port
// forward), and a query component running one SELECT through it, whose
// rows the report's data bands walk. Templates name them "ZMyDatabase" and
// "ZMyQuery".

#include "appcore/ServerKindPrompts.h"
#include "dataaccess/components/ZTableInfo.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "platform/report/Report.h"

#include <QPointer>

#include <memory>

class TZMySqlTransact;
class TZMySqlQuery;
class TfrxZMyQuery;
class TReportSshForward;

// Makes the two components known to the report engine (templates and the
// designer's data page); safe to call more than once.
void RegisterZMyReportComponents();

// The palette component: while one exists the designer offers the MySQL
// components. Instances form a chain whose head is the latest one.
class TfrxZMyComponents : public QObject {
  Q_OBJECT
public:
  explicit TfrxZMyComponents(QObject *owner = nullptr);
  ~TfrxZMyComponents() override;

  static QString Description();
  // The most recently created instance still alive, or nullptr.
  static TfrxZMyComponents *Head();
  // The connection of queries that have no database component (unset by
  // the program).
  TZMySqlDatabase *DefaultDatabase() const { return FDefaultDatabase; }
  void SetDefaultDatabase(TZMySqlDatabase *Value) { FDefaultDatabase = Value; }

private:
  TfrxZMyComponents *FOldComponents = nullptr;
  QPointer<TZMySqlDatabase> FDefaultDatabase;
};

class TfrxZMyDatabase : public TReportCustomDatabase, public IReportDatabaseComponent {
  Q_OBJECT
public:
  explicit TfrxZMyDatabase(QObject *parent = nullptr);
  ~TfrxZMyDatabase() override;

  static QString Description();
  QString TypeName() const override { return QStringLiteral("ZMyDatabase"); }
  TReportProperties Properties() override;

  TZMySqlDatabase *Database() const { return FDatabase.get(); }
  TZMySqlTransact *Transaction() const { return FTransact.get(); }

  // Opens or closes the session. Opening asks the report login for the
  // password first; a failure raises with the server's or the tunnel's
  // reason and leaves the component disconnected.
  bool Connected() const override;
  void SetConnected(bool Value) override;
  QString DatabaseName() const override;
  void SetDatabaseName(const QString &Value) override;
  void SetLogin(const QString &ALogin, const QString &APassword);

  // The server's address as the user gave it (also while the session runs
  // through a forward on the loopback address).
  QString Host() const;
  void SetHost(const QString &Value);
  QString Port() const override;
  void SetPort(const QString &Value);
  QString Login() const override;
  void SetLogin(const QString &Value) override;
  QString Password() const override;
  void SetPassword(const QString &Value) override;
  TZMySqlClientFlag ClientFlag() const;
  void SetClientFlag(TZMySqlClientFlag Value);
  TEncodingType Encoding() const;
  void SetEncoding(TEncodingType Value);
  TMyCharsetType ClientCharset() const;
  void SetClientCharset(TMyCharsetType Value);
  QString HttpProxy() const override;
  void SetHttpProxy(const QString &Value);
  bool HttpProxyEnable() const;
  void SetHttpProxyEnable(bool Value);
  bool HttpProxyTransactions() const;
  void SetHttpProxyTransactions(bool Value);

  bool SSHEnabled() const override { return FSSHEnabled; }
  void SetSSHEnabled(bool Value);
  QString SSHHost() const override { return FSSHHost; }
  void SetSSHHost(const QString &Value) { FSSHHost = Value; }
  int SSHPort() const override { return FSSHPort; }
  void SetSSHPort(int Value) { FSSHPort = Value; }
  QString SSHLogin() const override { return FSSHLogin; }
  void SetSSHLogin(const QString &Value) override { FSSHLogin = Value; }
  QString SSHPassword() const override { return FSSHPassword; }
  void SetSSHPassword(const QString &Value) override { FSSHPassword = Value; }
  QString SSHKeyFile() const { return FSSHKeyFile; }
  void SetSSHKeyFile(const QString &Value) { FSSHKeyFile = Value; }
  bool SSHUseKeyFile() const { return FSSHUseKeyFile; }
  void SetSSHUseKeyFile(bool Value) { FSSHUseKeyFile = Value; }
  QString SSHPassPhrase() const { return FSSHPassPhrase; }
  void SetSSHPassPhrase(const QString &Value) override { FSSHPassPhrase = Value; }
  // The local port of the open forward (0 without one).
  int SSHListenPort() const;
  // A stopped opening cut the session's connection: the component counts
  // as disconnected, and the next change of its state closes that session
  // first.
  void SessionCut();

  // The report login's view of the component.
  QString HostName() const override { return Host(); }
  bool LoginPrompt() const override { return TReportCustomDatabase::LoginPrompt(); }
  bool HttpProxyEnabled() const override { return HttpProxyEnable(); }

private:
  friend class TfrxZMyQuery;
  void Attach(TfrxZMyQuery *Query);
  void CloseForward();
  // Opens the component's session, through the SSH forward when it has
  // one. While a report is prepared the wait for the servers (the SSH
  // server's and the MySQL server's) is spent off the window's thread,
  // through the report's host (its progress window with Cancel); a Cancel
  // there leaves the attempt to end by itself and close what it opened.
  void ConnectSession();
  // The connection's address becomes the open forward's.
  void PointAtForward();

  std::unique_ptr<TZMySqlDatabase> FDatabase;
  std::unique_ptr<TZMySqlTransact> FTransact;
  std::unique_ptr<TReportSshForward> FForward;
  QList<QPointer<TfrxZMyQuery>> FQueries;
  QString FRemoteHost;
  QString FRemotePort;
  bool FSSHEnabled = false;
  QString FSSHHost;
  int FSSHPort = 22;
  QString FSSHLogin, FSSHPassword, FSSHKeyFile, FSSHPassPhrase;
  bool FSSHUseKeyFile = false;
  bool FSessionCut = false;
};

class TfrxZMyQuery : public TReportCustomQuery {
  Q_OBJECT
public:
  explicit TfrxZMyQuery(QObject *parent = nullptr);
  ~TfrxZMyQuery() override;

  static QString Description();
  QString TypeName() const override { return QStringLiteral("ZMyQuery"); }
  TReportProperties Properties() override;

  TZMySqlQuery *Query() const { return FQuery.get(); }
  TDataSet *QueryDataSet() override;

  // The database component (looked up by name among the report's data
  // components when a template named it).
  TfrxZMyDatabase *Database();
  void SetDatabase(TfrxZMyDatabase *Value);
  QString SQL() const override;
  void SetSQL(const QString &Value) override;
  // The same text as one string.
  QString ecSQL() const { return SQL(); }
  void SetecSQL(const QString &Value) { SetSQL(Value); }

  // Dropped in the designer: takes the report's first MySQL database.
  void DesignCreate() override;
  // Before the report runs: binds the query to its database again and
  // connects it (a failure stops the report with the reason).
  bool PrepareData(QString &Error) override;
  // Connects the database component when needed and opens the query.
  void Open();
  // Connects the database component when needed and fills the owned
  // query's field definitions without fetching its rows: the text runs as
  // a derived table with LIMIT 0, or with LIMIT 0 after it when the server
  // refuses that (columns of one name), and only as it stands when both
  // are refused. The query is closed afterwards and keeps its text.
  void ReadFieldDefs();
  // The master's current record and the expressions give the owned
  // query's parameters; the query runs again when one of them changed.
  void UpdateParams() override;
  void SetMaster(const QString &Value) override;
  // Stops the statement of an opening that runs on another thread: a KILL
  // over a short session of its own (the query's session is busy),
  // connected and sent from a thread of its own, or the HTTP tunnel's
  // cancel. The query's own session is cut as well, so that the opening
  // ends at once whether or not the KILL gets through, and no KILL that
  // arrives late meets a later statement. Returns at once.
  void StopOpening();

private:
  friend class TfrxZMyDatabase;
  void Bind();
  void DatabaseGone();
  TfrxZMyDatabase *FindDatabase(const QString &Name) const;

  // Binds the owned query to the master query's rows as its parameter
  // source (or unbinds it when the master went).
  void LinkMaster();

  std::unique_ptr<TZMySqlQuery> FQuery;
  std::unique_ptr<TDataSource> FMasterSource;
  QPointer<TfrxZMyDatabase> FDatabase;
  QString FDatabaseName;
};
