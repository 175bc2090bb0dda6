#include "app/Main.h"

#include "appcore/DDLCommitHook.h"
#include "appcore/GlobalDm.h"
#include "foundation/localization/QLanguageSource.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "compare/MySqlScript.h"
#include "dataaccess/direct/SSHFwd.h"
#include "sqlwindows/MySQLScriptF.h"
#include "frames/CommonFunx.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/registry/Registry.h"
#include "options/ThemeApplication.h"
#include "shell/AppShellSettings.h"
#include "shell/BaseF.h"
#include "shell/ImagesDm.h"
#include "shell/ShellHooks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTextStream>
#include <QUrl>
#include <QWidget>

namespace {

// The process-wide objects of unit Main.
TMyServer *GServerKind = nullptr;
TMyClassFactory *GClassFactory = nullptr;
TMyAppSettings *GAppSettings = nullptr;

// The name of the single-instance guard (not the program file's name, so
// that every build of the program finds the others).
const QString InstanceGuardName = QStringLiteral("Brindle");
constexpr int SplashCloseDelayMs = 20000;
constexpr int SplashGaugeSteps = 5;

// Why the settings store cannot be opened (not a database, no rights to it);
// empty when it can.
QString UnreadableStoreError() {
  try {
    TRegistry reg(KEY_READ);
    reg.KeyExists(QStringLiteral("\\Software"));
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

void Trace(const char *step) {
  if (MainBlockHooks().Trace)
    MainBlockHooks().Trace(QLatin1String(step));
}

// The window framework reaches the data module through its hooks.
void ConnectShellToDataModule(TdmGlobal *dm) {
  TShellHooks &hooks = ShellHooks();
  hooks.LanguageSource = [dm]() -> TQCustomLanguageSource * { return dm->LangSource(); };
  dm->LangSource()->OnUnreadableTexts = [](TQLanguageSource *, const QString &file,
                                           const QStringList &entries) {
    ReportUnreadableLanguageTexts(file, entries);
  };
  hooks.GlobalUpdateComponents = [dm](QObject *component) {
    dm->GlobalUpdateComponents(component);
  };
  hooks.GlobalUpdateComponentsFont = [dm](QWidget *control, TManagerDatabase *db) {
    dm->GlobalUpdateComponentsFont(control, db);
  };
  hooks.CurrentDatabase = [dm] { return dm->GetCurrentDatabase(); };
  hooks.SetCurrentDatabase = [dm](TManagerDatabase *db) { dm->SetCurrentDatabase(db); };
  hooks.OnlineDocAddress = [] { return GetServerKind()->GetOnLineDocURL(); };
  hooks.FaqAddress = [] { return GetServerKind()->GetFAQURL(); };
  hooks.ShowHelp = [dm](int context) {
    const QString page = dm->HelpPage(context);
    if (!page.isEmpty())
      QDesktopServices::openUrl(QUrl::fromLocalFile(page));
  };
}

void DisconnectShellFromDataModule() {
  TShellHooks &hooks = ShellHooks();
  hooks.LanguageSource = nullptr;
  hooks.GlobalUpdateComponents = nullptr;
  hooks.GlobalUpdateComponentsFont = nullptr;
  hooks.CurrentDatabase = nullptr;
  hooks.SetCurrentDatabase = nullptr;
  hooks.ShowHelp = nullptr;
  hooks.OnlineDocAddress = nullptr;
  hooks.FaqAddress = nullptr;
}

} // namespace

TMainBlockHooks &MainBlockHooks() {
  static TMainBlockHooks hooks;
  return hooks;
}

void InitializeMainUnit() {
  GServerKind = new TMyServer();
  // Registrations connect through SSH from the first auto-connect on, before any window.
  SSHInitEngine(0x80000001u /* HKEY_CURRENT_USER */, GServerKind->GetSSHKey());
  GClassFactory = new TMyClassFactory();
  GClassFactory->Script.Register<TMySqlScript>();
  GClassFactory->SQLScriptForm.Register<TfmMySQLScript>();
  SetClassFactory(GClassFactory);
  GAppSettings = new TMyAppSettings();
  GAppSettings->SetRootKey(HKEY_CURRENT_USER);
  GAppSettings->SetKeyPath(GServerKind->GetAppKeyPath());
  SetAppSettings(GAppSettings);
  SetShellSettings(std::make_unique<TAppShellSettings>());
  InstallDDLCommitHook();
}

void FinalizeMainUnit() {
  SSHInitEngine(0, QString());
  delete GServerKind;
  GServerKind = nullptr;
  SetShellSettings(nullptr);
  SetAppSettings(nullptr);
  delete GAppSettings;
  GAppSettings = nullptr;
  delete GClassFactory;
  GClassFactory = nullptr;
  RemoveDDLCommitHook();
}

int RunMainBlock() {
  TMainBlockHooks &hooks = MainBlockHooks();
  TMyAppSettings *settings = GetMyAppSettings();

  Trace("load");
  if (!settings->Load()) {
    QTextStream(stderr) << "The settings could not be read: " << settings->LastError() << Qt::endl;
    // A store that cannot be opened at all holds the user's registrations
    // and settings all the same: the program leaves it as it is.
    const QString unreadable = UnreadableStoreError();
    if (!unreadable.isEmpty()) {
      Trace("unreadable settings");
      if (hooks.ShowStartFailure)
        hooks.ShowStartFailure(GetMessageStringFmt(
            QStringLiteral("sSettingsUnreadable"),
            QStringLiteral("The settings cannot be read, so the program does not start and leaves "
                           "them as they are:\n%s"),
            {unreadable}));
      return 1;
    }
  }

  // A style chosen in the options takes effect now, never while running.
  Trace("style switch");
  settings->Windows()->SetMDIStyle(settings->Windows()->NewMDIStyle());

  Trace("guard");
  const TInstanceHandle handle =
      SingleInstanceGuard(InstanceGuardName, !settings->EnvPreferences()->MultiInstances(), false);
  if (handle != ApplicationHandle())
    return 0; // the running instance came forward; nothing is created or written

  Trace("application");
  QGuiApplication::setApplicationDisplayName(GetServerKind()->GetProductName());

  Trace("data modules");
  auto *dm = new TdmGlobal();
  ConnectShellToDataModule(dm);
  ConnectControlStyle(dm);
  dmImages();
  if (hooks.CreateDataModules)
    hooks.CreateDataModules();

  Trace("theme");
  dm->ApplyThemeToApp();

  if (settings->IsFirstRun()) {
    Trace("key templates");
    settings->KeyTemplates()->Init();
  }

  if (!settings->Ver3BeenRun() && hooks.ShowFirstRunPreferences) {
    Trace("first-run dialog");
    settings->Localization()->InitList(true);
    settings->SetVer3BeenRun(hooks.ShowFirstRunPreferences());
    settings->Windows()->SetNewMDIStyle(settings->Windows()->MDIStyle());
    Trace("save");
    if (!settings->Save())
      QTextStream(stderr) << "The settings could not be saved: " << settings->LastError()
                          << Qt::endl;
  }

  if (settings->EnvPreferences()->ShowSplash() && hooks.ShowSplash) {
    Trace("splash");
    hooks.ShowSplash(SplashCloseDelayMs, SplashGaugeSteps);
  }

  int exitCode = 0;
  if (hooks.CreateMainWindow) {
    Trace("main window");
    if (hooks.CreateMainWindow())
      exitCode = QApplication::exec();
  }

  Trace("free data modules");
  if (hooks.FreeDataModules)
    hooks.FreeDataModules();
  DisconnectShellFromDataModule();
  delete dm;
  return exitCode;
}
