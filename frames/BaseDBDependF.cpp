/*
 * Builds a child window's bar, menu, navigation groups and combo box around one registered
 * database and keeps them in step with it. The combo box and the drop-down menu both end in
 * SetManagerDatabase, which checks the connection, binds, loads the settings and then tells the
 * subclass; a refusal surfaces as EAbort and both callers absorb it. Code that fills or selects in
 * the combo box blocks its signals, because an index change is otherwise taken as the user's wish
 * to switch. The free functions at the end find, create and raise tool windows and bind them
 * through the same SetManagerDatabase.
 */
#include "frames/BaseDBDependF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "frames/DBDependRules.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/ActionList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/WinManager.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

// The links are a function-local static, so they exist from the first call on, whatever the
// initialization order of other units. Callers get a reference: what the program assigns here is
// what CheckDatabase later reads.
TDBDependLinks &DBDependLinks() {
  static TDBDependLinks links;
  return links;
}

namespace {

TBaseServer *Server() {
  return GetServerKind();
}

bool ShowConnectedDBsOption() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->Tools() && settings->Tools()->ShowConnectedDBs();
}

bool ShowHostsOption() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->DBExplorer() && settings->DBExplorer()->ShowHosts();
}

// Unlike the two options above, this one defaults to true: without settings, or without their
// preferences part, the desktop counts as saved.
bool SaveDesktopOption() {
  TBaseAppSettings *settings = GetAppSettings();
  return !settings || !settings->EnvPreferences() || settings->EnvPreferences()->SaveDesktop();
}

TManagerDatabase *DatabaseOf(const QVariant &value) {
  // The box keeps the registrations it was filled with; one unregistered
  // since is freed and no database.
  return FindRegisteredDatabase(value.value<QObject *>());
}

} // namespace

