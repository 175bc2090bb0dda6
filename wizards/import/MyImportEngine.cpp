#include "wizards/import/MyImportEngine.h"

#include "dataaccess/components/ZTransact.h"
#include "foundation/localization/MessageStrings.h"
#include "sqllang/SqlTextRoutines.h"

namespace {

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

} // namespace

TMyImportEngine::TRowStatement TMyImportEngine::BuildRowStatement(TInfeed3 *Import,
                                                                  TInfeedRow *Row) const {
  TRowStatement s;
  TInfeedDataSet *ds = DataSet();
  const TSqlLiteralOptions options{FEscapeMode, -1};
  for (int i = 0; i < Row->Count(); ++i) {
    const TInfeedCol *col = Row->Get(i);
    const int field = ds ? ds->FindField(col->Name()) : -1;
    if (field < 0)
      continue;
    const TInfeedFieldType type = ds->FieldType(field);
    QVariant value;
    if (IsBinaryFieldType(type)) {
      QByteArray bytes;
      for (const QChar c : col->Value())
        bytes.append(char(c.unicode() & 0xFF));
      value = Import->StrIsNull(col->Value()) ? QVariant() : QVariant(bytes);
    } else {
      Import->TextToVariant(col->Value(), type, value);
    }
    const QString name = QuoteMySqlIdentifier(ds->FieldName(field));
    const QString literal = FieldValueToSqlLiteral(value, ValueTypeOf(type), options);
    s.Columns << name;
    s.Values << literal;
    if (Options().HasKeyColumn(col->Name()))
      s.KeyConditions << name + QStringLiteral(" <=> ") + literal;
    else
      s.SetClauses << name + QStringLiteral(" = ") + literal;
  }
  return s;
}

void TMyImportEngine::DoBeforeImport(TInfeed3 *Sender) {
  TImportEngine::DoBeforeImport(Sender);
  FBatchColumns.clear();
  FBatchValues.clear();
  FBatchLines.clear();
  FBatchLength = 0;
  if (ImportModeType() != imtUniversal && (!FTransaction || FQuotedTable.isEmpty()))
    throw EInfeedError(GetMessageStringFmt(QStringLiteral("sTableNotFound"),
                                           QStringLiteral("Table %s not found"), {TableName()}));
}

QString TMyImportEngine::InsertPrefix(const QStringList &Columns) const {
  return QStringLiteral("INSERT INTO ") + FQuotedTable + QStringLiteral(" (") +
         Columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
}

bool TMyImportEngine::RowExists(const TRowStatement &Row) const {
  const QString sql = QStringLiteral("SELECT EXISTS(SELECT 1 FROM ") + FQuotedTable +
                      QStringLiteral(" WHERE ") + Row.KeyConditions.join(QStringLiteral(" AND ")) +
                      QLatin1Char(')');
  return FTransaction->ExecFunc(sql, false) == QLatin1String("1");
}

void TMyImportEngine::DoImportRowComplete(TInfeed3 *Sender, TInfeedRow *Row) {
  TImportEngine::DoImportRowComplete(Sender, Row);
  if (ImportModeType() == imtUniversal)
    return;
  TRowStatement s;
  try {
    s = BuildRowStatement(Sender, Row);
    if (s.Columns.isEmpty())
      return;
    if (ImportModeType() == imtBatchInsert && Options().ImportMode == TInfeedMode::InsertAll) {
      const QString values =
          QLatin1Char('(') + s.Values.join(QStringLiteral(", ")) + QLatin1Char(')');
      if (!FBatchValues.empty() &&
          (s.Columns != FBatchColumns || FBatchLength + values.size() > FMaxStatementLength))
        FlushBatch();
      FBatchColumns = s.Columns;
      FBatchValues.push_back(values);
      FBatchLines.push_back(Sender->CurrentLineNumber());
      FBatchLength += values.size() + 2;
      return;
    }
    WriteSingleRow(Sender, s);
  } catch (...) {
    ReportImportError(ErrorText(std::current_exception()));
  }
}

void TMyImportEngine::WriteSingleRow(TInfeed3 *, const TRowStatement &s) {
  const QString where = QStringLiteral(" WHERE ") + s.KeyConditions.join(QStringLiteral(" AND "));
  auto insert = [&] {
    FTransaction->ExecSql(InsertPrefix(s.Columns) + QLatin1Char('(') +
                          s.Values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    DoImportRecord(1, 1);
  };
  auto update = [&] {
    if (s.SetClauses.isEmpty())
      return;
    const qint64 n =
        FTransaction->ExecSql(QStringLiteral("UPDATE ") + FQuotedTable + QStringLiteral(" SET ") +
                              s.SetClauses.join(QStringLiteral(", ")) + where);
    DoImportRecord(2, int(n));
  };
  auto remove = [&] {
    const qint64 n = FTransaction->ExecSql(QStringLiteral("DELETE FROM ") + FQuotedTable + where);
    DoImportRecord(3, int(n));
  };
  switch (Options().ImportMode) {
  case TInfeedMode::InsertAll:
    insert();
    break;
  case TInfeedMode::InsertNew:
    if (!RowExists(s))
      insert();
    break;
  case TInfeedMode::Update:
    update();
    break;
  case TInfeedMode::UpdateOrInsert:
    if (RowExists(s))
      update();
    else
      insert();
    break;
  case TInfeedMode::Delete:
    remove();
    break;
  case TInfeedMode::DeleteOrInsert:
    if (RowExists(s))
      remove();
    else
      insert();
    break;
  }
}

void TMyImportEngine::FlushBatch() {
  if (FBatchValues.empty())
    return;
  std::vector<QString> values;
  std::vector<int> lines;
  values.swap(FBatchValues);
  lines.swap(FBatchLines);
  FBatchLength = 0;
  const QString prefix = InsertPrefix(FBatchColumns);
  QString sql = prefix;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      sql += QStringLiteral(", ");
    sql += values[i];
  }
  try {
    FTransaction->ExecSql(sql);
    DoImportRecord(1, int(values.size()));
    return;
  } catch (...) {
    if (values.size() == 1) {
      ReportImportError(ErrorText(std::current_exception()), lines[0]);
      return;
    }
  }
  // The server refused the block as a whole (and wrote none of it): each row
  // again on its own, so that only the bad ones are missing.
  int written = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    try {
      FTransaction->ExecSql(prefix + values[i]);
      ++written;
    } catch (...) {
      ReportImportError(ErrorText(std::current_exception()), lines[i]);
    }
  }
  if (written > 0)
    DoImportRecord(1, written);
}

void TMyImportEngine::DoNeedCommit(TInfeed3 *Sender) {
  if (ImportModeType() == imtBatchInsert)
    FlushBatch();
  TImportEngine::DoNeedCommit(Sender);
}

void TMyImportEngine::DoAfterImport(TInfeed3 *Sender) {
  // A stopped run writes nothing more; otherwise the last rows go out
  // before the end is reported.
  if (ImportModeType() == imtBatchInsert && !Sender->Canceled())
    FlushBatch();
  FBatchValues.clear();
  FBatchLines.clear();
  TImportEngine::DoAfterImport(Sender);
}
