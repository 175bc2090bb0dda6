/*
 * Draws and runs the table and stored procedure boxes of the query builder's work area, each with
 * a caption, an all-fields box, two buttons and a scrolling list of rows. Geometry is kept in the
 * area's content coordinates; HitTest, ButtonAt and GetItemRect convert between these and the
 * scrolled view. Mouse and key handlers change the current row, the scroll position or a tick. A
 * tick goes through SetChecked, which tells the work area and then brings the all-fields box up to
 * date. Boxes share the area's single scroll bar, which belongs to the selected box. Rows are
 * owned by their box and replaced whenever its columns are loaded again.
 */
#include "querybuilder/components/QBTable.h"

#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/components/QBLink.h"
#include "querybuilder/components/QBProc.h"
#include "querybuilder/components/QBWindow.h"

#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionTitleBar>
#include <QStyleOptionToolButton>

using namespace Graphics;

// --- TQBListItem ----------------------------------------------------------------

TQBListItem::TQBListItem(TQBTable *Table, const QString &Name, const QString &Caption,
                         TFieldType DataType, TParamType ScopeType)
    : FTable(Table), FCaption(Caption), FDataType(DataType), FScopeType(ScopeType), FName(Name) {}

QString TQBListItem::DataName() const {
  return DataName(FDataType);
}

// Several field types share one name: small, word, auto-increment and large integers all read
// "Integer". Types without a case read "String", except those from ftOraTimeStamp upwards, which
// like ftTimeStamp give an empty name.
QString TQBListItem::DataName(TFieldType Type) {
  switch (Type) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
    return QStringLiteral("Integer");
  case ftBoolean:
    return QStringLiteral("Boolean");
  case ftFloat:
  case ftCurrency:
    return QStringLiteral("Float");
  case ftBCD:
    return QStringLiteral("BCD");
  case ftDate:
    return QStringLiteral("Date");
  case ftTime:
    return QStringLiteral("Time");
  case ftDateTime:
    return QStringLiteral("DateTime");
  case ftBytes:
    return QStringLiteral("Bytes");
  case ftVarBytes:
    return QStringLiteral("VarBytes");
  case ftBlob:
    return QStringLiteral("Blob");
  case ftGraphic:
    return QStringLiteral("Graphic");
  case ftParadoxOle:
    return QStringLiteral("ParadoxOle");
  case ftDBaseOle:
    return QStringLiteral("DBaseOle");
  case ftTypedBinary:
    return QStringLiteral("Typed binary");
  case ftCursor:
    return QStringLiteral("Cursor");
  case ftADT:
    return QStringLiteral("ADT");
  case ftArray:
    return QStringLiteral("Array");
  case ftReference:
    return QStringLiteral("Reference");
  case ftDataSet:
    return QStringLiteral("Data set");
  case ftOraBlob:
    return QStringLiteral("Ora blob");
  case ftOraClob:
    return QStringLiteral("Ora clob");
  case ftVariant:
    return QStringLiteral("Variant");
  case ftInterface:
    return QStringLiteral("Interface");
  case ftIDispatch:
    return QStringLiteral("IDispatch");
  case ftGuid:
    return QStringLiteral("Guid");
  case ftFMTBcd:
    return QStringLiteral("Decimal");
  case ftTimeStamp:
  case ftFixedWideChar:
    return QString();
  default:
    return Type >= ftOraTimeStamp ? QString() : QStringLiteral("String");
  }
}

// The full way to change a tick: the work area is told of it, but only for an output column that
// is not locked. UpdateCheck then sets the flag once more, so Value stands whatever the handler
// did to it. Code that only restores a state locks the item first, as ReloadFields does.
void TQBListItem::SetChecked(bool Value) {
  FChecked = Value;
  FTable->Parent()->Repaint();
  if (FScopeType == ptOutput && !FLocked)
    FTable->Parent()->HandleCheckItem(FTable, this);
  UpdateCheck(Value);
}

// Changes the tick without telling the work area; only the all-fields box in the caption is worked
// out again.
void TQBListItem::UpdateCheck(bool Value) {
  FChecked = Value;
  FTable->ItemCheckChanged(this, false);
  FTable->Parent()->Repaint();
}

void TQBListItem::SetSelected(bool Value) {
  FSelected = Value;
  FTable->Parent()->Repaint();
}

// The position is searched for on each call, so it stays right after rows are added; it is -1 for
// an item that is not in the box's list.
int TQBListItem::Index() const {
  return int(FTable->Fields().indexOf(const_cast<TQBListItem *>(this)));
}

// A row that is scrolled out of view still gets a rectangle on the box. With first row 2 and 6
// visible rows, last is 7: row 1 gives the caption band, row 8 the partly visible row cut at the
// list's bottom, and row 9 the bottom border strip. In a collapsed box each row gives the bounds
// of the box itself.
QRect TQBListItem::BoundsRect() const {
  const TQBTable *t = FTable;
  if (!t->Expand())
    return t->BoundsRect();
  const int i = Index();
  const QRect list = t->ListRect();
  if (i < t->FirstItem())
    return QRect(t->Left(), t->Top(), t->Width(), t->CaptionHeight());
  const int last = t->FirstItem() + t->CountVisibleItem() - 1;
  if (i > last + 1)
    return QRect(t->Left(), t->Top() + t->Height() - TQBTable::BorderWidth, t->Width(),
                 TQBTable::BorderWidth);
  QRect r = t->ItemRect(i);
  if (i == last + 1)
    r.setBottom(list.bottom());
  return r;
}

// --- TQBTable ---------------------------------------------------------------------

TQBTable::TQBTable(TQBWorkArea *AParent, TDataSet *ADataSet, const QString &AName)
    : TQBFloatObject(AParent) {
  // The check has to come before the first use of the parent, since the font, the parser and the
  // palette are all reached through it.
  if (!AParent)
    throw Exception(QStringLiteral("Invalid parent for table object!"));
  const int f = QFontMetrics(AParent->BoxFont()).height();
  // Both heights must be set before the box height is worked out below. A font 15 pixels high
  // gives a caption of 19, raised to 20, and rows of 15, raised to 16.
  SetCaptionHeight(f + 4);
  SetItemHeight(f);
  FTableName = AName;
  LoadFields(ADataSet);
  // A new box shows at most 6 rows: 4 columns give 4 rows, 7 or more give 6. Each row takes
  // FItemHeight plus one pixel of spacing. The fields are set directly here, without the repaint
  // and scroll bar update that SetHeight brings.
  const int rows = FItems.size() < 7 ? int(FItems.size()) : 6;
  FCountVisibleItem = rows;
  FHeight =
      qMax(MinHeight(), rows * (FItemHeight + 1) + FCaptionHeight + BorderWidth + 2 * BevelWidth);
}

TQBTable::~TQBTable() {
  qDeleteAll(FItems);
}

