/*
 * Shows one page of a diagram model in a scrollable Qt view and turns mouse, wheel and key input
 * into selecting, moving, adding, zooming and scrolling. Zoom and origin live in the page's view
 * port for this window; the scroll bars mirror them. Page content is drawn into an image cache,
 * where a dirty region marks what is stale, and the band and move outlines are painted over it. A
 * press picks the object or adder that gets the input, moves act by the current mouse mode, and
 * the release applies the result and normally returns to point mode.
 */
#include "designer/window/vDBDDesignWindow.h"

#include "designer/engine/vDBDUpdateBracket.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Cursors

namespace {

// Ties a cursor id to its picture. Name serves twice: it is what DesignCursorName returns and the
// base name of the SVG resource that RegisterDesignCursors loads, so changing it means renaming
// the resource too.
struct CursorImage {
  int Id;
  const char *Name;
  QPoint HotSpot; // in the 32 x 32 image
};

constexpr CursorImage CursorImages[] = {
    {crHandFlat, "HANDFLAT", {15, 15}},
    {crHandGrab, "HANDGRAB", {17, 17}},
    {crCreateTable, "CREATE_TABLE_CUR", {1, 1}},
    {crZoomRect, "ZOOMRECT_CUR", {12, 12}},
    {crCreateRelation, "CREATE_RELATION_CUR", {1, 1}},
    {crCreateVRelation, "CREATE_VRELATION_CUR", {1, 1}},
    {crCreateComment, "CREATE_COMMENT_CUR", {1, 1}},
};

// A function-local static, so the table comes into being on first use. QCursor objects need the
// running GUI application and must not be built during static initialisation.
QHash<int, QCursor> &CursorTable() {
  static QHash<int, QCursor> table;
  return table;
}

} // namespace

// An id that is not in CursorImages gives an empty string.
QString DesignCursorName(int id) {
  for (const CursorImage &c : CursorImages)
    if (c.Id == id)
      return QString::fromLatin1(c.Name);
  return QString();
}

// Fills the table once; later calls return at once because it is no longer empty. The constructor
// and DesignCursor both call it, so the order of the two does not matter.
void RegisterDesignCursors() {
  QHash<int, QCursor> &table = CursorTable();
  if (!table.isEmpty())
    return;
  for (const CursorImage &c : CursorImages) {
    QSvgRenderer renderer(QStringLiteral(":/cursors/%1.svg").arg(QLatin1String(c.Name)));
    // A picture that does not load still gets an entry, the arrow, so the remaining cursors are
    // registered and a lookup of this id finds something usable.
    if (!renderer.isValid()) {
      table.insert(c.Id, QCursor(Qt::ArrowCursor));
      continue;
    }
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the renderer paints just the drawing itself, so the
    // background must be made transparent first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter has to let go of the image before it is turned into a pixmap.
    painter.end();
    table.insert(c.Id, QCursor(QPixmap::fromImage(image), c.HotSpot.x(), c.HotSpot.y()));
  }
}

QCursor DesignCursor(int id) {
  RegisterDesignCursors();
  return CursorTable().value(id, QCursor(Qt::ArrowCursor));
}

// Picks the cursor in three stages: a mode with its own cursor wins over everything, then
// read-only forces the arrow, and at last the part of the object under the pointer decides.
QCursor CursorForMode(TvDBDMouseMode mode, TObjectHitTest hit, bool readOnly) {
  switch (mode) {
  case mmMoving:
    return QCursor(Qt::SizeAllCursor);
  case mmHandFree:
    return DesignCursor(crHandFlat);
  case mmHandGrab:
    return DesignCursor(crHandGrab);
  case mmZoomRect:
    return DesignCursor(crZoomRect);
  case mmCreateRelation:
    return DesignCursor(crCreateRelation);
  case mmCreateTable:
    return DesignCursor(crCreateTable);
  case mmCreateVirtualRelation:
    return DesignCursor(crCreateVRelation);
  case mmCreateComment:
    return DesignCursor(crCreateComment);
  default:
    break;
  }
  // Tested after the modes, so a read-only window still shows the hand and zoom cursors but no
  // resize cursors over an object's edges.
  if (readOnly)
    return QCursor(Qt::ArrowCursor);
  switch (hit) {
  case htTEndLine:
    return QCursor(Qt::UpArrowCursor);
  case htTHSplider:
    return QCursor(Qt::SplitHCursor);
  case htTVSplider:
    return QCursor(Qt::SplitVCursor);
  case htTNESWSplider:
    return QCursor(Qt::SizeBDiagCursor);
  case htTNWSESplider:
    return QCursor(Qt::SizeFDiagCursor);
  default:
    return QCursor(Qt::ArrowCursor);
  }
}

// ---------------------------------------------------------------------------
// Rules

int WheelZoomStep(int zoom, bool up) {
  if (up)
    return zoom <= 110 ? zoom + 10 : zoom > 400 ? zoom + 80 : zoom + 40;
  // Going down, the value that would be reached is tested, not the present one, so the way down
  // retraces the way up: 520 - 80 = 440 is above 400 and is taken, 440 - 80 = 360 is not, so 440
  // goes to 400; likewise 160 goes to 120, and 120 to 110.
  if (zoom - 80 > 400)
    return zoom - 80;
  if (zoom - 40 > 110)
    return zoom - 40;
  return zoom - 10;
}

// Gives the zoom in percent at which the whole rectangle fits the control, or -1 when there is
// none. The side with the larger ratio of rectangle to control decides: 2000 x 500 in a 1000 x 500
// control has ratios 2 and 1, so the width counts and the zoom is 1000 * 100 / 2000 = 50.
int CalcZoomForRect(const TRect &rectL, QSize control) {
  if (control.width() <= 0 || control.height() <= 0)
    return -1;
  const double rw = double(rectL.Width()) / control.width();
  const double rh = double(rectL.Height()) / control.height();
  const bool byWidth = rw >= rh;
  const int extentL = byWidth ? rectL.Width() : rectL.Height();
  const int extentD = byWidth ? control.width() : control.height();
  // A deciding side of 10 logical units or less gives no zoom. ZoomToRect then does nothing, so a
  // mere click in zoom mode does not blow the page up.
  if (extentL <= 10)
    return -1;
  return int(std::nearbyint(double(extentD) * 100.0 / extentL));
}

// Returns the distance to add to a value to put it on the grid, not the snapped value. With a grid
// of 10, 13 gives -3 and 15 gives +5; the half way point goes up. A grid size of 0 or less means
// no shift.
int GridShift(int value, int gridSize) {
  if (gridSize <= 0)
    return 0;
  const int r = value % gridSize;
  if (r == 0)
    return 0;
  return r < gridSize / 2 ? -r : gridSize - r;
}

// Signed scroll distance for one auto-scroll step, 0 while the pointer is at least 10 pixels from
// both ends. It grows with the distance past the border but is at least 40: in an extent of 500,
// position 495 is 6 past 489 and gives 40, while 560 gives 71.
int AutoScrollDistance(int pos, int extent) {
  int d = 0;
  if (pos > extent - 11)
    d = pos - (extent - 11);
  else if (pos < 10)
    d = pos - 10;
  if (d > 0 && d < 40)
    d = 40;
  else if (d < 0 && d > -40)
    d = -40;
  return d;
}

