#pragma once

#include "importlib/Infeed3.h"
#include "importlib/files/ADO_Infeed3Access.h"
#include "importlib/files/Infeed3DBF.h"
#include "importlib/files/Infeed3XMLDoc.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TCustomIniFile;
class TInfeed3ASCII;
class TInfeed3DBF;
class TInfeed3Docx;
class TInfeed3HTML;
class TInfeed3ODS;
class TInfeed3ODT;
class TInfeed3XLS;
class TInfeed3XML;
class TInfeed3XMLDoc;
class TInfeed3Xlsx;
class TInfeedDataSet;
class TManagerDatabase;

// The import types, in the order of the wizard's type choice; templates
// store the name ("itCSV").
enum TImportType : int {
  itXlsx,
  itDocx,
  itACCDB,
  itODS,
  itODT,
  itTXT,
  itCSV,
  itHTML,
  itXMLDoc,
  itXML,
  itXLS,
  itMDB,
  itDBF
};
constexpr int ImportTypeCount = itDBF + 1;

// Who writes the rows: the import component into the live dataset, or the
// database subclass with statements of its own (in blocks or one by one).
enum TImportModeType : int { imtUniversal, imtBatchInsert, imtSingleCommands };
enum TCommitType : int { ctCommitWhenDone, ctCommitEachBlock, ctCommitManually };

// Rows done: Action 1 inserted, 2 updated, 3 deleted.
struct TImportRecord {
  quint8 Action = 0;
  int Count = 0;
};

const char *ImportTypeName(int Type);
// The type of a name ("itCSV", any letter case), -1 when none.
int ImportTypeFromName(const QString &Name);
// The type an older template's number stands for.
TImportType LegacyImportType(int Stored);

// The value formats of an import: separators, date and time formats and the
// texts that stand for true, false and null (one per line).
class TImportFormats {
public:
  TImportFormats();
  TInfeedFormatSettings Settings;
  QString BooleanTrue;
  QString BooleanFalse;
  QString NullValues;
  void Assign(const TImportFormats &Source) { *this = Source; }
  bool operator==(const TImportFormats &) const = default;
};

// The options of a run: commits, record limit, mode and key columns.
class TImportOptions {
public:
  int CommitRecCount = 100;
  bool ImportAllRecords = true;
  int ImportRecCount = 0;
  bool EnableSQLLog = false;
  QString SQLLogFileName = QStringLiteral("import.sql");
  TInfeedMode ImportMode = TInfeedMode::InsertAll;
  TInfeedAddType AddType = TInfeedAddType::Append;
  TCommitType CommitType = ctCommitEachBlock;
  bool RollbackOnError = false;
  bool KeepIdentity = false;
  bool KeepNulls = false;
  bool FireTrigger = false;
  QString BulkFileName;
  QString BulkTerminator;
  // Kept for the older templates only.
  bool RewriteErrorLogFile = true;

  // Sorted, letter case ignored, no duplicates.
  const QStringList &KeyColumns() const { return FKeyColumns; }
  void SetKeyColumns(const QStringList &Value);
  void AddKeyColumn(const QString &Name);
  void RemoveKeyColumn(const QString &Name);
  bool HasKeyColumn(const QString &Name) const;

  void Assign(const TImportOptions &Source) { *this = Source; }

private:
  QStringList FKeyColumns;
};

// The model of one import and its runner: the import type and source file,
// the per-format settings, the column map ("DEST=source" lines in the form
// of the type), the value formats, the per-field rules and the options. It
// owns one import component per file kind and sets up the one of the type
// for each run. The wizard edits one engine; a run works on its own copy
// made with Assign. A database subclass writes the rows with statements in
// the two non-universal mode types.
class TImportEngine : public QObject {
  Q_OBJECT
public:
  using TImportEvent = std::function<void(TImportEngine *Sender, TInfeed3 *Import)>;
  using TImportRecordEvent = std::function<void(TInfeed3 *Sender, const TImportRecord &Record)>;
  using TNotifyEvent = std::function<void(TInfeed3 *Sender)>;