// The sign is dropped and zero is ignored, so the caption keeps a height of at least 20 pixels
// once it has been set. SetItemHeight works the same way with a minimum of 16, which the row
// divisions rely on.
void TQBTable::SetCaptionHeight(int V) {
  V = qAbs(V);
  if (V == 0)
    return;
  FCaptionHeight = qMax(20, V);
}

void TQBTable::SetItemHeight(int V) {
  V = qAbs(V);
  if (V == 0)
    return;
  FItemHeight = qMax(16, V);
}

// Deletes the old rows, so pointers to them held elsewhere, such as the ends of links, are invalid
// afterwards. ReloadFields collects what it needs beforehand and points the links at the new rows.
// The current row is cleared for the same reason.
void TQBTable::LoadFields(TDataSet *DataSet) {
  qDeleteAll(FItems);
  FItems.clear();
  FCurrentItem = nullptr;
  FFirstVisibleItem = 0;
  for (const auto &[caption, type] : ReadColumns(DataSet))
    FItems << new TQBListItem(this, caption, caption, type, ptOutput);
}

// Gives the caption and type of each visible field without changing the box. A data set that is
// closed and has no fields is opened for the reading and closed again; one that already has fields
// is read as it is. No data set gives an empty list.
QList<QPair<QString, TFieldType>> TQBTable::ReadColumns(TDataSet *DataSet) const {
  QList<QPair<QString, TFieldType>> columns;
  if (!DataSet)
    return columns;
  const bool wasActive = DataSet->Active();
  const bool reopen = !wasActive && DataSet->FieldCount() == 0;
  // Closing from a destructor restores the data set on each way out, also when Open or the reading
  // of a field throws.
  struct TRestore {
    TDataSet *D;
    bool Close;
    ~TRestore() {
      if (Close && D->Active())
        D->Close();
    }
  } restore{DataSet, reopen};
  if (reopen)
    DataSet->Open();
  TQBSQLScanner *scanner = Parent()->Parser() ? Parent()->Parser()->Scanner() : nullptr;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField *field = DataSet->Fields()->Fields(i);
    if (!field->Visible())
      continue;
    // A column name with a dot in it is quoted by the parser's scanner, so that it stays one
    // identifier. Without a parser the name is used as it is.
    QString caption = field->FieldName();
    if (caption.contains(QLatin1Char('.')) && scanner)
      caption = scanner->QuoteName(caption);
    columns.append({caption, field->DataType()});
  }
  return columns;
}

// Drops the parser's field definitions for this alias, then loads the rows and sizes the box for
// at most 6 of them. Ticks are not carried over to the new rows; ReloadFields does that.
void TQBTable::RefreshFields(TDataSet *DataSet) {
  if (TQBSelectParser *parser = Parent()->Parser())
    if (TQBTableDef *def = parser->TableDefs()->FindByAlias(Alias()))
      def->FieldDefs()->Clear();
  LoadFields(DataSet);
  const int rows = FItems.size() < 7 ? int(FItems.size()) : 6;
  SetHeight(rows * (FItemHeight + 1) + FCaptionHeight + BorderWidth + 2 * BevelWidth);
}

// Loads the columns again while keeping ticks and links whose columns still exist. The order
// matters: links and ticks of vanished columns are removed while their rows are alive, the rest is
// remembered by caption, and only then does LoadFields delete the rows.
void TQBTable::ReloadFields(TDataSet *DataSet) {
  TQBWorkArea *area = Parent();
  TQBSelectParser *parser = area->Parser();
  QStringList columns;
  for (const auto &column : ReadColumns(DataSet))
    columns << column.first;
  // Names are compared by the parser's rules for identifiers when there is a parser, otherwise
  // letter for letter. GetFieldItem compares in the same way, so a caption accepted here is found
  // again after the loading.
  const auto kept = [&](const QString &Caption) {
    for (const QString &c : columns)
      if (parser ? parser->TableDefs()->SameIdentifier(c, Caption) : c == Caption)
        return true;
    return false;
  };
  // What goes, while its rows are still there.
  for (int i = int(area->Links().size()) - 1; i >= 0; --i) {
    TQBLink *l = area->Links()[i];
    if ((l->Field1()->Table() == this && !kept(l->Field1()->Caption())) ||
        (l->Field2()->Table() == this && !kept(l->Field2()->Caption())))
      area->RemoveLink(l, false);
  }
  // A column that has gone is unticked through SetChecked, so the work area hears of it while the
  // item can still be read. Those that stay are only noted.
  QStringList ticked;
  for (TQBListItem *i : FItems) {
    if (!i->Checked())
      continue;
    if (kept(i->Caption()))
      ticked << i->Caption();
    else
      i->SetChecked(false);
  }
  // One end of a link, where Index 0 stands for Field1 and 1 for Field2. A link from this table to
  // itself gives two entries, as both of its ends must be set again.
  struct TRef {
    TQBLink *Link;
    int Index;
    QString Caption;
  };
  QList<TRef> refs;
  for (TQBLink *l : area->Links()) {
    if (l->Field1()->Table() == this)
      refs.append({l, 0, l->Field1()->Caption()});
    if (l->Field2()->Table() == this)
      refs.append({l, 1, l->Field2()->Caption()});
  }
  LoadFields(DataSet);
  // Until this loop has run, the remembered links still point at deleted rows, so nothing that
  // reads or paints links may come between it and LoadFields.
  for (const TRef &r : refs)
    r.Link->SetField(r.Index, GetFieldItem(r.Caption));
  for (const QString &c : ticked)
    if (TQBListItem *item = GetFieldItem(c)) {
      // The lock keeps SetChecked from reporting the tick to the work area: the column was ticked
      // before, and only the new row has to show it.
      item->SetLocked(true);
      item->SetChecked(true);
      item->SetLocked(false);
    }
  const int rows = FItems.size() < 7 ? int(FItems.size()) : 6;
  SetHeight(rows * (FItemHeight + 1) + FCaptionHeight + BorderWidth + 2 * BevelWidth);
}

// An alias that differs from the table name is shown before it: alias "o" on "Orders" reads "o
// (Orders)". A blank alias, or one equal to the name, leaves the name alone.
QString TQBTable::Caption() const {
  if (!FAlias.trimmed().isEmpty() && FAlias != FTableName)
    return FAlias + QStringLiteral(" (") + FTableName + QLatin1Char(')');
  return FTableName;
}

// The name the box goes by in the query: the table name stands in for a blank alias, so lookups by
// alias also find boxes without one.
QString TQBTable::Alias() const {
  return FAlias.trimmed().isEmpty() ? FTableName : FAlias;
}

// Returns the first row whose caption matches, or null, so callers have to check the result unless
// they know that the column exists.
TQBListItem *TQBTable::GetFieldItem(const QString &Name) const {
  TQBSelectParser *parser = Parent()->Parser();
  for (TQBListItem *i : FItems)
    if (parser ? parser->TableDefs()->SameIdentifier(i->Caption(), Name) : i->Caption() == Name)
      return i;
  return nullptr;
}

// --- geometry ------------------------------------------------------------------------

