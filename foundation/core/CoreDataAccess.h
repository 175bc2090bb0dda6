#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The lowest layer of the metadata framework: abstract adapters through
// which the model could reach a database without knowing the data-access
// library (no server kind of this system supplies them; they stay the
// contract for another one), intrusive lists and a hash table on them.

class TCoreConnection : public TPersistent {
public:
  explicit TCoreConnection(QObject *parent = nullptr) : TPersistent(parent) {}

  virtual QString HostName() const = 0;
  virtual void SetHostName(const QString &Value) = 0;
  virtual QString Port() const = 0;
  virtual void SetPort(const QString &Value) = 0;
  virtual QString Login() const = 0;
  virtual void SetLogin(const QString &Value) = 0;
  virtual bool LoginPrompt() const = 0;
  virtual void SetLoginPrompt(bool Value) = 0;
  virtual QString Password() const = 0;
  virtual void SetPassword(const QString &Value) = 0;
  virtual QString DBName() const = 0;
  virtual void SetDBName(const QString &Value) = 0;
  virtual bool Connected() const = 0;
  virtual void SetConnected(bool Value) = 0;

  virtual void Connect() { SetConnected(true); }
  virtual void Disconnect() { SetConnected(false); }
};

class TCoreTransaction : public TPersistent {
public:
  // The connection is ALinkObj when that is a TCoreConnection.
  explicit TCoreTransaction(TPersistent *ALinkObj = nullptr, QObject *parent = nullptr);

  void Assign(TPersistent *Source) override;

  TCoreConnection *Connection() const { return FConnection; }
  // A different connection first disconnects this transaction.
  virtual void SetConnection(TCoreConnection *Value);
  virtual bool Connected() const = 0;
  virtual void SetConnected(bool Value) = 0;
  virtual bool TransactSafe() const = 0;
  virtual void SetTransactSafe(bool Value) = 0;
  virtual bool AutoCommit() const { return false; }
  virtual void SetAutoCommit(bool) {}

  virtual void Connect() { SetConnected(true); }
  virtual void Disconnect() { SetConnected(false); }
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual void Reset() = 0;
  virtual void StartTransaction() = 0;
  virtual bool InTransaction() const = 0;

protected:
  TCoreConnection *FConnection = nullptr;
};

class TCoreQuery : public TPersistent {
public:
  explicit TCoreQuery(QObject *ATransaction = nullptr, QObject *parent = nullptr)
      : TPersistent(parent) {
    Q_UNUSED(ATransaction);
  }

  void Assign(TPersistent *Source) override;

  virtual QObject *Fields() const = 0;
  virtual QString SQL() const = 0;
  virtual void SetSQL(const QString &Value) = 0;
  virtual bool Active() const = 0;
  virtual bool Bof() const = 0;
  virtual bool Eof() const = 0;
  virtual int RecNo() const = 0;
  virtual QObject *Dataset() const = 0;

  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual int Execute() = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Prev() = 0;
  virtual void Next() = 0;
  virtual void Go(int Num) = 0;
  virtual int FieldCount() const = 0;
  virtual int RecordCount() const = 0;
  virtual bool FieldIsNull(int Index) const = 0;
  virtual bool FieldExists(const QString &FieldName) const { return FieldIndex(FieldName) != -1; }
  virtual QString Field(int Index) const = 0;
  virtual QString FieldTypeName(int) const { return QString(); }
  virtual QString FieldByName(const QString &FieldName) const = 0;
  virtual bool FieldByNameAsBoolean(const QString &FieldName) const = 0;
  // -1 when there is no such field.
  virtual int FieldIndex(const QString &FieldName) const = 0;
  virtual QString FieldName(int Index) const = 0;

  int FieldByNameAsIntDef(const QString &FieldName, int Default) const;
};

class TCoreBatch : public TPersistent {
public:
  // The transaction is ALinkObj when that is a TCoreTransaction.
  explicit TCoreBatch(TPersistent *ALinkObj = nullptr, QObject *parent = nullptr);

  TCoreTransaction *Transaction() const { return FTransaction; }
  virtual void SetTransaction(TCoreTransaction *Value) { FTransaction = Value; }
  virtual TStrings *Sql() const = 0;
  virtual void SetSql(TStrings *Value) = 0;
  virtual TNotifyEvent OnAfterExecute() const { return nullptr; }
  virtual TNotifyEvent OnBeforeExecute() const { return nullptr; }
  virtual void SetOnAfterExecute(TNotifyEvent Value) = 0;
  virtual void SetOnBeforeExecute(TNotifyEvent Value) = 0;
  virtual int RowsAffected() const { return 0; }
  virtual void ExecSql() = 0;

protected:
  TCoreTransaction *FTransaction = nullptr;
};

// Receives the monitor's log lines; nothing in this system implements it.
class ILogFileHandler {
public:
  virtual ~ILogFileHandler() = default;
  virtual void WriteLogLine(const QString &Line) = 0;
};

using TGetSQLEvent = std::function<void(QString &SQL, QString &ErrorMessage)>;

class TCoreSQLMonitor : public TPersistent {
public:
  explicit TCoreSQLMonitor(QObject *parent = nullptr) : TPersistent(parent) {}

