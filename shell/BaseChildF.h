#pragma once

#include "shell/BaseF.h"
#include "shell/ShellHooks.h"
#include "shell/WindowBarForm.h"

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QPointer>

class QMdiSubWindow;
class TActionList;
class TBar;
class TBarManager;
class TBarRegistry;
class TFormStorage;

// The base of every object editor, tool window and service window: an MDI
// child or a window of its own by the windows option, bound to a database
// and an object name, in the window list, with its toolbar layout, its
// stored placement, switchable shortcuts and the modified state.
class TfmBaseChild : public TBaseForm, public IWindowBarForm {
  Q_OBJECT
public:
  explicit TfmBaseChild(QWidget *owner = nullptr);
  ~TfmBaseChild() override;

  // IWindowBarForm.
  TManagerDatabase *GetManagerDatabase() const override { return FManagerDatabase; }
  void SetManagerDatabase(TManagerDatabase *database) override;
  int GetIconIndex() const override { return IconIndex(); }
  int GetObjectType() const override { return ObjectType(); }
  bool GetCloseWhenDBDisconnect() const override { return CloseWhenDBDisconnect(); }
  bool IsModified() const override { return GetIsModified(); }
  QString GetWindowBarButtonCaption() const override { return WindowBarButtonCaption(); }
  void StillClose() override;
  bool IsToolForm() const override { return false; }
  void SetDefaults() override;
  // An MDI child in its normal state is kept within the area it opens in.
  void FitIntoMdiArea();
  bool IsSameDatabase(TManagerDatabase *database) const override {
    return IsSameDatabase(FManagerDatabase, database);
  }

  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  // The database whose disconnecting left this window open without a
  // database (the window manager notes it); none once the window is bound
  // again.
  bool WasReleasedBy(TManagerDatabase *database) const;
  void SetReleasedDatabase(TManagerDatabase *database);
  bool ReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool value) { FReadOnly = value; }
  virtual QString ObjectName() const { return FObjectName; }
  virtual void SetObjectName(const QString &name);
  // Renames without moving the window (the new name's stored placement is
  // read, the position kept).
  virtual void RenameKeepingPlacement(const QString &name);
  QString FullObjectName() const;
  virtual int ObjectType() const { return -1; }
  virtual bool IsLoading() const { return FLoading; }
  virtual bool GetIsModified() const { return false; }
  virtual void ModifiedStateChanged();
  virtual void ExternalTextReceived(const QString &) {}
  virtual void ExternalValueReceived(qintptr) {}
  virtual QString GetSettingsKey() const;
  virtual QString GetSettingsSection(int index) const;
  virtual QString GetBarsKey() const;
  // The window's bar manager and toolbar (none in the base).
  virtual TBarManager *BarManager() const { return FBarManager; }
  virtual TBar *ToolBar() const { return nullptr; }
  virtual bool HasStoredSettings() const { return true; }
  virtual QString WindowBarButtonCaption() const { return windowTitle(); }
  virtual bool CanShowBar(TBar *) const { return true; }
  virtual int IconIndex() const;
  virtual void SetEnableShortCut(bool on);
  virtual void DatabaseActivated();
  virtual bool CloseWhenDBDisconnect() const { return true; }
  // A database object changed (windows that show it refresh).
  virtual void NeedRefresh(const QString &, const QString &, const QString &, QWidget *, int, int) {
  }
  virtual void DBListChanged() {}
  virtual void ResetToolBar();
  virtual bool IsSameDatabase(TManagerDatabase *first, TManagerDatabase *second) const {
    return first == second;
  }
  // A window placed at the centre of the screen keeps its place.
  virtual bool IsScreenCentered() const { return false; }

  bool CloseWithoutQuestions() const { return FCloseWithoutQuestions; }
  void SetCloseWithoutQuestions(bool value) { FCloseWithoutQuestions = value; }
  bool IsEnableShortCut() const { return FIsEnableShortCut; }
  TFormStorage *FormStorage() const { return FFormStorage; }
  // The form storage's stored values under the window's settings key and
  // first section: saved (a broken store loses only them), and restored
  // (emptied first; read errors leave them empty).
  void SaveStoredValues();
  void RestoreStoredValues();
  TBarRegistry *BarRegistry() const { return FBarRegistry; }
  TActionList *ObjectActions() const { return FObjectActions; }
  QAction *aResize() const { return FaResize; }
  QAction *aClose1() const { return FaClose1; }
  QAction *aClose2() const { return FaClose2; }
  QAction *aDefaultSize() const { return FaDefaultSize; }
  // The content below the window's toolbars.
  QWidget *ClientArea() const { return FClient; }
  // Creates the window's bar manager with its dock controls around the client area.
  TBarManager *CreateBarManager();

  bool IsMdiChild() const;
  QMdiSubWindow *SubWindow() const;
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  void UpdateModifiedState();
  void RefreshIcon();

  void FormatCaption() override;
  void RefreshFont() override;
  void RefreshOptions() override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  QString GetToolbarLayoutKey(bool ownLayout) const override;
  bool RefreshFontOnCreate() const override { return false; }

protected:
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  void Activated() override;
  virtual void FormActivate();
  void DoUpdateActions() override;
  virtual void ObjectActionsUpdate() {}
  void aDefaultSizeExecute();
  void aResizeExecute();
  void aClose1Execute();
  // The window's state changed (a system command): keeps the MDI child
  // state and has the main window format its caption.
  void WindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

  bool event(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;
  // Escape never closes a window of the workspace (only a modal one).
  void keyPressEvent(QKeyEvent *event) override;

  bool FKeepPlacement = false;
  bool FTakeMdiChildState = false; // the first MDI child, until FormCreate

private:
  QWidget *StateTarget() const;
  void TakeSubWindowClose(QMdiSubWindow *sub);
  void JoinIfActive();

  QString FObjectName;
  TManagerDatabase *FManagerDatabase = nullptr;
  QPointer<QObject> FReleasedDatabase;
  bool FReadOnly = false;
  bool FCloseWithoutQuestions = false;
  bool FLoading = true;
  bool FOldIsModified = false;
  bool FIsEnableShortCut = true;
  QList<QPair<QPointer<QAction>, QKeySequence>> FShortCuts;
  TBarRegistry *FBarRegistry = nullptr;
  TBarManager *FBarManager = nullptr;
  TFormStorage *FFormStorage;
  TActionList *FObjectActions;
  QAction *FaResize;
  QAction *FaClose1;
  QAction *FaClose2;
  QAction *FaDefaultSize;
  QWidget *FClient;
};
