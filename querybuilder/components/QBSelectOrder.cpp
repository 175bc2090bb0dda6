/*
 * Edits the columns of a SELECT as rows with source, alias, aggregate and grouping cells, together
 * with the box for unique records. The rows are a view: the panel's RefreshFields builds them from
 * the parser's field definitions, an edit goes out through callbacks, and OnRebuild then makes the
 * rows again. FFilling or a signal blocker marks changes made by the code itself, so that they are
 * not taken for user edits. A rebuilt grid ends with an empty row for new columns, which the index
 * checks leave out. Column order is stored through SetAbsIndex on the fields.
 */
#include "querybuilder/components/QBSelectOrder.h"

#include "querybuilder/components/QBCaseEditor.h"
#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBFullQueryBuilder.h"
#include "querybuilder/components/QBGridComboDelegate.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWindow.h"

#include "querybuilder/core/QBParser.h"
#include "querybuilder/core/QBUtils.h"

#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The text of a grouped cell, where an empty cell means not grouped. The callbacks compare the
// cell with it, so it is state as well as display.
const QString Yes = QStringLiteral("Yes");
// The source a row had when the grid was built: the field the row's edit
// replaces.
constexpr int PrevSourceRole = Qt::UserRole + 1;
// The alias the row had when it was built. Edited passes it on, because by then the cell already
// holds the new text.
constexpr int PrevAliasRole = Qt::UserRole + 2;
// The place of a row's column among the columns the grid showed when it
// was built: which field definition a row stands for after the rows were
// sorted or moved.
constexpr int FieldOrdinalRole = Qt::UserRole + 3;

} // namespace

// The first argument, depth-first, that is not a function call: the column
// an aggregate is taken over.
QString AggregateArgument(TQBFunctionDef *Def, const QString &Prefix) {
  // For MAX(ROUND(price, 2)) and the prefix t. the search enters ROUND, meets price and returns
  // t.price. A nested call without a usable argument gives an empty string and the next argument
  // is tried; a star or a constant comes back without the prefix.
  TQBFunctionDefs *args = Def->Arguments();
  for (int i = 0; i < args->Count(); ++i) {
    TQBFunctionDef *a = args->Items(i);
    if (a->Kind() == fkFunction) {
      const QString inner = AggregateArgument(a, Prefix);
      if (!inner.isEmpty())
        return inner;
      continue;
    }
    if (a->Name() == QLatin1String("*"))
      return a->Name();
    if (a->Kind() == fkIdentifier)
      return Prefix + a->Name();
    return a->Name();
  }
  return QString();
}

// The grid's tree: asks the grid before a cell is edited, and never edits
// after a right click. A row dragged with the left button moves before the
// row it is dropped on; the source of a sub-query column shows the hand.
class TQBSelectTree : public QTreeWidget {
public:
  // Tracking makes the viewport send moves with no button pressed, which the hand cursor over
  // sub-query sources depends on.
  TQBSelectTree(TQBSelectGrid *Grid) : QTreeWidget(Grid), FGrid(Grid) {
    viewport()->setMouseTracking(true);
  }
  bool Dragging() const { return FDragging; }

protected:
  // An edit started by code arrives as AllEditTriggers and skips the checks. After a right click
  // only the edit key can start editing.
  bool edit(const QModelIndex &Index, EditTrigger Trigger, QEvent *Event) override {
    if (Trigger != QAbstractItemView::AllEditTriggers && Index.isValid()) {
      if (FGrid->FIsRightButtonClicked && Trigger != QAbstractItemView::EditKeyPressed)
        return false;
      // StartEditing may switch the page or open the CASE editor, so a mere change of the current
      // cell does not ask it.
      if (Trigger != QAbstractItemView::CurrentChanged &&
          !FGrid->StartEditing(Index.row(), Index.column()))
        return false;
    }
    return QTreeWidget::edit(Index, Trigger, Event);
  }
  void mousePressEvent(QMouseEvent *Event) override {
    // Set before the inherited handler runs, because that handler may call edit, which reads this
    // flag.
    FGrid->FIsRightButtonClicked = Event->button() == Qt::RightButton;
    FDragRow = -1;
    FDragging = false;
    if (Event->button() == Qt::LeftButton && Event->modifiers() == Qt::NoModifier) {
      QTreeWidgetItem *item = itemAt(Event->position().toPoint());
      const int row = item ? indexOfTopLevelItem(item) : -1;
      // The trailing empty row is not dragged.
      if (row >= 0 && row < topLevelItemCount() - 1) {
        // The press only notes a possible drag; it becomes one in mouseMoveEvent after the
        // platform's drag distance, so a slightly shaky click still selects or edits.
        FDragRow = row;
        FPressAt = Event->position().toPoint();
      }
    }
    QTreeWidget::mousePressEvent(Event);
  }
  void mouseMoveEvent(QMouseEvent *Event) override {
    const QPoint at = Event->position().toPoint();
    if (FDragRow >= 0 && (Event->buttons() & Qt::LeftButton)) {
      if (!FDragging && (at - FPressAt).manhattanLength() >= QApplication::startDragDistance()) {
        FDragging = true;
        viewport()->setCursor(Qt::DragMoveCursor);
      }
      // During a drag the inherited handler gets no moves, as it would stretch the selection over
      // the rows passed.
      if (FDragging)
        return;
    }
    UpdateCursor(at);
    QTreeWidget::mouseMoveEvent(Event);
  }
  void mouseReleaseEvent(QMouseEvent *Event) override {
    if (FDragging) {
      // The drag state is cleared before MoveRow, which can rebuild all rows. A release below the
      // last row passes -1, which MoveRow takes as the end of the columns.
      FDragging = false;
      const int from = FDragRow;
      FDragRow = -1;
      UpdateCursor(Event->position().toPoint());
      QTreeWidgetItem *target = itemAt(Event->position().toPoint());
      FGrid->MoveRow(from, target ? indexOfTopLevelItem(target) : -1);
      return;
    }
    FDragRow = -1;
    QTreeWidget::mouseReleaseEvent(Event);
  }

private:
  // Sets the hand over a source cell whose text contains SELECT in any letter case, and restores
  // the usual cursor elsewhere, which also ends the drag cursor.
  void UpdateCursor(QPoint At) {
    QTreeWidgetItem *item = itemAt(At);
    const bool query =
        item && columnAt(At.x()) == TQBSelectGrid::colSource &&
        item->text(TQBSelectGrid::colSource).contains(QLatin1String("SELECT"), Qt::CaseInsensitive);
    if (query)
      viewport()->setCursor(Qt::PointingHandCursor);
    else
      viewport()->unsetCursor();
  }

