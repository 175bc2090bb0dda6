#pragma once

#include <QString>
#include <QStringList>

// The font families installed on this system (every writing system); the
// window code hands them to SetInstalledFontFamilies for the settings.
QStringList SystemFontFamilies();
// PickAvailableFontName over the installed families.
QString PickInstalledFontName();
