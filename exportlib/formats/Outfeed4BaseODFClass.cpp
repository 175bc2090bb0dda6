/*
 * Builds OpenDocument text and spreadsheet packages from XML fragments written into a temporary
 * folder, and supplies the style records, style previews and value formatting that go with them. A
 * run goes through Renew, the choice of FTypeConvert, MakeAll, the body parts written through
 * OpenStream and OpenWriter, and FinishPackage, which writes the document frame, joins the
 * fragments and compresses the folder. One stream and one writer serve the whole run, so opening a
 * part ends the one before it. WriteSpecificNode picks elements by number. The routines at the end
 * keep no state and return text already escaped for XML.
 */
#include "exportlib/formats/Outfeed4BaseODFClass.h"

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4FormatSettings.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/package/OfficeValues.h"
#include "exportlib/package/Outfeed4ZipFile.h"
#include "exportlib/package/QXMLWriter.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <cmath>

using QXMLWriter::TQXMLWriter;

namespace {

const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kMetaNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");

// Runs parallel to DocumentNamespaceValues: the name at an index takes the value at the same
// index, so an entry added, removed or moved here needs the same change there. The last pair,
// office:version, is a plain attribute that travels with the namespace declarations because the
// root element takes both lists as its attributes.
const QStringList &DocumentNamespaceNames() {
  static const QStringList names{"xmlns:office", "xmlns:style",  "xmlns:text",  "xmlns:table",
                                 "xmlns:draw",   "xmlns:fo",     "xmlns:xlink", "xmlns:dc",
                                 "xmlns:meta",   "xmlns:number", "xmlns:svg",   "xmlns:chart",
                                 "xmlns:dr3d",   "xmlns:math",   "xmlns:form",  "xmlns:script",
                                 "xmlns:ooo",    "xmlns:ooow",   "xmlns:oooc",  "xmlns:dom",
                                 "xmlns:xforms", "xmlns:xsd",    "xmlns:xsi",   "office:version"};
  return names;
}

const QStringList &DocumentNamespaceValues() {
  static const QStringList values{kOfficeNs,
                                  "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
                                  "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
                                  "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
                                  "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
                                  "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
                                  "http://www.w3.org/1999/xlink",
                                  "http://purl.org/dc/elements/1.1/",
                                  kMetaNs,
                                  "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0",
                                  "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
                                  "urn:oasis:names:tc:opendocument:xmlns:chart:1.0",
                                  "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0",
                                  "http://www.w3.org/1998/Math/MathML",
                                  "urn:oasis:names:tc:opendocument:xmlns:form:1.0",
                                  "urn:oasis:names:tc:opendocument:xmlns:script:1.0",
                                  "http://openoffice.org/2004/office",
                                  "http://openoffice.org/2004/writer",
                                  "http://openoffice.org/2004/calc",
                                  "http://www.w3.org/2001/xml-events",
                                  "http://www.w3.org/2002/xforms",
                                  "http://www.w3.org/2001/XMLSchema",
                                  "http://www.w3.org/2001/XMLSchema-instance",
                                  "1.0"};
  return values;
}

// The element names of the start codes 10 to 17, whose end codes are 1010 to 1017.
const char *StartName(int code) {
  // Codes 21, 27 and 30 follow the same rule, closed by 1021, 1027 and 1030. A null result tells
  // WriteSpecificNode that the code opens nothing, so a new start code also needs its number plus
  // 1000 inside the range of end codes tested there.
  switch (code) {
  case 10:
    return "office:font-face-decls";
  case 11:
    return "office:automatic-styles";
  case 12:
    return "office:body";
  case 13:
    return "office:spreadsheet";
  case 14:
    return "office:text";
  case 15:
    return "table:table";
  case 16:
    return "table:table-row";
  case 17:
    return "table:table-cell";
  case 21:
    return "style:style";
  case 27:
    return "office:styles";
  case 30:
    return "table:table-header-rows";
  default:
    return nullptr;
  }
}

// Names of the elements written whole, in one call, with no end code to follow. Code 211 gives the
// same element as start code 11, for the case where the automatic styles have no children.
const char *ElementName(int code) {
  switch (code) {
  case 9:
    return "office:scripts";
  case 18:
    return "text:p";
  case 19:
    return "table:table-column";
  case 20:
    return "style:font-face";
  case 22:
    return "style:table-properties";
  case 23:
    return "style:table-column-properties";
  case 24:
    return "style:table-row-properties";
  case 25:
    return "style:table-cell-properties";
  case 26:
    return "style:text-properties";
  case 29:
    return "style:paragraph-properties";
  case 211:
    return "office:automatic-styles";
  default:
    return nullptr;
  }
}

QString Ln(const char *s) {
  return QString::fromLatin1(s);
}

} // namespace

// ---------------------------------------------------------------------------
// Styles

const TOfficeFont &TODSParagraphStyle::DefaultFont() {
  static const TOfficeFont font{QStringLiteral("Arial"), 10, {}, Graphics::clBlack, 1};
  return font;
}

void TODSParagraphStyle::SetDefault() {
  Font = DefaultFont();
  BackgroundColor = Graphics::clWhite;
  AllowBackground = true;
  Alignment = taODFLeft;
}

// Compares the font member by member. The name, size, style and color tested here are also the
// parts of the font that the ini file keeps; the last value of the DefaultFont initializer takes
// no part in either.
bool TODSParagraphStyle::IsDefault() const {
  const TOfficeFont &d = DefaultFont();
  return Font.Name == d.Name && Font.Size == d.Size && Font.Style == d.Style &&
         Font.Color == d.Color && BackgroundColor == Graphics::clWhite && AllowBackground &&
         Alignment == taODFLeft;
}

