/*
 * Implements the base behaviour of objects placed on a designer page: look, position, connectors,
 * selection, undo state and mouse input, plus a small cache of scaled fonts and pens. A typical
 * setter returns early on an equal value, opens an update bracket, stores the value and marks a
 * change. When the outermost bracket closes, EndUpdate applies the pending marks, then informs
 * subscribers, connectors and the parent, and repaints. Undo events go out before a value changes,
 * so the handler can still read the old state. An object registers with its page and parent in the
 * constructor and leaves them in the destructor.
 */
#include "designer/engine/vDBDClasses.h"
#include "designer/engine/vDBDUpdateBracket.h"

#include <QUuid>

#include <cmath>
#include <cstdlib>

// Gives 38 characters: the 36 of the usual hyphenated form plus two braces, with the hex digits in
// upper case.
QString NewObjGUID() {
  return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

namespace {

template <class T> using Bracket = TvDBDUpdateBracket<T>;

// Takes an object's undo event away for a scope.
class UndoPause {
public:
  explicit UndoPause(std::function<void(TvDBDFloatObject *)> &event)
      : FEvent(event), FSaved(std::move(event)) {
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly; the
    // setters test it before calling.
    FEvent = nullptr;
  }
  // Puts the saved handler back on every way out of the scope. A handler assigned during the pause
  // is overwritten here, and the object that owns the event must outlive the pause.
  ~UndoPause() { FEvent = std::move(FSaved); }

private:
  std::function<void(TvDBDFloatObject *)> &FEvent;
  std::function<void(TvDBDFloatObject *)> FSaved;
};

} // namespace

// ---------------------------------------------------------------------------
// Drawing cache

TvDBDLookCash::TvDBDLookCash(TvDBDFloatObject *owner) : FOwner(owner) {
  // Reads the owner's brush at once, so the owner's FBrush has to exist before the cache is
  // created.
  UpdateBrush();
}

// Looks for an item with exactly the same zoom and moves a hit to the front. That keeps the list
// ordered by last use, which the trimming in AssignToCanvas relies on. Returns null on a miss.
TvDBDLookCashItem *TvDBDLookCash::FindLookItemForScale(const TvDBDScalingSystem &scale) {
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i]->Scale.Zoom() != scale.Zoom())
      continue;
    if (i != 0) {
      auto item = std::move(FItems[i]);
      FItems.erase(FItems.begin() + qsizetype(i));
      FItems.insert(FItems.begin(), std::move(item));
    }
    return FItems.front().get();
  }
  return nullptr;
}

std::unique_ptr<TvDBDLookCashItem>
TvDBDLookCash::CreateLookItem(const TvDBDScalingSystem &scale) const {
  auto item = std::make_unique<TvDBDLookCashItem>();
  item->Scale.SetZoom(scale.Zoom());
  item->Font = FOwner->Font();
  // Scaled through the item's own Scale, so the zoom must have been set before this line.
  item->Font.SetSize(item->Scale.L2D(FOwner->FontSize()));
  item->Pen = FOwner->Pen();
  if (FOwner->PenColor() == Graphics::clNone || FOwner->PenWidth() == 0)
    item->Pen.Style = psClear;
  return item;
}

// The cache keeps its own copy of the brush, so a change to the owner's brush shows only after
// this call. A colour of clNone turns the copy's style to clear and leaves the owner's style as it
// was.
void TvDBDLookCash::UpdateBrush() {
  FBrush = FOwner->Brush();
  if (FBrush.Color == Graphics::clNone)
    FBrush.Style = bsClear;
}

