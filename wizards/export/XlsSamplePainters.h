#pragma once

#include "exportlib/xls/Outfeed4XLS.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>

// The samples the export wizard's spreadsheet format editors show: a fill
// pattern, a border line, a whole cell, a font.
namespace Outfeed4Common {

// One 4 x 4-pixel cell of a fill pattern at (x, y) in the painter's pen
// colour; a fill repeats it every 4 pixels. ptNone and ptSolid draw nothing.
void DrawXlsPatternCell(QPainter &painter, Outfeed4Xls::TxlsPattern pattern, int x, int y);

// A border style as a horizontal line through the middle of `rect`, 10
// pixels in from either side; bstNone shows the text "None" instead.
void PaintXlsBorderPreview(Outfeed4Xls::TxlsBorderStyle style, QPainter &painter,
                           const QRect &rect);

// A whole cell: fill, pattern, "Aa Zz" in the format's font and alignment,
// and the four borders 2 pixels inside the edges.
void PaintXlsFormatSample(QPainter &painter, const QRect &rect,
                          const Outfeed4Xls::TxlsFormat &format);

// "Aa Zz" centred in `font` on `background` (the window colour when it is
// not valid), on a rectangle of `textBackground` when that is valid and
// differs from the background.
void PaintFontSample(QPainter &painter, const QRect &rect, const QFont &font,
                     const QColor &background, const QColor &textBackground);

// The Qt font of a spreadsheet font.
QFont XlsFontToQFont(const Outfeed4Xls::TxlsFont &font);

} // namespace Outfeed4Common
