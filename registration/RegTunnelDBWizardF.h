/*
 * Declares the registration wizard with a tunnel choice, which hooks into the base wizard by
 * overriding its load, save, page and connection type methods.
 */
#pragma once

#include "registration/BaseRegDBWizardF.h"

class QGroupBox;
class QRadioButton;
class TConnectHTTPFrame;
class TConnectSSHFrame;

// The Register Database wizard with SSH and HTTP tunnelling: "Use
// tunneling" and the choice of tunnel on the first page, the tunnel's
// settings on a page of their own.
class TfmRegTunnelDBWizard : public TfmBaseRegDBWizard {
  Q_OBJECT
public:
  explicit TfmRegTunnelDBWizard(QWidget *owner = nullptr);

  bool IsSSHSupported() const { return FIsSSHSupported; }
  bool IsHTTPSupported() const { return FIsHTTPSupported; }
  bool IsUseTunneling() const override;
  TDBConnectionType GetConnectionType() const override;
  void LoadFromDatabase(TManagerDatabase *database) override;
  void SaveToDatabase(TManagerDatabase *database, bool multi) override;
  void InitWizard() override;

  // These accessors hand out the wizard's own controls, so callers must not delete them.
  QCheckBox *cbUseTunneling() const { return FcbUseTunneling; }
  QGroupBox *gbTunneling() const { return FgbTunneling; }
  QRadioButton *rbSSHTunneling() const { return FrbSSHTunneling; }
  QRadioButton *rbHTTPTunneling() const { return FrbHTTPTunneling; }
  QWidget *paSSH() const { return FpaSSH; }
  QWidget *paHTTP() const { return FpaHTTP; }
  TConnectSSHFrame *frmConnectSSH() const { return FfrmConnectSSH; }
  TConnectHTTPFrame *frmConnectHTTP() const { return FfrmConnectHTTP; }

protected:
  void PrepareTunnelPage() override;
  bool TunnelPageReady() const override;
  void SaveSettings() override;

private:
  // Tells the kind alone; whether a tunnel is used at all is the question IsUseTunneling answers.
  bool SSHChosen() const;
  void UseTunnelingChanged();

  QCheckBox *FcbUseTunneling;
  QGroupBox *FgbTunneling;
  QRadioButton *FrbSSHTunneling;
  QRadioButton *FrbHTTPTunneling;
  QWidget *FpaSSH;
  QWidget *FpaHTTP;
  TConnectSSHFrame *FfrmConnectSSH;
  TConnectHTTPFrame *FfrmConnectHTTP;
  // Both flags stay false until InitWizard asks which tunnels are supported, and until then
  // IsUseTunneling answers false whatever the check box shows.
  bool FIsSSHSupported = false;
  bool FIsHTTPSupported = false;
};
