// The states and captions of the explorer's actions, from the focused node
// of the current tree, in one pass; the captions that name the focused
// object only when the node's signature or the selection size changed.

#include "shell/explorer/BaseDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/core/ObjectKindImages.h"
#include "frames/CommonFunx.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/Splitter.h"
#include "shell/explorer/ExplorerDatabase.h"

#include <QAction>

void TfmBaseDBExplorer::DoUpdateActions() {
  TBaseForm::DoUpdateActions();
  UpdateActions();
}

// Reads the focused node once and derives every state from it. The tree and the node may both be
// null; kind, category and image then have neutral values, and conditions that use the node test
// it first. The context menus call this too, since they decide what to show from the enabled
// states set here.
void TfmBaseDBExplorer::UpdateActions() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  const TExplorerNodeKind kind = GetNodeKind(node);
  const int category = node ? GetNodeCategory(node) : -1;
  const int image = node ? node->ImageIndex() : -1;
  TExplorerObject *eo = NodeObject(node);
  TBaseServer *server = Server();
  const bool ownGroup =
      FNavBar->ActiveGroup() != FnbgWindowsList && FNavBar->ActiveGroup() != FnbgProjects;
  QList<int> system;
  GetSystemObjectTypes(system);
  // The explorer object's name is preferred; the node's text serves only nodes without an object.
  // In the windows list and the projects group no node counts as a system one.
  const bool sysNode = ownGroup && node && system.contains(image) &&
                       server->IsManagerSysObject(eo ? eo->DisplayName() : node->Text());
  // Nodes that belong to another object: what may be done with them depends on their parent, which
  // the next condition examines.
  const bool partKind = kind == enkSubItemCategory || kind == enkSubItem ||
                        (kind == enkItem && eo && server->IsSubObject(eo->ObjType()));
  // The parent type must lie in 0 to 255 before it is looked up: -1 or 256 gives false.
  const bool sysParent = partKind && eo && eo->ParentObjType() >= 0 && eo->ParentObjType() < 256 &&
                         system.contains(eo->ParentObjType()) &&
                         server->IsManagerSysObject(eo->ParentDisplayName());
  const QList<TTreeListNode *> selected = tree ? tree->SelectedNodes() : QList<TTreeListNode *>();
  const bool multi = selected.size() > 1;
  // One such node is enough to refuse the drop for the whole selection. It is looked for only when
  // several nodes are selected and the focused one has category 29.
  bool multiFolders = false;
  if (multi && category == 29)
    for (TTreeListNode *n : selected)
      multiFolders = multiFolders || n->ImageIndex() == 8;
  // A name without an action is passed over, so the calls below need no test of their own.
  auto enable = [this](const char *name, bool on) {
    if (QAction *action = Action(QLatin1String(name)))
      action->setEnabled(on);
  };
  const bool objectKind = kind == enkItem || kind == enkSchemaItem || kind == enkSubItem;

  enable("aEditObject", node && IsEditObjectEnabled(kind, sysNode, sysParent, node));
  enable("aRenameObject", node && IsRenameAllowed(node) && !sysNode && !sysParent);
  // With several nodes selected, the kind is that of the focused node, but the server is asked
  // about the first selected one. A single database node can be dropped without further questions;
  // other single nodes go through IsDropObjectEnabled.
  bool drop = false;
  if (multi)
    drop = objectKind && !sysParent && !multiFolders &&
           server->IsObjectDropable(ExplorerNode(selected.first()));
  else if (kind == enkDatabase && node)
    drop = true;
  else
    drop = node && IsDropObjectEnabled(kind, sysNode, sysParent, node);
  enable("aDropObject", drop);
  // Depends on the order of TExplorerNodeKind: kinds up to enkSubItem qualify here, and those from
  // enkDatabase on have registration info below. A new kind must be placed in the enumeration with
  // both comparisons in mind.
  bool create = node && kind <= enkSubItem;
  if (create && (kind == enkCategory || kind == enkSchemaCategory))
    create = server->IsDBObject(category) || server->IsHostObject(category);
  // Nothing can be added inside a system object.
  if (create && (kind == enkSubItemCategory || kind == enkSubItem))
    create = !sysParent;
  enable("aNewObject", create && server->IsObjectCreatable(ExplorerNode(node)));
  enable("aDeleteObject", (category == 29 || category == 187) &&
                              (kind == enkItem || kind == enkSchemaItem || kind == enkFolder));
  const bool registrationInfo = node && ownGroup && tree != FProjectsTree && kind >= enkDatabase &&
                                CanShowRegistrationInfo(node) &&
                                FNavBar->ActiveGroup() == FnbgAllDB;
  enable("aDBRegInfo", registrationInfo);
  enable("aDropDB", registrationInfo);
  enable("aHostRegInfo", IsHostRegistrationSupported() && kind == enkServer);
  enable("aUnregisterHost", tree && tree != FProjectsTree && node);
  enable("aRegisterHost", tree != FProjectsTree);
  if (tree && node) {
    // Sets the three actions of the other branch, and also the Register action and the connection
    // captions. Without a node those two keep their last state.
    UpdateConnectionActions(eo, kind);
  } else {
    enable("aConnectToDb", false);
    enable("aDisconnectFromDB", false);
    enable("aUnregisterDB", false);
  }
  enable("aTestConnect", node && CanTestConnection(node));
  enable("aTruncateTable", eo && eo->ObjType() == 2);
  if (QAction *toggle = Action(QStringLiteral("aToggleSQLA")))
    toggle->setChecked(FspBottom && FspBottom->IsOpened());
  if (QAction *hide = Action(QStringLiteral("aHideDisconnected")))
    hide->setChecked(FDisconnectedInvisible);
  UpdateExtraActions(node);

  // Kind, image and text are run together: a node of kind 3 with image 2 and text ORDERS gives
  // "32ORDERS". A change in one of them, such as a rename, brings new captions. Without a node the
  // signature is empty.
  const QString signature =
      node ? QString::number(int(kind)) + QString::number(image) + node->Text() : QString();
  // The selection can grow while the focus stays on the same node, so its change is flagged
  // separately; otherwise a caption with a count would go stale.
  if (signature != FObjSignature || FMainTreeSelectionCountChanged) {
    FObjSignature = signature;
    FMainTreeSelectionCountChanged = false;
    UpdateActionCaptions(node, kind);
  }
  if (node)
    UpdateRefreshCaption(node, kind, category);
}

