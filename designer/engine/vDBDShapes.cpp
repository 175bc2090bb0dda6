/*
 * Implements polylines, polygons and ellipses: editing their geometry, hit-testing, working out
 * the area to repaint, and drawing. Polyline points and the ellipse centre are stored relative to
 * the object's base point, which is added before scaling to device pixels. Edits happen inside
 * update brackets and call MarkPropertiesChanged, and UpdateObjectRect derives the bounding
 * rectangle from the stored geometry. Polyline drawing takes one of three routes: straight into a
 * pixel buffer for one-pixel pens, through the canvas, or as hand-made dashes when printing.
 */
#include "designer/engine/vDBDClasses.h"
#include "designer/engine/vDBDUpdateBracket.h"

#include <algorithm>
#include <climits>

namespace {
using Bracket = TvDBDUpdateBracket<TvDBDFloatObject>;

// The stipple of a one-pixel line per pen style: 16 entries, dashes in C.
bool StippleForStyle(TPenStyle style, QRgb c, QList<QRgb> &pattern) {
  const QRgb t = qRgba(0, 0, 0, 0);
  // Starts from 16 transparent entries and colours the listed ones, so the gaps let the background
  // show through.
  auto bits = [&](std::initializer_list<int> on) {
    pattern = QList<QRgb>(16, t);
    for (int i : on)
      pattern[i] = c;
  };
  switch (style) {
  case psSolid:
    // One entry is enough, as a solid line has no gaps.
    pattern = {c};
    return true;
  case psDash:
    bits({0, 1, 2, 3, 4, 5, 6, 7});
    return true;
  case psDot:
    bits({0, 1, 4, 5, 8, 9, 12, 13});
    return true;
  case psDashDot:
    bits({0, 1, 2, 3, 4, 5, 10, 11});
    return true;
  case psDashDotDot:
    bits({0, 1, 2, 3, 4, 5, 8, 9, 12, 13});
    return true;
  default:
    // The pattern stays untouched here, and the caller then leaves the buffer's stipple as it was.
    return false;
  }
}

QRegion DeviceRectRegion(const TRect &rl, const TvDBDScalingSystem &scale) {
  // Half a logical unit in pixels, but at least one, so the outline is still covered at small
  // zooms.
  const int d = std::max(1, scale.L2D(1) / 2);
  return QRegion(scale.LR2DR(rl).Inflate(d, d).ToQRect());
}
} // namespace

// ---------------------------------------------------------------------------
// Polyline

int TvDBDPolyLineFloatObject::AddLP(QPoint pL) {
  Bracket bracket(this);
  FPointsLP.append(pL);
  MarkPropertiesChanged();
  // The result is the index of the new point.
  return int(FPointsLP.size()) - 1;
}

int TvDBDPolyLineFloatObject::AddL(QPoint pL) {
  return AddLP(pL - BasePointL());
}

void TvDBDPolyLineFloatObject::InsertLP(int index, QPoint pL) {
  Bracket bracket(this);
  // Appending only makes the list longer; the loop then shifts points up from the end. Inserting X
  // at 1 into A, B, C gives A, B, C, X, then A, B, C, C, then A, B, B, C and finally A, X, B, C.
  // Shifting from the front would copy one point over all those after it.
  AddLP(pL);
  for (int j = PointsCount() - 1; j > index; --j)
    SetPointLP(j, FPointsLP[j - 1]);
  SetPointLP(index, pL);
}

void TvDBDPolyLineFloatObject::InsertL(int index, QPoint pL) {
  InsertLP(index, pL - BasePointL());
}

// Moves the later points down one place and drops the last. The index must name an existing point.
void TvDBDPolyLineFloatObject::Delete(int index) {
  Bracket bracket(this);
  for (int j = index; j < PointsCount() - 1; ++j)
    SetPointLP(j, FPointsLP[j + 1]);
  FPointsLP.removeLast();
  // Needed even though SetPointLP marks its own changes: deleting the last point, or one of
  // several equal points, changes only the count.
  MarkPropertiesChanged();
}

