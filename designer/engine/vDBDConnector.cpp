/*
 * Lays out and edits the right-angled lines that join two float objects, on top of a container
 * base that passes selection, hit tests and drawing on to its children. A connector keeps its
 * points in a child poly-line and holds the sides, ratios and last known rectangles of both ends
 * itself, so these must change together. Dragging and object moves edit a RouteState copy, tidy it
 * with NormalizeRoute and write it back with StoreRoute. A change to a connected object only sets
 * a flag, which ApplyChanges later works off. A drag runs from CalcHit through MouseCaptured and
 * MouseMove to MoveSegment.
 */
#include "designer/engine/vDBDClasses.h"
#include "designer/engine/vDBDUpdateBracket.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
using Bracket = TvDBDUpdateBracket<TvDBDFloatObject>;

// Both bounds count as inside; an inverted range (a > b) holds no value.
bool InRange(int v, int a, int b) {
  return a <= v && v <= b;
}

// The place of v between lo and hi; the middle on a side of no length.
double Ratio(int v, int lo, int hi) {
  // Undoes the interpolation in CalcSidePoint: 20 between 10 and 50 gives 0.25. The result is not
  // clamped, so callers test the range first where it matters.
  return hi == lo ? 0.5 : double(v - lo) / double(hi - lo);
}

int CityBlock(QPoint a, QPoint b) {
  return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}
} // namespace

// ---------------------------------------------------------------------------
// Complex objects

TvDBDComplexFloatObject::TvDBDComplexFloatObject(TvDBDCustomModelPage *APage,
                                                 TvDBDComplexFloatObject *AParentObj)
    : TvDBDFloatObject(APage, AParentObj) {}

TvDBDComplexFloatObject::~TvDBDComplexFloatObject() {
  BeforeDestruction();
  // Count is read afresh on each pass, so the loop ends only because a freed child leaves
  // FObjects.
  while (FObjects.Count() > 0)
    Free(GetObj(FObjects.Count() - 1));
}

void TvDBDComplexFloatObject::SelectObjects(bool value) {
  for (int i = 0; i < FObjects.Count(); ++i)
    GetObj(i)->SetSelected(value);
}

TObjectHitTest TvDBDComplexFloatObject::CalcHit(TvDBDDesignView *sender, QPoint ptL,
                                                TvDBDFloatObject *&hitObj) {
  TObjectHitTest hit = TvDBDFloatObject::CalcHit(sender, ptL, hitObj);
  // The first visible child that is hit wins. What it found deeper down (childHit) is dropped: the
  // caller gets the child itself, or this container if the child can't be selected.
  for (int i = 0; i < FObjects.Count(); ++i) {
    TvDBDFloatObject *child = GetObj(i);
    if (!child->Visible())
      continue;
    TvDBDFloatObject *childHit = nullptr;
    hit = child->CalcHit(sender, ptL, childHit);
    if (hit != htTOutSide) {
      hitObj = child->CanSelect() ? child : this;
      return hit;
    }
  }
  return hit;
}

void TvDBDComplexFloatObject::Invalidate() {
  for (int i = 0; i < FObjects.Count(); ++i)
    if (GetObj(i)->Visible())
      GetObj(i)->Invalidate();
}

QRegion TvDBDComplexFloatObject::GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const {
  QRegion region;
  for (int i = 0; i < FObjects.Count(); ++i)
    if (GetObj(i)->Visible())
      region += GetObj(i)->GetObjInvalidateRgn(scale);
  return region;
}

void TvDBDComplexFloatObject::DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn,
                                     const TvDBDScalingSystem &scale, TvdPaintMode mode,
                                     TvDBDBuffer *buffer) {
  // One pass per priority, lowest first, so connectors, which give themselves -1, are painted
  // before objects of priority 0 and 1 and end up beneath them.
  for (int priority = -1; priority <= 1; ++priority)
    DrawObjectsByPriority(FObjects, canvas, clipRgn, buffer, priority, mode, scale);
}

bool TvDBDComplexFloatObject::InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const {
  for (int i = FObjects.Count() - 1; i >= 0; --i)
    if (GetObj(i)->Visible() && GetObj(i)->InRegion(rgn, scale))
      return true;
  return false;
}

// The rectangle is the union of the visible children's, worked out in L coordinates and converted
// once at the end. With no usable child it becomes a default TRect.
void TvDBDComplexFloatObject::UpdateObjectRect() {
  bool any = false;
  TRect r;
  for (int i = 0; i < FObjects.Count(); ++i) {
    const TvDBDFloatObject *child = GetObj(i);
    if (!child->Visible())
      continue;
    const TRect c = child->ObjRectL();
    // Inverted rectangles would distort the union. Equal edges pass, so a straight line of no
    // width still counts.
    if (c.Right < c.Left || c.Bottom < c.Top)
      continue;
    r = any ? r.United(c) : c;
    any = true;
  }
  SetObjectRectLP(any ? L2LP(r) : TRect());
}

