/*
 * Gives child windows their common life cycle, whether they sit in a sub-window of the MDI area or
 * stand alone as top-level windows. The constructor fixes that style, FormCreate takes state, icon
 * and shortcuts and loads the settings, and FormDestroy saves them. Window placement goes through
 * the form storage and bar layouts through the bar registry, under keys that depend on the object
 * type. StateTarget hides the difference between the two styles from code that reads or sets state
 * and geometry. The rest of the program is reached through ShellHooks(), whose entries may be
 * unset and are tested before use.
 */
#include "shell/BaseChildF.h"

#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/PropRoutinesGUI.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MdiArea.h"
#include "shell/ActionList.h"
#include "shell/BarRegistry.h"
#include "shell/WindowMessages.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

// The placement store of a child window: an MDI child's place is its
// sub-window's.
class TChildFormStorage : public TFormStorage {
public:
  TChildFormStorage(TfmBaseChild *form) : TFormStorage(form), FChild(form) {}

protected:
  void DoSavePlacement() override {
    if (QMdiSubWindow *sub = FChild->SubWindow()) {
      SaveWindowPlacement(sub, IniFileObject(), IniSection());
      // The base method is not called on this path, so the values besides the placement need this
      // call of their own.
      SaveWOPlacement();
      return;
    }
    TFormStorage::DoSavePlacement();
  }
  void DoRestorePlacement() override {
    if (QMdiSubWindow *sub = FChild->SubWindow()) {
      LoadWindowPlacement(sub, IniFileObject(), IniSection(), true, true);
      // Set by hand, again because the base method is bypassed.
      SetRestored(true);
      RestoreWOPlacement();
      return;
    }
    TFormStorage::DoRestorePlacement();
  }

private:
  TfmBaseChild *FChild;
};

// Any state other than minimized or maximized becomes the normal one.
Qt::WindowStates QtState(TWindowState state) {
  switch (state) {
  case wsMinimized:
    return Qt::WindowMinimized;
  case wsMaximized:
    return Qt::WindowMaximized;
  default:
    return Qt::WindowNoState;
  }
}

// Minimized is tested first because Qt can report it together with maximized, for a window that
// was maximized before. Full screen counts as maximized.
TWindowState ShellState(Qt::WindowStates state) {
  if (state & Qt::WindowMinimized)
    return wsMinimized;
  if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
    return wsMaximized;
  return wsNormal;
}

} // namespace

