// The explorer's user-kept folders below a database node: favorite queries,
// favorite objects and the two script folders, read when the database node
// is built and stored when it goes.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseFavorites.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/controls/cxDvsEdit.h"
#include "shell/ActionList.h"
#include "shell/ShellHooks.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerScripts.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>

// Reads one user-kept folder afresh. The object type picks the loader, and a type without a case
// returns before the tabs are told of a change. A null folder or database is ignored.
void TfmBaseDBExplorer::FillUserFolder(TTreeListNode *folder, int objectType,
                                       TManagerDatabase *db) {
  if (!folder || !db)
    return;
  // The two numbered cases leave the reading to their loaders; the script cases work out a
  // directory first.
  switch (objectType) {
  case 111:
    FFavorites->LoadFavoriteQueries(folder, db);
    break;
  case 29:
    TExplorerFavorites::LoadFavoriteObjects(db, folder);
    break;
  case skLocalScripts:
  case skSharedScripts: {
    TExplorerObject *eo = NodeObject(folder);
    // The folder object's own name wins over the database's script directory, so whoever changes
    // the directory must also change that name. A blank name, even one of spaces, falls back to
    // DBScriptDir.
    QString dir = eo && !eo->Name().trimmed().isEmpty() ? eo->Name().trimmed() : DBScriptDir(db);
    // Old children go before the directory is known. With an empty directory the folder therefore
    // ends up empty, and the break still leads to MainTreeNodeChanged, so the tabs show that too.
    folder->DeleteChildren();
    if (dir.isEmpty())
      break;
    dir = TScriptFolders::WithDelimiter(QDir::fromNativeSeparators(dir));
    // A missing local directory is made; a missing shared one stays empty.
    if (objectType == skLocalScripts)
      QDir().mkpath(dir);
    TScriptFolders::LoadScriptRoot(folder, dir, objectType);
    break;
  }
  default:
    return;
  }
  MainTreeNodeChanged(folder);
}

