#pragma once

// The data-aware dataset framework of the program: dataset states and the
// navigation and editing protocol, field definitions and field objects,
// parameters, index definitions, bookmarks, calculated fields and the data
// links through which views follow a dataset. A concrete dataset supplies
// the records; the framework keeps one active record buffer, the state
// machine and the notifications.

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Field types of a dataset column, in the platform's order (the order is
// part of stored layouts, so new values go at the end only).
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
  ftOraTimeStamp,
  ftOraInterval,
  ftLongWord,
  ftShortint,
  ftByte,
  ftExtended,
  ftConnection,
  ftParams,
  ftStream,
  ftTimeStampOffset,
  ftObject,
  ftSingle
};

// Where a buffered row stands relative to the data set.
enum TBookmarkFlag : unsigned char { bfCurrent, bfBOF, bfEOF, bfInserted };

// A failure of a database component: misuse (not connected, no database)
// or a server error reported by a component.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
};

// Raises EDatabaseError with the given text.
[[noreturn]] void DatabaseError(const QString &message);

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
  deConnectChange,
  deReconcileError,
  deDisabledStateChange
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
enum TDataAction { daFail, daAbort, daRetry };
enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
enum TResyncModeItem { rmExact = 1, rmCenter = 2 };
using TResyncMode = unsigned;
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;
enum TIndexOption {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,
  ixExpression = 16,
  ixNonMaintained = 32
};
using TIndexOptions = unsigned;
enum TFieldAttribute { faHiddenCol = 1, faReadonly = 2, faRequired = 4, faLink = 8, faFixed = 16 };
using TFieldAttributes = unsigned;

// A bookmark is opaque to everything but its dataset; empty means none.
using TBookmark = QByteArray;

class TDataSet;
class TDataSource;
class TFieldDefs;

// The values of one record as the framework holds them: data fields at the
// start (by field number), calculated fields after them. A dataset that
// keeps records of its own may point at one instead of copying its data
// fields: they are read from it when a field asks (see
// TDataSet::GetRecordFieldData), and Values holds the calculated ones only.
struct TRecordBuffer {
  QVector<QVariant> Values; // an invalid QVariant is NULL
  TBookmark Bookmark;
  TBookmarkFlag BookmarkFlag = bfCurrent;
  const void *Record = nullptr;

  // Member by member: a move swaps the buffers for every row read.
  friend void swap(TRecordBuffer &A, TRecordBuffer &B) noexcept {
    A.Values.swap(B.Values);
    A.Bookmark.swap(B.Bookmark);
    std::swap(A.BookmarkFlag, B.BookmarkFlag);
    std::swap(A.Record, B.Record);
  }
};

// ---------------------------------------------------------------------------
// Field definitions

class TFieldDef {
public:
  TFieldDef(TFieldDefs *Owner, const QString &Name, TFieldType DataType, int Size, bool Required,
            int FieldNo);
  virtual ~TFieldDef();

  const QString &Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  bool Required() const { return FAttributes & faRequired; }
  void SetRequired(bool Value);
  int FieldNo() const { return FFieldNo; }
  TFieldAttributes Attributes() const { return FAttributes; }
  void SetAttributes(TFieldAttributes Value) { FAttributes = Value; }
  TFieldDefs *Collection() const { return FOwner; }

private:
  TFieldDefs *FOwner;
  QString FName;
  TFieldType FDataType;
  int FSize;
  int FPrecision = 0;
  int FFieldNo;
  TFieldAttributes FAttributes = 0;
};

