#pragma once

// Shared by the tests of the main window, its window manager and its tools:
// a registry store of the test's own, the MySQL server kind with a
// repository, the application settings with the framework reading them, a
// child window whose answers the test sets, and a recorder that answers the
// message dialogs.

#include "ShellTestSupport.h"

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/AppShellSettings.h"
#include "shell/BaseChildF.h"
#include "shell/MainEntryPoints.h"
#include "tests/support/SettingsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <memory>

// A child window with the answers a test gives it.
class TfmTestWindow : public TfmBaseChild {
  Q_OBJECT
public:
  explicit TfmTestWindow(const QString &caption = QStringLiteral("window"), int objectType = 1)
      : FObjectType(objectType) {
    setWindowTitle(caption);
    resize(200, 120);
  }
  int ObjectType() const override { return FObjectType; }
  bool GetIsModified() const override { return Modified; }
  bool CloseQuery() override {
    ++Asked;
    if (OnCloseQuery)
      OnCloseQuery();
    return !Refuse;
  }
  bool HasStoredSettings() const override { return false; }
  // A window made outside the window base's own path is finished by showing.
  static TfmTestWindow *Make(const QString &caption = QStringLiteral("window"), int type = 1) {
    auto *w = CreateForm<TfmTestWindow>(caption, type);
    w->show();
    return w;
  }

  bool Modified = false;
  bool Refuse = false;
  int Asked = 0;
  std::function<void()> OnCloseQuery;

private:
  int FObjectType;
};

// Answers every message dialog that runs: records its text and check box,
// ticks the box when asked, and closes it with the scripted result.
class TDialogRecorder {
public:
  explicit TDialogRecorder(int answer = mrOk, bool tickCheckBox = false)
      : FAnswer(answer), FTick(tickCheckBox) {
    SetDialogRunHook([this](QDialog *dialog) {
      auto *form = qobject_cast<TMessageForm *>(dialog);
      Texts << (form ? form->Model().Message : dialog->windowTitle());
      CheckCaptions << (form ? form->Model().CheckCaption : QString());
      QTimer::singleShot(0, dialog, [this, dialog, form] {
        if (form && form->CheckBox() && FTick)
          form->CheckBox()->setChecked(true);
        dialog->done(FAnswer);
      });
    });
  }
  ~TDialogRecorder() { SetDialogRunHook(nullptr); }
  void SetAnswer(int answer, bool tick = false) {
    FAnswer = answer;
    FTick = tick;
  }

  QStringList Texts;
  QStringList CheckCaptions;

private:
  int FAnswer;
  bool FTick;
};

// The program's process-wide objects as start-up makes them, on a registry
// store of the test's own.
class MainWindowEnv : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    EnsureTestAppConsts();
    Registry = std::make_unique<TRegistryFileScope>();
    Server = std::make_unique<TMyServer>();
    Repository.reset(Server->CreateRepository(nullptr));
    Server->InitMainRepository(Repository.get());
    Settings = std::make_unique<TMyAppSettings>();
    Settings->SetRootKey(HKEY_CURRENT_USER);
    Settings->SetKeyPath(Server->GetAppKeyPath());
    Settings->Confirmations()->SetAppExit(false);
    SetAppSettings(Settings.get());
    SetShellSettings(std::make_unique<TAppShellSettings>());
    ShellHooks().CurrentDatabase = [this] { return Current; };
    ShellHooks().SetCurrentDatabase = [this](TManagerDatabase *db) { Current = db; };
    MainEntryPoints() = TMainEntryPoints();
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<TVantixBaseForm *>(w))
        w->deleteLater();
    ProcessEvents();
    for (int i = 0; Repository && i < Repository->Databases()->GetCount(); ++i)
      if (Repository->Databases()->GetItems(i)->Active())
        Repository->Databases()->GetItems(i)->Disconnect();
    MainEntryPoints() = TMainEntryPoints();
    SetShellSettings(nullptr);
    SetAppSettings(nullptr);
    Settings.reset();
    Repository.reset();
    Server.reset();
    Registry.reset();
    ShellTest::TearDown();
  }
  TMyDatabase *Register(const QString &alias, const QString &host = QStringLiteral("127.0.0.1"),
                        const QString &port = QStringLiteral("3306")) {
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(alias);
    db->SetName(QStringLiteral("mysql"));
    db->SetHost(host);
    db->SetPort(port);
    return db;
  }

  std::unique_ptr<TRegistryFileScope> Registry;
  std::unique_ptr<TMyServer> Server;
  std::unique_ptr<TMetaRepository> Repository;
  std::unique_ptr<TMyAppSettings> Settings;
  TManagerDatabase *Current = nullptr;
};
