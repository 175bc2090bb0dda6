#pragma once

// The records of a workbook we wrote, read straight from its stream: what
// the tests check byte by byte.

#include "platform/office/CompoundFile.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <vector>

struct TRecord {
  quint16 Id;
  QByteArray Data;
  qint64 Pos;
  quint16 W(int at) const { return qFromLittleEndian<quint16>(Data.constData() + at); }
  quint32 D(int at) const { return qFromLittleEndian<quint32>(Data.constData() + at); }
  double F(int at) const {
    double v;
    std::memcpy(&v, Data.constData() + at, 8);
    return v;
  }
};

inline std::vector<TRecord> ReadRecords(const QString &file) {
  TCompoundFileReader reader(file);
  const QByteArray wb = reader.ReadStream(QStringLiteral("Workbook"));
  std::vector<TRecord> records;
  for (qint64 at = 0; at + 4 <= wb.size();) {
    const quint16 id = qFromLittleEndian<quint16>(wb.constData() + at);
    const quint16 len = qFromLittleEndian<quint16>(wb.constData() + at + 2);
    records.push_back({id, wb.mid(at + 4, len), at});
    at += 4 + len;
  }
  return records;
}

inline std::vector<TRecord> OfId(const std::vector<TRecord> &all, quint16 id) {
  std::vector<TRecord> out;
  for (const TRecord &r : all)
    if (r.Id == id)
      out.push_back(r);
  return out;
}

// The records of worksheet n of the workbook, from its BOF to its EOF
// (chart substreams inside it included).
inline std::vector<TRecord> SheetRecordsOf(const std::vector<TRecord> &all, int n) {
  std::vector<TRecord> out;
  int seen = -1, depth = 0;
  for (const TRecord &r : all) {
    if (r.Id == 0x0809 && r.W(2) == 0x0010)
      ++seen;
    if (seen != n)
      continue;
    out.push_back(r);
    if (r.Id == 0x0809)
      ++depth;
    if (r.Id == 0x000A && --depth == 0)
      break;
  }
  return out;
}
