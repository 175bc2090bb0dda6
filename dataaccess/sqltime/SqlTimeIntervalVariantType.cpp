/*
 * Registers signed SQL time intervals as a Variant type and converts them to and from texts,
 * numbers and date-times. Values come in through the TSqlTimeIntervalData constructors, which keep
 * only the time fields; addition, subtraction and comparison then work on a nanosecond count. A
 * single static holder owns the type and its converters, and a constant initialised at program
 * start sees that it is built.
 */
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"

#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlVariantData.h"
#include "platform/rtl/Streams.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>

namespace {

// The cast is unchecked, so v must hold a TSqlTimeIntervalData; the reference points into v.
const TSqlTimeIntervalData &DataOf(const QVariant &v) {
  return *static_cast<const TSqlTimeIntervalData *>(v.constData());
}

TSqlDateTime IntervalOfDateTime(TDateTime value) {
  // Below one day the sign is kept: -0.25 is -21600000 ms and gives -06:00. From one day up the
  // number also holds a date, so 2.25 gives just 06:00.
  if (std::fabs(value) < 1)
    return NanoSecondsToSqlTime(qint64(std::llround(value * MSecsPerDay)) * 1000000);
  return SqlDateTimeTimePart(DateTimeToSqlDateTime(value));
}

bool IsPlatformDateTime(const QVariant &v) {
  // An ordinal counts whole days and so ends up as a zero interval.
  return v.metaType().id() == QMetaType::Double || VarIsOrdinal(v) ||
         v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate;
}

TDateTime PlatformDateTimeOf(const QVariant &v) {
  if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate) {
    const QDateTime dt = v.toDateTime();
    if (!dt.isValid())
      VarCastError();
    // Rebuilt from the calendar and clock fields, so no shift to UTC gets in.
    const QTime t = dt.time();
    return EncodeDateTime(dt.date().year(), dt.date().month(), dt.date().day(), t.hour(),
                          t.minute(), t.second(), t.msec());
  }
  return v.toDouble();
}

void RegisterConverters() {
  QMetaType::registerConverter<TSqlTimeIntervalData, QString>(
      [](const TSqlTimeIntervalData &d) { return d.AsString(); });
  // Conversions that can fail answer false instead of raising through Qt.
  QMetaType::registerConverterFunction(
      [](const void *from, void *to) {
        try {
          *static_cast<double *>(to) =
              static_cast<const TSqlTimeIntervalData *>(from)->AsDateTime();
          return true;
        } catch (const Exception &) {
          return false;
        }
      },
      QMetaType::fromType<TSqlTimeIntervalData>(), QMetaType::fromType<double>());
  QMetaType::registerConverterFunction(
      [](const void *from, void *to) {
        TSqlDateTime v;
        if (!TryStrToSqlDateTime(*static_cast<const QString *>(from), v))
          return false;
        *static_cast<TSqlTimeIntervalData *>(to) = TSqlTimeIntervalData(SqlDateTimeTimePart(v));
        return true;
      },
      QMetaType::fromType<QString>(), QMetaType::fromType<TSqlTimeIntervalData>());
}

struct TypeHolder {
  TSqlTimeIntervalVariantType Type;
  TypeHolder() { RegisterConverters(); }
};

// Built once, on the first call, so the type can be used even from another file's static
// initialiser.
TypeHolder &Holder() {
  static TypeHolder holder;
  return holder;
}

[[maybe_unused]] const bool Registered = (Holder(), true);

} // namespace

// Hours are not limited, so 30:15:00 passes while a minute of 60 does not.
bool IsValidSqlTimeInterval(const TSqlDateTime &v) {
  return v.Year == 0 && v.Month == 0 && v.Day == 0 && v.Minute <= 59 && v.Second <= 59;
}

void CheckSqlTimeInterval(const TSqlDateTime &value) {
  if (!IsValidSqlTimeInterval(value))
    throw EConvertError(QStringLiteral("Invalid SQL time interval value"));
}

