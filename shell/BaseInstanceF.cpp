#include "shell/BaseInstanceF.h"

#include "appcore/BaseServer.h"
#include "appcore/InstanceServices.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/ActionList.h"
#include "shell/ShellHooks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>

namespace {

QPointer<TfmBaseInstance> &TheInstanceManager() {
  static QPointer<TfmBaseInstance> window;
  return window;
}

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QString::fromLatin1(ident), QString::fromLatin1(text));
}

// Lets the window repaint while it pauses.
void Pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace

TfmBaseInstance::TfmBaseInstance(QWidget *owner)
    : TfmBaseChildWithNavBar(owner), FControl(std::make_unique<TServiceControl>()),
      FtlcConnect(new QComboBox), FtlcServices(new QComboBox), FpcInstance(new TPageControl),
      FmeLog(new QPlainTextEdit), FlaServiceStatus2(new QLabel),
      FbuStartStopService(new QPushButton), FpaError(new QLabel), FteDisplayName(new QLineEdit),
      FteServiceDescription(new QLineEdit), FedServiceParams(new QLineEdit),
      FcbLaunchServer(new QCheckBox(QStringLiteral("Launch service on system start"))) {
  setObjectName(QStringLiteral("fmBaseInstance"));
  setWindowTitle(QStringLiteral("Instance Manager"));
  FaStartService =
      ObjectActions()->AddAction(QStringLiteral("aStartService"), QStringLiteral("Start Service"));
  FaStopService =
      ObjectActions()->AddAction(QStringLiteral("aStopService"), QStringLiteral("Stop Service"));
  FaRefresh = ObjectActions()->AddAction(QStringLiteral("aRefresh"), QStringLiteral("Refresh"));
  FaApply = ObjectActions()->AddAction(QStringLiteral("aApply"), QStringLiteral("Apply Changes"));
  connect(FaStartService, &QAction::triggered, this, [this] { aStartServiceExecute(); });
  connect(FaStopService, &QAction::triggered, this, [this] { aStopServiceExecute(); });
  connect(FaRefresh, &QAction::triggered, this, [this] { aRefreshExecute(); });
  connect(FaApply, &QAction::triggered, this, [this] { aApplyExecute(); });
  FaApply->setEnabled(false);

  FngManagement = NavBar()->AddGroup(QStringLiteral("Service Management"),
                                     QStringLiteral("ngServiceManagement"));
  for (QAction *action : {FaStartService, FaStopService, FaRefresh, FaApply}) {
    TNavBarItem *item =
        NavBar()->CreateItem(action->text(), QStringLiteral("nbi") + action->objectName().mid(1));
    item->SetAction(action);
    FngManagement->CreateLink(item);
  }

  // Computer and unit.
  FtlcConnect->setObjectName(QStringLiteral("tlcConnect"));
  FtlcConnect->setEditable(true);
  FtlcServices->setObjectName(QStringLiteral("tlcServices"));
  auto *choice = new QHBoxLayout;
  choice->addWidget(new QLabel(QStringLiteral("Host")));
  choice->addWidget(FtlcConnect, 1);
  choice->addWidget(new QLabel(QStringLiteral("Service")));
  choice->addWidget(FtlcServices, 1);
  connect(FtlcConnect, &QComboBox::activated, this,
          [this] { SelectHost(FtlcConnect->currentText()); });
  connect(FtlcConnect->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { SelectHost(FtlcConnect->currentText()); });
  connect(FtlcServices, &QComboBox::activated, this, [this] {
    FmeLog->clear();
    SelectService(FtlcServices->currentText());
  });

  FpaError->setObjectName(QStringLiteral("paError"));
  FpaError->setWordWrap(true);
  FpaError->setFrameShape(QFrame::StyledPanel);
  FpaError->setMargin(8);
  FpaError->hide();

  // Start and stop.
  FpcInstance->setObjectName(QStringLiteral("pcInstance"));
  TTabSheet *tsStartStop =
      FpcInstance->AddPage(QStringLiteral("Start/Stop Service"), QStringLiteral("tsStartStop"));
  auto *startStop = new QVBoxLayout(tsStartStop);
  auto *gbLog = new QGroupBox(QStringLiteral(" Log messages "));
  auto *logLayout = new QVBoxLayout(gbLog);
  logLayout->addWidget(new QLabel(
      QStringLiteral("This log shows all messages during server startup and shutdown.")));
  FmeLog->setObjectName(QStringLiteral("meLog"));
  FmeLog->setReadOnly(true);
  logLayout->addWidget(FmeLog, 1);
  auto *buClearLog = new QPushButton(QStringLiteral("Clear Log"));
  buClearLog->setObjectName(QStringLiteral("buClearLog"));
  connect(buClearLog, &QPushButton::clicked, FmeLog, &QPlainTextEdit::clear);
  auto *clearRow = new QHBoxLayout;
  clearRow->addStretch(1);
  clearRow->addWidget(buClearLog);
  logLayout->addLayout(clearRow);
  auto *gbStatus = new QGroupBox(QStringLiteral(" Server status "));
  auto *statusLayout = new QHBoxLayout(gbStatus);
  statusLayout->addWidget(new QLabel(QStringLiteral("Service status:")));
  FlaServiceStatus2->setObjectName(QStringLiteral("laServiceStatus2"));
  statusLayout->addWidget(FlaServiceStatus2, 1);
  FbuStartStopService->setObjectName(QStringLiteral("buStartStopService"));
  // Until a service is known the button stands for Start, as disabled as it.
  FbuStartStopService->setText(FaStartService->text());
  FbuStartStopService->setEnabled(false);
  statusLayout->addWidget(FbuStartStopService);
  connect(FbuStartStopService, &QPushButton::clicked, this, [this] {
    (FServiceInfo.ServiceStatus == ssRunning ? FaStopService : FaStartService)->trigger();
  });
  startStop->addWidget(gbLog, 1);
  startStop->addWidget(gbStatus);

  // Settings.
  TTabSheet *tsConfigure =
      FpcInstance->AddPage(QStringLiteral("Configure Service"), QStringLiteral("tsConfigure"));
  auto *configure = new QVBoxLayout(tsConfigure);
  auto *gbSettings = new QGroupBox(QStringLiteral(" Service settings "));
  gbSettings->setObjectName(QStringLiteral("gbServiceSettings"));
  auto *settings = new QFormLayout(gbSettings);
  FteDisplayName->setObjectName(QStringLiteral("teDisplayName"));
  // A unit is named by its file: the name is shown, not changed.
  FteDisplayName->setReadOnly(true);
  FteServiceDescription->setObjectName(QStringLiteral("teServiceDescription"));
  FedServiceParams->setObjectName(QStringLiteral("edServiceParams"));
  FedServiceParams->setReadOnly(true);
  FcbLaunchServer->setObjectName(QStringLiteral("cbLaunchServer"));
  settings->addRow(QStringLiteral("Unit name"), FteDisplayName);
  settings->addRow(QStringLiteral("Service description"), FteServiceDescription);
  settings->addRow(QStringLiteral("Service parameters"), FedServiceParams);
  settings->addRow(QString(), FcbLaunchServer);
  configure->addWidget(gbSettings);
  configure->addStretch(1);
  connect(FcbLaunchServer, &QCheckBox::toggled, this, [this] { MarkChanged(ctAutostart); });
  connect(FteServiceDescription, &QLineEdit::textEdited, this,
          [this] { MarkChanged(ctDescription); });

  auto *layout = new QVBoxLayout(WorkArea());
  layout->addLayout(choice);
  layout->addWidget(FpaError);
  layout->addWidget(FpcInstance, 1);
  FpcInstance->SetActivePage(tsStartStop);
  resize(720, 520);
  TheInstanceManager() = this;
}

