/*
 * Fills a modal picker with the objects of one kind and hands the chosen ones back to the two
 * routines at the end. Those routines set the database first, then call SetSelObject, which
 * presses a kind button and either lists at once or leaves a pending fill for showEvent. Both ways
 * meet in ShowKindObjects, which gets the names, on a worker if the server must be asked, and lets
 * the subclass add the items. Buttons carry object-type codes while the rest works with image
 * indexes, so the two are converted wherever they meet.
 */
#include "frames/BaseSelObjectF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/ThreadChannel.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ImageList.h"
#include "shell/ConnectionWait.h"
#include "shell/OkCancelFr.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace {

// Holds the item's index into FObjects. Qt::UserRole itself holds the image index, from which the
// icon is made again when the view changes.
constexpr int ObjectRole = Qt::UserRole + 1;

// Null when the program has no settings; callers then keep their defaults.
TBaseToolOptions *Tools() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->Tools() : nullptr;
}

// The heading shows the kind the list holds, and names the list for a
// screen reader.
void ShowKindHeading(QLabel *heading, QListWidget *list, const QString &kinds) {
  heading->setText(QLatin1Char(' ') + kinds);
  // An empty kind still leaves the list with a name to announce.
  list->setAccessibleName(kinds.isEmpty() ? QStringLiteral("Objects") : kinds);
}

} // namespace

// Only the two common kinds are added here. The subclass's kinds wait for FormCreate, because a
// virtual call from this constructor would not reach the subclass.
TfmBaseSelDBObject::TfmBaseSelDBObject(QWidget *owner)
    : TfmDialog(owner), FbmBar1(new QToolBar(this)), FKindGroup(new QActionGroup(this)),
      FlaObjType(new QLabel(this)), FlvObj(new QListWidget(this)), FcbSchema2(new QComboBox(this)),
      FResizeTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("fmBaseSelDBObject"));
  AssignHelpContext(40);
  setSizeGripEnabled(true);
  setMinimumSize(260, 195);
  resize(520, 380);

  FbmBar1->setObjectName(QStringLiteral("bmBar1"));
  FbmBar1->setWindowTitle(QStringLiteral("Objects Bar"));
  FbmBar1->setOrientation(Qt::Vertical);
  FbmBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FbmBar1->setIconSize(QSize(16, 16));
  FKindGroup->setExclusive(true);
  FbbTables = AddKindButton(1);
  FbbTables->setObjectName(QStringLiteral("bbTables"));
  FbbIndices = AddKindButton(3);
  FbbIndices->setObjectName(QStringLiteral("bbIndices"));
  FbbIndices->setVisible(false);

  auto *styles = new QActionGroup(this);
  FbbIcons = new QAction(QStringLiteral("Icons"), this);
  FbbIcons->setObjectName(QStringLiteral("bbIcons"));
  FbbList = new QAction(QStringLiteral("List"), this);
  FbbList->setObjectName(QStringLiteral("bbList"));
  for (QAction *action : {FbbIcons, FbbList}) {
    action->setCheckable(true);
    styles->addAction(action);
    // QAction emits triggered for a user's click but not for setChecked, so code can preset a
    // style or kind button without running its handler.
    connect(action, &QAction::triggered, this, &TfmBaseSelDBObject::bbIconsClick);
  }
  // Matches the initial FViewStyle, which bbIconsClick compares with the pressed button.
  FbbIcons->setChecked(true);
  FlvObj->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FlvObj, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    QMenu menu(this);
    menu.addAction(FbbIcons);
    menu.addAction(FbbList);
    menu.exec(FlvObj->viewport()->mapToGlobal(pos));
  });

  FlaObjType->setObjectName(QStringLiteral("laObjType"));
  QFont bold = FlaObjType->font();
  bold.setBold(true);
  FlaObjType->setFont(bold);
  ShowKindHeading(FlaObjType, FlvObj, QString());
  FlvObj->setObjectName(QStringLiteral("lvObj"));
  FlvObj->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FlvObj->setResizeMode(QListView::Adjust);
  FlvObj->setMovement(QListView::Static);
  FlvObj->setWordWrap(true);
  FcbSchema2->setObjectName(QStringLiteral("cbSchema2"));
  FcbSchema2->setEnabled(false);
  FcbSchema2->hide();
  // This signal also comes when code changes the index, so a subclass that fills the box sets off
  // a listing unless it blocks the signals.
  connect(FcbSchema2, &QComboBox::currentIndexChanged, this, [this] { ShowKindObjects(); });
  connect(FlvObj, &QListWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
  connect(FlvObj, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
    if (item && item == FlvObj->currentItem())
      done(mrOk);
  });
  FResizeTimer->setObjectName(QStringLiteral("ResizeTimer"));
  FResizeTimer->setInterval(100);
  // Each resize restarts the timer, so icons are laid out once the size has rested for 100 ms:
  // resizes at 0, 40 and 80 ms give one layout at about 180 ms.
  FResizeTimer->setSingleShot(true);
  connect(FResizeTimer, &QTimer::timeout, this, [this] { ArrangeIcons(); });

  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));

  auto *client = new QVBoxLayout;
  auto *heading = new QHBoxLayout;
  heading->addWidget(FlaObjType, 1);
  heading->addWidget(FcbSchema2);
  client->addLayout(heading);
  client->addWidget(FlvObj, 1);
  auto *body = new QHBoxLayout;
  body->addWidget(FbmBar1);
  body->addLayout(client, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FfrmOkCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
}