// ---------------------------------------------------------------------------
// The adder

TvDBDFloatObjectAdder::TvDBDFloatObjectAdder(TvDBDCustomModel *AModel, TObjectMaker objClass)
    : FModel(AModel), FObjClass(std::move(objClass)) {}

// Returns null when there is no maker or the model has no current page; AddNewObject passes that
// null on to its caller.
TvDBDFloatObject *TvDBDFloatObjectAdder::CreateObject() {
  if (!FObjClass || !FModel->CurrentPage())
    return nullptr;
  return FObjClass(FModel->CurrentPage());
}

// Puts the object's base point at the clicked point kept in FptL, so MouseDown has to set that
// first.
void TvDBDFloatObjectAdder::PlaceObject(TvDBDFloatObject *obj) {
  if (!obj)
    return;
  obj->SetBasePointL(FptL);
  obj->SetVisible(true);
}

// Creates and places one object, then ends the adding mode by taking the adder away from the
// model. Creation and placing run as one single operation of the model, which is switched off on
// both the normal and the failing path.
TvDBDFloatObject *TvDBDFloatObjectAdder::AddNewObject() {
  // A local copy, because the model is still needed while this object is being freed and its
  // fields are gone.
  TvDBDCustomModel *model = FModel;
  TvDBDFloatObject *obj = nullptr;
  model->SetSingleOperation(true);
  try {
    obj = CreateObject();
    if (obj) {
      // The bracket's scope ends inside the try block, so it is closed before the single operation
      // ends and before the adder is freed.
      TvDBDUpdateBracket<TvDBDFloatObject> bracket(obj);
      PlaceObject(obj);
    }
  } catch (...) {
    model->SetSingleOperation(false);
    model->SetAdder(nullptr); // frees this adder
    throw;
  }
  model->SetSingleOperation(false);
  model->SetAdder(nullptr); // frees this adder: nothing of it is touched below
  return obj;
}

// A plain single left click adds the object; any other click leaves the adder in place, waiting,
// and merely repaints.
void TvDBDFloatObjectAdder::MouseDown(TvDBDesignWindow *sender, Qt::MouseButton button,
                                      Qt::KeyboardModifiers shift, bool doubleClick, QPoint ptL,
                                      QPoint, TObjectHitTest) {
  if (button == Qt::LeftButton && shift == Qt::NoModifier && !doubleClick) {
    FptL = ptL;
    AddNewObject();
  }
  // After AddNewObject this adder no longer exists. Only the parameter is used here; touching a
  // field would read freed memory.
  sender->WindowInvalidate();
}

// ---------------------------------------------------------------------------
// The window

namespace {

// Builds the shift set from the held keys and the buttons still down. On a release Qt's buttons()
// no longer holds the button let go, so that one reaches the objects through the separate button
// argument.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick) {
  TShiftState s;
  if (modifiers & Qt::ShiftModifier)
    s |= ssShift;
  if (modifiers & Qt::AltModifier)
    s |= ssAlt;
  if (modifiers & Qt::ControlModifier)
    s |= ssCtrl;
  if (buttons & Qt::LeftButton)
    s |= ssLeft;
  if (buttons & Qt::RightButton)
    s |= ssRight;
  if (buttons & Qt::MiddleButton)
    s |= ssMiddle;
  if (doubleClick)
    s |= ssDouble;
  return s;
}

// Any button other than the right and middle ones is reported as the left.
TMouseButton ButtonOf(Qt::MouseButton button) {
  return button == Qt::RightButton ? mbRight : button == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// Climbs from a part, such as an item of a box, to the outermost object that contains it. Null
// stays null, which the event handlers receive as "no object".
TvDBDFloatObject *TopLevel(TvDBDFloatObject *obj) {
  while (obj && obj->ParentObj())
    obj = obj->ParentObj();
  return obj;
}

} // namespace

TvDBDesignWindow::TvDBDesignWindow(QWidget *parent) : QAbstractScrollArea(parent) {
  RegisterDesignCursors();
  setFrameShape(QFrame::StyledPanel);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking Qt sends moves just while a button is down, and hover cursors and hints would
  // not work.
  viewport()->setMouseTracking(true);
  // paintEvent covers the whole exposed region from the cache, so Qt need not erase the background
  // first, which would flicker.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setSingleStep(40);
  verticalScrollBar()->setSingleStep(40);
  // A window of its own, so the hint can reach beyond the view's edges; the parent still owns and
  // deletes it.
  FHint = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
  FHint->setObjectName(QStringLiteral("Hint"));
  FHint->setWordWrap(true);
  FHint->setMargin(3);
  FHint->setForegroundRole(QPalette::ToolTipText);
  FHint->setBackgroundRole(QPalette::ToolTipBase);
  FHint->setAutoFillBackground(true);
  FHint->setFrameShape(QFrame::Box);
  FHint->hide();
  // Three timers drive the delayed work: this one waits half a second after the last move before a
  // hint, FHintHide takes the hint away after 8 seconds, and FAutoScroll repeats every 20
  // milliseconds until it is stopped.
  FHintDelay = new QTimer(this);
  FHintDelay->setInterval(500);
  FHintDelay->setSingleShot(true);
  connect(FHintDelay, &QTimer::timeout, this, &TvDBDesignWindow::HintDelayElapsed);
  FHintHide = new QTimer(this);
  FHintHide->setInterval(8000);
  FHintHide->setSingleShot(true);
  connect(FHintHide, &QTimer::timeout, this, &TvDBDesignWindow::HideHint);
  FAutoScroll = new QTimer(this);
  FAutoScroll->setInterval(20);
  connect(FAutoScroll, &QTimer::timeout, this, &TvDBDesignWindow::AutoScrollStep);
}

TvDBDesignWindow::~TvDBDesignWindow() {
  if (FModel)
    FModel->RemoveDesignWindow(this);
}

// Signs off from the old model and on to the new one. All pointers into the old model are dropped
// before SetPage runs, so nothing there reaches an object of the old page.
void TvDBDesignWindow::SetModel(TvDBDCustomModel *model) {
  if (model == FModel)
    return;
  if (FModel)
    FModel->RemoveDesignWindow(this);
  FModel = model;
  FPage = nullptr;
  FMouseOwner = nullptr;
  FMovingObjs.clear();
  FMovingRects.clear();
  if (FModel) {
    FModel->AddDesignWindow(this);
    SetPage(FModel->CurrentPage());
  } else {
    UpdateScrollBars();
    WindowInvalidate();
  }
}

// Lets go of the model without calling RemoveDesignWindow, unlike SetModel(nullptr). Afterwards
// the destructor has no model to sign off from.
void TvDBDesignWindow::DetachModel() {
  FModel = nullptr;
  FPage = nullptr;
  FMouseOwner = nullptr;
  FMovingObjs.clear();
  FMovingRects.clear();
  WindowInvalidate();
}

