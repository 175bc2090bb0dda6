#include "dataaccess/dataset/ZQuery.h"

#include "dataaccess/dataset/ZSqlUpdate.h"
#include "dataaccess/direct/SqlTokens.h"

#include "platform/rtl/Variants.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {

const QString kNull = QStringLiteral("NULL");

bool IsNumericType(TFieldType t) {
  switch (t) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftAutoInc:
  case ftLargeint:
  case ftFMTBcd:
  case ftShortint:
  case ftByte:
  case ftLongWord:
  case ftExtended:
  case ftSingle:
    return true;
  default:
    return false;
  }
}

bool IsBinaryType(TFieldType t) {
  return t == ftBlob || t == ftBytes || t == ftVarBytes || t == ftGraphic || t == ftTypedBinary;
}

bool IsIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QString DateTimeText(const QDateTime &d) {
  QString s = d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (d.time().msec())
    s += u'.' + QString::number(d.time().msec()).rightJustified(3, u'0');
  return s;
}

QString TimeText(const QTime &t) {
  QString s = t.toString(QStringLiteral("HH:mm:ss"));
  if (t.msec())
    s += u'.' + QString::number(t.msec()).rightJustified(3, u'0');
  return s;
}

// Top-level positions of the clause words of a SELECT, outside quotes,
// comments and brackets.
struct TClauses {
  int Where = -1, WhereEnd = -1, Group = -1, Order = -1, OrderEnd = -1, Tail = -1;
};

// Puts a clause in at a position with one blank on each side.
void InsertClause(QString &Body, int At, const QString &Text) {
  int start = At, end = At;
  while (start > 0 && Body[start - 1] == u' ')
    --start;
  while (end < Body.size() && Body[end] == u' ')
    ++end;
  QString piece = (start > 0 ? QStringLiteral(" ") : QString()) + Text;
  if (end < Body.size())
    piece += u' ';
  Body.replace(start, end - start, piece);
}

TClauses FindClauses(const QString &s) {
  TClauses c;
  int depth = 0;
  const int n = s.size();
  auto wordAt = [&](int i, const char *w) {
    const int len = static_cast<int>(std::strlen(w));
    if (i + len > n || (i > 0 && IsIdentChar(s[i - 1])))
      return false;
    if (i + len < n && IsIdentChar(s[i + len]))
      return false;
    return s.mid(i, len).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
  };
  auto close = [&](int i) {
    if (c.Where >= 0 && c.WhereEnd < 0)
      c.WhereEnd = i;
    if (c.Order >= 0 && c.OrderEnd < 0)
      c.OrderEnd = i;
  };
  for (int i = 0; i < n; ++i) {
    const QChar ch = s[i];
    if (ch == u'\'' || ch == u'"' || ch == u'`') {
      for (++i; i < n; ++i) {
        if (s[i] == u'\\' && ch != u'`') {
          ++i;
          continue;
        }
        if (s[i] == ch) {
          if (i + 1 < n && s[i + 1] == ch) {
            ++i;
            continue;
          }
          break;
        }
      }
      continue;
    }
    if (ch == u'#' || (ch == u'-' && i + 2 < n && s[i + 1] == u'-' && s[i + 2].isSpace())) {
      while (i < n && s[i] != u'\n')
        ++i;
      continue;
    }
    if (ch == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const int e = s.indexOf(QLatin1String("*/"), i + 2);
      i = e < 0 ? n : e + 1;
      continue;
    }
    if (ch == u'(') {
      ++depth;
      continue;
    }
    if (ch == u')') {
      --depth;
      continue;
    }
    if (depth != 0)
      continue;
    if (c.Where < 0 && c.Order < 0 && wordAt(i, "WHERE")) {
      c.Where = i;
    } else if (wordAt(i, "GROUP") || wordAt(i, "HAVING") || wordAt(i, "WINDOW")) {
      if (c.Group < 0)
        c.Group = i;
      close(i);
    } else if (c.Order < 0 && wordAt(i, "ORDER")) {
      close(i);
      c.Order = i;
    } else if (c.Tail < 0 && (wordAt(i, "LIMIT") || wordAt(i, "PROCEDURE") || wordAt(i, "INTO") ||
                              wordAt(i, "FOR") || wordAt(i, "LOCK") || wordAt(i, "UNION"))) {
      close(i);
      c.Tail = i;
    }
  }
  close(n);
  return c;
}

} // namespace

// ---------------------------------------------------------------------------
// Field classes

QVariant TZBCDField::AsVariant() const {
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return Null();
  return ValueOf(stored);
}

QByteArray TZWideStringField::AsBytes() const {
  if (IsNull())
    return QByteArray();
  const QString s = AsString();
  return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

QVariant TZWideMemoField::AsVariant() const {
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return QStringLiteral("");
  return ValueOf(stored);
}

void TZWideMemoField::SetAsVariant(const QVariant &Value) {
  // TField::SetAsString comes back here: the text goes to the base.
  TField::SetAsVariant(VarIsClear(Value) ? QString() : Value.toString());
}

// ---------------------------------------------------------------------------
// Links

void TZQueryDataLink::ActiveChanged() {
  if (FQuery->Active())
    FQuery->ParamSourceChanged();
}

void TZQueryDataLink::RecordChanged(TField *Field) {
  if ((!Field || (FQuery->LinkOptions() & loAlwaysResync)) && FQuery->Active())
    FQuery->ParamSourceChanged();
}

// ---------------------------------------------------------------------------
// Construction

TZDataset::TZDataset(QObject *AOwner) : TDataSet(AOwner), FMasterLink(this), FDataLink(this) {
  FMasterLink.OnMasterChange = [this] { MasterChanged(); };
  FMasterLink.OnMasterDisable = [this] { MasterDisabled(); };
}

TZDataset::~TZDataset() {
  OnProgress = nullptr;
  if (FDatabase)
    FDatabase->RemoveDataset(this);
  if (FUpdateObject)
    FUpdateObject->SetDataSet(nullptr);
  FMasterLink.SetDataSource(nullptr);
  FDataLink.SetDataSource(nullptr);
}

void TZDataset::SetDatabase(TZDatabase *Value) {
  if (Value == FDatabase)
    return;
  Close();
  if (FDatabase)
    FDatabase->RemoveDataset(this);
  FDatabase = Value;
  if (FDatabase) {
    FQuery->SetConnect(FDatabase->Handle());
    FDatabase->AddDataset(this);
    if (!FTransact || FTransact->Database() != FDatabase)
      SetTransaction(FDatabase->DefaultTransaction());
  } else {
    FQuery->SetConnect(nullptr);
    if (FTransact && FTransact->Database())
      SetTransaction(nullptr);
  }
}

void TZDataset::SetTransaction(TZTransact *Value) {
  if (Value == FTransact)
    return;
  Close();
  if (FTransact)
    RemoveFreeNotification(FTransact);
  FTransact = Value;
  if (FTransact)
    FreeNotification(FTransact);
  if (!FTransact) {
    FQuery->SetTransact(nullptr);
    return;
  }
  FQuery->SetTransact(FTransact->Handle());
  if (FTransact->Database() && FTransact->Database() != FDatabase) {
    if (FDatabase)
      FDatabase->RemoveDataset(this);
    FDatabase = FTransact->Database();
    FQuery->SetConnect(FDatabase->Handle());
    FDatabase->AddDataset(this);
  }
}

// A transaction freed before the dataset: the rows go, the result is
// released without its session, and nothing refers to it any more.
void TZDataset::Notification(QObject *AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove || IsDestroying() || !FTransact || AComponent != FTransact)
    return;
  FQuery->SetTransact(nullptr);
  FTransact = nullptr;
  Close();
  FRequestLive = false;
}

void TZDataset::SetUpdateObject(TZSqlUpdate *Value) {
  if (FUpdateObject)
    FUpdateObject->SetDataSet(nullptr);
  FUpdateObject = Value;
  if (FUpdateObject)
    FUpdateObject->SetDataSet(this);
}

void TZDataset::SetSql(const QString &Value) {
  if (Value == FSql)
    return;
  Close();
  FSql = Value;
  ParseParams();
}

void TZDataset::SetParamCheck(bool Value) {
  FParamCheck = Value;
  ParseParams();
}

void TZDataset::SetMacroCheck(bool Value) {
  FMacroCheck = Value;
  ParseParams();
}

bool TZDataset::IsValidParamName(const QString &Value) const {
  return FExcludedParamNames.isEmpty() || !FExcludedParamNames.contains(Value, Qt::CaseInsensitive);
}

// Finds the parameters (":name") and macros ("%name") of the statement,
// keeping the values of those that stay.
void TZDataset::ParseParams() {
  if (FExcludedParamNames.isEmpty())
    FillExcludedParamNames(FExcludedParamNames);
  TParams oldParams, oldMacros;
  oldParams.Assign(&FParams);
  oldMacros.Assign(&FMacros);
  FParams.Clear();
  FMacros.Clear();
  const QString &s = FSql;
  const int n = s.size();
  for (int i = 0; i < n; ++i) {
    const QChar ch = s[i];
    if (ch == u'\'' || ch == u'"' || ch == u'`') {
      for (++i; i < n && s[i] != ch; ++i)
        if (s[i] == u'\\' && ch != u'`')
          ++i;
      continue;
    }
    const bool param = FParamCheck && ch == u':';
    const bool macro = FMacroCheck && ch == FMacroChar;
    if (!param && !macro)
      continue;
    if (param && i + 1 < n && s[i + 1] == u':') {
      ++i;
      continue;
    }
    if (param && i > 0 && IsIdentChar(s[i - 1]))
      continue;
    int j = i + 1;
    while (j < n && IsIdentChar(s[j]))
      ++j;
    const QString name = s.mid(i + 1, j - i - 1);
    if (name.isEmpty() || (param && name[0].isDigit()))
      continue;
    TParams &list = param ? FParams : FMacros;
    if (param && !IsValidParamName(name))
      continue;
    if (!list.FindParam(name))
      list.Add(name);
    i = j - 1;
  }
  FParams.AssignValues(&oldParams);
  FMacros.AssignValues(&oldMacros);
}

QString TZDataset::ParamToSql(const QVariant &Value, TFieldType DataType) {
  if (VarIsClear(Value))
    return kNull;
  switch (Value.typeId()) {
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Long:
  case QMetaType::ULong:
    return Value.toString();
  case QMetaType::Float:
  case QMetaType::Double:
    return FloatToSqlText(Value.toDouble());
  case QMetaType::Bool:
    // MySQL keeps truth values in TINYINT(1): 1 and 0, never letters.
    return Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case QMetaType::QDateTime: {
    const QDateTime d = Value.toDateTime();
    return u'\'' + DateTimeText(d) + u'\'';
  }
  case QMetaType::QDate:
    return u'\'' + Value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
  case QMetaType::QTime:
    return u'\'' + TimeText(Value.toTime()) + u'\'';
  default:
    break;
  }
  if (DataType == ftBlob || Value.typeId() == QMetaType::QByteArray) {
    const QByteArray b = Value.toByteArray();
    if (b.isEmpty())
      return kNull;
    return QStringLiteral("0x") + QString::fromLatin1(b.toHex().toUpper());
  }
  return SqlStringPrefix() + u'\'' + StringToSql(Value.toString()) + u'\'';
}

QString TZDataset::StringToSql(const QString &Value) {
  return FQuery ? FQuery->StringToSql(Value) : MySqlEscapeText(Value);
}

