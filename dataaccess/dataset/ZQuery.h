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
#include "dataaccess/dataset/SqlParser.h"
#include "dataaccess/dataset/ZParser.h"
#include "dataaccess/components/ZDirSql.h"

#include "platform/db/DB.h"
#include "platform/db/FieldValueView.h"
#include "platform/rtl/Streams.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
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

// The error of an open whose statement ran but gave no result set (a CALL
// of a procedure that selects nothing): the statement itself succeeded.
inline QString NoResultSetError() {
  return QStringLiteral("The statement returned no result set");
}

// A keyless change that the user declined.
class EKeylessUpdateRecordAbort : public EAbort {
public:
  EKeylessUpdateRecordAbort() : EAbort(QStringLiteral("Updating aborted by user!")) {}
};

// The text that marks a column without a server default.
inline QString NoDefaultMarker() {
  return QString(QChar(0));
}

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

// A field's column in its dataset's record layout as found at a read, kept
// by the field for the reads after it: good while the dataset's columns are
// those of Generation (a number no other layout of any dataset has).
struct TFieldDescCache {
  const TFieldDesc *Desc = nullptr;
  uint64_t Generation = 0;
};

// How a field of the dataset finds the record it reads without the general
// way (a variant made by the dataset, then converted by the field): while
// the dataset browses, the fields below read their value from the record's
// bytes; while it edits, or shows old and new values, they go the general way.
class TZFieldReader {
public:
  // The value block of the field's column in the record it reads now
  // (after the null byte); nullptr for NULL. False when the general way
  // must decide, or when the column is not kept as Type.
  bool Read(const TField *Field, TFieldType Type, const uint8_t *&Value) const;
  // The same where the field's dataset is known to be Source.
  bool ReadFrom(TZDataset *Source, const TField *Field, TFieldType Type,
                const uint8_t *&Value) const;
  // The field's dataset when it is one of these, found once.
  TZDataset *Source(const TField *Field) const {
    const TDataSet *dataSet = Field->DataSet();
    if (dataSet != FOf)
      FindSource(dataSet);
    return FSource;
  }
  // The field's column as the source's FieldRecord last found it.
  TFieldDescCache &DescCache() const { return FDesc; }

private:
  void FindSource(const TDataSet *DataSet) const;

  mutable const TDataSet *FOf = nullptr; // the dataset FSource was found for
  mutable TZDataset *FSource = nullptr;
  mutable TFieldDescCache FDesc;
};

// A fixed-point value that travels as a currency: four decimal places.
class TZBCDField : public TBCDField {
public:
  TZBCDField() { FSize = 4; }
  int DataSize() const override { return 8; }
  QVariant AsVariant() const override;
  double AsFloat() const override;

private:
  TZFieldReader FReader;
};

class TZIntegerField : public TIntegerField {
public:
  int OriginalFieldType() const { return FOriginalFieldType; }
  void SetOriginalFieldType(int Value) { FOriginalFieldType = Value; }
  QVariant AsVariant() const override;
  QString AsString() const override;
  void AppendText(QString &Text) const override;
  int AsInteger() const override;

  // How the field finds its column in its record (kept between reads).
  const TZFieldReader &Reader() const { return FReader; }

private:
  int FOriginalFieldType = 0;
  TZFieldReader FReader;
};

class TZLargeintField : public TLargeintField {
public:
  explicit TZLargeintField(TFieldType DataType = ftLargeint) : TLargeintField(DataType) {}
  int OriginalFieldType() const { return FOriginalFieldType; }
  void SetOriginalFieldType(int Value) { FOriginalFieldType = Value; }
  // A BIT column's 64 bits, kept as the signed number of the same bits: its
  // text and its value are the unsigned number the server holds.
  bool HoldsBits() const { return FOriginalFieldType == 16; }
  QVariant AsVariant() const override;
  QString AsString() const override;
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
  void AppendText(QString &Text) const override;
  qint64 AsLargeInt() const override;
  bool CompareValues(const QVariant &A, const QVariant &B, int &Result) const override;