// The list and the OK button still exist here, as Qt deletes child widgets in the base destructor;
// a selection change raised by the clearing can therefore still reach UpdateOk.
TfmBaseSelDBObject::~TfmBaseSelDBObject() {
  ClearObjects();
}

// Icons are set after the subclass has added its buttons, so one pass covers them all. Actions
// without a positive code are no kinds and keep what they have.
void TfmBaseSelDBObject::InitKindButtons() {
  AddKindButtons();
  for (QAction *action : FbmBar1->actions())
    if (int code = action->data().toInt(); code > 0)
      action->setIcon(SharedMenuImages()->Icon(GetObjectTypeImageIndex(code)));
}

void TfmBaseSelDBObject::FormCreate() {
  TfmDialog::FormCreate();
  InitKindButtons();
  TBaseToolOptions *tools = Tools();
  // Large icons are the default without settings. The mode and icon size are set directly because
  // setChecked does not run bbIconsClick.
  FViewStyle = !tools || tools->SelectObjectViewStyle();
  (FViewStyle ? FbbIcons : FbbList)->setChecked(true);
  FlvObj->setViewMode(FViewStyle ? QListView::IconMode : QListView::ListMode);
  FlvObj->setIconSize(FViewStyle ? QSize(32, 32) : QSize(16, 16));
  UpdateOk();
}

void TfmBaseSelDBObject::FormDestroy() {
  ClearObjects();
  if (TBaseToolOptions *tools = Tools())
    tools->SetSelectObjectViewStyle(FViewStyle);
  TfmDialog::FormDestroy();
}

QString TfmBaseSelDBObject::GetSettingsSection(int) const {
  return QStringLiteral("SelectObject");
}

// The code goes into the action's data, and the caption is looked up by the image index made from
// it. No icon is set here: InitKindButtons or the caller does that.
QAction *TfmBaseSelDBObject::AddKindButton(int objectType) {
  TBaseServer *server = GetServerKind();
  const QString caption =
      server ? server->GetObjectNames(GetObjectTypeImageIndex(objectType)) : QString();
  auto *action = new QAction(caption, this);
  action->setToolTip(caption);
  action->setData(objectType);
  action->setCheckable(true);
  FKindGroup->addAction(action);
  FbmBar1->addAction(action);
  connect(action, &QAction::triggered, this, [this] { ShowKindObjects(); });
  return action;
}

