// Renaming through the prompt and dropping from the explorer: the selected
// nodes are checked, confirmed, marked for drop in their collections and
// committed together; only a committed drop removes nodes and tells the
// windows. A declined or failed commit leaves nodes and collections as they
// were.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "shell/DBObjectWindow.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>

namespace {

// Compares addresses only and does not dereference the node it looks for, so it may be asked about
// a node that has already been deleted. Each call may walk the whole tree.
bool NodeInTree(TTreeList *tree, const TTreeListNode *node) {
  if (!tree || !node)
    return false;
  for (TTreeListNode *n = tree->Count() ? tree->Items(0) : nullptr; n; n = n->GetNext())
    if (n == node)
      return true;
  return false;
}

// The stored reports of the program's report table, when the node is it.
int StoredReportCount(TBaseServer *server, TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  if (!eo || !eo->Database() || eo->ObjType() != 2)
    return 0;
  // The cast gives null for a table that does not hold the reports; the loop condition then stops
  // at once and the count stays 0.
  auto *reports =
      qobject_cast<TMetaReports *>(server->GetPseudoCollOfTable(eo->Database(), eo->Name()));
  int count = 0;
  for (int i = 0; reports && i < reports->Count(); ++i)
    if (reports->GetItems(i)->ReportKind() == TMetaReport::DatabaseReportKind)
      ++count;
  return count;
}

} // namespace

// --- rename -----------------------------------------------------------------------------

bool TfmBaseDBExplorer::PromptNewObjectName(const QString &typeName, QString &name) {
  TExplorerTree *tree = CurrentTree();
  // The prompt's text shows the focused node's caption, while the edit field starts with the name
  // passed in. For a database these can differ: its caption is the alias.
  const QString caption = tree && tree->FocusedNode() ? tree->FocusedNode()->Text() : name;
  return InputQueryStr(
      GetMessageString(QStringLiteral("sRenameObject"), QStringLiteral("Rename Object...")),
      GetMessageStringFmt(QStringLiteral("sRenameObjectPrompt"),
                          QStringLiteral("Enter new name for the %s '%s':"), {typeName, caption}),
      name);
}

void TfmBaseDBExplorer::aRenameObjectExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  TExplorerObject *eo = NodeObject(node);
  if (!eo)
    return;
  // Kept before the edit, because a database node's caption is put back from it both after success
  // and after a failure.
  FOldObjName = node->Text();
  const bool database = eo->ObjType() == eoDatabase;
  QString name = database && eo->Database() ? eo->Database()->Name() : eo->Name();
  if (!PromptNewObjectName(Server()->GetObjectName(node->ImageIndex()), name))
    return;
  try {
    // Carries out the rename. An exception goes on to the caller once a database node has its old
    // caption again.
    MainTreeEdited(tree, node, name);
  } catch (...) {
    if (database)
      node->SetText(FOldObjName);
    throw;
  }
  // A database node keeps its alias as caption.
  if (database)
    node->SetText(FOldObjName);
  if (isVisible())
    tree->setFocus();
}

void TfmBaseDBExplorer::RenameNotification(TManagerDatabase *db, const QString &oldName,
                                           const QString &newName, const QString &nameSpace,
                                           int imgIndex) {
  // Two temporary objects that differ only in their name are handed to the overload that takes
  // objects. They are freed when this method returns, so that overload must not keep the pointers.
  auto oldEO = NewExplorerObject();
  oldEO->CreateWithInit(db, imgIndex, oldName, QString(), nameSpace, QString(), QString(), -1);
  auto newEO = NewExplorerObject();
  newEO->CreateWithInit(db, imgIndex, newName, QString(), nameSpace, QString(), QString(), -1);
  RenameNotification(oldEO.get(), newEO.get());
}

void TfmBaseDBExplorer::RenameSchema(TManagerDatabase *db, int imgIndex, const QString &oldName,
                                     const QString &newName) {
  TTreeListNode *node = FindObjectNode(imgIndex, db, QString(), oldName);
  if (!node)
    return;
  node->SetText(newName);
  MoveNodeToItsNamePlace(node);
  if (TExplorerObject *eo = NodeObject(node))
    eo->SetName(newName);
  // Walks on in tree order until a node no longer has the schema node above it. Only objects still
  // carrying the old name as their namespace are changed; others keep theirs.
  for (TTreeListNode *n = node->GetFirstChild(); n && n->HasAsParent(node); n = n->GetNext())
    if (TExplorerObject *eo = NodeObject(n); eo && eo->NameSpace() == oldName)
      eo->SetNameSpace(newName);
}