TfmBaseDBDepend::TfmBaseDBDepend(QWidget *owner) : TfmBaseChildWithNavBar(owner) {
  // The page shown last is one of the window's stored values: only values
  // listed here are read back when the settings load.
  FormStorage()->StoredValues()->AddValue(QStringLiteral("ActivePage"), QString());
  TBarManager *manager = CreateBarManager();
  manager->OnDocking = [this](TBar *bar, TBarDockingStyle style, bool &allow) {
    bmDocking(bar, style, allow);
  };

  FaCompile = ObjectActions()->AddAction(QStringLiteral("aCompile"), QStringLiteral("Compile"),
                                         QKeySequence(), QStringLiteral("Compile"));
  FaPrint = ObjectActions()->AddAction(QStringLiteral("aPrint"), QStringLiteral("Print"));
  FaSQLHelp =
      ObjectActions()->AddAction(QStringLiteral("aSQLHelp"), QStringLiteral("Show SQL Help"));
  // Stays hidden until FormCreate asks the server kind whether it has help for this window's
  // object type.
  FaSQLHelp->setVisible(false);
  // The object editors show Print with their printing options (PrintHook);
  // the tool windows print through commands of their own.
  FaPrint->setVisible(false);
  connect(FaCompile, &QAction::triggered, this, &TfmBaseDBDepend::aCompileExecute);
  connect(FaPrint, &QAction::triggered, this, [this] { Print(); });
  connect(FaSQLHelp, &QAction::triggered, this, [this] { ShowSQLHelp(); });

  FpmDBList = manager->CreatePopupMenu(QStringLiteral("pmDBList"));
  // The menu is refilled each time it is about to show, so its entries and their images reflect
  // the registrations and connections of that moment.
  connect(FpmDBList->Menu(), &QMenu::aboutToShow, this, &TfmBaseDBDepend::pmDBListPopup);

  FbmBar1 = manager->AddBar(QStringLiteral("bmBar1"), QStringLiteral("Tools"), dsTop);
  FbmBar1->SetOldName(QStringLiteral("ToolBar"));
  auto addButton = [&](QAction *action, const QString &name) {
    TBarButton *button = manager->CreateActionButton(action);
    button->setObjectName(name);
    FbmBar1->ItemLinks()->Add(button);
    return button;
  };
  addButton(aDefaultSize(), QStringLiteral("bbDefaultSize"));
  FbbDBList = manager->CreateButton(QStringLiteral("bbDBList"), QStringLiteral("Databases"));
  FbbDBList->SetButtonStyle(TBarButton::bsDropDown);
  FbbDBList->SetDropDownMenu(FpmDBList);
  FbbDBList->SetImageIndex(0);
  // A click on the body drops the menu down as the arrow does.
  FbbDBList->OnClick = [this](TBarItem *) { FpmDBList->Menu()->popup(QCursor::pos()); };
  FbmBar1->ItemLinks()->Add(FbbDBList, true);
  addButton(aShowOptions(), QStringLiteral("bShowOptions"));
  FbbCompile = addButton(FaCompile, QStringLiteral("bbCompile"));
  // Addresses the link just added through the last index, so it must directly follow the Compile
  // button. With four links on the bar that is Items(3), and the group separator lands before
  // Compile.
  FbmBar1->ItemLinks()->Items(FbmBar1->ItemLinks()->Count() - 1)->SetBeginGroup(true);
  addButton(FaPrint, QStringLiteral("bbPrint"));
  addButton(FaSQLHelp, QStringLiteral("bbSQLHelp"));

  // The inherited first group becomes the database group with the combo
  // boxes; its two items move to the General group.
  TNavBarGroup *database = ngDatabase();
  database->SetCaption(QStringLiteral("Database"));
  ClearNavBarGroup(database, false);
  FngGeneral = NavBar()->AddGroup(QStringLiteral("General"), QStringLiteral("ngGeneral"));
  FngGeneral->CreateLink(nbiDefaultSize2());
  FngGeneral->CreateLink(nbiShowOptions());
  auto addItem = [&](QAction *action, const QString &caption, const QString &name) {
    TNavBarItem *item = NavBar()->CreateItem(caption, name);
    item->SetAction(action);
    item->SetCaption(caption);
    FngGeneral->CreateLink(item);
    return item;
  };
  FnbiShowSQLHelp =
      addItem(FaSQLHelp, QStringLiteral("Show SQL help"), QStringLiteral("nbiShowSQLHelp"));
  FnbiCompile = addItem(FaCompile, QStringLiteral("Compile"), QStringLiteral("nbiCompile"));
  FnbiPrint = addItem(FaPrint, QStringLiteral("Print"), QStringLiteral("nbiPrint"));

  FngGeneralControl = new QWidget;
  FngGeneralControl->setObjectName(QStringLiteral("ngGeneralControl"));
  FngGeneralControlLayout = new QVBoxLayout(FngGeneralControl);
  FngGeneralControlLayout->setContentsMargins(4, 4, 4, 4);
  FngGeneralControlLayout->setSpacing(4);
  FicbDatabases = new TAdvancedImageComboBox(FngGeneralControl);
  FicbDatabases->setObjectName(QStringLiteral("icbDatabases"));
  // The group's caption stands for the box.
  FicbDatabases->setAccessibleName(QStringLiteral("Database"));
  FicbDatabases->SetImageList(SharedMenuImages());
  FngGeneralControlLayout->addWidget(FicbDatabases);
  database->SetControl(FngGeneralControl);
  // The list is filled before it drops down, as the Databases menu is.
  FicbDatabases->installEventFilter(this);
  // The signal also fires for index changes made by code. Every refill or selection that must not
  // switch the database therefore needs a QSignalBlocker on the box.
  connect(FicbDatabases, &QComboBox::currentIndexChanged, this,
          [this] { icbDatabasesPropertiesChange(); });
}

TfmBaseDBDepend::~TfmBaseDBDepend() = default;

void TfmBaseDBDepend::FormCreate() {
  TfmBaseChildWithNavBar::FormCreate();
  if (TBaseServer *server = Server())
    FaSQLHelp->setVisible(server->HasSQLHelp(ObjectType()));
  // Cleared at the end of creation, so the flag reports only a SetIsEditMode call made after this
  // point.
  FIsEditModeSetted = false;
}