  // How the field finds its column in its record (kept between reads).
  const TZFieldReader &Reader() const { return FReader; }

private:
  int FOriginalFieldType = 0;
  TZFieldReader FReader;
};

// An exact decimal: its text, every digit kept.
class TZFMTBCDField : public TFMTBCDField {
public:
  QVariant AsVariant() const override;
  QString AsString() const override;
  void AppendText(QString &Text) const override;
  bool CompareValues(const QVariant &A, const QVariant &B, int &Result) const override;

  // How the field finds its column in its record (kept between reads).
  const TZFieldReader &Reader() const { return FReader; }

private:
  TZFieldReader FReader;
};

class TZFloatField : public TFloatField {
public:
  QVariant AsVariant() const override;
  QString AsString() const override;
  double AsFloat() const override;

  // How the field finds its column in its record (kept between reads).
  const TZFieldReader &Reader() const { return FReader; }

private:
  TZFieldReader FReader;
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
  QVariant AsVariant() const override;
  QString AsString() const override;
  void AppendText(QString &Text) const override;

  // How the field finds its column in its record (kept between reads).
  const TZFieldReader &Reader() const { return FReader; }

private:
  TZFieldReader FReader;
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

class TZDataset : public TDataSet,
                  public TZDatasetLink,
                  public ISqlBufferDataset,
                  public IFieldValueReader {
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
  TDatabaseType DatabaseType() const override { return FDatabaseType; }
  void SetDatabaseType(TDatabaseType Value) { FDatabaseType = Value; }

  // Statement
  QString Sql() const;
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
  // The statement's analysis, the fetched rows and the old images of changed rows.
  TSqlParser *SqlParser() const { return FSqlParser.get(); }
  TSqlBuffer *SqlBuffer() const { return FSqlBuffer.get(); }
  TSqlBuffer *CacheBuffer() const { return FCacheBuffer.get(); }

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
  void SetMacroChar(QChar Value);
  TParam *MacroByName(const QString &Value) { return FMacros.ParamByName(Value); }
  bool IsValidParamName(const QString &Value) const;
  virtual QString ParamToSql(const QVariant &Value, TFieldType DataType);
  QString ValueToSql(const QVariant &Value) { return ParamToSql(Value, ftUnknown); }
  TDataSource *DataSource() const override { return FDataLink.DataSource(); }
  void SetDataSource(TDataSource *Value);
  // The parameters (with their values) in the stored "ParamData" form, and back.
  void WriteParamData(TStream *Stream) const;
  void ReadParamData(TStream *Stream);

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
  // Posts of many new rows (a paste, an import) on a dataset that writes
  // each post at once: between BeginPostBatch and EndPostBatch a new row's
  // post waits, and FlushPostBatch (or the post of any other change) sends
  // the waiting rows in multi-row INSERTs, read back in one statement per
  // block where the dataset reads back what it posts. A row the server
  // refuses leaves the dataset and goes to OnRowError with its place among
  // the new rows posted since BeginPostBatch (0 for the first) and the
  // server's message; the rows before and after it are written. OnRowError
  // must not throw.
  using TPostBatchError = std::function<void(int Row, const QString &Message)>;
  void BeginPostBatch(TPostBatchError OnRowError);
  void FlushPostBatch();
  void EndPostBatch();
  bool InPostBatch() const { return FInPostBatch; }
  int PostBatchCount() const { return int(FBatchRows.size()); }
  TZUpdateRecordTypes ShowRecordTypes() const { return FSqlBuffer->FilterTypes(); }
  void SetShowRecordTypes(TZUpdateRecordTypes Value);
  QString StringToSql(const QString &Value);
  void SaveToStream(TStream *Stream);
  void SaveToFile(const QString &FileName);
  void LoadFromStream(TStream *Stream);
  void LoadFromFile(const QString &FileName);
  // The value of a field before (Old) or after the pending change of the
  // current row; false for NULL.
  bool GetChangeValue(const TField *Field, bool Old, QVariant &Value);
  // Record constraints checked at every post, besides the fields' own.
  QStringList &Constraints() { return FConstraints; }
  // A stream over a blob or memo field of the active record.
  std::unique_ptr<TStream> CreateBlobStream(TField *Field, TBlobStreamMode Mode);

  // Records
  int RecordCount() override;
  int RecNo() override;
  void SetRecNo(int Value) override;
  bool IsSequenced() override { return !Filtered(); }
  // No record the filter passes before (after) the current one; after it
  // also none left to read. Nothing is read to find it.
  bool IsFirstRecord() override;
  bool IsLastRecord() override;
  bool BookmarkValid(const TBookmark &Bookmark) override;
  int CompareBookmarks(const TBookmark &B1, const TBookmark &B2) override;
  bool GetRecordAt(int RecIndex, TRecordBuffer &Buffer) override;
  // The integers, exact decimals and wide strings of the dataset's own
  // fields are written from the record: the same text as the field's
  // TextOfStored, without the variant.
  bool GetBufferFieldText(const TRecordBuffer &Buffer, const TField *Field, QString &Text) override;
  int FetchedRecordCount() override;
  bool CanFetchMore() override;
  void FetchMore(int Count) override;
  TRecordBuffer *GetActiveRecBuf() override;
  bool GetFieldData(const TField *Field, QVariant &Value) override;
  bool GetFieldIsNull(const TField *Field) override;
  void SetFieldData(TField *Field, const QVariant &Value) override;
  QVariant FieldValueToStored(const TField *Field, const QVariant &Value) const override;
  void Resync(TResyncMode Mode) override;
  void DataEvent(TDataEvent Event, qintptr Info) override;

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
  virtual void FormKeyValues(QString &KeyFields, QVariant &KeyValues);

  // Master-detail
  TDataSource *MasterSource() const { return FMasterLink.DataSource(); }
  void SetMasterSource(TDataSource *Value);
  const QString &LinkFields() const { return FLinkFields; }
  void SetLinkFields(const QString &Value);
  TZLinkOptions LinkOptions() const { return FLinkOptions; }
  void SetLinkOptions(TZLinkOptions Value) { FLinkOptions = Value; }

  // The column description of a field of this dataset, or nullptr.
  TFieldDesc *FieldDescOf(const TField *Field) const;
  // The server's type code of a column's result (its field definition's).
  int OriginalTypeOf(const TFieldDesc *FieldDesc) const;
  QString GetFieldStrType(const QString &FieldName);
  int GetFieldExtraInfo(const TField *Field) const;
  QString ExtraWhere() const { return FSqlParser->ExtraWhere(); }
  // The value of a column of a buffered record as the text generated
  // statements start from (the word NULL for NULL).
  virtual QString FieldValueText(const TFieldDesc *FieldDesc, const TRecordData *Record) const;
  // The record of the main buffer at the current position, or nullptr.
  PRecordData CurrentRecord() const;
  // Whether the record at the current position has the sequence number Index.
  bool AtBookmarkIndex(int32_t Index) const;
  // The server's text of a date or time field (a column kept as text) in
  // the record the field reads, without a copy: valid until that record
  // changes. False for NULL, for other columns and while the values are
  // being edited.
  Q_ALWAYS_INLINE bool StoredText(const TField *Field, QByteArrayView &Text) {
    // Browsing, the record the field reads is found inline.
    const TFieldDesc *d = nullptr;
    const TRecordData *record = FieldRecord(Field, d);
    return record ? StoredTextOf(d, record, Text) : StoredTextOfState(Field, Text);
  }
  // The record the data fields read in the dataset's state (see
  // FieldRecord), or nullptr.
  const TRecordData *ReadRecord() {
    // Browsing, as a grid or an export reads: the active record.
    if (State() == dsBrowse) [[likely]]
      return FNewValueState || !HasActiveRecord()
                 ? nullptr
                 : static_cast<const TRecordData *>(FActiveBuffer.Record);
    if (FNewValueState)
      return nullptr;
    // Old, new and current values come another way; the other states read
    // the buffer GetRecordFieldData finds the value in for the general way
    // (as DataSetActiveRecBuf gives it), all told apart in one step.
    const void *record;
    switch (State()) {
    case dsNewValue:
    case dsCurValue:
    case dsOldValue:
    case dsInactive:
    case dsOpening:
      return nullptr;
    case dsCalcFields:
      if (!CalcBuffer())
        return nullptr;
      record = CalcBuffer()->Record;
      break;
    default:
      if (!HasActiveRecord())
        return nullptr;
      record = FActiveBuffer.Record;
      break;
    }
    return static_cast<const TRecordData *>(record);
  }
  // The column of the result that a data field reads, or nullptr (also for
  // a calculated field, whose offset comes after them): one unsigned
  // comparison with both counts.
  const TFieldDesc *OffsetDesc(const TField *Field) const {
    const auto offset = size_t(unsigned(Field->Offset()));
    if (offset >= std::min(size_t(FFieldDefs.Count()), FOffsetDescs.size()))
      return nullptr;
    return FOffsetDescs[offset];
  }
  // The record of the main or cache buffer that a data field reads as it
  // stands (browsing, filtering, calculating), with the field's column;
  // nullptr when its value comes another way (editing, old and new values).
  // Asked for every value a grid shows or an export writes: the states that
  // read another record are told apart first, so that the buffer is the one
  // the general dataset gives.
  const TRecordData *FieldRecord(const TField *Field, const TFieldDesc *&Desc) {
    const TRecordData *record = ReadRecord();
    if (!record)
      return nullptr;
    const TFieldDesc *d = OffsetDesc(Field);
    if (!d)
      return nullptr;
    Desc = d;
    return record;
  }
  // The same for a field that keeps its column between reads in Cache: the
  // column is looked for again only after the record layout was made anew.
  const TRecordData *FieldRecord(const TField *Field, const TFieldDesc *&Desc,
                                 TFieldDescCache &Cache) {
    const TRecordData *record = ReadRecord();
    if (!record)
      return nullptr;
    if (Cache.Generation != FOffsetDescsGeneration) [[unlikely]] {
      const TFieldDesc *d = OffsetDesc(Field);
      if (!d)
        return nullptr;
      Cache.Desc = d;
      Cache.Generation = FOffsetDescsGeneration;
    }
    Desc = Cache.Desc;
    return record;
  }
  // The server's text a record keeps for a date or time column; false for
  // NULL and other columns.
  static bool StoredTextOf(const TFieldDesc *Desc, const TRecordData *Record,
                           QByteArrayView &Text) {
    const char *text = KeptTextOf(Desc, Record);
    if (!text)
      return false;
    Text = QByteArrayView(text, KeptTextSize(text, Desc->DataSize));
    return true;
  }
  // Where that text is kept (in Desc->DataSize bytes, ended by a zero byte
  // where it is shorter); nullptr for NULL and other columns.
  static const char *KeptTextOf(const TFieldDesc *Desc, const TRecordData *Record) {
    if (!Desc || !TSqlBuffer::IsDateTimeText(Desc))
      return nullptr;
    const uint8_t *block = TSqlBuffer::FieldBlock(Desc, Record);
    if (block[0]) // NULL
      return nullptr;
    return reinterpret_cast<const char *>(block + 1);
  }
  // StoredText of the record of the dataset's state, where FieldRecord
  // finds none.
  bool StoredTextOfState(const TField *Field, QByteArrayView &Text);
  // IFieldValueReader: integers, floats and wide strings of the dataset's
  // own fields, from the record FieldRecord finds, as the fields read them.
  int FieldValueRoute(const TField *Field) override;
  bool ReadFieldValue(const TField *Field, int Route, TFieldValueView &Value) override;

  // TZDatasetLink
  void CloseDataset() override { Close(); }
  void OpenDataset() override { Open(); }
  bool DatasetActive() const override { return Active(); }
  TZDatabase *LinkDatabase() const override { return FDatabase; }
  TZTransact *LinkTransaction() const override { return FTransact; }
  void SetLinkDatabase(TZDatabase *Value) override { SetDatabase(Value); }

  // ISqlBufferDataset
  bool HasProgress() const override { return static_cast<bool>(OnProgress); }
  void DoProgress(TZProgressStage Stage, TZProgressProc Proc, int Position, int Max) override;

  QString ErrorStr;
  bool SkipBlobs = false;

  TZProgressEvent OnProgress;
  TUpdateRecordEvent OnUpdateRecord;
  TDataSetErrorEvent OnApplyUpdateError;
  TKeylessUpdateRecordEvent OnKeylessUpdateRecordEvent;

protected:
  // What a server binding supplies: the next row of the open result into a
  // new record of the main buffer, and the columns and indices of a table.
  virtual void FetchNextRecord() = 0;
  // Once the records have their layout at opening: a binding whose rows
  // wait with the client library reads them all into records here.
  virtual void FetchWaitingRows() {}
  virtual void AddTableFields(const TZTableInfo *Table, TSqlFields *SqlFields) = 0;
  virtual void AddTableIndices(const TZTableInfo *Table, TSqlFields *SqlFields,
                               TSqlIndices *SqlIndices) = 0;
  // A binding's own class of main buffer (made with this dataset), taken
  // while closed; the cache buffer follows it.
  void UseSqlBuffer(std::unique_ptr<TSqlBuffer> Buffer);
  // Bytes a field's value takes in a record; date and time values are kept
  // as the server's text.
  virtual int RecordDataSize(const TField *Field);
  static constexpr int DateTimeTextSize = 27;
  virtual bool GetFieldRealName(int FieldNum, QString &Database, QString &OrgTableName,
                                QString &OrgFieldName);
  virtual QString ProcessIdent(const QString &Value) { return Value; }
  virtual QString ProcessFieldIdent(const QString &Value) { return ProcessIdent(Value); }
  virtual bool IsQuotedIdentSupported() { return true; }
  virtual QString GetFieldTableName(const TFieldDesc *FieldDesc) { return FieldDesc->Table; }
  virtual QString GetFieldColumnName(const TFieldDesc *FieldDesc) { return FieldDesc->Field; }
  virtual QString FieldValueToSql(const QString &Value, const TFieldDesc *FieldDesc);
  virtual QString FormWherePart(const TFieldDesc *FieldDesc, const TRecordData *Record);
  // The condition of a column where the row is told by all its columns: it
  // must not fit a twin that the column's comparison takes for equal.
  virtual QString FormRowWherePart(const TFieldDesc *FieldDesc, const TRecordData *Record) {
    return FormWherePart(FieldDesc, Record);
  }
  virtual void FillExcludedParamNames(QStringList &List) { List.clear(); }
  virtual bool CheckAffectedRows() { return true; }
  virtual void PrepareQueryConnection();
  virtual void OpenQuery() { FQuery->Open(); }
  virtual bool IsQueryEmpty() { return FQuery->Sql().trimmed().isEmpty(); }
  virtual QString EvaluateDefaultValue(const TFieldDesc *FieldDesc, const QString &Expression);
  virtual void SetDefaultFieldValue(const TFieldDesc *FieldDesc, const QString &Text,
                                    PRecordData Record);
  virtual bool IsDefaultApplicable(const TFieldDesc *FieldDesc);
  // Whether the listed record at Index is one the dataset shows. Asked for
  // every row a walk reads: without a filter every record is, and the
  // filter's work takes no part.
  bool IsRecordVisible(int Index) {
    return Index >= 0 && Index < FSqlBuffer->Count() && ListedRecordVisible(Index);
  }
  // IsRecordVisible of an index known to be one of the listed records.
  bool ListedRecordVisible(int Index) {
    if (!Filtered() && !FForceFilter) [[likely]]
      return true;
    return FilterAccepts(Index);
  }
  // Whether the filter (the filter event, then the filter's expression) takes
  // the record at Index, a listed one.
  bool FilterAccepts(int Index);
  bool LocalFilterActive() const;
  // Whether the rows of the buffer stay put between fetches (false where one
  // record is reused for every row), so a place found among them holds.
  virtual bool KeepsFetchedRows() { return true; }
  virtual void PrepareInsertedRecord(PRecordData Record) { Q_UNUSED(Record); }
  virtual void ExecuteRecordUpdate(const TRecordData *OldRecord, PRecordData NewRecord);
  // A column of the table of new rows (its position in the record buffer's
  // descriptions): whether an INSERT writes it, and whether a NULL in it is
  // left out for the server to fill.
  struct TInsertColumn {
    int Position;
    bool Written;
    bool ServerFillsNull;
    bool AutoIncrement;
  };
  std::vector<TInsertColumn> InsertColumnsOf(const QString &TableName);
  // The columns of those that a new row's INSERT names.
  void InsertColumns(const std::vector<TInsertColumn> &Columns, const TRecordData *Record,
                     std::vector<int> &Positions);
  // The literal of a column of a new row in its INSERT.
  QString InsertLiteral(const TFieldDesc *FieldDesc, const TRecordData *Record);
  // The columns and values of a new row's INSERT into the table.
  void InsertParts(const QString &TableName, const TRecordData *Record, QStringList &Columns,
                   QStringList &Values);
  // Whether the row's auto-increment column waits for the server's value.
  bool WaitsForServerIdentity(const std::vector<TInsertColumn> &Columns, const TRecordData *Record);
  // Sends the new rows of the cache from First on (as many as have the same
  // columns and no identity to read back, at most MaxRows) in one INSERT.
  // Returns the rows (cache copy, live record) it wrote; none when fewer
  // than two qualify or the server refused the statement (then Refused, if
  // given, is the number of rows the statement held).
  std::vector<std::pair<PRecordData, PRecordData>>
  SendInsertBatch(int First, int *Refused = nullptr, int MaxRows = std::numeric_limits<int>::max());
  // Reads back rows just written, as RefreshRecord does one by one, in one
  // statement per block of rows.
  void RefreshRecords(const std::vector<PRecordData> &Records);
  virtual void AfterPostRecord(const TRecordData *OldRecord, PRecordData NewRecord);
  // Stores a not-NULL column of the query's row into Record; Changed (when
  // asked for) is set when the value differs from the one it had.
  virtual void RefreshFieldFromQuery(const TFieldDesc *FieldDesc, PRecordData Record, bool *Changed,
                                     int Column, TDirQuery *Query);
  virtual void InitBlobFields(PRecordData Record);
  virtual void AdjustFieldDefType(const TFieldDesc *FieldDesc, TFieldType &DataType, int &Size);
  // A result column as the server's own metadata shows it (after its
  // description and type were chosen, before the field definition is made).
  virtual void AdjustResultColumn(int Column, TFieldDesc *FieldDesc, TFieldType &DataType,
                                  int &Size) {
    Q_UNUSED(Column);
    Q_UNUSED(FieldDesc);
    Q_UNUSED(DataType);
    Q_UNUSED(Size);
  }
  virtual bool IsFieldRequired(int Column, const TFieldDesc *FieldDesc);
  virtual QString SqlStringPrefix() { return QString(); }
  virtual void FlushCachedUpdates();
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
  bool GetRecordFieldData(const void *Record, const TField *Field, QVariant &Value) override;

  std::unique_ptr<TDirQuery> FQuery;
  TDatabaseType FDatabaseType = dtUnknown;
  QStringList FExcludedParamNames;

  void LinkDatabaseAndTransaction();
  QString EncodeSqlText(const QString &Text) const { return Text; }
  // The parser's text with parameters, macros, filter and sort put in.
  QString StatementText();
  // That text as it is sent to the server.
  QString SentStatementText();
  void FetchRemainingRows(bool Force);
  void FetchRow();
  void RequeryCursor();
  void DoProgress(TZProgressStage Stage, TZProgressProc Proc, int Position);
  // The target table as written in statements, and its name.
  const TZTableInfo *TargetTable() const;
  QString QuotedTableName(const TZTableInfo *Table);
  bool HasUniqueKey(const TZTableInfo *Table);
  std::vector<int> GetKeyFieldList(const TZTableInfo *Table, bool KeysOnly);
  // The columns that tell the record's row: its key's, or every column of
  // the table when a unique key holds a NULL in the record (Keyed false).
  std::vector<int> RowFieldList(const TZTableInfo *Table, const TRecordData *Record,
                                bool *Keyed = nullptr);
  QString FormWhereClause(const TZTableInfo *Table, const TRecordData *Old, const TRecordData *New);
  QString FormKeyWhereClause(const TZTableInfo *Table, const TRecordData *Record);
  bool RefreshRecord(PRecordData Record);
  // Reads the row the condition (" WHERE …") finds into Record when it
  // finds exactly one (Found); answers whether a value changed.
  bool ReadRowInto(const TZTableInfo *Table, const QString &Where, PRecordData Record,
                   bool *Found = nullptr);
  // The condition on the given columns of Record (" WHERE …"; empty for none).
  QString WhereOfColumns(const std::vector<int> &Columns, const TRecordData *Record);
  void FormKeyValuesOf(const TRecordData *Record, bool KeysOnly, QVariant &KeyValues,
                       QString &KeyFields);
  int LocateRecordIndex(const QString &KeyFields, const QVariant &KeyValues,
                        TLocateOptions Options);
  // A value of the buffer as the platform's fields read it, and back.
  QVariant BufferToPlatform(const TFieldDesc *FieldDesc, const TRecordData *Record) const;
  void PlatformToBuffer(const TFieldDesc *FieldDesc, const QVariant &Value, PRecordData Record);
  // Stores the text of a column read from the server (conversion failures leave NULL).
  void StoreServerText(const TFieldDesc *FieldDesc, const QString &Text, PRecordData Record);
  // Makes the buffer stand for the record, whose fields are read from it
  // (inline: every move of a walk).
  static void PointBufferAt(const TRecordData *Record, TRecordBuffer &Buffer) {
    Buffer.Record = Record;
    // The bookmark's storage is taken again when nobody else holds it (as
    // a move's buffer does, row after row: then it is only written).
    if (Buffer.Bookmark.size() != qsizetype(sizeof(int32_t)))
      Buffer.Bookmark.resize(sizeof(int32_t));
    std::memcpy(Buffer.Bookmark.data(), &Record->Index, sizeof(int32_t));
    Buffer.BookmarkFlag = bfCurrent;
  }

private:
  friend class TZQueryDataLink;
  class TParserLink;
  const ISqlParserDataset *ParserLink() const;
  void ParamSourceChanged();
  void SetParamsFromDataSource();
  void MasterChanged();
  void MasterDisabled();
  void ApplyMasterLink();
  void LocateMasterRecord();
  void CascadeMasterChange();
  bool DefineLinkFields();
  int FindLinkField(TZDataset *DataSet, const QString &Name) const;
  bool CheckMasterState(TDataSet *DataSet);
  void DefineFieldDefs();
  void BindBuffers();
  void CheckCanModify();
  void ValidateConstraints();
  void PostEditedRecord();
  void InternalAddRecord(bool Append);
  // The common end of posting the record of Index: the filter, the write
  // (Undo puts the buffer back when it fails) and the sort order.
  void FinishPost(int Index, const std::function<void()> &Undo, bool NewRow = false);
  void PostUpdatesNow();
  void SendPostBatch();
  void CommitCachedRecords();
  int FindCache(int Index) const;
  void RemoveCache(int Index);
  void ParseParams();
  void SortRecords(const QString &Fields, TSortType Type, bool Inverse, bool Clear);
  void SetIndex(const QString &Name, bool FieldsIndex);
  void ClearBuffers(bool Force);
  void RecordToPlatform(const TRecordData *Record, TRecordBuffer &Buffer) const;
  void PlatformToRecord(const TRecordBuffer &Buffer, PRecordData Record);
  PRecordData ScratchRecord() const;
  const TRecordData *StateRecord() const;
  void SyncParserParams();
  QVariant CheckedValue(const TFieldDesc *FieldDesc, const QVariant &Value) const;

  TZDatabase *FDatabase = nullptr;
  TZTransact *FTransact = nullptr;
  QString FStatementExtraData;
  TZDatasetOptions FOptions = DefaultDatasetOptions;
  bool FRequestLive = false;
  bool FCanModify = false;
  bool FAutoOpen = false;
  bool FNewValueState = false;
  qint64 FRowsAffected = 0;
  int FCurRec = -1;
  // Where GetRecordAt last found a record under a local filter expression
  // (its visible number and its row), so that reading the records in turn
  // walks on from there instead of counting from the first row each time.
  // Any data event, a resync, another row count or filter drops it.
  struct TVisiblePlace {
    int Visible = -1;
    int Row = -1;
    int Rows = -1;
    const TSqlBuffer *Buffer = nullptr;
    QString Equation;
  };
  TVisiblePlace FVisiblePlace;
  int VisibleRowAt(int RecIndex);
  TParams FParams;
  TParams FMacros;
  TZSqlParamList FParserParams;
  TZSqlParamList FParserMacros;
  bool FParamCheck = false;
  bool FMacroCheck = false;
  QChar FMacroChar = u'%';
  bool FCachedUpdates = false;
  bool FInPostBatch = false;
  std::vector<std::pair<int, int>> FBatchRows; // the new rows waiting: record index, place
  int FBatchPosted = 0;                        // new rows posted since BeginPostBatch
  TPostBatchError FOnBatchRowError;
  TUpdateMode FUpdateMode = upWhereKeyOnly;
  // New rows (by record index) of a table without a key whose values the
  // server filled in and that could not be read back: no condition tells
  // such a row from the rows beside it.
  QSet<int> FUntoldRows;
  TZSqlUpdate *FUpdateObject = nullptr;
  QStringList FSortFields;
  TIndexDefs FIndexDefs;
  QString FIndexName;
  bool FFieldsIndex = false;
  QStringList FConstraints;

  std::unique_ptr<TParserLink> FParserLink;
  std::unique_ptr<TSqlParser> FSqlParser;
  std::unique_ptr<TSqlBuffer> FSqlBuffer;
  std::unique_ptr<TSqlBuffer> FCacheBuffer;
  TSqlFields FResultFields;                     // one description per result column
  std::vector<const TFieldDesc *> FOffsetDescs; // the record buffer's column of each data field
  // Made anew with every change of FOffsetDescs (see TFieldDescCache).
  uint64_t FOffsetDescsGeneration = NewDescsGeneration();
  static uint64_t NewDescsGeneration();
  // Whether GetBufferFieldText writes a data field's text from the record,
  // found once for the field of each offset.
  struct TRecordText {
    const TField *Field = nullptr;
    bool FromRecord = false;
  };
  std::vector<TRecordText> FRecordTexts;
  QString FTableDatabase;                       // database of the target table, from the result
  mutable PRecordData FScratch = nullptr;       // conversions of written values
  mutable TRecordBuffer FStateBuffer;           // old and new values seen by the platform

  TMasterDataLink FMasterLink;
  TZQueryDataLink FDataLink;
  QString FLinkFields;
  TZLinkOptions FLinkOptions = loAlwaysResync;
  std::vector<int> FMasterFields; // master column positions
  QStringList FDetailFields;
  bool FLinkCheck = false;
  bool FForceFilter = false; // the filter expression applies to a record search
  int FMasterIndex = -1;
  TZParser FParser;   // the local filter expression
  TZParser FCCParser; // constraint expressions
};
