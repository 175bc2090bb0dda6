/*
 * Resizes, hides and reshows one neighbouring widget from mouse input or calls. Each requested
 * size goes through SetControlSize, which stores it in FWanted, and ApplyControlSize, which clips
 * it to the limit and fixes the control at FShown. Keeping those two values apart lets a temporary
 * limit pass without losing the chosen size. While closed, sizes go to FPositionAfterOpen and are
 * applied on opening.
 */
#include "platform/ui/Splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

TSplitter::TSplitter(QWidget *parent) : QWidget(parent) {
  setFixedWidth(8);
  setCursor(Qt::SplitHCursor);
}

void TSplitter::SetControl(QWidget *control, TAlign align) {
  FControl = control;
  FAlign = align;
  if (Horizontal()) {
    // The bar may have been fixed at 8 along this axis by the other orientation, so its range is
    // freed before the new thickness is set.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setFixedWidth(8);
    setCursor(Qt::SplitHCursor);
  } else {
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setFixedHeight(8);
    setCursor(Qt::SplitVCursor);
  }
  if (control)
    SetControlSize(ControlSize() > 0 ? ControlSize() : FPositionAfterOpen);
}

QSize TSplitter::sizeHint() const {
  return Horizontal() ? QSize(8, 40) : QSize(40, 8);
}

// The size the control has across the splitter now.
int TSplitter::ShownSize() const {
  // A maximum below QWIDGETSIZE_MAX is what an earlier setFixedWidth or setFixedHeight left, so it
  // counts first; a control without one is measured as it stands.
  return Horizontal() ? FControl->maximumWidth() < QWIDGETSIZE_MAX ? FControl->maximumWidth()
                                                                   : FControl->width()
         : FControl->maximumHeight() < QWIDGETSIZE_MAX ? FControl->maximumHeight()
                                                       : FControl->height();
}

int TSplitter::ControlSize() const {
  if (!FControl)
    return 0;
  if (!FOpened)
    return FPositionAfterOpen;
  const int shown = ShownSize();
  // Shown smaller for the lack of room, the control keeps the size set; a
  // size given to the control by other means is taken as it is.
  return FShown > 0 && shown == FShown ? FWanted : shown;
}

void TSplitter::SetControlSize(int size) {
  size = std::max(size, FMinSize);
  if (!FControl)
    return;
  if (!FOpened) {
    FPositionAfterOpen = size;
    return;
  }
  FWanted = size;
  ApplyControlSize();
}

void TSplitter::ApplyControlSize() {
  // With FWanted 300 and FMinSize 30, a limit of 200 shows 200 and a limit of 10 shows 30: the
  // minimum wins over the limit.
  FShown = std::max(std::min(FWanted, FLimit), std::min(FWanted, FMinSize));
  if (Horizontal())
    FControl->setFixedWidth(FShown);
  else
    FControl->setFixedHeight(FShown);
}

void TSplitter::SetSizeLimit(int limit) {
  if (limit == FLimit)
    return;
  // ControlSize() also picks up a size given by other means, which then becomes FWanted. Zero
  // stands for closed or no control, where just the limit is stored.
  const int size = FControl && FOpened ? ControlSize() : 0;
  FLimit = limit;
  if (size > 0) {
    FWanted = size;
    ApplyControlSize();
  }
}

void TSplitter::OpenSplitter() {
  if (FOpened || !FControl)
    return;
  // Set before SetControlSize, which merely remembers the size while the splitter is closed.
  FOpened = true;
  SetControlSize(FPositionAfterOpen);
  FControl->show();
  update();
  if (OnAfterOpen)
    OnAfterOpen();
}

void TSplitter::CloseSplitter() {
  if (!FOpened || !FControl)
    return;
  bool allow = true;
  if (OnBeforeClose)
    OnBeforeClose(allow);
  if (!allow)
    return;
  // Must be read while FOpened is still true; once closed, ControlSize() returns the old
  // FPositionAfterOpen.
  FPositionAfterOpen = ControlSize();
  FOpened = false;
  FControl->hide();
  update();
  if (OnAfterClose)
    OnAfterClose();
}

QRect TSplitter::HotZone() const {
  const int length = std::min(60, Horizontal() ? height() : width());
  if (Horizontal())
    return QRect(0, (height() - length) / 2, width(), length);
  return QRect((width() - length) / 2, 0, length, height());
}

void TSplitter::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const QRect zone = HotZone();
  p.fillRect(zone.adjusted(1, 1, -1, -1), palette().mid());
  // An arrow pointing the way the control goes on a click.
  const bool towardsControl = !FOpened;
  // For a control on the left, open gives true != false, an arrow to the left; closed gives true
  // != true, an arrow to the right.
  const bool pointsLeftOrUp = (FAlign == saLeft || FAlign == saTop) != towardsControl;
  const QPointF c = QRectF(zone).center();
  QPolygonF arrow;
  if (Horizontal()) {
    const qreal d = pointsLeftOrUp ? -2 : 2;
    arrow << QPointF(c.x() - d, c.y() - 4) << QPointF(c.x() + d, c.y())
          << QPointF(c.x() - d, c.y() + 4);
  } else {
    const qreal d = pointsLeftOrUp ? -2 : 2;
    arrow << QPointF(c.x() - 4, c.y() - d) << QPointF(c.x(), c.y() + d)
          << QPointF(c.x() + 4, c.y() - d);
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(palette().windowText());
  p.drawPolygon(arrow);
}

void TSplitter::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  FDragging = FOpened;
  FMoved = false;
  FDragStart = event->globalPosition().toPoint();
  // A drag sizes the control from the size it shows.
  FSizeAtDragStart = FControl && FOpened ? ShownSize() : ControlSize();
}

void TSplitter::mouseMoveEvent(QMouseEvent *event) {
  if (!FDragging)
    return;
  // Global positions are compared because the bar itself moves as the control is resized.
  const QPoint delta = event->globalPosition().toPoint() - FDragStart;
  int d = Horizontal() ? delta.x() : delta.y();
  if (FAlign == saRight || FAlign == saBottom)
    d = -d;
  // The 3 pixel threshold separates a click from a drag. Once FMoved is set it no longer applies,
  // so the bar can be dragged back to its start.
  if (!FMoved && std::abs(d) < 3)
    return;
  FMoved = true;
  SetControlSize(FSizeAtDragStart + d);
}

void TSplitter::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  const bool moved = FMoved;
  FDragging = false;
  FMoved = false;
  if (moved) {
    if (OnMoved)
      OnMoved();
  } else if (HotZone().contains(event->position().toPoint())) {
    Toggle();
  }
}