// Copies only the parts that requiredState asks for. The font and pen come from an item per zoom,
// while one brush serves all zooms.
void TvDBDLookCash::AssignToCanvas(TvDBDCanvas &canvas, TCanvasState requiredState,
                                   const TvDBDScalingSystem &scale) {
  TvDBDLookCashItem *item = FindLookItemForScale(scale);
  if (!item) {
    FItems.insert(FItems.begin(), CreateLookItem(scale));
    // New and reused items sit at the front, so the last one is the least recently used. With five
    // zooms cached, a sixth pushes out the one unused for longest.
    while (FItems.size() > 5)
      FItems.pop_back();
    item = FItems.front().get();
  }
  if (requiredState & csFontValid)
    canvas.Font = item->Font;
  if (requiredState & csBrushValid)
    canvas.Brush = FBrush;
  // Dash gaps and text backgrounds always stay clear on our canvas.
  if (requiredState & csPenValid)
    canvas.Pen = item->Pen;
  if (requiredState & csFontValid) {
    // Size, colour, name and style are read from the owner again on each call, so these four
    // follow the owner even when the item was cached earlier.
    canvas.Font.SetSize(scale.L2D(FOwner->FontSize()));
    canvas.Font.Color = FOwner->FontColor();
    canvas.Font.Name = FOwner->FontName();
    canvas.Font.Style = FOwner->FontStyle();
  }
  if (requiredState & csBrushValid)
    canvas.Brush.Color = FOwner->BrushColor();
  if (requiredState & csPenValid)
    canvas.Pen.Color = FOwner->PenColor();
}

// ---------------------------------------------------------------------------
// Life

TvDBDFloatObject::TvDBDFloatObject(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj)
    : FPage(APage), FParentObj(AParentObj) {
  // The order matters: the page learns of the object first, then either the parent or the page
  // takes it as a child. An object with a parent is not passed to the page's RegisterObject, and
  // the destructor makes the same choice.
  FObjGUID = NewObjGUID();
  if (FPage)
    FPage->RegisterFloatObject(this);
  if (FParentObj) {
    Bracket<TvDBDFloatObject> parent(FParentObj);
    FParentObj->AddObject(this);
    FParentObj->MarkPropertiesChanged();
  } else if (FPage) {
    FPage->RegisterObject(this);
  }
  FGDICash = std::make_unique<TvDBDLookCash>(this);
  if (FPage && FPage->Model()) {
    TvDBDCustomModel *model = FPage->Model();
    // Connected last, so nothing done earlier in the constructor reports this object as changed.
    // The lambda holds a plain model pointer, so the model must still exist whenever the event
    // fires.
    OnObjectUndoEvent = [model](TvDBDFloatObject *sender) { model->ObjectChanged(sender); };
  }
}

// Second stage of creation, run once the constructor has made FGDICash. The fields are written
// directly, without brackets or undo events, which is why the brush cache needs an explicit
// refresh. InitLook comes after the attribute values and can therefore override them.
void TvDBDFloatObject::Constructed() {
  if (const TvDBDObjectAttr *attr = GetAttribute()) {
    const TFont *font = attr->Font();
    FFont.Name = font->Name();
    FFont.SetSize(font->Size());
    FFont.Style = font->Style();
    FFont.Color = font->Color();
    FPen.Color = attr->PenColor();
    FBrush.Color = attr->BackgroundColor();
    FGDICash->UpdateBrush();
  }
  InitLook();
  AfterConstruction();
}

// Runs while the object is still whole, before delete starts the destructors. The BeginUpdate has
// no matching EndUpdate on purpose of the count: a later bracket goes from 1 to 2 and back to 1,
// so EndUpdate never reaches its apply step again. FDestroying makes a second call do nothing.
void TvDBDFloatObject::BeforeDestruction() {
  if (FDestroying)
    return;
  FDestroying = true;
  BeginUpdate();
}

void TvDBDFloatObject::Free(TvDBDFloatObject *obj) {
  if (!obj)
    return;
  obj->BeforeDestruction();
  delete obj;
}

