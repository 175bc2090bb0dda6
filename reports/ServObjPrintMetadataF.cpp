/*
 * A window that picks database and server objects and previews or prints their metadata. Choosing
 * a type fills the left list from the metadata; moving an object to the right records it in
 * FRules, and the right-hand node points to that record. Host and database follow each other, and
 * changing one drops picks that no longer belong. FShownObjectType holds what is on show: 0 for
 * all database objects, 11 for all server objects, -1 for nothing. A run passes the picks to the
 * report module, and FShowReportInProgress blocks a second run and closing meanwhile.
 */
#include "reports/ServObjPrintMetadataF.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/ServObjMeta.h"
#include "platform/db/DB.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "reports/ServObjFRModule.h"
#include "shell/ActionList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ConnectionWait.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace BaseFRModule;

namespace {

constexpr int ObjectRole = Qt::UserRole + 1; // the TPrintObject of a picked node
// The object type of a node in either list; it is kept per node because the "All Objects" views
// mix several types in one list.
constexpr int TypeRole = Qt::UserRole + 2;

// Both lists share this flat two-column form. Extended selection lets several rows be moved, or
// given print options, in one go.
QTreeWidget *NewObjectList(const QString &name) {
  auto *list = new QTreeWidget;
  list->setObjectName(name);
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setRootIsDecorated(false);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->header()->setStretchLastSection(true);
  list->setColumnWidth(0, 160);
  return list;
}

// SelectDatabaseInCombos looks this text up when no database is set, so the list item and the
// lookup must use the same caption.
QString NoneCaption() {
  return QStringLiteral("(%1)").arg(GetMessageString(QStringLiteral("sNone"), QStringLiteral("none")));
}

} // namespace

