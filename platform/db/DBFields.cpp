// The field definitions, field objects and parameters of the dataset
// framework (platform/db/DB.h).

#include "platform/db/DB.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace {

// Reads "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss[.f...]" or "HH:mm:ss[.f...]"
// digit by digit: this runs for every date value a dataset shows.
QDateTime DateTimeOfText(const QString &Text) {
  const QString t = Text.trimmed();
  const int n = t.size();
  int pos = 0;
  // Consumes exactly the given count of digits and leaves pos behind them, so "07" gives 0 * 10 +
  // 0, then 0 * 10 + 7 = 7. On failure pos stays part way through, so callers give up instead of
  // trying another format.
  auto number = [&](int digits, int &value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
      if (pos >= n || !t[pos].isDigit())
        return false;
      value = value * 10 + t[pos].digitValue();
    }
    return true;
  };
  // Moves pos only on a match. That makes the fraction optional and lets the date separator be
  // tried as a blank first and then as "T" at the same position.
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
    // Only the first three fraction digits count; the rest are skipped, which truncates. ".5"
    // gives ms = 5 with one digit and is scaled twice to 500, while ".123456" gives 123.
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
    // QTime rejects hours, minutes or seconds out of range, and the test on pos rejects text left
    // over after the time.
    time = QTime(h, m, sec, ms);
    return time.isValid() && pos == n;
  };
  int y, mo, d;
  // Length alone does not tell a date from a time: "12:34:56.789" has 12 characters. The length
  // test comes first because it also keeps t[4] within the text.
  if (n >= 10 && t[4] == u'-') {
    if (!number(4, y) || !expect(u'-') || !number(2, mo) || !expect(u'-') || !number(2, d))
      return QDateTime();
    const QDate date(y, mo, d);
    // A date that matches the pattern but does not exist, such as "0000-00-00", ends here as an
    // invalid result. TDateTimeField::ValueOf relies on that to keep the stored text.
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
  // A time on its own still needs a day to form a valid QDateTime; 1899-12-30 is day zero of the
  // OLE date scale. TDateTimeField::ValueOf drops the day again for ftTime.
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

// Required is one bit of FAttributes; the other attribute bits are left as they are.
void TFieldDef::SetRequired(bool Value) {
  if (Value)
    FAttributes |= faRequired;
  else
    FAttributes &= ~unsigned(faRequired);
}

// Field numbers start at 1: Count() is read before the new definition is appended, so the first
// gets 0 + 1. AddFieldDef, in contrast, keeps whatever number the definition already carries.
TFieldDef *TFieldDefs::Add(const QString &Name, TFieldType DataType, int Size, bool Required) {
  return AddFieldDef(
      std::make_unique<TFieldDef>(this, Name, DataType, Size, Required, Count() + 1));
}

// Takes ownership. The returned pointer stays good while the list grows, because growing moves the
// unique_ptr and not the definition it holds.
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

// Relies on DatabaseError not returning, since an index of -1 must not reach FItems. Use IndexOf
// where a missing name is an ordinary case.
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

// Size in bytes, with room for one character more than FSize: an FSize of 20 gives 21 for ftString
// and 42 for ftWideString. Types without a case of their own count as 8.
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
  return !FDataSet || const_cast<TDataSet *>(FDataSet)->GetFieldIsNull(this);
}

void TField::Clear() {
  SetAsVariant(Null());
}

// The typed getters all read through here: the dataset supplies the stored value and ValueOf turns
// it into the field's own type. No dataset, or no data for the field, reads as null and skips
// ValueOf.
QVariant TField::AsVariant() const {
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return Null();
  return ValueOf(stored);
}

// Unlike reading, writing needs a dataset. Null and empty variants both reach it as an invalid
// QVariant, so it sees a single form of null. Other values are passed on as given, without going
// through ValueOf.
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

// TextOf receives the value already converted by ValueOf, so the text shows any trimming or
// rounding done there.
QString TField::AsString() const {
  return TextOf(AsVariant());
}

void TField::AppendText(QString &Text) const {
  Text += AsString();
}

void TField::SetAsString(const QString &Value) {
  SetAsVariant(Value);
}

// Null reads as 0 here, as in the other numeric getters; only IsNull or AsVariant tells it apart
// from a stored zero.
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
  // Fields whose ValueOf yields text, such as TStringField and TFMTBCDField, are parsed here; text
  // that is not a number gives 0.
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
  // Text is returned as its UTF-16 code units, two bytes each in the machine's byte order and
  // without a terminator: "AB" gives 4 bytes. The QByteArray constructor copies them, so the
  // result outlives s.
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
    // With FSize 5, "ab" followed by three blanks becomes "ab", while "ab" with one blank is only
    // 3 long and keeps it. A value made up of blanks ends up empty, not null.
    int n = s.size();
    while (n > 0 && s[n - 1] == u' ')
      --n;
    s.truncate(n);
  }
  return s;
}