  TQBSelectGrid *FGrid;
  int FDragRow = -1;
  bool FDragging = false;
  QPoint FPressAt;
};

// --- the grid -----------------------------------------------------------------------------

TQBSelectGrid::TQBSelectGrid(QWidget *AOwner) : QWidget(AOwner) {
  if (!AOwner)
    throw Exception(QStringLiteral("Invalid parent for SelectGrid"));
  setObjectName(QStringLiteral("SelectGrid"));
  FTree = new TQBSelectTree(this);
  FTree->setObjectName(QStringLiteral("SelectTree"));
  // The grid fills the Selection page and reads its caption as its name.
  FTree->setAccessibleName(QStringLiteral("Selection"));
  FpmEdit = new TQBPopupMenu(this);
  FpmEdit->setObjectName(QStringLiteral("pmEdit"));
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FTree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { ShowContextMenu(p); });
  FTree->setHeaderLabels({QStringLiteral("Output"), QStringLiteral("Source field name"),
                          QStringLiteral("Name of output field"), QStringLiteral("Aggregate"),
                          QStringLiteral("Grouping")});
  FTree->setRootIsDecorated(false);
  FTree->setAllColumnsShowFocus(true);
  FTree->setAlternatingRowColors(true);
  FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                         QAbstractItemView::EditKeyPressed);
  FTree->setItemDelegate(
      new TQBGridComboDelegate(this, [this](int column, QStringList &items, bool &editable) {
        // Source and aggregate cells offer a list and are marked editable; the grouping cell
        // offers just empty or Yes. The leading empty entry lets the user clear a cell. The
        // remaining columns return false and get no list.
        editable = column != colGrouping;
        if (column == colSource || column == colAggregate)
          items = QStringList{QString()} + (column == colSource ? FFields : FAggregates);
        else if (column == colGrouping)
          items = {QString(), Yes};
        else
          return false;
        return true;
      }));
  FTree->setColumnHidden(colOutput, true);
  QHeaderView *header = FTree->header();
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setSectionResizeMode(colSource, QHeaderView::Stretch);
  header->setSectionResizeMode(colAlias, QHeaderView::Stretch);
  header->setSectionResizeMode(colAggregate, QHeaderView::Interactive);
  header->setSectionResizeMode(colGrouping, QHeaderView::Interactive);
  header->setStretchLastSection(false);
  header->resizeSection(colAggregate, 90);
  header->resizeSection(colGrouping, 80);
  // A click on a header sorts the columns of the query by that column.
  header->setSectionsClickable(true);
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
    // A second click on the column sorted ascending turns it descending; a click on another column
    // starts ascending.
    SortByColumn(column, column == FSortColumn && FSortOrder == Qt::AscendingOrder
                             ? Qt::DescendingOrder
                             : Qt::AscendingOrder);
  });
  FTree->installEventFilter(this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FTree);
  // The single entry point for cell changes. Code that fills cells must set FFilling first, or
  // each text it sets would be handled as an edit by the user.
  connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
    if (!FFilling)
      Edited(item, column);
  });
}

// FFilling keeps the removal of the rows from being handled as edits.
void TQBSelectGrid::Clear() {
  FFilling = true;
  FTree->clear();
  FFilling = false;
}

int TQBSelectGrid::RowCount() const {
  return FTree->topLevelItemCount();
}

// A row outside the grid gives an empty string, the same as an empty cell.
QString TQBSelectGrid::Text(int Row, int Column) const {
  QTreeWidgetItem *item = FTree->topLevelItem(Row);
  return item ? item->text(Column) : QString();
}

