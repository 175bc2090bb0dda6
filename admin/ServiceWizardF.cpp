/*
 * Runs a database service from a wizard and reports its progress. The wizard works on its own copy
 * of a registered database, which SetManagerDatabaseValue makes and connects, and it loads and
 * saves templates marked with the product of its service. TServiceThread then creates the service,
 * has FillOptions copy the wizard's settings on the main thread, runs the service on the worker
 * thread and turns its callbacks into numbered progress messages. Results go back to the wizard
 * through Synchronize, while the service still exists.
 */
#include "admin/ServiceWizardF.h"

#include "admin/SaveTemplateDlgF.h"
#include "admin/services/ServiceWizardRules.h"
#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "sqlwindows/ProgressFm.h"

#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

void PlaceProgressFrame(TfmWizard *wizard, QWidget *frame) {
  frame->setObjectName(QStringLiteral("ProgressFrame"));
  if (auto *finish = qobject_cast<QVBoxLayout *>(wizard->tsFinish()->layout())) {
    finish->setContentsMargins(4, 4, 4, 4);
    // The spacers go so that the frame, with stretch 1, can take the free height. Counting down
    // keeps the remaining indexes valid after a removal, and takeAt hands over the item, which
    // must then be deleted.
    for (int i = finish->count() - 1; i >= 0; --i)
      if (finish->itemAt(i)->spacerItem())
        delete finish->takeAt(i);
    finish->insertWidget(0, frame, 1);
  }
  wizard->laReady()->hide();
}

// --- TfmServiceWithVantixTemplate --------------------------------------------

TfmServiceWithVantixTemplate::TfmServiceWithVantixTemplate(QWidget *owner)
    : TfmThreadedWizard(owner) {
  setObjectName(QStringLiteral("fmServiceWithVantixTemplate"));
}

void TfmServiceWithVantixTemplate::CheckTemplateFile(const QString &fileName) {
  CheckServiceTemplateFile(fileName, GetServiceProduct());
}

void TfmServiceWithVantixTemplate::SaveTemplateHeader(TCustomIniFile *ini) {
  if (ini)
    WriteServiceTemplateHeader(*ini, GetServiceProduct(), FTemplateComment);
}

void TfmServiceWithVantixTemplate::LoadTemplate(const QString &fileName) {
  // The check raises for an unsuitable file, so it comes before anything is changed. FLoadTemplate
  // is set last and therefore only after the base class has loaded the settings without raising.
  CheckTemplateFile(fileName);
  FTemplateComment = ReadServiceTemplateComment(fileName);
  TfmThreadedWizard::LoadTemplate(fileName);
  FLoadTemplate = true;
}

