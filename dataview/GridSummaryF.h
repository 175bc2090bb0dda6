#pragma once

// The column summary dialog: for every column of a table view, which
// aggregate its footer, its group rows and its group footers show, and in
// which number format. Changes reach the view at once; Cancel keeps them.

#include "platform/ui/DataGridModels.h"
#include "shell/DialogF.h"

#include <QList>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class TDataGridTableView;
class TOkCancelFrame;

class TfmGridSummary : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmGridSummary(QWidget *owner = nullptr);

  void InitColumns(TDataGridTableView *View);
  QListWidget *tlColumn() const { return FtlColumn; }
  // The radio buttons of a place, by kind (0 none ... 5 average).
  QList<QRadioButton *> Buttons(TDataGridSummaryPlace Place) const { return FButtons[Place]; }
  QLineEdit *FormatEdit(TDataGridSummaryPlace Place) const { return FFormats[Place]; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }

  void tlColumnFocusedNodeChanged();

private:
  QGroupBox *MakeGroup(TDataGridSummaryPlace Place, const QString &Caption, const QString &Prefix);
  void KindClicked(TDataGridSummaryPlace Place, int Kind);
  void FormatChanged(TDataGridSummaryPlace Place);
  int FocusedItem() const;

  TDataGridTableView *FView = nullptr;
  QListWidget *FtlColumn;
  QList<QRadioButton *> FButtons[3];
  QButtonGroup *FGroups[3] = {};
  QLineEdit *FFormats[3] = {};
  TOkCancelFrame *FfrmOkCancel;
  bool FFilling = false;
};

// Runs the dialog for the view; true when closed with OK.
bool ShowGridSummary(TDataGridTableView *View);
