#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Two lists side by side, the items that are available at the left and the
// chosen ones at the right, with the buttons "Add all", "Add selected",
// "Remove selected" and "Remove all" between them. An item that goes back to
// the left returns to its place there (the order it was added in). Double
// clicking an item moves it across.
class TExtraDualList : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString LeftCaption READ LeftCaption WRITE SetLeftCaption)
  Q_PROPERTY(QString RightCaption READ RightCaption WRITE SetRightCaption)
public:
  explicit TExtraDualList(QWidget *parent = nullptr);

  QString LeftCaption() const;
  void SetLeftCaption(const QString &caption);
  QString RightCaption() const;
  void SetRightCaption(const QString &caption);
  // "Add all", "Add selected", "Remove selected", "Remove all".
  QStringList ButtonCaptions() const;
  void SetButtonCaptions(const QStringList &captions);

  void Clear();
  void AddItemToLeft(const QString &caption, int imageIndex = -1, const QVariant &data = {});
  void AddItemToRight(const QString &caption, int imageIndex = -1, const QVariant &data = {});
  // Changes made between these fire OnChange once, at the end.
  void BeginUpdate();
  void EndUpdate();

  QStringList LeftItems() const;
  QStringList RightItems() const;
  QVariant RightData(int index) const;
  QListWidget *LeftList() const { return FLeft; }
  QListWidget *RightList() const { return FRight; }
  QPushButton *Buttons(int index) const;

  void AddAll();
  void AddSelected();
  void RemoveSelected();
  void RemoveAll();
  // Moves the item of that caption to the right (false when it is not at the left).
  bool MoveToRight(const QString &caption);
  bool MoveToLeft(const QString &caption);

  // Fired after the right-hand list changed.
  std::function<void(TExtraDualList *sender)> OnChange;

private:
  QListWidgetItem *MakeItem(const QString &caption, int imageIndex, const QVariant &data);
  void Move(QListWidget *from, QListWidget *to, bool selectedOnly);
  void InsertInOrder(QListWidget *list, QListWidgetItem *item);
  void Changed();
  void UpdateButtons();

  QLabel *FLeftLabel;
  QLabel *FRightLabel;
  QListWidget *FLeft;
  QListWidget *FRight;
  QList<QPushButton *> FButtons;
  int FNextOrder = 0;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
};
