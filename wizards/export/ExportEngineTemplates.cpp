// The engine's template files: the property form written and read through
// the settings storage's INI writer, the older sectioned form read.

#include "wizards/export/ExportEngine.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4FormatSettings.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/formats/Outfeed4ASCII.h"
#include "exportlib/formats/Outfeed4HTML.h"
#include "exportlib/formats/Outfeed4PDF.h"
#include "exportlib/formats/Outfeed4RTF.h"
#include "exportlib/formats/Outfeed4XML.h"
#include "exportlib/xls/Outfeed4XLS.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QFileInfo>

#include <algorithm>

using namespace Outfeed4Xls;
using namespace Outfeed4Common;

namespace {

// Section shared by SaveTemplateFile and DoLoadIniFile. In a file without a GENERAL section, its
// presence is what marks an export template.
const QString kRoot = QStringLiteral("ExportOptions");

// Goes through TStringList so that an item holding a comma, space or quote is quoted: the items a
// and b c become a,"b c". FromCommaText undoes exactly this, so the two must change together.
QString CommaText(const QStringList &list) {
  TStringList strings;
  for (const QString &s : list)
    strings.Add(s);
  return strings.CommaText();
}

QStringList FromCommaText(const QString &text) {
  TStringList strings;
  strings.SetCommaText(text);
  QStringList list;
  for (int i = 0; i < strings.Count(); ++i)
    list << strings.Get(i);
  return list;
}

// The lists are comma texts whose first and last items may be quoted: they
// are read as written, not through the INI reader's removal of a pair of
// enclosing quotes (which split "first name","last name" into three items
// and made the one-item list "" empty).
class TTemplateIniFile : public TMemIniFile {
public:
  using TMemIniFile::TMemIniFile;
  // Gives an empty list both for a missing key and for an empty text, so a caller cannot tell the
  // two apart.
  QStringList ReadList(const QString &section, const QString &key) const {
    bool found = false;
    const QString text = RawValue(section, key, found);
    return found ? FromCommaText(text) : QStringList();
  }
};

// The values of a section in key order.
QStringList SectionValues(TCustomIniFile *ini, const QString &section) {
  TStringList keys;
  // ReadSection yields key names without values, so each value is looked up by its key. The names
  // are then dropped: 1=ID and 2=NAME come back as the list ID, NAME. A missing section gives an
  // empty list.
  ini->ReadSection(section, &keys);
  QStringList values;
  for (int i = 0; i < keys.Count(); ++i)
    values << ini->ReadString(section, keys.Get(i), QString());
  return values;
}

// Which option objects a template of the type holds.
bool PropertyWritten(const QString &name, TAllowedExport type) {
  // The names tested here and below are tied to certain export types and are rejected for the
  // others. With aePDF, for example, XLSCharts is refused and PDFOptions accepted.
  if (name == QLatin1String("XLSOptions") || name == QLatin1String("XLSHyperlinks") ||
      name == QLatin1String("XLSNotes") || name == QLatin1String("XLSCharts"))
    return type == aeXLS;
  if (name == QLatin1String("RTFOptions"))
    return type == aeRTF || type == aeDOC;
  if (name == QLatin1String("MDBOptions"))
    return type == aeACCDB || type == aeMDB;
  if (name == QLatin1String("HTMLOptions"))
    return type == aeHTML;
  if (name == QLatin1String("PDFOptions"))
    return type == aePDF;
  if (name == QLatin1String("ASCIIOptions"))
    return type == aeTXT || type == aeCSV;
  if (name == QLatin1String("SQLOptions"))
    return type == aeSQL;
  // A name not listed above is written for every type. A new option object that belongs to one
  // type needs its own test above, or it ends up in all templates.
  return true;
}

// Tries the type names first, ignoring case, then a plain number. Text that is neither, or a
// number that IsValidExportType rejects, gives -1. The result is an int so that -1 can be told
// from a real type.
int ExportTypeFromText(const QString &text) {
  for (int t = 0; t < ExportTypeCount; ++t)
    if (text.compare(QLatin1String(ExportTypeInfo(t).Name), Qt::CaseInsensitive) == 0)
      return t;
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok && IsValidExportType(n) ? n : -1;
}

// The type a template names, by its name or its number; a type that no
// export has is refused: every other setting is read for the type, and
// the template would open on another one.
int TemplateExportType(TCustomIniFile *ini, const QString &section) {
  const QString text = ini->ReadString(section, QStringLiteral("ExportType"), QString()).trimmed();
  // No type at all is not an error here: -1 leaves the choice to the caller. DoLoadIniFile then
  // sets no type itself, while LoadSectionedTemplate falls back to type 0.
  if (text.isEmpty())
    return -1;
  const int type = ExportTypeFromText(text);
  if (type < 0)
    throw Exception(GetMessageStringFmt(QStringLiteral("sUnknownTemplateExportType"),
                                        QStringLiteral("The template's export type %s is unknown."),
                                        {text}));
  return type;
}

// The result is a single UTF-16 unit, so the text stands for one character, as the CSV quote and
// separator need.
QChar CharFromText(const QString &text) {
  return QChar(char16_t(TextToCharCode(text)));
}

} // namespace

