/*
 * Keeps the table of the main actions' shortcuts and builds the entry objects from it. The
 * constructor makes an object for each row that fits the server kind's debugger and leaves the
 * other slots null; Init then copies group, default key and action names from the rows into those
 * objects. New entries have no action names, so FindByActionName has nothing to match before Init.
 * One number ties everything together: the enum value of a type is also its table row and its slot
 * in FEntries.
 */
#include "appcore/GlobalShortcuts.h"

#include "appcore/BaseServer.h"

#include "foundation/localization/MessageStrings.h"

namespace {

// A row does not carry its type: the position in the table is the type.
struct TShortcutRow {
  // Besides sorting the entry under a caption, the group decides in EntryExists whether a debugger
  // entry exists at all.
  TGlobalShortCutGroup Group;
  // Key text in the form TextToShortCut reads. Keys need not be unique: Ctrl+N stands at both
  // NewObject (24 is NewQuery, 11 NewObject), each in its own group.
  const char *Key;
  // Init splits this at the commas without trimming, so a blank after a comma would become part of
  // the name and the lookup would miss it.
  const char *Actions; // comma-separated action object names
  // Identifier of the display name among the message texts. Rows may share one, as both "Step
  // over" rows (47 and 57) do.
  const char *Message;
  // The English display name, handed to GetMessageString together with the identifier.
  const char *Text;
};

// The rows must stand in the order of TGlobalShortCutType, since nothing but the position links
// them; the number behind each row is there to check this by eye. The array size comes from the
// enum: one row too many does not compile, but a forgotten row only leaves a zero-filled one at
// the end, and every row after the gap then describes the wrong type. A new type therefore needs
// its row at the same position as its enum value.
const TShortcutRow kShortcuts[GlobalShortCutTypeCount] = {
    {gsgWindows, "Ctrl+Alt+0", "aWindowList", "sWindowList", "Window List"},  // 0 WindowList
    {gsgWindows, "F6", "aNextWindow", "sNextWindow", "Next Window"},          // 1 NextWindow
    {gsgWindows, "Ctrl+F6", "aPrevWindow", "sPrevWindow", "Previous Window"}, // 2 PrevWindow
    {gsgWindows, "Ctrl+Alt+D", "aSetDefaults", "sSetWinDef",
     "Set Defaults to All Windows"}, // 3 SetWinDef
    {gsgDBExplorer, "Shift+Ctrl+C", "aConnectToDb", "sConnectToDB",
     "Connect to Database"}, // 4 ConnectToDB
    {gsgDBExplorer, "Shift+Ctrl+D", "aDisconnectFromDB", "sDisconnectFromDB",
     "Disconnect from Database"}, // 5 DisconnectFromDB
    {gsgDBExplorer, "Shift+Alt+R", "aRegisterDB", "sRegisterDB",
     "Register Database"}, // 6 RegisterDB
    {gsgDBExplorer, "Shift+Alt+U", "aUnregisterDb", "sUnregisterDbSC",
     "Unregister Database"},                                                   // 7 UnregisterDB
    {gsgDBExplorer, "F5", "aRefresh,aRefreshObject", "sRefresh", "Refresh"},   // 8 RefreshObj
    {gsgDBExplorer, "Ctrl+F", "aFind", "sFindObject", "Find Object"},          // 9 FindObj
    {gsgDBExplorer, "F3", "aFindNext", "sFindNextNext", "Find Next Object"},   // 10 FindNextObj
    {gsgDBExplorer, "Ctrl+N", "aNewObject", "sNewObject", "New Object"},       // 11 NewObject
    {gsgDBExplorer, "Ctrl+O", "aEditObject", "sEditObject", "Edit Object"},    // 12 EditObject
    {gsgDBExplorer, "Shift+Del", "aDropObject", "sDropObject", "Drop Object"}, // 13 DropObject
    {gsgDBExplorer, "Ctrl+R", "aRenameObject", "sRenameObject",
     "Rename Object..."}, // 14 RenameObject
    {gsgDBExplorer, "Shift+Ctrl+S", "aNewSubFolder", "sNewSubFolder",
     "New Sub Folder"},                                             // 15 NewSubFolder
    {gsgSqlTools, "F12", "aSQLEditor", "sSQLEditor", "SQL Editor"}, // 16 SQLEditor
    {gsgSqlTools, "Shift+F12", "aNewSQLEditor", "sNewSQLEditor",
     "New SQL Editor"},                                                         // 17 NewSQLEditor
    {gsgSqlTools, "Shift+Ctrl+M", "aSQLMonitor", "sSQLMonitor", "SQL Monitor"}, // 18 SQLMonitor
    {gsgSqlTools, "Shift+Ctrl+S", "aSQLScript", "sSQLScript", "SQL Script"},    // 19 SQLScript
    {gsgSqlTools, "Shift+F9", "aNewSQLScript", "sNewSQLScript",
     "New SQL Script"}, // 20 NewSQLScript
    {gsgSqlTools, "Ctrl+Alt+F", "aFindMetadata", "sSearchMetadata",
     "Search in Metadata"},                                                 // 21 FindMetadata
    {gsgView, "Shift+Ctrl+T", "aToDo", "sTodoList", "To-Do List"},          // 22 ToDo
    {gsgView, "F11", "aDBExplorer", "sDBExplorer", "DB Explorer"},          // 23 DBExplorer
    {gsgSqlEditor, "Ctrl+N", "aNewQuery", "sNewQuery", "Create New Query"}, // 24 NewQuery
    {gsgSqlEditor, "Shift+Alt+Del", "aDeleteQuery", "sDeleteQuery",
     "Remove Current Query"}, // 25 DeleteQuery
    {gsgSqlEditor, "Shift+Ctrl+Del", "aClearHistory", "sClearHistory",
     "Remove All Queries"},                                                  // 26 ClearHistory
    {gsgSqlEditor, "Ctrl+F2", "aRenameQuery", "sRenameTab", "Rename Query"}, // 27 RenameQuery
    {gsgSqlEditor, "Ctrl+Alt+B", "aVisualBuilder", "sVisualBuilder",
     "Run Visual Query Builder"}, // 28 VisualBuilder
    {gsgOther, "F9", "aRunQuery,aExecute", "sExecuteScriptOrQuery",
     "Execute Script or Query"}, // 29 RunQuery
    {gsgSqlEditor, "Alt+F9", "aRunSelected", "sRunSelected",
     "Execute Selected Only"}, // 30 RunSelected
    {gsgSqlEditor, "Ctrl+Alt+F9", "aRunUnderCursor", "sRunUnderCursor",
     "Execute under Cursor"}, // 31 RunUnderCursor
    {gsgDataOperation, "Ctrl+Alt+C", "aCommit,aCommitData", "sCommitGS",
     "Commit Transaction"}, // 32 Commit
    {gsgDataOperation, "Ctrl+Alt+R", "aRollback,aRollbackData", "sRollbackGS",
     "Rollback Transaction"}, // 33 Rollback
    {gsgDataOperation, "Ctrl+Alt+I", "aExportAsInsert", "sExportAsInsert",
     "Export Data as SQL Script"}, // 34 ExportAsInsert
    {gsgDataOperation, "Shift+Ctrl+E", "aExportData", "sExportData",
     "Export Data"},                                                               // 35 ExportData
    {gsgDataOperation, "Ctrl+I", "aImportData", "sImportData", "Import Data"},     // 36 ImportData
    {gsgDataOperation, "Shift+Ctrl+N", "aSetToNull", "sSetToNull", "Set to NULL"}, // 37 SetToNull
    {gsgDataOperation, "Ctrl+B", "aEditBlob", "sEditBLOB", "Edit BLOB..."},        // 38 EditBlob
    {gsgDataOperation, "Ctrl+Q", "aQFilterEquals", "sQFilterEquals",
     "Filter \"= Value\""},                                                     // 39 QFilterEquals
    {gsgDataOperation, "Ctrl+Ins", "aCopy", "sCopyCell", "Copy Cell"},          // 40 CopyCell
    {gsgDataOperation, "Shift+Ins", "aPaste", "sPasteCell", "Paste Cell"},      // 41 PasteCell
    {gsgDataOperation, "Shift+Ctrl+C", "aCopyAll", "sCopyAll", "Copy All"},     // 42 CopyAll
    {gsgDataOperation, "Shift+Ctrl+V", "aPasteRecs", "sPasteAll", "Paste All"}, // 43 PasteRecs
    {gsgDataOperation, "Ctrl+Alt+W", "aBestFit", "sBestFit", "Fit Columns Widths"}, // 44 BestFit
    {gsgOther, "Ctrl+F9", "aCompile", "sCompileObject", "Compile Object"},          // 45 Compile
    {gsgOther, "Ctrl+D", "aDebugObject", "sDebugObject", "Debug object"}, // 46 DebugObject
    {gsgDebugger, "F8", "aStepOver", "sStepOver", "Step over"},           // 47 StepOver
    {gsgDebugger, "F5", "aToggleBreakpoint", "sToggleBreakpoint",
     "Toggle Breakpoint"},                                                // 48 ToggleBreakpoint
    {gsgDebugger, "Ctrl+P", "aPause", "sPause", "Pause"},                 // 49 Pause
    {gsgDebugger, "Ctrl+F2", "aReset", "sReset", "Reset"},                // 50 Reset
    {gsgDebugger, "F4", "aRunToCursor", "sRunToCursor", "Run to cursor"}, // 51 RunToCursor
    {gsgDebugger, "F9", "aRun", "sRun", "Run"},                           // 52 Run
    {gsgDebugger, "Ctrl+F7", "aAddWatchFromEdit", "sAddWatchFromEdit",
     "Add watch at cursor"}, // 53 AddWatchFromEdit
    {gsgBuitinDebugger, "F9", "aStartDebug", "sStartDebug",
     "Start debugging"}, // 54 EditorStartDebug
    {gsgBuitinDebugger, "Shift+F5", "aBreak", "sBreakDebug",
     "Stop debugging"},                                                   // 55 EditorBreakDebug
    {gsgBuitinDebugger, "F11", "aTraceInto", "sTraceInto", "Trace into"}, // 56 EditorTraceInto
    {gsgBuitinDebugger, "F10", "aStepOver", "sStepOver", "Step over"},    // 57 EditorStepOver
    {gsgBuitinDebugger, "Ctrl+D", "aToggleBreakpoint", "sToggleBreakpoint",
     "Toggle Breakpoint"}, // 58 EditorToggleBreakpoint
    {gsgBuitinDebugger, "Shift+F8", "aRunToException", "sRunToException",
     "Run to exception"}, // 59 EditorRunToException
    {gsgBuitinDebugger, "Shift+F11", "aTraceOut", "sTraceOut", "Trace Out"}, // 60 EditorTraceOut
    {gsgBuitinDebugger, "F5", "aContinue", "sContinue", "Continue"},         // 61 EditorContinue
    {gsgBuitinDebugger, "Ctrl+Space", "aEnableBreakpoint", "sEnableBreakpoint",
     "Enable breakpoint"}, // 62 EditorEnableBreakpoint
    {gsgBuitinDebugger, "Ctrl+Del", "aDeleteBreakpoint", "sDeleteBreakpoint",
     "Delete breakpoint"}, // 63 EditorDeleteBreakpoint
    {gsgBuitinDebugger, "Ctrl+Shift+A", "aClearWatches", "sClearWatches",
     "Clear watches"}, // 64 EditorClearWatches
    {gsgBuitinDebugger, "Ctrl+Shift+Del", "aDeleteWatch", "sDeleteWatch",
     "Delete watch"}, // 65 EditorDeleteWatch
};

// The entries of the debugger that is not built into the editor, and of the
// one that is: a server kind has one or the other.
bool EntryExists(int Type) {
  // May be null; the set is then chosen as for a server kind without a separate debugger.
  TBaseServer *server = GetServerKind();
  // True only when there is a server kind, it has a debugger and that debugger is not the editor's
  // own. The null test must come first, as the two calls go through the pointer.
  const bool separateDebugger =
      server && server->DebuggerExists() && !server->EditorBuiltInDebugger();
  const TGlobalShortCutGroup group = kShortcuts[Type].Group;
  // Leaves out 54 to 65, so entries 0 to 53 exist, 54 in all.
  if (separateDebugger)
    return group != gsgBuitinDebugger;
  // Taken for a built-in debugger, for no debugger and for no server kind. DebugObject has to be
  // named by its type because its group is gsgOther, so the group test alone would keep it. What
  // goes is 46 to 53; 0 to 45 and 54 to 65 remain, 58 entries.
  return group != gsgDebugger && Type != gstDebugObject;
}

// Guards the array access of GetShortCuts and SetShortCuts: 0 to 65 pass, -1 and 66 raise. It
// checks the range only; a valid index can still lead to a null entry.
void CheckIndex(int Index) {
  if (Index < 0 || Index >= GlobalShortCutTypeCount)
    throw Exception(QStringLiteral("ShortCut not found"));
}

} // namespace

