#pragma once

#include <QList>
#include <QMdiArea>
#include <QRect>

class QMdiSubWindow;

// The client area of the main window in MDI style. Child windows are
// plain windows wrapped in sub-windows; a sub-window is freed with its
// window. A new child opens at the area's top left corner (1, 1) until its
// own placement moves it.
class TMdiArea : public QMdiArea {
  Q_OBJECT
public:
  explicit TMdiArea(QWidget *parent = nullptr);

  // A window without a minimum size of its own takes the smallest, so that
  // a window whose content asks for more than the area (long tool or status
  // bars) still fits it; the content is cut at the window's edge instead.
  QMdiSubWindow *AddChild(QWidget *form);
  // Keeps a child in its normal state within the area (FitIntoArea).
  void FitChild(QMdiSubWindow *sub) const;
  int ChildCount() const;
  QList<QWidget *> Children() const;
  QWidget *ActiveChild() const;
  void ActivateChild(QWidget *form);

protected:
  // Ctrl+Tab belongs to the main window's window switcher, not to the
  // area's own switching.
  bool eventFilter(QObject *object, QEvent *event) override;
};

// The place of a window within an area: no larger than the area, and moved
// in where it reaches past an edge. An empty area changes nothing.
QRect FitIntoArea(const QRect &window, const QRect &area);

// The sub-window a window is shown in, or nullptr for a top-level window.
QMdiSubWindow *MdiSubWindowOf(const QWidget *form);

// Raises a sub-window within its area, yet below the sub-windows that stay
// on top (Qt::WindowStaysOnTopHint), as the area does when it activates one.
void RaiseSubWindow(QMdiSubWindow *sub);
