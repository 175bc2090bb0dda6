// Connecting, disconnecting, closing and refreshing databases from the
// explorer, and the lookups of the database the user works with.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/ObjectTypeImages.h"
#include "appcore/RegistrationRules.h"
#include "dataaccess/direct/SSHFwd.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "shell/ShellHooks.h"
#include "shell/WindowBarForm.h"
#include "shell/WaitingFm.h"
#include "explorer/ExplorerDatabase.h"
#include "registration/ConnectionWork.h"
#include "shell/ConnectionWait.h"
#include "registration/DatabaseLoginF.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <memory>

namespace {

// Opens, closes, refreshes and tests database connections for the explorer and keeps trees,
// windows and the program's current database in step with them. Opening runs from the action
// through OpenDatabase, which owns the waiting panel and the tree, to ConnectDatabase, which owns
// the login and its error messages. Closing runs through CloseDatabase to DisconnectDatabase,
// which first makes open windows let go. The sets of connecting and closing databases tell other
// code what is under way, and the refresh flag keeps user actions out while a tree is refilled.
// The remaining lookups find the database meant by the focused node or the first active one.
TManagerDatabase *GlobalCurrentDatabase() {
  return ShellHooks().CurrentDatabase ? ShellHooks().CurrentDatabase() : nullptr;
}

void SetGlobalCurrentDatabase(TManagerDatabase *db) {
  if (ShellHooks().SetCurrentDatabase)
    ShellHooks().SetCurrentDatabase(db);
}

// The monotonic clock counts from the system's start.
qint64 SystemUpTimeSeconds() {
  // No interval is measured here. start() stamps the timer with the clock's current reading, and
  // that stamp is what is returned, cut to whole seconds: 125999 ms gives 125.
  QElapsedTimer timer;
  timer.start();
  return timer.msecsSinceReference() / 1000;
}

} // namespace

std::function<qint64()> &TfmBaseDBExplorer::UpTimeSeconds() {
  // Returned by reference, so a caller can put another clock in place. CloseDatabase reads the
  // time through it.
  static std::function<qint64()> clock = SystemUpTimeSeconds;
  return clock;
}

void TfmBaseDBExplorer::SaveRegistrations() {
  // The registrations are shared with the other instances.
  TWaitCursor wait;
  // A linked save routine takes precedence; the server kind's repository is written only when
  // there is none.
  if (ExplorerWindowLinks().SaveRegistrations)
    ExplorerWindowLinks().SaveRegistrations();
  else if (TMetaRepository *repository = Server()->Repository())
    repository->Save();
}

// --- one database ----------------------------------------------------------------------

bool TfmBaseDBExplorer::ConnectDatabase(TManagerDatabase *db) {
  // False covers a null database, a cancelled wait and a failed login alike. Errors are shown in
  // here, so the caller only has to clean up after false.
  if (!db)
    return false;
  try {
    qint64 waited = 0;
    if (!ConnectOffTheWindowsThread(db, &waited))
      return false;
    // A login this slow makes loading every object on connection slow too;
    // the time the user spent on the login dialog does not count.
    constexpr qint64 SlowLoginMs = 2000;
    // The limit itself counts as slow: a wait of 2000 ms sets the mark, 1999 ms does not. The mark
    // is what leads to the question below.
    if (waited >= SlowLoginMs)
      db->SetIsSlowConnection(true);
    // The question comes up only for a slow database that would load its objects on connection,
    // and only once per registration.
    if (!DBAskedNotToRefreshOnConnect(db) && DBRefreshOnConnect(db) && db->IsSlowConnection()) {
      bool refresh = DBRefreshOnConnect(db);
      AskNotRefreshOnConnect(db, refresh);
      SetDBRefreshOnConnect(db, refresh);
      // Set whatever the answer was, and saved at once, so that the user is not asked again at the
      // next connection.
      SetDBAskedNotToRefreshOnConnect(db, true);
      SaveRegistrations();
    }
  } catch (const std::exception &) {
    // Kept so that the error can be sorted by type after the panel is gone. EAbort has its handler
    // ahead of the others because a cancelled action ends without a message.
    const std::exception_ptr error = std::current_exception();
    // The "Connecting to ..." line goes before the error comes up.
    if (IsConnecting(db)) {
      FpaProcess->hide();
      FfrmWaiting->Stop();
    }
    try {
      std::rethrow_exception(error);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
      ShowConnectionError(e, db);
    } catch (const std::exception &e) {
      ShowError(QString::fromLocal8Bit(e.what()));
    }
    // An error can also strike after the login succeeded, for example while the registrations are
    // saved. The session is then ended, so that false does not leave a connected database behind.
    // A second error here is dropped because the first has already been shown.
    if (db->Active())
      try {
        db->Disconnect();
      } catch (...) {
      }
    return false;
  }
  // Records the option as it stands after the possible question. OpenDatabase reads this copy when
  // it decides whether to expand the schemas.
  SetDBStaticRefreshOnConnect(db, DBRefreshOnConnect(db));
  // Paired with the unlock in DisconnectDatabase, which follows once the session has really ended.
  db->LockDatabase();
  return true;
}