// The rows that fit below the caption: a box given back the height it was
// made with (a layout read again, its columns refreshed) shows as many rows
// as before.
void TQBTable::RecalcVisible() {
  // The division rounds down, so a partly visible row is not counted: 110 pixels of room with
  // 16-pixel rows give 110 / 17 = 6, and the 8 pixels left over show the top of a seventh. The
  // first row is then limited again, because a taller box can scroll less far.
  FCountVisibleItem =
      qMax(0, (FHeight - FCaptionHeight - BorderWidth - 2 * BevelWidth) / (FItemHeight + 1));
  FFirstVisibleItem = qBound(0, FFirstVisibleItem, ScrollMax());
}

void TQBTable::MoveTable(int dx, int dy) {
  if (!dx && !dy)
    return;
  FLeft += dx;
  FTop += dy;
  Moved();
}

// Drags the left edge while the right one stays in place. From left 100 and width 200, a dx of -30
// gives width 230 and left 70. Left is worked out from the limited width, so the box does not
// start to move once its minimum is reached.
void TQBTable::MoveLeft(int dx) {
  const int right = FLeft + FWidth;
  int width = qMax(MinWidth(), FWidth - dx);
  FLeft = right - width;
  FWidth = width;
  Resized();
}

// The same for the top edge with the bottom held. A collapsed box is left alone, since FHeight
// holds the height it takes when it is expanded again.
void TQBTable::MoveUpper(int dy) {
  if (!FExpand)
    return;
  const int bottom = FTop + FHeight;
  const int height = qMax(MinHeight(), FHeight - dy);
  FTop = bottom - height;
  FHeight = height;
  RecalcVisible();
  Resized();
}

void TQBTable::SetWidth(int Value) {
  FWidth = qMax(MinWidth(), Value);
  Resized();
}

// Unlike a new width, a new height changes how many rows fit, so these are counted before Resized
// places the scroll bar by them.
void TQBTable::SetHeight(int Value) {
  FHeight = qMax(MinHeight(), Value);
  RecalcVisible();
  Resized();
}

void TQBTable::Moved() {
  UpdateScrollBar();
  Parent()->Repaint();
}

void TQBTable::Resized() {
  UpdateScrollBar();
  Parent()->Repaint();
}

// FHeight and the first visible row are not touched, so a box expanded again comes back with its
// former size and scroll position.
void TQBTable::SetExpand(bool Value) {
  if (FExpand == Value)
    return;
  FExpand = Value;
  UpdateScrollBar();
  Resized();
}

// Limits the value to the scroll range but does not move the scroll bar. Code that scrolls by
// other means, such as GoToItem, calls UpdateScrollBar afterwards.
void TQBTable::SetFirstItem(int Value) {
  FFirstVisibleItem = qBound(0, Value, ScrollMax());
  Parent()->Repaint();
}

// Null clears the current row; an item of another box is ignored, so FCurrentItem is either null
// or one of FItems.
void TQBTable::SetCurrentItem(TQBListItem *Value) {
  if (Value && !FItems.contains(Value))
    return;
  FCurrentItem = Value;
  Parent()->Repaint();
}

// Leaves a square as wide as the caption is high for the all-fields box on the left, and the
// button strip on the right. A box too narrow for both gives a width of 0, not a negative one.
QRect TQBTable::CaptionTextRect() const {
  const int l = FLeft + FCaptionHeight + BorderWidth;
  const int r = FLeft + FWidth - CaptBtnsWidth - BorderWidth;
  return QRect(l, FTop + BorderWidth, qMax(0, r - l), FCaptionHeight - 2 * BorderWidth);
}

// Measured in bold, as Paint draws the caption. The width is that of the whole text and may go
// beyond the band, where Paint would shorten it. With Mode set the rectangle ends at the right
// edge of the box and grows to the left, otherwise it starts at the caption text. An empty caption
// is measured as one space.
QRect TQBTable::CaptionRect(bool Mode) const {
  QFont bold = Parent()->BoxFont();
  bold.setBold(true);
  const QString text = Caption().isEmpty() ? QStringLiteral(" ") : Caption();
  const int w = QFontMetrics(bold).horizontalAdvance(text) + 2;
  const QRect band = CaptionTextRect();
  if (Mode)
    return QRect(FLeft + FWidth - BorderWidth - w, band.top(), w, band.height());
  return QRect(band.left(), band.top(), w, band.height());
}

QRect TQBTable::ButtonsRect() const {
  const int r = FLeft + FWidth - BorderWidth;
  return QRect(r - CaptBtnsWidth, FTop + BorderWidth, CaptBtnsWidth, FCaptionHeight - BorderWidth);
}

QRect TQBTable::CheckRect() const {
  return QRect(FLeft + BorderWidth + 2, FTop + BorderWidth + 2, 12, 12);
}

QRect TQBTable::ListRect() const {
  const int l = FLeft + BorderWidth + BevelWidth;
  const int r = FLeft + FWidth - BorderWidth - BevelWidth;
  const int t = FTop + FCaptionHeight + BevelWidth;
  const int b = FTop + FHeight - BorderWidth - BevelWidth;
  return QRect(l, t, qMax(0, r - l), qMax(0, b - t));
}

// Works for any index without clipping: a row scrolled out of view gets a place above or below the
// list. With first row 3 and 16-pixel rows, row 5 starts (5 - 3) * 17 + 1 = 35 pixels below the
// caption. The width leaves out the scroll bar only while the box is selected, as only then is the
// bar shown.
QRect TQBTable::ItemRect(int Index) const {
  const QRect list = ListRect();
  int right = list.left() + list.width();
  if (NeedsScrollBar() && Selection())
    right -= ScrollWidth;
  const int top = FTop + FCaptionHeight + (Index - FFirstVisibleItem) * (FItemHeight + 1) + 1;
  return QRect(list.left(), top, right - list.left(), FItemHeight);
}

// The row's place in view coordinates, with the area's scroll offset taken off, to be compared
// with mouse positions. An item of another box gives an empty rectangle.
QRect TQBTable::GetItemRect(TQBListItem *Item) const {
  const int i = int(FItems.indexOf(Item));
  if (i < 0)
    return QRect();
  return ItemRect(i).translated(-Parent()->ScrollX(), -Parent()->ScrollY());
}

// Takes the first row whose lower edge is below Y, so the pixel between two rows counts for the
// lower one, and a point above the list gives the first visible row. Callers therefore test for
// htTClient first. A partly visible last row is not found here, although it is painted.
TQBListItem *TQBTable::GetItemAt(int X, int Y) const {
  if (!FExpand)
    return nullptr;
  const int last = qMin(int(FItems.size()), FFirstVisibleItem + FCountVisibleItem);
  for (int i = FFirstVisibleItem; i < last; ++i) {
    const QRect r = GetItemRect(FItems[i]);
    if (r.top() + r.height() > Y)
      return X >= Left() - Parent()->ScrollX() && X <= Left() + Width() - Parent()->ScrollX()
                 ? FItems[i]
                 : nullptr;
  }
  return nullptr;
}

bool TQBTable::NeedsScrollBar() const {
  return FExpand && FItems.size() > FCountVisibleItem;
}

