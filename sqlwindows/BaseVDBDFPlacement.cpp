// How single database objects reach the designer's page: a double-click on
// the object list, a drag from the explorer, and the objects that
// new-object editors opened from the designer create.

#include "sqlwindows/BaseVDBDF.h"

#include "appcore/BaseServer.h"
#include "designer/model/vDBDModel.h"
#include "appcore/ExplorerTreeNode.h"
#include "appcore/ObjectTypeImages.h"
#include "designer/window/vDBDDesignWindow.h"
#include "platform/ui/TreeList.h"
#include "shell/WindowMessages.h"

namespace {

// Gives null for a null node, for a node without an object and for an object that is not an
// explorer node, so callers need only one test.
const TExplorerObject *ExplorerObjectOf(const TTreeListNode *node) {
  const auto *explorerNode =
      node ? dynamic_cast<const IExplorerTreeNode *>(node->Object()) : nullptr;
  return explorerNode ? explorerNode->Data() : nullptr;
}

} // namespace

// Gives null without a current page, for an image whose kind comes out as vdbdPage and for an
// empty name. PlaceListObject ends here too, after it has worked out the point itself. Relations
// are linked only once the box is on the page, since its links can only be drawn to a box that is
// there.
TvDBDBaseTable *TfmBaseVDBD::AddObjectFromNode(int image, const QString &name, QPoint pointL) {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  const TvDBDObjectType kind = DiagramKindOfImage(image);
  if (!page || kind == vdbdPage || name.isEmpty())
    return nullptr;
  // A box already shown keeps its place; a hidden one comes back at the point.
  TvDBDBaseTable *box = FModel->BoxByName(page, kind, name);
  const QPoint at = box && box->Visible() ? QPoint(-1, -1) : pointL;
  box = FModel->AddObjectRI(page, kind, name, at);
  if (box)
    FModel->LinkRelations(page);
  return box;
}

// Takes no point from the caller: it collects the rectangles that are already taken, asks
// PlacementPoint for a spot in the visible part of the page and leaves the adding to
// AddObjectFromNode. Nothing is placed while FREThread is set.
TvDBDBaseTable *TfmBaseVDBD::PlaceListObject(int image, const QString &name) {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page || FREThread)
    return nullptr;
  TvDBDBaseTable *existing = FModel->BoxByName(page, DiagramKindOfImage(image), name);
  QList<QRect> boxes;
  // Hidden boxes take up no room, and the object's own box must not count as an obstacle to
  // itself.
  for (TvDBDBaseTable *box : FModel->Boxes(page))
    if (box != existing && box->Visible())
      boxes << box->ObjRectL().ToQRect();
  const TvDBDCustomModelOptions *options = page->Options();
  const QPoint at = PlacementPoint(
      FMain->ViewRectL().ToQRect(), options->GridXSize(), options->GridYSize(),
      [page](QPoint p) { return page->AlignToGridLP(p); }, boxes);
  TvDBDBaseTable *box = AddObjectFromNode(image, name, at);
  if (!box)
    return nullptr;
  // The placed box replaces the earlier selection, and UpdateCommands comes last so that the
  // commands are judged by the new one.
  page->UnselectAll();
  page->AddObjToSelection(box);
  FMain->ScrollToObject(box);
  FNavigator->WindowInvalidate();
  UpdateCommands();
  return box;
}

bool TfmBaseVDBD::AcceptsExplorerNodes(const QList<TTreeListNode *> &nodes) const {
  return FModel->CurrentPage() && !PlaceableNodes(nodes).isEmpty();
}

// Keeps the order of the nodes and does not drop duplicates. AcceptsExplorerNodes asks this same
// list, so a drag is accepted exactly when at least one node would be placed.
QList<QPair<int, QString>> TfmBaseVDBD::PlaceableNodes(const QList<TTreeListNode *> &nodes) const {
  QList<QPair<int, QString>> placeable;
  const QList<int> kinds = GetSupportedObjectList();
  for (const TTreeListNode *node : nodes) {
    const TExplorerObject *object = ExplorerObjectOf(node);
    // Objects of another database have no place on this diagram.
    if (!object || !ManagerDatabase() || object->Database() != ManagerDatabase())
      continue;
    // The node's picture is reduced to its base image first, because the supported list is
    // compared with base images.
    const int image = GetBaseImageIndex(node->ImageIndex());
    if (kinds.contains(image))
      placeable << qMakePair(image, object->Name());
  }
  return placeable;
}

// Remembers where a new object is to go until its editor reports back with the returned id. The
// page is kept both as a pointer and by name, because it can disappear while the editor is open.
int TfmBaseVDBD::AddNewObjectEditor(int objectType, QPoint pointL) {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  TNewObjectEditorRecord record;
  record.Point = page ? page->AlignToGridLP(pointL) : pointL;
  record.ObjectType = objectType;
  record.PageName = page ? page->Name() : QString();
  record.Page = page;
  record.EditorID = ++FNewObjectEditorIDCounter;
  FNewObjectEditors << record;
  return record.EditorID;
}

