#pragma once

#include "exportlib/core/Outfeed4CustomSource.h"
#include "exportlib/core/Outfeed4DataSet.h"
#include "exportlib/core/Outfeed4FormatSettings.h"
#include "exportlib/core/Outfeed4Types.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TOutfeed4;
class TOutfeedColumns;
class TOutfeedRow;
class TOutfeedWriter;
class TQIniFile;
class TShowResultThread;

// Errors of the export library (missing source, folder that cannot be made...).
class EOutfeedError : public Exception {
public:
  using Exception::Exception;
};

// ---------------------------------------------------------------------------
// Value formats

// The format strings, boolean and null texts and separators with which an
// export turns values into text. The separators are applied per run (see
// ApplyParams): an export never changes the process-wide settings.
class TOutfeedFormats : public QObject {
  Q_OBJECT
  Q_PROPERTY(QChar DecimalSeparator READ DecimalSeparator WRITE SetDecimalSeparator)
  Q_PROPERTY(QChar ThousandSeparator READ ThousandSeparator WRITE SetThousandSeparator)
  Q_PROPERTY(QChar DateSeparator READ DateSeparator WRITE SetDateSeparator)
  Q_PROPERTY(QChar TimeSeparator READ TimeSeparator WRITE SetTimeSeparator)
  Q_PROPERTY(QString IntegerFormat READ IntegerFormat WRITE SetIntegerFormat)
  Q_PROPERTY(QString FloatFormat READ FloatFormat WRITE SetFloatFormat)
  Q_PROPERTY(QString DateFormat READ DateFormat WRITE SetDateFormat)
  Q_PROPERTY(QString TimeFormat READ TimeFormat WRITE SetTimeFormat)
  Q_PROPERTY(QString DateTimeFormat READ DateTimeFormat WRITE SetDateTimeFormat)
  Q_PROPERTY(QString CurrencyFormat READ CurrencyFormat WRITE SetCurrencyFormat)
  Q_PROPERTY(QString BooleanTrue READ BooleanTrue WRITE SetBooleanTrue)
  Q_PROPERTY(QString BooleanFalse READ BooleanFalse WRITE SetBooleanFalse)
  Q_PROPERTY(QString NULLString READ NULLString WRITE SetNULLString)
public:
  explicit TOutfeedFormats(QObject *parent = nullptr);

  void Assign(const TOutfeedFormats &source);
  void ResetFormats();
  void StoreSeparators();
  // The settings a run formats with: the system's, with this object's four
  // separators in place.
  TOutfeedFormatSettings ApplyParams() const;
  // The settings with the separators saved when this object was made.
  TOutfeedFormatSettings RestoreSeparators() const;

  QChar DecimalSeparator() const { return FDecimalSeparator; }
  void SetDecimalSeparator(QChar value);
  QChar ThousandSeparator() const { return FThousandSeparator; }
  void SetThousandSeparator(QChar value);
  QChar DateSeparator() const { return FDateSeparator; }
  void SetDateSeparator(QChar value) { FDateSeparator = value; }
  QChar TimeSeparator() const { return FTimeSeparator; }
  void SetTimeSeparator(QChar value) { FTimeSeparator = value; }

  const QString &IntegerFormat() const { return FIntegerFormat; }
  void SetIntegerFormat(const QString &value);
  const QString &FloatFormat() const { return FFloatFormat; }
  void SetFloatFormat(const QString &value);
  const QString &DateFormat() const { return FDateFormat; }
  void SetDateFormat(const QString &value);
  const QString &TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const QString &value);
  const QString &DateTimeFormat() const { return FDateTimeFormat; }
  void SetDateTimeFormat(const QString &value);
  const QString &CurrencyFormat() const { return FCurrencyFormat; }
  void SetCurrencyFormat(const QString &value);
  const QString &BooleanTrue() const { return FBooleanTrue; }
  void SetBooleanTrue(const QString &value);
  const QString &BooleanFalse() const { return FBooleanFalse; }
  void SetBooleanFalse(const QString &value);
  const QString &NULLString() const { return FNULLString; }
  void SetNULLString(const QString &value);
  bool KeepOriginalFormat() const { return FKeepOriginalFormat; }
  void SetKeepOriginalFormat(bool value) { FKeepOriginalFormat = value; }
  // Integer (and YEAR) values, and DECIMAL and floating values, of a column
  // without a format of its own go as their exact text: digits without
  // grouping, every digit of a decimal, the shortest text that reads back to
  // the same double. The integer and float formats then stay the display
  // formats of the spreadsheet writers, whose cells hold the value itself.
  bool ExactIntegers() const { return FExactIntegers; }
  void SetExactIntegers(bool value) { FExactIntegers = value; }
  bool ExactFloats() const { return FExactFloats; }
  void SetExactFloats(bool value) { FExactFloats = value; }

  // The format string for a column type; empty for types without one.
  QString FormatForType(TOutfeedColType type) const;

  // The defaults computed once from the system's settings.
  static QString DefaultIntegerFormat();
  static QString DefaultFloatFormat();
  static QString DefaultDateFormat();
  static QString DefaultTimeFormat();
  static QString DefaultDateTimeFormat();
  static QString DefaultCurrencyFormat();

