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

class TRegistry;
class TStrings;

// --- Registry values ---------------------------------------------------------
// The registry object must have its key open.

// The value exists and is a multi-string value.
bool IsRegMultiSzValue(TRegistry &registry, const QString &name);
// The strings of a multi-string value, an empty one between two zeros included;
// a missing value gives an empty list, a value of another type raises
// ERegistryException "Invalid data type for '%s'".
void ReadRegMultiSzList(TRegistry &registry, const QString &name, TStrings *list);
// The strings, each followed by CR LF.
QString ReadRegMultiSz(TRegistry &registry, const QString &name);
void WriteRegMultiSzList(TRegistry &registry, const QString &name, TStrings *list);
void WriteRegMultiSz(TRegistry &registry, const QString &name, const QString &text);
// Texts kept as their UTF-8 bytes, one character of the ANSI code page per byte.
QString ReadRegStringUTF8(TRegistry &registry, const QString &name);
void WriteRegStringUTF8(TRegistry &registry, const QString &name, const QString &text);
// Writes a raw value of a registry type: strings and multi-strings as UTF-16
// LE data with their terminating zeros, other types as bytes. Raises
// ERegistryException "Failed to set data for '%s'".
bool WriteRegValue(TRegistry &registry, const QString &name, const void *data, quint32 type,
                   int size);
