#pragma once

// The query builder's own combo box, tab control and pop-up menu: the
// platform controls with the few settings and events the builder uses.

#include <QComboBox>
#include <QMenu>
#include <QTabWidget>

#include <functional>

class TQBComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TQBComboBox(QWidget *parent = nullptr);
  // Only items of the list can be chosen.
  std::function<void()> OnDropDown;
  std::function<void()> OnCloseUp;

protected:
  void showPopup() override;
  void hidePopup() override;

private:
  bool FDroppedDown = false;
};

// The tab control of the builder. OnChanging may refuse a change of tab.
class TQBPageControl : public QTabWidget {
  Q_OBJECT
public:
  explicit TQBPageControl(QWidget *parent = nullptr);
  std::function<void(bool &AllowChange)> OnChanging;
  // Selects the tab as the user does: OnChanging is asked first.
  bool SelectPage(int Index);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

// A context menu filled item by item. A caption "-" makes no item: the next
// item begins a group (a separator line above it).
class TQBPopupMenu : public QMenu {
  Q_OBJECT
public:
  explicit TQBPopupMenu(QWidget *parent = nullptr);
  void Clear();
  QAction *Add(const QString &AText, int ATag, bool AChecked, std::function<void()> AHandler);
  // The visible items (separators not counted).
  int GetItemCount() const;
  // Items that begin a group.
  bool BeginsGroup(int Index) const;
  QAction *Item(int Index) const;
  // Shows the menu at a screen point.
  void Popup(int X, int Y);

private:
  bool FBeginGroup = false;
};
