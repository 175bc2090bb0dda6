/*
 * Fills a grid with the fields of one table or view and turns the grid's commands into field
 * dialogs, drops, copies and reorders on the server. FillItems builds the rows and stores a state
 * image number in each node, which the cell drawing set up in the constructor reads back. Table()
 * gives null for a view, and Editable() is the shared gate that the editing commands and their
 * enabled states go through. A header sort only changes the display; clearing it refills the rows
 * in table order. SetIsView has to come before the first fill, because it decides where the fields
 * are looked up.
 */
#include "objecteditors/FieldsFm.h"

#include "appcore/MyServer.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QLocalizeUtils.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "objecteditors/AddColumnF.h"
#include "objecteditors/AddForeignKeyF.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/MyReorderF.h"
#include "objecteditors/ReorderFields.h"
#include "objecteditors/TablePartRoutines.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyle>

namespace {

// A null table gives false, so callers that need the table itself must test for null separately.
bool IsFederatedOrMerge(const TMyTable *table) {
  return table && (table->TableType() == TMyTableType::myttFederated ||
                   table->TableType() == TMyTableType::myttMerge);
}

QString OneLine(const QString &text) {
  return LineBreaksToSpaces(text);
}

} // namespace

// The first match wins: a primary key field that also belongs to a foreign key gets 46, not 47.
// The foreign key test compares names exactly, including case, and is skipped for a view or a null
// table.
int FieldStateImage(const TMyTable *table, const QString &fieldName, unsigned flags, bool isView) {
  if (flags & myffPriKey)
    return 46;
  if (flags & myffUnique)
    return 49;
  if (!isView && table)
    for (int i = 0; i < table->ForeignKeys()->Count(); ++i)
      if (table->ForeignKeys()->GetItems(i)->FieldNames().contains(fieldName))
        return 47;
  return 21;
}

// The moved name ends up at index to, and the names between shift by one: a, b, c, d with from 0
// and to 2 gives b, c, a, d; from 3 to 1 gives a, d, b, c. An index outside the list, such as -1,
// returns the order unchanged.
QStringList MovedFieldOrder(const QStringList &names, int from, int to) {
  QStringList order = names;
  if (from >= 0 && from < order.size() && to >= 0 && to < order.size())
    order.move(from, to);
  return order;
}