// --- what may be edited and dropped ---------------------------------------------------------

bool TfmBaseDBExplorer::IsEditObjectEnabled(TExplorerNodeKind kind, bool isManSysObject,
                                            bool isParentManSysObject, TTreeListNode *node) {
  return (kind == enkItem || kind == enkSchemaItem || kind == enkSubItem) && !isManSysObject &&
         !isParentManSysObject && Server()->IsObjectEditable(ExplorerNode(node));
}

// Unlike editing, dropping does not ask whether the object itself is a system one: the unnamed
// parameter is ignored and only a system parent forbids it. This lets a system table such as the
// report table reach ConfirmDrop, which has its own question for it.
bool TfmBaseDBExplorer::IsDropObjectEnabled(TExplorerNodeKind kind, bool, bool isParentManSysObject,
                                            TTreeListNode *node) {
  return (kind == enkItem || kind == enkSchemaItem || kind == enkSubItem) &&
         !isParentManSysObject && Server()->IsObjectDropable(ExplorerNode(node));
}

bool TfmBaseDBExplorer::CanEditFocusedObject() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return false;
  return IsEditObjectEnabled(GetNodeKind(node), IsSystemObjectNode(node),
                             IsSystemObjectNode(node->Parent()), node);
}

bool TfmBaseDBExplorer::CanDropFocusedObject() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return false;
  return IsDropObjectEnabled(GetNodeKind(node), IsSystemObjectNode(node),
                             IsSystemObjectNode(node->Parent()), node);
}

// --- drop -------------------------------------------------------------------------------------

TTreeListNode *TfmBaseDBExplorer::FocusNodeAfterDrop(TTreeList *treeList, int &image) {
  // Picks the node to focus once the drop is done, and must run before it, while selection and
  // siblings are intact. An image other than -1 tells the caller to focus the child folder with
  // that image under the returned node.
  image = -1;
  TTreeListNode *result = nullptr;
  TExplorerNodeKind kind;
  // The assistant lists parts, so the focus is sought in the current tree instead: from a part or
  // its folder it climbs to the object owning them. The level check makes sure that a part has
  // both a parent and a grandparent.
  if (treeList == FtlAssistant) {
    TExplorerTree *tree = CurrentTree();
    result = tree ? tree->FocusedNode() : nullptr;
    if (!result)
      return nullptr;
    kind = GetNodeKind(result);
    if (kind == enkSubItemCategory)
      return result->Parent();
    if (kind == enkSubItem)
      return result->Level() >= 2 ? result->Parent()->Parent() : nullptr;
    return result;
  }
  TTreeListNode *focused = treeList->FocusedNode();
  if (!focused)
    return nullptr;
  if (treeList->SelectionCount() > 1) {
    // The first unselected node wins, searched forward, then backward, then upward. With siblings
    // A, B, C, D and the focus on D, selecting C and D gives B; selecting B and C with the focus
    // on C gives D.
    for (TTreeListNode *n = focused->GetNextSibling(); n && !result; n = n->GetNextSibling())
      if (!n->Selected())
        result = n;
    for (TTreeListNode *n = focused->GetPrevSibling(); n && !result; n = n->GetPrevSibling())
      if (!n->Selected())
        result = n;
    // Every sibling goes: the folder takes the focus, as after the drop of
    // its only node.
    for (TTreeListNode *n = focused->Parent(); n && !result; n = n->Parent())
      if (!n->Selected())
        result = n;
  } else {
    result = focused->GetNextSibling();
    if (!result)
      result = focused->GetPrevSibling();
    if (!result)
      result = focused->Parent();
  }
  if (!result)
    return nullptr;
  // A part or a folder of parts is replaced by the object above it, and the folder is remembered
  // by its image. The caller can then find the folder again after the parts have been refreshed.
  kind = GetNodeKind(result);
  if (kind == enkSubItem) {
    result = result->Parent();
    if (!result)
      return nullptr;
    kind = enkSubItemCategory;
  }
  if (kind == enkSubItemCategory) {
    image = result->ImageIndex();
    result = result->Parent();
  }
  return result;
}

