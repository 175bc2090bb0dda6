#pragma once

// A forward of the sandbox sshd to a MariaDB server, for the tests of this
// folder that compare a session through an SSH tunnel with a direct one.

#include "dataaccess/direct/SSHFwd.h"
#include "platform/registry/Registry.h"
#include "tests/dataaccess/SshTunnelValues.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

// A forward of the sandbox sshd to the server, through an SSH
// engine of its own whose known hosts trust that sshd.
class SandboxSshForward {
public:
  SandboxSshForward(const tessaly::test::SshServer &ssh, const tessaly::test::MySqlServer &db) {
    const QString key = QStringLiteral("Software\\TessalyTest\\QuerySSH-") +
                        QUuid::createUuid().toString(QUuid::Id128);
    const QString knownHosts = FDir.filePath(QStringLiteral("known_hosts"));
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(key, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), knownHosts);
    QFile pub(ssh.HostKeyFile);
    QFile kh(knownHosts);
    if (!pub.open(QIODevice::ReadOnly) || !kh.open(QIODevice::WriteOnly))
      return;
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " + parts.value(0) +
             " " + parts.value(1) + "\n");
    kh.close();
    SSHInitEngine(HKEY_CURRENT_USER, key);
    FTunnel.Host = ssh.Host;
    FTunnel.Port = ssh.Port;
    FTunnel.Login = ssh.User;
    FTunnel.Password = ssh.Password;
    FTunnel.Enabled = true;
    SshTunnelOpen(&FTunnel, QStringLiteral("127.0.0.1"), QString::number(db.Port));
    FServer = db;
    FServer.Host = QStringLiteral("127.0.0.1");
    FServer.Port = FTunnel.ListenPort;
  }
  ~SandboxSshForward() {
    if (FTunnel.ListenPort)
      SshTunnelClose(&FTunnel);
    SshFreeSessions();
  }
  // The sandbox server as seen through the forward (port 0 when it is not open).
  const tessaly::test::MySqlServer &Server() const { return FServer; }

private:
  QTemporaryDir FDir;
  SshTunnelValues FTunnel;
  tessaly::test::MySqlServer FServer;
};
