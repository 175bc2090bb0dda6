#include "appcore/AppearanceGridOptions.h"

using namespace Graphics;

TAppearanceGridOptions::TAppearanceGridOptions(QObject *parent)
    : TPersistent(parent), FColor(BuiltInThemeColorText(clWindow)),
      FHighlightColor(BuiltInThemeColorText(clHighlight)),
      FInactiveColor(BuiltInThemeColorText(clBtnFace)),
      FNullValuesFontColor(BuiltInThemeColorText(clWindowText)),
      FStripedColor(BuiltInThemeColorText(clInfoBk)) {}

void TAppearanceGridOptions::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TAppearanceGridOptions *>(Dest);
  if (!other) {
    TPersistent::AssignTo(Dest);
    return;
  }
  other->FColor = FColor;
  other->FHighlightColor = FHighlightColor;
  other->FInactiveColor = FInactiveColor;
  other->FNullValuesFontColor = FNullValuesFontColor;
  other->FStripedColor = FStripedColor;
}
