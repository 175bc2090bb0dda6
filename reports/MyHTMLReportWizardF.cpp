/*
 * Opens the HTML report wizard and supplies its MySQL parts. A call settles the database and host
 * first, then gets a window from the class factory, or the MySQL wizard when the factory yields
 * none, and shows it. Once the wizard runs, its overrides add the kinds the database supports and
 * create the thread, which in turn creates the report and the host object it works with.
 */
#include "reports/MyHTMLReportWizardF.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/GlobalDm.h"
#include "appcore/ServObjServer.h"
#include "metadata/MySQLMeta.h"
#include "reports/HTMLReportWizardRules.h"
#include "reports/html/MySQLHTMLReport.h"
#include "sqlwindows/ProgressFm.h"

#include <QGroupBox>

TfmMyHTMLReportWizard::TfmMyHTMLReportWizard(QObject *owner) : TfmServHTMLReportWizard(owner) {
  setObjectName(QStringLiteral("fmMyHTMLReportWizard"));
}

void TfmMyHTMLReportWizard::FillReportedObjects(TManagerDatabase *database) {
  TfmServHTMLReportWizard::FillReportedObjects(database);
  // The cast gives null for a null database and for one of another kind; the list then keeps just
  // what the base class put there.
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return;
  for (const HTMLReportWizardRules::TReportKind &kind :
       HTMLReportWizardRules::DatabaseKinds(db->SupportedFeatures().get()))
    AddReportedObject(kind.Kind, kind.Caption);
}

TBaseHTMLReportThread *TfmMyHTMLReportWizard::CreateReportThread() {
  return new THTMLReportThread(this, frProgress());
}

std::unique_ptr<THTMLReport> THTMLReportThread::CreateHTMLReport() {
  return std::make_unique<TmyHTMLReport>(qobject_cast<TMyDatabase *>(ManagerDatabase()));
}

std::unique_ptr<TServObjHost> THTMLReportThread::CreateHostObject() {
  return std::make_unique<TMyHost>();
}

namespace {
TfmBaseHTMLReportWizard *NewWizard() {
  TBaseClassFactory *factory = ClassFactory();
  TfmBaseHTMLReportWizard *wizard = factory ? factory->CreateHTMLReportWizard(nullptr) : nullptr;
  // Covers both a missing factory and a factory that returns no wizard, so the calls below have an
  // object to work on.
  if (!wizard)
    wizard = new TfmMyHTMLReportWizard(nullptr);
  wizard->AfterConstruction();
  return wizard;
}
} // namespace

TfmBaseHTMLReportWizard *ShowHTMLReportWizard(TManagerDatabase *database, THost *host) {
  TfmBaseHTMLReportWizard *wizard = NewWizard();
  wizard->SetHost(host);
  wizard->show();
  wizard->raise();
  if (database)
    wizard->SetManagerDatabase(database);
  return wizard;
}

TfmBaseHTMLReportWizard *ShowServHTMLReportWizard(TManagerDatabase *database, THost *host) {
  // The current database and host step in only when both arguments are null. With one of them
  // given, the other stays null.
  if (!database && !host) {
    if (dmGlobal())
      database = dmGlobal()->GetCurrentDatabase();
    if (auto *server = qobject_cast<TServObjServer *>(GetServerKind()))
      host = server->CurrentHost();
  }
  return ShowHTMLReportWizard(database, host);
}
