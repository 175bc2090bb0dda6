/*
 * Holds an application's settings as objects that copy themselves through Assign: fonts, interface
 * languages, SQL key templates, external tools and the active plug-in name. Font setup draws on a
 * process-wide pixel density and font family list, which have to be set before the code that reads
 * them runs. Languages are found by scanning a directory for .lng files, while the default key
 * templates are turned into registry text and imported under the user's key. An action list packs
 * group and submenu marks into strings, and a final helper compares two objects property by
 * property through Qt's meta-object data.
 */
#include "foundation/core/AppSettingsClasses.h"

#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QMutex>

#include <cmath>

namespace {

// Guards both gPixelsPerInch and gFontFamilies. They are reached only through the four accessor
// functions below, which hold the lock for the whole read or write.
QMutex gScreenMutex;
int gPixelsPerInch = 96;
QStringList gFontFamilies;

// Multiply and divide, rounded half away from zero.
int MulDiv(int a, int b, int c) {
  // Working in double keeps the product from overflowing int before the division. c must not be
  // zero.
  return int(std::lround(double(a) * double(b) / double(c)));
}

// One default template. Its position in the table becomes the number of its ItemN registry key, so
// inserting a row renumbers all that follow.
struct KeyTemplateDefault {
  const char *name;
  const char *value; // nullptr: no value
};

// The default templates of the SQL editor; # and | are filled in by the editor.
const KeyTemplateDefault kKeyTemplates[] = {
    {"--", " # = # - 1"},
    {"++", " # = # + 1"},
    {"(*", "/* | */"},
    {"**", "/* | */"},
    {"/*", "/* | */"},
    {"//", "/* | */"},
    {"{", " # = # + 1;"},
    {"CD", "CREATE DATABASE |"},
    {"AT", "ALTER TABLE # |"},
    {"DD", "DROP DATABASE |"},
    {"RT", "RENAME TABLE # TO |"},
    {"DT", "DROP TABLE |"},
    {"CT", "CREATE TABLE | (#)"},
    {"OT", "OPTIMIZE TABLE |"},
    {"CHT", "CHECK TABLE |"},
    {"BAT", "BACKUP TABLE # TO '|'"},
    {"RET", "RESTORE TABLE # FROM '|'"},
    {"ANT", "ANALYZE TABLE |"},
    {"RPT", "REPAIR TABLE |"},
    {"DEL", nullptr},
    {"TT", "TRUNCATE TABLE |"},
    {"SEL", "SELECT | FROM #"},
    {"IV", "INSERT INTO # VALUES (|)"},
    {"IS", "INSERT INTO # SELECT | FROM #"},
    {"INSE", "INSERT INTO # SET |"},
    {"RV", "REPLACE INTO # VALUES (|)"},
    {"RS", "REPLACE INTO # SELECT | FROM #"},
    {"RE", "REPLACE INTO # SET |"},
    {"LD", "LOAD DATA INFILE | INTO TABLE #"},
    {"UP", "UPDATE # SET |"},
    {"FH", "FLUSH HOSTS"},
    {"FL", "FLUSH LOGS"},
    {"FP", "FLUSH PRIVILEGES"},
    {"FT", "FLUSH TABLES"},
    {"FTN", "FLUSH TABLE |"},
    {"FTS", "FLUSH STATUS"},
    {"FTRL", "FLUSH TABLES WITH READ LOCK"},
    {"FS", "FLUSH STATUS"},
    {"STS", "SHOW TABLE STATUS"},
    {"STSF", "SHOW TABLE STATUS FROM |"},
    {"STSL", "SHOW TABLE STATUS LIKE '|'"},
    {"STSFL", "SHOW TABLE STATUS FROM # LIKE '|'"},
    {"SD", "SHOW DATABASES"},
    {"SDL", "SHOW DATABASES LIKE '|'"},
    {"SCF", "SHOW COLUMNS FROM |"},
    {"SCFL", "SHOW COLUMNS FROM # LIKE '|'"},
    {"SIF", "SHOW INDEX FROM |"},
    {"SIFF", "SHOW INDEX FROM # FROM |"},
    {"ST", "SHOW TABLES"},
    {"STL", "SHOW TABLES LIKE '|'"},
    {"STF", "SHOW TABLES FROM |"},
    {"STFL", "SHOW TABLES FROM # LIKE '|'"},
    {"SS", "SHOW STATUS"},
    {"SSL", "SHOW STATUS LIKE '|'"},
    {"SV", "SHOW VARIABLES"},
    {"SVL", "SHOW VARIABLES LIKE '|'"},
    {"SL", "SHOW LOGS"},
    {"SP", "SHOW PROCESSLIST"},
    {"SFP", "SHOW FULL PROCESSLIST"},
    {"SGF", "SHOW GRANTS FOR |"},
    {"SCT", "SHOW CREATE TABLE |"},
    {"SMS", "SHOW MASTER STATUS"},
    {"SML", "SHOW MASTER LOGS"},
    {"SSS", "SHOW SLAVE STATUS"},
    {"ET", "EXPLAIN SELECT | FROM #"},
    {"DE", "DESCRIBE |"},
    {"LT", "LOCK TABLES # |"},
    {"UT", "UNLOCK TABLES"},
    {"S=", "SET # = |"},
    {"SO=", "SET OPTION # = |"},
    {"CI", "CREATE INDEX | ON # ()"},
    {"DI", "DROP INDEX | ON #"},
    {"CFS", "CREATE FUNCTION | RETURNS STRING SONAME \"#\""},
    {"CFR", "CREATE FUNCTION | RETURNS REAL SONAME \"#\""},
    {"CFI", "CREATE FUNCTION | RETURNS INTEGER SONAME \"#\""},
};

// Escapes a string for a quoted value in registry text. Backslashes must be doubled first; done
// second, that step would also double the ones added in front of quotes. For example, SONAME "#"
// becomes SONAME \"#\".
QByteArray RegText(const QString &s) {
  QString e = s;
  e.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  e.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return e.toUtf8();
}

} // namespace

