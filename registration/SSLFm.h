#pragma once

#include "shell/LocFm.h"

#include <functional>

class QCheckBox;
class QLabel;
class TcxDirectoryEdit;
class TcxFilenameEdit;
class TMyDatabase;

// The SSL settings of a registration: "Use SSL protocol" and the files of
// the certificate authority, the certificate and the key, which are editable
// only while SSL is used.
class TSSLFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TSSLFrame(QWidget *parent = nullptr);

  bool UseSSL() const;
  void SetUseSSL(bool value);
  QString CaCert() const;
  QString SSLCert() const;
  QString SSLKey() const;

  void LoadFromDB(TMyDatabase *database);
  void SaveToDB(TMyDatabase *database);

  QCheckBox *chUseSSL() const { return FchUseSSL; }
  TcxFilenameEdit *feCaCert() const { return FfeCaCert; }
  TcxFilenameEdit *feSSLCert() const { return FfeSSLCert; }
  TcxFilenameEdit *feSSLKey() const { return FfeSSLKey; }

  // Fired with the changed control after each change.
  std::function<void(QObject *sender)> OnChange;

private:
  void UpdateEnabled();
  void Changed(QObject *sender);

  QCheckBox *FchUseSSL;
  TcxFilenameEdit *FfeCaCert;
  TcxFilenameEdit *FfeSSLCert;
  TcxFilenameEdit *FfeSSLKey;
  QList<QLabel *> FLabels;
  bool FChanging = false;
};
