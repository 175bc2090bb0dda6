#pragma once

// The MySQL dataset keeps DATE, TIME and DATETIME values as the server's
// text, so that what the platform date-time cannot hold (the zero date,
// month or day 0, 30 February, times beyond 24 hours, microseconds) goes
// back to the server unchanged. These fields present that text: as a Qt
// date-time where it is one, as the zero-date marker -1.0, or as the text
// itself for a value that is no calendar date (DateTimeStatus tells which),
// and write edited values back in the server's format.

#include "dataaccess/dataset/ZQuery.h"
#include "dataaccess/sqltime/SqlDateTime.h"

#include <algorithm>

enum TZMySqlDateTimeFieldStatus { mdfzOk, mdfzInvalidDate, mdfzZeroDate };

class TZMySqlDateTimeField : public TDateTimeField {
public:
  explicit TZMySqlDateTimeField(TFieldType DataType = ftDateTime) : TDateTimeField(DataType) {}

  int DataSize() const override;
  int FractionDigits() const override {
    return FDataType == ftDate || FDecimals < 0 ? 0 : std::min(FDecimals, 6);
  }
  // The server's text sizes 10, 17 and 26; any other goes to the platform check.
  bool CheckTypeSize(int Size) const;

  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
  // Fraction digits of the column (DATETIME(n), TIME(n)); -1 takes those of
  // the stored text.
  int Decimals() const { return FDecimals; }
  void SetDecimals(int Value) { FDecimals = Value; }

  TZMySqlDateTimeFieldStatus DateTimeStatus() const;
  // The stored text as the server sent it; empty for NULL.
  QString RawText() const;

  virtual QString GetText(bool DisplayText) const;

  QVariant AsVariant() const override;
  // The value AsVariant gives where the record keeps a value in the
  // server's own form: its date (none for a time) and time (none for a
  // date); false when AsVariant goes the general way.
  bool StoredValue(QDate &Date, QTime &Time) const;
  // The same for a text the record keeps for this field (the server's).
  bool ValueOfServerText(QByteArrayView Text, QDate &Date, QTime &Time) const;
  // How the field finds its column in its record (kept between reads).
  const TZFieldReader &Reader() const { return FReader; }
  void SetAsVariant(const QVariant &Value) override;
  QString AsString() const override { return GetText(false); }
  void AppendText(QString &Text) const override;
  void SetAsString(const QString &Value) override;
  QString DisplayText() const override { return GetText(true); }
  // The platform date-time; the zero date is -1.0, an invalid value -2.
  double AsFloat() const override;
  QDateTime AsDateTime() const override;
  void SetAsDateTime(const QDateTime &Value) override;

  QVariant ValueOf(const QVariant &Stored) const override;
  QString TextOf(const QVariant &Value) const override;

protected:
  static QString StoredText(const QVariant &Stored);
  // The kind's zero text ("0000-00-00", "00:00:00" has none).
  QString ZeroText() const;
  bool IsZeroText(const QString &Text) const;
  // The text as a value of this kind; false when it is not one.
  bool ParseText(const QString &Text, TSqlDateTime &Value) const;
  // What a stored text stands for: the zero date, text that is no value of
  // this kind (kept as it is), or a value (parsed into Value).
  enum TTextKind { tkZeroDate, tkText, tkValue };
  TTextKind KindOfText(const QString &Text, TSqlDateTime &Value) const;
  // What a value read in one of the forms of this kind is (no zero date).
  TTextKind KindOfValue(const TSqlDateTime &Value) const;
  // A value of this kind (no zero date) as a Qt date, time or date-time.
  QVariant PlatformValue(const TSqlDateTime &Value) const;
  int DigitsOf(const QString &Text) const;
  QString ServerText(const TSqlDateTime &Value, int Digits) const;
  void WriteText(const QString &Text);

  QString FDisplayFormat;
  int FDecimals = -1;
  TZFieldReader FReader; // finds the dataset whose record keeps the server's text
  // The day of the last date-time ValueOfServerText read, with the first
  // eleven characters of its text ("yyyy-mm-dd "): the rows of an export
  // often follow one another within a day.
  struct TLastDay {
    uint64_t Head = 0; // the text's characters 0 to 7
    uint64_t Tail = 0; // and 3 to 10
    QDate Date;
    bool Valid = false;
  };
  mutable TLastDay FLastDay;
};

class TZMySqlDateField : public TZMySqlDateTimeField {
public:
  TZMySqlDateField() : TZMySqlDateTimeField(ftDate) {}
};

class TZMySqlTimeField : public TZMySqlDateTimeField {
public:
  TZMySqlTimeField() : TZMySqlDateTimeField(ftTime) {}
};

// A time kept as wide text (at most 17 characters) with its own display format.
class TZMySqlTimeStringField : public TWideStringField {
public:
  static constexpr int MaxLength = 17;

  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }

  QVariant AsVariant() const override;
  QString AsString() const override;
  void SetAsString(const QString &Value) override;
  void SetAsDateTime(const QDateTime &Value) override;
  QVariant ValueOf(const QVariant &Stored) const override;

private:
  QString Formatted(const QString &Raw) const;

  QString FDisplayFormat;
};

class TZMySqlIntegerField : public TZIntegerField {
public:
  // The column is a YEAR column (server type 13).
  bool IsYear() const { return OriginalFieldType() == 13; }
  bool PlainDigits() const override { return IsYear(); }
};
