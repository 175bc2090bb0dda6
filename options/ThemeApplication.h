#pragma once

#include "platform/rtl/Graphics.h"

#include <QPalette>
#include <QString>

class TAppearanceTheme;
class TSkinColorTable;
class TdmGlobal;

// A theme becomes Qt's look: every theme is the skin controller's Fusion
// style with a palette of ours; a skinned theme ("VisualStudio2013Dark")
// is the dark palette with the dark style sheet, and its named colours are
// read back into the theme. Look-and-feel kinds, native style, the skins'
// element offsets and font character sets have no effect on Qt's styles.

// Applies the theme to the application: style, palette, style sheet, the
// system colours (resolved through the palette from now on), then the
// theme's AfterApply with the skin's colours.
void ApplyThemeToApplication(TAppearanceTheme *Theme);

// The named colours of the dark skin, as the dark palette gives them.
TSkinColorTable DarkSkinColors();

// A system colour index (COLOR_WINDOW, COLOR_BTNFACE, ...) read from a
// palette, as one table.
TColor SysColorFromPalette(const QPalette &Palette, int Index);

// The data module's links to the control-style layer: the theme of the
// application (and of the windows open then) and the theme and font walks
// with the settings in force.
void ConnectControlStyle(TdmGlobal *Dm);
