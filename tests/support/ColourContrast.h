#pragma once

// How well a text of one colour reads on another, as the accessibility
// guides reckon it: from 1 (no contrast) to 21 (black on white); 4.5 is the
// least for body text.

#include <QColor>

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

} // namespace tessaly::test
