#pragma once

// Local port forwards through an SSH server on libssh: a listener on
// 127.0.0.1 whose connections are carried to a host and port as seen from
// the SSH server. One forward is one SSH connection served by its own thread.
//
// The SSH server's host key is checked against a known_hosts file (the
// "KnownHostsFile" value under the engine's registry key, else
// ~/.ssh/known_hosts); an unknown or changed key is refused with a message
// that shows its fingerprint, and SshAcceptHostKey records it.

#include <QByteArray>
#include <QString>

#include <cstdint>

// Returns an empty text on success, else the reason. Password, KeyFile and
// PassPhrase may be null (QByteArray()): with a key file the key is used,
// else a non-empty password, else the keys of the running ssh-agent.
// ListenPort 0 chooses a free local port and returns it. TimeoutSeconds
// bounds each wait for the SSH server while connecting and logging in (0:
// DefaultSshTimeoutSeconds).
constexpr unsigned DefaultSshTimeoutSeconds = 15;
QByteArray SshForwardConnect(void *&Session, const QByteArray &SSHHost, int SSHPort,
                             int &ListenPort, const QByteArray &RemoteHost, int RemotePort,
                             const QByteArray &Login, const QByteArray &Password,
                             const QByteArray &KeyFile, const QByteArray &PassPhrase,
                             std::uint32_t RegistryRoot, const QString &RegistryKey,
                             unsigned TimeoutSeconds = 0);
// Closes the forward and its connections; Session becomes null.
void SshDisconnect(void *&Session);
// Whether the SSH connection of the forward still works (callable from any thread).
bool SshIsAlive(void *&Session);
// Why the SSH server last refused to open a connection of the forward to its
// remote host and port (empty: it refused none), and in Count how many it
// refused so far (callable from any thread).
QByteArray SshForwardRefusal(void *&Session, int &Count);
// 1: a known key form protected by a pass phrase; 0: without one; -1: missing or unknown.
int SshCheckKey(const QByteArray &KeyFile);
// Empty when the key file opens with the pass phrase; else why it does not
// (a wrong pass phrase among others; the pass phrase is never in the text).
QByteArray SshOpenKey(const QByteArray &KeyFile, const QByteArray &PassPhrase);

// The known_hosts file that forwards made with these engine settings use.
QString SshKnownHostsFile(std::uint32_t RegistryRoot, const QString &RegistryKey);

// Records the host key that the last refused connect to host:port offered,
// when its fingerprint is the one given (what the user was shown). Replaces
// an older entry of that host. False when there is no such pending key or the
// file cannot be written.
bool SshAcceptHostKey(const QByteArray &SSHHost, int SSHPort, const QString &Fingerprint,
                      std::uint32_t RegistryRoot, const QString &RegistryKey);

// The fingerprint the last refused connect to host:port showed (empty: none).
QString SshPendingHostKeyFingerprint(const QByteArray &SSHHost, int SSHPort);
// Whether that key was refused because the known_hosts file holds another
// key for the host (rather than none).
bool SshPendingHostKeyChanged(const QByteArray &SSHHost, int SSHPort);
