#pragma once

// The dataset of the data-access layer: the text of a SELECT becomes a
// scrollable, editable result read through field objects. Rows are fetched
// on demand from the direct query; edits are kept with the old image of each
// changed row and written by generated INSERT, UPDATE and DELETE statements
// over the table's key (at once, or in one go with cached updates).
// Parameters, macros, master-detail links, filters and sorts shape which
// rows come and in which order. A server binding derives from it and
// supplies the fetching and the server's literal forms.

#include "dataaccess/components/ZConnect.h"
#include "dataaccess/components/ZTableInfo.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/dataset/SqlBuffer.h"
#include "dataaccess/dataset/SqlFields.h"
#include "dataaccess/dataset/ZParser.h"
#include "dataaccess/direct/ZDirSql.h"

#include "platform/db/DB.h"
#include "platform/rtl/Streams.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TZSqlUpdate;
class TZDataset;

enum TZDatasetOption {
  doParamsAsIs,
  doHourGlass,
  doQueryAllRecords,
  doAutoFillDefs,
  doCalcDefault,
  doQuickOpen,
  doEnableAutoInc,
  doUseRowId,
  doCursorFetch,
  doSqlFilter,
  doRefreshAfterPost,
  doRefreshBeforeEdit,
  doReadOnlyPartialQuery,
  doSqlSort,
  doRowIdInWhere
};
using TZDatasetOptions = unsigned; // bit (1 << TZDatasetOption)
constexpr TZDatasetOptions ZOpt(TZDatasetOption o) {
  return 1u << o;
}
constexpr TZDatasetOptions DefaultDatasetOptions =
    ZOpt(doHourGlass) | ZOpt(doAutoFillDefs) | ZOpt(doUseRowId);

enum TZLinkOption {
  loLinkRequery = 1,
  loCascadeUpdate = 2,
  loCascadeDelete = 4,
  loAlwaysResync = 8
};
using TZLinkOptions = unsigned;

enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };

using TZProgressEvent =
    std::function<void(QObject *Sender, TZProgressStage Stage, TZProgressProc Proc, int Position,
                       int Max, bool &Cancel)>;
using TUpdateRecordEvent =
    std::function<void(TDataSet *DataSet, TUpdateKind UpdateKind, TUpdateAction &UpdateAction)>;
using TKeylessUpdateRecordEvent =
    std::function<void(TDataSet *DataSet, const QString &TableName, bool &AllowUpdate)>;

// A keyless change that the user declined.
class EKeylessUpdateRecordAbort : public EAbort {
public:
  EKeylessUpdateRecordAbort() : EAbort(QStringLiteral("Updating aborted by user!")) {}
};

// The text that marks a column without a server default.
inline QString NoDefaultMarker() {
  return QString(QChar(0));
}

// One column of the result as the dataset knows it: where it comes from on
// the server and what the server says about it.
struct TZColumnDesc {
  QString Database;
  QString Table; // empty for an expression
  QString Field;
  QString Alias;
  QString TypeName;
  TFieldType FieldType = ftUnknown;
  int Length = 0;
  int Decimals = 0;
  int Precision = 0;
  bool AutoInc = false;
  bool ServerDefault = false; // the default is computed by the server (a function)
  bool IsNull = true;
  QString Default = NoDefaultMarker();
  bool ReadOnly = false;
  int FieldNo = -1; // 0-based result column
  int OriginalType = 0;
  TField *FieldObj = nullptr;
};

struct TZKeyDesc {
  QString Table;
  QString Name;
  QStringList Fields;
  TKeyType KeyType = ktNone;
};

// A row held by the dataset: its values as the server's text (bytes for
// binary columns; invalid for NULL), its sequence number and change mark.
struct TZRow : TRecordBuffer {
  int Index = 0;
  TZRecordType RecordType = ztUnmodified;
};

