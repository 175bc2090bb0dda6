// The states and captions of the explorer's actions, from the focused node
// of the current tree, in one pass; the captions that name the focused
// object only when the node's signature or the selection size changed.

#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerFavorites.h"
#include "shell/MissingWindows.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/core/ObjectKindImages.h"
#include "frames/CommonFunx.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/UiStrings.h"
#include "explorer/ExplorerDatabase.h"

#include <QAction>

void TfmBaseDBExplorer::DoUpdateActions() {
  // The base form goes first, so the states set here win where both touch the same action.
  TBaseForm::DoUpdateActions();
  UpdateActions();
}

// Reads the focused node's data once into locals and derives the action states from them. The
// tree, the node and its object can each be null, so the conditions test them before use, whereas
// Server() must return an object. The captions come last because UpdateActionCaptions reads the
// enabled states set here.
void TfmBaseDBExplorer::UpdateActions() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  const TExplorerNodeKind kind = GetNodeKind(node);
  const int category = node ? GetNodeCategory(node) : -1;
  const int image = node ? node->ImageIndex() : -1;
  TExplorerObject *eo = NodeObject(node);
  TBaseServer *server = Server();
  // False in the windows list and projects groups, where neither the system-object test nor the
  // user tab commands apply.
  const bool ownGroup =
      FNavBar->ActiveGroup() != FnbgWindowsList && FNavBar->ActiveGroup() != FnbgProjects;
  QList<int> system;
  GetSystemObjectTypes(system);
  // Takes two tests: the node's image must be among the system object types, and the server must
  // know the name as a system one. A node without an explorer object is checked by its text.
  const bool sysNode = ownGroup && node && system.contains(image) &&
                       server->IsManagerSysObject(eo ? eo->DisplayName() : node->Text());
  // Nodes that belong to another object, either by their kind or because their type is a
  // sub-object type. For these the parent decides whether they count as system.
  const bool partKind = kind == enkSubItemCategory || kind == enkSubItem ||
                        (kind == enkItem && eo && server->IsSubObject(eo->ObjType()));
  // The range test comes before the lookup: a parent type of -1 means false without asking the
  // server.
  const bool sysParent = partKind && eo && eo->ParentObjType() >= 0 && eo->ParentObjType() < 256 &&
                         system.contains(eo->ParentObjType()) &&
                         server->IsManagerSysObject(eo->ParentDisplayName());
  const QList<TTreeListNode *> selected = tree ? tree->SelectedNodes() : QList<TTreeListNode *>();
  const bool multi = selected.size() > 1;
  // One node of image 8 in a multiple selection under category 29 is enough to switch Drop off
  // below.
  bool multiFolders = false;
  if (multi && category == 29)
    for (TTreeListNode *n : selected)
      multiFolders = multiFolders || n->ImageIndex() == 8;
  auto enable = [this](const char *name, bool on) {
    // A name that Action() does not find is skipped silently, so a misspelt name leaves its
    // action's state unchanged.
    if (QAction *action = Action(QLatin1String(name)))
      action->setEnabled(on);
  };
  // A hand-over to a window of another part: disabled with a hint while the
  // window is not built into the program.
  auto handOver = [this](const char *name, bool on, bool bound, const char *entry) {
    EnableEntryCommand(Action(QLatin1String(name)), on, bound, QLatin1String(entry));
  };
  const bool objectKind = kind == enkItem || kind == enkSchemaItem || kind == enkSubItem;

  enable("aEditObject", node && IsEditObjectEnabled(kind, sysNode, sysParent, node));
  enable("aRenameObject", node && IsRenameAllowed(node) && !sysNode && !sysParent);
  // The multiple selection is tested first. With several nodes selected and a database focused,
  // Drop is therefore off, as enkDatabase is no object kind; a single database can be dropped.
  bool drop = false;
  if (multi)
    drop = objectKind && !sysParent && !multiFolders &&
           server->IsObjectDropable(ExplorerNode(selected.first()));
  else if (kind == enkDatabase && node)
    drop = true;
  else
    drop = node && IsDropObjectEnabled(kind, sysNode, sysParent, node);
  enable("aDropObject", drop);
  // Compares enum order: the kinds up to enkSubItem qualify. The next two tests narrow the value,
  // and the server is asked last, only if create is still true, so it never gets a null node.
  bool create = node && kind <= enkSubItem;
  if (create && (kind == enkCategory || kind == enkSchemaCategory))
    create = server->IsDBObject(category) || server->IsHostObject(category);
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
    UpdateConnectionActions(eo, kind);
  } else {
    // Without a node UpdateConnectionActions is not called, and these three would keep the state
    // of the node focused before.
    enable("aConnectToDb", false);
    enable("aDisconnectFromDB", false);
    enable("aUnregisterDB", false);
  }
  enable("aTestConnect", node && CanTestConnection(node));
  enable("aTruncateTable", eo && eo->ObjType() == 2);

  UpdateCreateButton(node, kind, category);
  const bool itemKind = kind == enkItem || kind == enkSchemaItem;
  enable("aGrants", eo && itemKind && eo->Database() &&
                        server->HasObjGrants(eo->Database(), FCreateButtonKind));
  const bool addObject =
      category == 29 && (kind == enkItem || kind == enkSchemaItem || kind == enkFolder);
  enable("aAddObject", addObject);
  // The favorite queries' own folder under the database is no favorite: it
  // stays while the database does.
  const bool deleteFavorite =
      (category == 187 || (category == 29 && OneOf(image, {187, 224}))) &&
      image != fvQueriesRoot && IsSelectionHomogeneous();
  enable("aDeleteFavorite", deleteFavorite);
  enable("aOpenFavInNewSqlEditor", node && OneOf(image, {fvRegistryQuery, fvDatabaseQuery}));
  // The user's key of Remove Object deletes the favorite inside the favorite queries.
  if (QAction *remove = Action(QStringLiteral("aDeleteObject")))
    if (QAction *favorite = Action(QStringLiteral("aDeleteFavorite"))) {
      // The two actions trade the key and one of them always gets an empty sequence. Qt treats a
      // shortcut shared by two active actions as ambiguous and triggers neither.
      remove->setShortcut(category == 187 ? QKeySequence() : FDeleteObjectShortCut);
      favorite->setShortcut(category == 187 ? FDeleteObjectShortCut : QKeySequence());
    }
  const bool objProps = node && HasObjectProperties(node, kind);
  enable("aObjProps", objProps);
  if (TBarItem *button = FbmDBExplorer->ItemByName(QStringLiteral("bbObjProps")))
    button->SetEnabled(objProps);
  // Wider than the bbObjProps condition: when the server reports no properties for 0, the item
  // also works on a database, and on a server node if host registration is supported.
  if (TBarItem *props = FbmDBExplorer->ItemByName(QStringLiteral("bbProps")))
    props->SetEnabled(objProps || (node && !server->HasObjProps(0) &&
                                   (kind == enkDatabase ||
                                    (kind == enkServer && IsHostRegistrationSupported()))));
  // A hand-over stays disabled while its tool is not built into the program.
  const TExplorerEntryPoints &tools = ExplorerEntryPoints();
  handOver("aDuplicate", node && CanDuplicateNode(node, kind), bool(tools.ShowDuplicateWizard),
           "ShowDuplicateWizard");
  const bool scriptNode = node && !sysParent && OneOf(image, {375, 377, 393});
  enable("aOpenScript", scriptNode);
  enable("aDropScript", scriptNode);
  enable("aRenameScript", scriptNode && image == 375);
  // A node of image 374 directly under a database cannot be renamed; deeper ones can. The test of
  // eo comes first and keeps ParentImage from being called for nodes without an object.
  enable("aRenameScriptFolder", image == 374 && eo && !IsDatabaseImageIndex(ParentImage(node)));
  enable("aNewScriptFolder", OneOf(image, {374, 375, 376, 377, 393}));
  // Works on one node at a time: more than one selected turns it off. Import below starts from the
  // same value and adds the system-object tests.
  const bool exportData = node && itemKind && server->CanExportImportData(image) &&
                          (tree ? tree->SelectionCount() : 0) <= 1;
  FCanTransferData = exportData;
  handOver("aExportData", exportData, bool(tools.ShowExportWizard), "ShowExportWizard");
  handOver("aExportAsInsert", exportData, bool(tools.ShowExportAsSQLWizard),
           "ShowExportAsSQLWizard");
  handOver("aImportData", exportData && !sysNode && !sysParent, bool(tools.ShowImportWizard),
           "ShowImportWizard");
  handOver("aHtmlReport", eo && kind != enkServer && eo->Database() && eo->Database()->Active(),
           bool(tools.ShowHTMLReportWizard), "ShowHTMLReportWizard");
  // Like the HTML report, this needs an active database. The two commands after it are content
  // with a database that is not connected.
  enable("aDepTree", eo && kind != enkServer && eo->Database() && eo->Database()->Active());
  enable("aSearchMetadata", eo && eo->Database());
  enable("aToDoList", eo && eo->Database());
  handOver("aCreateSUIDProcs", eo && eo->ObjType() == 2, bool(tools.ShowProcedureGenerator),
           "ShowProcedureGenerator");
  handOver("aCreateUIDView", eo && eo->ObjType() == 2, bool(tools.ShowViewGenerator),
           "ShowViewGenerator");
  enable("aCreateQueryProc", eo && OneOf(eo->ObjType(), {187, 224}));
  enable("aCreateQueryView", eo && OneOf(eo->ObjType(), {187, 224}));
  enable("aCreateDB", tree != FProjectsTree);
  // Kinds before enkItem in the enum qualify even when they have no children yet; later ones need
  // children or must be one of the three container kinds listed.
  enable("aNewTab", node && (node->HasChildren() || kind < enkItem ||
                             OneOf(int(kind), {enkSchemaCategory, enkSubItemCategory, enkFolder})));
  // The main tree is no user tab, so it can be neither deleted nor renamed.
  const bool userTab = tree && tree != FMainTree && ownGroup;
  enable("aDeleteTab", userTab);
  enable("aRenameTab", userTab);
  const bool scriptCategory = OneOf(category, {375, 377, 393});
  enable("aNewSubFolder",
         (category == 29 && (kind == enkCategory || kind == enkFolder)) ||
             (category == 187 && (kind == enkCategory || kind == enkItem || kind == enkFolder)) ||
             (scriptCategory && (kind == enkCategory || kind == enkItem)));
  // The lookup is made for user tabs only, so the null test in rootFolder also covers the main
  // tree and the other groups.
  const TTabItem *tab = userTab ? FindTabByTree(tree) : nullptr;
  const bool rootFolder =
      tab && !tab->Path().isEmpty() && OneOf(tab->Path().last().Image, {8, 29, 187});
  if (QAction *action = Action(QStringLiteral("aNewRootFolder"))) {
    // Hidden as well as disabled: the command makes sense only in a tab whose path ends in a node
    // of image 8, 29 or 187.
    action->setVisible(rootFolder);
    action->setEnabled(rootFolder);
  }
  enable("aRenameFolder", ((category == 29 || category == 187) && kind == enkFolder) ||
                              (scriptCategory && kind == enkCategory));
  UpdateObjectListActions(node, kind, category, sysNode, sysParent);
  // The check marks are read back from the real state on each pass, so they stay right when a
  // panel is opened or closed in another way. A missing panel counts as closed.
  if (QAction *toggle = Action(QStringLiteral("aToggleSQLA")))
    toggle->setChecked(FspBottom && FspBottom->IsOpened());
  if (QAction *toggle = Action(QStringLiteral("aToggleToolbar")))
    toggle->setChecked(FToolBar && FToolBar->Visible());
  if (QAction *hide = Action(QStringLiteral("aHideDisconnected")))
    hide->setChecked(FDisconnectedInvisible);
  // Quick Jump needs another database to go to, Recent an object to offer.
  if (TBarItem *jump = FbmDBExplorer->ItemByName(QStringLiteral("bsiDBs")))
    jump->SetEnabled(RegisteredDatabases().size() > 1);
  if (TBarItem *recent = FbmDBExplorer->ItemByName(QStringLiteral("bsiRecent")))
    recent->SetEnabled(!FRecentList.isEmpty());
  UpdateExtraActions(node);

  // Kind, image and text in one string: kind value 4, image 2 and the text EMP give 42EMP. Without
  // a node it is empty.
  const QString signature =
      node ? QString::number(int(kind)) + QString::number(image) + node->Text() : QString();
  // The flag is needed besides the signature because the captions hold the number of selected
  // nodes, which can change while the focus stays put. It is cleared here, so whatever changes the
  // selection has to set it again.
  if (signature != FObjSignature || FMainTreeSelectionCountChanged) {
    FObjSignature = signature;
    FMainTreeSelectionCountChanged = false;
    UpdateActionCaptions(node, kind);
  }
  // Stands outside the test above because the Refresh caption depends on the category, and
  // UpdateRefreshCaption keeps its own record of the last one shown.
  if (node)
    UpdateRefreshCaption(node, kind, category);
}

