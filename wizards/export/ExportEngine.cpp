/*
 * Runs an export of a dataset to one of the file types in kTypes, and holds the settings such a
 * run needs. TExportEngine owns one exporter per file format family; the option views
 * (TMDBOptions, THTMLOptionsEx, TASCIIOptions, TSQLOptions, TPDFOptionsView) read and write those
 * exporters' settings through the engine. DoExport checks the type, dataset and file name, has
 * ApplyToExporter push the common options, formats and field lists into the exporter that
 * CurrentExport picks, and executes it. The dataset must be set and open before that call. Options
 * and formats can also be copied with Assign or kept in an ini file.
 */
#include "wizards/export/ExportEngine.h"

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4DataSet.h"
#include "exportlib/core/Outfeed4StrIDs.h"
#include "exportlib/formats/ADO_Outfeed4Access.h"
#include "exportlib/formats/Outfeed4ASCII.h"
#include "exportlib/formats/Outfeed4Clipboard.h"
#include "exportlib/formats/Outfeed4DBF.h"
#include "exportlib/formats/Outfeed4Docx.h"
#include "exportlib/formats/Outfeed4HTML.h"
#include "exportlib/formats/Outfeed4LaTeX.h"
#include "exportlib/formats/Outfeed4ODS.h"
#include "exportlib/formats/Outfeed4ODT.h"
#include "exportlib/formats/Outfeed4PDF.h"
#include "exportlib/formats/Outfeed4RTF.h"
#include "exportlib/formats/Outfeed4SQL.h"
#include "exportlib/formats/Outfeed4XML.h"
#include "exportlib/formats/Outfeed4Xlsx.h"
#include "exportlib/xls/Outfeed4XLS.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/db/DB.h"
#include "platform/rtl/IniFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QRegularExpression>

#include <cmath>

using namespace Outfeed4Xls;
using namespace Outfeed4Common;

namespace {

// clang-format off
const TExportTypeInfo kTypes[ExportTypeCount] = {
  //  name       ext     filter                                                             Opt    Fmt    Head   Capt   Align  Width
  {"aeXlsx",  "xlsx",  "Microsoft Excel 2007 files (*.xlsx)|*.xlsx",                       true,  false, false, false, false, false},
  {"aeDocx",  "docx",  "Microsoft Word 2007 files (*.docx)|*.docx",                        true,  false, false, false, false, false},
  {"aeACCDB", "accdb", "Microsoft Access 2007 files (*.accdb)|*.accdb",                    true,  false, false, false, false, false},
  {"aeODS",   "ods",   "OpenDocument Format Spreadsheets files (*.ods)|*.ods",             true,  false, false, false, false, false},
  {"aeODT",   "odt",   "OpenDocument Format Text files(*.odt)|*.odt",                      true,  false, false, false, false, false},
  {"aeDBF",   "dbf",   "DBF files (*.dbf)|*.dbf",                                          true,  false, false, false, false, false},
  {"aeTXT",   "txt",   "Text files (*.txt)|*.txt",                                         true,  true,  true,  true,  true,  true},
  {"aeCSV",   "csv",   "CSV files (*.csv)|*.csv",                                          true,  true,  true,  true,  false, false},
  {"aeRTF",   "rtf",   "RTF files (*.rtf)|*.rtf",                                          true,  true,  true,  true,  true,  true},
  {"aeHTML",  "html",  "HTML files (*.html, *.htm)|*.html;*.htm",                          true,  true,  true,  true,  true,  false},
  {"aePDF",   "pdf",   "PDF files (*.pdf)|*.pdf",                                          true,  true,  true,  true,  true,  true},
  {"aeXML",   "xml",   "XML files (*.xml)|*.xml",                                          true,  false, false, false, false, false},
  {"aeXLS",   "xls",   "Microsoft Excel files (*.xls)|*.xls",                              true,  true,  true,  true,  false, true},
  {"aeDOC",   "doc",   "Microsoft Word files (*.doc)|*.doc",                               true,  true,  true,  false, false, false},
  {"aeMDB",   "mdb",   "Microsoft Access files (*.mdb)|*.mdb",                             true,  false, false, false, false, false},
  {"aeDIF",   "dif",   "DIF files (*.dif)|*.dif",                                          false, true,  false, true,  false, false},
  {"aeSYLK",  "slk",   "SYLK files (*.slk)|*.slk",                                         false, true,  false, true,  false, false},
  {"aeTEX",   "tex",   "LaTeX files (*.tex)|*.tex",                                        false, true,  true,  true,  false, false},
  {"aeSQL",   "sql",   "SQL files (*.sql)|*.sql",                                          true,  true,  false, false, false, false},
};
// clang-format on

// Copies the published settings of one exporter into another of its class;
// the source dataset and the events stay.
void CopyPublished(const QObject *from, QObject *to) {
  // Walks the meta-object's properties, base classes first, so a setting added as a writable
  // property is copied without a change here. The walk starts behind QObject's own properties,
  // which keeps the target's objectName. Both objects must be of the same class: setProperty on a
  // name the target does not declare would only create a dynamic property.
  const QMetaObject *meta = from->metaObject();
  for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    const QByteArray name = p.name();
    if (!p.isWritable() || name == "DataSet" || name == "CustomSource" || name == "ExportSource")
      continue;
    // Values pass as QVariant through the target's setter, so whatever the setter checks or
    // adjusts applies to the copy too.
    to->setProperty(name.constData(), p.read(from));
  }
}

// Copies what the exporters have in common: the published properties first, then the formats,
// field lists, texts and column settings, each through its own setter. Settings that belong to one
// exporter class alone are added by TExportEngine::Assign.
void CopyExporter(const TOutfeed4 *from, TOutfeed4 *to) {
  CopyPublished(from, to);
  to->Formats()->Assign(*from->Formats());
  to->SetExportedFields(from->ExportedFields());
  to->SetCaptions(from->Captions());
  to->SetHeader(from->Header());
  to->SetFooter(from->Footer());
  to->SetColumnsWidth(from->ColumnsWidth());
  to->SetColumnsAlign(from->ColumnsAlign());
  to->SetAutoCalcColWidth(from->AutoCalcColWidth());
}

// Turns a stored separator text back into a character: "" gives the null character, ";" gives ';'
// and "ab" gives 'a'. Together with CharText, a separator that is not set survives being saved and
// loaded.
QChar FirstChar(const QString &s) {
  return s.isEmpty() ? QChar() : s.at(0);
}
// The null character must become an empty string; QString(QChar()) would be a string of length
// one.
QString CharText(QChar c) {
  return c.isNull() ? QString() : QString(c);
}

} // namespace

// The id is read as Latin-1 and the English text as UTF-8, so a text may hold other characters but
// an id should stay plain.
QString ExportMessage(const char *id, const char *text) {
  return GetMessageString(QString::fromLatin1(id), QString::fromUtf8(text));
}

// The type is the index into kTypes, so the table's rows must keep the order of the TAllowedExport
// values. A type out of range gets the aeXlsx row, so the reference returned is valid for any
// number.
const TExportTypeInfo &ExportTypeInfo(int type) {
  return kTypes[IsValidExportType(type) ? type : aeXlsx];
}

// The highest type accepted is ExportTypeCount - 1, the last row of kTypes.
bool IsValidExportType(int type) {
  return type >= 0 && type < ExportTypeCount;
}

// Tells whether a type can be run at all. The reason is filled for the two Access types alone; a
// number that is no type gives false and leaves the reason as it was. DoExport uses the reason as
// the text of its error.
bool ExportTypeAvailable(int type, QString *reason) {
  if (type == aeACCDB || type == aeMDB) {
    if (reason)
      *reason =
          ExportMessage("sNoAccessWriter", "No program on this system writes Access databases.");
    return false;
  }
  return IsValidExportType(type);
}

QStringList ReplaceQueryTextTemplate(const QStringList &lines, const QString &sql) {
  // The placeholder is found in any letter case. The pattern has no capture group, so a sequence
  // such as \1 inside the SQL text is inserted as it stands and not taken as a back reference.
  static const QRegularExpression placeholder(QStringLiteral("\\{query_text\\}"),
                                              QRegularExpression::CaseInsensitiveOption);
  QStringList result;
  result.reserve(lines.size());
  // Each line is a copy, so the caller's template keeps its placeholder for the next run. With the
  // SQL "SELECT 1" the line "Query: {Query_Text}" becomes "Query: SELECT 1". SQL of several lines
  // stays inside one list entry, so the count of entries does not change.
  for (QString line : lines)
    result << line.replace(placeholder, sql);
  return result;
}

