/*
 * Links a localizer to one language source, treats a change of source like a change of language,
 * and leaves applying the texts to derived classes.
 */
#include "foundation/localization/QCustomLocalizer.h"

TQCustomLocalizer::TQCustomLocalizer(QObject *owner) : TComponent(owner) {}

TQCustomLocalizer::~TQCustomLocalizer() {
  SetDestroying();
  if (FSource)
    FSource->RemoveLocalizer(this);
}

void TQCustomLocalizer::SetSource(TQCustomLanguageSource *value) {
  if (IsLoading()) {
    FStreamSource = value;
    return;
  }
  if (value != FSource) {
    if (FSource)
      FSource->RemoveLocalizer(this);
    const int newIndex = value ? value->ActiveLanguage() : -1;
    const int oldIndex = FSource ? FSource->ActiveLanguage() : -1;
    bool allow = true;
    const bool changes = newIndex != oldIndex;
    // Must run while FSource is still the old one, as derived classes compare it with the new
    // index. A refusal does not stop the change of source; it only holds back the immediate
    // Localize.
    if (changes)
      DoLanguageChanging(newIndex, allow);
    // Set before AddLocalizer, which may call Localize at once.
    FSource = value;
    if (changes)
      DoLanguageChanged();
    if (value)
      value->AddLocalizer(this, allow);
  }
  FStreamSource = nullptr;
}

void TQCustomLocalizer::Loaded() {
  TComponent::Loaded();
  SetSource(FStreamSource);
}

QString TQCustomLocalizer::FileName() const {
  if (!FSource || FSource->ActiveLanguage() < 0)
    return QString();
  return FSource->GetLanguageValue(FSource->ActiveLanguage());
}

QString TQCustomLocalizer::LanguageName() const {
  if (!FSource || FSource->ActiveLanguage() < 0)
    return QString();
  return FSource->GetLanguageName(FSource->ActiveLanguage());
}

void TQCustomLocalizer::Save() {
  if (FSource && FClearBeforeSave)
    FSource->Clear();
}

void TQCustomLocalizer::DoLanguageChanging(int index, bool &allow) {
  if (OnLanguageChanging)
    OnLanguageChanging(this, index, allow);
}

void TQCustomLocalizer::DoLanguageChanged() {
  if (OnLanguageChanged)
    OnLanguageChanged(this);
}

void TQCustomLocalizer::SourceRemoved() {
  // Cleared first, so that Localize finds no source and puts back the built-in texts. During
  // destruction the derived part may be gone, so Localize is not called.
  FSource = nullptr;
  if (!IsDestroying())
    Localize();
}
