/*
 * Tests how database registrations are saved, loaded, copied and locked, including against a
 * second running process. That process is this same test program, started with an environment
 * variable that makes it take a lock, report "ready" on its output and wait. TSecondInstance
 * drives it from the test side, and a test must see WaitReady succeed before it relies on the lock
 * being taken. The repository lock guards Save and Load for one key path, while a hold marks a
 * single registration or host as in use.
 */
#include "metadata/BaseMeta.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

namespace {

const char *const HelperVariable = "TESSALY_METADATA_LOCK_HELPER";

// The test program started again as a second instance: it takes the hold or
// the repository lock named in the variable, says "ready" and keeps it until
// its standard input closes (or it is killed).
struct TLockHelperMode {
  // Runs while the global lockHelperMode is constructed, before main, so a helper process never
  // gets as far as running tests. An ordinary run finds the variable empty and returns at once.
  TLockHelperMode() {
    const QByteArray mode = qgetenv(HelperVariable);
    if (mode.isEmpty())
      return;
    // Splits at the first colon, so "hold:Shop" gives "Shop" and a later colon would stay in the
    // argument.
    const QString arg = QString::fromUtf8(mode.mid(mode.indexOf(':') + 1));
    // Becomes the exit code that Finish returns: 0 after a normal release, 2 when the mutex was
    // not obtained within 5 seconds, 3 after an exception.
    int rc = 0;
    try {
      if (mode.startsWith("hold:")) {
        TManagerDatabase db;
        db.SetAlias(arg);
        db.LockDatabase();
        std::fputs("ready\n", stdout);
        // Output to a pipe is buffered; without the flush the parent would wait in WaitReady until
        // it timed out.
        std::fflush(stdout);
        // Blocks until the parent closes the pipe in Finish, which shows up here as end of file.
        while (std::fgetc(stdin) != EOF) {
        }
        db.UnlockDatabase();
      } else if (mode.startsWith("mutex:")) {
        TCrossProcessMutex mutex(arg);
        if (!mutex.Lock(5000))
          rc = 2;
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
      }
    } catch (...) {
      rc = 3;
    }
    std::fflush(stdout);
    // Ends the process without returning to main or running static destructors. _Exit need not
    // write out buffered output, hence the flush before it.
    std::_Exit(rc);
  }
} lockHelperMode;

// Owns one helper process. After WaitReady a test ends it with Finish for an orderly release, or
// with Kill to imitate a crash.
class TSecondInstance {
public:
  TSecondInstance(const QString &mode) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(HelperVariable), mode);
    FProcess.setProcessEnvironment(env);
    FProcess.start(QCoreApplication::applicationFilePath(), {});
  }
  // Reached with a live process when a failed ASSERT leaves the test early; killing it keeps its
  // lock from disturbing later tests.
  ~TSecondInstance() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }
  // Returns false when 10 seconds pass without output or the process ends before writing a full
  // line.
  bool WaitReady() {
    while (!FProcess.canReadLine())
      if (!FProcess.waitForReadyRead(10000))
        return false;
    return FProcess.readLine().trimmed() == "ready";
  }
  // Lets the instance release and end normally.
  int Finish() {
    FProcess.closeWriteChannel();
    FProcess.waitForFinished(10000);
    return FProcess.exitCode();
  }
  // Gives the helper no chance to unlock, unlike Finish.
  void Kill() {
    FProcess.kill();
    FProcess.waitForFinished(10000);
  }

private:
  QProcess FProcess;
};

// Tests that save add a suffix such as "Layout" or "Killed", which keeps their stored items and
// lock names apart.
QString RepositoryKey() {
  return QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository");
}

