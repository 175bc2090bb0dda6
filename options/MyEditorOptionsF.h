#pragma once

#include "options/BaseEditorOptionsF.h"

#include <memory>

// The editor options of this program: the base window on this program's
// preferences, with help topics of its own.
class TfmMyEditorOptions : public TfmBaseEditorOptions {
  Q_OBJECT
public:
  explicit TfmMyEditorOptions(QWidget *owner = nullptr);

  void SetHelpContext() override;

protected:
  TBasePreferences *CreateTmpPrefs() override;
  // The base pages with this program's help topics.
  void CreatePages() override;
};

// A new editor options dialog (through the class factory when a class is
// registered there).
std::unique_ptr<TfmBaseEditorOptions> CreateEditorOptionsDialog(QWidget *owner);
// Runs the editor options (through the class factory); true on OK.
bool ShowEditorOptionsDialog();
