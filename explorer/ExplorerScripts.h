#pragma once

// The script folders of the explorer: a folder node is a directory on disk,
// a script node a file in it. Local scripts live in the database's script
// directory, shared ones in the version-controlled area. These routines read
// the directories into nodes, keep them current, and create, rename, move
// and delete the files and directories behind the nodes; the explorer's
// actions ask the user and show the errors these raise.
//
// A node's explorer object holds the full path in Name (a directory's ends
// with "/") and the bare file or directory name in NameSpace; the caption
// may carry a state text after the name.

#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

class TManagerDatabase;
class TTreeList;
class TTreeListNode;

// Images (and object types) of the script area.
enum : int {
  siLocalFolder = 374,
  siLocalScript = 375,
  siSharedFolder = 376,
  siSharedScript = 377,
  siSharedReadOnly = 393 // a shared script that does not exist or is read-only
};
// The kinds of the two root folders.
enum : int { skLocalScripts = 170, skSharedScripts = 177 };

// A script or folder name or target that cannot be used; nothing changed on disk.
class EScriptError : public Exception {
public:
  using Exception::Exception;
};

class TScriptFolders {
public:
  static bool IsFolderImage(int image) { return image == siLocalFolder || image == siSharedFolder; }
  static bool IsScriptImage(int image) {
    return image == siLocalScript || image == siSharedScript || image == siSharedReadOnly;
  }
  // The path of a node's file or directory ("" without an explorer object).
  static QString NodePath(const TTreeListNode *node);
  // The bare file or directory name of a node.
  static QString NodeFileName(const TTreeListNode *node);
  // The directory with one trailing "/".
  static QString WithDelimiter(const QString &dir);

  // Reads the directory into the node: sub-directories first (read
  // recursively), then the files, each in the order the system lists them;
  // hidden entries are skipped. Nothing for an empty directory text.
  static void FillScriptFolder(const QString &dir, TTreeListNode *node, int rootCode);
  // A script or folder node below parent: appended, or sorted in (folders
  // before scripts, captions without regard to case).
  static TTreeListNode *AddScriptNode(const QString &name, const QString &path, bool append,
                                      const QString &stateText, int image, TTreeListNode *parent);
  // The nearest folder node above the node.
  static TTreeListNode *ContainingFolder(TTreeListNode *node);
  // Re-reads a folder from its directory (default: defaultDir), keeping the
  // expanded sub-folders expanded and, when the tree's focus was inside, the
  // focused node focused.
  static void RefreshScriptFolder(TTreeListNode *folder, int rootCode, const QString &defaultDir,
                                  TTreeList *tree);
  // Binds a root folder to a directory and reads it; false for an empty or
  // missing directory.
  static bool LoadScriptRoot(TTreeListNode *node, const QString &dir, int rootKind);
  static TTreeListNode *FindScriptNode(TTreeListNode *node, const QString &name, bool exact);
  static TTreeListNode *FindScriptFolderOfPath(TTreeListNode *node, const QString &path);

  // --- files
  // The file name an answer gives: trimmed, ".sql" added when it has no
  // extension, a final "." removed (no extension then); raises "Wrong script
  // name: %s".
  static QString ScriptFileName(const QString &answer);
  // "Script", then "Script1", "Script2" ... whose ".sql" file is free in dir.
  static QString ProposeScriptName(const QString &dir);
  // "ScriptFolder", then "ScriptFolder1" ... that is no directory in dir.
  static QString ProposeFolderName(const QString &dir);
  // Creates the empty script in dir (made when missing) and answers its path.
  static QString CreateScriptFile(const QString &dir, const QString &answer);
  // Renames the script's file to answer + ".sql" in its folder.
  static void RenameScript(TTreeListNode *node, const QString &answer);
  // Moves the script's file into the folder's directory under its own name.
  static void MoveScriptFile(TTreeListNode *folder, TTreeListNode *script);
  // A new directory below the focused folder (or the focused script's
  // folder) and its node; nullptr when the focused node is neither.
  static TTreeListNode *NewScriptFolder(TTreeListNode *focused, const QString &name);
  // Renames the folder's directory; the nodes below take the new paths.
  // Answers the old and new paths of the scripts that moved with it.
  static QList<QPair<QString, QString>> RenameScriptFolder(TTreeListNode *node,
                                                           const QString &name);
  // Deletes the file, read-only or not; raises with the system's message.
  static void DeleteScriptFile(const QString &path);
  // Deletes the directory with everything in it; a directory that is a
  // link loses the link alone.
  static void DeleteScriptDirectory(const QString &path);
  // Deletes the scripts in order: each one's windows are closed first
  // (closeWindows false: that one and the rest stay), its file deleted and
  // its node removed. Answers how many went.
  static int DeleteScripts(const QList<TTreeListNode *> &scripts,
                           const std::function<bool(const QString &path)> &closeWindows,
                           const std::function<void(TTreeListNode *node)> &removeNode);

private:
  // above: the real paths of the directories read on the way down.
  static void FillScriptFolder(const QString &dir, TTreeListNode *node, int rootCode,
                               const QStringList &above);
  static void MoveEntry(const QString &from, const QString &to, bool isDir);
};
