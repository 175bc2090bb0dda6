/*
 * Connects the host-object editor to the metadata layer: it lists, loads, previews and commits
 * objects through the adapters that the current server kind supplies. Loading goes from
 * FindServerObject through LoadObjectToControls to the DDL page; saving goes the other way, from
 * SaveControlsToObject into a metadata item and then to the adapter's Commit. A new object has no
 * item until its statement is previewed or compiled, and that item is freed again unless the
 * commit succeeds. The functions at the end open or create editor windows, using one window per
 * existing object where one is already open.
 */
#include "objecteditors/serverobjects/BaseServObjectF.h"

#include "appcore/MyAppSettings.h"
#include "appcore/ObjectTemplates.h"
#include "appcore/ServObjServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/DDLFrame.h"
#include "metadata/BaseMeta.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/PageControl.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ConnectionWait.h"
#include "shell/WinManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Null both when there is no server kind and when the current one is not a TServObjServer, so
// callers must test the result.
TServObjServer *ServObjKind() {
  return dynamic_cast<TServObjServer *>(GetServerKind());
}

// The picture of a host in the host lists: its connection kind's, or 121
// while it is not connected (or not yet a listed host).
int HostImage(THost *host) {
  TBaseServer *server = GetServerKind();
  if (!host || !host->Active() || !server)
    return 121;
  return server->GetHostImgIndex(host->DBConnectionType());
}

// Frees a new item on every way out unless released (a failed commit may
// have reloaded the collection, which freed it already).
class TNewItemGuard {
public:
  explicit TNewItemGuard(TMetaObject *item) : FItem(item) {}
  ~TNewItemGuard() { delete FItem.data(); }
  void Release() { FItem = nullptr; }

private:
  // A QPointer turns null when its object is destroyed elsewhere, so the destructor then deletes
  // nothing instead of deleting twice.
  QPointer<TMetaObject> FItem;
};

} // namespace

TfmBaseServObject::TfmBaseServObject(QWidget *owner) : TfmBaseHostObject(owner) {}
TfmBaseServObject::~TfmBaseServObject() = default;

void TfmBaseServObject::FormCreate() {
  // The frame must exist before the inherited FormCreate, because that runs PagesChange, whose
  // override here writes to DDLFm().
  SetDDLFrame(CreateFrame<TDDLFrame>(tsDDL()));
  TfmBaseHostObject::FormCreate();
}

const TServObjAdapter *TfmBaseServObject::Adapter() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetServerObjectAdapterClass() : nullptr;
}

const TServObjCollectionAdapter *TfmBaseServObject::CollectionAdapter() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetServerObjectCollectionAdapterClass() : nullptr;
}

// A result that is not null also proves that Host() is not null; FillObjectsList relies on this
// when it asks the host whether it is active.
TRefreshableMetaCollection *TfmBaseServObject::HostCollection() const {
  TBaseServer *server = GetServerKind();
  return server && Host() ? server->GetHostItemsByQDOType(ObjectType(), Host(), false) : nullptr;
}

QString TfmBaseServObject::GetSettingsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetHostFormsKey() : TfmBaseHostObject::GetSettingsKey();
}

// Together with GetSettingsKey this gives one section per object type under a key shared by the
// host forms, so editors of the same type share their stored settings.
QString TfmBaseServObject::GetSettingsSection(int) const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetObjString(ObjectType()) : QString();
}

// --- hosts ----------------------------------------------------------------------

int TfmBaseServObject::HostCaptionImage(const QString &caption, int) const {
  // A caption that matches no listed host gives a null host, for which HostImage returns 121, the
  // same picture as for a host that is not connected.
  TServObjServer *server = ServObjKind();
  return HostImage(server ? server->FindHostByFullName(caption) : nullptr);
}

void TfmBaseServObject::HostConnectionChanged(THost *host) {
  TfmBaseHostObject::HostConnectionChanged(host);
  if (host)
    SetHostCaptionImage(GetHostDisplayName(host), HostImage(host));
}

