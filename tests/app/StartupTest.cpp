// The order of start-up and shut-down, the first start of a user and the
// window style chosen for the next start, in the test process.

#include "app/EntryPoints.h"
#include "app/Main.h"
#include "app/ModuleInit.h"
#include "foundation/forms/krDialogs.h"
#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "compare/MySqlScript.h"
#include "sqlwindows/MySQLScriptF.h"
#include "appcore/MyServer.h"
#include "metadata/BaseMeta.h"
#include "platform/registry/Registry.h"
#include "mainwindow/Main.h"
#include "shell/MainEntryPoints.h"
#include "shell/WinManager.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test a registry file and a runtime directory of its own. RunProgram goes through a
// whole start and shut-down in this process; calls within one test share the registry, so the
// second one is a later start of the same user.
class Startup : public ::testing::Test {
protected:
  void SetUp() override {
    FOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    FOldRegistry = qgetenv("TESSALY_REGISTRY");
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("run").toUtf8());
    QDir().mkpath(FDir.filePath("run"));
    // The XDG rules ask for a runtime directory that only its owner can enter (mode 0700).
    QFile::setPermissions(FDir.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("TESSALY_REGISTRY", FDir.filePath("registry.sqlite").toUtf8());
  }
  void TearDown() override {
    // The hooks hold references to locals of calls that have returned, so they are dropped first.
    // The registry connections close before the variables are put back and before FDir removes the
    // file.
    MainBlockHooks() = TMainBlockHooks();
    CloseRegistryConnections();
    qputenv("XDG_RUNTIME_DIR", FOldRuntime);
    qputenv("TESSALY_REGISTRY", FOldRegistry);
  }

  // One start of the program with its steps recorded; the first-run dialog
  // answers FirstRunAnswer.
  QStringList RunProgram() {
    // Filled from two sides: the trace names the steps of the program, and the hooks below add
    // what they were called with. So "first-run dialog" is followed by "dialog shown", and
    // "splash" by "splash 20000 5".
    QStringList steps;
    auto trace = [&steps](const QString &step) { steps << step; };
    TMainBlockHooks &hooks = MainBlockHooks();
    hooks.Trace = trace;
    hooks.ShowFirstRunPreferences = [this, &steps] {
      steps << "dialog shown";
      return FirstRunAnswer;
    };
    hooks.ShowSplash = [&steps](int delay, int gauge) {
      steps << QString("splash %1 %2").arg(delay).arg(gauge);
    };
    hooks.CreateMainWindow = [this, &steps]() -> QObject * {
      // What the process-wide objects look like once the main window comes.
      EXPECT_NE(dmGlobal(), nullptr);
      EXPECT_NE(MyServerKind(), nullptr);
      EXPECT_NE(MyClassFactory(), nullptr);
      // The temporary unique_ptr deletes the script at the end of the statement; just its class is
      // checked.
      EXPECT_NE(dynamic_cast<TMySqlScript *>(
                    std::unique_ptr<TBaseScript>(MyClassFactory()->CreateScript()).get()),
                nullptr);
      EXPECT_EQ(MyClassFactory()->SQLScriptForm.ProductClass(), &TfmMySQLScript::staticMetaObject);
      EXPECT_TRUE(DDLExecutionHook());
      // Copied here because the settings object is gone once the modules are finalized.
      MDIStyleSeen = GetMyAppSettings()->Windows()->MDIStyle();
      if (WithMainWindow)
        WithMainWindow();
      // No window is made, and RunMainBlock is still expected to return 0.
      return nullptr;
    };
    TModuleInitList modules(ProgramModules(), trace);
    modules.Initialize();
    EXPECT_EQ(RunMainBlock(), 0);
    // The data modules go with the main block, while the server kind, class factory, settings and
    // DDL hook last until Finalize. That is why this check stands before Finalize and the others
    // after it.
    EXPECT_EQ(dmGlobal(), nullptr);
    modules.Finalize();
    EXPECT_EQ(GetServerKind(), nullptr);
    EXPECT_EQ(ClassFactory(), nullptr);
    EXPECT_EQ(GetAppSettings(), nullptr);
    EXPECT_FALSE(DDLExecutionHook());
    return steps;
  }

