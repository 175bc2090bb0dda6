#pragma once

#include "importlib/Infeed3HashTable.h"
#include "importlib/Infeed3ScriptEngine.h"
#include "importlib/Infeed3Utils.h"
#include "importlib/InfeedDataSet.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TInfeed3;
class TIniFile;
class TCustomIniFile;
class TStream;

// Raised by the import component's own checks of its settings.
class EInfeedError : public Exception {
public:
  using Exception::Exception;
};

// An error whose message is a wide text built with the library's formatter.
class WideException : public Exception {
public:
  explicit WideException(const QString &Msg) : Exception(Msg), FWideMessage(Msg) {}
  static WideException CreateFmt(const QString &Msg, const QVariantList &Args) {
    return WideException(WideFormatText(Msg, Args));
  }
  const QString &WideMessage() const { return FWideMessage; }

private:
  QString FWideMessage;
};

// ---------------------------------------------------------------- values

// One column of the import row: the destination column and the text of the
// current record for it.
class TInfeedCol {
public:
  const QString &Name() const { return FName; }
  // The name as the map line gives it, blanks at its start kept: the one
  // the row's tables know the column by.
  const QString &Key() const { return FKey; }
  const QString &Value() const { return FValue; }
  void SetValue(const QString &Value) {
    FValue = Value;
    FHasExactBytes = false;
  }
  bool IsBinary() const { return FIsBinary; }
  int ColumnIndex() const { return FColumnIndex; }

private:
  friend class TInfeedRow;
  friend class TInfeed3;
  QString FName;
  QString FKey; // the name as registered in the row's column table
  QString FValue;
  bool FIsBinary = false;
  // The value holds bytes decoded from Base64, one character per byte, and
  // goes into a binary field byte for byte.
  bool FHasExactBytes = false;
  int FColumnIndex = -1;
};

// The import row: one column per mapped destination column (in map order),
// then the columns that only value rules fill. A reader fills it for each
// source record.
class TInfeedRow {
public:
  explicit TInfeedRow(TInfeed3 *Owner);
  ~TInfeedRow();

  TInfeedCol *Add(const QString &AName);
  // Raises EListError outside 0 .. Count-1.
  TInfeedCol *Get(int Index) const;
  void Put(int Index, std::unique_ptr<TInfeedCol> Col);
  int Count() const { return static_cast<int>(FItems.size()); }
  TInfeedCol *First() const { return Get(0); }
  TInfeedCol *Last() const { return Get(Count() - 1); }
  int IndexOf(const TInfeedCol *Col) const;
  TInfeedCol *ColByName(const QString &Name) const;
  void SetValue(const QString &AName, const QString &AValue, bool AIsBinary);
  // SetValue of the column at Index (as the name hash gives it).
  void SetValueAt(int Index, const QString &AValue, bool AIsBinary);
  void ClearValues();
  void Delete(int Index);
  void Clear();

  TInfeedHashTable &MapNameIdxHash() { return FMapNameIdxHash; }
  const TInfeedHashTable &MapNameIdxHash() const { return FMapNameIdxHash; }
  TInfeed3 *Owner() const { return FOwner; }

private:
  TInfeed3 *FOwner;
  std::vector<std::unique_ptr<TInfeedCol>> FItems;
  TInfeedHashTable FMapNameIdxHash{16};
  TInfeedHashTable FColumns{16};
};

// The value formats of a run: separators, date and time formats, and the
// texts that mean true, false and null.
class TInfeedFormats {
public:
  TInfeedFormats();

