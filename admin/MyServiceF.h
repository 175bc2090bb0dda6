#pragma once

// The MySQL layer of the service wizards: the progress frame with its
// Result page, the hold on the registered database while a run lasts, the
// server thread of the run (so that a stop ends its statement), and the
// summary of the result rows.

#include "admin/ServiceWizardF.h"

#include <atomic>

class TServiceProgressFrame;

class TfmMyServiceWizard : public TfmServiceWizard {
  Q_OBJECT
public:
  explicit TfmMyServiceWizard(QWidget *owner = nullptr);
  ~TfmMyServiceWizard() override;

  TServiceProgressFrame *ProgressFrame() const { return FProgressFrame; }
  // The table wizards list views as well when this answers true.
  virtual bool IncludeViews() const { return false; }
  // Connects the work database when it is not, waiting for the server under
  // the waiting panel (false after Cancel); answers whether it is.
  bool ConnectWorkDatabase();
  void DisconnectIfOpenedByWizard();
  void SetManagerDatabaseValue(TManagerDatabase *database) override;
  int IconIndex() const override { return -1; }
  int GetDefaultWidth() const override { return 640; }
  int GetDefaultHeight() const override { return 470; }

protected:
  void BaseActionsUpdate() override;
  void ProcessFinished() override;
  // A stop also ends the statement the run is waiting for.
  bool BeforeStoppingThread() override;
  void FormDestroy() override;

private:
  TServiceProgressFrame *FProgressFrame;
  bool FIsDatabaseNotConnected = false;
};

class TMyServiceThread : public TServiceThread {
  Q_OBJECT
public:
  TMyServiceThread(TfmMyServiceWizard *wizard, QObject *progressWindow);

  bool RegisteredDatabase() const { return FRegisteredDatabase; }
  void SetRegisteredDatabase(bool value) { FRegisteredDatabase = value; }
  // The server thread of the run's session; 0 when unknown.
  unsigned long ThreadId() const { return FThreadId.load(); }

protected:
  void FillOptions() override;
  void PrepareService() override;
  void AfterServiceExecute() override;
  void UpdateWizardLog() override;
  void StoreThreadId();

private:
  void FillResultGrid();
  bool FRegisteredDatabase = true;
  bool FHeld = false;
  std::atomic<unsigned long> FThreadId{0};
};
