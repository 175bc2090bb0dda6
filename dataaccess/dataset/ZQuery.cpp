// TZDataset: construction, opening, fetching, reading and closing. The
// other concerns of the unit are in ZQueryEdit, ZQueryParams, ZQuerySearch
// and ZQueryStreams.

#include "dataaccess/dataset/ZQuery.h"

#include "dataaccess/dataset/ZSqlUpdate.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variants.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>

// ---------------------------------------------------------------------------
// Field classes

namespace {
// Copies the bytes out with memcpy because field data starts one byte into its block, after the
// NULL flag, so p need not be aligned for T. T must be a plain type of exactly the stored size,
// since sizeof v bytes are read.
template <class T> T LoadValue(const uint8_t *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A currency as the BCD field holds it: four decimal places.
double CurrencyOf(const uint8_t *p) {
  // The stored number is the currency times 10000. An int64 of 12345 becomes 1.2345, and the round
  // before the last division settles the result on the nearest double of four decimals.
  return std::round(double(LoadValue<int64_t>(p)) / 10000.0 * 10000.0) / 10000.0;
}
} // namespace

// One counter serves the datasets of the whole process, so two datasets do not get the same
// generation. The first number given out is 1, which leaves 0 free for "none yet". Relaxed order
// is enough because only the uniqueness of the number matters, not the order of other memory.
uint64_t TZDataset::NewDescsGeneration() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Keeps the dataset together with the result of the cast, so that the dynamic_cast is not repeated
// for each value. For a dataset of another class FSource becomes null, and ReadFrom then returns
// false and the field takes its base class's way.
void TZFieldReader::FindSource(const TDataSet *DataSet) const {
  FOf = DataSet;
  FSource = dynamic_cast<TZDataset *>(const_cast<TDataSet *>(DataSet));
}

// Inline in the field reads below: it is asked for every value shown.
Q_ALWAYS_INLINE bool TZFieldReader::ReadFrom(TZDataset *Source, const TField *Field,
                                             TFieldType Type, const uint8_t *&Value) const {
  // d is looked at only once the record is known to be there: it starts as null and FieldRecord is
  // what fills it.
  const TFieldDesc *d = nullptr;
  const TRecordData *record = Source ? Source->FieldRecord(Field, d, FDesc) : nullptr;
  if (!record || d->FieldType != Type)
    return false;
  // The first byte of a block is the NULL flag and the data follows it. So there are three
  // outcomes: false when the record cannot serve this field, true with a null Value when the field
  // is NULL, and true with a pointer to the data. Callers must test the result before they look at
  // the pointer.
  const uint8_t *block = TSqlBuffer::FieldBlock(d, record);
  Value = block[0] ? nullptr : block + 1;
  return true;
}

Q_ALWAYS_INLINE bool TZFieldReader::Read(const TField *Field, TFieldType Type,
                                         const uint8_t *&Value) const {
  // Here the source is found through the field. ReadFieldValue calls ReadFrom directly with the
  // dataset it already knows, which saves this lookup in a walk over many rows.
  return ReadFrom(Source(Field), Field, Type, Value);
}

// Reads the currency straight from the record when the column is kept as ftBCD. Otherwise it asks
// the dataset for the stored value and lets ValueOf convert it. NULL, a field without a dataset
// and a failed read all give Null().
QVariant TZBCDField::AsVariant() const {
  const uint8_t *p;
  if (FReader.Read(this, ftBCD, p))
    return p ? QVariant(CurrencyOf(p)) : Null();
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return Null();
  return ValueOf(stored);
}

// NULL reads as 0 here, so a caller that must tell NULL from zero has to use AsVariant or ask for
// the NULL flag.
double TZBCDField::AsFloat() const {
  const uint8_t *p;
  if (FReader.Read(this, ftBCD, p))
    return p ? CurrencyOf(p) : 0;
  return TBCDField::AsFloat();
}

// The pattern of the field reads below: Read returns false when the record is not at hand or is
// kept in another type, and then the base class does the work. When it returns true, a null
// pointer means NULL.
QVariant TZIntegerField::AsVariant() const {
  const uint8_t *p;
  if (FReader.Read(this, ftInteger, p))
    return p ? QVariant(LoadValue<int32_t>(p)) : Null();
  return TIntegerField::AsVariant();
}

// NULL gives a null QString. The text is made by IntegerText directly, with no variant built in
// between.
QString TZIntegerField::AsString() const {
  const uint8_t *p;
  if (FReader.Read(this, ftInteger, p))
    return p ? IntegerText(LoadValue<int32_t>(p)) : QString();
  return TIntegerField::AsString();
}

// Appends to the caller's text instead of returning a new one. NULL appends nothing, so the text
// stays exactly as it was.
void TZIntegerField::AppendText(QString &Text) const {
  const uint8_t *p;
  if (!FReader.Read(this, ftInteger, p))
    TIntegerField::AppendText(Text);
  else if (p)
    AppendIntegerText(Text, LoadValue<int32_t>(p));
}

int TZIntegerField::AsInteger() const {
  const uint8_t *p;
  if (FReader.Read(this, ftInteger, p))
    return p ? LoadValue<int32_t>(p) : 0;
  return TIntegerField::AsInteger();
}

// Asks for the field object's own FDataType and not for a fixed type, so the type check in
// ReadFrom follows whatever type this object was given.
QVariant TZLargeintField::AsVariant() const {
  const uint8_t *p;
  if (FReader.Read(this, FDataType, p)) {
    if (!p)
      return Null();
    const int64_t v = LoadValue<int64_t>(p);
    // The record keeps 64 bits in a signed number. For a field that holds bits they are read as
    // unsigned: a stored -1 has all bits set and comes out as 18446744073709551615.
    return HoldsBits() ? QVariant::fromValue<qulonglong>(static_cast<quint64>(v))
                       : QVariant::fromValue<qlonglong>(v);
  }
  return TLargeintField::AsVariant();
}

// Follows the same signed or unsigned choice as AsVariant, so that the text and the value of a
// field agree.
QString TZLargeintField::AsString() const {
  const uint8_t *p;
  if (FReader.Read(this, FDataType, p)) {
    if (!p)
      return QString();
    const int64_t v = LoadValue<int64_t>(p);
    return HoldsBits() ? QString::number(static_cast<quint64>(v)) : IntegerText(v);
  }
  return TLargeintField::AsString();
}

// Writes a given value, not the one in the record. The cast back to quint64 turns a signed number
// such as -1 into the unsigned number of the same bits. A clear value is left to the base class.
QString TZLargeintField::TextOf(const QVariant &Value) const {
  if (HoldsBits() && !VarIsClear(Value))
    return QString::number(static_cast<quint64>(Value.toLongLong()));
  return TLargeintField::TextOf(Value);
}

void TZLargeintField::AppendText(QString &Text) const {
  const uint8_t *p;
  if (!FReader.Read(this, FDataType, p))
    TLargeintField::AppendText(Text);
  else if (p && HoldsBits())
    Text += QString::number(static_cast<quint64>(LoadValue<int64_t>(p)));
  else if (p)
    AppendIntegerText(Text, LoadValue<int64_t>(p));
}

namespace {

// A BIT column's value as the unsigned number of its bits.
bool BitsOf(const QVariant &Value, quint64 &Bits) {
  // Signed integers are taken bit by bit, so -1 gives all ones and never fails. Other kinds go
  // through their trimmed text, which must be an unsigned decimal number. The result is false
  // where that text cannot be read, and Bits is then 0.
  bool ok = false;
  switch (Value.typeId()) {
  case QMetaType::LongLong:
  case QMetaType::Int:
    Bits = static_cast<quint64>(Value.toLongLong());
    return true;
  case QMetaType::ULongLong:
  case QMetaType::UInt:
    Bits = Value.toULongLong();
    return true;
  default:
    Bits = Value.toString().trimmed().toULongLong(&ok);
    return ok;
  }
}

// A plain decimal text: an optional sign, digits and one point.
bool IsDecimalText(const QString &Text) {
  // At least one digit is needed, so an empty text, "-" and "." are refused, while "-12.50" and
  // "5." pass. An exponent as in "1e5" is refused too. Digits outside ASCII are excluded although
  // isDigit accepts them, because the comparison that follows expects plain ones.
  qsizetype i = Text.startsWith(u'-') || Text.startsWith(u'+') ? 1 : 0;
  bool digits = false, point = false;
  for (; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c.isDigit() && c.unicode() < 128)
      digits = true;
    else if (c == u'.' && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

} // namespace

// Brings whatever form the bits are stored in to one unsigned variant. A value that BitsOf cannot
// read gets a second chance through the base class's conversion, whose signed result is again
// taken bit by bit.
QVariant TZLargeintField::ValueOf(const QVariant &Stored) const {
  if (!HoldsBits() || VarIsClear(Stored))
    return TLargeintField::ValueOf(Stored);
  quint64 bits = 0;
  if (!BitsOf(Stored, bits))
    bits = static_cast<quint64>(TLargeintField::ValueOf(Stored).toLongLong());
  return QVariant::fromValue<qulonglong>(bits);
}

bool TZLargeintField::CompareValues(const QVariant &A, const QVariant &B, int &Result) const {
  // Above 2^63 the bits read as a negative number: the server orders them
  // as the unsigned one.
  quint64 a = 0, b = 0;
  // False means that no comparison was made and Result is untouched, which leaves the order to the
  // caller. Both values must be readable as bits; one alone does not do.
  if (!HoldsBits() || !BitsOf(A, a) || !BitsOf(B, b))
    return false;
  Result = a < b ? -1 : (a > b ? 1 : 0);
  return true;
}

bool TZFMTBCDField::CompareValues(const QVariant &A, const QVariant &B, int &Result) const {
  // Exact decimals (and BIGINT UNSIGNED) by their value, every digit
  // counted: as texts "100" came before "9", as doubles long ones tied.
  const QString a = A.toString(), b = B.toString();
  // A text with an exponent or other characters is not compared here: the result is false and
  // Result is not set.
  if (!IsDecimalText(a) || !IsDecimalText(b))
    return false;
  Result = CompareDecimalText(a, b);
  return true;
}

// Returns the signed number even for a field that holds bits: all ones come out as -1 here,
// whereas AsVariant shows the unsigned value. NULL reads as 0.
qint64 TZLargeintField::AsLargeInt() const {
  const uint8_t *p;
  if (FReader.Read(this, FDataType, p))
    return p ? LoadValue<int64_t>(p) : 0;
  return TLargeintField::AsLargeInt();
}

// The variant holds the decimal as text, not as a double, so digits beyond a double's precision
// are kept.
QVariant TZFMTBCDField::AsVariant() const {
  const uint8_t *p;
  if (FReader.Read(this, ftFMTBcd, p))
    return p ? QVariant(BcdToDecimalText(p)) : Null();
  return TFMTBCDField::AsVariant();
}

QString TZFMTBCDField::AsString() const {
  const uint8_t *p;
  if (FReader.Read(this, ftFMTBcd, p))
    return p ? BcdToDecimalText(p) : QString();
  return TFMTBCDField::AsString();
}

void TZFMTBCDField::AppendText(QString &Text) const {
  const uint8_t *p;
  if (!FReader.Read(this, ftFMTBcd, p))
    TFMTBCDField::AppendText(Text);
  else if (p)
    AppendDecimalText(Text, p);
}

QVariant TZFloatField::AsVariant() const {
  const uint8_t *p;
  if (FReader.Read(this, ftFloat, p))
    return p ? QVariant(LoadValue<double>(p)) : Null();
  return TFloatField::AsVariant();
}

// Formats the stored double with FloatToStr, and gives a null QString for NULL.
QString TZFloatField::AsString() const {
  const uint8_t *p;
  if (FReader.Read(this, ftFloat, p))
    return p ? FloatToStr(LoadValue<double>(p)) : QString();
  return TFloatField::AsString();
}

double TZFloatField::AsFloat() const {
  const uint8_t *p;
  if (FReader.Read(this, ftFloat, p))
    return p ? LoadValue<double>(p) : 0;
  return TFloatField::AsFloat();
}

// Decodes the text from the record into a new string on each call. AppendText does without that
// string by letting the buffer append to the caller's text.
QVariant TZWideStringField::AsVariant() const {
  const uint8_t *p;
  if (FReader.Read(this, ftWideString, p))
    return p ? QVariant(TSqlBuffer::WideValueAt(p)) : Null();
  return TWideStringField::AsVariant();
}

QString TZWideStringField::AsString() const {
  const uint8_t *p;
  if (FReader.Read(this, ftWideString, p))
    return p ? TSqlBuffer::WideValueAt(p) : QString();
  return TWideStringField::AsString();
}

void TZWideStringField::AppendText(QString &Text) const {
  const uint8_t *p;
  if (!FReader.Read(this, ftWideString, p))
    TWideStringField::AppendText(Text);
  else if (p)
    TSqlBuffer::AppendWideValueAt(Text, p);
}

// Gives the UTF-16 code units in the machine's byte order, two bytes each and without a
// terminator: "ab" becomes 4 bytes. The array copies them, so it does not depend on the local
// string after the return.
QByteArray TZWideStringField::AsBytes() const {
  if (IsNull())
    return QByteArray();
  const QString s = AsString();
  return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

// Unlike the other field classes here, NULL reads as an empty text and not as Null(). Whoever
// needs the difference has to ask for the NULL flag.
QVariant TZWideMemoField::AsVariant() const {
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return QStringLiteral("");
  return ValueOf(stored);
}

void TZWideMemoField::SetAsVariant(const QVariant &Value) {
  // TField::SetAsString comes back here: the text goes to the base. A clear
  // value is NULL (Clear and Set to NULL), never an empty text.
  TField::SetAsVariant(VarIsClear(Value) ? QVariant() : QVariant(Value.toString()));
}

// ---------------------------------------------------------------------------
// Links

void TZQueryDataLink::ActiveChanged() {
  // A source that opens or closes matters only while this query is open itself; a closed one takes
  // its parameters when it opens.
  if (FQuery->Active())
    FQuery->ParamSourceChanged();
}

// A null Field stands for a change of the whole record and is passed on. A change of one field is
// passed on only under loAlwaysResync, since it may run the query again for each edited field.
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
  // Gives the filter to the statement only under doSqlFilter. LocalFilterActive and FilterAccepts
  // test the same option the other way round, so a filter expression works either on the server or
  // here, not in both places.
  QString SqlFilterText() const override {
    if (FOwner->HasOption(doSqlFilter) && FOwner->Filtered() &&
        !FOwner->Filter().trimmed().isEmpty())
      return FOwner->Filter().trimmed();
    return QString();
  }
  // Blank lines of the sort list are dropped and the rest trimmed, so the parser gets no empty
  // entry to put into an ORDER BY. Without doSqlSort the list is empty.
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
  // Hands out the dataset's own list, not a copy: what the parser writes there is at once what the
  // dataset sees. The same holds for Macros.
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
  // Not owned. The dataset owns this link through FParserLink, so the pointer holds for as long as
  // the link exists.
  TZDataset *FOwner;
};

const ISqlParserDataset *TZDataset::ParserLink() const {
  return FParserLink.get();
}

// ---------------------------------------------------------------------------
// Construction

TZDataset::TZDataset(QObject *AOwner) : TDataSet(AOwner), FMasterLink(this), FDataLink(this) {
  // The order matters: the parser gets a plain pointer to the link, so the link must exist before
  // it, and the cache is created from the row buffer, so that one comes first.
  FParserLink = std::make_unique<TParserLink>(this);
  FSqlParser = std::make_unique<TSqlParser>(FParserLink.get());
  FSqlBuffer.reset(new TSqlBuffer(this));
  FCacheBuffer.reset(TSqlBuffer::CreateCache(FSqlBuffer.get()));
  // The callbacks capture this, so they must not run once the dataset is gone. The destructor
  // takes the data source from the link for that.
  FMasterLink.OnMasterChange = [this] { MasterChanged(); };
  FMasterLink.OnMasterDisable = [this] { MasterDisabled(); };
}

TZDataset::~TZDataset() {
  // Cleared first, so that nothing done further down can report progress from a dataset that is
  // half taken apart.
  OnProgress = nullptr;
  if (FDatabase)
    FDatabase->RemoveDataset(this);
  if (FUpdateObject)
    FUpdateObject->SetDataSet(nullptr);
  FMasterLink.SetDataSource(nullptr);
  FDataLink.SetDataSource(nullptr);
  // The scratch record is raw memory whose contents the cache buffer releases. It therefore has to
  // go before FCacheBuffer is reset.
  if (FScratch && FCacheBuffer) {
    FCacheBuffer->FreeRecord(FScratch, false);
    delete[] reinterpret_cast<uint8_t *>(FScratch);
    FScratch = nullptr;
  }
  // The cache was created from the row buffer and is destroyed before it.
  FCacheBuffer.reset();
  FSqlBuffer.reset();
}

// Changing the database closes the dataset first, since its rows and its query belong to the old
// connection. Setting the same database again returns early and leaves an open dataset open.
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
    // A transaction of another database cannot serve here and is replaced by the new database's
    // default one. FDatabase is already set at this point, so SetTransaction finds both in
    // agreement and does not move the dataset again.
    if (!FTransact || FTransact->Database() != FDatabase)
      SetTransaction(FDatabase->DefaultTransaction());
  } else {
    FQuery->SetConnect(nullptr);
    // When the database is taken away, a transaction bound to a database goes too. One without a
    // database stays and can be linked at the next opening.
    if (FTransact && FTransact->Database())
      SetTransaction(nullptr);
  }
}

void TZDataset::SetTransaction(TZTransact *Value) {
  if (Value == FTransact)
    return;
  Close();
  // The free notification follows the pointer: it is removed from the old transaction and asked of
  // the new one. Without it, Notification would not hear that the transaction was deleted and
  // FTransact would dangle.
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
  // The transaction's database wins over the dataset's. The dataset leaves the list of the old
  // database before it enters that of the new one, so it is not registered with both.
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
  // The query loses its handle and FTransact is cleared before Close, so that closing cannot reach
  // into the transaction that is being deleted.
  FQuery->SetTransact(nullptr);
  FTransact = nullptr;
  Close();
  FRequestLive = false;
}

void TZDataset::SetUpdateObject(TZSqlUpdate *Value) {
  // The old object is told first, even when it is the same one: it is then simply unlinked and
  // linked again. Null only unlinks.
  if (FUpdateObject)
    FUpdateObject->SetDataSet(nullptr);
  FUpdateObject = Value;
  if (FUpdateObject)
    FUpdateObject->SetDataSet(this);
}

// ---------------------------------------------------------------------------
// Values between the record buffer and the platform's fields

namespace {
// Turns a count of days since 1899-12-30 into a date and time. 2.25 splits into 2 days and 0.25 of
// a day, which gives 1900-01-01 06:00. The fraction is rounded to whole milliseconds, and should
// that make a full day, addMSecs carries it into the next date.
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

// The way from the record to the fields; PlatformToBuffer is the way back. An invalid variant
// stands for NULL, and several callers use isValid as their NULL test.
QVariant TZDataset::BufferToPlatform(const TFieldDesc *FieldDesc, const TRecordData *Record) const {
  if (!Record || FSqlBuffer->GetFieldNull(FieldDesc, Record))
    return QVariant();
  const QVariant v = FSqlBuffer->GetFieldValue(FieldDesc, Record);
  const TFieldType t = FieldDesc->FieldType;
  // Date columns may hold a count of days. It becomes a QDate, QTime or QDateTime by the column's
  // type, while date columns kept in another form pass through below.
  if (IsDateType(t) && v.typeId() == QMetaType::Double) {
    const QDateTime d = DateTimeOfDays(v.toDouble());
    if (t == ftDate)
      return d.date();
    if (t == ftTime)
      return d.time();
    return d;
  }
  // In a date column the integer -1 marks the zero date. QDate cannot express it, so it is
  // returned as text, and readers must expect a string from a date column in this case.
  if (IsDateType(t) && v.typeId() == QMetaType::Int && v.toInt() == -1)
    return t == ftDate ? QStringLiteral("0000-00-00") : QStringLiteral("0000-00-00 00:00:00");
  return v;
}

// Writes one value into the record in the form its column needs. Both an invalid and a null
// variant set the NULL flag. It changes only the given record, which lets CheckedValue run it on a
// scratch record.
void TZDataset::PlatformToBuffer(const TFieldDesc *FieldDesc, const QVariant &Value,
                                 PRecordData Record) {
  if (!Value.isValid() || VarIsNull(Value)) {
    FSqlBuffer->SetFieldNull(FieldDesc, true, Record);
    return;
  }
  const TFieldType t = FieldDesc->FieldType;
  // Blobs and byte columns take raw bytes. A QByteArray goes in as it is, anything else as the
  // UTF-8 of its text, so the length counts bytes and not characters.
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
    // Texts that TryStrToBool refuses are judged by their first letter or as a number: "Yes" and
    // "0.5" are true, "no" and an empty text are false. The isEmpty test must stay in front,
    // because s[0] needs a character.
    if (!TryStrToBool(s, b))
      b = !s.isEmpty() &&
          (s[0] == u'T' || s[0] == u't' || s[0] == u'Y' || s[0] == u'y' || s.toDouble() != 0);
    FSqlBuffer->SetFieldValue(FieldDesc, b, Record);
    return;
  }
  FSqlBuffer->SetFieldValue(FieldDesc, Value, Record);
}

// Takes a value as the server wrote it and chooses the buffer call by the column's type. A
// conversion error is caught here and leaves the field NULL, so one unreadable value does not
// break off the reading of the row.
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
      // Where the column is kept as text, the server's text is stored unparsed, so forms that no
      // QDateTime can hold survive.
      if (TSqlBuffer::IsDateTimeText(FieldDesc)) {
        FSqlBuffer->SetFieldValue(FieldDesc, Text, Record);
        break;
      }
      // The server's literal text, fractions of a second included.
      static const QRegularExpression form(QStringLiteral(
          "^(?:(\\d{4})-(\\d{2})-(\\d{2}))?[ T]?(?:(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?)?$"));
      // Date and time are each optional in the form. "12:30:00" has no date and is put on
      // 1899-12-30, the day zero of DateTimeOfDays; "2024-05-01" has no time and gets midnight.
      const QRegularExpressionMatch m = form.match(Text.trimmed());
      QDateTime value;
      if (m.hasMatch()) {
        const QDate date =
            m.captured(1).isEmpty()
                ? QDate(1899, 12, 30)
                : QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Brings the fraction to three digits by padding on the right and cutting: "5" becomes
        // "500", so 500 ms, and "123456" becomes 123 ms. Without the padding ".5" would count as 5
        // ms.
        const int ms =
            m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("00")).left(3).toInt();
        const QTime time =
            m.captured(4).isEmpty()
                ? QTime(0, 0)
                : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        value = QDateTime(date, time);
      }
      // A text that misses the form, such as one with three-digit hours, or that names no real
      // date, such as "0000-00-00", leaves value invalid. It is then handed as text to SetField.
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

