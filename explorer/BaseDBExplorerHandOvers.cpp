// The explorer's commands that hand the focused object to another part of
// the program (export and import wizards, duplicate wizard, HTML report,
// procedure and view generators, properties), the window-list commands,
// the feeding of the recent list and the toolbar reset. The tools belong to
// higher layers, which fill the explorer's entry points; an empty entry is
// reported through OnMissingEntryPoint and does nothing.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/ObjectTypeImages.h"
#include "foundation/core/ObjectKindImages.h"
#include "frames/BaseDBDependF.h"
#include "frames/BaseDepTreeF.h"
#include "frames/BaseMetaSearchF.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"
#include "shell/BarRegistry.h"
#include "shell/BaseChildF.h"
#include "shell/ShellHooks.h"
#include "explorer/ExplorerDatabase.h"
#include "shell/WinManager.h"
#include "shell/WindowMessages.h"

#include <QAction>

namespace {

// Null when there is no window manager, so callers must accept a null window. pmWindowListPopup
// only compares the result, and OpenFocusedObject passes it on as the target of a message.
QWidget *ActiveWindow() {
  TWindowsManager *manager = WindowsManager();
  return manager ? manager->ActiveWindow() : nullptr;
}

// The hook may be unset and is tested before it is called, so a null result stands both for an
// unset hook and for no current database.
TManagerDatabase *GlobalCurrentDatabase() {
  return ShellHooks().CurrentDatabase ? ShellHooks().CurrentDatabase() : nullptr;
}

// Joins alias and object name with one space for HandOver: alias SALES and name ORDERS give "SALES
// ORDERS". With a null database the text keeps its leading space, " ORDERS".
QString Arguments(TManagerDatabase *db, const QString &name) {
  return (db ? db->Alias() : QString()) + QLatin1Char(' ') + name;
}

// The window a window-list node links, while it is still open.
QWidget *LinkedWindow(TExplorerObject *eo) {
  if (!eo || !eo->LinkedObject() || !ExplorerWindowLinks().Windows)
    return nullptr;
  // The link is only compared as an address with the windows open now, and the pointer returned
  // comes from that list, so a link that matches none of them gives null. The link must have been
  // stored from a QWidget pointer: QWidget has two bases, and an address taken through the other
  // one would not compare equal.
  for (QWidget *window : ExplorerWindowLinks().Windows())
    if (static_cast<void *>(window) == eo->LinkedObject())
      return window;
  return nullptr;
}

} // namespace

