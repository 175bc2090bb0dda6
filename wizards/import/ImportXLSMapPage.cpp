/*
 * Shows the ranges of the focused field, lets the user change them, and colours the cells they
 * cover in the preview grid. The range text in Map() is what counts: an edit rewrites a field's
 * text and calls Refresh, while MapShown fills the list from that text again. Cells picked in the
 * grid wait in FGridSelection, apart from the map, until ApplyGridSelection appends them to a
 * field. The cell delegate asks the page about each cell it draws, so a change of field, range,
 * skip value or picks has to repaint the preview's viewport.
 */
#include "wizards/import/ImportXLSMapPage.h"

#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "importlib/xls/Infeed3XLSMapParser.h"
#include "wizards/import/ImportEngine.h"
#include "wizards/import/ImportXLSRangeEditF.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The colours of cells a field reads and of cells being picked, on light
// and on dark palettes.
QColor MappedCellColor(const QPalette &palette) {
  // Lightness runs from 0 to 255, so 128 splits dark from light: a white base (255) gets the pale
  // green, a base of lightness 40 the deep one.
  return palette.color(QPalette::Base).lightness() < 128 ? QColor(0x3c, 0x5c, 0x3c)
                                                         : QColor(192, 220, 192);
}

QColor PickedCellColor(const QPalette &palette) {
  return palette.color(QPalette::Base).lightness() < 128 ? QColor(0x6a, 0x50, 0x30)
                                                         : QColor(255, 230, 200);
}

// Gives preview cells their background. It keeps no state: both answers come from the page at
// paint time, so repainting the viewport is enough to show a change.
class TXLSCellDelegate : public QStyledItemDelegate {
public:
  // The page is also the QObject parent, so the delegate is destroyed with the page that FPage
  // points to.
  TXLSCellDelegate(TImportXLSMapPage *page) : QStyledItemDelegate(page), FPage(page) {}

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Model indexes start at 0 and the page counts from 1: index (0, 0) is asked about as row 1,
    // column 1.
    const int row = index.row() + 1, col = index.column() + 1;
    // Picked cells are tested first, so a cell that the field already reads still shows the
    // picking colour while it is part of the picks.
    if (FPage->CellSelected(row, col))
      option->backgroundBrush = PickedCellColor(option->palette);
    else if (FPage->CellPainted(row, col))
      option->backgroundBrush = MappedCellColor(option->palette);
  }

private:
  TImportXLSMapPage *FPage;
};

QPushButton *Button(const QString &caption, const char *name, QWidget *parent) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

QAction *Action(const QString &caption, const char *name, const QKeySequence &key,
                QWidget *parent) {
  auto *a = new QAction(caption, parent);
  a->setObjectName(QLatin1String(name));
  a->setShortcut(key);
  // The key works only while the parent widget itself has the focus. Otherwise Delete or Insert
  // pressed in a skip box or in the grid could reach the range list.
  a->setShortcutContext(Qt::WidgetShortcut);
  return a;
}

} // namespace

