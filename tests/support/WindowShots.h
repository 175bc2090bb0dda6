#pragma once

// Shared by the window tests: texts cut off by their widget and
// pictures of the windows (kept when TESSALY_SHOT_DIR names a folder).

#include "platform/ui/SkinController.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

// Texts cut off by their widget (single-line labels and buttons).
inline QStringList ClippedTexts(QWidget *window) {
  QStringList clipped;
  for (QWidget *w : window->findChildren<QWidget *>()) {
    if (!w->isVisibleTo(window) || w->width() == 0)
      continue;
    QString text;
    if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap())
      text = label->text();
    else if (auto *tool = qobject_cast<QToolButton *>(w);
             tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
      continue; // shows its picture only
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
      text = button->text();
    text.remove(QLatin1Char('&'));
    if (text.isEmpty() || text.contains(QLatin1Char('\n')))
      continue;
    const int needed = w->fontMetrics().horizontalAdvance(text);
    const int room =
        qobject_cast<QAbstractButton *>(w) ? w->width() - 8 : w->contentsRect().width();
    if (needed > room + 1)
      clipped << w->objectName() + QStringLiteral(": ") + text;
  }
  return clipped;
}

inline void Shoot(QWidget *window, const QString &name) {
  const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR");
  if (dir.isEmpty())
    return;
  QDir().mkpath(dir);
  const QString skin = TSkinController::Instance()->IsDark() ? "dark" : "light";
  window->grab().save(dir + QLatin1Char('/') + name + QLatin1Char('-') + skin + ".png");
}
