/*
 * Turns the text of a map line into a list of cell ranges and then hands the cells out one call at
 * a time. ParseMap cuts the line at its semicolons, ParseRange fills one range from each piece,
 * and ApplySkip moves the start of the first range. GetNextRange works on the front range alone,
 * with FCounter as the number of steps already taken in it, and PackRanges removes that range once
 * it is used up. Columns and rows count from 1, so 0 stands for a part that could not be read.
 */
#include "importlib/office/Infeed3XlsxMapParser.h"

#include "importlib/Infeed3.h"
#include "importlib/InfeedLocale.h"
#include "importlib/office/Infeed3BaseDocumentFile.h"

namespace {

// Only the letters A to Z fold; other letters compare as they are.
QString UpperAZ(const QString &Text) {
  QString result = Text;
  for (QChar &c : result)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - 32);
  return result;
}

bool IsUpperLetters(const QString &Text) {
  if (Text.isEmpty())
    return false;
  for (QChar c : Text)
    if (c < u'A' || c > u'Z')
      return false;
  return true;
}

int FirstDigit(const QString &Text) {
  for (qsizetype i = 0; i < Text.size(); ++i)
    if (Text[i].isDigit() && Text[i].unicode() < 128)
      return static_cast<int>(i);
  return -1;
}

// A start or end part read as a column: the keywords, letters, a cell
// reference, or a bare column number.
int PartColumn(const QString &Part) {
  const QString key = UpperAZ(Part);
  // The keywords must be tried before the letters, because ROWSTART is itself made of capitals and
  // would end as 0 in ColumnLettersToNumber. Keywords match in either case, column letters only as
  // capitals.
  if (key == QLatin1String("ROWSTART"))
    return 1;
  if (key == QLatin1String("ROWFINISH"))
    return XlsxMaxColumn;
  if (IsUpperLetters(Part))
    return ColumnLettersToNumber(Part);
  const int col = ColumnOfCellName(Part);
  if (col != 0)
    return col;
  // Reached by a part such as 12, where no letters stand before the digits.
  bool ok = false;
  const int number = Part.toInt(&ok);
  return ok && number > 0 && number <= XlsxMaxColumn ? number : 0;
}

// COLSTART and COLFINISH name rows, the two ends of a column. A part without digits, such as B,
// gives 0, by which ParseRange knows a bare column.
int PartRow(const QString &Part) {
  const QString key = UpperAZ(Part);
  if (key == QLatin1String("COLSTART"))
    return 1;
  if (key == QLatin1String("COLFINISH"))
    return XlsxMaxRow;
  return RowOfCellName(Part);
}

void SplitParts(const QString &Text, QString &Start, QString &End) {
  // The sheet prefix goes first, so a dash inside a sheet name does not split the range:
  // [My-Sheet]B2-B5 gives B2 and B5. Without a dash End stays empty.
  const qsizetype bracket = Text.indexOf(u']');
  const QString body = bracket >= 0 ? Text.mid(bracket + 1) : Text;
  const qsizetype dash = body.indexOf(u'-');
  Start = dash >= 0 ? body.left(dash) : body;
  End = dash >= 0 ? body.mid(dash + 1) : QString();
}

} // namespace

int ColumnLettersToNumber(const QString &Letters) {
  if (!IsUpperLetters(Letters) || Letters.size() > 3)
    return 0;
  int result = 0;
  // A counts as 1 and Z as 26, so XFD gives 24 * 676 + 6 * 26 + 4 = 16384. The limit of three
  // letters keeps the sum small enough for an int.
  for (QChar c : Letters)
    result = result * 26 + (c.unicode() - 64);
  return result <= XlsxMaxColumn ? result : 0;
}

QString ColumnNumberToLetters(int Column) {
  if (Column < 1 || Column > XlsxMaxColumn)
    return QString();
  QString result;
  while (Column > 0) {
    // There is no letter for zero, so 1 is taken off before each division: 28 gives B with 1 left
    // over, then A, which makes AB.
    const int rest = (Column - 1) % 26;
    result.prepend(QChar(u'A' + rest));
    Column = (Column - 1) / 26;
  }
  return result;
}

