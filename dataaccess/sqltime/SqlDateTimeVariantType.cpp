/*
 * Makes the SQL date-time record a custom Variant type that can be cast, compared, added,
 * subtracted and streamed. TSqlDateTimeData wraps the record, and its sums and differences end in
 * Combine; TSqlDateTimeVariantType hands operators, streaming and casts to other types to the
 * SqlVariantData templates. A single Holder owns the type and registers the Qt converters, and the
 * functions that create or recognise such Variants go through it first. Text is read and written
 * under the process-wide format settings.
 */
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"

#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "dataaccess/sqltime/SqlVariantData.h"
#include "platform/rtl/Streams.h"

#include <QDateTime>

#include <cstdlib>

namespace {

// Working copy of the fields wide enough for sums.
struct Fields {
  // Signed as well as wide: 3 less 5 months gives -2, which the record's unsigned Month could not
  // hold until the borrow is done.
  qint64 Year, Month, Day, Hour, Minute, Second, Fractions;
};

Fields ToFields(const TSqlDateTime &v) {
  return {v.Year, v.Month, v.Day, v.Hour, v.Minute, v.Second, v.Fractions};
}

// Moves whole ranges of `field` into `next` so that field ends in [low, low + range).
void Carry(qint64 &field, qint64 &next, qint64 low, qint64 range) {
  // C++ division rounds toward zero, so a negative remainder needs one step more. Seconds at -1
  // give q = 0, then -1: the field becomes 59 and the minute loses 1. With low 1, month 13 becomes
  // month 1 of the next year.
  qint64 shifted = field - low;
  qint64 q = shifted / range;
  if (shifted % range < 0)
    --q;
  field -= q * range;
  next += q;
}

// Carries and borrows of a date-time that has a date. Every field is brought
// into its range whichever way it left it, so that operands with negative
// fields (an interval added to a date) also come out right.
void NormaliseDated(Fields &f) {
  // The order runs from the smallest field up, because each carry changes the next field. Months
  // are settled before days, as DaysInAMonth needs a month from 1 to 12 and the right year.
  Carry(f.Fractions, f.Second, 0, 1000000000);
  Carry(f.Second, f.Minute, 0, 60);
  Carry(f.Minute, f.Hour, 0, 60);
  Carry(f.Hour, f.Day, 0, 24);
  Carry(f.Month, f.Year, 1, 12);
  // Days overflow month by month, each with its own length. 31 January 2024 plus one month arrives
  // here as 31 February, is cut by 29 and ends as 2 March.
  while (f.Day > DaysInAMonth(int(f.Year), int(f.Month))) {
    f.Day -= DaysInAMonth(int(f.Year), int(f.Month));
    ++f.Month;
    Carry(f.Month, f.Year, 1, 12);
  }
  // A borrow takes the length of the month before. 1 March 2024 01:00 less 2 hours arrives as day
  // 0, 23:00, and becomes 29 February 23:00.
  while (f.Day < 1) {
    --f.Month;
    Carry(f.Month, f.Year, 1, 12);
    f.Day += DaysInAMonth(int(f.Year), int(f.Month));
  }
}

TSqlDateTime FromFields(const Fields &f) {
  TSqlDateTime v;
  v.Year = int16_t(f.Year);
  v.Month = uint8_t(f.Month);
  v.Day = uint8_t(f.Day);
  v.Hour = int16_t(f.Hour);
  v.Minute = int8_t(f.Minute);
  v.Second = int8_t(f.Second);
  v.Fractions = int32_t(f.Fractions);
  return v;
}

bool HasDate(const TSqlDateTime &v) {
  return v.Year != 0 || v.Month != 0 || v.Day != 0;
}

bool IsPartialDate(const TSqlDateTime &v) {
  return HasDate(v) && (v.Month == 0 || v.Day == 0);
}

// sign is 1 to add and -1 to subtract. The operands pick the arithmetic: two times, a left date
// with month or day 0, or a calendar date.
TSqlDateTime Combine(const TSqlDateTime &a, const TSqlDateTime &b, int sign) {
  const Fields x = ToFields(a), y = ToFields(b);
  Fields f{x.Year + sign * y.Year,          x.Month + sign * y.Month,   x.Day + sign * y.Day,
           x.Hour + sign * y.Hour,          x.Minute + sign * y.Minute, x.Second + sign * y.Second,
           x.Fractions + sign * y.Fractions};
  if (!HasDate(a) && !HasDate(b)) {
    // Two times: exact arithmetic on the signed time, hours beyond a day kept.
    return NanoSecondsToSqlTime(SqlTimeToNanoSeconds(a) + sign * SqlTimeToNanoSeconds(b));
  }
  if (IsPartialDate(a)) {
    // A date with month or day 0 has no calendar to carry into: only the
    // time of day is brought into range.
    Carry(f.Fractions, f.Second, 0, 1000000000);
    Carry(f.Second, f.Minute, 0, 60);
    // The hour is not carried on into the day: 23:30 plus 1:00 gives 24:30 on the same date.
    Carry(f.Minute, f.Hour, 0, 60);
    return FromFields(f);
  }
  NormaliseDated(f);
  return FromFields(f);
}

// v must hold a TSqlDateTimeData, since the cast is unchecked. The reference points into v and is
// good only while v is alive and unchanged.
const TSqlDateTimeData &DataOf(const QVariant &v) {
  return *static_cast<const TSqlDateTimeData *>(v.constData());
}

// A double, a Qt date or date-time, or an ordinal; single floats and other
// types are not taken as date-times.
bool IsPlatformDateTime(const QVariant &v) {
  return v.metaType().id() == QMetaType::Double || VarIsOrdinal(v) ||
         v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate;
}

TDateTime PlatformDateTimeOf(const QVariant &v) {
  if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate) {
    const QDateTime dt = v.toDateTime();
    if (!dt.isValid())
      VarCastError();
    const QDate d = dt.date();
    const QTime t = dt.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
  }
  return v.toDouble();
}

