// The cells and the workbook of the BIFF8 reader.

#include "importlib/xls/Infeed3XLSFile.h"

#include "importlib/Infeed3Utils.h"
#include "platform/office/CompoundFile.h"
#include "platform/rtl/DateUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Infeed3Xls {

namespace {

[[noreturn]] void Invalid() {
  throw ExlsFileError(QStringLiteral("Error reading Excel records. File invalid"));
}

// The bytes are copied out because a value at offset 6 of a record need not lie on an address
// aligned for a double. For a NUMBER record the test asks for 14 bytes.
double DoubleAt(const QByteArray &data, int offset) {
  if (offset + 8 > data.size())
    Invalid();
  double v;
  std::memcpy(&v, data.constData() + offset, 8);
  return v;
}

QString NumberText(double v, const TFormatSettings &settings) {
  return FloatToStr(v, settings);
}

constexpr quint16 idFormula = 0x0006, idEOF = 0x000A, idName = 0x0018, idDateMode = 0x0022,
                  idBoundSheet = 0x0085, idMulRK = 0x00BD, idMulBlank = 0x00BE, idXF = 0x00E0,
                  idSST = 0x00FC, idLabelSST = 0x00FD, idBlank = 0x0201, idNumber = 0x0203,
                  idLabel = 0x0204, idBoolErr = 0x0205, idString = 0x0207, idBOF2 = 0x0209,
                  idRK = 0x027E, idFormat = 0x041E, idShrFmla = 0x04BC, idBOF8 = 0x0809,
                  idChartFrtInfo = 0x0850;

} // namespace

// ---------------------------------------------------------------- cells

TbiffCell::TbiffCell(quint16 id, QByteArray data, const TxlsGlobals *globals)
    : TbiffRecord(id, std::move(data)), FGlobals(globals) {
  // Six bytes hold row, column and XF index, two each. Checking them here lets the derived cells
  // read these three without a test of their own; whatever follows the six bytes has to be checked
  // by the class that reads it.
  if (FData.size() < 6)
    throw ExlsFileError(QStringLiteral("Record with ID 0x%1 is invalid").arg(id, 0, 16));
}

// Gives 0 without globals or for an XF number past the table. For a format the file defines itself
// the index is 49 plus its position in Formats, not the number in the file, because Parse rewrites
// the table.
int TbiffCell::FormatIndex() const {
  const quint16 xf = XFIndex();
  return FGlobals && xf < FGlobals->XFFormatIndexes.size() ? FGlobals->XFFormatIndexes[xf] : 0;
}

void TbiffCell::TypeError(const char *type) const {
  throw ExlsFileError(
      QStringLiteral("Cannot access cell '%1' as type %2").arg(CellName(), QLatin1String(type)));
}

// A plain cell holds no value, so the typed getters here just raise. A derived cell overrides
// those it can answer, and a caller should ask CellType first.
bool TbiffCell::AsBoolean() const {
  TypeError("Boolean");
}

double TbiffCell::AsFloat() const {
  TypeError("Float");
}

double TbiffCell::AsDateTime() const {
  TypeError("DateTime");
}

bool TbiffCell::IsDateOnly() const {
  if (CellType() != bctDateTime)
    return false;
  const double v = AsDateTime();
  return v == std::floor(v);
}

// Looks at the whole days of the converted value: 0.75 is a time only, 2.75 is neither a date only
// nor a time only. The type test must come first, as AsDateTime raises for cells without a date.
bool TbiffCell::IsTimeOnly() const {
  return CellType() == bctDateTime && std::trunc(AsDateTime()) == 0;
}

TbiffNumber::TbiffNumber(quint16 id, QByteArray data, const TxlsGlobals *globals)
    : TbiffCell(id, std::move(data), globals) {
  // An RK record packs its number into four bytes, a NUMBER record has a full double at the same
  // offset. The cells of a MULRK arrive here as RK records too, since the sheet reader splits them
  // before it makes cells.
  FValue = id == idRK ? DecodeRK(DWord(6)) : DoubleAt(FData, 6);
}

// The number format decides, not the value: the file stores dates as ordinary numbers. Without
// globals there are no formats to look at and the cell counts as numeric.
TbiffCellType TbiffNumber::CellType() const {
  return FGlobals && CellHasDateFormat(FormatIndex(), FGlobals->FormatTexts()) ? bctDateTime
                                                                               : bctNumeric;
}

double TbiffNumber::AsDateTime() const {
  return SpreadsheetSerialToDateTime(
      XlsSerialToDateTime(FValue, FGlobals && FGlobals->DateMode1904));
}

QString TbiffNumber::AsString() const {
  const TFormatSettings &settings = FGlobals ? FGlobals->Settings : FormatSettings;
  // Past this test FGlobals is set, because CellType gives bctDateTime only with globals; the code
  // below relies on that. With an elapsed-hours format 1.5 takes the next branch, while 0.5 goes
  // on and is shown as a time of day.
  if (CellType() == bctNumeric)
    return NumberText(FValue, settings);
  // The time of day of a span of a day or more would drop its days.
  if ((FValue >= 1 || FValue < 0) &&
      CellHasElapsedHoursFormat(FormatIndex(), FGlobals->FormatTexts()))
    return ImportElapsedTimeText(FValue);
  // Date-only is tested first: 0 is both.
  if (IsDateOnly())
    return ImportDateText(AsDateTime(), settings);
  if (IsTimeOnly())
    return ImportTimeText(AsDateTime(), settings);
  return ImportDateTimeText(AsDateTime(), settings);
}

TbiffLabel::TbiffLabel(quint16 id, QByteArray data, const TxlsGlobals *globals,
                       const TbiffRecord *chain)
    : TbiffCell(id, std::move(data), globals) {
  if (id == idLabelSST) {
    const quint32 index = DWord(6);
    // The shared strings must be loaded before any LABELSST cell is made, which holds as the
    // globals substream is parsed ahead of the sheets. Indexes are 0-based, so one equal to the
    // size is refused as well.
    if (!FGlobals || index >= FGlobals->SST.size())
      Invalid();
    FText = FGlobals->SST[index];
  } else {
    // A long label goes on in the CONTINUE records of the record read.
    TRecordCursor c{chain ? chain : this, 6};
    FText = TxlsString::CreateR(true, c).Value();
  }
}

