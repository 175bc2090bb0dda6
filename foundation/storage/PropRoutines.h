#pragma once

#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/TypInfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// What the settings storages share: the kinds they store by default, the
// hooks through which callers veto a property or rewrite a text, and small
// routines for words, wildcards, scrambled values, registry arrays and INI
// objects.

// Events and variants are stored only when a caller adds them.
inline constexpr TTypeKinds DefaultTypeKinds{tkInteger, tkChar,    tkEnumeration, tkFloat,
                                             tkString,  tkSet,     tkClass,       tkWChar,
                                             tkLString, tkWString, tkInt64,       tkUString};

// AObj is the object whose property is handled (for a collection item, the
// item), AName the property name.
using TStorageStringEvent =
    std::function<void(QObject *AObj, const QString &AName, QString &Value)>;
using TStorageWideStringEvent =
    std::function<void(QObject *AObj, const QString &AName, QString &Value)>;
using TStoragePropertyEvent =
    std::function<void(QObject *AObj, const QString &AName, bool &Accept)>;
using TReadStrEvent =
    std::function<QString(const QString &ASection, const QString &Item, const QString &Default)>;
using TWriteStrEvent =
    std::function<void(const QString &ASection, const QString &Item, const QString &Value)>;
using TEraseSectEvent = std::function<void(const QString &ASection)>;

// Words: maximal runs of characters not in Delims. Positions are 1-based.
int CountWords(const QString &S, const QString &Delims);
int FindWordStart(int N, const QString &S, const QString &Delims);
QString GetNthWord(int N, const QString &S, const QString &Delims);

// Position (1-based) of the first match of Pattern in Text, "?" matching any
// one character; 0 when absent.
int FindWildcardText(const QString &Pattern, const QString &Text);
// Whole-text match: "*" any run (also empty), "?" any one character.
bool MatchWildcard(const QString &Text, const QString &Mask, bool IgnoreCase);

// Two lower-case hex digits per character, each byte XORed with the key.
QString EncodeKeyedHex(const QString &Key, const QString &Text);
QString DecodeKeyedHex(const QString &Key, const QString &Hex);

// Loads the published properties of AObject from the key (not created); false
// when the key cannot be opened. A value of the wrong type raises.
bool LoadObjectFromRegistryKey(QObject *AObject, HKEY RootKey, const QString &KeyPath);

// Integer arrays in one string value; a separator of QChar() means the
// locale's list separator. Reading fills as many places as there are integer
// parts; other places keep their values.
void ReadRegIntArray(QList<int> &A, HKEY RootKey, QChar Separator, const QString &ValueName,
                     const QString &KeyPath);
void WriteRegIntArray(const QList<int> &A, HKEY RootKey, QChar Separator, const QString &ValueName,
                      const QString &KeyPath);

// Reads and writes through a registry-backed INI object or an INI file; a
// null object reads the default and writes nothing.
int IniObjReadInteger(TCustomIniFile *IniObj, const QString &Section, const QString &Ident,
                      int Default);
void IniObjWriteInteger(TCustomIniFile *IniObj, const QString &Section, const QString &Ident,
                        int Value);
QString IniObjReadString(TCustomIniFile *IniObj, const QString &Section, const QString &Ident,
                         const QString &Default);
// An INI file strips one pair of enclosing quotes on reading, so a value that
// is quoted as a whole is enclosed once more.
void IniObjWriteString(TCustomIniFile *IniObj, const QString &Section, const QString &Ident,
                       const QString &Value);
void IniObjEraseSection(TCustomIniFile *IniObj, const QString &Section);
void IniObjReadSections(TCustomIniFile *IniObj, TStrings *Strings);