void TODSParagraphStyle::SaveToIniFile(TQIniFile &ini, const QString &section) const {
  ini.WriteString(section, QStringLiteral("FontName"), Font.Name);
  ini.WriteInteger(section, QStringLiteral("FontSize"), Font.Size);
  ini.WriteInteger(section, QStringLiteral("FontColor"), Font.Color);
  ini.WriteBool(section, QStringLiteral("FontBold"), Font.Bold());
  ini.WriteBool(section, QStringLiteral("FontItalic"), Font.Italic());
  ini.WriteBool(section, QStringLiteral("FontStrikeOut"), Font.StrikeOut());
  ini.WriteBool(section, QStringLiteral("FontUnderline"), Font.Underline());
  ini.WriteBool(section, QStringLiteral("AllowBackground"), AllowBackground);
  ini.WriteInteger(section, QStringLiteral("BackgroundColor"), BackgroundColor);
  ini.WriteInteger(section, QStringLiteral("HorAlignment"), int(Alignment));
}

// A key absent from the section falls back to the default style and not to the value the object
// held before, so loading from an empty section resets the members read here. The keys must stay
// the same as in SaveToIniFile.
void TODSParagraphStyle::LoadFromIniFile(TQIniFile &ini, const QString &section) {
  const TOfficeFont &d = DefaultFont();
  Font.Name = ini.ReadString(section, QStringLiteral("FontName"), d.Name);
  Font.Size = ini.ReadInteger(section, QStringLiteral("FontSize"), d.Size);
  Font.Color = ini.ReadInteger(section, QStringLiteral("FontColor"), d.Color);
  const struct {
    const char *key;
    Graphics::TFontStyle flag;
  } flags[] = {{"FontBold", Graphics::fsBold},
               {"FontItalic", Graphics::fsItalic},
               {"FontStrikeOut", Graphics::fsStrikeOut},
               {"FontUnderline", Graphics::fsUnderline}};
  // Each flag is set or cleared on its own, so a style that was bold before the load loses the
  // flag when FontBold is false or absent.
  for (const auto &f : flags)
    Font.Style.setFlag(f.flag, ini.ReadBool(section, Ln(f.key), false));
  AllowBackground = ini.ReadBool(section, QStringLiteral("AllowBackground"), true);
  BackgroundColor = ini.ReadInteger(section, QStringLiteral("BackgroundColor"), Graphics::clWhite);
  // The stored number is checked before the cast, since an ini file can hold any integer. One
  // outside the range from left to justify becomes left alignment instead of an enumerator that
  // does not exist.
  const int alignment = ini.ReadInteger(section, QStringLiteral("HorAlignment"), 0);
  Alignment = alignment >= taODFLeft && alignment <= taODFJustify ? TODFTextAlignment(alignment)
                                                                  : taODFLeft;
}

void TODTParagraphStyle::SetDefault() {
  TODSParagraphStyle::SetDefault();
  HighlightColor = Graphics::clWhite;
  AllowHighlight = false;
}

// Each derived style asks its base first and adds its own members, and SetDefault, saving and
// loading are layered the same way. A member added to a style has to appear in all four methods,
// or it is lost on saving or ignored by the test for defaults.
bool TODTParagraphStyle::IsDefault() const {
  return TODSParagraphStyle::IsDefault() && HighlightColor == Graphics::clWhite && !AllowHighlight;
}

void TODTParagraphStyle::SaveToIniFile(TQIniFile &ini, const QString &section) const {
  TODSParagraphStyle::SaveToIniFile(ini, section);
  ini.WriteBool(section, QStringLiteral("AllowHighlight"), AllowHighlight);
  ini.WriteInteger(section, QStringLiteral("HighlightColor"), HighlightColor);
}

void TODTParagraphStyle::LoadFromIniFile(TQIniFile &ini, const QString &section) {
  TODSParagraphStyle::LoadFromIniFile(ini, section);
  AllowHighlight = ini.ReadBool(section, QStringLiteral("AllowHighlight"), false);
  HighlightColor = ini.ReadInteger(section, QStringLiteral("HighlightColor"), Graphics::clWhite);
}

// Shared by the spreadsheet and the text cell styles, which store the alignment under the same
// key. A number outside the range from top to bottom falls back to bottom, the value that
// SetDefault gives.
static TODFTextVerticalAligment ReadVertical(TQIniFile &ini, const QString &section) {
  const int v = ini.ReadInteger(section, QStringLiteral("VertAlignment"), 2);
  return v >= taODFTop && v <= taODFBottom ? TODFTextVerticalAligment(v) : taODFBottom;
}

void TODSCellParagraphStyle::SetDefault() {
  TODSParagraphStyle::SetDefault();
  VerticalAligment = taODFBottom;
  Border.SetDefault();
}

// The border counts as default when it equals a newly constructed one. Border.SetDefault therefore
// has to leave exactly that state, or a style would not be default right after its own SetDefault.
bool TODSCellParagraphStyle::IsDefault() const {
  return TODSParagraphStyle::IsDefault() && VerticalAligment == taODFBottom &&
         Border == TODFBorder();
}

void TODSCellParagraphStyle::SaveToIniFile(TQIniFile &ini, const QString &section) const {
  TODSParagraphStyle::SaveToIniFile(ini, section);
  ini.WriteInteger(section, QStringLiteral("VertAlignment"), int(VerticalAligment));
  ini.WriteInteger(section, QStringLiteral("BorderStyle"), int(Border.BorderStyle));
  ini.WriteInteger(section, QStringLiteral("BorderWidth"), Border.BorderWidth());
  ini.WriteInteger(section, QStringLiteral("BorderColor"), Border.BorderColor);
}

