#include "frames/MySelectObjectsFm.h"

#include "appcore/BaseServer.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaAccounts.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/ServObjMeta.h"

void TMySelectObjectsFrame::SetObjectsType(int value) {
  if (value != UsersKind) {
    TServSelectObjectsFrame::SetObjectsType(value);
    return;
  }
  auto *db = qobject_cast<TServObjDatabase *>(Database());
  auto *host = db ? qobject_cast<TMyHost *>(db->GetHostObject()) : nullptr;
  if (!host)
    return; // nothing changes without a MySQL host
  SetObjectsTypeField(value);
  if (!host->Active()) {
    // the server's host object may come from another database of the same
    // server (one that may be gone by now): it connects as this one does
    db->PrepareHostInfo(host);
    if (!ConnectToList(host, GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                 QStringLiteral("Connecting to %s..."),
                                                 {GetHostDisplayName(host)}))) {
      dlObjects()->Clear();
      return;
    }
  }
  TMyUsers *users = host->Users();
  // the accounts as the server has them now (one may have been made since
  // the host last read them)
  users->Refresh();
  TExtraDualList *list = dlObjects();
  list->BeginUpdate();
  struct TUnlock {
    TExtraDualList *List;
    ~TUnlock() { List->EndUpdate(); }
  } unlock{list};
  list->Clear();
  for (int i = 0; i < users->Count(); ++i) {
    const QString name = users->GetItems(i)->FullUserName();
    if (IndexOfRecord(name, value) >= 0)
      list->AddItemToRight(name, value, i);
    else
      list->AddItemToLeft(name, value, i);
  }
}