// The actions are made first because the toolbar and the navigation bar are built from them. The
// lists and boxes stay empty here; FormCreate fills the database boxes and adds the actions for
// the single types.
TfmServObjPrintMetadata::TfmServObjPrintMetadata(QWidget *owner) : TfmBaseHostDepend(owner) {
  setObjectName(QStringLiteral("fmServObjPrintMetadata"));
  AssignHelpContext(9150);
  TBarManager *manager = bm();

  FaPrint = ObjectActions()->AddAction(QStringLiteral("aPrint"), QStringLiteral("Print"),
                                       QKeySequence(), QStringLiteral("Print"));
  FaPreview = ObjectActions()->AddAction(QStringLiteral("aPreview"), QStringLiteral("Preview"),
                                         QKeySequence(), QStringLiteral("Preview"));
  FaCancel = ObjectActions()->AddAction(QStringLiteral("aCancel"), QStringLiteral("Cancel"),
                                        QKeySequence(), QStringLiteral("Cancel Report"));
  FaShowAllDatabase = ObjectActions()->AddAction(
      QStringLiteral("aShowAllDatabase"), QStringLiteral("All Objects"), QKeySequence(),
      QStringLiteral("Show All Database Objects"));
  FaShowAllServer = ObjectActions()->AddAction(QStringLiteral("aShowAllServer"),
                                               QStringLiteral("All Objects"), QKeySequence(),
                                               QStringLiteral("Show All Server Objects"));
  connect(FaPrint, &QAction::triggered, this, [this] { RunReport(true); });
  connect(FaPreview, &QAction::triggered, this, [this] { RunReport(false); });
  connect(FaCancel, &QAction::triggered, this, [this] {
    // FRepForm is set only while a report runs, so Cancel does nothing at other times.
    if (FRepForm)
      FRepForm->SetCancelGeneration(true);
  });
  connect(FaShowAllDatabase, &QAction::triggered, this, [this] { ShowObjects(0, false); });
  connect(FaShowAllServer, &QAction::triggered, this, [this] { ShowObjects(11, false); });

  // toolbar: host box (the base's), database box, Print, Preview, Cancel,
  // the two "Show" menus
  FbcbDatabases = manager->CreateCombo(QStringLiteral("bcbDatabases"));
  FbcbDatabases->SetCaption(QStringLiteral("Database"));
  FbcbDatabases->SetHint(QStringLiteral("Database"));
  FbcbDatabases->SetWidth(170);
  // Both database boxes call the same handler with an index, so they have to list the same items
  // in the same order.
  FbcbDatabases->OnChange = [this](TBarControlItem *) {
    if (!FFillingCombos)
      DatabaseComboChanged(FbcbDatabases->ItemIndex());
  };
  bcbHosts()->SetWidth(170);
  TBar *bar = bmToolBar();
  bar->ItemLinks()->Add(FbcbDatabases);
  for (QAction *a : {FaPrint, FaPreview, FaCancel})
    bar->ItemLinks()->Add(manager->CreateActionButton(a));
  FsiDatabaseObjects = manager->CreateSubItem(QStringLiteral("siDatabaseObjects"),
                                              QStringLiteral("Show"));
  FsiDatabaseObjects->SetHint(QStringLiteral("Show Database Objects"));
  FsiDatabaseObjects->ItemLinks()->Add(manager->CreateActionButton(FaShowAllDatabase));
  FsiServerObjects =
      manager->CreateSubItem(QStringLiteral("siServerObjects"), QStringLiteral("Show"));
  FsiServerObjects->SetHint(QStringLiteral("Show Server Objects"));
  FsiServerObjects->ItemLinks()->Add(manager->CreateActionButton(FaShowAllServer));
  bar->ItemLinks()->Add(FsiDatabaseObjects);
  bar->ItemLinks()->Add(FsiServerObjects);

  // navigation bar: General, Database, Server and the database box below
  // the servers box
  ClearNavBarGroup(ngGeneral(), false);
  // Each navigation item is stored with its action in FNavItems, which is how ObjectActionsUpdate
  // knows when to hide it.
  for (QAction *a : {FaPrint, FaPreview, FaCancel}) {
    TNavBarItem *item = NavBar()->CreateItem(a->text(), QStringLiteral("nbi") + a->objectName());
    item->SetAction(a);
    ngGeneral()->CreateLink(item);
    FNavItems.append({item, a});
  }
  ngGeneral()->CreateLink(nbiDefaultSize2());
  FngDatabaseTypes = NavBar()->AddGroup(QStringLiteral("Database"), QStringLiteral("ngDBObjects"));
  FngServerTypes = NavBar()->AddGroup(QStringLiteral("Server"), QStringLiteral("ngServerObjects"));
  for (auto [group, action] : {std::pair{FngDatabaseTypes, FaShowAllDatabase},
                               std::pair{FngServerTypes, FaShowAllServer}}) {
    TNavBarItem *item = NavBar()->CreateItem(QStringLiteral("All objects"),
                                             QStringLiteral("nbi") + action->objectName());
    item->SetAction(action);
    group->CreateLink(item);
    FNavItems.append({item, action});
  }
  FcbDatabases = new TAdvancedImageComboBox(ngDatabaseControl());
  FcbDatabases->setObjectName(QStringLiteral("cbDatabases"));
  FcbDatabases->setAccessibleName(QStringLiteral("Database"));
  FcbDatabases->SetImageList(SharedMenuImages());
  FcbDatabases->setMaxVisibleItems(14);
  ngDatabaseControlLayout()->addWidget(FcbDatabases);
  // The height comes from the size hint, so it is taken only after the box is in the layout.
  ngDatabase()->SetClientHeight(ngDatabaseControl()->sizeHint().height());
  // Qt emits this signal for changes made in code too. The flag keeps a refill of the boxes from
  // being taken for the user's choice.
  connect(FcbDatabases, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FFillingCombos)
      DatabaseComboChanged(index);
  });

  // body: Available Objects | buttons | Objects for Printing + options
  auto *body = new QHBoxLayout(WorkArea());
  body->setContentsMargins(4, 4, 4, 4);
  auto *left = new QVBoxLayout;
  FlbAvailable = new QLabel;
  FlbAvailable->setObjectName(QStringLiteral("lbAvailable"));
  FtlAllObjects = NewObjectList(QStringLiteral("tlAllObjects"));
  left->addWidget(FlbAvailable);
  left->addWidget(FtlAllObjects);
  auto *buttons = new QVBoxLayout;
  buttons->addStretch();
  FbtAdd = new QPushButton(QStringLiteral(">"));
  FbtAddAll = new QPushButton(QStringLiteral(">>"));
  FbtRemove = new QPushButton(QStringLiteral("<"));
  FbtRemoveAll = new QPushButton(QStringLiteral("<<"));
  FbtAdd->setToolTip(QStringLiteral("Add"));
  FbtAddAll->setToolTip(QStringLiteral("Add All"));
  FbtRemove->setToolTip(QStringLiteral("Remove"));
  FbtRemoveAll->setToolTip(QStringLiteral("Remove All"));
  for (QPushButton *b : {FbtAdd, FbtAddAll, FbtRemove, FbtRemoveAll}) {
    b->setFixedWidth(40);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  connect(FbtAdd, &QPushButton::clicked, this, [this] { AddToPrint(false); });
  connect(FbtAddAll, &QPushButton::clicked, this, [this] { AddToPrint(true); });
  connect(FbtRemove, &QPushButton::clicked, this, [this] { RemoveFromPrint(false); });
  connect(FbtRemoveAll, &QPushButton::clicked, this, [this] { RemoveFromPrint(true); });
  connect(FtlAllObjects, &QTreeWidget::itemDoubleClicked, this, [this] { AddToPrint(false); });
  // The print list is created inside this call, so it has to stay ahead of the lines below that
  // connect, label and place it.
  connect(FtlPrintObjects = NewObjectList(QStringLiteral("tlPrintObjects")),
          &QTreeWidget::itemDoubleClicked, this, [this] { RemoveFromPrint(false); });
  connect(FtlPrintObjects, &QTreeWidget::itemSelectionChanged, this,
          &TfmServObjPrintMetadata::PrintSelectionChanged);
  auto *right = new QVBoxLayout;
  FlbForPrinting = new QLabel;
  FlbForPrinting->setObjectName(QStringLiteral("lbForPrinting"));
  right->addWidget(FlbForPrinting);
  FlbAvailable->setBuddy(FtlAllObjects);
  FlbForPrinting->setBuddy(FtlPrintObjects);
  right->addWidget(FtlPrintObjects);
  FpnPrintOptions = new QWidget;
  FpnPrintOptions->setObjectName(QStringLiteral("pnPrintOptions"));
  auto *options = new QVBoxLayout(FpnPrintOptions);
  options->setContentsMargins(0, 4, 0, 0);
  options->addWidget(new QLabel(QStringLiteral("Printing Options")));
  auto *grid = new QGridLayout;
  FchFields = new QCheckBox(QStringLiteral("&Fields/Params"));
  FchIndices = new QCheckBox(QStringLiteral("I&ndices"));
  FchDescription = new QCheckBox(QStringLiteral("Descr&iption"));
  FchDDL = new QCheckBox(QStringLiteral("DD&L"));
  // The tag is the box's place in this list, and OptionBoxClicked casts it to TPrintOption. The
  // order of the list must therefore match the enum's values; a new box in the wrong place would
  // set another option.
  int tag = 0;
  for (QCheckBox *box : {FchFields, FchIndices, FchDescription, FchDDL}) {
    box->setProperty("Tag", tag++);
    // Checked before the signal is connected, so setting up the boxes does not run
    // OptionBoxClicked.
    box->setChecked(true);
    // Any change of the box counts, a click or Space as well as an assistive
    // tool's toggle (which emits no click); the window's own updates of the
    // boxes block their signals.
    connect(box, &QCheckBox::stateChanged, this, [this, box](int state) {
      // A partly checked box is neither on nor off, so it writes nothing to the picked objects.
      if (state != Qt::PartiallyChecked)
        OptionBoxClicked(box);
    });
  }
  grid->addWidget(FchFields, 0, 0);
  grid->addWidget(FchIndices, 1, 0);
  grid->addWidget(FchDescription, 0, 1);
  grid->addWidget(FchDDL, 1, 1);
  options->addLayout(grid);
  right->addWidget(FpnPrintOptions);
  // The options belong to the selected print objects, so the panel stays hidden until
  // PrintSelectionChanged finds a selection.
  FpnPrintOptions->hide();
  resize(860, 540);
  body->addLayout(left, 1);
  body->addLayout(buttons);
  body->addLayout(right, 1);
}

