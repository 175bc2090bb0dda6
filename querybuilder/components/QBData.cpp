/*
 * Shows and edits the assignments of a data-changing query as rows of target field and value, with
 * a label for the query that supplies the data. The panel fills the grid from the parser's field
 * definitions. An edit in the grid goes out through its events and then asks for a rebuild, which
 * leads back to RefreshFields, so the rows end up showing what the model holds. FFilling marks the
 * grid's own writes, so that they are not taken for edits. The last row is blank and takes new
 * entries. The label opens, creates or deletes the page of the source query.
 */
#include "querybuilder/components/QBData.h"

#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/components/QBFullQueryBuilder.h"
#include "querybuilder/components/QBGridComboDelegate.h"
#include "querybuilder/components/QBSelectOrder.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWindow.h"

#include "querybuilder/core/QBParser.h"

#include "platform/rtl/SysUtils.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Line breaks as blanks, runs of blanks as one, no blank at the end.
QString CollapseLineBreaks(QString Text) {
  Text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  Text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  // One pass halves a run, so it is repeated: four blanks become two, then one.
  while (Text.contains(QLatin1String("  ")))
    Text.replace(QLatin1String("  "), QLatin1String(" "));
  // After the loop at most one blank is left at the end, so one chop is enough. A blank at the
  // start stays.
  if (Text.endsWith(QLatin1Char(' ')))
    Text.chop(1);
  return Text;
}

// Holds the field name a row had when it was last filled or reported; Edited needs it to unselect
// the old field after the cell's text has changed.
constexpr int PrevFieldRole = Qt::UserRole + 1;

// Null when there is no parser, no page or no full builder above the page; callers test for it.
TFullQueryBuilder *FullOf(TQBSelectParser *P) {
  TQBQueryPage *page = P ? P->Parent() : nullptr;
  return page ? dynamic_cast<TFullQueryBuilder *>(page->GetOwnFullQueryBuilder()) : nullptr;
}

} // namespace

// --- the query label -----------------------------------------------------------------------

TQBQueryLabel::TQBQueryLabel(QWidget *AParent) : QLabel(AParent) {
  setObjectName(QStringLiteral("QueryLabel"));
  QFont f(QStringLiteral("Arial"), 9);
  f.setBold(true);
  f.setUnderline(true);
  setFont(f);
  setCursor(Qt::PointingHandCursor);
  SetText(QString());
}

// FText keeps the whole query while the label shows one line of it. A text of 61 characters is cut
// to 60 plus "...". An empty one is shown as 64 blanks, so the label keeps a width that can be
// clicked.
void TQBQueryLabel::SetText(const QString &Value) {
  FText = Value;
  QString shown = Value;
  shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (shown.isEmpty())
    shown = QString(64, QLatin1Char(' '));
  else if (shown.size() > 60)
    shown = shown.left(60) + QStringLiteral("...");
  setText(shown);
}

// The position is passed in screen coordinates, as the pop-up menu expects.
void TQBQueryLabel::mousePressEvent(QMouseEvent *event) {
  QLabel::mousePressEvent(event);
  if (OnClick)
    OnClick(event->button(), event->globalPosition().toPoint());
}

// --- the grid ------------------------------------------------------------------------------

