/*
 * Lays out and draws the boxes, comments and relation lines of a database diagram and carries the
 * user's operations to the model's callbacks. A box turns its metadata into row positions in
 * Layout; drawing, hit testing and text rectangles read those positions, so a change of metadata,
 * font or size has to pass through Layout again. LinkRelations derives the foreign key lines of a
 * page from the metadata of its boxes and has to run after boxes were added, reread or removed.
 * The Do... operations call a callback first and, when it reports a change, fetch the metadata
 * again for the boxes concerned. Changes are wrapped in update brackets, and undo recording is
 * blocked around changes that must leave no entry.
 */
#include "designer/model/vDBDModel.h"

#include "designer/engine/vDBDUpdateBracket.h"
#include "designer/model/vDBDArrangement.h"
#include "designer/model/vDBDCommentEditor.h"
#include "foundation/localization/QLocalizeUtils.h"
#include "platform/ui/ReadableColour.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QSvgRenderer>
#include <QMap>
#include <QAbstractScrollArea>
#include <QPainter>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

// ---------------------------------------------------------------------------
// Entity metadata

const TvDBDAttributeMetadata *TvDBDEntityMetadata::AttributeByName(const QString &name) const {
  // Compares the name exactly, case included, and returns the first match or null. The pointer
  // refers into Attributes, so it must not be kept across a change of that list, for example a
  // SetMetadata on the box that holds it.
  for (const TvDBDAttributeMetadata &a : Attributes)
    if (a.Name == name)
      return &a;
  return nullptr;
}

static bool HasName(const QStringList &names, const QString &name) {
  // Membership in a key ignores case, while AttributeByName, SameSet and IsAlternativeKey compare
  // exactly. A key column "Id" is found here for "ID", but AttributeByName("ID") returns null for
  // it.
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
  // Compares without regard to order but with duplicates counted. Key (A, B) matches (B, A); it
  // does not match (A, A), because the first A is taken out of rest and the second finds only B.
  // Empty names match nothing, not even an entity without a primary key.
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
  // The result tells the keys apart: 0 is the primary key, i + 1 the alternate key at index i, -1
  // no key. The primary key is tried first, so it wins over an alternate key on the same columns.
  // Derive only asks whether the result is at least 0.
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
  // With the keys (A, B) and (B), the tag FK and the name B the result is "(FK1.2)(FK2)": second
  // column of the first key, then the second key, which has one column and so no place. With a
  // single key of one column it is just "(FK)". A column in none of the keys gives an empty text.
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
  // The order of the marks is fixed: foreign keys, alternate keys, inversion entries, then the
  // optional mark. The primary key gets no mark here.
  QString text = MarksOf(foreign, QStringLiteral("FK"), name) +
                 MarksOf(AlternateKeys, QStringLiteral("AK"), name) +
                 MarksOf(InversionEntries, QStringLiteral("IE"), name);
  if (allowOptional)
    if (const TvDBDAttributeMetadata *a = AttributeByName(name); a && a->Nullable)
      text += QStringLiteral("(O)");
  return text;
}

const TvDBDAttributeMetadata *TvDBDEntityMetadata::AttributeByName(const QString &name,
                                                                   TvDBDAttributeType type) const {
  for (const TvDBDAttributeMetadata &a : Attributes)
    if (a.Name == name && a.AttrType == type)
      return &a;
  return nullptr;
}

const TvDBDForeignKeyMetadata *TvDBDEntityMetadata::ForeignKeyByName(const QString &name) const {
  for (const TvDBDForeignKeyMetadata &k : ForeignKeys)
    if (k.Name == name)
      return &k;
  return nullptr;
}

bool TvDBDEntityMetadata::IsInAlternativeKey(const QString &name) const {
  // A column counts even when it is just one of several in the key; ColumnFlags turns this into
  // cflUnique. IsAlternativeKey is the stricter question.
  for (const QStringList &k : AlternateKeys)
    if (HasName(k, name))
      return true;
  return false;
}

bool TvDBDEntityMetadata::IsAlternativeKey(const QString &name) const {
  // Holds only for a key made of this one column. In an alternate key (A, B) neither A nor B is
  // unique by itself, so both give false here.
  for (const QStringList &k : AlternateKeys)
    if (k.size() == 1 && k.first() == name)
      return true;
  return false;
}

QString TvDBDEntityMetadata::GetOptionalInfo(const TvDBDAttributeMetadata &attr) const {
  return AllowOptionalInfo && attr.AttrType == atField && attr.Nullable ? QStringLiteral("(O)")
                                                                        : QString();
}

// ---------------------------------------------------------------------------
// Boxes