// Gives the program's text for a message number of the export library. It serves two callers: the
// library, through the OnLocalize hook that DoExport sets, and DoExport itself for its own errors.
// The %s marks are filled in afterwards, so a translation must keep their number and order.
void LocalizeExportMessage(int messageNumber, QString &text) {
  // Cleared first, so a number that is not listed returns an empty text instead of what the caller
  // passed in.
  text.clear();
  switch (messageNumber) {
  case 34014:
    text = ExportMessage("sYrtM_ExportSourceNotAssigned", "Export source (%s) is not assigned");
    break;
  case 34015:
    text = ExportMessage("sYrtM_DefineSheetError", "Sheet %s is defined with error: %s");
    break;
  case 34016:
    text = ExportMessage("sYrtM_ExportSourceNotActive", "Export source (%s) is closed");
    break;
  case 34017:
    text = ExportMessage("sYrtM_ExportSourceEmpty", "Export source (%s) is empty");
    break;
  case 34018:
    text = ExportMessage("sYrtM_AllowedExportsEmpty", "Property Allowed cannot be empty");
    break;
  case 34019:
    text = ExportMessage("sYrtM_StopExportCaption", "Are you sure?");
    break;
  case 34020:
    text = ExportMessage("sYrtM_StopExportConfirm", "Do you want to abort export?");
    break;
  case 34021:
    text = ExportMessage("sYrtM_NewFormatValue", "New format value");
    break;
  case 34022:
    text = ExportMessage("sYrtM_EnterValue", "Enter Value:");
    break;
  case 34023:
    text = ExportMessage("sYrtM_FileNotPresent", "Result file name does not exist");
    break;
  case 34024:
    text = ExportMessage("sYrtM_ExportAccessOleError",
                         "You need to install and register the MS Access application");
    break;
  case 34025:
    text = ExportMessage("sYrtM_DirNotFound", "Directory '%s' not found and cannot be created");
    break;
  default:
    break;
  }
}

// --- TExportOptions ---------------------------------------------------------

void TExportOptions::Assign(TPersistent *Source) {
  // The cast gives null for a null source as well as for an object of another class; both are left
  // to the base class.
  auto *o = qobject_cast<TExportOptions *>(Source);
  if (!o)
    return TPersistent::Assign(Source);
  FShowFile = o->FShowFile;
  FPrintFile = o->FPrintFile;
  FExportEmpty = o->FExportEmpty;
  FExportRecCount = o->FExportRecCount;
  FSkipRecCount = o->FSkipRecCount;
  // AllowCaptions travels with Assign; LoadFromIniFile and SaveToIniFile do not carry it.
  FAllowCaptions = o->FAllowCaptions;
  FExportMode = o->FExportMode;
}

void TExportOptions::LoadFromIniFile(TCustomIniFile *ini, const QString &section) {
  if (!ini)
    return;
  // Each key is read with the present value as its default, so a key missing from the file leaves
  // its setting unchanged. The key names must match those in SaveToIniFile.
  FShowFile = ini->ReadBool(section, QStringLiteral("ShowFile"), FShowFile);
  FPrintFile = ini->ReadBool(section, QStringLiteral("PrintFile"), FPrintFile);
  FExportEmpty = ini->ReadBool(section, QStringLiteral("ExportEmpty"), FExportEmpty);
  FExportRecCount = ini->ReadInteger(section, QStringLiteral("ExportRecCount"), FExportRecCount);
  const int mode = ini->ReadInteger(section, QStringLiteral("ExportMode"), FExportMode);
  // A number outside exmFetched to exmAll is dropped and the present mode stays, so FExportMode
  // holds a declared mode whatever the file says.
  if (mode >= exmFetched && mode <= exmAll)
    FExportMode = TExportMode(mode);
  FSkipRecCount = ini->ReadInteger(section, QStringLiteral("SkipRecCount"), FSkipRecCount);
}

void TExportOptions::SaveToIniFile(TCustomIniFile *ini, const QString &section) const {
  if (!ini)
    return;
  ini->WriteBool(section, QStringLiteral("ShowFile"), FShowFile);
  ini->WriteBool(section, QStringLiteral("PrintFile"), FPrintFile);
  ini->WriteBool(section, QStringLiteral("ExportEmpty"), FExportEmpty);
  ini->WriteInteger(section, QStringLiteral("ExportRecCount"), FExportRecCount);
  ini->WriteInteger(section, QStringLiteral("ExportMode"), FExportMode);
  ini->WriteInteger(section, QStringLiteral("SkipRecCount"), FSkipRecCount);
}

// --- TExportFormats ---------------------------------------------------------

TExportFormats::TExportFormats(QObject *parent) : TPersistent(parent) {
  // The separators are taken from a fresh formats object, while the date, time and currency
  // formats come from the class's static defaults.
  const TOutfeedFormats defaults;
  // No integer or float format: the values go exactly (see ApplyTo).
  FDateFormat = TOutfeedFormats::DefaultDateFormat();
  FTimeFormat = TOutfeedFormats::DefaultTimeFormat();
  FDateTimeFormat = TOutfeedFormats::DefaultDateTimeFormat();
  FCurrencyFormat = TOutfeedFormats::DefaultCurrencyFormat();
  // The two boolean texts are fixed words and are not looked up as messages, so they are the same
  // in every program language.
  FBooleanTrue = QStringLiteral("true");
  FBooleanFalse = QStringLiteral("false");
  FDecimalSeparator = defaults.DecimalSeparator();
  FThousandSeparator = defaults.ThousandSeparator();
  FDateSeparator = defaults.DateSeparator();
  FTimeSeparator = defaults.TimeSeparator();
}

void TExportFormats::Assign(TPersistent *Source) {
  // Null when the source is missing or of another class; the base class then deals with it.
  auto *o = qobject_cast<TExportFormats *>(Source);
  if (!o)
    return TPersistent::Assign(Source);
  FIntegerFormat = o->FIntegerFormat;
  FFloatFormat = o->FFloatFormat;
  FDateFormat = o->FDateFormat;
  FTimeFormat = o->FTimeFormat;
  FDateTimeFormat = o->FDateTimeFormat;
  FCurrencyFormat = o->FCurrencyFormat;
  FBooleanTrue = o->FBooleanTrue;
  FBooleanFalse = o->FBooleanFalse;
  FNullString = o->FNullString;
  FDecimalSeparator = o->FDecimalSeparator;
  FThousandSeparator = o->FThousandSeparator;
  FDateSeparator = o->FDateSeparator;
  FTimeSeparator = o->FTimeSeparator;
}

void TExportFormats::LoadFromIniFile(TCustomIniFile *ini, const QString &section) {
  if (!ini)
    return;
  // Hands the present value over as the default, so a file that holds only some of the keys
  // changes only those settings.
  auto read = [&](const char *key, const QString &current) {
    return ini->ReadString(section, QLatin1String(key), current);
  };
  FIntegerFormat = read("Integer", FIntegerFormat);
  // Must be read before the currency format, which falls back on the value just read here. A file
  // with Float=0.00 and no Currency key gives both formats "0.00", whatever the currency format
  // was before.
  FFloatFormat = read("Float", FFloatFormat);
  FDateFormat = read("Date", FDateFormat);
  FTimeFormat = read("Time", FTimeFormat);
  FDateTimeFormat = read("DateTime", FDateTimeFormat);
  // A file without a currency format takes the float format.
  FCurrencyFormat = read("Currency", FFloatFormat);
  FBooleanTrue = read("BooleanTrue", FBooleanTrue);
  FBooleanFalse = read("BooleanFalse", FBooleanFalse);
  FNullString = read("NullString", FNullString);
  // Separators are stored as text. A key present but empty gives the null character, and of a
  // longer text the first character counts.
  FDecimalSeparator = FirstChar(read("DecimalSeparator", CharText(FDecimalSeparator)));
  FThousandSeparator = FirstChar(read("ThousandSeparator", CharText(FThousandSeparator)));
  FDateSeparator = FirstChar(read("DateSeparator", CharText(FDateSeparator)));
  FTimeSeparator = FirstChar(read("TimeSeparator", CharText(FTimeSeparator)));
}