class TZFieldDef : public TFieldDef {
public:
  TZFieldDef(TFieldDefs *Owner, const QString &Name, TFieldType DataType, int Size, bool Required,
             int FieldNo, int OriginalFieldType)
      : TFieldDef(Owner, Name, DataType, Size, Required, FieldNo),
        FOriginalFieldType(OriginalFieldType) {}
  int OriginalFieldType() const { return FOriginalFieldType; }

private:
  int FOriginalFieldType;
};

// A fixed-point value that travels as a currency: four decimal places.
class TZBCDField : public TBCDField {
public:
  TZBCDField() { FSize = 4; }
  int DataSize() const override { return 8; }
  QVariant AsVariant() const override;
};

class TZIntegerField : public TIntegerField {
public:
  int OriginalFieldType() const { return FOriginalFieldType; }
  void SetOriginalFieldType(int Value) { FOriginalFieldType = Value; }

private:
  int FOriginalFieldType = 0;
};

class TZLargeintField : public TLargeintField {
public:
  explicit TZLargeintField(TFieldType DataType = ftLargeint) : TLargeintField(DataType) {}
  int OriginalFieldType() const { return FOriginalFieldType; }
  void SetOriginalFieldType(int Value) { FOriginalFieldType = Value; }

private:
  int FOriginalFieldType = 0;
};

// Auto-increment values are 64-bit: a column above 2147483647 reads whole.
class TZAutoIncField : public TZLargeintField {
public:
  TZAutoIncField() : TZLargeintField(ftAutoInc) {}
};

// The whole string, whatever the field's Size.
class TZWideStringField : public TWideStringField {
public:
  int DataSize() const override { return 4; }
  QByteArray AsBytes() const override;
};

// NULL reads as an empty string, never as a NULL variant.
class TZWideMemoField : public TWideMemoField {
public:
  QVariant AsVariant() const override;
  void SetAsVariant(const QVariant &Value) override;
};

// The dataset's link to its parameter source.
class TZQueryDataLink : public TDataLink {
public:
  explicit TZQueryDataLink(TZDataset *AQuery) : FQuery(AQuery) {}

protected:
  void ActiveChanged() override;
  void RecordChanged(TField *Field) override;

private:
  TZDataset *FQuery;
};

class TZDataset : public TDataSet, public TZDatasetLink {
  Q_OBJECT
public:
  explicit TZDataset(QObject *AOwner = nullptr);
  ~TZDataset() override;

  // Connection
  TZDatabase *Database() const { return FDatabase; }
  void SetDatabase(TZDatabase *Value);
  TZTransact *Transaction() const { return FTransact; }
  void SetTransaction(TZTransact *Value);
  TDirQuery *Query() const { return FQuery.get(); }
  int Version() const { return 50300; }
  TDatabaseType DatabaseType() const { return FDatabaseType; }
  void SetDatabaseType(TDatabaseType Value) { FDatabaseType = Value; }

  // Statement
  QString Sql() const { return FSql; }
  void SetSql(const QString &Value);
  QString RealSQL();
  const QString &StatementExtraData() const { return FStatementExtraData; }
  void SetStatementExtraData(const QString &Value) { FStatementExtraData = Value; }
  TZDatasetOptions Options() const { return FOptions; }
  void SetOptions(TZDatasetOptions Value);
  bool HasOption(TZDatasetOption o) const { return FOptions & ZOpt(o); }
  bool RequestLive() const { return FRequestLive; }
  void SetRequestLive(bool Value) { FRequestLive = Value; }
  bool ReadOnly() const { return !FRequestLive; }
  void SetReadOnly(bool Value) { FRequestLive = !Value; }
  qint64 RowsAffected() const { return FRowsAffected; }
  bool AutoOpen() const override { return FAutoOpen; }
  int CurRec() const { return FCurRec; }
  void SetCurRec(int Value) { FCurRec = Value; }
  void ExecSql();

