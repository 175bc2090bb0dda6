#pragma once

// A link: the line between a field row of one box and a row of another that
// stands for one join condition. Marks at its ends show the join kind; the
// user can bend it at points of their own.

#include "querybuilder/components/QBFloatPanel.h"

#include "querybuilder/core/QBParser.h"

class TQBJoin {
public:
  TQBJoin(TQBTable *Table1, TQBTable *Table2) : FTable1(Table1), FTable2(Table2) {}
  TQBJoinKind Kind() const { return FKind; }
  void SetKind(TQBJoinKind V) { FKind = V; }
  TQBTable *GetTable(int Index) const;
  QString GetTableName(int Index) const;

private:
  TQBJoinKind FKind = qbjInnerJoin;
  TQBTable *FTable1, *FTable2;
};

class TQBLink : public TQBFloatObject {
public:
  // Field1 belongs to the join's first table.
  TQBLink(TQBWorkArea *AParent, TQBJoin *AJoin, TQBListItem *Field1, TQBListItem *Field2);

  TQBJoin *Join() const { return FJoin; }
  TQBListItem *Field1() const { return FField1; }
  TQBListItem *Field2() const { return FField2; }
  // The row of the link's first (Index 0) or second table, made again.
  void SetField(int Index, TQBListItem *Item) { (Index == 0 ? FField1 : FField2) = Item; }
  const QString &Condition() const { return FCondition; }
  void SetCondition(const QString &V) { FCondition = V; }
  int CountPoints() const { return int(FPoints.size()); }
  // Work-area coordinates.
  const QList<QPoint> &Points() const { return FPoints; }
  // Window coordinates; raises "Invalid index = %d " outside the list.
  QPoint GetPoint(int Index) const;
  void SetPoint(int Index, QPoint P);
  void InsertPoint(int Index, QPoint P);
  void DeletePoint(int Index);
  // Replaces all points (a stored layout); the fixed ones are placed
  // again at the rows.
  void SetPoints(const QList<QPoint> &Points);
  QString LinkID() const;
  // Recomputes the fixed points from the rows and returns the bounds
  // (work-area coordinates); raises "Invalid table %s in Link control".
  QRect SetBoundaryRect();
  QRect BoundsRect() const { return QRect(QPoint(FLeft, FTop), QPoint(FRight, FBottom)); }
  void Remove();
  // Asks, then removes the link: the Delete link command.
  void AskRemove();
  int MovingPoint() const { return FMovingPoint; }
  // The segment the click would insert a point on (-1 for none).
  int SegmentAt(QPoint WorkAreaPoint) const;

  void SetSelection(bool Value) override;
  QString Hint() const override;
  void Paint(QPainter &DC) override;
  void MouseDown(TQBMouseMsg &Msg, TTableHitTest Hit) override;
  void MouseMove(TQBMouseMsg &Msg, TTableHitTest Hit) override;
  void MouseUp(TQBMouseMsg &Msg, TTableHitTest Hit) override;
  TTableHitTest HitTest(QPoint Pt) override;
  void PopupMenu(TQBPopupMenu *Menu, int X, int Y, TTableHitTest Hit) override;

private:
  void CheckIndex(int Index) const;
  int BendPointNear(QPoint WorkAreaPoint) const;

  TQBJoin *FJoin;
  QString FCondition = QStringLiteral("=");
  TQBListItem *FField1, *FField2;
  int FLeft = 0, FRight = 0, FTop = 0, FBottom = 0;
  QList<QPoint> FPoints;
  QPoint FPointPopup;
  int FMovingPoint = -1;
};
