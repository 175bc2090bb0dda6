#pragma once

// Writes a small Jet 4 database (.mdb) page by page, after the page layout
// the Access file reader documents: the definition page, a page of usage
// maps, the catalog table (MSysObjects) and one definition and one data
// page per user table. Enough for a reader to list the tables, their
// columns and rows; no indexes, no long-value pages (memo and OLE values
// are kept inline, so each stays small).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <vector>

namespace jetfix {

enum ColType : quint8 {
  Bool = 0x01,
  Int = 0x03,
  Long = 0x04,
  Double = 0x07,
  DateTime = 0x08,
  Text = 0x0A,
  Ole = 0x0B,
  Memo = 0x0C
};

struct Column {
  QString Name;
  ColType Type;
  int TextChars = 50; // text columns
};

struct Table {
  QString Name;
  std::vector<Column> Columns;
  // One value per column; an invalid QVariant is NULL. Text and memo take
  // strings, OLE bytes, dates QDateTime, Booleans bool.
  std::vector<std::vector<QVariant>> Rows;
};

constexpr int PageSize = 4096;

inline void Put16(QByteArray &b, int at, quint16 v) {
  qToLittleEndian(v, b.data() + at);
}
inline void Put32(QByteArray &b, int at, quint32 v) {
  qToLittleEndian(v, b.data() + at);
}
inline QByteArray LE16(quint16 v) {
  QByteArray b(2, '\0');
  Put16(b, 0, v);
  return b;
}
inline QByteArray LE32(quint32 v) {
  QByteArray b(4, '\0');
  Put32(b, 0, v);
  return b;
}
inline QByteArray Ucs2(const QString &s) {
  return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

inline void Rc4(const QByteArray &Key, char *Data, int Size) {
  quint8 s[256];
  for (int i = 0; i < 256; ++i)
    s[i] = quint8(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + quint8(Key[i % Key.size()])) & 0xFF;
    std::swap(s[i], s[j]);
  }
  for (int n = 0, i = 0, j = 0; n < Size; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    Data[n] = char(Data[n] ^ s[(s[i] + s[j]) & 0xFF]);
  }
}

inline bool IsFixed(ColType t) {
  return t != Text && t != Memo && t != Ole;
}
inline int FixedSize(ColType t) {
  switch (t) {
  case Int:
    return 2;
  case Long:
    return 4;
  case Double:
  case DateTime:
    return 8;
  default:
    return 0; // Booleans live in the null mask
  }
}

// A data page of the table whose definition is on page Tdef, with rows
// stored from the end of the page towards its start.
inline QByteArray DataPage(quint32 Tdef, const std::vector<QByteArray> &Rows) {
  QByteArray page(PageSize, '\0');
  page[0] = 0x01;
  page[1] = 0x01;
  Put32(page, 4, Tdef);
  Put16(page, 12, quint16(Rows.size()));
  int end = PageSize;
  for (size_t i = 0; i < Rows.size(); ++i) {
    const int start = end - int(Rows[i].size());
    std::memcpy(page.data() + start, Rows[i].constData(), size_t(Rows[i].size()));
    Put16(page, 14 + 2 * int(i), quint16(start));
    end = start;
  }
  Put16(page, 2, quint16(end - (14 + 2 * int(Rows.size()))));
  return page;
}

inline QByteArray Row(const std::vector<Column> &Cols, const std::vector<QVariant> &Values) {
  const int n = int(Cols.size());
  int fixed = 0;
  for (const Column &c : Cols)
    fixed += FixedSize(c.Type);
  QByteArray row = LE16(quint16(n)) + QByteArray(fixed, '\0');
  QByteArray mask((n + 7) / 8, '\0');
  std::vector<quint16> varOffsets;
  int fixedAt = 2;
  for (int i = 0; i < n; ++i) {
    const Column &c = Cols[size_t(i)];
    const QVariant &v = i < int(Values.size()) ? Values[size_t(i)] : QVariant();
    const bool present = v.isValid() && !v.isNull();
    if (c.Type == Bool) {
      if (present && v.toBool())
        mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
      continue;
    }
    if (IsFixed(c.Type)) {
      const int size = FixedSize(c.Type);
      if (present) {
        QByteArray bytes(size, '\0');
        if (c.Type == Int)
          Put16(bytes, 0, quint16(v.toInt()));
        else if (c.Type == Long)
          Put32(bytes, 0, quint32(v.toInt()));
        else {
          // A date-time counts days from 30 December 1899; a day before it
          // is negative and keeps its time of day as a positive fraction.
          const auto dateTime = [](const QDateTime &at) {
            const double day = double(QDate(1899, 12, 30).daysTo(at.date()));
            const double time = at.time().msecsSinceStartOfDay() / 86400000.0;
            return day < 0 ? day - time : day + time;
          };
          double d = c.Type == Double ? v.toDouble() : dateTime(v.toDateTime());
          std::memcpy(bytes.data(), &d, 8);
        }
        row.replace(fixedAt, size, bytes);
        mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
      }
      fixedAt += size;
      continue;
    }
    varOffsets.push_back(quint16(row.size()));
    if (!present)
      continue;
    mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
    if (c.Type == Text) {
      row += Ucs2(v.toString());
    } else {
      const QByteArray data = c.Type == Memo ? Ucs2(v.toString()) : v.toByteArray();
      // Inline long value: length with the 0x80 flag, no page pointer.
      row += LE32(quint32(data.size()) | 0x80000000u) + LE32(0) + LE32(0) + data;
    }
  }
  const quint16 eod = quint16(row.size());
  row += LE16(eod);
  for (auto it = varOffsets.rbegin(); it != varOffsets.rend(); ++it)
    row += LE16(*it);
  row += LE16(quint16(varOffsets.size()));
  row += mask;
  return row;
}

// A definition page; UsageRow points at the row of the table's page map.
inline QByteArray TdefPage(bool System, const std::vector<Column> &Cols, int RowCount,
                           quint32 UsageRow) {
  QByteArray def(55, '\0');
  Put32(def, 8, quint32(RowCount)); // offsets below are from the page start - 8
  def[32] = char(System ? 0x53 : 0x4E);
  int varCount = 0;
  for (const Column &c : Cols)
    varCount += IsFixed(c.Type) ? 0 : 1;
  Put16(def, 33, quint16(Cols.size()));
  Put16(def, 35, quint16(varCount));
  Put16(def, 37, quint16(Cols.size()));
  Put32(def, 47, UsageRow);
  Put32(def, 51, UsageRow);
  QByteArray cols, names;
  int fixedAt = 0, varAt = 0;
  for (size_t i = 0; i < Cols.size(); ++i) {
    const Column &c = Cols[i];
    QByteArray e(25, '\0');
    e[0] = char(c.Type);
    Put16(e, 5, quint16(i));
    Put16(e, 9, quint16(i));
    if (c.Type == Text || c.Type == Memo)
      Put16(e, 11, 0x409);
    quint8 flags = 0x02;
    if (IsFixed(c.Type)) {
      flags |= 0x01;
      Put16(e, 21, quint16(fixedAt));
      fixedAt += FixedSize(c.Type);
    } else
      Put16(e, 7, quint16(varAt++));
    e[15] = char(flags);
    Put16(e, 23,
          quint16(c.Type == Text   ? c.TextChars * 2
                  : c.Type == Bool ? 1
                                   : FixedSize(c.Type)));
    cols += e;
    names += LE16(quint16(c.Name.size() * 2)) + Ucs2(c.Name);
  }
  QByteArray page(PageSize, '\0');
  page[0] = 0x02;
  page[1] = 0x01;
  const QByteArray body = def + cols + names + LE16(0xFFFF);
  std::memcpy(page.data() + 8, body.constData(), size_t(body.size()));
  Put32(page, 8, quint32(body.size()));
  Put16(page, 2, quint16(PageSize - 8 - body.size() - 8));
  return page;
}

inline QByteArray DefinitionPage(quint32 KeyPlain) {
  QByteArray page(PageSize, '\0');
  page[0] = 0x00;
  page[1] = 0x01;
  std::memcpy(page.data() + 4, "Standard Jet DB", 15);
  Put32(page, 0x14, 1); // Jet 4
  // The region from 0x18 is stored RC4-encrypted with the format's fixed key.
  Put32(page, 0x3E, KeyPlain);
  Put16(page, 0x3C, 1252);
  Put16(page, 0x6E, 0x409);
  Rc4(QByteArray("\xC7\xDA\x39\x6B", 4), page.data() + 0x18, 128);
  return page;
}

// The whole file: page 0 definition, 1 usage maps, 2 MSysObjects, 3 its
// rows, then a definition and a data page per table.
inline QByteArray Database(const std::vector<Table> &Tables, quint32 KeyPlain = 0) {
  const std::vector<Column> catalog = {{"Id", Long},  {"ParentId", Long}, {"Name", Text, 128},
                                       {"Type", Int}, {"Flags", Long},    {"LvProp", Ole}};
  // Usage maps on page 1: row k maps page 3 + 2k (the table's data page).
  std::vector<QByteArray> maps;
  const int tableCount = int(Tables.size()) + 1;
  for (int k = 0; k < tableCount; ++k) {
    const quint32 dataPage = quint32(k == 0 ? 3 : 3 + 2 * k);
    QByteArray map(1, '\0');
    map += LE32(dataPage) + QByteArray(59, '\0');
    map[5] = 0x01;
    maps.push_back(map);
  }
  QByteArray file = DefinitionPage(KeyPlain);
  file += DataPage(0, maps);
  std::vector<QByteArray> catalogRows;
  for (size_t t = 0; t < Tables.size(); ++t)
    catalogRows.push_back(Row(catalog, {int(4 + 2 * t), 0x0F000001, Tables[t].Name, 1, 0, {}}));
  file += TdefPage(true, catalog, int(catalogRows.size()), (1u << 8) | 0u);
  file += DataPage(2, catalogRows);
  for (size_t t = 0; t < Tables.size(); ++t) {
    const Table &table = Tables[t];
    std::vector<QByteArray> rows;
    for (const auto &values : table.Rows)
      rows.push_back(Row(table.Columns, values));
    file += TdefPage(false, table.Columns, int(rows.size()), (1u << 8) | quint32(t + 1));
    file += DataPage(quint32(4 + 2 * t), rows);
  }
  return file;
}

} // namespace jetfix