// The row gets no FieldOrdinalRole, and that is how SortByColumn recognises it. Items are not
// editable by default, so the flag is needed for the user to type a new column here.
void TQBSelectGrid::AddEmptyRow() {
  FFilling = true;
  auto *item = new QTreeWidgetItem(FTree);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  FFilling = false;
}

// Appends one row for a field. The caller must pass just the fields that ShownFields returns, in
// that order, because the row number is kept as the index into that list.
void TQBSelectGrid::CheckField(TQBFieldDef *Field, TQBSelectParser *Parser) {
  FFilling = true;
  auto *item = new QTreeWidgetItem(FTree);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  const QString alias = Field->Alias();
  TQBGroupByItems *group = Parser->GroupByItems();
  // GROUP BY may name a column by its name, its script or its alias, so each form is looked up.
  const bool grouped = group->IndexOf(Field->Name()) >= 0 ||
                       group->IndexOf(Field->Script()) >= 0 || group->IndexOf(alias) >= 0 ||
                       group->IndexOf(Field->PureScript()) >= 0;
  item->setText(colGrouping, grouped ? Yes : QString());
  const QString table = Field->TableAlias();
  const QString prefix = table.trimmed().isEmpty() ? QString() : table + QLatin1Char('.');
  // A known aggregate is split over two cells: SUM(t.price) shows SUM as aggregate and t.price as
  // source. Other functions and expressions keep their whole script as source, and a plain column
  // gets its table alias in front.
  if (Field->IsQuery()) {
    item->setText(colSource, Field->PureScript());
  } else if (Field->Kind() == fkFunction &&
             FAggregates.contains(Field->Name(), Qt::CaseInsensitive)) {
    item->setText(colAggregate, Field->Name());
    item->setText(colSource, AggregateArgument(Field, prefix));
  } else if (Field->Kind() == fkIdentifier) {
    item->setText(colSource, prefix + Field->Name());
  } else {
    item->setText(colSource, Field->PureScript());
  }
  item->setText(colAlias, alias);
  // The item is already in the tree, so the count less one is its own index: the third row gets 2.
  // Later sorting or dragging moves the row but not this number.
  item->setData(colOutput, FieldOrdinalRole, FTree->topLevelItemCount() - 1);
  item->setData(colSource, PrevSourceRole, item->text(colSource));
  item->setData(colAlias, PrevAliasRole, alias);
  FFilling = false;
  // Rows arrive from the top, so this groups a plain column only when an aggregate stands above
  // it. Those above the first aggregate are grouped by the later pass in RefreshFields.
  if (AggregateMode() && !IsAggregated(item)) {
    FFilling = true;
    item->setText(colGrouping, Yes);
    FFilling = false;
  }
}

// An aggregate counts whether it has its own cell or is buried in the source text, as in an
// expression built on SUM.
bool TQBSelectGrid::IsAggregated(QTreeWidgetItem *Item) const {
  return !Item->text(colAggregate).isEmpty() ||
         ContainsFunctionCall(Item->text(colSource), FAggregates);
}

bool TQBSelectGrid::AggregateMode() const {
  for (int i = 0; i < FTree->topLevelItemCount(); ++i)
    if (IsAggregated(FTree->topLevelItem(i)))
      return true;
  return false;
}

// Tells whether another row shows the same source without an aggregate. The trailing empty row is
// left out, as it stands for no column.
bool TQBSelectGrid::Shared(QTreeWidgetItem *Item) const {
  const int last = FTree->topLevelItemCount() - 1;
  for (int i = 0; i < last; ++i) {
    QTreeWidgetItem *other = FTree->topLevelItem(i);
    if (other != Item && other->text(colSource) == Item->text(colSource) &&
        other->text(colAggregate).isEmpty())
      return true;
  }
  return false;
}

// Unlike the filling code this leaves FFilling alone, so the new value takes the same path through
// Edited as one typed by the user.
void TQBSelectGrid::EditCell(int Row, int Column, const QString &Value) {
  if (QTreeWidgetItem *item = FTree->topLevelItem(Row))
    item->setText(Column, Value);
}