  QChar DecimalSeparator() const { return FSettings.DecimalSeparator; }
  void SetDecimalSeparator(QChar Value) { FSettings.DecimalSeparator = Value; }
  QChar ThousandSeparator() const { return FSettings.ThousandSeparator; }
  void SetThousandSeparator(QChar Value) { FSettings.ThousandSeparator = Value; }
  QChar DateSeparator() const { return FSettings.DateSeparator; }
  void SetDateSeparator(QChar Value) { FSettings.DateSeparator = Value; }
  QChar TimeSeparator() const { return FSettings.TimeSeparator; }
  void SetTimeSeparator(QChar Value) { FSettings.TimeSeparator = Value; }
  const QString &ShortDateFormat() const { return FSettings.ShortDateFormat; }
  void SetShortDateFormat(const QString &Value) { FSettings.ShortDateFormat = Value; }
  const QString &LongDateFormat() const { return FSettings.LongDateFormat; }
  void SetLongDateFormat(const QString &Value) { FSettings.LongDateFormat = Value; }
  const QString &ShortTimeFormat() const { return FSettings.ShortTimeFormat; }
  void SetShortTimeFormat(const QString &Value) { FSettings.ShortTimeFormat = Value; }
  const QString &LongTimeFormat() const { return FSettings.LongTimeFormat; }
  void SetLongTimeFormat(const QString &Value) { FSettings.LongTimeFormat = Value; }

  QStringList &BooleanTrue() { return FBooleanTrue; }
  const QStringList &BooleanTrue() const { return FBooleanTrue; }
  void SetBooleanTrue(const QStringList &Value) { FBooleanTrue = Value; }
  QStringList &BooleanFalse() { return FBooleanFalse; }
  const QStringList &BooleanFalse() const { return FBooleanFalse; }
  void SetBooleanFalse(const QStringList &Value) { FBooleanFalse = Value; }
  QStringList &NullValues() { return FNullValues; }
  const QStringList &NullValues() const { return FNullValues; }
  void SetNullValues(const QStringList &Value) { FNullValues = Value; }

  // The eight separators and formats as one settings record; a run takes a
  // copy and never changes the process-wide settings.
  const TInfeedFormatSettings &Settings() const { return FSettings; }
  void SetSettings(const TInfeedFormatSettings &Value) { FSettings = Value; }

  void Assign(const TInfeedFormats &Source);

private:
  TInfeedFormatSettings FSettings;
  QStringList FBooleanTrue;
  QStringList FBooleanFalse;
  QStringList FNullValues;
};

class TInfeedReplacement {
public:
  const QString &TextToFind() const { return FTextToFind; }
  void SetTextToFind(const QString &Value) { FTextToFind = Value; }
  const QString &ReplaceWith() const { return FReplaceWith; }
  void SetReplaceWith(const QString &Value) { FReplaceWith = Value; }
  bool IgnoreCase() const { return FIgnoreCase; }
  void SetIgnoreCase(bool Value) { FIgnoreCase = Value; }
  QString DisplayName() const;
  void Assign(const TInfeedReplacement &Source);

private:
  QString FTextToFind;
  QString FReplaceWith;
  bool FIgnoreCase = false;
};

class TInfeedReplacements {
public:
  TInfeedReplacement *Add();
  TInfeedReplacement *Items(int Index) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  bool ItemExists(const QString &TextToFind, const QString &ReplaceWith, bool IgnoreCase) const;
  void Assign(const TInfeedReplacements &Source);

private:
  std::vector<std::unique_ptr<TInfeedReplacement>> FItems;
};

enum TQuoteAction : int { qaNone, qaAdd, qaRemove };
enum TInfeedCharCase : int { iccNone, iccUpper, iccLower, iccUpperFirst, iccUpperFirstWord };
enum TInfeedCharSet : int { icsNone, icsAnsi, icsOem };
enum TInfeedFunctions : int { ifNone, ifDate, ifTime, ifDateTime, ifLongFileName, ifShortFileName };