namespace {

constexpr int PadL = 4;         // the first item's left edge and its gap below the body's top
constexpr int IconGapL = 2;     // between a picture and its text
constexpr int MinWidthL = 60;   // an empty box, and the least resized width that counts
constexpr int MinBodyL = 45;    // the least body height
constexpr int EmptyKeyL = 16;   // an empty key area, and the area under all-key columns
constexpr int EmptyParamL = 2;  // an empty parameter area
constexpr int ResizeFrameL = 4; // what the resize frame adds to the box's width and height

QFont BoxFont(const TvDBDFont &font, bool bold) {
  // The bold flag is forced on or off, whatever the font's own style says. Layout relies on this
  // to measure the title in bold and the basic row height in plain type with the same font.
  TvDBDFont f = font;
  f.Style.setFlag(fsBold, bold);
  return MakeQFont(f, ScreenLogicalDpi());
}

TvDBDModelOptions *ModelOptionsOf(const TvDBDFloatObject *obj) {
  // Null without a page or with options of another class. The callers have defaults for that:
  // icons, keys first and the extra information then count as switched on, relation names as
  // switched off, and the notation is IDEF1X.
  return obj->Page() ? qobject_cast<TvDBDModelOptions *>(obj->Page()->Options()) : nullptr;
}

TvDBDModel *DBModelOf(const TvDBDFloatObject *obj) {
  return obj->Page() ? qobject_cast<TvDBDModel *>(obj->Page()->Model()) : nullptr;
}

TvDBDFont FontOf(const TvDBDObjectAttr *attr, const TvDBDFont &fallback) {
  if (!attr)
    return fallback;
  // Starts as a copy of the fallback, so that whatever is not among the four values taken from the
  // style (name, size, style, colour) stays as the caller had it.
  TvDBDFont f = fallback;
  f.Name = attr->Font()->Name();
  f.SetSize(attr->Font()->Size());
  f.Style = attr->Font()->Style();
  f.Color = attr->Font()->Color();
  return f;
}

const QImage *Shown(const QImage &image) {
  // Turns an empty picture, such as one RenderIcon could not load, into null. Layout then reserves
  // no room for it and the drawing code skips it. The result points at the image passed in, not at
  // a copy.
  return image.isNull() ? nullptr : &image;
}

// A picture drawn into its logical rectangle at the canvas's scale.
void DrawIcon(TvDBDCanvas &canvas, const QImage &icon, QPoint topLeftL,
              const TvDBDScalingSystem &scale) {
  const int s = TvDBDModelIcons::SizeL;
  // The logical square is scaled like the rest of the box; below two pixels either way nothing is
  // drawn. The painter is saved and restored, so the smoothing switched on for the picture does
  // not leak into later drawing.
  const TRect d =
      scale.LR2DR(TRect(topLeftL.x(), topLeftL.y(), topLeftL.x() + s, topLeftL.y() + s));
  if (d.Width() < 2 || d.Height() < 2)
    return;
  QPainter *p = canvas.Painter();
  p->save();
  p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  p->drawImage(d.ToQRect(), icon);
  p->restore();
}

// A text's colour as it is drawn on its ground: the colour itself, or the
// nearest shade of it that can be read there. A theme's or a user's text
// colour may be made for another ground (the light texts of the dark theme
// on a comment's pale yellow, the black letter of a relation on a dark
// page).
TColor ReadableOn(TColor ink, const QColor &ground) {
  const QColor shade = ReadableColour(QColor::fromRgba(ColorToRgb32(ink)), ground);
  // A TColor keeps red in the lowest byte and blue in the third. The shade (0x2F, 0x5F, 0xB0)
  // becomes 0xB05F2F.
  return TColor(shade.red() | (shade.green() << 8) | (shade.blue() << 16));
}

QColor ColourOf(TColor color) {
  return QColor::fromRgba(ColorToRgb32(color));
}

// The page's own colour, under the relations' letters and names, and seen
// through the hollow end marks.
QColor PageGround(const TvDBDFloatObject *obj) {
  const TvDBDCustomModelPage *page = obj->Page();
  // White stands in for a page without options, so the marks and letters of a relation still have
  // a ground to be measured against.
  return page && page->Options()
             ? ColourOf(page->Options()->Attributes(vdbdPage)->BackgroundColor())
             : QColor(Qt::white);
}

// The "grey text" colour of the application's palette: the boxes' shadows.
QColor ShadowColor() {
  return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

QImage RenderIcon(const QString &name) {
  // Drawn larger than shown so that it stays sharp when zoomed in.
  QSvgRenderer renderer(QStringLiteral(":/designer/%1.svg").arg(name));
  if (!renderer.isValid())
    return QImage();
  QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it has to be cleared before the picture is painted; the
  // parts the picture leaves out stay transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

} // namespace

TvDBDModelIcons TvDBDModelIcons::Default() {
  // Rendered on the first call and kept for the life of the program. Later calls return a copy of
  // the set, which shares its pixel data as QImage does until someone changes it.
  static const TvDBDModelIcons icons = [] {
    TvDBDModelIcons i;
    i.TableIcon = RenderIcon(QStringLiteral("TableIcon"));
    i.ViewIcon = RenderIcon(QStringLiteral("ViewIcon"));
    i.ProcedureIcon = RenderIcon(QStringLiteral("ProcedureIcon"));
    i.FunctionIcon = RenderIcon(QStringLiteral("FunctionIcon"));
    i.CommentIcon = RenderIcon(QStringLiteral("CommentIcon"));
    i.FieldIcon = RenderIcon(QStringLiteral("FieldIcon"));
    i.FieldPKIcon = RenderIcon(QStringLiteral("FieldPKIcon"));
    i.FieldUniqueIcon = RenderIcon(QStringLiteral("FieldUniqueIcon"));
    i.FieldFKIcon = RenderIcon(QStringLiteral("FieldFKIcon"));
    i.FieldPFKIcon = RenderIcon(QStringLiteral("FieldPFKIcon"));
    i.FieldUFKIcon = RenderIcon(QStringLiteral("FieldUFKIcon"));
    i.ParamInIcon = RenderIcon(QStringLiteral("ParamInIcon"));
    i.ParamOutIcon = RenderIcon(QStringLiteral("ParamOutIcon"));
    i.ParamInOutIcon = RenderIcon(QStringLiteral("ParamInOutIcon"));
    i.ReturnIcon = RenderIcon(QStringLiteral("ReturnIcon"));
    return i;
  }();
  return icons;
}

TvDBDBaseTable::TvDBDBaseTable(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj)
    : TvDBDSelectableObject(APage, AParentObj) {}

void TvDBDBaseTable::InitLook() {
  SetBorderWidthL(1);
  SetTextFlags(tfSingleLine | tfAlignVCenter | tfAlignLeft);
}

const QImage *TvDBDBaseTable::TitleIcon() const {
  const TvDBDModelOptions *options = ModelOptionsOf(this);
  const TvDBDModel *model = DBModelOf(this);
  if (!model || (options && !options->ShowEntIcons()))
    return nullptr;
  const TvDBDModelIcons &icons = model->Icons();
  switch (GetAttributeType()) {
  case vdbdView:
    return Shown(icons.ViewIcon);
  case vdbdProcedure:
    return Shown(icons.ProcedureIcon);
  case vdbdFunction:
    return Shown(icons.FunctionIcon);
  default:
    return Shown(icons.TableIcon);
  }
}

const QImage *TvDBDBaseTable::AttributeIcon(const TvDBDAttributeMetadata &attr) const {
  const TvDBDModelOptions *options = ModelOptionsOf(this);
  const TvDBDModel *model = DBModelOf(this);
  if (!model || (options && !options->ShowAttrIcons()))
    return nullptr;
  const TvDBDModelIcons &icons = model->Icons();
  // Parameters of a routine are told apart by direction alone, and a direction without a case of
  // its own gets the "in" picture. Everything else goes through ColumnFlags below.
  if (IsRoutine() && attr.AttrType == atParam) {
    switch (attr.ParamType) {
    case ptOut:
      return Shown(icons.ParamOutIcon);
    case ptInOut:
      return Shown(icons.ParamInOutIcon);
    case ptReturn:
      return Shown(icons.ReturnIcon);
    default:
      return Shown(icons.ParamInIcon);
    }
  }
  const int flags = ColumnFlags(attr);
  const bool pk = flags & cflPrimaryKey, fk = flags & cflForeignKey, unique = flags & cflUnique;
  // The primary key outranks the rest: a column that is primary, foreign and unique gets
  // FieldPFKIcon and its uniqueness is not shown. Uniqueness counts only for columns outside the
  // primary key.
  if (pk)
    return Shown(fk ? icons.FieldPFKIcon : icons.FieldPKIcon);
  if (fk)
    return Shown(unique ? icons.FieldUFKIcon : icons.FieldFKIcon);
  return Shown(unique ? icons.FieldUniqueIcon : icons.FieldIcon);
}

int TvDBDBaseTable::RowTextLeftLP() const {
  // One row with a picture moves the text of the whole box to the right, so that the names stay in
  // one column. The value is right only after Layout has settled FRowIconsShown.
  return FRowIconsShown ? PadL + TvDBDModelIcons::SizeL + IconGapL : PadL;
}

void TvDBDBaseTable::ApplyChanges(TvDBDObjChangeFlags changes, bool &notifyParent) {
  TvDBDSelectableObject::ApplyChanges(changes, notifyParent);
  // A new font (size, name, bold) measures the lines again, so the box grows
  // or shrinks with its text. A box with a size of its own (given by the
  // user or read from a diagram file) that showed every line keeps showing
  // them all: only a box the user made shorter hides lines.
  if (changes & (cfPageSettings | cfProperties)) {
    const bool allShown = FAllRowsShown;
    Layout();
    if (allShown && !FAllRowsShown) {
      // The height is stored with the resize frame included. A natural height of 100 gives Bottom
      // = Top + 104, and Layout takes the 4 off again. The second Layout is needed because the
      // first one has already marked the rows that did not fit as hidden.
      FResizedRect.Bottom = FResizedRect.Top + FNaturalHeightL + ResizeFrameL;
      Layout();
    }
  }
}

bool TvDBDBaseTable::InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const {
  // The shadow lies outside the box's own rectangle. A region that touches just the shadow must
  // count as well, or the shadow would stay unpainted after a partial repaint.
  return TvDBDSelectableObject::InRegion(rgn, scale) || GetObjInvalidateRgn(scale).intersects(rgn);
}

QRegion TvDBDBaseTable::GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const {
  QRegion region = TvDBDSelectableObject::GetObjInvalidateRgn(scale);
  if (HasShadow()) {
    TRect r = scale.LR2DR(ObjRectL().Offset(QPoint(ShadowL, ShadowL)));
    // One pixel more on every side, because DrawTo draws the shadow one pixel wider at the right
    // and the bottom than the scaled rectangle.
    region += r.Inflate(1, 1).ToQRect();
  }
  return region;
}

bool TvDBDBaseTable::KeysFirst() const {
  const TvDBDModelOptions *options = ModelOptionsOf(this);
  return !options || options->DrawPKFirst();
}

bool TvDBDStoredProc::OldStyle() const {
  const TvDBDModel *model = DBModelOf(this);
  return model && model->ProcOldStyle();
}

bool TvDBDStoredProc::KeysFirst() const {
  return false;
}

void TvDBDBaseTable::SetMetadata(const TvDBDEntityMetadata &value) {
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  // A box that showed every row keeps showing every row when the object
  // gains columns or parameters.
  const bool allShown = FAllRowsShown;
  FMetadata = value;
  // The text and the metadata have to be in place before Layout, which measures DisplayName and
  // every line. ShowAllRows afterwards returns at once when the new rows fit anyway. Names in
  // FSelectedColumns are not cleaned up here; SelectedColumns filters out those without a column.
  SetText(DisplayName());
  Layout();
  if (allShown)
    ShowAllRows();
  MarkPropertiesChanged();
}

int TvDBDBaseTable::ShownRowCount() const {
  // Rows the box is too short for have a top of -1. Folding leaves the tops alone, so a folded box
  // still reports the rows it would show when opened.
  return int(
      std::count_if(FRowTopsLP.cbegin(), FRowTopsLP.cend(), [](int top) { return top >= 0; }));
}

void TvDBDBaseTable::ShowAllRows() {
  if (FAllRowsShown)
    return;
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  // Moves just the bottom edge of the size the user gave, so the width the user chose stays.
  // ResizeFrameL is added because Layout subtracts it.
  FResizedRect.Bottom = FResizedRect.Top + FNaturalHeightL + ResizeFrameL;
  Layout();
  MarkPropertiesChanged();
}

void TvDBDBaseTable::SetHideSubitems(bool value) {
  if (value == FHideSubitems)
    return;
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  FHideSubitems = value;
  Layout();
  MarkPropertiesChanged();
  // The box stays selected whichever way it folds.
  if (Selected()) {
    // SetSelected(false) also clears the selected lines, so after folding or unfolding the box is
    // selected as a whole, without lines.
    SetSelected(false);
    SetSelected(true);
  }
}

void TvDBDBaseTable::SetLinked(bool value) {
  if (value == FLinked)
    return;
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  FLinked = value;
  MarkPropertiesChanged();
}

void TvDBDBaseTable::SetResizedRect(const TRect &rectL) {
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  // The rectangle includes the resize frame: 204 by 144 asks for a box of 200 by 140. Layout
  // applies it only when the width without the frame is above MinWidthL, so an empty rectangle
  // brings back the natural size.
  FResizedRect = rectL;
  // An empty rectangle only forgets the size the user gave.
  if (rectL.Width() > 0 || rectL.Height() > 0)
    SetBasePointL(rectL.TopLeft());
  Layout();
  MarkPropertiesChanged();
}

QString TvDBDBaseTable::ColumnGUID(const QString &column) {
  // The index operator makes an empty entry for a new column, which is filled through the
  // reference. From then on the column keeps that identifier, unless SetColumnGUID replaces it.
  QString &guid = FColumnGUIDs[column];
  if (guid.isEmpty())
    guid = NewObjGUID();
  return guid;
}

void TvDBDBaseTable::SetColumnGUID(const QString &column, const QString &guid) {
  if (!guid.isEmpty())
    FColumnGUIDs.insert(column, guid);
}

int TvDBDBaseTable::ColumnFlags(const TvDBDAttributeMetadata &attr) const {
  // Parameters carry no flags. A column may have several at once: an auto-increment primary key
  // that is not nullable gives cflPrimaryKey, cflAutoInc and cflNotNull together, and ColumnStyle
  // merges the matching styles.
  int flags = 0;
  if (attr.AttrType != atField)
    return flags;
  if (FMetadata.IsInPrimaryKey(attr.Name))
    flags |= cflPrimaryKey;
  if (FMetadata.IsInAlternativeKey(attr.Name))
    flags |= cflUnique;
  if (FMetadata.IsInForeignKey(attr.Name))
    flags |= cflForeignKey;
  if (attr.AutoIncrement)
    flags |= cflAutoInc;
  if (!attr.Nullable)
    flags |= cflNotNull;
  return flags;
}

QString TvDBDBaseTable::LineText(const TvDBDAttributeMetadata &attr) const {
  // The name, then the domain or else the type, then the extra information
  // when the page shows it.
  QString text = attr.Name;
  // The domain hides the data type. A column CUST_ID of type INTEGER that is the single column of
  // the only foreign key, and in no other key, reads "CUST_ID: INTEGER (FK)" when it has no extra
  // information. Layout measures this very text and DrawTo draws it, so both must go on using this
  // method.
  if (!attr.Domain.isEmpty())
    text += QStringLiteral(": ") + attr.Domain;
  else if (!attr.DataType.isEmpty())
    text += QStringLiteral(": ") + attr.DataType;
  const TvDBDModelOptions *options = ModelOptionsOf(this);
  if (!options || options->ShowAttrInfo()) {
    QString info;
    if (attr.AttrType == atField)
      info = FMetadata.GetOptionalInfo(attr) + FMetadata.KeyMarks(attr.Name);
    info += attr.ExtInfo;
    if (!info.isEmpty())
      text += QLatin1Char(' ') + info;
  }
  return text;
}

QList<QList<int>> TvDBDBaseTable::Sections() const {
  // The lists hold indexes into Attributes in the order the rows appear. The number of lists
  // matters to Layout: one list means no separator, two mean a separator even when one of them is
  // empty.
  QList<int> first, second;
  const QList<TvDBDAttributeMetadata> &attrs = FMetadata.Attributes;
  if (IsRoutine()) {
    // The cast relies on IsRoutine being true for TvDBDStoredProc objects and their descendants
    // alone. In the old style parameters and other rows share one list; otherwise the parameters
    // come first.
    const bool old = static_cast<const TvDBDStoredProc *>(this)->OldStyle();
    for (qsizetype i = 0; i < attrs.size(); ++i)
      (old || attrs[i].AttrType == atParam ? first : second) << int(i);
    if (old)
      return {first};
    return {first, second};
  }
  if (!KeysFirst()) {
    for (qsizetype i = 0; i < attrs.size(); ++i)
      first << int(i);
    return {first};
  }
  // Key columns first, each part in its own order.
  for (qsizetype i = 0; i < attrs.size(); ++i)
    (FMetadata.IsInPrimaryKey(attrs[i].Name) ? first : second) << int(i);
  return {first, second};
}

QStringList TvDBDBaseTable::KeyLines() const {
  // Takes the key columns in attribute order, whether or not the page shows keys first. Together
  // with ColumnLines it covers each attribute exactly once.
  QStringList lines;
  for (const TvDBDAttributeMetadata &a : FMetadata.Attributes)
    if (FMetadata.IsInPrimaryKey(a.Name))
      lines << LineText(a);
  return lines;
}

TvDBDFont TvDBDBaseTable::RowFont(const TvDBDAttributeMetadata &attr, const TvDBDFont &font) const {
  // Parameters in the routine's style, never bold; columns in their style.
  TvDBDFont rowFont = font;
  TvDBDModel *model = DBModelOf(this);
  if (IsRoutine()) {
    rowFont = FontOf(GetAttribute(), font);
    rowFont.Style.setFlag(fsBold, false);
  } else if (model && Page()) {
    rowFont = FontOf(model->ColumnStyle(Page()->Options(), ColumnFlags(attr)), font);
  } else {
    rowFont.Style.setFlag(fsBold, false);
  }
  // DrawTo passes a font that is already scaled to the zoom, while the size in a style is not. So
  // the size and height come from the given font, and the style supplies name, style flags and
  // colour. The style's size is used only when the given size is 0 or less. Height is assigned
  // last, after SetSize.
  rowFont.SetSize(font.Size() > 0 ? font.Size() : rowFont.Size());
  rowFont.Height = font.Height;
  return rowFont;
}

QStringList TvDBDBaseTable::ColumnLines() const {
  QStringList lines;
  for (const TvDBDAttributeMetadata &a : FMetadata.Attributes)
    if (!FMetadata.IsInPrimaryKey(a.Name))
      lines << LineText(a);
  return lines;
}

void TvDBDBaseTable::Layout() {
  // Works in steps that build on each other: row height and pictures, then the width, then the row
  // tops, then the user's size, then folding. All positions are relative to the top left corner of
  // the box, so moving the box needs no new layout.
  const QFontMetrics plain(BoxFont(Font(), false)), bold(BoxFont(Font(), true));
  FRowHeightL = plain.height() + 2;
  FTitleHeightL = bold.height() + 6;
  FSections = Sections();
  FSeparatorsLP.clear();
  // One entry per attribute, in attribute order and not in screen order. -1 marks a row without a
  // place.
  FRowTopsLP = QList<int>(FMetadata.Attributes.size(), -1);
  const int titleIcon = TitleIcon() ? TvDBDModelIcons::SizeL + IconGapL : 0;
  FRowIconsShown = false;
  // Has to be settled before the widths are measured: RowTextLeftLP depends on it, and so does the
  // row height, which must leave room for a picture.
  for (const TvDBDAttributeMetadata &a : FMetadata.Attributes)
    FRowIconsShown = FRowIconsShown || AttributeIcon(a);
  if (FRowIconsShown)
    FRowHeightL = std::max(FRowHeightL, TvDBDModelIcons::SizeL + 1);
  int width = std::max(MinWidthL, titleIcon + bold.horizontalAdvance(DisplayName()) + 2 * PadL);
  for (const TvDBDAttributeMetadata &a : FMetadata.Attributes) {
    // Each line in the font it is drawn in (a key or unique column may be
    // bold); room to spare: the font drawn at another zoom is not exactly
    // as wide.
    const QFontMetrics row(MakeQFont(RowFont(a, Font()), ScreenLogicalDpi()));
    // Five percent and a few units of reserve: a line measured at 200 in a box without row
    // pictures asks for 200 * 21 / 20 = 210, plus 4 on the left, 4 on the right and 4 more, 222 in
    // all.
    width =
        std::max(width, row.horizontalAdvance(LineText(a)) * 21 / 20 + RowTextLeftLP() + PadL + 4);
  }
  // The rows from the body's top, with the separators between the sections
  // (laid out while folded too, so that a folded box knows whether its rows
  // fit the size the user gave it).
  int y = FTitleHeightL + PadL;
  const int empty = IsRoutine() ? EmptyParamL : EmptyKeyL;
  if (FSections.size() == 2) {
    const QList<int> &a = FSections[0], &b = FSections[1];
    // An empty first section still takes room. With a title height of 22 the body starts at 26; a
    // table without key columns gets its separator at 26 + 16 = 42 and its first row at 46. When
    // both sections are empty only this branch runs, so there is a single separator.
    if (a.isEmpty()) {
      y += empty;
      FSeparatorsLP << y;
      y += 4;
    }
    for (int i : a) {
      FRowTopsLP[i] = y;
      y += FRowHeightL;
    }
    if (!a.isEmpty() && !b.isEmpty()) {
      FSeparatorsLP << y;
      y += 1;
    }
    for (int i : b) {
      FRowTopsLP[i] = y;
      y += FRowHeightL;
    }
    // Key columns alone: the separator goes under them with an empty area below it, which shows
    // that there are no other columns.
    if (!a.isEmpty() && b.isEmpty()) {
      FSeparatorsLP << y;
      y += empty;
    }
  } else {
    for (int i : FSections.value(0)) {
      FRowTopsLP[i] = y;
      y += FRowHeightL;
    }
  }
  // FNaturalHeightL is the height that holds every row, never less than the title plus MinBodyL.
  // ApplyChanges and ShowAllRows use it later to open the box again, so it is kept before the
  // user's size comes in.
  int height = std::max(y + PadL, FTitleHeightL + MinBodyL);
  FNaturalHeightL = height;
  FAllRowsShown = true;
  // A size the user gave (the resize frame around the box, half its border
  // outside): at least that wide; rows below its body hidden.
  const int resizedWidth = FResizedRect.Width() - ResizeFrameL;
  // The user's width can widen the box but not cut off a line; the height is taken as given, down
  // to the title plus one unit. A width of MinWidthL or less means that the box has no size of its
  // own, and its height is then ignored too.
  if (resizedWidth > MinWidthL) {
    width = std::max(width, resizedWidth);
    height = std::max(FResizedRect.Height() - ResizeFrameL, FTitleHeightL + 1);
    // A row stays only when it fits completely. In a box 100 high with rows of 17 a top of 83 is
    // kept, since 83 + 17 = 100, and a top of 84 is hidden.
    for (int &top : FRowTopsLP)
      if (top + FRowHeightL > height) {
        FAllRowsShown = FAllRowsShown && top < 0;
        top = -1;
      }
    FSeparatorsLP.removeIf([&](int s) { return s >= height; });
  }
  // Comes last and changes just the height and the separators. The row tops stay as they are when
  // open, so code that reads them has to test FHideSubitems itself, as RowTextRectL and
  // AttributeAt do.
  if (FHideSubitems) {
    FSeparatorsLP.clear();
    height = FTitleHeightL;
  }
  SetRectLP(TRect(0, 0, width, height));
}

TRect TvDBDBaseTable::RowTextRectL(int index) const {
  // An empty rectangle is the answer for a folded box, for a row hidden by the box's height and
  // for an index out of range.
  const int top = FHideSubitems ? -1 : FRowTopsLP.value(index, -1);
  if (top < 0)
    return TRect();
  const TRect boxL = RectL();
  return TRect(boxL.Left + RowTextLeftLP() + 1, boxL.Top + top, boxL.Right,
               boxL.Top + top + FRowHeightL);
}

int TvDBDBaseTable::AttributeAt(QPoint pointL) const {
  // Returns an index into Attributes, not the number of the line on screen; with keys first the
  // two differ. The whole width of the row counts, picture included. The title, separators and
  // hidden rows give -1.
  const QPoint p = pointL - BasePointL();
  if (FHideSubitems || p.x() < 0 || p.x() >= WidthL())
    return -1;
  for (qsizetype i = 0; i < FRowTopsLP.size(); ++i)
    if (FRowTopsLP[i] >= 0 && p.y() >= FRowTopsLP[i] && p.y() < FRowTopsLP[i] + FRowHeightL)
      return int(i);
  return -1;
}

QStringList TvDBDBaseTable::SelectedColumns() const {
  // Goes through the attributes instead of the set, so the names come in attribute order, without
  // duplicates, and names left over from columns that no longer exist drop out.
  QStringList names;
  for (const TvDBDAttributeMetadata &a : FMetadata.Attributes)
    if (FSelectedColumns.contains(a.Name) && !names.contains(a.Name))
      names << a.Name;
  return names;
}

void TvDBDBaseTable::SelectColumn(const QString &name, bool on) {
  // Does nothing when the column already is in the wanted state, or when an unknown name is to be
  // selected. Taking a name out works even if its column has gone.
  if (on == FSelectedColumns.contains(name) || (on && !FMetadata.AttributeByName(name)))
    return;
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  if (on)
    FSelectedColumns.insert(name);
  else
    FSelectedColumns.remove(name);
  MarkPropertiesChanged();
}

void TvDBDBaseTable::SelectAllColumns() {
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  // Includes rows the box is too short to show.
  for (const TvDBDAttributeMetadata &a : FMetadata.Attributes)
    FSelectedColumns.insert(a.Name);
  MarkPropertiesChanged();
}

void TvDBDBaseTable::ClearColumnSelection() {
  if (FSelectedColumns.isEmpty())
    return;
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  FSelectedColumns.clear();
  MarkPropertiesChanged();
}

void TvDBDBaseTable::SetSelected(bool value) {
  // The lines go before the box itself is deselected, so a box that is not selected keeps no
  // selected lines behind.
  if (!value)
    ClearColumnSelection();
  TvDBDSelectableObject::SetSelected(value);
}

void TvDBDBaseTable::MouseDown(TvDBDDesignView *sender, TMouseButton button, TShiftState shift,
                               QPoint ptL, QPoint ptD, TObjectHitTest hit) {
  TvDBDSelectableObject::MouseDown(sender, button, shift, ptL, ptD, hit);
  // Selected is read after the base class has handled the click, so a click that has just selected
  // the box goes on to its lines, and one that has just deselected it stops here.
  if (!Selected() || (button != mbLeft && button != mbRight))
    return;
  const int index = AttributeAt(ptL);
  if (index < 0) {
    // The title or the body: the box as a whole.
    if (button == mbLeft && !shift.testFlag(ssShift))
      ClearColumnSelection();
    return;
  }
  const QString name = FMetadata.Attributes[index].Name;
  // Shift with the left button switches one line on or off and leaves the others; Shift with the
  // right button changes nothing. Without Shift the line that was hit becomes the only selected
  // one.
  if (shift.testFlag(ssShift)) {
    if (button == mbLeft)
      SelectColumn(name, !ColumnSelected(name));
    return;
  }
  // A right click keeps a selection it falls into, for the popup's drop.
  if (button == mbRight && ColumnSelected(name))
    return;
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  FSelectedColumns.clear();
  FSelectedColumns.insert(name);
  MarkPropertiesChanged();
}

QString TvDBDBaseTable::AttributeHint(int index) const {
  // The parts are separated by CR, the form the other hints here use too. For an index out of
  // range the text is empty.
  if (index < 0 || index >= FMetadata.Attributes.size())
    return QString();
  const TvDBDAttributeMetadata &a = FMetadata.Attributes[index];
  const QChar cr(QLatin1Char('\r'));
  QString text = a.Name;
  if (IsRoutine() && a.AttrType == atParam) {
    if (!a.DataType.isEmpty())
      text += cr + QStringLiteral("Type: ") + a.DataType;
    // Indexed by ParamType, so the order has to follow ptIn, ptOut, ptInOut starting at 0. A
    // parameter type outside that range gets no direction line.
    static const char *const directions[] = {"In", "Out", "Inout"};
    if (a.ParamType >= ptIn && a.ParamType <= ptInOut)
      text += cr + QLatin1String(directions[a.ParamType]);
    return text;
  }
  if (!a.Domain.isEmpty())
    text += cr + QStringLiteral("Domain: ") + a.Domain;
  if (!a.DataType.isEmpty())
    text += cr + QStringLiteral("Type: ") + a.DataType;
  const int flags = ColumnFlags(a);
  if (flags & cflPrimaryKey)
    text += cr + QStringLiteral("Primary key");
  if (flags & cflNotNull)
    text += cr + QStringLiteral("Not Null");
  if (flags & cflUnique)
    text += cr + QStringLiteral("Unique");
  return text;
}

QString TvDBDBaseTable::Hint() const {
  // The box's own hint names it; its lines have hints of their own.
  static const char *const kinds[] = {"Table", "View", "Function", "Procedure"};
  const int kind = GetAttributeType() - vdbdTable;
  QString text = QLatin1String(kinds[std::clamp(kind, 0, 3)]) + QStringLiteral(": ") + Name();
  if (!FMetadata.PrimaryKey.isEmpty())
    text += QLatin1Char('\r') + QStringLiteral("Primary key: ") +
            FMetadata.PrimaryKey.join(QStringLiteral(", "));
  return text;
}

void TvDBDBaseTable::DrawTo(TvDBDCanvas &canvas, const QRegion &, const TvDBDScalingSystem &scale,
                            TvdPaintMode mode, TvDBDBuffer *buffer) {
  if (TooSmallToDraw(scale))
    return;
  // Sets the canvas up with the box's own font, pen and brush at this scale. What is changed on
  // the canvas afterwards is put back, because later steps read it again.
  AssignToCanvas(canvas, csFontValid | csPenValid | csBrushValid, scale);
  const TRect boxL = RectL();
  TRect box = scale.LR2DR(boxL);
  box.Right += 1;
  box.Bottom += 1;
  // On paper nothing is marked: title, lines and handles are printed as if the box were not
  // selected.
  const bool selected = Selected() && mode != pmPrint;
  const TRect titleL(boxL.Left, boxL.Top, boxL.Right, boxL.Top + FTitleHeightL);
  TRect title = scale.LR2DR(titleL);
  title.Right += 1;
  const int round = scale.L2D(BodyRounding());
  // The shadow behind the body, in the body's rounding.
  if (HasShadow()) {
    TRect shadow = scale.LR2DR(boxL.Offset(QPoint(ShadowL, ShadowL)));
    shadow.Right += 1;
    shadow.Bottom += 1;
    QPainter *p = canvas.Painter();
    p->save();
    p->setPen(Qt::NoPen);
    p->setBrush(ShadowColor());
    if (round > 0)
      p->drawRoundedRect(shadow.ToQRect(), round / 2.0, round / 2.0);
    else
      p->drawRect(shadow.ToQRect());
    p->restore();
  }
  // The body in the kind's pen, rounded for views, routines and linked tables.
  const TPenStyle pen = canvas.Pen.Style;
  canvas.Pen.Style = BodyPenStyle();
  if (round > 0)
    canvas.RoundRect(box, round, round);
  else
    canvas.Rectangle(box);
  canvas.Pen.Style = pen;
  // The title band: the box's fill with a fifth of its kind's tint, so that
  // it reads on light and dark fills alike.
  static const QColor tints[] = {QColor(0x2f, 0x5f, 0xb0), QColor(0x2f, 0x90, 0x50),
                                 QColor(0x80, 0x40, 0xa0), QColor(0xb0, 0x70, 0x20)};
  const QColor tint = tints[std::clamp(int(GetAttributeType()) - int(vdbdTable), 0, 3)];
  const QColor fill = QColor::fromRgba(ColorToRgb32(BrushColor()));
  // Four parts fill and one part tint. A white table with the tint (47, 95, 176) gets (1020 + 47)
  // / 5 = 213, then 223 and 239: a pale blue.
  const QColor band((fill.red() * 4 + tint.red()) / 5, (fill.green() * 4 + tint.green()) / 5,
                    (fill.blue() * 4 + tint.blue()) / 5);
  // A selected box's title in the page's selection style.
  const TvDBDObjectAttr *selection = Page() ? Page()->Options()->Attributes(vdbdSelected) : nullptr;
  const QColor selectedFill = selection
                                  ? QColor::fromRgba(ColorToRgb32(selection->BackgroundColor()))
                                  : QColor(0x2f, 0x5f, 0xb0);
  const QColor titleFill = selected ? selectedFill : band;
  // Pulled in by at least one pixel so that the outline is not painted over, and by a third of the
  // rounding at the sides so that the band does not stick out of round corners.
  canvas.FillRect(title.Inflate(-std::max(1, round / 3), -1), QBrush(titleFill));
  // Kept for two uses: it undoes the bold and coloured title font, and it is the scaled base from
  // which RowFont makes the font of each line.
  const TvDBDFont font = canvas.Font;
  canvas.Font.Style |= fsBold;
  if (selected)
    canvas.Font.Color = selection ? selection->Font()->Color() : Graphics::clWhite;
  // The text of a theme's or the user's style, made readable on the title.
  canvas.Font.Color = ReadableOn(canvas.Font.Color, titleFill);
  int textLeft = titleL.Left + PadL + 1;
  if (const QImage *icon = TitleIcon()) {
    DrawIcon(canvas, *icon,
             QPoint(titleL.Left + PadL, titleL.Top + (FTitleHeightL - TvDBDModelIcons::SizeL) / 2),
             scale);
    textLeft += TvDBDModelIcons::SizeL + IconGapL;
  }
  DrawObjectText(canvas, DisplayName(), TRect(textLeft, titleL.Top, titleL.Right, titleL.Bottom),
                 buffer, mode, tfSingleLine | tfAlignVCenter | tfAlignLeft | tfFitToRect, scale);
  canvas.Font = font;
  // A folded box ends with its title. The handles are drawn here as well, since the code for open
  // boxes is not reached.
  if (FHideSubitems) {
    DrawSelection(canvas, box, selected);
    return;
  }
  canvas.MoveTo(scale.LP2DP(QPoint(boxL.Left, titleL.Bottom)));
  canvas.LineTo(scale.LP2DP(QPoint(boxL.Right, titleL.Bottom)));
  canvas.Pen.Style = BodyPenStyle();
  for (int s : std::as_const(FSeparatorsLP)) {
    canvas.MoveTo(scale.LP2DP(QPoint(boxL.Left, boxL.Top + s)));
    canvas.LineTo(scale.LP2DP(QPoint(boxL.Right, boxL.Top + s)));
  }
  canvas.Pen.Style = pen;
  // Each line in its column style (parameters in the routine's, never bold).
  for (qsizetype i = 0; i < FMetadata.Attributes.size(); ++i) {
    // The loop runs in attribute order and takes the place from FRowTopsLP, so it need not know
    // the sections. A negative top means that the row has no room.
    const int top = FRowTopsLP.value(i, -1);
    if (top < 0)
      continue;
    const TvDBDAttributeMetadata &a = FMetadata.Attributes[i];
    if (selected && FSelectedColumns.contains(a.Name)) {
      // A selected line: the selection colour under its text, see-through
      // so that the text keeps its style's colour in either palette.
      QColor mark = QGuiApplication::palette().color(QPalette::Highlight);
      mark.setAlpha(90);
      canvas.FillRect(scale.LR2DR(TRect(boxL.Left + 1, boxL.Top + top, boxL.Right - 1,
                                        boxL.Top + top + FRowHeightL)),
                      QBrush(mark));
    }
    if (const QImage *icon = FRowIconsShown ? AttributeIcon(a) : nullptr)
      DrawIcon(
          canvas, *icon,
          QPoint(boxL.Left + PadL, boxL.Top + top + (FRowHeightL - TvDBDModelIcons::SizeL) / 2),
          scale);
    // Made from the saved font and not from the canvas's present one, so that no colour or style
    // carries over from the row before.
    canvas.Font = RowFont(a, font);
    DrawObjectText(canvas, LineText(a), RowTextRectL(int(i)), buffer, mode,
                   tfSingleLine | tfAlignVCenter | tfAlignLeft | tfFitToRect, scale);
  }
  canvas.Font = font;
  DrawSelection(canvas, box, selected);
}

void TvDBDBaseTable::DrawSelection(TvDBDCanvas &canvas, const TRect &box, bool selected) {
  if (!selected)
    return;
  // Handles at the corners mark the selection.
  const QColor handle(0x2f, 0x5f, 0xb0);
  // The handles are 6 by 6 pixels at every zoom and centred on the corners. The box passed in was
  // widened by one pixel, hence the -1 at the right and the bottom.
  for (const QPoint &p : {QPoint(box.Left, box.Top), QPoint(box.Right - 1, box.Top),
                          QPoint(box.Left, box.Bottom - 1), QPoint(box.Right - 1, box.Bottom - 1)})
    canvas.FillRect(TRect(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3), QBrush(handle));
}

// ---------------------------------------------------------------------------
// Comments

QString TvDBDComment::DefaultText() {
  // Also serves as the sign of a comment nobody has written in: an emptied comment gets it back,
  // and FitNewText acts on this text only.
  return QStringLiteral("Comment\r\nDouble click to edit");
}

TvDBDComment::TvDBDComment(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj)
    : TvDBDSelectableObject(APage, AParentObj) {}

TvDBDComment::~TvDBDComment() {
  if (FEditor) {
    // Detached first, so that nothing is handed back to a comment that is going away. Text typed
    // but not yet committed is dropped.
    FEditor->Detach();
    delete FEditor.data();
  }
}

bool TvDBDComment::BeginEdit(TvDBDDesignView *view) {
  // The editor lies on the window that was double-clicked, at its scale.
  QWidget *host = nullptr;
  // In a scroll area the editor has to be a child of the viewport, because the device coordinates
  // computed below are the viewport's.
  if (auto *area = dynamic_cast<QAbstractScrollArea *>(view))
    host = area->viewport();
  else
    host = dynamic_cast<QWidget *>(view);
  if (!host || !view->Scale())
    return false;
  // Ends an edit still open on this comment and commits its text, so that the new editor starts
  // from the current text and there is one editor at a time.
  EndEdit();
  if (Page())
    Page()->UnselectAll();
  const TvDBDScalingSystem &scale = *view->Scale();
  const TRect r = RectL();
  const TRect d =
      scale.LR2DR(TRect(r.Left + 2, r.Top + VerticalAdjustment() - 2, r.Right - 1, r.Bottom - 1));
  // The editor can outlive the comment, because EndEdit leaves its deletion to the event loop. The
  // guarded pointer makes a late call do nothing.
  QPointer<TvDBDComment> self(this);
  FEditor = new TvDBDCommentEditor(host, [self](const QString &text) {
    if (self)
      self->CommitEdit(text);
  });
  TvDBDFont font = Font();
  // The zoom goes into the resolution and leaves the font size alone: at 96 dpi and zoom 150 the
  // font is made for 144 dpi and matches the enlarged box.
  FEditor->setFont(MakeQFont(font, ScreenLogicalDpi() * scale.Zoom() / 100.0));
  FEditor->setPlainText(TvDBDCommentEditor::ToEditorText(Text()));
  // However small the comment is drawn, the editor keeps at least 20 by 12 pixels.
  FEditor->setGeometry(d.Left, d.Top, std::max(20, d.Width()), std::max(12, d.Height()));
  FEditor->show();
  FEditor->setFocus(Qt::OtherFocusReason);
  return true;
}

void TvDBDComment::EndEdit() {
  if (!FEditor)
    return;
  TvDBDCommentEditor *editor = FEditor.data();
  // Cleared before Commit, so that a call to EndEdit or SetSelected caused by the change finds no
  // editor. Hiding may take the focus away and commit again, which the editor ignores the second
  // time. It is deleted later because this can run inside one of its own events.
  FEditor = nullptr;
  editor->Commit();
  editor->hide();
  editor->deleteLater();
}

void TvDBDComment::SetSelected(bool value) {
  // Selecting the comment while it is edited ends the edit.
  if (value && FEditor)
    EndEdit();
  TvDBDSelectableObject::SetSelected(value);
}

void TvDBDComment::DblClick(TvDBDDesignView *sender, TMouseButton, TShiftState, QPoint, QPoint,
                            TObjectHitTest) {
  // Deselects the box before the editor opens. The order matters: selecting the comment while it
  // has an editor would end the edit.
  SetSelected(false);
  BeginEdit(sender);
}

void TvDBDComment::InitLook() {
  SetBorderWidthL(1);
  SetPenStyle(psDot);
  SetTextFlags(tfWordBreak | tfAlignLeft);
  SetVerticalAdjustment(4);
  SetText(DefaultText());
  SetRectLP(TRect(0, 0, MinWidthL, MinHeightL));
}

void TvDBDComment::SetCommentText(const QString &value) {
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  // Records no undo entry itself. CommitEdit does so before it calls this, and RestoreState
  // depends on there being none.
  SetText(value.isEmpty() ? DefaultText() : value);
  MarkPropertiesChanged();
}

void TvDBDComment::FitNewText() {
  if (Text() != DefaultText())
    return;
  QString text = Text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Laid out as drawn at zoom 100, where a logical unit is a screen pixel.
  const QFontMetrics metrics(MakeQFont(Font(), ScreenLogicalDpi()));
  int widest = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString &line : lines)
    widest = std::max(widest, metrics.horizontalAdvance(line));
  const int iconL = TitleIcon() ? TvDBDModelIcons::SizeL + IconGapL : 0;
  // The text's place: 4 on the left and right, VerticalAdjustment above
  // and 2 below (see DrawTo), and a pixel for the rounding of each edge.
  const int width = std::max(MinWidthL, widest + iconL + 4 + 4 + 2);
  const int height = std::max(MinHeightL, int(lines.size()) * metrics.lineSpacing() +
                                              VerticalAdjustment() + 2 + 2);
  const TRect r = RectL();
  // The box only grows: each side takes the larger of the present and the needed size.
  if (width > r.Width() || height > r.Height()) {
    TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
    SetRectLP(TRect(0, 0, std::max(width, r.Width()), std::max(height, r.Height())));
  }
}

void TvDBDComment::SetResizedRect(const TRect &rectL) {
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  // The limits apply to the box without the resize border. The stored rectangle is then rebuilt
  // from the limited sizes, so FResizedRect and the real box agree even when the user dragged it
  // too small.
  const int width = std::max(MinWidthL, rectL.Width() - ResizeBorderL);
  const int height = std::max(MinHeightL, rectL.Height() - ResizeBorderL);
  FResizedRect = TRect(rectL.Left, rectL.Top, rectL.Left + width + ResizeBorderL,
                       rectL.Top + height + ResizeBorderL);
  SetBasePointL(rectL.TopLeft());
  SetRectLP(TRect(0, 0, width, height));
}

void TvDBDComment::CommitEdit(const QString &text) {
  // An empty text is replaced before the comparison. Emptying a comment that still shows the
  // default text therefore counts as no change and makes no undo entry.
  const QString value = text.isEmpty() ? DefaultText() : text;
  if (value == Text())
    return;
  // The undo entry is taken before the change and holds the whole text.
  FireUndoEvent();
  SetCommentText(value);
}

const QImage *TvDBDComment::TitleIcon() const {
  const TvDBDModelOptions *options = ModelOptionsOf(this);
  const TvDBDModel *model = DBModelOf(this);
  if (!model || (options && !options->ShowEntIcons()))
    return nullptr;
  return Shown(model->Icons().CommentIcon);
}

QString TvDBDComment::Hint() const {
  return QStringLiteral("Comment:") + QLatin1Char('\r') + Text();
}

void TvDBDComment::SaveState(TUndoRec &rec) const {
  TvDBDSelectableObject::SaveState(rec);
  rec.PageObjectName = Name();
  rec.Text = Text();
}

void TvDBDComment::RestoreState(const TUndoRec &rec) {
  TvDBDSelectableObject::RestoreState(rec);
  // Taken away while the text is put back, so that restoring does not report a new undoable
  // change. A moved-from handler need not be empty, hence the explicit null.
  auto event = std::move(OnObjectUndoEvent);
  OnObjectUndoEvent = nullptr;
  SetCommentText(rec.Text);
  OnObjectUndoEvent = std::move(event);
}

void TvDBDComment::DrawTo(TvDBDCanvas &canvas, const QRegion &, const TvDBDScalingSystem &scale,
                          TvdPaintMode mode, TvDBDBuffer *buffer) {
  if (TooSmallToDraw(scale))
    return;
  AssignToCanvas(canvas, csFontValid | csPenValid | csBrushValid, scale);
  const TRect rL = RectL();
  TRect r = scale.LR2DR(rL);
  r.Right += 1;
  r.Bottom += 1;
  const TPenStyle pen = canvas.Pen.Style;
  canvas.Pen.Style = psDot;
  canvas.Rectangle(r);
  canvas.Pen.Style = pen;
  // The theme's font colour is adapted to the comment's own fill, not to the page behind it.
  canvas.Font.Color = ReadableOn(canvas.Font.Color, ColourOf(BrushColor()));
  QString text = Text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  int textLeft = rL.Left + 4;
  if (const QImage *icon = TitleIcon()) {
    DrawIcon(canvas, *icon, QPoint(rL.Left + 3, rL.Top + 3), scale);
    textLeft += TvDBDModelIcons::SizeL + IconGapL;
  }
  const TRect textL(textLeft, rL.Top + VerticalAdjustment(), rL.Right - 4, rL.Bottom - 2);
  QPainter *painter = canvas.Painter();
  if (canvas.Font.Size() > 0 && painter && scale.Zoom() != 100) {
    // The text is laid out at the size the box was made for and drawn at the
    // box's scale: a font rounded to whole sizes would break the lines
    // elsewhere and push the last ones out of the box.
    const TRect textD = scale.LR2DR(textL);
    painter->save();
    // The origin moves to the text's corner and the painter takes over the zoom, so the text is
    // drawn in logical units from (0, 0). At zoom 50 a text 200 units wide is broken at 200 and
    // then shrunk to 100 pixels, with the same line breaks as at zoom 100.
    painter->translate(textD.Left, textD.Top);
    painter->scale(scale.Zoom() / 100.0, scale.Zoom() / 100.0);
    // The unscaled size, since the painter now does the scaling. With the canvas's scaled size the
    // zoom would apply twice.
    canvas.Font.SetSize(FontSize());
    canvas.DrawText(text, TRect(0, 0, textL.Width(), textL.Height()), tfWordBreak | tfAlignLeft);
    painter->restore();
  } else {
    DrawObjectText(canvas, text, textL, buffer, mode, tfWordBreak | tfAlignLeft, scale);
  }
  if (Selected() && mode != pmPrint) {
    const QColor handle(0x2f, 0x5f, 0xb0);
    for (const QPoint &p : {QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Top),
                            QPoint(r.Left, r.Bottom - 1), QPoint(r.Right - 1, r.Bottom - 1)})
      canvas.FillRect(TRect(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3), QBrush(handle));
  }
}

