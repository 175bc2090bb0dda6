#include "dataaccess/dataset/ZQuery.h"

#include "dataaccess/dataset/ZBlobStream.h"
#include "dataaccess/dataset/ZSqlUpdate.h"
#include "dataaccess/direct/SqlTokens.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variants.h"

#include <QBuffer>
#include <QDataStream>
#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QThread>

#include <algorithm>
#include <cmath>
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
// The dataset as its statement parser sees it

class TZDataset::TParserLink : public ISqlParserDataset {
public:
  explicit TParserLink(TZDataset *Owner) : FOwner(Owner) {}

  void AddTableFields(const TZTableInfo *Table, TSqlFields *SqlFields) override {
    FOwner->AddTableFields(Table, SqlFields);
  }
  void AddTableIndices(const TZTableInfo *Table, TSqlFields *SqlFields,
                       TSqlIndices *SqlIndices) override {
    FOwner->AddTableIndices(Table, SqlFields, SqlIndices);
  }
  QString SqlFilterText() const override {
    if (FOwner->HasOption(doSqlFilter) && FOwner->Filtered() &&
        !FOwner->Filter().trimmed().isEmpty())
      return FOwner->Filter().trimmed();
    return QString();
  }
  QStringList SqlSortEntries() const override {
    if (!FOwner->HasOption(doSqlSort))
      return QStringList();
    QStringList entries;
    for (const QString &line : FOwner->FSortFields)
      if (!line.trimmed().isEmpty())
        entries << line.trimmed();
    return entries;
  }
  bool ParamCheck() const override { return FOwner->FParamCheck; }
  bool ParamsAsIs() const override { return FOwner->HasOption(doParamsAsIs); }
  TZSqlParamList *Params() override { return &FOwner->FParserParams; }
  bool MacroCheck() const override { return FOwner->FMacroCheck; }
  QChar MacroChar() const override { return FOwner->FMacroChar; }
  TZSqlParamList *Macros() override { return &FOwner->FParserMacros; }
  bool IsValidParamName(const QString &Name) const override {
    return FOwner->IsValidParamName(Name);
  }
  QString ParamToSql(const TZSqlParam &Param) const override {
    return FOwner->ParamToSql(Param.Value, Param.DataType);
  }

private:
  TZDataset *FOwner;
};

// ---------------------------------------------------------------------------
// Construction

TZDataset::TZDataset(QObject *AOwner) : TDataSet(AOwner), FMasterLink(this), FDataLink(this) {
  FParserLink = std::make_unique<TParserLink>(this);
  FSqlParser = std::make_unique<TSqlParser>(FParserLink.get());
  FSqlBuffer.reset(new TSqlBuffer(this));
  FCacheBuffer.reset(TSqlBuffer::CreateCache(FSqlBuffer.get()));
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
  if (FScratch && FCacheBuffer) {
    FCacheBuffer->FreeRecord(FScratch, false);
    delete[] reinterpret_cast<uint8_t *>(FScratch);
    FScratch = nullptr;
  }
  FCacheBuffer.reset();
  FSqlBuffer.reset();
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

// ---------------------------------------------------------------------------
// Statement, parameters and macros

QString TZDataset::Sql() const {
  return FSqlParser->Sql().join(u'\n');
}

void TZDataset::SetSql(const QString &Value) {
  if (Value == Sql())
    return;
  Close();
  FSqlParser->SetSqlText(Value);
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

void TZDataset::SetMacroChar(QChar Value) {
  // The macros found so far stay; the next change of the text finds new ones.
  FMacroChar = Value;
}

bool TZDataset::IsValidParamName(const QString &Value) const {
  return FExcludedParamNames.isEmpty() || !FExcludedParamNames.contains(Value, Qt::CaseInsensitive);
}

// Finds the parameters (":name") and macros ("%name") of the statement,
// keeping the values of those that stay.
void TZDataset::ParseParams() {
  if (FExcludedParamNames.isEmpty())
    FillExcludedParamNames(FExcludedParamNames);
  auto rescan = [this](TParams &List, bool Check, QChar Marker, bool IsParam) {
    TParams old;
    old.Assign(&List);
    List.Clear();
    if (!Check)
      return;
    TZSqlParamList found;
    TSqlParser::ScanParams(found, Sql(), Marker, IsParam ? FParserLink.get() : nullptr);
    for (const TZSqlParam &p : found)
      if (!List.FindParam(p.Name))
        List.Add(p.Name);
    List.AssignValues(&old);
  };
  rescan(FParams, FParamCheck, u':', true);
  rescan(FMacros, FMacroCheck, FMacroChar, false);
}

// The parser substitutes from its own lists: they take the current values.
void TZDataset::SyncParserParams() {
  auto fill = [](TZSqlParamList &Target, const TParams &Source) {
    Target.clear();
    for (int i = 0; i < Source.Count(); ++i) {
      const TParam *p = Source[i];
      Target.push_back(TZSqlParam{p->Name(), p->IsNull() ? QVariant() : p->Value(), p->DataType()});
    }
  };
  fill(FParserParams, FParams);
  fill(FParserMacros, FMacros);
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
  case QMetaType::QDateTime:
    return u'\'' + DateTimeText(Value.toDateTime()) + u'\'';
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
  FSqlBuffer->SetFilterFieldCount(0);
}

void TZDataset::SetLinkFields(const QString &Value) {
  FLinkFields = Value.trimmed();
  FMasterFields.clear();
  FSqlBuffer->SetFilterFieldCount(0);
}

QString TZDataset::StatementText() {
  SyncParserParams();
  return FSqlParser->Text();
}

namespace {
// An editor leaves one line break after the text: it is not sent.
QString TrimTrailingLineBreak(QString Text) {
  auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
  if (!Text.isEmpty() && isBreak(Text.back())) {
    Text.chop(1);
    if (!Text.isEmpty() && isBreak(Text.back()))
      Text.chop(1);
  }
  return Text;
}
} // namespace

QString TZDataset::RealSQL() {
  if (FQuery && FQuery->Active())
    return FQuery->Sql();
  return EncodeSqlText(StatementText());
}

// ---------------------------------------------------------------------------
// Values between the record buffer and the platform's fields

namespace {
QDateTime DateTimeOfDays(double Value) {
  const double days = std::floor(Value);
  const qint64 ms = std::llround((Value - days) * MSecsPerDay);
  return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0))
      .addMSecs(ms);
}

bool IsDateType(TFieldType t) {
  return t == ftDate || t == ftTime || t == ftDateTime;
}
} // namespace

QVariant TZDataset::BufferToPlatform(const TFieldDesc *FieldDesc, const TRecordData *Record) const {
  if (!Record || FSqlBuffer->GetFieldNull(FieldDesc, Record))
    return QVariant();
  const QVariant v = FSqlBuffer->GetFieldValue(FieldDesc, Record);
  const TFieldType t = FieldDesc->FieldType;
  if (IsDateType(t) && v.typeId() == QMetaType::Double) {
    const QDateTime d = DateTimeOfDays(v.toDouble());
    if (t == ftDate)
      return d.date();
    if (t == ftTime)
      return d.time();
    return d;
  }
  if (IsDateType(t) && v.typeId() == QMetaType::Int && v.toInt() == -1)
    return t == ftDate ? QStringLiteral("0000-00-00") : QStringLiteral("0000-00-00 00:00:00");
  return v;
}

void TZDataset::PlatformToBuffer(const TFieldDesc *FieldDesc, const QVariant &Value,
                                 PRecordData Record) {
  if (!Value.isValid() || VarIsNull(Value)) {
    FSqlBuffer->SetFieldNull(FieldDesc, true, Record);
    return;
  }
  const TFieldType t = FieldDesc->FieldType;
  if (TSqlBuffer::IsBlobType(t) || t == ftBytes || t == ftVarBytes) {
    const QByteArray bytes =
        Value.typeId() == QMetaType::QByteArray ? Value.toByteArray() : Value.toString().toUtf8();
    if (TSqlBuffer::IsBlobType(t))
      FSqlBuffer->SetBlobData(FieldDesc, Record, bytes.constData(), int(bytes.size()));
    else
      FSqlBuffer->SetFieldValue(FieldDesc, bytes, Record);
    return;
  }
  if (t == ftBoolean && Value.typeId() == QMetaType::QString) {
    const QString s = Value.toString().trimmed();
    bool b = false;
    if (!TryStrToBool(s, b))
      b = !s.isEmpty() &&
          (s[0] == u'T' || s[0] == u't' || s[0] == u'Y' || s[0] == u'y' || s.toDouble() != 0);
    FSqlBuffer->SetFieldValue(FieldDesc, b, Record);
    return;
  }
  FSqlBuffer->SetFieldValue(FieldDesc, Value, Record);
}

void TZDataset::StoreServerText(const TFieldDesc *FieldDesc, const QString &Text,
                                PRecordData Record) {
  try {
    switch (FieldDesc->FieldType) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
    case ftWideString:
    case ftWideMemo:
    case ftFMTBcd:
      FSqlBuffer->SetFieldValue(FieldDesc, Text, Record);
      break;
    case ftMemo:
    case ftFmtMemo: {
      const QByteArray bytes = Text.toUtf8();
      FSqlBuffer->SetBlobData(FieldDesc, Record, bytes.constData(), int(bytes.size()));
      break;
    }
    case ftBoolean:
      PlatformToBuffer(FieldDesc, Text, Record);
      break;
    case ftVariant:
      // The field of the column reads the server's text.
      FSqlBuffer->SetFieldValue(FieldDesc, Text, Record);
      break;
    case ftDate:
    case ftTime:
    case ftDateTime: {
      if (TSqlBuffer::IsDateTimeText(FieldDesc)) {
        FSqlBuffer->SetFieldValue(FieldDesc, Text, Record);
        break;
      }
      // The server's literal text, fractions of a second included.
      static const QRegularExpression form(QStringLiteral(
          "^(?:(\\d{4})-(\\d{2})-(\\d{2}))?[ T]?(?:(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?)?$"));
      const QRegularExpressionMatch m = form.match(Text.trimmed());
      QDateTime value;
      if (m.hasMatch()) {
        const QDate date =
            m.captured(1).isEmpty()
                ? QDate(1899, 12, 30)
                : QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const int ms =
            m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("00")).left(3).toInt();
        const QTime time =
            m.captured(4).isEmpty()
                ? QTime(0, 0)
                : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        value = QDateTime(date, time);
      }
      if (value.isValid())
        FSqlBuffer->SetFieldValue(FieldDesc, value, Record);
      else
        FSqlBuffer->SetField(FieldDesc, Text, Record);
      break;
    }
    default:
      FSqlBuffer->SetField(FieldDesc, Text, Record);
    }
  } catch (const EConvertError &) {
    // A text the buffer cannot hold in the column's form stays NULL.
    FSqlBuffer->SetFieldNull(FieldDesc, true, Record);
  }
}

void TZDataset::RecordToPlatform(const TRecordData *Record, TRecordBuffer &Buffer) const {
  const int count = RecordValueCount();
  if (Buffer.Values.size() != count)
    Buffer.Values.resize(count);
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (d->FieldNo >= 0 && d->FieldNo < count)
      Buffer.Values[d->FieldNo] = BufferToPlatform(d, Record);
  }
  Buffer.Bookmark = QByteArray(reinterpret_cast<const char *>(&Record->Index), sizeof(int32_t));
  Buffer.BookmarkFlag = bfCurrent;
}

void TZDataset::PlatformToRecord(const TRecordBuffer &Buffer, PRecordData Record) {
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (d->FieldNo >= 0)
      PlatformToBuffer(d, Buffer.Values.value(d->FieldNo), Record);
  }
}

PRecordData TZDataset::ScratchRecord() const {
  if (!FScratch) {
    FScratch = reinterpret_cast<PRecordData>(new uint8_t[FSqlBuffer->RecBufSize()]());
    FCacheBuffer->InitRecord(FScratch);
  } else {
    FCacheBuffer->FreeRecord(FScratch, true);
  }
  return FScratch;
}