void TvDBDComplexFloatObject::GetBeginConnectors(QList<TvDBDConnector *> &list) const {
  TvDBDFloatObject::GetBeginConnectors(list);
  // Hidden children are asked too, unlike in drawing and hit testing.
  for (int i = 0; i < FObjects.Count(); ++i)
    GetObj(i)->GetBeginConnectors(list);
}

void TvDBDComplexFloatObject::GetEndConnectors(QList<TvDBDConnector *> &list) const {
  TvDBDFloatObject::GetEndConnectors(list);
  for (int i = 0; i < FObjects.Count(); ++i)
    GetObj(i)->GetEndConnectors(list);
}

// ---------------------------------------------------------------------------
// Connectors

TvDBDConnector::TvDBDConnector(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj)
    : TvDBDComplexFloatObject(APage, AParentObj) {
  // The connector can't be moved as a whole; its shape changes by dragging single segments, which
  // is why it captures the mouse.
  SetCanMove(false);
  SetCaptureMouse(true);
  SetDrawMovementRect(false);
  SetDrawPriority(-1);
  // The line has to exist before RouteConnector runs below, since the points are stored in it.
  FLine = Create<TvDBDPolyLineFloatObject>(APage, this);
  FLine->SetDrawPriority(-1);
  FLine->SetCanMove(false);
  FLine->SetCanSelect(false);
  FLine->SetCaptureMouse(true);
  FLine->SetVisible(true);
  RouteConnector();
}

TvDBDConnector::~TvDBDConnector() {
  BeforeDestruction();
  // Both ends are let go while FLine still exists; the base destructor frees it afterwards.
  SetBeginObj(nullptr);
  SetEndObj(nullptr);
}

// Serves both ends through a reference to the matching member. Begin and end connectors are
// registered separately, so one object can hold both ends of the same line. Attaching an object
// lays the route out anew and drops its bends.
void TvDBDConnector::SetEndObject(bool atBegin, TvDBDFloatObject *value) {
  TvDBDFloatObject *&field = atBegin ? FBeginObject : FEndObject;
  if (value == field)
    return;
  Bracket bracket(this);
  if (field) {
    if (atBegin)
      field->RemoveBeginConnector(this);
    else
      field->RemoveEndConnector(this);
  }
  field = value;
  // With null the end is only detached: points, side and remembered rectangle stay as they were.
  if (value) {
    if (atBegin)
      value->AddBeginConnector(this);
    else
      value->AddEndConnector(this);
    (atBegin ? FBeginRectLP : FEndRectLP) = L2LP(value->ObjRectL());
    RouteConnector();
  }
  MarkPropertiesChanged();
}

// Discards the present bends and routes from the objects' current rectangles. Needs both ends;
// otherwise nothing happens.
void TvDBDConnector::Reroute() {
  if (!FBeginObject || !FEndObject)
    return;
  Bracket bracket(this);
  FBeginRectLP = L2LP(FBeginObject->ObjRectL());
  FEndRectLP = L2LP(FEndObject->ObjRectL());
  // The new route already fits these rectangles, so a pending change must not bend it again in
  // ApplyChanges.
  FBeginObjChanged = FEndObjChanged = false;
  RouteConnector();
  MarkPropertiesChanged();
}

// The ratios are kept even if an end is missing and Reroute returns at once; the next routing uses
// them.
void TvDBDConnector::RerouteAt(double beginRatio, double endRatio) {
  FBeginRatio = std::clamp(beginRatio, 0.0, 1.0);
  FEndRatio = std::clamp(endRatio, 0.0, 1.0);
  Reroute();
}

// True if each segment of this line lies wholly within one parallel segment of the other. The test
// is one-sided: x = 50 from y 10 to 40 lies on x = 50 from y 0 to 100, but not the reverse. A
// segment spread over two segments of the other line does not count as covered.
bool TvDBDConnector::LiesOn(const TvDBDConnector &other) const {
  const int n = PointsCount(), m = other.PointsCount();
  if (n < 2 || m < 2)
    return false;
  // Segments may run in either direction, hence the min and max.
  const auto within = [](int a, int b, int c, int d) {
    return std::min(a, b) >= std::min(c, d) && std::max(a, b) <= std::max(c, d);
  };
  for (int i = 0; i + 1 < n; ++i) {
    const QPoint p = GetPointL(i), q = GetPointL(i + 1);
    bool covered = false;
    for (int j = 0; j + 1 < m && !covered; ++j) {
      const QPoint r = other.GetPointL(j), s = other.GetPointL(j + 1);
      if (p.x() == q.x() && r.x() == s.x() && p.x() == r.x())
        covered = within(p.y(), q.y(), r.y(), s.y());
      else if (p.y() == q.y() && r.y() == s.y() && p.y() == r.y())
        covered = within(p.x(), q.x(), r.x(), s.x());
    }
    if (!covered)
      return false;
  }
  return true;
}