// ---------------------------------------------------------------------------
// Relations

TvDBDBaseRelation::TvDBDBaseRelation(TvDBDCustomModelPage *APage,
                                     TvDBDComplexFloatObject *AParentObj)
    : TvDBDConnector(APage, AParentObj) {}

int TvDBDBaseRelation::PenStyleOf(int type) {
  switch (type) {
  case rtIdentifying:
    return psSolid;
  case rtNonIdentifying:
    return psDash;
  case rtInformative:
    return psDashDot;
  case rtVirtual:
    return psDot;
  default:
    // No pen style belongs to any other value; Derive then leaves the line's pen as it is.
    return -1;
  }
}

void TvDBDBaseRelation::Derive() {
  // Works out type, participation and cardinality from the metadata of the two boxes, so both ends
  // and both column lists have to be set first. An end without a box keeps its earlier
  // participation. The Link methods call this after every change.
  TvDBDBaseTable *parent = ParentBox(), *child = ChildBox();
  // One to one: both column lists are exactly the two primary keys.
  FOneToOne = false;
  if (parent) {
    const QStringList &pk = parent->Metadata().PrimaryKey;
    // Equal length and every column found in the key make a match, whatever the order. This is
    // half of the test: the child's columns must pass the same one below, and without a child the
    // parent's half stands alone.
    FOneToOne = pk.size() == FParentColumns.size();
    for (const QString &c : FParentColumns)
      FOneToOne = FOneToOne && pk.contains(c, Qt::CaseInsensitive);
    bool notNull = true;
    for (const QString &c : FParentColumns) {
      const TvDBDAttributeMetadata *a = parent->Metadata().AttributeByName(c);
      if (!a || a->Nullable) {
        notNull = false;
        break;
      }
    }
    FPartParent = notNull ? rpMandatory : rpOptional;
  }
  if (child) {
    const TvDBDEntityMetadata &m = child->Metadata();
    if (FOneToOne) {
      FOneToOne = m.PrimaryKey.size() == FChildColumns.size();
      for (const QString &c : FChildColumns)
        FOneToOne = FOneToOne && m.PrimaryKey.contains(c, Qt::CaseInsensitive);
    }
    // An empty list of child columns counts as neither mandatory nor part of the key, and one
    // unknown column is enough to make both false.
    bool notNull = !FChildColumns.isEmpty(), inKey = !FChildColumns.isEmpty();
    for (const QString &c : FChildColumns) {
      const TvDBDAttributeMetadata *a = m.AttributeByName(c);
      notNull = notNull && a && !a->Nullable;
      inKey = inKey && a && m.IsInPrimaryKey(c);
    }
    FPartChild = notNull ? rpMandatory : rpOptional;
    // A virtual relation stays virtual whatever its columns are. For others, child columns that
    // all lie in the child's primary key make the relation identifying.
    if (FRelationType != rtVirtual)
      FRelationType = inKey ? rtIdentifying : rtNonIdentifying;
    FCardinality = rcZeroOrMany;
    FChildCardinality = -1;
    // If the child columns are a whole key, a parent can have at most one child row. With the
    // child key (ORDER_ID, LINE) the column ORDER_ID alone is identifying but matches no key, so
    // the relation stays zero or many; with the key (ORDER_ID) it becomes zero or one.
    if (m.UniqueKeyByAttrs(FChildColumns) >= 0)
      FCardinality = rcZeroOrOne;
  }
  const int pen = PenStyleOf(FRelationType);
  if (pen >= 0)
    Line()->SetPenStyle(TPenStyle(pen));
}

