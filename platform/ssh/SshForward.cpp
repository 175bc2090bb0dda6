#include "platform/ssh/SshForward.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/ssh/SshKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <libssh/libssh.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct PendingKey {
  QString Fingerprint;
  QByteArray Entry;     // the known_hosts line
  bool Changed = false; // the file holds another key for the host
};

QMutex gPendingLock;
QHash<QString, PendingKey> gPending;

QString hostId(const QByteArray &host, int port) {
  return QString::fromUtf8(host) + QLatin1Char(':') + QString::number(port);
}

// The known_hosts pattern of a host: "host" on port 22, "[host]:port" otherwise.
QByteArray hostPattern(const QByteArray &host, int port) {
  return port == 22 ? host : "[" + host + "]:" + QByteArray::number(port);
}

// The reason an SSH server gives for a channel it does not open, in the
// words of the protocol; libssh's text names only its number.
QByteArray refusalReason(const QByteArray &libsshText) {
  static const char *const reasons[] = {"administratively prohibited", "connect failed",
                                        "unknown channel type", "resource shortage"};
  const int at = libsshText.indexOf("error (");
  if (at >= 0) {
    bool ok = false;
    const int code = libsshText.mid(at + 7, libsshText.indexOf(')', at) - at - 7).toInt(&ok);
    if (ok && code >= 1 && code <= 4)
      return reasons[code - 1];
  }
  return libsshText;
}

class Forward {
public:
  Forward(ssh_session session, int listenFd, QByteArray sshServer, QByteArray remoteHost,
          int remotePort)
      : FSession(session), FListenFd(listenFd), FSshServer(std::move(sshServer)),
        FRemoteHost(std::move(remoteHost)), FRemotePort(remotePort) {
    FThread = std::thread([this] { run(); });
  }
  ~Forward() {
    FStop.store(true);
    if (FThread.joinable())
      FThread.join();
  }
  bool alive() const { return FAlive.load(); }
  // Why the SSH server last refused to carry a connection, and how many it
  // refused so far.
  QByteArray refusal(int &count) const {
    QMutexLocker lock(&FRefusalLock);
    count = FRefusals;
    return FRefusal;
  }

private:
  bool lost() const {
    return !ssh_is_connected(FSession) ||
           (ssh_get_status(FSession) & (SSH_CLOSED | SSH_CLOSED_ERROR)) != 0;
  }

private:
  struct Link {
    int Fd = -1;
    ssh_channel Channel = nullptr;
    bool ClientEof = false;
    bool ServerEof = false;
    QByteArray ToClient; // the server's bytes the client has not taken yet
  };

  // What one connection may hold of the server's bytes for a client that is
  // slow to read; past it the connection's channel waits, and so does the
  // server, while the other connections of the forward go on.
  static constexpr qsizetype HeldForClient = 256 * 1024;

  void closeLink(Link &l) {
    if (l.Channel) {
      if (ssh_channel_is_open(l.Channel))
        ssh_channel_close(l.Channel);
      ssh_channel_free(l.Channel);
      l.Channel = nullptr;
    }
    if (l.Fd >= 0)
      ::close(l.Fd);
    l.Fd = -1;
  }

  // Hands the client what it takes now, without waiting for it; false when
  // the client is gone.
  static bool flushToClient(Link &l) {
    qsizetype done = 0;
    while (done < l.ToClient.size()) {
      const ssize_t w =
          ::send(l.Fd, l.ToClient.constData() + done, static_cast<size_t>(l.ToClient.size() - done),
                 MSG_NOSIGNAL | MSG_DONTWAIT);
      if (w < 0 && errno == EINTR)
        continue;
      if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        break;
      if (w <= 0)
        return false;
      done += w;
    }
    l.ToClient.remove(0, done);
    return true;
  }

  // Bytes the server's side takes now on the link's channel.
  static uint32_t roomTowardServer(const Link &l) {
    return l.Channel ? ssh_channel_window_size(l.Channel) : 0;
  }

