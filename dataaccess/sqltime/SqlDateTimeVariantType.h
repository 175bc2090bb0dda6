#pragma once

// SQL date-time values as a Variant type of their own, so that grids, fields
// and editors can pass them around without squeezing them into the platform
// date-time: casts to and from texts and platform date-times, comparison,
// addition and subtraction, late-bound property access and a 14-byte streamed
// form (10, 12, then the 12-byte record).

#include "dataaccess/sqltime/SqlDateTime.h"
#include "platform/rtl/Variants.h"

#include <QDataStream>
#include <QMetaType>
#include <QVariant>

class TStream;

// The value a Variant of the type holds. A Q_GADGET: its properties are
// reachable through VarGetProperty/VarSetProperty on the Variant.
class TSqlDateTimeData {
  Q_GADGET
  Q_PROPERTY(double AsDateTime READ AsDateTime WRITE SetAsDateTime)
  Q_PROPERTY(QString AsString READ AsString WRITE SetAsString)
  Q_PROPERTY(quint8 Day READ Day WRITE SetDay)
  Q_PROPERTY(quint8 Month READ Month WRITE SetMonth)
  Q_PROPERTY(qint32 Fractions READ Fractions WRITE SetFractions)
  Q_PROPERTY(qint16 Hour READ Hour WRITE SetHour)
  Q_PROPERTY(qint16 Year READ Year WRITE SetYear)
  Q_PROPERTY(qint8 Minute READ Minute WRITE SetMinute)
  Q_PROPERTY(qint8 Second READ Second WRITE SetSecond)

public:
  TSqlDateTimeData() = default;
  explicit TSqlDateTimeData(TDateTime value);
  // StrToSqlDateTime with the default settings; raises its EConvertError.
  explicit TSqlDateTimeData(const QString &text);
  explicit TSqlDateTimeData(const TSqlDateTime &value) : FDateTime(value) {}

  const TSqlDateTime &Value() const { return FDateTime; }

  TDateTime AsDateTime() const { return SqlDateTimeToDateTime(FDateTime); }
  void SetAsDateTime(TDateTime value) { FDateTime = DateTimeToSqlDateTime(value); }
  QString AsString() const;
  void SetAsString(const QString &text) { FDateTime = StrToSqlDateTime(text); }
  quint8 Day() const { return FDateTime.Day; }
  void SetDay(quint8 v) { FDateTime.Day = v; }
  quint8 Month() const { return FDateTime.Month; }
  void SetMonth(quint8 v) { FDateTime.Month = v; }
  qint32 Fractions() const { return FDateTime.Fractions; }
  void SetFractions(qint32 v) { FDateTime.Fractions = v; }
  qint16 Hour() const { return FDateTime.Hour; }
  void SetHour(qint16 v) { FDateTime.Hour = v; }
  qint16 Year() const { return FDateTime.Year; }
  void SetYear(qint16 v) { FDateTime.Year = v; }
  qint8 Minute() const { return FDateTime.Minute; }
  void SetMinute(qint8 v) { FDateTime.Minute = v; }
  qint8 Second() const { return FDateTime.Second; }
  void SetSecond(qint8 v) { FDateTime.Second = v; }

  // Field by field: Year, Month, Day, Hour, Minute, Second, Fractions.
  TVarCompareResult Compare(const TSqlDateTimeData &other) const;
  // Field-by-field sum or difference, then carries and borrows (see .cpp).
  void DoAdd(const TSqlDateTimeData &other);
  void DoSubtract(const TSqlDateTimeData &other);

  friend bool operator==(const TSqlDateTimeData &a, const TSqlDateTimeData &b) {
    return a.Compare(b) == crEqual;
  }
  friend bool operator<(const TSqlDateTimeData &a, const TSqlDateTimeData &b) {
    return a.Compare(b) == crLessThan;
  }

private:
  TSqlDateTime FDateTime;
};

Q_DECLARE_METATYPE(TSqlDateTimeData)

// The 14-byte streamed form; a bad header sets ReadCorruptData.
QDataStream &operator<<(QDataStream &out, const TSqlDateTimeData &value);
QDataStream &operator>>(QDataStream &in, TSqlDateTimeData &value);

// The custom Variant type; one instance exists while the program runs.
class TSqlDateTimeVariantType : public TCustomVariantType {
public:
  TSqlDateTimeVariantType();

  // From a text (the text constructor) or else from the platform date-time
  // the source casts to.
  QVariant Cast(const QVariant &source) const override;
  // To a text: AsString; to anything else: the platform date-time AsDateTime,
  // cast to the target.
  QVariant CastTo(const QVariant &source, QMetaType target) const override;
  // Add and subtract; any other operator raises "Invalid variant operation".
  void BinaryOp(QVariant &left, const QVariant &right, TVarOp op) const override;
  TVarCompareResult Compare(const QVariant &left, const QVariant &right) const override;

  // Raises EReadError "Stream read error" when the header is not 10, 12.
  void StreamIn(QVariant &dest, TStream &stream) const;
  void StreamOut(const QVariant &source, TStream &stream) const;
};

const TSqlDateTimeVariantType &SqlDateTimeVariantType();

// The metatype id of the type.
int VarSqlDateTime();
bool VarIsSqlDateTime(const QVariant &v);
QVariant VarSqlDateTimeCreate(const TSqlDateTime &value);
void VarSqlDateTimeFromValue(QVariant &v, const TSqlDateTime &value);
void VarSqlDateTimeFromDateTime(QVariant &v, TDateTime value);
// Empty or Null: the zero value; a text: its value (raises as
// StrToSqlDateTime); a double or any ordinal: the platform date-time; a
// Variant of the type: its value; anything else raises EVariantError
// "Invalid variant type conversion".
TSqlDateTime VarToSqlDateTime(const QVariant &v);

// The fewest fraction digits that show the fractions exactly.
int SqlFractionDigits(int32_t fractions);