void TZDataset::SetDataSource(TDataSource *Value) {
  if (Value && Value->IsLinkedTo(this))
    DatabaseError(QStringLiteral("Cyclic link in Dataset"));
  FDataLink.SetDataSource(Value);
}

void TZDataset::SetMasterSource(TDataSource *Value) {
  if (Value && Value->IsLinkedTo(this))
    DatabaseError(QStringLiteral("Cyclic link in Dataset"));
  FMasterLink.SetDataSource(Value);
  FMasterFields.clear();
}

void TZDataset::SetLinkFields(const QString &Value) {
  FLinkFields = Value.trimmed();
  FMasterFields.clear();
}

// ---------------------------------------------------------------------------
// Statement text

// The statement with macros, parameters, the extra condition and the
// server-side filter and sort put in.
QString TZDataset::StatementText() {
  QString text;
  const QString &s = FSql;
  const int n = s.size();
  for (int i = 0; i < n; ++i) {
    const QChar ch = s[i];
    if (ch == u'\'' || ch == u'"' || ch == u'`') {
      const int start = i;
      for (++i; i < n && s[i] != ch; ++i)
        if (s[i] == u'\\' && ch != u'`')
          ++i;
      text += s.mid(start, i - start + 1);
      continue;
    }
    const bool param = FParamCheck && ch == u':' && !(i > 0 && IsIdentChar(s[i - 1]));
    const bool macro = FMacroCheck && ch == FMacroChar;
    if ((param || macro) && i + 1 < n && IsIdentChar(s[i + 1])) {
      int j = i + 1;
      while (j < n && IsIdentChar(s[j]))
        ++j;
      const QString name = s.mid(i + 1, j - i - 1);
      if (macro) {
        if (TParam *m = FMacros.FindParam(name)) {
          text += m->AsString();
          i = j - 1;
          continue;
        }
      } else if (TParam *p = FParams.FindParam(name)) {
        if (HasOption(doParamsAsIs))
          text += p->IsNull() ? QString() : p->Value().toString();
        else
          text += ParamToSql(p->Value(), p->DataType());
        i = j - 1;
        continue;
      }
    }
    if (param && i + 1 < n && s[i + 1] == u':') {
      text += QStringLiteral("::");
      ++i;
      continue;
    }
    text += ch;
  }
  // Strip a trailing line break the way an editor leaves it.
  if (!text.isEmpty() && (text.endsWith(u'\r') || text.endsWith(u'\n'))) {
    text.chop(1);
    if (!text.isEmpty() && (text.endsWith(u'\r') || text.endsWith(u'\n')))
      text.chop(1);
  }
  QStringList where;
  if (!FExtraWhere.isEmpty())
    where << FExtraWhere;
  if (HasOption(doSqlFilter) && Filtered() && !Filter().trimmed().isEmpty())
    where << Filter().trimmed();
  QStringList order;
  if (HasOption(doSqlSort))
    for (const QString &line : FSortFields) {
      const int eq = line.indexOf(u'=');
      if (eq < 0) {
        if (!line.trimmed().isEmpty())
          order << line.trimmed();
        continue;
      }
      const QString dir = line.mid(eq + 1).trimmed().toUpper();
      if (dir == u"DESC" || dir == u"ASC")
        order << line.left(eq).trimmed() + u' ' + dir;
      else
        order << line.trimmed();
    }
  if (!FExtraOrderBy.isEmpty())
    order << FExtraOrderBy;
  if (where.isEmpty() && order.isEmpty())
    return text;
  QString body = text;
  int semicolon = body.size();
  while (semicolon > 0 && (body[semicolon - 1] == u';' || body[semicolon - 1].isSpace()))
    --semicolon;
  body.truncate(semicolon);
  if (!where.isEmpty()) {
    const TClauses c = FindClauses(body);
    QString cond;
    for (const QString &w : where)
      cond += (cond.isEmpty() ? QString() : QStringLiteral(" AND ")) + u'(' + w + u')';
    if (c.Where >= 0) {
      InsertClause(body, c.WhereEnd, QStringLiteral(") AND ") + cond);
      body.insert(c.Where + 5, QStringLiteral(" ("));
    } else {
      // Before GROUP BY, HAVING, ORDER BY, LIMIT and the like.
      int at = body.size();
      for (int p : {c.Group, c.Order, c.Tail})
        if (p >= 0 && p < at)
          at = p;
      InsertClause(body, at, QStringLiteral("WHERE ") + cond);
    }
  }
  if (!order.isEmpty()) {
    const TClauses c = FindClauses(body);
    const QString orderText = order.join(QStringLiteral(", "));
    const int by =
        c.Order >= 0 ? body.indexOf(QLatin1String("BY"), c.Order + 5, Qt::CaseInsensitive) : -1;
    if (by >= 0 && by < c.OrderEnd)
      InsertClause(body, by + 2, orderText + u',');
    else
      InsertClause(body, c.Tail >= 0 ? c.Tail : body.size(),
                   QStringLiteral("ORDER BY ") + orderText);
  }
  return body.trimmed();
}

QString TZDataset::RealSQL() {
  if (FQuery && FQuery->Active())
    return FQuery->Sql();
  return EncodeSqlText(StatementText());
}

// ---------------------------------------------------------------------------
// Opening

void TZDataset::LinkDatabaseAndTransaction() {
  if (FTransact && !FTransact->Database() && FDatabase)
    FTransact->SetDatabase(FDatabase);
  if (!FDatabase && FTransact && FTransact->Database()) {
    FDatabase = FTransact->Database();
    FQuery->SetConnect(FDatabase->Handle());
  }
  if (FDatabase && !FTransact)
    SetTransaction(FDatabase->DefaultTransaction());
}

void TZDataset::PrepareQueryConnection() {
  if (!FDatabase)
    DatabaseError(QStringLiteral("Database component not defined"));
  if (!FTransact)
    DatabaseError(QStringLiteral("Transaction component not defined"));
  FTransact->Connect();
  if (!FTransact->Connected())
    DatabaseError(QStringLiteral("Error while activate transaction"));
  FQuery->SetConnect(FDatabase->Handle());
  FQuery->SetTransact(FTransact->Handle());
}

void TZDataset::DoProgress(TZProgressStage Stage, TZProgressProc Proc, int Position) {
  if (!OnProgress)
    return;
  bool cancel = false;
  const int max = std::max<qint64>(static_cast<qint64>(FStore.size()), FQuery->RecordCount());
  OnProgress(this, Stage, Proc, Position, max, cancel);
}

void TZDataset::FetchRow() {
  DoProgress(psStarting, ppFetching, static_cast<int>(FList.size()));
  FetchNextRecord();
  DoProgress(psEnding, ppFetching, static_cast<int>(FList.size()));
}