  bool Active() const { return FActive; }
  void SetActive(bool Value) {
    FActive = Value;
    ActiveChanged();
  }
  int EventsKinds() const { return FEventsKinds; }
  virtual void SetEventsKinds(int Value) { FEventsKinds = Value; }
  ILogFileHandler *LogFile() const { return FLogFile; }
  void SetLogFile(ILogFileHandler *Value) { FLogFile = Value; }
  bool LogToFile() const { return FLogToFile; }
  void SetLogToFile(bool Value) { FLogToFile = Value; }
  bool ShowTime() const { return FShowTime; }
  void SetShowTime(bool Value) { FShowTime = Value; }
  TGetSQLEvent OnGetSQL;

protected:
  virtual void ActiveChanged() {}

private:
  bool FActive = false;
  bool FLogToFile = false;
  ILogFileHandler *FLogFile = nullptr;
  bool FShowTime = false;
  int FEventsKinds = 0;
};

// ---------------------------------------------------------------------------
// Intrusive doubly linked lists

class EContainerException : public Exception {
public:
  using Exception::Exception;
};

class TDLListItem;
class TDLListIterator;

struct TDLList {
  TDLListItem *Head = nullptr;
};
using PDLList = TDLList *;

using TForEachDLListItemCallback = std::function<bool(TDLListItem *AItem, void *Params)>;

// One link of an object in one list; the object owns it, one per list it
// can be in, so that removing it needs no search.
class TDLListItem {
public:
  explicit TDLListItem(QObject *AData = nullptr) : FData(AData) {}
  virtual ~TDLListItem() = default;

  TDLListItem *Next() const { return FNext; }
  void SetNext(TDLListItem *Value) { FNext = Value; }
  TDLListItem *Prev() const { return FPrev; }
  void SetPrev(TDLListItem *Value) { FPrev = Value; }
  QObject *Data() const { return FData; }

  static TDLListItem *InsertIntoList(PDLList AList, TDLListItem *AItem);
  static TDLListItem *RemoveFromList(PDLList AList, TDLListItem *AItem);
  TDLListItem *SetNextItem(TDLListItem *ANext);
  static TDLListIterator *CreateIterator(PDLList AList);
  static void FreeIterator(TDLListIterator *AIterator);
  static bool ForEachFromHead(PDLList AList, const TForEachDLListItemCallback &ACallback,
                              void *AParams);

private:
  TDLListItem *FNext = nullptr;
  TDLListItem *FPrev = nullptr;
  QObject *FData;
};

class TDLListIterator {
public:
  explicit TDLListIterator(PDLList AList) : FList(AList) {}
  void Reset() {
    FCurrentItem = nullptr;
    FStarted = false;
  }
  bool GetNextItem(TDLListItem *&ANextItem);
  bool GetNextData(QObject *&AData);
  // Unlinks every item; items and data are not freed.
  void ClearList();

private:
  PDLList FList;
  TDLListItem *FCurrentItem = nullptr;
  bool FStarted = false;
};

class TDLListTableBase {
public:
  explicit TDLListTableBase(int Size);
  virtual ~TDLListTableBase() = default;

  TDLListItem *InsertIntoTable(int AIndex, TDLListItem *AItem);
  TDLListItem *RemoveFromList(int AIndex, TDLListItem *AItem);
  PDLList GetList(int AIndex);
  int GetSize() const { return int(FTable.size()); }
  int Size() const { return GetSize(); }

private:
  void CheckIndex(int AIndex) const;
  QList<TDLList> FTable;
};

class THashTraitsBase {
public:
  virtual ~THashTraitsBase() = default;
  virtual bool Compare(const void *HashSourceData, QObject *AItemData) const = 0;
  // Both hash values select a list and must lie in 0 .. Size-1.
  virtual int GetSourceHashValue(const void *HashSourceData) const = 0;
  virtual int GetItemHashValue(QObject *AItemData) const = 0;
};

// Implemented by every object stored in a hash table: its link for a table.
class IDLListItemAdapter {
public:
  virtual ~IDLListItemAdapter() = default;
  virtual TDLListItem *GetTDLListItem(int ListID) = 0;
};

using TObjectArray = QList<QObject *>;

class THashTableBase {
public:
  THashTableBase(int ASize, THashTraitsBase *AHashTraits, int AListID, bool ADestroyTraits);
  virtual ~THashTableBase();
  THashTableBase(const THashTableBase &) = delete;
  THashTableBase &operator=(const THashTableBase &) = delete;

  void InsertIntoTable(QObject *AObject);
  void RemoveFromTable(QObject *AObject);
  bool LookUpObject(const void *HashSourceData, QObject *&AObject) const;
  // Every match, most recently inserted first.
  bool LookUpObject(const void *HashSourceData, TObjectArray &FoundObjects) const;

private:
  TDLListItem *ItemOf(QObject *AObject) const;

  TDLListTableBase *FTable;
  THashTraitsBase *FHashTraits;
  int FListID;
  bool FDestroyTraits;
};

enum TServiceMessageStatus { smsSuccess, smsInfo, smsInfoWOPosInc, smsError, smsServerInfo };

// S := Value when S is empty, else S + Separator + Value; nothing for an empty Value.
void AppendWithSeparator(QString &S, const QString &Value, const QString &Separator);
