#pragma once

// The "Sorting" tab: the output fields not sorted on the left, the ORDER BY
// list with its directions on the right, and the buttons that move fields
// between them, switch the direction and change the order. Every change of
// the right list is written into the parser's ORDER BY list at once; the
// builder rebuilds the panel from the model.

#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;
class QTreeWidget;
class TQBSelectParser;

class TQBOrderPanel : public QWidget {
  Q_OBJECT
public:
  // A nil parent raises "Invalid parent for OrderPanel".
  TQBOrderPanel(QWidget *AOwner, TQBSelectParser *AParser);

  TQBSelectParser *Parser() const { return FParser; }
  void SetParser(TQBSelectParser *V) { FParser = V; }
  // The output fields, refilled through OnGetFields on every read.
  QStringList Fields();
  std::function<void(QStringList &Fields)> OnGetFields;

  void Clear();
  void RefreshFields();
  void Add();
  void AddAll();
  void Remove();
  void RemoveAll();
  void ToggleOrder();
  void MoveUp();
  void MoveDown();
  void UpdateButtons();

  QTreeWidget *UnOrderList() const { return FUnOrderList; }
  QTreeWidget *OrderList() const { return FOrderList; }
  QToolButton *AddButton() const { return FAddButton; }
  QToolButton *AddAllButton() const { return FAddAllButton; }
  QToolButton *RemoveButton() const { return FRemoveButton; }
  QToolButton *RemoveAllButton() const { return FRemoveAllButton; }
  QPushButton *OrderButton() const { return FOrderButton; }
  QPushButton *UpButton() const { return FUpButton; }
  QPushButton *DownButton() const { return FDownButton; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void WriteBack();
  void MoveBy(int Delta);

  QTreeWidget *FUnOrderList, *FOrderList;
  QToolButton *FAddButton, *FAddAllButton, *FRemoveButton, *FRemoveAllButton;
  QPushButton *FOrderButton, *FUpButton, *FDownButton;
  TQBSelectParser *FParser;
};