void TvDBDesignWindow::SetPage(TvDBDCustomModelPage *page) {
  if (page == FPage)
    return;
  // Read before FPage changes, since Zoom() takes its value from the view port of the page shown.
  const int oldZoom = Zoom();
  // Outlines belong to objects of the old page, so a move in progress is dropped without being
  // applied.
  EndMoving(false);
  FPage = page;
  FMouseOwner = nullptr;
  FMouseDownFlag = false;
  FSelectionRectVisible = false;
  FHit = htTOutSide;
  if (FPage) {
    // A view port read from a diagram file may hold a zoom that this
    // window does not offer, or none at all (0): the window shows the page
    // at the nearest zoom it offers.
    TvDBDScalingSystem &scale = FPage->GetViewPort(this)->Scale();
    scale.SetZoom(std::clamp(scale.Zoom(), FZoomMin, FZoomMax));
    FPage->SetDesignWindow(this);
  }
  UpdateScrollBars();
  WindowInvalidate();
  if (FPage && Zoom() != oldZoom && OnZoomChange)
    OnZoomChange(this);
}

// The zoom and origin in force: those of the page's view port for this window, or the window's own
// scale while there is no page, so callers need no null test. Fetch it again after a page change,
// as the pointer then refers to another page's view port.
TvDBDScalingSystem *TvDBDesignWindow::Scale() const {
  if (FPage)
    return &FPage->GetViewPort(const_cast<TvDBDesignWindow *>(this))->Scale();
  return &FOwnScale;
}

// True also when there is no page or model. Painting and the press and move handlers hold back
// then, since the objects may be half changed.
bool TvDBDesignWindow::PageBusy() const {
  return !FPage || !FModel || FModel->IsUpdating() || FPage->IsUpdating();
}

// ---------------------------------------------------------------------------
// Zoom and scrolling

int TvDBDesignWindow::Zoom() const {
  return Scale()->Zoom();
}

// Limits the value to the window's range, and returns without any event when that leaves the zoom
// as it is. The scroll bars are set first, so OnZoomChange handlers find them matching the new
// zoom.
void TvDBDesignWindow::SetZoom(int value) {
  value = std::clamp(value, FZoomMin, FZoomMax);
  if (value == Zoom())
    return;
  Scale()->SetZoom(value);
  UpdateScrollBars();
  ZoomChanged();
  WindowInvalidate();
}

void TvDBDesignWindow::SetZoomMin(int value) {
  FZoomMin = std::max(1, value);
  if (Zoom() < FZoomMin)
    SetZoom(FZoomMin);
}

void TvDBDesignWindow::SetZoomMax(int value) {
  FZoomMax = std::min(10000, value);
  if (Zoom() > FZoomMax)
    SetZoom(FZoomMax);
}

void TvDBDesignWindow::ZoomChanged() {
  if (OnZoomChange)
    OnZoomChange(this);
  NotifyViewChanged();
}

void TvDBDesignWindow::NotifyViewChanged() {
  // The objects learn that this window's view changed. Only this window
  // shows it differently, and it draws itself again: no update brackets,
  // which would repaint the objects in every window of the page.
  if (!FPage)
    return;
  for (int i = 0; i < FPage->ObjectsCount(); ++i)
    FPage->GetObject(i)->NotifyAreaChanged();
}

void TvDBDesignWindow::OrgChanged() {
  NotifyViewChanged();
  if (OnOrgChange)
    OnOrgChange(this);
}

// Takes device units. The scale is written first and the scroll bars are brought in line with it;
// scrollContentsBy goes the other way, from the bars to the scale.
void TvDBDesignWindow::SetOrigin(int xOrgD, int yOrgD) {
  TvDBDScalingSystem *s = Scale();
  if (s->XOrgD() == xOrgD && s->YOrgD() == yOrgD)
    return;
  s->SetXOrgD(xOrgD);
  s->SetYOrgD(yOrgD);
  UpdateScrollBars();
  OrgChanged();
  WindowInvalidate();
}