void TODSCellParagraphStyle::LoadFromIniFile(TQIniFile &ini, const QString &section) {
  TODSParagraphStyle::LoadFromIniFile(ini, section);
  VerticalAligment = ReadVertical(ini, section);
  // Only the number of the solid style selects a border; any other stored number reads as none, so
  // no unchecked integer is cast to the enumeration.
  Border.BorderStyle = ini.ReadInteger(section, QStringLiteral("BorderStyle"), 0) == bsODFSolid
                           ? bsODFSolid
                           : bsODFNone;
  Border.SetBorderWidth(ini.ReadInteger(section, QStringLiteral("BorderWidth"), 1));
  Border.BorderColor = ini.ReadInteger(section, QStringLiteral("BorderColor"), 0);
}

void TODSStripCellParagraphStyle::SetDefault() {
  TODSCellParagraphStyle::SetDefault();
  UseDataStyleBorder = true;
}

bool TODSStripCellParagraphStyle::IsDefault() const {
  return TODSCellParagraphStyle::IsDefault() && UseDataStyleBorder;
}

void TODSStripCellParagraphStyle::SaveToIniFile(TQIniFile &ini, const QString &section) const {
  TODSCellParagraphStyle::SaveToIniFile(ini, section);
  ini.WriteBool(section, QStringLiteral("UseDataStyleBorder"), UseDataStyleBorder);
}

void TODSStripCellParagraphStyle::LoadFromIniFile(TQIniFile &ini, const QString &section) {
  TODSCellParagraphStyle::LoadFromIniFile(ini, section);
  UseDataStyleBorder = ini.ReadBool(section, QStringLiteral("UseDataStyleBorder"), true);
}

void TODTCellParagraphStyle::SetDefault() {
  TODTParagraphStyle::SetDefault();
  VerticalAligment = taODFBottom;
}

bool TODTCellParagraphStyle::IsDefault() const {
  return TODTParagraphStyle::IsDefault() && VerticalAligment == taODFBottom;
}

void TODTCellParagraphStyle::SaveToIniFile(TQIniFile &ini, const QString &section) const {
  TODTParagraphStyle::SaveToIniFile(ini, section);
  ini.WriteInteger(section, QStringLiteral("VertAlignment"), int(VerticalAligment));
}

void TODTCellParagraphStyle::LoadFromIniFile(TQIniFile &ini, const QString &section) {
  TODTParagraphStyle::LoadFromIniFile(ini, section);
  VerticalAligment = ReadVertical(ini, section);
}

namespace {

// Common part of the two previews below. The vertical alignment comes as a separate argument
// because the paragraph base class has none; the spreadsheet and text cell styles each declare
// their own.
TStyleSample ODFSample(const TODSParagraphStyle &style, TODFTextVerticalAligment vertical,
                       QSize box, QSize text) {
  TStyleSample sample;
  sample.Fill = style.AllowBackground ? style.BackgroundColor : Graphics::clWhite;
  sample.Font = style.Font;
  // Text keeps a margin of 5 from the edge it is aligned to. In a box 100 wide, a text 30 wide
  // starts at 65 when right aligned, at 35 when centered and at 5 otherwise, justified text
  // included. A text wider than the box can get a negative start: 30 in a box of 20 gives -5 when
  // centered.
  const int x = style.Alignment == taODFRight    ? box.width() - text.width() - 5
                : style.Alignment == taODFCenter ? (box.width() - text.width()) / 2
                                                 : 5;
  // The same margin applies vertically: in a box 40 high, a text 12 high starts at 5 for top, 14
  // for middle and 23 for bottom.
  const int y = vertical == taODFTop      ? 5
                : vertical == taODFMiddle ? (box.height() - text.height()) / 2
                                          : box.height() - text.height() - 5;
  sample.TextAt = QPoint(x, y);
  return sample;
}

} // namespace

TStyleSample ODSStyleSample(const TODSCellParagraphStyle &style, QSize box, QSize text) {
  return ODFSample(style, style.VerticalAligment, box, text);
}

TStyleSample ODTStyleSample(const TODTCellParagraphStyle &style, QSize box, QSize text) {
  TStyleSample sample = ODFSample(style, style.VerticalAligment, box, text);
  // A highlight of the same color as the background would not show, so none is reported. The
  // rectangle starts where the text starts, and its size is that of the text, limited to the size
  // of the box.
  if (style.AllowHighlight && style.HighlightColor != style.BackgroundColor) {
    sample.Highlight = true;
    sample.HighlightColor = style.HighlightColor;
    sample.HighlightRect = QRect(
        sample.TextAt, QSize(qMin(box.width(), text.width()), qMin(box.height(), text.height())));
  }
  return sample;
}

// ---------------------------------------------------------------------------
// Package builder

TBaseODFFile::TBaseODFFile() = default;

// The writer goes first because it holds a plain pointer to the stream and its last flush still
// writes there. Closing the stream first would leave that pointer dangling.
TBaseODFFile::~TBaseODFFile() {
  CloseWriter();
  CloseStream();
}

void TBaseODFFile::DeleteTempFolder() {
  CloseWriter();
  CloseStream();
  FFolder.reset();
}