class TFieldDefs {
public:
  explicit TFieldDefs(TDataSet *DataSet = nullptr) : FDataSet(DataSet) {}
  TDataSet *DataSet() const { return FDataSet; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TFieldDef *Items(int Index) const { return FItems.at(Index).get(); }
  TFieldDef *operator[](int Index) const { return Items(Index); }
  TFieldDef *Add(const QString &Name, TFieldType DataType, int Size = 0, bool Required = false);
  TFieldDef *AddFieldDef(std::unique_ptr<TFieldDef> Def);
  TFieldDef *Find(const QString &Name) const; // raises "Field 'x' not found"
  int IndexOf(const QString &Name) const;
  void Clear() { FItems.clear(); }
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool Value) { FUpdated = Value; }

private:
  TDataSet *FDataSet;
  std::vector<std::unique_ptr<TFieldDef>> FItems;
  bool FUpdated = false;
};

// ---------------------------------------------------------------------------
// Fields

class TField {
public:
  explicit TField(TFieldType DataType = ftUnknown);
  virtual ~TField();
  TField(const TField &) = delete;
  TField &operator=(const TField &) = delete;

  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value);
  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }
  QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const QString &Value) { FDisplayLabel = Value; }
  TFieldType DataType() const { return FDataType; }
  int FieldNo() const { return FFieldNo; }
  void SetFieldNo(int Value) { FFieldNo = Value; }
  int Index() const;
  int Size() const { return FSize; }
  virtual void SetSize(int Value) { FSize = Value; }
  virtual int DataSize() const;
  // Digits of a second's fraction that the column keeps for its times and
  // date-times (TIME(6), DATETIME(3)); 0 where it keeps none.
  virtual int FractionDigits() const { return 0; }
  // An integer that names rather than counts (a year): shown without digit
  // grouping, whatever format the other integers take.
  virtual bool PlainDigits() const { return false; }
  bool Required() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind Value) { FFieldKind = Value; }
  bool Calculated() const { return FFieldKind == fkCalculated || FFieldKind == fkInternalCalc; }
  const QString &DefaultExpression() const { return FDefaultExpression; }
  void SetDefaultExpression(const QString &Value) { FDefaultExpression = Value; }
  const QString &CustomConstraint() const { return FCustomConstraint; }
  void SetCustomConstraint(const QString &Value) { FCustomConstraint = Value; }
  const QString &ImportedConstraint() const { return FImportedConstraint; }
  void SetImportedConstraint(const QString &Value) { FImportedConstraint = Value; }
  int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : FSize; }
  void SetDisplayWidth(int Value) { FDisplayWidth = Value; }
  // Position of the value in a record buffer (set by the dataset).
  int Offset() const { return FOffset; }
  void SetOffset(int Value) { FOffset = Value; }

  bool IsNull() const;
  void Clear();
  QVariant Value() const { return AsVariant(); }
  void SetValue(const QVariant &Value) { SetAsVariant(Value); }
  virtual QVariant AsVariant() const;
  virtual void SetAsVariant(const QVariant &Value);
  virtual QString AsString() const;
  // Appends the text AsString gives to Text: a reader of the texts of many
  // values keeps one buffer for them, and a field that reads its value
  // where its dataset keeps it writes the text there without a text of
  // its own on the way.
  virtual void AppendText(QString &Text) const;
  virtual void SetAsString(const QString &Value);
  QString AsWideString() const { return AsString(); }
  void SetAsWideString(const QString &Value) { SetAsString(Value); }
  virtual int AsInteger() const;
  virtual void SetAsInteger(int Value) { SetAsVariant(Value); }
  virtual qint64 AsLargeInt() const;
  virtual void SetAsLargeInt(qint64 Value) { SetAsVariant(QVariant::fromValue<qlonglong>(Value)); }
  virtual double AsFloat() const;
  virtual void SetAsFloat(double Value) { SetAsVariant(Value); }
  virtual double AsCurrency() const { return AsFloat(); }
  virtual void SetAsCurrency(double Value) { SetAsFloat(Value); }
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool Value) { SetAsVariant(Value); }
  virtual QDateTime AsDateTime() const;
  virtual void SetAsDateTime(const QDateTime &Value) { SetAsVariant(Value); }
  virtual QByteArray AsBytes() const;
  virtual void SetAsBytes(const QByteArray &Value) { SetAsVariant(Value); }
  virtual QString DisplayText() const { return AsString(); }

  // The field's typed value of a stored value (a record buffer's entry);
  // Null() for NULL.
  virtual QVariant ValueOf(const QVariant &Stored) const;
  // The text of a typed value as AsString shows it.
  virtual QString TextOf(const QVariant &Value) const;
  // TextOf(ValueOf(Stored)): the text a grid shows for a stored value. A
  // field may write it without making the typed value's variant.
  virtual QString TextOfStored(const QVariant &Stored) const { return TextOf(ValueOf(Stored)); }
  // Orders two typed values of the field (neither NULL) as the server
  // orders the column: Result is negative, zero or positive as A is below,
  // equal to or above B. False where the field has no order of its own
  // beyond its values' kinds.
  virtual bool CompareValues(const QVariant &A, const QVariant &B, int &Result) const {
    (void)A;
    (void)B;
    (void)Result;
    return false;
  }

  // Called before a new value is written in edit or insert state.
  std::function<void(TField *Sender, const QVariant &NewValue)> OnValidate;
  std::function<void(TField *Sender)> OnChange;

