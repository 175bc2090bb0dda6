#pragma once

#include "shell/AboutF.h"

// The about box of this program: the theme and the application fonts
// applied at creation.
class TfmManagerAbout : public TfmAbout {
  Q_OBJECT
public:
  explicit TfmManagerAbout(QWidget *owner = nullptr) : TfmAbout(owner) {}

protected:
  void FormCreate() override;
};