private:
  QChar FDecimalSeparator;
  QChar FThousandSeparator;
  QChar FDateSeparator;
  QChar FTimeSeparator;
  QString FIntegerFormat;
  QString FFloatFormat;
  QString FDateFormat;
  QString FTimeFormat;
  QString FDateTimeFormat;
  QString FCurrencyFormat;
  QString FBooleanTrue;
  QString FBooleanFalse;
  QString FNULLString;
  QChar FSavedDecimalSeparator;
  QChar FSavedThousandSeparator;
  QChar FSavedDateSeparator;
  QChar FSavedTimeSeparator;
  bool FKeepOriginalFormat = false;
  bool FExactIntegers = false;
  bool FExactFloats = false;
};

// ---------------------------------------------------------------------------
// Source access

// The source an export reads, with the operations the run and the column
// list need. Only the dataset and the custom source exist in the core; the
// window-bound kinds count as not assigned.
struct TOutfeedSourceRef {
  TOutfeedSource Kind = esDataSet;
  IOutfeedDataSet *DataSet = nullptr;
  TyrtCustomSource4 *CustomSource = nullptr;

  QString Name() const;
  bool Check() const;
  bool Active() const;
  bool Empty() const;
  void DisableControls() const;
  void EnableControls() const;
  void First() const;
  void Next(int &recordCounter) const;
  bool Eof(int skipRecCount, int exportRecCount, int recordCounter) const;
  QByteArray GetBookmark() const;
  void GotoBookmark(const QByteArray &bookmark) const;
  void FreeBookmark(const QByteArray &bookmark) const;
  // Back to the bookmark's record after a pass over the rows; a source that
  // cannot go back to it (a bookmark it no longer finds, a dataset read only
  // forwards) goes to its first record, opened again when nothing else
  // brings it back. wasAtEnd: the source was at its end at the bookmark.
  void Rewind(const QByteArray &bookmark, bool wasAtEnd) const;
  void Open() const;
  void Close() const;
};

// A pass over the rows that leaves the source where it found it: the place
// is taken when the pass begins and gone back to (Rewind) when it ends.
class TOutfeedSourcePass {
public:
  explicit TOutfeedSourcePass(const TOutfeedSourceRef &source)
      : FSource(source), FBookmark(source.GetBookmark()), FWasAtEnd(source.Eof(0, 0, 0)) {}
  ~TOutfeedSourcePass() {
    FSource.Rewind(FBookmark, FWasAtEnd);
    FSource.FreeBookmark(FBookmark);
  }
  TOutfeedSourcePass(const TOutfeedSourcePass &) = delete;
  TOutfeedSourcePass &operator=(const TOutfeedSourcePass &) = delete;

private:
  const TOutfeedSourceRef &FSource;
  const QByteArray FBookmark;
  const bool FWasAtEnd;
};

// ---------------------------------------------------------------------------
// Columns

class TOutfeedColumn {
public:
  explicit TOutfeedColumn(TOutfeedColumns *columns) : FColumns(columns) {}

  TOutfeedColumns *Columns() const { return FColumns; }

