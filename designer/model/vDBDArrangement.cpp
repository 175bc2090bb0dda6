/*
 * Lays out diagram objects automatically. The TvQDArrange constructor wraps each object in a
 * TvArrTable, turns connectors into links between wrappers and splits them into groups: one for
 * objects without links, and one for each connected part. Arrange then lets each linked group
 * settle on a grid of cells by attraction and repulsion, closes empty rows and columns, makes room
 * for large boxes, and packs the groups into a near-square block. Wrappers belong to the
 * TvArrTables list they are in, and SetParent moves them from one list to another.
 */
#include "designer/model/vDBDArrangement.h"

#include <QSet>

#include <algorithm>

namespace {

quint64 CellKey(int x, int y) {
  // The cast of y to 32 bits matters: a negative y would otherwise extend its sign over the half
  // that holds x. (1, -1) gives 1 above and 0xFFFFFFFF below.
  return (quint64(quint32(x)) << 32) | quint32(y);
}

} // namespace

// ---------------------------------------------------------------------------
// Tables

TvArrTable::TvArrTable(TvDBDFloatObject *aTable, QList<TvDBDFloatObject *> linkedObjects)
    : FTable(aTable), FLinkObjs(std::move(linkedObjects)) {}

TvArrTable *TvArrTable::GetArrTable(int index) const {
  return index >= 0 && index < FLinkTbls.size() ? FLinkTbls[index] : nullptr;
}

bool TvArrTable::LinksTo(const TvArrTable *other) const {
  // The null test is needed because FLinkTbls can hold null entries, for connector ends that are
  // not among the arranged objects.
  return other && FLinkTbls.contains(other);
}

// Leaves the old list before joining the end of the new one, so a wrapper has one owner at a time.
// Callers that loop over a list while moving wrappers out of it need a copy or an index.
void TvArrTable::SetParent(TvArrTables *value) {
  if (FParent == value)
    return;
  if (FParent)
    FParent->FItems.removeOne(this);
  FParent = value;
  if (FParent && !FParent->FItems.contains(this))
    FParent->FItems.append(this);
}

TvArrTables::~TvArrTables() {
  // The list is emptied before the wrappers are deleted, so it holds no dangling pointers
  // meanwhile.
  const QList<TvArrTable *> items = FItems;
  FItems.clear();
  qDeleteAll(items);
}

TvArrTable *TvArrTables::GetTable(int index) const {
  return index >= 0 && index < FItems.size() ? FItems[index] : nullptr;
}

TvArrTable *TvArrTables::FindTable(const TvDBDFloatObject *table) const {
  for (TvArrTable *t : FItems)
    if (t->Table() == table)
      return t;
  return nullptr;
}

int TvArrTables::MaxWidth() const {
  int w = 0;
  for (TvArrTable *t : FItems)
    w = std::max(w, t->Table()->WidthL());
  return w;
}

int TvArrTables::MaxHeigth() const {
  int h = 0;
  for (TvArrTable *t : FItems)
    h = std::max(h, t->Table()->HeightL());
  return h;
}

// ---------------------------------------------------------------------------
// Groups

TvArrGroup::TvArrGroup(TvArrTables &aTables) {
  if (aTables.Count() == 0)
    return;
  // The objects without links, in their order.
  const QList<TvArrTable *> all = aTables.Items();
  // Walks a copy, as SetParent removes entries from aTables.
  for (TvArrTable *t : all)
    if (t->LinkCount() == 0)
      t->SetParent(&FTables);
  FUnlinked = true;
  if (FTables.Count() > 0)
    return;
  // Else the connected part that holds the first table: sweeps until one
  // adds nothing, each taking every table that links to one taken before.
  FUnlinked = false;
  aTables.Items().first()->SetParent(&FTables);
  for (;;) {
    bool moved = false;
    // A copy again, because FTables grows during the sweep; newly taken tables get their turn in
    // the next one.
    const QList<TvArrTable *> taken = FTables.Items();
    for (TvArrTable *c : taken)
      for (int i = 0; i < aTables.Count();) {
        TvArrTable *d = aTables.GetTable(i);
        // After a move the index stays, since the next table has slid into its place.
        if (d->LinksTo(c)) {
          d->SetParent(&FTables);
          moved = true;
        } else {
          ++i;
        }
      }
    if (!moved)
      break;
  }
}

