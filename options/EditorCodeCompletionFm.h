#pragma once

#include "shell/LocFm.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class TEditorCodeCompletionStyle;
class TEditorCodeCompletionStyles;
class TEditorFontStyleFrame;
class TEditorProperties;

// The "Code Completion" page of the editor options: the automatic features
// of the editor's completion and the look of every kind of object in the
// completion list, each of which can be switched off, with a sample of the
// list. Changes go straight into the settings it was given.
class TEditorCodeCompletionFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TEditorCodeCompletionFrame(QWidget *parent = nullptr);

  void SetEditorProperties(TEditorProperties *properties);
  TEditorProperties *EditorProperties() const { return FProperties; }
  TEditorCodeCompletionStyle *SelectedStyle() const { return FSelectedStyle; }

  void lbObjectClick();
  void buToggleObjectClick();
  // The selected element's style back to the built-in one of the scheme.
  void ResetElementStyle();

  QCheckBox *chCodeCompletion() const { return FchCodeCompletion; }
  QCheckBox *chParametersCompletion() const { return FchParametersCompletion; }
  QDoubleSpinBox *edDelay() const { return FedDelay; }
  QSpinBox *seSensitivity() const { return FseSensitivity; }
  QListWidget *lbObject() const { return FlbObject; }
  QPushButton *buToggleObject() const { return FbuToggleObject; }
  TEditorFontStyleFrame *frmFontStyle() const { return FfrmFontStyle; }
  // One line per enabled element, in its style and with its icon.
  QListWidget *meSample() const { return FmeSample; }

private:
  TEditorCodeCompletionStyles *Styles() const;
  void LoadCompletionOptions();
  void SaveCompletionOptions();
  void ControlChange();
  void UpdateEnabledStates();
  void FillElementList();
  void FillSample();
  void UpdateToggleCaption();
  void ShowStyleEditor();

  TEditorProperties *FProperties = nullptr;
  TEditorCodeCompletionStyle *FSelectedStyle = nullptr;
  bool FIsPropertiesChangeLocked = false;
  QCheckBox *FchCodeCompletion;
  QCheckBox *FchParametersCompletion;
  QCheckBox *FchKeyTemplate;
  QCheckBox *FchSortColumns;
  QCheckBox *FchShowHint;
  QCheckBox *FchAcceptBySpace;
  QCheckBox *FchGroupByType;
  QLabel *FlaDelay;
  QDoubleSpinBox *FedDelay;
  QLabel *FlaSensitivity;
  QSpinBox *FseSensitivity;
  QListWidget *FlbObject;
  QPushButton *FbuToggleObject;
  TEditorFontStyleFrame *FfrmFontStyle;
  QListWidget *FmeSample;
};
