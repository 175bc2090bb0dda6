#include "appcore/AppearanceGridOptions.h"

using namespace Graphics;

TAppearanceGridOptions::TAppearanceGridOptions(QObject *parent)
    : TPersistent(parent), FColor(ThemeColorText(clWindow)),
      FHighlightColor(ThemeColorText(clHighlight)), FInactiveColor(ThemeColorText(clBtnFace)),
      FNullValuesFontColor(ThemeColorText(clWindowText)), FStripedColor(ThemeColorText(clInfoBk)) {}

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
