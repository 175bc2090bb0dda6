#pragma once

#include <QString>
#include <QStringList>

// The font families installed on this system (every writing system).
QStringList InstalledFontFamilies();
// PickAvailableFontName over the installed families.
QString PickInstalledFontName();