// Builds the controls under the fields list that the base page made, then connects them. The base
// page must already have created the fields list and the preview, as both are used from here on.
TImportXLSMapPage::TImportXLSMapPage(QWidget *parent) : TImportMapPage(itXLS, parent) {
  setObjectName(QStringLiteral("frMap_itXLS"));
  // The rest of the constructor relies on the fields list sitting in a widget with a vertical box
  // layout; the new controls are added to that same layout.
  auto *left = qobject_cast<QVBoxLayout *>(tlFields()->parentWidget()->layout());
  QWidget *host = tlFields()->parentWidget();

  FtlXLSRanges = new QTreeView(host);
  FtlXLSRanges->setObjectName(QStringLiteral("tlXLSRanges"));
  FRangeModel = new QStandardItemModel(0, 1, this);
  FRangeModel->setHorizontalHeaderLabels({ImportMessage("sRanges", "Ranges")});
  FtlXLSRanges->setModel(FRangeModel);
  FtlXLSRanges->setRootIsDecorated(false);
  FtlXLSRanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FtlXLSRanges->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Index 1 puts the ranges right after the layout's first item; the stretch of 1 lets the list
  // take spare height, which the buttons and the skip box do not ask for.
  left->insertWidget(1, FtlXLSRanges, 1);

  auto *buttons = new QGridLayout;
  QPushButton *fillCols =
      Button(ImportMessage("sAutoFillCols", "Auto Fill Cols"), "buXLSFillCols", host);
  QPushButton *fillRows =
      Button(ImportMessage("sAutoFillRows", "Auto Fill Rows"), "buAutoFillRows", host);
  QPushButton *clear =
      Button(ImportMessage("sClearRanges", "Clear Ranges"), "buXLSClearFieldRanges", host);
  QPushButton *clearAll =
      Button(ImportMessage("sClearAll", "Clear All"), "buXLSClearAllRanges", host);
  buttons->addWidget(fillCols, 0, 0);
  buttons->addWidget(fillRows, 0, 1);
  buttons->addWidget(clear, 1, 0);
  buttons->addWidget(clearAll, 1, 1);
  left->addLayout(buttons);

  auto *skip = new QGroupBox(ImportMessage("sSkip", " Skip "), host);
  skip->setObjectName(QStringLiteral("gbXLSSkip"));
  auto *skipRow = new QHBoxLayout(skip);
  FedXLSSkipCols = new QSpinBox(skip);
  FedXLSSkipCols->setObjectName(QStringLiteral("edXLSSkipCols"));
  FedXLSSkipRows = new QSpinBox(skip);
  FedXLSSkipRows->setObjectName(QStringLiteral("edXLSSkipRows"));
  // A spin box stops at 99 by default and setValue clamps to the range, so a larger skip count
  // would be cut without this. The upper end is the largest 32-bit int.
  for (QSpinBox *spin : {FedXLSSkipCols, FedXLSSkipRows})
    spin->setRange(0, 2147483647);
  auto *colsLabel = new QLabel(ImportMessage("sCols", "Col(s)"), skip);
  auto *rowsLabel = new QLabel(ImportMessage("sRows", "Row(s)"), skip);
  colsLabel->setBuddy(FedXLSSkipCols);
  rowsLabel->setBuddy(FedXLSSkipRows);
  skipRow->addWidget(FedXLSSkipCols);
  skipRow->addWidget(colsLabel);
  skipRow->addSpacing(8);
  skipRow->addWidget(FedXLSSkipRows);
  skipRow->addWidget(rowsLabel);
  skipRow->addStretch(1);
  left->addWidget(skip);

  FaAddRange = Action(ImportMessage("sAddRange", "Add Range"), "aAddRange",
                      QKeySequence(Qt::Key_Insert), FtlXLSRanges);
  FaEditRange = Action(ImportMessage("sEditRange", "Edit Range"), "aEditRange",
                       QKeySequence(Qt::Key_F2), FtlXLSRanges);
  FaDeleteRange = Action(ImportMessage("sDeleteRange", "Delete Range"), "aDeleteRange",
                         QKeySequence(QKeySequence::Delete), FtlXLSRanges);
  FaMoveRangeUp = Action(ImportMessage("sMoveRangeUp", "Move Range Up"), "aMoveRangeUp",
                         QKeySequence(Qt::CTRL | Qt::Key_Up), FtlXLSRanges);
  FaMoveRangeDown = Action(ImportMessage("sMoveRangeDown", "Move Range Down"), "aMoveRangeDown",
                           QKeySequence(Qt::CTRL | Qt::Key_Down), FtlXLSRanges);
  FpmXLSRanges = new QMenu(FtlXLSRanges);
  FpmXLSRanges->setObjectName(QStringLiteral("pmXLSRanges"));
  FpmXLSRanges->addAction(FaAddRange);
  FpmXLSRanges->addAction(FaEditRange);
  FpmXLSRanges->addAction(FaDeleteRange);
  FpmXLSRanges->addSeparator();
  FpmXLSRanges->addAction(FaMoveRangeUp);
  FpmXLSRanges->addAction(FaMoveRangeDown);
  // Being in the menu is not enough for the keys: a widget shortcut fires for a widget the action
  // was added to, hence the second registration on the list itself.
  for (QAction *a : {FaAddRange, FaEditRange, FaDeleteRange, FaMoveRangeUp, FaMoveRangeDown})
    FtlXLSRanges->addAction(a);
  FtlXLSRanges->setContextMenuPolicy(Qt::CustomContextMenu);
  // The state is brought up to date before the menu opens, so its items match the current row. For
  // a scroll area the point is in viewport coordinates, which is why the viewport does the
  // mapping.
  connect(FtlXLSRanges, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    UpdateActions();
    FpmXLSRanges->popup(FtlXLSRanges->viewport()->mapToGlobal(at));
  });

  // Each handler says what went wrong and keeps the page.
  auto guarded = [this](void (TImportXLSMapPage::*handler)()) {
    // An exception must not travel through Qt's signal delivery, so it ends here as a message.
    // AutoFillCols throws without a sheet, for example. The handler is captured by value because
    // the connection outlives the constructor.
    return [this, handler] {
      try {
        (this->*handler)();
      } catch (...) {
        ShowErrorMessage(ExceptionMessage(std::current_exception()));
      }
    };
  };
  connect(fillCols, &QPushButton::clicked, this, guarded(&TImportXLSMapPage::AutoFillCols));
  connect(fillRows, &QPushButton::clicked, this, guarded(&TImportXLSMapPage::AutoFillRows));
  connect(clear, &QPushButton::clicked, this, guarded(&TImportXLSMapPage::ClearFieldRanges));
  connect(clearAll, &QPushButton::clicked, this, guarded(&TImportXLSMapPage::ClearAllRanges));
  connect(FaAddRange, &QAction::triggered, this, guarded(&TImportXLSMapPage::AddRange));
  connect(FaEditRange, &QAction::triggered, this, guarded(&TImportXLSMapPage::EditRange));
  connect(FaDeleteRange, &QAction::triggered, this, guarded(&TImportXLSMapPage::DeleteRanges));
  // MoveRange takes a direction, so its signature does not fit the guarded wrapper; -1 is towards
  // the start of the list, 1 towards the end.
  connect(FaMoveRangeUp, &QAction::triggered, this, [this] { MoveRange(-1); });
  connect(FaMoveRangeDown, &QAction::triggered, this, [this] { MoveRange(1); });
  // A double click runs the same action as F2, and so the same guarded handler.
  connect(FtlXLSRanges, &QTreeView::doubleClicked, this, [this] {
    UpdateActions();
    if (FaEditRange->isEnabled())
      FaEditRange->trigger();
  });
  // Connected after setModel, which gives the view a new selection model; a connection made
  // earlier would listen to the old one. The repaint is needed because CellPainted depends on the
  // focused range.
  connect(FtlXLSRanges->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    UpdateActions();
    grPreview()->viewport()->update();
  });
  connect(FtlXLSRanges->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    UpdateActions();
    grPreview()->viewport()->update();
  });
  // FShowing is true while SetSkip writes the value, so OnSkipChanged hears only of other changes.
  // The repaint happens either way, since skipped cells lose their colour.
  connect(FedXLSSkipRows, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing && OnSkipChanged)
      OnSkipChanged(v);
    grPreview()->viewport()->update();
  });
  connect(FedXLSSkipCols, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing && OnSkipColsChanged)
      OnSkipColsChanged(v);
    grPreview()->viewport()->update();
  });

  // Another field has other ranges, so the list is filled again whenever the current row of the
  // fields changes.
  connect(tlFields()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { MapShown(); });
  grPreview()->setItemDelegate(new TXLSCellDelegate(this));
  // Two filters are needed: mouse presses arrive at the viewport, while keys and focus changes
  // arrive at the view itself.
  grPreview()->viewport()->installEventFilter(this);
  grPreview()->installEventFilter(this);
  grPreview()->setSelectionBehavior(QAbstractItemView::SelectItems);
  grPreview()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Header sections count from 0, AssignColumn from 1: a click on section 2 assigns column 3.
  connect(grPreview()->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { AssignColumn(c + 1); });
  connect(grPreview()->verticalHeader(), &QHeaderView::sectionClicked, this,
          [this](int r) { AssignRow(r + 1); });
  // No signal has come from the list yet, so the actions get their first state here.
  UpdateActions();
}

