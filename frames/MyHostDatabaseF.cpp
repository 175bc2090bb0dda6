/*
 * Keeps one choice, a host or a database, and shows it in two controls, a combo on the toolbar and
 * one in the navigation bar. A pick in either control, or a call from the program, ends in
 * SelectConnection, which tells hosts from databases by the image index, connects the window's
 * private copy and brings the other control in line. Both lists are filled by the same routine,
 * and FChangeDBLocked is raised while they are filled or synchronised, so that change events from
 * these steps start no new choice. A failed or cancelled connect clears host and database alike.
 */
#include "frames/MyHostDatabaseF.h"

#include "appcore/BaseServer.h"
#include "appcore/ServObjServer.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "frames/CommonFunx.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ConnectionWait.h"
#include "shell/ShellHooks.h"

#include <QVBoxLayout>

namespace {

// The image index doubles as the kind of a node: SelectConnection and ChoiceNode branch on it. A
// new kind of entry therefore needs an index of its own.
constexpr int ImgHost = 11;
constexpr int ImgDatabase = 0;

QString SelectEntryText() {
  return GetMessageString(QStringLiteral("sSelectHostOrDatabase"),
                          QStringLiteral("(Select Host or Database)"));
}

// The lists here give databases index 0; index 1 is taken for a database as well. A host (11) and
// the prompt entry (-1) both fail this test.
bool IsDatabaseImage(int image) {
  return image == 0 || image == 1;
}

// Restores a flag on every way out.
class TGuard {
public:
  // The earlier value is kept because guards nest: FillConnectionLists holds one while it calls
  // SyncToolbarList, whose own guard then puts back true, and the lock ends with the outer guard.
  explicit TGuard(bool &flag) : FFlag(flag), FSaved(flag) { flag = true; }
  ~TGuard() { FFlag = FSaved; }

private:
  bool &FFlag;
  bool FSaved;
};

TTreeListNode *TopEntry(TTreeList *tree, const QString &text, Qt::CaseSensitivity cs) {
  for (int i = 0; i < tree->Count(); ++i)
    if (tree->Items(i)->Text().compare(text, cs) == 0)
      return tree->Items(i);
  return nullptr;
}

} // namespace

