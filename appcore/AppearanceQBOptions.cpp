/*
 * Moves the query builder's colours between a live TQBPalette and the "#RRGGBB" texts that a theme
 * keeps. The constructor fills the texts from the palette's defaults, Assign reads them from a
 * palette, and AssignTo writes them to a palette or to another set. All three palette conversions
 * walk PaletteColors, so a colour missing from that list is neither read nor written.
 */
#include "appcore/AppearanceQBOptions.h"

using namespace Graphics;

const std::array<TQBPaletteColor, TAppearanceQBOptions::ColorCount> &
TAppearanceQBOptions::PaletteColors() {
  // The list must grow together with ColorCount: too many entries do not compile, but too few
  // leave zero values at the end, which the loops would treat as a real colour index.
  static const std::array<TQBPaletteColor, ColorCount> colors = {qpcActiveCaption,
                                                                 qpcActiveCaptionText,
                                                                 qpcActiveCondition,
                                                                 qpcAggragate,
                                                                 qpcConditionItemText,
                                                                 qpcConditionText,
                                                                 qpcField,
                                                                 qpcGroup,
                                                                 qpcInactiveCaption,
                                                                 qpcInactiveCaptionText,
                                                                 qpcItemText,
                                                                 qpcOperation,
                                                                 qpcPredicate,
                                                                 qpcProcClient,
                                                                 qpcSelectedItemText,
                                                                 qpcSubQuery,
                                                                 qpcTableClient,
                                                                 qpcWorkSpace,
                                                                 qpcDefaultBackground,
                                                                 qpcDefaultPen,
                                                                 qpcHighlight};
  return colors;
}

TAppearanceQBOptions::TAppearanceQBOptions(QObject *parent) : TPersistent(parent) {
  // The palette's defaults, its system colours the light desktop's.
  for (TQBPaletteColor index : PaletteColors())
    FColors[index] = BuiltInThemeColorText(TQBPalette::DefaultColor(index));
}

void TAppearanceQBOptions::Assign(TPersistent *Source) {
  auto *palette = qobject_cast<TQBPalette *>(Source);
  // Any source but a palette, null included, goes to the base class. By the VCL convention that
  // calls the source's AssignTo, which is how one set is copied to another.
  if (!palette) {
    TPersistent::Assign(Source);
    return;
  }
  // System colours are frozen here: an entry that was clWindow becomes its present RGB text, and
  // writing it back gives that fixed colour.
  for (TQBPaletteColor index : PaletteColors())
    FColors[index] = ThemeColorText(palette->Colors(index));
}

void TAppearanceQBOptions::AssignTo(TPersistent *Dest) {
  if (auto *other = qobject_cast<TAppearanceQBOptions *>(Dest)) {
    // Copies the whole array, including slots outside PaletteColors.
    other->FColors = FColors;
    return;
  }
  if (auto *palette = qobject_cast<TQBPalette *>(Dest)) {
    for (TQBPaletteColor index : PaletteColors())
      palette->SetColors(index, ThemeColorTextToColor(FColors[index]));
    return;
  }
  TPersistent::AssignTo(Dest);
}
