/*
 * Converts between logical units and device pixels, using a zoom in percent and an origin in
 * pixels. Points, rectangles and arrays, which are converted in place, all come down to the scalar
 * L2D and D2L.
 */
#include "designer/engine/vDBDClasses.h"

#include <cmath>

// Half to even, as the processor rounds by default.
static int RoundEven(long double value) {
  return int(std::nearbyint(value));
}

int TvDBDScalingSystem::L2D(int value) const {
  // At 50%, 25 gives 12.5 and rounds to 12, which D2L turns into 24: a round trip can lose a unit.
  return RoundEven(static_cast<long double>(value) * FZoom / 100);
}

int TvDBDScalingSystem::L2D(double value) const {
  return RoundEven(static_cast<long double>(value) * FZoom / 100);
}

int TvDBDScalingSystem::D2L(int value) const {
  return D2L(double(value));
}

int TvDBDScalingSystem::D2L(double value) const {
  // Guards the division below; L2D accepts a zoom of 0.
  if (FZoom <= 0)
    throw EvDBDError(QStringLiteral("Zoom must be > 0"));
  return RoundEven(static_cast<long double>(value) * 100 / FZoom);
}

void TvDBDScalingSystem::L2D(int *values, int count) const {
  for (int i = 0; i < count; ++i)
    values[i] = L2D(values[i]);
}

void TvDBDScalingSystem::D2L(int *values, int count) const {
  for (int i = 0; i < count; ++i)
    values[i] = D2L(values[i]);
}

QPoint TvDBDScalingSystem::LP2DP(QPoint value) const {
  // The origin is subtracted after scaling, so DP2LP must add it before unscaling.
  return QPoint(L2D(value.x()) - FXOrg, L2D(value.y()) - FYOrg);
}

void TvDBDScalingSystem::LP2DP(QPoint *values, int count) const {
  for (int i = 0; i < count; ++i)
    values[i] = LP2DP(values[i]);
}

QPoint TvDBDScalingSystem::DP2LP(QPoint value) const {
  return QPoint(D2L(value.x() + FXOrg), D2L(value.y() + FYOrg));
}

void TvDBDScalingSystem::DP2LP(QPoint *values, int count) const {
  for (int i = 0; i < count; ++i)
    values[i] = DP2LP(values[i]);
}

TRect TvDBDScalingSystem::LR2DR(const TRect &value) const {
  // Corners are rounded separately, so shared edges stay joined but equal widths may differ: at
  // 50%, 1..2 becomes 0..1 and 3..4 becomes 2..2.
  const QPoint a = LP2DP(value.TopLeft()), b = LP2DP(value.BottomRight());
  return TRect(a.x(), a.y(), b.x(), b.y());
}

TRect TvDBDScalingSystem::DR2LR(const TRect &value) const {
  const QPoint a = DP2LP(value.TopLeft()), b = DP2LP(value.BottomRight());
  return TRect(a.x(), a.y(), b.x(), b.y());
}
