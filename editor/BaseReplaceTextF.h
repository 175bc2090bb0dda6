#pragma once

#include "editor/BaseFindTextF.h"

// The modal replace window of the SQL editor: the find window's controls
// with the replacement text, prompting and the replacement template, over
// the process-wide replace record. "Replace &All" answers 12.
class TfmBaseReplaceText : public TfmBaseFindText {
  Q_OBJECT
public:
  explicit TfmBaseReplaceText(QWidget *Owner = nullptr);

  QString TextToReplace() const;
  TMRUComboBox *cbReplace() const { return FcbReplace; }
  QCheckBox *chPrompt() const { return FchPrompt; }
  QCheckBox *cbReplaceWithTempl() const { return FcbReplaceWithTempl; }

  void LoadFromInfo() override;
  void StoreToInfo() override;

protected:
  void ApplyOptionStates() override;

private:
  TMRUComboBox *FcbReplace;
  QCheckBox *FchPrompt;
  QCheckBox *FcbReplaceWithTempl;
};
