#include "dataview/cxSqlDateEdit.h"

#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "platform/db/DB.h"
#include "platform/rtl/DateUtils.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDate ToQDate(const TSqlDateTime &v) {
  return QDate(v.Year, v.Month, v.Day);
}

TSqlDateTime FromQDate(const QDate &d) {
  TSqlDateTime v;
  EncodeSqlDate(uint16_t(d.year()), uint16_t(d.month()), uint16_t(d.day()), v);
  return v;
}

} // namespace

TcxPopupSqlCalendar::TcxPopupSqlCalendar(const TcxCustomSqlDateEditProperties &properties,
                                         QWidget *parent)
    : QFrame(parent), FProperties(properties) {
  setFrameShape(QFrame::StyledPanel);
  auto *layout = new QVBoxLayout(this);
  FCalendar = new QCalendarWidget(this);
  // Without week numbers, as the editor's calendar is by default.
  FCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  FCalendar->setGridVisible(false);
  layout->addWidget(FCalendar);
  FTimeEdit = new TcxSqlTimeEdit(this);
  FTimeEdit->setObjectName(QStringLiteral("SqlTimeEdit"));
  FTimeEdit->Properties().SetCircular(true);
  FTimeEdit->setMinimumWidth(105);
  layout->addWidget(FTimeEdit, 0, Qt::AlignHCenter);
  auto *buttons = new QHBoxLayout;
  const QString captions[] = {tr("Clear"), tr("Now"), tr("Today")};
  for (int i = 0; i < 3; ++i) {
    FButtons[i] = new QPushButton(captions[i], this);
    buttons->addWidget(FButtons[i]);
  }
  FOk = new QPushButton(tr("OK"), this);
  buttons->addWidget(FOk);
  layout->addLayout(buttons);
  Now = [] { return DateTimeToSqlDateTime(::Now()); };

  // Each key typed sets the calendar's time of day from the text as it
  // stands; the text itself is left alone, so that the caret stays where
  // the key put it and the next key lands on the next place.
  FTimeEdit->OnChange = [this] {
    const TcxCustomSqlTimeEditProperties &time = FTimeEdit->Properties();
    FSqlTime = SqlDateTimeTimePart(time.ValueOf(time.PrepareEditValue(FTimeEdit->text())));
  };
  connect(FButtons[0], &QPushButton::clicked, this, [this] {
    SetSqlTime(EmptySqlDateTime);
    if (OnChoose)
      OnChoose(EmptySqlDateTime, EmptySqlDateTime);
  });
  connect(FButtons[1], &QPushButton::clicked, this, [this] {
    const TSqlDateTime now = Now();
    SetSqlTime(SqlDateTimeTimePart(now));
    if (OnChoose)
      OnChoose(SqlDateTimeDatePart(now), FSqlTime);
  });
  connect(FButtons[2], &QPushButton::clicked, this,
          [this] { Choose(ToQDate(SqlDateTimeDatePart(Now()))); });
  connect(FOk, &QPushButton::clicked, this, [this] { Choose(FCalendar->selectedDate()); });
  connect(FCalendar, &QCalendarWidget::activated, this, &TcxPopupSqlCalendar::Choose);
  connect(FCalendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
    if (FProperties.Kind() == ckDate)
      Choose(d);
  });
}

QPushButton *TcxPopupSqlCalendar::Button(int dateButton) const {
  return dateButton == btnClear ? FButtons[0] : dateButton == btnNow ? FButtons[1] : FButtons[2];
}

void TcxPopupSqlCalendar::SetSqlTime(const TSqlDateTime &time) {
  FSqlTime = SqlDateTimeTimePart(time);
  FTimeEdit->SetTime(FSqlTime);
}

