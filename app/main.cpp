// Tessaly: the program's entry point.

#include "app/Main.h"
#include "app/ModuleInit.h"

#include <QApplication>
#include <QTextStream>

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

  try {
    TModuleInitList modules(ProgramModules());
    modules.Initialize();
    // The splash window, the first-run dialog and the main window join
    // MainBlockHooks() here when their windows exist; until then the
    // program starts through its data modules and leaves.
    const int exitCode = RunMainBlock();
    modules.Finalize();
    return exitCode;
  } catch (const std::exception &e) {
    QTextStream(stderr) << "Tessaly could not start: " << e.what() << Qt::endl;
    return 1;
  }
}
