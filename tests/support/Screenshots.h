#pragma once

// Pictures of windows for a person to look at: with TESSALY_SCREENSHOT_DIR
// set, a widget is saved as NAME-light.png and NAME-dark.png there, once
// with the application's light palette and once with a dark one.

#include "tests/support/WindowShots.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QWidget>

namespace tessaly::test {

inline QPalette DarkPalette() {
  QPalette p;
  const QColor window(0x2d, 0x2d, 0x30), base(0x1e, 0x1e, 0x1e), text(0xe0, 0xe0, 0xe0);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
  p.setColor(QPalette::Highlight, QColor(0x26, 0x4f, 0x78));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  return p;
}

// Returns false when the widget could not be drawn.
inline bool SaveScreenshots(QWidget *widget, const QString &name) {
  const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
  widget->show();
  QApplication::processEvents();
  if (dir.isEmpty())
    return !widget->grab().isNull();
  if (SaveWindowPicture(widget, dir, name + QStringLiteral("-light")).isNull())
    return false;
  const QPalette old = QApplication::palette();
  QApplication::setPalette(DarkPalette());
  QApplication::processEvents();
  SaveWindowPicture(widget, dir, name + QStringLiteral("-dark"));
  QApplication::setPalette(old);
  QApplication::processEvents();
  return true;
}

} // namespace tessaly::test
