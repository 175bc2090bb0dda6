#include "foundation/forms/InstalledFonts.h"

#include "foundation/storage/VantixCommonFunx.h"

#include <QFontDatabase>

QStringList InstalledFontFamilies() {
  return QFontDatabase::families();
}

QString PickInstalledFontName() {
  return PickAvailableFontName(InstalledFontFamilies());
}