// The spin box emits valueChanged inside setValue, so the flag has to be set around the call to
// keep the value from being reported back through OnSkipChanged.
void TImportXLSMapPage::SetSkip(int rows) {
  FShowing = true;
  FedXLSSkipRows->setValue(rows);
  FShowing = false;
}

// Guarded by the same flag as SetSkip, here to keep OnSkipColsChanged quiet.
void TImportXLSMapPage::SetSkipCols(int cols) {
  FShowing = true;
  FedXLSSkipCols->setValue(cols);
  FShowing = false;
}

int TImportXLSMapPage::SkipRows() const {
  return FedXLSSkipRows->value();
}

int TImportXLSMapPage::SkipCols() const {
  return FedXLSSkipCols->value();
}

// Null when CurrentSheet is negative, which callers must test. The pointer leads into the
// preview's own sheets, so each method fetches it anew instead of storing it.
const TImportPreview::TSheet *TImportXLSMapPage::Sheet() const {
  const int s = CurrentSheet();
  return s < 0 ? nullptr : &Preview().Sheets[size_t(s)];
}

QString TImportXLSMapPage::SheetName() const {
  const TImportPreview::TSheet *s = Sheet();
  return s ? s->Name : QString();
}

// Rewrites the source of every field, not just the focused one. With 3 data columns and 5 fields,
// the first three take columns 1 to 3 and the last two end up empty. A missing sheet is raised as
// an error, which the button's wrapper shows.
void TImportXLSMapPage::AutoFillCols() {
  const TImportPreview::TSheet *s = Sheet();
  if (!s)
    throw Exception(ImportMessage("sWrongImportFileFormat", "Wrong file format"));
  XlsAutoFill(Map(), s->Name, s->DataColumns, false);
  FocusField(0);
  Refresh();
}