TFieldsFrame::TFieldsFrame(QWidget *parent) : TfrmSubitemList(parent) {
  setObjectName(QStringLiteral("FieldsFm"));
  TTreeList *grid = tlItems();
  // The order here fixes the column numbers used elsewhere: FillItems writes texts 0 to 10 by
  // position, and SetDatabase hides columns 9 and 10. A new column in the middle means renumbering
  // both.
  const QList<QPair<QString, QString>> columns = {
      {QStringLiteral("tlItemsName"), QStringLiteral("Field Name")},
      {QStringLiteral("tlItemsType"), QStringLiteral("Field Type")},
      {QStringLiteral("tlItemsSize"), QStringLiteral("Size / Precision")},
      {QStringLiteral("tlItemsScale"), QStringLiteral("Scale")},
      {QStringLiteral("tlItemsNotNull"), QStringLiteral("Not Null")},
      {QStringLiteral("tlItemsUnsigned"), QStringLiteral("Unsigned")},
      {QStringLiteral("tlItemsZerofill"), QStringLiteral("Zerofill")},
      {QStringLiteral("tlItemsAutoInc"), QStringLiteral("AutoInc")},
      {QStringLiteral("tlItemsDefault"), QStringLiteral("Default")},
      {QStringLiteral("tlItemsGenerated"), QStringLiteral("Generated")},
      {QStringLiteral("tlItemsComment"), QStringLiteral("Description")}};
  for (const auto &[name, caption] : columns) {
    TTreeListColumn *column = grid->CreateColumn(caption);
    column->setObjectName(name);
    FColumns << column;
  }
  // This call sets the mode of all sections, so it has to precede the exception made for section
  // 0. A section in ResizeToContents mode would ignore the width that FitNameColumn sets.
  grid->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // sized by FillItems: the key state image is drawn beside the contents
  grid->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  grid->SetDragMode(tdmAutomatic);
  grid->setSortingEnabled(true);
  // Section -1 means that no column sorts, so the rows keep the order in which they were added.
  grid->header()->setSortIndicator(-1, Qt::AscendingOrder);

  TActionList *actions = FrameActions();
  aNewItem()->setText(QStringLiteral("&New Field..."));
  aEditItem()->setText(QStringLiteral("&Edit Field..."));
  aDropItem()->setText(QStringLiteral("&Drop Field"));
  aDuplicateItem()->setText(QStringLiteral("&Duplicate Field..."));
  FaInsertItem =
      actions->AddAction(QStringLiteral("aInsertItem"), QStringLiteral("&Insert Field..."));
  FaReorderFields =
      actions->AddAction(QStringLiteral("aReorderFields"), QStringLiteral("&Reorder Fields..."));
  FaCopyListToClipboard =
      actions->AddAction(QStringLiteral("aCopyListToClipboard"),
                         QStringLiteral("Copy List of Fields Names to Clipboard"));
  FaCreateFK = actions->AddAction(QStringLiteral("aCreateFK"),
                                  QStringLiteral("Create foreign key for this field"));
  connect(FaInsertItem, &QAction::triggered, this, &TFieldsFrame::InsertItem);
  connect(FaReorderFields, &QAction::triggered, this, &TFieldsFrame::ReorderFields);
  connect(FaCopyListToClipboard, &QAction::triggered, this, &TFieldsFrame::CopyListToClipboard);
  connect(FaCreateFK, &QAction::triggered, this, &TFieldsFrame::CreateFK);

  // Accepts only drags that start in this grid and end on a row other than the dragged one. With
  // no drag nodes listed, the focused row counts as the dragged one. An accepted target is
  // remembered in FDragNode for drawing.
  grid->OnDragOver = [this](TTreeList *source, TTreeListNode *target, const QPoint &,
                            bool &accept) {
    const QList<TTreeListNode *> dragged = tlItems()->DragNodes();
    accept = source == tlItems() && target && Editable() &&
             !(dragged.isEmpty() ? target == tlItems()->FocusedNode() : dragged.first() == target);
    FDragNode = accept ? target : nullptr;
  };
  // FDragNode is cleared before the drop, since the drop reloads the grid and would leave it
  // pointing at a deleted node. With several dragged rows, the first is the one that moves.
  grid->OnDragDrop = [this](TTreeList *, TTreeListNode *target, const QPoint &) {
    const QList<TTreeListNode *> dragged = tlItems()->DragNodes();
    FDragNode = nullptr;
    DropRowOn(dragged.isEmpty() ? tlItems()->FocusedNode() : dragged.first(), target);
  };
  // The row under a drag is drawn inverted; the name cell shows the key
  // state (primary, unique, foreign, none) before the column image.
  grid->OnCustomDrawCell = [this](QPainter *painter, const QStyleOptionViewItem &option,
                                  TTreeListNode *node, int column, bool &done) {
    if (!node)
      return;
    if (node == FDragNode) {
      const QColor base = option.palette.color(QPalette::Base);
      // The XOR flips the three colour channels, so a white base turns black. fromRgb ignores the
      // alpha byte.
      painter->fillRect(option.rect, QColor::fromRgb(base.rgb() ^ 0xFFFFFF));
    }
    TImageList *images = tlItems()->Images();
    // A node without data gives -1, which the next test leaves to the grid's own drawing, as it
    // does the other columns.
    const int state = node->Data().isValid() ? node->Data().toInt() : -1;
    if (column != 0 || !images || state < 0 || state >= images->Count())
      return;
    QStyleOptionViewItem cell = option;
    const QWidget *view = cell.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    // The item panel would paint over the inverted background, so it is left out for the row under
    // the drag.
    if (node != FDragNode)
      style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, view);
    const QSize size = images->ImageSize();
    // Centres the image vertically: a 16 pixel image in a 20 pixel row starts 2 pixels below the
    // top.
    const QRect stateRect(cell.rect.left() + 2,
                          cell.rect.top() + (cell.rect.height() - size.height()) / 2, size.width(),
                          size.height());
    images->Icon(state).paint(painter, stateRect);
    // QRect::right() is left + width - 1, so in a cell starting at 0 a 16 pixel image spans 2 to
    // 17 and the rest starts at 20. That is the image width plus 4, the amount FitNameColumn adds;
    // change the two together.
    cell.rect.setLeft(stateRect.right() + 3);
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    done = true;
  };
  connect(grid->header(), &QHeaderView::sortIndicatorChanged, this,
          [this](int section, Qt::SortOrder) {
            const bool sorted = section >= 0;
            // Without a header sort the rows go back to the table's order.
            if (FIsOldStateSorted && !sorted)
              FillItems(false);
            FIsOldStateSorted = sorted;
          });
}

