#pragma once

#include "appcore/BaseAppSettings.h"

// The settings tree of this program: the MySQL groups, and the steps that
// depend on the version of the program that saved the settings.
class TMyAppSettings : public TBaseAppSettings {
  Q_OBJECT
public:
  // Every group created and at its defaults (Init).
  explicit TMyAppSettings(QObject *parent = nullptr);

  // The base load, then by the stored version: the interface font of
  // settings before 4.0, the grid's format histories (every load), the grid
  // formats of settings without a version, the naming rules of settings
  // before 5.0 carried into the object templates, and the grid's
  // asynchronous execution of settings before 5.3.0.1.
  bool Load() override;

  TMyPreferences *Preferences() const {
    return static_cast<TMyPreferences *>(TBaseAppSettings::Preferences());
  }
  TMyEnvironment *Environment() const { return Preferences()->MyEnvironment(); }
  TMyConfirmations *Confirmations() const { return Environment()->MyConfirmations(); }
  TMyToolOptions *Tools() const { return Environment()->MyTools(); }
  TMyGridOptions *Grid() const { return Environment()->MyGrid(); }
  TMyTemplates *ObjTemplates() const {
    return static_cast<TMyTemplates *>(TBaseAppSettings::ObjTemplates());
  }
  TMyDBExplorerOptions *DBExplorer() const { return Tools()->MyDBExplorer(); }

protected:
  TBasePreferences *CreatePreferences() override;
  TBaseTemplates *CreateObjTemplates() override;
};

// The process-wide settings when they are this program's, else nullptr.
TMyAppSettings *GetMyAppSettings();

// The interface font name where no preferred font is installed; the window
// layer sets the platform's default interface font at start.
void SetDefaultInterfaceFontName(const QString &Name);
QString DefaultInterfaceFontName();