  explicit TImportEngine(QObject *parent = nullptr);
  ~TImportEngine() override;

  // Copies every setting of another engine; DataSet, Database, FieldList and
  // the events stay.
  virtual void Assign(const TImportEngine &Source);

  TImportType ImportType() const { return FImportType; }
  void SetImportType(TImportType Value) { FImportType = Value; }
  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &Value) { FFileName = Value; }
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char Value) { FDelimiter = Value; }
  char Quote() const { return FQuote; }
  void SetQuote(char Value) { FQuote = Value; }
  TImportModeType ImportModeType() const { return FImportModeType; }
  void SetImportModeType(TImportModeType Value) { FImportModeType = Value; }

  // Per-format settings.
  int XLSSkipCols = 0;
  int XLSSkipRows = 0;
  TInfeedAccessSourceType AccessSourceType = isTable;
  QString AccessTableName;
  // Never written to a template.
  QString AccessPassword;
  QStringList AccessSQL;
  // The text kinds share one component: one count for both.
  int TXTSkipLines() const { return FTextSkipLines; }
  void SetTXTSkipLines(int Value) { FTextSkipLines = Value; }
  int CSVSkipLines() const { return FTextSkipLines; }
  void SetCSVSkipLines(int Value) { FTextSkipLines = Value; }
  bool DBFSkipDeleted = true;
  TDBFCharSet DBFCharset = dcsNone;
  int HTMLSkipLines = 0;
  int HTMLTableNumber = 0;
  int XMLDocSkipLines = 0;
  QString XMLDocXPath = QStringLiteral("/");
  TXMLDataLocation XMLDocDataLocation = tlAttributes;
  int XlsxSkipLines = 0;
  QString XlsxSheetName;
  int DocxSkipLines = 0;
  int DocxTableNumber = 0;
  int ODSSkipLines = 0;
  QString ODSSheetName;
  int ODTSkipLines = 0;
  QString ODTSheetName;
  // The character set of the text kinds.
  TZfdCharsetType TextEncoding = TZfdCharsetType::ctUtf8;

  QStringList &Map() { return FMap; }
  const QStringList &Map() const { return FMap; }
  TImportFormats &Formats() { return FFormats; }
  const TImportFormats &Formats() const { return FFormats; }
  TImportOptions &Options() { return FOptions; }
  const TImportOptions &Options() const { return FOptions; }
  TInfeedFieldFormats &FieldFormats() { return FFieldFormats; }
  const TInfeedFieldFormats &FieldFormats() const { return FFieldFormats; }

  // The destination (not owned) and the database it belongs to.
  TInfeedDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TInfeedDataSet *Value) { FDataSet = Value; }
  TManagerDatabase *Database() const { return FDatabase; }
  void SetDatabase(TManagerDatabase *Value) { FDatabase = Value; }
  const QString &TableName() const { return FTableName; }
  void SetTableName(const QString &Value) { FTableName = Value; }
  const QStringList &FieldList() const { return FFieldList; }

  // The component of ImportType, set up for reading (fixed width for
  // itTXT, Delimiter and Quote for itCSV); none outside the enumeration.
  TInfeed3 *CurrentImport();
  QString GetImportTypeExt() const;
  QString GetImportTypeFilter() const;
  TInfeed3ASCII *TextImport() const { return FTextImport.get(); }

  // Destination fields and their field formats from the dataset: one
  // format per field, those of fields no longer there removed.
  void LoadFieldList();
  // Sets the field list without a dataset (the wizard's pages, tests).
  void SetFieldList(const QStringList &Names);
  // Source field names of the named-field kinds.
  QStringList LoadDBFFields() const;
  QStringList LoadXMLFields() const;
  QStringList LoadMDBTables();
  QStringList LoadMDBFields();

  // The key columns for a run: each must be mapped. Raises naming the
  // first that is not, before any row is read.
  void CheckKeyColumns() const;
  // Key columns whose field is no longer mapped are dropped.
  void DropUnmappedKeyColumns();
  // The separators of the run: a decimal separator that is also the
  // thousand separator would be taken out of every number as a grouping
  // (1,5 read as 15). Raises then, before any row is read.
  void CheckSeparators() const;

  // Runs the import; raises when it cannot start (no component, no dataset,
  // unmapped key columns) and passes the component's exceptions on.
  void DoImport();

  int ErrorCount() const;
  int RecordsAffected() const;

  // A numeric text in the form statements take: blanks and the thousand
  // separator dropped, the decimal separator as '.'.
  static void FormatValue(QString &Value, const TInfeedFormatSettings &Settings);
  static QString GenerateTempTableUnpreparedName();

  // Templates (".imt"): the current layout written and read, the older
  // FIRST_STEP .. LAST_STEP layout read. Loading reads into a copy, so that
  // a file that cannot be read leaves this engine as it was; the reason is
  // raised.
  bool SaveTemplateFile(const QString &FileName) const;
  void LoadTemplateFile(const QString &FileName);
  void ReadLegacyTemplate(TCustomIniFile &Ini);

  TImportEvent OnBeforeImport, OnAfterImport;
  TImportRecordEvent OnImportRecord;
  TNotifyEvent OnImportError, OnImportErrorAdv, OnNeedCommit, OnProcessedRows;
  std::function<void(TInfeed3 *Sender, bool &Continue)> OnImportCancel;
  std::function<void(TInfeed3 *Sender, TInfeedRow *Row, bool &Accept)> OnBeforePost;

