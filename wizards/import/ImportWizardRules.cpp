/*
 * Holds the rules of the import wizard that need no widgets: which pages a source type has, how
 * typed characters and charsets are read, and how target fields are mapped to parts of the source.
 * TImportColumnMap keeps one source text per field, and ImportMapKind tells which form that text
 * takes: a number, letters, a name, "position;size" or a list of sheet ranges. The fixed-width
 * functions change such a map as markers are set, moved or removed. The Xls functions work on
 * range lists as text: they parse the list, change the ranges and write it out again, so the text
 * is the only state kept between calls.
 */
#include "wizards/import/ImportWizardRules.h"

#include "importlib/Infeed3Utils.h"
#include "importlib/xls/Infeed3XLSMapParser.h"

#include "foundation/storage/Charsets.h"

#include <QFileInfo>

#include <algorithm>

// The order matters: ImportMappingPage takes the last page as the one where fields are mapped, so
// a page put before it, like ipMDBSource, must not be moved to the end.
std::vector<TImportPage> ImportSourcePages(TImportType type) {
  switch (type) {
  case itXLS:
    return {ipXLSOptions};
  case itACCDB:
  case itMDB:
    return {ipMDBSource, ipMDBOptions};
  case itDBF:
    return {ipDBFOptions};
  case itTXT:
    return {ipTXTOptions};
  case itCSV:
    return {ipCSVOptions};
  case itXML:
    return {ipXMLOptions};
  case itHTML:
    return {ipHTMLOptions};
  case itXMLDoc:
    return {ipXMLDocOptions};
  case itXlsx:
    return {ipXlsxOptions};
  case itDocx:
    return {ipDocxOptions};
  case itODS:
    return {ipODSOptions};
  case itODT:
    return {ipODTOptions};
  }
  return {};
}

TImportPage ImportMappingPage(TImportType type) {
  const std::vector<TImportPage> pages = ImportSourcePages(type);
  // A type without source pages answers ipBegin, since back() on an empty vector is undefined.
  return pages.empty() ? ipBegin : pages.back();
}

bool ImportTypeAvailable(TImportType type, QString *reason) {
  if (reason)
    reason->clear();
  return type >= 0 && type < ImportTypeCount;
}

char DelimiterFromText(const QString &text, char current) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0)
    return '\t';
  if (t.compare(QLatin1String("SPACE"), Qt::CaseInsensitive) == 0)
    return ' ';
  // The untrimmed text is tested here, so a typed blank or tab stands for itself although trimming
  // would empty it. A lone "#" or "9" is also taken as that character and not as a code.
  if (text.size() == 1 && text[0].unicode() < 256)
    return char(text[0].unicode());
  if (t.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    // "#9" gives a tab and "#59" a semicolon; "#300" or "#x" is no code of one byte and leaves the
    // current character.
    const int code = t.mid(1).toInt(&ok);
    if (ok && code >= 0 && code < 256)
      return char(code);
  }
  return current;
}

// Writes a character in a form DelimiterFromText reads back: a semicolon stays as it is, while a
// blank becomes "#32" and a tab "#9", which would otherwise be invisible in the box.
QString CharToBoxText(QChar c) {
  const int code = c.unicode();
  if (code >= '!' && code <= 127)
    return QString(c);
  return QLatin1Char('#') + QString::number(code);
}

QString ChangeImportFileExt(const QString &fileName, const QString &ext) {
  const QString name = fileName.trimmed();
  if (name.isEmpty())
    return name;
  const QFileInfo info(name);
  const QString suffix = info.suffix();
  // Only the part after the last dot is replaced, the extra 1 being the dot itself, so ext must
  // bring its own: "a.b.csv" with ".txt" gives "a.b.txt".
  const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
  return base + ext;
}