// Finishes what AddNewObjectEditor began. An id of 0 or an empty name is ignored entirely, while
// an unknown id still refreshes the object list but places nothing.
void TfmBaseVDBD::NewObjectCreated(int editorId, const QString &name) {
  if (editorId == 0 || name.isEmpty())
    return;
  // The new object is in the database: its kind's names are read again.
  BeginMetadataCache();
  RefreshObjectList();
  for (qsizetype i = 0; i < FNewObjectEditors.size(); ++i) {
    if (FNewObjectEditors[i].EditorID != editorId)
      continue;
    // The record is taken out before it is used, so a second message with the same id adds no
    // second box.
    const TNewObjectEditorRecord record = FNewObjectEditors.takeAt(i);
    // The page it was asked on; when that went, the first of its name.
    TvDBDCustomModelPage *page =
        record.Page && FModel->IndexOf(record.Page) >= 0 ? record.Page.data() : nullptr;
    for (int p = 0; p < FModel->PagesCount() && !page; ++p)
      if (FModel->GetPages(p)->Name() == record.PageName)
        page = FModel->GetPages(p);
    if (!page)
      page = FModel->CurrentPage();
    // Translates the object type into the image number DiagramKindOfImage expects: type 30, for
    // instance, becomes image 28. Other types keep -1, so their record is used up without a box.
    int image = -1;
    switch (record.ObjectType) {
    case 1:
      image = 2;
      break;
    case 30:
      image = 28;
      break;
    case 8:
      image = 26;
      break;
    case 9:
      image = 27;
      break;
    default:
      break;
    }
    if (page && image >= 0)
      if (FModel->AddObjectRI(page, DiagramKindOfImage(image), name, record.Point)) {
        FModel->LinkRelations(page);
        FMain->WindowInvalidate();
        FNavigator->WindowInvalidate();
      }
    return;
  }
}

// One opener is shared by all designer windows. It is returned by reference so that it can be
// assigned from outside, and it is empty until then, which NewObjectAt tests.
std::function<bool(int, TManagerDatabase *, QObject *, int)> &TfmBaseVDBD::NewObjectEditorOpener() {
  static std::function<bool(int, TManagerDatabase *, QObject *, int)> opener;
  return opener;
}

bool TfmBaseVDBD::NewObjectAt(int objectType, QPoint pointL) {
  if (!NewObjectEditorOpener() || !ManagerDatabase())
    return false;
  // The record has to exist before the opener runs, since the opener is handed its id. When the
  // opener returns false the record is removed again, so no entry waits for an editor that never
  // opened.
  const int id = AddNewObjectEditor(objectType, pointL);
  if (NewObjectEditorOpener()(objectType, ManagerDatabase(), this, id))
    return true;
  FNewObjectEditors.removeIf([id](const TNewObjectEditorRecord &r) { return r.EditorID == id; });
  return false;
}

// The creation message carries the editor id in WParam and the name in its data, and ends here. A
// rename is handled and then still passed on to the base class.
bool TfmBaseVDBD::event(QEvent *event) {
  if (TWindowMessageEvent::Is(event, wmDesignerObjectCreated)) {
    auto *message = static_cast<TWindowMessageEvent *>(event);
    NewObjectCreated(int(message->WParam()), message->Data().toString());
    event->accept();
    return true;
  }
  if (TWindowMessageEvent::Is(event, wmObjectRenamed)) {
    // The explorer renamed an object: the old and the new description.
    auto *message = static_cast<TWindowMessageEvent *>(event);
    // Both parameters are pointers to objects owned by the sender, so they must stay valid while
    // the message is handled and must not be kept.
    const auto *oldObject = reinterpret_cast<const TExplorerObject *>(message->WParam());
    const auto *newObject = reinterpret_cast<const TExplorerObject *>(message->LParam());
    if (oldObject && newObject && ManagerDatabase() &&
        oldObject->Database() == ManagerDatabase()) {
      const int type = ImageIndexToObjectType(GetBaseImageIndex(oldObject->ObjType()));
      QString table = oldObject->ParentDisplayName();
      if (table.isEmpty())
        table = oldObject->ParentName();
      // Only type 4 is reported together with its parent: the display name, or the plain name when
      // that is empty, and the parent's type, or -1 when it has none.
      if (type == 4)
        ObjectRenamed(type, oldObject->Name(), newObject->Name(), table,
                      oldObject->ParentObjType() >= 0
                          ? ImageIndexToObjectType(GetBaseImageIndex(oldObject->ParentObjType()))
                          : -1);
      else
        ObjectRenamed(type, oldObject->Name(), newObject->Name());
    }
    return TfmBaseDBDependTool::event(event);
  }
  return TfmBaseDBDependTool::event(event);
}
