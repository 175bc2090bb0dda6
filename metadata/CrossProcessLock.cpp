/*
 * Gives processes of one user two kinds of named lock, both built on flock over files in a
 * per-user folder. A TCrossProcessHold marks a name as in use: each holder keeps its own locked
 * file in the folder of that name, and IsHeldElsewhere probes the other files there. A
 * TCrossProcessMutex is exclusive: its users lock one common file, and TCrossProcessMutexLocker
 * ties that lock to a scope. The kernel drops a flock when its process ends, so a crash leaves
 * files behind but no locks.
 */
#include "metadata/CrossProcessLock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const TempPrefix = "new-";

// mkpath also succeeds for an existing folder, so the mode is set again on each call.
bool MakeOwnerOnlyFolder(const QString &path) {
  if (QDir().mkpath(path)) {
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return true;
  }
  return false;
}

// O_CLOEXEC keeps the descriptor out of programs started from here, which would otherwise go on
// holding the lock.
int OpenLockFile(const QString &fileName) {
  return ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

QString SystemErrorText() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

std::atomic<unsigned> holderCounter{0};

} // namespace

QString CrossProcessLockFolder() {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // The fallback carries the user id, so users sharing a temporary folder get separate lock
  // folders.
  if (base.isEmpty() || !QFileInfo(base).isDir())
    base = QDir::tempPath() + QStringLiteral("/tessaly-%1").arg(::getuid());
  const QString folder = base + QStringLiteral("/Tessaly");
  if (!MakeOwnerOnlyFolder(folder))
    throw ECrossProcessLockError(
        QStringLiteral("Cannot create the lock folder \"%1\".").arg(folder));
  return folder;
}

// Turns a name into a single file name: "a.b" becomes "a%2Eb", and a slash becomes "%2F". The
// percent sign is escaped as well, so different names stay different.
QString EscapeLockName(const QString &name) {
  const QByteArray utf8 = name.toUtf8();
  QString result;
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
        u == '_')
      result += QLatin1Char(c);
    else
      result += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
  }
  // Keeps long names within file name limits: 130 characters, "~" and 40 hash digits make 171. The
  // hash covers the full name, and "~" cannot come from the loop above, so a shortened name never
  // equals an unshortened one.
  if (result.size() > 180) {
    const QByteArray hash = QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex();
    result = result.left(130) + QLatin1Char('~') + QString::fromLatin1(hash);
  }
  return result;
}

// ---------------------------------------------------------------------------

TCrossProcessHold::TCrossProcessHold(const QString &name) : FName(name) {}

TCrossProcessHold::~TCrossProcessHold() {
  if (FCount > 0) {
    // Drops nested acquisitions at once, so that the single Release really removes the file.
    FCount = 1;
    Release();
  }
}

// Nested calls only count; the file is made by the first and removed by the Release that matches
// it.
void TCrossProcessHold::Acquire() {
  if (FCount > 0) {
    ++FCount;
    return;
  }
  FFolder = CrossProcessLockFolder() + QStringLiteral("/holds/") + EscapeLockName(FName);
  if (!MakeOwnerOnlyFolder(FFolder))
    throw ECrossProcessLockError(
        QStringLiteral("Cannot create the lock folder \"%1\".").arg(FFolder));
  // The file is locked under a temporary name and then renamed, so that no
  // other process ever sees this holder's file unlocked and takes it for stale.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // The process id separates processes, the counter separates holders within one, and the time
    // covers a process id that is used again.
    const QString id = QStringLiteral("%1-%2-%3")
                           .arg(::getpid())
                           .arg(holderCounter.fetch_add(1))
                           .arg(QDateTime::currentMSecsSinceEpoch());
    const QString temp = FFolder + QLatin1Char('/') + QLatin1String(TempPrefix) + id;
    const QString final = FFolder + QLatin1Char('/') + id;
    const int fd = OpenLockFile(temp);
    if (fd < 0)
      throw ECrossProcessLockError(
          QStringLiteral("Cannot create the lock file \"%1\": %2").arg(temp, SystemErrorText()));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(final).constData()) != 0) {
      // another process removed it as stale between open and lock: try again
      ::close(fd);
      continue;
    }
    FFd = fd;
    FFileName = final;
    FCount = 1;
    return;
  }
  throw ECrossProcessLockError(QStringLiteral("Cannot lock \"%1\".").arg(FName));
}