TfmServObjPrintMetadata::~TfmServObjPrintMetadata() {
  // the base's host pointer must not outlive the window's own lists
  FRules.DropAll();
}

// The type actions are created before the two update calls, which then enable or hide them. The
// database menu and group start switched off until SetManagerDatabase is given a database.
void TfmServObjPrintMetadata::FormCreate() {
  TfmBaseHostDepend::FormCreate();
  // With -1 no type counts as shown, so the first ShowObjects call is not skipped as a repeat.
  FShownObjectType = -1;
  FShowReportInProgress = false;
  SetObjectName(GetMessageString(QStringLiteral("sPrintMetadata"), QStringLiteral("Print Metadata")));
  CreateObjectTypeActions();
  FsiDatabaseObjects->SetEnabled(false);
  FngDatabaseTypes->SetVisible(false);
  FaShowAllDatabase->setEnabled(false);
  UpdateDatabaseTypeActions();
  UpdateServerTypeActions();
  FillDatabaseCombos();
  UpdateListTitles(-1);
}

// An option without a box of its own gives null, so callers have to test the result.
QCheckBox *TfmServObjPrintMetadata::OptionBox(TPrintOption option) const {
  switch (option) {
  case poFields:
    return FchFields;
  case poIndices:
    return FchIndices;
  case poDescription:
    return FchDescription;
  case poDDL:
    return FchDDL;
  default:
    return nullptr;
  }
}

// Returns null for a type that got no action, for example one that IsObjectTypeShown left out.
QAction *TfmServObjPrintMetadata::ObjectTypeAction(int objectType) const {
  for (QAction *a : FDatabaseTypeActions + FServerTypeActions)
    if (a->property("Tag").toInt() == objectType)
      return a;
  return nullptr;
}

// Actions are made once, from the types the server kind names when no database is given. Later
// changes of host or database only enable, disable or hide them, so without a server kind here no
// type action exists.
void TfmServObjPrintMetadata::CreateObjectTypeActions() {
  TBaseServer *server = GetServerKind();
  if (!server)
    return;
  QList<int> databaseTypes;
  for (int i = 0; i < server->GetObjectTypeCount(nullptr); ++i)
    databaseTypes << server->GetObjectTypes(nullptr, i);
  // The server-level candidates are fixed; UpdateServerTypeActions later hides those the current
  // host does not offer.
  const QList<int> serverTypes = {363, 65, 343};
  TBarManager *manager = bm();
  // The first pass handles the database types and the second the server types. The flag also picks
  // the menu, the navigation group and the action list that each new action joins.
  for (bool serverLevel : {false, true})
    for (int type : serverLevel ? serverTypes : databaseTypes) {
      if (!IsObjectTypeShown(type))
        continue;
      const QString names = server->GetObjectNames(type);
      QAction *a = ObjectActions()->AddAction(QStringLiteral("aShowType%1").arg(type), names,
                                              QKeySequence(), names);
      // The type travels with the action as a property; the update methods and ObjectTypeAction
      // find the action by it.
      a->setProperty("Tag", type);
      if (TImageList *images = SharedMenuImages())
        a->setIcon(images->Icon(type));
      connect(a, &QAction::triggered, this, [this, type] { ShowObjects(type, false); });
      (serverLevel ? FsiServerObjects : FsiDatabaseObjects)
          ->ItemLinks()
          ->Add(manager->CreateActionButton(a));
      TNavBarItem *item = NavBar()->CreateItem(TPrintMetadataRules::NavBarCaption(names),
                                               QStringLiteral("nbiShowType%1").arg(type));
      // the item keeps its own caption: it only runs the action
      item->SetHint(names);
      item->OnClick = [a](TNavBarItem *) { a->trigger(); };
      (serverLevel ? FngServerTypes : FngDatabaseTypes)->CreateLink(item);
      FNavItems.append({item, a});
      (serverLevel ? FServerTypeActions : FDatabaseTypeActions) << a;
    }
}

// With no database or no server kind the type list stays empty, so each database type action is
// both disabled and hidden.
void TfmServObjPrintMetadata::UpdateDatabaseTypeActions() {
  QList<int> types;
  if (TBaseServer *server = GetServerKind(); server && ManagerDatabase())
    server->FillDBObjectTypes(ManagerDatabase(), types, false, false);
  for (QAction *a : FDatabaseTypeActions) {
    const bool on = ManagerDatabase() && types.contains(a->property("Tag").toInt());
    a->setEnabled(on);
    a->setVisible(on);
  }
  ObjectActionsUpdate();
}

void TfmServObjPrintMetadata::UpdateServerTypeActions() {
  QList<int> types;
  // The count and the types come from the current host, so this has to run again whenever the host
  // changes.
  for (int i = 0; i < GetServerObjectTypeCount(); ++i)
    types << GetServerObjectType(i);
  for (QAction *a : FServerTypeActions) {
    const bool on = types.contains(a->property("Tag").toInt());
    a->setEnabled(on);
    a->setVisible(on);
  }
  ObjectActionsUpdate();
}

