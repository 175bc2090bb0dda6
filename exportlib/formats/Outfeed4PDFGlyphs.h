#pragma once

// Glyph names of the characters the Windows code pages hold above code 127,
// sorted by character, for the difference lists of the PDF fonts.
namespace Outfeed4PDFGlyphs {
struct TGlyphName {
  char16_t Code;
  const char *Name;
};
extern const TGlyphName kGlyphNames[];
extern const int kGlyphNameCount;
} // namespace Outfeed4PDFGlyphs