void TfmBaseDBDepend::FormDestroy() {
  {
    // Clearing moves the index to -1; the blocker keeps icbDatabasesPropertiesChange, which
    // subclasses may override, from running while the window is torn down.
    const QSignalBlocker blocker(FicbDatabases);
    FicbDatabases->clear();
  }
  TfmBaseChildWithNavBar::FormDestroy();
}

// --- states -------------------------------------------------------------------

void TfmBaseDBDepend::SetIsObjectChanged(bool value) {
  // Sets only the base's own flag. IsObjectChanged reads through the virtual GetIsObjectChanged,
  // so a subclass that overrides it can report something else.
  FChanged = value;
  UpdateModifiedState();
}

void TfmBaseDBDepend::SetIsEditMode(bool value) {
  FEditMode = value;
  FIsEditModeSetted = true;
  FormatCaption();
}

// --- settings -----------------------------------------------------------------

QString TfmBaseDBDepend::GetSettingsKey() const {
  TBaseServer *server = Server();
  return server ? server->GetDBFormsKey() : TfmBaseChildWithNavBar::GetSettingsKey();
}

QString TfmBaseDBDepend::GetSettingsSection(int) const {
  TManagerDatabase *db = ManagerDatabase();
  TBaseServer *server = Server();
  if (!db || !server)
    return QString();
  // The section depends on the database alias and the object type, so windows of one type on one
  // database share it. It is empty while no database is bound, which also leaves GetDesktopKey
  // empty.
  return TDBDependRules::SettingsSection(db->Alias(), server->GetObjString(ObjectType()));
}

QString TfmBaseDBDepend::GetDesktopKey() const {
  const QString key = GetSettingsKey();
  const QString section = GetSettingsSection(0);
  if (key.isEmpty() || section.isEmpty())
    return QString();
  return key + QLatin1Char('\\') + section;
}

bool TfmBaseDBDepend::KeepsObjectSettings() const {
  return ManagerDatabase() != nullptr;
}

TBar *TfmBaseDBDepend::ToolBar() const {
  TBarManager *manager = BarManager();
  if (!manager)
    return nullptr;
  // The names are tried in order and the first match wins. The bar built in the constructor
  // carries the old name "ToolBar", so it is found on the first try as long as it keeps that name.
  for (const QString &name :
       {QStringLiteral("ToolBar"), QStringLiteral("Tool Bar"), QStringLiteral("Tools")})
    if (TBar *bar = manager->BarByOldName(name))
      return bar;
  return nullptr;
}

void TfmBaseDBDepend::ResetToolBar() {
  if (!BarRegistry()) {
    TfmBaseChildWithNavBar::ResetToolBar();
    return;
  }
  // The frame data bars are taken away before the base resets the layout and put back afterwards,
  // also when the reset throws, so that the window is not left without them.
  ClearFrameDataBars();
  try {
    TfmBaseChildWithNavBar::ResetToolBar();
  } catch (...) {
    CreateFrameDataBars();
    throw;
  }
  CreateFrameDataBars();
}

void TfmBaseDBDepend::ActivatePage(int index) {
  TPageControl *pages = EditorPages();
  // The handler is set aside while the page changes, so choosing a page from code does not run
  // what a user's click would. A moved-from std::function has an unspecified value, hence the
  // explicit nullptr. The caller must have checked that there are pages.
  std::function<void()> onChange = std::move(pages->OnChange);
  pages->OnChange = nullptr;
  pages->SetActivePageIndex(index);
  pages->OnChange = std::move(onChange);
}