// Derives the action states from the number of picks and the running flag, and the navigation
// items from the actions. It must be called after any of these change, or the buttons show an old
// state.
void TfmServObjPrintMetadata::ObjectActionsUpdate() {
  TfmBaseHostDepend::ObjectActionsUpdate();
  FaPrint->setEnabled(FRules.Count() > 0 && !FShowReportInProgress);
  FaPreview->setEnabled(FRules.Count() > 0 && !FShowReportInProgress);
  FaCancel->setEnabled(FShowReportInProgress);
  bool general = false;
  // An item is visible exactly when its action is enabled. With no picks and no run, Print,
  // Preview and Cancel are all off, so the General group is then shown only if nbiDefaultSize2 is
  // visible.
  for (const auto &[item, action] : FNavItems) {
    item->SetVisible(action->isEnabled());
    if (action == FaPrint || action == FaPreview || action == FaCancel)
      general = general || item->Visible();
  }
  ngGeneral()->SetVisible(general || nbiDefaultSize2()->Visible());
}

// Takes -1, 0 and 11 as "no single type" and uses the general titles. For a type the server calls
// "Tables", the default texts give "Available Tables" and "Tables for Printing".
void TfmServObjPrintMetadata::UpdateListTitles(int objectType) {
  if (objectType <= 0 || objectType == 11) {
    FlbAvailable->setText(
        GetMessageString(QStringLiteral("sAvailableObjects"), QStringLiteral("Available Objects")));
    FlbForPrinting->setText(GetMessageString(QStringLiteral("sObjectsForPrinting"),
                                             QStringLiteral("Objects for Printing")));
  } else {
    TBaseServer *server = GetServerKind();
    const QString names = server ? server->GetObjectNames(objectType) : QString();
    FlbAvailable->setText(
        GetMessageString(QStringLiteral("sAvailablePl"), QStringLiteral("Available")) +
        QLatin1Char(' ') + names);
    // The text after the names brings its own leading space, unlike the one before them, which
    // gets a space added.
    FlbForPrinting->setText(
        names + GetMessageString(QStringLiteral("sForPrinting"), QStringLiteral(" for Printing")));
  }
  // A screen reader reads a list by its own name only, not by its label's.
  FtlAllObjects->setAccessibleName(FlbAvailable->text());
  FtlPrintObjects->setAccessibleName(FlbForPrinting->text());
}

// Only the nodes go; the picks stay in FRules, so FillPrintObjects can list them again.
void TfmServObjPrintMetadata::ClearLists() {
  FtlAllObjects->clear();
  FtlPrintObjects->clear();
  FpnPrintOptions->hide();
}

// The print object is stored as a bare pointer, null for nodes of the left list. The node does not
// own it, so a node must go no later than the pick it points to.
QTreeWidgetItem *TfmServObjPrintMetadata::AddNode(QTreeWidget *list, const QString &name,
                                                  const QString &description, int objectType,
                                                  TPrintObject *object) {
  auto *item = new QTreeWidgetItem(list, {name, description});
  item->setData(0, TypeRole, objectType);
  item->setData(0, ObjectRole, QVariant::fromValue(static_cast<void *>(object)));
  if (TImageList *images = SharedMenuImages())
    item->setIcon(0, images->Icon(objectType));
  return item;
}

// An item that is not a TMetaObject has no comment to read and gets an empty description.
QString TfmServObjPrintMetadata::GetObjectDescription(TMetaNamedItem *item) const {
  auto *object = qobject_cast<TMetaObject *>(item);
  return object ? object->GetComment() : QString();
}

// Appends the objects of one type to the left list without clearing it, so ShowObjects can call it
// for several types in a row. It adds nothing when there is no host for a server type, or no
// active database for a database type.
void TfmServObjPrintMetadata::FillAvailableObjects(int objectType) {
  TBaseServer *server = GetServerKind();
  if (!server)
    return;
  const bool serverLevel = TPrintMetadataRules::IsServerObjectType(objectType);
  TRefreshableMetaCollection *collection = nullptr;
  const TServObjAdapter *objects = nullptr;
  if (serverLevel) {
    if (!Host())
      return;
    collection = server->GetHostItemsByQDOType(ImageIndexToObjectType(objectType), Host(), false);
    if (const TServObjCollectionAdapter *collections =
            server->GetServerObjectCollectionAdapterClass();
        collection && collections)
      collections->RefreshNames(collection);
    // This adapter supplies the names of server objects further down; if there is none, the
    // server's display name is used.
    objects = server->GetServerObjectAdapterClass();
  } else {
    if (!ManagerDatabase() || !ManagerDatabase()->Active())
      return;
    collection =
        server->GetItemsByQDOType(ImageIndexToObjectType(objectType), ManagerDatabase(), false);
    if (collection) {
      // Names are refreshed first, then descriptions are read, and both come before the nodes are
      // made, because a node copies the texts.
      collection->RefreshNamesIfNeed();
      ReadDescriptions(objectType, collection);
    }
  }
  if (!collection)
    return;
  QList<QPair<QString, TMetaNamedItem *>> items;
  for (int i = 0; i < collection->Count(); ++i) {
    TMetaNamedItem *item = collection->GetItems(i);
    if (!item || !IsObjectShown(item, objectType))
      continue;
    QString name;
    // The adapter's name is preferred for server objects. An empty result falls through to the
    // display name below.
    if (serverLevel && objects)
      if (auto *object = qobject_cast<TMetaObject *>(item))
        name = objects->GetName(object);
    if (name.isEmpty())
      name = server->GetObjectDisplayName(item);
    items.append({name, item});
  }
  // The sort covers one type at a time, so in an "All Objects" view the types follow one another.
  // It ignores case and is stable: "emp" and "EMP" keep the order the collection had.
  if (SortObjects(objectType))
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
      return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
  // An object already picked is left out here and shown on the right. The check uses the shown
  // name and the type, the same pair AddToPrint hands to FRules.
  for (const auto &[name, item] : items)
    if (!FRules.IsPicked(name, objectType))
      AddNode(FtlAllObjects, name, TPrintMetadataRules::DescriptionText(GetObjectDescription(item)),
              objectType, nullptr);
}

