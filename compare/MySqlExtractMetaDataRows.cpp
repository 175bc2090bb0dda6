// The table data writer: the rows of the data tables as multi-row INSERTs.
//
// A table is read on the extractor's own connection inside one consistent
// snapshot, in pages along its key (the next page starts after the last key
// read, so no row is read twice); each page streams from the server row by
// row and the values go from the row's bytes into the statement text
// without being decoded, so time and memory stay those of the block being
// written.

#include "compare/MySqlExtractMetaData.h"

#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "sqllang/SqlTextRoutines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// lkFloat: a FLOAT read as the DOUBLE of its stored value, written as the
// shortest text that gives that value back
enum TLiteralKind { lkText, lkNumber, lkFloat, lkBinary, lkBit };

TLiteralKind LiteralKindOf(const TMyField *field) {
  const TMyFieldType type = field->FieldType();
  switch (type) {
  case myftBinary:
  case myftVarBinary:
  case myftTinyBlob:
  case myftBlob:
  case myftMediumBlob:
  case myftLongBlob:
  case myftGeometry:
  case myftPoint:
  case myftLineString:
  case myftPolygon:
  case myftMultiPoint:
  case myftMultiLineString:
  case myftMultiPolygon:
  case myftGeometryCollection:
    return lkBinary;
  case myftBit:
    return lkBit;
  case myftFloat:
    return lkFloat;
  case myftBoolean:
  case myftYear:
    return lkNumber;
  default:
    return IsNumericFieldType(type) ? lkNumber : lkText;
  }
}

// The server prints a FLOAT with six digits, which tells 1.0000001 from
// 1.0000002 no more; read as a DOUBLE it comes exact. The shortest text of
// the FLOAT goes back when the server, which reads a literal as a DOUBLE and
// rounds that to the column, gets the same value from it (and not a DOUBLE
// past the FLOAT's range, which it refuses); else the DOUBLE's.
void AppendFloat(QByteArray &out, QByteArrayView exact) {
  double d = 0;
  const char *begin = exact.data();
  const char *end = begin + exact.size();
  const auto parsed = std::from_chars(begin, end, d);
  const auto f = static_cast<float>(d);
  char text[64];
  const auto printed = std::to_chars(text, text + sizeof text, f);
  double back = 0;
  if (parsed.ec != std::errc() || parsed.ptr != end || static_cast<double>(f) != d ||
      printed.ec != std::errc() || std::from_chars(text, printed.ptr, back).ec != std::errc() ||
      std::abs(back) > std::numeric_limits<float>::max() || static_cast<float>(back) != f) {
    out += exact;
    return;
  }
  out.append(text, printed.ptr - text);
}

// The literal of one value as the server sent it (UTF-8 text, or the raw
// bytes of a binary or BIT column).
void AppendLiteral(QByteArray &out, TLiteralKind kind, QByteArrayView bytes, bool isNull,
                   TMySqlEscapeMode mode) {
  static const char kHex[] = "0123456789ABCDEF";
  if (isNull) {
    out += "NULL";
    return;
  }
  switch (kind) {
  case lkNumber:
    out += bytes;
    break;
  case lkFloat:
    AppendFloat(out, bytes);
    break;
  case lkText:
    AppendMySqlStringUtf8(out, bytes, mode);
    break;
  case lkBinary: {
    if (bytes.isEmpty()) {
      out += "''";
      break;
    }
    const qsizetype at = out.size();
    out.resize(at + 2 + 2 * bytes.size());
    char *p = out.data() + at;
    *p++ = '0';
    *p++ = 'x';
    for (char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      *p++ = kHex[b >> 4];
      *p++ = kHex[b & 15];
    }
    break;
  }
  case lkBit: {
    // the server sends a BIT value as its bytes, most significant first;
    // written as b'...' without leading zeros
    out += "b'";
    bool any = false;
    for (char c : bytes)
      for (int bit = 7; bit >= 0; --bit) {
        const bool one = (static_cast<unsigned char>(c) >> bit) & 1;
        if (one || any) {
          out += one ? '1' : '0';
          any = true;
        }
      }
    if (!any)
      out += '0';
    out += '\'';
    break;
  }
  }
}

// The exact value of a FLOAT column in the DOUBLE's text.
QString ExactFloat(const QString &QuotedName) {
  return QuotedName + QStringLiteral(" * 1e0");
}

bool IsEnumOrSet(const TMyField *field) {
  return field && (field->FieldType() == myftEnum || field->FieldType() == myftSet);
}

