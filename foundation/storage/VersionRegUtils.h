#pragma once

#include <QString>

// The program's own version information, and registry values that the
// registry object does not handle by itself (multi-string values, texts kept
// as UTF-8 bytes). The version information comes from the build: the version
// numbers of the project and the texts the build gives the program.

// An item of the version information ("FileVersion", "LegalCopyright",
// "ProductName", ...); empty for an item it does not hold.
QString GetVersionInfoValue(const QString &name);
QString GetAppFileVersion();
QString GetAppCopyright();
void GetAppVersionNumbers(quint16 &major, quint16 &minor, quint16 &release, quint16 &build);
int GetAppBuildNumber();
// "major.minor.release"
QString GetAppVersionStr();
// The first language/code-page pair as 8 hexadecimal digits ("040904B0").
QString GetVersionTranslationKey();
