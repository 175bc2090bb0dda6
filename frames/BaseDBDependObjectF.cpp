#include "frames/BaseDBDependObjectF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/EnvironmentOptions.h"
#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "frames/DBDependRules.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/WindowMessages.h"

#include <QMdiSubWindow>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

TBaseServer *Server() {
  return GetServerKind();
}

// The toolbar's place of the object list. The list itself belongs to the
// window: the holder the toolbar makes (and frees on every rebuild) gives
// it back before it goes.
class TObjectListHolder : public QWidget {
public:
  TObjectListHolder(QWidget *list, QWidget *owner, QWidget *parent)
      : QWidget(parent), FList(list), FOwner(owner) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list->setParent(this);
    layout->addWidget(list);
    list->show();
  }
  ~TObjectListHolder() override {
    // A newer holder may hold the list already; it is given back only from here.
    if (FList && FList->parentWidget() == this) {
      FList->hide();
      FList->setParent(FOwner);
    }
  }

private:
  QPointer<QWidget> FList;
  QPointer<QWidget> FOwner;
};

class TBarObjectListItem : public TBarControlItem {
public:
  TBarObjectListItem(TBarManager *manager, QWidget *list, QWidget *owner)
      : TBarControlItem(manager, bikTreeCombo), FList(list), FOwner(owner) {
    SetCaption(QStringLiteral("Object"));
  }

protected:
  QWidget *CreateControl(QWidget *parent) override {
    return new TObjectListHolder(FList, FOwner, parent);
  }
  void UpdateControl(QWidget *control) override { control->setMinimumWidth(Width()); }

private:
  QPointer<QWidget> FList;
  QPointer<QWidget> FOwner;
};

TcxTreeListComboBox *MakeObjectList(const QString &name, QWidget *parent) {
  auto *list = new TcxTreeListComboBox(parent);
  list->setObjectName(name);
  list->Properties().SetSelectChildrenOnly(true);
  list->Properties().SetImages(SharedMenuImages());
  list->Properties().SetDropDownListStyle(lsFixedList);
  return list;
}

} // namespace

TfmBaseDBDependObject::TfmBaseDBDependObject(QWidget *owner) : TfmBaseDBDepend(owner) {
  setWindowTitle(QStringLiteral("fmDBDependObject"));
  FaSaveDesc =
      ObjectActions()->AddAction(QStringLiteral("aSaveDesc"), QStringLiteral("Save Description"));
  FaRefreshObject =
      ObjectActions()->AddAction(QStringLiteral("aRefreshObject"), QStringLiteral("Refresh"),
                                 QKeySequence(), QStringLiteral("Refresh Object (F5)"));
  connect(FaSaveDesc, &QAction::triggered, this, [this] { SaveDescription(false); });
  connect(FaRefreshObject, &QAction::triggered, this,
          &TfmBaseDBDependObject::aRefreshObjectExecute);
  // F5 is Toggle Breakpoint in the window's SQL editors: there it is theirs.
  KeyByPreview(FaRefreshObject);

  FnbiRefreshObject =
      NavBar()->CreateItem(QStringLiteral("Refresh"), QStringLiteral("nbiRefreshObject"));
  FnbiRefreshObject->SetAction(FaRefreshObject);
  FnbiSaveDesc =
      NavBar()->CreateItem(QStringLiteral("Save description"), QStringLiteral("nbiSaveDesc"));
  FnbiSaveDesc->SetAction(FaSaveDesc);
  FnbiSaveDesc->SetCaption(QStringLiteral("Save description"));
  ngGeneral()->CreateLink(FnbiRefreshObject);
  ngGeneral()->CreateLink(FnbiSaveDesc);

  FtlcObject = MakeObjectList(QStringLiteral("tlcObject"), ngGeneralControl());
  ngGeneralControlLayout()->addWidget(FtlcObject);
  ngGeneralControl()->installEventFilter(this);
  FtlcBarObject = MakeObjectList(QStringLiteral("tlcBarObject"), this);
  FtlcBarObject->hide();
  for (TcxTreeListComboBox *list : {FtlcObject, FtlcBarObject}) {
    list->setAccessibleName(QStringLiteral("Object"));
    list->Properties().OnChange = [this, list](QObject *) { icbObjectPropertiesChange(list); };
  }

  TBarManager *manager = BarManager();
  // one of the manager's items, so that the stored tool bar layout keeps it
  FbccObject = static_cast<TBarControlItem *>(manager->AddCustomItem(
      new TBarObjectListItem(manager, FtlcBarObject, this), QStringLiteral("bccObject")));
  FbccObject->SetWidth(180);
  auto addButton = [&](QAction *action, const QString &name) {
    TBarButton *button = manager->CreateActionButton(action);
    button->setObjectName(name);
    bmBar1()->ItemLinks()->Add(button);
  };
  addButton(FaRefreshObject, QStringLiteral("bRefresh"));
  addButton(FaSaveDesc, QStringLiteral("bbSaveDesc"));
  bmBar1()->ItemLinks()->Insert(0, FbccObject);
  ngDatabase()->SetCaption(QString());
}