protected:
  virtual void DoBeforeImport(TInfeed3 *Sender);
  virtual void DoImportRowComplete(TInfeed3 *Sender, TInfeedRow *Row);
  virtual void DoNeedCommit(TInfeed3 *Sender);
  virtual void DoAfterImport(TInfeed3 *Sender);
  virtual void DoImportError(TInfeed3 *Sender);
  // The component stopped with an exception before its after-import step:
  // whatever the run set up on the server is taken down here.
  virtual void DoImportAborted(TInfeed3 *Sender);
  // An error of a row's statement after which no row can be written (the
  // session is gone): the run ends there.
  virtual bool ErrorEndsRun(std::exception_ptr Error) const {
    (void)Error;
    return false;
  }
  void DoImportRecord(quint8 Action, int Count);
  // A row the subclass could not write: an error line of that row.
  void ReportImportError(const QString &Msg, int Line = -1);
  TInfeed3 *RunningImport() const { return FRunning; }

private:
  void ReadTemplate(TCustomIniFile &Ini);
  void WriteTemplate(TCustomIniFile &Ini) const;

  TImportType FImportType = itXlsx;
  QString FFileName;
  char FDelimiter = ';';
  char FQuote = '"';
  TImportModeType FImportModeType = imtUniversal;
  int FTextSkipLines = 0;
  QStringList FMap;
  TImportFormats FFormats;
  TImportOptions FOptions;
  TInfeedFieldFormats FFieldFormats;
  QStringList FFieldList;
  TInfeedDataSet *FDataSet = nullptr;
  TManagerDatabase *FDatabase = nullptr;
  QString FTableName;
  TInfeed3 *FRunning = nullptr;

  std::unique_ptr<TInfeed3XLS> FXLSImport;
  std::unique_ptr<TInfeed3DBF> FDBFImport;
  std::unique_ptr<TInfeed3ASCII> FTextImport;
  std::unique_ptr<TInfeed3XML> FXMLImport;
  std::unique_ptr<TADO_Infeed3Access> FAccessImport;
  std::unique_ptr<TInfeed3HTML> FHTMLImport;
  std::unique_ptr<TInfeed3XMLDoc> FXMLDocImport;
  std::unique_ptr<TInfeed3Xlsx> FXlsxImport;
  std::unique_ptr<TInfeed3Docx> FDocxImport;
  std::unique_ptr<TInfeed3ODS> FODSImport;
  std::unique_ptr<TInfeed3ODT> FODTImport;
};

// The localized text of a message identifier of the import wizards.
QString ImportMessage(const char *id, const char *text);
