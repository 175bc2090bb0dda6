#pragma once

#include "shell/VantixBaseF.h"

class IWindowBarForm;

// The base of windows with settings: theme, fonts, styles, options,
// global shortcuts, stored settings, joining the window list (windows that
// implement IWindowBarForm) and the entry to the localization editor.
class TBaseForm : public TVantixBaseForm {
  Q_OBJECT
public:
  explicit TBaseForm(QWidget *owner = nullptr);

  // Sets mfpLoadingSettings, runs DoLoadSettings and RefreshOptions, and in
  // every case AfterLoadSettings (a failure then goes on to the caller).
  void LoadSettings();
  void SaveSettings();

  virtual void AfterLoadSettings();
  virtual void DoLoadSettings() {}
  virtual void DoSaveSettings() {}
  // Tells the main window that an MDI child came or went (it decides
  // whether the desktop panel shows).
  virtual void NotifyDesktopPanel();
  // The registry key of the window's toolbar layout: its own, or the
  // common default layout.
  virtual QString GetToolbarLayoutKey(bool ownLayout) const;
  virtual bool RefreshFontOnCreate() const { return true; }
  virtual void RefreshFont();
  virtual void ApplyActiveScheme(QObject *component);
  virtual void RefreshStyle() {}
  virtual void RefreshOptions() {}
  virtual void LoadShortCuts();

  void SetHelpContext() override;
  void ReloadLocalization() override;
  // Asked before the window closes (also by the window manager when the
  // program closes); false keeps it open.
  virtual bool CloseQuery() { return true; }

  IWindowBarForm *WindowBarForm();
  bool IsWindowBarForm() { return WindowBarForm() != nullptr; }

protected:
  void DoAfterConstruction() override;
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  void BaseActionsUpdate() override;
  // The window became the active one.
  virtual void Activated();
  void aLocalizeExecute();

  bool event(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  bool FShownOnce = false;
};

// Tells the user, once the language change is through, that texts of a
// language file cannot be read and the program's own texts stand in for
// them.
void ReportUnreadableLanguageTexts(const QString &FileName, const QStringList &Entries);
