#pragma once

#include <QList>
#include <QMdiArea>

class QMdiSubWindow;

// The client area of the main window in MDI style. Child windows are
// plain windows wrapped in sub-windows; a sub-window is freed with its
// window. A new child opens at the area's top left corner (1, 1) until its
// own placement moves it.
class TMdiArea : public QMdiArea {
  Q_OBJECT
public:
  explicit TMdiArea(QWidget *parent = nullptr);

  QMdiSubWindow *AddChild(QWidget *form);
  int ChildCount() const;
  QList<QWidget *> Children() const;
  QWidget *ActiveChild() const;
  void ActivateChild(QWidget *form);

protected:
  // Ctrl+Tab belongs to the main window's window switcher, not to the
  // area's own switching.
  bool eventFilter(QObject *object, QEvent *event) override;
};

// The sub-window a window is shown in, or nullptr for a top-level window.
QMdiSubWindow *MdiSubWindowOf(const QWidget *form);
