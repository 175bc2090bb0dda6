#pragma once

#include "frames/controls/cxButtonEdit.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QFrame;
class QToolButton;
class TcxCustomTreeListComboBox;

// A drop-down edit whose drop-down is a tree list: the user picks one node
// of a hierarchy (an object under its object type) and the edit shows the
// node's text and image. The windows fill the drop-down tree themselves and
// read or set the selected node.

// The drop-down tree.
class TcxPopupTreeList : public TTreeList {
  Q_OBJECT
public:
  using TTreeList::TTreeList;
};

enum TcxEditDropDownListStyle { lsEditList, lsEditFixedList, lsFixedList };

class TcxTreeListComboBoxProperties {
public:
  explicit TcxTreeListComboBoxProperties(TcxCustomTreeListComboBox *edit) : FEditControl(edit) {}

  TcxCustomTreeListComboBox *EditControl() const { return FEditControl; }
  TcxPopupTreeList *TreeList() const;

  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int width);
  int DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int rows);
  TcxEditDropDownListStyle DropDownListStyle() const { return FDropDownListStyle; }
  void SetDropDownListStyle(TcxEditDropDownListStyle style);
  // Only nodes of the deepest level can be selected.
  bool SelectChildrenOnly() const { return FSelectChildrenOnly; }
  void SetSelectChildrenOnly(bool value) { FSelectChildrenOnly = value; }
  TImageList *Images() const { return FImages; }
  void SetImages(TImageList *images);
  // The texts of the selected node and its parents, the top level first.
  // Setting it selects the node the path names (the last match at every
  // level); a path the tree cannot follow yet is tried again when the
  // drop-down first opens.
  QStringList SelectedPath() const { return FSelectedPath; }
  void SetSelectedPath(const QStringList &path);
  // Whether the focused node of the tree may be selected.
  bool DoSelectNode() const;

  int Custom1 = 0;
  int Custom2 = 0;
  int Custom3 = 0;
  int Custom4 = 0;
  int Custom5 = 0;

  std::function<void(QObject *sender, TTreeListNode *node, bool &canSelect)> OnCanSelectNode;
  // The text the edit shows for a selected path; empty: the node's text.
  std::function<void(QObject *sender, const QStringList &nodePath, QString &displayText)>
      OnGetDisplayText;
  // Text the user typed while the drop-down is closed.
  std::function<void(QObject *sender, const QString &displayText)> OnSetDisplayText;
  std::function<void(QObject *sender)> OnAfterSetItemNode;
  // A selection was made (and only then).
  std::function<void(QObject *sender)> OnChange;
  std::function<void(QObject *sender)> OnPopup;
  std::function<void(QObject *sender)> OnCloseUp;

private:
  friend class TcxCustomTreeListComboBox;
  TcxCustomTreeListComboBox *FEditControl;
  int FDropDownWidth = 250;
  int FDropDownRows = 10;
  TcxEditDropDownListStyle FDropDownListStyle = lsEditList;
  bool FSelectChildrenOnly = false;
  QPointer<TImageList> FImages;
  QStringList FSelectedPath;
};

class TcxCustomTreeListComboBox : public TcxCustomButtonEdit {
  Q_OBJECT
public:
  explicit TcxCustomTreeListComboBox(QWidget *parent = nullptr);
  ~TcxCustomTreeListComboBox() override;

  TcxTreeListComboBoxProperties &Properties() { return FProperties; }
  const TcxTreeListComboBoxProperties &Properties() const { return FProperties; }
  TcxPopupTreeList *PopupTreeList() const { return FPopupTreeList; }

  TTreeListNode *ItemNode() const { return FItemNode; }
  // Selects the node; a node of another tree is ignored.
  void SetItemNode(TTreeListNode *node);
  int ItemIndex() const { return FItemIndex; }
  // Stores the index and selects that top-level node when there is one.
  void SetItemIndex(int index);
  // The one way a selection is made: closes the drop-down, shows the
  // node's display text and image and reports the change.
  void SelectNode(TTreeListNode *node);
  // Selects the tree's focused node again.
  void UpdateText();
  // Empties the edit and the tree.
  void Clear();
  // Sets the text and selects the first top-level node of exactly that
  // text (none when there is no such node).
  void SetText(const QString &text);

  // A double click selects and the close button shows; a click never selects.
  bool DblClickOnClose() const { return FDblClickOnClose; }
  void SetDblClickOnClose(bool value);
  // The image shown beside the text (-1 for none).
  int ImageIndex() const { return FImageIndex; }
  // The image of the first node (in tree order) whose text is the value;
  // with SelectChildrenOnly only nodes of the deepest level; -1 for none.
  int ImageIndexOfValue(const QString &value) const;

  bool DroppedDown() const;
  void DropDown();
  void CloseUp();
  QFrame *PopupWindow() const { return FPopup; }
  QToolButton *CloseButton() const { return FCloseButton; }
  QWidget *ClosePanel() const { return FClosePanel; }

protected:
  void ButtonClick(int index) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  // The tree of the drop-down; a subclass may give its own.
  virtual TcxPopupTreeList *CreatePopupTreeList(QWidget *parent);

private:
  friend class TcxTreeListComboBoxProperties;
  void ShowImage(int imageIndex);
  void UpdateIcons();
  void TreeListClick();
  void TreeListDblClick();
  void ApplyDropDownSize();
  TTreeListNode *FindPath(const QStringList &path, bool lastTopLevel, bool lastChild) const;
  void PopupClosed();

  TcxTreeListComboBoxProperties FProperties;
  QFrame *FPopup;
  TcxPopupTreeList *FPopupTreeList;
  QWidget *FClosePanel;
  QToolButton *FCloseButton;
  QAction *FImageAction;
  TTreeListNode *FItemNode = nullptr;
  int FItemIndex = -1;
  int FImageIndex = -1;
  bool FDblClickOnClose = false;
  bool FNeedOnChange = false;
  // The stored path is still to be applied once.
  bool isSelPatch = true;
};

class TcxTreeListComboBox : public TcxCustomTreeListComboBox {
  Q_OBJECT
public:
  using TcxCustomTreeListComboBox::TcxCustomTreeListComboBox;
};