QVariant TIntegerField::ValueOf(const QVariant &Stored) const {
  // Text that is not entirely an integer once trimmed, or does not fit an int, becomes 0, because
  // toInt reports failure that way.
  if (Stored.typeId() == QMetaType::QString)
    return Stored.toString().trimmed().toInt();
  return Stored.toInt();
}

// Integers are written without the variant's general conversion.
QString TIntegerField::TextOf(const QVariant &Value) const {
  return VarIsClear(Value) ? QString() : QString::number(Value.toInt());
}

QString TLargeintField::TextOf(const QVariant &Value) const {
  return VarIsClear(Value) ? QString() : QString::number(Value.toLongLong());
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
  // Keeps four decimals: 1.23456 becomes 12345.6, rounds to 12346 and gives 1.2346.
  return std::round(v * 10000.0) / 10000.0;
}

QString TBCDField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  // The number of decimals comes from FormatSettings at each call, so the text can show fewer than
  // the four decimals the value keeps.
  return FloatToStrF(Value.toDouble(), ffCurrency, 19, FormatSettings.CurrencyDecimals);
}

double TBCDField::AsCurrency() const {
  return AsFloat();
}

QVariant TFMTBCDField::ValueOf(const QVariant &Stored) const {
  // The value stays text, so digits beyond the precision of a double survive. They are given up
  // only when a caller asks for a number.
  return Stored.toString().trimmed();
}

QVariant TBooleanField::ValueOf(const QVariant &Stored) const {
  if (Stored.typeId() == QMetaType::QString) {
    const QString s = Stored.toString().trimmed();
    if (s.isEmpty())
      return false;
    // The first letter decides for "True" or "yes". Other text must be a number other than zero:
    // "1" and "-1" are true, while "0" is false, and so are "False" and "N", which do not parse.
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
  // Narrowing to QDate or QTime also picks the format, because TextOf goes by the type of the
  // value: "2024-03-05 14:30:00" in an ftDate field shows as "2024-03-05".
  if (FDataType == ftDate)
    return d.date();
  if (FDataType == ftTime)
    return d.time();
  return d;
}

QString TDateTimeField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  // Switches on the value's type and not on FDataType, since ValueOf may have handed back text it
  // could not parse; the default branch shows that text unchanged.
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
  // Each character up to U+00FF stands for one byte, and TextOf maps each byte back to one
  // character. Decoding as UTF-8 instead would alter arbitrary binary data.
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
  // Bytes are decoded to text here, so the inherited AsBytes returns UTF-16 for a memo and not the
  // bytes that were stored.
  if (Stored.typeId() == QMetaType::QByteArray)
    return Utf8ToText(Stored.toByteArray());
  return Stored.toString();
}

QString TMemoField::TextOf(const QVariant &Value) const {
  return VarIsClear(Value) ? QString() : Value.toString();
}

std::unique_ptr<TField> CreateDefaultField(TFieldType DataType) {
  // TStringField and TMemoField are told the type because they serve several;
  // TStringField::ValueOf strips padding for ftString only. A type without a case gives nullptr,
  // which the caller must test before passing the result to TFields::Add.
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
  // Must come before the move, which leaves Field empty.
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

// Matches the number the field carries, not its position in the list; IndexOf deals with
// positions.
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

// Drops only the value: the data type and the bound flag stay, so a bound parameter becomes a
// bound null.
void TParam::Clear() {
  FValue = QVariant();
}

void TParam::SetValue(const QVariant &Value) {
  FValue = Value;
  FBound = true;
  // The first value that is not null fixes an unknown type, and later values do not change it:
  // after 5 the type is ftInteger, even if text follows. A null leaves the type open.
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
  // The typed setters set the type before calling SetValue, which then skips its guess; a type set
  // earlier is replaced.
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
  // A null field value is stored in the same form that Clear uses. The type was already taken from
  // the field, so even a null parameter has one.
  if (VarIsNull(FValue))
    FValue = QVariant();
  FBound = true;
}

// Copies everything but FOwner: the parameter stays with the list that holds it.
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
  // Without this test, Clear would empty the source before anything was copied.
  if (Source == this)
    return;
  Clear();
  // The arguments are placeholders; Assign overwrites type, name and kind, and brings the value
  // and bound flag along.
  for (int i = 0; i < Source->Count(); ++i)
    CreateParam(ftUnknown, QString(), ptInput)->Assign(Source->Items(i));
}

// Pairs parameters by name, not by position. Those without a counterpart in Source keep their
// values, and names found only in Source are ignored.
void TParams::AssignValues(const TParams *Source) {
  for (int i = 0; i < Source->Count(); ++i)
    if (TParam *p = FindParam(Source->Items(i)->Name())) {
      p->SetDataType(Source->Items(i)->DataType());
      p->SetValue(Source->Items(i)->Value());
      // Has to follow SetValue, which marks the parameter as bound; otherwise an unbound source
      // would arrive as bound.
      p->SetBound(Source->Items(i)->Bound());
    }
}

// Compares position by position, so the same parameters in another order are not equal. Parameter
// kind and bound flag are not compared.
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