void TImportXLSMapPage::AutoFillRows() {
  const TImportPreview::TSheet *s = Sheet();
  if (!s)
    throw Exception(ImportMessage("sWrongImportFileFormat", "Wrong file format"));
  // The last argument selects rows, so the limit is the sheet's row count here instead of its
  // column count.
  XlsAutoFill(Map(), s->Name, s->DataRows, true);
  FocusField(0);
  Refresh();
}

void TImportXLSMapPage::ClearFieldRanges() {
  if (FocusedField() < 0)
    return;
  Map().Clear(FocusedField());
  Refresh();
}

void TImportXLSMapPage::ClearAllRanges() {
  Map().ClearAll();
  FocusField(0);
  Refresh();
}

// Replaces whatever ranges the field had, unlike AddRange and ApplyGridSelection, which append.
// Without a focused field or a sheet the click does nothing.
void TImportXLSMapPage::AssignColumn(int column) {
  const TImportPreview::TSheet *s = Sheet();
  if (FocusedField() < 0 || !s)
    return;
  Map().SetSource(FocusedField(), XlsWholeColumnText(s->Name, column));
  Refresh();
}

void TImportXLSMapPage::AssignRow(int row) {
  const TImportPreview::TSheet *s = Sheet();
  if (FocusedField() < 0 || !s)
    return;
  Map().SetSource(FocusedField(), XlsWholeRowText(s->Name, row));
  Refresh();
}

// Splits the map's text anew on each call instead of reading the list widget, so the edit methods
// start from what the map holds. No focused field gives an empty list.
QStringList TImportXLSMapPage::FocusedRanges() const {
  const int field = FocusedField();
  if (field < 0)
    return {};
  try {
    return XlsRangeTexts(Map().Source(field));
  } catch (const Exception &) {
    return {}; // a range list typed wrong lists nothing
  }
}

// The row of the current item, which may differ from the selected rows; -1 when there is none.
int TImportXLSMapPage::FocusedRange() const {
  const QModelIndex i = FtlXLSRanges->currentIndex();
  return i.isValid() ? i.row() : -1;
}

// Common end of the add, edit, delete and move commands: stores the list as the field's text, then
// focuses one row. A focus of -1 leaves the current row alone.
void TImportXLSMapPage::SetFocusedRanges(const QStringList &ranges, int focus) {
  const int field = FocusedField();
  if (field < 0)
    return;
  // No separator is needed because each range ends with its own ";": "[Data]A1;" and "B7;" join to
  // "[Data]A1;B7;".
  Map().SetSource(field, ranges.join(QString()));
  Refresh();
  // The bound is checked after Refresh, against the rows the list has by then. Moving the keyboard
  // focus to the list also makes CellPainted colour just this range.
  if (focus >= 0 && focus < FRangeModel->rowCount()) {
    FtlXLSRanges->setCurrentIndex(FRangeModel->index(focus, 0));
    FtlXLSRanges->setFocus();
  }
}