void TvDBDesignWindow::UpdateScrollBars() {
  // Setting a range or value makes Qt call scrollContentsBy. The flag makes that call return,
  // otherwise a half-updated pair of bars would be written back as the origin.
  FSettingScroll = true;
  TvDBDScalingSystem *s = Scale();
  if (!FPage) {
    horizontalScrollBar()->setRange(0, 1);
    verticalScrollBar()->setRange(0, 1);
  } else {
    // LR2DR gives coordinates relative to the window, so the origin is added back to get positions
    // the bars can use directly as origins.
    const TRect area = s->LR2DR(FPage->Options()->MaxAreaRect()).Offset(s->XOrgD(), s->YOrgD());
    const QSize client = viewport()->size();
    // The present origin is kept within the range even if it lies outside the area, so the bar
    // does not pull it back. For an area ending at 10000 and a client width of 800 the maximum is
    // 9200, but with the origin at 9500 it is 9500.
    horizontalScrollBar()->setRange(std::min(area.Left, s->XOrgD()),
                                    std::max(area.Right - client.width(), s->XOrgD()));
    verticalScrollBar()->setRange(std::min(area.Top, s->YOrgD()),
                                  std::max(area.Bottom - client.height(), s->YOrgD()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    horizontalScrollBar()->setValue(s->XOrgD());
    verticalScrollBar()->setValue(s->YOrgD());
  }
  FSettingScroll = false;
}

// Reached when the user or ScrollBy moves a bar. The deltas are ignored: both origins are taken
// from the bars and the page is redrawn, as there is no child widget to shift.
void TvDBDesignWindow::scrollContentsBy(int, int) {
  if (FSettingScroll)
    return;
  TvDBDScalingSystem *s = Scale();
  if (s->XOrgD() == horizontalScrollBar()->value() && s->YOrgD() == verticalScrollBar()->value())
    return;
  s->SetXOrgD(horizontalScrollBar()->value());
  s->SetYOrgD(verticalScrollBar()->value());
  OrgChanged();
  WindowInvalidate();
}

// Works through the bar, so QScrollBar limits the result to its range and scrollContentsBy does
// the rest.
void TvDBDesignWindow::ScrollBy(QScrollBar *bar, int delta) {
  bar->setValue(bar->value() + delta);
}

TRect TvDBDesignWindow::ViewRectL() const {
  const TvDBDScalingSystem *s = Scale();
  return s->DR2LR(TRect(0, 0, viewport()->width(), viewport()->height()));
}

// The union of the visible objects, with 20 device pixels added on the right and bottom so the
// last object does not touch the window's edge. Empty when nothing is visible.
TRect TvDBDesignWindow::ObjectsRectL() const {
  if (!FPage)
    return TRect();
  TRect r;
  // The first visible object starts the union; joining it with the empty starting rectangle could
  // draw the point 0, 0 into the result.
  bool any = false;
  for (int i = 0; i < FPage->ObjectsCount(); ++i) {
    TvDBDFloatObject *obj = FPage->GetObject(i);
    if (!obj->Visible())
      continue;
    r = any ? r.United(obj->ObjRectL()) : obj->ObjRectL();
    any = true;
  }
  if (!any)
    return TRect();
  const int margin = Scale()->D2L(20);
  r.Right += margin;
  r.Bottom += margin;
  return r;
}

// The zoom ZoomAll would work from, before its limit of 100 and the window's own limits; -1 when
// no object is visible.
int TvDBDesignWindow::CalcZoomAll() const {
  const TRect r = ObjectsRectL();
  if (r.IsEmpty())
    return -1;
  return CalcZoomForRect(r, viewport()->size());
}

void TvDBDesignWindow::ZoomAll() {
  const TRect r = ObjectsRectL();
  if (!r.IsEmpty())
    ZoomToRect(r, true);
}

// Zooms so that the rectangle fits and puts its top left corner at the window's. With limitTo100 a
// small rectangle is not enlarged past 100 percent. Pass a copy and not FSelectionRectL itself:
// the first step clears that field, and the reference would then see an empty rectangle.
void TvDBDesignWindow::ZoomToRect(const TRect &rectL, bool limitTo100) {
  SetBand(TRect(), false);
  const int zoom = CalcZoomForRect(rectL, viewport()->size());
  if (zoom <= 0)
    return;
  SetZoom(zoom);
  if (limitTo100 && Zoom() > 100)
    SetZoom(100);
  // L2D depends on the zoom, so the new origin can be worked out no earlier than here.
  TvDBDScalingSystem *s = Scale();
  SetOrigin(s->L2D(rectL.Left), s->L2D(rectL.Top));
}

void TvDBDesignWindow::ScrollToObject(TvDBDFloatObject *obj) {
  if (!obj || obj->Page() != FPage)
    return;
  const TRect view = ViewRectL(), r = obj->ObjRectL();
  // Right and bottom edges lie outside a rectangle, hence the - 1. An object already wholly in
  // view causes no scrolling; otherwise its corner goes 20 logical units in from the window's
  // corner.
  if (view.Contains(r.TopLeft()) && view.Contains(QPoint(r.Right - 1, r.Bottom - 1)))
    return;
  TvDBDScalingSystem *s = Scale();
  SetOrigin(s->L2D(r.Left - 20), s->L2D(r.Top - 20));
}

// ---------------------------------------------------------------------------
// Painting

void TvDBDesignWindow::InvalidateRgn(const QRegion &region) {
  FDirty += region;
  viewport()->update(region);
}

void TvDBDesignWindow::WindowInvalidate() {
  FDirty = QRegion(viewport()->rect());
  viewport()->update();
}

void TvDBDesignWindow::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  WindowInvalidate();
}

QRect TvDBDesignWindow::BandRectD() const {
  return Scale()->LR2DR(FSelectionRectL).ToQRect();
}

// Asks for a repaint of the old band before the fields change and of the new one after, each a
// pixel larger for the pen. The band is an overlay, so the cache stays valid.
void TvDBDesignWindow::SetBand(const TRect &rectL, bool visible) {
  if (FSelectionRectVisible)
    viewport()->update(BandRectD().adjusted(-1, -1, 1, 1));
  FSelectionRectL = rectL;
  FSelectionRectVisible = visible;
  if (visible)
    viewport()->update(BandRectD().adjusted(-1, -1, 1, 1));
}

// The area covered by the outlines and the box around them. The box is drawn one pixel outside its
// rectangle, so it needs a margin of two. Moving code takes this region before and after a change,
// to erase and to draw.
QRegion TvDBDesignWindow::OutlinesRegion() const {
  const TvDBDScalingSystem *s = Scale();
  QRegion region;
  // value(i) gives false past the list's end, so a missing flag means the outline is not drawn.
  for (int i = 0; i < FMovingRects.size(); ++i)
    if (FMovingRectsPaint.value(i))
      region += s->LR2DR(FMovingRects[i]).ToQRect().adjusted(-1, -1, 1, 1);
  region += s->LR2DR(FMovingRectL).ToQRect().adjusted(-2, -2, 2, 2);
  return region;
}

void TvDBDesignWindow::paintEvent(QPaintEvent *event) {
  ++FPaintCounter;
  const QSize size = viewport()->size();
  // Compared in physical pixels, so a move to a screen with another scale factor also renews the
  // cache. The new image is blank, therefore all of the viewport becomes dirty.
  if (FCache.size() != size * devicePixelRatio()) {
    FCache = QImage(size * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    FCache.setDevicePixelRatio(devicePixelRatio());
    FCache.fill(palette().color(QPalette::Button));
    FDirty = QRegion(viewport()->rect());
  }
  // Inside an update bracket the page is not drawn: what it shows now may
  // be half made. The window keeps what it showed.
  if (!FDirty.isEmpty()) {
    if (!FPage || !FModel) {
      FCache.fill(palette().color(QPalette::Button));
      FDirty = QRegion();
    } else if (!PageBusy()) {
      QPainter cache(&FCache);
      FPage->DrawTo(cache, FDirty & QRegion(viewport()->rect()), *Scale(), pmNormal);
      ++FPageDraws;
      FDirty = QRegion();
    }
  }
  QPainter painter(viewport());
  painter.setClipRegion(event->region());
  painter.drawImage(QPoint(0, 0), FCache);
  // The overlays, while a button is down in this window.
  if (FMouseDownFlag) {
    QPen pen(QColor(0x20, 0x20, 0x20));
    painter.setBrush(Qt::NoBrush);
    if ((FMouseMode == mmSelection || FMouseMode == mmZoomRect) && FSelectionRectVisible) {
      pen.setStyle(Qt::DashLine);
      painter.setPen(pen);
      painter.drawRect(BandRectD().adjusted(0, 0, -1, -1));
    }
    if (FMouseMode == mmMoving && FMovingRectsVisible) {
      const TvDBDScalingSystem *s = Scale();
      pen.setStyle(Qt::SolidLine);
      painter.setPen(pen);
      for (int i = 0; i < FMovingRects.size(); ++i)
        if (FMovingRectsPaint.value(i))
          painter.drawRect(s->LR2DR(FMovingRects[i]).ToQRect().adjusted(0, 0, -1, -1));
      pen.setStyle(Qt::DotLine);
      painter.setPen(pen);
      painter.drawRect(s->LR2DR(FMovingRectL).ToQRect().adjusted(-1, -1, 0, 0));
    }
  }
  if (OnDrawOverlay)
    OnDrawOverlay(this, painter);
  // Ended before OnPaint, as a handler may open its own painter on the viewport and a paint device
  // takes one at a time.
  painter.end();
  if (OnPaint)
    OnPaint(this);
}

// ---------------------------------------------------------------------------
// Focus frame and cursor

void TvDBDesignWindow::RefreshFocusFrame() {
  FFocusedRectVisible = hasFocus();
  FFocusedRectL = TRect();
  if (!FPage)
    return;
  TvDBDFloatObject *obj = FPage->FocusedObject();
  while (auto *complex = qobject_cast<TvDBDComplexFloatObject *>(obj)) {
    if (!complex->MoveFocusTo() || complex->MoveFocusTo() == obj)
      break;
    obj = complex->MoveFocusTo();
  }
  if (obj)
    FFocusedRectL = obj->ObjRectL();
}

void TvDBDesignWindow::focusInEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusInEvent(event);
  RefreshFocusFrame();
}

void TvDBDesignWindow::focusOutEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusOutEvent(event);
  FFocusedRectVisible = false;
  HideHint();
}

void TvDBDesignWindow::UpdateCursor() {
  viewport()->setCursor(CursorForMode(FMouseMode, FHit, FReadOnly));
}

// Shows the mode's cursor as if the pointer were over no object, whatever FHit still holds.
void TvDBDesignWindow::ResetCursor() {
  viewport()->setCursor(CursorForMode(FMouseMode, htTOutSide, FReadOnly));
}

