#include "designer/window/vDBDDesignWindow.h"

#include "designer/engine/vDBDUpdateBracket.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

int WheelZoomStep(int zoom, bool up) {
  if (up)
    return zoom <= 110 ? zoom + 10 : zoom > 400 ? zoom + 80 : zoom + 40;
  if (zoom - 80 > 400)
    return zoom - 80;
  if (zoom - 40 > 110)
    return zoom - 40;
  return zoom - 10;
}

int CalcZoomForRect(const TRect &rectL, QSize control) {
  if (control.width() <= 0 || control.height() <= 0)
    return -1;
  const double rw = double(rectL.Width()) / control.width();
  const double rh = double(rectL.Height()) / control.height();
  const bool byWidth = rw >= rh;
  const int extentL = byWidth ? rectL.Width() : rectL.Height();
  const int extentD = byWidth ? control.width() : control.height();
  if (extentL <= 10)
    return -1;
  return int(std::nearbyint(double(extentD) * 100.0 / extentL));
}

TvDBDesignWindow::TvDBDesignWindow(QWidget *parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setSingleStep(40);
  verticalScrollBar()->setSingleStep(40);
}

TvDBDesignWindow::~TvDBDesignWindow() {
  if (FModel)
    FModel->RemoveDesignWindow(this);
}

void TvDBDesignWindow::SetModel(TvDBDCustomModel *model) {
  if (model == FModel)
    return;
  if (FModel)
    FModel->RemoveDesignWindow(this);
  FModel = model;
  FPage = nullptr;
  FMouseOwner = nullptr;
  FMoving.clear();
  if (FModel) {
    FModel->AddDesignWindow(this);
    SetPage(FModel->CurrentPage());
  } else {
    WindowInvalidate();
  }
}

void TvDBDesignWindow::DetachModel() {
  FModel = nullptr;
  FPage = nullptr;
  FMouseOwner = nullptr;
  FMoving.clear();
  WindowInvalidate();
}

void TvDBDesignWindow::SetPage(TvDBDCustomModelPage *page) {
  EndMoving(false);
  FPage = page;
  FMouseOwner = nullptr;
  FMouseDown = false;
  FBandD = QRect();
  if (FPage)
    FPage->GetViewPort(this);
  UpdateScrollBars();
  WindowInvalidate();
}

TvDBDScalingSystem *TvDBDesignWindow::Scale() const {
  if (FPage)
    return &FPage->GetViewPort(const_cast<TvDBDesignWindow *>(this))->Scale();
  return &FOwnScale;
}

bool TvDBDesignWindow::PageBusy() const {
  return !FPage || !FModel || FModel->IsUpdating() || FPage->IsUpdating();
}

// ---------------------------------------------------------------------------
// Zoom and scrolling

int TvDBDesignWindow::Zoom() const {
  return Scale()->Zoom();
}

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
  if (!FPage)
    return;
  for (int i = 0; i < FPage->ObjectsCount(); ++i) {
    TvDBDFloatObject *obj = FPage->GetObject(i);
    TvDBDUpdateBracket<TvDBDFloatObject> bracket(obj);
    obj->NotifyAreaChanged();
  }
}

void TvDBDesignWindow::SetOrigin(int xOrgD, int yOrgD) {
  TvDBDScalingSystem *s = Scale();
  if (s->XOrgD() == xOrgD && s->YOrgD() == yOrgD)
    return;
  s->SetXOrgD(xOrgD);
  s->SetYOrgD(yOrgD);
  UpdateScrollBars();
  WindowInvalidate();
}