void SetFontScalePixelsPerInch(int Value) {
  QMutexLocker lock(&gScreenMutex);
  // Zero or a negative density falls back to 96, so scaled font heights never collapse to zero or
  // change sign because of it.
  gPixelsPerInch = Value > 0 ? Value : 96;
}

int FontScalePixelsPerInch() {
  QMutexLocker lock(&gScreenMutex);
  return gPixelsPerInch;
}

void SetInstalledFontFamilies(const QStringList &Families) {
  QMutexLocker lock(&gScreenMutex);
  gFontFamilies = Families;
}

QStringList InstalledFontFamilies() {
  QMutexLocker lock(&gScreenMutex);
  return gFontFamilies;
}

// TAppFonts

TAppFonts::TAppFonts(QObject *parent) : TPersistent(parent) {}

// Takes the family list as it is at the time of the call. Families installed later have no effect
// on the chosen name until Init runs again.
void TAppFonts::Init() {
  FSysFontName = PickAvailableFontName(InstalledFontFamilies());
  FSysFontSize = 8;
  FGridFontName = FSysFontName;
  FGridFontSize = 8;
}

// A null source or one of another type fails the cast and is left to the base class to handle.
void TAppFonts::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TAppFonts *>(Source)) {
    FSysFontName = other->FSysFontName;
    FSysFontSize = other->FSysFontSize;
    FGridFontName = other->FGridFontName;
    FGridFontSize = other->FGridFontSize;
    return;
  }
  TPersistent::Assign(Source);
}

// Converts points to pixels at 96 per inch, then scales to the current density, rounding at each
// step. Size 8 gives 10.67, so 11; at 144 pixels per inch 11 becomes 16.5, so 17, and the result
// is -17. One combined step would give 16. The minus sign follows the Windows font convention,
// where a negative height means character height rather than cell height.
int TAppFonts::CalcScaledHeightFromSize(int ASize) {
  return -MulDiv(MulDiv(ASize, 96, 72), FontScalePixelsPerInch(), 96);
}

// Languages

void TAppLanguage::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TAppLanguage *>(Source)) {
    FLanguageName = other->FLanguageName;
    FLanguageFile = other->FLanguageFile;
    FTranslator = other->FTranslator;
    return;
  }
  TCollectionItem::Assign(Source);
}

TAppLanguages::TAppLanguages(QObject *parent)
    : TCollection(CollectionItemClassOf<TAppLanguage>(), parent) {}

// Copies the contents of Value into the item already at Index, so pointers to that item stay valid
// and Value itself is not stored.
void TAppLanguages::SetItems(int Index, TAppLanguage *Value) {
  TAppLanguage *item = GetItems(Index);
  if (item != Value)
    item->Assign(Value);
}