  // False stands for a missing key or value as well as for a stored false, so a test that expects
  // false cannot tell them apart.
  static bool StoredBool(const QString &key, const QString &name) {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name))
      return false;
    // A flag may be stored as an integer or as text. Text counts as true only when it is exactly
    // "True".
    return reg.GetDataType(name) == rdInteger ? reg.ReadBool(name)
                                              : reg.ReadString(name) == QLatin1String("True");
  }

  // Made anew for each test and removed with the fixture, so no settings pass from one test to the
  // next.
  QTemporaryDir FDir;
  QByteArray FOldRuntime, FOldRegistry;
  // Set before RunProgram; false plays a user who cancels the dialog.
  bool FirstRunAnswer = true;
  bool MDIStyleSeen = false;
  // Runs where the main window comes.
  std::function<void()> WithMainWindow;
};

// The steps of the program's modules, in the order they initialize.
const QStringList Modules = {"krDialogs",         "BaseMeta",        "KeyMapping",
                             "MyVantixAppConsts", "SSHLoginPromptF", "CommonFunx",
                             "BaseMainF",         "MyInspF",         "Main",
                             "ParamHistory",      "CompileF"};

// Joined into one string, so a failed comparison prints both sequences in full.
QString Steps(const QStringList &steps) {
  return steps.join(", ");
}

TEST_F(Startup, FirstStartRunsEveryStepInOrderAndShutDownReversesIt) {
  const QStringList steps = RunProgram();
  QStringList expected;
  for (const QString &module : Modules)
    expected << "init " + module;
  expected << "load"
           << "style switch"
           << "guard"
           << "application"
           << "data modules"
           << "theme"
           << "key templates"
           << "first-run dialog"
           << "dialog shown"
           << "save"
           << "splash"
           << "splash 20000 5"
           << "main window"
           << "free data modules";
  // Modules are finalized last to first: "init krDialogs" opens the list and "fini krDialogs" ends
  // it.
  for (auto module = Modules.rbegin(); module != Modules.rend(); ++module)
    expected << "fini " + *module;
  EXPECT_EQ(Steps(steps), Steps(expected));
  EXPECT_TRUE(StoredBool("\\Software\\Vantix\\Tessaly", "Ver3BeenRun"));
  EXPECT_TRUE(QFile::exists(FDir.filePath("registry.sqlite")));
  TRegistry reg(KEY_READ);
  EXPECT_TRUE(reg.KeyExists("\\Software\\Vantix\\Tessaly\\KeyTemplates"));
}

TEST_F(Startup, LaterStartsSkipTheFirstRunStepsAndTheSplashWhenItIsOff) {
  // Uses up the first start, so the run below is a later one.
  RunProgram();
  {
    // The block closes this registry object before the program starts again.
    TRegistry reg;
    ASSERT_TRUE(
        reg.OpenKey("\\Software\\Vantix\\Tessaly\\Preferences\\Environment\\Preferences", true));
    reg.WriteString("ShowSplash", "False");
  }
  const QStringList steps = RunProgram();
  EXPECT_FALSE(steps.contains("key templates"));
  EXPECT_FALSE(steps.contains("first-run dialog"));
  EXPECT_FALSE(steps.contains("save"));
  // contains compares whole entries, so this is about the traced step and would not match "splash
  // 20000 5".
  EXPECT_FALSE(steps.contains("splash"));
  EXPECT_TRUE(steps.contains("main window"));
}

// A settings store that cannot be read (a file that is no store) stops the
// start with a message that names it, before the first-run questions and
// any window, and keeps every byte of it.
TEST_F(Startup, AStoreThatCannotBeReadStopsTheStartSaysWhyAndStaysAsItWas) {
  const QString file = FDir.filePath("registry.sqlite");
  QByteArray bytes(8192, '\0');
  // A fixed pattern (11, 48, 85 and so on) that lacks the header of an SQLite file and in which
  // neighbouring bytes differ, so a partial overwrite would show.
  for (int i = 0; i < bytes.size(); ++i)
    bytes[i] = char((i * 37 + 11) % 251);
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  // RunProgram does not fit here, as it expects the main block to return 0 and the main window to
  // be reached.
  TModuleInitList modules(ProgramModules());
  modules.Initialize();
  InstallProgramWindows();
  TMainBlockHooks &hooks = MainBlockHooks();
  QStringList shown;
  // This hook and the one for the main window just record that they were called; the single entry
  // expected in shown proves that neither was.
  hooks.ShowFirstRunPreferences = [&shown] {
    shown << "first-run dialog";
    return true;
  };
  hooks.ShowSplash = nullptr;
  hooks.CreateMainWindow = [&shown]() -> QObject * {
    shown << "main window";
    return nullptr;
  };
  SetDialogRunHook([&shown](QDialog *dialog) {
    // Run from the event loop of the dialog, once its label can be read. A dialog without such a
    // label is closed too, but leaves no entry.
    QTimer::singleShot(0, dialog, [&shown, dialog] {
      if (auto *message = dialog->findChild<QLabel *>(QStringLiteral("Message")))
        shown << dialog->windowTitle() + ": " + message->text();
      dialog->done(mrOk);
    });
  });
  // The refused start is reported by the exit code 1, where a normal run gives 0.
  EXPECT_EQ(RunMainBlock(), 1);
  SetDialogRunHook(nullptr);
  modules.Finalize();
  ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
  EXPECT_EQ(shown[0].toStdString(),
            ("Error: The settings cannot be read, so the program does not start and leaves them "
             "as they are:\nSettings registry \"" +
             file + "\": file is not a database")
                .toStdString());
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // Compared inside EXPECT_TRUE, so a failure does not print 8192 bytes twice.
  EXPECT_TRUE(in.readAll() == bytes) << "the store was written";
}

