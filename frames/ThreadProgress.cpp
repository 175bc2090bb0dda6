/*
 * Turns the workers' progress codes into changes of a progress bar and a status bar.
 * ShowThreadProgress does the drawing and answers a percentage for moves only;
 * ShowToolWindowProgress wraps it and passes the percentage on to the caller.
 */
#include "frames/ThreadProgress.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/ui/StatusBar.h"

#include <QProgressBar>

#include <cmath>

QString FirstLine(const QString &text) {
  const int end = int(text.indexOf(QLatin1String("\r\n")));
  return end < 0 ? text : text.left(end);
}

int ShowThreadProgress(QProgressBar *bar, TStatusBar *status, int code, qint64 value,
                       const QString &text) {
  switch (code) {
  case 1:
    // A value of 0 or less gives the range 0 to 0, which Qt draws as a busy bar; code 2 then
    // answers -1.
    bar->setRange(0, int(std::max<qint64>(value, 0)));
    bar->setValue(0);
    break;
  case 2:
    bar->setValue(value < 0 ? bar->value() + 1 : int(value));
    // Computed from the bar, which ignores values outside its range. With maximum 8 and the bar at
    // 2, a value of -1 moves it to 3 and gives 38.
    if (bar->maximum() > 0)
      return int(std::lround(100.0 * bar->value() / bar->maximum()));
    break;
  case 3:
    status->SetPanelText(0, FirstLine(text));
    status->repaint();
    break;
  case 7:
    status->SetPanelText(
        0, value <= 0 ? GetMessageString(QStringLiteral("sCompletedSuccessfully"),
                                         QStringLiteral("Process completed successfully!"))
                      : GetMessageStringFmt(QStringLiteral("sErrorFmt"),
                                            QStringLiteral("Error: %s"), {FirstLine(text)}));
    break;
  default:
    break;
  }
  return -1;
}

void ShowToolWindowProgress(QProgressBar *bar, TStatusBar *status, int code, qint64 value,
                            const QString &text, bool showPercent,
                            const std::function<void(const QString &percent)> &percentChanged) {
  if (code == 1 && showPercent) {
    status->SetPanelVisible(1, true);
    percentChanged(QStringLiteral("0"));
  }
  const int percent = ShowThreadProgress(bar, status, code, value, text);
  if (code == 2 && showPercent && percent >= 0)
    percentChanged(QString::number(percent));
}
