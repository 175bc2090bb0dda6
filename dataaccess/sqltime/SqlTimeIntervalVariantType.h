#pragma once

// Signed time intervals (the server's TIME: negative, beyond 24 hours, with
// fractions) as a Variant type of their own. The value is a TSqlDateTime
// whose date fields are zero; arithmetic and comparison work on a signed
// 64-bit count of nanoseconds, so they are exact and free of calendar rules.
// The streamed form is that of the date-time Variant (10, 12, the record).

#include "dataaccess/sqltime/SqlDateTime.h"
#include "platform/rtl/Variants.h"

#include <QDataStream>
#include <QMetaType>
#include <QVariant>

class TStream;

// The value a Variant of the type holds (a Q_GADGET, see TSqlDateTimeData).
class TSqlTimeIntervalData {
  Q_GADGET
  Q_PROPERTY(double AsDateTime READ AsDateTime)
  Q_PROPERTY(QString AsString READ AsString WRITE SetAsString)
  Q_PROPERTY(qint16 Hour READ Hour WRITE SetHour)
  Q_PROPERTY(qint8 Minute READ Minute WRITE SetMinute)
  Q_PROPERTY(qint8 Second READ Second WRITE SetSecond)
  Q_PROPERTY(qint32 Fractions READ Fractions WRITE SetFractions)

public:
  TSqlTimeIntervalData() = default;
  // A platform date-time between -1 and 1 is a signed time (what AsDateTime
  // gives back); of any other value only the time of day is taken.
  explicit TSqlTimeIntervalData(TDateTime value);
  // StrToSqlDateTime with the default settings, time fields only.
  explicit TSqlTimeIntervalData(const QString &text);
  // Checked: raises EConvertError "Invalid SQL time interval value" unless
  // IsValidSqlTimeInterval.
  explicit TSqlTimeIntervalData(const TSqlDateTime &value);

  const TSqlDateTime &Value() const { return FTime; }

  // The signed time as a platform date-time; raises "Invalid argument to time
  // encode" from 24 hours on.
  TDateTime AsDateTime() const;
  QString AsString() const;
  void SetAsString(const QString &text);
  qint16 Hour() const { return FTime.Hour; }
  void SetHour(qint16 v) { FTime.Hour = v; }
  qint8 Minute() const { return FTime.Minute; }
  void SetMinute(qint8 v) { FTime.Minute = v; }
  qint8 Second() const { return FTime.Second; }
  void SetSecond(qint8 v) { FTime.Second = v; }
  qint32 Fractions() const { return FTime.Fractions; }
  void SetFractions(qint32 v) { FTime.Fractions = v; }

  TVarCompareResult Compare(const TSqlTimeIntervalData &other) const;
  void DoAdd(const TSqlTimeIntervalData &other);
  void DoSubtract(const TSqlTimeIntervalData &other);

  friend bool operator==(const TSqlTimeIntervalData &a, const TSqlTimeIntervalData &b) {
    return a.Compare(b) == crEqual;
  }
  friend bool operator<(const TSqlTimeIntervalData &a, const TSqlTimeIntervalData &b) {
    return a.Compare(b) == crLessThan;
  }

private:
  TSqlDateTime FTime;
};

Q_DECLARE_METATYPE(TSqlTimeIntervalData)

QDataStream &operator<<(QDataStream &out, const TSqlTimeIntervalData &value);
QDataStream &operator>>(QDataStream &in, TSqlTimeIntervalData &value);

class TSqlTimeIntervalVariantType : public TCustomVariantType {
public:
  TSqlTimeIntervalVariantType();

  QVariant Cast(const QVariant &source) const override;
  QVariant CastTo(const QVariant &source, QMetaType target) const override;
  void BinaryOp(QVariant &left, const QVariant &right, TVarOp op) const override;
  TVarCompareResult Compare(const QVariant &left, const QVariant &right) const override;

  void StreamIn(QVariant &dest, TStream &stream) const;
  void StreamOut(const QVariant &source, TStream &stream) const;
};

const TSqlTimeIntervalVariantType &SqlTimeIntervalVariantType();

// Date fields 0, minute and second at most 59 (negative values pass).
bool IsValidSqlTimeInterval(const TSqlDateTime &value);
void CheckSqlTimeInterval(const TSqlDateTime &value);

int VarSqlTimeInterval();
bool VarIsSqlTimeInterval(const QVariant &v);
QVariant VarSqlTimeIntervalCreate(const TSqlDateTime &value);
void VarSqlTimeIntervalFromValue(QVariant &v, const TSqlDateTime &value);
void VarSqlTimeIntervalFromDateTime(QVariant &v, TDateTime value);
// Empty or Null: zero; a text: its time; a double, Qt date-time or ordinal:
// as the platform date-time constructor; an interval: its value; an SQL
// date-time Variant: its time part; anything else raises EVariantError
// "Invalid variant type conversion".
TSqlDateTime VarToSqlTimeInterval(const QVariant &v);
