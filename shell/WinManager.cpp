/*
 * Keeps the list of open program windows with their bar buttons, follows which one is active,
 * arranges and closes them, and finds a window by class or object. FWindows and FWndButtons run in
 * parallel: AddWindow appends to both and Forget takes the same index out of both. Activation goes
 * two ways: SetActiveWindow brings a window forward, MarkActive only records one that is in front
 * already. The manager's loops that close or refresh windows run from the end, since the list can
 * shrink under them. The last part deletes stored toolbar layouts from the registry.
 */
#include "shell/WinManager.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "metadata/BaseMeta.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/UiStrings.h"
#include "shell/BaseChildF.h"
#include "shell/ShellHooks.h"
#include "shell/WindowBarForm.h"
#include "shell/WindowMessages.h"

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>

namespace {

// Hands out a reference to the one static pointer, so WindowsManager reads and SetWindowsManager
// writes the same variable.
TWindowsManager *&ManagerInstance() {
  static TWindowsManager *manager = nullptr;
  return manager;
}

// Null both for a null form and for a window without the interface; callers use that as their
// filter.
IWindowBarForm *BarFormOf(QWidget *form) {
  return dynamic_cast<IWindowBarForm *>(form);
}

// What holds the window's place and state: its sub-window in the MDI area,
// else the window itself.
QWidget *PlaceOf(QWidget *form) {
  if (QMdiSubWindow *sub = MdiSubWindowOf(form))
    return sub;
  return form;
}

bool IsMinimized(QWidget *form) {
  return PlaceOf(form)->windowState() & Qt::WindowMinimized;
}

void SetNormal(QWidget *form) {
  QWidget *place = PlaceOf(form);
  place->setWindowState(place->windowState() &
                        ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void SetMinimized(QWidget *form) {
  QWidget *place = PlaceOf(form);
  // Maximized is cleared as well, so that taking Minimized off later leaves a normal window, not a
  // maximized one.
  place->setWindowState((place->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
}

void BringToFront(QWidget *form) {
  if (!form)
    return;
  if (QMdiSubWindow *sub = MdiSubWindowOf(form)) {
    // The area does nothing for the sub-window it takes as active already,
    // even when another covers it.
    if (QMdiArea *area = sub->mdiArea())
      area->setActiveSubWindow(sub);
    RaiseSubWindow(sub);
    // Chosen from another window (the switcher's Ctrl+Tab in a wizard of
    // its own), the window holding the workspace comes in front as well.
    if (QWidget *holder = sub->window(); holder && !holder->isActiveWindow()) {
      holder->raise();
      holder->activateWindow();
    }
    form->setFocus();
    return;
  }
  form->raise();
  form->activateWindow();
}

// Shows the window's place, restores it when minimized and brings it in
// front.
void ShowPlaceInFront(QWidget *form) {
  QWidget *place = PlaceOf(form);
  if (!place->isVisible())
    place->show();
  if (IsMinimized(form))
    SetNormal(form);
  BringToFront(form);
}

void ProcessMessages() {
  QCoreApplication::processEvents();
}

// Only a TVantixBaseForm can report that it is closing; for other widgets the answer is false.
bool BeingDestroyed(QWidget *form) {
  auto *base = qobject_cast<TVantixBaseForm *>(form);
  return base && base->IsFormProcess(mfpClosure);
}

TBaseAppSettings *AppSettings() {
  return GetAppSettings();
}

} // namespace

TWindowsManager *WindowsManager() {
  return ManagerInstance();
}

void SetWindowsManager(TWindowsManager *manager) {
  ManagerInstance() = manager;
}

void ShowInFront(QWidget *form) {
  if (!form)
    return;
  form->show();
  // A listed window goes through the manager so that the active window and its button follow; for
  // the rest, bringing it forward is enough.
  if (TWindowsManager *manager = WindowsManager(); manager && manager->IndexOf(form) >= 0) {
    manager->SetActiveWindow(form);
    return;
  }
  ShowPlaceInFront(form);
}

void HideWhenMinimized(QWidget *window, QEvent *event) {
  if (!window || event->type() != QEvent::WindowStateChange ||
      !(window->windowState() & Qt::WindowMinimized))
    return;
  // Hiding waits until the state change has been handled. The window is the call's context object,
  // so the call is dropped if the window is destroyed first, and the state is tested again because
  // the window may have been restored meanwhile.
  QMetaObject::invokeMethod(
      window,
      [window] {
        if (window->windowState() & Qt::WindowMinimized)
          window->hide();
      },
      Qt::QueuedConnection);
}

int MenuImageIndex(int imageIndex) {
  return imageIndex;
}

TWindowsManager::TWindowsManager(TBarManager *barManager, QObject *parent)
    : QObject(parent), FBarManager(barManager) {
  // Single shot at 0 ms: the reload runs once the event loop is reached again, so several title
  // changes in a row cost one pass.
  FCaptionReload.setSingleShot(true);
  FCaptionReload.setInterval(0);
  connect(&FCaptionReload, &QTimer::timeout, this, &TWindowsManager::ReloadWindowsCaptions);
}

TWindowsManager::~TWindowsManager() {
  for (const QPointer<TBarButton> &button : FWndButtons)
    if (button && FBarManager)
      FBarManager->DeleteItem(button);
  // Another manager may have been set since; that pointer is then left as it is.
  if (ManagerInstance() == this)
    ManagerInstance() = nullptr;
}

QWidget *TWindowsManager::GetWindow(int index) const {
  return index >= 0 && index < FWindows.size() ? FWindows.at(index).data() : nullptr;
}

int TWindowsManager::IndexOf(const QWidget *form) const {
  // A null argument would otherwise match an entry whose window no longer exists.
  if (!form)
    return -1;
  for (int i = 0; i < FWindows.size(); ++i)
    if (FWindows.at(i) == form)
      return i;
  return -1;
}

// Returns null for the -1 of IndexOf, so callers can chain the two without a test between them.
TBarButton *TWindowsManager::WindowButton(int index) const {
  return index >= 0 && index < FWndButtons.size() ? FWndButtons.at(index).data() : nullptr;
}

int TWindowsManager::ButtonImage(IWindowBarForm *form) const {
  const int icon = form->GetIconIndex();
  return form->IsToolForm() ? icon : MenuImageIndex(icon);
}

// Lists a window and brings it forward the first time, and only marks it active on later calls.
// Windows being closed, modal ones and those without IWindowBarForm are not taken in.
void TWindowsManager::AddWindow(QWidget *form) {
  if (!form || BeingDestroyed(form))
    return;
  IWindowBarForm *barForm = BarFormOf(form);
  if (!barForm || form->isModal())
    return;
  if (IndexOf(form) < 0) {
    FWindows.append(form);
    TBarButton *button = nullptr;
    if (FBarManager) {
      button = FBarManager->CreateButton(QString());
      button->SetButtonStyle(TBarButton::bsChecked);
      button->SetGroupIndex(10);
      button->SetPaintStyle(TBarButton::psCaptionGlyph);
      button->SetHint(form->windowTitle());
      button->SetImageIndex(ButtonImage(barForm));
      // The click handler holds a guarded pointer, so a click after the window is gone does
      // nothing.
      QPointer<QWidget> target(form);
      button->OnClick = [this, target](TBarItem *) {
        if (target)
          SetActiveWindow(target);
      };
    }
    // Appended even when null, which it is without a bar manager, to keep the index the same in
    // both lists.
    FWndButtons.append(button);
    connect(form, &QObject::destroyed, this, [this, form] { Forget(form, true); });
    form->installEventFilter(this);
    SendWindowMessage(ShellMainWindow(), wmWindowBarButton, 1, reinterpret_cast<qintptr>(button));
    SendToExplorer(wlcWindowAdded);
    // Comes before the reload, which reads the caption and the title for the button.
    if (auto *base = qobject_cast<TVantixBaseForm *>(form))
      base->FormatCaption();
    ReloadWindowsCaptions();
    SetActiveWindow(form);
    return;
  }
  // A listed window comes here on each of its activations: the window
  // system has put it in front already. Bringing it forward again would
  // take the activation back from a window or box shown meanwhile, whose
  // own activation would take it back again, without end.
  MarkActive(form);
}

// Records the window without raising it. With A active, a call for B makes A the previous window,
// presses B's button and reports the change from A to B; a second call for B leaves both pointers
// alone and reports nothing.
void TWindowsManager::MarkActive(QWidget *form) {
  QWidget *previous = FActiveWindow;
  if (form != FActiveWindow) {
    FPreviousWindow = FActiveWindow;
    FActiveWindow = form;
  }
  if (TBarButton *button = WindowButton(IndexOf(form)))
    button->SetDown(true);
  if (previous != form && OnActiveWindowChanged)
    OnActiveWindowChanged(previous, form);
}

void TWindowsManager::RemoveWindow(QWidget *form) {
  Forget(form, true);
}

void TWindowsManager::Forget(QWidget *form, bool notify) {
  const int index = IndexOf(form);
  if (index < 0)
    return;
  FWindows.removeAt(index);
  form->removeEventFilter(this);
  QPointer<TBarButton> button = FWndButtons.takeAt(index);
  if (notify) {
    // The message carries the button's address, so it goes out before DeleteItem below.
    SendWindowMessage(ShellMainWindow(), wmWindowBarButton, 2,
                      reinterpret_cast<qintptr>(button.data()));
    SendToExplorer(wlcWindowRemoved);
  }
  if (button && FBarManager)
    FBarManager->DeleteItem(button);
  // Losing the active window hands over to the main window; SetActiveWindow(nullptr) clears the
  // previous window too.
  if (FActiveWindow == form)
    SetActiveWindow(nullptr);
  else if (FPreviousWindow == form)
    FPreviousWindow = nullptr;
}

// Null means that no listed window is active: the main window, if visible, is restored when
// minimized, and the previous window is forgotten.
void TWindowsManager::SetActiveWindow(QWidget *form) {
  // Bringing a window to the front activates it, which asks for it again.
  if (FActivating)
    return;
  QWidget *previous = FActiveWindow;
  if (form != FActiveWindow) {
    FPreviousWindow = form ? FActiveWindow.data() : nullptr;
    FActiveWindow = form;
  }
  FActivating = true;
  if (form) {
    ShowPlaceInFront(form);
    if (TBarButton *button = WindowButton(IndexOf(form)))
      button->SetDown(true);
  } else if (QWidget *main = ShellMainWindow()) {
    if (main->isVisible()) {
      main->show();
      if (main->windowState() & Qt::WindowMinimized)
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
      if (qobject_cast<TVantixBaseForm *>(main)) {
        main->raise();
        main->activateWindow();
      }
    }
  }
  // Cleared before the callback, so a handler may itself call SetActiveWindow.
  FActivating = false;
  if (previous != form && OnActiveWindowChanged)
    OnActiveWindowChanged(previous, form);
}

void TWindowsManager::NextWindow() {
  if (FWindows.isEmpty())
    return;
  const int active = ActiveIndex();
  // Wraps at the end: with three windows, index 2 is followed by 0. With none active it starts at
  // 0.
  const int next = active < 0 ? 0 : (active + 1) % Count();
  QWidget *form = GetWindow(next);
  SetActiveWindow(form);
  // An MDI window lies inside the main window, so that one is raised along with it.
  if (MdiSubWindowOf(form))
    if (QWidget *main = ShellMainWindow())
      main->raise();
}

void TWindowsManager::PrevWindow() {
  if (FWindows.isEmpty())
    return;
  const int active = ActiveIndex();
  // Count is added before the modulo because -1 % 3 is -1 in C++: from index 0 of three windows,
  // (0 + 3 - 1) % 3 gives 2. With none active it starts at the last.
  const int prev = active < 0 ? Count() - 1 : (active + Count() - 1) % Count();
  QWidget *form = GetWindow(prev);
  SetActiveWindow(form);
  if (MdiSubWindowOf(form))
    if (QWidget *main = ShellMainWindow())
      main->raise();
}

// The room the windows may take: in MDI style the area's viewport, counted from its own corner,
// otherwise a part of the main window's screen in screen coordinates. MDI style without an area
// falls through to the second case.
QRect TWindowsManager::WorkingArea() const {
  if (ShellSettings()->MDIStyle()) {
    if (TMdiArea *area = ShellMdiArea())
      return area->viewport()->rect();
  }
  QWidget *main = ShellMainWindow();
  QScreen *screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  if (!main)
    return work;
  std::optional<QRect> explorer;
  // The explorer counts only as a visible window of its own; held inside another widget it takes
  // no room here.
  if (ShellHooks().Explorer)
    if (QWidget *w = ShellHooks().Explorer(); w && w->isWindow() && w->isVisible())
      explorer = w->frameGeometry();
  return FloatingWorkingArea(work, main->frameGeometry(), explorer, ShellSettings()->ZoomOptions());
}

// Takes the side of the main window with more room and, for zooMainInspector and zooJustified, the
// same beside the explorer. On a 1920 x 1080 screen, a main window over rows 0 to 99 leaves 980
// below and 0 above, so the area starts at row 100; an explorer over columns 0 to 299 moves the
// left edge to 300. zooJustified then also ends the area at the main window's right edge and the
// explorer's bottom edge. Equal room above and below goes below.
QRect FloatingWorkingArea(const QRect &workArea, const QRect &mainWindow,
                          const std::optional<QRect> &explorer, TEnvZoomOptions zoom) {
  QRect area = workArea;
  if (zoom == zooFullScreen)
    return area;
  const int above = mainWindow.top() - workArea.top();
  const int below = workArea.bottom() - mainWindow.bottom();
  // QRect's bottom and right are the last row and column inside, hence the steps of one.
  if (below < above)
    area.setBottom(mainWindow.top() - 1);
  else
    area.setTop(mainWindow.bottom() + 1);
  if (zoom != zooMainInspector && zoom != zooJustified)
    return area;
  if (explorer) {
    const int right = workArea.right() - explorer->right();
    const int left = explorer->left() - workArea.left();
    if (right < left)
      area.setRight(explorer->left() - 1);
    else
      area.setLeft(explorer->right() + 1);
    if (zoom == zooJustified) {
      if (right < left)
        area.setLeft(mainWindow.left());
      else
        area.setRight(mainWindow.right());
      if (below < above)
        area.setTop(explorer->top());
      else
        area.setBottom(explorer->bottom());
    }
  } else if (zoom == zooJustified) {
    area.setLeft(mainWindow.left());
    area.setRight(mainWindow.right());
  }
  return area;
}

QList<QWidget *> TWindowsManager::NotMinimized() const {
  QList<QWidget *> result;
  for (const QPointer<QWidget> &form : FWindows)
    if (form && !IsMinimized(form))
      result.append(form);
  return result;
}

void TWindowsManager::Fit() {
  const QList<QWidget *> forms = NotMinimized();
  for (QWidget *form : forms)
    SetNormal(form);
  // Lets the change to the normal state take effect before the geometry is read.
  ProcessMessages();
  const QRect area = WorkingArea();
  for (QWidget *form : forms) {
    QWidget *place = PlaceOf(form);
    QRect r = place->geometry();
    if (r.left() < 0)
      r.moveLeft(0);
    if (r.top() < 0)
      r.moveTop(0);
    // An overhanging right or bottom edge is cut, not moved; the minimum size then wins by growing
    // left or up. With the area ending at 999, a window from 900 to 1199 with a minimum width of
    // 200 is cut to 900 to 999 and ends up at 800 to 999.
    if (r.right() > area.right())
      r.setRight(area.right());
    if (r.bottom() > area.bottom())
      r.setBottom(area.bottom());
    if (r.width() < place->minimumWidth())
      r.setLeft(r.right() - place->minimumWidth() + 1);
    if (r.height() < place->minimumHeight())
      r.setTop(r.bottom() - place->minimumHeight() + 1);
    place->setGeometry(r);
  }
  ProcessMessages();
}

void TWindowsManager::Cascade() {
  Fit();
  QRect area = WorkingArea();
  const QList<QWidget *> forms = NotMinimized();
  const int n = static_cast<int>(forms.size());
  const int h = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // Room for the steps is taken off first: three windows and a title bar of 20 shorten the area by
  // 40, so the third, shifted by 40, ends at the area's original edge.
  area.setRight(area.right() - h * std::max(0, n - 1));
  area.setBottom(area.bottom() - h * std::max(0, n - 1));
  if (FActiveWindow && (PlaceOf(FActiveWindow)->windowState() & Qt::WindowMaximized))
    SetNormal(FActiveWindow);
  for (QWidget *form : forms) {
    SetNormal(form);
    PlaceOf(form)->setGeometry(area);
    // Activated in turn, so that each window comes in front of the one before it and the last ends
    // up active.
    SetActiveWindow(form);
    area.translate(h, h);
  }
}

void TWindowsManager::TileHorizontal() {
  Tile(true);
}

void TWindowsManager::TileVertical() {
  Tile(false);
}

void TWindowsManager::Tile(bool horizontal) {
  Fit();
  const QRect area = WorkingArea();
  const QList<QWidget *> forms = NotMinimized();
  const int n = static_cast<int>(forms.size());
  int start = horizontal ? area.top() : area.left();
  const int end = horizontal ? area.bottom() + 1 : area.right() + 1;
  for (int k = 0; k < n; ++k) {
    SetNormal(forms.at(k));
    // What is left is shared among the windows still to come, so rounding leaves no gap: 100
    // pixels for three windows give 33, 33 and 34.
    const int size = (end - start) / (n - k);
    const QRect r = horizontal ? QRect(area.left(), start, area.width(), size)
                               : QRect(start, area.top(), size, area.height());
    PlaceOf(forms.at(k))->setGeometry(r);
    start += size;
  }
}

void TWindowsManager::MinimizeAll() {
  // Walks a copy, because handlers run by the state change may alter the list.
  for (const QPointer<QWidget> &form : QList<QPointer<QWidget>>(FWindows))
    if (form)
      SetMinimized(form);
}

void TWindowsManager::RestoreAll() {
  for (const QPointer<QWidget> &form : QList<QPointer<QWidget>>(FWindows)) {
    if (!form)
      continue;
    // A window that left the screen when it was minimized comes back with
    // it: made normal while hidden, it would be put on the screen by the
    // system without the program drawing it.
    if (IsMinimized(form) && !PlaceOf(form)->isVisible())
      PlaceOf(form)->show();
    SetNormal(form);
  }
}

// Closes the sub-window where there is one, else the window itself. The closed result is written
// only when no exception came; after one, the window, if it still exists, is brought forward
// before the exception passes on.
void TWindowsManager::CloseWindow(QWidget *form, bool *closed) {
  QPointer<QWidget> guard(form);
  bool result;
  try {
    if (QMdiSubWindow *sub = MdiSubWindowOf(form))
      result = sub->close();
    else
      result = form->close();
  } catch (...) {
    if (guard)
      BringToFront(guard);
    throw;
  }
  if (closed)
    *closed = result;
}

// Closes from the newest to the oldest over a snapshot, skipping windows that have left the list
// meanwhile. The result tells whether the list is empty, so a listed exceptForm makes it false.
bool TWindowsManager::CloseAll(bool saveDesktop, QWidget *exceptForm) {
  FSaveDesktop = saveDesktop;
  const QList<QPointer<QWidget>> snapshot = FWindows;
  try {
    for (int i = static_cast<int>(snapshot.size()) - 1; i >= 0; --i) {
      QWidget *form = snapshot.at(i);
      if (!form || IndexOf(form) < 0 || form == exceptForm)
        continue;
      IWindowBarForm *barForm = BarFormOf(form);
      if (!barForm)
        continue;
      QPointer<TManagerDatabase> database;
      if (barForm->GetObjectType() == 11) {
        database = barForm->GetManagerDatabase();
        barForm->SetManagerDatabase(nullptr);
      }
      QPointer<QWidget> guard(form);
      bool closed = true;
      CloseWindow(form, &closed);
      // A script window that stays open (its save question was cancelled)
      // keeps the database it ran on.
      if (!closed && guard && database && !barForm->GetManagerDatabase())
        barForm->SetManagerDatabase(database);
      ProcessMessages();
    }
  } catch (...) {
    // FSaveDesktop holds for this walk alone, so it is reset on the exception path too.
    FSaveDesktop = false;
    throw;
  }
  FSaveDesktop = false;
  return FWindows.isEmpty();
}

// Goes through the windows of one database: those that close on disconnect are closed, the others
// are only detached from it. The first one that refuses ends the walk with false, and windows
// listed before it are left untouched. A null database counts as success.
bool TWindowsManager::CloseAllDBForms(TManagerDatabase *database, bool saveDesktop) {
  if (!database)
    return true;
  FSaveDesktop = saveDesktop;
  bool result = true;
  try {
    for (int i = Count() - 1; i >= 0; --i) {
      // One closing window may take others along, so the index can lie past the end by now.
      if (i >= Count())
        continue;
      QWidget *form = GetWindow(i);
      IWindowBarForm *barForm = BarFormOf(form);
      if (!barForm || !barForm->IsSameDatabase(database))
        continue;
      if (barForm->GetCloseWhenDBDisconnect()) {
        CloseWindow(form, &result);
        if (!result) {
          ProcessMessages();
          break;
        }
      } else {
        QPointer<QWidget> guard(form);
        barForm->SetManagerDatabase(nullptr);
        // A window that keeps its database (the question about its open
        // transaction was cancelled) keeps it connected: the walk stops.
        if (guard && barForm->IsSameDatabase(database)) {
          result = false;
          ProcessMessages();
          break;
        }
        // The desktop restore of the next connect takes the window up again.
        if (auto *child = qobject_cast<TfmBaseChild *>(form); child && !child->ManagerDatabase())
          child->SetReleasedDatabase(database);
      }
      ProcessMessages();
    }
  } catch (...) {
    FSaveDesktop = false;
    throw;
  }
  FSaveDesktop = false;
  return result;
}

// A null database matches windows of any database; a null class closes nothing.
void TWindowsManager::CloseAllObjectForms(TManagerDatabase *database,
                                          const QMetaObject *windowClass) {
  for (int i = Count() - 1; i >= 0; --i) {
    if (i >= Count())
      continue;
    QWidget *form = GetWindow(i);
    if (!form || !windowClass || !form->metaObject()->inherits(windowClass))
      continue;
    if (database) {
      IWindowBarForm *barForm = BarFormOf(form);
      if (!barForm || !barForm->IsSameDatabase(database))
        continue;
    }
    CloseWindow(form);
    ProcessMessages();
  }
}

// The same walk by object kind, compared exactly, without the server's SameObjTypes that
// FindObjectWindow applies.
void TWindowsManager::CloseAllObjectForms(TManagerDatabase *database, int objectKind) {
  for (int i = Count() - 1; i >= 0; --i) {
    if (i >= Count())
      continue;
    QWidget *form = GetWindow(i);
    IWindowBarForm *barForm = BarFormOf(form);
    if (!barForm || barForm->GetObjectType() != objectKind)
      continue;
    if (database && !barForm->IsSameDatabase(database))
      continue;
    CloseWindow(form);
    ProcessMessages();
  }
}

// Asks the windows, newest first, whether they may close, without closing them, and stops at the
// first refusal. Child windows that agree save their settings at once, so those asked before a
// refusal have saved already.
bool TWindowsManager::CloseQuery() {
  FSaveDesktop = true;
  bool result = true;
  for (int i = Count() - 1; i >= 0; --i) {
    auto *form = qobject_cast<TBaseForm *>(GetWindow(i));
    if (!form)
      continue;
    if (!form->CloseQuery()) {
      result = false;
      break;
    }
    if (qobject_cast<TfmBaseChild *>(form))
      form->SaveSettings();
  }
  FSaveDesktop = false;
  return result;
}

void TWindowsManager::SetDefaults() {
  if (OnMainSetDefaults)
    OnMainSetDefaults();
  for (const QPointer<QWidget> &form : QList<QPointer<QWidget>>(FWindows)) {
    IWindowBarForm *barForm = BarFormOf(form);
    if (!barForm)
      continue;
    // A maximized MDI window is passed over and keeps its state.
    if (MdiSubWindowOf(form) && (PlaceOf(form)->windowState() & Qt::WindowMaximized))
      continue;
    barForm->SetDefaults();
  }
}

void TWindowsManager::RestoreDesktop(TManagerDatabase *database) {
  if (!database)
    return;
  TBaseAppSettings *settings = AppSettings();
  // Both conditions are needed to skip the restore: the database does not refresh on connect, and
  // the preference rules restoring out in that case.
  if (!database->RefreshOnConnect() && settings &&
      settings->EnvPreferences()->NotRestoreDesktopIfNoRefresh())
    return;
  TBaseServer *server = GetServerKind();
  if (!server)
    return;
  FRestoringDesktop = true;
  try {
    server->RestoreDesktop(database);
  } catch (const EServerKindNotAvailable &) {
    // Nothing stored can be reopened before the desktop store exists.
  } catch (...) {
    // Without this reset the flag would stay set after a failed restore.
    FRestoringDesktop = false;
    throw;
  }
  FRestoringDesktop = false;
}

void TWindowsManager::PostNeedRefresh(const QString &objectName, const QString &subObjectName,
                                      const QString &oldObjectName, TManagerDatabase *database,
                                      QWidget *causingWindow, int subObjectKind, int objectKind) {
  for (int i = Count() - 1; i >= 0; --i) {
    // If a refresh removed windows, the index is pulled back to the last one left: at 7 with five
    // left it becomes 4.
    if (i >= Count())
      i = Count() - 1;
    if (i < 0)
      break;
    auto *child = qobject_cast<TfmBaseChild *>(GetWindow(i));
    if (!child || child == causingWindow)
      continue;
    // Without a database the windows of every database are told.
    if (database && child->ManagerDatabase() != database)
      continue;
    child->NeedRefresh(objectName, subObjectName, oldObjectName, causingWindow, subObjectKind,
                       objectKind);
  }
}

QString TWindowsManager::MakeButtonFullCaption(QWidget *form, bool shortCaption) const {
  IWindowBarForm *barForm = BarFormOf(form);
  if (!barForm)
    return QString();
  QString caption = barForm->GetWindowBarButtonCaption();
  // A caption of 33 characters or more becomes 29 plus three dots, 32 in all; the star is added
  // afterwards, so the cut cannot remove it.
  if (shortCaption && caption.size() > 32)
    caption = caption.left(29) + QStringLiteral("...");
  if (ShellSettings()->MarkModifiedObjects() && barForm->IsModified())
    caption += QLatin1Char('*');
  return caption;
}

void TWindowsManager::ReloadWindowsCaptions() {
  for (int i = 0; i < Count(); ++i) {
    QWidget *form = GetWindow(i);
    IWindowBarForm *barForm = BarFormOf(form);
    TBarButton *button = WindowButton(i);
    if (!barForm || !button)
      continue;
    const QString caption = EscapeAccelerators(MakeButtonFullCaption(form, true));
    button->SetCaption(caption);
    // A tool button shows the icon text, which Qt derives from the caption
    // less a trailing "...": the shortened captions keep theirs.
    button->LinkAction()->setIconText(caption);
    button->SetHint(form->windowTitle());
    button->SetImageIndex(ButtonImage(barForm));
  }
  if (ShellSettings()->MarkModifiedObjects())
    SendToExplorer(wlcRepaintCaptions);
}

bool TWindowsManager::eventFilter(QObject *watched, QEvent *event) {
  // A window may set the caption its button shows after its title, so the
  // buttons follow once the change is done.
  if (event->type() == QEvent::WindowTitleChange && !FCaptionReload.isActive())
    FCaptionReload.start();
  return QObject::eventFilter(watched, event);
}

// Sends the same code 1 as AddWindow, once more for each button in list order.
void TWindowsManager::ReloadButtons() {
  for (const QPointer<TBarButton> &button : FWndButtons)
    SendWindowMessage(ShellMainWindow(), wmWindowBarButton, 1,
                      reinterpret_cast<qintptr>(button.data()));
}

void TWindowsManager::UpdateWindowList() {
  SendToExplorer(wlcWindowAdded);
}

void TWindowsManager::SendToExplorer(int code) const {
  if (ShellHooks().Explorer)
    SendWindowMessage(ShellHooks().Explorer(), wmWindowListChanged, code);
}

// --- unit-level look-ups -------------------------------------------------------------

QWidget *FindFormOfClass(const QMetaObject *formClass) {
  if (!formClass)
    return nullptr;
  // inherits also accepts derived classes. Windows inside the MDI area are not top-level widgets,
  // so they need the second search below.
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (top->metaObject()->inherits(formClass))
      return top;
  }
  if (TMdiArea *area = ShellMdiArea())
    for (QWidget *child : area->Children())
      if (child->metaObject()->inherits(formClass))
        return child;
  return nullptr;
}

// Splits at the first dot outside quotes and strips the outer quotes of both parts: "HR"."EMP"
// gives HR.EMP, and "A.B".C is split after the closing quote into A.B and C. In "A""B" one quote
// of the inner pair goes as well, which gives A"B. Letter case is kept.
QString NormalizeObjectName(const QString &name) {
  int dot = -1;
  bool quoted = false;
  for (int i = 0; i < name.size(); ++i) {
    if (name.at(i) == QLatin1Char('"'))
      quoted = !quoted;
    else if (name.at(i) == QLatin1Char('.') && !quoted) {
      dot = i;
      break;
    }
  }
  auto strip = [](QString part) {
    if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
      part = part.mid(1, part.size() - 2);
    return part;
  };
  QString result =
      dot < 0 ? strip(name) : strip(name.left(dot)) + QLatin1Char('.') + strip(name.mid(dot + 1));
  const int doubled = static_cast<int>(result.indexOf(QStringLiteral("\"\"")));
  if (doubled >= 0)
    result.remove(doubled, 1);
  return result;
}

// Returns the first listed child window that matches name, kind and database, or null. A match
// that was minimized is made normal, but bringing it in front is left to the caller.
QWidget *FindObjectWindow(const QString &objectName, int objectKind, TManagerDatabase *database,
                          bool normalizeName, const QMetaObject *windowClass) {
  TWindowsManager *manager = WindowsManager();
  if (!manager)
    return nullptr;
  const QString name = normalizeName ? NormalizeObjectName(objectName) : objectName;
  TBaseServer *server = GetServerKind();
  for (int i = 0; i < manager->Count(); ++i) {
    QWidget *form = manager->GetWindow(i);
    if (!form)
      continue;
    auto *child = qobject_cast<TfmBaseChild *>(form);
    if (windowClass ? !form->metaObject()->inherits(windowClass) : !child)
      continue;
    IWindowBarForm *barForm = BarFormOf(form);
    if (!barForm)
      continue;
    const int kind = barForm->GetObjectType();
    // The server decides which kinds count as the same; without a server the numbers must be
    // equal.
    const bool sameKind = server ? server->SameObjTypes(kind, objectKind) : kind == objectKind;
    if (!sameKind || !child || child->ObjectName() != name || !barForm->IsSameDatabase(database))
      continue;
    if (IsMinimized(form))
      SetNormal(form);
    return form;
  }
  return nullptr;
}

void EnforceEditorsLimit() {
  TWindowsManager *manager = WindowsManager();
  TBaseAppSettings *settings = AppSettings();
  if (!manager || !settings || !settings->Windows()->EditorsRestricted())
    return;
  const int excess = manager->Count() - settings->Windows()->EditorsCount();
  // Index 0 is the window listed longest: with 12 listed and a limit of 10, two rounds close from
  // the front. The number of rounds is fixed beforehand, so a window that refuses is asked again
  // but the loop still ends.
  for (int n = 0; n < excess && manager->Count() > 0; ++n) {
    QWidget *first = manager->GetWindow(0);
    if (QMdiSubWindow *sub = MdiSubWindowOf(first))
      sub->close();
    else
      first->close();
    ProcessMessages();
  }
}

// --- stored toolbar layouts ----------------------------------------------------------

namespace {

// One of the four values is enough. The call leaves reg opened at this key, which
// DeleteLayoutsBelow has to allow for.
bool IsLayoutStore(TRegistry &reg, const QString &key) {
  if (!reg.OpenKeyReadOnly(key))
    return false;
  for (const char *value : {"Layout", "BarAge", "StandardBar", "BarCount"})
    if (reg.ValueExists(QLatin1String(value)))
      return true;
  return false;
}

// Bars and Bars_Main match, BarsMain does not.
bool IsBarsName(const QString &name) {
  return name.compare(QLatin1String("Bars"), Qt::CaseInsensitive) == 0 ||
         name.startsWith(QLatin1String("Bars_"), Qt::CaseInsensitive);
}

// Bar0 and Bar12 match, Bar and Bars do not; the length test comes first so that name.at(3) lies
// within the string.
bool IsOldBarName(const QString &name) {
  return name.size() >= 4 && name.startsWith(QLatin1String("Bar"), Qt::CaseInsensitive) &&
         name.at(3).isDigit();
}

// Inside a "CommonBars..." key every layout store goes, whatever its name;
// elsewhere only the "Bars" keys that hold a layout and the bar keys of the
// earlier format beside a "BarCount".
void DeleteLayoutsBelow(TRegistry &reg, const QString &key, const QString &formsKey,
                        bool insideCommonBars) {
  if (!reg.OpenKeyReadOnly(key))
    return;
  // The names and BarCount are read before the loop, because IsLayoutStore and the recursion open
  // other keys on the same object.
  const QStringList names = reg.KeyNames();
  const bool oldLayoutHere = reg.ValueExists(QStringLiteral("BarCount"));
  bool deletedOldBars = false;
  for (const QString &name : names) {
    const QString sub = key + QLatin1Char('\\') + name;
    // Recognized directly below formsKey only; from there the flag is handed down to the deeper
    // levels.
    const bool commonBars = key.compare(formsKey, Qt::CaseInsensitive) == 0 &&
                            name.startsWith(QLatin1String("CommonBars"), Qt::CaseInsensitive);
    if ((insideCommonBars || IsBarsName(name)) && IsLayoutStore(reg, sub)) {
      reg.DeleteKey(sub);
    } else if (oldLayoutHere && IsOldBarName(name)) {
      reg.DeleteKey(sub);
      deletedOldBars = true;
    } else {
      // Also reached for a key named like Bars that holds no layout itself, so stores further down
      // are still found.
      DeleteLayoutsBelow(reg, sub, formsKey, insideCommonBars || commonBars);
    }
  }
  // The loop may have moved reg elsewhere, so the key is opened again; BarCount goes only when bar
  // keys beside it were deleted.
  if (deletedOldBars && reg.OpenKey(key, false))
    reg.DeleteValue(QStringLiteral("BarCount"));
}

} // namespace

// Clears the current user's layouts below appKey and the separately stored find-panel width. An
// Exception at any point ends the work quietly, and keys deleted before it stay deleted.
void DeleteStoredToolbarLayouts(const QString &appKey, const QString &formsKey,
                                const QString &commonBarsKey) {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    DeleteLayoutsBelow(reg, appKey, formsKey, false);
    if (reg.OpenKey(commonBarsKey + QStringLiteral("\\Data"), false) &&
        reg.ValueExists(QStringLiteral("FindPanelWidth")))
      reg.DeleteValue(QStringLiteral("FindPanelWidth"));
  } catch (const Exception &) {
    // A store that cannot be changed keeps its layouts; the windows are reset anyway.
  }
}