QAction *TfmBaseSelDBObject::FindKindButtonLink(int objectType) const {
  for (QAction *action : FbmBar1->actions())
    if (action->data().toInt() == objectType)
      return action;
  return nullptr;
}

void TfmBaseSelDBObject::HideObjectTypeItem(int objectType) {
  if (QAction *action = FindKindButtonLink(objectType))
    action->setVisible(false);
}

void TfmBaseSelDBObject::HideSubObjects() {
  FbbIndices->setVisible(false);
  HideSubObjectKinds();
}

void TfmBaseSelDBObject::AddReportsButton() {
  AddKindButton(31)->setIcon(SharedMenuImages()->Icon(GetObjectTypeImageIndex(31)));
}

// Keeps the pointer without owning it, so the database must outlive its use here. Call it before
// SetSelObject: without a database ShowKindObjects returns at once and nothing is listed.
void TfmBaseSelDBObject::SetManagerDatabase(TManagerDatabase *database) {
  FManagerDatabase = database;
}

int TfmBaseSelDBObject::GetCurrentKindImage() const {
  QAction *pressed = FKindGroup->checkedAction();
  return pressed ? GetObjectTypeImageIndex(pressed->data().toInt()) : -1;
}

QIcon TfmBaseSelDBObject::KindPicture(int imageIndex) const {
  return (FViewStyle ? SharedLargeImages() : SharedMenuImages())->Icon(imageIndex);
}

QListWidgetItem *TfmBaseSelDBObject::AddObjectItem(const QString &caption, int imageIndex,
                                                   std::unique_ptr<TExplorerObject> object) {
  auto *item = new QListWidgetItem(KindPicture(imageIndex), caption, FlvObj);
  // The index is taken before the push, so the first object gets 0. It travels with the item, so
  // the order of the rows does not matter, but taking a single object out of FObjects would shift
  // the later ones.
  item->setData(ObjectRole, int(FObjects.size()));
  item->setData(Qt::UserRole, imageIndex);
  FObjects.push_back(std::move(object));
  return item;
}

// Expects items made by AddObjectItem: an item without the role would read as index 0, the first
// object.
TExplorerObject *TfmBaseSelDBObject::ItemObject(QListWidgetItem *item) const {
  if (!item)
    return nullptr;
  const int index = item->data(ObjectRole).toInt();
  return index >= 0 && index < int(FObjects.size()) ? FObjects[size_t(index)].get() : nullptr;
}

// Items and objects go together, since an item's index means something only for the current
// FObjects.
void TfmBaseSelDBObject::ClearObjects() {
  FlvObj->clear();
  FObjects.clear();
}

// False also when the database is not connected or the names are already there; the caller then
// uses the collection's own refresh on the window's thread.
bool TfmBaseSelDBObject::NamesNeedServer(TRefreshableMetaCollection *collection) const {
  return FManagerDatabase && FManagerDatabase->Active() && collection->CanRefresh() &&
         !collection->RefreshedNames();
}

