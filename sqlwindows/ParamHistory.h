#pragma once

#include "foundation/storage/StoringPersistent.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"

#include <QList>
#include <QString>
#include <QStringList>

class TMetaDatabase;
class TMyParameters;
class TParams;

enum TMyParamObjType { mpotUnknown, mpotFunc, mpotProc, mpotTrigger, mpotEvent };

// One stored value of a set.
class TMyParamHistoryValue : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString ParamName READ ParamName WRITE SetParamName)
  Q_PROPERTY(QString ParamValue READ ParamValue WRITE SetParamValue)
  Q_PROPERTY(bool IsNull READ IsNull WRITE SetIsNull)
public:
  explicit TMyParamHistoryValue(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
  QString ParamName() const { return FParamName; }
  void SetParamName(const QString &Value) { FParamName = Value; }
  QString ParamValue() const { return FParamValue; }
  void SetParamValue(const QString &Value) { FParamValue = Value; }
  bool IsNull() const { return FIsNull; }
  void SetIsNull(bool Value) { FIsNull = Value; }

private:
  QString FParamName;
  QString FParamValue;
  bool FIsNull = false;
};

// One set of values with the time it was last used.
class TMyParamHistoryValues : public TCollection {
  Q_OBJECT
  Q_PROPERTY(double Date READ Date WRITE SetDate)
public:
  explicit TMyParamHistoryValues(QObject *Parent = nullptr);
  TMyParamHistoryValue *Add() { return static_cast<TMyParamHistoryValue *>(TCollection::Add()); }
  TMyParamHistoryValue *GetItems(int Index) const {
    return static_cast<TMyParamHistoryValue *>(Items(Index));
  }
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime Value) { FDate = Value; }
  void Assign(TPersistent *Source) override;

private:
  TDateTime FDate = 0;
};

// One recorded set for a routine of a database.
class TMyParamHistoryItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString DBFullName READ DBFullName WRITE SetDBFullName)
  Q_PROPERTY(QString ProcName READ ProcName WRITE SetProcName)
  Q_PROPERTY(TMyParamHistoryValues *Values READ Values WRITE SetValues)
  Q_PROPERTY(int ObjType READ ObjTypeValue WRITE SetObjTypeValue)
public:
  explicit TMyParamHistoryItem(TCollection *Collection = nullptr);
  QString DBFullName() const { return FDBFullName; }
  void SetDBFullName(const QString &Value) { FDBFullName = Value; }
  QString ProcName() const { return FProcName; }
  void SetProcName(const QString &Value) { FProcName = Value; }
  TMyParamHistoryValues *Values() const { return FValues; }
  void SetValues(TMyParamHistoryValues *Value) { FValues->Assign(Value); }
  TMyParamObjType ObjType() const { return FObjType; }
  void SetObjType(TMyParamObjType Value) { FObjType = Value; }
  int ObjTypeValue() const { return int(FObjType); }
  void SetObjTypeValue(int Value);

private:
  QString FDBFullName;
  QString FProcName;
  TMyParamHistoryValues *FValues;
  TMyParamObjType FObjType = mpotUnknown;
};

class TMyParamHistoryColl : public TCollection {
  Q_OBJECT
public:
  explicit TMyParamHistoryColl(QObject *Parent = nullptr);
  TMyParamHistoryItem *Add() { return static_cast<TMyParamHistoryItem *>(TCollection::Add()); }
  TMyParamHistoryItem *GetItems(int Index) const {
    return static_cast<TMyParamHistoryItem *>(Items(Index));
  }
};

// The rows the history list shows for one routine: the column names
// ("clm_date", then "clm_" + parameter name), their captions and per row the
// date, the cell texts and their null flags; newest first.
struct TParamHistoryRow {
  TMyParamHistoryItem *Item = nullptr;
  TDateTime Date = 0;
  QStringList Cells;   // one per parameter column
  QList<bool> IsNulls; // one per parameter column
};
struct TParamHistoryTable {
  QStringList ColumnNames;    // after the date column
  QStringList ColumnCaptions; // the parameter names
  QList<TParamHistoryRow> Rows;
};

// "host.port.database", the key of a database's sets.
QString ParamHistoryDBFullName(TMetaDatabase *Database);

// Every distinct set of values entered per database and routine, kept in
// the user's registry under the program's key: loaded when created, saved
// when freed. The history has no size limit; sets leave it only when the
// user deletes them.
class TMyParamHistory : public TRegStoringPersistent {
  Q_OBJECT
  Q_PROPERTY(TMyParamHistoryColl *ParamHistory READ ParamHistory WRITE SetParamHistory)
public:
  // An empty key path takes the server kind's application key.
  explicit TMyParamHistory(const QString &KeyPath = QString(), QObject *Parent = nullptr);
  ~TMyParamHistory() override;

  TMyParamHistoryColl *ParamHistory() const { return FParamHistory; }
  void SetParamHistory(TMyParamHistoryColl *Value) { FParamHistory->Assign(Value); }

  // Records a set: a stored set of the same routine with the same values
  // only gets the date now.
  void Add(const TParams &Values, const QString &DBFullName, TMyParamObjType ObjType,
           const QString &ProcName);
  void Add(const TParams &Values, TMetaDatabase *Database, TMyParamObjType ObjType,
           const QString &ProcName);
  // The sets of one routine as the history list shows them; parameters of
  // direction OUT have no column.
  TParamHistoryTable Table(const QString &DBFullName, const QString &ProcName,
                           const TMyParameters &Params, TMyParamObjType ObjType) const;
  // Removes the sets of one routine (the ones Table shows).
  void DeleteAll(const QString &DBFullName, const QString &ProcName, TMyParamObjType ObjType);
  void Delete(TMyParamHistoryItem *Item);

private:
  bool Matches(const TMyParamHistoryItem *Item, const QString &DBFullName, const QString &ProcName,
               TMyParamObjType ObjType) const;
  TMyParamHistoryColl *FParamHistory;
};

// The process-wide history, made at start-up and freed (saved) at shut-down.
TMyParamHistory *MyParamHistory();
void CreateMyParamHistory();
void FreeMyParamHistory();