protected:
  TDataSet *FDataSet = nullptr;
  QString FFieldName;
  QString FDisplayLabel;
  TFieldType FDataType;
  int FFieldNo = 0;
  int FSize = 0;
  int FDisplayWidth = 0;
  int FOffset = -1;
  bool FRequired = false;
  bool FReadOnly = false;
  bool FVisible = true;
  TFieldKind FFieldKind = fkData;
  QString FDefaultExpression;
  QString FCustomConstraint;
  QString FImportedConstraint;
};

class TStringField : public TField {
public:
  explicit TStringField(TFieldType DataType = ftString) : TField(DataType) { FSize = 20; }
  QVariant ValueOf(const QVariant &Stored) const override;
};
class TWideStringField : public TStringField {
public:
  TWideStringField() : TStringField(ftWideString) {}
};
class TGuidField : public TStringField {
public:
  TGuidField() : TStringField(ftGuid) { FSize = 38; }
};
class TNumericField : public TField {
public:
  using TField::TField;
};
class TIntegerField : public TNumericField {
public:
  explicit TIntegerField(TFieldType DataType = ftInteger) : TNumericField(DataType) {}
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
};
class TSmallintField : public TIntegerField {
public:
  TSmallintField() : TIntegerField(ftSmallint) {}
};
class TWordField : public TIntegerField {
public:
  TWordField() : TIntegerField(ftWord) {}
};
class TAutoIncField : public TIntegerField {
public:
  TAutoIncField() : TIntegerField(ftAutoInc) {}
};
class TLargeintField : public TNumericField {
public:
  explicit TLargeintField(TFieldType DataType = ftLargeint) : TNumericField(DataType) {}
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
};
class TFloatField : public TNumericField {
public:
  explicit TFloatField(TFieldType DataType = ftFloat) : TNumericField(DataType) {}
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
  // The fixed count of decimals the server writes the column with (a
  // DOUBLE(M,D), a progress it computes); -1 for a floating value.
  int Decimals() const { return FDecimals; }
  void SetDecimals(int Value) { FDecimals = Value; }

private:
  int FDecimals = -1;
};
class TCurrencyField : public TFloatField {
public:
  TCurrencyField() : TFloatField(ftCurrency) {}
};
// Fixed-point values held as a currency (four decimal places).
class TBCDField : public TNumericField {
public:
  TBCDField() : TNumericField(ftBCD) { FSize = 4; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
  double AsCurrency() const override;

protected:
  int FPrecision = 0;
};
// Exact decimals: the value is its decimal text, so no digit is lost.
class TFMTBCDField : public TNumericField {
public:
  TFMTBCDField() : TNumericField(ftFMTBcd) { FSize = 8; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  QVariant ValueOf(const QVariant &Stored) const override;

protected:
  int FPrecision = 15;
};
class TBooleanField : public TField {
public:
  TBooleanField() : TField(ftBoolean) {}
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
};
class TDateTimeField : public TField {
public:
  explicit TDateTimeField(TFieldType DataType = ftDateTime) : TField(DataType) {}
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
};
class TDateField : public TDateTimeField {
public:
  TDateField() : TDateTimeField(ftDate) {}
};
class TTimeField : public TDateTimeField {
public:
  TTimeField() : TDateTimeField(ftTime) {}
};
class TBinaryField : public TField {
public:
  explicit TBinaryField(TFieldType DataType = ftBytes) : TField(DataType) {}
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
};
class TBytesField : public TBinaryField {
public:
  TBytesField() : TBinaryField(ftBytes) {}
};
class TVarBytesField : public TBinaryField {
public:
  TVarBytesField() : TBinaryField(ftVarBytes) {}
};
class TBlobField : public TField {
public:
  explicit TBlobField(TFieldType DataType = ftBlob) : TField(DataType) {}
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
};
class TGraphicField : public TBlobField {
public:
  TGraphicField() : TBlobField(ftGraphic) {}
};
class TMemoField : public TBlobField {
public:
  explicit TMemoField(TFieldType DataType = ftMemo) : TBlobField(DataType) {}
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
};
class TWideMemoField : public TMemoField {
public:
  TWideMemoField() : TMemoField(ftWideMemo) {}
};
class TVariantField : public TField {
public:
  TVariantField() : TField(ftVariant) {}
};

// The platform's field class of a data type; nullptr for types without one.
std::unique_ptr<TField> CreateDefaultField(TFieldType DataType);

// The fields of a dataset, in their order; the list owns them.
class TFields {
public:
  explicit TFields(TDataSet *DataSet) : FDataSet(DataSet) {}
  int Count() const { return static_cast<int>(FList.size()); }
  TField *Fields(int Index) const { return FList.at(Index).get(); }
  TField *operator[](int Index) const { return Fields(Index); }
  TField *Add(std::unique_ptr<TField> Field);
  TField *FindField(const QString &Name) const;
  TField *FieldByName(const QString &Name) const; // raises "Field 'x' not found"
  TField *FieldByNumber(int FieldNo) const;
  int IndexOf(const TField *Field) const;
  void Clear() { FList.clear(); }

private:
  TDataSet *FDataSet;
  std::vector<std::unique_ptr<TField>> FList;
};

// ---------------------------------------------------------------------------
// Parameters

class TParams;

class TParam {
public:
  TParam(TParams *Owner, const QString &Name = QString(), TParamType ParamType = ptInput);