// ---------------------------------------------------------------------------
// Hints

bool TvDBDesignWindow::HintShown() const {
  return FHint->isVisible();
}

bool TvDBDesignWindow::HintPending() const {
  return FHintDelay->isActive();
}

// Stops the pending hint as well as the visible one, so a hint cannot pop up after the key press
// or click that called this.
void TvDBDesignWindow::HideHint() {
  FHintDelay->stop();
  FHintHide->stop();
  if (FHint->isVisible())
    FHint->hide();
}

// Shows the hint of the object under the pointer, provided the window has the focus and the
// pointer is still inside. The position is that of the last move seen by mouseMoveEvent.
void TvDBDesignWindow::HintDelayElapsed() {
  FHintDelay->stop();
  if (!hasFocus() || FHit == htTOutSide || !FPage || !FPage->CurrentObject())
    return;
  const QPoint cursor = FLastPointD;
  if (!FPointerInside || !viewport()->rect().contains(cursor))
    return;
  QString text = FPage->CurrentObject()->Hint();
  // The pair is replaced before the lone carriage return; the other way round, each Windows line
  // end would become two breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (text.isEmpty())
    return;
  FHint->setText(text);
  FHint->setMaximumWidth(200);
  FHint->adjustSize();
  FHint->move(viewport()->mapToGlobal(cursor) + QPoint(5, 20));
  FHint->show();
  FHint->raise();
  FHintHide->start();
}

// ---------------------------------------------------------------------------
// Mouse

void TvDBDesignWindow::ForgetMouseOwner(TvDBDFloatObject *obj) {
  if (FMouseOwner == obj)
    FMouseOwner = nullptr;
  const qsizetype i = FMovingObjs.indexOf(obj);
  if (i >= 0) {
    FMovingObjs.removeAt(i);
    if (i < FMovingRects.size()) {
      FMovingRects.removeAt(i);
      FMovingRectsPaint.removeAt(i);
    }
  }
}

void TvDBDesignWindow::SelectionChanged() {
  if (OnSelectionChanged)
    OnSelectionChanged(this);
}

// Sets the mode and tells OnModeChanged. Several handlers assign FMouseMode directly for passing
// states such as a band or a move, and OnModeChanged does not hear of those.
void TvDBDesignWindow::SetMouseMode(TvDBDMouseMode value) {
  FMouseMode = value;
  viewport()->setCursor(CursorForMode(value, htTClient, FReadOnly));
  if (OnModeChanged)
    OnModeChanged(this);
  viewport()->update();
}

// Drops the adder, an unfinished move and the band. EndMoving comes before the mode is set,
// because it recognises a move by FMouseMode and repaints just in that case.
void TvDBDesignWindow::CancelMode() {
  if (FModel)
    FModel->SetAdder(nullptr);
  EndMoving(false);
  SetMouseMode(mmPoint);
  SetBand(TRect(), false);
  FMovingRectsVisible = false;
  FFocusedRectVisible = false;
  FAutoScroll->stop();
  viewport()->update();
}

void TvDBDesignWindow::SwitchToZoomRectMode() {
  CancelMode();
  SetMouseMode(mmZoomRect);
}

// Does nothing if the object is not a QMenu. popup() returns at once, so the menu's choice arrives
// later through its actions.
void TvDBDesignWindow::PopupMenu(QObject *menu, QPoint ptD) {
  if (auto *m = qobject_cast<QMenu *>(menu))
    m->popup(viewport()->mapToGlobal(ptD));
}

// Applies a click to the selection: Ctrl toggles the object, Shift extends from the last selected
// sibling, and a plain click selects it alone unless it already belongs to the selection. The page
// must be set.
void TvDBDesignWindow::ClickSelect(TvDBDFloatObject *obj, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) {
    obj->SetSelected(!obj->Selected());
    return;
  }
  if (modifiers & Qt::ShiftModifier) {
    // From the last selected sibling towards the clicked one, in the order
    // of their parent's children.
    TvDBDFloatObject *last =
        FPage->SelectionCount() > 0 ? FPage->GetSelection(FPage->SelectionCount() - 1) : nullptr;
    TvDBDComplexFloatObject *parent = obj->ParentObj();
    if (last && parent && last->ParentObj() == parent && last != obj) {
      int from = -1, to = -1;
      for (int i = 0; i < parent->ObjsCount(); ++i) {
        if (parent->GetObj(i) == last)
          from = i;
        if (parent->GetObj(i) == obj)
          to = i;
      }
      if (from >= 0 && to >= 0) {
        // Runs in either direction and stops before the clicked child. With children A to E, B
        // selected last and D clicked, it selects B and C, and the line after the block adds D.
        const int step = to > from ? 1 : -1;
        for (int i = from; i != to; i += step)
          parent->GetObj(i)->SetSelected(true);
      }
    }
    obj->SetSelected(true);
    return;
  }
  TvDBDComplexFloatObject *parent = obj->ParentObj();
  // An object already selected keeps the rest of the selection, so that pressing on one of several
  // selected boxes can drag them together.
  if (!obj->Selected() && (!parent || !parent->Selected()))
    FPage->UnselectAll();
  // A container and its items are not left selected side by side: the siblings and the parent are
  // cleared before the clicked item is selected.
  if (parent) {
    parent->SelectObjects(false);
    parent->SetSelected(false);
  }
  obj->SetSelected(true);
}

void TvDBDesignWindow::ButtonDown(QMouseEvent *event, bool doubleClick) {
  // Set before the early return, so the matching release is handled even if the page was busy at
  // the press.
  FMouseDownFlag = true;
  if (!FModel || !FPage || PageBusy())
    return;
  // A mode left over from earlier is reset here, but moving, the zoom rectangle and an adder's
  // mode survive the press.
  if (FMouseMode != mmMoving && FMouseMode != mmZoomRect && !FModel->Adder())
    FMouseMode = mmPoint;
  HideHint();
  const QPoint pD = event->position().toPoint();
  const QPoint pL = Scale()->DP2LP(pD);
  FMouseDownPointD = pD;
  FMouseDownPointL = pL;
  FMouseOldPointL = pL;
  TvDBDFloatObject *obj = nullptr;
  FHit = FPage->HitTest(this, pL, obj);
  FPage->SetCurrentObject(obj);
  const TMouseButton button = ButtonOf(event->button());
  const TShiftState shift = ShiftOf(event->modifiers(), event->buttons(), doubleClick);
  // An adder takes the whole click: focus and selection are not touched here. It may have been
  // freed when MouseDown returns, so it must not be used after that call.
  if (auto *adder = qobject_cast<TvDBDFloatObjectAdder *>(FModel->Adder())) {
    adder->MouseDown(this, event->button(), event->modifiers(), doubleClick, pL, pD, FHit);
    SelectionChanged();
    return;
  }
  FPage->SetFocusedObject(obj);
  RefreshFocusFrame();
  if (FMouseMode == mmPoint || FMouseMode == mmMoving) {
    if (!obj) {
      if (!(event->modifiers() & Qt::ShiftModifier))
        FPage->UnselectAll();
      FPage->MouseDown(this, button, shift, pL, pD, FHit);
    } else {
      if (obj->CanSelect())
        ClickSelect(obj, event->modifiers());
      // The right button never gives an object the mouse: its menu comes
      // on the button's release.
      if (!FMouseOwner && obj->CaptureMouse() && event->button() != Qt::RightButton) {
        FMouseOwner = obj;
        obj->MouseCaptured();
      }
      // MouseCaptured may have led to ForgetMouseOwner, so the owner is looked at again and the
      // object hit takes its place when there is none.
      TvDBDFloatObject *target = FMouseOwner ? FMouseOwner : obj;
      target->MouseDown(this, button, shift, pL, pD, FHit);
      if (doubleClick) {
        target->DblClick(this, button, shift, pL, pD, FHit);
        if (OnDblClick)
          OnDblClick(this, TopLevel(obj));
        // A mode the move handler ignores, so shaking the mouse before the button goes up starts
        // neither a band nor hover handling. The release sets mmPoint again.
        FMouseMode = mmNone;
      }
    }
    SelectionChanged();
  }
  if (doubleClick && !obj && OnDblClick)
    OnDblClick(this, nullptr);
  WindowInvalidate();
}

