/*
 * Shows the to-do items of the window's database as rows of a flat tree and edits them. Rows and
 * items run in parallel, row n standing for item n, so a change to one must be made to the other
 * as well; node->Index() is how a command finds its item. Adding, editing and deleting a single
 * item write the list to the registry at once through SaveToDoItems, while deleting all waits for
 * a save of the registrations. ObjectActionsUpdate keeps the commands in line with the rows.
 */
#include "frames/ToDoF.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/ToDoItemF.h"
#include "metadata/BaseMeta.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

TfmToDo::TfmToDo(QWidget *owner) : TfmBaseDBDependTool(owner), FtlActions(new TTreeList) {
  setObjectName(QStringLiteral("fmToDo"));
  AssignHelpContext(22);
  // Nothing here is compiled.
  aCompile()->setVisible(false);
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FtlActions);
  FtlActions->setObjectName(QStringLiteral("tlActions"));
  // The list fills the window: the window's name is the list's.
  FtlActions->setAccessibleName(ObjectName());
  FtlActions->setRootIsDecorated(false);
  FtlActions->setSortingEnabled(false);
  FtlActions->setUniformRowHeights(true);
  for (const char *caption : {"Action", "Priority", "User", "Category"})
    FtlActions->CreateColumn(QString::fromLatin1(caption));
  // The action takes the width the others leave.
  FtlActions->header()->setStretchLastSection(false);
  FtlActions->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (const auto &[column, width] : {std::pair{1, 70}, {2, 120}, {3, 140}})
    FtlActions->header()->resizeSection(column, width);
  FtlActions->header()->setSectionsMovable(false);
  FtlActions->OnNodeDblClick = [this](TTreeListNode *) {
    // The hit test keeps a double-click beside the rows from opening the editor for the focused
    // one.
    if (IsTreeListHitAtNode(FtlActions))
      aEditExecute();
  };
  FtlActions->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *) {
    ObjectActionsUpdate();
  };

  TActionList *actions = ObjectActions();
  FaAddItem = actions->AddAction(QStringLiteral("aAddItem"), QStringLiteral("Add Item"),
                                 QKeySequence(Qt::Key_Insert));
  FaDeleteItem = actions->AddAction(QStringLiteral("aDeleteItem"), QStringLiteral("Delete Item"),
                                    QKeySequence(Qt::Key_Delete));
  FaEditItem = actions->AddAction(QStringLiteral("aEditItem"), QStringLiteral("Edit Item"),
                                  QKeySequence(Qt::Key_Return));
  FaDeleteAll = actions->AddAction(QStringLiteral("aDeleteAll"), QStringLiteral("Delete All"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Delete));
  connect(FaAddItem, &QAction::triggered, this, &TfmToDo::aAddExecute);
  connect(FaEditItem, &QAction::triggered, this, &TfmToDo::aEditExecute);
  connect(FaDeleteItem, &QAction::triggered, this, &TfmToDo::aDeleteExecute);
  connect(FaDeleteAll, &QAction::triggered, this, &TfmToDo::aDeleteAllExecute);
  // The tree's own keys act as the commands while it has the focus.
  for (QAction *action : {FaAddItem, FaEditItem, FaDeleteItem, FaDeleteAll}) {
    // With this context a key works only while a widget holding the action, or a child of it, has
    // the focus. Adding the actions to the tree makes the tree such a widget.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FtlActions->addAction(action);
  }

  TBarManager *manager = BarManager();
  auto addButton = [&](QAction *action, const QString &name) {
    TBarButton *button = manager->CreateActionButton(action);
    button->setObjectName(name);
    bmBar1()->ItemLinks()->Add(button);
  };
  addButton(FaAddItem, QStringLiteral("bAddItem"));
  addButton(FaEditItem, QStringLiteral("bEditItem"));
  addButton(FaDeleteItem, QStringLiteral("bDeleteItem"));
  addButton(FaDeleteAll, QStringLiteral("bDeleteAll"));
  // The four buttons were appended just now, so Count() - 4 is the Add button: with ten links in
  // the bar it is index 6. A further button added above means changing the 4.
  bmBar1()->ItemLinks()->Items(bmBar1()->ItemLinks()->Count() - 4)->SetBeginGroup(true);
  FtlActions->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FtlActions, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmToDo"));
    menu.addActions({FaAddItem, FaEditItem, FaDeleteItem, FaDeleteAll});
    // A scroll area reports the position in its viewport's coordinates, so the viewport has to map
    // it. exec returns when the menu closes, so the local menu lives long enough.
    menu.exec(FtlActions->viewport()->mapToGlobal(pos));
  });
  auto addItem = [&](QAction *action, const QString &caption, const QString &name) {
    TNavBarItem *item = NavBar()->CreateItem(caption, name);
    item->SetAction(action);
    // Set after the action, so that the link keeps its own wording ("Add item") and not the
    // action's ("Add Item").
    item->SetCaption(caption);
    ngGeneral()->CreateLink(item);
  };
  addItem(FaAddItem, QStringLiteral("Add item"), QStringLiteral("nbiAddItem"));
  addItem(FaEditItem, QStringLiteral("Edit item"), QStringLiteral("nbiEditItem"));
  addItem(FaDeleteItem, QStringLiteral("Delete item"), QStringLiteral("nbiDeleteItem"));
  addItem(FaDeleteAll, QStringLiteral("Delete all"), QStringLiteral("nbiDeleteAll"));
}

