#pragma once

#include "platform/ui/ImageList.h"

#include <QFlags>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;
class TTreeList;
class TTreeListNode;

// The two-list chooser of wizards and editors: the available items on the
// left, the chosen ones on the right, and four buttons between them (add
// all, add selected, remove selected, remove all). Every item keeps its
// order index (its starting place), so that an item moved back to the left
// returns to its place.

enum TdlBtnOptions { boText, boGlyph };
enum TdlVisibleBtn {
  btAddAll = 0x1,
  btAddSelected = 0x2,
  btRemoveSelected = 0x4,
  btRemoveAll = 0x8,
};
Q_DECLARE_FLAGS(TdlVisibleBtns, TdlVisibleBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TdlVisibleBtns)

using TdlAddNotify = std::function<void(QObject *sender, QString &item)>;
using TdlAddNotifyEx = std::function<void(QObject *sender, QString &item, bool &addToRight)>;
using TdlRemoveNotify =
    std::function<void(QObject *sender, QString &item, int &imageIndex, bool &addToLeft)>;
using TdlGetAdditionalColumnsText = std::function<void(
    QObject *sender, const QString &firstColumnValue, int columnIndex, bool inLeft, QString &text)>;
using TdlNotify = std::function<void(QObject *sender)>;

class TExtraDualList : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString LeftText READ LeftText)
  Q_PROPERTY(QString RightText READ RightText WRITE SetRightText)
public:
  explicit TExtraDualList(QWidget *parent = nullptr);
  ~TExtraDualList() override;

  TTreeList *LeftListView() const { return FLeftList; }
  TTreeList *RightListView() const { return FRightList; }
  // Buttons 0 to 3; nullptr outside.
  QPushButton *GetButtons(int index) const;
  QPushButton *Buttons(int index) const { return GetButtons(index); }

  QString LeftCaption() const { return FLeftCaption; }
  void SetLeftCaption(const QString &caption);
  QString RightCaption() const { return FRightCaption; }
  void SetRightCaption(const QString &caption);
  bool CenterAlign() const { return FCenterAlign; }
  void SetCenterAlign(bool value);
  TImageList *Images() const { return FImageList; }
  void SetImages(TImageList *images);
  TdlBtnOptions BtnOptions() const { return FBtnOptions; }
  void SetBtnOptions(TdlBtnOptions options);
  TdlVisibleBtns VisibleBtns() const { return FVisibleBtns; }
  void SetVisibleBtns(TdlVisibleBtns buttons);
  int BtnsWidth() const;
  void SetBtnsWidth(int width);
  // Captions of the buttons with boText; the default texts where the list
  // is shorter.
  QStringList ButtonCaptions() const { return FButtonCaptions; }
  void SetButtonCaptions(const QStringList &captions);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // Ctrl+Alt+Up/Down and dragging reorder the right list.
  bool ReorderEnabled() const { return FReorderEnabled; }
  void SetReorderEnabled(bool value) { FReorderEnabled = value; }
  bool SortEnabled() const;
  void SetSortEnabled(bool value);

  // The captions joined by "," without blanks.
  QString LeftText() const;
  QString RightText() const;
  // Moves the items of the comma-separated captions to the right, in order;
  // captions the left list lacks are skipped.
  void SetRightText(const QString &text);

  // One item (none when read-only).
  TTreeListNode *AddItemToLeft(const QString &caption, int imageIndex, int orderIndex);
  TTreeListNode *AddItemToRight(const QString &caption, int imageIndex, int orderIndex);
  // Selects only the first item of that caption in the other list and moves
  // it; false when read-only or not found.
  bool MoveToRight(const QString &caption);
  bool MoveToLeft(const QString &caption);
  // The left list's selection (or all its items) to the right.
  void AddSelected(bool addAll);
  // The right list's selection (or all its items) back to their places on
  // the left.
  void RemoveSelected(bool removeAll);
  // The selected items of the right list one place up or down.
  void MoveNodesUp();
  void MoveNodesDown();
  void FillRightList(QStringList &list) const;
  void ReadRightList(const QStringList &list);
  void Clear();
  void BeginUpdate();
  void EndUpdate();

  // The default texts (and hints) of the four buttons.
  static QString DefaultButtonText(int index);
  // The order index an item keeps.
  static int OrderIndexOf(const TTreeListNode *node);

  TdlAddNotify OnAddItem;
  TdlAddNotifyEx OnAddItemEx;
  TdlRemoveNotify OnRemoveItem;
  TdlNotify OnItemAdded;
  TdlNotify OnItemRemoved;
  TdlNotify OnAfterAddition;
  TdlNotify OnAfterDeletion;
  TdlGetAdditionalColumnsText OnGetAdditionalColumnsText;

protected:
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  TTreeList *CreateList(const QString &name);
  TTreeListNode *CreateNode(TTreeList *list, int position, const QString &caption, int imageIndex,
                            int orderIndex);
  void FillAdditionalColumns(TTreeListNode *node, bool inLeft);
  void ButtonClick(int tag);
  void LayoutButtons();
  void UpdateButtonsEnabled();
  void MoveFocusedInRight(bool down);
  void DragOver(TTreeList *target, TTreeList *source, TTreeListNode *node, bool &accept);
  void DragDrop(TTreeList *target, TTreeList *source, TTreeListNode *node);
  static void FocusAndSelect(TTreeList *list, TTreeListNode *node);

  QPushButton *FBtns[4] = {};
  TTreeList *FLeftList;
  TTreeList *FRightList;
  QWidget *FButtonsPanel;
  QVBoxLayout *FButtonsLayout;
  QString FLeftCaption;
  QString FRightCaption;
  TdlBtnOptions FBtnOptions = boGlyph;
  TdlVisibleBtns FVisibleBtns = btAddAll | btAddSelected | btRemoveSelected | btRemoveAll;
  QPointer<TImageList> FImageList;
  bool FCenterAlign = false;
  QStringList FButtonCaptions;
  bool FReadOnly = false;
  bool FReorderEnabled = false;
  int FBtnsWidth = 23;
};

// Enables or disables the dual list and both of its lists.
void SetDualListEnabled(TExtraDualList *list, bool enabled, bool showEditButtons);
