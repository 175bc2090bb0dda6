// Tessaly: the program's entry point.

#include "app/EntryPoints.h"
#include "app/Main.h"
#include "app/ModuleInit.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QIcon>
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
  // Every window without a picture of its own shows the program's.
  QApplication::setWindowIcon(
      QIcon(LoadResourcePixmap(QStringLiteral("ABOUT_LOGO"), QSize(64, 64))));

  try {
    TModuleInitList modules(ProgramModules());
    modules.Initialize();
    InstallProgramWindows();
    const int exitCode = RunMainBlock();
    modules.Finalize();
    return exitCode;
  } catch (const std::exception &e) {
    QTextStream(stderr) << "Tessaly could not start: " << e.what() << Qt::endl;
    return 1;
  }
}