void TfmBaseDBDepend::DoLoadSettings() {
  ClearFrameDataBars();
  try {
    TfmBaseChildWithNavBar::DoLoadSettings();
  } catch (...) {
    CreateFrameDataBars();
    throw;
  }
  CreateFrameDataBars();
  TPageControl *pages = EditorPages();
  if (!pages || FKeepCurrentTab)
    return;
  // The page is chosen in three steps: the subclass's default index if it is in range and visible,
  // then the stored page, then CheckActiveTab. The base class default of -1 fails the range test
  // and so leaves the choice to the stored page.
  const int defaultIndex = GetDefaultPageIndex();
  if (defaultIndex >= 0 && defaultIndex < pages->PageCount() &&
      pages->Pages(defaultIndex)->TabVisible()) {
    ActivatePage(defaultIndex);
    return;
  }
  const QString stored = FormStorage()->GetStoredValue(QStringLiteral("ActivePage")).toString();
  for (int i = 0; i < pages->PageCount(); ++i) {
    // Pages are matched by object name, not by position, so a stored choice survives a changed
    // page order. A hidden page is passed over even when its name matches.
    TTabSheet *page = pages->Pages(i);
    if (page->TabVisible() && !stored.isEmpty() &&
        page->objectName().compare(stored, Qt::CaseInsensitive) == 0) {
      ActivatePage(i);
      return;
    }
  }
  CheckActiveTab(true);
}

void TfmBaseDBDepend::DoSaveSettings() {
  // Leaves before anything is written, the base class's settings included, when the window needs
  // edit mode for saving and is not in it.
  if (SettingsNeedEditMode() && !IsEditMode())
    return;
  if (TPageControl *pages = EditorPages())
    if (TTabSheet *page = pages->ActivePage())
      FormStorage()->SetStoredValue(QStringLiteral("ActivePage"), page->objectName());
  const QString desktopKey = GetDesktopKey();
  if (!desktopKey.isEmpty()) {
    TWindowsManager *manager = WindowsManager();
    // True only while the windows manager is saving the desktop and the user's option allows it.
    // An ordinary save writes false, which takes the window off the list of those to reopen.
    const bool active = manager && manager->SaveDesktop() && SaveDesktopOption();
    try {
      WriteRegBool(desktopKey, QStringLiteral("IsActive"), active);
    } catch (...) {
      // A broken settings store never keeps a window from closing.
    }
  }
  TfmBaseChildWithNavBar::DoSaveSettings();
}

void TfmBaseDBDepend::CheckActiveTab(bool setDefault) {
  CheckActivePage(EditorPages(), setDefault);
}

// --- binding a database -------------------------------------------------------

QList<TManagerDatabase *> TfmBaseDBDepend::RegisteredDatabases() {
  // Stays empty when there is no server kind or it has no repository, so callers can loop over the
  // result without a check.
  QList<TManagerDatabase *> result;
  TBaseServer *server = Server();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  if (!repository)
    return result;
  TManagerDatabases *dbs = repository->Databases();
  for (int i = 0; i < dbs->Count(); ++i)
    result.append(dbs->GetItems(i));
  return result;
}

bool TfmBaseDBDepend::IsDatabaseListed(TManagerDatabase *database) const {
  return TDBDependRules::IsDatabaseListed(database, ShowConnectedDBsOption());
}

QString TfmBaseDBDepend::GetDatabaseDisplayText(TManagerDatabase *database) const {
  return TDBDependRules::DatabaseDisplayText(database->Alias(), database->Name(), ShowAliasOnly());
}

