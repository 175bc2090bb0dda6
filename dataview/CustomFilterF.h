#pragma once

// The Custom Filter dialog of a column: two conditions, each an operator and
// a value, joined by AND or OR. Values are typed or chosen among the
// column's loaded values; the server's dates, date-times and times are
// typed in the column's own editors, so that a value such as 29 February
// 2020 or -10:00:00 is kept exactly. OK checks the values and gives the
// column's new conditions.

#include "platform/ui/DataGrid.h"
#include "shell/DialogF.h"

#include <QList>
#include <QVariant>

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class TOkCancelFrame;

class TfmCustomFilter : public TfmDialog {
  Q_OBJECT
public:
  // The operator entries beside the grid's own operators.
  enum { coNone = -1, coBlank = 100, coNonBlank = 101 };
  // The column's own editor (none: a box with the column's values).
  using TEditorFactory = std::function<TDataGridCustomEditor(QWidget *Parent)>;
  // A typed text as a value of the column; false with the reason when it
  // reads as none.
  using TValueReader = std::function<bool(const QString &Text, QVariant &Value, QString &Error)>;

  explicit TfmCustomFilter(QWidget *owner = nullptr);

  // The column, its present conditions (the first two) and its editors.
  void Init(TDataGridTableView *View, int Item, const TEditorFactory &Editor,
            const TValueReader &Reader);
  // After OK: the conditions, the second joined to the first by OR when
  // that was chosen.
  const QList<TDataGridFilterCondition> &Conditions() const { return FConditions; }

  QLabel *laColumn() const { return FlaColumn; }
  QComboBox *cbOperator(int Row) const { return FOperators[Row]; }
  // The value editor of a row: a combo box, or the column's own editor.
  QWidget *ValueEditor(int Row) const { return FEditors[Row].Widget; }
  QRadioButton *rbAnd() const { return FrbAnd; }
  QRadioButton *rbOr() const { return FrbOr; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }

  void done(int Result) override;

private:
  void AddOperators(QComboBox *Combo, bool Like);
  void UpdateEditors();
  void ShowCondition(int Row, const TDataGridFilterCondition &Condition);
  // The row's condition; false (the reason given) when its value is wrong.
  bool ReadCondition(int Row, TDataGridFilterCondition &Condition, QString &Error);

  TDataGridTableView *FView = nullptr;
  int FItem = -1;
  QList<TDataGridItemValue> FValues;
  TValueReader FReader;
  QGridLayout *FGrid;
  QLabel *FlaColumn;
  QComboBox *FOperators[2] = {};
  TDataGridCustomEditor FEditors[2];
  QComboBox *FValueBoxes[2] = {};
  QRadioButton *FrbAnd;
  QRadioButton *FrbOr;
  QLabel *FlaHints;
  TOkCancelFrame *FfrmOkCancel;
  QList<TDataGridFilterCondition> FConditions;
};
