/*
 * Exports rows as a WordprocessingML package. TOutfeed4Docx turns header lines, captions, data
 * rows and footer lines into calls on a TDocxFileMaker, which writes XML parts to a package folder
 * and zips it last. The document, relationship and content type writers stay open between calls,
 * because pictures met in data rows add entries to more than the document. The calls must keep
 * their order: directories, common parts, document start, grid, rows, FinishExport,
 * FinishCommonData, CompressFile. Binary fields travel as a TDocxPictureCell in the column data,
 * from FillColumnValue to WriteValueCell.
 */
#include "exportlib/formats/Outfeed4Docx.h"

#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/package/OfficeOpenXml.h"
#include "exportlib/package/OfficeValues.h"
#include "exportlib/package/Outfeed4ZipFile.h"
#include "exportlib/package/QXMLWriter.h"

#include <QRegularExpression>

using namespace Outfeed4Common;
using QXMLWriter::TQXMLWriter;

namespace {

// Namespace URIs are compared as exact strings by XML readers and are not fetched, so a changed
// character or an added slash makes the elements unknown to the reader.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kO = QStringLiteral("urn:schemas-microsoft-com:office:office");
const QString kM = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/math");
const QString kV = QStringLiteral("urn:schemas-microsoft-com:vml");
const QString kW10 = QStringLiteral("urn:schemas-microsoft-com:office:word");
const QString kWp =
    QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString kA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
// One fixed revision identifier goes on the rows and on the runs of the cells. Word uses such ids
// to tell editing sessions apart, so sharing one value does not change how the text looks.
const QString kRsid = QStringLiteral("003E55F7");

// Builds the name and value lists that the XML writer pairs by position: the value at index i
// belongs to the name at index i, so both lists must keep the same order and length. The items are
// read as Latin-1, so text outside that range needs QStringLiteral instead.
QStringList L(std::initializer_list<const char *> items) {
  QStringList list;
  for (const char *item : items)
    list << QString::fromLatin1(item);
  return list;
}

} // namespace

// ---------------------------------------------------------------------------
// Styles

const TOfficeFont &TDocxCellStyle::DefaultFont() {
  // The local static is built on the first call and then shared, so callers may keep the
  // reference. The initializer is positional and depends on the field order of TOfficeFont.
  static const TOfficeFont font{QStringLiteral("Calibri"), 11, {}, Graphics::clBlack, 1};
  return font;
}

// Sets highlighting back as well. SetIsDefault relies on this method but puts the highlight fields
// back afterwards.
void TDocxCellStyle::Default() {
  Font = DefaultFont();
  UseBackground = false;
  BackgroundColor = Graphics::clWhite;
  UseHighlight = false;
  HighlightColor = hcNone;
  Alignment = caLeft;
}

// Highlighting is not part of the test, so a style that differs just by its highlight still counts
// as default. SetIsDefault follows the same rule by leaving the highlight alone.
bool TDocxCellStyle::IsDefault() const {
  const TOfficeFont &d = DefaultFont();
  return Font.Name == d.Name && Font.Size == d.Size && Font.Style == d.Style &&
         Font.Color == d.Color && BackgroundColor == Graphics::clWhite && !UseBackground &&
         Alignment == caLeft;
}

// Only true has an effect: a style cannot be made non-default by a flag, so false is ignored and
// the fields stay as they are.
void TDocxCellStyle::SetIsDefault(bool value) {
  if (!value)
    return;
  // The highlight pair is saved first because Default() would clear it.
  const bool useHighlight = UseHighlight;
  const TMSHighlightColor highlight = HighlightColor;
  Default();
  UseHighlight = useHighlight;
  HighlightColor = highlight;
}

// Enumerations and colours are stored as integers, so the numeric order of the alignment and
// highlight enumerators is part of the settings format. The key names must match those in
// LoadFromIni.
void TDocxCellStyle::SaveToIni(TQIniFile &ini, const QString &section) const {
  WriteOfficeFont(ini, section, Font, true);
  ini.WriteBool(section, QStringLiteral("UseBackground"), UseBackground);
  ini.WriteInteger(section, QStringLiteral("BackgroundColor"), BackgroundColor);
  ini.WriteInteger(section, QStringLiteral("HorAlignment"), int(Alignment));
  ini.WriteBool(section, QStringLiteral("UseHighlight"), UseHighlight);
  ini.WriteInteger(section, QStringLiteral("HighlightColor"), int(HighlightColor));
}

// Reads what SaveToIni wrote, with a fallback for each absent key. The font fallbacks repeat the
// name, size and colour of DefaultFont and have to change together with it.
void TDocxCellStyle::LoadFromIni(TQIniFile &ini, const QString &section) {
  TOfficeFont defaults;
  defaults.Name = QStringLiteral("Calibri");
  defaults.Size = 11;
  defaults.Color = 0;
  ReadOfficeFont(ini, section, Font, defaults, true);
  UseBackground = ini.ReadBool(section, QStringLiteral("UseBackground"), false);
  BackgroundColor = ini.ReadInteger(section, QStringLiteral("BackgroundColor"), 0);
  const int alignment = ini.ReadInteger(section, QStringLiteral("HorAlignment"), 0);
  // The integer is checked before the cast because WriteJustification later uses the alignment as
  // an array index. A stored -1, for example, becomes caLeft instead of reading outside that
  // array.
  Alignment = alignment >= caLeft && alignment <= caJustify ? TMSCellAlignment(alignment) : caLeft;
  UseHighlight = ini.ReadBool(section, QStringLiteral("UseHighlight"), false);
  // The same range check protects the highlight: a number outside hcNone to hcBlack turns into
  // hcNone, for which WriteRunProperties writes no highlight element.
  const int highlight = ini.ReadInteger(section, QStringLiteral("HighlightColor"), 0);
  HighlightColor =
      highlight >= hcNone && highlight <= hcBlack ? TMSHighlightColor(highlight) : hcNone;
}