// Appends without clearing, so the caller empties the print list first, or the picks would be
// listed twice.
void TfmServObjPrintMetadata::FillPrintObjects() {
  for (TPrintObject *p : FRules.PickedOfShownType(FShownObjectType))
    AddNode(FtlPrintObjects, p->ObjectName, p->Description, p->ObjectType, p);
}

// Clears the lists and fills them for one type, or for all types of one level. A negative type is
// ignored, and so is the type already on show unless force is set, which callers use when the
// source has changed under the same type.
void TfmServObjPrintMetadata::ShowObjects(int objectType, bool force) {
  if (objectType < 0 || (!force && objectType == FShownObjectType))
    return;
  ClearLists();
  TBaseServer *server = GetServerKind();
  if (objectType == 0) {
    // Without a database nothing is added to the left list; the view still counts as "all database
    // objects".
    if (server && ManagerDatabase())
      for (int i = 0; i < server->GetObjectTypeCount(ManagerDatabase()); ++i) {
        const int type = server->GetObjectTypes(ManagerDatabase(), i);
        if (IsObjectTypeShown(type))
          FillAvailableObjects(type);
      }
  } else if (objectType == 11) {
    if (!EnsureHostConnected())
      return;
    for (int i = 0; i < GetServerObjectTypeCount(); ++i)
      if (IsObjectTypeShown(GetServerObjectType(i)))
        FillAvailableObjects(GetServerObjectType(i));
  } else if (TPrintMetadataRules::IsServerObjectType(objectType)) {
    if (!EnsureHostConnected())
      return;
    bool offered = false;
    // A type wanted from an earlier server may not exist on this one. Then nothing is listed and
    // the view goes back to "nothing shown".
    for (int i = 0; i < GetServerObjectTypeCount(); ++i)
      offered = offered || GetServerObjectType(i) == objectType;
    if (!offered) {
      FShownObjectType = -1;
      UpdateListTitles(-1);
      return;
    }
    FillAvailableObjects(objectType);
  } else {
    FillAvailableObjects(objectType);
  }
  // Set before the print list is filled, because FillPrintObjects chooses the picks by this field.
  FShownObjectType = objectType;
  FillPrintObjects();
  UpdateListTitles(objectType);
  // Selecting the first row of each list makes the ">" and "<" buttons work at once, and a
  // selected print object also brings up the print options.
  for (QTreeWidget *list : {FtlAllObjects, FtlPrintObjects})
    if (list->topLevelItemCount() > 0) {
      list->setCurrentItem(list->topLevelItem(0));
      list->topLevelItem(0)->setSelected(true);
    }
  ObjectActionsUpdate();
}

// Moves the selected rows, or all of them, to the print list. The rows are collected first and
// moved afterwards, since deleting a node while walking would shift the rows behind it.
void TfmServObjPrintMetadata::AddToPrint(bool all) {
  QList<QTreeWidgetItem *> moving;
  for (int i = 0; i < FtlAllObjects->topLevelItemCount(); ++i)
    if (all || FtlAllObjects->topLevelItem(i)->isSelected())
      moving << FtlAllObjects->topLevelItem(i);
  if (moving.isEmpty())
    return;
  // Read before any node is deleted; afterwards this row number could no longer be found.
  const int last = FtlAllObjects->indexOfTopLevelItem(moving.last());
  FtlPrintObjects->clearSelection();
  for (QTreeWidgetItem *item : moving) {
    const int type = item->data(0, TypeRole).toInt();
    // The texts of the node go in unchanged, so that a later fill of the left list recognises the
    // object as picked.
    TPrintObject *p = FRules.Pick(item->text(0), type, item->text(1));
    // A newly moved object starts with the defaults of its type, so options set before it was
    // taken off the print list do not come back.
    p->PrintOptions = GetDefaultPrintOptions(type);
    AddNode(FtlPrintObjects, p->ObjectName, p->Description, type, p);
    delete item;
  }
  const int count = FtlAllObjects->topLevelItemCount();
  if (count > 0) {
    // Selects the row that followed the last moved one. With rows 0 to 5 and rows 2 and 4 moved,
    // last is 4 and 4 - 2 + 1 = 3, where the old row 5 now stands. The count - 1 limit covers a
    // move of the bottom row.
    QTreeWidgetItem *next =
        FtlAllObjects->topLevelItem(std::min(last - int(moving.size()) + 1, count - 1));
    FtlAllObjects->setCurrentItem(next);
    next->setSelected(true);
  }
  ObjectActionsUpdate();
}

// The reverse of AddToPrint: each row goes back to the left list and its pick is dropped, so its
// print options are lost.
void TfmServObjPrintMetadata::RemoveFromPrint(bool all) {
  QList<QTreeWidgetItem *> moving;
  for (int i = 0; i < FtlPrintObjects->topLevelItemCount(); ++i)
    if (all || FtlPrintObjects->topLevelItem(i)->isSelected())
      moving << FtlPrintObjects->topLevelItem(i);
  if (moving.isEmpty())
    return;
  const int last = FtlPrintObjects->indexOfTopLevelItem(moving.last());
  FtlAllObjects->clearSelection();
  for (QTreeWidgetItem *item : moving) {
    auto *p = static_cast<TPrintObject *>(item->data(0, ObjectRole).value<void *>());
    // The row is added at the end of the left list; sorting happens only when FillAvailableObjects
    // fills it.
    AddNode(FtlAllObjects, item->text(0), item->text(1), item->data(0, TypeRole).toInt(), nullptr);
    // The node goes before its pick, so no node in the list is left pointing at an object FRules
    // has dropped.
    delete item;
    FRules.Unpick(p);
  }
  const int count = FtlPrintObjects->topLevelItemCount();
  if (count > 0) {
    // The same step as in AddToPrint. Removing the last of three rows gives min(2 - 1 + 1, 1) = 1,
    // the new bottom row.
    QTreeWidgetItem *next =
        FtlPrintObjects->topLevelItem(std::min(last - int(moving.size()) + 1, count - 1));
    FtlPrintObjects->setCurrentItem(next);
    next->setSelected(true);
  } else {
    FpnPrintOptions->hide();
  }
  ObjectActionsUpdate();
}