TfmBaseChild::TfmBaseChild(QWidget *owner)
    : TBaseForm(owner), FFormStorage(new TChildFormStorage(this)),
      FObjectActions(
          new TActionList(this, QStringLiteral("ObjectActions"), QStringLiteral("Windows"))),
      FClient(new QWidget) {
  FFormStorage->setObjectName(QStringLiteral("FormStorage"));
  FFormStorage->SetActive(false); // loaded and saved with the window's settings
  FFormStorage->SetUseRegistry(true);
  FFormStorage->SetVersion(2);
  FFormStorage->StoredValues()->AddValue(QStringLiteral("WinState"));

  FaResize = FObjectActions->AddAction(QStringLiteral("aResize"), QStringLiteral("Resize"),
                                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
  FaClose1 = FObjectActions->AddAction(QStringLiteral("aClose1"), QStringLiteral("Close"),
                                       QKeySequence(Qt::CTRL | Qt::Key_F4));
  FaClose2 = FObjectActions->AddAction(QStringLiteral("aClose2"), QStringLiteral("Close"),
                                       QKeySequence(Qt::ALT | Qt::Key_F3));
  FaDefaultSize = FObjectActions->AddAction(
      QStringLiteral("aDefaultSize"), QStringLiteral("Restore Default Size"),
      QKeySequence(Qt::CTRL | Qt::Key_D),
      QStringLiteral("Restore Default Window Size and Position"));
  connect(FaResize, &QAction::triggered, this, &TfmBaseChild::aResizeExecute);
  connect(FaClose1, &QAction::triggered, this, &TfmBaseChild::aClose1Execute);
  // Two close actions exist so that each can carry a key of its own; both run the same slot.
  connect(FaClose2, &QAction::triggered, this, &TfmBaseChild::aClose1Execute);
  connect(FaDefaultSize, &QAction::triggered, this, &TfmBaseChild::aDefaultSizeExecute);

  FClient->setObjectName(QStringLiteral("paClient"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout gives the client widget, created without a parent, to this window.
  layout->addWidget(FClient);

  // The window style is fixed when the window is made.
  AddFormProcess(mfpStyleRefreshing);
  // Null when MDI style is off and also when there is no MDI area; either way the window becomes a
  // top-level one.
  TMdiArea *area = ShellSettings()->MDIStyle() ? ShellMdiArea() : nullptr;
  if (area) {
    QMdiSubWindow *sub = area->AddChild(this);
    TakeSubWindowClose(sub);
    // Setting a maximized state shows the sub-window, so the first child
    // takes the state when it is made (FormCreate): shown here, it would run
    // its creation step inside this constructor, without its own parts.
    FTakeMdiChildState = area->ChildCount() == 1;
    connect(sub, &QMdiSubWindow::windowStateChanged, this, &TfmBaseChild::WindowStateChanged);
    // Activations before the window is fully constructed are ignored here; JoinIfActive makes up
    // for them in FormCreate or FormShow.
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *active) {
      if (active && active == SubWindow() && Constructed())
        Activated();
    });
    SetDefaults();
  } else {
    setWindowFlags(Qt::Window);
  }
  RemoveFormProcess(mfpStyleRefreshing);
  setAttribute(Qt::WA_DeleteOnClose); // closing always frees a child window
}

TfmBaseChild::~TfmBaseChild() {
  // The registry object is no QObject child and has to be deleted by hand. It refers to the bar
  // manager, so it goes before the base destructors free this window's children. After FormDestroy
  // the pointer is null and nothing happens.
  delete FBarRegistry;
}

// Creates the bar manager on the first call and returns the same one afterwards. A window that
// never calls this has no bars, so the other methods test BarManager() for null.
TBarManager *TfmBaseChild::CreateBarManager() {
  if (!FBarManager) {
    FBarManager = new TBarManager(this);
    FBarManager->setObjectName(QStringLiteral("bm"));
    FBarManager->SetImages(SharedMenuImages());
    FBarManager->InstallDockControls(FClient);
  }
  return FBarManager;
}

bool TfmBaseChild::IsMdiChild() const {
  return SubWindow() != nullptr;
}

QMdiSubWindow *TfmBaseChild::SubWindow() const {
  return MdiSubWindowOf(this);
}

// The widget whose state and geometry count: the sub-window for an MDI child, else the window
// itself. The cast lets const readers such as WindowState share it with the setters.
QWidget *TfmBaseChild::StateTarget() const {
  if (QMdiSubWindow *sub = SubWindow())
    return sub;
  return const_cast<TfmBaseChild *>(this);
}

TWindowState TfmBaseChild::WindowState() const {
  return ShellState(StateTarget()->windowState());
}

void TfmBaseChild::SetWindowState(TWindowState state) {
  QWidget *target = StateTarget();
  // Only the three size states are replaced; other flags, such as the active one, are carried
  // over.
  const Qt::WindowStates keep =
      target->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
  target->setWindowState(keep | QtState(state));
}

void TfmBaseChild::FormCreate() {
  if (FTakeMdiChildState) {
    // Cleared first, so the state is taken just once even if showing the sub-window leads back
    // here.
    FTakeMdiChildState = false;
    SetWindowState(ShellSettings()->MDIChildState());
  }
  RefreshIcon();
  TBaseForm::FormCreate();
  FObjectName.clear();
  FormatCaption();
  FIsEnableShortCut = true;
  FShortCuts.clear();
  // Remembers the keys that SetEnableShortCut puts back later. Only action lists that are direct
  // children at this moment are covered; keys changed afterwards are not picked up.
  for (TActionList *list : findChildren<TActionList *>(QString(), Qt::FindDirectChildrenOnly))
    for (QAction *action : list->Actions())
      FShortCuts.append({action, action->shortcut()});
  if (HasStoredSettings())
    LoadSettings();
  JoinIfActive();
}

void TfmBaseChild::FormShow() {
  TBaseForm::FormShow();
  // A stored place from a larger screen or area is limited to this one.
  FitIntoMdiArea();
  // During FormCreate the sub-window may still be hidden and the first attempt then does nothing,
  // so it is repeated once the window is shown.
  JoinIfActive();
}

void TfmBaseChild::JoinIfActive() {
  // The first MDI child is already the active one when it is finished (it
  // became active while it was made), so no activation follows: it joins now.
  QMdiSubWindow *sub = SubWindow();
  if (Constructed() && sub && sub->isVisible() && sub->mdiArea() &&
      sub->mdiArea()->activeSubWindow() == sub)
    Activated();
}

void TfmBaseChild::Activated() {
  TBaseForm::Activated();
  FormActivate();
}

void TfmBaseChild::FormActivate() {
  if (FManagerDatabase)
    DatabaseActivated();
  if (FLoading) {
    // The first activation ends the loading phase. The flag is cleared before the call because
    // UpdateModifiedState does nothing while the window is loading.
    FLoading = false;
    UpdateModifiedState();
  }
}

void TfmBaseChild::DatabaseActivated() {
  if (ShellHooks().SetCurrentDatabase)
    ShellHooks().SetCurrentDatabase(FManagerDatabase);
}

void TfmBaseChild::FormDestroy() {
  // Saving comes first because DoSaveSettings still needs the bar registry; the pointer is then
  // set to null so the destructor does not delete it again.
  SaveSettings();
  delete FBarRegistry;
  FBarRegistry = nullptr;
  TBaseForm::FormDestroy();
}

void TfmBaseChild::keyPressEvent(QKeyEvent *event) {
  // The dialog base would reject (hide) the window on an Escape that no
  // control took, such as one that cancels a grid edit.
  if (event->key() == Qt::Key_Escape && !isModal() && windowModality() == Qt::NonModal) {
    // Accepting the event ends its handling here. Modal windows skip this branch and keep the base
    // behaviour for Escape.
    event->accept();
    return;
  }
  TBaseForm::keyPressEvent(event);
}

void TfmBaseChild::closeEvent(QCloseEvent *event) {
  TBaseForm::closeEvent(event);
  // A refused close leaves the window in use, so only an accepted one is marked.
  if (event->isAccepted())
    AddFormProcess(mfpClosure);
}

// A new name loads the settings again, which can also move the window; RenameKeepingPlacement
// suppresses that part. The caption is refreshed even when the name is unchanged.
void TfmBaseChild::SetObjectName(const QString &name) {
  if (name != FObjectName) {
    FObjectName = name;
    if (HasStoredSettings())
      LoadSettings();
  }
  FormatCaption();
}

void TfmBaseChild::RenameKeepingPlacement(const QString &name) {
  FKeepPlacement = true;
  try {
    SetObjectName(name);
  } catch (...) {
    // Reset on an exception too; if it stayed set, later loads would no longer restore the
    // window's place.
    FKeepPlacement = false;
    throw;
  }
  FKeepPlacement = false;
}

QString TfmBaseChild::FullObjectName() const {
  if (ShellHooks().FullObjectName)
    return ShellHooks().FullObjectName(ObjectName(), ObjectType(), FManagerDatabase);
  return ObjectName();
}

void TfmBaseChild::SetManagerDatabase(TManagerDatabase *database) {
  // For the same database nothing changes, including the mark of the database that released the
  // window.
  if (IsSameDatabase(FManagerDatabase, database))
    return;
  FManagerDatabase = database;
  FReleasedDatabase = nullptr;
  RefreshFont();
  FormatCaption();
  if (ShellHooks().Explorer)
    SendWindowMessage(ShellHooks().Explorer(), wmWindowListChanged, wlcWindowAdded);
}

// True only while the window has no database and the one given is the last that was recorded as
// releasing it. SetManagerDatabase clears that record when a different database is set.
bool TfmBaseChild::WasReleasedBy(TManagerDatabase *database) const {
  return database && !FManagerDatabase && FReleasedDatabase.data() == database;
}

void TfmBaseChild::SetReleasedDatabase(TManagerDatabase *database) {
  FReleasedDatabase = database;
}

void TfmBaseChild::FormatCaption() {
  if (TBar *bar = ToolBar())
    bar->SetCaption(windowTitle());
  if (ShellHooks().ReloadWindowsCaptions)
    ShellHooks().ReloadWindowsCaptions();
}

int TfmBaseChild::IconIndex() const {
  const int index = ShellObjectTypeImageIndex(ObjectType());
  // Unusable indexes all become -1, so RefreshIcon can ask the image list without checking the
  // range again.
  if (index == 19 || index < 0 || index >= SharedMenuImages()->Count())
    return -1;
  return index;
}

void TfmBaseChild::RefreshIcon() {
  const int index = IconIndex();
  // A kind without a picture keeps the program's icon.
  if (index >= 0 && SharedMenuImages()->HasImage(index)) {
    setWindowIcon(SharedMenuImages()->Icon(index));
    // The sub-window has an icon of its own, which does not follow the one of the widget inside
    // it.
    if (QMdiSubWindow *sub = SubWindow())
      sub->setWindowIcon(windowIcon());
  }
  if (ShellHooks().ReloadWindowsCaptions)
    ShellHooks().ReloadWindowsCaptions();
}

void TfmBaseChild::RefreshFont() {
  if (ShellHooks().GlobalUpdateComponentsFont)
    ShellHooks().GlobalUpdateComponentsFont(this, FManagerDatabase);
}

void TfmBaseChild::RefreshOptions() {
  TBaseForm::RefreshOptions();
  TBarManager *bm = BarManager();
  if (!bm)
    return;
  const TShellSettings *settings = ShellSettings();
  for (int i = 0; i < bm->BarCount(); ++i) {
    TBar *bar = bm->Bars(i);
    // The main menu is left out, so the krbtNav bar type cannot hide it.
    if (bar->IsMainMenu())
      continue;
    if (CanShowBar(bar))
      bar->SetVisible(settings->BarType() != krbtNav);
    // Floating is set for the bars that CanShowBar refuses as well; only their visibility is left
    // alone.
    bar->SetCanFloat(settings->FloatingBars());
  }
}

void TfmBaseChild::ResetToolBar() {
  const TShellSettings *settings = ShellSettings();
  if (FBarRegistry)
    FBarRegistry->Reset(settings->BarType() == krbtNav);
  // The design may contain hidden bars, so a reset outside MDI style shows them all, unless the
  // bar type is krbtNav.
  if (!settings->MDIStyle() && settings->BarType() != krbtNav)
    if (TBarManager *bm = BarManager())
      for (int i = 0; i < bm->BarCount(); ++i)
        bm->Bars(i)->SetVisible(true);
}

void TfmBaseChild::SetDefaults() {
  if (IsScreenCentered())
    return;
  // Equal minimum and maximum sizes mean a fixed-size window, which keeps its own geometry.
  const bool sizeable = minimumSize() != maximumSize();
  // Without CustomizeWindowHint a window gets the platform's default buttons, so a missing
  // maximize hint counts against it only when that flag is set.
  const bool maximizable = IsMdiChild() || (windowFlags() & Qt::WindowMaximizeButtonHint) ||
                           !(windowFlags() & Qt::CustomizeWindowHint);
  if (!sizeable || !maximizable)
    return;
  // In MDI style a maximized child stays maximized here and only a minimized one is brought back;
  // a top-level window always becomes normal before it gets its geometry.
  if (!ShellSettings()->MDIStyle() || WindowState() == wsMinimized)
    SetWindowState(wsNormal);
  if (ShellHooks().WorkingArea) {
    const QRect area = ShellHooks().WorkingArea();
    if (area.isValid())
      StateTarget()->setGeometry(area);
  }
  FitIntoMdiArea();
}

// Does nothing for a top-level window or for a sub-window in an area of another class.
void TfmBaseChild::FitIntoMdiArea() {
  if (QMdiSubWindow *sub = SubWindow())
    if (auto *area = qobject_cast<TMdiArea *>(sub->mdiArea()))
      area->FitChild(sub);
}

void TfmBaseChild::aDefaultSizeExecute() {
  // A maximized or minimized window is left alone, since SetDefaults could otherwise change its
  // state.
  if (WindowState() == wsNormal)
    SetDefaults();
}

void TfmBaseChild::aResizeExecute() {
  // A minimized window becomes maximized as well, because only the maximized state switches back
  // to normal.
  SetWindowState(WindowState() == wsMaximized ? wsNormal : wsMaximized);
}

void TfmBaseChild::TakeSubWindowClose(QMdiSubWindow *sub) {
  // The sub-window's menu closes the window through the window's own Close:
  // the sub-window's own Close held Ctrl+F4 (and Ctrl+W) as well, and
  // one key on two live commands runs neither.
  QMenu *menu = sub ? sub->systemMenu() : nullptr;
  if (!menu)
    return;
  // The platform's close keys need not include Ctrl+F4, so the key of the window's own close
  // action is compared too.
  const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
  for (QAction *own : menu->actions()) {
    bool closes = false;
    for (const QKeySequence &key : own->shortcuts())
      closes = closes || closeKeys.contains(key) || key == FaClose1->shortcut();
    if (!closes)
      continue;
    // The keys are taken away as well as the menu entry, so the action cannot claim them from
    // another place.
    own->setShortcuts({});
    // Inserted before the old entry is removed, so the new one takes its position in the menu.
    menu->insertAction(own, FaClose1);
    menu->removeAction(own);
  }
}

void TfmBaseChild::aClose1Execute() {
  CloseForm();
}

void TfmBaseChild::StillClose() {
  SetCloseWithoutQuestions(true);
  // Posted instead of closing at once: closing frees the window, and the caller may still be
  // running inside it.
  PostClose();
}

void TfmBaseChild::SetEnableShortCut(bool on) {
  if (on == FIsEnableShortCut)
    return;
  FIsEnableShortCut = on;
  // Switching off gives each recorded action an empty key; switching on restores the keys noted in
  // FormCreate, not those set since.
  for (const auto &entry : FShortCuts)
    if (entry.first)
      entry.first->setShortcut(on ? entry.second : QKeySequence());
}

void TfmBaseChild::UpdateModifiedState() {
  if (IsLoading())
    return;
  const bool modified = GetIsModified();
  // Only a change is passed on, so repeated calls in the same state do not reload the captions.
  if (modified != FOldIsModified) {
    FOldIsModified = modified;
    ModifiedStateChanged();
  }
}

void TfmBaseChild::ModifiedStateChanged() {
  if (ShellSettings()->MarkModifiedObjects() && ShellHooks().ReloadWindowsCaptions)
    ShellHooks().ReloadWindowsCaptions();
}

void TfmBaseChild::DoUpdateActions() {
  TBaseForm::DoUpdateActions();
  ObjectActionsUpdate();
}

void TfmBaseChild::WindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState) {
  // Compared after translation, so a change of other flags, or from maximized to full screen, is
  // not treated as a change.
  if (ShellState(oldState) == ShellState(newState))
    return;
  // Minimized is remembered as normal, so the next first child does not open minimized.
  if (ShellSettings()->MDIStyle() && IsMdiChild())
    ShellSettings()->SetMDIChildState(ShellState(newState) == wsMaximized ? wsMaximized : wsNormal);
  SendWindowMessage(ShellMainWindow(), wmFormatMainCaption);
}