std::vector<TImportCharsetItem> ImportCharsetItems() {
  std::vector<TImportCharsetItem> items;
  for (int cs = 1; cs < ZfdCharsetTypeCount; ++cs) {
    const auto charset = TZfdCharsetType(cs);
    const QString name = GetEncodingDisplayName(ZfdCharsetToEncoding(charset));
    // Two sets of the table may stand for one encoding: it is listed once.
    if (name.isEmpty() || std::any_of(items.begin(), items.end(),
                                      [&](const TImportCharsetItem &i) { return i.Name == name; }))
      continue;
    items.push_back({name, charset});
  }
  std::sort(items.begin(), items.end(),
            [](const TImportCharsetItem &a, const TImportCharsetItem &b) {
              return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
            });
  // Inserted after the sort, so that the default stays at index 0 whatever its translated name is;
  // ImportCharsetItemIndex falls back on that index.
  items.insert(items.begin(), {ImportMessage("sWindowsDefault", "Windows default"),
                               TZfdCharsetType::ctWinDefined});
  return items;
}

// The index refers to the order of ImportCharsetItems, so a box filled from that list must not be
// sorted again. A charset that is not listed answers 0, the Windows default.
int ImportCharsetItemIndex(TZfdCharsetType charset) {
  const std::vector<TImportCharsetItem> items = ImportCharsetItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Charset == charset)
      return int(i);
  return 0;
}

TImportMapKind ImportMapKind(TImportType type) {
  switch (type) {
  case itXlsx:
  case itODS:
  case itODT:
    return mkLetters;
  case itXLS:
    return mkRanges;
  case itTXT:
    return mkPosSize;
  case itXML:
  case itDBF:
  case itACCDB:
  case itMDB:
    return mkName;
  default:
    return mkNumber;
  }
}

QString ColumnLetters(int column) {
  QString s;
  while (column > 0) {
    // The digits run from 1 to 26 with no zero, hence the column - 1 in both steps. For 28, r is 1
    // (B) and 1 remains, which gives A: "AB". For 26, r is 25 (Z) and nothing remains. Zero and
    // negative columns give an empty text.
    const int r = (column - 1) % 26;
    s.prepend(QChar(u'A' + r));
    column = (column - 1) / 26;
  }
  return s;
}

int ColumnNumber(const QString &letters) {
  const QString t = letters.trimmed().toUpper();
  // Three letters at most keep the number small: "ZZZ" is 18278. Zero means no column, which
  // SetSource relies on to refuse a text.
  if (t.isEmpty() || t.size() > 3)
    return 0;
  int n = 0;
  for (const QChar c : t) {
    if (c < u'A' || c > u'Z')
      return 0;
    // The reverse of ColumnLetters: "AB" is 1 * 26 + 2 = 28.
    n = n * 26 + (c.unicode() - u'A' + 1);
  }
  return n;
}

// FFields and FSources run in parallel, one source per field, so setting the fields also drops all
// earlier mappings.
void TImportColumnMap::SetFields(const QStringList &fields) {
  FFields = fields;
  FSources = QStringList();
  for (int i = 0; i < fields.size(); ++i)
    FSources << QString();
}

void TImportColumnMap::SetSource(int i, const QString &source) {
  if (i < 0 || i >= FSources.size())
    return;
  QString s = source.trimmed();
  // A column number is held as the number it is: "04" typed after the
  // "0" of an emptied editor is column 4.
  if (FKind == mkNumber)
    s = s.toInt() > 0 ? QString::number(s.toInt()) : QString();
  // Letters are stored in capitals, and a text that is no column clears the source instead of
  // keeping the old one. The remaining kinds are stored as typed, only trimmed.
  if (FKind == mkLetters)
    s = ColumnNumber(s) > 0 ? s.toUpper() : QString();
  FSources[i] = s;
}

bool TImportColumnMap::Assigned(int i) const {
  const QString s = Source(i);
  if (s.isEmpty())
    return false;
  // A position alone maps nothing: "12;0" is a stored source but does not count as assigned, so
  // CollectMapLines leaves it out.
  if (FKind == mkPosSize)
    return s.section(QLatin1Char(';'), 1, 1).toInt() > 0;
  return true;
}