// Fills the buffer with copies of the values, placed by column number. Descriptions without a
// column of the result, or beyond the buffer's size, are passed over.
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
  PointBufferAt(Record, Buffer);
  // PointBufferAt ties the buffer to the row; the pointer is dropped again so that this buffer
  // stands on its copied values and does not refer to a row that may change or go.
  Buffer.Record = nullptr;
}

// Fields read the current record where it is kept: no copy of every value
// is made when the dataset moves.
bool TZDataset::GetRecordFieldData(const void *Record, const TField *Field, QVariant &Value) {
  // The offset is the column number of the field and selects its description. False is the answer
  // both for a field without a description and for a NULL value.
  const int offset = Field->Offset();
  if (offset < 0 || offset >= int(FOffsetDescs.size()) || !FOffsetDescs[offset])
    return false;
  Value = BufferToPlatform(FOffsetDescs[offset], static_cast<const TRecordData *>(Record));
  return Value.isValid();
}

bool TZDataset::GetBufferFieldText(const TRecordBuffer &Buffer, const TField *Field,
                                   QString &Text) {
  const int offset = Field->Offset();
  if (Buffer.Record && offset >= 0 && offset < FieldDefs()->Count() &&
      offset < int(FOffsetDescs.size()) && FOffsetDescs[offset] &&
      offset < int(FRecordTexts.size())) {
    const TFieldDesc *d = FOffsetDescs[offset];
    TRecordText &route = FRecordTexts[size_t(offset)];
    // The class test is made once for a field object and its answer kept by column. Another field
    // object at the same offset makes it run again, since its class may differ.
    if (route.Field != Field) {
      // The classes (and ours derived from them, which keep their ValueOf
      // and TextOf) whose stored value TextOf(ValueOf) writes exactly as
      // the buffer writes its text; any other field goes the general way.
      route.Field = Field;
      switch (d->FieldType) {
      case ftInteger:
        route.FromRecord = dynamic_cast<const TZIntegerField *>(Field);
        break;
      case ftLargeint:
      case ftAutoInc: {
        // The buffer writes a BIT column's bits as the signed number.
        const auto *large = dynamic_cast<const TZLargeintField *>(Field);
        route.FromRecord = large && !large->HoldsBits();
        break;
      }
      case ftFMTBcd:
        route.FromRecord = dynamic_cast<const TZFMTBCDField *>(Field);
        break;
      case ftWideString:
        route.FromRecord = dynamic_cast<const TZWideStringField *>(Field);
        break;
      default:
        route.FromRecord = false;
      }
    }
    if (route.FromRecord) {
      const auto *record = static_cast<const TRecordData *>(Buffer.Record);
      // NULL returns false and leaves Text alone. When ValueText declines, the general way below
      // is still tried.
      if (FSqlBuffer->GetFieldNull(d, record))
        return false;
      if (FSqlBuffer->ValueText(d, record, Text))
        return true;
    }
  }
  return TDataSet::GetBufferFieldText(Buffer, Field, Text);
}

