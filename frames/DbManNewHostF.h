#pragma once

// "Connect to New Host": the host name and port of a server none of whose
// databases is registered yet, for the registration manager.

#include "shell/DialogF.h"

class QLineEdit;
class QSpinBox;
class THost;
class TOkCancelFrame;

class TfmDbManNewHostF : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmDbManNewHostF(QWidget *owner = nullptr);

  QLineEdit *edHost() const { return FedHost; }
  QSpinBox *sePort() const { return FsePort; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }
  // The host the dialog fills on OK.
  THost *Host() const { return FHost; }
  void SetHost(THost *host) { FHost = host; }

  void done(int result) override;

private:
  QLineEdit *FedHost;
  QSpinBox *FsePort;
  TOkCancelFrame *FfrmOkCancel;
  THost *FHost = nullptr;
};

// Runs the dialog; on OK the host takes the name and the port (as text).
bool AskDbManagerNewHost(THost *host);
