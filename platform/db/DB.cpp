#include "platform/db/DB.h"

#include "platform/rtl/Variants.h"

#include <QDate>
#include <QTime>

#include <cmath>

void DatabaseError(const QString &message) {
  throw EDatabaseError(message);
}

namespace {

QStringList SplitFieldNames(const QString &Names) {
  QStringList result;
  for (const QString &part : Names.split(u';'))
    if (!part.trimmed().isEmpty())
      result << part.trimmed();
  return result;
}

// Reads "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss[.f...]" or "HH:mm:ss[.f...]"
// digit by digit: this runs for every date value a dataset shows.
QDateTime DateTimeOfText(const QString &Text) {
  const QString t = Text.trimmed();
  const int n = t.size();
  int pos = 0;
  auto number = [&](int digits, int &value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
      if (pos >= n || !t[pos].isDigit())
        return false;
      value = value * 10 + t[pos].digitValue();
    }
    return true;
  };
  auto expect = [&](QChar c) {
    if (pos < n && t[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  auto readTime = [&](QTime &time) {
    int h, m, sec, ms = 0;
    if (!number(2, h) || !expect(u':') || !number(2, m) || !expect(u':') || !number(2, sec))
      return false;
    if (expect(u'.')) {
      int digits = 0;
      while (pos < n && t[pos].isDigit()) {
        if (digits < 3)
          ms = ms * 10 + t[pos].digitValue();
        ++digits;
        ++pos;
      }
      for (; digits < 3; ++digits)
        ms *= 10;
    }
    time = QTime(h, m, sec, ms);
    return time.isValid() && pos == n;
  };
  int y, mo, d;
  if (n >= 10 && t[4] == u'-') {
    if (!number(4, y) || !expect(u'-') || !number(2, mo) || !expect(u'-') || !number(2, d))
      return QDateTime();
    const QDate date(y, mo, d);
    if (!date.isValid())
      return QDateTime();
    if (pos == n)
      return QDateTime(date, QTime(0, 0));
    if (!expect(u' ') && !expect(u'T'))
      return QDateTime();
    QTime time;
    return readTime(time) ? QDateTime(date, time) : QDateTime();
  }
  QTime time;
  if (readTime(time))
    return QDateTime(QDate(1899, 12, 30), time);
  return QDateTime();
}

} // namespace

// ---------------------------------------------------------------------------
// Field definitions

TFieldDef::TFieldDef(TFieldDefs *Owner, const QString &Name, TFieldType DataType, int Size,
                     bool Required, int FieldNo)
    : FOwner(Owner), FName(Name), FDataType(DataType), FSize(Size), FFieldNo(FieldNo) {
  SetRequired(Required);
}

TFieldDef::~TFieldDef() = default;

void TFieldDef::SetRequired(bool Value) {
  if (Value)
    FAttributes |= faRequired;
  else
    FAttributes &= ~unsigned(faRequired);
}

TFieldDef *TFieldDefs::Add(const QString &Name, TFieldType DataType, int Size, bool Required) {
  return AddFieldDef(
      std::make_unique<TFieldDef>(this, Name, DataType, Size, Required, Count() + 1));
}

TFieldDef *TFieldDefs::AddFieldDef(std::unique_ptr<TFieldDef> Def) {
  FItems.push_back(std::move(Def));
  return FItems.back().get();
}

int TFieldDefs::IndexOf(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FItems[i]->Name(), Name))
      return i;
  return -1;
}

TFieldDef *TFieldDefs::Find(const QString &Name) const {
  const int i = IndexOf(Name);
  if (i < 0)
    DatabaseError(QStringLiteral("Field '%1' not found").arg(Name));
  return FItems[i].get();
}

// ---------------------------------------------------------------------------
// Fields

TField::TField(TFieldType DataType) : FDataType(DataType) {}
TField::~TField() = default;

void TField::SetDataSet(TDataSet *Value) {
  FDataSet = Value;
}

int TField::Index() const {
  return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1;
}

int TField::DataSize() const {
  switch (FDataType) {
  case ftString:
  case ftFixedChar:
    return FSize + 1;
  case ftWideString:
  case ftFixedWideChar:
    return (FSize + 1) * 2;
  case ftSmallint:
  case ftWord:
    return 2;
  case ftInteger:
  case ftAutoInc:
    return 4;
  case ftBoolean:
    return 2;
  default:
    return 8;
  }
}

bool TField::IsNull() const {
  QVariant v;
  return !FDataSet || !const_cast<TDataSet *>(FDataSet)->GetFieldData(this, v);
}

void TField::Clear() {
  SetAsVariant(Null());
}

QVariant TField::AsVariant() const {
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return Null();
  return ValueOf(stored);
}

void TField::SetAsVariant(const QVariant &Value) {
  if (!FDataSet)
    DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FFieldName));
  FDataSet->SetFieldData(this, VarIsClear(Value) ? QVariant() : Value);
}

QVariant TField::ValueOf(const QVariant &Stored) const {
  return Stored;
}