void TZDataset::FetchRemainingRows(bool Force) {
  if (FQuery->Eof() || !(HasOption(doQueryAllRecords) || FQuery->RecNo() < 0 || Force))
    return;
  TZBusyCursor cursor(HasOption(doHourGlass));
  DoProgress(psStarting, ppFetching, static_cast<int>(FList.size()));
  DisableControls();
  try {
    while (!FQuery->Eof())
      FetchNextRecord();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  DoProgress(psEnding, ppFetching, static_cast<int>(FList.size()));
}

TZRow *TZDataset::AppendRow() {
  auto row = std::make_unique<TZRow>();
  row->Index = FNextIndex++;
  row->Values.resize(static_cast<int>(FColumns.size()));
  TZRow *r = row.get();
  FStore.push_back(std::move(row));
  FList.push_back(r);
  return r;
}

void TZDataset::InternalOpen() {
  if (IsLoading() && (!FDatabase || !FTransact)) {
    FAutoOpen = true;
    return;
  }
  LinkDatabaseAndTransaction();
  TZBusyCursor cursor(HasOption(doHourGlass));
  FRowsAffected = 0;
  FCurRec = -1;
  FMasterIndex = -1;
  FAutoOpen = false;
  FLinkCheck = false;
  ErrorStr.clear();
  try {
    PrepareQueryConnection();
    FExtraOrderBy.clear();
    if (MasterSource() && (FLinkOptions & loLinkRequery))
      ApplyMasterLink();
    else if (DataSource())
      SetParamsFromDataSource();
    FQuery->SetSql(EncodeSqlText(StatementText()));
    FQuery->SetUseCursor(HasOption(doCursorFetch));
    if (FQuery->Sql().trimmed().isEmpty())
      DatabaseError(QStringLiteral("Empty Query"));
    if (!FQuery->Active()) {
      OpenQuery();
      FRowsAffected = FQuery->AffectedRows();
      FTransact->DoAfterOpenQuery();
    }
    if (!FQuery->Active()) {
      QString error = FQuery->Error();
      const int code = FQuery->ErrorCode();
      FTransact->Recovery(true);
      // A statement that gives no result set is no error by itself, but an
      // open that ends without rows must not look like an empty success.
      if (error.isEmpty())
        error = FQuery->Status() == qsCommandOk
                    ? QStringLiteral("The statement returned no result set")
                    : QStringLiteral("The query could not be opened");
      ErrorStr = error;
      throw EZDatabaseError(error, code);
    }
    DefineFieldDefs();
    if (DefaultFields() && FFields.Count() == 0)
      CreateFields();
    BindColumns();
    CheckCanModify();
    FetchRemainingRows(false);
    if (MasterSource())
      ApplyMasterLink();
    if (!FIndexName.isEmpty())
      SetIndex(FIndexName, FFieldsIndex);
  } catch (...) {
    FQuery->Close();
    ClearRows();
    throw;
  }
}

void TZDataset::DefineFieldDefs() {
  FFieldDefs.Clear();
  FColumns.clear();
  FKeys.clear();
  FTables.clear();
  const int count = FQuery->FieldCount();
  for (int i = 0; i < count; ++i) {
    TZColumnDesc d;
    d.Alias = FQuery->FieldAlias(i);
    d.FieldNo = i;
    d.OriginalType = FQuery->FieldType(i);
    d.FieldType = FQuery->FieldDataType(i);
    d.Length = std::max(FQuery->FieldSize(i), FQuery->FieldMaxSize(i));
    d.Decimals = FQuery->FieldDecimals(i);
    d.Precision = FQuery->FieldPrecision(i);
    d.ReadOnly = FQuery->FieldReadOnly(i);
    QString db, table, field;
    if (GetFieldRealName(i, db, table, field)) {
      d.Database = db;
      d.Table = table;
      d.Field = field;
      const QString key = db + u'\n' + table;
      if (!table.isEmpty() && !FTables.contains(key))
        FTables << key;
    }
    if (d.Field.isEmpty())
      d.Field = d.Alias;
    FColumns.push_back(d);
  }
  if (FRequestLive || !HasOption(doQuickOpen))
    DefineTableDefs();
  for (TZColumnDesc &d : FColumns) {
    TFieldType type = d.FieldType;
    int size = (type == ftBCD || type == ftFMTBcd) ? d.Decimals : d.Length;
    if (type == ftTime || type == ftDateTime)
      size = d.Decimals;
    const bool required = IsFieldRequired(d.FieldNo, d.Table.isEmpty() ? nullptr : &d);
    AdjustFieldDefType(d.Table.isEmpty() ? nullptr : &d, type, size);
    if (type == ftGuid)
      size = 38;
    d.FieldType = type;
    auto def = std::make_unique<TZFieldDef>(&FFieldDefs, d.Alias, type, size, required,
                                            d.FieldNo + 1, d.OriginalType);
    if (d.ReadOnly)
      def->SetAttributes(def->Attributes() | faReadonly);
    def->SetPrecision(d.Precision);
    FFieldDefs.AddFieldDef(std::move(def));
  }
  FIndexDefs.Clear();
  for (const TZKeyDesc &k : FKeys) {
    TIndexOptions o = 0;
    if (k.KeyType == ktPrimary)
      o |= ixPrimary | ixUnique;
    else if (k.KeyType == ktUnique)
      o |= ixUnique;
    if (FIndexDefs.IndexOf(k.Name) < 0)
      FIndexDefs.Add(k.Name, k.Fields.join(u';'), o);
  }
}

void TZDataset::BindColumns() {
  for (TZColumnDesc &d : FColumns)
    d.FieldObj = nullptr;
  for (int i = 0; i < FFields.Count(); ++i) {
    TField *f = FFields[i];
    if (f->Calculated() || f->FieldNo() < 1 || f->FieldNo() > static_cast<int>(FColumns.size()))
      continue;
    FColumns[f->FieldNo() - 1].FieldObj = f;
    if (auto *def = dynamic_cast<TZFieldDef *>(FFieldDefs.Find(f->FieldName()))) {
      if (auto *li = dynamic_cast<TZLargeintField *>(f))
        li->SetOriginalFieldType(def->OriginalFieldType());
      else if (auto *in = dynamic_cast<TZIntegerField *>(f))
        in->SetOriginalFieldType(def->OriginalFieldType());
    }
  }
}

void TZDataset::InternalInitFieldDefs() {}

bool TZDataset::GetFieldRealName(int, QString &Database, QString &OrgTableName,
                                 QString &OrgFieldName) {
  Database.clear();
  OrgTableName.clear();
  OrgFieldName.clear();
  return false;
}

void TZDataset::AdjustFieldDefType(const TZColumnDesc *Desc, TFieldType &DataType, int &Size) {
  switch (DataType) {
  case ftBCD:
  case ftFMTBcd:
    break;
  case ftString:
  case ftBytes:
  case ftVarBytes:
  case ftFixedChar:
  case ftWideString:
  case ftWideMemo:
    if (Size == 0 && DataType != ftFixedChar)
      Size = 50;
    break;
  default:
    Size = 0;
  }
  if (HasOption(doEnableAutoInc) && Desc && DataType == ftInteger && Desc->AutoInc)
    DataType = ftAutoInc;
}

bool TZDataset::IsFieldRequired(int, const TZColumnDesc *Desc) {
  return Desc && !Desc->IsNull && !Desc->AutoInc && Desc->Default == NoDefaultMarker();
}

std::unique_ptr<TField> TZDataset::CreateFieldOfType(TFieldType DataType) {
  switch (DataType) {
  case ftInteger:
    return std::make_unique<TZIntegerField>();
  case ftBCD:
    return std::make_unique<TZBCDField>();
  case ftAutoInc:
    return std::make_unique<TZAutoIncField>();
  case ftWideString:
    return std::make_unique<TZWideStringField>();
  case ftLargeint:
    return std::make_unique<TZLargeintField>();
  case ftWideMemo:
    return std::make_unique<TZWideMemoField>();
  default:
    return TDataSet::CreateFieldOfType(DataType);
  }
}

void TZDataset::CheckCanModify() {
  FCanModify = true;
  if (!HasOption(doReadOnlyPartialQuery))
    return;
  FCanModify = false;
  if (FTables.size() != 1)
    return;
  for (const TZKeyDesc &k : FKeys) {
    if ((k.KeyType != ktPrimary && k.KeyType != ktUnique) || k.Fields.isEmpty())
      continue;
    bool all = true;
    for (const QString &f : k.Fields) {
      bool found = false;
      for (const TZColumnDesc &d : FColumns)
        found = found || d.Field == f;
      all = all && found;
    }
    if (all) {
      FCanModify = true;
      return;
    }
  }
}

void TZDataset::ClearRows() {
  FList.clear();
  FStore.clear();
  FCache.clear();
  FCurRec = -1;
}

void TZDataset::InternalClose() {
  TZBusyCursor cursor(HasOption(doHourGlass));
  FQuery->Close();
  ClearRows();
  FColumns.clear();
  FKeys.clear();
  FTables.clear();
  FSortColumns.clear();
  FSortInverse = false;
  if (DefaultFields())
    DestroyFields();
}

bool TZDataset::IsCursorOpen() const {
  return State() != dsInactive && State() != dsOpening ? true
                                                       : (FQuery->Active() || !FStore.empty());
}

void TZDataset::ExecSql() {
  LinkDatabaseAndTransaction();
  if (!FTransact)
    DatabaseError(QStringLiteral("Transaction component not defined"));
  FTransact->SetConnected(true);
  FRowsAffected = FTransact->ExecSql(EncodeSqlText(StatementText()), FStatementExtraData);
}

void TZDataset::RequeryCursor() {
  TZBusyCursor cursor(HasOption(doHourGlass));
  FQuery->Close();
  ClearRows();
  OpenQuery();
  if (!FQuery->Active()) {
    const QString error = FQuery->Error();
    const int code = FQuery->ErrorCode();
    FTransact->Recovery(true);
    throw EZDatabaseError(error.isEmpty() ? QStringLiteral("Error in detail query")
                                          : QStringLiteral("Error in detail query:\r") + error,
                          code);
  }
  FCurRec = -1;
  if (Active())
    FetchRemainingRows(false);
  if (!FSortColumns.empty() || FSortInverse)
    ApplySort();
}

void TZDataset::InternalRefresh() {
  TZBusyCursor cursor(HasOption(doHourGlass));
  const int n = static_cast<int>(FStore.size());
  QString keyFields;
  QVariant keyValues;
  FormKeyValues(keyFields, keyValues);
  FQuery->Close();
  ClearRows();
  if (FQuery->Sql().trimmed().isEmpty())
    DatabaseError(QStringLiteral("Empty Query"));
  OpenQuery();
  if (!FQuery->Active()) {
    const QString error = FQuery->Error();
    const int code = FQuery->ErrorCode();
    FTransact->Recovery(true);
    throw EZDatabaseError(error, code);
  }
  FRowsAffected = 0;
  FCurRec = -1;
  for (int i = 0; i < n && !FQuery->Eof(); ++i)
    FetchNextRecord();
  if (!FSortColumns.empty() || FSortInverse)
    ApplySort();
  if (!keyFields.isEmpty()) {
    const int pos = LocateRecordIndex(keyFields, keyValues, 0);
    if (pos >= 0)
      FCurRec = pos;
  }
}

// ---------------------------------------------------------------------------
// Reading

bool TZDataset::LocalFilterActive() const {
  return Filtered() && !HasOption(doSqlFilter) && (OnFilterRecord || !FParser.Equation().isEmpty());
}

bool TZDataset::IsRecordVisible(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FList.size()))
    return false;
  if (FLinkFilter) {
    const TZRow *r = FList[Index];
    for (size_t k = 0; k < FDetailColumns.size(); ++k) {
      const QVariant &a = r->Values.value(FDetailColumns[k]);
      const QVariant &b = FFilterValues.value(static_cast<int>(k));
      if (a.isValid() != b.isValid() || (a.isValid() && a.toString() != b.toString()))
        return false;
    }
  }
  if (Filtered() && OnFilterRecord && !HasOption(doSqlFilter)) {
    const bool savedNew = FNewValueState;
    const int savedCur = FCurRec;
    FNewValueState = true;
    FCurRec = Index;
    bool accept = true;
    try {
      OnFilterRecord(this, accept);
    } catch (...) {
      FNewValueState = savedNew;
      FCurRec = savedCur;
      throw;
    }
    FNewValueState = savedNew;
    FCurRec = savedCur;
    if (!accept)
      return false;
  }
  if (Filtered() && !HasOption(doSqlFilter) && !FParser.Equation().isEmpty()) {
    const TZRow *r = FList[Index];
    for (int v = 0; v < FParser.VarCount(); ++v) {
      const QString name = FParser.GetVarName(v);
      for (const TZColumnDesc &d : FColumns)
        if (d.Alias.compare(name, Qt::CaseInsensitive) == 0) {
          const QVariant &stored = r->Values.value(d.FieldNo);
          FParser.SetVar(name, !stored.isValid() ? Null()
                               : d.FieldObj      ? d.FieldObj->ValueOf(stored)
                                                 : stored);
          break;
        }
    }
    const QVariant result = FParser.Evalute();
    if (result.typeId() == QMetaType::Bool)
      return result.toBool();
    if (VarIsClear(result))
      return false;
    QString text = result.toString();
    text.replace(u',', u'.');
    bool ok = false;
    const double number = text.toDouble(&ok);
    return (ok ? number : -1) != 0;
  }
  return true;
}

TGetResult TZDataset::GetRecord(TRecordBuffer &Buffer, TGetMode GetMode, bool DoCheck) {
  int pos = -1;
  TGetResult result = grOK;
  auto count = [this] { return static_cast<int>(FList.size()); };
  switch (GetMode) {
  case gmCurrent:
    pos = std::max(FCurRec, 0);
    for (;;) {
      while (pos >= count()) {
        if (FQuery->Eof()) {
          result = grError;
          break;
        }
        FetchRow();
      }
      if (result != grOK || IsRecordVisible(pos))
        break;
      ++pos;
    }
    break;
  case gmNext:
    pos = FCurRec + 1;
    for (;;) {
      while (pos >= count()) {
        if (FQuery->Eof()) {
          result = grEOF;
          break;
        }
        FetchRow();
      }
      if (result != grOK || IsRecordVisible(pos))
        break;
      ++pos;
    }
    break;
  case gmPrior:
    pos = std::min(FCurRec, count()) - 1;
    if (FCurRec <= 0) {
      result = grBOF;
      break;
    }
    while (pos >= 0 && !IsRecordVisible(pos))
      --pos;
    if (pos < 0)
      result = grBOF;
    break;
  }
  if (result == grOK) {
    FCurRec = pos;
    const TZRow *r = FList[pos];
    Buffer.Values = r->Values;
    Buffer.Bookmark = QByteArray(reinterpret_cast<const char *>(&r->Index), sizeof(r->Index));
    Buffer.BookmarkFlag = bfCurrent;
  } else if (result == grError && DoCheck) {
    DatabaseError(QStringLiteral("No more records"));
  }
  return result;
}

void TZDataset::InternalFirst() {
  FCurRec = -1;
}

void TZDataset::InternalLast() {
  FetchRemainingRows(true);
  FCurRec = static_cast<int>(FList.size());
}

int TZDataset::RecordCount() {
  if (!Active() && !FQuery->Active())
    return 0;
  if (!FLinkFilter && !LocalFilterActive()) {
    if (FQuery->Eof())
      return static_cast<int>(FList.size());
    return static_cast<int>(std::max<qint64>(FQuery->RecordCount(), FList.size()));
  }
  FetchRemainingRows(true);
  int n = 0;
  for (int i = 0; i < static_cast<int>(FList.size()); ++i)
    if (IsRecordVisible(i))
      ++n;
  return n;
}

int TZDataset::RecNo() {
  if (FCurRec == -1 && !FList.empty())
    return 1;
  return FCurRec + 1;
}

