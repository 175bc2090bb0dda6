/*
 * Fills the dual list for a host-level kind with the objects of the host behind the frame's
 * database, those already recorded on the right, the others on the left. A kind that is not
 * host-level, or a missing server kind, goes to the base. The list is cleared first, so it stays
 * empty when the host, its connection, the collection or an adapter is not to be had.
 */
#include "frames/ServSelectObjectsFm.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/ServObjMeta.h"

void TServSelectObjectsFrame::SetObjectsType(int value) {
  TBaseServer *server = GetServerKind();
  if (!server || !server->IsHostObject(value)) {
    TBaseSelectObjectsFrame::SetObjectsType(value);
    return;
  }
  SetObjectsTypeField(value);
  TExtraDualList *list = dlObjects();
  list->BeginUpdate();
  list->Clear();
  // Ends the update on every way out, the early returns below and exceptions included.
  struct TUnlock {
    TExtraDualList *List;
    ~TUnlock() { List->EndUpdate(); }
  } unlock{list};
  auto *db = qobject_cast<TServObjDatabase *>(Database());
  TServObjHost *host = db ? db->GetHostObject() : nullptr;
  if (!host)
    return;
  if (!host->Active() &&
      !ConnectToList(host, GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                               QStringLiteral("Connecting to %s..."),
                                               {GetHostDisplayName(host)})))
    return;
  TRefreshableMetaCollection *collection =
      server->GetHostItemsByQDOType(ImageIndexToObjectType(value), host, false);
  const TServObjCollectionAdapter *collections = server->GetServerObjectCollectionAdapterClass();
  const TServObjAdapter *objects = server->GetServerObjectAdapterClass();
  if (!collection || !collections || !objects)
    return;
  collections->RefreshNames(collection);
  for (int i = 0; i < collection->Count(); ++i) {
    auto *item = qobject_cast<TMetaObject *>(collection->GetItems(i));
    if (!item)
      continue;
    const QString name = objects->GetName(item);
    // The number handed over is the position in the collection, not in the list, so skipped items
    // leave gaps in it.
    if (IndexOfRecord(name, value) >= 0)
      list->AddItemToRight(name, value, i);
    else
      list->AddItemToLeft(name, value, i);
  }
}