// Runs after the user has picked another host in the list, while Host() is still the earlier one.
// The window moves only when the picked host is connected in the end; on the other ways out the
// list is set back, so that it does not show a host the window is not bound to.
void TfmBaseServObject::ChangeHostFromCombo() {
  const QString caption = SelectedHostCaption();
  TServObjServer *server = ServObjKind();
  THost *current = Host();
  auto goBack = [&] { SelectHostCaption(current ? GetHostDisplayName(current) : QString()); };
  if (!server || caption.isEmpty()) {
    goBack();
    return;
  }
  THost *host = server->FindHostByFullName(caption);
  // A host that is not connected is offered for connecting, as one the
  // list does not know yet (its objects cannot be read otherwise).
  if (!host || !host->Active()) {
    // A caption unknown to the server kind may still belong to a registered database. Its host
    // name, port and connection type are then enough to get a host from HostList(); with neither a
    // host nor a database there is nothing to connect to.
    TManagerDatabase *db = FindDatabaseByHostDisplayName(caption);
    if (!db && !host) {
      goBack();
      return;
    }
    const QString question =
        GetMessageStringFmt(QStringLiteral("sNotActiveServerConnect"),
                            QStringLiteral("The server '%s' is not active. Do you wish to connect "
                                           "to the server right now?"),
                            {caption});
    if (!ConfirmYesNo(question)) {
      goBack();
      return;
    }
    try {
      if (!host && db)
        host = HostList().GetByName(db->Host(), db->Port(), HostList().AllDatabases(),
                                    db->DBConnectionType());
      // The wait for the server is spent off the window's thread, under the
      // waiting panel with Cancel over this window; the explorer then loads
      // the host's Server Objects.
      if (host && !host->Active())
        ConnectWithWaitingPanel(this, host,
                                GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                    QStringLiteral("Connecting to %s..."),
                                                    {caption}));
      if (host && host->Active() && HostObjectLinks().ConnectHost)
        HostObjectLinks().ConnectHost(host);
    } catch (...) {
      // The error is shown here and the code goes on: the lookup below then finds no active host
      // and restores the earlier selection.
      HandleObjectException(std::current_exception());
    }
    // Looked up again, since the server kind's own entry decides whether the connection succeeded,
    // not the pointer obtained before connecting.
    host = server->FindHostByFullName(caption);
    if (!host || !host->Active()) {
      goBack();
      return;
    }
    // Replaces the picture for an unconnected host in the list by that of its connection kind.
    HostConnectionChanged(host);
  }
  try {
    // An EAbort means the switch was called off, so only the list has to go back. Other exceptions
    // pass on to the caller.
    SetHost(host);
  } catch (const EAbort &) {
    goBack();
  }
}

// --- objects --------------------------------------------------------------------

void TfmBaseServObject::FillObjectsList() {
  TRefreshableMetaCollection *coll = HostCollection();
  const TServObjCollectionAdapter *collAdapter = CollectionAdapter();
  const TServObjAdapter *adapter = Adapter();
  if (!coll || !collAdapter || !adapter || !Host()->Active())
    return;
  // Names are read from the server only if the collection has not done so yet; later fills use the
  // names it holds.
  if (!collAdapter->GetRefreshedNames(coll))
    collAdapter->RefreshNames(coll);
  for (int i = 0; i < coll->Count(); ++i) {
    auto *obj = qobject_cast<TMetaObject *>(coll->Items(i));
    // Items still marked as new are left out, so that an object not yet created on the server is
    // not offered for opening.
    if (obj && !obj->IsNew())
      AddObjectItem(adapter->GetName(obj), adapter->GetImageIndex(obj, true));
  }
}

// Finds the object by the window's host, type and current name, so ObjectName() must already be
// right. With refresh set, the adapter also rereads it before it is returned; null means there is
// no such object.
TMetaObject *TfmBaseServObject::FindServerObject(bool refresh) {
  TServObjServer *server = ServObjKind();
  if (!server || !Host())
    return nullptr;
  auto *obj = qobject_cast<TMetaObject *>(
      server->FindHostObject(Host(), GetObjectTypeImageIndex(ObjectType()), ObjectName()));
  if (obj && refresh)
    if (const TServObjAdapter *adapter = Adapter())
      adapter->Refresh(obj);
  return obj;
}

void TfmBaseServObject::DoRefreshObject() {
  TMetaObject *obj = FindServerObject(true);
  if (!obj) {
    ClearControls();
    return;
  }
  LoadObjectToControls(obj);
  DDLFm()->SetDatabase(FindDatabaseOfHost(Host(), true));
  DDLFm()->SetText(DDLPageText(obj));
  // Comes after the controls are filled, so that a change mark set by their handlers during
  // loading does not remain.
  SetIsObjectChanged(false);
}