  // Parameters and macros
  TParams *Params() { return &FParams; }
  void SetParams(const TParams *Value) { FParams.AssignValues(Value); }
  int ParamCount() const { return FParams.Count(); }
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value);
  TParam *ParamByName(const QString &Value) { return FParams.ParamByName(Value); }
  TParams *Macros() { return &FMacros; }
  int MacroCount() const { return FMacros.Count(); }
  bool MacroCheck() const { return FMacroCheck; }
  void SetMacroCheck(bool Value);
  QChar MacroChar() const { return FMacroChar; }
  void SetMacroChar(QChar Value) { FMacroChar = Value; }
  TParam *MacroByName(const QString &Value) { return FMacros.ParamByName(Value); }
  bool IsValidParamName(const QString &Value) const;
  virtual QString ParamToSql(const QVariant &Value, TFieldType DataType);
  QString ValueToSql(const QVariant &Value) { return ParamToSql(Value, ftUnknown); }
  TDataSource *DataSource() const override { return FDataLink.DataSource(); }
  void SetDataSource(TDataSource *Value);

  // Editing
  bool CanModify() const override { return FRequestLive && FCanModify; }
  bool CachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool Value) { FCachedUpdates = Value; }
  TUpdateMode UpdateMode() const { return FUpdateMode; }
  void SetUpdateMode(TUpdateMode Value) { FUpdateMode = Value; }
  TZSqlUpdate *UpdateObject() const { return FUpdateObject; }
  void SetUpdateObject(TZSqlUpdate *Value);
  bool UpdatesPending() const;
  TUpdateStatus UpdateStatus() const override;
  void ApplyUpdates();
  void CommitUpdates();
  void CancelUpdates();
  void RevertRecord();
  bool RefreshCurrentRow();
  TZUpdateRecordTypes ShowRecordTypes() const { return FShowRecordTypes; }
  void SetShowRecordTypes(TZUpdateRecordTypes Value);
  QString StringToSql(const QString &Value);
  void SaveToStream(TStream *Stream);
  void SaveToFile(const QString &FileName);
  void LoadFromStream(TStream *Stream);
  void LoadFromFile(const QString &FileName);
  // The value of a field before (Old) or after the pending change of the
  // current row; false for NULL.
  bool GetChangeValue(const TField *Field, bool Old, QVariant &Value);

  // Records
  int RecordCount() override;
  int RecNo() override;
  void SetRecNo(int Value) override;
  bool IsSequenced() override { return !Filtered(); }
  bool BookmarkValid(const TBookmark &Bookmark) override;
  int CompareBookmarks(const TBookmark &B1, const TBookmark &B2) override;
  bool GetRecordAt(int RecIndex, TRecordBuffer &Buffer) override;
  int FetchedRecordCount() override;
  bool CanFetchMore() override;
  void FetchMore(int Count) override;
  TRecordBuffer *GetActiveRecBuf() override;
  QVariant FieldValueToStored(const TField *Field, const QVariant &Value) const override;
  void Resync(TResyncMode Mode) override;

  // Filters, sorting, search
  void SetFilterText(const QString &Value) override;
  void SetFiltered(bool Value) override;
  void SqlFilterRefresh(bool bForce);
  const QStringList &SortFields() const { return FSortFields; }
  void SetSortFields(const QStringList &Value);
  void SortByField(const QString &Fields);
  void SortDescByField(const QString &Fields);
  void SortInverse();
  void SortClear();
  TIndexDefs *IndexDefs() { return &FIndexDefs; }
  QString IndexName() const { return FFieldsIndex ? QString() : FIndexName; }
  void SetIndexName(const QString &Value);
  QString IndexFieldNames() const { return FFieldsIndex ? FIndexName : QString(); }
  void SetIndexFieldNames(const QString &Value);
  void GetIndexNames(QStringList &List);
  bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options) override;
  QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues,
                  const QString &ResultFields) override;
  void FormKeyValues(QString &KeyFields, QVariant &KeyValues);

  // Master-detail
  TDataSource *MasterSource() const { return FMasterLink.DataSource(); }
  void SetMasterSource(TDataSource *Value);
  const QString &LinkFields() const { return FLinkFields; }
  void SetLinkFields(const QString &Value);
  TZLinkOptions LinkOptions() const { return FLinkOptions; }
  void SetLinkOptions(TZLinkOptions Value) { FLinkOptions = Value; }

  // Descriptions of the open result (for the grid and the metadata model).
  const std::vector<TZColumnDesc> &ColumnDescs() const { return FColumns; }
  const std::vector<TZKeyDesc> &KeyDescs() const { return FKeys; }
  TZColumnDesc *FieldDescOf(const TField *Field);
  QString GetFieldStrType(const QString &FieldName);
  const QString &ExtraWhere() const { return FExtraWhere; }

  // TZDatasetLink
  void CloseDataset() override { Close(); }
  void OpenDataset() override { Open(); }
  bool DatasetActive() const override { return Active(); }
  TZDatabase *LinkDatabase() const override { return FDatabase; }
  TZTransact *LinkTransaction() const override { return FTransact; }
  void SetLinkDatabase(TZDatabase *Value) override { SetDatabase(Value); }

  QString ErrorStr;
  bool SkipBlobs = false;

  TZProgressEvent OnProgress;
  TUpdateRecordEvent OnUpdateRecord;
  TDataSetErrorEvent OnApplyUpdateError;
  TKeylessUpdateRecordEvent OnKeylessUpdateRecordEvent;

