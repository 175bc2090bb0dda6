/*
 * Lists a table's triggers in the table editor and hands new and edit to the trigger editor
 * window. FillItems keeps the table's collection in FTriggers and builds each row from it by
 * index. Dropping goes through DropSubitems, with a follow-up that brings the database's own
 * trigger list and the explorer into line.
 */
#include "objecteditors/TriggersFm.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaPartitions.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/TablePartRoutines.h"
#include "objecteditors/TriggerF.h"
#include "platform/ui/TreeList.h"

#include <QAction>

TTriggersFrame::TTriggersFrame(QWidget *parent) : TfrmSubitemList(parent) {
  setObjectName(QStringLiteral("TriggersFrame"));
  CreateNameColumn(QStringLiteral("Name"));
  tlItems()->CreateColumn(QStringLiteral("Type"));
  tlItems()->CreateColumn(QStringLiteral("Event"));
}

// Without a table the list is filled with zero rows. The texts of a row must keep the order of the
// columns made in the constructor: name, type, event. FTriggers is a QPointer, so it turns null if
// the collection is deleted.
void TTriggersFrame::FillItems(bool refresh) {
  TMyTable *table = SubitemTable(this, refresh);
  FTriggers = table ? table->Triggers() : nullptr;
  FillSubitemRows(this, FTriggers ? FTriggers->Count() : 0, [this](int i) {
    TMyTrigger *trigger = FTriggers->GetItems(i);
    return QStringList{trigger->Name(), TMyTrigger::GetTriggerTypeAsString(trigger->TrigType()),
                       TMyTrigger::GetTriggerEventAsString(trigger->Event())};
  });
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
  // The names are collected before the drop, while the rows still exist. The callback holds them
  // by reference, so it may run only before DoDrop returns.
  const QStringList names = SubitemDropNames(this);
  return DropSubitems(this, [this, &names] {
    // the explorer lists the database's triggers from this list
    try {
      // An error here is swallowed so that the explorer entries below are still removed; the drop
      // itself is already done.
      Database()->TriggerList()->Refresh();
    } catch (const std::exception &) {
    }
    // and its folder of the database's triggers loses the dropped ones
    const TfmDBDependObj::TExplorerLinks &links = TfmDBDependObj::ExplorerLinks();
    // The explorer finds an entry by its display name, which needs the table as well as the
    // trigger name. RemoveObject may be unset, and then this step is skipped.
    TBaseServer *server = GetServerKind();
    if (links.RemoveObject && server)
      for (const QString &name : names)
        links.RemoveObject(server->GetObjDisplayName(GetObjectTypeImageIndex(39), 2, name,
                                                     QString(), TableName(), QString(),
                                                     QString()),
                           39, Database());
  });
}

void TTriggersFrame::UpdateItemActions() {
  // The base class goes first, so the trigger captions set below are the ones that stay.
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

void TTriggersFrame::ExportMetadata() {
  ExportSubitemList(this,
                    GetMessageString(QStringLiteral("sExportTriggersFrom"),
                                     QStringLiteral("Export triggers from [%s]")),
                    QStringLiteral("_triggers"));
}