TQBDataGrid::TQBDataGrid(QWidget *AOwner) : QWidget(AOwner) {
  if (!AOwner)
    throw Exception(QStringLiteral("Invalid parent for DataGrid"));
  setObjectName(QStringLiteral("DataGrid"));
  FTree = new QTreeWidget(this);
  FTree->setObjectName(QStringLiteral("DataTree"));
  FTree->setHeaderLabels({QStringLiteral("Source field name"), QStringLiteral("Value of field")});
  FTree->header()->setDefaultAlignment(Qt::AlignCenter);
  FTree->header()->setSectionResizeMode(QHeaderView::Stretch);
  FTree->setRootIsDecorated(false);
  FTree->setAllColumnsShowFocus(true);
  FTree->setAlternatingRowColors(true);
  FTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                         QAbstractItemView::EditKeyPressed);
  // Only the source column gets a list. Its first entry is blank, so a field can be taken out of a
  // row, and free typing is off.
  FTree->setItemDelegate(
      new TQBGridComboDelegate(this, [this](int column, QStringList &items, bool &editable) {
        if (column != colField)
          return false;
        editable = false;
        items = QStringList{QString()} + FFields;
        return true;
      }));
  FpmRow = new TQBPopupMenu(this);
  FpmRow->setObjectName(QStringLiteral("pmRow"));
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is refilled for each request. Its handler looks up the current row when it is chosen,
  // not when the menu opens.
  connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    FpmRow->Clear();
    FpmRow->Add(QStringLiteral("Delete current row"), 0, false, [this] {
      if (QTreeWidgetItem *item = FTree->currentItem())
        DeleteRow(FTree->indexOfTopLevelItem(item));
    });
    // A tree reports the position relative to its viewport, so it is mapped from there and not
    // from the widget.
    const QPoint at = FTree->viewport()->mapToGlobal(p);
    FpmRow->Popup(at.x(), at.y());
  });
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FTree);
  connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
    if (!FFilling)
      Edited(item, column);
  });
  AddEmptyRow();
}

// FFilling is false when this returns. A caller that goes on writing cells has to set it again.
void TQBDataGrid::AddEmptyRow() {
  FFilling = true;
  auto *item = new QTreeWidgetItem(FTree);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  FFilling = false;
}

// Clearing also removes the blank entry row, so it is added again.
void TQBDataGrid::ClearGrid() {
  FFilling = true;
  FTree->clear();
  FFilling = false;
  AddEmptyRow();
}

int TQBDataGrid::RowCount() const {
  return FTree->topLevelItemCount();
}

QString TQBDataGrid::Text(int Row, int Column) const {
  QTreeWidgetItem *item = FTree->topLevelItem(Row);
  return item ? item->text(Column) : QString();
}

// Writes the field into the trailing row and appends a new one. The source text depends on the
// kind: an aggregate function shows its argument, an identifier its name with the table alias,
// anything else its script.
void TQBDataGrid::CheckField(TQBFieldDef *FieldDef) {
  // A target without an alias is known by its name from here on.
  if (FieldDef->StoredAlias().isEmpty())
    FieldDef->SetAlias(FieldDef->Name());
  QTreeWidgetItem *item = FTree->topLevelItem(FTree->topLevelItemCount() - 1);
  const QString table = FieldDef->TableAlias();
  // Alias "t" and name "id" give "t.id"; without a table alias the name stands alone.
  const QString prefix = table.trimmed().isEmpty() ? QString() : table + QLatin1Char('.');
  QString source;
  // Without a parser there are no aggregates, so a function is shown by its script.
  const QStringList aggregates = FParser ? FParser->Aggregates() : QStringList();
  if (FieldDef->Kind() == fkFunction && aggregates.contains(FieldDef->Name(), Qt::CaseInsensitive))
    source = AggregateArgument(FieldDef, prefix);
  else if (FieldDef->Kind() == fkIdentifier)
    source = prefix + FieldDef->Name();
  else
    source = FieldDef->PureScript();
  FFilling = true;
  item->setText(colField, source);
  item->setText(colValue, FieldDef->Data());
  // Remembered so that a later change of this cell can unselect the field.
  item->setData(colField, PrevFieldRole, source);
  FFilling = false;
  AddEmptyRow();
}

// Rows are matched by the text CheckField builds for an identifier; other kinds are left alone.
void TQBDataGrid::UnCheckField(TQBFieldDef *FieldDef) {
  if (FieldDef->Kind() != fkIdentifier)
    return;
  const QString table = FieldDef->TableAlias();
  const QString name =
      (table.trimmed().isEmpty() ? QString() : table + QLatin1Char('.')) + FieldDef->Name();
  FFilling = true;
  // Runs from the bottom because a delete moves the rows below it up. It starts at count - 2 to
  // spare the trailing row.
  for (int i = FTree->topLevelItemCount() - 2; i >= 0; --i)
    if (FTree->topLevelItem(i)->text(colField) == name)
      delete FTree->topLevelItem(i);
  FFilling = false;
}