// Computes fill, font and text position for a sample of the style without drawing anything. The
// colour of a switched-off background is ignored and white is used.
TStyleSample DocxStyleSample(const TDocxCellStyle &style, QSize box, QSize text) {
  TStyleSample sample;
  sample.Fill = style.UseBackground ? style.BackgroundColor : Graphics::clWhite;
  sample.Font = style.Font;
  // Left and right alignment keep a margin of 5. With a box 100 wide and text 40 wide, right gives
  // 55, centre gives 30 and the rest, justified text included, gives 5. Text wider than the box
  // can make x negative: a box of 30 with the same text gives -15 for right.
  const int x = style.Alignment == caRight    ? box.width() - text.width() - 5
                : style.Alignment == caCenter ? (box.width() - text.width()) / 2
                                              : 5;
  sample.TextAt = QPoint(x, 0);
  return sample;
}

// ---------------------------------------------------------------------------
// The package writer

TDocxFileMaker::TDocxFileMaker(const QString &exportFileName, int columnsCount)
    : FFolder(std::make_unique<TPackageFolder>()), FExportFileName(exportFileName),
      FColumnsCount(columnsCount) {}

// Each writer holds a raw pointer to its stream, so it is destroyed before that stream. The body
// runs before the members are destroyed, so the files are closed before FFolder goes away. After a
// completed export the pointers are already null and the resets do nothing.
TDocxFileMaker::~TDocxFileMaker() {
  FExportWriter.reset();
  FExportStream.reset();
  FRelsWriter.reset();
  FRelsStream.reset();
  FContentWriter.reset();
  FContentStream.reset();
}

// Must run before any part is written, since the later steps open files inside these directories.
// A nested directory is listed after its parent.
void TDocxFileMaker::CreateDirsStructure() {
  for (const char *dir : {"_rels", "docProps", "word", "word/_rels", "word/theme", "word/media"})
    FFolder->ForceDirectory(QString::fromLatin1(dir));
}

