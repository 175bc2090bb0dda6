#include "dataaccess/direct/SSHFwd.h"

#include "foundation/localization/MetaFrameworkServices.h"
#include "platform/ssh/SshForward.h"

#include <QMutex>
#include <QMutexLocker>

#include <netdb.h>

#include <memory>
#include <vector>

namespace {

QMutex gLock;
std::vector<std::unique_ptr<TSession>> gSessions;
bool gLibraryLoaded = false;
std::uint32_t gRegistryRoot = 0;
QString gRegistryKey;

const char *const kCantLoad = "Can't load sshfwd.dll!";
const char *const kNotInitialized =
    "You should initialize the SSH Engine to use the SSH tunneling.\r\nUse SSHFwd.SSHInitEngine "
    "function for this purpose.";
const char *const kKeyNotValid = "The private key is not found or has unknown format. Please "
                                 "convert the key into OPENSSH, SSHCOM or PUTTY format!";

void libraryCheck() {
  if (!gLibraryLoaded && !SshLoadLibrary())
    throw ESSHException(
        TranslateResString(QStringLiteral("sCantLoadSSHFwd"), QString::fromLatin1(kCantLoad)));
  if (gRegistryRoot == 0)
    throw ESSHException(TranslateResString(QStringLiteral("sSSHNotInitialized"),
                                           QString::fromLatin1(kNotInitialized)));
}

// Drops the sessions found dead; their users' releases find nothing to do.
void dropDead() {
  std::erase_if(gSessions, [](const std::unique_ptr<TSession> &s) { return !s->Session; });
}

// The local port each forward target was last served on. A forward made
// again for a target (after its SSH connection died) listens there once
// more when it can, so that client sessions still holding the old address,
// and their own reconnects, reach the server again.
// Forwards are told apart as sharing tells them apart: by target and login.
struct TLastPort {
  QString SSHHost;
  int SSHPort = 0;
  QString RemoteHost;
  int RemotePort = 0;
  QString Login;
  QString Password;
  QString KeyFile;
  QString PassPhrase;
  int Port = 0;
};
std::vector<TLastPort> gLastPorts;

TLastPort *lastPortOf(const TLastPort &key) {
  for (TLastPort &p : gLastPorts)
    if (p.SSHHost == key.SSHHost && p.SSHPort == key.SSHPort && p.RemoteHost == key.RemoteHost &&
        p.RemotePort == key.RemotePort && p.Login == key.Login && p.Password == key.Password &&
        p.KeyFile == key.KeyFile && p.PassPhrase == key.PassPhrase)
      return &p;
  return nullptr;
}

bool portInUse(int port) {
  for (const std::unique_ptr<TSession> &s : gSessions)
    if (s->FListenPort == port)
      return true;
  return false;
}

} // namespace

void SSHInitEngine(std::uint32_t RegistryRoot, const QString &RegistryKey) {
  QMutexLocker lock(&gLock);
  gRegistryRoot = RegistryRoot;
  gRegistryKey = RegistryKey;
}

std::uint32_t SSHEngineRegistryRoot() {
  QMutexLocker lock(&gLock);
  return gRegistryRoot;
}

QString SSHEngineRegistryKey() {
  QMutexLocker lock(&gLock);
  return gRegistryKey;
}

bool SshLoadLibrary() {
  // The forwarding code is part of the program; "loading" only marks it used.
  gLibraryLoaded = true;
  return true;
}