void TExportFormats::SaveToIniFile(TCustomIniFile *ini, const QString &section) const {
  if (!ini)
    return;
  // Writes every key, empty values included. An empty Integer or Float has a meaning of its own
  // (exact values), so it has to reach the file.
  auto write = [&](const char *key, const QString &value) {
    ini->WriteString(section, QLatin1String(key), value);
  };
  write("Integer", FIntegerFormat);
  write("Float", FFloatFormat);
  write("Date", FDateFormat);
  write("Time", FTimeFormat);
  write("DateTime", FDateTimeFormat);
  write("Currency", FCurrencyFormat);
  write("BooleanTrue", FBooleanTrue);
  write("BooleanFalse", FBooleanFalse);
  write("NullString", FNullString);
  write("DecimalSeparator", CharText(FDecimalSeparator));
  write("ThousandSeparator", CharText(FThousandSeparator));
  write("DateSeparator", CharText(FDateSeparator));
  write("TimeSeparator", CharText(FTimeSeparator));
}

// --- the option views -------------------------------------------------------

void TMDBOptions::Assign(TPersistent *Source) {
  // The view has no settings of its own: getters and setters go to the Access exporter of FEngine.
  // Assign therefore reads from the other engine's exporter and writes into this one's.
  auto *o = qobject_cast<TMDBOptions *>(Source);
  if (!o)
    return TPersistent::Assign(Source);
  SetAutoCreateTable(o->AutoCreateTable());
  SetTableName(o->TableName());
}
bool TMDBOptions::AutoCreateTable() const {
  // Both Access types, aeACCDB and aeMDB, share this exporter and so also this setting and the
  // table name.
  return FEngine->MDBExport()->AutoCreateTable();
}
void TMDBOptions::SetAutoCreateTable(bool v) {
  FEngine->MDBExport()->SetAutoCreateTable(v);
}
QString TMDBOptions::TableName() const {
  return FEngine->MDBExport()->TableName();
}
void TMDBOptions::SetTableName(const QString &v) {
  FEngine->MDBExport()->SetTableName(v);
}

void THTMLOptionsEx::Assign(TPersistent *Source) {
  auto *o = qobject_cast<THTMLOptionsEx *>(Source);
  if (!o)
    return TPersistent::Assign(Source);
  // Two exporters are involved, this engine's and the source engine's. Their option groups are
  // assigned by value, so the engines share no option object afterwards.
  TOutfeed4HTML *to = FEngine->HTMLExport();
  TOutfeed4HTML *from = o->FEngine->HTMLExport();
  to->SetHTMLTemplate(from->HTMLTemplate());
  to->SetTitle(from->Title());
  to->SetUsingCSS(from->UsingCSS());
  to->SetCSSFileName(from->CSSFileName());
  to->SetOverwriteCSSFile(from->OverwriteCSSFile());
  to->SetMaxRecords(from->MaxRecords());
  to->SetGenerateIndex(from->GenerateIndex());
  to->SetBoolAsCheckBox(from->BoolAsCheckBox());
  to->HTMLOptions()->Assign(*from->HTMLOptions());
  to->TableOptions()->Assign(*from->TableOptions());
  to->Navigation()->Assign(*from->Navigation());
  // The one setting here that the view itself keeps. DoExport reads it to decide whether the limit
  // of records per file applies.
  FUseMultiFile = o->FUseMultiFile;
}
THTMLTemplate THTMLOptionsEx::HTMLTemplate() const {
  return FEngine->HTMLExport()->HTMLTemplate();
}
void THTMLOptionsEx::SetHTMLTemplate(THTMLTemplate v) {
  FEngine->HTMLExport()->SetHTMLTemplate(v);
}
QString THTMLOptionsEx::Title() const {
  return FEngine->HTMLExport()->Title();
}
void THTMLOptionsEx::SetTitle(const QString &v) {
  FEngine->HTMLExport()->SetTitle(v);
}
TUsingCSS THTMLOptionsEx::UsingCSS() const {
  return FEngine->HTMLExport()->UsingCSS();
}
void THTMLOptionsEx::SetUsingCSS(TUsingCSS v) {
  // Only two values are passed on: whatever is not usExternal, a broken number from a template
  // included, becomes usInternal.
  FEngine->HTMLExport()->SetUsingCSS(v == usExternal ? usExternal : usInternal);
}
QString THTMLOptionsEx::CSSFileName() const {
  return FEngine->HTMLExport()->CSSFileName();
}
void THTMLOptionsEx::SetCSSFileName(const QString &v) {
  FEngine->HTMLExport()->SetCSSFileName(v);
}
bool THTMLOptionsEx::OverwriteCSSFile() const {
  return FEngine->HTMLExport()->OverwriteCSSFile();
}
void THTMLOptionsEx::SetOverwriteCSSFile(bool v) {
  FEngine->HTMLExport()->SetOverwriteCSSFile(v);
}
int THTMLOptionsEx::MaxRecords() const {
  return FEngine->HTMLExport()->MaxRecords();
}
void THTMLOptionsEx::SetMaxRecords(int v) {
  // Kept even while multi-file output is off. DoExport then sets the exporter's limit to 0 for the
  // run and puts this value back.
  FEngine->HTMLExport()->SetMaxRecords(v);
}
bool THTMLOptionsEx::GenerateIndex() const {
  return FEngine->HTMLExport()->GenerateIndex();
}
void THTMLOptionsEx::SetGenerateIndex(bool v) {
  FEngine->HTMLExport()->SetGenerateIndex(v);
}
// The exporter settings the template keeps beside the named ones.
int THTMLOptionsEx::BackgroundColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  // The colours in this group are plain integers written straight into the exporter's option
  // fields, without a range check.
  return h->HTMLOptions()->BackgroundColor;
}
void THTMLOptionsEx::SetBackgroundColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->HTMLOptions()->BackgroundColor = v;
}
int THTMLOptionsEx::TextFontColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  // The text font is an object behind a pointer with its own accessors, unlike the plain fields
  // around it.
  return h->HTMLOptions()->TextFont->Color();
}
void THTMLOptionsEx::SetTextFontColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->HTMLOptions()->TextFont->SetColor(v);
}
QString THTMLOptionsEx::TextFontName() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->HTMLOptions()->TextFont->Name();
}
void THTMLOptionsEx::SetTextFontName(const QString &v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->HTMLOptions()->TextFont->SetName(v);
}
int THTMLOptionsEx::LinkColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->HTMLOptions()->LinkColor;
}
void THTMLOptionsEx::SetLinkColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->HTMLOptions()->LinkColor = v;
}
int THTMLOptionsEx::VLinkColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->HTMLOptions()->VLinkColor;
}
void THTMLOptionsEx::SetVLinkColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->HTMLOptions()->VLinkColor = v;
}
int THTMLOptionsEx::ALinkColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->HTMLOptions()->ALinkColor;
}
void THTMLOptionsEx::SetALinkColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->HTMLOptions()->ALinkColor = v;
}
QString THTMLOptionsEx::BackgroundFileName() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->HTMLOptions()->BackgroundFileName;
}
void THTMLOptionsEx::SetBackgroundFileName(const QString &v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->HTMLOptions()->BackgroundFileName = v;
}
int THTMLOptionsEx::HeadersRowBgColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  // From here to the background file name the values belong to TableOptions, the look of the
  // table, and no longer to HTMLOptions, the look of the page.
  return h->TableOptions()->HeadersRowBgColor;
}
void THTMLOptionsEx::SetHeadersRowBgColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->TableOptions()->HeadersRowBgColor = v;
}
int THTMLOptionsEx::HeadersRowFontColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->TableOptions()->HeadersRowFontColor;
}
void THTMLOptionsEx::SetHeadersRowFontColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->TableOptions()->HeadersRowFontColor = v;
}
int THTMLOptionsEx::TableBgColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->TableOptions()->TableBgColor;
}
void THTMLOptionsEx::SetTableBgColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->TableOptions()->TableBgColor = v;
}
int THTMLOptionsEx::TableFontColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->TableOptions()->TableFontColor;
}
void THTMLOptionsEx::SetTableFontColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->TableOptions()->TableFontColor = v;
}
int THTMLOptionsEx::OddRowBgColor() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->TableOptions()->OddRowBgColor;
}
void THTMLOptionsEx::SetOddRowBgColor(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->TableOptions()->OddRowBgColor = v;
}
int THTMLOptionsEx::CellPadding() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->TableOptions()->CellPadding;
}
void THTMLOptionsEx::SetCellPadding(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->TableOptions()->CellPadding = v;
}
int THTMLOptionsEx::CellSpacing() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->TableOptions()->CellSpacing;
}
void THTMLOptionsEx::SetCellSpacing(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->TableOptions()->CellSpacing = v;
}
int THTMLOptionsEx::Border() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->TableOptions()->Border;
}
void THTMLOptionsEx::SetBorder(int v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->TableOptions()->Border = v;
}
QString THTMLOptionsEx::TableBackgroundFileName() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  // This is the table's own background picture; the one of the page is BackgroundFileName in
  // HTMLOptions.
  return h->TableOptions()->BackgroundFileName;
}
void THTMLOptionsEx::SetTableBackgroundFileName(const QString &v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->TableOptions()->BackgroundFileName = v;
}
QString THTMLOptionsEx::IndexLinkTemplate() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  // The link texts and positions below are held in the exporter's Navigation group, which Assign
  // copies as a whole.
  return h->Navigation()->IndexLinkTemplate;
}
void THTMLOptionsEx::SetIndexLinkTemplate(const QString &v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->Navigation()->IndexLinkTemplate = v;
}
bool THTMLOptionsEx::NavigationOnTop() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->Navigation()->OnTop;
}
void THTMLOptionsEx::SetNavigationOnTop(bool v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->Navigation()->OnTop = v;
}
bool THTMLOptionsEx::NavigationOnBottom() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->Navigation()->OnBottom;
}
void THTMLOptionsEx::SetNavigationOnBottom(bool v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->Navigation()->OnBottom = v;
}
QString THTMLOptionsEx::IndexLinkTitle() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->Navigation()->IndexLinkTitle;
}
void THTMLOptionsEx::SetIndexLinkTitle(const QString &v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->Navigation()->IndexLinkTitle = v;
}
QString THTMLOptionsEx::FirstLinkTitle() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->Navigation()->FirstLinkTitle;
}
void THTMLOptionsEx::SetFirstLinkTitle(const QString &v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->Navigation()->FirstLinkTitle = v;
}
QString THTMLOptionsEx::PriorLinkTitle() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->Navigation()->PriorLinkTitle;
}
void THTMLOptionsEx::SetPriorLinkTitle(const QString &v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->Navigation()->PriorLinkTitle = v;
}
QString THTMLOptionsEx::NextLinkTitle() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->Navigation()->NextLinkTitle;
}
void THTMLOptionsEx::SetNextLinkTitle(const QString &v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->Navigation()->NextLinkTitle = v;
}
QString THTMLOptionsEx::LastLinkTitle() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->Navigation()->LastLinkTitle;
}
void THTMLOptionsEx::SetLastLinkTitle(const QString &v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->Navigation()->LastLinkTitle = v;
}
bool THTMLOptionsEx::BoolAsCheckBox() const {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  return h->BoolAsCheckBox();
}
void THTMLOptionsEx::SetBoolAsCheckBox(bool v) {
  TOutfeed4HTML *h = FEngine->HTMLExport();
  h->SetBoolAsCheckBox(v);
}