protected:
  // What a server binding supplies.
  virtual void FetchNextRecord() = 0;
  // Fills the column and key descriptions of the tables of the result.
  virtual void DefineTableDefs() = 0;
  virtual bool GetFieldRealName(int FieldNum, QString &Database, QString &OrgTableName,
                                QString &OrgFieldName);
  virtual QString ProcessIdent(const QString &Value) { return Value; }
  virtual bool IsQuotedIdentSupported() { return true; }
  virtual QString FieldValueToSql(const QString &Value, const TZColumnDesc &Desc);
  virtual QString FormWherePart(const TZColumnDesc &Desc, const TZRow &Record);
  virtual void FillExcludedParamNames(QStringList &List) { List.clear(); }
  virtual bool CheckAffectedRows() { return true; }
  virtual void PrepareQueryConnection();
  virtual void OpenQuery() { FQuery->Open(); }
  virtual QString EvaluateDefaultValue(const TZColumnDesc &Desc, const QString &Expression);
  virtual bool IsRecordVisible(int Index);
  bool LocalFilterActive() const;
  virtual void ExecuteRecordUpdate(const TZRow &OldRecord, TZRow &NewRecord);
  virtual void AfterPostRecord(const TZRow &OldRecord, TZRow &NewRecord);
  virtual void AdjustFieldDefType(const TZColumnDesc *Desc, TFieldType &DataType, int &Size);
  virtual bool IsFieldRequired(int Column, const TZColumnDesc *Desc);
  virtual QString SqlStringPrefix() { return QString(); }
  std::unique_ptr<TField> CreateFieldOfType(TFieldType DataType) override;
  void Notification(QObject *AComponent, TOperation Operation) override;

  // TDataSet
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override;
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer &Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalInitRecord(TRecordBuffer &Buffer) override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  void InternalGotoBookmark(const TBookmark &Bookmark) override;
  void InternalSetToRecord(const TRecordBuffer &Buffer) override;
  bool FindRecord(bool Restart, bool GoForward) override;

  // For bindings: a new row appended in arrival order.
  TZRow *AppendRow();
  std::vector<TZColumnDesc> FColumns;
  std::vector<TZKeyDesc> FKeys;
  QStringList FTables; // "database\ntable" of the tables of the result, first = target
  std::unique_ptr<TDirQuery> FQuery;
  TDatabaseType FDatabaseType = dtUnknown;
  QStringList FExcludedParamNames;

  void LinkDatabaseAndTransaction();
  QString EncodeSqlText(const QString &Text) const { return Text; }
  QString StatementText();
  void FetchRemainingRows(bool Force);
  void FetchRow();
  void RequeryCursor();
  void DoProgress(TZProgressStage Stage, TZProgressProc Proc, int Position);
  QString QuotedTableName(const QString &Table) const;
  QString TableOfDesc(const TZColumnDesc &D) const;
  QString ValueText(const TZRow &Row, const TZColumnDesc &D) const;
  bool HasUniqueKey(const QString &Table);
  std::vector<int> GetKeyFieldList(const QString &Table, bool KeysOnly);
  QString FormWhereClause(const QString &Table, const TZRow &Old, const TZRow *New);
  QString FormKeyWhereClause(const QString &Table, const TZRow &Record);
  bool RefreshRecord(TZRow &Record);
  void FormKeyValuesOf(const TZRow &Record, bool KeysOnly, QVariant &KeyValues, QString &KeyFields);
  int LocateRecordIndex(const QString &KeyFields, const QVariant &KeyValues,
                        TLocateOptions Options);

