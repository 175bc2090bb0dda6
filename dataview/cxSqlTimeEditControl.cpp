#include "dataview/cxSqlTimeEdit.h"

#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "platform/db/DB.h"

#include <QFocusEvent>

TcxCustomSqlTimeEdit::TcxCustomSqlTimeEdit(QWidget *parent)
    : TcxCustomSqlTimeEdit(std::make_unique<TcxSqlTimeEditProperties>(), parent) {}

TcxCustomSqlTimeEdit::TcxCustomSqlTimeEdit(
    std::unique_ptr<TcxCustomSqlTimeEditProperties> properties, QWidget *parent)
    : TMaskSpinEdit(parent), FProperties(std::move(properties)) {
  Init();
}

TcxCustomSqlTimeEdit::~TcxCustomSqlTimeEdit() = default;

void TcxCustomSqlTimeEdit::Init() {
  CheckChar = [this](QString &text, int &caret, QChar c) {
    return FProperties->CheckChar(text, caret, c);
  };
  OnSpin = [this](bool forward, bool fast) { Increment(forward, fast); };
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (OnChange)
      OnChange();
  });
  FValue = FProperties->MakeValue(EmptySqlDateTime);
  PropertiesChanged();
}

void TcxCustomSqlTimeEdit::PropertiesChanged() {
  SetEditMask(FProperties->Mask());
  ShowValue();
}

void TcxCustomSqlTimeEdit::ShowValue() {
  AdaptMask();
  setText(FProperties->DoPrepareDisplayValue(FValue, true));
}

void TcxCustomSqlTimeEdit::AdaptMask() {
  if (FProperties->AdaptToValue(FValue))
    SetEditMask(FProperties->Mask());
}

void TcxCustomSqlTimeEdit::SetValue(const QVariant &value) {
  FValue = FProperties->IsOwnValue(value) ? value : FProperties->MakeValue(EmptySqlDateTime);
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
  TMaskSpinEdit::focusInEvent(event);
  const bool whole = hasSelectedText() && selectedText() == text();
  ShowValue();
  if (whole)
    selectAll();
  else
    setCursorPosition(int(text().size()));
}

void TcxCustomSqlTimeEdit::focusOutEvent(QFocusEvent *event) {
  if (isModified())
    ValidateEdit();
  TMaskSpinEdit::focusOutEvent(event);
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
      FDataBinding([this] { RecordChanged(); }, [this] { UpdateRecord(); }) {}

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
