/*
 * Runs a window that edits one database object of one host: it opens the object, switches to
 * another, saves, refreshes and closes. EditObject and NewObject set the mode, host and name, and
 * the setters then reload settings, object lists and contents. IsObjectChanged decides whether
 * switching, refreshing or closing first asks to save. Two flags quiet side effects: FRefreshing
 * ignores change marks while contents load, and FObjectListLocked keeps refilled lists from
 * looking like a user's choice. Reading and saving the object itself are left to DoRefreshObject
 * and Compile.
 */
#include "objecteditors/serverobjects/BaseHostDependObjectF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/EnvironmentOptions.h"
#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/ActionList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/WinManager.h"
#include "shell/WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QVBoxLayout>

// One set of links for the whole program, created on the first call. Its entries may be unset, so
// EditObject tests AddRecent before calling it.
THostObjectLinks &HostObjectLinks() {
  static THostObjectLinks links;
  return links;
}

namespace {

TBaseConfirmations *Confirmations() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->Confirmations() : nullptr;
}

// Suspends a page control's change handler for its life.
class TPageChangeLock {
public:
  // Moves the handler out and puts it back in the destructor, so it returns after an exception as
  // well. A handler assigned while the lock lives is overwritten at its end.
  explicit TPageChangeLock(TPageControl *pages)
      : FPages(pages), FSaved(std::move(pages->OnChange)) {
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    pages->OnChange = nullptr;
  }
  ~TPageChangeLock() { FPages->OnChange = std::move(FSaved); }

private:
  TPageControl *FPages;
  std::function<void()> FSaved;
};

} // namespace

TfmBaseHostDependObject::TfmBaseHostDependObject(QWidget *owner) : TfmBaseHostDepend(owner) {
  // The page shown last is one of the window's stored values: only values
  // listed here are read back when the settings load.
  FormStorage()->StoredValues()->AddValue(QStringLiteral("ActivePage"), QString());
  const QString category = QStringLiteral("Object");
  FaCompile = ObjectActions()->AddAction(QStringLiteral("aCompile"), QStringLiteral("Compile"),
                                         QKeySequence(Qt::CTRL | Qt::Key_F9), category);
  FaPrint = ObjectActions()->AddAction(QStringLiteral("aPrint"), QStringLiteral("Print"),
                                       QKeySequence(), category);
  FaSQLHelp = ObjectActions()->AddAction(QStringLiteral("aSQLHelp"),
                                         QStringLiteral("Show SQL Help"), QKeySequence(), category);
  // Printing comes from the report library through PrintHook.
  FaPrint->setVisible(bool(PrintHook()));
  FaSQLHelp->setVisible(false);
  connect(FaCompile, &QAction::triggered, this, &TfmBaseHostDependObject::aCompileExecute);
  connect(FaPrint, &QAction::triggered, this, [this] { Print(); });
  connect(FaSQLHelp, &QAction::triggered, this, [this] { ShowSQLHelp(); });

  // The toolbar: host list, object list, Compile, Refresh, Print, SQL Help, Default Size.
  TBarManager *manager = bm();
  FbcbObject = manager->CreateCombo(QStringLiteral("bcbObject"));
  FbcbObject->SetCaption(QStringLiteral("Object"));
  FbcbObject->SetWidth(180);
  FbcbObject->OnChange = [this](TBarControlItem *) { ObjectChosen(FbcbObject->Text()); };
  // Inserted before the Default Size button, which the host-bound base put last.
  TBarItemLinks *links = bmToolBar()->ItemLinks();
  // The index of the last link, Default Size. With 5 links the combo goes in at 4 and the four
  // buttons at 5 to 8, which leaves at on 9, where Default Size now stands and starts its own
  // group.
  int at = links->Count() - 1;
  links->Insert(at++, FbcbObject);
  for (QAction *action : {FaCompile, aRefresh(), FaPrint, FaSQLHelp}) {
    TBarButton *button = manager->CreateActionButton(action);
    // The leading letter is replaced: aCompile gives bbCompile.
    button->setObjectName(QStringLiteral("bb") + action->objectName().mid(1));
    links->Insert(at++, button, action == FaCompile);
  }
  links->Items(at)->SetBeginGroup(true);

  FngObject = NavBar()->AddGroup(QStringLiteral("Object"), QStringLiteral("ngObject"));
  auto *objectControl = new QWidget;
  objectControl->setObjectName(QStringLiteral("ngObjectControl"));
  auto *objectLayout = new QVBoxLayout(objectControl);
  objectLayout->setContentsMargins(4, 4, 4, 4);
  FcbObject = new TAdvancedImageComboBox(objectControl);
  FcbObject->setObjectName(QStringLiteral("cbObject"));
  FcbObject->SetImageList(SharedMenuImages());
  objectLayout->addWidget(FcbObject);
  FngObject->SetControl(objectControl);
  FngObject->SetClientHeight(objectControl->sizeHint().height());
  connect(FcbObject, &QComboBox::currentIndexChanged, this, [this] {
    // Refills hold the lock and an emptied box has index -1, so neither counts as a choice.
    if (!FObjectListLocked && FcbObject->currentIndex() >= 0)
      ObjectChosen(FcbObject->currentText());
  });

  auto addItem = [this](QAction *action, const QString &name) {
    TNavBarItem *item = NavBar()->CreateItem(action->text(), name);
    item->SetAction(action);
    ngGeneral()->CreateLink(item);
    return item;
  };
  FnbiCompile = addItem(FaCompile, QStringLiteral("nbiCompile"));
  FnbiPrint = addItem(FaPrint, QStringLiteral("nbiPrint"));
  FnbiSQLHelp = addItem(FaSQLHelp, QStringLiteral("nbiSQLHelp"));
}

