/*
 * Keeps, draws and edits the line between two joined field rows. The points are stored in content
 * coordinates, so mouse positions get the scroll offset added before they are compared or stored.
 * Both ends of the list hold an anchor on the row and a stub beside it, and the user's bend points
 * lie between them, at 2 to n - 3. SetBoundaryRect derives the ends afresh from the rows before
 * each paint and hit test, so the line follows its tables without being told of a move.
 */
#include "querybuilder/components/QBLink.h"

#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWindow.h"

#include "querybuilder/core/QBUtils.h"

#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPolygon>

using namespace Graphics;

// An index other than 0 or 1 gives null, which GetTableName turns into an empty text.
TQBTable *TQBJoin::GetTable(int Index) const {
  return Index == 0 ? FTable1 : Index == 1 ? FTable2 : nullptr;
}

QString TQBJoin::GetTableName(int Index) const {
  TQBTable *t = GetTable(Index);
  return t ? t->TableName() : QString();
}

TQBLink::TQBLink(TQBWorkArea *AParent, TQBJoin *AJoin, TQBListItem *Field1, TQBListItem *Field2)
    : TQBFloatObject(AParent), FJoin(AJoin), FField1(Field1), FField2(Field2) {
  // Two anchors and two stubs are the least a link has. They must exist before SetBoundaryRect,
  // which writes the first two and the last two by index.
  FPoints = {QPoint(), QPoint(), QPoint(), QPoint()};
  SetBoundaryRect();
}

void TQBLink::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FPoints.size())
    throw Exception(Format(QStringLiteral("Invalid index = %d "), {Index}));
}

QPoint TQBLink::GetPoint(int Index) const {
  CheckIndex(Index);
  return FPoints[Index] - QPoint(Parent()->ScrollX(), Parent()->ScrollY());
}

void TQBLink::SetPoint(int Index, QPoint P) {
  CheckIndex(Index);
  FPoints[Index] = P;
}

// The new point may go before the far stub but not among the end points: with four points only
// index 2 is accepted.
void TQBLink::InsertPoint(int Index, QPoint P) {
  if (Index < 2 || Index > FPoints.size() - 2)
    throw Exception(Format(QStringLiteral("Invalid index = %d "), {Index}));
  FPoints.insert(Index, P);
  SetBoundaryRect();
}

void TQBLink::DeletePoint(int Index) {
  // Only bend points: the anchors and their stubs stay.
  if (Index < 2 || Index > FPoints.size() - 3)
    throw Exception(Format(QStringLiteral("Invalid index = %d "), {Index}));
  FPoints.removeAt(Index);
  SetBoundaryRect();
}

// Only the inner points survive as given, as SetBoundaryRect overwrites the first two and last
// two. The list therefore needs at least four points.
void TQBLink::SetPoints(const QList<QPoint> &Points) {
  FPoints = Points;
  SetBoundaryRect();
}

QString TQBLink::LinkID() const {
  return FJoin->GetTableName(0) + QLatin1Char('_') + FField1->Caption() + QLatin1Char('-') +
         FJoin->GetTableName(1) + QLatin1Char('_') + FField2->Caption();
}

QString TQBLink::Hint() const {
  TQBTable *t1 = FJoin->GetTable(0), *t2 = FJoin->GetTable(1);
  if (!t1 || !t2)
    return QString();
  return t1->Alias() + QLatin1Char('.') + FField1->Caption() + FCondition + t2->Alias() +
         QLatin1Char('.') + FField2->Caption();
}

