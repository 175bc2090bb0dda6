#pragma once

#include "registration/BaseConnectFm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The direct connection settings: host (with the list of recent hosts),
// port, user name, password and, where the window shows it, the named pipe
// (here: the path of the server's local socket).
class TConnectFrame : public TBaseConnectFrame {
  Q_OBJECT
public:
  explicit TConnectFrame(QWidget *parent = nullptr);

  // Trimmed, as they are used.
  QString Host() const override;
  void SetHost(const QString &value) override;
  QString Port() const override;
  void SetPort(const QString &value) override;
  QString Login() const override;
  void SetLogin(const QString &value) override;
  QString Password() const override;
  void SetPassword(const QString &value) override;
  QString NamedPipe() const;
  void SetNamedPipe(const QString &value);
  bool WithNamedPipe() const { return FWithNamedPipe; }
  void SetWithNamedPipe(bool value);
  // The host is set and the port is neither empty nor "0".
  bool IsReady() const override;

  void SaveSettings() override;
  void SaveToHost(THost *host) override;
  void Save(TMetaDatabase *database) override;

  QComboBox *cbHost() const { return FcbHost; }
  QSpinBox *edPort() const { return FedPort; }
  QLineEdit *edLogin() const { return FedLogin; }
  QLineEdit *edPassword() const { return FedPassword; }
  QLineEdit *edNamedPipe() const { return FedNamedPipe; }

protected:
  void DoLoadSettings() override;
  void DoLoad(TMetaDatabase *database) override;
  void DoLoadFromHost(THost *host) override;

private:
  QComboBox *FcbHost;
  QSpinBox *FedPort;
  QLineEdit *FedLogin;
  QLineEdit *FedPassword;
  QLineEdit *FedNamedPipe;
  QLabel *FlaNamedPipe;
  bool FWithNamedPipe = true;
};