// Gives the selected picks in list order. The pointers belong to FRules and must not be kept past
// an Unpick or a drop.
QList<TPrintObject *> TfmServObjPrintMetadata::SelectedPrintObjects() const {
  QList<TPrintObject *> out;
  for (int i = 0; i < FtlPrintObjects->topLevelItemCount(); ++i)
    if (QTreeWidgetItem *item = FtlPrintObjects->topLevelItem(i); item->isSelected())
      out << static_cast<TPrintObject *>(item->data(0, ObjectRole).value<void *>());
  return out;
}

// Runs on each selection change: the options are offered only while something is selected, and the
// boxes are then set again from the new selection.
void TfmServObjPrintMetadata::PrintSelectionChanged() {
  FpnPrintOptions->setVisible(!FtlPrintObjects->selectedItems().isEmpty());
  UpdatePrintOptionChecks();
}

void TfmServObjPrintMetadata::OptionBoxClicked(QCheckBox *box) {
  // a click ends the grayed state: the box is on or off for all
  box->setTristate(false);
  SetPrintOptionOfSelected(TPrintOption(box->property("Tag").toInt()), box->isChecked());
}

// One click applies to every selected print object, whatever its type, and leaves the other
// options alone.
void TfmServObjPrintMetadata::SetPrintOptionOfSelected(TPrintOption option, bool checked) {
  TPrintMetadataRules::SetOptionOfSelected(SelectedPrintObjects(), option, checked);
}

// --- database and host

void TfmServObjPrintMetadata::FillDatabaseCombos() {
  // Keeps the handlers of both boxes quiet during the refill. The guard object clears the flag on
  // every way out, an exception included; a flag left set would make the boxes ignore the user.
  FFillingCombos = true;
  struct TDone {
    bool &F;
    ~TDone() { F = false; }
  } done{FFillingCombos};
  const QString server = SelectedHostCaption();
  QStringList aliases;
  // Sorting the aliases loses their link to the databases, so the active state is kept by alias.
  QHash<QString, bool> active;
  if (TManagerDatabases *databases = HostList().AllDatabases())
    for (int i = 0; i < databases->Count(); ++i) {
      TManagerDatabase *db = databases->GetItems(i);
      // With no server selected the databases of all servers are listed; otherwise only those
      // whose host caption matches, ignoring case.
      if (!server.isEmpty() &&
          GetDatabaseHostDisplayName(db).compare(server, Qt::CaseInsensitive) != 0)
        continue;
      aliases << db->Alias();
      active.insert(db->Alias(), db->Active());
    }
  aliases.sort(Qt::CaseInsensitive);
  FcbDatabases->clear();
  // The "none" item is always row 0, and DatabaseComboChanged relies on that when it treats only
  // rows above 0 as databases.
  AddImageComboItem(FcbDatabases, NoneCaption(), -1, 0);
  for (const QString &alias : aliases)
    AddImageComboItem(FcbDatabases, alias, active.value(alias) ? 0 : 1, FcbDatabases->count());
  // The toolbar box copies its texts from the filled navigation box, which keeps the row numbers
  // of the two equal.
  QStringList items;
  for (int i = 0; i < FcbDatabases->count(); ++i)
    items << FcbDatabases->itemText(i);
  FbcbDatabases->SetItems(items);
  SelectDatabaseInCombos();
}

void TfmServObjPrintMetadata::SelectDatabaseInCombos() {
  // The earlier flag is put back at the end instead of false, because FillDatabaseCombos calls
  // this while its own refill is still guarded.
  const bool filling = FFillingCombos;
  FFillingCombos = true;
  const QString text = ManagerDatabase() ? ManagerDatabase()->Alias() : NoneCaption();
  int index = IndexOfImageComboItem(FcbDatabases, text);
  // A database that is not in the list, for example one of another server, is shown as the "none"
  // row.
  if (index < 0)
    index = 0;
  FcbDatabases->setCurrentIndex(index);
  FbcbDatabases->SetItemIndex(index);
  FFillingCombos = filling;
}

// The alias is read from the navigation box whichever box was changed, which works because both
// have the same rows. Row 0 and -1 both mean no database.
void TfmServObjPrintMetadata::DatabaseComboChanged(int index) {
  TManagerDatabase *database = nullptr;
  if (index > 0)
    if (TManagerDatabases *databases = HostList().AllDatabases())
      database = databases->FindByAlias(FcbDatabases->itemText(index));
  SetManagerDatabase(database);
  // The switch may have been refused or have failed, so the boxes are set back to the database the
  // window really has.
  SelectDatabaseInCombos();
}

