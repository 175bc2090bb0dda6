#include "wizards/export/VPanel.h"

TVPanel::TVPanel(QWidget *parent) : QFrame(parent) {
  setCursor(Qt::PointingHandCursor);
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
}

void TVPanel::enterEvent(QEnterEvent *event) {
  QFrame::enterEvent(event);
  if (FMouseIn)
    return;
  FMouseIn = true;
  if (OnMouseEnter)
    OnMouseEnter(this);
}

void TVPanel::leaveEvent(QEvent *event) {
  QFrame::leaveEvent(event);
  if (!FMouseIn)
    return;
  FMouseIn = false;
  if (OnMouseLeave)
    OnMouseLeave(this);
}