void TfmBaseDBExplorer::UpdateActionCaptions(TTreeListNode *node, TExplorerNodeKind kind) {
  int captionKind = -1;
  // A category node shows a folder icon, which is mapped to the icon of its items, so a category
  // and its items lead to the same object kind in the captions. Without a node it is -1.
  if (node)
    captionKind = kind == enkCategory || kind == enkSchemaCategory || kind == enkSubItemCategory
                      ? FolderIconToItemIcon(node->ImageIndex())
                      : node->ImageIndex();
  TExplorerObject *eo = NodeObject(node);
  const bool objectNode = kind == enkItem || kind == enkSchemaItem || kind == enkSubItem;
  // Only nodes that stand for an object put a name into the captions; a category or a database
  // leaves it empty.
  const QString name = eo && objectNode ? eo->DisplayNameWONameSpace() : QString();
  TExplorerTree *tree = CurrentTree();
  const int count = tree ? tree->SelectionCount() : 0;
  auto caption = [this](const char *action, const QString &text) {
    if (QAction *a = Action(QLatin1String(action)))
      a->setText(text);
  };
  if (count > 1 && IsMultiEditAllowed(tree))
    caption("aEditObject",
            GetMessageStringFmt(QStringLiteral("sEditSelObjects"),
                                QStringLiteral("Edit %d Selected Objects"), {count}));
  else
    caption("aEditObject", GetObjectActionCaption(1, captionKind, name));
  // Three selected nodes give "Drop 3 Selected Objects"; a single one is named by its kind and
  // name.
  QString drop = count > 1
                     ? GetMessageStringFmt(QStringLiteral("sDropSelObjects"),
                                           QStringLiteral("Drop %d Selected Objects"), {count})
                     : GetObjectActionCaption(2, captionKind, name);
  TBaseAppSettings *settings = GetAppSettings();
  // The dots tell that a question will follow. Without settings the question is assumed.
  if (!settings || settings->Confirmations()->DropObject())
    drop += QStringLiteral("...");
  caption("aDropObject", drop);
  // The new object has no name yet, so only its kind is passed.
  caption("aNewObject", GetObjectActionCaption(0, captionKind, QString()));
  caption("aRenameObject", GetObjectActionCaption(3, captionKind, name));
}

void TfmBaseDBExplorer::UpdateRefreshCaption(TTreeListNode *node, TExplorerNodeKind kind,
                                             int category) {
  // Negative values mark the captions that name no object kind: -1 is plain Refresh, -2 the
  // database, -3 the project. Other values are categories, for which the server supplies the name.
  int captionKind = category;
  if (!node || kind == enkServer || kind == enkServerCategory)
    captionKind = -1;
  else if (kind == enkDatabase)
    captionKind = -2;
  else if (kind == enkProject)
    captionKind = -3;
  // Moving between two nodes of the same category ends here, and the text is not built again.
  if (captionKind == FRefreshObjImg)
    return;
  FRefreshObjImg = captionKind;
  QAction *refresh = Action(QStringLiteral("aRefresh"));
  const QString format =
      GetMessageString(QStringLiteral("sRefreshObj"), QStringLiteral("Refresh %s"));
  if (captionKind == -1)
    refresh->setText(GetMessageString(QStringLiteral("sRefresh"), QStringLiteral("Refresh")));
  else if (captionKind == -2)
    refresh->setText(Format(
        format, {GetMessageString(QStringLiteral("sDatabase"), QStringLiteral("Database"))}));
  else if (captionKind == -3)
    refresh->setText(
        Format(format, {GetMessageString(QStringLiteral("sProject"), QStringLiteral("Project"))}));
  else
    refresh->setText(Format(format, {Server()->GetObjectNames(captionKind)}));
}

// Tells whether the selected nodes all fall into one class by their image; fewer than two always
// do. Images 187 and 224 go together, while 8 and 187 do not.
bool TfmBaseDBExplorer::IsSelectionHomogeneous() {
  TExplorerTree *tree = CurrentTree();
  const QList<TTreeListNode *> selected = tree ? tree->SelectedNodes() : QList<TTreeListNode *>();
  if (selected.size() < 2)
    return true;
  // The results are only compared with each other, so their values carry no order. Images not
  // listed share the last class.
  auto classOf = [](int image) {
    if (image == 8)
      return 0;
    if (image == 187 || image == 224)
      return 1;
    if (OneOf(image, {375, 377, 393}))
      return 2;
    return 3;
  };
  const int first = classOf(selected.first()->ImageIndex());
  for (TTreeListNode *node : selected)
    if (classOf(node->ImageIndex()) != first)
      return false;
  return true;
}
