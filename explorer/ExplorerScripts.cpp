/*
 * Shows directories of scripts as branches of the explorer's tree and does the file work behind
 * them. The explorer object of a node holds the full path as its name and the bare file name as
 * its name space; lookups and file operations go by these, since a caption may carry a state text.
 * Folder paths made here end in a slash. Filling reads a directory into nodes, and refreshing
 * rebuilds a branch and finds the open folders and the focus again by path. Operations that change
 * both disk and nodes do the disk part first and throw EScriptError when it fails, so the nodes
 * still match the files.
 */
#include "explorer/ExplorerScripts.h"

#include "appcore/BaseServer.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/TreeList.h"
#include "explorer/ExplorerNode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Msg(const char *key, const char *text) {
  return GetMessageString(QLatin1String(key), QLatin1String(text));
}

QString ScriptExistsText() {
  return Msg("sScriptExists", "Script with the same name already exists!");
}

QString DirectoryExistsText() {
  return Msg("sDirectoryExists", "Directory with the same name already exists!");
}

int FolderImageOf(int rootCode) {
  return rootCode == skSharedScripts ? siSharedFolder : siLocalFolder;
}

// Collects paths and not nodes, because the nodes are deleted before the list is used. A folder
// open inside a closed one is not recorded, since only open folders are entered.
void CollectExpanded(TTreeListNode *node, QStringList &paths) {
  for (int i = 0; i < node->Count(); ++i) {
    TTreeListNode *child = node->Items(i);
    if (child->Expanded() && TScriptFolders::IsFolderImage(child->ImageIndex())) {
      paths << TScriptFolders::NodePath(child);
      CollectExpanded(child, paths);
    }
  }
}

// Searches depth first and compares with regard to case, unlike FindScriptNode.
TTreeListNode *FindByPath(TTreeListNode *node, const QString &path) {
  for (int i = 0; i < node->Count(); ++i) {
    TTreeListNode *child = node->Items(i);
    if (TScriptFolders::NodePath(child) == path)
      return child;
    if (TTreeListNode *found = FindByPath(child, path))
      return found;
  }
  return nullptr;
}

} // namespace

QString TScriptFolders::NodePath(const TTreeListNode *node) {
  const TExplorerObject *eo = node ? NodeObject(node) : nullptr;
  return eo ? eo->Name() : QString();
}

QString TScriptFolders::NodeFileName(const TTreeListNode *node) {
  const TExplorerObject *eo = node ? NodeObject(node) : nullptr;
  return eo ? eo->NameSpace() : QString();
}

QString TScriptFolders::WithDelimiter(const QString &dir) {
  // An empty directory stays empty; a slash added to it would turn "no directory" into the file
  // system's root.
  if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')))
    return dir;
  return dir + QLatin1Char('/');
}

TTreeListNode *TScriptFolders::AddScriptNode(const QString &name, const QString &path, bool append,
                                             const QString &stateText, int image,
                                             TTreeListNode *parent) {
  const QString caption =
      stateText.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, stateText);
  int index = parent->Count();
  // Looks for the first sibling that belongs after the new node: any file when a folder is added,
  // else one of the same kind with a greater caption. With the folder "b" and the files "a.sql"
  // and "c.sql", a new "B.sql" passes the first two and gets index 2. A caption equal to a
  // sibling's goes after it. Appending skips this and leaves the order to the caller.
  if (!append) {
    const bool folder = IsFolderImage(image);
    for (int i = 0; i < parent->Count(); ++i) {
      TTreeListNode *sibling = parent->Items(i);
      const bool siblingFolder = IsFolderImage(sibling->ImageIndex());
      if ((folder && !siblingFolder) ||
          (folder == siblingFolder && sibling->Text().compare(caption, Qt::CaseInsensitive) > 0)) {
        index = i;
        break;
      }
    }
  }
  TTreeListNode *node = parent->InsertChild(index);
  node->SetText(caption);
  SetNodeImage(node, image);
  // The new node belongs to the same database as its parent, or to none when the parent has no
  // object.
  const TExplorerObject *parentObject = NodeObject(parent);
  SetNodeObject(node,
                TExplorerObject::MakeWithInit(parentObject ? parentObject->Database() : nullptr,
                                              image, path, QString(), name));
  return node;
}

