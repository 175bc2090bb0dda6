/*
 * Manages the life of a database connection: it passes the parameters to the driver handle, opens
 * and closes that handle, and keeps the attached datasets and transactions in step with it.
 * Connect opens the handle before the transactions, and Disconnect goes the other way, from
 * datasets through transactions to the handle. The busy cursor and the login prompt come in
 * through hooks shared by the whole process. After each operation on the handle its status is
 * checked and an error is passed to DatabaseError.
 */
#include "dataaccess/components/ZConnect.h"

#include "dataaccess/components/ZTransact.h"

#include <QCoreApplication>
#include <QThread>

TZDatasetLink::~TZDatasetLink() = default;

namespace {
// Plain globals without a lock, shared by all connections of the process.
TZBusyCursorHook gBusyCursorHook;
TZLoginPromptHook gLoginPromptHook;

// Also false while no application object exists, so a program without one never shows the busy
// cursor.
bool onMainThread() {
  return QCoreApplication::instance() &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

void SetBusyCursorHook(TZBusyCursorHook Hook) {
  gBusyCursorHook = std::move(Hook);
}
void SetLoginPromptHook(TZLoginPromptHook Hook) {
  gLoginPromptHook = std::move(Hook);
}
TZLoginPromptHook LoginPromptHook() {
  return gLoginPromptHook;
}

TZBusyCursor::TZBusyCursor(bool Wanted) {
  if (Wanted && gBusyCursorHook && onMainThread()) {
    // Remembers that the hook was called with true, so the destructor calls it with false only for
    // a cursor that was really shown.
    FActive = true;
    gBusyCursorHook(true);
  }
}

TZBusyCursor::~TZBusyCursor() {
  if (FActive && gBusyCursorHook)
    gBusyCursorHook(false);
}

// Always throws. A named component is put before the message, as in "Main: Access denied" for one
// named Main.
void RaiseDatabaseError(const QString &Msg, int AErrorCode, const TComponent *Component) {
  if (Component && !Component->Name().isEmpty())
    throw EZDatabaseError(QStringLiteral("%1: %2").arg(Component->Name(), Msg), AErrorCode);
  throw EZDatabaseError(Msg, AErrorCode);
}

TZDatabase::TZDatabase(QObject *AOwner) : TComponent(AOwner) {}

TZDatabase::~TZDatabase() {
  try {
    // An exception leaving a destructor would end the program, so an error while closing is
    // dropped and the links are still released.
    Disconnect();
  } catch (...) {
  }
  for (int i = FDatasets.size() - 1; i >= 0; --i)
    FDatasets[i]->SetLinkDatabase(nullptr);
  FDatasets.clear();
  // Runs backwards and tests the index again on every step, in case a call takes more than one
  // entry out of the list.
  for (int i = FTransacts.size() - 1; i >= 0; --i)
    if (i < FTransacts.size())
      FTransacts[i]->SetDatabase(nullptr);
  FTransacts.clear();
  // The handle goes last, after the datasets and transactions have been told to let go of this
  // database.
  FHandle.reset();
}

void TZDatabase::SetConnected(bool Value) {
  if (Value != FConnected) {
    if (Value)
      Connect();
    else
      Disconnect();
  }
}

void TZDatabase::AddDataset(TZDatasetLink *Dataset) {
  if (Dataset && !FDatasets.contains(Dataset))
    FDatasets.append(Dataset);
}

// The dataset is closed while it is still listed, and it leaves the list even if closing fails;
// the error then goes on to the caller.
void TZDatabase::RemoveDataset(TZDatasetLink *Dataset) {
  if (!FDatasets.contains(Dataset))
    return;
  try {
    Dataset->CloseDataset();
  } catch (...) {
    FDatasets.removeOne(Dataset);
    throw;
  }
  FDatasets.removeOne(Dataset);
}

void TZDatabase::AddTransaction(TZTransact *Transact) {
  if (Transact && !FTransacts.contains(Transact))
    FTransacts.append(Transact);
}

void TZDatabase::RemoveTransaction(TZTransact *Transact) {
  if (!FTransacts.contains(Transact))
    return;
  try {
    Transact->Disconnect();
  } catch (...) {
    FTransacts.removeOne(Transact);
    throw;
  }
  FTransacts.removeOne(Transact);
}

void TZDatabase::CloseDatasets() {
  // Loops over a copy of the list, so a dataset that is added or removed during a close does not
  // disturb the iteration. The three methods below do the same.
  for (TZDatasetLink *d : QList<TZDatasetLink *>(FDatasets))
    d->CloseDataset();
}

void TZDatabase::OpenTransactions() {
  for (TZTransact *t : QList<TZTransact *>(FTransacts))
    t->Connect();
}

void TZDatabase::CloseTransactions() {
  for (TZTransact *t : QList<TZTransact *>(FTransacts))
    if (t->Connected())
      t->Disconnect();
}

void TZDatabase::OpenActiveDatasets() {
  // Opens only datasets that have both a database and a transaction, ask to be opened
  // automatically and are not open yet.
  for (TZDatasetLink *d : QList<TZDatasetLink *>(FDatasets))
    if (d->LinkDatabase() && d->LinkTransaction() && d->AutoOpen() && !d->DatasetActive())
      d->OpenDataset();
}

void TZDatabase::Loaded() {
  TComponent::Loaded();
  OpenActiveDatasets();
}

void TZDatabase::Assign(TPersistent *Source) {
  auto *source = qobject_cast<TZDatabase *>(Source);
  if (!source)
    return;
  // Host and database go through their setters, so a differing value closes an open connection
  // first. The connected state itself is not copied, and a source of another class is ignored.
  SetHost(source->FHost);
  FPort = source->FPort;
  SetDatabase(source->FDatabase);
  SetLogin(source->FLogin);
  SetPassword(source->FPasswd);
  FLoginPrompt = source->FLoginPrompt;
  FOptions = source->FOptions;
  FEncoding = source->FEncoding;
  FOpenTransOnConnect = source->FOpenTransOnConnect;
}

uint8_t TZDatabase::GetTableNamesFieldIndex() {
  return 1;
}

void TZDatabase::SetHost(const QString &Value) {
  // Disconnects before the new value is stored, so the disconnect events still see the old host.
  // If Disconnect throws, the old host stays.
  if (Value != FHost)
    Disconnect();
  FHost = Value;
}

void TZDatabase::SetDatabase(const QString &Value) {
  if (Value != FDatabase)
    Disconnect();
  FDatabase = Value;
}

// An open connection is not touched; the new login reaches the handle with the next
// CopyParamsToHandle.
void TZDatabase::SetLogin(const QString &Value) {
  FLogin = Value;
}
void TZDatabase::SetPassword(const QString &Value) {
  FPasswd = Value;
}

#define FIRE(event)                                                                                \
  if (event)                                                                                       \
  event(this)
void TZDatabase::DoBeforeConnect() {
  FIRE(BeforeConnect);
}
void TZDatabase::DoAfterConnect() {
  FIRE(AfterConnect);
}
void TZDatabase::DoBeforeDisconnect() {
  FIRE(BeforeDisconnect);
}
void TZDatabase::DoAfterDisconnect() {
  FIRE(AfterDisconnect);
}
void TZDatabase::DoBeforeCreate() {
  FIRE(BeforeCreate);
}
void TZDatabase::DoAfterCreate() {
  FIRE(AfterCreate);
}
void TZDatabase::DoBeforeDrop() {
  FIRE(BeforeDrop);
}
void TZDatabase::DoAfterDrop() {
  FIRE(AfterDrop);
}
#undef FIRE

int TZDatabase::GetServerVersion() {
  return FServerVersion;
}
void TZDatabase::SetServerVersion(int Value) {
  FServerVersion = Value;
}

// The handle holds its own parameters, so this has to run before every connect, create or drop; a
// change in the fields alone does not reach it.
void TZDatabase::CopyParamsToHandle() {
  if (!FHandle)
    return;
  FHandle->SetHostName(FHost.toUtf8());
  FHandle->SetDatabase(FDatabase.toUtf8());
  FHandle->SetPort(FPort.toUtf8());
  FHandle->SetLogin(FLogin.toUtf8());
  FHandle->SetPasswd(FPasswd.toUtf8());
}

void TZDatabase::Connect() {
  if (FConnected)
    return;
  try {
    TZBusyCursor cursor(FOptions & coHourGlass);
    // Fires before the parameters are copied, so a handler can still change them for this attempt.
    DoBeforeConnect();
    if (FLoginPrompt) {
      // The prompt edits copies, so a refused one leaves the stored login and password alone.
      // Connect then returns without an error, and the database stays disconnected.
      QString login = FLogin, password = FPasswd;
      if (!gLoginPromptHook || !gLoginPromptHook(FDatabase, login, password))
        return;
      FLogin = login;
      FPasswd = password;
    }
    CopyParamsToHandle();
    if (FLoginPrompt) {
      SetLogin(FLogin);
      SetPassword(FPasswd);
    }
    if (!FHandle)
      return;
    FHandle->Connect();
    if (FHandle->Status() != csOk)
      DatabaseError(FHandle->Error());
    // Taken from the handle rather than assumed, and set before the transactions are opened.
    FConnected = FHandle->Active();
    if (FConnected && FOpenTransOnConnect) {
      try {
        OpenTransactions();
      } catch (...) {
        // The inner try keeps an error of the clean-up from replacing the one that made
        // OpenTransactions fail, which is thrown again below.
        try {
          CloseTransactions();
        } catch (...) {
        }
        throw;
      }
    }
    if (FConnected)
      DoAfterConnect();
  } catch (...) {
    FConnected = false;
    throw;
  }
}

void TZDatabase::Disconnect() {
  if (!FConnected)
    return;
  {
    TZBusyCursor cursor(FOptions & coHourGlass);
    DoBeforeDisconnect();
    // Datasets and transactions are closed while the handle is still connected, since closing them
    // may need the server.
    CloseDatasets();
    CloseTransactions();
    // Cleared before the handle disconnects, so an error reported there does not leave this object
    // marked as connected.
    FConnected = false;
    if (FHandle) {
      FHandle->Disconnect();
      if (FHandle->Status() != csOk)
        DatabaseError(FHandle->Error());
    }
  }
  // Runs after the inner block has ended, when the busy cursor is already gone.
  DoAfterDisconnect();
}

void TZDatabase::CreateDatabase(const QString &Params) {
  TZBusyCursor cursor(FOptions & coHourGlass);
  if (FConnected)
    Disconnect();
  DoBeforeCreate();
  CopyParamsToHandle();
  if (!FHandle)
    return;
  FHandle->CreateDatabase(FHandle->FromUnicode(Params));
  if (FHandle->Status() != csOk)
    DatabaseError(FHandle->Error());
  // Opens the database just created, so AfterCreate handlers run after the connection attempt.
  Connect();
  DoAfterCreate();
}

void TZDatabase::DropDatabase() {
  TZBusyCursor cursor(FOptions & coHourGlass);
  // BeforeDrop fires while the connection is still open; the drop itself runs on a handle that has
  // been disconnected and given its parameters again.
  DoBeforeDrop();
  Disconnect();
  CopyParamsToHandle();
  if (!FHandle)
    return;
  FHandle->DropDatabase();
  if (FHandle->Status() != csOk)
    DatabaseError(FHandle->Error());
  DoAfterDrop();
}

// The list is cleared first, so without a default transaction or a query handle the result is an
// empty list, not an error. The second parameter is not used.
void TZDatabase::GetTableNames(const QString &Pattern, bool, TStrings *List) {
  List->Clear();
  TZTransact *t = DefaultTransaction();
  if (!t || !t->QueryHandle())
    return;
  TDirQuery *q = t->QueryHandle();
  q->ShowTables(Pattern);
  while (!q->Eof()) {
    List->Add(q->Field(GetTableNamesFieldIndex()));
    q->Next();
  }
  q->Close();
}

void TZDatabase::GetFieldNames(const QString &TableName, TStrings *List) {
  List->Clear();
  TZTransact *t = DefaultTransaction();
  if (!t || !t->QueryHandle())
    return;
  TZTableInfo table;
  // Splits at the first dot and drops the blanks next to it: "shop . items" gives the parts "shop"
  // and "items". Without a dot the whole text is one part.
  const int dot = TableName.indexOf(u'.');
  if (dot >= 0) {
    QString left = TableName.left(dot);
    while (left.endsWith(u' ') || left.endsWith(u'\t'))
      left.chop(1);
    QString right = TableName.mid(dot + 1);
    while (right.startsWith(u' ') || right.startsWith(u'\t'))
      right.remove(0, 1);
    table.AddNamePart(left);
    table.AddNamePart(right);
  } else {
    table.AddNamePart(TableName);
  }
  TDirQuery *q = t->QueryHandle();
  q->ShowColumns(&table, QString());
  while (!q->Eof()) {
    List->Add(q->Field(0));
    q->Next();
  }
  q->Close();
}
