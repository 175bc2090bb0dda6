/*
 * Lets the user pick which output fields a query is sorted by, in which direction and in what
 * order. RefreshFields fills two lists from the parser: the ORDER BY entries, and the output
 * fields not among them. User actions then change the lists directly, and WriteBack replaces the
 * parser's ORDER BY list with what the sorted list shows. Each sorted row keeps its direction as
 * text in column 1 and, if it came from the parser, its original entry as user data in column 0.
 * UpdateButtons ends these actions and fits the buttons to the current row.
 */
#include "querybuilder/components/QBOrderPanel.h"

#include "querybuilder/core/QBParser.h"
#include "querybuilder/core/QBScanner.h"
#include "querybuilder/core/QBUtils.h"

#include "platform/rtl/SysUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These captions are also the stored state of a row: WriteBack and ToggleOrder compare the cell
// text with them, so a cell must hold exactly one of the two.
const QString Ascending = QStringLiteral("Ascending");
const QString Descending = QStringLiteral("Descending");

// Builds either list. Cells are never edited in place, which leaves the double click free to move
// a row, and extended selection lets Add and Remove take several rows at once.
QTreeWidget *MakeList(QWidget *parent, const QStringList &captions, const char *name) {
  auto *list = new QTreeWidget(parent);
  list->setObjectName(QLatin1String(name));
  list->setHeaderLabels(captions);
  // The first column's caption says what the list holds.
  list->setAccessibleName(captions.value(0));
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->header()->setSectionsMovable(false);
  list->header()->setStretchLastSection(true);
  return list;
}

// The button starts disabled because the lists are empty until RefreshFields; UpdateButtons
// enables it once there is a row to act on.
QToolButton *MakeSpeedButton(QWidget *parent, const char *name, Qt::ArrowType arrow,
                             const QString &text, const QString &hint) {
  auto *b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoRaise(true);
  b->setText(text);
  b->setToolTip(hint);
  b->setFixedSize(28, 24);
  (void)arrow;
  b->setEnabled(false);
  return b;
}

} // namespace