  int Number() const { return FNumber; }
  void SetNumber(int value) { FNumber = value; }
  TOutfeedColType ColType() const { return FColType; }
  void SetColType(TOutfeedColType value) { FColType = value; }
  TOutfeedFieldType FieldType() const { return FFieldType; }
  void SetFieldType(TOutfeedFieldType value) { FFieldType = value; }
  const QString &Name() const { return FName; }
  void SetName(const QString &value) { FName = value; }
  const QString &Caption() const { return FCaption; }
  void SetCaption(const QString &value) { FCaption = value; }
  int Width() const { return FWidth; }
  void SetWidth(int value) { FWidth = value; }
  TOutfeedColAlign ColAlign() const { return FColAlign; }
  void SetColAlign(TOutfeedColAlign value) { FColAlign = value; }
  const QString &Format() const { return FFormat; }
  void SetFormat(const QString &value) { FFormat = value; }
  const QString &SQLType() const { return FSQLType; }
  void SetSQLType(const QString &value) { FSQLType = value; }
  int Length() const { return FLength; }
  void SetLength(int value) { FLength = value; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  bool AllowFormat() const { return FAllowFormat; }
  bool IsNumeric() const { return FIsNumeric; }
  bool IsString() const { return FIsString; }
  bool IsBlob() const { return FIsBlob; }
  bool IsMemo() const { return FIsMemo; }
  bool IsVisible() const { return FIsVisible; }
  bool IsExported() const { return FIsExported; }
  void SetIsExported(bool value) { FIsExported = value; }
  bool HasFixedWidth() const { return FHasFixedWidth; }
  void SetHasFixedWidth(bool value) { FHasFixedWidth = value; }
  int NumPrecision() const { return FNumPrecision; }
  void SetNumPrecision(int value) { FNumPrecision = value; }
  int NumSize() const { return FNumSize; }
  void SetNumSize(int value) { FNumSize = value; }
  // The digits of a second a time or date-time field keeps (DATETIME(6)
  // keeps 6); 0 for other columns.
  int FractionDigits() const { return FFractionDigits; }

  // The holder's format for this column's type; empty when not AllowFormat.
  QString DefaultFormat() const;
  bool IsDefaultFormat() const;
  void SetDefaultFormat() { FFormat = DefaultFormat(); }

  void Assign(const TOutfeedColumn &source);

private:
  friend class TOutfeedColumns;
  TOutfeedColumns *FColumns;
  int FNumber = 0;
  TOutfeedColType FColType = ectUnknown;
  TOutfeedFieldType FFieldType = TOutfeedFieldType::ftUnknown;
  QString FName;
  QString FCaption;
  int FWidth = 0;
  TOutfeedColAlign FColAlign = ecaLeft;
  QString FFormat;
  QString FSQLType;
  int FLength = 0;
  int FTag = 0;
  bool FAllowFormat = false;
  bool FIsNumeric = false;
  bool FIsString = false;
  bool FIsBlob = false;
  bool FIsMemo = false;
  bool FIsVisible = true;
  bool FIsExported = false;
  bool FHasFixedWidth = false;
  int FNumPrecision = 0;
  int FNumSize = 0;
  int FFractionDigits = 0;
};

// The holder's settings that the column list reads by published property
// name at each fill; what the holder does not publish stays empty.
struct TOutfeedColumnsSettings {
  QStringList ExportedFields;
  TOutfeedSourceRef Source;
  bool OnlyVisibleFields = false;
  TOutfeedFormats *Formats = nullptr;
  bool AutoCalcStrType = false;
  QStringList UserFormats;
  QStringList ColumnsWidth;
  QStringList Captions;
  QStringList ColumnsAlign;
  bool HasColumnsAlign = false;
  int SkipRecCount = 0;
  int ExportRecCount = 0;
  QStringList ColumnsLength;
  int CaptionRow = -1;
  bool AutoCalcColWidth = false;
  std::function<void(int RecNo)> OnFetchedRecord;
};

// The exported columns, rebuilt from the source at the start of every run.
class TOutfeedColumns {
public:
  using TNormalFunc = std::function<QString(const QString &)>;

  TOutfeedColumns(QObject *holder, TNormalFunc normalFunc);

  QObject *Holder() const { return FHolder; }
  TOutfeedColumn *Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TOutfeedColumn *Items(int index) const { return FItems.at(index).get(); }
  void SetItems(int index, const TOutfeedColumn &value) { FItems.at(index)->Assign(value); }
  void Clear() { FItems.clear(); }

  void Fill(bool includeBlobs);
  // Widens every column without a fixed width to its longest text.
  // settings: the per-run settings of the values (the holder's formats'
  // settings when null).
  void AutoCalcColWidth(bool allowCaptions, const TOutfeedFormatSettings *settings = nullptr);

  bool GetColumnIsNull(int index) const;
  QVariant GetColumnData(int index) const;
  int IndexOfName(const QString &name) const;
  void EmptyTags();
  bool ContainsBLOB() const;
  bool ContainsMEMO() const;

  const TOutfeedColumnsSettings &Settings() const { return FSettings; }
  int RecordCounter() const { return FRecordCounter; }

private:
  void ReadHolderSettings();
  int FindSourceColumn(int candidate, bool includeBlobs) const;
  void SetUpColumn(TOutfeedColumn *column, int candidate);

