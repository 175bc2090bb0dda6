// The designer window following changes made elsewhere in the program:
// objects changed or dropped by other windows or by the explorer, and
// objects the explorer gave a new name.

#include "sqlwindows/BaseVDBDF.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "designer/engine/vDBDUpdateBracket.h"
#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "explorer/BaseDBExplorerF.h"
#include "shell/WinManager.h"
#include "shell/WindowMessages.h"

#include <QPointer>

#include <utility>

namespace {

// The diagram kind of an object-type code; vdbdPage for a kind the diagram
// does not show.
TvDBDObjectType KindOfObjectType(int objectType) {
  // vdbdPage doubles as the answer for "not shown", and callers test for it before going on. Code
  // 4, a column, also ends there, so ObjectRenamed and RenameInDiagram test for 4 before they ask
  // for a kind.
  switch (objectType) {
  case 1:
    return vdbdTable;
  case 30:
    return vdbdView;
  case 8:
    return vdbdProcedure;
  case 9:
    return vdbdFunction;
  default:
    return vdbdPage;
  }
}

// Works on its own copy and replaces each exact, case-sensitive match, keeping the order: (ID, NO)
// with ID renamed to CODE gives (CODE, NO). A list without the old name comes back equal, which
// the callers rely on when they compare before and after.
QStringList Renamed(QStringList names, const QString &oldName, const QString &newName) {
  for (QString &name : names)
    if (name == oldName)
      name = newName;
  return names;
}

// The sub-object types of a table whose change the boxes show: the table
// itself (dropped), the whole table, its indexes, fields and foreign keys.
bool TableChangeShows(int subObjectType) {
  return subObjectType == 1 || subObjectType == 0 || subObjectType == -1 || subObjectType == 3 ||
         subObjectType == 4 || subObjectType == 7;
}

// Restores the model's undo recording when the change is over.
class TUndoBlock {
public:
  // The earlier state is read before the block is set, so a block opened while recording is
  // already off leaves it off at the end.
  explicit TUndoBlock(TvDBDModel *model) : FModel(model), FBlocked(model->UndoBlocked()) {
    FModel->SetUndoBlocked(true);
  }
  // Runs on an exception too, so an error while boxes are being changed cannot leave recording
  // switched off.
  ~TUndoBlock() { FModel->SetUndoBlocked(FBlocked); }
  // A copy would restore the state a second time, possibly while another block is still open.
  TUndoBlock(const TUndoBlock &) = delete;
  TUndoBlock &operator=(const TUndoBlock &) = delete;

private:
  TvDBDModel *FModel;
  bool FBlocked;
};

} // namespace

void TfmBaseVDBD::NeedRefresh(const QString &changedObjectName,
                              const QString &changedSubObjectName,
                              const QString &changedObjectOldName, QWidget *causeRefreshForm,
                              int changedSubObjectType, int changedObjectType) {
  // Called before the filter below, so the base class hears of changes to kinds the diagram does
  // not show as well.
  TfmBaseDBDependTool::NeedRefresh(changedObjectName, changedSubObjectName, changedObjectOldName,
                                   causeRefreshForm, changedSubObjectType, changedObjectType);
  if (KindOfObjectType(changedObjectType) == vdbdPage || changedObjectName.isEmpty())
    return;
  // An editor opened from the diagram that renamed its object: its boxes
  // take the new name first, then they are read again under it.
  if (const QString oldName =
          RenamedByEditor(causeRefreshForm, changedObjectType, changedObjectName);
      !oldName.isEmpty()) {
    TOutsideChange rename;
    rename.Rename = true;
    // The name comes from the remembered editor and not from a rename message, so
    // ApplyOutsideChange must confirm it against the database first.
    rename.CheckNames = true;
    rename.ObjectType = changedObjectType;
    rename.Name = oldName;
    rename.NewName = changedObjectName;
    if (FREThread || FCompileThread)
      FPendingChanges << rename;
    else
      ApplyOutsideChange(rename);
  }
  TOutsideChange change;
  change.ObjectType = changedObjectType;
  change.SubObjectType = changedSubObjectType;
  change.Name = changedObjectName;
  // A worker holds the model (reverse engineering) or the database
  // (compile): the change waits for its end.
  if (FREThread || FCompileThread) {
    // Queued behind the rename above, if there was one, so the boxes already carry the new name
    // when this refresh looks for them.
    FPendingChanges << change;
    return;
  }
  ApplyOutsideChange(change);
}