// The dot belongs to the searched text, so a column that bears the alias as its own name is kept:
// renaming a to b turns "a.a" into "b.a". FFilling keeps the rename from being reported as a
// change of field.
void TQBDataGrid::ChangeAlias(const QString &NewName, const QString &OldName) {
  if (NewName == OldName)
    return;
  FFilling = true;
  for (int i = 0; i < FTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = FTree->topLevelItem(i);
    QString text = item->text(colField);
    item->setText(colField, text.replace(OldName + QLatin1Char('.'), NewName + QLatin1Char('.')));
  }
  FFilling = false;
  FTree->viewport()->update();
}

// True when another filled row shows the same field text. Blank fields are not shared, and the
// trailing row is not compared.
bool TQBDataGrid::Shared(QTreeWidgetItem *Item) const {
  const QString field = Item->text(colField);
  for (int i = 0; i < FTree->topLevelItemCount() - 1; ++i) {
    QTreeWidgetItem *other = FTree->topLevelItem(i);
    if (other != Item && !field.trimmed().isEmpty() && other->text(colField) == field)
      return true;
  }
  return false;
}

// An event without a handler is skipped.
void TQBDataGrid::Report(const TQBSelectEvent &Event, const QString &Field, const QString &Value,
                         bool ChangeState) {
  if (Event)
    Event(Field, QString(), QString(), Value, ChangeState, false, false);
}

// A rebuild clears the tree, so it waits for the event loop instead of removing the item whose
// change is still being handled. With the grid as context object the call is dropped if the grid
// is gone by then.
void TQBDataGrid::Rebuild() {
  // After the editor closed: the rows are made again from the model.
  QTimer::singleShot(0, this, [this] {
    if (OnRebuild)
      OnRebuild();
  });
}

// Rows count from 0. FFilling is left alone, so the change goes through Edited like one made by
// hand.
void TQBDataGrid::EditCell(int Row, int Column, const QString &Value) {
  if (QTreeWidgetItem *item = FTree->topLevelItem(Row)) {
    FTree->setCurrentItem(item);
    item->setText(Column, Value);
  }
}

// Tells the listeners about a changed cell. Turning "t.a" into "t.b" reports t.a as unselected,
// then t.b as selected, then the value for t.b. A change of the value column goes straight to
// OnChangeFieldData.
void TQBDataGrid::Edited(QTreeWidgetItem *Item, int Column) {
  const QString field = Item->text(colField);
  const QString previous = Item->data(colField, PrevFieldRole).toString();
  const QString value = Item->text(colValue);
  if (Column == colField) {
    // The same field was chosen again, so there is nothing to report.
    if (field == previous && !field.trimmed().isEmpty())
      return;
    if (!field.trimmed().isEmpty() && Shared(Item)) {
      // Another row has that column: this one keeps its own.
      FFilling = true;
      Item->setText(colField, previous);
      FFilling = false;
      return;
    }
    if (!previous.trimmed().isEmpty())
      Report(OnUnselectField, previous, value, true);
    if (!field.trimmed().isEmpty())
      Report(OnSelectField, field, value, true);
    // Storing the role emits itemChanged too, which would call this method again.
    FFilling = true;
    Item->setData(colField, PrevFieldRole, field);
    FFilling = false;
  }
  // Runs for both columns, so a newly chosen field also receives the value already in its row. A
  // row without a field has no target for it.
  if (OnChangeFieldData && !field.trimmed().isEmpty())
    OnChangeFieldData(field, value);
  // A field in the trailing row makes it a real one, and a new blank row follows. An earlier row
  // whose field was cleared is removed.
  const bool last = FTree->indexOfTopLevelItem(Item) == FTree->topLevelItemCount() - 1;
  if (last && !field.trimmed().isEmpty()) {
    AddEmptyRow();
  } else if (!last && field.trimmed().isEmpty()) {
    FFilling = true;
    delete Item;
    FFilling = false;
  }
  Rebuild();
}

