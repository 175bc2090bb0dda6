// A cold start of the program up to its main window shown: the module
// initializations, the settings loaded from a full settings tree, the data
// module with 200 registered databases, the theme, the splash window and
// the main window with its bars, window manager and desktop panel, then the
// shut-down back to nothing. Offscreen, with a registry store of its own.

#include "app/Main.h"
#include "app/ModuleInit.h"
#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "metadata/BaseMeta.h"
#include "shell/BaseSplashF.h"
#include "mainwindow/Main.h"
#include "shell/SplashF.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}
int Registrations() {
  return Smoke() ? 5 : 200;
}

// Writes the registrations and every settings group once, as a user's
// store would hold them after some use.
void PrepareStore() {
  TModuleInitList modules(ProgramModules());
  modules.Initialize();
  TMyAppSettings *settings = GetMyAppSettings();
  settings->Load();
  settings->SetVer3BeenRun(true);
  settings->Save();
  auto *dm = new TdmGlobal();
  for (int i = 0; i < Registrations(); ++i) {
    TManagerDatabase *db = dm->Repository()->RegisterDatabase();
    db->SetAlias(QStringLiteral("shop %1").arg(i));
    db->SetHost(QStringLiteral("db%1.example").arg(i % 17));
    db->SetPort(QStringLiteral("3306"));
    db->SetName(QStringLiteral("shop%1").arg(i));
    db->SetLogin(QStringLiteral("user%1").arg(i));
  }
  dm->SaveRepositoryAfterChange();
  delete dm;
  modules.Finalize();
}

void BM_ColdStartToMainWindowShown(benchmark::State &state) {
  QTemporaryDir store;
  qputenv("TESSALY_REGISTRY", store.filePath(QStringLiteral("registry.sqlite")).toUtf8());
  PrepareStore();
  qint64 registered = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    double shownAfter = 0;
    QPointer<TfmMain> main;
    TMainBlockHooks &hooks = MainBlockHooks();
    hooks = TMainBlockHooks();
    hooks.ShowSplash = [](int closeDelayMs, int gaugeSteps) {
      ShowSplash(closeDelayMs);
      SetCaptionCount(gaugeSteps);
    };
    hooks.CreateMainWindow = [&]() -> QObject * {
      main = CreateForm<TfmMain>();
      main->show();
      // The first round of the loop paints the window: then it is up.
      QTimer::singleShot(0, [&] {
        shownAfter = timer.nsecsElapsed() / 1e9;
        registered = dmGlobal()->Databases()->Count();
        QCoreApplication::exit(0);
      });
      return main;
    };
    hooks.Trace = [&](const QString &step) {
      if (qEnvironmentVariableIsSet("TESSALY_BENCH_STEPS"))
        fprintf(stderr, "%8.1f ms %s\n", timer.nsecsElapsed() / 1e6, qPrintable(step));
      if (step == QLatin1String("free data modules") && main)
        main->Free();
    };
    TModuleInitList modules(ProgramModules());
    modules.Initialize();
    if (TMyClassFactory *factory = MyClassFactory())
      factory->SplashForm.Register<TfmSplash>();
    RunMainBlock();
    modules.Finalize();
    state.SetIterationTime(shownAfter);
  }
  state.counters["registrations"] = double(registered);
}
BENCHMARK(BM_ColdStartToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
