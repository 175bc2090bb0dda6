/*
 * Turns the text of a map row, such as "A1-A10;[Data]B-COLFINISH;", into ranges over worksheet
 * cells, turns ranges back into text, and looks up the cell behind a running index. ParseMapRange
 * feeds the prepared text to TParser, which hands finished ranges to TMapRow::Add, where Prepare
 * may load the workbook and fill open ends from the sheet. Ranges reach the file and the skip
 * counts through their row and its list, so these links must be set before parsing. Update on
 * ranges, then rows, then the list keeps the cached lengths current. The functions at the end
 * check single entries: a cell, a column, a row or a sheet.
 */
#include "importlib/xls/Infeed3XLSMapParser.h"

#include <algorithm>

namespace Infeed3Xls {

namespace {

const QString kFourWords = QStringLiteral("COLSTART, COLFINISH, ROWSTART or ROWFINISH");

[[noreturn]] void Fail(const QString &message) {
  throw Exception(message);
}

[[noreturn]] void Unexpected(QChar c, int pos) {
  Fail(QStringLiteral("The symbol %1 at position %2 is unexpected").arg(c).arg(pos));
}

[[noreturn]] void Unknown(QChar c, int pos) {
  Fail(QStringLiteral("The %1 symbol at position %2 is unknown").arg(c).arg(pos));
}

bool IsLetter(QChar c) {
  return c >= u'A' && c <= u'Z';
}

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// The alphabet outside sheet names. A space is not in it, so "A1 - A5" and "A1; B2" are refused,
// while "[My Sheet]A1" passes because bracketed names are checked by IllegalInSheetName instead.
bool IsKnown(QChar c) {
  return IsLetter(c) || IsDigit(c) || c == u';' || c == u'-' || c == u'[' || c == u']' || c == u':';
}

bool IllegalInSheetName(QChar c) {
  return QStringLiteral(":\\/?*[]").contains(c);
}

// Trimmed, ASCII letters upper-cased, ";" at the end.
QString Prepare(const QString &text) {
  // Trimming comes first, so reported positions count from the first non-blank character.
  // Upper-casing replaces characters one for one and leaves positions alone; it also reaches sheet
  // names, which are therefore compared without regard to case.
  QString t = text.trimmed();
  for (QChar &c : t)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - 32);
  // The closing ";" is the sentinel the scanning loops rely on: they stop at it without testing
  // for the end of the text.
  if (!t.endsWith(u';'))
    t += u';';
  return t;
}

// Digits as a signed 32-bit number, as the range checks expect.
int ToInt(const QString &digits) {
  bool ok = false;
  const int n = digits.toInt(&ok);
  // Callers pass digits only, so what fails here is a number above 2147483647; it raises
  // EConvertError before a range check sees it.
  if (!ok)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
  return n;
}

void CheckCol(int col) {
  if (!CheckMapCol(col))
    Fail(QStringLiteral("Column %1 is out of range [%2..%3]")
             .arg(col)
             .arg(QStringLiteral("A"), QStringLiteral("IV")));
}

void CheckRow(int row) {
  if (!CheckMapRow(row))
    Fail(QStringLiteral("Row %1 is out of range [%2..%3]").arg(row).arg(1).arg(65536));
}

enum TWord { wNone, wColStart, wColFinish, wRowStart, wRowFinish };

// Expects upper-case letters, as Prepare leaves them; wNone means the letters are no keyword.
TWord WordOf(const QString &letters) {
  if (letters == u"COLSTART")
    return wColStart;
  if (letters == u"COLFINISH")
    return wColFinish;
  if (letters == u"ROWSTART")
    return wRowStart;
  if (letters == u"ROWFINISH")
    return wRowFinish;
  return wNone;
}

// Reads the prepared text character by character; positions count from 1.
class TParser {
public:
  TParser(const QString &text, TMapRow *row) : T(text), Row(row) {}

  // ParseRange either consumes a range with its ";" or raises, so the loop ends. A raise leaves
  // the ranges parsed before it in the row.
  void Run() {
    while (P < T.size())
      ParseRange();
  }

private:
  // Past the end this answers ";", so lookahead needs no bounds test and running out of text looks
  // like the end of a range.
  QChar Peek() const { return P < T.size() ? T[P] : QChar(u';'); }
  int Pos() const { return int(P) + 1; }