bool TvArrGroup::Step(TvArrTable *t, int dx, int dy) {
  // Into a free neighbouring cell; pressing against a linked neighbour
  // still counts as a change.
  const int x = t->X + dx, y = t->Y + dy;
  if (TvArrTable *occupant = FCells.value(CellKey(x, y)))
    return t->LinksTo(occupant);
  // FCells must mirror X and Y, so the old cell is released before the new one is entered. This
  // keeps at most one table in a cell.
  FCells.remove(CellKey(t->X, t->Y));
  t->X = x;
  t->Y = y;
  FCells.insert(CellKey(x, y), t);
  return true;
}

// One pass: sums the forces on each table and moves it at most one cell per axis. Tables move in
// turn, so later ones already see the new positions. The result tells whether something moved or
// pressed against a linked neighbour.
bool TvArrGroup::Relax() {
  bool r = false;
  const QList<TvArrTable *> &tables = FTables.Items();
  for (TvArrTable *t : tables)
    t->ResultantX = t->ResultantY = 0;
  for (TvArrTable *a : tables) {
    for (TvArrTable *b : tables) {
      if (b == a)
        continue;
      const int dx = b->X - a->X, dy = b->Y - a->Y;
      // Two tables in one cell have no direction between them, and the divisions below would be by
      // zero.
      if (dx == 0 && dy == 0)
        continue;
      double fx, fy;
      if (dx == 0) {
        fx = 0;
        fy = Force / dy;
      } else {
        // t is the share of dx² in the squared distance. For dx 3 and dy 4 it is 0.36, so fx is
        // 0.12 and fy 0.16 times Force, pointing towards b and weakening with distance.
        const double t = 1.0 / (double(dy * dy) / double(dx * dx) + 1.0);
        fx = Force * t / dx;
        fy = dy != 0 ? Force * (1 - t) / dy : 0;
      }
      // Links pull harder the further apart the tables are: in that example the factors become
      // 1.08 and 2.56. Tables without a link push each other away with the plain force.
      if (a->LinksTo(b)) {
        fx = fx * dx * dx;
        fy = fy * dy * dy;
      } else {
        fx = -fx;
        fy = -fy;
      }
      a->ResultantX += fx;
      a->ResultantY += fy;
    }
    bool f = false;
    // A pull smaller than 1 moves nothing, which lets the layout come to rest.
    if (a->ResultantX >= 1)
      f = Step(a, 1, 0) || f;
    else if (a->ResultantX <= -1)
      f = Step(a, -1, 0) || f;
    // A table that could not move sideways moves down.
    if (!f && a->ResultantY == 0 && a->ResultantX != 0)
      a->ResultantY = 1;
    else if (!r)
      r = f;
    // Step stands to the left of the ||, so it still runs when r is already true.
    if (a->ResultantY >= 1)
      r = Step(a, 0, 1) || r;
    else if (a->ResultantY <= -1)
      r = Step(a, 0, -1) || r;
  }
  return r;
}

void TvArrGroup::Compact(int &minX, int &maxX, int &minY, int &maxY) {
  const QList<TvArrTable *> &tables = FTables.Items();
  QSet<int> columns, rows;
  for (TvArrTable *t : tables) {
    columns.insert(t->X);
    rows.insert(t->Y);
  }
  // Closes empty columns. After a shift i stays, because the next column has moved into its place.
  // Tables at columns 0 and 3 become 0 and 2, then 0 and 1, while maxX drops from 3 to 1.
  for (int i = minX; i <= maxX;) {
    if (columns.contains(i)) {
      ++i;
      continue;
    }
    columns.clear();
    for (TvArrTable *t : tables) {
      if (t->X > i)
        --t->X;
      columns.insert(t->X);
    }
    --maxX;
  }
  for (int i = minY; i <= maxY;) {
    if (rows.contains(i)) {
      ++i;
      continue;
    }
    rows.clear();
    for (TvArrTable *t : tables) {
      if (t->Y > i)
        --t->Y;
      rows.insert(t->Y);
    }
    --maxY;
  }
}

