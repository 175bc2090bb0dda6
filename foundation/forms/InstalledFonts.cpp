/*
 * Asks Qt for the installed font families and lets PickAvailableFontName choose among them.
 */
#include "foundation/forms/InstalledFonts.h"

#include "foundation/localization/VantixCommonFunx.h"

#include <QFontDatabase>

QStringList SystemFontFamilies() {
  return QFontDatabase::families();
}

QString PickInstalledFontName() {
  return PickAvailableFontName(SystemFontFamilies());
}