// Takes a new database, connecting it first if the user agrees; when that is declined or fails,
// the earlier one stays. Then the host follows, the old database's picks go, and the lists are
// filled again. Null leads to a window without database objects.
void TfmServObjPrintMetadata::SetManagerDatabase(TManagerDatabase *database) {
  if (database == ManagerDatabase())
    return;
  if (database && !database->Active()) {
    // The question and the wait can let other events run, in which the database may be deleted.
    // Below, the pointer is tested through this guard before the database is touched.
    const QPointer<TManagerDatabase> alive(database);
    if (ConfirmYesNo(GetMessageStringFmt(
            QStringLiteral("sNotActiveConnect"),
            QStringLiteral("The database '%s' is not active. Do you wish to connect to this "
                           "database right now?"),
            {database->Alias()}))) {
      try {
        // The wait for the server is spent off the window's thread, under
        // the waiting panel with Cancel; a cancelled connect keeps the
        // database chosen before.
        ConnectWithWaitingPanel(
            this, database,
            GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                                QStringLiteral("Connecting to %s on %s..."),
                                {database->Name(), GetDatabaseHostDisplayName(database)}));
      } catch (const std::exception &) {
        ShowErrorMessage(ExceptionMessage(std::current_exception()));
      }
    }
    if (!alive || !database->Active()) {
      SelectDatabaseInCombos();
      return;
    }
  }
  // The base must hold the new database before ChangeHostFromCombo runs, because that method drops
  // a database whose server is not the selected one.
  TfmBaseHostDepend::SetManagerDatabase(database);
  if (database) {
    const QString caption = GetDatabaseHostDisplayName(database);
    if (caption != SelectedHostCaption()) {
      SelectHostCaption(caption);
      ChangeHostFromCombo();
    }
  }
  SelectDatabaseInCombos();
  // Picks of the earlier database would name objects the new one may not have, so they go; picked
  // server objects stay.
  FRules.DropDatabaseObjects();
  if (FShownObjectType != 11 && !TPrintMetadataRules::IsServerObjectType(FShownObjectType))
    ClearLists();
  else {
    // the server objects stay; only the picked ones of the server remain
    FtlPrintObjects->clear();
    FillPrintObjects();
  }
  FsiDatabaseObjects->SetEnabled(database != nullptr);
  FngDatabaseTypes->SetVisible(database != nullptr);
  FaShowAllDatabase->setEnabled(database != nullptr);
  UpdateDatabaseTypeActions();
  // Forced, because type 2 may already be the one on show while its list still belongs to the
  // database before.
  if (database)
    ShowObjects(2, true);
  FormatCaption();
}

// Brings the window in line with the host box. It takes over only a host that is already active,
// and asks to connect only if server objects were on show. It uses the base's SetHost, since this
// class's own would set the box again and might switch to the server objects.
void TfmServObjPrintMetadata::ChangeHostFromCombo() {
  THost *host = nullptr;
  const QString caption = SelectedHostCaption();
  if (TManagerDatabase *db = FindDatabaseByHostDisplayName(caption))
    if (auto *servObj = qobject_cast<TServObjDatabase *>(db))
      if (TServObjHost *listed = servObj->GetHostObject(); listed && listed->Active())
        host = listed;
  TfmBaseHostDepend::SetHost(host);
  UpdateServerTypeActions();
  // All picks belong to the server just left, its databases included, so none is kept.
  FRules.DropAll();
  ClearLists();
  if (FShownObjectType == 11 || TPrintMetadataRules::IsServerObjectType(FShownObjectType)) {
    const int shown = FShownObjectType;
    // Server objects on show are replaced by those of the new server. If it is not connected, the
    // view is marked as showing nothing, so a later request for the same type is not skipped as a
    // repeat.
    if (EnsureHostConnected())
      ShowObjects(shown, true);
    else
      FShownObjectType = -1;
  }
  FillDatabaseCombos();
  // A database of another server cannot stay. The base setter is called directly, as this method
  // has already cleared the lists and picks.
  if (ManagerDatabase() && GetDatabaseHostDisplayName(ManagerDatabase())
                                   .compare(caption, Qt::CaseInsensitive) != 0)
    TfmBaseHostDepend::SetManagerDatabase(nullptr);
  SelectDatabaseInCombos();
  FormatCaption();
}

// Sets the host from outside the box and moves the box to it; null clears the caption. All server
// objects are shown only if no database is set, so that a database's objects on show are not
// replaced.
void TfmServObjPrintMetadata::SetHost(THost *host) {
  if (host == Host())
    return;
  TfmBaseHostDepend::SetHost(host);
  SelectHostCaption(host ? GetHostDisplayName(host) : QString());
  UpdateServerTypeActions();
  if (host && !ManagerDatabase())
    ShowObjects(11, true);
  FormatCaption();
}

// Returns true only with an active host set in the window. It first takes over a host that is
// already connected, without a question; otherwise it asks the user and connects under the waiting
// panel. A refusal, a cancel or an error gives false, and the callers then list nothing.
bool TfmServObjPrintMetadata::EnsureHostConnected() {
  const QString caption = SelectedHostCaption();
  TManagerDatabase *registration = FindDatabaseByHostDisplayName(caption);
  auto *servObj = qobject_cast<TServObjDatabase *>(registration);
  if (!Host() && servObj)
    if (TServObjHost *listed = servObj->GetHostObject(); listed && listed->Active())
      TfmBaseHostDepend::SetHost(listed);
  if (Host() && Host()->Active())
    return true;
  if (!ConfirmYesNo(GetMessageStringFmt(
          QStringLiteral("sHostNotActiveConnect"),
          QStringLiteral("The server '%s' is not active. Do you wish to connect to this server "
                         "right now?"),
          {caption})))
    return false;
  if (!servObj)
    return false;
  // A host the window already has but which is not active is connected again; otherwise the
  // registration supplies one.
  THost *host = Host() ? Host() : servObj->GetHostObject();
  if (!host) {
    ShowErrorMessage(
        GetMessageString(QStringLiteral("sNoHostRegInfo"),
                         QStringLiteral("There are no databases in registration info of which it "
                                        "is allowed to use the info to get server objects.")) +
        QLatin1Char('\n') +
        QStringLiteral("Please reset the 'Don't use this database registration info to get server "
                       "objects' option for any database on Options tab of Database Registration "
                       "Info form."));
    return false;
  }
  try {
    // The wait for the server is spent off the window's thread, under the
    // waiting panel with Cancel; a cancelled connect shows no objects.
    if (!host->Active() &&
        !ConnectWithWaitingPanel(this, host,
                                 GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                     QStringLiteral("Connecting to %s..."),
                                                     {caption})))
      return false;
  } catch (const std::exception &) {
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return false;
  }
  // The host is set only after the connect succeeded, so a failed try leaves the window's host as
  // it was. The type actions then follow what this server offers.
  TfmBaseHostDepend::SetHost(host);
  UpdateServerTypeActions();
  return host->Active();
}

