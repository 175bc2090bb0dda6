/*
 * Keeps one list of chosen records for all object kinds while the dual list shows a single kind. A
 * change of kind or database ends in RefreshObjects, which refills both sides from FillNames and
 * puts a name on the right when FObjectsList already holds it for that kind. Moves in the dual
 * list come back through OnAddItem and OnRemoveItem, which update the records and then tell the
 * owner's handlers. SetObjects and SetAllObjects never write records themselves; they move entries
 * and depend on those same callbacks.
 */
#include "frames/BaseSelectObjectsFm.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"

#include <QEvent>
#include <QVBoxLayout>

TBaseSelectObjectsFrame::TBaseSelectObjectsFrame(QWidget *parent)
    : TLocalizedFrame(parent), FdlObjects(new TExtraDualList(this)) {
  setObjectName(QStringLiteral("BaseSelectObjectsFrame"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FdlObjects);
  FdlObjects->setObjectName(QStringLiteral("dlObjects"));
  FdlObjects->SetLeftCaption(QStringLiteral("Available"));
  FdlObjects->SetRightCaption(QStringLiteral("Selected"));
  FdlObjects->SetButtonCaptions({QStringLiteral("Add all"), QStringLiteral("Add selected"),
                                 QStringLiteral("Remove selected"), QStringLiteral("Remove all")});
  FdlObjects->SetCenterAlign(true);
  FdlObjects->SetImages(SharedMenuImages());
  FdlObjects->OnAddItem = [this](QObject *sender, QString &item) {
    dlObjectsAddItem(sender, item);
  };
  FdlObjects->OnRemoveItem = [this](QObject *sender, QString &item, int &image, bool &addToLeft) {
    dlObjectsRemoveItem(sender, item, image, addToLeft);
  };
}

// The dual list is a child widget, so Qt deletes it only after this class's own members are gone.
// Its callbacks capture this and are dropped first so that none can reach a dead FObjectsList.
// ClearRecords still calls OnObjectsListChanged, so the owner's handler has to cope with a frame
// that is being destroyed.
TBaseSelectObjectsFrame::~TBaseSelectObjectsFrame() {
  FdlObjects->OnAddItem = nullptr;
  FdlObjects->OnRemoveItem = nullptr;
  ClearRecords();
}

// Empties the records only; the dual list keeps showing the old entries until RefreshObjects runs.
// The handler is called even when the list was already empty.
void TBaseSelectObjectsFrame::ClearRecords() {
  FObjectsList.clear();
  if (OnObjectsListChanged)
    OnObjectsListChanged(this);
}

void TBaseSelectObjectsFrame::changeEvent(QEvent *event) {
  TLocalizedFrame::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    SetDualListEnabled(FdlObjects, isEnabled(), !isEnabled());
}

// Name and kind must both match, the name with its exact case, because objects of two kinds may
// share a name.
int TBaseSelectObjectsFrame::IndexOfRecord(const QString &name, int objectType) const {
  for (int i = 0; i < FObjectsList.size(); ++i)
    if (FObjectsList[i].ObjectType == objectType && FObjectsList[i].ObjectName == name)
      return i;
  return -1;
}

void TBaseSelectObjectsFrame::SetObjectsType(int value) {
  if (value == FObjectsType)
    return;
  FObjectsType = value;
  RefreshObjects(true);
}

void TBaseSelectObjectsFrame::SetDatabase(TManagerDatabase *value) {
  if (value == FDatabase)
    return;
  // The records go before the refill. Otherwise a name chosen in the old database would land on
  // the right again if the new one has an object of that name and kind.
  FDatabase = value;
  ClearRecords();
  RefreshObjects(true);
}

void TBaseSelectObjectsFrame::RefreshCollectionNames(TRefreshableMetaCollection *collection,
                                                     bool ifNeed) {
  if (ifNeed)
    collection->RefreshNamesIfNeed();
  else
    collection->RefreshNames();
}

QString TBaseSelectObjectsFrame::GetObjectDisplayText(TMetaNamedItem *item) {
  TBaseServer *server = GetServerKind();
  return server ? server->GetObjectDisplayName(item) : item->Name();
}

void TBaseSelectObjectsFrame::FillNames(bool refreshColl, QStringList &names) {
  // These kinds take their names from FillDatabaseList instead of a collection of FDatabase, and
  // AcceptObject is not asked about them.
  if (FObjectsType == 0 || FObjectsType == 1 || FObjectsType == 330) {
    TStringList databases;
    FillDatabaseList(&databases, FObjectsType == 0, 0, false);
    for (int i = 0; i < databases.Count(); ++i)
      names << databases[i];
    return;
  }
  TBaseServer *server = GetServerKind();
  TRefreshableMetaCollection *collection =
      server ? server->GetItemsByQDOType(ImageIndexToObjectType(FObjectsType), FDatabase) : nullptr;
  // Without a server kind or a collection for this kind, names stays empty and both lists end up
  // empty.
  if (!collection)
    return;
  // The flag turns round here: refreshColl true means an unconditional read, so ifNeed is false.
  RefreshCollectionNames(collection, !refreshColl);
  for (int i = 0; i < collection->Count(); ++i)
    if (TMetaNamedItem *item = collection->GetItems(i); item && AcceptObject(FObjectsType, item))
      names << GetObjectDisplayText(item);
}

// Rebuilds both sides for the current kind. With records for B only, the names A, B, C put A and C
// on the left with positions 0 and 2, and B on the right with position 1.
void TBaseSelectObjectsFrame::RefreshObjects(bool refreshColl) {
  FdlObjects->BeginUpdate();
  FdlObjects->Clear();
  if (!FDatabase) {
    FdlObjects->EndUpdate();
    return;
  }
  const bool wasActive = FDatabase->Active();
  bool connected = false;
  StartWaitCursor(true);
  // Shared by the cancelled, failed and normal ways out, so the wait cursor and the update lock
  // are released once each. It disconnects only a connection opened here; a database that was
  // active before stays connected.
  auto finish = [&] {
    StopWaitCursor();
    if (connected && FDatabase->Active())
      FDatabase->Disconnect();
    FdlObjects->EndUpdate();
  };
  try {
    // Kind 19 and the database kinds need no open connection to be listed, so they never trigger a
    // connect.
    if (FObjectsType != 19 && !IsDatabaseImageIndex(FObjectsType) && !wasActive) {
      connected = ConnectToList(
          FDatabase,
          GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                              QStringLiteral("Connecting to %s on %s..."),
                              {FDatabase->Name(), GetDatabaseHostDisplayName(FDatabase)}));
      if (!connected) {
        finish();
        return;
      }
    }
    QStringList names;
    FillNames(refreshColl, names);
    for (int i = 0; i < names.size(); ++i) {
      TTreeListNode *node = IndexOfRecord(names[i], FObjectsType) >= 0
                                ? FdlObjects->AddItemToRight(names[i], FObjectsType, i)
                                : FdlObjects->AddItemToLeft(names[i], FObjectsType, i);
      if (OnFillLeftListView && node)
        OnFillLeftListView(this, node);
    }
    for (TTreeList *list : {FdlObjects->LeftListView(), FdlObjects->RightListView()})
      if (list->Count() > 0) {
        list->SetFocusedNode(list->Items(0));
        list->SelectNode(list->Items(0), true);
      }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TBaseSelectObjectsFrame::dlObjectsAddItem(QObject *sender, QString &item) {
  // A name already recorded for this kind is ignored, which keeps the records free of duplicates
  // and the handlers silent.
  if (IndexOfRecord(item, FObjectsType) >= 0)
    return;
  // The record is added before the handlers run, so a handler that calls GetObjects or
  // GetObjectCount sees the new choice.
  FObjectsList.append({item, FObjectsType});
  if (OnObjectsListChanged)
    OnObjectsListChanged(this);
  if (OnObjectAdd)
    OnObjectAdd(sender, item);
}

void TBaseSelectObjectsFrame::dlObjectsRemoveItem(QObject *sender, QString &item, int &imageIndex,
                                                  bool &addToLeft) {
  const int index = IndexOfRecord(item, FObjectsType);
  if (index < 0)
    return;
  // The record is gone before OnObjectDelete is asked. That handler gets the image and addToLeft
  // by reference and can change both for the dual list.
  FObjectsList.removeAt(index);
  if (OnObjectsListChanged)
    OnObjectsListChanged(this);
  if (OnObjectDelete)
    OnObjectDelete(sender, item, imageIndex, addToLeft);
}

void TBaseSelectObjectsFrame::GetObjects(int objectType, QStringList *list, bool asFullName) const {
  if (!list)
    return;
  list->clear();
  for (const TSelectedObject &record : FObjectsList)
    if (record.ObjectType == objectType)
      *list << (asFullName
                    ? GetFullObjectNameByDisplayName(FDatabase, record.ObjectName, objectType)
                    : record.ObjectName);
}

int TBaseSelectObjectsFrame::GetObjectCount(int objectType) const {
  int count = 0;
  for (const TSelectedObject &record : FObjectsList)
    count += record.ObjectType == objectType;
  // Each comparison adds 1 or 0, so this is the number of records of the kind, whether or not that
  // kind is shown.
  return count;
}

// The kind has to be shown while its choice is replaced, since the callbacks file records under
// FObjectsType. With kind 2 shown, SetObjects(3, ...) switches to 3, empties its right side, moves
// the given names over and reloads 2, whose records were not touched.
void TBaseSelectObjectsFrame::ReplaceChoice(int objectType, const std::function<void()> &choose) {
  FdlObjects->BeginUpdate();
  const int shown = FObjectsType;
  SetObjectsType(objectType);
  TTreeList *right = FdlObjects->RightListView();
  // Runs from the last entry to the first because each move takes an entry off the right list and
  // would shift the indexes after it.
  for (int i = right->Count() - 1; i >= 0; --i)
    FdlObjects->MoveToLeft(right->Items(i)->Text());
  choose();
  SetObjectsType(shown);
  FdlObjects->EndUpdate();
}

void TBaseSelectObjectsFrame::SetObjects(int objectType, const QStringList &list) {
  ReplaceChoice(objectType, [&] {
    for (const QString &name : list)
      FdlObjects->MoveToRight(name);
  });
}

void TBaseSelectObjectsFrame::SetAllObjects(int objectType) {
  ReplaceChoice(objectType, [&] {
    TTreeList *left = FdlObjects->LeftListView();
    for (int i = left->Count() - 1; i >= 0; --i)
      FdlObjects->MoveToRight(left->Items(i)->Text());
  });
}