// The reverse of RecordToPlatform. A value missing from the buffer's list comes back from value()
// as an invalid variant and is therefore stored as NULL.
void TZDataset::PlatformToRecord(const TRecordBuffer &Buffer, PRecordData Record) {
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (d->FieldNo >= 0)
      PlatformToBuffer(d, Buffer.Values.value(d->FieldNo), Record);
  }
}

// One record is kept for trying values, made on first use and emptied on each further call. Its
// size follows the record layout, so BindBuffers and a forced ClearBuffers delete it. The
// zero-filled memory lets InitRecord start from known bytes.
PRecordData TZDataset::ScratchRecord() const {
  if (!FScratch) {
    FScratch = reinterpret_cast<PRecordData>(new uint8_t[FSqlBuffer->RecBufSize()]());
    FCacheBuffer->InitRecord(FScratch);
  } else {
    FCacheBuffer->FreeRecord(FScratch, true);
  }
  return FScratch;
}

// Only the column of the value is used and read back: the rest of the
// scratch record is not cleared for it (this runs for every value written).
QVariant TZDataset::CheckedValue(const TFieldDesc *FieldDesc, const QVariant &Value) const {
  // ScratchRecord is called only to create the record, not to empty it. This works because the
  // column used is set back to NULL on both ways out, which also releases what the value occupied.
  if (!FScratch)
    ScratchRecord();
  PRecordData scratch = FScratch;
  QVariant result;
  try {
    // The value is written and read back, so the caller gets what the column would really hold, or
    // the exception of a value it cannot take. The const_cast is needed because PlatformToBuffer
    // is not const; only the scratch record is changed.
    const_cast<TZDataset *>(this)->PlatformToBuffer(FieldDesc, Value, scratch);
    result = BufferToPlatform(FieldDesc, scratch);
  } catch (...) {
    FCacheBuffer->SetFieldNull(FieldDesc, true, scratch);
    throw;
  }
  FCacheBuffer->SetFieldNull(FieldDesc, true, scratch);
  return result;
}

