#pragma once

#include "shell/BaseFm.h"

class TQFormLocalizer;

// A frame with its own localizer: its texts are translated from the
// language-file section named after its full class name ("TBlobFrame").
class TLocalizedFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TLocalizedFrame(QWidget *parent = nullptr);

  TQFormLocalizer *Localizer() const { return FLocalizer; }

protected:
  void DoAfterConstruction() override;
  // Called once the frame's content exists and it was localized.
  virtual void InitFrame() {}
  // Called after the first localization and after every language change.
  virtual void AfterLocalize() {}

private:
  TQFormLocalizer *FLocalizer;
};