QString TvDBDBaseRelation::Hint() const {
  const QChar cr(QLatin1Char('\r'));
  QString text = DisplayName();
  if (const TvDBDBaseTable *parent = ParentBox())
    text += cr + QStringLiteral("Parent: ") + parent->Name() + QLatin1Char('(') +
            FParentColumns.join(QLatin1Char(',')) + QLatin1Char(')');
  if (const TvDBDBaseTable *child = ChildBox())
    text += cr + QStringLiteral("Child: ") + child->Name() + QLatin1Char('(') +
            FChildColumns.join(QLatin1Char(',')) + QLatin1Char(')');
  return text;
}

int TvDBDBaseRelation::LetterHeightL() const {
  TvDBDFont f = Font();
  // Three quarters of the font, in whole sizes and at least 1: size 10 gives 7. Marks and DrawTo
  // compute the same size, and the three must stay alike, or the letter would not fit its
  // rectangle.
  f.SetSize(std::max(1, f.Size() * 3 / 4));
  return QFontMetrics(MakeQFont(f, ScreenLogicalDpi())).height();
}

TRect TvDBDBaseRelation::LabelRectL() const {
  const QFontMetrics metrics(MakeQFont(Font(), ScreenLogicalDpi()));
  const int w = metrics.horizontalAdvance(DisplayName()) + 2, h = metrics.height();
  const int n = PointsCount();
  // A line without a segment has no middle; the name then goes to the base point.
  if (n < 2)
    return TRect(BasePointL().x(), BasePointL().y(), BasePointL().x() + w, BasePointL().y() + h);
  // The segment of the largest horizontal extent; the earlier one on a tie.
  int best = 0, extent = -1;
  for (int i = 0; i + 1 < n; ++i) {
    const int e = std::abs(GetPointL(i + 1).x() - GetPointL(i).x());
    if (e > extent) {
      extent = e;
      best = i;
    }
  }
  const QPoint a = GetPointL(best), b = GetPointL(best + 1);
  // Centred on the chosen segment and 4 units below its upper end. From (100, 50) to (300, 50) a
  // name 60 wide starts at x = 100 + 100 - 30 = 170 and y = 54. On a vertical segment it moves
  // down by half the length as well, which happens only when no segment has a horizontal extent.
  const int x = std::min(a.x(), b.x()) + extent / 2 - w / 2;
  int y = std::min(a.y(), b.y()) + 4;
  if (a.x() == b.x())
    y += std::abs(b.y() - a.y()) / 2;
  return TRect(x, y, x + w, y + h);
}

namespace {

// The unit step from a towards b along the segment: a segment of no
// length counts as pointing down.
QPoint Direction(QPoint a, QPoint b) {
  // Any difference in x makes the step horizontal; up or down is chosen only for equal x. As y
  // grows downwards, (0, -1) points up.
  if (b.x() == a.x())
    return a.y() > b.y() ? QPoint(0, -1) : QPoint(0, 1);
  return b.x() < a.x() ? QPoint(-1, 0) : QPoint(1, 0);
}

TPointArray Across(QPoint p, QPoint d) {
  // The two ends of a bar 10 units long across the line, centred on p. The crow's foot uses the
  // same pair as its toes.
  TPointArray points;
  if (d.x() == 0)
    points << QPoint(p.x() - 5, p.y()) << QPoint(p.x() + 5, p.y());
  else
    points << QPoint(p.x(), p.y() - 5) << QPoint(p.x(), p.y() + 5);
  return points;
}

} // namespace

TvDBDNotationMarks
TvDBDBaseRelation::MarksOf(const TPointArray &pts, int notation, TvDBDRelationPartiality partChild,
                           TvDBDRelationPartiality partParent, TvDBDRelationCardinality cardinality,
                           int childCardinality, bool oneToOne, QSize letterSize) {
  // Pure geometry in logical units, without access to the relation, so it can be worked out from
  // points alone. Fewer than two points give no marks, since no direction can be told.
  TvDBDNotationMarks marks;
  if (pts.size() < 2)
    return marks;
  // The child end first: p0, p1; the parent end last: pn, pm.
  const QPoint p0 = pts[0], p1 = pts[1], pn = pts.last(), pm = pts[pts.size() - 2];
  // Both steps point away from their box along the line, so a positive distance places a mark
  // outside the box at either end.
  const QPoint d = Direction(p0, p1), e = Direction(pn, pm);
  if (notation == mnIDEF1x) {
    switch (cardinality) {
    case rcZeroOrOne:
      marks.Letter = QStringLiteral("Z");
      break;
    case rcOneOrMany:
      marks.Letter = QStringLiteral("P");
      break;
    case rcExact:
      marks.Letter = QString::number(childCardinality);
      break;
    default:
      break;
    }
    marks.HasDot = true;
    // For a line leaving the child upwards from (100, 200) the dot's centre is at (100, 195). A
    // letter 10 high then starts at (105, 180), to the right of the line and above the dot.
    marks.DotCentre = p0 + 5 * d;
    marks.DotHollow = partChild == rpOptional;
    const QPoint c = marks.DotCentre;
    const int w = letterSize.width(), h = letterSize.height();
    QPoint at;
    // The letter keeps clear of the line and the dot: below right when the line goes down, above
    // left, moved by its own width, when it goes left, and above right otherwise.
    if (d == QPoint(0, 1))
      at = QPoint(c.x() + 5, c.y() + 5);
    else if (d == QPoint(-1, 0))
      at = QPoint(c.x() - w - 9, c.y() - h - 5);
    else
      at = QPoint(c.x() + 5, c.y() - h - 5);
    if (!marks.Letter.isEmpty())
      marks.LetterRect = TRect(at.x(), at.y(), at.x() + w, at.y() + h);
    if (partParent == rpOptional) {
      // The diamond's centre is 5 units out and its half width 5, so it reaches from the parent's
      // edge to 10 units along the line.
      const QPoint m = pn + 5 * e;
      marks.Diamond << QPoint(m.x(), m.y() - 5) << QPoint(m.x() - 5, m.y())
                    << QPoint(m.x(), m.y() + 5) << QPoint(m.x() + 5, m.y());
    }
  } else if (notation == mnIE) {
    // The foot's point lies 10 units out, the circle's centre 15. With the radius of 5 used in
    // DrawTo the circle begins exactly where the foot ends. The parent's end uses the same
    // distances.
    const QPoint b = p0 + 10 * d, c = p0 + 15 * d;
    if (!oneToOne) {
      const TPointArray a = Across(p0, d);
      marks.CrowsFoot << a[0] << b << a[1];
    }
    if (partChild == rpOptional) {
      marks.HasChildCircle = true;
      marks.ChildCircle = c;
    } else {
      marks.ChildBar = Across(b, d);
    }
    const QPoint b2 = pn + 10 * e, c2 = pn + 15 * e;
    if (partParent == rpMandatory) {
      marks.ParentBar = Across(b2, e);
    } else {
      marks.HasParentCircle = true;
      marks.ParentCircle = c2;
    }
  }
  return marks;
}