// Turns a changed cell into callbacks. An alias change, a cleared source and an unchanged source
// are settled first and return early; any other change unselects the earlier source, if there was
// one, and selects the row as it now stands. Each path ends with a delayed rebuild, so the cells
// need not be kept right here.
void TQBSelectGrid::Edited(QTreeWidgetItem *Item, int Column) {
  const QString source = Item->text(colSource);
  const QString previous = Item->data(colSource, PrevSourceRole).toString();
  const bool isLast = FTree->indexOfTopLevelItem(Item) == FTree->topLevelItemCount() - 1;
  auto rebuild = [this] {
    // After the editor closed: the rows are made again from the model.
    QTimer::singleShot(0, this, [this] {
      if (OnRebuild)
        OnRebuild();
    });
  };
  bool empty = true;
  for (int c = colSource; c <= colGrouping; ++c)
    empty = empty && Item->text(c).isEmpty();
  // A new row in which nothing has been entered stands for no field, so there is nothing to
  // report.
  if (empty && previous.isEmpty()) {
    rebuild();
    return;
  }
  FFilling = true;
  // A column under an aggregate cannot also be grouped by, so the aggregate wins. FFilling stops
  // this correction from entering Edited again.
  if (!Item->text(colAggregate).isEmpty())
    Item->setText(colGrouping, QString());
  FFilling = false;
  if (Column == colAlias) {
    QString alias = Item->text(colAlias);
    if (OnChangeFieldAlias)
      OnChangeFieldAlias(source, Item->data(colAlias, PrevAliasRole).toString(), alias);
    rebuild();
    return;
  }
  if (!isLast && source.isEmpty()) {
    // A row whose source was cleared goes, as its field does.
    FFilling = true;
    // The old source goes back into the cell because ReportDeletion reads the cells, and an empty
    // source would not tell which field to remove.
    Item->setText(colSource, previous);
    FFilling = false;
    ReportDeletion(Item);
    rebuild();
    return;
  }
  if (Column == colSource && source == previous) {
    rebuild();
    return;
  }
  const bool shared = Shared(Item);
  // A new row replaces nothing: unselecting its own source would drop
  // another row's column of the same name.
  if (!previous.isEmpty() && OnUnselectField)
    OnUnselectField(previous, Item->text(colAggregate),
                    Item->data(colAlias, PrevAliasRole).toString(), QString(), !shared,
                    previous.contains(QLatin1String("SELECT")), Item->text(colGrouping) == Yes);
  if (Column == colSource && previous != source)
    Item->setText(colAlias, QString());
  if (OnSelectField)
    OnSelectField(source, Item->text(colAggregate), Item->text(colAlias), QString(), true, false,
                  Item->text(colGrouping) == Yes);
  if (Column == colAggregate && OnAggregateChanged)
    OnAggregateChanged();
  rebuild();
}

// Reports the row through OnDeleteField but leaves it in the tree; the caller has to rebuild
// afterwards.
void TQBSelectGrid::ReportDeletion(QTreeWidgetItem *Item) {
  if (FTree->indexOfTopLevelItem(Item) == FTree->topLevelItemCount() - 1)
    return; // the empty row is never reported
  if (OnDeleteField)
    OnDeleteField(Item->text(colSource), Item->text(colAggregate), Item->text(colAlias), QString(),
                  !Shared(Item), false, Item->text(colGrouping) == Yes);
}

void TQBSelectGrid::DeleteRow(int Row) {
  if (QTreeWidgetItem *item = FTree->topLevelItem(Row)) {
    ReportDeletion(item);
    if (OnRebuild)
      OnRebuild();
  }
}