bool TfmBaseDBExplorer::ConnectOffTheWindowsThread(TManagerDatabase *db, qint64 *waitedMs) {
  // The wait for the server (up to the connect timeout when it keeps
  // silent) is spent off the window's thread under a waiting panel with
  // Cancel, so that the program goes on painting.
  QString caption;
  GetConnectingCaption(db, caption);
  return ConnectWithWaitingPanel(this, db, caption, nullptr, waitedMs);
}

void TfmBaseDBExplorer::ShowConnectionError(const Exception &error, TManagerDatabase *db) {
  // The database is named only while FNameFailedDatabase is set, as OpenDatabaseAtStartUp does;
  // there the user has not just picked the database and could not tell which one failed.
  const QString lead =
      FNameFailedDatabase && db
          ? GetMessageStringFmt(QStringLiteral("sCannotConnectTo"),
                                QStringLiteral("Cannot connect to the database %s."), {db->Alias()})
          : QString();
  // The server kind shows its own errors in its own way. If it turns out not to be available,
  // control falls through to the plain message below.
  if (Server()->IsDBException(error))
    try {
      Server()->ShowDatabaseError(error, db, lead);
      return;
    } catch (const EServerKindNotAvailable &) {
    }
  ShowError(lead.isEmpty() ? error.Message() : lead + QStringLiteral("\r\n") + error.Message());
}

void TfmBaseDBExplorer::AskNotRefreshOnConnect(TManagerDatabase *db, bool &refreshOnConnect) {
  const QString question =
      GetMessageStringFmt(
          QStringLiteral("sResetRefreshOnConnect"),
          QStringLiteral("Database '%s' either has a large number of objects or is on a slow "
                         "connection. Object refreshing may take a long time. Do you want to "
                         "turn off the 'Refresh objects on connection' option for the "
                         "database?"),
          {db->Alias()}) +
      QStringLiteral("\r\n\r\n") +
      GetMessageString(QStringLiteral("sResetRefreshOnConnect2"),
                       QStringLiteral("To change this option in the future you can use the "
                                      "Database Registration Info window."));
  // The question offers to turn the option off, so the answer is inverted: Yes gives false. The
  // value passed in is not read.
  refreshOnConnect = !ConfirmYesNo(question);
}

bool TfmBaseDBExplorer::DisconnectDatabase(TManagerDatabase *db) {
  // The result means "no longer connected", so a null database counts as done.
  if (!db)
    return true;
  // The windows of the database let go of it first; one that keeps it (its
  // open transaction's question was cancelled) keeps the database connected.
  const QList<QWidget *> windows =
      ExplorerWindowLinks().Windows ? ExplorerWindowLinks().Windows() : QList<QWidget *>();
  for (QWidget *window : windows)
    if (auto *bar = dynamic_cast<IWindowBarForm *>(window); bar && bar->IsSameDatabase(db)) {
      // Taking the database away may destroy the window, so it is watched and asked again only if
      // it still exists. A destroyed window no longer holds the database.
      const QPointer<QWidget> alive(window);
      bar->SetManagerDatabase(nullptr);
      // Stops at the first window that keeps the database. Windows handled before it have already
      // let go and are not given the database back.
      if (alive && bar->IsSameDatabase(db))
        return false;
    }
  db->Disconnect();
  // The lock is released only when the session has really ended; otherwise it stays and the result
  // is false.
  if (!db->Active())
    db->UnlockDatabase();
  return !db->Active();
}

void TfmBaseDBExplorer::GetConnectingCaption(TManagerDatabase *db, QString &text) {
  text = GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                             QStringLiteral("Connecting to %s on %s..."),
                             {db->Name(), GetDatabaseHostDisplayName(db)});
}

