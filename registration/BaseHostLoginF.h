#pragma once

#include "shell/DialogF.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TConnectHTTPFrame;
class TConnectSSHFrame;
class THost;
class TLoadConnectInfoFrame;
class TManagerDatabase;
class TOkCancelFrame;
class TPageControl;
class TTabSheet;

// How to log in to a registered host (a server as a whole): user name,
// password, client character set and the tunnel, with a connection test
// and the login of a database registered on the same host to copy. The
// host itself changes only on OK.
class TfmBaseHostLogin : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmBaseHostLogin(QWidget *owner = nullptr);

  // Fills the dialog from the host, runs it and, on OK, writes it back.
  bool Execute(THost *host);

  virtual void LoadFromHost(THost *host);
  virtual void SaveToHost(THost *host);
  virtual bool IsReady() const;
  virtual void GetHostPort(THost *host, QString &port) const {}
  virtual void SetHostPort(THost *host, const QString &port) const {}

  // Connects a copy made of what the dialog holds and shows the outcome.
  void TestConnection();
  void LoadConnectInfo(TManagerDatabase *database);
  void UpdateButtons();
  void SetHelpContext() override;

  bool IsSSHSupported() const { return FIsSSHSupported; }
  bool IsHTTPSupported() const { return FIsHTTPSupported; }
  QLabel *laHostName() const { return FlaHostName; }
  QLineEdit *edLogin() const { return FedLogin; }
  QLineEdit *edPassword() const { return FedPassword; }
  QComboBox *cbClientCharset() const { return FcbClientCharset; }
  QPushButton *buTestConnect() const { return FbuTestConnect; }
  QAction *aTestConnection() const { return FaTestConnection; }
  TPageControl *pcTunneling() const { return FpcTunneling; }
  TTabSheet *tsSSHTunneling() const { return FtsSSHTunneling; }
  TTabSheet *tsHTTPTunneling() const { return FtsHTTPTunneling; }
  QCheckBox *cbSSHTunneling() const { return FcbSSHTunneling; }
  QCheckBox *cbHTTPTunneling() const { return FcbHTTPTunneling; }
  TConnectSSHFrame *frmConnectSSH() const { return FfrmConnectSSH; }
  TConnectHTTPFrame *frmConnectHTTP() const { return FfrmConnectHTTP; }
  TLoadConnectInfoFrame *fmLoadConnectInfo() const { return FfmLoadConnectInfo; }
  TOkCancelFrame *OkCancel() const { return FfrmOkCancel; }

  void done(int result) override;

protected:
  void FormCreate() override;
  void FormShow() override;
  void ApplyTunnelBoxes(QCheckBox *clicked);

  QString FHostName;
  QString FHostPort;
  // The host Execute edits: a connection test starts from its settings.
  QPointer<THost> FHost;

private:
  QLabel *FlaHostName;
  QLineEdit *FedLogin;
  QLineEdit *FedPassword;
  QComboBox *FcbClientCharset;
  QPushButton *FbuTestConnect;
  QAction *FaTestConnection;
  TPageControl *FpcTunneling;
  TTabSheet *FtsSSHTunneling;
  TTabSheet *FtsHTTPTunneling;
  QCheckBox *FcbSSHTunneling;
  QCheckBox *FcbHTTPTunneling;
  TConnectSSHFrame *FfrmConnectSSH;
  TConnectHTTPFrame *FfrmConnectHTTP;
  TLoadConnectInfoFrame *FfmLoadConnectInfo;
  TOkCancelFrame *FfrmOkCancel;
  bool FIsSSHSupported = false;
  bool FIsHTTPSupported = false;
};

// Runs the host login dialog of the server kind for the host; true on OK.
bool ShowHostLogin(THost *host);