bool TImportColumnMap::HasMapping() const {
  for (int i = 0; i < Count(); ++i)
    if (Assigned(i))
      return true;
  return false;
}

void TImportColumnMap::ClearAll() {
  for (QString &s : FSources)
    s.clear();
}

// Maps fields to source columns by order, not by comparing names. With 5 columns and an offset of
// 2, the first three fields get columns 3, 4 and 5 (or C, D and E) and the others are cleared.
// Named sources ignore both numbers, and fields beyond the last name become empty.
void TImportColumnMap::AutoFill(int columns, int offset, const QStringList &sourceNames) {
  for (int i = 0; i < Count(); ++i) {
    if (FKind == mkName)
      FSources[i] = sourceNames.value(i);
    else if (i + offset < columns)
      FSources[i] =
          FKind == mkLetters ? ColumnLetters(i + 1 + offset) : QString::number(i + 1 + offset);
    else
      FSources[i].clear();
  }
}

QStringList TImportColumnMap::CollectMapLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i)
    if (Assigned(i))
      TInfeed3::SetMapValue(lines, FFields[i], FSources[i]);
  return lines;
}

// Fields without a line keep the source they have, so a caller that wants just these lines calls
// ClearAll first. If two lines name the same field, the later one wins.
void TImportColumnMap::MapToControls(const QStringList &lines) {
  for (const QString &line : lines) {
    const QString name = TInfeed3::MapLineName(line, FFields);
    for (int i = 0; i < Count(); ++i)
      if (FFields[i].compare(name, Qt::CaseInsensitive) == 0) {
        SetSource(i, TInfeed3::MapLineValue(line, FFields));
        break;
      }
  }
}

// Settings that exclude each other switch each other off: a generator step other than 0 disables
// all the rest, any other setting disables the generator, and a constant and the null or default
// values rule each other out. Quotes and case remain available beside a constant.
TFieldFormatEnabling FieldFormatEnabling(const QString &constant, const QString &nullValue,
                                         const QString &defaultValue, const QString &leftQuote,
                                         const QString &rightQuote, int quoteAction, int charCase,
                                         int charSet, const QString &stepText) {
  // A step that is empty or no number counts as 0, that is, as no generator.
  const int step = stepText.trimmed().toInt();
  TFieldFormatEnabling e;
  e.Generator = constant.isEmpty() && nullValue.isEmpty() && defaultValue.isEmpty() &&
                leftQuote.isEmpty() && rightQuote.isEmpty() && quoteAction <= 0 && charCase <= 0 &&
                charSet <= 0;
  e.Constant = step == 0 && nullValue.isEmpty() && defaultValue.isEmpty();
  e.NullDefault = step == 0 && constant.isEmpty();
  e.Quotes = step == 0;
  e.CaseCharset = step == 0;
  return e;
}

namespace {

// Position and size of a field of the fixed-width page; false when either
// is no number.
bool FieldPosSize(const TImportColumnMap &map, int i, int &pos, int &size) {
  const QString s = map.Source(i);
  if (!s.contains(QLatin1Char(';')))
    return false;
  bool okPos = false, okSize = false;
  // pos and size are overwritten even when the answer is false, so callers may use them only after
  // true.
  pos = s.section(QLatin1Char(';'), 0, 0).trimmed().toInt(&okPos);
  size = s.section(QLatin1Char(';'), 1, 1).trimmed().toInt(&okSize);
  return okPos && okSize;
}

QString PosSizeText(int pos, int size) {
  return QString::number(pos) + QLatin1Char(';') + QString::number(size);
}

} // namespace

