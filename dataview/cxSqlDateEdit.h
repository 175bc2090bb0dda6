#pragma once
// The drop-down date editor of the server's DATE, DATETIME and TIMESTAMP
// values. The properties make the display format and the edit mask from the
// system's date settings; TcxSqlDateEditCore holds the editor's value and the
// rules for entering one (the zero date, today, the saved time of day, the
// calendar's choice), so that they can be checked without a window.
#include "dataview/cxSqlTimeEdit.h"

#include <QFrame>
#include <QVariant>

#include <functional>

enum TcxCalendarKind { ckDate, ckDateTime };
enum TDateOnError { deNoChange, deToday, deNull };
enum TDateButton { btnClear = 1, btnNow = 2, btnToday = 4 };
enum TcxCalendarView { cavDefault, cavClassic, cavModern };

class TcxCustomSqlDateEditProperties {
public:
  TcxCustomSqlDateEditProperties();
  virtual ~TcxCustomSqlDateEditProperties() = default;

  TcxCalendarKind Kind() const { return FKind; }
  void SetKind(TcxCalendarKind value);
  int FracSecondsDigits() const { return FFracSecondsDigits; }
  void SetFracSecondsDigits(int value); // above 9 stored as 9
  TDateOnError DateOnError() const { return FDateOnError; }
  void SetDateOnError(TDateOnError value) { FDateOnError = value; }
  bool SaveTime() const { return FSaveTime; }
  void SetSaveTime(bool value) { FSaveTime = value; }
  bool ShowTime() const { return FShowTime; }
  void SetShowTime(bool value) { FShowTime = value; }
  // Set of TDateButton; by kind and view until assigned.
  int DateButtons() const;
  void SetDateButtons(int value);
  TcxCalendarView View() const { return FView; }
  void SetView(TcxCalendarView value) { FView = value; }
  // Zero: no limit.
  const TSqlDateTime &MinDate() const { return FMinDate; }
  void SetMinDate(const TSqlDateTime &value) { FMinDate = value; }
  const TSqlDateTime &MaxDate() const { return FMaxDate; }
  void SetMaxDate(const TSqlDateTime &value) { FMaxDate = value; }
  void Assign(const TcxCustomSqlDateEditProperties &source);

  // Rebuilt from the system settings on every property change.
  const QString &DisplayFormat() const { return FDisplayFormat; }
  const QString &EditMask() const { return FEditMask; }
  const TEditMask &Mask() const { return FMask; }
  // The length of the date part of the text.
  int DateTextLength() const { return FDateTextLength; }
  bool TimeIs24Hour() const;
  // The time edit whose formats, mask and typing rules the time part of a
  // date-time editor follows.
  const TcxSqlTimeEditProperties &TimeProperties() const { return FTime; }

  // NULL is the empty text; a foreign value raises EConvertError "Could not
  // convert to date". While editing a date shows no time, a date-time always
  // its time.
  QString DoPrepareDisplayValue(const QVariant &value, bool editing) const;
  bool IsEditValueValid(const QVariant &value) const;
  bool IsDisplayValueValid(const QString &text) const;
  // The text of the empty editor; a date-time editor shows the zero time.
  QString EmptyText() const;
  bool IsEmptyText(const QString &text) const;
  // The typing rule of a character at the caret: the time part follows the
  // time edit, the date part takes digits only. Unless "-" parts the
  // editor's own form, a "-" after four digits turns the text into the ISO
  // form ("2022-06-15 13:14:08"), typed freely from there on.
  bool CheckChar(QString &text, int &caret, QChar c) const;
  // The text is in the ISO form rather than the editor's own.
  bool IsIsoText(const QString &text) const;
  // The forms a typed value may take, for the message about a text that
  // reads as neither ("dd/mm/yyyy hh:mm:ss or yyyy-mm-dd hh:mm:ss").
  QString TypedForms() const;
  // The system's date settings with "." before a fraction.
  TFormatSettings DateSettings() const;

private:
  void Changed();

  TcxCalendarKind FKind = ckDate;
  int FFracSecondsDigits = 0;
  TDateOnError FDateOnError = deNoChange;
  bool FSaveTime = true;
  bool FShowTime = true;
  int FDateButtons = 0;
  bool FDateButtonsAssigned = false;
  TcxCalendarView FView = cavDefault;
  TSqlDateTime FMinDate, FMaxDate;
  QString FDisplayFormat, FEditMask, FDateFormat;
  bool FIsoTyping = true; // a "-" typed after the year starts the ISO form
  TEditMask FMask;
  int FDateTextLength = 0;
  TcxSqlTimeEditProperties FTime;
};

class TcxSqlDateEditProperties : public TcxCustomSqlDateEditProperties {};

// The date a drop-down calendar opens on and its time of day.
struct TSqlDateDropDown {
  TSqlDateTime CalendarDate; // never zero: today stands in
  TSqlDateTime Time;         // time of day of a date-time editor
};

class TcxSqlDateEditCore {
public:
  explicit TcxSqlDateEditCore(const TcxCustomSqlDateEditProperties &properties);

  // NULL for an empty editor, else an SQL date-time Variant.
  const QVariant &EditValue() const { return FEditValue; }
  // Every value a date editor receives passes here: the zero value empties
  // it, and the saved time of day is applied and taken over.
  void SetEditValue(const QVariant &value);
  void Clear() { SetEditValue(QVariant()); }
  // An empty editor reads as the zero value.
  TSqlDateTime Date() const;
  void SetDate(const TSqlDateTime &value);
  bool HasSavedTime() const { return FHasSavedTime; }
  const TSqlDateTime &SavedTime() const { return FSavedTime; }