QString TbiffBoolErr::AsString() const {
  if (Data().size() < 8)
    Invalid();
  if (IsError())
    return ErrorCodeToText(quint8(Data()[6]));
  return Data()[6] ? QStringLiteral("true") : QStringLiteral("false");
}

bool TbiffBoolErr::AsBoolean() const {
  return Data().size() > 6 && Data()[6] != 0;
}

// The error test has to come first: AsBoolean looks at the same byte 6 that holds the error code,
// and would turn a nonzero code into true.
QVariant TbiffBoolErr::AsVariant() const {
  return IsError() ? QVariant(AsString()) : QVariant(AsBoolean());
}

// Bytes 6 to 13 hold the cached result. 0xFFFF in the last two marks a result that is no number;
// as the top of a double that pattern would be a NaN, so it cannot clash with a real number. Byte
// 6 then tells the kind. The minimum of 22 bytes covers everything up to and including the token
// length at 20.
TbiffFormula::TbiffFormula(quint16 id, QByteArray data, const TxlsGlobals *globals)
    : TbiffCell(id, std::move(data), globals) {
  if (FData.size() < 22)
    throw ExlsFileError(QStringLiteral("Record with ID 0x%1 is invalid").arg(id, 0, 16));
  if (Word(12) == 0xFFFF) {
    switch (quint8(FData[6])) {
    case 0:
      // The text itself is not in this record. It comes in a STRING record after the formula, and
      // the sheet reader hands it over with SetStringResult; until then the result is an empty
      // text.
      FValue = QString();
      break;
    case 1:
      FValue = quint8(FData[8]) == 1;
      break;
    default:
      break; // an error or an empty result: no value
    }
  } else {
    FValue = DoubleAt(FData, 6);
  }
}

namespace {

// The functions whose result is always a text, by their number.
bool IsTextFunction(int id) {
  switch (id) {
  case 13:  // DOLLAR
  case 14:  // FIXED
  case 30:  // REPT
  case 31:  // MID
  case 48:  // TEXT
  case 111: // CHAR
  case 112: // LOWER
  case 113: // UPPER
  case 114: // PROPER
  case 115: // LEFT
  case 116: // RIGHT
  case 118: // TRIM
  case 119: // REPLACE
  case 120: // SUBSTITUTE
  case 130: // T
  case 162: // CLEAN
  case 336: // CONCATENATE
    return true;
  default:
    return false;
  }
}

// What the token list of a FORMULA record says of its result: whether it
// is a text for sure, and the text where the formula is made of text
// constants and "&" only.
struct TTextResult {
  // Constant implies GivesText, and Text is filled only together with Constant. With all three at
  // their defaults nothing is known of the result.
  bool GivesText = false;
  bool Constant = false;
  QString Text;
};

// Walks the tokens, which stand in postfix order, so the last token that makes or changes a value
// decides the kind of the result. For ="a"&"b" the tokens are a, b, &: the two constants are
// stacked, the & joins them to "ab", and one text is left, which makes the result constant. A
// token that cannot be read gives the default result instead of raising, so the cached value
// stands.
TTextResult ReadTextResult(const QByteArray &data) {
  TTextResult r;
  if (data.size() < 22)
    return r;
  // The length stated in the record is cut to the bytes present, so reads below that test against
  // size also stay inside the data.
  const int size =
      std::min<int>(qFromLittleEndian<quint16>(data.constData() + 20), int(data.size()) - 22);
  const char *t = data.constData() + 22;
  const auto word = [&](int at) { return qFromLittleEndian<quint16>(t + at); };
  std::vector<QString> texts;
  bool constant = true;
  bool lastIsText = false;
  int pos = 0;
  while (pos < size) {
    const quint8 token = quint8(t[pos]);
    int n = 0;
    bool operative = true; // a token that makes or changes a value
    bool text = false;
    if (token == 0x01 || token == 0x02) {
      n = 5;
      constant = false;
    } else if (token >= 0x03 && token <= 0x16) {
      n = 1;
      if (token == 0x15) { // parentheses: only how the formula is shown
        operative = false;
      } else if (token == 0x08 && texts.size() >= 2) {
        // The right operand lies on top, so it is taken off first and appended to the left one.
        // The stack holds text constants only: in "a"&("b"&A1) the first & joins "a" and "b"
        // although that is not what it stands for. This does no harm, because A1 has already
        // cleared `constant` and the joined text is not used.
        const QString right = texts.back();
        texts.pop_back();
        texts.back() += right;
        text = true;
      } else {
        // A & gives a text whatever its operands are, even if they are not known here; the other
        // tokens of this group are not counted as giving one.
        text = token == 0x08;
        constant = false;
      }
    } else if (token == 0x17) {
      if (pos + 3 > size)
        return TTextResult();
      // One byte of character count, one of options whose lowest bit says two bytes per character,
      // then the characters. Three wide characters make n = 3 + 3 * 2 = 9.
      const int count = quint8(t[pos + 1]);
      const bool wide = (quint8(t[pos + 2]) & 1) != 0;
      n = 3 + count * (wide ? 2 : 1);
      if (pos + n > size)
        return TTextResult();
      QString s;
      for (int i = 0; i < count; ++i)
        s += wide ? QChar(word(pos + 3 + 2 * i)) : QChar(quint8(t[pos + 3 + i]));
      texts.push_back(s);
      text = true;
    } else if (token == 0x19) {
      if (pos + 4 > size)
        return TTextResult();
      const quint8 flags = quint8(t[pos + 1]);
      n = 4;
      // This flag brings a table of jump offsets behind the four bytes, one more than the count
      // stated: a count of 3 gives n = 4 + 2 * 4 = 12. Without stepping over it the offsets would
      // be read as tokens.
      if (flags & 0x04)
        n += 2 * (word(pos + 2) + 1);
      // Spaces and the volatile mark change nothing; IF, CHOOSE and their
      // jumps leave the value to the function that follows.
      operative = (flags & 0x10) != 0;
      if (operative || (flags & 0x0E))
        constant = false;
    } else if (token == 0x1C || token == 0x1D) {
      n = 2;
      constant = false;
    } else if (token == 0x1E) {
      n = 3;
      constant = false;
    } else if (token == 0x1F) {
      n = 9;
      constant = false;
    } else if (token >= 0x20 && token < 0x80) {
      constant = false;
      // Operand tokens come in three classes, 0x20, 0x40 and 0x60 upwards, that differ in the kind
      // of value wanted but not in size. Folding them into the first lets one case serve all
      // three: 0x44 and 0x64 both become 0x24.
      switch ((token & 0x1F) | 0x20) {
      case 0x20:
        n = 8;
        break;
      case 0x21:
        n = 3;
        if (pos + 3 <= size)
          text = IsTextFunction(word(pos + 1));
        break;
      case 0x22:
        n = 4;
        // A function with a variable number of arguments has its argument count in the first byte,
        // so its number starts one byte later than in the case above. The top bit is a flag and no
        // part of the number.
        if (pos + 4 <= size)
          text = IsTextFunction(word(pos + 2) & 0x7FFF);
        break;
      case 0x23:
      case 0x24:
      case 0x2A:
      case 0x2C:
        n = 5;
        break;
      case 0x25:
      case 0x2B:
      case 0x2D:
        n = 9;
        break;
      case 0x26:
      case 0x27:
      case 0x28:
      case 0x39:
      case 0x3A:
      case 0x3C:
        n = 7;
        break;
      case 0x29:
        n = 3;
        break;
      case 0x3B:
      case 0x3D:
        n = 11;
        break;
      default:
        return TTextResult(); // a token not known here: nothing is said
      }
    } else {
      return TTextResult();
    }
    if (operative)
      lastIsText = text;
    pos += n;
  }
  r.GivesText = lastIsText;
  // More than one text left means that some constants were not joined with &, so none of them
  // alone is the result.
  r.Constant = r.GivesText && constant && texts.size() == 1;
  if (r.Constant)
    r.Text = texts.front();
  return r;
}

} // namespace