// Writes the file in two passes: SaveIniFile stores the properties, then a memory INI opened on
// the same file adds the type name and the string lists. The file name, section and filter must be
// set before the first pass, which works from them.
bool TExportEngine::SaveTemplateFile(const QString &fileName) {
  SetIniFileName(fileName);
  SetIniSection(kRoot);
  // The filter looks up FExportType when a property is offered, not when the handler is installed.
  // It stays installed after this method returns.
  OnIniSaveProperty() = [this](QObject *, const QString &name, bool &accept) {
    accept = PropertyWritten(name, FExportType);
  };
  // Must come before the memory INI below is created: that object loads the file as it stands and
  // later writes it back whole, so the properties have to be there already.
  if (!SaveIniFile())
    return false;
  // An exception in the second pass becomes false, the same answer as a failed SaveIniFile. The
  // try does not cover SaveIniFile itself.
  try {
    // The string lists and the type by its name, in the root section.
    TMemIniFile ini(fileName, TEncoding::UTF8());
    ini.SetEncoding(TEncoding::UTF8());
    // A name outlasts a change in the order of the enum, since ExportTypeFromText compares names
    // before it tries a number.
    ini.WriteString(kRoot, QStringLiteral("ExportType"), QLatin1String(TypeInfo().Name));
    // These keys must match the table in DoLoadIniFile. A list added to one table alone would be
    // saved and not read back, or be emptied on each load.
    const std::pair<const char *, const QStringList *> lists[] = {
        {"ExportedFields", &FExportedFields},
        {"FieldCaptions", &FFieldCaptions},
        {"FieldWidths", &FFieldWidths},
        {"FieldAligns", &FFieldAligns},
        {"Header", &FHeader},
        {"Footer", &FFooter}};
    for (const auto &[key, list] : lists)
      ini.WriteString(kRoot, QLatin1String(key), CommaText(*list));
    // TMemIniFile keeps its writes in memory; without this call neither the type name nor the
    // lists reach the disk.
    ini.UpdateFile();
  } catch (...) {
    return false;
  }
  return true;
}

void TExportEngine::LoadTemplateFile(const QString &fileName) {
  // isFile also turns down a directory, and the error names the path before any reading starts.
  if (!QFileInfo(fileName).isFile())
    throw Exception(GetMessageStringFmt(QStringLiteral("sFileNotFound"),
                                        QStringLiteral("File %s not found"), {fileName}));
  // Read into a copy: a file that fails half-way leaves this engine as it was.
  TExportEngine copy;
  // The copy starts from the current settings because parts of the loading code use them as
  // defaults, such as the formats of the sectioned form.
  copy.Assign(this);
  copy.SetIniFileName(fileName);
  copy.SetIniSection(kRoot);
  copy.DoLoadIniFile();
  // Reached only if DoLoadIniFile threw nothing; this is the one step that changes the engine
  // itself.
  Assign(&copy);
}