void TvDBDesignWindow::UpdateScrollBars() {
  FSettingScroll = true;
  TvDBDScalingSystem *s = Scale();
  if (!FPage) {
    horizontalScrollBar()->setRange(0, 1);
    verticalScrollBar()->setRange(0, 1);
  } else {
    const TRect area = s->LR2DR(FPage->Options()->MaxAreaRect()).Offset(s->XOrgD(), s->YOrgD());
    const QSize client = viewport()->size();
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

void TvDBDesignWindow::scrollContentsBy(int, int) {
  if (FSettingScroll)
    return;
  TvDBDScalingSystem *s = Scale();
  s->SetXOrgD(horizontalScrollBar()->value());
  s->SetYOrgD(verticalScrollBar()->value());
  ZoomChanged();
  WindowInvalidate();
}

TRect TvDBDesignWindow::ViewRectL() const {
  const TvDBDScalingSystem *s = Scale();
  return s->DR2LR(TRect(0, 0, viewport()->width(), viewport()->height()));
}

int TvDBDesignWindow::CalcZoomAll() const {
  if (!FPage || FPage->ObjectsCount() == 0)
    return -1;
  TRect r = FPage->AreaRect();
  const int margin = Scale()->D2L(20);
  r.Right += margin;
  r.Bottom += margin;
  r.Left -= margin;
  r.Top -= margin;
  return CalcZoomForRect(r, viewport()->size());
}

void TvDBDesignWindow::ZoomAll() {
  if (!FPage || FPage->ObjectsCount() == 0)
    return;
  TRect r = FPage->AreaRect();
  const int margin = 20;
  ZoomToRect(TRect(r.Left - margin, r.Top - margin, r.Right + margin, r.Bottom + margin), true);
}

void TvDBDesignWindow::ZoomToRect(const TRect &rectL, bool limitTo100) {
  const int zoom = CalcZoomForRect(rectL, viewport()->size());
  if (zoom <= 0)
    return;
  SetZoom(limitTo100 ? std::min(zoom, 100) : zoom);
  TvDBDScalingSystem *s = Scale();
  SetOrigin(s->L2D(rectL.Left), s->L2D(rectL.Top));
}

void TvDBDesignWindow::ScrollToObject(TvDBDFloatObject *obj) {
  if (!obj || obj->Page() != FPage)
    return;
  const TRect view = ViewRectL(), r = obj->ObjRectL();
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

void TvDBDesignWindow::paintEvent(QPaintEvent *event) {
  const QSize size = viewport()->size();
  if (FCache.size() != size * devicePixelRatio()) {
    FCache = QImage(size * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    FCache.setDevicePixelRatio(devicePixelRatio());
    FCache.fill(Qt::white);
    FDirty = QRegion(viewport()->rect());
  }
  // Inside an update bracket the page is not drawn: what it shows now may
  // be half made.
  if (!FDirty.isEmpty() && !PageBusy()) {
    QPainter cache(&FCache);
    FPage->DrawTo(cache, FDirty & QRegion(viewport()->rect()), *Scale(), pmNormal);
    ++FPageDraws;
    FDirty = QRegion();
  } else if (!FDirty.isEmpty() && !FPage) {
    FCache.fill(palette().color(QPalette::Base));
    FDirty = QRegion();
  }
  QPainter painter(viewport());
  painter.setClipRegion(event->region());
  painter.drawImage(QPoint(0, 0), FCache);
  // Overlays: the rubber band and the outlines of the moving objects.
  QPen pen(QColor(0x20, 0x20, 0x20));
  pen.setStyle(Qt::DashLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (FMouseMode == mmSelection || FMouseMode == mmZoomRect)
    if (!FBandD.isNull())
      painter.drawRect(FBandD.normalized().adjusted(0, 0, -1, -1));
  if (FMouseMode == mmMoving && FMouseDown) {
    const TvDBDScalingSystem *s = Scale();
    for (TvDBDFloatObject *obj : std::as_const(FMoving))
      if (!qobject_cast<TvDBDConnector *>(obj))
        painter.drawRect(s->LR2DR(obj->ObjRectL().Offset(FMovingShiftL)).ToQRect());
  }
}

// ---------------------------------------------------------------------------
// Mouse

TvDBDFloatObject *TvDBDesignWindow::TopLevel(TvDBDFloatObject *obj) const {
  while (obj && obj->ParentObj())
    obj = obj->ParentObj();
  return obj;
}

void TvDBDesignWindow::ForgetMouseOwner(TvDBDFloatObject *obj) {
  if (FMouseOwner == obj)
    FMouseOwner = nullptr;
  FMoving.removeAll(obj);
}

void TvDBDesignWindow::SelectionChanged() {
  if (OnSelectionChanged)
    OnSelectionChanged(this);
}

void TvDBDesignWindow::SetMouseMode(TvDBDMouseMode value) {
  if (value == FMouseMode)
    return;
  FMouseMode = value;
  FBandD = QRect();
  viewport()->setCursor(value == mmZoomRect ? Qt::CrossCursor : Qt::ArrowCursor);
  if (OnModeChanged)
    OnModeChanged(this);
  viewport()->update();
}

void TvDBDesignWindow::mousePressEvent(QMouseEvent *event) {
  setFocus();
  if (!FPage || PageBusy())
    return;
  const QPoint pD = event->position().toPoint();
  const QPoint pL = Scale()->DP2LP(pD);
  FDownPointD = pD;
  FDownPointL = pL;
  FMouseDown = true;
  if (FMouseMode != mmZoomRect)
    FMouseMode = mmPoint;
  TvDBDFloatObject *hit = nullptr;
  FPage->HitTest(this, pL, hit);
  hit = TopLevel(hit);
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (FMouseMode == mmZoomRect) {
    FBandD = QRect(pD, pD);
    return;
  }
  if (event->button() == Qt::LeftButton) {
    if (hit && hit->CanSelect()) {
      if (ctrl) {
        hit->SetSelected(!hit->Selected());
      } else if (!hit->Selected()) {
        FPage->UnselectAll();
        FPage->AddObjToSelection(hit);
      }
      FPage->SetCurrentObject(hit);
      FPage->SetFocusedObject(hit);
      FMouseOwner = hit->Selected() ? hit : nullptr;
    } else {
      if (!ctrl)
        FPage->UnselectAll();
      FMouseOwner = nullptr;
      FBandD = QRect();
    }
    SelectionChanged();
  } else if (event->button() == Qt::RightButton) {
    // The popup belongs to the object under the pointer, which becomes the
    // selection unless it was selected already.
    FMouseDown = false;
    if (hit && hit->CanSelect() && !hit->Selected()) {
      FPage->UnselectAll();
      FPage->AddObjToSelection(hit);
      SelectionChanged();
    }
    if (OnContextMenu)
      OnContextMenu(this, hit, event->globalPosition().toPoint());
  }
}

void TvDBDesignWindow::mouseMoveEvent(QMouseEvent *event) {
  if (!FPage || !FMouseDown || !(event->buttons() & Qt::LeftButton))
    return;
  const QPoint pD = event->position().toPoint();
  const bool far = std::abs(pD.x() - FDownPointD.x()) > 4 || std::abs(pD.y() - FDownPointD.y()) > 4;
  switch (FMouseMode) {
  case mmPoint:
    if (!far)
      return;
    if (FMouseOwner)
      StartMoving();
    else
      FMouseMode = mmSelection;
    [[fallthrough]];
  case mmSelection:
  case mmZoomRect:
    if (FMouseMode != mmMoving) {
      const QRect old = FBandD.normalized();
      FBandD = QRect(FDownPointD, pD);
      viewport()->update(old.adjusted(-1, -1, 1, 1).united(FBandD.normalized().adjusted(-1, -1, 1, 1)));
      return;
    }
    [[fallthrough]];
  case mmMoving: {
    const QPoint shift = MovingShift(Scale()->DP2LP(pD));
    if (shift == FMovingShiftL)
      return;
    const TvDBDScalingSystem *s = Scale();
    QRegion changed;
    for (TvDBDFloatObject *obj : std::as_const(FMoving)) {
      changed += s->LR2DR(obj->ObjRectL().Offset(FMovingShiftL)).ToQRect().adjusted(-1, -1, 1, 1);
      changed += s->LR2DR(obj->ObjRectL().Offset(shift)).ToQRect().adjusted(-1, -1, 1, 1);
    }
    FMovingShiftL = shift;
    viewport()->update(changed);
    return;
  }
  default:
    return;
  }
}

void TvDBDesignWindow::StartMoving() {
  if (!FPage)
    return;
  FMouseMode = mmMoving;
  FPage->GetMovingObjects(FMoving);
  FMovingShiftL = QPoint();
  FMovingRectL = TRect();
  bool first = true;
  for (TvDBDFloatObject *obj : std::as_const(FMoving)) {
    if (qobject_cast<TvDBDConnector *>(obj))
      continue;
    FMovingRectL = first ? obj->ObjRectL() : FMovingRectL.United(obj->ObjRectL());
    first = false;
  }
}

QPoint TvDBDesignWindow::MovingShift(QPoint ptL) const {
  int dx = ptL.x() - FDownPointL.x(), dy = ptL.y() - FDownPointL.y();
  const TRect area = FPage->Options()->MaxAreaRect();
  const TRect &r = FMovingRectL;
  if (r.Left + dx < area.Left)
    dx = area.Left - r.Left;
  else if (r.Right + dx > area.Right)
    dx = area.Right - r.Right;
  if (r.Top + dy < area.Top)
    dy = area.Top - r.Top;
  else if (r.Bottom + dy > area.Bottom)
    dy = area.Bottom - r.Bottom;
  // With snapping the box's corner lands on the grid.
  dx = FPage->AlignToGridLX(r.Left + dx) - r.Left;
  dy = FPage->AlignToGridLY(r.Top + dy) - r.Top;
  return QPoint(dx, dy);
}

void TvDBDesignWindow::EndMoving(bool apply) {
  if (FMouseMode != mmMoving)
    return;
  FMouseMode = mmPoint;
  const QPoint shift = FMovingShiftL;
  FMovingShiftL = QPoint();
  if (apply && FPage && !shift.isNull())
    MoveSelectionBy(shift);
  FMoving.clear();
  viewport()->update();
}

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
  if (!FMouseDown)
    return;
  FMouseDown = false;
  if (!FPage)
    return;
  switch (FMouseMode) {
  case mmSelection: {
    const QRect band = FBandD.normalized();
    FBandD = QRect();
    FMouseMode = mmPoint;
    const TvDBDScalingSystem *s = Scale();
    FPage->SelectInRect(TRect(s->DP2LP(band.topLeft()).x(), s->DP2LP(band.topLeft()).y(),
                              s->DP2LP(band.bottomRight()).x() + 1,
                              s->DP2LP(band.bottomRight()).y() + 1));
    SelectionChanged();
    break;
  }
  case mmMoving:
    EndMoving(true);
    break;
  case mmZoomRect: {
    const QRect band = FBandD.normalized();
    FBandD = QRect();
    const TvDBDScalingSystem *s = Scale();
    const QPoint a = s->DP2LP(band.topLeft()), b = s->DP2LP(band.bottomRight());
    ZoomToRect(TRect(a.x(), a.y(), b.x(), b.y()), false);
    break;
  }
  default:
    break;
  }
  Q_UNUSED(event);
  FMouseOwner = nullptr;
  viewport()->update();
}

void TvDBDesignWindow::mouseDoubleClickEvent(QMouseEvent *event) {
  if (!FPage || event->button() != Qt::LeftButton)
    return;
  TvDBDFloatObject *hit = nullptr;
  FPage->HitTest(this, Scale()->DP2LP(event->position().toPoint()), hit);
  if (OnDblClick)
    OnDblClick(this, TopLevel(hit));
}

void TvDBDesignWindow::wheelEvent(QWheelEvent *event) {
  event->accept();
  if (!FPage)
    return;
  const int delta = event->angleDelta().y();
  if (delta == 0)
    return;
  const bool up = delta > 0;
  if (event->modifiers() == Qt::ControlModifier) {
    const int zoom = std::clamp(WheelZoomStep(Zoom(), up), FZoomMin, FZoomMax);
    if (zoom == Zoom())
      return;
    // The logical point under the pointer stays under it.
    const QPoint pD = event->position().toPoint();
    const QPoint pL = Scale()->DP2LP(pD);
    SetZoom(zoom);
    TvDBDScalingSystem *s = Scale();
    const QPoint now = s->LP2DP(pL);
    SetOrigin(s->XOrgD() + now.x() - pD.x(), s->YOrgD() + now.y() - pD.y());
  } else if (event->modifiers() == Qt::NoModifier) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  (up ? -1 : 1) * (viewport()->height() / 6));
  } else if (event->modifiers() == Qt::ShiftModifier) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    (up ? -1 : 1) * (viewport()->width() / 6));
  }
}

