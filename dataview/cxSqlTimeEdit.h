#pragma once
// The masked spin editors of the server's TIME values: a time of day with up
// to nine fraction digits in 24- or 12-hour form, and a TIME column as an
// interval of -838:59:59 to 838:59:59. The properties hold everything that
// needs no widget (formats, masks, the typing rules of each part, spinning,
// parsing, validation); the editors apply them with their own key handling.
#include "dataaccess/sqltime/SqlDateTime.h"
#include "platform/db/DB.h"
#include "platform/rtl/MaskUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/MaskSpinEdit.h"

#include <QVariant>

#include <functional>
#include <memory>

enum class TSqlTimePart { Hours, Minutes, Seconds, Fraction, AmPm };

class TcxCustomSqlTimeEditProperties {
public:
  TcxCustomSqlTimeEditProperties();
  virtual ~TcxCustomSqlTimeEditProperties() = default;

  int FracSecondsDigits() const { return FFracSecondsDigits; }
  // Values above 9 are stored as 9.
  void SetFracSecondsDigits(int value);
  bool Use24HourFormat() const { return FUse24HourFormat; }
  void SetUse24HourFormat(bool value);
  bool Circular() const { return FCircular; }
  void SetCircular(bool value) { FCircular = value; }
  bool ImmediatePost() const { return FImmediatePost; }
  void SetImmediatePost(bool value) { FImmediatePost = value; }
  void Assign(const TcxCustomSqlTimeEditProperties &source);

  const QString &DisplayFormat() const { return FDisplayFormat; }
  const QString &EditMask() const { return FEditMask; }
  const TEditMask &Mask() const { return FMask; }
  // The time text without the AM/PM part.
  int TimeTextLength() const { return FTimeTextLength; }
  qint64 FractionUnit() const { return FFractionUnit; } // nanoseconds
  qint64 MinValue() const { return FMinValue; }
  qint64 MaxValue() const { return FMaxValue; }
  virtual bool IsInterval() const { return false; }

  // The part under a caret (0-based) and a part's place in the text.
  TSqlTimePart PartAt(int caret) const;
  void PartPlace(TSqlTimePart part, int &start, int &length, const QString &text) const;

  // A value as the editor's Variant type, and the text of a value.
  QVariant MakeValue(const TSqlDateTime &time) const;
  bool IsOwnValue(const QVariant &value) const;
  TSqlDateTime ValueOf(const QVariant &value) const;
  QString FormatTime(const TSqlDateTime &time) const;
  // Text of an edit value; NULL is the zero time while focused and empty
  // otherwise. A foreign value raises EConvertError "Could not convert to
  // time".
  QString DoPrepareDisplayValue(const QVariant &value, bool focused) const;
  // Display text to value; a text that does not parse is the zero time.
  QVariant PrepareEditValue(const QString &text) const;
  bool TryParse(const QString &text, TSqlDateTime &time) const;
  // Valid when it parses; the text is then rewritten in the display format.
  bool IsDisplayValueValid(QString &text) const;
  bool IsEditValueValid(const QVariant &value) const;
  // On leaving the editor: false with "Could not convert to time" for a text
  // that does not parse.
  bool ValidateDisplayValue(QString &text, QString &error) const;
  // The mask follows the value: true when it changed for this one (an
  // interval widens its hours for a value beyond a time of day).
  virtual bool AdaptToValue(const QVariant &value) {
    Q_UNUSED(value);
    return false;
  }

  // The character check of a typed character at the caret: false refuses
  // it; otherwise the text and caret are updated.
  bool CheckChar(QString &text, int &caret, QChar c) const;
  // Keys typed one after another from the start of the text, once they hold
  // a ":", are read by the separators: the digits before the first ":" are
  // the hours (up to three places for an interval, so 838:59:59 and
  // -01:02:03 are taken as typed), then minutes, seconds and, after ".",
  // the fraction. A part the keys have not reached keeps its value from the
  // text the keys began on (before). NotARun leaves the key to CheckChar;
  // Read gives the value and the part the next key goes to, with the digits
  // typed into it so far.
  enum class TRunReading { NotARun, Refused, Read };
  TRunReading ReadTypedRun(const QString &before, const QString &run, qint64 &ns,
                           TSqlTimePart &part, int &typed) const;
  // A spin step of the part under the caret. False when nothing changed;
  // a text that does not parse raises EConvertError. On a change the
  // selection is set to the last character of the part (the whole AM/PM
  // designator).
  bool Increment(QString &text, int caret, bool forward, bool fast, int &selStart,
                 int &selLength) const;

  // The settings the edits read and write times with: the system's own,
  // except that the fraction always follows ".".
  TFormatSettings TimeSettings() const;

protected:
  void Changed();
  virtual QString MakeDisplayFormat() const;
  virtual QString MakeEditMask() const;
  virtual int HoursLength() const { return 2; }
  bool CheckHoursChar(QString &text, int &caret, QChar c, int start, int length) const;

private:
  qint64 StepOf(TSqlTimePart part, bool fast) const;
  qint64 ToNanoSeconds(const TSqlDateTime &time) const;

  int FFracSecondsDigits = 0;
  bool FUse24HourFormat = true;
  bool FCircular = false;
  bool FImmediatePost = false;
  QString FDisplayFormat, FEditMask;
  TEditMask FMask;
  int FTimeTextLength = 8;
  qint64 FFractionUnit = 1000000000;
  qint64 FMinValue = 0, FMaxValue = 0;
};

class TcxSqlTimeEditProperties : public TcxCustomSqlTimeEditProperties {};

