#pragma once

// The channel by which running instances of the program tell each other
// that the registered hosts and databases changed. Each instance listens
// on a local socket of its own in the user's runtime folder (owner-only);
// a broadcast connects to every other instance's socket and says only
// "registrations changed". Connections from another user are refused, and
// nothing but that one line is read.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The folder of the instances' sockets: the user's runtime folder for this
// program, created with owner-only access.
QString InstanceChannelFolder();
// True when the process at the other end of a connected local socket runs
// as this user.
bool IsSameUserPeer(const QLocalSocket &socket);

class TRegistrationSync : public QObject {
  Q_OBJECT
public:
  // The one message a broadcast carries.
  static QByteArray Message() { return QByteArrayLiteral("registrations changed\n"); }

  explicit TRegistrationSync(QObject *parent = nullptr);
  ~TRegistrationSync() override;

  // Starts listening; false (ErrorString) when the socket cannot be made.
  bool Start();
  void Stop();
  bool Listening() const;
  QString ErrorString() const { return FErrorString; }
  // The socket of this instance.
  QString SocketName() const { return FSocketName; }

  // Tells every other listening instance; answers how many were reached.
  // Sockets left by instances that ended are removed.
  int Broadcast() const;

  // Another instance changed the registrations.
  std::function<void()> OnRegistrationsChanged;

private:
  void AcceptConnection();

  QLocalServer *FServer = nullptr;
  QString FSocketName;
  QString FErrorString;
};