// Throws when either table is null or no longer in the work area; HitTest and Paint catch this and
// treat the link as not there.
QRect TQBLink::SetBoundaryRect() {
  for (int i = 0; i < 2; ++i)
    if (!FJoin->GetTable(i) || !Parent()->Tables().contains(FJoin->GetTable(i)))
      throw Exception(
          Format(QStringLiteral("Invalid table %s in Link control"), {FJoin->GetTableName(i)}));
  const QRect r1 = FField1->BoundsRect(), r2 = FField2->BoundsRect();
  const int right1 = r1.left() + r1.width(), right2 = r2.left() + r2.width();
  const int n = int(FPoints.size());
  const int y1 = r1.top() + r1.height() / 2, y2 = r2.top() + r2.height() / 2;
  // Each end leaves its row on the side that faces its reference: the nearest bend, or the other
  // row's right edge when there is none. With row 1 at x 100 to 180 and row 2 at 0 to 60, 60 < 100
  // puts anchor 1 at 100 and its stub at 90, while 180 < 0 fails, so anchor 2 is at 60 and its
  // stub at 70.
  const int ref1 = n > 4 ? FPoints[2].x() : right2;
  if (ref1 < r1.left()) {
    FPoints[0] = QPoint(r1.left(), y1);
    FPoints[1] = QPoint(r1.left() - 10, y1);
  } else {
    FPoints[0] = QPoint(right1, y1);
    FPoints[1] = QPoint(right1 + 10, y1);
  }
  const int ref2 = n > 4 ? FPoints[n - 3].x() : right1;
  if (ref2 < r2.left()) {
    FPoints[n - 1] = QPoint(r2.left(), y2);
    FPoints[n - 2] = QPoint(r2.left() - 10, y2);
  } else {
    FPoints[n - 1] = QPoint(right2, y2);
    FPoints[n - 2] = QPoint(right2 + 10, y2);
  }
  int l = FPoints[0].x(), r = l, t = FPoints[0].y(), b = t;
  for (QPoint p : FPoints) {
    l = qMin(l, p.x());
    r = qMax(r, p.x());
    t = qMin(t, p.y());
    b = qMax(b, p.y());
  }
  // The margin of 3 matches the radius of the bend circles and the reach of the hit tests.
  FLeft = l - 3;
  FRight = r + 3;
  FTop = t - 3;
  FBottom = b + 3;
  return BoundsRect();
}

void TQBLink::Remove() {
  // Posted rather than handled at once, so a menu action or handler of this link can return before
  // the work area acts on the event.
  QCoreApplication::postEvent(Parent(), new TQBObjectEvent(QBM_LINKREMOVE, this));
}

void TQBLink::AskRemove() {
  if (QBConfirmation(QStringLiteral("Do you really want to delete the link between ") +
                     QLatin1Char('\n') + FJoin->GetTableName(0) + QLatin1Char(' ') +
                     QStringLiteral("and") + QLatin1Char(' ') + FJoin->GetTableName(1)))
    Remove();
}

void TQBLink::SetSelection(bool Value) {
  TQBFloatObject::SetSelection(Value);
  FField1->SetSelected(Value);
  FField2->SetSelected(Value);
  Parent()->SelectLink(FField1, FField2, Value);
  Parent()->Repaint();
}

int TQBLink::SegmentAt(QPoint P) const {
  return HitTestPolyline(FPoints, P, int(FPoints.size()));
}

// Gives an index from 2 to n - 3, or -1 for no bend, so callers test for >= 2.
int TQBLink::BendPointNear(QPoint P) const {
  for (int i = 2; i < FPoints.size() - 2; ++i)
    if (qAbs(FPoints[i].x() - P.x()) <= 3 && qAbs(FPoints[i].y() - P.y()) <= 3)
      return i;
  return -1;
}

TTableHitTest TQBLink::HitTest(QPoint Pt) {
  try {
    SetBoundaryRect();
  } catch (const Exception &) {
    return htTOutSide;
  }
  const QPoint p = Pt + QPoint(Parent()->ScrollX(), Parent()->ScrollY());
  TTableHitTest hit = SegmentAt(p) >= 0 ? htTClient : htTOutSide;
  const int n = int(FPoints.size());
  for (int i = 0; i < n; ++i) {
    // The stubs can't be grabbed; a click there counts as one on the line.
    if (i == 1 || i == n - 2)
      continue;
    // A point within 3 pixels on both axes wins over the segment hit found above.
    if (qAbs(FPoints[i].x() - p.x()) <= 3 && qAbs(FPoints[i].y() - p.y()) <= 3)
      hit = i == 0 || i == n - 1 ? htTEndLine : htTPoint;
  }
  return hit;
}