TSqlTimeIntervalData::TSqlTimeIntervalData(TDateTime value) : FTime(IntervalOfDateTime(value)) {}

TSqlTimeIntervalData::TSqlTimeIntervalData(const QString &text)
    : FTime(SqlDateTimeTimePart(StrToSqlDateTime(text))) {}

TSqlTimeIntervalData::TSqlTimeIntervalData(const TSqlDateTime &value) {
  // Runs before the assignment, so a record with a date raises instead of losing it unnoticed.
  CheckSqlTimeInterval(value);
  FTime = SqlDateTimeTimePart(value);
}

// Each field can carry a minus sign, so the magnitude is encoded first and the sign put on last:
// -01:30:00 gives -0.0625. Fractions are nanoseconds, cut to whole milliseconds: 1999999 becomes
// 1.
TDateTime TSqlTimeIntervalData::AsDateTime() const {
  const TDateTime t = EncodeTime(std::abs(int(FTime.Hour)), std::abs(int(FTime.Minute)),
                                 std::abs(int(FTime.Second)), std::abs(FTime.Fractions) / 1000000);
  return SqlTimeSign(FTime) < 0 ? -t : t;
}

QString TSqlTimeIntervalData::AsString() const {
  return SqlTimeToStr(FTime, SqlFractionDigits(FTime.Fractions));
}

void TSqlTimeIntervalData::SetAsString(const QString &text) {
  // Only the time is kept, so that the value stays a valid interval.
  FTime = SqlDateTimeTimePart(StrToSqlDateTime(text));
}

TVarCompareResult TSqlTimeIntervalData::Compare(const TSqlTimeIntervalData &other) const {
  const qint64 a = SqlTimeToNanoSeconds(FTime), b = SqlTimeToNanoSeconds(other.FTime);
  return a < b ? crLessThan : (a > b ? crGreaterThan : crEqual);
}

// Carries come out of the conversion back: 00:45 + 00:30 is 4500 s, hence 01:15.
void TSqlTimeIntervalData::DoAdd(const TSqlTimeIntervalData &other) {
  FTime = NanoSecondsToSqlTime(SqlTimeToNanoSeconds(FTime) + SqlTimeToNanoSeconds(other.FTime));
}

// The result may be negative: 01:00 - 02:30 gives -01:30.
void TSqlTimeIntervalData::DoSubtract(const TSqlTimeIntervalData &other) {
  FTime = NanoSecondsToSqlTime(SqlTimeToNanoSeconds(FTime) - SqlTimeToNanoSeconds(other.FTime));
}

QDataStream &operator<<(QDataStream &out, const TSqlTimeIntervalData &value) {
  unsigned char bytes[14] = {10, 12};
  SqlDateTimeToBytes(value.Value(), bytes + 2);
  out.writeRawData(reinterpret_cast<const char *>(bytes), 14);
  return out;
}

QDataStream &operator>>(QDataStream &in, TSqlTimeIntervalData &value) {
  unsigned char bytes[14];
  if (in.readRawData(reinterpret_cast<char *>(bytes), 14) != 14 || bytes[0] != 10 ||
      bytes[1] != 12) {
    in.setStatus(QDataStream::ReadCorruptData);
    value = TSqlTimeIntervalData();
    return in;
  }
  const TSqlDateTime v = SqlDateTimeFromBytes(bytes + 2);
  // Tested here because the constructor below would raise on a bad record, while this reader
  // reports through the stream status.
  if (!IsValidSqlTimeInterval(v)) {
    in.setStatus(QDataStream::ReadCorruptData);
    value = TSqlTimeIntervalData();
    return in;
  }
  value = TSqlTimeIntervalData(v);
  return in;
}

TSqlTimeIntervalVariantType::TSqlTimeIntervalVariantType()
    : TCustomVariantType(QMetaType::fromType<TSqlTimeIntervalData>()) {}