  const QString &Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType Value) { FParamType = Value; }
  bool Bound() const { return FBound; }
  void SetBound(bool Value) { FBound = Value; }
  bool IsNull() const;
  void Clear();
  const QVariant &Value() const { return FValue; }
  void SetValue(const QVariant &Value);
  QString AsString() const { return IsNull() ? QString() : FValue.toString(); }
  void SetAsString(const QString &Value);
  int AsInteger() const { return FValue.toInt(); }
  void SetAsInteger(int Value);
  qint64 AsLargeInt() const { return FValue.toLongLong(); }
  void SetAsLargeInt(qint64 Value);
  double AsFloat() const { return FValue.toDouble(); }
  void SetAsFloat(double Value);
  bool AsBoolean() const { return FValue.toBool(); }
  void SetAsBoolean(bool Value);
  void SetAsDateTime(const QDateTime &Value);
  void AssignField(const TField *Field);
  void Assign(const TParam *Source);

private:
  TParams *FOwner;
  QString FName;
  TFieldType FDataType = ftUnknown;
  TParamType FParamType;
  QVariant FValue;
  bool FBound = false;
};

class TParams {
public:
  TParams() = default;
  TParams(const TParams &) = delete;
  TParams &operator=(const TParams &) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TParam *Items(int Index) const { return FItems.at(Index).get(); }
  TParam *operator[](int Index) const { return Items(Index); }
  TParam *CreateParam(TFieldType DataType, const QString &Name, TParamType ParamType);
  TParam *Add(const QString &Name) { return CreateParam(ftUnknown, Name, ptInput); }
  TParam *FindParam(const QString &Name) const;
  TParam *ParamByName(const QString &Name) const; // raises "Parameter 'x' not found"
  void Clear() { FItems.clear(); }
  void Assign(const TParams *Source);
  // Copies the values of the parameters of the same names.
  void AssignValues(const TParams *Source);
  bool IsEqual(const TParams *Other) const;

private:
  std::vector<std::unique_ptr<TParam>> FItems;
};

// ---------------------------------------------------------------------------
// Index definitions

class TIndexDef {
public:
  TIndexDef(const QString &Name, const QString &Fields, TIndexOptions Options)
      : FName(Name), FFields(Fields), FOptions(Options) {}
  const QString &Name() const { return FName; }
  const QString &Fields() const { return FFields; }
  TIndexOptions Options() const { return FOptions; }
  const QString &DescFields() const { return FDescFields; }
  void SetDescFields(const QString &Value) { FDescFields = Value; }

private:
  QString FName;
  QString FFields;
  TIndexOptions FOptions;
  QString FDescFields;
};

class TIndexDefs {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TIndexDef *Items(int Index) const { return FItems.at(Index).get(); }
  TIndexDef *operator[](int Index) const { return Items(Index); }
  TIndexDef *Add(const QString &Name, const QString &Fields, TIndexOptions Options);
  int IndexOf(const QString &Name) const;
  TIndexDef *Find(const QString &Name) const; // raises "Index 'x' not found"
  void Clear() { FItems.clear(); }
  void Assign(const TIndexDefs *Source);
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool Value) { FUpdated = Value; }

private:
  std::vector<std::unique_ptr<TIndexDef>> FItems;
  bool FUpdated = false;
};

