#pragma once

// The transaction component through which all SQL of a connection runs,
// the SQL-monitor subscription with its process-wide list, and the batch
// component that runs scripts.

#include "dataaccess/components/ZConnect.h"
#include "dataaccess/components/ZSqlScanner.h"

#include "foundation/storage/Charsets.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"

#include <QList>
#include <QRecursiveMutex>

#include <functional>
#include <memory>

class TZMonitor;

enum TZTransactOption { toHourGlass = 1 };
using TZTransactOptions = unsigned;

class TZTransact : public TComponent {
  Q_OBJECT
  Q_PROPERTY(int Version READ Version)
public:
  using TNotifyEvent = std::function<void(QObject *Sender)>;
  using TOnBeforeBatchExec = std::function<void(QObject *Sender, QString &Sql)>;
  using TOnAfterBatchExec = std::function<void(QObject *Sender, qint64 &Res)>;
  using TOnBatchError = std::function<void(QObject *Sender, const Exception &E, bool &Stop)>;

  explicit TZTransact(QObject *AOwner = nullptr);
  ~TZTransact() override;

  bool HasUncommittedChanges() const { return FHasUncommittedChanges; }
  // The server ended the transaction by a statement of the session (a
  // COMMIT, a ROLLBACK, DDL): nothing of it is left to commit.
  void TransactionEnded() { FHasUncommittedChanges = false; }
  bool Connected() const { return FConnected; }
  void SetConnected(bool Value);
  bool AutoCommit() const { return FAutoCommit; }
  void SetAutoCommit(bool Value) { FAutoCommit = Value; }
  TZTransactOptions Options() const { return FOptions; }
  void SetOptions(TZTransactOptions Value) { FOptions = Value; }
  TZDatabase *Database() const { return FDatabase; }
  void SetDatabase(TZDatabase *Value);
  TDatabaseType DatabaseType() const { return FDatabaseType; }
  TDirTransact *Handle() const { return FHandle.get(); }
  TDirQuery *QueryHandle() const { return FQuery.get(); }
  int Version() const { return 50300; }
  int BatchCurPos() const { return FBatchCurPos; }
  int BatchCurLen() const { return FBatchCurLen; }
  int BatchCurrentLine() const { return FBatchCurrentLine; }
  bool TransactSafe() const;
  void SetTransactSafe(bool Value);

  virtual TZSqlScanner *CreateScanner();
  virtual void DoAfterOpenQuery() {}
  virtual void Connect();
  virtual void Disconnect();
  virtual qint64 ExecSql(const QString &Sql, const QString &ExtraData = QString());
  virtual qint64 ExecSqlParams(const QString &Sql, const TVarRecArray &Params, int ParamCount);
  virtual qint64 BatchExecSql(const QString &Sql, TStream *Stream = nullptr,
                              TCharsetType StreamEncoding = ctUndefined);
  virtual QString ExecFunc(const QString &Func, bool AddSelect = true);
  virtual void StartTransaction();
  virtual void Commit();
  virtual void Rollback();
  virtual void Recovery(bool Force) {}
  virtual void AddMonitor(TZMonitor *Monitor) = 0;
  virtual void DeleteMonitor(TZMonitor *Monitor) = 0;

  void DoApplyUpdates();
  void Loaded() override;

  TNotifyEvent OnDataChange, OnApplyUpdates, OnCommit, OnRollback;
  TNotifyEvent OnBeforeConnect, OnAfterConnect, OnBeforeDisconnect, OnAfterDisconnect;
  TOnBeforeBatchExec OnBeforeBatchExec;
  TOnAfterBatchExec OnAfterBatchExec;
  TOnBatchError OnBatchError;

protected:
  void Notification(QObject *AComponent, TOperation Operation) override;
  void CheckStatement();
  [[noreturn]] void RaiseQueryError();

  bool FHasUncommittedChanges = false;
  bool FConnected = false;
  bool FAutoCommit = true;
  TZTransactOptions FOptions = toHourGlass;
  TZDatabase *FDatabase = nullptr;
  TDatabaseType FDatabaseType = dtUnknown;
  std::unique_ptr<TDirTransact> FHandle;
  std::unique_ptr<TDirQuery> FQuery;
  int FBatchCurPos = 0;
  int FBatchCurLen = 0;
  int FBatchCurrentLine = 0;
};

// One subscriber of the statement monitor.
class TZMonitor : public TComponent {
  Q_OBJECT
public:
  using TMonitorEvent =
      std::function<void(const QString &Sql, const QString &Result, const QString &IdentInfo,
                         bool AStarted, double EventTime, int ExecTime, int FetchTime)>;

  explicit TZMonitor(QObject *AOwner = nullptr);
  ~TZMonitor() override;

  TZTransact *Transaction() const { return FTransact; }
  void SetTransaction(TZTransact *Value);
  int SttmNum() const { return FSttmNum; }
  void SetSttmNum(int Value) { FSttmNum = Value; }

  TMonitorEvent OnMonitorEvent;

protected:
  void Notification(QObject *AComponent, TOperation Operation) override;

private:
  friend class TZMonitorList;
  TZTransact *FTransact = nullptr;
  int FSttmNum = 0;
};

// The monitors that receive every statement of every session. Shared by all
// threads: a lock guards the list and each dispatch, so a monitor is never
// called after it left the list. Handlers run on the thread of the statement
// and must hand work to other threads without waiting for them.
class TZMonitorList {
public:
  int Count() const;
  TZMonitor *GetMonitor(int Index) const;
  void AddMonitor(TZMonitor *Value);
  void DeleteMonitor(TZMonitor *Value);
  void InvokeEvent(const QString &Sql, const QString &AResult, const QString &IdentInfo,
                   bool AStarted, int ExecTime, int FetchTime);
  void InvokeEvent(const QString &Sql, const QString &AResult, const QString &IdentInfo);
  void InvokeEventOld(const QString &Sql, const QString &Result, bool Error);

private:
  mutable QRecursiveMutex FLock;
  QList<TZMonitor *> FList;
};

// Runs a script (a string list, possibly continued in a stream) through a
// transaction's batch executor.
class TZBatchSql : public TComponent {
  Q_OBJECT
public:
  using TNotifyEvent = std::function<void(QObject *Sender)>;

  explicit TZBatchSql(QObject *AOwner = nullptr);
  ~TZBatchSql() override;

  TZTransact *Transaction() const { return FTransact; }
  void SetTransaction(TZTransact *Value) { FTransact = Value; }
  qint64 RowsAffected() const { return FAffectedRows; }
  TStringList *Sql() const { return FSql; }
  void SetSql(TStrings *Value);
  TStream *SqlStream() const { return FSqlStream; }
  void SetSqlStream(TStream *Value) { FSqlStream = Value; }
  TCharsetType SqlStreamEncoding() const { return FSqlStreamEncoding; }
  void SetSqlStreamEncoding(TCharsetType Value) { FSqlStreamEncoding = Value; }

  void ExecSql();

  TNotifyEvent OnBeforeExecute, OnAfterExecute;

protected:
  void Notification(QObject *AComponent, TOperation Operation) override;

private:
  TZTransact *FTransact = nullptr;
  qint64 FAffectedRows = 0;
  TStringList *FSql;
  TStream *FSqlStream = nullptr;
  TCharsetType FSqlStreamEncoding = ctUndefined;
};
