#pragma once

#include "wizards/import/ImportEngine.h"

#include <QString>
#include <QStringList>

#include <vector>

// The import wizard's decisions that need no widget: which pages a type
// shows, how the first page's texts become characters, and the column map
// of a mapping page with its automatic fill, its map lines and back.

// The pages of the wizard, in order (the index is the step).
enum TImportPage : int {
  ipBegin,
  ipMDBSource,
  ipXLSOptions,
  ipMDBOptions,
  ipDBFOptions,
  ipXMLOptions,
  ipTXTOptions,
  ipCSVOptions,
  ipHTMLOptions,
  ipXMLDocOptions,
  ipXlsxOptions,
  ipDocxOptions,
  ipODSOptions,
  ipODTOptions,
  ipFormats,
  ipDataFormats,
  ipImportAdvanced,
  ipOptions,
  ipFinish
};
constexpr int ImportPageCount = ipFinish + 1;

// The source pages a type shows (the others are hidden).
std::vector<TImportPage> ImportSourcePages(TImportType type);
// The mapping page of a type.
TImportPage ImportMappingPage(TImportType type);
// Whether this system reads the type; false with the reason.
bool ImportTypeAvailable(TImportType type, QString *reason = nullptr);

// The delimiter box's text: "TAB" and "SPACE" (any case), "#n", one
// character; anything else keeps the current one.
char DelimiterFromText(const QString &text, char current);
// A character as the boxes show it: itself from '!' to 127, else "#n".
QString CharToBoxText(QChar c);
// The file name with the type's extension in place of its own.
QString ChangeImportFileExt(const QString &fileName, const QString &ext);

// The items of the text pages' charset boxes: "Windows default" (the
// system's ANSI code page) first, then every character set the text reader
// decodes, by display name in alphabetical order.
struct TImportCharsetItem {
  QString Name;
  TZfdCharsetType Charset;
};
std::vector<TImportCharsetItem> ImportCharsetItems();
// The item of a character set in that list; 0 ("Windows default") for one
// that is not listed.
int ImportCharsetItemIndex(TZfdCharsetType charset);

// How a mapping page holds a field's source.
enum TImportMapKind : int {
  mkNumber,  // a 1-based column number, 0 none (CSV, HTML, XML document, DOCX)
  mkLetters, // column letters, empty none (XLSX, ODS, ODT)
  mkPosSize, // "position;size" of fixed-width text
  mkName,    // a source field name (DBF, XML data packet, Access)
  mkRanges   // a list of spreadsheet ranges, "[Data]A-COLFINISH;B7;" (XLS)
};
TImportMapKind ImportMapKind(TImportType type);

// The destination fields of a mapping page and the source each one takes.
class TImportColumnMap {
public:
  void SetFields(const QStringList &fields);
  const QStringList &Fields() const { return FFields; }
  int Count() const { return int(FFields.size()); }
  TImportMapKind Kind() const { return FKind; }
  void SetKind(TImportMapKind kind) { FKind = kind; }

  // The source of field i as text ("3", "AB", "0;5", "NAME"); empty none.
  QString Source(int i) const { return FSources.value(i); }
  void SetSource(int i, const QString &source);
  bool Assigned(int i) const;
  bool HasMapping() const;
  void Clear(int i) { SetSource(i, QString()); }
  void ClearAll();
  // Field i takes source column i + 1 + offset while there is one
  // (columns counts the preview's columns); names pair by position.
  void AutoFill(int columns, int offset = 0, const QStringList &sourceNames = {});

  // The map lines ("DEST=source") of the assigned fields, in field order.
  QStringList CollectMapLines() const;
  // Applies map lines: each line goes to the first field of its name
  // (letter case ignored); a line naming no field is ignored.
  void MapToControls(const QStringList &lines);

private:
  TImportMapKind FKind = mkNumber;
  QStringList FFields;
  QStringList FSources;
};

// The fixed-width text page: a field's source is "position;size" in
// characters (the position counts the characters before the column).
// Reads such a text into pos and size: without ";" nothing changes; each
// part that is no number keeps its value (a final ";" is allowed).
void ParsePosSize(const QString &text, int &pos, int &size);
// The width of the text column that starts at the 1-based position start:
// up to the first later position, after the column's first character, that
// is blank in every line long enough to reach it; 0 when there is none.
int FindTextColumnWidth(const QStringList &lines, int start);
// A marker at boundary position went: every field starting or ending there
// loses its source.
void FixedWidthMarkerRemoved(TImportColumnMap &map, int position);
// A marker moved from one boundary to another: a field starting there
// moves (its size stays), a field ending there changes its size.
void FixedWidthMarkerMoved(TImportColumnMap &map, int from, int to);
// "&Fill": every field in turn takes the column after the previous one,
// as wide as FindTextColumnWidth finds. Answers the marker boundaries the
// fields start and end at; nothing happens without lines.
std::vector<int> FixedWidthFill(TImportColumnMap &map, const QStringList &lines);
// The boundaries of every field with a numeric position and size.
std::vector<int> FixedWidthMarkers(const TImportColumnMap &map);

// Column letters of a 1-based column number (1 = A, 28 = AB) and back (0
// for a text that is no letters).
QString ColumnLetters(int column);
int ColumnNumber(const QString &letters);

// The XLS page. A field's source is its list of ranges, each as the
// range map writes it; these are plain edits of that text.
// The ranges of a list, each with its ";" (a text that does not parse
// raises the parser's error).
QStringList XlsRangeTexts(const QString &rangeList);
// A whole column (1-based) or a whole row of a sheet named by its name.
QString XlsWholeColumnText(const QString &sheet, int column);
QString XlsWholeRowText(const QString &sheet, int row);
// "Auto Fill Cols" / "Auto Fill Rows": field i takes the whole column
// (row) i + 1 of the sheet while the sheet has it; the others none.
void XlsAutoFill(TImportColumnMap &map, const QString &sheet, int count, bool rows);
// Whether a field's ranges hold the cell (1-based) of the sheet named and
// numbered so; the skipped first rows and columns hold nothing.
bool XlsRangesContainCell(const QString &rangeList, const QString &sheet, int sheetNumber, int row,
                          int col, int skipRows = 0, int skipCols = 0);
// The cells picked in the XLS grid before they go to a field, as a range
// list. A Ctrl-click takes a cell out when the list has it, else adds it;
// a Shift-click adds the cells from the anchor to the clicked one along
// their shared column or row (answering false, for a cell in neither, to
// drop the selection); when the last range holds the anchor and runs
// along the movement, its end on the clicked side moves to the clicked
// cell instead (a longer or shorter range). Neighbouring cells merge.
QString XlsToggleCell(const QString &selection, const QString &sheet, int sheetNumber, int row,
                      int col);
bool XlsExtendSelection(QString &selection, const QString &sheet, int sheetNumber, int anchorRow,
                        int anchorCol, int row, int col);
// Range i of the list exchanged with range j (indexes outside the list
// change nothing), and range i removed.
QString XlsSwapRanges(const QString &rangeList, int i, int j);
QString XlsDeleteRange(const QString &rangeList, int i);

// Which controls of the field-format page are enabled: a field is either
// generated (a step other than 0), or constant, or given null and default
// values; quoting, case and character set apply to fields not generated.
struct TFieldFormatEnabling {
  bool Generator, Constant, NullDefault, Quotes, CaseCharset;
};
TFieldFormatEnabling FieldFormatEnabling(const QString &constant, const QString &nullValue,
                                         const QString &defaultValue, const QString &leftQuote,
                                         const QString &rightQuote, int quoteAction, int charCase,
                                         int charSet, const QString &stepText);
