// Test entry point of every test executable.
//
// Runs under Qt's offscreen platform with a QApplication, so that window
// tests can create widgets, and points the per-user registry store at a
// throwaway file so that no test ever touches the user's own settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>

#include <cstdlib>

namespace {

// Every test starts with no key held. A key click of Qt's test library with
// a modifier (Ctrl+Enter) ends on the modifier's release, which reports the
// modifier itself; the application keeps that as the keys held, and a later
// test's current-row change in a grid read it as Ctrl held (the row added to
// the selection instead of replacing it).
class TReleaseHeldKeys : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override {
    if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
      return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&release);
    QCoreApplication::instance()->notify(QCoreApplication::instance(), &release);
  }
};

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/tessaly-test-XXXXXX"));
  if (qEnvironmentVariableIsEmpty("TESSALY_REGISTRY"))
    qputenv("TESSALY_REGISTRY", scratch.filePath(QStringLiteral("registry.sqlite")).toUtf8());
  qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toUtf8());
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
  }

  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tessaly-tests"));
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TReleaseHeldKeys);
  return RUN_ALL_TESTS();
}