QString TField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  return Value.toString();
}

QString TField::AsString() const {
  return TextOf(AsVariant());
}

void TField::SetAsString(const QString &Value) {
  SetAsVariant(Value);
}

int TField::AsInteger() const {
  const QVariant v = AsVariant();
  return VarIsClear(v) ? 0 : v.toInt();
}

qint64 TField::AsLargeInt() const {
  const QVariant v = AsVariant();
  return VarIsClear(v) ? 0 : v.toLongLong();
}

double TField::AsFloat() const {
  const QVariant v = AsVariant();
  if (VarIsClear(v))
    return 0;
  if (v.typeId() == QMetaType::QString)
    return StrToFloatDef(v.toString(), 0);
  return v.toDouble();
}

bool TField::AsBoolean() const {
  const QVariant v = AsVariant();
  return VarIsClear(v) ? false : v.toBool();
}

QDateTime TField::AsDateTime() const {
  const QVariant v = AsVariant();
  if (VarIsClear(v))
    return QDateTime();
  if (v.typeId() == QMetaType::QString)
    return DateTimeOfText(v.toString());
  return v.toDateTime();
}

QByteArray TField::AsBytes() const {
  const QVariant v = AsVariant();
  if (VarIsClear(v))
    return QByteArray();
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString();
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
  }
  return v.toByteArray();
}

QVariant TStringField::ValueOf(const QVariant &Stored) const {
  QString s = Stored.toString();
  // A value that fills the whole width and ends in blanks is padding of a
  // fixed-width column: the blanks are not part of the value.
  if (FDataType == ftString && FSize > 0 && s.size() >= FSize && s.endsWith(u' ')) {
    int n = s.size();
    while (n > 0 && s[n - 1] == u' ')
      --n;
    s.truncate(n);
  }
  return s;
}

QVariant TIntegerField::ValueOf(const QVariant &Stored) const {
  if (Stored.typeId() == QMetaType::QString)
    return Stored.toString().trimmed().toInt();
  return Stored.toInt();
}

QVariant TLargeintField::ValueOf(const QVariant &Stored) const {
  if (Stored.typeId() == QMetaType::QString)
    return QVariant::fromValue<qlonglong>(Stored.toString().trimmed().toLongLong());
  return QVariant::fromValue<qlonglong>(Stored.toLongLong());
}

QVariant TFloatField::ValueOf(const QVariant &Stored) const {
  if (Stored.typeId() == QMetaType::QString)
    return Stored.toString().trimmed().toDouble();
  return Stored.toDouble();
}

QString TFloatField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  return FloatToStr(Value.toDouble());
}

QVariant TBCDField::ValueOf(const QVariant &Stored) const {
  const double v = Stored.typeId() == QMetaType::QString ? Stored.toString().trimmed().toDouble()
                                                         : Stored.toDouble();
  return std::round(v * 10000.0) / 10000.0;
}

QString TBCDField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  return FloatToStrF(Value.toDouble(), ffCurrency, 19, FormatSettings.CurrencyDecimals);
}

double TBCDField::AsCurrency() const {
  return AsFloat();
}

QVariant TFMTBCDField::ValueOf(const QVariant &Stored) const {
  return Stored.toString().trimmed();
}

QVariant TBooleanField::ValueOf(const QVariant &Stored) const {
  if (Stored.typeId() == QMetaType::QString) {
    const QString s = Stored.toString().trimmed();
    if (s.isEmpty())
      return false;
    if (s[0] == u'T' || s[0] == u't' || s[0] == u'Y' || s[0] == u'y')
      return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d != 0;
  }
  return Stored.toBool();
}

QString TBooleanField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

QVariant TDateTimeField::ValueOf(const QVariant &Stored) const {
  QDateTime d = Stored.typeId() == QMetaType::QString ? DateTimeOfText(Stored.toString())
                                                      : Stored.toDateTime();
  if (!d.isValid())
    return Stored; // zero dates and the like stay as the server wrote them
  if (FDataType == ftDate)
    return d.date();
  if (FDataType == ftTime)
    return d.time();
  return d;
}

QString TDateTimeField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  switch (Value.typeId()) {
  case QMetaType::QDate:
    return Value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  case QMetaType::QTime:
    return Value.toTime().toString(Value.toTime().msec() ? QStringLiteral("HH:mm:ss.zzz")
                                                         : QStringLiteral("HH:mm:ss"));
  case QMetaType::QDateTime: {
    const QDateTime d = Value.toDateTime();
    return d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                      : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  default:
    return Value.toString();
  }
}

QVariant TBinaryField::ValueOf(const QVariant &Stored) const {
  if (Stored.typeId() == QMetaType::QString)
    return Stored.toString().toLatin1();
  return Stored.toByteArray();
}

QString TBinaryField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  return QString::fromLatin1(Value.toByteArray());
}

QVariant TBlobField::ValueOf(const QVariant &Stored) const {
  if (Stored.typeId() == QMetaType::QString)
    return Stored.toString().toLatin1();
  return Stored.toByteArray();
}

