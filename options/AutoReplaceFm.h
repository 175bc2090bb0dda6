#pragma once

#include "shell/LocFm.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class TEditorAutoCorrection;
class TSubstitution;

// The "Spell Checking" page of the editor options: the spell checker's mode
// and case options and the substitutions with their misprints, some of them
// ignored. It edits a copy of its own and hands it back on OkApply.
class TAutoReplaceFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TAutoReplaceFrame(QWidget *parent = nullptr);
  ~TAutoReplaceFrame() override;

  // The caller's settings (the dialog's working copy); set before Init.
  void SetProperties(TEditorAutoCorrection *properties) { FPropperties = properties; }
  void Init();
  void OkApply();
  // Substitutions, mode and case options to their defaults.
  void ResetToDefault();
  TEditorAutoCorrection *AutoCorr() const { return FAutoCorr; }

  void buAddSubstClick();
  void buEditSubstClick();
  void buDelSubstClick();
  void buAddClick();
  void buEditClick();
  void buDeleteClick();
  void buClearClick();
  void buAutoGenerateClick();
  // Moves the selected misprints to "Ignore" or back to "Check".
  void MoveMisprints(bool toIgnore);

  QListWidget *tlSubstitutions() const { return FtlSubstitutions; }
  QListWidget *CheckList() const { return FCheckList; }
  QListWidget *IgnoreList() const { return FIgnoreList; }
  QButtonGroup *rgActivity() const { return FrgActivity; }

  // The misprints made by swapping neighbouring letters that differ.
  static QStringList SwappedLetters(const QString &word);

private:
  void LoadControls();
  void FillSubstitutions();
  void FillMisprints();
  void UpdateMisprintButtons();
  TSubstitution *FocusedSubstitution() const;
  QListWidget *ActiveMisprintList() const;
  // An entry of exactly that text: selected, reported and focused when asked.
  bool FindItem(const QString &text, QListWidget *list, bool show);
  void Select(QListWidget *list, int row);

  TEditorAutoCorrection *FAutoCorr;
  TEditorAutoCorrection *FPropperties = nullptr;
  QListWidget *FtlSubstitutions;
  QListWidget *FCheckList;
  QListWidget *FIgnoreList;
  QGroupBox *FgbMisprints;
  QButtonGroup *FrgActivity;
  QCheckBox *FchConsistency;
  QCheckBox *FchMaintain;
  QCheckBox *FchIgnore;
  QPushButton *FbuEditSubst, *FbuDelSubst, *FbuAdd, *FbuEdit, *FbuDelete, *FbuClear,
      *FbuAutoGenerate;
};
