#include "designer/model/vDBDModel.h"

#include "designer/engine/vDBDUpdateBracket.h"

#include <QFontMetrics>
#include <QHash>
#include <QMap>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Entity metadata

const TvDBDAttributeMetadata *TvDBDEntityMetadata::AttributeByName(const QString &name) const {
  for (const TvDBDAttributeMetadata &a : Attributes)
    if (a.Name == name)
      return &a;
  return nullptr;
}

static bool HasName(const QStringList &names, const QString &name) {
  return names.contains(name, Qt::CaseInsensitive);
}

bool TvDBDEntityMetadata::IsInPrimaryKey(const QString &name) const {
  return HasName(PrimaryKey, name);
}

bool TvDBDEntityMetadata::IsInForeignKey(const QString &name) const {
  for (const TvDBDForeignKeyMetadata &k : ForeignKeys)
    if (HasName(k.Columns, name))
      return true;
  return false;
}

static bool SameSet(const QStringList &key, const QStringList &names) {
  if (names.isEmpty() || key.size() != names.size())
    return false;
  QStringList rest = key;
  for (const QString &n : names) {
    const qsizetype i = rest.indexOf(n);
    if (i < 0)
      return false;
    rest.removeAt(i);
  }
  return true;
}

int TvDBDEntityMetadata::UniqueKeyByAttrs(const QStringList &names) const {
  if (SameSet(PrimaryKey, names))
    return 0;
  for (qsizetype i = 0; i < AlternateKeys.size(); ++i)
    if (SameSet(AlternateKeys[i], names))
      return int(i) + 1;
  return -1;
}

// The marks of one list of keys: "(" tag, the key's number when there are
// several, "." and the place when the key has several columns, ")".
static QString MarksOf(const QList<QStringList> &keys, const QString &tag, const QString &name) {
  QString text;
  for (qsizetype k = 0; k < keys.size(); ++k)
    for (qsizetype p = 0; p < keys[k].size(); ++p) {
      if (keys[k][p] != name)
        continue;
      text += QLatin1Char('(') + tag;
      if (keys.size() > 1)
        text += QString::number(k + 1);
      if (keys[k].size() > 1)
        text += QLatin1Char('.') + QString::number(p + 1);
      text += QLatin1Char(')');
    }
  return text;
}

QString TvDBDEntityMetadata::KeyMarks(const QString &name, bool allowOptional) const {
  QList<QStringList> foreign;
  for (const TvDBDForeignKeyMetadata &k : ForeignKeys)
    foreign << k.Columns;
  QString text = MarksOf(foreign, QStringLiteral("FK"), name) +
                 MarksOf(AlternateKeys, QStringLiteral("AK"), name) +
                 MarksOf(InversionEntries, QStringLiteral("IE"), name);
  if (allowOptional)
    if (const TvDBDAttributeMetadata *a = AttributeByName(name); a && a->Nullable)
      text += QStringLiteral("(O)");
  return text;
}

// ---------------------------------------------------------------------------
// Table boxes

namespace {

constexpr int PadL = 5;      // text inside the frame
constexpr int MinWidthL = 60; // an empty box
constexpr int EmptyAreaL = 8; // a key or column area without rows

QFont BoxFont(const TvDBDFont &font, bool bold) {
  TvDBDFont f = font;
  f.Style.setFlag(fsBold, bold);
  return MakeQFont(f, ScreenLogicalDpi());
}

} // namespace

TvDBDTable::TvDBDTable(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj)
    : TvDBDSelectableObject(APage, AParentObj) {}

void TvDBDTable::InitLook() {
  SetBorderWidthL(1);
  SetTextFlags(tfSingleLine | tfAlignVCenter | tfAlignLeft);
}

void TvDBDTable::SetMetadata(const TvDBDEntityMetadata &value) {
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  FMetadata = value;
  SetText(value.Name);
  Layout();
  MarkPropertiesChanged();
}

void TvDBDTable::SetHideSubitems(bool value) {
  if (value == FHideSubitems)
    return;
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  FHideSubitems = value;
  Layout();
  MarkPropertiesChanged();
}

QString TvDBDTable::ColumnGUID(const QString &column) {
  QString &guid = FColumnGUIDs[column];
  if (guid.isEmpty())
    guid = NewObjGUID();
  return guid;
}

