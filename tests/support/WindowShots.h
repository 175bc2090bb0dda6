#pragma once

// Shared by the window tests: texts cut off by their widget and
// pictures of the windows (kept when TESSALY_SHOT_DIR names a folder).

#include "platform/ui/SkinController.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPixmap>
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

// A picture of the window as FOLDER/NAME.png, the folder made when missing.
// The picture, null when the window could not be drawn.
inline QPixmap SaveWindowPicture(QWidget *window, const QString &folder, const QString &name) {
  const QPixmap picture = window->grab();
  if (!picture.isNull()) {
    QDir().mkpath(folder);
    picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
  }
  return picture;
}

inline void Shoot(QWidget *window, const QString &name) {
  const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR");
  if (dir.isEmpty())
    return;
  const QString skin = TSkinController::Instance()->IsDark() ? "dark" : "light";
  SaveWindowPicture(window, dir, name + QLatin1Char('-') + skin);
}
