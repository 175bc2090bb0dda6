// Tessaly: the program's entry point.

#include <QApplication>
#include <QCommandLineParser>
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

  // The main window is not built yet: start, load settings and leave cleanly.
  return 0;
}