// Returns true also when there was nothing to drop or the user declined. False means that the drop
// did not go through, and errors other than a rollback arrive as exceptions.
bool TfmBaseDBExplorer::DropSelNodes(TTreeList *treeList, bool confirm) {
  if (!treeList)
    return true;
  QList<TTreeListNode *> list;
  if (treeList->SelectionCount() > 1) {
    for (TTreeListNode *node : treeList->SelectedNodes()) {
      if (!NodeObject(node))
        break;
      list << node;
    }
  } else if (TTreeListNode *node = treeList->FocusedNode(); node && NodeObject(node)) {
    list << node;
  }
  if (list.isEmpty())
    return true;
  // One commit covers the whole list, so all nodes must share the first node's database. A mixed
  // selection drops nothing.
  TExplorerObject *first = NodeObject(list.first());
  TManagerDatabase *db = first->Database();
  for (TTreeListNode *node : list)
    if (NodeObject(node)->Database() != db)
      return true;
  QString hostName, port;
  TDBConnectionType connectionType = dbctDirect;
  // Objects without a database belong to a host and are committed through it, so they must agree
  // on host name and port. Without a host name there is nothing to commit to.
  if (!db) {
    hostName = first->HostName();
    port = first->HostPort();
    connectionType = first->HostConnectionType();
    if (hostName.isEmpty())
      return true;
    for (TTreeListNode *node : list)
      if (NodeObject(node)->HostName() != hostName || NodeObject(node)->HostPort() != port)
        return true;
  }
  if (!ConfirmDrop(list, confirm))
    return true;
  int image = -1;
  // Chosen before the drop, which deletes the nodes this choice is based on.
  TTreeListNode *focus = FocusNodeAfterDrop(treeList, image);
  const bool dropped = DropNodeObjects(list, db, hostName, port, connectionType);
  // For a drop from the assistant the focus node was taken from the current tree, so it must be
  // looked for there. The check is needed because the drop may have removed that node as well.
  TTreeList *tree = treeList == FtlAssistant ? CurrentTree() : treeList;
  if (dropped && focus && NodeInTree(tree, focus)) {
    tree->ClearSelectionOfNodes();
    if (image >= 0)
      if (TTreeListNode *folder = FindChildByImage(focus, image))
        focus = folder;
    FocusAndSelectNode(focus);
  }
  return dropped;
}

bool TfmBaseDBExplorer::ConfirmDrop(QList<TTreeListNode *> &list, bool confirm) {
  TBaseServer *server = Server();
  // Goes backwards so that removing an entry does not shift those still to be visited. The
  // question about stored reports is asked even when confirm is false, and a refusal takes out
  // only that table.
  for (int i = list.size() - 1; i >= 0; --i) {
    TTreeListNode *node = list[i];
    if (!IsSystemObjectNode(node) || StoredReportCount(server, node) == 0)
      continue;
    const QString name = NodeObject(node)->Name();
    if (MessageDlgEx(GetMessageStringFmt(
                         QStringLiteral("sReportTableNotEmpty"),
                         QStringLiteral("'%s' table is the reports repository and not empty.\r\n"
                                        "All reports from '%s' table will be lost if you drop "
                                        "this table.\r\nDrop this table anyway?"),
                         {name, name}),
                     mtWarning, MsgDlgButton(mbYes) | MsgDlgButton(mbNo), 0) != mrYes)
      list.removeAt(i);
  }
  if (list.isEmpty())
    return false;
  // The kind for the question is the base image all nodes share, or -1 for a mixture: base images
  // 2 and 2 give 2, while 2 and 30 give -1.
  bool allSystem = true;
  int kind = GetBaseImageIndex(list.first()->ImageIndex());
  for (TTreeListNode *node : list) {
    allSystem = allSystem && IsSystemObjectNode(node);
    if (GetBaseImageIndex(node->ImageIndex()) != kind)
      kind = -1;
  }
  // A list made up of system nodes only gets no general question, whatever confirm says.
  if (allSystem || !confirm)
    return true;
  return ConfirmDropObjects(kind, list.size() > 1, NodeObject(list.first())->FullName());
}