int ColumnOfCellName(const QString &CellName) {
  const int digit = FirstDigit(CellName);
  return digit < 0 ? 0 : ColumnLettersToNumber(CellName.left(digit));
}

int RowOfCellName(const QString &CellName) {
  const int digit = FirstDigit(CellName);
  if (digit < 0)
    return 0;
  bool ok = false;
  const int row = CellName.mid(digit).toInt(&ok);
  return ok && row > 0 ? row : 0;
}

// ---------------------------------------------------------------- range

TXlsxRangeDirection TXlsxRangeItem::Direction() const {
  if (FirstCol == LastCol && FirstRow == LastRow)
    return xdCell;
  // When columns and rows both differ the columns decide: B2-D5 counts as xdRowRight, and both
  // CellInRange and GetNextRange then stay in FirstRow.
  if (FirstCol == LastCol)
    return FirstRow < LastRow ? xdColDown : xdColUp;
  return FirstCol < LastCol ? xdRowRight : xdRowLeft;
}

QString TXlsxRangeItem::CellName(int Column, int Row) {
  return ColumnNumberToLetters(Column) + QString::number(Row);
}

QString TXlsxRangeItem::AsString() const {
  // ParseRange relies on this empty result to find a range it cannot use.
  if (FirstCol == 0 || FirstRow == 0)
    return QString();
  QString prefix;
  if (!SheetName.isEmpty())
    prefix = u'[' + SheetName + u']';
  else if (SheetIndex > 0)
    prefix = QStringLiteral("[:%1]").arg(SheetIndex);
  TXlsxRangeItem r = *this;
  if (r.LastCol <= 0 || r.LastRow <= 0) {
    r.LastCol = r.FirstCol;
    r.LastRow = r.FirstRow;
  }
  const QString start = CellName(r.FirstCol, r.FirstRow);
  const QString end = CellName(r.LastCol, r.LastRow);
  switch (r.Direction()) {
  case xdCell:
    return prefix + start;
  case xdColDown:
  case xdColUp:
    // The open end is tested before the open start, so a whole column B reads B1-COLFINISH. On
    // reading back, ParseRange takes the column that a keyword lacks from the other part.
    if (r.LastRow == XlsxMaxRow)
      return prefix + start + QStringLiteral("-COLFINISH");
    if (r.FirstRow == 1)
      return prefix + QStringLiteral("COLSTART-") + end;
    return prefix + start + u'-' + end;
  default:
    if (r.LastCol == XlsxMaxColumn)
      return prefix + start + QStringLiteral("-ROWFINISH");
    if (r.FirstCol == 1)
      return prefix + QStringLiteral("ROWSTART-") + end;
    return prefix + start + u'-' + end;
  }
}

bool TXlsxRangeItem::CellInRange(const TXlsxCellPoint &Cell, int ASheetIndex,
                                 const QString &ASheetName) const {
  const bool sheet = SameNameAZ(SheetName, ASheetName) || SheetIndex == ASheetIndex ||
                     (SheetName.isEmpty() && SheetIndex <= 0);
  if (!sheet)
    return false;
  switch (Direction()) {
  case xdCell:
    return Cell.Col == FirstCol && Cell.Row == FirstRow;
  case xdColDown:
    return Cell.Col == FirstCol && FirstRow <= Cell.Row && Cell.Row <= LastRow;
  case xdColUp:
    return Cell.Col == FirstCol && LastRow <= Cell.Row && Cell.Row <= FirstRow;
  case xdRowRight:
    return Cell.Row == FirstRow && FirstCol <= Cell.Col && Cell.Col <= LastCol;
  case xdRowLeft:
    return Cell.Row == FirstRow && LastCol <= Cell.Col && Cell.Col <= FirstCol;
  default:
    return false;
  }
}

