#pragma once

#include "platform/ui/MdiArea.h"
#include "platform/ui/Splitter.h"
#include "shell/BaseF.h"
#include "shell/DesktopPanelFm.h"
#include "shell/VantixDirect.h"

#include <QMap>
#include <QPointer>
#include <QTimer>

#include <memory>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMouseEvent;
class TActionList;
class TBar;
class TBarButton;
class TBarItem;
class TBarItemLinks;
class TBarManager;
class TBarPopupMenu;
class TBarRegistry;
class TBarSubItem;
class TDesktopPanelFrame;
class TFormStorage;
class TMdiArea;
class TManagerDatabase;
class TSplitter;
class TWindowsManager;
class IDBExplorer;

// The main window: its menus and toolbars in one bar manager, the window bar
// of the open child windows, the program-wide commands, and in the style of
// one main frame the MDI area with the docked explorer beside it (in the
// floating style the window is only the strip of its bars). It runs the
// last steps of the start-up (its one-shot timer), the whole shut-down
// (close query and close), the help, Ctrl+Tab, dropped files and the
// caption. TfmMain adds the MySQL tools; it is the one the program makes.
class TfmBaseMain : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmBaseMain(QWidget *owner = nullptr);
  ~TfmBaseMain() override;

  // --- the parts
  TBarManager *bmMain() const { return FbmMain; }
  TBar *MainMenu() const;
  TBar *DatabaseBar() const;
  TBar *ToolsBar() const;
  TBar *WindowsBar() const;
  TBar *OptionsBar() const;
  TBar *WindowsPanelBar() const;
  TBar *PluginsBar() const;
  TBar *ServicesBar() const;
  TDesktopPanelFrame *DesktopPanel() const { return FDesktopPanel; }
  TWindowsManager *WindowsManager() const { return FWindowsManager; }
  IDBExplorer *Explorer() const { return FExplorer; }
  TMdiArea *MdiArea() const { return FMdiArea; }
  QWidget *paDBExplorer() const { return FpaDBExplorer; }
  TSplitter *spDBExplorer() const { return FspDBExplorer; }
  TActionList *alMain() const { return FalMain; }
  TFormStorage *FormStorage() const { return FFormStorage; }
  TBarRegistry *BarRegistry() const { return FBarRegistry.get(); }
  QTimer *tmHideSplash() { return &FtmHideSplash; }
  TBarPopupMenu *pmWindowsBar() const { return FpmWindowsBar; }

  // An action of the window, or the action of a bar item of that name
  // ("aSQLEditor", "bbCreateDB"); names compare without case.
  QAction *MainCommand(const QString &name) const;
  TBarItem *BarItem(const QString &name) const;

  bool UseCtrlF1ForHelp() const { return FUseCtrlF1ForHelp; }
  void SetUseCtrlF1ForHelp(bool value) { FUseCtrlF1ForHelp = value; }
  bool ModalPopupWindowsLocked() const { return FModalPopupWindowsLocks > 0; }
  void LockModalPopupWindows() { ++FModalPopupWindowsLocks; }
  void UnlockModalPopupWindows();
  bool EndingSession() const { return FEdingWinSession; }
  bool WindowSwitchRunning() const { return FSwitching; }

  // --- the operations of the main window
  virtual bool CloseAllDatabases(bool checkOnly);
  virtual void AdjustActions();
  virtual bool CanExtractMetadata() const;
  virtual bool CanPrintMetadata() const;
  virtual bool CanMakeHTMLReport() const;
  virtual bool CanCreateObjects() const;
  virtual QString GetBarsKey() const;
  void SyncToolbarButton(TBar *bar);
  virtual void LoadAppSettings();
  virtual void SaveAppSettings();
  virtual void ResetToolBar();
  // The window fills its monitor's work area (less 2 pixels each way).
  void SetDefaults();
  // The toolbar rows of the main dock packed from the left.
  void ArrangeToolbars();

  QString GetToolbarLayoutKey(bool ownLayout) const override;
  void FormatCaption() override;
  void RefreshStyle() override;
  void RefreshOptions() override;
  void LoadShortCuts() override;
  void SetHelpContext() override;
  bool CloseQuery() override;

  // --- start-up, help, switching, files
  // The start-up timer's work: hides the splash, connects the databases
  // marked to connect on start, starts the news poller and opens a script
  // named as the first command-line parameter.
  void TimerTimer();
  // The news poller's round: the news window polls in the background when
  // automatic polling is on and the interval has passed since the last poll.
  void PollCheck();
  TNetDetector *NetDetector() { return &FNetDetector; }
  // The command line the start-up timer reads (the program's by default).
  void SetCommandLine(const QStringList &arguments) { FArguments = arguments; }
  // Shows a help topic (the F1 handler's work); false when it did not.
  bool ShowHelp(int helpContext);
  // The window switch of Ctrl+Tab (message 0x47D).
  void SwitchWindow(bool backwards);
  // Opens every file in a script window of its own.
  void OpenDroppedFiles(const QStringList &files);
  // The desktop session ends: every window and database is asked, nothing
  // is asked of the user, and the settings are saved when all agreed.
  bool QueryEndSession();
  // Ctrl+Tab, F1 and the window bar's mouse, seen for the whole program.
  bool eventFilter(QObject *watched, QEvent *event) override;

  // --- bars and menus
  // The Windows menu is built each time it opens.
  void BuildWindowsMenu();
  // A child window's main menu merged into the main menu (or taken out).
  void MenuMerge(TBarManager *childManager, bool add);
  void RebuildExternalTools();
  void StoreExternalTools();
  void RunExternalTool(TBarButton *button);
  void FillRecentScripts();
  void ResetAllToolbars();
  // The window-bar button of a window (message 0x469).
  void WindowBarButton(TBarButton *button, bool add);
  TBarSubItem *bsiWindows() const { return FbsiWindows; }
  TBarSubItem *bbExternalTools() const { return FbbExternalTools; }
  TBarPopupMenu *pmRecentScripts() const { return FpmRecentScripts; }