// The area has one scroll bar for its boxes, so a box that is not the selected object must leave
// it alone.
void TQBTable::UpdateScrollBar() {
  QScrollBar *bar = Parent()->ScrollBar();
  if (!Selection() || Parent()->SelectionObject() != this)
    return;
  // FDestroying is set by DoClose, so a box that is being closed cannot bring the bar back.
  if (!NeedsScrollBar() || FDestroying) {
    bar->hide();
    return;
  }
  const QRect list = ListRect().translated(-Parent()->ScrollX(), -Parent()->ScrollY());
  // Signals are blocked because the bar is being matched to the box: a change of range or value
  // here must not come back as scrolling by the user. The range is set before the value, since a
  // scroll bar limits its value to the range it has.
  QSignalBlocker block(bar);
  bar->setGeometry(list.left() + list.width() - ScrollWidth, list.top(), ScrollWidth,
                   list.height());
  bar->setRange(0, ScrollMax());
  bar->setValue(FFirstVisibleItem);
  // One row less than a page, so a row of the old page stays in sight; KeyDown uses the same step.
  bar->setPageStep(qMax(1, FCountVisibleItem - 1));
  bar->show();
}

// The base class goes first, because UpdateScrollBar returns at once while the box does not count
// as selected. On deselection the bar is hidden only if it is still this box's, as another box may
// have taken it over.
void TQBTable::SetSelection(bool Value) {
  TQBFloatObject::SetSelection(Value);
  if (Value) {
    UpdateScrollBar();
  } else if (Parent()->SelectionObject() == this) {
    Parent()->ScrollBar()->hide();
  }
  Parent()->Repaint();
}

// --- checks --------------------------------------------------------------------------

void TQBTable::SetFieldState(int Value) {
  // Ticks (2) or unticks (0) the output columns, leaving parameters out. Only columns that differ
  // go through SetChecked, so the work area is told once for each real change. Along the way
  // ItemCheckChanged may set the state to 1, and the last call settles it on Value.
  FFieldBtnState = Value;
  for (TQBListItem *i : FItems)
    if (i->ScopeType() == ptOutput && i->Checked() != (Value == 2))
      i->SetChecked(Value == 2);
  UpdateFieldState(Value);
}

// The state of the all-fields box: 0 for no column ticked, 1 for some, 2 for all. It only changes
// the picture; the columns are left as they are.
void TQBTable::UpdateFieldState(int V) {
  V = qBound(0, V, 2);
  if (V != FFieldBtnState) {
    FFieldBtnState = V;
    Parent()->Repaint();
  }
}

// Compares the output columns with the one just changed. If one of three ticked columns is
// unticked, the two others differ and the state is 1; once the last is unticked none differs and
// it is 0. Parameters do not count.
void TQBTable::ItemCheckChanged(TQBListItem *Item, bool) {
  if (Item->ScopeType() != ptOutput)
    return;
  const bool v = Item->Checked();
  bool differs = false;
  for (TQBListItem *i : FItems)
    if (i->ScopeType() == ptOutput && i->Checked() != v)
      differs = true;
  UpdateFieldState(differs ? 1 : v ? 2 : 0);
}

// --- closing, aliases --------------------------------------------------------------

void TQBTable::Close() {
  Parent()->CloseTable(this);
}

// The flag comes first so that the repaints and updates below do not show the scroll bar again.
// The columns are unticked one by one, which takes each of them out through the work area, before
// OnRemoveTable is told, while the box and its rows still exist.
void TQBTable::DoClose() {
  FDestroying = true;
  for (TQBListItem *i : FItems)
    if (i->Checked())
      i->SetChecked(false);
  if (Parent()->OnRemoveTable)
    Parent()->OnRemoveTable(Parent(), this);
  Parent()->CheckSubQueryTable(Alias(), nullptr, false);
  Parent()->Repaint();
}

void TQBTable::Unlink() {
  if (QBConfirmation(QStringLiteral("Are you sure you want to unlink table?")))
    Parent()->UnlinkTable(this);
}

// The box stands for a sub-query only while its alias still matches the sub-query's name; with
// another alias it is treated as an ordinary table.
bool TQBTable::IsSubQueryBox() const {
  TQBSelectParser *parser = Parent()->Parser();
  return parser && parser->IsSubQueryAlias(FTableName) && Parent()->SameAlias(Alias(), FTableName);
}

// For a sub-query box this opens the sub-query's own page instead of renaming it. Without a full
// builder nothing happens for such a box, and it is still not renamed.
void TQBTable::EditAlias() {
  if (!Parent()->SelectionObject())
    return;
  TQBSelectParser *parser = Parent()->Parser();
  if (parser && IsSubQueryBox()) {
    if (TQBFullQueryBuilder *full = parser->FullBuilder())
      full->SetActiveQueryBuilder(FTableName);
    return;
  }
  Parent()->EditTableAlias(this);
}

QPalette TQBTable::CheckPalette() const {
  // The check boxes take the builder's colours, not the application's: the
  // box is painted in the builder's palette whatever the theme.
  TCustomQueryBuilder *b = Parent()->Builder();
  TQBPalette *pal = b ? b->Palette() : nullptr;
  QPalette p;
  const QColor back = GetClientColor();
  const QColor text = Parent()->PaletteColor(pal ? pal->ItemText() : clBlack);
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
    p.setColor(role, back);
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
    p.setColor(role, text);
  return p;
}

QColor TQBTable::GetClientColor() const {
  TCustomQueryBuilder *b = Parent()->Builder();
  return Parent()->PaletteColor(b && b->Palette() ? b->Palette()->TableClient() : clWhite);
}

// --- painting ------------------------------------------------------------------------