void TZDataset::SetRecNo(int Value) {
  CheckBrowseMode();
  TZBusyCursor cursor(HasOption(doHourGlass));
  Value = std::max(Value, 1);
  DoProgress(psStarting, ppFetching, static_cast<int>(FList.size()));
  DisableControls();
  try {
    while (static_cast<int>(FList.size()) < Value && !FQuery->Eof())
      FetchNextRecord();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  DoProgress(psEnding, ppFetching, static_cast<int>(FList.size()));
  FCurRec = std::min(Value - 1, static_cast<int>(FList.size()) - 1);
  if (Active())
    Resync(0);
}

void TZDataset::Resync(TResyncMode Mode) {
  const bool saved = SkipBlobs;
  SkipBlobs = true;
  try {
    TDataSet::Resync(Mode);
  } catch (...) {
    SkipBlobs = saved;
    throw;
  }
  SkipBlobs = saved;
}

int TZDataset::IndexOfRow(int Index) const {
  for (int i = 0; i < static_cast<int>(FList.size()); ++i)
    if (FList[i]->Index == Index)
      return i;
  return -1;
}

void TZDataset::InternalGotoBookmark(const TBookmark &Bookmark) {
  int index = -1;
  if (Bookmark.size() == sizeof(int))
    std::memcpy(&index, Bookmark.constData(), sizeof(int));
  // Moving from the current record is the common case: no search for it.
  if (FCurRec >= 0 && FCurRec < static_cast<int>(FList.size()) && FList[FCurRec]->Index == index)
    return;
  const int pos = IndexOfRow(index);
  if (pos < 0)
    DatabaseError(QStringLiteral("Bookmark not found"));
  FCurRec = pos;
}

void TZDataset::InternalSetToRecord(const TRecordBuffer &Buffer) {
  if (!Buffer.Bookmark.isEmpty())
    InternalGotoBookmark(Buffer.Bookmark);
}

bool TZDataset::BookmarkValid(const TBookmark &Bookmark) {
  if (!Active() || Bookmark.size() != sizeof(int))
    return false;
  int index;
  std::memcpy(&index, Bookmark.constData(), sizeof(int));
  return IndexOfRow(index) >= 0;
}

int TZDataset::CompareBookmarks(const TBookmark &B1, const TBookmark &B2) {
  if (B1.size() != sizeof(int) || B2.size() != sizeof(int))
    return 0;
  int a, b;
  std::memcpy(&a, B1.constData(), sizeof(int));
  std::memcpy(&b, B2.constData(), sizeof(int));
  if (a == b)
    return 0;
  return IndexOfRow(a) < IndexOfRow(b) ? -1 : 1;
}

bool TZDataset::GetRecordAt(int RecIndex, TRecordBuffer &Buffer) {
  if (RecIndex < 0)
    return false;
  if (RecIndex == FCurRec && HasActiveRecord() && (State() == dsEdit || State() == dsInsert)) {
    Buffer = FActiveBuffer;
    return true;
  }
  int visible = -1;
  const bool simple = !FLinkFilter && !LocalFilterActive();
  if (simple) {
    while (RecIndex >= static_cast<int>(FList.size()) && !FQuery->Eof())
      FetchRow();
    if (RecIndex >= static_cast<int>(FList.size()))
      return false;
    visible = RecIndex;
  } else {
    int seen = -1;
    for (int i = 0;; ++i) {
      while (i >= static_cast<int>(FList.size()) && !FQuery->Eof())
        FetchRow();
      if (i >= static_cast<int>(FList.size()))
        return false;
      if (IsRecordVisible(i) && ++seen == RecIndex) {
        visible = i;
        break;
      }
    }
  }
  const TZRow *r = FList[visible];
  Buffer.Values = r->Values;
  Buffer.Values.resize(FFieldDefs.Count() + (FFields.Count() - FFieldDefs.Count() > 0
                                                 ? FFields.Count() - FFieldDefs.Count()
                                                 : 0));
  Buffer.Bookmark = QByteArray(reinterpret_cast<const char *>(&r->Index), sizeof(r->Index));
  CalculateFields(Buffer);
  return true;
}

int TZDataset::FetchedRecordCount() {
  if (FLinkFilter || LocalFilterActive()) {
    int n = 0;
    for (int i = 0; i < static_cast<int>(FList.size()); ++i)
      if (IsRecordVisible(i))
        ++n;
    return n;
  }
  return static_cast<int>(FList.size());
}

bool TZDataset::CanFetchMore() {
  return Active() && FQuery->Active() && !FQuery->Eof();
}

void TZDataset::FetchMore(int Count) {
  DoProgress(psStarting, ppFetching, static_cast<int>(FList.size()));
  for (int i = 0; i < Count && !FQuery->Eof(); ++i)
    FetchNextRecord();
  DoProgress(psEnding, ppFetching, static_cast<int>(FList.size()));
}

TRecordBuffer *TZDataset::GetActiveRecBuf() {
  TDataSetState state = FNewValueState ? dsNewValue : State();
  switch (state) {
  case dsNewValue:
  case dsCurValue:
    if (FCurRec >= 0 && FCurRec < static_cast<int>(FList.size()))
      return FList[FCurRec];
    return nullptr;
  case dsOldValue:
    if (FCurRec >= 0 && FCurRec < static_cast<int>(FList.size())) {
      if (TZRow *c = FindCache(FList[FCurRec]->Index))
        return c;
      return FList[FCurRec];
    }
    return nullptr;
  default:
    return TDataSet::GetActiveRecBuf();
  }
}

QVariant TZDataset::FieldValueToStored(const TField *Field, const QVariant &Value) const {
  if (!Value.isValid() || VarIsNull(Value))
    return QVariant();
  const TFieldType t = Field->DataType();
  if (IsBinaryType(t))
    return Value.typeId() == QMetaType::QString ? Value.toString().toUtf8() : Value.toByteArray();
  switch (Value.typeId()) {
  case QMetaType::Bool:
    return Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case QMetaType::Double:
  case QMetaType::Float:
    return FloatToSqlText(Value.toDouble());
  case QMetaType::QDateTime:
    return t == ftDate ? Value.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                       : DateTimeText(Value.toDateTime());
  case QMetaType::QDate:
    return Value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  case QMetaType::QTime:
    return TimeText(Value.toTime());
  case QMetaType::QByteArray:
    return QString::fromUtf8(Value.toByteArray());
  default:
    return Value.toString();
  }
}

bool TZDataset::GetChangeValue(const TField *Field, bool Old, QVariant &Value) {
  const TZRow *row = nullptr;
  if (FCurRec >= 0 && FCurRec < static_cast<int>(FList.size())) {
    row = FList[FCurRec];
    if (Old)
      if (TZRow *c = FindCache(row->Index))
        row = c;
  }
  if (!row || Field->Offset() < 0 || Field->Offset() >= row->Values.size())
    return false;
  Value = row->Values[Field->Offset()];
  if (!Value.isValid())
    return false;
  Value = Field->ValueOf(Value);
  return true;
}

TZColumnDesc *TZDataset::FieldDescOf(const TField *Field) {
  for (TZColumnDesc &d : FColumns)
    if (d.FieldObj == Field)
      return &d;
  return nullptr;
}

QString TZDataset::GetFieldStrType(const QString &FieldName) {
  for (const TZColumnDesc &d : FColumns)
    if (d.FieldObj && d.FieldObj->FieldName() == FieldName)
      return d.TypeName;
  return QString();
}

// ---------------------------------------------------------------------------
// Editing

TZRow *TZDataset::FindCache(int Index) {
  for (TZRow &c : FCache)
    if (c.Index == Index)
      return &c;
  return nullptr;
}

void TZDataset::RemoveCache(int Index) {
  FCache.erase(std::remove_if(FCache.begin(), FCache.end(),
                              [Index](const TZRow &c) { return c.Index == Index; }),
               FCache.end());
}

void TZDataset::RemoveRow(TZRow *Row) {
  FList.erase(std::remove(FList.begin(), FList.end(), Row), FList.end());
  FStore.erase(std::remove_if(FStore.begin(), FStore.end(),
                              [Row](const std::unique_ptr<TZRow> &r) { return r.get() == Row; }),
               FStore.end());
}

bool TZDataset::UpdatesPending() const {
  if (!Active())
    return false;
  return State() == dsEdit || State() == dsInsert || !FCache.empty();
}

TUpdateStatus TZDataset::UpdateStatus() const {
  if (FCurRec < 0 || FCurRec >= static_cast<int>(FList.size()))
    return usUnmodified;
  switch (FList[FCurRec]->RecordType) {
  case ztModified:
    return usModified;
  case ztInserted:
    return usInserted;
  case ztDeleted:
    return usDeleted;
  default:
    return usUnmodified;
  }
}

QString TZDataset::EvaluateDefaultValue(const TZColumnDesc &, const QString &Expression) {
  const QString text = Expression.trimmed();
  if (text.isEmpty())
    return QString();
  static const QRegularExpression number(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
  if (number.match(text).hasMatch())
    return text;
  if (text.size() >= 2 && (text[0] == u'\'' || text[0] == u'"') && text.endsWith(text[0])) {
    QString inner = text.mid(1, text.size() - 2);
    inner.replace(QString(2, text[0]), QString(text[0]));
    return inner;
  }
  try {
    return FTransact ? FTransact->ExecFunc(text) : QString();
  } catch (...) {
    return QString();
  }
}

void TZDataset::InternalInitRecord(TRecordBuffer &Buffer) {
  ClearBuffer(Buffer);
  for (const TZColumnDesc &d : FColumns) {
    if (d.FieldNo < 0 || d.FieldNo >= Buffer.Values.size())
      continue;
    if (d.FieldObj && !d.FieldObj->DefaultExpression().isEmpty()) {
      Buffer.Values[d.FieldNo] = HasOption(doCalcDefault)
                                     ? EvaluateDefaultValue(d, d.FieldObj->DefaultExpression())
                                     : d.FieldObj->DefaultExpression();
    } else if (d.Default != NoDefaultMarker() && HasOption(doAutoFillDefs) && !d.AutoInc &&
               !d.ServerDefault && !d.Table.isEmpty()) {
      Buffer.Values[d.FieldNo] = d.Default;
    }
  }
  if (FMasterLink.Active() && !FDetailColumns.empty()) {
    if (FMasterIndex == -1)
      ApplyMasterLink();
    for (size_t k = 0; k < FDetailColumns.size(); ++k)
      if (FDetailColumns[k] < Buffer.Values.size())
        Buffer.Values[FDetailColumns[k]] = FFilterValues.value(static_cast<int>(k));
  }
}

void TZDataset::InternalEdit() {
  if (!FCachedUpdates && HasOption(doRefreshBeforeEdit) && FCurRec >= 0 &&
      FCurRec < static_cast<int>(FList.size())) {
    if (RefreshRecord(*FList[FCurRec]))
      Resync(0);
  }
}

void TZDataset::InternalPost() {
  if (State() == dsEdit)
    PostEditedRecord();
  else
    InternalAddRecord(FActiveBuffer.BookmarkFlag == bfEOF);
}

void TZDataset::InternalAddRecord(bool Append) {
  if (Append || FCurRec < 0 || FCurRec >= static_cast<int>(FList.size())) {
    FetchRemainingRows(true);
    Append = true;
  }
  auto row = std::make_unique<TZRow>();
  row->Index = FNextIndex++;
  row->RecordType = ztInserted;
  row->Values = FActiveBuffer.Values.mid(0, FFieldDefs.Count());
  TZRow *r = row.get();
  FStore.push_back(std::move(row));
  if (Append) {
    FList.push_back(r);
    FCurRec = static_cast<int>(FList.size()) - 1;
  } else {
    FList.insert(FList.begin() + FCurRec, r);
  }
  FCache.push_back(*r);
  if (!FCachedUpdates) {
    try {
      PostUpdatesNow();
    } catch (...) {
      RemoveCache(r->Index);
      RemoveRow(r);
      FCurRec = std::min(FCurRec, static_cast<int>(FList.size()) - 1);
      throw;
    }
  }
  if (!FSortColumns.empty() || FSortInverse) {
    ApplySort();
    FCurRec = IndexOfRow(r->Index);
  }
}

void TZDataset::PostEditedRecord() {
  if (FCurRec < 0 || FCurRec >= static_cast<int>(FList.size()))
    return;
  TZRow *r = FList[FCurRec];
  const TZRow saved = *r;
  bool addedCopy = false;
  if (r->RecordType == ztUnmodified)
    r->RecordType = ztModified;
  if (!FindCache(r->Index)) {
    FCache.push_back(saved);
    FCache.back().RecordType = ztModified;
    addedCopy = true;
  }
  r->Values = FActiveBuffer.Values.mid(0, FFieldDefs.Count());
  if (!FCachedUpdates) {
    try {
      PostUpdatesNow();
    } catch (...) {
      r->Values = saved.Values;
      r->RecordType = saved.RecordType;
      if (addedCopy)
        RemoveCache(r->Index);
      throw;
    }
  }
  if (!FSortColumns.empty() || FSortInverse) {
    ApplySort();
    FCurRec = IndexOfRow(r->Index);
  }
}

void TZDataset::InternalDelete() {
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  if (FCurRec < 0 || FCurRec >= static_cast<int>(FList.size()))
    return;
  TZRow *r = FList[FCurRec];
  if (r->RecordType == ztInserted) {
    RemoveCache(r->Index);
    RemoveRow(r);
  } else {
    const TZRow before = *r;
    const TZRecordType beforeType = r->RecordType;
    r->RecordType = ztDeleted;
    bool added = false;
    if (TZRow *c = FindCache(r->Index)) {
      c->RecordType = ztDeleted;
    } else {
      FCache.push_back(*r);
      added = true;
    }
    const int pos = FCurRec;
    FList.erase(FList.begin() + pos);
    if (!FCachedUpdates) {
      // The deleted row is written while it is still known by its position.
      FList.insert(FList.begin() + pos, r);
      FCurRec = pos;
      try {
        PostUpdatesNow();
      } catch (...) {
        r->RecordType = beforeType;
        r->Values = before.Values;
        if (added)
          RemoveCache(r->Index);
        else if (TZRow *c = FindCache(r->Index))
          c->RecordType = beforeType == ztUnmodified ? ztModified : beforeType;
        if (IndexOfRow(r->Index) < 0)
          FList.insert(FList.begin() + std::min<int>(pos, FList.size()), r);
        throw;
      }
    }
  }
  FCurRec = std::min(FCurRec, static_cast<int>(FList.size()) - 1);
}

void TZDataset::PostUpdatesNow() {
  FlushCachedUpdates();
  CommitCachedRecords();
}

void TZDataset::CommitCachedRecords() {
  FCache.clear();
  for (int i = static_cast<int>(FStore.size()) - 1; i >= 0; --i) {
    TZRow *r = FStore[i].get();
    if (r->RecordType == ztDeleted)
      RemoveRow(r);
    else
      r->RecordType = ztUnmodified;
  }
  if (FCurRec >= static_cast<int>(FList.size()))
    FCurRec = static_cast<int>(FList.size()) - 1;
}

void TZDataset::FlushCachedUpdates() {
  if (!CanModify() || FCache.empty())
    return;
  const int saved = FCurRec;
  FNewValueState = true;
  QString pending;
  bool handlerCalled = false;
  for (size_t i = 0; i < FCache.size(); ++i) {
    if (FCache[i].RecordType == ztUnmodified)
      continue;
    TZRow *live = nullptr;
    for (const auto &s : FStore)
      if (s->Index == FCache[i].Index)
        live = s.get();
    if (!live)
      continue;
    int livePos = IndexOfRow(live->Index);
    if (livePos < 0) {
      // A deleted row is no longer listed: show it to the writers for the moment.
      FList.push_back(live);
      livePos = static_cast<int>(FList.size()) - 1;
    }
    FCurRec = livePos;
    const TUpdateKind kind = FCache[i].RecordType == ztModified   ? ukModify
                             : FCache[i].RecordType == ztInserted ? ukInsert
                                                                  : ukDelete;
    bool done = false, retry = false;
    try {
      TUpdateAction action = uaApplied;
      if (OnUpdateRecord) {
        OnUpdateRecord(this, kind, action);
        if (action == uaFail)
          DatabaseError(QStringLiteral("Error while posting updates"));
        if (action == uaAbort)
          throw EAbort(QStringLiteral("Operation aborted"));
      }
      if (action == uaRetry) {
        retry = true;
      } else if (action == uaApplied) {
        if (FUpdateObject)
          FUpdateObject->Apply(kind);
        else
          ExecuteRecordUpdate(FCache[i], *live);
        done = true;
      } else {
        done = true;
      }
    } catch (const Exception &e) {
      if (live->RecordType == ztDeleted &&
          IndexOfRow(live->Index) == static_cast<int>(FList.size()) - 1)
        FList.pop_back();
      FCurRec = saved;
      if (!OnApplyUpdateError || !dynamic_cast<const EDatabaseError *>(&e)) {
        pending = e.Message();
        break;
      }
      handlerCalled = true;
      FNewValueState = false;
      TDataAction action = daFail;
      EDatabaseError copy(e.Message());
      OnApplyUpdateError(this, copy, action);
      if (action == daFail) {
        FCurRec = saved;
        DatabaseError(e.Message());
      }
      if (action == daAbort) {
        pending = e.Message();
        done = true;
      } else {
        retry = true;
      }
    }
    if (live->RecordType == ztDeleted && !FList.empty() && FList.back() == live &&
        IndexOfRow(live->Index) == static_cast<int>(FList.size()) - 1 &&
        !(FShowRecordTypes & (1u << ztDeleted)))
      if (std::find(FList.begin(), FList.end() - 1, live) == FList.end() - 1)
        FList.pop_back();
    if (retry) {
      --i;
      continue;
    }
    if (done) {
      if (FCache[i].RecordType == ztModified || FCache[i].RecordType == ztInserted)
        AfterPostRecord(FCache[i], *live);
      FCache[i].RecordType = ztUnmodified;
      if (live->RecordType == ztDeleted)
        RemoveRow(live);
      else
        live->RecordType = ztUnmodified;
    }
    if (!handlerCalled)
      FNewValueState = true;
  }
  FCurRec = std::min(saved, static_cast<int>(FList.size()) - 1);
  FNewValueState = false;
  if (!pending.isEmpty())
    DatabaseError(pending);
  if (FTransact)
    FTransact->DoApplyUpdates();
}

void TZDataset::AfterPostRecord(const TZRow &, TZRow &NewRecord) {
  if (HasOption(doRefreshAfterPost))
    RefreshRecord(NewRecord);
}

void TZDataset::ApplyUpdates() {
  if (!Active())
    return;
  if (State() == dsEdit || State() == dsInsert)
    Post();
  FlushCachedUpdates();
  Resync(0);
}

void TZDataset::CommitUpdates() {
  CheckBrowseMode();
  CommitCachedRecords();
}

void TZDataset::CancelUpdates() {
  if (State() == dsEdit || State() == dsInsert)
    Cancel();
  for (int i = static_cast<int>(FStore.size()) - 1; i >= 0; --i) {
    TZRow *r = FStore[i].get();
    if (r->RecordType == ztUnmodified)
      continue;
    if (r->RecordType == ztInserted) {
      RemoveRow(r);
      continue;
    }
    TZRow *c = FindCache(r->Index);
    if (!c)
      DatabaseError(QStringLiteral("Internal buffer structure error"));
    const bool wasDeleted = r->RecordType == ztDeleted;
    r->Values = c->Values;
    r->RecordType = ztUnmodified;
    if (wasDeleted && IndexOfRow(r->Index) < 0)
      RebuildList();
  }
  FCache.clear();
  if (FCurRec >= static_cast<int>(FList.size()))
    FCurRec = static_cast<int>(FList.size()) - 1;
  if (Active())
    Resync(0);
  if (!CanModify())
    DatabaseError(QStringLiteral("Incorrect command in \"Read Only\" mode"));
}

void TZDataset::RevertRecord() {
  if (!CanModify() || FCurRec < 0 || FCurRec >= static_cast<int>(FList.size()))
    return;
  if (State() == dsInsert) {
    Cancel();
    return;
  }
  if (State() == dsEdit)
    Cancel();
  TZRow *r = FList[FCurRec];
  TZRow *c = FindCache(r->Index);
  if (r->RecordType == ztUnmodified || !c)
    return;
  if (r->RecordType == ztInserted) {
    RemoveRow(r);
  } else {
    r->Values = c->Values;
    r->RecordType = ztUnmodified;
  }
  RemoveCache(r->Index);
  if (Active())
    Resync(0);
}

void TZDataset::RebuildList() {
  FList.clear();
  for (const auto &r : FStore)
    if (FShowRecordTypes & (1u << r->RecordType))
      FList.push_back(r.get());
  if (!FSortColumns.empty() || FSortInverse)
    ApplySort();
}

void TZDataset::SetShowRecordTypes(TZUpdateRecordTypes Value) {
  FShowRecordTypes = Value;
  const int index =
      FCurRec >= 0 && FCurRec < static_cast<int>(FList.size()) ? FList[FCurRec]->Index : -1;
  RebuildList();
  FCurRec = index >= 0 ? IndexOfRow(index) : FCurRec;
  if (FCurRec < 0 && !FList.empty())
    FCurRec = 0;
  if (Active())
    Resync(0);
}

bool TZDataset::RefreshCurrentRow() {
  if (FCurRec < 0 || FCurRec >= static_cast<int>(FList.size()))
    return false;
  return RefreshRecord(*FList[FCurRec]);
}

// ---------------------------------------------------------------------------
// Generated statements

QString TZDataset::QuotedTableName(const QString &Table) const {
  const int nl = Table.indexOf(u'\n');
  const QString db = nl < 0 ? QString() : Table.left(nl);
  const QString name = nl < 0 ? Table : Table.mid(nl + 1);
  auto q = [this](const QString &n) { return const_cast<TZDataset *>(this)->ProcessIdent(n); };
  return db.isEmpty() ? q(name) : q(db) + u'.' + q(name);
}

QString TZDataset::TableOfDesc(const TZColumnDesc &D) const {
  return D.Database + u'\n' + D.Table;
}

QString TZDataset::ValueText(const TZRow &Row, const TZColumnDesc &D) const {
  const QVariant &v = Row.Values.value(D.FieldNo);
  if (!v.isValid())
    return kNull;
  if (v.typeId() == QMetaType::QByteArray)
    return BytesToHexLiteral(v.toByteArray());
  return v.toString();
}

QString TZDataset::FieldValueToSql(const QString &Value, const TZColumnDesc &Desc) {
  switch (Desc.FieldType) {
  case ftSmallint:
  case ftInteger:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftAutoInc:
  case ftLargeint:
  case ftFMTBcd: {
    QString v = Value;
    const int sep = v.indexOf(FormatSettings.DecimalSeparator);
    if (sep >= 0 && FormatSettings.DecimalSeparator != u'.')
      v[sep] = u'.';
    // Only a number goes in unquoted; anything else becomes a quoted literal.
    bool ok = false;
    v.trimmed().toDouble(&ok);
    if (ok)
      return v.trimmed();
    return u'\'' + StringToSql(Value) + u'\'';
  }
  case ftVariant:
    return Value;
  case ftBlob:
  case ftBytes:
  case ftVarBytes:
  case ftGraphic:
    if (Value.startsWith(QLatin1String("0x")))
      return Value;
    return u'\'' + StringToSql(Value) + u'\'';
  case ftString:
  case ftMemo:
  case ftWideString:
  case ftWideMemo:
    return SqlStringPrefix() + u'\'' + EncodeSqlText(StringToSql(Value)) + u'\'';
  default:
    // Every other value is quoted with its special characters escaped.
    return u'\'' + StringToSql(Value) + u'\'';
  }
}

QString TZDataset::FormWherePart(const TZColumnDesc &Desc, const TZRow &Record) {
  return ProcessIdent(Desc.Field) + QStringLiteral(" = ") +
         FieldValueToSql(ValueText(Record, Desc), Desc);
}

std::vector<int> TZDataset::GetKeyFieldList(const QString &Table, bool KeysOnly) {
  std::vector<int> result;
  const int nl = Table.indexOf(u'\n');
  const QString name = Table.mid(nl + 1);
  if (KeysOnly || FUpdateMode != upWhereAll) {
    const TZKeyDesc *best = nullptr;
    for (const TZKeyDesc &k : FKeys)
      if (SameText(k.Table, name) && k.KeyType > ktIndex && (!best || k.KeyType > best->KeyType))
        best = &k;
    if (best) {
      for (const QString &f : best->Fields) {
        int found = -1;
        for (size_t i = 0; i < FColumns.size(); ++i)
          if (SameText(FColumns[i].Table, name) && FColumns[i].Field == f) {
            found = static_cast<int>(i);
            break;
          }
        if (found < 0) {
          result.clear();
          break;
        }
        result.push_back(found);
      }
      if (!result.empty())
        return result;
    }
  }
  if (!KeysOnly)
    for (size_t i = 0; i < FColumns.size(); ++i)
      if (SameText(FColumns[i].Table, name))
        result.push_back(static_cast<int>(i));
  return result;
}

bool TZDataset::HasUniqueKey(const QString &Table) {
  const QString name = Table.mid(Table.indexOf(u'\n') + 1);
  for (const TZKeyDesc &k : FKeys) {
    if (!SameText(k.Table, name) || (k.KeyType != ktPrimary && k.KeyType != ktUnique) ||
        k.Fields.isEmpty())
      continue;
    bool all = true;
    for (const QString &f : k.Fields) {
      bool found = false;
      for (const TZColumnDesc &d : FColumns)
        found = found || (SameText(d.Table, name) && d.Field == f && d.FieldObj);
      all = all && found;
    }
    if (all)
      return true;
  }
  return false;
}

QString TZDataset::FormWhereClause(const QString &Table, const TZRow &Old, const TZRow *New) {
  std::vector<int> columns = GetKeyFieldList(Table, false);
  const QString name = Table.mid(Table.indexOf(u'\n') + 1);
  if (FUpdateMode == upWhereChanged && New && Old.RecordType == ztModified)
    for (size_t i = 0; i < FColumns.size(); ++i)
      if (SameText(FColumns[i].Table, name) &&
          std::find(columns.begin(), columns.end(), static_cast<int>(i)) == columns.end() &&
          ValueText(*New, FColumns[i]) != ValueText(Old, FColumns[i]))
        columns.push_back(static_cast<int>(i));
  QStringList parts;
  for (int i : columns) {
    const TZColumnDesc &d = FColumns[i];
    if (!Old.Values.value(d.FieldNo).isValid())
      parts << ProcessIdent(d.Field) + QStringLiteral(" IS NULL");
    else
      parts << FormWherePart(d, Old);
  }
  parts.removeAll(QString());
  return parts.isEmpty() ? QString()
                         : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString TZDataset::FormKeyWhereClause(const QString &Table, const TZRow &Record) {
  const TUpdateMode saved = FUpdateMode;
  FUpdateMode = upWhereKeyOnly;
  QString result;
  try {
    result = FormWhereClause(Table, Record, nullptr).trimmed();
  } catch (...) {
    FUpdateMode = saved;
    throw;
  }
  FUpdateMode = saved;
  return result;
}

void TZDataset::ExecuteRecordUpdate(const TZRow &OldRecord, TZRow &NewRecord) {
  if (FTables.isEmpty())
    return;
  const QString table = FTables.first();
  const QString name = table.mid(table.indexOf(u'\n') + 1);
  const QString quoted = QuotedTableName(table);
  QString sql;
  bool noKey = false;
  const bool isUpdateOrDelete = OldRecord.RecordType != ztInserted;
  const bool keyed = HasUniqueKey(table);
  if (OldRecord.RecordType == ztModified) {
    const QString where = FormWhereClause(table, OldRecord, &NewRecord);
    if (where.isEmpty()) {
      noKey = true;
    } else {
      QStringList items;
      for (const TZColumnDesc &d : FColumns) {
        if (d.ReadOnly || !SameText(d.Table, name))
          continue;
        const QString newText = ValueText(NewRecord, d);
        const QString oldText = ValueText(OldRecord, d);
        // Exact comparison: a change of trailing blanks is a change.
        const bool newNull = !NewRecord.Values.value(d.FieldNo).isValid();
        const bool oldNull = !OldRecord.Values.value(d.FieldNo).isValid();
        if (newNull == oldNull && newText == oldText)
          continue;
        if (newNull)
          items << ProcessIdent(d.Field) + QStringLiteral("= NULL");
        else
          items << ProcessIdent(d.Field) + QStringLiteral("= ") + FieldValueToSql(newText, d);
      }
      if (!items.isEmpty())
        sql = QStringLiteral("UPDATE ") + quoted + QStringLiteral(" SET ") +
              items.join(QStringLiteral(", ")) + where;
    }
  } else if (OldRecord.RecordType == ztInserted) {
    QStringList columns, values;
    for (const TZColumnDesc &d : FColumns) {
      if (d.ReadOnly || !SameText(d.Table, name))
        continue;
      const bool isNull = !NewRecord.Values.value(d.FieldNo).isValid();
      if (isNull && !d.Default.isEmpty()) {
        if (!HasOption(doAutoFillDefs))
          continue;
        if (d.TypeName.startsWith(QLatin1String("timestamp"), Qt::CaseInsensitive) ||
            d.TypeName.startsWith(QLatin1String("datetime"), Qt::CaseInsensitive))
          continue;
      }
      if (isNull && (d.AutoInc || d.ServerDefault))
        continue;
      columns << ProcessIdent(d.Field);
      values << (isNull ? kNull : FieldValueToSql(ValueText(NewRecord, d), d));
    }
    if (!columns.isEmpty())
      sql = QStringLiteral("INSERT INTO ") + quoted + QStringLiteral(" (") +
            columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
            values.join(QStringLiteral(", ")) + u')';
  } else if (OldRecord.RecordType == ztDeleted) {
    const QString where = FormWhereClause(table, OldRecord, nullptr);
    if (where.isEmpty())
      noKey = true;
    else
      sql = QStringLiteral("DELETE FROM ") + quoted + where;
  }
  if (sql.isEmpty()) {
    if (noKey)
      DatabaseError(QStringLiteral("Dataset has no key to make updates."));
    return;
  }
  if (isUpdateOrDelete && !keyed) {
    if (OnKeylessUpdateRecordEvent) {
      bool allow = true;
      OnKeylessUpdateRecordEvent(this, name, allow);
      if (!allow)
        throw EKeylessUpdateRecordAbort();
    }
    // Without a key the condition may fit twins of the row: change one only.
    sql += QStringLiteral(" LIMIT 1");
  }
  const qint64 affected = FTransact->ExecSql(sql);
  if (isUpdateOrDelete && !keyed && affected != 1)
    DatabaseError(QStringLiteral("Error while posting updates"));
  if (affected == 0 && OldRecord.RecordType == ztModified && CheckAffectedRows())
    DatabaseError(QStringLiteral("Error while posting updates"));
  if (OldRecord.RecordType == ztInserted) {
    // A new auto-increment value comes back from the server.
    for (const TZColumnDesc &d : FColumns)
      if (d.AutoInc && SameText(d.Table, name) && !NewRecord.Values.value(d.FieldNo).isValid()) {
        const QString id = FTransact->ExecFunc(QStringLiteral("LAST_INSERT_ID()"));
        if (!id.isEmpty() && id != u"0")
          NewRecord.Values[d.FieldNo] = id;
      }
  }
}

bool TZDataset::RefreshRecord(TZRow &Record) {
  if (FTables.isEmpty() || !FTransact)
    return false;
  const QString where = FormKeyWhereClause(FTables.first(), Record);
  if (where.isEmpty())
    return false;
  TDirQuery *q = FTransact->QueryHandle();
  q->Close();
  q->SetSql(QStringLiteral("SELECT * FROM ") + QuotedTableName(FTables.first()) + u' ' + where);
  q->Open();
  bool changed = false;
  if (q->Active() && !q->Eof() && q->RecordCount() <= 1) {
    for (const TZColumnDesc &d : FColumns) {
      const int col = q->FieldIndex(d.Field);
      if (col < 0 || d.FieldNo < 0)
        continue;
      QVariant v;
      if (!q->FieldIsNull(col))
        v = IsBinaryType(d.FieldType) ? QVariant(q->FieldBytes(col)) : QVariant(q->Field(col));
      const QVariant &old = Record.Values[d.FieldNo];
      if (old.isValid() != v.isValid() || (v.isValid() && old != v)) {
        Record.Values[d.FieldNo] = v;
        changed = true;
      }
    }
  }
  q->Close();
  return changed;
}

// ---------------------------------------------------------------------------
// Text export and import

namespace {
QString EscapeExport(const QString &s) {
  QString r;
  r.reserve(s.size() + 8);
  for (const QChar c : s) {
    switch (c.unicode()) {
    case '"':
    case '\'':
    case '\\':
      r += u'\\';
      r += c;
      break;
    case 0:
      r += QStringLiteral("\\0");
      break;
    case 10:
      r += QStringLiteral("\\n");
      break;
    case 13:
      r += QStringLiteral("\\r");
      break;
    case 26:
      r += QStringLiteral("\\Z");
      break;
    default:
      r += c;
    }
  }
  return r;
}

QString UnescapeImport(const QString &s) {
  QString inner = s.mid(1, s.endsWith(u'\'') && s.size() > 1 ? s.size() - 2 : s.size() - 1);
  QString r;
  for (int i = 0; i < inner.size(); ++i) {
    QChar c = inner[i];
    if (c == u'\\' && i + 1 < inner.size()) {
      const QChar n = inner[++i];
      r += n == u'0'   ? QChar(0)
           : n == u'Z' ? QChar(26)
           : n == u'n' ? QChar(10)
           : n == u'r' ? QChar(13)
                       : n;
    } else if (c == u'\'' && i + 1 < inner.size() && inner[i + 1] == u'\'') {
      r += c;
      ++i;
    } else {
      r += c;
    }
  }
  return r;
}
} // namespace

void TZDataset::SaveToStream(TStream *Stream) {
  FetchRemainingRows(true);
  bool first = true;
  for (int i = 0; i < static_cast<int>(FList.size()); ++i) {
    if (!IsRecordVisible(i))
      continue;
    QStringList values;
    for (const TZColumnDesc &d : FColumns) {
      const QVariant &v = FList[i]->Values.value(d.FieldNo);
      if (!v.isValid())
        values << kNull;
      else if (IsNumericType(d.FieldType) && d.FieldType != ftFMTBcd && d.FieldType != ftWord)
        values << v.toString();
      else
        values << u'\'' +
                      EscapeExport(v.typeId() == QMetaType::QByteArray
                                       ? QString::fromLatin1(v.toByteArray())
                                       : v.toString()) +
                      u'\'';
    }
    const QByteArray line =
        ((first ? QString() : QStringLiteral("\r\n")) + values.join(u',')).toUtf8();
    Stream->WriteBuffer(line.constData(), line.size());
    first = false;
  }
}

void TZDataset::SaveToFile(const QString &FileName) {
  TFileStream f(FileName, fmCreate);
  SaveToStream(&f);
}

void TZDataset::LoadFromStream(TStream *Stream) {
  DisableControls();
  const TBookmark mark = GetBookmark();
  try {
    QByteArray all;
    char buf[65536];
    for (;;) {
      const qint64 n = Stream->Read(buf, sizeof buf);
      if (n <= 0)
        break;
      all.append(buf, static_cast<int>(n));
    }
    for (QByteArray raw : all.split('\n')) {
      raw.replace('\r', QByteArray());
      const QString line = QString::fromUtf8(raw);
      if (line.trimmed().isEmpty())
        continue;
      // Split on , or ; outside quotes and brackets.
      QStringList parts;
      QString cur;
      int depth = 0;
      bool quoted = false;
      for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
          cur += c;
          if (c == u'\\' && i + 1 < line.size())
            cur += line[++i];
          else if (c == u'\'')
            quoted = false;
          continue;
        }
        if (c == u'\'')
          quoted = true;
        else if (c == u'(')
          ++depth;
        else if (c == u')')
          --depth;
        if ((c == u',' || c == u';') && depth == 0) {
          parts << cur;
          cur.clear();
          continue;
        }
        cur += c;
      }
      parts << cur;
      TZRow scratch;
      scratch.Values.resize(static_cast<int>(FColumns.size()));
      for (size_t k = 0; k < FColumns.size() && static_cast<int>(k) < parts.size(); ++k) {
        const QString v = parts[static_cast<int>(k)].trimmed();
        if (v.isEmpty() || v.compare(kNull, Qt::CaseInsensitive) == 0)
          continue;
        scratch.Values[static_cast<int>(k)] = v.startsWith(u'\'') ? UnescapeImport(v) : v;
      }
      QString keyFields;
      QVariant keyValues;
      FormKeyValuesOf(scratch, true, keyValues, keyFields);
      int pos = -1;
      if (!keyFields.isEmpty())
        pos = LocateRecordIndex(keyFields, keyValues, 0);
      if (pos >= 0) {
        SetRecNo(pos + 1);
        Edit();
      } else {
        Append();
      }
      for (const TZColumnDesc &d : FColumns)
        if (scratch.Values[d.FieldNo].isValid() && d.FieldObj)
          FActiveBuffer.Values[d.FieldNo] = scratch.Values[d.FieldNo];
      SetModified(true);
      Post();
    }
  } catch (...) {
    if (!mark.isEmpty() && BookmarkValid(mark))
      GotoBookmark(mark);
    EnableControls();
    throw;
  }
  if (!mark.isEmpty() && BookmarkValid(mark))
    GotoBookmark(mark);
  EnableControls();
}

void TZDataset::LoadFromFile(const QString &FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(&f);
}

// ---------------------------------------------------------------------------
// Search

std::vector<int> TZDataset::ResolveColumns(const QString &Names) const {
  std::vector<int> result;
  for (const QString &part : Names.split(u';')) {
    const QString name = part.trimmed();
    if (name.isEmpty())
      continue;
    TField *f = FieldByName(name);
    if (f->FieldNo() < 1)
      DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    result.push_back(f->FieldNo() - 1);
  }
  return result;
}

int TZDataset::LocateRecordIndex(const QString &KeyFields, const QVariant &KeyValues,
                                 TLocateOptions Options) {
  CheckBrowseMode();
  TZBusyCursor cursor(HasOption(doHourGlass));
  const std::vector<int> keys = ResolveColumns(KeyFields);
  if (keys.empty())
    return -1;
  QVariantList values;
  if (keys.size() == 1 && KeyValues.typeId() != QMetaType::QVariantList)
    values << KeyValues;
  else
    values = KeyValues.toList();
  if (static_cast<int>(values.size()) != static_cast<int>(keys.size()))
    DatabaseError(QStringLiteral("Incorrect arguments number"));
  std::vector<QVariant> typed;
  std::vector<QString> texts;
  for (size_t k = 0; k < keys.size(); ++k) {
    TField *f = FColumns[keys[k]].FieldObj;
    const QVariant stored =
        f ? FieldValueToStored(f, values[static_cast<int>(k)]) : values[static_cast<int>(k)];
    typed.push_back(stored.isValid() && f ? f->ValueOf(stored) : QVariant());
    QString t = stored.isValid() ? stored.toString() : kNull;
    if (Options & loCaseInsensitive)
      t = t.toUpper();
    texts.push_back(t);
  }
  for (int pos = 0;; ++pos) {
    while (pos >= static_cast<int>(FList.size()) && !FQuery->Eof())
      FetchRow();
    if (pos >= static_cast<int>(FList.size()))
      return -1;
    if (Filtered() && !IsRecordVisible(pos))
      continue;
    if (FLinkFilter && !IsRecordVisible(pos))
      continue;
    bool match = true;
    for (size_t k = 0; k < keys.size() && match; ++k) {
      const QVariant &v = FList[pos]->Values.value(keys[k]);
      if (Options) {
        QString t = v.isValid() ? v.toString() : kNull;
        if (Options & loCaseInsensitive)
          t = t.toUpper();
        if (Options & loPartialKey)
          t = t.left(texts[k].size());
        match = t == texts[k];
      } else {
        TField *f = FColumns[keys[k]].FieldObj;
        if (!v.isValid() || !typed[k].isValid())
          match = v.isValid() == typed[k].isValid();
        else
          match = (f ? f->ValueOf(v) : v) == typed[k];
      }
    }
    if (match)
      return pos;
  }
}

bool TZDataset::Locate(const QString &KeyFields, const QVariant &KeyValues,
                       TLocateOptions Options) {
  DoBeforeScroll();
  const int pos = LocateRecordIndex(KeyFields, KeyValues, Options);
  SetFound(pos >= 0);
  if (pos >= 0) {
    FCurRec = pos;
    Resync(0);
    DoAfterScroll();
  }
  return pos >= 0;
}

QVariant TZDataset::Lookup(const QString &KeyFields, const QVariant &KeyValues,
                           const QString &ResultFields) {
  const std::vector<int> result = ResolveColumns(ResultFields);
  const int pos = LocateRecordIndex(KeyFields, KeyValues, 0);
  if (pos < 0)
    return QVariant(false);
  QVariantList values;
  for (int c : result) {
    TField *f = FColumns[c].FieldObj;
    const QVariant &v = FList[pos]->Values.value(c);
    values << (v.isValid() ? (f ? f->ValueOf(v) : v) : Null());
  }
  return values.size() == 1 ? values[0] : QVariant(values);
}

void TZDataset::FormKeyValuesOf(const TZRow &Record, bool KeysOnly, QVariant &KeyValues,
                                QString &KeyFields) {
  KeyFields.clear();
  QVariantList values;
  for (const QString &table : FTables)
    for (int c : GetKeyFieldList(table, KeysOnly)) {
      const TZColumnDesc &d = FColumns[c];
      if (!d.FieldObj)
        continue;
      KeyFields +=
          (KeyFields.isEmpty() ? QString() : QStringLiteral(";")) + d.FieldObj->FieldName();
      const QVariant &v = Record.Values.value(c);
      values << (v.isValid() ? d.FieldObj->ValueOf(v) : QVariant());
    }
  KeyValues = values.size() == 1 ? values[0] : QVariant(values);
}

void TZDataset::FormKeyValues(QString &KeyFields, QVariant &KeyValues) {
  KeyFields.clear();
  if (FCurRec >= 0 && FCurRec < static_cast<int>(FList.size()))
    FormKeyValuesOf(*FList[FCurRec], false, KeyValues, KeyFields);
}

bool TZDataset::FindRecord(bool Restart, bool GoForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  int pos;
  if (Restart && GoForward)
    pos = 0;
  else if (Restart) {
    FetchRemainingRows(true);
    pos = static_cast<int>(FList.size()) - 1;
  } else
    pos = GoForward ? FCurRec + 1 : FCurRec - 1;
  bool found = false;
  while (pos >= 0 && pos < static_cast<int>(FList.size())) {
    if (IsRecordVisible(pos)) {
      found = true;
      break;
    }
    pos += GoForward ? 1 : -1;
  }
  SetFound(found);
  if (found) {
    FCurRec = pos;
    Resync(0);
    DoAfterScroll();
  }
  return found;
}

// ---------------------------------------------------------------------------
// Filter and sort

void TZDataset::SetOptions(TZDatasetOptions Value) {
  if (Value == FOptions)
    return;
  const bool sqlFilterChanged = (Value ^ FOptions) & ZOpt(doSqlFilter);
  FOptions = Value;
  if (sqlFilterChanged && Filtered() && !Filter().trimmed().isEmpty())
    SqlFilterRefresh(false);
}

void TZDataset::SetFilterText(const QString &Value) {
  const QString text = Value.trimmed();
  if (text == Filter())
    return;
  if (HasOption(doSqlFilter)) {
    try {
      FParser.SetEquation(text);
    } catch (const Exception &) {
      // The server reads the text; the local parser need not.
    }
  } else {
    FParser.SetEquation(text);
  }
  TDataSet::SetFilterText(text);
  if (Filtered() && HasOption(doSqlFilter))
    SqlFilterRefresh(false);
  else if (Filtered() && Active())
    First();
}

void TZDataset::SetFiltered(bool Value) {
  if (Value == Filtered())
    return;
  TDataSet::SetFiltered(Value);
  if (!Active())
    return;
  if (HasOption(doSqlFilter)) {
    if (!Filter().trimmed().isEmpty())
      SqlFilterRefresh(false);
  } else {
    First();
  }
}

void TZDataset::SqlFilterRefresh(bool bForce) {
  if (!Active())
    return;
  const QString text = EncodeSqlText(StatementText());
  if (text == FQuery->Sql() && !bForce)
    return;
  FQuery->Close();
  FQuery->SetSql(text);
  RequeryCursor();
  First();
}

int TZDataset::CompareRows(const TZRow *A, const TZRow *B) const {
  for (int c : FSortColumns) {
    const QVariant &a = A->Values.value(c);
    const QVariant &b = B->Values.value(c);
    int r = 0;
    if (!a.isValid() || !b.isValid()) {
      r = a.isValid() == b.isValid() ? 0 : (a.isValid() ? 1 : -1);
    } else {
      const TFieldType t = FColumns[c].FieldType;
      if (IsNumericType(t)) {
        const double x = a.toString().toDouble(), y = b.toString().toDouble();
        r = x < y ? -1 : (x > y ? 1 : 0);
      } else if (a.typeId() == QMetaType::QByteArray) {
        r = a.toByteArray() < b.toByteArray() ? -1 : (a.toByteArray() == b.toByteArray() ? 0 : 1);
      } else {
        r = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
      }
    }
    if (r != 0)
      return FSortDescending ? -r : r;
  }
  return 0;
}

void TZDataset::ApplySort() {
  if (!FSortColumns.empty())
    std::stable_sort(FList.begin(), FList.end(), [this](const TZRow *a, const TZRow *b) {
      const int r = CompareRows(a, b);
      return r != 0 ? r < 0 : a->Index < b->Index;
    });
  else
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TZRow *a, const TZRow *b) { return a->Index < b->Index; });
  if (FSortInverse)
    std::reverse(FList.begin(), FList.end());
}