TQBOrderPanel::TQBOrderPanel(QWidget *AOwner, TQBSelectParser *AParser)
    : QWidget(AOwner), FParser(AParser) {
  if (!AOwner)
    throw Exception(QStringLiteral("Invalid parent for OrderPanel"));
  setObjectName(QStringLiteral("OrderPanel"));
  FUnOrderList = MakeList(this, {QStringLiteral("Output fields")}, "UnOrderList");
  FOrderList =
      MakeList(this, {QStringLiteral("Sorted fields"), QStringLiteral("Sort order")}, "OrderList");
  // The field name takes the spare width and the direction column only what its text needs.
  // Stretching of the last section, set by MakeList, has to be off or the direction column would
  // grow instead.
  FOrderList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FOrderList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  FOrderList->header()->setStretchLastSection(false);
  FAddButton = MakeSpeedButton(this, "AddButton", Qt::RightArrow, QStringLiteral(">"),
                               QStringLiteral("Add"));
  FAddAllButton = MakeSpeedButton(this, "AddAllButton", Qt::RightArrow, QStringLiteral(">>"),
                                  QStringLiteral("Add all"));
  FRemoveButton = MakeSpeedButton(this, "RemoveButton", Qt::LeftArrow, QStringLiteral("<"),
                                  QStringLiteral("Remove"));
  FRemoveAllButton = MakeSpeedButton(this, "RemoveAllButton", Qt::LeftArrow, QStringLiteral("<<"),
                                     QStringLiteral("Remove all"));
  FOrderButton = new QPushButton(QStringLiteral("A..Z"), this);
  FOrderButton->setObjectName(QStringLiteral("OrderButton"));
  FUpButton = new QPushButton(QStringLiteral("Up"), this);
  FUpButton->setObjectName(QStringLiteral("UpButton"));
  FDownButton = new QPushButton(QStringLiteral("Down"), this);
  FDownButton->setObjectName(QStringLiteral("DownButton"));
  for (QPushButton *b : {FOrderButton, FUpButton, FDownButton})
    b->setEnabled(false);

  auto *top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addStretch(1);
  top->addWidget(FUpButton);
  top->addWidget(FDownButton);
  top->addStretch(1);
  top->addWidget(FOrderButton);
  auto *buttons = new QVBoxLayout;
  buttons->setSpacing(2);
  for (QToolButton *b : {FAddButton, FAddAllButton, FRemoveButton, FRemoveAllButton})
    buttons->addWidget(b);
  buttons->addStretch(1);
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setHorizontalSpacing(2);
  // Column 0 holds the unsorted fields, column 1 the move buttons and column 2 the sorted fields.
  // The Up, Down and direction buttons stand above column 2 only, as they act on that list alone.
  grid->addLayout(top, 0, 2);
  grid->addWidget(FUnOrderList, 1, 0);
  grid->addLayout(buttons, 1, 1);
  grid->addWidget(FOrderList, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  connect(FAddButton, &QToolButton::clicked, this, [this] { Add(); });
  connect(FAddAllButton, &QToolButton::clicked, this, [this] { AddAll(); });
  connect(FRemoveButton, &QToolButton::clicked, this, [this] { Remove(); });
  connect(FRemoveAllButton, &QToolButton::clicked, this, [this] { RemoveAll(); });
  connect(FOrderButton, &QPushButton::clicked, this, [this] { ToggleOrder(); });
  connect(FUpButton, &QPushButton::clicked, this, [this] { MoveUp(); });
  connect(FDownButton, &QPushButton::clicked, this, [this] { MoveDown(); });
  connect(FUnOrderList, &QTreeWidget::itemDoubleClicked, this, [this] { Add(); });
  connect(FOrderList, &QTreeWidget::itemDoubleClicked, this, [this] { Remove(); });
  // Both lists report here, since a selection made in either may change what the buttons can do.
  for (QTreeWidget *list : {FUnOrderList, FOrderList})
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // The Delete key is caught in eventFilter, so the list needs no subclass of its own.
  FOrderList->installEventFilter(this);
}

// Starts from an empty list on each call; without a handler the result is empty, and RefreshFields
// then offers nothing on the left.
QStringList TQBOrderPanel::Fields() {
  QStringList fields;
  if (OnGetFields)
    OnGetFields(fields);
  return fields;
}

// Empties the widgets only. The parser's ORDER BY list stays as it was, which RefreshFields relies
// on when it clears first and reads the entries afterwards.
void TQBOrderPanel::Clear() {
  FUnOrderList->clear();
  FOrderList->clear();
  FOrderButton->setText(QStringLiteral("A..Z"));
}

// Rebuilds both lists from the parser and the current output fields. Without a parser it returns
// before clearing, so the lists keep what they show.
void TQBOrderPanel::RefreshFields() {
  if (!FParser)
    return;
  const QStringList fields = Fields();
  Clear();
  TQBOrderByItems *order = FParser->OrderByItems();
  // An entry read from a statement names its column in quotes (c.`full
  // name`): it shows as the output field it sorts by, and that field is not
  // offered again. The entry itself goes back to ORDER BY as it stands.
  TQBSQLScanner *scanner = FParser->Scanner();
  // Without a scanner to name the dialect's quotes, double quotes are assumed on both sides.
  const QChar open = scanner ? scanner->IdentQuote() : QLatin1Char('"');
  const QChar close = scanner ? scanner->GetQuotePair(open) : QLatin1Char('"');
  // Finds the output field an entry stands for, or an empty string. An exact match wins; otherwise
  // both parts are unquoted and joined again. With backtick quotes, c.`full name` splits into c
  // and `full name` and becomes c.full name, which counts only if the output fields contain it.
  const auto field = [&](const QString &entry) {
    if (fields.contains(entry))
      return entry;
    const QString qualifier = ExtractTablePart(entry, open, close).trimmed();
    const QString name = Dequote(ExtractFieldPart(entry, open, close).trimmed(), open, close);
    const QString bare =
        qualifier.isEmpty() ? name : Dequote(qualifier, open, close) + QLatin1Char('.') + name;
    return fields.contains(bare) ? bare : QString();
  };
  QStringList sorted;
  for (int i = 0; i < order->Count(); ++i) {
    // An entry that matches no output field, such as an expression, is still listed with its own
    // text, so that the next WriteBack does not lose it.
    const QString shown = field(order->Get(i));
    auto *item =
        new QTreeWidgetItem(QStringList{shown.isEmpty() ? order->Get(i) : shown,
                                        order->Orders(i) == okDesc ? Descending : Ascending});
    // The original entry travels with the row, because the shown text may have lost its quotes and
    // WriteBack must return the quoted form.
    item->setData(0, Qt::UserRole, order->Get(i));
    FOrderList->addTopLevelItem(item);
    sorted << shown;
  }
  for (const QString &f : fields)
    if (!sorted.contains(f))
      FUnOrderList->addTopLevelItem(new QTreeWidgetItem(QStringList{f}));
  if (FUnOrderList->topLevelItemCount())
    FUnOrderList->setCurrentItem(FUnOrderList->topLevelItem(0));
  if (FOrderList->topLevelItemCount())
    FOrderList->setCurrentItem(FOrderList->topLevelItem(0));
  UpdateButtons();
}

// Rewrites the whole ORDER BY list from the rows, top row first. Rows made by Add or AddAll carry
// no stored entry, so their shown text is written; rows read from the parser give back their
// original entry.
void TQBOrderPanel::WriteBack() {
  if (!FParser)
    return;
  TQBOrderByItems *order = FParser->OrderByItems();
  order->Clear();
  for (int i = 0; i < FOrderList->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = FOrderList->topLevelItem(i);
    const QString entry = item->data(0, Qt::UserRole).toString();
    order->AddOrdered(entry.isEmpty() ? item->text(0) : entry,
                      item->text(1) == Descending ? okDesc : okAsc);
  }
}

// Adding depends on the left list having rows; the other single-row actions depend on a current
// row on the right, even if it is not selected.
void TQBOrderPanel::UpdateButtons() {
  const bool left = FUnOrderList->topLevelItemCount() > 0;
  const int rows = FOrderList->topLevelItemCount();
  QTreeWidgetItem *focused = FOrderList->currentItem();
  FAddButton->setEnabled(left);
  FAddAllButton->setEnabled(left);
  FRemoveAllButton->setEnabled(rows > 0);
  for (QWidget *b : {static_cast<QWidget *>(FRemoveButton), static_cast<QWidget *>(FOrderButton),
                     static_cast<QWidget *>(FUpButton), static_cast<QWidget *>(FDownButton)})
    b->setEnabled(focused != nullptr);
  if (focused) {
    // Replaces the general enabling above with the row's position. With 3 rows, row 0 can only go
    // down, row 2 only up and row 1 both ways; a single row can do neither.
    const int at = FOrderList->indexOfTopLevelItem(focused);
    FUpButton->setEnabled(at > 0);
    FDownButton->setEnabled(at < rows - 1);
    // The caption names the order a click would give, not the present one: an ascending row shows
    // Z..A.
    FOrderButton->setText(focused->text(1) == Ascending ? QStringLiteral("Z..A")
                                                        : QStringLiteral("A..Z"));
  }
}

// Moves fields to the sorted list as ascending. With fewer than two rows selected the current row
// is used and goes to the end; a larger selection goes to the top.
void TQBOrderPanel::Add() {
  const QList<QTreeWidgetItem *> selected = FUnOrderList->selectedItems();
  if (selected.size() < 2) {
    QTreeWidgetItem *item = FUnOrderList->currentItem();
    if (!item)
      return;
    const int at = FUnOrderList->indexOfTopLevelItem(item);
    FOrderList->addTopLevelItem(new QTreeWidgetItem(QStringList{item->text(0), Ascending}));
    delete FUnOrderList->takeTopLevelItem(at);
    // Keeps a current row on the left so that repeated clicks go on adding. Taking row 2 of 3
    // leaves 2 rows, so row 1 becomes current; taking the only row gives -1 and nothing is set.
    const int next = qMin(at, FUnOrderList->topLevelItemCount() - 1);
    if (next >= 0)
      FUnOrderList->setCurrentItem(FUnOrderList->topLevelItem(next));
  } else {
    // From the bottom up, each to the top: they keep their order there.
    QList<QTreeWidgetItem *> rows = selected;
    // Rows are sorted by descending index before any is taken out. With B and D selected in A, B,
    // C, D, D goes to the top first and B then above it, giving B, D.
    std::sort(rows.begin(), rows.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) {
      return FUnOrderList->indexOfTopLevelItem(a) > FUnOrderList->indexOfTopLevelItem(b);
    });
    for (QTreeWidgetItem *item : rows) {
      FOrderList->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{item->text(0), Ascending}));
      delete FUnOrderList->takeTopLevelItem(FUnOrderList->indexOfTopLevelItem(item));
    }
  }
  // Without a current row on the right, UpdateButtons would leave the direction, Remove and move
  // buttons disabled.
  if (!FOrderList->currentItem() && FOrderList->topLevelItemCount())
    FOrderList->setCurrentItem(FOrderList->topLevelItem(0));
  WriteBack();
  UpdateButtons();
}