// Registers the commands by name. This has to happen before a menu asks for them, because
// ActionButton makes no button for an unknown action and the entry is then left out without
// notice.
void TfmBaseDBExplorer::CreateToolActions() {
  auto add = [this](const char *name, const char *caption, const QKeySequence &key,
                    const std::function<void()> &work) {
    QAction *action = FActionList->AddAction(QLatin1String(name), QLatin1String(caption), key);
    // An action without work is registered all the same, just not connected. Passing this as the
    // context ends the connection when the explorer is destroyed.
    if (work)
      connect(action, &QAction::triggered, this, work);
    return action;
  };
  // The number picks the case in RunDataTransfer: 0 exports, 1 exports as an SQL script, 2
  // imports.
  add("aExportData", "Export Data...", {}, [this] { RunDataTransfer(0); });
  add("aExportAsInsert", "Export Data as SQL Script...", {}, [this] { RunDataTransfer(1); });
  add("aImportData", "Import Data...", {}, [this] { RunDataTransfer(2); });
  add("aDuplicate", "D&uplicate Object...", {}, [this] { bbDuplicateClick(); });
  add("aHtmlReport", "HTML Report...", {}, [this] { aHtmlReportExecute(); });
  // The focused object in the shared tool windows.
  add("aDepTree", "Dependency Tree", {}, [this] {
    // Tree and node are looked up when the action runs, not when it is made, so the command
    // follows whichever tree is current at that moment.
    TExplorerTree *tree = CurrentTree();
    if (TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr))
      ShowDependencyTree(eo->Database(), eo->DisplayName(), eo->ObjType());
  });
  add("aSearchMetadata", "Search in Metadata", {}, [this] {
    TExplorerTree *tree = CurrentTree();
    SearchObjectInMetadata(NodeObject(tree ? tree->FocusedNode() : nullptr));
  });
  add("aToDoList", "To-Do List", {}, [this] {
    TExplorerTree *tree = CurrentTree();
    if (TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr))
      if (eo->Database())
        OpenToolWindowEx(5, 0, eo->Database());
  });
  add("aCreateSUIDProcs", "Create SIUD Procedures...", QKeySequence(QStringLiteral("Ctrl+Shift+P")),
      [this] { aCreateSUIDProcsExecute(); });
  add("aCreateUIDView", "Create View...", QKeySequence(QStringLiteral("Ctrl+Shift+V")),
      [this] { aCreateUIDViewExecute(); });
  add("aCreateQueryProc", "Create Procedure", QKeySequence(QStringLiteral("Ctrl+Alt+P")),
      [this] { aCreateQueryProcExecute(); });
  add("aCreateQueryView", "Create View", QKeySequence(QStringLiteral("Ctrl+Shift+V")),
      [this] { aCreateQueryViewExecute(); });
  add("aObjProps", "Object Properties...", {}, [this] { aObjPropsExecute(); });
  // The server kind's explorer grants on the objects it knows.
  add("aGrants", "Grants...", {}, [this] { aGrantsExecute(); });
  add("aCreateDB", "Create Database...", {}, [this] {
    if (CurrentTree() != FProjectsTree)
      CreateDB();
  });
  add("aCloseDBWindows", "Close All Database Windows", {}, [this] { bbCloseDBWindowsClick(); });
  add("aBringToFront", "Bring To Front", {}, [this] {
    TExplorerTree *tree = CurrentTree();
    // The link is resolved again here, although pmWindowListPopup already enables the action by
    // it, because the action can also run without that menu having opened.
    ShowInFront(LinkedWindow(NodeObject(tree ? tree->FocusedNode() : nullptr)));
  });
  add("aCloseCurrent", "Close Window", {}, [this] { aCloseCurrentExecute(); });
  // The assistant's list actions are made with the assistant panel.
  for (const auto &[name, image] : {std::pair{"aHtmlReport", 514}, {"aGrants", 518}})
    Action(QLatin1String(name))->setIcon(SharedMenuImages()->Icon(image));
}

// --- data transfer ---------------------------------------------------------------------

void TfmBaseDBExplorer::RunDataTransfer(int mode) {
  TExplorerTree *tree = CurrentTree();
  TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr);
  TManagerDatabase *db = eo ? eo->Database() : nullptr;
  // Each wizard works on a database, so a node without an object, or an object without a database,
  // ends the command here, before name is read from eo.
  if (!db)
    return;
  const QString name = eo->DisplayName();
  const TExplorerEntryPoints &e = ExplorerEntryPoints();
  switch (mode) {
  case 0:
    // Only the export wizard receives the full name as well; the other two get the display name
    // alone.
    HandOver("ShowExportWizard", e.ShowExportWizard, Arguments(db, name), db, name, eo->FullName());
    break;
  case 1:
    HandOver("ShowExportAsSQLWizard", e.ShowExportAsSQLWizard, Arguments(db, name), db, name);
    break;
  case 2:
    HandOver("ShowImportWizard", e.ShowImportWizard, Arguments(db, name), db, name);
    break;
  default:
    // Any other mode is not a wizard's: it is passed unchanged to the object's own editor.
    OpenFocusedObject(mode);
    break;
  }
}

// Opens the focused object for editing, then sends the mode to the active window. EditNode has to
// come first and succeed, since the message goes to whatever window is active and would otherwise
// reach an unrelated one.
void TfmBaseDBExplorer::OpenFocusedObject(int mode) {
  TExplorerTree *tree = CurrentTree();
  if (!tree || !EditNode(tree->FocusedNode()))
    return;
  // The editor that opened is the active window; it runs its data command.
  SendWindowMessage(ActiveWindow(), wmRunEditorDataCommand, mode);
}

// --- the focused object to a tool -------------------------------------------------------