// Starts a package in a new folder and forgets the document type. FTypeConvert must therefore be
// set after this call; a type set before it is lost.
void TBaseODFFile::Renew() {
  DeleteTempFolder();
  FTypeConvert = odfUndefined;
  FFolder = std::make_unique<TPackageFolder>();
}

// Needs the folder made by Renew. Whatever part was open is flushed and closed first, so two parts
// can never be written in turns. The mode 0600 gives access to the file's owner alone.
void TBaseODFFile::OpenStream(const QString &FName) {
  CloseWriter();
  CloseStream();
  FExportStream = std::make_unique<TFileStream>(FFolder->FilePath(FName), fmCreate, 0600);
}

// Call it after OpenStream, since the writer takes the stream that is open at this moment and does
// not own it. Replacing a writer here does not flush the old one; OpenStream has done that
// already.
void TBaseODFFile::OpenWriter() {
  FExportWriter = std::make_unique<TQXMLWriter>(FExportStream.get());
}

void TBaseODFFile::CloseWriter() {
  if (FExportWriter) {
    // The pointer leaves the member before the flush. If the flush throws, FExportWriter is
    // already empty, and a later CloseWriter, such as the one in the destructor, does not flush
    // the same writer again.
    std::unique_ptr<TQXMLWriter> writer = std::move(FExportWriter);
    writer->Flush();
  }
}

void TBaseODFFile::CloseStream() {
  FExportStream.reset();
}

// A guard to call before writing nodes: WriteSpecificNode uses the writer without testing it, so
// calling that with no part open would dereference a null pointer.
void TBaseODFFile::CheckStatus() const {
  if (!FExportStream || !FExportWriter)
    throw Exception(QStringLiteral("Could not initialize temporary files"));
}

// Writes one complete file of the folder from codes, in the order given, and leaves neither stream
// nor writer open. As it goes through OpenStream, it also ends any part that a caller still had
// open.
void TBaseODFFile::WritePart(const QString &name, const std::vector<int> &nodes) {
  OpenStream(name);
  OpenWriter();
  for (int node : nodes)
    WriteSpecificNode(node);
  CloseWriter();
  CloseStream();
}