// The value rules of one destination column.
class TInfeedFieldFormat {
public:
  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }
  qint64 GeneratorValue() const { return FGeneratorValue; }
  void SetGeneratorValue(qint64 Value) { FGeneratorValue = Value; }
  int GeneratorStep() const { return FGeneratorStep; }
  void SetGeneratorStep(int Value) { FGeneratorStep = Value; }
  const QString &ConstantValue() const { return FConstantValue; }
  void SetConstantValue(const QString &Value) { FConstantValue = Value; }
  const QString &NullValue() const { return FNullValue; }
  void SetNullValue(const QString &Value) { FNullValue = Value; }
  const QString &DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const QString &Value) { FDefaultValue = Value; }
  const QString &LeftQuote() const { return FLeftQuote; }
  void SetLeftQuote(const QString &Value) { FLeftQuote = Value; }
  const QString &RightQuote() const { return FRightQuote; }
  void SetRightQuote(const QString &Value) { FRightQuote = Value; }
  TQuoteAction QuoteAction() const { return FQuoteAction; }
  void SetQuoteAction(TQuoteAction Value) { FQuoteAction = Value; }
  TInfeedCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TInfeedCharCase Value) { FCharCase = Value; }
  TInfeedCharSet CharSet() const { return FCharSet; }
  void SetCharSet(TInfeedCharSet Value) { FCharSet = Value; }
  TInfeedReplacements &Replacements() { return FReplacements; }
  const TInfeedReplacements &Replacements() const { return FReplacements; }
  void SetReplacements(const TInfeedReplacements &Value) { FReplacements.Assign(Value); }
  TInfeedFunctions Functions() const { return FFunctions; }
  void SetFunctions(TInfeedFunctions Value) { FFunctions = Value; }
  QStringList &Script() { return FScript; }
  const QStringList &Script() const { return FScript; }
  void SetScript(const QStringList &Value) { FScript = Value; }
  QString ScriptText() const;

  void Assign(const TInfeedFieldFormat &Source);
  bool IsDefaultValues() const;

private:
  QString FFieldName;
  qint64 FGeneratorValue = 0;
  int FGeneratorStep = 0;
  QString FConstantValue;
  QString FNullValue;
  QString FDefaultValue;
  QString FLeftQuote;
  QString FRightQuote;
  TQuoteAction FQuoteAction = qaNone;
  TInfeedCharCase FCharCase = iccNone;
  TInfeedCharSet FCharSet = icsNone;
  TInfeedReplacements FReplacements;
  TInfeedFunctions FFunctions = ifNone;
  QStringList FScript;
};

class TInfeedFieldFormats {
public:
  TInfeedFieldFormat *Add();
  TInfeedFieldFormat *Items(int Index) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  // The first format of that field name (letter case ignored), -1 when none.
  int IndexByName(const QString &FieldName) const;
  void Assign(const TInfeedFieldFormats &Source);

private:
  std::vector<std::unique_ptr<TInfeedFieldFormat>> FItems;
};

class TInfeedGenerator {
public:
  QString Name;
  qint64 Value = 0;
  qint64 Step = 0;
  bool FirstRequest = true;
};

