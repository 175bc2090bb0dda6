#include "objecteditors/ForeignFm.h"

#include "appcore/MyServer.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/AddForeignKeyF.h"
#include "objecteditors/TablePartRoutines.h"
#include "platform/ui/TreeList.h"

#include <QAction>

TForeignFrame::TForeignFrame(QWidget *parent) : TfrmSubitemList(parent) {
  setObjectName(QStringLiteral("ForeignFrame"));
  FtlItemsName = tlItems()->CreateColumn(QStringLiteral("Key Name"));
  tlItems()->CreateColumn(QStringLiteral("Field Names"));
  tlItems()->CreateColumn(QStringLiteral("Foreign Database Name"));
  tlItems()->CreateColumn(QStringLiteral("Foreign Table Name"));
  tlItems()->CreateColumn(QStringLiteral("Foreign Field Names"));
  tlItems()->CreateColumn(QStringLiteral("Delete Rule"));
  tlItems()->CreateColumn(QStringLiteral("Update Rule"));
  aNewItem()->setText(QStringLiteral("&New Foreign Key..."));
  aNewItem()->setToolTip(QStringLiteral("New Foreign Key"));
  aEditItem()->setText(QStringLiteral("&Edit Foreign Key..."));
  aEditItem()->setToolTip(QStringLiteral("Edit Foreign Key"));
  aDropItem()->setText(QStringLiteral("&Drop Foreign Key"));
  aDropItem()->setToolTip(QStringLiteral("Drop Foreign Key"));
}

void TForeignFrame::SetDatabase(TMyDatabase *database) {
  TfrmSubitemList::SetDatabase(database);
  FtlItemsName->SetVisible(TablePartFeatures(database).IsForeignNamesSupported());
}

bool TForeignFrame::IsEditEnabled() const {
  return TfrmSubitemList::IsEditEnabled() &&
         TablePartFeatures(Database()).IsForeignNamesSupported();
}

bool TForeignFrame::IsDropEnabled() const {
  return TfrmSubitemList::IsDropEnabled() &&
         TablePartFeatures(Database()).IsForeignNamesSupported();
}

void TForeignFrame::FillItems(bool refresh) {
  FForeignKeys = nullptr;
  auto *table = qobject_cast<TMyTable *>(FindOwnerObject());
  if (table) {
    FForeignKeys = table->ForeignKeys();
    if (refresh) {
      try {
        table->Refresh();
      } catch (const std::exception &) {
        // the model marks the table broken; the base frame says so
      }
    }
  }
  const int position = ItemIndex();
  TWaitCursor wait;
  tlItems()->BeginUpdate();
  tlItems()->Clear();
  const QString own = Database() ? Database()->Name() : QString();
  if (FForeignKeys)
    for (int i = 0; i < FForeignKeys->Count(); ++i) {
      TMyForeignKey *key = FForeignKeys->GetItems(i);
      TTreeListNode *node = tlItems()->Add();
      node->SetTexts(0, key->Name());
      node->SetTexts(1, key->FieldNames().join(QStringLiteral(", ")));
      node->SetTexts(2, key->RefDatabaseName().isEmpty() ? own : key->RefDatabaseName());
      node->SetTexts(3, key->RefTableName());
      node->SetTexts(4, key->RefFieldNames().join(QStringLiteral(", ")));
      node->SetTexts(5, key->DeleteActionText().isEmpty()
                            ? TMyForeignKey::GetForeignActionAsString(key->DeleteAction())
                            : key->DeleteActionText());
      node->SetTexts(6, key->UpdateActionText().isEmpty()
                            ? TMyForeignKey::GetForeignActionAsString(key->UpdateAction())
                            : key->UpdateActionText());
      node->SetImageIndex(GetObjectTypeImageIndex(GetSubitemType()));
    }
  tlItems()->EndUpdate();
  if (position >= 0)
    SetItemIndex(std::min(position, ItemCount() - 1));
}

bool TForeignFrame::DoAdd() {
  return ShowAddForeignKeyDialog(TableName(), Database());
}

bool TForeignFrame::DoEdit() {
  return ShowForeignKeyDialog(TableName(), Database(), ItemName(), false);
}

bool TForeignFrame::DoDrop() {
  const QStringList names = SubitemDropNames(this);
  if (names.isEmpty() || !DropTableSubObjects(Database(), TableName(), GetSubitemType(), names))
    return false;
  NotifyTablePartChanged(TableName(), QString(), GetSubitemType(), this, Database());
  RefreshItems(TableName(), Database(), false);
  if (OnChange)
    OnChange(this);
  return true;
}

void TForeignFrame::UpdateItemActions() {
  TfrmSubitemList::UpdateItemActions();
  aEditItem()->setText(GetMessageStringFmt(QStringLiteral("sEditForeignKey"),
                                           QStringLiteral("Edit Foreign Key %s..."), {ItemName()}));
  aDropItem()->setText(
      SubitemDropCaption(this,
                         GetMessageStringFmt(QStringLiteral("sDropForeignKey"),
                                             QStringLiteral("Drop Foreign Key %s"), {ItemName()}),
                         GetMessageString(QStringLiteral("sDropSelectedForeignKeys"),
                                          QStringLiteral("Drop Selected Foreign Key(s)"))));
}

TForeignFrame *CreateForeignFrame(TForeignFrame *&frame, QWidget *owner, QWidget *parent,
                                  TBarManager *barManager, const QString &tableName,
                                  TMyDatabase *database) {
  return CreateSubitemListFrame(frame, owner, barManager, tableName, database, parent);
}
