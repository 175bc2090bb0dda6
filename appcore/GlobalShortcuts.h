/*
 * Declares the numbering of the shortcuts, the object for a single shortcut and the set that holds
 * them. TGlobalShortcuts owns one TGlobalShortCut per existing type in an array indexed by the
 * type, and offers it by index, by action name and through a named getter that is also a property.
 * A set is built first, filled with defaults by Init and only then given other keys, through
 * Assign, SetShortCuts or the entry itself. Getters answer null for the debugger entries that do
 * not exist, so callers have to test the pointer.
 */
#pragma once

#include "editorcore/ShortCuts.h"

#include "platform/rtl/Classes.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The shortcuts of the program's main actions ("Preferences\GlobalShortCuts"):
// a table of 66 entries, each naming the actions it applies to (by action
// object name), its group on the options dialog's shortcut page and its
// default key. Which entries exist depends on the server kind's debugger:
// this program has entries 0 to 53.

enum TGlobalShortCutGroup {
  // Group numbers start at 0 and are what GetShortcutGroupName takes as a plain int.
  gsgWindows,
  gsgDBExplorer,
  gsgSqlTools,
  gsgView,
  gsgSqlEditor,
  gsgDataOperation,
  gsgOther,
  // The entries of a separate debugger, types 47 to 53. DebugObject goes with them but is listed
  // under gsgOther.
  gsgDebugger,
  // The entries of a debugger built into the editor, types 54 to 65. A set has entries of this
  // group or of gsgDebugger, not of both.
  gsgBuitinDebugger
};

// The values index both the table and the entry array, so the order here and the order of the
// table rows must change together. A type put in the middle renumbers all that follow.
enum TGlobalShortCutType {
  // Value 0, and also the type any entry reports before Init has given it its own.
  gstWindowList,
  gstNextWindow,
  gstPrevWindow,
  gstSetWinDef,
  gstConnectToDB,
  gstDisconnectFromDB,
  gstRegisterDB,
  gstUnregisterDB,
  gstRefreshObj,
  gstFindObj,
  gstFindNextObj,
  gstNewObject,
  gstEditObject,
  gstDropObject,
  gstRenameObject,
  gstNewSubFolder,
  gstSQLEditor,
  gstNewSQLEditor,
  gstSQLMonitor,
  gstSQLScript,
  gstNewSQLScript,
  gstFindMetadata,
  gstToDo,
  gstDBExplorer,
  gstNewQuery,
  gstDeleteQuery,
  gstClearHistory,
  gstRenameQuery,
  gstVisualBuilder,
  gstRunQuery,
  gstRunSelected,
  gstRunUnderCursor,
  gstCommit,
  gstRollback,
  gstExportAsInsert,
  gstExportData,
  gstImportData,
  gstSetToNull,
  gstEditBlob,
  gstQFilterEquals,
  gstCopyCell,
  gstPasteCell,
  gstCopyAll,
  gstPasteRecs,
  gstBestFit,
  gstCompile,
  // Value 46. It exists only with a separate debugger, although its group is not a debugger group;
  // EntryExists tests for it by name.
  gstDebugObject,
  gstStepOver,
  gstToggleBreakpoint,
  gstPause,
  gstReset,
  gstRunToCursor,
  gstRun,
  gstAddWatchFromEdit,
  // Value 54, the first of the built-in debugger. The prefix changes from gst to gdt here, which
  // is why the getters below need two versions of their macro.
  gdtEditorStartDebug,
  gdtEditorBreakDebug,
  gdtEditorTraceInto,
  gdtEditorStepOver,
  gdtEditorToggleBreakpoint,
  gdtEditorRunToException,
  gdtEditorTraceOut,
  gdtEditorContinue,
  gdtEditorEnableBreakpoint,
  gdtEditorDeleteBreakpoint,
  gdtEditorClearWatches,
  gdtEditorDeleteWatch
};
// The last value plus one, 65 + 1 = 66. A type added after the last one must be named here
// instead, or the table and the entry array stay one too short.
inline constexpr int GlobalShortCutTypeCount = gdtEditorDeleteWatch + 1;