void TQBTable::DrawItem(QPainter &DC, TQBListItem *Item, QRect Rect, int State) const {
  // State is a set of bits: 1 for the current row, 2 for a selected box, 4 for the teal highlight,
  // which counts only when 1 is not set. Paint passes 1 and 2.
  TCustomQueryBuilder *b = Parent()->Builder();
  TQBPalette *pal = b ? b->Palette() : nullptr;
  QFont font = Parent()->BoxFont();
  font.setBold(Item->Selected());
  DC.setFont(font);
  QColor text = Parent()->PaletteColor(pal ? pal->ItemText() : clBlack);
  QColor back;
  if (State & 1) {
    // Silver behind the current row keeps the item text colour: the
    // selected-item text (white) cannot be read on silver.
    back = Parent()->PaletteColor(clSilver);
  } else if (State & 4) {
    back = Parent()->PaletteColor(clTeal);
    text = Parent()->PaletteColor(pal ? pal->SelectedItemText() : clWhite);
  }
  // The check square: the first ItemHeight pixels of the row.
  const int box = qMin(13, FItemHeight - 2);
  // With 16-pixel rows the square is min(13, 14) = 13 pixels, set in by (16 - 13) / 2 = 1. MouseUp
  // takes the whole first FItemHeight pixels as the place to click.
  QRect check(Rect.left() + (FItemHeight - box) / 2, Rect.top() + (FItemHeight - box) / 2, box,
              box);
  QStyleOptionButton opt;
  opt.palette = CheckPalette();
  opt.rect = check;
  opt.state = QStyle::State_Enabled | (Item->Checked() ? QStyle::State_On : QStyle::State_Off);
  if (Item->ScopeType() == ptOutput) {
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &DC);
  } else {
    // A parameter: a small input mark, filled while it has a value.
    DC.setPen(Parent()->PenColor());
    DC.setBrush(Item->Checked() ? QBrush(Parent()->PenColor()) : Qt::NoBrush);
    DC.drawEllipse(check.adjusted(2, 2, -2, -2));
    DC.setBrush(Qt::NoBrush);
  }
  QRect textRect(Rect.left() + FItemHeight, Rect.top(), Rect.width() - FItemHeight, Rect.height());
  // A default QColor is invalid, so an ordinary row is not filled and keeps the list's background.
  if (back.isValid())
    DC.fillRect(textRect, back);
  QString s = QLatin1Char(' ') + Item->Caption();
  if (b && b->HasOption(qboShowFieldTypes))
    s += QStringLiteral(" (") + Item->DataName() + QLatin1Char(')');
  DC.setPen(text);
  DC.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
              QFontMetrics(font).elidedText(s, Qt::ElideRight, textRect.width()));
  // The dotted frame marks the current row of the selected box only. It is one pixel smaller each
  // way because drawRect with a one-pixel pen reaches one pixel beyond the rectangle's width and
  // height.
  if ((State & 1) && (State & 2)) {
    DC.setPen(QPen(text, 1, Qt::DotLine));
    DC.drawRect(textRect.adjusted(0, 0, -1, -1));
  }
}

namespace {

// The two colours of a one-pixel frame line: its top and left, its bottom
// and right.
void FrameLines(QPainter &P, const QRect &R, const QColor &TopLeft, const QColor &BottomRight) {
  // The first two lines stop a pixel short, so the top right and bottom left corners take the
  // second colour and the result does not depend on which lines are drawn last.
  P.setPen(TopLeft);
  P.drawLine(R.left(), R.top(), R.right() - 1, R.top());
  P.drawLine(R.left(), R.top(), R.left(), R.bottom() - 1);
  P.setPen(BottomRight);
  P.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
  P.drawLine(R.right(), R.top(), R.right(), R.bottom());
}

// A two-pixel edge as window frames draw it: an outer and an inner line,
// each raised (light at the top and left, dark at the bottom and right) or
// sunken (the other way round); the outer line of a raised edge pairs the
// softer light with the deepest shadow, the inner line of a sunken one the
// deepest shadow with the softer light. Bump is raised outside and sunken
// inside, etched the opposite. A flat edge is a shadow line around a line
// of the face colour, whatever its kind.
void DrawEdge(QPainter &P, const QRect &R, const QPalette &Pal, TQBBorderKind Kind, bool Flat) {
  const QRect inner = R.adjusted(1, 1, -1, -1);
  if (Flat) {
    FrameLines(P, R, Pal.color(QPalette::Dark), Pal.color(QPalette::Dark));
    FrameLines(P, inner, Pal.color(QPalette::Button), Pal.color(QPalette::Button));
    return;
  }
  const bool outerRaised = Kind == qbkRaised || Kind == qbkBump;
  const bool innerRaised = Kind == qbkRaised || Kind == qbkEtched;
  if (outerRaised)
    FrameLines(P, R, Pal.color(QPalette::Midlight), Pal.color(QPalette::Shadow));
  else
    FrameLines(P, R, Pal.color(QPalette::Dark), Pal.color(QPalette::Light));
  if (innerRaised)
    FrameLines(P, inner, Pal.color(QPalette::Light), Pal.color(QPalette::Dark));
  else
    FrameLines(P, inner, Pal.color(QPalette::Shadow), Pal.color(QPalette::Midlight));
}

// The glyphs of the caption buttons: collapse (a bar at the bottom), expand
// (a window) and close (a cross).
void DrawButtonGlyph(QPainter &P, const QRect &R, int Button, bool Expanded, const QColor &Color) {
  // Save and restore keep the smoothing and the pens set here from reaching the text and lines
  // that Paint draws next. The glyph is set in by 3 pixels, so a 12-pixel button holds one of 6.
  P.save();
  P.setRenderHint(QPainter::Antialiasing, true);
  P.setPen(QPen(Color, 1.5, Qt::SolidLine, Qt::FlatCap));
  const QRectF g = QRectF(R).adjusted(3, 3, -3, -3);
  if (Button == 2) {
    P.drawLine(g.topLeft(), g.bottomRight());
    P.drawLine(g.topRight(), g.bottomLeft());
  } else if (Expanded) {
    P.drawLine(QPointF(g.left(), g.bottom()), g.bottomRight());
  } else {
    P.setPen(QPen(Color, 1));
    P.drawRect(g.adjusted(0, 0.5, 0, 0));
    P.setPen(QPen(Color, 2, Qt::SolidLine, Qt::FlatCap));
    P.drawLine(QPointF(g.left(), g.top() + 1), QPointF(g.right(), g.top() + 1));
  }
  P.restore();
}

// How the builder's style asks a box to be drawn: in the program's window
// look (caption, frame and buttons as its style draws them) or the classic
// one (the palette's caption colours inside an edge of the border kind),
// with flat edges and flat caption buttons or not.
struct TBoxLook {
  // These values hold when there is no builder or it has no style.
  bool Themed = true;
  bool Flat = true;
  bool FlatButtons = true;
  TQBBorderKind Border = qbkRaised;
};

TBoxLook LookOf(TCustomQueryBuilder *b) {
  TBoxLook look;
  if (TQBStyle *style = b ? b->Style() : nullptr) {
    look.Themed = style->TableStyle() == QBStyleTypes::qtsXPStyle;
    look.Flat = style->ObjectStyle()->Flat();
    look.FlatButtons = style->ObjectStyle()->FlatButtons();
    look.Border = style->ObjectStyle()->BorderKind();
  }
  return look;
}

} // namespace