QString TBlobField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  return QString::fromLatin1(Value.toByteArray());
}

QVariant TMemoField::ValueOf(const QVariant &Stored) const {
  if (Stored.typeId() == QMetaType::QByteArray)
    return QString::fromUtf8(Stored.toByteArray());
  return Stored.toString();
}

QString TMemoField::TextOf(const QVariant &Value) const {
  return VarIsClear(Value) ? QString() : Value.toString();
}

std::unique_ptr<TField> CreateDefaultField(TFieldType DataType) {
  switch (DataType) {
  case ftString:
  case ftFixedChar:
    return std::make_unique<TStringField>(DataType);
  case ftWideString:
  case ftFixedWideChar:
    return std::make_unique<TWideStringField>();
  case ftGuid:
    return std::make_unique<TGuidField>();
  case ftSmallint:
  case ftShortint:
  case ftByte:
    return std::make_unique<TSmallintField>();
  case ftWord:
    return std::make_unique<TWordField>();
  case ftInteger:
  case ftLongWord:
    return std::make_unique<TIntegerField>();
  case ftAutoInc:
    return std::make_unique<TAutoIncField>();
  case ftLargeint:
    return std::make_unique<TLargeintField>();
  case ftFloat:
  case ftExtended:
  case ftSingle:
    return std::make_unique<TFloatField>();
  case ftCurrency:
    return std::make_unique<TCurrencyField>();
  case ftBCD:
    return std::make_unique<TBCDField>();
  case ftFMTBcd:
    return std::make_unique<TFMTBCDField>();
  case ftBoolean:
    return std::make_unique<TBooleanField>();
  case ftDate:
    return std::make_unique<TDateField>();
  case ftTime:
    return std::make_unique<TTimeField>();
  case ftDateTime:
  case ftTimeStamp:
    return std::make_unique<TDateTimeField>();
  case ftBytes:
    return std::make_unique<TBytesField>();
  case ftVarBytes:
    return std::make_unique<TVarBytesField>();
  case ftBlob:
  case ftTypedBinary:
  case ftOraBlob:
    return std::make_unique<TBlobField>();
  case ftGraphic:
    return std::make_unique<TGraphicField>();
  case ftMemo:
  case ftFmtMemo:
  case ftOraClob:
    return std::make_unique<TMemoField>(DataType);
  case ftWideMemo:
    return std::make_unique<TWideMemoField>();
  case ftVariant:
    return std::make_unique<TVariantField>();
  default:
    return nullptr;
  }
}

TField *TFields::Add(std::unique_ptr<TField> Field) {
  Field->SetDataSet(FDataSet);
  FList.push_back(std::move(Field));
  return FList.back().get();
}

TField *TFields::FindField(const QString &Name) const {
  for (const auto &f : FList)
    if (SameText(f->FieldName(), Name))
      return f.get();
  return nullptr;
}

TField *TFields::FieldByName(const QString &Name) const {
  TField *f = FindField(Name);
  if (!f)
    DatabaseError(QStringLiteral("Field '%1' not found").arg(Name));
  return f;
}

TField *TFields::FieldByNumber(int FieldNo) const {
  for (const auto &f : FList)
    if (f->FieldNo() == FieldNo)
      return f.get();
  return nullptr;
}

int TFields::IndexOf(const TField *Field) const {
  for (int i = 0; i < Count(); ++i)
    if (FList[i].get() == Field)
      return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Parameters

TParam::TParam(TParams *Owner, const QString &Name, TParamType ParamType)
    : FOwner(Owner), FName(Name), FParamType(ParamType) {}

bool TParam::IsNull() const {
  return VarIsClear(FValue);
}

void TParam::Clear() {
  FValue = QVariant();
}

void TParam::SetValue(const QVariant &Value) {
  FValue = Value;
  FBound = true;
  if (FDataType == ftUnknown && !VarIsClear(Value)) {
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::UChar:
      FDataType = ftInteger;
      break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      FDataType = ftLargeint;
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      FDataType = ftFloat;
      break;
    case QMetaType::Bool:
      FDataType = ftBoolean;
      break;
    case QMetaType::QDate:
      FDataType = ftDate;
      break;
    case QMetaType::QTime:
      FDataType = ftTime;
      break;
    case QMetaType::QDateTime:
      FDataType = ftDateTime;
      break;
    case QMetaType::QByteArray:
      FDataType = ftBlob;
      break;
    default:
      FDataType = ftString;
    }
  }
}

void TParam::SetAsString(const QString &Value) {
  FDataType = ftString;
  SetValue(Value);
}
void TParam::SetAsInteger(int Value) {
  FDataType = ftInteger;
  SetValue(Value);
}
void TParam::SetAsLargeInt(qint64 Value) {
  FDataType = ftLargeint;
  SetValue(QVariant::fromValue<qlonglong>(Value));
}
void TParam::SetAsFloat(double Value) {
  FDataType = ftFloat;
  SetValue(Value);
}
void TParam::SetAsBoolean(bool Value) {
  FDataType = ftBoolean;
  SetValue(Value);
}
void TParam::SetAsDateTime(const QDateTime &Value) {
  FDataType = ftDateTime;
  SetValue(Value);
}