void TQBDataGrid::DeleteRow(int Row) {
  QTreeWidgetItem *item = FTree->topLevelItem(Row);
  if (!item)
    return;
  if (Row == FTree->topLevelItemCount() - 1) {
    // The trailing row goes and comes again.
    FFilling = true;
    delete item;
    FFilling = false;
    AddEmptyRow();
    return;
  }
  // Sharing and both texts are read before the item is deleted. ChangeState is false while another
  // row still shows the same field.
  const bool shared = Shared(item);
  const QString field = item->text(colField), value = item->text(colValue);
  FFilling = true;
  delete item;
  FFilling = false;
  if (OnDeleteField)
    Report(OnDeleteField, field, value, !shared);
  Rebuild();
}

bool TQBDataGrid::DropFieldFromWorkArea(int Row) {
  TCustomQueryBuilder *builder = nullptr;
  // The nearest query builder among the parents owns the work area with the selected table box.
  for (QObject *o = parent(); o && !builder; o = o->parent())
    builder = qobject_cast<TCustomQueryBuilder *>(o);
  auto *box = builder ? dynamic_cast<TQBTable *>(builder->WorkArea()->SelectionObject()) : nullptr;
  if (!box || !box->CurrentItem())
    return false;
  DropField(box->Alias(), box->CurrentItem()->Caption(), Row);
  return true;
}

// With three rows, last is 2: Row 0 or 1 is overwritten, while 2, -1 or anything beyond goes into
// the trailing row, and a new blank one is appended after it.
void TQBDataGrid::DropField(const QString &BoxAlias, const QString &Caption, int Row) {
  const int last = FTree->topLevelItemCount() - 1;
  QTreeWidgetItem *item = Row >= 0 && Row < last ? FTree->topLevelItem(Row) : nullptr;
  if (!item) {
    item = FTree->topLevelItem(last);
    AddEmptyRow();
  }
  // The replaced field is unselected while the row still holds its name and value.
  const QString old = item->text(colField);
  if (!old.trimmed().isEmpty())
    Report(OnUnselectField, old, item->text(colValue), true);
  const QString field = BoxAlias + QLatin1Char('.') + Caption;
  FFilling = true;
  item->setText(colField, field);
  item->setText(colValue, QString());
  item->setData(colField, PrevFieldRole, field);
  FFilling = false;
  FTree->setCurrentItem(item);
  Report(OnSelectField, field, QString(), true);
  Rebuild();
}

// --- the panel -----------------------------------------------------------------------------

TQBDataPanel::TQBDataPanel(QWidget *AOwner, TQBSelectParser *AParser)
    : QWidget(AOwner), FParser(AParser) {
  if (!AOwner)
    throw Exception(QStringLiteral("Invalid parent for DataPanel"));
  setObjectName(QStringLiteral("DataPanel"));
  setFocusPolicy(Qt::NoFocus);
  FGrid = new TQBDataGrid(this);
  FGrid->SetParser(AParser);
  FPanel = new QWidget(this);
  FPanel->setObjectName(QStringLiteral("DataBottomPanel"));
  FPanel->setFixedHeight(35);
  FDataFromQuery = new QLabel(QStringLiteral("Data from query"), FPanel);
  FDataFromQuery->setObjectName(QStringLiteral("lbDataFromQuery"));
  FDataFromQuery->move(0, 3);
  FDataFromQuery->adjustSize();
  FQueryLabel = new TQBQueryLabel(FPanel);
  FQueryLabel->move(10, 18);
  FQueryLabel->setStyleSheet(QStringLiteral("color: navy"));
  FpmQuery = new TQBPopupMenu(this);
  FpmQuery->setObjectName(QStringLiteral("pmQuery"));
  FpmQuery->Add(QStringLiteral("Delete query"), 0, false, [this] { DeleteQuery(); });
  // A left click opens or creates the source query. The menu with the delete command comes up only
  // when there is a query to delete.
  FQueryLabel->OnClick = [this](Qt::MouseButton button, QPoint at) {
    if (button == Qt::LeftButton)
      QueryLabelClicked();
    else if (button == Qt::RightButton && FParser && FParser->ValuesItems()->IsQuery())
      FpmQuery->Popup(at.x(), at.y());
  };
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FGrid, 1);
  layout->addWidget(FPanel);
  // Closes the circle: an edit in the grid ends in a refill from the parser.
  FGrid->OnRebuild = [this] { RefreshFields(); };
}

