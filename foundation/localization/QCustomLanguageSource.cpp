/*
 * Keeps a list of languages and the index of the active one, and passes a switch on to the
 * registered localizers and the event handlers. SetActiveLanguage is the centre: it closes the old
 * language, asks whether the change may go on, opens the new one, has the localizers apply their
 * texts and then announces the result. The base source stores no strings: reads and writes go to
 * handlers, and writes throw while GetReadOnly returns true. The language settings go through the
 * same source, in its general section. BeginUpdate and EndUpdate fold several switches into one.
 */
#include "foundation/localization/QCustomLanguageSource.h"

#include "foundation/localization/LanguageSourceHook.h"
#include "foundation/localization/QCustomLocalizer.h"
#include "foundation/localization/QLocalizeUtils.h"

namespace {
struct CharSetName {
  const char *name;
  quint8 value;
};

// Names and numbers are unique here, so a listed number survives the trip to its name and back.
// The searches stop at the first match, so a second entry for a number would never be found by
// FontCharSetToIdent.
constexpr CharSetName kCharSets[] = {
    {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

const QString kLanguageNameIdent = QStringLiteral("LanguageName");
const QString kBiDiModeIdent = QStringLiteral("BiDiMode");
const QString kFontCharSetIdent = QStringLiteral("FontCharSet");
} // namespace

// 204 gives "RUSSIAN_CHARSET". A number missing from the table, such as 200, is stored under the
// default name and so comes back as 1.
QString FontCharSetToIdent(quint8 charSet) {
  for (const CharSetName &c : kCharSets)
    if (c.value == charSet)
      return QString::fromLatin1(c.name);
  return QStringLiteral("DEFAULT_CHARSET");
}

quint8 IdentToFontCharSet(const QString &ident) {
  // The table holds upper-case names, so "russian_charset" is found as well. Blanks are not
  // trimmed; a padded name counts as unknown.
  const QString upper = ident.toUpper();
  for (const CharSetName &c : kCharSets)
    if (upper == QLatin1String(c.name))
      return c.value;
  return DEFAULT_CHARSET;
}

// --- TQLanguageSettings ----------------------------------------------------

TQLanguageSettings::TQLanguageSettings(TQCustomLanguageSource *source) : FSource(source) {
  // The other methods use FSource without a null test, so a missing source has to be refused here.
  if (!source)
    throw EQLocalError(SQLSourceNotSpecified);
}

TQLanguageSettings::~TQLanguageSettings() = default;

// Decides for the setters whether a value goes into a field or into the language file. The getters
// look at the active language alone: with one active they read the file, whatever the fields hold.
bool TQLanguageSettings::HoldsValuesItself() const {
  return FSource->ActiveLanguage() < 0 || FSource->ReadOnly();
}

QString TQLanguageSettings::ReadGeneral(const QString &ident, const QString &defaultValue) {
  // Names the section in the call instead of switching to it, so the current form section stays as
  // it is.
  return FSource->LoadStringFrom(sQLGeneralSettingsSection, ident, defaultValue);
}

// SaveString writes to the current section, so the section is switched for one call and put back
// afterwards, also when the write throws. Otherwise the next form texts would land among the
// general settings.
void TQLanguageSettings::WriteGeneral(const QString &ident, const QString &value) {
  const QString saved = FSource->FormSection();
  FSource->SetFormSection(sQLGeneralSettingsSection);
  try {
    FSource->SaveString(ident, value);
  } catch (...) {
    FSource->SetFormSection(saved);
    throw;
  }
  FSource->SetFormSection(saved);
}

QString TQLanguageSettings::GetLanguageName() {
  // An active language whose file has no name entry gives an empty string, not the default name.
  // The handler runs last and can replace either.
  QString result = FSource->ActiveLanguage() < 0 ? SQLDefaultLanguageName
                                                 : ReadGeneral(kLanguageNameIdent, QString());
  if (FSource->OnGetLanguageName)
    FSource->OnGetLanguageName(FSource, result);
  return result;
}

void TQLanguageSettings::SetLanguageName(const QString &value) {
  // While the source is being loaded the value is dropped: neither stored nor announced. The other
  // setters here do the same.
  if (FSource->IsLoading())
    return;
  if (HoldsValuesItself())
    FLanguageName = value;
  else
    WriteGeneral(kLanguageNameIdent, value);
  if (FSource->OnSetLanguageName)
    FSource->OnSetLanguageName(FSource, value);
}

TQBiDiMode TQLanguageSettings::GetBiDiMode() {
  TQBiDiMode result = FBiDiMode;
  if (FSource->ActiveLanguage() >= 0) {
    // With a language active the field no longer counts, so a file without a usable entry means
    // left to right.
    result = bdLeftToRight;
    try {
      const int n = StrToInt(ReadGeneral(kBiDiModeIdent, QStringLiteral("0")));
      // Keeps the cast within the enumeration: "2" gives bdRightToLeftNoAlign, while "7" leaves
      // left to right and "abc" ends in the catch below with the same result.
      if (n >= 0 && n <= 3)
        result = static_cast<TQBiDiMode>(n);
    } catch (const EConvertError &) {
      result = bdLeftToRight;
    }
  }
  if (FSource->OnGetBiDiMode)
    FSource->OnGetBiDiMode(FSource, result);
  return result;
}

void TQLanguageSettings::SetBiDiMode(TQBiDiMode value) {
  if (FSource->IsLoading())
    return;
  if (HoldsValuesItself())
    FBiDiMode = value;
  else
    WriteGeneral(kBiDiModeIdent, QString::number(static_cast<int>(value)));
  if (FSource->OnSetBiDiMode)
    FSource->OnSetBiDiMode(FSource, value);
}

quint8 TQLanguageSettings::GetFontCharSet() {
  quint8 result = FFontCharSet;
  if (FSource->ActiveLanguage() >= 0)
    result = IdentToFontCharSet(ReadGeneral(kFontCharSetIdent, QStringLiteral("DEFAULT_CHARSET")));
  if (FSource->OnGetFontCharSet)
    FSource->OnGetFontCharSet(FSource, result);
  return result;
}

void TQLanguageSettings::SetFontCharSet(quint8 value) {
  if (FSource->IsLoading())
    return;
  if (HoldsValuesItself())
    FFontCharSet = value;
  else
    WriteGeneral(kFontCharSetIdent, FontCharSetToIdent(value));
  if (FSource->OnSetFontCharSet)
    FSource->OnSetFontCharSet(FSource, value);
}

// Goes through getters and setters, so handlers on both sides take part and, when the target has a
// writable active language, the values are written to its file.
void TQLanguageSettings::Assign(TQLanguageSettings &other) {
  SetBiDiMode(other.GetBiDiMode());
  SetFontCharSet(other.GetFontCharSet());
}

// --- TQCustomLanguageSource ------------------------------------------------

TQCustomLanguageSource::TQCustomLanguageSource(QObject *owner)
    : TComponent(owner), FActiveSettings(new TQLanguageSettings(this)) {}

TQCustomLanguageSource::~TQCustomLanguageSource() {
  UnhookLanguageSource(this);
  // Localizers put back their built-in texts and forget this source.
  const QList<TQCustomLocalizer *> localizers = FLocalizers;
  // SourceRemoved makes each localizer drop its pointer to this source, so that its own destructor
  // does not call back into a deleted object. The loop runs over the copy, as the member list is
  // already empty by then.
  FLocalizers.clear();
  for (TQCustomLocalizer *localizer : localizers)
    localizer->SourceRemoved();
  delete FActiveSettings;
}

// With three languages -1, 0, 1 and 2 pass and 3 throws. With an empty list only -1 passes, so
// callers must treat -1 apart before they index FLanguages.
void TQCustomLanguageSource::CheckIndex(int index) const {
  if (index < -1 || index > LanguageCount() - 1)
    throw EQLocalError(Format(SQLIndexOutOfBounds, {index}));
}

void TQCustomLanguageSource::CheckReadOnly() {
  if (GetReadOnly())
    throw EQLocalError(SQLReadOnlySource);
}

void TQCustomLanguageSource::SetActiveLanguage(int index) {
  if (IsLoading()) {
    // The index is not checked yet, because the list may still be incomplete. Clearing FLoaded
    // makes the later switch from Loaded run without the changing and changed notifications.
    FStreamedLanguage = index;
    FLoaded = false;
    return;
  }
  CheckIndex(index);
  if (index == FActiveLanguage) {
    // Setting the same index still ends the quiet first phase. SetLanguages on a new source comes
    // through here with -1, so the switch after it is announced.
    FLoaded = true;
    return;
  }
  const int previous = FActiveLanguage;
  // Closing comes before FActiveLanguage changes, so the close handler still sees the language it
  // closes.
  if (FActiveLanguage >= 0)
    DoLanguageClose();
  // During an update nobody is asked; EndUpdate makes up for it with one announced switch.
  if (!FUpdating && FLoaded) {
    bool allow = true;
    DoLanguageChanging(index, allow);
    if (!allow) {
      // A refused change keeps the old language usable: reopen its file.
      if (previous >= 0)
        DoLanguageOpen();
      return;
    }
  }
  FActiveLanguage = index;
  if (index >= 0)
    DoLanguageOpen();
  if (!FUpdating) {
    Localize();
    // Remembers the language the localizers last applied. EndUpdate compares against it to see
    // whether anything is left to do.
    FInternalLanguage = FActiveLanguage;
  }
  if (!FUpdating && FLoaded)
    DoLanguageChanged();
  FLoaded = true;
}

void TQCustomLanguageSource::SetLanguages(const QStringList &languages) {
  FLanguages = languages;
  // The index -1 passes the check for any list. During loading this resets the remembered index,
  // so a stored index has to be set after the list.
  SetActiveLanguage(-1);
}

void TQCustomLanguageSource::AddLanguage(const QString &displayName, const QString &fileName) {
  FLanguages.append(displayName + QLatin1Char('=') + fileName);
}

QString TQCustomLanguageSource::GetLanguageName(int index) const {
  CheckIndex(index);
  if (index == -1)
    return FOriginalName;
  return NameOfLine(FLanguages.at(index));
}

void TQCustomLanguageSource::SetLanguageName(int index, const QString &value) {
  CheckIndex(index);
  if (index == -1) {
    FOriginalName = value;
    return;
  }
  // Rebuilds the whole line and keeps the file part: renaming "German=de.lng" to "Deutsch" gives
  // "Deutsch=de.lng".
  FLanguages[index] = value + QLatin1Char('=') + ValueOfLine(FLanguages.at(index));
}

QString TQCustomLanguageSource::GetLanguageValue(int index) const {
  CheckIndex(index);
  if (index == -1)
    return QString();
  return ValueOfLine(FLanguages.at(index));
}

void TQCustomLanguageSource::SetLanguageValue(int index, const QString &value) {
  CheckIndex(index);
  // The built-in language has no line in the list, so there is nowhere to keep a file for it and
  // the value is ignored.
  if (index == -1)
    return;
  FLanguages[index] = NameOfLine(FLanguages.at(index)) + QLatin1Char('=') + value;
}

// Null and an already registered localizer are ignored, so none is called twice per switch. The
// localizer must already point to this source, because Localize may run at once and reads it. With
// allowLocalize false it is registered but keeps its texts until the next Localize.
void TQCustomLanguageSource::AddLocalizer(TQCustomLocalizer *localizer, bool allowLocalize) {
  if (!localizer || FLocalizers.contains(localizer))
    return;
  FLocalizers.append(localizer);
  if (FActiveLanguage >= 0 && allowLocalize)
    localizer->Localize();
}

void TQCustomLanguageSource::RemoveLocalizer(TQCustomLocalizer *localizer) {
  FLocalizers.removeOne(localizer);
}

void TQCustomLanguageSource::Localize() {
  // Works on a copy and checks membership again before each call: applying texts can run handlers
  // that remove or destroy a later localizer.
  const QList<TQCustomLocalizer *> localizers = FLocalizers;
  for (TQCustomLocalizer *localizer : localizers)
    if (FLocalizers.contains(localizer))
      localizer->Localize();
}

void TQCustomLanguageSource::Save() {
  const QList<TQCustomLocalizer *> localizers = FLocalizers;
  for (TQCustomLocalizer *localizer : localizers)
    localizer->Save();
}

void TQCustomLanguageSource::BeginUpdate() {
  // A flag, not a counter: the first EndUpdate ends the update, however often BeginUpdate was
  // called.
  FUpdating = true;
}

void TQCustomLanguageSource::EndUpdate() {
  FUpdating = false;
  if (FActiveLanguage != FInternalLanguage) {
    const int pending = FActiveLanguage;
    // Goes back to the last applied language so that SetActiveLanguage sees one real change.
    // Active 0, then 1 and 2 during the update, becomes a single announced switch from 0 to 2; 0,
    // 1 and back to 0 does nothing. If the switch is refused, the language from before the update
    // remains.
    FActiveLanguage = FInternalLanguage;
    SetActiveLanguage(pending);
  }
}

void TQCustomLanguageSource::Loaded() {
  // The base call has to come first: while IsLoading holds, SetActiveLanguage would only remember
  // the index again. A stored index that no longer fits the list is dropped without an error.
  TComponent::Loaded();
  if (FStreamedLanguage >= -1 && FStreamedLanguage <= LanguageCount() - 1)
    SetActiveLanguage(FStreamedLanguage);
}

// Runs while the old language is still active. TQFormLocalizer depends on that, as it records the
// built-in texts here before a translation replaces them. Only the source's own handler can
// refuse.
void TQCustomLanguageSource::DoLanguageChanging(int index, bool &allow) {
  const QList<TQCustomLocalizer *> localizers = FLocalizers;
  for (TQCustomLocalizer *localizer : localizers) {
    bool localizerAllow = true;
    localizer->DoLanguageChanging(index, localizerAllow); // its answer is not consulted
  }
  if (OnLanguageChanging)
    OnLanguageChanging(this, index, allow);
}

void TQCustomLanguageSource::DoLanguageChanged() {
  const QList<TQCustomLocalizer *> localizers = FLocalizers;
  for (TQCustomLocalizer *localizer : localizers)
    localizer->DoLanguageChanged();
  if (OnLanguageChanged)
    OnLanguageChanged(this);
}

void TQCustomLanguageSource::DoLanguageOpen() {
  if (OnLanguageOpen)
    OnLanguageOpen(this);
}

void TQCustomLanguageSource::DoLanguageClose() {
  if (OnLanguageClose)
    OnLanguageClose(this);
}

QString TQCustomLanguageSource::GetFormSection() {
  QString result = FFormSection;
  if (OnGetFormSection)
    OnGetFormSection(this, result);
  return result;
}

bool TQCustomLanguageSource::GetReadOnly() {
  // A derived class must override this to allow writing. Until then the save and clear methods
  // throw and the language settings keep new values in their fields.
  return true;
}

void TQCustomLanguageSource::SetFormSection(const QString &value) {
  // No event for an unchanged section, so repeated calls with the same name cost nothing.
  if (value == FFormSection)
    return;
  FFormSection = value;
  if (OnSetFormSection)
    OnSetFormSection(this, value);
}

QString TQCustomLanguageSource::LoadString(const QString &stringName, const QString &defaultValue) {
  // The default is preset, so it stands when there is no handler or the handler leaves the value
  // alone.
  QString result = defaultValue;
  if (OnLoadString)
    OnLoadString(this, stringName, result);
  return result;
}

QString TQCustomLanguageSource::LoadStringFrom(const QString &section, const QString &stringName,
                                               const QString &defaultValue) {
  Q_UNUSED(section);
  // The handler gets the string name without the section. The qualified call bypasses an
  // overridden LoadString.
  return TQCustomLanguageSource::LoadString(stringName, defaultValue);
}

void TQCustomLanguageSource::SaveString(const QString &stringName, const QString &value) {
  CheckReadOnly();
  if (OnSaveString)
    OnSaveString(this, stringName, value);
}

void TQCustomLanguageSource::LoadStrings(QStringList *strings) {
  // Without a handler the list stays as the caller passed it.
  if (strings && OnLoadStrings)
    OnLoadStrings(this, *strings);
}

void TQCustomLanguageSource::SaveStrings(QStringList *strings) {
  CheckReadOnly();
  if (strings && OnSaveStrings)
    OnSaveStrings(this, *strings);
}

void TQCustomLanguageSource::Clear() {
  CheckReadOnly();
  if (OnClear)
    OnClear(this);
}

void TQCustomLanguageSource::ClearAll() {
  CheckReadOnly();
  if (OnClearAll)
    OnClearAll(this);
}

void TQCustomLanguageSource::Assign(const TQCustomLanguageSource &source) {
  if (&source == this)
    return;
  // The index is copied directly, so nothing is opened, announced or localized. The localizer list
  // is not copied, because a localizer belongs to one source at a time.
  FActiveLanguage = source.FActiveLanguage;
  // Runs before the handlers are copied, so the setters still report to this source's previous
  // ones.
  FActiveSettings->Assign(*source.FActiveSettings);
  FLanguages = source.FLanguages;
  FOriginalName = source.FOriginalName;
  FFormSection = source.FFormSection;
  OnLanguageChanging = source.OnLanguageChanging;
  OnLanguageChanged = source.OnLanguageChanged;
  OnClearAll = source.OnClearAll;
  OnLanguageOpen = source.OnLanguageOpen;
  OnClear = source.OnClear;
  OnLanguageClose = source.OnLanguageClose;
  OnLoadString = source.OnLoadString;
  OnSaveString = source.OnSaveString;
  OnLoadStrings = source.OnLoadStrings;
  OnSaveStrings = source.OnSaveStrings;
  OnGetFormSection = source.OnGetFormSection;
  OnSetFormSection = source.OnSetFormSection;
  OnGetFontCharSet = source.OnGetFontCharSet;
  OnGetBiDiMode = source.OnGetBiDiMode;
  OnSetBiDiMode = source.OnSetBiDiMode;
  OnSetFontCharSet = source.OnSetFontCharSet;
  OnGetLanguageName = source.OnGetLanguageName;
  OnSetLanguageName = source.OnSetLanguageName;
}

// --- TQFileLanguageSource --------------------------------------------------

TQFileLanguageSource::TQFileLanguageSource(QObject *owner) : TQCustomLanguageSource(owner) {}

QString TQFileLanguageSource::GetLanguageFile(int index) {
  QString result = GetLanguageValue(index);
  // Only a real file name is offered to the handler; the built-in language and a line without a
  // file give an empty string.
  if (!result.isEmpty() && OnGetFileName)
    OnGetFileName(this, result);
  return result;
}

void TQFileLanguageSource::SetLanguageFile(int index, const QString &value) {
  SetLanguageValue(index, value);
}

void TQFileLanguageSource::Assign(const TQCustomLanguageSource &source) {
  TQCustomLanguageSource::Assign(source);
  if (auto *file = qobject_cast<const TQFileLanguageSource *>(&source)) {
    FDefaultFileExt = file->FDefaultFileExt;
    OnGetFileName = file->OnGetFileName;
  }
}
