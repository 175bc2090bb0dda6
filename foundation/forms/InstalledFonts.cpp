#include "foundation/forms/InstalledFonts.h"

#include "foundation/storage/VantixCommonFunx.h"

#include <QFontDatabase>

QStringList SystemFontFamilies() {
  return QFontDatabase::families();
}

QString PickInstalledFontName() {
  return PickAvailableFontName(SystemFontFamilies());
}