// Writes the parts that do not depend on the exported data and opens the two that do. A part added
// here also needs a content type in FinishCommonData and, if the document refers to it, a
// relationship in document.xml.rels.
void TDocxFileMaker::PrepareCommonData() {
  const QStringList rel = L({"Id", "Type", "Target"});
  WritePackageRelationships(*FFolder, QStringLiteral("word/document.xml"));
  WriteOpenXmlPart(*FFolder, QStringLiteral("docProps/app.xml"), [&](TQXMLWriter &w) {
    w.BeginNode(QStringLiteral("Properties"), L({"xmlns", "xmlns:vt"}),
                {QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                                "extended-properties"),
                 QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                                "docPropsVTypes")});
    // The statistics are constants and are not computed from the exported rows. An empty value
    // still produces its element.
    const std::pair<const char *, const char *> props[] = {{"Template", "Normal.dotm"},
                                                           {"TotalTime", "1"},
                                                           {"Pages", "1"},
                                                           {"Words", "0"},
                                                           {"Characters", "0"},
                                                           {"Application", "Microsoft Office Word"},
                                                           {"DocSecurity", "0"},
                                                           {"Lines", "1"},
                                                           {"Paragraphs", "1"},
                                                           {"ScaleCrop", "false"},
                                                           {"Company", ""},
                                                           {"LinksUpToDate", "false"},
                                                           {"CharactersWithSpaces", "0"},
                                                           {"SharedDoc", "false"},
                                                           {"HyperlinksChanged", "false"},
                                                           {"AppVersion", "12.0000"}};
    for (const auto &[name, value] : props)
      w.CreateFullNode(QString::fromLatin1(name), QString::fromLatin1(value));
    w.EndNode(true);
  });
  WriteOpenXmlPart(*FFolder, QStringLiteral("docProps/core.xml"), [&](TQXMLWriter &w) {
    w.BeginNode(QStringLiteral("cp:coreProperties"),
                L({"xmlns:cp", "xmlns:dc", "xmlns:dcterms", "xmlns:dcmitype", "xmlns:xsi"}),
                L({"http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
                   "http://purl.org/dc/elements/1.1/", "http://purl.org/dc/terms/",
                   "http://purl.org/dc/dcmitype/", "http://www.w3.org/2001/XMLSchema-instance"}));
    w.CreateFullNode(QStringLiteral("dc:title"), QString());
    w.CreateFullNode(QStringLiteral("dc:subject"), QString());
    w.CreateFullNode(QStringLiteral("dc:creator"), QStringLiteral("User"));
    w.CreateFullNode(QStringLiteral("cp:keywords"), QString());
    w.CreateFullNode(QStringLiteral("dc:description"), QString());
    w.CreateFullNode(QStringLiteral("cp:lastModifiedBy"), QStringLiteral("User"));
    w.CreateFullNode(QStringLiteral("cp:revision"), QStringLiteral("1"));
    // The xsi:type attribute is required by the core properties format for both timestamps, and it
    // needs the xsi and dcterms prefixes declared on the root element. The times are constants, so
    // they do not tell when the export ran.
    w.CreateFullNode(QStringLiteral("dcterms:created"), {QStringLiteral("xsi:type")},
                     {QStringLiteral("dcterms:W3CDTF")}, QStringLiteral("2006-10-09T09:46:00Z"));
    w.CreateFullNode(QStringLiteral("dcterms:modified"), {QStringLiteral("xsi:type")},
                     {QStringLiteral("dcterms:W3CDTF")}, QStringLiteral("2006-10-09T09:47:00Z"));
    w.EndNode(true);
  });

  // This part stays open after the method returns: SavePicture appends a relationship for each
  // picture, and FinishCommonData closes the root element.
  FRelsStream = std::make_unique<TFileStream>(
      FFolder->FilePath(QStringLiteral("word/_rels/document.xml.rels")), fmCreate, 0600);
  FRelsWriter = std::make_unique<TQXMLWriter>(FRelsStream.get());
  FRelsWriter->CreateProcessingInstruction(QStringLiteral("1.0"), QStringLiteral("UTF-8"),
                                           QStringLiteral("yes"));
  FRelsWriter->BeginNode(QStringLiteral("Relationships"), {QStringLiteral("xmlns")},
                         {kPackageRelationshipsNs});
  // The ids rId2 to rId4 are taken by these fixed parts. WriteValueCell starts picture ids at
  // rId6, so a new fixed id must stay below that to remain unique within the part.
  FRelsWriter->CreateFullNode(QStringLiteral("Relationship"), rel,
                              {QStringLiteral("rId3"),
                               kOpenXmlRelationshipType + QStringLiteral("webSettings"),
                               QStringLiteral("webSettings.xml")});
  FRelsWriter->CreateFullNode(QStringLiteral("Relationship"), rel,
                              {QStringLiteral("rId2"),
                               kOpenXmlRelationshipType + QStringLiteral("settings"),
                               QStringLiteral("settings.xml")});
  FRelsWriter->CreateFullNode(QStringLiteral("Relationship"), rel,
                              {QStringLiteral("rId4"),
                               kOpenXmlRelationshipType + QStringLiteral("fontTable"),
                               QStringLiteral("fontTable.xml")});

  WriteOpenXmlPart(*FFolder, QStringLiteral("word/fontTable.xml"), [&](TQXMLWriter &w) {
    w.BeginNode(QStringLiteral("w:fonts"), L({"xmlns:r", "xmlns:w"}), {kR, kW});
    struct TFontRow {
      const char *name, *panose, *family;
      // The six strings are in the order of the attribute names used for w:sig below: usb0 to
      // usb3, then csb0 and csb1.
      const char *sig[6];
    };
    const TFontRow fonts[] = {
        {"Calibri",
         "020F0502020204030204",
         "swiss",
         {"A00002EF", "4000207B", "00000000", "00000000", "0000009F", "00000000"}},
        {"Times New Roman",
         "02020603050405020304",
         "roman",
         {"20002A87", "80000000", "00000008", "00000000", "000001FF", "00000000"}},
        {"Cambria",
         "02040503050406030204",
         "roman",
         {"A00002EF", "4000004B", "00000000", "00000000", "0000009F", "00000000"}}};
    for (const TFontRow &f : fonts) {
      w.BeginNode(QStringLiteral("w:font"), {QStringLiteral("w:name")},
                  {QString::fromLatin1(f.name)});
      w.CreateFullNode(QStringLiteral("w:panose1"), {QStringLiteral("w:val")},
                       {QString::fromLatin1(f.panose)});
      w.CreateFullNode(QStringLiteral("w:charset"), {QStringLiteral("w:val")},
                       {QStringLiteral("CC")});
      w.CreateFullNode(QStringLiteral("w:family"), {QStringLiteral("w:val")},
                       {QString::fromLatin1(f.family)});
      w.CreateFullNode(QStringLiteral("w:pitch"), {QStringLiteral("w:val")},
                       {QStringLiteral("variable")});
      w.CreateFullNode(QStringLiteral("w:sig"),
                       L({"w:usb0", "w:usb1", "w:usb2", "w:usb3", "w:csb0", "w:csb1"}),
                       L({f.sig[0], f.sig[1], f.sig[2], f.sig[3], f.sig[4], f.sig[5]}));
      w.EndNode(true);
    }
    w.EndNode(true);
  });
  WriteOpenXmlPart(*FFolder, QStringLiteral("word/settings.xml"), [&](TQXMLWriter &w) {
    // The seven prefixes and seven URIs are matched by position. The o and v prefixes are needed
    // by the shape defaults further down.
    w.BeginNode(QStringLiteral("w:settings"),
                L({"xmlns:o", "xmlns:r", "xmlns:m", "xmlns:v", "xmlns:w10", "xmlns:w", "xmlns:sl"}),
                {kO, kR, kM, kV, kW10, kW,
                 QStringLiteral("http://schemas.openxmlformats.org/schemaLibrary/2006/main")});
    w.CreateFullNode(QStringLiteral("w:defaultTabStop"), {QStringLiteral("w:val")},
                     {QStringLiteral("708")});
    w.CreateFullNode(QStringLiteral("w:characterSpacingControl"), {QStringLiteral("w:val")},
                     {QStringLiteral("dontCompress")});
    w.CreateFullNode(QStringLiteral("w:compat"), QString());
    w.BeginNode(QStringLiteral("w:rsids"));
    w.CreateFullNode(QStringLiteral("w:rsidRoot"), {QStringLiteral("w:val")},
                     {QStringLiteral("0072099D")});
    w.CreateFullNode(QStringLiteral("w:rsid"), {QStringLiteral("w:val")},
                     {QStringLiteral("0072099D")});
    w.CreateFullNode(QStringLiteral("w:rsid"), {QStringLiteral("w:val")},
                     {QStringLiteral("00E86975")});
    w.EndNode(true);
    w.CreateFullNode(QStringLiteral("w:themeFontLang"), {QStringLiteral("w:val")},
                     {QStringLiteral("ru-RU")});
    // Maps the document's colour roles to theme colour slots; both lists have twelve entries in
    // matching order.
    w.CreateFullNode(
        QStringLiteral("w:clrSchemeMapping"),
        L({"w:bg1", "w:t1", "w:bg2", "w:t2", "w:accent1", "w:accent2", "w:accent3", "w:accent4",
           "w:accent5", "w:accent6", "w:hyperlink", "w:followedHyperlink"}),
        L({"light1", "dark1", "light2", "dark2", "accent1", "accent2", "accent3", "accent4",
           "accent5", "accent6", "hyperlink", "followedHyperlink"}));
    w.BeginNode(QStringLiteral("w:shapeDefaults"));
    w.CreateFullNode(QStringLiteral("o:shapedefaults"), L({"v:ext", "spidmax"}),
                     L({"edit", "2050"}));
    w.BeginNode(QStringLiteral("o:shapelayout"), {QStringLiteral("v:ext")},
                {QStringLiteral("edit")});
    w.CreateFullNode(QStringLiteral("o:idmap"), L({"v:ext", "data"}), L({"edit", "1"}));
    w.EndNode(true);
    w.EndNode(true);
    w.EndNode(true);
  });
  WriteOpenXmlPart(*FFolder, QStringLiteral("word/webSettings.xml"), [&](TQXMLWriter &w) {
    w.BeginNode(QStringLiteral("w:webSettings"), L({"xmlns:r", "xmlns:w"}), {kR, kW});
    w.CreateFullNode(QStringLiteral("w:optimizeForBrowser"), QString());
    w.CreateFullNode(QStringLiteral("w:allowPNG"), QString());
    w.EndNode(true);
  });

  // Only the root element is opened here. The picture formats are not known until the rows have
  // been written, so FinishCommonData adds the entries and closes the file.
  FContentStream = std::make_unique<TFileStream>(
      FFolder->FilePath(QStringLiteral("[Content_Types].xml")), fmCreate, 0600);
  FContentWriter = std::make_unique<TQXMLWriter>(FContentStream.get());
  FContentWriter->CreateProcessingInstruction(QStringLiteral("1.0"), QStringLiteral("UTF-8"),
                                              QStringLiteral("yes"));
  FContentWriter->BeginNode(
      QStringLiteral("Types"), {QStringLiteral("xmlns")},
      {QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types")});
}

// Opens the main document and leaves w:document, w:body and w:tbl open, so that rows can be
// appended directly. FinishExport closes these three. CreateDirsStructure must have made the word
// directory before.
void TDocxFileMaker::PrepareExport() {
  // The counter numbers picture files, relationship ids and drawing ids, and the set collects the
  // formats for the content types; both start empty with the document.
  FBlobCounter = 0;
  FImageTypes.clear();
  FExportStream = std::make_unique<TFileStream>(
      FFolder->FilePath(QStringLiteral("word/document.xml")), fmCreate, 0600);
  FExportWriter = std::make_unique<TQXMLWriter>(FExportStream.get());
  TQXMLWriter &w = *FExportWriter;
  w.CreateProcessingInstruction(QStringLiteral("1.0"), QStringLiteral("UTF-8"),
                                QStringLiteral("yes"));
  w.BeginNode(QStringLiteral("w:document"),
              L({"xmlns:ve", "xmlns:o", "xmlns:o12", "xmlns:r", "xmlns:m", "xmlns:v", "xmlns:wp",
                 "xmlns:w10", "xmlns:w"}),
              {QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006"), kO,
               QStringLiteral("http://schemas.microsoft.com/office/2004/7/core"), kR, kM, kV, kWp,
               kW10, kW});
  w.BeginNode(QStringLiteral("w:body"));
  w.BeginNode(QStringLiteral("w:tbl"));
  w.BeginNode(QStringLiteral("w:tblPr"));
  w.CreateFullNode(QStringLiteral("w:tblStyle"), {QStringLiteral("w:val")},
                   {QStringLiteral("TableGrid")});
  // A width of 0 with type auto leaves the table width to the reader, which works it out from the
  // columns and their content.
  w.CreateFullNode(QStringLiteral("w:tblW"), L({"w:w", "w:type"}), L({"0", "auto"}));
  w.CreateFullNode(QStringLiteral("w:tblLook"), {QStringLiteral("w:val")},
                   {QStringLiteral("04A0")});
  w.EndNode(false);
}

// Works as a one-way switch: false is ignored, and so is a second true, which keeps the grid from
// being written twice. It needs the writer opened by PrepareExport, and the format wants w:tblGrid
// between w:tblPr and the first w:tr.
void TDocxFileMaker::SetIsColumnsSectionReady(bool value) {
  if (!value || FIsColumnsSectionReady)
    return;
  FIsColumnsSectionReady = true;
  TQXMLWriter &w = *FExportWriter;
  w.BeginNode(QStringLiteral("w:tblGrid"));
  // Widths are in twentieths of a point, so 2392 is 119.6 points, about 4.2 cm. BeginCell writes
  // the same number as the cell width; change both together. With no columns the grid is written
  // empty.
  for (int i = 0; i < FColumnsCount; ++i)
    w.CreateFullNode(QStringLiteral("w:gridCol"), {QStringLiteral("w:w")},
                     {QStringLiteral("2392")});
  w.EndNode(false);
}

// Opens a row that the caller fills with cells and closes with EndRow. Nothing but cells should be
// written in between.
void TDocxFileMaker::BeginRow() {
  FExportWriter->BeginNode(QStringLiteral("w:tr"), L({"w:rsidR", "w:rsidTr"}), {kRsid, kRsid});
}

void TDocxFileMaker::EndRow() {
  FExportWriter->EndNode(false);
}

// Puts the whole line in a single cell without borders, whatever the column count. Header and
// footer lines both come through here with their own style.
void TDocxFileMaker::WriteLineRow(const QString &line, const TDocxCellStyle &style) {
  BeginRow();
  WriteTextCell(line, style, nullptr);
  EndRow();
}

// Writes one cell for each caption, in list order. A null border leaves out the border element of
// the cells.
void TDocxFileMaker::WriteCaptionCells(const QStringList &captions, const TDocxBorder *border,
                                       const TDocxCellStyle &style) {
  BeginRow();
  for (const QString &caption : captions)
    WriteTextCell(caption, style, border);
  EndRow();
}

// Gives the four sides the same style and colour. The size is in eighths of a point, so 4 means
// half a point. The sides are listed in the order the schema prescribes.
void TDocxFileMaker::WriteCellBorders(const TDocxBorder &border) {
  TQXMLWriter &w = *FExportWriter;
  w.BeginNode(QStringLiteral("w:tcBorders"));
  const QStringList names = L({"w:val", "w:sz", "w:space", "w:color"});
  const QStringList values{DocxBorderStyleName(border.Style), QStringLiteral("4"),
                           QStringLiteral("0"), ColorToHexRGB(unsigned(border.Color))};
  for (const char *side : {"w:top", "w:left", "w:bottom", "w:right"})
    w.CreateFullNode(QString::fromLatin1(side), names, values);
  w.EndNode(false);
}

// White counts as no fill, even when the background is switched on, so such cells carry no shading
// element. The pattern value clear means that just the fill colour shows.
void TDocxFileMaker::WriteShading(const TDocxCellStyle &style) {
  if (style.UseBackground && style.BackgroundColor != Graphics::clWhite)
    FExportWriter->CreateFullNode(QStringLiteral("w:shd"), L({"w:val", "w:color", "w:fill"}),
                                  {QStringLiteral("clear"), QStringLiteral("auto"),
                                   ColorToHexRGB(unsigned(style.BackgroundColor))});
}

void TDocxFileMaker::WriteJustification(const TDocxCellStyle &style) {
  // Indexed by the alignment value, so the order must follow TMSCellAlignment. Justified text is
  // called "both" in this format. The null entry belongs to caLeft, which the test below keeps
  // from being looked up.
  static const char *const names[] = {nullptr, "right", "center", "both"};
  if (style.Alignment != caLeft)
    FExportWriter->CreateFullNode(QStringLiteral("w:jc"), {QStringLiteral("w:val")},
                                  {QString::fromLatin1(names[style.Alignment])});
}

// Writes mainly what differs from Calibri, 11 points and black, which keeps runs in the default
// style short. These literals repeat DefaultFont and must change with it. The element has to come
// first in the run, so call this straight after BeginCell.
void TDocxFileMaker::WriteRunProperties(const TDocxCellStyle &style) {
  TQXMLWriter &w = *FExportWriter;
  const TOfficeFont &f = style.Font;
  w.BeginNode(QStringLiteral("w:rPr"));
  if (f.Color != Graphics::clBlack)
    w.CreateFullNode(QStringLiteral("w:color"), {QStringLiteral("w:val")},
                     {ColorToHexRGB(unsigned(f.Color))});
  if (f.Name != QLatin1String("Calibri")) {
    // A font name is free text and may hold characters such as an ampersand, so it is escaped
    // before it becomes an attribute value.
    const QString name = EscapeXmlText(f.Name, true);
    w.CreateFullNode(QStringLiteral("w:rFonts"), L({"w:ascii", "w:hAnsi", "w:cs"}),
                     {name, name, name});
  }
  if (f.Size != 11) {
    // The format counts font sizes in half points, so a 14 point font is written as 28. The second
    // element, w:szCs, gives complex scripts such as Arabic the same size.
    const QString size = QString::number(f.Size * 2);
    w.CreateFullNode(QStringLiteral("w:sz"), {QStringLiteral("w:val")}, {size});
    w.CreateFullNode(QStringLiteral("w:szCs"), {QStringLiteral("w:val")}, {size});
  }
  if (f.Bold())
    w.CreateFullNode(QStringLiteral("w:b"), QString());
  if (f.Italic())
    w.CreateFullNode(QStringLiteral("w:i"), QString());
  if (f.Underline())
    w.CreateFullNode(QStringLiteral("w:u"), {QStringLiteral("w:val")}, {QStringLiteral("single")});
  if (f.StrikeOut())
    w.CreateFullNode(QStringLiteral("w:strike"), QString());
  // Both conditions are needed: the flag may be on while no colour is chosen, and the colour may
  // be kept while the flag is off.
  if (style.UseHighlight && style.HighlightColor != hcNone)
    w.CreateFullNode(QStringLiteral("w:highlight"), {QStringLiteral("w:val")},
                     {HighlightColorName(style.HighlightColor)});
  w.CreateFullNode(QStringLiteral("w:lang"), {QStringLiteral("w:val")}, {QStringLiteral("en-US")});
  w.EndNode(false);
}

// Opens w:tc, w:p and w:r and leaves them open. The caller adds the run content and then ends
// exactly three nodes, otherwise the following cells end up nested inside this one.
void TDocxFileMaker::BeginCell(const TDocxCellStyle &style, const TDocxBorder *border) {
  TQXMLWriter &w = *FExportWriter;
  w.BeginNode(QStringLiteral("w:tc"));
  w.BeginNode(QStringLiteral("w:tcPr"));
  // The order inside w:tcPr is fixed by the schema: width, then borders, then shading.
  w.CreateFullNode(QStringLiteral("w:tcW"), L({"w:w", "w:type"}), L({"2392", "dxa"}));
  if (border)
    WriteCellBorders(*border);
  WriteShading(style);
  w.EndNode(false);
  w.BeginNode(QStringLiteral("w:p"));
  w.BeginNode(QStringLiteral("w:pPr"));
  WriteJustification(style);
  // These run properties sit in the paragraph properties, so they apply to the paragraph mark and
  // not to the text. The schema wants them after the justification.
  w.BeginNode(QStringLiteral("w:rPr"));
  w.CreateFullNode(QStringLiteral("w:lang"), {QStringLiteral("w:val")}, {QStringLiteral("en-US")});
  w.EndNode(false);
  w.EndNode(false);
  w.BeginNode(QStringLiteral("w:r"), {QStringLiteral("w:rsidR")}, {kRsid});
}

// Splits the text twice, first into lines and then at tabs. The text "a\tb\r\nc" becomes w:t a,
// w:tab, w:t b, w:br, w:t c. A separator is written before each piece except the first, so leading
// and trailing breaks survive too.
void TDocxFileMaker::WriteTextCell(const QString &text, const TDocxCellStyle &style,
                                   const TDocxBorder *border) {
  TQXMLWriter &w = *FExportWriter;
  BeginCell(style, border);
  WriteRunProperties(style);
  // Blanks are kept as they are; tabs and line breaks are elements of
  // their own, which readers turn back into the characters.
  static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
  // The pattern tries the pair \r\n before the single characters, so a Windows line end gives one
  // break and not two. Splitting an empty text gives one empty line, so the loop still runs once.
  const QStringList lines = text.split(lineBreak);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0)
      w.CreateFullNode(QStringLiteral("w:br"), QString());
    const QStringList pieces = lines[i].split(u'\t');
    for (qsizetype k = 0; k < pieces.size(); ++k) {
      if (k > 0)
        w.CreateFullNode(QStringLiteral("w:tab"), QString());
      // Empty pieces next to a tab or break need no text element. The second condition covers a
      // wholly empty text, where the run still gets one empty w:t. Without xml:space="preserve" a
      // reader may drop leading and trailing blanks.
      if (!pieces[k].isEmpty() || (i == 0 && k == 0 && lines.size() == 1 && pieces.size() == 1))
        w.CreateFullNode(QStringLiteral("w:t"), {QStringLiteral("xml:space")},
                         {QStringLiteral("preserve")}, EscapeXmlText(pieces[k], true));
    }
  }
  w.EndNode(false); // w:r
  w.EndNode(false); // w:p
  w.EndNode(false); // w:tc
}