// Only notes the change; ApplyChanges moves the points. The two tests are independent because a
// line from a box to itself has to get both flags.
void TvDBDConnector::ConnectedObjectChanged(TvDBDFloatObject *obj) {
  if (FBeginObject == obj) {
    FBeginObjChanged = true;
    MarkPropertiesChanged();
  }
  if (FEndObject == obj) {
    FEndObjChanged = true;
    MarkPropertiesChanged();
  }
}

bool TvDBDConnector::Snapping() const {
  return Page() && Page()->Options()->SnapToGrid();
}

int TvDBDConnector::SnapX(int x) const {
  return Page() ? Page()->AlignToGridLX(x) : x;
}

int TvDBDConnector::SnapY(int y) const {
  return Page() ? Page()->AlignToGridLY(y) : y;
}

// Sides are numbered 0 left, 1 top, 2 right, 3 bottom. The ratio runs from left to right or top to
// bottom: 0.25 on the top side of a box from x 100 to 200 gives x = 125 before snapping.
QPoint TvDBDConnector::CalcSidePoint(int side, const TRect &r, double ratio) const {
  QPoint p;
  const int y = int(std::nearbyint((1 - ratio) * r.Top + ratio * r.Bottom));
  const int x = int(std::nearbyint((1 - ratio) * r.Left + ratio * r.Right));
  switch (side) {
  case 0:
    p = QPoint(r.Left, y);
    break;
  case 2:
    p = QPoint(r.Right, y);
    break;
  case 1:
    p = QPoint(x, r.Top);
    break;
  default:
    p = QPoint(x, r.Bottom);
    break;
  }
  // Only the coordinate along the side is snapped. Snapping the other one would pull the point off
  // the object's edge.
  if (side == 1 || side == 3)
    p.setX(SnapX(p.x()));
  else
    p.setY(SnapY(p.y()));
  return p;
}

TvDBDConnector::RouteState TvDBDConnector::CurrentRoute() const {
  return RouteState{FLine->PointsLP(), FBeginSide, FEndSide, FCapturedInd, FBeginRatio, FEndRatio};
}

// Opens no bracket and calls no RouteChanged itself; that is left to the callers.
void TvDBDConnector::StoreRoute(const RouteState &s) {
  FLine->SetPointsLP(s.Points);
  FBeginSide = s.BeginSide;
  FEndSide = s.EndSide;
  FCapturedInd = s.CapturedInd;
  FBeginRatio = s.BeginRatio;
  FEndRatio = s.EndRatio;
}

