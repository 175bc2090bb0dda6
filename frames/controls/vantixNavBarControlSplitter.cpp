/*
 * Draws a thin dotted grip and turns mouse input on it into a new height for the parent widget or
 * a collapse of its group. A left press arms a click, enough movement turns that into a resize,
 * and the release ends either one. fState carries this from handler to handler and also selects
 * how the dots are painted. Group() is looked up afresh at each use, and where it finds none a
 * drag sizes the parent directly.
 */
#include "frames/controls/vantixNavBarControlSplitter.h"

#include "platform/ui/NavBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <climits>

TvantixNavBarControlSplitter::TvantixNavBarControlSplitter(QWidget *parent) : QWidget(parent) {
  setFixedHeight(8);
  setCursor(Qt::SplitVCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
}

QColor TvantixNavBarControlSplitter::DotColor() const {
  if (FUseSkins && FHot)
    return HighlightColor();
  // An invalid colour counts as unset and is resolved at each call, so a later palette change
  // still shows.
  return FDotColor.isValid() ? FDotColor : palette().color(QPalette::Light);
}

void TvantixNavBarControlSplitter::SetDotColor(const QColor &color) {
  FDotColor = color;
  update();
}

QColor TvantixNavBarControlSplitter::DotShadowColor() const {
  return FDotShadowColor.isValid() ? FDotShadowColor : palette().color(QPalette::Dark);
}

void TvantixNavBarControlSplitter::SetDotShadowColor(const QColor &color) {
  FDotShadowColor = color;
  update();
}

QColor TvantixNavBarControlSplitter::HighlightColor() const {
  return FHighlightColor.isValid() ? FHighlightColor : palette().color(QPalette::Highlight);
}

void TvantixNavBarControlSplitter::SetHighlightColor(const QColor &color) {
  FHighlightColor = color;
  update();
}

void TvantixNavBarControlSplitter::SetUseSkins(bool value) {
  FUseSkins = value;
  update();
}

// Climbs to the nearest group widget, but accepts its group only if the bar's direct parent is
// that group's control; a bar nested deeper gets nullptr.
TNavBarGroup *TvantixNavBarControlSplitter::Group() const {
  QWidget *control = parentWidget();
  for (QWidget *w = control; w; w = w->parentWidget())
    if (auto *view = qobject_cast<TNavBarGroupWidget *>(w))
      return view->Group()->Control() == control ? view->Group() : nullptr;
  return nullptr;
}

void TvantixNavBarControlSplitter::DrawDot(QPainter &painter, int x, int y) const {
  const bool normal = fState == sstNormal;
  if (FUseSkins) {
    painter.fillRect(normal ? QRect(x + 1, y + 1, 1, 1) : QRect(x, y, 1, 1), DotColor());
    return;
  }
  // The second square overlaps the first by one pixel and wins there. Swapping their places while
  // the button is down makes the dot look reversed.
  const QRect first = normal ? QRect(x + 1, y + 1, 2, 2) : QRect(x, y, 2, 2);
  const QRect second = normal ? QRect(x, y, 2, 2) : QRect(x + 1, y + 1, 2, 2);
  painter.fillRect(first, DotColor());
  painter.fillRect(second, DotShadowColor());
}

void TvantixNavBarControlSplitter::DrawRow(QPainter &painter, int y, const QRect &grip) const {
  // The right edge as the grip's end, one past its last pixel.
  const int right = grip.left() + grip.width();
  // Each dot needs three pixels, so a grip from 0 of width 20 gets dots at 3, 8 and 13; one at 18
  // would end past it.
  for (int x = grip.left() + 3; x + 3 <= right; x += 5)
    DrawDot(painter, x, y);
}

void TvantixNavBarControlSplitter::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  QRect grip = rect();
  // At width 100 this leaves the middle 34 pixels; very narrow bars use their whole width.
  if (width() > 15)
    grip.adjust(width() / 3, 0, -(width() / 3), 0);
  fBitmapRect = grip;
  DrawRow(painter, grip.top() + 1, grip);
  DrawRow(painter, grip.top() + 4, grip.translated(3, 0));
}

void TvantixNavBarControlSplitter::mousePressEvent(QMouseEvent *event) {
  if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
    fDownPoint = event->position().toPoint();
    // An impossible position, so that the first move of a drag is not taken for a repeat.
    fPrevScreenPoint = QPoint(-INT_MAX, -INT_MAX);
    fGroup = parentWidget();
    fState = sstHotZoneClick;
  }
  update();
  QWidget::mousePressEvent(event);
}

void TvantixNavBarControlSplitter::mouseMoveEvent(QMouseEvent *event) {
  QWidget::mouseMoveEvent(event);
  if (!fGroup || event->buttons() != Qt::LeftButton || event->modifiers() != Qt::NoModifier)
    return;
  const QPoint pos = event->position().toPoint();
  // Moving 2 across and 2 down is still a click; 3 and 2 starts the resize.
  if (fState == sstHotZoneClick &&
      std::abs(pos.x() - fDownPoint.x()) + std::abs(pos.y() - fDownPoint.y()) > 4) {
    fState = sstResizing;
    update();
  }
  if (fState != sstResizing)
    return;
  // Screen coordinates stay comparable when resizing shifts the bar under the pointer.
  const QPoint screen = mapToGlobal(pos);
  if (screen == fPrevScreenPoint)
    return;
  fPrevScreenPoint = screen;
  // Half the bar's height keeps its middle under the pointer: at y 96 the height becomes 100.
  // Heights below the minimum are ignored, not clamped.
  const int newHeight = fGroup->mapFromGlobal(screen).y() + height() / 2;
  if (newHeight < fMinGroupHeight)
    return;
  if (TNavBarGroup *group = Group()) {
    group->SetClientHeight(newHeight);
    if (group->NavBar())
      group->NavBar()->repaint();
  } else {
    fGroup->setFixedHeight(newHeight);
  }
}

void TvantixNavBarControlSplitter::mouseReleaseEvent(QMouseEvent *event) {
  QWidget::mouseReleaseEvent(event);
  // A click without a drag collapses the group.
  if (fState == sstHotZoneClick)
    if (TNavBarGroup *group = Group())
      group->SetExpanded(false);
  fState = sstNormal;
  update();
}

void TvantixNavBarControlSplitter::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  // Tracked without skins too, so turning them on during a hover lights the dots at once.
  FHot = true;
  if (FUseSkins)
    update();
}

void TvantixNavBarControlSplitter::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  FHot = false;
  if (FUseSkins)
    update();
}
