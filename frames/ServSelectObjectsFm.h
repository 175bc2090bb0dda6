#pragma once

#include "frames/BaseSelectObjectsFm.h"

// The frame for server kinds with host-level objects: a host-level kind
// lists the objects of the database's host (and reloads on every setting).
class TServSelectObjectsFrame : public TBaseSelectObjectsFrame {
  Q_OBJECT
public:
  using TBaseSelectObjectsFrame::TBaseSelectObjectsFrame;
  void SetObjectsType(int value) override;
};