// GetActiveRecBuf picks the record, so in the old, new and current value states the text comes
// from the record of that state and not from the edit buffer. False means that no kept record is
// at hand.
bool TZDataset::StoredTextOfState(const TField *Field, QByteArrayView &Text) {
  // Old and new values are read from the record of their state.
  const TRecordBuffer *buf = GetActiveRecBuf();
  const int offset = Field->Offset();
  if (!buf || !buf->Record || offset < 0 || offset >= int(FOffsetDescs.size()))
    return false;
  return StoredTextOf(FOffsetDescs[offset], static_cast<const TRecordData *>(buf->Record), Text);
}

namespace {
// The routes link FieldValueRoute, which chooses one, with ReadFieldValue, which follows it. They
// travel as int so that -1 can mean the general way; a new route needs its case in both methods.
enum TValueRoute { vrInteger, vrLargeint, vrFloat, vrWideString, vrDecimal };
} // namespace

// Does the costly class tests once before a walk over many rows, so that ReadFieldValue can do
// without them for each value. A field of another dataset gets -1, as its column has nothing to do
// with these records.
int TZDataset::FieldValueRoute(const TField *Field) {
  if (!Field || Field->DataSet() != this)
    return -1;
  // Only the field classes whose values come from the record as they are
  // kept; any other class may read or change them its own way.
  if (dynamic_cast<const TZIntegerField *>(Field))
    return vrInteger;
  // A BIT column's bits read as the signed number: its unsigned value goes
  // the general way.
  if (const auto *large = dynamic_cast<const TZLargeintField *>(Field))
    return large->HoldsBits() ? -1 : vrLargeint;
  if (dynamic_cast<const TZFloatField *>(Field))
    return vrFloat;
  if (dynamic_cast<const TZWideStringField *>(Field))
    return vrWideString;
  if (dynamic_cast<const TZFMTBCDField *>(Field))
    return vrDecimal;
  return -1;
}

bool TZDataset::ReadFieldValue(const TField *Field, int Route, TFieldValueView &Value) {
  // The route names the field's class (see FieldValueRoute), whose reader
  // keeps the field's column between the reads of a walk.
  const uint8_t *p;
  // The casts are unchecked and rest on Route having come from FieldValueRoute for this same
  // field. False sends the caller to the general way for this value, also in the middle of a walk.
  switch (Route) {
  case vrInteger:
    if (!static_cast<const TZIntegerField *>(Field)->Reader().ReadFrom(this, Field, ftInteger, p))
      return false;
    if (p) {
      Value.Kind = TFieldValueView::fvInteger;
      Value.Integer = LoadValue<int32_t>(p);
    }
    break;
  case vrLargeint:
    if (!static_cast<const TZLargeintField *>(Field)->Reader().ReadFrom(this, Field,
                                                                        Field->DataType(), p))
      return false;
    if (p) {
      Value.Kind = TFieldValueView::fvInteger;
      Value.Integer = LoadValue<int64_t>(p);
    }
    break;
  case vrFloat:
    if (!static_cast<const TZFloatField *>(Field)->Reader().ReadFrom(this, Field, ftFloat, p))
      return false;
    if (p) {
      Value.Kind = TFieldValueView::fvFloat;
      Value.Float = LoadValue<double>(p);
    }
    break;
  case vrWideString:
    if (!static_cast<const TZWideStringField *>(Field)->Reader().ReadFrom(this, Field, ftWideString,
                                                                          p))
      return false;
    // The result of WideBytesAt tells which of the two members holds the text, and Kind must
    // follow it.
    if (p)
      Value.Kind = TSqlBuffer::WideBytesAt(p, Value.Utf8, Value.Text) ? TFieldValueView::fvUtf8
                                                                      : TFieldValueView::fvText;
    break;
  case vrDecimal:
    if (!static_cast<const TZFMTBCDField *>(Field)->Reader().ReadFrom(this, Field, ftFMTBcd, p))
      return false;
    // The server's text where the record keeps it; the packed form goes
    // the general way.
    if (p) {
      if (!StoredDecimalText(p, Value.Utf8))
        return false;
      Value.Kind = TFieldValueView::fvUtf8;
    }
    break;
  default:
    return false;
  }
  // The cases set Kind only when there is data. A read that succeeded with a null pointer ends
  // here as NULL, whichever route it took.
  if (!p)
    Value.Kind = TFieldValueView::fvNull;
  return true;
}