// Forgets the old points, picks the two sides from how the rectangles lie to each other and builds
// a fresh route. The stored ratios are kept as the wish for where the ends sit on those sides.
void TvDBDConnector::RouteConnector() {
  Bracket connector(this);
  {
    Bracket line(FLine);
    // The rectangles are converted with the old base point before it is set to zero. From then on
    // LP and L coordinates are the same, so the points below need no conversion.
    const TRect b = LP2L(FBeginRectLP), e = LP2L(FEndRectLP);
    FBasePointL = QPoint(0, 0);
    FBeginRectLP = b;
    FEndRectLP = e;

    enum { Horizontal, Vertical, Loop } kind;
    int bs, es;
    // The top or bottom edge of b lies within the height of e, so the boxes stand side by side: b
    // from y 0 to 40 and e from 20 to 60 match through 40. A gap between them joins the facing
    // sides; boxes that touch or overlap in x need a loop.
    if (InRange(b.Top, e.Top, e.Bottom) || InRange(b.Bottom, e.Top, e.Bottom)) {
      if (b.Right < e.Left) {
        bs = 2, es = 0, kind = Horizontal;
      } else if (e.Right < b.Left) {
        bs = 0, es = 2, kind = Horizontal;
      } else {
        bs = 3, es = 2, kind = Loop;
      }
    } else if (InRange(b.Left, e.Left, e.Right) || InRange(b.Right, e.Left, e.Right)) {
      if (b.Bottom < e.Top) {
        bs = 3, es = 1, kind = Vertical;
      } else if (e.Bottom < b.Top) {
        bs = 1, es = 3, kind = Vertical;
      } else {
        bs = 3, es = 2, kind = Loop;
      }
    } else {
      // The centres decide here: the axis on which they lie further apart wins, so 300 across and
      // 100 down gives a horizontal route. A tie goes to vertical.
      const int dcx = (b.Left + b.Right) / 2 - (e.Left + e.Right) / 2;
      const int dcy = (b.Top + b.Bottom) / 2 - (e.Top + e.Bottom) / 2;
      if (std::abs(dcy) < std::abs(dcx)) {
        kind = Horizontal;
        if (b.Right < e.Left)
          bs = 2, es = 0;
        else
          bs = 0, es = 2;
      } else {
        kind = Vertical;
        if (b.Bottom < e.Top)
          bs = 3, es = 1;
        else
          bs = 1, es = 3;
      }
    }
    FBeginSide = bs;
    FEndSide = es;
    QPoint p0 = CalcSidePoint(bs, b, FBeginRatio);
    QPoint p3 = CalcSidePoint(es, e, FEndRatio);
    RouteState s{{}, FBeginSide, FEndSide, FCapturedInd, FBeginRatio, FEndRatio};
    const TvDBDCustomModelOptions *options = Page() ? Page()->Options() : nullptr;
    if (kind == Horizontal) {
      p0.setY(SnapY(p0.y()));
      p3.setY(SnapY(p3.y()));
      // If both ends have the same y, the middle segment has no length; NormalizeRoute then
      // reduces the four points to a straight line of two.
      const int m = SnapX((p0.x() + p3.x()) / 2);
      s.Points = {p0, QPoint(m, p0.y()), QPoint(m, p3.y()), p3};
    } else if (kind == Vertical) {
      p0.setX(SnapX(p0.x()));
      p3.setX(SnapX(p3.x()));
      const int m = SnapY((p0.y() + p3.y()) / 2);
      s.Points = {p0, QPoint(p0.x(), m), QPoint(p3.x(), m), p3};
    } else {
      // Down out of the begin object, in from the right of the end object,
      // with end segments of at least 20 units after snapping.
      p0.setX(SnapX(p0.x()));
      p3.setY(SnapY(p3.y()));
      int d = 20;
      // Snapping may pull the point back towards the box, so the distance grows by grid steps
      // until 20 units remain. A grid size of zero would never end the loop. Without a page
      // Snapping is false, so the null options are not touched.
      if (Snapping() && options->GridYSize() > 0)
        while (SnapY(p0.y() + d) - p0.y() < 20)
          d += options->GridYSize();
      const int y1 = SnapY(p0.y() + d);
      int ex = 20;
      if (Snapping() && options->GridXSize() > 0)
        while (SnapX(p3.x() + ex) - p3.x() < 20)
          ex += options->GridXSize();
      const int x2 = SnapX(p3.x() + ex);
      s.Points = {p0, QPoint(p0.x(), y1), QPoint(x2, y1), QPoint(x2, p3.y()), p3};
    }
    NormalizeRoute(s);
    StoreRoute(s);
  }
  RouteChanged();
}