// Writes the bytes as base64 text in the cell. Its alphabet needs no XML escaping, and xml:space
// is left out because decoders of wrapped base64 skip white space.
void TDocxFileMaker::WriteBinaryCell(const QByteArray &bytes, const TDocxCellStyle &style,
                                     const TDocxBorder *border) {
  TQXMLWriter &w = *FExportWriter;
  BeginCell(style, border);
  WriteRunProperties(style);
  QString base64 = QString::fromLatin1(bytes.toBase64());
  // Breaks the text into lines of 76 characters. Each inserted pair lengthens the string by 2, so
  // the next position is 76 + 2 further on. For 200 characters the breaks go in at 76 and 154; for
  // exactly 76 there is none, so no break trails the text.
  for (qsizetype at = 76; at < base64.size(); at += 78)
    base64.insert(at, QStringLiteral("\r\n"));
  w.CreateFullNode(QStringLiteral("w:t"), base64);
  w.EndNode(false);
  w.EndNode(false);
  w.EndNode(false);
}

// Stores the picture as its own part and registers it under relId, which WritePictureCell then
// refers to. It needs the relationship writer still open, so it must run before FinishCommonData.
void TDocxFileMaker::SavePicture(const QString &name, const QString &relId,
                                 const TDocxPictureCell &picture) {
  // Remembered so that FinishCommonData can declare a content type for this extension; without
  // one, the package would hold a part of unknown type.
  FImageTypes.insert(picture.Kind);
  const QString file = name + u'.' + PictureKindToExt(picture.Kind);
  // The target is relative to the word directory, where the owning document.xml lies, so it starts
  // with media/ although the file is written under word/media/.
  FRelsWriter->CreateFullNode(
      QStringLiteral("Relationship"), L({"Id", "Type", "Target"}),
      {relId, kOpenXmlRelationshipType + QStringLiteral("image"), QStringLiteral("media/") + file});
  TFileStream out(FFolder->FilePath(QStringLiteral("word/media/") + file), fmCreate, 0600);
  out.WriteBuffer(picture.Bytes);
}

