#include "platform/ui/MdiArea.h"

#include <QKeyEvent>
#include <QMdiSubWindow>

TMdiArea::TMdiArea(QWidget *parent) : QMdiArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QMdiSubWindow *TMdiArea::AddChild(QWidget *form) {
  if (!form)
    return nullptr;
  if (QMdiSubWindow *existing = MdiSubWindowOf(form))
    return existing;
  // A window without a minimum of its own takes the smallest, so that its
  // sub-window asks for no more than its frame: content wider than the area
  // (long tool or status bars) is cut at the window's edge rather than the
  // window reaching past the area, and its buttons with it.
  if (form->minimumSize().isNull())
    form->setMinimumSize(1, 1);
  QMdiSubWindow *sub = addSubWindow(form);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowIcon(form->windowIcon());
  // A window freed by itself takes its sub-window with it.
  connect(form, &QObject::destroyed, sub, &QObject::deleteLater);
  sub->move(1, 1);
  return sub;
}

void TMdiArea::FitChild(QMdiSubWindow *sub) const {
  if (!sub || sub->mdiArea() != this || sub->isMaximized() || sub->isMinimized())
    return;
  const QRect fitted = FitIntoArea(sub->geometry(), viewport()->rect());
  if (fitted != sub->geometry())
    sub->setGeometry(fitted);
}

int TMdiArea::ChildCount() const {
  return static_cast<int>(subWindowList().size());
}

QList<QWidget *> TMdiArea::Children() const {
  QList<QWidget *> result;
  for (QMdiSubWindow *sub : subWindowList(QMdiArea::CreationOrder))
    if (sub->widget())
      result.append(sub->widget());
  return result;
}

QWidget *TMdiArea::ActiveChild() const {
  QMdiSubWindow *sub = activeSubWindow();
  return sub ? sub->widget() : nullptr;
}

void TMdiArea::ActivateChild(QWidget *form) {
  if (QMdiSubWindow *sub = MdiSubWindowOf(form))
    setActiveSubWindow(sub);
}

bool TMdiArea::eventFilter(QObject *object, QEvent *event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Control)
      return false;
  }
  return QMdiArea::eventFilter(object, event);
}

QRect FitIntoArea(const QRect &window, const QRect &area) {
  if (area.isEmpty())
    return window;
  QRect r(window.topLeft(), window.size().boundedTo(area.size()));
  if (r.right() > area.right())
    r.moveRight(area.right());
  if (r.bottom() > area.bottom())
    r.moveBottom(area.bottom());
  if (r.left() < area.left())
    r.moveLeft(area.left());
  if (r.top() < area.top())
    r.moveTop(area.top());
  return r;
}

QMdiSubWindow *MdiSubWindowOf(const QWidget *form) {
  return form ? qobject_cast<QMdiSubWindow *>(form->parentWidget()) : nullptr;
}

void RaiseSubWindow(QMdiSubWindow *sub) {
  if (!sub)
    return;
  sub->raise();
  if (sub->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    return;
  if (QMdiArea *area = sub->mdiArea())
    for (QMdiSubWindow *other : area->subWindowList(QMdiArea::StackingOrder))
      if (other != sub && !other->isHidden() &&
          other->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        other->raise();
}