void THTMLOptionsEx::SetDefaultIndexLinkTemplate() {
  // Also called by the engine's constructor, so a new engine starts with this value.
  FEngine->HTMLExport()->Navigation()->IndexLinkTemplate = QStringLiteral("Page_");
}
void THTMLOptionsEx::SetDefaultTitle() {
  SetTitle(QStringLiteral("Export Data"));
}
void THTMLOptionsEx::SetDefaultCSSFileName(const QString &defaultDir) {
  // Joins folder and name with exactly one slash added where it is missing: "/out" and "/out/"
  // both give "/out/Export.css". An empty folder gives the bare name "Export.css", without a
  // leading slash that would point to the root.
  const QString name = QStringLiteral("Export.css");
  if (defaultDir.isEmpty())
    SetCSSFileName(name);
  else
    SetCSSFileName(defaultDir.endsWith(QLatin1Char('/')) ? defaultDir + name
                                                         : defaultDir + QLatin1Char('/') + name);
}

void TASCIIOptions::Assign(TPersistent *Source) {
  // TXT and CSV settings sit on one exporter, which also writes DIF and SYLK. The names of the
  // accessors tell which type a setting is for.
  auto *o = qobject_cast<TASCIIOptions *>(Source);
  if (!o)
    return TPersistent::Assign(Source);
  SetTXTAutoCalcColWidth(o->TXTAutoCalcColWidth());
  SetTXTSpacing(o->TXTSpacing());
  SetCSVQuoteStrings(o->CSVQuoteStrings());
  SetCSVQuoteCaptions(o->CSVQuoteCaptions());
  SetCSVQuote(o->CSVQuote());
  SetCSVComma(o->CSVComma());
}
bool TASCIIOptions::TXTAutoCalcColWidth() const {
  // This is the exporter's general flag for automatic column widths, which stays set when the type
  // changes to CSV. That is why ReadsRowsTwice also looks at the type.
  return FEngine->ASCIIExport()->AutoCalcColWidth();
}
void TASCIIOptions::SetTXTAutoCalcColWidth(bool v) {
  FEngine->ASCIIExport()->SetAutoCalcColWidth(v);
}
int TASCIIOptions::TXTSpacing() const {
  return FEngine->ASCIIExport()->TXTSpacing();
}
void TASCIIOptions::SetTXTSpacing(int v) {
  FEngine->ASCIIExport()->SetTXTSpacing(v);
}
bool TASCIIOptions::CSVQuoteStrings() const {
  return FEngine->ASCIIExport()->CSVQuoteStrings();
}
void TASCIIOptions::SetCSVQuoteStrings(bool v) {
  FEngine->ASCIIExport()->SetCSVQuoteStrings(v);
}
bool TASCIIOptions::CSVQuoteCaptions() const {
  return FEngine->ASCIIExport()->CSVQuoteCaptions();
}
void TASCIIOptions::SetCSVQuoteCaptions(bool v) {
  FEngine->ASCIIExport()->SetCSVQuoteCaptions(v);
}
QChar TASCIIOptions::CSVQuote() const {
  // A single character; a null character is passed on unchanged.
  return FEngine->ASCIIExport()->CSVQuote();
}
void TASCIIOptions::SetCSVQuote(QChar v) {
  FEngine->ASCIIExport()->SetCSVQuote(v);
}
QChar TASCIIOptions::CSVComma() const {
  return FEngine->ASCIIExport()->CSVComma();
}
void TASCIIOptions::SetCSVComma(QChar v) {
  FEngine->ASCIIExport()->SetCSVComma(v);
}

// --- TPDFOptionsView ---------------------------------------------------------

namespace {
// Returns a reference into the exporter's options, so the setters below change the page in place.
TOutfeedPDFPageOptions &PageOf(TExportEngine *engine) {
  return engine->PDFExport()->Options().PageOptions;
}
// A template holds the sizes in the page's units with every digit and reads
// them back to the nearest point: the page's own unit values are rounded
// for display (two decimals of an inch), which moved A4 to 594 points.
double ExactUnits(Outfeed4Common::TOutfeedUnits units, int dots) {
  // Units other than inch and millimeter return the dots themselves.
  switch (units) {
  case Outfeed4Common::unInch:
    return DotToInch(dots);
  case Outfeed4Common::unMillimeter:
    return DotToMM(dots);
  default:
    return dots;
  }
}
int NearestDots(Outfeed4Common::TOutfeedUnits units, double value) {
  // The way back from ExactUnits, at 72 dots to the inch: 8.5 inches give 612, and 210 mm give 210
  // / 25.4 * 72 = 595.28, rounded to 595. A value in dots is only rounded.
  double dots = value;
  if (units == Outfeed4Common::unInch)
    dots = value * 72;
  else if (units == Outfeed4Common::unMillimeter)
    dots = value / 25.4 * 72;
  // Checked before the conversion, since a NaN, an infinity or a number beyond the range of int
  // has no defined int value. Such input gives 0; negative sizes within the range pass.
  if (!std::isfinite(dots) || std::abs(dots) > 1e9)
    return 0;
  return int(std::lround(dots));
}
} // namespace