TTreeListColumn *TFieldsFrame::GetNameCol() const {
  return FColumns.value(0);
}

// Without a database both optional columns show; with one, they show only if its feature set
// supports them, and a missing feature set hides them.
void TFieldsFrame::SetDatabase(TMyDatabase *database) {
  TfrmSubitemList::SetDatabase(database);
  const TMySqlSupportedFeaturesPtr f = database ? database->SupportedFeatures() : nullptr;
  FColumns.at(10)->SetVisible(!database || (f && f->IsFieldCommentSupported()));
  FColumns.at(9)->SetVisible(!database || (f && f->IsGeneratedFieldSupported()));
}

TMyTable *TFieldsFrame::Table() const {
  return FIsView ? nullptr : qobject_cast<TMyTable *>(FindOwnerObject());
}

// A table that cannot be found does not make this false. DropRowOn and DoDuplicate therefore test
// the table again before they use it.
bool TFieldsFrame::Editable() const {
  return !FIsView && Database() && !IsFederatedOrMerge(Table());
}

// Reloads the metadata as asked, then rebuilds all rows from it. With refresh a table is reloaded
// as a whole and a view only in its fields; without it a table is reloaded if it needs that, and a
// view is shown as it stands.
void TFieldsFrame::FillItems(bool refresh) {
  TMyTable *table = nullptr;
  FFields = nullptr;
  if (FIsView) {
    if (TMyView *view = Database() ? Database()->Views()->FindByName(TableName()) : nullptr)
      FFields = view->Fields();
  } else if ((table = Table())) {
    FFields = table->Fields();
  }
  if (!FFields)
    return;
  try {
    if (refresh && table)
      table->Refresh();
    else if (refresh)
      FFields->Refresh();
    else if (table)
      table->RefreshIfNeed();
  } catch (...) {
    // the owner is marked broken and the frame says so
  }
  // The row position survives the rebuild as far as the new row count allows: at index 4 of five
  // rows, with one field dropped, the last line picks min(4, 3) = 3. No current row counts as 0.
  const int position = std::max(0, ItemIndex());
  StartWaitCursor(true);
  TTreeList *grid = tlItems();
  grid->BeginUpdate();
  // Resetting the sort indicator below would otherwise signal the header handler, which calls
  // FillItems again while a sort is being cleared.
  const QSignalBlocker blocker(grid->header());
  grid->Clear();
  grid->header()->setSortIndicator(-1, Qt::AscendingOrder);
  FIsOldStateSorted = false;
  const TMySqlSupportedFeaturesPtr f = Database() ? Database()->SupportedFeatures() : nullptr;
  for (int i = 0; i < FFields->Count(); ++i) {
    TMyField *field = FFields->GetItems(i);
    TTreeListNode *node = grid->Add();
    node->SetTexts(0, field->Name());
    node->SetTexts(1, f ? field->TypeAsString() + field->GetDimension() : field->TypeAsString());
    // Negative sizes and precisions are shown as 0.
    node->SetTexts(2, QString::number(std::max(0, field->Size())));
    node->SetTexts(3, QString::number(std::max(0, field->Precision())));
    const TMyFieldFlags flags = field->Flags();
    node->SetTexts(4, flags & myffNotNull ? QStringLiteral("Not Null") : QString());
    node->SetTexts(5, flags & myffUnsigned ? QStringLiteral("Unsigned") : QString());
    node->SetTexts(6, flags & myffZeroFill ? QStringLiteral("Zerofill") : QString());
    node->SetTexts(7, flags & myffAutoIncrement ? QStringLiteral("AutoInc") : QString());
    // The marker tells a default of NULL from an empty default text, which stays blank.
    node->SetTexts(8, field->DefaultValue() == TMyField::DefaultNullMarker()
                          ? QStringLiteral("Null")
                          : OneLine(field->DefaultValue()));
    // The two-argument arg() replaces both places in one pass, so a "%1" inside the expression is
    // not taken for a placeholder.
    node->SetTexts(9, field->GeneratedType() != mgftUnknown
                          ? QStringLiteral("%1 %2").arg(
                                TMyField::GetGeneratedFieldTypeAsString(field->GeneratedType()),
                                field->GeneratedExpression())
                          : QString());
    node->SetTexts(10, OneLine(field->Comment()));
    node->SetImageIndex(4);
    // The key state travels as node data, apart from the ordinary image index set above, because
    // the cell drawing paints two images side by side.
    node->SetData(FieldStateImage(table, field->Name(), flags, FIsView));
  }
  grid->EndUpdate();
  // Measures the contents, so it has to follow the filling of the rows.
  FitNameColumn();
  StopWaitCursor();
  if (grid->Count() > 0)
    SetItemIndex(std::min(position, grid->Count() - 1));
}