QVariant TZDataset::CheckedValue(const TFieldDesc *FieldDesc, const QVariant &Value) const {
  PRecordData scratch = ScratchRecord();
  const_cast<TZDataset *>(this)->PlatformToBuffer(FieldDesc, Value, scratch);
  QVariant result = BufferToPlatform(FieldDesc, scratch);
  FCacheBuffer->FreeRecord(scratch, true);
  return result;
}

PRecordData TZDataset::CurrentRecord() const {
  if (FCurRec < 0 || FCurRec >= FSqlBuffer->Count())
    return nullptr;
  return FSqlBuffer->GetItem(FCurRec);
}

// The record that old, new and current values come from.
const TRecordData *TZDataset::StateRecord() const {
  const PRecordData current = CurrentRecord();
  if (!current)
    return nullptr;
  const TDataSetState state = FNewValueState ? dsNewValue : State();
  if (state == dsOldValue) {
    const int c = FindCache(current->Index);
    if (c >= 0)
      return FCacheBuffer->GetItem(c);
  }
  return current;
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
  const int max = static_cast<int>(std::max<qint64>(FSqlBuffer->Count(), FQuery->RecordCount()));
  OnProgress(this, Stage, Proc, Position, max, cancel);
}

void TZDataset::DoProgress(TZProgressStage Stage, TZProgressProc Proc, int Position, int Max) {
  if (!OnProgress)
    return;
  bool cancel = false;
  OnProgress(this, Stage, Proc, Position, Max, cancel);
}

void TZDataset::FetchRow() {
  DoProgress(psStarting, ppFetching, FSqlBuffer->Count());
  FetchNextRecord();
  DoProgress(psEnding, ppFetching, FSqlBuffer->Count());
}

void TZDataset::FetchRemainingRows(bool Force) {
  if (FQuery->Eof() || !(HasOption(doQueryAllRecords) || FQuery->RecNo() < 0 || Force))
    return;
  TZBusyCursor cursor(HasOption(doHourGlass));
  DoProgress(psStarting, ppFetching, FSqlBuffer->Count());
  DisableControls();
  try {
    while (!FQuery->Eof())
      FetchNextRecord();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  DoProgress(psEnding, ppFetching, FSqlBuffer->Count());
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
    FSqlParser->SetExtraOrderBy(QString());
    if (FRequestLive || !HasOption(doQuickOpen))
      FSqlParser->DefineTableDefs();
    if (MasterSource() && (FLinkOptions & loLinkRequery))
      ApplyMasterLink();
    else if (DataSource())
      SetParamsFromDataSource();
    FQuery->SetSql(EncodeSqlText(TrimTrailingLineBreak(StatementText())));
    FQuery->SetUseCursor(HasOption(doCursorFetch));
    if (IsQueryEmpty())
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
    // Stored fields find their result column by name before the record
    // layout is made from them.
    BindFields(true);
    BindBuffers();
    CheckCanModify();
    FetchRemainingRows(false);
    if (MasterSource())
      ApplyMasterLink();
    if (!FIndexName.isEmpty())
      SetIndex(FIndexName, FFieldsIndex);
  } catch (...) {
    FQuery->Close();
    ClearBuffers(true);
    throw;
  }
}

void TZDataset::DefineFieldDefs() {
  FFieldDefs.Clear();
  FResultFields.Clear();
  FTableDatabase.clear();
  TSqlFields *parsed = FSqlParser->SqlFields();
  const int count = FQuery->FieldCount();
  for (int i = 0; i < count; ++i) {
    const QString alias = FQuery->FieldAlias(i);
    QString db, table, field;
    const bool known = GetFieldRealName(i, db, table, field);
    if (known && FTableDatabase.isEmpty() && TargetTable() &&
        SameText(TargetTable()->Name(), table))
      FTableDatabase = db;
    PFieldDesc source = parsed->FindByAlias(alias, false);
    if (source && known &&
        (QString::compare(source->Table, table, Qt::CaseInsensitive) != 0 ||
         QString::compare(source->Field, field, Qt::CaseInsensitive) != 0))
      source = nullptr;
    // A description of another type family keeps what it knows of the
    // column (default, key, identity), but the result's own type wins.
    bool ownType = !source;
    if (source && FQuery->FieldDataType(i) != ftUnknown) {
      auto family = [](TFieldType t) {
        if (t == ftWideMemo)
          return ftWideString;
        if (t == ftFloat)
          return ftFMTBcd;
        if (t == ftAutoInc || t == ftSmallint || t == ftWord)
          return ftInteger;
        return t;
      };
      ownType = family(FQuery->FieldDataType(i)) != family(source->FieldType);
    }
    PFieldDesc d;
    TFieldType type;
    int size;
    if (source && !ownType) {
      d = FResultFields.AddDesc(source);
      type = source->FieldType;
      if (source->AutoType == atAutoInc &&
          (type == ftSmallint || type == ftInteger || type == ftWord))
        type = ftAutoInc;
      size = (type == ftBCD || type == ftFMTBcd) ? source->Decimals : source->Length;
      if (type == ftTime || type == ftDateTime)
        size = source->Decimals;
      if (source->Decimals == 0 && (type == ftTime || type == ftDateTime))
        size = FQuery->FieldDecimals(i);
    } else {
      type = FQuery->FieldDataType(i);
      size = (type == ftBCD || type == ftFMTBcd)
                 ? FQuery->FieldDecimals(i)
                 : std::max(FQuery->FieldSize(i), FQuery->FieldMaxSize(i));
      if (type == ftTime || type == ftDateTime)
        size = FQuery->FieldDecimals(i);
    }
    if (source && ownType) {
      d = FResultFields.AddDesc(source);
      d->FieldType = type;
      d->Length = std::max(FQuery->FieldSize(i), FQuery->FieldMaxSize(i));
      d->Decimals = FQuery->FieldDecimals(i);
      d->Precision = FQuery->FieldPrecision(i);
    } else if (!source) {
      d = FResultFields.Add(known ? table : QString(), known ? field : alias, alias, QString(),
                            type, std::max(FQuery->FieldSize(i), FQuery->FieldMaxSize(i)),
                            FQuery->FieldDecimals(i), atNone, true, FQuery->FieldReadOnly(i),
                            NoDefaultMarker(), btInternal, 0, FQuery->FieldPrecision(i));
    }
    d->Alias = alias;
    d->FieldNo = i;
    if (!source || ownType) {
      const TFieldType t = FQuery->FieldDataType(i);
      d->ExtraInfo =
          (d->ExtraInfo & ~(fiDate | fiTime | fiDateTime)) | (t == ftDate       ? fiDate
                                                              : t == ftTime     ? fiTime
                                                              : t == ftDateTime ? fiDateTime
                                                                                : 0);
    }
    AdjustResultColumn(i, d, type, size);
    const TFieldDesc *described = source ? d : nullptr;
    const bool required = IsFieldRequired(i, described);
    AdjustFieldDefType(described, type, size);
    if (type == ftGuid)
      size = 38;
    d->FieldType = type;
    auto def = std::make_unique<TZFieldDef>(&FFieldDefs, alias, type, size, required, i + 1,
                                            FQuery->FieldType(i));
    if (d->ReadOnly)
      def->SetAttributes(def->Attributes() | faReadonly);
    def->SetPrecision(source ? source->Precision : FQuery->FieldPrecision(i));
    FFieldDefs.AddFieldDef(std::move(def));
  }
}

// The field objects exist: the record layout, the index definitions and
// the server column types of the fields follow from them.
void TZDataset::BindBuffers() {
  std::vector<TZFieldInfo> infos;
  for (int i = 0; i < FFields.Count(); ++i) {
    TField *f = FFields[i];
    if (f->Calculated() || f->FieldNo() < 1 || f->FieldNo() > FFieldDefs.Count())
      continue;
    TZFieldInfo info;
    info.Field = f;
    info.FieldName = f->FieldName();
    info.DataType = f->DataType();
    info.Size = f->Size();
    info.DataSize = RecordDataSize(f);
    info.FieldNo = f->FieldNo();
    info.Required = f->Required();
    info.ReadOnly = f->ReadOnly();
    infos.push_back(info);
    if (auto *def = dynamic_cast<TZFieldDef *>(FFieldDefs[f->FieldNo() - 1])) {
      if (auto *li = dynamic_cast<TZLargeintField *>(f))
        li->SetOriginalFieldType(def->OriginalFieldType());
      else if (auto *in = dynamic_cast<TZIntegerField *>(f))
        in->SetOriginalFieldType(def->OriginalFieldType());
    }
  }
  if (FScratch) {
    FCacheBuffer->FreeRecord(FScratch, false);
    delete[] reinterpret_cast<uint8_t *>(FScratch);
    FScratch = nullptr;
  }
  FSqlBuffer->BindFields(&FResultFields, infos);
  // The descriptions keep the table and column found for the result.
  for (int i = 0; i < FSqlBuffer->SqlFields()->Count(); ++i) {
    PFieldDesc d = FSqlBuffer->SqlFields()->GetItem(i);
    if (d->FieldNo >= 0 && d->FieldNo < FResultFields.Count()) {
      const PFieldDesc r = FResultFields.GetItem(d->FieldNo);
      d->Table = r->Table;
      d->Field = r->Field;
      d->ReadOnly = r->ReadOnly || d->ReadOnly;
    }
  }
  FIndexDefs.Clear();
  for (const TZIndexDefinition &def : FSqlParser->UpdateIndexDefs())
    if (FIndexDefs.IndexOf(def.Name) < 0)
      FIndexDefs.Add(def.Name, QString(def.Fields).replace(u',', u';'), def.Options);
  FSqlBuffer->BindIndices(FSqlParser->SqlIndices());
  FCacheBuffer->SetCache(FSqlBuffer.get());
}

void TZDataset::UseSqlBuffer(std::unique_ptr<TSqlBuffer> Buffer) {
  if (!Buffer || Active())
    return;
  ClearBuffers(true);
  FCacheBuffer.reset();
  FSqlBuffer = std::move(Buffer);
  FCacheBuffer.reset(TSqlBuffer::CreateCache(FSqlBuffer.get()));
}

int TZDataset::OriginalTypeOf(const TFieldDesc *FieldDesc) const {
  if (!FieldDesc || FieldDesc->FieldNo < 0 || FieldDesc->FieldNo >= FFieldDefs.Count())
    return 0;
  const auto *def = dynamic_cast<const TZFieldDef *>(FFieldDefs[FieldDesc->FieldNo]);
  return def ? def->OriginalFieldType() : 0;
}

