#include "wizards/import/MyImportEngine.h"

#include "dataaccess/components/ZConnect.h"
#include "dataaccess/components/ZTransact.h"
#include "foundation/localization/MessageStrings.h"
#include "sqllang/SqlTextRoutines.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int kErDupEntry = 1062;
constexpr int kErNoSuchTable = 1146;
constexpr int kErConnectionKilled = 1927;

TSqlValueType ValueTypeOf(TInfeedFieldType type) {
  switch (FieldTypeCategory(type)) {
  case fcInteger:
    return svtInteger;
  case fcBoolean:
    return svtBoolean;
  case fcFloat:
    return type == ftFloat ? svtFloat : svtDecimal;
  case fcCurrency:
    return svtDecimal;
  case fcDateTime:
    return type == ftDate ? svtDate : type == ftTime ? svtTime : svtDateTime;
  case fcBytes:
    return svtBinary;
  default:
    return svtString;
  }
}

// Batch statements write a date-time at midnight as the date alone and
// every other one whole: a time of day alone is the time on the day zero
// of date-time numbers (written alone, the server reads it as a date).
TSqlValueType BatchDateTimeType(const QVariant &value, TSqlValueType type) {
  if (value.typeId() != QMetaType::QDateTime)
    return type;
  const QDateTime dt = value.toDateTime();
  if (!dt.isValid())
    return type;
  if (dt.time() == QTime(0, 0))
    return svtDate;
  return svtDateTime;
}

// A text in the server's own form of a DATE, TIME or DATETIME value, as
// exports and the server itself write it. Such a text goes to the server
// as it stands: times beyond a day, negative times, the zero date and
// microseconds have no other form that keeps them.
bool IsServerDateTimeText(const QString &text, TSqlValueType type) {
  static const QRegularExpression time(
      QStringLiteral("^-?(\\d{1,3}):([0-5]\\d):([0-5]\\d)(\\.\\d{1,6})?$"));
  static const QRegularExpression date(QStringLiteral("^\\d{4}-(\\d\\d)-(\\d\\d)$"));
  static const QRegularExpression dateTime(QStringLiteral(
      "^\\d{4}-(\\d\\d)-(\\d\\d)[ T]([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d(\\.\\d{1,6})?$"));
  const auto dayInRange = [](const QRegularExpressionMatch &m) {
    return m.captured(1).toInt() <= 12 && m.captured(2).toInt() <= 31;
  };
  QRegularExpressionMatch m;
  switch (type) {
  case svtTime:
    m = time.match(text);
    return m.hasMatch() && m.captured(1).toInt() <= 838;
  case svtDate:
    m = date.match(text);
    return m.hasMatch() && dayInRange(m);
  case svtDateTime:
    m = dateTime.match(text);
    return m.hasMatch() && dayInRange(m);
  default:
    return false;
  }
}

QString ErrorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const Exception &x) {
    return x.Message();
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("?");
  }
}

int ErrorCodeOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const EZDatabaseError &x) {
    return x.ErrorCode();
  } catch (...) {
    return -1;
  }
}

// The names in backquotes of an expression as the server writes it, string
// literals passed over.
QStringList QuotedIdentifiersOf(const QString &Text) {
  QStringList names;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      for (++i; i < Text.size() && Text[i] != c; ++i)
        if (Text[i] == QLatin1Char('\\'))
          ++i;
    } else if (c == QLatin1Char('`')) {
      QString name;
      for (++i; i < Text.size(); ++i) {
        if (Text[i] == QLatin1Char('`')) {
          if (i + 1 < Text.size() && Text[i + 1] == QLatin1Char('`')) {
            name += QLatin1Char('`');
            ++i;
            continue;
          }
          break;
        }
        name += Text[i];
      }
      names << name;
    }
  }
  return names;
}

// A statement refused because the run's session is gone (or was killed):
// every statement after it would fail the same way, so the run ends there
// instead of reporting each of the rows left.
bool IsLostSession(std::exception_ptr e) {
  const int code = ErrorCodeOf(e);
  // the server gone away, lost during the query, a dead socket before any
  // byte was read, and the session killed
  return code == 2006 || code == 2013 || code == 2055 || code == kErConnectionKilled;
}

