#pragma once

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"

#include "tests/support/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// A server kind whose settings are the test's own tree.
class TSettingsTestServer : public TMyServer {
public:
  QObject *Root = nullptr;

protected:
  QObject *SettingsRoot() override { return Root; }
};

// Each settings test has a registry store of its own, the program's
// application constants and a MySQL server kind (no server is reached).
class AppSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestAppConsts();
    FServer = std::make_unique<TSettingsTestServer>();
  }
  void TearDown() override { FServer.reset(); }

  static QString AppKey() { return QStringLiteral("\\Software\\Vantix\\Tessaly"); }

  // A settings object as start-up creates it.
  static std::unique_ptr<TMyAppSettings> NewSettings() {
    auto settings = std::make_unique<TMyAppSettings>();
    settings->SetKeyPath(AppKey());
    return settings;
  }

  // Writes a REGEDIT4 store below the application key: each pair is a key
  // (relative to the application key, "" for the key itself) and its value
  // lines.
  static void WriteStore(std::initializer_list<std::pair<const char *, const char *>> Keys) {
    QByteArray text = "REGEDIT4\r\n";
    for (const auto &[key, values] : Keys) {
      text += "\r\n[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly";
      if (*key)
        text += QByteArray("\\") + key;
      text += "]\r\n" + QByteArray(values) + "\r\n";
    }
    ImportRegistryBytes(text);
  }

  TRegistryFileScope FRegistry;
  std::unique_ptr<TSettingsTestServer> FServer;
};
