// Tessaly: the program's entry point.

#include "platform/registry/Registry.h"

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

  // The main window is not built yet: open the user's settings store, read
  // the program's key (a missing key is the first run) and leave cleanly.
  try {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    const bool firstRun = !registry.KeyExists(QStringLiteral("\\Software\\Vantix\\Tessaly"));
    QTextStream(stdout) << "Tessaly " << TESSALY_VERSION << ": settings in "
                        << registry.StoreFileName() << (firstRun ? " (first run)" : "")
                        << Qt::endl;
  } catch (const Exception &e) {
    QTextStream(stderr) << "Tessaly: cannot read the settings: " << e.Message() << Qt::endl;
    return 1;
  }
  return 0;
}
