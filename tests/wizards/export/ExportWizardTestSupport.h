#pragma once

// What the export wizard's window tests share: waiting for a run while the
// events are processed, and the application the wizard needs (settings in a
// scratch registry, the class factory with a data export wizard of the
// test's choice), whose wizards are closed after each test.

#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "shell/AppShellSettings.h"
#include "tests/support/SettingsTestSupport.h"
#include "wizards/export/CustomExportF.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace export_test {

using tessaly::test::WaitUntil;

// Wizard: the data export wizard class the factory makes.
template <class Wizard> class ExportWizardFixture : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestAppConsts();
    Registry = std::make_unique<TRegistryFileScope>();
    Server = std::make_unique<TMyServer>();
    if (!ClassFactory()) {
      Factory = std::make_unique<TMyClassFactory>();
      SetClassFactory(Factory.get());
    }
    MyClassFactory()->DataExportWizard.template Register<Wizard>();
    Settings = std::make_unique<TMyAppSettings>();
    SetAppSettings(Settings.get());
    SetShellSettings(std::make_unique<TAppShellSettings>());
  }
  void TearDown() override {
    CloseWizards();
    MyClassFactory()->DataExportWizard.Unregister();
    SetAppSettings(nullptr);
    if (Factory)
      SetClassFactory(nullptr);
  }
  // Each wizard still open, once its run has ended.
  static void CloseWizards() {
    QList<QPointer<TfmCustomExport>> wizards;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmCustomExport *>(w))
        wizards << wizard;
    for (const QPointer<TfmCustomExport> &wizard : wizards)
      if (wizard) {
        wizard->WaitThread();
        delete wizard.data();
      }
  }

  std::unique_ptr<TRegistryFileScope> Registry;
  std::unique_ptr<TMyServer> Server;
  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<TMyAppSettings> Settings;
};

} // namespace export_test
