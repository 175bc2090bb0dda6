#pragma once

#include "reports/ServHTMLReportWizardF.h"

// The MySQL HTML report wizard: the kinds a database offers from its
// server's capabilities, and the MySQL report's thread.
class TfmMyHTMLReportWizard : public TfmServHTMLReportWizard {
  Q_OBJECT
public:
  explicit TfmMyHTMLReportWizard(QObject *owner = nullptr);

protected:
  void FillReportedObjects(TManagerDatabase *database) override;
  TBaseHTMLReportThread *CreateReportThread() override;
};

class THTMLReportThread : public TServHTMLReportThread {
  Q_OBJECT
public:
  THTMLReportThread(TfmMyHTMLReportWizard *wizard, QObject *progress)
      : TServHTMLReportThread(wizard, progress) {}

protected:
  std::unique_ptr<THTMLReport> CreateHTMLReport() override;
  std::unique_ptr<TServObjHost> CreateHostObject() override;
};

// Opens the wizard (through the class factory) for the database; the
// host names the default header when no database is given.
TfmBaseHTMLReportWizard *ShowHTMLReportWizard(TManagerDatabase *database, THost *host);
// As above; without database and host the current ones.
TfmBaseHTMLReportWizard *ShowServHTMLReportWizard(TManagerDatabase *database, THost *host);