void TScriptFolders::FillScriptFolder(const QString &dir, TTreeListNode *node, int rootCode) {
  // The list of directories being read starts with the real path of the top one, so a link back to
  // it is noticed too.
  if (!dir.isEmpty())
    FillScriptFolder(dir, node, rootCode, {QFileInfo(dir).canonicalFilePath()});
}

// The list above holds the real paths from the top directory down to this one, not all that were
// read: two links to the same directory side by side are both filled, and only a link to an
// enclosing directory is stopped.
void TScriptFolders::FillScriptFolder(const QString &dir, TTreeListNode *node, int rootCode,
                                      const QStringList &above) {
  const QString base = WithDelimiter(dir);
  const QFileInfoList entries = QDir(base).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
  // Files wait until the folders have their nodes, so that folders stand first, as the sorted
  // insertion in AddScriptNode expects.
  QList<QFileInfo> files;
  for (const QFileInfo &entry : entries) {
    if (entry.isHidden())
      continue;
    if (entry.isDir()) {
      const QString path = base + entry.fileName() + QLatin1Char('/');
      TTreeListNode *folder =
          AddScriptNode(entry.fileName(), path, true, QString(), FolderImageOf(rootCode), node);
      // A link back to a directory read above shows as its folder and is
      // not read again: the reading would go round without end.
      const QString real = entry.canonicalFilePath();
      // With "/s" and "/s/a" in the list, a link "/s/a/back" that leads to "/s" resolves to "/s"
      // and stays an empty folder.
      if (!above.contains(real))
        FillScriptFolder(path, folder, rootCode, QStringList(above) << real);
    } else {
      files << entry;
    }
  }
  for (const QFileInfo &file : files) {
    int image = siLocalScript;
    // Only shared scripts show whether they can be written; local ones keep a single image. A link
    // whose target is missing does not exist for QFileInfo and gets the read-only image.
    if (rootCode == skSharedScripts)
      // Read-only by its permission bits, whoever runs the program.
      image = !file.exists() || !(file.permissions() & QFileDevice::WriteOwner) ? siSharedReadOnly
                                                                                : siSharedScript;
    AddScriptNode(file.fileName(), base + file.fileName(), true, QString(), image, node);
  }
}

// The search begins at the parent, so a folder gets the folder around it and not itself, and a
// topmost folder gets nullptr.
TTreeListNode *TScriptFolders::ContainingFolder(TTreeListNode *node) {
  for (TTreeListNode *n = node ? node->Parent() : nullptr; n; n = n->Parent())
    if (IsFolderImage(n->ImageIndex()))
      return n;
  return nullptr;
}

void TScriptFolders::RefreshScriptFolder(TTreeListNode *folder, int rootCode,
                                         const QString &defaultDir, TTreeList *tree) {
  if (!folder)
    return;
  QString focusedPath;
  bool focusInside = false;
  // The focused path has to be read now, because deleting the children frees the focused node with
  // them.
  if (TTreeListNode *focused = tree ? tree->FocusedNode() : nullptr;
      focused && focused->HasAsParent(folder)) {
    focusInside = true;
    focusedPath = NodePath(focused);
  }
  // A folder without a path of its own is read from the default directory.
  QString dir = NodePath(folder).trimmed();
  if (dir.isEmpty())
    dir = defaultDir;
  dir = WithDelimiter(dir);
  QStringList expanded;
  CollectExpanded(folder, expanded);
  folder->DeleteChildren();
  FillScriptFolder(dir, folder, rootCode);
  // Folders that are gone from the disk are not found and are passed over.
  for (const QString &path : expanded)
    if (TTreeListNode *node = FindByPath(folder, path))
      node->SetExpanded(true);
  // When the focus was outside the folder, focus and selection stay as they are.
  if (!focusInside)
    return;
  // If the focused entry no longer exists, the refreshed folder itself takes the focus.
  TTreeListNode *again = FindByPath(folder, focusedPath);
  tree->ClearSelectionOfNodes();
  tree->SetFocusedNode(again ? again : folder);
  tree->SelectNode(again ? again : folder, true);
}