TfmBaseHostDependObject::~TfmBaseHostDependObject() = default;

void TfmBaseHostDependObject::FormCreate() {
  TfmBaseHostDepend::FormCreate();
  if (TPageControl *pages = GetEditorPages(); pages && pages->PageCount() > 0) {
    // The first page is selected with the change handler detached, so opening the window does not
    // run it.
    TPageChangeLock lock(pages);
    pages->SetActivePageIndex(0);
  }
  if (TBaseServer *server = GetServerKind())
    FaSQLHelp->setVisible(server->HasSQLHelp(ObjectType()));
  UpdateObjectControls();
}

QString TfmBaseHostDependObject::ObjectTypeName() const {
  return GetObjectTypeName(ObjectType());
}

// --- states -------------------------------------------------------------------

void TfmBaseHostDependObject::SetIsEditMode(bool value) {
  FIsEditMode = value;
  FormatCaption();
  // Must come before the test below, which reads the enabled state set here.
  UpdateObjectControls();
  if (value && FcbObject->isEnabled() && FcbObject->count() == 0)
    RefillObjectLists();
}

// While RefreshObject runs, a request to mark the object changed is dropped, since filling the
// editors is not a user's edit. Clearing the mark still works then.
void TfmBaseHostDependObject::SetIsObjectChanged(bool value) {
  if (FRefreshing && value)
    return;
  FIsObjectChanged = value;
  UpdateModifiedState();
}

// A window for a new object has settings without a name; an editing window needs a name as well as
// a host.
bool TfmBaseHostDependObject::HasStoredSettings() const {
  return Host() && (!ObjectName().trimmed().isEmpty() || !IsEditMode());
}

// --- opening --------------------------------------------------------------------

bool TfmBaseHostDependObject::EditObject(const QString &objectName, THost *host) {
  FCanTakeWindowBarButtonCaption = true;
  SetIsObjectChanged(false);
  // Mode and host are set before the name because SetObjectName reads the object at once when in
  // edit mode, and that read needs the host. With an empty name the window is prepared but not
  // shown, and the result is false.
  SetIsEditMode(true);
  SetHost(host);
  SetObjectName(objectName);
  if (objectName.isEmpty())
    return false;
  ShowInWorkArea();
  if (HostObjectLinks().AddRecent)
    HostObjectLinks().AddRecent(this);
  return true;
}

void TfmBaseHostDependObject::NewObject(const QString &, THost *host) {
  FCanTakeWindowBarButtonCaption = true;
  SetHost(host);
  // Edit mode ends before the name is emptied, so from here on the window counts as new and
  // SetObjectName has nothing to read.
  SetIsEditMode(false);
  SetObjectName(QString());
  SetIsObjectChanged(false);
  FormatCaption();
  ShowInWorkArea();
}