  void acceptOne() {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int fd = ::accept(FListenFd, reinterpret_cast<sockaddr *>(&peer), &len);
    if (fd < 0)
      return;
    ssh_channel ch = ssh_channel_new(FSession);
    if (!ch || ssh_channel_open_forward(ch, FRemoteHost.constData(), FRemotePort, "127.0.0.1",
                                        ntohs(peer.sin_port)) != SSH_OK) {
      // Noted before the connection is closed, so that the client that
      // sees it closed finds the reason.
      {
        QMutexLocker lock(&FRefusalLock);
        FRefusal = "The SSH server " + FSshServer + " did not open the connection to " +
                   FRemoteHost + ":" + QByteArray::number(FRemotePort) + ": " +
                   refusalReason(QByteArray(ssh_get_error(FSession)));
        ++FRefusals;
      }
      if (ch)
        ssh_channel_free(ch);
      ::close(fd);
      return;
    }
    Link l;
    l.Fd = fd;
    l.Channel = ch;
    FLinks.push_back(std::move(l));
  }

  void run() {
    char buf[32768];
    ssh_event event = ssh_event_new();
    if (event)
      ssh_event_add_session(event, FSession);
    auto lastPing = std::chrono::steady_clock::now();
    while (!FStop.load()) {
      std::vector<pollfd> fds;
      fds.push_back({FListenFd, POLLIN, 0});
      for (const Link &l : FLinks) {
        // A client is read only as far as its channel takes the bytes at
        // once, so that no write waits for the server.
        short events = !l.ClientEof && roomTowardServer(l) > 0 ? POLLIN : 0;
        if (!l.ToClient.isEmpty())
          events |= POLLOUT;
        fds.push_back({l.Fd, events, 0});
      }
      // The server's data wakes the loop at once, not at the next timeout.
      const socket_t sshFd = ssh_get_fd(FSession);
      if (sshFd != SSH_INVALID_SOCKET)
        fds.push_back({sshFd, POLLIN, 0});
      ::poll(fds.data(), fds.size(), 50);

      // Only the links that were polled have a slot in fds: a link accepted
      // below must wait for the next round (its slot would be the server's).
      const size_t polled = FLinks.size();
      if (fds[0].revents & POLLIN)
        acceptOne();
      for (size_t i = 0; i < polled; ++i) {
        Link &l = FLinks[i];
        const short revents = fds[i + 1].revents;
        if ((revents & POLLOUT) && !flushToClient(l)) {
          closeLink(l);
          continue;
        }
        const uint32_t room = roomTowardServer(l);
        if (!(revents & (POLLIN | POLLHUP | POLLERR)) || l.ClientEof || room == 0)
          continue;
        const ssize_t n = ::recv(l.Fd, buf, std::min<size_t>(sizeof buf, room), MSG_DONTWAIT);
        if (n > 0) {
          if (ssh_channel_write(l.Channel, buf, static_cast<uint32_t>(n)) < 0)
            closeLink(l);
        } else if (n == 0) {
          ssh_channel_send_eof(l.Channel);
          l.ClientEof = true;
        } else if (errno != EINTR && errno != EAGAIN) {
          closeLink(l);
        }
      }
      // Incoming packets (also with no connection open, so that a lost
      // server is noticed).
      if (event)
        ssh_event_dopoll(event, 0);
      for (Link &l : FLinks) {
        // As long as the client takes all at once, what the channel holds
        // goes on to it now, not after the next wait.
        for (bool more = true; more && l.Fd >= 0;) {
          more = false;
          while (l.Channel && !l.ServerEof && l.ToClient.size() < HeldForClient) {
            const int n = ssh_channel_read_nonblocking(l.Channel, buf, sizeof buf, 0);
            if (n > 0) {
              l.ToClient.append(buf, n);
              more = true;
              continue;
            }
            if (n == SSH_ERROR || ssh_channel_is_eof(l.Channel) || ssh_channel_is_closed(l.Channel))
              l.ServerEof = true;
            break;
          }
          if (!flushToClient(l))
            closeLink(l);
          more = more && l.ToClient.isEmpty();
        }
        // The server's last bytes reach the client before the link closes.
        if (l.ServerEof && l.ToClient.isEmpty())
          closeLink(l);
      }
      std::erase_if(FLinks, [](const Link &l) { return l.Fd < 0; });

      const auto now = std::chrono::steady_clock::now();
      if (now - lastPing > std::chrono::seconds(1)) {
        lastPing = now;
        if (lost() || ssh_send_ignore(FSession, "") == SSH_ERROR)
          FAlive.store(false);
      }
      if (lost())
        FAlive.store(false);
    }
    for (Link &l : FLinks)
      closeLink(l);
    FLinks.clear();
    if (event) {
      ssh_event_remove_session(event, FSession);
      ssh_event_free(event);
    }
    ::close(FListenFd);
    if (ssh_is_connected(FSession))
      ssh_disconnect(FSession);
    ssh_free(FSession);
  }

