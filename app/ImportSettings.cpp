// Reads a settings file written by Options > Save Settings back into the
// settings store the program uses (the file of TESSALY_REGISTRY, or the
// user's own store): tessaly-import-settings FILE. It takes the place of
// merging a registry text file into the system registry. Only the program's
// own keys are written; sections of other programs or other roots in the
// file are named on the standard error output and left out. The program
// writes some of its settings back when it ends, so it should not be running.

#include "appcore/MyServer.h"
#include "appcore/MyVantixAppConsts.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// The first line of a registry text file: the header of either version.
bool StartsAsRegistryText(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return true; // the import names the reason
  const QByteArray head = file.read(128);
  QString text;
  if (head.startsWith("\xFF\xFE"))
    text = QString::fromUtf16(reinterpret_cast<const char16_t *>(head.constData() + 2),
                              (head.size() - 2) / 2);
  else
    text = QString::fromLatin1(head);
  const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
  return first == QLatin1String("Windows Registry Editor Version 5.00") ||
         first == QLatin1String("REGEDIT4");
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 1 || args[0].startsWith(QLatin1Char('-'))) {
    std::fputs("usage: tessaly-import-settings FILE (a file written by Options > Save Settings)\n",
               stderr);
    return 2;
  }
  if (!StartsAsRegistryText(args[0])) {
    std::fprintf(stderr, "cannot import %s: not a settings file (no registry text header)\n",
                 qPrintable(args[0]));
    return 1;
  }
  CreateAppConsts<TMyVantixAppConsts>();
  TMyServer kind;
  QStringList skipped;
  try {
    skipped = ImportKeysToRegistry(args[0], kind.GetAppKeyPath());
  } catch (const Exception &e) {
    std::fprintf(stderr, "cannot import %s: %s\n", qPrintable(args[0]), qPrintable(e.Message()));
    CloseRegistryConnections();
    return 1;
  }
  for (const QString &section : skipped)
    std::fprintf(stderr, "left out (not a key of the program): [%s]\n", qPrintable(section));
  CloseRegistryConnections();
  return 0;
}
