/*
 * Keeps the settings of one import and runs it through the reader of the chosen source type.
 * Settings live in the engine's own fields and are handed to a reader when CurrentImport is
 * called. DoImport starts with that call, checks the destination, keys and separators, connects
 * the reader's callbacks, passes on the map, formats and options, and executes. While this lasts
 * FRunning points at the reader, and the counters and row reports depend on it. In the universal
 * mode type the reader posts rows itself; in the others its posts are refused.
 */
#include "wizards/import/ImportEngine.h"

#include "foundation/localization/MessageStrings.h"
#include "importlib/Infeed3ASCII.h"
#include "importlib/files/Infeed3DBFFile.h"
#include "importlib/files/Infeed3HTML.h"
#include "importlib/files/Infeed3XML.h"
#include "importlib/office/Infeed3Docx.h"
#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3ODT.h"
#include "importlib/office/Infeed3Xlsx.h"
#include "importlib/xls/Infeed3XLS.h"

#include <QUuid>

namespace {

// Name is the text form that ImportTypeFromName looks up, Extension includes its dot, and Filter
// alternates description and mask, separated by bars. FilterId is the message id under which
// Filter is looked up for display.
struct TImportTypeInfo {
  const char *Name;
  const char *Extension;
  const char *FilterId;
  const char *Filter;
};

// Indexed directly by TImportType, so the rows must keep the order of that enum.
const TImportTypeInfo kTypes[ImportTypeCount] = {
    {"itXlsx", ".xlsx", "sZfdF_XLSX",
     "Microsoft  Excel 2007 files (*.xlsx)|*.xlsx|All files (*.*)|*.*"},
    {"itDocx", ".docx", "sZfdF_DOCX",
     "Microsoft Word 2007 files (*.docx)|*.docx|All files (*.*)|*.*"},
    {"itACCDB", ".accdb", "sZfdF_ACCDB",
     "Microsoft Access files (*.accdb)|*.accdb|All files (*.*)|*.*"},
    {"itODS", ".ods", "sZfdF_ODS",
     "OpenDocument Spreadsheet files(*.ods)|*.ods|All files (*.*)|*.*"},
    {"itODT", ".odt", "sZfdF_ODT", "OpenDocument Text files(*.odt)|*.odt|All files (*.*)|*.*"},
    {"itTXT", ".txt", "sZfdF_TXT", "Text files (*.txt)|*.txt|All files (*.*)|*.*"},
    {"itCSV", ".csv", "sZfdF_CSV", "CSV files (*.csv)|*.csv|All files (*.*)|*.*"},
    {"itHTML", ".htm", "sZfdF_HTML",
     "HTML files (*.htm, *.html)|*.htm; *.html;|All files (*.*)|*.*"},
    {"itXMLDoc", ".xml", "sZfdF_XML", "XML files (*.xml)|*.xml|All files (*.*)|*.*"},
    {"itXML", ".xml", "sZfdF_XML", "XML files (*.xml)|*.xml|All files (*.*)|*.*"},
    {"itXLS", ".xls", "sZfdF_XLS", "Microsoft Excel files (*.xls)|*.xls|All files (*.*)|*.*"},
    {"itMDB", ".mdb", "sZfdF_MDB",
     "Microsoft Access 97-2003 files (*.mdb)|*.mdb|All files (*.*)|*.*"},
    {"itDBF", ".dbf", "sZfdF_DBF", "DBF files (*.dbf)|*.dbf|All files (*.*)|*.*"},
};

// Takes an int so that a number from elsewhere can be tested before it is used as an index.
bool ValidType(int t) {
  return t >= 0 && t < ImportTypeCount;
}

// An empty text gives an empty list, not a list with one empty entry. "True\r\nYes" gives "True"
// and "Yes"; a line break at the end adds an empty last entry.
QStringList Lines(const QString &text) {
  if (text.isEmpty())
    return {};
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t.split(QLatin1Char('\n'));
}

} // namespace

QString ImportMessage(const char *id, const char *text) {
  return GetMessageString(QLatin1String(id), QString::fromUtf8(text));
}

const char *ImportTypeName(int Type) {
  // An unknown number gives an empty name, never a null pointer.
  return ValidType(Type) ? kTypes[Type].Name : "";
}

