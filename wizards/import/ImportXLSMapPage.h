#pragma once

#include "wizards/import/CustomImportF.h"

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTreeView;

// The XLS mapping page: every field takes a list of cell ranges of the
// workbook's sheets. The focused field's ranges are listed below the
// fields and edited there (add, edit in the range dialog, delete, move);
// "Auto Fill Cols" and "Auto Fill Rows" give each field a whole column or
// row; a click on a column or row header of the preview gives that whole
// column or row to the focused field. The preview colours the cells the
// focused field (or its focused range) reads.
class TImportXLSMapPage : public TImportMapPage {
  Q_OBJECT
public:
  explicit TImportXLSMapPage(QWidget *parent);

  void SetSkip(int rows) override;
  void SetSkipCols(int cols);
  int SkipRows() const;
  int SkipCols() const;

  // The sheet shown, as ranges name it.
  QString SheetName() const;
  void AutoFillCols();
  void AutoFillRows();
  void ClearFieldRanges();
  void ClearAllRanges();
  // The focused field takes the whole column (row), 1-based.
  void AssignColumn(int column);
  void AssignRow(int row);
  void AddRange();
  void EditRange();
  void DeleteRanges();
  void MoveRange(int delta);
  // Whether the preview colours a cell (1-based sheet row and column).
  bool CellPainted(int row, int col) const;
  // The cells picked with Ctrl and Shift in the grid, not yet given to a
  // field (a range list); Enter gives them to the focused field, Escape or
  // leaving the grid drops them.
  const QString &GridSelection() const { return FGridSelection; }
  bool CellSelected(int row, int col) const;
  void PickCell(int row, int col, Qt::KeyboardModifiers modifiers);
  void ApplyGridSelection();
  void CancelGridSelection();
  void UpdateActions();

  QTreeView *tlXLSRanges() const { return FtlXLSRanges; }
  QSpinBox *edXLSSkipCols() const { return FedXLSSkipCols; }
  QSpinBox *edXLSSkipRows() const { return FedXLSSkipRows; }
  QAction *aAddRange() const { return FaAddRange; }
  QAction *aEditRange() const { return FaEditRange; }
  QAction *aDeleteRange() const { return FaDeleteRange; }
  QAction *aMoveRangeUp() const { return FaMoveRangeUp; }
  QAction *aMoveRangeDown() const { return FaMoveRangeDown; }
  QMenu *pmXLSRanges() const { return FpmXLSRanges; }

  std::function<void(int)> OnSkipColsChanged;

protected:
  void MapShown() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QStringList FocusedRanges() const;
  void SetFocusedRanges(const QStringList &ranges, int focus);
  int FocusedRange() const;
  const TImportPreview::TSheet *Sheet() const;

  QTreeView *FtlXLSRanges;
  QStandardItemModel *FRangeModel;
  QSpinBox *FedXLSSkipCols;
  QSpinBox *FedXLSSkipRows;
  QAction *FaAddRange, *FaEditRange, *FaDeleteRange, *FaMoveRangeUp, *FaMoveRangeDown;
  QMenu *FpmXLSRanges;
  bool FShowing = false;
  QString FGridSelection;
  bool FSelecting = false;
  int FAnchorRow = 0, FAnchorCol = 0;
  int FShownField = -1;
};