void TZDataset::SortRecords(const QStringList &Fields, bool Descending, bool Inverse, bool Clear) {
  FetchRemainingRows(true);
  if (FList.empty()) {
    FSortColumns.clear();
    if (!Fields.isEmpty())
      FSortColumns = ResolveColumns(Fields.join(u';'));
    FSortDescending = Descending;
    return;
  }
  TZBusyCursor cursor(HasOption(doHourGlass));
  const int index =
      FCurRec >= 0 && FCurRec < static_cast<int>(FList.size()) ? FList[FCurRec]->Index : -1;
  if (!Fields.isEmpty()) {
    FSortColumns = ResolveColumns(Fields.join(u';'));
    FSortDescending = Descending;
    FSortInverse = false;
  } else if (Clear) {
    FSortColumns.clear();
    FSortInverse = false;
  } else if (Inverse) {
    FSortInverse = !FSortInverse;
  }
  ApplySort();
  if (index >= 0)
    FCurRec = IndexOfRow(index);
  if (Active())
    Resync(0);
}

void TZDataset::SortByField(const QString &Fields) {
  CheckBrowseMode();
  SortRecords(Fields.split(u';', Qt::SkipEmptyParts), false, false, false);
}

void TZDataset::SortDescByField(const QString &Fields) {
  CheckBrowseMode();
  SortRecords(Fields.split(u';', Qt::SkipEmptyParts), true, false, false);
}