bool IsKeyedBatchMode(TInfeedMode mode) {
  return mode != TInfeedMode::InsertAll;
}

} // namespace

// The field of the destination that a column of the import row fills: the
// one the import found for it, since the row's name has lost the blanks a
// column name may begin with.
int TMyImportEngine::DestinationField(const TInfeedCol *Col) const {
  const TInfeedDataSet *ds = DataSet();
  if (!ds)
    return -1;
  if (Col->ColumnIndex() >= 0 && Col->ColumnIndex() < ds->FieldCount())
    return Col->ColumnIndex();
  return ds->FindField(Col->Name());
}

TMyImportEngine::TRowStatement TMyImportEngine::BuildRowStatement(TInfeed3 *Import,
                                                                  TInfeedRow *Row) const {
  TRowStatement s;
  TInfeedDataSet *ds = DataSet();
  const TSqlLiteralOptions options{FEscapeMode, -1};
  const bool batch = ImportModeType() == imtBatchInsert;
  for (int i = 0; i < Row->Count(); ++i) {
    const TInfeedCol *col = Row->Get(i);
    const int field = DestinationField(col);
    if (field < 0)
      throw EInfeedError(GetMessageStringFmt(
          QStringLiteral("sFieldNotFound"),
          QStringLiteral("Column %s is defined in the MAP is not found in the import destination."),
          {col->Name()}));
    const TInfeedFieldType type = ds->FieldType(field);
    TSqlValueType valueType = ValueTypeOf(type);
    QVariant value;
    if (IsBinaryFieldType(type)) {
      QByteArray bytes;
      for (const QChar c : col->Value())
        bytes.append(char(c.unicode() & 0xFF));
      value = Import->StrIsNull(col->Value()) ? QVariant() : QVariant(bytes);
    } else if (IsServerDateTimeText(col->Value().trimmed(), valueType) &&
               !Import->StrIsNull(col->Value())) {
      value = col->Value().trimmed();
    } else if (const QString server = Import->FinerDateTimeServerText(col->Value(), type);
               !server.isEmpty() && !Import->StrIsNull(col->Value())) {
      // a DATETIME(6) in the file's own formats, every fraction digit kept
      value = server;
    } else {
      Import->TextToVariant(col->Value(), type, value);
      if (batch && valueType == svtDateTime)
        valueType = BatchDateTimeType(value, valueType);
    }
    const QString name = QuoteMySqlIdentifier(ds->FieldName(field));
    const QString literal = FieldValueToSqlLiteral(value, valueType, options);
    s.Columns << name;
    s.Values << literal;
    s.IsKey << Options().HasKeyColumn(ds->FieldName(field));
    // A NULL key finds no row, as the universal mode's locate finds none:
    // an empty key of the file must not reach the rows whose key is NULL.
    if (s.IsKey.back())
      s.KeyConditions << name + QStringLiteral(" = ") + literal;
    else
      s.SetClauses << name + QStringLiteral(" = ") + literal;
  }
  return s;
}

qint64 TMyImportEngine::Exec(const QString &Sql) {
  if (OnStatement)
    OnStatement(Sql);
  return FTransaction->ExecSql(Sql);
}