// Only a cached number is questioned. If the formula consists of text constants, their text takes
// its place; a cached text or boolean is given as it was read. AsString follows the same rule, so
// the two have to be changed together.
QVariant TbiffFormula::AsVariant() const {
  if (FValue.typeId() == QMetaType::Double) {
    const TTextResult r = ReadTextResult(FData);
    if (r.Constant)
      return r.Text;
  }
  return FValue;
}

// True where the file caches a number although the formula must yield a text that cannot be worked
// out here, such as =UPPER(A1). For ="a"&"b" it is false, because AsString and AsVariant supply
// "ab" themselves.
bool TbiffFormula::LacksItsText() const {
  if (FValue.typeId() != QMetaType::Double)
    return false;
  const TTextResult r = ReadTextResult(FData);
  return r.GivesText && !r.Constant;
}

QString TbiffFormula::AsString() const {
  if (FValue.typeId() == QMetaType::Double) {
    const TTextResult r = ReadTextResult(FData);
    if (r.Constant)
      return r.Text;
  }
  switch (FValue.typeId()) {
  case QMetaType::Double:
    return NumberText(FValue.toDouble(), FGlobals ? FGlobals->Settings : FormatSettings);
  case QMetaType::Bool:
    return FValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  default:
    return FValue.toString();
  }
}

// Matches a formula whose whole token list is one reference to a formula kept elsewhere: 22 bytes
// up to the tokens, then the token 0x01 with a row and a column, 27 in all.
bool TbiffFormula::IsExp() const {
  return FData.size() == 27 && Word(20) == 5 && quint8(FData[22]) == 0x01;
}

// Row plus 65536 times column of the cell the reference names; row 4 and column 2 give 131076.
// Parse builds the same number from the first row and column of an SHRFMLA record, so both must
// keep this form. Valid only where IsExp is true, as the bytes read lie past the 22 the
// constructor checks.
quint32 TbiffFormula::Key() const {
  return quint32(Word(23)) + 65536u * Word(25);
}

void TbiffFormula::MixShared(const QByteArray &sharedData) {
  if (sharedData.size() < 10)
    Invalid();
  // Built on a copy: a failure leaves the formula as it was read.
  const QByteArray original = FData;
  // The first 20 bytes of the formula stay: place, format, cached result and flags. In the shared
  // record the range and two more bytes take up 8, followed by the token length and the tokens.
  // The length therefore lands at offset 20 and the tokens at 22, as in an ordinary formula.
  FData = FData.left(20) + sharedData.mid(8);
  try {
    ArrangeSharedTokens();
  } catch (...) {
    FData = original;
    throw;
  }
}