class TInfeedGenerators {
public:
  TInfeedGenerator *Add(const QString &Name, qint64 Step, qint64 Value);
  void Delete(int Index);
  TInfeedGenerator *Items(int Index) const { return FItems.at(Index).get(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }
  TInfeedGenerator *GenByName(const QString &Name) const;
  // The next value of that generator; 0 when there is none.
  qint64 GetNewValue(const QString &Name);

private:
  std::vector<std::unique_ptr<TInfeedGenerator>> FItems;
};

// ------------------------------------------------------------- component

enum class TInfeedDestination : int { DataSet, DBGrid, ListView, StringGrid, UserDefined };
enum class TInfeedMode : int {
  InsertAll,
  InsertNew,
  Update,
  UpdateOrInsert,
  Delete,
  DeleteOrInsert
};
enum class TInfeedAddType : int { Append, Insert };
enum class TInfeedAction : int { None, Insert, Update, Delete };
enum class TInfeedStage : int { LoadConf, SaveConf, Before, Import, After, Script };
enum TInfeedRowResult : int { rrImported = 0, rrPassed = 1, rrStop = 2 };

// The abstract import component. A reader derives from it and supplies the
// seven per-format steps; the base does everything that does not depend on
// the source: the map, the import row and its value rules, writing rows into
// the destination by import mode with key lookup, counting, commit requests,
// cancellation, the error log and the configuration file.
//
// The run uses its own copy of the formats (see TInfeedFormats::Settings);
// nothing it does changes the process-wide format settings. Cancel may be
// called from any thread.
class TInfeed3 : public QObject {
public:
  using TNotifyEvent = std::function<void(TInfeed3 *Sender)>;
  using TImportErrorEvent = std::function<void(TInfeed3 *Sender, TInfeedStage Stage)>;
  using TImportCancelEvent = std::function<void(TInfeed3 *Sender, bool &Continue)>;
  using TImportBeforePostEvent =
      std::function<void(TInfeed3 *Sender, TInfeedRow *Row, bool &Accept)>;
  using TImportAfterPostEvent = std::function<void(TInfeed3 *Sender, TInfeedRow *Row)>;
  using TUserDefinedImportEvent = std::function<void(TInfeed3 *Sender, TInfeedRow *Row)>;
  using TDestinationLocateEvent =
      std::function<void(TInfeed3 *Sender, const QStringList &KeyColumns, TInfeedRow *Row,
                         QString &KeyFields, QVariant &KeyValues)>;
  using TScriptExecuteErrorEvent =
      std::function<void(TInfeed3 *Sender, const TScriptErrorMsg &Error, const QString &ColName,
                         bool &RaiseError, QString &ErrorMessage)>;
  using TBeforeScriptExecuteEvent =
      std::function<void(TInfeed3 *Sender, int FieldIndex, const QString &Value)>;
  // May raise to refuse the value: the field becomes NULL and the message is
  // reported as a value error.
  using TImportCheckFieldEvent =
      std::function<void(TInfeed3 *Sender, int FieldIndex, const QString &Text)>;
  using TSetFieldValueActionEvent =
      std::function<void(TInfeed3 *Sender, TInfeedDataSet *DataSet, TInfeedCol *Col)>;
  using TCancelSetFieldValueEvent =
      std::function<void(TInfeed3 *Sender, int FieldIndex, bool &Cancel)>;
  using TSetCharsetTypeEvent = std::function<void(TInfeed3 *Sender, QString &Charset)>;
  using TWideStringToCharsetEvent =
      std::function<void(TInfeed3 *Sender, const QString &Line, QByteArray &Bytes)>;
  using TShowErrorLogEvent = std::function<void(TInfeed3 *Sender, const QString &FileName)>;
  using TRowErrorEndsRunEvent = std::function<bool(TInfeed3 *Sender, std::exception_ptr Error)>;

  explicit TInfeed3(QObject *Owner = nullptr);
  ~TInfeed3() override;

  // Runs one import. Setting errors raise EInfeedError; an error of the
  // source ends the run and leaves Execute as an exception after the
  // finishing steps ran. Rows that fail are reported and the run goes on.
  bool Execute();
  // Writes every row as a CSV line into Stream instead of a destination.
  void ImportToCSV(TStream *Stream, char Comma, char Quote);
  void Cancel() { FCanceled.store(true); }
  // A row that the destination's own writer (a row-complete hook) refused:
  // Line < 0 is the current row, which then does not count as imported;
  // another line is a row written earlier (a block that failed later).
  void ReportRowError(const QString &Message, int Line = -1);

  void LoadConfiguration(const QString &FileName);
  void SaveConfiguration(const QString &FileName);

  bool StrIsNull(const QString &Str) const;

