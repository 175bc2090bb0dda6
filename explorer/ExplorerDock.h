#pragma once

// The MySQL explorer as the main window sees it: its explorer interface over
// the explorer window, and the explorer's links to the window manager and
// the global data module. InstallDBExplorer makes the main window create it.

#include "shell/ExplorerLink.h"
#include "explorer/MyInspF.h"

#include <QObject>
#include <QPointer>

class TExplorerDock : public QObject, public IDBExplorer {
  Q_OBJECT
public:
  // Docked into the parent (the main window lays it out), or a tool window
  // of the main window without one. Freed with the explorer window.
  explicit TExplorerDock(QWidget *parent);

  TfmDBExplorer *Explorer() const { return FExplorer; }

  QWidget *ExplorerWidget() override;
  bool IsRefreshing() const override;
  bool CloseDatabase(TManagerDatabase *database) override;
  void OpenDatabase(TManagerDatabase *database) override;
  void OpenDatabaseAtStartUp(TManagerDatabase *database) override;
  TManagerDatabase *FocusedDatabase() const override;
  bool CanDropDatabase() const override;
  void DropDatabase() override;
  void DisconnectAll() override;
  bool IsProjectsTreeCurrent() const override;
  void CreateDatabase() override;
  void SetInspectorVisible(bool visible) override;
  void ShowWindowList() override;
  QAction *ExplorerAction(const QString &buttonName) const override;
  TBar *ExplorerToolBar() const override;
  void SetToolBarVisible(bool visible) override;
  bool AssistantVisible() const override;
  void SetAssistantVisible(bool visible) override;
  int AssistantHeight() const override;
  void SetAssistantHeight(int height) override;
  void SetDefaults() override;
  void ResetToolBar() override;
  void RefreshStyle(bool docked) override;

private:
  QPointer<TfmDBExplorer> FExplorer;
};

// The main window's explorer creator, the explorer's links to the window
// manager and the current database of the global data module.
void InstallDBExplorer();
void UninstallDBExplorer();