TvDBDFloatObject::~TvDBDFloatObject() {
  FDestroying = true;
  // Covers a plain delete that did not go through Free: the count is at least 1, so brackets
  // opened during teardown do not apply changes.
  FUpdating = std::max(FUpdating, 1);
  // Code 1 tells subscribers that the object is going away; it is sent while the object is still
  // listed with its parent or page.
  NotifySubscribers(1);
  if (FParentObj) {
    Bracket<TvDBDFloatObject> parent(FParentObj);
    FParentObj->RemoveObject(this);
    FParentObj->MarkPropertiesChanged();
  } else if (FPage) {
    FPage->UnregisterObject(this);
  }
  if (FPage)
    FPage->UnregisterFloatObject(this);
  // Detaches the begin ends here and the end ends in the next loop, since a connector may have
  // both on this object. SetBeginObj may shrink the list, so the loop runs backwards and checks
  // the index again before each access.
  for (qsizetype i = FConnectors.size() - 1; i >= 0; --i)
    if (i < FConnectors.size() && FConnectors[i]->BeginObj() == this)
      FConnectors[i]->SetBeginObj(nullptr);
  for (qsizetype i = FConnectors.size() - 1; i >= 0; --i)
    if (i < FConnectors.size() && FConnectors[i]->EndObj() == this)
      FConnectors[i]->SetEndObj(nullptr);
}

// A missing page or model counts as destroying. EndUpdate depends on this when it uses FPage
// without a null check of its own.
bool TvDBDFloatObject::IsModelDestroying() const {
  return !FPage || !FPage->Model() || FPage->Model()->Destroying();
}

TvDBDCustomModelOptions *TvDBDFloatObject::PageOptions() const {
  return FPage ? FPage->Options() : nullptr;
}

// ---------------------------------------------------------------------------
// Update bracket

void TvDBDFloatObject::BeginUpdate() {
  // Repaints the area the object covers before the change; EndUpdate repaints the area it covers
  // afterwards. Only the first bracket does this, and not while the page itself is updating.
  if (!IsUpdating() && FVisible)
    Invalidate();
  // A negative count is left alone here and in EndUpdate, so it stays negative through any number
  // of brackets.
  if (FUpdating >= 0)
    ++FUpdating;
}

bool TvDBDFloatObject::IsUpdating() const {
  return FUpdating >= 1 || (FPage && FPage->IsUpdating());
}

void TvDBDFloatObject::EndUpdate() {
  // Work is done only by the outermost bracket and only if something was marked. The count stays
  // at 1 until the end, so brackets opened on this object by the calls below reach 2 and do not
  // start this step again.
  if (FUpdating == 1 && FChangesPending && !IsModelDestroying()) {
    bool notifyParent = false;
    ApplyChanges(FChangesPending, notifyParent);
    UpdateObjectRect();
    NotifySubscribers(2);
    // Iterates over a copy, because a connector reacting to the change may attach to or detach
    // from this object.
    const QList<TvDBDConnector *> connectors = FConnectors;
    for (TvDBDConnector *c : connectors) {
      Bracket<TvDBDFloatObject> bracket(c);
      c->ConnectedObjectChanged(this);
    }
    // The parent is marked changed only if ApplyChanges set notifyParent, but its rectangle is
    // recalculated either way, as this object may have moved or grown.
    if (FParentObj) {
      if (notifyParent) {
        Bracket<TvDBDFloatObject> parent(FParentObj);
        FParentObj->MarkPropertiesChanged();
      }
      FParentObj->UpdateObjectRect();
    }
    // Cleared only after all the steps above, so marks added to this object while they ran are
    // dropped as well.
    FChangesPending = {};
    if (FVisible)
      Invalidate();
    FPage->UpdateAreaRect();
  }
  if (FUpdating > 0)
    --FUpdating;
}

// Works on a copy of the list, so a subscriber may unsubscribe during its callback. Within this
// class code 1 means destruction and code 2 an applied change.
void TvDBDFloatObject::NotifySubscribers(int code) {
  const QList<TvDBDFloatObject *> subscribers = FNotificationSubscribers;
  for (TvDBDFloatObject *s : subscribers)
    s->ObjectNotification(this, code);
}

// Stays silent while the parent has its own bracket open, so changes a parent makes to its
// children are not reported child by child. Call it before storing the new value.
void TvDBDFloatObject::FireUndoEvent() {
  if (OnObjectUndoEvent && (!FParentObj || FParentObj->FUpdating == 0))
    OnObjectUndoEvent(this);
}

// ---------------------------------------------------------------------------
// Geometry

