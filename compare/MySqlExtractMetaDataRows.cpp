// The table data writer: the rows of the data tables as multi-row INSERTs.

#include "compare/MySqlExtractMetaData.h"

#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "sqllang/SqlTextRoutines.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

enum TLiteralKind { lkText, lkNumber, lkBinary, lkBit };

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
  case myftBoolean:
  case myftYear:
    return lkNumber;
  default:
    return IsNumericFieldType(type) ? lkNumber : lkText;
  }
}

// Page size: about 50 MiB of rows by the average row length, rounded down
// to its leading digit.
qint64 PageSize(qint64 avgRowLength) {
  if (avgRowLength < 1)
    return 100000;
  qint64 p = 52428800 / avgRowLength;
  qint64 unit = 1;
  while (p >= 10) {
    p /= 10;
    unit *= 10;
  }
  return qMax<qint64>(1, p * unit);
}

} // namespace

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
    kinds.push_back(LiteralKindOf(f));
    names << q;
    selects << (kinds.back() == lkBinary ? QStringLiteral("HEX(%1)").arg(q)
                : kinds.back() == lkBit  ? QStringLiteral("BIN(%1)").arg(q)
                                         : q);
    if (f->Flags() & myffAutoIncrement)
      autoInc = f;
  }
  // the key the pages follow: the primary key, else a unique NOT NULL column
  QList<int> keyColumns; // positions in `fields`, added to the select when absent
  QStringList keyNames;
  for (int i = 0; i < all->Count(); ++i)
    if (all->GetItems(i)->Flags() & myffPriKey)
      keyNames << all->GetItems(i)->Name();
  if (keyNames.isEmpty())
    for (int i = 0; i < all->Count() && keyNames.isEmpty(); ++i) {
      const TMyField *f = all->GetItems(i);
      if ((f->Flags() & myffUnique) && (f->Flags() & myffNotNull))
        keyNames << f->Name();
    }
  std::vector<TLiteralKind> keyKinds;
  for (const QString &k : keyNames) {
    const TMyField *f = all->FindByName(k);
    keyKinds.push_back(LiteralKindOf(f));
    const QString q = QuoteMySqlIdentifier(k);
    keyColumns << selects.size();
    selects << (keyKinds.back() == lkBinary ? QStringLiteral("HEX(%1)").arg(q)
                : keyKinds.back() == lkBit  ? QStringLiteral("BIN(%1)").arg(q)
                                            : q);
  }
  QStringList quotedKeys;
  for (const QString &k : keyNames)
    quotedKeys << QuoteMySqlIdentifier(k);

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
  const qint64 page = PageSize(Table->Status().AvgRowLength);

  QString text;
  if (DeleteAllRecords)
    text += QStringLiteral("DELETE FROM %1;").arg(target) + kCrLf + kCrLf;
  Write(text);
  text.clear();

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
    qint64 estimate = Table->Status().Rows;
    if (limit > 0)
      estimate = qMin(estimate, limit);
    OnExtractDataRowCount(this, tableName, int(estimate));
  }

  const QString insertHead =
      QStringLiteral("INSERT INTO %1 (%2) VALUES").arg(target, names.join(QStringLiteral(", "))) +
      kCrLf;
  QString block;         // the rows of the open block
  qint64 blockBytes = 0; // the whole statement's bytes in UTF-8
  int blockRows = 0;
  qint64 rowNo = 0; // rows written so far
  const qint64 headBytes = insertHead.toUtf8().size() + 1;

  auto closeBlock = [&](qint64 nextRow) {
    if (blockRows == 0)
      return;
    QString out;
    if (InsertComments()) {
      if (FRecordBlockSize > 1)
        out += Comment(QStringLiteral("Data for the `%1` table  (LIMIT %2,%3)")
                           .arg(targetName)
                           .arg(qMax<qint64>(0, nextRow - FRecordBlockSize - 1))
                           .arg(FRecordBlockSize));
      else
        out += Comment(QStringLiteral("Data for the `%1` table").arg(targetName));
    }
    out += insertHead + block + QLatin1Char(';') + kCrLf;
    if (FCommitBlock)
      out += QStringLiteral("COMMIT;") + kCrLf;
    out += kCrLf;
    Write(out);
    block.clear();
    blockRows = 0;
    blockBytes = 0;
    if (OnDataBlock)
      OnDataBlock(this, tableName, FAborted, int(nextRow - 1));
  };

  // NO_AUTO_VALUE_ON_ZERO keeps a stored 0 in an auto-increment column
  if (autoInc)
    Write(QStringLiteral("/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, "
                         "SQL_MODE=CONCAT_WS(',', NULLIF(@@SQL_MODE, ''), "
                         "'NO_AUTO_VALUE_ON_ZERO') */;") +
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

  const QString selectHead =
      QStringLiteral("SELECT %1 FROM %2").arg(selects.join(QStringLiteral(", ")), source);
  QString lastKeyCondition;
  qint64 offset = 0;
  QString rowText;
  bool done = false;
  while (!done && !FAborted) {
    qint64 count = page;
    if (limit > 0)
      count = qMin(count, limit - rowNo);
    if (count <= 0)
      break;
    QStringList conditions;
    if (!where.isEmpty())
      conditions << QLatin1Char('(') + where + QLatin1Char(')');
    if (!lastKeyCondition.isEmpty())
      conditions << lastKeyCondition;
    QString sql = selectHead;
    if (!conditions.isEmpty())
      sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!quotedKeys.isEmpty())
      sql += QStringLiteral(" ORDER BY ") + quotedKeys.join(QStringLiteral(", ")) +
             QStringLiteral(" LIMIT %1").arg(count);
    else // no key: offsets inside the one snapshot
      sql += QStringLiteral(" LIMIT %1, %2").arg(offset).arg(count);
    const TMyRows rows = session.ReadRows(sql);
    for (const QStringList &row : rows.Rows) {
      ++rowNo;
      if (OnExtractData)
        OnExtractData(this, tableName, FAborted, int(rowNo));
      if (FAborted)
        return;
      rowText = QStringLiteral("  (");
      for (size_t c = 0; c < fields.size(); ++c) {
        if (c)
          rowText += QLatin1Char(',');
        const QString &v = row[int(c)];
        if (v.isNull())
          rowText += QStringLiteral("NULL");
        else
          switch (kinds[c]) {
          case lkNumber:
            rowText += v;
            break;
          case lkBinary:
            if (v.isEmpty())
              rowText += QStringLiteral("''");
            else
              rowText += QStringLiteral("0x") + v;
            break;
          case lkBit:
            rowText += QStringLiteral("b'") + v + QLatin1Char('\'');
            break;
          case lkText:
            rowText += EscapeMySqlString(v, true, escapeMode);
            break;
          }
      }
      rowText += QLatin1Char(')');
      if (RecordBlockSizeType == merbtRecordCount) {
        if (blockRows > 0 && (rowNo - 1) % blockSize == 0)
          closeBlock(rowNo);
      } else {
        const qint64 rowBytes = rowText.toUtf8().size() + 3; // with ",\r\n"
        if (blockRows > 0 && headBytes + blockBytes + rowBytes > FRecordBlockSize)
          closeBlock(rowNo);
      }
      if (FAborted)
        return;
      if (blockRows > 0) {
        block += QLatin1Char(',');
        block += kCrLf;
        blockBytes += 3;
      }
      block += rowText;
      if (RecordBlockSizeType == merbtBytes)
        blockBytes += rowText.toUtf8().size();
      ++blockRows;
    }
    if (rows.Count() < count) {
      done = true;
    } else if (!quotedKeys.isEmpty()) {
      const QStringList &last = rows.Rows.back();
      QStringList values;
      for (int k = 0; k < keyColumns.size(); ++k) {
        const QString &v = last[keyColumns[k]];
        values << (keyKinds[k] == lkBinary
                       ? (v.isEmpty() ? QStringLiteral("''") : QStringLiteral("0x") + v)
                   : keyKinds[k] == lkBit    ? QStringLiteral("b'") + v + QLatin1Char('\'')
                   : keyKinds[k] == lkNumber ? v
                                             : EscapeMySqlString(v, true, escapeMode));
      }
      lastKeyCondition =
          QStringLiteral("(%1) > (%2)")
              .arg(quotedKeys.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    } else {
      offset += rows.Count();
    }
  }
  if (FAborted)
    return;
  closeBlock(rowNo + 1);
  QString tail;
  if (autoInc)
    tail += QStringLiteral("/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;") + kCrLf + kCrLf;
  Write(tail);
}