  // Settings.
  bool AutoTrimValue() const { return FAutoTrimValue; }
  void SetAutoTrimValue(bool Value) { FAutoTrimValue = Value; }
  bool ImportEmptyRows() const { return FImportEmptyRows; }
  void SetImportEmptyRows(bool Value) { FImportEmptyRows = Value; }
  TInfeedDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TInfeedDataSet *Value) { FDataSet = Value; }
  TInfeedDBGrid *DBGrid() const { return FDBGrid; }
  void SetDBGrid(TInfeedDBGrid *Value) { FDBGrid = Value; }
  TInfeedListView *ListView() const { return FListView; }
  void SetListView(TInfeedListView *Value) { FListView = Value; }
  TInfeedStringGrid *StringGrid() const { return FStringGrid; }
  void SetStringGrid(TInfeedStringGrid *Value) { FStringGrid = Value; }
  TInfeedDestination ImportDestination() const { return FImportDestination; }
  void SetImportDestination(TInfeedDestination Value) { FImportDestination = Value; }
  TInfeedMode ImportMode() const { return FImportMode; }
  void SetImportMode(TInfeedMode Value) { FImportMode = Value; }
  QStringList &Map() { return FMap; }
  const QStringList &Map() const { return FMap; }
  void SetMap(const QStringList &Value) { FMap = Value; }
  TInfeedFormats &Formats() { return FFormats; }
  const TInfeedFormats &Formats() const { return FFormats; }
  TInfeedFieldFormats &FieldFormats() { return FFieldFormats; }
  const TInfeedFieldFormats &FieldFormats() const { return FFieldFormats; }
  bool ErrorLog() const { return FErrorLog; }
  void SetErrorLog(bool Value) { FErrorLog = Value; }
  const QString &ErrorLogFileName() const { return FErrorLogFileName; }
  void SetErrorLogFileName(const QString &Value) { FErrorLogFileName = Value; }
  bool RewriteErrorLogFile() const { return FRewriteErrorLogFile; }
  void SetRewriteErrorLogFile(bool Value) { FRewriteErrorLogFile = Value; }
  bool ShowErrorLog() const { return FShowErrorLog; }
  void SetShowErrorLog(bool Value) { FShowErrorLog = Value; }
  int ImportRecCount() const { return FImportRecCount; }
  void SetImportRecCount(int Value) { FImportRecCount = Value; }
  int CommitRecCount() const { return FCommitRecCount; }
  void SetCommitRecCount(int Value) { FCommitRecCount = Value; }
  bool CommitAfterDone() const { return FCommitAfterDone; }
  void SetCommitAfterDone(bool Value) { FCommitAfterDone = Value; }
  TInfeedAddType AddType() const { return FAddType; }
  void SetAddType(TInfeedAddType Value) { FAddType = Value; }
  QStringList &KeyColumns() { return FKeyColumns; }
  const QStringList &KeyColumns() const { return FKeyColumns; }
  void SetKeyColumns(const QStringList &Value) { FKeyColumns = Value; }
  bool AllowDuplicates() const { return FAllowDuplicates; }
  void SetAllowDuplicates(bool Value) { FAllowDuplicates = Value; }
  bool DecodeBase64Blobs() const { return FDecodeBase64Blobs; }
  void SetDecodeBase64Blobs(bool Value) { FDecodeBase64Blobs = Value; }
  TInfeed3ScriptEngine *ScriptEngine() const { return FScriptEngine; }
  void SetScriptEngine(TInfeed3ScriptEngine *Value) { FScriptEngine = Value; }
  int GridCaptionRow() const { return FGridCaptionRow; }
  void SetGridCaptionRow(int Value) { FGridCaptionRow = Value; }
  int GridStartRow() const { return FGridStartRow; }
  void SetGridStartRow(int Value) { FGridStartRow = Value; }
  bool CustomImportMode() const { return FCustomImportMode; }
  void SetCustomImportMode(bool Value) { FCustomImportMode = Value; }
  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &Value);
  int SkipFirstRows() const { return FSkipFirstRows; }
  void SetSkipFirstRows(int Value) { FSkipFirstRows = Value; }
  const QString &TempFileCharset() const { return FTempFileCharset; }
  void SetTempFileCharset(const QString &Value) { FTempFileCharset = Value; }

  // State of the last run.
  const QStringList &Errors() const { return FErrors; }
  int ImportedRecs() const { return FImportedRecs; }
  int ErrorRecs() const { return static_cast<int>(FErrors.size()); }
  // Rows that failed and values that could not be assigned, counted with
  // and without the error log.
  int RowErrorCount() const { return FRowErrorCount; }
  int ValueErrorCount() const { return FValueErrorCount; }
  // True when the last run met any error, a value that became NULL
  // included.
  bool HasErrors() const { return FRowErrorCount > 0 || FValueErrorCount > 0; }
  bool Canceled() const { return FCanceled.load(); }
  // True while the after-import event of a run that ends with an error
  // runs: the error reaches the caller after the event.
  bool Failing() const { return FFailing; }
  TInfeedAction LastAction() const { return FLastAction; }
  void SetLastAction(TInfeedAction Value) { FLastAction = Value; }
  int TotalRecCount() const { return FTotalRecCount; }
  // While a run reads a source whose records are not counted beforehand:
  // how much of it has been read, in percent; -1 when the reader cannot
  // tell.
  virtual int SourceReadPercent() const { return -1; }
  int CurrentLineNumber() const { return FCurrentLineNumber; }
  void SetCurrentLineNumber(int Value) { FCurrentLineNumber = Value; }
  const QString &LastError() const { return FLastError; }
  TInfeedRow *ImportRow() const { return FImportRow.get(); }
  // The value formats in effect while a run lasts.
  const TInfeedFormatSettings &RunSettings() const { return FRunSettings; }

  // Events.
  TNotifyEvent OnBeforeImport, OnAfterImport, OnImportRecord, OnImportError, OnImportErrorAdv,
      OnNeedCommit, OnGetTotalRecCount;
  // A new row counted as imported at its post (OnImportRecord fired for
  // it) that the destination refused when it wrote its block; fires before
  // the row's OnImportError.
  TNotifyEvent OnPostedRowRefused;
  TImportErrorEvent OnError;
  TImportCancelEvent OnImportCancel;
  TImportBeforePostEvent OnBeforePost;
  TImportAfterPostEvent OnAfterPost;
  TUserDefinedImportEvent OnUserDefinedImport;
  TUserDefinedImportEvent OnImportRowComplete;
  TDestinationLocateEvent OnDestinationLocate;
  TScriptExecuteErrorEvent OnScriptExecuteError;
  TBeforeScriptExecuteEvent OnBeforeScriptExecute;
  TImportCheckFieldEvent OnImportCheckField;
  TSetFieldValueActionEvent OnSetFieldValueAction;
  TCancelSetFieldValueEvent OnCancelSetFieldValue;
  TSetCharsetTypeEvent OnSetCharsetType;
  TWideStringToCharsetEvent OnWideStringToCharset;
  // Asked after a run to show the written log (the window opens it).
  TShowErrorLogEvent OnShowErrorLog;
  // Asked of an error the destination raised while writing a row: true
  // when no row after it can be written either (its connection is gone),
  // so that the run ends there instead of reporting every row left.
  TRowErrorEndsRunEvent OnRowErrorEndsRun;

  // Column names of the destination.
  int DestinationColumnCount() const;
  QString DestinationColumnName(int Index) const;
  int DestinationColumnIndex(const QString &Name) const;

  // Texts of map lines ("Name=Source").
  static QString MapLineName(const QString &Line);
  static QString MapLineValue(const QString &Line);
  // A name may hold "=" itself: the line ends its name at the last "="
  // whose left part IsName takes for a name, else at its first "=".
  static qsizetype MapLineSeparator(const QString &Line,
                                    const std::function<bool(const QString &)> &IsName);
  // The same with names from a list (compared ignoring case).
  static QString MapLineName(const QString &Line, const QStringList &Names);
  static QString MapLineValue(const QString &Line, const QStringList &Names);
  // The same with the columns of the destination for names.
  QString MapName(const QString &Line) const;
  QString MapValue(const QString &Line) const;
  std::function<bool(const QString &)> DestinationNames() const;
  static void SetMapValue(QStringList &Map, const QString &Name, const QString &Value);

  // Converts a text by the destination field type (null texts give NULL).
  void TextToVariant(const QString &Text, TInfeedFieldType FieldType, QVariant &Value);
  // A time or date-time text with more fraction digits than a date-time
  // value keeps ("29 Feb 2024 13:45:06.123456", as an export writes a
  // DATETIME(6) in its formats): the value read with the import's formats,
  // in the server's own form with every fraction digit (up to six); empty
  // for any other text.
  QString FinerDateTimeServerText(const QString &Text, TInfeedFieldType FieldType);