// Writes an inline drawing that shows the picture stored under relId. The width cx and height cy
// are in EMU, the drawing unit of the format. The number serves as the drawing id, which should be
// unique in the document.
void TDocxFileMaker::WritePictureCell(const QString &name, const QString &relId,
                                      const TDocxBorder *border, const TDocxCellStyle &style,
                                      qint64 cx, qint64 cy, int number) {
  TQXMLWriter &w = *FExportWriter;
  const QString id = QString::number(number);
  const QStringList extent{QString::number(cx), QString::number(cy)};
  BeginCell(style, border);
  w.BeginNode(QStringLiteral("w:rPr"));
  w.CreateFullNode(QStringLiteral("w:noProof"), QString());
  w.EndNode(false);
  // The a and pic prefixes are not declared on the document root, so the drawing declares them on
  // the elements where they are first used.
  w.BeginNode(QStringLiteral("w:drawing"), {QStringLiteral("xmlns:w")}, {kW});
  w.BeginNode(QStringLiteral("wp:inline"), {QStringLiteral("xmlns:wp")}, {kWp});
  w.CreateFullNode(QStringLiteral("wp:extent"), L({"cx", "cy"}), extent);
  w.CreateFullNode(QStringLiteral("wp:docPr"), L({"id", "name"}), {id, name});
  w.BeginNode(QStringLiteral("a:graphic"), {QStringLiteral("xmlns:a")}, {kA});
  w.BeginNode(QStringLiteral("a:graphicData"), {QStringLiteral("uri")}, {kPic});
  w.BeginNode(QStringLiteral("pic:pic"), {QStringLiteral("xmlns:pic")}, {kPic});
  w.BeginNode(QStringLiteral("pic:nvPicPr"));
  w.CreateFullNode(QStringLiteral("pic:cNvPr"), L({"id", "name"}), {id, name});
  w.BeginNode(QStringLiteral("pic:cNvPicPr"));
  w.CreateFullNode(QStringLiteral("a:picLocks"), {QStringLiteral("noChangeAspect")},
                   {QStringLiteral("1")});
  w.EndNode(false);
  w.EndNode(false);
  w.BeginNode(QStringLiteral("pic:blipFill"));
  // r:embed is the link to the image part: its value must equal the Id that SavePicture wrote to
  // the relationships.
  w.CreateFullNode(QStringLiteral("a:blip"), L({"r:embed", "xmlns:r"}), {relId, kR});
  w.BeginNode(QStringLiteral("a:stretch"));
  w.CreateFullNode(QStringLiteral("a:fillRect"), QString());
  w.EndNode(false);
  w.EndNode(false);
  w.BeginNode(QStringLiteral("pic:spPr"));
  w.BeginNode(QStringLiteral("a:xfrm"));
  w.CreateFullNode(QStringLiteral("a:off"), L({"x", "y"}), L({"0", "0"}));
  // Repeats the size given in wp:extent. The first reserves room in the line, this one sizes the
  // picture itself, so both use the same list.
  w.CreateFullNode(QStringLiteral("a:ext"), L({"cx", "cy"}), extent);
  w.EndNode(false);
  w.CreateFullNode(QStringLiteral("a:prstGeom"), {QStringLiteral("prst")},
                   {QStringLiteral("rect")});
  w.EndNode(false);
  for (int i = 0; i < 5; ++i) // pic:pic, a:graphicData, a:graphic, wp:inline, w:drawing
    w.EndNode(false);
  w.EndNode(false); // w:r
  w.EndNode(false); // w:p
  w.EndNode(false); // w:tc
}

