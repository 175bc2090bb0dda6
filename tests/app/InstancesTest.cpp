// Two instances of the program over one registry file and runtime folder:
// the single instance, and registrations changed in one reaching the other.

#include "tests/app/TestProgram.h"

#include "appcore/MyAppSettings.h"
#include "appcore/MyVantixAppConsts.h"

#include "tests/support/TestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Starts real program processes on a registry file and runtime folder inside one temporary
// directory and steers them with text commands, judging them by the lines they print and their
// exit codes. A test first stores the several-instances option through SetMultiInstances, then
// launches programs with Start or StartReady, since the option has to be in the file before they
// read it. The tests cover the single-instance guard, the passing of registration changes between
// two running programs, and a connection through SSH.
class Instances : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    QDir(FDir.path()).mkdir("run");
    // Owner-only access (0700) is what the XDG convention demands of a runtime directory.
    QFile::setPermissions(RuntimeDir(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QString RegistryFile() const { return FDir.filePath("registry.sqlite"); }
  QString RuntimeDir() const { return FDir.filePath("run"); }

  // Writes the option of several instances into the shared settings.
  void SetMultiInstances(bool on) {
    // The constants are created only when absent, so a later call in the same process reuses them;
    // the SSH test also reads its registry key from them.
    if (!GetAppConsts())
      CreateAppConsts<TMyVantixAppConsts>();
    // This sets the test process's own environment, so that the settings below go into the file
    // the programs are given in Start.
    qputenv("TESSALY_REGISTRY", RegistryFile().toUtf8());
    TMyAppSettings settings;
    settings.SetKeyPath("\\Software\\Vantix\\Tessaly");
    ASSERT_TRUE(settings.Load());
    settings.EnvPreferences()->SetMultiInstances(on);
    ASSERT_TRUE(settings.Save()) << settings.LastError().toStdString();
    CloseRegistryConnections();
  }
  std::unique_ptr<TTestProgram> Start() {
    auto program = std::make_unique<TTestProgram>(RegistryFile(), RuntimeDir());
    program->Start();
    return program;
  }
  // The check is an EXPECT because ASSERT cannot be used in a function that returns a value; the
  // caller gets the program even when it never became ready.
  std::unique_ptr<TTestProgram> StartReady() {
    auto program = Start();
    EXPECT_FALSE(program->WaitFor("ready").isEmpty()) << program->Output().join('\n').toStdString();
    return program;
  }

  // The programs are locals of the test bodies, so they are destroyed before this directory is
  // removed with the fixture.
  QTemporaryDir FDir;
};

TEST_F(Instances, SecondStartRaisesTheFirstAndLeavesWithoutWritingAnything) {
  SetMultiInstances(false);
  auto first = StartReady();
  // Taken once the first instance is ready, so what it writes while starting is already in the
  // snapshot.
  const QString before = DumpRegistry(RegistryFile());
  ASSERT_FALSE(before.isEmpty());
  // Start, not StartReady: this process should leave at the guard and never report ready.
  auto second = Start();
  EXPECT_EQ(second->WaitForExit(), 0);
  EXPECT_TRUE(second->Output().contains("step guard"));
  EXPECT_FALSE(second->Output().contains("step data modules"));
  EXPECT_FALSE(second->Output().contains("step application"));
  EXPECT_EQ(first->WaitFor("activated"), "activated restored");
  // Compared before quit is sent, so that nothing the first instance might store on leaving can
  // blur the result.
  EXPECT_EQ(DumpRegistry(RegistryFile()), before);
  first->Send("quit");
  EXPECT_EQ(first->WaitForExit(), 0);
}

TEST_F(Instances, WithSeveralInstancesAllowedBothRun) {
  SetMultiInstances(true);
  auto first = StartReady();
  auto second = StartReady();
  EXPECT_EQ(first->Send("list"), QStringList{"databases"});
  second->Send("quit");
  first->Send("quit");
  EXPECT_EQ(second->WaitForExit(), 0);
  EXPECT_EQ(first->WaitForExit(), 0);
}

TEST_F(Instances, GuardThatCannotStartIsReportedAndTheProgramRuns) {
  SetMultiInstances(false);
  // A folder with something in it now occupies the guard's path, so the guard cannot be created
  // there, nor the path cleared by a plain delete.
  ASSERT_TRUE(QDir().mkpath(RuntimeDir() + "/Tessaly/Brindle/blocked"));
  auto program = Start();
  EXPECT_FALSE(program->WaitFor("message Error creation of share memory area!").isEmpty());
  EXPECT_FALSE(program->WaitFor("ready").isEmpty());
  program->Send("quit");
  EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(Instances, GuardLeftByAnInstanceThatWasKilledIsTakenOver) {
  SetMultiInstances(false);
  auto killed = StartReady();
  killed->Kill();
  // Confirms that the killed process really left its guard behind; otherwise the next start would
  // prove nothing.
  ASSERT_TRUE(QFileInfo::exists(RuntimeDir() + "/Tessaly/Brindle"));
  auto next = StartReady();
  // A start turned away by the guard never gets to this step, so its presence shows that the guard
  // was taken over.
  EXPECT_TRUE(next->Output().contains("step data modules"));
  next->Send("quit");
  EXPECT_EQ(next->WaitForExit(), 0);
}

TEST_F(Instances, RegistrationsChangedInOneInstanceReachTheOther) {
  TESSALY_REQUIRE_MYSQL(server);
  SetMultiInstances(true);
  auto a = StartReady();
  auto b = StartReady();
  // User and password are filled in by one call, so a percent sign followed by a digit in the user
  // name is not taken for a place marker.
  const QString connection = QStringLiteral("%1 %2 mysql %3 %4")
                                 .arg(server.Host)
                                 .arg(server.Port)
                                 .arg(server.User, server.Password);
  a->Send("register one " + connection);
  // The change reaches B asynchronously, so B is questioned only after it has reported the sync.
  EXPECT_FALSE(b->WaitFor("synced").isEmpty());
  EXPECT_EQ(b->Send("list"), QStringList{"databases one"});
  a->Send("register two " + connection);
  EXPECT_FALSE(b->WaitFor("synced").isEmpty());
  a->Send("register three " + connection);
  EXPECT_FALSE(b->WaitFor("synced").isEmpty());
  EXPECT_EQ(b->Send("list"), QStringList{"databases one|two|three"});

  // Connected in B, deleted and changed in A: B keeps its connected ones.
  b->Send("connect two");
  a->Send("set two LimitRecords 5");
  EXPECT_FALSE(b->WaitFor("synced").isEmpty());
  // A stored 5, yet B still answers 1000, because its connected registration is not overwritten.
  EXPECT_EQ(b->Send("show two LimitRecords"), QStringList{"value 1000"});
  a->Send("delete two");
  EXPECT_FALSE(b->WaitFor("synced").isEmpty());
  a->Send("delete one");
  EXPECT_FALSE(b->WaitFor("synced").isEmpty());
  // B held one, two and three. The unconnected one is gone, while two, deleted in A but connected
  // here, stays behind the shared entries with a plus sign.
  EXPECT_EQ(b->Send("list"), QStringList{"databases three|+two"});

  // B follows A's order.
  a->Send("register four " + connection);
  EXPECT_FALSE(b->WaitFor("synced").isEmpty());
  // Moves index 1 to index 0: A's three, four becomes four, three. B takes over that order and
  // keeps its own two at the end.
  a->Send("move 1 0");
  EXPECT_FALSE(b->WaitFor("synced").isEmpty());
  EXPECT_EQ(a->Send("list"), QStringList{"databases four|three"});
  EXPECT_EQ(b->Send("list"), QStringList{"databases four|three|+two"});
  a->Send("quit");
  b->Send("quit");
  EXPECT_EQ(a->WaitForExit(), 0);
  EXPECT_EQ(b->WaitForExit(), 0);
}

TEST_F(Instances, AnSshRegistrationConnectsThroughTheStartedProgram) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  SetMultiInstances(false);
  // The program's SSH engine trusts the sandbox sshd's host key.
  QFile hostKey(ssh.HostKeyFile);
  ASSERT_TRUE(hostKey.open(QIODevice::ReadOnly));
  // A public key line holds type, key and an optional comment, separated by spaces; only the first
  // two are used.
  const QList<QByteArray> key = hostKey.readAll().trimmed().split(' ');
  const QString knownHosts = FDir.filePath("known_hosts");
  QFile known(knownHosts);
  ASSERT_TRUE(known.open(QIODevice::WriteOnly));
  known.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " + key.value(0) +
              " " + key.value(1) + "\n");
  // Closing flushes the entry to disk before the program is started.
  known.close();
  {
    TRegistry registry(KEY_ALL_ACCESS, RegistryFile());
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(GetAppConsts()->GetSSHKey(), true));
    registry.WriteString(QStringLiteral("KnownHostsFile"), knownHosts);
  }
  CloseRegistryConnections();
  auto program = StartReady();
  program->Send(QStringLiteral("register tunnel %1 %2 mysql %3 %4")
                    .arg(server.Host)
                    .arg(server.Port)
                    .arg(server.User, server.Password));
  // The tunnel settings are added to the existing registration and must be in place before the
  // connect command.
  program->Send(QStringLiteral("ssh tunnel %1 %2 %3 %4")
                    .arg(ssh.Host)
                    .arg(ssh.Port)
                    .arg(ssh.User, ssh.Password));
  program->Send("connect tunnel");
  // The plus sign marks a connected database, so this answer shows that the connection came up.
  EXPECT_EQ(program->Send("list"), QStringList{"databases +tunnel"});
}

} // namespace
