/*
 * Lets the user rearrange a table's columns in a list and hands the new order on when the dialog
 * closes with OK. The rows hold only column names, so the order of their texts is the whole state
 * of the edit: the buttons and the drag handlers change it through MoveRow, and GridOrder reads it
 * back. The table itself is looked up by name both on loading and on closing. Closing compares the
 * list with the table and calls the virtual ApplyColumnOrder only if they differ; the MySQL
 * subclass passes that call to TReorderFields. Database and table name must be set before the
 * columns are loaded.
 */
#include "objecteditors/MyReorderF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "objecteditors/ReorderFields.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QStyle>

TfmBaseReorder::TfmBaseReorder(QWidget *owner) : TBaseForm(owner) {
  setObjectName(QStringLiteral("fmMyReorder"));
  setWindowTitle(QStringLiteral("Reorder Fields"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setMinimumSize(310, 390);
  auto *grid = new QGridLayout(this);
  FtlColumns = new TTreeList(this);
  FtlColumns->setObjectName(QStringLiteral("tlColumns"));
  FtlColumns->CreateColumn(QStringLiteral("Field Name"))
      ->setObjectName(QStringLiteral("tlColumnsName"));
  FtlColumns->SetEditing(false);
  FtlColumns->setRootIsDecorated(false);
  FtlColumns->SetImages(SharedMenuImages());
  FtlColumns->SetDragMode(tdmAutomatic);
  FbuUp = new QPushButton(this);
  FbuUp->setObjectName(QStringLiteral("buUp"));
  FbuUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  FbuUp->setToolTip(QStringLiteral("Up"));
  FbuUp->setAccessibleName(QStringLiteral("Up"));
  FbuDown = new QPushButton(this);
  FbuDown->setObjectName(QStringLiteral("buDown"));
  FbuDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  FbuDown->setToolTip(QStringLiteral("Down"));
  FbuDown->setAccessibleName(QStringLiteral("Down"));
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
  grid->addWidget(FtlColumns, 0, 0, 3, 1);
  grid->addWidget(FbuUp, 0, 1);
  grid->addWidget(FbuDown, 1, 1);
  // The empty third row takes the spare height, which keeps the two buttons together at the top
  // beside the list.
  grid->setRowStretch(2, 1);
  grid->addWidget(FfrmOkCancel, 3, 0, 1, 2, Qt::AlignRight);
  // The first row has nowhere to go, so the click does nothing there, nor when no row has the
  // focus. The Down button mirrors this for the last row.
  connect(FbuUp, &QPushButton::clicked, this, [this] {
    if (TTreeListNode *n = FtlColumns->FocusedNode(); n && n->Index() > 0)
      MoveRow(n->Index(), n->Index() - 1);
  });
  connect(FbuDown, &QPushButton::clicked, this, [this] {
    if (TTreeListNode *n = FtlColumns->FocusedNode(); n && n->Index() < FtlColumns->Count() - 1)
      MoveRow(n->Index(), n->Index() + 1);
  });
  // Accepts only drags that start in this same list and are over a row other than the dragged one.
  // If the list reports no dragged nodes, the focused row counts as the dragged one, and the drop
  // handler below applies the same rule.
  FtlColumns->OnDragOver = [this](TTreeList *source, TTreeListNode *target, const QPoint &,
                                  bool &accept) {
    const QList<TTreeListNode *> dragged = FtlColumns->DragNodes();
    accept = source == FtlColumns && target &&
             (dragged.isEmpty() ? target != FtlColumns->FocusedNode() : target != dragged.first());
  };
  // The dragged row takes the target's index: row 0 dropped on row 3 ends as row 3, and the former
  // rows 1 to 3 move up by one. With several dragged nodes only the first moves.
  FtlColumns->OnDragDrop = [this](TTreeList *, TTreeListNode *target, const QPoint &) {
    const QList<TTreeListNode *> dragged = FtlColumns->DragNodes();
    TTreeListNode *moved = dragged.isEmpty() ? FtlColumns->FocusedNode() : dragged.first();
    if (moved && target)
      MoveRow(moved->Index(), target->Index());
  };
}

void TfmBaseReorder::SetManagerDatabase(TManagerDatabase *database) {
  FManagerDatabase = database;
}

// Loads the columns on first show unless LoadColumns has already run. A later show keeps the order
// the user has arranged.
void TfmBaseReorder::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  if (!FLoaded)
    LoadColumns();
}

namespace {

// Returns null when the database is null or not a MySQL one; callers must check for that as well
// as for an unknown name.
TMyTable *FindTable(TManagerDatabase *database, const QString &name) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return nullptr;
  db->Tables()->RefreshNamesIfNeed();
  return db->Tables()->FindByName(name);
}

} // namespace

