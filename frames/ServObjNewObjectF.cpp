/*
 * Extends the new-object dialog with a second choice, an object on a server, and hands the
 * confirmed kind to the explorer. The radio buttons decide which combo is live and what fills the
 * one shared list: SetManagerDatabase serves the database side, SetHost the server side, and
 * rbDBObjectClick calls one or the other on a switch. ShowNewObjectDialog sets the database, then
 * the host, runs the dialog and reads the choice from it afterwards.
 */
#include "frames/ServObjNewObjectF.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "frames/FrameExplorerLinks.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/ImageList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/VantixBaseF.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The combos sit indented below their radio button.
constexpr int ChoiceIndent = 20;

} // namespace

TfmServObjNewObject::TfmServObjNewObject(QWidget *owner)
    : TfmNewObject(owner),
      FrbDBObject(new QRadioButton(QStringLiteral("Create data&base object"), this)),
      FrbServerObject(new QRadioButton(QStringLiteral("Create se&rver object"), this)),
      FlaServer(new QLabel(QStringLiteral("&Server"), this)),
      FcbServer(new TAdvancedImageComboBox(this)) {
  FrbDBObject->setObjectName(QStringLiteral("rbDBObject"));
  // Checked before the toggled handlers are connected below, so construction does not run
  // rbDBObjectClick.
  FrbDBObject->setChecked(true);
  FrbServerObject->setObjectName(QStringLiteral("rbServerObject"));
  FlaServer->setObjectName(QStringLiteral("laServer"));
  FlaServer->setBuddy(FcbServer);
  FcbServer->setObjectName(QStringLiteral("cbServer"));
  FcbServer->SetImageList(SharedMenuImages());
  FcbServer->setMaxVisibleItems(14);
  resize(width(), 440);

  // Both choices above the base's list, each with its combo below it.
  auto *layout = static_cast<QVBoxLayout *>(this->layout());
  const int labelWidth = std::max(laDatabase()->sizeHint().width(), FlaServer->sizeHint().width());
  laDatabase()->setMinimumWidth(labelWidth);
  FlaServer->setMinimumWidth(labelWidth);
  if (auto *databaseRow = qobject_cast<QBoxLayout *>(layout->itemAt(0)->layout()))
    databaseRow->setContentsMargins(ChoiceIndent, 0, 0, 0);
  auto *serverRow = new QHBoxLayout;
  serverRow->setContentsMargins(ChoiceIndent, 0, 0, 0);
  serverRow->addWidget(FlaServer);
  serverRow->addWidget(FcbServer, 1);
  // The indexes build on each other: the first button at 0 pushes the base's database row to 1, so
  // 2 and 3 are the places right below that row and the spacing at 4 separates them from the rest
  // of the base's content.
  layout->insertWidget(0, FrbDBObject);
  layout->insertWidget(2, FrbServerObject);
  layout->insertLayout(3, serverRow);
  layout->insertSpacing(4, 4);

  // Only the button turned on acts, so one click rebuilds the list once.
  for (QRadioButton *button : {FrbDBObject, FrbServerObject})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        rbDBObjectClick();
    });
  // activated comes from the user's choice only, not from setCurrentIndex, so SetHost can move the
  // combo without calling itself again.
  connect(FcbServer, &QComboBox::activated, this,
          [this] { SetHost(GetSelectedComboHost(FcbServer)); });
}

bool TfmServObjNewObject::IsServerObject() const {
  return FrbServerObject->isChecked();
}

void TfmServObjNewObject::FillServerCombo() {
  // A connected registered database lends its connection to its server's
  // host, so that host is offered too (it connects when chosen).
  TServObjHostList &hosts = HostList();
  QList<THost *> lent;
  if (TManagerDatabases *all = hosts.AllDatabases())
    for (int i = 0; i < all->Count(); ++i)
      if (auto *db = qobject_cast<TServObjDatabase *>(all->GetItems(i));
          db && db->Active() && db->UseDBInfoToConnectToHost())
        lent << hosts.GetByName(db->Host(), db->Port(), all, db->DBConnectionType());
  QList<THost *> connected;
  for (int i = 0; i < hosts.Count(); ++i)
    if (hosts.Items(i)->Active() || lent.contains(hosts.Items(i)))
      connected << hosts.Items(i);
  TBaseServer *server = GetServerKind();
  // Stable, so hosts whose names differ only in case keep their order from the host list.
  if (server && server->ExplorerOption("SortByAliases"))
    std::stable_sort(connected.begin(), connected.end(), [](THost *a, THost *b) {
      return GetHostDisplayName(a).compare(GetHostDisplayName(b), Qt::CaseInsensitive) < 0;
    });
  FcbServer->clear();
  for (THost *host : connected)
    AddImageComboItem(FcbServer, GetHostDisplayName(host), 11,
                      QVariant::fromValue<QObject *>(host));
}