void TfmBaseVDBD::ObjectRenamed(int objectType, const QString &oldName, const QString &newName,
                                const QString &parentName, int parentObjectType) {
  if (oldName.isEmpty() || newName.isEmpty() || oldName == newName)
    return;
  // A column is found through its table or view, so it needs the parent's name; the parent's type
  // may be unknown, and RenameInDiagram then tries both kinds. Other objects need a kind the
  // diagram shows.
  if (objectType == 4 ? parentName.isEmpty() : KindOfObjectType(objectType) == vdbdPage)
    return;
  TOutsideChange change;
  change.Rename = true;
  change.ObjectType = objectType;
  change.Name = oldName;
  change.NewName = newName;
  change.ParentName = parentName;
  change.ParentObjectType = parentObjectType;
  // The model must not change under a running worker, so the rename keeps its place in the same
  // queue as the refreshes.
  if (FREThread || FCompileThread) {
    FPendingChanges << change;
    return;
  }
  ApplyOutsideChange(change);
}

// Notes which window edits which object, so that RenamedByEditor can later tell the old name when
// that window reports a new one.
void TfmBaseVDBD::RememberEditor(int objectType, const QString &name) {
  const auto &find = ExplorerEntryPoints().FindObjectWindow;
  QWidget *window = find ? find(name, objectType, ManagerDatabase())
                         : FindObjectWindow(name, objectType, ManagerDatabase(), false);
  // Drops entries whose window is gone and an earlier entry for this window, which leaves one
  // entry per window, holding its latest object.
  FOpenedEditors.removeIf([window](const TOpenedEditor &e) { return !e.Window || e.Window == window; });
  if (window)
    FOpenedEditors << TOpenedEditor{window, objectType, name};
}

QString TfmBaseVDBD::RenamedByEditor(QWidget *cause, int objectType, const QString &newName) {
  if (!cause)
    return QString();
  for (TOpenedEditor &e : FOpenedEditors)
    if (e.Window == cause && e.ObjectType == objectType) {
      // The entry moves on to the new name at once. An editor opened for A that reports B yields A
      // the first time; a second report of B yields an empty string, so no rename is repeated.
      const QString oldName = std::exchange(e.Name, newName);
      return oldName == newName ? QString() : oldName;
    }
  return QString();
}

// Common end of the direct and the queued path. Renames marked CheckNames may be dropped here; the
// others go straight to the diagram.
void TfmBaseVDBD::ApplyOutsideChange(const TOutsideChange &change) {
  if (change.Rename && change.CheckNames) {
    // An editor turned to another object of its kind before it compiled
    // tells a name that is no rename of the one it was opened for.
    const TvDBDObjectType kind = KindOfObjectType(change.ObjectType);
    // Without an active connection the names cannot be checked, so the rename is dropped.
    TManagerDatabase *db = ManagerDatabase();
    if (!db || !db->Active())
      return;
    try {
      BeginMetadataCache();
      // Counts as a rename only if the old name is gone and the new one exists. If A and B both
      // exist, the editor merely moved from A to B, and the box of A must keep its name.
      if (FModel->CheckIsObjectExists(kind, change.Name) ||
          !FModel->CheckIsObjectExists(kind, change.NewName))
        return;
    } catch (const Exception &e) {
      ReportError(e.Message());
      return;
    }
  }
  if (change.Rename)
    RenameInDiagram(change);
  else
    RefreshChangedObject(change.ObjectType, change.SubObjectType, change.Name);
}

void TfmBaseVDBD::ApplyPendingChanges() {
  // The queue is emptied before the loop, so a change queued while these are applied lands in a
  // fresh list and does not disturb the iteration. The order of arrival is kept.
  const QList<TOutsideChange> changes = std::exchange(FPendingChanges, {});
  for (const TOutsideChange &change : changes)
    ApplyOutsideChange(change);
}