QPoint TvDBDFloatObject::BasePointL() const {
  QPoint p = FBasePointL;
  for (const TvDBDFloatObject *parent = FParentObj; parent; parent = parent->FParentObj)
    p += parent->FBasePointL;
  return p;
}

// Takes a page position and stores it relative to the parent: (110,55) with the parent at (100,50)
// is kept as (10,5). SetBasePointLP takes the relative value directly and leaves the page area as
// it is.
void TvDBDFloatObject::SetBasePointL(QPoint value) {
  const QPoint p = FParentObj ? value - FParentObj->BasePointL() : value;
  if (p == FBasePointL)
    return;
  Bracket<TvDBDFloatObject> bracket(this);
  if (TvDBDCustomModelOptions *options = PageOptions()) {
    TRect r = options->MaxAreaRect();
    bool grown = false;
    // Worked case without a parent, width 100 and Right 1000: x = 902 gives 1000 and fits, while x
    // = 903 gives 1001 and moves Right to 903 + 100 + 200 = 1203. The extra 200 keeps small
    // further moves from enlarging the area each time.
    if (p.x() + WidthL() - 2 > r.Right) {
      r.Right = p.x() + WidthL() + 200;
      grown = true;
    }
    if (p.y() + HeightL() - 2 > r.Bottom) {
      r.Bottom = p.y() + HeightL() + 200;
      grown = true;
    }
    if (grown)
      options->SetMaxAreaRect(r);
  }
  FBasePointL = p;
  MarkPropertiesChanged();
}

void TvDBDFloatObject::SetBasePointLP(QPoint value) {
  if (value == FBasePointL)
    return;
  Bracket<TvDBDFloatObject> bracket(this);
  FBasePointL = value;
  MarkPropertiesChanged();
}

void TvDBDFloatObject::RecalcBounds() {
  UpdateObjectRect();
  AfterConstruction();
}

void TvDBDFloatObject::SetTextRectLP(const TRect &value) {
  if (value == FTextRectLP)
    return;
  Bracket<TvDBDFloatObject> bracket(this);
  FTextRectLP = value;
  MarkPropertiesChanged();
}

void TvDBDFloatObject::SetIconRectLP(const TRect &value) {
  if (value == FIconRectLP)
    return;
  Bracket<TvDBDFloatObject> bracket(this);
  FIconRectLP = value;
  MarkPropertiesChanged();
}

// ---------------------------------------------------------------------------
// Text and icon

void TvDBDFloatObject::SetText(const QString &value) {
  if (value == FText)
    return;
  Bracket<TvDBDFloatObject> bracket(this);
  FText = value;
  MarkPropertiesChanged();
}

// Only the pointer is stored and compared. The image must live as long as it is set here, and a
// change to the pixels behind the same pointer goes unnoticed.
void TvDBDFloatObject::SetIcon(const QImage *value) {
  if (value == FIcon)
    return;
  Bracket<TvDBDFloatObject> bracket(this);
  FIcon = value;
  UpdateObjectRect();
  MarkPropertiesChanged();
}

// Returns the widest line and the summed line heights, each rounded up to whole units. The
// measuring canvas has no paint target, only a resolution from the model or the screen.
QPoint TvDBDFloatObject::MeasureTextSize() const {
  const double dpi = FPage && FPage->Model() ? FPage->Model()->ScreenDpi() : ScreenLogicalDpi();
  TvDBDCanvas canvas(nullptr, dpi);
  const_cast<TvDBDFloatObject *>(this)->AssignToCanvas(canvas, csFontValid);
  // Measures one size above the assigned font, which leaves the text a little slack.
  canvas.Font.SetSize(canvas.Font.Size() + 1);
  if (FText.isEmpty())
    return QPoint(0, 0);
  int width = 0, height = 0;
  qsizetype start = 0;
  const qsizetype n = FText.size();
  while (start < n) {
    qsizetype end = start;
    while (end < n && FText[end] != QLatin1Char('\r') && FText[end] != QLatin1Char('\n'))
      ++end;
    const QSizeF extent = canvas.TextExtent(FText.mid(start, end - start));
    width = std::max(width, int(std::ceil(extent.width())));
    height += int(std::ceil(extent.height()));
    // Treats CR LF as one break. In "ab\\r\\ncd" end moves from 2 to 3 and the next line starts at
    // 4. A break at the very end adds no extra line, because start then equals the text length.
    if (end < n && FText[end] == QLatin1Char('\r') && end + 1 < n &&
        FText[end + 1] == QLatin1Char('\n'))
      ++end;
    start = end + 1;
  }
  return QPoint(width, height);
}

