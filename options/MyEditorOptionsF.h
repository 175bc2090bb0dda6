#pragma once

#include "options/BaseEditorOptionsF.h"

// The editor options of this program: the base window on this program's
// preferences, with help topics of its own.
class TfmMyEditorOptions : public TfmBaseEditorOptions {
  Q_OBJECT
public:
  explicit TfmMyEditorOptions(QWidget *owner = nullptr);

  void SetHelpContext() override;

protected:
  TBasePreferences *CreateTmpPrefs() override;
};

// Runs the editor options (through the class factory); true on OK.
bool ShowEditorOptionsDialog();
