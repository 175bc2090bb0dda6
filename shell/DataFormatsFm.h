#pragma once

#include "shell/LocFm.h"

class QLineEdit;

// The text formats of exported values: numbers, dates and times, currency,
// the Boolean texts and the null text.
class TDataFormatsFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TDataFormatsFrame(QWidget *parent = nullptr);

  QString sIntegerFormat() const;
  void SetsIntegerFormat(const QString &value);
  QString sFloatFormat() const;
  void SetsFloatFormat(const QString &value);
  QString sDateFormat() const;
  void SetsDateFormat(const QString &value);
  QString sTimeFormat() const;
  void SetsTimeFormat(const QString &value);
  QString sDateTimeFormat() const;
  void SetsDateTimeFormat(const QString &value);
  QString sCurrencyFormat() const;
  void SetsCurrencyFormat(const QString &value);
  QString sBooleanTrue() const;
  void SetsBooleanTrue(const QString &value);
  QString sBooleanFalse() const;
  void SetsBooleanFalse(const QString &value);
  QString sNullString() const;
  void SetsNullString(const QString &value);

  // The defaults of the user's locale settings.
  void SetDefaults();
  QLineEdit *Edit(int index) const { return FEdits.value(index); }

private:
  enum { efInteger, efFloat, efDate, efTime, efDateTime, efCurrency, efTrue, efFalse, efNull };
  QList<QLineEdit *> FEdits;
};

// The integer format for a thousand separator: "#,###,##0" for a comma.
QString DefaultIntegerFormat(QChar thousandSeparator);