void TvDBDesignWindow::mousePressEvent(QMouseEvent *event) {
  setFocus();
  ButtonDown(event, false);
}

// Qt sends this in place of the second press, so it must do all a press does; the objects get
// MouseDown and then DblClick.
void TvDBDesignWindow::mouseDoubleClickEvent(QMouseEvent *event) {
  ButtonDown(event, true);
}

void TvDBDesignWindow::mouseMoveEvent(QMouseEvent *event) {
  if (!FModel || !FPage || PageBusy())
    return;
  const QPoint pD = event->position().toPoint();
  const QPoint pL = Scale()->DP2LP(pD);
  // Kept for the hint timer and for AutoScrollStep, which both run without an event of their own.
  // It is set before the early return below, so it stays current even if the logical point is the
  // same.
  FLastPointD = pD;
  FPointerInside = viewport()->rect().contains(pD);
  FModel->SetLastMousePointL(pL);
  if (pL == FMouseOldPointL)
    return;
  HideHint();
  FHintDelay->start();
  const bool left = event->buttons() & Qt::LeftButton;
  // A press on empty ground becomes a selection band once the pointer has gone more than 4 pixels
  // in either direction; smaller jitter remains a click.
  if (FMouseMode == mmPoint && left && !FMouseOwner && FMouseDownFlag &&
      (std::abs(pD.x() - FMouseDownPointD.x()) > 4 || std::abs(pD.y() - FMouseDownPointD.y()) > 4)) {
    FMouseMode = mmSelection;
    SetBand(TRect(FMouseDownPointL.x(), FMouseDownPointL.y(), FMouseDownPointL.x(),
                  FMouseDownPointL.y()),
            true);
  }
  const TShiftState shift = ShiftOf(event->modifiers(), event->buttons(), false);
  switch (FMouseMode) {
  case mmPoint: {
    TvDBDFloatObject *previous = FPage->CurrentObject();
    if (TvDBDFloatObject *target = FMouseOwner ? FMouseOwner : previous)
      target->MouseMove(this, shift, pL, pD, FHit);
    if (FMouseMode != mmPoint)
      break; // the object started moving
    TvDBDFloatObject *obj = nullptr;
    const TObjectHitTest hit = FPage->HitTest(this, pL, obj);
    if (obj) {
      if (obj != previous || hit != FHit) {
        // The old object is told with the old FHit, so that field must not be overwritten until
        // after this call.
        if (previous)
          previous->LeaveHit(this, pL, FHit);
        FPage->SetCurrentObject(obj);
        FHit = hit;
        UpdateCursor();
      }
      if (!FMouseOwner)
        obj->MouseMove(this, shift, pL, pD, hit);
    } else {
      FPage->SetCurrentObject(nullptr);
      if (previous)
        previous->LeaveHit(this, pL, FHit);
      FHit = htTOutSide;
      ResetCursor();
    }
    break;
  }
  case mmMoving:
    MoveOutlinesTo(pL);
    break;
  case mmHandFree:
  case mmHandGrab:
    UpdateCursor();
    break;
  case mmSelection:
  case mmZoomRect:
    // The zoom rectangle mode is on before any button is pressed, so there the band is drawn just
    // while one is down. The corners are sorted, which lets the user drag in any direction.
    if (FMouseMode == mmSelection || FMouseDownFlag) {
      const int l = std::min(FMouseDownPointL.x(), pL.x()), t = std::min(FMouseDownPointL.y(), pL.y());
      const int r = std::max(FMouseDownPointL.x(), pL.x()), b = std::max(FMouseDownPointL.y(), pL.y());
      SetBand(TRect(l, t, r, b), true);
    }
    break;
  default:
    break;
  }
  if (left && FMouseDownFlag) {
    const QSize client = viewport()->size();
    if (pD.x() < 10 || pD.x() > client.width() - 10 || pD.y() < 10 || pD.y() > client.height() - 10)
      if (!FAutoScroll->isActive())
        FAutoScroll->start();
  }
  FMouseOldPointL = pL;
  // A relation dragged by the mouse can change its line anywhere in the window, so everything is
  // redrawn. The comparison is with these exact class names.
  if (FMouseOwner && (FMouseOwner->ClassName() == QLatin1String("TvDBDRelation") ||
                      FMouseOwner->ClassName() == QLatin1String("TvDBDVirtualRelation")))
    WindowInvalidate();
}

bool TvDBDesignWindow::AutoScrolling() const {
  return FAutoScroll->isActive();
}

// One timer step: replays a move at the last pointer position, then scrolls. Since the step before
// shifted the origin, the same pixel now means another logical point, so the band or the outlines
// grow although the mouse rests. It stops when the pointer is back inside the 10 pixel border or
// the button is up.
void TvDBDesignWindow::AutoScrollStep() {
  // The last pointer position: while a button is held the window gets
  // the moves also outside it.
  const QPoint cursor = FLastPointD;
  const QRect inner = viewport()->rect().adjusted(10, 10, -10, -10);
  if (inner.contains(cursor) || !FMouseDownFlag || !FPage) {
    FAutoScroll->stop();
    return;
  }
  const int dx = AutoScrollDistance(cursor.x(), viewport()->width());
  const int dy = AutoScrollDistance(cursor.y(), viewport()->height());
  if (dx == 0 && dy == 0)
    return;
  // The band or the outlines follow the pointer over the scrolled page.
  QMouseEvent move(QEvent::MouseMove, QPointF(cursor), QPointF(viewport()->mapToGlobal(cursor)),
                   Qt::NoButton, Qt::LeftButton, QApplication::keyboardModifiers());
  mouseMoveEvent(&move);
  ScrollBy(horizontalScrollBar(), dx);
  ScrollBy(verticalScrollBar(), dy);
}