bool TFieldsFrame::IsAddEnabled() const {
  return Editable();
}

bool TFieldsFrame::IsEditEnabled() const {
  return Editable();
}

bool TFieldsFrame::IsDuplicateEnabled() const {
  return Editable();
}

// With three rows, one or two selected can be dropped, but not all three; a single row cannot be
// dropped at all.
bool TFieldsFrame::IsDropEnabled() const {
  // The last column can never go.
  return Editable() && TfrmSubitemList::IsDropEnabled() && ItemCount() >= 2 &&
         tlItems()->SelectionCount() < ItemCount();
}

// The -2 stands where InsertItem passes a row index.
bool TFieldsFrame::DoAdd() {
  return ShowColumnDialog(TableName(), QString(), Database(), -2);
}

// Needs a current row, whose index goes to the same dialog that DoAdd opens.
void TFieldsFrame::InsertItem() {
  if (Editable() && ItemIndex() >= 0)
    ShowColumnDialog(TableName(), QString(), Database(), ItemIndex());
}

bool TFieldsFrame::DoEdit() {
  return !ItemName().isEmpty() && ShowColumnDialog(TableName(), ItemName(), Database(), -2);
}

// Drops the selected fields in one call, and the explorer is told only if that call succeeds. The
// 4 is the value that GetSubitemType returns for this page.
bool TFieldsFrame::DoDrop() {
  QStringList names;
  for (TTreeListNode *node : tlItems()->SelectedNodes())
    names << node->Text();
  // With nothing selected the current row is dropped.
  if (names.isEmpty() && !ItemName().isEmpty())
    names << ItemName();
  if (names.isEmpty() || !DropTableSubObjects(Database(), TableName(), 4, names))
    return false;
  // Both callbacks may be unset, so each is tested before the call.
  TfmDBDependObj::TExplorerLinks &links = TfmDBDependObj::ExplorerLinks();
  if (links.CascadeRefreshSubObject)
    links.CascadeRefreshSubObject(TableName(), QString(), 4, window(), Database());
  if (links.RefreshSubObjects)
    links.RefreshSubObjects(TableName(), Database());
  return true;
}

bool TFieldsFrame::DoDuplicate() {
  TMyTable *table = Table();
  if (!table || ItemName().isEmpty())
    return false;
  try {
    MyServerKind()->DuplicateField(Database(), TableName(), ItemName(), table->Fields());
  } catch (const std::exception &) {
    return false; // shown by the server kind, which takes the refused copy away
  }
  return true;
}

// Walks up the parent chain to the nearest editor window and posts no request if there is none.
void TFieldsFrame::RequestOwnerRefresh() {
  // The window that holds the page: inside the main window's window area,
  // window() is the main window.
  for (QWidget *owner = parentWidget(); owner; owner = owner->parentWidget())
    if (qobject_cast<TfmBaseDBDepend *>(owner)) {
      SendWindowMessage(owner, TfmBaseDBDepend::wmRefreshObject, RefreshAfterReorder);
      return;
    }
}

void TFieldsFrame::ReorderFields() {
  if (Editable() && ShowReorderFieldsDialog(TableName(), Database()))
    RequestOwnerRefresh();
}

QString TFieldsFrame::FieldNamesText() const {
  QString text;
  for (int i = 0; i < ItemCount(); ++i)
    text += QuoteMySqlIdentifier(tlItems()->Items(i)->Text()) + QStringLiteral("\r\n");
  return text;
}

void TFieldsFrame::CopyListToClipboard() {
  QApplication::clipboard()->setText(FieldNamesText());
}

void TFieldsFrame::CreateFK() {
  if (ItemName().isEmpty() || !Database())
    return;
  // The dialog is prefilled through params, which takes the field names as comma text, here a list
  // of one.
  TForeignKeyParams params;
  params.FieldNames = StringsToCommaText({ItemName()});
  QString keyName;
  ShowAddForeignKeyParamsDialog(TableName(), Database(), keyName, params);
}

