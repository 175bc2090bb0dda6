#pragma once

// The date-time input: a date edit ("yyyy-MM-dd") and a time edit
// ("HH:mm:ss"), one of them hidden for a date or a time alone; both may show
// no text (no value yet), which the platform's date-time spin boxes cannot.

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "shell/LocFm.h"

class QLineEdit;

enum TValueKind { vkDate, vkTime, vkDateTime };

class TDateTimeFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TDateTimeFrame(QWidget *Parent = nullptr, TValueKind Kind = vkDateTime);

  QLineEdit *DateEdit() const { return FDateEdit; }
  QLineEdit *TimeEdit() const { return FTimeEdit; }
  TValueKind Kind() const { return FKind; }

  // Whole days; the fraction of a day. An edit without text (or with an
  // unfinished one) reads 0.
  TDateTime Date() const;
  void SetDate(TDateTime Value);
  TDateTime Time() const;
  void SetTime(TDateTime Value);
  TDateTime DateTime() const { return Date() + Time(); }
  void SetDateTime(TDateTime Value);
  // Both edits show no text.
  bool IsEmpty() const;
  // Empties both edits.
  void Clear();
  void SetEnabled(bool Value);

  // Fired by a change of either edit.
  TNotifyEvent OnChange;

private:
  TValueKind FKind;
  QLineEdit *FDateEdit;
  QLineEdit *FTimeEdit;
};