// One entry: its key is stored, the rest comes from the table.
class TGlobalShortCut : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(quint16 ShortCut READ ShortCut WRITE SetShortCut)
public:
  // A new entry has no key, no action names and the first type and group; its owner's Init fills
  // it in.
  explicit TGlobalShortCut(QObject *parent = nullptr) : TPersistent(parent) {}
  // The key only.
  void Assign(TPersistent *Source) override;

  TShortCut ShortCut() const { return FShortCut; }
  // Does not look for the same key in other entries; even the defaults repeat keys across groups.
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  TGlobalShortCutType ShortcutType() const { return FShortcutType; }
  // Changes only what the entry reports, not its slot in the owning set, so type and slot agree
  // only as long as Init alone sets it.
  void SetShortcutType(TGlobalShortCutType Value) { FShortcutType = Value; }
  TGlobalShortCutGroup Group() const { return FGroup; }
  void SetGroup(TGlobalShortCutGroup Value) { FGroup = Value; }
  // Upper case.
  const QStringList &ActionNameList() const { return FActionNameList; }
  // Takes the list as it is. The names must already be in upper case, because FindByActionName
  // converts only the name it is asked for.
  void SetActionNameList(const QStringList &Value) { FActionNameList = Value; }

private:
  // 0 until a key is set. This is the one value that Assign copies and the one declared as a
  // property.
  TShortCut FShortCut = 0;
  TGlobalShortCutType FShortcutType = gstWindowList;
  TGlobalShortCutGroup FGroup = gsgWindows;
  // One entry can serve several actions, for example ACOMMIT and ACOMMITDATA for Commit.
  QStringList FActionNameList;
};

// The set of all shortcuts. Each entry is published as a read-only property: the pointer cannot be
// replaced, but the key of the entry behind it can be set. All 66 properties are declared whatever
// the debugger, so code that walks them meets null pointers for the entries left out. Property,
// getter and enum value share one name apart from the enum prefix; renaming one means renaming the
// others.
class TGlobalShortcuts : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TGlobalShortCut *WindowList READ WindowList)
  Q_PROPERTY(TGlobalShortCut *NextWindow READ NextWindow)
  Q_PROPERTY(TGlobalShortCut *PrevWindow READ PrevWindow)
  Q_PROPERTY(TGlobalShortCut *SetWinDef READ SetWinDef)
  Q_PROPERTY(TGlobalShortCut *ConnectToDB READ ConnectToDB)
  Q_PROPERTY(TGlobalShortCut *DisconnectFromDB READ DisconnectFromDB)
  Q_PROPERTY(TGlobalShortCut *RegisterDB READ RegisterDB)
  Q_PROPERTY(TGlobalShortCut *UnregisterDB READ UnregisterDB)
  Q_PROPERTY(TGlobalShortCut *RefreshObj READ RefreshObj)
  Q_PROPERTY(TGlobalShortCut *FindObj READ FindObj)
  Q_PROPERTY(TGlobalShortCut *FindNextObj READ FindNextObj)
  Q_PROPERTY(TGlobalShortCut *NewObject READ NewObject)
  Q_PROPERTY(TGlobalShortCut *EditObject READ EditObject)
  Q_PROPERTY(TGlobalShortCut *DropObject READ DropObject)
  Q_PROPERTY(TGlobalShortCut *RenameObject READ RenameObject)
  Q_PROPERTY(TGlobalShortCut *NewSubFolder READ NewSubFolder)
  Q_PROPERTY(TGlobalShortCut *SQLEditor READ SQLEditor)
  Q_PROPERTY(TGlobalShortCut *NewSQLEditor READ NewSQLEditor)
  Q_PROPERTY(TGlobalShortCut *SQLMonitor READ SQLMonitor)
  Q_PROPERTY(TGlobalShortCut *SQLScript READ SQLScript)
  Q_PROPERTY(TGlobalShortCut *NewSQLScript READ NewSQLScript)
  Q_PROPERTY(TGlobalShortCut *FindMetadata READ FindMetadata)
  Q_PROPERTY(TGlobalShortCut *ToDo READ ToDo)
  Q_PROPERTY(TGlobalShortCut *DBExplorer READ DBExplorer)
  Q_PROPERTY(TGlobalShortCut *NewQuery READ NewQuery)
  Q_PROPERTY(TGlobalShortCut *DeleteQuery READ DeleteQuery)
  Q_PROPERTY(TGlobalShortCut *ClearHistory READ ClearHistory)
  Q_PROPERTY(TGlobalShortCut *RenameQuery READ RenameQuery)
  Q_PROPERTY(TGlobalShortCut *VisualBuilder READ VisualBuilder)
  Q_PROPERTY(TGlobalShortCut *RunQuery READ RunQuery)
  Q_PROPERTY(TGlobalShortCut *RunSelected READ RunSelected)
  Q_PROPERTY(TGlobalShortCut *RunUnderCursor READ RunUnderCursor)
  Q_PROPERTY(TGlobalShortCut *Commit READ Commit)
  Q_PROPERTY(TGlobalShortCut *Rollback READ Rollback)
  Q_PROPERTY(TGlobalShortCut *ExportAsInsert READ ExportAsInsert)
  Q_PROPERTY(TGlobalShortCut *ExportData READ ExportData)
  Q_PROPERTY(TGlobalShortCut *ImportData READ ImportData)
  Q_PROPERTY(TGlobalShortCut *SetToNull READ SetToNull)
  Q_PROPERTY(TGlobalShortCut *EditBlob READ EditBlob)
  Q_PROPERTY(TGlobalShortCut *QFilterEquals READ QFilterEquals)
  Q_PROPERTY(TGlobalShortCut *CopyCell READ CopyCell)
  Q_PROPERTY(TGlobalShortCut *PasteCell READ PasteCell)
  Q_PROPERTY(TGlobalShortCut *CopyAll READ CopyAll)
  Q_PROPERTY(TGlobalShortCut *PasteRecs READ PasteRecs)
  Q_PROPERTY(TGlobalShortCut *BestFit READ BestFit)
  Q_PROPERTY(TGlobalShortCut *Compile READ Compile)
  Q_PROPERTY(TGlobalShortCut *DebugObject READ DebugObject)
  Q_PROPERTY(TGlobalShortCut *StepOver READ StepOver)
  Q_PROPERTY(TGlobalShortCut *ToggleBreakpoint READ ToggleBreakpoint)
  Q_PROPERTY(TGlobalShortCut *Pause READ Pause)
  Q_PROPERTY(TGlobalShortCut *Reset READ Reset)
  Q_PROPERTY(TGlobalShortCut *RunToCursor READ RunToCursor)
  Q_PROPERTY(TGlobalShortCut *Run READ Run)
  Q_PROPERTY(TGlobalShortCut *AddWatchFromEdit READ AddWatchFromEdit)
  Q_PROPERTY(TGlobalShortCut *EditorStartDebug READ EditorStartDebug)
  Q_PROPERTY(TGlobalShortCut *EditorBreakDebug READ EditorBreakDebug)
  Q_PROPERTY(TGlobalShortCut *EditorTraceInto READ EditorTraceInto)
  Q_PROPERTY(TGlobalShortCut *EditorStepOver READ EditorStepOver)
  Q_PROPERTY(TGlobalShortCut *EditorToggleBreakpoint READ EditorToggleBreakpoint)
  Q_PROPERTY(TGlobalShortCut *EditorRunToException READ EditorRunToException)
  Q_PROPERTY(TGlobalShortCut *EditorTraceOut READ EditorTraceOut)
  Q_PROPERTY(TGlobalShortCut *EditorContinue READ EditorContinue)
  Q_PROPERTY(TGlobalShortCut *EditorEnableBreakpoint READ EditorEnableBreakpoint)
  Q_PROPERTY(TGlobalShortCut *EditorDeleteBreakpoint READ EditorDeleteBreakpoint)
  Q_PROPERTY(TGlobalShortCut *EditorClearWatches READ EditorClearWatches)
  Q_PROPERTY(TGlobalShortCut *EditorDeleteWatch READ EditorDeleteWatch)