void TfmBaseDBExplorer::bbDuplicateClick() {
  TExplorerTree *tree = CurrentTree();
  TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr);
  if (!eo)
    return;
  // An object without a database borrows the shell's current one. That can be null too, so the
  // duplicate wizard's entry may be called with a null database.
  TManagerDatabase *db = eo->Database() ? eo->Database() : GlobalCurrentDatabase();
  // The type comes from the node's picture, not from the object's ObjType. The tree cannot be null
  // here, because eo was found through its focused node.
  const int type = ImageIndexToObjectType(tree->FocusedNode()->ImageIndex());
  HandOver("ShowDuplicateWizard", ExplorerEntryPoints().ShowDuplicateWizard,
           Arguments(db, eo->FullName()), db, type, eo->FullName());
  // Gives the keyboard focus back to the tree after the hand-over, but only while the explorer
  // shows and the tree accepts input.
  if (isVisible() && tree->isEnabled())
    tree->setFocus();
}

void TfmBaseDBExplorer::aHtmlReportExecute() {
  TExplorerObject *eo = CurrentNodeEO();
  // The focused object only serves to find the database: the wizard gets the database and its
  // alias, not the object.
  if (!eo || !eo->Database())
    return;
  HandOver("ShowHTMLReportWizard", ExplorerEntryPoints().ShowHTMLReportWizard,
           eo->Database()->Alias(), eo->Database());
}

// Shared path of aCreateSUIDProcsExecute and aCreateUIDViewExecute, which differ only in the entry
// name, used for reporting, and in the function to call.
void TfmBaseDBExplorer::ShowTableGenerator(
    const char *entry,
    const std::function<void(TManagerDatabase *db, const QString &table)> &generator) {
  TExplorerTree *tree = CurrentTree();
  TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr);
  // Objects of a type other than 2 are ignored without a message, so a shortcut pressed on the
  // wrong node does nothing.
  if (!eo || eo->ObjType() != 2 || !eo->Database())
    return;
  HandOver(entry, generator, Arguments(eo->Database(), eo->FullName()), eo->Database(),
           eo->FullName());
}

void TfmBaseDBExplorer::aCreateSUIDProcsExecute() {
  ShowTableGenerator("ShowProcedureGenerator", ExplorerEntryPoints().ShowProcedureGenerator);
}

void TfmBaseDBExplorer::aCreateUIDViewExecute() {
  ShowTableGenerator("ShowViewGenerator", ExplorerEntryPoints().ShowViewGenerator);
}

void TfmBaseDBExplorer::aCreateQueryProcExecute() {
  TExplorerTree *tree = CurrentTree();
  TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr);
  // Only types 187 and 224 are accepted, the same pair as in aCreateQueryViewExecute; the two
  // tests have to change together.
  if (eo && OneOf(eo->ObjType(), {187, 224}))
    CreateQueryProc(eo);
}

void TfmBaseDBExplorer::aCreateQueryViewExecute() {
  TExplorerTree *tree = CurrentTree();
  TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr);
  if (eo && OneOf(eo->ObjType(), {187, 224}))
    CreateQueryView(eo);
}

void TfmBaseDBExplorer::aObjPropsExecute() {
  TExplorerTree *tree = CurrentTree();
  if (TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr))
    ShowObjectProperties(eo);
}

// --- the window list --------------------------------------------------------------------

TTabItem *TfmBaseDBExplorer::WindowListTab() const {
  // Finds the tab through its navigation group and takes the first match; callers must handle null
  // when no tab belongs to the group.
  for (int i = 0; i < FTabs->Count(); ++i)
    if (FTabs->Items(i)->Group() == FnbgWindowsList)
      return FTabs->Items(i);
  return nullptr;
}

