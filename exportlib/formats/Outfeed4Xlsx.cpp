/*
 * Turns exported records into a spreadsheet package: the exporter class converts each record's
 * values to cell text, and the file maker writes them as XML parts in a package folder that is
 * zipped at the end. Rows and shared strings go to scratch files first, because the range, the
 * column widths and the string count stand ahead of them in the finished parts yet are known only
 * after the last row. Styles are numbered by BuildStyleList before the first cell and numbered
 * again when the styles part is written, and both passes must agree. The calls run in a fixed
 * order: folders, common parts, sheet head, cells, widths, finish, compress.
 */
#include "exportlib/formats/Outfeed4Xlsx.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4FormatSettings.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/package/OfficeOpenXml.h"
#include "exportlib/package/OfficeValues.h"
#include "exportlib/package/Outfeed4ZipFile.h"
#include "exportlib/package/QXMLWriter.h"

#include <QFile>
#include <QHash>

using namespace Outfeed4Common;
using namespace OfficeValues;
using QXMLWriter::TQXMLWriter;

namespace {

const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
// The ini section that SaveProperties and LoadProperties share.
const QString kSection = QStringLiteral("XLSX");
// The longest text a cell may hold, counted in UTF-16 units as QString counts them. WriteDataRow
// cuts or refuses a longer value.
constexpr int kMaxCellText = 32767;
// The rows a worksheet holds.
constexpr int kMaxSheetRows = 1048576;

// Also used for the sheet title in app.xml, which is element text and not an attribute.
QString Attr(const QString &s) {
  return EscapeXmlText(s, true);
}

// A shared string's text: escaped, with each carriage return as a character
// reference, since a reader's XML parser turns a plain CR LF into LF.
QString SharedStringText(const QString &value) {
  // The reference goes in after escaping; put in before, its own "&" would be escaped and the
  // reader would see the literal characters.
  return EscapeXmlText(value, true).replace(QLatin1Char('\r'), QStringLiteral("&#13;"));
}

// Tells binary floating values from exact ones, so that GetExportedValue looks for exact digits
// only where the source could hold them.
bool IsFloatVariant(const QVariant &v) {
  return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// The types whose cells go to the shared string list. ectUnknown is among them, and
// AddSharedString marks its text as Base64.
bool IsTextType(TOutfeedColType t) {
  return t == ectString || t == ectBoolean || t == ectUnknown;
}

// The types whose text may carry a decimal separator. Dates and times belong here because their
// cells hold a day number with a fraction; ectInteger and ectBigint are in neither group and are
// written as they stand.
bool IsDecimalType(TOutfeedColType t) {
  return t == ectFloat || t == ectCurrency || t == ectDate || t == ectTime || t == ectDateTime ||
         t == ectNumeric;
}

// A text key by which BuildStyleList finds equal fonts. A bold, underlined font that is not italic
// ends in "b-u".
QString FontDescription(const TOfficeFont &f) {
  return QStringLiteral("%1|%2|%3|%4|%5%6%7")
      .arg(f.Name)
      .arg(f.Size)
      .arg(f.Charset)
      .arg(ColorToHexRGB(unsigned(f.Color)))
      .arg(f.Bold() ? u'b' : u'-')
      .arg(f.Italic() ? u'i' : u'-')
      .arg(f.Underline() ? u'u' : u'-');
}

// The color is part of the key even when the background is off, so two unfilled styles with
// different colors get two fill records.
QString FillDescription(const TXlsxCellStyle &s) {
  return QStringLiteral("%1|%2")
      .arg(int(s.UseBackground))
      .arg(ColorToHexRGB(unsigned(s.BackgroundColor)));
}

// As with fills, line style and color count even when the border is off; WriteStyles writes such a
// record as an empty border.
QString BorderDescription(const TXlsxCellStyle &s) {
  return QStringLiteral("%1|%2|%3")
      .arg(int(s.UseBorder))
      .arg(int(s.Border.Style))
      .arg(ColorToHexRGB(unsigned(s.Border.Color)));
}

// Reads the four record ids, so BuildStyleList must have assigned them before it asks for this
// key.
QString XfDescription(const TXlsxCellStyle &s) {
  return QStringLiteral("%1|%2|%3|%4|%5%6%7")
      .arg(s.NumFmtId)
      .arg(s.FontId)
      .arg(s.FillId)
      .arg(s.BorderId)
      .arg(int(s.Alignment != caLeft))
      .arg(int(s.VerticalAligment != cvaBottom))
      .arg(int(s.WrapText));
}

// The full description of a per-cell style: its record ids and its look.
QString FullDescription(const TXlsxCellStyle &s) {
  // StyleID is left out, so a style can be looked up before it has one. The number format is here
  // by its code as well as by its id, because WriteDataRow sets the id to -1 for per-cell styles.
  return XfDescription(s) + u'#' + BorderDescription(s) + u'#' + FontDescription(s.Font) + u'#' +
         ColorToHexRGB(unsigned(s.BackgroundColor)) + u'#' + s.NumericFormat + u'#' +
         QString::number(int(s.UseBackground));
}

// Ids in the order of first occurrence.
class TDescriptionIds {
public:
  // Gives -1 for a description not yet added.
  int Find(const QString &d) const { return FIds.value(d, -1); }
  // The caller picks the id, since fills start at 2 and number formats at 164. Call Find first:
  // adding a known description again would replace its id.
  int Add(const QString &d, int id) {
    FIds.insert(d, id);
    return id;
  }
  // The number of distinct descriptions, which is also the next free id where numbering starts at
  // 0, as for fonts and borders.
  int Count() const { return int(FIds.size()); }

private:
  QHash<QString, int> FIds;
};

} // namespace

// Takes a column number counted from 1; 0 or less gives an empty string. There is no zero digit in
// this numbering, hence the "- 1" in both steps: 28 gives rest 1, "B", and leaves 1, which gives
// "A", so "AB"; 702 gives "ZZ".
QString XlsxColumnLetters(int column) {
  QString letters;
  while (column > 0) {
    const int rest = (column - 1) % 26;
    letters.prepend(QChar(u'A' + rest));
    column = (column - 1) / 26;
  }
  return letters;
}

// ---------------------------------------------------------------------------
// Styles

const TOfficeFont &TXlsxCellStyle::DefaultFont() {
  // WriteStyles writes font 0 by hand as Calibri 11 with charset 1. A change here must be made
  // there too, or cells of the default style would show another font than the one measured.
  static const TOfficeFont font{QStringLiteral("Calibri"), 11, {}, Graphics::clBlack, 1};
  return font;
}

// An id of -1 means not assigned yet. BuildStyleList fills the ids in, and AddCell writes no style
// attribute for a negative StyleID.
void TXlsxCellStyle::Default() {
  StyleID = NumFmtId = FontId = FillId = BorderId = -1;
  Font = DefaultFont();
  BackgroundColor = Graphics::clWhite;
  UseBackground = WrapText = UseBorder = false;
  Alignment = caLeft;
  VerticalAligment = cvaBottom;
  Border.Default();
  NumericFormat.clear();
}

// Copies everything except the column name, which is the key that ties a style to its column. The
// ids are copied too, so a caller that wants a new style has to reset them, as WriteDataRow does.
void TXlsxCellStyle::Assign(const TXlsxCellStyle &source) {
  // This has to be a copy and not a reference, because the next statement overwrites the member.
  const QString colName = ColName;
  *this = source;
  ColName = colName;
}

// The ids and the column name play no part in the comparison.
bool TXlsxCellStyle::IsDefault() const {
  const TOfficeFont &d = DefaultFont();
  return Font.Name == d.Name && Font.Size == d.Size && Font.Style == d.Style &&
         Font.Color == d.Color && BackgroundColor == Graphics::clWhite && !UseBackground &&
         Alignment == caLeft && VerticalAligment == cvaBottom && !WrapText &&
         NumericFormat.isEmpty();
}

// Alignments and border styles are stored as ordinals, so reordering those enums would change what
// saved files mean. The ids and the column name are not stored, as a run works them out itself.
void TXlsxCellStyle::SaveToIni(TQIniFile &ini, const QString &section) const {
  WriteOfficeFont(ini, section, Font, false);
  ini.WriteBool(section, QStringLiteral("UseBackground"), UseBackground);
  ini.WriteInteger(section, QStringLiteral("BackgroundColor"), BackgroundColor);
  ini.WriteInteger(section, QStringLiteral("HorAlignment"), int(Alignment));
  ini.WriteInteger(section, QStringLiteral("VertAlignment"), int(VerticalAligment));
  ini.WriteBool(section, QStringLiteral("UseBorder"), UseBorder);
  ini.WriteInteger(section, QStringLiteral("BorderStyle"), int(Border.Style));
  ini.WriteInteger(section, QStringLiteral("BorderColor"), Border.Color);
  ini.WriteString(section, QStringLiteral("NumericFormat"), NumericFormat);
}

// A missing key reads as 0 or false, which is not what Default() sets: without VertAlignment the
// text is aligned to the top, not the bottom. The ids and the column name stay as they were.
void TXlsxCellStyle::LoadFromIni(TQIniFile &ini, const QString &section) {
  ReadOfficeFont(ini, section, Font, DefaultFont(), false);
  UseBackground = ini.ReadBool(section, QStringLiteral("UseBackground"), false);
  BackgroundColor = ini.ReadInteger(section, QStringLiteral("BackgroundColor"), 0);
  // ordinals out of range (a hand-edited file) fall back to the first value
  const int hor = ini.ReadInteger(section, QStringLiteral("HorAlignment"), 0);
  // WriteStyles uses this value as an index into a table of four names, so an ordinal beyond
  // caJustify would read past its end.
  Alignment = hor >= caLeft && hor <= caJustify ? TMSCellAlignment(hor) : caLeft;
  const int vert = ini.ReadInteger(section, QStringLiteral("VertAlignment"), 0);
  VerticalAligment = vert >= cvaTop && vert <= cvaBottom ? TMSCellVerticalAligment(vert) : cvaTop;
  UseBorder = ini.ReadBool(section, QStringLiteral("UseBorder"), false);
  const int border = ini.ReadInteger(section, QStringLiteral("BorderStyle"), 0);
  Border.Style =
      border >= xbsThin && border <= xbsMediumDashDotDot ? TXlsxBorderStyle(border) : xbsThin;
  Border.Color = ini.ReadInteger(section, QStringLiteral("BorderColor"), 0);
  NumericFormat = ini.ReadString(section, QStringLiteral("NumericFormat"), QString());
}

// Appends copies, so changes to the items here do not reach the source list. BuildStyleList relies
// on that when it assigns record ids to per-cell styles. The other list must not be this one,
// since its count is read anew at each step and would keep growing.
void TXlsxStyleList::AddList(const TXlsxStyleList &other) {
  for (int i = 0; i < other.Count(); ++i)
    FItems.push_back(other.GetItem(i));
}

// Gives the first match, or null. With row strips a column name occurs once per strip, so this
// would find the first strip's style alone; DataStyleId goes by position in that case. The pointer
// holds only until the list changes.
const TXlsxStyleItem *TXlsxStyleList::FindByColName(const QString &name) const {
  for (const TXlsxStyleItem &item : FItems)
    if (item.Options.ColName == name)
      return &item;
  return nullptr;
}

// The -1 for an unknown name is a usable answer: AddCell then writes the cell without a style.
int TXlsxStyleList::StyleIdByColName(const QString &name) const {
  const TXlsxStyleItem *item = FindByColName(name);
  return item ? item->Options.StyleID : -1;
}

// Several columns may share one id, in which case the first item is returned; null when no item
// has the id.
const TXlsxStyleItem *TXlsxStyleList::GetStyleByStyleID(int id) const {
  for (const TXlsxStyleItem &item : FItems)
    if (item.Options.StyleID == id)
      return &item;
  return nullptr;
}

// Builds and compares the description of item after item, so the cost grows with the list.
// WriteDataRow calls it for each cell whose handler asks for its own style.
int TXlsxStyleList::GetStyleIDByStyle(const TXlsxCellStyle &style) const {
  const QString wanted = FullDescription(style);
  for (const TXlsxStyleItem &item : FItems)
    if (FullDescription(item.Options) == wanted)
      return item.Options.StyleID;
  return -1;
}

TOutfeed4XlsxOptions::TOutfeed4XlsxOptions() = default;

// Works out a preview of a style: where a text of the given size lies in a box, with a margin of
// 5. In a box 100 wide a text 40 wide starts at 5 for left, 55 for right, 30 for centered and 0
// for justified.
TStyleSample XlsxStyleSample(const TXlsxCellStyle &style, QSize box, QSize text) {
  TStyleSample sample;
  sample.Fill = style.UseBackground ? style.BackgroundColor : Graphics::clWhite;
  sample.Font = style.Font;
  const int x = style.Alignment == caLeft     ? 5
                : style.Alignment == caRight  ? box.width() - text.width() - 5
                : style.Alignment == caCenter ? (box.width() - text.width()) / 2
                                              : 0;
  // Bottom is the fallback here, matching the default vertical alignment. A text higher than the
  // box gives a negative position for middle and bottom.
  const int y = style.VerticalAligment == cvaTop      ? 5
                : style.VerticalAligment == cvaMiddle ? (box.height() - text.height()) / 2
                                                      : box.height() - text.height() - 5;
  sample.TextAt = QPoint(x, y);
  return sample;
}

// ---------------------------------------------------------------------------
// The package writer

TXlsxFileMaker::TXlsxFileMaker(const QString &exportFileName, const TOutfeed4XlsxOptions *options,
                               const TOutfeedFormatSettings &settings)
    : FXlsxOptions(options), FSettings(settings), FExportFileName(exportFileName) {
  // The options are kept by pointer and read again when the styles are written. They must outlive
  // the maker and stay unchanged during the run, or the second numbering would no longer match the
  // ids already in the cells.
  FFolder = std::make_unique<TPackageFolder>();
}

TXlsxFileMaker::~TXlsxFileMaker() {
  // Writers go before their streams; the folder (with any parts left by a
  // failed run) goes last.
  FExportWriter.reset();
  FExportStream.reset();
  FSharedListWriter.reset();
  FSharedListStream.reset();
}

// The part of the sheet is named apart from the sheet: a sheet name is the
// user's text and must not choose a path.
QString TXlsxFileMaker::SheetPartName() const {
  // The scratch file, the finished part, the workbook relationship and the content type are all
  // named from this, so they cannot drift apart.
  return QStringLiteral("sheet1");
}

// Must run before anything is written: PrepareExport opens files in xl and xl/worksheets by path.
void TXlsxFileMaker::CreateDirsStructure() {
  for (const char *dir : {"xl", "xl/_rels", "xl/theme", "xl/worksheets", "docProps", "_rels"})
    FFolder->ForceDirectory(QString::fromLatin1(dir));
}

// Writes the parts that do not depend on the rows. The sheet name is read here, so it has to be
// set before the call.
void TXlsxFileMaker::FillCommonData(const TOutfeedColumns *columns) {
  const QString sheetPart = SheetPartName();
  // Escaped once for both uses, the title in app.xml and the name attribute in workbook.xml.
  const QString sheetName = Attr(FSheetName);
  const QStringList relAttrs{QStringLiteral("Id"), QStringLiteral("Type"),
                             QStringLiteral("Target")};
  WritePackageRelationships(*FFolder, QStringLiteral("xl/workbook.xml"));
  WriteOpenXmlPart(*FFolder, QStringLiteral("docProps/app.xml"), [&](TQXMLWriter &w) {
    w.BeginNode(QStringLiteral("Properties"), {QStringLiteral("xmlns"), QStringLiteral("xmlns:vt")},
                {QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                                "extended-properties"),
                 QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                                "docPropsVTypes")});
    w.CreateFullNode(QStringLiteral("Application"), QStringLiteral("Microsoft Excel"));
    w.CreateFullNode(QStringLiteral("DocSecurity"), QStringLiteral("0"));
    w.CreateFullNode(QStringLiteral("ScaleCrop"), QStringLiteral("false"));
    // The counts below are literals that describe a package with exactly one sheet. A second sheet
    // would need both the worksheet count and the size of the title list raised.
    w.BeginNode(QStringLiteral("HeadingPairs"));
    w.BeginNode(QStringLiteral("vt:vector"), {QStringLiteral("size"), QStringLiteral("baseType")},
                {QStringLiteral("2"), QStringLiteral("variant")});
    w.BeginNode(QStringLiteral("vt:variant"));
    w.CreateFullNode(QStringLiteral("vt:lpstr"), QStringLiteral("Worksheets"));
    w.EndNode(true);
    w.BeginNode(QStringLiteral("vt:variant"));
    w.CreateFullNode(QStringLiteral("vt:i4"), QStringLiteral("1"));
    w.EndNode(true);
    w.EndNode(true);
    w.EndNode(true);
    w.BeginNode(QStringLiteral("TitlesOfParts"));
    w.BeginNode(QStringLiteral("vt:vector"), {QStringLiteral("size"), QStringLiteral("baseType")},
                {QStringLiteral("1"), QStringLiteral("lpstr")});
    w.CreateFullNode(QStringLiteral("vt:lpstr"), sheetName);
    w.EndNode(true);
    w.EndNode(true);
    w.CreateFullNode(QStringLiteral("Company"), QString());
    w.CreateFullNode(QStringLiteral("LinksUpToDate"), QStringLiteral("false"));
    w.CreateFullNode(QStringLiteral("SharedDoc"), QStringLiteral("false"));
    w.CreateFullNode(QStringLiteral("HyperlinksChanged"), QStringLiteral("false"));
    w.CreateFullNode(QStringLiteral("AppVersion"), QStringLiteral("12.0000"));
    w.EndNode(true);
  });
  WriteOpenXmlPart(*FFolder, QStringLiteral("docProps/core.xml"), [&](TQXMLWriter &w) {
    w.BeginNode(
        QStringLiteral("cp:coreProperties"),
        {QStringLiteral("xmlns:cp"), QStringLiteral("xmlns:dc"), QStringLiteral("xmlns:dcterms"),
         QStringLiteral("xmlns:dcmitype"), QStringLiteral("xmlns:xsi")},
        {QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties"),
         QStringLiteral("http://purl.org/dc/elements/1.1/"),
         QStringLiteral("http://purl.org/dc/terms/"),
         QStringLiteral("http://purl.org/dc/dcmitype/"),
         QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")});
    w.CreateFullNode(QStringLiteral("dc:creator"), QStringLiteral("User"));
    w.CreateFullNode(QStringLiteral("cp:lastModifiedBy"), QStringLiteral("User"));
    // Both times are fixed text and not read from the clock, so this part comes out the same in
    // each run.
    w.CreateFullNode(QStringLiteral("dcterms:created"), {QStringLiteral("xsi:type")},
                     {QStringLiteral("dcterms:W3CDTF")}, QStringLiteral("2006-10-02T04:59:59Z"));
    w.CreateFullNode(QStringLiteral("dcterms:modified"), {QStringLiteral("xsi:type")},
                     {QStringLiteral("dcterms:W3CDTF")}, QStringLiteral("2006-10-02T05:00:35Z"));
    w.EndNode(true);
  });
  WriteOpenXmlPart(*FFolder, QStringLiteral("xl/_rels/workbook.xml.rels"), [&](TQXMLWriter &w) {
    w.BeginNode(QStringLiteral("Relationships"), {QStringLiteral("xmlns")},
                {kPackageRelationshipsNs});
    w.CreateFullNode(QStringLiteral("Relationship"), relAttrs,
                     {QStringLiteral("rId3"), kOpenXmlRelationshipType + QStringLiteral("styles"),
                      QStringLiteral("styles.xml")});
    // The sheet element in workbook.xml refers to "rId1", so the two must match. The ids have to
    // be unique, not consecutive.
    w.CreateFullNode(QStringLiteral("Relationship"), relAttrs,
                     {QStringLiteral("rId1"),
                      kOpenXmlRelationshipType + QStringLiteral("worksheet"),
                      QStringLiteral("worksheets/") + sheetPart + QStringLiteral(".xml")});
    w.CreateFullNode(QStringLiteral("Relationship"), relAttrs,
                     {QStringLiteral("rId4"),
                      kOpenXmlRelationshipType + QStringLiteral("sharedStrings"),
                      QStringLiteral("sharedStrings.xml")});
    w.EndNode(true);
  });
  // First numbering, made before any cell exists, so that AddCell can write final style ids.
  // Header lines and data rows depend on it.
  BuildStyleList(columns);
  WriteOpenXmlPart(*FFolder, QStringLiteral("xl/workbook.xml"), [&](TQXMLWriter &w) {
    w.BeginNode(QStringLiteral("workbook"), {QStringLiteral("xmlns"), QStringLiteral("xmlns:r")},
                {kMainNs, kRelNs});
    w.CreateFullNode(
        QStringLiteral("fileVersion"),
        {QStringLiteral("appName"), QStringLiteral("lastEdited"), QStringLiteral("lowestEdited"),
         QStringLiteral("rupBuild")},
        {QStringLiteral("xl"), QStringLiteral("6"), QStringLiteral("6"), QStringLiteral("14420")});
    w.CreateFullNode(QStringLiteral("workbookPr"), {QStringLiteral("defaultThemeVersion")},
                     {QStringLiteral("164011")});
    w.BeginNode(QStringLiteral("bookViews"));
    w.CreateFullNode(QStringLiteral("workbookView"),
                     {QStringLiteral("xWindow"), QStringLiteral("yWindow"),
                      QStringLiteral("windowWidth"), QStringLiteral("windowHeight")},
                     {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("28800"),
                      QStringLiteral("12450")});
    w.EndNode(true);
    w.BeginNode(QStringLiteral("sheets"));
    w.CreateFullNode(QStringLiteral("sheet"),
                     {QStringLiteral("name"), QStringLiteral("sheetId"), QStringLiteral("r:id")},
                     {sheetName, QStringLiteral("1"), QStringLiteral("rId1")});
    w.EndNode(true);
    w.CreateFullNode(QStringLiteral("calcPr"), {QStringLiteral("calcId")},
                     {QStringLiteral("162913")});
    w.EndNode(true);
  });
  // A part with no Override takes the type of its extension, which for "xml" is plain XML, so a
  // new kind of part needs its own entry. The ".tmp" scratch files have no type here and must be
  // gone before the folder is packed.
  WriteOpenXmlPart(*FFolder, QStringLiteral("[Content_Types].xml"), [&](TQXMLWriter &w) {
    const QStringList over{QStringLiteral("PartName"), QStringLiteral("ContentType")};
    const QStringList def{QStringLiteral("Extension"), QStringLiteral("ContentType")};
    const QString office = QStringLiteral("application/vnd.openxmlformats-officedocument.");
    w.BeginNode(QStringLiteral("Types"), {QStringLiteral("xmlns")},
                {QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types")});
    w.CreateFullNode(
        QStringLiteral("Override"), over,
        {QStringLiteral("/xl/theme/theme1.xml"), office + QStringLiteral("theme+xml")});
    w.CreateFullNode(
        QStringLiteral("Override"), over,
        {QStringLiteral("/xl/styles.xml"), office + QStringLiteral("spreadsheetml.styles+xml")});
    w.CreateFullNode(QStringLiteral("Default"), def,
                     {QStringLiteral("rels"),
                      QStringLiteral("application/vnd.openxmlformats-package.relationships+xml")});
    w.CreateFullNode(QStringLiteral("Default"), def,
                     {QStringLiteral("xml"), QStringLiteral("application/xml")});
    w.CreateFullNode(QStringLiteral("Override"), over,
                     {QStringLiteral("/xl/workbook.xml"),
                      office + QStringLiteral("spreadsheetml.sheet.main+xml")});
    w.CreateFullNode(
        QStringLiteral("Override"), over,
        {QStringLiteral("/docProps/app.xml"), office + QStringLiteral("extended-properties+xml")});
    w.CreateFullNode(QStringLiteral("Override"), over,
                     {QStringLiteral("/xl/worksheets/") + sheetPart + QStringLiteral(".xml"),
                      office + QStringLiteral("spreadsheetml.worksheet+xml")});
    w.CreateFullNode(QStringLiteral("Override"), over,
                     {QStringLiteral("/xl/sharedStrings.xml"),
                      office + QStringLiteral("spreadsheetml.sharedStrings+xml")});
    w.CreateFullNode(
        QStringLiteral("Override"), over,
        {QStringLiteral("/docProps/core.xml"),
         QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml")});
    w.EndNode(true);
  });
}

// Opens the two scratch files and writes the sheet up to the point where rows begin. The
// right-to-left setting is read here, so it must be set earlier.
void TXlsxFileMaker::PrepareExport() {
  // Mode 0600 keeps the exported data readable by the owner alone while it lies in the folder.
  FExportStream =
      std::make_unique<TFileStream>(FFolder->FilePath(QStringLiteral("xl/worksheets/") +
                                                      SheetPartName() + QStringLiteral(".tmp")),
                                    fmCreate, 0600);
  FExportWriter = std::make_unique<TQXMLWriter>(FExportStream.get());
  FTempSharedListFileName = FFolder->FilePath(QStringLiteral("xl/sharedStrings.tmp"));
  FSharedListStream = std::make_unique<TFileStream>(FTempSharedListFileName, fmCreate, 0600);
  FSharedListWriter = std::make_unique<TQXMLWriter>(FSharedListStream.get());
  // AddSharedString increments before it returns, so the first string gets index 0.
  FSharedListIndex = -1;

  TQXMLWriter &w = *FExportWriter;
  w.CreateProcessingInstruction(QStringLiteral("1.0"), QStringLiteral("UTF-8"),
                                QStringLiteral("yes"));
  w.BeginNode(QStringLiteral("worksheet"), {QStringLiteral("xmlns"), QStringLiteral("xmlns:r")},
              {kMainNs, kRelNs});
  // A placeholder. WriteColumnsWidth finds this element by its exact text and puts the real range
  // in its place; written differently, it would stay "A1".
  w.CreateFullNode(QStringLiteral("dimension"), {QStringLiteral("ref")}, {QStringLiteral("A1")});
  w.BeginNode(QStringLiteral("sheetViews"));
  w.BeginNode(QStringLiteral("sheetView"),
              {QStringLiteral("rightToLeft"), QStringLiteral("tabSelected"),
               QStringLiteral("workbookViewId")},
              {FRightToLeftExcelMode ? QStringLiteral("1") : QStringLiteral("0"),
               QStringLiteral("1"), QStringLiteral("0")});
  w.CreateFullNode(QStringLiteral("selection"), QString());
  w.EndNode(true);
  w.EndNode(true);
  w.CreateFullNode(QStringLiteral("sheetFormatPr"), {QStringLiteral("defaultRowHeight")},
                   {QStringLiteral("15")});
  // Without the flush, text still held by the writer would be missing from the position taken
  // next.
  w.Flush();
  // The byte offset just after the sheet's head, where WriteColumnsWidth later splits the file to
  // insert the column list ahead of the rows.
  FSizeHeader = FExportStream->Position();
  // Left open on purpose, as is the worksheet element: rows are added inside it, and FinishExport
  // closes both.
  w.BeginNode(QStringLiteral("sheetData"));
}

// The column counts from 0 and the row from 1: column 27, row 3 is "AB3". The letters are kept per
// column, since they are needed again in each row.
QString TXlsxFileMaker::CellRef(int col, int row) {
  if (col >= int(FColumnLetters.size()))
    for (int i = int(FColumnLetters.size()); i <= col; ++i)
      FColumnLetters.push_back(XlsxColumnLetters(i + 1));
  return FColumnLetters[col] + QString::number(row);
}

// Cells of a row must arrive in order, from column 0 to colCount - 1, with none left out: the
// first one opens the row element and the last one closes it. With a colCount of 1 a single call
// does both.
void TXlsxFileMaker::AddCell(int col, int row, int styleId, TOutfeedColType colType,
                             const QString &value, int colCount) {
  TQXMLWriter &w = *FExportWriter;
  // The furthest row and column reached give the sheet's range at the end. FLastCol is a count,
  // one more than the index of the last column.
  FLastRow = qMax(FLastRow, row);
  FLastCol = qMax(FLastCol, col + 1);
  if (col == 0) {
    w.BeginNode(QStringLiteral("row"));
    w.AddAttr(QStringLiteral("r"), QString::number(row));
    w.AddAttr(QStringLiteral("spans"), QStringLiteral("1:") + QString::number(colCount));
  }
  w.BeginNode(QStringLiteral("c"));
  w.AddAttr(QStringLiteral("r"), CellRef(col, row));
  // A cell without this attribute takes style 0, the default look.
  if (styleId >= 0)
    w.AddAttr(QStringLiteral("s"), QString::number(styleId));
  // Numbers are written in the cell itself. The word "null" in a numeric column is no number, so
  // it takes the text branch.
  if (!IsTextType(colType) && value != QLatin1String("null")) {
    w.CreateFullNode(QStringLiteral("v"),
                     IsDecimalType(colType) ? NormalizeDecimalPoint(value, FSettings) : value);
  } else {
    // Says that the cell's value is an index into the shared strings and not a number. The
    // attribute has to be added before the child element is begun.
    w.AddAttr(QStringLiteral("t"), QStringLiteral("s"));
    // An empty text adds no shared string, and the cell's value stays empty.
    w.CreateFullNode(QStringLiteral("v"),
                     value.isEmpty()
                         ? QString()
                         // A BLOB's Base64 needs no escaping, but the NULL text the user
                         // set for its empty values may hold any character.
                         : QString::number(AddSharedString(SharedStringText(value), colType)));
  }
  w.EndNode(false);
  // Closes the row that column 0 opened.
  if (col + 1 == colCount)
    w.EndNode(true);
}

// Appends a string and returns its index from 0. Equal texts are not merged, so each call adds an
// entry. The text must already be escaped, and "preserve" keeps its leading and trailing blanks.
int TXlsxFileMaker::AddSharedString(const QString &text, TOutfeedColType colType) {
  static const QStringList textNames{QStringLiteral("xml:space")};
  static const QStringList binaryNames{QStringLiteral("dt:dt"), QStringLiteral("xml:space")};
  static const QStringList textValues{QStringLiteral("preserve")};
  static const QStringList binaryValues{QStringLiteral("bin.base64"), QStringLiteral("preserve")};
  TQXMLWriter &w = *FSharedListWriter;
  w.BeginNode(QStringLiteral("si"));
  // The "dt" prefix used for Base64 is declared on the root element that WriteSharedStrings
  // writes.
  if (colType == ectUnknown)
    w.CreateFullNode(QStringLiteral("t"), binaryNames, binaryValues, text);
  else
    w.CreateFullNode(QStringLiteral("t"), textNames, textValues, text);
  w.EndNode(true);
  // Must advance once per entry written, since cells refer to strings by position.
  return ++FSharedListIndex;
}

// Rebuilds the list in a fixed layout: 0 default, 1 header, 2 footer, 3 caption row, 4 data, then
// the column styles, then the per-cell ones. WriteLines, WriteCaptionRow and DataStyleId use these
// positions as numbers, so a new fixed style means changing them all.
void TXlsxFileMaker::BuildStyleList(const TOutfeedColumns *columns) {
  const TOutfeed4XlsxOptions &o = *FXlsxOptions;
  TXlsxStyleList &list = FStyleList;
  list.Clear();
  list.Add().Options.Font = TXlsxCellStyle::DefaultFont();
  for (const TXlsxCellStyle *fixed :
       {&o.HeaderStyle, &o.FooterStyle, &o.CaptionRowStyle, &o.DataStyle})
    list.Add().Options.Assign(*fixed);
  const int stripCount = o.StripStylesList.Count();
  const bool strips = stripCount > 0 && o.StripStyleType != ssNone;
  auto addColumnStyle = [&](const TXlsxCellStyle &source, const TOutfeedColumn *column) {
    TXlsxCellStyle &style = list.Add().Options;
    style.Assign(source);
    // A column that keeps fractions of a second shows the milliseconds its
    // cells hold: without them 23:59:59.999 shows as the next day.
    style.NumericFormat = OfficeValues::SpreadsheetFormatCode(
        OutfeedFormatWithSecondFraction(column->Format(), qMin(column->FractionDigits(), 3)));
    style.ColName = column->Name();
  };
  // One style per column, with the strips taken in turn: 3 strips over 5 columns are used as 0, 1,
  // 2, 0, 1.
  if (strips && o.StripStyleType == ssColumn) {
    for (int i = 0; i < columns->Count(); ++i)
      addColumnStyle(o.StripStylesList.GetItem(i % stripCount).Options, columns->Items(i));
  } else if (strips) {
    // Row strips need a style for each pair of strip and column, as the number format comes from
    // the column. DataStyleId computes its position from this nesting, strips outside and columns
    // inside.
    for (int k = 0; k < stripCount; ++k)
      for (int i = 0; i < columns->Count(); ++i)
        addColumnStyle(o.StripStylesList.GetItem(k).Options, columns->Items(i));
  } else {
    // Without strips a text column needs no style of its own and shares style 4; DataStyleId makes
    // the same distinction.
    for (int i = 0; i < columns->Count(); ++i)
      if (!IsTextType(columns->Items(i)->ColType()))
        addColumnStyle(o.DataStyle, columns->Items(i));
  }
  // Items from here on are per-cell styles, whose StyleID is already written in cells and must not
  // be assigned again.
  const int fixedAndColumns = list.Count();
  list.AddList(FCustomStyleList);

  TDescriptionIds fonts, fills, borders, formats, xfs;
  // Reset because this method runs twice and the count also numbers the formats.
  list.FNumFmtsCount = 0;
  QString item0Fill;
  for (int i = 0; i < list.Count(); ++i) {
    TXlsxCellStyle &s = list.GetItem(i).Options;
    const QString font = FontDescription(s.Font);
    s.FontId = fonts.Find(font);
    if (s.FontId < 0)
      s.FontId = fonts.Add(font, fonts.Count());
    // Fill 0 is the plain one (the look of item 0) and fill 1 the fixed
    // gray pattern: other fills count from 2.
    const QString fill = FillDescription(s);
    if (i == 0)
      item0Fill = fill;
    // A fill like that of item 0 maps to 0 without being recorded. If the header alone has a
    // background it gets fill 2, and the fill count below becomes 3.
    s.FillId = fill == item0Fill ? 0 : fills.Find(fill);
    if (s.FillId < 0)
      s.FillId = fills.Add(fill, 2 + fills.Count());
    const QString border = BorderDescription(s);
    s.BorderId = borders.Find(border);
    if (s.BorderId < 0)
      s.BorderId = borders.Add(border, borders.Count());
    if (s.NumericFormat.isEmpty()) {
      // An empty code is no format: the column keeps the general one.
      s.NumFmtId = 0;
    } else {
      // Numbers below 164 belong to built-in formats, so the first custom code gets 164, the next
      // different one 165, and a repeated code shares its number.
      s.NumFmtId = formats.Find(s.NumericFormat);
      if (s.NumFmtId < 0)
        s.NumFmtId = formats.Add(s.NumericFormat, 164 + list.FNumFmtsCount++);
    }
  }
  // These counts go into the count attributes of the styles part and have to equal the number of
  // records WriteStyles writes, the hand-written ones included.
  list.FFontsCount = fonts.Count();
  list.FBordersCount = borders.Count();
  list.FFillsCount = 2 + fills.Count();

  list.FCellXfsCount = 5;
  for (int i = 0; i < list.Count(); ++i) {
    TXlsxCellStyle &s = list.GetItem(i).Options;
    const QString xf = XfDescription(s);
    // The five fixed styles keep their position as id even when two have the same key, because
    // cells refer to them by constant. The first with a key is recorded, so that a matching column
    // style reuses the lowest id.
    if (i < 5) {
      s.StyleID = i;
      if (xfs.Find(xf) < 0)
        xfs.Add(xf, i);
    } else if (i < fixedAndColumns) {
      // A column style shares the id of an earlier one with the same key or takes the next number,
      // starting at 5.
      s.StyleID = xfs.Find(xf);
      if (s.StyleID < 0)
        s.StyleID = xfs.Add(xf, list.FCellXfsCount++);
    }
  }
  // Per-cell styles keep the ids they were given during the run.
  list.FCellXfsCount += FCustomStyleList.Count();
}

// Used to estimate text widths. A per-cell style joins this list only in the last numbering, so
// during the run its id is not found and the default font stands in.
const TOfficeFont &TXlsxFileMaker::FontOfStyle(int styleId) const {
  const TXlsxStyleItem *item = FStyleList.GetStyleByStyleID(styleId);
  return item ? item->Options.Font : TXlsxCellStyle::DefaultFont();
}

// Copies the scratch sheet into the final part, inserting the range and the column list on the
// way. Call it after the last row, since every cell may still widen a column, and before
// FinishExport, which goes on writing to the new file.
void TXlsxFileMaker::WriteColumnsWidth(const TOutfeedColumns *columns, bool autoWidth) {
  const QString scratchName = FFolder->FilePath(QStringLiteral("xl/worksheets/") + SheetPartName() +
                                                QStringLiteral(".tmp"));
  // Pushes the last rows into the scratch file; left in the writer, they would be missing from the
  // copy below.
  FExportWriter->Flush();
  auto sheet =
      std::make_unique<TFileStream>(FFolder->FilePath(QStringLiteral("xl/worksheets/") +
                                                      SheetPartName() + QStringLiteral(".xml")),
                                    fmCreate, 0600);
  FExportStream->SetPosition(0);
  // The head names the range the cells take, known only now.
  QByteArray head(int(FSizeHeader), Qt::Uninitialized);
  // Leaves the scratch stream just after the head, which is where the later copy of the rows
  // starts.
  FExportStream->ReadBuffer(head.data(), FSizeHeader);
  // With no cells, or with A1 alone, the placeholder is already right. Otherwise 3 columns and 10
  // rows give "A1:C10".
  if (FLastRow > 0 && (FLastRow > 1 || FLastCol > 1))
    head.replace(QByteArrayLiteral("<dimension ref=\"A1\"/>"),
                 "<dimension ref=\"A1:" + CellRef(FLastCol - 1, FLastRow).toUtf8() + "\"/>");
  sheet->WriteBuffer(head);
  // The column list is written when widths are automatic or at least one column has a fixed width.
  // An empty list element is thereby avoided.
  bool anyWidth = autoWidth;
  for (int i = 0; i < columns->Count() && !anyWidth; ++i)
    anyWidth = columns->Items(i)->HasFixedWidth();
  if (anyWidth && columns->Count() > 0) {
    // The column list belongs before the rows, yet is known only now; it
    // is written in the writer's own form: the first child on the parent's
    // line, a line end after every closed element.
    QString cols = QStringLiteral("<cols>");
    for (int i = 0; i < columns->Count(); ++i) {
      const TOutfeedColumn *c = columns->Items(i);
      // A column without a width of its own is left out and keeps the reader's default. Column
      // numbers count from 1 here, and min and max are equal since each entry covers one column.
      if (autoWidth || c->HasFixedWidth())
        cols += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\"/>\r\n")
                    .arg(i + 1)
                    .arg(c->Width());
    }
    cols += QStringLiteral("</cols>\r\n");
    sheet->WriteBuffer(cols.toUtf8());
  }
  const qint64 rest = FExportStream->Size() - FSizeHeader;
  if (rest > 0)
    sheet->CopyFrom(FExportStream.get(), rest);
  // The writer moves to the new stream before the old one is destroyed by the assignment below. It
  // is the same writer, so it still knows the two open elements that FinishExport has to close.
  FExportWriter->SetStream(sheet.get());
  FExportStream = std::move(sheet);
  // The old stream is closed by now. Left in place, the scratch copy would be packed along with
  // the real sheet.
  QFile::remove(scratchName);
}

// Each section below writes a record when its id is above the last one written. Ids are given in
// order of first occurrence, so every distinct record comes out once and at its own index, which
// is how the cell formats refer to it.
void TXlsxFileMaker::WriteStyles(const TOutfeedColumns *columns) {
  // Second numbering, now with the per-cell styles. It gives the fixed and column styles the ids
  // they had before, as options and columns are the same.
  BuildStyleList(columns);
  const TXlsxStyleList &list = FStyleList;
  WriteOpenXmlPart(*FFolder, QStringLiteral("xl/styles.xml"), [&](TQXMLWriter &w) {
    w.BeginNode(QStringLiteral("styleSheet"), {QStringLiteral("xmlns")}, {kMainNs});
    if (list.FNumFmtsCount > 0) {
      w.BeginNode(QStringLiteral("numFmts"), {QStringLiteral("count")},
                  {QString::number(list.FNumFmtsCount)});
      // One below the first custom number, so styles with no format, whose id is 0, are passed
      // over.
      int last = 163;
      for (int i = 0; i < list.Count(); ++i) {
        const TXlsxCellStyle &s = list.GetItem(i).Options;
        if (s.NumFmtId > last) {
          w.CreateFullNode(QStringLiteral("numFmt"),
                           {QStringLiteral("numFmtId"), QStringLiteral("formatCode")},
                           {QString::number(s.NumFmtId), Attr(s.NumericFormat)});
          last = s.NumFmtId;
        }
      }
      w.EndNode(true);
    }
    w.BeginNode(QStringLiteral("fonts"), {QStringLiteral("count")},
                {QString::number(list.FFontsCount)});
    // Font 0 is written by hand because it takes its color and scheme from the theme; the loop
    // below therefore starts after item 0.
    w.BeginNode(QStringLiteral("font"));
    w.CreateFullNode(QStringLiteral("sz"), {QStringLiteral("val")}, {QStringLiteral("11")});
    w.CreateFullNode(QStringLiteral("color"), {QStringLiteral("theme")}, {QStringLiteral("1")});
    w.CreateFullNode(QStringLiteral("name"), {QStringLiteral("val")}, {QStringLiteral("Calibri")});
    w.CreateFullNode(QStringLiteral("family"), {QStringLiteral("val")}, {QStringLiteral("2")});
    w.CreateFullNode(QStringLiteral("charset"), {QStringLiteral("val")}, {QStringLiteral("1")});
    w.CreateFullNode(QStringLiteral("scheme"), {QStringLiteral("val")}, {QStringLiteral("minor")});
    w.EndNode(true);
    int last = 0;
    for (int i = 1; i < list.Count(); ++i) {
      const TXlsxCellStyle &s = list.GetItem(i).Options;
      // For font ids 0, 1, 1, 0, 2 the second and the last item are written and the repeats
      // skipped.
      if (s.FontId <= last)
        continue;
      last = s.FontId;
      w.BeginNode(QStringLiteral("font"));
      if (s.Font.Bold())
        w.CreateFullNode(QStringLiteral("b"), QString());
      if (s.Font.Italic())
        w.CreateFullNode(QStringLiteral("i"), QString());
      if (s.Font.Underline())
        w.CreateFullNode(QStringLiteral("u"), QString());
      w.CreateFullNode(QStringLiteral("sz"), {QStringLiteral("val")},
                       {QString::number(s.Font.Size)});
      w.CreateFullNode(QStringLiteral("color"), {QStringLiteral("rgb")},
                       {ColorToHexRGB(unsigned(s.Font.Color))});
      w.CreateFullNode(QStringLiteral("name"), {QStringLiteral("val")}, {Attr(s.Font.Name)});
      w.CreateFullNode(QStringLiteral("charset"), {QStringLiteral("val")},
                       {QString::number(s.Font.Charset)});
      w.CreateFullNode(QStringLiteral("family"), {QStringLiteral("val")}, {QStringLiteral("2")});
      w.EndNode(true);
    }
    w.EndNode(true);

    w.BeginNode(QStringLiteral("fills"), {QStringLiteral("count")},
                {QString::number(list.FFillsCount)});
    // Readers expect these two patterns as fills 0 and 1 whatever the file holds, which is why
    // BuildStyleList numbers the others from 2.
    for (const char *pattern : {"none", "gray125"}) {
      w.BeginNode(QStringLiteral("fill"));
      w.CreateFullNode(QStringLiteral("patternFill"), {QStringLiteral("patternType")},
                       {QString::fromLatin1(pattern)});
      w.EndNode(true);
    }
    // Both reserved fills count as written.
    last = 1;
    for (int i = 1; i < list.Count(); ++i) {
      const TXlsxCellStyle &s = list.GetItem(i).Options;
      if (s.FillId <= last)
        continue;
      last = s.FillId;
      w.BeginNode(QStringLiteral("fill"));
      if (s.UseBackground) {
        w.BeginNode(QStringLiteral("patternFill"), {QStringLiteral("patternType")},
                    {QStringLiteral("solid")});
        w.CreateFullNode(QStringLiteral("fgColor"), {QStringLiteral("rgb")},
                         {QStringLiteral("FF") + ColorToHexRGB(unsigned(s.BackgroundColor))});
        w.EndNode(true);
      } else {
        // Reached for a style with no background whose color differs from that of item 0: it has
        // an id of its own, so a record must be written to keep the later indexes right.
        w.CreateFullNode(QStringLiteral("patternFill"), {QStringLiteral("patternType")},
                         {QStringLiteral("none")});
      }
      w.EndNode(true);
    }
    w.EndNode(true);

    const auto emptyBorder = [&w] {
      w.BeginNode(QStringLiteral("border"));
      for (const char *side : {"left", "right", "top", "bottom", "diagonal"})
        w.CreateFullNode(QString::fromLatin1(side), QString());
      w.EndNode(true);
    };
    w.BeginNode(QStringLiteral("borders"), {QStringLiteral("count")},
                {QString::number(list.FBordersCount)});
    // Border 0, the one of item 0.
    emptyBorder();
    last = 0;
    for (int i = 1; i < list.Count(); ++i) {
      const TXlsxCellStyle &s = list.GetItem(i).Options;
      if (s.BorderId <= last)
        continue;
      last = s.BorderId;
      // A record is still needed for this id, though it draws nothing; skipping it would shift the
      // borders after it.
      if (!s.UseBorder) {
        emptyBorder();
        continue;
      }
      w.BeginNode(QStringLiteral("border"));
      for (const char *side : {"left", "right", "top", "bottom"}) {
        w.BeginNode(QString::fromLatin1(side), {QStringLiteral("style")},
                    {XlsxBorderStyleName(s.Border.Style)});
        // Index 64 is the system's foreground color, so black lines follow the reader's automatic
        // color instead of being fixed.
        if (s.Border.Color == Graphics::clBlack)
          w.CreateFullNode(QStringLiteral("color"), {QStringLiteral("indexed")},
                           {QStringLiteral("64")});
        else
          w.CreateFullNode(QStringLiteral("color"), {QStringLiteral("rgb")},
                           {QStringLiteral("FF") + ColorToHexRGB(unsigned(s.Border.Color))});
        w.EndNode(true);
      }
      w.CreateFullNode(QStringLiteral("diagonal"), QString());
      w.EndNode(true);
    }
    w.EndNode(true);

    const QStringList zeroNames{QStringLiteral("numFmtId"), QStringLiteral("fontId"),
                                QStringLiteral("fillId"), QStringLiteral("borderId")};
    const QStringList zeros{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("0")};
    // The single base format to which every cell format below refers with xfId 0.
    w.BeginNode(QStringLiteral("cellStyleXfs"), {QStringLiteral("count")}, {QStringLiteral("1")});
    w.CreateFullNode(QStringLiteral("xf"), zeroNames, zeros);
    w.EndNode(true);

    w.BeginNode(QStringLiteral("cellXfs"), {QStringLiteral("count")},
                {QString::number(list.FCellXfsCount)});
    w.CreateFullNode(QStringLiteral("xf"), zeroNames + QStringList{QStringLiteral("xfId")},
                     zeros + QStringList{QStringLiteral("0")});
    last = 0;
    for (int i = 1; i < list.Count(); ++i) {
      const TXlsxCellStyle &s = list.GetItem(i).Options;
      // Passes over columns that share an earlier style. Per-cell styles come last with the
      // highest ids, in the order they were made, so the rule holds for them as well.
      if (s.StyleID <= last)
        continue;
      last = s.StyleID;
      w.BeginNode(QStringLiteral("xf"));
      w.AddAttr(QStringLiteral("numFmtId"), QString::number(s.NumFmtId));
      w.AddAttr(QStringLiteral("fontId"), QString::number(s.FontId));
      w.AddAttr(QStringLiteral("fillId"), QString::number(s.FillId));
      w.AddAttr(QStringLiteral("borderId"), QString::number(s.BorderId));
      w.AddAttr(QStringLiteral("xfId"), QStringLiteral("0"));
      // Format 0 is the general one and needs no flag.
      if (s.NumFmtId > 0)
        w.AddAttr(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
      w.AddAttr(QStringLiteral("applyFont"), QStringLiteral("1"));
      w.AddAttr(QStringLiteral("applyFill"), QStringLiteral("1"));
      w.AddAttr(QStringLiteral("applyBorder"), QStringLiteral("1"));
      // Left, bottom and no wrapping are what a reader assumes, so the element is written only for
      // something else, and then with the differing parts alone.
      if (s.Alignment != caLeft || s.VerticalAligment != cvaBottom || s.WrapText) {
        w.AddAttr(QStringLiteral("applyAlignment"), QStringLiteral("1"));
        w.BeginNode(QStringLiteral("alignment"));
        // Indexed by the alignment's ordinal, so the names must follow the order of the enum.
        static const char *const horizontal[] = {"left", "right", "center", "justify"};
        if (s.Alignment != caLeft)
          w.AddAttr(QStringLiteral("horizontal"), QString::fromLatin1(horizontal[s.Alignment]));
        if (s.VerticalAligment != cvaBottom)
          w.AddAttr(QStringLiteral("vertical"), s.VerticalAligment == cvaTop
                                                    ? QStringLiteral("top")
                                                    : QStringLiteral("center"));
        if (s.WrapText)
          w.AddAttr(QStringLiteral("wrapText"), QStringLiteral("1"));
        w.EndNode(false);
      }
      w.EndNode(false);
    }
    w.EndNode(true);
    w.BeginNode(QStringLiteral("cellStyles"), {QStringLiteral("count")}, {QStringLiteral("1")});
    w.CreateFullNode(QStringLiteral("cellStyle"),
                     {QStringLiteral("name"), QStringLiteral("xfId"), QStringLiteral("builtinId")},
                     {QStringLiteral("Normal"), QStringLiteral("0"), QStringLiteral("0")});
    w.EndNode(true);
    w.CreateFullNode(QStringLiteral("dxfs"), {QStringLiteral("count")}, {QStringLiteral("0")});
    w.CreateFullNode(QStringLiteral("tableStyles"),
                     {QStringLiteral("count"), QStringLiteral("defaultTableStyle"),
                      QStringLiteral("defaultPivotStyle")},
                     {QStringLiteral("0"), QStringLiteral("TableStyleMedium9"),
                      QStringLiteral("PivotStyleLight16")});
    w.CreateFullNode(QStringLiteral("colors"), QString());
    w.EndNode(true);
  });
}

// Puts the finished string list together: a root element with the count, then the scratch file's
// entries copied as they are.
void TXlsxFileMaker::WriteSharedStrings() {
  FSharedListWriter->Flush();
  TFileStream stream(FFolder->FilePath(QStringLiteral("xl/sharedStrings.xml")), fmCreate, 0600);
  TQXMLWriter w(&stream);
  w.CreateProcessingInstruction(QStringLiteral("1.0"), QStringLiteral("UTF-8"),
                                QStringLiteral("yes"));
  // The index is that of the last string, so no strings at all give -1 + 1 = 0.
  const QString count = QString::number(FSharedListIndex + 1);
  // Both counts are the same number because equal strings are not merged. The "dt" prefix must be
  // declared here for the Base64 entries.
  w.Write(QStringLiteral("<sst xmlns=\"%1\" xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\" "
                         "count=\"%2\" uniqueCount=\"%2\">")
              .arg(kMainNs, count));
  // The copy below goes straight to the stream, past the writer, so the root element must be out
  // first or it would land after the strings.
  w.Flush();
  FSharedListStream->SetPosition(0);
  if (FSharedListStream->Size() > 0)
    stream.CopyFrom(FSharedListStream.get(), FSharedListStream->Size());
  w.Write(QStringLiteral("</sst>\r\n"));
  w.Flush();
}

// Writes the styles and strings, then completes the sheet. It expects the two elements opened by
// PrepareExport to be the ones still open.
void TXlsxFileMaker::FinishExport(const TOutfeedColumns *columns) {
  WriteStyles(columns);
  WriteSharedStrings();
  TQXMLWriter &w = *FExportWriter;
  // Closes the row data; the page settings have to follow it inside the worksheet, which the
  // second call below closes.
  w.EndNode(true);
  w.CreateFullNode(QStringLiteral("printOptions"), QString());
  w.CreateFullNode(QStringLiteral("pageMargins"),
                   {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("top"),
                    QStringLiteral("bottom"), QStringLiteral("header"), QStringLiteral("footer")},
                   {QStringLiteral("0.7"), QStringLiteral("0.7"), QStringLiteral("0.75"),
                    QStringLiteral("0.75"), QStringLiteral("0.3"), QStringLiteral("0.3")});
  w.CreateFullNode(QStringLiteral("headerFooter"), QString());
  w.EndNode(true);
  w.Flush();
  // Each writer goes before the stream it writes to, and all files are closed before the scratch
  // list is removed and the folder packed.
  FExportWriter.reset();
  FExportStream.reset();
  FSharedListWriter.reset();
  FSharedListStream.reset();
  QFile::remove(FTempSharedListFileName);
}

// Call after FinishExport, when the parts are complete and closed and the scratch files are gone.
void TXlsxFileMaker::CompressFile() {
  TOutfeed4ZipFile::Compress(FExportFileName, FFolder->Path());
}

// ---------------------------------------------------------------------------
// The exporter

TOutfeed4Xlsx::TOutfeed4Xlsx(QObject *AOwner) : TOutfeed4PackageText(AOwner) {}

TOutfeed4Xlsx::~TOutfeed4Xlsx() = default;

void TOutfeed4Xlsx::BeginExport() {
  TOutfeed4PackageText::BeginExport();
  // FCounter is the number of the last sheet row written, header and caption included.
  // FDataRowCounter counts data rows alone, so that the strips start with the first record.
  FCounter = 0;
  FCutTexts = 0;
  FDataRowCounter = 0;
  // UpdateWidth only ever widens a column, so a width left from before would act as a minimum.
  if (AutoWidths())
    for (int i = 0; i < Columns()->Count(); ++i)
      Columns()->Items(i)->SetWidth(0);
  FXlsxFile = std::make_unique<TXlsxFileMaker>(FileName(), &FXlsxOptions, RunSettings());
  // The name and the direction must be set before the two calls below that write them into the
  // parts.
  FXlsxFile->SetSheetName(FSheetName);
  FXlsxFile->SetRightToLeftExcelMode(FRightToLeftExcelMode);
  FXlsxFile->CreateDirsStructure();
  FXlsxFile->FillCommonData(Columns());
  FXlsxFile->PrepareExport();
  // Style 1 is the header style. The lines need the sheet that PrepareExport has just opened.
  WriteLines(Header(), 1);
}

// Puts each line in a row of its own, as a single cell in the first column, so long header or
// footer lines widen that column when widths are automatic.
void TOutfeed4Xlsx::WriteLines(const QStringList &lines, int styleId) {
  for (const QString &line : lines) {
    ++FCounter;
    FXlsxFile->AddCell(0, FCounter, styleId, ectString, line, 1);
    UpdateWidth(0, styleId, line);
  }
}

// Widens a column to fit a text when widths are automatic. The check on the index matters for
// header and footer lines, which use column 0 even when there are no columns.
void TOutfeed4Xlsx::UpdateWidth(int colIndex, int styleId, const QString &text) {
  if (!AutoWidths() || colIndex >= Columns()->Count())
    return;
  const int zero = EstimateTextWidth(TXlsxCellStyle::DefaultFont(), QStringLiteral("0"));
  const int pixels = EstimateTextWidth(FXlsxFile->FontOfStyle(styleId), text);
  // The width is in characters, counted as zeros of the default font, with 5 pixels to spare and
  // rounded up: a text of 50 pixels with a zero of 7 gives (50 + 5 + 6) / 7 = 8.
  const int width = (pixels + 5 + zero - 1) / zero;
  TOutfeedColumn *column = Columns()->Items(colIndex);
  if (width > column->Width())
    column->SetWidth(width);
}

void TOutfeed4Xlsx::WriteCaptionRow() {
  // The maker exists only between BeginExport and EndExport.
  if (!FXlsxFile)
    return;
  ++FCounter;
  const int count = Columns()->Count();
  for (int i = 0; i < count; ++i) {
    const QString caption = GetColCaption(i);
    // Style 3 is the caption row style in BuildStyleList's layout.
    FXlsxFile->AddCell(i, FCounter, 3, ectString, caption, count);
    UpdateWidth(i, 3, caption);
  }
}

// Finds the style of a data cell, mirroring how BuildStyleList laid out the list; the two must be
// changed together. A result of -1 means a cell without a style.
int TOutfeed4Xlsx::DataStyleId(int colIndex, const TOutfeedColumn *column) const {
  const TXlsxStyleList &list = FXlsxFile->StyleList();
  // With nothing beyond the five fixed styles, every column uses the data style.
  if (list.Count() <= 5)
    return 4;
  const int stripCount = FXlsxOptions.StripStylesList.Count();
  if (stripCount > 0 && FXlsxOptions.StripStyleType != ssNone) {
    if (FXlsxOptions.StripStyleType == ssRow) {
      // With 2 strips and 3 columns, the fourth record (counter 3) and column 1 give (3 % 2) * 3 +
      // 1 + 5 = 9. This holds as long as the export row has as many values as there are columns.
      const int at = (FDataRowCounter % stripCount) * ExportRow()->Count() + colIndex + 5;
      return at < list.Count() ? list.GetItem(at).Options.StyleID : -1;
    }
    // With column strips a column has one style, so its name is enough to find it.
    return list.StyleIdByColName(column->Name());
  }
  if (IsTextType(column->ColType()))
    return 4;
  return list.StyleIdByColName(column->Name());
}

// Writes one record as a sheet row: gets each value's text, decides whether it can be a number,
// picks the style and adds the cell. The room check counts the footer too: with 2 footer lines the
// last record can stand on row 1048574.
void TOutfeed4Xlsx::WriteDataRow() {
  if (!FXlsxFile)
    return;
  // A sheet with more rows is one the office programs refuse or cut short:
  // the run stops on the last record that leaves room for the footer, and
  // the file keeps what was written.
  if (FCounter + 1 + Footer().size() > kMaxSheetRows)
    throw EOutfeedError(LoadExportString(34823));
  ++FCounter;
  const int count = ExportRow()->Count();
  for (int i = 0; i < count; ++i) {
    TOutfeedCol *col = ExportRow()->Items(i);
    TOutfeedColumn *column = Columns()->Items(col->ColumnIndex());
    QString value = GetExportedValue(col);
    if (value.size() > kMaxCellText) {
      // Without automatic cutting an overlong value ends the run with an exception.
      if (!FAutoTruncateValue)
        throw Exception(QStringLiteral("String too large!"));
      value.truncate(kMaxCellText);
      ++FCutTexts;
    }
    TOutfeedColType type = column->ColType();
    // A value that is no number, or an integer a reader's double would
    // round, of any numeric column, goes as text digit for digit.
    if (!IsTextType(type) && !value.isEmpty() && value != QLatin1String("null")) {
      // A normalised copy for the tests only. The value itself is passed on unchanged, because
      // AddCell normalises it again.
      const QString number =
          IsDecimalType(type) ? NormalizeDecimalPoint(value, RunSettings()) : value;
      // IsNumberText comes first, so the digit tests see nothing but numbers. An integer such as
      // 9007199254740993 is one a double would round to ...992, so it becomes text.
      if (!IsNumberText(number) ||
          ((type == ectInteger || type == ectBigint || type == ectNumeric) &&
           !FitsDouble(IntegerDigits(number))) ||
          (type == ectNumeric && !IntegerPartFitsDouble(number)))
        type = ectString;
      // A day number below 0 (before 30 December 1899) is one a reader
      // shows as "#####" or as another day and hour. Such a date goes as
      // its text in the column's format, as the 97-2003 workbook writes it.
      else if ((type == ectDate || type == ectDateTime) && number.toDouble() < 0) {
        // From here the cell is text, but it keeps the style of its column, chosen below from the
        // column's own type.
        value = OutfeedFormatDateTime(column->Format(), number.toDouble(), RunSettings());
        type = ectString;
      }
    }
    int styleId = DataStyleId(i, column);
    // The handler gets a copy of the cell's current style, with the column counted from 1 and the
    // sheet row. Its changes count only if it sets useStyle.
    if (OnGetDataParams) {
      TXlsxCellStyle style;
      if (const TXlsxStyleItem *item = FXlsxFile->StyleList().GetStyleByStyleID(styleId))
        style.Assign(item->Options);
      bool useStyle = false;
      OnGetDataParams(this, i + 1, FCounter, style, useStyle);
      if (useStyle) {
        // The copied ids belong to the column's style. With NumFmtId at -1 the format is compared
        // by its code, and BuildStyleList assigns the number later.
        style.StyleID = -1;
        style.NumFmtId = -1;
        TXlsxStyleList &custom = FXlsxFile->CustomStyleList();
        const int found = custom.GetStyleIDByStyle(style);
        if (found >= 0) {
          styleId = found;
        } else {
          // Per-cell styles are numbered after all others: with 8 styles in the list the first
          // gets 8 and the next 9. The count in the style list must not change during the run, or
          // ids would collide.
          styleId = FXlsxFile->StyleList().FCellXfsCount + custom.Count();
          style.StyleID = styleId;
          custom.Add().Options.Assign(style);
        }
      }
    }
    FXlsxFile->AddCell(i, FCounter, styleId, type, value, count);
    // Measured on the column's own text and not on the value written, which may be a day number or
    // a long run of exact digits.
    UpdateWidth(i, styleId, col->Value());
  }
  ++FDataRowCounter;
}

// Finishes the sheet and packs it, or does no more than the base class when no maker was created.
void TOutfeed4Xlsx::EndExport() {
  if (FXlsxFile) {
    // The maker, and its folder with the parts, goes whatever happens.
    struct Drop {
      // A reference to the member, so that the destructor empties the exporter's own pointer on
      // leaving the block, by an exception as well.
      std::unique_ptr<TXlsxFileMaker> &maker;
      ~Drop() { maker.reset(); }
    } drop{FXlsxFile};
    // Footer lines come first, as they may extend the range and widen the first column, which the
    // next call writes down.
    WriteLines(Footer(), 2);
    FXlsxFile->WriteColumnsWidth(Columns(), AutoWidths());
    FXlsxFile->FinishExport(Columns());
    FXlsxFile->CompressFile();
  }
  TOutfeed4PackageText::EndExport();
}

// Gives the text a cell is to hold: plain digits for integers, a day number for dates, exact
// digits for other numbers. Fractions are written with the run's settings, and AddCell brings them
// to the form the sheet needs.
QString TOutfeed4Xlsx::GetExportedValue(TOutfeedCol *col) {
  const QVariant &data = col->Data();
  const QString &text = col->Value();
  // Both the text and the data must be empty for the NULL text to be used, so an empty string that
  // is not NULL stays empty.
  if ((text.isEmpty() || text == QLatin1String("null")) && (!data.isValid() || data.isNull()))
    return Formats()->NULLString();
  const TOutfeedColumn *column = Columns()->Items(col->ColumnIndex());
  // A value that does not convert keeps its text; WriteDataRow then
  // writes it as a string instead of a number.
  switch (column->ColType()) {
  case ectInteger:
  case ectBigint: {
    // Empty when the data is not an integer, and then the column's own text is used.
    const QString digits = IntegerDigits(data);
    return digits.isEmpty() ? text : digits;
  }
  case ectDate:
  case ectTime:
  case ectDateTime:
    switch (data.metaType().id()) {
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::Double:
    case QMetaType::Float:
      // The sheet stores dates as day numbers; the column's format in its style makes them
      // readable. Data of a type not listed above keeps its text.
      return OutfeedFloatText(OutfeedVariantToDateTime(data), RunSettings());
    default:
      return text;
    }
  case ectString:
  case ectBoolean:
    return text;
  case ectFloat:
  case ectCurrency:
  case ectNumeric: {
    // An exact integer of more digits than a double holds (BIGINT
    // UNSIGNED, DECIMAL(30,0)) keeps them all, and so does a decimal with
    // such an integer part (DECIMAL(65,30)).
    if (column->ColType() == ectNumeric && !IsFloatVariant(data)) {
      const QString digits = IntegerDigits(data);
      // 18446744073709551615 needs 64 bits and a double holds 53, so the digits are returned
      // whole. WriteDataRow makes the same test and stores them as text.
      if (!digits.isEmpty() && !FitsDouble(digits))
        return digits;
      const QString exact =
          (data.typeId() == QMetaType::QByteArray ? QString::fromLatin1(data.toByteArray())
                                                  : data.toString())
              .trimmed();
      // Empty digits mean the value is not an integer; here a fraction follows an integer part too
      // long for a double.
      if (digits.isEmpty() && IsNumberText(exact) && !IntegerPartFitsDouble(exact))
        return exact;
    }
    // Every digit the double needs, so that a reader of the sheet gets
    // the same number (15 digits changed the last ones and carried the
    // largest doubles out of range).
    bool ok = false;
    const double value = data.toDouble(&ok);
    // Data that does not convert keeps its text, and a failed conversion is not turned into 0.
    return ok ? OutfeedExactFloatText(value, RunSettings()) : text;
  }
  default:
    return TOutfeed4PackageText::GetExportedValue(col);
  }
}

// Saves three settings of this format after those of the base class. The sheet name and the styles
// are not written here.
void TOutfeed4Xlsx::SaveProperties(TQIniFile *iniFile) {
  TOutfeed4PackageText::SaveProperties(iniFile);
  iniFile->WriteBool(kSection, QStringLiteral("AutoTruncateValue"), FAutoTruncateValue);
  iniFile->WriteBool(kSection, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth());
  iniFile->WriteBool(kSection, QStringLiteral("RightToLeft"), FRightToLeftExcelMode);
}

// The current values serve as defaults, so a key missing from the file leaves its setting as it
// is. Section and key names must match those in SaveProperties.
void TOutfeed4Xlsx::LoadProperties(TQIniFile *iniFile) {
  TOutfeed4PackageText::LoadProperties(iniFile);
  FAutoTruncateValue =
      iniFile->ReadBool(kSection, QStringLiteral("AutoTruncateValue"), FAutoTruncateValue);
  SetAutoCalcColWidth(
      iniFile->ReadBool(kSection, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth()));
  FRightToLeftExcelMode =
      iniFile->ReadBool(kSection, QStringLiteral("RightToLeft"), FRightToLeftExcelMode);
}