// Type, group and action names stay as they are, since they belong to the slot and not to the
// user's choice. A source of another class, or null, fails the cast and is left to the base class.
void TGlobalShortCut::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TGlobalShortCut *>(Source)) {
    FShortCut = other->FShortCut;
    return;
  }
  TPersistent::Assign(Source);
}

// The set of entries is fixed here by the server kind of this moment; a later change of server
// kind does not add or remove any. The entries get this object as parent, so nothing here deletes
// them. They still have key 0 and the type WindowList until Init runs.
TGlobalShortcuts::TGlobalShortcuts(QObject *parent) : TPersistent(parent) {
  for (int type = 0; type < GlobalShortCutTypeCount; ++type)
    if (EntryExists(type))
      FEntries[type] = new TGlobalShortCut(this);
}

// Sets every existing entry back to its defaults, so keys changed before the call are lost; stored
// or assigned keys have to be applied after it.
void TGlobalShortcuts::Init() {
  for (int type = 0; type < GlobalShortCutTypeCount; ++type) {
    // Null for the entries of the debugger this server kind does not have.
    TGlobalShortCut *entry = FEntries[type];
    if (!entry)
      continue;
    const TShortcutRow &row = kShortcuts[type];
    entry->SetShortcutType(TGlobalShortCutType(type));
    entry->SetGroup(row.Group);
    entry->SetShortCut(TextToShortCut(QLatin1String(row.Key)));
    // Upper case here is what makes FindByActionName ignore letter case. "aRefresh,aRefreshObject"
    // becomes the two names "AREFRESH" and "AREFRESHOBJECT", and either one leads to the
    // RefreshObj entry.
    entry->SetActionNameList(QString::fromLatin1(row.Actions).toUpper().split(QLatin1Char(',')));
  }
}