  // Letters from the cursor (checking every character for being known).
  QString Letters() {
    QString s;
    while (IsLetter(Peek()))
      s += T[P++];
    return s;
  }
  QString Digits() {
    QString s;
    while (IsDigit(Peek()))
      s += T[P++];
    return s;
  }
  void CheckKnown() const {
    if (!IsKnown(Peek()))
      Unknown(Peek(), Pos());
  }
  // The letters that must come next: "Letter expected" at the end of the
  // range or at anything else.
  QString ExpectedLetters() {
    // Tested before the letter check so that a character outside the alphabet is reported as
    // unknown rather than as a missing letter; the second check does the same for whatever follows
    // the letters.
    CheckKnown();
    if (Peek() == u';')
      Fail(QStringLiteral("Letter expected but %1 found (position %2)")
               .arg(QStringLiteral("end of range"))
               .arg(Pos()));
    if (!IsLetter(Peek()))
      Fail(QStringLiteral("Letter expected but %1 found (position %2)").arg(Peek()).arg(Pos()));
    const QString letters = Letters();
    CheckKnown();
    return letters;
  }

  // Reads an optional sheet prefix, "[:2]" by number or "[Data]" by name, then picks the form from
  // the first character: a digit starts a row form, letters followed by a digit a cell form,
  // letters followed by "-" a column or keyword form. The form parsers stop on the range's ";",
  // which is stepped over here.
  void ParseRange() {
    auto range = std::make_unique<TMapRange>(Row);
    CheckKnown();
    QChar c = Peek();
    if (c == u'[') {
      ++P;
      if (Peek() == u':') {
        ++P;
        QString digits;
        while (Peek() != u']') {
          if (!IsDigit(Peek()) || P >= T.size())
            Unexpected(Peek(), Pos());
          digits += T[P++];
        }
        if (digits.isEmpty())
          Unexpected(Peek(), Pos());
        ++P;
        range->SetSheetNumber(ToInt(digits));
      } else {
        QString name;
        // The loop tests the size itself because Peek's end marker ";" is a legal character in a
        // bracketed name. Without the test a missing "]" would run past the text.
        while (P < T.size() && T[P] != u']') {
          if (IllegalInSheetName(T[P]))
            Fail(QStringLiteral("Illegal char %1 in sheet name at position %2")
                     .arg(T[P])
                     .arg(Pos()));
          name += T[P++];
        }
        if (P >= T.size() || name.isEmpty())
          Fail(QStringLiteral("Illegal char %1 in sheet name at position %2")
                   .arg(Peek())
                   .arg(Pos()));
        ++P;
        range->SetSheetName(name);
      }
      CheckKnown();
      c = Peek();
    }
    // Reached by an empty range, as in "A1;;", and by a sheet prefix with nothing behind it.
    if (c == u';')
      Fail(QStringLiteral("Unexpected end of range"));
    if (c == u'-' || c == u']' || c == u':' || c == u'[')
      Unexpected(c, Pos());
    TMapRange &r = *range;
    if (IsDigit(c)) {
      ParseRowForm(r);
    } else {
      const QString letters = Letters();
      CheckKnown();
      if (IsDigit(Peek()))
        ParseCellForm(r, letters);
      else if (Peek() == u'-')
        ParseLettersDash(r, letters);
      else
        Unexpected(Peek(), Pos());
    }
    // The range's ";".
    ++P;
    // The range joins the row only when its text is fully read. Add also prepares it, so errors
    // from loading the file or finding the sheet can surface during parsing.
    Row->Add(std::move(range));
  }

  // digits "-" ROWSTART|ROWFINISH
  void ParseRowForm(TMapRange &r) {
    const QString digits = Digits();
    CheckKnown();
    if (Peek() != u';' && Peek() != u'-')
      Unexpected(Peek(), Pos());
    const int row = ToInt(digits);
    CheckRow(row);
    if (Peek() == u';')
      Unexpected(Peek(), Pos()); // a row form needs "-"
    ++P;
    const TWord w = WordAfterDash(QStringLiteral("ROWSTART or ROWFINISH"), {wRowStart, wRowFinish});
    // Both rows get the number and the columns stay open: "5-ROWFINISH" becomes row 5 read
    // forward, "5-ROWSTART" row 5 read backward. Prepare looks up the columns later.
    r.Row1 = r.Row2 = row;
    r.SetDirection(w == wRowFinish ? rdDown : rdUp);
  }

