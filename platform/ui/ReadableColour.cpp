#include "platform/ui/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace {

double Luminance(const QColor &c) {
  auto linear = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor Mix(const QColor &from, const QColor &to, double part) {
  auto channel = [part](int a, int b) { return int(std::lround(a + (b - a) * part)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

} // namespace

double ColourContrast(const QColor &a, const QColor &b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColour(const QColor &ink, const QColor &ground, double least) {
  if (!ink.isValid() || !ground.isValid() || ColourContrast(ink, ground) >= least)
    return ink;
  const QColor white(Qt::white), black(Qt::black);
  const QColor towards =
      ColourContrast(white, ground) >= ColourContrast(black, ground) ? white : black;
  constexpr int Steps = 64;
  for (int step = 1; step <= Steps; ++step) {
    const QColor shade = Mix(ink, towards, double(step) / Steps);
    if (ColourContrast(shade, ground) >= least)
      return shade;
  }
  return towards;
}
