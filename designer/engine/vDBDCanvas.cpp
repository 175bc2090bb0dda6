/*
 * Draws shapes, lines and text in the manner of the platform's canvas on top of Qt, and plots
 * stippled or translucent lines straight into an image. The canvas half turns its Pen, Brush and
 * Font into Qt objects at each call and hands them to the painter, so a changed property counts
 * from the next drawing call on. Its lines start at the stored pen position and leave out their
 * end pixel. The buffer half bypasses the painter: its line methods pass each pixel to SetPixelT,
 * and the stippled ones take their colours from a counter that runs on from one line to the next
 * until SetStipple resets it.
 */
#include "designer/engine/vDBDCanvas.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

int TvDBDFont::Size() const {
  return int(std::lround(-Height * 72.0 / 96.0));
}

// Height is stored negative, in pixels at 96 dpi. Size 10 gives 13.33, stored as -13; Size() turns
// that into 9.75 and rounds it back to 10.
void TvDBDFont::SetSize(int value) {
  Height = -int(std::lround(value * 96.0 / 72.0));
}

QRgb ColorToRgb32(TColor color) {
  // The channels are taken out one by one because TColor holds red in its lowest byte and QRgb
  // holds blue there.
  const TColor c = ColorToRGB(color);
  return qRgba(GetRValue(c), GetGValue(c), GetBValue(c), 255);
}

double ScreenLogicalDpi() {
  // The cast gives null without an application object or with one that has no GUI; both cases, and
  // a missing screen, end at 96.
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    if (QScreen *screen = app->primaryScreen())
      return screen->logicalDotsPerInch();
  return 96;
}

QFont MakeQFont(const TvDBDFont &font, double dpi) {
  QFont f(font.Name);
  // The rounded point size is scaled, not Height: size 10 is 13 pixels at 96 dpi and 42 at 300. Qt
  // refuses a pixel size below 1, hence the lower bound.
  f.setPixelSize(std::max(1, int(std::lround(font.Size() * dpi / 72.0))));
  f.setBold(font.Style.testFlag(fsBold));
  f.setItalic(font.Style.testFlag(fsItalic));
  f.setUnderline(font.Style.testFlag(fsUnderline));
  f.setStrikeOut(font.Style.testFlag(fsStrikeOut));
  if (font.Pitch == fpFixed)
    f.setFixedPitch(true);
  return f;
}

QFont FitFontToRect(QFont font, const QString &text, QSizeF room) {
  if (room.width() <= 0 || room.height() <= 0 || font.pixelSize() <= 0)
    return font;
  // Smaller by the part it overflows, then a pixel at a time while the
  // hinted glyphs still do not fit.
  for (int round = 0; round < 4 && font.pixelSize() > 1; ++round) {
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text), height = metrics.height();
    if (width <= room.width() && height <= room.height())
      break;
    const double ratio =
        std::min(width > 0 ? room.width() / width : 1.0, room.height() / height);
    const int px = font.pixelSize();
    // A 20 pixel font whose text is 100 wide in a room of 75 goes to 15 if the height asks for no
    // more. The upper bound px - 1 makes every round shrink the font, and the loop condition px >
    // 1 keeps the clamp's bounds in order.
    font.setPixelSize(std::clamp(int(std::floor(px * ratio)), 1, px - 1));
  }
  return font;
}

TvDBDCanvas::TvDBDCanvas(QPainter *painter, double dpi) : FPainter(painter), FDpi(dpi) {}

QPen TvDBDCanvas::QtPen() const {
  if (Pen.Style == psClear || Pen.Color == Graphics::clNone)
    return QPen(Qt::NoPen);
  QPen pen(QColor::fromRgba(ColorToRgb32(Pen.Color)));
  // Qt takes width 0 as a cosmetic pen that ignores the painter's scaling; at least 1 keeps thin
  // lines scaling with the rest.
  pen.setWidth(std::max(1, Pen.Width));
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setCapStyle(Qt::SquareCap);
  switch (Pen.Style) {
  case psDash:
    pen.setStyle(Qt::DashLine);
    break;
  case psDot:
    pen.setStyle(Qt::DotLine);
    break;
  case psDashDot:
    pen.setStyle(Qt::DashDotLine);
    break;
  case psDashDotDot:
    pen.setStyle(Qt::DashDotDotLine);
    break;
  default:
    pen.setStyle(Qt::SolidLine);
    break;
  }
  return pen;
}