  // letters digits [ "-" (cell | word) ]
  void ParseCellForm(TMapRange &r, const QString &letters) {
    const int col = XlsColLettersToNumber(letters);
    CheckCol(col);
    const int row = ReadRowDigits();
    r.Col1 = r.Col2 = col;
    r.Row1 = r.Row2 = row;
    if (Peek() == u';')
      return;
    ++P; // "-"
    const QString second = ExpectedLetters();
    if (IsDigit(Peek())) {
      const int col2 = XlsColLettersToNumber(second);
      CheckCol(col2);
      const int row2 = ReadRowDigits();
      if (Peek() != u';')
        Unexpected(Peek(), Pos());
      r.Col2 = col2;
      r.Row2 = row2;
      if (col2 == col && row2 == row)
        return; // one cell
      // Directions serve both axes: rdDown means rising numbers, so "A1-C1" is rdDown and "C1-A1"
      // is rdUp. Cells that share neither column nor row, as in "A1-B2", are refused.
      if (col2 == col)
        r.SetDirection(row < row2 ? rdDown : rdUp);
      else if (row2 == row)
        r.SetDirection(col < col2 ? rdDown : rdUp);
      else
        Fail(QStringLiteral("Range %1 is fail. It must be COL or ROW")
                 .arg(letters + QString::number(row) + u'-' + second + QString::number(row2)));
      return;
    }
    if (Peek() != u';')
      Unexpected(Peek(), Pos());
    // Zero marks an open end. "B3-COLFINISH" keeps column 2 with rows 3 and 0, going down;
    // "B3-ROWSTART" keeps row 3 with columns 2 and 0, going up.
    switch (WordOf(second)) {
    case wColFinish:
      r.Row2 = 0;
      r.SetDirection(rdDown);
      break;
    case wColStart:
      r.Row2 = 0;
      r.SetDirection(rdUp);
      break;
    case wRowFinish:
      r.Col2 = 0;
      r.SetDirection(rdDown);
      break;
    case wRowStart:
      r.Col2 = 0;
      r.SetDirection(rdUp);
      break;
    default:
      Fail(QStringLiteral("Expect %1 but %2 found").arg(kFourWords, second));
    }
  }

  // letters "-": a column form (column - COLSTART|COLFINISH) or a word form
  // (COLSTART|COLFINISH|ROWSTART|ROWFINISH - cell).
  void ParseLettersDash(TMapRange &r, const QString &letters) {
    const int col = XlsColLettersToNumber(letters);
    ++P; // "-"
    // Letters that name a column within the limits are taken as one; only the others are tried as
    // keywords.
    if (CheckMapCol(col)) {
      const TWord w =
          WordAfterDash(QStringLiteral("COLSTART or COLFINISH"), {wColStart, wColFinish});
      r.Col1 = r.Col2 = col;
      r.SetDirection(w == wColFinish ? rdDown : rdUp);
      return;
    }
    const TWord word = WordOf(letters);
    if (word == wNone)
      Fail(QStringLiteral("Expect %1 but %2 found").arg(kFourWords, letters));
    const QString cellLetters = ExpectedLetters();
    if (!IsDigit(Peek()))
      Unexpected(Peek(), Pos());
    const int c = XlsColLettersToNumber(cellLetters);
    CheckCol(c);
    const int row = ReadRowDigits();
    if (Peek() != u';')
      Unexpected(Peek(), Pos());
    // The cell is the far end here and the near end stays 0. "COLSTART-B7" gives column 2 with
    // rows 0 and 7, going down; "COLFINISH-B7" has the same corners going up.
    r.Col2 = c;
    r.Row2 = row;
    if (word == wColStart || word == wColFinish) {
      r.Col1 = c;
      r.SetDirection(word == wColStart ? rdDown : rdUp);
    } else {
      r.Row1 = row;
      r.SetDirection(word == wRowStart ? rdDown : rdUp);
    }
  }

  // Stops at ";" or "-", since a first cell may be followed by either. Callers reading a last cell
  // must refuse the "-" themselves.
  int ReadRowDigits() {
    const QString digits = Digits();
    CheckKnown();
    if (Peek() != u';' && Peek() != u'-')
      Unexpected(Peek(), Pos());
    const int row = ToInt(digits);
    CheckRow(row);
    return row;
  }

  // After a "-": the letters of one of the allowed words, then ";".
  TWord WordAfterDash(const QString &expected, std::initializer_list<TWord> allowed) {
    // The end of the range is checked before the word, so "B-COLFINISH5" complains about the "5"
    // and not about the word.
    const QString letters = ExpectedLetters();
    if (Peek() != u';')
      Unexpected(Peek(), Pos());
    const TWord w = WordOf(letters);
    if (std::find(allowed.begin(), allowed.end(), w) == allowed.end())
      Fail(QStringLiteral("Expect %1 but %2 found").arg(expected, letters));
    return w;
  }

  QString T;
  qsizetype P = 0;
  TMapRow *Row;
};

} // namespace

// Limits are 1-based and match a BIFF8 sheet: 65536 rows and 256 columns, the last being IV (9 *
// 26 + 22 = 256).
bool CheckMapRow(int row) {
  return row >= 1 && row <= 65536;
}

bool CheckMapCol(int col) {
  return col >= 1 && col <= 256;
}

void ParseMapRange(const QString &text, TMapRow *mapRow) {
  if (text.trimmed().isEmpty())
    return;
  TParser(Prepare(text), mapRow).Run();
}

// ---------------------------------------------------------------- ranges