// Chooses the form of a cell by the type held in data. Anything but a TDocxPictureCell, an empty
// variant included, is written from text; for a picture cell the text argument is not used.
void TDocxFileMaker::WriteValueCell(const QString &text, const QVariant &data,
                                    const TDocxCellStyle &style, const TDocxBorder *border) {
  if (data.metaType() != QMetaType::fromType<TDocxPictureCell>()) {
    WriteTextCell(text, style, border);
    return;
  }
  const TDocxPictureCell picture = data.value<TDocxPictureCell>();
  // Cells filled by FillColumnValue have a known kind here, so for them this branch means a binary
  // field that is not a blob: its bytes are shown as base64 even when they form a picture.
  if (picture.Kind == iptUnknown || !picture.BlobField) {
    WriteBinaryCell(picture.Bytes, style, border);
    return;
  }
  // Raised before use, so the first picture is image1 with rId6 and the second image2 with rId7.
  // The offset of 5 keeps clear of the fixed ids from PrepareCommonData.
  ++FBlobCounter;
  const QString relId = QStringLiteral("rId%1").arg(FBlobCounter + 5);
  const QString name = QStringLiteral("image%1").arg(FBlobCounter);
  SavePicture(name, relId, picture);
  // The conversion to qint64 comes before the multiplication, because a large pixel size times the
  // EMU factor could overflow a 32-bit int.
  WritePictureCell(name, relId, border, style, qint64(picture.Width) * kEmuPerPixel,
                   qint64(picture.Height) * kEmuPerPixel, FBlobCounter);
}