bool TfmBaseDBExplorer::CanTestConnection(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  return eo && eo->Database();
}

// --- opening and closing ------------------------------------------------------------------

bool TfmBaseDBExplorer::OpenDatabase(TManagerDatabase *db, bool restoreDesktop) {
  if (!db)
    return false;
  // The steps below may bring another tree to the front, so the user's tree is put back at the
  // end.
  TExplorerTree *remembered = CurrentTree();
  TBaseServer *server = Server();
  const bool project = server->IsProjectDatabase(db);
  TExplorerTree *tree = project && FProjectsTree ? FProjectsTree.data() : FMainTree;
  TTreeListNode *node = GetDBRootNode(tree, db);
  if (!node)
    return false;
  // An open database with a filled node needs nothing more, and its desktop is not restored a
  // second time. One that is active but has an empty node goes on, so that the node gets filled.
  if (db->Active() && node->Count() > 0)
    return true;
  if (!CanConnectDatabase(db))
    return false;
  StartWaitCursor();
  // Entered before the login starts, because ConnectDatabase asks IsConnecting to know whether it
  // must take the panel down before showing an error.
  FConnectingDatabases.insert(db);
  if (DBRefreshOnConnect(db)) {
    QString caption;
    GetConnectingCaption(db, caption);
    FpaProcess->show();
    FpaProcess->raise();
    FfrmWaiting->Start(caption);
  }
  // Undoes the panel, the mark and the wait cursor. Each way out from here on must call it exactly
  // once, hence the catch blocks that clean up and rethrow.
  auto finish = [this, db] {
    FpaProcess->hide();
    FfrmWaiting->Stop();
    FConnectingDatabases.remove(db);
    StopWaitCursor();
  };
  bool connected = false;
  // Read before connecting, since afterwards the database is active in both cases.
  const bool newSession = !db->Active();
  try {
    connected = ConnectDatabase(db);
  } catch (...) {
    finish();
    throw;
  }
  if (!connected) {
    finish();
    return false;
  }
  try {
    // The lists kept from an earlier session miss what other clients made
    // and dropped since: the tree reads them again.
    if (newSession)
      db->MarkObjectsUnread();
    AfterDatabaseConnected(db);
    SetNodeImage(node, project ? 398 : 0);
    // A failed read of the objects is shown but does not undo the connection; the database still
    // becomes current and gets subscribed.
    try {
      RefreshDatabaseNode(db, true, false, true, true);
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
    SetGlobalCurrentDatabase(db);
    NotifyObjectChanged(db->Alias(), 0);
    db->AttachSubscriber(this);
    if (!FSubscribedDatabases.contains(db))
      FSubscribedDatabases.append(db);
    // Looked up again because the refresh and the notifications may have rebuilt the tree and left
    // the earlier pointer stale.
    if ((node = GetDBRootNode(tree, db))) {
      ExpandNodeCopies(node);
      tree->SetFocusedNode(node);
      if (DBStaticRefreshOnConnect(db) && DBTreeBySchemas(db))
        if (TTreeListNode *schemas = FindChildByImage(node, GetSchemaFolderImage()))
          schemas->SetExpanded(true);
    }
    SetCurrentTree(remembered);
    // Restarting gives the timer its full interval from now, after the focus changes made above.
    FChangeTimer->stop();
    FChangeTimer->start();
  } catch (...) {
    finish();
    throw;
  }
  // The panel and the wait cursor go before the desktop is restored, so they do not cover the
  // windows being opened.
  finish();
  if (restoreDesktop && ShellSettings() && SaveDesktopOption()) {
    // Marks the restoring for other code. It is cleared on both ways out, or the explorer would
    // stay in that state after an error.
    FRestoringDesktop = true;
    try {
      if (ExplorerWindowLinks().RestoreDesktop)
        ExplorerWindowLinks().RestoreDesktop(db);
    } catch (...) {
      FRestoringDesktop = false;
      throw;
    }
    FRestoringDesktop = false;
  }
  return true;
}

bool TfmBaseDBExplorer::CloseDatabase(TManagerDatabase *db) {
  if (!db)
    return true;
  // The destructor removes the mark, so IsClosing turns false again on every return below,
  // including the refusals.
  struct TClosingBit {
    TfmBaseDBExplorer *E;
    TManagerDatabase *DB;
    TClosingBit(TfmBaseDBExplorer *e, TManagerDatabase *d) : E(e), DB(d) {
      E->FClosingDatabases.insert(d);
    }
    ~TClosingBit() { E->FClosingDatabases.remove(DB); }
  } closing(this, db);
  // Both checks that can refuse come before any change to the tree or the session, so a refusal
  // here leaves the database connected.
  if (!db->AllowDisconnect())
    return false;
  if (ExplorerWindowLinks().CloseAllDBForms && !ExplorerWindowLinks().CloseAllDBForms(db, true))
    return false;
  TBaseServer *server = Server();
  // Spreads the packing over closings by the last digit of the uptime: at 129 seconds it runs, at
  // 130 it does not. That is about one closing in ten.
  if (UpTimeSeconds()() % 10 == 9)
    try {
      server->PackFormKeys(db);
    } catch (const EServerKindNotAvailable &) {
    }
  // Done while the database's node still has its children, as they are deleted further down.
  SaveFavoriteObjects(db);
  const bool project = server->IsProjectDatabase(db);
  TExplorerTree *mainTree = project && FProjectsTree ? FProjectsTree.data() : FMainTree;
  TTreeListNode *node = GetDBRootNode(mainTree, db);
  if (!node)
    return true;
  TExplorerTree *current = CurrentTree();
  TTreeListNode *focused = current ? current->FocusedNode() : nullptr;
  // The window list holds windows, not databases.
  const TTabItem *currentTab = current ? TabOfTree(current) : nullptr;
  const bool windowList = currentTab && currentTab->Group() == FnbgWindowsList;
  TTreeListNode *currentNode = current == mainTree ? node
                               : windowList        ? nullptr
                                                   : GetDBRootNode(current, db);
  // Must be worked out now: once the children are deleted, the focused node may no longer exist
  // and cannot be compared.
  const bool focusInside =
      focused && currentNode && (focused == currentNode || focused->HasAsParent(currentNode));
  try {
    if (!DisconnectDatabase(db))
      return false;
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
    // An error while disconnecting stops the closing only if the session survived it. If the
    // database is inactive all the same, the tree is still cleaned up.
    if (db->Active())
      return false;
  }
  try {
    // The cached first active database may be this one, so it is cleared before GetFirstActiveDB
    // searches again below.
    FFirstActiveDB = nullptr;
    db->DetachSubscriber(this);
    FSubscribedDatabases.removeAll(db);
    // The role of current database passes to the first one still active, or to none. A current
    // database other than this one is left alone.
    if (GlobalCurrentDatabase() == db || !GlobalCurrentDatabase()) {
      TManagerDatabase *next = GetFirstActiveDB();
      SetGlobalCurrentDatabase(next);
    }
    // A window of another database on the same server may fail to read it
    // when told (the server went away under both): the node is emptied all
    // the same, or the tree would show the closed database as connected.
    try {
      NotifyObjectChanged(db->Alias(), 0);
    } catch (...) {
    }
    // Found anew, since the notification above may have changed the tree.
    if ((node = GetDBRootNode(mainTree, db))) {
      // A project node is collapsed and gets image 399, the counterpart of the 398 given on
      // opening. A registered database has its image worked out by UpdateDatabaseNodeImage.
      if (project) {
        node->SetExpanded(false);
        node->DeleteChildren();
        SetNodeImage(node, 399);
      } else {
        mainTree->BeginUpdate();
        node->DeleteChildren();
        UpdateDatabaseNodeImage(node, db);
        mainTree->EndUpdate();
        RefreshTabsOfDatabase(db);
      }
    }
    // The focused child has been deleted, so the focus moves to the database's own node, provided
    // the current tree still has one.
    if (focusInside && current)
      if (TTreeListNode *again = current == mainTree ? node : GetDBRootNode(current, db))
        FocusAndSelectNode(again);
    // Called directly rather than waiting for the timer, so that what depends on the focused node
    // is brought up to date at once.
    ChangeTimerTimer();
  } catch (...) {
  }
  // The session has ended by now, so an error in the tidying above does not turn the result into a
  // refusal.
  return true;
}

bool TfmBaseDBExplorer::IsConnecting(TManagerDatabase *db) const {
  return FConnectingDatabases.contains(db);
}

bool TfmBaseDBExplorer::IsClosing(TManagerDatabase *db) const {
  return FClosingDatabases.contains(db);
}

// --- actions -----------------------------------------------------------------------------------

void TfmBaseDBExplorer::aConnectToDbExecute() {
  if (RefusedWhileRefreshing())
    return;
  ConnectSelected(nullptr);
}

void TfmBaseDBExplorer::ConnectSelected(TTreeListNode *node) {
  // Null stands for the focused node of the current tree, which is how the action calls it.
  if (!node) {
    TExplorerTree *tree = CurrentTree();
    node = tree ? tree->FocusedNode() : nullptr;
  }
  if (!node)
    return;
  TManagerDatabase *db = NodeDatabase(node);
  if (!db)
    return;
  const int image = node->ImageIndex();
  // Image 0 is what OpenDatabase sets on a connected database. If such a node's session has ended,
  // only the connection is made again and the tree keeps its contents; the images tested here go
  // through the full opening.
  if (image == 399 || image == 1 || image == 330)
    OpenDatabase(db, true);
  else if (image == 0 && !db->Active())
    try {
      ConnectOffTheWindowsThread(db);
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
}

void TfmBaseDBExplorer::aDisconnectFromDBExecute() {
  if (RefusedWhileRefreshing())
    return;
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  TExplorerObject *eo = NodeObject(node);
  if (!eo)
    return;
  // Any node that belongs to a database closes that database; the host questions below concern
  // only nodes without one.
  if (eo->Database()) {
    CloseDatabase(eo->Database());
    return;
  }
  const TExplorerNodeKind kind = GetNodeKind(node);
  if (IsHostImageIndex(node->ImageIndex())) {
    if (ConfirmYesNo(GetMessageString(
            QStringLiteral("sDisconnectFromAllDBOnHost"),
            QStringLiteral("Do you wish to disconnect from all databases on this host?")))) {
      // Host, port and connection type must all match, so databases on the same machine under
      // another port stay connected. A database that refuses to close does not stop the others.
      for (TManagerDatabase *db : RegisteredDatabases())
        if (db->Active() && db->Host().compare(eo->HostName(), Qt::CaseInsensitive) == 0 &&
            db->Port().compare(eo->HostPort(), Qt::CaseInsensitive) == 0 &&
            db->DBConnectionType() == eo->HostConnectionType())
          CloseDatabase(db);
    }
  }
  if (kind == enkServer)
    AfterHostDisconnected(node);
}

void TfmBaseDBExplorer::aRefreshExecute() {
  // A second request during a refresh is dropped without the beep the other actions give.
  if (FRefreshingTree)
    return;
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return;
  {
    bool &flag = FRefreshingTree;
    flag = true;
    // Resets the flag on every way out, exceptions included; left set, it would block connecting,
    // disconnecting and refreshing for good.
    struct TReset {
      bool &F;
      ~TReset() { F = false; }
    } reset{flag};
    FChangeTimer->stop();
    // An open caption editor is closed first, because the refresh may delete the node it is
    // editing.
    if (tree->IsEditing())
      tree->closePersistentEditor(tree->currentIndex());
    TExplorerObject *eo = NodeObject(node);
    if (IsRefreshAllowed(eo)) {
      // A server that went away (and cannot be reached again) fails the
      // refresh; the user is told and the program goes on.
      std::exception_ptr failure;
      try {
        const TExplorerNodeKind kind = GetNodeKind(node);
        if (kind == enkDatabase || GetNodeCategory(node) == 63) {
          if (TManagerDatabase *db = eo->Database()) {
            // Favorites are saved before the node is read again and its children replaced.
            SaveFavoriteObjects(db);
            RefreshDatabaseNode(db, false, true, true, true);
          }
        } else if (kind == enkServer || kind == enkServerCategory) {
          RefreshHostObjects(eo->HostName(), eo->HostPort(), true, eo->HostConnectionType());
        } else {
          RefreshObjectType(ExplorerObjectType(GetNodeCategory(node)), eo);
        }
      } catch (const std::exception &) {
        failure = std::current_exception();
      }
      // A lost connection is told of once, by the check that closes the
      // database, not once here and again when the panel under the tree
      // checks it.
      if (failure) {
        TManagerDatabase *db = eo->Database();
        if (!db || !db->Active() || VerifyDatabaseConnection(db))
          ShowError(ExceptionMessage(failure));
      }
      FChangeTimer->start();
    }
  }
}

void TfmBaseDBExplorer::aTestConnectExecute() {
  TExplorerObject *eo = CurrentNodeEO();
  TManagerDatabase *db = eo ? eo->Database() : nullptr;
  if (!db)
    return;
  // A copy of the registration is connected off the window's thread: a
  // server that keeps silent holds the attempt until the connect timeout,
  // while the program goes on painting and the user may cancel. What needs
  // the user (the login, the key's pass phrase, an unknown SSH host key) is
  // asked here.
  std::shared_ptr<TManagerDatabase> copy;
  // The test works on its own object, so a session the registered database already has is not
  // touched.
  try {
    copy = CreateDatabaseObject();
    copy->AssignProperties(db);
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
    return;
  }
  std::exception_ptr error;
  // False means there is no outcome to report, so the action ends without a message. After true,
  // an empty error means the connection worked.
  if (!TestConnectionOfCopy(this, copy, error, db))
    return;
  if (!error) {
    ShowInformation(GetMessageString(QStringLiteral("sConnected"), QStringLiteral("Connected!")));
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const EAbort &) {
  } catch (...) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

// --- lists of databases -----------------------------------------------------------------------

void TfmBaseDBExplorer::ConnectToDatabases(const QList<TManagerDatabase *> &databases) {
  // Results are ignored on purpose here: a database that fails to open does not keep the rest from
  // being tried.
  for (TManagerDatabase *db : databases)
    OpenDatabase(db, true);
}

void TfmBaseDBExplorer::OpenDatabaseAtStartUp(TManagerDatabase *db) {
  // Restores the previous value when the function ends, also after an exception, so later errors
  // are not prefixed with the database's name.
  const QScopedValueRollback<bool> naming(FNameFailedDatabase, true);
  OpenDatabase(db, true);
}

bool TfmBaseDBExplorer::DisconnectFromAll() {
  // The first refusal ends the loop. Databases closed before it stay closed.
  for (TManagerDatabase *db : RegisteredDatabases())
    if (db->Active() && !CloseDatabase(db))
      return false;
  return true;
}

QList<TManagerDatabase *> TfmBaseDBExplorer::GetConnectedDatabases() {
  QList<TManagerDatabase *> result;
  for (TManagerDatabase *db : RegisteredDatabases())
    if (db->Active() && IsConnected(db))
      result.append(db);
  return result;
}

bool TfmBaseDBExplorer::IsRegistered(TManagerDatabase *db) {
  try {
    // Only the main tree is searched, and a lookup that throws is taken as "not registered".
    return GetDBRootNode(FMainTree, db) != nullptr;
  } catch (const Exception &) {
    return false;
  }
}

bool TfmBaseDBExplorer::IsConnected(TMetaDatabase *database) {
  auto *db = qobject_cast<TManagerDatabase *>(database);
  if (!db || !FMainTree)
    return false;
  try {
    TTreeListNode *node = GetDBRootNode(FMainTree, db);
    // Judges by the image OpenDatabase sets after the login, not by the session. A connected
    // project carries 398 and so does not count here.
    return node && node->ImageIndex() == 0;
  } catch (const Exception &) {
    return false;
  }
}

TManagerDatabase *TfmBaseDBExplorer::GetFirstActiveDB() {
  // Only a database that was found is remembered; with none active, each call searches again.
  // CloseDatabase clears the memory.
  if (FFirstActiveDB)
    return FFirstActiveDB;
  for (TManagerDatabase *db : RegisteredDatabases())
    if (db->Active()) {
      FFirstActiveDB = db;
      return db;
    }
  return nullptr;
}

TManagerDatabase *TfmBaseDBExplorer::GetSelectedDatabase() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return nullptr;
  TExplorerObject *eo = NodeObject(node);
  // A node without an object of its own, such as a plain grouping node, borrows its parent's.
  if (!eo && node->Parent())
    eo = NodeObject(node->Parent());
  if (eo && eo->Database())
    return eo->Database();
  // For a host, the lookup by address is tried first; if it finds none, a database among the first
  // children below may still answer.
  if (eo && IsHostImageIndex(node->ImageIndex()))
    if (TManagerDatabase *db =
            FindDatabaseByHostPort(eo->HostName(), eo->HostPort(), eo->HostConnectionType(), false))
      return db;
  if (TTreeListNode *first = node->GetFirstChild();
      first && IsDatabaseImageIndex(first->ImageIndex()))
    return NodeDatabase(first);
  return nullptr;
}

TManagerDatabase *TfmBaseDBExplorer::GetFocusedDatabase() {
  TManagerDatabase *db = GetSelectedDatabase();
  // When the focus points to no database, the program's current one stands in, which may itself be
  // null.
  return db ? db : GlobalCurrentDatabase();
}
