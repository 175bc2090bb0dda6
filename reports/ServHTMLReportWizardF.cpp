/*
 * Adds a source server and a page of server object kinds to the HTML report wizard, and runs the
 * report with a host object of the thread's own. Choosing a host refills the database list, drops
 * a database that is no longer listed, and connects the server to learn which kinds it offers. The
 * kinds checked on the two object pages merge into one set. The run's thread gets its check counts
 * and host properties from the window through Synchronize, and connects its private host only if a
 * server kind is checked.
 */
#include "reports/ServHTMLReportWizardF.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/ServObjMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TabOrder.h"
#include "reports/HTMLReportWizardRules.h"
#include "reports/html/ServHTMLReport.h"
#include "shell/ConnectionWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QGroupBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

TfmServHTMLReportWizard::TfmServHTMLReportWizard(QObject *owner) : TfmBaseHTMLReportWizard(owner) {
  setObjectName(QStringLiteral("fmServHTMLReportWizard"));
  FcbSourceHost = new QComboBox(tsBegin());
  FcbSourceHost->setObjectName(QStringLiteral("cbSourceHost"));
  flSource()->insertRow(0, QStringLiteral("Source &host"), FcbSourceHost);
  // Tab goes down the page: the host stands above the database.
  ChainTabOrder(FcbSourceHost, {cbSourceDB(), edOutputDir(),
                                tsBegin()->findChild<QWidget *>(QStringLiteral("buOutputDir"))});
  // FillHosts blocks this signal while it refills the box, so InitWizard calls the handler by hand
  // afterwards.
  connect(FcbSourceHost, &QComboBox::currentIndexChanged, this, [this] { SourceHostChanged(); });
  // The server-objects page follows the database-objects page.
  FtsServOptions = new TTabSheet(QStringLiteral("Server objects"));
  FtsServOptions->setObjectName(QStringLiteral("tsServOptions"));
  FtsServOptions->SetHelpContext(9163);
  pcWizard()->InsertPage(pcWizard()->IndexOfPage(tsObjects()) + 1, FtsServOptions);
  auto *layout = new QVBoxLayout(FtsServOptions);
  FcgReportedServObjects =
      new QGroupBox(QStringLiteral(" Reported server objects "), FtsServOptions);
  FcgReportedServObjects->setObjectName(QStringLiteral("cgReportedServObjects"));
  new QVBoxLayout(FcgReportedServObjects);
  layout->addWidget(FcgReportedServObjects);
  layout->addStretch(1);
  const QStringList comments = {"Select the source database and the destination folder",
                                "Select database objects to include in report",
                                "Select server objects to include in report",
                                "Specify Cascading Style Sheet (CSS) for HTML report",
                                "Select additional report options ",
                                "Click the \"Run\" button for creating report"};
  // The texts are matched to pages by index, so their order has to follow the page order with the
  // server page already inserted.
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments.at(i));
  // The host box is still empty here, so this lists the fixed server kinds until a server answers.
  FillReportedServObjects();
}

// SourceHostChanged must follow FillHosts, because it lists the databases of the host that
// FillHosts settled on. The wizard is not visible at this point as a rule, so the connect is put
// off to a timer turn.
void TfmServHTMLReportWizard::InitWizard() {
  FillHosts();
  SourceHostChanged();
  TfmBaseHTMLReportWizard::InitWizard();
  tsObjects()->SetTabVisible(ManagerDatabase() != nullptr);
}

