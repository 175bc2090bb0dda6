#pragma once

// The base of every child window that works on one registered database: the
// object editors (through TfmBaseDBDependObject) and the tool windows
// (through TfmBaseDBDependTool). It binds the window to a database (after
// checking that it is connected, or connecting it), lets the user switch
// that database from a drop-down button and a combo box, carries the
// Compile, Print and SQL-help actions whose work subclasses supply, keeps
// its bars in its own docks, stores the active editor page and whether the
// window was open per database, and owns the modified and edit-mode states
// that captions and close queries read.

#include "shell/BaseChildWithNavBarF.h"

#include <functional>

class QAction;
class QVBoxLayout;
class TAdvancedImageComboBox;
class TBar;
class TBarButton;
class TBarPopupMenu;
class TPageControl;

// What the database-bound windows ask of the database explorer, which sits
// above them; the program fills it at start-up. Without an explorer a
// database is connected directly and no recent list is kept.
struct TDBDependLinks {
  // Connects the database as the explorer does (tree, desktop restore);
  // true when it is active afterwards.
  std::function<bool(TManagerDatabase *database)> OpenDatabase;
  // Adds the window's object to the explorer's recent list.
  std::function<void(QWidget *window)> AddRecent;
};
TDBDependLinks &DBDependLinks();

class TfmBaseDBDepend : public TfmBaseChildWithNavBar {
  Q_OBJECT
public:
  explicit TfmBaseDBDepend(QWidget *owner = nullptr);
  ~TfmBaseDBDepend() override;

  // --- the window's parts
  TBarManager *bm() const { return BarManager(); }
  TBar *bmBar1() const { return FbmBar1; }
  TBarButton *bbDBList() const { return FbbDBList; }
  TBarButton *bbCompile() const { return FbbCompile; }
  TBarPopupMenu *pmDBList() const { return FpmDBList; }
  TNavBarGroup *ngGeneral() const { return FngGeneral; }
  QWidget *ngGeneralControl() const { return FngGeneralControl; }
  QVBoxLayout *ngGeneralControlLayout() const { return FngGeneralControlLayout; }
  TAdvancedImageComboBox *icbDatabases() const { return FicbDatabases; }
  TNavBarItem *nbiShowSQLHelp() const { return FnbiShowSQLHelp; }
  TNavBarItem *nbiCompile() const { return FnbiCompile; }
  TNavBarItem *nbiPrint() const { return FnbiPrint; }
  QAction *aCompile() const { return FaCompile; }
  QAction *aPrint() const { return FaPrint; }
  QAction *aSQLHelp() const { return FaSQLHelp; }

  // --- states
  bool IsObjectChanged() const { return GetIsObjectChanged(); }
  void SetIsObjectChanged(bool value);
  bool IsEditMode() const { return FEditMode; }
  virtual void SetIsEditMode(bool value);
  bool IsEditModeSetted() const { return FIsEditModeSetted; }
  bool Refreshing() const { return FRefreshing; }
  bool ForceNew() const { return FForceNew; }
  void SetForceNew(bool value) { FForceNew = value; }
  TPageControl *EditorPages() const { return GetEditorPages(); }

  // --- overrides of the window base
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  bool GetIsModified() const override { return IsObjectChanged(); }
  // Checks and binds the database; raises EAbort when it is refused.
  void SetManagerDatabase(TManagerDatabase *database) override;
  QString GetSettingsKey() const override;
  QString GetSettingsSection(int index) const override;
  TBar *ToolBar() const override;
  void ResetToolBar() override;

