#pragma once

#include "options/OptionsDialogF.h"

#include <functional>
#include <memory>

class QComboBox;
class TAutoReplaceFrame;
class TEditorCodeCompletionFrame;
class TEditorColorSchemeFrame;
class TKeyMapping;
class TKeyMappingFrame;
class QFontComboBox;
class TBasePreferences;
class TSQLUniMemo;

// "Editor Options": everything about the SQL text editor, on a working copy
// of the preferences (the editor and formatter settings). Nothing reaches
// the running program before Apply or OK; then the settings are stored and
// every open editor takes them.
class TfmBaseEditorOptions : public TfmOptionsDialog {
  Q_OBJECT
public:
  enum TCategory {
    ecGeneral = 1,
    ecDisplay,
    ecColorScheme,
    ecCodeCompletion,
    ecFormatter,
    ecSQLWords,
    ecKeyMapping,
    ecSpellChecking
  };

  explicit TfmBaseEditorOptions(QWidget *owner = nullptr);
  ~TfmBaseEditorOptions() override;

  bool Execute() override;
  void SetHelpContext() override;

  // The working copy of the preferences.
  TBasePreferences *TmpPrefs() const { return FTmpPrefs; }
  // Fills every page from the working copy.
  void SetControls();
  // Writes every page into the working copy, stores it and hands it to the
  // open editors; the dialog stays open.
  void buApplyClick() override;
  void aResetCurrentExecute() override;
  void aResetDefaultExecute() override;
  bool GetCanResetCategory() const override;
  void done(int result) override;

  // The stored "disable all code features" of the SQL editor goes to the SQL
  // script tool and to every open SQL edit frame.
  static void ApplyDisableLexer();

  TSQLUniMemo *smmFontSample() const { return FsmmFontSample; }
  TAutoReplaceFrame *frmAutoReplace() const { return FfrmAutoReplace; }
  TEditorColorSchemeFrame *frmEditorColorScheme() const { return FfrmEditorColorScheme; }
  TEditorCodeCompletionFrame *frmEditorCodeCompletion() const { return FfrmEditorCodeCompletion; }
  TKeyMappingFrame *KeyMapping() const { return FKeyMapping; }
  TKeyMapping *TmpKeyMapping() const { return FTmpKeyMapping.get(); }

protected:
  // The class of the working copy: the server kind's preferences.
  virtual TBasePreferences *CreateTmpPrefs();
  void FormCreate() override;
  void CreatePages() override;

private:
  void CreateGeneralPage();
  void CreateDisplayPage();
  void CreateCodeCompletionPage();
  void CreateFormatterPages();
  void FillComments();
  void DisplayChange();
  // Both samples anew from the working copy, the pages' controls saved first.
  void RefreshSamples();
  void UpdateFontSample();
  void ApplySettings();

  TBasePreferences *FTmpPrefs = nullptr;
  bool FIsPropertiesChangeLocked = false;
  // Writes the Display page into the working copy.
  std::function<void()> FDisplayChange;
  TSQLUniMemo *FsmmFontSample = nullptr;
  TAutoReplaceFrame *FfrmAutoReplace = nullptr;
  TEditorColorSchemeFrame *FfrmEditorColorScheme = nullptr;
  TEditorCodeCompletionFrame *FfrmEditorCodeCompletion = nullptr;
  std::unique_ptr<TKeyMapping> FTmpKeyMapping;
  TKeyMappingFrame *FKeyMapping = nullptr;
};

// A key filter of the number boxes: of the characters only Backspace and the
// digits pass; the keys that move the focus or close the dialog pass too.
bool IsNumberBoxKey(int key, const QString &text);