QPoint TvDBDFloatObject::CalcIconSize() const {
  return FIcon ? QPoint(FIcon->width(), FIcon->height()) : QPoint(0, 0);
}

QString TvDBDFloatObject::Hint() const {
  const QPoint b = BasePointL();
  const TRect r = ObjRectL();
  return FText + QLatin1Char('\r') + QStringLiteral("Class: ") + ClassName() + QLatin1Char('\r') +
         QStringLiteral("BasePointL: (%1,%2)").arg(b.x()).arg(b.y()) + QLatin1Char('\r') +
         QStringLiteral("ObjRectL: (%1,%2,%3,%4)")
             .arg(r.Left)
             .arg(r.Top)
             .arg(r.Right)
             .arg(r.Bottom);
}

// ---------------------------------------------------------------------------
// Look

// A setter's common steps: unchanged values do nothing; otherwise inside
// an update bracket the undo event (when the change is recorded), the new
// value, the cache refresh and the change mark.
#define VDBD_LOOK_SETTER(FIELD, VALUE, UNDO, CACHE, MARK)                                          \
  if (FIELD == VALUE)                                                                              \
    return;                                                                                        \
  Bracket<TvDBDFloatObject> bracket(this);                                                         \
  if (UNDO)                                                                                        \
    FireUndoEvent();                                                                               \
  FIELD = VALUE;                                                                                   \
  FGDICash->CACHE();                                                                               \
  MARK();

// The macro declares a variable and may return, so it has to be the whole body of a setter. The
// setters that pass false for UNDO change values SaveState does not record, such as brush style or
// pen width. Font changes other than colour mark properties, since they can alter the text's
// extent.
void TvDBDFloatObject::SetBrushColor(TColor value) {
  VDBD_LOOK_SETTER(FBrush.Color, value, true, UpdateBrush, MarkVisibleChanged)
}
void TvDBDFloatObject::SetBrushStyle(TBrushStyle value) {
  VDBD_LOOK_SETTER(FBrush.Style, value, false, UpdateBrush, MarkVisibleChanged)
}
void TvDBDFloatObject::SetBrushBitmap(const QImage &value) {
  VDBD_LOOK_SETTER(FBrush.Bitmap, value, false, UpdateBrush, MarkVisibleChanged)
}
void TvDBDFloatObject::SetFontColor(TColor value) {
  VDBD_LOOK_SETTER(FFont.Color, value, true, UpdateFont, MarkVisibleChanged)
}
void TvDBDFloatObject::SetFontName(const QString &value) {
  VDBD_LOOK_SETTER(FFont.Name, value, true, UpdateFont, MarkPropertiesChanged)
}
// Written out by hand because the size is reached through Size and SetSize, not through a field
// the macro could assign.
void TvDBDFloatObject::SetFontSize(int value) {
  if (FFont.Size() == value)
    return;
  Bracket<TvDBDFloatObject> bracket(this);
  FireUndoEvent();
  FFont.SetSize(value);
  FGDICash->UpdateFont();
  MarkPropertiesChanged();
}
void TvDBDFloatObject::SetFontStyle(TFontStyles value) {
  VDBD_LOOK_SETTER(FFont.Style, value, true, UpdateFont, MarkPropertiesChanged)
}
void TvDBDFloatObject::SetFontHeight(int value) {
  VDBD_LOOK_SETTER(FFont.Height, value, true, UpdateFont, MarkPropertiesChanged)
}
void TvDBDFloatObject::SetFontCharset(int value) {
  VDBD_LOOK_SETTER(FFont.Charset, value, false, UpdateFont, MarkPropertiesChanged)
}
void TvDBDFloatObject::SetFontPitch(TFontPitch value) {
  VDBD_LOOK_SETTER(FFont.Pitch, value, false, UpdateFont, MarkPropertiesChanged)
}
void TvDBDFloatObject::SetPenColor(TColor value) {
  VDBD_LOOK_SETTER(FPen.Color, value, true, UpdatePen, MarkVisibleChanged)
}
void TvDBDFloatObject::SetPenMode(TPenMode value) {
  VDBD_LOOK_SETTER(FPen.Mode, value, false, UpdatePen, MarkVisibleChanged)
}
void TvDBDFloatObject::SetPenStyle(TPenStyle value) {
  VDBD_LOOK_SETTER(FPen.Style, value, false, UpdatePen, MarkVisibleChanged)
}
void TvDBDFloatObject::SetPenWidth(int value) {
  // Clamped before the comparison, so -3 on a pen of width 0 counts as no change. The cache draws
  // width 0 with a clear pen.
  value = std::max(0, value);
  VDBD_LOOK_SETTER(FPen.Width, value, false, UpdatePen, MarkVisibleChanged)
}

