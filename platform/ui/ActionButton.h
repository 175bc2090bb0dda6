#pragma once

#include <QPointer>
#include <QPushButton>

class QAction;

// A push button bound to an action: it shows the action's caption, hint
// and enabled state, and a click runs the action. The binding
// can change (a wizard's Next button becomes its Run button).
class TActionButton : public QPushButton {
  Q_OBJECT
public:
  explicit TActionButton(QWidget *parent = nullptr);
  QAction *Action() const { return FAction; }
  void SetAction(QAction *action);

private:
  void ActionChanged();
  QPointer<QAction> FAction;
  QMetaObject::Connection FChanged;
};