// Applies the move to the names in the rows, then has the server table reordered to match. Returns
// false without touching the server if a row or the table is missing, the rows are the same or the
// page is not editable.
bool TFieldsFrame::DropRowOn(TTreeListNode *dragged, TTreeListNode *target) {
  if (!dragged || !target || dragged == target || !Editable())
    return false;
  QStringList names;
  for (int i = 0; i < ItemCount(); ++i)
    names << tlItems()->Items(i)->Text();
  const QStringList order = MovedFieldOrder(names, dragged->Index(), target->Index());
  TMyTable *table = Table();
  if (!table)
    return false;
  bool done = false;
  try {
    // The table is reloaded first, so that the reorder starts from its present definition and not
    // from cached metadata.
    table->Refresh();
    done = TReorderFields(table, order).Reorder();
  } catch (...) {
    HandleObjectException(std::current_exception());
  }
  // Runs after a failure too, so the grid shows what the server really holds. The rows are
  // rebuilt, so dragged and target must not be used after this.
  RefreshItems(TableName(), Database(), true);
  return done;
}

void TFieldsFrame::FillPopupMenu(TBarPopupMenu *popup, int category) {
  TBarManager *manager = popup->BarManager();
  auto add = [&](QAction *action, bool beginGroup) {
    popup->ItemLinks()->Add(manager->CreateActionButton(action, category), beginGroup);
  };
  add(aNewItem(), false);
  add(aEditItem(), false);
  add(FaInsertItem, false);
  add(aDropItem(), false);
  add(aDuplicateItem(), true);
  add(FaReorderFields, false);
  add(FaCopyListToClipboard, true);
  add(FaCreateFK, false);
  add(aExportList(), true);
}

// A view page hides these actions and stops; a table page goes on to set enabled states and
// captions that name the current field.
void TFieldsFrame::UpdateItemActions() {
  TfrmSubitemList::UpdateItemActions();
  const bool tablePage = !FIsView;
  for (QAction *action : {aNewItem(), aEditItem(), FaInsertItem, aDropItem(), aDuplicateItem(),
                          FaReorderFields, FaCopyListToClipboard, FaCreateFK})
    action->setVisible(tablePage);
  if (!tablePage)
    return;
  FaInsertItem->setEnabled(IsEditEnabled() && ItemIndex() >= 0);
  FaReorderFields->setEnabled(Editable() && ItemCount() > 1);
  FaCopyListToClipboard->setEnabled(ItemCount() > 0);
  aNewItem()->setText(QStringLiteral("New Field..."));
  aEditItem()->setText(QStringLiteral("Edit Field %1...").arg(ItemName()));
  // One selected row gives "Drop Field" with its name; two or more give the plural caption, as
  // does having no current row.
  const int selected = tlItems()->SelectionCount();
  aDropItem()->setText(ItemIndex() >= 0 && selected <= 1
                           ? QStringLiteral("Drop Field %1").arg(ItemName())
                           : QStringLiteral("Drop Selected Field(s)"));
  TMyTable *table = Table();
  // Has to follow the loop above, which has just made this action visible for any table.
  FaCreateFK->setVisible(table && table->TableType() == TMyTableType::myttInnoDB);
  FaCreateFK->setEnabled(ItemIndex() >= 0);
}

void CreateFieldsFrame(TFieldsFrame *&frame, QWidget *owner, QWidget *parent,
                       TBarManager *barManager, bool isView, const QString &tableName,
                       TMyDatabase *database) {
  // The table name is passed empty here so that nothing is loaded by name before SetIsView has
  // run. The real load follows below, when FillItems can tell a view from a table.
  CreateSubitemListFrame(frame, owner, barManager, QString(), database, parent);
  frame->SetIsView(isView);
  if (!tableName.isEmpty())
    frame->RefreshItems(tableName, database, false);
}

void TFieldsFrame::ExportMetadata() {
  ExportSubitemList(this,
                    GetMessageString(QStringLiteral("sExportFieldsFrom"),
                                     QStringLiteral("Export fields from [%s]")),
                    QStringLiteral("_fields"));
}

// resizeColumnToContents does not count the state image, which is painted by hand, so its width
// and spacing are added: with a 16 pixel image the column grows by 20.
void TFieldsFrame::FitNameColumn() {
  TTreeList *grid = tlItems();
  grid->resizeColumnToContents(0);
  if (TImageList *images = grid->Images())
    grid->setColumnWidth(0, grid->columnWidth(0) + images->Width() + 4);
}

void TFieldsFrame::showEvent(QShowEvent *event) {
  TfrmSubitemList::showEvent(event);
  // the fonts of a shown window may differ from those the rows were measured in
  FitNameColumn();
}