void TParam::AssignField(const TField *Field) {
  FDataType = Field->DataType();
  FValue = Field->AsVariant();
  if (VarIsNull(FValue))
    FValue = QVariant();
  FBound = true;
}

void TParam::Assign(const TParam *Source) {
  FName = Source->FName;
  FDataType = Source->FDataType;
  FParamType = Source->FParamType;
  FValue = Source->FValue;
  FBound = Source->FBound;
}

TParam *TParams::CreateParam(TFieldType DataType, const QString &Name, TParamType ParamType) {
  FItems.push_back(std::make_unique<TParam>(this, Name, ParamType));
  FItems.back()->SetDataType(DataType);
  return FItems.back().get();
}

TParam *TParams::FindParam(const QString &Name) const {
  for (const auto &p : FItems)
    if (SameText(p->Name(), Name))
      return p.get();
  return nullptr;
}

TParam *TParams::ParamByName(const QString &Name) const {
  TParam *p = FindParam(Name);
  if (!p)
    DatabaseError(QStringLiteral("Parameter '%1' not found").arg(Name));
  return p;
}

void TParams::Assign(const TParams *Source) {
  if (Source == this)
    return;
  Clear();
  for (int i = 0; i < Source->Count(); ++i)
    CreateParam(ftUnknown, QString(), ptInput)->Assign(Source->Items(i));
}

void TParams::AssignValues(const TParams *Source) {
  for (int i = 0; i < Source->Count(); ++i)
    if (TParam *p = FindParam(Source->Items(i)->Name())) {
      p->SetDataType(Source->Items(i)->DataType());
      p->SetValue(Source->Items(i)->Value());
      p->SetBound(Source->Items(i)->Bound());
    }
}

bool TParams::IsEqual(const TParams *Other) const {
  if (Count() != Other->Count())
    return false;
  for (int i = 0; i < Count(); ++i)
    if (!SameText(Items(i)->Name(), Other->Items(i)->Name()) ||
        Items(i)->DataType() != Other->Items(i)->DataType() ||
        Items(i)->Value() != Other->Items(i)->Value())
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// Index definitions

TIndexDef *TIndexDefs::Add(const QString &Name, const QString &Fields, TIndexOptions Options) {
  FItems.push_back(std::make_unique<TIndexDef>(Name, Fields, Options));
  return FItems.back().get();
}

int TIndexDefs::IndexOf(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FItems[i]->Name(), Name))
      return i;
  return -1;
}

TIndexDef *TIndexDefs::Find(const QString &Name) const {
  const int i = IndexOf(Name);
  if (i < 0)
    DatabaseError(QStringLiteral("Index '%1' not found").arg(Name));
  return FItems[i].get();
}

void TIndexDefs::Assign(const TIndexDefs *Source) {
  if (Source == this)
    return;
  Clear();
  for (int i = 0; i < Source->Count(); ++i) {
    TIndexDef *d = Source->Items(i);
    Add(d->Name(), d->Fields(), d->Options())->SetDescFields(d->DescFields());
  }
}

// ---------------------------------------------------------------------------
// Data links

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource *Value) {
  if (Value == FDataSource)
    return;
  if (FDataSource)
    FDataSource->RemoveDataLink(this);
  FDataSource = Value;
  if (FDataSource)
    FDataSource->AddDataLink(this);
  UpdateState();
}

TDataSet *TDataLink::DataSet() const {
  return FDataSource ? FDataSource->DataSet() : nullptr;
}

int TDataLink::RecordCount() const {
  return FActive ? 1 : 0;
}

bool TDataLink::Edit() {
  if (FActive && !FReadOnly && FDataSource && FDataSource->State() == dsBrowse)
    DataSet()->Edit();
  return FEditing;
}

void TDataLink::UpdateRecord() {
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TDataLink::UpdateState() {
  const bool active = FDataSource && FDataSource->Enabled() && FDataSource->DataSet() &&
                      FDataSource->DataSet()->Active();
  if (active != FActive) {
    FActive = active;
    ActiveChanged();
  }
  const bool editing =
      FActive && (FDataSource->State() == dsEdit || FDataSource->State() == dsInsert);
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent Event, qintptr Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive)
    return;
  switch (Event) {
  case deFieldChange:
  case deRecordChange:
    if (!FUpdating)
      RecordChanged(reinterpret_cast<TField *>(Info));
    break;
  case deDataSetChange:
    DataSetChanged();
    break;
  case deDataSetScroll:
    DataSetScrolled(static_cast<int>(Info));
    break;
  case deLayoutChange:
    LayoutChanged();
    break;
  case deUpdateRecord:
    UpdateRecord();
    break;
  case deCheckBrowseMode:
    CheckBrowseMode();
    break;
  default:
    break;
  }
}

