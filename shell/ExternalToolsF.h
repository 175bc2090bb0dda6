#pragma once

// "External Tools": the list of other programs the main window's "External
// Tools" sub-menu starts, edited as a working copy that reaches the
// settings only on OK.

#include "shell/AddExtToolF.h"

#include <vector>

class TExtTools;
class TImageList;
class TSingleListFrame;
class TTreeList;
class TTreeListNode;

class TfmExternalTools : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmExternalTools(QWidget *Owner = nullptr);

  // The rows, which the user puts in order with Up and Down, the keys
  // Ctrl+Shift+Up and Ctrl+Shift+Down, or by dragging.
  TSingleListFrame *frmTools() const { return FfrmTools; }
  TTreeList *tlItems() const;
  QAction *aAddTool() const { return FaAddTool; }
  QAction *aEditTool() const { return FaEditTool; }
  QAction *aDeleteTool() const { return FaDeleteTool; }
  // The tools of the rows, in row order.
  std::vector<TExternalToolInfo> Tools() const;

  void LoadTools(const TExtTools *Tools);
  void SaveTools(TExtTools *Tools) const;
  void AddRow(const TExternalToolInfo &Info);

  void AddTool();
  void EditTool();
  void DeleteTool();

private:
  void UpdateActions();
  // The program's icon as the row's image; a program without one keeps
  // the image the row has.
  void SetRowImage(TTreeListNode *Row, const QString &ProgramFile);

  TSingleListFrame *FfrmTools;
  TImageList *FImages;
  QAction *FaAddTool;
  QAction *FaEditTool;
  QAction *FaDeleteTool;
};

// The dialog over the settings' tools; true when it was confirmed (the
// settings then hold the new list and the main window rebuilds its
// sub-menu from them).
bool ShowExternalTools(QWidget *Owner = nullptr);