void TvDBDTable::SetColumnGUID(const QString &column, const QString &guid) {
  if (!guid.isEmpty())
    FColumnGUIDs.insert(column, guid);
}

QString TvDBDTable::LineText(const TvDBDAttributeMetadata &attr) const {
  QString text = attr.Name;
  if (!attr.DataType.isEmpty())
    text += QStringLiteral(": ") + attr.DataType;
  const QString marks = FMetadata.KeyMarks(attr.Name);
  if (!marks.isEmpty())
    text += QLatin1Char(' ') + marks;
  return text;
}

QStringList TvDBDTable::KeyLines() const {
  QStringList lines;
  for (const TvDBDAttributeMetadata &a : FMetadata.Attributes)
    if (FMetadata.IsInPrimaryKey(a.Name))
      lines << LineText(a);
  return lines;
}

QStringList TvDBDTable::ColumnLines() const {
  QStringList lines;
  for (const TvDBDAttributeMetadata &a : FMetadata.Attributes)
    if (!FMetadata.IsInPrimaryKey(a.Name))
      lines << LineText(a);
  return lines;
}

void TvDBDTable::Layout() {
  const QFontMetrics plain(BoxFont(Font(), false)), bold(BoxFont(Font(), true));
  FRowHeightL = plain.height() + 2;
  FTitleHeightL = bold.height() + 6;
  int width = std::max(MinWidthL, bold.horizontalAdvance(FMetadata.Name) + 2 * PadL);
  const QStringList keys = KeyLines(), columns = ColumnLines();
  for (const QString &line : keys + columns)
    // Room to spare: the font drawn at another zoom is not exactly as wide.
    width = std::max(width, plain.horizontalAdvance(line) * 21 / 20 + 2 * PadL + 4);
  if (FHideSubitems) {
    SetRectLP(TRect(0, 0, width, FTitleHeightL));
    return;
  }
  const int keyArea = keys.isEmpty() ? EmptyAreaL : int(keys.size()) * FRowHeightL + 4;
  const int columnArea = columns.isEmpty() ? EmptyAreaL : int(columns.size()) * FRowHeightL + 4;
  SetRectLP(TRect(0, 0, width, FTitleHeightL + keyArea + 1 + columnArea));
}

QString TvDBDTable::Hint() const {
  QString text = QStringLiteral("Table: ") + Name();
  if (!FMetadata.PrimaryKey.isEmpty())
    text += QLatin1Char('\r') + QStringLiteral("Primary key: ") +
            FMetadata.PrimaryKey.join(QStringLiteral(", "));
  return text;
}

void TvDBDTable::DrawTo(TvDBDCanvas &canvas, const QRegion &, const TvDBDScalingSystem &scale,
                        TvdPaintMode mode, TvDBDBuffer *buffer) {
  if (TooSmallToDraw(scale))
    return;
  AssignToCanvas(canvas, csFontValid | csPenValid | csBrushValid, scale);
  const TRect boxL = RectL();
  TRect box = scale.LR2DR(boxL);
  box.Right += 1;
  box.Bottom += 1;
  const bool selected = Selected() && mode != pmPrint;
  // The title band, the body and the frame.
  const TRect titleL(boxL.Left, boxL.Top, boxL.Right, boxL.Top + FTitleHeightL);
  TRect title = scale.LR2DR(titleL);
  title.Right += 1;
  canvas.Rectangle(box);
  canvas.FillRect(title.Inflate(-1, -1).Offset(0, 0),
                  QBrush(selected ? QColor(0x2f, 0x5f, 0xb0) : QColor(0xdc, 0xe6, 0xf2)));
  TvDBDFont font = canvas.Font;
  canvas.Font.Style |= fsBold;
  canvas.Font.Color = selected ? Graphics::clWhite : font.Color;
  DrawObjectText(canvas, Name(), TRect(titleL.Left + PadL, titleL.Top, titleL.Right, titleL.Bottom),
                 buffer, mode, tfSingleLine | tfAlignVCenter | tfAlignLeft, scale);
  // Columns in the plain face of the box's font.
  canvas.Font = font;
  canvas.Font.Style.setFlag(fsBold, false);
  if (FHideSubitems) {
    DrawSelection(canvas, box, selected);
    return;
  }
  canvas.MoveTo(scale.LP2DP(QPoint(boxL.Left, titleL.Bottom)));
  canvas.LineTo(scale.LP2DP(QPoint(boxL.Right, titleL.Bottom)));

  // Key columns, the separator, the other columns.
  const QStringList keys = KeyLines(), columns = ColumnLines();
  int y = titleL.Bottom + 2;
  for (const QString &line : keys) {
    DrawObjectText(canvas, line, TRect(boxL.Left + PadL, y, boxL.Right, y + FRowHeightL), buffer,
                   mode, tfSingleLine | tfAlignVCenter | tfAlignLeft, scale);
    y += FRowHeightL;
  }
  y = keys.isEmpty() ? titleL.Bottom + EmptyAreaL : y + 2;
  canvas.MoveTo(scale.LP2DP(QPoint(boxL.Left, y)));
  canvas.LineTo(scale.LP2DP(QPoint(boxL.Right, y)));
  y += 3;
  for (const QString &line : columns) {
    DrawObjectText(canvas, line, TRect(boxL.Left + PadL, y, boxL.Right, y + FRowHeightL), buffer,
                   mode, tfSingleLine | tfAlignVCenter | tfAlignLeft, scale);
    y += FRowHeightL;
  }
  DrawSelection(canvas, box, selected);
}