TfmMyHostDatabase::TfmMyHostDatabase(QWidget *owner) : TfmBaseChildWithNavBar(owner) {
  TBarManager *manager = CreateBarManager();
  FToolBar = manager->AddBar(QStringLiteral("bmToolBar"), QStringLiteral("Tools"), dsTop);
  FToolBar->SetOldName(QStringLiteral("ToolBar"));
  FToolBar->SetNotDocking(DockingStyleBit(dsLeft) | DockingStyleBit(dsRight));
  FToolBar->SetVisible(false);
  // Made by the manager, which then knows it by name: a stored or reset
  // layout finds it there.
  FbtvConnect = manager->CreateTreeCombo(QStringLiteral("btvConnect"));
  FbtvConnect->SetCaption(QStringLiteral("Host or Database"));
  FbtvConnect->SetHint(QStringLiteral("Host or Database"));
  FbtvConnect->SetWidth(220);
  FbtvConnect->Tree()->SetImages(SharedMenuImages());
  // Source 1 marks the toolbar as the origin, so that SelectConnection updates the navigation bar
  // and leaves this control alone.
  FbtvConnect->OnChange = [this](TBarControlItem *) {
    TTreeListNode *node = FbtvConnect->Tree()->FocusedNode();
    if (node)
      SelectConnection(node->Text(), node->ImageIndex(), 1);
  };
  // Refilled each time it opens, as wide as its place on the toolbar.
  FbtvConnect->OnDropDown = [this](QWidget *anchor) {
    FbtvConnect->SetDropDownWidth(anchor->width());
    FillConnectionLists();
  };
  FToolBar->ItemLinks()->Add(FbtvConnect);

  TNavBarGroup *group = ngDatabase();
  group->SetCaption(QStringLiteral("Host or Database"));
  ClearNavBarGroup(group, false);
  auto *control = new QWidget;
  control->setObjectName(QStringLiteral("ngGeneralControl"));
  auto *layout = new QVBoxLayout(control);
  layout->setContentsMargins(4, 4, 4, 4);
  FtlcConnect = new TcxTreeListComboBox(control);
  FtlcConnect->setObjectName(QStringLiteral("tlcConnect"));
  FtlcConnect->setAccessibleName(QStringLiteral("Host or Database"));
  FtlcConnect->Properties().SetImages(SharedMenuImages());
  FtlcConnect->Properties().SetDropDownListStyle(lsFixedList);
  FtlcConnect->Properties().OnPopup = [this](QObject *) { FillConnectionLists(); };
  FtlcConnect->Properties().OnChange = [this](QObject *) {
    if (TTreeListNode *node = FtlcConnect->ItemNode())
      SelectConnection(node->Text(), node->ImageIndex(), 0);
  };
  layout->addWidget(FtlcConnect);
  group->SetControl(control);
  group->SetClientHeight(control->sizeHint().height());

  auto *work = new QVBoxLayout(WorkArea());
  work->setContentsMargins(0, 0, 0, 0);
  FpaClient = new QWidget(WorkArea());
  FpaClient->setObjectName(QStringLiteral("paClient"));
  work->addWidget(FpaClient);

  // Both copies must exist before the first SelectConnection below, since SetManagerDatabase and
  // SetManagerHost use them without a test. The lists are filled before it too, because ChoiceNode
  // finds just what is in the trees.
  FThisDatabase = std::make_unique<TMyDatabase>();
  FThisHost = std::make_unique<TMyHost>();
  FillConnectionLists();
  if (ShellHooks().CurrentDatabase)
    if (TManagerDatabase *current = ShellHooks().CurrentDatabase())
      SelectConnection(current->Alias(), ImgDatabase, 2);
}

// The members go before the base class part does, so the base must let go of FThisDatabase here,
// while it still exists. The lock makes SelectConnection ignore a change event raised during the
// teardown.
TfmMyHostDatabase::~TfmMyHostDatabase() {
  FChangeDBLocked = true;
  TfmBaseChildWithNavBar::SetManagerDatabase(nullptr);
  FManagerHost = nullptr;
}

// One hook shared by all windows of this class, returned by reference so that it can be assigned.
// An empty hook counts as a confirmed login.
std::function<bool(THost *host)> &TfmMyHostDatabase::HostLoginHook() {
  static std::function<bool(THost *)> hook;
  return hook;
}

void TfmMyHostDatabase::FillConnectionLists() {
  TGuard guard(FChangeDBLocked);
  TWaitCursor wait;
  TTreeList *bar = FbtvConnect->Tree();
  TTreeList *nav = FtlcConnect->PopupTreeList();
  TStringList names;
  FillHostNameList(&names, false, false);
  // The prompt entry is added first and so becomes Items(0), the node ChoiceNode returns when
  // nothing is chosen. Its image -1 sends SelectConnection into the branch that clears the choice.
  QList<QPair<QString, int>> tops{{SelectEntryText(), -1}};
  for (int i = 0; i < names.Count(); ++i)
    tops.append({names.Strings(i), ImgHost});
  for (const auto &top : tops)
    for (TTreeList *tree : {nav, bar})
      if (!TopEntry(tree, top.first, Qt::CaseSensitive)) {
        TTreeListNode *node = tree->Add();
        node->SetText(top.first);
        node->SetImageIndex(top.second);
        node->SetSelectedIndex(top.second);
      }
  for (TManagerDatabase *db : TfmBaseDBDepend::RegisteredDatabases()) {
    if (!db->Active() && !ListDisconnectedDatabases())
      continue;
    const QString host = GetDatabaseHostDisplayName(db);
    for (TTreeList *tree : {nav, bar}) {
      // The host is matched without regard to case, as a registration may spell it differently
      // from the list: a database on "DBHOST" still lands under "dbhost".
      TTreeListNode *hostNode = TopEntry(tree, host, Qt::CaseInsensitive);
      if (!hostNode)
        continue; // no entry of its host: not offered
      // The alias kept in the node's data identifies a database, so a refill adds no second node
      // for it.
      bool present = false;
      for (int i = 0; i < hostNode->Count() && !present; ++i)
        present = hostNode->Items(i)->Data().toString() == db->Alias();
      if (present)
        continue;
      TTreeListNode *node = hostNode->AddChild();
      node->SetText(db->Alias());
      node->SetImageIndex(ImgDatabase);
      node->SetSelectedIndex(ImgDatabase);
      node->SetData(db->Alias());
    }
  }
  bar->expandAll();
  nav->expandAll();
  SyncToolbarList();
  SyncNavBarList();
}

