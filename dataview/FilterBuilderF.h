#pragma once

// The filter builder of a view: the whole filter as a tree, its root and
// every group joining its conditions and groups by AND or by OR. A row of
// the tree is edited below it: a group's AND or OR, a condition's column,
// operator and value (typed, chosen among the column's loaded values, or in
// the column's own editor for the server's dates and times, so that such a
// value is kept exactly). OK checks every value and gives the new tree.

#include "platform/ui/DataGrid.h"
#include "shell/DialogF.h"

#include <QList>
#include <QVariant>

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class TOkCancelFrame;

class TfmFilterBuilder : public TfmDialog {
  Q_OBJECT
public:
  // The operator entries beside the grid's own operators.
  enum { coBlank = 100, coNonBlank = 101 };
  // The item's own editor (none: a box with the column's values).
  using TEditorFactory = std::function<TDataGridCustomEditor(QWidget *Parent, int Item)>;
  // A typed text as a value of the item; false with the reason when it
  // reads as none.
  using TValueReader =
      std::function<bool(int Item, const QString &Text, QVariant &Value, QString &Error)>;

  explicit TfmFilterBuilder(QWidget *owner = nullptr);

  // The view, whose filter the tree starts from, and the items' editors.
  void Init(TDataGridTableView *View, const TEditorFactory &Editor, const TValueReader &Reader);
  // After OK: the filter's tree (a root group without items: no filter).
  const TDataGridFilterNode &Tree() const { return FTree; }

  QTreeView *tvFilter() const { return FtvFilter; }
  QPushButton *buAddCondition() const { return FbuAddCondition; }
  QPushButton *buAddGroup() const { return FbuAddGroup; }
  QPushButton *buRemoveRow() const { return FbuRemoveRow; }
  QPushButton *buClearAll() const { return FbuClearAll; }
  QComboBox *cbGroupOperator() const { return FcbGroup; }
  QComboBox *cbColumn() const { return FcbColumn; }
  QComboBox *cbOperator() const { return FcbOperator; }
  // The value editor of the condition row shown: a combo box, or the
  // column's own editor.
  QWidget *ValueEditor() const { return FEditor.Widget; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }

  void done(int Result) override;

private:
  QStandardItem *Root() const;
  QStandardItem *CurrentItem() const;
  QStandardItem *AddGroupItem(QStandardItem *Parent, bool Or);
  QStandardItem *AddConditionItem(QStandardItem *Parent, const TDataGridFilterCondition &Condition);
  void AddNode(QStandardItem *Parent, const TDataGridFilterNode &Node);
  // The group a new row goes into: the current group, or the current
  // condition's.
  QStandardItem *TargetGroup() const;
  void Select(QStandardItem *Item);
  void CurrentChanged();
  // The row's editors from the row, and back.
  void ShowRow(QStandardItem *Item);
  void CommitRow();
  void MakeValueEditor(int ViewItem);
  void FillOperators(int ViewItem);
  void UpdateRowText(QStandardItem *Item);
  void UpdateButtons();
  bool BuildNode(QStandardItem *Item, TDataGridFilterNode &Node);

  TDataGridTableView *FView = nullptr;
  TEditorFactory FEditorFactory;
  TValueReader FReader;
  QStandardItemModel *FModel;
  QTreeView *FtvFilter;
  QPushButton *FbuAddCondition;
  QPushButton *FbuAddGroup;
  QPushButton *FbuRemoveRow;
  QPushButton *FbuClearAll;
  QStackedWidget *FEditors;
  QComboBox *FcbGroup;
  QComboBox *FcbColumn;
  QComboBox *FcbOperator;
  QGridLayout *FConditionGrid;
  QLabel *FlaHints;
  TDataGridCustomEditor FEditor;
  QComboBox *FValueBox = nullptr;
  QList<TDataGridItemValue> FValues;
  // The row whose editors are shown.
  QStandardItem *FShown = nullptr;
  bool FShowing = false;
  TOkCancelFrame *FfrmOkCancel;
  TDataGridFilterNode FTree;
};