TEST(MetaRepository, SavesDatabasesAsNumberedItemsWithCount) {
  TMetaRepository repository;
  repository.SetKeyPath(RepositoryKey() + QStringLiteral("Layout"));
  TManagerDatabase *a = repository.RegisterDatabase();
  a->SetAlias(QStringLiteral("Shop"));
  a->SetName(QStringLiteral("shop"));
  a->SetHost(QStringLiteral("db.example"));
  a->SetPort(QStringLiteral("3307"));
  a->SetLogin(QStringLiteral("admin"));
  // Contains separators used in connection strings and paths, so the round trip fails if the text
  // is split or cut anywhere.
  a->SetPassword(QStringLiteral("pa:ss@w/rd"));
  a->setProperty("DBConnectionType", int(dbctSSH));
  a->setProperty("LimitRecords", 250);
  TToDoItem *todo = a->ToDoItems()->Add();
  todo->SetAction(QStringLiteral("add index"));
  todo->SetPriority(-3);
  TManagerDatabase *b = repository.RegisterDatabase();
  b->SetAlias(QStringLiteral("Archive"));
  ASSERT_TRUE(repository.Save()) << repository.LastError().toStdString();

  TRegistry reg;
  const QString dbKey = RepositoryKey() + QStringLiteral("Layout\\Databases");
  ASSERT_TRUE(reg.OpenKeyReadOnly(dbKey));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count")), 2);
  QStringList keys = reg.KeyNames();
  keys.sort();
  // Sorted first, so the check does not depend on the order in which the registry lists its keys.
  EXPECT_EQ(keys, (QStringList{QStringLiteral("Item0"), QStringLiteral("Item1")}));
  ASSERT_TRUE(reg.OpenKeyReadOnly(dbKey + QStringLiteral("\\Item0")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Alias")), QStringLiteral("Shop"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("shop"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Port")), QStringLiteral("3307"));
  // Enumerations are stored by name, although the property was set from an integer.
  EXPECT_EQ(reg.ReadString(QStringLiteral("DBConnectionType")), QStringLiteral("dbctSSH"));
  // The password has no plain value; what is stored under the other name must be filled and must
  // not contain its first characters.
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Password")));
  const QString stored = reg.ReadString(QStringLiteral("EncryptedPassword"));
  EXPECT_FALSE(stored.isEmpty());
  EXPECT_FALSE(stored.contains(QStringLiteral("pa:ss")));
  // A nested list repeats the layout one level down, with its own Count.
  ASSERT_TRUE(reg.OpenKeyReadOnly(dbKey + QStringLiteral("\\Item0\\ToDoItems")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count")), 1);
  ASSERT_TRUE(reg.OpenKeyReadOnly(dbKey + QStringLiteral("\\Item1")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Alias")), QStringLiteral("Archive"));
  reg.CloseKey();

  TMetaRepository loaded;
  loaded.SetKeyPath(RepositoryKey() + QStringLiteral("Layout"));
  ASSERT_TRUE(loaded.Load()) << loaded.LastError().toStdString();
  ASSERT_EQ(loaded.Databases()->Count(), 2);
  TManagerDatabase *la = loaded.Databases()->GetItems(0);
  EXPECT_EQ(la->Alias(), QStringLiteral("Shop"));
  EXPECT_EQ(la->Name(), QStringLiteral("shop"));
  EXPECT_EQ(la->Host(), QStringLiteral("db.example"));
  EXPECT_EQ(la->Login(), QStringLiteral("admin"));
  EXPECT_EQ(la->Password(), QStringLiteral("pa:ss@w/rd"));
  EXPECT_EQ(la->DBConnectionType(), dbctSSH);
  EXPECT_EQ(la->property("LimitRecords").toInt(), 250);
  ASSERT_EQ(la->ToDoItems()->Count(), 1);
  EXPECT_EQ(la->ToDoItems()->GetItems(0)->Action(), QStringLiteral("add index"));
  EXPECT_EQ(la->ToDoItems()->GetItems(0)->Priority(), -3);
  EXPECT_EQ(loaded.Databases()->GetItems(1)->Alias(), QStringLiteral("Archive"));
  // Filling the objects from storage must not count as an edit.
  EXPECT_FALSE(la->Modified());

  // fewer registrations leave no stale items behind
  loaded.Databases()->Delete(0);
  // With the first entry gone, "Archive" moves from Item1 to Item0, so the save has to remove
  // Item1 as well as write Count 1.
  ASSERT_TRUE(loaded.Save());
  ASSERT_TRUE(reg.OpenKeyReadOnly(dbKey));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count")), 1);
  EXPECT_EQ(reg.KeyNames(), QStringList{QStringLiteral("Item0")});
}

TEST(MetaRepository, AssignCopiesRegistrationsAndStorageSettings) {
  TMetaRepository source;
  source.SetKeyPath(RepositoryKey());
  source.KeyWords()->Add(QStringLiteral("SELECT"));
  TManagerDatabase *db = source.RegisterDatabase();
  db->SetAlias(QStringLiteral("Shop"));
  db->SetPassword(QStringLiteral("pw"));
  // Opened on purpose: with a closed source, the check that the copy is inactive would prove
  // nothing.
  db->Connect();
  TMetaRepository copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.KeyPath(), RepositoryKey());
  ASSERT_EQ(copy.Databases()->Count(), 1);
  TManagerDatabase *c = copy.Databases()->GetItems(0);
  EXPECT_NE(c, db);
  EXPECT_EQ(c->Alias(), QStringLiteral("Shop"));
  EXPECT_EQ(c->Password(), QStringLiteral("pw"));
  EXPECT_FALSE(c->Active()); // a copy has its own session, not yet open
  // The copied registration must point to its new owner, not to the repository it came from.
  EXPECT_EQ(c->Repository(), &copy);
  EXPECT_EQ(copy.KeyWords()->Count(), 1);
  db->Disconnect();
}

TEST(MetaRepository, LockNameFollowsTheKeyPath) {
  TMetaRepository repository;
  repository.SetKeyPath(QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository"));
  // Backslashes turn into underscores; the one that starts the path causes the double underscore
  // after LOCK.
  EXPECT_EQ(repository.LockName(),
            QStringLiteral("Vantix_REGISTRY_LOCK__Software_Vantix_Tessaly_Repository"));
}

TEST(MetaRepository, SaveWaitsForAnotherInstanceAndLosesNothing) {
  TMetaRepository repository;
  repository.SetKeyPath(RepositoryKey() + QStringLiteral("Contended"));
  repository.RegisterDatabase()->SetAlias(QStringLiteral("First"));
  ASSERT_TRUE(repository.Save());
  // Left unsaved, so "Second" exists in memory while storage still says "First".
  repository.Databases()->GetItems(0)->SetAlias(QStringLiteral("Second"));

  TSecondInstance other(QStringLiteral("mutex:") + repository.LockName());
  ASSERT_TRUE(other.WaitReady());
  // The helper keeps the lock throughout, so a short wait makes the expected failures come
  // quickly.
  repository.SetLockTimeoutMs(100);
  EXPECT_FALSE(repository.Save());
  EXPECT_TRUE(repository.LastError().contains(QStringLiteral("locked by another instance")));
  // A Load that cannot get the lock must fail before it replaces the registrations in memory.
  EXPECT_FALSE(repository.Load());
  EXPECT_EQ(repository.Databases()->GetItems(0)->Alias(), QStringLiteral("Second")); // kept

  TMetaRepository onDisk;
  onDisk.SetKeyPath(repository.KeyPath());
  onDisk.SetLockTimeoutMs(100);
  EXPECT_FALSE(onDisk.Load());

  // Exit code 0 also confirms that the helper really had the mutex.
  EXPECT_EQ(other.Finish(), 0);
  repository.SetLockTimeoutMs(5000);
  ASSERT_TRUE(repository.Save());
  ASSERT_TRUE(onDisk.Load());
  EXPECT_EQ(onDisk.Databases()->GetItems(0)->Alias(), QStringLiteral("Second"));
}

TEST(MetaRepository, KilledInstanceReleasesTheRepositoryLock) {
  TMetaRepository repository;
  repository.SetKeyPath(RepositoryKey() + QStringLiteral("Killed"));
  TSecondInstance other(QStringLiteral("mutex:") + repository.LockName());
  ASSERT_TRUE(other.WaitReady());
  repository.SetLockTimeoutMs(50);
  EXPECT_FALSE(repository.Save());
  // Nothing unlocks here, so the next Save can succeed only if the lock ends with the process that
  // held it.
  other.Kill();
  EXPECT_TRUE(repository.Save()) << repository.LastError().toStdString();
}

TEST(RegistrationHold, AnotherInstanceHoldingIsLockedOutside) {
  const QString alias = QStringLiteral("Shop \\ a/b %x");
  TManagerDatabase db;
  db.SetAlias(alias);
  // The backslash becomes an underscore, while slash, blank and percent sign stay in the hold
  // name.
  EXPECT_EQ(db.HoldName(), QStringLiteral("Sync semaphore for TManagerDatabase Shop _ a/b %x"));
  TSecondInstance other(QStringLiteral("hold:") + alias);
  ASSERT_TRUE(other.WaitReady());
  // The helper already holds the registration, yet the answer is false until this object has a
  // hold of its own.
  EXPECT_FALSE(db.IsDatabaseLockedOutside()); // holds nothing itself
  // Holds are counted, so two locks need two unlocks before the registration is free.
  db.LockDatabase();
  db.LockDatabase();
  EXPECT_EQ(db.LockCount(), 2);
  EXPECT_TRUE(db.IsDatabaseLockedOutside());
  EXPECT_EQ(other.Finish(), 0);
  // The two holds of this object remain, and they do not count as outside ones.
  EXPECT_FALSE(db.IsDatabaseLockedOutside());
  db.UnlockDatabase();
  db.UnlockDatabase();
  EXPECT_EQ(db.LockCount(), 0);
  EXPECT_FALSE(db.IsDatabaseLockedOutside());
}

TEST(RegistrationHold, KilledHolderDoesNotKeepTheRegistrationHeld) {
  const QString alias = QStringLiteral("Killed holder");
  TManagerDatabase db;
  db.SetAlias(alias);
  // Needed first, because the outside check reports false for an object that holds nothing.
  db.LockDatabase();
  {
    TSecondInstance other(QStringLiteral("hold:") + alias);
    ASSERT_TRUE(other.WaitReady());
    EXPECT_TRUE(db.IsDatabaseLockedOutside());
    other.Kill();
  }
  EXPECT_FALSE(db.IsDatabaseLockedOutside());
  // the dead holder's file is gone, only this holder's remains
  const QDir folder(CrossProcessLockFolder() + QStringLiteral("/holds/") +
                    EscapeLockName(db.HoldName()));
  // Holders keep one file apiece in a folder named after the escaped hold name, and releasing the
  // hold removes it.
  EXPECT_EQ(folder.entryList(QDir::Files).size(), 1);
  db.UnlockDatabase();
  EXPECT_EQ(folder.entryList(QDir::Files).size(), 0);
}

TEST(RegistrationHold, TwoObjectsInOneProcessSeeEachOther) {
  TManagerDatabase a, b, c;
  a.SetAlias(QStringLiteral("Same"));
  b.SetAlias(QStringLiteral("Same"));
  c.SetAlias(QStringLiteral("Other"));
  a.LockDatabase();
  b.LockDatabase();
  c.LockDatabase();
  // "Outside" means outside this object, not outside the process; c has another alias and is
  // unaffected.
  EXPECT_TRUE(a.IsDatabaseLockedOutside());
  EXPECT_TRUE(b.IsDatabaseLockedOutside());
  EXPECT_FALSE(c.IsDatabaseLockedOutside());
  b.UnlockDatabase();
  EXPECT_FALSE(a.IsDatabaseLockedOutside());
}

TEST(RegistrationHold, HostHoldsWorkTheSameWay) {
  TMetaHost a, b;
  a.SetName(QStringLiteral("db.example"));
  b.SetName(QStringLiteral("db.example"));
  a.LockHost();
  EXPECT_FALSE(a.IsHostLockedOutside());
  b.LockHost();
  EXPECT_TRUE(a.IsHostLockedOutside());
  b.UnlockHost();
  EXPECT_FALSE(a.IsHostLockedOutside());
}

TEST(RegistrationHold, LockNamesAreEscapedIntoOneFileName) {
  EXPECT_EQ(EscapeLockName(QStringLiteral("a/b c")), QStringLiteral("a%2Fb%20c"));
  // Left as it is, this name would mean the parent folder.
  EXPECT_EQ(EscapeLockName(QStringLiteral("..")), QStringLiteral("%2E%2E"));
  // Long names must be shortened, yet two that differ in the last of 300 characters still have to
  // give different results.
  EXPECT_NE(EscapeLockName(QString(300, QLatin1Char('x'))),
            EscapeLockName(QString(299, QLatin1Char('x')) + QLatin1Char('y')));
  // Escaping alone would turn 300 slashes into 900 characters, so the limit of 200 has to apply
  // after escaping.
  EXPECT_LE(EscapeLockName(QString(300, QLatin1Char('/'))).size(), 200);
}

} // namespace
