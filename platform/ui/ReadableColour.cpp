/*
 * Measures the contrast of two colours, shifts an ink until it reads on its ground, and keeps a
 * widget's text that way. KeepTextReadable attaches one TReadableText to the widget as child and
 * event filter, and each palette change from outside makes it work out the shade again.
 */
#include "platform/ui/ReadableColour.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double Luminance(const QColor &c) {
  auto linear = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// A part of 0 gives from, 1 gives to: 200 towards 255 by 0.25 is 213.75, rounded to 214. Alpha is
// dropped.
QColor Mix(const QColor &from, const QColor &to, double part) {
  auto channel = [part](int a, int b) { return int(std::lround(a + (b - a) * part)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

} // namespace

double ColourContrast(const QColor &a, const QColor &b) {
  const double la = Luminance(a), lb = Luminance(b);
  // Larger over smaller makes the order of arguments irrelevant, and 0.05 keeps black from
  // dividing by zero: 1.05 / 0.05 is 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColour(const QColor &ink, const QColor &ground, double least) {
  if (!ink.isValid() || !ground.isValid() || ColourContrast(ink, ground) >= least)
    return ink;
  const QColor white(Qt::white), black(Qt::black);
  const QColor towards =
      ColourContrast(white, ground) >= ColourContrast(black, ground) ? white : black;
  constexpr int Steps = 64;
  // Starts at 1 because the ink itself has already failed. If no step reaches the contrast asked
  // for, plain white or black is the result.
  for (int step = 1; step <= Steps; ++step) {
    const QColor shade = Mix(ink, towards, double(step) / Steps);
    if (ColourContrast(shade, ground) >= least)
      return shade;
  }
  return towards;
}

namespace {

// Colours the widget's text again whenever its palette changes from
// outside (a new skin).
class TReadableText : public QObject {
public:
  TReadableText(QWidget *widget, const QColor &ink, QPalette::ColorRole ground)
      : QObject(widget), FWidget(widget), FInk(ink), FGround(ground) {
    setObjectName(QStringLiteral("ReadableText"));
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == FWidget && event->type() == QEvent::PaletteChange && !FApplying)
      Apply();
    return false;
  }
  void SetInk(const QColor &ink, QPalette::ColorRole ground) {
    FInk = ink;
    FGround = ground;
  }
  void Apply() {
    // setPalette sends a PaletteChange straight back to eventFilter, which would call Apply again
    // without end.
    FApplying = true;
    QPalette p = FWidget->palette();
    // Starts from the original ink, not the last shade, so repeated skin changes do not drift.
    const QColor ink = ReadableColour(FInk, p.color(FGround));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
      p.setColor(role, ink);
    FWidget->setPalette(p);
    FApplying = false;
  }

private:
  QWidget *FWidget;
  QColor FInk;
  QPalette::ColorRole FGround;
  bool FApplying = false;
};

} // namespace

void KeepTextReadable(QWidget *widget, const QColor &ink, QPalette::ColorRole ground) {
  if (!widget)
    return;
  // Reuses the keeper of an earlier call, since two filters would each set their own ink.
  auto *keeper = dynamic_cast<TReadableText *>(
      widget->findChild<QObject *>(QStringLiteral("ReadableText"), Qt::FindDirectChildrenOnly));
  if (keeper) {
    keeper->SetInk(ink, ground);
  } else {
    keeper = new TReadableText(widget, ink, ground);
    widget->installEventFilter(keeper);
  }
  keeper->Apply();
}