TEST_F(Startup, CancelledFirstRunDialogComesAgainAndTheSettingsAreSavedAllTheSame) {
  FirstRunAnswer = false;
  RunProgram();
  TRegistry reg(KEY_READ);
  EXPECT_TRUE(reg.KeyExists("\\Software\\Vantix\\Tessaly\\Preferences"));
  // The cancelled dialog leaves the mark unset although the preferences were saved. The next start
  // therefore shows the dialog again but skips the key templates.
  EXPECT_FALSE(StoredBool("\\Software\\Vantix\\Tessaly", "Ver3BeenRun"));
  const QStringList again = RunProgram();
  EXPECT_TRUE(again.contains("dialog shown"));
  EXPECT_FALSE(again.contains("key templates")); // not the first run any more
}

TEST_F(Startup, WindowStyleChosenInTheOptionsTakesEffectAtTheNextStart) {
  RunProgram();
  EXPECT_TRUE(MDIStyleSeen);
  {
    // The options dialog stores the style for the next start only.
    TRegistry reg;
    ASSERT_TRUE(
        reg.OpenKey("\\Software\\Vantix\\Tessaly\\Preferences\\Environment\\Windows", true));
    // The value has a name of its own, and the next start takes it over as the style in force. The
    // first run saw true, the second must see false.
    reg.WriteString("NewMDIStyle", "False");
  }
  RunProgram();
  EXPECT_FALSE(MDIStyleSeen);
}

TEST_F(Startup, TheMainWindowOpensScriptFilesInScriptWindows) {
  // The extension is in capitals, so the test also covers a file name that is not in lower case.
  const QString file = FDir.filePath("orders.SQL");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("SELECT 1;\n");
  }
  QStringList opened, recent;
  // Runs inside the CreateMainWindow hook, between the creation of the data modules and their
  // release, so the window finds the objects it needs.
  WithMainWindow = [&] {
    BindMainEntryPoints();
    auto *main = CreateForm<TfmMain>();
    // Keeps the start-up work of this timer out of the test.
    main->tmHideSplash()->stop();
    main->SetCommandLine({file});
    main->show();
    main->TimerTimer();
    main->OpenDroppedFiles({file}); // dropped files open in new windows
    for (int i = 0; i < main->WindowsManager()->Count(); ++i)
      if (auto *script = qobject_cast<TfmBaseSQLScript *>(main->WindowsManager()->GetWindow(i))) {
        // The file name is read only after the window has finished with its file.
        script->WaitForFile();
        opened << script->FileName();
      }
    // Closed as a user closes it: the script windows close with it.
    GetMyAppSettings()->Confirmations()->SetAppExit(false);
    QPointer<TfmMain> open = main;
    EXPECT_TRUE(main->close());
    // Deferred deletes are sent by hand, as no event loop runs here to deliver them. The QPointer
    // then tells whether the window is gone or still has to be freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (open)
      open->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Read after the windows have closed and before the entry points are reset, which keeps them
    // from reaching into the next test.
    recent = MainEntryPoints().RecentScripts();
    MainEntryPoints() = TMainEntryPoints();
  };
  RunProgram();
  // The same file is given twice, on the command line and as a drop: two windows open, but the
  // recent list names it once.
  EXPECT_EQ(opened, QStringList({file, file}));
  EXPECT_EQ(recent, QStringList{file});
}

} // namespace