// ---------------------------------------------------------------------------
// Data links

// One observer of a dataset through a data source; a view or a detail
// dataset derives from it and overrides the notifications it needs.
class TDataLink {
public:
  TDataLink();
  virtual ~TDataLink();
  TDataLink(const TDataLink &) = delete;
  TDataLink &operator=(const TDataLink &) = delete;

  TDataSource *DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource *Value);
  TDataSet *DataSet() const;
  bool Active() const { return FActive; }
  bool Editing() const { return FEditing; }
  int RecordCount() const;
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Edit();
  void UpdateRecord();

  // Called by the data source.
  void DataEvent(TDataEvent Event, qintptr Info);
  void UpdateState();

protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int Distance) {
    (void)Distance;
    DataSetChanged();
  }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField *Field) { (void)Field; }
  virtual void UpdateData() {}

private:
  friend class TDataSource;
  TDataSource *FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
  bool FReadOnly = false;
  bool FUpdating = false;
};

// A master dataset's link for a detail: knows the master's link fields and
// tells the detail when the master moves or closes.
class TMasterDataLink : public TDataLink {
public:
  explicit TMasterDataLink(TDataSet *DataSet) : FDetail(DataSet) {}
  const QString &FieldNames() const { return FFieldNames; }
  void SetFieldNames(const QString &Value);
  QList<TField *> Fields() const;
  TDataSet *Detail() const { return FDetail; }

  std::function<void()> OnMasterChange;
  std::function<void()> OnMasterDisable;

protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;
  void RecordChanged(TField *Field) override;

private:
  TDataSet *FDetail;
  QString FFieldNames;
};