void TfmBaseChild::changeEvent(QEvent *event) {
  TBaseForm::changeEvent(event);
  // MDI children are left out because their sub-window's signal already calls the same method.
  if (event->type() == QEvent::WindowStateChange && !IsMdiChild())
    WindowStateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState(), windowState());
}

bool TfmBaseChild::event(QEvent *event) {
  if (TWindowMessageEvent::Is(event, wmExternalValue)) {
    auto *message = static_cast<TWindowMessageEvent *>(event);
    // WParam selects the kind of content: nonzero means text in the event's data, zero a number in
    // LParam.
    if (message->WParam() != 0)
      ExternalTextReceived(message->Data().toString());
    else
      ExternalValueReceived(message->LParam());
    event->accept();
    return true;
  }
  return TBaseForm::event(event);
}

QString TfmBaseChild::GetSettingsKey() const {
  return ShellToolFormsKey();
}

QString TfmBaseChild::GetSettingsSection(int) const {
  return ShellObjectTypeSection(ObjectType());
}

// Key "K" and section "S" give "K\S\Bars"; a section that already ends in a backslash gets no
// second one. An empty section gives an empty key, and DoLoadSettings then does not run the bar
// registry.
QString TfmBaseChild::GetBarsKey() const {
  const QString section = GetSettingsSection(0);
  if (section.isEmpty())
    return QString();
  QString key = GetSettingsKey() + QLatin1Char('\\') + section;
  if (!key.endsWith(QLatin1Char('\\')))
    key += QLatin1Char('\\');
  return key + QStringLiteral("Bars");
}