protected:
  // Construction helpers: an action of alMain, and the button that shows it.
  QAction *AddAction(const QString &name, const QString &caption,
                     const QKeySequence &shortcut = QKeySequence(),
                     const QString &category = QString());
  TBarButton *ActionButton(QAction *action, const QString &category = QString());
  TBarButton *AddButton(const QString &name, const QString &caption, const QString &category);
  TBarSubItem *AddSubItem(const QString &name, const QString &caption,
                          const QString &category = QStringLiteral("Menus"));
  TBar *AddBar(const QString &name, const QString &caption, int row);
  // Fills a bar or sub-menu with items; nullptr starts a group.
  void FillLinks(TBarItemLinks *links, const QList<TBarItem *> &items);
  int Category(const QString &name);
  // Builds the bars and menus of the window (the MySQL window its own).
  void BuildBars();
  // The links of the bars and menus of the base window, and of the
  // sub-menus both windows share.
  void LayoutBaseBars();
  void LayoutCommonMenus();
  QAction *A(const char *name) const;
  TBarItem *B(const char *name) const { return BarItem(QLatin1String(name)); }
  // The database the commands of the current database work on.
  TManagerDatabase *CurrentDatabase() const;
  TManagerDatabase *FirstConnectedDatabase() const;
  QList<TManagerDatabase *> RegisteredDatabases() const;
  bool IsConnected(TManagerDatabase *database) const;
  bool IsProjectDatabase(TManagerDatabase *database) const;

  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  void DoUpdateActions() override;
  // The idle enabling of alMain (alMainUpdate).
  virtual void alMainUpdate();
  virtual void FormClose();
  virtual void LocalizerLanguageChanged() override;

  bool event(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void changeEvent(QEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

  // Handlers.
  void aSQLEditorExecute(bool newWindow);
  void aQueryBuilderExecute(bool newWindow);
  void aToDoExecute();
  void aDBExplorerExecute();
  void aExtToolsExecute();
  void aSelectLanguageExecute();
  void aResetToolbarsExecute();
  void aAboutExecute();
  void bbCreateDBClick();
  void ToolbarToggleClick(TBarButton *toggle);
  void CloseKindClick(TBarItem *sender);
  virtual void ShowAboutBox();

  bool FSuppressAlignBars = false;
  QStringList FArguments;

private:
  void CreateExplorer();
  void BuildLayout();
  void UpdateHeightConstraints();
  void UpdateDesktopPanel();
  void ApplyExplorerVisibility();
  void OpenShellAddress(const QString &address);
  void ActiveWindowChanged(QWidget *active);
  void WindowsBarMouse(QObject *watched, QMouseEvent *event);
  void EndWindowsBarDrag(const QPoint &globalPos);
  void ShowWindowsBarPopup(QWidget *form, const QPoint &globalPos);
  void AddWindowMenuItem(QWidget *form, int &running, bool &firstEntry);
  void ReleaseLinks();
  // The global data module tells the main window of the current database
  // and of registrations changed by another instance.
  void ConnectDataModule();
  void InstallLoginPrompts();
  void RemoveLoginPrompts();
  QWidget *WindowOfButton(const QObject *widget) const;

  TBarManager *FbmMain;
  TActionList *FalMain;
  TFormStorage *FFormStorage;
  std::unique_ptr<TBarRegistry> FBarRegistry;
  QWidget *FpaClient;
  QPointer<QWidget> FpaDBExplorer;
  QPointer<TSplitter> FspDBExplorer;
  QPointer<TMdiArea> FMdiArea;
  QPointer<TDesktopPanelFrame> FDesktopPanel;
  TWindowsManager *FWindowsManager = nullptr;
  IDBExplorer *FExplorer = nullptr;
  QPointer<QWidget> FExplorerWidget;
  TBarSubItem *FbsiWindows = nullptr;
  TBarSubItem *FbbExternalTools = nullptr;
  TBarPopupMenu *FpmRecentScripts = nullptr;
  TBarPopupMenu *FpmWindowsBar = nullptr;
  QPointer<QWidget> FWindowsBarPopupTarget;
  QList<QPointer<QObject>> FWindowMenuItems;
  QPointer<TBarManager> FMergedMenu;
  QTimer FtmHideSplash;
  // Online detection for the news poll: every 3 s until its first
  // notification, every 30 s after.
  TNetDetector FNetDetector;
  bool FUseCtrlF1ForHelp = true;
  int FModalPopupWindowsLocks = 0;
  bool FShowingAbout = false;
  bool FEdingWinSession = false;
  bool FCloseQueryDone = false;
  bool FSwitching = false;
  bool FArranging = false;
  bool FSyncingToolbarButtons = false;
  bool FWindowsBarCustomizing = false;
  QPointer<TBarButton> FCustBarItem;
  QPoint FDragStart;
  QObject *FAppFilter = nullptr;
  std::function<void(int)> FPreviousHelp;
};

// The main window, set at the start of its creation.
TfmBaseMain *GetMainForm();
// Deletes every stored toolbar and menu layout of the program.
void DeleteAllStoredToolbarLayouts();
// The toolbars and menus of every window back to their design, the stored
// layouts gone (only those without a main window).
void ResetAllToolBars();