TxlsFile *TMapRange::XLSFile() const {
  return FMapRow ? FMapRow->XLSFile() : nullptr;
}

int TMapRange::SkipFirstRows() const {
  return FMapRow ? FMapRow->SkipFirstRows() : 0;
}

int TMapRange::SkipFirstCols() const {
  return FMapRow ? FMapRow->SkipFirstCols() : 0;
}

// Number and name exclude each other: setting one clears the other, so SheetIndex and ContainsCell
// have one criterion at most.
void TMapRange::SetSheetNumber(int n) {
  FSheetNumber = n;
  FSheetName.clear();
  FSheetIDType = sitNumber;
}

void TMapRange::SetSheetName(const QString &name) {
  FSheetName = name;
  FSheetNumber = 0;
  FSheetIDType = sitName;
}

// Copies corners, direction and sheet but not the owning row. The length is recomputed with the
// skip counts of this range's own row.
void TMapRange::Assign(const TMapRange &o) {
  Row1 = o.Row1;
  Col1 = o.Col1;
  Row2 = o.Row2;
  Col2 = o.Col2;
  FDirection = o.FDirection;
  FSheetIDType = o.FSheetIDType;
  FSheetNumber = o.FSheetNumber;
  FSheetName = o.FSheetName;
  Update();
}

// Derives the type and length from the corners, so it must run after they change. Equal columns
// make a column range even while a row end is still 0; "B3-COLFINISH" is rtCol before the sheet is
// known.
void TMapRange::Update() {
  if (Row1 > 0 && Col1 > 0 && Row1 == Row2 && Col1 == Col2)
    FRangeType = rtCell;
  else if (Row1 > 0 || Col1 > 0 || Row2 > 0 || Col2 > 0)
    FRangeType = Col1 == Col2 && Col1 > 0 ? rtCol : Row1 == Row2 && Row1 > 0 ? rtRow : rtUnknown;
  else
    FRangeType = rtUnknown;
  const int s = SkipFirstRows();
  const int t = SkipFirstCols();
  // Positions not above the skipped count start after it; an open end too.
  auto length = [](int fixed, int skipFixed, int a, int b, int skip) {
    // A range whose fixed line is skipped, or whose ends both lie in the skipped part, has no
    // cells. Otherwise the ends are moved past it: rows 1 to 10 with 2 skipped run from 3 to 10,
    // which gives 8, and rows 10 to 1 give 8 as well.
    if (fixed <= skipFixed || (a <= skip && b <= skip && (a > 0 || b > 0)))
      return 0;
    const int from = std::max(a, skip + 1);
    const int to = std::max(b, skip + 1);
    return std::abs(to - from) + 1;
  };
  switch (FRangeType) {
  case rtCol:
    FLength = length(Col1, t, Row1, Row2, s);
    break;
  case rtRow:
    FLength = length(Row1, s, Col1, Col2, t);
    break;
  case rtCell:
    FLength = Row1 > s && Col1 > t ? 1 : 0;
    break;
  default:
    FLength = 0;
  }
}

// Gives a zero-based index, or -1 without a file or while it has no sheets. A positive number
// wins, then a name; with neither, the first sheet is used. A sheet that cannot be found raises.
int TMapRange::SheetIndex() const {
  TxlsFile *file = XLSFile();
  if (!file || file->SheetCount() == 0)
    return -1;
  if (FSheetNumber > 0) {
    if (FSheetNumber > file->SheetCount())
      throw Exception(
          QStringLiteral("Sheet with number %1 is not found in the source file").arg(FSheetNumber));
    return FSheetNumber - 1;
  }
  if (!FSheetName.isEmpty()) {
    const int i = file->IndexOfName(FSheetName);
    if (i < 0)
      throw Exception(
          QStringLiteral("Sheet with name %1 is not found in the source file").arg(FSheetName));
    return i;
  }
  return 0;
}

const TxlsWorkSheet *TMapRange::Sheet() const {
  const int index = SheetIndex();
  return index < 0 ? nullptr : &XLSFile()->Sheet(index);
}