int TZDataset::RecordDataSize(const TField *Field) {
  switch (Field->DataType()) {
  case ftDate:
  case ftTime:
  case ftDateTime:
    // The server's text: a date-time with six fraction digits, or a time
    // of up to 838 hours with its sign.
    return std::max(DateTimeTextSize, Field->DataSize());
  default:
    return TSqlBuffer::NaturalDataSize(Field->DataType(), Field->Size());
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

void TZDataset::AdjustFieldDefType(const TFieldDesc *FieldDesc, TFieldType &DataType, int &Size) {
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
  if (HasOption(doEnableAutoInc) && FieldDesc && DataType == ftInteger &&
      (FieldDesc->AutoType == atAutoInc || FieldDesc->AutoType == atIdentity))
    DataType = ftAutoInc;
}

bool TZDataset::IsFieldRequired(int, const TFieldDesc *FieldDesc) {
  return FieldDesc && !FieldDesc->IsNull && FieldDesc->AutoType == atNone &&
         FieldDesc->Default == NoDefaultMarker();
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
  if (FSqlParser->Tables().Count() != 1)
    return;
  const QString table = FSqlParser->Tables().GetItems(0)->Name();
  TSqlFields *parsed = FSqlParser->SqlFields();
  bool all = parsed->Count() > 0;
  for (int i = 0; i < parsed->Count(); ++i) {
    const PFieldDesc d = parsed->GetItem(i);
    if (SameText(d->Table, table) && !d->Used)
      all = false;
  }
  if (all) {
    FCanModify = true;
    return;
  }
  TSqlIndices *indices = FSqlParser->SqlIndices();
  for (int i = 0; i < indices->Count(); ++i) {
    const PIndexDesc k = indices->GetItem(i);
    if ((k->KeyType != ktPrimary && k->KeyType != ktUnique) || k->FieldCount == 0)
      continue;
    bool covered = true;
    for (int j = 0; j < k->FieldCount && covered; ++j) {
      bool found = false;
      for (int f = 0; f < FFields.Count() && !found; ++f) {
        const PFieldDesc d = parsed->FindByAlias(FFields[f]->FieldName(), false);
        found = d && d->Field == k->Fields[j];
      }
      covered = found;
    }
    if (covered) {
      FCanModify = true;
      return;
    }
  }
}

void TZDataset::ClearBuffers(bool Force) {
  if (Force && FScratch) {
    FCacheBuffer->FreeRecord(FScratch, false);
    delete[] reinterpret_cast<uint8_t *>(FScratch);
    FScratch = nullptr;
  }
  FCacheBuffer->ClearBuffer(false);
  FSqlBuffer->ClearBuffer(Force);
  if (Force)
    FCacheBuffer->SetCache(FSqlBuffer.get());
  FCurRec = -1;
}

void TZDataset::InternalClose() {
  TZBusyCursor cursor(HasOption(doHourGlass));
  FQuery->Close();
  ClearBuffers(true);
  FSqlParser->Clear();
  FResultFields.Clear();
  if (DefaultFields())
    DestroyFields();
}

bool TZDataset::IsCursorOpen() const {
  return State() != dsInactive && State() != dsOpening
             ? true
             : (FQuery->Active() || FSqlBuffer->Count() > 0);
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
  ClearBuffers(false);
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
}

void TZDataset::InternalRefresh() {
  TZBusyCursor cursor(HasOption(doHourGlass));
  const int n = FSqlBuffer->FillCount();
  QString keyFields;
  QVariant keyValues;
  FormKeyValues(keyFields, keyValues);
  FQuery->Close();
  ClearBuffers(false);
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
  DoProgress(psStarting, ppFetching, 0);
  for (int i = 0; i < n && !FQuery->Eof(); ++i)
    FetchNextRecord();
  DoProgress(psEnding, ppFetching, FSqlBuffer->Count());
  FSqlBuffer->SortRestore();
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
  if (Index < 0 || Index >= FSqlBuffer->Count())
    return false;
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
  if ((Filtered() || FForceFilter) && !HasOption(doSqlFilter) && !FParser.Equation().isEmpty()) {
    const PRecordData r = FSqlBuffer->GetItem(Index);
    TSqlFields *fields = FSqlBuffer->SqlFields();
    for (int v = 0; v < FParser.VarCount(); ++v) {
      const QString name = FParser.GetVarName(v);
      const PFieldDesc d = fields->FindByAlias(name, false);
      if (!d)
        continue;
      const QVariant stored = BufferToPlatform(d, r);
      FParser.SetVar(name, !stored.isValid() ? Null()
                           : d->FieldObj     ? d->FieldObj->ValueOf(stored)
                                             : stored);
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
  auto count = [this] { return FSqlBuffer->Count(); };
  // The first visible record from From on, fetching rows as needed; AtEnd
  // when the result has no more.
  auto VisibleFrom = [&](int From, TGetResult AtEnd) {
    for (pos = From;; ++pos) {
      while (pos >= count()) {
        if (FQuery->Eof()) {
          result = AtEnd;
          return;
        }
        FetchRow();
      }
      if (IsRecordVisible(pos))
        return;
    }
  };
  switch (GetMode) {
  case gmCurrent:
    VisibleFrom(std::max(FCurRec, 0), grError);
    break;
  case gmNext:
    VisibleFrom(FCurRec + 1, grEOF);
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
    RecordToPlatform(FSqlBuffer->GetItem(pos), Buffer);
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
  FCurRec = FSqlBuffer->Count();
}

int TZDataset::RecordCount() {
  if (!Active() && !FQuery->Active())
    return 0;
  const bool linkFiltered = FSqlBuffer->FilterFieldCount() > 0;
  if (!linkFiltered && !LocalFilterActive()) {
    if (FQuery->Eof())
      return FSqlBuffer->Count();
    return static_cast<int>(std::max<qint64>(FQuery->RecordCount(), FSqlBuffer->Count()));
  }
  FetchRemainingRows(true);
  if (!LocalFilterActive())
    return FSqlBuffer->Count();
  int n = 0;
  for (int i = 0; i < FSqlBuffer->Count(); ++i)
    if (IsRecordVisible(i))
      ++n;
  return n;
}

int TZDataset::RecNo() {
  if (FCurRec == -1 && FSqlBuffer->Count() > 0)
    return 1;
  return FCurRec + 1;
}

void TZDataset::SetRecNo(int Value) {
  CheckBrowseMode();
  TZBusyCursor cursor(HasOption(doHourGlass));
  Value = std::max(Value, 1);
  DoProgress(psStarting, ppFetching, FSqlBuffer->Count());
  DisableControls();
  try {
    while (FSqlBuffer->Count() < Value && !FQuery->Eof())
      FetchNextRecord();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  DoProgress(psEnding, ppFetching, FSqlBuffer->Count());
  FCurRec = std::min(Value - 1, FSqlBuffer->Count() - 1);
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

void TZDataset::DataEvent(TDataEvent Event, qintptr Info) {
  if (Event != deDataSetChange) {
    TDataSet::DataEvent(Event, Info);
    return;
  }
  const bool saved = SkipBlobs;
  SkipBlobs = true;
  try {
    TDataSet::DataEvent(Event, Info);
  } catch (...) {
    SkipBlobs = saved;
    throw;
  }
  SkipBlobs = saved;
}

namespace {
bool BookmarkIndex(const TBookmark &Bookmark, int32_t &Index) {
  if (Bookmark.size() != sizeof(int32_t))
    return false;
  std::memcpy(&Index, Bookmark.constData(), sizeof(int32_t));
  return true;
}
} // namespace

void TZDataset::InternalGotoBookmark(const TBookmark &Bookmark) {
  int32_t index = -1;
  BookmarkIndex(Bookmark, index);
  // Moving from the current record is the common case: no search for it.
  if (const PRecordData current = CurrentRecord(); current && current->Index == index)
    return;
  const int pos = index >= 0 ? FSqlBuffer->IndexOfIndex(index) : -1;
  if (pos < 0)
    DatabaseError(QStringLiteral("Bookmark not found"));
  FCurRec = pos;
}

void TZDataset::InternalSetToRecord(const TRecordBuffer &Buffer) {
  if (!Buffer.Bookmark.isEmpty())
    InternalGotoBookmark(Buffer.Bookmark);
}

bool TZDataset::BookmarkValid(const TBookmark &Bookmark) {
  int32_t index;
  if (!Active() || !BookmarkIndex(Bookmark, index) || index < 0)
    return false;
  try {
    return FSqlBuffer->IndexOfIndex(index) >= 0;
  } catch (...) {
    return false;
  }
}

int TZDataset::CompareBookmarks(const TBookmark &B1, const TBookmark &B2) {
  int32_t a, b;
  if (!BookmarkIndex(B1, a) || !BookmarkIndex(B2, b) || a == b)
    return 0;
  return FSqlBuffer->IndexOfIndex(a) < FSqlBuffer->IndexOfIndex(b) ? -1 : 1;
}

bool TZDataset::GetRecordAt(int RecIndex, TRecordBuffer &Buffer) {
  if (RecIndex < 0)
    return false;
  if (RecIndex == FCurRec && HasActiveRecord() && (State() == dsEdit || State() == dsInsert)) {
    Buffer = FActiveBuffer;
    return true;
  }
  int visible = -1;
  if (!LocalFilterActive()) {
    while (RecIndex >= FSqlBuffer->Count() && !FQuery->Eof())
      FetchRow();
    if (RecIndex >= FSqlBuffer->Count())
      return false;
    visible = RecIndex;
  } else {
    int seen = -1;
    for (int i = 0;; ++i) {
      while (i >= FSqlBuffer->Count() && !FQuery->Eof())
        FetchRow();
      if (i >= FSqlBuffer->Count())
        return false;
      if (IsRecordVisible(i) && ++seen == RecIndex) {
        visible = i;
        break;
      }
    }
  }
  RecordToPlatform(FSqlBuffer->GetItem(visible), Buffer);
  CalculateFields(Buffer);
  return true;
}

int TZDataset::FetchedRecordCount() {
  if (LocalFilterActive()) {
    int n = 0;
    for (int i = 0; i < FSqlBuffer->Count(); ++i)
      if (IsRecordVisible(i))
        ++n;
    return n;
  }
  return FSqlBuffer->Count();
}

bool TZDataset::CanFetchMore() {
  return Active() && FQuery->Active() && !FQuery->Eof();
}

void TZDataset::FetchMore(int Count) {
  DoProgress(psStarting, ppFetching, FSqlBuffer->Count());
  for (int i = 0; i < Count && !FQuery->Eof(); ++i)
    FetchNextRecord();
  DoProgress(psEnding, ppFetching, FSqlBuffer->Count());
}

TRecordBuffer *TZDataset::GetActiveRecBuf() {
  const TDataSetState state = FNewValueState ? dsNewValue : State();
  switch (state) {
  case dsNewValue:
  case dsCurValue:
  case dsOldValue: {
    const TRecordData *r = StateRecord();
    if (!r)
      return nullptr;
    RecordToPlatform(r, FStateBuffer);
    return &FStateBuffer;
  }
  default:
    return TDataSet::GetActiveRecBuf();
  }
}

bool TZDataset::GetFieldData(const TField *Field, QVariant &Value) {
  const TDataSetState state = FNewValueState ? dsNewValue : State();
  if (state == dsNewValue || state == dsCurValue || state == dsOldValue) {
    const TFieldDesc *d = FieldDescOf(Field);
    if (d) {
      const TRecordData *r = StateRecord();
      if (!r || FSqlBuffer->GetFieldNull(d, r))
        return false;
      Value = BufferToPlatform(d, r);
      return true;
    }
  }
  return TDataSet::GetFieldData(Field, Value);
}

void TZDataset::SetFieldData(TField *Field, const QVariant &Value) {
  if (FNewValueState || State() == dsNewValue) {
    const TFieldDesc *d = FieldDescOf(Field);
    const PRecordData r = CurrentRecord();
    if (d && r) {
      PlatformToBuffer(d, Value, r);
      return;
    }
  }
  TDataSet::SetFieldData(Field, Value);
}

// A value written through a field is held as the record buffer would hold
// it: a value the column cannot take is refused here, not at posting.
QVariant TZDataset::FieldValueToStored(const TField *Field, const QVariant &Value) const {
  if (!Value.isValid() || VarIsNull(Value))
    return QVariant();
  const TFieldDesc *d = FieldDescOf(Field);
  if (!d || FSqlBuffer->RecBufSize() == 0)
    return Value;
  return CheckedValue(d, Value);
}

bool TZDataset::GetChangeValue(const TField *Field, bool Old, QVariant &Value) {
  const TRecordData *row = CurrentRecord();
  const TFieldDesc *d = FieldDescOf(Field);
  if (!row || !d)
    return false;
  if (Old) {
    const int c = FindCache(row->Index);
    if (c >= 0)
      row = FCacheBuffer->GetItem(c);
  }
  Value = BufferToPlatform(d, row);
  if (!Value.isValid())
    return false;
  Value = Field->ValueOf(Value);
  return true;
}

TFieldDesc *TZDataset::FieldDescOf(const TField *Field) const {
  if (!Field || Field->DataSet() != this)
    return nullptr;
  return FSqlBuffer->SqlFields()->FindByField(Field);
}

QString TZDataset::GetFieldStrType(const QString &FieldName) {
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (d->FieldObj && d->FieldObj->FieldName() == FieldName)
      return d->TypeName;
  }
  return QString();
}

int TZDataset::GetFieldExtraInfo(const TField *Field) const {
  const TFieldDesc *d = FieldDescOf(Field);
  return d ? d->ExtraInfo : 0;
}

// ---------------------------------------------------------------------------
// Editing

int TZDataset::FindCache(int Index) const {
  for (int i = 0; i < FCacheBuffer->Count(); ++i)
    if (FCacheBuffer->GetItem(i)->Index == Index)
      return i;
  return -1;
}

void TZDataset::RemoveCache(int Index) {
  const int c = FindCache(Index);
  if (c >= 0)
    FCacheBuffer->Delete(c);
}

bool TZDataset::UpdatesPending() const {
  if (!Active())
    return false;
  return State() == dsEdit || State() == dsInsert || FCacheBuffer->Count() > 0;
}

TUpdateStatus TZDataset::UpdateStatus() const {
  const PRecordData r = CurrentRecord();
  if (!r)
    return usUnmodified;
  switch (r->RecordType) {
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

QString TZDataset::EvaluateDefaultValue(const TFieldDesc *, const QString &Expression) {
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

void TZDataset::SetDefaultFieldValue(const TFieldDesc *FieldDesc, const QString &Text,
                                     PRecordData Record) {
  StoreServerText(FieldDesc, Text, Record);
}

bool TZDataset::IsDefaultApplicable(const TFieldDesc *FieldDesc) {
  return !FieldDesc->Default.isEmpty();
}

void TZDataset::InitBlobFields(PRecordData Record) {
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (!TSqlBuffer::IsBlobType(d->FieldType))
      continue;
    PRecordBlob blob = TSqlBuffer::RecordBlob(d, Record);
    if (TSqlBuffer::FieldBlock(d, Record)[0] == 0)
      continue; // a value is already there
    blob->BlobType = d->BlobType;
    blob->Handle = TBlobHandle{};
    blob->Data = nullptr;
    blob->Size = 0;
  }
}

// A new record: defaults of the field objects and of the server, then the
// master's link values.
void TZDataset::InternalInitRecord(TRecordBuffer &Buffer) {
  ClearBuffer(Buffer);
  PRecordData record = ScratchRecord();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (d->FieldObj && !d->FieldObj->DefaultExpression().isEmpty()) {
      StoreServerText(d,
                      HasOption(doCalcDefault)
                          ? EvaluateDefaultValue(d, d->FieldObj->DefaultExpression())
                          : d->FieldObj->DefaultExpression(),
                      record);
    } else if (d->Default != NoDefaultMarker() && HasOption(doAutoFillDefs) &&
               d->AutoType == atNone && !d->Table.isEmpty() && IsDefaultApplicable(d)) {
      SetDefaultFieldValue(d, d->Default, record);
    }
  }
  if (FMasterLink.Active()) {
    if (FMasterIndex == -1)
      LocateMasterRecord();
    if (FMasterIndex != -1)
      for (int k = 0; k < FSqlBuffer->FilterFieldCount(); ++k) {
        const PFieldDesc d = fields->GetItem(FSqlBuffer->FilterFields(k));
        PlatformToBuffer(d, BufferToPlatform(d, FSqlBuffer->FilterBuffer()), record);
      }
  }
  InitBlobFields(record);
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (d->FieldNo >= 0 && d->FieldNo < Buffer.Values.size())
      Buffer.Values[d->FieldNo] = BufferToPlatform(d, record);
  }
  FCacheBuffer->FreeRecord(record, true);
}

void TZDataset::InternalEdit() {
  if (!FCachedUpdates && HasOption(doRefreshBeforeEdit))
    if (const PRecordData r = CurrentRecord(); r && RefreshRecord(r)) {
      RecordToPlatform(r, FActiveBuffer);
      Resync(0);
    }
}

void TZDataset::ValidateConstraints() {
  auto check = [this](const QString &Constraint,
                      const std::function<QVariant(const QString &)> &Value) {
    FCCParser.SetEquation(Constraint);
    for (int v = 0; v < FCCParser.VarCount(); ++v) {
      const QString name = FCCParser.GetVarName(v);
      FCCParser.SetVar(name, Value(name));
    }
    const QVariant result = FCCParser.Evalute();
    if (result.typeId() != QMetaType::Bool || !result.toBool())
      DatabaseError(
          Format(QStringLiteral("Record or field constraint failed  : %s"), {Constraint}));
  };
  for (int i = 0; i < FFields.Count(); ++i) {
    TField *f = FFields[i];
    if (f->ReadOnly() || f->CustomConstraint().trimmed().isEmpty())
      continue;
    const TFieldDesc *d = FieldDescOf(f);
    if (!d || d->ReadOnly)
      continue;
    check(f->CustomConstraint(), [f](const QString &) { return f->AsVariant(); });
  }
  for (const QString &constraint : FConstraints) {
    if (constraint.trimmed().isEmpty())
      continue;
    check(constraint, [this](const QString &Name) { return FieldByName(Name)->AsVariant(); });
  }
}

void TZDataset::InternalPost() {
  ValidateConstraints();
  if (State() == dsEdit)
    PostEditedRecord();
  else
    InternalAddRecord(FActiveBuffer.BookmarkFlag == bfEOF);
}

void TZDataset::InternalAddRecord(bool Append) {
  if (Append || FCurRec < 0 || FCurRec >= FSqlBuffer->Count()) {
    FetchRemainingRows(true);
    Append = true;
  }
  const PRecordData r = Append ? FSqlBuffer->Add() : FSqlBuffer->Insert(FCurRec);
  if (Append)
    FCurRec = FSqlBuffer->Count() - 1;
  const int index = r->Index;
  auto removeNew = [this, index] {
    RemoveCache(index);
    const int pos = FSqlBuffer->SafeIndexOfIndex(index);
    if (pos >= 0)
      FSqlBuffer->Delete(pos);
    FCurRec = std::min(FCurRec, FSqlBuffer->Count() - 1);
  };
  try {
    PlatformToRecord(FActiveBuffer, r);
  } catch (...) {
    removeNew();
    throw;
  }
  r->RecordType = ztInserted;
  PrepareInsertedRecord(r);
  FCacheBuffer->CopyRecord(r, FCacheBuffer->Add(), true);
  FinishPost(index, removeNew);
}

namespace {
// A record of a buffer's layout outside the buffer, freed on leaving.
class TTempRecord {
public:
  explicit TTempRecord(TSqlBuffer *Buffer) : FBuffer(Buffer) {
    FRecord = reinterpret_cast<PRecordData>(new uint8_t[Buffer->RecBufSize()]());
    Buffer->InitRecord(FRecord);
  }
  ~TTempRecord() {
    FBuffer->FreeRecord(FRecord, false);
    delete[] reinterpret_cast<uint8_t *>(FRecord);
  }
  TTempRecord(const TTempRecord &) = delete;
  TTempRecord &operator=(const TTempRecord &) = delete;
  PRecordData Get() const { return FRecord; }

private:
  TSqlBuffer *FBuffer;
  PRecordData FRecord;
};
} // namespace

void TZDataset::PostEditedRecord() {
  const PRecordData r = CurrentRecord();
  if (!r)
    return;
  TTempRecord saved(FCacheBuffer.get());
  FCacheBuffer->CopyRecord(r, saved.Get(), true);
  const int index = r->Index;
  const TZRecordType savedType = r->RecordType;
  if (r->RecordType == ztUnmodified)
    r->RecordType = ztModified;
  bool addedCopy = false;
  if (FindCache(index) < 0) {
    const PRecordData c = FCacheBuffer->Add();
    FCacheBuffer->CopyRecord(r, c, true);
    c->RecordType = ztModified;
    addedCopy = true;
  }
  auto restore = [&] {
    FSqlBuffer->CopyRecord(saved.Get(), r, false);
    r->RecordType = savedType;
    if (addedCopy)
      RemoveCache(index);
    const int pos = FSqlBuffer->SafeIndexOfIndex(index);
    if (pos >= 0)
      FCurRec = pos;
  };
  try {
    PlatformToRecord(FActiveBuffer, r);
  } catch (...) {
    restore();
    throw;
  }
  FinishPost(index, restore);
}

void TZDataset::FinishPost(int Index, const std::function<void()> &Undo) {
  if (FSqlBuffer->FilterItem(FCurRec))
    FCurRec = std::min(FSqlBuffer->Count() - 1, FCurRec);
  if (!FCachedUpdates) {
    try {
      PostUpdatesNow();
    } catch (...) {
      Undo();
      throw;
    }
  }
  if (FSqlBuffer->SortFieldCount() > 0 || FSqlBuffer->IsSortInverse()) {
    FSqlBuffer->SortRestore();
    const int pos = FSqlBuffer->IndexOfIndex(Index);
    if (pos >= 0)
      FCurRec = pos;
  }
}

void TZDataset::InternalDelete() {
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  const PRecordData r = CurrentRecord();
  if (!r)
    return;
  const int index = r->Index;
  if (r->RecordType == ztInserted) {
    RemoveCache(index);
    FSqlBuffer->Delete(FCurRec);
  } else {
    const TZRecordType beforeType = r->RecordType;
    r->RecordType = ztDeleted;
    bool added = false;
    TZRecordType copyType = ztDeleted;
    const int c = FindCache(index);
    if (c >= 0) {
      copyType = FCacheBuffer->GetItem(c)->RecordType;
      FCacheBuffer->GetItem(c)->RecordType = ztDeleted;
    } else {
      FCacheBuffer->CopyRecord(r, FCacheBuffer->Add(), true);
      added = true;
    }
    FSqlBuffer->FilterItem(FCurRec);
    if (!FCachedUpdates) {
      try {
        PostUpdatesNow();
      } catch (...) {
        r->RecordType = beforeType;
        if (added)
          RemoveCache(index);
        else if (const int k = FindCache(index); k >= 0)
          FCacheBuffer->GetItem(k)->RecordType = copyType;
        if (FSqlBuffer->IndexOfIndex(index) < 0)
          FSqlBuffer->Filter();
        const int pos = FSqlBuffer->IndexOfIndex(index);
        if (pos >= 0)
          FCurRec = pos;
        throw;
      }
    }
  }
  FCurRec = std::min(FCurRec, FSqlBuffer->Count() - 1);
}

void TZDataset::PostUpdatesNow() {
  FlushCachedUpdates();
  CommitCachedRecords();
}

// Every row of the main buffer, listed or hidden by the filter.
namespace {
template <class F> void ForEachStoredRecord(TSqlBuffer *Buffer, F &&f) {
  for (int i = Buffer->FillCount() - 1; i >= 0; --i) {
    uint8_t *state = Buffer->GetRealItem(i);
    if (*state == TZItemList::isListed || *state == TZItemList::isHidden)
      f(reinterpret_cast<PRecordData>(state + 1));
  }
}
} // namespace

void TZDataset::CommitCachedRecords() {
  FCacheBuffer->ClearBuffer(false);
  std::vector<int> deleted;
  ForEachStoredRecord(FSqlBuffer.get(), [&](PRecordData r) {
    if (r->RecordType == ztDeleted)
      deleted.push_back(r->Index);
    else
      r->RecordType = ztUnmodified;
  });
  for (int index : deleted) {
    const int pos = FSqlBuffer->SafeIndexOfIndex(index);
    if (pos >= 0)
      FSqlBuffer->Delete(pos);
  }
  if (FCurRec >= FSqlBuffer->Count())
    FCurRec = FSqlBuffer->Count() - 1;
}

void TZDataset::FlushCachedUpdates() {
  if (!CanModify() || FCacheBuffer->Count() == 0)
    return;
  const int saved = FCurRec;
  FNewValueState = true;
  QString pending;
  bool handlerCalled = false;
  for (int i = 0; i < FCacheBuffer->Count(); ++i) {
    const PRecordData copy = FCacheBuffer->GetItem(i);
    if (copy->RecordType == ztUnmodified)
      continue;
    const int index = copy->Index;
    const int livePos = FSqlBuffer->SafeIndexOfIndex(index);
    if (livePos < 0)
      continue;
    const PRecordData live = FSqlBuffer->GetItem(livePos);
    FCurRec = livePos;
    const TUpdateKind kind = copy->RecordType == ztModified   ? ukModify
                             : copy->RecordType == ztInserted ? ukInsert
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
          ExecuteRecordUpdate(copy, live);
        done = true;
      } else {
        done = true;
      }
    } catch (const Exception &e) {
      FCurRec = livePos;
      if (!OnApplyUpdateError || !dynamic_cast<const EDatabaseError *>(&e)) {
        pending = e.Message();
        if (live->RecordType == ztDeleted)
          if (const int pos = FSqlBuffer->IndexOfIndex(index); pos >= 0)
            FSqlBuffer->FilterItem(pos);
        break;
      }
      handlerCalled = true;
      FNewValueState = false;
      TDataAction action = daFail;
      EDatabaseError error(e.Message());
      OnApplyUpdateError(this, error, action);
      FCurRec = saved;
      if (action == daFail) {
        if (const int pos = FSqlBuffer->IndexOfIndex(index); pos >= 0)
          FSqlBuffer->FilterItem(pos);
        DatabaseError(e.Message());
      }
      if (action == daAbort) {
        pending = e.Message();
        done = true;
      } else {
        retry = true;
      }
    }
    if (retry) {
      pending.clear();
      --i;
      continue;
    }
    if (done) {
      if (copy->RecordType == ztModified || copy->RecordType == ztInserted)
        AfterPostRecord(copy, live);
      copy->RecordType = ztUnmodified;
      const int pos = FSqlBuffer->IndexOfIndex(index);
      if (live->RecordType == ztDeleted) {
        if (pos >= 0)
          FSqlBuffer->Delete(pos);
      } else {
        live->RecordType = ztUnmodified;
        // A row brought back to be written is hidden again when the
        // buffer's filter does not take it.
        if (pos >= 0)
          FSqlBuffer->FilterItem(pos);
      }
    }
    if (!handlerCalled)
      FNewValueState = true;
  }
  FCurRec = std::min(saved, FSqlBuffer->Count() - 1);
  FNewValueState = false;
  if (!pending.isEmpty())
    DatabaseError(pending);
  if (FTransact)
    FTransact->DoApplyUpdates();
}

void TZDataset::AfterPostRecord(const TRecordData *, PRecordData NewRecord) {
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
  // Deleted rows are hidden: they come back to be restored.
  for (int i = 0; i < FCacheBuffer->Count(); ++i)
    FSqlBuffer->SafeIndexOfIndex(FCacheBuffer->GetItem(i)->Index);
  for (int pos = FSqlBuffer->Count() - 1; pos >= 0; --pos) {
    const PRecordData r = FSqlBuffer->GetItem(pos);
    if (r->RecordType == ztUnmodified)
      continue;
    if (r->RecordType == ztInserted) {
      FSqlBuffer->Delete(pos);
      continue;
    }
    const int c = FindCache(r->Index);
    if (c < 0)
      DatabaseError(QStringLiteral("Internal buffer structure error"));
    FSqlBuffer->CopyRecord(FCacheBuffer->GetItem(c), r, false);
    r->RecordType = ztUnmodified;
  }
  FCacheBuffer->ClearBuffer(false);
  FSqlBuffer->Filter();
  if (FCurRec >= FSqlBuffer->Count())
    FCurRec = FSqlBuffer->Count() - 1;
  if (Active())
    Resync(0);
  if (!CanModify())
    DatabaseError(QStringLiteral("Incorrect command in \"Read Only\" mode"));
}

void TZDataset::RevertRecord() {
  if (!CanModify() || !CurrentRecord())
    return;
  if (State() == dsInsert) {
    Cancel();
    return;
  }
  if (State() == dsEdit)
    Cancel();
  const PRecordData r = CurrentRecord();
  if (!r)
    return;
  const int c = FindCache(r->Index);
  if (r->RecordType == ztUnmodified || c < 0)
    return;
  const int index = r->Index;
  if (r->RecordType == ztInserted) {
    FSqlBuffer->Delete(FCurRec);
  } else {
    FSqlBuffer->CopyRecord(FCacheBuffer->GetItem(c), r, false);
    r->RecordType = ztUnmodified;
  }
  RemoveCache(index);
  FCurRec = std::min(FCurRec, FSqlBuffer->Count() - 1);
  if (Active())
    Resync(0);
}

void TZDataset::SetShowRecordTypes(TZUpdateRecordTypes Value) {
  FSqlBuffer->SetFilterTypes(Value);
  const PRecordData current = CurrentRecord();
  const int index = current ? current->Index : -1;
  FSqlBuffer->Filter();
  if (index >= 0) {
    const int pos = FSqlBuffer->IndexOfIndex(index);
    if (pos >= 0)
      FCurRec = pos;
  }
  FCurRec = std::min(FCurRec, FSqlBuffer->Count() - 1);
  if (FCurRec < 0 && FSqlBuffer->Count() > 0)
    FCurRec = 0;
  if (Active())
    Resync(0);
}

bool TZDataset::RefreshCurrentRow() {
  const PRecordData r = CurrentRecord();
  return r && RefreshRecord(r);
}

// ---------------------------------------------------------------------------
// Generated statements

const TZTableInfo *TZDataset::TargetTable() const {
  TZTableList &tables = FSqlParser->Tables();
  return tables.Count() > 0 ? tables.GetItems(0) : nullptr;
}

QString TZDataset::QuotedTableName(const TZTableInfo *Table) {
  QStringList parts;
  // A table named without its database is the one the server reported.
  if (Table->NamePartCount() == 1 && Table == TargetTable() && !FTableDatabase.isEmpty())
    parts << (IsQuotedIdentSupported() ? ProcessIdent(FTableDatabase) : FTableDatabase);
  for (int i = 0; i < Table->NamePartCount(); ++i)
    parts << (IsQuotedIdentSupported() ? ProcessIdent(Table->GetNameParts(i))
                                       : Table->GetNameParts(i));
  return parts.join(u'.');
}

QString TZDataset::FieldValueText(const TFieldDesc *FieldDesc, const TRecordData *Record) const {
  if (!Record || FSqlBuffer->GetFieldNull(FieldDesc, Record))
    return kNull;
  const QVariant v = BufferToPlatform(FieldDesc, Record);
  switch (FieldDesc->FieldType) {
  case ftBlob:
  case ftGraphic:
  case ftBytes:
  case ftVarBytes:
  case ftTypedBinary: {
    const QByteArray bytes = v.toByteArray();
    return bytes.isEmpty() ? QStringLiteral("''") : BytesToHexLiteral(bytes);
  }
  case ftMemo:
  case ftFmtMemo:
    return QString::fromUtf8(v.toByteArray());
  case ftBoolean:
    return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case ftFloat:
  case ftCurrency:
  case ftBCD:
    return FloatToSqlText(v.toDouble());
  case ftVariant:
    // Already a literal: numbers as they are, anything else quoted.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return v.toString();
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
      return u'\'' + const_cast<TZDataset *>(this)->StringToSql(v.toString()) + u'\'';
    }
  default:
    break;
  }
  switch (v.typeId()) {
  case QMetaType::QDateTime:
    return DateTimeText(v.toDateTime());
  case QMetaType::QDate:
    return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  case QMetaType::QTime:
    return TimeText(v.toTime());
  default:
    return v.toString();
  }
}

QString TZDataset::FieldValueToSql(const QString &Value, const TFieldDesc *FieldDesc) {
  switch (FieldDesc->FieldType) {
  case ftSmallint:
  case ftInteger:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftAutoInc:
  case ftLargeint:
  case ftFMTBcd:
  case ftWord: {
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
  case ftBoolean:
    // MySQL keeps truth values as numbers.
    if (Value == u"Y" || Value == u"1" ||
        Value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return QStringLiteral("1");
    if (Value == u"N" || Value == u"0" ||
        Value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
      return QStringLiteral("0");
    return u'\'' + StringToSql(Value) + u'\'';
  case ftVariant:
    return Value;
  case ftBlob:
  case ftBytes:
  case ftVarBytes:
  case ftGraphic:
    if (Value.startsWith(QLatin1String("0x")) || Value == u"''")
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

QString TZDataset::FormWherePart(const TFieldDesc *FieldDesc, const TRecordData *Record) {
  return ProcessFieldIdent(GetFieldColumnName(FieldDesc)) + QStringLiteral(" = ") +
         FieldValueToSql(FieldValueText(FieldDesc, Record), FieldDesc);
}

std::vector<int> TZDataset::GetKeyFieldList(const TZTableInfo *Table, bool KeysOnly) {
  std::vector<int> result;
  const QString name = Table->Name();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  TSqlIndices *indices = FSqlBuffer->SqlIndices();
  if (KeysOnly || FUpdateMode != upWhereAll) {
    PIndexDesc best = nullptr;
    for (int i = 0; i < indices->Count(); ++i) {
      const PIndexDesc k = indices->GetItem(i);
      if (SameText(k->Table, name) && k->KeyType > ktIndex && (!best || k->KeyType > best->KeyType))
        best = k;
    }
    if (best) {
      for (int j = 0; j < best->FieldCount; ++j) {
        int found = -1;
        for (int i = 0; i < fields->Count() && found < 0; ++i)
          if (SameText(fields->GetItem(i)->Table, name) &&
              fields->GetItem(i)->Field == best->Fields[j])
            found = i;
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
    for (int i = 0; i < fields->Count(); ++i)
      if (SameText(fields->GetItem(i)->Table, name))
        result.push_back(i);
  return result;
}

bool TZDataset::HasUniqueKey(const TZTableInfo *Table) {
  const QString name = Table->Name();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  std::vector<const TFieldDesc *> own;
  for (int i = 0; i < fields->Count(); ++i)
    if (fields->GetItem(i)->FieldObj && SameText(GetFieldTableName(fields->GetItem(i)), name))
      own.push_back(fields->GetItem(i));
  if (own.empty())
    return false;
  TSqlIndices *indices = FSqlBuffer->SqlIndices();
  for (int i = 0; i < indices->Count(); ++i) {
    const PIndexDesc k = indices->GetItem(i);
    if (!SameText(k->Table, name) || (k->KeyType != ktPrimary && k->KeyType != ktUnique) ||
        k->FieldCount == 0)
      continue;
    bool all = true;
    for (int j = 0; j < k->FieldCount && all; ++j) {
      bool found = false;
      for (const TFieldDesc *d : own)
        found = found || GetFieldColumnName(d) == k->Fields[j];
      all = found;
    }
    if (all)
      return true;
  }
  return false;
}

QString TZDataset::FormWhereClause(const TZTableInfo *Table, const TRecordData *Old,
                                   const TRecordData *New) {
  std::vector<int> columns = GetKeyFieldList(Table, false);
  const QString name = Table->Name();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  if (FUpdateMode == upWhereChanged && New && Old->RecordType == ztModified)
    for (int i = 0; i < fields->Count(); ++i)
      if (SameText(fields->GetItem(i)->Table, name) &&
          std::find(columns.begin(), columns.end(), i) == columns.end() &&
          FieldValueText(fields->GetItem(i), New) != FieldValueText(fields->GetItem(i), Old))
        columns.push_back(i);
  QStringList parts;
  for (int i : columns) {
    const PFieldDesc d = fields->GetItem(i);
    if (FSqlBuffer->GetFieldNull(d, Old))
      parts << ProcessFieldIdent(d->Field) + QStringLiteral(" IS NULL");
    else
      parts << FormWherePart(d, Old);
  }
  parts.removeAll(QString());
  return parts.isEmpty() ? QString()
                         : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString TZDataset::FormKeyWhereClause(const TZTableInfo *Table, const TRecordData *Record) {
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

void TZDataset::ExecuteRecordUpdate(const TRecordData *OldRecord, PRecordData NewRecord) {
  const TZTableInfo *table = TargetTable();
  if (!table)
    return;
  const QString name = table->Name();
  const QString quoted = QuotedTableName(table);
  TSqlFields *fields = FSqlBuffer->SqlFields();
  QString sql;
  bool noKey = false;
  const bool isUpdateOrDelete = OldRecord->RecordType != ztInserted;
  const bool keyed = HasUniqueKey(table);
  if (OldRecord->RecordType == ztModified) {
    const QString where = FormWhereClause(table, OldRecord, NewRecord);
    if (where.isEmpty()) {
      noKey = true;
    } else {
      QStringList items;
      for (int i = 0; i < fields->Count(); ++i) {
        const PFieldDesc d = fields->GetItem(i);
        if (d->ReadOnly || !SameText(GetFieldTableName(d), name))
          continue;
        const bool newNull = FSqlBuffer->GetFieldNull(d, NewRecord);
        const bool oldNull = FSqlBuffer->GetFieldNull(d, OldRecord);
        const QString newText = FieldValueText(d, NewRecord);
        // Exact comparison: a change of trailing blanks is a change.
        if (newNull == oldNull && newText == FieldValueText(d, OldRecord))
          continue;
        const QString ident = ProcessFieldIdent(GetFieldColumnName(d));
        if (newNull)
          items << ident + QStringLiteral("= NULL");
        else
          items << ident + QStringLiteral("= ") + FieldValueToSql(newText, d);
      }
      if (!items.isEmpty())
        sql = QStringLiteral("UPDATE ") + quoted + QStringLiteral(" SET ") +
              items.join(QStringLiteral(", ")) + where;
    }
  } else if (OldRecord->RecordType == ztInserted) {
    QStringList columns, values;
    for (int i = 0; i < fields->Count(); ++i) {
      const PFieldDesc d = fields->GetItem(i);
      if (d->ReadOnly || !SameText(GetFieldTableName(d), name))
        continue;
      const bool isNull = FSqlBuffer->GetFieldNull(d, NewRecord);
      if (isNull && !d->Default.isEmpty()) {
        if (!HasOption(doAutoFillDefs))
          continue;
        if (d->TypeName.startsWith(QLatin1String("timestamp"), Qt::CaseInsensitive) ||
            d->TypeName.startsWith(QLatin1String("datetime"), Qt::CaseInsensitive))
          continue;
      }
      // The server fills an identity and a computed default itself.
      if (isNull &&
          (d->AutoType == atAutoInc || d->AutoType == atIdentity || d->AutoType == atComputed))
        continue;
      columns << ProcessFieldIdent(GetFieldColumnName(d));
      values << (isNull ? kNull : FieldValueToSql(FieldValueText(d, NewRecord), d));
    }
    if (!columns.isEmpty())
      sql = QStringLiteral("INSERT INTO ") + quoted + QStringLiteral(" (") +
            columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
            values.join(QStringLiteral(", ")) + u')';
  } else if (OldRecord->RecordType == ztDeleted) {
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
  if (affected == 0 && OldRecord->RecordType == ztModified && CheckAffectedRows())
    DatabaseError(QStringLiteral("Error while posting updates"));
  if (OldRecord->RecordType == ztInserted) {
    // A new auto-increment value comes back from the server.
    for (int i = 0; i < fields->Count(); ++i) {
      const PFieldDesc d = fields->GetItem(i);
      if (d->AutoType == atAutoInc && SameText(GetFieldTableName(d), name) &&
          FSqlBuffer->GetFieldNull(d, NewRecord)) {
        const QString id = FTransact->ExecFunc(QStringLiteral("LAST_INSERT_ID()"));
        if (!id.isEmpty() && id != u"0")
          StoreServerText(d, id, NewRecord);
      }
    }
  }
}

void TZDataset::RefreshFieldFromQuery(const TFieldDesc *FieldDesc, PRecordData Record,
                                      bool &Changed, int Column, TDirQuery *Query) {
  const bool binary = TSqlBuffer::IsBlobType(FieldDesc->FieldType) &&
                      FieldDesc->FieldType != ftMemo && FieldDesc->FieldType != ftFmtMemo;
  const QString before = FieldValueText(FieldDesc, Record);
  if (binary || FieldDesc->FieldType == ftBytes || FieldDesc->FieldType == ftVarBytes)
    PlatformToBuffer(FieldDesc, Query->FieldBytes(Column), Record);
  else
    StoreServerText(FieldDesc, Query->Field(Column), Record);
  if (FieldValueText(FieldDesc, Record) != before)
    Changed = true;
}

bool TZDataset::RefreshRecord(PRecordData Record) {
  const TZTableInfo *table = TargetTable();
  if (!table || !FTransact)
    return false;
  const QString where = FormKeyWhereClause(table, Record);
  if (where.isEmpty())
    return false;
  TDirQuery *q = FTransact->QueryHandle();
  q->Close();
  q->SetSql(QStringLiteral("SELECT * FROM ") + QuotedTableName(table) + u' ' + where);
  q->Open();
  bool changed = false;
  try {
    if (q->Active() && !q->Eof() && q->RecordCount() <= 1) {
      TSqlFields *fields = FSqlBuffer->SqlFields();
      for (int i = 0; i < fields->Count(); ++i) {
        const PFieldDesc d = fields->GetItem(i);
        const int col = q->FieldIndex(d->Field);
        if (col < 0 || d->FieldNo < 0 || !SameText(d->Table, table->Name()))
          continue;
        if (q->FieldIsNull(col)) {
          if (!FSqlBuffer->GetFieldNull(d, Record)) {
            FSqlBuffer->SetFieldNull(d, true, Record);
            changed = true;
          }
          continue;
        }
        RefreshFieldFromQuery(d, Record, changed, col, q);
      }
    }
  } catch (...) {
    q->Close();
    throw;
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
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < FSqlBuffer->Count(); ++i) {
    if (!IsRecordVisible(i))
      continue;
    const PRecordData r = FSqlBuffer->GetItem(i);
    QStringList values;
    for (int c = 0; c < fields->Count(); ++c) {
      const PFieldDesc d = fields->GetItem(c);
      if (FSqlBuffer->GetFieldNull(d, r)) {
        values << kNull;
        continue;
      }
      const QVariant v = BufferToPlatform(d, r);
      switch (d->FieldType) {
      case ftSmallint:
      case ftInteger:
      case ftFloat:
      case ftCurrency:
      case ftBCD:
      case ftAutoInc:
      case ftLargeint:
        values << FieldValueText(d, r);
        break;
      default: {
        QString text;
        if (v.typeId() == QMetaType::QByteArray)
          text = d->FieldType == ftMemo || d->FieldType == ftFmtMemo
                     ? QString::fromUtf8(v.toByteArray())
                     : QString::fromLatin1(v.toByteArray());
        else
          text = FieldValueText(d, r);
        values << u'\'' + EscapeExport(text) + u'\'';
      }
      }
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
  auto finish = [&] {
    if (!mark.isEmpty() && BookmarkValid(mark))
      GotoBookmark(mark);
    EnableControls();
  };
  try {
    QByteArray all;
    char buf[65536];
    for (;;) {
      const qint64 n = Stream->Read(buf, sizeof buf);
      if (n <= 0)
        break;
      all.append(buf, static_cast<int>(n));
    }
    TSqlFields *fields = FSqlBuffer->SqlFields();
    TTempRecord scratch(FCacheBuffer.get());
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
      FCacheBuffer->FreeRecord(scratch.Get(), true);
      for (int k = 0; k < fields->Count() && k < parts.size(); ++k) {
        const QString v = parts[k].trimmed();
        if (v.isEmpty() || v.compare(kNull, Qt::CaseInsensitive) == 0)
          continue;
        StoreServerText(fields->GetItem(k), v.startsWith(u'\'') ? UnescapeImport(v) : v,
                        scratch.Get());
      }
      QString keyFields;
      QVariant keyValues;
      FormKeyValuesOf(scratch.Get(), true, keyValues, keyFields);
      int pos = -1;
      if (!keyFields.isEmpty())
        pos = LocateRecordIndex(keyFields, keyValues, 0);
      if (pos >= 0) {
        SetRecNo(pos + 1);
        Edit();
      } else {
        Append();
      }
      for (int k = 0; k < fields->Count(); ++k) {
        const PFieldDesc d = fields->GetItem(k);
        if (d->FieldObj && d->FieldNo >= 0 && !FSqlBuffer->GetFieldNull(d, scratch.Get()))
          FActiveBuffer.Values[d->FieldNo] = BufferToPlatform(d, scratch.Get());
      }
      SetModified(true);
      Post();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TZDataset::LoadFromFile(const QString &FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(&f);
}

// ---------------------------------------------------------------------------
// Search

int TZDataset::LocateRecordIndex(const QString &KeyFields, const QVariant &KeyValues,
                                 TLocateOptions Options) {
  CheckBrowseMode();
  TZBusyCursor cursor(HasOption(doHourGlass));
  int32_t keys[MaxSortFields];
  int keyCount = 0;
  FSqlBuffer->ProcessFieldList(KeyFields, keys, keyCount);
  if (keyCount == 0)
    return -1;
  QVariantList values;
  if (keyCount == 1 && KeyValues.typeId() != QMetaType::QVariantList)
    values << KeyValues;
  else
    values = KeyValues.toList();
  if (values.size() != keyCount)
    DatabaseError(QStringLiteral("Incorrect arguments number"));
  TSqlFields *fields = FSqlBuffer->SqlFields();
  // The key values in the columns' own form, in one scratch record.
  TTempRecord key(FCacheBuffer.get());
  std::vector<QString> texts;
  for (int k = 0; k < keyCount; ++k) {
    const PFieldDesc d = fields->GetItem(keys[k]);
    const QVariant v = values[k];
    if (Options) {
      QString t =
          VarIsClear(v) ? kNull : (v.typeId() == QMetaType::QString ? v.toString() : QString());
      if (!VarIsClear(v) && v.typeId() != QMetaType::QString) {
        PlatformToBuffer(d, v, key.Get());
        t = FieldValueText(d, key.Get());
      }
      if (Options & loCaseInsensitive)
        t = t.toUpper();
      texts.push_back(t);
    } else {
      PlatformToBuffer(d, v, key.Get());
    }
  }
  const TSortType savedSort = FSqlBuffer->SortType();
  for (int pos = 0;; ++pos) {
    while (pos >= FSqlBuffer->Count() && !FQuery->Eof())
      FetchRow();
    if (pos >= FSqlBuffer->Count())
      return -1;
    if (Filtered() && !IsRecordVisible(pos))
      continue;
    const PRecordData r = FSqlBuffer->GetItem(pos);
    bool match = true;
    if (Options) {
      for (int k = 0; k < keyCount && match; ++k) {
        QString t = FieldValueText(fields->GetItem(keys[k]), r);
        if (Options & loCaseInsensitive)
          t = t.toUpper();
        if (Options & loPartialKey)
          t = t.left(texts[k].size());
        match = t == texts[k];
      }
    } else {
      Q_UNUSED(savedSort);
      for (int k = 0; k < keyCount && match; ++k) {
        const int32_t one = keys[k];
        const PFieldDesc d = fields->GetItem(one);
        const bool n1 = FSqlBuffer->GetFieldNull(d, r), n2 = FSqlBuffer->GetFieldNull(d, key.Get());
        match = n1 || n2 ? n1 == n2 : FieldValueText(d, r) == FieldValueText(d, key.Get());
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
  int32_t result[MaxSortFields];
  int resultCount = 0;
  FSqlBuffer->ProcessFieldList(ResultFields, result, resultCount);
  const int pos = LocateRecordIndex(KeyFields, KeyValues, 0);
  if (pos < 0)
    return QVariant(false);
  QVariantList values;
  const PRecordData r = FSqlBuffer->GetItem(pos);
  for (int i = 0; i < resultCount; ++i) {
    const PFieldDesc d = FSqlBuffer->SqlFields()->GetItem(result[i]);
    const QVariant v = BufferToPlatform(d, r);
    values << (v.isValid() ? (d->FieldObj ? d->FieldObj->ValueOf(v) : v) : Null());
  }
  return values.size() == 1 ? values[0] : QVariant(values);
}

void TZDataset::FormKeyValuesOf(const TRecordData *Record, bool KeysOnly, QVariant &KeyValues,
                                QString &KeyFields) {
  KeyFields.clear();
  QVariantList values;
  TSqlFields *fields = FSqlBuffer->SqlFields();
  TZTableList &tables = FSqlParser->Tables();
  for (int t = 0; t < tables.Count(); ++t)
    for (int c : GetKeyFieldList(tables.GetItems(t), KeysOnly)) {
      const PFieldDesc d = fields->GetItem(c);
      if (!d->FieldObj || values.size() >= MaxSortFields)
        continue;
      const QString alias =
          d->Alias.contains(u' ') ? u'"' + d->Alias + u'"' : ProcessFieldIdent(d->Alias);
      KeyFields += (KeyFields.isEmpty() ? QString() : QStringLiteral(",")) + alias;
      const QVariant v = BufferToPlatform(d, Record);
      values << (v.isValid() ? d->FieldObj->ValueOf(v) : QVariant());
    }
  KeyValues = values.size() == 1 ? values[0] : QVariant(values);
}

void TZDataset::FormKeyValues(QString &KeyFields, QVariant &KeyValues) {
  KeyFields.clear();
  if (const PRecordData r = CurrentRecord())
    FormKeyValuesOf(r, false, KeyValues, KeyFields);
}

// The filter expression applies to the search even when the dataset is not
// filtered. A forward search reads further rows only as far as it searches.
bool TZDataset::FindRecord(bool Restart, bool GoForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  int pos;
  if (Restart && GoForward)
    pos = 0;
  else if (Restart) {
    FetchRemainingRows(true);
    pos = FSqlBuffer->Count() - 1;
  } else
    pos = GoForward ? FCurRec + 1 : FCurRec - 1;
  const bool saved = FForceFilter;
  FForceFilter = true;
  bool found = false;
  try {
    if (GoForward && pos >= FSqlBuffer->Count() && !FQuery->Eof())
      FetchRow();
    while (pos >= 0 && pos < FSqlBuffer->Count()) {
      if (IsRecordVisible(pos)) {
        found = true;
        break;
      }
      pos += GoForward ? 1 : -1;
      if (GoForward && pos >= FSqlBuffer->Count() && !FQuery->Eof())
        FetchRow();
    }
  } catch (...) {
    FForceFilter = saved;
    throw;
  }
  FForceFilter = saved;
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
  const QString text = EncodeSqlText(TrimTrailingLineBreak(StatementText()));
  if (text == FQuery->Sql() && !bForce)
    return;
  FQuery->Close();
  FQuery->SetSql(text);
  RequeryCursor();
  First();
}

void TZDataset::SortRecords(const QString &Fields, TSortType Type, bool Inverse, bool Clear) {
  FetchRemainingRows(true);
  TZBusyCursor cursor(HasOption(doHourGlass));
  const PRecordData current = CurrentRecord();
  const int index = current ? current->Index : -1;
  if (!Fields.isEmpty()) {
    FSqlBuffer->SetSort(Fields, Type);
  } else if (Clear) {
    FSqlBuffer->SetSort(QString(), stAscending);
  } else if (Inverse) {
    FSqlBuffer->SortInverse();
  }
  if (index >= 0) {
    const int pos = FSqlBuffer->IndexOfIndex(index);
    if (pos >= 0)
      FCurRec = pos;
  }
  if (Active())
    Resync(0);
}

void TZDataset::SortByField(const QString &Fields) {
  CheckBrowseMode();
  SortRecords(Fields, stAscending, false, false);
}

void TZDataset::SortDescByField(const QString &Fields) {
  CheckBrowseMode();
  SortRecords(Fields, stDescending, false, false);
}

void TZDataset::SortInverse() {
  CheckBrowseMode();
  SortRecords(QString(), stAscending, true, false);
}

void TZDataset::SortClear() {
  CheckBrowseMode();
  SortRecords(QString(), stAscending, false, true);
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
  QString fields;
  bool desc = false;
  if (FieldsIndex) {
    fields = Name;
  } else {
    const int i = FIndexDefs.IndexOf(Name);
    if (i >= 0) {
      fields = FIndexDefs[i]->Fields();
      desc = FIndexDefs[i]->Options() & ixDescending;
    }
  }
  try {
    if (fields.trimmed().isEmpty())
      SortRecords(QString(), stAscending, false, true);
    else
      SortRecords(fields, desc ? stDescending : stAscending, false, false);
  } catch (const EDatabaseError &) {
    SortRecords(QString(), stAscending, false, true);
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
    const QString text = EncodeSqlText(TrimTrailingLineBreak(StatementText()));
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

// A link name: a column number within the columns, or a column alias.
int TZDataset::FindLinkField(TZDataset *DataSet, const QString &Name) const {
  QString name = Name;
  if (name.size() >= 2 &&
      (name[0] == u'"' || name[0] == u'`' || name[0] == u'\'' || name[0] == u'['))
    name = name.mid(1, name.size() - 2);
  TSqlFields *fields = DataSet->FSqlBuffer->SqlFields();
  bool isNumber = false;
  const int n = name.toInt(&isNumber);
  if (isNumber && n >= 0 && n < fields->Count())
    return n;
  for (int i = 0; i < fields->Count(); ++i)
    if (QString::compare(fields->GetItem(i)->Alias, name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

bool TZDataset::DefineLinkFields() {
  FMasterFields.clear();
  FDetailFields.clear();
  FSqlBuffer->SetFilterFieldCount(0);
  TDataSet *masterSet = FMasterLink.DataSet();
  auto *master = dynamic_cast<TZDataset *>(masterSet);
  if (!master || FLinkFields.trimmed().isEmpty())
    return false;
  // Tokens: names, numbers, quoted names and single delimiters.
  QStringList tokens;
  const QString &s = FLinkFields;
  for (int i = 0; i < s.size();) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (c == u'"' || c == u'`' || c == u'\'' || c == u'[') {
      const QChar close = c == u'[' ? u']' : c;
      int j = s.indexOf(close, i + 1);
      j = j < 0 ? s.size() - 1 : j;
      tokens << s.mid(i, j - i + 1);
      i = j + 1;
    } else if (IsIdentChar(c)) {
      int j = i;
      while (j < s.size() && IsIdentChar(s[j]))
        ++j;
      tokens << s.mid(i, j - i);
      i = j;
    } else {
      tokens << QString(c);
      ++i;
    }
  }
  QStringList masterNames;
  const bool detailKnown = FSqlBuffer->SqlFields()->Count() > 0;
  for (int t = 0; t < tokens.size();) {
    const QString m = tokens[t++];
    QString d = m;
    if (t < tokens.size() && tokens[t] == u"=") {
      ++t;
      if (t < tokens.size())
        d = tokens[t++];
    }
    if (t < tokens.size() && (tokens[t] == u";" || tokens[t] == u","))
      ++t;
    const int mp = FindLinkField(master, m);
    if (mp < 0)
      DatabaseError(QStringLiteral("Incorrect links was defined"));
    const int dp = FindLinkField(this, d);
    if (dp < 0 && detailKnown)
      DatabaseError(QStringLiteral("Incorrect links was defined"));
    if (static_cast<int>(FMasterFields.size()) >= MaxSortFields - 1)
      break;
    FMasterFields.push_back(mp);
    FDetailFields << (dp >= 0 ? FSqlBuffer->SqlFields()->GetItem(dp)->Alias : d);
    if (dp >= 0) {
      const int k = FSqlBuffer->FilterFieldCount();
      FSqlBuffer->SetFilterFields(k, dp);
      FSqlBuffer->SetFilterFieldCount(k + 1);
    }
    masterNames << master->FSqlBuffer->SqlFields()->GetItem(mp)->Alias;
  }
  FMasterLink.SetFieldNames(masterNames.join(QStringLiteral("; ")));
  return !FMasterFields.empty();
}

// Which master row the detail follows, and its link values in the filter record.
void TZDataset::LocateMasterRecord() {
  if (!FMasterLink.Active()) {
    FMasterIndex = -1;
    FMasterFields.clear();
    FSqlBuffer->SetFilterFieldCount(0);
    return;
  }
  auto *master = dynamic_cast<TZDataset *>(FMasterLink.DataSet());
  if (!master)
    return;
  if ((FLinkOptions & (loCascadeUpdate | loCascadeDelete)) && master->State() == dsEdit)
    return;
  if (FMasterFields.empty() && !DefineLinkFields())
    return;
  if (FSqlBuffer->FilterFieldCount() == 0 || !FSqlBuffer->FilterBuffer())
    return;
  FSqlBuffer->FreeRecord(FSqlBuffer->FilterBuffer(), true);
  if (!master->Active() || master->IsEmpty() || !master->CurrentRecord()) {
    FMasterIndex = -1;
    return;
  }
  if (master->RecNo() > 0) {
    const PRecordData mrec = master->CurrentRecord();
    FMasterIndex = mrec->Index;
    TSqlFields *mfields = master->FSqlBuffer->SqlFields();
    TSqlFields *fields = FSqlBuffer->SqlFields();
    for (int k = 0; k < FSqlBuffer->FilterFieldCount(); ++k) {
      const PFieldDesc md = mfields->GetItem(FMasterFields[k]);
      const PFieldDesc dd = fields->GetItem(FSqlBuffer->FilterFields(k));
      try {
        PlatformToBuffer(dd, master->BufferToPlatform(md, mrec), FSqlBuffer->FilterBuffer());
      } catch (const EConvertError &) {
        FSqlBuffer->SetFieldNull(dd, true, FSqlBuffer->FilterBuffer());
      }
    }
  } else {
    FMasterIndex = -2;
  }
}

void TZDataset::ApplyMasterLink() {
  if (!FMasterLink.Active()) {
    FMasterIndex = -1;
    return;
  }
  auto *master = dynamic_cast<TZDataset *>(FMasterLink.DataSet());
  if (FMasterFields.empty() && !DefineLinkFields())
    return;
  if (FLinkOptions & loLinkRequery) {
    QStringList conditions;
    const PRecordData mrec =
        master && master->Active() && !master->IsEmpty() ? master->CurrentRecord() : nullptr;
    FMasterIndex = mrec ? mrec->Index : -1;
    for (size_t k = 0; k < FMasterFields.size(); ++k) {
      const PFieldDesc md = master->FSqlBuffer->SqlFields()->GetItem(FMasterFields[k]);
      const QString ident = ProcessFieldIdent(FDetailFields.value(static_cast<int>(k)));
      if (!mrec || master->FSqlBuffer->GetFieldNull(md, mrec))
        conditions << ident + QStringLiteral(" IS NULL");
      else
        conditions << ident + u'=' + FieldValueToSql(master->FieldValueText(md, mrec), md);
    }
    const QString where = conditions.join(QStringLiteral(" AND "));
    if (where == FSqlParser->ExtraWhere() && FQuery->Active())
      return;
    FSqlParser->SetExtraWhere(where);
    if (!Active() && State() != dsOpening)
      return;
    FQuery->SetSql(EncodeSqlText(TrimTrailingLineBreak(StatementText())));
    if (State() == dsOpening)
      return;
    RequeryCursor();
  } else {
    if (!FSqlParser->ExtraWhere().isEmpty()) {
      FSqlParser->SetExtraWhere(QString());
      FQuery->SetSql(EncodeSqlText(TrimTrailingLineBreak(StatementText())));
      if (Active())
        RequeryCursor();
    }
    LocateMasterRecord();
    if (FMasterIndex == -1 && FSqlBuffer->FilterBuffer())
      FSqlBuffer->FreeRecord(FSqlBuffer->FilterBuffer(), true);
    FSqlBuffer->Filter();
  }
  if (Active())
    First();
}

// The master row the detail was filtered by has changed or gone: the
// detail rows follow (their link columns take the new values, or they go).
void TZDataset::CascadeMasterChange() {
  auto *master = dynamic_cast<TZDataset *>(FMasterLink.DataSet());
  if (!master || FSqlBuffer->FilterFieldCount() == 0)
    return;
  TSqlBuffer *mbuf = master->FSqlBuffer.get();
  PRecordData mrec = nullptr;
  bool removed = true;
  for (int i = 0; i < mbuf->FillCount(); ++i) {
    uint8_t *state = mbuf->GetRealItem(i);
    auto *r = reinterpret_cast<PRecordData>(state + 1);
    if (*state != TZItemList::isUnused && r->Index == FMasterIndex) {
      mrec = r;
      removed = *state == TZItemList::isDeleted;
      break;
    }
  }
  if (!mrec || mrec->RecordType == ztUnmodified)
    return;
  const bool deleted = removed || mrec->RecordType == ztDeleted;
  TSqlFields *mfields = mbuf->SqlFields();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  std::vector<QVariant> newValues;
  bool differs = false;
  for (int k = 0; k < FSqlBuffer->FilterFieldCount(); ++k) {
    const PFieldDesc md = mfields->GetItem(FMasterFields[k]);
    const PFieldDesc dd = fields->GetItem(FSqlBuffer->FilterFields(k));
    const QVariant value = removed ? QVariant() : master->BufferToPlatform(md, mrec);
    newValues.push_back(value);
    if (BufferToPlatform(dd, FSqlBuffer->FilterBuffer()) != CheckedValue(dd, value))
      differs = true;
  }
  if (!deleted && !differs)
    return;
  if (deleted && !(FLinkOptions & loCascadeDelete))
    return;
  if (!deleted && !(FLinkOptions & loCascadeUpdate))
    return;
  DisableControls();
  const int savedRecNo = RecNo();
  const TZUpdateRecordTypes savedTypes = FSqlBuffer->FilterTypes();
  bool changed = false;
  auto restore = [&] {
    if (FSqlBuffer->FilterTypes() != savedTypes || changed) {
      FSqlBuffer->SetFilterTypes(savedTypes);
      FSqlBuffer->Filter();
      FSqlBuffer->SortRestore();
    }
    FCurRec = std::min(savedRecNo - 1, FSqlBuffer->Count() - 1);
    if (Active())
      Resync(0);
    EnableControls();
  };
  try {
    FSqlBuffer->SetFilterTypes((1u << ztModified) | (1u << ztInserted) | (1u << ztUnmodified));
    FSqlBuffer->Filter();
    First();
    if (!deleted) {
      while (!Eof()) {
        const int before = FSqlBuffer->Count();
        bool edited = false;
        for (int k = 0; k < FSqlBuffer->FilterFieldCount(); ++k) {
          const PFieldDesc dd = fields->GetItem(FSqlBuffer->FilterFields(k));
          TField *f = dd->FieldObj;
          if (!f || f->AsVariant() == f->ValueOf(CheckedValue(dd, newValues[k])))
            continue;
          if (!edited)
            Edit();
          f->SetAsVariant(newValues[k]);
          edited = true;
        }
        if (edited) {
          Post();
          changed = true;
        }
        if (FSqlBuffer->Count() == before)
          Next();
      }
    } else {
      while (!Eof() && FSqlBuffer->Count() > 0) {
        Delete();
        changed = true;
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TZDataset::MasterChanged() {
  if (!FMasterLink.Active() || !Active())
    return;
  CheckBrowseMode();
  if (FMasterLink.DataSet()->State() == dsInsert)
    FMasterIndex = -1;
  if (!CheckMasterState(FMasterLink.DataSet()))
    return;
  if ((FLinkOptions & (loCascadeUpdate | loCascadeDelete)) && FMasterIndex >= 0)
    CascadeMasterChange();
  LocateMasterRecord();
  ApplyMasterLink();
}

void TZDataset::MasterDisabled() {
  FLinkCheck = false;
  FMasterIndex = -1;
  if (!Active() || IsDestroying())
    return;
  First();
  FLinkCheck = false;
  LocateMasterRecord();
  ApplyMasterLink();
  if (Active())
    Resync(0);
}

// ---------------------------------------------------------------------------
// Blob streams

namespace {

// What a blob stream of the dataset works on: the current record in browse
// state, or a record of its own holding the field's value while a record is
// edited (written back into the edited record when the stream closes).
class TDatasetBlobLink : public IZBlobStreamDataset {
public:
  TDatasetBlobLink(TZDataset *Dataset, TField *Field, PRecordData Record, bool Editing,
                   std::function<void(PRecordData)> WriteBack)
      : FDataset(Dataset), FField(Field), FRecord(Record), FEditing(Editing),
        FWriteBack(std::move(WriteBack)) {}

  TSqlBuffer *SqlBuffer() const override { return FDataset->SqlBuffer(); }
  TSqlBuffer *CacheBuffer() const override { return FDataset->CacheBuffer(); }
  PRecordData ActiveRecord() const override { return FRecord; }
  bool IsEditing() const override { return FEditing; }
  bool FieldModified(const TField *) const override { return FModified; }
  void SetFieldModified(TField *) override { FModified = true; }
  void FieldChanged(TField *) override {
    if (FWriteBack)
      FWriteBack(FRecord);
  }
  TDirTransact *DirTransact() const override {
    return FDataset->Transaction() ? FDataset->Transaction()->Handle() : nullptr;
  }

private:
  TZDataset *FDataset;
  TField *FField;
  PRecordData FRecord;
  bool FEditing;
  bool FModified = false;
  std::function<void(PRecordData)> FWriteBack;
};

// Owns the stream's link (and the record of an edited value); the link is
// made before the stream and outlives it.
struct TBlobLinkHolder {
  std::unique_ptr<TDatasetBlobLink> Link;
  std::shared_ptr<void> Record;
};

class TDatasetMemoStream : private TBlobLinkHolder, public TZMemoStream {
public:
  TDatasetMemoStream(TBlobLinkHolder Holder, TField *Field, TBlobStreamMode Mode)
      : TBlobLinkHolder(std::move(Holder)), TZMemoStream(Field, Link.get(), Mode) {}
};

class TDatasetBlobStream : private TBlobLinkHolder, public TZBlobStream {
public:
  TDatasetBlobStream(TBlobLinkHolder Holder, TField *Field, TBlobStreamMode Mode, TDirBlob *Blob)
      : TBlobLinkHolder(std::move(Holder)), TZBlobStream(Field, Link.get(), Mode, Blob) {}
};

} // namespace

std::unique_ptr<TStream> TZDataset::CreateBlobStream(TField *Field, TBlobStreamMode Mode) {
  const TFieldDesc *d = FieldDescOf(Field);
  if (!d)
    return nullptr;
  const bool editing = State() == dsEdit || State() == dsInsert;
  PRecordData record = nullptr;
  TBlobLinkHolder holder;
  std::function<void(PRecordData)> writeBack;
  if (editing && HasActiveRecord()) {
    // The edited value lives in the platform's record: the stream gets a
    // record of its own and gives the value back when it closes.
    auto *bytes = new uint8_t[FSqlBuffer->RecBufSize()]();
    record = reinterpret_cast<PRecordData>(bytes);
    FCacheBuffer->InitRecord(record);
    if (const PRecordData current = CurrentRecord())
      TSqlBuffer::RecordBlob(d, record)->BlobType =
          TSqlBuffer::IsBlobType(d->FieldType) ? TSqlBuffer::RecordBlob(d, current)->BlobType
                                               : btInternal;
    PlatformToBuffer(d, FActiveBuffer.Values.value(d->FieldNo), record);
    TSqlBuffer *cache = FCacheBuffer.get();
    holder.Record = std::shared_ptr<void>(bytes, [cache, record](void *p) {
      cache->FreeRecord(record, false);
      delete[] static_cast<uint8_t *>(p);
    });
    writeBack = [this, d, Field](PRecordData Record) {
      if (d->FieldNo >= 0 && d->FieldNo < FActiveBuffer.Values.size())
        FActiveBuffer.Values[d->FieldNo] = BufferToPlatform(d, Record);
      SetModified(true);
      DataEvent(deFieldChange, reinterpret_cast<qintptr>(Field));
    };
  } else {
    record = CurrentRecord();
  }
  if (!record)
    return std::make_unique<TMemoryStream>();
  holder.Link = std::make_unique<TDatasetBlobLink>(this, Field, record, editing, writeBack);
  const bool external = d->FieldType != ftWideMemo && TSqlBuffer::IsBlobType(d->FieldType) &&
                        TSqlBuffer::RecordBlob(d, record)->BlobType != btInternal;
  if (external) {
    // During a redraw the server is not asked for the blob.
    if (SkipBlobs && Mode == bmRead)
      return std::make_unique<TStringStream>(QStringLiteral("stub"));
    TDirBlob *blob = FQuery->CreateBlobObject();
    if (!blob)
      return nullptr;
    blob->SetHandle(TSqlBuffer::RecordBlob(d, record)->Handle);
    return std::make_unique<TDatasetBlobStream>(std::move(holder), Field, Mode, blob);
  }
  return std::make_unique<TDatasetMemoStream>(std::move(holder), Field, Mode);
}

// ---------------------------------------------------------------------------
// The stored form of the parameters ("ParamData")

namespace {
constexpr quint8 ParamDataCollection = 14; // the value marker of a collection
}

void TZDataset::WriteParamData(TStream *Stream) const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << ParamDataCollection << qint32(FParams.Count());
  for (int i = 0; i < FParams.Count(); ++i) {
    const TParam *p = FParams[i];
    out << p->Name() << qint32(p->DataType()) << qint32(p->ParamType()) << p->IsNull();
    out << (p->IsNull() ? QVariant() : p->Value());
  }
  Stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TZDataset::ReadParamData(TStream *Stream) {
  QByteArray bytes;
  char buf[4096];
  for (;;) {
    const qint64 n = Stream->Read(buf, sizeof buf);
    if (n <= 0)
      break;
    bytes.append(buf, static_cast<int>(n));
  }
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_0);
  quint8 marker = 0;
  qint32 count = 0;
  in >> marker >> count;
  if (in.status() != QDataStream::Ok || marker != ParamDataCollection || count < 0)
    throw EReadError(QStringLiteral("Invalid property value"));
  TParams read;
  for (qint32 i = 0; i < count; ++i) {
    QString name;
    qint32 dataType = 0, paramType = 0;
    bool isNull = true;
    QVariant value;
    in >> name >> dataType >> paramType >> isNull >> value;
    if (in.status() != QDataStream::Ok)
      throw EReadError(QStringLiteral("Invalid property value"));
    TParam *p = read.Add(name);
    p->SetDataType(static_cast<TFieldType>(dataType));
    p->SetParamType(static_cast<TParamType>(paramType));
    if (!isNull)
      p->SetValue(value);
  }
  // Every parameter read replaces its namesake; the others keep their values.
  for (int i = 0; i < read.Count(); ++i) {
    TParam *target = FParams.FindParam(read[i]->Name());
    if (!target)
      target = FParams.Add(read[i]->Name());
    target->Assign(read[i]);
  }
}
