/*
 * Turns the built-in colour table into template records and formats colour values for the page.
 * Table texts are parsed on each PHPTemplate call into numbers with red in the low byte, and
 * CSSColor swaps the bytes back when a colour is written. Captions, table rows and the
 * TCSSTemplate values are matched by position alone, so all three must change together.
 */
#include "wizards/script/PHPPageTemplates.h"

namespace {

// "#rrggbb" into a colour value.
quint32 Hex(const char *text) {
  // Skips the "#". The shifted parts still carry higher bits, which ColorValue masks off:
  // "#006bce" becomes 0xce6b00.
  const uint rgb = QString::fromLatin1(text + 1).toUInt(nullptr, 16);
  return ColorValue(int(rgb >> 16), int(rgb >> 8), int(rgb));
}

// Rows are filled by position, so reordering these members would silently swap colours.
struct TRow {
  const char *Background, *Link, *Visited, *Active, *Text, *Caption, *CaptionFont, *Even,
      *TableFont, *Odd;
};

// By template from csstBW on, the colours as the page writes them.
const TRow kRows[] = {
    {"#ffffff", "#ff0000", "#800080", "#0000ff", "#000000", "#000000", "#ffffff", "#ffffff",
     "#000000", "#f3f3f3"},
    {"#333399", "#69ef7d", "#ff00ff", "#00ff00", "#ffffff", "#ff0000", "#ffffff", "#007aec",
     "#ffffff", "#006bce"},
    {"#339966", "#0066cc", "#923fc1", "#0000ff", "#ffffff", "#cc0033", "#ffffff", "#ffffff",
     "#000000", "#faf100"},
    {"#ffffff", "#ff0000", "#800080", "#0000ff", "#000000", "#808080", "#ffffff", "#ffffff",
     "#000000", "#eeeeee"},
    {"#ffffff", "#ff0000", "#800080", "#0000ff", "#000000", "#cec6b5", "#000000", "#dee7de",
     "#000000", "#fffbf0"},
    {"#317676", "#ffe760", "#cccc39", "#ffff00", "#ffffff", "#3a9393", "#ffffff", "#276262",
     "#ffe760", "#367800"},
    {"#ffffff", "#ff0000", "#800080", "#0000ff", "#5f605f", "#cfc890", "#000000", "#ffffff",
     "#5f605f", "#ffffcf"},
    {"#ffffff", "#ff0000", "#800080", "#0000ff", "#000000", "#068fe6", "#ffffff", "#ffffff",
     "#000000", "#fffcd9"},
    {"#ffffff", "#ff0000", "#800080", "#0000ff", "#004080", "#336699", "#ffffff", "#ffffff",
     "#000000", "#ffffcf"},
};

} // namespace

QStringList CSSTemplateCaptions() {
  return {QStringLiteral("Custom"), QStringLiteral("Black&White"), QStringLiteral("Classic"),
          QStringLiteral("ColorFul"), QStringLiteral("Gray"), QStringLiteral("MS_Money"),
          QStringLiteral("Murky"), QStringLiteral("Olive"), QStringLiteral("Plain"),
          QStringLiteral("Simple")};
}

RPHPTemplate PHPTemplate(TCSSTemplate value) {
  RPHPTemplate t;
  // Keeps the index inside kRows; other values get the default record, with an empty font name and
  // size 12.
  if (value <= csstCustom || value > csstSimple)
    return t;
  // csstCustom has no row, so csstBW (1) reads row 0 and csstSimple (9) row 8.
  const TRow &r = kRows[value - 1];
  t.RBackgroundColor = Hex(r.Background);
  t.RLinkColor = Hex(r.Link);
  t.RVLinkColor = Hex(r.Visited);
  t.RALinkColor = Hex(r.Active);
  t.RDefaultTextColor = Hex(r.Text);
  t.RTextFontName = QStringLiteral("Arial");
  t.RTextFontSize = 12;
  t.RCaptionsRowBgColor = Hex(r.Caption);
  t.RCaptionsRowFontColor = Hex(r.CaptionFont);
  t.RTableBgColor = Hex(r.Even);
  t.RTableFontColor = Hex(r.TableFont);
  t.ROddRowBgColor = Hex(r.Odd);
  return t;
}

QString CSSColor(quint32 value) {
  // Exchanges red and blue and drops the top byte: 0xce6b00 gives 0x006bce, padded to "#006bce".
  const quint32 rgb = ((value & 0xff) << 16) | (value & 0xff00) | ((value >> 16) & 0xff);
  return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toLower();
}
