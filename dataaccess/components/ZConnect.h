#pragma once

// The server-independent connection component and the error class of the
// data-access layer. A connection component carries the connection
// parameters, owns the low-level connection object of its binding, and
// drives the transaction components and datasets attached to it.

#include "dataaccess/components/ZTableInfo.h"
#include "dataaccess/components/ZDirSql.h"

#include "platform/db/DB.h"
#include "platform/rtl/Classes.h"

#include <QList>

#include <functional>
#include <memory>

class TZTransact;
class TZDatabase;

// A server error of the data-access layer; ErrorCode is the server's error
// number, -1 when none is known.
class EZDatabaseError : public EDatabaseError {
public:
  explicit EZDatabaseError(const QString &Msg, int AErrorCode = -1)
      : EDatabaseError(Msg), FErrorCode(AErrorCode) {}
  int ErrorCode() const { return FErrorCode; }

private:
  int FErrorCode;
};

[[noreturn]] void RaiseDatabaseError(const QString &Msg, int AErrorCode,
                                     const TComponent *Component = nullptr);

// What a connection component needs of a dataset attached to it (the
// dataset classes implement it).
class TZDatasetLink {
public:
  virtual ~TZDatasetLink();
  virtual void CloseDataset() = 0;
  virtual void OpenDataset() = 0;
  virtual bool DatasetActive() const = 0;
  virtual bool AutoOpen() const = 0;
  virtual TZDatabase *LinkDatabase() const = 0;
  virtual TZTransact *LinkTransaction() const = 0;
  virtual void SetLinkDatabase(TZDatabase *Value) = 0;
};

// Process-wide hooks of the windows: the SQL-wait cursor (set or restore)
// and the login prompt (true on OK). The core never opens a window itself.
using TZBusyCursorHook = std::function<void(bool Busy)>;
using TZLoginPromptHook =
    std::function<bool(const QString &Database, QString &Login, QString &Password)>;
void SetBusyCursorHook(TZBusyCursorHook Hook);
void SetLoginPromptHook(TZLoginPromptHook Hook);
TZLoginPromptHook LoginPromptHook();

// Shows the SQL-wait cursor for its lifetime when asked for and on the main thread.
class TZBusyCursor {
public:
  explicit TZBusyCursor(bool Wanted);
  ~TZBusyCursor();
  TZBusyCursor(const TZBusyCursor &) = delete;
  TZBusyCursor &operator=(const TZBusyCursor &) = delete;

private:
  bool FActive = false;
};

enum TZDatabaseOption { coHourGlass = 1 };
using TZDatabaseOptions = unsigned;

class TZDatabase : public TComponent {
  Q_OBJECT
  Q_PROPERTY(int Version READ Version)
public:
  using TNotifyEvent = std::function<void(QObject *Sender)>;

  explicit TZDatabase(QObject *AOwner = nullptr);
  ~TZDatabase() override;

  void Assign(TPersistent *Source) override;
  void Loaded() override;

  int ServerVersion() { return GetServerVersion(); }
  bool OpenTransOnConnect() const { return FOpenTransOnConnect; }
  void SetOpenTransOnConnect(bool Value) { FOpenTransOnConnect = Value; }
  const QString &Database() const { return FDatabase; }
  const QString &Login() const { return FLogin; }
  const QString &Password() const { return FPasswd; }
  const QString &Host() const { return FHost; }
  const QString &Port() const { return FPort; }
  void SetPort(const QString &Value) { FPort = Value; }
  bool Connected() const { return FConnected; }
  void SetConnected(bool Value);
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }
  TEncodingType Encoding() const { return FEncoding; }
  void SetEncoding(TEncodingType Value) { FEncoding = Value; }
  TDirConnect *Handle() const { return FHandle.get(); }
  TZDatabaseOptions Options() const { return FOptions; }
  void SetOptions(TZDatabaseOptions Value) { FOptions = Value; }
  int Version() const { return 50300; }

  int DatasetCount() const { return FDatasets.size(); }
  TZDatasetLink *GetDatasets(int Index) const { return FDatasets.at(Index); }
  int TransactionCount() const { return FTransacts.size(); }
  TZTransact *GetTransacts(int Index) const { return FTransacts.at(Index); }
  TZTransact *DefaultTransaction() const { return FTransacts.value(0); }

  void AddDataset(TZDatasetLink *Dataset);
  void RemoveDataset(TZDatasetLink *Dataset);
  void AddTransaction(TZTransact *Transact);
  void RemoveTransaction(TZTransact *Transact);
  void CloseDatasets();
  void OpenTransactions();
  void CloseTransactions();
  void OpenActiveDatasets();

  virtual uint8_t GetTableNamesFieldIndex();
  virtual void SetHost(const QString &Value);
  virtual void SetDatabase(const QString &Value);
  virtual void SetLogin(const QString &Value);
  virtual void SetPassword(const QString &Value);
  virtual void DoBeforeConnect();
  virtual void DoAfterConnect();
  virtual void DoBeforeDisconnect();
  virtual void DoAfterDisconnect();
  virtual void DoBeforeCreate();
  virtual void DoAfterCreate();
  virtual void DoBeforeDrop();
  virtual void DoAfterDrop();
  virtual int GetServerVersion();
  virtual void SetServerVersion(int Value);
  virtual void Connect();
  virtual void Disconnect();
  virtual void CreateDatabase(const QString &Params);
  virtual void DropDatabase();
  virtual void GetTableNames(const QString &Pattern, bool SystemTables, TStrings *List);
  virtual void GetFieldNames(const QString &TableName, TStrings *List);

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  TNotifyEvent BeforeCreate, AfterCreate, BeforeDrop, AfterDrop;

protected:
  // The parameters go to the handle as UTF-8, so that names and passwords
  // in any script reach the server whole.
  void CopyParamsToHandle();

  int FServerVersion = 0;
  bool FOpenTransOnConnect = true;
  QString FDatabase;
  QString FLogin;
  QString FPasswd;
  QString FHost;
  QString FPort;
  QList<TZDatasetLink *> FDatasets;
  QList<TZTransact *> FTransacts;
  bool FConnected = false;
  bool FLoginPrompt = false;
  TEncodingType FEncoding = etNone;
  std::unique_ptr<TDirConnect> FHandle;
  TZDatabaseOptions FOptions = coHourGlass;
};
