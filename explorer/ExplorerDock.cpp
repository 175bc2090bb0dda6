/*
 * Adapts the explorer window to the interface the main window calls, and wires the callbacks
 * through which the explorer, the shell and the frames reach one another. TExplorerDock holds the
 * window by a guarded pointer that its methods test before use, so a call without a window does
 * nothing or returns a neutral answer. The callbacks set by InstallDBExplorer look up the window
 * manager, data module or explorer when they are called, so they can be installed before those
 * objects exist. UninstallDBExplorer takes back what InstallDBExplorer set.
 */
#include "explorer/ExplorerDock.h"

#include "appcore/GlobalDm.h"
#include "frames/FrameExplorerLinks.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/Splitter.h"
#include "shell/AppShellSettings.h"
#include "shell/BarRegistry.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "explorer/MyInspF.h"

#include <QAction>

namespace {

// The main window's buttons and the explorer's actions they run.
struct TButtonAction {
  const char *Button;
  const char *Action;
};
// The first string must equal the button name passed to ExplorerAction, case included; the second
// must be a name that the window's Action() knows.
constexpr TButtonAction ButtonActions[] = {{"bbRegister", "aRegisterDB"},
                                           {"bbUnregister", "aUnregisterDB"},
                                           {"bbRegistrationInfo", "aDBRegInfo"},
                                           {"bbRegistrationManager", "aRegManager"},
                                           {"bbRegHost", "aRegisterHost"},
                                           {"bbUnregHost", "aUnregisterHost"},
                                           {"bbHostRegistrationInfo", "aHostRegInfo"},
                                           {"bbConnect", "aConnectToDb"},
                                           {"bbDisconnect", "aDisconnectFromDB"}};

} // namespace

// Ownership runs from the window to this object: the given parent goes to PrepareDocked, while the
// dock makes itself a child of the window it has just created. Deleting the window deletes the
// dock as well, so an IDBExplorer pointer to it must not be used after that.
TExplorerDock::TExplorerDock(QWidget *parent) {
  FExplorer = CreateForm<TfmDBExplorer>();
  TfmBaseDBExplorer::PrepareDocked(FExplorer, parent);
  setParent(FExplorer);
}

QWidget *TExplorerDock::ExplorerWidget() {
  return FExplorer;
}

bool TExplorerDock::IsRefreshing() const {
  return FExplorer && FExplorer->RefreshingTree();
}

// Without a window there is nothing to close, so the answer is true and a caller waiting for
// consent can go on.
bool TExplorerDock::CloseDatabase(TManagerDatabase *database) {
  return !FExplorer || FExplorer->CloseDatabase(database);
}

void TExplorerDock::OpenDatabase(TManagerDatabase *database) {
  if (FExplorer)
    FExplorer->OpenDatabase(database, true);
}

void TExplorerDock::OpenDatabaseAtStartUp(TManagerDatabase *database) {
  if (FExplorer)
    FExplorer->OpenDatabaseAtStartUp(database);
}

TManagerDatabase *TExplorerDock::FocusedDatabase() const {
  return FExplorer ? FExplorer->GetSelectedDatabase() : nullptr;
}

// The focused node itself must be the database. A node of another kind is refused even when
// FocusedDatabase finds a database for it.
bool TExplorerDock::CanDropDatabase() const {
  if (!FExplorer)
    return false;
  TExplorerTree *tree = FExplorer->CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // A database that is not connected is connected for the drop, as the
  // explorer's own Drop Database does.
  return node && FocusedDatabase() && FExplorer->GetNodeKind(node) == enkDatabase;
}

// Tests again at the moment of the drop, because the focus may have moved since the caller asked
// CanDropDatabase.
void TExplorerDock::DropDatabase() {
  if (CanDropDatabase())
    FExplorer->aDropObjectExecute();
}

void TExplorerDock::DisconnectAll() {
  if (FExplorer)
    FExplorer->DisconnectFromAll();
}

// The test for a null projects tree matters: without it two null trees would compare equal and
// count as current.
bool TExplorerDock::IsProjectsTreeCurrent() const {
  return FExplorer && FExplorer->ProjectsTree() &&
         FExplorer->CurrentTree() == FExplorer->ProjectsTree();
}

void TExplorerDock::CreateDatabase() {
  if (FExplorer)
    FExplorer->CreateDB();
}

void TExplorerDock::SetInspectorVisible(bool visible) {
  if (FExplorer)
    FExplorer->ShowInspector(visible);
}