Outfeed4Common::TOutfeedUnits TPDFOptionsView::PageUnits() const {
  return PageOf(FEngine).Units();
}
void TPDFOptionsView::SetPageUnits(Outfeed4Common::TOutfeedUnits v) {
  // An unknown unit is ignored. The unit decides how the sizes and margins set later are read, so
  // it has to be set before them.
  if (v >= Outfeed4Common::unInch && v <= Outfeed4Common::unDot)
    PageOf(FEngine).SetUnits(v);
}
Outfeed4Common::TOutfeedPageFormat TPDFOptionsView::PageFormat() const {
  return PageOf(FEngine).Format();
}
void TPDFOptionsView::SetPageFormat(Outfeed4Common::TOutfeedPageFormat v) {
  if (v < Outfeed4Common::pfLetter || v > Outfeed4Common::pfUser)
    return;
  // The format's size in the page's current orientation, so that the
  // orientation read next turns it as it turned the saved page.
  TOutfeedPDFPageOptions &p = PageOf(FEngine);
  // Remembered before the page is put upright. The format is then set on a portrait page, and the
  // last call turns it back. Setting the format on a landscape page directly would leave its size
  // and orientation out of step.
  const TOutfeedPageOrientation orientation = p.Orientation();
  p.SetOrientation(poPortrait);
  p.SetFormat(v);
  p.SetOrientation(orientation);
}
TOutfeedPageOrientation TPDFOptionsView::PageOrientation() const {
  return PageOf(FEngine).Orientation();
}
void TPDFOptionsView::SetPageOrientation(TOutfeedPageOrientation v) {
  // Any value but poLandscape counts as portrait.
  PageOf(FEngine).SetOrientation(v == poLandscape ? poLandscape : poPortrait);
}
double TPDFOptionsView::PageWidth() const {
  // Taken from the dots and not from the page's own unit value, so that writing the number out and
  // reading it back gives the same dots.
  return ExactUnits(PageOf(FEngine).Units(), PageOf(FEngine).WidthDots());
}
// The size is read only for a user-defined page; a named format has its own.
void TPDFOptionsView::SetPageWidth(double v) {
  // For a named format the value is dropped without notice. The format must therefore be set
  // before width and height, and the unit before all of them.
  TOutfeedPDFPageOptions &p = PageOf(FEngine);
  if (p.Format() == Outfeed4Common::pfUser)
    p.SetWidthDots(NearestDots(p.Units(), v));
}
double TPDFOptionsView::PageHeight() const {
  return ExactUnits(PageOf(FEngine).Units(), PageOf(FEngine).HeightDots());
}
void TPDFOptionsView::SetPageHeight(double v) {
  // Same condition as for the width: only a pfUser page takes the height.
  TOutfeedPDFPageOptions &p = PageOf(FEngine);
  if (p.Format() == Outfeed4Common::pfUser)
    p.SetHeightDots(NearestDots(p.Units(), v));
}
namespace {
// The values index the array in SetMargin, so both must keep the order left, right, top, bottom.
enum TMarginSide { msLeft, msRight, msTop, msBottom };
void SetMargin(TOutfeedPDFPageOptions &p, TMarginSide side, double v) {
  // The page takes its four margins in one call. The other three are read and passed back as dots,
  // so changing one margin never rounds its neighbours through the unit conversion.
  int m[] = {p.LeftDots(), p.RightDots(), p.TopDots(), p.BottomDots()};
  m[side] = NearestDots(p.Units(), v);
  p.SetMarginDots(m[msLeft], m[msRight], m[msTop], m[msBottom]);
}
} // namespace
double TPDFOptionsView::MarginLeft() const {
  return ExactUnits(PageOf(FEngine).Units(), PageOf(FEngine).LeftDots());
}
void TPDFOptionsView::SetMarginLeft(double v) {
  SetMargin(PageOf(FEngine), msLeft, v);
}
double TPDFOptionsView::MarginRight() const {
  return ExactUnits(PageOf(FEngine).Units(), PageOf(FEngine).RightDots());
}
void TPDFOptionsView::SetMarginRight(double v) {
  SetMargin(PageOf(FEngine), msRight, v);
}
double TPDFOptionsView::MarginTop() const {
  return ExactUnits(PageOf(FEngine).Units(), PageOf(FEngine).TopDots());
}
void TPDFOptionsView::SetMarginTop(double v) {
  SetMargin(PageOf(FEngine), msTop, v);
}
double TPDFOptionsView::MarginBottom() const {
  return ExactUnits(PageOf(FEngine).Units(), PageOf(FEngine).BottomDots());
}
void TPDFOptionsView::SetMarginBottom(double v) {
  SetMargin(PageOf(FEngine), msBottom, v);
}
double TPDFOptionsView::ColSpacing() const {
  // The spacings and the grid line width are passed through as they are; the page unit and
  // NearestDots play no part here.
  return FEngine->PDFExport()->Options().ColSpacing;
}
void TPDFOptionsView::SetColSpacing(double v) {
  FEngine->PDFExport()->Options().ColSpacing = v;
}
double TPDFOptionsView::RowSpacing() const {
  return FEngine->PDFExport()->Options().RowSpacing;
}
void TPDFOptionsView::SetRowSpacing(double v) {
  FEngine->PDFExport()->Options().RowSpacing = v;
}
int TPDFOptionsView::GridLineWidth() const {
  return FEngine->PDFExport()->Options().GridLineWidth;
}
void TPDFOptionsView::SetGridLineWidth(int v) {
  FEngine->PDFExport()->Options().GridLineWidth = v;
}
namespace {
TPDFFont &FontOf(TExportEngine *engine, int font) {
  TPDFOptions &o = engine->PDFExport()->Options();
  // The index order is header, caption, data, footer.
  TPDFFont *fonts[4] = {&o.HeaderFont, &o.CaptionFont, &o.DataFont, &o.FooterFont};
  // Clamped to the four fonts, so the reference is always valid: -1 gives the header font and 7
  // the footer font.
  return *fonts[qBound(0, font, 3)];
}
} // namespace

// Reads one number of one font, so that a caller can address all font settings by two indexes:
// value 0 is the base font, 1 the encoding, 2 the size and anything else the colour.
int TPDFOptionsView::FontValue(int font, int value) const {
  const TPDFFont &f = FontOf(FEngine, font);
  switch (value) {
  case 0:
    return f.BaseFont;
  case 1:
    return f.FontEncoding;
  case 2:
    return f.FontSize;
  default:
    return f.FontColor;
  }
}
// The counterpart of FontValue with the same indexes. A number that is no declared font or
// encoding, or a size of 0 or less, is ignored and the old value stays. The colour is taken
// unchecked.
void TPDFOptionsView::SetFontValue(int font, int value, int v) {
  TPDFFont &f = FontOf(FEngine, font);
  switch (value) {
  case 0:
    // Checked before the cast, so BaseFont holds a declared font only. The encoding below is
    // guarded in the same way.
    if (v >= poHelvetica && v <= poZapfDingbats)
      f.BaseFont = TPDFFontName(v);
    break;
  case 1:
    if (v >= poStandardEncoding && v <= poPDFDocEncoding)
      f.FontEncoding = TPDFFontEncoding(v);
    break;
  case 2:
    if (v > 0)
      f.FontSize = v;
    break;
  default:
    f.FontColor = v;
    break;
  }
}