void TfmBaseHostDependObject::ShowInWorkArea() {
  if (isHidden())
    show();
  // A window of the work area shows with its sub-window, which stays hidden
  // when the window is made from the explorer's popup.
  if (QMdiSubWindow *sub = SubWindow(); sub && sub->isHidden())
    sub->show();
}

// The flag is cleared on both ways out; left set after an exception, it would make later edits go
// unmarked. When loading fails, the changed mark keeps its former value.
void TfmBaseHostDependObject::RefreshObject() {
  FRefreshing = true;
  try {
    DoRefreshObject();
  } catch (...) {
    FRefreshing = false;
    throw;
  }
  FRefreshing = false;
  SetIsObjectChanged(false);
}

void TfmBaseHostDependObject::RefreshObjectsList() {
  RefillObjectLists();
  // When the refilled list is empty there is nothing to move to, and the window keeps its name.
  if (IsEditMode() && FbcbObject->ItemIndex() < 0 && !FbcbObject->Items().isEmpty()) {
    // The object is gone: the window moves to the first one left.
    SetObjectName(FbcbObject->Items().first());
    QApplication::beep();
  }
}

void TfmBaseHostDependObject::CheckActiveTab(bool setDefault) {
  CheckActivePage(GetEditorPages(), setDefault);
}

// True means the caller may go on. Yes returns the result of Compile and does not read again; No
// goes on to the re-read, which replaces the edits; Cancel returns false. With reRead false, No
// leaves the changed mark set, and ObjectChosen clears it through SetObjectName. A new object is
// never asked about here.
bool TfmBaseHostDependObject::QuerySaveChanges(bool reRead) {
  if (!IsEditMode())
    return true;
  if (IsObjectChanged()) {
    const int answer = MessageDlgEx(
        GetMessageStringFmt(
            QStringLiteral("sObjectChangedFmt"),
            QStringLiteral("%s '%s' has been changed. Do you wish to save it right now?"),
            {ObjectTypeName(), ObjectName()}),
        mtConfirmation,
        TMsgDlgButtons(MsgDlgButton(mbYes) | MsgDlgButton(mbNo) | MsgDlgButton(mbCancel)), 0);
    if (answer == mrYes)
      return Compile(); // a failed save keeps the window on its edits
    if (answer != mrNo)
      return false;
  }
  if (reRead && !ObjectName().isEmpty())
    RefreshObject();
  return true;
}

void TfmBaseHostDependObject::DoRefresh() {
  if (IsEditMode())
    QuerySaveChanges(true);
}

// --- object and host ------------------------------------------------------------

void TfmBaseHostDependObject::SetObjectName(const QString &name) {
  // Setting the current name again refills the lists but does not read the object.
  if (name == ObjectName()) {
    RefillObjectLists();
    return;
  }
  const QString old = ObjectName();
  // The stored values are saved while the old name is still current and restored once the new one
  // is. The order matters: after the base call the window already answers with the new name.
  if (!name.isEmpty() && !old.isEmpty())
    SaveStoredValues();
  TfmBaseHostDepend::SetObjectName(name);
  if (!name.isEmpty()) {
    if (!old.isEmpty())
      RestoreStoredValues();
    SetIsObjectChanged(false);
    if (IsEditMode())
      RefreshObject();
  }
  RefillObjectLists();
}

void TfmBaseHostDependObject::SetHost(THost *host) {
  if (host == Host())
    return;
  // A refused host throws before anything has changed, so the window keeps its old one. EAbort
  // carries no message here.
  if (!AcceptHost(host))
    throw EAbort(QString());
  // The base takes the host first, because HasStoredSettings and the refills below ask Host().
  TfmBaseHostDepend::SetHost(host);
  if (HasStoredSettings())
    LoadSettings();
  SelectHostCaption(host ? GetHostDisplayName(host) : QString());
  SetIsObjectChanged(false);
  RefillObjectLists();
  if (IsEditMode() && !ObjectName().isEmpty()) {
    SelectObjectName(ObjectName());
    RefreshObject();
  }
}

