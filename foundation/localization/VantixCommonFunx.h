#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

enum HKEY : std::uint32_t;
class TRegistry;
class TStream;
class TStrings;
class TToolConsts;

// Routines many windows and services share that need no object of their own.

// --- Localization hook -----------------------------------------------------

// Identifier, built-in text -> text. The application core installs the
// message lookup here at start-up.
using TLocalizedStringHook = QString (*)(const QString &ident, const QString &builtIn);

void SetLocalizedStringHook(TLocalizedStringHook hook);
TLocalizedStringHook GetLocalizedStringHook();
// The hook's answer, or the built-in text without a hook.
QString GetLocalizedString(const QString &ident, const QString &builtIn);
// GetLocalizedString, then formatted; a translation that does not fit the
// arguments gives the built-in format formatted (FormatTranslated).
QString GetLocalizedStringFmt(const QString &ident, const QString &builtInFormat,
                              const TVarRecList &args);

// --- Program folder, system errors, folder deletion -------------------------

// The folder of the program file with a trailing delimiter (the current folder
// when the program path has none).
QString GetAppDir();
// The folder of a resource set of the program ("help", "languages", ...):
// beside the program file, else in the installed data folder
// (<prefix>/share/tessaly/<name> for a program in <prefix>/bin), else in
// the source tree the program was built from. Empty when none exists.
QString FindResourceDir(const QString &name);
// The system's text for an error number, "Unknown error!" when it has none.
QString GetSystemErrorText(int code);
// Deletes the entries of a folder (and the folder itself with removeFolder).
// Symbolic links are removed as links: their targets are never entered or
// deleted, so the deletion cannot leave the folder it was given. With
// resetAttributes, read-only entries are made writable first. The result
// tells whether everything handled could be deleted (with stopOnError the
// first failure ends the run).
bool DeleteFolderTree(const QString &path, bool resetAttributes, bool stopOnError,
                      bool removeFolder);

// --- Comma lists -----------------------------------------------------------

QString LinesToCommaList(const QString &text);
QString CommaListToLines(const QString &text);
// a,b'c -> 'a','b''c'
QString QuoteCommaListItems(const QString &text);
QString UnquoteCommaListItems(const QString &text);
// The quoted-string extraction when the text is longer than one character and
// both begins and ends with the quote character; otherwise the text unchanged.
QString UnquoteIfEnclosed(const QString &text, QChar quote);

// The name of the message by which running instances tell each other to
// reload the registered hosts and databases.
QString GetSyncMessageName();

// --- Scrambling of passwords kept in tool settings and templates ----------

// The key triple of the scramble. Tool settings, tunnel settings and the web
// page templates all use the same triple, so it is one setting of the
// program; the defaults are the values earlier versions wrote with.
struct TScrambleKeys {
  quint16 StartKey = 981;
  quint16 MultKey = 12674;
  quint16 AddKey = 35891;
};
// The triple in use; SetScrambleKeys changes it for the run (the application
// settings pass their stored values at start).
TScrambleKeys GetScrambleKeys();
void SetScrambleKeys(const TScrambleKeys &keys);

QString ScrambleToHex(const QByteArray &bytes, quint16 startKey, quint16 multKey, quint16 addKey);
QByteArray UnscrambleFromHex(const QString &text, quint16 startKey, quint16 multKey,
                             quint16 addKey);
QString ScrambleToHex(const QByteArray &bytes);
QByteArray UnscrambleFromHex(const QString &text);

// --- Folders and file names ------------------------------------------------

// System folders the program asks for.
enum TSpecialFolder {
  sfPersonal,      // the user's documents
  sfAppData,       // the user's application data
  sfLocalAppData,  // the user's local (non-roaming) application data
  sfCommonAppData, // application data shared by the programs of the maker
  sfTemp,          // the temporary folder
};
QString GetSpecialFolderPath(TSpecialFolder folder);
QString GetCommonAppDataFolder();
// The user's temporary folder with a trailing delimiter.
QString GetTempDir();
// The common application data folder, "Vantix" and the tool's application
// name, each with a trailing delimiter; with stripYear the first " " + issue
// year is removed from the name.
QString GetAppDataFolder(TToolConsts *consts, bool stripYear);
// The documents folder (filled at start).
QString GetPersonalFolder();
// The program's file name without folder and extension, set at start-up.
QString GetAppFileNameNoExt();
void SetAppFileNameNoExt(const QString &name);