// An object that is null or stands in no such collection counts as done. This implementation does
// not return false, but DropNodeObjects treats false as a reason to abandon the whole drop.
bool TfmBaseDBExplorer::RemoveDroppedObject(TMetaNamedItem *object) {
  auto *collection = qobject_cast<TMetaCollection *>(object ? object->Collection() : nullptr);
  if (!collection)
    return true;
  collection->Delete(collection->IndexOf(object), true);
  return true;
}

void TfmBaseDBExplorer::CommitDrop(TManagerDatabase *db, const QList<TTreeListNode *> &) {
  if (db)
    db->Commit();
}

// Works in stages: reread the names, close windows and mark objects, commit, then clean up the
// tree. Returns true if something was dropped or found already gone, and false if nothing was or
// the commit was rolled back; other errors are rethrown.
bool TfmBaseDBExplorer::DropNodeObjects(const QList<TTreeListNode *> &list, TManagerDatabase *db,
                                        const QString &hostName, const QString &port,
                                        TDBConnectionType connectionType) {
  TBaseServer *server = Server();
  QList<TRefreshableMetaCollection *> collections;
  QList<TTreeListNode *> marked;
  QList<TMetaObject *> owners;
  // Takes back the marks by reading the names again, for whichever collections have been recorded
  // by the time of the call. Its own errors are swallowed so that the failure that led here is the
  // one reported.
  auto reloadNames = [&collections] {
    for (TRefreshableMetaCollection *collection : collections)
      try {
        collection->RefreshNames();
      } catch (const std::exception &) {
      }
  };
  // Objects are looked up anew at each stage instead of being kept, because the names are reread
  // in between. Kinds 31 and 32 are found through the database by display name, the rest through
  // the server.
  auto find = [&](TExplorerObject *eo) -> TMetaNamedItem * {
    return eo->ObjType() == 31 || eo->ObjType() == 32
               ? (db ? db->FindReport(eo->DisplayName(), eo->ObjType()) : nullptr)
               : server->FindObject(eo, db);
  };
  // Names read earlier may hold objects another session dropped since: the
  // names are read again first, so that one of them gone does not fail the
  // drop of the others; it is reported and leaves the tree.
  QList<TTreeListNode *> gone;
  // Restored on every way out, exceptions included.
  const QScopedValueRollback dropping(FDroppingObjects, true);
  if (db) {
    QList<TRefreshableMetaCollection *> reread;
    for (TTreeListNode *node : list) {
      TExplorerObject *eo = NodeObject(node);
      if (eo->ObjType() == 31 || eo->ObjType() == 32 || server->IsSubObject(eo->ObjType()))
        continue;
      TMetaNamedItem *object = find(eo);
      auto *collection =
          qobject_cast<TRefreshableMetaCollection *>(object ? object->Collection() : nullptr);
      // Ten tables from one collection cause a single reread.
      if (!collection || reread.contains(collection))
        continue;
      reread << collection;
      try {
        collection->RefreshNames();
      } catch (const std::exception &) {
        // the drop itself tells what the server says
      }
    }
    // Only after a reread does a failed lookup mean that the object is gone. Reports and parts of
    // objects are not judged here; if one cannot be found, the marking loop passes over it.
    if (!reread.isEmpty())
      for (TTreeListNode *node : list) {
        TExplorerObject *eo = NodeObject(node);
        if (eo->ObjType() != 31 && eo->ObjType() != 32 && !server->IsSubObject(eo->ObjType()) &&
            !find(eo))
          gone << node;
      }
  }
  try {
    for (TTreeListNode *node : list) {
      if (gone.contains(node))
        continue;
      TExplorerObject *eo = NodeObject(node);
      TMetaNamedItem *object = find(eo);
      auto *collection =
          qobject_cast<TRefreshableMetaCollection *>(object ? object->Collection() : nullptr);
      if (!collection)
        continue;
      const bool report = eo->ObjType() == 31 || eo->ObjType() == 32;
      // Without the entry point the report's window cannot be looked for; this is noted and the
      // report is still marked for drop.
      if (report && !ExplorerEntryPoints().FindReportWindow) {
        MissingEntry(QStringLiteral("FindReportWindow"), eo->DisplayName());
      } else if (QWidget *window =
                     report ? ExplorerEntryPoints().FindReportWindow(eo->DisplayName(),
                                                                     eo->ObjType(), db)
                            : FindWindowOfObject(eo)) {
        // An editor that refuses to close, or whose user keeps the object, keeps it.
        QPointer<QWidget> alive(window);
        // The flag tells the window that it is closing because of a drop, and the window may clear
        // it to keep the object. It has to be set before the close and read after it.
        auto *objectWindow = dynamic_cast<IDBObjectWindow *>(window);
        if (objectWindow)
          objectWindow->SetIsDropObj(true);
        const bool closed = window->close();
        // A window destroyed by its own closing counts as agreeing; the guarded pointer keeps the
        // flag from being read through a dead one. Windows of other types are judged by the result
        // of the close alone.
        const bool agreed = !objectWindow || !alive || objectWindow->IsDropObj();
        if (objectWindow && alive)
          objectWindow->SetIsDropObj(false);
        // Only this node is left out; the rest of the list goes on.
        if (!closed || !agreed)
          continue;
      }
      if (!RemoveDroppedObject(object)) {
        reloadNames();
        return false;
      }
      if (!collections.contains(collection))
        collections << collection;
      // Parts of a table are dropped with the table's commit.
      if (auto *metaCollection = qobject_cast<TMetaCollection *>(collection))
        if (TMetaObject *owner = metaCollection->OwnerObject();
            owner && owner != db && !owners.contains(owner))
          owners << owner;
      marked << node;
    }
  } catch (...) {
    reloadNames();
    throw;
  }
  auto reportGone = [&] {
    if (gone.isEmpty())
      return;
    QStringList names;
    // Stays empty, since parts of objects are never put among the gone, so no refresh of parts has
    // to follow as it does after a normal drop.
    QMap<QString, int> refreshed;
    bool notified = false;
    // Fetched before the loop, which may delete the first node.
    TTreeList *tree = gone.first()->TreeList();
    for (TTreeListNode *node : gone) {
      names << NodeObject(node)->FullName();
      if (NodeInTree(tree, node))
        DeleteNodeFromTree(node, &refreshed, notified);
    }
    ShowInformation(GetMessageStringFmt(
        QStringLiteral("sObjectsAlreadyDropped"),
        QStringLiteral("These objects were no longer on the server: %s."),
        {names.join(QStringLiteral(", "))}));
  };
  // Objects found already gone count as success, so the caller still moves the focus. With neither
  // marked nor gone nodes nothing happened, and the result is false.
  if (marked.isEmpty()) {
    reportGone();
    return !gone.isEmpty();
  }
  try {
    // The database goes first, then each owner once. The owner list leaves out the database
    // itself, so it is not committed twice.
    if (db) {
      CommitDrop(db, marked);
      for (TMetaObject *owner : owners)
        owner->Commit();
    } else
      DoDropHostCommit(hostName, port, connectionType, marked);
  } catch (const ETransactionRollback &) {
    // A rollback ends quietly with false, and the nodes stay where they are.
    reloadNames();
    return false;
  } catch (...) {
    reloadNames();
    // The statements before the one the server refused have run: what they
    // dropped is no longer on the server and leaves the tree.
    if (db) {
      // The names have just been reread, so an object that can no longer be found was really
      // dropped. Reports and parts are left out of this test and keep their nodes.
      QMap<QString, int> refreshed;
      bool notified = false;
      TTreeList *source = marked.first()->TreeList();
      for (TTreeListNode *node : marked) {
        TExplorerObject *eo = NodeObject(node);
        if (eo && !server->IsSubObject(eo->ObjType()) && eo->ObjType() != 31 &&
            eo->ObjType() != 32 && NodeInTree(source, node) && !find(eo))
          DeleteNodeFromTree(node, &refreshed, notified);
      }
    }
    throw;
  }
  // Runs before the loop below, while the marked nodes have not yet been deleted by it.
  AfterDropNodes(marked, collections);
  // Both values are shared by all calls in the loop, so each parent is refreshed once and the
  // windows are notified once for the batch.
  QMap<QString, int> refreshed;
  bool wasNotification = false;
  TTreeList *source = marked.first()->TreeList();
  for (TTreeListNode *node : marked) {
    // A node may have gone with a dropped parent.
    if (NodeInTree(source, node))
      DeleteNodeFromTree(node, &refreshed, wasNotification);
  }
  // The key is the parent's name followed by its type number, so the digits are cut off again by
  // their length. Name T12 with type 2 gives the key T122; chopping one character restores T12.
  for (auto it = refreshed.cbegin(); it != refreshed.cend(); ++it) {
    QString name = it.key();
    name.chop(QString::number(it.value()).size());
    RefreshSubObjects(name, it.value(), db);
  }
  reportGone();
  return true;
}