TfmBaseDBDependObject::~TfmBaseDBDependObject() = default;

QString TfmBaseDBDependObject::ObjectTypeName() const {
  return GetObjectTypeName(ObjectType());
}

// --- states -------------------------------------------------------------------

void TfmBaseDBDependObject::SetIsDescriptionSaved(bool value) {
  if (FDescSaved == value)
    return;
  FDescSaved = value;
  UpdateModifiedState();
}

bool TfmBaseDBDependObject::GetIsModified() const {
  return IsObjectChanged() || !IsDescriptionSaved();
}

bool TfmBaseDBDependObject::SaveDescription(bool) {
  return true;
}

bool TfmBaseDBDependObject::IsObjectKnown(const QString &name) {
  return !name.isEmpty();
}

bool TfmBaseDBDependObject::KeepsObjectSettings() const {
  if (!ManagerDatabase())
    return false;
  if (!IsEditMode())
    return true;
  const QString name = ObjectName().trimmed();
  TBaseServer *server = Server();
  return !name.isEmpty() && server &&
         server->GetItemByQDOType(ObjectType(), ManagerDatabase(), name) != nullptr;
}

QString TfmBaseDBDependObject::WindowBarButtonCaption() const {
  return TDBDependRules::WindowBarCaption(IsEditModeSetted(), IsEditMode(), ObjectName(),
                                          ObjectTypeName());
}

TRefreshableMetaCollection *TfmBaseDBDependObject::RealCollection() const {
  TBaseServer *server = Server();
  if (!server || !ManagerDatabase())
    return nullptr;
  TRefreshableMetaCollection *collection =
      server->GetItemsByQDOType(ObjectType(), ManagerDatabase());
  if (collection)
    collection->RefreshNamesIfNeed();
  return collection;
}

TMetaNamedItem *TfmBaseDBDependObject::GetMetaObject(bool refresh) {
  TBaseServer *server = Server();
  if (!server || !ManagerDatabase() || ObjectName().isEmpty())
    return nullptr;
  std::unique_ptr<TExplorerObject> eo = TExplorerObject::MakeWithInit(
      ManagerDatabase(), GetObjectTypeImageIndex(ObjectType()), ObjectName());
  TMetaNamedItem *item = server->FindObject(eo.get(), ManagerDatabase());
  eo.reset();
  if (refresh && item)
    if (auto *object = qobject_cast<TMetaObject *>(item))
      object->Refresh();
  return item;
}

bool TfmBaseDBDependObject::IsSystemObject() {
  TMetaNamedItem *item = GetMetaObject(false);
  auto *object = qobject_cast<TMetaObject *>(item);
  return object && object->System();
}

bool TfmBaseDBDependObject::IsObjectListEnabled() const {
  TBaseServer *server = Server();
  return server && server->IsDBObject(GetObjectTypeImageIndex(ObjectType())) && IsEditMode() &&
         !ObjectName().isEmpty();
}

// --- opening ------------------------------------------------------------------

bool TfmBaseDBDependObject::EditObject(const QString &objectName, TManagerDatabase *database) {
  FOpeningObject = true;
  bool opened = false;
  try {
    opened = DoEditObject(objectName, database);
  } catch (...) {
    FOpeningObject = false;
    throw;
  }
  FOpeningObject = false;
  return opened;
}

