/*
 * Declares the session, transaction, statement and large-object classes that a server binding
 * derives from. A query or blob points to a transaction and a connection, and a transaction points
 * to its connection; these are plain pointers that are not owned here. Non-virtual accessors such
 * as Error and Eof forward to virtual Get methods, so a binding changes the answer by overriding
 * the latter. Protected members hold the shared state, and an override has to keep status, active
 * flag and cursor consistent for the inherited code to work.
 */
#pragma once

// The server-independent contract between the data-access components and a
// server binding: connection parameters, one server session, one statement or
// result set, and large-object access. Nothing here talks to a server; every
// operation only records a status, which the binding overrides. Nothing here
// raises: outcomes are statuses with an error text and number.

#include "dataaccess/components/ZTableInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// csNone is the state before the first operation; error lookups treat it like a failure, because
// they test for csOk alone.
enum TDirStatus { csNone, csOk, csFail, csNotImplemented };
// Two values mean success here, one for a statement with rows and one for a command without; a
// check for success has to accept both.
enum TDirQueryStatus { qsNone, qsTuplesOk, qsCommandOk, qsFail, qsNotImplemented };
enum TDirBlobStatus { bsNone, bsOk, bsFail, bsNotImplemented };

// Abstract because of the two text conversions, so a session object exists only through a binding.
class TDirConnect {
public:
  TDirConnect();
  virtual ~TDirConnect();
  TDirConnect(const TDirConnect &) = delete;
  TDirConnect &operator=(const TDirConnect &) = delete;

  // Parameters as the bytes the server conversation carries (UTF-8 text).
  const QByteArray &HostName() const { return FHost; }
  // The setters only store the bytes; they neither touch an open session nor change the status.
  void SetHostName(const QByteArray &Value) { FHost = Value; }
  const QByteArray &Port() const { return FPort; }
  void SetPort(const QByteArray &Value) { FPort = Value; }
  const QByteArray &Database() const { return FDatabase; }
  void SetDatabase(const QByteArray &Value) { FDatabase = Value; }
  const QByteArray &Login() const { return FLogin; }
  void SetLogin(const QByteArray &Value) { FLogin = Value; }
  const QByteArray &Passwd() const { return FPasswd; }
  void SetPasswd(const QByteArray &Value) { FPasswd = Value; }
  bool Active() const { return FActive; }
  TDirStatus Status() const { return FStatus; }
  QString Error() { return GetError(); }

  // The base returns a fixed text whatever the status, so a binding has to override this to report
  // the server's own message.
  virtual QString GetError();
  virtual void Connect();
  virtual void Disconnect();
  virtual void CreateDatabase(const QByteArray &Params);
  virtual void DropDatabase();
  // The pair converts between program text and the bytes of the session; both directions have no
  // default and must come from the binding.
  virtual QByteArray FromUnicode(const QString &Value) = 0;
  virtual QString ToUnicode(const QByteArray &Value) = 0;

protected:
  QByteArray FHost;
  QByteArray FPort;
  QByteArray FDatabase;
  QByteArray FLogin;
  QByteArray FPasswd;
  // The destructor and the base Connect, CreateDatabase and DropDatabase look at this flag to
  // decide whether to disconnect first, so a binding sets it once its session is up.
  bool FActive = false;
  TDirStatus FStatus = csNone;
};

// One transaction on a connection, and the relay through which queries and blobs obtain error
// text.
class TDirTransact {
public:
  TDirTransact();
  virtual ~TDirTransact();
  TDirTransact(const TDirTransact &) = delete;
  TDirTransact &operator=(const TDirTransact &) = delete;

  TDirConnect *Connect() const { return FConnect; }
  // The connection is not owned and is asked for error text later, so it has to outlive this
  // object or be reset to null.
  void SetConnect(TDirConnect *Value) { FConnect = Value; }
  bool Active() const { return FActive; }
  bool TransactSafe() const { return FTransactSafe; }
  void SetTransactSafe(bool Value) { FTransactSafe = Value; }
  QString Error() { return GetError(); }
  int ErrorCode() { return GetErrorCode(); }
  TDirStatus Status() { return GetStatus(); }

  virtual QString GetError();
  // The base knows no server number and returns -1, which queries pass on as their own error code.
  virtual int GetErrorCode();
  virtual TDirStatus GetStatus();
  virtual void SetStatus(TDirStatus Value);
  virtual void Open();
  virtual void Close();
  virtual void StartTransaction();
  virtual void EndTransaction();
  virtual void Commit();
  virtual void Rollback();
  // Tells whether blob access needs a transaction; the base answer is no, and a binding whose
  // server demands one overrides it.
  virtual bool NeedTransOnWorkWithBlob();

protected:
  TDirStatus FStatus = csNone;
  TDirConnect *FConnect = nullptr;
  bool FActive = false;
  bool FTransactSafe = true;
};

class TDirBlob;

// One statement and its result, with a row cursor and column access by zero-based index. Movement
// methods work from RecordCount, so a binding that supplies it can keep the inherited ones.
class TDirQuery {
public:
  TDirQuery();
  virtual ~TDirQuery();
  TDirQuery(const TDirQuery &) = delete;
  TDirQuery &operator=(const TDirQuery &) = delete;