void TfmBaseHostDependObject::ObjectChosen(const QString &name) {
  if (FObjectListLocked || name.isEmpty() || name == ObjectName())
    return;
  // Keeps DoLoadSettings from changing the page, so the user stays on the same tab when moving
  // from object to object. It is cleared on the error path too, or later loads would ignore the
  // stored page.
  FKeepCurrentTab = true;
  try {
    // When the user cancels or saving fails, both lists are set back to the object still being
    // edited.
    if (!ObjectName().isEmpty() && !QuerySaveChanges(false))
      SelectObjectName(ObjectName());
    else
      SetObjectName(name);
  } catch (...) {
    FKeepCurrentTab = false;
    SelectObjectName(ObjectName());
    HandleObjectException(std::current_exception());
    return;
  }
  FKeepCurrentTab = false;
}

// Adds the name to the toolbar list and the navigation bar list together, so that both offer the
// same objects.
void TfmBaseHostDependObject::AddObjectItem(const QString &name, int image) {
  QStringList items = FbcbObject->Items();
  items << name;
  FbcbObject->SetItems(items);
  AddImageComboItem(FcbObject, name, image, FcbObject->count());
}

// Shows the name in both lists without starting a switch: the lock silences the toolbar combo, the
// blocker the Qt one. A name missing from the toolbar list leaves its text empty. The lock is a
// plain flag, not a counter, and is cleared here, so a caller cannot hold it across this call.
void TfmBaseHostDependObject::SelectObjectName(const QString &name) {
  FObjectListLocked = true;
  const QSignalBlocker blocker(FcbObject);
  FbcbObject->SetText(FbcbObject->Items().contains(name) ? name : QString());
  FcbObject->setCurrentIndex(IndexOfImageComboItem(FcbObject, name));
  FObjectListLocked = false;
}

// Empties both lists first, so without a host they stay empty instead of showing the previous
// host's objects. The lock is released before an exception leaves, or the lists would stop
// reacting to the user.
void TfmBaseHostDependObject::RefillObjectLists() {
  FObjectListLocked = true;
  {
    const QSignalBlocker blocker(FcbObject);
    FcbObject->clear();
    FbcbObject->SetItems({});
    FbcbObject->SetText(QString());
  }
  FObjectListLocked = false;
  UpdateObjectControls();
  if (!Host())
    return;
  FObjectListLocked = true;
  try {
    const QSignalBlocker blocker(FcbObject);
    FillObjectsList();
  } catch (...) {
    FObjectListLocked = false;
    throw;
  }
  FObjectListLocked = false;
  SelectObjectName(ObjectName());
}

void TfmBaseHostDependObject::UpdateObjectControls() {
  const bool objects = CanChangeObject();
  FbcbObject->SetEnabled(objects);
  FcbObject->setEnabled(objects);
  FcbObject->setVisible(objects);
  const bool hosts = CanChangeHost();
  bcbHosts()->SetEnabled(hosts);
  cbServers()->setEnabled(hosts);
  // The group holds the object list only: without it the group would be empty.
  const bool group = ShowObjectGroup() && objects;
  FngObject->SetVisible(group);
}

// --- captions -------------------------------------------------------------------

void TfmBaseHostDependObject::FormatCaption() {
  QString caption;
  const QString typeName = ObjectTypeName();
  // Editing t1 of type Table on host h gives "Table - [t1] - [h]"; a new one gives "New Table -
  // [h]". Until EditObject or NewObject has run, the title is empty.
  if (FCanTakeWindowBarButtonCaption && !typeName.isEmpty()) {
    if (IsEditMode())
      caption = typeName + QStringLiteral(" - [%1]").arg(ObjectName());
    else
      caption = GetMessageString(QStringLiteral("sNew"), QStringLiteral("New")) + QLatin1Char(' ') +
                typeName;
    if (Host())
      caption += QStringLiteral(" - [%1]").arg(GetHostDisplayName(Host()));
  }
  setWindowTitle(caption);
  TfmBaseHostDepend::FormatCaption();
}

// Shorter than the window title: the object's name alone, or "New" and the type, without the host.
QString TfmBaseHostDependObject::WindowBarButtonCaption() const {
  if (!FCanTakeWindowBarButtonCaption)
    return QString();
  if (IsEditMode())
    return ObjectName();
  return GetMessageString(QStringLiteral("sNew"), QStringLiteral("New")) + QLatin1Char(' ') +
         ObjectTypeName();
}

// --- changes elsewhere ----------------------------------------------------------