void TSQLOptions::Assign(TPersistent *Source) {
  auto *o = qobject_cast<TSQLOptions *>(Source);
  if (!o)
    return TPersistent::Assign(Source);
  // Copies the published properties of the SQL exporter as a whole, so a new one needs no line
  // here, unlike in the other views' Assign.
  CopyPublished(o->FEngine->SQLExport(), FEngine->SQLExport());
}
bool TSQLOptions::CommitAfterScript() const {
  return FEngine->SQLExport()->CommitAfterScript();
}
void TSQLOptions::SetCommitAfterScript(bool v) {
  FEngine->SQLExport()->SetCommitAfterScript(v);
}
int TSQLOptions::CommitRecCount() const {
  return FEngine->SQLExport()->CommitRecCount();
}
void TSQLOptions::SetCommitRecCount(int v) {
  FEngine->SQLExport()->SetCommitRecCount(v);
}
QString TSQLOptions::CommitStatement() const {
  return FEngine->SQLExport()->CommitStatement();
}
void TSQLOptions::SetCommitStatement(const QString &v) {
  FEngine->SQLExport()->SetCommitStatement(v);
}
bool TSQLOptions::CreateTable() const {
  return FEngine->SQLExport()->CreateTable();
}
void TSQLOptions::SetCreateTable(bool v) {
  FEngine->SQLExport()->SetCreateTable(v);
}
QChar TSQLOptions::StatementTerm() const {
  // One character only; the commit statement is a separate text and carries its own terminator.
  return FEngine->SQLExport()->StatementTerm();
}
void TSQLOptions::SetStatementTerm(QChar v) {
  FEngine->SQLExport()->SetStatementTerm(v);
}
QString TSQLOptions::TableName() const {
  return FEngine->SQLExport()->TableName();
}
void TSQLOptions::SetTableName(const QString &v) {
  FEngine->SQLExport()->SetTableName(v);
}

// --- TExportEngine ----------------------------------------------------------

TExportEngine::TExportEngine(QObject *parent) : TUniStoringPersistent(parent) {
  // Options, formats and exporters are QObject children of the engine, which deletes them. The
  // views made further down are held by unique pointers instead.
  FOptions = new TExportOptions(this);
  FFormats = new TExportFormats(this);
  FXLSExport = new TOutfeed4XLS(this);
  FXLSExport->Options->SetSheetTitle(ExportMessage("sXLSSheetTitle", "Sheet 1"));
  FXLSExport->Options->PageFooter = ExportMessage("sXLSPageFooter", "Page &P of &N");
  FMDBExport = new TADO_Outfeed4Access(this);
  FRTFExport = new TOutfeed4RTF(this);
  FHTMLExport = new TOutfeed4HTML(this);
  FPDFExport = new TOutfeed4PDF(this);
  FASCIIExport = new TOutfeed4ASCII(this);
  FLaTeXExport = new TOutfeed4LaTeX(this);
  FXMLExport = new TOutfeed4XML(this);
  FDBFExport = new TOutfeed4DBF(this);
  FSQLExport = new TOutfeed4SQL(this);
  FClipboardExport = new TOutfeed4Clipboard(this);
  FXlsxExport = new TOutfeed4Xlsx(this);
  FDocxExport = new TOutfeed4Docx(this);
  FODSExport = new TOutfeed4ODS(this);
  FODTExport = new TOutfeed4ODT(this);
  // The views come after the exporters because the defaults below are set through them and land
  // directly in the exporters.
  FMDBOptions = std::make_unique<TMDBOptions>(this);
  FHTMLOptions = std::make_unique<THTMLOptionsEx>(this);
  FASCIIOptions = std::make_unique<TASCIIOptions>(this);
  FSQLOptions = std::make_unique<TSQLOptions>(this);
  FPDFOptions = std::make_unique<TPDFOptionsView>(this);

  FMDBOptions->SetAutoCreateTable(true);
  FMDBOptions->SetTableName(QStringLiteral("EXPORT_TABLE"));
  FHTMLOptions->SetDefaultTitle();
  // Set without a folder; SetDefaultCSSFileName builds the name with one.
  FHTMLOptions->SetCSSFileName(QStringLiteral("Export.css"));
  FHTMLExport->HTMLOptions()->TextFont->SetName(QStringLiteral("Arial"));
  FHTMLExport->TableOptions()->CellPadding = 4;
  FHTMLExport->TableOptions()->CellSpacing = 1;
  FHTMLExport->TableOptions()->Border = 1;
  FHTMLOptions->SetDefaultIndexLinkTemplate();
  FASCIIOptions->SetTXTAutoCalcColWidth(true);
  FASCIIOptions->SetTXTSpacing(1);
  FASCIIOptions->SetCSVQuoteStrings(true);
  FASCIIOptions->SetCSVQuoteCaptions(true);
  FASCIIOptions->SetCSVQuote(QLatin1Char('"'));
  // The CSV delimiter starts as the list separator of the export library's format settings, so it
  // need not be a comma.
  FASCIIOptions->SetCSVComma(TOutfeedFormatSettings::ListSeparator());
  FSQLOptions->SetCommitAfterScript(false);
  FSQLOptions->SetCommitRecCount(0);
  // The default text already ends in a semicolon, separate from the statement terminator set
  // below.
  FSQLOptions->SetCommitStatement(QStringLiteral("COMMIT WORK;"));
  FSQLOptions->SetCreateTable(false);
  FSQLOptions->SetStatementTerm(QLatin1Char(';'));
}

// Defined here, where the classes behind the unique pointers are complete types.
TExportEngine::~TExportEngine() = default;

void TExportEngine::SetExportTypeValue(int v) {
  // A type that no export has (a broken template) is not taken.
  if (IsValidExportType(v))
    FExportType = TAllowedExport(v);
}

TCollection *TExportEngine::XLSStripStyles() const {
  // This and the next three hand out the XLS exporter's own collections, not copies. Changes to
  // them act on the next export, and the exporter keeps ownership.
  return FXLSExport->StripStyles;
}
TCollection *TExportEngine::XLSFieldFormats() const {
  return FXLSExport->FieldFormats;
}
TCollection *TExportEngine::XLSCells() const {
  return FXLSExport->Cells;
}
TCollection *TExportEngine::XLSMergedCells() const {
  return FXLSExport->MergedCells;
}
// Asks the exporter of the type selected now. After a run it must be read before the type is
// changed, as types without such a count give 0. The three counters below work the same way for
// DBF, PDF and XML.
int TExportEngine::CutTexts() const {
  if (FExportType == aeXlsx)
    return FXlsxExport->CutTexts();
  return FExportType == aeXLS ? FXLSExport->CutTexts() : 0;
}
int TExportEngine::DBFCutTexts() const {
  return FExportType == aeDBF ? FDBFExport->CutTexts() : 0;
}
int TExportEngine::PdfMissedCharacters() const {
  return FExportType == aePDF ? FPDFExport->MissedCharacters() : 0;
}
int TExportEngine::DatesLeftOut() const {
  return FExportType == aeXML ? FXMLExport->DatesLeftOut() : 0;
}
int TExportEngine::UnshownSheetRows() const {
  // A sheet with exactly ShownSheetRows rows still counts as fully shown and gives 0.
  if (FExportType != aeODS || FODSExport->SheetRows() <= TOutfeed4ODS::ShownSheetRows)
    return 0;
  // Returns all rows of the sheet, not just those beyond the limit.
  return FODSExport->SheetRows();
}
TxlsStripType TExportEngine::XLSStripType() const {
  return FXLSExport->StripType;
}
void TExportEngine::SetXLSStripType(TxlsStripType v) {
  // A number that is no strip type is ignored and the old one stays.
  if (v >= xstNone && v <= xstRow)
    FXLSExport->StripType = v;
}
bool TExportEngine::XLSAutoCalcColWidth() const {
  return FXLSExport->AutoCalcColWidth();
}
void TExportEngine::SetXLSAutoCalcColWidth(bool v) {
  FXLSExport->SetAutoCalcColWidth(v);
}
QString TExportEngine::XLSPageBackground() const {
  // The background is an object of the exporter; only its file name is exposed here.
  return FXLSExport->Background->FileName();
}
void TExportEngine::SetXLSPageBackground(const QString &v) {
  FXLSExport->Background->SetFileName(v);
}

int TExportEngine::DBFCodePage() const {
  // Folds two exporter settings, character set and code page, into one number, with DBFUtf8
  // standing for UTF-8.
  return FDBFExport->CharsetType() == ectUTF8 ? DBFUtf8 : FDBFExport->CodePage();
}
void TExportEngine::SetDBFCodePage(int v) {
  const bool utf8 = v == DBFUtf8;
  // Character set and code page are set together, so they cannot contradict each other. DBFUtf8
  // gives ectUTF8 with page 0, and any other number gives ectLocalANSI.
  FDBFExport->SetCharsetType(utf8 ? ectUTF8 : ectLocalANSI);
  // A code page for which DBFLanguageDriver returns 0 is replaced by 0, so DBFCodePage may
  // afterwards return 0 rather than the number that was set.
  FDBFExport->SetCodePage(utf8 || !DBFLanguageDriver(v) ? 0 : v);
}
bool TExportEngine::DBFTimeAsText() const {
  return FDBFExport->ExportTimeAsStr();
}
void TExportEngine::SetDBFTimeAsText(bool v) {
  FDBFExport->SetExportTimeAsStr(v);
}