// Picks the form of the file by its sections. GENERAL is tested first, so a file that has both
// sections is read in the older form, and a file with neither is refused. IniFileName must be set
// beforehand.
void TExportEngine::DoLoadIniFile() {
  TTemplateIniFile ini(IniFileName());
  if (ini.SectionExists(QStringLiteral("GENERAL"))) {
    LoadSectionedTemplate(&ini);
    return;
  }
  if (!ini.SectionExists(kRoot))
    throw Exception(GetMessageString(QStringLiteral("sWrongTemplateFile"),
                                     QStringLiteral("The file is no export template.")));
  // Resolved before any property is read, so an unknown type throws while the settings are still
  // untouched.
  const int type = TemplateExportType(&ini, kRoot);
  // Templates kept the choices of a list by their numbers before they named
  // them; those files load as they did.
  IniStorage().SetReadEnumNumbers(true);
  IniStorage().ReadFromIniObject(&ini);
  // Set after the properties are read, so that the type found by TemplateExportType is the one
  // that stands. With -1 nothing is assigned.
  if (type >= 0)
    FExportType = TAllowedExport(type);
  const std::pair<const char *, QStringList *> lists[] = {{"ExportedFields", &FExportedFields},
                                                          {"FieldCaptions", &FFieldCaptions},
                                                          {"FieldWidths", &FFieldWidths},
                                                          {"FieldAligns", &FFieldAligns},
                                                          {"Header", &FHeader},
                                                          {"Footer", &FFooter}};
  // Each list is replaced, not merged: a key absent from the file leaves its list empty even if
  // the engine had entries before.
  for (const auto &[key, list] : lists)
    *list = ini.ReadList(kRoot, QLatin1String(key));
}

