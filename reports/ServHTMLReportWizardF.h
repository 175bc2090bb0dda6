#pragma once

#include "reports/BaseHTMLReportWizardF.h"

#include "metadata/ServObjMeta.h"


// The HTML report wizard that also reports server-level objects
// (tablespaces, federated servers, log file groups) of the database's host,
// on a page of its own.
class TfmServHTMLReportWizard : public TfmBaseHTMLReportWizard {
  Q_OBJECT
public:
  explicit TfmServHTMLReportWizard(QObject *owner = nullptr);

  QComboBox *cbSourceHost() const { return FcbSourceHost; }
  TTabSheet *tsServOptions() const { return FtsServOptions; }
  // The chosen host: a listed server host, else the host of a registration
  // under the chosen caption; nullptr when there is none.
  TServObjHost *GetSelectedHost() const;
  // Refuses a run without a registered source server.
  bool CanStartProcess() override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  QGroupBox *cgReportedServObjects() const { return FcgReportedServObjects; }
  QList<QCheckBox *> ReportedServObjectItems() const;
  // The number of checked kinds of a group (what the thread asks for the
  // title page's counts).
  int CheckedTypeCount(bool serverObjects) const;

  THTMLReportObjectTypes GetReportedObjects() const override;
  void SetReportedObjects(const THTMLReportObjectTypes &types) override;
  bool CanGoNext() const override;

protected:
  void InitWizard() override;
  QString SourceHostCaption() const override;
  void FillReportedObjects(TManagerDatabase *database) override;
  void FillHosts();
  // The chosen server's databases, and its kinds of server objects once it
  // is connected (when the wizard shows, for the one chosen before).
  void SourceHostChanged();
  TWizardThread *CreateWizardThread() override;
  virtual void FillReportedServObjects();

private:
  QComboBox *FcbSourceHost;
  TTabSheet *FtsServOptions;
  QGroupBox *FcgReportedServObjects;
  bool FHostConnectPending = false;
  // The host box follows a database being chosen: that database stays.
  bool FChoosingDatabase = false;

  // Connects the chosen server under the waiting panel, for its kinds.
  void ConnectSelectedHost();
};

// The run with a host object of its own for the server-level objects,
// connected only when a server kind is checked.
class TServHTMLReportThread : public TBaseHTMLReportThread {
  Q_OBJECT
public:
  TServHTMLReportThread(TfmServHTMLReportWizard *wizard, QObject *progress);
  ~TServHTMLReportThread() override;
  TServObjHost *ServHost() const { return FServHost.get(); }
  // The registered host whose connection the thread's own host takes.
  void SetSourceHost(TServObjHost *host) { FSourceHost = host; }

protected:
  void SetupReport() override;
  void PrepareSources() override;
  void DoGetObjectTypeCount(bool serverObjects, int &count);
  bool HasServerObjects();
  // A host object of the server kind (the database copy's kind here).
  virtual std::unique_ptr<TServObjHost> CreateHostObject();

private:
  TfmServHTMLReportWizard *FServWizard;
  std::unique_ptr<TServObjHost> FServHost;
  QPointer<TServObjHost> FSourceHost;
};