void TvArrGroup::MakeRoom(int &maxX, int &maxY) {
  const QList<TvArrTable *> &tables = FTables.Items();
  // Number of cells a box takes beyond its own, so a table covers columns X to X + cw.
  const auto cells = [](int size) { return (size + SizeAdd) / CellSize; };
  for (TvArrTable *ti : tables) {
    const int cw = cells(ti->Table()->WidthL()), ch = cells(ti->Table()->HeightL());
    if (cw > 0) {
      int need = 0;
      for (TvArrTable *tj : tables) {
        if (tj == ti || tj->X < ti->X || tj->X > ti->X + cw)
          continue;
        const int chj = cells(tj->Table()->HeightL());
        const bool overlaps = (tj->Y + chj >= ti->Y && tj->Y + chj <= ti->Y + ch) ||
                              (tj->Y >= ti->Y && tj->Y <= ti->Y + ch);
        if (!overlaps)
          continue;
        need = std::max(need, ti->X + cw + 1 - tj->X);
        if (need == cw)
          break;
      }
      if (need > 0) {
        const int from = ti->X;
        // Shifts everything to the right by the same amount, which keeps the order of the columns.
        // With ti at column 0 and cw 1, a neighbour at column 1 needs 0 + 1 + 1 - 1 = 1 and ends
        // up at 2.
        for (TvArrTable *t : tables)
          if (t->X > from)
            t->X += need;
        maxX += need;
      }
    }
    // The same for rows, using the columns as the step above left them.
    if (ch > 0) {
      int need = 0;
      for (TvArrTable *tj : tables) {
        if (tj == ti || tj->Y < ti->Y || tj->Y > ti->Y + ch)
          continue;
        const int cwj = cells(tj->Table()->WidthL());
        const bool overlaps = (tj->X + cwj >= ti->X && tj->X + cwj <= ti->X + cw) ||
                              (tj->X >= ti->X && tj->X <= ti->X + cw);
        if (!overlaps)
          continue;
        need = std::max(need, ti->Y + ch + 1 - tj->Y);
        if (need == ch)
          break;
      }
      if (need > 0) {
        const int from = ti->Y;
        for (TvArrTable *t : tables)
          if (t->Y > from)
            t->Y += need;
        maxY += need;
      }
    }
  }
}

void TvArrGroup::PackUnlinked() {
  // A near-square block growing by a row along its bottom and a column
  // along its right side in turn.
  int x = 0, y = 0, w = 0, h = 0, band = 0;
  for (TvArrTable *t : FTables.Items()) {
    TvDBDFloatObject *o = t->Table();
    o->SetBasePointL(QPoint(x, y));
    // y equals h only while a bottom row is being filled, as a column closes before y gets that
    // far. w and h are the size of the finished block, band the thickness of the strip in
    // progress.
    if (y == h) {
      x += o->WidthL() + Gap;
      band = std::max(band, o->HeightL() + Gap);
      if (x + Gap > w) {
        w = std::max(w, x);
        h += band;
        band = 0;
      }
    } else {
      y += o->HeightL() + Gap;
      band = std::max(band, o->WidthL() + Gap);
      if (y + Gap > h) {
        h = std::max(h, y);
        w += band;
        band = 0;
      }
    }
    if (band == 0) {
      // The next strip goes on the shorter side. Four boxes of 100x50 land at (0, 0), then below
      // it, then at the top of a new right-hand column, then below that: two by two.
      if (h > w) {
        x = w;
        y = 0;
      } else {
        x = 0;
        y = h;
      }
    }
  }
}

void TvArrGroup::Arrange() {
  FPasses = 0;
  if (FUnlinked) {
    PackUnlinked();
    return;
  }
  const QList<TvArrTable *> &tables = FTables.Items();
  FCells.clear();
  // Starts with the tables in one row, one per cell, so no two share a position.
  for (qsizetype i = 0; i < tables.size(); ++i) {
    tables[i]->X = int(i);
    tables[i]->Y = 0;
    FCells.insert(CellKey(int(i), 0), tables[i]);
  }
  // The limit is needed because pressing against a linked neighbour counts as a change, so Relax
  // may go on returning true.
  while (FPasses < MaxPasses) {
    ++FPasses;
    if (!Relax())
      break;
  }
  // From here X and Y change without FCells, so its entries would no longer match.
  FCells.clear();
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (TvArrTable *t : tables) {
    minX = std::min(minX, t->X);
    maxX = std::max(maxX, t->X);
    minY = std::min(minY, t->Y);
    maxY = std::max(maxY, t->Y);
  }
  Compact(minX, maxX, minY, maxY);
  MakeRoom(maxX, maxY);
  FBounds = TRect(minX, minY, maxX, maxY);
}

// ---------------------------------------------------------------------------
// A run