bool TfmBaseDBDependObject::DoEditObject(const QString &objectName, TManagerDatabase *database) {
  SetIsEditMode(true);
  try {
    SetManagerDatabase(database);
  } catch (const EAbort &) {
    return false;
  }
  SetObjectName(objectName);
  if (ObjectName().isEmpty())
    return false;
  if (!IsFormProcess(mfpClosure)) {
    if (isHidden())
      show();
    // A window of the work area shows with its sub-window, also when the
    // focus stayed in another top-level window as it opened.
    if (QMdiSubWindow *sub = SubWindow(); sub && sub->isHidden())
      sub->show();
  }
  SetIsObjectChanged(false);
  SetIsDescriptionSaved(true);
  TBaseServer *server = Server();
  if (server && server->IsDBObject(GetObjectTypeImageIndex(ObjectType())) &&
      DBDependLinks().AddRecent)
    DBDependLinks().AddRecent(this);
  return true;
}

void TfmBaseDBDependObject::NewObject(const QString &, TManagerDatabase *database) {
  SetManagerDatabase(database);
  SetIsEditMode(false);
  SetIsDescriptionSaved(true);
  SetObjectName(QString());
  RefreshStyle();
  SetIsObjectChanged(false);
  if (isHidden())
    show();
  // As an opened object: a new one made after a dialog closed (the focus
  // in no window of the work area) shows with its sub-window too.
  if (QMdiSubWindow *sub = SubWindow(); sub && sub->isHidden())
    sub->show();
}

void TfmBaseDBDependObject::SetObjectName(const QString &name) {
  if (name == ObjectName()) {
    RefreshStyle();
    return;
  }
  FNameChanging = true;
  bool closed = false;
  try {
    if (IsObjectKnown(name)) {
      const bool hadName = !ObjectName().isEmpty();
      if (hadName)
        SaveStoredValues();
      TfmBaseDBDepend::SetObjectName(name);
      if (hadName)
        RestoreStoredValues();
      SetIsObjectChanged(false);
      RefreshObject();
    } else if (IsEditMode() && ObjectName().isEmpty()) {
      // An open request for an object that does not exist.
      StillClose();
      closed = true;
    }
  } catch (...) {
    FNameChanging = false;
    throw;
  }
  FNameChanging = false;
  if (closed) {
    QApplication::beep();
    return;
  }
  SelectObjectInList(ObjectName(), true);
  // with a name the object lists show
  UpdateDatabaseGroup();
  RefreshStyle();
}

void TfmBaseDBDependObject::SetManagerDatabase(TManagerDatabase *database) {
  if (IsSameDatabase(database))
    return;
  TfmBaseDBDepend::SetManagerDatabase(database);
  SelectDatabaseObject();
}

void TfmBaseDBDependObject::SelectDatabaseObject() {
  if (!IsEditMode())
    return;
  FillObjectsList(true);
  if (!FOpeningObject && !ObjectName().isEmpty() && !SelectObjectInList(ObjectName(), false))
    throw Exception(
        QStringLiteral(
            "Unable to find object %1 in tlcObject combo box (from SelectDatabaseObject)")
            .arg(ObjectName()));
}

void TfmBaseDBDependObject::SetIsEditMode(bool value) {
  TfmBaseDBDepend::SetIsEditMode(value);
  FnbiRefreshObject->SetVisible(value);
  UpdateDatabaseGroup();
  if (value && FtlcObject->isEnabled() && FtlcObject->PopupTreeList()->Root()->Count() == 0)
    FillObjectsList(true);
}

// --- object lists -------------------------------------------------------------

void TfmBaseDBDependObject::ClearObjectLists() {
  for (TcxTreeListComboBox *list : {FtlcObject, FtlcBarObject}) {
    list->Clear();
    list->PopupTreeList()->Clear();
  }
}

