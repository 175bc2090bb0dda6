#pragma once

// Writes small dBASE and FoxPro tables and memo files byte by byte, so a
// test shows the layout it relies on.

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <utility>

namespace dbffix {

struct Field {
  QByteArray Name;
  char Type;
  int Len;
  int Dec = 0;
};

inline QByteArray LE16(int v) {
  QByteArray b(2, '\0');
  qToLittleEndian(quint16(v), b.data());
  return b;
}
inline QByteArray LE32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
inline QByteArray BE32(quint32 v) {
  QByteArray b(4, '\0');
  qToBigEndian(v, b.data());
  return b;
}

// A table of that version; each record is its deletion flag and its field
// bytes (padded with blanks to the width). FoxPro tables (0x30) get the
// 263 bytes after the terminator; Extra adds unused bytes to each record.
inline QByteArray Table(quint8 Version, const QList<Field> &Fields,
                        const QList<std::pair<char, QList<QByteArray>>> &Records, int Extra = 0) {
  int recordSize = 1 + Extra;
  for (const Field &f : Fields)
    recordSize += f.Len;
  const int tail = Version == 0x30 ? 263 : 0;
  const int headerSize = 32 + 32 * int(Fields.size()) + 1 + tail;
  QByteArray b;
  b += char(Version);
  b += QByteArray("\x7C\x0C\x1B", 3);
  b += LE32(quint32(Records.size()));
  b += LE16(headerSize);
  b += LE16(recordSize);
  b += QByteArray(20, '\0');
  for (const Field &f : Fields) {
    QByteArray d = f.Name.leftJustified(11, '\0', true);
    d += f.Type;
    d += QByteArray(4, '\0');
    d += char(f.Len);
    d += char(f.Dec);
    d += QByteArray(14, '\0');
    b += d;
  }
  b += '\x0D';
  b += QByteArray(tail, '\0');
  for (const auto &[flag, values] : Records) {
    b += flag;
    for (int i = 0; i < Fields.size(); ++i)
      b += values.value(i).leftJustified(Fields[i].Len, ' ', true);
    b += QByteArray(Extra, 'x');
  }
  b += '\x1A';
  return b;
}

// A .dbt memo file of 512-byte blocks: block 0 the header, then one block
// run per text, each given as its raw bytes (terminators included).
inline QByteArray Dbt(const QList<QByteArray> &Blocks) {
  QByteArray b = LE32(quint32(Blocks.size() + 1)) + QByteArray(508, '\0');
  for (const QByteArray &block : Blocks) {
    QByteArray padded = block;
    padded.resize(((block.size() + 511) / 512) * 512, '\0');
    b += padded;
  }
  return b;
}

// A .fpt memo file of 64-byte blocks; each memo is its type and data.
inline QByteArray Fpt(const QList<std::pair<quint32, QByteArray>> &Memos) {
  QByteArray b = BE32(0) + QByteArray(2, '\0');
  b += char(0);
  b += char(64);
  b += QByteArray(504, '\0');
  for (const auto &[type, data] : Memos) {
    QByteArray block = BE32(type) + BE32(quint32(data.size())) + data;
    block.resize(((block.size() + 63) / 64) * 64, '\0');
    b += block;
  }
  return b;
}

} // namespace dbffix