QString TfmToDo::ObjectName() const {
  return GetMessageString(QStringLiteral("sToDoCaption"), QStringLiteral("To-Do Items"));
}

void TfmToDo::FormatCaption() {
  setWindowTitle(ManagerDatabase() ? GetMessageStringFmt(QStringLiteral("sToDoCaptionFmt"),
                                                         QStringLiteral("To-Do Items - [%s]"),
                                                         {ManagerDatabase()->Alias()})
                                   : ObjectName());
  TfmBaseDBDependTool::FormatCaption();
}

void TfmToDo::SetManagerDatabase(TManagerDatabase *database) {
  // The base goes first, since LoadItems reads the database back through ManagerDatabase().
  TfmBaseDBDependTool::SetManagerDatabase(database);
  LoadItems();
}

void TfmToDo::LoadItems() {
  FtlActions->BeginUpdate();
  FtlActions->Clear();
  // Rows are appended in item order, which sets up the match between row and item indexes that
  // editing and deleting rely on. Without a database the list stays empty.
  if (TManagerDatabase *db = ManagerDatabase())
    for (int i = 0; i < db->ToDoItems()->Count(); ++i)
      ShowItemNode(db->ToDoItems()->GetItems(i), nullptr, false);
  FtlActions->EndUpdate();
  if (FtlActions->Count() > 0) {
    FtlActions->SetFocusedNode(FtlActions->Items(0));
    FtlActions->SelectNode(FtlActions->Items(0), true);
  }
  // Called outright because an empty list has no row to focus, and the commands must be disabled
  // then too.
  ObjectActionsUpdate();
}

void TfmToDo::ShowItemNode(TToDoItem *item, TTreeListNode *node, bool focus) {
  // No node means a new row at the end; a given node has its texts replaced in place.
  if (!node)
    node = FtlActions->Add();
  QString action = item->Action();
  // The pair is replaced before the single characters, so a line break becomes one space: "a\r\nb"
  // reads "a b", not with two spaces. Only the row's text is flattened; the item keeps its breaks.
  action.replace(QLatin1String("\r\n"), QLatin1String(" "));
  action.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  node->SetTexts(0, action);
  node->SetTexts(1, QString::number(item->Priority()));
  node->SetTexts(2, item->UserName());
  node->SetTexts(3, item->Category());
  if (focus) {
    FtlActions->SetFocusedNode(node);
    FtlActions->ClearSelectionOfNodes();
    FtlActions->SelectNode(node, true);
  }
}

void TfmToDo::aAddExecute() {
  TManagerDatabase *db = ManagerDatabase();
  if (!db)
    return;
  // The item joins the collection before the dialog opens, because EditToDoItem finds it by index.
  // Its row is made only once the dialog is confirmed, so a cancelled one leaves rows and items
  // matched.
  TToDoItem *item = db->ToDoItems()->Add();
  if (!EditToDoItem(db, item->Index(), true)) {
    delete item; // a cancelled item leaves nothing behind
    return;
  }
  ShowItemNode(item, nullptr, true);
  SaveToDoItems();
  ObjectActionsUpdate();
}

void TfmToDo::aEditExecute() {
  TManagerDatabase *db = ManagerDatabase();
  TTreeListNode *node = FtlActions->FocusedNode();
  if (!db || !node)
    return;
  if (!EditToDoItem(db, node->Index(), false))
    return;
  // The same row is rewritten. Neither the focus nor the number of rows changes, so the commands
  // need no update.
  ShowItemNode(db->ToDoItems()->GetItems(node->Index()), node, false);
  SaveToDoItems();
}