// Begins a move of the page's moving objects. Only outlines are shifted until EndMoving(true); the
// objects stay where they are. Undo items are taken now, before anything changes, and grouped in
// one single operation.
void TvDBDesignWindow::StartMoving() {
  if (!FPage || !FModel)
    return;
  FMouseMode = mmMoving;
  FPage->GetMovingObjects(FMovingObjs);
  FMovingRects.clear();
  FMovingRectsPaint.clear();
  // Read once, so that the single operation is switched off exactly when it was switched on.
  const bool undo = !FModel->UndoBlocked();
  if (undo)
    FModel->SetSingleOperation(true);
  try {
    for (TvDBDFloatObject *obj : std::as_const(FMovingObjs)) {
      const bool connector = qobject_cast<TvDBDConnector *>(obj) != nullptr;
      // Connectors get entries too, with a false paint flag, so that the three lists keep the same
      // indices.
      FMovingRects << obj->ObjRectL();
      FMovingRectsPaint << (!connector && obj->DrawMovementRect());
      if (undo && !connector)
        FModel->AddUndoItem(obj, false);
    }
  } catch (...) {
    if (undo)
      FModel->SetSingleOperation(false);
    throw;
  }
  if (undo)
    FModel->SetSingleOperation(false);
  bool first = true;
  for (int i = 0; i < FMovingRects.size(); ++i) {
    if (qobject_cast<TvDBDConnector *>(FMovingObjs[i]))
      continue;
    FMovingRectL = first ? FMovingRects[i] : FMovingRectL.United(FMovingRects[i]);
    first = false;
  }
  if (first)
    FMovingRectL = TRect();
  const TvDBDCustomModelOptions *options = FPage->Options();
  if (options->SnapToGrid()) {
    // The box around all outlines is put on the grid as a whole, which keeps the objects'
    // distances: a corner at 13, 27 on a grid of 10 shifts everything by -3, +3.
    const QPoint shift(GridShift(FMovingRectL.Left, options->GridXSize()),
                       GridShift(FMovingRectL.Top, options->GridYSize()));
    for (TRect &r : FMovingRects)
      r = r.Offset(shift);
    FMovingRectL = FMovingRectL.Offset(shift);
  }
  // Where in the box the mouse took hold, measured after the snap. MoveOutlinesTo keeps this point
  // under the pointer.
  FMovingPointL = FMouseDownPointL - FMovingRectL.TopLeft();
  if (FMouseDownFlag) {
    FMovingRectsVisible = true;
    viewport()->update(OutlinesRegion());
  }
}

// Moves the outlines so that the grip follows the pointer, within the page's area and on its grid.
// The distance is counted from the outlines' present place: box left 10, grip 5 and pointer 38
// give dx = 23, before limits and grid. A move too small to reach the next grid line changes
// nothing.
void TvDBDesignWindow::MoveOutlinesTo(QPoint ptL) {
  int dx = ptL.x() - FMovingRectL.Left - FMovingPointL.x();
  int dy = ptL.y() - FMovingRectL.Top - FMovingPointL.y();
  TvDBDCustomModelPage *current = FModel->CurrentPage() ? FModel->CurrentPage() : FPage;
  const TRect area = current->Options()->MaxAreaRect();
  const TRect &r = FMovingRectL;
  if (r.Left + dx < area.Left)
    dx = area.Left - r.Left;
  else if (r.Right + dx > area.Right)
    dx = area.Right - r.Right;
  if (r.Top + dy < area.Top)
    dy = area.Top - r.Top;
  else if (r.Bottom + dy > area.Bottom)
    dy = area.Bottom - r.Bottom;
  // With snapping the box's corner lands on the grid (no grid: no snap).
  dx = current->AlignToGridLX(r.Left + dx) - r.Left;
  dy = current->AlignToGridLY(r.Top + dy) - r.Top;
  if ((dx == 0 && dy == 0) || !FMouseDownFlag)
    return;
  QRegion changed = OutlinesRegion();
  for (TRect &outline : FMovingRects)
    outline = outline.Offset(dx, dy);
  FMovingRectL = FMovingRectL.Offset(dx, dy);
  changed += OutlinesRegion();
  viewport()->update(changed);
}

// Ends a move and empties its lists; apply decides whether the objects go to their outlines.
// Outside mmMoving it just clears the lists, which is why CancelMode and SetPage can call it at
// any time.
void TvDBDesignWindow::EndMoving(bool apply) {
  if (FMouseMode != mmMoving) {
    FMovingRects.clear();
    FMovingRectsPaint.clear();
    FMovingObjs.clear();
    return;
  }
  FMouseMode = mmPoint;
  FMovingRectsVisible = false;
  if (apply && FPage) {
    // Updates stay open until all objects have moved, so none is closed while the others are still
    // in their old places. If one fails, those already opened are closed before the error goes on.
    QList<TvDBDFloatObject *> opened;
    try {
      for (int i = 0; i < FMovingObjs.size() && i < FMovingRects.size(); ++i) {
        TvDBDFloatObject *obj = FMovingObjs[i];
        if (qobject_cast<TvDBDConnector *>(obj))
          continue; // a connector follows its ends
        obj->BeginUpdate();
        opened << obj;
        // The base point need not be the top left corner, so the difference between outline and
        // object is added to it instead of the corner being assigned.
        const QPoint shift = FMovingRects[i].TopLeft() - obj->ObjRectL().TopLeft();
        if (!shift.isNull()) {
          obj->SetBasePointL(obj->BasePointL() + shift);
          obj->MarkMoved();
        }
      }
    } catch (...) {
      for (TvDBDFloatObject *obj : std::as_const(opened))
        obj->EndUpdate();
      throw;
    }
    for (TvDBDFloatObject *obj : std::as_const(opened))
      obj->EndUpdate();
    FPage->UpdateAreaRect();
  }
  FMovingRects.clear();
  FMovingRectsPaint.clear();
  FMovingObjs.clear();
  WindowInvalidate();
}

// Moves the selection at once, without outlines. All or nothing: if a single object would leave
// the area, nothing moves and false is returned, so the objects keep their distances.
bool TvDBDesignWindow::MoveSelectionBy(QPoint stepL) {
  if (!FPage || !FModel)
    return false;
  QList<TvDBDFloatObject *> moving;
  FPage->GetMovingObjects(moving);
  const TRect area = FPage->Options()->MaxAreaRect();
  for (TvDBDFloatObject *obj : std::as_const(moving)) {
    if (qobject_cast<TvDBDConnector *>(obj))
      continue;
    const TRect r = obj->ObjRectL().Offset(stepL);
    if (!area.Contains(r.TopLeft()) || !area.Contains(QPoint(r.Right - 1, r.Bottom - 1)))
      return false;
  }
  // The previous state is put back at the end, so a call from within a larger single operation
  // does not end that one early.
  const bool single = FModel->SingleOperation();
  if (!FModel->UndoBlocked())
    FModel->SetSingleOperation(true);
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(FPage);
    for (TvDBDFloatObject *obj : std::as_const(moving)) {
      if (qobject_cast<TvDBDConnector *>(obj))
        continue;
      if (!FModel->UndoBlocked())
        FModel->AddUndoItem(obj, false);
      TvDBDUpdateBracket<TvDBDFloatObject> box(obj);
      obj->SetBasePointL(obj->BasePointL() + stepL);
      obj->MarkMoved();
    }
  }
  FModel->SetSingleOperation(single);
  WindowInvalidate();
  return true;
}