void TQBLink::Paint(QPainter &DC) {
  try {
    SetBoundaryRect();
  } catch (const Exception &) {
    return;
  }
  DC.save();
  const QColor pen = Parent()->PenColor();
  DC.setPen(QPen(pen, Selection() ? 2 : 1));
  DC.setBrush(Qt::NoBrush);
  QPolygon line(FPoints);
  if (FPoints[1].x() < FPoints[0].x())
    line[0] = FPoints[0] - QPoint(1, 0);
  DC.drawPolyline(line);
  for (int i = 2; i < FPoints.size() - 2; ++i)
    DC.drawEllipse(FPoints[i], 3, 3);
  DC.setPen(QPen(pen, 1));
  DC.setBrush(Parent()->PaletteColor(clWhite));
  // The arrow's tip touches the row and its base lies 8 pixels out, within the 10 pixel stub. The
  // white brush is put back afterwards because the second end may need a circle.
  auto mark = [&](QPoint anchor, QPoint stub, bool arrow) {
    const int dir = stub.x() < anchor.x() ? -1 : 1;
    if (arrow) {
      QPolygon tri;
      tri << anchor << QPoint(anchor.x() + dir * 8, anchor.y() - 4)
          << QPoint(anchor.x() + dir * 8, anchor.y() + 4);
      DC.setBrush(pen);
      DC.drawPolygon(tri);
      DC.setBrush(Parent()->PaletteColor(clWhite));
    } else {
      const int x = dir < 0 ? anchor.x() - 6 : anchor.x();
      DC.drawEllipse(QRect(x, anchor.y() - 3, 6, 6));
    }
  };
  const int n = int(FPoints.size());
  const TQBJoinKind kind = FJoin->Kind();
  // The arrow stands at the side whose rows may be missing: a left outer join has a circle at
  // table 1 and an arrow at table 2, a full join two arrows.
  mark(FPoints[0], FPoints[1], kind == qbjROuterJoin || kind == qbjFOuterJoin);
  mark(FPoints[n - 1], FPoints[n - 2], kind == qbjLOuterJoin || kind == qbjFOuterJoin);
  DC.restore();
}

void TQBLink::MouseDown(TQBMouseMsg &Msg, TTableHitTest Hit) {
  TQBFloatObject::MouseDown(Msg, Hit);
  const QPoint p = QPoint(Msg.X, Msg.Y) + QPoint(Parent()->ScrollX(), Parent()->ScrollY());
  if (Hit == htTPoint) {
    FMovingPoint = BendPointNear(p);
    FPointPopup = p;
  } else if (Hit == htTEndLine) {
    FMovingPoint = -1; // the anchors follow their rows
  }
}

void TQBLink::MouseMove(TQBMouseMsg &Msg, TTableHitTest Hit) {
  TQBFloatObject::MouseMove(Msg, Hit);
  // The test for 2 keeps a drag that began off a bend (-1) from moving anything.
  if ((Msg.Keys & Qt::LeftButton) && FMovingPoint >= 2) {
    FPointPopup = QPoint(Msg.X, Msg.Y) + QPoint(Parent()->ScrollX(), Parent()->ScrollY());
    FPoints[FMovingPoint] = FPointPopup;
    Parent()->Repaint();
  }
}

void TQBLink::MouseUp(TQBMouseMsg &Msg, TTableHitTest Hit) {
  if (FMovingPoint >= 2) {
    FPoints[FMovingPoint] = QPoint(Msg.X, Msg.Y) + QPoint(Parent()->ScrollX(), Parent()->ScrollY());
    FMovingPoint = -1;
    SetBoundaryRect();
  }
  TQBFloatObject::MouseUp(Msg, Hit);
}

void TQBLink::PopupMenu(TQBPopupMenu *Menu, int X, int Y, TTableHitTest Hit) {
  if (Hit != htTPoint && Hit != htTClient)
    return;
  FPointPopup = QPoint(X, Y) + QPoint(Parent()->ScrollX(), Parent()->ScrollY());
  // The actions keep the position, not an index, and look the point or segment up when they run.
  const QPoint at = FPointPopup;
  if (Hit == htTPoint) {
    Menu->Add(QStringLiteral("Delete point"), 0, false, [this, at] {
      const int i = BendPointNear(at);
      if (i >= 2)
        DeletePoint(i);
      Parent()->Repaint();
    });
  } else {
    Menu->Add(QStringLiteral("Insert point"), 0, false, [this, at] {
      const int segment = SegmentAt(at);
      // Not on the anchor stubs: only between them.
      if (segment <= 0 || segment >= FPoints.size() - 2)
        return;
      // Segment k runs from point k to k + 1. With four points only segment 1 passes the test, and
      // the bend becomes point 2.
      FPoints.insert(segment + 1, at);
      SetBoundaryRect();
      Parent()->Repaint();
    });
  }
  Menu->Add(QStringLiteral("-"), 0, false, nullptr);
  Menu->Add(QStringLiteral("Delete link"), 0, false, [this] { AskRemove(); });
  Menu->Add(QStringLiteral("Property"), 0, false, [this] {
    if (Parent()->OnEditLink && Parent()->OnEditLink(this))
      Parent()->Repaint();
  });
}