// Builds the texts and icons that name the focused object or the selection size. It reads
// isEnabled() of the favorite commands, so their states must be set before the call.
void TfmBaseDBExplorer::UpdateActionCaptions(TTreeListNode *node, TExplorerNodeKind kind) {
  // Selects the wording and the icon set. A category node is mapped from its folder icon to the
  // icon of its items, so its captions speak of the items and not of the folder. Without a node it
  // stays -1.
  int captionKind = -1;
  if (node)
    captionKind = kind == enkCategory || kind == enkSchemaCategory || kind == enkSubItemCategory
                      ? FolderIconToItemIcon(node->ImageIndex())
                      : node->ImageIndex();
  TExplorerObject *eo = NodeObject(node);
  const bool objectNode = kind == enkItem || kind == enkSchemaItem || kind == enkSubItem;
  const QString plainName = eo && objectNode ? eo->DisplayNameWONameSpace() : QString();
  // in captions the name as it stands: an ampersand of it is no accelerator
  const QString name = EscapeAccelerators(plainName);
  TExplorerTree *tree = CurrentTree();
  const int count = tree ? tree->SelectionCount() : 0;
  auto caption = [this](const char *action, const QString &text) {
    if (QAction *a = Action(QLatin1String(action)))
      a->setText(text);
  };
  // The plural text needs a selection that may be edited together; otherwise the caption names the
  // focused object even with several selected. The Drop caption below goes by the count alone.
  if (count > 1 && IsMultiEditAllowed(tree))
    caption("aEditObject",
            GetMessageStringFmt(QStringLiteral("sEditSelObjects"),
                                QStringLiteral("Edit %d Selected Objects"), {count}));
  else
    caption("aEditObject", GetObjectActionCaption(1, captionKind, name));
  QString drop = count > 1
                     ? GetMessageStringFmt(QStringLiteral("sDropSelObjects"),
                                           QStringLiteral("Drop %d Selected Objects"), {count})
                     : GetObjectActionCaption(2, captionKind, name);
  // The dots announce a confirmation. Without a settings object the confirmation is assumed to be
  // on.
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings || settings->Confirmations()->DropObject())
    drop += QStringLiteral("...");
  caption("aDropObject", drop);
  caption("aNewObject", GetObjectActionCaption(0, captionKind, QString()));
  caption("aRenameObject", GetObjectActionCaption(3, captionKind, name));
  // The pictures of the kind's commands, the general ones for kinds without.
  auto picture = [this, captionKind](const char *action, int variant, int general) {
    // Each command has a variant number, 3 for Drop for example. If the kind has no picture for
    // it, the general one is used, 605 in that case.
    const int image = GetObjectKindImageIndex(captionKind, variant);
    if (QAction *a = Action(QLatin1String(action)))
      a->setIcon(SharedMenuImages()->Icon(SharedMenuImages()->HasImage(image) ? image : general));
  };
  picture("aNewObject", 1, 603);
  picture("aEditObject", 2, 604);
  picture("aDropObject", 3, 605);

  TBaseServer *server = Server();
  const int objectType = eo ? eo->ObjType() : -1;
  // The named caption goes by the object's own type, not by captionKind as the other captions do.
  // Types the server does not list as database, sub or host objects get the general text.
  if (objectNode && eo &&
      (server->IsDBObject(objectType) || server->IsSubObject(objectType) ||
       server->IsHostObject(objectType)))
    caption("aGrants", GetObjectActionCaption(6, objectType, EscapeAccelerators(node->Text())));
  else
    caption("aGrants", GetMessageString(QStringLiteral("sGrants"), QStringLiteral("Grants...")));
  const QString properties = GetObjectActionCaption(4, captionKind, name);
  caption("aObjProps", properties);
  if (TBarItem *button = FbmDBExplorer->ItemByName(QStringLiteral("bbObjProps")))
    button->SetCaption(properties);
  // The hint takes the unescaped name, since escaping the ampersand is meant for captions.
  if (TBarItem *button = FbmDBExplorer->ItemByName(QStringLiteral("bbProps")))
    button->SetHint(GetObjectActionCaption(4, captionKind, plainName));
  caption("aDuplicate", GetObjectActionCaption(7, captionKind, name));

  auto text = [](const char *key, const char *fallback) {
    return GetMessageString(QLatin1String(key), QLatin1String(fallback));
  };
  auto textFmt = [](const char *key, const char *fallback, const QVariant &value) {
    return GetMessageStringFmt(QLatin1String(key), QLatin1String(fallback), {value});
  };
  const bool folder = node && node->ImageIndex() == 8;
  if (QAction *remove = Action(QStringLiteral("aDeleteObject"))) {
    // The order of these tests matters: a disabled action gets the general text whatever is
    // selected, and the count goes before the folder test, so several selected nodes are never
    // described by the focused one alone.
    if (!remove->isEnabled())
      remove->setText(text("sFavObjRemoveObject", "Remove Object"));
    else if (count > 1)
      remove->setText(
          textFmt("sSelFavObjRemoveFrom", "Remove %d Selected Favorite Objects", count));
    else if (!node)
      remove->setText(text("sFavObjRemoveObject", "Remove Object"));
    else if (folder)
      remove->setText(textFmt("sFavObjRemoveFolder", "Remove Folder '%s'", node->Text()));
    else
      remove->setText(
          textFmt("sFavObjRemoveFrom", "Remove '%s' from Favorite Objects", node->Text()));
    // The empty icon clears the folder picture left from an earlier node.
    remove->setIcon(folder ? SharedMenuImages()->Icon(ImgRemoveFolder) : QIcon());
  }
  if (QAction *editFavorite = Action(QStringLiteral("aEditFavorite")))
    editFavorite->setText(editFavorite->isEnabled() && node
                              ? textFmt("sEditFavQueryX", "Edit Favorite Query '%s'", node->Text())
                              : text("sEditFavQuery", "Edit Favorite Query"));
  if (QAction *deleteFavorite = Action(QStringLiteral("aDeleteFavorite"))) {
    // Unlike the Remove command above, a missing node leads to the general text here even when the
    // count is above one.
    if (!deleteFavorite->isEnabled() || !node)
      deleteFavorite->setText(text("sDeleteFavQuery", "Delete Favorite Query"));
    else if (count > 1)
      deleteFavorite->setText(
          textFmt("sSelFavoriteRemoveFrom", "Delete %d Selected Favorite Queries", count));
    else if (folder)
      deleteFavorite->setText(textFmt("sFavObjRemoveFolder", "Remove Folder '%s'", node->Text()));
    else
      deleteFavorite->setText(
          textFmt("sFavoriteRemoveFrom", "Remove '%s' from Favorite Queries", node->Text()));
    deleteFavorite->setIcon(SharedMenuImages()->Icon(folder ? ImgRemoveFolder : ImgRemoveFavorite));
  }
}

