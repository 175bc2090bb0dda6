/*
 * Finds what database objects depend on and what depends on them, and shows the results in a tree
 * with a DDL pane. The thread class loads the object lists, asks each object for its dependencies
 * and reports them one by one. The frame's AddDependency turns a name and kind into a tree node,
 * looking in its own database, in another one that it may first register and connect, or on the
 * host for a federated server. Nodes for host objects carry no database, and the selection and
 * double-click handlers use that to part them from ordinary objects, which go to the base class.
 */
#include "objecteditors/DependencyFm.h"

#include "appcore/BaseServer.h"
#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "frames/DDLFrame.h"
#include "frames/FrameExplorerLinks.h"
#include "frames/MyDepTreeF.h"
#include "frames/TreeCountCell.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaPartitions.h"
#include "metadata/ServObjMeta.h"
#include "frames/CommonFunx.h"
#include "shell/ConnectionWait.h"
#include "platform/ui/TreeList.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// --- the thread ---------------------------------------------------------------

std::unique_ptr<TMetaRepository> TMyDependencyThread::CreateRepository() {
  return std::make_unique<TMyRepository>();
}

// For a TMyDatabase the collection passed in is not used: the whole set of lists below is loaded
// instead, since names in one list may be referred to from another. Any other database takes the
// inherited path.
void TMyDependencyThread::RefreshCollections(TRefreshableMetaCollection *collection) {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  if (!db) {
    TDependencyThread::RefreshCollections(collection);
    return;
  }
  // The user-defined functions too: a routine's or view's call of one is
  // known only by the list's names.
  const QList<TRefreshableMetaCollection *> lists = {
      db->Tables(), db->Views(), db->Procedures(), db->Functions(), db->Events(), db->UDFs()};
  for (TRefreshableMetaCollection *list : lists) {
    // Termination is tested between lists, so a stop request waits at most for the list being
    // read.
    if (Terminated())
      return;
    // Each hook is matched by an unhook, also when the refresh throws; the exception then travels
    // on to the caller and the remaining lists are not read.
    HookRefresh(list);
    try {
      list->RefreshIfNeed();
    } catch (...) {
      UnhookRefresh(list);
      throw;
    }
    UnhookRefresh(list);
  }
}

// Reports the dependencies of one object; an item that does not implement IMyDependedObject is
// passed over.
void TMyDependencyThread::ProcessObject(TMetaNamedItem *item) {
  auto *depended = dynamic_cast<IMyDependedObject *>(item);
  if (!depended)
    return;
  TMyDepInfoList dependents, dependsOn;
  depended->GetDependency(dependents, dependsOn, false);
  auto report = [this](const TMyDepInfoList &list, int side) {
    for (const auto &info : list) {
      if (Terminated())
        return;
      ReportDependency(info->ObjDataBase(), info->ObjName(), info->ObjectType(), info->ParentName(),
                       side);
    }
  };
  // Each test excludes the opposite view: dtDependOn drops the dependents, dtDependent drops the
  // other list, and any further view type gets both. Side -1 marks a dependent and 0 an object
  // depended on.
  if (ViewType() != dtDependOn)
    report(dependents, -1);
  if (ViewType() != dtDependent)
    report(dependsOn, 0);
}

// --- the frame ----------------------------------------------------------------

TDependencyFrame::TDependencyFrame(QWidget *parent, TDependencyType viewType)
    : TBaseDependencyFrame(parent, viewType) {
  FfrmDDL = CreateFrame<TDDLFrame>(paDDL());
  FfrmDDL->setObjectName(QStringLiteral("frmDDL"));
  // The cast is unchecked, so the base class must give paDDL a QVBoxLayout. Stretch 1 hands the
  // spare height to the DDL frame.
  static_cast<QVBoxLayout *>(paDDL()->layout())->addWidget(FfrmDDL, 1);
}

TDependencyThread *TDependencyFrame::CreateThread() {
  return new TMyDependencyThread(this);
}

TBaseDDLFrame *TDependencyFrame::GetDDLFrame() {
  return FfrmDDL;
}

// Finds an object by name in a database, reading names first where needed. A null database gives
// null, so the result of OtherDatabase can be passed straight in.
TMetaNamedItem *TDependencyFrame::FindObjectByDepKind(TMyDatabase *database, TMyDepObjType kind,
                                                      const QString &name) {
  if (!database)
    return nullptr;
  auto find = [&](TRefreshableMetaCollection *list) -> TMetaNamedItem * {
    list->RefreshNamesIfNeed();
    return list->FindByName(name);
  };
  switch (kind) {
  case mdotTable:
  case mdotView:
    // Tables are searched before views for both kinds, so a view that was reported as a table is
    // still found.
    if (TMetaNamedItem *table = find(database->Tables()))
      return table;
    return find(database->Views());
  case mdotTrigger: {
    TMyTriggerList *triggers = database->TriggerList();
    triggers->RefreshNamesIfNeed();
    TMyTriggerItem *entry = triggers->FindByName(name);
    // The list holds entries that refer to triggers, so the trigger itself is taken from the
    // entry.
    return entry ? entry->GetTrigger() : nullptr;
  }
  case mdotProcedure:
  case mdotFunction:
  case mdotUDF:
    if (TMetaNamedItem *procedure = find(database->Procedures()))
      return procedure;
    if (TMetaNamedItem *function = find(database->Functions()))
      return function;
    return find(database->UDFs());
  case mdotEvent:
    return find(database->Events());
  default:
    return nullptr;
  }
}