// Ignores case and returns -1 for an unknown name, so the result must be tested before it is cast
// to TImportType.
int ImportTypeFromName(const QString &Name) {
  for (int t = 0; t < ImportTypeCount; ++t)
    if (Name.compare(QLatin1String(kTypes[t].Name), Qt::CaseInsensitive) == 0)
      return t;
  return -1;
}

// Translates the older numbering, whose order differs from TImportType; 2 and 7 both mean itXML.
TImportType LegacyImportType(int Stored) {
  static const TImportType table[] = {itXLS, itDBF,  itXML,  itTXT, itCSV, itMDB,  itHTML,
                                      itXML, itXlsx, itDocx, itODS, itODT, itACCDB};
  // Only the low seven bits count, which also keeps the index from being negative: 0x84 gives 4,
  // itCSV. Values from 13 on fall back to itXlsx.
  const int v = Stored & 0x7F;
  return v < int(std::size(table)) ? table[v] : itXlsx;
}

// --- formats and options ----------------------------------------------------

TImportFormats::TImportFormats()
    : Settings(TInfeedFormatSettings::SystemDefault()),
      BooleanTrue(ImportMessage("sZfdD_BooleanTrue", "True")),
      BooleanFalse(ImportMessage("sZfdD_BooleanFalse", "False")),
      NullValues(ImportMessage("sZfdD_NullValue", "Null")) {}

// Goes through AddKeyColumn, so empty names and repeats drop out and the result is sorted. The
// list is cleared first, so Value must not be FKeyColumns itself.
void TImportOptions::SetKeyColumns(const QStringList &Value) {
  FKeyColumns.clear();
  for (const QString &name : Value)
    AddKeyColumn(name);
}

bool TImportOptions::HasKeyColumn(const QString &Name) const {
  return FKeyColumns.contains(Name, Qt::CaseInsensitive);
}