#undef VDBD_LOOK_SETTER

const TvDBDObjectAttr *TvDBDFloatObject::GetAttribute() const {
  TvDBDCustomModelOptions *options = PageOptions();
  return options ? options->Attributes(GetAttributeType()) : nullptr;
}

// Applies a whole attribute without undo events. Each setter opens its own bracket, so a caller
// that wants a single update should hold a bracket around the call.
void TvDBDFloatObject::AssignAttribute(const TvDBDObjectAttr *attr) {
  if (!attr)
    return;
  UndoPause pause(OnObjectUndoEvent);
  const TFont *font = attr->Font();
  SetFontColor(font->Color());
  SetFontStyle(font->Style());
  SetFontName(font->Name());
  SetFontSize(font->Size());
  SetBrushColor(attr->BackgroundColor());
  SetPenColor(attr->PenColor());
}

void TvDBDFloatObject::AssignToCanvas(TvDBDCanvas &canvas, TCanvasState requiredState) {
  AssignToCanvas(canvas, requiredState, TvDBDScalingSystem());
}

void TvDBDFloatObject::AssignToCanvas(TvDBDCanvas &canvas, TCanvasState requiredState,
                                      const TvDBDScalingSystem &scale) {
  FGDICash->AssignToCanvas(canvas, requiredState, scale);
}

void TvDBDFloatObject::Assign(const TvDBDFloatObject *source) {
  FFont = source->FFont;
  FPen = source->FPen;
  FBrush = source->FBrush;
  FText = source->FText;
}

// ---------------------------------------------------------------------------
// Visibility and selection

void TvDBDFloatObject::SetVisible(bool value) {
  if (value == FVisible)
    return;
  // Called directly and not through FireUndoEvent, so a visibility change is reported even while
  // the parent is updating. It comes before the new value, so the handler records the old
  // visibility.
  if (OnObjectUndoEvent)
    OnObjectUndoEvent(this);
  Bracket<TvDBDFloatObject> bracket(this);
  FVisible = value;
  MarkVisibleChanged();
}

void TvDBDFloatObject::SetSelected(bool value) {
  if (value == FSelected)
    return;
  Bracket<TvDBDFloatObject> bracket(this);
  // Set before the page is told, so if the page calls SetSelected back with the same value, that
  // call returns at once.
  FSelected = value;
  if (FPage) {
    FPage->SetSelectWholeObject(true);
    if (value)
      FPage->AddToSelectionList(this);
    else
      FPage->RemoveObjFromSelectionList(this);
  }
  MarkPropertiesChanged();
}

