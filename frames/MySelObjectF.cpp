/*
 * Adapts the base selection dialog to MySQL: it supplies the kind buttons, hides kinds the server
 * lacks and fills the object list. Kinds are named by image index throughout, so the codes in
 * AddKindButtons and HideObjectTypeItem must agree. The registration at the end hands the class
 * factory the makers of this dialog, the new-object dialog and the object chooser frame.
 */
#include "frames/MySelObjectF.h"

#include "appcore/BaseServer.h"
#include "appcore/MyClassFactory.h"
#include "frames/MySelectObjectsFm.h"
#include "frames/ServObjNewObjectF.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/VantixBaseF.h"
#include "sqllang/MySqlSupportedFeatures.h"

#include <QAction>
#include <QListWidget>

TfmMySelDBObject::TfmMySelDBObject(QWidget *owner) : TfmBaseSelDBObject(owner) {
  setObjectName(QStringLiteral("fmMySelDBObject"));
  setWindowTitle(QStringLiteral("Select Object"));
}

TMyDatabase *TfmMySelDBObject::MyDatabase() const {
  return qobject_cast<TMyDatabase *>(ManagerDatabase());
}

void TfmMySelDBObject::AddKindButtons() {
  for (int code : {39, 30, 8, 9, 2, 85})
    AddKindButton(code);
}

void TfmMySelDBObject::HideSubObjectKinds() {
  HideObjectTypeItem(7);
  HideObjectTypeItem(39);
}

// The base takes the database first, as MyDatabase() reads it back from there. Without a MySQL
// database or its feature set no kind is hidden. Procedures and functions share one feature, so 8
// and 9 go together.
void TfmMySelDBObject::SetManagerDatabase(TManagerDatabase *database) {
  TfmBaseSelDBObject::SetManagerDatabase(database);
  TMyDatabase *db = MyDatabase();
  const TMySqlSupportedFeaturesPtr features = db ? db->SupportedFeatures() : nullptr;
  if (!features)
    return;
  if (!features->IsTriggersSupported())
    HideObjectTypeItem(39);
  if (!features->IsViewSupported())
    HideObjectTypeItem(30);
  if (!features->IsStoredObjSupported()) {
    HideObjectTypeItem(8);
    HideObjectTypeItem(9);
  }
  if (!features->IsEventSupported())
    HideObjectTypeItem(85);
}

void TfmMySelDBObject::FillObjectList(TRefreshableMetaCollection *collection, int imageIndex) {
  ClearObjects();
  TBaseServer *server = GetServerKind();
  for (int i = 0; i < collection->Count(); ++i) {
    TMetaNamedItem *item = collection->GetItems(i);
    if (!item)
      continue;
    // The server's display name is preferred; without a server the plain name serves. The explorer
    // object attached here is what GetSelObject reads back.
    AddObjectItem(server ? server->GetObjectDisplayName(item) : item->Name(), imageIndex,
                  TExplorerObject::MakeByObj(item));
  }
}

// The type is filled in even when no object is current; objName then keeps the value the caller
// gave it.
void TfmMySelDBObject::GetSelObject(QString &objName, int &objType) const {
  objType = GetCurrentKindImage();
  if (TExplorerObject *object = ItemObject(lvObj()->currentItem()))
    objName = object->DisplayName();
}

// Does nothing without a MySQL class factory. Each registration pairs a maker with the meta
// objects of the made class and of its base.
void RegisterSelectionWindows() {
  TMyClassFactory *factory = MyClassFactory();
  if (!factory)
    return;
  factory->SelDBObjectForm.Register(
      [](QObject *owner) -> TfmBaseSelDBObject * {
        return CreateForm<TfmMySelDBObject>(qobject_cast<QWidget *>(owner));
      },
      [](TfmBaseSelDBObject *form) -> QObject * { return form; },
      &TfmMySelDBObject::staticMetaObject, &TfmBaseSelDBObject::staticMetaObject);
  factory->NewObjectForm.Register(
      [](QObject *owner) -> TfmNewObject * {
        return CreateForm<TfmServObjNewObject>(qobject_cast<QWidget *>(owner));
      },
      [](TfmNewObject *form) -> QObject * { return form; },
      &TfmServObjNewObject::staticMetaObject, &TfmNewObject::staticMetaObject);
  factory->BaseSelectObjectsFrame.Register(
      [](QObject *owner) -> TBaseSelectObjectsFrame * {
        return CreateFrame<TMySelectObjectsFrame>(qobject_cast<QWidget *>(owner));
      },
      [](TBaseSelectObjectsFrame *frame) -> QObject * { return frame; },
      &TMySelectObjectsFrame::staticMetaObject, &TBaseSelectObjectsFrame::staticMetaObject);
}