// Makes the group visible before making it active, so the list also appears when its group was
// hidden.
void TExplorerDock::ShowWindowList() {
  if (!FExplorer)
    return;
  FExplorer->nbgWindowsList()->SetVisible(true);
  FExplorer->NavBar()->SetActiveGroup(FExplorer->nbgWindowsList());
}

// Searches the table row by row: "bbConnect" gives the action named aConnectToDb. A button without
// a row gives null, which callers must expect.
QAction *TExplorerDock::ExplorerAction(const QString &buttonName) const {
  if (!FExplorer)
    return nullptr;
  for (const TButtonAction &b : ButtonActions)
    if (buttonName == QLatin1String(b.Button))
      return FExplorer->Action(QLatin1String(b.Action));
  return nullptr;
}

TBar *TExplorerDock::ExplorerToolBar() const {
  return FExplorer ? FExplorer->ToolBar() : nullptr;
}

// The action toggles, so it runs only when the bar's state differs from the wanted one. Running it
// on a bar that is already visible would hide it.
void TExplorerDock::SetToolBarVisible(bool visible) {
  TBar *bar = ExplorerToolBar();
  if (bar && bar->Visible() != visible)
    FExplorer->aToggleToolbarExecute();
}

bool TExplorerDock::AssistantVisible() const {
  return FExplorer && FExplorer->spBottom()->IsOpened();
}

// The same guard for the other toggle: the open state of spBottom is compared first, so repeated
// calls with one value change nothing.
void TExplorerDock::SetAssistantVisible(bool visible) {
  if (!FExplorer || visible == AssistantVisible())
    return;
  FExplorer->aToggleSQLAExecute();
}

int TExplorerDock::AssistantHeight() const {
  return FExplorer ? FExplorer->spBottom()->ControlSize() : 0;
}

void TExplorerDock::SetAssistantHeight(int height) {
  if (FExplorer)
    FExplorer->ApplyAssistantHeight(height);
}

void TExplorerDock::SetDefaults() {
  if (FExplorer)
    FExplorer->SetDefaults();
}

void TExplorerDock::ResetToolBar() {
  if (FExplorer && FExplorer->BarRegistry())
    FExplorer->BarRegistry()->Reset(false);
}

void TExplorerDock::RefreshStyle(bool) {
  if (FExplorer)
    FExplorer->RefreshStyle();
}