TvQDArrange::TvQDArrange(const QList<TvDBDFloatObject *> &aTables,
                         const QList<TvDBDFloatObject *> &aLinks) {
  // With fewer than two objects no groups are made, and Arrange then leaves r untouched.
  if (aTables.size() < 2)
    return;
  // The other ends of each object's connectors, in the order of aLinks.
  QHash<TvDBDFloatObject *, QList<TvDBDFloatObject *>> ends;
  for (TvDBDFloatObject *o : aLinks) {
    auto *c = qobject_cast<TvDBDConnector *>(o);
    if (!c)
      continue;
    TvDBDFloatObject *b = c->BeginObj(), *e = c->EndObj();
    if (b)
      ends[b] << e;
    // A connector from an object to itself is entered once, not twice.
    if (e && e != b)
      ends[e] << b;
  }
  TvArrTables pending;
  QHash<TvDBDFloatObject *, TvArrTable *> byObject;
  for (TvDBDFloatObject *o : aTables) {
    auto *t = new TvArrTable(o, ends.value(o));
    t->SetParent(&pending);
    // An object listed twice gets two wrappers, and links lead to the first.
    if (!byObject.contains(o))
      byObject.insert(o, t);
  }
  // Each link to the first wrapper of its object, or none.
  for (TvArrTable *t : pending.Items()) {
    for (TvDBDFloatObject *o : std::as_const(t->FLinkObjs))
      t->FLinkTbls << byObject.value(o);
    t->FLinkObjs.clear();
  }
  // Ends because each new group takes at least one table from pending, either the unlinked ones or
  // the first.
  while (pending.Count() > 0)
    FGroups << new TvArrGroup(pending);
}

TvQDArrange::~TvQDArrange() {
  qDeleteAll(FGroups);
}

TvArrGroup *TvQDArrange::GetGroup(int index) const {
  return index >= 0 && index < FGroups.size() ? FGroups[index] : nullptr;
}

void TvQDArrange::Arrange(TRect &r) {
  if (FGroups.isEmpty())
    return;
  // The unlinked objects after every linked group.
  if (FGroups.first()->Unlinked())
    FGroups.append(FGroups.takeFirst());
  int ox = 0, oy = 0, w = 0, h = 0, band = 0;
  for (TvArrGroup *g : std::as_const(FGroups)) {
    g->Arrange();
    if (g->Unlinked()) {
      for (TvArrTable *t : g->Tables().Items()) {
        TvDBDFloatObject *o = t->Table();
        // PackUnlinked placed the objects from (0, 0), so the group's offset is added to their
        // positions.
        o->SetBasePointL(o->BasePointL() + QPoint(ox, oy));
        h = std::max(h, o->BasePointL().y() + o->HeightL());
        w = std::max(w, o->BasePointL().x() + o->WidthL());
      }
      continue;
    }
    const TRect &b = g->Bounds();
    // Bounds include both end cells, hence the + 1: columns 2 to 4 are three cells.
    int gw = (b.Right - b.Left + 1) * TvArrGroup::CellSize;
    int gh = (b.Bottom - b.Top + 1) * TvArrGroup::CellSize;
    for (TvArrTable *t : g->Tables().Items()) {
      const QPoint cell((t->X - b.Left) * TvArrGroup::CellSize,
                        (t->Y - b.Top) * TvArrGroup::CellSize);
      t->Table()->SetBasePointL(QPoint(ox, oy) + cell);
      // A box larger than its cells in the group's last column or row
      // found nothing to push: the group's place holds it whole, so that
      // the next group does not stand on it.
      gw = std::max(gw, cell.x() + t->Table()->WidthL() + TvArrGroup::Gap);
      gh = std::max(gh, cell.y() + t->Table()->HeightL() + TvArrGroup::Gap);
    }
    // Packs groups by the same alternation of rows and columns that PackUnlinked uses for single
    // objects.
    if (oy == h) {
      ox += gw;
      band = std::max(band, gh);
      if (ox + TvArrGroup::Gap > w) {
        w = std::max(w, ox);
        h += band;
        band = 0;
      }
    } else {
      oy += gh;
      band = std::max(band, gw);
      if (oy + TvArrGroup::Gap > h) {
        h = std::max(h, oy);
        w += band;
        band = 0;
      }
    }
    if (band == 0) {
      if (h > w) {
        ox = w;
        oy = 0;
      } else {
        ox = 0;
        oy = h;
      }
    }
  }
  r = TRect(0, 0, w, h);
}