// Closes the table and the document. Afterwards FExportWriter is null, so no row or cell may be
// written until PrepareExport has run again.
void TDocxFileMaker::FinishExport(TOutfeedPageOrientation orientation) {
  TQXMLWriter &w = *FExportWriter;
  w.EndNode(false); // w:tbl
  // Word expects a paragraph after a table that ends the body. The section properties must then be
  // the last child of w:body.
  w.CreateFullNode(QStringLiteral("w:p"), QString());
  w.BeginNode(QStringLiteral("w:sectPr"), L({"w:rsidR", "w:rsidSect"}),
              L({"00584319", "00584319"}));
  const bool landscape = orientation == poLandscape;
  // Sizes are in twentieths of a point: 11906 by 16838 is A4. Landscape needs the swapped width
  // and height as well as the orientation attribute.
  if (landscape)
    w.CreateFullNode(QStringLiteral("w:pgSz"), L({"w:w", "w:h", "w:orient"}),
                     L({"16838", "11906", "landscape"}));
  else
    w.CreateFullNode(QStringLiteral("w:pgSz"), L({"w:w", "w:h"}), L({"11906", "16838"}));
  // The landscape margins are the portrait ones turned by a quarter: the left margin of 1701, 3
  // cm, becomes the top one, and the right margin of 850 becomes the bottom one.
  w.CreateFullNode(
      QStringLiteral("w:pgMar"),
      L({"w:top", "w:right", "w:bottom", "w:left", "w:header", "w:footer", "w:gutter"}),
      landscape ? L({"1701", "1134", "850", "1134", "708", "708", "0"})
                : L({"1134", "850", "1134", "1701", "708", "708", "0"}));
  w.CreateFullNode(QStringLiteral("w:cols"), {QStringLiteral("w:space")}, {QStringLiteral("708")});
  w.CreateFullNode(QStringLiteral("w:docGrid"), {QStringLiteral("w:linePitch")},
                   {QStringLiteral("360")});
  w.EndNode(false); // w:sectPr
  w.EndNode(false); // w:body
  w.EndNode(false); // w:document
  // Flushed while the stream is still open; the writer is then released before the stream it
  // points to. The reference w must not be used after the reset.
  w.Flush();
  FExportWriter.reset();
  FExportStream.reset();
}

// Completes the two parts left open by PrepareCommonData. It must follow the last picture, since
// relationships can no longer be added and the set of formats is read here.
void TDocxFileMaker::FinishCommonData() {
  FRelsWriter->EndNode(true);
  FRelsWriter->Flush();
  FRelsWriter.reset();
  FRelsStream.reset();
  TQXMLWriter &w = *FContentWriter;
  const QStringList def = L({"Extension", "ContentType"});
  const QStringList over = L({"PartName", "ContentType"});
  // The format allows one Default entry per extension, so entries come from the set of kinds and
  // not from the pictures themselves: ten pictures of one kind give one entry. The extension
  // doubles as the media subtype, so png gives image/png.
  for (TImagePictureType kind : FImageTypes)
    w.CreateFullNode(QStringLiteral("Default"), def,
                     {PictureKindToExt(kind), QStringLiteral("image/") + PictureKindToExt(kind)});
  w.CreateFullNode(QStringLiteral("Default"), def,
                   L({"rels", "application/vnd.openxmlformats-package.relationships+xml"}));
  w.CreateFullNode(QStringLiteral("Default"), def, L({"xml", "application/xml"}));
  const QString word =
      QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
  // An Override names a single part and takes precedence over the Default for its extension.
  // Without it, the document would count as plain application/xml.
  w.CreateFullNode(
      QStringLiteral("Override"), over,
      {QStringLiteral("/word/document.xml"), word + QStringLiteral("document.main+xml")});
  w.CreateFullNode(QStringLiteral("Override"), over,
                   L({"/docProps/app.xml",
                      "application/vnd.openxmlformats-officedocument.extended-properties+xml"}));
  w.CreateFullNode(QStringLiteral("Override"), over,
                   {QStringLiteral("/word/settings.xml"), word + QStringLiteral("settings+xml")});
  w.CreateFullNode(QStringLiteral("Override"), over,
                   {QStringLiteral("/word/fontTable.xml"), word + QStringLiteral("fontTable+xml")});
  w.CreateFullNode(
      QStringLiteral("Override"), over,
      {QStringLiteral("/word/webSettings.xml"), word + QStringLiteral("webSettings+xml")});
  w.CreateFullNode(
      QStringLiteral("Override"), over,
      L({"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"}));
  w.EndNode(true);
  w.Flush();
  FContentWriter.reset();
  FContentStream.reset();
}