TvDBDNotationMarks TvDBDBaseRelation::Marks() const {
  // The line runs from the parent to the child; the marks read it from the child.
  TPointArray points;
  for (int i = PointsCount() - 1; i >= 0; --i)
    points << GetPointL(i);
  const TvDBDModelOptions *options = ModelOptionsOf(this);
  const int notation = options ? int(options->Notation()) : int(mnIDEF1x);
  QSize letter(0, LetterHeightL());
  if (notation == mnIDEF1x) {
    TvDBDFont f = Font();
    f.SetSize(std::max(1, f.Size() * 3 / 4));
    const QFontMetrics metrics(MakeQFont(f, ScreenLogicalDpi()));
    // For other cardinalities this measures a number that may not be drawn at all; MarksOf leaves
    // the letter empty then, and the width is not used.
    const QString text = FCardinality == rcZeroOrOne   ? QStringLiteral("Z")
                         : FCardinality == rcOneOrMany ? QStringLiteral("P")
                                                       : QString::number(FChildCardinality);
    letter.setWidth(metrics.horizontalAdvance(text));
  }
  return MarksOf(points, notation, FPartChild, FPartParent, FCardinality, FChildCardinality,
                 FOneToOne, letter);
}

void TvDBDBaseRelation::DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn,
                               const TvDBDScalingSystem &scale, TvdPaintMode mode,
                               TvDBDBuffer *buffer) {
  // The line comes first and the marks go on top, so that a hollow dot or diamond covers the line
  // under it.
  TvDBDConnector::DrawTo(canvas, clipRgn, scale, mode, buffer);
  if (PointsCount() < 2)
    return;
  const TvDBDNotationMarks marks = Marks();
  const QColor ink = QColor::fromRgba(ColorToRgb32(Line()->PenColor()));
  QPainter *p = canvas.Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setPen(QPen(ink, 1));
  auto poly = [&](const TPointArray &pts, bool closed) {
    if (pts.size() < 2)
      return;
    QPolygon polygon;
    for (const QPoint &q : pts)
      polygon << scale.LP2DP(q);
    if (closed)
      p->drawPolygon(polygon);
    else
      p->drawPolyline(polygon);
  };
  // The radius follows the zoom but stays at 2 pixels or more, so the marks remain visible when
  // zoomed far out.
  const int r = std::max(2, scale.L2D(5));
  // A hollow mark shows the page through it (white on a white page); a
  // white one on a dark page would look as filled as a mandatory end's.
  const QColor hollow = PageGround(this);
  if (marks.HasDot) {
    p->setBrush(marks.DotHollow ? QBrush(hollow) : QBrush(ink));
    p->drawEllipse(scale.LP2DP(marks.DotCentre), r, r);
  }
  p->setBrush(hollow);
  poly(marks.Diamond, true);
  p->setBrush(Qt::NoBrush);
  poly(marks.CrowsFoot, false);
  poly(marks.ChildBar, false);
  poly(marks.ParentBar, false);
  if (marks.HasChildCircle)
    p->drawEllipse(scale.LP2DP(marks.ChildCircle), r, r);
  if (marks.HasParentCircle)
    p->drawEllipse(scale.LP2DP(marks.ParentCircle), r, r);
  p->restore();
  if (!marks.Letter.isEmpty()) {
    // The canvas font is changed for the letter and put back, so that the name drawn next starts
    // from the relation's own font again.
    const TvDBDFont font = canvas.Font;
    canvas.Font.SetSize(std::max(1, font.Size() * 3 / 4));
    // In the line's colour, as the other end marks (black in the light
    // theme), which is made for the page it lies on.
    canvas.Font.Color = ReadableOn(Line()->PenColor(), PageGround(this));
    canvas.Font.Style = {};
    DrawObjectText(canvas, marks.Letter, marks.LetterRect, buffer, mode, tfSingleLine | tfAlignLeft,
                   scale);
    canvas.Font = font;
  }
  const TvDBDModelOptions *options = ModelOptionsOf(this);
  if (options && options->DrawFKNames() && !DisplayName().isEmpty()) {
    const TvDBDFont font = canvas.Font;
    canvas.Font.Color = ReadableOn(TColor(0x808080), PageGround(this));
    canvas.Font.Style = fsItalic;
    DrawObjectText(canvas, DisplayName(), LabelRectL(), buffer, mode, tfSingleLine | tfAlignLeft,
                   scale);
    canvas.Font = font;
  }
}

void TvDBDRelation::Link(TvDBDBaseTable *parent, TvDBDBaseTable *child,
                         const TvDBDForeignKeyMetadata &key) {
  // Both boxes must exist, as they are read below without a test. The columns and the ends are set
  // before Derive, which reads them. An end that has not changed is not set again, so relinking
  // after a refresh leaves it alone.
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  FKey = key;
  FName = key.Name;
  FChildColumns = key.Columns;
  FParentColumns = key.RefColumns;
  SetText(key.Name);
  if (BeginObj() != parent)
    SetBeginObj(parent);
  if (EndObj() != child)
    SetEndObj(child);
  Derive();
  // A relation shows while both of its boxes do; a view's always.
  SetVisible((parent->Visible() && child->Visible()) ||
             (child->Visible() && child->GetAttributeType() == vdbdView));
}

TvDBDVirtualRelation::TvDBDVirtualRelation(TvDBDCustomModelPage *APage,
                                           TvDBDComplexFloatObject *AParentObj)
    : TvDBDBaseRelation(APage, AParentObj) {
  FRelationType = rtVirtual;
}

void TvDBDVirtualRelation::Link(const QString &name, TvDBDBaseTable *parent, TvDBDBaseTable *child,
                                const QStringList &childColumns, const QStringList &parentColumns) {
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(this);
  FName = name;
  FChildColumns = childColumns;
  FParentColumns = parentColumns;
  SetText(name);
  if (BeginObj() != parent)
    SetBeginObj(parent);
  if (EndObj() != child)
    SetEndObj(child);
  // Set before Derive, which keeps the type only when it already is rtVirtual and otherwise picks
  // one from the columns.
  FRelationType = rtVirtual;
  Derive();
  SetVisible(parent->Visible() && child->Visible());
}

QString TvDBDVirtualRelation::Hint() const {
  return QStringLiteral("Virtual relation:") + QLatin1Char('\r') + TvDBDBaseRelation::Hint();
}

// ---------------------------------------------------------------------------
// The model

TvDBDModelPage::TvDBDModelPage(TvDBDCustomModel *AModel, int APageIndex)
    : TvDBDCustomModelPage(AModel, APageIndex, [](TvDBDCustomModel *m, TvDBDCustomModelPage *p) {
        return std::make_unique<TvDBDModelOptions>(m, p);
      }) {
  if (const TvDBDModel *model = DBModel())
    FPrintOptions = model->PrintOptions();
}

TvDBDModelOptions *TvDBDModelPage::ModelOptions() const {
  return qobject_cast<TvDBDModelOptions *>(Options());
}

TvDBDModel *TvDBDModelPage::DBModel() const {
  return qobject_cast<TvDBDModel *>(Model());
}

TvDBDFloatObject *TvDBDModelPage::FindObject(const QString &aName, bool aCaseSens) const {
  if (aName.isEmpty())
    return nullptr;
  // Finds by the beginning of the name and takes the first match in the page's object order:
  // without case, "cust" finds "Customer". Boxes and comments are searched, relations are not.
  const QString wanted = aCaseSens ? aName : aName.toLower();
  for (int i = 0; i < ObjectsCount(); ++i) {
    TvDBDFloatObject *o = GetObject(i);
    // A box taken off the picture (kept for Undo) is not there to be found.
    if (!o->Visible())
      continue;
    QString name;
    if (auto *box = qobject_cast<TvDBDBaseTable *>(o))
      name = box->Name();
    else if (auto *comment = qobject_cast<TvDBDComment *>(o))
      name = comment->Name();
    else
      continue;
    if ((aCaseSens ? name : name.toLower()).startsWith(wanted))
      return o;
  }
  return nullptr;
}

void TvDBDModelPage::ArrangeObjects(const THashedList &aItems) {
  QList<TvDBDFloatObject *> items;
  // The list holds untyped entries, so each of them has to be a TvDBDFloatObject.
  for (int i = 0; i < aItems.Count(); ++i)
    items << static_cast<TvDBDFloatObject *>(aItems.GetItems(i));
  ArrangeObjects(items);
}

void TvDBDModelPage::ArrangeObjects(const QList<TvDBDFloatObject *> &items) {
  UnselectAll();
  // Hidden objects (taken off the picture) take no place.
  QList<TvDBDFloatObject *> source = items;
  // An empty list stands for every visible object. The list is handed on unchanged at the end,
  // where RerouteConnectors takes empty to mean all connectors of the page.
  if (source.isEmpty())
    for (int i = 0; i < ObjectsCount(); ++i)
      if (GetObject(i)->Visible())
        source << GetObject(i);
  QList<TvDBDFloatObject *> tables, links;
  // Connectors are not placed themselves, and an object given twice is taken once. The objects
  // placed also end up as the page's selection, replacing the one cleared above.
  for (TvDBDFloatObject *o : std::as_const(source))
    if (!qobject_cast<TvDBDConnector *>(o) && !tables.contains(o)) {
      tables << o;
      AddObjToSelection(o);
    }
  for (int i = 0; i < ObjectsCount(); ++i)
    if (qobject_cast<TvDBDConnector *>(GetObject(i)))
      links << GetObject(i);
  // The groups are formed here, from the connectors and their ends; the objects move only in the
  // Arrange call below, inside the page's bracket.
  TvQDArrange arrange(tables, links);
  TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(this);
  TRect r;
  arrange.Arrange(r);
  for (TvDBDFloatObject *o : std::as_const(tables))
    TvDBDModel::GrowAreaToObjects(this, o->ObjRectL());
  // A line that only followed its boxes would keep the bends it had
  // between their old places and could run across the boxes now beside
  // it: the lines of the placed objects are routed anew.
  TvDBDModel::RerouteConnectors(this, items);
}

void TvDBDModelPage::ResetObjectStyle(bool toSelectedOnly) {
  // The objects are copied to a list of their own before anything changes, so the loop does not
  // depend on the page's selection staying the same.
  QList<TvDBDFloatObject *> objects;
  for (int i = 0, n = toSelectedOnly ? SelectionCount() : ObjectsCount(); i < n; ++i)
    objects << (toSelectedOnly ? GetSelection(i) : GetObject(i));
  TvDBDCustomModel *model = Model();
  // The earlier state is kept and put back at the end, so a caller that has blocked undo already
  // finds it still blocked.
  const bool blocked = model->UndoBlocked();
  model->SetUndoBlocked(true);
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(this);
    for (TvDBDFloatObject *o : std::as_const(objects)) {
      // Boxes and comments; a box's rows always follow the column styles.
      if (!qobject_cast<TvDBDBaseTable *>(o) && !qobject_cast<TvDBDComment *>(o))
        continue;
      const TvDBDObjectAttr *attr = o->GetAttribute();
      if (!attr)
        continue;
      TvDBDUpdateBracket<TvDBDFloatObject> box(o);
      const TFont *font = attr->Font();
      o->SetBaseBrushColor(attr->BackgroundColor());
      o->SetBrushColor(attr->BackgroundColor());
      o->SetBaseFontColor(font->Color());
      o->SetFontColor(font->Color());
      o->SetFontStyle(font->Style());
      o->SetFontName(font->Name());
      o->SetFontSize(font->Size());
      o->SetPenColor(attr->PenColor());
      o->MarkPageSettingsChanged();
    }
  }
  model->SetUndoBlocked(blocked);
}

void TvDBDModelPage::ApplyStyleOptions(bool resetObjStyle, bool resetToSelectedOnly) {
  if (resetObjStyle)
    ResetObjectStyle(resetToSelectedOnly);
  // The selection is drawn in the selection style: marked again, it shows
  // the style's colours.
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(this);
    for (int i = 0; i < SelectionCount(); ++i) {
      TvDBDFloatObject *o = GetSelection(i);
      TvDBDUpdateBracket<TvDBDFloatObject> box(o);
      o->SetSelected(true);
      o->MarkVisibleChanged();
    }
  }
  Invalidate();
}

TvDBDModel::TvDBDModel(QObject *AOwner)
    : TvDBDCustomModel(AOwner, [](TvDBDCustomModel *model) {
        return std::make_unique<TvDBDModelOptions>(model);
      }) {
  // The hook is shared by all models, so it is set once for the program, by the first model made.
  // It finds the model through the page and ignores pages that belong to a model of another class.
  static const bool linked = [] {
    TvDBDCustomModelOptions::DiagramLinks().ShowOnlyNamesChanged = [](TvDBDCustomModelPage *page) {
      if (auto *model = qobject_cast<TvDBDModel *>(page->Model()))
        model->ShowOnlyNamesChanged(page);
    };
    return true;
  }();
  Q_UNUSED(linked);
  FIcons = TvDBDModelIcons::Default();
  DefaultPageClass = [](TvDBDCustomModel *model, int index) {
    return new TvDBDModelPage(model, index);
  };
}

void TvDBDModel::SetIcons(const TvDBDModelIcons &icons) {
  FIcons = icons;
  for (int p = 0; p < PagesCount(); ++p)
    GetPages(p)->RefreshObjects();
}

void TvDBDModel::ShowOnlyNamesChanged(TvDBDCustomModelPage *page) {
  const auto *options = qobject_cast<TvDBDModelOptions *>(page->Options());
  if (!options)
    return;
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    for (TvDBDBaseTable *box : Boxes(page))
      box->SetHideSubitems(options->ShowOnlyNames());
  }
  page->Invalidate();
  if (OnChange)
    OnChange(this);
}

TvDBDModel::~TvDBDModel() = default;

void TvDBDModel::SetProcOldStyle(bool value) {
  if (value == FProcOldStyle)
    return;
  FProcOldStyle = value;
  for (int p = 0; p < PagesCount(); ++p)
    for (TvDBDBaseTable *box : Boxes(GetPages(p)))
      if (qobject_cast<TvDBDStoredProc *>(box)) {
        // Setting the same metadata again makes the box lay itself out under the new style, since
        // Layout asks for it through Sections. Other boxes do not depend on this setting.
        TvDBDEntityMetadata m = box->Metadata();
        box->SetMetadata(m);
      }
}

bool TvDBDModel::FetchEntity(TvDBDObjectType kind, const QString &name,
                             TvDBDEntityMetadata &entity) const {
  // A set GetEntityMetadata handles every kind, and its answer is final. GetTableMetadata is asked
  // only when that one is missing, and only for tables. With neither, nothing can be fetched and
  // the result is false.
  if (GetEntityMetadata)
    return GetEntityMetadata(kind, name, entity);
  return kind == vdbdTable && GetTableMetadata && GetTableMetadata(name, entity);
}