class TDataSource : public TComponent {
  Q_OBJECT
public:
  explicit TDataSource(QObject *AOwner = nullptr);
  ~TDataSource() override;

  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TDataSetState State() const;
  bool AutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool Value) { FAutoEdit = Value; }
  bool IsLinkedTo(TDataSet *DataSet) const;

  std::function<void(TDataSource *Sender, TField *Field)> OnDataChange;
  std::function<void(TDataSource *Sender)> OnStateChange;
  // Before the record's values are taken (a post): a view with changes of
  // its own writes them into the fields now.
  std::function<void(TDataSource *Sender)> OnUpdateData;

  // Called by the dataset.
  void DataEvent(TDataEvent Event, qintptr Info);
  void NotifyLinks(TDataEvent Event, qintptr Info);

private:
  friend class TDataLink;
  friend class TDataSet;
  void AddDataLink(TDataLink *Link);
  void RemoveDataLink(TDataLink *Link);

  TDataSet *FDataSet = nullptr;
  QList<TDataLink *> FDataLinks;
  bool FEnabled = true;
  bool FAutoEdit = true;
  TDataSetState FState = dsInactive;
};

// ---------------------------------------------------------------------------
// Dataset

class TDataSet : public TComponent {
  Q_OBJECT
public:
  using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;
  using TDataSetErrorEvent =
      std::function<void(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)>;
  using TFilterRecordEvent = std::function<void(TDataSet *DataSet, bool &Accept)>;

  explicit TDataSet(QObject *AOwner = nullptr);
  ~TDataSet() override;

  // State and opening
  bool Active() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  // Whether a step back (forward) from the current record finds none: Bof
  // (Eof) tells it only once a step has tried. A dataset that knows its
  // records (those its filter passes, whether rows are left to read) tells
  // it on the record itself.
  virtual bool IsFirstRecord() { return FBof || !FActiveRecord; }
  virtual bool IsLastRecord() { return FEof || !FActiveRecord; }
  bool IsEmpty() const;
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool DefaultFields() const { return FDefaultFields; }
  bool Found() const { return FFound; }

