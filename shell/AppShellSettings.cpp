/*
 * Forwards each setting to the section object of the application settings that holds it, or to the
 * base class while there are no application settings. That choice is made anew on every call and
 * nothing is carried across: a value set before the application settings exist stays with the base
 * class. Shortcuts are chosen one by one, so a single missing entry falls back without affecting
 * the others.
 */
#include "shell/AppShellSettings.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/ToolOptions.h"
#include "appcore/forms/ApplyGlobalShortcuts.h"
#include "foundation/core/AppSettingsClasses.h"

namespace {
// May be null, so callers test it each time instead of keeping the pointer.
TBaseAppSettings *Settings() {
  return GetAppSettings();
}

// Null means either no application settings or no entry of that name; both callers treat the two
// cases alike.
TGlobalShortCut *ShortCutEntry(const QString &actionName) {
  TBaseAppSettings *settings = Settings();
  return settings ? settings->Preferences()->GlobalShortCuts()->FindByActionName(actionName)
                  : nullptr;
}
} // namespace

bool TAppShellSettings::MDIStyle() const {
  return Settings() ? Settings()->Windows()->MDIStyle() : TShellSettings::MDIStyle();
}

void TAppShellSettings::SetMDIStyle(bool value) {
  if (Settings())
    Settings()->Windows()->SetMDIStyle(value);
  else
    TShellSettings::SetMDIStyle(value);
}

TWindowState TAppShellSettings::MDIChildState() const {
  return Settings() ? Settings()->Windows()->MDIChildState() : TShellSettings::MDIChildState();
}

// TfmBaseChild records here whether its MDI windows are maximized, and the first child made in an
// empty area takes the state back through MDIChildState.
void TAppShellSettings::SetMDIChildState(TWindowState value) {
  if (Settings())
    Settings()->Windows()->SetMDIChildState(value);
  else
    TShellSettings::SetMDIChildState(value);
}

// Child windows compare this with krbtNav: under that type their bars are hidden and their bar
// layout is not saved.
TEnvBarType TAppShellSettings::BarType() const {
  return Settings() ? Settings()->Windows()->BarType() : TShellSettings::BarType();
}

void TAppShellSettings::SetBarType(TEnvBarType value) {
  if (Settings())
    Settings()->Windows()->SetBarType(value);
  else
    TShellSettings::SetBarType(value);
}

bool TAppShellSettings::FloatingBars() const {
  return Settings() ? Settings()->Windows()->FloatingBars() : TShellSettings::FloatingBars();
}

void TAppShellSettings::SetFloatingBars(bool value) {
  if (Settings())
    Settings()->Windows()->SetFloatingBars(value);
  else
    TShellSettings::SetFloatingBars(value);
}

TEnvZoomOptions TAppShellSettings::ZoomOptions() const {
  return Settings() ? Settings()->Windows()->ZoomOptions() : TShellSettings::ZoomOptions();
}

void TAppShellSettings::SetZoomOptions(TEnvZoomOptions value) {
  if (Settings())
    Settings()->Windows()->SetZoomOptions(value);
  else
    TShellSettings::SetZoomOptions(value);
}

// This one comes from the environment preferences, not the window settings, and the class
// overrides no setter for it.
bool TAppShellSettings::ShowDesktopPanel() const {
  return Settings() ? Settings()->EnvPreferences()->ShowDesktopPanel()
                    : TShellSettings::ShowDesktopPanel();
}

// Decides whether a child window reloads the window captions when its modified state changes.
bool TAppShellSettings::MarkModifiedObjects() const {
  return Settings() ? Settings()->Tools()->MarkModifiedObjects()
                    : TShellSettings::MarkModifiedObjects();
}

void TAppShellSettings::SetMarkModifiedObjects(bool value) {
  if (Settings())
    Settings()->Tools()->SetMarkModifiedObjects(value);
  else
    TShellSettings::SetMarkModifiedObjects(value);
}

int TAppShellSettings::ActiveLanguage() const {
  return Settings() ? Settings()->Localization()->ActiveLanguage()
                    : TShellSettings::ActiveLanguage();
}

void TAppShellSettings::SetActiveLanguage(int value) {
  if (Settings())
    Settings()->Localization()->SetActiveLanguage(value);
  else
    TShellSettings::SetActiveLanguage(value);
}

// The names keep the order of the language list, so position i in the result is language i there.
QStringList TAppShellSettings::LanguageNames() const {
  if (!Settings())
    return TShellSettings::LanguageNames();
  QStringList names;
  TAppLanguages *languages = Settings()->Localization()->Languages();
  for (int i = 0; i < languages->Count(); ++i)
    names << languages->GetItems(i)->Name();
  return names;
}

// A listed action always gives a value, even when its key is empty, so a shortcut cleared in the
// options is not replaced by the framework's own. Only an unlisted name falls through to the base
// class.
std::optional<QKeySequence> TAppShellSettings::GlobalShortCut(const QString &actionName) const {
  if (const TGlobalShortCut *entry = ShortCutEntry(actionName))
    return ShortCutToKeySequence(entry->ShortCut());
  return TShellSettings::GlobalShortCut(actionName);
}

// Converts the other way round from GlobalShortCut. A name without an entry is not added to the
// settings table; its key goes to the base class, where the getter looks for it as well.
void TAppShellSettings::SetGlobalShortCut(const QString &actionName, const QKeySequence &key) {
  if (TGlobalShortCut *entry = ShortCutEntry(actionName))
    entry->SetShortCut(KeySequenceToShortCut(key));
  else
    TShellSettings::SetGlobalShortCut(actionName, key);
}