void TMasterDataLink::SetFieldNames(const QString &Value) {
  FFieldNames = Value;
}

QList<TField *> TMasterDataLink::Fields() const {
  QList<TField *> result;
  if (TDataSet *ds = DataSet())
    for (const QString &name : SplitFieldNames(FFieldNames))
      result << ds->FieldByName(name);
  return result;
}

void TMasterDataLink::ActiveChanged() {
  if (Active()) {
    if (OnMasterChange)
      OnMasterChange();
  } else if (OnMasterDisable) {
    OnMasterDisable();
  }
}

void TMasterDataLink::CheckBrowseMode() {}

void TMasterDataLink::LayoutChanged() {
  ActiveChanged();
}

void TMasterDataLink::RecordChanged(TField *Field) {
  if (!OnMasterChange)
    return;
  if (!Field) {
    OnMasterChange();
    return;
  }
  for (TField *f : Fields())
    if (f == Field) {
      OnMasterChange();
      return;
    }
}

TDataSource::TDataSource(QObject *AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  for (TDataLink *link : QList<TDataLink *>(FDataLinks))
    link->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet *Value) {
  if (Value == FDataSet)
    return;
  if (Value && Value->IsLinkedTo(this))
    DatabaseError(QStringLiteral("Circular datalinks are not allowed"));
  if (FDataSet)
    FDataSet->FDataSources.removeAll(this);
  FDataSet = Value;
  if (FDataSet)
    FDataSet->FDataSources.append(this);
  FState = FDataSet ? FDataSet->State() : dsInactive;
  NotifyLinks(deUpdateState, 0);
}

void TDataSource::SetEnabled(bool Value) {
  FEnabled = Value;
  NotifyLinks(deUpdateState, 0);
}

TDataSetState TDataSource::State() const {
  return FEnabled && FDataSet ? FDataSet->State() : dsInactive;
}

bool TDataSource::IsLinkedTo(TDataSet *DataSet) const {
  for (const TDataSource *s = this; s && s->FDataSet;) {
    if (s->FDataSet == DataSet)
      return true;
    s = s->FDataSet->DataSource();
  }
  return false;
}

void TDataSource::AddDataLink(TDataLink *Link) {
  FDataLinks.append(Link);
}

void TDataSource::RemoveDataLink(TDataLink *Link) {
  FDataLinks.removeAll(Link);
}

void TDataSource::NotifyLinks(TDataEvent Event, qintptr Info) {
  for (TDataLink *link : QList<TDataLink *>(FDataLinks))
    if (FDataLinks.contains(link))
      link->DataEvent(Event, Info);
}

void TDataSource::DataEvent(TDataEvent Event, qintptr Info) {
  if (Event == deUpdateState) {
    const TDataSetState s = State();
    if (s != FState) {
      FState = s;
      NotifyLinks(deUpdateState, 0);
      if (OnStateChange)
        OnStateChange(this);
    }
    return;
  }
  if (!FEnabled)
    return;
  NotifyLinks(Event, Info);
  if ((Event == deFieldChange || Event == deRecordChange || Event == deDataSetChange ||
       Event == deDataSetScroll || Event == deLayoutChange) &&
      OnDataChange)
    OnDataChange(this, Event == deFieldChange ? reinterpret_cast<TField *>(Info) : nullptr);
}

// ---------------------------------------------------------------------------
// Dataset

TDataSet::TDataSet(QObject *AOwner) : TComponent(AOwner), FFieldDefs(this), FFields(this) {}

TDataSet::~TDataSet() {
  for (TDataSource *s : QList<TDataSource *>(FDataSources))
    s->FDataSet = nullptr;
}

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value)
    return;
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState, 0);
}

void TDataSet::DataEvent(TDataEvent Event, qintptr Info) {
  if (Event != deUpdateState && FDisableCount > 0) {
    if (Event == deDataSetChange || Event == deDataSetScroll || Event == deLayoutChange ||
        !FEventPending) {
      if (!FEventPending || Event == deDataSetChange || Event == deLayoutChange)
        FPendingEvent = Event == deDataSetScroll ? deDataSetChange : Event;
      FEventPending = true;
    }
    return;
  }
  if (Event == deFieldChange && FState != dsCalcFields && OnCalcFields && FActiveRecord &&
      (FState == dsEdit || FState == dsInsert))
    CalculateFields(FActiveBuffer);
  for (TDataSource *s : QList<TDataSource *>(FDataSources))
    s->DataEvent(Event, Info);
}

void TDataSet::DisableControls() {
  if (FDisableCount++ == 0) {
    FEventPending = false;
  }
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0)
    return;
  if (--FDisableCount == 0) {
    DataEvent(deUpdateState, 0);
    if (FEventPending) {
      FEventPending = false;
      DataEvent(deDataSetChange, 0);
    }
  }
}

bool TDataSet::IsLinkedTo(TDataSource *DataSource) const {
  for (const TDataSet *d = this; d;) {
    TDataSource *src = d->DataSource();
    if (!src)
      return false;
    if (src == DataSource)
      return true;
    d = src->DataSet();
  }
  return false;
}

