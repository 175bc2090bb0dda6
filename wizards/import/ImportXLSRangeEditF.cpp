/*
 * Builds a modal dialog around a private copy of one spreadsheet range and hands the copy back
 * only when OK succeeds. EditXLSImportRange copies the caller's range in, RangeToControls spreads
 * it over the widgets, and ControlsToRange parses the widgets into a new range when OK is clicked.
 * UpdateControls derives what is visible and enabled from the widgets' present state, so it can
 * run after any change. In the range a start or finish of 0 stands for an open end, the place
 * where the data start or finish.
 */
#include "wizards/import/ImportXLSRangeEditF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "shell/VantixBaseF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Infeed3Xls;

namespace {

// The id is only the tail of the message key: "Start_Row" looks up sZfdRE_Start_Row. The id must
// be plain Latin-1, while the text may hold UTF-8.
QString RE(const char *id, const char *text) {
  return GetMessageString(QStringLiteral("sZfdRE_") + QLatin1String(id), QString::fromUtf8(text));
}

// The sheet rows a range may name (the format's limit).
constexpr int MaxSheetRow = 65536;
// Column 256 is IV in letters (9 * 26 + 22), the last entry of each column list.
constexpr int MaxSheetCol = 256;

// The spin box clamps what it is given: a range naming row 70000 would show 65536. The minimum is
// 0 for start and finish rows, because RangeToControls also stores an open end in them.
QSpinBox *RowSpin(int minimum, const char *name, QWidget *parent) {
  auto *spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(minimum, MaxSheetRow);
  return spin;
}

// The list is editable, so a column can be typed as well as picked. That is why ControlsToRange
// parses the text and does not trust the current index.
QComboBox *ColumnCombo(const char *name, QWidget *parent) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  combo->setEditable(true);
  for (int c = 1; c <= MaxSheetCol; ++c)
    combo->addItem(ColNumberToLetters(c));
  return combo;
}

// The parent matters beyond layout: radio buttons under one parent exclude each other, so each
// independent choice needs a parent of its own.
QRadioButton *Radio(const QString &caption, const char *name, QWidget *parent) {
  auto *b = new QRadioButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

} // namespace