  ssh_session FSession;
  int FListenFd;
  QByteArray FSshServer; // host:port
  QByteArray FRemoteHost;
  int FRemotePort;
  std::vector<Link> FLinks;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FAlive{true};
  mutable QMutex FRefusalLock;
  QByteArray FRefusal;
  int FRefusals = 0;
  std::thread FThread;
};

QByteArray sshError(ssh_session s) {
  return QByteArray(ssh_get_error(s));
}

// The SHA256 fingerprint of a key, as ssh-keygen -l writes it.
QByteArray fingerprintOf(ssh_key key) {
  unsigned char *hash = nullptr;
  size_t hashLen = 0;
  QByteArray fingerprint;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLen) == 0) {
    char *text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLen);
    fingerprint = QByteArray(text);
    ssh_string_free_char(text);
    ssh_clean_pubkey_hash(&hash);
  }
  return fingerprint;
}

// The keys the known_hosts file holds for the host, each as its type and
// fingerprint ("ssh-ed25519 key fingerprint: SHA256:..."); hashed tells
// whether a line of them names the host by its hash only.
QByteArrayList knownKeysOf(const QByteArray &knownHosts, const QByteArray &host, int port,
                           bool &hashed) {
  hashed = false;
  QByteArrayList keys;
  QFile file(QFile::decodeName(knownHosts));
  if (!file.open(QIODevice::ReadOnly))
    return keys;
  const QByteArray pattern = hostPattern(host, port);
  for (const QByteArray &raw : file.readAll().split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#'))
      continue;
    ssh_knownhosts_entry *entry = nullptr;
    if (ssh_known_hosts_parse_line(pattern.constData(), line.constData(), &entry) == SSH_OK &&
        entry && entry->publickey) {
      const char *type = ssh_key_type_to_char(ssh_key_type(entry->publickey));
      keys << (type ? QByteArray(type) : QByteArray("key")) +
                  " key fingerprint: " + fingerprintOf(entry->publickey);
      hashed = hashed || line.startsWith("|1|");
    }
    ssh_knownhosts_entry_free(entry);
  }
  return keys;
}

// Checks the server's key; returns an empty text when it is known and equal.
QByteArray checkHostKey(ssh_session s, const QByteArray &host, int port,
                        const QByteArray &knownHosts) {
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(s, &key) != SSH_OK || !key)
    return "cannot read the SSH server's host key: " + sshError(s);
  const QString fingerprint = QString::fromLatin1(fingerprintOf(key));
  const char *keyType = ssh_key_type_to_char(ssh_key_type(key));
  const QByteArray typeName = keyType ? QByteArray(keyType) : QByteArray("key");
  ssh_key_free(key);

  const ssh_known_hosts_e state = ssh_session_is_known_server(s);
  if (state == SSH_KNOWN_HOSTS_OK)
    return {};
  if (state == SSH_KNOWN_HOSTS_ERROR)
    return "cannot check the SSH server's host key: " + sshError(s);

  char *entry = nullptr;
  if (ssh_session_export_known_hosts_entry(s, &entry) == SSH_OK && entry) {
    QMutexLocker lock(&gPendingLock);
    gPending.insert(hostId(host, port),
                    PendingKey{fingerprint, QByteArray(entry).trimmed(),
                               state == SSH_KNOWN_HOSTS_CHANGED || state == SSH_KNOWN_HOSTS_OTHER});
    ssh_string_free_char(entry);
  }
  const QByteArray where = host + ":" + QByteArray::number(port);
  if (state == SSH_KNOWN_HOSTS_CHANGED || state == SSH_KNOWN_HOSTS_OTHER) {
    // Nothing here replaces a known key: the user compares the two and, to
    // take the new one, removes the old one from the file by hand.
    QByteArray known;
    bool hashed = false;
    for (const QByteArray &k : knownKeysOf(knownHosts, host, port, hashed))
      known += "\r\nKnown " + k;
    // A line that names the host by its hash cannot be found by its name.
    const QByteArray how = hashed ? " (the file names hosts by their hashes: ssh-keygen -R \"" +
                                        hostPattern(host, port) + "\" -f " + knownHosts +
                                        " removes it)"
                                  : QByteArray();
    return "The host key of the SSH server " + where +
           " has changed. It may be an attack; accept the new key only when you know why it "
           "changed." +
           known + "\r\nNew " + typeName + " key fingerprint: " + fingerprint.toLatin1() +
           "\r\nTo accept the new key, remove the line of " + hostPattern(host, port) + " from " +
           knownHosts + how + " and connect again.";
  }
  return "The host key of the SSH server " + where + " is not known. " + typeName +
         " key fingerprint: " + fingerprint.toLatin1();
}

