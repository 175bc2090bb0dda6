// An error that escapes a command of the running program: shown in the error
// box, and the program goes on. The program runs as a child process, so that
// an error that ended it shows here as a failure.

#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessaly::test;

TEST(ProgramErrors, AnErrorEscapingACommandIsShownOnceAndTheProgramGoesOn) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir().mkpath(dir.filePath("run"));
  QFile::setPermissions(dir.filePath("run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // What the server answers the statement the failing command sends.
  const QString refused = db.Exec("SELECT * FROM no_such_table");
  ASSERT_FALSE(refused.isEmpty());

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TESSALY_REGISTRY", dir.filePath("registry.sqlite"));
  env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(TESSALY_ERRORHANDLER_TESTPROG), {db.Name()});
  ASSERT_TRUE(program.waitForStarted(15000)) << program.errorString().toStdString();
  ASSERT_TRUE(program.waitForFinished(180000));
  const QString out = QString::fromUtf8(program.readAllStandardOutput());
  const QString err = QString::fromUtf8(program.readAllStandardError());
  const QString context = "output:\n" + out + "\nerrors:\n" + err;

  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << context.toStdString();
  EXPECT_EQ(program.exitCode(), 0) << context.toStdString();
  const QString box = "box 1 ERROR 1146 (42S02): " + refused;
  const QStringList expected = {"step key",   box,
                                "step click", box,
                                "step timer", "box 1 tick error 1",
                                "step after", "command taken",
                                "alive",      "step quit",
                                "exit"};
  EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts).join('\n').toStdString(),
            expected.join('\n').toStdString())
      << err.toStdString();
  // The errors raised while the box was up, and while the program ended, are
  // written out instead of shown.
  for (const char *written : {"tick error 2", "tick error 3", "error while the program ends"})
    EXPECT_TRUE(err.contains(written)) << written << "\n" << err.toStdString();
}