bool TfmServiceWithVantixTemplate::ExecuteSaveTemplateDialog() {
  auto *dialog = CreateForm<TfmSaveTemplateDlg>(nullptr);
  QFileDialog *files = dlgSaveTemplate();
  const QString suffix = files->defaultSuffix();
  dialog->SetDefaultExt(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
  // "Description (*.a *.b)" becomes "Description (*.a *.b)|*.a;*.b".
  QStringList filter;
  for (const QString &item : files->nameFilters()) {
    // Searching for the last bracket lets a description contain brackets of its own. An entry
    // without any bracket gets the pattern "*".
    const qsizetype open = item.lastIndexOf(QLatin1Char('('));
    const QString patterns = open < 0 ? QStringLiteral("*")
                                      : item.mid(open + 1).chopped(1).simplified().replace(
                                            QLatin1Char(' '), QLatin1Char(';'));
    filter << item << patterns;
  }
  dialog->SetFilter(filter.join(QLatin1Char('|')));
  TBaseServer *kind = GetServerKind();
  dialog->SetToolFormsKey(kind ? kind->GetToolFormsKey() : QString());
  dialog->SetComment(FTemplateComment);
  const bool ok = RunModalDialog(dialog) == mrOk;
  // Only OK changes the comment and the file name. The name is handed to the wizard's file dialog,
  // which is not shown here but carries the choice; both must be read before the dialog is freed.
  if (ok) {
    FTemplateComment = dialog->Comment();
    files->selectFile(dialog->TemplateFileName());
  }
  dialog->Free();
  return ok;
}

// --- TfmServiceWizard --------------------------------------------------------

TfmServiceWizard::TfmServiceWizard(QWidget *owner) : TfmServiceWithVantixTemplate(owner) {
  setObjectName(QStringLiteral("fmServiceWizard"));
}

TfmServiceWizard::~TfmServiceWizard() {
  if (FWorkDatabase && FWorkDatabase->Active()) {
    // An exception that left the destructor would end the program, so a failed disconnect is
    // dropped; the copy itself is freed with its unique_ptr.
    try {
      FWorkDatabase->Disconnect();
    } catch (...) {
    }
  }
}

TManagerDatabase *TfmServiceWizard::ExploreDB() const {
  if (FExploreDBAlias.isEmpty())
    return nullptr;
  for (TManagerDatabase *db : TfmBaseDBDepend::RegisteredDatabases())
    if (db->Alias() == FExploreDBAlias)
      return db;
  return nullptr;
}

void TfmServiceWizard::SetExploreDB(TManagerDatabase *database) {
  FExploreDBAlias = database ? database->Alias() : QString();
}

bool TfmServiceWizard::ThisIsManagerDatabase(TManagerDatabase *database) const {
  // The work database is a copy, so comparing pointers would not recognise its original; host,
  // name, port and alias must all agree. Without a work database the answer is false.
  TManagerDatabase *work = FWorkDatabase.get();
  return work && database && work->Host() == database->Host() && work->Name() == database->Name() &&
         work->Port() == database->Port() && work->Alias() == database->Alias();
}

void TfmServiceWizard::AssignWorkDatabase(TManagerDatabase *database) {
  if (!database || ThisIsManagerDatabase(database))
    return;
  SetExploreDB(database);
  // The old copy is disconnected before reset destroys it. If no server kind is found, the
  // exception leaves it in place but disconnected, with the alias already pointing to the new
  // registration.
  if (FWorkDatabase && FWorkDatabase->Active())
    FWorkDatabase->Disconnect();
  TBaseServer *kind = GetServerKind();
  if (!kind)
    throw Exception(QStringLiteral("No server kind to copy the database registration with."));
  FWorkDatabase.reset(kind->CreateManagerDatabase(nullptr));
  FWorkDatabase->AssignProperties(database);
  FWorkDatabase->SetModified(false);
  // The copy logs in with what the registration holds; a connected
  // original has what it needs.
  FWorkDatabase->SetLoginPrompt(false);
  // The base class version is called by name: this class's override would see that the database
  // already is the work database and return without telling the base.
  TfmServiceWithVantixTemplate::SetManagerDatabaseValue(FWorkDatabase.get());
}

void TfmServiceWizard::SetManagerDatabaseValue(TManagerDatabase *database) {
  if (!database || ThisIsManagerDatabase(database))
    return;
  AssignWorkDatabase(database);
  if (FWorkDatabase && !FWorkDatabase->Active())
    FWorkDatabase->Connect();
}

void TfmServiceWizard::FollowPageChanges(std::function<void()> onPage) {
  // The present handler is kept by value and called first, so repeated calls build a chain that
  // runs in the order they were made. Assigning OnChange anew afterwards would drop the whole
  // chain.
  const std::function<void()> change = pcWizard()->OnChange;
  pcWizard()->OnChange = [change, onPage = std::move(onPage)] {
    if (change)
      change();
    onPage();
  };
}

TWizardThread *TfmServiceWizard::CreateWizardThread() {
  return CreateServiceThread();
}

// --- TServiceThread ----------------------------------------------------------

TServiceThread::TServiceThread(TfmServiceWizard *wizard, QObject *progressWindow)
    : TWizardThread(wizard, progressWindow), FServiceWizard(wizard) {
  // A wizard without a work database leaves the thread without one too, which is why
  // PrepareService and the guard in Execute test for it.
  if (wizard->ManagerDatabase())
    SetManagerDatabase(wizard->ManagerDatabase());
}

TServiceThread::~TServiceThread() {
  // Execute uses the service and the fields of this object, so a run still going is told to stop
  // and waited for before they are destroyed.
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
}

void TServiceThread::Send(int code, qint64 value, const QString &text) {
  SendProgressMessage(ProgressHWND(), code, value, text);
}

void TServiceThread::DoServiceMessage(const QString &text, TServiceMessageStatus status) {
  // The status decides the code the text travels under. Success, info and error are followed by
  // code 2, while smsInfoWOPosInc and smsServerInfo send their text alone.
  switch (status) {
  case smsSuccess:
  case smsInfo:
    Send(3, 0, text);
    Send(2, -1);
    break;
  case smsInfoWOPosInc:
    Send(3, 0, text);
    break;
  case smsError:
    Send(12, 0, text);
    Send(2, -1);
    break;
  case smsServerInfo:
    Send(14, 0, text);
    break;
  }
}

void TServiceThread::PrepareService() {
  if (TManagerDatabase *db = ManagerDatabase()) {
    // This runs on the worker thread, where no login window may be opened.
    db->SetLoginPrompt(false);
    FService->SetManagerDatabase(db);
  }
}

void TServiceThread::UpdateWizardLog() {
  // By default the log is just emptied; a subclass that has one to show overrides this and is
  // called on the main thread.
  FServiceWizard->SetServiceLog(QString());
}

void TServiceThread::Execute() {
  FService = CreateService();
  FService->SetCloseAfter(false);
  // A count told during the run (one that turned out to need more statements
  // than it counted beforehand) is the bar's new maximum: the log and the
  // steps so far stay.
  FService->OnMessageCount = [this](TCoreService *, int count) { Send(11, count); };
  // Stopping is cooperative: the service asks through this callback and learns whether the thread
  // was told to terminate.
  FService->OnCanStop = [this](TCoreService *, bool &canStop) { canStop = Terminated(); };
  FService->LocalFunc = [](const QString &ident, const QString &builtIn) {
    return GetMessageString(ident, builtIn);
  };
  // The guard acts on every way out from here on, also when the run raises. It frees the service
  // before closing the connection the service was given, and swallows disconnect errors because a
  // destructor must not throw while another exception is under way.
  struct TGuard {
    TServiceThread *Thread;
    ~TGuard() {
      Thread->FService.reset();
      if (TManagerDatabase *db = Thread->ManagerDatabase())
        if (db->Active()) {
          try {
            db->Disconnect();
          } catch (...) {
          }
        }
    }
  } guard{this};
  Send(10);
  Send(3, 0, GetMessageString(QStringLiteral("sPreparing"), QStringLiteral("Preparing...")));
  FFillOptionsSuccess = false;
  QString fillError;
  // FillOptions runs on the main thread, so its exception is caught there and only the text is
  // carried back. FillOptions must set FFillOptionsSuccess itself; if it returns without doing so,
  // the run counts as failed.
  Synchronize([this, &fillError] {
    try {
      FillOptions();
    } catch (const Exception &e) {
      fillError = e.Message();
      FFillOptionsSuccess = false;
    }
  });
  // The count is read after FillOptions, since the settings it copies can decide how much there is
  // to do.
  Send(1, FService->MessageCount());
  if (FFillOptionsSuccess) {
    FService->OnServiceMessage = [this](TCoreService *, const QString &text,
                                        TServiceMessageStatus status) {
      DoServiceMessage(text, status);
      if (status == smsError)
        ServiceWizard()->SetFinishedWithErrors(true);
    };
    try {
      PrepareService();
      // SimpleExecute chooses between one plain run of the service and ExecuteEx, where a subclass
      // drives the service itself.
      if (SimpleExecute())
        FService->Execute();
      else
        ExecuteEx();
    } catch (...) {
      // The end of the run is reported and the holds are released also
      // when the run raised; the error then ends the thread.
      FSuccess = FService->Success();
      Send(FSuccess ? 7 : 9);
      AfterServiceExecute();
      throw;
    }
    // Success outranks a stop: a run told to terminate that still succeeded sends 7, one that did
    // not succeed sends 6, and a failure without a stop sends 9.
    FSuccess = FService->Success();
    // A run the user stopped ends as interrupted, not as failed.
    Send(Terminated() && !FSuccess ? 6 : FSuccess ? 7 : 9);
  } else {
    Send(3, 0,
         !fillError.isEmpty()
             ? fillError
             : GetMessageString(
                   QStringLiteral("sUnknownErrorOnInit"),
                   QStringLiteral("There is an unknown error on process initialization.")));
    ServiceWizard()->SetFinishedWithErrors(true);
    Send(9);
    FSuccess = false;
  }
  // The wizard gets the success flag before AfterServiceExecute and the log after it. The guard
  // has not acted yet, so both overrides can still read from Service().
  Synchronize([this] { FServiceWizard->SetServiceSuccess(FSuccess); });
  AfterServiceExecute();
  Synchronize([this] { UpdateWizardLog(); });
}