// Turns the relative references of a shared formula into those of this cell, in place. No token
// changes its size, so the token length and the later offsets stay valid. Anything the walk cannot
// measure raises, and MixShared then puts the old data back.
void TbiffFormula::ArrangeSharedTokens() {
  const int row = Row();
  const int col = Col();
  const int end = 22 + Word(20);
  if (end > FData.size())
    Invalid();
  auto unsupported = [&](quint8 token) {
    throw Exception(QStringLiteral("Formula at Row %1, column %2 is not supported. Token Id: 0x%3")
                        .arg(row + 1)
                        .arg(col + 1)
                        .arg(token, 2, 16, QChar(u'0')));
  };
  // The top bit of the column field marks a relative row, the next one a relative column. Rows
  // wrap at 65536 and columns at 256, so offsets can point backwards: in row 10 a stored row of
  // 0xFFFF becomes 9, and in column 3 a column field of 0xC0FE becomes 0xC001, its flags kept. The
  // column field lies behind the row field in each call, so testing its end covers both.
  auto absolute = [&](int rowAt, int colAt) {
    if (colAt + 2 > end)
      Invalid();
    quint16 r = qFromLittleEndian<quint16>(FData.constData() + rowAt);
    quint16 c = qFromLittleEndian<quint16>(FData.constData() + colAt);
    if (c & 0x8000)
      r = quint16(r + row);
    if (c & 0x4000)
      c = quint16((c & 0xFF00) | ((c + col) & 0xFF));
    qToLittleEndian(r, FData.data() + rowAt);
    qToLittleEndian(c, FData.data() + colAt);
  };
  int pos = 22;
  while (pos < end) {
    const quint8 t = quint8(FData[pos]);
    int size = 0;
    if (t >= 0x03 && t <= 0x16) {
      size = 1;
    } else if (t == 0x17) {
      size = 1 + GetXlsStrSize(FData, pos + 1, 1);
    } else if (t == 0x19) {
      if (pos + 4 > FData.size())
        Invalid();
      size = 4;
      if (quint8(FData[pos + 1]) & 0x04)
        size += 2 * (qFromLittleEndian<quint16>(FData.constData() + pos + 2) + 1);
    } else if (t == 0x1C || t == 0x1D) {
      size = 2;
    } else if (t == 0x1E) {
      size = 3;
    } else if (t == 0x1F) {
      size = 9;
    } else if (t == 0x21 || t == 0x41 || t == 0x61) {
      size = 3;
    } else if (t == 0x22 || t == 0x42 || t == 0x62) {
      size = 4;
    } else if (t == 0x20 || t == 0x40) {
      size = 8;
    } else if (t == 0x23 || t == 0x43 || t == 0x63) {
      size = 5;
    } else if (t == 0x24 || t == 0x44 || t == 0x64 || t == 0x2A || t == 0x4A || t == 0x6A ||
               t == 0x2C || t == 0x4C || t == 0x6C) {
      size = 5;
      // Subtracting 8 turns the token that holds offsets into the plain reference of the same
      // class, for example 0x4C into 0x44, since the fields hold real positions once `absolute`
      // has run.
      if ((t & 0x1F) == 0x0C)
        FData[pos] = char(t - 8);
      absolute(pos + 1, pos + 3);
    } else if (t == 0x25 || t == 0x45 || t == 0x65 || t == 0x2B || t == 0x4B || t == 0x6B ||
               t == 0x2D || t == 0x4D || t == 0x6D) {
      size = 9;
      if ((t & 0x1F) == 0x0D)
        FData[pos] = char(t - 8);
      absolute(pos + 1, pos + 5);
      absolute(pos + 3, pos + 7);
    } else if (t == 0x39 || t == 0x59 || t == 0x79) {
      size = 7;
    } else if (t == 0x3A || t == 0x5A || t == 0x7A || t == 0x3C || t == 0x5C || t == 0x7C) {
      size = 7;
      // A reference to another sheet has a two-byte sheet index ahead of the row, so its fields
      // start at 3 instead of 1.
      absolute(pos + 3, pos + 5);
    } else if (t == 0x3B || t == 0x5B || t == 0x7B || t == 0x3D || t == 0x5D || t == 0x7D) {
      size = 11;
      absolute(pos + 3, pos + 7);
      absolute(pos + 5, pos + 9);
    } else {
      // This raises, so a size of 0 does not reach the step below, where it would keep the loop on
      // the same token for good.
      unsupported(t);
    }
    pos += size;
  }
}

// ---------------------------------------------------------------- globals

QStringList TxlsGlobals::FormatTexts() const {
  // The order matters: text j belongs to the format index 49 + j that Parse writes into
  // XFFormatIndexes. If the file's first FORMAT has the number 164, an XF naming 164 ends up with
  // 49, and its text is the first one here. Sorting or filtering this list would give cells the
  // wrong format.
  QStringList texts;
  for (const auto &f : Formats)
    texts << f.second;
  return texts;
}

QString TxlsGlobals::GetFormat(int id) const {
  for (const auto &f : Formats)
    if (f.first == id)
      return f.second;
  return BuiltInNumberFormat(id);
}

// ---------------------------------------------------------------- sheets

namespace {

// Puts a cell into its row in column order; a later cell of the same place
// replaces the one before.
void PutInRow(std::vector<std::unique_ptr<TbiffCell>> &cells, std::unique_ptr<TbiffCell> cell) {
  // The row must already be sorted by column with each column at most once, and it is left that
  // way. GetCells relies on this for its binary search.
  const int col = cell->Col();
  auto it = std::lower_bound(cells.begin(), cells.end(), col,
                             [](const auto &c, int n) { return c->Col() < n; });
  if (it != cells.end() && (*it)->Col() == col)
    *it = std::move(cell);
  else
    cells.insert(it, std::move(cell));
}

const std::vector<std::unique_ptr<TbiffCell>> &NoCells() {
  static const std::vector<std::unique_ptr<TbiffCell>> none;
  return none;
}

} // namespace

// Raises for a place outside the limits of the format, 65536 rows by 256 columns, but gives
// nullptr for one inside them that has no cell. A sheet loaded for its shape only has no rows
// stored, so every valid place gives nullptr there.
TbiffCell *TxlsWorkSheet::GetCells(int row, int col) const {
  if (row < 0 || row > 65535)
    throw ExlsFileError(QStringLiteral("Invalid Row (%1)").arg(row));
  if (col < 0 || col > 255)
    throw ExlsFileError(QStringLiteral("Invalid Column (%1)").arg(col));
  if (row >= int(FRows.size()) || col >= ColCount())
    return nullptr;
  const auto &cells = FRows[row];
  const auto it = std::lower_bound(cells.begin(), cells.end(), col,
                                   [](const auto &cell, int c) { return cell->Col() < c; });
  return it != cells.end() && (*it)->Col() == col ? it->get() : nullptr;
}

const std::vector<std::unique_ptr<TbiffCell>> &TxlsWorkSheet::RowCells(int row) const {
  // Where cells are not held, a row the sheet has still gives an empty list rather than an error,
  // so callers can loop over RowCount in both modes. A row outside the sheet raises through at().
  if (!FHoldsCells && row >= 0 && row < RowCount())
    return NoCells();
  return FRows.at(row);
}

int TxlsWorkSheet::FirstCol(int row) const {
  return row >= 0 && row < RowCount() ? FRowSpans[row].First : -1;
}

int TxlsWorkSheet::LastCol(int row) const {
  return row >= 0 && row < RowCount() ? FRowSpans[row].Last : -1;
}

int TxlsWorkSheet::FirstRow(int col) const {
  return col >= 0 && col < ColCount() ? FColSpans[col].First : -1;
}

int TxlsWorkSheet::LastRow(int col) const {
  return col >= 0 && col < ColCount() ? FColSpans[col].Last : -1;
}

// Keeps the used spans of rows and columns, with or without cells behind them. A row smaller than
// the largest so far clears FInRowOrder: rows 1, 3, 2 do, rows 1, 1, 3 do not. TxlsRowReader
// depends on that flag to choose between streaming and reading the sheet whole.
void TxlsWorkSheet::AddPlace(int row, int col) {
  if (row >= RowCount())
    FRowSpans.resize(row + 1);
  if (col >= ColCount())
    FColSpans.resize(col + 1);
  FRowSpans[row].Take(col);
  FColSpans[col].Take(row);
  if (row < FLastRow)
    FInRowOrder = false;
  FLastRow = std::max(FLastRow, row);
}

