/*
 * Shows one hint at a time: a request cancels the previous hint, lets the installed handler alter
 * or refuse the new one, then shows the handler's window or a tooltip. A count of shows and
 * cancels tells a late hide timer that its hint is gone.
 */
#include "platform/ui/ApplicationHint.h"

#include <QTimer>
#include <QToolTip>

TApplicationHint *TApplicationHint::Instance() {
  static TApplicationHint *hint = new TApplicationHint;
  return hint;
}

void TApplicationHint::ActivateHint(QWidget *Control, const QPoint &ScreenPos, const QString &Text,
                                    const QVariant &Data) {
  CancelHint();
  THintInfo info;
  info.HintControl = Control;
  info.HintPos = ScreenPos;
  info.HintStr = Text;
  info.HintData = Data;
  bool canShow = true;
  if (FOnShowHint)
    FOnShowHint.Call(info, canShow);
  if (!canShow)
    return;
  if (info.HintWindow) {
    FHintWindow = info.HintWindow;
    info.HintWindow->move(info.HintPos);
    info.HintWindow->show();
    if (info.HideTimeout > 0) {
      // If this show counts 2, a later CancelHint makes it 3 and the old timer does nothing.
      const int shown = ++FShowCount;
      QTimer::singleShot(info.HideTimeout, info.HintWindow, [this, shown] {
        if (shown == FShowCount)
          CancelHint();
      });
    }
    return;
  }
  if (!info.HintStr.isEmpty())
    QToolTip::showText(info.HintPos, info.HintStr, Control, QRect(),
                       info.HideTimeout > 0 ? info.HideTimeout : -1);
}

void TApplicationHint::CancelHint() {
  ++FShowCount;
  if (FHintWindow)
    FHintWindow->hide();
  FHintWindow = nullptr;
  QToolTip::hideText();
}
