#pragma once

#include "shell/BaseSplashF.h"

// The splash window of this program: its gauge colour.
class TfmSplash : public TfmBaseSplash {
  Q_OBJECT
public:
  explicit TfmSplash(QObject *owner = nullptr) : TfmBaseSplash(owner) {}
  QColor GetGaugeColor() const override { return QColor(0, 139, 194); }
};