void TXlsxRangeItem::Reset() {
  SheetName.clear();
  SheetIndex = 0;
  FirstCol = FirstRow = LastCol = LastRow = 0;
}

// --------------------------------------------------------------- ranges

TXlsxRangeItem *TXlsxRangeItems::Add() {
  FList.push_back(std::make_unique<TXlsxRangeItem>());
  return FList.back().get();
}

void TXlsxRangeItems::Delete(int Index) {
  FList.erase(FList.begin() + Index);
}

void TXlsxRangeItems::Reset() {
  for (auto &item : FList)
    item->Reset();
}

bool TXlsxRangeItems::CellInRanges(const TXlsxCellPoint &Cell, int ASheetIndex,
                                   const QString &ASheetName) const {
  for (const auto &item : FList)
    if (item->CellInRange(Cell, ASheetIndex, ASheetName))
      return true;
  return false;
}

QString TXlsxRangeItems::AsString() const {
  QString result;
  // Each range brings its own semicolon, so the text begins with one; ParseMap drops leading
  // semicolons when it reads such a text.
  for (const auto &item : FList)
    result += u';' + item->AsString();
  return result;
}

// ------------------------------------------------------------ map items

TXlsxMapParserItem::TXlsxMapParserItem(const QString &MapLine, int SkipRows, int SkipCols) {
  ParseMap(MapLine, SkipRows, SkipCols);
}

void TXlsxMapParserItem::ParseMap(QString Text, int SkipRows, int SkipCols) {
  if (!Text.isEmpty() && !Text.endsWith(u';'))
    Text += u';';
  const qsizetype equal = Text.indexOf(u'=');
  if (equal >= 0)
    Text.remove(0, equal + 1);
  const bool skip = SkipRows > 0 || SkipCols > 0;
  // Runs of semicolons collapse here, so B2;;D2 gives two ranges and an empty piece can mean the
  // end of the list.
  auto dropSeparators = [&Text] {
    qsizetype n = 0;
    while (n < Text.size() && Text[n] == u';')
      ++n;
    Text.remove(0, n);
  };
  dropSeparators();
  bool first = true;
  while (true) {
    const qsizetype sep = Text.indexOf(u';');
    const QString piece = (sep >= 0 ? Text.left(sep) : Text).trimmed();
    if (piece.isEmpty())
      break;
    Text.remove(0, sep >= 0 ? sep + 1 : Text.size());
    dropSeparators();
    TXlsxRangeItem *range = FRanges.Add();
    ParseRange(*range, piece);
    // ApplySkip may delete this range through PackRanges, so range must not be used after the
    // call. The first range still has index 0 here, the one PackRanges removes.
    if (first && skip)
      ApplySkip(*range, SkipRows, SkipCols);
    first = false;
  }
}

void TXlsxMapParserItem::ParseRange(TXlsxRangeItem &Range, QString Text) {
  QString start, end;
  SplitParts(Text, start, end);
  // A bare column (B, [Sheet1]B) is the whole column.
  if (PartColumn(start) != 0 && PartRow(start) == 0 && end.isEmpty()) {
    Text += QStringLiteral("1-COLFINISH");
    SplitParts(Text, start, end);
  }
  const qsizetype close = Text.indexOf(u']');
  if (Text.startsWith(u'[') && !Text.startsWith(QLatin1String("[:")) && close > 0)
    Range.SheetName = Text.mid(1, close - 1);
  if (Text.startsWith(QLatin1String("[:")) && close > 1) {
    bool ok = false;
    const int index = Text.mid(2, close - 2).toInt(&ok);
    Range.SheetIndex = ok ? index : -1;
  }
  Range.FirstCol = PartColumn(start);
  Range.FirstRow = PartRow(start);
  Range.LastCol = PartColumn(end);
  Range.LastRow = PartRow(end);
  // Each part lends the other what it lacks: in B2-COLFINISH the end takes column 2, and for the
  // single cell B7 the empty end copies both numbers.
  if (Range.FirstCol == 0)
    Range.FirstCol = Range.LastCol;
  if (Range.LastCol == 0)
    Range.LastCol = Range.FirstCol;
  if (Range.FirstRow == 0)
    Range.FirstRow = Range.LastRow;
  if (Range.LastRow == 0)
    Range.LastRow = Range.FirstRow;
  if (Range.AsString().isEmpty())
    throw EInfeedError(
        LoadInfeedString(InfeedMsg::MapValueNotValid).replace(QLatin1String("%s"), Text));
}