void TxlsWorkSheet::AddCell(std::unique_ptr<TbiffCell> cell) {
  const int row = cell->Row();
  AddPlace(row, cell->Col());
  if (!FHoldsCells)
    return;
  if (row >= int(FRows.size()))
    FRows.resize(row + 1);
  PutInRow(FRows[row], std::move(cell));
}

// ---------------------------------------------------------------- file

namespace {

// The record stream of a workbook, read record by record with the CONTINUE
// records gathered onto the record before them.
class TRecordStream {
public:
  // Holds a reference to the bytes, not a copy, so they have to outlive the stream. PeekId and
  // Read expect the caller to have checked HasHeader.
  explicit TRecordStream(const QByteArray &bytes, qsizetype start = 0)
      : FBytes(bytes), FPos(start) {}
  qsizetype Pos() const { return FPos; }
  void Seek(qsizetype pos) { FPos = pos; }
  bool HasHeader() const { return FPos + 4 <= FBytes.size(); }
  quint16 PeekId() const { return qFromLittleEndian<quint16>(FBytes.constData() + FPos); }
  std::unique_ptr<TbiffRecord> Read() {
    auto record = ReadOne();
    while (HasHeader()) {
      const quint16 next = PeekId();
      if (next == kBiffContinueId) {
        record->LastOfChain()->AddContinue(ReadOne());
      } else {
        // A STRING record carries the text result of a formula, so it is accepted directly after a
        // formula or after the shared formula that may stand between the two.
        if (next == idString && record->ID() != idFormula && record->ID() != idShrFmla)
          Invalid();
        break;
      }
    }
    return record;
  }
  // A record read in place, where no CONTINUE follows it and Read would
  // find nothing wrong with what follows; false (nothing read) otherwise.
  bool ReadPlain(quint16 &id, const char *&data, int &size) {
    if (!HasHeader())
      return false;
    id = PeekId();
    size = qFromLittleEndian<quint16>(FBytes.constData() + FPos + 2);
    const qsizetype next = FPos + 4 + size;
    if (next > FBytes.size())
      return false;
    if (next + 4 <= FBytes.size()) {
      const quint16 following = qFromLittleEndian<quint16>(FBytes.constData() + next);
      if (following == kBiffContinueId || following == idString)
        return false;
    }
    // Points into the stream itself, nothing is copied. The caller must copy what it wants to keep
    // beyond the life of the bytes.
    data = FBytes.constData() + FPos + 4;
    FPos = next;
    return true;
  }
  // Reads a record within a substream: a stream that ends inside it is broken.
  std::unique_ptr<TbiffRecord> ReadInSubstream() {
    if (!HasHeader())
      Invalid();
    return Read();
  }
  // Steps from header to header without looking at the contents and ends just after the first EOF
  // record. A record reaching past the end of the bytes raises.
  void SkipSubstream() {
    for (;;) {
      if (!HasHeader())
        Invalid();
      const quint16 id = PeekId();
      const quint16 size = qFromLittleEndian<quint16>(FBytes.constData() + FPos + 2);
      if (FPos + 4 + size > FBytes.size())
        Invalid();
      FPos += 4 + size;
      if (id == idEOF)
        return;
    }
  }

private:
  std::unique_ptr<TbiffRecord> ReadOne() {
    const quint16 id = PeekId();
    const quint16 size = qFromLittleEndian<quint16>(FBytes.constData() + FPos + 2);
    if (FPos + 4 + size > FBytes.size())
      Invalid();
    auto record = std::make_unique<TbiffRecord>(id, FBytes.mid(FPos + 4, size));
    FPos += 4 + size;
    return record;
  }

  const QByteArray &FBytes;
  qsizetype FPos = 0;
};

void CheckBof(const TbiffRecord &bof) {
  if (bof.Word(0) != 0x0600)
    throw Exception(QStringLiteral("File is saved with an invalid Excel version"));
}

// The cell object of a record; nullptr for a record that is no cell.
std::unique_ptr<TbiffCell> MakeCell(TbiffRecord &raw, const TxlsGlobals *globals) {
  // Labels alone get the whole record chain, as their text may run on into CONTINUE records; the
  // other cells are built from the data of the first record.
  QByteArray data = raw.Data();
  std::unique_ptr<TbiffCell> cell;
  switch (raw.ID()) {
  case idBlank:
    cell = std::make_unique<TbiffCell>(raw.ID(), data, globals);
    break;
  case idNumber:
  case idRK:
    cell = std::make_unique<TbiffNumber>(raw.ID(), data, globals);
    break;
  case idBoolErr:
    cell = std::make_unique<TbiffBoolErr>(raw.ID(), data, globals);
    break;
  case idFormula:
    cell = std::make_unique<TbiffFormula>(raw.ID(), data, globals);
    break;
  case idLabel:
  case idLabelSST:
    cell = std::make_unique<TbiffLabel>(raw.ID(), data, globals, &raw);
    break;
  default:
    break;
  }
  return cell;
}

// The cell records of one worksheet substream, from after its BOF to its
// EOF: each step gives the cells of the next record that has any (a MULRK
// gives several, all of one row), or only where they lie. An embedded
// chart's substream is stepped over; a STRING record gives its text to the
// formula cell just before it. The plain cell records (numbers, shared
// texts, blanks) are taken in place; where only the places are wanted they
// are checked as the cells would check them, without making the cells.
class TSheetRecords {
public:
  TSheetRecords(const QByteArray &stream, qsizetype start, const TxlsGlobals *globals,
                std::vector<std::unique_ptr<TbiffRecord>> *shared = nullptr)
      : FIn(stream, start), FGlobals(globals), FShared(shared) {}

  qsizetype Pos() const { return FIn.Pos(); }

  // Appends the cells of the next cell record to `out`; false at the EOF.
  bool Next(std::vector<std::unique_ptr<TbiffCell>> &out) { return Step(&out); }
  // The place of the next cell record: its row and the first of `count`
  // columns; false at the EOF.
  bool NextPlace(int &row, int &col, int &count) {
    if (!Step(nullptr))
      return false;
    row = FRow;
    col = FCol;
    count = FCount;
    return true;
  }

private:
  [[noreturn]] static void Refused(quint16 id) {
    throw ExlsFileError(QStringLiteral("Record with ID 0x%1 is invalid").arg(id, 0, 16));
  }
  [[noreturn]] static void ReadError() {
    throw ExlsFileError(QStringLiteral("Error reading record"));
  }

