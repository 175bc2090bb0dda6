#include "appcore/forms/InterfaceFonts.h"

#include "appcore/MyAppSettings.h"

#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/InstalledFonts.h"

#include <QFontDatabase>

void InstallInterfaceFontFacts() {
  SetInstalledFontFamilies(SystemFontFamilies());
  SetDefaultInterfaceFontName(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}
