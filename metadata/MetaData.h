#pragma once

// The extraction base that knows a registered database: which tables to
// write (with new names, row conditions and limits), which tables' rows to
// write, and the events a wizard follows. A server's extractor builds the
// script in Extract.

#include "metadata/BaseMeta.h"
#include "platform/rtl/Classes.h"
#include "sqllang/ExtractMetaData.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A table whose rows are written.
class TDataTable {
public:
  TDataTable() = default;
  explicit TDataTable(const QString &Name) : FName(Name) {}

  const QString &Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  // The columns to write; empty means all.
  const QStringList &FieldList() const { return FFieldList; }
  void SetFieldList(const QStringList &Value) { FFieldList = Value; }
  int StartRow() const { return FStartRow; }
  void SetStartRow(int Value) { FStartRow = Value; }
  // The caller's row count; 0 or less when unknown.
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value) { FRowCount = Value; }
  bool Extracted() const { return FExtracted; }
  void SetExtracted(bool Value) { FExtracted = Value; }

private:
  QString FName;
  QStringList FFieldList;
  int FStartRow = 0;
  int FRowCount = 0;
  bool FExtracted = false;
};

// The data tables of an extraction, in the order they were added. Names are
// compared exactly (table names are case-sensitive on this system's servers).
class TDataTables {
public:
  TDataTables() = default;
  TDataTables(const TDataTables &Source) { Assign(Source); }
  TDataTables &operator=(const TDataTables &Source) {
    if (this != &Source)
      Assign(Source);
    return *this;
  }

  TDataTable *Add(const QString &Name, const QStringList &FieldList = {}, int StartRow = 0,
                  int RowCount = 0);
  TDataTable *FindDataTable(const QString &Name) const;
  TDataTable *GetItems(int Index) const;
  int IndexOf(const QString &Name) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  void Assign(const TDataTables &Source);

private:
  std::vector<std::unique_ptr<TDataTable>> FItems;
};

using TMetadataExtractionEvent = std::function<void(
    TAbstractMetaData *Sender, const QString &Message, QObject *Object, bool &Abort)>;
using TMetadataExtractionFinishEvent =
    std::function<void(TAbstractMetaData *Sender, QObject *Object)>;
using TExtractionErrorEvent =
    std::function<void(TAbstractMetaData *Sender, const QString &ObjectName,
                       const std::exception &Error, bool &Abort)>;
using TExtractionStatusEvent =
    std::function<void(TAbstractMetaData *Sender, const QString &Status)>;
using TStartExtractionEvent = std::function<void(TAbstractMetaData *Sender, TStream *Stream)>;

class TMetaData : public TAbstractMetaData {
public:
  TMetaData();
  ~TMetaData() override;

  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  virtual void SetManagerDatabase(TManagerDatabase *Value) { FManagerDatabase = Value; }

  // The tables to extract; sorted when assigned.
  TStringList *TableList() const { return FTableList.get(); }
  void SetTableList(const TStrings *Value);
  void SetTableList(const QStringList &Value);
  // name=value: the name under which a table is written.
  TStringList *RenameTables() const { return FRenameTables.get(); }
  void SetRenameTables(const TStrings *Value);
  TDataTables *DataTables() const { return FDataTables.get(); }
  void SetDataTables(const TDataTables &Value) { *FDataTables = Value; }
  // name=value: a condition for a table's rows.
  TStringList *WhereList() const { return FWhereList.get(); }
  void SetWhereList(const TStrings *Value);
  // name=value: the most rows to write for a table.
  TStringList *LimitList() const { return FLimitList.get(); }
  void SetLimitList(const TStrings *Value);

  // Writes the script into the stream.
  virtual void Extract(TStream *Stream) = 0;

  TMetadataExtractionEvent OnExtractMetadata;
  TMetadataExtractionFinishEvent OnExtractMetadataFinish;
  TExtractionErrorEvent OnExtractionError;
  TExtractionStatusEvent OnExtractionStatus;
  TStartExtractionEvent OnStartExtraction;

protected:
  TManagerDatabase *FManagerDatabase = nullptr;
  std::unique_ptr<TStringList> FTableList;
  std::unique_ptr<TStringList> FRenameTables;
  std::unique_ptr<TDataTables> FDataTables;
  std::unique_ptr<TStringList> FWhereList;
  std::unique_ptr<TStringList> FLimitList;
};