void TDataSet::SetActive(bool Value) {
  if (Value == Active())
    return;
  if (Value) {
    if (BeforeOpen)
      BeforeOpen(this);
    try {
      OpenCursor();
    } catch (...) {
      FState = dsInactive;
      CloseCursor();
      throw;
    }
    if (!IsCursorOpen()) {
      // The open ended without a result and without an error.
      FState = dsInactive;
      return;
    }
    FState = dsInactive;
    SetState(dsBrowse);
    First();
    DataEvent(deLayoutChange, 0);
    if (AfterOpen)
      AfterOpen(this);
  } else {
    if (FState == dsEdit || FState == dsInsert)
      Cancel();
    if (BeforeClose)
      BeforeClose(this);
    CloseCursor();
    SetState(dsInactive);
    if (AfterClose)
      AfterClose(this);
  }
}

void TDataSet::OpenCursor() {
  FState = dsOpening;
  InternalOpen();
  if (!IsCursorOpen())
    return;
  BindFields(true);
}

void TDataSet::CloseCursor() {
  BindFields(false);
  InternalClose();
  FActiveRecord = false;
  ClearBuffer(FActiveBuffer);
  FBof = FEof = true;
}

void TDataSet::CreateFields() {
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    TFieldDef *def = FFieldDefs[i];
    std::unique_ptr<TField> f = CreateFieldOfType(def->DataType());
    if (!f)
      continue;
    f->SetFieldName(def->Name());
    f->SetFieldNo(def->FieldNo());
    if (def->DataType() == ftString || def->DataType() == ftWideString ||
        def->DataType() == ftFixedChar || def->DataType() == ftBytes ||
        def->DataType() == ftVarBytes || def->DataType() == ftBCD || def->DataType() == ftFMTBcd ||
        def->DataType() == ftGuid)
      f->SetSize(def->Size());
    if (auto *bcd = dynamic_cast<TBCDField *>(f.get()))
      bcd->SetPrecision(def->Precision());
    if (auto *fmt = dynamic_cast<TFMTBCDField *>(f.get()))
      fmt->SetPrecision(def->Precision());
    f->SetRequired(def->Required());
    f->SetReadOnly(def->Attributes() & faReadonly);
    FFields.Add(std::move(f));
  }
}

std::unique_ptr<TField> TDataSet::CreateFieldOfType(TFieldType DataType) {
  return CreateDefaultField(DataType);
}

void TDataSet::DestroyFields() {
  FFields.Clear();
}

TField *TDataSet::AddField(std::unique_ptr<TField> Field) {
  FDefaultFields = false;
  return FFields.Add(std::move(Field));
}

void TDataSet::BindFields(bool Binding) {
  FCalcFieldCount = 0;
  if (!Binding)
    return;
  const int dataCount = FFieldDefs.Count();
  for (int i = 0; i < FFields.Count(); ++i) {
    TField *f = FFields[i];
    if (f->Calculated()) {
      f->SetOffset(dataCount + FCalcFieldCount++);
      continue;
    }
    // A field keeps its column when that column has its name (a result
    // may hold two columns of one name); otherwise the name finds it.
    int def = f->FieldNo() - 1;
    if (def < 0 || def >= dataCount || !SameText(FFieldDefs[def]->Name(), f->FieldName()))
      def = FFieldDefs.IndexOf(f->FieldName());
    if (def < 0)
      DatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
    f->SetFieldNo(FFieldDefs[def]->FieldNo());
    f->SetOffset(FFieldDefs[def]->FieldNo() - 1);
  }
}

void TDataSet::ClearBuffer(TRecordBuffer &Buffer) const {
  Buffer.Values.fill(QVariant(), RecordValueCount());
  Buffer.Bookmark.clear();
  Buffer.BookmarkFlag = bfCurrent;
}

void TDataSet::InternalInitRecord(TRecordBuffer &Buffer) {
  ClearBuffer(Buffer);
}

void TDataSet::InternalHandleException() {}

void TDataSet::CalculateFields(TRecordBuffer &Buffer) {
  if (!OnCalcFields || FCalcFieldCount == 0)
    return;
  const TDataSetState saved = FState;
  TRecordBuffer *savedBuf = FCalcBuffer;
  FState = dsCalcFields;
  FCalcBuffer = &Buffer;
  for (int i = FFieldDefs.Count(); i < Buffer.Values.size(); ++i)
    Buffer.Values[i] = QVariant();
  try {
    OnCalcFields(this);
  } catch (...) {
    FState = saved;
    FCalcBuffer = savedBuf;
    throw;
  }
  FState = saved;
  FCalcBuffer = savedBuf;
}

bool TDataSet::FetchActive(TGetMode Mode) {
  TRecordBuffer buffer;
  buffer.Values.resize(RecordValueCount());
  const TGetResult r = GetRecord(buffer, Mode, false);
  if (r != grOK)
    return false;
  buffer.Values.resize(RecordValueCount());
  CalculateFields(buffer);
  FActiveBuffer = std::move(buffer);
  FActiveRecord = true;
  return true;
}