bool TfmBaseDBDepend::CheckDatabase(TManagerDatabase *database) {
  // A subclass may name another database to be checked than the one to be bound. No database, or
  // one already active, passes without a question.
  TManagerDatabase *checked = GetCheckedDatabase(database);
  if (!checked || checked->Active())
    return true;
  if (!ConfirmYesNo(TDBDependRules::NotActiveQuestion(checked->Name())))
    return false;
  try {
    if (DBDependLinks().OpenDatabase)
      DBDependLinks().OpenDatabase(checked);
    else
      checked->Connect();
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return false;
  } catch (const std::exception &e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  // The answer is the database's real state after the attempt; the return value of OpenDatabase is
  // not used. An attempt that ends without an exception but also without a connection still counts
  // as refused.
  return checked->Active();
}

void TfmBaseDBDepend::SetManagerDatabase(TManagerDatabase *database) {
  if (IsSameDatabase(database))
    return;
  // The check comes before the base class binds, so a refusal leaves the old database, settings
  // and combo selection in place. Settings load only after binding because their section is built
  // from the new alias, and DatabaseChanged runs last, when all of this is ready.
  if (!CheckDatabase(database))
    Abort();
  TfmBaseChildWithNavBar::SetManagerDatabase(database);
  if (KeepsObjectSettings())
    LoadSettings();
  SelectDatabaseInCombo(ManagerDatabase());
  FaCompile->setText(QStringLiteral("Compile"));
  FaCompile->setToolTip(QStringLiteral("Compile"));
  DatabaseChanged();
}

void TfmBaseDBDepend::SelectDatabaseInCombo(TManagerDatabase *database) {
  const QSignalBlocker blocker(FicbDatabases);
  auto find = [&] {
    for (int i = 0; i < FicbDatabases->count(); ++i)
      if (database && DatabaseOf(FicbDatabases->ItemValue(i)) == database)
        return i;
    return -1;
  };
  // Looks for the entry, refills the box once if it is missing, and looks again. If the database
  // is null or not listed, the index stays -1 and the box shows no selection.
  int index = find();
  if (index < 0) {
    FicbDatabases->clear();
    icbDatabasesPropertiesInitPopup();
    index = find();
  }
  FicbDatabases->setCurrentIndex(index);
}

void TfmBaseDBDepend::DBListChanged() {
  TfmBaseChildWithNavBar::DBListChanged();
  {
    const QSignalBlocker blocker(FicbDatabases);
    // Emptied first on purpose: an entry found by its database would otherwise be kept along with
    // the caption it had before the alias was edited. The empty box forces SelectDatabaseInCombo
    // to refill it.
    FicbDatabases->clear();
  }
  SelectDatabaseInCombo(ManagerDatabase());
  FormatCaption();
}

void TfmBaseDBDepend::icbDatabasesPropertiesInitPopup() {
  // The previous lock is remembered and restored rather than simply cleared, so a refill inside an
  // already locked section does not unlock it early. While locked, both the event filter and
  // SwitchToComboDatabase do nothing.
  const bool locked = FDBChangeEventLocked;
  FDBChangeEventLocked = true;
  const QString remembered = FicbDatabases->currentText();
  struct TEntry {
    QString Text;
    int Image;
    TManagerDatabase *Database;
  };
  QList<TEntry> entries;
  for (TManagerDatabase *db : RegisteredDatabases())
    if (IsDatabaseListed(db))
      entries.append({GetDatabaseDisplayText(db), db->Active() ? 0 : 1, db});
  // Sorts without regard to case, and equal texts keep their registration order: "beta", "Alpha",
  // "alpha" become "Alpha", "alpha", "beta".
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) {
    return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
  });
  {
    const QSignalBlocker blocker(FicbDatabases);
    FicbDatabases->clear();
    for (const TEntry &entry : entries)
      AddImageComboItem(FicbDatabases, entry.Text, entry.Image,
                        QVariant::fromValue<QObject *>(entry.Database));
    // The selection is restored by its text, since the old indexes mean nothing after sorting. If
    // the box was cleared before the call, the text is empty and nothing is selected.
    FicbDatabases->setCurrentIndex(
        remembered.isEmpty() ? -1 : IndexOfImageComboItem(FicbDatabases, remembered));
  }
  FDBChangeEventLocked = locked;
}

bool TfmBaseDBDepend::eventFilter(QObject *watched, QEvent *event) {
  // Refills on a mouse press or on a key pressed with Alt, which covers Alt+Down, the combo box's
  // own key for dropping down. The event is then passed on, so the list opens with fresh entries.
  if (watched == FicbDatabases && !FDBChangeEventLocked &&
      (event->type() == QEvent::MouseButtonPress ||
       (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->modifiers() & Qt::AltModifier)))
    icbDatabasesPropertiesInitPopup();
  return TfmBaseChildWithNavBar::eventFilter(watched, event);
}