// Draws from back to front in content coordinates, without taking off the scroll offset as
// GetItemRect does, so the painter must already be shifted by it. The field list comes last
// because it sets a clip that would cut off the caption and the frame.
void TQBTable::Paint(QPainter &DC) {
  TCustomQueryBuilder *b = Parent()->Builder();
  TQBPalette *pal = b ? b->Palette() : nullptr;
  auto color = [&](TColor c) { return Parent()->PaletteColor(c); };
  // The frames take the colours of the program's look; the captions, in the
  // classic look, the builder's palette.
  const QPalette system = Parent()->palette();
  const TBoxLook look = LookOf(b);
  const bool active = Selection();
  const QRect bounds = BoundsRect();
  const QRect caption(bounds.left(), bounds.top(), bounds.width(), FCaptionHeight);
  DC.save();
  DC.fillRect(bounds, system.color(QPalette::Button));
  QColor captionText;
  if (look.Themed) {
    // A small window: the caption band as the program's style draws a
    // title bar, in its colours (the palette's caption colours are not
    // used), and two-pixel frame strips at the sides and the bottom.
    QStyleOptionTitleBar bar;
    // initFrom copies the work area's own rectangle, palette and state, so these are set again for
    // the caption below.
    bar.initFrom(Parent());
    bar.palette = system;
    bar.rect = caption;
    bar.subControls = QStyle::SC_TitleBarLabel;
    bar.activeSubControls = QStyle::SC_None;
    bar.titleBarFlags = Qt::Window;
    bar.titleBarState = active ? int(QStyle::State_Active) : 0;
    bar.state = QStyle::State_Enabled;
    if (active)
      bar.state |= QStyle::State_Active;
    bar.state &= ~QStyle::State_HasFocus;
    Parent()->style()->drawComplexControl(QStyle::CC_TitleBar, &bar, &DC, nullptr);
    captionText = system.color(active ? QPalette::HighlightedText : QPalette::WindowText);
    // A collapsed box is its caption alone, so it has no strips to draw.
    if (Height() > FCaptionHeight) {
      const QColor outline = active ? system.color(QPalette::Highlight).darker(180)
                                    : system.color(QPalette::Window).darker(150);
      // Starts on the last row of the caption, hence the extra pixel of height. With a box 122
      // high and a caption of 20, it covers 103 rows, from 19 to 121, and so ends on the last row
      // of the box.
      const QRect below(bounds.left(), caption.bottom(), bounds.width(),
                        bounds.height() - FCaptionHeight + 1);
      DC.setPen(outline);
      DC.drawLine(below.topLeft(), below.bottomLeft());
      DC.drawLine(below.bottomLeft(), below.bottomRight());
      DC.drawLine(below.topRight(), below.bottomRight());
      DC.setPen(system.color(QPalette::Window));
      DC.drawLine(below.left() + 1, below.top(), below.left() + 1, below.bottom() - 1);
      DC.drawLine(below.left() + 1, below.bottom() - 1, below.right() - 1, below.bottom() - 1);
      DC.drawLine(below.right() - 1, below.top(), below.right() - 1, below.bottom() - 1);
    }
  } else {
    // The classic look: the band in the palette's caption colour inside an
    // edge of the builder's border kind.
    DC.fillRect(caption, color(pal ? (active ? pal->ActiveCaption() : pal->InactiveCaption())
                                   : (active ? clActiveCaption : clInactiveCaption)));
    DrawEdge(DC, bounds, system, look.Border, look.Flat);
    captionText =
        color(pal ? (active ? pal->ActiveCaptionText() : pal->InactiveCaptionText()) : clBlack);
  }
  // Caption text.
  QFont bold = Parent()->BoxFont();
  bold.setBold(true);
  DC.setFont(bold);
  DC.setPen(captionText);
  const QRect textRect = CaptionTextRect();
  const QString text = Caption().isEmpty() ? QStringLiteral(" ") : Caption();
  DC.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
              QFontMetrics(bold).elidedText(text, Qt::ElideRight, textRect.width()));
  // The all-fields box.
  QStyleOptionButton all;
  all.palette = CheckPalette();
  all.rect = CheckRect().adjusted(0, 1, 0, 1);
  // The middle state, with only some columns ticked, is drawn as the style's undecided check mark.
  all.state = QStyle::State_Enabled | (FFieldBtnState == 2   ? QStyle::State_On
                                       : FFieldBtnState == 1 ? QStyle::State_NoChange
                                                             : QStyle::State_Off);
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &all, &DC);
  // Caption buttons 1 (collapse or expand) and 2 (close).
  for (int i = 1; i <= 2; ++i) {
    const QRect r = ButtonRect(i);
    // A button looks held down only while the pointer is still on it, so sliding off shows that a
    // release will do nothing. While one button is held, the other does not light up.
    const bool pushed = FPushedBtn == i && FMoveAboveBtn == i;
    const bool hot = !pushed && FMoveAboveBtn == i && FPushedBtn < 0;
    if (look.Themed) {
      // The style's tool button under the pointer and while held down.
      if (hot || pushed) {
        QStyleOptionToolButton button;
        button.initFrom(Parent());
        button.palette = system;
        button.rect = r;
        button.state =
            QStyle::State_Enabled | QStyle::State_AutoRaise |
            (pushed ? QStyle::State_Sunken : QStyle::State_Raised | QStyle::State_MouseOver);
        Parent()->style()->drawPrimitive(QStyle::PE_PanelButtonTool, &button, &DC, nullptr);
      }
    } else {
      // One pixel around the picture: raised under the pointer, and when the
      // buttons are not flat; grey when they are; sunken while held down.
      const QRect f = r.adjusted(-1, -1, 0, 0);
      if (pushed)
        FrameLines(DC, f, Qt::black, Qt::white);
      else if (hot || !look.FlatButtons)
        FrameLines(DC, f, Qt::white, Qt::gray);
      else
        FrameLines(DC, f, Qt::gray, Qt::gray);
    }
    // On the style's button face the picture takes the button's text colour.
    const bool onFace = look.Themed && (hot || pushed);
    DrawButtonGlyph(DC, r, i, FExpand, onFace ? system.color(QPalette::ButtonText) : captionText);
  }
  // Field list, inside an inner edge: raised in the window look, sunken in
  // the classic one.
  if (FExpand) {
    const QRect list = ListRect();
    const QRect bevel(bounds.left() + BorderWidth, caption.bottom() + 1,
                      bounds.width() - 2 * BorderWidth,
                      bounds.bottom() - BorderWidth - caption.bottom());
    DrawEdge(DC, bevel, system, look.Themed ? qbkRaised : qbkSunken, look.Flat);
    DC.fillRect(list, GetClientColor());
    // The clip cuts the partly visible last row at the list's edge; the restore at the end takes
    // it off again.
    DC.setClipRect(list);
    // One row more than fits, so that the space left at the bottom shows the top of the next row.
    const int last = qMin(int(FItems.size()), FFirstVisibleItem + FCountVisibleItem + 1);
    // With this option on, a box that is not selected does not mark its current row.
    const bool hide = b && b->HasOption(qboHideSelection);
    for (int i = FFirstVisibleItem; i < last; ++i) {
      int state = 0;
      if (FItems[i] == FCurrentItem && (Selection() || !hide))
        state |= 1;
      if (Selection())
        state |= 2;
      DrawItem(DC, FItems[i], ItemRect(i), state);
    }
  }
  DC.restore();
}

// Slots of 13 pixels from the left of the strip. Paint uses Index 1 and 2, which start 13 and 26
// pixels in; the first slot is left empty. ButtonAt has to agree with this layout.
QRect TQBTable::ButtonRect(int Index) const {
  constexpr int bw = 12;
  const QRect strip = ButtonsRect();
  return QRect(strip.left() + Index * (bw + 1), strip.top() + (strip.height() - bw) / 2, bw, bw);
}