// Replaces open ends with the extent of the sheet's cells. Once filled they are ordinary corners:
// if column B ends at row 20, "B3-COLFINISH" is written back by AsString as "B3-B20". Without a
// file or sheet, or when the line has no cells, the ends stay open.
void TMapRange::Prepare() {
  // The type decides which ends are looked up, so it must be known first.
  Update();
  TxlsFile *file = XLSFile();
  if (!file)
    return;
  if (!file->Loaded())
    file->Load();
  const TxlsWorkSheet *sheet = Sheet();
  if (!sheet)
    return;
  if (FRangeType == rtRow) {
    const int first = sheet->FirstCol(Row1 - 1);
    if (first >= 0) {
      const int last = sheet->LastCol(Row1 - 1);
      // The sheet's columns are zero-based and -1 means none, hence the test above and the + 1
      // here. Going up, the start is the last filled column and the end the first.
      if (Col1 == 0)
        Col1 = (FDirection == rdUp ? last : first) + 1;
      if (Col2 == 0)
        Col2 = (FDirection == rdUp ? first : last) + 1;
    }
  } else if (FRangeType == rtCol) {
    const int first = sheet->FirstRow(Col1 - 1);
    if (first >= 0) {
      const int last = sheet->LastRow(Col1 - 1);
      // A column read down from an open start begins at row 1, whatever its first filled row is.
      if (Row1 == 0)
        Row1 = FDirection == rdUp ? last + 1 : 1;
      if (Row2 == 0)
        Row2 = (FDirection == rdUp ? first : last) + 1;
    }
  }
  // Filling the ends changes the length and can change the type: a row range whose ends meet in
  // one column becomes rtCell.
  Update();
}

// Takes the direction from the corners after they were edited. With an open end, or with equal
// ends, the corners tell nothing and the old direction stays. It relies on the type, so Update
// must run before it.
void TMapRange::NormalizeDirection() {
  if (FRangeType == rtCol && Row1 > 0 && Row2 > 0 && Row1 != Row2)
    FDirection = Row1 < Row2 ? rdDown : rdUp;
  else if (FRangeType == rtRow && Col1 > 0 && Col2 > 0 && Col1 != Col2)
    FDirection = Col1 < Col2 ? rdDown : rdUp;
  else if (FRangeType == rtCell)
    FDirection = rdUnknown;
}

QString TMapRange::AsString() const {
  QString s;
  if (FSheetIDType == sitName)
    s = u'[' + FSheetName + u']';
  else if (FSheetIDType == sitNumber)
    s = QStringLiteral("[:%1]").arg(FSheetNumber);
  auto cell = [](int col, int row) { return ColNumberToLetters(col) + QString::number(row); };
  QString body;
  // Closed ranges need no keyword, as the order of the corners shows the direction: "B7-B3" goes
  // up.
  if (Row1 > 0 && Col1 > 0 && Row2 > 0 && Col2 > 0) {
    body = cell(Col1, Row1);
    if (Row1 != Row2 || Col1 != Col2)
      body += u'-' + cell(Col2, Row2);
  } else if (FRangeType == rtCol) {
    // The keyword depends on both the direction and which end is open, mirroring the parser: down
    // with a known start is "B3-COLFINISH", down with a known end is "COLSTART-B7".
    const bool down = FDirection != rdUp;
    if (Row1 > 0)
      body = cell(Col1, Row1) + (down ? u"-COLFINISH"_qs : u"-COLSTART"_qs);
    else if (Row2 > 0)
      body = (down ? u"COLSTART-"_qs : u"COLFINISH-"_qs) + cell(Col2, Row2);
    else
      body = ColNumberToLetters(Col1) + (down ? u"-COLFINISH"_qs : u"-COLSTART"_qs);
  } else if (FRangeType == rtRow) {
    const bool down = FDirection != rdUp;
    if (Col1 > 0)
      body = cell(Col1, Row1) + (down ? u"-ROWFINISH"_qs : u"-ROWSTART"_qs);
    else if (Col2 > 0)
      body = (down ? u"ROWSTART-"_qs : u"ROWFINISH-"_qs) + cell(Col2, Row2);
    else
      body = QString::number(Row1) + (down ? u"-ROWFINISH"_qs : u"-ROWSTART"_qs);
  }
  s += body;
  return s.isEmpty() ? s : s + u';';
}

// Takes 1-based rows and columns. A range without a sheet matches on any sheet, and skipped rows
// and columns are not considered.
bool TMapRange::ContainsCell(const QString &sheetName, int sheetNumber, int row, int col) const {
  if (FSheetNumber > 0 && FSheetNumber != sheetNumber)
    return false;
  if (!FSheetName.isEmpty() && FSheetName.compare(sheetName, Qt::CaseInsensitive) != 0)
    return false;
  // Along the range: fixed is the column (row) it keeps, a/b its corners.
  auto along = [this](int pos, int a, int b) {
    // An open end reaches to the sheet's edge in the range's direction: from row 3 going down
    // covers 3 and above in number, going up 3 and below. With both ends open the whole line
    // matches.
    const bool down = FDirection != rdUp;
    if (a > 0 && b > 0)
      return pos >= std::min(a, b) && pos <= std::max(a, b);
    if (a > 0)
      return down ? pos >= a : pos <= a;
    if (b > 0)
      return down ? pos <= b : pos >= b;
    return true;
  };
  switch (FRangeType) {
  case rtCol:
    return col == Col1 && along(row, Row1, Row2);
  case rtRow:
    return row == Row1 && along(col, Col1, Col2);
  case rtCell:
    return row == Row1 && col == Col1;
  default:
    return false;
  }
}