  bool UseCursor() const { return FUseCursor; }
  void SetUseCursor(bool Value) { FUseCursor = Value; }
  TDirConnect *Connect() const { return FConnect; }
  void SetConnect(TDirConnect *Value) { FConnect = Value; }
  TDirTransact *Transact() const { return FTransact; }
  // Neither the transaction nor the connection is deleted by the query. The transaction is
  // consulted for error text and number, so it must stay valid while set.
  void SetTransact(TDirTransact *Value) { FTransact = Value; }
  TDirQueryStatus Status() const { return FStatus; }
  bool Active() const { return FActive; }
  // Zero-based, and 0 for an empty result too; test Bof and Eof to learn whether there is a row.
  int RecNo() const { return FRecno; }
  qint64 AffectedRows() const { return FAffectedRows; }
  const QString &Sql() const { return FSql; }
  const QString &StatementExtraData() const { return FStatementExtraData; }
  void SetStatementExtraData(const QString &Value) { FStatementExtraData = Value; }
  int ErrorCode() { return GetErrorCode(); }
  bool Bof() { return GetBof(); }
  bool Eof() { return GetEof(); }
  QString Error() { return GetError(); }

  virtual int GetErrorCode();
  virtual bool GetBof();
  virtual bool GetEof();
  virtual QString GetError();
  virtual void SetSql(const QString &Value);
  virtual qint64 ExecuteParams(const TVarRecArray &Params, int ParamCount);
  virtual qint64 Execute();
  virtual void Open();
  virtual void Close();
  // The base returns null, so a caller has to test the result before using it.
  virtual TDirBlob *CreateBlobObject();
  virtual void ShowDatabases(const QString &DatabaseName);
  virtual void ShowTables(const QString &TableName);
  virtual void ShowColumns(const TZTableInfo *Table, const QString &ColumnName);
  virtual void ShowIndexes(const TZTableInfo *Table);
  virtual void First();
  virtual void Last();
  virtual void Prev();
  virtual void Next();
  virtual void Go(int Num);
  virtual int FieldCount();
  virtual qint64 RecordCount();
  virtual QString FieldName(int FieldNum);
  // Gives a distinguishable name for a repeated or unnamed column, whereas FieldName gives the
  // bare one.
  virtual QString FieldAlias(int FieldNum);
  virtual int FieldIndex(const QString &FieldName);
  virtual int FieldSize(int FieldNum);
  virtual int FieldMaxSize(int FieldNum);
  virtual int FieldPrecision(int FieldNum);
  virtual int FieldDecimals(int FieldNum);
  virtual int FieldType(int FieldNum);
  virtual TFieldType FieldDataType(int FieldNum);
  virtual bool FieldIsNull(int FieldNum);
  virtual bool FieldReadOnly(int FieldNum);
  virtual QString Field(int FieldNum);
  virtual QByteArray FieldBytes(int FieldNum);
  virtual QByteArray FieldPlain(int FieldNum);
  virtual const char *FieldBuffer(int FieldNum);
  virtual QString StringToSql(const QString &Value);

  void GetFieldNames();
  // Moves to the first row whose columns equal the given values; Params is
  // a comma-separated list of name=value pairs.
  bool Locate(const QString &Params);
  // Continues the search of the last Locate from the row after the current one; after Close there
  // is no search left and it returns false.
  bool FindNext();
  QString FieldByName(const QString &FieldName);

protected:
  bool ScanLocate();

  // The three search lists run in parallel: entry i of each belongs to the same condition, so they
  // are to be changed together.
  QStringList FLocFields;
  QStringList FLocValues;
  std::vector<int> FLocIndexes; // resolved column index of each FLocFields entry
  bool FUseCursor = false;
  TDirConnect *FConnect = nullptr;
  TDirTransact *FTransact = nullptr;
  TDirQueryStatus FStatus = qsNone;
  bool FActive = false;
  int FRecno = 0;
  qint64 FAffectedRows = 0;
  // Both flags start true, the mark of a cursor without rows.
  bool FBof = true;
  bool FEof = true;
  QString FSql;
  // Column names of the open result with their column index, sorted case-insensitively.
  std::vector<std::pair<QString, int>> FFieldNames;
  QString FStatementExtraData;
};

// One large object, identified by its handle. Connection and transaction are fixed at
// construction, and only the handle can be replaced later.
class TDirBlob {
public:
  TDirBlob(TDirConnect *AConnect, TDirTransact *ATransact, const TBlobHandle &AHandle);
  virtual ~TDirBlob();
  TDirBlob(const TDirBlob &) = delete;
  TDirBlob &operator=(const TDirBlob &) = delete;

  TDirBlobStatus Status() const { return FStatus; }
  bool Active() const { return FActive; }
  const TBlobHandle &Handle() const { return FHandle; }
  void SetHandle(const TBlobHandle &Value) { FHandle = Value; }
  TDirConnect *Connect() const { return FConnect; }
  TDirTransact *Transact() const { return FaTransact; }
  QString Error() { return GetError(); }
  int Position() { return GetPosition(); }
  QString Value();
  void SetValue(const QString &Value);

  virtual QString GetError();
  virtual int GetPosition();
  virtual void Open(int Mode);
  virtual void Close();
  virtual void CreateBlob();
  virtual void DropBlob();
  // Length and result count char16_t units, and a result of 0 or less ends the reading loop in
  // Value.
  virtual int Read(char16_t *Buffer, int Length);
  virtual int Write(const char16_t *Buffer, int Length);
  virtual void Seek(int Offset, int Origin);
  virtual void ImportFile(const QString &FileName);
  virtual void ExportFile(const QString &FileName);

protected:
  TDirBlobStatus FStatus = bsNone;
  bool FActive = false;
  TBlobHandle FHandle;
  // Has no default value here; the only constructor sets it, together with the transaction and the
  // handle.
  TDirConnect *FConnect;
  TDirTransact *FaTransact;
};