void TfmBaseHostDependObject::NeedRefresh(const QString &changedObjectName,
                                          const QString &changedSubObjectName,
                                          const QString &changedObjectOldName,
                                          QWidget *causeRefreshForm, int changedSubObjectType,
                                          int changedObjectType) {
  TfmBaseHostDepend::NeedRefresh(changedObjectName, changedSubObjectName, changedObjectOldName,
                                 causeRefreshForm, changedSubObjectType, changedObjectType);
  // Skips the window that caused the change and windows showing another object. One with unsaved
  // edits is skipped as well, since reading again would replace them.
  if (causeRefreshForm == this || ObjectName() != changedObjectName ||
      ObjectType() != changedObjectType || IsObjectChanged())
    return;
  try {
    DoRefreshObject();
  } catch (...) {
    HandleObjectException(std::current_exception());
  }
}

// --- actions --------------------------------------------------------------------

void TfmBaseHostDependObject::aCompileExecute() {
  if (ReadOnly())
    return;
  // Called from a Qt signal, which must not let an exception out, so errors are reported here.
  try {
    Compile();
  } catch (...) {
    HandleObjectException(std::current_exception());
  }
}

void TfmBaseHostDependObject::ObjectActionsUpdate() {
  TfmBaseHostDepend::ObjectActionsUpdate();
  bcbHosts()->SetEnabled(CanChangeHost());
  cbServers()->setEnabled(CanChangeHost());
  // Asked again on each update, because the hook can be assigned after the window was built.
  FaPrint->setVisible(bool(PrintHook()));
  FaPrint->setEnabled(IsEditMode());
  FaCompile->setEnabled(CanCompile());
  aRefresh()->setEnabled(CanRefreshObject());
  UpdateNavBarGroupLinks(ngGeneral(), false);
  ngGeneral()->SetVisible(true);
  UpdateObjectControls();
}

// F5 posts a message instead of refreshing inside the key handler; event() picks it up. For a new
// object the key is consumed without effect.
bool TfmBaseHostDependObject::FormKeyDown(QKeyEvent *event) {
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
    if (IsEditMode())
      PostWindowMessage(this, wmRefreshObject, 1);
    return true;
  }
  return TfmBaseHostDepend::FormKeyDown(event);
}

bool TfmBaseHostDependObject::event(QEvent *event) {
  if (TWindowMessageEvent::Is(event, wmRefreshObject)) {
    // The action is tested when the message arrives, not when F5 was pressed. The message counts
    // as handled even if the action is disabled.
    if (static_cast<TWindowMessageEvent *>(event)->WParam() == 1 && aRefresh()->isEnabled())
      aRefresh()->trigger();
    return true;
  }
  return TfmBaseHostDepend::event(event);
}

// --- settings -------------------------------------------------------------------

void TfmBaseHostDependObject::DoLoadSettings() {
  TfmBaseHostDepend::DoLoadSettings();
  TPageControl *pages = GetEditorPages();
  if (!pages || FKeepCurrentTab)
    return;
  // The page is chosen in order: a visible default page, then the stored page if it is visible and
  // may be activated, then the choice of CheckActiveTab. The change handler stays detached
  // throughout. A negative default index means there is none.
  TPageChangeLock lock(pages);
  const int defaultIndex = GetDefaultPageIndex();
  if (defaultIndex >= 0 && defaultIndex < pages->PageCount() &&
      pages->Pages(defaultIndex)->TabVisible()) {
    pages->SetActivePageIndex(defaultIndex);
    return;
  }
  const QString stored = FormStorage()->GetStoredValue(QStringLiteral("ActivePage")).toString();
  for (int i = 0; i < pages->PageCount(); ++i) {
    TTabSheet *page = pages->Pages(i);
    if (page->TabVisible() && !stored.isEmpty() &&
        page->objectName().compare(stored, Qt::CaseInsensitive) == 0 && CanActivatePage(i)) {
      pages->SetActivePageIndex(i);
      return;
    }
  }
  CheckActiveTab(true);
}