  // A plain record in place: true where it was one (its cells given or its
  // place set), false where it needs the full reading.
  bool StepPlain(std::vector<std::unique_ptr<TbiffCell>> *out) {
    const quint16 id = FIn.PeekId();
    // Formulas and unshared labels are left to the full reading: a formula may be followed by a
    // STRING record that has to find it, a label may go on in a CONTINUE record.
    if (id != idNumber && id != idRK && id != idLabelSST && id != idBlank && id != idMulRK &&
        id != idMulBlank)
      return false;
    quint16 rid;
    const char *d;
    int size;
    if (!FIn.ReadPlain(rid, d, size))
      return false;
    // Another cell has come, so a STRING record further on no longer belongs to the formula before
    // it.
    FCurrent = nullptr;
    FFormula.reset();
    if (size < 6)
      Refused(rid);
    FRow = qFromLittleEndian<quint16>(d);
    FCol = qFromLittleEndian<quint16>(d + 2);
    FCount = 1;
    if (rid == idMulRK || rid == idMulBlank) {
      const int entry = rid == idMulRK ? 6 : 2;
      // Row and first column take four bytes, the last column at the end two more; the rest are
      // entries. An entry is XF index and RK number (6 bytes) or just the XF index (2 bytes). A
      // MULRK of 24 bytes gives (24 - 6) / 6 = 3 cells. The last column itself is not consulted.
      FCount = (size - 6) / entry;
      if (out)
        for (int k = 0; k < FCount; ++k) {
          QByteArray cell(4 + entry, Qt::Uninitialized);
          std::memcpy(cell.data(), d, 2);
          // The column is cut to 16 bits, and Parse does the same when it records places only. The
          // two must agree, or the shape of a sheet would differ from its cells.
          qToLittleEndian<quint16>(quint16(FCol + k), cell.data() + 2);
          std::memcpy(cell.data() + 4, d + 4 + entry * k, entry);
          if (rid == idMulRK)
            out->push_back(std::make_unique<TbiffNumber>(idRK, std::move(cell), FGlobals));
          else
            out->push_back(std::make_unique<TbiffCell>(idBlank, std::move(cell), FGlobals));
        }
      return true;
    }
    if (out) {
      QByteArray data(d, size);
      if (rid == idBlank)
        out->push_back(std::make_unique<TbiffCell>(rid, std::move(data), FGlobals));
      else if (rid == idLabelSST)
        out->push_back(std::make_unique<TbiffLabel>(rid, std::move(data), FGlobals));
      else
        out->push_back(std::make_unique<TbiffNumber>(rid, std::move(data), FGlobals));
      return true;
    }
    // The checks the cell would make.
    if (rid == idNumber && size < 14)
      Invalid();
    // Lets a file that fails when its cells are loaded also fail when only its shape is, instead
    // of later while the rows are read.
    if ((rid == idRK || rid == idLabelSST) && size < 10)
      ReadError();
    if (rid == idLabelSST && qFromLittleEndian<quint32>(d + 6) >= FGlobals->SST.size())
      Invalid();
    return true;
  }

  bool Step(std::vector<std::unique_ptr<TbiffCell>> *out) {
    // Once the EOF is reached further calls read nothing, so Pos stays just behind this sheet.
    // Parse continues from there.
    if (FEnded)
      return false;
    for (;;) {
      if (!FIn.HasHeader())
        Invalid();
      if (StepPlain(out)) {
        // A record without entries has been consumed but gives no cell. Returning true for it
        // would break the promise that a true result brings at least one cell, on which
        // TxlsRowReader calls front().
        if (FCount > 0)
          return true;
        continue;
      }
      auto r = FIn.ReadInSubstream();
      const quint16 rid = r->ID();
      if (rid == idEOF) {
        FEnded = true;
        FCurrent = nullptr;
        FFormula.reset();
        return false;
      }
      if (rid == idBOF8 || rid == idBOF2) {
        // An embedded chart: its substream holds no cells of the sheet.
        FIn.SkipSubstream();
        continue;
      }
      if (rid == idMulRK || rid == idMulBlank) {
        // A MULRK or MULBLANK with CONTINUE records: its first record holds
        // the cells.
        const QByteArray &d = r->Data();
        if (d.size() < 6)
          Refused(rid);
        const int entry = rid == idMulRK ? 6 : 2;
        FRow = r->Word(0);
        FCol = r->Word(2);
        FCount = (int(d.size()) - 6) / entry;
        FCurrent = nullptr;
        FFormula.reset();
        if (out)
          for (int k = 0; k < FCount; ++k) {
            QByteArray cell = d.left(2) + QByteArray(2, '\0') + d.mid(4 + entry * k, entry);
            qToLittleEndian<quint16>(quint16(FCol + k), cell.data() + 2);
            TbiffRecord raw(rid == idMulRK ? idRK : idBlank, cell);
            out->push_back(MakeCell(raw, FGlobals));
          }
        if (FCount > 0)
          return true;
      } else if (rid == idShrFmla) {
        // FCurrent is left alone here, because the STRING record with the formula's text comes
        // after its shared formula. Without a list to collect into, the record is dropped.
        if (FShared)
          FShared->push_back(std::move(r));
      } else if (rid == idString) {
        // Only the formula cell read last takes it: one that a later cell
        // replaced is gone.
        if (!FCurrent)
          Invalid();
        TRecordCursor c{r.get(), 0};
        FCurrent->SetStringResult(TxlsString::CreateR(true, c).Value());
      } else if (auto cell = MakeCell(*r, FGlobals)) {
        // FCurrent points to a cell that the caller owns once it is in `out`. The caller may move
        // the pointer elsewhere but must keep the cell alive until the next step, which may still
        // write the text of a STRING record into it.
        FCurrent = rid == idFormula ? static_cast<TbiffFormula *>(cell.get()) : nullptr;
        FRow = cell->Row();
        FCol = cell->Col();
        FCount = 1;
        if (out) {
          FFormula.reset();
          out->push_back(std::move(cell));
        } else {
          // Kept while a STRING record may follow it.
          FFormula = FCurrent ? std::move(cell) : nullptr;
        }
        return true;
      }
    }
  }