// FCurRec may stand outside the rows: -1 before the first one, and Count after InternalLast. Both
// give null, so callers must test the result.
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
  // FNewValueState overrides the dataset's own state. FilterAccepts sets it so that a filter
  // handler's field reads end up at the row FCurRec names.
  const TDataSetState state = FNewValueState ? dsNewValue : State();
  if (state == dsOldValue) {
    // The cache is searched by the record's Index and not by its position. A row without a cached
    // copy has not been changed, so the current record serves as its old value as well.
    const int c = FindCache(current->Index);
    if (c >= 0)
      return FCacheBuffer->GetItem(c);
  }
  return current;
}

// ---------------------------------------------------------------------------
// Opening

void TZDataset::LinkDatabaseAndTransaction() {
  // Fills in whichever of the two links is missing from the other: the transaction takes the
  // dataset's database, the dataset takes the transaction's database, and a database without a
  // transaction gives its default one. If both are missing nothing happens here, and
  // PrepareQueryConnection raises the error.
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
  // The transaction is connected first and its state checked afterwards. Only then are the handles
  // passed on to the query, so that it works with those of the live connection.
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
  // Takes the larger count because neither is enough alone: the query's count can lag behind the
  // rows already held, and the rows held are too few while fetching is still going on.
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
  // Asked for every row a reader moves to: without a progress handler
  // (the usual case) only the fetch is made.
  if (OnProgress)
    DoProgress(psStarting, ppFetching, FSqlBuffer->Count());
  FetchNextRecord();
  if (OnProgress)
    DoProgress(psEnding, ppFetching, FSqlBuffer->Count());
}

void TZDataset::FetchRemainingRows(bool Force) {
  // Reads the rest when all rows are wanted by option, when the caller insists, or when the
  // query's RecNo is negative. In the other cases rows come on demand through FetchRow.
  if (FQuery->Eof() || !(HasOption(doQueryAllRecords) || FQuery->RecNo() < 0 || Force))
    return;
  TZBusyCursor cursor(HasOption(doHourGlass));
  DoProgress(psStarting, ppFetching, FSqlBuffer->Count());
  // Controls are kept quiet during the loop and must be enabled again on both ways out, because
  // the calls are counted in pairs.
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
  // While the component is still being loaded, its links may not be set yet. The wish to open is
  // noted in FAutoOpen and the method returns without a cursor and without an error.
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
    // doQuickOpen saves the reading of the table definitions, but a dataset opened for editing
    // needs them and gets them anyway.
    if (FRequestLive || !HasOption(doQuickOpen))
      FSqlParser->DefineTableDefs();
    // Both ways run before SentStatementText, so that what they set is part of the text sent. A
    // master link that requeries takes precedence over a plain data source.
    if (MasterSource() && (FLinkOptions & loLinkRequery))
      ApplyMasterLink();
    else if (DataSource())
      SetParamsFromDataSource();
    FQuery->SetSql(SentStatementText());
    FQuery->SetUseCursor(HasOption(doCursorFetch));
    if (IsQueryEmpty())
      DatabaseError(QStringLiteral("Empty Query"));
    // A query that is already active keeps its result; the opening and the steps that belong to it
    // are left out.
    if (!FQuery->Active()) {
      OpenQuery();
      FRowsAffected = FQuery->AffectedRows();
      FTransact->DoAfterOpenQuery();
    }
    if (!FQuery->Active()) {
      // Error text and code are read before Recovery, which works on the transaction and might
      // replace them.
      QString error = FQuery->Error();
      const int code = FQuery->ErrorCode();
      FTransact->Recovery(true);
      // A statement that gives no result set is no error by itself, but an
      // open that ends without rows must not look like an empty success.
      if (error.isEmpty())
        error = FQuery->Status() == qsCommandOk ? NoResultSetError()
                                                : QStringLiteral("The query could not be opened");
      ErrorStr = error;
      throw EZDatabaseError(error, code);
    }
    // From here each step builds on the one before: the definitions come from the result, the
    // fields from the definitions, the record layout from the fields, and rows can be stored only
    // once the layout stands.
    DefineFieldDefs();
    if (DefaultFields() && FFields.Count() == 0)
      CreateFields();
    // Stored fields find their result column by name before the record
    // layout is made from them.
    BindFields(true);
    BindBuffers();
    FetchWaitingRows();
    CheckCanModify();
    FetchRemainingRows(false);
    if (MasterSource())
      ApplyMasterLink();
    if (!FIndexName.isEmpty())
      SetIndex(FIndexName, FFieldsIndex);
  } catch (...) {
    // A failure at any step leaves nothing half open: the query is closed, and rows and layout are
    // dropped, before the error goes on to the caller.
    FQuery->Close();
    ClearBuffers(true);
    throw;
  }
}

