#pragma once

#include "shell/LocFm.h"

class QSpinBox;
class TMyToolTimeouts;

// The two time-outs every registered database takes from the settings: the
// connect time-out and the metadata lock-wait time-out, in seconds.
class TTimeoutsFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TTimeoutsFrame(QWidget *parent = nullptr);

  void LoadOptions(const TMyToolTimeouts *timeouts);
  void SaveOptions(TMyToolTimeouts *timeouts) const;

  QSpinBox *seConnectTimeout() const { return FseConnectTimeout; }
  QSpinBox *seLockWaitTimeout() const { return FseLockWaitTimeout; }

private:
  QSpinBox *FseConnectTimeout;
  QSpinBox *FseLockWaitTimeout;
};