void TvDBDTable::DrawSelection(TvDBDCanvas &canvas, const TRect &box, bool selected) {
  if (!selected)
    return;
  // Handles at the corners mark the selection.
  const QColor handle(0x2f, 0x5f, 0xb0);
  for (const QPoint &p : {QPoint(box.Left, box.Top), QPoint(box.Right - 1, box.Top),
                          QPoint(box.Left, box.Bottom - 1), QPoint(box.Right - 1, box.Bottom - 1)})
    canvas.FillRect(TRect(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3), QBrush(handle));
}

// ---------------------------------------------------------------------------
// Relations

TvDBDRelation::TvDBDRelation(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj)
    : TvDBDConnector(APage, AParentObj) {}

void TvDBDRelation::Link(TvDBDTable *parent, TvDBDTable *child,
                         const TvDBDForeignKeyMetadata &key) {
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  FKey = key;
  FIdentifying = !key.Columns.isEmpty();
  for (const QString &c : key.Columns)
    if (!child->Metadata().IsInPrimaryKey(c))
      FIdentifying = false;
  SetText(key.Name);
  Line()->SetPenStyle(FIdentifying ? psSolid : psDash);
  if (BeginObj() != parent)
    SetBeginObj(parent);
  if (EndObj() != child)
    SetEndObj(child);
  // A relation shows while both of its tables do.
  SetVisible(parent->Visible() && child->Visible());
}

QString TvDBDRelation::Hint() const {
  const TvDBDTable *parent = ParentTable(), *child = ChildTable();
  return QStringLiteral("Relation: ") + FKey.Name + QLatin1Char('\r') +
         (child ? child->Name() : QString()) + QLatin1Char('(') +
         FKey.Columns.join(QStringLiteral(", ")) + QStringLiteral(") -> ") +
         (parent ? parent->Name() : QString()) + QLatin1Char('(') +
         FKey.RefColumns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void TvDBDRelation::DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn,
                           const TvDBDScalingSystem &scale, TvdPaintMode mode,
                           TvDBDBuffer *buffer) {
  TvDBDConnector::DrawTo(canvas, clipRgn, scale, mode, buffer);
  if (PointsCount() < 2)
    return;
  // The child's end: a filled dot (many rows of the child to one parent row).
  const QPoint end = scale.LP2DP(GetPointL(PointsCount() - 1));
  const int r = std::max(2, scale.L2D(3));
  QPainter *p = canvas.Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setPen(Qt::NoPen);
  p->setBrush(QColor::fromRgba(ColorToRgb32(Line()->PenColor())));
  p->drawEllipse(end, r, r);
  p->restore();
}

// ---------------------------------------------------------------------------
// The model

TvDBDModel::TvDBDModel(QObject *AOwner) : TvDBDCustomModel(AOwner) {}

QList<TvDBDTable *> TvDBDModel::Tables(TvDBDCustomModelPage *page) const {
  QList<TvDBDTable *> list;
  if (!page)
    return list;
  for (int i = 0; i < page->ObjectsCount(); ++i)
    if (auto *t = qobject_cast<TvDBDTable *>(page->GetObject(i)))
      list << t;
  return list;
}