void TvDBDesignWindow::mouseReleaseEvent(QMouseEvent *event) {
  if (!FMouseDownFlag)
    return;
  FMouseDownFlag = false;
  if (!FModel || !FPage)
    return;
  const QPoint pD = event->position().toPoint();
  const QPoint pL = Scale()->DP2LP(pD);
  // Copied before SetBand clears the field; selecting and zooming below need it.
  const TRect band = FSelectionRectL;
  SetBand(TRect(), false);
  FMovingRectsVisible = false;
  FAutoScroll->stop();
  switch (FMouseMode) {
  case mmSelection:
    // Both corners inside, the band's right and bottom edges outside.
    FPage->SelectInRect(band);
    SelectionChanged();
    break;
  case mmMoving:
    // Applied before the objects get MouseUp, so they already stand at their new places then.
    EndMoving(true);
    break;
  case mmZoomRect:
    ZoomToRect(band, false);
    FModel->SetAdder(nullptr);
    break;
  default:
    break;
  }
  const TMouseButton button = ButtonOf(event->button());
  const TShiftState shift = ShiftOf(event->modifiers(), event->buttons(), false);
  TvDBDFloatObject *current = FPage->CurrentObject();
  if (!FMouseOwner) {
    if (current)
      current->MouseUp(this, button, shift, pL, pD, FHit);
    else
      FPage->MouseUp(this, button, shift, pL, pD, FHit);
  } else {
    TvDBDFloatObject *owner = FMouseOwner;
    owner->MouseUp(this, button, shift, pL, pD, FHit);
    // MouseUp can remove the object, and ForgetMouseOwner then clears FMouseOwner. The local
    // pointer is used again only if the field still names it.
    if (FMouseOwner == owner)
      owner->MouseReleased();
    FMouseOwner = nullptr;
  }
  if (event->button() == Qt::RightButton && OnContextMenu)
    OnContextMenu(this, TopLevel(FPage ? FPage->CurrentObject() : nullptr),
                  event->globalPosition().toPoint());
  // Zoom rectangle mode and an adder's mode stay on for the next drag or click.
  if (!FModel->Adder() && FMouseMode != mmZoomRect)
    FMouseMode = mmPoint;
  ResetCursor();
  WindowInvalidate();
  if (OnMouseUp)
    OnMouseUp(this, pD);
}

void TvDBDesignWindow::wheelEvent(QWheelEvent *event) {
  // Accepted in every case, so the wheel does not go on to scroll a parent widget.
  event->accept();
  if (!FModel || !FPage)
    return;
  const int delta = event->angleDelta().y();
  if (delta == 0)
    return;
  const bool up = delta > 0;
  // The modifiers must match exactly: Ctrl zooms, none scrolls up and down, Shift sideways, and
  // any other combination leaves the view where it is.
  if (event->modifiers() == Qt::ControlModifier) {
    const int zoom = std::clamp(WheelZoomStep(Zoom(), up), FZoomMin, FZoomMax);
    if (zoom != Zoom()) {
      FFocusedRectVisible = false;
      // The logical point under the pointer stays under it.
      const QPoint pD = event->position().toPoint();
      const QPoint pL = Scale()->DP2LP(pD);
      SetZoom(zoom);
      TvDBDScalingSystem *s = Scale();
      const QPoint now = s->LP2DP(pL);
      // If the point was at x = 200 and lies at 260 after zooming, the origin moves on by 60 and
      // the point is back at 200. The logical point therefore has to be taken before SetZoom.
      SetOrigin(s->XOrgD() + now.x() - pD.x(), s->YOrgD() + now.y() - pD.y());
    }
  } else if (event->modifiers() == Qt::NoModifier) {
    ScrollBy(verticalScrollBar(), (up ? -1 : 1) * (height() / 6));
  } else if (event->modifiers() == Qt::ShiftModifier) {
    ScrollBy(horizontalScrollBar(), (up ? -1 : 1) * (width() / 6));
  }
  WindowInvalidate();
}

void TvDBDesignWindow::keyPressEvent(QKeyEvent *event) {
  HideHint();
  if (!FModel || !FPage) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  // Keys of the numeric keypad carry a modifier of their own; without removing it they would match
  // none of the three cases.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool none = mods == Qt::NoModifier, shift = mods == Qt::ShiftModifier,
             ctrl = mods == Qt::ControlModifier;
  QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
  const TvDBDCustomModelOptions *options = FPage->Options();
  const bool snap = options->SnapToGrid();
  // Logical units: one grid cell while snapping, else 10. A grid size of 0 would make the arrow
  // keys do nothing, hence the second test.
  const int stepX = snap && options->GridXSize() > 0 ? options->GridXSize() : 10;
  const int stepY = snap && options->GridYSize() > 0 ? options->GridYSize() : 10;
  QPoint step;
  switch (event->key()) {
  case Qt::Key_Escape:
    CancelMode();
    break;
  case Qt::Key_PageUp:
    if (none)
      ScrollBy(v, -v->pageStep());
    else if (shift)
      ScrollBy(h, -h->pageStep());
    else if (ctrl) {
      // setValue keeps within the bar's range, so an area that starts above 0 goes to its own
      // start.
      h->setValue(0);
      v->setValue(0);
    }
    break;
  case Qt::Key_PageDown:
    if (none)
      ScrollBy(v, v->pageStep());
    else if (shift)
      ScrollBy(h, h->pageStep());
    else if (ctrl) {
      // The bars' maximum already stands a page before the area's end.
      h->setValue(h->maximum());
      v->setValue(v->maximum());
    }
    break;
  case Qt::Key_End:
    if (none)
      v->setValue(v->maximum());
    else if (shift)
      h->setValue(h->maximum());
    break;
  case Qt::Key_Home:
    if (none)
      v->setValue(0);
    else if (shift)
      h->setValue(0);
    break;
  case Qt::Key_Left:
    step = QPoint(-stepX, 0);
    break;
  case Qt::Key_Right:
    step = QPoint(stepX, 0);
    break;
  case Qt::Key_Up:
    step = QPoint(0, -stepY);
    break;
  case Qt::Key_Down:
    step = QPoint(0, stepY);
    break;
  case Qt::Key_A:
    if (ctrl) {
      FPage->SelectAll();
      SelectionChanged();
    }
    break;
  default:
    break;
  }
  if (!step.isNull()) {
    // With a selection the arrows move it, and a move that would leave the area is simply not
    // made; without one they scroll by 40 pixels.
    if (FPage->SelectionCount() > 0)
      MoveSelectionBy(step);
    else if (step.x())
      ScrollBy(h, step.x() > 0 ? 40 : -40);
    else
      ScrollBy(v, step.y() > 0 ? 40 : -40);
  }
  WindowInvalidate();
}

void TvDBDesignWindow::keyReleaseEvent(QKeyEvent *event) {
  HideHint();
  QAbstractScrollArea::keyReleaseEvent(event);
  if (FModel && FPage)
    WindowInvalidate();
}

bool TvDBDesignWindow::viewportEvent(QEvent *event) {
  switch (event->type()) {
  case QEvent::ToolTip:
    return true; // the window shows its own hints
  case QEvent::Leave:
    FPointerInside = false;
    HideHint();
    break;
  default:
    break;
  }
  // The base class passes paint, mouse and wheel events of the viewport on to the handlers above,
  // so an event swallowed here would not reach them.
  return QAbstractScrollArea::viewportEvent(event);
}