bool TfmBaseSelDBObject::ReadNamesOffThread(TRefreshableMetaCollection *collection,
                                            int imageIndex) {
  TBaseClassFactory *factory = ClassFactory();
  TBaseServer *server = GetServerKind();
  // What the read owns: a copy of the database in a repository of its own,
  // kept by a cancelled read until it ends by itself; the copy goes on the
  // window's thread.
  struct TRead {
    // Shared by the waiting function and the worker, so it lasts until both have let go.
    std::shared_ptr<TMetaRepository> Repository;
    TManagerDatabase *Database = nullptr;
    TRefreshableMetaCollection *Collection = nullptr;
    // Stays unset until LoadNames has returned, so a failed read passes on no partial list.
    std::optional<QList<TMetaNameEntry>> Names;
  };
  auto read = std::make_shared<TRead>();
  // The worker may be the last to let go, and deleteLater leaves the deletion to the repository's
  // own thread. A shared_ptr with a custom deleter calls it for a null pointer too, hence the
  // check inside.
  read->Repository.reset(factory ? factory->CreateRepository(nullptr) : nullptr,
                         [](TMetaRepository *repository) {
                           if (repository)
                             repository->deleteLater();
                         });
  if (!read->Repository || !server) {
    // Without a separate copy to read from, the names are read directly on the window's thread.
    // The result is true because the collection can then be listed.
    collection->RefreshNamesIfNeed();
    return true;
  }
  read->Database = CopyRegisteredDatabase(read->Repository.get(), FManagerDatabase);
  read->Collection =
      read->Database ? server->GetItemsByQDOType(ImageIndexToObjectType(imageIndex), read->Database)
                     : nullptr;
  // The same fallback when the database could not be copied or the copy's collection has no
  // loader.
  if (!read->Collection || !read->Collection->Loader()) {
    collection->RefreshNamesIfNeed();
    return true;
  }
  // Copied now so that the worker does not touch FManagerDatabase.
  const QString alias = FManagerDatabase->Alias();
  std::exception_ptr error;
  // The work captures only values, neither the dialog nor a local by reference: after Cancel it
  // can go on running when this function has returned.
  const bool ended = RunConnectionWork(
      this,
      [read, alias] {
        TManagerDatabase *db = read->Database;
        if (!db->Active() && !db->Connect())
          throw Exception(DatabaseNotOpenedText(alias));
        // Closes the copy's session also when LoadNames throws. Nothing may escape the guard, as
        // an exception leaving its destructor would end the program.
        const auto close = qScopeGuard([db] {
          try {
            if (db->Active())
              db->Disconnect();
          } catch (...) {
            // a lost connection has nothing left to close
          }
        });
        read->Names = read->Collection->Loader()->LoadNames(*read->Collection);
      },
      error,
      GetMessageStringFmt(QStringLiteral("sLoadingFmt"), QStringLiteral("Loading %s..."),
                          {server->GetObjectNames(imageIndex)}));
  // After Cancel the worker may still be writing to the shared record, so neither Names nor the
  // error is looked at.
  if (!ended)
    return false;
  // Raised again on the window's thread, where ShowKindObjects catches it and shows the box after
  // tidying up.
  if (error)
    std::rethrow_exception(error);
  // The dialog's real collection changes only here, on the window's thread, from the finished
  // list.
  if (read->Names)
    collection->TakeLoadedNames(*read->Names);
  return true;
}

void TfmBaseSelDBObject::ShowKindObjects() {
  if (!FManagerDatabase)
    return;
  TBaseServer *server = GetServerKind();
  const int image = GetCurrentKindImage();
  const bool inNameSpace = server && server->IsInNameSpace(FManagerDatabase, image, false);
  FcbSchema2->setEnabled(inNameSpace);
  FcbSchema2->setVisible(inNameSpace);
  std::exception_ptr error;
  if (image >= 0) {
    // Cleared before the collection is looked up, so a kind without one, a cancelled read or a
    // failure leaves an empty list, not the previous kind's objects.
    ClearObjects();
    TRefreshableMetaCollection *collection =
        server ? server->GetItemsByQDOType(ImageIndexToObjectType(image), FManagerDatabase)
               : nullptr;
    if (collection) {
      bool listed = true;
      // The waiting panel needs a visible dialog. SetSelObject puts the fill off for a hidden one,
      // so that the direct refresh below does not have to ask the server.
      if (NamesNeedServer(collection) && isVisible()) {
        // The dialog stays responsive while the server is asked.
        const QPointer<TfmBaseSelDBObject> alive(this);
        try {
          listed = ReadNamesOffThread(collection, image);
        } catch (...) {
          error = std::current_exception();
          listed = false;
        }
        // Events run during the wait and may have deleted the dialog; from here on no member could
        // be touched.
        if (!alive)
          return;
      } else {
        collection->RefreshNamesIfNeed();
      }
      if (listed) {
        // Painting is held back so that many added items cause one repaint.
        FlvObj->setUpdatesEnabled(false);
        FillObjectList(collection, image);
        FlvObj->setUpdatesEnabled(true);
      }
    }
  }
  ShowKindHeading(FlaObjType, FlvObj, server ? server->GetObjectNames(image) : QString());
  ArrangeIcons();
  UpdateOk();
  // The box runs outside the catch block: its own events may raise again.
  if (error)
    ShowErrorBox(ExceptionMessage(error));
}