QList<TvDBDRelation *> TvDBDModel::Relations(TvDBDCustomModelPage *page) const {
  QList<TvDBDRelation *> list;
  if (!page)
    return list;
  for (int i = 0; i < page->ObjectsCount(); ++i)
    if (auto *r = qobject_cast<TvDBDRelation *>(page->GetObject(i)))
      list << r;
  return list;
}

TvDBDTable *TvDBDModel::TableByName(TvDBDCustomModelPage *page, const QString &name) const {
  for (TvDBDTable *t : Tables(page))
    if (t->Name() == name)
      return t;
  return nullptr;
}

TvDBDTable *TvDBDModel::AddTable(TvDBDCustomModelPage *page, const TvDBDEntityMetadata &entity,
                                 QPoint pointL) {
  if (!page)
    return nullptr;
  TvDBDTable *table = TableByName(page, entity.Name);
  const bool created = !table;
  if (created)
    table = TvDBDFloatObject::Create<TvDBDTable>(page, nullptr);
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(table);
  table->SetMetadata(entity);
  if (pointL.x() < 0 || pointL.y() < 0) {
    if (created) {
      const int count = page->ObjectsCount();
      pointL = count <= 1 ? QPoint(20, 20) : QPoint(page->AreaRect().Right + 40, 20);
    } else {
      pointL = table->BasePointL();
    }
  }
  table->SetBasePointL(page->AlignToGridLP(pointL));
  table->SetVisible(true);
  GrowAreaToObjects(page, table->ObjRectL());
  return table;
}

void TvDBDModel::GrowAreaToObjects(TvDBDCustomModelPage *page, const TRect &rectL) {
  // The drawing area grows in steps of 1000 units to hold every box, so
  // that the design window scrolls to it and moves stay possible.
  TvDBDCustomModelOptions *options = page->Options();
  TRect area = options->MaxAreaRect();
  const auto up = [](int v) { return (v + 999) / 1000 * 1000 + 1000; };
  bool grown = false;
  if (rectL.Right > area.Right) {
    area.Right = up(rectL.Right);
    grown = true;
  }
  if (rectL.Bottom > area.Bottom) {
    area.Bottom = up(rectL.Bottom);
    grown = true;
  }
  if (grown)
    options->SetMaxAreaRect(area);
}

void TvDBDModel::LinkRelations(TvDBDCustomModelPage *page) {
  if (!page)
    return;
  TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
  QHash<QString, TvDBDTable *> byName;
  for (TvDBDTable *t : Tables(page))
    byName.insert(t->Name(), t);
  // The relations there are, by child and key name.
  QHash<QPair<TvDBDTable *, QString>, TvDBDRelation *> existing;
  QList<TvDBDRelation *> stale;
  for (TvDBDRelation *r : Relations(page)) {
    if (r->ChildTable() && !existing.contains({r->ChildTable(), r->Name()}))
      existing.insert({r->ChildTable(), r->Name()}, r);
    else
      stale << r;
  }
  QSet<TvDBDRelation *> kept;
  for (TvDBDTable *child : Tables(page))
    for (const TvDBDForeignKeyMetadata &key : child->Metadata().ForeignKeys) {
      TvDBDTable *parent = byName.value(key.RefEntity);
      if (!parent)
        continue;
      TvDBDRelation *relation = existing.value({child, key.Name});
      if (!relation)
        relation = TvDBDFloatObject::Create<TvDBDRelation>(page, nullptr);
      relation->Link(parent, child, key);
      kept.insert(relation);
    }
  for (TvDBDRelation *r : Relations(page))
    if (!kept.contains(r))
      stale << r;
  for (TvDBDRelation *r : std::as_const(stale))
    TvDBDFloatObject::Free(r);
}

int TvDBDModel::HideObjects(TvDBDCustomModelPage *page, const QList<TvDBDTable *> &tables) {
  if (!page || tables.isEmpty())
    return 0;
  const bool single = SingleOperation();
  if (!UndoBlocked())
    SetSingleOperation(true);
  int hidden = 0;
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    for (TvDBDTable *t : tables) {
      if (!t->Visible())
        continue;
      if (!UndoBlocked())
        AddUndoItem(t, false);
      t->SetSelected(false);
      t->SetVisible(false);
      ++hidden;
    }
    LinkRelations(page);
  }
  SetSingleOperation(single);
  return hidden;
}