// Exact, case-sensitive match on the stored path, so the caller has to build the path the same way
// InitList does. Returns -1 if there is none.
int TAppLanguages::IndexOf(const QString &FileName) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->FileName() == FileName)
      return i;
  return -1;
}

int TAppLanguages::IndexOfLangName(const QString &AName) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name() == AName)
      return i;
  return -1;
}

TAppLocalization::TAppLocalization(QObject *parent)
    : TPersistent(parent), FLanguages(new TAppLanguages(this)) {}

void TAppLocalization::Init() {
  // -1 stands for no active language; GetLocalizatorName answers it with an empty string.
  FActiveLanguage = -1;
  FLanguages->Clear();
  FAutoScanLangs = true;
}

void TAppLocalization::SetDefaultDir(const QString &Value) {
  if (Value == FDefaultDir)
    return;
  FDefaultDir = Value;
  // A non-empty directory is stored with a trailing separator, while an empty one stays empty
  // because InitList reads that as nothing to scan.
  if (!FDefaultDir.isEmpty() && !FDefaultDir.endsWith(QLatin1Char('/')) &&
      !FDefaultDir.endsWith(QLatin1Char('\\')))
    FDefaultDir += QLatin1Char('/');
}

// Scans the default directory for language files. With ClearList false the result is merged: a
// path already listed is skipped, and a new file whose language name is already listed takes over
// that entry instead of adding a second one.
void TAppLocalization::InitList(bool ClearList) {
  if (ClearList)
    FLanguages->Clear();
  if (FDefaultDir.isEmpty())
    return;
  const QDir dir(FDefaultDir);
  const QStringList files =
      dir.entryList(QStringList{QStringLiteral("*.lng")}, QDir::Files, QDir::NoSort);
  for (const QString &file : files) {
    const QString path = dir.filePath(file);
    if (FLanguages->IndexOf(path) >= 0)
      continue;
    QString name, translator;
    if (QFileInfo::exists(path)) {
      try {
        TMemIniFile ini(path);
        name = ini.ReadString(QStringLiteral("General Settings"), QStringLiteral("LanguageName"),
                              QString());
        translator = ini.ReadString(QStringLiteral("General Settings"),
                                    QStringLiteral("Translator"), QString());
      } catch (const Exception &) {
        // An unreadable file still gets an entry, because a cleared name leads to the fallback
        // taken from the file name.
        name.clear();
      }
    }
    // The lookup uses the name as read, before the fallback is made. Files without a LanguageName
    // are therefore not matched by their derived names.
    const int existing = FLanguages->IndexOfLangName(name);
    TAppLanguage *item = existing >= 0 ? FLanguages->GetItems(existing) : FLanguages->Add();
    // Derives a name from the file name up to its first dot, in lower case with a leading capital:
    // GERMAN.utf8.lng becomes German.
    if (name.isEmpty()) {
      name = QFileInfo(path).fileName().toLower();
      name = name.left(name.indexOf(QLatin1Char('.')));
      if (!name.isEmpty())
        name[0] = name[0].toUpper();
    }
    item->SetName(name);
    item->SetFileName(path);
    item->SetTranslator(translator);
  }
}

// Reads the translator from the active language's file on every call instead of using the stored
// item value. A bad index, a missing file or a read error all give an empty string.
QString TAppLocalization::GetLocalizatorName() const {
  if (FActiveLanguage < 0 || FActiveLanguage >= FLanguages->Count())
    return QString();
  const QString file = FLanguages->GetItems(FActiveLanguage)->FileName();
  if (!QFileInfo::exists(file))
    return QString();
  try {
    TMemIniFile ini(file);
    return ini.ReadString(QStringLiteral("General Settings"), QStringLiteral("Translator"),
                          QString());
  } catch (const Exception &) {
    return QString();
  }
}

void TAppLocalization::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TAppLocalization *>(Source)) {
    FActiveLanguage = other->FActiveLanguage;
    FDefaultDir = other->FDefaultDir;
    // Assigns the contents, not the pointer, so both objects keep their own list.
    FLanguages->Assign(other->FLanguages);
    FAutoScanLangs = other->FAutoScanLangs;
    return;
  }
  TPersistent::Assign(Source);
}

