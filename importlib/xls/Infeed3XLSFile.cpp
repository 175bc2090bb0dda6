/*
 * Decodes and encodes the low-level pieces of an XLS workbook: raw bytes, strings, packed numbers,
 * error codes, number formats and cell names. A record too long for one block goes on in a chain
 * of CONTINUE records, and a TRecordCursor walks that chain, so each read starts where the last
 * one stopped. Strings are built on the cursor functions, and LoadSharedStrings passes one cursor
 * through the whole table. Data that ends too early raises ExlsFileError instead of giving a
 * partial value.
 */
#include "importlib/xls/Infeed3XLSFile.h"

#include <QtEndian>

#include <climits>
#include <cmath>
#include <cstring>

namespace Infeed3Xls {

namespace {

[[noreturn]] void ReadError() {
  throw ExlsFileError(QStringLiteral("Error reading record"));
}

// The bytes the chain still holds from the cursor on: a forged length is
// refused before memory is taken for it.
qint64 ChainRemaining(const TRecordCursor &c) {
  qint64 n = c.Record ? c.Record->DataSize() - c.Offset : 0;
  for (const TbiffRecord *r = c.Record ? c.Record->Continue() : nullptr; r; r = r->Continue())
    n += r->DataSize();
  return n;
}

// Works for one, two or four bytes; the value is little-endian and may straddle two records of the
// chain.
quint32 ReadUInt(TRecordCursor &c, int bytes) {
  quint8 b[4] = {};
  ReadRecordBytes(c, b, bytes);
  return bytes == 1   ? b[0]
         : bytes == 2 ? qFromLittleEndian<quint16>(b)
                      : qFromLittleEndian<quint32>(b);
}

QByteArray ReadBlock(TRecordCursor &c, qint64 n) {
  if (n > ChainRemaining(c))
    ReadError();
  QByteArray bytes(n, Qt::Uninitialized);
  ReadRecordBytes(c, bytes.data(), int(n));
  return bytes;
}

// The characters of one string; a CONTINUE record met after the first
// character starts with a flag byte giving the width of what follows.
QString ReadRecordChars(TRecordCursor &c, int count, quint8 &options) {
  QString text;
  text.reserve(count);
  // The width can change from record to record, so flag describes the current stretch, while
  // options gains the wide bit once some stretch is wide.
  quint8 flag = options;
  while (text.size() < count) {
    const int size = c.Record->DataSize();
    if (c.Offset > size)
      ReadError();
    if (c.Offset == size) {
      const TbiffRecord *next = c.Record->Continue();
      if (!next)
        ReadError();
      c.Record = next;
      c.Offset = 0;
      // When the record ends before the first character, the next one starts straight with
      // characters, and reading a flag byte there would swallow one of them.
      if (!text.isEmpty()) {
        if (next->DataSize() < 1)
          ReadError();
        flag = quint8(next->Data()[0]);
        c.Offset = 1;
        if (flag & 1)
          options |= 1;
      }
      continue;
    }
    const int width = (flag & 1) ? 2 : 1;
    // Two-byte characters are taken whole: with 5 bytes left, two are read, and the odd byte
    // raises an error on the next pass if more characters are due.
    const int available = (size - c.Offset) / width;
    if (available == 0)
      ReadError(); // half a character before the end of the record
    const int take = std::min<int>(available, count - int(text.size()));
    const char *p = c.Record->Data().constData() + c.Offset;
    for (int i = 0; i < take; ++i)
      text.append(width == 2 ? QChar(qFromLittleEndian<quint16>(p + 2 * i)) : QChar(quint8(p[i])));
    c.Offset += take * width;
  }
  return text;
}

// The position is the format index, so the empty entries 23 to 36 must stay to keep the later ones
// in place.
const char *const kBuiltInFormats[50] = {
    "",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "_($#,##0_);($#,##0)",
    "_($#,##0_);[Red]($#,##0)",
    "_($#,##0.00_);($#,##0.00)",
    "_($#,##0.00_);[Red]($#,##0.00)",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?"
    "?/??", // split: no trigraph
    "m/d/yy",
    "d-mmm-y",
    "d-mmm",
    "mmmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:SS",
    "m/d/yy h:mm",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "(#,##0_);(#,##0)",
    "(#,##0_);[Red](#,##0)",
    "(#,##0.00_);(#,##0.00)",
    "(#,##0.00_);[Red](#,##0.00)",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
    "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
    "# #0.0E+0",
    "@",
};

struct TErrorText {
  quint8 Code;
  const char *Text;
};
constexpr TErrorText kErrors[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"},
                                  {0x17, "#REF!"},  {0x1D, "#NAME?"},  {0x24, "#NUM!"},
                                  {0x2A, "#N/A"}};

} // namespace

TbiffRecord::~TbiffRecord() = default;

// A record owns its single successor; to extend a chain, add to the record that LastOfChain
// returns.
void TbiffRecord::AddContinue(std::unique_ptr<TbiffRecord> next) {
  if (FContinue)
    throw ExlsFileError(
        QStringLiteral("Trying to add more than one CONTINUE record to the same record"));
  FContinue = std::move(next);
}

TbiffRecord *TbiffRecord::LastOfChain() {
  TbiffRecord *r = this;
  while (r->FContinue)
    r = r->FContinue.get();
  return r;
}

// Reads from this record alone and does not go on into a CONTINUE record, unlike ReadRecordBytes.
quint16 TbiffRecord::Word(int offset) const {
  if (offset < 0 || offset + 2 > FData.size())
    ReadError();
  return qFromLittleEndian<quint16>(FData.constData() + offset);
}

quint32 TbiffRecord::DWord(int offset) const {
  if (offset < 0 || offset + 4 > FData.size())
    ReadError();
  return qFromLittleEndian<quint32>(FData.constData() + offset);
}

// A null dest skips n bytes. After reading up to a record's end the cursor stays there, and the
// next read moves it on, which lets ReadRecordChars notice the boundary itself.
void ReadRecordBytes(TRecordCursor &c, void *dest, int n) {
  char *out = static_cast<char *>(dest);
  while (n > 0) {
    if (!c.Record || c.Offset > c.Record->DataSize())
      ReadError();
    if (c.Offset == c.Record->DataSize()) {
      if (!c.Record->Continue())
        ReadError();
      c.Record = c.Record->Continue();
      c.Offset = 0;
      continue;
    }
    const int take = std::min(n, c.Record->DataSize() - c.Offset);
    if (out) {
      std::memcpy(out, c.Record->Data().constData() + c.Offset, take);
      out += take;
    }
    c.Offset += take;
    n -= take;
  }
}

TxlsString TxlsString::CreateR(bool isWideStr, TRecordCursor &cursor) {
  TxlsString s;
  s.FIsWideStr = isWideStr;
  // The count is in characters, not bytes. The order of reads is fixed: count, flags, the two
  // optional sizes, the characters, then the two trailing blocks, which must be consumed for the
  // cursor to reach the next string.
  const int count = int(ReadUInt(cursor, isWideStr ? 2 : 1));
  s.FOptionFlags = quint8(ReadUInt(cursor, 1));
  const int runs = (s.FOptionFlags & 8) ? int(ReadUInt(cursor, 2)) : 0;
  // Kept in 64 bits so that a size above 2^31 stays positive and fails the length check in
  // ReadBlock.
  const qint64 farEast = (s.FOptionFlags & 4) ? qint64(ReadUInt(cursor, 4)) : 0;
  if (count > 0)
    s.FValue = ReadRecordChars(cursor, count, s.FOptionFlags);
  s.FRTFData = ReadBlock(cursor, qint64(runs) * 4);
  s.FFarEastData = ReadBlock(cursor, farEast);
  return s;
}

TxlsString TxlsString::CreateWS(bool isWideStr, const QString &text) {
  // The short form stores its length in one byte, hence the limit of 255.
  if (!isWideStr && text.size() > 255)
    throw ExlsFileError(QStringLiteral("Invalid String record"));
  TxlsString s;
  s.FIsWideStr = isWideStr;
  s.FValue = text;
  for (QChar c : text)
    if (c.unicode() > 255)
      s.FOptionFlags = 1;
  return s;
}

// This is an ordering for lookup, not an alphabetical one: the width of the length field and the
// flags decide before the text does. Formatting runs and Far East data are ignored.
int TxlsString::Compare(const TxlsString &other) const {
  if (LenOfLen() != other.LenOfLen())
    return LenOfLen() - other.LenOfLen();
  if (FOptionFlags != other.FOptionFlags)
    return int(FOptionFlags) - int(other.FOptionFlags);
  if (HasWideChar() && FValue.size() != other.FValue.size())
    return int(FValue.size() - other.FValue.size());
  return FValue.compare(other.FValue, Qt::CaseSensitive);
}

// Measures a string without decoding it; it must lie wholly in data. With countBytes 0 the length
// comes from knownCount. Example: a two-byte count of 3, wide characters and 2 runs give 2 + 1 + 2
// + 6 + 8 = 19 bytes.
int GetXlsStrSize(const QByteArray &data, int offset, int countBytes, int knownCount) {
  auto byteAt = [&](qint64 at) -> quint8 {
    if (at < 0 || at >= data.size())
      ReadError();
    return quint8(data[at]);
  };
  qint64 pos = offset;
  qint64 count = knownCount;
  if (countBytes == 1)
    count = byteAt(pos);
  else if (countBytes == 2)
    count = byteAt(pos) | (byteAt(pos + 1) << 8);
  pos += countBytes;
  const quint8 options = byteAt(pos++);
  qint64 runs = 0, farEast = 0;
  if (options & 8) {
    runs = byteAt(pos) | (byteAt(pos + 1) << 8);
    pos += 2;
  }
  if (options & 4) {
    farEast = qint64(byteAt(pos)) | (qint64(byteAt(pos + 1)) << 8) |
              (qint64(byteAt(pos + 2)) << 16) | (qint64(byteAt(pos + 3)) << 24);
    pos += 4;
  }
  const qint64 size = pos - offset + count * ((options & 1) ? 2 : 1) + 4 * runs + farEast;
  if (size > data.size() - offset)
    ReadError();
  return int(size);
}

std::vector<QString> LoadSharedStrings(const TbiffRecord &sst) {
  const quint32 unique = sst.DWord(4);
  std::vector<QString> strings;
  TRecordCursor cursor{&sst, 8};
  // The position in the result is the string's index. No memory is reserved from the count, so one
  // that is too large ends in a read error when the chain runs out.
  for (quint32 i = 0; i < unique; ++i)
    strings.push_back(TxlsString::CreateR(true, cursor).Value());
  return strings;
}

// Bit 0 means divide by 100 and bit 1 means a signed 30-bit integer; otherwise the upper 30 bits
// are the top of a double. Example: 0xC0E7 has both bits set, 0xC0E7 >> 2 is 12345, and the result
// is 123.45.
double DecodeRK(quint32 rk) {
  double value;
  if (rk & 2) {
    value = double(qint32(rk) >> 2);
  } else {
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

// Tries the value itself, then its hundredfold, each as a shortened double and then as an integer.
// Example: 0.01 fails as it is, but times 100 it is 1.0, giving 0x3FF00001. On false, rk is left
// untouched.
bool EncodeRK(double value, quint32 &rk) {
  for (const int multiplier : {1, 100}) {
    const double x = value * multiplier;
    const quint32 hundredth = multiplier == 100 ? 1 : 0;
    quint64 bits;
    std::memcpy(&bits, &x, sizeof bits);
    // The low 34 bits must be zero: 32 are dropped, and the other two make room for the flag bits.
    if ((bits & 0x3FFFFFFFFull) == 0) {
      rk = quint32(bits >> 32) | hundredth;
      return true;
    }
    // The range is that of a signed 30-bit integer, -2^29 to 2^29 - 1, so the shift by two loses
    // nothing.
    if (x == std::floor(x) && x >= -536870912.0 && x <= 536870911.0) {
      rk = (quint32(qint32(x)) << 2) | 2 | hundredth;
      return true;
    }
  }
  return false;
}

double XlsSerialToDateTime(double serial, bool dateMode1904) {
  // Day 0 of the 1904 system is 1 January 1904: day 2 plus the 1460 days of 1900 to 1903 gives
  // 1462.
  if (dateMode1904)
    return serial + 1462;
  // Every day number is its own day, as in the XLSX and ODS readers: day 1
  // is 31 December 1899 and day 2 is 1 January 1900 (LibreOffice writes
  // them so).
  return serial;
}

QString BuiltInNumberFormat(int index) {
  return index >= 0 && index < 50 ? QString::fromLatin1(kBuiltInFormats[index]) : QString();
}

bool CellHasDateFormat(int formatIndex, const QStringList &formats) {
  if (formatIndex <= 49)
    return formatIndex >= 14 && formatIndex <= 22;
  // Custom formats start at index 50, which is formats[1]; entry 0 is never consulted.
  const int k = formatIndex - 49;
  if (k < 1 || k > formats.size() - 1)
    return false;
  const QString &text = formats[k];
  static const QString letters = QStringLiteral("ymdhsYMDHS");
  for (QChar l : letters) {
    // A date letter counts only when doubled or followed by a separator: "yyyy-mm-dd" matches on
    // "yy", while the lone d of "[Red]0" does not.
    for (QChar next : {l, QChar(u'/'), QChar(u'\\'), QChar(u';')})
      if (text.contains(QString(l) + next))
        return true;
  }
  return false;
}

// Only custom formats can qualify, since k is below 1 for the built-in ones.
bool CellHasElapsedHoursFormat(int formatIndex, const QStringList &formats) {
  const int k = formatIndex - 49;
  return CellHasDateFormat(formatIndex, formats) && k >= 1 && k < formats.size() &&
         formats[k].contains(QLatin1String("[h"), Qt::CaseInsensitive);
}

// An unknown code gives the same text as code 0, whereas TextToErrorCode throws on unknown text
// and matches case exactly.
QString ErrorCodeToText(quint8 code) {
  for (const TErrorText &e : kErrors)
    if (e.Code == code)
      return QString::fromLatin1(e.Text);
  return QStringLiteral("#NULL!");
}

quint8 TextToErrorCode(const QString &text) {
  for (const TErrorText &e : kErrors)
    if (text == QLatin1String(e.Text))
      return e.Code;
  throw ExlsFileError(QStringLiteral("Invalid cell error code: '%1'").arg(text));
}

// Columns count from 1 and two letters reach as far as 702, "ZZ". Example: for 256, 255 / 26 is 9,
// the letter I, and 255 % 26 is 21, the letter V, giving "IV".
QString ColNumberToLetters(int column) {
  if (column <= 26)
    return QString(QChar(u'A' + column - 1));
  return QString(QChar(u'A' + (column - 1) / 26 - 1)) + QChar(u'A' + (column - 1) % 26);
}

// Base 26 with digits 1 to 26: "AB" is 1 * 26 + 2 = 28. The 64-bit sum is checked after each
// letter, so an overlong name returns 0 instead of overflowing.
int XlsColLettersToNumber(const QString &letters) {
  qint64 n = 0;
  for (QChar c : letters) {
    n = n * 26 + (c >= u'A' && c <= u'Z' ? c.unicode() - u'A' + 1 : 0);
    if (n > INT_MAX)
      return 0;
  }
  return int(n);
}

QString RowNumberToStr(int row) {
  return QString::number(row);
}

// Row and column count from 0 here, so (9, 27) is "AB10".
QString CellName(int row, int col) {
  return ColNumberToLetters(col + 1) + RowNumberToStr(row + 1);
}

} // namespace Infeed3Xls