void TfmBaseDBDependObject::FillObjectsList(bool selectCurrent) {
  if (FNameChanging || !IsEditMode() || IsSystemObject())
    return;
  FObjectListLocked = true;
  try {
    ClearObjectLists();
    UpdateDatabaseGroup();
    TBaseServer *server = Server();
    TRefreshableMetaCollection *collection = ManagerDatabase() ? RealCollection() : nullptr;
    TRefreshableMetaCollection *items = collection;
    // The lists are filled whether or not they show: one hidden while the
    // data page reads its rows shows again with them.
    if (server && items) {
      for (TcxTreeListComboBox *list : {FtlcObject, FtlcBarObject}) {
        list->PopupTreeList()->setRootIsDecorated(false);
      }
      for (int i = 0; i < items->Count(); ++i) {
        TMetaNamedItem *item = items->GetItems(i);
        if (!server->IsObjVisible(item))
          continue;
        const QString text = server->GetObjectDisplayName(item);
        const int image = server->GetObjectImgIndex(item, true);
        TTreeListNode *node = FtlcObject->PopupTreeList()->Root()->AddChild();
        node->SetText(text);
        node->SetImageIndex(image);
        node->SetSelectedIndex(image);
        TTreeListNode *twin = FtlcBarObject->PopupTreeList()->Root()->AddChild();
        twin->SetText(text);
        twin->SetImageIndex(image);
        twin->SetSelectedIndex(image);
        ObjectNodeAdded(node, item);
      }
    }
    if (selectCurrent && !ObjectName().isEmpty() && !SelectObjectInList(ObjectName(), false))
      throw Exception(
          QStringLiteral("Unable to find object %1 in tlcObject combo box (from FillObjectsList)")
              .arg(ObjectName()));
  } catch (...) {
    FObjectListLocked = false;
    throw;
  }
  FObjectListLocked = false;
}

void TfmBaseDBDependObject::RefreshObjectsList() {
  FillObjectsList(true);
}

bool TfmBaseDBDependObject::SelectObjectInList(const QString &name, bool refreshWhenMissing) {
  const bool locked = FObjectListLocked;
  FObjectListLocked = true;
  const int image = GetObjectTypeImageIndex(ObjectType());
  auto find = [&](TcxTreeListComboBox *list) {
    return FindObjectNodeInCombo(list, ManagerDatabase(), name, image);
  };
  TTreeListNode *node = find(FtlcObject);
  TTreeListNode *twin = find(FtlcBarObject);
  if ((!node || !twin) && refreshWhenMissing && !FNameChanging) {
    FObjectListLocked = locked;
    RefreshObjectsList();
    FObjectListLocked = true;
    node = find(FtlcObject);
    twin = find(FtlcBarObject);
  }
  const bool found = node && twin;
  if (found) {
    FtlcObject->SelectNode(node);
    FtlcBarObject->SelectNode(twin);
  } else {
    FtlcObject->Clear();
    FtlcBarObject->Clear();
  }
  FObjectListLocked = locked;
  return found;
}

void TfmBaseDBDependObject::SelectFirstObject() {
  TTreeListNode *first = FtlcObject->PopupTreeList()->Root()->GetFirstChild();
  if (!first)
    return;
  FtlcObject->SelectNode(first);
  if (TTreeListNode *twin =
          FindObjectNodeInCombo(FtlcBarObject, ManagerDatabase(), first->Text(), -1))
    FtlcBarObject->SelectNode(twin);
}

QString TfmBaseDBDependObject::GetObjectNameFromNode(TcxTreeListComboBox *combo) const {
  TTreeListNode *node = combo->ItemNode();
  return node ? node->Text() : QString();
}