namespace {

// The result is a list of its own, so callers may free objects while they go through it.
// Descendants of T are included: asking for TvDBDBaseTable gives boxes of every kind. A null page
// gives an empty list.
template <class T> QList<T *> ObjectsOf(TvDBDCustomModelPage *page) {
  QList<T *> list;
  if (!page)
    return list;
  for (int i = 0; i < page->ObjectsCount(); ++i)
    if (auto *t = qobject_cast<T *>(page->GetObject(i)))
      list << t;
  return list;
}

// A text that changes whenever one of the styles a merged column style is
// made of changes.
QString StyleSignature(const TvDBDObjectAttr *attr) {
  const TFont *f = attr->Font();
  return QStringLiteral("%1/%2/%3/%4/%5/%6;")
      .arg(attr->BackgroundColor())
      .arg(attr->PenColor())
      .arg(f->Name())
      .arg(f->Size())
      .arg(f->Color())
      .arg(int(f->Style()));
}

} // namespace

QList<TvDBDTable *> TvDBDModel::Tables(TvDBDCustomModelPage *page) const {
  return ObjectsOf<TvDBDTable>(page);
}

QList<TvDBDBaseTable *> TvDBDModel::Boxes(TvDBDCustomModelPage *page) const {
  return ObjectsOf<TvDBDBaseTable>(page);
}

QList<TvDBDRelation *> TvDBDModel::Relations(TvDBDCustomModelPage *page) const {
  return ObjectsOf<TvDBDRelation>(page);
}

QList<TvDBDVirtualRelation *> TvDBDModel::VirtualRelations(TvDBDCustomModelPage *page) const {
  return ObjectsOf<TvDBDVirtualRelation>(page);
}

QList<TvDBDComment *> TvDBDModel::Comments(TvDBDCustomModelPage *page) const {
  return ObjectsOf<TvDBDComment>(page);
}

TvDBDBaseTable *TvDBDModel::BoxByName(TvDBDCustomModelPage *page, TvDBDObjectType kind,
                                      const QString &name) const {
  // Name and kind must both match, so a table and a view may share a name. Hidden boxes are found
  // too; AddBox depends on that to bring a hidden box back.
  for (TvDBDBaseTable *box : Boxes(page))
    if (box->GetAttributeType() == kind && box->Name() == name)
      return box;
  return nullptr;
}

TvDBDTable *TvDBDModel::TableByName(TvDBDCustomModelPage *page, const QString &name) const {
  return static_cast<TvDBDTable *>(BoxByName(page, vdbdTable, name));
}

TvDBDView *TvDBDModel::ViewByName(TvDBDCustomModelPage *page, const QString &name) const {
  return static_cast<TvDBDView *>(BoxByName(page, vdbdView, name));
}

TvDBDStoredProc *TvDBDModel::ProcedureByName(TvDBDCustomModelPage *page,
                                             const QString &name) const {
  for (TvDBDStoredProc *p : ObjectsOf<TvDBDStoredProc>(page))
    if (p->Name() == name)
      return p;
  return nullptr;
}

TvDBDStoredFunc *TvDBDModel::FunctionByName(TvDBDCustomModelPage *page, const QString &name) const {
  return static_cast<TvDBDStoredFunc *>(BoxByName(page, vdbdFunction, name));
}

TvDBDComment *TvDBDModel::CommentByName(TvDBDCustomModelPage *page, const QString &name) const {
  for (TvDBDComment *c : Comments(page))
    if (c->Name() == name)
      return c;
  return nullptr;
}

TvDBDBaseRelation *TvDBDModel::RelationByName(TvDBDCustomModelPage *page, const QString &name,
                                              TvDBDFloatObject *beginObj) const {
  TvDBDBaseRelation *found = nullptr;
  for (TvDBDBaseRelation *r : ObjectsOf<TvDBDBaseRelation>(page)) {
    if (r->Name() != name)
      continue;
    // A relation that begins at the given object wins, since key names may repeat between tables.
    // If none does, the first one with the name is returned, so a result need not begin at
    // beginObj.
    if (!beginObj || r->BeginObj() == beginObj)
      return r;
    if (!found)
      found = r;
  }
  return found;
}

TvDBDTable *TvDBDModel::AddTable(TvDBDCustomModelPage *page, const TvDBDEntityMetadata &entity,
                                 QPoint pointL) {
  return static_cast<TvDBDTable *>(AddBox(page, vdbdTable, entity, pointL));
}

TvDBDBaseTable *TvDBDModel::AddBox(TvDBDCustomModelPage *page, TvDBDObjectType kind,
                                   const TvDBDEntityMetadata &entity, QPoint pointL,
                                   bool alignToGrid) {
  if (!page)
    return nullptr;
  // A kind and name appear once on a page through this method: a box already there, hidden or not,
  // gets the new metadata and is shown again. The relations are not touched, so the caller has to
  // run LinkRelations.
  TvDBDBaseTable *box = BoxByName(page, kind, entity.Name);
  const bool created = !box;
  if (created) {
    switch (kind) {
    case vdbdTable:
      box = TvDBDFloatObject::Create<TvDBDTable>(page, nullptr);
      break;
    case vdbdView:
      box = TvDBDFloatObject::Create<TvDBDView>(page, nullptr);
      break;
    case vdbdProcedure:
      box = TvDBDFloatObject::Create<TvDBDStoredProc>(page, nullptr);
      break;
    case vdbdFunction:
      box = TvDBDFloatObject::Create<TvDBDStoredFunc>(page, nullptr);
      break;
    default:
      return nullptr;
    }
    // A new box follows the page's "only names".
    if (const auto *options = qobject_cast<TvDBDModelOptions *>(page->Options());
        options && options->ShowOnlyNames())
      box->SetHideSubitems(true);
  }
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(box);
  box->SetMetadata(entity);
  // A negative coordinate means "find a place". A new box goes 40 units right of the used area:
  // with its right edge at 500 that is (540, 20). The count already includes the new box, so 1
  // means that the page was empty. A box that existed stays where it is.
  if (pointL.x() < 0 || pointL.y() < 0) {
    if (created) {
      const int count = page->ObjectsCount();
      pointL = count <= 1 ? QPoint(20, 20) : QPoint(page->AreaRect().Right + 40, 20);
    } else {
      pointL = box->BasePointL();
    }
  }
  box->SetBasePointL(alignToGrid ? page->AlignToGridLP(pointL) : pointL);
  box->SetVisible(true);
  GrowAreaToObjects(page, box->ObjRectL());
  return box;
}

TvDBDBaseTable *TvDBDModel::AddObjectRI(TvDBDCustomModelPage *page, TvDBDObjectType kind,
                                        const QString &name, QPoint pointL, int width, int height) {
  if (!page)
    return nullptr;
  TvDBDEntityMetadata e;
  // When the object cannot be read the name is reported through OnError and nothing is added. As
  // with AddBox, relations are left to the caller.
  if (!FetchEntity(kind, name, e)) {
    if (OnError)
      OnError(this, -1, name);
    return nullptr;
  }
  if (e.Name.isEmpty())
    e.Name = name;
  TvDBDBaseTable *box = AddBox(page, kind, e, pointL);
  // A negative width or height leaves the size alone, 0 by 0 takes back a size given earlier, and
  // other values are the outer size including the resize frame, so 204 asks for a box 200 wide.
  if (box && width >= 0 && height >= 0) {
    const QPoint at = box->BasePointL();
    box->SetResizedRect(width == 0 && height == 0
                            ? TRect()
                            : TRect(at.x(), at.y(), at.x() + width, at.y() + height));
  }
  return box;
}

void TvDBDModel::BeginReverse() {
  // Calls may nest; just the outermost one starts with empty lists, so an inner run shares the
  // names already looked up.
  if (FReverseDepth++ == 0) {
    FReverseNames.clear();
    FReversePages.clear();
  }
}

void TvDBDModel::EndReverse() {
  // Inner calls only count down, and a call without a matching BeginReverse is ignored.
  if (FReverseDepth <= 0 || --FReverseDepth > 0)
    return;
  FReverseNames.clear();
  // The list is emptied before the linking starts. A page that was deleted or taken out of the
  // model meanwhile is skipped.
  const QList<QPointer<TvDBDCustomModelPage>> pages = std::exchange(FReversePages, {});
  for (const QPointer<TvDBDCustomModelPage> &page : pages)
    if (page && IndexOf(page) >= 0)
      LinkRelations(page);
}

bool TvDBDModel::CheckIsObjectExists(TvDBDObjectType kind, const QString &name) {
  const TNamesEvent *event = nullptr;
  switch (kind) {
  case vdbdTable:
    event = &GetTablesList;
    break;
  case vdbdView:
    event = &GetViewsList;
    break;
  case vdbdProcedure:
    event = &GetProcsList;
    break;
  case vdbdFunction:
    event = &GetFuncsList;
    break;
  default:
    return false;
  }
  // Without a callback for the list the object is taken to exist; the fetch that follows then
  // decides.
  if (!*event)
    return true;
  // During a reverse run each kind's list is asked for once and kept as a set, so many objects
  // cost one query. Objects created while the run lasts do not show up in it.
  if (InReverse()) {
    auto it = FReverseNames.find(int(kind));
    if (it == FReverseNames.end()) {
      QStringList list;
      (*event)(this, list);
      it = FReverseNames.insert(int(kind), QSet<QString>(list.begin(), list.end()));
    }
    return it->contains(name);
  }
  QStringList list;
  (*event)(this, list);
  return list.contains(name);
}

TvDBDBaseTable *TvDBDModel::AddObjectRIForRevers(TvDBDCustomModelPage *page, TvDBDObjectType kind,
                                                 const QString &name, bool inNewTab,
                                                 const QStringList *names) {
  if (!page)
    return nullptr;
  TvDBDEntityMetadata e;
  const bool exists = names ? names->contains(name) : CheckIsObjectExists(kind, name);
  if (!exists || !FetchEntity(kind, name, e)) {
    if (OnError)
      OnError(this, -1, name);
    return nullptr;
  }
  if (e.Name.isEmpty())
    e.Name = name;
  // (-1, -1) leaves the choice of place to AddBox, which keeps a box that is already there where
  // it is. With inNewTab such a box moves to the right of the used area instead.
  QPoint at(-1, -1);
  if (inNewTab && BoxByName(page, kind, e.Name))
    at = QPoint(page->AreaRect().Right + 40, 20);
  TvDBDBaseTable *box = AddBox(page, kind, e, at);
  if (!box)
    return nullptr;
  // During a run the page is just noted and linked once in EndReverse. A parent may be added after
  // its child, and linking per object would repeat the work.
  if (InReverse()) {
    if (!FReversePages.contains(page))
      FReversePages << page;
  } else {
    LinkRelations(page);
  }
  return box;
}

TvDBDComment *TvDBDModel::AddComment(TvDBDCustomModelPage *page, QPoint pointL,
                                     const QString &text) {
  if (!page)
    return nullptr;
  // Made without undo entries of its own, then recorded as one new object;
  // the undo state stays as it was.
  const bool blocked = UndoBlocked();
  SetUndoBlocked(true);
  auto *comment = TvDBDFloatObject::Create<TvDBDComment>(page, nullptr);
  {
    TvDBDUpdateBracket<TvDBDFloatObject> bracket(comment);
    comment->SetBasePointL(pointL);
    if (!text.isEmpty())
      comment->SetCommentText(text);
    // A diagram read from its file gives the comment the size it was saved
    // with afterwards.
    comment->FitNewText();
    comment->SetVisible(true);
  }
  SetUndoBlocked(blocked);
  // The entry is made after the bracket has closed and the undo state is back, so it describes the
  // finished comment. When undo was blocked by the caller there is none.
  if (!blocked)
    AddUndoItem(comment, true);
  GrowAreaToObjects(page, comment->ObjRectL());
  return comment;
}

TvDBDVirtualRelation *TvDBDModel::AddVirtualRelation(TvDBDCustomModelPage *page,
                                                     const QString &name, TvDBDBaseTable *parent,
                                                     TvDBDBaseTable *child,
                                                     const QStringList &childColumns,
                                                     const QStringList &parentColumns) {
  if (!page || !parent || !child)
    return nullptr;
  // Makes a new relation on each call, even for a name that exists, and records no undo entry;
  // DoCreateVirtualRelation adds one itself.
  auto *relation = TvDBDFloatObject::Create<TvDBDVirtualRelation>(page, nullptr);
  relation->Link(name, parent, child, childColumns, parentColumns);
  return relation;
}

void TvDBDModel::GrowAreaToObjects(TvDBDCustomModelPage *page, const TRect &rectL) {
  // The drawing area grows in steps of 1000 units to hold every box, so
  // that the design window scrolls to it and moves stay possible.
  TvDBDCustomModelOptions *options = page->Options();
  TRect area = options->MaxAreaRect();
  // Rounds up to full thousands and adds one more: an edge at 1234 gives 3000, one at exactly 2000
  // gives 3000 too. At least 1000 units stay free beyond the object, and the area never shrinks
  // here.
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
  // Parents by name: a table before a view of the same name.
  QHash<QString, TvDBDBaseTable *> byName;
  // Boxes of hidden objects take part as well. Their relations are kept and Link hides them, so
  // they are there when a box is shown again.
  QList<TvDBDBaseTable *> children;
  for (TvDBDBaseTable *b : Boxes(page)) {
    const TvDBDObjectType kind = b->GetAttributeType();
    if (kind != vdbdTable && kind != vdbdView)
      continue;
    children << b;
    if (kind == vdbdTable || !byName.contains(b->Name()))
      byName.insert(b->Name(), b);
  }
  // The relations there are, by child and key name.
  QHash<QPair<TvDBDBaseTable *, QString>, TvDBDRelation *> existing;
  QList<TvDBDRelation *> stale;
  for (TvDBDRelation *r : Relations(page)) {
    // Child and key name identify a relation. A second relation with the same pair, or one without
    // a child, is marked for removal.
    if (r->ChildTable() && !existing.contains({r->ChildTable(), r->Name()}))
      existing.insert({r->ChildTable(), r->Name()}, r);
    else
      stale << r;
  }
  QSet<TvDBDRelation *> kept;
  QSet<TvDBDBaseTable *> linked;
  for (TvDBDBaseTable *child : std::as_const(children))
    for (const TvDBDForeignKeyMetadata &key : child->Metadata().ForeignKeys) {
      // A key gets a line only when its parent is on this page and in the same database. Other
      // keys are passed over, and a line such a key had before ends among the stale ones.
      TvDBDBaseTable *parent = key.RefDatabase.isEmpty() ? byName.value(key.RefEntity) : nullptr;
      if (!parent)
        continue;
      // A relation already there is linked again and not replaced, so the object itself survives a
      // refresh. A key that got another name counts as a new relation, and the old one goes.
      TvDBDRelation *relation = existing.value({child, key.Name});
      const bool created = !relation;
      if (created)
        relation = TvDBDFloatObject::Create<TvDBDRelation>(page, nullptr);
      relation->Link(parent, child, key);
      // A second key between the same two boxes runs beside the first.
      if (created)
        KeepLineInSight(relation);
      kept.insert(relation);
      if (relation->Identifying())
        linked.insert(child);
    }
  // A relation that lost its child is stale already: freed once.
  for (TvDBDRelation *r : Relations(page))
    if (!kept.contains(r) && !stale.contains(r))
      stale << r;
  // Freed after both loops, when nothing looks at the relations any more.
  for (TvDBDRelation *r : std::as_const(stale))
    TvDBDFloatObject::Free(r);
  // A child of an identifying relation has rounded corners.
  for (TvDBDBaseTable *b : std::as_const(children))
    if (b->GetAttributeType() == vdbdTable)
      b->SetLinked(linked.contains(b));
}