void TfmBaseVDBD::RefreshChangedObject(int objectType, int subObjectType, const QString &name) {
  TManagerDatabase *db = ManagerDatabase();
  if (!db || !db->Active())
    return;
  const TvDBDObjectType kind = KindOfObjectType(objectType);
  // Set only after BeginMetadataCache has returned, so the steps below share one reading of the
  // names and try again if an earlier one threw.
  bool namesRead = false;
  // A drop (told with the object's own type as the part) is told once for
  // several objects dropped together (the explorer names the first): every
  // box of the kind whose object is gone leaves.
  if (subObjectType == objectType) {
    // The named object itself is left to the second pass. If A, B and C are dropped and A is told,
    // B and C are handled here and A below. The guarded pointers allow for a box that vanishes
    // while others are being freed.
    QList<QPointer<TvDBDBaseTable>> ofKind;
    for (int p = 0; p < FModel->PagesCount(); ++p)
      for (TvDBDBaseTable *box : FModel->Boxes(FModel->GetPages(p)))
        if (box->GetAttributeType() == kind && box->Name() != name)
          ofKind << box;
    if (!ofKind.isEmpty()) {
      try {
        BeginMetadataCache();
        namesRead = true;
        TUndoBlock undo(FModel.get());
        for (const QPointer<TvDBDBaseTable> &box : std::as_const(ofKind)) {
          if (!box || FModel->CheckIsObjectExists(kind, box->Name()))
            continue;
          // Taken before the box is freed, because the page is still needed for linking
          // afterwards.
          TvDBDCustomModelPage *page = box->Page();
          TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
          TvDBDFloatObject::Free(box.data());
          FModel->LinkRelations(page);
        }
      } catch (const Exception &e) {
        ReportError(e.Message());
      }
    }
  }
  // Stays empty for a table change the boxes do not show, such as sub-object type 2; the object
  // list at the end is refreshed all the same.
  QList<QPointer<TvDBDBaseTable>> boxes;
  if (kind != vdbdTable || TableChangeShows(subObjectType))
    for (int p = 0; p < FModel->PagesCount(); ++p)
      if (TvDBDBaseTable *box = FModel->BoxByName(FModel->GetPages(p), kind, name))
        boxes << box;
  if (!boxes.isEmpty()) {
    try {
      // The names again, so that an object dropped meanwhile is known to
      // be gone; then the object itself once for every page.
      if (!namesRead)
        BeginMetadataCache();
      namesRead = true;
      TvDBDEntityMetadata entity;
      // The object is read only if its name is found. A false from either call removes the boxes,
      // while an exception skips the loop and leaves them in place.
      const bool exists = FModel->CheckIsObjectExists(kind, name) && ReadObject(kind, name, entity);
      if (exists && entity.Name.isEmpty())
        entity.Name = name;
      // Declared outside the loop, so each page's update bracket closes while undo recording is
      // still blocked.
      TUndoBlock undo(FModel.get());
      for (const QPointer<TvDBDBaseTable> &box : std::as_const(boxes)) {
        if (!box)
          continue;
        TvDBDCustomModelPage *page = box->Page();
        TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
        if (!exists)
          TvDBDFloatObject::Free(box.data());
        else if (!(entity == box->Metadata()))
          box->SetMetadata(entity);
        FModel->LinkRelations(page);
      }
    } catch (const Exception &e) {
      ReportError(e.Message());
    }
    // Reached after a reported error too, since some boxes may have changed before it.
    FMain->WindowInvalidate();
    FNavigator->WindowInvalidate();
    MarkChangedOutsideUndo();
    UpdateCommands();
  }
  // Independent of the boxes: the list can show objects that are not on the diagram.
  if (GetSupportedObjectList().contains(ImageOfDiagramKind(kind))) {
    try {
      if (!namesRead)
        BeginMetadataCache();
    } catch (const Exception &e) {
      ReportError(e.Message());
    }
    RefreshObjectList();
  }
}

