/*
 * Builds BIFF8 records in memory and writes them to a stream in little-endian order, whatever the
 * machine's own byte order. A record is filled through offset accessors that check no bounds, and
 * Save then sends header and data through WriteChecked, where a short write becomes an exception.
 * OpenWorkbookStream hands out the stream for such records; the writer it returns has to be kept
 * while the stream is in use.
 */
#include "exportlib/xls/Outfeed4XLSCommon.h"

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>

namespace Outfeed4Xls {

TbiffRecord::TbiffRecord(quint16 id, int dataSize) : FID(id), FData(std::max(dataSize, 0), '\0') {}

TbiffRecord::~TbiffRecord() = default;

void WriteChecked(TStream *stream, const void *data, qint64 count) {
  if (count > 0 && stream->Write(data, count) != count)
    throw Exception(QStringLiteral("Error writing output file"));
}

void TbiffRecord::Save(TStream *stream) const {
  if (!stream)
    return;
  const int size = GetDataSize();
  const char *data = FData.constData();
  int done = 0;
  quint16 id = FID;
  // The body runs before the test, so a record without data still gets its four-byte header. With
  // 10000 bytes the first pass writes 8220 under FID and the second 1780 as CONTINUE.
  do {
    const int chunk = std::min(size - done, kBiffChunk);
    quint8 head[4];
    qToLittleEndian<quint16>(id, head);
    qToLittleEndian<quint16>(static_cast<quint16>(chunk), head + 2);
    WriteChecked(stream, head, 4);
    WriteChecked(stream, data + done, chunk);
    done += chunk;
    id = kBiffContinue;
  } while (done < size);
}

void TbiffRecord::Clear() {
  FData.fill('\0');
}

quint16 TbiffRecord::Word(int offset) const {
  return qFromLittleEndian<quint16>(Data() + offset);
}

void TbiffRecord::SetWordAt(int offset, quint16 value) {
  qToLittleEndian(value, Data() + offset);
}

quint32 TbiffRecord::DWord(int offset) const {
  return qFromLittleEndian<quint32>(Data() + offset);
}

void TbiffRecord::SetDWordAt(int offset, quint32 value) {
  qToLittleEndian(value, Data() + offset);
}

QString TbiffRecord::Text(int offset, int length) const {
  QString text(length, Qt::Uninitialized);
  for (int i = 0; i < length; ++i)
    text[i] = QChar(Word(offset + 2 * i));
  return text;
}

void TbiffRecord::SetText(int offset, int length, const QString &value) {
  const int n = std::min<int>(length, value.size());
  for (int i = 0; i < n; ++i)
    SetWordAt(offset + 2 * i, value[i].unicode());
}

void SetWord(void *buffer, int offset, quint16 value) {
  qToLittleEndian(value, static_cast<char *>(buffer) + offset);
}

int ColumnNameToNumber(const QString &name) {
  // Base 26 with the digits A = 1 .. Z = 26; any other character is a 0.
  qint64 result = 0;
  for (QChar c : name) {
    const int digit = c >= u'A' && c <= u'Z' ? c.unicode() - u'A' + 1 : 0;
    result = result * 26 + digit;
    // Checked after each letter, so the 64-bit product cannot overflow however long the name is.
    // AB gives 1 * 26 + 2 = 28.
    if (result > INT_MAX)
      return 0;
  }
  return static_cast<int>(result);
}

std::unique_ptr<TCompoundFileWriter> OpenWorkbookStream(const QString &fileName, TStream *&stream) {
  auto writer = std::make_unique<TCompoundFileWriter>(fileName);
  stream = writer->CreateStream(QStringLiteral("Workbook"));
  return writer;
}

} // namespace Outfeed4Xls