// The reverse of Add, with the same split between the current row and a larger selection. The
// direction and the stored entry are dropped, so a field added again starts ascending and is
// written by its shown text.
void TQBOrderPanel::Remove() {
  const QList<QTreeWidgetItem *> selected = FOrderList->selectedItems();
  if (selected.size() < 2) {
    QTreeWidgetItem *item = FOrderList->currentItem();
    if (!item)
      return;
    FUnOrderList->addTopLevelItem(new QTreeWidgetItem(QStringList{item->text(0)}));
    delete FOrderList->takeTopLevelItem(FOrderList->indexOfTopLevelItem(item));
  } else {
    QList<QTreeWidgetItem *> rows = selected;
    std::sort(rows.begin(), rows.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) {
      return FOrderList->indexOfTopLevelItem(a) > FOrderList->indexOfTopLevelItem(b);
    });
    for (QTreeWidgetItem *item : rows) {
      FUnOrderList->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{item->text(0)}));
      delete FOrderList->takeTopLevelItem(FOrderList->indexOfTopLevelItem(item));
    }
  }
  WriteBack();
  UpdateButtons();
}

// Takes from the top and appends, so the fields keep their order behind those already sorted.
void TQBOrderPanel::AddAll() {
  while (FUnOrderList->topLevelItemCount()) {
    QTreeWidgetItem *item = FUnOrderList->takeTopLevelItem(0);
    FOrderList->addTopLevelItem(new QTreeWidgetItem(QStringList{item->text(0), Ascending}));
    delete item;
    WriteBack();
  }
  UpdateButtons();
}

