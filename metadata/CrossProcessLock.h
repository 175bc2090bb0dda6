#pragma once

#include "platform/rtl/SysUtils.h"

#include <QString>

// Locks shared with the other running instances. Both kinds are kernel file
// locks (flock) on files in the user's runtime folder, so that a process that
// dies, however it dies, never leaves a lock behind.

// Raised when a cross-process lock cannot be created or taken in time.
class ECrossProcessLockError : public Exception {
public:
  using Exception::Exception;
};

// The folder that holds the lock files: "Tessaly" below $XDG_RUNTIME_DIR (or a
// per-user folder in the temporary folder), created with owner-only access.
QString CrossProcessLockFolder();

// A name made safe as one file name: letters, digits, "-" and "_" stay, every
// other character is percent-encoded; over-long names end in a hash.
QString EscapeLockName(const QString &name);

// A registration hold. Each holder object owns one lock file in the folder of
// the hold's name and keeps it locked while it holds at least one unit; other
// holders, in this or another process, see it as held. A file whose holder is
// gone is unlocked and is removed by the next look.
class TCrossProcessHold {
public:
  explicit TCrossProcessHold(const QString &name);
  ~TCrossProcessHold();
  TCrossProcessHold(const TCrossProcessHold &) = delete;
  TCrossProcessHold &operator=(const TCrossProcessHold &) = delete;

  const QString &Name() const { return FName; }
  // Takes one unit; the first one creates and locks this holder's file.
  void Acquire();
  // Gives one unit back; the last one removes the file.
  void Release();
  int HeldCount() const { return FCount; }
  // True when another live holder of the same name exists.
  bool IsHeldElsewhere() const;

private:
  QString FName;
  QString FFolder;
  QString FFileName;
  int FFd = -1;
  int FCount = 0;
};

// The repository mutex: one lock file per name, held while the object holds
// it. Separate objects exclude each other, in one process or in several.
class TCrossProcessMutex {
public:
  explicit TCrossProcessMutex(const QString &name);
  ~TCrossProcessMutex();
  TCrossProcessMutex(const TCrossProcessMutex &) = delete;
  TCrossProcessMutex &operator=(const TCrossProcessMutex &) = delete;

  // Waits up to timeoutMs (negative: without limit); false when it timed out.
  bool Lock(int timeoutMs);
  void Unlock();
  bool Locked() const { return FFd >= 0; }
  const QString &Name() const { return FName; }

private:
  QString FName;
  QString FFileName;
  int FFd = -1;
};

// Holds a mutex for a scope; raises ECrossProcessLockError when it is not got
// in time.
class TCrossProcessMutexLocker {
public:
  TCrossProcessMutexLocker(TCrossProcessMutex &mutex, int timeoutMs);
  ~TCrossProcessMutexLocker();

private:
  TCrossProcessMutex &FMutex;
};