// Copies key by key into the existing objects, so pointers handed out earlier stay valid.
void TGlobalShortcuts::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TGlobalShortcuts *>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  // A type is copied only when both sets have it. Between a set with a separate debugger and one
  // without, 0 to 45 are taken over and the target's own debugger entries keep their keys.
  for (int type = 0; type < GlobalShortCutTypeCount; ++type)
    if (FEntries[type] && other->FEntries[type])
      FEntries[type]->Assign(other->FEntries[type]);
}

TGlobalShortCut *TGlobalShortcuts::GetShortCuts(int Index) const {
  CheckIndex(Index);
  return FEntries[Index];
}

// The value is not kept: its key is copied into the entry already in the slot, and the caller's
// object stays the caller's. A null value or a type without an entry is passed over silently,
// while an index outside the table raises.
void TGlobalShortcuts::SetShortCuts(int Index, TGlobalShortCut *Value) {
  CheckIndex(Index);
  if (FEntries[Index] && Value)
    FEntries[Index]->Assign(Value);
}

// Compares whole names, not parts: "aRun" does not find "aRunQuery". "aStepOver" stands in rows 47
// and 57, but only one of the two ever has an entry, so the answer follows the debugger in use.
TGlobalShortCut *TGlobalShortcuts::FindByActionName(const QString &AActionName) const {
  const QString name = AActionName.toUpper();
  for (TGlobalShortCut *entry : FEntries)
    if (entry && entry->ActionNameList().contains(name))
      return entry;
  return nullptr;
}