void TImportXLSMapPage::AddRange() {
  const TImportPreview::TSheet *s = Sheet();
  if (FocusedField() < 0 || !s)
    return;
  // The dialog starts from a proposal: column 1 of the sheet shown, running down.
  Infeed3Xls::TMapRange range;
  range.Col1 = range.Col2 = 1;
  range.SetDirection(Infeed3Xls::rdDown);
  range.SetSheetName(s->Name);
  range.Update();
  QStringList sheets;
  for (const TImportPreview::TSheet &sheet : Preview().Sheets)
    sheets << sheet.Name;
  // The map is written only after the dialog was accepted; cancelling leaves the field as it was.
  if (!EditXLSImportRange(range, sheets, this))
    return;
  QStringList ranges = FocusedRanges();
  ranges << range.AsString();
  // The new range stands last, so its index is the new size less one: the third range gets the
  // focus at row 2.
  SetFocusedRanges(ranges, int(ranges.size()) - 1);
}

void TImportXLSMapPage::EditRange() {
  const int at = FocusedRange();
  QStringList ranges = FocusedRanges();
  // The index comes from the list widget and the texts from the map, so it is checked against the
  // texts before use.
  if (at < 0 || at >= ranges.size())
    return;
  Infeed3Xls::TMapRow row;
  Infeed3Xls::ParseMapRange(ranges[at], &row);
  // The dialog edits a single range, so a text that parses to none or to several is left alone.
  if (row.Count() != 1)
    return;
  Infeed3Xls::TMapRange range;
  // The dialog works on a copy; the parsed row and the map stay unchanged until the result is
  // written back at the same place in the list.
  range.Assign(row.Range(0));
  QStringList sheets;
  for (const TImportPreview::TSheet &sheet : Preview().Sheets)
    sheets << sheet.Name;
  if (!EditXLSImportRange(range, sheets, this))
    return;
  ranges[at] = range.AsString();
  SetFocusedRanges(ranges, at);
}

void TImportXLSMapPage::DeleteRanges() {
  QList<int> rows;
  for (const QModelIndex &i : FtlXLSRanges->selectionModel()->selectedRows())
    rows << i.row();
  // With nothing selected, the command falls back to the current row.
  if (rows.isEmpty() && FocusedRange() >= 0)
    rows << FocusedRange();
  // Highest row first, so a removal does not shift the rows still to go. For rows 1 and 3,
  // removing 1 first would turn row 3 into row 2 and the wrong range would be deleted.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  QStringList ranges = FocusedRanges();
  for (const int r : rows)
    if (r < ranges.size())
      ranges.removeAt(r);
  SetFocusedRanges(ranges, ranges.isEmpty() ? -1 : 0);
}

// Swaps the focused range with its neighbour and lets the focus follow it, so repeated presses
// carry the same range on. At either end, such as row 0 with -1, nothing changes.
void TImportXLSMapPage::MoveRange(int delta) {
  const int at = FocusedRange();
  QStringList ranges = FocusedRanges();
  const int to = at + delta;
  if (at < 0 || to < 0 || to >= ranges.size())
    return;
  ranges.swapItemsAt(at, to);
  SetFocusedRanges(ranges, to);
}

// Unlike CellPainted this passes no skip counts, so a picked cell in the skipped rows or columns
// is coloured too.
bool TImportXLSMapPage::CellSelected(int row, int col) const {
  const TImportPreview::TSheet *s = Sheet();
  return FSelecting && s &&
         XlsRangesContainCell(FGridSelection, s->Name, CurrentSheet() + 1, row, col);
}

// A plain click sets the anchor and drops the picks; Ctrl toggles one cell and leaves the anchor;
// Shift extends from the anchor. After a click on B2, Shift on B5 works along column B, while
// Shift on D5 shares neither row nor column and drops the picks. With both keys held, Ctrl
// decides.
void TImportXLSMapPage::PickCell(int row, int col, Qt::KeyboardModifiers modifiers) {
  const TImportPreview::TSheet *s = Sheet();
  if (!s || row < 1 || col < 1)
    return;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  if (!ctrl && !shift) {
    FAnchorRow = row;
    FAnchorCol = col;
    CancelGridSelection();
    return;
  }
  // Set before the list changes, because CellSelected colours nothing while this is false.
  FSelecting = true;
  if (ctrl) {
    FGridSelection = XlsToggleCell(FGridSelection, s->Name, CurrentSheet() + 1, row, col);
  } else if (FAnchorRow < 1 || !XlsExtendSelection(FGridSelection, s->Name, CurrentSheet() + 1,
                                                   FAnchorRow, FAnchorCol, row, col)) {
    // Reached when no plain click has set an anchor yet (row 0) or when the clicked cell is not in
    // line with it. The anchor itself survives, so the next Shift-click can still use it.
    CancelGridSelection();
    return;
  }
  grPreview()->viewport()->update();
}