  // --- operations subclasses replace
  // The key whose "IsActive" tells the desktop restore to open this window
  // again: the settings key and section joined; empty when either is.
  virtual QString GetDesktopKey() const;
  virtual bool KeepsObjectSettings() const;
  virtual void DatabaseChanged() {}
  virtual int GetDefaultPageIndex() const { return -1; }
  virtual bool CheckDatabase(TManagerDatabase *database);
  virtual bool IsDatabaseListed(TManagerDatabase *database) const;
  virtual void ClearFrameDataBars() {}
  virtual TManagerDatabase *GetCheckedDatabase(TManagerDatabase *database) const {
    return database;
  }
  virtual bool GetIsObjectChanged() const { return FChanged; }
  virtual void ShowSQLHelp() = 0;
  virtual void DoRefreshObject() {}
  virtual TPageControl *GetEditorPages() const { return nullptr; }
  virtual void DatabaseMenuItemClick(TManagerDatabase *database);
  virtual bool CanChangeDatabase() const { return true; }
  virtual bool CanCompile() const { return true; }
  virtual void DatabaseSwitched() { RefreshObject(); }
  virtual void CreateFrameDataBars() {}
  virtual bool SettingsNeedEditMode() const { return true; }
  virtual bool ShowAliasOnly() const { return false; }
  virtual QString GetDatabaseDisplayText(TManagerDatabase *database) const;
  // True when the object was applied.
  virtual bool Compile() = 0;
  virtual void Print() = 0;
  void RefreshObject();
  void CheckActiveTab(bool setDefault);

  // Selects the database's entry in the combo box, refilling it when missing.
  void SelectDatabaseInCombo(TManagerDatabase *database);
  // A registration was added, edited or removed: the caption and the
  // database box show the aliases as they are now.
  void DBListChanged() override;
  // The registered databases, in the order of their list.
  static QList<TManagerDatabase *> RegisteredDatabases();

  // Message 1132: F5 and the explorer's refresh request.
  static constexpr int wmRefreshObject = 0x46C;

protected:
  void FormCreate() override;
  void FormDestroy() override;
  void ObjectActionsUpdate() override;
  void aCompileExecute();
  void pmDBListPopup();
  void bmDocking(TBar *bar, int style, bool &allow);
  void icbDatabasesPropertiesInitPopup();
  virtual void icbDatabasesPropertiesChange();
  // The combo box's switch to its selected database, without questions.
  void SwitchToComboDatabase();
  bool eventFilter(QObject *watched, QEvent *event) override;

  bool FKeepCurrentTab = false;

private:
  void ActivatePage(int index);

  bool FChanged = false;
  bool FEditMode = false;
  bool FRefreshing = false;
  bool FForceNew = false;
  bool FDBChangeEventLocked = false;
  bool FIsEditModeSetted = false;

  TBar *FbmBar1;
  TBarButton *FbbDBList;
  TBarButton *FbbCompile;
  TBarPopupMenu *FpmDBList;
  TNavBarGroup *FngGeneral;
  QWidget *FngGeneralControl;
  QVBoxLayout *FngGeneralControlLayout;
  TAdvancedImageComboBox *FicbDatabases;
  TNavBarItem *FnbiShowSQLHelp;
  TNavBarItem *FnbiCompile;
  TNavBarItem *FnbiPrint;
  QAction *FaCompile;
  QAction *FaPrint;
  QAction *FaSQLHelp;
};

// The global data module's current database, else the first active
// registered one, else none.
TManagerDatabase *GetDefaultDatabase();
// Tool kinds: 1 print metadata, 2 query builder, 3 SQL editor, 4 SQL script,
// 5 to-do list, 6 visual database designer.
// Mode 0 reuses a window of the kind bound to the database, 1 always opens
// a new one, any other mode acts as 0 when a database is known.
QWidget *OpenToolWindowEx(int toolKind, int mode, TManagerDatabase *database);
// The tool window of the kind that the database's disconnecting left open
// without a database, bound to the database again and brought to the front;
// none when there is no such window. A refused database (EAbort) reaches
// the caller.
QWidget *TakeUpReleasedToolWindow(int toolKind, TManagerDatabase *database);
// A refused database (EAbort) reaches the caller.
QWidget *OpenToolWindow(int toolKind, bool findFlag, TManagerDatabase *database,
                        bool switchDatabase, bool reuseFlag);