// With ownLayout false this names the place a layout is migrated from: "CommonBars_5" in the key
// is replaced by "CommonBars_16". If the key has no such part, both calls give the same key and
// there is nothing to migrate.
QString TfmBaseChild::GetToolbarLayoutKey(bool ownLayout) const {
  QString key = GetBarsKey();
  if (!ownLayout)
    key.replace(QStringLiteral("CommonBars_5"), QStringLiteral("CommonBars_16"));
  return key;
}

void TfmBaseChild::DoSaveSettings() {
  TBaseForm::DoSaveSettings();
  try {
    const QString key = GetSettingsKey();
    const QString section = GetSettingsSection(0);
    if (key.isEmpty() || section.isEmpty())
      return;
    const TShellSettings *settings = ShellSettings();
    FFormStorage->SetIniFileName(key);
    FFormStorage->SetIniSection(section);
    // In MDI style 0 is written, because the state of MDI children is kept in the shell settings
    // instead.
    FFormStorage->SetStoredValue(QStringLiteral("WinState"),
                                 settings->MDIStyle() ? 0 : int(WindowState()));
    FFormStorage->SetStoredValue(QStringLiteral("MDI"), settings->MDIStyle() ? 1 : 0);
    // The state was noted above, so the window can now be set to normal and its normal geometry is
    // what gets saved. Doing this earlier would lose the maximized state. A maximized MDI child is
    // left as it is.
    if (!IsMdiChild() || WindowState() == wsMinimized)
      SetWindowState(wsNormal);
    FFormStorage->SaveFormPlacement();
    TBarManager *bm = BarManager();
    // Under krbtNav the bars are hidden by the setting, and saving would store that as the user's
    // own layout.
    if (bm && FBarRegistry && !bm->RegistryPath().isEmpty() && settings->BarType() != krbtNav)
      FBarRegistry->Save();
  } catch (...) {
    // A broken settings store never keeps a window from closing.
  }
}

