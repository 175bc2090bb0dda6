#pragma once

#include "shell/ShellHooks.h"

// The framework's settings read from and written to the application
// settings (GetAppSettings); while there are none, the defaults apply.
class TAppShellSettings : public TShellSettings {
public:
  bool MDIStyle() const override;
  void SetMDIStyle(bool value) override;
  TWindowState MDIChildState() const override;
  void SetMDIChildState(TWindowState value) override;
  TEnvBarType BarType() const override;
  void SetBarType(TEnvBarType value) override;
  bool FloatingBars() const override;
  void SetFloatingBars(bool value) override;
  TEnvZoomOptions ZoomOptions() const override;
  void SetZoomOptions(TEnvZoomOptions value) override;
  bool ShowDesktopPanel() const override;
  bool MarkModifiedObjects() const override;
  void SetMarkModifiedObjects(bool value) override;
  int ActiveLanguage() const override;
  void SetActiveLanguage(int value) override;
  QStringList LanguageNames() const override;
  // The table of the environment options' Global Shortcuts page; names it
  // does not list keep the framework's own table.
  std::optional<QKeySequence> GlobalShortCut(const QString &actionName) const override;
  void SetGlobalShortCut(const QString &actionName, const QKeySequence &key) override;
};