// Scrolls the page's viewports so that the object comes into view, but only if it is not visible
// already. It needs a window to judge this: that of viewport 1, or else the one of the model's
// current page.
void TvDBDFloatObject::MakeVisible() {
  if (!FPage)
    return;
  Bracket<TvDBDCustomModelPage> bracket(FPage);
  if (FPage->ViewPortsCount() < 2)
    return;
  TvDBDDesignView *window = FPage->ViewPorts(1)->ForWindow();
  if (!window) {
    TvDBDCustomModelPage *current = FPage->Model()->CurrentPage();
    if (current && current->ViewPortsCount() >= 2)
      window = current->ViewPorts(1)->ForWindow();
  }
  if (!window)
    return;
  // The view is shrunk by 8 units on each side, so an object that only just touches the edge
  // counts as hidden. Beyond that margin, any overlap is enough and nothing scrolls.
  const TRect v = window->ViewRectL().Inflate(-8, -8);
  if (v.Intersects(ObjRectL()))
    return;
  const QPoint b = BasePointL();
  for (int i = 0; i < FPage->ViewPortsCount(); ++i) {
    TvDBDScalingSystem &scale = FPage->ViewPorts(i)->Scale();
    // Places the object 50 logical units from the left and top edges. Near the page origin the
    // result is held at 0: x = 30 would give -20 before scaling.
    scale.SetXOrgD(std::max(0, scale.L2D(b.x() - 50)));
    scale.SetYOrgD(std::max(0, scale.L2D(b.y() - 50)));
  }
  if (FPage->ViewPorts(1)->ForWindow())
    FPage->ViewPorts(1)->UpdateScrollBars();
}

// ---------------------------------------------------------------------------
// Connectors

void TvDBDFloatObject::AddBeginConnector(TvDBDConnector *c) {
  FConnectors.append(c);
  FConnectorsBegin.append(c);
}

void TvDBDFloatObject::RemoveBeginConnector(TvDBDConnector *c) {
  FConnectorsBegin.removeOne(c);
  FConnectors.removeOne(c);
}

void TvDBDFloatObject::AddEndConnector(TvDBDConnector *c) {
  FConnectors.append(c);
  FConnectorsEnd.append(c);
}

void TvDBDFloatObject::RemoveEndConnector(TvDBDConnector *c) {
  FConnectorsEnd.removeOne(c);
  FConnectors.removeOne(c);
}

void TvDBDFloatObject::GetBeginConnectors(QList<TvDBDConnector *> &list) const {
  for (TvDBDConnector *c : FConnectorsBegin)
    if (c->BeginObj() == this)
      list.append(c);
}

void TvDBDFloatObject::GetEndConnectors(QList<TvDBDConnector *> &list) const {
  for (TvDBDConnector *c : FConnectorsEnd)
    if (c->EndObj() == this)
      list.append(c);
}

// ---------------------------------------------------------------------------
// Undo

void TvDBDFloatObject::SaveState(TUndoRec &rec) const {
  rec.PageObject = const_cast<TvDBDFloatObject *>(this);
  rec.PageObjectClassName = ClassName();
  rec.PageObjectName.clear();
  rec.BrushColor = BrushColor();
  rec.FontColor = FontColor();
  rec.PenColor = PenColor();
  rec.FontSize = FontSize();
  rec.FontName = FontName();
  rec.FotnStyle = FontStyle();
  const QPoint b = BasePointL();
  rec.X = b.x();
  rec.Y = b.y();
  rec.Width = FObjectRectLP.Right;
  rec.Height = FObjectRectLP.Bottom;
  rec.Visible = FVisible;
}

void TvDBDFloatObject::RestoreState(const TUndoRec &rec) {
  // Without the pause, the setters below would report the restore itself as a new change to undo.
  UndoPause pause(OnObjectUndoEvent);
  SetBrushColor(rec.BrushColor);
  SetFontColor(rec.FontColor);
  SetPenColor(rec.PenColor);
  SetFontSize(rec.FontSize);
  SetFontName(rec.FontName);
  SetFontStyle(rec.FotnStyle);
  SetBasePointL(QPoint(rec.X, rec.Y));
  FObjectRectLP.Right = rec.Width;
  FObjectRectLP.Bottom = rec.Height;
  SetVisible(rec.Visible);
}

// ---------------------------------------------------------------------------
// Mouse, keyboard, menu and editor