// ---------------------------------------------------------------- rows

TxlsFile *TMapRow::XLSFile() const {
  return FMapRowList ? FMapRowList->XLSFile() : nullptr;
}

int TMapRow::SkipFirstRows() const {
  return FMapRowList ? FMapRowList->SkipFirstRows : 0;
}

int TMapRow::SkipFirstCols() const {
  return FMapRowList ? FMapRowList->SkipFirstCols : 0;
}

// Prepares the range after it is stored, so it is in the row even if Prepare raises. The row's
// length is not recounted here; call Update before looking cells up by index.
TMapRange &TMapRow::Add(std::unique_ptr<TMapRange> range) {
  FRanges.push_back(std::move(range));
  FRanges.back()->Prepare();
  return *FRanges.back();
}

void TMapRow::Delete(int index) {
  FRanges.erase(FRanges.begin() + index);
}

void TMapRow::Update() {
  FLength = 0;
  for (const auto &r : FRanges)
    FLength += r->Length();
}

// Treats the ranges as one sequence counted from 1. With lengths 3 and 5, index 4 leaves rest 1
// and lands on the first cell of the second range; ranges of length 0 are passed over. The test
// against FLength relies on an earlier Update.
const TMapRange *TMapRow::CellPosition(int index, int &row, int &col) const {
  if (index < 1 || index > FLength)
    return nullptr;
  int rest = index;
  for (const auto &r : FRanges) {
    if (rest > r->Length()) {
      rest -= r->Length();
      continue;
    }
    // Steps from the start in the range's direction. Going down, the start is moved past the
    // skipped lines just as in TMapRange::Update: rows 1 to 10 with 2 skipped give row 3 for the
    // first index. Going up, the shortened length already stops short of them.
    const int a = rest - 1;
    row = r->Row1;
    col = r->Col1;
    if (r->RangeType() == rtCol)
      row = r->Direction() == rdUp ? r->Row1 - a : std::max(r->Row1, SkipFirstRows() + 1) + a;
    else if (r->RangeType() == rtRow)
      col = r->Direction() == rdUp ? r->Col1 - a : std::max(r->Col1, SkipFirstCols() + 1) + a;
    return r.get();
  }
  return nullptr;
}

bool CellInSheet(int row, int col) {
  return row >= 1 && col >= 1 && row <= 65536 && col <= 256;
}

QString TMapRow::GetCellValue(int index) const {
  const TbiffCell *cell = GetCell(index);
  return cell ? cell->AsString() : QString();
}

const TbiffCell *TMapRow::GetCell(int index) const {
  if (!XLSFile())
    return nullptr;
  int row = 0, col = 0;
  const TMapRange *r = CellPosition(index, row, col);
  if (!r)
    return nullptr;
  const TxlsWorkSheet *sheet = r->Sheet();
  // GetCells raises outside the format's limits; the check turns such a position into "no cell". A
  // sheet read by LoadShape also yields null, as it holds no cells.
  if (!sheet || !CellInSheet(row, col))
    return nullptr;
  return sheet->GetCells(row - 1, col - 1);
}