// Works on a copy of the route in three steps: both ends moved together, then the begin, then the
// end. The joint step comes first and clears the flags, so that the single steps pass over a route
// it has dealt with.
void TvDBDConnector::ApplyChanges(TvDBDObjChangeFlags changes, bool &notifyParent) {
  TvDBDComplexFloatObject::ApplyChanges(changes, notifyParent);
  RouteState s = CurrentRoute();
  TPointArray &pts = s.Points;
  if (FBeginObjChanged && FEndObjChanged && FBeginObject && FEndObject) {
    // Both ends moved alike, unchanged in size (a box with a line to
    // itself, or boxes moved together): the line moves with them as it is.
    // Moving its ends alone would leave its bends behind, inside the box.
    const TRect b = L2LP(FBeginObject->ObjRectL()), e = L2LP(FEndObject->ObjRectL());
    // How far the begin object moved since its rectangle was last stored. If the end object moved
    // by the same amount, say (30, 0), each point is shifted by it and the shape is kept.
    const QPoint d(b.Left - FBeginRectLP.Left, b.Top - FBeginRectLP.Top);
    const auto sameSize = [](const TRect &x, const TRect &y) {
      return x.Width() == y.Width() && x.Height() == y.Height();
    };
    if (d == QPoint(e.Left - FEndRectLP.Left, e.Top - FEndRectLP.Top) &&
        sameSize(b, FBeginRectLP) && sameSize(e, FEndRectLP)) {
      for (QPoint &p : pts)
        p += d;
      FBeginRectLP = b;
      FEndRectLP = e;
      FBeginObjChanged = FEndObjChanged = false;
    } else if (FBeginObject == FEndObject) {
      // A box with a line to itself that changed its size: the bends may
      // lie inside it now, so the loop is laid out anew beside it.
      FBeginRectLP = b;
      FEndRectLP = e;
      FBeginObjChanged = FEndObjChanged = false;
      RouteConnector();
      // RouteConnector has already stored its result. Without reading it back, the StoreRoute at
      // the end would overwrite it with the old points.
      s = CurrentRoute();
    }
  }
  if (FBeginObjChanged && FBeginObject && pts.size() >= 2) {
    FBeginRectLP = L2LP(FBeginObject->ObjRectL());
    const QPoint p = CalcSidePoint(FBeginSide, FBeginRectLP, FBeginRatio);
    const QPoint a = pts[0], c = pts[1];
    if (a != p) {
      if (pts.size() <= 2) {
        // A straight line becomes a Z-shaped route.
        if (a.x() == c.x()) {
          // For example (50,100)-(50,200) whose begin moves to (80,100): the bend lies at y = 150
          // and the route becomes (80,100), (80,150), (50,150), (50,200).
          const int m = (p.y() + c.y()) / 2;
          pts.insert(1, QPoint(p.x(), m));
          pts.insert(2, QPoint(c.x(), m));
        } else {
          const int m = (p.x() + c.x()) / 2;
          pts.insert(1, QPoint(m, p.y()));
          pts.insert(2, QPoint(m, c.y()));
        }
        pts[0] = p;
      } else {
        pts[0] = p;
        // The neighbour follows in one coordinate only, so the first segment stays parallel to its
        // axis and the later bends stay put. From (100,50), (150,50) with the begin now at
        // (100,70), the second point becomes (150,70).
        pts[1] = a.x() == c.x() ? QPoint(p.x(), c.y()) : QPoint(c.x(), p.y());
      }
    }
  }
  FBeginObjChanged = false;
  // Runs on the points as the begin step left them: a straight line bent there now has four points
  // and takes the longer branch below.
  if (FEndObjChanged && FEndObject && pts.size() >= 2) {
    FEndRectLP = L2LP(FEndObject->ObjRectL());
    const QPoint p = CalcSidePoint(FEndSide, FEndRectLP, FEndRatio);
    if (pts.size() <= 2) {
      const QPoint a = pts[0];
      if (pts[1] != p) {
        if (pts[1].x() == a.x()) {
          const int m = (a.y() + p.y()) / 2;
          pts.insert(1, QPoint(a.x(), m));
          pts.insert(2, QPoint(p.x(), m));
        } else {
          const int m = (p.x() + a.x()) / 2;
          pts.insert(1, QPoint(m, a.y()));
          pts.insert(2, QPoint(m, p.y()));
        }
        // Two points were inserted into a line of two, so the end is now at index 3.
        pts[3] = p;
      }
    } else {
      const QPoint l = pts.last();
      if (l != p) {
        const QPoint c = pts[pts.size() - 2];
        pts.last() = p;
        pts[pts.size() - 2] = l.x() == c.x() ? QPoint(p.x(), c.y()) : QPoint(c.x(), p.y());
      }
    }
  }
  FEndObjChanged = false;
  NormalizeRoute(s);
  StoreRoute(s);
}