void TfmBaseServObject::ClearControls() {
  for (int i = 0; i < Pages()->PageCount(); ++i) {
    TTabSheet *page = Pages()->Pages(i);
    // The DDL page is emptied through its frame's own Clear below, not control by control.
    if (page == tsDDL())
      continue;
    // An editable combo box holds its text in a child line edit. That one is skipped here and
    // emptied through the combo box in the next loop.
    for (QLineEdit *edit : page->findChildren<QLineEdit *>())
      if (!qobject_cast<QComboBox *>(edit->parentWidget()))
        edit->clear();
    for (QComboBox *combo : page->findChildren<QComboBox *>())
      if (combo->isEditable())
        combo->setEditText(QString());
    for (QPlainTextEdit *memo : page->findChildren<QPlainTextEdit *>())
      memo->clear();
    for (QTreeWidget *tree : page->findChildren<QTreeWidget *>())
      tree->clear();
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
      if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        button->setChecked(false);
  }
  DDLFm()->Clear();
}

void TfmBaseServObject::NewObject(const QString &objectNameTemplate, THost *host) {
  // Set only while the inherited NewObject runs. It must be reset when that throws as well, or it
  // would still be in force for later operations of the window.
  FKeepCurrentTab = true;
  try {
    TfmBaseHostObject::NewObject(objectNameTemplate, host);
  } catch (...) {
    FKeepCurrentTab = false;
    throw;
  }
  FKeepCurrentTab = false;
}

// --- statements -------------------------------------------------------------------

QString TfmBaseServObject::DDLPageText(TMetaObject *obj) const {
  return Adapter()->GetShownDefinition(obj);
}

QString TfmBaseServObject::DDLFromControls() {
  return StatementOfControls(false);
}

// Builds the statement from what the controls hold now, without touching the server object: a
// temporary item is added to the collection, marked for creation, filled and asked for its text.
// The guard frees it on return and on an exception. The result is empty when there is no
// collection, adapter or suitable item.
QString TfmBaseServObject::StatementOfControls(bool forDDLPage) {
  TRefreshableMetaCollection *coll = HostCollection();
  const TServObjAdapter *adapter = Adapter();
  if (!coll || !adapter)
    return QString();
  auto *item = qobject_cast<TMetaObject *>(coll->Add());
  if (!item)
    return QString();
  TNewItemGuard guard(item);
  item->SetCreateAction();
  // Marks that SaveControlsToObject is filling an item for its text only, not for a commit. It is
  // cleared on both ways out, since a later Compile calls the same method.
  FGettingDDLFromControls = true;
  QString text;
  try {
    SaveControlsToObject(item);
    text = forDDLPage ? DDLPageText(item) : adapter->GetDefinition(item);
  } catch (...) {
    FGettingDDLFromControls = false;
    throw;
  }
  FGettingDDLFromControls = false;
  return text;
}

void TfmBaseServObject::PagesChange() {
  TfmBaseHostObject::PagesChange();
  // An existing object keeps the DDL that DoRefreshObject loaded. For a new one the text is built
  // anew whenever the page is shown, so it follows the controls.
  if (IsEditMode() || Pages()->ActivePage() != tsDDL())
    return;
  try {
    DDLFm()->SetText(StatementOfControls(true));
  } catch (...) {
    // Without this the statement of an earlier visit would remain and no longer match the
    // controls.
    DDLFm()->Clear();
    HandleObjectException(std::current_exception());
  }
}

// Invalid input and errors from SaveControlsToObject leave as exceptions, while a failed commit is
// reported here and gives false. True means the commit went through, even if the object cannot be
// resolved afterwards; the window then stays as it was.
bool TfmBaseServObject::Compile() {
  QString caption;
  if (!ValidateControls(caption))
    RaiseInvalidInput(caption);
  TRefreshableMetaCollection *coll = HostCollection();
  const TServObjAdapter *adapter = Adapter();
  if (!coll || !adapter)
    return false;
  TMetaObject *obj = nullptr;
  QString oldName;
  const bool editMode = IsEditMode();
  if (editMode) {
    // Refreshed first, so that the controls are applied to the object's current state on the
    // server and not to an older copy.
    obj = FindServerObject(true);
    oldName = ObjectName();
  } else {
    obj = qobject_cast<TMetaObject *>(coll->Add());
    if (obj)
      obj->SetCreateAction();
  }
  if (!obj)
    return false;
  // Only an item added above is guarded. An existing object belongs to the collection and must
  // survive a failed commit, so its edits are rolled back instead.
  TNewItemGuard guard(editMode ? nullptr : obj);
  try {
    SaveControlsToObject(obj);
  } catch (...) {
    if (editMode)
      adapter->Rollback(obj);
    throw;
  }
  try {
    adapter->Commit(obj);
  } catch (...) {
    if (editMode)
      adapter->Rollback(obj); // the edits stay in the controls only
    HandleObjectException(std::current_exception());
    return false;
  }
  // From here the committed item belongs to the collection. The release must come before
  // MoveToPosByName and the calls that follow, as an exception there would otherwise delete an
  // object that exists on the server.
  guard.Release();
  if (const TServObjCollectionAdapter *collAdapter = CollectionAdapter())
    obj = collAdapter->MoveToPosByName(coll, obj);
  if (TMetaObject *shown = ResolveCommittedObject(obj)) {
    const QString name = adapter->GetName(shown);
    // Edit mode and name must be set before RefreshObject, which finds the object by ObjectName().
    // After a rename the old name would no longer lead to it.
    SetIsEditMode(true);
    SetObjectName(name);
    UpdateExplorerAfterCompile(shown, oldName);
    AfterCompile(shown);
    SetIsObjectChanged(false);
    RefillObjectLists();
    FormatCaption();
    RefreshObject();
  }
  return true;
}