  QObject *FHolder;
  TNormalFunc FNormalFunc;
  int FRecordCounter = 0;
  TOutfeedColumnsSettings FSettings;
  std::vector<std::unique_ptr<TOutfeedColumn>> FItems;
};

// ---------------------------------------------------------------------------
// Export row

class TOutfeedCol {
public:
  explicit TOutfeedCol(TOutfeedRow *row) : FRow(row) {}

  const QString &Name() const { return FName; }
  void SetName(const QString &value) { FName = value; }
  const QString &Value() const { return FValue; }
  void SetValue(const QString &value) { FValue = value; }
  int ColumnIndex() const { return FColumnIndex; }
  void SetColumnIndex(int value) { FColumnIndex = value; }
  TOutfeedRow *Row() const { return FRow; }
  const QVariant &Data() const { return FData; }
  void SetData(const QVariant &value) { FData = value; }
  // The text and data exchanged with value and data.
  void SwapValue(QString &value, QVariant &data) {
    FValue.swap(value);
    FData.swap(data);
  }

private:
  TOutfeedRow *FRow;
  QString FName;
  QString FValue;
  int FColumnIndex = -1;
  QVariant FData;
};

// The values of the current record, one per exported column, in column order.
class TOutfeedRow {
public:
  TOutfeedRow(TOutfeedColumns *columns, TOutfeedFormats *formats)
      : FColumns(columns), FFormats(formats) {}

  TOutfeedColumns *Columns() const { return FColumns; }
  TOutfeedFormats *Formats() const { return FFormats; }

  TOutfeedCol *Add(const QString &name, int columnIndex);
  void Clear();
  void Delete(int index);
  void Insert(int index, TOutfeedCol *col);
  TOutfeedCol *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  TOutfeedCol *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
  int IndexOf(const TOutfeedCol *col) const;
  int Remove(TOutfeedCol *col);
  int Count() const { return static_cast<int>(FItems.size()); }
  TOutfeedCol *Items(int index) const { return FItems.at(index).get(); }
  TOutfeedCol *ColByName(const QString &name) const;
  // The value of the column of that name (the first one when names repeat).
  void SetValue(const QString &name, const QString &value, const QVariant &data);
  // The value of column `columnIndex` itself: columns that share a name keep
  // their own values.
  void SetValueAt(int columnIndex, const QString &value, const QVariant &data);
  // The same, the value and data handed over rather than copied: they get
  // what the column held.
  void TakeValueAt(int columnIndex, QString &value, QVariant &data);
  void ClearValues();

  // The column index of a name in the index (ignoring case); -1 when none.
  int IndexOfName(const QString &name) const;
  void AddIndex(const QString &name, int columnIndex);
  void ClearIndex() { FIndex.clear(); }

private:
  TOutfeedColumns *FColumns;
  TOutfeedFormats *FFormats;
  std::vector<std::unique_ptr<TOutfeedCol>> FItems;
  std::vector<std::pair<QString, int>> FIndex; // lower-case name, column index; first wins
};

// ---------------------------------------------------------------------------
// Writer

// Writes text into the output stream in the owner's encoding.
class TOutfeedWriter {
public:
  TOutfeedWriter(TOutfeed4 *owner, TStream *stream);
  virtual ~TOutfeedWriter();

  TOutfeed4 *Owner() const { return FOwner; }
  TStream *Stream() const { return FStream; }

  virtual void WriteText(const QString &S);
  virtual QString AlignToStr(TOutfeedColAlign value);

  void Write(const QString &S) { WriteText(S); }
  void WriteLn(const QString &S);
  void EmptyLine() { WriteLn(QString()); }
  void CharLine(QChar chr, int count);
  void WriteSignature();
  // Appends S in the given encoding.
  void WriteEncoded(const QString &S, TOutfeedCharsetType charsetType);
  // Appends bytes as they are.
  void WriteBytes(const QByteArray &bytes);
  // The bytes not yet handed to the stream. A format that makes its bytes
  // itself appends them here and then calls PendingAdded, which flushes a
  // full buffer.
  QByteArray &Pending() { return FBuffer; }
  void PendingAdded();
  // Hands the buffered bytes to the stream.
  void Flush();
  // Flushes into the current stream and writes into `stream` from now on (a
  // format that splits its output over several files).
  void SetStream(TStream *stream) {
    Flush();
    FStream = stream;
  }