void TfmBaseChild::DoLoadSettings() {
  TBaseForm::DoLoadSettings();
  try {
    const TShellSettings *settings = ShellSettings();
    if (TBarManager *bm = BarManager()) {
      // Must be created before a layout is loaded, as its constructor takes the present bars as
      // the design. Later loads reuse it, so the design stays the original one.
      if (!FBarRegistry)
        FBarRegistry = new TBarRegistry(bm, GetToolbarLayoutKey(false), GetToolbarLayoutKey(true));
      if (!GetBarsKey().isEmpty() && FBarRegistry->Execute()) {
        for (int i = 0; i < bm->BarCount(); ++i) {
          TBar *bar = bm->Bars(i);
          if (settings->BarType() == krbtNav) {
            if (CanShowBar(bar))
              bar->SetVisible(false);
          } else if (!bar->Visible() && !bar->AllowClose()) {
            // A bar the user is not allowed to close must not stay hidden because of a stored
            // layout.
            bar->SetVisible(true);
          }
        }
      }
    }
    const QString key = GetSettingsKey();
    const QString section = GetSettingsSection(0);
    // Without a key or section nothing can be read, so a window in normal state just gets the
    // default place.
    if (key.isEmpty() || section.isEmpty()) {
      if (WindowState() == wsNormal)
        SetDefaults();
      return;
    }
    FFormStorage->SetIniFileName(key);
    FFormStorage->SetIniSection(section);
    const int storedMdi = FFormStorage->ReadInteger(QStringLiteral("MDI"), -1);
    const int currentMdi = settings->MDIStyle() ? 1 : 0;
    // A place is used only under the style it was saved in, because an MDI child's position refers
    // to the area and a top-level window's to the screen. A missing entry reads as -1 and matches
    // neither style. An MDI child already maximized or minimized is not moved.
    const bool restore = !(settings->MDIStyle() && WindowState() != wsNormal) &&
                         (storedMdi == 0 || storedMdi == 1) && storedMdi == currentMdi &&
                         !FKeepPlacement;
    if (restore) {
      FFormStorage->RestoreFormPlacement();
      FitIntoMdiArea();
      if (!settings->MDIStyle()) {
        bool ok = false;
        // A missing or damaged value fails the conversion or the range test of 0 to 2, and the
        // window keeps its present state.
        const int state = FFormStorage->GetStoredValue(QStringLiteral("WinState")).toInt(&ok);
        if (ok && state >= 0 && state < 3)
          SetWindowState(TWindowState(state));
      }
      // A window that opens minimized might not be activated for a long time and would stay in the
      // loading phase until then.
      if (WindowState() == wsMinimized)
        FormActivate();
    } else {
      // The values besides the placement are still read, even when the stored place is not used.
      FFormStorage->RestoreWOPlacement();
      if (WindowState() == wsNormal && !FKeepPlacement)
        SetDefaults();
    }
  } catch (...) {
    // A broken settings store never keeps a window from opening.
  }
}

void TfmBaseChild::SaveStoredValues() {
  try {
    // Key and section are set before each use, because the storage keeps whatever an earlier call
    // left in it.
    FormStorage()->SetIniFileName(GetSettingsKey());
    FormStorage()->SetIniSection(GetSettingsSection(0));
    FormStorage()->StoredValues()->SaveValues();
  } catch (...) {
    // Stored values are a convenience; a broken store loses only them.
  }
}

void TfmBaseChild::RestoreStoredValues() {
  TStoredValues *values = FormStorage()->StoredValues();
  // Emptied before the store is opened, so no value of an earlier load survives a failure.
  for (int i = 0; i < values->Count(); ++i)
    values->Items(i)->Clear();
  try {
    FormStorage()->SetIniFileName(GetSettingsKey());
    FormStorage()->SetIniSection(GetSettingsSection(0));
    values->RestoreValues();
  } catch (...) {
    // Read errors leave the values empty.
  }
}
