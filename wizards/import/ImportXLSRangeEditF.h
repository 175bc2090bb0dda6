#pragma once

#include "importlib/xls/Infeed3XLSMapParser.h"
#include "shell/DialogF.h"

#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The dialog that edits one range of a field's spreadsheet cells: a whole
// column or row with its start and finish (or where the data start and
// finish, read in a direction), or one cell; and the sheet it reads.
class TfmImportXLSRangeEdit : public TfmDialog {
  Q_OBJECT
public:
  TfmImportXLSRangeEdit(const QStringList &sheetNames, QWidget *owner = nullptr);

  Infeed3Xls::TMapRange &Range() { return FRange; }
  // The range into the controls and back; ControlsToRange raises for an
  // entry that does not parse and puts the focus on its control.
  void RangeToControls();
  void ControlsToRange();
  void UpdateControls();

  QComboBox *cbRangeType() const { return FcbRangeType; }
  QLabel *laColRowCell() const { return FlaColRowCell; }
  QComboBox *cbCol() const { return FcbCol; }
  QSpinBox *edRow() const { return FedRow; }
  QLineEdit *edCell() const { return FedCell; }
  QRadioButton *rbStartData() const { return FrbStartData; }
  QRadioButton *rbStartColRow() const { return FrbStartColRow; }
  QSpinBox *edStartRow() const { return FedStartRow; }
  QComboBox *cbStartCol() const { return FcbStartCol; }
  QRadioButton *rbFinishData() const { return FrbFinishData; }
  QRadioButton *rbFinishColRow() const { return FrbFinishColRow; }
  QSpinBox *edFinishRow() const { return FedFinishRow; }
  QComboBox *cbFinishCol() const { return FcbFinishCol; }
  QGroupBox *rgDirection() const { return FrgDirection; }
  QRadioButton *rbDirection(int i) const { return FrbDirection[i]; }
  QRadioButton *rbDefaultSheet() const { return FrbDefaultSheet; }
  QRadioButton *rbCustomSheet() const { return FrbCustomSheet; }
  QRadioButton *rbSheetNumber() const { return FrbSheetNumber; }
  QComboBox *edSheetNumber() const { return FedSheetNumber; }
  QRadioButton *rbSheetName() const { return FrbSheetName; }
  QComboBox *edSheetName() const { return FedSheetName; }
  QPushButton *bOk() const { return FbOk; }
  QPushButton *bCancel() const { return FbCancel; }

private:
  void bOkClick();

  Infeed3Xls::TMapRange FRange;
  QComboBox *FcbRangeType;
  QLabel *FlaColRowCell;
  QComboBox *FcbCol;
  QSpinBox *FedRow;
  QLineEdit *FedCell;
  QRadioButton *FrbStartData, *FrbStartColRow;
  QSpinBox *FedStartRow;
  QComboBox *FcbStartCol;
  QRadioButton *FrbFinishData, *FrbFinishColRow;
  QSpinBox *FedFinishRow;
  QComboBox *FcbFinishCol;
  QGroupBox *FrgDirection;
  QRadioButton *FrbDirection[2];
  QRadioButton *FrbDefaultSheet, *FrbCustomSheet, *FrbSheetNumber, *FrbSheetName;
  QComboBox *FedSheetNumber, *FedSheetName;
  QPushButton *FbOk, *FbCancel;
};

// Edits the range in place; true when confirmed (the range unchanged
// otherwise). sheetNames are the workbook's sheets in order.
bool EditXLSImportRange(Infeed3Xls::TMapRange &Range, const QStringList &SheetNames,
                        QWidget *owner = nullptr);