void TfmToDo::aDeleteExecute() {
  TManagerDatabase *db = ManagerDatabase();
  TTreeListNode *node = FtlActions->FocusedNode();
  if (!db || !node)
    return;
  if (!ConfirmYesNo(GetMessageString(QStringLiteral("sAreYouSureDeleteItem"),
                                     QStringLiteral("Are you sure you want to delete this item?"))))
    return;
  // Read before the node is deleted: it finds the item to delete and, afterwards, the row to
  // focus.
  const int index = node->Index();
  delete db->ToDoItems()->GetItems(index);
  node->Delete();
  // The focus goes to the row that moved into the gap, else to the last one. Of five rows,
  // deleting index 2 focuses the former index 3, deleting index 4 focuses index 3, and deleting a
  // sole row leaves none.
  TTreeListNode *next = FtlActions->Count() == 0      ? nullptr
                        : index < FtlActions->Count() ? FtlActions->Items(index)
                                                      : FtlActions->Items(FtlActions->Count() - 1);
  FtlActions->SetFocusedNode(next);
  if (next)
    FtlActions->SelectNode(next, true);
  SaveToDoItems();
  ObjectActionsUpdate();
}

void TfmToDo::aDeleteAllExecute() {
  TManagerDatabase *db = ManagerDatabase();
  if (!db)
    return;
  if (!ConfirmYesNo(GetMessageString(QStringLiteral("sAreYouSureDeleteAllItems"),
                                     QStringLiteral("Are you sure you want to delete all items?"))))
    return;
  // Written with the next save of the registrations (at the latest when the
  // window closes).
  db->ToDoItems()->Clear();
  FtlActions->Clear();
  ObjectActionsUpdate();
}

QString TfmToDo::DatabaseKey() const {
  TManagerDatabase *db = ManagerDatabase();
  TMetaRepository *repository = db ? db->Repository() : nullptr;
  TBaseServer *server = GetServerKind();
  // The repository's own key path comes first; the server kind's key serves only when that path is
  // empty or there is no repository.
  QString key = repository && !repository->KeyPath().isEmpty()
                    ? repository->KeyPath()
                    : (server ? server->GetRepositoryKey() : QString());
  // The database's index picks the entry, so index 2 ends in "\Databases\Item2"; without a
  // database the name ends in "Item-1".
  return key + QStringLiteral("\\Databases\\Item") + QString::number(db ? db->Index() : -1);
}

void TfmToDo::SaveToDoItems() {
  TManagerDatabase *db = ManagerDatabase();
  TMetaRepository *repository = db ? db->Repository() : nullptr;
  if (!repository)
    return;
  const QString key = DatabaseKey();
  {
    TRegistry registry(KEY_READ);
    // A registration without a key yet is left alone, so no items are written for an entry that
    // does not exist.
    if (!registry.OpenKeyReadOnly(key))
      return;
    // The entry at this index may belong to another registration.
    if (registry.ReadString(QStringLiteral("Alias")) != db->Alias())
      return;
    registry.CloseKey();
  }
  const QString itemsKey = key + QStringLiteral("\\ToDoItems");
  TRegistry registry;
  // The old list is removed first, since entries of deleted items could otherwise remain: going
  // from three items to two must not leave the third behind.
  registry.DeleteKey(itemsKey);
  repository->SaveObject(db->ToDoItems(), itemsKey);
}

void TfmToDo::ObjectActionsUpdate() {
  TfmBaseDBDependTool::ObjectActionsUpdate();
  const bool focused = FtlActions->FocusedNode() != nullptr;
  FaDeleteItem->setEnabled(focused);
  FaEditItem->setEnabled(focused);
  FaDeleteAll->setEnabled(FtlActions->Count() > 0);
  // Links of the other commands, Add included, are not touched; these three are hidden while their
  // action is disabled.
  for (int i = 0; i < ngGeneral()->LinkCount(); ++i)
    if (TNavBarItem *item = ngGeneral()->Links(i)->Item();
        item && (item->Action() == FaEditItem || item->Action() == FaDeleteItem ||
                 item->Action() == FaDeleteAll))
      item->SetVisible(item->Action()->isEnabled());
}

void TfmToDo::closeEvent(QCloseEvent *event) {
  TfmBaseDBDependTool::closeEvent(event);
  // The base can refuse the close; the window then stays and nothing is saved yet.
  if (!event->isAccepted())
    return;
  // Saves through the whole repository, not just the item list; this is where a Delete All gets
  // written if no earlier save did it.
  if (TManagerDatabase *db = ManagerDatabase())
    if (TMetaRepository *repository = db->Repository())
      repository->Save();
}

void RegisterToDoWindow() {
  TBaseClassFactory *factory = ClassFactory();
  // Without a class factory there is nothing to register with, and the call has no effect.
  if (!factory)
    return;
  factory->ToDoForm.Register(
      [](QObject *owner) -> TfmToDo * { return new TfmToDo(qobject_cast<QWidget *>(owner)); },
      [](TfmToDo *form) -> QObject * { return form; }, &TfmToDo::staticMetaObject,
      &TfmToDo::staticMetaObject);
}