private:
  friend class TZQueryDataLink;
  void ParamSourceChanged();
  void SetParamsFromDataSource();
  void MasterChanged();
  void MasterDisabled();
  void ApplyMasterLink();
  bool DefineLinkFields();
  bool CheckMasterState(TDataSet *DataSet);
  void DefineFieldDefs();
  void BindColumns();
  void ClearRows();
  void RebuildList();
  void ApplySort();
  void SortRecords(const QStringList &Fields, bool Descending, bool Inverse, bool Clear);
  void SetIndex(const QString &Name, bool FieldsIndex);
  void CheckCanModify();
  void PostEditedRecord();
  void InternalAddRecord(bool Append);
  void PostUpdatesNow();
  void FlushCachedUpdates();
  void CommitCachedRecords();
  TZRow *FindCache(int Index);
  void RemoveCache(int Index);
  int IndexOfRow(int Index) const;
  void RemoveRow(TZRow *Row);
  std::vector<int> ResolveColumns(const QString &Names) const;
  void ParseParams();
  int CompareRows(const TZRow *A, const TZRow *B) const;

  TZDatabase *FDatabase = nullptr;
  TZTransact *FTransact = nullptr;
  QString FSql;
  QString FStatementExtraData;
  TZDatasetOptions FOptions = DefaultDatasetOptions;
  bool FRequestLive = false;
  bool FCanModify = false;
  bool FAutoOpen = false;
  bool FNewValueState = false;
  qint64 FRowsAffected = 0;
  int FCurRec = -1;
  TParams FParams;
  TParams FMacros;
  bool FParamCheck = false;
  bool FMacroCheck = false;
  QChar FMacroChar = u'%';
  bool FCachedUpdates = false;
  TUpdateMode FUpdateMode = upWhereKeyOnly;
  TZSqlUpdate *FUpdateObject = nullptr;
  TZUpdateRecordTypes FShowRecordTypes =
      (1u << ztModified) | (1u << ztInserted) | (1u << ztUnmodified);
  QStringList FSortFields;
  std::vector<int> FSortColumns;
  bool FSortDescending = false;
  bool FSortInverse = false;
  TIndexDefs FIndexDefs;
  QString FIndexName;
  bool FFieldsIndex = false;
  QString FExtraWhere;
  QString FExtraOrderBy;

  std::vector<std::unique_ptr<TZRow>> FStore; // arrival order
  std::vector<TZRow *> FList;                 // listed order
  std::vector<TZRow> FCache;                  // old images of changed rows
  int FNextIndex = 0;
  TZRow FOldImage; // scratch of old-value reads

  TMasterDataLink FMasterLink;
  TZQueryDataLink FDataLink;
  QString FLinkFields;
  TZLinkOptions FLinkOptions = loAlwaysResync;
  std::vector<int> FMasterFields; // master column positions
  QStringList FDetailFields;
  std::vector<int> FDetailColumns;
  QVector<QVariant> FFilterValues; // master's link values for local link filtering
  bool FLinkFilter = false;
  bool FLinkCheck = false;
  int FMasterIndex = -1;
  TZParser FParser; // the local filter expression
};