TfmBaseInstance::~TfmBaseInstance() {
  if (TheInstanceManager() == this)
    TheInstanceManager() = nullptr;
}

TfmBaseInstance *TfmBaseInstance::Instance() {
  return TheInstanceManager();
}

void TfmBaseInstance::SetHelpContext() {
  TfmBaseChildWithNavBar::SetHelpContext();
  AssignHelpContext(92100);
}

void TfmBaseInstance::ObjectActionsUpdate() {
  // Only the commands that can run now are offered.
  UpdateNavBarGroupLinks(FngManagement, false);
  TfmBaseChildWithNavBar::ObjectActionsUpdate();
}

QWidget *TfmBaseInstance::ConfigurePage() const {
  return FpcInstance->Pages(1);
}

void TfmBaseInstance::SetWaitLimits(int limitMs, int pollMs, int settleMs) {
  FWaitLimitMs = limitMs;
  FPollMs = pollMs;
  FSettleMs = settleMs;
}

QString TfmBaseInstance::ErrorText() const {
  return FpaError->isHidden() ? QString() : FpaError->text();
}

QString TfmBaseInstance::SelectedService() const {
  return FtlcServices->currentText();
}

void TfmBaseInstance::FillHostNames(QStringList &names) const {
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  if (!repository)
    return;
  for (int i = 0; i < repository->Databases()->GetCount(); ++i) {
    const QString host = repository->Databases()->GetItems(i)->Host();
    if (!host.isEmpty() && !names.contains(host, Qt::CaseInsensitive))
      names << host;
  }
}