// An empty old name means the object was just created. Renaming "TS1" to "TS2" removes the first
// node and adds the second; an unchanged name only updates its node. The comparison heeds case, so
// "TS1" to "ts1" also counts as a rename. Links that are not filled are skipped.
void TfmBaseServObject::UpdateExplorerAfterCompile(TMetaObject *obj, const QString &oldName) {
  const THostObjectLinks &links = HostObjectLinks();
  const QString name = Adapter()->GetName(obj);
  const bool created = oldName.isEmpty();
  if (!created && name != oldName) {
    if (links.RemoveObject)
      links.RemoveObject(oldName, ObjectType(), Host());
    if (links.AddObject)
      links.AddObject(name, ObjectType(), Host());
  } else if (!created) {
    if (links.UpdateObject)
      links.UpdateObject(name, ObjectType(), Host());
  } else if (links.AddObject) {
    links.AddObject(name, ObjectType(), Host());
  }
  // The sub-object type carries the object type for a creation and 0 for a change or rename, which
  // lets the receivers tell them apart.
  if (links.CascadeRefresh)
    links.CascadeRefresh(name, ObjectType(), created ? ObjectType() : 0, this);
  if (links.AddRecent)
    links.AddRecent(this);
}

// ---------------------------------------------------------------------------

QString HostObjectNameTemplate(int objectType) {
  const TMyAppSettings *settings = GetMyAppSettings();
  const TMyTemplates *templates = settings ? settings->ObjTemplates() : nullptr;
  switch (objectType) {
  case 43:
    return templates && templates->TableSpaces() ? templates->TableSpaces()->Name()
                                                 : QStringLiteral("new_ts[num_for_dup]");
  case 169:
    return templates && templates->LGS() ? templates->LGS()->Name()
                                         : QStringLiteral("new_lg[num_for_dup]");
  default:
    return templates && templates->FedServers() ? templates->FedServers()->Name()
                                                : QStringLiteral("new_server[num_for_dup]");
  }
}

TfmBaseServObject *OpenHostObjectEditor(const QString &name, THost *host, int objectType,
                                        const std::function<TfmBaseServObject *()> &create) {
  TServObjServer *server = ServObjKind();
  // Checked before a window is made, so a name that no longer exists on the host gives null and no
  // empty editor.
  if (!host || !server || !server->FindHostObject(host, GetObjectTypeImageIndex(objectType), name))
    return nullptr;
  // An object already being edited is brought to the front, and create is not called; two windows
  // could otherwise hold different edits of it.
  if (auto *open =
          qobject_cast<TfmBaseServObject *>(FindHostObjectWindow(name, objectType, host))) {
    ShowInFront(open);
    return open;
  }
  TfmBaseServObject *editor = create();
  if (!editor->EditObject(name, host))
    return nullptr;
  EnforceEditorsLimit();
  return editor;
}

TfmBaseServObject *NewHostObjectEditor(THost *host, int objectType,
                                       const std::function<TfmBaseServObject *()> &create) {
  TBaseServer *server = GetServerKind();
  if (!host || !server)
    return nullptr;
  TRefreshableMetaCollection *coll = server->GetHostItemsByQDOType(objectType, host, false);
  // The unique name is chosen against the names in the collection, so these are brought up to date
  // first. A host that is not connected cannot be asked, and the names already held have to do.
  if (coll && host->Active())
    coll->RefreshNamesIfNeed();
  const QString name = GenerateUniqueObjectName(coll, HostObjectNameTemplate(objectType));
  TfmBaseServObject *editor = create();
  editor->NewObject(name, host);
  // Applied after the new window is set up, so that it counts towards the limit too.
  EnforceEditorsLimit();
  return editor;
}