// Compares written forms, so the argument must look like AsString's result, including the ";" and
// any ends Prepare has filled in; only case is ignored.
int TMapRow::IndexOfRange(const QString &rangeText) const {
  for (size_t i = 0; i < FRanges.size(); ++i)
    if (FRanges[i]->AsString().compare(rangeText, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

QString TMapRow::AsString() const {
  QString s;
  for (const auto &r : FRanges)
    s += r->AsString();
  return s;
}

void TMapRow::SetAsString(const QString &text) {
  FRanges.clear();
  ParseMapRange(text, this);
}

bool TMapRow::ContainsCell(const QString &sheetName, int sheetNumber, int row, int col) const {
  return std::any_of(FRanges.begin(), FRanges.end(), [&](const auto &r) {
    return r->ContainsCell(sheetName, sheetNumber, row, col);
  });
}

// Cuts the cell out of the ranges that contain it, collects the result as text and parses that
// anew, which also prepares the new ranges. Copies are edited, so the row is untouched until the
// text is complete.
void TMapRow::ExcludeCell(const QString &sheetName, int sheetNumber, int row, int col) {
  QString text;
  for (const auto &range : FRanges) {
    TMapRange r(this);
    r.Assign(*range);
    if (!r.ContainsCell(sheetName, sheetNumber, row, col)) {
      text += r.AsString();
      continue;
    }
    if (r.RangeType() == rtCell)
      continue;
    const bool isCol = r.RangeType() == rtCol;
    // References to the corners along the range let columns and rows share the code below; writing
    // to them changes r.
    int &first = isCol ? r.Row1 : r.Col1;
    int &last = isCol ? r.Row2 : r.Col2;
    const int pos = isCol ? row : col;
    const int step = r.Direction() == rdUp ? -1 : 1;
    // Removing an end shortens the range by one step. Removing from the middle splits it: B1-B10
    // without B5 becomes B1-B4 and B6-B10, and B10-B1 becomes B10-B6 and B4-B1.
    if (pos == first) {
      first += step;
    } else if (pos == last) {
      last -= step;
    } else {
      TMapRange before(this);
      // Must be copied before first is moved, as this part keeps the old start. The sheet is
      // copied too, so both parts carry its prefix.
      before.Assign(r);
      (isCol ? before.Row2 : before.Col2) = pos - step;
      before.Update();
      before.NormalizeDirection();
      text += before.AsString();
      first = pos + step;
    }
    r.Update();
    r.NormalizeDirection();
    text += r.AsString();
  }
  SetAsString(text);
}

// Joins neighbours in the list that continue each other on the same sheet. Working from the back
// lets a merged range be merged again: A1;A2;A3 becomes A1;A2-A3 and then A1-A3. It also keeps the
// indexes still to visit valid after a Delete.
void TMapRow::Optimize() {
  for (int i = Count() - 1; i >= 1; --i) {
    TMapRange &p = *FRanges[i - 1];
    TMapRange &f = *FRanges[i];
    // Sheets are compared as written, so "[:1]A1" and a plain "A2" stay apart even where both mean
    // the first sheet.
    if (p.SheetNumber() != f.SheetNumber() ||
        p.SheetName().compare(f.SheetName(), Qt::CaseInsensitive) != 0)
      continue;
    bool merged = false;
    const bool pUp = p.Direction() == rdUp;
    // The follower must start one step past the end in the same direction: B1-B4 with B5-B9 gives
    // B1-B9, and B10-B8 with B7-B5 gives B10-B5. A single cell has no direction to match.
    if (p.RangeType() == rtCol &&
        ((f.RangeType() == rtCol && f.Direction() == p.Direction()) || f.RangeType() == rtCell) &&
        f.Col1 == p.Col1 && (pUp ? p.Row2 == f.Row1 + 1 : f.Row1 == p.Row2 + 1)) {
      p.Row2 = f.Row2;
      merged = true;
    } else if (p.RangeType() == rtRow &&
               ((f.RangeType() == rtRow && f.Direction() == p.Direction()) ||
                f.RangeType() == rtCell) &&
               f.Row1 == p.Row1 && (pUp ? p.Col2 == f.Col1 + 1 : f.Col1 == p.Col2 + 1)) {
      p.Col2 = f.Col2;
      merged = true;
    } else if (p.RangeType() == rtCell) {
      const bool fUp = f.Direction() == rdUp;
      if (f.RangeType() == rtCol && f.Col1 == p.Col1) {
        // The cell one row beyond the follower's end, or one before its start.
        if (p.Row1 == f.Row2 + (fUp ? -1 : 1)) {
          p.Row1 = f.Row1;
          merged = true;
        } else if (p.Row1 == f.Row1 - (fUp ? -1 : 1)) {
          p.Row2 = f.Row2;
          merged = true;
        }
      } else if (f.RangeType() == rtRow && f.Row1 == p.Row1) {
        if (p.Col1 == f.Col2 + (fUp ? -1 : 1)) {
          p.Col1 = f.Col1;
          merged = true;
        } else if (p.Col1 == f.Col1 - (fUp ? -1 : 1)) {
          p.Col2 = f.Col2;
          merged = true;
        }
      } else if (f.RangeType() == rtCell) {
        // Two touching cells form a range in either direction; NormalizeDirection then reads it
        // from the corners, so B5;B4 becomes B5-B4 going up.
        if (f.Col1 == p.Col1 && std::abs(f.Row1 - p.Row1) == 1) {
          p.Row2 = f.Row1;
          merged = true;
        } else if (f.Row1 == p.Row1 && std::abs(f.Col1 - p.Col1) == 1) {
          p.Col2 = f.Col1;
          merged = true;
        }
      }
      if (merged) {
        // The cell has just become a column or row range, and NormalizeDirection needs the new
        // type.
        p.Update();
        p.NormalizeDirection();
      }
    }
    if (merged) {
      p.Update();
      Delete(i);
    }
  }
  Update();
}

// ---------------------------------------------------------------- lists

TMapRow &TMapRowList::Add(std::unique_ptr<TMapRow> row) {
  FRows.push_back(std::move(row));
  return *FRows.back();
}

void TMapRowList::Delete(int index) {
  FRows.erase(FRows.begin() + index);
}

// Stores the indexes of the longest and shortest rows, not their lengths; the first one wins a tie
// and an empty list gives -1. The rows' own lengths must be current.
void TMapRowList::Update() {
  FMaxRow = FMinRow = -1;
  for (int i = 0; i < Count(); ++i) {
    const int n = FRows[i]->Length();
    if (FMaxRow < 0 || n > FRows[FMaxRow]->Length())
      FMaxRow = i;
    if (FMinRow < 0 || n < FRows[FMinRow]->Length())
      FMinRow = i;
  }
}

// ---------------------------------------------------------------- entry checks

namespace {

// Refuses blank text with the caller's message. The result is never empty and ends in ";", so the
// callers can index it and scan up to that ";" without bounds tests.
QString PrepareEntry(const QString &text, const QString &emptyMessage, bool classify) {
  if (text.trimmed().isEmpty())
    Fail(emptyMessage);
  const QString t = Prepare(text);
  if (classify)
    for (int i = 0; i < t.size(); ++i)
      if (!IsKnown(t[i]))
        Unknown(t[i], i + 1);
  return t;
}

QString Shown(const QString &t, int i) {
  return t[i] == u';' ? QStringLiteral("end of range") : QString(t[i]);
}

void CheckEnd(const QString &t, int i, const QString &tooLong) {
  // The first ";" must also be the last character: "A1;B2" stops at index 2 and is refused as too
  // long.
  if (i != t.size() - 1)
    Fail(tooLong);
}

} // namespace

void ParseCell(const QString &text, int &col, int &row) {
  const QString t = PrepareEntry(text, QStringLiteral("Cell is empty"), true);
  int i = 0;
  if (!IsLetter(t[0]))
    Unexpected(t[0], 1);
  while (IsLetter(t[i]))
    ++i;
  if (!IsDigit(t[i]))
    Fail(QStringLiteral("Number expected but %1 found (position %2)").arg(Shown(t, i)).arg(i + 1));
  // The outputs are written before their range checks, so a caller must not use them after an
  // exception.
  col = XlsColLettersToNumber(t.left(i));
  CheckCol(col);
  const int start = i;
  while (IsDigit(t[i]))
    ++i;
  if (t[i] != u';')
    Unexpected(t[i], i + 1);
  row = ToInt(t.mid(start, i - start));
  CheckRow(row);
  CheckEnd(t, i, QStringLiteral("So long cell definition"));
}

void ParseCol(const QString &text, int &col) {
  const QString t = PrepareEntry(text, QStringLiteral("Col is empty"), true);
  int i = 0;
  while (IsLetter(t[i]))
    ++i;
  if (t[i] != u';' || i == 0)
    Fail(QStringLiteral("Letter expected but %1 found (position %2)").arg(Shown(t, i)).arg(i + 1));
  col = XlsColLettersToNumber(t.left(i));
  CheckCol(col);
  CheckEnd(t, i, QStringLiteral("So long col definition"));
}

static void ParseNumber(const QString &text, const QString &empty, const QString &tooLong,
                        int &value, bool checkRow) {
  const QString t = PrepareEntry(text, empty, true);
  int i = 0;
  while (IsDigit(t[i]))
    ++i;
  if (t[i] != u';' || i == 0)
    Fail(QStringLiteral("Number expected but %1 found (position %2)").arg(Shown(t, i)).arg(i + 1));
  value = ToInt(t.left(i));
  // Sheet numbers skip the row limit; whether the sheet exists shows only when a range looks it
  // up.
  if (checkRow)
    CheckRow(value);
  CheckEnd(t, i, tooLong);
}

void ParseRow(const QString &text, int &row) {
  ParseNumber(text, QStringLiteral("Row is empty"), QStringLiteral("So long row definition"), row,
              true);
}

void ParseSheetNumber(const QString &text, int &number) {
  ParseNumber(text, QStringLiteral("Sheet is empty"), QStringLiteral("So long sheet definition"),
              number, false);
}

void ParseSheetName(const QString &text, QString &name) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty())
    Fail(QStringLiteral("Sheet is empty"));
  // Does not go through Prepare, so the name keeps its case.
  const QString t = trimmed.endsWith(u';') ? trimmed : trimmed + u';';
  int i = 0;
  for (; i < t.size(); ++i) {
    // A ";" in first place is taken as part of the name, so the name is not empty; a later one
    // ends it, and text behind that is refused by CheckEnd.
    if (t[i] == u';' && i > 0)
      break;
    if (IllegalInSheetName(t[i]))
      Fail(QStringLiteral("Illegal char %1 in sheet name at position %2").arg(t[i]).arg(i + 1));
  }
  name = t.left(i);
  CheckEnd(t, i, QStringLiteral("So long sheet definition"));
}

} // namespace Infeed3Xls