  // Navigation
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int Distance);
  void Refresh();
  virtual void Resync(TResyncMode Mode);
  void CheckActive() const;
  void CheckBrowseMode();
  void UpdateCursorPos() {}

  // Editing
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  void UpdateRecord();
  virtual bool CanModify() const { return true; }
  virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }

  // Records
  virtual int RecordCount() { return -1; }
  virtual int RecNo() { return -1; }
  virtual void SetRecNo(int Value) { (void)Value; }
  virtual bool IsSequenced() { return true; }
  TBookmark Bookmark();
  void SetBookmark(const TBookmark &Value) { GotoBookmark(Value); }
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark &Bookmark);
  void FreeBookmark(TBookmark &Bookmark) { Bookmark.clear(); }
  virtual bool BookmarkValid(const TBookmark &Bookmark) { return !Bookmark.isEmpty(); }
  virtual int CompareBookmarks(const TBookmark &B1, const TBookmark &B2);
  virtual bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options);
  virtual QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues,
                          const QString &ResultFields);
  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }

  // Fields
  TFieldDefs *FieldDefs() { return &FFieldDefs; }
  TFields *Fields() { return &FFields; }
  int FieldCount() const { return FFields.Count(); }
  TField *FindField(const QString &Name) const { return FFields.FindField(Name); }
  TField *FieldByName(const QString &Name) const { return FFields.FieldByName(Name); }
  void GetFieldNames(QStringList &List) const;
  // Adds a field object of the application's own before opening (a
  // calculated field, say); the dataset then makes no default fields.
  TField *AddField(std::unique_ptr<TField> Field);
  QVariant FieldValues(const QString &Names) const;

  // Values seen by fields. A dataset stores what it wants in a record
  // buffer; the field's ValueOf turns it into the typed value.
  virtual bool GetFieldData(const TField *Field, QVariant &Value);
  // True where GetFieldData finds no value; a dataset may tell it without
  // making the value (a grid and an export ask it for every value).
  virtual bool GetFieldIsNull(const TField *Field);
  virtual void SetFieldData(TField *Field, const QVariant &Value);
  // The stored value of a field in a record buffer (as GetRecordAt gives
  // one); false for NULL.
  bool GetBufferFieldData(const TRecordBuffer &Buffer, const TField *Field, QVariant &Value);
  // The text a grid shows for that value (the field's TextOfStored); false
  // for NULL. A dataset may write it from its record without the variant.
  virtual bool GetBufferFieldText(const TRecordBuffer &Buffer, const TField *Field, QString &Text);
  // Converts a value written through a field into what the record buffer holds.
  virtual QVariant FieldValueToStored(const TField *Field, const QVariant &Value) const;
  // Compares two values of a field (neither NULL) as the server compares
  // the column's values, in a WHERE and in ORDER BY, where that is not by
  // their kinds alone (texts by the column's collation); false elsewhere.
  virtual bool CompareFieldValues(const TField *Field, const QVariant &A, const QVariant &B,
                                  int &Result) const;
  // Orders two values of a field (neither NULL) as ORDER BY on the server
  // orders the column where that is not by their values (an ENUM by its
  // list); false elsewhere.
  virtual bool CompareForOrder(const TField *Field, const QVariant &A, const QVariant &B,
                               int &Result) const;
  // The record buffer field reads and writes use in the current state.
  virtual TRecordBuffer *GetActiveRecBuf();
  // The buffer this class's GetActiveRecBuf gives, inline for the readers
  // that ask for every value (a dataset's own field reads).
  TRecordBuffer *DataSetActiveRecBuf() {
    switch (FState) {
    case dsCalcFields:
      return FCalcBuffer;
    case dsInactive:
    case dsOpening:
      return nullptr;
    default:
      return FActiveRecord ? &FActiveBuffer : nullptr;
    }
  }
  TRecordBuffer *ActiveBuffer() { return FActiveRecord ? &FActiveBuffer : nullptr; }
  // The values of the record at a 0-based position without moving the
  // dataset (for views); the default walks the dataset and comes back, and
  // while a record is edited or inserted reads nothing but that record's
  // own values, since a move would post it.
  virtual bool GetRecordAt(int RecIndex, TRecordBuffer &Buffer);
  // Where the record being inserted stands among the records GetRecordAt
  // reads: before the record it was inserted at, or after the last one read
  // when it was appended; -1 outside insert state. The inserted record is
  // not one of those records until it is posted.
  virtual int InsertingRecordIndex();
  // The record being inserted goes after the last record when posted.
  bool InsertingAppended() const {
    return FState == dsInsert && FActiveBuffer.BookmarkFlag == bfEOF;
  }
  // Records available without reading further from the source, and reading
  // a few more (views fetch in steps); the defaults read everything.
  virtual int FetchedRecordCount() { return RecordCount(); }
  virtual bool CanFetchMore() { return false; }
  virtual void FetchMore(int Count) { (void)Count; }

  // Filter
  const QString &Filter() const { return FFilterText; }
  virtual void SetFilterText(const QString &Value) { FFilterText = Value; }
  bool Filtered() const { return FFiltered; }
  virtual void SetFiltered(bool Value) { FFiltered = Value; }

  // Controls
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }
  // A thread of its own works on the dataset (opens or runs it) while this
  // thread goes on: views here read nothing of it until the work ends, when
  // EnableControls tells them what changed. Counted; called on the dataset's
  // thread.
  void BeginThreadWork() { ++FThreadWork; }
  void EndThreadWork() {
    if (FThreadWork > 0)
      --FThreadWork;
  }
  bool InThreadWork() const { return FThreadWork > 0; }
  bool IsLinkedTo(TDataSource *DataSource) const;
  virtual TDataSource *DataSource() const { return nullptr; }
  // Tells the data sources (and through them the links) of a change. A
  // move's scroll and browse-mode check come here only when someone hears
  // them (a data source listens and controls are enabled).
  virtual void DataEvent(TDataEvent Event, qintptr Info);

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
  TFilterRecordEvent OnFilterRecord;