public:
  // An entry object for every entry that exists with the server kind's
  // debugger.
  explicit TGlobalShortcuts(QObject *parent = nullptr);

  // Type, group, default key and action names of every existing entry.
  void Init();
  // The keys of the source's entries of the same types.
  void Assign(TPersistent *Source) override;
  // The entry of a type; nullptr for one that does not exist here; an index
  // outside the table raises "ShortCut not found".
  TGlobalShortCut *GetShortCuts(int Index) const;
  // Copies the key of Value into the entry of that type; the object passed in is neither kept nor
  // owned. Nothing happens when either of the two is null.
  void SetShortCuts(int Index, TGlobalShortCut *Value);
  // The first existing entry, in table order, that lists the action name
  // (letter case ignored); nullptr when none does.
  TGlobalShortCut *FindByActionName(const QString &AActionName) const;

  // Static like the two after it, so captions and defaults can be had without a set. The two name
  // functions take an int and answer a placeholder text for an unknown number.
  static QString GetShortcutGroupName(int Group);
  // The display name of a type, whether or not it has an entry here.
  static QString GetShortcutTypeName(int Type);
  // The default key text of a type ("Ctrl+N"), as the table gives it.
  static QString DefaultKeyText(TGlobalShortCutType Type);

// Builds a getter by joining the prefix to the name: NewQuery gives a method NewQuery() that
// returns FEntries[gstNewQuery], slot 24. A name without a matching enum value does not compile.
// The macro is undefined after use, as it is needed only inside this class.
#define TESSALY_SHORTCUT(Name)                                                                     \
  TGlobalShortCut *Name() const {                                                                  \
    return FEntries[gst##Name];                                                                    \
  }
  // The 54 getters of types 0 to 53 use the gst prefix; the macro is then defined anew with gdt
  // for the 12 of the built-in debugger.
  TESSALY_SHORTCUT(WindowList)
  TESSALY_SHORTCUT(NextWindow)
  TESSALY_SHORTCUT(PrevWindow)
  TESSALY_SHORTCUT(SetWinDef)
  TESSALY_SHORTCUT(ConnectToDB)
  TESSALY_SHORTCUT(DisconnectFromDB)
  TESSALY_SHORTCUT(RegisterDB)
  TESSALY_SHORTCUT(UnregisterDB)
  TESSALY_SHORTCUT(RefreshObj)
  TESSALY_SHORTCUT(FindObj)
  TESSALY_SHORTCUT(FindNextObj)
  TESSALY_SHORTCUT(NewObject)
  TESSALY_SHORTCUT(EditObject)
  TESSALY_SHORTCUT(DropObject)
  TESSALY_SHORTCUT(RenameObject)
  TESSALY_SHORTCUT(NewSubFolder)
  TESSALY_SHORTCUT(SQLEditor)
  TESSALY_SHORTCUT(NewSQLEditor)
  TESSALY_SHORTCUT(SQLMonitor)
  TESSALY_SHORTCUT(SQLScript)
  TESSALY_SHORTCUT(NewSQLScript)
  TESSALY_SHORTCUT(FindMetadata)
  TESSALY_SHORTCUT(ToDo)
  TESSALY_SHORTCUT(DBExplorer)
  TESSALY_SHORTCUT(NewQuery)
  TESSALY_SHORTCUT(DeleteQuery)
  TESSALY_SHORTCUT(ClearHistory)
  TESSALY_SHORTCUT(RenameQuery)
  TESSALY_SHORTCUT(VisualBuilder)
  TESSALY_SHORTCUT(RunQuery)
  TESSALY_SHORTCUT(RunSelected)
  TESSALY_SHORTCUT(RunUnderCursor)
  TESSALY_SHORTCUT(Commit)
  TESSALY_SHORTCUT(Rollback)
  TESSALY_SHORTCUT(ExportAsInsert)
  TESSALY_SHORTCUT(ExportData)
  TESSALY_SHORTCUT(ImportData)
  TESSALY_SHORTCUT(SetToNull)
  TESSALY_SHORTCUT(EditBlob)
  TESSALY_SHORTCUT(QFilterEquals)
  TESSALY_SHORTCUT(CopyCell)
  TESSALY_SHORTCUT(PasteCell)
  TESSALY_SHORTCUT(CopyAll)
  TESSALY_SHORTCUT(PasteRecs)
  TESSALY_SHORTCUT(BestFit)
  TESSALY_SHORTCUT(Compile)
  TESSALY_SHORTCUT(DebugObject)
  TESSALY_SHORTCUT(StepOver)
  TESSALY_SHORTCUT(ToggleBreakpoint)
  TESSALY_SHORTCUT(Pause)
  TESSALY_SHORTCUT(Reset)
  TESSALY_SHORTCUT(RunToCursor)
  TESSALY_SHORTCUT(Run)
  TESSALY_SHORTCUT(AddWatchFromEdit)
#undef TESSALY_SHORTCUT
#define TESSALY_SHORTCUT(Name)                                                                     \
  TGlobalShortCut *Name() const {                                                                  \
    return FEntries[gdt##Name];                                                                    \
  }
  TESSALY_SHORTCUT(EditorStartDebug)
  TESSALY_SHORTCUT(EditorBreakDebug)
  TESSALY_SHORTCUT(EditorTraceInto)
  TESSALY_SHORTCUT(EditorStepOver)
  TESSALY_SHORTCUT(EditorToggleBreakpoint)
  TESSALY_SHORTCUT(EditorRunToException)
  TESSALY_SHORTCUT(EditorTraceOut)
  TESSALY_SHORTCUT(EditorContinue)
  TESSALY_SHORTCUT(EditorEnableBreakpoint)
  TESSALY_SHORTCUT(EditorDeleteBreakpoint)
  TESSALY_SHORTCUT(EditorClearWatches)
  TESSALY_SHORTCUT(EditorDeleteWatch)
#undef TESSALY_SHORTCUT

private:
  // Starts as all null; the constructor fills the slots that exist and no method replaces a
  // pointer afterwards, so a null slot stays null for the life of the set. The entries are
  // children of this object. They are not const even when reached through the const getters, so a
  // caller can change a key through a const set.
  TGlobalShortCut *FEntries[GlobalShortCutTypeCount] = {};
};
