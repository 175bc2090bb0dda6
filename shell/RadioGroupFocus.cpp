#include "shell/RadioGroupFocus.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QRadioButton>

QRadioButton *CheckedButtonOfGroup(QRadioButton *Radio) {
  if (!Radio)
    return nullptr;
  QList<QAbstractButton *> group;
  if (QButtonGroup *buttons = Radio->group()) {
    if (buttons->exclusive())
      group = buttons->buttons();
  } else if (Radio->autoExclusive() && Radio->parentWidget()) {
    for (QRadioButton *other :
         Radio->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
      if (other->autoExclusive() && !other->group())
        group << other;
  }
  for (QAbstractButton *b : group)
    if (b->isChecked()) {
      auto *checked = qobject_cast<QRadioButton *>(b);
      if (checked && checked->isVisibleTo(checked->window()) && checked->isEnabled() &&
          (checked->focusPolicy() & Qt::TabFocus))
        return checked;
      return nullptr;
    }
  return nullptr;
}

bool IsUncheckedOfAGroup(QWidget *W) {
  auto *radio = qobject_cast<QRadioButton *>(W);
  if (!radio || radio->isChecked())
    return false;
  QRadioButton *checked = CheckedButtonOfGroup(radio);
  return checked && checked != radio;
}

namespace {

class TRadioGroupTabFilter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    if (Event->type() != QEvent::FocusIn)
      return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(Event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
      return false;
    auto *radio = qobject_cast<QRadioButton *>(Watched);
    if (!radio || !IsUncheckedOfAGroup(radio))
      return false;
    CheckedButtonOfGroup(radio)->setFocus(reason);
    return true;
  }
};

} // namespace

void InstallRadioGroupTabFocus() {
  static bool installed = false;
  if (installed || !qApp)
    return;
  installed = true;
  qApp->installEventFilter(new TRadioGroupTabFilter(qApp));
}