// Works on the metadata the boxes already hold: each box gets an edited copy, and only a copy that
// differs is set back.
void TfmBaseVDBD::RenameInDiagram(const TOutsideChange &change) {
  const bool field = change.ObjectType == 4;
  QList<TvDBDObjectType> kinds;
  if (!field)
    kinds << KindOfObjectType(change.ObjectType);
  else if (const TvDBDObjectType parent = KindOfObjectType(change.ParentObjectType);
           parent != vdbdPage)
    kinds << parent;
  else
    kinds << vdbdTable << vdbdView;
  // The name of the box to look for, which is also what RefEntity holds in keys that point to it:
  // the parent for a column, the old name for an object.
  const QString boxName = field ? change.ParentName : change.Name;
  // Foreign keys refer to tables only.
  const bool referred = kinds.contains(vdbdTable);
  bool changed = false;
  {
    TUndoBlock undo(FModel.get());
    for (int p = 0; p < FModel->PagesCount(); ++p) {
      TvDBDCustomModelPage *page = FModel->GetPages(p);
      const QList<TvDBDBaseTable *> boxes = FModel->Boxes(page);
      TvDBDBaseTable *target = nullptr;
      for (TvDBDBaseTable *box : boxes)
        if (!target && kinds.contains(box->GetAttributeType()) && box->Name() == boxName)
          target = box;
      // A page without the renamed table may still hold boxes whose foreign keys refer to it, so
      // it is skipped only when no key can.
      if (!target && !referred)
        continue;
      TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
      bool pageChanged = false;
      for (TvDBDBaseTable *box : boxes) {
        TvDBDEntityMetadata m = box->Metadata();
        if (box == target) {
          if (field) {
            // Only real fields are matched; another kind of attribute with the same name keeps it.
            for (TvDBDAttributeMetadata &a : m.Attributes)
              if (a.AttrType == atField && a.Name == change.Name)
                a.Name = change.NewName;
            m.PrimaryKey = Renamed(m.PrimaryKey, change.Name, change.NewName);
            for (QStringList &key : m.AlternateKeys)
              key = Renamed(key, change.Name, change.NewName);
            for (QStringList &key : m.InversionEntries)
              key = Renamed(key, change.Name, change.NewName);
            for (TvDBDForeignKeyMetadata &fk : m.ForeignKeys)
              fk.Columns = Renamed(fk.Columns, change.Name, change.NewName);
          } else {
            m.Name = change.NewName;
            // A display name that differs from the object's name stays as it is.
            if (m.DisplayName == change.Name)
              m.DisplayName = change.NewName;
          }
        }
        // The keys of the diagram that refer to the renamed table or column.
        if (referred)
          for (TvDBDForeignKeyMetadata &fk : m.ForeignKeys) {
            // A table that refers to itself passes through both parts: its Columns were renamed
            // above, its RefColumns are renamed here.
            if (fk.RefEntity != boxName)
              continue;
            if (field)
              fk.RefColumns = Renamed(fk.RefColumns, change.Name, change.NewName);
            else
              fk.RefEntity = change.NewName;
          }
        if (!(m == box->Metadata())) {
          box->SetMetadata(m);
          pageChanged = true;
        }
      }
      // Virtual relations name the columns they join.
      if (field && target)
        for (TvDBDVirtualRelation *relation : FModel->VirtualRelations(page)) {
          // Only relations touching the renamed box matter. If it is both parent and child, both
          // column lists are renamed.
          if (relation->ParentBox() != target && relation->ChildBox() != target)
            continue;
          const QStringList childColumns =
              relation->ChildBox() == target
                  ? Renamed(relation->ChildColumns(), change.Name, change.NewName)
                  : relation->ChildColumns();
          const QStringList parentColumns =
              relation->ParentBox() == target
                  ? Renamed(relation->ParentColumns(), change.Name, change.NewName)
                  : relation->ParentColumns();
          if (childColumns == relation->ChildColumns() &&
              parentColumns == relation->ParentColumns())
            continue;
          // Read before Link and put back after it, so that relinking cannot lose it.
          const QString refDatabase = relation->RefDatabaseName();
          relation->Link(relation->Name(), relation->ParentBox(), relation->ChildBox(),
                         childColumns, parentColumns);
          relation->SetRefDatabaseName(refDatabase);
          pageChanged = true;
        }
      // Linked once all boxes of the page are done; earlier, a key could name the new table while
      // its box still had the old name, or the reverse.
      if (pageChanged) {
        FModel->LinkRelations(page);
        changed = true;
      }
    }
  }
  if (changed) {
    FMain->WindowInvalidate();
    FNavigator->WindowInvalidate();
    MarkChangedOutsideUndo();
    UpdateCommands();
  }
  // A column rename leaves the object list alone. For an object, kinds holds exactly one entry, so
  // first() is valid.
  if (!field && GetSupportedObjectList().contains(ImageOfDiagramKind(kinds.first())))
    RefreshObjectList();
}
