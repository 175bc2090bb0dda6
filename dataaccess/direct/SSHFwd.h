#pragma once

// SSH port forwards for registered hosts and databases: the MySQL session
// connects to a local port that an SSH server forwards to the MySQL host.
// Open forwards are kept in one process-wide list of reference-counted
// sessions, so that two registrations needing the same forward, with the
// same credentials, share it.

#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>

// Read and write access to the tunnel parameters of a registered host or
// database (or of a component that passes them directly).
class ISSHTunnel {
public:
  virtual ~ISSHTunnel() = default;
  virtual QString SSHLogin() = 0;
  virtual void SetSSHLogin(const QString &Value) = 0;
  virtual QString SSHPassword() = 0;
  virtual void SetSSHPassword(const QString &Value) = 0;
  virtual QString SSHHost() = 0;
  virtual void SetSSHHost(const QString &Value) = 0;
  virtual int SSHPort() = 0;
  virtual void SetSSHPort(int Value) = 0;
  virtual QString SSHKeyFile() = 0;
  virtual void SetSSHKeyFile(const QString &Value) = 0;
  virtual QString SSHPassPhrase() = 0;
  virtual void SetSSHPassPhrase(const QString &Value) = 0;
  virtual int SSHListenPort() = 0; // the local port of the open forward, 0 when closed
  virtual void SetSSHListenPort(int Value) = 0;
  virtual bool SSHEnabled() = 0; // the connection kind is SSH
  virtual void SetSSHEnabled(bool Value) = 0;
  virtual bool SSHUseKeyFile() = 0;
  virtual void SetSSHUseKeyFile(bool Value) = 0;
};

class ESSHException : public Exception {
public:
  using Exception::Exception;
};

// One open forward.
class TSession {
public:
  void *Session = nullptr; // the forward; null after it was found dead
  int RefCount = 0;
  QString FSSHHost;
  int FSSHPort = 0;
  int FListenPort = 0; // -1 after it was found dead
  QString FRemoteHost;
  int FRemotePort = 0;
  QString FSSHLogin;
  QString FSSHPassword;
  QString FSSHKeyFile;
  QString FSSHPassPhrase;
};

// Stores the engine settings passed with every new forward (the registry
// root and key under which the forwards keep their settings, e.g. the
// known_hosts file).
void SSHInitEngine(std::uint32_t RegistryRoot, const QString &RegistryKey);
std::uint32_t SSHEngineRegistryRoot();
QString SSHEngineRegistryKey();

// Opens (or reuses) the forward of the tunnel to RemoteHost:RemotePort (a
// number or a service name); afterwards the tunnel's SSHListenPort is the
// local port to connect to. ConnectTimeoutSeconds bounds each wait for the
// SSH server while the forward is made (0: the forward's default).
void SshTunnelOpen(ISSHTunnel *Tunnel, const QString &RemoteHost, const QString &RemotePort,
                   unsigned ConnectTimeoutSeconds = 0);
// Releases the tunnel's forward and sets its SSHListenPort to 0.
void SshTunnelClose(ISSHTunnel *Tunnel);
void SshTunnelConnect(const QString &SSHHost, int SSHPort, int &ListenPort, ISSHTunnel *Tunnel,
                      const QString &PassPhrase, const QString &KeyFile, const QString &Password,
                      const QString &Login, int RemotePort, const QString &RemoteHost,
                      unsigned ConnectTimeoutSeconds = 0);
void SshSessionRelease(int ListenPort);
bool SshTunnelIsAlive(int ListenPort);
// How many connections the SSH server refused to carry for the forward
// that listens on ListenPort (0 for a port no forward has), and in Why the
// server's reason for the last of them.
int SshTunnelRefusals(int ListenPort, QString *Why = nullptr);
// 1: the key file needs a pass phrase; 0: it does not, or the tunnel is open.
int SshCheckTunnelKey(ISSHTunnel *Tunnel);
// Raises ESSHException when the tunnel's key file does not open with the
// pass phrase (a wrong one among others).
void SshCheckTunnelPassPhrase(ISSHTunnel *Tunnel, const QString &PassPhrase);
bool SshLoadLibrary();

// After an open refused for an unknown or changed host key: the fingerprint
// the message showed, and recording that key as the SSH server's (in the
// known_hosts file of the engine settings) once the user accepted it.
QString SshTunnelPendingHostKey(ISSHTunnel *Tunnel);
// Whether that key differs from the one recorded for the SSH server.
bool SshTunnelPendingHostKeyChanged(ISSHTunnel *Tunnel);
bool SshAcceptTunnelHostKey(ISSHTunnel *Tunnel, const QString &Fingerprint);

// The number of sessions in the list, dead ones included (for diagnostics).
int SshSessionCount();
// Drops every session (program end): closes the forwards still open.
void SshFreeSessions();
