#pragma once

// The base of the tool windows bound to a database (SQL editor, query
// builder, metadata search, print metadata, to-do list, designer): they
// always store their settings. A tool shown as a modal dialog is a normal
// centred window without its first toolbar and navigation bar, and never
// loads or stores settings.

#include "frames/BaseDBDependF.h"

class TfmBaseDBDependTool : public TfmBaseDBDepend {
  Q_OBJECT
public:
  explicit TfmBaseDBDependTool(QWidget *owner = nullptr);

  bool IsModal() const { return GetIsModal(); }
  virtual bool GetIsModal() const { return false; }

  void AfterLoadSettings() override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  void RefreshOptions() override;
  void ShowSQLHelp() override {}
  void Print() override {}
  bool SettingsNeedEditMode() const override { return false; }
  // The SQL editor, query builder and designer keep "IsActive" in the key
  // of their database the desktop restore reads (one per kind, whatever
  // the window's number); the other tools where their settings are.
  QString GetDesktopKey() const override;

protected:
  void FormCreate() override;
  void FormActivate() override;
  void FormShow() override;
};