bool TScriptFolders::LoadScriptRoot(TTreeListNode *node, const QString &dir, int rootKind) {
  if (dir.isEmpty())
    return false;
  // The path is stored before the directory is checked, so a root whose directory is missing still
  // knows where it belongs and can be refreshed later.
  if (TExplorerObject *eo = NodeObject(node)) {
    eo->SetName(dir);
    eo->SetParentObjType(0);
  }
  if (!QFileInfo(dir).isDir())
    return false;
  // Filling only appends, so the node must have no children yet; a second load would show each
  // entry twice.
  FillScriptFolder(dir, node, rootKind);
  return true;
}

// With exact set this finds a folder, the start node included; without it, a shared script. Only
// shared folders are entered, and case is ignored.
TTreeListNode *TScriptFolders::FindScriptNode(TTreeListNode *node, const QString &name,
                                              bool exact) {
  const QString path = NodePath(node);
  if (exact && path.compare(name, Qt::CaseInsensitive) == 0)
    return node;
  // A branch whose path does not begin the wanted name is left at once: looking for "/s/a/x.sql",
  // the folder "/s/b/" is not searched.
  if (!name.startsWith(path, Qt::CaseInsensitive))
    return nullptr;
  for (int i = 0; i < node->Count(); ++i) {
    TTreeListNode *child = node->Items(i);
    const bool same = NodePath(child).compare(name, Qt::CaseInsensitive) == 0;
    if (child->ImageIndex() == siSharedFolder) {
      if (exact && same)
        return child;
      if (TTreeListNode *found = FindScriptNode(child, name, exact))
        return found;
    } else if (!exact && same &&
               (child->ImageIndex() == siSharedScript || child->ImageIndex() == siSharedReadOnly)) {
      return child;
    }
  }
  return nullptr;
}

// Tries the path itself and then each directory above it: "/s/a/x.sql", "/s/a/", "/s/", "/" and at
// last the empty text. Cutting that changes nothing more, which ends the loop with nullptr.
TTreeListNode *TScriptFolders::FindScriptFolderOfPath(TTreeListNode *node, const QString &path) {
  QString dir = path.trimmed();
  while (true) {
    if (TTreeListNode *found = FindScriptNode(node, dir, true))
      return found;
    QString parent = dir.endsWith(QLatin1Char('/')) ? dir.left(dir.size() - 1) : dir;
    const int cut = parent.lastIndexOf(QLatin1Char('/'));
    parent = cut >= 0 ? parent.left(cut + 1) : parent;
    if (parent == dir)
      return nullptr;
    dir = parent;
  }
}

// --- files ----------------------------------------------------------------

QString TScriptFolders::ScriptFileName(const QString &answer) {
  const QString wrong = Msg("sWrongScriptName", "Wrong script name: %s");
  QString name = answer.trimmed();
  if (name.isEmpty())
    throw EScriptError(QString(wrong).replace(QLatin1String("%s"), QString()));
  // A dot at the end asks for a name without extension: "notes." gives "notes", and "notes ."
  // loses the space as well. A lone dot leaves nothing and is refused.
  if (name.endsWith(QLatin1Char('.'))) {
    name.chop(1);
    while (!name.isEmpty() && name.back().isSpace())
      name.chop(1);
    if (name.isEmpty())
      throw EScriptError(QString(wrong).replace(QLatin1String("%s"), QStringLiteral(".")));
    return name;
  }
  // "load" becomes "load.sql", while "load.txt" stays. "v1.2" also counts as having an extension
  // and gets none added.
  if (QFileInfo(name).suffix().isEmpty())
    name += QStringLiteral(".sql");
  return name;
}

// Tests the names with ".sql" but returns them without it: "Script", then "Script1", "Script2" and
// so on. It reserves nothing; CreateScriptFile checks again.
QString TScriptFolders::ProposeScriptName(const QString &dir) {
  const QString base = WithDelimiter(dir);
  QString name = QStringLiteral("Script");
  for (int n = 1; QFileInfo::exists(base + name + QStringLiteral(".sql")); ++n)
    name = QStringLiteral("Script%1").arg(n);
  return name;
}

