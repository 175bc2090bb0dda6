/*
 * Fills a two-sided list with a table's columns, taken either from a collection given to SetFields
 * or from the table found by name in the database. A collection at hand wins over the name. Since
 * setting the database loads nothing, it has to be set before the table name for the lookup to
 * find anything.
 */
#include "dataview/FieldsAddFm.h"

#include "frames/controls/krDualList.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/ImageList.h"

#include <QVBoxLayout>

TfrmFieldsAdd::TfrmFieldsAdd(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("frmFieldsAdd"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FdlFieldsList = new TExtraDualList(this);
  FdlFieldsList->setObjectName(QStringLiteral("dlFieldsList"));
  FdlFieldsList->SetLeftCaption(QStringLiteral("Available Fields"));
  FdlFieldsList->SetRightCaption(QStringLiteral("Included Fields"));
  FdlFieldsList->SetCenterAlign(true);
  FdlFieldsList->SetImages(SharedMenuImages());
  layout->addWidget(FdlFieldsList);
}

void TfrmFieldsAdd::SetTableName(const QString &name) {
  if (name == FTableName)
    return;
  // Dropped so that LoadColumns looks the new name up instead of listing the former table's
  // columns again.
  FFields = nullptr;
  FTableName = name;
  LoadColumns();
}

void TfrmFieldsAdd::SetFields(TMyFields *fields) {
  if (fields == FFields)
    return;
  FFields = fields;
  LoadColumns();
}

void TfrmFieldsAdd::SetIncludedCaption(const QString &caption) {
  FdlFieldsList->SetRightCaption(caption);
}

int TfrmFieldsAdd::FieldPosition(const TTreeListNode *node) {
  return node ? TExtraDualList::OrderIndexOf(node) : -1;
}

void TfrmFieldsAdd::LoadColumns() {
  FdlFieldsList->BeginUpdate();
  FdlFieldsList->Clear();
  if (!FFields) {
    auto *db = qobject_cast<TMyDatabase *>(FManagerDatabase.data());
    TMyTable *table = db ? db->Tables()->FindByName(FTableName) : nullptr;
    if (table) {
      // a table known by name only loads its columns now
      try {
        // A failed refresh is swallowed here; the list then shows whatever columns the table
        // already holds.
        table->RefreshIfNeed();
      } catch (const std::exception &) {
      }
      FFields = table->Fields();
    }
  }
  if (FFields)
    for (int i = 0; i < FFields->Count(); ++i)
      FdlFieldsList->AddItemToLeft(FFields->GetItems(i)->Name(), 4, i);
  FdlFieldsList->EndUpdate();
}