// Panel and grid must hold the same parser, since the grid asks it for the aggregates. The rows
// shown stay until RefreshFields runs.
void TQBDataPanel::SetParser(TQBSelectParser *V) {
  FParser = V;
  FGrid->SetParser(V);
}

void TQBDataPanel::SetDataType(TQBDataType V) {
  if (V == FDataType)
    return;
  FDataType = V;
  // The source query panel is shown for an insert only.
  FPanel->setVisible(V == dtInsert);
}

void TQBDataPanel::Clear() {
  FGrid->ClearGrid();
  FQueryLabel->SetText(QString());
}

// Clears first, so without a parser the panel ends up empty. CheckField then appends one row per
// remaining field, in the order of the definitions.
void TQBDataPanel::RefreshFields() {
  Clear();
  if (!FParser)
    return;
  TQBTableDefs *defs = FParser->TableDefs();
  for (int i = 0; i < defs->FieldCount(); ++i) {
    TQBFieldDef *f = defs->GetFieldDefs(i);
    // Fields with an input scope are no targets, and nameless ones have nothing to show.
    if (!f || f->Scope() == ptInput || f->Scope() == ptInputOutput || f->Name().trimmed().isEmpty())
      continue;
    FGrid->CheckField(f);
  }
  TQBValuesItems *values = FParser->ValuesItems();
  if (values->IsQuery() && values->DataParser())
    FQueryLabel->SetText(CollapseLineBreaks(values->DataParser()->Expression()));
  // The nearest builder's colour for subqueries replaces the navy set in the constructor.
  for (QObject *o = parent(); o; o = o->parent())
    if (auto *b = qobject_cast<TCustomQueryBuilder *>(o)) {
      const QColor c = b->WorkArea()->PaletteColor(b->Palette()->SubQuery());
      FQueryLabel->setStyleSheet(QStringLiteral("color: %1").arg(c.name()));
      break;
    }
  FQueryLabel->adjustSize();
}

// With a source query present this only switches to its page. Otherwise it adds a page and links
// that page's parser as the data source, which is the link RefreshFields and DeleteQuery follow.
void TQBDataPanel::QueryLabelClicked() {
  if (!FParser)
    return;
  TFullQueryBuilder *full = FullOf(FParser);
  if (!full)
    return;
  TQBValuesItems *values = FParser->ValuesItems();
  if (values->IsQuery() && values->DataParser()) {
    if (TQBQueryPage *page = values->DataParser()->Parent())
      full->SetActiveQueryBuilder(page->PageName());
    return;
  }
  TCustomQueryBuilder *page = full->AddQueryBuilder(false);
  if (!page || !page->Parser())
    return;
  FQueryLabel->SetText(QString());
  values->SetIsQuery(true);
  values->SetDataParser(page->Parser());
  if (OnChange)
    OnChange();
}

void TQBDataPanel::DeleteQuery() {
  if (!FParser || !FParser->ValuesItems()->IsQuery())
    return;
  if (!QBConfirmation(QStringLiteral("Are you sure you want to delete query?")))
    return;
  TQBValuesItems *values = FParser->ValuesItems();
  // The page name is read while the parser is still linked; afterwards there is no way to it from
  // here.
  QString name;
  if (values->DataParser() && values->DataParser()->Parent())
    name = values->DataParser()->Parent()->PageName();
  FQueryLabel->SetText(QString());
  // The link is cut before the page is deleted, so the values do not point to a parser that is
  // gone.
  values->SetIsQuery(false);
  values->SetDataParser(nullptr);
  if (TFullQueryBuilder *full = FullOf(FParser); full && !name.isEmpty()) {
    full->DeleteQueryBuilder(name);
    // The page that owned the deleted query becomes the active one.
    if (auto *own = dynamic_cast<TCustomQueryBuilder *>(FParser->Parent()))
      full->SetActiveQueryBuilder(own->Name());
  }
  FPanel->update();
  if (OnChange)
    OnChange();
}