// The callbacks capture nothing, so they hold no pointer that could dangle. When the object they
// forward to is missing they fall back to a default, such as null, an empty list or no action; a
// new callback needs such a default as well.
void InstallDBExplorer() {
  SetDBExplorerCreator([](QWidget *parent) -> IDBExplorer * { return new TExplorerDock(parent); });
  TExplorerWindowLinks &links = ExplorerWindowLinks();
  // With no window manager there are no forms to close, so the result is true; false can come only
  // from the manager.
  links.CloseAllDBForms = [](TManagerDatabase *db, bool saveDesktop) {
    TWindowsManager *manager = WindowsManager();
    return !manager || manager->CloseAllDBForms(db, saveDesktop);
  };
  links.PostNeedRefresh = [](const QString &objectName, const QString &subObjectName,
                             const QString &oldObjectName, TManagerDatabase *db,
                             QWidget *causingWindow, int subObjectType, int objectType) {
    if (TWindowsManager *manager = WindowsManager())
      manager->PostNeedRefresh(objectName, subObjectName, oldObjectName, db, causingWindow,
                               subObjectType, objectType);
  };
  // Builds a new list on each call and leaves out null entries, so changes in the manager's own
  // list do not disturb a caller that is walking this one.
  links.Windows = [] {
    QList<QWidget *> windows;
    if (TWindowsManager *manager = WindowsManager())
      for (int i = 0; i < manager->Count(); ++i)
        if (QWidget *window = manager->GetWindow(i))
          windows << window;
    return windows;
  };
  links.RestoreDesktop = [](TManagerDatabase *db) {
    if (TWindowsManager *manager = WindowsManager())
      manager->RestoreDesktop(db);
  };
  links.MainAction = [](const QString &name) -> QAction * {
    return ShellHooks().MainCommand ? ShellHooks().MainCommand(name) : nullptr;
  };
  links.SaveRegistrations = [] {
    if (TdmGlobal *dm = dmGlobal())
      dm->SaveRepositoryAfterChange();
  };
  // The explorer's current database is the global data module's.
  ShellHooks().CurrentDatabase = []() -> TManagerDatabase * {
    TdmGlobal *dm = dmGlobal();
    return dm ? dm->CurrentDatabase() : nullptr;
  };
  ShellHooks().SetCurrentDatabase = [](TManagerDatabase *db) {
    if (TdmGlobal *dm = dmGlobal())
      dm->SetCurrentDatabase(db);
  };
  // The statement kinds and scripts the editors' insert dialog offers, and
  // the refresh after the dialogs that create objects.
  TFrameExplorerLinks &frames = FrameExplorerLinks();
  // The result is a set with one bit per TSqlGenerateType value. Without an explorer only the
  // gtDefault bit is set.
  frames.SqlSet = [](TExplorerObject *object) {
    TfmBaseDBExplorer *explorer = DBExplorer();
    return explorer ? explorer->GetSqlSetForScriptTo(object) : 1 << gtDefault;
  };
  // Kinds other than gtCreate and gtAlter end in the drop script, so a kind added to the
  // enumeration needs its own branch here. Without an explorer the text stays empty.
  frames.Script = [](TExplorerObject *object, TSqlGenerateType kind) {
    QString text;
    if (TfmBaseDBExplorer *explorer = DBExplorer()) {
      if (kind == gtCreate)
        explorer->GetCreateScriptTo(object, text);
      else if (kind == gtAlter)
        explorer->GetAlterScriptTo(object, text);
      else
        explorer->GetDropScriptTo(object, text);
    }
    return text;
  };
  frames.RefreshObjects = [](int objectType, TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->RefreshObjects(objectType, db, false, true, true, true);
  };
  frames.OpenObject = [](TExplorerObject *object, bool bringToFront) {
    TfmBaseDBExplorer *explorer = DBExplorer();
    return explorer && explorer->OpenObject(object, bringToFront);
  };
  // Without an explorer the database is connected directly, so frames can connect in both cases.
  // That path uses db at once, so it must not be null.
  frames.ConnectDatabase = [](TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      return explorer->OpenDatabase(db, false);
    return db->Connect();
  };
  frames.RegisterNewDatabase = [](TManagerDatabase *db, bool showDialog) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->RegisterNewDatabase(db, showDialog);
  };
  frames.CreateObject = [](TManagerDatabase *db, int image) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->CreateObject(db, image, -1, QString(), nullptr);
  };
  frames.CreateHostObject = [](const QString &hostName, const QString &port,
                              TDBConnectionType connectionType, int image) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->CreateHostObject(hostName, port, connectionType, image);
  };
  frames.RefreshHostObjects = [](const QString &hostName, const QString &port,
                                 TDBConnectionType connectionType) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->RefreshHostObjects(hostName, port, true, connectionType);
  };
  // Host name, port and connection type are read from the object, so it must not be null when
  // there is an explorer.
  frames.OpenHostObject = [](TExplorerObject *object) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->OpenHostObject(object->HostName(), object->HostPort(),
                               object->HostConnectionType(), object);
  };
  frames.ShowObjectByName = [](const QString &name, TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->ShowObjectByName(name, db);
  };
  // The registration manager's changes go through the explorer's tree.
  frames.BeginUnregisteringHost = [] {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->BeginUnregisteringHost();
  };
  frames.EndUnregisteringHost = [] {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->EndUnregisteringHost();
  };
  frames.DatabaseRegistered = [](TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->AddRegisteredDatabase(db);
  };
  frames.EditRegistration = [](TManagerDatabase *db) {
    TfmBaseDBExplorer *explorer = DBExplorer();
    return explorer && explorer->EditRegistrationFromManager(db);
  };
  frames.ExternalRegistrationChanged = [] {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->ExternalRegistrationChanged();
  };
  frames.FocusedDatabase = []() -> TManagerDatabase * {
    TfmBaseDBExplorer *explorer = DBExplorer();
    return explorer ? explorer->GetFocusedDatabase() : nullptr;
  };
}

// The two link structures belong to the explorer and are replaced whole by default-built ones.
// ShellHooks also carries hooks that are not set here, such as MainCommand, so only the two
// members that InstallDBExplorer assigned are cleared.
void UninstallDBExplorer() {
  SetDBExplorerCreator(nullptr);
  ExplorerWindowLinks() = TExplorerWindowLinks();
  ShellHooks().CurrentDatabase = nullptr;
  ShellHooks().SetCurrentDatabase = nullptr;
  FrameExplorerLinks() = TFrameExplorerLinks();
}