// Builds one definition for each result column from two sources: what the parser knows of the
// tables, found by alias, and what the server says of the result. Each column also gets a
// description in FResultFields, at the same index, which BindBuffers relies on.
void TZDataset::DefineFieldDefs() {
  FFieldDefs.Clear();
  FResultFields.Clear();
  FTableDatabase.clear();
  TSqlFields *parsed = FSqlParser->SqlFields();
  const int count = FQuery->FieldCount();
  // Where the server names the table and column of the result's columns,
  // one it names none for is an expression (i * 2, CONCAT(...)): nothing
  // typed into it could reach the server, so it takes no value. A route
  // that names no column (the HTTP tunnel) leaves every column as it is.
  bool namesColumns = false;
  for (int i = 0; i < count && !namesColumns; ++i) {
    QString db, table, field;
    namesColumns = GetFieldRealName(i, db, table, field);
  }
  for (int i = 0; i < count; ++i) {
    const QString alias = FQuery->FieldAlias(i);
    QString db, table, field;
    const bool known = GetFieldRealName(i, db, table, field);
    // The database is taken from the first column that belongs to the target table; later columns
    // do not change it.
    if (known && FTableDatabase.isEmpty() && TargetTable() &&
        SameText(TargetTable()->Name(), table))
      FTableDatabase = db;
    PFieldDesc source = parsed->FindByAlias(alias, false);
    // An alias alone can mislead: in a join the parser's "id" may belong to one table and the
    // result's to another. Where the server names a different table or column, the description is
    // dropped and the column is described from the result.
    if (source && known &&
        (QString::compare(source->Table, table, Qt::CaseInsensitive) != 0 ||
         QString::compare(source->Field, field, Qt::CaseInsensitive) != 0))
      source = nullptr;
    // A description of another type family keeps what it knows of the
    // column (default, key, identity), but the result's own type wins.
    bool ownType = !source;
    if (source && FQuery->FieldDataType(i) != ftUnknown) {
      // Groups types that differ only in width or form. A parsed ftSmallint and a result's
      // ftInteger are one family, so the parsed description keeps its type; ftWideString against
      // ftInteger are two, and then the result's type wins.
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
    PFieldDesc d = nullptr;
    TFieldType type;
    int size;
    if (source && !ownType) {
      d = FResultFields.AddDesc(source);
      type = source->FieldType;
      // Only the integer types become ftAutoInc. This applies without doEnableAutoInc, which
      // AdjustFieldDefType tests for identity columns and those it sees as ftInteger.
      if (source->AutoType == atAutoInc &&
          (type == ftSmallint || type == ftInteger || type == ftWord))
        type = ftAutoInc;
      size = (type == ftBCD || type == ftFMTBcd) ? source->Decimals : source->Length;
      if (type == ftTime || type == ftDateTime)
        size = source->Decimals;
      // A description with no decimals may just lack the figure, so the count of the result is
      // taken for times.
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
      // With no description, the column gets the real names where the server gives them. Otherwise
      // it has no table, and its alias stands in as the field name.
      d = FResultFields.Add(known ? table : QString(), known ? field : alias, alias, QString(),
                            type, std::max(FQuery->FieldSize(i), FQuery->FieldMaxSize(i)),
                            FQuery->FieldDecimals(i), atNone, true, FQuery->FieldReadOnly(i),
                            NoDefaultMarker(), btInternal, 0, FQuery->FieldPrecision(i));
    }
    d->Alias = alias;
    d->FieldNo = i;
    if (namesColumns && !known)
      d->ReadOnly = true;
    if (!source || ownType) {
      const TFieldType t = FQuery->FieldDataType(i);
      // The date flags are rebuilt from the result's type: the three bits are cleared first, so
      // that none is left from a description of another type, and the other flags stay.
      d->ExtraInfo =
          (d->ExtraInfo & ~(fiDate | fiTime | fiDateTime)) | (t == ftDate       ? fiDate
                                                              : t == ftTime     ? fiTime
                                                              : t == ftDateTime ? fiDateTime
                                                                                : 0);
    }
    AdjustResultColumn(i, d, type, size);
    // The hooks get a description only if the parser had one. For a column known from the result
    // alone they get null, and IsFieldRequired then answers false.
    const TFieldDesc *described = source ? d : nullptr;
    const bool required = IsFieldRequired(i, described);
    AdjustFieldDefType(described, type, size);
    if (type == ftGuid)
      size = 38;
    // Written back after the hooks have run, so that the description and the definition made below
    // agree on the type.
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
    // Calculated fields have no place in the record. Field numbers count from 1 while definitions
    // and descriptions count from 0, hence the subtraction in the lookups below.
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
  // The scratch record has the size of the old layout. It goes before BindFields changes that
  // layout and is made again when next needed.
  if (FScratch) {
    FCacheBuffer->FreeRecord(FScratch, false);
    delete[] reinterpret_cast<uint8_t *>(FScratch);
    FScratch = nullptr;
  }
  FSqlBuffer->BindFields(&FResultFields, infos);
  // A table from column number to description, which spares the field reads a search. Columns
  // without a field object stay null, and readers must test for that.
  FOffsetDescs.assign(size_t(FFieldDefs.Count()), nullptr);
  // The descriptions are new objects now. The new generation marks the change for whoever kept a
  // pointer to an earlier one.
  FOffsetDescsGeneration = NewDescsGeneration();
  FRecordTexts.assign(size_t(FFieldDefs.Count()), TRecordText());
  for (int i = 0; i < FSqlBuffer->SqlFields()->Count(); ++i) {
    const PFieldDesc d = FSqlBuffer->SqlFields()->GetItem(i);
    if (d->FieldNo >= 0 && d->FieldNo < FFieldDefs.Count())
      FOffsetDescs[size_t(d->FieldNo)] = d;
  }
  // A floating column that the server writes with a fixed count of
  // decimals keeps it for the display (below 31, the servers' mark of a
  // floating value).
  for (int i = 0; i < FFields.Count(); ++i)
    if (auto *f = dynamic_cast<TFloatField *>(FFields[i]);
        f && f->FieldNo() >= 1 && f->FieldNo() <= FResultFields.Count()) {
      const int decimals = FResultFields.GetItem(f->FieldNo() - 1)->Decimals;
      f->SetDecimals(decimals >= 0 && decimals < 31 ? decimals : -1);
    }
  // The descriptions keep the table and column found for the result.
  for (int i = 0; i < FSqlBuffer->SqlFields()->Count(); ++i) {
    PFieldDesc d = FSqlBuffer->SqlFields()->GetItem(i);
    if (d->FieldNo >= 0 && d->FieldNo < FResultFields.Count()) {
      const PFieldDesc r = FResultFields.GetItem(d->FieldNo);
      d->Table = r->Table;
      d->Field = r->Field;
      // Either side can make a column read-only, and neither can undo what the other has set.
      d->ReadOnly = r->ReadOnly || d->ReadOnly;
    }
  }
  FIndexDefs.Clear();
  // The first definition of a name wins. The parser separates field names by commas and the index
  // definitions by semicolons, so "a,b" becomes "a;b".
  for (const TZIndexDefinition &def : FSqlParser->UpdateIndexDefs())
    if (FIndexDefs.IndexOf(def.Name) < 0)
      FIndexDefs.Add(def.Name, QString(def.Fields).replace(u',', u';'), def.Options);
  FSqlBuffer->BindIndices(FSqlParser->SqlIndices());
  // Done last, because the cache takes over the layout that the row buffer has just been given.
  FCacheBuffer->SetCache(FSqlBuffer.get());
}

void TZDataset::UseSqlBuffer(std::unique_ptr<TSqlBuffer> Buffer) {
  // Refused while the dataset is open, since rows and fields depend on the buffer. The buffer
  // handed in is then destroyed with the parameter.
  if (!Buffer || Active())
    return;
  ClearBuffers(true);
  // The cache belongs to one row buffer: it is dropped before that buffer is replaced and created
  // anew from the next one.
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

// Does nothing, because the definitions need the result: InternalOpen builds them in
// DefineFieldDefs once the query is active.
void TZDataset::InternalInitFieldDefs() {}

// The answer of a route that knows no real names. With false for each column, DefineFieldDefs
// finds that the server names none and makes no column read-only for that reason.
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
    // Texts and bytes without a known length get 50, except ftFixedChar, which keeps 0. The types
    // of the default branch carry no size of their own and are set to 0.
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

// A value must be given only if the column refuses NULL and nothing else can fill it, neither an
// automatic value nor a default. Comparing with the marker keeps an empty default apart from no
// default at all.
bool TZDataset::IsFieldRequired(int, const TFieldDesc *FieldDesc) {
  return FieldDesc && !FieldDesc->IsNull && FieldDesc->AutoType == atNone &&
         FieldDesc->Default == NoDefaultMarker();
}

// These classes read straight from the record. For other types the platform's own class is made,
// whose values go through GetFieldData.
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
  case ftFloat:
    return std::make_unique<TZFloatField>();
  case ftFMTBcd:
    return std::make_unique<TZFMTBCDField>();
  case ftWideMemo:
    return std::make_unique<TZWideMemoField>();
  default:
    return TDataSet::CreateFieldOfType(DataType);
  }
}

// Without doReadOnlyPartialQuery each result may be edited. With it, the statement must read one
// table, and either all of its columns or the whole of a primary or unique key, because a row
// could not be found again on the server otherwise.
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
    // One key that is wholly present is enough. For a key over a and b, a result with only a does
    // not count, and the search goes on with the next index.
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

// Without Force only the rows go and the layout stays, as a requery of the same statement needs
// it. With Force the layout goes as well, and with it the scratch record and the tables made from
// the layout.
void TZDataset::ClearBuffers(bool Force) {
  // Nothing may point at the records any more.
  FActiveBuffer.Record = nullptr;
  FStateBuffer.Record = nullptr;
  if (Force) {
    FOffsetDescs.clear();
    FOffsetDescsGeneration = NewDescsGeneration();
    FRecordTexts.clear();
  }
  if (Force && FScratch) {
    FCacheBuffer->FreeRecord(FScratch, false);
    delete[] reinterpret_cast<uint8_t *>(FScratch);
    FScratch = nullptr;
  }
  FCacheBuffer->ClearBuffer(false);
  FSqlBuffer->ClearBuffer(Force);
  FUntoldRows.clear();
  if (Force)
    FCacheBuffer->SetCache(FSqlBuffer.get());
  FCurRec = -1;
}

void TZDataset::InternalClose() {
  TZBusyCursor cursor(HasOption(doHourGlass));
  FQuery->Close();
  // Done before DestroyFields, since the descriptions in the buffer point at the field objects.
  ClearBuffers(true);
  FSqlParser->Clear();
  FResultFields.Clear();
  if (DefaultFields())
    DestroyFields();
}

// While inactive or opening, the state alone does not tell: an opening may have been put off
// during loading. Then an active query or rows already held decide.
bool TZDataset::IsCursorOpen() const {
  return State() != dsInactive && State() != dsOpening
             ? true
             : (FQuery->Active() || FSqlBuffer->Count() > 0);
}

// Runs the statement through the transaction without opening a cursor; only the count of affected
// rows is kept.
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
  // Keeps fields and layout, since the same statement is run again and only its rows differ.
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
  // The key of the current row is taken before the query is closed and the rows are cleared;
  // afterwards there would be nothing to read it from.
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
  // Reads about as many rows as were held before, not the whole result: with 200 rows held, 200
  // are read again at most, and the rest follows on demand.
  for (int i = 0; i < n && !FQuery->Eof(); ++i)
    FetchNextRecord();
  DoProgress(psEnding, ppFetching, FSqlBuffer->Count());
  FSqlBuffer->SortRestore();
  if (!keyFields.isEmpty()) {
    // Looks for the old row by its key. If it is gone, or beyond the rows read, FCurRec stays -1,
    // before the first row.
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

Q_NEVER_INLINE bool TZDataset::FilterAccepts(int Index) {
  // A handler and an expression may both be set, and a row must pass both. The handler runs first
  // and its refusal ends the test.
  if (Filtered() && OnFilterRecord && !HasOption(doSqlFilter)) {
    const bool savedNew = FNewValueState;
    const int savedCur = FCurRec;
    // The handler reads fields as if the tested row were the current one. Both values are saved
    // and put back also on an exception, otherwise the dataset would stay on a row the user never
    // went to.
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
  // FForceFilter makes the expression count even while Filtered is off; the handler above has no
  // such exception.
  if ((Filtered() || FForceFilter) && !HasOption(doSqlFilter) && !FParser.Equation().isEmpty()) {
    const PRecordData r = FSqlBuffer->GetItem(Index);
    TSqlFields *fields = FSqlBuffer->SqlFields();
    for (int v = 0; v < FParser.VarCount(); ++v) {
      const QString name = FParser.GetVarName(v);
      const PFieldDesc d = fields->FindByAlias(name, false);
      // A variable that names no column keeps the value it had in the parser.
      if (!d)
        continue;
      const QVariant stored = BufferToPlatform(d, r);
      FParser.SetVar(name, !stored.isValid() ? Null()
                           : d->FieldObj     ? d->FieldObj->ValueOf(stored)
                                             : stored);
    }
    const QVariant result = FParser.Evalute();
    // A boolean decides directly and NULL rejects the row. Anything else is read as a number, with
    // a comma taken as the decimal point: "0,0" is 0 and rejects, 3 accepts. A text that is no
    // number counts as -1 and so accepts.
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
  // Asked anew each time and not kept in a variable, because FetchRow adds rows while the loop
  // runs.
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
    // From the place before the first row the search starts at row 0. If the current row is
    // hidden, the next visible one is taken.
    VisibleFrom(std::max(FCurRec, 0), grError);
    break;
  case gmNext:
    VisibleFrom(FCurRec + 1, grEOF);
    break;
  case gmPrior:
    // After InternalLast FCurRec equals the count, so with 5 rows the search starts at index 4.
    // The min also covers a position left behind by rows that have gone.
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
    // The position moves only when a row was found. At either end FCurRec and the buffer stay as
    // they were.
    FCurRec = pos;
    PointBufferAt(FSqlBuffer->GetItem(pos), Buffer);
  } else if (result == grError && DoCheck) {
    DatabaseError(QStringLiteral("No more records"));
  }
  return result;
}

void TZDataset::InternalFirst() {
  // Stands before the first row, so that the next gmNext begins at row 0.
  FCurRec = -1;
}

void TZDataset::InternalLast() {
  // The last row is known only when all are read. FCurRec then stands one past it, where gmPrior
  // finds it.
  FetchRemainingRows(true);
  FCurRec = FSqlBuffer->Count();
}

int TZDataset::RecordCount() {
  if (!Active() && !FQuery->Active())
    return 0;
  const bool linkFiltered = FSqlBuffer->FilterFieldCount() > 0;
  // With no filter nothing more is fetched: at the end of the result the rows held are the count,
  // before that the larger of the server's count and the rows held.
  if (!linkFiltered && !LocalFilterActive()) {
    if (FQuery->Eof())
      return FSqlBuffer->Count();
    return static_cast<int>(std::max<qint64>(FQuery->RecordCount(), FSqlBuffer->Count()));
  }
  // A filtered count needs all rows, so this can be slow on a large result. For a link filter
  // alone the buffer's Count is the answer; a local filter has to be tested row by row.
  FetchRemainingRows(true);
  if (!LocalFilterActive())
    return FSqlBuffer->Count();
  int n = 0;
  for (int i = 0; i < FSqlBuffer->Count(); ++i)
    if (IsRecordVisible(i))
      ++n;
  return n;
}

bool TZDataset::IsFirstRecord() {
  if (TDataSet::IsFirstRecord())
    return true;
  // A record being inserted stands before the current one; without a cache
  // the rows before cannot be read again.
  if (State() == dsInsert || !KeepsFetchedRows())
    return false;
  // Rows that the filter hides do not count: the current record is the first when no visible one
  // stands before it.
  for (int i = std::min(FCurRec, FSqlBuffer->Count()) - 1; i >= 0; --i)
    if (IsRecordVisible(i))
      return false;
  return true;
}

bool TZDataset::IsLastRecord() {
  if (TDataSet::IsLastRecord())
    return true;
  // Rows still to read (or read by a thread now) may hold more records.
  if (State() == dsInsert || !KeepsFetchedRows() || InThreadWork() || !FQuery->Eof())
    return false;
  for (int i = FCurRec + 1; i < FSqlBuffer->Count(); ++i)
    if (IsRecordVisible(i))
      return false;
  return true;
}

int TZDataset::RecNo() {
  // Numbers start at 1 and follow the position among the rows held, hidden ones included. Before
  // the first row the answer is 1 if there are rows and 0 if there are none.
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
  // A number past the end goes to the last row: 10 asked of 4 rows gives index 3. With no rows the
  // result is -1.
  FCurRec = std::min(Value - 1, FSqlBuffer->Count() - 1);
  if (Active())
    Resync(0);
}

void TZDataset::Resync(TResyncMode Mode) {
  // The remembered place is dropped because rows may have changed their order or visibility.
  // SkipBlobs returns to its saved value, not to false, so a call nested in another one does not
  // end the outer one's setting.
  FVisiblePlace = TVisiblePlace();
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
  FVisiblePlace = TVisiblePlace();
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
// A bookmark is the raw bytes of the record's Index. Any other size is refused and leaves Index as
// it was, so callers either set it beforehand or read it only after a true result.
bool BookmarkIndex(const TBookmark &Bookmark, int32_t &Index) {
  if (Bookmark.size() != sizeof(int32_t))
    return false;
  std::memcpy(&Index, Bookmark.constData(), sizeof(int32_t));
  return true;
}
} // namespace

// Whether the record at the current position is the one of the bookmark's
// index. Moving from the current record is the common case (every step of
// a walk): no search for it.
Q_ALWAYS_INLINE bool TZDataset::AtBookmarkIndex(int32_t Index) const {
  return FCurRec >= 0 && FCurRec < FSqlBuffer->Count() &&
         FSqlBuffer->GetItem(FCurRec)->Index == Index;
}

void TZDataset::InternalGotoBookmark(const TBookmark &Bookmark) {
  // Starts at -1, so a bookmark of the wrong size falls through to the error below. A valid one
  // names the record's Index, which IndexOfIndex turns into its present position.
  int32_t index = -1;
  BookmarkIndex(Bookmark, index);
  if (AtBookmarkIndex(index))
    return;
  const int pos = index >= 0 ? FSqlBuffer->IndexOfIndex(index) : -1;
  if (pos < 0)
    DatabaseError(QStringLiteral("Bookmark not found"));
  FCurRec = pos;
}

void TZDataset::InternalSetToRecord(const TRecordBuffer &Buffer) {
  // (A move asks this first: the position stands where it is the record's.)
  int32_t index;
  if (Buffer.Bookmark.isEmpty() ||
      (BookmarkIndex(Buffer.Bookmark, index) && AtBookmarkIndex(index)))
    return;
  InternalGotoBookmark(Buffer.Bookmark);
}

bool TZDataset::BookmarkValid(const TBookmark &Bookmark) {
  int32_t index;
  if (!Active() || !BookmarkIndex(Bookmark, index) || index < 0)
    return false;
  try {
    // A failing search counts as an invalid bookmark, so that the question itself raises nothing.
    return FSqlBuffer->IndexOfIndex(index) >= 0;
  } catch (...) {
    return false;
  }
}

int TZDataset::CompareBookmarks(const TBookmark &B1, const TBookmark &B2) {
  int32_t a, b;
  if (!BookmarkIndex(B1, a) || !BookmarkIndex(B2, b) || a == b)
    return 0;
  // Compares the present positions and not the indexes, since sorting can put a later record
  // first. Malformed bookmarks compare as equal.
  return FSqlBuffer->IndexOfIndex(a) < FSqlBuffer->IndexOfIndex(b) ? -1 : 1;
}

bool TZDataset::GetRecordAt(int RecIndex, TRecordBuffer &Buffer) {
  if (RecIndex < 0)
    return false;
  // The record being edited shows its new values; a record being inserted
  // is not among the rows yet (InsertingRecordIndex tells where it goes).
  if (RecIndex == FCurRec && HasActiveRecord() && State() == dsEdit) {
    Buffer = FActiveBuffer;
    return true;
  }
  int visible = -1;
  // Without a local filter the index is the row's position, and rows are read until it exists.
  // With one it counts visible rows only, and VisibleRowAt has to find the row.
  if (!LocalFilterActive()) {
    while (RecIndex >= FSqlBuffer->Count() && !FQuery->Eof())
      FetchRow();
    if (RecIndex >= FSqlBuffer->Count())
      return false;
    visible = RecIndex;
  } else {
    visible = VisibleRowAt(RecIndex);
    if (visible < 0)
      return false;
  }
  // The values start out NULL; a buffer read again (a grid reads one per
  // cell) mostly holds NULLs already, which are left as they are.
  const int count = RecordValueCount();
  if (Buffer.Values.size() != count)
    Buffer.Values.resize(count);
  for (QVariant &value : Buffer.Values)
    if (value.isValid())
      value = QVariant();
  // The buffer refers to the row in place, so the cleared values are not filled for its columns.
  // Calculated fields come after this, as they may read the record.
  PointBufferAt(FSqlBuffer->GetItem(visible), Buffer);
  CalculateFields(Buffer);
  return true;
}

int TZDataset::VisibleRowAt(int RecIndex) {
  // A place found before serves while only the filter expression decides
  // (a filter event may look at anything) and the rows are as they were.
  TVisiblePlace &place = FVisiblePlace;
  const bool keep = !OnFilterRecord && KeepsFetchedRows();
  // The place counts only for the same buffer, row count and expression. Anything else could have
  // moved the visible rows, and the search starts over.
  if (!keep || place.Buffer != FSqlBuffer.get() || place.Rows != FSqlBuffer->Count() ||
      place.Row >= FSqlBuffer->Count() || place.Equation != FParser.Equation())
    place = TVisiblePlace();
  int seen = -1;
  int row = 0;
  // Going back pays only if the target is nearer to the place than to the start: from place 100,
  // row 60 is sought backwards and row 40 from the beginning.
  if (place.Visible >= 0 && RecIndex < place.Visible && RecIndex >= place.Visible / 2) {
    // Back from the place: a grid scrolled up.
    seen = place.Visible;
    // seen starts at the place's own number, so the first visible row before it becomes one less,
    // as it should.
    for (int i = place.Row - 1; i >= 0; --i)
      if (IsRecordVisible(i) && --seen == RecIndex) {
        place.Visible = RecIndex;
        place.Row = i;
        return i;
      }
    place = TVisiblePlace();
    seen = -1;
  } else if (place.Visible >= 0 && RecIndex >= place.Visible) {
    // The row of the place is tested once more, hence the start at one less: asking for the same
    // index again matches at the first step.
    seen = place.Visible - 1;
    row = place.Row;
  }
  for (int i = row;; ++i) {
    while (i >= FSqlBuffer->Count() && !FQuery->Eof())
      FetchRow();
    if (i >= FSqlBuffer->Count())
      return -1;
    if (IsRecordVisible(i) && ++seen == RecIndex) {
      if (keep) {
        place.Visible = RecIndex;
        place.Row = i;
        place.Rows = FSqlBuffer->Count();
        place.Buffer = FSqlBuffer.get();
        place.Equation = FParser.Equation();
      }
      return i;
    }
  }
}

// Counts only what has been read and fetches nothing, unlike RecordCount under a filter.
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
  // Stops early at the end of the result, so fewer than Count rows may be added.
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
    // Only the size is made right here. The column values are not copied; PointBufferAt ties the
    // buffer to the record they are read from.
    if (FStateBuffer.Values.size() != RecordValueCount())
      FStateBuffer.Values.resize(RecordValueCount());
    PointBufferAt(r, FStateBuffer);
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
      // For a column of the record the answer here is final, and NULL is false. Fields without a
      // description, such as calculated ones, go on to the base class.
      if (!r || FSqlBuffer->GetFieldNull(d, r))
        return false;
      Value = BufferToPlatform(d, r);
      return true;
    }
  }
  return TDataSet::GetFieldData(Field, Value);
}