QString TScriptFolders::ProposeFolderName(const QString &dir) {
  const QString base = WithDelimiter(dir);
  QString name = QStringLiteral("ScriptFolder");
  // Without a directory nothing is looked up and the plain name is proposed.
  for (int n = 1; !dir.isEmpty() && QFileInfo(base + name).isDir(); ++n)
    name = QStringLiteral("ScriptFolder%1").arg(n);
  return name;
}

QString TScriptFolders::CreateScriptFile(const QString &dir, const QString &answer) {
  const QString name = ScriptFileName(answer);
  if (name.contains(QLatin1Char('/')))
    throw EScriptError(
        Msg("sWrongScriptName", "Wrong script name: %s").replace(QLatin1String("%s"), name));
  // Missing directories are made on the way; if that fails, opening the file below reports it.
  QDir().mkpath(dir);
  const QString path = WithDelimiter(dir) + name;
  if (QFileInfo::exists(path))
    throw EScriptError(ScriptExistsText());
  QFile file(path);
  // NewOnly makes the opening fail when the file appeared after the check above, so its contents
  // are not wiped. The file is left empty and is closed when this method ends.
  if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
    throw EScriptError(file.errorString());
  return path;
}

void TScriptFolders::MoveEntry(const QString &from, const QString &to, bool isDir) {
  // A move never replaces what is there, whatever the system would do.
  if (QFileInfo::exists(to))
    throw EScriptError(isDir ? DirectoryExistsText() : ScriptExistsText());
  // QFile::rename falls back to copying and removing when a plain rename fails, so a script can
  // also go to another file system.
  if (isDir ? !QDir().rename(from, to) : !QFile::rename(from, to))
    throw EScriptError(QStringLiteral("Could not move '%1' to '%2'.").arg(from, to));
}

// The answer is taken without extension, and ".sql" is always added: "load" gives "load.sql". The
// caption is set to the bare name, so a state text in it is dropped, and the node keeps its place
// among its siblings.
void TScriptFolders::RenameScript(TTreeListNode *node, const QString &answer) {
  TExplorerObject *eo = NodeObject(node);
  TTreeListNode *folder = ContainingFolder(node);
  if (!eo || !folder)
    return;
  const QString name = answer + QStringLiteral(".sql");
  if (name.contains(QLatin1Char('/')) || answer.trimmed().isEmpty())
    throw EScriptError(
        Msg("sWrongScriptName", "Wrong script name: %s").replace(QLatin1String("%s"), answer));
  const QString path = WithDelimiter(NodePath(folder)) + name;
  MoveEntry(eo->Name(), path, false);
  node->SetText(name);
  eo->SetName(path);
  eo->SetNameSpace(name);
}

// Moves only the file. Both nodes stay as they were, so the caller has to bring the tree up to
// date.
void TScriptFolders::MoveScriptFile(TTreeListNode *folder, TTreeListNode *script) {
  TExplorerObject *eo = NodeObject(script);
  if (!eo || !NodeObject(folder))
    return;
  // The bare file name: the caption may carry a state text.
  const QString name =
      eo->NameSpace().isEmpty() ? QFileInfo(eo->Name()).fileName() : eo->NameSpace();
  MoveEntry(eo->Name(), WithDelimiter(NodePath(folder)) + name, false);
}

TTreeListNode *TScriptFolders::NewScriptFolder(TTreeListNode *focused, const QString &name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')))
    throw EScriptError(
        Msg("sWrongFolderName", "Wrong folder name: %s").replace(QLatin1String("%s"), trimmed));
  // The new folder goes into the focused folder, or beside the focused script. With any other
  // focus nothing is created and nullptr is returned.
  TTreeListNode *parent = nullptr;
  if (focused && IsFolderImage(focused->ImageIndex()))
    parent = focused;
  else if (focused && IsScriptImage(focused->ImageIndex()))
    parent = ContainingFolder(focused);
  if (!parent)
    return nullptr;
  const QString path = WithDelimiter(NodePath(parent)) + trimmed + QLatin1Char('/');
  if (QFileInfo::exists(path))
    throw EScriptError(DirectoryExistsText());
  if (!QDir().mkpath(path))
    throw EScriptError(QStringLiteral("Could not create the directory '%1'.").arg(path));
  // Taking the parent's image keeps a folder below a shared one shared and below a local one
  // local.
  return AddScriptNode(trimmed, path, false, QString(), parent->ImageIndex(), parent);
}

