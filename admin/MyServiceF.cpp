#include "admin/MyServiceF.h"

#include "admin/ServiceProgressFm.h"
#include "admin/services/ServiceWizardRules.h"
#include "admin/services/DBAMySQLServices.h"
#include "appcore/BaseServer.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMeta.h"
#include "platform/ui/PageControl.h"
#include "shell/ConnectionWait.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

// --- TfmMyServiceWizard ------------------------------------------------------

TfmMyServiceWizard::TfmMyServiceWizard(QWidget *owner) : TfmServiceWizard(owner) {
  setObjectName(QStringLiteral("fmMyServiceWizard"));
  FProgressFrame = new TServiceProgressFrame(tsFinish());
  PlaceProgressFrame(this, FProgressFrame);
  FProgressFrame->laStatus()->setText(
      GetMessageString(QStringLiteral("sClickFinish"),
                       QStringLiteral("Click the \"Run\" button to start the process")));
  tsFinish()->SetHelpContext(10213);
  resize(GetDefaultWidth(), GetDefaultHeight());
}

TfmMyServiceWizard::~TfmMyServiceWizard() = default;

void TfmMyServiceWizard::FormDestroy() {
  TfmServiceWizard::FormDestroy();
  DisconnectIfOpenedByWizard();
}

bool TfmMyServiceWizard::ConnectWorkDatabase() {
  TManagerDatabase *db = ManagerDatabase();
  if (!db)
    return false;
  if (!db->Active()) {
    // The wait for the server is spent off the window's thread, under the
    // waiting panel with Cancel.
    ConnectWithWaitingPanel(this, db,
                            GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                                                QStringLiteral("Connecting to %s on %s..."),
                                                {db->Name(), GetDatabaseHostDisplayName(db)}));
    FIsDatabaseNotConnected = db->Active();
  }
  return db->Active();
}

void TfmMyServiceWizard::DisconnectIfOpenedByWizard() {
  TManagerDatabase *db = ManagerDatabase();
  if (FIsDatabaseNotConnected && db && db->Active())
    db->Disconnect();
  FIsDatabaseNotConnected = false;
}

void TfmMyServiceWizard::SetManagerDatabaseValue(TManagerDatabase *database) {
  if (database && !ThisIsManagerDatabase(database))
    DisconnectIfOpenedByWizard();
  // The work database is connected when a page needs it, not on choice.
  AssignWorkDatabase(database);
  FormatCaption();
}

void TfmMyServiceWizard::BaseActionsUpdate() {
  TfmServiceWizard::BaseActionsUpdate();
  TTabSheet *page = pcWizard()->ActivePage();
  aLoadTemplate()->setEnabled(page == tsBegin() && !IsProcessRunning());
  aSaveTemplate()->setEnabled(page == tsFinish() && !IsProcessRunning());
}

void TfmMyServiceWizard::ProcessFinished() {
  TfmServiceWizard::ProcessFinished();
  if (FProgressFrame && FProgressFrame->ResultModel()->rowCount() > 0)
    FProgressFrame->ShowResultPage();
}

bool TfmMyServiceWizard::BeforeStoppingThread() {
  auto *thread = qobject_cast<TMyServiceThread *>(Thread());
  const unsigned long id = thread ? thread->ThreadId() : 0;
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!id || !db)
    return true; // no statement under way: the run stops before its next step
  try {
    // The run has a session of its own; the wizard's, connected here when
    // it is not, waits for the server under the waiting panel. After
    // Cancel or a failed connect nothing is sent: the statement runs on,
    // the run stops after it, and Stop can try again.
    if (!ConnectWorkDatabase())
      return false;
  } catch (const Exception &) {
    return false;
  }
  try {
    db->KillQuery(id);
  } catch (const Exception &) {
    // The statement has ended meanwhile; the stop takes effect before the
    // next step.
  }
  return true;
}

// --- TMyServiceThread --------------------------------------------------------

TMyServiceThread::TMyServiceThread(TfmMyServiceWizard *wizard, QObject *progressWindow)
    : TServiceThread(wizard, progressWindow) {}

void TMyServiceThread::FillOptions() {
  if (auto *service = dynamic_cast<TMyTableService *>(Service()))
    service->TableListRef().clear();
  FFillOptionsSuccess = true;
}

void TMyServiceThread::StoreThreadId() {
  if (auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase()))
    FThreadId = db->Active() ? db->ThreadId() : 0;
}

void TMyServiceThread::PrepareService() {
  if (auto *service = dynamic_cast<TMyBaseService *>(Service()))
    service->OnAfterConnect = [this](TCoreService *) { StoreThreadId(); };
  if (FRegisteredDatabase && ManagerDatabase()) {
    ManagerDatabase()->LockDatabase();
    FHeld = true;
  }
  TServiceThread::PrepareService();
  StoreThreadId();
}

void TMyServiceThread::AfterServiceExecute() {
  TServiceThread::AfterServiceExecute();
  FThreadId = 0;
  if (FHeld && ManagerDatabase()) {
    FHeld = false;
    ManagerDatabase()->UnlockDatabase();
  }
  Synchronize([this] { FillResultGrid(); });
}

void TMyServiceThread::FillResultGrid() {
  auto *wizard = qobject_cast<TfmMyServiceWizard *>(ServiceWizard());
  auto *service = dynamic_cast<TMyResultService *>(Service());
  if (!wizard || !wizard->ProgressFrame())
    return;
  wizard->ProgressFrame()->ResultModel()->SetRows(service ? service->ResultRows()
                                                          : TMyResultRows());
}

void TMyServiceThread::UpdateWizardLog() {
  TServiceThread::UpdateWizardLog();
  auto *service = dynamic_cast<TMyResultService *>(Service());
  if (service && service->ResultRowCount() > 0)
    ServiceWizard()->SetServiceLog(ServiceResultLog(service->ResultRows()));
}