void TcxPopupSqlCalendar::Prepare(const TSqlDateDropDown &dropDown) {
  const int buttons = FProperties.DateButtons();
  FButtons[0]->setVisible(buttons & btnClear);
  FButtons[1]->setVisible(buttons & btnNow);
  FButtons[2]->setVisible(buttons & btnToday);
  const bool withTime = FProperties.Kind() == ckDateTime;
  FOk->setVisible(withTime);
  FTimeEdit->setVisible(withTime);
  FTimeEdit->Properties().SetFracSecondsDigits(FProperties.FracSecondsDigits());
  FTimeEdit->Properties().SetUse24HourFormat(FProperties.TimeIs24Hour());
  FTimeEdit->PropertiesChanged();
  SetSqlTime(dropDown.Time);
  FCalendar->setSelectedDate(ToQDate(dropDown.CalendarDate));
  FCalendar->setCurrentPage(dropDown.CalendarDate.Year, dropDown.CalendarDate.Month);
}

void TcxPopupSqlCalendar::Choose(const QDate &date) {
  if (OnChoose && date.isValid())
    OnChoose(FromQDate(date), FSqlTime);
}

void TcxPopupSqlCalendar::keyPressEvent(QKeyEvent *event) {
  const bool alt = event->modifiers() & Qt::AltModifier;
  if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F4 && !alt) ||
      (alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))) {
    window()->close();
    return;
  }
  QFrame::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

TcxCustomSqlDateEdit::TcxCustomSqlDateEdit(QWidget *parent)
    : TMaskSpinEdit(parent), FCore(FProperties) {
  SetSpinButtons(false);
  SetDropDownButton(true);
  CheckChar = [this](QString &text, int &caret, QChar c) {
    return FProperties.CheckChar(text, caret, c);
  };
  IsFreeText = [this](const QString &text) { return FProperties.IsIsoText(text); };
  OnDropDown = [this] { DropDown(); };
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (OnChange)
      OnChange();
  });
  PropertiesChanged();
}

TcxCustomSqlDateEdit::~TcxCustomSqlDateEdit() = default;

void TcxCustomSqlDateEdit::PropertiesChanged() {
  SetEditMask(FProperties.Mask());
  ShowValue(hasFocus());
}

void TcxCustomSqlDateEdit::ShowValue(bool editing) {
  setText(FCore.DisplayText(editing));
  setModified(false);
}

void TcxCustomSqlDateEdit::SetValue(const QVariant &value) {
  FCore.SetEditValue(value);
  ShowValue(hasFocus());
}

void TcxCustomSqlDateEdit::SetDate(const TSqlDateTime &value) {
  FCore.SetDate(value);
  ShowValue(hasFocus());
}

TSqlDateTime TcxCustomSqlDateEdit::CurrentDate() const {
  if (hasFocus() && isModified()) {
    try {
      const QVariant v = FCore.PrepareEditValue(text());
      return VarIsSqlDateTime(v) ? VarToSqlDateTime(v) : EmptySqlDateTime;
    } catch (const Exception &) {
      return EmptySqlDateTime;
    }
  }
  return FCore.Date();
}

bool TcxCustomSqlDateEdit::ValidateEdit() {
  QString s = text(), error;
  const bool ok = FCore.ValidateDisplayValue(s, error);
  FCore.ClampToBounds();
  setText(ok ? FCore.DisplayText(hasFocus()) : s);
  setModified(false);
  if (!ok && OnValidationError)
    OnValidationError(error);
  return ok;
}

bool TcxCustomSqlDateEdit::CheckEdit(QString &error) const {
  TcxSqlDateEditCore probe(FCore);
  QString s = text();
  return probe.ValidateDisplayValue(s, error);
}

void TcxCustomSqlDateEdit::DropDown() {
  if (!FPopup) {
    FPopup = new QFrame(this, Qt::Popup);
    auto *l = new QVBoxLayout(FPopup);
    l->setContentsMargins(0, 0, 0, 0);
    FCalendar = new TcxPopupSqlCalendar(FProperties, FPopup);
    l->addWidget(FCalendar);
    FCalendar->OnChoose = [this](const TSqlDateTime &date, const TSqlDateTime &time) {
      const QVariant v = FCore.ChosenValue(date, time);
      FPopup->close();
      if (isReadOnly())
        return;
      FCore.SetEditValue(v);
      ShowValue(hasFocus());
      setModified(true);
      if (OnChange)
        OnChange();
      if (OnPost)
        OnPost();
      selectAll();
    };
  }
  FCalendar->Now = FCore.Now;
  FCalendar->Prepare(FCore.DropDown(CurrentDate()));
  FPopup->adjustSize();
  FPopup->move(mapToGlobal(QPoint(0, height())));
  FPopup->show();
  FCalendar->Calendar()->setFocus();
}

