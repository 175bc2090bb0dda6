#include "dataview/cxSqlTimeEdit.h"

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
  setText(FProperties->DoPrepareDisplayValue(FValue, true));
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
    setText(s);
    setModified(true);
    FValue = FProperties->PrepareEditValue(s);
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
  setText(s);
  return true;
}

void TcxCustomSqlTimeEdit::focusInEvent(QFocusEvent *event) {
  TMaskSpinEdit::focusInEvent(event);
  ShowValue();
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

class TcxDBSqlTimeIntervalEdit::TDataBinding : public TDataLink {
public:
  explicit TDataBinding(TcxDBSqlTimeIntervalEdit *edit) : FEdit(edit) {}

protected:
  void ActiveChanged() override { FEdit->RecordChanged(); }
  void RecordChanged(TField *field) override {
    if (!field || field == FEdit->Field())
      FEdit->RecordChanged();
  }
  void UpdateData() override { FEdit->UpdateRecord(); }

private:
  TcxDBSqlTimeIntervalEdit *FEdit;
};

TcxDBSqlTimeIntervalEdit::TcxDBSqlTimeIntervalEdit(QWidget *parent)
    : TcxCustomSqlTimeIntervalEdit(parent), FBinding(std::make_unique<TDataBinding>(this)) {
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (isModified())
      UpdateRecord();
  });
}

TcxDBSqlTimeIntervalEdit::~TcxDBSqlTimeIntervalEdit() {
  FBinding->SetDataSource(nullptr);
}

TDataSource *TcxDBSqlTimeIntervalEdit::DataSource() const {
  return FBinding->DataSource();
}

void TcxDBSqlTimeIntervalEdit::SetDataSource(TDataSource *source) {
  FBinding->SetDataSource(source);
  RecordChanged();
}

void TcxDBSqlTimeIntervalEdit::SetDataField(const QString &name) {
  FDataField = name;
  RecordChanged();
}

TField *TcxDBSqlTimeIntervalEdit::Field() const {
  TDataSet *ds = FBinding->DataSet();
  return ds && !FDataField.isEmpty() ? ds->FindField(FDataField) : nullptr;
}

void TcxDBSqlTimeIntervalEdit::RecordChanged() {
  TField *field = Field();
  if (!field || field->IsNull()) {
    SetValue(QVariant());
    return;
  }
  const QVariant v = field->AsVariant();
  SetValue(VarIsSqlTimeInterval(v) ? v : Properties().PrepareEditValue(field->AsString()));
}

void TcxDBSqlTimeIntervalEdit::UpdateRecord() {
  TField *field = Field();
  if (!field || !ValidateEdit())
    return;
  if (FBinding->Edit())
    field->SetAsVariant(Value());
  setModified(false);
}