// Returns a connected database of the given name on the same host and port as the frame's own, or
// null. It may ask the user twice, first to register the database and then to connect it; a
// refusal of either ends in null.
TMyDatabase *TDependencyFrame::OtherDatabase(const QString &name) {
  auto *own = qobject_cast<TMyDatabase *>(Database());
  TMetaRepository *repository = own ? own->Repository() : nullptr;
  if (!repository)
    return nullptr;
  auto lookup = [&] {
    return qobject_cast<TMyDatabase *>(
        repository->Databases()->FindDatabase(name, own->Host(), own->Port(), dbctDirect));
  };
  TMyDatabase *other = lookup();
  if (!other) {
    if (!ConfirmYesNoDefault(
            GetMessageString(QStringLiteral("sDepNonRegDB"),
                             QStringLiteral("There are dependencies in unregistered database. "
                                            "Would you like to register that database?")),
            true))
      return nullptr;
    if (!FrameExplorerLinks().RegisterNewDatabase)
      return nullptr;
    // This object only carries the settings and dies with the block. Login and password come from
    // the frame's own database because the host and port are the same.
    TMyDatabase registration;
    registration.SetHost(own->Host());
    registration.SetPort(own->Port());
    registration.SetLogin(own->Login());
    registration.SetPassword(own->Password());
    registration.SetName(name);
    registration.SetAlias(name);
    FrameExplorerLinks().RegisterNewDatabase(&registration, true);
    // The repository is searched again to get its own registered object, and null here means the
    // registration did not take place.
    other = lookup();
    if (!other)
      return nullptr;
  }
  if (!other->Active()) {
    if (!ConfirmYesNoDefault(
            GetMessageString(QStringLiteral("sDepNonConnectedDB"),
                             QStringLiteral("There are dependencies in another database. Would "
                                            "you like to connect that database?")),
            true))
      return nullptr;
    // The explorer's link is preferred when it is set; otherwise the database is connected
    // directly.
    if (FrameExplorerLinks().ConnectDatabase)
      FrameExplorerLinks().ConnectDatabase(other);
    else
      other->Connect();
  }
  // Returning from the connect call does not prove success, so the state is asked once more.
  return other->Active() ? other : nullptr;
}

// Adds a host node, a folder under it and the federated server inside. It relies on AddDependency
// having ruled out a null database and server kind.
void TDependencyFrame::AddFederatedServer(const QString &name, TTreeList *tree) {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  TBaseServer *server = GetServerKind();
  TServObjHost *host = HostList().FindByDatabase(db);
  if (!host || !host->Active()) {
    if (!ConfirmYesNo(
            GetMessageStringFmt(QStringLiteral("sNotActiveServerConnect"),
                                QStringLiteral("The server '%s' is not active. Do you "
                                               "wish to connect to the server right now?"),
                                {GetDatabaseHostDisplayName(db)})))
      return;
    // A host missing from the list is taken from the database itself, so there is something to
    // connect.
    TServObjHost *target = host ? host : db->GetHostObject();
    // The frame connects the host itself, waiting for its server off the
    // window's thread under the waiting panel with Cancel over the page: the
    // explorer connects nothing when it does not show hosts. The explorer
    // then loads the host's Server Objects.
    try {
      if (target && !target->Active() &&
          !ConnectWithWaitingPanel(this, target,
                                   GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                       QStringLiteral("Connecting to %s..."),
                                                       {GetHostDisplayName(target)})))
        return;
    } catch (const EAbort &) {
      // EAbort ends the work without a message, unlike the other exceptions below.
      return;
    } catch (...) {
      ShowErrorMessage(ExceptionMessage(std::current_exception()));
      return;
    }
    if (target && target->Active())
      ConnectHostForFrames(target);
    // Looked up again because the host may have entered the list, or become active, only through
    // the steps above.
    host = HostList().FindByDatabase(db);
    // Its servers cannot be read on a host that is still not connected.
    if (!host || !host->Active())
      return;
  }
  constexpr int serverImage = 343;
  constexpr int serverFolderImage = 344;
  TMetaNamedItem *found = nullptr;
  try {
    TRefreshableMetaCollection *servers =
        server->GetHostItemsByQDOType(ImageIndexToObjectType(serverImage), host);
    if (servers) {
      servers->RefreshNamesIfNeed();
      found = FindHostItemByName(servers, name);
    }
  } catch (const Exception &) {
    found = nullptr; // an unreadable list shows the host without the server
  }
  TTreeListNode *hostNode = tree->Add();
  InitNode(hostNode, 11, GetHostDisplayName(host));
  TTreeListNode *folder = hostNode->AddChild();
  InitNode(folder, serverFolderImage, QString());
  // Without a match the host and its empty folder still show where the server was looked for.
  if (!found)
    return;
  TTreeListNode *serverNode = folder->AddChild();
  InitNode(serverNode, serverImage, found->Name());
  // The object is described by the host's name, port and connection type, which is what
  // FindHostObject later gets to find the server again in tlOnObjChangeNode.
  auto object =
      TExplorerObject::MakeForHostObject(host->Name(), host->Port(), host->DBConnectionType());
  object->SetName(found->Name());
  object->SetObjType(serverImage);
  SetNodeObject(serverNode, std::move(object));
}

