#pragma once

// The form view's pieces that are not the frame: its layout rules and the
// binding of a plain editor to a field, so that the editor shows the
// current record's value and writes what the user types into it.

#include "dataview/cxSqlTimeEdit.h"

#include "platform/db/DB.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

namespace FormViewRules {
// Columns and rows of the form.
constexpr int LabelLeft = 7;
constexpr int LabelMaxWidth = 220;
constexpr int NullBoxLeft = 229;
constexpr int NullBoxWidth = 53;
constexpr int NullBoxHeight = 21;
constexpr int EditorLeft = 285;
constexpr int FirstTop = 10;
constexpr int RowGap = 5;
// Memo, CLOB, wide memo, and strings of 80 characters or more.
bool IsMemoLike(const TField *Field);
// Heights by the system font's pixel height h.
int BigMemoHeight(int H, int Lines);
int MemoHeight(int H);
// The value a NULL field takes when its "Null" box is unticked; invalid:
// the field stays NULL.
QVariant NeutralValue(const TField *Field);
} // namespace FormViewRules

// Shows a field of the current record in a plain editor and writes the
// editor's changes into the record (putting it into edit state first).
class TFormFieldBinding : public QObject {
  Q_OBJECT
public:
  TFormFieldBinding(QWidget *Editor, TDataSource *Source, const QString &FieldName,
                    std::function<void(TField *Field)> Show,
                    std::function<void(TField *Field)> Store);
  ~TFormFieldBinding() override;

  TField *Field() const { return FBinding.Field(); }
  QWidget *Editor() const { return FEditor; }
  // The editor's value changed by the user.
  void EditorChanged();
  // A text typed: taken when it reads as a value of the field; one on its
  // way to a value ("-" before the digits of a negative number) is kept
  // out of the field until it does. Left, posted or moved from with a text
  // that never read, the editor raises the field's error for it.
  void EditorTyped();
  void EditorLeft();
  bool HoldsUnreadText() const { return FUnread; }
  // The field's value shown again in place of a text that did not read.
  void DropUnreadText();
  // After the shown value changed (record move, edit, NULL box).
  std::function<void(TField *Field)> OnValueChanged;

private:
  void Show();

  QPointer<QWidget> FEditor;
  TcxDBTextEditDataBinding FBinding;
  std::function<void(TField *)> FShow, FStore;
  bool FShowing = false;
  bool FStoring = false;
  bool FUnread = false;
};
