/*
 * Manages one page of a diagram: its objects, their selection and focus, a view port for each
 * window, and painting to screen, image or picture. FObjects runs from front to back, so hit
 * testing starts at index 0 while painting starts at the end. Normal painting goes through the
 * back buffer shared by the model's pages; the image and picture exports use print mode and paint
 * straight to their target. Update brackets put off measuring the covered area until the outermost
 * one closes, and the model's own bracket holds it back in the same way.
 */
#include "designer/engine/vDBDClasses.h"
#include "designer/engine/vDBDUpdateBracket.h"

#include <QPainter>
#include <QPicture>
#include <QSet>

#include <algorithm>
#include <cmath>

TvDBDPageViewPort::TvDBDPageViewPort(TvDBDCustomModelPage *APage, TvDBDDesignView *AWindow)
    : FPage(APage), FForWindow(AWindow), FWindowName(AWindow ? AWindow->Name() : QString()) {
  FScale.SetZoom(AWindow ? AWindow->DefZoom() : 100);
}

// Builds a view port for a window known only by name, with its zoom and origin given. GetViewPort
// binds it when a window of that name asks.
TvDBDPageViewPort::TvDBDPageViewPort(TvDBDCustomModelPage *APage, const QString &AWindowName,
                                     int AZoom, int AXOrg, int AYOrg)
    : FPage(APage), FForWindow(nullptr), FWindowName(AWindowName) {
  FScale.SetZoom(AZoom);
  FScale.SetXOrgD(AXOrg);
  FScale.SetYOrgD(AYOrg);
}

void TvDBDPageViewPort::UpdateScrollBars() {
  if (FForWindow)
    FForWindow->UpdateScrollBars();
}

// ---------------------------------------------------------------------------
// Life

TvDBDCustomModelPage::TvDBDCustomModelPage(TvDBDCustomModel *AModel, int APageIndex,
                                           const OptionsFactory &optionsClass)
    : FModel(AModel), FObjGUID(NewObjGUID()) {
  FOptions = optionsClass ? optionsClass(AModel, this)
                          : std::make_unique<TvDBDCustomModelOptions>(AModel, this);
  UpdateAreaRect();
  SetName(QStringLiteral("New page"));
  // Registration comes last, so the model's handlers meet a page that already has options and a
  // name. The name handler has by then run for a page not yet in the list.
  FModel->RegisterPage(this, APageIndex);
}

TvDBDCustomModelPage::~TvDBDCustomModelPage() {
  // The objects go first, while the page is still registered, because they sign off through both
  // the page and the model.
  Clear();
  FModel->UnregisterPage(this);
}

void TvDBDCustomModelPage::Clear() {
  TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(this);
  // Relies on a freed object taking itself out of FObjects; otherwise the loop would not end.
  while (FObjects.Count() > 0)
    TvDBDFloatObject::Free(GetObject(0));
}

void TvDBDCustomModelPage::SetName(const QString &value) {
  if (value == FName)
    return;
  FName = value;
  if (FModel->OnPageNameChanged)
    FModel->OnPageNameChanged(this);
}

void TvDBDCustomModelPage::MouseDown(TvDBDDesignView *sender, TMouseButton, TShiftState, QPoint,
                                     QPoint, TObjectHitTest) {
  sender->WindowInvalidate();
}

void TvDBDCustomModelPage::MouseUp(TvDBDDesignView *sender, TMouseButton, TShiftState, QPoint,
                                   QPoint, TObjectHitTest) {
  sender->WindowInvalidate();
}

// ---------------------------------------------------------------------------
// Objects

void TvDBDCustomModelPage::RegisterFloatObject(TvDBDFloatObject *obj) {
  FFloatObjects.Add(obj);
  FModel->RegisterFloatObject(obj);
}

void TvDBDCustomModelPage::UnregisterFloatObject(TvDBDFloatObject *obj) {
  // Every place that may still point to the object is cleared here: the lists, the focus, the
  // current object and the mouse owner of each window showing this page. A new member that holds
  // an object pointer must be cleared here too.
  FFloatObjects.Remove(obj);
  FSelectedObjs.Remove(obj);
  // Goes through the setter so that the windows refresh their focus frame as well.
  if (FFocusedObject == obj)
    SetFocusedObject(nullptr);
  if (FCurrentObj == obj)
    FCurrentObj = nullptr;
  for (int i = 0; i < FModel->WindowsCount(); ++i)
    if (FModel->GetDesignWindow(i)->Page() == this)
      FModel->GetDesignWindow(i)->ForgetMouseOwner(obj);
  FModel->UnregisterFloatObject(obj);
}