  static QString PadL(const QString &S, QChar chr, int count);
  static QString PadR(const QString &S, QChar chr, int count);
  static QString PadC(const QString &S, QChar chr, int count);

private:
  TOutfeed4 *FOwner;
  TStream *FStream;
  QByteArray FBuffer;
};

// S in the given encoding, without byte-order mark.
QByteArray EncodeText(const QString &S, TOutfeedCharsetType charsetType);
// Appends S to the stream in the given encoding, without byte-order mark.
void WriteEncodedText(TStream *stream, const QString &S, TOutfeedCharsetType charsetType);
// The byte-order mark of an encoding; empty for the code pages.
QByteArray CharsetSignature(TOutfeedCharsetType charsetType);

// ---------------------------------------------------------------------------
// The export component

// Base of every exporter: the source, the exported columns, the current row,
// the value formats, header, footer and captions, the record limits, the
// events and the run that walks the source and hands each caption row and
// data row to the virtual operations that a format overrides.
class TOutfeed4 : public QObject {
  Q_OBJECT
  Q_PROPERTY(TOutfeedSource ExportSource READ ExportSource WRITE SetExportSource)
  Q_PROPERTY(IOutfeedDataSet *DataSet READ DataSet WRITE SetDataSet)
  Q_PROPERTY(TyrtCustomSource4 *CustomSource READ CustomSource WRITE SetCustomSource)
  Q_PROPERTY(QStringList ExportedFields READ ExportedFields WRITE SetExportedFields)
  Q_PROPERTY(bool CurrentRecordOnly READ CurrentRecordOnly WRITE SetCurrentRecordOnly)
  Q_PROPERTY(bool GoToFirstRecord READ GoToFirstRecord WRITE SetGoToFirstRecord)
  Q_PROPERTY(int ExportRecCount READ ExportRecCount WRITE SetExportRecCount)
  Q_PROPERTY(int SkipRecCount READ SkipRecCount WRITE SetSkipRecCount)
  Q_PROPERTY(bool OnlyVisibleFields READ OnlyVisibleFields WRITE SetOnlyVisibleFields)
  Q_PROPERTY(bool AutoCalcStrType READ AutoCalcStrType WRITE SetAutoCalcStrType)
  Q_PROPERTY(int CaptionRow READ CaptionRow WRITE SetCaptionRow)
  Q_PROPERTY(bool ExportEmpty READ ExportEmpty WRITE SetExportEmpty)
  Q_PROPERTY(QString About READ About WRITE SetAbout)
  Q_PROPERTY(QString _Version READ Version WRITE SetVersion)
public:
  using TNotifyEvent = std::function<void(TOutfeed4 *Sender)>;
  using TExportedRecordEvent = std::function<void(TOutfeed4 *Sender, int RecNo)>;
  using TOutfeedStopEvent = std::function<void(TOutfeed4 *Sender, bool &CanContinue)>;
  using TGetExportTextEvent = std::function<void(TOutfeed4 *Sender, int ColNo, QString &Text)>;
  using TBeforeExportRowEvent =
      std::function<void(TOutfeed4 *Sender, TOutfeedRow *Row, bool &Accept)>;
  using TOnCustomFormat =
      std::function<void(TOutfeed4 *Sender, IOutfeedField *Field, QString &Value)>;
  using TGetCellParamsEvent =
      std::function<void(TOutfeed4 *Sender, int RecNo, int ColNo, const QString &Value,
                         TOutfeedColAlign &Align, unsigned &Background)>;

  explicit TOutfeed4(QObject *AOwner = nullptr);
  ~TOutfeed4() override;

  // Runs the export to its target; nothing in the base.
  virtual void Execute();
  void ExportToStream(TStream *AStream);
  // Asks the run to stop at its next test; may be called from any thread.
  virtual void Abort();
  bool CanContinue();
  void StartShowResult();
  // Waits until the result display of the last run is done (for hosts and tests).
  bool WaitForShowResult(int msecs);

  void SavePropertiesToFile(const QString &fileName);
  void SavePropertiesToStream(TStream *stream);
  void LoadPropertiesFromFile(const QString &fileName);
  void LoadPropertiesFromStream(TStream *stream);