// objType is an image index, not the code on a button, so each button's code is converted before
// comparing: 0 becomes 2, and the visible button whose code maps to 2 is pressed. If no visible
// button fits, nothing changes, not even the remembered name.
void TfmBaseSelDBObject::SetSelObject(const QString &objName, int objType) {
  const int wanted = objType <= 0 ? 2 : objType;
  QAction *button = nullptr;
  for (QAction *action : FbmBar1->actions())
    if (action->data().toInt() > 0 && action->isVisible() &&
        GetObjectTypeImageIndex(action->data().toInt()) == wanted) {
      button = action;
      break;
    }
  if (!button)
    return;
  // Does not emit triggered, so the list is filled once, by FillAndFocus or by the pending fill.
  button->setChecked(true);
  FSelName = objName;
  TBaseServer *server = GetServerKind();
  TRefreshableMetaCollection *collection =
      server && FManagerDatabase
          ? server->GetItemsByQDOType(ImageIndexToObjectType(wanted), FManagerDatabase)
          : nullptr;
  // Put off only while the dialog is hidden and the server must be asked; otherwise the list is
  // filled before this call returns.
  FFillPending = !isVisible() && collection && NamesNeedServer(collection);
  if (FFillPending) {
    // Listed once the dialog shows, under its waiting panel.
    ClearObjects();
    ShowKindHeading(FlaObjType, FlvObj, server ? server->GetObjectNames(wanted) : QString());
    UpdateOk();
    return;
  }
  FillAndFocus();
}

// Takes the first item whose text equals the name exactly, case included, and otherwise the first
// item, so a list with objects offers one for OK. A later click on a kind button runs
// ShowKindObjects alone and selects nothing by itself.
void TfmBaseSelDBObject::FillAndFocus() {
  ShowKindObjects();
  if (!FSelName.isEmpty())
    for (int i = 0; i < FlvObj->count(); ++i)
      if (FlvObj->item(i)->text() == FSelName) {
        FlvObj->setCurrentItem(FlvObj->item(i));
        break;
      }
  if (!FlvObj->currentItem() && FlvObj->count() > 0)
    FlvObj->setCurrentItem(FlvObj->item(0));
}

void TfmBaseSelDBObject::showEvent(QShowEvent *event) {
  TfmDialog::showEvent(event);
  if (!FFillPending)
    return;
  // After the dialog has painted: the waiting panel needs it shown.
  const QPointer<TfmBaseSelDBObject> alive(this);
  QMetaObject::invokeMethod(
      this,
      [alive] {
        // Checked again because the dialog may be gone by the time the queued call runs, or an
        // earlier call may have done the fill.
        if (!alive || !alive->FFillPending)
          return;
        // Reset before the fill, which can process events: another show during the wait then does
        // not start a second read.
        alive->FFillPending = false;
        alive->FillAndFocus();
      },
      Qt::QueuedConnection);
}

// Without a current item objName keeps the caller's value, while objType is still overwritten,
// with -1 when no kind is pressed.
void TfmBaseSelDBObject::GetSelObject(QString &objName, int &objType) const {
  objType = GetCurrentKindImage();
  if (QListWidgetItem *item = FlvObj->currentItem())
    objName = item->text();
}