// --- hit test and mouse ----------------------------------------------------------------

TTableHitTest TQBTable::HitTest(QPoint Pt) {
  // Mouse positions come in view coordinates, so the area's scroll offset is added before they are
  // compared with the box.
  const int x = Pt.x() + Parent()->ScrollX(), y = Pt.y() + Parent()->ScrollY();
  const int l = FLeft, t = FTop, r = FLeft + FWidth, bot = FTop + Height();
  if (x < l || x > r || y < t || y > bot)
    return htTOutSide;
  // Four pixels along each edge are for resizing, and only when the box is expanded. Corners are
  // tested before sides, as a corner point meets both conditions. The edges also win over the
  // caption, so its topmost pixels resize the box instead of moving it.
  if (FExpand) {
    const bool left = x<l + 4, right = x> r - 4, top = y<t + 4, bottom = y> bot - 4;
    if (left && top)
      return htTLeftTop;
    if (left && bottom)
      return htTLeftBottom;
    if (right && top)
      return htTRightTop;
    if (right && bottom)
      return htTRightBottom;
    if (left)
      return htTLeft;
    if (right)
      return htTRight;
    if (top)
      return htTTop;
    if (bottom)
      return htTBottom;
  }
  if (y >= t + FCaptionHeight)
    return htTClient;
  const QRect strip = ButtonsRect();
  // The buttons and the all-fields box lie inside the caption band, so htTCaption is what remains
  // after both are ruled out.
  if (x >= strip.left() && x <= strip.left() + strip.width())
    return htTbutton;
  const QRect check = CheckRect();
  if (x >= check.left() && x <= check.left() + check.width() && y >= check.top() &&
      y <= check.top() + check.height())
    return htTCheck;
  return htTCaption;
}

// Looks at X only, so the caller must know that the point is on the button strip. For a strip 39
// pixels wide, offsets 0 to 12 give 0 (no button), 13 to 25 give 1 and 26 to 39 give 2. Outside
// the strip it gives -1.
int TQBTable::ButtonAt(int X) const {
  const QRect strip = ButtonsRect();
  const int x = X + Parent()->ScrollX();
  constexpr int bw = 12;
  if (x < strip.left() || x > strip.left() + strip.width())
    return -1;
  if (x < strip.left() + bw + 1)
    return 0;
  if (x > strip.left() + strip.width() - bw - 2)
    return 2;
  return 1;
}

void TQBTable::MouseDown(TQBMouseMsg &Msg, TTableHitTest Hit) {
  if (Msg.Keys & Qt::LeftButton) {
    switch (Hit) {
    case htTCheck:
      // A click with only some columns ticked (state 1) ticks them all; only the full state is
      // cleared.
      SetFieldState(FFieldBtnState == 2 ? 0 : 2);
      break;
    case htTbutton:
      // The press is only noted; the button acts in MouseUp if it is released on the same one.
      FPushedBtn = ButtonAt(Msg.X);
      FMoveAboveBtn = FPushedBtn;
      Parent()->Repaint();
      break;
    case htTClient:
      // Makes the row current without ticking it. MouseUp depends on this to tell that press and
      // release were on the same row.
      if (TQBListItem *item = GetItemAt(Msg.X, Msg.Y))
        SetCurrentItem(item);
      break;
    default:
      break;
    }
  }
  TQBFloatObject::MouseDown(Msg, Hit);
}

void TQBTable::MouseMove(TQBMouseMsg &Msg, TTableHitTest Hit) {
  // The hint is built anew on each move, so one left from the last place does not stay.
  FHint.clear();
  const bool buttonDown = Msg.Keys & Qt::LeftButton;
  if (Hit == htTbutton && Selection()) {
    const int over = ButtonAt(Msg.X);
    if (over == 1)
      FHint = QStringLiteral("Collapse/Expand table");
    else if (over == 2)
      FHint = QStringLiteral("Close table");
    if (over != FMoveAboveBtn) {
      FMoveAboveBtn = over;
      Parent()->Repaint();
    }
  } else if (Hit == htTClient) {
    if (!buttonDown)
      if (TQBListItem *item = GetItemAt(Msg.X, Msg.Y))
        FHint = item->Caption() + QStringLiteral(" (") + item->DataName() + QLatin1Char(')');
  } else if (Hit == htTCheck && !buttonDown) {
    FHint = FFieldBtnState == 2 ? QStringLiteral("Unselect all fields")
                                : QStringLiteral("Select all fields");
  } else if (Hit == htTCaption && !buttonDown) {
    FHint = QStringLiteral("Double click to edit alias");
  }
  TQBFloatObject::MouseMove(Msg, Hit);
}

void TQBTable::MouseUp(TQBMouseMsg &Msg, TTableHitTest) {
  // The place is worked out again from the release point, which decides whether the button or the
  // row is really hit.
  const TTableHitTest hit = HitTest(QPoint(Msg.X, Msg.Y));
  if (FPushedBtn >= 0) {
    const int pushed = FPushedBtn;
    // Reset before acting, so that repaints caused by Close or SetExpand do not show the button as
    // held down.
    FPushedBtn = -1;
    if (hit == htTbutton && ButtonAt(Msg.X) == pushed) {
      if (pushed == 2) {
        // Close hands the box over to the area for closing, so no member is used after it and the
        // base class is not called either.
        Close();
        Msg.Result = 1;
        return;
      }
      if (pushed == 1)
        SetExpand(!FExpand);
    }
    Parent()->Repaint();
  } else if (hit == htTClient) {
    TQBListItem *item = GetItemAt(Msg.X, Msg.Y);
    // Ticks only on a click in the check square's part of the row, and only if the row is the
    // current one: pressing on one row and releasing on another changes nothing. Parameters are
    // not ticked by hand.
    if (item && item == FCurrentItem && item->ScopeType() == ptOutput) {
      const QRect r = GetItemRect(item);
      if (Msg.X >= r.left() && Msg.X < r.left() + FItemHeight)
        item->SetChecked(!item->Checked());
    }
  }
  TQBFloatObject::MouseUp(Msg, hit);
}

void TQBTable::LeaveHit(TQBMouseMsg &Msg, TTableHitTest Hit) {
  if (Hit == htTbutton && FMoveAboveBtn >= 0) {
    FMoveAboveBtn = -1;
    Parent()->Repaint();
  }
  TQBFloatObject::LeaveHit(Msg, Hit);
}

