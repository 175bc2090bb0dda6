#pragma once

#include "shell/DialogF.h"

class QListWidget;
class TOkCancelFrame;

// The interface language chooser: the built-in texts or one of the
// languages of the localization settings.
class TfmSelectLanguage : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmSelectLanguage(QWidget *owner = nullptr);

  QListWidget *lbLangs() const { return FlbLangs; }
  void SetHelpContext() override;
  // Fills the list and selects the active language's row.
  void FillLanguages();

private:
  QListWidget *FlbLangs;
  TOkCancelFrame *FfrmOkCancel;
};

// Runs the chooser; true when a language was chosen (the settings and the
// language source then use it).
bool SelectLanguage();