QString TfmBaseInstance::SelectInitialHost() const {
  if (ShellHooks().CurrentDatabase)
    if (TManagerDatabase *database = ShellHooks().CurrentDatabase())
      if (!database->Host().isEmpty())
        return database->Host();
  return QStringLiteral("localhost");
}

bool TfmBaseInstance::NeedRestart(TServiceState) const {
  return false;
}

void TfmBaseInstance::FillHosts() {
  QStringList names;
  FillHostNames(names);
  if (!names.contains(QStringLiteral("localhost"), Qt::CaseInsensitive) &&
      !names.contains(QStringLiteral("(local)"), Qt::CaseInsensitive))
    names.prepend(QStringLiteral("localhost"));
  FtlcConnect->clear();
  FtlcConnect->addItems(names);
}

void TfmBaseInstance::SelectHost(const QString &hostName) {
  if (FSelecting)
    return;
  FSelecting = true;
  const auto release = qScopeGuard([this] { FSelecting = false; });
  QString error;
  if (hostName != FHostName || !ErrorText().isEmpty()) {
    // Asked while the computer they were made on is still the one shown.
    AskPendingEdits();
    FHostName = hostName;
    FtlcConnect->setCurrentText(hostName);
    FControl->SetHostName(hostName);
    try {
      FillServices();
    } catch (const Exception &e) {
      error = GetMessageStringFmt(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"),
                                  {e.Message()});
    }
  }
  ShowError(error);
}

void TfmBaseInstance::FillServices() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  FtlcServices->clear();
  const QStringList units = FControl->ServerUnits(
      [this](const QString &commandLine) { return IsServerService(commandLine); });
  FtlcServices->addItems(units);
  SelectService(units.first());
}

void TfmBaseInstance::ShowError(const QString &text) {
  FpaError->setText(text);
  FpaError->setVisible(!text.isEmpty());
  if (text.isEmpty())
    return;
  FtlcServices->clear();
  FServiceInfo = TServiceInfo();
  FlaServiceStatus2->clear();
  for (QLineEdit *edit : {FteDisplayName, FteServiceDescription, FedServiceParams})
    edit->clear();
  for (QAction *action : {FaRefresh, FaStartService, FaStopService, FaApply})
    action->setEnabled(false);
  FbuStartStopService->setText(FaStartService->text());
  FbuStartStopService->setEnabled(false);
}