// Packs the folder into the export file. The parts must be flushed and closed before this, or the
// archive could receive incomplete files.
void TDocxFileMaker::CompressFile() {
  TOutfeed4ZipFile::Compress(FExportFileName, FFolder->Path());
}

// ---------------------------------------------------------------------------
// The exporter

TOutfeed4Docx::TOutfeed4Docx(QObject *AOwner) : TOutfeed4PackageText(AOwner) {}

TOutfeed4Docx::~TOutfeed4Docx() = default;

// Creates a fresh maker, which also destroys one left over from an export that did not finish. The
// column count is taken from the export row at this moment and is used for the grid.
void TOutfeed4Docx::BeginExport() {
  TOutfeed4PackageText::BeginExport();
  FCounter = 0;
  FRowCounter = 0;
  FDocxFile = std::make_unique<TDocxFileMaker>(FileName(), ExportRow()->Count());
  FDocxFile->CreateDirsStructure();
  FDocxFile->PrepareCommonData();
  FDocxFile->PrepareExport();
  // The grid goes before the first row; a table without rows needs it too.
  FDocxFile->SetIsColumnsSectionReady(true);
  for (const QString &line : Header()) {
    ++FCounter;
    FDocxFile->WriteLineRow(line, FDocxOptions.HeaderStyle);
  }
}

// Without a maker, outside BeginExport and EndExport, this does nothing. The caption row raises
// neither counter, so it does not shift the strip styles of the data rows.
void TOutfeed4Docx::WriteCaptionRow() {
  if (!FDocxFile)
    return;
  QStringList captions;
  for (int i = 0; i < Columns()->Count(); ++i)
    captions << GetColCaption(i);
  FDocxFile->WriteCaptionCells(captions, CellBorder(), FDocxOptions.CaptionRowStyle);
}

// Writes one cell for each column of the export row, passing both the formatted text and the raw
// data so that WriteValueCell can choose between text and picture.
void TOutfeed4Docx::WriteDataRow() {
  if (!FDocxFile)
    return;
  ++FCounter;
  const TOutfeed4DocxOptions &o = FDocxOptions;
  const int strips = int(o.StripStylesList.size());
  // An empty list switches strips off, which also keeps the modulo below from dividing by zero.
  const bool useStrips = strips > 0 && o.StripStyleType != ssNone;
  FDocxFile->BeginRow();
  for (int i = 0; i < ExportRow()->Count(); ++i) {
    TOutfeedCol *col = ExportRow()->Items(i);
    // With ssRow the style follows the data row number, otherwise the column index. Given two
    // strip styles, rows 0, 2 and 4 take the first and rows 1 and 3 the second. Header lines are
    // not counted in FRowCounter, so the first data row starts with the first style.
    const TDocxCellStyle &style = !useStrips ? o.DataStyle
                                  : o.StripStyleType == ssRow
                                      ? o.StripStylesList[size_t(FRowCounter % strips)].Options
                                      : o.StripStylesList[size_t(i % strips)].Options;
    FDocxFile->WriteValueCell(GetExportedValue(col), col->Data(), style, CellBorder());
  }
  FDocxFile->EndRow();
  ++FRowCounter;
}

// Lets the base class fill in the ordinary value first and replaces it only for non-null binary
// fields of a data set. Each early return therefore leaves the base value in place.
void TOutfeed4Docx::FillColumnValue(int index) {
  TOutfeed4PackageText::FillColumnValue(index);
  const TOutfeedSourceRef src = SourceRef();
  if (src.Kind != esDataSet || !src.DataSet)
    return;
  // The field is looked up by the column's own Number, not by index, since the exported columns
  // need not match the fields of the data set in order.
  const IOutfeedField *field = src.DataSet->Field(Columns()->Items(index)->Number());
  if (!field || field->IsNull() || !IsBinaryFieldType(field->DataType()))
    return;
  std::unique_ptr<TStream> stream = CreateFieldBlobStream(field);
  if (!stream)
    return;
  TDocxPictureCell picture;
  picture.Bytes = stream->ReadAll();
  // The kind comes from the bytes themselves, because the field type says only that the content is
  // binary. BlobField records the field type for the later choice in WriteValueCell.
  picture.Kind = DetectPictureKind(picture.Bytes);
  picture.BlobField = IsBlobFieldType(field->DataType());
  // The size is read only when the kind is known, and it fills Width and Height, which the drawing
  // needs. If either step fails, the bytes become base64 text with an empty variant, so
  // WriteValueCell treats them as ordinary text without line wrapping.
  if (picture.Kind != iptUnknown &&
      OfficeValues::PicturePixelSize(picture.Bytes, picture.Kind, picture.Width, picture.Height))
    ExportRow()->SetValueAt(index, QString(), QVariant::fromValue(picture));
  else
    ExportRow()->SetValueAt(index, QString::fromLatin1(picture.Bytes.toBase64()), QVariant());
}

// Writes the footer, completes the parts and packs them, in that order. If BeginExport did not
// create a maker, only the base class is called.
void TOutfeed4Docx::EndExport() {
  if (FDocxFile) {
    // Destroys the maker when the block is left, also when one of the calls below throws. On the
    // normal path it is gone before the base class ends the export.
    struct Drop {
      std::unique_ptr<TDocxFileMaker> &maker;
      ~Drop() { maker.reset(); }
    } drop{FDocxFile};
    for (const QString &line : Footer()) {
      ++FCounter;
      FDocxFile->WriteLineRow(line, FDocxOptions.FooterStyle);
    }
    FDocxFile->FinishExport(FDocxOptions.PageOrientation);
    FDocxFile->FinishCommonData();
    FDocxFile->CompressFile();
  }
  TOutfeed4PackageText::EndExport();
}