void TfmBaseReorder::LoadColumns() {
  // Set before anything can fail, so showEvent does not load again after a missing table or a
  // failed refresh. In both cases the list stays empty.
  FLoaded = true;
  FtlColumns->Clear();
  TMyTable *table = FindTable(FManagerDatabase, FTableName);
  if (!table)
    return;
  StartWaitCursor(true);
  try {
    table->Refresh();
  } catch (...) {
    StopWaitCursor();
    HandleObjectException(std::current_exception());
    return;
  }
  for (int i = 0; i < table->Fields()->Count(); ++i) {
    TTreeListNode *node = FtlColumns->Add();
    node->SetText(table->Fields()->GetItems(i)->Name());
    node->SetImageIndex(4);
  }
  StopWaitCursor();
  if (FtlColumns->Count() > 0)
    FtlColumns->SetFocusedNode(FtlColumns->Items(0));
}

// Rows stay where they are and only their texts are rewritten, which works because every row has
// the same image and no other data. Moving 0 to 2 in A, B, C, D gives B, C, A, D. Indexes out of
// range, or equal ones, change nothing.
void TfmBaseReorder::MoveRow(int from, int to) {
  QStringList names = GridOrder();
  if (from < 0 || from >= names.size() || to < 0 || to >= names.size() || from == to)
    return;
  names.move(from, to);
  for (int i = 0; i < names.size(); ++i)
    FtlColumns->Items(i)->SetText(names.at(i));
  // Focus and selection follow the moved column, so repeated clicks on Up or Down keep moving the
  // same one.
  FtlColumns->SetFocusedNode(FtlColumns->Items(to));
  FtlColumns->ClearSelectionOfNodes();
  FtlColumns->SelectNode(FtlColumns->Items(to), true);
}

QStringList TfmBaseReorder::GridOrder() const {
  QStringList names;
  for (int i = 0; i < FtlColumns->Count(); ++i)
    names << FtlColumns->Items(i)->Text();
  return names;
}

// An unchanged order turns OK into Cancel, so the caller sees no change and ApplyColumnOrder is
// not called. A missing table, or one without columns, skips the comparison and closes with the
// result as given.
void TfmBaseReorder::done(int result) {
  TMyTable *table = FindTable(FManagerDatabase, FTableName);
  if (result == mrOk && table && table->Fields()->Count() > 0) {
    QStringList current;
    for (int i = 0; i < table->Fields()->Count(); ++i)
      current << table->Fields()->GetItems(i)->Name();
    if (current == GridOrder()) {
      result = mrCancel;
    } else {
      // Marks that the order was handed over, not that it succeeded: it is already true if
      // ApplyColumnOrder throws.
      FApplied = true;
      try {
        ApplyColumnOrder(table, GridOrder());
      } catch (...) {
        HandleObjectException(std::current_exception());
      }
    }
  }
  TBaseForm::done(result);
}

TMyDatabase *TfmMyReorder::Database() const {
  return qobject_cast<TMyDatabase *>(ManagerDatabase());
}

void TfmMyReorder::SetDatabase(TMyDatabase *database) {
  SetManagerDatabase(database);
}

// A table that is not a MySQL one gives false without building a TReorderFields.
bool TfmMyReorder::ApplyColumnOrder(TMetaObject *table, const QStringList &names) {
  auto *myTable = qobject_cast<TMyTable *>(table);
  return myTable && TReorderFields(myTable, names).Reorder();
}

// Columns are loaded before the dialog runs, so showEvent finds them present. A database of
// another kind is cast to null, which leaves the list empty.
bool ShowReorderFieldsDialog(const QString &tableName, TManagerDatabase *database) {
  std::unique_ptr<TfmMyReorder> dialog(CreateForm<TfmMyReorder>(QApplication::activeWindow()));
  dialog->SetDatabase(qobject_cast<TMyDatabase *>(database));
  dialog->SetTableName(tableName);
  dialog->LoadColumns();
  return RunModalDialog(dialog.get()) == mrOk;
}