void TfmBaseDBDependObject::icbObjectPropertiesChange(TcxTreeListComboBox *combo) {
  if (FObjectListLocked)
    return;
  const bool keep = FKeepCurrentTab;
  const bool opening = FOpeningObject;
  FKeepCurrentTab = true;
  FOpeningObject = true;
  auto restore = [&] {
    FKeepCurrentTab = keep;
    FOpeningObject = opening;
  };
  try {
    if (CheckSaveBeforeSwitch(false) && combo->ItemNode()) {
      const QString name = GetObjectNameFromNode(combo);
      if (name != ObjectName())
        RenameKeepingPlacement(name);
    } else if (!SelectObjectInList(ObjectName(), false)) {
      throw Exception(QStringLiteral("Unable to find object %1 in tlcObject combo box (from "
                                     "icbObjectPropertiesChange)")
                          .arg(ObjectName()));
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TfmBaseDBDependObject::icbDatabasesPropertiesChange() {
  if (CheckSaveBeforeSwitch(false))
    SwitchToComboDatabase();
  else
    SelectDatabaseInCombo(ManagerDatabase());
}

void TfmBaseDBDependObject::DatabaseMenuItemClick(TManagerDatabase *database) {
  if (CheckSaveBeforeSwitch(false))
    TfmBaseDBDepend::DatabaseMenuItemClick(database);
}

// --- refresh ------------------------------------------------------------------

void TfmBaseDBDependObject::aRefreshObjectExecute() {
  if (!IsEditMode() || Refreshing())
    return;
  // A refresh that cannot reach the server (its connection lost and not
  // reopened by itself) says why, and the window stays as it is.
  try {
    CheckSaveBeforeSwitch(true);
  } catch (const EAbort &) {
  } catch (const std::exception &) {
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
  }
}

bool TfmBaseDBDependObject::CheckSaveBeforeSwitch(bool refreshAfter) {
  if (!IsEditMode())
    return true;
  // A description typed and not saved is an edit as well: a refresh or a
  // switch would put another text in its place.
  if (IsObjectChanged() || !IsDescriptionSaved()) {
    switch (ConfirmYesNoCancel(
        TDBDependRules::SaveBeforeSwitchQuestion(ObjectTypeName(), ObjectName()))) {
    case mrYes:
      // A failed apply keeps the window on the object with its edits.
      if (IsObjectChanged() && !Compile())
        return false;
      return IsDescriptionSaved() || SaveDescription(false);
    case mrNo:
      if (refreshAfter && IsObjectKnown(ObjectName()))
        RefreshObject();
      return true;
    default:
      return false;
    }
  }
  if (refreshAfter && IsObjectKnown(ObjectName()))
    RefreshObject();
  return true;
}

bool TfmBaseDBDependObject::FormKeyDown(QKeyEvent *event) {
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier && IsEditMode() &&
      !Refreshing()) {
    PostWindowMessage(this, wmRefreshObject, 1);
    return true;
  }
  return TfmBaseDBDepend::FormKeyDown(event);
}

bool TfmBaseDBDependObject::event(QEvent *event) {
  if (TWindowMessageEvent::Is(event, wmRefreshObject)) {
    if (static_cast<TWindowMessageEvent *>(event)->WParam() == 1)
      aRefreshObjectExecute();
    return true;
  }
  return TfmBaseDBDepend::event(event);
}

void TfmBaseDBDependObject::NeedRefresh(const QString &changedObjectName,
                                        const QString &changedSubObjectName,
                                        const QString &changedObjectOldName,
                                        QWidget *causeRefreshForm, int changedSubObjectType,
                                        int changedObjectType) {
  TfmBaseDBDepend::NeedRefresh(changedObjectName, changedSubObjectName, changedObjectOldName,
                               causeRefreshForm, changedSubObjectType, changedObjectType);
  if (causeRefreshForm == this || !IsObjectKnown(ObjectName()))
    return;
  if (changedObjectName == ObjectName() && changedObjectType == ObjectType()) {
    DoRefreshObject();
    return;
  }
  TBaseServer *server = Server();
  if (!server || ObjectType() != changedSubObjectType)
    return;
  QString name, args, parentName, nameSpace, parentNameSpace;
  int parentImage = -1;
  server->GetDisplayNameParts(ManagerDatabase(), GetObjectTypeImageIndex(ObjectType()),
                              ObjectName(), name, args, parentName, nameSpace, parentNameSpace,
                              parentImage);
  const QString parentDisplay = server->GetObjDisplayName(parentImage, -1, parentName, QString(),
                                                          QString(), parentNameSpace, QString());
  if (name == changedSubObjectName && parentDisplay == changedObjectName &&
      GetObjectTypeImageIndex(changedObjectType) == parentImage)
    DoRefreshObject();
}

// --- captions, groups, actions ------------------------------------------------

void TfmBaseDBDependObject::FormatCaption() {
  if (IsEditModeSetted() && ManagerDatabase() && (!IsEditMode() || !ObjectName().isEmpty()))
    setWindowTitle(TDBDependRules::ObjectCaption(
        ObjectTypeName(), IsEditMode(), GetCaptionObjectName(), ManagerDatabase()->Alias()));
  TfmBaseDBDepend::FormatCaption();
}

void TfmBaseDBDependObject::RefreshStyle() {
  if (IsFormProcess(mfpLoadingSettings))
    return;
  TfmBaseDBDepend::RefreshStyle();
  if (IsMdiChild())
    PostWindowMessage(ShellMainWindow(), wmChildWindowsChanged);
}

void TfmBaseDBDependObject::RefreshOptions() {
  TfmBaseDBDepend::RefreshOptions();
  if (ShellSettings()->BarType() == krbtNav)
    for (QWidget *control : FbccObject->Controls())
      control->hide();
}

QString TfmBaseDBDependObject::DatabaseGroupCaption() const {
  return ngDatabase()->Visible() &&
                 FtlcObject->isVisibleTo(const_cast<TfmBaseDBDependObject *>(this))
             ? QStringLiteral("Object")
             : QStringLiteral("Database");
}

void TfmBaseDBDependObject::UpdateDatabaseGroup() {
  const bool listEnabled = IsObjectListEnabled();
  FtlcObject->setEnabled(listEnabled);
  FtlcObject->setVisible(listEnabled);
  FtlcBarObject->setEnabled(listEnabled);
  icbDatabases()->setEnabled(CanChangeDatabase());
  const bool visible = ShowsDatabaseGroup() && (listEnabled || icbDatabases()->isEnabled());
  TNavBarGroup *group = ngDatabase();
  const QString content = listEnabled ? QStringLiteral("object") : QStringLiteral("database");
  const bool turnedVisible = visible && (!FDatabaseGroupShown || content != FDatabaseGroupContent);
  group->SetVisible(visible);
  if (turnedVisible || group->Caption().isEmpty())
    group->SetCaption(DatabaseGroupCaption());
  FDatabaseGroupShown = visible;
  FDatabaseGroupContent = content;
  FitDatabaseGroup();
}

void TfmBaseDBDependObject::FitDatabaseGroup() {
  // The database box and, below it, the object list, each at its height
  // (which grows with the pictures and the font they are given).
  const QMargins margins = ngGeneralControlLayout()->contentsMargins();
  int height = margins.top() + icbDatabases()->sizeHint().height() + margins.bottom();
  if (!FtlcObject->isHidden())
    height += ngGeneralControlLayout()->spacing() + FtlcObject->sizeHint().height();
  ngDatabase()->SetClientHeight(height);
}

bool TfmBaseDBDependObject::eventFilter(QObject *watched, QEvent *event) {
  if (watched == ngGeneralControl() && event->type() == QEvent::LayoutRequest)
    FitDatabaseGroup();
  return TfmBaseDBDepend::eventFilter(watched, event);
}

void TfmBaseDBDependObject::ObjectActionsUpdate() {
  TfmBaseDBDepend::ObjectActionsUpdate();
  FaSaveDesc->setEnabled(CanSaveDescription());
  FaRefreshObject->setEnabled(CanRefreshObject());
  FnbiRefreshObject->SetVisible(FaRefreshObject->isEnabled());
  FnbiSaveDesc->SetVisible(FaSaveDesc->isEnabled());
  UpdateDatabaseGroup();
}

void TfmBaseDBDependObject::LocalizerLanguageChanged() {
  TfmBaseDBDepend::LocalizerLanguageChanged();
  ngDatabase()->SetCaption(DatabaseGroupCaption());
}

// --- closing ------------------------------------------------------------------

bool TfmBaseDBDependObject::CloseQuery() {
  if (!TfmBaseDBDepend::CloseQuery())
    return false;
  TBaseAppSettings *settings = GetAppSettings();
  const bool confirm =
      !settings || !settings->Confirmations() || settings->Confirmations()->SaveObject();
  if (CloseWithoutQuestions() || !confirm || (!IsObjectChanged() && IsDescriptionSaved()) ||
      ObjectTypeName().isEmpty() || !ManagerDatabase())
    return true;
  if (FIsDropObj) {
    if (ConfirmYesNo(TDBDependRules::CloseDropQuestion(ObjectName())))
      return true;
    FIsDropObj = false;
    return false;
  }
  if (!IsEditMode()) {
    raise();
    activateWindow();
  }
  bool checked = false;
  const int answer = MessageDlgCheck(
      TDBDependRules::CloseQuestion(ObjectTypeName(), IsEditMode(), ObjectName(),
                                    ManagerDatabase()->Alias()),
      mtConfirmation,
      TMsgDlgButtons(MsgDlgButton(mbYes) | MsgDlgButton(mbNo) | MsgDlgButton(mbCancel)), QString(),
      QString(), checked);
  if (answer == mrNo)
    return true;
  if (answer != mrYes)
    return false;
  if (IsObjectChanged() && !Compile())
    return false;
  if (!IsDescriptionSaved() && !SaveDescription(false))
    return false;
  return true;
}