void TfmBaseDBDepend::icbDatabasesPropertiesChange() {
  SwitchToComboDatabase();
}

void TfmBaseDBDepend::SwitchToComboDatabase() {
  if (FDBChangeEventLocked)
    return;
  const int index = FicbDatabases->currentIndex();
  if (index < 0 || index >= FicbDatabases->count())
    return;
  TManagerDatabase *db = DatabaseOf(FicbDatabases->ItemValue(index));
  // The chosen entry may belong to a registration that has since gone; the box then returns to the
  // bound database instead of switching.
  if (!db || !RegisteredDatabases().contains(db)) {
    SelectDatabaseInCombo(ManagerDatabase());
    return;
  }
  try {
    SetManagerDatabase(db);
  } catch (const EAbort &) {
    // The box already shows the refused database at this point, so its selection has to be set
    // back to the one still bound.
    SelectDatabaseInCombo(ManagerDatabase());
    return;
  }
  if (ManagerDatabase() && ManagerDatabase()->Active() && ShellHooks().SetCurrentDatabase)
    ShellHooks().SetCurrentDatabase(ManagerDatabase());
  // The modified state is dropped before DatabaseSwitched, whose default reloads the object from
  // the new database.
  SetIsObjectChanged(false);
  if (IsEditMode())
    DatabaseSwitched();
}

void TfmBaseDBDepend::DatabaseMenuItemClick(TManagerDatabase *database) {
  {
    // Held for the whole switch, so moving the combo box's selection does not start a second
    // switch. On a refusal the box was never moved, so unlike SwitchToComboDatabase nothing needs
    // restoring.
    const QSignalBlocker blocker(FicbDatabases);
    try {
      SetManagerDatabase(database);
    } catch (const EAbort &) {
      return;
    }
  }
  if (ManagerDatabase() && ShellHooks().SetCurrentDatabase)
    ShellHooks().SetCurrentDatabase(ManagerDatabase());
  SetIsObjectChanged(false);
  if (IsEditMode())
    DatabaseSwitched();
}

void TfmBaseDBDepend::pmDBListPopup() {
  TBarManager *manager = BarManager();
  TBarItemLinks *links = FpmDBList->ItemLinks();
  // The menu's entries live as long as the menu shows them.
  QList<TBarItem *> old;
  for (int i = 0; i < links->Count(); ++i)
    old << links->Items(i)->Item();
  links->Clear();
  // the entries of a host's sub-menu join the list as it is walked
  for (qsizetype n = 0; n < old.size(); ++n) {
    // The list grows while it is walked, which is why the loop uses an index: appending may move
    // the storage and would invalidate iterators. A host entry with two databases adds two items
    // at the end, and they are deleted with the rest below.
    if (auto *sub = qobject_cast<TBarSubItem *>(old[n])) {
      for (int i = 0; i < sub->ItemLinks()->Count(); ++i)
        old << sub->ItemLinks()->Items(i)->Item();
      sub->ItemLinks()->Clear();
    }
  }
  for (TBarItem *item : old)
    manager->DeleteItem(item);
  int category = manager->IndexOfCategory(QStringLiteral("Databases"));
  if (category < 0)
    category = manager->AddCategory(QStringLiteral("Databases"));
  const bool byHost = ShowHostsOption();
  TBaseServer *server = Server();
  const QString defaultPort = server ? server->GetDefaultPort() : QString();
  const QFontMetrics metrics(font());
  QList<TBarSubItem *> hosts;
  for (TManagerDatabase *db : RegisteredDatabases()) {
    if (!IsDatabaseListed(db))
      continue;
    TBarButton *button =
        manager->CreateButton(QString(),
                              TDBDependRules::MenuCaption(db->Alias(), db->Name(),
                                                          [&](const QString &text) {
                                                            return metrics.horizontalAdvance(text);
                                                          }),
                              category);
    button->setProperty("database", QVariant::fromValue<QObject *>(db));
    button->SetImageIndex(db->Active() ? 0 : 1);
    // The click handler holds a QPointer, which turns null when the database object is destroyed,
    // so a late click on a stale entry does nothing.
    QPointer<TManagerDatabase> target(db);
    button->OnClick = [this, target](TBarItem *) {
      if (target)
        DatabaseMenuItemClick(target);
    };
    if (!byHost) {
      links->Add(button);
      continue;
    }
    const QString caption = TDBDependRules::HostMenuCaption(db->Host(), db->Port(), defaultPort);
    // Databases whose host captions differ only in case share one sub-menu: "SRV" and "srv" end up
    // under whichever came first, and that one also decides the image.
    auto it = std::find_if(hosts.begin(), hosts.end(), [&](TBarSubItem *sub) {
      return sub->Caption().compare(caption, Qt::CaseInsensitive) == 0;
    });
    TBarSubItem *host = it != hosts.end() ? *it : nullptr;
    if (!host) {
      host = manager->CreateSubItem(QString(), caption, category);
      if (server)
        host->SetImageIndex(server->GetHostImgIndex(db->DBConnectionType()));
      links->Add(host);
      hosts << host;
    }
    host->ItemLinks()->Add(button);
  }
  // The menus are rebuilt once all links are in place, the host sub-menus before the menu that
  // contains them.
  for (TBarSubItem *host : hosts)
    host->RebuildMenu();
  FpmDBList->RebuildMenu();
}