void TfmBaseDBExplorer::UpdateRefreshCaption(TTreeListNode *node, TExplorerNodeKind kind,
                                             int category) {
  // Negative values stand for the fixed texts, so they cannot clash with a category, which is used
  // as an object type: -1 is plain Refresh, -2 the database and -3 the project.
  int captionKind = category;
  if (!node || kind == enkServer || kind == enkServerCategory)
    captionKind = -1;
  else if (kind == enkDatabase)
    captionKind = -2;
  else if (kind == enkProject)
    captionKind = -3;
  // FRefreshObjImg holds the value last shown. Moving between two nodes of category 2 ends here;
  // moving on to a database gives -2 and sets a new text.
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

// Sets the commands for the entries selected in the FtlAssistant list. Both stay off unless the
// list is visible with a selection and the tree node is neither a system object nor part of one.
// The server is asked about the focused tree node, not about the list entries.
void TfmBaseDBExplorer::UpdateObjectListActions(TTreeListNode *node, TExplorerNodeKind kind,
                                                int category, bool sysNode, bool sysParent) {
  QAction *edit = Action(QStringLiteral("aEditObjects"));
  QAction *drop = Action(QStringLiteral("aDropObjects"));
  TTreeList *list = FtlAssistant;
  const int listCount = list ? list->SelectionCount() : 0;
  bool canEdit = false;
  bool canDrop = false;
  TTreeListNode *entry = list ? list->FocusedNode() : nullptr;
  if (node && list && list->isVisible() && listCount > 0 && !sysNode && !sysParent) {
    TBaseServer *server = Server();
    const int image = node->ImageIndex();
    // Missing settings count as details being shown, so a node of image 2 is then treated as a
    // details node.
    TBaseAppSettings *settings = GetAppSettings();
    const bool tableDetails =
        image == 2 && (!settings || settings->DBExplorer()->TableDetails() != tdStatus);
    const bool detailsNode = tableDetails || server->IsSubObjFolder(image);
    const bool folder = kind == enkCategory || kind == enkSchemaCategory;
    // Under image 186 a focused entry of image 8, or more than one selected entry, rules out the
    // folder branch; the commands can then come on only through the details branch.
    const bool queryFolderChoice =
        image == 186 && ((entry && entry->ImageIndex() == 8) || listCount > 1);
    if (folder && (server->IsDBObject(category) || server->IsHostObject(category)) && image != 29 &&
        !queryFolderChoice) {
      canEdit = server->IsObjectEditable(ExplorerNode(node));
      canDrop = server->IsObjectDropable(ExplorerNode(node));
    } else if (detailsNode) {
      // Editing several entries needs a list that allows it, while dropping has no such limit.
      canEdit = (listCount == 1 || IsMultiEditAllowed(list)) &&
                server->IsObjectEditable(ExplorerNode(node));
      canDrop = server->IsObjectDropable(ExplorerNode(node));
    }
  }
  edit->setEnabled(canEdit);
  drop->setEnabled(canDrop);
}

// Tells whether the selected nodes fall into one class, so that one command can apply to them
// together. Deleting favorites depends on it.
bool TfmBaseDBExplorer::IsSelectionHomogeneous() {
  TExplorerTree *tree = CurrentTree();
  const QList<TTreeListNode *> selected = tree ? tree->SelectedNodes() : QList<TTreeListNode *>();
  // No tree, no selection or a single node counts as homogeneous, so callers have to test for a
  // node themselves.
  if (selected.size() < 2)
    return true;
  // Images 187 and 224 together pass, both being class 1, while 8 with 187 fails as 0 against 1.
  // Images not listed share class 3, so two different ones among them still count as alike.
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