void TfmServHTMLReportWizard::FillHosts() {
  const QSignalBlocker block(FcbSourceHost);
  // Read before the box is cleared, since clearing it also empties the current text.
  const QString current = FcbSourceHost->currentText();
  FcbSourceHost->clear();
  TStringList captions;
  FillHostNameList(&captions, true, false);
  QStringList hosts;
  for (int i = 0; i < captions.Count(); ++i)
    hosts << captions.Strings(i);
  TServObjHostList &list = HostList();
  // Server hosts that the first list does not name are added by caption; an empty caption or one
  // already listed is skipped, so this loop adds no duplicates.
  for (int i = 0; i < list.Count(); ++i) {
    const QString caption = GetHostDisplayName(list.Items(i));
    if (!caption.isEmpty() && !hosts.contains(caption))
      hosts << caption;
  }
  FcbSourceHost->addItems(hosts);
  // The database's host, else the one that was chosen, else the first.
  QString wanted = current;
  if (ManagerDatabase())
    wanted = GetDatabaseHostDisplayName(ManagerDatabase());
  else if (Host())
    wanted = GetHostDisplayName(Host());
  const int index = FcbSourceHost->findText(wanted);
  // A wanted caption that is not found gives -1 and falls back to row 0; with no hosts at all the
  // box stays at -1.
  FcbSourceHost->setCurrentIndex(index >= 0 ? index : (hosts.isEmpty() ? -1 : 0));
}

QString TfmServHTMLReportWizard::SourceHostCaption() const {
  return FcbSourceHost->currentText();
}

void TfmServHTMLReportWizard::SourceHostChanged() {
  FillSourceDatabases();
  // The database box now lists this server's databases with none chosen: a
  // database of the server before is no choice any more.
  // One unregistered meanwhile is forgotten too.
  if (!FChoosingDatabase &&
      cbSourceDB()->findData(QVariant::fromValue<QObject *>(ManagerDatabase())) < 0)
    SetManagerDatabase(nullptr);
  // The wizard made for showing connects its server once it shows, so that
  // the waiting panel stands over it; a server chosen before then waits for
  // that turn.
  if (!isVisible() || FHostConnectPending) {
    // Several host changes before the timer fires share one connect: the flag lets only the first
    // start the timer, and the lambda reads the selected host when it runs, so the last choice
    // counts.
    if (!FHostConnectPending) {
      FHostConnectPending = true;
      QTimer::singleShot(0, this, [this] {
        FHostConnectPending = false;
        ConnectSelectedHost();
      });
    }
    UpdateButtons();
    return;
  }
  ConnectSelectedHost();
}

// The wait can let other events run, so the host is held by a QPointer and compared with the
// selection again before its answer is used.
void TfmServHTMLReportWizard::ConnectSelectedHost() {
  // The server-objects page offers the kinds the chosen server has, and is
  // left out when it has none; the server is connected to learn them.
  const QPointer<TServObjHost> host = GetSelectedHost();
  if (host) {
    if (!host->Active()) {
      try {
        // The wait for the server is spent off the window's thread, under
        // the waiting panel with Cancel over the wizard; a cancelled wait
        // leaves the server's page out.
        ConnectWithWaitingPanel(this, host.data(),
                                GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                    QStringLiteral("Connecting to %s..."),
                                                    {GetHostDisplayName(host)}));
      } catch (...) {
        // The flow goes on after the message: a host left inactive gets its page hidden and its
        // kinds removed below.
        ShowErrorMessage(ExceptionMessage(std::current_exception()));
      }
    }
    // The host may have gone, or another been chosen, meanwhile.
    if (host && host == GetSelectedHost()) {
      TBaseServer *server = GetServerKind();
      const bool any = host->Active() && server && server->GetServerObjectTypeCount(host) > 0;
      FtsServOptions->SetTabVisible(any);
      if (any) {
        FillReportedServObjects();
      } else {
        // A page the user is not shown chooses nothing: its kinds, checked
        // from an earlier server or before the server answered, go.
        for (QCheckBox *box : ReportedServObjectItems())
          delete box;
      }
    }
  }
  UpdateButtons();
}

TServObjHost *TfmServHTMLReportWizard::GetSelectedHost() const {
  const QString caption = FcbSourceHost->currentText();
  if (caption.isEmpty())
    return nullptr;
  TServObjHostList &list = HostList();
  // Hosts are told apart by caption alone, so the first listed host with the chosen caption wins.
  for (int i = 0; i < list.Count(); ++i)
    if (GetHostDisplayName(list.Items(i)) == caption)
      return list.Items(i);
  TManagerDatabase *db = FindDatabaseByHostDisplayName(caption);
  if (!db)
    return nullptr;
  TManagerDatabases *databases = list.AllDatabases();
  // When the host list has no set of all databases, the collection the registration belongs to is
  // searched instead.
  if (!databases)
    databases = qobject_cast<TManagerDatabases *>(db->Collection());
  return list.GetByName(db->Host(), db->Port(), databases, db->DBConnectionType());
}