QString TfmMyHostDatabase::GetDatabaseAlias() const {
  return ManagerDatabase() ? ManagerDatabase()->Alias() : QString();
}

QString TfmMyHostDatabase::GetHostCaption() const {
  return FManagerHost ? GetHostDisplayName(FManagerHost) : QString();
}

void TfmMyHostDatabase::Execute(TManagerDatabase *database) {
  if (database)
    SelectConnection(database->Alias(), ImgDatabase, 2);
}

// Picking the current choice again changes nothing and does not reconnect. Otherwise the host and
// the database exclude each other: setting one clears the other.
void TfmMyHostDatabase::SelectConnection(const QString &text, int image, int source) {
  if (FChangeDBLocked)
    return;
  bool changed = false;
  try {
    if (image == ImgHost) {
      changed = GetHostCaption() != text;
      if (changed)
        ChooseHostByCaption(text);
      SetManagerDatabase(nullptr);
    } else if (IsDatabaseImage(image)) {
      changed = GetDatabaseAlias() != text;
      if (changed) {
        SetManagerHost(nullptr);
        TManagerDatabase *chosen = nullptr;
        // An alias that is not registered leaves chosen null, and the call below then clears the
        // database.
        for (TManagerDatabase *db : TfmBaseDBDepend::RegisteredDatabases())
          if (db->Alias() == text)
            chosen = db;
        SetManagerDatabase(chosen);
      }
    } else {
      // Read before the two calls that clear the state, as afterwards it would always be false.
      changed = FManagerHost || ManagerDatabase();
      SetManagerHost(nullptr);
      SetManagerDatabase(nullptr);
    }
    if (changed)
      ConnectionChanged();
  } catch (const std::exception &) {
    // The exception is kept because its message and its type are needed after the clean-up.
    // ConnectionChanged is called here too, so that a derived window learns that nothing is chosen
    // now.
    const std::exception_ptr error = std::current_exception();
    const QString message = ExceptionMessage(error);
    SetManagerDatabase(nullptr);
    SetManagerHost(nullptr);
    SyncToolbarList();
    SyncNavBarList();
    ConnectionChanged();
    // A connect the user cancelled ends with nothing chosen, without a box.
    try {
      std::rethrow_exception(error);
    } catch (const EAbort &) {
      return;
    } catch (...) {
    }
    ShowErrorBox(message);
    return;
  }
  if (!changed)
    return;
  // The control the choice came from already shows it: source 0 updates the toolbar, source 1 the
  // navigation bar, source 2 both.
  if (source == 0 || source == 2)
    SyncToolbarList();
  if (source == 1 || source == 2)
    SyncNavBarList();
}

