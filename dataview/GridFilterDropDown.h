#pragma once

// The drop-down of a column header's filter button: "(All)", "(Custom...)",
// "(Blanks)", "(NonBlanks)" and the values of the loaded rows, sorted as
// the column sorts them. A click (or Return) on an entry chooses it and
// closes the drop-down; the owner sets the column's filter from the choice.

#include "platform/ui/DataGrid.h"

#include <QFrame>
#include <QList>
#include <QVariant>

#include <functional>

class QListWidget;

class TGridFilterDropDown : public QFrame {
  Q_OBJECT
public:
  enum TChoice { fcAll, fcCustom, fcBlanks, fcNonBlanks, fcValue };

  TGridFilterDropDown(TDataGridTableView *View, int Item);

  QListWidget *List() const { return FList; }
  int Item() const { return FItem; }
  // Shows it under the button, at least as wide as the column.
  void Popup(const QPoint &GlobalPos, int MinWidth);
  // The entry the column's filter now stands for: the one value it equals,
  // blanks, non-blanks, all, or custom for anything else.
  static int CurrentEntry(const QList<TDataGridFilterCondition> &Conditions,
                          const QList<TDataGridItemValue> &Values);

  // Called after the drop-down closed.
  std::function<void(TChoice Choice, const QVariant &Value, const QString &Text)> OnChoose;

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void Choose(int Row);

  QListWidget *FList;
  int FItem;
  QList<TDataGridItemValue> FValues;
};