void TfmBaseDBDepend::bmDocking(TBar *bar, int style, bool &allow) {
  // Only this window's own docks take its bars.
  allow = !(bar->NotDocking() & DockingStyleBit(TBarDockingStyle(style)));
}

// --- actions ------------------------------------------------------------------

void TfmBaseDBDepend::ObjectActionsUpdate() {
  TfmBaseChildWithNavBar::ObjectActionsUpdate();
  FbbDBList->SetEnabled(CanChangeDatabase());
  FicbDatabases->setEnabled(FbbDBList->Enabled());
  FaPrint->setEnabled(IsEditMode());
  // The navigation item is hidden, not greyed, when its action is disabled. As the constructor
  // hides Print, this item stays hidden until a subclass makes the action visible and the window
  // is in edit mode.
  FnbiPrint->SetVisible(FaPrint->isVisible() && FaPrint->isEnabled());
  FaCompile->setEnabled(CanCompile());
  FnbiCompile->SetVisible(FaCompile->isVisible() && FaCompile->isEnabled());
  FnbiShowSQLHelp->SetVisible(FaSQLHelp->isVisible());
}

void TfmBaseDBDepend::aCompileExecute() {
  if (!ReadOnly())
    Compile();
}

void TfmBaseDBDepend::RefreshObject() {
  TWaitCursor cursor(true);
  FRefreshing = true;
  try {
    DoRefreshObject();
    // The modified state is cleared only after a successful reload; if DoRefreshObject throws, it
    // stays as it was and just the refreshing flag is reset.
    SetIsObjectChanged(false);
  } catch (...) {
    FRefreshing = false;
    throw;
  }
  FRefreshing = false;
}

// --- tool windows -------------------------------------------------------------

TManagerDatabase *GetDefaultDatabase() {
  // The shell's current database is taken even when it is not connected, while the fallback below
  // accepts only an active one.
  if (ShellHooks().CurrentDatabase)
    if (TManagerDatabase *db = ShellHooks().CurrentDatabase())
      return db;
  for (TManagerDatabase *db : TfmBaseDBDepend::RegisteredDatabases())
    if (db->Active())
      return db;
  return nullptr;
}

