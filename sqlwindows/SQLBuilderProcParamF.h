#pragma once

// "Edit parameter value": the value of an input parameter of a stored
// procedure box in the query builder, in an editor chosen by the
// parameter's data type, with "Undefined" (no value at all) and "Null".

#include "shell/DialogF.h"

#include <QVariant>

class QCheckBox;
class QLabel;
class TQBListItem;

class TfmSQLBuilderProcParam : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmSQLBuilderProcParam(QWidget *Owner = nullptr);

  void LoadParameterItem(TQBListItem *Item);
  // Fills the editor (an empty or null value empties it).
  void PutEditorValue(const QVariant &Value);
  // The editor's value as its type reads it; null for an empty editor.
  QVariant ReadEditorValue() const;

  QLabel *laName() const { return FlaName; }
  QCheckBox *cbUndefined() const { return FcbUndefined; }
  QCheckBox *cbNull() const { return FcbNull; }
  QWidget *EditControl() const { return FEditControl; }
  // The editor shows its empty (null) state.
  bool EditorEmpty() const;

  void done(int Result) override;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void CreateEditor(int DataType);
  void EditPropertiesChange();
  void SetEditorEmpty();

  TQBListItem *FParam = nullptr;
  QWidget *FEditControl = nullptr;
  QWidget *FpaEditor = nullptr;
  QLabel *FlaName = nullptr;
  QCheckBox *FcbUndefined = nullptr;
  QCheckBox *FcbNull = nullptr;
  bool FFilling = false;
};

// Edits the parameter in the dialog; true when it closed with OK (the item
// then holds the new state).
bool EditProcParameter(TQBListItem *Item, QWidget *Owner = nullptr);
