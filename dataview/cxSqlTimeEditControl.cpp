#include "dataview/cxSqlTimeEdit.h"

#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "platform/db/DB.h"

#include <QFocusEvent>
#include <QMouseEvent>

TcxCustomSqlTimeEdit::TcxCustomSqlTimeEdit(QWidget *parent)
    : TcxCustomSqlTimeEdit(std::make_unique<TcxSqlTimeEditProperties>(), parent) {}

TcxCustomSqlTimeEdit::TcxCustomSqlTimeEdit(
    std::unique_ptr<TcxCustomSqlTimeEditProperties> properties, QWidget *parent)
    : TMaskSpinEdit(parent), FProperties(std::move(properties)) {
  Init();
}

TcxCustomSqlTimeEdit::~TcxCustomSqlTimeEdit() = default;

void TcxCustomSqlTimeEdit::Init() {
  CheckChar = [this](QString &text, int &caret, QChar c) { return TypeChecked(text, caret, c); };
  OnSpin = [this](bool forward, bool fast) { Increment(forward, fast); };
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (OnChange)
      OnChange();
  });
  FValue = FProperties->MakeValue(EmptySqlDateTime);
  PropertiesChanged();
}

bool TcxCustomSqlTimeEdit::TypeChecked(QString &text, int &caret, QChar c) {
  if (!FRunActive || caret != FRunCaret || text != FRunText) {
    // Keys from the start of the text begin a run; typed anywhere else, or
    // after another key moved the caret or changed the text, each key is
    // taken by the place it lands on.
    FRunActive = caret == 0;
    FRun.clear();
    FRunBefore = text;
  }
  if (FRunActive) {
    const QString run = FRun + c;
    qint64 ns = 0;
    TSqlTimePart part = TSqlTimePart::Hours;
    int typed = 0;
    switch (FProperties->ReadTypedRun(FRunBefore, run, ns, part, typed)) {
    case TcxCustomSqlTimeEditProperties::TRunReading::Refused:
      return false;
    case TcxCustomSqlTimeEditProperties::TRunReading::Read: {
      const QVariant value = FProperties->MakeValue(NanoSecondsToSqlTime(ns));
      if (FProperties->AdaptToValue(value))
        SetEditMask(FProperties->Mask());
      text = FProperties->DoPrepareDisplayValue(value, true);
      int start = 0, length = 0;
      FProperties->PartPlace(part, start, length, text);
      caret = start + std::min(typed, length);
      FRun = run;
      KeepRun(text, caret);
      return true;
    }
    case TcxCustomSqlTimeEditProperties::TRunReading::NotARun:
      break;
    }
  }
  if (!FProperties->CheckChar(text, caret, c))
    return false;
  if (FRunActive) {
    FRun += c;
    KeepRun(text, caret);
  }
  return true;
}

// The run goes on when the next key finds the text and caret as the key
// handling leaves them after this one.
void TcxCustomSqlTimeEdit::KeepRun(const QString &text, int caret) {
  const int next = EditMask().NextEditPlace(caret);
  FRunText = text;
  FRunCaret = next >= 0 ? next : int(text.size());
}

void TcxCustomSqlTimeEdit::PropertiesChanged() {
  SetEditMask(FProperties->Mask());
  ShowValue();
}

void TcxCustomSqlTimeEdit::ShowValue() {
  AdaptMask();
  setText(FNull && !hasFocus() ? QString() : FProperties->DoPrepareDisplayValue(FValue, true));
}

void TcxCustomSqlTimeEdit::AdaptMask() {
  if (FProperties->AdaptToValue(FValue))
    SetEditMask(FProperties->Mask());
}

void TcxCustomSqlTimeEdit::SetValue(const QVariant &value) {
  EndRun();
  FValue = FProperties->IsOwnValue(value) ? value : FProperties->MakeValue(EmptySqlDateTime);
  FNull = FShowsNull && (value.isNull() || !value.isValid());
  ShowValue();
  setModified(false);
}

TSqlDateTime TcxCustomSqlTimeEdit::Time() const {
  return FProperties->ValueOf(FValue);
}

void TcxCustomSqlTimeEdit::SetTime(const TSqlDateTime &time) {
  SetValue(FProperties->MakeValue(time));
}

bool TcxCustomSqlTimeEdit::Increment(bool forward, bool fast) {
  QString s = text();
  int selStart = 0, selLength = 0;
  bool changed;
  try {
    changed = FProperties->Increment(s, cursorPosition(), forward, fast, selStart, selLength);
  } catch (const Exception &e) {
    if (OnValidationError)
      OnValidationError(e.Message());
    return false;
  }
  if (changed) {
    FNull = false;
    FValue = FProperties->PrepareEditValue(s);
    if (FProperties->AdaptToValue(FValue)) {
      SetEditMask(FProperties->Mask());
      s = FProperties->DoPrepareDisplayValue(FValue, true);
      int length = 0;
      FProperties->PartPlace(FProperties->PartAt(cursorPosition()), selStart, length, s);
    }
    setText(s);
    setModified(true);
    if (OnChange)
      OnChange();
    if (FProperties->ImmediatePost() && OnPost)
      OnPost();
  }
  setSelection(selStart, selLength);
  return changed;
}

