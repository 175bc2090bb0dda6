#pragma once

// The tunnel settings of one connection target (none, an SSH port forward or
// the HTTP tunnel script) in a form that is written to and read from an INI
// section and exchanged with a registered database or host.

#include "dataaccess/direct/SSHFwd.h"
#include "platform/rtl/Classes.h"

#include <QObject>
#include <QString>

class TBaseVantixAppConsts;

// Read and write access to the HTTP tunnel settings of a registered host or
// database.
class IHttpTunnel {
public:
  virtual ~IHttpTunnel() = default;
  virtual QString HttpProxy() = 0; // the tunnel script's URL
  virtual void SetHttpProxy(const QString &Value) = 0;
  virtual bool HttpProxyEnable() = 0; // the connection kind is HTTP
  virtual void SetHttpProxyEnable(bool Value) = 0;
};

class TTunnelOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TTunnelType TunnelType READ TunnelType WRITE SetTunnelType)
  Q_PROPERTY(QString SSHHostName READ SSHHostName WRITE SetSSHHostName)
  Q_PROPERTY(int SSHPort READ SSHPort WRITE SetSSHPort)
  Q_PROPERTY(QString SSHUserName READ SSHUserName WRITE SetSSHUserName)
  Q_PROPERTY(QString SSHPassword READ SSHPassword WRITE SetSSHPassword)
  Q_PROPERTY(QString SSHKeyFile READ SSHKeyFile WRITE SetSSHKeyFile)
  Q_PROPERTY(bool SSHUseKeyFile READ SSHUseKeyFile WRITE SetSSHUseKeyFile)
  Q_PROPERTY(QString HTTPUrl READ HTTPUrl WRITE SetHTTPUrl)

public:
  enum TTunnelType { ttNotUse, ttSSH, ttHTTP };
  Q_ENUM(TTunnelType)

  explicit TTunnelOptions(TBaseVantixAppConsts *AVantixAppConsts, QObject *parent = nullptr);
  ~TTunnelOptions() override;

  virtual QString HTTPUrl() const { return FHTTPUrl; }
  virtual QString SSHHostName() const { return FSSHHostName; }
  virtual QString SSHKeyFile() const { return FSSHKeyFile; }
  virtual QString SSHPassword() const { return FSSHPassword; }
  virtual QString SSHUserName() const { return FSSHUserName; }
  virtual TTunnelType TunnelType() const { return FTunnelType; }
  virtual bool SSHUseKeyFile() const { return FSSHUseKeyFile; }
  virtual int SSHPort() const { return FSSHPort; }
  virtual void SetHTTPUrl(const QString &Value) { FHTTPUrl = Value; }
  virtual void SetSSHHostName(const QString &Value) { FSSHHostName = Value; }
  virtual void SetSSHKeyFile(const QString &Value) { FSSHKeyFile = Value; }
  virtual void SetSSHPassword(const QString &Value) { FSSHPassword = Value; }
  virtual void SetSSHPort(int Value) { FSSHPort = Value; }
  virtual void SetSSHUseKeyFile(bool Value) { FSSHUseKeyFile = Value; }
  virtual void SetSSHUserName(const QString &Value) { FSSHUserName = Value; }
  virtual void SetTunnelType(TTunnelType Value) { FTunnelType = Value; }

  TBaseVantixAppConsts *VantixAppConsts() const { return FVantixAppConsts; }

  // Reads the settings from the section. With CryptPass the password is the
  // scrambled hexadecimal text; without, the stored-password form (a clear
  // password of an older file is still read as it is).
  void LoadFromIni(const QString &IniFileName, const QString &Section, bool CryptPass);
  // Writes the supported settings; the password is never written in clear.
  void SaveToIni(const QString &IniFileName, const QString &Section, bool CryptPass);

  // Takes the settings from / gives them to a registered database or host;
  // either interface may be missing.
  void Load(ISSHTunnel *Ssh, IHttpTunnel *Http);
  void Save(ISSHTunnel *Ssh, IHttpTunnel *Http);
  template <class T> void Load(T *DB) {
    Load(dynamic_cast<ISSHTunnel *>(DB), dynamic_cast<IHttpTunnel *>(DB));
  }
  template <class T> void Save(T *DB) {
    Save(dynamic_cast<ISSHTunnel *>(DB), dynamic_cast<IHttpTunnel *>(DB));
  }

  void Assign(TPersistent *Source) override;

  // The tunnel's line of a template summary: a line break and "SSH Tunnel -
  // host:port" or "HTTP Tunnel - url" when that kind is supported; empty
  // without a tunnel.
  QString SummaryLine() const;

  // Whether SaveToIni writes the property (the save filter).
  bool IsPropertyStored(const QString &Name) const;

private:
  bool SshSupported() const;
  bool HttpSupported() const;

  int FSSHPort = 0;
  QString FHTTPUrl;
  QString FSSHHostName;
  QString FSSHUserName;
  QString FSSHPassword;
  QString FSSHKeyFile;
  TTunnelType FTunnelType = ttNotUse;
  bool FSSHUseKeyFile = false;
  bool FCrypt = false;
  TBaseVantixAppConsts *FVantixAppConsts;
};

using TTunnelType = TTunnelOptions::TTunnelType;
