#include "objecteditors/TriggersFm.h"

#include "appcore/MyServer.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaPartitions.h"
#include "objecteditors/TablePartRoutines.h"
#include "objecteditors/TriggerF.h"
#include "platform/ui/TreeList.h"

#include <QAction>

TTriggersFrame::TTriggersFrame(QWidget *parent) : TfrmSubitemList(parent) {
  setObjectName(QStringLiteral("TriggersFrame"));
  FtlItemsName = tlItems()->CreateColumn(QStringLiteral("Name"));
  tlItems()->CreateColumn(QStringLiteral("Type"));
  tlItems()->CreateColumn(QStringLiteral("Event"));
}

void TTriggersFrame::FillItems(bool refresh) {
  FTriggers = nullptr;
  auto *table = qobject_cast<TMyTable *>(FindOwnerObject());
  if (table) {
    FTriggers = table->Triggers();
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
  if (FTriggers)
    for (int i = 0; i < FTriggers->Count(); ++i) {
      TMyTrigger *trigger = FTriggers->GetItems(i);
      TTreeListNode *node = tlItems()->Add();
      node->SetTexts(0, trigger->Name());
      node->SetTexts(1, TMyTrigger::GetTriggerTypeAsString(trigger->TrigType()));
      node->SetTexts(2, TMyTrigger::GetTriggerEventAsString(trigger->Event()));
      node->SetImageIndex(GetObjectTypeImageIndex(GetSubitemType()));
    }
  tlItems()->EndUpdate();
  if (position >= 0)
    SetItemIndex(std::min(position, ItemCount() - 1));
}

bool TTriggersFrame::DoAdd() {
  NewTriggerEditor(TableName(), Database());
  return true;
}

bool TTriggersFrame::DoEdit() {
  ShowTriggerEditor(TableName(), ItemName(), Database());
  return true;
}

bool TTriggersFrame::DoDrop() {
  const QStringList names = SubitemDropNames(this);
  if (names.isEmpty() || !DropTableSubObjects(Database(), TableName(), GetSubitemType(), names))
    return false;
  try {
    Database()->TriggerList()->Refresh();
  } catch (const std::exception &) {
    // the explorer's next refresh reads the list again
  }
  NotifyTablePartChanged(TableName(), QString(), GetSubitemType(), this, Database());
  RefreshItems(TableName(), Database(), false);
  if (OnChange)
    OnChange(this);
  return true;
}

void TTriggersFrame::UpdateItemActions() {
  TfrmSubitemList::UpdateItemActions();
  aNewItem()->setText(
      GetMessageString(QStringLiteral("sNewTrigger"), QStringLiteral("New Trigger...")));
  aEditItem()->setText(GetMessageStringFmt(QStringLiteral("sEditTrigger"),
                                           QStringLiteral("Edit Trigger %s..."), {ItemName()}));
  aDropItem()->setText(
      SubitemDropCaption(this,
                         GetMessageStringFmt(QStringLiteral("sDropTrigger"),
                                             QStringLiteral("Drop Trigger %s"), {ItemName()}),
                         GetMessageString(QStringLiteral("sDropSelectedTriggers"),
                                          QStringLiteral("Drop Selected Triggers(s)"))));
}