QBrush TvDBDCanvas::QtBrush() const {
  if (Brush.Style == bsClear || Brush.Color == Graphics::clNone)
    return QBrush(Qt::NoBrush);
  // A bitmap takes precedence over colour and hatch style, but not over the clear style or clNone
  // tested above.
  if (!Brush.Bitmap.isNull())
    return QBrush(Brush.Bitmap);
  const QColor color = QColor::fromRgba(ColorToRgb32(Brush.Color));
  switch (Brush.Style) {
  case bsHorizontal:
    return QBrush(color, Qt::HorPattern);
  case bsVertical:
    return QBrush(color, Qt::VerPattern);
  case bsFDiagonal:
    return QBrush(color, Qt::FDiagPattern);
  case bsBDiagonal:
    return QBrush(color, Qt::BDiagPattern);
  case bsCross:
    return QBrush(color, Qt::CrossPattern);
  case bsDiagCross:
    return QBrush(color, Qt::DiagCrossPattern);
  default:
    return QBrush(color);
  }
}

// The platform's shapes leave out the right and bottom edge: a box of w
// pixels is outlined from Left to Left + w - 1.
static QRect OutlineRect(const TRect &r) {
  // Qt's one-pixel outline reaches one pixel beyond the rectangle's size: Left 5 and width 10 are
  // passed as width 9 and drawn from 5 to 14.
  return QRect(r.Left, r.Top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1));
}

void TvDBDCanvas::Rectangle(const TRect &r) {
  FPainter->setPen(QtPen());
  FPainter->setBrush(QtBrush());
  FPainter->drawRect(OutlineRect(r));
}

void TvDBDCanvas::RoundRect(const TRect &r, int ellipseWidth, int ellipseHeight) {
  FPainter->setPen(QtPen());
  FPainter->setBrush(QtBrush());
  // The arguments are the full axes of the corner ellipse, while Qt expects radii.
  FPainter->drawRoundedRect(OutlineRect(r), ellipseWidth / 2.0, ellipseHeight / 2.0);
}

void TvDBDCanvas::Ellipse(const TRect &r) {
  FPainter->setPen(QtPen());
  FPainter->setBrush(QtBrush());
  FPainter->drawEllipse(OutlineRect(r));
}

void TvDBDCanvas::Polyline(const TPointArray &points) {
  if (points.size() < 2)
    return;
  FPainter->setPen(QtPen());
  FPainter->setBrush(Qt::NoBrush);
  // Each segment leaves out its end pixel, as the platform's lines do.
  for (qsizetype i = 1; i < points.size(); ++i) {
    // The pixel a segment leaves out is drawn as the first of the next one, so an open line lacks
    // just its last point.
    MoveTo(points[i - 1]);
    LineTo(points[i]);
  }
}

void TvDBDCanvas::Polygon(const TPointArray &points) {
  FPainter->setPen(QtPen());
  FPainter->setBrush(QtBrush());
  FPainter->drawPolygon(points.constData(), int(points.size()));
}

void TvDBDCanvas::LineTo(QPoint p) {
  const QPoint from = FPenPos;
  // Moved before the early return and before drawing, so the next line starts at p in every case.
  FPenPos = p;
  const int dx = p.x() - from.x();
  const int dy = p.y() - from.y();
  if (dx == 0 && dy == 0)
    return;
  // Step back one pixel along the major axis so that the end stays out.
  QPointF end;
  // From (0,0) to (10,5) the x axis is the major one and the line ends at (9, 4.5), still on the
  // same slope. A line one pixel long shrinks to its start and is drawn as a point below.
  if (std::abs(dx) >= std::abs(dy))
    end = QPointF(p.x() - (dx > 0 ? 1 : -1), from.y() + dy * (std::abs(dx) - 1.0) / std::abs(dx));
  else
    end = QPointF(from.x() + dx * (std::abs(dy) - 1.0) / std::abs(dy), p.y() - (dy > 0 ? 1 : -1));
  FPainter->setPen(QtPen());
  if (from == end.toPoint())
    FPainter->drawPoint(from);
  else
    FPainter->drawLine(QPointF(from), end);
}

void TvDBDCanvas::FillRect(const TRect &r, const QBrush &brush) {
  FPainter->fillRect(r.ToQRect(), brush);
}

void TvDBDCanvas::SetPixel(int x, int y, TColor color) {
  // Filling a 1 by 1 rectangle leaves the painter's pen and brush as they are.
  FPainter->fillRect(QRect(x, y, 1, 1), QColor::fromRgba(ColorToRgb32(color)));
}