// Only the start moves, and the skip counts cells: B5-B9 with SkipRows 2 starts at B7. A range
// with nothing left is dropped; a single cell stays as it is.
void TXlsxMapParserItem::ApplySkip(TXlsxRangeItem &Range, int SkipRows, int SkipCols) {
  switch (Range.Direction()) {
  case xdColDown:
    Range.FirstRow += SkipRows;
    if (Range.FirstRow > Range.LastRow)
      PackRanges();
    break;
  case xdColUp:
    Range.FirstRow -= SkipRows;
    if (Range.FirstRow < Range.LastRow)
      PackRanges();
    break;
  case xdRowRight:
    Range.FirstCol += SkipCols;
    if (Range.FirstCol > Range.LastCol)
      PackRanges();
    break;
  case xdRowLeft:
    Range.FirstCol -= SkipCols;
    if (Range.FirstCol < Range.LastCol)
      PackRanges();
    break;
  default:
    break;
  }
}

void TXlsxMapParserItem::PackRanges() {
  // The counter belongs to the front range, so it must go back to 0 whenever that range goes.
  FCounter = 0;
  if (FRanges.Count() > 0)
    FRanges.Delete(0);
}

bool TXlsxMapParserItem::GetNextRange(int &Row, int &Col, QString &SheetName, int &SheetIndex) {
  while (true) {
    Row = Col = SheetIndex = 0;
    SheetName.clear();
    if (FRanges.Count() == 0)
      return false;
    // A copy, because PackRanges below may destroy the range while its values are still in use.
    const TXlsxRangeItem range = *FRanges.Items(0);
    SheetName = range.SheetName;
    SheetIndex = range.SheetIndex;
    const int n = FCounter;
    // One step of the walk: down, up, right or left.
    int dc = 0, dr = 0;
    switch (range.Direction()) {
    case xdCell:
      Col = range.FirstCol;
      Row = range.FirstRow;
      PackRanges();
      return true;
    case xdColDown:
      dr = 1;
      break;
    case xdColUp:
      dr = -1;
      break;
    case xdRowRight:
      dc = 1;
      break;
    case xdRowLeft:
      dc = -1;
      break;
    default:
      PackRanges();
      continue;
    }
    Col = range.FirstCol + dc * n;
    Row = range.FirstRow + dr * n;
    const int pos = dc != 0 ? Col : Row;
    const int last = dc != 0 ? range.LastCol : range.LastRow;
    const bool atEnd = pos == last;
    // The factor is 1 or -1, so the product is positive only past the end in the direction of the
    // walk: going up to row 2, row 1 gives (1 - 2) * -1 = 1.
    const bool beyond = (pos - last) * (dc + dr) > 0;
    ++FCounter;
    if (beyond) {
      PackRanges();
      continue;
    }
    // The range goes together with its last cell, so B2-B4 gives rows 2, 3 and 4 and the next call
    // begins the following range.
    if (atEnd)
      PackRanges();
    return true;
  }
}

// ------------------------------------------------------------ the lines

TXlsxMapParserItem *TXlsxMapParserItems::Add(const QString &MapLine, int SkipRows, int SkipCols) {
  // The line is parsed before it is stored, so a line that raises an error leaves the list as it
  // was.
  FList.push_back(std::make_unique<TXlsxMapParserItem>(MapLine, SkipRows, SkipCols));
  return FList.back().get();
}

void TXlsxMapParserItems::Delete(int Index) {
  FList.erase(FList.begin() + Index);
}