// Changes only s, but measures against the stored rectangles of both ends, so these must be up to
// date before the call.
void TvDBDConnector::NormalizeRoute(RouteState &s) const {
  TPointArray &pts = s.Points;
  const TRect &b = FBeginRectLP, &e = FEndRectLP;
  // Doubled points; the collinear neighbours of a vanished segment join.
  if (pts.size() > 2) {
    int i = 1;
    QPoint ref = pts[0];
    while (i < pts.size()) {
      // The segment between two equal points has vanished. Its neighbours lie on one line, so the
      // remaining copy goes as well unless it is an end: (100,50), (150,50), (150,50), (200,50)
      // becomes (100,50), (200,50). The scan then restarts, as the join may bring equal points
      // together.
      if (pts[i] == ref) {
        pts.remove(i);
        --s.CapturedInd;
        if (i > 1 && i < pts.size()) {
          pts.remove(i - 1);
          --s.CapturedInd;
          i = 1;
          ref = pts[0];
        }
        if (s.CapturedInd < -1)
          s.CapturedInd = -1;
        if (pts.size() < 3)
          break;
      } else {
        ref = pts[i];
        ++i;
      }
    }
  }
  // An end whose next point lies inside its object moves onto the object's
  // edge facing that point, with a new side and ratio.
  auto toEdge = [](QPoint &end, QPoint next, const TRect &r, int &side, double &ratio) {
    if (end.x() == next.x()) {
      if (r.Top < next.y()) {
        side = 3;
        end.setY(r.Bottom);
      } else {
        side = 1;
        end.setY(r.Top);
      }
      ratio = Ratio(end.x(), r.Left, r.Right);
    } else {
      if (r.Left < next.x()) {
        side = 2;
        end.setX(r.Right);
      } else {
        side = 0;
        end.setX(r.Left);
      }
      ratio = Ratio(end.y(), r.Top, r.Bottom);
    }
  };
  // Several bends may lie inside, hence a loop; two points always remain. With b from 0 to 100
  // both ways, (100,50), (60,50), (60,200), (300,200) loses its first point, and the new one moves
  // to (60,100) on side 3 with ratio 0.6.
  while (pts.size() > 2 && b.Contains(pts[1])) {
    pts.remove(0);
    toEdge(pts[0], pts[1], b, s.BeginSide, s.BeginRatio);
    if (s.CapturedInd != -1)
      --s.CapturedInd;
  }
  while (pts.size() > 2 && e.Contains(pts[pts.size() - 2])) {
    pts.removeLast();
    // The last segment is gone; if it was the one being dragged, the drag has nothing left to
    // hold.
    if (s.CapturedInd >= pts.size() - 1)
      s.CapturedInd = -1;
    toEdge(pts.last(), pts[pts.size() - 2], e, s.EndSide, s.EndRatio);
  }
  // Ends that cross an edge of their object stop at it.
  if (pts.size() >= 2) {
    auto clip = [](QPoint &a, QPoint c, const TRect &r, int &side) {
      if (a.x() == c.x()) {
        // Only a true crossing counts: with the top at 100, an end at y = 130 whose neighbour is
        // at y = 40 moves to y = 100. An end already on the edge stays.
        if (c.y() < r.Top && r.Top < a.y()) {
          a.setY(r.Top);
          side = 1;
        } else if (a.y() < r.Bottom && r.Bottom < c.y()) {
          a.setY(r.Bottom);
          side = 3;
        }
      } else if (a.y() == c.y()) {
        if (c.x() < r.Left && r.Left < a.x()) {
          a.setX(r.Left);
          side = 0;
        } else if (a.x() < r.Right && r.Right < c.x()) {
          a.setX(r.Right);
          side = 2;
        }
      }
    };
    clip(pts[0], pts[1], b, s.BeginSide);
    clip(pts.last(), pts[pts.size() - 2], e, s.EndSide);
  }
}

// Judges dragged routes. A line from a box to itself needs at least four points to get around it.
bool TvDBDConnector::IsRouteValid(const TPointArray &points) const {
  if (points.size() < 2)
    return false;
  if (FBeginObject && FBeginObject == FEndObject && points.size() < 4)
    return false;
  if (points.size() >= 3) {
    auto len2 = [](QPoint a, QPoint b) {
      const qint64 dx = a.x() - b.x(), dy = a.y() - b.y();
      return dx * dx + dy * dy;
    };
    // 400 is 20 squared, the shortest end segment RouteConnector makes for a loop; comparing
    // squares saves the root. A straight line of two points is exempt.
    if (len2(points[0], points[1]) < 400 || len2(points.last(), points[points.size() - 2]) < 400)
      return false;
  }
  return true;
}

bool TvDBDConnector::RestoreRoute(const TPointArray &pointsL, int beginSide, double beginRatio,
                                  int endSide, double endRatio) {
  // Each check comes before the first write, so a false result leaves the connector unchanged. The
  // negated form of the ratio tests also turns down NaN.
  if (!FBeginObject || !FEndObject || pointsL.size() < 2 || beginSide < 0 || beginSide > 3 ||
      endSide < 0 || endSide > 3 || !(beginRatio >= 0 && beginRatio <= 1) ||
      !(endRatio >= 0 && endRatio <= 1))
    return false;
  RouteState s = CurrentRoute();
  s.Points.clear();
  for (const QPoint &p : pointsL)
    s.Points << p - BasePointL();
  // Neighbouring points must share x or y, because the editing code tells a segment's direction
  // from its equal coordinate.
  for (qsizetype i = 0; i + 1 < s.Points.size(); ++i)
    if (s.Points[i].x() != s.Points[i + 1].x() && s.Points[i].y() != s.Points[i + 1].y())
      return false;
  // A route as it was saved comes back as it was: its ends on the sides
  // and, for a line from a box to itself, its bends. The stubs may be
  // shorter than the router makes new ones (moving a box shortens them).
  const TRect b = L2LP(FBeginObject->ObjRectL()), e = L2LP(FEndObject->ObjRectL());
  if (s.Points.first() != CalcSidePoint(beginSide, b, beginRatio) ||
      s.Points.last() != CalcSidePoint(endSide, e, endRatio) ||
      (FBeginObject == FEndObject && s.Points.size() < 4))
    return false;
  Bracket bracket(this);
  FBeginRectLP = b;
  FEndRectLP = e;
  s.BeginSide = beginSide;
  s.EndSide = endSide;
  s.BeginRatio = beginRatio;
  s.EndRatio = endRatio;
  s.CapturedInd = -1;
  // Stored without NormalizeRoute, so that the saved points come back exactly.
  StoreRoute(s);
  FBeginObjChanged = FEndObjChanged = false;
  RouteChanged();
  return true;
}