TDateTime ToPlatformDateTime(const QVariant &v) {
  if (IsPlatformDateTime(v))
    return PlatformDateTimeOf(v);
  if (VarIsClear(v))
    VarCastError();
  // ok tells a failed conversion from a real 0. A single float passes here, so Cast takes it,
  // although VarToSqlDateTime does not.
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok)
    VarCastError();
  return d;
}

void RegisterConverters() {
  QMetaType::registerConverter<TSqlDateTimeData, QString>(
      [](const TSqlDateTimeData &d) { return d.AsString(); });
  // Conversions that can fail answer false instead of raising through Qt.
  QMetaType::registerConverterFunction(
      [](const void *from, void *to) {
        try {
          *static_cast<double *>(to) = static_cast<const TSqlDateTimeData *>(from)->AsDateTime();
          return true;
        } catch (const Exception &) {
          return false;
        }
      },
      QMetaType::fromType<TSqlDateTimeData>(), QMetaType::fromType<double>());
  QMetaType::registerConverterFunction(
      [](const void *from, void *to) {
        TSqlDateTime v;
        if (!TryStrToSqlDateTime(*static_cast<const QString *>(from), v))
          return false;
        *static_cast<TSqlDateTimeData *>(to) = TSqlDateTimeData(v);
        return true;
      },
      QMetaType::fromType<QString>(), QMetaType::fromType<TSqlDateTimeData>());
  QMetaType::registerConverter<double, TSqlDateTimeData>(
      [](const double &d) { return TSqlDateTimeData(d); });
}

struct TypeHolder {
  TSqlDateTimeVariantType Type;
  TypeHolder() { RegisterConverters(); }
};

TypeHolder &Holder() {
  // Built on the first call, which makes it usable from static initialisers in other units that
  // run before Registered.
  static TypeHolder holder;
  return holder;
}

// The type is registered at program start; the holder's destruction at
// program end withdraws it.
[[maybe_unused]] const bool Registered = (Holder(), true);

} // namespace

TSqlDateTimeData::TSqlDateTimeData(TDateTime value) : FDateTime(DateTimeToSqlDateTime(value)) {}

TSqlDateTimeData::TSqlDateTimeData(const QString &text) : FDateTime(StrToSqlDateTime(text)) {}

int SqlFractionDigits(int32_t fractions) {
  qint64 f = std::llabs(qint64(fractions));
  // Zero must leave here, as the loop below would never end on it. 250000000 loses seven zeros and
  // gives 2 digits; 1 keeps all 9.
  if (f == 0)
    return 0;
  int digits = 9;
  while (f % 10 == 0) {
    f /= 10;
    --digits;
  }
  return digits;
}

QString TSqlDateTimeData::AsString() const {
  return SqlDateTimeToStr(FDateTime, SqlFractionDigits(FDateTime.Fractions));
}

TVarCompareResult TSqlDateTimeData::Compare(const TSqlDateTimeData &other) const {
  const TSqlDateTime &a = FDateTime, &b = other.FDateTime;
  const qint64 x[7] = {a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second, a.Fractions};
  const qint64 y[7] = {b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second, b.Fractions};
  for (int i = 0; i < 7; ++i) {
    if (x[i] < y[i])
      return crLessThan;
    if (x[i] > y[i])
      return crGreaterThan;
  }
  return crEqual;
}

