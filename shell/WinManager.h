#pragma once

#include "appcore/OptionGroups.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class IWindowBarForm;
class TBarButton;
class TBarManager;
class TManagerDatabase;

// The list of open child windows in the order they were first activated,
// the active one among them, a window-bar button per window, and the
// operations over all of them: next and previous, cascade and tile,
// minimize and restore, close all (of one database, one object kind or one
// window class), the question before the program closes and the refresh
// notifications after a metadata change. One instance exists while the
// main window does.
//
// The main window hears of buttons through 0x469 (first parameter 1 add,
// 2 remove, the button as the second), the explorer of list changes
// through 0x476.
class TWindowsManager : public QObject {
  Q_OBJECT
public:
  // The buttons are items of this bar manager (none: no buttons).
  explicit TWindowsManager(TBarManager *barManager = nullptr, QObject *parent = nullptr);
  ~TWindowsManager() override;

  // Lists a new window and brings it forward; a listed one (its own
  // activation) only becomes the active window.
  void AddWindow(QWidget *form);
  void RemoveWindow(QWidget *form);
  void SetActiveWindow(QWidget *form);
  void NextWindow();
  void PrevWindow();

  int Count() const { return static_cast<int>(FWindows.size()); }
  QWidget *GetWindow(int index) const;
  int IndexOf(const QWidget *form) const;
  int ActiveIndex() const { return IndexOf(FActiveWindow); }
  QWidget *ActiveWindow() const { return FActiveWindow; }
  QWidget *PreviousWindow() const { return FPreviousWindow; }
  // The window-bar button of a listed window (none without a bar manager).
  TBarButton *WindowButton(int index) const;
  bool SaveDesktop() const { return FSaveDesktop; }
  bool RestoringDesktop() const { return FRestoringDesktop; }

  void Cascade();
  void TileHorizontal();
  void TileVertical();
  void MinimizeAll();
  void RestoreAll();
  // True when no window is left.
  bool CloseAll(bool saveDesktop, QWidget *exceptForm = nullptr);
  bool CloseAllDBForms(TManagerDatabase *database, bool saveDesktop);
  void CloseAllObjectForms(TManagerDatabase *database, const QMetaObject *windowClass);
  void CloseAllObjectForms(TManagerDatabase *database, int objectKind);
  // Every window asked, from the last to the first; false at the first refusal.
  bool CloseQuery();
  void SetDefaults();
  void RestoreDesktop(TManagerDatabase *database);
  void PostNeedRefresh(const QString &objectName, const QString &subObjectName,
                       const QString &oldObjectName, TManagerDatabase *database,
                       QWidget *causingWindow, int subObjectKind, int objectKind);
  void ReloadWindowsCaptions();
  // The window's button caption; shortened to 29 characters and "..."
  // beyond 32 when asked; "*" when modified objects are marked.
  QString MakeButtonFullCaption(QWidget *form, bool shortCaption) const;
  void ReloadButtons();
  void UpdateWindowList();

  // The area the windows are arranged in (see WorkingArea below).
  QRect WorkingArea() const;

  bool eventFilter(QObject *watched, QEvent *event) override;

  // The main window takes its default size (when not maximized), the
  // explorer its own; set by the main window.
  std::function<void()> OnMainSetDefaults;
  // The active window changed (the main window merges menus, formats its caption).
  std::function<void(QWidget *previous, QWidget *active)> OnActiveWindowChanged;

private:
  void MarkActive(QWidget *form);
  void Fit();
  void Tile(bool horizontal);
  QList<QWidget *> NotMinimized() const;
  void CloseWindow(QWidget *form, bool *closed = nullptr);
  void Forget(QWidget *form, bool notify);
  void SendToExplorer(int code) const;
  int ButtonImage(IWindowBarForm *form) const;

  QPointer<TBarManager> FBarManager;
  QList<QPointer<QWidget>> FWindows;
  QList<QPointer<TBarButton>> FWndButtons;
  QPointer<QWidget> FActiveWindow;
  QPointer<QWidget> FPreviousWindow;
  bool FSaveDesktop = false;
  bool FRestoringDesktop = false;
  bool FActivating = false;
  // Button captions are reloaded once after the titles of windows changed.
  QTimer FCaptionReload;
};

// The process-wide window manager (none before the main window made it).
TWindowsManager *WindowsManager();
void SetWindowsManager(TWindowsManager *manager);

// Shows the window and brings it in front of the others: in the workspace
// its sub-window becomes the active one (raising the window inside its
// sub-window moves nothing on the screen), a minimized window becomes
// normal, and a window of the window list becomes its active one.
void ShowInFront(QWidget *form);

// For a window of its own beside the main window, from its changeEvent: once
// minimized it leaves the screen (after the state change has been handled);
// its window-bar button brings it back.
void HideWhenMinimized(QWidget *window, QEvent *event);

// The image of a window in the menus (the shared images are one list for
// objects and menus, so the index stays).
int MenuImageIndex(int imageIndex);

// The first window on the screen (in the order of the top-level windows and
// MDI children) that is an instance of the class, or none.
QWidget *FindFormOfClass(const QMetaObject *formClass);

// The object name as windows hold it: split at the first dot outside double
// quotes, one pair of surrounding quotes stripped from each part, joined
// again (the last part only without a dot), and the first doubled quote
// made single.
QString NormalizeObjectName(const QString &name);

// The first listed child window of the class (any child window without one)
// that shows an object of the same kind under that name of the database; a
// minimized one becomes normal.
QWidget *FindObjectWindow(const QString &objectName, int objectKind, TManagerDatabase *database,
                          bool normalizeName, const QMetaObject *windowClass = nullptr);

// With the option EditorsRestricted on, closes the windows activated first
// until no more than EditorsCount are open; a window that refuses is asked
// again each round, so no other closes in this call.
void EnforceEditorsLimit();

// The area of the floating style: the monitor's work area without the main
// window's strip (unless full screen) and, by the zoom option, without the
// explorer window or between the two.
QRect FloatingWorkingArea(const QRect &workArea, const QRect &mainWindow,
                          const std::optional<QRect> &explorer, TEnvZoomOptions zoom);

// Deletes the toolbar and menu layouts stored below the application key:
// the "Bars" keys that hold a layout, the bar keys of the earlier format
// (with the parent's "BarCount"), the "CommonBars..." keys below the forms
// key, and "FindPanelWidth" of the common bars' data. Keys that only share
// such a name (a database alias "Bars" or "Bar1") keep what they hold.
void DeleteStoredToolbarLayouts(const QString &appKey, const QString &formsKey,
                                const QString &commonBarsKey);
