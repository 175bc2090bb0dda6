#pragma once

// How well a text of one colour reads on another, as the accessibility
// guides reckon it: from 1 (no contrast) to 21 (black on white); 4.5 is the
// least for body text.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace tessaly::test {

inline double ContrastRatio(const QColor &a, const QColor &b) {
  auto luminance = [](const QColor &c) {
    auto linear = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well what is drawn in an area of a picture reads on the area's ground:
// the contrast between the commonest colour there and the pixel that stands
// out most from it (1 when nothing is drawn).
inline double InkContrast(const QImage &image, const QRect &area) {
  const QRect r = area & image.rect();
  QHash<QRgb, int> counts;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      ++counts[image.pixel(x, y) | 0xFF000000u];
  QRgb ground = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      ground = it.key();
    }
  double best = 1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    best = std::max(best, ContrastRatio(QColor(ground), QColor(it.key())));
  return best;
}

} // namespace tessaly::test