void TImportXLSMapPage::ApplyGridSelection() {
  const int field = FocusedField();
  if (field >= 0 && FSelecting && !FGridSelection.isEmpty()) {
    // The picks go after the ranges the field already has; both are range lists, so plain joining
    // gives a valid one.
    Map().SetSource(field, Map().Source(field) + FGridSelection);
    Refresh();
  }
  // The picks are dropped even when no field could take them.
  CancelGridSelection();
}

void TImportXLSMapPage::CancelGridSelection() {
  FGridSelection.clear();
  FSelecting = false;
  grPreview()->viewport()->update();
}

// Mouse presses and focus losses are observed and still passed to the base class, so the grid
// keeps its usual behaviour. Only the keys handled here are consumed.
bool TImportXLSMapPage::eventFilter(QObject *watched, QEvent *event) {
  if (watched == grPreview()->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    // The event was sent to the viewport, so its position is already in the coordinates that
    // indexAt expects.
    const QModelIndex at = grPreview()->indexAt(mouse->position().toPoint());
    if (at.isValid() && mouse->button() == Qt::LeftButton)
      PickCell(at.row() + 1, at.column() + 1, mouse->modifiers());
  } else if (watched == grPreview() && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() == Qt::NoModifier &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      ApplyGridSelection();
      // Consumed even without picks, so Enter in the grid goes no further.
      return true;
    }
    // Escape is taken only while picking; otherwise it passes on and keeps its normal effect.
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Escape && FSelecting) {
      CancelGridSelection();
      return true;
    }
  } else if (watched == grPreview() && event->type() == QEvent::FocusOut) {
    CancelGridSelection();
  }
  return TImportMapPage::eventFilter(watched, event);
}

bool TImportXLSMapPage::CellPainted(int row, int col) const {
  const int field = FocusedField();
  const TImportPreview::TSheet *s = Sheet();
  if (field < 0 || !s)
    return false;
  // With the ranges list focused on a range, only that range is painted.
  QString ranges = Map().Source(field);
  if (FtlXLSRanges->hasFocus() && FocusedRange() >= 0)
    ranges = FRangeModel->item(FocusedRange())->text();
  // The skip counts take cells out of the colouring: with 2 rows skipped, a whole-column range is
  // coloured from row 3 on.
  return XlsRangesContainCell(ranges, s->Name, CurrentSheet() + 1, row, col, SkipRows(),
                              SkipCols());
}

void TImportXLSMapPage::UpdateActions() {
  const int at = FocusedRange();
  const int count = FRangeModel->rowCount();
  FaAddRange->setEnabled(FocusedField() >= 0 && Sheet());
  FaEditRange->setEnabled(at >= 0);
  // DeleteRanges works on the selected rows as well as on the current one, so either is enough to
  // enable it.
  FaDeleteRange->setEnabled(at >= 0 || FtlXLSRanges->selectionModel()->hasSelection());
  FaMoveRangeUp->setEnabled(at > 0);
  // The last row cannot go down: with 3 ranges, rows 0 and 1 may move and row 2 may not.
  FaMoveRangeDown->setEnabled(at >= 0 && at < count - 1);
}

void TImportXLSMapPage::MapShown() {
  // The focused field's ranges, one line each; the focused range stays
  // while the field does.
  const int keep = FocusedField() == FShownField ? FocusedRange() : -1;
  // Updated only after the comparison above, which needs the field the list showed until now. For
  // another field nothing is kept, so no range of the old field's position gets the focus by
  // accident.
  FShownField = FocusedField();
  const QStringList ranges = FocusedRanges();
  // Emptying the model also loses the current row, which is why its number was read beforehand.
  FRangeModel->setRowCount(0);
  for (const QString &r : ranges)
    FRangeModel->appendRow(new QStandardItem(r));
  // A kept row that no longer exists is not restored: if row 2 was focused and two ranges remain,
  // no row is made current.
  if (keep >= 0 && keep < FRangeModel->rowCount())
    FtlXLSRanges->setCurrentIndex(FRangeModel->index(keep, 0));
  // Adding rows can change what may move without any selection signal, so the actions are updated
  // here directly.
  UpdateActions();
  grPreview()->viewport()->update();
}
