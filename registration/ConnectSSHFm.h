#pragma once

#include "shell/LocFm.h"

#include <functional>

class ISSHTunnel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TcxDirectoryEdit;
class TcxFilenameEdit;

// The SSH tunnel settings: SSH server (with the list of recent ones), its
// port, user name, and the password or, with "Use Private Key for
// authentication", a private key file (its pass phrase goes in the password
// box's place when the tunnel opens). Filling the frame never notifies.
class TConnectSSHFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TConnectSSHFrame(QWidget *parent = nullptr);

  QString SSHHost() const;
  void SetSSHHost(const QString &value);
  QString SSHPort() const;
  void SetSSHPort(const QString &value);
  QString SSHLogin() const;
  void SetSSHLogin(const QString &value);
  QString SSHPassword() const;
  void SetSSHPassword(const QString &value);
  QString SSHKeyFile() const;
  void SetSSHKeyFile(const QString &value);
  bool SSHUseKeyFile() const;
  void SetSSHUseKeyFile(bool value);
  // The port is neither empty nor "0" and the host is set. The key file is
  // read (and reported when unreadable) when the tunnel opens.
  bool IsReady() const;

  void LoadSettings();
  void SaveSettings();
  void Load(ISSHTunnel *tunnel);
  void Save(ISSHTunnel *tunnel);
  // After the owning window enabled or disabled the frame: the password
  // box follows the frame unless the key file is used, the key-file box
  // only while it is.
  void EnableControls();

  QComboBox *cbSSHHost() const { return FcbSSHHost; }
  QSpinBox *edSSHPort() const { return FedSSHPort; }
  QLineEdit *edSSHLogin() const { return FedSSHLogin; }
  QLineEdit *edSSHPassword() const { return FedSSHPassword; }
  QCheckBox *cbUsePrivKey() const { return FcbUsePrivKey; }
  TcxFilenameEdit *edSSHKeyFile() const { return FedSSHKeyFile; }

  std::function<void(QObject *sender)> OnChange;

private:
  void PropertiesChange(QObject *sender);

  QComboBox *FcbSSHHost;
  QSpinBox *FedSSHPort;
  QLineEdit *FedSSHLogin;
  QLineEdit *FedSSHPassword;
  QCheckBox *FcbUsePrivKey;
  TcxFilenameEdit *FedSSHKeyFile;
  QLabel *FlaSSHPassword;
  QLabel *FlaSSHKeyFile;
  bool FChanging = false;
};