// An SQL date-time gives its time part straight from the record, without a platform date-time in
// between. A source that fits no branch must convert to a double.
QVariant TSqlTimeIntervalVariantType::Cast(const QVariant &source) const {
  if (source.metaType() == MetaType())
    return source;
  if (VarIsStr(source))
    return QVariant::fromValue(TSqlTimeIntervalData(source.toString()));
  if (VarIsSqlDateTime(source))
    return QVariant::fromValue(TSqlTimeIntervalData(SqlDateTimeTimePart(VarToSqlDateTime(source))));
  if (IsPlatformDateTime(source))
    return QVariant::fromValue(TSqlTimeIntervalData(PlatformDateTimeOf(source)));
  bool ok = false;
  const double d = VarIsClear(source) ? 0 : source.toDouble(&ok);
  if (!ok)
    VarCastError();
  return QVariant::fromValue(TSqlTimeIntervalData(d));
}

// Text comes from AsString; other targets go through AsDateTime, so an interval of 24 hours or
// more raises there.
QVariant TSqlTimeIntervalVariantType::CastTo(const QVariant &source, QMetaType target) const {
  return SqlVariantData::CastTo<TSqlTimeIntervalData>(source, target);
}

// Both operands must already hold intervals, as the template reads them unchecked; the result
// replaces left.
void TSqlTimeIntervalVariantType::BinaryOp(QVariant &left, const QVariant &right, TVarOp op) const {
  SqlVariantData::BinaryOp<TSqlTimeIntervalData>(left, right, op);
}

TVarCompareResult TSqlTimeIntervalVariantType::Compare(const QVariant &left,
                                                       const QVariant &right) const {
  return DataOf(left).Compare(DataOf(right));
}

// dest becomes a zero interval before reading and stays so if reading fails. The record passes
// through the checked constructor, so bad fields raise EConvertError.
void TSqlTimeIntervalVariantType::StreamIn(QVariant &dest, TStream &stream) const {
  SqlVariantData::StreamIn<TSqlTimeIntervalData>(dest, stream);
}

void TSqlTimeIntervalVariantType::StreamOut(const QVariant &source, TStream &stream) const {
  SqlVariantData::StreamOut<TSqlTimeIntervalData>(source, stream);
}

const TSqlTimeIntervalVariantType &SqlTimeIntervalVariantType() {
  return Holder().Type;
}

int VarSqlTimeInterval() {
  return SqlTimeIntervalVariantType().VarType();
}

bool VarIsSqlTimeInterval(const QVariant &v) {
  return v.metaType().id() == VarSqlTimeInterval();
}

QVariant VarSqlTimeIntervalCreate(const TSqlDateTime &value) {
  Holder();
  return QVariant::fromValue(TSqlTimeIntervalData(value));
}

void VarSqlTimeIntervalFromValue(QVariant &v, const TSqlDateTime &value) {
  // Cleared first, so v is left empty rather than with its old value if the check raises.
  v = QVariant();
  v = VarSqlTimeIntervalCreate(value);
}

void VarSqlTimeIntervalFromDateTime(QVariant &v, TDateTime value) {
  v = QVariant();
  Holder();
  v = QVariant::fromValue(TSqlTimeIntervalData(value));
}

TSqlDateTime VarToSqlTimeInterval(const QVariant &v) {
  if (VarIsClear(v))
    return EmptySqlDateTime;
  if (VarIsStr(v))
    return TSqlTimeIntervalData(v.toString()).Value();
  if (IsPlatformDateTime(v))
    return TSqlTimeIntervalData(PlatformDateTimeOf(v)).Value();
  if (VarIsSqlTimeInterval(v))
    return DataOf(v).Value();
  if (VarIsSqlDateTime(v))
    return SqlDateTimeTimePart(VarToSqlDateTime(v));
  // Must raise and not come back, as no return value follows.
  VarCastError();
}