QByteArray authenticate(ssh_session s, const QByteArray &password, const QByteArray &keyFile,
                        const QByteArray &passPhrase) {
  if (!keyFile.isEmpty()) {
    QString error;
    ssh_key key = SshLoadPrivateKey(QString::fromLocal8Bit(keyFile), passPhrase, error);
    if (!key)
      return "cannot use the private key: " + error.toUtf8();
    const int rc = ssh_userauth_publickey(s, nullptr, key);
    ssh_key_free(key);
    if (rc == SSH_AUTH_SUCCESS)
      return {};
    return rc == SSH_AUTH_ERROR ? "SSH authentication failed: " + sshError(s)
                                : QByteArray("The SSH server did not accept the private key");
  }
  if (!password.isEmpty()) {
    const int rc = ssh_userauth_password(s, nullptr, password.constData());
    if (rc == SSH_AUTH_SUCCESS)
      return {};
    return rc == SSH_AUTH_ERROR ? "SSH authentication failed: " + sshError(s)
                                : QByteArray("The SSH server did not accept the user name or "
                                             "password");
  }
  const int rc = ssh_userauth_agent(s, nullptr);
  if (rc == SSH_AUTH_SUCCESS)
    return {};
  return "The SSH server accepted none of the ssh-agent's keys";
}

int listenLoopback(int &port, QByteArray &error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = "cannot open a local socket";
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never all interfaces
  a.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 32) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
    error = "cannot listen on local port " + QByteArray::number(port) + ": " +
            QByteArray(strerror(errno));
    ::close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

} // namespace

QString SshKnownHostsFile(std::uint32_t RegistryRoot, const QString &RegistryKey) {
  if (RegistryRoot != 0 && !RegistryKey.isEmpty()) {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(static_cast<HKEY>(RegistryRoot));
    if (reg.OpenKeyReadOnly(RegistryKey) && reg.ValueExists(QStringLiteral("KnownHostsFile"))) {
      const QString file = reg.ReadString(QStringLiteral("KnownHostsFile"));
      if (!file.isEmpty())
        return file;
    }
  }
  return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

QByteArray SshForwardConnect(void *&Session, const QByteArray &SSHHost, int SSHPort,
                             int &ListenPort, const QByteArray &RemoteHost, int RemotePort,
                             const QByteArray &Login, const QByteArray &Password,
                             const QByteArray &KeyFile, const QByteArray &PassPhrase,
                             std::uint32_t RegistryRoot, const QString &RegistryKey,
                             unsigned TimeoutSeconds) {
  Session = nullptr;
  ssh_session s = ssh_new();
  if (!s)
    return "cannot create an SSH session";
  const int port = SSHPort > 0 ? SSHPort : 22;
  const QByteArray knownHosts = QFile::encodeName(SshKnownHostsFile(RegistryRoot, RegistryKey));
  long timeout = long(TimeoutSeconds > 0 ? TimeoutSeconds : DefaultSshTimeoutSeconds);
  int noConfig = 0;
  ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
  ssh_options_set(s, SSH_OPTIONS_HOST, SSHHost.constData());
  ssh_options_set(s, SSH_OPTIONS_PORT, &port);
  ssh_options_set(s, SSH_OPTIONS_USER, Login.constData());
  ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
  ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);

  auto fail = [&s](const QByteArray &why) {
    if (ssh_is_connected(s))
      ssh_disconnect(s);
    ssh_free(s);
    return why;
  };
  if (ssh_connect(s) != SSH_OK) {
    // A server that takes the connection and keeps silent (or none that
    // takes it in time) is named with the limit that ran out.
    const QByteArray why = sshError(s).startsWith("Timeout")
                               ? "no answer within " + QByteArray::number(timeout) + " s"
                               : sshError(s);
    return fail("cannot connect to the SSH server " + SSHHost + ":" + QByteArray::number(port) +
                ": " + why);
  }
  QByteArray why = checkHostKey(s, SSHHost, port, knownHosts);
  if (!why.isEmpty())
    return fail(why);
  why = authenticate(s, Password, KeyFile, PassPhrase);
  if (!why.isEmpty())
    return fail(why);
  int listen = ListenPort;
  const int fd = listenLoopback(listen, why);
  if (fd < 0)
    return fail(why);
  ListenPort = listen;
  Session = new Forward(s, fd, SSHHost + ":" + QByteArray::number(port), RemoteHost, RemotePort);
  return {};
}