// Keeps the list free of empty names and of names differing only in case: after "ID", adding "id"
// changes nothing.
void TImportOptions::AddKeyColumn(const QString &Name) {
  if (Name.isEmpty() || HasKeyColumn(Name))
    return;
  FKeyColumns.append(Name);
  // Sorted without regard to case, so the order in which the user picked the columns is not kept.
  std::sort(FKeyColumns.begin(), FKeyColumns.end(), [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
}

void TImportOptions::RemoveKeyColumn(const QString &Name) {
  // Runs backwards because removeAt shifts the entries behind it.
  for (int i = FKeyColumns.size() - 1; i >= 0; --i)
    if (FKeyColumns[i].compare(Name, Qt::CaseInsensitive) == 0)
      FKeyColumns.removeAt(i);
}

// --- engine -----------------------------------------------------------------

TImportEngine::TImportEngine(QObject *parent)
    : QObject(parent), FXLSImport(std::make_unique<TInfeed3XLS>()),
      FDBFImport(std::make_unique<TInfeed3DBF>()), FTextImport(std::make_unique<TInfeed3ASCII>()),
      FXMLImport(std::make_unique<TInfeed3XML>()),
      FAccessImport(std::make_unique<TADO_Infeed3Access>()),
      FHTMLImport(std::make_unique<TInfeed3HTML>()),
      FXMLDocImport(std::make_unique<TInfeed3XMLDoc>()),
      FXlsxImport(std::make_unique<TInfeed3Xlsx>()), FDocxImport(std::make_unique<TInfeed3Docx>()),
      FODSImport(std::make_unique<TInfeed3ODS>()), FODTImport(std::make_unique<TInfeed3ODT>()) {}

TImportEngine::~TImportEngine() = default;

// Copies the settings alone. The field list, the dataset, the callbacks and the readers stay those
// of this engine, so a copy needs its own dataset and field list before it can run. A setting
// added to the class must be added here too, or a copied engine would run without it.
void TImportEngine::Assign(const TImportEngine &s) {
  FImportType = s.FImportType;
  FFileName = s.FFileName;
  FDelimiter = s.FDelimiter;
  FImportModeType = s.FImportModeType;
  FQuote = s.FQuote;
  FMap = s.FMap;
  XLSSkipCols = s.XLSSkipCols;
  XLSSkipRows = s.XLSSkipRows;
  AccessSourceType = s.AccessSourceType;
  AccessTableName = s.AccessTableName;
  AccessPassword = s.AccessPassword;
  AccessSQL = s.AccessSQL;
  FTextSkipLines = s.FTextSkipLines;
  DBFSkipDeleted = s.DBFSkipDeleted;
  DBFCharset = s.DBFCharset;
  HTMLSkipLines = s.HTMLSkipLines;
  HTMLTableNumber = s.HTMLTableNumber;
  XMLDocSkipLines = s.XMLDocSkipLines;
  XMLDocDataLocation = s.XMLDocDataLocation;
  XMLDocXPath = s.XMLDocXPath;
  XlsxSkipLines = s.XlsxSkipLines;
  XlsxSheetName = s.XlsxSheetName;
  DocxSkipLines = s.DocxSkipLines;
  DocxTableNumber = s.DocxTableNumber;
  ODSSkipLines = s.ODSSkipLines;
  ODSSheetName = s.ODSSheetName;
  ODTSkipLines = s.ODTSkipLines;
  ODTSheetName = s.ODTSheetName;
  FFormats = s.FFormats;
  FFieldFormats.Assign(s.FFieldFormats);
  FOptions = s.FOptions;
  FTableName = s.FTableName;
  TextEncoding = s.TextEncoding;
}

// Returns the reader for the current type after writing the engine's settings into it. A setting
// changed later reaches the reader only with the next call. The engine keeps ownership, and a type
// outside the cases gives null.
TInfeed3 *TImportEngine::CurrentImport() {
  switch (FImportType) {
  case itXlsx:
    FXlsxImport->SetSheetName(XlsxSheetName);
    FXlsxImport->SetSkipFirstRows(XlsxSkipLines);
    return FXlsxImport.get();
  case itDocx:
    FDocxImport->SetTableNumber(DocxTableNumber);
    FDocxImport->SetSkipFirstRows(DocxSkipLines);
    return FDocxImport.get();
  // Both Access types share one reader and one set of settings.
  case itACCDB:
  case itMDB:
    FAccessImport->SetSourceType(AccessSourceType);
    FAccessImport->SetTableName(AccessTableName);
    FAccessImport->SetSQL(AccessSQL);
    FAccessImport->SetPassword(AccessPassword);
    return FAccessImport.get();
  case itODS:
    FODSImport->SetSheetName(ODSSheetName);
    FODSImport->SetSkipFirstRows(ODSSkipLines);
    return FODSImport.get();
  case itODT:
    FODTImport->SetSheetName(ODTSheetName);
    FODTImport->SetSkipFirstRows(ODTSkipLines);
    return FODTImport.get();
  case itTXT:
  case itCSV:
    // Plain text goes through the CSV reader with both separators set to the null character; the
    // stored delimiter and quote stay untouched for a return to CSV.
    FTextImport->SetComma(FImportType == itTXT ? '\0' : FDelimiter);
    FTextImport->SetQuote(FImportType == itTXT ? '\0' : FQuote);
    FTextImport->SetSkipFirstRows(FTextSkipLines);
    FTextImport->SetEncoding(TextEncoding);
    return FTextImport.get();
  case itHTML:
    FHTMLImport->SetTableNumber(HTMLTableNumber);
    FHTMLImport->SetSkipFirstRows(HTMLSkipLines);
    return FHTMLImport.get();
  case itXMLDoc:
    FXMLDocImport->SetXPath(XMLDocXPath);
    FXMLDocImport->SetDataLocation(XMLDocDataLocation);
    FXMLDocImport->SetSkipFirstRows(XMLDocSkipLines);
    return FXMLDocImport.get();
  // This reader takes no settings from the engine here.
  case itXML:
    return FXMLImport.get();
  case itXLS:
    FXLSImport->SetSkipFirstCols(XLSSkipCols);
    FXLSImport->SetSkipFirstRows(XLSSkipRows);
    return FXLSImport.get();
  case itDBF:
    FDBFImport->SetSkipDeleted(DBFSkipDeleted);
    FDBFImport->SetCharSet(DBFCharset);
    return FDBFImport.get();
  }
  return nullptr;
}

QString TImportEngine::GetImportTypeExt() const {
  return ValidType(FImportType) ? QLatin1String(kTypes[FImportType].Extension) : QString();
}

QString TImportEngine::GetImportTypeFilter() const {
  if (!ValidType(FImportType))
    return QString();
  return ImportMessage(kTypes[FImportType].FilterId, kTypes[FImportType].Filter);
}

void TImportEngine::LoadFieldList() {
  // Without a dataset the earlier list stays as it is.
  if (!FDataSet)
    return;
  QStringList names;
  for (int i = 0; i < FDataSet->FieldCount(); ++i)
    names << FDataSet->FieldName(i);
  SetFieldList(names);
}

// Brings the field formats in line with the destination: fields without an entry get a new one,
// entries of vanished fields go, and the rest keep what the user set. Formats for A and B with the
// new names B and C end as B, untouched, and C.
void TImportEngine::SetFieldList(const QStringList &Names) {
  FFieldList = Names;
  for (const QString &name : Names)
    if (FFieldFormats.IndexByName(name) < 0)
      FFieldFormats.Add()->SetFieldName(name);
  // Backwards, as a deletion moves the later entries down.
  for (int i = FFieldFormats.Count() - 1; i >= 0; --i) {
    const QString name = FFieldFormats.Items(i)->FieldName();
    if (name.isEmpty() || !FFieldList.contains(name, Qt::CaseInsensitive))
      FFieldFormats.Delete(i);
  }
}

QStringList TImportEngine::LoadDBFFields() const {
  QStringList names;
  TDBFRead dbf(FFileName);
  for (int i = 0; i < dbf.FieldCount(); ++i)
    names << dbf.GetFieldName(i);
  return names;
}

QStringList TImportEngine::LoadXMLFields() const {
  QStringList names;
  TXMLFile xml;
  xml.SetFileName(FFileName);
  // A file of neither form has nothing to map: the mapping page would
  // stand empty without a word.
  if (!xml.ForceLoad(true) || !xml.Fields())
    throw EInfeedError(ImportMessage("sXMLNoFields",
                                     "No fields to import were found: the file is no XML data "
                                     "packet or office-database XML document."));
  const TXMLTagList *fields = xml.Fields();
  for (int i = 0; fields && i < fields->Count(); ++i) {
    // The two document forms name a field in different attributes; attrname wins if a tag has
    // both. A tag with neither ends the reading with an error, so a partial list is never
    // returned.
    const TXMLTag *tag = fields->Items(i);
    if (tag->HasAttribute(QStringLiteral("attrname")))
      names << tag->Attribute(QStringLiteral("attrname"));
    else if (tag->HasAttribute(QStringLiteral("FieldName")))
      names << tag->Attribute(QStringLiteral("FieldName"));
    else
      throw EInfeedError(ImportMessage("sErrorReadingXML", "Error reading XML file"));
  }
  return names;
}

QStringList TImportEngine::LoadMDBTables() {
  QStringList names;
  FAccessImport->SetFileName(FFileName);
  FAccessImport->GetTableNames(names);
  return names;
}

QStringList TImportEngine::LoadMDBFields() {
  // Called for its effect, not its result: it gives the Access reader its source type, table, SQL
  // and password. That works only while the engine's type is itACCDB or itMDB.
  CurrentImport();
  FAccessImport->SetFileName(FFileName);
  QStringList names, types;
  QList<int> sizes;
  QList<TInfeedFieldType> fieldTypes;
  // The call fills four lists, of which the names alone are used.
  FAccessImport->GetFieldNames(names, types, sizes, fieldTypes);
  return names;
}

// Keeps the key columns that some map line feeds. Lines are turned into field names with the help
// of FFieldList, so that list must be filled first; with an empty map every key goes.
void TImportEngine::DropUnmappedKeyColumns() {
  QStringList kept;
  for (const QString &key : FOptions.KeyColumns()) {
    bool mapped = false;
    for (const QString &line : FMap)
      mapped =
          mapped || TInfeed3::MapLineName(line, FFieldList).compare(key, Qt::CaseInsensitive) == 0;
    if (mapped)
      kept << key;
  }
  FOptions.SetKeyColumns(kept);
}

void TImportEngine::CheckKeyColumns() const {
  // Plain inserting looks no rows up, so it needs no keys.
  if (FOptions.ImportMode == TInfeedMode::InsertAll)
    return;
  if (FOptions.KeyColumns().isEmpty())
    throw EInfeedError(ImportMessage("sDefineKeys", "Please, don't forget to define key columns"));
  // A key without a source would have no value to find its row by. The first such column is named
  // in the error.
  for (const QString &key : FOptions.KeyColumns()) {
    bool mapped = false;
    for (const QString &line : FMap)
      mapped =
          mapped || TInfeed3::MapLineName(line, FFieldList).compare(key, Qt::CaseInsensitive) == 0;
    if (!mapped)
      throw EInfeedError(GetMessageStringFmt(
          QStringLiteral("sKeyColumnNotMapped"),
          QStringLiteral("The key column %s has no source column: map it or remove it from the "
                         "key columns."),
          {key}));
  }
}

// With one character for both, a number could not be read: FormatValue tests the thousand
// separator first and would turn "1.5" into "15".
void TImportEngine::CheckSeparators() const {
  if (FFormats.Settings.DecimalSeparator == FFormats.Settings.ThousandSeparator)
    throw EInfeedError(ImportMessage(
        "sSameSeparators", "The decimal separator and the thousand separator must differ."));
}

// Runs one import to its end on the calling thread. The checks come before any callback is set, so
// a refused start leaves the reader's callbacks alone. Errors of the run reach the caller as
// exceptions.
void TImportEngine::DoImport() {
  TInfeed3 *c = CurrentImport();
  if (!c)
    throw EInfeedError(ImportMessage("sNoImportComponent", "The import type has no reader."));
  if (!FDataSet || FDataSet->State() == TInfeedDataSetState::dsInactive)
    throw EInfeedError(ImportMessage("sNoImportDestination", "The destination table is not open."));
  CheckKeyColumns();
  CheckSeparators();

  c->OnBeforeImport = [this](TInfeed3 *s) { DoBeforeImport(s); };
  c->OnAfterImport = [this](TInfeed3 *s) { DoAfterImport(s); };
  // The reader's own count per record is right only where the reader writes the rows. Elsewhere
  // DoImportRecord can report them, with a count of its own.
  if (FImportModeType == imtUniversal) {
    c->OnImportRecord = [this](TInfeed3 *s) {
      if (OnImportRecord)
        OnImportRecord(s, TImportRecord{quint8(s->LastAction()), 1});
      if (OnProcessedRows)
        OnProcessedRows(s);
    };
    // A new row the server refused when its block was written was counted
    // as inserted at its post: the count takes it back.
    c->OnPostedRowRefused = [this](TInfeed3 *s) {
      if (OnImportRecord)
        OnImportRecord(s, TImportRecord{quint8(TInfeedAction::Insert), -1});
    };
  } else {
    // The reader lives as long as the engine, so callbacks of an earlier universal run must be
    // taken off.
    c->OnImportRecord = nullptr;
    c->OnPostedRowRefused = nullptr;
  }
  c->OnImportError = [this](TInfeed3 *s) { DoImportError(s); };
  c->OnRowErrorEndsRun = [this](TInfeed3 *, std::exception_ptr e) { return ErrorEndsRun(e); };
  c->OnImportErrorAdv = OnImportErrorAdv;
  c->OnImportCancel = OnImportCancel;
  // Only the universal mode type lets the component write the dataset.
  c->OnBeforePost = [this](TInfeed3 *s, TInfeedRow *row, bool &accept) {
    // A handler may refuse a row, but it cannot allow one outside the universal mode type, because
    // the last line has the final word.
    accept = true;
    if (OnBeforePost)
      OnBeforePost(s, row, accept);
    accept = accept && FImportModeType == imtUniversal;
  };
  c->OnAfterPost = nullptr;
  c->OnNeedCommit = [this](TInfeed3 *s) { DoNeedCommit(s); };
  c->OnImportRowComplete = [this](TInfeed3 *s, TInfeedRow *row) { DoImportRowComplete(s, row); };

  c->SetMap(FMap);
  c->SetCustomImportMode(FImportModeType != imtUniversal);
  c->Formats().SetSettings(FFormats.Settings);
  c->Formats().SetBooleanTrue(Lines(FFormats.BooleanTrue));
  c->Formats().SetBooleanFalse(Lines(FFormats.BooleanFalse));
  c->Formats().SetNullValues(Lines(FFormats.NullValues));
  c->FieldFormats().Assign(FFieldFormats);
  c->SetImportMode(FOptions.ImportMode);
  c->SetAddType(FOptions.AddType);
  c->SetKeyColumns(FOptions.KeyColumns());

  // Batch insert commits by blocks whatever commit type is chosen. Otherwise a block size of 500
  // is passed on only for ctCommitEachBlock, ctCommitWhenDone gives 0 with a commit at the end,
  // and the remaining type gives 0 and no final commit.
  if (FImportModeType == imtBatchInsert) {
    c->SetCommitAfterDone(false);
    c->SetCommitRecCount(FOptions.CommitRecCount);
  } else {
    c->SetCommitAfterDone(FOptions.CommitType == ctCommitWhenDone);
    c->SetCommitRecCount(FOptions.CommitType == ctCommitEachBlock ? FOptions.CommitRecCount : 0);
  }
  // Zero stands for no limit.
  c->SetImportRecCount(FOptions.ImportAllRecords ? 0 : FOptions.ImportRecCount);
  c->SetErrorLog(false);
  c->SetShowErrorLog(false);
  c->SetImportDestination(TInfeedDestination::DataSet);
  c->SetFileName(FFileName);
  c->SetDataSet(FDataSet);
  // Set only around Execute, since the counters and ReportImportError work through it.
  FRunning = c;
  try {
    c->Execute();
  } catch (...) {
    // The abort hook still finds FRunning set. An error of its own is swallowed so that the
    // rethrow below passes on the one that ended the run.
    try {
      DoImportAborted(c);
    } catch (...) {
    }
    FRunning = nullptr;
    throw;
  }
  FRunning = nullptr;
}

// Zero outside a run, so a caller who wants the total must read it before DoImport returns.
// RecordsAffected follows the same rule.
int TImportEngine::ErrorCount() const {
  return FRunning ? FRunning->ErrorRecs() : 0;
}

int TImportEngine::RecordsAffected() const {
  return FRunning ? FRunning->ImportedRecs() : 0;
}

void TImportEngine::DoBeforeImport(TInfeed3 *Sender) {
  if (OnBeforeImport)
    OnBeforeImport(this, Sender);
}

// Does nothing at this level, although the reader's row callback leads here in each mode type.
void TImportEngine::DoImportRowComplete(TInfeed3 *, TInfeedRow *) {}

void TImportEngine::DoNeedCommit(TInfeed3 *Sender) {
  if (OnNeedCommit)
    OnNeedCommit(Sender);
}

void TImportEngine::DoImportAborted(TInfeed3 *) {}

void TImportEngine::DoAfterImport(TInfeed3 *Sender) {
  if (OnAfterImport)
    OnAfterImport(this, Sender);
}

void TImportEngine::DoImportError(TInfeed3 *Sender) {
  if (OnImportError)
    OnImportError(Sender);
}

// Reports Count rows of one action at once. Outside a run the handler gets a null sender.
void TImportEngine::DoImportRecord(quint8 Action, int Count) {
  if (OnImportRecord)
    OnImportRecord(FRunning, TImportRecord{Action, Count});
}

// Without a running reader there is nowhere to report to, and the message is dropped.
void TImportEngine::ReportImportError(const QString &Msg, int Line) {
  if (FRunning)
    FRunning->ReportRowError(Msg, Line);
}

// Rewrites a number in place with a point as its decimal separator and no grouping. With a decimal
// comma and a thousand point, "1.234,5" becomes "1234.5". The thousand separator is tested first,
// so a comma in that role is removed and not made a point.
void TImportEngine::FormatValue(QString &Value, const TInfeedFormatSettings &Settings) {
  for (int i = Value.size() - 1; i >= 0; --i) {
    const QChar c = Value[i];
    if (c == QLatin1Char(' ') || c == Settings.ThousandSeparator)
      Value.remove(i, 1);
    else if (Settings.DecimalSeparator == QLatin1Char('.') ? c == QLatin1Char(',')
                                                           : c == Settings.DecimalSeparator)
      Value[i] = QLatin1Char('.');
  }
}

// Makes a fresh name from parts of a new UUID, bare of quotes: "T_", the first number in
// hexadecimal, then eight bytes of two digits each. The first number is padded to two digits only,
// so the length runs from 20 to 26 characters.
QString TImportEngine::GenerateTempTableUnpreparedName() {
  const QUuid g = QUuid::createUuid();
  QString name =
      QStringLiteral("T_") + QString::number(g.data1, 16).toUpper().rightJustified(2, u'0');
  for (unsigned char b : g.data4)
    name += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
  return name;
}