void TfmBaseDBExplorer::DeleteNodeFromTree(TTreeListNode *node, QMap<QString, int> *refreshedObjs,
                                           bool &wasNotification) {
  TExplorerObject *nodeEO = NodeObject(node);
  if (!nodeEO)
    return;
  TBaseServer *server = Server();
  // A copy, because the node's own object may go with the node while its data is needed to the end
  // of this method.
  auto eo = NewExplorerObject();
  eo->Assign(nodeEO);
  TManagerDatabase *db = eo->Database();
  const bool systemReportTable = IsSystemObjectNode(node) && eo->ObjType() == 2;
  TTreeListNode *mainNode = node;
  // A node in the assistant or among the favorites is not the object's main node, which is looked
  // up by identity and may be missing. The assistant's node is deleted here, a favorite as one of
  // the copies below.
  if (node->TreeList() == FtlAssistant || GetNodeCategory(node) == 187) {
    if (node->TreeList() == FtlAssistant)
      node->Delete();
    mainNode = GetObjectNode(db, eo->ObjType(), eo->NameSpace(), eo->DisplayName());
  }
  QList<TTreeListNode *> copies;
  FindFavoriteObjectCopies(copies, db, eo->FullName(), eo->ObjType());
  // The main node is spared here, as its removal below also has to deal with its parent.
  for (TTreeListNode *copy : copies)
    if (copy != mainNode)
      NodeDeleted(copy, true);
  auto removeNode = [this](TTreeListNode *n) {
    // Read first, because the node cannot be asked for its parent after its removal.
    TTreeListNode *parent = n->Parent();
    NodeDeleted(n, true);
    AfterNodeRemoved(parent);
  };
  if (server->IsSubObject(eo->ObjType())) {
    const QString key = eo->ParentDisplayName() + QString::number(eo->ParentObjType());
    // Three columns dropped from one table lead to one cascade refresh. The entry made here also
    // tells DropNodeObjects whose parts to refresh at the end; that refresh is what updates parts
    // that are not database objects themselves.
    if (refreshedObjs && !refreshedObjs->contains(key)) {
      CascadeRefresh(eo->ParentDisplayName(), ImageIndexToObjectType(eo->ParentObjType()),
                     ImageIndexToObjectType(eo->ObjType()));
      refreshedObjs->insert(key, eo->ParentObjType());
    }
    if (server->IsDBObject(eo->ObjType())) {
      if (mainNode)
        removeNode(mainNode);
      // A trigger stands under its table and in the database's folder of its
      // kind; dropped from either place it leaves both. Looked up after the
      // removal, which may have taken it as a copy.
      if (TTreeListNode *inFolder =
              GetObjectNode(db, eo->ObjType(), eo->NameSpace(), eo->DisplayName()))
        removeNode(inFolder);
    }
    return;
  }
  // Dropping the table that stores the reports takes the reports along, so their windows are
  // released before the report folder is refreshed.
  if (systemReportTable &&
      qobject_cast<TMetaReports *>(server->GetPseudoCollOfTable(db, eo->Name()))) {
    if (ExplorerEntryPoints().ReleaseReportWindows)
      ExplorerEntryPoints().ReleaseReportWindows(db);
    else
      MissingEntry(QStringLiteral("ReleaseReportWindows"), db ? db->Alias() : QString());
    RefreshObjectTypeNode(31, db, false, true, true, false, true);
  }
  // Only the first object of a batch notifies. A failure is shown but still counts as the
  // notification, and the node is removed all the same.
  if (!wasNotification) {
    try {
      const int type = ImageIndexToObjectType(eo->ObjType());
      NotifyObjectChanged(eo->FullName(), type, type);
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
    wasNotification = true;
  }
  if (mainNode)
    removeNode(mainNode);
}

// Drops the database that the focused node's object belongs to. The node's own kind is not tested
// here, so callers must see to it. Errors are shown, not passed on.
void TfmBaseDBExplorer::DropDB() {
  TExplorerTree *tree = CurrentTree();
  TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr);
  if (!eo || !eo->Database())
    return;
  try {
    Server()->DropDatabase(eo->Database(), true, true);
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}