// The length of UTF-8 text in bytes of the character set.
qint64 LengthIn(TCharsetType charset, QByteArrayView utf8) {
  if (charset == ctUtf8)
    return utf8.size();
  bool ascii = true;
  qint64 codePoints = 0;
  for (char c : utf8) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    codePoints += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  switch (charset) {
  case ctUndefined:
  case ctUnicode:
  case ctUtf16:
    return ascii ? 2 * utf8.size() : 2 * QString::fromUtf8(utf8).size();
  case ctUtf32:
    return 4 * codePoints;
  default:
    if (ascii)
      return utf8.size();
    if (!IsMultiByteEncoding(charset))
      return codePoints;
    return UnicodeToEncoding(QString::fromUtf8(utf8), charset).size();
  }
}

// The session's sql_mode (@@SQL_MODE) without the modes named.
QString WithoutModes(const QStringList &modes) {
  QString mode = QStringLiteral("CONCAT(',', @@SQL_MODE, ',')");
  for (const QString &m : modes)
    mode = QStringLiteral("REPLACE(%1, ',%2,', ',')").arg(mode, m);
  return QStringLiteral("TRIM(BOTH ',' FROM %1)").arg(mode);
}

} // namespace

// The sql_mode under which the rows of the columns go in as they are;
// empty where the session's own takes them. TRADITIONAL goes with the
// modes it stands for: set again, it would bring them back.
QString TMyMetaData::RowsSqlMode(const std::vector<const TMyField *> &Fields, bool AutoIncrement) {
  bool dates = false, enums = false;
  for (const TMyField *f : Fields) {
    const TMyFieldType type = f->FieldType();
    dates = dates || type == myftDate || type == myftDateTime || type == myftTimestamp;
    enums = enums || type == myftEnum;
  }
  if (!dates && !enums && !AutoIncrement)
    return QString();
  QStringList removed;
  if (dates || enums)
    removed << QStringLiteral("NO_ZERO_DATE") << QStringLiteral("NO_ZERO_IN_DATE")
            << QStringLiteral("TRADITIONAL");
  if (enums)
    removed << QStringLiteral("STRICT_TRANS_TABLES") << QStringLiteral("STRICT_ALL_TABLES");
  const QString kept = removed.isEmpty() ? QStringLiteral("@@SQL_MODE") : WithoutModes(removed);
  return AutoIncrement
             ? QStringLiteral("CONCAT_WS(',', NULLIF(%1, ''), 'NO_AUTO_VALUE_ON_ZERO')").arg(kept)
             : kept;
}

qint64 MySqlExtractPageSize(qint64 AvgRowLength) {
  if (AvgRowLength < 1)
    return 100000;
  qint64 p = 52428800 / AvgRowLength;
  qint64 unit = 1;
  while (p >= 10) {
    p /= 10;
    unit *= 10;
  }
  return qMax<qint64>(1, p * unit);
}

// (k1 > v1) OR (k1 = v1 AND k2 > v2) ...: the rows after the key along the
// key's order, in a form the server's range scan reads directly.
QByteArray TMyMetaData::KeysetCondition(const QStringList &QuotedKeys,
                                        const QList<QByteArray> &Values) {
  QByteArray result = "(";
  for (int i = 0; i < QuotedKeys.size(); ++i) {
    if (i)
      result += " OR ";
    result += '(';
    for (int j = 0; j < i; ++j)
      result += QuotedKeys[j].toUtf8() + " = " + Values[j] + " AND ";
    result += QuotedKeys[i].toUtf8() + " > " + Values[i] + ')';
  }
  return result + ')';
}

QStringList TMyMetaData::KeyColumnsOf(const TMyTable *Table) {
  QStringList keys;
  const TMyFields *all = Table->Fields();
  for (int i = 0; i < all->Count(); ++i)
    if (all->GetItems(i)->Flags() & myffPriKey)
      keys << all->GetItems(i)->Name();
  for (int i = 0; i < all->Count() && keys.isEmpty(); ++i) {
    const TMyField *f = all->GetItems(i);
    if ((f->Flags() & myffUnique) && (f->Flags() & myffNotNull))
      keys << f->Name();
  }
  return keys;
}

void TMyMetaData::WriteBytes(const QByteArray &Utf8) {
  if (Utf8.isEmpty())
    return;
  if (FOutputCharset == ctUtf8)
    FStream->WriteBuffer(Utf8.constData(), Utf8.size());
  else
    WriteBufToStream(QString::fromUtf8(Utf8), FStream);
}

