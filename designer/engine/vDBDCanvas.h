#pragma once

#include "platform/rtl/Graphics.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <QString>

#include <cstdint>

class QPainter;

// The drawing layer under the diagram engine: value pens, brushes and fonts,
// a canvas that draws them with QPainter, and a 32-bit back buffer that
// draws stippled one-pixel lines pixel by pixel.

using TPointArray = QList<QPoint>;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmXor };
enum TBrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};

// Text-format flags of the canvas, kept as the diagram stores them.
enum : int {
  tfAlignLeft = 0x1,
  tfAlignRight = 0x2,
  tfAlignHCenter = 0x4,
  tfAlignTop = 0x8,
  tfAlignBottom = 0x10,
  tfAlignVCenter = 0x20,
  tfSingleLine = 0x40,
  tfDontClip = 0x80,
  tfExpandTabs = 0x100,
  tfShowPrefix = 0x200,
  tfWordBreak = 0x400,
  tfShowEndEllipsis = 0x800,
  // Not stored: a single line drawn smaller when the font at the drawing's
  // scale came out larger than the rectangle scaled with it (a font size
  // is rounded at each zoom, the boxes are not).
  tfFitToRect = 0x10000,
};

struct TvDBDPen {
  TColor Color = Graphics::clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
  friend bool operator==(const TvDBDPen &, const TvDBDPen &) = default;
};

struct TvDBDBrush {
  TColor Color = Graphics::clWhite;
  TBrushStyle Style = bsSolid;
  QImage Bitmap; // a pattern bitmap; null for none
  friend bool operator==(const TvDBDBrush &a, const TvDBDBrush &b) {
    return a.Color == b.Color && a.Style == b.Style && a.Bitmap == b.Bitmap;
  }
};

// A font by point size (Height is the matching negative pixel height at
// 96 pixels per inch; the one written last wins).
struct TvDBDFont {
  QString Name = QStringLiteral("Verdana");
  int Height = -13;
  TFontStyles Style;
  TColor Color = Graphics::clBlack;
  int Charset = 1;
  TFontPitch Pitch = fpDefault;

  int Size() const;
  void SetSize(int value);
  friend bool operator==(const TvDBDFont &, const TvDBDFont &) = default;
};

// A 0x00BBGGRR colour (system colours resolved) as an opaque ARGB value.
QRgb ColorToRgb32(TColor color);

// The logical resolution at which fonts are measured and drawn: the primary
// screen's, 96 without a screen.
double ScreenLogicalDpi();

// A Qt font of a diagram font at a resolution; point sizes become pixel sizes.
QFont MakeQFont(const TvDBDFont &font, double dpi);
// The font, smaller where one line of the text in it would overflow the
// room (device pixels); the font itself where it fits.
QFont FitFontToRect(QFont font, const QString &text, QSizeF room);

// The canvas the diagram objects draw on: the current font, pen and brush,
// and the primitives with the platform's edge rules (a rectangle covers its
// left and top edges, not its right and bottom ones).
class TvDBDCanvas {
public:
  TvDBDCanvas(QPainter *painter, double dpi);

  QPainter *Painter() const { return FPainter; }
  double Dpi() const { return FDpi; }

  TvDBDFont Font;
  TvDBDPen Pen;
  TvDBDBrush Brush;

  void Rectangle(const TRect &r);
  void RoundRect(const TRect &r, int ellipseWidth, int ellipseHeight);
  void Ellipse(const TRect &r);
  void Polyline(const TPointArray &points);
  void Polygon(const TPointArray &points);
  void MoveTo(QPoint p) { FPenPos = p; }
  // A line from the pen position to p, p itself left out.
  void LineTo(QPoint p);
  void FillRect(const TRect &r, const QBrush &brush);
  void SetPixel(int x, int y, TColor color);
  void DrawText(const QString &text, const TRect &r, int textFlags);
  void StretchDraw(const TRect &r, const QImage &image);
  QSizeF TextExtent(const QString &line) const;

private:
  QPen QtPen() const;
  QBrush QtBrush() const;

  QPainter *FPainter;
  double FDpi;
  QPoint FPenPos;
};

// The 32-bit back buffer of the diagram's screen drawing with the stippled
// lines of its one-pixel line drawing: the stipple entries are ARGB values
// (alpha 0 draws nothing), the counter runs on from line to line.
class TvDBDBuffer {
public:
  explicit TvDBDBuffer(QImage *image) : FImage(image) {}

  QImage *Image() const { return FImage; }
  void SetStipple(const QList<QRgb> &pattern);
  const QList<QRgb> &Stipple() const { return FStipple; }
  double StippleCounter = 0;
  double StippleStep = 1;

  void SetPixelT(int x, int y, QRgb color);
  // Lines through both end points, each pixel from the stipple.
  void HorzLineTSP(int x1, int y, int x2);
  void VertLineTSP(int x, int y1, int y2);
  // A plain line, the last pixel left out.
  void LineT(int x1, int y1, int x2, int y2, QRgb color);
  // A stippled line with floating-point ends, the last pixel included.
  void LineFSP(double x1, double y1, double x2, double y2);

private:
  QRgb NextStipple();

  QImage *FImage;
  QList<QRgb> FStipple{qRgba(0, 0, 0, 255)};
};