// Creates every control, connects them and sets a neutral state: data-bound ends, first direction,
// default sheet. The range itself is not read here; the caller fills FRange and then calls
// RangeToControls.
TfmImportXLSRangeEdit::TfmImportXLSRangeEdit(const QStringList &sheetNames, QWidget *owner)
    : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmImportXLSRangeEdit"));
  setWindowTitle(RE("Caption", "Range"));
  auto *layout = new QVBoxLayout(this);

  auto *gbRangeType = new QGroupBox(RE("RangeType", " Range Type "), this);
  gbRangeType->setObjectName(QStringLiteral("gbRangeType"));
  auto *typeGrid = new QGridLayout(gbRangeType);
  FcbRangeType = new QComboBox(gbRangeType);
  FcbRangeType->setObjectName(QStringLiteral("cbRangeType"));
  // The order is fixed: UpdateControls, RangeToControls and ControlsToRange all take index 0 as
  // column, 1 as row and 2 as cell.
  FcbRangeType->addItems(
      {RE("RangeType_Col", "Col"), RE("RangeType_Row", "Row"), RE("RangeType_Cell", "Cell")});
  FlaColRowCell = new QLabel(RE("RangeType_Col", "Col"), gbRangeType);
  FlaColRowCell->setObjectName(QStringLiteral("laColRowCell"));
  FcbCol = ColumnCombo("cbCol", gbRangeType);
  FedRow = RowSpin(1, "edRow", gbRangeType);
  FedCell = new QLineEdit(gbRangeType);
  FedCell->setObjectName(QStringLiteral("edCell"));
  typeGrid->addWidget(FcbRangeType, 0, 0);
  typeGrid->addWidget(FlaColRowCell, 0, 1);
  typeGrid->addWidget(FcbCol, 0, 2);
  typeGrid->addWidget(FedRow, 0, 3);
  typeGrid->addWidget(FedCell, 0, 4);
  // The empty column 5 takes the spare width, so the controls stay together at the left whichever
  // of them are hidden.
  typeGrid->setColumnStretch(5, 1);
  layout->addWidget(gbRangeType);

  auto *ends = new QHBoxLayout;
  auto *gbStart = new QGroupBox(RE("Start", " Start "), this);
  gbStart->setObjectName(QStringLiteral("gbStartCondition"));
  auto *startGrid = new QGridLayout(gbStart);
  FrbStartData = Radio(RE("Start_DataStarted", "Where data started"), "rbStartData", gbStart);
  FrbStartColRow = Radio(RE("Start_Row", "Start Row"), "rbStartColRow", gbStart);
  FedStartRow = RowSpin(0, "edStartRow", gbStart);
  FcbStartCol = ColumnCombo("cbStartCol", gbStart);
  startGrid->addWidget(FrbStartData, 0, 0, 1, 3);
  startGrid->addWidget(FrbStartColRow, 1, 0);
  startGrid->addWidget(FedStartRow, 1, 1);
  startGrid->addWidget(FcbStartCol, 1, 2);
  auto *gbFinish = new QGroupBox(RE("Finish", " Finish "), this);
  gbFinish->setObjectName(QStringLiteral("gbFinishCondition"));
  auto *finishGrid = new QGridLayout(gbFinish);
  FrbFinishData = Radio(RE("Finish_DataFinished", "Where data finished"), "rbFinishData", gbFinish);
  FrbFinishColRow = Radio(RE("Finish_Row", "Finish Row"), "rbFinishColRow", gbFinish);
  FedFinishRow = RowSpin(0, "edFinishRow", gbFinish);
  FcbFinishCol = ColumnCombo("cbFinishCol", gbFinish);
  finishGrid->addWidget(FrbFinishData, 0, 0, 1, 3);
  finishGrid->addWidget(FrbFinishColRow, 1, 0);
  finishGrid->addWidget(FedFinishRow, 1, 1);
  finishGrid->addWidget(FcbFinishCol, 1, 2);
  ends->addWidget(gbStart);
  ends->addWidget(gbFinish);
  layout->addLayout(ends);

  FrgDirection = new QGroupBox(RE("Direction", " Direction "), this);
  FrgDirection->setObjectName(QStringLiteral("rgDirection"));
  auto *dir = new QHBoxLayout(FrgDirection);
  // Index 0 stands for rdDown and index 1 for rdUp. For a row range the same two buttons are
  // captioned Right and Left, with the stored values unchanged.
  FrbDirection[0] = Radio(RE("Direction_Down", "Down"), "rbDirectionDown", FrgDirection);
  FrbDirection[1] = Radio(RE("Direction_Up", "Up"), "rbDirectionUp", FrgDirection);
  dir->addWidget(FrbDirection[0]);
  dir->addWidget(FrbDirection[1]);
  layout->addWidget(FrgDirection);

  auto *gbSheet = new QGroupBox(RE("Sheet", " Sheet "), this);
  gbSheet->setObjectName(QStringLiteral("gbSheetType"));
  auto *sheetGrid = new QGridLayout(gbSheet);
  FrbDefaultSheet = Radio(RE("Sheet_Default", "Default Sheet"), "rbDefaultSheet", gbSheet);
  FrbCustomSheet = Radio(RE("Sheet_Custom", "Custom Sheet"), "rbCustomSheet", gbSheet);
  // The two ways of naming a custom sheet are a choice of their own.
  auto *panel = new QWidget(gbSheet);
  auto *panelGrid = new QGridLayout(panel);
  panelGrid->setContentsMargins(0, 0, 0, 0);
  FrbSheetNumber = Radio(RE("Sheet_Custom_Number", "Sheet Number"), "rbSheetNumber", panel);
  FrbSheetName = Radio(RE("Sheet_Custom_Name", "Sheet Name"), "rbSheetName", panel);
  FedSheetNumber = new QComboBox(panel);
  FedSheetNumber->setObjectName(QStringLiteral("edSheetNumber"));
  FedSheetName = new QComboBox(panel);
  FedSheetName->setObjectName(QStringLiteral("edSheetName"));
  // Sheet numbers count from 1: three sheets give 1, 2 and 3. Without sheet names both lists stay
  // empty.
  for (int i = 1; i <= sheetNames.size(); ++i)
    FedSheetNumber->addItem(QString::number(i));
  FedSheetName->addItems(sheetNames);
  panelGrid->addWidget(FrbSheetNumber, 0, 0);
  panelGrid->addWidget(FedSheetNumber, 0, 1);
  panelGrid->addWidget(FrbSheetName, 1, 0);
  panelGrid->addWidget(FedSheetName, 1, 1);
  panelGrid->setColumnStretch(1, 1);
  sheetGrid->addWidget(FrbDefaultSheet, 0, 0);
  sheetGrid->addWidget(FrbCustomSheet, 1, 0);
  sheetGrid->addWidget(panel, 0, 1, 2, 1);
  sheetGrid->setColumnStretch(1, 1);
  layout->addWidget(gbSheet);

  layout->addStretch(1);
  auto *buttons = new QHBoxLayout;
  FbOk = new QPushButton(GetMessageString(QStringLiteral("sOK"), QStringLiteral("&OK")), this);
  FbOk->setObjectName(QStringLiteral("bOk"));
  FbOk->setDefault(true);
  FbCancel =
      new QPushButton(GetMessageString(QStringLiteral("sCancel"), QStringLiteral("&Cancel")), this);
  FbCancel->setObjectName(QStringLiteral("bCancel"));
  buttons->addStretch(1);
  buttons->addWidget(FbOk);
  buttons->addWidget(FbCancel);
  layout->addLayout(buttons);

  // The connections wait until all the widgets exist, since the first signal already runs
  // UpdateControls, which reaches into every group. The direction buttons are left out because no
  // other control depends on them.
  connect(FbOk, &QPushButton::clicked, this, [this] { bOkClick(); });
  connect(FbCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FcbRangeType, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
  for (QRadioButton *b : {FrbStartData, FrbStartColRow, FrbFinishData, FrbFinishColRow,
                          FrbDefaultSheet, FrbCustomSheet, FrbSheetNumber, FrbSheetName})
    connect(b, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  FrbStartData->setChecked(true);
  FrbFinishData->setChecked(true);
  FrbDirection[0]->setChecked(true);
  FrbDefaultSheet->setChecked(true);
  FrbSheetNumber->setChecked(true);
  UpdateControls();
}

// Reads nothing from FRange, only the widgets, and changes captions, visibility and enabling but
// no entry. A value typed for one range type is therefore still there when the user switches away
// and back.
void TfmImportXLSRangeEdit::UpdateControls() {
  const int type = FcbRangeType->currentIndex();
  const bool col = type == 0, row = type == 1, cell = type == 2;
  if (col) {
    FlaColRowCell->setText(RE("RangeType_Col", "Col"));
    FrbStartColRow->setText(RE("Start_Row", "Start Row"));
    FrbFinishColRow->setText(RE("Finish_Row", "Finish Row"));
    FrbDirection[0]->setText(RE("Direction_Down", "Down"));
    FrbDirection[1]->setText(RE("Direction_Up", "Up"));
  } else if (row) {
    FlaColRowCell->setText(RE("RangeType_Row", "Row"));
    FrbStartColRow->setText(RE("Start_Col", "Start Col"));
    FrbFinishColRow->setText(RE("Finish_Col", "Finish Col"));
    FrbDirection[0]->setText(RE("Direction_Right", "Right"));
    FrbDirection[1]->setText(RE("Direction_Left", "Left"));
  } else {
    FlaColRowCell->setText(RE("RangeType_Cell", "Cell"));
  }
  // A column range is bounded by rows and a row range by columns, so the start and finish editors
  // swap with the type. For a cell the row editors stay visible but are disabled below.
  FedRow->setVisible(row);
  FedStartRow->setVisible(!row);
  FedFinishRow->setVisible(!row);
  FcbCol->setVisible(col);
  FcbStartCol->setVisible(row);
  FcbFinishCol->setVisible(row);
  FedCell->setVisible(cell);

  const bool line = !cell;
  for (QRadioButton *b : {FrbStartData, FrbStartColRow, FrbFinishData, FrbFinishColRow})
    b->setEnabled(line);
  const bool start = line && FrbStartColRow->isChecked();
  const bool finish = line && FrbFinishColRow->isChecked();
  FedStartRow->setEnabled(start);
  FcbStartCol->setEnabled(start);
  FedFinishRow->setEnabled(finish);
  FcbFinishCol->setEnabled(finish);
  // A direction is a choice only while at least one end is left to the data; with both ends given,
  // ControlsToRange works it out from their order.
  FrgDirection->setEnabled(line && (FrbStartData->isChecked() || FrbFinishData->isChecked()));
  FrbDefaultSheet->setEnabled(line);
  FrbCustomSheet->setEnabled(line);
  const bool custom = line && FrbCustomSheet->isChecked();
  FrbSheetNumber->setEnabled(custom);
  FrbSheetName->setEnabled(custom);
  // An editor needs its whole chain of choices: not a cell, a custom sheet, and its own way of
  // naming the sheet.
  FedSheetNumber->setEnabled(custom && FrbSheetNumber->isChecked());
  FedSheetName->setEnabled(custom && FrbSheetName->isChecked());
}

// Expects FRange to be filled already. Setting the widgets fires UpdateControls along the way with
// the controls half filled, which does no harm because it alters no entry.
void TfmImportXLSRangeEdit::RangeToControls() {
  FRange.Update();
  const TRangeType type = FRange.RangeType();
  FcbRangeType->setCurrentIndex(type == rtRow ? 1 : type == rtCell ? 2 : 0);
  // Two buttons cannot show rdUnknown, so it appears as the first one, like rdDown.
  const int direction = FRange.Direction() == rdUp ? 1 : 0;
  if (type == rtCell) {
    FedCell->setText(ColNumberToLetters(FRange.Col1) + QString::number(FRange.Row1));
  } else if (type == rtRow) {
    // The row spin box starts at 1, so a range without a row yet shows row 1.
    FedRow->setValue(std::max(1, FRange.Row1));
    (FRange.Col1 == 0 ? FrbStartData : FrbStartColRow)->setChecked(true);
    FcbStartCol->setCurrentText(FRange.Col1 > 0 ? ColNumberToLetters(FRange.Col1) : QString());
    (FRange.Col2 == 0 ? FrbFinishData : FrbFinishColRow)->setChecked(true);
    FcbFinishCol->setCurrentText(FRange.Col2 > 0 ? ColNumberToLetters(FRange.Col2) : QString());
    if (FRange.Col1 == 0 || FRange.Col2 == 0)
      FrbDirection[direction]->setChecked(true);
  } else {
    // A range without a column yet shows the first column instead of asking for letters for 0.
    FcbCol->setCurrentText(ColNumberToLetters(std::max(1, FRange.Col1)));
    (FRange.Row1 == 0 ? FrbStartData : FrbStartColRow)->setChecked(true);
    FedStartRow->setValue(FRange.Row1);
    (FRange.Row2 == 0 ? FrbFinishData : FrbFinishColRow)->setChecked(true);
    FedFinishRow->setValue(FRange.Row2);
    if (FRange.Row1 == 0 || FRange.Row2 == 0)
      FrbDirection[direction]->setChecked(true);
  }
  switch (FRange.SheetIDType()) {
  case sitUnknown:
    FrbDefaultSheet->setChecked(true);
    break;
  case sitNumber:
    FrbCustomSheet->setChecked(true);
    FrbSheetNumber->setChecked(true);
    // A number the workbook does not have gives index -1, which leaves the list with nothing
    // selected; ControlsToRange then hands an empty text to the parser.
    FedSheetNumber->setCurrentIndex(
        FedSheetNumber->findText(QString::number(FRange.SheetNumber())));
    break;
  case sitName:
    FrbCustomSheet->setChecked(true);
    FrbSheetName->setChecked(true);
    // MatchFixedString ignores case, so a range naming "sheet1" selects "Sheet1".
    FedSheetName->setCurrentIndex(FedSheetName->findText(FRange.SheetName(), Qt::MatchFixedString));
    break;
  }
  // The signals fire only on a change, so this last call settles the controls even when the range
  // matched what was shown.
  UpdateControls();
}

// Collects everything in a local range and assigns it to FRange at the very end, so an entry that
// raises leaves FRange as it was.
void TfmImportXLSRangeEdit::ControlsToRange() {
  // Each entry is read with the focus on its control, so that a bad one
  // keeps it there.
  auto read = [](QWidget *control, const std::function<void()> &parse) {
    try {
      parse();
    } catch (...) {
      control->setFocus();
      throw;
    }
  };
  const int type = FcbRangeType->currentIndex();
  TMapRange r;
  int a = 0, b = 0;
  if (type == 0) {
    read(FcbCol, [&] { ParseCol(FcbCol->currentText(), r.Col1); });
    // A column range names one column, so both its ends carry the same number; the row branch does
    // likewise with rows.
    r.Col2 = r.Col1;
    // An end left to the data is not parsed at all, so its editor may hold anything.
    if (FrbStartColRow->isChecked())
      read(FedStartRow, [&] { ParseRow(FedStartRow->text(), r.Row1); });
    if (FrbFinishColRow->isChecked())
      read(FedFinishRow, [&] { ParseRow(FedFinishRow->text(), r.Row2); });
    a = r.Row1;
    b = r.Row2;
  } else if (type == 1) {
    read(FedRow, [&] { ParseRow(FedRow->text(), r.Row1); });
    r.Row2 = r.Row1;
    if (FrbStartColRow->isChecked())
      read(FcbStartCol, [&] { ParseCol(FcbStartCol->currentText(), r.Col1); });
    if (FrbFinishColRow->isChecked())
      read(FcbFinishCol, [&] { ParseCol(FcbFinishCol->currentText(), r.Col2); });
    a = r.Col1;
    b = r.Col2;
  } else {
    // A cell is a range whose two corners coincide: B5 gives column 2 and row 5 at both ends.
    read(FedCell, [&] { ParseCell(FedCell->text(), r.Col1, r.Row1); });
    r.Col2 = r.Col1;
    r.Row2 = r.Row1;
  }
  // With both ends given their order decides: rows 2 to 10 give rdDown and 10 to 2 give rdUp.
  // Equal ends above 1, such as 5 and 5, give rdUnknown, while 1 and 1 keep the direction FRange
  // had. With an open end the buttons decide.
  TRangeDirection direction = FRange.Direction();
  if (type == 2)
    direction = rdUnknown;
  else if (a > 0 && b > 0)
    direction = a < b ? rdDown : b < a ? rdUp : a > 1 ? rdUnknown : direction;
  else
    direction = FrbDirection[1]->isChecked() ? rdUp : rdDown;
  r.SetDirection(direction);
  // With the default sheet neither setter is called, and the new range keeps the sheet state it
  // was created with.
  if (FrbCustomSheet->isChecked() && FrbSheetNumber->isChecked()) {
    int number = 0;
    read(FedSheetNumber, [&] { ParseSheetNumber(FedSheetNumber->currentText(), number); });
    r.SetSheetNumber(number);
  } else if (FrbCustomSheet->isChecked()) {
    QString name;
    read(FedSheetName, [&] { ParseSheetName(FedSheetName->currentText(), name); });
    r.SetSheetName(name);
  }
  r.Update();
  FRange.Assign(r);
}

// The focused control is noted before the message is shown, since the message window takes the
// focus. Any exception ends here and none reaches Qt's event loop.
void TfmImportXLSRangeEdit::bOkClick() {
  try {
    ControlsToRange();
  } catch (...) {
    // The dialog stays, with the focus on the entry that did not parse.
    QWidget *focused = focusWidget();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    if (focused)
      focused->setFocus();
    return;
  }
  accept();
}

bool EditXLSImportRange(TMapRange &Range, const QStringList &SheetNames, QWidget *owner) {
  std::unique_ptr<TfmImportXLSRangeEdit> dialog(
      CreateForm<TfmImportXLSRangeEdit>(SheetNames, owner));
  // Assign must come before RangeToControls, which reads only the dialog's own range. The caller's
  // range is written after acceptance alone, so Cancel leaves it untouched.
  dialog->Range().Assign(Range);
  dialog->RangeToControls();
  if (RunModalDialog(dialog.get()) != QDialog::Accepted)
    return false;
  Range.Assign(dialog->Range());
  return true;
}
