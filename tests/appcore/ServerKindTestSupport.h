#pragma once

// A MySQL server kind that reads an application settings tree of its own,
// at its defaults, kept in a registry file of the test's own.

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/ToolOptions.h"

#include "tests/support/SettingsTestSupport.h"

class TSettingsServer : public TMyServer {
public:
  TMyAppSettings &Settings() { return *FSettings; }

protected:
  QObject *SettingsRoot() override { return FSettings.get(); }

private:
  struct TAppConsts {
    TAppConsts() { EnsureTestAppConsts(); }
  } FAppConsts;
  TRegistryFileScope FRegistry;
  std::unique_ptr<TMyAppSettings> FSettings = std::make_unique<TMyAppSettings>();
};