void TCrossProcessHold::Release() {
  if (FCount <= 0)
    return;
  // The file is unlinked while still locked, so others do not find it unlocked under its name.
  if (--FCount > 0)
    return;
  ::unlink(QFile::encodeName(FFileName).constData());
  ::close(FFd);
  FFd = -1;
  FFileName.clear();
}

// Answers only while this object holds the name. A flock belongs to the opened file, so another
// hold object in the same process counts as elsewhere too. Files left by ended processes are
// deleted on the way.
bool TCrossProcessHold::IsHeldElsewhere() const {
  if (FCount <= 0)
    return false;
  const QDir dir(FFolder);
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  const QString own = QFileInfo(FFileName).fileName();
  bool held = false;
  for (const QString &entry : entries) {
    if (entry == own)
      continue;
    const QString path = dir.filePath(entry);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
      continue; // removed meanwhile
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // nobody holds it: its holder is gone
      ::unlink(QFile::encodeName(path).constData());
    } else if (errno == EWOULDBLOCK) {
      held = true;
    }
    ::close(fd);
    if (held)
      break;
  }
  return held;
}

// ---------------------------------------------------------------------------

TCrossProcessMutex::TCrossProcessMutex(const QString &name) : FName(name) {}

TCrossProcessMutex::~TCrossProcessMutex() {
  Unlock();
}

// Returns true at once if this object already has the lock; no count is kept, so one Unlock frees
// it. False means the time ran out, and other failures throw. A negative timeout waits forever.
bool TCrossProcessMutex::Lock(int timeoutMs) {
  if (FFd >= 0)
    return true;
  const QString folder = CrossProcessLockFolder() + QStringLiteral("/mutexes");
  if (!MakeOwnerOnlyFolder(folder))
    throw ECrossProcessLockError(
        QStringLiteral("Cannot create the lock folder \"%1\".").arg(folder));
  FFileName = folder + QLatin1Char('/') + EscapeLockName(FName);
  const int fd = OpenLockFile(FFileName);
  if (fd < 0)
    throw ECrossProcessLockError(
        QStringLiteral("Cannot create the lock file \"%1\": %2").arg(FFileName, SystemErrorText()));
  const QDeadlineTimer deadline =
      timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
  // flock has no timeout, so it is polled every 5 ms. The try comes before the deadline test, so a
  // timeout of 0 still makes one attempt.
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      FFd = fd;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      ::close(fd);
      throw ECrossProcessLockError(
          QStringLiteral("Cannot lock \"%1\": %2").arg(FName, SystemErrorText()));
    }
    if (deadline.hasExpired()) {
      ::close(fd);
      return false;
    }
    QThread::msleep(5);
  }
}

void TCrossProcessMutex::Unlock() {
  if (FFd < 0)
    return;
  // The file stays: removing it could let two processes lock different files.
  ::close(FFd);
  FFd = -1;
}

// When this throws, the destructor does not run, so a lock that was not obtained is not released.
TCrossProcessMutexLocker::TCrossProcessMutexLocker(TCrossProcessMutex &mutex, int timeoutMs)
    : FMutex(mutex) {
  if (!FMutex.Lock(timeoutMs))
    throw ECrossProcessLockError(
        QStringLiteral("The registrations are locked by another instance (%1).").arg(mutex.Name()));
}

TCrossProcessMutexLocker::~TCrossProcessMutexLocker() {
  FMutex.Unlock();
}