// Reads the general settings, the formats and the field, header and footer lists, then the one
// section that belongs to the export type. FExportType has to be set before the switch at the end,
// which selects that section.
void TExportEngine::LoadSectionedTemplate(TCustomIniFile *ini) {
  const QString g = QStringLiteral("GENERAL");
  // (the older form without a type meant the first one)
  const int type = std::max(0, TemplateExportType(ini, g));
  FFileName = ini->ReadString(g, QStringLiteral("FileName"), QString());
  FExportType = TAllowedExport(type);
  FOptions->SetShowFile(ini->ReadBool(g, QStringLiteral("ShowFile"), false));
  FOptions->SetPrintFile(ini->ReadBool(g, QStringLiteral("PrintFile"), false));
  FOptions->SetExportEmpty(ini->ReadBool(g, QStringLiteral("ExportEmpty"), true));
  FOptions->SetExportRecCount(ini->ReadInteger(g, QStringLiteral("ExportRecCount"), 0));
  FOptions->SetSkipRecCount(ini->ReadInteger(g, QStringLiteral("SkipRecCount"), 0));
  FOptions->SetAllowCaptions(ini->ReadBool(g, QStringLiteral("AllowCaptions"), true));

  const QString f = QStringLiteral("FORMATS");
  // The value passed in comes back when the key is missing, so a file without a Date key leaves
  // the date format as it was.
  auto fmt = [&](const char *key, const QString &current) {
    return ini->ReadString(f, QLatin1String(key), current);
  };
  FFormats->SetIntegerFormat(fmt("Integer", FFormats->IntegerFormat()));
  FFormats->SetFloatFormat(fmt("Float", FFormats->FloatFormat()));
  FFormats->SetDateFormat(fmt("Date", FFormats->DateFormat()));
  FFormats->SetTimeFormat(fmt("Time", FFormats->TimeFormat()));
  FFormats->SetDateTimeFormat(fmt("DateTime", FFormats->DateTimeFormat()));
  FFormats->SetCurrencyFormat(fmt("Currency", FFormats->FloatFormat()));
  FFormats->SetBooleanTrue(fmt("BooleanTrue", FFormats->BooleanTrue()));
  FFormats->SetBooleanFalse(fmt("BooleanFalse", FFormats->BooleanFalse()));
  FFormats->SetNullString(fmt("NullString", FFormats->NullString()));

  // The three lists come from whole sections, one item per key, and a missing section empties its
  // list.
  FExportedFields = SectionValues(ini, QStringLiteral("FIELDS"));
  FHeader = SectionValues(ini, QStringLiteral("HEADER"));
  FFooter = SectionValues(ini, QStringLiteral("FOOTER"));

  // Option objects of the other types are not touched, even if the file has sections for them.
  switch (FExportType) {
  case aeACCDB:
  case aeMDB: {
    const QString s = QStringLiteral("ACCESS");
    FMDBOptions->SetTableName(
        ini->ReadString(s, QStringLiteral("TableName"), QStringLiteral("EXPORT_TABLE")));
    FMDBOptions->SetAutoCreateTable(ini->ReadBool(s, QStringLiteral("CreateTable"), true));
    break;
  }
  case aeTXT: {
    const QString s = QStringLiteral("TXT");
    FASCIIOptions->SetTXTAutoCalcColWidth(
        ini->ReadBool(s, QStringLiteral("AutoCalcColWidth"), true));
    FASCIIOptions->SetTXTSpacing(ini->ReadInteger(s, QStringLiteral("Spacing"), 1));
    break;
  }
  case aeCSV: {
    const QString s = QStringLiteral("CSV");
    FASCIIOptions->SetCSVQuoteStrings(ini->ReadBool(s, QStringLiteral("QuoteStrings"), true));
    FASCIIOptions->SetCSVQuoteCaptions(ini->ReadBool(s, QStringLiteral("QuoteCaptions"), true));
    FASCIIOptions->SetCSVQuote(
        CharFromText(ini->ReadString(s, QStringLiteral("Quote"), QStringLiteral("\""))));
    // Without a Comma key the separator is the list separator of the format settings, which need
    // not be a comma.
    FASCIIOptions->SetCSVComma(CharFromText(ini->ReadString(
        s, QStringLiteral("Comma"), QString(TOutfeedFormatSettings::ListSeparator()))));
    break;
  }
  case aeHTML: {
    const QString s = QStringLiteral("HTML");
    TOutfeed4HTML *h = FHTMLExport;
    h->SetTitle(ini->ReadString(s, QStringLiteral("Title"), h->Title()));
    // Only the value 1 selects an external style sheet; 0, a missing key and any other number give
    // the internal one.
    h->SetUsingCSS(ini->ReadInteger(s, QStringLiteral("CSS"), 0) == 1 ? usExternal : usInternal);
    h->SetCSSFileName(ini->ReadString(s, QStringLiteral("CSSFile"), QString()));
    h->SetOverwriteCSSFile(ini->ReadBool(s, QStringLiteral("OverwriteCSSFile"), true));
    // One number carries two settings. 100 turns multi-file output on with 100 records a file; 0,
    // a negative value or a missing key turns it off and leaves the record limit unchanged.
    const int perFile = ini->ReadInteger(s, QStringLiteral("FileRecCount"), 0);
    FHTMLOptions->SetUseMultiFile(perFile > 0);
    if (perFile > 0)
      h->SetMaxRecords(perFile);
    h->SetGenerateIndex(ini->ReadBool(s, QStringLiteral("GenerateIndex"), true));
    TOutfeedHTMLNavigation *n = h->Navigation();
    n->IndexLinkTemplate =
        ini->ReadString(s, QStringLiteral("IndexLinkTemplate"), QStringLiteral("Page_"));
    n->OnTop = ini->ReadBool(s, QStringLiteral("NavigationOnTop"), true);
    n->OnBottom = ini->ReadBool(s, QStringLiteral("NavigationOnBottom"), true);
    n->IndexLinkTitle =
        ini->ReadString(s, QStringLiteral("IndexLinkTitle"), QStringLiteral("Index"));
    n->FirstLinkTitle =
        ini->ReadString(s, QStringLiteral("FirstLinkTitle"), QStringLiteral("First"));
    n->PriorLinkTitle =
        ini->ReadString(s, QStringLiteral("PriorLinkTitle"), QStringLiteral("Prior"));
    n->NextLinkTitle = ini->ReadString(s, QStringLiteral("NextLinkTitle"), QStringLiteral("Next"));
    n->LastLinkTitle = ini->ReadString(s, QStringLiteral("LastLinkTitle"), QStringLiteral("Last"));
    h->HTMLOptions()->TextFont->SetName(
        ini->ReadString(s, QStringLiteral("FontName"), QStringLiteral("Arial")));
    h->HTMLOptions()->BackgroundFileName = ini->ReadString(s, QStringLiteral("BackgroundFile"), {});
    h->TableOptions()->CellPadding = ini->ReadInteger(s, QStringLiteral("CellPadding"), 4);
    h->TableOptions()->CellSpacing = ini->ReadInteger(s, QStringLiteral("CellSpacing"), 1);
    h->TableOptions()->Border = ini->ReadInteger(s, QStringLiteral("BorderWidth"), 1);
    h->TableOptions()->BackgroundFileName =
        ini->ReadString(s, QStringLiteral("TableBackground"), {});
    h->SetHTMLTemplate(htCustom);
    break;
  }
  case aeXML: {
    const QString s = QStringLiteral("XML");
    TXMLOptions *x = FXMLExport->Options();
    x->SetStandAlone(ini->ReadBool(s, QStringLiteral("Standalone"), true));
    x->SetEncoding(ini->ReadString(s, QStringLiteral("Encoding"), QString()));
    x->SetExportXSDSchema(ini->ReadBool(s, QStringLiteral("ExportXSDSchema"), false));
    break;
  }
  case aeXLS: {
    const QString s = QStringLiteral("XLS");
    FXLSExport->Options->PageHeader = ini->ReadString(s, QStringLiteral("PageHeader"), QString());
    FXLSExport->Options->PageFooter =
        ini->ReadString(s, QStringLiteral("PageFooter"), QStringLiteral("Page &P of &N"));
    FXLSExport->Options->SetSheetTitle(
        ini->ReadString(s, QStringLiteral("SheetTitle"), QStringLiteral("Sheet 1")));
    // Checked before the cast: a number outside the range from xstNone to xstRow is ignored and
    // the present strip type stays.
    const int strip = ini->ReadInteger(s, QStringLiteral("StripType"), 0);
    if (strip >= xstNone && strip <= xstRow)
      SetXLSStripType(TxlsStripType(strip));
    SetXLSAutoCalcColWidth(ini->ReadBool(s, QStringLiteral("AutoCalcColWidth"), true));
    // The strip styles in the text order of their section names.
    TStringList sections;
    ini->ReadSections(&sections);
    QStringList names;
    for (int i = 0; i < sections.Count(); ++i)
      names << sections.Get(i);
    // Text order is not number order: XLS_STYLE_10 comes before XLS_STYLE_2. The strip styles are
    // added in this sequence.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Drops the styles copied from the engine so that they do not mix with the file's. A file
    // without style sections therefore ends up with none.
    FXLSExport->StripStyles->Clear();
    // A second reader on the file that DoLoadIniFile opened, used for LoadFromIniFile. Both take
    // the path from IniFileName, which must not change in between.
    TQIniFile styles(IniFileName());
    for (const QString &name : names)
      if (name.startsWith(QLatin1String("XLS_STYLE_"), Qt::CaseInsensitive))
        FXLSExport->StripStyles->Add()->LoadFromIniFile(&styles, name);
    break;
  }
  // The remaining types have no section of their own in this form; the common settings above are
  // all they get.
  default:
    break;
  }
}