void TfmBaseSelDBObject::bbIconsClick() {
  const bool icons = FbbIcons->isChecked();
  // Clicking the style already in use emits triggered again; there is nothing to change then.
  if (icons == FViewStyle)
    return;
  FViewStyle = icons;
  FlvObj->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
  FlvObj->setIconSize(icons ? QSize(32, 32) : QSize(16, 16));
  // Each icon is fetched anew from the stored image index, as the two views use different image
  // lists. The objects and the selection stay as they are.
  for (int i = 0; i < FlvObj->count(); ++i)
    FlvObj->item(i)->setIcon(KindPicture(FlvObj->item(i)->data(Qt::UserRole).toInt()));
  ArrangeIcons();
}

void TfmBaseSelDBObject::ArrangeIcons() {
  if (FViewStyle)
    FlvObj->doItemsLayout();
}

void TfmBaseSelDBObject::resizeEvent(QResizeEvent *event) {
  TfmDialog::resizeEvent(event);
  if (FViewStyle)
    FResizeTimer->start();
}

void TfmBaseSelDBObject::UpdateOk() {
  FfrmOkCancel->buOK()->setEnabled(!FlvObj->selectedItems().isEmpty());
}

// Refusing here covers each way to OK, the double click included, and leaves the dialog open.
// Other results, such as Cancel, pass through.
void TfmBaseSelDBObject::done(int result) {
  // OK needs an object.
  if (result == mrOk && !FlvObj->currentItem())
    return;
  TfmDialog::done(result);
}

// --- the routines -------------------------------------------------------------

TfmBaseSelDBObject *CreateSelDBObjectDialog(QWidget *owner) {
  TBaseClassFactory *factory = ClassFactory();
  try {
    return factory ? factory->CreateSelDBObjectForm(owner) : nullptr;
  } catch (const EClassFactoryError &) {
    // Callers take null as "cannot choose" and return false, as they do after Cancel.
    return nullptr; // no dialog of the server kind in this program
  }
}

bool SelectDBObject(TManagerDatabase *database, QString &name, int &imageIndex,
                    bool hideSubObjects) {
  if (!database)
    return false;
  std::unique_ptr<TfmBaseSelDBObject> dialog(CreateSelDBObjectDialog(nullptr));
  if (!dialog)
    return false;
  // The database must be set before SetSelObject, which needs it to find the collection. Names
  // still to be read are fetched after RunModalDialog has shown the dialog.
  dialog->SetManagerDatabase(database);
  dialog->SetSelObject(name, imageIndex);
  dialog->setWindowTitle(GetMessageStringFmt(QStringLiteral("sSelObjCapt"),
                                             QStringLiteral("Select Object - %s [%s]"),
                                             {database->Alias(), database->Name()}));
  if (hideSubObjects)
    dialog->HideSubObjects();
  // On Cancel the caller's name and image index stay untouched.
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  dialog->GetSelObject(name, imageIndex);
  return true;
}

bool AddObjectsToFolder(TManagerDatabase *database, QList<QPair<int, QString>> &chosen) {
  if (!database)
    return false;
  std::unique_ptr<TfmBaseSelDBObject> dialog(CreateSelDBObjectDialog(nullptr));
  if (!dialog)
    return false;
  // Lets the user mark several rows; the loop below therefore goes by the selection and not by the
  // current item.
  dialog->lvObj()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  dialog->SetManagerDatabase(database);
  dialog->AddReportsButton();
  // With no name to look for, the first table, if there is one, becomes the current item.
  dialog->SetSelObject(QString(), 2);
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  // Going through the rows gives the objects in list order, whatever order they were marked in.
  // They are read while the dialog, which owns them, still exists.
  for (int i = 0; i < dialog->lvObj()->count(); ++i) {
    QListWidgetItem *item = dialog->lvObj()->item(i);
    if (!item->isSelected())
      continue;
    // Adds to what the caller's list already holds. An item without an explorer object is passed
    // over, so true does not promise a new entry.
    if (TExplorerObject *object = dialog->ItemObject(item))
      chosen.append({object->ObjType(), object->DisplayName()});
  }
  return true;
}