protected:
  // The per-format steps of a reader.
  virtual void HandleUserDefinedRow();
  virtual void HandleRowComplete();
  virtual void BeginRead() = 0;
  virtual bool HasMoreRecords() = 0;
  virtual bool ShouldSkipRecord() = 0;
  virtual void LoadCurrentRecord() = 0;
  virtual TInfeedRowResult StoreCurrentRecord() = 0;
  virtual void AdvanceRecord() = 0;
  virtual void EndRead() = 0;
  virtual void FileNameChanged() {}
  virtual bool ValidateSettings();
  virtual bool RowCompleteAllowed() { return true; }
  virtual void ReadReaderSettings(TCustomIniFile &Ini);
  virtual void WriteReaderSettings(TCustomIniFile &Ini);
  virtual void AfterImportRun();
  virtual void BeforeImportRun();
  virtual void TextToFloatValue(const QString &Text, TInfeedFieldType FieldType, QVariant &Value);
  virtual void TextToIntegerValue(const QString &Text, TInfeedFieldType FieldType, QVariant &Value);
  virtual void TextToDateTimeValue(const QString &Text, QVariant &Value);
  virtual void TextToFieldValue(const QString &Text, TInfeedFieldType FieldType, QVariant &Value);
  virtual void TextToBinaryValue(const QString &Text, QVariant &Value);

  virtual void FireBeforeImport();
  virtual void FireAfterImport();
  virtual bool FireBeforePost();
  virtual void FireAfterPost();
  virtual void FireNeedCommit();
  virtual void FireSetFieldValueAction(TInfeedDataSet *DataSet, TInfeedCol *Col);
  virtual bool FireCancelSetFieldValue(int FieldIndex);
  virtual void RecordImported();
  virtual void HandleImportError(const std::exception &E, TInfeedStage Stage);
  virtual void WriteErrorLine(const QString &Text, TInfeedStage Stage);

  // Services for the readers.
  void ApplyFieldFormat(TInfeedCol *Col);
  void ImportCurrentRow();
  bool CanContinue();
  void CancelPendingChange();
  bool IsBinaryColumn(int ColumnIndex) const;
  // The type of the destination field of a column; ftUnknown when none.
  TInfeedFieldType ColumnFieldType(int ColumnIndex) const;
  void ReportValueError(const QString &Text, TInfeedStage Stage);
  void SetFieldValue(int FieldIndex, const QString &Text, QString &ErrorText, bool IsBinary,
                     const QByteArray *ExactBytes = nullptr);
  bool TextToBoolean(const QString &Text) const;
  // The common StoreCurrentRecord of the readers.
  TInfeedRowResult StoreRowByCommonPattern(bool StopAtImportRecCount = true);
  // The final commit request of EndRead.
  void RequestFinalCommit();
  bool IsCSVMode() const { return FIsCSV; }
  static QString ExceptionMessage(const std::exception &E);
  QString TimeText() const;

  int FTotalRecCount = 0;
  bool FRowIsEmpty = true;
  int FSkipFirstCols = 0;