void SshTunnelConnect(const QString &SSHHost, int SSHPort, int &ListenPort, ISSHTunnel *Tunnel,
                      const QString &PassPhrase, const QString &KeyFile, const QString &Password,
                      const QString &Login, int RemotePort, const QString &RemoteHost,
                      unsigned ConnectTimeoutSeconds) {
  (void)Tunnel;
  QMutexLocker lock(&gLock);
  int deadPort = 0;
  int deadRefs = 0;
  if (gSessions.empty() && !gLibraryLoaded)
    libraryCheck();
  if (gRegistryRoot == 0)
    libraryCheck();
  for (const std::unique_ptr<TSession> &s : gSessions) {
    // A forward is logged in as its first user: share it only with a caller
    // that would have logged in the same way.
    if (!s->Session || s->FSSHHost != SSHHost || s->FSSHPort != SSHPort ||
        s->FRemoteHost != RemoteHost || s->FSSHLogin != Login || s->FRemotePort != RemotePort ||
        s->FSSHPassword != Password || s->FSSHKeyFile != KeyFile || s->FSSHPassPhrase != PassPhrase)
      continue;
    if (!SshIsAlive(s->Session)) {
      // Dead: closed and dropped; a new forward is made below.
      deadPort = s->FListenPort;
      deadRefs = s->RefCount;
      s->FListenPort = -1;
      SshDisconnect(s->Session);
      s->Session = nullptr;
      break;
    }
    ++s->RefCount;
    if (ListenPort == 0)
      ListenPort = s->FListenPort;
    return;
  }
  dropDead();

  void *handle = nullptr;
  const TLastPort key{SSHHost, SSHPort, RemoteHost, RemotePort, Login,
                      Password, KeyFile, PassPhrase, 0};
  TLastPort *last = lastPortOf(key);
  const bool again = ListenPort == 0 && last && last->Port > 0 && !portInUse(last->Port);
  int port = again ? last->Port : ListenPort;
  const std::uint32_t registryRoot = gRegistryRoot;
  const QString registryKey = gRegistryKey;
  auto connect = [&] {
    return SshForwardConnect(handle, SSHHost.toLocal8Bit(), SSHPort, port, RemoteHost.toLocal8Bit(),
                             RemotePort, Login.toLocal8Bit(),
                             KeyFile.isEmpty() ? Password.toLocal8Bit() : QByteArray(),
                             KeyFile.toLocal8Bit(), PassPhrase.toLocal8Bit(), registryRoot,
                             registryKey, ConnectTimeoutSeconds);
  };
  // The wait for the SSH server (up to the connect timeout) holds no other
  // user of the forwards: a connection made on another thread leaves the
  // window's thread free to look at its own.
  lock.unlock();
  QByteArray error = connect();
  if (!error.isEmpty() && again && error.startsWith("cannot listen on local port")) {
    // the old port is taken meanwhile: any free one
    port = 0;
    error = connect();
  }
  lock.relock();
  if (!error.isEmpty())
    throw ESSHException(QString::fromLocal8Bit(error));
  last = lastPortOf(key);
  if (last) {
    last->Port = port;
  } else {
    gLastPorts.push_back(key);
    gLastPorts.back().Port = port;
  }
  auto s = std::make_unique<TSession>();
  // On the dead forward's port the new one serves its users too, who
  // release it by that port.
  s->RefCount = 1 + (port == deadPort ? deadRefs : 0);
  s->Session = handle;
  s->FSSHHost = SSHHost;
  s->FSSHPort = SSHPort;
  s->FListenPort = port;
  s->FRemoteHost = RemoteHost;
  s->FRemotePort = RemotePort;
  s->FSSHLogin = Login;
  s->FSSHPassword = Password;
  s->FSSHKeyFile = KeyFile;
  s->FSSHPassPhrase = PassPhrase;
  gSessions.push_back(std::move(s));
  ListenPort = port;
}

void SshTunnelOpen(ISSHTunnel *Tunnel, const QString &RemoteHost, const QString &RemotePort,
                   unsigned ConnectTimeoutSeconds) {
  bool isNumber = false;
  int port = RemotePort.trimmed().toInt(&isNumber);
  if (!isNumber) {
    // A service name from the system's services list, for any protocol.
    servent entry{};
    servent *found = nullptr;
    char buf[1024];
    const QByteArray name = RemotePort.trimmed().toLocal8Bit();
    const int rc = getservbyname_r(name.constData(), nullptr, &entry, buf, sizeof buf, &found);
    if (rc != 0 || !found)
      throw ESSHException(
          TranslateFmt(QStringLiteral("idsInvalidServiceNameFmt"),
                       QStringLiteral("Invalid service name: %s\rError: %s"),
                       {RemotePort, rc != 0 ? QString::fromLocal8Bit(strerror(rc))
                                            : QStringLiteral("The requested name is valid, but "
                                                             "no data of the requested type was "
                                                             "found.")}));
    port = ntohs(static_cast<uint16_t>(found->s_port));
  }
  int listenPort = 0;
  if (Tunnel->SSHUseKeyFile())
    SshTunnelConnect(Tunnel->SSHHost(), Tunnel->SSHPort(), listenPort, Tunnel,
                     Tunnel->SSHPassPhrase(), Tunnel->SSHKeyFile(), QString(), Tunnel->SSHLogin(),
                     port, RemoteHost, ConnectTimeoutSeconds);
  else
    SshTunnelConnect(Tunnel->SSHHost(), Tunnel->SSHPort(), listenPort, Tunnel, QString(), QString(),
                     Tunnel->SSHPassword(), Tunnel->SSHLogin(), port, RemoteHost,
                     ConnectTimeoutSeconds);
  Tunnel->SetSSHListenPort(listenPort);
}