void TZDataset::SortInverse() {
  CheckBrowseMode();
  SortRecords(QStringList(), true, true, false);
}

void TZDataset::SortClear() {
  CheckBrowseMode();
  SortRecords(QStringList(), false, false, true);
}

void TZDataset::SetSortFields(const QStringList &Value) {
  if (Value == FSortFields)
    return;
  FSortFields = Value;
  if (!Active())
    return;
  DisableControls();
  try {
    if (HasOption(doSqlSort)) {
      SqlFilterRefresh(false);
    } else if (FSortFields.isEmpty() || FSortFields.first().trimmed().isEmpty()) {
      SortClear();
    } else {
      const QString line = FSortFields.first();
      const int eq = line.indexOf(u'=');
      QString name = (eq < 0 ? line : line.left(eq)).trimmed();
      const bool desc = eq >= 0 && line.mid(eq + 1).trimmed().compare(QLatin1String("DESC"),
                                                                      Qt::CaseInsensitive) == 0;
      bool isNumber = false;
      const int n = name.toInt(&isNumber);
      if (isNumber && n >= 1 && n <= FieldCount() && !FindField(name))
        name = Fields()->Fields(n - 1)->FieldName();
      if (desc)
        SortDescByField(name);
      else
        SortByField(name);
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TZDataset::SetIndex(const QString &Name, bool FieldsIndex) {
  FIndexName = Name;
  FFieldsIndex = FieldsIndex;
  if (!Active())
    return;
  QStringList fields;
  bool desc = false;
  if (FieldsIndex) {
    fields = Name.split(u';', Qt::SkipEmptyParts);
  } else {
    const int i = FIndexDefs.IndexOf(Name);
    if (i >= 0) {
      fields = FIndexDefs[i]->Fields().split(u';', Qt::SkipEmptyParts);
      desc = FIndexDefs[i]->Options() & ixDescending;
    }
  }
  try {
    if (fields.isEmpty())
      SortRecords(QStringList(), false, false, true);
    else
      SortRecords(fields, desc, false, false);
  } catch (const EDatabaseError &) {
    SortRecords(QStringList(), false, false, true);
  }
}

void TZDataset::SetIndexName(const QString &Value) {
  if (Value != FIndexName || FFieldsIndex)
    SetIndex(Value, false);
}

void TZDataset::SetIndexFieldNames(const QString &Value) {
  if (Value != FIndexName || !FFieldsIndex)
    SetIndex(Value, true);
}

void TZDataset::GetIndexNames(QStringList &List) {
  List.clear();
  for (int i = 0; i < FIndexDefs.Count(); ++i)
    List << FIndexDefs[i]->Name();
}

// ---------------------------------------------------------------------------
// Parameter source and master link

bool TZDataset::CheckMasterState(TDataSet *DataSet) {
  if (!(FLinkOptions & loAlwaysResync) || (FLinkOptions & (loCascadeUpdate | loCascadeDelete)))
    return DataSet->State() == dsBrowse;
  switch (DataSet->State()) {
  case dsBrowse:
  case dsInsert:
    FLinkCheck = false;
    return true;
  case dsEdit:
    if (!FLinkCheck) {
      FLinkCheck = true;
      return false;
    }
    return true;
  default:
    return false;
  }
}

void TZDataset::SetParamsFromDataSource() {
  if (FMasterLink.Active() || !FDataLink.Active() || !CheckMasterState(FDataLink.DataSet()))
    return;
  bool any = false;
  for (int i = 0; i < FParams.Count(); ++i)
    if (TField *f = FDataLink.DataSet()->FindField(FParams[i]->Name())) {
      FParams[i]->AssignField(f);
      any = true;
    }
  if (any) {
    const QString text = EncodeSqlText(StatementText());
    if (text != FQuery->Sql())
      FQuery->SetSql(text);
  }
}

void TZDataset::ParamSourceChanged() {
  if (!FDataLink.Active() || !Active())
    return;
  CheckBrowseMode();
  const QString before = FQuery->Sql();
  SetParamsFromDataSource();
  if (FQuery->Sql() == before && FQuery->Active())
    return;
  DisableControls();
  try {
    RequeryCursor();
    First();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

bool TZDataset::DefineLinkFields() {
  FMasterFields.clear();
  FDetailFields.clear();
  FDetailColumns.clear();
  TDataSet *master = FMasterLink.DataSet();
  if (!master || FLinkFields.trimmed().isEmpty())
    return false;
  QStringList masterNames;
  for (QString pair :
       FLinkFields.split(QRegularExpression(QStringLiteral("[;,\\r\\n]")), Qt::SkipEmptyParts)) {
    pair = pair.trimmed();
    if (pair.isEmpty())
      continue;
    const int eq = pair.indexOf(u'=');
    auto unquote = [](QString s) {
      s = s.trimmed();
      if (s.size() >= 2 && (s[0] == u'"' || s[0] == u'`' || s[0] == u'\'' || s[0] == u'['))
        s = s.mid(1, s.size() - 2);
      return s;
    };
    const QString m = unquote(eq < 0 ? pair : pair.left(eq));
    const QString d = eq < 0 ? m : unquote(pair.mid(eq + 1));
    auto resolve = [](TDataSet *ds, const QString &name) -> TField * {
      bool isNumber = false;
      const int n = name.toInt(&isNumber);
      if (isNumber && n >= 0 && n < ds->FieldCount())
        return ds->Fields()->Fields(n);
      return ds->FindField(name);
    };
    TField *mf = resolve(master, m);
    if (!mf)
      DatabaseError(QStringLiteral("Incorrect links was defined"));
    TField *df = Active() || FieldCount() ? resolve(this, d) : nullptr;
    if (!df && (Active() || FieldCount()))
      DatabaseError(QStringLiteral("Incorrect links was defined"));
    FMasterFields.push_back(master->Fields()->IndexOf(mf));
    FDetailFields << (df ? df->FieldName() : d);
    if (df)
      FDetailColumns.push_back(df->FieldNo() - 1);
    masterNames << mf->FieldName();
  }
  FMasterLink.SetFieldNames(masterNames.join(QStringLiteral("; ")));
  return !FMasterFields.empty();
}

void TZDataset::ApplyMasterLink() {
  if (!FMasterLink.Active()) {
    FMasterIndex = -1;
    return;
  }
  if (FMasterFields.empty() && !DefineLinkFields())
    return;
  TDataSet *master = FMasterLink.DataSet();
  FFilterValues.clear();
  QStringList conditions;
  const bool hasRecord = master->Active() && !master->IsEmpty();
  FMasterIndex = hasRecord ? std::max(master->RecNo() - 1, 0) : -1;
  for (size_t k = 0; k < FMasterFields.size(); ++k) {
    TField *mf = master->Fields()->Fields(FMasterFields[k]);
    QVariant stored;
    const bool has = hasRecord && master->GetFieldData(mf, stored);
    FFilterValues << (has ? FieldValueToStored(mf, mf->ValueOf(stored)) : QVariant());
    const QString ident = ProcessIdent(FDetailFields.value(static_cast<int>(k)));
    if (!has) {
      conditions << ident + QStringLiteral(" IS NULL");
    } else {
      TZColumnDesc desc;
      desc.FieldType = mf->DataType();
      if (auto *zm = dynamic_cast<TZDataset *>(master))
        if (TZColumnDesc *md = zm->FieldDescOf(mf))
          desc = *md;
      conditions << ident + u'=' + FieldValueToSql(FFilterValues.last().toString(), desc);
    }
  }
  if (FLinkOptions & loLinkRequery) {
    FLinkFilter = false;
    const QString where = conditions.join(QStringLiteral(" AND "));
    if (where == FExtraWhere && FQuery->Active())
      return;
    FExtraWhere = where;
    if (!Active() && State() != dsOpening)
      return;
    FQuery->SetSql(EncodeSqlText(StatementText()));
    if (State() == dsOpening)
      return;
    RequeryCursor();
  } else {
    if (!FExtraWhere.isEmpty()) {
      FExtraWhere.clear();
      FQuery->SetSql(EncodeSqlText(StatementText()));
      if (Active())
        RequeryCursor();
    }
    FLinkFilter = !FDetailColumns.empty();
  }
  if (Active()) {
    First();
  }
}

void TZDataset::MasterChanged() {
  if (!FMasterLink.Active() || !Active())
    return;
  CheckBrowseMode();
  if (FMasterLink.DataSet()->State() == dsInsert)
    FMasterIndex = -1;
  if (!CheckMasterState(FMasterLink.DataSet()))
    return;
  ApplyMasterLink();
}

void TZDataset::MasterDisabled() {
  FLinkCheck = false;
  FMasterIndex = -1;
  if (Active()) {
    FFilterValues.clear();
    First();
  }
}