bool TfmBaseInstance::AskPendingEdits() {
  if (!FaApply->isEnabled())
    return true;
  if (ConfirmYesNo(Msg("sInstManagerRefresh", "Do you want apply the changes?")))
    aApplyExecute();
  else
    ClearChanges(); // asked once: No drops them
  return true;
}

bool TfmBaseInstance::CloseQuery() {
  AskPendingEdits();
  return TfmBaseChildWithNavBar::CloseQuery();
}

void TfmBaseInstance::SelectService(const QString &unit) {
  // The changes are asked about, and applied, on the service they were made
  // on, which the list shows again meanwhile.
  if (FaApply->isEnabled() && !FServiceUnit.isEmpty() && SelectedService() != FServiceUnit) {
    const QSignalBlocker keep(FtlcServices);
    FtlcServices->setCurrentText(FServiceUnit);
  }
  AskPendingEdits();
  FtlcServices->setCurrentText(unit);
  FaRefresh->setEnabled(true);
  aRefreshExecute();
}

void TfmBaseInstance::aRefreshExecute() {
  AskPendingEdits();
  FServiceUnit = SelectedService();
  FServiceInfo = FControl->Query(FServiceUnit);
  ShowServiceInfo();
  ClearChanges();
}

void TfmBaseInstance::ShowServiceInfo() {
  const QSignalBlocker blockLaunch(FcbLaunchServer);
  FcbLaunchServer->setChecked(FServiceInfo.AutoStart);
  FteDisplayName->setText(FServiceInfo.DisplayName);
  FteServiceDescription->setText(FServiceInfo.Description);
  FedServiceParams->setText(FServiceInfo.PathName);
  ShowStatus();
}

void TfmBaseInstance::ShowStatus() {
  const TServiceState state = FServiceInfo.ServiceStatus;
  if (state != ssStopped && state != ssRunning) {
    FaStartService->setEnabled(false);
    FaStopService->setEnabled(false);
    FbuStartStopService->setEnabled(false);
    return;
  }
  const bool running = state == ssRunning;
  FlaServiceStatus2->setText(
      running ? GetMessageStringFmt(QStringLiteral("sServiceRunning"),
                                    QStringLiteral("%s service is running."), {SelectedService()})
              : GetMessageStringFmt(QStringLiteral("sServiceStoped"),
                                    QStringLiteral("%s service is stopped."), {SelectedService()}));
  FbuStartStopService->setText(running ? FaStopService->text() : FaStartService->text());
  FbuStartStopService->setEnabled(true);
  FaStartService->setEnabled(!running);
  FaStopService->setEnabled(running);
}

void TfmBaseInstance::MarkChanged(TChangeType change) {
  FChangeTypes |= change;
  FaApply->setEnabled(true);
}

void TfmBaseInstance::ClearChanges() {
  FChangeTypes = {};
  FaApply->setEnabled(false);
}

void TfmBaseInstance::AddLog(const QString &message) {
  if (message.isEmpty()) {
    FmeLog->appendPlainText(QString());
    return;
  }
  FmeLog->appendPlainText(
      QStringLiteral("[%1] - %2")
          .arg(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat), message));
}