  // --- properties
  TOutfeedSource ExportSource() const { return FExportSource; }
  void SetExportSource(TOutfeedSource value) { FExportSource = value; }
  IOutfeedDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(IOutfeedDataSet *value);
  TyrtCustomSource4 *CustomSource() const { return FCustomSource.data(); }
  void SetCustomSource(TyrtCustomSource4 *value) { FCustomSource = value; }
  const QStringList &ExportedFields() const { return FExportedFields; }
  void SetExportedFields(const QStringList &value) { FExportedFields = value; }
  const QString &Title() const { return FTitle; }
  void SetTitle(const QString &value) { FTitle = value; }
  const QStringList &Header() const { return FHeader; }
  void SetHeader(const QStringList &value) { FHeader = value; }
  const QStringList &Footer() const { return FFooter; }
  void SetFooter(const QStringList &value) { FFooter = value; }
  const QStringList &Captions() const { return FCaptions; }
  void SetCaptions(const QStringList &value) { FCaptions = value; }
  bool AllowCaptions() const { return FAllowCaptions; }
  void SetAllowCaptions(bool value) { FAllowCaptions = value; }
  TOutfeedFormats *Formats() const { return FFormats; }
  void SetFormats(TOutfeedFormats *value) {
    if (value)
      FFormats->Assign(*value);
  }
  const QStringList &UserFormats() const { return FUserFormats; }
  void SetUserFormats(const QStringList &value) { FUserFormats = value; }
  const QStringList &ColumnsWidth() const { return FColumnsWidth; }
  void SetColumnsWidth(const QStringList &value) { FColumnsWidth = value; }
  const QStringList &ColumnsAlign() const { return FColumnsAlign; }
  void SetColumnsAlign(const QStringList &value) { FColumnsAlign = value; }
  const QStringList &ColumnsLength() const { return FColumnsLength; }
  void SetColumnsLength(const QStringList &value) { FColumnsLength = value; }
  bool CurrentRecordOnly() const { return FCurrentRecordOnly; }
  void SetCurrentRecordOnly(bool value) { FCurrentRecordOnly = value; }
  bool GoToFirstRecord() const { return FGoToFirstRecord; }
  void SetGoToFirstRecord(bool value) { FGoToFirstRecord = value; }
  int ExportRecCount() const { return FExportRecCount; }
  void SetExportRecCount(int value) { FExportRecCount = value; }
  int SkipRecCount() const { return FSkipRecCount; }
  void SetSkipRecCount(int value) { FSkipRecCount = value; }
  bool OnlyVisibleFields() const { return FOnlyVisibleFields; }
  void SetOnlyVisibleFields(bool value) { FOnlyVisibleFields = value; }
  bool AutoCalcStrType() const { return FAutoCalcStrType; }
  void SetAutoCalcStrType(bool value) { FAutoCalcStrType = value; }
  bool AutoCalcColWidth() const { return FAutoCalcColWidth; }
  void SetAutoCalcColWidth(bool value) { FAutoCalcColWidth = value; }
  int CaptionRow() const { return FCaptionRow; }
  void SetCaptionRow(int value) { FCaptionRow = value; }
  bool ExportEmpty() const { return FExportEmpty; }
  void SetExportEmpty(bool value) { FExportEmpty = value; }
  bool Aborted() const { return FAborted.load(); }
  void SetAborted(bool value) { FAborted.store(value); }
  const QString &About() const { return FAbout; }
  void SetAbout(const QString &value) { FAbout = value; }
  const QString &Version() const { return F_Version; }
  void SetVersion(const QString &) {}
  TOutfeedCharsetType CharsetType() const { return FCharsetType; }
  int RecordCounter() const { return FRecordCounter; }

  TOutfeedColumns *Columns() const { return FColumns.get(); }
  TOutfeedRow *ExportRow() const { return FExportRow.get(); }
  TOutfeedWriter *GetWriter() const { return FWriter; }
  // The settings the values of the current run are formatted with.
  const TOutfeedFormatSettings &RunSettings() const { return FRunSettings; }
  TOutfeedSourceRef SourceRef() const;

  // --- events
  TNotifyEvent OnBeginExport;
  TNotifyEvent OnEndExport;
  TExportedRecordEvent OnSkippedRecord;
  TExportedRecordEvent OnExportedRecord;
  TOutfeedStopEvent OnStopExport;
  TGetExportTextEvent OnGetExportText;
  TBeforeExportRowEvent OnBeforeExportRow;
  TOnCustomFormat OnCustomFormat;
  TExportedRecordEvent OnFetchedRecord;
  TGetCellParamsEvent OnGetCellParams;