void TvDBDCanvas::DrawText(const QString &text, const TRect &r, int textFlags) {
  int flags = 0;
  if (textFlags & tfAlignRight)
    flags |= Qt::AlignRight;
  else if (textFlags & tfAlignHCenter)
    flags |= Qt::AlignHCenter;
  else
    flags |= Qt::AlignLeft;
  if (textFlags & tfAlignBottom)
    flags |= Qt::AlignBottom;
  else if (textFlags & tfAlignVCenter)
    flags |= Qt::AlignVCenter;
  else
    flags |= Qt::AlignTop;
  if (textFlags & tfWordBreak)
    flags |= Qt::TextWordWrap;
  if (textFlags & tfSingleLine)
    flags |= Qt::TextSingleLine;
  if (textFlags & tfExpandTabs)
    flags |= Qt::TextExpandTabs;
  if (textFlags & tfShowPrefix)
    flags |= Qt::TextShowMnemonic;
  // Clip, font and pen set below are undone by the restore at the end; without it the clip would
  // narrow later drawing.
  FPainter->save();
  if (!(textFlags & tfDontClip))
    FPainter->setClipRect(r.ToQRect(), Qt::IntersectClip);
  QFont font = MakeQFont(Font, FDpi);
  if (textFlags & tfFitToRect)
    font = FitFontToRect(font, text, QSizeF(r.Width(), r.Height()));
  FPainter->setFont(font);
  FPainter->setPen(QColor::fromRgba(ColorToRgb32(Font.Color)));
  QString shown = text;
  // Measured with the painter's font, which is set by now, so that a font shrunk to the rectangle
  // is the one that decides where the text is cut.
  if (textFlags & tfShowEndEllipsis)
    shown = QFontMetricsF(FPainter->font()).elidedText(text, Qt::ElideRight, r.Width());
  FPainter->drawText(r.ToQRect(), flags, shown);
  FPainter->restore();
}

void TvDBDCanvas::StretchDraw(const TRect &r, const QImage &image) {
  FPainter->drawImage(r.ToQRect(), image);
}

QSizeF TvDBDCanvas::TextExtent(const QString &line) const {
  const QFontMetricsF metrics(MakeQFont(Font, FDpi));
  return QSizeF(metrics.horizontalAdvance(line), metrics.height());
}

// ---------------------------------------------------------------------------

void TvDBDBuffer::SetStipple(const QList<QRgb> &pattern) {
  FStipple = pattern;
  StippleCounter = 0;
}

// The counter may advance by fractions: with four colours and a step of 0.5 each colour serves two
// pixels. A negative counter is brought back into the list at the end, so -0.5 gives index 3. An
// empty pattern yields alpha 0, which SetPixelT skips.
QRgb TvDBDBuffer::NextStipple() {
  const qsizetype n = FStipple.size();
  if (n == 0)
    return 0;
  const qsizetype index = qsizetype(std::floor(StippleCounter)) % n;
  StippleCounter += StippleStep;
  if (StippleCounter >= n)
    StippleCounter -= n * std::floor(StippleCounter / n);
  return FStipple[index < 0 ? index + n : index];
}

void TvDBDBuffer::SetPixelT(int x, int y, QRgb color) {
  if (qAlpha(color) == 0 || x < 0 || y < 0 || x >= FImage->width() || y >= FImage->height())
    return;
  // The cast relies on an image with 32 bits per pixel.
  QRgb *line = reinterpret_cast<QRgb *>(FImage->scanLine(y));
  if (qAlpha(color) == 255) {
    line[x] = color;
    return;
  }
  const QRgb back = line[x];
  const int a = qAlpha(color);
  // Integer blend, rounded down: 200 over 100 at alpha 128 gives 150.
  auto mix = [a](int s, int d) { return (s * a + d * (255 - a)) / 255; };
  line[x] = qRgba(mix(qRed(color), qRed(back)), mix(qGreen(color), qGreen(back)),
                  mix(qBlue(color), qBlue(back)), std::max(a, qAlpha(back)));
}

// Draws both end pixels, in either direction, and a single pixel when x1 equals x2. Pixels outside
// the image still use up a stipple step, so clipping does not shift the pattern.
void TvDBDBuffer::HorzLineTSP(int x1, int y, int x2) {
  const int step = x2 >= x1 ? 1 : -1;
  for (int x = x1;; x += step) {
    SetPixelT(x, y, NextStipple());
    if (x == x2)
      break;
  }
}

void TvDBDBuffer::VertLineTSP(int x, int y1, int y2) {
  const int step = y2 >= y1 ? 1 : -1;
  for (int y = y1;; y += step) {
    SetPixelT(x, y, NextStipple());
    if (y == y2)
      break;
  }
}

// Bresenham's line without its end pixel, so equal ends draw nothing and joined translucent lines
// do not blend the shared point twice. dy is kept negative so that one error term serves both
// axes: (0,0) to (3,1) plots (0,0), (1,0) and (2,1).
void TvDBDBuffer::LineT(int x1, int y1, int x2, int y2, QRgb color) {
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    SetPixelT(x, y, color);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void TvDBDBuffer::LineFSP(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  // Enough steps that neither axis moves more than one pixel at a time; both ends are drawn. From
  // x 0 to 2.5 on a level line n is 3, giving pixels 0, 1, 2 and 3.
  const int n = int(std::ceil(std::max(std::abs(dx), std::abs(dy))));
  for (int i = 0; i <= n; ++i) {
    const double t = n == 0 ? 0 : double(i) / n;
    SetPixelT(int(std::lround(x1 + dx * t)), int(std::lround(y1 + dy * t)), NextStipple());
  }
}