// Moves the host box to the database's server before the base takes the database, because a host
// change refills the database box. FChoosingDatabase keeps SourceHostChanged from clearing the
// choice meanwhile. A null database leaves the host box alone, so the call SourceHostChanged makes
// with null cannot loop back.
void TfmServHTMLReportWizard::SetManagerDatabase(TManagerDatabase *database) {
  if (database) {
    const int index = FcbSourceHost->findText(GetDatabaseHostDisplayName(database));
    if (index >= 0 && index != FcbSourceHost->currentIndex()) {
      FChoosingDatabase = true;
      FcbSourceHost->setCurrentIndex(index);
      FChoosingDatabase = false;
    }
  }
  TfmBaseHTMLReportWizard::SetManagerDatabase(database);
}

// The host is looked up here, while the thread is being made, so the thread does not have to read
// the host box itself.
TWizardThread *TfmServHTMLReportWizard::CreateWizardThread() {
  TWizardThread *thread = TfmBaseHTMLReportWizard::CreateWizardThread();
  if (auto *serv = qobject_cast<TServHTMLReportThread *>(thread))
    serv->SetSourceHost(GetSelectedHost());
  return thread;
}

bool TfmServHTMLReportWizard::CanStartProcess() {
  if (!GetSelectedHost()) {
    ShowErrorMessage(GetMessageString(QStringLiteral("sServerXNotRegistered"),
                                      QStringLiteral("The server '%s' is not registered."))
                         .replace(QLatin1String("%s"), FcbSourceHost->currentText()));
    return false;
  }
  return TfmBaseHTMLReportWizard::CanStartProcess();
}

// The list of boxes is a copy, so deleting them while walking it is allowed. The kinds are built
// anew, and checks made on the old boxes are not carried over.
void TfmServHTMLReportWizard::FillReportedServObjects() {
  for (QCheckBox *box : ReportedServObjectItems())
    delete box;
  TServObjHost *host = GetSelectedHost();
  TBaseServer *server = GetServerKind();
  if (!host || !host->Active() || !server) {
    for (const HTMLReportWizardRules::TReportKind &kind : HTMLReportWizardRules::ServerKinds())
      AddKindItem(FcgReportedServObjects, kind.Kind, kind.Caption);
    return;
  }
  // The server's own kinds, in its order.
  for (int type : server->GetServerObjectTypes(host)) {
    const std::optional<THTMLReportObjectType> kind =
        HTMLReportWizardRules::ServerObjectTypeToReportObjectType(type);
    // A server type with no matching report kind gets no box.
    if (kind)
      AddKindItem(FcgReportedServObjects, *kind, server->GetObjectName(type));
  }
}

QList<QCheckBox *> TfmServHTMLReportWizard::ReportedServObjectItems() const {
  return KindItems(FcgReportedServObjects);
}

int TfmServHTMLReportWizard::CheckedTypeCount(bool serverObjects) const {
  int count = 0;
  for (QCheckBox *box : serverObjects ? ReportedServObjectItems() : ReportedObjectItems())
    count += box->isChecked() ? 1 : 0;
  return count;
}

// The result is a union: a kind checked on either page is in the set handed to the report.
THTMLReportObjectTypes TfmServHTMLReportWizard::GetReportedObjects() const {
  THTMLReportObjectTypes types = TfmBaseHTMLReportWizard::GetReportedObjects();
  const THTMLReportObjectTypes server = CheckedKinds(ReportedServObjectItems());
  for (int kind = 0; kind < HTMLReportObjectTypeCount; ++kind)
    if (server.Contains(THTMLReportObjectType(kind)))
      types.Include(THTMLReportObjectType(kind));
  return types;
}

