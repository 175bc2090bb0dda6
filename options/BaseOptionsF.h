#pragma once

#include "options/OptionsDialogF.h"

class QLabel;
class QTreeWidget;
class TAppearanceFrame;
class TBaseAppSettings;

// "Environment Options": the category dialog over a working copy of the
// application settings. Nothing reaches the running program before Apply
// or OK; Cancel drops the copy. Apply and OK store the settings, tell the
// open windows, and keep a newly chosen theme pending until the next start.
// A server kind's dialog adds its pages and controls in CreatePages (after
// the base's) and fills the hooks below.
class TfmBaseOptions : public TfmOptionsDialog {
  Q_OBJECT
public:
  // The category of each page (GetActiveCategory).
  enum TCategory {
    ocNone = 0,
    ocFindOption = 1,
    ocPreferences = 2,
    ocConfirmations = 3,
    ocTools = 4,
    ocDBExplorer = 5,
    ocTableEditor = 6,
    ocSQLEditor = 7,
    ocSQLScript = 8,
    ocSQLMonitor = 9,
    ocQueryBuilder = 10,
    ocQBColors = 11,
    ocVisualDD = 12,
    ocPrintMetadata = 14,
    ocDataExport = 15,
    ocFonts = 16,
    ocGrid = 17,
    ocGridDataOptions = 18,
    ocGridPrintData = 19,
    ocGridFormats = 20,
    ocGridAdvanced = 21,
    ocGridColumns = 22,
    ocLocalization = 23,
    ocDependencies = 24,
    ocGlobalShortcuts = 25,
    ocProjects = 26,
    ocAppearance = 27
  };

  explicit TfmBaseOptions(QWidget *owner = nullptr);
  ~TfmBaseOptions() override;

  bool Execute() override;
  // Opens the dialog at the page of a tool type (1 table editor, 10 SQL
  // editor, 11 SQL script, 12 query builder, 13 SQL monitor, 20 designer,
  // 1001 grid; anything else the first page).
  bool ShowToolOptions(int toolType);
  void SetHelpContext() override;
  void ApplyActiveScheme(QObject *component) override;

  // The working copy; made in FormCreate from the settings in force.
  TBaseAppSettings *TmpSettings() const { return FTmpSettings; }
  // The settings in force (the process-wide settings).
  TBaseAppSettings *Settings() const;
  bool CanResetCategory() const { return GetCanResetCategory(); }
  bool ShortCutChanged() const { return FShortCutChanged; }
  bool WindowsStyleChangedNotifyed() const { return FWindowsStyleChangedNotifyed; }

  virtual void SaveOptions();
  virtual void ApplyOptions();
  virtual TBaseAppSettings *CreateTmpSettings() = 0;
  virtual void ResetCategory();
  // Reset of the Search page: its four search options only.
  void ResetExplorerSearch();
  virtual void ResetCustomCategory(int category) = 0;
  bool GetCanResetCategory() const override;
  int GetActiveCategory() const override;
  virtual int GetToolPageIndex(int toolType) const;
  virtual void PrepareControls();
  virtual bool CheckCustomOptions() { return true; }
  bool CheckOptions();
  virtual void LoadOptions();

  void buApplyClick() override;
  void aResetCurrentExecute() override;
  void aResetDefaultExecute() override;
  bool CloseQuery() override;
  void done(int result) override;

  TAppearanceFrame *frmAppearance() const { return FfrmAppearance; }
  class TVDBDOptionsFrame *frmVDBDOptions() const {
    return FfrmVDBDOptions;
  }
  QLabel *paFontSample() const { return FpaFontSample; }

protected:
  void FormCreate() override;

  void CreatePages() override;

private:
  void CreateGeneralPages();
  void CreateToolPages();
  void CreateGridPages();
  void CreateLocalizationPages();
  void NotifyOpenWindows();
  void ShowRestartMessageIfNeeded();
  void FontsChanged();
  void UpdateFontSamples();
  void ThemeChanged();
  void LoadGridColors();
  void LoadQBColors();
  void LoadVDBDOptions();
  void SaveQBColors();
  void SaveGridColors();
  void FillLanguages();
  void SaveLanguages();
  void FillShortcuts();
  void SaveShortcuts();
  void UpdateEnabledStates();

  TBaseAppSettings *FTmpSettings = nullptr;
  bool FShortCutChanged = false;
  bool FWindowsStyleChangedNotifyed = false;
  bool FIsPropertiesChangeLocked = false;
  bool FSQLMonitorChanged = false;
  TAppearanceFrame *FfrmAppearance = nullptr;
  class TVDBDOptionsFrame *FfrmVDBDOptions = nullptr;
  QLabel *FpaFontSample = nullptr;
  QLabel *FdgGridFontSample = nullptr;
  QTreeWidget *FtlAvailLangs = nullptr;
  QTreeWidget *FtlGlobalShortcuts = nullptr;
};

// What a font size box holds as a size: 8 when it is not a number, else
// the number within low ... high.
int OptionsFontSize(const QString &text, int low, int high);
