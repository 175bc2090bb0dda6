// Tessaly: the program's entry point.

#include "app/Application.h"
#include "app/EntryPoints.h"
#include "app/Main.h"
#include "app/ModuleInit.h"
#include "foundation/core/PasswordCipher.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <QTextStream>

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--version" || arg == "-v") {
      QTextStream(stdout) << "Tessaly " << TESSALY_VERSION << Qt::endl;
      return 0;
    }
  }

  TTessalyApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
  QCoreApplication::setOrganizationName(QStringLiteral("Vantix"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TESSALY_VERSION));
  // Every window without a picture of its own shows the program's.
  QApplication::setWindowIcon(
      QIcon(LoadResourcePixmap(QStringLiteral("ABOUT_LOGO"), QSize(64, 64))));

  try {
    // The stored passwords are read and written under the site's key; a
    // key file that holds none stops the start, as no password could be
    // read or stored rightly.
    LoadPasswordCipherKeySetting();
    TModuleInitList modules(ProgramModules());
    modules.Initialize();
    InstallProgramWindows();
    // A scripted run (the install test) asks for a start that ends once the
    // main window is up, without the first-run dialog.
    if (qEnvironmentVariableIsSet("TESSALY_QUIT_WHEN_SHOWN")) {
      TMainBlockHooks &hooks = MainBlockHooks();
      hooks.CreateMainWindow = [create = hooks.CreateMainWindow]() -> QObject * {
        QObject *main = create ? create() : nullptr;
        if (main) {
          QTextStream(stdout) << "main window shown: " << main->metaObject()->className()
                              << Qt::endl;
          QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return main;
      };
      // Nobody answers the first-run questions: the defaults stand; a start
      // that fails is told on the error output alone.
      hooks.ShowFirstRunPreferences = [] { return true; };
      hooks.ShowStartFailure = [](const QString &reason) {
        QTextStream(stderr) << reason << Qt::endl;
      };
    }
    const int exitCode = RunMainBlock();
    modules.Finalize();
    return exitCode;
  } catch (const std::exception &e) {
    QTextStream(stderr) << "Tessaly could not start: " << e.what() << Qt::endl;
    return 1;
  }
}