void TfmServHTMLReportWizard::SetReportedObjects(const THTMLReportObjectTypes &types) {
  TfmBaseHTMLReportWizard::SetReportedObjects(types);
  // The whole set goes to both pages, and each page looks only at its own boxes.
  CheckKinds(ReportedServObjectItems(), types);
}

// The first page needs a host and an output folder that is not just spaces, but no database; the
// database-objects page asks for no checked kind. This lets the user move on with server objects
// alone.
bool TfmServHTMLReportWizard::CanGoNext() const {
  if (pcWizard()->ActivePage() == tsObjects())
    return !IsProcessRunning();
  if (pcWizard()->ActivePage() == tsBegin())
    return !IsProcessRunning() && !FcbSourceHost->currentText().isEmpty() &&
           !edOutputDir()->text().trimmed().isEmpty();
  return TfmBaseHTMLReportWizard::CanGoNext();
}

void TfmServHTMLReportWizard::FillReportedObjects(TManagerDatabase *database) {
  TfmBaseHTMLReportWizard::FillReportedObjects(database);
  // Keeps the page in step with the database, so it is hidden as soon as the database is cleared.
  tsObjects()->SetTabVisible(database != nullptr);
}

// --- TServHTMLReportThread

TServHTMLReportThread::TServHTMLReportThread(TfmServHTMLReportWizard *wizard, QObject *progress)
    : TBaseHTMLReportThread(wizard, progress), FServWizard(wizard) {}

// The run uses members of this class, so a running thread is stopped and waited for before they
// are destroyed. Errors from the disconnect are swallowed because an exception must not leave a
// destructor.
TServHTMLReportThread::~TServHTMLReportThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
  if (FServHost && FServHost->Active()) {
    try {
      FServHost->Disconnect();
    } catch (...) {
    }
  }
}

void TServHTMLReportThread::DoGetObjectTypeCount(bool serverObjects, int &count) {
  int answer = 0;
  // The boxes belong to the window's thread, so the count is taken there. The lambda writes to a
  // local by reference, which relies on Synchronize returning only after the lambda has run.
  Synchronize(
      [this, serverObjects, &answer] { answer = FServWizard->CheckedTypeCount(serverObjects); });
  count = answer;
}

bool TServHTMLReportThread::HasServerObjects() {
  int count = 0;
  DoGetObjectTypeCount(true, count);
  return count > 0;
}

// Gives the report its count callback and its host. Without a server-object database no host is
// created, and the report is given a null one. The host stays owned by the thread, so the report
// must not use it after the thread is gone.
void TServHTMLReportThread::SetupReport() {
  auto *report = dynamic_cast<TServHTMLReport *>(HTMLReport());
  if (!report)
    return;
  report->OnGetObjectTypeCount = [this](TServHTMLReport *, bool serverObjects, int &count) {
    DoGetObjectTypeCount(serverObjects, count);
  };
  // The thread's own host object, with the registration's connection: the
  // chosen host's, else the database's.
  FServHost = CreateHostObject();
  if (FServHost) {
    if (FSourceHost)
      Synchronize([this] {
        // Tested again inside the call, because the chosen host may be deleted between the first
        // test and the window's turn.
        if (FSourceHost)
          FServHost->AssignProperties(FSourceHost);
      });
    else if (auto *db = qobject_cast<TServObjDatabase *>(ManagerDatabase()))
      db->PrepareHostInfo(FServHost.get());
    // The connection properties are already in place, so connecting the host later brings up no
    // login prompt.
    FServHost->SetLoginPrompt(false);
  }
  report->SetHost(FServHost.get());
}

std::unique_ptr<TServObjHost> TServHTMLReportThread::CreateHostObject() {
  if (auto *db = qobject_cast<TServObjDatabase *>(ManagerDatabase()))
    return db->CreateHostObject();
  return nullptr;
}

// A run with no server kind checked leaves the host unconnected, and an already active host is not
// connected twice.
void TServHTMLReportThread::PrepareSources() {
  if (FServHost && HasServerObjects() && !FServHost->Active())
    FServHost->Connect();
}