bool TcxCustomSqlTimeEdit::ValidateEdit() {
  QString s = text(), error;
  if (!FProperties->ValidateDisplayValue(s, error)) {
    ShowValue();
    if (OnValidationError)
      OnValidationError(error);
    return false;
  }
  FNull = false;
  FValue = FProperties->PrepareEditValue(s);
  AdaptMask();
  setText(FProperties->DoPrepareDisplayValue(FValue, true));
  return true;
}

bool TcxCustomSqlTimeEdit::CheckEdit(QString &error) const {
  QString s = text();
  return FProperties->ValidateDisplayValue(s, error);
}

void TcxCustomSqlTimeEdit::focusInEvent(QFocusEvent *event) {
  EndRun();
  TMaskSpinEdit::focusInEvent(event);
  // A text typed and not taken yet stays: the editor kept it while a message
  // about it, or a click beside it, had the focus.
  if (isModified())
    return;
  // An empty text (NULL) is selected whole: the first key starts the value
  // anew over the zero time.
  const bool whole = text().isEmpty() || (hasSelectedText() && selectedText() == text());
  ShowValue();
  if (whole)
    selectAll();
  else
    setCursorPosition(int(text().size()));
}

void TcxCustomSqlTimeEdit::mousePressEvent(QMouseEvent *event) {
  TMaskSpinEdit::mousePressEvent(event);
  // A click into an editor that holds no time (NULL) puts the caret at the
  // start, where the keys typed begin the value: beyond its last place a
  // key is taken by none.
  if (FNull && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
      !hasSelectedText())
    setCursorPosition(0);
}

void TcxCustomSqlTimeEdit::focusOutEvent(QFocusEvent *event) {
  if (isModified())
    ValidateEdit();
  TMaskSpinEdit::focusOutEvent(event);
  if (FNull)
    ShowValue();
}

TcxCustomSqlTimeIntervalEdit::TcxCustomSqlTimeIntervalEdit(QWidget *parent)
    : TcxCustomSqlTimeEdit(std::make_unique<TcxSqlTimeIntervalEditProperties>(), parent) {}

// ---------------------------------------------------------------------------

TcxDBTextEditDataBinding::TcxDBTextEditDataBinding(std::function<void()> recordChanged,
                                                   std::function<void()> updateRecord)
    : FRecordChanged(std::move(recordChanged)), FUpdateRecord(std::move(updateRecord)) {}

TcxDBTextEditDataBinding::~TcxDBTextEditDataBinding() {
  SetDataSource(nullptr);
}

void TcxDBTextEditDataBinding::SetDataField(const QString &name) {
  FDataField = name;
  FRecordChanged();
}

void TcxDBTextEditDataBinding::SetSource(TDataSource *source) {
  SetDataSource(source);
  FRecordChanged();
}

TField *TcxDBTextEditDataBinding::Field() const {
  TDataSet *ds = DataSet();
  return ds && !FDataField.isEmpty() ? ds->FindField(FDataField) : nullptr;
}

void TcxDBTextEditDataBinding::RecordChanged(TField *field) {
  if (!field || field == Field())
    FRecordChanged();
}

TcxDBSqlTimeIntervalEdit::TcxDBSqlTimeIntervalEdit(QWidget *parent)
    : TcxCustomSqlTimeIntervalEdit(parent),
      FDataBinding([this] { RecordChanged(); }, [this] { UpdateRecord(); }) {
  SetShowsNull(true);
}

void TcxDBSqlTimeIntervalEdit::focusOutEvent(QFocusEvent *event) {
  // The base class takes the text as the value; then it goes to the field.
  const bool modified = isModified();
  TcxCustomSqlTimeIntervalEdit::focusOutEvent(event);
  if (modified && event->reason() != Qt::PopupFocusReason)
    UpdateRecord();
}

void TcxDBSqlTimeIntervalEdit::RecordChanged() {
  TField *field = FDataBinding.Field();
  if (!field || field->IsNull()) {
    SetValue(QVariant());
    return;
  }
  const QVariant v = field->AsVariant();
  SetValue(VarIsSqlTimeInterval(v) ? v : Properties().PrepareEditValue(field->AsString()));
}

void TcxDBSqlTimeIntervalEdit::UpdateRecord() {
  TField *field = FDataBinding.Field();
  if (!field || !ValidateEdit())
    return;
  // Taken first: entering the edit state shows the field's value again.
  // Written as the server's text: the MySQL dataset keeps TIME values as
  // text, and an interval beyond 24 hours is no platform time.
  const QString text = SqlTimeToSqlText(Time(), Properties().FracSecondsDigits());
  if (FDataBinding.Edit())
    field->SetAsString(text);
  setModified(false);
}