QList<QPoint> ArrangeBoxes(const QList<QSize> &sizes, const QList<QPair<int, int>> &links, int gap,
                           QPoint origin) {
  const int n = int(sizes.size());
  QList<QPoint> places(n, origin);
  if (n == 0)
    return places;
  // Layers: a parent stands above its children (the longest chain of
  // parents decides); a cycle stops growing after n rounds.
  QList<QList<int>> parents(n);
  QList<bool> linked(n, false);
  for (const auto &[parent, child] : links)
    if (parent >= 0 && child >= 0 && parent < n && child < n && parent != child) {
      parents[child] << parent;
      linked[parent] = linked[child] = true;
    }
  QList<int> layer(n, 0);
  for (int round = 0; round < n; ++round) {
    bool changed = false;
    for (int i = 0; i < n; ++i)
      for (int p : parents[i])
        if (layer[i] < layer[p] + 1 && layer[p] + 1 < n) {
          layer[i] = layer[p] + 1;
          changed = true;
        }
    if (!changed)
      break;
  }
  // Rows about as wide as the whole is high.
  double area = 0;
  for (const QSize &s : sizes)
    area += double(s.width() + gap) * double(s.height() + 2 * gap);
  const int rowWidth = std::max(int(std::sqrt(area) * 1.5), 1);
  QMap<int, QList<int>> rows;
  QList<int> alone;
  for (int i = 0; i < n; ++i) {
    if (linked[i])
      rows[layer[i]] << i;
    else
      alone << i;
  }
  // Within a row the boxes follow the middle of their parents.
  QList<double> centre(n, 0);
  int x = origin.x(), y = origin.y(), rowHeight = 0;
  auto place = [&](int i) {
    if (x > origin.x() && x + sizes[i].width() > origin.x() + rowWidth) {
      x = origin.x();
      y += rowHeight + gap;
      rowHeight = 0;
    }
    places[i] = QPoint(x, y);
    centre[i] = x + sizes[i].width() / 2.0;
    x += sizes[i].width() + gap;
    rowHeight = std::max(rowHeight, sizes[i].height());
  };
  auto endRow = [&] {
    if (rowHeight > 0)
      y += rowHeight + 2 * gap;
    x = origin.x();
    rowHeight = 0;
  };
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    QList<int> &row = it.value();
    QList<double> key(n, 0);
    for (int i : row) {
      double sum = 0;
      int count = 0;
      for (int p : parents[i])
        if (layer[p] < layer[i]) {
          sum += centre[p];
          ++count;
        }
      key[i] = count ? sum / count : -1;
    }
    std::stable_sort(row.begin(), row.end(), [&](int a, int b) { return key[a] < key[b]; });
    for (int i : row)
      place(i);
    endRow();
  }
  for (int i : alone)
    place(i);
  return places;
}

void TvDBDModel::ArrangeObjects(TvDBDCustomModelPage *page, const QList<TvDBDTable *> &tables) {
  if (!page)
    return;
  const QList<TvDBDTable *> list = tables.isEmpty() ? Tables(page) : tables;
  QHash<TvDBDTable *, int> index;
  QList<QSize> sizes;
  for (TvDBDTable *t : list) {
    index.insert(t, int(sizes.size()));
    sizes << QSize(t->WidthL(), t->HeightL());
  }
  QList<QPair<int, int>> links;
  for (TvDBDRelation *r : Relations(page))
    if (index.contains(r->ParentTable()) && index.contains(r->ChildTable()))
      links << qMakePair(index.value(r->ParentTable()), index.value(r->ChildTable()));
  const int gridX = std::max(1, page->Options()->GridXSize());
  const int gap = std::max(50, (50 + gridX - 1) / gridX * gridX);
  const QList<QPoint> places = ArrangeBoxes(sizes, links, gap, QPoint(20, 20));
  TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
  for (qsizetype i = 0; i < list.size(); ++i) {
    TvDBDUpdateBracket<TvDBDFloatObject> box(list[i]);
    list[i]->SetBasePointL(page->AlignToGridLP(places[i]));
    GrowAreaToObjects(page, list[i]->ObjRectL());
  }
}
