/*
 * Sets up the state an explorer benchmark runs against and shows the window at the end of
 * construction. The struct owns the settings, server and repository, while the process-wide
 * accessors are handed plain pointers to them, so the order of set-up and release matters. A
 * benchmark adds databases with Register, then works with Explorer; the current database passes
 * through the shell hooks into Current.
 */
#pragma once

// The explorer benchmarks' world: the program's process-wide objects the
// MySQL explorer reads (settings, server kind, repository) and the explorer
// window itself, offscreen, with registrations on the benchmark server.

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/MyVantixAppConsts.h"
#include "appcore/ToolOptions.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/AppShellSettings.h"
#include "shell/ShellHooks.h"
#include "explorer/MyInspF.h"

#include "bench/BenchServer.h"

#include <QCoreApplication>

#include <memory>

namespace bench {

struct TExplorerWorld {
  TExplorerWorld() {
    CreateAppConsts<TMyVantixAppConsts>();
    Settings = std::make_unique<TMyAppSettings>();
    SetAppSettings(Settings.get());
    SetShellSettings(std::make_unique<TAppShellSettings>());
    Server = std::make_unique<TMyServer>();
    Repository.reset(Server->CreateRepository(nullptr));
    Server->InitMainRepository(Repository.get());
    ShellHooks().CurrentDatabase = [this] { return Current; };
    ShellHooks().SetCurrentDatabase = [this](TManagerDatabase *db) { Current = db; };
    // Set before the form exists, so that whatever the form reads while it is built already has
    // hosts switched off.
    Settings->DBExplorer()->SetShowHosts(false);
    Explorer = CreateForm<TfmDBExplorer>();
    Explorer->resize(320, 600);
    Explorer->show();
  }
  ~TExplorerWorld() {
    Explorer->Free();
    // No event loop runs here to carry out deferred deletions, so they are flushed by hand, for
    // every object, while the repository and server still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < Repository->Databases()->GetCount(); ++i)
      if (Repository->Databases()->GetItems(i)->Active())
        Repository->Databases()->GetItems(i)->Disconnect();
    // The server is told to let go of the repository before it is destroyed.
    Server->InitMainRepository(nullptr);
    Repository.reset();
    Server.reset();
    SetShellSettings(nullptr);
    SetAppSettings(nullptr);
  }
  TMyDatabase *Register(const QString &alias, const QByteArray &database) {
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(alias);
    db->SetName(QString::fromUtf8(database));
    db->SetHost(QString::fromUtf8(gServer.host));
    db->SetPort(QString::number(gServer.port));
    db->SetLogin(QString::fromUtf8(gServer.user));
    db->SetPassword(QString::fromUtf8(gServer.password));
    return db;
  }

  // Not reset in the destructor's body: it goes with the members afterwards, once
  // SetAppSettings(nullptr) has run.
  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<TMyServer> Server;
  std::unique_ptr<TMetaRepository> Repository;
  TManagerDatabase *Current = nullptr;
  TfmDBExplorer *Explorer = nullptr;
};

} // namespace bench
