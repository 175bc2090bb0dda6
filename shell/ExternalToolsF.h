#pragma once

// "External Tools": the list of other programs the main window's "External
// Tools" sub-menu starts, edited as a working copy that reaches the
// settings only on OK.

#include "shell/AddExtToolF.h"

#include <vector>

class QListWidget;
class TExtTools;

class TfmExternalTools : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmExternalTools(QWidget *Owner = nullptr);

  QListWidget *tlItems() const { return FtlItems; }
  QAction *aAddTool() const { return FaAddTool; }
  QAction *aEditTool() const { return FaEditTool; }
  QAction *aDeleteTool() const { return FaDeleteTool; }
  const std::vector<TExternalToolInfo> &Tools() const { return FTools; }

  void LoadTools(const TExtTools *Tools);
  void SaveTools(TExtTools *Tools) const;
  void AddRow(const TExternalToolInfo &Info);

  void AddTool();
  void EditTool();
  void DeleteTool();

private:
  void UpdateActions();

  QListWidget *FtlItems;
  QAction *FaAddTool;
  QAction *FaEditTool;
  QAction *FaDeleteTool;
  std::vector<TExternalToolInfo> FTools; // one per row
};

// The dialog over the settings' tools; true when it was confirmed (the
// settings then hold the new list and the main window rebuilds its
// sub-menu from them).
bool ShowExternalTools(QWidget *Owner = nullptr);