// Each part is taken on its own, and one that is no number leaves the caller's value: "4;x" sets
// pos to 4 and keeps size. A closing semicolon, as in "4;10;", is accepted. Without any semicolon
// nothing changes.
void ParsePosSize(const QString &text, int &pos, int &size) {
  const qsizetype at = text.indexOf(QLatin1Char(';'));
  if (at < 0)
    return;
  bool ok = false;
  const int p = text.left(at).trimmed().toInt(&ok);
  if (ok)
    pos = p;
  QString rest = text.mid(at + 1).trimmed();
  if (rest.endsWith(QLatin1Char(';')))
    rest.chop(1);
  const int s = rest.trimmed().toInt(&ok);
  if (ok)
    size = s;
}

// Looks for the first column, after some text, that is blank in all lines, and answers the width
// from start (counted from 1) up to it. Blanks before the text belong to the width: in "ab  cd  x"
// alone, start 3 passes two blanks and "cd", stops at column 7 and gives 4. The answer is 0 when
// no line reaches start or no such column follows.
int FindTextColumnWidth(const QStringList &lines, int start) {
  if (start < 1)
    return 0;
  // The longest line that reaches the start (the first of equal length).
  int longest = -1;
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].size() >= start && (longest < 0 || lines[i].size() > lines[longest].size()))
      longest = i;
  if (longest < 0)
    return 0;
  const QString &line = lines[longest];
  bool seenText = false;
  for (int k = start; k <= line.size(); ++k) {
    const bool blank = line[k - 1].isSpace();
    if (!blank) {
      seenText = true;
      continue;
    }
    if (!seenText)
      continue;
    bool allBlank = true;
    // Lines that end before column k do not count against it.
    for (const QString &other : lines)
      if (other.size() >= k && !other[k - 1].isSpace()) {
        allBlank = false;
        break;
      }
    if (allBlank)
      return k - start;
  }
  return 0;
}

// A marker is an edge of a field, counted from 0. Source "4;6" has its edges at 4 and 10, and
// removing either clears the field; where two fields share an edge, both are cleared.
void FixedWidthMarkerRemoved(TImportColumnMap &map, int position) {
  for (int i = 0; i < map.Count(); ++i) {
    int pos = 0, size = 0;
    if (FieldPosSize(map, i, pos, size) && (position == pos || position == pos + size))
      map.Clear(i);
  }
}

void FixedWidthMarkerMoved(TImportColumnMap &map, int from, int to) {
  for (int i = 0; i < map.Count(); ++i) {
    int pos = 0, size = 0;
    if (!FieldPosSize(map, i, pos, size))
      continue;
    // Moving a start keeps the size, while moving an end changes it. With "0;4" and "4;6", moving
    // marker 4 to 5 gives "0;5" and "5;6".
    if (pos == from)
      map.SetSource(i, PosSizeText(to, size));
    else if (pos + size == from)
      map.SetSource(i, PosSizeText(pos, std::max(0, to - pos)));
  }
}

std::vector<int> FixedWidthFill(TImportColumnMap &map, const QStringList &lines) {
  std::vector<int> markers;
  if (lines.isEmpty())
    return markers;
  map.ClearAll();
  int previousEnd = 0;
  for (int i = 0; i < map.Count(); ++i) {
    const int pos = i == 0 ? 0 : previousEnd;
    // Positions count from 0 but FindTextColumnWidth counts from 1. Each field begins where the
    // last one ended, so once no width is found, this field and all later ones get the same
    // position with size 0.
    const int size = FindTextColumnWidth(lines, pos + 1);
    map.SetSource(i, PosSizeText(pos, size));
    markers.push_back(pos);
    markers.push_back(pos + size);
    previousEnd = pos + size;
  }
  return markers;
}

// Gives the same start and end pairs as FixedWidthFill, in field order; an edge shared by
// neighbouring fields appears twice.
std::vector<int> FixedWidthMarkers(const TImportColumnMap &map) {
  std::vector<int> markers;
  for (int i = 0; i < map.Count(); ++i) {
    int pos = 0, size = 0;
    if (FieldPosSize(map, i, pos, size)) {
      markers.push_back(pos);
      markers.push_back(pos + size);
    }
  }
  return markers;
}

