#include "wizards/export/XlsSamplePainters.h"

#include "exportlib/core/Outfeed4.h"

#include <QFontMetrics>
#include <QPalette>
#include <QtGlobal>

namespace Outfeed4Common {

using namespace Outfeed4Xls;

namespace {

// Each pattern as four rows of four pixels, the high bit leftmost.
quint16 PatternBits(TxlsPattern pattern) {
  switch (pattern) {
  case ptChess:
    return 0xA5A5;
  case ptWhiteSpots:
    return 0x7DD7;
  case ptBlackSpots:
    return 0x8282;
  case ptBoldHorizontal:
    return 0xFF00;
  case ptBoldVertical:
    return 0xCCCC;
  case ptBoldDiagRight:
    return 0xC639;
  case ptBoldDiagLeft:
    return 0x36C9;
  case ptBoldChess:
    return 0xCC33;
  case ptRingMail:
    return 0xFAF5;
  case ptThinGorizontal:
    return 0xF000;
  case ptThinVertical:
    return 0x8888;
  case ptThinDiagLeft:
    return 0x1248;
  case ptThinDiagRight:
    return 0x8421;
  case ptCells:
    return 0xF888;
  case ptCrissCross:
    return 0x9669;
  case ptThinSpots:
    return 0x8020;
  case ptThinThinSpots:
    return 0x8000;
  default:
    return 0;
  }
}

int PenWidth(TxlsBorderStyle style) {
  switch (style) {
  case bstMedium:
  case bstMediumDashed:
  case bstMediumDashDot:
  case bstMediumDashDotDot:
  case bstSlantedDashDot:
    return 2;
  case bstThick:
    return 3;
  default:
    return 1;
  }
}

// Dash and gap lengths in pixels along the line; empty for a solid line.
QVector<qreal> DashPattern(TxlsBorderStyle style, int dashLength, int dashGap) {
  switch (style) {
  case bstDashed:
  case bstMediumDashed:
    return {qreal(dashLength), qreal(dashGap)};
  case bstDotted:
    return {3, 3};
  case bstHair:
    return {2, 2};
  case bstDashDot:
  case bstMediumDashDot:
  case bstSlantedDashDot:
    return {7, 4, 3, 4};
  case bstDashDotDot:
  case bstMediumDashDotDot:
    return {7, 3, 3, 3, 3, 6};
  default:
    return {};
  }
}

// A horizontal or vertical line from a to b in a border style; dash lengths
// are in pixels, so the pattern is given in units of the pen width.
void StyledLine(QPainter &painter, QPoint a, QPoint b, TxlsBorderStyle style, const QColor &color,
                int dashLength, int dashGap) {
  if (style == bstNone)
    return;
  const int width = PenWidth(style);
  QPen pen(color, width, Qt::SolidLine, Qt::FlatCap);
  QVector<qreal> dashes = DashPattern(style, dashLength, dashGap);
  if (!dashes.isEmpty()) {
    for (qreal &d : dashes)
      d /= width;
    pen.setDashPattern(dashes);
  }
  painter.setPen(pen);
  if (style == bstDouble) {
    const QPoint step = a.y() == b.y() ? QPoint(0, 1) : QPoint(1, 0);
    painter.drawLine(a - step, b - step);
    painter.drawLine(a + 2 * step, b + 2 * step);
    return;
  }
  painter.drawLine(a, b);
}

} // namespace

void DrawXlsPatternCell(QPainter &painter, TxlsPattern pattern, int x, int y) {
  const quint16 bits = PatternBits(pattern);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      if (bits & (0x8000 >> (row * 4 + col)))
        painter.drawPoint(x + col, y + row);
}

void PaintXlsBorderPreview(TxlsBorderStyle style, QPainter &painter, const QRect &rect) {
  painter.save();
  if (style == bstNone) {
    painter.drawText(rect, Qt::AlignCenter, LoadExportString(34272));
  } else {
    const int y = rect.center().y();
    StyledLine(painter, QPoint(rect.left() + 10, y), QPoint(rect.right() - 10, y), style,
               painter.pen().color(), 7, 7);
  }
  painter.restore();
}

QFont XlsFontToQFont(const TxlsFont &f) {
  QFont font(f.Name());
  font.setPointSize(qMax(1, f.Size()));
  font.setBold(f.Style() & XlsStyleBit(xfsBold));
  font.setItalic(f.Style() & XlsStyleBit(xfsItalic));
  font.setStrikeOut(f.Style() & XlsStyleBit(xfsStrikeOut));
  return font;
}

static QColor ToQColor(TColor c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void PaintXlsFormatSample(QPainter &painter, const QRect &rect, const TxlsFormat &format) {
  painter.save();
  const TxlsFill &fill = format.Fill();
  // As the workbook shows it: a solid fill in the pattern colour (the fill's
  // Background); a pattern in that colour over the pattern background colour
  // (the fill's Foreground).
  const bool patterned = fill.Pattern != ptNone && fill.Pattern != ptSolid;
  painter.fillRect(rect, ToQColor(XlsColorToColor(patterned ? fill.Foreground : fill.Background)));
  if (patterned) {
    painter.setPen(ToQColor(XlsColorToColor(fill.Background)));
    for (int y = rect.top(); y <= rect.bottom(); y += 4)
      for (int x = rect.left(); x <= rect.right(); x += 4)
        DrawXlsPatternCell(painter, fill.Pattern, x, y);
  }

  const QFont font = XlsFontToQFont(*format.Font());
  painter.setFont(font);
  const QFontMetrics fm(font);
  const QString text = QStringLiteral("Aa Zz");
  const int w = fm.horizontalAdvance(text);
  const int lineWidth = qMax(1, fm.lineWidth());
  const TxlsFontUnderline underline = format.Font()->Underline();
  const bool twoLines = underline == fulDouble || underline == fulDoubleAccounting;
  int x = rect.left() + 5;
  if (format.Alignment().Horizontal == halCenter)
    x = rect.left() + (rect.width() - w) / 2;
  else if (format.Alignment().Horizontal == halRight)
    x = rect.right() - 5 - w;
  int baseline;
  switch (format.Alignment().Vertical) {
  case valTop:
    baseline = rect.top() + 5 + fm.ascent();
    break;
  case valCenter:
    baseline = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
    break;
  case valJustify:
    baseline = rect.top() + fm.ascent();
    break;
  default:
    baseline = rect.bottom() - 5 - fm.descent();
    break;
  }
  if (twoLines && format.Alignment().Vertical != valTop &&
      format.Alignment().Vertical != valJustify)
    baseline -= lineWidth;
  const QColor textColor = ToQColor(XlsColorToColor(format.Font()->Color()));
  painter.setPen(textColor);
  painter.drawText(x, baseline, text);
  if (underline != fulNone) {
    const int y = baseline + fm.underlinePos();
    const bool accounting = underline == fulSingleAccounting || underline == fulDoubleAccounting;
    auto line = [&](int yy) {
      if (accounting) {
        // The accounting forms leave a gap under the middle of the text.
        const int gap = fm.horizontalAdvance(u' ');
        const int mid = x + w / 2;
        painter.fillRect(QRect(x, yy, mid - gap / 2 - x, lineWidth), textColor);
        painter.fillRect(QRect(mid + gap / 2, yy, x + w - mid - gap / 2, lineWidth), textColor);
      } else {
        painter.fillRect(QRect(x, yy, w, lineWidth), textColor);
      }
    };
    line(y);
    if (twoLines)
      line(y + 2 * lineWidth);
  }

  const TxlsBorders &b = format.Borders();
  const QRect in = rect.adjusted(2, 2, -2, -2);
  auto colour = [](const TxlsBorder &border) { return ToQColor(XlsColorToColor(border.Color)); };
  StyledLine(painter, in.topLeft(), in.topRight(), b.Top.Style, colour(b.Top), 10, 5);
  StyledLine(painter, in.bottomLeft(), in.bottomRight(), b.Bottom.Style, colour(b.Bottom), 10, 5);
  StyledLine(painter, in.topLeft(), in.bottomLeft(), b.Left.Style, colour(b.Left), 10, 5);
  StyledLine(painter, in.topRight(), in.bottomRight(), b.Right.Style, colour(b.Right), 10, 5);
  painter.restore();
}

void PaintFontSample(QPainter &painter, const QRect &rect, const QFont &font,
                     const QColor &background, const QColor &textBackground) {
  painter.save();
  const QColor box = background.isValid() ? background : QPalette().color(QPalette::Base);
  painter.fillRect(rect, box);
  painter.setFont(font);
  const QString text = QStringLiteral("Aa Zz");
  const QRect textRect =
      QFontMetrics(font).boundingRect(rect, Qt::AlignCenter, text).intersected(rect);
  if (textBackground.isValid() && textBackground != box)
    painter.fillRect(textRect, textBackground);
  painter.setPen(QPalette().color(QPalette::Text));
  painter.drawText(rect, Qt::AlignCenter, text);
  painter.restore();
}

} // namespace Outfeed4Common