void TvDBDCustomModelPage::RegisterObject(TvDBDFloatObject *obj) {
  FObjects.Add(obj);
  FModel->RegisterObject(obj);
}

void TvDBDCustomModelPage::UnregisterObject(TvDBDFloatObject *obj) {
  FModel->UnregisterObject(obj);
  FObjects.Remove(obj);
}

void TvDBDCustomModelPage::SetObjectOrder(const QList<TvDBDFloatObject *> &order) {
  // Each listed object moves to the next place from the front, and the others keep their order
  // behind them. For A B C D, the order D, B gives first D A B C and then D B A C.
  int next = 0;
  for (TvDBDFloatObject *obj : order) {
    const int index = FObjects.IndexOf(obj);
    if (index < next)
      continue; // not on the page, or listed twice
    FObjects.Move(index, next++);
  }
}

// Matches the start of the text, so "Ord" finds "Orders". The frontmost match wins, and hidden
// objects are searched too.
TvDBDFloatObject *TvDBDCustomModelPage::FindObject(const QString &aName, bool aCaseSens) const {
  for (int i = 0; i < FObjects.Count(); ++i)
    if (GetObject(i)->Text().startsWith(aName, aCaseSens ? Qt::CaseSensitive : Qt::CaseInsensitive))
      return GetObject(i);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Selection

int TvDBDCustomModelPage::AddObjToSelection(TvDBDFloatObject *obj) {
  // An object already listed keeps its place, and its index is returned without selecting it
  // again.
  const int index = FSelectedObjs.IndexOf(obj);
  if (index >= 0)
    return index;
  FSelectedObjs.Add(obj);
  obj->SetSelected(true);
  return FSelectedObjs.IndexOf(obj);
}

// Changes only the list and leaves the object's own selected flag alone, unlike AddObjToSelection.
void TvDBDCustomModelPage::AddToSelectionList(TvDBDFloatObject *obj) {
  FSelectedObjs.Add(obj);
}

int TvDBDCustomModelPage::RemoveObjFromSelectionList(TvDBDFloatObject *obj) {
  return FSelectedObjs.Remove(obj);
}

void TvDBDCustomModelPage::SelectAll() {
  // Selecting changes no order, so one ordered pass selects what a rescan
  // from the start after each object would, in the same order. The page's
  // bracket recomputes the area and repaints once, not once per object.
  // Objects taken off the picture (kept for Undo) are not selected: the
  // commands on the selection would move or count them out of sight.
  TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(this);
  // Complex objects are selected in a first pass so that they come before the rest; the second
  // pass meets them already selected.
  for (int i = 0; i < FObjects.Count(); ++i)
    if (qobject_cast<TvDBDComplexFloatObject *>(GetObject(i)) && GetObject(i)->Visible())
      GetObject(i)->SetSelected(true);
  for (int i = 0; i < FObjects.Count(); ++i)
    if (GetObject(i)->Visible())
      GetObject(i)->SetSelected(true);
}

// Takes an object out of the selection: unselects it, or drops it from the
// list when it was listed without being selected.
static void Unselect(TvDBDCustomModelPage *page, TvDBDFloatObject *obj) {
  // Each call has to shorten the selection list, since both loops in UnselectAll count on it to
  // end.
  if (obj->Selected())
    obj->SetSelected(false);
  else
    page->RemoveObjFromSelectionList(obj);
}

void TvDBDCustomModelPage::UnselectAll() {
  // Removal moves the last entry into the freed place; the entries before
  // the scan position are never complex, so staying at the position visits
  // the complex objects in the order a rescan from the start would.
  TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(this);
  for (int i = 0; i < FSelectedObjs.Count();) {
    TvDBDFloatObject *obj = GetSelection(i);
    if (qobject_cast<TvDBDComplexFloatObject *>(obj))
      Unselect(this, obj);
    else
      ++i;
  }
  // Taking the last entry each time means that no other entry has to move into a gap.
  while (FSelectedObjs.Count() > 0)
    Unselect(this, GetSelection(FSelectedObjs.Count() - 1));
}

void TvDBDCustomModelPage::SelectInRect(const TRect &rectL) {
  for (int i = 0; i < FObjects.Count(); ++i) {
    TvDBDFloatObject *obj = GetObject(i);
    const TRect r = obj->ObjRectL();
    // Both corners must lie inside, so an object that is only partly covered is not taken. What
    // was selected before stays selected.
    if (!obj->Selected() && obj->Visible() && rectL.Contains(r.TopLeft()) &&
        rectL.Contains(r.BottomRight()))
      obj->SetSelected(true);
  }
}

void TvDBDCustomModelPage::GetMovingObjects(QList<TvDBDFloatObject *> &list) const {
  list.clear();
  QSet<TvDBDFloatObject *> listed;
  for (int i = 0; i < FSelectedObjs.Count(); ++i) {
    TvDBDFloatObject *obj = GetSelection(i);
    // Climbs to the nearest parent that can move. Several selected parts of one object lead to the
    // same parent, which is listed once so that it is not moved twice. An object with no movable
    // parent drops out.
    while (obj && !obj->CanMove())
      obj = obj->ParentObj();
    if (obj && obj->Visible() && !listed.contains(obj)) {
      listed.insert(obj);
      list.append(obj);
    }
  }
  // The connectors are gathered over the whole list first, because the two ends may belong to
  // different moving objects. One with a single moving end is not added.
  QList<TvDBDConnector *> begins, ends;
  for (TvDBDFloatObject *obj : std::as_const(list)) {
    obj->GetBeginConnectors(begins);
    obj->GetEndConnectors(ends);
  }
  // A connector whose both ends move moves with them.
  const QSet<TvDBDConnector *> endSet(ends.cbegin(), ends.cend());
  QSet<TvDBDConnector *> added;
  for (TvDBDConnector *c : std::as_const(begins))
    if (endSet.contains(c) && !added.contains(c)) {
      added.insert(c);
      list.append(c);
    }
}

void TvDBDCustomModelPage::SetFocusedObject(TvDBDFloatObject *value) {
  if (value == FFocusedObject)
    return;
  FFocusedObject = value;
  // Only the outermost parent is looked for in FObjects, and index 0 is the front. If it is not
  // listed there, or is already first, nothing moves.
  if (value && FOptions->BringFocusedToFront()) {
    TvDBDFloatObject *top = value;
    while (top->ParentObj())
      top = top->ParentObj();
    const int index = FObjects.IndexOf(top);
    if (index > 0)
      FObjects.Move(index, 0);
  }
  for (int i = 0; i < FModel->WindowsCount(); ++i)
    if (FModel->GetDesignWindow(i)->Page() == this)
      FModel->GetDesignWindow(i)->RefreshFocusFrame();
}

TObjectHitTest TvDBDCustomModelPage::HitTest(TvDBDDesignView *window, QPoint ptL,
                                             TvDBDFloatObject *&obj) const {
  obj = nullptr;
  // Goes through priorities and indexes in the reverse of the painting order, so the object seen
  // on top is hit first. CalcHit may report an object other than the candidate itself, such as one
  // of its parts.
  for (int priority = 1; priority >= -1; --priority)
    for (int i = 0; i < FObjects.Count(); ++i) {
      TvDBDFloatObject *candidate = GetObject(i);
      if (candidate->DrawPriority() != priority || !candidate->Visible())
        continue;
      TvDBDFloatObject *hitObj = nullptr;
      const TObjectHitTest hit = candidate->CalcHit(window, ptL, hitObj);
      if (hit != htTOutSide) {
        obj = hitObj;
        return hit;
      }
    }
  return htTOutSide;
}

// ---------------------------------------------------------------------------
// Grid, updates

static int AlignToGrid(int v, int grid) {
  // No grid (size 0) leaves the value as it is.
  if (grid <= 0)
    return v;
  const int r = v % grid;
  if (r == 0)
    return v;
  // For a positive v this rounds to the nearest grid line, and an exact half goes down: with grid
  // 10, 13 and 15 give 10, and 16 gives 20.
  return r > grid / 2 ? v - r + grid : v - r;
}

int TvDBDCustomModelPage::AlignToGridLX(int x) const {
  return FOptions->SnapToGrid() ? AlignToGrid(x, FOptions->GridXSize()) : x;
}

int TvDBDCustomModelPage::AlignToGridLY(int y) const {
  return FOptions->SnapToGrid() ? AlignToGrid(y, FOptions->GridYSize()) : y;
}

void TvDBDCustomModelPage::EndUpdate() {
  // If the model is still updating, UpdateAreaRect does nothing here and the model's EndUpdate
  // measures the page later.
  if (FUpdating > 0 && --FUpdating == 0 && !FModel->Destroying()) {
    UpdateAreaRect();
    Invalidate();
  }
}

bool TvDBDCustomModelPage::IsUpdating() const {
  return FUpdating >= 1 || FModel->IsUpdating();
}

void TvDBDCustomModelPage::Invalidate() {
  // A page that is not current has no window to repaint.
  if (FModel->CurrentPage() != this)
    return;
  for (int i = 0; i < FModel->WindowsCount(); ++i)
    if (FModel->GetDesignWindow(i)->Page() == this)
      FModel->GetDesignWindow(i)->WindowInvalidate();
}

void TvDBDCustomModelPage::UpdateAreaRect() {
  if (IsUpdating())
    return;
  TRect area;
  for (int i = 0; i < FObjects.Count(); ++i) {
    const TRect r = GetObject(i)->ObjRectL();
    // The first rectangle is taken as it is, so that the default one never enters the union.
    // Rectangles (100,100,200,150) and (300,50,400,120) give (100,50,400,150). Hidden objects
    // count as well.
    area = i == 0 ? r : area.United(r);
  }
  FAreaRect = area;
}

void TvDBDCustomModelPage::RefreshObjects() {
  for (int i = 0; i < FObjects.Count(); ++i) {
    // The mark is set while the object's own bracket is open, so it is in place when the bracket
    // closes at the end of each turn.
    TvDBDUpdateBracket<TvDBDFloatObject> bracket(GetObject(i));
    GetObject(i)->MarkPageSettingsChanged();
  }
  Invalidate();
}

// Finds the view port in three steps: one already bound to the window, then an unbound one with
// the window's name, which keeps its zoom and origin, and last a new one. The page owns them all,
// so the returned pointer must not be deleted.
TvDBDPageViewPort *TvDBDCustomModelPage::GetViewPort(TvDBDDesignView *window) {
  for (auto &viewPort : FViewPorts)
    if (viewPort->ForWindow() == window)
      return viewPort.get();
  for (auto &viewPort : FViewPorts)
    if (window && !viewPort->ForWindow() && viewPort->Name() == window->Name()) {
      viewPort->SetForWindow(window);
      return viewPort.get();
    }
  FViewPorts.push_back(std::make_unique<TvDBDPageViewPort>(this, window));
  return FViewPorts.back().get();
}

// ---------------------------------------------------------------------------
// Drawing

int TvDBDCustomModelPage::DrawTo(QPainter &painter, const QRegion &clipRgn,
                                 const TvDBDScalingSystem &scale, TvdPaintMode mode,
                                 const QList<TvDBDFloatObject *> *objList) {
  if (clipRgn.isEmpty())
    return 0;
  const QRect box = clipRgn.boundingRect();
  // Print mode paints straight onto the given painter, without the pixel buffer and clipped to the
  // region. The painter's state is restored for the caller.
  if (mode != pmNormal) {
    painter.save();
    painter.setClipRegion(clipRgn, Qt::IntersectClip);
    TvDBDCanvas canvas(&painter, FModel->ScreenDpi());
    const int count = DrawContent(canvas, clipRgn, nullptr, scale, mode, objList);
    painter.restore();
    return count;
  }
  // The model's back buffer only grows.
  QImage &bitmap = FModel->BufBitmap();
  const int w = box.width() + 1, h = box.height() + 1;
  // Each side grows on its own: an 800 by 600 bitmap asked for 500 by 700 becomes 800 by 700.
  // Smaller requests reuse the bitmap with its old pixels.
  if (bitmap.width() < w || bitmap.height() < h)
    bitmap = QImage(std::max(w, bitmap.width()), std::max(h, bitmap.height()),
                    QImage::Format_ARGB32_Premultiplied);
  // Shifts the origin so that the box's top left corner falls on pixel (0,0) of the bitmap. With
  // box.left() 100, a point meant for device x 150 is drawn at 50, and copying the bitmap back to
  // the box puts it at 150 again.
  TvDBDScalingSystem local;
  local.SetZoom(scale.Zoom());
  local.SetXOrgD(scale.XOrgD() + box.left());
  local.SetYOrgD(scale.YOrgD() + box.top());
  int count;
  {
    // The inner scope ends this painter before the bitmap is read for the copy below.
    QPainter bufferPainter(&bitmap);
    bufferPainter.setClipRect(QRect(0, 0, w, h));
    TvDBDCanvas canvas(&bufferPainter, FModel->ScreenDpi());
    TvDBDBuffer buffer(&bitmap);
    // The full rectangle is painted, not just clipRgn, because the whole box is copied out and the
    // bitmap still holds an earlier picture.
    count = DrawContent(canvas, QRegion(0, 0, w, h), &buffer, local, mode, objList);
  }
  painter.drawImage(box.topLeft(), bitmap, QRect(0, 0, box.width(), box.height()));
  return count;
}

int TvDBDCustomModelPage::DrawContent(TvDBDCanvas &canvas, const QRegion &region,
                                      TvDBDBuffer *buffer, const TvDBDScalingSystem &scale,
                                      TvdPaintMode mode, const QList<TvDBDFloatObject *> *objList) {
  const QColor background =
      QColor::fromRgba(ColorToRgb32(FOptions->Attributes(vdbdPage)->BackgroundColor()));
  for (const QRect &r : region)
    canvas.Painter()->fillRect(r, background);
  if (mode == pmNormal)
    DrawGridDots(canvas, region, buffer, scale);
  // The page lines are drawn with the buffer's stipple, so they need a buffer as well as normal
  // mode.
  if (mode == pmNormal && buffer)
    DrawPageBoundLines(region, *buffer, scale);

  QList<TvDBDFloatObject *> all;
  // A null list stands for every object on the page; a given list is painted in its own order,
  // again from its end.
  if (!objList) {
    all.reserve(FObjects.Count());
    for (int i = 0; i < FObjects.Count(); ++i)
      all.append(GetObject(i));
    objList = &all;
  }
  int count = 0;
  // Priorities run from -1 up to 1, so higher ones cover lower ones, and within each the first
  // object is painted last. An object with a priority outside this range is never drawn. HitTest
  // depends on this order.
  for (int priority = -1; priority <= 1; ++priority)
    for (qsizetype i = objList->size() - 1; i >= 0; --i) {
      TvDBDFloatObject *obj = objList->at(i);
      if (obj->DrawPriority() != priority || !obj->Visible() || !obj->InRegion(region, scale))
        continue;
      obj->DrawTo(canvas, region, scale, mode, buffer);
      ++count;
    }
  return count;
}

static int FloorToMultiple(int v, int step) {
  // Integer division would round negative values toward zero: with step 5, -7 would give -5, while
  // the floor gives -10.
  return int(std::floor(double(v) / step)) * step;
}

void TvDBDCustomModelPage::DrawGridDots(TvDBDCanvas &canvas, const QRegion &region,
                                        TvDBDBuffer *buffer, const TvDBDScalingSystem &scale) {
  const int gx = FOptions->GridXSize(), gy = FOptions->GridYSize();
  // Dots closer than 5 device pixels are not drawn. The tests for zero also guard the division in
  // FloorToMultiple and keep the loops from standing still.
  if (!FOptions->DrawGrid() || gx <= 0 || gy <= 0 || scale.L2D(gx) < 5 || scale.L2D(gy) < 5)
    return;
  const TRect boxL = scale.DR2LR(TRect::FromQRect(region.boundingRect()));
  const TRect &area = FOptions->MaxAreaRect();
  const QRgb black = qRgba(0, 0, 0, 255);
  // Starts on a grid line at or before the box, so the dots fall on the same places whichever part
  // is repainted: Left 23 with spacing 10 starts at 20. Dots outside the region are dropped below.
  for (int y = FloorToMultiple(boxL.Top, gy); y <= boxL.Bottom && y <= area.Bottom; y += gy)
    for (int x = FloorToMultiple(boxL.Left, gx); x <= boxL.Right && x <= area.Right; x += gx) {
      const QPoint p = scale.LP2DP(QPoint(x, y));
      if (!region.contains(p))
        continue;
      if (buffer)
        buffer->SetPixelT(p.x(), p.y(), black);
      else
        canvas.SetPixel(p.x(), p.y(), Graphics::clBlack);
    }
}

void TvDBDCustomModelPage::DrawPageBoundLines(const QRegion &region, TvDBDBuffer &buffer,
                                              const TvDBDScalingSystem &scale) {
  const QSize bounds = FOptions->PageBounds();
  // Bounds under 100 give no lines, which also keeps the divisions below away from zero.
  if (!FOptions->DrawPageBounds() || bounds.width() < 100 || bounds.height() < 100)
    return;
  const TRect box = TRect::FromQRect(region.boundingRect());
  const TRect boxL = scale.DR2LR(box);
  const TRect &area = FOptions->MaxAreaRect();
  const QRgb black = qRgba(0, 0, 0, 255), clear = qRgba(0, 0, 0, 0);
  // The pattern of 16 steps holds two short dashes: two steps on, six off, twice over.
  QList<QRgb> dashes(16, clear);
  dashes[0] = dashes[1] = dashes[8] = dashes[9] = black;
  buffer.SetStipple(dashes);
  buffer.StippleStep = 1;
  // Starts at the first page border at the earliest, as no line belongs at 0. With a height of
  // 1000, a top of 300 starts at 1000 and a top of 2500 at 2000.
  for (int y = std::max(1, boxL.Top / bounds.height()) * bounds.height();
       y <= boxL.Bottom && y <= area.Bottom; y += bounds.height()) {
    // Restarting the pattern lines up the dashes from one line to the next.
    buffer.StippleCounter = 0;
    buffer.HorzLineTSP(box.Left, scale.LP2DP(QPoint(0, y)).y(), box.Right);
  }
  for (int x = std::max(1, boxL.Left / bounds.width()) * bounds.width();
       x <= boxL.Right && x <= area.Right; x += bounds.width()) {
    buffer.StippleCounter = 0;
    buffer.VertLineTSP(scale.LP2DP(QPoint(x, 0)).x(), box.Top, box.Bottom);
  }
}

TRect TvDBDCustomModelPage::DrawRect(const TRect &drawRectL, int zoom,
                                     TvDBDScalingSystem &scale) const {
  if (zoom <= 0)
    throw EvDBDError(QStringLiteral("Zoom must be > 0"));
  // An empty rectangle asks for the whole area the objects cover.
  const TRect r = drawRectL.IsEmpty() ? FAreaRect : drawRectL;
  scale.SetZoom(zoom);
  // The zoom must be set before this, since L2D depends on it. The origin lies 20 pixels before
  // the area: a left edge that scales to 100 gives origin 80 and lands on pixel 20. The returned
  // size does not include this margin.
  scale.SetXOrgD(scale.L2D(r.Left) - 20);
  scale.SetYOrgD(scale.L2D(r.Top) - 20);
  return TRect(0, 0, scale.L2D(r.Right) - scale.L2D(r.Left),
               scale.L2D(r.Bottom) - scale.L2D(r.Top));
}

int TvDBDCustomModelPage::DrawToBMP(QImage &bitmap, int zoom, const TRect &drawRectL,
                                    const QList<TvDBDFloatObject *> *drawList) {
  TvDBDScalingSystem scale;
  const TRect device = DrawRect(drawRectL, zoom, scale);
  // Adds the 20-pixel margin on both sides and 2 pixels more, so an area 300 wide gives an image
  // 342 wide.
  bitmap = QImage(device.Width() + 42, device.Height() + 42, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::white);
  QPainter painter(&bitmap);
  return DrawTo(painter, QRegion(bitmap.rect()), scale, pmPrint, drawList);
}

int TvDBDCustomModelPage::DrawToEMF(QPicture &picture, QSize &size, int zoom,
                                    const TRect &drawRectL,
                                    const QList<TvDBDFloatObject *> *drawList) {
  TvDBDScalingSystem scale;
  const TRect device = DrawRect(drawRectL, zoom, scale);
  // Starts from an empty picture, so nothing recorded in it earlier remains.
  picture = QPicture();
  int count;
  {
    // The scope ends the recording before the picture's bounding rectangle is set.
    QPainter painter(&picture);
    count = DrawTo(painter, QRegion(0, 0, device.Width() + 1, device.Height() + 1), scale, pmPrint,
                   drawList);
  }
  size = QSize(device.Width() + 1, device.Height() + 1);
  picture.setBoundingRect(QRect(QPoint(0, 0), size));
  return count;
}

int TvDBDCustomModelPage::ExportToBMP(const QString &fileName, int zoom, const TRect &exportRectL,
                                      const QList<TvDBDFloatObject *> *drawList) {
  QImage bitmap;
  const int count = DrawToBMP(bitmap, zoom, exportRectL, drawList);
  // The image is saved without an alpha channel. A failed save throws, so a returned count means
  // the file was written.
  if (!bitmap.convertToFormat(QImage::Format_RGB888).save(fileName, "BMP"))
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
  return count;
}