private:
  void RunBeforeImport();
  void RunAfterImport();
  void RunImportLoop();
  void YieldSlice();
  void BuildImportRow();
  void OpenErrorLog();
  void CloseErrorLog();
  void WriteLogText(const QString &Text);
  bool LocateByKeys();
  QVariant KeyValue(TInfeedDataSet *DataSet, int Field, const QString &Text);
  // A row whose key no row can hold (a text no value of its column) is an
  // error of its line where the mode only changes the rows it finds.
  void ReportKeyNotConverted();
  bool IsDuplicate();
  void AddDestinationRow();
  void EditDestinationRow();
  void DeleteDestinationRow();
  void WriteRowValues();
  void PostDestinationRow();
  // The destination's waiting rows written; a refused one is an error of
  // its own line.
  void FlushPostBatch();
  void EndPostBatch();
  void BatchRowRefused(int Row, const QString &Message);
  bool RowErrorEndsRun(std::exception_ptr Error);
  void WriteCSVLine();
  // The dataset of the dataset kinds (DataSet, DBGrid), else null.
  TInfeedDataSet *DestDataSet() const;
  // The dataset field of a destination column, -1 when none.
  int FieldOfColumn(int ColumnIndex) const;
  bool ListItemMatches(int Item, const QStringList &Names, bool CaseSensitive) const;
  bool GridRowMatches(int Row, const QStringList &Names, bool CaseSensitive) const;
  void Finish(std::exception_ptr Pending, bool SkipAfterOnError);

  bool FAutoTrimValue = false;
  bool FImportEmptyRows = true;
  TInfeedDataSet *FDataSet = nullptr;
  TInfeedDBGrid *FDBGrid = nullptr;
  TInfeedListView *FListView = nullptr;
  TInfeedStringGrid *FStringGrid = nullptr;
  int FCurrListItem = -1;
  int FCurrStrGrRow = -1;
  int FFindPos = -1;
  int FAddPos = -1;
  TInfeedDestination FImportDestination = TInfeedDestination::DataSet;
  TInfeedMode FImportMode = TInfeedMode::InsertAll;
  QStringList FMap;
  TInfeedFormats FFormats;
  TInfeedFieldFormats FFieldFormats;
  bool FErrorLog = false;
  QString FErrorLogFileName = QStringLiteral("error.log");
  bool FRewriteErrorLogFile = true;
  bool FShowErrorLog = false;
  int FImportRecCount = 0;
  int FCommitRecCount = 1000;
  bool FCommitAfterDone = false;
  TInfeedAddType FAddType = TInfeedAddType::Insert;
  QStringList FKeyColumns;
  bool FAllowDuplicates = true;
  bool FDecodeBase64Blobs = false;
  QPointer<TInfeed3ScriptEngine> FScriptEngine;
  int FGridCaptionRow = -1;
  int FGridStartRow = -1;
  bool FCustomImportMode = false;
  QString FFileName;
  int FSkipFirstRows = 0;
  QString FTempFileCharset;

  QStringList FErrors;
  int FImportedRecs = 0;
  int FProcessedRecs = 0; // rows tried by the common pattern, refused ones too
  int FRowErrorCount = 0;
  int FValueErrorCount = 0;
  // Why a key of the row last searched for is no value of its column;
  // empty when every key converted.
  QString FKeyValueError;
  std::atomic<bool> FCanceled{false};
  bool FFailing = false;
  bool FReadFailed = false; // the read loop broke off: no last commit
  TInfeedAction FLastAction = TInfeedAction::None;
  TInfeedAction FPrevAction = TInfeedAction::None;
  int FCurrentLineNumber = 0;
  QString FLastError;
  std::unique_ptr<TInfeedRow> FImportRow;
  QStringList FMappedColumns;
  TInfeedGenerators FImportGenerators;
  bool FBeforeImport = false;
  bool FAfterImport = false;
  bool FCustomImportError = false;
  std::unique_ptr<QFile> FErrorLogFS;
  QString FErrorLogPath;
  TInfeedFormatSettings FRunSettings;
  TFormatSettings FRunPlatform;

  unsigned FYieldCounter = 0;
  // A destination writing new rows in blocks, and the line of each new row
  // posted since its last flush (the first is the destination's row
  // FBatchFirst).
  bool FPostBatch = false;
  std::vector<int> FBatchLines;
  int FBatchFirst = 0;
  bool FIsCSV = false;
  TStream *FStream = nullptr;
  char FComma = ',';
  char FQuote = '"';
};