void TMyMetaData::WriteAllTableRows() {
  std::vector<TEntry> tables;
  for (int i = 0; i < FDataTables->Count(); ++i)
    tables.push_back({FDataTables->GetItems(i)->Name(), mdotTable});
  // referenced tables are filled first
  for (const TEntry &e : OrderByDependencies(tables, true)) {
    if (FAborted)
      break;
    if (e.Kind != mdotTable)
      continue;
    TDataTable *entry = FDataTables->FindDataTable(e.Name);
    if (entry && !entry->Extracted())
      WriteTableRows(entry);
  }
}

void TMyMetaData::WriteTableRows(TDataTable *Entry) {
  TMyDatabase *db = Database();
  TMyTable *table = db->Tables()->FindByName(Entry->Name());
  if (!table)
    return;
  try {
    table->RefreshIfNeed();
    if (table->TableType() == TMyTableType::myttMerge && !ExtractDataFromMrgTables)
      return;
    WriteTableRowsOf(table, Entry);
  } catch (const std::exception &e) {
    HandleError(Entry->Name(), e);
  }
}

void TMyMetaData::WriteTableRowsOf(TMyTable *Table, TDataTable *Entry) {
  TMySqlMetaSession &session = FMyHost->Session();
  const QString tableName = Entry->Name();
  const QString targetName =
      FRenameTables->IndexOfName(tableName) >= 0 ? FRenameTables->Values(tableName) : tableName;
  const QString target = QuoteMySqlIdentifier(targetName);
  const QString source = QuoteMySqlIdentifier(Database()->SchemaName()) + QLatin1Char('.') +
                         QuoteMySqlIdentifier(tableName);
  const TMySqlEscapeMode escapeMode = Database()->EscapeMode();

  // the columns written: the entry's, else every stored column
  std::vector<const TMyField *> fields;
  TMyFields *all = Table->Fields();
  if (Entry->FieldList().isEmpty()) {
    for (int i = 0; i < all->Count(); ++i)
      if (all->GetItems(i)->GeneratedType() == mgftUnknown)
        fields.push_back(all->GetItems(i));
  } else {
    for (const QString &name : Entry->FieldList())
      if (const TMyField *f = all->FindByName(name))
        fields.push_back(f);
      else
        throw EExtractDataError(QStringLiteral("Column %1 is not in the table %2")
                                    .arg(QuoteMySqlIdentifier(name), tableName));
  }
  std::vector<TLiteralKind> kinds;
  QStringList names, selects;
  const TMyField *autoInc = nullptr;
  for (const TMyField *f : fields) {
    const QString q = QuoteMySqlIdentifier(f->Name());
    names << q;
    kinds.push_back(LiteralKindOf(f));
    selects << (kinds.back() == lkFloat ? ExactFloat(q) : q);
    if (f->Flags() & myffAutoIncrement)
      autoInc = f;
  }
  const QStringList keyNames = KeyColumnsOf(Table);
  std::vector<int> keyColumns; // result columns; a key column not written is read beside
  std::vector<TLiteralKind> keyKinds;
  QStringList quotedKeys;
  for (const QString &k : keyNames) {
    const TMyField *f = all->FindByName(k);
    const auto at = std::find(fields.begin(), fields.end(), f);
    const QString q = QuoteMySqlIdentifier(k);
    if (IsEnumOrSet(f)) {
      // An ENUM or SET key sorts by its members' numbers, and its text
      // compares as text: after ('z', 2) of ENUM('z','a') the rows of 'a'
      // would follow in the key's order but not pass "> 'z'". Its number is
      // read beside and compared.
      keyColumns.push_back(int(selects.size()));
      selects << q + QStringLiteral("+0");
      keyKinds.push_back(lkNumber);
    } else {
      // A FLOAT key compares on its exact value, as read: by its six digits
      // "> 1" would give 1.0000001 again after 1.0000001, and "= 1" no row.
      const bool isFloat = f && f->FieldType() == myftFloat;
      if (at != fields.end()) {
        keyColumns.push_back(int(at - fields.begin()));
      } else {
        keyColumns.push_back(int(selects.size()));
        selects << (isFloat ? ExactFloat(q) : q);
      }
      keyKinds.push_back(isFloat ? lkNumber : LiteralKindOf(f));
    }
    quotedKeys << q;
  }

  const QString where =
      FWhereList->IndexOfName(tableName) >= 0 ? FWhereList->Values(tableName) : QString();
  qint64 limit = -1;
  if (FLimitList->IndexOfName(tableName) >= 0) {
    bool ok = false;
    const qint64 v = FLimitList->Values(tableName).toLongLong(&ok);
    if (ok && v > 0)
      limit = v;
  }
  const int blockSize = Entry->RowCount() >= 1 && Entry->RowCount() < FRecordBlockSize
                            ? Entry->RowCount()
                            : qMax(1, FRecordBlockSize);
  const qint64 page = MySqlExtractPageSize(Table->Status().AvgRowLength);
  // over the HTTP tunnel every request is a session of its own: the rows
  // come stored, page by page
  const bool streamed = !session.IsHttpTunnel();

  if (DeleteAllRecords)
    Write(QStringLiteral("DELETE FROM %1;").arg(target) + kCrLf + kCrLf);

  Entry->SetExtracted(true);
  struct Finish {
    TMyMetaData *self;
    QString name;
    ~Finish() {
      if (self->OnExtractDataFinish)
        self->OnExtractDataFinish(self, name);
    }
  } finish{this, tableName};
  if (OnExtractDataStart)
    OnExtractDataStart(this, tableName);
  if (OnExtractDataRowCount) {
    // the server's estimate: counting the rows would read the table twice
    qint64 estimate = Table->Status().Rows;
    if (limit > 0)
      estimate = qMin(estimate, limit);
    OnExtractDataRowCount(this, tableName, int(estimate));
  }

  const QByteArray insertHead =
      (QStringLiteral("INSERT INTO %1 (%2) VALUES").arg(target, names.join(QStringLiteral(", "))) +
       kCrLf)
          .toUtf8();
  const QByteArray commit = FCommitBlock ? QByteArrayLiteral("COMMIT;\r\n") : QByteArray();
  // a statement's bytes beside its rows: the head, ";" and its line end
  const qint64 statementBytes =
      LengthIn(BlockSizeCharset, insertHead) + LengthIn(BlockSizeCharset, ";\r\n");
  const qint64 separatorBytes = LengthIn(BlockSizeCharset, ",\r\n");
  QByteArray block = insertHead; // the open statement, one buffer for the table
  qint64 blockBytes = 0;         // its rows and separators in BlockSizeCharset
  int blockRows = 0;
  qint64 rowNo = 0; // rows read so far

  auto closeBlock = [&](qint64 nextRow) {
    if (blockRows == 0)
      return;
    QByteArray comment;
    if (InsertComments()) {
      if (FRecordBlockSize > 1)
        comment =
            Comment(MessageText("sDataForTableLimitFmt", "Data for the `%s` table  (LIMIT %d,%d)",
                                {targetName, qMax<qint64>(0, nextRow - FRecordBlockSize - 1),
                                 FRecordBlockSize}))
                .toUtf8();
      else
        comment = Comment(MessageText("sDataForTableFmt", "Data for the `%s` table", {targetName}))
                      .toUtf8();
    }
    block += ";\r\n";
    block += commit;
    block += "\r\n";
    WriteBytes(comment);
    WriteBytes(block);
    block.truncate(insertHead.size());
    blockRows = 0;
    blockBytes = 0;
    if (OnDataBlock)
      OnDataBlock(this, tableName, FAborted, int(nextRow - 1));
  };

  // The session that runs the rows takes every value the source holds:
  // NO_AUTO_VALUE_ON_ZERO keeps a stored 0 in an auto-increment column, a
  // zero date (or one with a zero day or month) goes in where NO_ZERO_DATE
  // and NO_ZERO_IN_DATE would refuse it, and the empty value that stands for
  // an ENUM's invalid member goes in only without strict mode. A refused row
  // would take the whole INSERT of its block with it.
  const QString rowsMode = RowsSqlMode(fields, autoInc != nullptr);
  if (!rowsMode.isEmpty())
    Write(QStringLiteral("/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE=%1 */;").arg(rowsMode) +
          kCrLf + kCrLf);
  // TIMESTAMP values are read in UTC (the extractor's own session)
  const bool inUtc = FRowsInUtc && std::any_of(fields.begin(), fields.end(), [](const TMyField *f) {
                       return f->FieldType() == myftTimestamp;
                     });
  if (inUtc)
    Write(QStringLiteral("/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00' */;") +
          kCrLf + kCrLf);

  // one snapshot for all the pages of the table
  session.Exec(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
  struct EndSnapshot {
    TMySqlMetaSession &s;
    ~EndSnapshot() {
      try {
        s.Exec(QStringLiteral("COMMIT"));
      } catch (...) {
      }
    }
  } endSnapshot{session};

  TDirMySqlTransact *transact = session.Transaction()->MySqlHandle();
  const QString selectHead =
      QStringLiteral("SELECT %1 FROM %2").arg(selects.join(QStringLiteral(", ")), source);
  QByteArray lastKey; // the condition past the last key read
  QByteArray row, scratch;
  qint64 offset = 0;
  for (bool done = false; !done && !FAborted;) {
    qint64 count = page;
    if (limit > 0)
      count = qMin(count, limit - rowNo);
    if (count <= 0)
      break;
    QStringList conditions;
    if (!where.isEmpty())
      conditions << QLatin1Char('(') + where + QLatin1Char(')');
    if (!lastKey.isEmpty())
      conditions << QString::fromUtf8(lastKey);
    QString sql = selectHead;
    if (!conditions.isEmpty())
      sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // without a key the snapshot is read in one stream
    const bool paged = !quotedKeys.isEmpty() || !streamed;
    if (!quotedKeys.isEmpty())
      sql += QStringLiteral(" ORDER BY ") + quotedKeys.join(QStringLiteral(", ")) +
             QStringLiteral(" LIMIT %1").arg(count);
    else if (!paged && limit > 0)
      sql += QStringLiteral(" LIMIT %1").arg(limit);
    else if (paged) // stored pages without a key: offsets
      sql += QStringLiteral(" LIMIT %1, %2").arg(offset).arg(count);

    TDirMySqlQuery query(transact->MySqlConnect(), transact);
    query.SetStoreResult(!streamed);
    query.SetReleasePassedRows(true);
    query.SetSql(sql);
    query.Open();
    if (query.Status() != qsTuplesOk)
      RaiseDatabaseError(query.Error().isEmpty() ? QStringLiteral("The server sent no result")
                                                 : query.Error(),
                         query.ErrorCode());
    qint64 pageRows = 0;
    for (; !query.Eof(); query.Next()) {
      ++rowNo;
      ++pageRows;
      if (OnExtractData)
        OnExtractData(this, tableName, FAborted, int(rowNo));
      if (FAborted)
        return;
      row.truncate(0);
      row += "  (";
      for (size_t c = 0; c < fields.size(); ++c) {
        if (c)
          row += ',';
        const QByteArrayView bytes =
            kinds[c] == lkText ? query.FieldUtf8(int(c), scratch) : query.FieldView(int(c));
        AppendLiteral(row, kinds[c], bytes, query.FieldIsNull(int(c)), escapeMode);
      }
      row += ')';
      if (RecordBlockSizeType == merbtRecordCount) {
        if (blockRows > 0 && (rowNo - 1) % blockSize == 0)
          closeBlock(rowNo);
      } else {
        // the whole statement counts, so that it fits the server's packet;
        // a single longer row goes alone
        const qint64 rowBytes = LengthIn(BlockSizeCharset, row);
        if (blockRows > 0 &&
            statementBytes + blockBytes + separatorBytes + rowBytes > FRecordBlockSize)
          closeBlock(rowNo);
        blockBytes += (blockRows > 0 ? separatorBytes : 0) + rowBytes;
      }
      if (FAborted)
        return;
      if (blockRows > 0)
        block += ",\r\n";
      block += row;
      ++blockRows;
      if (!quotedKeys.isEmpty() && pageRows == count) {
        // the page's last row: the next page starts after its key
        QList<QByteArray> values;
        for (size_t k = 0; k < keyColumns.size(); ++k) {
          QByteArray v;
          const int col = keyColumns[k];
          AppendLiteral(v, keyKinds[k],
                        keyKinds[k] == lkText ? query.FieldUtf8(col, scratch)
                                              : query.FieldView(col),
                        query.FieldIsNull(col), escapeMode);
          values << v;
        }
        lastKey = KeysetCondition(quotedKeys, values);
      }
    }
    // a stream that ended on an error is no shorter table
    if (streamed && transact->ErrorCode() > 0)
      RaiseDatabaseError(transact->Error(), transact->ErrorCode());
    query.Close();
    if (!paged || pageRows < count)
      done = true;
    else
      offset += pageRows;
  }
  if (FAborted)
    return;
  closeBlock(rowNo + 1);
  if (inUtc)
    Write(QStringLiteral("/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;") + kCrLf + kCrLf);
  if (!rowsMode.isEmpty())
    Write(QStringLiteral("/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;") + kCrLf + kCrLf);
}
