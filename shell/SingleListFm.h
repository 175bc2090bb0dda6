#pragma once

#include "shell/LocFm.h"

class QLabel;
class QPushButton;
class TTreeList;
class TTreeListNode;

// A list whose items the user puts in order: with the buttons, with
// Ctrl+Shift+Up / Ctrl+Shift+Down, or by dragging.
class TSingleListFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TSingleListFrame(QWidget *parent = nullptr);

  TTreeList *tlItems() const { return FtlItems; }
  QPushButton *buUp() const { return FbuUp; }
  QPushButton *buDown() const { return FbuDown; }
  QAction *aMoveItemUp() const { return FaMoveItemUp; }
  QAction *aMoveItemDown() const { return FaMoveItemDown; }

  void aMoveItemUpExecute();
  void aMoveItemDownExecute();
  void UpdateActions();
  // Where a node dragged onto another goes (and whether it may go there).
  static bool AcceptDrop(TTreeList *source, TTreeList *target, TTreeListNode *dragged,
                         TTreeListNode *over);
  static void DropNode(TTreeListNode *dragged, TTreeListNode *over);

private:
  TTreeList *FtlItems;
  QLabel *FlaInfo;
  QPushButton *FbuUp;
  QPushButton *FbuDown;
  QAction *FaMoveItemUp;
  QAction *FaMoveItemDown;
};
