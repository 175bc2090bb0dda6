#include "reports/ServHTMLReportWizardF.h"

#include "metadata/ServObjMeta.h"
#include "platform/ui/PageControl.h"
#include "reports/HTMLReportWizardRules.h"
#include "reports/html/ServHTMLReport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

TfmServHTMLReportWizard::TfmServHTMLReportWizard(QObject *owner) : TfmBaseHTMLReportWizard(owner) {
  setObjectName(QStringLiteral("fmServHTMLReportWizard"));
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
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments.at(i));
  FillReportedServObjects();
}

void TfmServHTMLReportWizard::FillReportedServObjects() {
  for (QCheckBox *box : ReportedServObjectItems())
    delete box;
  for (const HTMLReportWizardRules::TReportKind &kind : HTMLReportWizardRules::ServerKinds()) {
    AddKindItem(FcgReportedServObjects, kind.Kind, kind.Caption);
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
  CheckKinds(ReportedServObjectItems(), types);
}

bool TfmServHTMLReportWizard::CanGoNext() const {
  if (pcWizard()->ActivePage() == tsObjects())
    return !IsProcessRunning();
  return TfmBaseHTMLReportWizard::CanGoNext();
}

void TfmServHTMLReportWizard::FillReportedObjects(TManagerDatabase *database) {
  TfmBaseHTMLReportWizard::FillReportedObjects(database);
  tsObjects()->SetTabVisible(database != nullptr);
}

// --- TServHTMLReportThread

TServHTMLReportThread::TServHTMLReportThread(TfmServHTMLReportWizard *wizard, QObject *progress)
    : TBaseHTMLReportThread(wizard, progress), FServWizard(wizard) {}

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
  Synchronize(
      [this, serverObjects, &answer] { answer = FServWizard->CheckedTypeCount(serverObjects); });
  count = answer;
}

bool TServHTMLReportThread::HasServerObjects() {
  int count = 0;
  DoGetObjectTypeCount(true, count);
  return count > 0;
}

void TServHTMLReportThread::SetupReport() {
  auto *report = dynamic_cast<TServHTMLReport *>(HTMLReport());
  if (!report)
    return;
  report->OnGetObjectTypeCount = [this](TServHTMLReport *, bool serverObjects, int &count) {
    DoGetObjectTypeCount(serverObjects, count);
  };
  // The thread's own host object, with the registration's connection.
  if (auto *db = qobject_cast<TServObjDatabase *>(ManagerDatabase())) {
    FServHost = db->CreateHostObject();
    if (FServHost) {
      db->PrepareHostInfo(FServHost.get());
      FServHost->SetLoginPrompt(false);
    }
  }
  report->SetHost(FServHost.get());
}

void TServHTMLReportThread::PrepareSources() {
  if (FServHost && HasServerObjects() && !FServHost->Active())
    FServHost->Connect();
}
