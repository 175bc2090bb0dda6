#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;
class TToolConsts;
class TStrings;

// Routines many windows and services share that need no object of their own.

// --- Localization hook -----------------------------------------------------

// Identifier, built-in text -> text. The application core installs the
// message lookup here at start-up.
using TLocalizedStringHook = QString (*)(const QString &ident, const QString &builtIn);

void SetLocalizedStringHook(TLocalizedStringHook hook);
TLocalizedStringHook GetLocalizedStringHook();
// The hook's answer, or the built-in text without a hook.
QString GetLocalizedString(const QString &ident, const QString &builtIn);
// GetLocalizedString, then formatted; a formatting error reaches the caller.
QString GetLocalizedStringFmt(const QString &ident, const QString &builtInFormat,
                              const TVarRecList &args);

// --- Program folder, system errors, folder deletion -------------------------

// The folder of the program file with a trailing delimiter (the current folder
// when the program path has none).
QString GetAppDir();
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