TObjectHitTest TvDBDFloatObject::CalcHit(TvDBDDesignView *, QPoint, TvDBDFloatObject *&hitObj) {
  hitObj = nullptr;
  return htTOutSide;
}

void TvDBDFloatObject::KeyDown(TvDBDDesignView *sender, int &, TShiftState) {
  sender->WindowInvalidate();
}

void TvDBDFloatObject::KeyUp(TvDBDDesignView *sender, int &, TShiftState) {
  sender->WindowInvalidate();
}

void TvDBDFloatObject::MouseDown(TvDBDDesignView *sender, TMouseButton, TShiftState, QPoint ptL,
                                 QPoint ptD, TObjectHitTest) {
  sender->WindowInvalidate();
  FMouseDownPointL = ptL;
  FMouseDownPointD = ptD;
}

void TvDBDFloatObject::MouseMove(TvDBDDesignView *sender, TShiftState shift, QPoint, QPoint ptD,
                                 TObjectHitTest) {
  // A drag starts only once the pointer is more than 4 device units from the press point on either
  // axis: from x = 100, 104 does nothing and 105 starts the move. This keeps a slightly shaky
  // click from moving the object.
  if (sender->MouseOwner() == this && FSelected && !sender->ReadOnly() && shift.testFlag(ssLeft) &&
      sender->InPointMode() &&
      (std::abs(ptD.x() - FMouseDownPointD.x()) > 4 ||
       std::abs(ptD.y() - FMouseDownPointD.y()) > 4))
    sender->StartMoving();
}

void TvDBDFloatObject::MouseUp(TvDBDDesignView *sender, TMouseButton button, TShiftState, QPoint,
                               QPoint ptD, TObjectHitTest) {
  if (button == mbRight) {
    // Runs before FPopupMenu is tested, so a menu set up in this call is still shown.
    BeforePopup();
    sender->HideHint();
    if (FPopupMenu)
      sender->PopupMenu(FPopupMenu, ptD);
  }
  sender->WindowInvalidate();
}

void TvDBDFloatObject::SetModelessEditorForm(QObject *form, TCloseEvent oldOnClose) {
  FModelessEditorForm = form;
  FOldOnCloseModelessEditorForm = std::move(oldOnClose);
  if (form)
    QObject::connect(form, &QObject::destroyed, this, [this, form] {
      // Another form may have been set in the meantime; only the current one clears the fields.
      // The form pointer is just compared here, never dereferenced, and using this as context
      // drops the connection when the object dies first.
      if (FModelessEditorForm == form) {
        FModelessEditorForm = nullptr;
        FOldOnCloseModelessEditorForm = nullptr;
      }
    });
}

void TvDBDFloatObject::EditorFormClosed(QObject *sender, TCloseAction &action) {
  TvDBDCustomModel *model = FPage ? FPage->Model() : nullptr;
  // The earlier state is remembered and put back at the end, so a block that was already active
  // stays active.
  const bool blocked = model && model->UndoBlocked();
  if (model)
    model->SetUndoBlocked(true);
  // The handler is moved to a local and the fields are cleared before the call. It can then
  // install a new form, or even free this object, without destroying the function being run; after
  // the call only locals are used.
  TCloseEvent handler = std::move(FOldOnCloseModelessEditorForm);
  FOldOnCloseModelessEditorForm = nullptr;
  FModelessEditorForm = nullptr;
  if (handler)
    handler(sender, action);
  if (model)
    model->SetUndoBlocked(blocked);
}

// ---------------------------------------------------------------------------
// Drawing

void TvDBDFloatObject::Invalidate() {
  if (!FPage || !FPage->Model())
    return;
  TvDBDCustomModel *model = FPage->Model();
  for (int i = 0; i < model->WindowsCount(); ++i) {
    TvDBDDesignView *window = model->GetDesignWindow(i);
    if (window->Page() != FPage || !window->Scale())
      continue;
    // The region is worked out per window, because each window on this page may have a different
    // scale.
    const QRegion region = GetObjInvalidateRgn(*window->Scale());
    if (!region.isEmpty())
      window->InvalidateRgn(region);
  }
}