// Maps the selected type to its exporter, which the engine keeps. Several types share one: the two
// Access types, the four ASCII types, and RTF with DOC. ApplyToExporter therefore has to tell the
// Access and ASCII exporters which form to write before each run. The result is null for a value
// without a case.
TOutfeed4 *TExportEngine::CurrentExport() const {
  switch (FExportType) {
  case aeXlsx:
    return FXlsxExport;
  case aeDocx:
    return FDocxExport;
  case aeACCDB:
  case aeMDB:
    return FMDBExport;
  case aeODS:
    return FODSExport;
  case aeODT:
    return FODTExport;
  case aeDBF:
    return FDBFExport;
  case aeTXT:
  case aeCSV:
  case aeDIF:
  case aeSYLK:
    return FASCIIExport;
  case aeRTF:
  case aeDOC:
    return FRTFExport;
  case aeHTML:
    return FHTMLExport;
  case aePDF:
    return FPDFExport;
  case aeXML:
    return FXMLExport;
  case aeXLS:
    return FXLSExport;
  case aeTEX:
    return FLaTeXExport;
  case aeSQL:
    return FSQLExport;
  }
  return nullptr;
}

void TExportEngine::Assign(TPersistent *Source) {
  auto *o = qobject_cast<TExportEngine *>(Source);
  if (!o)
    return TPersistent::Assign(Source);
  // The dataset, the event handlers and the source wrapper are not taken over: a copied engine
  // needs its own dataset before DoExport.
  FFileName = o->FFileName;
  FExportType = o->FExportType;
  FOptions->Assign(o->FOptions);
  FFormats->Assign(o->FFormats);
  FExportedFields = o->FExportedFields;
  FFieldCaptions = o->FFieldCaptions;
  FFieldWidths = o->FFieldWidths;
  FFieldAligns = o->FFieldAligns;
  FHeader = o->FHeader;
  FFooter = o->FFooter;
  // Every exporter's own settings, so that the copy runs as the original would.
  const std::pair<TOutfeed4 *, TOutfeed4 *> pairs[] = {
      {o->FXLSExport, FXLSExport},     {o->FMDBExport, FMDBExport},
      {o->FRTFExport, FRTFExport},     {o->FHTMLExport, FHTMLExport},
      {o->FPDFExport, FPDFExport},     {o->FASCIIExport, FASCIIExport},
      {o->FLaTeXExport, FLaTeXExport}, {o->FXMLExport, FXMLExport},
      {o->FDBFExport, FDBFExport},     {o->FSQLExport, FSQLExport},
      {o->FXlsxExport, FXlsxExport},   {o->FDocxExport, FDocxExport},
      {o->FODSExport, FODSExport},     {o->FODTExport, FODTExport}};
  // The common settings go first; the statements after the loop add what each exporter class has
  // beyond them.
  for (const auto &[from, to] : pairs)
    CopyExporter(from, to);
  // These XLS parts are objects owned by each exporter, so their contents are assigned and the
  // pointers stay as they are.
  FXLSExport->Options->Assign(o->FXLSExport->Options);
  FXLSExport->FieldFormats->Assign(o->FXLSExport->FieldFormats);
  FXLSExport->StripStyles->Assign(o->FXLSExport->StripStyles);
  FXLSExport->StripType = o->FXLSExport->StripType;
  FXLSExport->Hyperlinks->Assign(o->FXLSExport->Hyperlinks);
  FXLSExport->Notes->Assign(o->FXLSExport->Notes);
  FXLSExport->Charts->Assign(o->FXLSExport->Charts);
  FXLSExport->Cells->Assign(o->FXLSExport->Cells);
  FXLSExport->MergedCells->Assign(o->FXLSExport->MergedCells);
  FXLSExport->Background->SetFileName(o->FXLSExport->Background->FileName());
  FMDBExport->SetFileVersion(o->FMDBExport->FileVersion());
  // Options() is a reference here, so this copies the whole structure by value; the PDF line below
  // does the same.
  FRTFExport->Options() = o->FRTFExport->Options();
  // Goes through the view, since UseMultiFile is kept there and not in the exporter.
  FHTMLOptions->Assign(o->FHTMLOptions.get());
  FPDFExport->Options() = o->FPDFExport->Options();
  FXMLExport->Options()->Assign(*o->FXMLExport->Options());
  FASCIIExport->SetExportType(o->FASCIIExport->ExportType());
  // The newer office exporters get their options through a setter, with the sheet or table name as
  // a separate value.
  FXlsxExport->SetXlsxOptions(o->FXlsxExport->XlsxOptions());
  FXlsxExport->SetSheetName(o->FXlsxExport->SheetName());
  FDocxExport->SetDocxOptions(o->FDocxExport->DocxOptions());
  FODSExport->SetODSOptions(o->FODSExport->ODSOptions());
  FODSExport->SetSheetName(o->FODSExport->SheetName());
  FODTExport->SetODTOptions(o->FODTExport->ODTOptions());
  FODTExport->SetTableName(o->FODTExport->TableName());
  FDBFExport->SetExportTimeAsStr(o->FDBFExport->ExportTimeAsStr());
  // Set through the engine's own accessors, so that character set and code page stay a matching
  // pair.
  SetDBFCodePage(o->DBFCodePage());
  FSQL = o->FSQL;
  FCheckHeaderFooterTemplate = o->FCheckHeaderFooterTemplate;
}

