// Tessaly: the program's entry point.

#include "app/EntryPoints.h"
#include "app/Main.h"
#include "app/ModuleInit.h"
#include "appcore/MyClassFactory.h"
#include "dataview/MyDataFm.h"
#include "dataview/TimerDm.h"
#include "platform/ui/ImageList.h"
#include "shell/BaseSplashF.h"
#include "mainwindow/Main.h"
#include "shell/SplashF.h"
#include "shell/StartupF.h"
#include "registration/RegistrationWindows.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

namespace {

// The windows of the start-up: the first-run dialog, the splash window of
// this program's class and the main window; the registration and login
// windows.
void InstallStartupWindows() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->SplashForm.Register<TfmSplash>();
  RegisterRegistrationWindows();
  BindMainEntryPoints();
  TMainBlockHooks &hooks = MainBlockHooks();
  hooks.ShowFirstRunPreferences = [] { return ShowFirstRunPreferences(); };
  hooks.ShowSplash = [](int closeDelayMs, int gaugeSteps) {
    ShowSplash(closeDelayMs);
    SetCaptionCount(gaugeSteps);
  };
  hooks.CreateMainWindow = []() -> QObject * {
    auto *main = CreateForm<TfmMain>();
    main->show();
    return main;
  };
}

// The data frame that table and query windows show their rows in, and the
// timer module that ticks its asynchronous runs.
void InstallDataFrames() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->DataFrame.Register<TMyDataFrame>();
  TMainBlockHooks &hooks = MainBlockHooks();
  hooks.CreateDataModules = [] { dmTimer = new TdmTimer(); };
  hooks.FreeDataModules = [] {
    delete dmTimer;
    dmTimer = nullptr;
  };
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--version" || arg == "-v") {
      QTextStream(stdout) << "Tessaly " << TESSALY_VERSION << Qt::endl;
      return 0;
    }
  }

  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
  QCoreApplication::setOrganizationName(QStringLiteral("Vantix"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TESSALY_VERSION));
  // Every window without a picture of its own shows the program's.
  QApplication::setWindowIcon(
      QIcon(LoadResourcePixmap(QStringLiteral("ABOUT_LOGO"), QSize(64, 64))));

  try {
    TModuleInitList modules(ProgramModules());
    modules.Initialize();
    InstallStartupWindows();
    InstallDataFrames();
    const int exitCode = RunMainBlock();
    modules.Finalize();
    return exitCode;
  } catch (const std::exception &e) {
    QTextStream(stderr) << "Tessaly could not start: " << e.what() << Qt::endl;
    return 1;
  }
}