// Characters a file name may not hold: " * / : < > ? [ \ ] |
QString StripInvalidFileNameChars(const QString &text);
QString ReplaceInvalidFileNameChars(const QString &text);
// A new empty file in the temporary folder whose name begins with the prefix
// and ends with the extension, created exclusively (no other caller can get
// the same name); empty when no file could be created.
QString GetTempFileNameWithExt(const QString &prefix, const QString &extension);

// --- Sizes, filters, version -----------------------------------------------

// Block size for progress reports; raises EArgumentError ("Range check
// error") when the result does not fit in 32 bits.
int CalcProgressBlockSize(qint64 byteCount);
// 1536 -> "1.5 KB" (locale decimal separator), 1024 -> "1024 Bytes".
QString FormatByteSize(qint64 byteCount);
// "%s (*%s)|*%s|%s (*.*)|*.*"
QString MakeFileDialogFilter(const QString &description, const QString &extension);
// The copyright text cut before " All rights reserved".
QString GetAppCopyrightShort();

// The first installed of the program's preferred interface fonts, from the
// font families installed ("MS Sans Serif" when none of them is).
QString PickAvailableFontName(const QStringList &installedFamilies);

// --- Lists in INI sections and the registry --------------------------------

// The item-name format must contain "%d" ("Line%d": the count under
// "LineCount", the lines under "Line0", "Line1", ...). LoadListFromIni raises
// "VantixCommonFunx.LoadListFromIni: Invalid format" when the section has no
// count; missing items are skipped.
void LoadListFromIni(const QString &fileName, const QString &section, TStrings *list,
                     const QString &itemFormat);
void SaveListToIni(const QString &fileName, const QString &section, TStrings *list,
                   const QString &itemFormat);

// Most-recently-used lists below HKEY_CURRENT_USER, one value per line (texts
// kept as UTF-8 bytes through the ANSI code page).
void LoadMruList(TStrings *list, const QString &keyPath);
// Moves (or inserts) the new item to the top, cuts the list to maxCount and
// rewrites the key; lines are named by the format or "A", "B", ... without one.
void SaveMruList(TStrings *list, const QString &newItem, const QString &keyPath,
                 const QString &valueNameFormat, int maxCount);

// The version of a service template file, -1 when the tool has no templates,
// the file is missing or it belongs to another product.
int ReadServiceTemplateVersion(TToolConsts *consts, const QString &fileName);

// Writes the keys and values of a registry text (REGEDIT4, 8-bit in the ANSI
// code page or UTF-16 LE with its byte-order mark) into the registry
// (HKEY_CURRENT_USER of the per-user store, or the given registry). Bad
// number data raises EConvertError and ends the import; what was written
// before stays.
// With accept, only the sections it takes (their root and their path below
// the root, without a leading backslash) are written; the names of the others
// go to skipped.
using TRegistryKeyFilter = std::function<bool(HKEY root, const QString &path)>;
void ImportRegistryText(TStream &stream, TRegistry *registry = nullptr,
                        const TRegistryKeyFilter &accept = {}, QStringList *skipped = nullptr);
// Reads a registry text file into the user's own key tree: only sections of
// HKEY_CURRENT_USER at or below programKey are written; the names of the
// sections left out are returned. A file that cannot be opened raises; so
// does a damaged one (bad number or hexadecimal data, a key line without its
// bracket, a value without its closing quote, a UTF-16 text cut inside a
// character), before anything is written.
QStringList ImportKeysToRegistry(const QString &fileName, const QString &programKey,
                                 TRegistry *registry = nullptr);