TServiceState TfmBaseInstance::RunWait(bool start) {
  const QString unit = SelectedService();
  QProgressDialog progress(start ? Msg("sTryingToStart", "Trying to start the server...")
                                 : Msg("sTryingToStop", "Trying to stop the server..."),
                           QStringLiteral("Cancel"), 0, FWaitLimitMs, this);
  progress.setObjectName(QStringLiteral("dlgServiceWait"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  std::atomic<int> elapsed{0};
  std::atomic<bool> cancelled{false};
  TServiceState state = ssUnknown;
  std::exception_ptr failure;
  const TServiceControl &control = *FControl;
  const int limit = FWaitLimitMs, poll = FPollMs;
  QThread *worker = QThread::create([&] {
    try {
      auto report = [&](int ms) {
        elapsed = ms;
        return !cancelled;
      };
      state = start ? control.Start(unit, limit, poll, report)
                    : control.Stop(unit, limit, poll, report);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  QEventLoop loop;
  connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  connect(&progress, &QProgressDialog::canceled, this, [&cancelled] { cancelled = true; });
  QTimer tick;
  connect(&tick, &QTimer::timeout, this, [&] { progress.setValue(qMin(int(elapsed), limit)); });
  tick.start(100);
  worker->start();
  // The end of the thread quits the loop, also when it came first.
  loop.exec();
  worker->wait();
  delete worker;
  if (failure)
    std::rethrow_exception(failure);
  return state;
}

void TfmBaseInstance::StartStop(bool start) {
  const TServiceState before = FServiceInfo.ServiceStatus;
  FServiceInfo = FControl->Query(SelectedService());
  ShowServiceInfo();
  if (FServiceInfo.ServiceStatus != before) {
    ShowErrorMessage(Msg("sServParamsChanged",
                         "Server parameters have been changed. Service cannot be started or "
                         "stoped."));
    aRefreshExecute();
    return;
  }
  AddLog(start ? Msg("sTryingToStart", "Trying to start the server...")
               : Msg("sTryingToStop", "Trying to stop the server..."));
  try {
    RunWait(start);
  } catch (const Exception &e) {
    AddLog(e.Message());
  }
  Pause(FSettleMs);
  FServiceInfo = FControl->Query(SelectedService());
  ShowServiceInfo();
  if (start)
    AddLog(FServiceInfo.ServiceStatus == ssRunning
               ? Msg("sServerWasStarted", "The server has been started.")
               : Msg("sErrStartService", "Unable to start service"));
  else
    AddLog(FServiceInfo.ServiceStatus == ssStopped
               ? Msg("sServerWasStopped", "The server has been stopped.")
               : Msg("sErrStopService", "Unable to stop service"));
  AddLog(QString());
}

void TfmBaseInstance::aStartServiceExecute() {
  // Changes typed meanwhile are asked about first: the start shows the
  // service as it is then.
  AskPendingEdits();
  StartStop(true);
}

void TfmBaseInstance::aStopServiceExecute() {
  AskPendingEdits();
  StartStop(false);
}

void TfmBaseInstance::Restart() {
  FpcInstance->SetActivePageIndex(0);
  QApplication::processEvents();
  StartStop(false);
  QApplication::processEvents();
  if (FServiceInfo.ServiceStatus == ssStopped)
    StartStop(true);
}

void TfmBaseInstance::ApplyChanges() {
  const auto clear = qScopeGuard([this] { ClearChanges(); });
  if (!FChangeTypes)
    return;
  const QString unit = SelectedService();
  QString commandLine;
  if (FChangeTypes & ctConfig) {
    QStringList arguments = InstanceServices::SplitServiceArguments(FServiceInfo.PathName);
    AdjustServiceArguments(arguments);
    commandLine = InstanceServices::JoinServiceArguments(arguments);
  }
  if (FChangeTypes & ctAutostart)
    FControl->SetAutoStart(unit, FcbLaunchServer->isChecked());
  if (FChangeTypes & (ctDescription | ctConfig))
    FControl->WriteOverride(
        unit, FChangeTypes & ctDescription ? FteServiceDescription->text() : QString(),
        commandLine);
  // A running server reads its new settings only when it starts again:
  // ask before stopping it.
  if (NeedRestart(FServiceInfo.ServiceStatus) &&
      ConfirmYesNo(QStringLiteral("The service is running. Restart it now so that the changes "
                                  "take effect?")))
    Restart();
}

void TfmBaseInstance::aApplyExecute() {
  try {
    ApplyChanges();
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return;
  }
  aRefreshExecute();
}
