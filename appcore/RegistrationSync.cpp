#include "appcore/RegistrationSync.h"

#include "metadata/CrossProcessLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {
const QString SocketPrefix = QStringLiteral("sync-");
constexpr int ConnectTimeoutMs = 500;
constexpr int ReadTimeoutMs = 2000;
} // namespace

QString InstanceChannelFolder() {
  return CrossProcessLockFolder();
}

bool IsSameUserPeer(const QLocalSocket &socket) {
  const qintptr fd = socket.socketDescriptor();
  if (fd < 0)
    return false;
  struct ucred cred {};
  socklen_t len = sizeof(cred);
  if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
    return false;
  return cred.uid == ::getuid();
}

TRegistrationSync::TRegistrationSync(QObject *parent) : QObject(parent) {}

TRegistrationSync::~TRegistrationSync() {
  Stop();
}

bool TRegistrationSync::Listening() const {
  return FServer && FServer->isListening();
}

bool TRegistrationSync::Start() {
  Stop();
  try {
    const QString folder = InstanceChannelFolder();
    FSocketName = folder + QLatin1Char('/') + SocketPrefix +
                  QString::number(QCoreApplication::applicationPid());
  } catch (const std::exception &e) {
    FErrorString = QString::fromLocal8Bit(e.what());
    return false;
  }
  // A socket of this process number is left by an instance that ended.
  QLocalServer::removeServer(FSocketName);
  // The folder is the user's only; every peer's user is checked as well.
  FServer = new QLocalServer(this);
  connect(FServer, &QLocalServer::newConnection, this, &TRegistrationSync::AcceptConnection);
  if (!FServer->listen(FSocketName)) {
    FErrorString = FServer->errorString();
    delete FServer;
    FServer = nullptr;
    return false;
  }
  return true;
}

void TRegistrationSync::Stop() {
  if (!FServer)
    return;
  FServer->close();
  delete FServer;
  FServer = nullptr;
  QFile::remove(FSocketName);
}

void TRegistrationSync::AcceptConnection() {
  while (QLocalSocket *socket = FServer->nextPendingConnection()) {
    socket->setParent(this);
    if (!IsSameUserPeer(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Nothing longer than the message is read; a silent peer is dropped.
    socket->setReadBufferSize(Message().size());
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    timer->start(ReadTimeoutMs);
    auto check = [this, socket] {
      if (socket->bytesAvailable() < Message().size())
        return;
      const bool valid = socket->read(Message().size()) == Message();
      QObject::disconnect(socket, nullptr, this, nullptr);
      socket->disconnectFromServer();
      socket->deleteLater();
      if (valid && OnRegistrationsChanged)
        OnRegistrationsChanged();
    };
    connect(socket, &QLocalSocket::readyRead, this, check);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    check();
  }
}

int TRegistrationSync::Broadcast() const {
  QString folder;
  try {
    folder = InstanceChannelFolder();
  } catch (const std::exception &) {
    return 0;
  }
  int reached = 0;
  const QStringList names =
      QDir(folder).entryList({SocketPrefix + QLatin1Char('*')}, QDir::System | QDir::Files);
  for (const QString &name : names) {
    const QString path = folder + QLatin1Char('/') + name;
    if (path == FSocketName)
      continue;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(ConnectTimeoutMs)) {
      if (socket.error() == QLocalSocket::ConnectionRefusedError ||
          socket.error() == QLocalSocket::ServerNotFoundError)
        QFile::remove(path); // its instance is gone
      continue;
    }
    if (!IsSameUserPeer(socket))
      continue;
    socket.write(Message());
    if (socket.waitForBytesWritten(ConnectTimeoutMs))
      ++reached;
    socket.disconnectFromServer();
  }
  return reached;
}