protected:
  // What a concrete dataset supplies.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0; // before the first record
  virtual void InternalLast() = 0;  // after the last record
  // Reads the current, next or prior record into Buffer and makes it the
  // dataset's current record; leaves the position unchanged otherwise.
  virtual TGetResult GetRecord(TRecordBuffer &Buffer, TGetMode GetMode, bool DoCheck) = 0;
  virtual void InternalInitRecord(TRecordBuffer &Buffer);
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalPost() {}
  virtual void InternalCancel() {}
  virtual void InternalDelete() {}
  virtual void InternalRefresh() {}
  virtual void InternalGotoBookmark(const TBookmark &Bookmark) { (void)Bookmark; }
  virtual void InternalSetToRecord(const TRecordBuffer &Buffer) {
    InternalGotoBookmark(Buffer.Bookmark);
  }
  // Shows the error being handled through the application's exception
  // handler, with the dataset as sender; call it inside a catch block.
  virtual void InternalHandleException();
  // The stored value of a data field in a record of the dataset's own that
  // a record buffer points at; false for NULL.
  virtual bool GetRecordFieldData(const void *Record, const TField *Field, QVariant &Value) {
    (void)Record;
    (void)Field;
    (void)Value;
    return false;
  }
  // Copies the data fields of the record a buffer points at into its Values,
  // so that they can be changed there.
  void FillRecordValues(TRecordBuffer &Buffer);
  virtual bool FindRecord(bool Restart, bool GoForward) {
    (void)Restart;
    (void)GoForward;
    return false;
  }
  virtual void DoOnNewRecord();
  virtual void CreateFields();
  virtual std::unique_ptr<TField> CreateFieldOfType(TFieldType DataType);
  void DestroyFields();
  void BindFields(bool Binding);
  // Runs OnCalcFields for a record buffer.
  void CalculateFields(TRecordBuffer &Buffer);
  void SetState(TDataSetState Value);
  int RecordValueCount() const { return FFieldDefs.Count() + FCalcFieldCount; }
  void ClearBuffer(TRecordBuffer &Buffer) const;
  void SetFound(bool Value) { FFound = Value; }
  void DoBeforeScroll();
  void DoAfterScroll();
  void SetBofEof(bool ABof, bool AEof) {
    FBof = ABof;
    FEof = AEof;
  }
  bool HasActiveRecord() const { return FActiveRecord; }
  TRecordBuffer *CalcBuffer() { return FCalcBuffer; }

  TFieldDefs FFieldDefs;
  TFields FFields;
  QList<TDataSource *> FDataSources;
  TRecordBuffer FActiveBuffer;

private:
  void OpenCursor();
  void CloseCursor();
  void ReadCurrent();
  void CheckRequiredFields();
  bool FetchActive(TGetMode Mode);
  bool FetchActiveInto(TRecordBuffer &Buffer, TGetMode Mode);
  bool FetchActiveNested(TGetMode Mode);
  // Whether a data event of a move (its scroll, the browse-mode check while
  // browsing) would reach nobody now: controls are disabled, so it is only
  // noted as waiting (as DataEvent notes it), or no data source listens.
  // A dataset read row by row with nobody watching then goes without the
  // calls of DataEvent.
  bool EventUnheard();

  TDataSetState FState = dsInactive;
  bool FBof = true;
  bool FEof = true;
  bool FModified = false;
  bool FDefaultFields = true;
  bool FFound = false;
  bool FActiveRecord = false;
  bool FFiltered = false;
  int FDisableCount = 0;
  int FThreadWork = 0;
  int FCalcFieldCount = 0;
  TDataEvent FPendingEvent = deDataSetChange;
  bool FEventPending = false;
  QString FFilterText;
  TRecordBuffer *FCalcBuffer = nullptr;
  TRecordBuffer FFetchBuffer; // the record read by a move, kept for its storage
  int FFetchDepth = 0;
  friend class TDataSource;
};