void TcxCustomSqlDateEdit::focusInEvent(QFocusEvent *event) {
  TMaskSpinEdit::focusInEvent(event);
  // A text typed and not taken yet stays: the editor kept it while a message
  // about it, or a click beside it, had the focus.
  if (event->reason() != Qt::PopupFocusReason && !isModified()) {
    // A text selected whole (a grid cell opened by a key) or none (NULL)
    // is selected whole: the first key typed starts the value anew.
    const bool whole = text().isEmpty() || (hasSelectedText() && selectedText() == text());
    ShowValue(true);
    if (whole)
      selectAll();
  }
}

void TcxCustomSqlDateEdit::mousePressEvent(QMouseEvent *event) {
  TMaskSpinEdit::mousePressEvent(event);
  // A click into an editor that holds no date yet puts the caret on the
  // first place, where the date begins: the blank places of a short date
  // end long before the editor does, and a caret beyond them takes no key.
  if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
      !hasSelectedText() && FProperties.IsEmptyText(text())) {
    const int first = EditMask().NextEditPlace(0);
    if (first >= 0)
      setCursorPosition(first);
  }
}

void TcxCustomSqlDateEdit::focusOutEvent(QFocusEvent *event) {
  if (event->reason() != Qt::PopupFocusReason) {
    if (isModified())
      ValidateEdit();
    else
      ShowValue(false);
  }
  TMaskSpinEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------------------

TcxDBSqlDateEdit::TcxDBSqlDateEdit(QWidget *parent)
    : TcxCustomSqlDateEdit(parent),
      FDataBinding([this] { RecordChanged(); }, [this] { UpdateRecord(); }) {
  OnPost = [this] { UpdateRecord(); };
  connect(this, &QLineEdit::textEdited, this, [this] { FTyped = true; });
}

void TcxDBSqlDateEdit::focusOutEvent(QFocusEvent *event) {
  // The base class takes the text as the value; then it goes to the field.
  const bool modified = isModified();
  TcxCustomSqlDateEdit::focusOutEvent(event);
  if (modified && event->reason() != Qt::PopupFocusReason) {
    UpdateRecord();
    if (OnValueTaken)
      OnValueTaken();
  }
}

void TcxDBSqlDateEdit::RecordChanged() {
  TField *field = FDataBinding.Field();
  QVariant shown;
  if (field && !field->IsNull()) {
    const QVariant v = field->AsVariant();
    TSqlDateTime parsed;
    if (VarIsSqlDateTime(v))
      shown = v;
    else if (TryStrToSqlDateTimeAsIs(field->AsString(), parsed, Properties().DateSettings()))
      shown = VarSqlDateTimeCreate(parsed);
  }
  SetValue(shown);
  FShown = Value();
  FTyped = false;
}

void TcxDBSqlDateEdit::UpdateRecord() {
  TField *field = FDataBinding.Field();
  if (!field)
    return;
  const bool modified = isModified();
  if (hasFocus() && modified && !ValidateEdit())
    return;
  // Taken first: entering the edit state shows the field's value again.
  const QVariant value = Value();
  // Left as it showed, the editor writes nothing when its record is posted:
  // a stored zero date shows as the empty editor and a stored date that is
  // no calendar date does not read as one, and either stays as the server
  // has it rather than becoming NULL.
  if (!modified && !FTyped && value == FShown)
    return;
  if (FDataBinding.Edit()) {
    if (value.isNull())
      field->Clear();
    else
      field->SetAsVariant(value);
  }
}