void TQBTable::DblClick(TQBMouseMsg &, TTableHitTest Hit) {
  // Double clicks on the caption edit the alias, on an output column change its tick, and on a
  // parameter that is not locked ask for its value.
  if (Hit == htTCaption) {
    EditAlias();
    return;
  }
  if (Hit != htTClient || !FCurrentItem)
    return;
  if (FCurrentItem->ScopeType() == ptOutput) {
    FCurrentItem->SetChecked(!FCurrentItem->Checked());
  } else if (!FCurrentItem->Locked()) {
    auto *proc = dynamic_cast<TQBStoredProc *>(this);
    bool handled = false;
    if (Parent()->OnEditParameter) {
      // The host's own editor comes first. Once it sets handled, the built-in dialog is left out,
      // and the new value is passed on only if the editor returned true. The cast gives null when
      // the box is not a stored procedure.
      const bool changed = Parent()->OnEditParameter(proc, FCurrentItem, handled);
      if (handled) {
        if (changed)
          Parent()->DoEnterParameter(proc, FCurrentItem);
        return;
      }
    }
    QString value = FCurrentItem->IsNull() ? QString() : FCurrentItem->VarValue().toString();
    if (QBInputQuery(QStringLiteral("Edit parameter value"), FCurrentItem->Caption(), value)) {
      // An empty text means no value: the parameter becomes null and its mark is cleared. The mark
      // is set by UpdateCheck, as it follows the value and is not a column's tick.
      FCurrentItem->SetIsNull(value.isEmpty());
      FCurrentItem->SetVarValue(value.isEmpty() ? QVariant() : QVariant(value));
      Parent()->DoEnterParameter(dynamic_cast<TQBStoredProc *>(this), FCurrentItem);
      FCurrentItem->UpdateCheck(!value.isEmpty());
    }
  }
}

// --- keys and search --------------------------------------------------------------------

void TQBTable::GoToItem(int Index) {
  // Scrolls just as far as needed to bring the row into view. With 6 visible rows and first row 0,
  // going to row 7 makes 7 - 6 + 1 = 2 the first, so 2 to 7 are shown. An index outside the list
  // is limited to its ends, so the arrow keys stop there without wrapping round.
  if (FItems.isEmpty())
    return;
  Index = qBound(0, Index, int(FItems.size()) - 1);
  if (Index < FFirstVisibleItem)
    SetFirstItem(Index);
  else if (Index >= FFirstVisibleItem + FCountVisibleItem)
    SetFirstItem(Index - FCountVisibleItem + 1);
  SetCurrentItem(FItems[Index]);
  UpdateScrollBar();
}

void TQBTable::FindItem(const QString &Text) {
  // The first caption that starts with the text wins, in any letter case. Without a match the
  // current row stays as it is.
  for (int i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Caption().startsWith(Text, Qt::CaseInsensitive)) {
      GoToItem(i);
      return;
    }
}

void TQBTable::KeyDown(int &Key, Qt::KeyboardModifiers Shift) {
  TQBFloatObject::KeyDown(Key, Shift);
  if (FItems.isEmpty())
    return;
  // -1 means that no row is current; the arrow and page keys then begin at the first visible row
  // instead of moving from it.
  const int current = FCurrentItem ? FCurrentItem->Index() : -1;
  const int page = qMax(1, FCountVisibleItem - 1);
  switch (Key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space:
    if (FCurrentItem && FCurrentItem->ScopeType() == ptOutput)
      FCurrentItem->SetChecked(!FCurrentItem->Checked());
    return;
  case Qt::Key_Right:
  case Qt::Key_Down:
    GoToItem(current < 0 ? FFirstVisibleItem : current + 1);
    return;
  case Qt::Key_Left:
  case Qt::Key_Up:
    GoToItem(current < 0 ? FFirstVisibleItem : current - 1);
    return;
  case Qt::Key_PageUp:
    GoToItem(current < 0 ? FFirstVisibleItem : current - page);
    return;
  case Qt::Key_PageDown:
    GoToItem(current < 0 ? FFirstVisibleItem : current + page);
    return;
  case Qt::Key_Home:
    GoToItem(0);
    return;
  case Qt::Key_End:
    GoToItem(int(FItems.size()) - 1);
    return;
  default:
    break;
  }
  // Qt's key codes from 48 to 90 match the characters from "0" to "Z", including the signs between
  // digits and letters. Letters arrive in upper case whether or not Shift is held, hence toLower.
  // Combinations with Ctrl or Alt are left for commands.
  if (Key >= 48 && Key <= 90 && !(Shift & (Qt::ControlModifier | Qt::AltModifier)))
    Parent()->StartFindField(this, QString(QChar(Key)).toLower());
}

// --- menu -----------------------------------------------------------------------------

void TQBTable::PopupMenu(TQBPopupMenu *Menu, int, int, TTableHitTest Hit) {
  // Only the caption has these commands. They hold a pointer to this box, so it must still exist
  // when one is chosen.
  if (Hit != htTCaption)
    return;
  Menu->Add(QStringLiteral("Delete"), 0, false, [this] { Close(); });
  Menu->Add(QStringLiteral("-"), 0, false, nullptr);
  const bool sub = IsSubQueryBox();
  Menu->Add(sub ? QStringLiteral("Edit subquery") : QStringLiteral("Rename"), 0, false,
            [this] { EditAlias(); });
}

// --- TQBStoredProc --------------------------------------------------------------------

TQBStoredProc::TQBStoredProc(TQBWorkArea *AParent, TDataSet *ADataSet, const QString &AName,
                             TParams *AParams)
    : TQBTable(AParent, ADataSet, AName), FParams(std::make_unique<TParams>()) {
  // The base class has already loaded the result columns and sized the box, so the parameters
  // follow the columns in the list and the height is worked out again at the end.
  int inputs = 0;
  if (AParams) {
    // The box keeps its own copy of the parameters, so the caller's list is not tied to the life
    // of the box.
    FParams->Assign(AParams);
    for (int i = 0; i < FParams->Count(); ++i) {
      TParam *p = FParams->Items(i);
      // Only parameters that take a value in become rows; output and result parameters are passed
      // over.
      if (p->ParamType() != ptInput && p->ParamType() != ptInputOutput)
        continue;
      auto *item = new TQBListItem(this, p->Name(), p->Name(), p->DataType(), ptInput);
      AddItem(item);
      ++inputs;
      // A parameter that already has a value is shown filled from the start. It is locked
      // meanwhile and marked through UpdateCheck, so the work area is not told of an entry by the
      // user.
      if (!p->Value().isNull() && p->Value().isValid()) {
        item->SetLocked(true);
        item->SetIsNull(p->IsNull());
        item->SetVarValue(p->Value());
        item->UpdateCheck(true);
        item->SetLocked(false);
      }
    }
  }
  // Rows for the parameters are added up to the same limit of 6: 2 columns and 3 parameters show 5
  // rows, 5 columns and 3 parameters show 6 and scroll.
  if (FCountVisibleItem < 7)
    FCountVisibleItem = qMin(6, FCountVisibleItem + inputs);
  FHeight = qMax(MinHeight(), FCountVisibleItem * (FItemHeight + 1) + FCaptionHeight + BorderWidth +
                                  2 * BevelWidth);
}

TQBStoredProc::~TQBStoredProc() = default;

// Procedure boxes have a list background of their own, with the system's tooltip colour when there
// is no builder palette.
QColor TQBStoredProc::GetClientColor() const {
  TCustomQueryBuilder *b = Parent()->Builder();
  return Parent()->PaletteColor(b && b->Palette() ? b->Palette()->ProcClient() : clInfoBk);
}