namespace {

// The parser reads names in capitals: each sheet name takes back its
// letter case from the text it came from.
void RestoreSheetNames(Infeed3Xls::TMapRow &row, const QString &original) {
  for (int i = 0; i < row.Count(); ++i) {
    Infeed3Xls::TMapRange &r = row.Range(i);
    if (r.SheetIDType() != Infeed3Xls::sitName)
      continue;
    // The brackets make the search match a whole name, so "[Data]" is not found inside "[Data2]".
    // A name that is not found keeps the parser's capitals.
    const qsizetype at =
        original.indexOf(u'[' + r.SheetName() + u']', 0, Qt::CaseInsensitive);
    if (at >= 0)
      r.SetSheetName(original.mid(at + 1, r.SheetName().size()));
  }
}

} // namespace

QStringList XlsRangeTexts(const QString &rangeList) {
  Infeed3Xls::TMapRow row;
  Infeed3Xls::ParseMapRange(rangeList, &row);
  RestoreSheetNames(row, rangeList);
  QStringList texts;
  for (int i = 0; i < row.Count(); ++i)
    texts << row.Range(i).AsString();
  return texts;
}

// Column 3 of sheet Data gives "[Data]C-COLFINISH;", a range with no fixed last row.
QString XlsWholeColumnText(const QString &sheet, int column) {
  return QStringLiteral("[%1]%2-COLFINISH;").arg(sheet, Infeed3Xls::ColNumberToLetters(column));
}

QString XlsWholeRowText(const QString &sheet, int row) {
  return QStringLiteral("[%1]%2-ROWFINISH;").arg(sheet).arg(row);
}

// Field i gets row or column i + 1 of the sheet; fields beyond count are cleared, not left as they
// were.
void XlsAutoFill(TImportColumnMap &map, const QString &sheet, int count, bool rows) {
  for (int i = 0; i < map.Count(); ++i)
    map.SetSource(i, i >= count ? QString()
                     : rows     ? XlsWholeRowText(sheet, i + 1)
                                : XlsWholeColumnText(sheet, i + 1));
}

bool XlsRangesContainCell(const QString &rangeList, const QString &sheet, int sheetNumber, int row,
                          int col, int skipRows, int skipCols) {
  // Rows and columns count from 1, so skipRows 2 shuts out rows 1 and 2 even where a range covers
  // them.
  if (rangeList.isEmpty() || (skipRows > 0 && row <= skipRows) || (skipCols > 0 && col <= skipCols))
    return false;
  Infeed3Xls::TMapRow ranges;
  try {
    Infeed3Xls::ParseMapRange(rangeList, &ranges);
  } catch (const Exception &) {
    // The ranges before a bad one still count.
  }
  return ranges.ContainsCell(sheet, sheetNumber, row, col);
}

// i and j index the ranges in the order XlsRangeTexts gives them. If either is out of range, the
// list comes back untouched.
QString XlsSwapRanges(const QString &rangeList, int i, int j) {
  QStringList texts = XlsRangeTexts(rangeList);
  if (i < 0 || j < 0 || i >= texts.size() || j >= texts.size())
    return rangeList;
  texts.swapItemsAt(i, j);
  return texts.join(QString());
}

QString XlsDeleteRange(const QString &rangeList, int i) {
  QStringList texts = XlsRangeTexts(rangeList);
  if (i < 0 || i >= texts.size())
    return rangeList;
  texts.removeAt(i);
  return texts.join(QString());
}

