#pragma once

// Dataset fields that keep a server date, time or time interval as the SQL
// date-time record itself instead of squeezing it into the platform
// date-time: zero dates, nanosecond fractions and signed times beyond 24
// hours survive. Grids and editors get the value as the SQL date-time or
// time-interval Variant. The record buffer may hold either that Variant or
// the server's literal text; the field reads both.

#include "dataaccess/sqltime/SqlDateTime.h"
#include "platform/db/DB.h"

class TSqlDateTimeField : public TField {
public:
  TSqlDateTimeField();

  // The number of fraction digits the text shows: 0 to 9.
  void SetSize(int Value) override;
  int DataSize() const override { return 12; }
  int DefaultDisplayWidth() const { return DataSize() * 2 + 2; }

  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value);
  const QString &EditMask() const { return FEditMask; }
  void SetEditMask(const QString &Value) { FEditMask = Value; }

  // The stored value; the zero value when the field is NULL.
  TSqlDateTime Value() const;
  virtual void SetValue(const TSqlDateTime &Value);

  // Text for display (DisplayFormat when set) or for editing.
  virtual QString GetText(bool DisplayText) const;

  QVariant AsVariant() const override;
  void SetAsVariant(const QVariant &Value) override;
  QString AsString() const override { return GetText(false); }
  void SetAsString(const QString &Value) override;
  QString DisplayText() const override { return GetText(true); }
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  QDateTime AsDateTime() const override;
  void SetAsDateTime(const QDateTime &Value) override;

  // A stored value (the Variant or the server's text) as this field's Variant.
  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;
  QString TextOfStored(const QVariant &Stored) const override;

protected:
  // The server's literal text of this kind of value.
  virtual TSqlDateTime ParseServerText(const QString &Text) const;
  virtual QVariant MakeVariant(const TSqlDateTime &Value) const;
  virtual TSqlDateTime VariantToValue(const QVariant &Value) const;
  // The text of a value when no display format applies.
  virtual QString PlainText(const TSqlDateTime &Value) const;
  // A value whose date is no calendar date (the zero date, month or day 0,
  // 30 February) shows the server's text, which reads back as it was.
  virtual bool HasDate() const { return true; }
  virtual QString ServerLiteral(const TSqlDateTime &Value) const;
  QString TextOfValue(const TSqlDateTime &Value, bool DisplayText) const;
  TSqlDateTime StoredToValue(const QVariant &Stored) const;

  QString FDisplayFormat;
  QString FEditMask;
};

class TSqlDateField : public TSqlDateTimeField {
protected:
  TSqlDateTime ParseServerText(const QString &Text) const override;
  QString PlainText(const TSqlDateTime &Value) const override;
  QString ServerLiteral(const TSqlDateTime &Value) const override;
};

class TSqlTimeField : public TSqlDateTimeField {
protected:
  bool HasDate() const override { return false; }
  TSqlDateTime ParseServerText(const QString &Text) const override;
  QString PlainText(const TSqlDateTime &Value) const override;
};

// A signed time (the server's TIME): only the time fields and fractions are
// kept; the Variant is the time-interval Variant.
class TSqlTimeIntervalField : public TSqlDateTimeField {
public:
  void SetValue(const TSqlDateTime &Value) override;
  // Through the interval's variant, which keeps the time part only.
  QString TextOfStored(const QVariant &Stored) const override {
    return TField::TextOfStored(Stored);
  }

protected:
  bool HasDate() const override { return false; }
  TSqlDateTime ParseServerText(const QString &Text) const override;
  QVariant MakeVariant(const TSqlDateTime &Value) const override;
  TSqlDateTime VariantToValue(const QVariant &Value) const override;
  QString PlainText(const TSqlDateTime &Value) const override;
};

// Year 1 or later, month 1-12 and a day of that month.
bool IsCalendarDate(const TSqlDateTime &Value);

// Reads the text for editing that the fields write under the user's locale:
// the numeric forms, and also forms with month names, fraction digits
// included. Never raises.
bool TryEditTextToSqlDateTime(const QString &Text, TSqlDateTime &Value);

// Converts between the platform date-time and Qt's date-time classes.
TDateTime QDateTimeToDateTime(const QDateTime &Value);
QDateTime DateTimeToQDateTime(TDateTime Value);