// The interval form: no AM/PM part, limits of the server's TIME type. The
// hours take two places (a sign or digit, and a digit) for a value of 0 to
// 99 hours, four (a sign or digit and three digits) for any other, so that
// a time of day is typed as one; an hour beyond the type is refused when
// the editor is left, never clipped.
class TcxCustomSqlTimeIntervalEditProperties : public TcxCustomSqlTimeEditProperties {
public:
  TcxCustomSqlTimeIntervalEditProperties();
  bool IsInterval() const override { return true; }
  bool WideHours() const { return FWideHours; }
  void SetWideHours(bool value);
  bool AdaptToValue(const QVariant &value) override;

protected:
  QString MakeDisplayFormat() const override;
  QString MakeEditMask() const override;
  int HoursLength() const override { return FWideHours ? 4 : 2; }

private:
  bool FWideHours = false;
};

class TcxSqlTimeIntervalEditProperties : public TcxCustomSqlTimeIntervalEditProperties {};

// The AM/PM part of the 12-hour masks as the system settings write noon
// (" cc" for a two-letter designator after a blank).
QString SqlTimeAmPmMaskPart(const TFormatSettings &settings);

// The time edit control: the properties' mask applied by the edit's own key
// handling, spinning by the part under the caret, the value read back when
// the editor is left.
class TcxCustomSqlTimeEdit : public TMaskSpinEdit {
  Q_OBJECT
public:
  explicit TcxCustomSqlTimeEdit(QWidget *parent = nullptr);
  ~TcxCustomSqlTimeEdit() override;

  TcxCustomSqlTimeEditProperties &Properties() { return *FProperties; }
  // After a property change: the mask and the text follow.
  void PropertiesChanged();

  // An SQL date-time (time edit) or SQL time-interval Variant; NULL and
  // foreign values store the zero time.
  const QVariant &Value() const { return FValue; }
  void SetValue(const QVariant &value);
  TSqlDateTime Time() const;
  void SetTime(const TSqlDateTime &time);
  void Clear() { SetTime(EmptySqlDateTime); }
  // A spin step of the part under the caret; whether the value changed.
  bool Increment(bool forward, bool fast = false);
  // Takes the text as the value; false (the text restored) when it does not
  // read as a time.
  bool ValidateEdit();
  // Whether the text reads as a time, the text left as it is; the message
  // when not.
  bool CheckEdit(QString &error) const;

  std::function<void()> OnChange;
  // With ImmediatePost: a spin posts the value at once.
  std::function<void()> OnPost;
  std::function<void(const QString &message)> OnValidationError;

  // On: a NULL value shows no text while the editor is not entered (as a
  // NULL shows in the other editors of a form); entered, it shows the zero
  // time to type over. Value() holds the zero time either way.
  void SetShowsNull(bool value) { FShowsNull = value; }

protected:
  explicit TcxCustomSqlTimeEdit(std::unique_ptr<TcxCustomSqlTimeEditProperties> properties,
                                QWidget *parent);
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  void Init();
  void ShowValue();
  void AdaptMask();
  bool TypeChecked(QString &text, int &caret, QChar c);
  void KeepRun(const QString &text, int caret);
  void EndRun() { FRunActive = false; }

  std::unique_ptr<TcxCustomSqlTimeEditProperties> FProperties;
  QVariant FValue;
  bool FShowsNull = false;
  // The value set was NULL and has not been typed over since.
  bool FNull = false;
  // The keys typed one after another from the start of the text, the text
  // they began on, and the text and caret the last of them left.
  bool FRunActive = false;
  QString FRun, FRunBefore, FRunText;
  int FRunCaret = -1;
};

class TcxSqlTimeEdit : public TcxCustomSqlTimeEdit {
  Q_OBJECT
public:
  using TcxCustomSqlTimeEdit::TcxCustomSqlTimeEdit;
};

class TcxCustomSqlTimeIntervalEdit : public TcxCustomSqlTimeEdit {
  Q_OBJECT
public:
  explicit TcxCustomSqlTimeIntervalEdit(QWidget *parent = nullptr);
};

class TcxSqlTimeIntervalEdit : public TcxCustomSqlTimeIntervalEdit {
  Q_OBJECT
public:
  using TcxCustomSqlTimeIntervalEdit::TcxCustomSqlTimeIntervalEdit;
};

// The link of a data-aware editor to a field of a data source: the editor
// hears of record and field changes and is asked to write its value back.
class TcxDBTextEditDataBinding : public TDataLink {
public:
  TcxDBTextEditDataBinding(std::function<void()> recordChanged, std::function<void()> updateRecord);
  ~TcxDBTextEditDataBinding() override;

  const QString &DataField() const { return FDataField; }
  void SetDataField(const QString &name);
  void SetSource(TDataSource *source);
  TField *Field() const;

protected:
  void ActiveChanged() override { FRecordChanged(); }
  void RecordChanged(TField *field) override;
  void UpdateData() override { FUpdateRecord(); }

private:
  std::function<void()> FRecordChanged, FUpdateRecord;
  QString FDataField;
};

// The interval edit bound to a field of a data source: shows the field of
// the current record and writes the value back when the editor is left.
class TcxDBSqlTimeIntervalEdit : public TcxCustomSqlTimeIntervalEdit {
  Q_OBJECT
public:
  explicit TcxDBSqlTimeIntervalEdit(QWidget *parent = nullptr);

  TcxDBTextEditDataBinding &DataBinding() { return FDataBinding; }
  void RecordChanged();
  void UpdateRecord();

protected:
  void focusOutEvent(QFocusEvent *event) override;

private:
  TcxDBTextEditDataBinding FDataBinding;
};