// Picks the database in one of two ways: from the focused branch while the window list is the
// active group, otherwise from the shell's current database.
void TfmBaseDBExplorer::bbCloseDBWindowsClick() {
  TManagerDatabase *db = nullptr;
  if (FNavBar->ActiveGroup() == FnbgWindowsList) {
    TTabItem *tab = WindowListTab();
    TExplorerTree *tree = tab ? tab->TreeList() : nullptr;
    TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
    // Climbs to the top-level node, the one directly below the root, whose text is compared with
    // the aliases. From a window node under SALES the loop takes one step and stops at SALES.
    while (node && node->Parent() && node->Parent() != tree->Root())
      node = node->Parent();
    if (!node)
      return;
    // If no registered alias equals the text, db stays null and nothing is closed. The loop does
    // not stop at a hit, so of two equal aliases the later one counts.
    for (TManagerDatabase *candidate : RegisteredDatabases())
      if (candidate->Alias() == node->Text())
        db = candidate;
  } else {
    db = GlobalCurrentDatabase();
  }
  if (db && ExplorerWindowLinks().CloseAllDBForms)
    ExplorerWindowLinks().CloseAllDBForms(db, false);
}

void TfmBaseDBExplorer::aCloseCurrentExecute() {
  TExplorerTree *tree = CurrentTree();
  // QWidget::close asks the window first, so an editor may refuse and stay open.
  if (QWidget *window = LinkedWindow(NodeObject(tree ? tree->FocusedNode() : nullptr)))
    window->close();
}

void TfmBaseDBExplorer::pmWindowListPopup(TBarPopupMenu *) {
  TExplorerTree *tree = CurrentTree();
  QWidget *window = LinkedWindow(NodeObject(tree ? tree->FocusedNode() : nullptr));
  // Closing needs a linked window that is still open; bringing to front also needs one that is not
  // already active. For the active window itself the first is enabled and the second is not.
  Action(QStringLiteral("aCloseCurrent"))->setEnabled(window);
  Action(QStringLiteral("aBringToFront"))->setEnabled(window && window != ActiveWindow());
}

void TfmBaseDBExplorer::WindowListChanged(int code) {
  if (!OneOf(code, {wlcWindowAdded, wlcWindowRemoved, wlcRepaintCaptions}))
    return;
  // The list is filled again only while its group is the active one; at other times the change is
  // passed over here.
  if (TTabItem *tab = WindowListTab(); tab && FNavBar->ActiveGroup() == FnbgWindowsList)
    FillWindowList(tab);
}

// --- the recent list --------------------------------------------------------------------

void TfmBaseDBExplorer::AddRecent(QWidget *editorWindow) {
  // The cast gives null for a null pointer and for windows that are not object editors. Those, and
  // editors without a database, never enter the recent list, since an entry is stored under an
  // alias.
  auto *editor = qobject_cast<TfmBaseChild *>(editorWindow);
  if (!editor || !editor->ManagerDatabase())
    return;
  const int image = GetObjectTypeImageIndex(editor->ObjectType(), false);
  // A negative result means there is no picture for this kind, and the type's own picture is kept:
  // with image 12, a result of -1 stores 12 and a result of 40 stores 40.
  const int picture = GetObjectKindImageIndex(image, 0);
  AddRecentItem(editor->ManagerDatabase()->Alias(), editor->ObjectName(),
                picture >= 0 ? picture : image);
}

void TfmBaseDBExplorer::ClearRecentList(TManagerDatabase *db) {
  // The recent list is addressed by alias, so a null database is passed on as an empty alias.
  ClearRecent(db ? db->Alias() : QString());
}

void TfmBaseDBExplorer::ClearRecentButtons() {
  auto *recent =
      qobject_cast<TBarSubItem *>(FbmDBExplorer->ItemByName(QStringLiteral("bsiRecent")));
  if (!recent)
    return;
  // The buttons are gathered first because clearing the links removes the only way to reach them
  // here. They are deleted last, so that no link is left pointing to a deleted item.
  QList<TBarItem *> buttons;
  for (int i = 0; i < recent->ItemLinks()->Count(); ++i)
    buttons << recent->ItemLinks()->Items(i)->Item();
  recent->ItemLinks()->Clear();
  for (TBarItem *button : buttons)
    FbmDBExplorer->DeleteItem(button);
}

void TfmBaseDBExplorer::ResetToolBar() {
  if (!FBarRegistry)
    return;
  // The recent buttons go before the registry resets the bars. Without a registry nothing is
  // touched, these buttons included.
  ClearRecentButtons();
  FBarRegistry->Reset(false);
}
