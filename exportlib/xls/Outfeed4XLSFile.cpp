/*
 * Writes a sheet's column records and the workbook's string table as little-endian bytes through
 * WriteChecked. The column list takes items in any order and is sorted by the time it is written.
 * The string table works in two passes that must agree: AddString normalises a text, looks it up
 * and books the bytes it will take, closing a record size whenever the next text does not fit;
 * Save walks the same texts with the same arithmetic and takes the record lengths from that plan.
 * A change to the splitting rule has to be made on both sides.
 */
#include "exportlib/xls/Outfeed4XLSFile.h"

#include <QtEndian>

#include <algorithm>

namespace Outfeed4Xls {

namespace {

constexpr quint32 kRecordMax = 8224; // the SST plans its records to the format's limit
constexpr int kMaxString = 32767;
// With the 3 bytes before it this makes 3 + 2 * 4110 = 8223 bytes; byte 8224 stays unused, since
// half a code unit would not fit the scheme. A later piece comes to 1 + 2 * 4111 = 8223 too.
constexpr int kFirstPiece = 4110; // code units after the count and the option byte
constexpr int kLaterPiece = 4111; // code units after the option byte

void Put16(TStream *stream, quint16 value) {
  quint8 b[2];
  qToLittleEndian(value, b);
  WriteChecked(stream, b, 2);
}

void Put32(TStream *stream, quint32 value) {
  quint8 b[4];
  qToLittleEndian(value, b);
  WriteChecked(stream, b, 4);
}

void PutUnits(TStream *stream, const QString &text, int from, int count) {
  // UTF-16 little-endian, as stored in memory on this platform's order.
  QByteArray bytes(2 * count, Qt::Uninitialized);
  for (int i = 0; i < count; ++i)
    qToLittleEndian<quint16>(text[from + i].unicode(), bytes.data() + 2 * i);
  WriteChecked(stream, bytes.constData(), bytes.size());
}

} // namespace

// The returned index holds only until the next Sort, which Save may run.
int TxlsColInfoList::Add(const TxlsColInfo &item) {
  FItems.push_back(item);
  FSorted = false;
  return Count() - 1;
}

void TxlsColInfoList::Sort() {
  // Stable, so items for the same column keep the order they were added in; each still gets its
  // own record.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TxlsColInfo &a, const TxlsColInfo &b) { return a.Column < b.Column; });
  FSorted = true;
}

void TxlsColInfoList::Save(TStream *stream) {
  if (!FSorted)
    Sort();
  for (const TxlsColInfo &c : FItems) {
    quint8 r[15] = {};
    qToLittleEndian<quint16>(kBiffColInfo, r);
    qToLittleEndian<quint16>(11, r + 2);
    qToLittleEndian<quint16>(c.Column, r + 4);
    qToLittleEndian<quint16>(c.Column, r + 6);
    qToLittleEndian<quint16>(c.Width, r + 8);
    qToLittleEndian<quint16>(c.XF, r + 10);
    qToLittleEndian<quint16>(c.Options, r + 12);
    WriteChecked(stream, r, sizeof r);
  }
}

qint32 TsstStrings::AddString(const QString &value) {
  QString text = value;
  if (text.contains(u'\r')) {
    // CRLF goes first: replacing single CRs before it would turn each pair into two LFs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
  }
  if (text.size() > kMaxString) {
    if (!FAutoTruncateValue)
      throw ExlsFileError(QStringLiteral("String too large!"));
    text.truncate(kMaxString);
    ++FCutCount;
  }
  // A hash of the exact code units: the table may hold hundreds of
  // thousands of texts, and equal means equal unit by unit.
  const auto found = FIndex.constFind(text);
  if (found != FIndex.constEnd()) {
    ++FTotalCount;
    return found.value();
  }
  const qint32 id = static_cast<qint32>(FPlain.size());
  FIndex.insert(text, id);

  quint32 n = 3 + 2 * quint32(text.size());
  if (FCurrentSize + n > kRecordMax) {
    FContinueList.push_back(FCurrentSize);
    FCurrentSize = 0;
  }
  if (n > kRecordMax) {
    FContinueList.push_back(8223);
    // A text of 5000 units has n = 10003: 8223 bytes close one record, and 10003 + 1 - 8223 = 1781
    // remain, the added byte being the option byte repeated in the next record. That repeat is
    // also why a full later record uses up only 8222.
    quint32 rest = n + 1 - 8223;
    while (rest > kRecordMax) {
      FContinueList.push_back(8223);
      rest -= 8222;
    }
    n = rest;
  }
  FCurrentSize += n;
  ++FTotalCount;
  ++FUniqueCount;
  FPlain.push_back(std::move(text));
  return id;
}

void TsstStrings::Save(TStream *stream) {
  // The record still open in the plan gets its size here, before any length is read from the list.
  FContinueList.push_back(FCurrentSize);
  size_t next = 1;
  auto startContinue = [&] {
    Put16(stream, kBiffContinue);
    Put16(stream, static_cast<quint16>(FContinueList.at(next++)));
  };
  Put16(stream, kBiffSST);
  Put16(stream, static_cast<quint16>(FContinueList.front()));
  Put32(stream, quint32(FTotalCount));
  Put32(stream, quint32(FUniqueCount));
  quint32 written = 8;
  for (const QString &s : FPlain) {
    const int len = static_cast<int>(s.size());
    const quint32 n = 3 + 2 * quint32(len);
    if (written + n <= kRecordMax) {
      Put16(stream, quint16(len));
      WriteChecked(stream, "\x01", 1);
      PutUnits(stream, s, 0, len);
      written += n;
      continue;
    }
    startContinue();
    if (n <= kRecordMax) {
      Put16(stream, quint16(len));
      WriteChecked(stream, "\x01", 1);
      PutUnits(stream, s, 0, len);
      written = n;
      continue;
    }
    Put16(stream, quint16(len));
    WriteChecked(stream, "\x01", 1);
    PutUnits(stream, s, 0, kFirstPiece);
    int done = kFirstPiece;
    while (done < len) {
      const int piece = std::min(kLaterPiece, len - done);
      startContinue();
      WriteChecked(stream, "\x01", 1);
      PutUnits(stream, s, done, piece);
      done += piece;
      written = 1 + 2 * quint32(piece);
    }
  }
}

} // namespace Outfeed4Xls
