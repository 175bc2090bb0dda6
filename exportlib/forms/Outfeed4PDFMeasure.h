#pragma once

// The window layer's measure of the system fonts a PDF export declares:
// the PDF writer asks it for the advance width of each character.

// Installs the measure of the system's fonts (through fontconfig, the font
// of the nearest family when the named one is missing); until then a
// system font is measured as Helvetica.
void InstallPdfSystemFontMeasure();