void SshSessionRelease(int ListenPort) {
  QMutexLocker lock(&gLock);
  for (auto it = gSessions.begin(); it != gSessions.end(); ++it) {
    TSession &s = **it;
    if (s.FListenPort != ListenPort)
      continue;
    if (--s.RefCount <= 0) {
      void *handle = s.Session;
      gSessions.erase(it);
      if (handle)
        SshDisconnect(handle);
    }
    return;
  }
}

void SshTunnelClose(ISSHTunnel *Tunnel) {
  SshSessionRelease(Tunnel->SSHListenPort());
  Tunnel->SetSSHListenPort(0);
}

bool SshTunnelIsAlive(int ListenPort) {
  QMutexLocker lock(&gLock);
  for (const std::unique_ptr<TSession> &s : gSessions)
    if (s->FListenPort == ListenPort && ListenPort > 0)
      return SshIsAlive(s->Session);
  return false;
}

int SshTunnelRefusals(int ListenPort, QString *Why) {
  QMutexLocker lock(&gLock);
  for (const std::unique_ptr<TSession> &s : gSessions)
    if (s->FListenPort == ListenPort && ListenPort > 0 && s->Session) {
      int count = 0;
      const QByteArray why = SshForwardRefusal(s->Session, count);
      if (Why)
        *Why = QString::fromLocal8Bit(why);
      return count;
    }
  return 0;
}

int SshCheckTunnelKey(ISSHTunnel *Tunnel) {
  {
    QMutexLocker lock(&gLock);
    libraryCheck();
    const int listen = Tunnel->SSHListenPort();
    for (const std::unique_ptr<TSession> &s : gSessions)
      if (s->FListenPort == listen)
        return 0; // the tunnel is open; nothing to check
  }
  const int rc = SshCheckKey(Tunnel->SSHKeyFile().toLocal8Bit());
  if (rc == -1)
    throw ESSHException(TranslateResString(QStringLiteral("sSSHPrivateKeyNotValid"),
                                           QString::fromLatin1(kKeyNotValid)));
  return rc == 1 ? 1 : 0;
}

void SshCheckTunnelPassPhrase(ISSHTunnel *Tunnel, const QString &PassPhrase) {
  // The same forms as the forward's login reads.
  const QByteArray error = SshOpenKey(Tunnel->SSHKeyFile().toLocal8Bit(), PassPhrase.toLocal8Bit());
  if (!error.isEmpty())
    throw ESSHException(QString::fromUtf8(error));
}

int SshSessionCount() {
  QMutexLocker lock(&gLock);
  return static_cast<int>(gSessions.size());
}

void SshFreeSessions() {
  QMutexLocker lock(&gLock);
  for (std::unique_ptr<TSession> &s : gSessions)
    if (s->Session)
      SshDisconnect(s->Session);
  gSessions.clear();
}

QString SshTunnelPendingHostKey(ISSHTunnel *Tunnel) {
  return SshPendingHostKeyFingerprint(Tunnel->SSHHost().toLocal8Bit(), Tunnel->SSHPort());
}

bool SshTunnelPendingHostKeyChanged(ISSHTunnel *Tunnel) {
  return SshPendingHostKeyChanged(Tunnel->SSHHost().toLocal8Bit(), Tunnel->SSHPort());
}

bool SshAcceptTunnelHostKey(ISSHTunnel *Tunnel, const QString &Fingerprint) {
  return SshAcceptHostKey(Tunnel->SSHHost().toLocal8Bit(), Tunnel->SSHPort(), Fingerprint,
                          SSHEngineRegistryRoot(), SSHEngineRegistryKey());
}