void SshDisconnect(void *&Session) {
  delete static_cast<Forward *>(Session);
  Session = nullptr;
}

bool SshIsAlive(void *&Session) {
  return Session && static_cast<Forward *>(Session)->alive();
}

QByteArray SshForwardRefusal(void *&Session, int &Count) {
  Count = 0;
  return Session ? static_cast<Forward *>(Session)->refusal(Count) : QByteArray();
}

int SshCheckKey(const QByteArray &KeyFile) {
  return SshCheckKeyFile(QString::fromLocal8Bit(KeyFile));
}

QByteArray SshOpenKey(const QByteArray &KeyFile, const QByteArray &PassPhrase) {
  QString error;
  ssh_key key = SshLoadPrivateKey(QString::fromLocal8Bit(KeyFile), PassPhrase, error);
  if (!key)
    return "cannot use the private key: " + error.toUtf8();
  ssh_key_free(key);
  return {};
}

QString SshPendingHostKeyFingerprint(const QByteArray &SSHHost, int SSHPort) {
  QMutexLocker lock(&gPendingLock);
  return gPending.value(hostId(SSHHost, SSHPort > 0 ? SSHPort : 22)).Fingerprint;
}

bool SshPendingHostKeyChanged(const QByteArray &SSHHost, int SSHPort) {
  QMutexLocker lock(&gPendingLock);
  return gPending.value(hostId(SSHHost, SSHPort > 0 ? SSHPort : 22)).Changed;
}

bool SshAcceptHostKey(const QByteArray &SSHHost, int SSHPort, const QString &Fingerprint,
                      std::uint32_t RegistryRoot, const QString &RegistryKey) {
  const int port = SSHPort > 0 ? SSHPort : 22;
  PendingKey pending;
  {
    QMutexLocker lock(&gPendingLock);
    const auto it = gPending.constFind(hostId(SSHHost, port));
    if (it == gPending.constEnd() || it->Fingerprint != Fingerprint || Fingerprint.isEmpty())
      return false;
    pending = *it;
  }
  const QString fileName = SshKnownHostsFile(RegistryRoot, RegistryKey);
  QByteArray content;
  {
    QFile f(fileName);
    if (f.exists()) {
      if (!f.open(QIODevice::ReadOnly))
        return false;
      content = f.readAll();
    }
  }
  // Drop the older entries of this very host; keep everything else as it is.
  const QByteArray pattern = hostPattern(SSHHost, port);
  QByteArray out;
  for (const QByteArray &line : content.split('\n')) {
    if (line.isEmpty())
      continue;
    const QByteArray first = line.trimmed().split(' ').value(0);
    if (first.split(',').contains(pattern))
      continue;
    out.append(line).append('\n');
  }
  out.append(pending.Entry).append('\n');
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !CommitSaveFile(f))
    return false;
  QMutexLocker lock(&gPendingLock);
  gPending.remove(hostId(SSHHost, port));
  return true;
}