namespace {

TfmBaseChild *FindToolWindow(const QMetaObject *cls, bool findFlag, TManagerDatabase *database,
                             bool reuseFlag) {
  // Asking for a match without reuse means a new window is wanted, so nothing is searched. With
  // both flags the window must be bound to the same database; without findFlag any window of the
  // class or a subclass will do. Windows already closing are skipped.
  if (!cls || (findFlag && !reuseFlag))
    return nullptr;
  for (QWidget *widget : QApplication::allWidgets()) {
    auto *form = qobject_cast<TfmBaseChild *>(widget);
    if (!form || !form->metaObject()->inherits(cls) || form->IsFormProcess(mfpClosure))
      continue;
    if (!findFlag || form->IsSameDatabase(database))
      return form;
  }
  return nullptr;
}

void BringToFront(TfmBaseChild *form) {
  // A minimized window is restored before it is activated and raised. The inner control gets the
  // focus last, because focusing the sub-window earlier would otherwise take it away.
  if (form->WindowState() == wsMinimized)
    form->SetWindowState(wsNormal);
  if (QMdiSubWindow *sub = form->SubWindow()) {
    if (QMdiArea *area = sub->mdiArea())
      area->setActiveSubWindow(sub);
    RaiseSubWindow(sub);
    sub->setFocus();
  }
  form->raise();
  form->activateWindow();
  // The keys go to the window's own control of choice (an editor's text).
  if (QWidget *focus = form->focusWidget())
    focus->setFocus();
}

} // namespace

QWidget *TakeUpReleasedToolWindow(int toolKind, TManagerDatabase *database) {
  const QMetaObject *cls = GetToolFormClass(toolKind);
  if (!cls || !database)
    return nullptr;
  for (QWidget *widget : QApplication::allWidgets()) {
    auto *form = qobject_cast<TfmBaseChild *>(widget);
    if (!form || !form->metaObject()->inherits(cls) || form->IsFormProcess(mfpClosure) ||
        !form->WasReleasedBy(database))
      continue;
    // Binding comes before raising, so when the database is refused the window stays where it was.
    form->SetManagerDatabase(database);
    BringToFront(form);
    return form;
  }
  return nullptr;
}

QWidget *OpenToolWindow(int toolKind, bool findFlag, TManagerDatabase *database,
                        bool switchDatabase, bool reuseFlag) {
  TManagerDatabase *target = database ? database : GetDefaultDatabase();
  if (!target)
    return nullptr;
  if (TfmBaseChild *found =
          FindToolWindow(GetToolFormClass(toolKind), findFlag, target, reuseFlag)) {
    // With findFlag the window found already has the target. Without it, the window is rebound
    // only if a database was passed or a switch was requested; otherwise it keeps its own database
    // although a default was worked out.
    if (!findFlag && (switchDatabase || database))
      found->SetManagerDatabase(target);
    BringToFront(found);
    return found;
  }
  QObject *created = CreateToolForm(toolKind, qApp);
  auto *form = qobject_cast<TfmBaseChild *>(created);
  if (!form) {
    delete created;
    return nullptr;
  }
  if (!form->Constructed())
    form->AfterConstruction();
  auto *tool = qobject_cast<TfmBaseDBDepend *>(form);
  // ForceNew is set only while the window is bound and shown, so that code run by those two calls
  // can see that a separate window was asked for. It is reset on success and on failure alike.
  if (tool)
    tool->SetForceNew(findFlag && !reuseFlag);
  try {
    form->SetManagerDatabase(target);
    form->show();
  } catch (...) {
    if (tool)
      tool->SetForceNew(false);
    // A window that could not be bound or shown is released before the exception goes on to the
    // caller.
    form->Free();
    throw;
  }
  if (tool)
    tool->SetForceNew(false);
  // A new window comes to the front, whichever window was active before.
  BringToFront(form);
  return form;
}

QWidget *OpenToolWindowEx(int toolKind, int mode, TManagerDatabase *database) {
  TManagerDatabase *target = database ? database : GetDefaultDatabase();
  // Mode 1 passes findFlag without reuseFlag, a pair for which FindToolWindow finds nothing, so a
  // window is created each time. Mode 0 passes both and reuses a window on the same database. With
  // no target, every mode ends in a null result.
  if (mode == 1)
    return OpenToolWindow(toolKind, true, target, false, false);
  if (mode != 0 && !target)
    return nullptr;
  return OpenToolWindow(toolKind, true, target, false, true);
}