int TvDBDModel::HideObjects(TvDBDCustomModelPage *page, const QList<TvDBDTable *> &tables) {
  QList<TvDBDFloatObject *> objects;
  for (TvDBDTable *t : tables)
    objects << t;
  return HideObjects(page, objects);
}

int TvDBDModel::HideObjects(TvDBDCustomModelPage *page, const QList<TvDBDFloatObject *> &objects) {
  if (!page || objects.isEmpty())
    return 0;
  const bool single = SingleOperation();
  // Set for the length of this call so that the entries of all objects belong together, and put
  // back as it was found at the end, since the caller may have set it for a larger operation.
  if (!UndoBlocked())
    SetSingleOperation(true);
  int hidden = 0;
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    for (TvDBDFloatObject *o : objects) {
      if (!o->Visible())
        continue;
      // The entry is added while the object is still visible and selected; afterwards there would
      // be no earlier state to record.
      if (!UndoBlocked())
        AddUndoItem(o, false);
      o->SetSelected(false);
      o->SetVisible(false);
      ++hidden;
    }
    // The relations of hidden boxes hide with them.
    for (TvDBDBaseRelation *r : ObjectsOf<TvDBDBaseRelation>(page)) {
      // A relation that lacks one of its ends counts as not shown. Relations are not part of the
      // number returned, which counts the objects hidden by this call.
      const bool shown =
          r->BeginObj() && r->EndObj() && r->BeginObj()->Visible() && r->EndObj()->Visible();
      if (!shown && r->Visible())
        r->SetVisible(false);
    }
    LinkRelations(page);
  }
  SetSingleOperation(single);
  return hidden;
}

const TvDBDObjectAttr *TvDBDModel::ColumnStyle(TvDBDCustomModelOptions *options, int flags) const {
  if (!options)
    return nullptr;
  // One flag or none: the element style itself.
  static const std::pair<int, TvDBDObjectType> order[] = {{cflNotNull, vdbdNotNullField},
                                                          {cflAutoInc, vdbdAutoIncrement},
                                                          {cflForeignKey, vdbdForeignKey},
                                                          {cflUnique, vdbdUniqueField},
                                                          {cflPrimaryKey, vdbdPrimaryKey}};
  int count = 0;
  TvDBDObjectType single = vdbdField;
  for (const auto &[flag, type] : order)
    if (flags & flag) {
      ++count;
      single = type;
    }
  // Without flags single is still vdbdField, so an ordinary column gets the plain field style.
  if (count <= 1)
    return options->Attributes(single);
  const TvDBDObjectAttr *field = options->Attributes(vdbdField);
  QString signature = StyleSignature(field);
  for (const auto &[flag, type] : order)
    if (flags & flag)
      signature += StyleSignature(options->Attributes(type));
  // Kept per options and flag combination, and used again while the signature shows that none of
  // the styles involved has changed. When it is made again the old style is freed, so callers must
  // not hold the returned pointer across a change of styles.
  std::shared_ptr<TColumnStyle> &entry = FColumnStyles[{options, flags}];
  if (entry && entry->Signature == signature)
    return entry->Style.get();
  // Made again: a copy of the field style with each flag style's
  // differences from it, in this order, so that the primary key's win.
  entry = std::make_shared<TColumnStyle>();
  entry->Signature = signature;
  entry->Style = std::make_unique<TvDBDObjectAttr>();
  TvDBDObjectAttr *style = entry->Style.get();
  style->Assign(const_cast<TvDBDObjectAttr *>(field));
  for (const auto &[flag, type] : order) {
    if (!(flags & flag))
      continue;
    const TvDBDObjectAttr *a = options->Attributes(type);
    const TFont *ff = field->Font(), *af = a->Font();
    TFont *sf = style->MutableFont();
    // Compared with the field style and not with the merged one. If the not-null style makes the
    // text red and the primary key style only makes it bold, a key column is red and bold: a
    // property the key style leaves like the field's does not undo the red.
    if (a->BackgroundColor() != field->BackgroundColor())
      style->SetBackgroundColor(a->BackgroundColor());
    if (a->PenColor() != field->PenColor())
      style->SetPenColor(a->PenColor());
    if (af->Name() != ff->Name())
      sf->SetName(af->Name());
    if (af->Size() != ff->Size())
      sf->SetSize(af->Size());
    if (af->Color() != ff->Color())
      sf->SetColor(af->Color());
    if (af->Style() != ff->Style())
      sf->SetStyle(af->Style());
  }
  ++FColumnStylesMade;
  return style;
}

QList<QPoint> ArrangeBoxes(const QList<QSize> &sizes, const QList<QPair<int, int>> &links, int gap,
                           QPoint origin) {
  const int n = int(sizes.size());
  // One place per size, in the same order; the links are pairs of indexes, parent first. Links
  // with an index out of range or from a box to itself are ignored, and such a box may count as
  // unlinked.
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
  // Four boxes of 150 by 200 with a gap of 50 take 200 * 300 each, 240000 together; the root is
  // 489.9, so rows are up to 734 wide.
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
    // Breaks the row only when something stands in it already. A box wider than the row is
    // therefore put down at its start and does not cause an endless search for room.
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
    // Twice the gap between layers, once between the broken rows of one layer. An empty row moves
    // nothing.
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
      // Parents in the same or a lower layer, which a cycle can produce, have no place yet and are
      // left out. A box without a placed parent gets -1 and goes to the left; the stable sort
      // keeps equal keys in the order given.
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
  // Boxes without links follow below the last layer, in the order given and with the same row
  // width.
  for (int i : alone)
    place(i);
  return places;
}

void TvDBDModel::RerouteConnectors(TvDBDCustomModelPage *page,
                                   const QList<TvDBDFloatObject *> &arranged) {
  if (!page)
    return;
  // Laid out, the objects stand elsewhere: a line that followed them would
  // keep the bends it had between their old places, and might leave one
  // box away from the other and run back across it.
  QList<TvDBDConnector *> lines;
  for (int i = 0; i < page->ObjectsCount(); ++i)
    if (auto *c = qobject_cast<TvDBDConnector *>(page->GetObject(i)))
      if (arranged.isEmpty() || arranged.contains(c->BeginObj()) || arranged.contains(c->EndObj()))
        lines << c;
  for (TvDBDConnector *c : std::as_const(lines))
    c->Reroute();
}

void TvDBDModel::KeepLineInSight(TvDBDConnector *line) {
  TvDBDCustomModelPage *page = line ? line->Page() : nullptr;
  if (!page || !line->BeginObj() || !line->EndObj())
    return;
  QList<const TvDBDConnector *> others;
  // The possible rivals are the visible connectors between the same two objects, in either
  // direction; a line between other boxes is not considered.
  for (int i = 0; i < page->ObjectsCount(); ++i)
    if (auto *c = qobject_cast<TvDBDConnector *>(page->GetObject(i));
        c && c != line && c->Visible() &&
        ((c->BeginObj() == line->BeginObj() && c->EndObj() == line->EndObj()) ||
         (c->BeginObj() == line->EndObj() && c->EndObj() == line->BeginObj())))
      others << c;
  const auto hidden = [&] {
    for (const TvDBDConnector *c : std::as_const(others))
      if (line->LiesOn(*c) || c->LiesOn(*line))
        return true;
    return false;
  };
  if (!hidden())
    return;
  // Both ends move by the same step, first a quarter of the sides away
  // from the middle, then an eighth.
  for (const double ratio : {0.25, 0.75, 0.375, 0.625, 0.125, 0.875}) {
    line->RerouteAt(ratio, ratio);
    if (!hidden())
      return;
  }
  // With every position taken the line goes back to the middle of the sides, the same place as
  // before a second line would have been moved.
  line->RerouteAt(0.5, 0.5);
}

void TvDBDModel::ArrangeObjects(TvDBDCustomModelPage *page, const QList<TvDBDTable *> &tables) {
  if (!page)
    return;
  QList<TvDBDBaseTable *> list;
  if (tables.isEmpty())
    list = Boxes(page);
  else
    for (TvDBDTable *t : tables)
      list << t;
  QHash<TvDBDBaseTable *, int> index;
  QList<QSize> sizes;
  // The position in sizes is the box's number for ArrangeBoxes, and places comes back in that
  // order. Relations with an end outside the list do not influence the layout.
  for (TvDBDBaseTable *t : list) {
    index.insert(t, int(sizes.size()));
    sizes << QSize(t->WidthL(), t->HeightL());
  }
  QList<QPair<int, int>> links;
  for (TvDBDRelation *r : Relations(page))
    if (index.contains(r->ParentTable()) && index.contains(r->ChildTable()))
      links << qMakePair(index.value(r->ParentTable()), index.value(r->ChildTable()));
  const int gridX = std::max(1, page->Options()->GridXSize());
  // 50 rounded up to a multiple of the grid: a grid of 20 gives (50 + 19) / 20 * 20 = 60. Aligning
  // the boxes to the grid then does not eat up the gap.
  const int gap = std::max(50, (50 + gridX - 1) / gridX * gridX);
  const QList<QPoint> places = ArrangeBoxes(sizes, links, gap, QPoint(20, 20));
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    for (qsizetype i = 0; i < list.size(); ++i) {
      TvDBDUpdateBracket<TvDBDFloatObject> box(list[i]);
      list[i]->SetBasePointL(page->AlignToGridLP(places[i]));
      GrowAreaToObjects(page, list[i]->ObjRectL());
    }
  }
  // Rerouted after the page's bracket has closed, when the boxes stand at their new places.
  QList<TvDBDFloatObject *> moved;
  for (TvDBDBaseTable *t : std::as_const(list))
    moved << t;
  RerouteConnectors(page, moved);
}

// ---------------------------------------------------------------------------
// Operations on the database

namespace {

// A box's kind for the drop lists: 0 table, 1 view, 2 procedure, 3 function.
int DropKindOf(const TvDBDBaseTable *box) {
  // The numbers index the lists, the drop callbacks and the name callbacks in
  // DoDropSelectedObjects, which all have to keep this order.
  switch (box->GetAttributeType()) {
  case vdbdTable:
    return 0;
  case vdbdView:
    return 1;
  case vdbdFunction:
    return 3;
  default:
    return 2;
  }
}

} // namespace

bool TvDBDModel::DoDropSelectedObjects(TvDBDCustomModelPage *page) {
  // Without a handler for the question the answer is no, and nothing is dropped.
  if (!page || !OnConfirmation ||
      !OnConfirmation(QStringLiteral("Are you sure you want to drop selected objects?")))
    return false;
  // The selection by kind, each object once, in selection order.
  QStringList lists[4];
  QList<TvDBDBaseTable *> selected;
  for (int i = 0; i < page->SelectionCount(); ++i)
    if (auto *box = qobject_cast<TvDBDBaseTable *>(page->GetSelection(i)))
      if (!selected.contains(box)) {
        selected << box;
        lists[DropKindOf(box)] << box->Name();
      }
  bool refresh = false, asked = false;
  const TDropEvent *events[4] = {&DropTables, &DropViews, &DropProcs, &DropFuncs};
  for (int k = 0; k < 4; ++k) {
    if (lists[k].isEmpty() || !*events[k])
      continue;
    bool r = false;
    (*events[k])(this, lists[k], r);
    // The result tells whether a drop callback was called, not whether the database dropped
    // something. The pages change only when a callback asks for a refresh.
    asked = true;
    refresh = refresh || r;
  }
  if (!refresh)
    return asked;
  // The boxes of objects the database no longer has leave every page.
  QSet<QString> names[4];
  const TNamesEvent *lookups[4] = {&GetTablesList, &GetViewsList, &GetProcsList, &GetFuncsList};
  for (int k = 0; k < 4; ++k)
    if (*lookups[k]) {
      QStringList list;
      (*lookups[k])(this, list);
      names[k] = QSet<QString>(list.begin(), list.end());
    }
  for (int p = 0; p < PagesCount(); ++p) {
    TvDBDCustomModelPage *each = GetPages(p);
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(each);
    for (TvDBDBaseTable *box : Boxes(each))
      if (!names[DropKindOf(box)].contains(box->Name()))
        TvDBDFloatObject::Free(box);
    LinkRelations(each);
  }
  return asked;
}

int TvDBDModel::DoHideObjects(TvDBDCustomModelPage *page) {
  if (!page)
    return 0;
  // Collected before anything is hidden, because hiding deselects the objects and so changes the
  // selection this loop reads. Selected connectors are left out.
  QList<TvDBDFloatObject *> objects;
  for (int i = 0; i < page->SelectionCount(); ++i)
    if (TvDBDFloatObject *o = page->GetSelection(i);
        qobject_cast<TvDBDBaseTable *>(o) || qobject_cast<TvDBDComment *>(o))
      objects << o;
  if (!UndoBlocked())
    return HideObjects(page, objects);
  // Nothing to undo it with: the objects go.
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    for (TvDBDFloatObject *o : std::as_const(objects))
      TvDBDFloatObject::Free(o);
    LinkRelations(page);
  }
  return int(objects.size());
}

namespace {

// The boxes of the other pages that show the object of this box take the
// object as it was just read, or leave with it when it went (entity null):
// a change made from one box shows on every page, as one made elsewhere.
void FollowElsewhere(TvDBDModel *model, TvDBDBaseTable *box, const TvDBDEntityMetadata *entity) {
  // Has to run before the box itself is freed, as its kind and name say what to look for. The
  // other boxes are held by guarded pointers, since an update of one page might remove a box noted
  // for later.
  QList<QPointer<TvDBDBaseTable>> others;
  for (int i = 0; i < model->PagesCount(); ++i)
    if (TvDBDCustomModelPage *page = model->GetPages(i); page != box->Page())
      if (TvDBDBaseTable *other = model->BoxByName(page, box->GetAttributeType(), box->Name()))
        others << other;
  for (const QPointer<TvDBDBaseTable> &other : std::as_const(others)) {
    if (!other)
      continue;
    // Read first, because the box may be freed in the next step and its page still needs linking.
    TvDBDCustomModelPage *page = other->Page();
    if (entity)
      other->SetMetadata(*entity);
    else
      TvDBDFloatObject::Free(other.data());
    model->LinkRelations(page);
  }
}

} // namespace

bool TvDBDModel::DoCreateRelation(TvDBDBaseTable *parent, TvDBDBaseTable *child,
                                  const QStringList &refColumns, const QStringList &columns) {
  if (!parent || !child || !CreateRelation)
    return false;
  bool created = false;
  // The proposed name is parent and child joined by an underscore. No line is made from it here:
  // the line appears when the child is read again and LinkRelations finds its new key.
  QString name = parent->Name() + QLatin1Char('_') + child->Name();
  CreateRelation(this, created, name, parent, child, refColumns, columns);
  if (!created)
    return false;
  for (TvDBDBaseTable *box : {child, parent}) {
    TvDBDEntityMetadata e;
    // A box whose object cannot be read keeps what it shows. Both are read before the linking,
    // since the relation's marks depend on the columns of either side.
    if (FetchEntity(box->GetAttributeType(), box->Name(), e)) {
      if (e.Name.isEmpty())
        e.Name = box->Name();
      FollowElsewhere(this, box, &e);
      box->SetMetadata(e);
    }
  }
  LinkRelations(child->Page());
  return true;
}