void TQBOrderPanel::RemoveAll() {
  while (FOrderList->topLevelItemCount()) {
    QTreeWidgetItem *item = FOrderList->takeTopLevelItem(0);
    FUnOrderList->addTopLevelItem(new QTreeWidgetItem(QStringList{item->text(0)}));
    delete item;
    WriteBack();
  }
  UpdateButtons();
}

// Switches one row only: the first selected, or the current one if none is selected. The stored
// entry is untouched, so the column's quoting survives the change.
void TQBOrderPanel::ToggleOrder() {
  QList<QTreeWidgetItem *> selected = FOrderList->selectedItems();
  QTreeWidgetItem *item = selected.isEmpty() ? FOrderList->currentItem() : selected.first();
  if (!item)
    return;
  item->setText(1, item->text(1) == Descending ? Ascending : Descending);
  WriteBack();
  UpdateButtons();
}

// Moves the current row by Delta places; a target outside the list is ignored rather than wrapped.
void TQBOrderPanel::MoveBy(int Delta) {
  QTreeWidgetItem *item = FOrderList->currentItem();
  if (!item)
    return;
  const int at = FOrderList->indexOfTopLevelItem(item);
  const int to = at + Delta;
  if (to < 0 || to >= FOrderList->topLevelItemCount())
    return;
  // The same item is put back, not a copy, so its direction and stored entry move with it.
  QTreeWidgetItem *moved = FOrderList->takeTopLevelItem(at);
  FOrderList->insertTopLevelItem(to, moved);
  // Taking the item out may leave a neighbour selected and current; both are set back to the moved
  // row so that repeated clicks carry the same field on.
  FOrderList->clearSelection();
  moved->setSelected(true);
  FOrderList->setCurrentItem(moved);
  WriteBack();
  UpdateButtons();
}

void TQBOrderPanel::MoveUp() {
  MoveBy(-1);
}

void TQBOrderPanel::MoveDown() {
  MoveBy(1);
}

bool TQBOrderPanel::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FOrderList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
    // The row leaves ORDER BY; it comes back on the left with the next
    // refresh.
    for (QTreeWidgetItem *item : FOrderList->selectedItems())
      delete item;
    // Deleting an item also removes it from its tree, so the rows left now are exactly those that
    // stay in ORDER BY.
    WriteBack();
    UpdateButtons();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