void TBaseODFFile::MakeAll() {
  // With no folder yet, Renew makes one and clears the type, so the next test throws. The working
  // order is Renew, then the type, then this method.
  if (!FFolder)
    Renew();
  if (FTypeConvert == odfUndefined)
    throw Exception(QStringLiteral("Convert is not defined"));
  FFolder->ForceDirectory(QStringLiteral("META-INF"));
  // The media type first and stored, so that a reader knows the package
  // from its first bytes.
  {
    TFileStream mimetype(FFolder->FilePath(QStringLiteral("mimetype")), fmCreate, 0600);
    mimetype.WriteBuffer(FTypeConvert == odfText
                             ? QByteArray("application/vnd.oasis.opendocument.text")
                             : QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
  }
  // Code 1 is the XML declaration and code 2 the whole meta document. The manifest code differs by
  // document type because its entry for the package root repeats the media type written to the
  // mimetype file.
  WritePart(QStringLiteral("meta.xml"), {1, 2});
  WritePart(QStringLiteral("META-INF/manifest.xml"), {1, FTypeConvert == odfText ? 204 : 104});
}

// Writes what one code stands for. Codes are tried in a fixed order: start tags, end tags in the
// range 1010 to 1030, whole elements, then the composite cases of the switch. Text and attributes
// reach only the start tags, the whole elements and, for the text alone, the document roots 8 and
// 28; the other cases use fixed content. A code that matches nothing is ignored without an error.
void TBaseODFFile::WriteSpecificNode(int NodeNum, const QString &Text, const QStringList &AttNames,
                                     const QStringList &AttValues) {
  TQXMLWriter &w = *FExportWriter;
  const QStringList none;
  if (const char *start = StartName(NodeNum)) {
    w.BeginNodeText(Ln(start), Text, AttNames, AttValues);
    return;
  }
  // The end tag is found by taking 1000 off and looking up the start name: 1012 gives 12 and
  // closes office:body. Code 1028 is handled apart because its start, 28, carries the namespace
  // lists and so is not in StartName. Other codes in the range, such as 1018, write nothing.
  if (NodeNum >= 1010 && NodeNum <= 1030) {
    if (const char *start = StartName(NodeNum - 1000))
      w.EndNodeByName(Ln(start), true);
    else if (NodeNum == 1028)
      w.EndNodeByName(QStringLiteral("office:document-styles"), true);
    return;
  }
  if (const char *element = ElementName(NodeNum)) {
    w.CreateFullNodeText(Ln(element), Text, AttNames, AttValues);
    return;
  }
  switch (NodeNum) {
  case 1:
    w.CreateProcessingInstruction(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QString());
    break;
  case 2: {
    // Read once, so that the creation date and the modification date are identical. It is local
    // time and carries no offset.
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    w.BeginNodeText(
        QStringLiteral("office:document-meta"), QString(),
        {"xmlns:office", "xmlns:xlink", "xmlns:dc", "xmlns:meta", "xmlns:ooo", "office:version"},
        {kOfficeNs, "http://www.w3.org/1999/xlink", "http://purl.org/dc/elements/1.1/", kMetaNs,
         "http://openoffice.org/2004/office", "1.0"});
    w.BeginNodeText(QStringLiteral("office:meta"), QString(), none, none);
    w.CreateFullNodeText(QStringLiteral("meta:generator"), QString(), none, none);
    w.CreateFullNodeText(QStringLiteral("meta:creation-date"), now, none, none);
    w.CreateFullNodeText(QStringLiteral("dc:date"), now, none, none);
    w.CreateFullNodeText(QStringLiteral("dc:language"), QStringLiteral("en-EN"), none, none);
    w.CreateFullNodeText(QStringLiteral("meta:editing-cycles"), QStringLiteral("0"), none, none);
    for (int i = 1; i <= 4; ++i)
      w.CreateFullNodeText(QStringLiteral("meta:user-defined"), QString(), {"meta:name"},
                           {QStringLiteral("Info %1").arg(i)});
    w.CreateFullNodeText(QStringLiteral("meta:document-statistic"), QString(), none, none);
    w.EndNodeByName(QStringLiteral("office:meta"), true);
    w.EndNodeByName(QStringLiteral("office:document-meta"), true);
    break;
  }
  // Only the root's start tag is written. Code 108 closes the content root and code 1028 the
  // styles root.
  case 8:
  case 28:
    w.BeginNodeText(NodeNum == 8 ? QStringLiteral("office:document-content")
                                 : QStringLiteral("office:document-styles"),
                    Text, DocumentNamespaceNames(), DocumentNamespaceValues());
    break;
  case 104:
  case 204: {
    // The manifest lists what the package holds, and nothing else.
    w.BeginNodeText(QStringLiteral("manifest:manifest"), QString(), {"xmlns:manifest"},
                    {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"});
    const QStringList names{"manifest:media-type", "manifest:full-path"};
    w.CreateFullNodeText(QStringLiteral("manifest:file-entry"), QString(), names,
                         {NodeNum == 204 ? "application/vnd.oasis.opendocument.text"
                                         : "application/vnd.oasis.opendocument.spreadsheet",
                          "/"});
    // These names are fixed and must match the files that MakeAll and AssemblePackage leave in the
    // folder. A further part in the package needs an entry here too.
    for (const char *part : {"content.xml", "styles.xml", "meta.xml"})
      w.CreateFullNodeText(QStringLiteral("manifest:file-entry"), QString(), names,
                           {"text/xml", Ln(part)});
    w.EndNodeByName(QStringLiteral("manifest:manifest"), true);
    break;
  }
  case 108:
    w.EndNodeByName(QStringLiteral("office:document-content"), true);
    break;
  case 311:
    w.BeginNodeText(QStringLiteral("office:master-styles"), QString(), none, none);
    w.CreateFullNodeText(QStringLiteral("style:master-page"), QString(), {"style:name"},
                         {"Default"});
    w.EndNodeByName(QStringLiteral("office:master-styles"), true);
    break;
  // Whole number styles that cells can refer to by name: 31 shows no decimals and 32 shows two,
  // both with at least one digit before the separator.
  case 31:
  case 32: {
    w.BeginNodeText(QStringLiteral("number:number-style"), QString(), {"style:name"},
                    {NodeNum == 31 ? "IntegerFormat" : "FloatFormat"});
    w.CreateFullNodeText(QStringLiteral("number:number"), QString(),
                         {"number:decimal-places", "number:min-integer-digits"},
                         {NodeNum == 31 ? "0" : "2", "1"});
    w.EndNodeByName(QStringLiteral("number:number-style"), true);
    break;
  }
  case 33:
  case 34:
  // One block serves three styles: 33 writes the date parts, 34 the time parts and 35 both. That
  // is why the date is skipped for 34 only and the time for 33 only.
  case 35: {
    const char *name = NodeNum == 33   ? "DateFormat"
                       : NodeNum == 34 ? "TimeFormat"
                                       : "DateTimeFormat";
    const char *element = NodeNum == 34 ? "number:time-style" : "number:date-style";
    w.BeginNodeText(Ln(element), QString(), {"style:name", "number:automatic-order"},
                    {Ln(name), "true"});
    const auto part = [&](const char *n) {
      w.CreateFullNodeText(Ln(n), QString(), {"number:style"}, {"long"});
    };
    const auto literal = [&](const QString &t) {
      w.CreateFullNodeText(QStringLiteral("number:text"), t, none, none);
    };
    if (NodeNum != 34) {
      part("number:day");
      literal(QStringLiteral("."));
      part("number:month");
      literal(QStringLiteral("."));
      part("number:year");
    }
    if (NodeNum == 35)
      literal(QString());
    if (NodeNum != 33) {
      part("number:hours");
      literal(QStringLiteral(":"));
      part("number:minutes");
      literal(QStringLiteral(":"));
      part("number:seconds");
    }
    w.EndNodeByName(Ln(element), true);
    break;
  }
  default:
    break;
  }
}

// Writes the frame around the body. Both first parts end with office:font-face-decls still open,
// so the font part that follows each has to close it. The last part closes the spreadsheet or text
// element, the body and the root, so the parts in between must have opened the first two. The
// styles document has no last part: its final fragment has to close the root itself.
void TBaseODFFile::EndFormingContent() {
  WritePart(QStringLiteral("first.xml"), {1, 8, 9, 10});
  WritePart(QStringLiteral("firstSt.xml"), {1, 28, 10});
  WritePart(QStringLiteral("last.xml"), {FTypeConvert == odfText ? 1014 : 1013, 1012, 108});
}

// Joins the files byte for byte, so the order of the names is the order of the document, and only
// the first file may hold an XML declaration. An empty fragment adds nothing.
void TBaseODFFile::MergeContent(const QString &Name, const QStringList &FileNames) {
  TFileStream out(FFolder->FilePath(Name), fmCreate, 0600);
  for (const QString &name : FileNames) {
    TFileStream in(FFolder->FilePath(name), fmOpenRead);
    if (in.Size() > 0)
      out.CopyFrom(&in, in.Size());
  }
}

// Stops at the first file that is missing or cannot be removed, leaving the later ones in place.
// The missing case is an error because each name given should be a fragment that was just merged.
void TBaseODFFile::DeleteList(const QStringList &FileNames) {
  for (const QString &name : FileNames) {
    const QString path = FFolder->FilePath(name);
    if (!QFile::exists(path))
      throw Exception(QStringLiteral("Temporary file not found"));
    if (!QFile::remove(path))
      throw Exception(QStringLiteral("Could not delete temporary file"));
  }
}

void TBaseODFFile::CompressFile(const QString &AFileName) {
  TOutfeed4ZipFile::Compress(AFileName, FFolder->Path());
}

// Eight fragments must exist by now: five for the content and three for the styles. They are
// deleted after merging and before compressing, because the folder is handed over as a whole and
// the manifest does not list them. What is left is content.xml and styles.xml beside the files
// from MakeAll.
void TBaseODFFile::AssemblePackage(const QString &AFileName) {
  MergeContent(QStringLiteral("content.xml"),
               {"first.xml", "facefont.xml", "auto.xml", "table.xml", "last.xml"});
  MergeContent(QStringLiteral("styles.xml"),
               {"firstSt.xml", "facefontstyles.xml", "autoStyles.xml"});
  DeleteList({"first.xml", "facefont.xml", "auto.xml", "table.xml", "last.xml", "firstSt.xml",
              "facefontstyles.xml", "autoStyles.xml"});
  CompressFile(AFileName);
}

// EndFormingContent supplies three of the eight fragments: first.xml, firstSt.xml and last.xml.
// The other five have to come from the parts written earlier or from WriteStyleParts. The callback
// must close its last writer and stream, since the merge reads the files straight afterwards and
// would miss text that is not flushed yet.
void TBaseODFFile::FinishPackage(const QString &AFileName,
                                 const std::function<void()> &WriteStyleParts) {
  CloseWriter();
  CloseStream();
  EndFormingContent();
  WriteStyleParts();
  AssemblePackage(AFileName);
}

// ---------------------------------------------------------------------------
// Routines

QString GetODFValueType(TOutfeedColType ColType) {
  // Column types not named here are written as strings. ODFCellValue starts from this answer and
  // may still turn a number or a date into a string.
  switch (ColType) {
  case ectInteger:
  case ectBigint:
  case ectFloat:
  case ectCurrency:
  case ectNumeric:
    return QStringLiteral("float");
  case ectDate:
  case ectDateTime:
    return QStringLiteral("date");
  case ectTime:
    return QStringLiteral("time");
  default:
    return QStringLiteral("string");
  }
}

// Markup characters as entities first: no entity holds a blank, a tab or a
// line break, so the whitespace steps below see only the text's own.
QString EscapeODFText(const QString &S) {
  const QString s = Outfeed4Common::EscapeXmlText(OfficeValues::DropXmlForbidden(S), true);
  QString out;
  out.reserve(s.size() + 16);
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u' ') {
      // The whole run of blanks is measured at once, because how the first one is written depends
      // on what follows the last.
      qsizetype run = 1;
      while (i + run < s.size() && s[i + run] == u' ')
        ++run;
      // A reader keeps one blank between other characters; a run, or a
      // blank at either end, goes as text:s.
      qsizetype spaces = run;
      // Between other characters the first blank stays a plain one and the rest are counted: three
      // blanks in a row become one blank and a text:s with a count of 2. At the start or end of
      // the text no plain blank is written, so three there become a count of 3.
      if (i > 0 && i + run < s.size()) {
        out += u' ';
        --spaces;
      }
      if (spaces == 1)
        out += QStringLiteral("<text:s/>");
      else if (spaces > 1)
        out += QStringLiteral("<text:s text:c=\"%1\"/>").arg(spaces);
      // The loop's own increment steps over the last blank of the run.
      i += run - 1;
    } else if (c == u'\t') {
      out += QStringLiteral("<text:tab/>");
    } else if (c == u'\r' || c == u'\n') {
      // A carriage return followed by a line feed is one break, so the line feed is skipped.
      // Either character alone is a break as well.
      if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
        ++i;
      out += QStringLiteral("<text:line-break/>");
    } else {
      out += c;
    }
  }
  return out;
}

// An XML parser turns a literal tab or line break inside an attribute into a blank, while a
// character reference survives. The references are added after the general escaping, which would
// otherwise escape their ampersands. For the same reason the result must not be escaped a second
// time.
QString EscapeODFAttribute(const QString &S) {
  const QString s = Outfeed4Common::EscapeXmlText(OfficeValues::DropXmlForbidden(S), true);
  QString out;
  out.reserve(s.size() + 16);
  for (QChar c : s) {
    if (c == u'\t')
      out += QStringLiteral("&#9;");
    else if (c == u'\n')
      out += QStringLiteral("&#10;");
    else if (c == u'\r')
      out += QStringLiteral("&#13;");
    else
      out += c;
  }
  return out;
}

QString ODFLengthCm(double value) {
  if (value == 0)
    return QStringLiteral("0cm");
  // The number is cut to five characters, point included, and not rounded: 1.98765 becomes
  // 1.987cm.
  return QString::number(value, 'g', 15).left(5) + QStringLiteral("cm");
}

QString ColorToODF(TColor Color) {
  // A TColor keeps red in its lowest byte, so its six hex digits read blue, green, red; swapping
  // the outer pairs gives the order that ODF wants. Pure red, 0000FF, becomes FF0000. The color
  // has to fit in six digits, because the swaps use fixed positions.
  QString hex = QStringLiteral("%1").arg(quint32(Color), 6, 16, QLatin1Char('0')).toUpper();
  std::swap(hex[0], hex[4]);
  std::swap(hex[1], hex[5]);
  return u'#' + hex;
}

// Translates a date format into an ODF data style. An empty result means that there is no such
// style: the column is not a date or time, the format yields no steps, or it shows a fraction in a
// place where ODF cannot express one.
QString ODFDateStyle(const QString &name, TOutfeedColType colType, const QString &format,
                     int fractionDigits, const TOutfeedFormatSettings &settings) {
  if (colType != ectDate && colType != ectDateTime && colType != ectTime)
    return QString();
  using Step = TCompiledDateFormat;
  struct TPart {
    QString Element; // empty for a text
    QString Text;
    bool Long = false;
    bool Textual = false;
    int Decimals = 0;
  };
  std::vector<TPart> parts;
  const auto element = [&](const char *name, bool isLong, bool textual = false) {
    parts.push_back({QString::fromLatin1(name), QString(), isLong, textual});
  };
  // Index in parts of the latest seconds element, or -1 when there is none that may still take
  // decimals.
  int lastSeconds = -1;
  bool ownFraction = false;
  for (const Step::TStep &step : OutfeedDateFormatSteps(format, settings)) {
    switch (step.Kind) {
    case Step::skText:
      parts.push_back({QString(), step.Text});
      break;
    case Step::skYear:
      element("number:year", true);
      break;
    case Step::skYear2:
      element("number:year", false);
      break;
    case Step::skMonth:
      element("number:month", step.Digits >= 2);
      break;
    case Step::skMonthName:
      // A name of more than three letters is asked for in full, a shorter one abbreviated. The
      // textual flag is what tells a month name from a month number; a day of the week needs none.
      element("number:month", step.Digits > 3, true);
      break;
    case Step::skDay:
      element("number:day", step.Digits >= 2);
      break;
    case Step::skDayName:
      element("number:day-of-week", step.Digits > 3);
      break;
    // Both kinds of hour give the same element. In ODF it is the presence of number:am-pm in the
    // style that switches the hours to a 12-hour clock.
    case Step::skHour:
    case Step::skHour12:
      element("number:hours", step.Digits >= 2);
      break;
    case Step::skHalf:
      element("number:am-pm", false);
      break;
    case Step::skMinute:
      element("number:minutes", step.Digits >= 2);
      break;
    case Step::skSecond:
      element("number:seconds", step.Digits >= 2);
      lastSeconds = int(parts.size()) - 1;
      break;
    case Step::skFraction:
    case Step::skMilliseconds: {
      // The seconds' decimals, the point between them standing for the
      // decimal separator the reader puts there itself.
      const bool point = lastSeconds >= 0 && lastSeconds + 2 == int(parts.size()) &&
                         parts.back().Element.isEmpty() &&
                         (parts.back().Text == u"." || parts.back().Text == u",");
      // ODF has no element for a fraction on its own, only decimals on the seconds. A fraction
      // anywhere but right after the seconds and one point or comma makes the whole format
      // impossible to express.
      if (!point)
        return QString();
      // For the steps hour, colon, minute, colon, second, point and a fraction of 3 digits, the
      // seconds are at index 4 and parts holds 6 entries. The point is removed, which makes the
      // seconds the last entry, and they get 3 decimals. Clearing lastSeconds makes a second
      // fraction step fail the test above.
      parts.pop_back();
      parts.back().Decimals = step.Digits;
      lastSeconds = -1;
      ownFraction = true;
      break;
    }
    }
  }
  if (parts.empty())
    return QString();
  // When the format itself shows no fraction, the column's precision adds one to the last seconds,
  // up to three decimals: a column with 6 fraction digits shows 3. A format without seconds stays
  // as it is.
  if (!ownFraction && fractionDigits > 0 && lastSeconds >= 0)
    parts[size_t(lastSeconds)].Decimals = qMin(fractionDigits, 3);
  const QString style = colType == ectTime ? QStringLiteral("number:time-style")
                                           : QStringLiteral("number:date-style");
  QString xml = u'<' + style + QStringLiteral(" style:name=\"") + EscapeODFAttribute(name) +
                QStringLiteral("\">");
  for (const TPart &part : parts) {
    if (part.Element.isEmpty()) {
      xml += QStringLiteral("<number:text>") +
             Outfeed4Common::EscapeXmlText(OfficeValues::DropXmlForbidden(part.Text), true) +
             QStringLiteral("</number:text>");
      continue;
    }
    xml += u'<' + part.Element;
    if (part.Long)
      xml += QStringLiteral(" number:style=\"long\"");
    if (part.Textual)
      xml += QStringLiteral(" number:textual=\"true\"");
    if (part.Decimals > 0)
      xml += QStringLiteral(" number:decimal-places=\"%1\"").arg(part.Decimals);
    xml += QStringLiteral("/>");
  }
  return xml + QStringLiteral("</") + style + QStringLiteral(">\r\n");
}

// Gives the value type and the attributes of one cell. Numbers, dates and times are written as
// typed values where that loses nothing the checks below look for; anything else falls back to a
// string cell holding shownText, so a value that cannot be typed still reaches the document.
void ODFCellValue(TOutfeedColType colType, const QVariant &data, const QString &shownText,
                  QString &valueType, QStringList &attNames, QStringList &attValues,
                  int fractionDigits, qint64 nanoseconds) {
  valueType = GetODFValueType(colType);
  attNames.clear();
  attValues.clear();
  // A text cell holds its exact text in office:string-value: spreadsheet
  // readers take it over the paragraphs, whose tab and line-break elements
  // some of them drop.
  const auto asString = [&] {
    valueType = QStringLiteral("string");
    attNames << QStringLiteral("office:string-value");
    attValues << EscapeODFAttribute(shownText);
  };
  if (!data.isValid() || data.isNull() || colType == ectUnknown || valueType == u"string") {
    asString();
    return;
  }
  if (colType == ectDate || colType == ectDateTime || colType == ectTime) {
    // A date column may deliver its value as text or in some other type. Only the Qt date and time
    // types and a double, taken as a day number, are converted; the rest is shown as text.
    const int type = data.metaType().id();
    if (type != QMetaType::QDate && type != QMetaType::QDateTime && type != QMetaType::QTime &&
        type != QMetaType::Double) {
      asString();
      return;
    }
    const TDateTime value = OutfeedVariantToDateTime(data);
    int year, month, day, hour, min, sec, msec;
    DecodeDateTime(value, year, month, day, hour, min, sec, msec);
    // The cell's value keeps the milliseconds the value has, or every digit
    // of a second its column keeps (DATETIME(6)).
    QString fraction = msec ? QStringLiteral(".%1").arg(msec, 3, 10, QLatin1Char('0')) : QString();
    // A negative nanoseconds value means that no finer fraction is known, so the milliseconds are
    // kept. A double is left out because it has no Qt clock to read.
    if (fractionDigits > 0 && nanoseconds >= 0 && type != QMetaType::Double) {
      // The clock of the Qt value itself: the day number above may round
      // 23:59:59.999 up to the next day.
      const QTime clock = type == QMetaType::QTime ? data.toTime() : data.toDateTime().time();
      // The date is read again together with the clock. If the day number had rounded up to
      // midnight, the decoded date would be the next day and would not fit the hour 23 taken from
      // the clock.
      if (type == QMetaType::QDateTime) {
        const QDate date = data.toDateTime().date();
        year = date.year();
        month = date.month();
        day = date.day();
      }
      hour = clock.hour();
      min = clock.minute();
      sec = clock.second();
      // The nanoseconds are padded to nine digits before the cut, so leading zeros survive:
      // 1500000 with 6 digits becomes .001500. The cap at 999999999 keeps the text from growing to
      // ten digits, which would shift every place.
      fraction = nanoseconds > 0 ? u'.' + QStringLiteral("%1")
                                              .arg(qMin<qint64>(nanoseconds, 999999999), 9, 10,
                                                   QLatin1Char('0'))
                                              .left(qMin(fractionDigits, 9))
                                 : QString();
    }
    // A time is written as a duration: 08:05:09 with 500 milliseconds becomes PT08H05M09.500S.
    if (colType == ectTime) {
      attNames << QStringLiteral("office:time-value");
      attValues << QStringLiteral("PT%1H%2M%3%4S")
                       .arg(hour, 2, 10, QLatin1Char('0'))
                       .arg(min, 2, 10, QLatin1Char('0'))
                       .arg(sec, 2, 10, QLatin1Char('0'))
                       .arg(fraction);
    } else {
      QString iso = QStringLiteral("%1-%2-%3")
                        .arg(year, 4, 10, QLatin1Char('0'))
                        .arg(month, 2, 10, QLatin1Char('0'))
                        .arg(day, 2, 10, QLatin1Char('0'));
      // A pure date column leaves the clock out, even when the value carries one.
      if (colType == ectDateTime)
        iso += QStringLiteral("T%1:%2:%3%4")
                   .arg(hour, 2, 10, QLatin1Char('0'))
                   .arg(min, 2, 10, QLatin1Char('0'))
                   .arg(sec, 2, 10, QLatin1Char('0'))
                   .arg(fraction);
      attNames << QStringLiteral("office:date-value");
      attValues << iso;
    }
    return;
  }
  QString number;
  // From here on an empty number means that the value cannot be written as a number without loss
  // or could not be read, and it ends as text. Integer columns keep their digits as text all the
  // way and never pass through a double; 9007199254740993, for one, has no exact double.
  if (colType == ectInteger || colType == ectBigint) {
    number = OfficeValues::IntegerDigits(data);
    if (!number.isEmpty() && !OfficeValues::FitsDouble(number))
      number.clear();
  } else if (colType != ectNumeric || data.typeId() == QMetaType::Double ||
             data.typeId() == QMetaType::Float ||
             (OfficeValues::FitsDouble(OfficeValues::IntegerDigits(data)) &&
              OfficeValues::IntegerPartFitsDouble(data.typeId() == QMetaType::QByteArray
                                                      ? QString::fromLatin1(data.toByteArray())
                                                      : data.toString()))) {
    // an exact integer of more digits than a double holds goes as text, and
    // so does a decimal with such an integer part
    bool ok = false;
    // Text that does not parse as a number leaves ok false, and infinity and NaN are refused as
    // well, since office:value cannot hold them. The shortest form that reads back as the same
    // double is written, so 0.1 stays 0.1.
    const double d = data.toDouble(&ok);
    if (ok && std::isfinite(d))
      number = QString::number(d, 'g', QLocale::FloatingPointShortest);
  }
  // Last gate for both branches: whatever is not plain number text is shown as a string cell
  // instead of an invalid office:value.
  if (number.isEmpty() || !OfficeValues::IsNumberText(number)) {
    asString();
    return;
  }
  attNames << QStringLiteral("office:value");
  attValues << number;
}