// Returns the old and new paths of the scripts below the folder, so that the caller can follow
// those it has in use. The list is also empty when nothing was renamed, as for a folder with no
// folder above it.
QList<QPair<QString, QString>> TScriptFolders::RenameScriptFolder(TTreeListNode *node,
                                                                  const QString &name) {
  TExplorerObject *eo = NodeObject(node);
  TTreeListNode *parent = ContainingFolder(node);
  if (!eo || !parent || !IsFolderImage(node->ImageIndex()))
    return {};
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')))
    throw EScriptError(
        Msg("sWrongFolderName", "Wrong folder name: %s").replace(QLatin1String("%s"), trimmed));
  const QString path = WithDelimiter(NodePath(parent)) + trimmed + QLatin1Char('/');
  QString from = eo->Name();
  if (from.endsWith(QLatin1Char('/')))
    from.chop(1);
  // Both paths go without the closing slash, so that they name the directory entry itself.
  MoveEntry(from, path.left(path.size() - 1), true);
  node->SetText(trimmed);
  eo->SetName(path);
  eo->SetNameSpace(trimmed);
  // Everything below went with the directory: its nodes take the new paths,
  // so that opening, previewing and moving them find their files.
  const QString oldPrefix = from + QLatin1Char('/');
  QList<QPair<QString, QString>> moved;
  const std::function<void(TTreeListNode *)> follow = [&](TTreeListNode *parent) {
    for (int i = 0; i < parent->Count(); ++i) {
      TTreeListNode *child = parent->Items(i);
      if (TExplorerObject *sub = NodeObject(child); sub && sub->Name().startsWith(oldPrefix)) {
        // Renaming "/s/a" to "/s/b" turns "/s/a/x/y.sql" into "/s/b/" plus "x/y.sql".
        const QString newPath = path + sub->Name().mid(oldPrefix.size());
        if (IsScriptImage(child->ImageIndex()))
          moved.append({sub->Name(), newPath});
        sub->SetName(newPath);
      }
      follow(child);
    }
  };
  follow(node);
  return moved;
}

void TScriptFolders::DeleteScriptFile(const QString &path) {
  QFile file(path);
  // A file that is already gone counts as deleted.
  if (!file.exists())
    return;
  // Windows refuses to delete a read-only file, so the write permission is given first.
  if (!(file.permissions() & QFileDevice::WriteOwner))
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
  if (!file.remove())
    throw EScriptError(file.errorString());
}

void TScriptFolders::DeleteScriptDirectory(const QString &path) {
  // A folder that is a link goes alone: the directory it leads to is not
  // the folder's to take along.
  QString link = path;
  // With a slash at the end the system would look at the link's target, and the link would not be
  // recognised. The size test keeps a bare "/" whole.
  while (link.size() > 1 && link.endsWith(QLatin1Char('/')))
    link.chop(1);
  if (QFileInfo(link).isSymLink()) {
    if (!QFile::remove(link))
      throw EScriptError(QStringLiteral("Could not delete the directory '%1'.").arg(path));
    return;
  }
  QDir dir(path);
  if (!dir.exists())
    return;
  // On failure part of the contents may already be gone.
  if (!dir.removeRecursively())
    throw EScriptError(QStringLiteral("Could not delete the directory '%1'.").arg(path));
}

// The file goes before its node, so a file that cannot be deleted keeps its node; the error then
// ends the loop, and the remaining scripts are untouched. The callback that removes a node must
// not free others still waiting in the list.
int TScriptFolders::DeleteScripts(const QList<TTreeListNode *> &scripts,
                                  const std::function<bool(const QString &path)> &closeWindows,
                                  const std::function<void(TTreeListNode *node)> &removeNode) {
  int deleted = 0;
  for (TTreeListNode *node : scripts) {
    const QString path = NodePath(node);
    // A refusal stops the whole run and not just this script. Those deleted before stay deleted
    // and are counted in the result.
    if (closeWindows && !closeWindows(path))
      break;
    DeleteScriptFile(path);
    if (removeNode)
      removeNode(node);
    ++deleted;
  }
  return deleted;
}
