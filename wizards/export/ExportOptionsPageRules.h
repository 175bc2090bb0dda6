#pragma once

#include <QChar>
#include <QString>

#include <functional>

class TExportEngine;

// The decisions of the export wizard's per-format option pages that need no
// widget: how a typed text becomes the character an exporter stores, which
// controls a choice enables, how page sizes are shown. The pages only call
// these and show the result.

// The CSV delimiter a text stands for: "TAB" and "SPACE" (any letter case)
// are the tab and the blank; otherwise the character of a one-character
// text or of "#" and a code, else 0 (empty or unreadable text).
QChar CSVDelimiterFromText(const QString &text);
// The CSV quote a text stands for: as the delimiter without the two words.
QChar CSVQuoteFromText(const QString &text);
// The quote box is used only when strings or captions are quoted.
inline bool CSVQuoteEnabled(bool quoteStrings, bool quoteCaptions) {
  return quoteStrings || quoteCaptions;
}
// "Export XSD Schema" applies to every XML type but the first
// ("Datapacket 2.0").
inline bool XMLSchemaEnabled(int xmlType) {
  return xmlType > 0;
}
// A typed statement terminator: its first character, or the stored one
// when the text is empty (an empty field leaves the terminator in force).
QChar StatementTermFromText(const QString &text, QChar current);

// Which controls of the HTML multi-file tab are enabled.
struct THTMLMultiFileState {
  bool MaxRecords = false;    // "Record(s) in a single file"
  bool GenerateIndex = false; // the box itself
  bool Navigation = false;    // "On top" and "On bottom"
  bool Prefix = false;        // the index link template
  bool IndexLink = false;     // the index link title
  bool PageLinks = false;     // first, prior, next and last link titles
};
THTMLMultiFileState HTMLMultiFileStateFor(bool useMultiFile, bool generateIndex, bool onTop,
                                          bool onBottom);

// The look of the PDF font sample for a base font's display name.
struct TPDFFontSampleLook {
  QString Family;
  bool Bold = false;
  bool Italic = false;
};
TPDFFontSampleLook PDFFontSampleLook(const QString &baseFontName);
// Page sizes and margins are shown with two decimals in inches, none in
// millimetres and dots; units: 0 inches, 1 millimetres, 2 dots.
int PDFUnitDecimals(int units);
QString PDFNumberText(double value, int units);

// A font size typed on a style page: the integer, or the format's default
// when the text is none (11 for XLSX and DOCX, 10 for ODS and ODT).
int StyleFontSizeFromText(const QString &text, int defaultSize);
// The caption of the strip style at a 0-based position: "STYLE_" and the
// 1-based number.
QString StripStyleCaption(int index);

// A filter of the form "Text (*.x)|*.x|All (*.*)|*.*" as the file dialogs'
// ";;" list of its captions.
QString DialogFilterOf(const QString &pipeFilter);

class TQIniFile;
// Strip style files of the office pages: one section per style, the section
// prefix ("XLSX_STRIP_STYLE_") and the 1-based position. Saving replaces the
// file's older styles and raises when the file cannot be written.
void SaveStripStyleFile(
    const QString &fileName, const QString &prefix, int count,
    const std::function<void(TQIniFile &ini, const QString &section, int index)> &save);
// Hands the sections of the prefix in the order of their numbers to Load
// (after Clear); a file without such a section calls neither and answers
// false.
bool LoadStripStyleFile(const QString &fileName, const QString &prefix,
                        const std::function<void()> &clear,
                        const std::function<void(TQIniFile &ini, const QString &section)> &load);
