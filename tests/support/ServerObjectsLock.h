#pragma once

// Federated servers are objects of the whole server, seen by every test that
// runs beside another on the test run's one MariaDB: a test that makes some
// for a while, and a test that reads all a server has (an extraction of the
// whole server, say), hold this lock while they do, so that the reader never
// meets the other's objects. A lock file per server port, shared by the test
// programs that ctest runs at the same time; a lock left by a test program
// that died is taken over.

#include <QDir>
#include <QLockFile>

#include <memory>

namespace tessaly::test {

class ServerObjectsLock {
public:
  explicit ServerObjectsLock(int port)
      : FLock(std::make_unique<QLockFile>(QDir::temp().filePath(
            QStringLiteral("tessaly-test-server-objects-%1.lock").arg(port)))) {
    FLock->setStaleLockTime(0);
    FLocked = FLock->tryLock(10 * 60 * 1000);
  }
  bool Locked() const { return FLocked; }

private:
  std::unique_ptr<QLockFile> FLock;
  bool FLocked = false;
};

} // namespace tessaly::test