// As GetFieldData, from the record's NULL flag.
bool TZDataset::GetFieldIsNull(const TField *Field) {
  const TDataSetState state = FNewValueState ? dsNewValue : State();
  if (state == dsNewValue || state == dsCurValue || state == dsOldValue) {
    if (const TFieldDesc *d = FieldDescOf(Field)) {
      const TRecordData *r = StateRecord();
      return !r || FSqlBuffer->GetFieldNull(d, r);
    }
    return TDataSet::GetFieldIsNull(Field);
  }
  const TRecordBuffer *buffer = GetActiveRecBuf();
  const int offset = Field->Offset();
  if (!buffer || !buffer->Record || offset < 0 || offset >= FieldDefs()->Count())
    return TDataSet::GetFieldIsNull(Field);
  // A column without a description has nothing stored and counts as NULL.
  return offset >= int(FOffsetDescs.size()) || !FOffsetDescs[offset] ||
         FSqlBuffer->GetFieldNull(FOffsetDescs[offset],
                                  static_cast<const TRecordData *>(buffer->Record));
}

void TZDataset::SetFieldData(TField *Field, const QVariant &Value) {
  // In the new value state the value goes straight into the current row and not into the edit
  // buffer. Without a description or a row, the base class takes it.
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
  // Before a layout exists there is nothing to check against, and the value is taken as it is.
  if (!d || FSqlBuffer->RecBufSize() == 0)
    return Value;
  return CheckedValue(d, Value);
}