void TfmServObjNewObject::FormCreate() {
  TfmNewObject::FormCreate();
  FillServerCombo();
  // A side whose combo is empty cannot be chosen. With no database the server button is checked,
  // which already runs rbDBObjectClick through toggled; with neither side filled it is checked all
  // the same, though both buttons are disabled.
  FrbDBObject->setEnabled(cbDatabase()->count() > 0);
  FrbServerObject->setEnabled(FcbServer->count() > 0);
  if (!FrbDBObject->isEnabled())
    FrbServerObject->setChecked(true);
  // The combos follow the choice even when no button changed.
  const bool server = IsServerObject();
  cbDatabase()->setEnabled(!server);
  laDatabase()->setEnabled(!server);
  FcbServer->setEnabled(server);
  FlaServer->setEnabled(server);
}

void TfmServObjNewObject::SetHost(THost *host) {
  // Read before the list is cleared below, since the clearing loses the selection.
  FPrevObjectType = GetObjectType();
  FHost = host;
  if (host) {
    // A given host is kept as FHost; without one the first combo entry is taken, and FHost stays
    // null when the combo is empty.
    FcbServer->setCurrentIndex(IndexOfComboObject(FcbServer, host));
  } else if (FcbServer->count() > 0) {
    FcbServer->setCurrentIndex(0);
    FHost = GetSelectedComboHost(FcbServer);
  }
  // On the database side the host is only remembered: the list shows database kinds and must not
  // be replaced.
  if (!IsServerObject())
    return;
  // Connected before the server is asked which kinds this host has. FHost is tested again at the
  // fill, as a QPointer turns null when its host is destroyed.
  if (FHost && !FHost->Active())
    ConnectHostForFrames(FHost);
  QListWidget *list = lvNew();
  list->setUpdatesEnabled(false);
  list->clear();
  TBaseServer *server = GetServerKind();
  if (FHost && server)
    for (int image : server->GetServerObjectTypes(FHost))
      AddObjectTypeItem(ImageIndexToObjectType(image));
  // The kind selected before stays selected if the new list has it, else the first row is taken;
  // an empty list selects nothing.
  if (!SelectObjectType(FPrevObjectType) && list->count() > 0)
    list->setCurrentRow(0);
  list->setUpdatesEnabled(true);
}

void TfmServObjNewObject::SetManagerDatabase(TManagerDatabase *database) {
  FPrevObjectType = GetObjectType();
  if (!IsServerObject()) {
    TfmNewObject::SetManagerDatabase(database);
    return;
  }
  StoreManagerDatabase(database);
  SyncDatabaseCombo();
}

void TfmServObjNewObject::rbDBObjectClick() {
  const bool server = IsServerObject();
  // The kind of the side being left is chosen again on coming back.
  (server ? FLastDBObjectType : FLastServerObjectType) = GetObjectType();
  cbDatabase()->setEnabled(!server);
  laDatabase()->setEnabled(!server);
  FcbServer->setEnabled(server);
  FlaServer->setEnabled(server);
  if (server)
    SetHost(FHost);
  else
    SetManagerDatabase(ManagerDatabase());
  // Comes after the rebuild, which makes a selection of its own, so that the kind remembered for
  // this side has the last word.
  SelectObjectType(server ? FLastServerObjectType : FLastDBObjectType);
}

void ShowNewObjectDialog(TManagerDatabase *database, THost *host) {
  TBaseClassFactory *factory = ClassFactory();
  std::unique_ptr<TfmNewObject> dialog;
  try {
    // A factory error counts like a missing factory: the pointer stays empty and the server-object
    // form is made instead.
    dialog.reset(factory ? factory->CreateNewObjectForm(nullptr) : nullptr);
  } catch (const EClassFactoryError &) {
  }
  if (!dialog)
    dialog.reset(CreateForm<TfmServObjNewObject>());
  // Null when the factory made another kind of new-object form; the host argument is then not
  // used.
  auto *servObj = qobject_cast<TfmServObjNewObject *>(dialog.get());
  dialog->SetManagerDatabase(database);
  if (servObj)
    servObj->SetHost(host);
  if (RunModalDialog(dialog.get()) != mrOk)
    return;
  // Enter on no kind asks for nothing.
  const int objectType = dialog->GetObjectType();
  if (objectType < 0)
    return;
  const int image = GetObjectTypeImageIndex(objectType);
  TBaseServer *server = GetServerKind();
  // The chosen kind decides the route, not the radio button. Either route does nothing when its
  // target or the explorer's link function is not set.
  if (server && server->IsHostObject(image)) {
    THost *chosen = servObj ? servObj->Host() : nullptr;
    if (chosen && FrameExplorerLinks().CreateHostObject)
      FrameExplorerLinks().CreateHostObject(chosen->Name(), chosen->Port(),
                                            chosen->DBConnectionType(), image);
  } else if (dialog->ManagerDatabase() && FrameExplorerLinks().CreateObject) {
    FrameExplorerLinks().CreateObject(dialog->ManagerDatabase(), image);
  }
}