// Stores the favorite objects below the database's root node for 29, then the registry favorites.
// Both run in one try: an error in the first skips the second and is shown here, not passed to the
// caller.
void TfmBaseDBExplorer::SaveFavoriteObjects(TManagerDatabase *db) {
  try {
    TExplorerFavorites::SaveFavoriteObjects(db, GetObjectRootNode(FMainTree, db, 29, QString()));
    FFavorites->SaveRegistryFavorites(db);
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

// --- favorite queries and objects ------------------------------------------------

void TfmBaseDBExplorer::FavoriteRenamed(TTreeListNode *node, const QString &oldName) {
  // The store is told the old name, because the node handed to it is the one being renamed.
  // Without a store, the registry save alone keeps the change. The details are refreshed after
  // success and failure alike.
  try {
    if (TBaseFavorites *store = FFavorites->Store())
      store->Change(ExplorerNode(node), oldName, false, node->ImageIndex());
    FFavorites->SaveRegistryFavorites(NodeDatabase(node));
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
  ShowChangedFavoriteDetails();
}

void TfmBaseDBExplorer::ShowChangedFavoriteDetails() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *focused = tree ? tree->FocusedNode() : nullptr;
  // Other nodes' details do not show favorites; they are not read again.
  if (focused && OneOf(GetNodeCategory(focused), {29, 187}))
    ShowFocusedNodeDetails();
}

// Removes the selected favorites after one confirmation and then stores the branch concerned. The
// branch is decided once, from the focused node, and holds for the whole selection.
void TfmBaseDBExplorer::RemoveFavoriteSelection(bool forDeleteFavorite) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *focused = tree ? tree->FocusedNode() : nullptr;
  if (!focused)
    return;
  // Database and branch are read before the loop, while the focused node still exists; the loop
  // may delete it, and the saving at the end needs both values.
  TManagerDatabase *db = NodeDatabase(focused);
  const bool objects = GetNodeCategory(focused) == 29;
  // Fetches a message by key with its built-in English text and puts the argument in place of %s.
  auto text = [](const char *key, const char *builtIn, const QString &arg) {
    return GetMessageString(QLatin1String(key), QLatin1String(builtIn))
        .replace(QLatin1String("%s"), arg);
  };
  // With nothing selected the command works on the focused node alone.
  QList<TTreeListNode *> nodes = tree->SelectedNodes();
  if (nodes.isEmpty())
    nodes << focused;
  // The roots of the two branches belong to the database, not to the user.
  nodes.removeIf([](const TTreeListNode *node) {
    return OneOf(node->ImageIndex(), {fvQueriesRoot, fvObjectsRoot});
  });
  if (nodes.isEmpty())
    return;
  // The focused node may be a branch root that was just taken out of the list. The question for a
  // single node quotes the focused caption, so it has to be one that will really be removed.
  if (!nodes.contains(focused))
    focused = nodes.first();
  // Several nodes get a question with their number, one folder gets the folder question, and any
  // other single node is named itself. With three nodes selected, %d becomes 3 and no caption is
  // quoted.
  QString question;
  if (nodes.size() > 1)
    question =
        (objects ? GetMessageString(QStringLiteral("sDeleteFavoriteObjects"),
                                    QStringLiteral("Are you sure to remove %d selected objects "
                                                   "from the Favorite Objects?"))
                 : GetMessageString(QStringLiteral("sDeleteFavoriteItems"),
                                    QStringLiteral("Are you sure you wish to remove %d selected "
                                                   "objects from the Favorite Queries?")))
            .replace(QLatin1String("%d"), QString::number(nodes.size()));
  else if (focused->ImageIndex() == fvFolder)
    question = objects ? text("sDeleteFavoriteObjectsFolder", "Are you sure to delete folder '%s'?",
                              focused->Text())
                       : text("sDeleteFavoriteFolder",
                              "Are you sure you wish to delete folder '%s'?", focused->Text());
  else
    question = objects
                   ? text("sFavObjRemoveFrom", "Remove '%s' from Favorite Objects", focused->Text())
                   : text("sRemoveFavoriteObject",
                          "Are you sure you wish to remove object '%s' from Favorite Queries?    "
                          "          ",
                          focused->Text());
  if (!ConfirmOkCancel(question))
    return;
  bool queriesRemoved = false;
  // Repainting is held back during the loop. Each BeginUpdate needs its EndUpdate, also on the
  // error path below.
  tree->BeginUpdate();
  for (TTreeListNode *node : nodes) {
    // A folder counts as a query when it lies in category 187, since folders of both branches
    // carry the same image.
    const bool query = OneOf(node->ImageIndex(), {fvRegistryQuery, fvDatabaseQuery}) ||
                       (node->ImageIndex() == fvFolder && GetNodeCategory(node) == 187);
    if (forDeleteFavorite && objects && !query)
      continue;
    try {
      if (query && !objects) {
        // Favorite queries are removed through their main tree node, as the selection may come
        // from a tab that shows a copy.
        FFavorites->RemoveFavoriteQuery(TabNodeToMainTreeNode(node));
        // Set after the removal succeeded. If a later node fails, the queries already gone are
        // still stored below.
        queriesRemoved = true;
      } else {
        NodeDeleted(node, true);
      }
    } catch (const std::exception &) {
      // A favorite whose row stays keeps its node.
      tree->EndUpdate();
      // The update is ended before the message so that the tree can repaint behind it, and begun
      // again so that the EndUpdate after the loop has its partner. The break leaves the remaining
      // nodes untouched.
      ShowError(ExceptionMessage(std::current_exception()));
      tree->BeginUpdate();
      break;
    }
  }
  tree->EndUpdate();
  // Favorite objects are stored in any case; the registry queries are written when at least one
  // was removed.
  if (objects)
    SaveFavoriteObjects(db);
  else if (queriesRemoved)
    FFavorites->SaveRegistryFavorites(db);
}

// --- scripts -----------------------------------------------------------------

void TfmBaseDBExplorer::DropScripts() {
  TExplorerTree *tree = CurrentTree();
  if (!tree)
    return;
  QList<TTreeListNode *> scripts;
  for (TTreeListNode *node : tree->SelectedNodes()) {
    if (!NodeObject(node))
      return;
    if (TScriptFolders::IsScriptImage(node->ImageIndex()))
      scripts << node;
  }
  // The focused script stands in when the selection holds no script.
  if (scripts.isEmpty() && tree->FocusedNode() &&
      TScriptFolders::IsScriptImage(tree->FocusedNode()->ImageIndex()))
    scripts << tree->FocusedNode();
  if (scripts.isEmpty())
    return;
  // One script is named by its full path; for several the question is general.
  const QString question =
      scripts.size() == 1
          ? GetMessageString(QStringLiteral("sDeleteScript"),
                             QStringLiteral("Are you sure you wish to delete script '%s'?"))
                .replace(QLatin1String("%s"), TScriptFolders::NodePath(scripts.first()))
          : GetMessageString(QStringLiteral("sDeleteScripts"),
                             QStringLiteral("Are you sure you wish to delete selected scripts?"));
  if (!ConfirmYesNo(question))
    return;
  try {
    // The first callback answers whether the script windows of a path have been closed, and is
    // true when no entry point for that is installed. The second removes a node from the main tree
    // and the tabs.
    TScriptFolders::DeleteScripts(
        scripts,
        [](const QString &path) {
          return !ExplorerEntryPoints().CloseScriptWindows ||
                 ExplorerEntryPoints().CloseScriptWindows(path);
        },
        [this](TTreeListNode *node) { NodeDeleted(node, true); });
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

// Moves a script file into another folder, reports the new path and rereads the script area. When
// the move fails, the error is shown and neither the report nor the reread takes place.
void TfmBaseDBExplorer::MoveScript(TTreeListNode *folder, TTreeListNode *script) {
  // Path and name are taken before the move, because the report afterwards needs the place the
  // file came from.
  const QString oldPath = TScriptFolders::NodePath(script);
  const QString name = TScriptFolders::NodeFileName(script).isEmpty()
                           ? QFileInfo(oldPath).fileName()
                           : TScriptFolders::NodeFileName(script);
  try {
    TScriptFolders::MoveScriptFile(folder, script);
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
    return;
  }
  if (ExplorerEntryPoints().ScriptFileRenamed)
    ExplorerEntryPoints().ScriptFileRenamed(
        oldPath, TScriptFolders::WithDelimiter(TScriptFolders::NodePath(folder)) + name);
  // The root of the area is read again: the file left one folder for another.
  TTreeListNode *root = folder;
  // Climbs until a folder has no containing folder. That topmost node tells by its image whether
  // the shared or the local area is read again.
  while (TScriptFolders::ContainingFolder(root))
    root = TScriptFolders::ContainingFolder(root);
  TScriptFolders::RefreshScriptFolder(
      root, root->ImageIndex() == siSharedFolder ? skSharedScripts : skLocalScripts,
      DBScriptDir(NodeDatabase(root)), FMainTree);
  MainTreeNodeChanged(root);
}

// --- recent objects --------------------------------------------------------------

void TfmBaseDBExplorer::AddRecentItem(const QString &alias, const QString &name, int image) {
  const QString entry = RecentEntryText(name, alias);
  // Text and image must both match, so two objects of different kinds may share a name. A known
  // entry moves to the front and the list does not grow, which is why the capacity check can be
  // skipped.
  for (int i = 0; i < FRecentList.size(); ++i)
    if (FRecentList[i] == entry && FRecentImages[i] == image) {
      FRecentList.move(i, 0);
      FRecentImages.move(i, 0);
      return;
    }
  FRecentList.prepend(entry);
  FRecentImages.prepend(image);
  TBaseAppSettings *settings = GetAppSettings();
  // The list keeps a hundred times the configured count: a setting of 5 allows 500 entries, and
  // without settings the 10 allows 1000. The oldest entries stand at the end and are dropped
  // first.
  const int capacity = 100 * (settings ? settings->DBExplorer()->RecentCount() : 10);
  while (FRecentList.size() > capacity) {
    FRecentList.removeLast();
    FRecentImages.removeLast();
  }
}

// --- the actions of the user-kept folders ------------------------------------------

namespace {

// The input dialog of the program; false when cancelled.
bool AskName(const char *captionKey, const char *caption, const char *promptKey, const char *prompt,
             QString &value) {
  // The value goes in as the proposed text and comes back as the typed one, so callers fill it
  // beforehand.
  return InputQueryStr(GetMessageString(QLatin1String(captionKey), QLatin1String(caption)),
                       GetMessageString(QLatin1String(promptKey), QLatin1String(prompt)), value);
}

} // namespace

// Registers the commands of the user-kept folders and connects each to its handler.
void TfmBaseDBExplorer::CreateUserFolderActions() {
  // The name is the key under which Action finds the command later; the caption is what the user
  // reads.
  auto add = [this](const char *name, const char *caption, void (TfmBaseDBExplorer::*handler)()) {
    connect(FActionList->AddAction(QLatin1String(name), QLatin1String(caption)),
            &QAction::triggered, this, handler);
  };
  add("aCreateScript", "New Script", &TfmBaseDBExplorer::aCreateScriptExecute);
  // Opens the focused script the way the edit command does.
  add("aOpenScript", "Open in Script Editor", &TfmBaseDBExplorer::aEditObjectExecute);
  add("aRenameScript", "Rename Script", &TfmBaseDBExplorer::aRenameScriptExecute);
  add("aDropScript", "Drop Script", &TfmBaseDBExplorer::DropScripts);
  add("aNewScriptFolder", "New Script Folder", &TfmBaseDBExplorer::aNewScriptFolderExecute);
  add("aRenameScriptFolder", "Rename Script Folder",
      &TfmBaseDBExplorer::aRenameScriptFolderExecute);
  add("aDropScriptFolder", "Drop Script Folder", &TfmBaseDBExplorer::aDropScriptFolderExecute);
  add("aCreateFavorite", "New Favorite Query", &TfmBaseDBExplorer::aCreateFavoriteExecute);
  add("aEditFavorite", "Edit Favorite Query", &TfmBaseDBExplorer::aEditFavoriteExecute);
  add("aOpenFavInNewSqlEditor", "Open in SQL Editor",
      &TfmBaseDBExplorer::aOpenFavInNewSqlEditorExecute);
  add("aDeleteFavorite", "Delete Favorite", &TfmBaseDBExplorer::aDeleteFavoriteExecute);
  add("aCopyUserItemToClipboard", "Copy User Item to Clipboard",
      &TfmBaseDBExplorer::aCopyUserItemToClipboardExecute);
  add("aSelectScriptDir", "Set Directory for Local Scripts...",
      &TfmBaseDBExplorer::aSelectScriptDirExecute);
  // This must follow the add above, which creates the action. aSelectScriptDirExecute also uses
  // the tooltip as the title of its browse dialog.
  Action(QStringLiteral("aSelectScriptDir"))
      ->setToolTip(GetMessageString(QStringLiteral("sSelectLocalScriptDir"),
                                    QStringLiteral("Select Local Script Directory")));
  add("aAddObject", "Add Object...", &TfmBaseDBExplorer::aAddObjectExecute);
  add("aNewSubFolder", "New Sub Folder...", &TfmBaseDBExplorer::aNewSubFolderExecute);
  add("aNewRootFolder", "New Root Folder...", &TfmBaseDBExplorer::aNewRootFolderExecute);
  add("aRenameFolder", "Rename Folder...", &TfmBaseDBExplorer::aRenameFolderExecute);
}

// Makes a new script file in the local area and opens it. The focused node supplies the database
// and, if it is a local folder or script, the folder.
void TfmBaseDBExplorer::aCreateScriptExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node || !NodeObject(node))
    return;
  TManagerDatabase *db = NodeDatabase(node);
  // Focus elsewhere, a shared script folder included, leads to the database's local script root.
  if (!OneOf(node->ImageIndex(), {siLocalFolder, siLocalScript}))
    node = GetObjectRootNode(FMainTree, db, skLocalScripts, QString());
  // A folder is used as it is; for a script the new file goes beside it, into the folder that
  // contains it.
  TTreeListNode *folder = node && TScriptFolders::IsFolderImage(node->ImageIndex())
                              ? node
                              : TScriptFolders::ContainingFolder(node);
  if (!folder)
    return;
  const QString dir = TScriptFolders::NodePath(folder);
  QString name = TScriptFolders::ProposeScriptName(dir);
  if (!AskName("sNewScript", "New Script", "sScriptName", "Enter the script's new name", name))
    return;
  try {
    // The returned path is used from here on rather than the typed name, so node and editor refer
    // to the file that was created.
    const QString path = TScriptFolders::CreateScriptFile(dir, name);
    if (folder->ImageIndex() == siLocalFolder) {
      const QString file = QFileInfo(path).fileName();
      NodeAdded(TScriptFolders::AddScriptNode(file, path, false, QString(), siLocalScript, folder));
      ShowFocusedNodeDetails();
    }
    // Opening runs inside the same try: if creating the file throws, no editor is asked for a
    // path.
    if (ExplorerEntryPoints().OpenScriptFile)
      ExplorerEntryPoints().OpenScriptFile(db, path);
    else
      MissingEntry(QStringLiteral("OpenScriptFile"), path);
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

void TfmBaseDBExplorer::aRenameScriptExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node || !NodeObject(node) || !TScriptFolders::IsScriptImage(node->ImageIndex()))
    return;
  QString name = TScriptFolders::NodeFileName(node);
  // The extension is hidden from the user: load.sql is offered as load.
  if (const int at = name.indexOf(QLatin1String(".sql")); at >= 0)
    name.remove(at, 4);
  if (!AskName("sRenameScript", "Rename script", "sEnterNewNameOfScript",
               "Enter new name of the script", name))
    return;
  // Caption and path are saved before RenameScript changes them. NodeChanged needs the old
  // caption, and open script windows are matched by the old path.
  const QString oldName = node->Text();
  const QString oldPath = TScriptFolders::NodePath(node);
  try {
    TScriptFolders::RenameScript(node, name);
    NodeChanged(node, oldName, node->ImageIndex());
    ShowFocusedNodeDetails();
    if (ExplorerEntryPoints().ScriptFileRenamed)
      ExplorerEntryPoints().ScriptFileRenamed(oldPath, TScriptFolders::NodePath(node));
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

void TfmBaseDBExplorer::aNewScriptFolderExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return;
  // On a folder the proposal is made from that folder's path; on any other node it is the fixed
  // name.
  QString name = TScriptFolders::IsFolderImage(node->ImageIndex())
                     ? TScriptFolders::ProposeFolderName(TScriptFolders::NodePath(node))
                     : QStringLiteral("ScriptFolder");
  if (!AskName("sNewScriptFolder", "New Script Folder", "sEnterNewScriptFolder",
               "Enter the script's folder new name", name))
    return;
  try {
    // A null result means no folder came about, and the tree is then left as it is.
    if (TTreeListNode *folder = TScriptFolders::NewScriptFolder(node, name)) {
      NodeAdded(folder);
      ShowFocusedNodeDetails();
    }
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

void TfmBaseDBExplorer::aRenameScriptFolderExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // Folders that count as system objects cannot be renamed here.
  if (!node || !NodeObject(node) || !TScriptFolders::IsFolderImage(node->ImageIndex()) ||
      IsSystemObjectNode(node))
    return;
  QString name = node->Text();
  if (!AskName("sRenameScriptFolder", "Rename Script folder", "sEnterNewScriptFolder",
               "Enter the script's folder new name", name))
    return;
  const QString oldName = node->Text();
  try {
    // Each pair holds the old and new path of a script inside the folder, for the report to open
    // windows below.
    const QList<QPair<QString, QString>> moved = TScriptFolders::RenameScriptFolder(node, name);
    NodeChanged(node, oldName, node->ImageIndex());
    ShowFocusedNodeDetails();
    // Open script windows of the files inside follow them to the new folder.
    if (ExplorerEntryPoints().ScriptFileRenamed)
      for (const auto &[oldPath, newPath] : moved)
        ExplorerEntryPoints().ScriptFileRenamed(oldPath, newPath);
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

void TfmBaseDBExplorer::aDropScriptFolderExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // A folder without a containing folder is the root of its script area and is not dropped.
  if (!node || !TScriptFolders::IsFolderImage(node->ImageIndex()) ||
      !TScriptFolders::ContainingFolder(node))
    return;
  const QString path = TScriptFolders::NodePath(node);
  if (!ConfirmYesNo(
          GetMessageString(QStringLiteral("sDeleteScriptFolder"),
                           QStringLiteral("Are you sure you wish to delete script folder '%s'?"))
              .replace(QLatin1String("%s"), path)))
    return;
  try {
    // The directory goes first. If that throws, the node is still there, and the tree keeps
    // showing a folder that may exist on disk.
    TScriptFolders::DeleteScriptDirectory(path);
    NodeDeleted(node, true);
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

// Creates a favorite query near the focused node and stores the registry favorites afterwards,
// even when creation failed.
void TfmBaseDBExplorer::aCreateFavoriteExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // A focused item cannot hold the new favorite, so its parent is taken.
  if (node && GetNodeKind(node) == enkItem)
    node = node->Parent();
  // Outside category 187 no parent is passed, and the database then comes from CurrentNodeDB
  // instead of the node.
  if (node && GetNodeCategory(node) != 187)
    node = nullptr;
  TManagerDatabase *db = node ? NodeDatabase(node) : CurrentNodeDB();
  std::exception_ptr error;
  try {
    FFavorites->CreateFavorite(node ? TabNodeToMainTreeNode(node) : nullptr, QString(), QString(),
                               db, fsRegistry, true);
  } catch (const std::exception &) {
    // The error is kept, not shown, so that the save comes first and at most one message appears.
    error = std::current_exception();
  }
  SaveRegistryFavoritesAfter(db, error);
}

// Stored also after an error: a query the database's table refused stays a
// registry favorite, which is kept at once as any other.
void TfmBaseDBExplorer::SaveRegistryFavoritesAfter(TManagerDatabase *db, std::exception_ptr error) {
  try {
    FFavorites->SaveRegistryFavorites(db);
  } catch (const std::exception &) {
    // The first error wins: a failure while saving does not replace the one the caller brought
    // along.
    if (!error)
      error = std::current_exception();
  }
  if (error)
    ShowError(ExceptionMessage(error));
}

void TfmBaseDBExplorer::aEditFavoriteExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node || !OneOf(node->ImageIndex(), {fvRegistryQuery, fvDatabaseQuery}))
    return;
  // Editing and saving both use the main tree node; the focused one may be a tab's copy.
  TTreeListNode *main = TabNodeToMainTreeNode(node);
  std::exception_ptr error;
  try {
    // False without an exception ends the command with nothing stored. After an exception the save
    // still runs.
    if (!FFavorites->EditFavorite(main, QString(), QString(), fsRegistry, false))
      return;
  } catch (const std::exception &) {
    error = std::current_exception();
  }
  SaveRegistryFavoritesAfter(NodeDatabase(main), error);
}

void TfmBaseDBExplorer::aOpenFavInNewSqlEditorExecute() {
  // The way a double click opens it: in the SQL editor of its database.
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (node && OneOf(node->ImageIndex(), {fvRegistryQuery, fvDatabaseQuery}))
    EditNode(node);
}

void TfmBaseDBExplorer::aDeleteFavoriteExecute() {
  RemoveFavoriteSelection(true);
}

void TfmBaseDBExplorer::aCopyUserItemToClipboardExecute() {
  // An empty reference leaves the clipboard's present content alone.
  const QString text = TExplorerFavorites::ClipboardReference(CurrentNodeEO());
  if (!text.isEmpty())
    QGuiApplication::clipboard()->setText(text);
}

// --- favorite folders, objects added and moved -------------------------------------

void TfmBaseDBExplorer::NewFavoriteFolder(bool rootLevel) {
  TExplorerTree *tree = CurrentTree();
  if (!tree)
    return;
  TTreeListNode *focused = tree->FocusedNode();
  TManagerDatabase *db = NodeDatabase(focused);
  // An empty tab has no node to name a database, so the tab's own alias is looked up. If that
  // finds nothing either, the shell's current database is taken.
  if (!db && tree->Count() == 0)
    if (TTabItem *tab = CurrentTab())
      db = RegisteredDatabase(tab->DBAlias());
  if (!db)
    db = (ShellHooks().CurrentDatabase ? ShellHooks().CurrentDatabase() : nullptr);
  // The folder is made in the main tree; the tabs get their copies.
  TTreeListNode *parent = rootLevel || !focused ? GetObjectRootNode(FMainTree, db, 29, QString())
                                                : TabNodeToMainTreeNode(focused);
  if (!parent)
    return;
  const int category = GetNodeCategory(parent);
  // Outside the two favorite categories there is no default name, so a blank answer ends the
  // command.
  QString name = category == 187  ? QStringLiteral("New_Favorite_Queries")
                 : category == 29 ? QStringLiteral("New_Favorite_Objects")
                                  : QString();
  // The answer is kept apart from the default: clearing the field and confirming uses the default
  // name, while cancelling makes nothing.
  QString answer = name;
  if (!AskName("sprjNewFolder", "New Folder", "sNewFolderName", "New folder name", answer))
    return;
  if (!answer.trimmed().isEmpty())
    name = answer.trimmed();
  if (name.isEmpty())
    return;
  if (!TExplorerFavorites::IsStorableFolderName(name, category))
    return;
  // The name is made unique below the parent before the position is sought, as the position
  // depends on the final text.
  name = TExplorerFavorites::UniqueFolderName(parent, name);
  TTreeListNode *container = parent;
  int at = -1;
  // Looks through the leading run of folders, ignoring case, and stops at the first other node.
  // With folders Alpha and Gamma, a new Beta gets index 1, in front of Gamma.
  for (int i = 0; i < parent->Count() && parent->Items(i)->ImageIndex() == fvFolder; ++i)
    if (parent->Items(i)->Text().compare(name, Qt::CaseInsensitive) > 0) {
      at = i;
      break;
    }
  const TExplorerNodeKind kind = GetNodeKind(parent);
  // No folder sorts later, so the new one goes to the end. An item cannot contain it and hands
  // over to its parent; node kinds other than category and folder end the command.
  if (at < 0) {
    if (kind == enkItem)
      container = parent->Parent();
    else if (kind != enkCategory && kind != enkFolder)
      container = nullptr;
    if (!container)
      return;
    at = container->Count();
  }
  TTreeListNode *folder = container->InsertChild(at);
  folder->SetText(name);
  SetNodeImage(folder, fvFolder);
  SetNodeObject(folder, TExplorerObject::MakeWithInit(db, fvFolder, name));
  if (NodeObject(container))
    container->SetExpanded(true);
  // Focus is set in the main tree before NodeAdded passes the folder on to the tabs.
  FMainTree->SetFocusedNode(folder);
  NodeAdded(folder);
  if (GetNodeCategory(folder) == 29)
    SaveFavoriteObjects(db);
  tree->setFocus();
}

void TfmBaseDBExplorer::aNewSubFolderExecute() {
  NewFavoriteFolder(false);
}

void TfmBaseDBExplorer::aNewRootFolderExecute() {
  NewFavoriteFolder(true);
}

// Renames a favorite folder by way of the tree's own rename, so that both ways apply the same
// checks.
void TfmBaseDBExplorer::aRenameFolderExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  TExplorerObject *eo = NodeObject(node);
  if (!eo || node->ImageIndex() != fvFolder)
    return;
  // FOldObjName and, further down, FEditStartText are members the tree's rename works with; they
  // must hold the old caption before MainTreeEdited is called.
  FOldObjName = node->Text();
  QString name = FOldObjName;
  // The tree's rename refuses a name the folder cannot be stored under.
  if (!AskName("sRename", "Rename", "sFolderNewName", "Enter the folder's new name", name))
    return;
  node->SetText(name);
  eo->SetName(name);
  // The tree's own rename checks the siblings and puts the old caption back.
  FEditStartText = FOldObjName;
  MainTreeEdited(tree, node, name);
  // A caption that differs from the wanted name means the rename was refused. Renaming A to B
  // beside an existing B puts the caption back to A, and the object's name must follow it.
  if (node->Text() != name)
    eo->SetName(FOldObjName);
  else if (GetNodeCategory(node) == 29)
    SaveFavoriteObjects(NodeDatabase(node));
}

// Adds objects picked in a dialog to the focused favorite folder, or to the folder of the focused
// item.
void TfmBaseDBExplorer::aAddObjectExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *folder = TabNodeToMainTreeNode(tree ? tree->FocusedNode() : nullptr);
  if (folder && GetNodeKind(folder) != enkFolder)
    folder = folder->Parent();
  if (!folder || GetNodeKind(folder) != enkFolder || GetNodeCategory(folder) != 29)
    return;
  TManagerDatabase *db = NodeDatabase(folder);
  QList<QPair<int, QString>> chosen;
  // The dialog is supplied from outside through the entry points; without it the command reports
  // the gap and stops.
  if (!ExplorerEntryPoints().SelectObjects) {
    MissingEntry(QStringLiteral("SelectObjects"), db ? db->Alias() : QString());
    return;
  }
  if (!ExplorerEntryPoints().SelectObjects(db, chosen))
    return;
  TBaseServer *server = Server();
  // Same caption and same image make a duplicate, so a table and a view of one name can both be
  // added. The comparison respects case.
  auto present = [folder](const QString &name, int image) {
    for (int i = 0; i < folder->Count(); ++i)
      if (folder->Items(i)->Text() == name && folder->Items(i)->ImageIndex() == image)
        return true;
    return false;
  };
  for (const auto &[image, name] : chosen)
    if (!present(name, image))
      server->LoadFavoriteObjectsItem(ExplorerNode(folder), name, db, image);
  // Goes over all children, not just the new ones, and reads the sub-objects of those whose kind
  // has them.
  for (int i = 0; i < folder->Count(); ++i)
    if (server->HasSubObjects(folder->Items(i)->ImageIndex(), false))
      RefreshSubObjectsOfNode(folder->Items(i));
  // The tabs are told after items and sub-objects are in place, so they copy the finished folder.
  MainTreeNodeChanged(folder);
  SaveFavoriteObjects(db);
}

// Handles a drop on a favorite folder or branch root. Favorites are moved, other objects are
// copied. True means the target accepts drops, even if each dragged node was passed over.
bool TfmBaseDBExplorer::MoveIntoFavorites(TTreeListNode *target,
                                          const QList<TTreeListNode *> &nodes) {
  target = TabNodeToMainTreeNode(target);
  const int category = GetNodeCategory(target);
  if (!target || !OneOf(target->ImageIndex(), {fvFolder, fvObjectsRoot, fvQueriesRoot}) ||
      !OneOf(category, {29, 187}))
    return false;
  TBaseServer *server = Server();
  TBaseFavorites *store = FFavorites->Store();
  TManagerDatabase *db = NodeDatabase(target);
  bool focusedTwin = false;
  for (TTreeListNode *dragged : nodes) {
    TTreeListNode *node = TabNodeToMainTreeNode(dragged);
    TExplorerObject *eo = NodeObject(node);
    // A node cannot be dropped on itself or on something below it, as that would cut the branch
    // off from the tree.
    if (!eo || node == target || target->HasAsParent(node))
      continue;
    const bool isFolder = node->ImageIndex() == fvFolder;
    // Folders and queries keep their caption, while an object put among the favorite objects is
    // shown by its display name.
    const QString name = isFolder || category == 187 ? node->Text() : eo->DisplayName();
    if (TTreeListNode *twin = [&]() -> TTreeListNode * {
          for (int i = 0; i < target->Count(); ++i)
            if (target->Items(i) != node && target->Items(i)->ImageIndex() == node->ImageIndex() &&
                target->Items(i)->Text() == name)
              return target->Items(i);
          return nullptr;
        }()) {
      // With several duplicates in one drop the focus goes to the first twin and stays there.
      if (!focusedTwin)
        FMainTree->SetFocusedNode(twin);
      focusedTwin = true;
      QApplication::beep();
      continue;
    }
    // The position is in front of the first child that sorts after the node, or the end when there
    // is none. The node itself is skipped, for it may already lie in the target.
    int at = target->Count();
    for (int i = 0; i < target->Count(); ++i)
      if (target->Items(i) != node &&
          TExplorerFavorites::FavoriteSortsAfter(target->Items(i), name, isFolder)) {
        at = i;
        break;
      }
    const int from = GetNodeCategory(node);
    // Nodes of these categories change their place; a node of any other category stays where it is
    // and is cloned below.
    if (OneOf(from, {29, 187, 374, 375, 376, 377, 393})) {
      // Takes the node out of the tabs before the move, and NodeAdded brings it back at the new
      // place. The node is still needed here, hence false.
      NodeDeleted(node, false);
      if (at < target->Count())
        node->MoveTo(target->Items(at), tlamInsert);
      else
        node->MoveTo(target, tlamAddChild);
      NodeAdded(node);
      if (category == 187 && store) {
        // This comes after MoveTo, so the branch passed to the store already shows the new order.
        // The store's own move follows it.
        store->SaveFavoriteToRegistry(
            ExplorerNode(GetObjectRootNode(FMainTree, db, 111, QString())), db);
        store->Move(ExplorerNode(node), ExplorerNode(target));
      }
    } else {
      TTreeListNode *copy = target->InsertChild(at);
      copy->SetText(name);
      SetNodeImage(copy, node->ImageIndex());
      // The copy gets an object of its own, so later changes to the favorite do not touch the
      // source node's object.
      SetNodeObject(copy, TExplorerObject::MakeClone(eo));
      if (server->HasSubObjects(copy->ImageIndex(), false))
        server->RefreshNodeSubObjects(ExplorerNode(copy), nullptr);
      NodeAdded(copy);
    }
  }
  // One save after the loop covers all nodes of the drop.
  if (category == 29)
    SaveFavoriteObjects(db);
  target->SetExpanded(true);
  FDragProcessed = true;
  return true;
}

// --- the local script directory ----------------------------------------------------

void TfmBaseDBExplorer::aSelectScriptDirExecute() {
  TExplorerTree *tree = CurrentTree();
  TManagerDatabase *db = NodeDatabase(tree ? tree->FocusedNode() : nullptr);
  if (!db)
    return;
  TTreeListNode *folder = GetObjectRootNode(FMainTree, db, skLocalScripts, QString());
  TcxBrowseFolder browse(this);
  browse.SetTitle(Action(QStringLiteral("aSelectScriptDir"))->toolTip());
  browse.SetDirectory(DBScriptDir(db));
  if (!folder || !browse.Execute())
    return;
  const QString dir = browse.Directory();
  // FillUserFolder prefers this name to the stored setting, so without the change it would read
  // the former directory again.
  if (TExplorerObject *eo = NodeObject(folder))
    eo->SetName(dir);
  SetDBStringSetting(db, "ScriptDir", dir);
  // The registration keeps the directory.
  SaveRegistrations();
  // This also creates the chosen directory if it does not exist yet.
  FillUserFolder(folder, skLocalScripts, db);
}
