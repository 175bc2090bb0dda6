#pragma once

#include "options/BaseOptionsF.h"

#include <memory>

class TMyAppSettings;
class TTimeoutsFrame;

// The environment options of this program: the base pages with the MySQL
// controls added, and the Server Properties and Timeouts pages. Applying
// also hands both time-outs to every registered database.
class TfmMyOptions : public TfmBaseOptions {
  Q_OBJECT
public:
  enum { ocServerProperties = 32, ocTimeouts = 33 };

  explicit TfmMyOptions(QWidget *owner = nullptr);

  TBaseAppSettings *CreateTmpSettings() override;
  TMyAppSettings *MyTmpSettings() const;
  void ResetCustomCategory(int category) override;
  int GetToolPageIndex(int toolType) const override;
  void PrepareControls() override;
  void LoadOptions() override;
  void ApplyOptions() override;

  TTimeoutsFrame *frmTimeouts() const { return FfrmTimeouts; }

protected:
  void CreatePages() override;
  void FormCreate() override;

private:
  void UpdateMyEnabledStates();
  void SharedConnectionClick(bool separate);

  TTimeoutsFrame *FfrmTimeouts = nullptr;
  // "Use transactions" as it was before separate connections were switched off.
  bool FUseTransactionsState = true;
};

// A new environment options dialog (through the class factory when a class
// is registered there).
std::unique_ptr<TfmBaseOptions> CreateEnvironmentOptionsDialog(QWidget *owner);
// Runs the environment options at the page of a tool type (17: server
// properties); true when they were accepted.
bool ShowMyToolOptions(int toolType);
// The environment options from the main window.
bool ShowEnvironmentOptions(QWidget *owner);