void TDependencyFrame::AddDependency(const QString &name, const QString &parentName,
                                     TTreeList *tree, int kind) {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  TBaseServer *server = GetServerKind();
  const auto type = TMyDepObjType(kind);
  if (!db || !server)
    return;
  // Handled before the database names are compared, because a federated server is looked up on the
  // host and not in a database.
  if (type == mdotFederatedServer) {
    AddFederatedServer(name, tree);
    return;
  }
  TMetaNamedItem *object = nullptr;
  // An empty FDbName means the frame's own database, and case is ignored: "Sales" and "sales"
  // count as the same one. A different database is followed only if ShowDepsFromOtherDB allows it.
  if (!FDbName.isEmpty() && FDbName.compare(db->Name(), Qt::CaseInsensitive) != 0) {
    if (!ShowDepsFromOtherDB())
      return;
    object = FindObjectByDepKind(OtherDatabase(FDbName), type, name);
  } else {
    const int image = MyDepKindImage(type);
    // A negative image means the kind has no object type to look up, so nothing is added.
    if (image < 0)
      return;
    object = server->GetItemByQDOType(ImageIndexToObjectType(image), db, name, parentName,
                                      QString(), QString());
  }
  if (!object)
    return;
  AddObjectNode(tree, GetCategoryNode(tree, object), false, object);
}

void TDependencyFrame::tlOnObjCustomDrawDataCell(TTreeList *tree, QPainter *painter,
                                                 const QStyleOptionViewItem &option,
                                                 TTreeListNode *node, bool &done) {
  // The option is const, so a copy takes the bold font used for nodes with image index 0.
  QStyleOptionViewItem cell(option);
  cell.font.setBold(node->ImageIndex() == 0);
  TBaseServer *server = GetServerKind();
  const bool folder = server && node->ImageIndex() != 0 && server->IsFolder(node->ImageIndex());
  // A count is drawn only for folders that have children; an empty folder looks like a plain node.
  // Both branches set done, as the cell has been painted by then.
  if (!folder || node->Count() == 0) {
    tree->DefaultDrawCell(painter, cell, tree->Model()->IndexOf(node));
    done = true;
    return;
  }
  DrawCountedCell(tree, painter, cell, node);
  done = true;
}

void TDependencyFrame::tlOnObjChangeNode(TTreeList *tree, TTreeListNode *node) {
  TExplorerObject *object = NodeObject(node);
  TBaseServer *server = GetServerKind();
  if (!object || object->Database() || !server || !server->IsHostObject(object->ObjType())) {
    TBaseDependencyFrame::tlOnObjChangeNode(tree, node);
    return;
  }
  const TServObjAdapter *adapter = server->GetServerObjectAdapterClass();
  // The pane is emptied and detached from its database before the lookup, so that no DDL of the
  // previous node remains if the lookup fails or finds nothing.
  ClearDDL();
  FfrmDDL->SetDatabase(nullptr);
  try {
    // The host may have gone since the analysis: the pane then says why.
    auto *item = qobject_cast<TMetaObject *>(server->FindHostObject(object, true));
    if (!item || !adapter)
      return;
    // The item is refreshed before its definition is read, so the pane shows the current state on
    // the host.
    adapter->Refresh(item);
    FfrmDDL->SetText(adapter->GetShownDefinition(item));
  } catch (const Exception &e) {
    FfrmDDL->Info(e.Message());
  }
  frmDDLCapt()->setText(GetMessageStringFmt(QStringLiteral("sDepndDDLCapt"),
                                            QStringLiteral(" [%s]"), {object->Name()}));
}

void TDependencyFrame::tlOnObjDblClick(TTreeList *tree, TTreeListNode *node) {
  TExplorerObject *object = NodeObject(node);
  if (object && !object->Database()) {
    // An object without a database ends here even when no link is set, so the inherited handler
    // never gets one.
    if (FrameExplorerLinks().OpenHostObject)
      FrameExplorerLinks().OpenHostObject(object);
    return;
  }
  TBaseDependencyFrame::tlOnObjDblClick(tree, node);
}
