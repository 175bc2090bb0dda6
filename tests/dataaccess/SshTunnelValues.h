/*
 * Implements ISSHTunnel with getters that return a public member and setters that overwrite it,
 * without checks or conversions. A test can therefore fill the members directly, hand the object
 * over as a tunnel, and afterwards read from the same members what was stored through the setters.
 */
#pragma once

// An SSH tunnel's settings held in plain members, for the tests of this folder.

#include "dataaccess/direct/SSHFwd.h"

#include <QString>

class SshTunnelValues : public ISSHTunnel {
public:
  QString Login, Password, Host, KeyFile, PassPhrase;
  // Numbers and switches need these initializers, as they would otherwise start undefined; the
  // strings above start empty by themselves.
  int Port = 0, ListenPort = 0;
  bool Enabled = false, UseKeyFile = false;
  QString SSHLogin() override { return Login; }
  void SetSSHLogin(const QString &v) override { Login = v; }
  QString SSHPassword() override { return Password; }
  void SetSSHPassword(const QString &v) override { Password = v; }
  QString SSHHost() override { return Host; }
  void SetSSHHost(const QString &v) override { Host = v; }
  int SSHPort() override { return Port; }
  void SetSSHPort(int v) override { Port = v; }
  QString SSHKeyFile() override { return KeyFile; }
  void SetSSHKeyFile(const QString &v) override { KeyFile = v; }
  QString SSHPassPhrase() override { return PassPhrase; }
  void SetSSHPassPhrase(const QString &v) override { PassPhrase = v; }
  int SSHListenPort() override { return ListenPort; }
  void SetSSHListenPort(int v) override { ListenPort = v; }
  bool SSHEnabled() override { return Enabled; }
  void SetSSHEnabled(bool v) override { Enabled = v; }
  bool SSHUseKeyFile() override { return UseKeyFile; }
  void SetSSHUseKeyFile(bool v) override { UseKeyFile = v; }
};
