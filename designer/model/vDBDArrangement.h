#pragma once

#include "designer/engine/vDBDClasses.h"

#include <QHash>
#include <QList>
#include <QPoint>

#include <memory>

// The automatic layout of a page's objects: the objects joined by
// connectors form groups; each linked group is laid out on a grid of
// 200-unit cells by an iterative force model (linked objects attract,
// others repel), then the groups are packed into a roughly square area,
// the objects without any link last. The objects are known only as float
// objects (base point, width, height) and connectors (begin and end).

class TvArrTables;

// One object being placed.
class TvArrTable {
public:
  // linkedObjects: the object at the other end of each connector of aTable
  // (aTable itself once for a connector to itself).
  TvArrTable(TvDBDFloatObject *aTable, QList<TvDBDFloatObject *> linkedObjects);

  TvDBDFloatObject *Table() const { return FTable; }
  int LinkCount() const { return int(FLinkTbls.size()); }
  // The table at the other end of link i once resolved; null for an object
  // not being arranged or an index out of range.
  TvArrTable *GetArrTable(int index) const;
  bool LinksTo(const TvArrTable *other) const;
  TvArrTables *Parent() const { return FParent; }
  // Moves the table from its list to the end of value.
  void SetParent(TvArrTables *value);

  int X = 0, Y = 0; // grid cell
  double ResultantX = 0, ResultantY = 0;

private:
  friend class TvQDArrange;
  TvDBDFloatObject *FTable;
  QList<TvDBDFloatObject *> FLinkObjs; // before the links are resolved
  QList<TvArrTable *> FLinkTbls;
  TvArrTables *FParent = nullptr;
};

// An ordered list of tables that owns them.
class TvArrTables {
public:
  TvArrTables() = default;
  TvArrTables(const TvArrTables &) = delete;
  TvArrTables &operator=(const TvArrTables &) = delete;
  ~TvArrTables();

  int Count() const { return int(FItems.size()); }
  TvArrTable *GetTable(int index) const;
  TvArrTable *FindTable(const TvDBDFloatObject *table) const;
  int MaxWidth() const;
  int MaxHeigth() const;
  const QList<TvArrTable *> &Items() const { return FItems; }

private:
  friend class TvArrTable;
  QList<TvArrTable *> FItems;
};

// One group: the linked part of the graph holding its first table, or
// every object without links.
class TvArrGroup {
public:
  // Moves the group's tables out of aTables.
  explicit TvArrGroup(TvArrTables &aTables);

  TvArrTables &Tables() { return FTables; }
  bool Unlinked() const { return FUnlinked; }
  // Grid cells, inclusive; zero for the unlinked group.
  const TRect &Bounds() const { return FBounds; }
  // Lays the group out: grid cells for a linked group, base points packed
  // from (0, 0) for the unlinked one.
  void Arrange();
  // How many relaxation passes the last Arrange ran.
  int Passes() const { return FPasses; }

  static constexpr int CellSize = 200;
  static constexpr int Gap = 20;
  static constexpr double Force = 10000;
  static constexpr int SizeAdd = 16;
  static constexpr int MaxPasses = 5001;

private:
  bool Relax();
  bool Step(TvArrTable *t, int dx, int dy);
  void Compact(int &minX, int &maxX, int &minY, int &maxY);
  void MakeRoom(int &maxX, int &maxY);
  void PackUnlinked();

  TvArrTables FTables;
  TRect FBounds;
  bool FUnlinked = false;
  int FPasses = 0;
  // Which table holds a cell, while the group relaxes.
  QHash<quint64, TvArrTable *> FCells;
};

// One run over a list of objects.
class TvQDArrange {
public:
  // aTables in their order; the connectors are found among aLinks. Builds
  // nothing for fewer than two objects.
  TvQDArrange(const QList<TvDBDFloatObject *> &aTables, const QList<TvDBDFloatObject *> &aLinks);
  ~TvQDArrange();

  int GroupCount() const { return int(FGroups.size()); }
  TvArrGroup *GetGroup(int index) const;
  // Moves every object; r becomes (0, 0, W, H) of the area used. Without
  // groups r stays as it was.
  void Arrange(TRect &r);

private:
  QList<TvArrGroup *> FGroups;
};