// Moves one segment sideways to newPos, given in L coordinates, and changes only s. Inner segments
// simply shift. The first and last must stay attached to their objects, so points are added or
// removed there, with side and ratio to match.
void TvDBDConnector::SetSegmentPos(RouteState &s, int index, int newPos) const {
  TPointArray &pts = s.Points;
  if (index < 0 || index + 1 >= pts.size())
    return;
  const TRect &b = FBeginRectLP, &e = FEndRectLP;
  const QPoint a = pts[index], c = pts[index + 1];
  const bool vertical = a.x() == c.x();
  // Along the segment: x of a vertical one, y of a horizontal one; across: the other.
  const int d = newPos - (vertical ? BasePointL().x() : BasePointL().y());
  // The coordinates of the segment's start and end along its own length; they change only where an
  // end is attached anew.
  int near = vertical ? a.y() : a.x();
  int far = vertical ? c.y() : c.x();
  const int bLo = vertical ? b.Left : b.Top, bHi = vertical ? b.Right : b.Bottom;
  const int eLo = vertical ? e.Left : e.Top, eHi = vertical ? e.Right : e.Bottom;
  auto make = [vertical](int along, int across) {
    return vertical ? QPoint(along, across) : QPoint(across, along);
  };

  // Example without a grid: b spans 0 to 100 both ways and the first segment, at x = 50, is
  // dragged to 130. A new first point (100,50) on side 2 is added, and the segment now starts at
  // (130,50).
  if (index == 0 && !InRange(d, bLo, bHi)) {
    if (pts.size() >= FMaxPoints)
      return;
    // The segment now leaves the object sideways through a new first segment.
    const bool low = d < bLo;
    const int mid = vertical ? SnapY((b.Top + b.Bottom) / 2) : SnapX((b.Left + b.Right) / 2);
    const int side = vertical ? (low ? b.Left : b.Right) : (low ? b.Top : b.Bottom);
    pts.insert(0, make(side, mid));
    s.BeginSide = vertical ? (low ? 0 : 2) : (low ? 1 : 3);
    s.BeginRatio = 0.5;
    near = mid;
    index = 1;
    if (s.CapturedInd != -1)
      ++s.CapturedInd;
  } else if (index == 0) {
    // Still within the object's side: the end slides along it, and only the ratio changes.
    s.BeginRatio = Ratio(d, bLo, bHi);
  } else if (index == 1 && InRange(d, bLo, bHi)) {
    // The reverse case: the second segment comes back over the object, so the first is no longer
    // needed. With the same box, (100,50), (130,50), (130,200) dragged to x = 80 becomes (80,100),
    // (80,200), on side 3 with ratio 0.8.
    pts.remove(0);
    s.BeginRatio = Ratio(d, bLo, bHi);
    const int acrossLo = vertical ? b.Top : b.Left, acrossHi = vertical ? b.Bottom : b.Right;
    if (vertical ? b.Top > far : far < b.Left) {
      s.BeginSide = vertical ? 1 : 0;
      near = acrossLo;
    } else {
      s.BeginSide = vertical ? 3 : 2;
      near = acrossHi;
    }
    index = 0;
    if (s.CapturedInd != -1)
      --s.CapturedInd;
  }

  // Counted afresh, as the begin part may have added or removed a point and shifted index. The
  // segment of a two-point line is both first and last, so it goes through both parts.
  const int n = int(pts.size());
  if (index == n - 2 && !InRange(d, eLo, eHi)) {
    if (n >= FMaxPoints)
      return;
    const bool low = d < eLo;
    const int mid = vertical ? SnapY((e.Top + e.Bottom) / 2) : SnapX((e.Left + e.Right) / 2);
    const int side = vertical ? (low ? e.Left : e.Right) : (low ? e.Top : e.Bottom);
    pts.append(make(side, mid));
    s.EndSide = vertical ? (low ? 0 : 2) : (low ? 1 : 3);
    s.EndRatio = 0.5;
    far = mid;
  } else if (index == n - 2) {
    s.EndRatio = Ratio(d, eLo, eHi);
  } else if (index == n - 3 && InRange(d, eLo, eHi)) {
    pts.removeLast();
    s.EndRatio = Ratio(d, eLo, eHi);
    const int acrossLo = vertical ? e.Top : e.Left, acrossHi = vertical ? e.Bottom : e.Right;
    // The segment's other end, near, tells which side of the end object it arrives from.
    if (vertical ? e.Top > near : near < e.Left) {
      s.EndSide = vertical ? 1 : 0;
      far = acrossLo;
    } else {
      s.EndSide = vertical ? 3 : 2;
      far = acrossHi;
    }
  }
  // Both points get the same d, which keeps the segment straight; its neighbours at right angles
  // just grow or shrink.
  pts[index] = make(d, near);
  pts[index + 1] = make(d, far);
}