  TRecordStream FIn;
  const TxlsGlobals *FGlobals;
  std::vector<std::unique_ptr<TbiffRecord>> *FShared;
  TbiffFormula *FCurrent = nullptr;
  std::unique_ptr<TbiffCell> FFormula; // the formula of FCurrent, where no one else holds it
  bool FEnded = false;
  int FRow = 0, FCol = 0, FCount = 0;
};

} // namespace

int TxlsFile::IndexOfName(const QString &name) const {
  for (size_t i = 0; i < FSheets.size(); ++i)
    if (FSheets[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

void TxlsFile::Clear() {
  // The settings belong to the caller, not to the file read, so they survive the reset of the
  // globals. FileName is not touched either, which lets Load clear first and then read by it.
  const TFormatSettings settings = FGlobals.Settings;
  FGlobals = TxlsGlobals();
  FGlobals.Settings = settings;
  FSheets.clear();
  FStream.clear();
  FLoaded = false;
}

QByteArray TxlsFile::ReadWorkbookStream() const {
  if (FileName.isEmpty())
    throw ExlsFileError(QStringLiteral("File name is not defined"));
  if (!QFileInfo(FileName).isFile())
    throw ExlsFileError(QStringLiteral("File %1 does not exist").arg(FileName));
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw ExlsFileError(file.errorString());
  // The eight bytes are the signature of a compound file. Without them the file is taken as a bare
  // record stream; as peek does not move the position, readAll still returns it from the first
  // byte.
  const QByteArray head = file.peek(8);
  if (head != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
    return file.readAll();
  file.close();
  TCompoundFileReader reader(FileName);
  // The root storage's "Workbook", by its exact name.
  if (!reader.StreamNames().contains(QStringLiteral("Workbook"), Qt::CaseSensitive))
    throw ExlsFileError(QStringLiteral("File %1 is not an Excel Workbook").arg(FileName));
  return reader.ReadStream(QStringLiteral("Workbook"));
}

void TxlsFile::Load() {
  Clear();
  Parse(ReadWorkbookStream(), true);
}

void TxlsFile::LoadShape() {
  Clear();
  Parse(ReadWorkbookStream(), false);
}

void TxlsFile::LoadStream(const QByteArray &bytes) {
  Clear();
  Parse(bytes, true);
}

void TxlsFile::LoadStreamShape(const QByteArray &bytes) {
  Clear();
  Parse(bytes, false);
}

void TxlsFile::Parse(const QByteArray &bytes, bool holdCells) {
  TRecordStream in(bytes);
  // An id of 0 ends the reading like an EOF, so zero bytes after the last substream are not taken
  // for records.
  while (in.HasHeader() && in.PeekId() != idEOF && in.PeekId() != 0) {
    auto record = in.Read();
    const quint16 id = record->ID();
    if (id == idBOF8 || id == idBOF2) {
      CheckBof(*record);
      const quint16 type = record->Word(2);
      if (type == 0x0005) {
        // The globals.
        for (;;) {
          auto r = in.ReadInSubstream();
          switch (r->ID()) {
          case idEOF:
            break;
          case idName: {
            TxlsGlobals::TName name;
            const QByteArray &d = r->Data();
            if (d.size() < 15)
              Invalid();
            const int length = quint8(d[3]);
            const bool wide = quint8(d[14]) & 1;
            if (15 + length * (wide ? 2 : 1) > d.size())
              Invalid();
            for (int i = 0; i < length; ++i)
              name.Name += wide ? QChar(qFromLittleEndian<quint16>(d.constData() + 15 + 2 * i))
                                : QChar(quint8(d[15 + i]));
            const int nameSize = GetXlsStrSize(d, 14, 0, length);
            const int token = 14 + nameSize;
            if (token < d.size() &&
                (quint8(d[token]) == 0x3B || quint8(d[token]) == 0x5B ||
                 quint8(d[token]) == 0x7B) &&
                nameSize + 25 <= d.size()) {
              // The area token is followed by a two-byte sheet index, then first row, last row,
              // first column and last column. The token stands at 14 + nameSize, so the first row
              // is 3 bytes on, at nameSize + 17, and the last column ends at nameSize + 25, the
              // size tested above. A name for anything else is stored too, with its corners at
              // their defaults.
              name.Row1 = r->Word(nameSize + 17);
              name.Row2 = r->Word(nameSize + 19);
              name.Col1 = r->Word(nameSize + 21);
              name.Col2 = r->Word(nameSize + 23);
            }
            FGlobals.Names.push_back(name);
            break;
          }
          case idDateMode:
            FGlobals.DateMode1904 = r->Word(0) == 1;
            break;
          case idBoundSheet: {
            // The name starts behind a four-byte stream position and two option bytes. The
            // position is not used: sheets get their names by the order of the substreams.
            TRecordCursor c{r.get(), 6};
            FGlobals.SheetNames << TxlsString::CreateR(false, c).Value();
            break;
          }
          case idXF:
            FGlobals.XFFormatIndexes.push_back(r->Word(2));
            break;
          case idSST: {
            std::vector<QString> strings = LoadSharedStrings(*r);
            FGlobals.SST.insert(FGlobals.SST.end(), strings.begin(), strings.end());
            break;
          }
          case idFormat: {
            TRecordCursor c{r.get(), 2};
            FGlobals.Formats.emplace_back(r->Word(0), TxlsString::CreateR(true, c).Value());
            break;
          }
          case idBOF8:
            Invalid();
          default:
            break;
          }
          // The break in the EOF case leaves just the switch, so the loop needs this second test.
          if (r->ID() == idEOF)
            break;
        }
        // A FORMAT's index becomes 49 + its position, compared with the XF's
        // index as it stands after the formats before it.
        for (quint16 &xf : FGlobals.XFFormatIndexes)
          for (size_t j = 0; j < FGlobals.Formats.size(); ++j)
            if (xf == FGlobals.Formats[j].first)
              xf = quint16(49 + j);
      } else if (type == 0x0010) {
        auto sheet = std::make_unique<TxlsWorkSheet>();
        // The number of sheets stored so far picks the name, so each sheet of the file must add
        // one entry, even if it is empty. Should there be more sheets than names, the name is
        // empty.
        sheet->Name = FGlobals.SheetNames.value(int(FSheets.size()));
        sheet->FHoldsCells = holdCells;
        sheet->FStreamStart = in.Pos();
        std::vector<std::unique_ptr<TbiffRecord>> shared;
        {
          TSheetRecords records(bytes, in.Pos(), &FGlobals, holdCells ? &shared : nullptr);
          if (holdCells) {
            std::vector<std::unique_ptr<TbiffCell>> cells;
            // Next appends, hence the clear after each round. Moving the cells into the sheet does
            // not move the objects themselves, so a STRING record read in the next round still
            // reaches its formula.
            while (records.Next(cells)) {
              for (auto &cell : cells)
                sheet->AddCell(std::move(cell));
              cells.clear();
            }
          } else {
            int row, col, count;
            while (records.NextPlace(row, col, count))
              for (int k = 0; k < count; ++k)
                sheet->AddPlace(row, quint16(col + k));
          }
          in.Seek(records.Pos());
        }
        // Shared formulas: each reference takes the tokens of its SHRFMLA.
        for (auto &row : sheet->FRows)
          for (auto &cell : row) {
            if (!cell->IsFormula())
              continue;
            auto *formula = static_cast<TbiffFormula *>(cell.get());
            if (!formula->IsExp())
              continue;
            // Runs after the whole sheet is read, when all shared formulas have been collected. A
            // formula and an SHRFMLA belong together if the cell named by the one is the top left
            // corner of the other's range.
            const auto found = std::find_if(shared.begin(), shared.end(), [&](const auto &s) {
              return s->DataSize() >= 10 &&
                     quint32(s->Word(0)) + 65536u * quint8(s->Data()[4]) == formula->Key();
            });
            // Only cached results are imported: a formula that cannot be
            // expanded (an array formula, a token not known here) keeps its own.
            if (found != shared.end()) {
              try {
                formula->MixShared((*found)->Data());
              } catch (const Exception &) {
              }
            }
          }
        FSheets.push_back(std::move(sheet));
      } else if (type != 0x0020) {
        // Type 0x0020, a chart, adds no sheet here. The chart record expected next does so in the
        // branch below; adding one in both places would shift the names of the later sheets.
        Invalid();
      }
    } else if (id == idChartFrtInfo) {
      // A chart sheet: an empty worksheet keeps the later sheets' names.
      in.SkipSubstream();
      auto sheet = std::make_unique<TxlsWorkSheet>();
      sheet->Name = FGlobals.SheetNames.value(int(FSheets.size()));
      sheet->FHoldsCells = holdCells;
      // Marks a sheet without cell records to read; TxlsRowReader tests for a negative start.
      sheet->FStreamStart = -1;
      FSheets.push_back(std::move(sheet));
    } else {
      Invalid();
    }
  }
  // With the shape alone loaded, the rows are read from these bytes later, so they are kept. With
  // the cells held they are no longer needed.
  if (!holdCells)
    FStream = bytes;
  FLoaded = true;
}

// ---------------------------------------------------------------- rows

class TxlsRowReader::TWalk {
public:
  TWalk(const QByteArray &stream, qsizetype start, const TxlsGlobals *globals)
      : FRecords(stream, start, globals) {}
  TSheetRecords FRecords;
  // The cells of the record read last, of the row after the one handed out.
  std::vector<std::unique_ptr<TbiffCell>> FPending;
};

// Picks one of three ways: held cells are walked in place, a chart sheet yields no rows, and a
// sheet loaded for its shape is read again from the stream row by row. The reader keeps references
// into the file, so the file must outlive it and must not be loaded anew or cleared meanwhile.
TxlsRowReader::TxlsRowReader(const TxlsFile &file, int sheet) : FSheet(&file.Sheet(sheet)) {
  if (FSheet->FHoldsCells || FSheet->FStreamStart < 0)
    return;
  FWalk = std::make_unique<TWalk>(file.FStream, FSheet->FStreamStart, &file.FGlobals);
  if (!FSheet->FInRowOrder) {
    // Cells out of row order: this sheet is read whole, then walked.
    FWhole = std::make_unique<TxlsWorkSheet>();
    std::vector<std::unique_ptr<TbiffCell>> cells;
    while (FWalk->FRecords.Next(cells)) {
      for (auto &cell : cells)
        FWhole->AddCell(std::move(cell));
      cells.clear();
    }
    // From here on the reader behaves as for a sheet with held cells, but on a copy it owns; Next
    // tells the two apart by FWalk being empty.
    FWalk.reset();
    FSheet = FWhole.get();
  }
}

// Defined here because TWalk is complete only in this source file, and destroying the pointer to
// it needs the full type.
TxlsRowReader::~TxlsRowReader() = default;

// Hands over the cells when they belong to the reader. If the current row is viewed inside a
// sheet, the result is empty and the sheet keeps its cells. After a successful take the reader's
// own row is empty until the next call of Next.
std::vector<std::unique_ptr<TbiffCell>> TxlsRowReader::TakeCells() {
  std::vector<std::unique_ptr<TbiffCell>> cells;
  if (FView == &FCells)
    cells.swap(FCells);
  return cells;
}

bool TxlsRowReader::Next() {
  FCells.clear();
  FView = &FCells;
  if (!FWalk) {
    if (!FSheet->FHoldsCells)
      return false; // a chart sheet
    const auto &rows = FSheet->FRows;
    while (FNextRow < int(rows.size()) && rows[FNextRow].empty())
      ++FNextRow;
    if (FNextRow >= int(rows.size()))
      return false;
    FRow = FNextRow++;
    FView = &rows[FRow];
    return true;
  }
  auto &pending = FWalk->FPending;
  // Cells left over from the call before open this row, so the stream is asked only if there are
  // none.
  if (pending.empty() && !FWalk->FRecords.Next(pending))
    return false;
  FRow = pending.front()->Row();
  for (;;) {
    for (auto &cell : pending)
      PutInRow(FCells, std::move(cell));
    pending.clear();
    // Reading one record past the row shows where it ends, and also lets a STRING record behind
    // the row's last formula deliver its text before the row is handed out. For records of rows 2,
    // 2, 5 the first call gives row 2 and keeps the cells of row 5 pending; the second starts with
    // those.
    if (!FWalk->FRecords.Next(pending))
      break;
    if (pending.front()->Row() != FRow)
      break;
  }
  return true;
}

} // namespace Infeed3Xls