// Key templates

void TKeyTemplate::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TKeyTemplate *>(Source)) {
    FActive = other->FActive;
    FName = other->FName;
    FValue = other->FValue;
    FOldStyle = other->FOldStyle;
    return;
  }
  TCollectionItem::Assign(Source);
}

// Builds the default templates as REGEDIT4 text, one ItemN key per table row. A leading backslash
// is dropped since the root name already supplies one: \Software\App yields
// HKEY_CURRENT_USER\Software\App\KeyTemplates\Item0 for the first row.
QByteArray KeyTemplatesResource(const QString &AppKeyPath) {
  QString root = AppKeyPath;
  if (root.startsWith(QLatin1Char('\\')))
    root.remove(0, 1);
  const QByteArray key = "HKEY_CURRENT_USER\\" + root.toUtf8() + "\\KeyTemplates";
  QByteArray text = "REGEDIT4\r\n\r\n[" + key + "]\r\n\"TemplateCase\"=dword:00000000\r\n";
  int n = 0;
  for (const KeyTemplateDefault &t : kKeyTemplates) {
    text += "\r\n[" + key + "\\Item" + QByteArray::number(n++) + "]\r\n";
    text += "\"Name\"=\"" + RegText(QString::fromUtf8(t.name)) + "\"\r\n";
    // A null value writes no Value line at all, which differs from writing an empty one. The DEL
    // row, Item19, is such a case.
    if (t.value)
      text += "\"Value\"=\"" + RegText(QString::fromUtf8(t.value)) + "\"\r\n";
    text += "\"Active\"=\"True\"\r\n";
  }
  return text;
}

TKeyTemplates::TKeyTemplates(QObject *parent)
    : TCollection(CollectionItemClassOf<TKeyTemplate>(), parent) {}

void TKeyTemplates::SetItems(int Index, TKeyTemplate *Value) {
  TKeyTemplate *item = GetItems(Index);
  if (item != Value)
    item->Assign(Value);
}

int TKeyTemplates::IndexOf(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name() == Name)
      return i;
  return -1;
}

// Returns an empty string while the application constants or their manager are not available. Init
// and Reset both test for that and do nothing.
QString TKeyTemplates::RegistryKeyPath() {
  TBaseVantixAppConsts *consts = GetAppConsts();
  if (!consts || !consts->Manager())
    return QString();
  return consts->Manager()->GetAppKeyPath() + QStringLiteral("\\KeyTemplates");
}

void TKeyTemplates::Init() {
  const QString path = RegistryKeyPath();
  if (path.isEmpty())
    return; // without the application's key there is nowhere to put them
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // An existing key is left alone, so templates the user has changed survive later starts.
    if (reg.KeyExists(path))
      return;
    const QByteArray text = KeyTemplatesResource(GetAppConsts()->Manager()->GetAppKeyPath());
    if (text.isEmpty())
      return;
    reg.DeleteKey(path);
    TBytesStream stream(text);
    // Registry errors raised here or above are swallowed, so a failure to store the defaults does
    // not reach the caller.
    ImportRegistryText(stream, &reg);
  } catch (const Exception &) {
  }
}

// Deletes the stored templates but does not write new ones; the next Init finds the key gone and
// imports the defaults. Unlike Init, it lets registry exceptions through to the caller.
void TKeyTemplates::Reset() {
  const QString path = RegistryKeyPath();
  if (path.isEmpty())
    return;
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (reg.KeyExists(path))
    reg.DeleteKey(path);
}

void TKeyTemplates::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TKeyTemplates *>(Source)) {
    FTemplateCase = other->FTemplateCase;
    return;
  }
  TCollection::Assign(Source);
}

// External tools

void TExtTool::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TExtTool *>(Source)) {
    FProgramFile = other->FProgramFile;
    FWorkDir = other->FWorkDir;
    FName = other->FName;
    FParams = other->FParams;
    FShortCut = other->FShortCut;
  }
}

TExtTools::TExtTools(QObject *parent) : TCollection(CollectionItemClassOf<TExtTool>(), parent) {}

void TExtTools::SetItems(int Index, TExtTool *Value) {
  TExtTool *item = GetItems(Index);
  if (item != Value)
    item->Assign(Value);
}

TExternalTools::TExternalTools(QObject *parent)
    : TPersistent(parent), FItems(new TExtTools(this)) {}