void TvDBDPolyLineFloatObject::Clear() {
  if (FPointsLP.isEmpty())
    return;
  Bracket bracket(this);
  FPointsLP.clear();
  MarkPropertiesChanged();
}

void TvDBDPolyLineFloatObject::SetPointLP(int i, QPoint value) {
  if (FPointsLP[i] == value)
    return;
  Bracket bracket(this);
  FPointsLP[i] = value;
  MarkPropertiesChanged();
}

void TvDBDPolyLineFloatObject::SetPointsLP(const TPointArray &points) {
  if (points == FPointsLP)
    return;
  Bracket bracket(this);
  FPointsLP = points;
  MarkPropertiesChanged();
}

int TvDBDPolyLineFloatObject::IsPointNearLine(QPoint pointL, double del) const {
  // The stored points are local, so the tested point is made local too. CalcHit reads -1 as no
  // segment near enough.
  return FindSegmentNearPoint(FPointsLP, L2LP(pointL), del);
}

void TvDBDPolyLineFloatObject::UpdateObjectRect() {
  // Starts inside out, so the first point replaces all four edges. Points (5, 1) and (2, 8) give
  // (2, 1, 5, 8).
  TRect r(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
  for (const QPoint &p : FPointsLP) {
    r.Left = std::min(r.Left, p.x());
    r.Top = std::min(r.Top, p.y());
    r.Right = std::max(r.Right, p.x());
    r.Bottom = std::max(r.Bottom, p.y());
  }
  SetObjectRectLP(r);
}

TObjectHitTest TvDBDPolyLineFloatObject::CalcHit(TvDBDDesignView *, QPoint ptL,
                                                 TvDBDFloatObject *&hitObj) {
  // The tolerance of 3 is in logical units. On a miss hitObj is left as the caller set it, whereas
  // the polygon and ellipse tests reset it to null.
  if (IsPointNearLine(ptL, 3) == -1)
    return htTOutSide;
  hitObj = this;
  return htTCaption;
}

QRegion TvDBDPolyLineFloatObject::GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const {
  QRegion region;
  if (FPointsLP.isEmpty())
    return region;
  const int h = std::max(1, (scale.L2D(1) + 1) / 2);
  const QPoint base = BasePointL();
  QPoint prev = scale.LP2DP(FPointsLP[0] + base);
  // A QRect built from two points includes both, so h = 1 gives a square of 3 by 3 pixels.
  if (FPointsLP.size() == 1)
    return QRegion(QRect(QPoint(prev.x() - h, prev.y() - h), QPoint(prev.x() + h, prev.y() + h)));
  // Unites one box per segment instead of taking the whole bounding rectangle, so a bent line does
  // not repaint the area it encloses.
  for (qsizetype i = 1; i < FPointsLP.size(); ++i) {
    const QPoint p = scale.LP2DP(FPointsLP[i] + base);
    const TRect r(std::min(p.x(), prev.x()) - h, std::min(p.y(), prev.y()) - h,
                  std::max(p.x(), prev.x()) + h + 1, std::max(p.y(), prev.y()) + h + 1);
    region += r.ToQRect();
    prev = p;
  }
  return region;
}

bool TvDBDPolyLineFloatObject::InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const {
  TRect r = scale.LR2DR(ObjRectL());
  if (PenWidth() != 0) {
    const int d = scale.L2D(PenWidth());
    r = r.Inflate(d, d);
  }
  // The cheap bounding test comes first; building the region of all segments is left for lines
  // that pass it.
  if (!rgn.intersects(r.ToQRect()))
    return false;
  return !GetObjInvalidateRgn(scale).intersected(rgn).isEmpty();
}

void TvDBDPolyLineFloatObject::DrawTo(TvDBDCanvas &canvas, const QRegion &,
                                      const TvDBDScalingSystem &scale, TvdPaintMode mode,
                                      TvDBDBuffer *buffer) {
  if (FPointsLP.size() < 2)
    return;
  AssignToCanvas(canvas, csPenValid, scale);
  // Can be tested only after AssignToCanvas has set the canvas pen.
  if (canvas.Pen.Style == psClear)
    return;
  TPointArray pts(FPointsLP.size());
  const QPoint base = BasePointL();
  for (qsizetype i = 0; i < FPointsLP.size(); ++i)
    pts[i] = scale.LP2DP(FPointsLP[i] + base);

  // One-pixel lines go straight into the buffer, and the return below skips the canvas and the
  // end-point extension.
  if (buffer && canvas.Pen.Width == 1) {
    const QRgb c = ColorToRgb32(canvas.Pen.Color);
    QList<QRgb> pattern;
    if (StippleForStyle(canvas.Pen.Style, c, pattern))
      buffer->SetStipple(pattern);
    // Reset once for the whole line, not per segment, so a dash can run on around a corner.
    buffer->StippleCounter = 0;
    buffer->StippleStep = 1;
    for (qsizetype i = 1; i < pts.size(); ++i) {
      const QPoint a = pts[i - 1], b = pts[i];
      if (a.y() == b.y())
        buffer->HorzLineTSP(a.x(), a.y(), b.x());
      else if (a.x() == b.x())
        buffer->VertLineTSP(a.x(), a.y(), b.y());
      else if (canvas.Pen.Style == psSolid)
        buffer->LineT(a.x(), a.y(), b.x(), b.y(), c);
      else
        buffer->LineFSP(a.x(), a.y(), b.x(), b.y());
    }
    return;
  }

  // The platform leaves out a line's last pixel: reach one pixel further.
  QPoint &last = pts.last();
  const QPoint &before = pts[pts.size() - 2];
  // Extends along the direction of the last segment: from (0, 0), an end at (10, -5) becomes (11,
  // -6). If the last two points coincide, nothing moves.
  if (last.x() != before.x())
    last.rx() += SignOf(last.x() - before.x());
  if (last.y() != before.y())
    last.ry() += SignOf(last.y() - before.y());

  if (canvas.Pen.Style != psDash || mode != pmPrint) {
    canvas.Polyline(pts);
    return;
  }
  // Printed dashes by hand: 8 on, 8 off, the phase running on across segments.
  canvas.Pen.Style = psSolid;
  // c is the position within the 16-unit dash cycle. On a horizontal run from 0 to 20 it draws to
  // 8, moves to 16, resets to 0 and draws to 20, leaving c at 4, so the next straight segment
  // begins with the remaining 4 units of that dash.
  int c = 0;
  for (qsizetype i = 1; i < pts.size(); ++i) {
    const QPoint p0 = pts[i - 1], p1 = pts[i];
    const bool forward = p1.x() > p0.x() || p1.y() > p0.y();
    // The loop below only counts upwards, so segments running left or up are walked from their
    // other end.
    const QPoint s = forward ? p0 : p1, e = forward ? p1 : p0;
    canvas.MoveTo(s);
    const bool horizontal = s.y() == e.y(), vertical = s.x() == e.x();
    // Slanted segments are drawn solid and leave the dash position unchanged.
    if (!horizontal && !vertical) {
      canvas.LineTo(e);
      continue;
    }
    auto at = [&](int v) { return horizontal ? QPoint(v, s.y()) : QPoint(s.x(), v); };
    int t = horizontal ? s.x() : s.y();
    const int end = horizontal ? e.x() : e.y();
    while (t < end) {
      if (c < 8) {
        const int n = std::min(t + 8 - c, end);
        canvas.LineTo(at(n));
        c += n - t;
        t = n;
      }
      if (t < end) {
        const int n = std::min(t + 16 - c, end);
        canvas.MoveTo(at(n));
        c += n - t;
        t = n;
      }
      if (c == 16)
        c = 0;
    }
  }
}

// ---------------------------------------------------------------------------
// Polygon

TObjectHitTest TvDBDPolygonObject::CalcHit(TvDBDDesignView *, QPoint ptL,
                                           TvDBDFloatObject *&hitObj) {
  // Tests the bounding rectangle, not the outline, so a click in the empty corner of a triangle
  // also hits.
  if (ObjRectL().Contains(ptL)) {
    hitObj = this;
    return htTCaption;
  }
  hitObj = nullptr;
  return htTOutSide;
}

void TvDBDPolygonObject::DrawTo(TvDBDCanvas &canvas, const QRegion &,
                                const TvDBDScalingSystem &scale, TvdPaintMode, TvDBDBuffer *) {
  AssignToCanvas(canvas, csPenValid | csBrushValid, scale);
  // GetPointL supplies the points with the base already included, so none is added here.
  TPointArray pts(PointsCount());
  for (int i = 0; i < PointsCount(); ++i)
    pts[i] = scale.LP2DP(GetPointL(i));
  canvas.Polygon(pts);
}

QRegion TvDBDPolygonObject::GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const {
  // A filled shape needs its whole rectangle repainted, not just strips along its edges.
  return DeviceRectRegion(ObjRectL(), scale);
}

bool TvDBDPolygonObject::InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const {
  return rgn.intersects(scale.LR2DR(ObjRectL()).ToQRect());
}

// ---------------------------------------------------------------------------
// Ellipse

void TvDBDEllipseObject::SetCenterLP(QPoint value) {
  if (value == FCenterLP)
    return;
  Bracket bracket(this);
  FCenterLP = value;
  MarkPropertiesChanged();
}

void TvDBDEllipseObject::SetRadiusXL(int value) {
  if (value == FRadiusXL)
    return;
  Bracket bracket(this);
  FRadiusXL = value;
  MarkPropertiesChanged();
}

void TvDBDEllipseObject::SetRadiusYL(int value) {
  if (value == FRadiusYL)
    return;
  Bracket bracket(this);
  FRadiusYL = value;
  MarkPropertiesChanged();
}

void TvDBDEllipseObject::UpdateObjectRect() {
  // A centre of (10, 20) with radii 5 and 3 gives (5, 17, 15, 23).
  SetObjectRectLP(TRect(FCenterLP.x() - FRadiusXL, FCenterLP.y() - FRadiusYL,
                        FCenterLP.x() + FRadiusXL, FCenterLP.y() + FRadiusYL));
}

TObjectHitTest TvDBDEllipseObject::CalcHit(TvDBDDesignView *, QPoint ptL,
                                           TvDBDFloatObject *&hitObj) {
  hitObj = nullptr;
  // A flat ellipse has no inside to hit.
  if (FRadiusXL == 0 || FRadiusYL == 0)
    return htTOutSide;
  const QPoint d = ptL - CenterL();
  const double rx = FRadiusXL, ry = FRadiusYL;
  // The ellipse equation, divided in floating point because rx and ry are doubles. With radii 10
  // and 5, an offset of (6, 3) gives 0.36 + 0.36 and hits, while (8, 4) gives 1.28 and misses
  // although it lies within the bounding rectangle.
  if (d.x() * d.x() / (rx * rx) + d.y() * d.y() / (ry * ry) > 1)
    return htTOutSide;
  hitObj = this;
  return htTCaption;
}

void TvDBDEllipseObject::DrawTo(TvDBDCanvas &canvas, const QRegion &,
                                const TvDBDScalingSystem &scale, TvdPaintMode, TvDBDBuffer *) {
  AssignToCanvas(canvas, csPenValid | csBrushValid, scale);
  canvas.Ellipse(scale.LR2DR(ObjRectL()));
}

QRegion TvDBDEllipseObject::GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const {
  return DeviceRectRegion(ObjRectL(), scale);
}

bool TvDBDEllipseObject::InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const {
  return rgn.intersects(scale.LR2DR(ObjRectL()).ToQRect());
}