  // Display text to edit value; raises EConvertError for text that does not
  // parse.
  QVariant PrepareEditValue(const QString &text) const;
  // On leaving the editor. Returns false with "Invalid Date" (or the range
  // error) when DateOnError is deNoChange; the text then shows the previous
  // value again. On true the value is taken and the text rewritten.
  bool ValidateDisplayValue(QString &text, QString &error);
  QString DisplayText(bool editing) const;

  // The calendar dropping down on the value (or on the text being edited).
  TSqlDateDropDown DropDown(const TSqlDateTime &current);
  // The value a choice in the calendar gives (NULL for the zero date).
  QVariant ChosenValue(const TSqlDateTime &date, const TSqlDateTime &time) const;
  // The bounds check after editing: clamps to MinDate and MaxDate.
  void ClampToBounds();

  // The current date and time; replaceable by tests.
  std::function<TSqlDateTime()> Now;

private:
  TSqlDateTime Today() const;
  TSqlDateTime WithSavedTime(const TSqlDateTime &date) const;

  const TcxCustomSqlDateEditProperties &FProperties;
  QVariant FEditValue;
  TSqlDateTime FSavedTime;
  bool FHasSavedTime = false;
  TSqlDateTime FDropDownDate;
};

// Compares date-times field by field (negative, 0, positive).
int CompareSqlDateTime(const TSqlDateTime &a, const TSqlDateTime &b);

class QCalendarWidget;
class QPushButton;

// The drop-down calendar: the month view, the SQL time edit for the time of
// a date-time editor, and the Clear, Now and Today buttons the properties
// ask for; OK takes the choice of a date-time editor.
class TcxPopupSqlCalendar : public QFrame {
  Q_OBJECT
public:
  TcxPopupSqlCalendar(const TcxCustomSqlDateEditProperties &properties, QWidget *parent);

  QCalendarWidget *Calendar() const { return FCalendar; }
  TcxSqlTimeEdit *TimeEdit() const { return FTimeEdit; }
  QPushButton *Button(int dateButton) const;
  // The calendar's SQL time of day.
  const TSqlDateTime &SqlTime() const { return FSqlTime; }
  void SetSqlTime(const TSqlDateTime &time);
  void Prepare(const TSqlDateDropDown &dropDown);

  // The date chosen (zero: Clear) and the time of day with it.
  std::function<void(const TSqlDateTime &date, const TSqlDateTime &time)> OnChoose;
  std::function<TSqlDateTime()> Now;

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void Choose(const QDate &date);

  const TcxCustomSqlDateEditProperties &FProperties;
  QCalendarWidget *FCalendar;
  TcxSqlTimeEdit *FTimeEdit;
  QPushButton *FButtons[3];
  QPushButton *FOk;
  TSqlDateTime FSqlTime;
};

// The date editor: the mask applied by its own key handling, the value
// checked when it is left, the calendar dropping down on Alt+Down, F4 or
// its button.
class TcxCustomSqlDateEdit : public TMaskSpinEdit {
  Q_OBJECT
public:
  explicit TcxCustomSqlDateEdit(QWidget *parent = nullptr);
  ~TcxCustomSqlDateEdit() override;

  TcxCustomSqlDateEditProperties &Properties() { return FProperties; }
  TcxSqlDateEditCore &Core() { return FCore; }
  void PropertiesChanged();

  const QVariant &Value() const { return FCore.EditValue(); }
  void SetValue(const QVariant &value);
  // An empty editor reads as the zero value; the zero value empties it.
  TSqlDateTime Date() const { return FCore.Date(); }
  void SetDate(const TSqlDateTime &value);
  void Clear() { SetValue(QVariant()); }
  // The text being edited, converted, while focused and modified; else the
  // value.
  TSqlDateTime CurrentDate() const;
  bool ValidateEdit();
  // Whether the text reads as a date, the editor left as it is; the
  // message when not.
  bool CheckEdit(QString &error) const;
  void DropDown();
  TcxPopupSqlCalendar *PopupCalendar() const { return FCalendar; }

  std::function<void()> OnChange;
  std::function<void()> OnPost;
  std::function<void(const QString &message)> OnValidationError;

protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  void ShowValue(bool editing);

  TcxSqlDateEditProperties FProperties;
  TcxSqlDateEditCore FCore;
  QFrame *FPopup = nullptr;
  TcxPopupSqlCalendar *FCalendar = nullptr;
};

class TcxSqlDateEdit : public TcxCustomSqlDateEdit {
  Q_OBJECT
public:
  using TcxCustomSqlDateEdit::TcxCustomSqlDateEdit;
};

// The date editor bound to a field of a data source.
class TcxDBSqlDateEdit : public TcxCustomSqlDateEdit {
  Q_OBJECT
public:
  explicit TcxDBSqlDateEdit(QWidget *parent = nullptr);

  TcxDBTextEditDataBinding &DataBinding() { return FDataBinding; }
  void RecordChanged();
  void UpdateRecord();

  // After leaving the editor took the text typed as its value (a text it
  // refuses may have left it empty) and handed it to the field.
  std::function<void()> OnValueTaken;

protected:
  void focusOutEvent(QFocusEvent *event) override;

private:
  TcxDBTextEditDataBinding FDataBinding;
  // The value the field's record showed, and whether it was typed into since.
  QVariant FShown;
  bool FTyped = false;
};
