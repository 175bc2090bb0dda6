#pragma once

// The program started in a test as main() starts it, with a registry and a
// runtime folder of its own, and databases of the sandbox registered in it.

#include "app/EntryPoints.h"
#include "app/Main.h"
#include "app/ModuleInit.h"
#include "appcore/BaseServer.h"
#include "appcore/MyAppSettings.h"
#include "explorer/BaseDBExplorerF.h"
#include "mainwindow/Main.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/registry/Registry.h"
#include "shell/MainEntryPoints.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// One fixture type for every test file of the program (a suite needs one
// fixture class).
namespace programtest {

class EntryPoints : public ::testing::Test {
protected:
  void SetUp() override {
    FOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    FOldRegistry = qgetenv("TESSALY_REGISTRY");
    QDir().mkpath(FDir.filePath("run"));
    QFile::setPermissions(FDir.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("run").toUtf8());
    qputenv("TESSALY_REGISTRY", FDir.filePath("registry.sqlite").toUtf8());
  }
  void TearDown() override {
    MainBlockHooks() = TMainBlockHooks();
    MainEntryPoints() = TMainEntryPoints();
    ExplorerEntryPoints() = TExplorerEntryPoints();
    CloseRegistryConnections();
    qputenv("XDG_RUNTIME_DIR", FOldRuntime);
    qputenv("TESSALY_REGISTRY", FOldRegistry);
  }

  // Starts the program as main() does; withMain runs while its main window
  // is open, which then closes as a user closes it.
  void StartProgram(const std::function<void(TfmMain *)> &withMain) {
    TModuleInitList modules(ProgramModules());
    modules.Initialize();
    InstallProgramWindows();
    TMainBlockHooks &hooks = MainBlockHooks();
    hooks.ShowFirstRunPreferences = [] { return true; };
    hooks.ShowSplash = nullptr;
    hooks.CreateMainWindow = [withMain, create = hooks.CreateMainWindow]() -> QObject * {
      auto *main = qobject_cast<TfmMain *>(create());
      EXPECT_NE(main, nullptr);
      if (!main)
        return nullptr;
      main->tmHideSplash()->stop();
      QPointer<TfmMain> open = main;
      withMain(main);
      GetMyAppSettings()->Confirmations()->SetAppExit(false);
      // A main window the test closed as a user does is not closed again.
      if (open && !open->property("closedByTest").toBool())
        main->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (open)
        open->Free();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return nullptr;
    };
    EXPECT_EQ(RunMainBlock(), 0);
    modules.Finalize();
  }

  QTemporaryDir FDir;
  QByteArray FOldRuntime, FOldRegistry;
};

// A database of the sandbox registered in the running program and connected
// (null when it does not connect).
inline TMyDatabase *RegisterConnected(const QString &alias,
                                      const tessaly::test::MySqlServer &sandbox,
                                      const tessaly::test::ScratchDatabase &scratch) {
  auto *db = qobject_cast<TMyDatabase *>(GetServerKind()->Repository()->RegisterDatabase());
  db->SetAlias(alias);
  db->SetName(scratch.Name());
  db->SetHost(sandbox.Host);
  db->SetPort(QString::number(sandbox.Port));
  db->SetLogin(sandbox.User);
  db->SetPassword(sandbox.Password);
  db->SetLoginPrompt(false);
  return db->Connect() ? db : nullptr;
}

} // namespace programtest

using programtest::EntryPoints;
using programtest::RegisterConnected;