// Pushes the engine's settings into the exporter about to run. e must be the result of
// CurrentExport for the present type, and FDataSet must be set, as its position is read here. It
// runs before each export, so later changes to options or formats take effect on the next run.
void TExportEngine::ApplyToExporter(TOutfeed4 *e) {
  switch (FExportType) {
  case aeXlsx:
    // CutTexts reads its count from this exporter or from the XLS one, both of which are set to
    // truncate.
    FXlsxExport->SetAutoTruncateValue(true);
    break;
  case aeXLS:
    FXLSExport->AutoTruncateValue = true;
    break;
  case aeTXT:
    // The ASCII exporter is shared and still holds the form of the last run, so each of its four
    // types sets its own.
    FASCIIExport->SetExportType(etTXT);
    break;
  case aeCSV:
    FASCIIExport->SetExportType(etCSV);
    break;
  case aeDIF:
    FASCIIExport->SetExportType(etDIF);
    FASCIIExport->SetDIFFetching(false);
    break;
  case aeSYLK:
    FASCIIExport->SetExportType(etSYLK);
    break;
  case aeXML: {
    // An empty encoding leaves the exporter's character set as it is. Any name other than the
    // three compared below selects the local ANSI set.
    const QString encoding = FXMLExport->Options()->Encoding();
    if (!encoding.isEmpty()) {
      // Only the lower-case names are the Unicode forms.
      if (encoding == QLatin1String("utf-8"))
        FXMLExport->SetCharsetType(ectUTF8);
      else if (encoding == QLatin1String("utf-16"))
        FXMLExport->SetCharsetType(ectUTF16);
      else if (encoding == QLatin1String("utf-32"))
        FXMLExport->SetCharsetType(ectUTF32);
      else
        FXMLExport->SetCharsetType(ectLocalANSI);
    }
    break;
  }
  case aeACCDB:
    // The Access exporter is shared by two types as well; the file version is what tells them
    // apart.
    FMDBExport->SetFileVersion(afvAccess2007);
    break;
  case aeMDB:
    FMDBExport->SetFileVersion(afvAccess2003);
    break;
  default:
    break;
  }

  // The handlers are overwritten on every run, so one cleared in the engine is cleared in the
  // exporter too.
  e->OnBeginExport = OnBeginExport;
  e->OnEndExport = OnEndExport;
  e->OnSkippedRecord = OnSkippedRecord;
  e->OnExportedRecord = OnExportedRecord;
  e->OnStopExport = OnStopExport;
  // A dataset just opened stands on its first record already; going there
  // again would skip a row of a result that streams from the server.
  e->SetGoToFirstRecord(!FDataSet->Bof());
  e->SetExportEmpty(FOptions->ExportEmpty());
  // Rows are skipped independently of the export mode.
  e->SetSkipRecCount(FOptions->SkipRecCount());
  // The record count applies in exmNumber mode only; the other modes pass 0. A count of 100 left
  // from an earlier choice thus has no effect once the mode is exmAll.
  e->SetExportRecCount(FOptions->ExportMode() == exmNumber ? FOptions->ExportRecCount() : 0);

  // The two exporter families take their target differently: text exporters have a file name,
  // database exporters a database name. Both receive FFileName.
  if (auto *text = qobject_cast<TOutfeed4Text *>(e)) {
    text->SetShowFile(FOptions->ShowFile());
    text->SetPrintFile(FOptions->PrintFile());
    text->SetFileName(FFileName);
  } else if (auto *db = qobject_cast<TOutfeed4Database *>(e)) {
    // Set by property name. The name must match the declared property exactly, because setProperty
    // accepts an unknown one as a new dynamic property without an error.
    db->setProperty("ShowFile", FOptions->ShowFile());
    db->setProperty("PrintFile", FOptions->PrintFile());
    db->SetDatabaseName(FFileName);
  }

  e->SetOnlyVisibleFields(true);
  e->SetExportedFields(FExportedFields);
  // Field lists, captions, widths and alignments are passed as the engine holds them; no entry is
  // checked against the dataset here.
  e->SetCaptions(FFieldCaptions);
  // Widths go to the exporters of the types whose Width column in kTypes is true, whichever type
  // is selected. The casts give the list one common element type.
  for (TOutfeed4 *w :
       {static_cast<TOutfeed4 *>(FXLSExport), static_cast<TOutfeed4 *>(FRTFExport),
        static_cast<TOutfeed4 *>(FPDFExport), static_cast<TOutfeed4 *>(FASCIIExport)})
    w->SetColumnsWidth(FFieldWidths);
  // Not the same four as above: HTML takes alignments but no widths, XLS widths but no alignments.
  for (TOutfeed4 *a :
       {static_cast<TOutfeed4 *>(FRTFExport), static_cast<TOutfeed4 *>(FHTMLExport),
        static_cast<TOutfeed4 *>(FPDFExport), static_cast<TOutfeed4 *>(FASCIIExport)})
    a->SetColumnsAlign(FFieldAligns);

  TOutfeedFormats *f = e->Formats();
  // An empty integer or float format asks for the exact values; the
  // spreadsheet writers keep their display formats for them.
  f->SetIntegerFormat(FFormats->IntegerFormat());
  f->SetFloatFormat(FFormats->FloatFormat());
  // The exact flags are derived on every run, so entering a format later switches them off again.
  f->SetExactIntegers(FFormats->IntegerFormat().isEmpty());
  f->SetExactFloats(FFormats->FloatFormat().isEmpty());
  f->SetDateFormat(FFormats->DateFormat());
  f->SetTimeFormat(FFormats->TimeFormat());
  f->SetDateTimeFormat(FFormats->DateTimeFormat());
  // Currency has no exact flag; its format is passed on even when it is empty.
  f->SetCurrencyFormat(FFormats->CurrencyFormat());
  f->SetBooleanTrue(FFormats->BooleanTrue());
  f->SetBooleanFalse(FFormats->BooleanFalse());
  f->SetNULLString(FFormats->NullString());
  f->SetDecimalSeparator(FFormats->DecimalSeparator());
  f->SetThousandSeparator(FFormats->ThousandSeparator());
  f->SetDateSeparator(FFormats->DateSeparator());
  f->SetTimeSeparator(FFormats->TimeSeparator());

  // Only exporters derived from TOutfeed4AdvancedText get header and footer from the engine; the
  // others keep what they had.
  if (qobject_cast<TOutfeed4AdvancedText *>(e)) {
    if (FCheckHeaderFooterTemplate) {
      // The replaced text goes to the exporter only. FHeader and FFooter keep the placeholder, so
      // a run after FSQL has changed shows the new query.
      e->SetHeader(ReplaceQueryTextTemplate(FHeader, FSQL));
      e->SetFooter(ReplaceQueryTextTemplate(FFooter, FSQL));
    } else {
      e->SetHeader(FHeader);
      e->SetFooter(FFooter);
    }
  }
  e->SetAllowCaptions(FOptions->AllowCaptions());
}

// Tells a caller whether the export goes through the rows once more to work out column widths,
// which matters for a source that can be read only once. Without an exporter the answer is false.
bool TExportEngine::ReadsRowsTwice() const {
  const TOutfeed4 *e = CurrentExport();
  if (!e)
    return false;
  // The width flag of the ASCII exporter is on by default and stays on for CSV, DIF and SYLK, so
  // it counts for TXT only.
  if (e == FASCIIExport)
    return FExportType == aeTXT && e->AutoCalcColWidth();
  return e->AutoCalcColWidth();
}

// Runs one export from start to end. Everything that can be checked beforehand is checked first
// and reported as EExportEngineError, before any exporter is changed. Errors raised during the run
// itself pass through to the caller after the temporary settings are undone.
void TExportEngine::DoExport() {
  TOutfeed4 *e = CurrentExport();
  if (!e)
    throw EExportEngineError(
        ExportMessage("sNoExporter", "There is no exporter for this export type."));
  // Comes after the null check above, so a number that is no type has already been reported with
  // its own message and never reaches this point without a reason.
  QString reason;
  if (!ExportTypeAvailable(FExportType, &reason))
    throw EExportEngineError(reason);
  // The dataset's object name fills the %s of the two messages below; without a dataset it is
  // empty.
  const QString source = FDataSet ? FDataSet->objectName() : QString();
  if (!FDataSet) {
    QString text;
    LocalizeExportMessage(sYrtM_ExportSourceNotAssigned, text);
    throw EExportEngineError(Format(text, {source}));
  }
  if (!FDataSet->Active()) {
    QString text;
    LocalizeExportMessage(sYrtM_ExportSourceNotActive, text);
    throw EExportEngineError(Format(text, {source}));
  }
  if (FFileName.trimmed().isEmpty() && e != FClipboardExport)
    throw EExportEngineError(
        ExportMessage("sNoExportFileName", "Specify the name of the file to export to."));
  // "/data/out/a.csv" gives "/data/out", and a bare "a.csv" gives ".", the current folder. mkpath
  // creates all missing levels and also succeeds when the folder exists. This check comes last, so
  // a failure of the earlier ones leaves no new folder behind.
  const QString folder = QFileInfo(FFileName).path();
  if (!FFileName.isEmpty() && !folder.isEmpty() && !QDir().mkpath(folder)) {
    QString text;
    LocalizeExportMessage(sYrtM_DirNotFound, text);
    throw EExportEngineError(Format(text, {folder}));
  }

  ApplyToExporter(e);
  // Saved because the limit is changed for this run only. With 50 records per file and multi-file
  // output off, the exporter runs with 0 and gets the 50 back afterwards, so the user's setting is
  // not lost.
  const int maxRecords = FHTMLExport->MaxRecords();
  if (!FHTMLOptions->UseMultiFile())
    FHTMLExport->SetMaxRecords(0);
  // Wraps the dataset for the export library. The engine owns the wrapper and the exporter only
  // borrows it; the new one replaces that of the previous run, which no exporter points to any
  // more.
  FSource = std::make_unique<TOutfeedDBDataSet>(FDataSet);
  e->SetDataSet(FSource.get());
  // The hook sits on the library's shared locale object and stays set after the run.
  GetExportLocale()->OnLocalize = &LocalizeExportMessage;
  try {
    e->Execute();
  } catch (...) {
    // The same two steps as after a successful run; they must stay alike, or a failed export would
    // leave the limit at 0 or the exporter pointing to an old wrapper.
    FHTMLExport->SetMaxRecords(maxRecords);
    e->SetDataSet(nullptr);
    // Rethrows the original exception, so the caller sees its type and text unchanged.
    throw;
  }
  FHTMLExport->SetMaxRecords(maxRecords);
  e->SetDataSet(nullptr);
}
