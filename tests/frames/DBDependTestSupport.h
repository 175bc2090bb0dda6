#pragma once

// The database-bound windows as the program has them: the MySQL server kind
// with its window keys below a key of the test, settings at their defaults,
// a repository of registrations in a registry file of the test's own, and
// scripted answers to the message dialogs. Registrations point at the
// sandbox MariaDB, which must be running.

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "foundation/forms/krDialogs.h"
#include "frames/BaseDBDependF.h"
#include "metadata/MySQLMeta.h"
#include "metadata/ServObjMeta.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "shell/WizardWithTemplateF.h"

#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TemplateFiles.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

inline void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

class TDBDependTestServer : public TMyServer {
public:
  QString GetFormsKey() override { return QStringLiteral("\\Software\\Vantix\\ObjTest\\Forms"); }
};

// The answers to the message dialogs, in order (Cancel, else OK, when none
// is left); every dialog shown is recorded with its text.
struct TScriptedDialogs {
  std::deque<int> Answers;
  QStringList Shown;
  // Answers a dialog of a kind of its own first (true when it did).
  std::function<bool(QDialog *)> Special;

  void Install() {
    SetDialogRunHook([this](QDialog *dialog) {
      if (Special && Special(dialog))
        return;
      auto *form = qobject_cast<TMessageForm *>(dialog);
      Shown << (form ? form->Model().Message : dialog->windowTitle());
      int result = mrOk;
      if (!Answers.empty()) {
        result = Answers.front();
        Answers.pop_front();
      } else if (form && form->Model().CancelIndex >= 0) {
        result = form->Model().CancelResult();
      }
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  ~TScriptedDialogs() { SetDialogRunHook({}); }
};

// The process-wide host list as a test found it: hosts disconnected and
// gone, no registered databases behind it.
inline void ResetHostList() {
  TServObjHostList &hosts = HostList();
  for (int i = 0; i < hosts.Count(); ++i)
    if (hosts.Items(i)->Active())
      hosts.Items(i)->Disconnect();
  hosts.Clear();
  hosts.SetAllDatabases(nullptr);
}

class DBDependTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestAppConsts();
    ShellHooks() = TShellHooks();
    SetShellSettings(nullptr);
    FSettings = std::make_unique<TMyAppSettings>();
    SetAppSettings(FSettings.get());
    FServerKind = std::make_unique<TDBDependTestServer>();
    FRepository = std::make_unique<TMyRepository>();
    FServerKind->InitMainRepository(FRepository.get());
    ShellHooks().CurrentDatabase = [this] { return FCurrent.data(); };
    ShellHooks().SetCurrentDatabase = [this](TManagerDatabase *db) { FCurrent = db; };
    DBDependLinks() = TDBDependLinks();
    // The window list, which the editors look each other up in.
    FManager = std::make_unique<TWindowsManager>();
    SetWindowsManager(FManager.get());
    ShellHooks().AddWindow = [this](QWidget *w) { FManager->AddWindow(w); };
    ShellHooks().RemoveWindow = [this](QWidget *w) { FManager->RemoveWindow(w); };
    Dialogs.Install();
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, WhyNot)) << WhyNot.toStdString();
  }

  void TearDown() override {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (TManagerDatabase *db : TfmBaseDBDepend::RegisteredDatabases())
      if (db->Active())
        db->Disconnect();
    // The host list lives for the process: hosts a test made (or that its
    // registrations lent their host to) would answer the next test's lookups.
    ResetHostList();
    DBDependLinks() = TDBDependLinks();
    SetWindowsManager(nullptr);
    FManager.reset();
    FServerKind->InitMainRepository(nullptr);
    FRepository.reset();
    FServerKind.reset();
    SetAppSettings(nullptr);
    FSettings.reset();
    ShellHooks() = TShellHooks();
  }

  TMyAppSettings &Settings() { return *FSettings; }
  TMyRepository &Repository() { return *FRepository; }

  // A registration of a database of the sandbox server.
  TMyDatabase *Register(const QString &alias, const QString &name) {
    auto *db = qobject_cast<TMyDatabase *>(FRepository->Databases()->Add());
    db->SetAlias(alias);
    db->SetName(name);
    db->SetHost(Sandbox.Host);
    db->SetPort(QString::number(Sandbox.Port));
    db->SetLogin(Sandbox.User);
    db->SetPassword(Sandbox.Password);
    return db;
  }
  TMyDatabase *Connected(const QString &alias, const QString &name) {
    TMyDatabase *db = Register(alias, name);
    EXPECT_TRUE(db->Connect());
    return db;
  }
  // A registration that never connects (a closed port of this machine).
  TMyDatabase *RegisterOffline(const QString &alias) {
    auto *db = qobject_cast<TMyDatabase *>(FRepository->Databases()->Add());
    db->SetAlias(alias);
    db->SetName(alias);
    db->SetHost(QStringLiteral("127.0.0.1"));
    db->SetPort(QStringLiteral("1"));
    return db;
  }

  static void Process() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Loads a template as the user does: Load Template of the Templates menu,
  // the file chosen in its dialog. The messages shown meanwhile.
  QStringList LoadTemplateAsUser(TfmWizardWithTemplate *w, const QString &file) {
    Dialogs.Shown.clear();
    Dialogs.Special = [file](QDialog *dialog) {
      return tessaly::test::ChooseFileIn(dialog, file);
    };
    Dialogs.Install();
    EXPECT_TRUE(w->pmTemplates()->actions().contains(w->aLoadTemplate()));
    EXPECT_TRUE(w->aLoadTemplate()->isEnabled());
    w->aLoadTemplate()->trigger();
    Process();
    Dialogs.Special = {};
    return Dialogs.Shown;
  }

  tessaly::test::MySqlServer Sandbox;
  QString WhyNot;
  TScriptedDialogs Dialogs;
  QPointer<TManagerDatabase> FCurrent;

private:
  TRegistryFileScope FRegistry;
  std::unique_ptr<TMyAppSettings> FSettings;
  std::unique_ptr<TDBDependTestServer> FServerKind;
  std::unique_ptr<TMyRepository> FRepository;
  std::unique_ptr<TWindowsManager> FManager;
};