void TvDBDConnector::MoveSegment(int index, int newPos) {
  RouteState s = CurrentRoute();
  if (index < 0 || index + 1 >= s.Points.size())
    return;
  SetSegmentPos(s, index, newPos);
  TPointArray &pts = s.Points;
  // The segment before the moved one has shrunk to under 3 units. The one before that is brought
  // to the same position and the two points between are dropped, so three segments become one:
  // pieces at y = 50 and y = 52 join at 52.
  if (index > 1 && index < pts.size() && CityBlock(pts[index - 1], pts[index]) < 3) {
    SetSegmentPos(s, index - 2, newPos);
    pts.remove(index);
    pts.remove(index - 1);
    // Two points before the dragged segment are gone, so its index drops by two.
    if (s.CapturedInd != -1)
      s.CapturedInd -= 2;
  }
  // The same join on the far side. The points dropped lie behind the dragged segment, so its index
  // stays.
  if (index + 2 < pts.size() && index < pts.size() - 3 &&
      CityBlock(pts[index + 1], pts[index + 2]) < 3) {
    SetSegmentPos(s, index + 2, newPos);
    pts.remove(index + 2);
    pts.remove(index + 1);
  }
  NormalizeRoute(s);
  // Only the copy was changed, so a refused move leaves the line as it was and the drag can go on.
  if (!IsRouteValid(pts))
    return;
  {
    // The inner scope closes the line's bracket before RouteChanged is called.
    Bracket line(FLine);
    StoreRoute(s);
    FLine->MarkPropertiesChanged();
  }
  RouteChanged();
}

TObjectHitTest TvDBDConnector::CalcHit(TvDBDDesignView *, QPoint ptL, TvDBDFloatObject *&hitObj) {
  // The index is that of the segment's first point. It is remembered because MouseCaptured takes
  // it as the segment to drag.
  FCurrentInd = IsPointNearLine(ptL, 3);
  if (FCurrentInd == -1) {
    hitObj = nullptr;
    return htTOutSide;
  }
  hitObj = this;
  const QPoint a = GetPointL(FCurrentInd), b = GetPointL(FCurrentInd + 1);
  // A vertical segment is dragged left and right, a horizontal one up and down; a slanted one gets
  // a plain caption hit.
  if (a.x() == b.x())
    return htTHSplider;
  if (a.y() == b.y())
    return htTVSplider;
  return htTCaption;
}

void TvDBDConnector::MouseCaptured() {
  TvDBDComplexFloatObject::MouseCaptured();
  // Held apart from FCurrentInd, so further hit tests during the drag don't switch to another
  // segment.
  FCapturedInd = FCurrentInd;
}

TvDBDFloatObject *TvDBDConnector::MouseReleased() {
  // With -1, MouseMove ignores further movement.
  FCapturedInd = -1;
  return this;
}

void TvDBDConnector::MouseMove(TvDBDDesignView *sender, TShiftState shift, QPoint ptL, QPoint,
                               TObjectHitTest) {
  // The route may have lost points since the capture, so the index is checked against the present
  // count.
  if (sender->ReadOnly() || !shift.testFlag(ssLeft) || FCapturedInd == -1 ||
      FCapturedInd + 1 >= PointsCount())
    return;
  const QPoint a = GetPointLP(FCapturedInd), b = GetPointLP(FCapturedInd + 1);
  const TRect &area = Page()->Options()->MaxAreaRect();
  int v, current;
  bool valid;
  // A vertical segment takes only the x of the mouse, a horizontal one only the y, snapped first
  // and then held against the page area, whose edges are allowed.
  if (a.x() == b.x()) {
    v = SnapX(ptL.x());
    valid = area.Left <= v && v <= area.Right;
    current = a.x();
  } else {
    v = SnapY(ptL.y());
    valid = area.Top <= v && v <= area.Bottom;
    current = a.y();
  }
  // Small mouse movements that snap to the present position cause no new routing.
  if (valid && v != current)
    MoveSegment(FCapturedInd, v);
}
