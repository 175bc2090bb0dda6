/*
 * Lets the user pick one table of a database and one data operation, and hands both back once the
 * dialog ends with OK. SetDatabase fills the list and stores each table's pointer in its row, so
 * Table and SetTable work from that pointer and not from the shown name. A double click on a row
 * counts as OK. Closing runs through done, which keeps the dialog open on OK while no table is
 * focused.
 */
#include "objecteditors/CreateFromTableF.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/RoutineRules.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

TfmCreateFromTable::TfmCreateFromTable(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmCreateFromTable"));
  setWindowTitle(QStringLiteral("Create from table"));
  FtlTables = new TTreeList(this);
  FtlTables->setObjectName(QStringLiteral("tlTables"));
  FtlTables->setRootIsDecorated(false);
  FtlTables->CreateColumn(QStringLiteral("Table name"))->SetEditable(false);
  FtlTables->OnNodeDblClick = [this](TTreeListNode *node) {
    if (node)
      done(mrOk);
  };
  FrgOperation = new QGroupBox(QStringLiteral(" Operation "), this);
  FrgOperation->setObjectName(QStringLiteral("rgOperation"));
  FOperations = new QButtonGroup(this);
  auto *grid = new QGridLayout(FrgOperation);
  const std::pair<const char *, int> items[] = {
      {"Select", coSelect}, {"Insert", coInsert}, {"Update", coUpdate}, {"Delete", coDelete}};
  int i = 0;
  for (const auto &[caption, code] : items) {
    auto *button = new QRadioButton(QLatin1String(caption), FrgOperation);
    FOperations->addButton(button, code);
    // Two rows, filled column by column: Select at (0, 0), Insert at (1, 0), Update at (0, 1),
    // Delete at (1, 1).
    grid->addWidget(button, i % 2, i / 2);
    ++i;
  }
  FOperations->button(coSelect)->setChecked(true);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CreateFrame<TOkCancelFrame>(this));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FtlTables, 1);
  layout->addWidget(FrgOperation);
  layout->addLayout(buttons);
  resize(360, 420);
}

void TfmCreateFromTable::SetDatabase(TMyDatabase *database) {
  FDatabase = database;
  FtlTables->BeginUpdate();
  FtlTables->Clear();
  if (database) {
    database->Tables()->RefreshNamesIfNeed();
    for (int i = 0; i < database->Tables()->Count(); ++i) {
      TMyTable *table = database->Tables()->GetItems(i);
      TTreeListNode *node = FtlTables->Add();
      node->SetText(table->Name());
      node->SetImageIndex(2);
      node->SetData(QVariant::fromValue<QObject *>(table));
    }
  }
  FtlTables->EndUpdate();
}

TMyTable *TfmCreateFromTable::Table() const {
  TTreeListNode *node = FtlTables->FocusedNode();
  return node ? qobject_cast<TMyTable *>(node->Data().value<QObject *>()) : nullptr;
}

void TfmCreateFromTable::SetTable(TMyTable *table) {
  if (!table)
    return;
  if (TTreeListNode *node = FtlTables->FindNodeByData(QVariant::fromValue<QObject *>(table)))
    FtlTables->SetFocusedNode(node);
}

int TfmCreateFromTable::Oper() const {
  const int id = FOperations->checkedId();
  // With no button checked checkedId gives -1, which falls back to Select.
  return id > 0 ? id : coSelect;
}

void TfmCreateFromTable::done(int result) {
  if (result == mrOk && !Table()) {
    ShowInfoMessage(QStringLiteral("Please, select the table"));
    // Returning without the base call keeps the dialog open.
    return;
  }
  TfmDialog::done(result);
}

bool ShowCreateFromTableDialog(TMyDatabase *database, TMyTable *&table, int &operation) {
  std::unique_ptr<TfmCreateFromTable> dialog(CreateForm<TfmCreateFromTable>());
  dialog->SetDatabase(database);
  // Must follow SetDatabase, because SetTable searches the rows that it fills. A null table leaves
  // the focus alone.
  dialog->SetTable(table);
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  // Both outputs are written on OK alone; after a cancel the caller's values are unchanged.
  table = dialog->Table();
  operation = dialog->Oper();
  return true;
}