namespace {

// The closing semicolon lets the text be appended straight to a selection, as XlsToggleCell and
// XlsExtendSelection do.
QString XlsCellText(const QString &sheet, int row, int col) {
  return QStringLiteral("[%1]%2%3;").arg(sheet, Infeed3Xls::ColNumberToLetters(col)).arg(row);
}

// The names' letter case is taken from `original`.
QString OptimizedRanges(const QString &rangeList, const QString &original) {
  Infeed3Xls::TMapRow ranges;
  Infeed3Xls::ParseMapRange(rangeList, &ranges);
  RestoreSheetNames(ranges, original);
  ranges.Optimize();
  return ranges.AsString();
}

} // namespace

QString XlsToggleCell(const QString &selection, const QString &sheet, int sheetNumber, int row,
                      int col) {
  Infeed3Xls::TMapRow ranges;
  Infeed3Xls::ParseMapRange(selection, &ranges);
  if (ranges.ContainsCell(sheet, sheetNumber, row, col)) {
    ranges.ExcludeCell(sheet, sheetNumber, row, col);
    // AsString of the parsed ranges has lost the names' letter case, so the old selection is
    // passed along to restore it.
    return OptimizedRanges(ranges.AsString(), selection);
  }
  const QString text = selection + XlsCellText(sheet, row, col);
  // The new text serves as its own original, because the added cell's sheet may not occur in the
  // old selection.
  return OptimizedRanges(text, text);
}

bool XlsExtendSelection(QString &selection, const QString &sheet, int sheetNumber, int anchorRow,
                        int anchorCol, int row, int col) {
  // Only a straight line along one row or column can be extended; otherwise the selection stays as
  // it is. The loop at the end depends on this, since on a slanted path it might never meet its
  // target.
  if (anchorRow != row && anchorCol != col)
    return false;
  Infeed3Xls::TMapRow ranges;
  Infeed3Xls::ParseMapRange(selection, &ranges);
  // The last range, when it holds the anchor and runs along the movement,
  // is stretched: its end on the pointer's side goes to the clicked cell,
  // out to grow it or back to shorten it.
  if (ranges.Count() > 0 && (anchorRow != row || anchorCol != col)) {
    Infeed3Xls::TMapRange &last = ranges.Range(ranges.Count() - 1);
    const bool down = anchorCol == col && last.RangeType() == Infeed3Xls::rtCol;
    const bool across = anchorRow == row && last.RangeType() == Infeed3Xls::rtRow;
    // These are references into the last range, so setting high or low below changes ranges
    // itself.
    int &first = down ? last.Row1 : last.Col1;
    int &second = down ? last.Row2 : last.Col2;
    if ((down || across) && first > 0 && second > 0 &&
        last.ContainsCell(sheet, sheetNumber, anchorRow, anchorCol)) {
      const int anchor = down ? anchorRow : anchorCol;
      const int target = down ? row : col;
      // A range may be written backwards, such as A9-A3; low and high then refer to its ends in
      // rising order.
      const bool forward = second >= first;
      int &low = forward ? first : second;
      int &high = forward ? second : first;
      // For A2-A5 with the anchor in row 2, a click in row 8 gives A2-A8 and one in row 4 gives
      // A2-A4. With the anchor in row 5, a click in row 3 moves the low end and gives A3-A5.
      if (target > anchor)
        high = target;
      else
        low = target;
      last.Update();
      selection = OptimizedRanges(ranges.AsString(), selection);
      return true;
    }
  }
  QString text = selection;
  const int dr = row > anchorRow ? 1 : row < anchorRow ? -1 : 0;
  const int dc = col > anchorCol ? 1 : col < anchorCol ? -1 : 0;
  // Walks from the anchor to the clicked cell, both included, and adds just the cells not yet
  // selected. When both are the same cell, the steps are 0 and the loop ends after one pass.
  for (int r = anchorRow, c = anchorCol;; r += dr, c += dc) {
    if (!ranges.ContainsCell(sheet, sheetNumber, r, c))
      text += XlsCellText(sheet, r, c);
    if (r == row && c == col)
      break;
  }
  selection = OptimizedRanges(text, text);
  return true;
}
