#include "appcore/AppearanceOptions.h"

void TAppearanceTheme::AssignTo(TPersistent *Dest) {
  if (qobject_cast<TAppearanceTheme *>(Dest))
    return; // a theme's name and look are built in
  TPersistent::AssignTo(Dest);
}

TAppearanceTheme *TAppearanceThemes::CreateTheme(const QString &Name) {
  return new TAppearanceTheme(Name, this);
}

TAppearanceTheme *TAppearanceThemes::Dark() const {
  if (!FDark)
    FDark = const_cast<TAppearanceThemes *>(this)->CreateTheme(QStringLiteral("Dark"));
  return FDark;
}

TAppearanceTheme *TAppearanceThemes::Light() const {
  if (!FLight)
    FLight = const_cast<TAppearanceThemes *>(this)->CreateTheme(QStringLiteral("Light"));
  return FLight;
}

TAppearanceTheme *TAppearanceThemes::GetItems(int Index) const {
  switch (Index) {
  case 0:
    return Light();
  case 1:
    return Dark();
  default:
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  }
}

TAppearanceTheme *TAppearanceThemes::FindByName(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name() == Name)
      return GetItems(i);
  return nullptr;
}

void TAppearanceThemes::AssignTo(TPersistent *Dest) {
  if (auto *other = qobject_cast<TAppearanceThemes *>(Dest)) {
    other->Dark()->Assign(Dark());
    other->Light()->Assign(Light());
    return;
  }
  TPersistent::AssignTo(Dest);
}

TAppearanceThemes *TAppearanceOptions::CreateThemes() {
  return new TAppearanceThemes(this);
}

TAppearanceThemes *TAppearanceOptions::Themes() const {
  if (!FThemes)
    FThemes = const_cast<TAppearanceOptions *>(this)->CreateThemes();
  return FThemes;
}

void TAppearanceOptions::Init() {
  FTheme = QStringLiteral("Light");
  FThemeAfterRestart.clear();
}

void TAppearanceOptions::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TAppearanceOptions *>(Source)) {
    FTheme = other->FTheme;
    FThemeAfterRestart = other->FThemeAfterRestart;
    Themes()->Assign(other->Themes());
    return;
  }
  TPersistent::Assign(Source);
}

TAppearanceTheme *TAppearanceOptions::GetActiveTheme() const {
  if (TAppearanceTheme *theme = Themes()->FindByName(FTheme))
    return theme;
  return Themes()->Light();
}