void TfmServObjPrintMetadata::HostConnectionChanged(THost *host) {
  if (!host)
    return;
  // The numbers choose the picture beside the host's caption by its state; 11 is not the "all
  // server objects" type here.
  SetHostCaptionImage(GetHostDisplayName(host), host->Active() ? 11 : 121);
}

void TfmServObjPrintMetadata::DBListChanged() {
  TfmBaseHostDepend::DBListChanged();
  // Registrations may have come or gone, so both boxes are built again; the current database is
  // selected again by its alias.
  FillDatabaseCombos();
}

// With a server called "srv1" the default title is "Print Metadata - [srv1]", and without one just
// "Print Metadata".
void TfmServObjPrintMetadata::FormatCaption() {
  const QString server = SelectedHostCaption();
  setWindowTitle(server.isEmpty()
                     ? GetMessageString(QStringLiteral("sPrintMetadata"),
                                        QStringLiteral("Print Metadata"))
                     : GetMessageStringFmt(QStringLiteral("sPrintMetaCaption"),
                                           QStringLiteral("Print Metadata - [%s]"), {server}));
  TfmBaseHostDepend::FormatCaption();
}

// --- preview and print

bool TfmServObjPrintMetadata::CloseQuery() {
  // the report module is still at work on the window's objects
  if (FShowReportInProgress)
    return false;
  return TfmBaseHostDepend::CloseQuery();
}

// Does nothing during a run or without picks. The first test matters because RunGeneralReport lets
// events through, so a second request could arrive while the first is at work.
void TfmServObjPrintMetadata::RunReportWith(TdmServObjFastRep *module, bool print) {
  if (FShowReportInProgress || FRules.Count() == 0)
    return;
  if (print)
    PrintReport(module);
  else
    PreviewReport(module);
}

// Gives the module the picks of all types, not just the type on show, in name order, and then
// previews or prints. FRepForm is set for the length of the run so that Cancel can reach the
// module.
bool TfmServObjPrintMetadata::RunGeneralReport(TdmServObjFastRep *module, bool print) {
  FRepForm = module;
  for (TPrintObject *p : FRules.SortedByName())
    module->AddObject(p->ObjectName, p->ObjectType, p->PrintOptions);
  if (!FPrintToFile.isEmpty())
    module->SetPrintToFile(FPrintToFile);
  FShowReportInProgress = true;
  // Ends the running state on every way out, an exception included. If the flag stayed set, Print
  // and Preview would stay off and CloseQuery would keep the window open.
  struct TEnd {
    TfmServObjPrintMetadata *W;
    ~TEnd() {
      W->FShowReportInProgress = false;
      W->FRepForm = nullptr;
      W->ObjectActionsUpdate();
    }
  } end{this};
  // Cancel becomes available before the module starts
  ObjectActionsUpdate();
  // Lets the window redraw with Cancel enabled before the module takes over the thread.
  QCoreApplication::processEvents();
  return print ? module->PrintGeneralReport(Host(), ManagerDatabase())
               : module->ShowGeneralReport(Host(), ManagerDatabase());
}

bool TfmServObjPrintMetadata::PreviewReport(TdmServObjFastRep *module) {
  return RunGeneralReport(module, false);
}

bool TfmServObjPrintMetadata::PrintReport(TdmServObjFastRep *module) {
  return RunGeneralReport(module, true);
}

// ---------------------------------------------------------------------------

void ShowServObjPrintMetadata(const std::function<TfmServObjPrintMetadata *()> &windowClass,
                              TManagerDatabase *database, THost *host) {
  // With neither argument given, the shell's current database is used, if the shell supplies one.
  if (!database && !host && ShellHooks().CurrentDatabase)
    database = ShellHooks().CurrentDatabase();
  // A database of the server-object kind brings its own host, which the next test needs.
  if (!host)
    if (auto *servObj = qobject_cast<TServObjDatabase *>(database))
      host = servObj->GetHostObject();
  // True when the server is connected but the database is not. The window then opens on the
  // server, which avoids the question about connecting the database.
  const bool byHost = host && host->Active() && database && !database->Active();
  if (TWindowsManager *manager = WindowsManager())
    for (int i = 0; i < manager->Count(); ++i) {
      auto *w = qobject_cast<TfmServObjPrintMetadata *>(manager->GetWindow(i));
      if (!w)
        continue;
      // A window already on the wanted host or database is brought to the front and no second one
      // is made. With no database to look for, the first window of this kind will do.
      if (byHost ? w->Host() == host : (!database || w->ManagerDatabase() == database)) {
        ShowInFront(w);
        return;
      }
    }
  // An empty function, or one that returns null, ends the call without a window.
  TfmServObjPrintMetadata *window = windowClass ? windowClass() : nullptr;
  if (!window)
    return;
  // The host or database is set before the window is shown, so it appears with its lists already
  // filled.
  if (byHost)
    window->SetHost(host);
  else
    window->SetManagerDatabase(database);
  window->show();
  if (ShellHooks().ReloadWindowsCaptions)
    ShellHooks().ReloadWindowsCaptions();
}
