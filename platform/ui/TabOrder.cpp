/*
 * Collects the widgets that take Tab by walking layouts depth first, and links such a list with
 * QWidget::setTabOrder. AddLayout and AddWidget call each other and append to one shared list,
 * whose order becomes the Tab order. Widgets outside a layout follow those inside it.
 */
#include "platform/ui/TabOrder.h"

#include <QLayout>
#include <QWidget>

namespace {

// A widget with a focus proxy is no stop itself, but its children are still searched.
bool TakesTab(const QWidget *w) {
  return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

void AddWidget(QWidget *w, QList<QWidget *> &into);

void AddLayout(QLayout *layout, QList<QWidget *> &into) {
  // A spacer item has neither widget nor layout, so the recursive call gets null and the loop ends
  // at once.
  for (int i = 0; layout && i < layout->count(); ++i) {
    QLayoutItem *item = layout->itemAt(i);
    if (QWidget *w = item->widget())
      AddWidget(w, into);
    else
      AddLayout(item->layout(), into);
  }
}

void AddWidget(QWidget *w, QList<QWidget *> &into) {
  if (into.contains(w))
    return;
  if (TakesTab(w)) {
    into << w;
    return;
  }
  if (w->layout()) {
    AddLayout(w->layout(), into);
    // children outside the layout, in the order made
    for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (!child->isWindow() && w->layout()->indexOf(child) < 0)
        AddWidget(child, into);
  } else {
    for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (!child->isWindow())
        AddWidget(child, into);
  }
}

} // namespace

QList<QWidget *> TabStopsInLayoutOrder(QWidget *container) {
  QList<QWidget *> stops;
  if (!container)
    return stops;
  AddLayout(container->layout(), stops);
  for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && (!container->layout() || container->layout()->indexOf(child) < 0))
      AddWidget(child, stops);
  return stops;
}

QWidget *ChainTabOrder(QWidget *after, const QList<QWidget *> &controls) {
  QWidget *last = after;
  for (QWidget *w : controls) {
    if (last)
      QWidget::setTabOrder(last, w);
    last = w;
  }
  return last;
}
