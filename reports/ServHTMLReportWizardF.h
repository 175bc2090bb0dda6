#pragma once

#include "reports/BaseHTMLReportWizardF.h"

class TServObjHost;

// The HTML report wizard that also reports server-level objects
// (tablespaces, federated servers, log file groups) of the database's host,
// on a page of its own.
class TfmServHTMLReportWizard : public TfmBaseHTMLReportWizard {
  Q_OBJECT
public:
  explicit TfmServHTMLReportWizard(QObject *owner = nullptr);

  TTabSheet *tsServOptions() const { return FtsServOptions; }
  QGroupBox *cgReportedServObjects() const { return FcgReportedServObjects; }
  QList<QCheckBox *> ReportedServObjectItems() const;
  // The number of checked kinds of a group (what the thread asks for the
  // title page's counts).
  int CheckedTypeCount(bool serverObjects) const;

  THTMLReportObjectTypes GetReportedObjects() const override;
  void SetReportedObjects(const THTMLReportObjectTypes &types) override;
  bool CanGoNext() const override;

protected:
  void FillReportedObjects(TManagerDatabase *database) override;
  virtual void FillReportedServObjects();

private:
  TTabSheet *FtsServOptions;
  QGroupBox *FcgReportedServObjects;
};

// The run with a host object of its own for the server-level objects,
// connected only when a server kind is checked.
class TServHTMLReportThread : public TBaseHTMLReportThread {
  Q_OBJECT
public:
  TServHTMLReportThread(TfmServHTMLReportWizard *wizard, QObject *progress);
  ~TServHTMLReportThread() override;
  TServObjHost *ServHost() const { return FServHost.get(); }

protected:
  void SetupReport() override;
  void PrepareSources() override;
  void DoGetObjectTypeCount(bool serverObjects, int &count);
  bool HasServerObjects();

private:
  TfmServHTMLReportWizard *FServWizard;
  std::unique_ptr<TServObjHost> FServHost;
};
