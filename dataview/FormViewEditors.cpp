/*
 * Holds sizing and default-value rules for field editors, and a binding that carries values
 * between an editor and a dataset field. Show brings the field into the editor, EditorChanged
 * takes the editor back into the field, and the flags FShowing and FStoring keep each direction
 * from setting off the other.
 */
#include "dataview/FormViewEditors.h"

#include "platform/rtl/SysUtils.h"

#include <QWidget>

namespace FormViewRules {

bool IsMemoLike(const TField *Field) {
  if (!Field)
    return false;
  switch (Field->DataType()) {
  case ftMemo:
  case ftOraClob:
  case ftWideMemo:
    return true;
  case ftString:
  case ftWideString:
    // A string field of size 79 gets a plain editor, one of size 80 a memo.
    return Field->Size() >= 80;
  default:
    return false;
  }
}

int BigMemoHeight(int H, int Lines) {
  // Adding 5 before dividing by 11 rounds to the nearest pixel: H = 11 gives 13 a line, so 3 lines
  // make 48.
  return Lines * ((H * 13 + 5) / 11) + 9;
}

int MemoHeight(int H) {
  return (H * 21 + 5) / 11 + 16;
}

QVariant NeutralValue(const TField *Field) {
  switch (Field ? Field->DataType() : ftUnknown) {
  case ftString:
  case ftWideString:
  case ftWideMemo:
  case ftBlob:
  case ftMemo:
  case ftOraBlob:
  case ftOraClob:
    return QStringLiteral("");
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftLargeint:
    return 0;
  case ftBoolean:
    return false;
  case ftFMTBcd:
    return QStringLiteral("0");
  default:
    return QVariant();
  }
}

} // namespace FormViewRules

TFormFieldBinding::TFormFieldBinding(QWidget *Editor, TDataSource *Source, const QString &FieldName,
                                     std::function<void(TField *Field)> Show,
                                     std::function<void(TField *Field)> Store)
    : QObject(Editor), FEditor(Editor), FBinding([this] { this->Show(); }, [] {}),
      FShow(std::move(Show)), FStore(std::move(Store)) {
  FBinding.SetDataField(FieldName);
  FBinding.SetSource(Source);
}

TFormFieldBinding::~TFormFieldBinding() {
  // Cleared before detaching, so that a Show set off by it does nothing.
  FShow = nullptr;
  FStore = nullptr;
  OnValueChanged = nullptr;
  FBinding.SetSource(nullptr);
}

void TFormFieldBinding::Show() {
  TField *f = Field();
  // Storing the editor's value changes the record: it is not read back.
  if (!FShow || !FEditor || FStoring)
    return;
  FUnread = false;
  FShowing = true;
  FShow(f);
  FShowing = false;
  if (OnValueChanged && f)
    OnValueChanged(f);
}

void TFormFieldBinding::EditorChanged() {
  TField *f = Field();
  TDataSet *ds = f ? f->DataSet() : nullptr;
  if (FShowing || !f || !ds || !FStore || !ds->Active())
    return;
  FStoring = true;
  try {
    if (ds->State() != dsEdit && ds->State() != dsInsert)
      ds->Edit();
    FStore(f);
  } catch (...) {
    // Left set, the flag would make Show ignore every later change of the record.
    FStoring = false;
    throw;
  }
  FStoring = false;
  FUnread = false;
  if (OnValueChanged)
    OnValueChanged(f);
}

void TFormFieldBinding::EditorTyped() {
  try {
    EditorChanged();
  } catch (const EConvertError &) {
    // Half-typed text is tolerated for now; EditorLeft tries again and lets the error through.
    FUnread = true;
  }
}

void TFormFieldBinding::EditorLeft() {
  if (FUnread)
    EditorChanged();
}

void TFormFieldBinding::DropUnreadText() {
  if (FUnread)
    Show();
}