TvDBDVirtualRelation *TvDBDModel::DoCreateVirtualRelation(TvDBDBaseTable *parent,
                                                          TvDBDBaseTable *child,
                                                          const QStringList &refColumns,
                                                          const QStringList &columns) {
  if (!parent || !child || !CreateVirtualRelation)
    return nullptr;
  QString name = QStringLiteral("vr_") + parent->Name() + QLatin1Char('_') + child->Name();
  // The picked lines are the dialog's proposal.
  QString fieldNames = StringsToCommaText(columns), refDatabase, refTable = parent->Name(),
          refFieldNames = StringsToCommaText(refColumns);
  // The callback may change the proposals through their references. The name, the field lists and
  // the database are used as it leaves them; false means the relation is not wanted.
  if (!CreateVirtualRelation(this, name, child->Name(), fieldNames, refDatabase, refTable,
                             refFieldNames))
    return nullptr;
  TvDBDVirtualRelation *relation =
      AddVirtualRelation(child->Page(), name, parent, child, CommaTextToNames(fieldNames),
                         CommaTextToNames(refFieldNames));
  if (relation) {
    relation->SetRefDatabaseName(refDatabase);
    // Drawn between two boxes that a key joins already, it would lie under
    // that key's line.
    KeepLineInSight(relation);
    if (!UndoBlocked())
      AddUndoItem(relation, true);
  }
  return relation;
}

TvDBDBaseTable *TvDBDModel::DoCreateObject(TvDBDCustomModelPage *page, TvDBDObjectType kind,
                                           QPoint pointL) {
  const TCreateEvent *event = kind == vdbdTable       ? &CreateTable
                              : kind == vdbdView      ? &CreateView
                              : kind == vdbdProcedure ? &CreateProc
                              : kind == vdbdFunction  ? &CreateFunc
                                                      : nullptr;
  if (!page || !event || !*event)
    return nullptr;
  bool created = false;
  QString name;
  (*event)(this, created, name);
  // Without a name the new object could not be fetched, so created alone is not enough.
  if (!created || name.isEmpty())
    return nullptr;
  TvDBDBaseTable *box = AddObjectRI(page, kind, name, pointL, -1, -1);
  if (!box)
    return nullptr;
  LinkRelations(page);
  // The current page loses its selection and the new box becomes selected on the page it was added
  // to.
  if (TvDBDCustomModelPage *current = CurrentPage())
    current->UnselectAll();
  page->AddObjToSelection(box);
  return box;
}

namespace {

// A box reads its object again after a change made from it: false when
// the database no longer has it (the box is freed then). The boxes of the
// same object on the other pages follow.
bool Reread(TvDBDModel *model, TvDBDBaseTable *box) {
  // Noted now, because the box may be freed below. After a result of false the caller's pointer is
  // dead.
  TvDBDCustomModelPage *page = box->Page();
  TvDBDEntityMetadata e;
  if (!model->FetchEntity(box->GetAttributeType(), box->Name(), e)) {
    FollowElsewhere(model, box, nullptr);
    TvDBDFloatObject::Free(box);
    model->LinkRelations(page);
    return false;
  }
  if (e.Name.isEmpty())
    e.Name = box->Name();
  FollowElsewhere(model, box, &e);
  box->SetMetadata(e);
  model->LinkRelations(page);
  return true;
}

} // namespace

bool TvDBDModel::DoEditObject(TvDBDBaseTable *box) {
  if (!box)
    return false;
  const TvDBDObjectType kind = box->GetAttributeType();
  const TEditEvent *event = kind == vdbdTable       ? &EditTable
                            : kind == vdbdView      ? &EditView
                            : kind == vdbdFunction  ? &EditFunc
                            : kind == vdbdProcedure ? &EditProc
                                                    : nullptr;
  if (!event || !*event)
    return false;
  bool refresh = false;
  (*event)(this, box->Name(), refresh);
  if (refresh)
    Reread(this, box);
  // True means that the callback asked for a refresh. The box may have been freed by it when its
  // object is gone from the database.
  return refresh;
}

QStringList TvDBDModel::DoAddTableColumns(TvDBDBaseTable *table) {
  if (!table || !AddTableColumn)
    return {};
  bool refresh = false;
  AddTableColumn(this, table->Name(), refresh);
  if (!refresh)
    return {};
  // The names are noted before the box is read again; what is there afterwards and not in this set
  // is new.
  QSet<QString> before;
  for (const TvDBDAttributeMetadata &a : table->Metadata().Attributes)
    before.insert(a.Name);
  QPointer<TvDBDBaseTable> alive(table);
  if (TvDBDCustomModelPage *current = CurrentPage())
    current->UnselectAll();
  // The guarded pointer is tested as well as the result, since reading and linking run other code
  // that could remove the box.
  if (!Reread(this, table) || !alive)
    return {};
  // The new columns end selected: the lines of their box.
  QStringList added;
  for (const TvDBDAttributeMetadata &a : table->Metadata().Attributes)
    if (!before.contains(a.Name))
      added << a.Name;
  if (!added.isEmpty() && table->Page()) {
    table->Page()->AddObjToSelection(table);
    for (const QString &name : std::as_const(added))
      table->SelectColumn(name, true);
  }
  return added;
}

namespace {

QSet<QString> FieldNames(const TvDBDBaseTable *box) {
  QSet<QString> names;
  for (const TvDBDAttributeMetadata &a : box->Metadata().Attributes)
    if (a.AttrType == atField)
      names.insert(a.Name);
  return names;
}

QStringList Renamed(QStringList names, const QString &oldName, const QString &newName) {
  for (QString &name : names)
    if (name == oldName)
      name = newName;
  return names;
}

} // namespace

bool TvDBDModel::DoEditTableColumn(TvDBDBaseTable *table, const QString &column) {
  if (!table || !EditTableColumn)
    return false;
  // Columns, kind and name are taken before the callback runs, because the box can be gone or
  // changed when it returns.
  const QSet<QString> before = FieldNames(table);
  const TvDBDObjectType kind = table->GetAttributeType();
  const QString boxName = table->Name();
  QPointer<TvDBDBaseTable> box(table);
  bool refresh = false;
  EditTableColumn(this, boxName, column, refresh);
  if (!refresh || !box || !Reread(this, box) || column.isEmpty())
    return refresh;
  // One column edited: the old name alone gone and one new name there is
  // that column's new name.
  const QSet<QString> after = FieldNames(box);
  const QSet<QString> gone = before - after, added = after - before;
  // With columns A and B, editing A and finding C and B afterwards gives gone {A} and added {C},
  // so A is now C. If a further column D turned up as well, the new name would be uncertain and
  // nothing is renamed.
  if (gone == QSet<QString>{column} && added.size() == 1)
    RenameVirtualRelationColumn(kind, boxName, column, *added.begin());
  return refresh;
}

void TvDBDModel::RenameVirtualRelationColumn(TvDBDObjectType kind, const QString &boxName,
                                             const QString &oldName, const QString &newName) {
  // Virtual relations carry their own column names, which reading the tables again does not
  // correct. They are changed on all pages, without undo entries, and the earlier undo state is
  // put back.
  const bool blocked = UndoBlocked();
  SetUndoBlocked(true);
  for (int p = 0; p < PagesCount(); ++p)
    for (TvDBDVirtualRelation *relation : VirtualRelations(GetPages(p))) {
      const auto joins = [&](const TvDBDBaseTable *b) {
        return b && b->GetAttributeType() == kind && b->Name() == boxName;
      };
      // Each side is tested by itself: a relation from a box to itself gets the new name in both
      // lists, others just on the side that joins this box.
      const bool child = joins(relation->ChildBox()), parent = joins(relation->ParentBox());
      if (!child && !parent)
        continue;
      const QStringList childColumns =
          child ? Renamed(relation->ChildColumns(), oldName, newName) : relation->ChildColumns();
      const QStringList parentColumns =
          parent ? Renamed(relation->ParentColumns(), oldName, newName) : relation->ParentColumns();
      if (childColumns == relation->ChildColumns() && parentColumns == relation->ParentColumns())
        continue;
      // Held over the Link call, which takes no database name, and set again after it.
      const QString refDatabase = relation->RefDatabaseName();
      relation->Link(relation->Name(), relation->ParentBox(), relation->ChildBox(), childColumns,
                     parentColumns);
      relation->SetRefDatabaseName(refDatabase);
    }
  SetUndoBlocked(blocked);
}

bool TvDBDModel::DoDropSelectedColumns(TvDBDBaseTable *table) {
  if (!table || !DropTableColumns || table->GetAttributeType() != vdbdTable)
    return false;
  // A copy in attribute order, so the list handed to the callback does not change with the
  // selection.
  const QStringList columns = table->SelectedColumns();
  if (columns.isEmpty())
    return false;
  QPointer<TvDBDBaseTable> box(table);
  bool refresh = false;
  DropTableColumns(this, table->Name(), columns, refresh);
  if (!box)
    return false;
  if (refresh) {
    // The selected columns have just been dropped; clearing them first keeps their names out of
    // the box's selection.
    box->ClearColumnSelection();
    Reread(this, box);
  }
  return refresh;
}

bool TvDBDModel::DoEditRelation(TvDBDRelation *relation) {
  if (!relation || !EditRelation || !relation->ParentTable() || !relation->ChildTable())
    return false;
  bool refresh = false;
  EditRelation(this, relation->Name(), relation->ParentTable()->Name(), refresh);
  // The key belongs to the child, so the child is what gets read again. LinkRelations may free the
  // relation during this, for example after a rename, so it must not be used afterwards.
  if (refresh)
    Reread(this, relation->ChildTable());
  return refresh;
}

bool TvDBDModel::DoDropRelation(TvDBDRelation *relation) {
  if (!relation || !DropRelation || !relation->ParentTable() || !relation->ChildTable())
    return false;
  // Both boxes are fetched from the relation up front, so the reread does not need the relation
  // any more.
  TvDBDBaseTable *parent = relation->ParentTable(), *child = relation->ChildTable();
  // Starts as true when one end is a view, so that case is read again unless the callback sets the
  // flag to false.
  bool refresh = parent->GetAttributeType() == vdbdView || child->GetAttributeType() == vdbdView;
  DropRelation(this, relation->Name(), parent->Name(), refresh);
  if (refresh)
    Reread(this, child);
  return refresh;
}

bool TvDBDModel::DoEditVirtualRelation(TvDBDVirtualRelation *relation) {
  if (!relation || !EditVirtualRelation || !relation->ParentBox() || !relation->ChildBox())
    return false;
  bool refresh = false;
  QString name = relation->Name(), fields = StringsToCommaText(relation->ChildColumns()),
          refDatabase = relation->RefDatabaseName(), refTable = relation->ChildBox()->Name(),
          refFields = StringsToCommaText(relation->ParentColumns());
  EditVirtualRelation(this, name, relation->ParentBox()->Name(), fields, refDatabase, refTable,
                      refFields, refresh);
  if (!refresh)
    return false;
  // Name and columns come back changed through the references; the relation keeps its two boxes
  // and is derived anew from the new columns.
  relation->Link(name, relation->ParentBox(), relation->ChildBox(), CommaTextToNames(fields),
                 CommaTextToNames(refFields));
  relation->SetRefDatabaseName(refDatabase);
  return true;
}

void TvDBDModel::RefreshPage(TvDBDCustomModelPage *page) {
  if (!page)
    return;
  // A snapshot of the boxes: each is read once, however the page changes.
  const QList<TvDBDBaseTable *> boxes = Boxes(page);
  QList<QPointer<TvDBDBaseTable>> alive;
  // Guarded pointers, because freeing one box or a callback may take others along.
  for (TvDBDBaseTable *b : boxes)
    alive << b;
  const bool blocked = UndoBlocked();
  SetUndoBlocked(true);
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    for (const QPointer<TvDBDBaseTable> &b : std::as_const(alive)) {
      if (!b)
        continue;
      TvDBDEntityMetadata e;
      if (FetchEntity(b->GetAttributeType(), b->Name(), e)) {
        if (e.Name.isEmpty())
          e.Name = b->Name();
        // A box whose metadata is unchanged is left alone, which spares it a new layout and a
        // change mark. A box whose object cannot be fetched is freed.
        if (!(e == b->Metadata()))
          b->SetMetadata(e);
      } else {
        TvDBDFloatObject::Free(b.data());
      }
    }
    LinkRelations(page);
  }
  SetUndoBlocked(blocked);
}

TvDBDRelationTool::TvDBDRelationTool(TvDBDModel *model, bool isVirtual)
    : FModel(model), FVirtual(isVirtual) {
  // The first hint appears as soon as the tool exists, and the destructor clears it with an empty
  // text.
  if (FModel && FModel->ShowHint)
    FModel->ShowHint(FirstHint());
}

TvDBDRelationTool::~TvDBDRelationTool() {
  if (FModel && FModel->ShowHint)
    FModel->ShowHint(QString());
}

QString TvDBDRelationTool::Hint() const {
  // FParent is the tool's whole state: null before the first pick, the parent table between the
  // two picks.
  return FParent ? SecondHint() : FirstHint();
}

void TvDBDRelationTool::Restart() {
  FParent = nullptr;
  FParentColumns.clear();
  if (FModel && FModel->ShowHint)
    FModel->ShowHint(FirstHint());
}

TvDBDRelationTool::TResult TvDBDRelationTool::MouseDown(TvDBDFloatObject *target, bool plainLeft,
                                                        std::optional<QPoint> pointL) {
  if (!plainLeft || !FModel)
    return trRepaint;
  // Only tables are accepted, for virtual relations too. A refused click leaves a parent picked
  // before in place, so the user can try again.
  auto *box = qobject_cast<TvDBDTable *>(target);
  if (!box) {
    if (FModel->OnMessage)
      FModel->OnMessage(RefusedText());
    return trRefused;
  }
  // The box's lines: a click on a line outside the selection takes that
  // line alone; the title, or a line already selected, keeps the lines
  // chosen before (with Shift, say, for a key of several columns).
  QStringList columns = box->Selected() ? box->SelectedColumns() : QStringList();
  if (pointL) {
    const int index = box->AttributeAt(*pointL);
    if (index >= 0) {
      const QString name = box->Metadata().Attributes[index].Name;
      if (!columns.contains(name))
        columns = QStringList{name};
    }
  }
  // Both ends on one page: a parent left on another page (the tab was
  // switched meanwhile) gives way to this box as the first pick.
  if (FParent && FParent->Page() != box->Page())
    Restart();
  if (TvDBDCustomModelPage *page = box->Page()) {
    page->UnselectAll();
    // The parent stays selected beside the child, with its lines.
    if (FParent && FParent != box && FParent->Page() == page) {
      FParent->SetSelected(true);
      for (const QString &name : std::as_const(FParentColumns))
        FParent->SelectColumn(name, true);
    }
    box->SetSelected(true);
    box->ClearColumnSelection();
    for (const QString &name : std::as_const(columns))
      box->SelectColumn(name, true);
  }
  if (!FParent) {
    FParent = box;
    FParentColumns = columns;
    if (FModel->ShowHint)
      FModel->ShowHint(SecondHint());
    return trFirstPicked;
  }
  // Everything needed from here on is copied to locals, because the callbacks may open dialogs and
  // change the tool's state. After SetAdder the tool may no longer exist, so no member may be
  // touched behind it.
  TvDBDModel *model = FModel;
  TvDBDBaseTable *parent = FParent;
  const bool single = model->SingleOperation();
  model->SetSingleOperation(true);
  const QStringList parentColumns = FParentColumns;
  if (FVirtual)
    model->DoCreateVirtualRelation(parent, box, parentColumns, columns);
  else
    model->DoCreateRelation(parent, box, parentColumns, columns);
  model->SetSingleOperation(single);
  // The tool has done its work: it leaves the model (which frees it when it
  // is the model's adder).
  if (model->Adder() == this)
    model->SetAdder(nullptr);
  return trDone;
}