void TDataSet::ReadCurrent() {
  if (!FetchActive(gmCurrent)) {
    if (!FetchActive(gmPrior) && !FetchActive(gmNext)) {
      FActiveRecord = false;
      ClearBuffer(FActiveBuffer);
      FBof = FEof = true;
    }
  }
}

TRecordBuffer *TDataSet::GetActiveRecBuf() {
  switch (FState) {
  case dsCalcFields:
    return FCalcBuffer;
  case dsInactive:
  case dsOpening:
    return nullptr;
  default:
    return FActiveRecord ? &FActiveBuffer : nullptr;
  }
}

bool TDataSet::GetFieldData(const TField *Field, QVariant &Value) {
  TRecordBuffer *buf = GetActiveRecBuf();
  if (!buf || Field->Offset() < 0 || Field->Offset() >= buf->Values.size())
    return false;
  Value = buf->Values[Field->Offset()];
  return Value.isValid();
}

QVariant TDataSet::FieldValueToStored(const TField *Field, const QVariant &Value) const {
  (void)Field;
  return Value;
}

void TDataSet::SetFieldData(TField *Field, const QVariant &Value) {
  if (Field->Calculated() && FState == dsCalcFields) {
    if (FCalcBuffer && Field->Offset() >= 0 && Field->Offset() < FCalcBuffer->Values.size())
      FCalcBuffer->Values[Field->Offset()] = Value;
    return;
  }
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey && FState != dsNewValue &&
      FState != dsFilter)
    DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
  if (Field->ReadOnly() && FState != dsNewValue)
    DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(Field->DisplayLabel()));
  if (Field->OnValidate && (FState == dsEdit || FState == dsInsert))
    Field->OnValidate(Field, Value);
  TRecordBuffer *buf = GetActiveRecBuf();
  if (!buf || Field->Offset() < 0)
    return;
  if (Field->Offset() >= buf->Values.size())
    buf->Values.resize(Field->Offset() + 1);
  buf->Values[Field->Offset()] = Value.isValid() ? FieldValueToStored(Field, Value) : QVariant();
  if (FState == dsEdit || FState == dsInsert) {
    FModified = true;
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(Field));
    if (Field->OnChange)
      Field->OnChange(Field);
  }
}

bool TDataSet::IsEmpty() const {
  return !FActiveRecord && FState != dsInsert;
}

void TDataSet::CheckActive() const {
  if (!Active())
    DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  if (FState == dsEdit || FState == dsInsert) {
    UpdateRecord();
    if (FModified)
      Post();
    else
      Cancel();
  }
}

void TDataSet::DoBeforeScroll() {
  if (BeforeScroll)
    BeforeScroll(this);
}

void TDataSet::DoAfterScroll() {
  if (AfterScroll)
    AfterScroll(this);
}

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  InternalFirst();
  const bool found = FetchActive(gmNext);
  if (!found) {
    FActiveRecord = false;
    ClearBuffer(FActiveBuffer);
  }
  FBof = true;
  FEof = !found;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  InternalLast();
  const bool found = FetchActive(gmPrior);
  if (!found) {
    FActiveRecord = false;
    ClearBuffer(FActiveBuffer);
  }
  FEof = true;
  FBof = !found;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  if (Distance == 0)
    return 0;
  if ((Distance > 0 && FEof) || (Distance < 0 && FBof))
    return 0;
  DoBeforeScroll();
  FBof = FEof = false;
  int moved = 0;
  if (FActiveRecord)
    InternalSetToRecord(FActiveBuffer);
  while (moved != Distance) {
    if (Distance > 0) {
      if (!FetchActive(gmNext)) {
        FEof = true;
        break;
      }
      ++moved;
    } else {
      if (!FetchActive(gmPrior)) {
        FBof = true;
        break;
      }
      --moved;
    }
  }
  if (!FActiveRecord)
    FBof = FEof = true;
  DataEvent(deDataSetScroll, moved);
  DoAfterScroll();
  return moved;
}

void TDataSet::Next() {
  MoveBy(1);
}

void TDataSet::Prior() {
  MoveBy(-1);
}

void TDataSet::Resync(TResyncMode Mode) {
  (void)Mode;
  if (!Active())
    return;
  ReadCurrent();
  if (FActiveRecord) {
    FBof = false;
    FEof = false;
  }
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  if (BeforeRefresh)
    BeforeRefresh(this);
  InternalRefresh();
  Resync(0);
  if (AfterRefresh)
    AfterRefresh(this);
}

void TDataSet::UpdateRecord() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert)
    return;
  CheckBrowseMode();
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  if (!FActiveRecord) {
    Insert();
    return;
  }
  if (BeforeEdit)
    BeforeEdit(this);
  InternalEdit();
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  if (AfterEdit)
    AfterEdit(this);
}

void TDataSet::DoOnNewRecord() {
  if (OnNewRecord)
    OnNewRecord(this);
}

