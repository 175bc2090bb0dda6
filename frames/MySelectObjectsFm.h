#pragma once

#include "frames/ServSelectObjectsFm.h"

// The object chooser of the MySQL wizards: the server's accounts (kind 10)
// are chosen like the database's objects.
class TMySelectObjectsFrame : public TServSelectObjectsFrame {
  Q_OBJECT
public:
  using TServSelectObjectsFrame::TServSelectObjectsFrame;
  void SetObjectsType(int value) override;

  static constexpr int UsersKind = 10;
};