void TMyImportEngine::DoBeforeImport(TInfeed3 *Sender) {
  TImportEngine::DoBeforeImport(Sender);
  FBatchColumns.clear();
  FBatchValues.clear();
  FBatchLines.clear();
  FBatchKeys.clear();
  FBatchLength = 0;
  FWhereStatement.clear();
  FUpdateSetStatement.clear();
  FTempTable.clear();
  FTempName.clear();
  const QString notFound = GetMessageStringFmt(QStringLiteral("sTableNotFound"),
                                               QStringLiteral("Table %s not found"), {TableName()});
  if (ImportModeType() == imtUniversal)
    return;
  if (!FTransaction || FQuotedTable.isEmpty())
    throw EInfeedError(notFound);
  if (ImportModeType() != imtBatchInsert || !IsKeyedBatchMode(Options().ImportMode))
    return;
  // A copy of the columns the run fills, with the table's unique keys and
  // checks that lie within them, on this session only: it goes with the
  // session whatever happens. A copy of every column would ask for a value
  // of each NOT NULL column without a default that the file does not fill;
  // CREATE TEMPORARY TABLE commits nothing, as an ALTER TABLE of the copy
  // would.
  const QString name = GenerateTempTableUnpreparedName();
  const QString temp =
      FSchema.isEmpty() ? QuoteMySqlIdentifier(name) : QuoteMySqlQualifiedName({FSchema, name});
  try {
    QStringList columns;
    QSet<QString> filled;
    TInfeedDataSet *ds = DataSet();
    for (int i = 0; ds && i < Sender->ImportRow()->Count(); ++i) {
      const int field = DestinationField(Sender->ImportRow()->Get(i));
      if (field < 0)
        continue;
      columns << QuoteMySqlIdentifier(ds->FieldName(field));
      filled.insert(ds->FieldName(field).toLower());
    }
    QStringList definitions = CopiedKeys(filled);
    definitions += CopiedChecks(filled);
    Exec(QStringLiteral("CREATE TEMPORARY TABLE ") + temp +
         (definitions.isEmpty()
              ? QString()
              : QStringLiteral(" (") + definitions.join(QStringLiteral(", ")) + QLatin1Char(')')) +
         QStringLiteral(" SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
         FQuotedTable + QStringLiteral(" LIMIT 0"));
  } catch (...) {
    if (ErrorCodeOf(std::current_exception()) == kErNoSuchTable)
      throw EInfeedError(notFound);
    throw;
  }
  FTempTable = temp;
  FTempName = name;
}

QString TMyImportEngine::TableCondition(const QString &SchemaColumn,
                                        const QString &TableColumn) const {
  const TSqlLiteralOptions options{FEscapeMode, -1};
  const QString schema = FSchema.isEmpty() ? QStringLiteral("DATABASE()")
                                           : FieldValueToSqlLiteral(FSchema, svtString, options);
  const QString table = DequoteName(TableName().trimmed(), QLatin1Char('`'));
  return SchemaColumn + QStringLiteral(" = ") + schema + QStringLiteral(" AND ") + TableColumn +
         QStringLiteral(" = ") + FieldValueToSqlLiteral(table, svtString, options);
}

QString TMyImportEngine::ReadGroupConcat(const QString &Func) {
  const QString list = FTransaction->ExecFunc(Func);
  if (list.isEmpty())
    return list;
  const qint64 limit =
      FTransaction->ExecFunc(QStringLiteral("@@SESSION.group_concat_max_len")).toLongLong();
  return limit > 0 && list.size() >= limit ? QString() : list;
}

QStringList TMyImportEngine::CopiedKeys(const QSet<QString> &Filled) {
  // Each part of a unique key: its key's and its column's names in hex (no
  // name can break the list apart) and its prefix length.
  const QString parts = ReadGroupConcat(
      QStringLiteral("GROUP_CONCAT(CONCAT(HEX(INDEX_NAME), ':', IFNULL(HEX(COLUMN_NAME), '-'), "
                     "':', IFNULL(SUB_PART, '')) ORDER BY INDEX_NAME, SEQ_IN_INDEX SEPARATOR ';') "
                     "FROM information_schema.STATISTICS WHERE NON_UNIQUE = 0 AND ") +
      TableCondition(QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME")));
  QStringList keys;
  QString key;
  QStringList keyColumns;
  bool whole = true;
  auto endKey = [&] {
    if (!key.isEmpty() && whole && !keyColumns.isEmpty())
      keys << (key == QLatin1String("PRIMARY") ? QStringLiteral("PRIMARY KEY (")
                                               : QStringLiteral("UNIQUE (")) +
                  keyColumns.join(QLatin1Char(',')) + QLatin1Char(')');
    keyColumns.clear();
    whole = true;
  };
  for (const QString &part : parts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList fields = part.split(QLatin1Char(':'));
    if (fields.size() != 3)
      return {};
    const QString index = QString::fromUtf8(QByteArray::fromHex(fields[0].toLatin1()));
    if (index != key) {
      endKey();
      key = index;
    }
    if (fields[1] == QLatin1String("-")) { // a part that is an expression
      whole = false;
      continue;
    }
    const QString column = QString::fromUtf8(QByteArray::fromHex(fields[1].toLatin1()));
    if (!Filled.contains(column.toLower()))
      whole = false;
    keyColumns << QuoteMySqlIdentifier(column) +
                      (fields[2].isEmpty() ? QString()
                                           : QLatin1Char('(') + fields[2] + QLatin1Char(')'));
  }
  endKey();
  return keys;
}

QStringList TMyImportEngine::CopiedChecks(const QSet<QString> &Filled) {
  // MariaDB names a check by its table, MySQL by its database.
  QString clauses;
  const QString clause = QStringLiteral("GROUP_CONCAT(HEX(CHECK_CLAUSE) SEPARATOR ';') ");
  try {
    clauses = ReadGroupConcat(
        clause + QStringLiteral("FROM information_schema.CHECK_CONSTRAINTS WHERE ") +
        TableCondition(QStringLiteral("CONSTRAINT_SCHEMA"), QStringLiteral("TABLE_NAME")));
  } catch (...) {
    try {
      clauses = ReadGroupConcat(
          clause +
          QStringLiteral("FROM information_schema.CHECK_CONSTRAINTS c JOIN "
                         "information_schema.TABLE_CONSTRAINTS t USING "
                         "(CONSTRAINT_SCHEMA, CONSTRAINT_NAME) WHERE "
                         "t.CONSTRAINT_TYPE = 'CHECK' AND ") +
          TableCondition(QStringLiteral("t.TABLE_SCHEMA"), QStringLiteral("t.TABLE_NAME")));
    } catch (...) {
      return {}; // a server without checks
    }
  }
  QStringList checks;
  for (const QString &hex : clauses.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString text = QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
    // The server writes every column of a check in backquotes: a check of a
    // column the copy has not is left to the table.
    bool within = true;
    for (const QString &column : QuotedIdentifiersOf(text))
      within = within && Filled.contains(column.toLower());
    if (within)
      checks << QStringLiteral("CHECK (") + text + QLatin1Char(')');
  }
  return checks;
}

QString TMyImportEngine::StepErrorText(std::exception_ptr Error) const {
  QString text = ErrorText(Error);
  if (!FTempName.isEmpty())
    text.replace(FTempName, DequoteName(TableName().trimmed(), QLatin1Char('`')));
  return text;
}

QString TMyImportEngine::InsertPrefix(const QString &Target, const QStringList &Columns) const {
  return QStringLiteral("INSERT INTO ") + Target + QStringLiteral(" (") +
         Columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES ");
}

bool TMyImportEngine::RowExists(const TRowStatement &Row) {
  const QString sql = QStringLiteral("EXISTS(SELECT 1 FROM ") + FQuotedTable +
                      QStringLiteral(" WHERE ") + Row.KeyConditions.join(QStringLiteral(" AND ")) +
                      QLatin1Char(')');
  if (OnStatement)
    OnStatement(QStringLiteral("SELECT ") + sql);
  return FTransaction->ExecFunc(sql) == QLatin1String("1");
}

void TMyImportEngine::DoImportRowComplete(TInfeed3 *Sender, TInfeedRow *Row) {
  TImportEngine::DoImportRowComplete(Sender, Row);
  if (ImportModeType() == imtUniversal)
    return;
  try {
    const TRowStatement s = BuildRowStatement(Sender, Row);
    if (s.Columns.isEmpty())
      return;
    if (ImportModeType() == imtBatchInsert)
      AddBatchRow(Sender, s);
    else
      WriteSingleRow(s);
  } catch (...) {
    if (IsLostSession(std::current_exception()))
      throw;
    ReportImportError(ErrorText(std::current_exception()));
  }
}

void TMyImportEngine::AddBatchRow(TInfeed3 *Import, const TRowStatement &s) {
  const TInfeedMode mode = Options().ImportMode;
  // The join condition and SET list come from the first row and serve the
  // whole run (every row maps the same columns).
  if (IsKeyedBatchMode(mode) && FWhereStatement.isEmpty()) {
    QStringList where, set;
    for (qsizetype i = 0; i < s.Columns.size(); ++i) {
      const QString &column = s.Columns[i];
      const QString pair = FQuotedTable + QLatin1Char('.') + column + QStringLiteral(" = ") +
                           FTempTable + QLatin1Char('.') + column;
      if (s.IsKey.value(i))
        where << pair;
      else
        set << FQuotedTable + QLatin1Char('.') + column + QStringLiteral(" = ") + FTempTable +
                   QLatin1Char('.') + column;
    }
    FWhereStatement = where.join(QStringLiteral(" AND "));
    FUpdateSetStatement = set.join(QLatin1Char(','));
  }
  const QString values = QLatin1Char('(') + s.Values.join(QLatin1Char(',')) + QLatin1Char(')');
  // A key the waiting rows hold already: they go first, so that this row
  // applies after them as in the other mode types (the copy's key would
  // refuse it, or the join meet two rows of the key).
  const QString key = IsKeyedBatchMode(mode) && !s.KeyConditions.isEmpty()
                          ? s.KeyConditions.join(QStringLiteral(" AND ")).toCaseFolded()
                          : QString();
  if (!FBatchValues.empty() &&
      (s.Columns != FBatchColumns || FBatchLength + values.size() > FMaxStatementLength ||
       (!key.isEmpty() && FBatchKeys.contains(key))))
    FlushBatch();
  if (!key.isEmpty())
    FBatchKeys.insert(key);
  FBatchColumns = s.Columns;
  FBatchValues.push_back(values);
  FBatchLines.push_back(Import->CurrentLineNumber());
  FBatchLength += values.size() + 2;
}

void TMyImportEngine::WriteSingleRow(const TRowStatement &s) {
  const QString where = QStringLiteral(" WHERE ") + s.KeyConditions.join(QStringLiteral(" AND "));
  // Writes the row; a row whose key the table has is skipped without an
  // error when asked. The server may refuse such a row for another reason
  // first (a NOT NULL column without a default that the file does not
  // fill), so a refusal other than the duplicate key asks whether the key
  // is there.
  auto insert = [&](bool skipDuplicate) {
    try {
      const qint64 n = Exec(InsertPrefix(FQuotedTable, s.Columns) + QLatin1Char('(') +
                            s.Values.join(QLatin1Char(',')) + QLatin1Char(')'));
      DoImportRecord(1, int(n));
    } catch (...) {
      if (!skipDuplicate)
        throw;
      if (ErrorCodeOf(std::current_exception()) == kErDupEntry)
        return;
      const std::exception_ptr refused = std::current_exception();
      if (s.KeyConditions.isEmpty() || !RowExists(s))
        std::rethrow_exception(refused);
    }
  };
  // The rows the key matched; -1 when there is nothing to set.
  auto update = [&]() -> qint64 {
    if (s.SetClauses.isEmpty())
      return RowExists(s) ? 0 : -1;
    const qint64 n = Exec(QStringLiteral("UPDATE ") + FQuotedTable + QStringLiteral(" SET ") +
                          s.SetClauses.join(QLatin1Char(',')) + where);
    if (n > 0)
      DoImportRecord(2, int(n));
    return n;
  };
  auto remove = [&]() -> qint64 {
    const qint64 n = Exec(QStringLiteral("DELETE FROM ") + FQuotedTable + where);
    if (n > 0)
      DoImportRecord(3, int(n));
    return n;
  };
  switch (Options().ImportMode) {
  case TInfeedMode::InsertAll:
    insert(false);
    break;
  case TInfeedMode::InsertNew:
    insert(true);
    break;
  case TInfeedMode::Update:
    update();
    break;
  case TInfeedMode::UpdateOrInsert:
    // An unchanged row counts as no row changed: its INSERT then meets the
    // duplicate key and is skipped.
    if (update() <= 0)
      insert(true);
    break;
  case TInfeedMode::Delete:
    remove();
    break;
  case TInfeedMode::DeleteOrInsert:
    if (remove() <= 0)
      insert(false);
    break;
  }
}

// Writes the gathered rows into Target as one statement, or, when the server
// refuses it, row by row; false when no row arrived.
bool TMyImportEngine::WriteBatchRows(const QString &Target) {
  std::vector<QString> values;
  std::vector<int> lines;
  values.swap(FBatchValues);
  lines.swap(FBatchLines);
  FBatchKeys.clear();
  FBatchLength = 0;
  const QString prefix = InsertPrefix(Target, FBatchColumns);
  QString sql = prefix;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      sql += QStringLiteral(",\n");
    sql += values[i];
  }
  try {
    const qint64 n = Exec(sql);
    if (FTempTable.isEmpty() && n > 0)
      DoImportRecord(1, int(n));
    return true;
  } catch (...) {
    if (IsLostSession(std::current_exception()))
      throw;
    if (values.size() == 1) {
      ReportImportError(StepErrorText(std::current_exception()), lines[0]);
      return false;
    }
  }
  // The block as a whole was refused; a table without transactions may
  // have kept a part of it, which the copy must not apply twice.
  if (!FTempTable.isEmpty())
    EmptyTempTable();
  qint64 written = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    try {
      written += Exec(prefix + values[i]);
    } catch (...) {
      if (IsLostSession(std::current_exception()))
        throw;
      ReportImportError(StepErrorText(std::current_exception()), lines[i]);
    }
  }
  if (FTempTable.isEmpty() && written > 0)
    DoImportRecord(1, int(written));
  return written > 0;
}

QString TMyImportEngine::NotExistsInsert() const {
  const QString columns = FBatchColumns.join(QLatin1Char(','));
  QStringList fromTemp;
  for (const QString &column : FBatchColumns)
    fromTemp << FTempTable + QLatin1Char('.') + column;
  return QStringLiteral("INSERT INTO ") + FQuotedTable + QStringLiteral(" (") + columns +
         QStringLiteral(") SELECT ") + fromTemp.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
         FTempTable + QStringLiteral(" WHERE NOT EXISTS (SELECT * FROM ") + FQuotedTable +
         QStringLiteral(" WHERE ") + FWhereStatement + QLatin1Char(')');
}

void TMyImportEngine::InsertMissingRows() {
  // The server refuses an INSERT ... SELECT that leaves out a NOT NULL
  // column without a default even when it selects no row: a block whose
  // keys the table has, all of them, inserts nothing.
  const QString missing = QStringLiteral("EXISTS(SELECT 1 FROM ") + FTempTable +
                          QStringLiteral(" WHERE NOT EXISTS (SELECT * FROM ") + FQuotedTable +
                          QStringLiteral(" WHERE ") + FWhereStatement + QStringLiteral("))");
  if (OnStatement)
    OnStatement(QStringLiteral("SELECT ") + missing);
  if (FTransaction->ExecFunc(missing) != QLatin1String("1"))
    return;
  const qint64 n = Exec(NotExistsInsert());
  if (n > 0)
    DoImportRecord(1, int(n));
}

void TMyImportEngine::ApplyTempTable() {
  const QString columns = FBatchColumns.join(QLatin1Char(','));
  switch (Options().ImportMode) {
  case TInfeedMode::InsertAll:
    break;
  case TInfeedMode::InsertNew:
    InsertMissingRows();
    break;
  case TInfeedMode::Update:
  case TInfeedMode::UpdateOrInsert: {
    if (!FUpdateSetStatement.isEmpty()) {
      const qint64 n = Exec(QStringLiteral("UPDATE ") + FQuotedTable + QStringLiteral(", ") +
                            FTempTable + QStringLiteral(" SET ") + FUpdateSetStatement +
                            QStringLiteral(" WHERE ") + FWhereStatement);
      if (n > 0)
        DoImportRecord(2, int(n));
    }
    if (Options().ImportMode == TInfeedMode::UpdateOrInsert)
      InsertMissingRows();
    break;
  }
  case TInfeedMode::Delete:
  case TInfeedMode::DeleteOrInsert: {
    // The one statement deletes the matches from both tables; the rows of
    // the table are what it affected less what left the copy.
    auto count = [this] {
      return FTransaction->ExecFunc(QStringLiteral("COUNT(*) FROM ") + FTempTable).toLongLong();
    };
    const qint64 before = count();
    const qint64 n =
        Exec(QStringLiteral("DELETE ") + FQuotedTable + QStringLiteral(", ") + FTempTable +
             QStringLiteral(" FROM ") + FQuotedTable + QStringLiteral(", ") + FTempTable +
             QStringLiteral(" WHERE ") + FWhereStatement);
    const qint64 deleted = n - (before - count());
    if (deleted > 0)
      DoImportRecord(3, int(deleted));
    if (Options().ImportMode == TInfeedMode::DeleteOrInsert) {
      QStringList fromTemp;
      for (const QString &column : FBatchColumns)
        fromTemp << FTempTable + QLatin1Char('.') + column;
      const qint64 inserted =
          Exec(QStringLiteral("INSERT INTO ") + FQuotedTable + QStringLiteral(" (") + columns +
               QStringLiteral(") SELECT ") + fromTemp.join(QLatin1Char(',')) +
               QStringLiteral(" FROM ") + FTempTable);
      if (inserted > 0)
        DoImportRecord(1, int(inserted));
    }
    break;
  }
  }
}

void TMyImportEngine::EmptyTempTable() {
  if (!FTempTable.isEmpty())
    Exec(QStringLiteral("DELETE FROM ") + FTempTable);
}

void TMyImportEngine::FlushBatch() {
  if (FBatchValues.empty())
    return;
  if (FTempTable.isEmpty()) {
    WriteBatchRows(FQuotedTable);
    return;
  }
  // A step the server refuses fails the whole block once; the copy is
  // emptied on every path, so that no block is applied twice.
  try {
    if (WriteBatchRows(FTempTable))
      ApplyTempTable();
  } catch (...) {
    if (IsLostSession(std::current_exception()))
      throw;
    ReportImportError(StepErrorText(std::current_exception()));
  }
  try {
    EmptyTempTable();
  } catch (...) {
    if (IsLostSession(std::current_exception()))
      throw;
    ReportImportError(StepErrorText(std::current_exception()));
  }
}

void TMyImportEngine::DoNeedCommit(TInfeed3 *Sender) {
  if (ImportModeType() == imtBatchInsert)
    FlushBatch();
  TImportEngine::DoNeedCommit(Sender);
}

void TMyImportEngine::DropTempTable() {
  if (FTempTable.isEmpty())
    return;
  const QString temp = FTempTable;
  FTempTable.clear();
  FTempName.clear();
  Exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + temp);
}

void TMyImportEngine::DoAfterImport(TInfeed3 *Sender) {
  // A stopped run writes nothing more; otherwise the last rows go out
  // before the end is reported.
  if (ImportModeType() == imtBatchInsert && !Sender->Canceled())
    FlushBatch();
  FBatchValues.clear();
  FBatchLines.clear();
  FBatchKeys.clear();
  try {
    DropTempTable();
  } catch (...) {
    ReportImportError(ErrorText(std::current_exception()));
  }
  TImportEngine::DoAfterImport(Sender);
}

bool TMyImportEngine::ErrorEndsRun(std::exception_ptr Error) const {
  return IsLostSession(Error);
}

void TMyImportEngine::DoImportAborted(TInfeed3 *) {
  FBatchValues.clear();
  FBatchLines.clear();
  FBatchKeys.clear();
  DropTempTable();
}