void TDataSet::Insert() {
  CheckBrowseMode();
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  DoBeforeScroll();
  if (BeforeInsert)
    BeforeInsert(this);
  if (FActiveRecord)
    InternalSetToRecord(FActiveBuffer);
  InternalInsert();
  InternalInitRecord(FActiveBuffer);
  FActiveBuffer.Values.resize(RecordValueCount());
  FActiveBuffer.BookmarkFlag = bfInserted;
  FActiveRecord = true;
  FBof = FEof = false;
  SetState(dsInsert);
  try {
    FModified = false;
    DoOnNewRecord();
  } catch (...) {
    Cancel();
    throw;
  }
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
  if (AfterInsert)
    AfterInsert(this);
}

void TDataSet::Append() {
  CheckBrowseMode();
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  DoBeforeScroll();
  if (BeforeInsert)
    BeforeInsert(this);
  InternalLast();
  InternalInsert();
  InternalInitRecord(FActiveBuffer);
  FActiveBuffer.Values.resize(RecordValueCount());
  FActiveBuffer.BookmarkFlag = bfEOF;
  FActiveRecord = true;
  FBof = FEof = false;
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    Cancel();
    throw;
  }
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
  if (AfterInsert)
    AfterInsert(this);
}

void TDataSet::CheckRequiredFields() {
  for (int i = 0; i < FFields.Count(); ++i) {
    TField *f = FFields[i];
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull())
      DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
  }
}

void TDataSet::Post() {
  UpdateRecord();
  if (FState != dsEdit && FState != dsInsert)
    return;
  DataEvent(deCheckBrowseMode, 0);
  if (BeforePost)
    BeforePost(this);
  CheckRequiredFields();
  for (;;) {
    try {
      InternalPost();
      break;
    } catch (EDatabaseError &e) {
      TDataAction action = daFail;
      if (OnPostError)
        OnPostError(this, e, action);
      if (action == daRetry)
        continue;
      if (action == daAbort)
        throw EAbort(e.Message());
      throw;
    }
  }
  SetState(dsBrowse);
  Resync(0);
  if (AfterPost)
    AfterPost(this);
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert)
    return;
  DataEvent(deCheckBrowseMode, 0);
  if (BeforeCancel)
    BeforeCancel(this);
  InternalCancel();
  SetState(dsBrowse);
  Resync(0);
  if (AfterCancel)
    AfterCancel(this);
}

void TDataSet::Delete() {
  CheckActive();
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (!FActiveRecord)
    DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  DataEvent(deCheckBrowseMode, 0);
  if (BeforeDelete)
    BeforeDelete(this);
  DoBeforeScroll();
  for (;;) {
    try {
      InternalSetToRecord(FActiveBuffer);
      InternalDelete();
      break;
    } catch (EDatabaseError &e) {
      TDataAction action = daFail;
      if (OnDeleteError)
        OnDeleteError(this, e, action);
      if (action == daRetry)
        continue;
      if (action == daAbort)
        throw EAbort(e.Message());
      throw;
    }
  }
  SetState(dsBrowse);
  Resync(0);
  if (AfterDelete)
    AfterDelete(this);
  DoAfterScroll();
}

TBookmark TDataSet::Bookmark() {
  return GetBookmark();
}

TBookmark TDataSet::GetBookmark() {
  if (!FActiveRecord || FState == dsInsert)
    return TBookmark();
  return FActiveBuffer.Bookmark;
}

void TDataSet::GotoBookmark(const TBookmark &Bookmark) {
  if (Bookmark.isEmpty())
    return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark);
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark &B1, const TBookmark &B2) {
  if (B1.isEmpty() || B2.isEmpty() || B1 == B2)
    return 0;
  return B1 < B2 ? -1 : 1;
}

bool TDataSet::Locate(const QString &, const QVariant &, TLocateOptions) {
  return false;
}

QVariant TDataSet::Lookup(const QString &, const QVariant &, const QString &) {
  return QVariant(false);
}

bool TDataSet::GetRecordAt(int RecIndex, TRecordBuffer &Buffer) {
  if (!Active() || RecIndex < 0)
    return false;
  const TBookmark saved = GetBookmark();
  DisableControls();
  bool ok = false;
  try {
    SetRecNo(RecIndex + 1);
    ok = FActiveRecord && RecNo() == RecIndex + 1;
    if (ok)
      Buffer = FActiveBuffer;
    if (!saved.isEmpty())
      GotoBookmark(saved);
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  return ok;
}

void TDataSet::GetFieldNames(QStringList &List) const {
  List.clear();
  for (int i = 0; i < FFields.Count(); ++i)
    List << FFields[i]->FieldName();
}

QVariant TDataSet::FieldValues(const QString &Names) const {
  const QStringList names = SplitFieldNames(Names);
  if (names.size() == 1)
    return FieldByName(names[0])->AsVariant();
  QVariantList values;
  for (const QString &n : names)
    values << FieldByName(n)->AsVariant();
  return values;
}