  // --- the virtual operations a format overrides, in their contract order
  virtual void SetCharsetType(TOutfeedCharsetType value) { FCharsetType = value; }
  // The writer of this format over the stream.
  virtual std::unique_ptr<TOutfeedWriter> CreateWriter(TStream *stream);
  virtual void AfterFillColumns() {}
  virtual void BeginExport();
  virtual void BeforeExportRows() {}
  virtual void AfterExportRows() {}
  virtual void EndExport();
  virtual bool EndOfSource();
  virtual QString GetCaptionRow();
  virtual void WriteCaptionRow() {}
  virtual void FillExportRow();
  virtual QString GetDataRow();
  virtual void WriteDataRow() {}
  virtual QString GetColCaption(int index);
  virtual QString GetColData(const QString &value, TOutfeedColumn *column);
  virtual QByteArray GetSpecialChars() { return QByteArray(); }
  virtual void SaveProperties(TQIniFile *iniFile);
  virtual void LoadProperties(TQIniFile *iniFile);
  // Runs on the main thread after Execute; nothing in the base.
  virtual void ShowResult() {}
  virtual void FillColumnValue(int index);
  virtual QString NormalString(const QString &S) { return S; }
  virtual QString GetExportedValue(TOutfeedCol *col);

  virtual void GetCellParams(int recNo, int colNo, const QString &value, TOutfeedColAlign &align,
                             unsigned &background);

protected:
  void RunExport();

  // Source operations on the component's own counter.
  bool CheckExportSource() const { return SourceRef().Check(); }
  bool ExportSourceActive() const { return SourceRef().Active(); }
  bool ExportSourceEmpty() const { return SourceRef().Empty(); }
  void ExportSourceFirst() const { SourceRef().First(); }
  void ExportSourceNext() { SourceRef().Next(FRecordCounter); }
  bool ExportSourceEof() const {
    return SourceRef().Eof(FSkipRecCount, FExportRecCount, FRecordCounter);
  }
  void ExportSourceSkip(int count);
  QByteArray GetExportSourceBookmark() const { return SourceRef().GetBookmark(); }
  void GotoExportSourceBookmark(const QByteArray &b) const { SourceRef().GotoBookmark(b); }
  void FreeExportSourceBookmark(const QByteArray &b) const { SourceRef().FreeBookmark(b); }
  void OpenExportSource() const { SourceRef().Open(); }
  void CloseExportSource() const { SourceRef().Close(); }
  QString ExportSourceName() const { return SourceRef().Name(); }

  void SetRecordCounter(int value) { FRecordCounter = value; }

private:
  int FRecordCounter = 0;
  std::unique_ptr<TOutfeedColumns> FColumns;
  std::unique_ptr<TOutfeedRow> FExportRow;
  TOutfeedSource FExportSource = esDataSet;
  IOutfeedDataSet *FDataSet = nullptr;
  QMetaObject::Connection FDataSetDestroyed;
  QPointer<TyrtCustomSource4> FCustomSource;
  QStringList FExportedFields;
  QString FTitle;
  QStringList FHeader;
  QStringList FCaptions;
  bool FAllowCaptions = true;
  QStringList FFooter;
  TOutfeedFormats *FFormats;
  QStringList FUserFormats;
  QStringList FColumnsWidth;
  QStringList FColumnsAlign;
  QStringList FColumnsLength;
  bool FCurrentRecordOnly = false;
  bool FGoToFirstRecord = true;
  int FExportRecCount = 0;
  int FSkipRecCount = 0;
  bool FOnlyVisibleFields = false;
  bool FAutoCalcStrType = false;
  bool FAutoCalcColWidth = false;
  int FCaptionRow = -1;
  bool FExportEmpty = true;
  std::atomic<bool> FAborted{false};
  std::unique_ptr<TShowResultThread> FShowResultThread;
  QString F_Version;
  QString FAbout;
  TOutfeedWriter *FWriter = nullptr;
  TOutfeedCharsetType FCharsetType = ectUTF8;
  TOutfeedFormatSettings FRunSettings;
  qsizetype FDataRowReserve = 0;
};

// ---------------------------------------------------------------------------
// Branches

// Output to a named file, with the result shown or printed after the run.
class TOutfeed4Text : public TOutfeed4 {
  Q_OBJECT
  Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
  Q_PROPERTY(bool ShowFile READ ShowFile WRITE SetShowFile)
  Q_PROPERTY(bool PrintFile READ PrintFile WRITE SetPrintFile)
public:
  explicit TOutfeed4Text(QObject *AOwner = nullptr);

  void Execute() override;
  void ShowResult() override;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;

  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &value) { FFileName = value; }
  bool ShowFile() const { return FShowFile; }
  void SetShowFile(bool value) { FShowFile = value; }
  bool PrintFile() const { return FPrintFile; }
  void SetPrintFile(bool value) { FPrintFile = value; }
  bool AppendDateTimeToFileName() const { return FAppendDateTimeToFileName; }
  void SetAppendDateTimeToFileName(bool value) { FAppendDateTimeToFileName = value; }
  const QString &ExportedFileName() const { return FExportedFileName; }

