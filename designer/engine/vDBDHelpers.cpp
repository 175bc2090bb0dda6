#include "designer/engine/vDBDClasses.h"

#include <QBrush>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

void InsertPoint(TPointArray &points, int index, QPoint p) {
  points.insert(index, p);
}

void AppendPoint(TPointArray &points, QPoint p) {
  points.append(p);
}

void DeletePoint(TPointArray &points, int index) {
  points.remove(index);
}

void CopyPoints(const TPointArray &source, TPointArray &dest) {
  dest = TPointArray(source.constBegin(), source.constEnd());
}

// Walks the list from its end, so the object at index 0 is painted last and ends up on top of the
// others of its priority. The result counts the objects drawn, not those skipped.
int DrawObjectsByPriorityExcept(const THashedList &list, TvDBDCanvas &canvas,
                                const QRegion &clipRgn, TvDBDBuffer *buffer, int priority,
                                TvdPaintMode mode, const TvDBDScalingSystem &scale,
                                const QList<TvDBDFloatObject *> &exclude) {
  if (clipRgn.isEmpty())
    return 0;
  int count = 0;
  for (int i = list.Count() - 1; i >= 0; --i) {
    auto *obj = static_cast<TvDBDFloatObject *>(list.GetItems(i));
    if (obj->DrawPriority() != priority || !obj->Visible() || exclude.contains(obj))
      continue;
    if (!obj->InRegion(clipRgn, scale))
      continue;
    obj->DrawTo(canvas, clipRgn, scale, mode, buffer);
    ++count;
  }
  return count;
}

int DrawObjectsByPriority(const THashedList &list, TvDBDCanvas &canvas, const QRegion &clipRgn,
                          TvDBDBuffer *buffer, int priority, TvdPaintMode mode,
                          const TvDBDScalingSystem &scale) {
  return DrawObjectsByPriorityExcept(list, canvas, clipRgn, buffer, priority, mode, scale, {});
}

void DrawObjectText(TvDBDCanvas &canvas, const QString &text, const TRect &rectL,
                    TvDBDBuffer *buffer, TvdPaintMode mode, int textFlags,
                    const TvDBDScalingSystem &scale) {
  // The font on the canvas was scaled once, by this drawing's own scale; a
  // size that rounds to nothing cannot be shown and is greeked instead.
  const int size = canvas.Font.Size();
  const TRect r = scale.LR2DR(rectL);
  if (mode == pmPrint || size > 0) {
    if (size > 0)
      canvas.DrawText(text, r, textFlags);
    return;
  }
  if (r.Left >= r.Right)
    return;
  const QRgb color = ColorToRgb32(canvas.Font.Color);
  if (buffer) {
    buffer->SetStipple({color, qRgba(0, 0, 0, 0)});
    buffer->StippleStep = 1;
    for (int y = r.Top; y < r.Bottom; ++y) {
      // Odd rows start one step into the two-entry pattern, so colour and gap change places from
      // row to row and form a checkerboard.
      buffer->StippleCounter = (y & 1) ? 1 : 0;
      buffer->HorzLineTSP(r.Left, y, r.Right - 1);
    }
    return;
  }
  // Without a buffer a 2 by 2 brush gives the same checkerboard, but its gaps are opaque white and
  // cover what lies beneath.
  QImage pattern(2, 2, QImage::Format_ARGB32_Premultiplied);
  pattern.setPixel(0, 0, color);
  pattern.setPixel(1, 1, color);
  pattern.setPixel(1, 0, qRgba(255, 255, 255, 255));
  pattern.setPixel(0, 1, qRgba(255, 255, 255, 255));
  canvas.FillRect(r, QBrush(pattern));
}

// City-block distance of P from the line at the searched coordinate t.
static double SegmentDistance(const QPoint &a, const QPoint &b, const QPoint &p, bool steep,
                              int t) {
  // For a steep line t is a y and the x is computed; otherwise t is an x. With a (0,0), b (10,4),
  // p (5,3) and t 5 the line's y is 2, so the distance is 0 + 1 = 1. Neither difference may be
  // zero, which the caller ensures.
  if (steep) {
    const double kInv = double(a.x() - b.x()) / double(a.y() - b.y());
    const double x = std::nearbyint(b.x() + kInv * (t - b.y()));
    return std::abs(t - p.y()) + std::abs(x - p.x());
  }
  const double k = double(a.y() - b.y()) / double(a.x() - b.x());
  const double y = std::nearbyint(b.y() + k * (t - b.x()));
  return std::abs(t - p.x()) + std::abs(y - p.y());
}

// Returns the index of the first segment within del of p, where segment i joins points i and i +
// 1. Fewer than two points give -1.
int FindSegmentNearPoint(const TPointArray &points, QPoint p, double del) {
  for (int i = 0; i + 1 < points.size(); ++i) {
    const QPoint a = points[i], b = points[i + 1];
    // Vertical and horizontal segments are settled here because the slope or its inverse would
    // divide by zero. Two equal points count as a vertical segment of zero length.
    if (a.x() == b.x()) {
      if (p.y() >= std::min(a.y(), b.y()) && p.y() <= std::max(a.y(), b.y()) &&
          std::abs(a.x() - p.x()) <= del)
        return i;
      continue;
    }
    if (a.y() == b.y()) {
      if (p.x() >= std::min(a.x(), b.x()) && p.x() <= std::max(a.x(), b.x()) &&
          std::abs(a.y() - p.y()) <= del)
        return i;
      continue;
    }
    const double k = double(a.y() - b.y()) / double(a.x() - b.x());
    // The search runs along the axis on which the segment is longer, so neighbouring steps leave
    // no gaps on the other axis.
    const bool steep = std::abs(k) > std::abs(1 / k);
    int low = steep ? std::min(a.y(), b.y()) : std::min(a.x(), b.x());
    int high = steep ? std::max(a.y(), b.y()) : std::max(a.x(), b.x());
    int r = low;
    for (;;) {
      // Bisects by comparing two neighbouring positions: if the next one is no nearer, the upper
      // part is dropped, otherwise the lower. A range of 0 to 10 is probed at 5 and becomes 0 to 5
      // or 5 to 10.
      const int half = (high - low) / 2;
      r = low + half;
      const double dr = SegmentDistance(a, b, p, steep, r);
      if (dr <= del)
        return i;
      const double dNext = SegmentDistance(a, b, p, steep, r + 1);
      if (dr <= dNext)
        high = r;
      else
        low = r;
      // Once the range is one wide, r stays at low and further passes would change nothing. The
      // upper end is still tested through dNext.
      if (half == 0) {
        if (dNext <= del)
          return i;
        break;
      }
    }
  }
  return -1;
}

// Zero is answered apart because the quotient would divide by zero; -7 gives -7 / 7 = -1.
int SignOf(int value) {
  return value == 0 ? 0 : value / std::abs(value);
}