// Fills FThisHost from the registered host of that name, else from a database on that host. When
// neither is found, or the login is refused, no host is chosen.
void TfmMyHostDatabase::ChooseHostByCaption(const QString &caption) {
  if (caption.isEmpty()) {
    SetManagerHost(nullptr);
    return;
  }
  TMyHost *host = FThisHost.get();
  auto *server = qobject_cast<TServObjServer *>(GetServerKind());
  if (THost *registered = server ? server->FindHostByFullName(caption) : nullptr) {
    host->AssignProperties(registered);
  } else if (auto *db = qobject_cast<TServObjDatabase *>(FindDatabaseByHostDisplayName(caption))) {
    db->PrepareHostInfo(host);
  } else {
    SetManagerHost(nullptr);
    return;
  }
  // The login dialog lives above this library; without it the settings stand.
  const bool confirmed = !HostLoginHook() || HostLoginHook()(host);
  SetManagerHost(confirmed ? host : nullptr);
}

void TfmMyHostDatabase::SetManagerHost(TMyHost *host) {
  if (!host) {
    FManagerHost = nullptr;
    return;
  }
  // ChooseHostByCaption passes FThisHost itself, already filled, so there is nothing to copy then.
  // FManagerHost is set before the connect; if that throws, SelectConnection resets it.
  if (host != FThisHost.get())
    FThisHost->AssignProperties(host);
  FManagerHost = FThisHost.get();
  FThisHost->SetLoginPrompt(false);
  ConnectCopy(FThisHost.get(), GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                   QStringLiteral("Connecting to %s..."),
                                                   {GetHostDisplayName(FThisHost.get())}));
}

void TfmMyHostDatabase::SetManagerDatabase(TManagerDatabase *database) {
  if (!database) {
    TfmBaseChildWithNavBar::SetManagerDatabase(nullptr);
    return;
  }
  // The copy is reused for every choice, so its old connection is closed before it takes other
  // settings. The base gets the copy and not the argument: ManagerDatabase() is then
  // FThisDatabase.
  if (FThisDatabase->Active())
    FThisDatabase->Disconnect();
  FThisDatabase->AssignProperties(database);
  TfmBaseChildWithNavBar::SetManagerDatabase(FThisDatabase.get());
  ConnectCopy(FThisDatabase.get(),
              GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                                  QStringLiteral("Connecting to %s on %s..."),
                                  {FThisDatabase->Name(), GetDatabaseHostDisplayName(database)}));
}

template <class TObject>
void TfmMyHostDatabase::ConnectCopy(TObject *copy, const QString &caption) {
  // The wait for the server is spent off the window's thread, under the
  // waiting panel with Cancel; a cancelled connect leaves nothing chosen.
  bool cancelled = false;
  ConnectWithWaitingPanel(this, copy, caption, &cancelled);
  // Abort raises EAbort, which SelectConnection catches and ends without an error box.
  if (cancelled)
    Abort();
}

// With no choice this is the first entry. Otherwise image and text must both fit, so a host and a
// database that are both called "sales" are not confused. On null the callers leave their control
// as it is.
TTreeListNode *TfmMyHostDatabase::ChoiceNode(TTreeList *tree) const {
  if (!ManagerDatabase() && !FManagerHost)
    return tree->Count() ? tree->Items(0) : nullptr;
  for (TTreeListNode *node = tree->Count() ? tree->Items(0) : nullptr; node;
       node = node->GetNext()) {
    if (!ManagerDatabase() && node->ImageIndex() == ImgHost && node->Text() == GetHostCaption())
      return node;
    if (ManagerDatabase() && IsDatabaseImage(node->ImageIndex()) &&
        node->Text() == GetDatabaseAlias())
      return node;
  }
  return nullptr;
}

void TfmMyHostDatabase::SyncToolbarList() {
  TGuard guard(FChangeDBLocked);
  if (TTreeListNode *node = ChoiceNode(FbtvConnect->Tree())) {
    FbtvConnect->Tree()->SetFocusedNode(node);
    FbtvConnect->SetText(node->Text());
  }
}

void TfmMyHostDatabase::SyncNavBarList() {
  TGuard guard(FChangeDBLocked);
  if (TTreeListNode *node = ChoiceNode(FtlcConnect->PopupTreeList()))
    FtlcConnect->SetItemNode(node);
}