void TExternalTools::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TExternalTools *>(Source)) {
    FItems->Assign(other->FItems);
    return;
  }
  TPersistent::Assign(Source);
}

void TPluginTools::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TPluginTools *>(Source)) {
    FActivePluginName = other->FActivePluginName;
    return;
  }
  TPersistent::Assign(Source);
}

// Action list

TVantixActionList::TVantixActionList() : FList(new TStringList) {}

TVantixActionList::~TVantixActionList() {
  delete FList;
}

// The entry's text carries its kind: empty for a plain action, "-" for an action that begins a
// group, and "M" plus caption for a submenu, with "-" in front if it begins a group. The tests
// below depend on this encoding.
int TVantixActionList::AddAction(QObject *AAction, bool ABeginGroup) {
  return FList->AddObject(ABeginGroup ? QStringLiteral("-") : QString(), AAction);
}

// The entry starts with no menu object. The returned index is what SetSubMenu needs to attach one
// later.
int TVantixActionList::AddSubMenu(const QString &Caption, bool ABeginGroup) {
  return FList->AddObject((ABeginGroup ? QStringLiteral("-M") : QStringLiteral("M")) + Caption,
                          nullptr);
}

void TVantixActionList::SetSubMenu(int Index, QObject *Value) {
  FList->PutObject(Index, Value);
}

QObject *TVantixActionList::GetSubMenu(int Index) const {
  return GetIsSubMenu(Index) ? FList->Objects(Index) : nullptr;
}

// Raises an exception for a submenu entry that already has its menu object, and returns null for
// one that has none yet.
QObject *TVantixActionList::GetActions(int Index) const {
  QObject *object = FList->Objects(Index);
  if (object && GetIsSubMenu(Index))
    throw EInvalidOperation(QStringLiteral("Invalid class typecast"));
  return object;
}

bool TVantixActionList::GetBeginGroup(int Index) const {
  return FList->Get(Index).startsWith(QLatin1Char('-'));
}

bool TVantixActionList::GetIsSubMenu(int Index) const {
  // The group mark has to come off first, because it precedes the M. "-MTools" thus counts as a
  // submenu and also begins a group.
  QString text = FList->Get(Index);
  if (text.startsWith(QLatin1Char('-')))
    text.remove(0, 1);
  return text.startsWith(QLatin1Char('M'));
}

QString TVantixActionList::GetCaption(int Index) const {
  if (GetIsSubMenu(Index)) {
    QString text = FList->Get(Index);
    if (text.startsWith(QLatin1Char('-')))
      text.remove(0, 1);
    // Drops the M, so "-MTools" gives "Tools".
    return text.mid(1);
  }
  QObject *action = FList->Objects(Index);
  // An action's caption is read live from its text property, so later changes to the action show
  // up here. An object without that property gives an empty string.
  return action ? action->property("text").toString() : QString();
}

int TVantixActionList::Count() const {
  return FList->Count();
}

// Comparison

bool PublishedPropsDiffer(const QObject *A, const QObject *B) {
  const QMetaObject *ma = A->metaObject();
  const QMetaObject *mb = B->metaObject();
  auto asText = [](const QMetaProperty &p, const QObject *o) -> QVariant {
    const QVariant v = p.read(o);
    // Enum and flag values are compared by key name, which lets equal names match even when the
    // two objects declare separate enum types.
    if (p.isEnumType()) {
      const QMetaEnum e = p.enumerator();
      return p.isFlagType() ? QString::fromLatin1(e.valueToKeys(v.toInt()))
                            : QString::fromLatin1(e.valueToKey(v.toInt()));
    }
    return v;
  };
  // Starts past QObject's own properties, so a differing objectName does not count, while
  // properties inherited from classes in between do.
  for (int i = QObject::staticMetaObject.propertyCount(); i < ma->propertyCount(); ++i) {
    const QMetaProperty pa = ma->property(i);
    // Properties that point to QObjects are skipped, since comparing them would compare addresses.
    // Nested settings objects therefore need their own call.
    if (pa.metaType().flags() & QMetaType::PointerToQObject)
      continue;
    const int j = mb->indexOfProperty(pa.name());
    if (j < 0)
      return true;
    if (asText(pa, A) != asText(mb->property(j), B))
      return true;
  }
  return false;
}