bool TQBSelectGrid::eventFilter(QObject *watched, QEvent *event) {
  // While a cell is edited its keys go to the editor, not to the grid.
  // Ctrl+Del is the grid's own while it has the focus: the window's Clear
  // Query would otherwise take it and empty the whole query.
  if (watched == FTree && event->type() == QEvent::ShortcutOverride) {
    // Accepting a ShortcutOverride makes Qt deliver the keys as an ordinary KeyPress, which the
    // branch below then handles.
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
      event->accept();
      return true;
    }
  }
  if (watched == FTree && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
      // Ctrl+Del: the selected rows go.
      QList<int> rows;
      for (QTreeWidgetItem *item : FTree->selectedItems())
        rows << FTree->indexOfTopLevelItem(item);
      // selectedItems promises no row order, so the indexes are sorted to report the columns from
      // top to bottom. The rows stay in the tree until the rebuild, which keeps the indexes right.
      std::sort(rows.begin(), rows.end());
      for (int row : rows)
        ReportDeletion(FTree->topLevelItem(row));
      if (OnRebuild)
        OnRebuild();
      return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      // Delete in a grouped cell ungroups the row.
      QTreeWidgetItem *item = FTree->currentItem();
      if (item && FTree->currentColumn() == colGrouping && !item->text(colGrouping).isEmpty()) {
        // FFilling is not set, so this change runs through Edited and reaches the model like a
        // choice made in the cell.
        item->setText(colGrouping, QString());
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- the order of the columns ----------------------------------------------------------------

QList<TQBFieldDef *> TQBSelectGrid::ShownFields() const {
  QList<TQBFieldDef *> shown;
  if (!FParser)
    return shown;
  TQBTableDefs *defs = FParser->TableDefs();
  for (int i = 0; i < defs->FieldCount(); ++i) {
    TQBFieldDef *f = defs->GetFieldDefs(i);
    if (!f || (!f->IsQuery() &&
               (f->Scope() == ptInput || f->Scope() == ptInputOutput ||
                f->Name().trimmed().isEmpty() || FParser->IsSubQueryAlias(f->TableAlias()))))
      continue;
    shown << f;
  }
  return shown;
}

// Sorts the rows by their text and then makes that the real column order of the query through
// ApplyRowOrder. The hidden output column and a grid with fewer than two rows are ignored.
void TQBSelectGrid::SortByColumn(int Column, Qt::SortOrder Order) {
  if (Column <= colOutput || Column > colGrouping || FTree->topLevelItemCount() < 2)
    return;
  FFilling = true;
  FTree->sortItems(Column, Order);
  // The empty row stays last.
  for (int i = 0; i < FTree->topLevelItemCount(); ++i)
    if (!FTree->topLevelItem(i)->data(colOutput, FieldOrdinalRole).isValid()) {
      // Empty text may sort to either end, so the row without an ordinal is found and put back at
      // the bottom, where the rest of the class expects it.
      FTree->addTopLevelItem(FTree->takeTopLevelItem(i));
      break;
    }
  FFilling = false;
  FSortColumn = Column;
  FSortOrder = Order;
  FTree->header()->setSortIndicatorShown(true);
  FTree->header()->setSortIndicator(Column, Order);
  ApplyRowOrder();
}

void TQBSelectGrid::SwitchSortingOff() {
  FSortColumn = -1;
  FTree->header()->setSortIndicatorShown(false);
}

// Moves a column row so that it stands before row Before. The empty row cannot be moved, and a
// target outside the grid means the end of the columns, just above that row.
void TQBSelectGrid::MoveRow(int From, int Before) {
  const int last = FTree->topLevelItemCount() - 1;
  if (From < 0 || From >= last)
    return;
  if (Before < 0 || Before > last)
    Before = last;
  // Sorting gives way to the order the user makes.
  SwitchSortingOff();
  // Dropping a row on itself or on the row right below leaves it where it is, so the model is not
  // touched.
  if (Before == From || Before == From + 1)
    return;
  FFilling = true;
  QTreeWidgetItem *item = FTree->takeTopLevelItem(From);
  // Taking the row out shifts those below it up by one. Moving row 1 before row 4 therefore
  // inserts at 3, while moving row 4 before row 1 inserts at 1.
  FTree->insertTopLevelItem(Before > From ? Before - 1 : Before, item);
  FFilling = false;
  // The index is noted first because ApplyRowOrder may rebuild the grid, after which the item
  // pointer must not be used.
  const int row = FTree->indexOfTopLevelItem(item);
  ApplyRowOrder();
  FTree->setCurrentItem(FTree->topLevelItem(row));
}

void TQBSelectGrid::ApplyRowOrder() {
  // Every row gives its column its place, up to the first row whose
  // column is not known.
  const QList<TQBFieldDef *> shown = ShownFields();
  // The fields are collected in full before any index changes, since the ordinals refer to the
  // model order at the time the rows were built. If the rows now carry ordinals 2, 0, 1, the third
  // field gets place 0, the first 1 and the second 2.
  QList<TQBFieldDef *> order;
  for (int i = 0; i < FTree->topLevelItemCount() - 1; ++i) {
    bool ok = false;
    const int ordinal = FTree->topLevelItem(i)->data(colOutput, FieldOrdinalRole).toInt(&ok);
    if (!ok || ordinal < 0 || ordinal >= shown.size())
      break;
    order << shown[ordinal];
  }
  for (qsizetype i = 0; i < order.size(); ++i)
    order[i]->SetAbsIndex(int(i));
  if (OnChange)
    OnChange();
  if (OnRebuild)
    OnRebuild();
}

// --- calculated columns, the menu and drops -------------------------------------------------

TQBFieldDef *TQBSelectGrid::CalculatedFieldOfRow(int Row) const {
  QTreeWidgetItem *item = FTree->topLevelItem(Row);
  if (!item || !FParser)
    return nullptr;
  const QString source = item->text(colSource), alias = item->text(colAlias);
  const bool calculated = HasOperatorChar(source) ||
                          (source.trimmed().isEmpty() && !alias.trimmed().isEmpty()) ||
                          source.contains(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
                          source.contains(QLatin1String("CASE"), Qt::CaseInsensitive);
  if (!calculated)
    return nullptr;
  // Calculated columns are looked up in the table definition with an empty alias, by the row's
  // output name.
  TQBTableDef *def = FParser->TableDefs()->FindByAlias(QString());
  TQBFieldDef *field = def ? def->FieldDefs()->FindByAlias(alias) : nullptr;
  return field && (field->IsCase() || field->IsQuery()) ? field : nullptr;
}

// Decides whether the cell gets an editor, and may act instead. The alias is open to editing for
// every row, and plain columns are open throughout.
bool TQBSelectGrid::StartEditing(int Row, int Column) {
  if (Column == colAlias)
    return true;
  TQBFieldDef *field = CalculatedFieldOfRow(Row);
  if (!field)
    return true;
  if (field->IsQuery()) {
    // The source of a sub-query column opens the page of that sub-query, provided there is a
    // parser with a page and a full builder around this one. Its other cells, apart from the
    // alias, refuse editing without any action.
    if (Column == colSource && field->DataParser() && field->DataParser()->Parent())
      if (TQBQueryPage *page = FParser->Parent())
        if (TQBFullQueryBuilder *full = page->GetOwnFullQueryBuilder())
          full->SetActiveQueryBuilder(field->DataParser()->Parent()->PageName());
    return false;
  }
  if (Column != colSource)
    return true;
  // The CASE editor after the click that asked for it.
  QTimer::singleShot(0, this, [this, field] {
    // A handler set in OnShowCaseEditor takes the place of the built-in editor. OnChange follows
    // only when the editor returns true, but the rows are rebuilt in either case.
    auto show = OnShowCaseEditor ? OnShowCaseEditor : ShowCaseEditor;
    if (show(FParser, FFields, field, this) && OnChange)
      OnChange();
    if (OnRebuild)
      OnRebuild();
  });
  return false;
}

void TQBSelectGrid::ShowContextMenu(QPoint At) {
  // The menu is filled anew each time, because whether a query can be inserted depends on the
  // style of the builder around the grid.
  FpmEdit->Clear();
  FpmEdit->Add(QStringLiteral("Delete selected rows"), 0, false, [this] { DeleteSelectedRows(); });
  bool oldLook = false;
  TQBFullQueryBuilder *full =
      FParser && FParser->Parent() ? FParser->Parent()->GetOwnFullQueryBuilder() : nullptr;
  // A builder of another class, or none, leaves oldLook false, so the Insert query command is
  // offered.
  if (auto *f = dynamic_cast<TFullQueryBuilder *>(full))
    oldLook = f->Style() && f->Style()->OldStyleLook();
  if (!oldLook)
    FpmEdit->Add(QStringLiteral("Insert query"), 1, false, [this] { InsertQuery(); });
  FpmEdit->Add(QStringLiteral("Insert CASE"), 2, false, [this] { InsertCase(); });
  const QPoint global = FTree->viewport()->mapToGlobal(At);
  FpmEdit->Popup(global.x(), global.y());
}

// Does for the menu what Ctrl+Del does in eventFilter: reports the selected rows from the top,
// then rebuilds once.
void TQBSelectGrid::DeleteSelectedRows() {
  QList<int> rows;
  for (QTreeWidgetItem *item : FTree->selectedItems())
    rows << FTree->indexOfTopLevelItem(item);
  std::sort(rows.begin(), rows.end());
  for (int row : rows)
    ReportDeletion(FTree->topLevelItem(row));
  if (OnRebuild)
    OnRebuild();
}

void TQBSelectGrid::InsertQuery() {
  // An open cell editor ends first.
  FTree->setFocus();
  QTreeWidgetItem *item = FTree->currentItem();
  // On a column row the row's own texts are passed along; with no current row, or on the empty
  // one, the sub-query is requested without any names.
  const bool onRow = item && FTree->indexOfTopLevelItem(item) < FTree->topLevelItemCount() - 1;
  if (OnSelectField) {
    if (onRow)
      OnSelectField(item->text(colSource), item->text(colAggregate), item->text(colAlias),
                    QString(), true, true, false);
    else
      OnSelectField(QString(), QString(), QString(), QString(), true, true, false);
  }
  if (OnRebuild)
    OnRebuild();
}

void TQBSelectGrid::InsertCase() {
  // Passes no field, as there is no existing column to edit.
  auto show = OnShowCaseEditor ? OnShowCaseEditor : ShowCaseEditor;
  if (show(FParser, FFields, nullptr, this) && OnChange)
    OnChange();
  if (OnRebuild)
    OnRebuild();
}

// Groups a plain row that joins a grid with aggregates; without it the column would be neither
// aggregated nor grouped, which SQL in general does not accept.
void TQBSelectGrid::ApplyAggregateMode(QTreeWidgetItem *Item) {
  if (AggregateMode() && !IsAggregated(Item)) {
    FFilling = true;
    Item->setText(colGrouping, Yes);
    FFilling = false;
  }
}

// Looks up the parents for the builder, then takes the selected box of its work area and that
// box's current row as the dropped field. Returns false, with nothing changed, if one of these is
// absent.
bool TQBSelectGrid::DropFieldFromWorkArea(int BeforeRow) {
  TCustomQueryBuilder *builder = nullptr;
  for (QObject *o = parent(); o && !builder; o = o->parent())
    builder = qobject_cast<TCustomQueryBuilder *>(o);
  auto *box = builder ? dynamic_cast<TQBTable *>(builder->WorkArea()->SelectionObject()) : nullptr;
  if (!box || !box->CurrentItem())
    return false;
  DropField(box->Alias(), box->CurrentItem()->Caption(), BeforeRow);
  return true;
}

// Adds a box's field as a column or, if a row with the same source and alias exists, selects that
// row again instead of making a second one. BeforeRow below zero leaves the row in its place.
void TQBSelectGrid::DropField(const QString &BoxAlias, const QString &Caption, int BeforeRow) {
  const QString source = BoxAlias + QLatin1Char('.') + Caption;
  int row = -1;
  const int last = FTree->topLevelItemCount() - 1;
  for (int i = 0; i < last; ++i)
    if (FTree->topLevelItem(i)->text(colSource) == source &&
        FTree->topLevelItem(i)->text(colAlias) == Caption)
      row = i;
  QTreeWidgetItem *item;
  if (row < 0) {
    // The empty row itself becomes the new column and a fresh empty row follows it. With 3 columns
    // the empty row is 3, so the new column is row 3 and the new empty row 4.
    item = FTree->topLevelItem(last);
    FFilling = true;
    item->setText(colSource, source);
    item->setText(colAlias, Caption);
    item->setText(colAggregate, QString());
    item->setText(colGrouping, QString());
    FFilling = false;
    AddEmptyRow();
    row = last;
  } else {
    item = FTree->topLevelItem(row);
  }
  // A row is only moved up here. New row 3 dropped before row 1 is inserted at 1, with no
  // correction needed because the rows above it do not shift; a target further down is ignored.
  if (BeforeRow >= 0 && BeforeRow < row) {
    FFilling = true;
    FTree->takeTopLevelItem(row);
    FTree->insertTopLevelItem(BeforeRow, item);
    FFilling = false;
    row = BeforeRow;
  }
  FTree->setCurrentItem(item);
  // Has to come before OnSelectField, which passes on the grouping cell set here.
  ApplyAggregateMode(item);
  if (OnSelectField)
    OnSelectField(source, item->text(colAggregate), item->text(colAlias), QString(), true, false,
                  item->text(colGrouping) == Yes);
  // The column takes the place of its row.
  if (FParser) {
    TQBTableDefs *defs = FParser->TableDefs();
    // The field is searched for only after OnSelectField has had the chance to add it. The box's
    // own table comes first; if it has no such alias, the other tables are tried and the first
    // match is taken.
    TQBTableDef *def = defs->FindByAlias(BoxAlias);
    TQBFieldDef *field = def ? def->FieldDefs()->FindByAlias(Caption) : nullptr;
    for (int t = 0; !field && t < defs->Count(); ++t)
      field = defs->Items(t)->FieldDefs()->FindByAlias(Caption);
    if (field)
      field->SetAbsIndex(row);
  }
  if (OnChange)
    OnChange();
  if (OnRebuild)
    OnRebuild();
}

// --- the panel ------------------------------------------------------------------------------

TQBSelectPanel::TQBSelectPanel(QWidget *AOwner, TQBSelectParser *AParser)
    : QWidget(AOwner), FParser(AParser) {
  if (!AOwner)
    throw Exception(QStringLiteral("Invalid parent for SelectPanel"));
  setObjectName(QStringLiteral("SelectPanel"));
  auto *bar = new QWidget(this);
  auto *barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 4, 5, 4);
  FDistinct = new QCheckBox(QStringLiteral("Select only unique records"), bar);
  FDistinct->setObjectName(QStringLiteral("cbDistinct"));
  FFieldUp = new QPushButton(QStringLiteral("Up"), bar);
  FFieldUp->setObjectName(QStringLiteral("FieldUp"));
  FFieldDown = new QPushButton(QStringLiteral("Down"), bar);
  FFieldDown->setObjectName(QStringLiteral("FieldDown"));
  for (QPushButton *b : {FFieldUp, FFieldDown}) {
    b->setMinimumWidth(70);
    b->setEnabled(false);
  }
  barLayout->addWidget(FDistinct, 1);
  barLayout->addWidget(FFieldUp);
  barLayout->addWidget(FFieldDown);
  FGrid = new TQBSelectGrid(this);
  FGrid->SetParser(FParser);
  if (FParser)
    FGrid->SetAggregates(FParser->Aggregates());
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(FGrid, 1);
  // Every switch of the box reaches the model: a click, the Space key and an
  // accessibility tool's toggle (which toggles without a click); the model's
  // own refills of the box are quiet.
  connect(FDistinct, &QCheckBox::toggled, this, [this](bool on) {
    if (FParser) {
      FParser->SetDistinct(on);
      if (OnChange)
        OnChange();
    }
  });
  connect(FFieldUp, &QPushButton::clicked, this, [this] { MoveField(-1); });
  connect(FFieldDown, &QPushButton::clicked, this, [this] { MoveField(1); });
  connect(FGrid->Tree(), &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  // Closes the circle: the grid reports an edit, the model changes, and the panel makes the rows
  // again from it.
  FGrid->OnRebuild = [this] { RefreshFields(); };
  FGrid->OnChange = [this] {
    if (OnChange)
      OnChange();
  };
}

// Passes the parser and its aggregates on to the grid but does not refill the rows; that takes a
// call to RefreshFields.
void TQBSelectPanel::SetParser(TQBSelectParser *V) {
  FParser = V;
  FGrid->SetParser(V);
  if (FParser)
    FGrid->SetAggregates(FParser->Aggregates());
}

bool TQBSelectPanel::Distinct() const {
  return FDistinct->isChecked();
}

void TQBSelectPanel::SetDistinct(bool V) {
  const QSignalBlocker quiet(FDistinct);
  FDistinct->setChecked(V);
}

void TQBSelectPanel::Clear() {
  FGrid->Clear();
  const QSignalBlocker quiet(FDistinct);
  FDistinct->setChecked(false);
}

// Makes the rows and the box again from the parser. The order matters: field rows first, then
// grouping and link styling over the finished rows, and the empty row last so that neither pass
// touches it.
void TQBSelectPanel::RefreshFields() {
  // Kept as a number because Clear destroys the items; it is -1 if no row was current.
  const int current = FGrid->Tree()->indexOfTopLevelItem(FGrid->Tree()->currentItem());
  Clear();
  if (FParser) {
    // The aggregates are renewed before any row is made, since CheckField uses them to split a
    // function into its two cells.
    if (OnGetAggregates)
      FGrid->SetAggregates(OnGetAggregates());
    TQBTableDefs *defs = FParser->TableDefs();
    const int count = defs->FieldCount();
    for (int i = 0; i < count; ++i) {
      TQBFieldDef *f = defs->GetFieldDefs(i);
      if (!f)
        continue;
      if (!f->IsQuery() &&
          (f->Scope() == ptInput || f->Scope() == ptInputOutput || f->Name().trimmed().isEmpty() ||
           FParser->IsSubQueryAlias(f->TableAlias())))
        continue;
      FGrid->CheckField(f, FParser);
    }
    const QSignalBlocker quiet(FDistinct);
    FDistinct->setChecked(FParser->Distinct());
  }
  // With an aggregate anywhere every plain column is grouped.
  QTreeWidget *tree = FGrid->Tree();
  bool aggregated = false;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    aggregated = aggregated || !tree->topLevelItem(i)->text(TQBSelectGrid::colAggregate).isEmpty() ||
                 ContainsFunctionCall(tree->topLevelItem(i)->text(TQBSelectGrid::colSource),
                                      FGrid->Aggregates());
  if (aggregated) {
    // Setting text on an item makes the tree emit itemChanged, which would start an edit for each
    // row; the blocker prevents that.
    const QSignalBlocker quiet(tree);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem *item = tree->topLevelItem(i);
      if (item->text(TQBSelectGrid::colAggregate).isEmpty() &&
          !ContainsFunctionCall(item->text(TQBSelectGrid::colSource), FGrid->Aggregates()))
        item->setText(TQBSelectGrid::colGrouping, Yes);
    }
  }
  // The source of a CASE or sub-query column reads as a link.
  TCustomQueryBuilder *builder = nullptr;
  for (QObject *o = parent(); o && !builder; o = o->parent())
    builder = qobject_cast<TCustomQueryBuilder *>(o);
  {
    // Font and colour count as item changes too, so the tree is kept quiet here as well.
    const QSignalBlocker quiet(tree);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (TQBFieldDef *f = FGrid->CalculatedFieldOfRow(i)) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        QFont font = item->font(TQBSelectGrid::colSource);
        font.setUnderline(true);
        item->setFont(TQBSelectGrid::colSource, font);
        if (builder)
          item->setForeground(TQBSelectGrid::colSource,
                              builder->WorkArea()->PaletteColor(
                                  f->IsQuery() ? builder->Palette()->SubQuery()
                                               : builder->Palette()->Field()));
      }
  }
  FGrid->AddEmptyRow();
  // The row number is restored, not the column: after a move or a deletion another column may
  // stand there, which is why MoveField sets its row again itself.
  if (current >= 0 && current < FGrid->RowCount())
    FGrid->Tree()->setCurrentItem(FGrid->Tree()->topLevelItem(current));
  UpdateButtons();
}

// Gives the field a row stands for, or null for the empty row and for numbers outside the grid. It
// counts on the rows being in model order, which the rebuild after each sort or drag restores.
TQBFieldDef *TQBSelectPanel::FieldOfRow(int Row) const {
  if (!FParser || Row < 0 || Row >= FGrid->RowCount() - 1)
    return nullptr;
  // The rows stand in the order of the columns.
  return FGrid->ShownFields().value(Row);
}

void TQBSelectPanel::MoveField(int Delta) {
  // Sorting gives way to the order the user makes.
  FGrid->SwitchSortingOff();
  const int row = FGrid->Tree()->indexOfTopLevelItem(FGrid->Tree()->currentItem());
  TQBFieldDef *field = FieldOfRow(row);
  // At either end the neighbour is null, so the first column cannot go up nor the last one down.
  TQBFieldDef *other = FieldOfRow(row + Delta);
  if (!field || !other)
    return;
  // The column takes its neighbour's index. That index is used rather than the row number because
  // fields without a row can lie between the two.
  field->SetAbsIndex(other->AbsIndex());
  RefreshFields();
  // RefreshFields made the old row number current again, so the selection follows the moved column
  // to its new row for the next click.
  FGrid->Tree()->setCurrentItem(FGrid->Tree()->topLevelItem(row + Delta));
  UpdateButtons();
  if (OnChange)
    OnChange();
}

void TQBSelectPanel::UpdateButtons() {
  const int count = FGrid->RowCount();
  const int row = FGrid->Tree()->indexOfTopLevelItem(FGrid->Tree()->currentItem());
  // The empty row does not count as a column. With 3 columns the count is 4: Up works on rows 1
  // and 2, Down on rows 0 and 1, and row 3 disables both.
  const bool onRow = row >= 0 && row < count - 1;
  FFieldUp->setEnabled(onRow && row > 0);
  FFieldDown->setEnabled(onRow && row + 1 < count - 1);
}