// Reads the table and not the entry, so it answers for types without an entry too and is not
// affected by a changed key. The index is not checked: the type must be one of the enum's values.
QString TGlobalShortcuts::DefaultKeyText(TGlobalShortCutType Type) {
  return QLatin1String(kShortcuts[Type].Key);
}

// Takes a plain number and answers a placeholder for an unknown one instead of raising.
QString TGlobalShortcuts::GetShortcutGroupName(int Group) {
  switch (Group) {
  case gsgWindows:
    return GetMessageString(QStringLiteral("sWindowsCategory"), QStringLiteral("Windows"));
  case gsgDBExplorer:
    // This identifier also names the shortcut of row 23, as "sSQLEditor" below also names row 16;
    // a changed message text shows in both places.
    return GetMessageString(QStringLiteral("sDBExplorer"), QStringLiteral("DB Explorer"));
  case gsgSqlTools:
    return GetMessageString(QStringLiteral("sTools"), QStringLiteral("Tools"));
  case gsgView:
    return GetMessageString(QStringLiteral("sViewSC"), QStringLiteral("View"));
  case gsgSqlEditor:
    return GetMessageString(QStringLiteral("sSQLEditor"), QStringLiteral("SQL Editor"));
  case gsgDataOperation:
    return GetMessageString(QStringLiteral("sDataOperation"), QStringLiteral("Data Operation"));
  case gsgOther:
    return GetMessageString(QStringLiteral("sOther"), QStringLiteral("Other"));
  case gsgDebugger:
  // Both debugger groups share one caption. They never have entries in the same set, so the
  // caption stays unambiguous.
  case gsgBuitinDebugger:
    return GetMessageString(QStringLiteral("sDebug"), QStringLiteral("Debug"));
  default:
    return QStringLiteral("-= Unknown group =-");
  }
}

// Works from the table alone, so it needs no entry object and also names types that do not exist
// with this server kind. Unlike GetShortCuts it does not raise on a bad number.
QString TGlobalShortcuts::GetShortcutTypeName(int Type) {
  if (Type < 0 || Type >= GlobalShortCutTypeCount)
    return QStringLiteral("-= Unknown type =-");
  return GetMessageString(QLatin1String(kShortcuts[Type].Message),
                          QString::fromUtf8(kShortcuts[Type].Text));
}