  // The shell verbs ("open", "print") that show a result; the window layer
  // installs a handler, without one nothing is shown.
  using TShellHandler = std::function<void(const QString &verb, const QString &fileName)>;
  static void SetShellHandler(TShellHandler handler);

protected:
  virtual void RestoreFileName();
  virtual void StampFileName();
  virtual QString GetShownFileName() { return FShownFileName; }
  virtual QString GetPrintedFileName() { return FShownFileName; }

private:
  QString FFileName;
  QString FOldFileName;
  QString FExportedFileName;
  QString FShownFileName;
  bool FShowFile = false;
  bool FPrintFile = false;
  bool FAppendDateTimeToFileName = false;
  bool FShownAborted = false;
};

// The file name with the current date and time inserted before its extension.
QString AddDateTimeToFileName(const QString &fileName);

// Adds header and footer lines.
class TOutfeed4AdvancedText : public TOutfeed4Text {
  Q_OBJECT
  Q_PROPERTY(QStringList Header READ Header WRITE SetHeader)
  Q_PROPERTY(QStringList Footer READ Footer WRITE SetFooter)
public:
  using TOutfeed4Text::TOutfeed4Text;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;
};

// Adds captions and value formats.
class TOutfeed4FormatText : public TOutfeed4AdvancedText {
  Q_OBJECT
  Q_PROPERTY(bool AllowCaptions READ AllowCaptions WRITE SetAllowCaptions)
  Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
  Q_PROPERTY(TOutfeedFormats *Formats READ Formats WRITE SetFormats)
  Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)
public:
  using TOutfeed4AdvancedText::TOutfeed4AdvancedText;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;
};

// Value formats for SQL scripts.
class TOutfeed4FormatTextSQL : public TOutfeed4AdvancedText {
  Q_OBJECT
  Q_PROPERTY(TOutfeedFormats *Formats READ Formats WRITE SetFormats)
  Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)
public:
  using TOutfeed4AdvancedText::TOutfeed4AdvancedText;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;
};

// Output to memory, handed to the clipboard as UTF-16 text. The core touches
// no clipboard: it gives the text to a handler that the window layer installs
// (or to the exporter's own OnClipboardText).
class TOutfeed4Memory : public TOutfeed4 {
  Q_OBJECT
public:
  // Called once per Execute: first to empty the clipboard (an empty text)
  // and then, when the run wrote something, with the text.
  using TClipboardHandler = std::function<void(const QString &text)>;

  explicit TOutfeed4Memory(QObject *AOwner = nullptr);

  void Execute() override;
  QString GetColData(const QString &value, TOutfeedColumn *column) override;

  bool ReplaceZeroChars() const { return FReplaceZeroChars; }
  void SetReplaceZeroChars(bool value) { FReplaceZeroChars = value; }

  TClipboardHandler OnClipboardText;
  static void SetClipboardHandler(TClipboardHandler handler);

private:
  bool FReplaceZeroChars = false;
};

// ---------------------------------------------------------------------------
// Messages and the result display

// The single lookup of the library's messages by identifier. A host may hook
// it to translate; otherwise the built-in English texts answer.
class TOutfeedLocale {
public:
  using TLocalizeEvent = std::function<void(int StringID, QString &ResultString)>;

  QString LoadStr(int id);
  // Resource libraries do not exist here: a message table file can be loaded
  // instead (lines "id=text"); Loaded tells whether it was read.
  void LoadDll(const QString &name);
  void UnloadDll();
  bool Loaded() const { return FLoaded; }

  TLocalizeEvent OnLocalize;

private:
  bool FLoaded = false;
  std::vector<std::pair<int, QString>> FTable;
};

TOutfeedLocale *GetExportLocale();
QString LoadExportString(int id);

// Shows the result of a run on the main thread without blocking the
// exporting thread; owned by its exporter.
class TShowResultThread {
public:
  explicit TShowResultThread(TOutfeed4 *AExport);
  ~TShowResultThread();
  bool Wait(int msecs);

private:
  struct State;
  std::shared_ptr<State> FState;
};

// ---------------------------------------------------------------------------
// Free functions

TOutfeedColType FieldTypeToColType(const IOutfeedField *field);
QString FieldSQLType(const IOutfeedField *field);
QString ColumnSQLType(const TOutfeedColumn *column);
QString ColTypeName(TOutfeedColType colType);
int NumericDisplayWidth(int size, const QString &format);