bool TZDataset::GetChangeValue(const TField *Field, bool Old, QVariant &Value) {
  const TRecordData *row = CurrentRecord();
  const TFieldDesc *d = FieldDescOf(Field);
  if (!row || !d)
    return false;
  // The old value comes from the cached copy if the row has one. For an unchanged row both
  // questions read the same record.
  if (Old) {
    const int c = FindCache(row->Index);
    if (c >= 0)
      row = FCacheBuffer->GetItem(c);
  }
  Value = BufferToPlatform(d, row);
  // NULL is reported as false, just like a missing row or field, so the caller cannot tell these
  // apart from the result.
  if (!Value.isValid())
    return false;
  Value = Field->ValueOf(Value);
  return true;
}

// Fields of other datasets give null, and so do fields without a column in the record. Callers use
// this to choose the base class's way.
TFieldDesc *TZDataset::FieldDescOf(const TField *Field) const {
  if (!Field || Field->DataSet() != this)
    return nullptr;
  return FSqlBuffer->SqlFields()->FindByField(Field);
}

QString TZDataset::GetFieldStrType(const QString &FieldName) {
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    // The name must match exactly, case included. An empty string is returned when no field has
    // it.
    if (d->FieldObj && d->FieldObj->FieldName() == FieldName)
      return d->TypeName;
  }
  return QString();
}

int TZDataset::GetFieldExtraInfo(const TField *Field) const {
  const TFieldDesc *d = FieldDescOf(Field);
  return d ? d->ExtraInfo : 0;
}