void TfmBaseHostDependObject::DoSaveSettings() {
  // The page is stored by object name, which is what DoLoadSettings compares, so reordering the
  // pages does not break it.
  if (TPageControl *pages = GetEditorPages())
    if (TTabSheet *page = pages->ActivePage())
      FormStorage()->SetStoredValue(QStringLiteral("ActivePage"), page->objectName());
  const QString key = GetSettingsKey();
  const QString section = GetSettingsSection(0);
  if (!key.isEmpty() && !section.isEmpty()) {
    try {
      WriteRegBool(key + QLatin1Char('\\') + section, QStringLiteral("IsActive"), FSaveDesktop);
    } catch (...) {
      // A broken settings store never keeps a window from closing.
    }
  }
  TfmBaseHostDepend::DoSaveSettings();
}

// --- closing ----------------------------------------------------------------------

bool TfmBaseHostDependObject::CloseQuery() {
  if (!TfmBaseHostDepend::CloseQuery())
    return false;
  TBaseConfirmations *confirmations = Confirmations();
  // Without a confirmations object the question is asked.
  const bool confirm = !confirmations || confirmations->SaveObject();
  if (CloseWithoutQuestions() || !confirm || !IsObjectChanged() || ObjectTypeName().isEmpty() ||
      !Host())
    return true;
  // For a window about to be dropped the question is about dropping, not saving. Yes closes it
  // with the edits unsaved; any other answer clears the flag, so the next close asks about saving
  // again.
  if (FIsDropObj) {
    if (ConfirmYesNo(GetMessageStringFmt(QStringLiteral("sCloseDropObject"),
                                         QStringLiteral("The object '%s' is being modified! Drop "
                                                        "the object nevertheless?"),
                                         {ObjectName()})))
      return true;
    FIsDropObj = false;
    return false;
  }
  const QString save =
      GetMessageString(QStringLiteral("sSaveChanges"), QStringLiteral("Save changes?"));
  QString text = save;
  if (IsEditMode()) {
    // The four texts are inserted in one pass, so a name containing %1 is shown as it is and not
    // filled in.
    text = ObjectTypeName() + QStringLiteral(" [%1] - [%2] %3. %4")
                                  .arg(ObjectName(), GetHostDisplayName(Host()),
                                       GetMessageString(QStringLiteral("sHasBeenChanged"),
                                                        QStringLiteral("has been changed")),
                                       save);
  } else {
    raise();
    activateWindow();
  }
  bool checked = false;
  const int answer = MessageDlgCheck(
      text, mtConfirmation,
      TMsgDlgButtons(MsgDlgButton(mbYes) | MsgDlgButton(mbNo) | MsgDlgButton(mbCancel)), QString(),
      QString(), checked);
  // Stored before the answer is looked at, so ticking the box counts even when the user then
  // cancels.
  if (confirmations)
    confirmations->SetSaveObject(!checked);
  if (answer == mrNo)
    return true;
  if (answer != mrYes)
    return false;
  try {
    // The window closes only if saving reports success; a false result or an exception keeps it
    // open with its edits.
    return Compile();
  } catch (...) {
    HandleObjectException(std::current_exception());
    return false;
  }
}

// ---------------------------------------------------------------------------

TfmBaseHostDependObject *FindHostObjectWindow(const QString &objectName, int objectType,
                                              THost *host) {
  TWindowsManager *manager = WindowsManager();
  TBaseServer *server = GetServerKind();
  if (!manager || !host)
    return nullptr;
  for (int i = 0; i < manager->Count(); ++i) {
    auto *window = qobject_cast<TfmBaseHostDependObject *>(manager->GetWindow(i));
    // The name is compared case-sensitively, and the first window that also matches in host and
    // type is returned.
    if (!window || window->Host() != host || window->ObjectName() != objectName)
      continue;
    // The server decides whether two types count as the same; without one the numbers must be
    // equal.
    if (server ? !server->SameObjTypes(window->ObjectType(), objectType)
               : window->ObjectType() != objectType)
      continue;
    // Finding a minimized window also restores it, so this call can change what is on screen.
    if (window->WindowState() == wsMinimized)
      window->SetWindowState(wsNormal);
    return window;
  }
  return nullptr;
}

// Returns a reference, so the report library assigns its function through this call. Until then it
// is empty, the Print action is hidden and Print does nothing.
std::function<void(TfmBaseHostDependObject *)> &TfmBaseHostDependObject::PrintHook() {
  static std::function<void(TfmBaseHostDependObject *)> hook;
  return hook;
}

void TfmBaseHostDependObject::Print() {
  if (PrintHook())
    PrintHook()(this);
}