void TSqlDateTimeData::DoAdd(const TSqlDateTimeData &other) {
  FDateTime = Combine(FDateTime, other.FDateTime, 1);
}

void TSqlDateTimeData::DoSubtract(const TSqlDateTimeData &other) {
  FDateTime = Combine(FDateTime, other.FDateTime, -1);
}

QDataStream &operator<<(QDataStream &out, const TSqlDateTimeData &value) {
  // The record is laid out little-endian first and written raw, so the byte order set on the
  // stream has no effect. operator>> accepts only data that starts with the same two bytes.
  unsigned char bytes[14] = {10, 12};
  SqlDateTimeToBytes(value.Value(), bytes + 2);
  out.writeRawData(reinterpret_cast<const char *>(bytes), 14);
  return out;
}

QDataStream &operator>>(QDataStream &in, TSqlDateTimeData &value) {
  unsigned char bytes[14];
  if (in.readRawData(reinterpret_cast<char *>(bytes), 14) != 14 || bytes[0] != 10 ||
      bytes[1] != 12) {
    // A short read or a wrong start marks the stream as corrupt and leaves the zero value, not a
    // partly filled one.
    in.setStatus(QDataStream::ReadCorruptData);
    value = TSqlDateTimeData();
    return in;
  }
  value = TSqlDateTimeData(SqlDateTimeFromBytes(bytes + 2));
  return in;
}

TSqlDateTimeVariantType::TSqlDateTimeVariantType()
    : TCustomVariantType(QMetaType::fromType<TSqlDateTimeData>()) {}

QVariant TSqlDateTimeVariantType::Cast(const QVariant &source) const {
  if (source.metaType() == MetaType())
    return source;
  // Strings are parsed as date-time text here; left to the last line, "1.5" would be read as a
  // number of days.
  if (VarIsStr(source))
    return QVariant::fromValue(TSqlDateTimeData(source.toString()));
  // An interval stays a signed time (no date), so that it can be added to or
  // subtracted from a date-time.
  if (VarIsSqlTimeInterval(source))
    return QVariant::fromValue(TSqlDateTimeData(VarToSqlTimeInterval(source)));
  return QVariant::fromValue(TSqlDateTimeData(ToPlatformDateTime(source)));
}

QVariant TSqlDateTimeVariantType::CastTo(const QVariant &source, QMetaType target) const {
  return SqlVariantData::CastTo<TSqlDateTimeData>(source, target);
}

void TSqlDateTimeVariantType::BinaryOp(QVariant &left, const QVariant &right, TVarOp op) const {
  SqlVariantData::BinaryOp<TSqlDateTimeData>(left, right, op);
}

TVarCompareResult TSqlDateTimeVariantType::Compare(const QVariant &left,
                                                   const QVariant &right) const {
  return DataOf(left).Compare(DataOf(right));
}

void TSqlDateTimeVariantType::StreamIn(QVariant &dest, TStream &stream) const {
  SqlVariantData::StreamIn<TSqlDateTimeData>(dest, stream);
}

void TSqlDateTimeVariantType::StreamOut(const QVariant &source, TStream &stream) const {
  SqlVariantData::StreamOut<TSqlDateTimeData>(source, stream);
}

const TSqlDateTimeVariantType &SqlDateTimeVariantType() {
  return Holder().Type;
}

int VarSqlDateTime() {
  return SqlDateTimeVariantType().VarType();
}

bool VarIsSqlDateTime(const QVariant &v) {
  return v.metaType().id() == VarSqlDateTime();
}

QVariant VarSqlDateTimeCreate(const TSqlDateTime &value) {
  // Ensures the type is registered even when the call comes before this unit's own start-up has
  // run.
  Holder();
  return QVariant::fromValue(TSqlDateTimeData(value));
}

void VarSqlDateTimeFromValue(QVariant &v, const TSqlDateTime &value) {
  v = QVariant();
  v = VarSqlDateTimeCreate(value);
}

void VarSqlDateTimeFromDateTime(QVariant &v, TDateTime value) {
  v = QVariant();
  Holder();
  v = QVariant::fromValue(TSqlDateTimeData(value));
}

// NULL and unassigned give the zero date without an error. Text that cannot be parsed raises, and
// a kind of value with no branch here, a time interval for one, ends in VarCastError, which does
// not return.
TSqlDateTime VarToSqlDateTime(const QVariant &v) {
  if (VarIsClear(v))
    return EmptySqlDateTime;
  if (VarIsStr(v))
    return TSqlDateTimeData(v.toString()).Value();
  if (IsPlatformDateTime(v))
    return DateTimeToSqlDateTime(PlatformDateTimeOf(v));
  if (VarIsSqlDateTime(v))
    return DataOf(v).Value();
  VarCastError();
}