void TvDBDesignWindow::keyPressEvent(QKeyEvent *event) {
  if (!FPage) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  const bool snap = FPage->Options()->SnapToGrid();
  const int stepX = snap && FPage->Options()->GridXSize() > 0 ? FPage->Options()->GridXSize() : 10;
  const int stepY = snap && FPage->Options()->GridYSize() > 0 ? FPage->Options()->GridYSize() : 10;
  QPoint step;
  switch (event->key()) {
  case Qt::Key_Escape:
    EndMoving(false);
    FMouseDown = false;
    SetMouseMode(mmPoint);
    return;
  case Qt::Key_A:
    if (event->modifiers() & Qt::ControlModifier) {
      FPage->SelectAll();
      SelectionChanged();
      return;
    }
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
  default:
    break;
  }
  if (step.isNull()) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  if (FPage->SelectionCount() > 0) {
    MoveSelectionBy(step);
  } else {
    QScrollBar *bar = step.x() ? horizontalScrollBar() : verticalScrollBar();
    bar->setValue(bar->value() + ((step.x() + step.y()) > 0 ? 40 : -40));
  }
}

bool TvDBDesignWindow::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::ToolTip && FPage && !PageBusy()) {
    auto *help = static_cast<QHelpEvent *>(event);
    TvDBDFloatObject *hit = nullptr;
    FPage->HitTest(this, Scale()->DP2LP(help->pos()), hit);
    hit = TopLevel(hit);
    if (hit)
      QToolTip::showText(help->globalPos(), hit->Hint().replace(QLatin1Char('\r'), QLatin1Char('\n')),
                         viewport());
    else
      QToolTip::hideText();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}
