// The designer window's commands on pages and objects: the tab popup
// (new, delete, delete all, rename), the popups of boxes, relations and the
// page, the errors panel, and dropping diagram objects in the database.

#include "sqlwindows/BaseVDBDF.h"

#include "appcore/BaseServer.h"
#include "designer/model/vDBDModel.h"
#include "appcore/CoreFunx.h"
#include "appcore/DesktopOpenRoutines.h"
#include "appcore/vDBDModelOptions.h"
#include "designer/engine/vDBDUpdateBracket.h"
#include "designer/window/vDBDDesignWindow.h"
#include "explorer/BaseDBExplorerF.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/UiStrings.h"
#include "shell/DBObjectWindow.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// A name in a menu caption: an ampersand of it is shown, not taken for the
// entry's accelerator.
QString Quoted(const QString &name) {
  return QLatin1Char('"') + EscapeAccelerators(name) + QLatin1Char('"');
}

// The object-type code of a box.
int ObjectTypeOfBox(const TvDBDBaseTable *box) {
  // Goes from diagram kind to image number to object-type code. The page popup also gets its codes
  // from ObjectTypeOfImage, so both popups hand the same codes to NewObjectAt.
  return ObjectTypeOfImage(ImageOfDiagramKind(box->GetAttributeType()));
}

} // namespace

// ---------------------------------------------------------------------------
// Pages

void TfmBaseVDBD::RenewPopup() {
  // A new menu each time: clearing one would keep its submenus.
  if (FpmPopup)
    FpmPopup->deleteLater();
  // The window owns the menu, and the pointer stays good only until the next popup is built. The
  // old menu goes through deleteLater because one of its entries may still be running when a new
  // popup is asked for.
  FpmPopup = new QMenu(this);
}

// Remembers a page only while the model holds it. Anything else, null included, clears the memory,
// which is what greys out Delete and Rename in the tab popup.
void TfmBaseVDBD::SetClickedPage(TvDBDCustomModelPage *page) {
  FClickedPage = page && FModel->IndexOf(page) >= 0 ? page : nullptr;
}

// Runs when the popup's entry is triggered, some time after the page was remembered, so the page
// is looked up in the model again. A page that has gone since then just clears the memory.
void TfmBaseVDBD::DeleteClickedPage() {
  if (!FClickedPage || FModel->IndexOf(FClickedPage) < 0) {
    FClickedPage = nullptr;
    return;
  }
  TvDBDCustomModelPage *page = FClickedPage;
  // Cleared before the removal, so the member never points to a page the model has let go.
  FClickedPage = nullptr;
  // The index has to be read before Remove, as afterwards the page has none. It picks the
  // neighbour to show: with three pages, deleting index 2 leaves two, and min(2, 1) selects the
  // new last page; deleting index 0 selects the page that moved up to 0.
  const int index = FModel->IndexOf(page);
  FModel->Remove(page);
  // The diagram is not left without a page: removing the last one makes a fresh one. Otherwise a
  // current page the model still has is kept, and the neighbour is chosen only when there is none.
  if (FModel->PagesCount() == 0)
    NewPage();
  else if (!FModel->CurrentPage())
    FModel->SetCurrentPage(FModel->GetPages(std::min(index, FModel->PagesCount() - 1)));
  UpdateCommands();
}

// The remembered page is forgotten first because Clear takes it away with the others. NewPage then
// follows at once, as the commands and popups work on a current page.
void TfmBaseVDBD::DeleteAllPages() {
  FClickedPage = nullptr;
  FModel->Clear();
  NewPage();
  UpdateCommands();
}

void TfmBaseVDBD::RenamePage(TvDBDCustomModelPage *page) {
  if (!page || FModel->IndexOf(page) < 0)
    return;
  // The name goes in as the proposed text and comes back as the entered one. It is a copy, so a
  // cancelled input leaves the page untouched.
  QString name = page->Name();
  // A set OnInputText takes the place of the input dialog and has the same contract: return true
  // to accept, with the new text in name.
  const bool ok = OnInputText ? OnInputText(RenamePageCaption(), RenamePagePrompt(), name)
                              : InputQueryStr(RenamePageCaption(), RenamePagePrompt(), name);
  if (ok)
    page->SetName(name);
}

// Tab indexes are used directly as page indexes, so the tab bar and the model must keep the same
// order. An index outside the pages, such as -1 for a click beside the tabs, still gives a popup,
// with its New and Delete All entries but with Delete and Rename disabled.
QMenu *TfmBaseVDBD::TabPopup(int tabIndex) {
  SetClickedPage(tabIndex >= 0 && tabIndex < FModel->PagesCount() ? FModel->GetPages(tabIndex)
                                                                  : nullptr);
  RenewPopup();
  FpmPopup->setObjectName(QStringLiteral("pmTabs"));
  FpmPopup->addAction(Action(QStringLiteral("aNewPage")));
  // The entries capture the window and not the page: they read FClickedPage when triggered, so the
  // latest SetClickedPage decides what they act on.
  QAction *del = FpmPopup->addAction(
      GetMessageString(QStringLiteral("aDeletePage"), QStringLiteral("Delete page")), this,
      [this] { DeleteClickedPage(); });
  del->setObjectName(QStringLiteral("pmiDeletePage"));
  del->setEnabled(FClickedPage != nullptr);
  FpmPopup->addAction(Action(QStringLiteral("aDeleteAll")));
  QAction *rename =
      FpmPopup->addAction(RenamePageCaption(), this, [this] { RenamePage(FClickedPage); });
  rename->setObjectName(QStringLiteral("pmiRenamePage"));
  rename->setEnabled(FClickedPage != nullptr);
  return FpmPopup;
}

// ---------------------------------------------------------------------------
// Popups of the diagram

void TfmBaseVDBD::ShowContextMenu(TvDBDFloatObject *object, QPoint globalPos) {
  // No popup opens while FREThread is set or when there is no page for the entries to act on.
  if (FREThread || !FModel->CurrentPage())
    return;
  // From screen to viewport pixels, then through the scale to the diagram's logical coordinates.
  // BuildPopup needs logical ones for finding the column under the mouse and for placing new
  // objects.
  const QPoint pointL = FMain->Scale()->DP2LP(FMain->viewport()->mapFromGlobal(globalPos));
  // popup() returns at once and does not wait for a choice. The entries therefore run after this
  // method and BuildPopup have ended, and cannot rely on their local state.
  if (QMenu *menu = BuildPopup(object, pointL); menu && !menu->isEmpty())
    menu->popup(globalPos);
}

// Chooses the menu by the run-time type of the object: box, relation, virtual relation, other
// object, or the page itself when object is null. Without a page the menu comes back empty, and
// ShowContextMenu then shows nothing.
QMenu *TfmBaseVDBD::BuildPopup(TvDBDFloatObject *object, QPoint pointL) {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  RenewPopup();
  if (!page)
    return FpmPopup;
  // Kept in a member because the New entries read it later, when they are triggered, to place the
  // object where the popup was opened.
  FPopupPointL = pointL;
  // What the popup acts on is selected: alone unless it already was.
  if (object && !object->Selected()) {
    // With A and B selected, asking on B keeps both, so the entries act on two objects; asking on
    // C drops that selection and leaves C alone.
    page->UnselectAll();
    page->AddObjToSelection(object);
  }
  // Adds an entry to the current popup and names it. The object name stays the same whatever
  // language the caption is in, so an entry can be looked up by it.
  auto add = [this](const QString &name, const QString &caption, std::function<void()> run) {
    QAction *a = FpmPopup->addAction(caption, this, std::move(run));
    a->setObjectName(name);
    return a;
  };
  if (auto *box = qobject_cast<TvDBDBaseTable *>(object)) {
    const int line = box->AttributeAt(pointL);
    // A negative line means that the point is not on a column. Column entries are for tables
    // alone: a click on a column of a view gets the plain box popup.
    if (line >= 0 && box->GetAttributeType() == vdbdTable) {
      FpmPopup->setObjectName(QStringLiteral("pmField"));
      AddColumnEntries(FpmPopup, box, box->Metadata().Attributes[line].Name);
      FpmPopup->addSeparator();
      // The true makes the drop and removal entries act on this box alone, even when other boxes
      // are selected with it.
      AddBoxEntries(FpmPopup, box, true);
    } else {
      FpmPopup->setObjectName(QStringLiteral("pmTable"));
      AddBoxEntries(FpmPopup, box);
    }
  } else if (auto *relation = qobject_cast<TvDBDRelation *>(object)) {
    FpmPopup->setObjectName(QStringLiteral("pmRelation"));
    // The menu outlives this call and the relation may be deleted before an entry is chosen. The
    // guarded pointer turns null then, and each entry checks it first.
    QPointer<TvDBDRelation> target(relation);
    QAction *edit = add(QStringLiteral("pmiEditFK"),
                        GetMessageStringFmt(QStringLiteral("sEditForeignKey2"),
                                            QStringLiteral("Edit Foreign Key %s"),
                                            {Quoted(relation->Name())}),
                        [this, target] {
                          if (target)
                            EditForeignKey(target);
                          FMain->WindowInvalidate();
                          FNavigator->WindowInvalidate();
                        });
    // Needs both an installed dialog and an open connection, since the key is changed on the
    // server. The order of the tests matters: Active() may be asked only once the database is
    // known not to be null.
    edit->setEnabled(bool(RelationDialogs().EditForeignKey) && ManagerDatabase() &&
                     ManagerDatabase()->Active());
    add(QStringLiteral("pmiDropFK"),
        GetMessageStringFmt(QStringLiteral("sDropForeignKey"),
                            QStringLiteral("Drop Foreign Key %s"), {Quoted(relation->Name())}),
        [this, target] {
          if (!target)
            return;
          const QString question = GetMessageStringFmt(
              QStringLiteral("sAreYouSureDropObj"), QStringLiteral("Are you sure to drop %s %s?"),
              {GetMessageString(QStringLiteral("sForeignKey"), QStringLiteral("Foreign Key")),
               target->Name()});
          // The question needs a handler to answer it. Without one the answer counts as no, and
          // the key stays.
          if (FModel->OnConfirmation && FModel->OnConfirmation(question))
            DropForeignKey(target);
          FMain->WindowInvalidate();
          FNavigator->WindowInvalidate();
        });
    FpmPopup->addSeparator();
    FpmPopup->addAction(Action(QStringLiteral("aApplyStyleToObjects")));
  } else if (auto *virtualRelation = qobject_cast<TvDBDVirtualRelation *>(object)) {
    FpmPopup->setObjectName(QStringLiteral("pmVirtualRelation"));
    QPointer<TvDBDVirtualRelation> target(virtualRelation);
    QAction *edit = add(QStringLiteral("pmiEditVirtualRelation"),
                        GetMessageString(QStringLiteral("sEditVirtualRelation"),
                                         QStringLiteral("Edit Virtual Relation")),
                        [this, target] {
                          // The diagram's file keeps the relation: a change
                          // undo does not record.
                          if (target && FModel->DoEditVirtualRelation(target))
                            MarkChangedOutsideUndo();
                          FMain->WindowInvalidate();
                          FNavigator->WindowInvalidate();
                          UpdateCommands();
                        });
    // Unlike a foreign key, a virtual relation lives in the diagram's file, so a database is
    // required here but not an open connection.
    edit->setEnabled(bool(RelationDialogs().EditVirtualForeignKey) && ManagerDatabase());
    add(QStringLiteral("pmiDropVirtualRelation"),
        GetMessageString(QStringLiteral("sDropVirtualRelation"),
                         QStringLiteral("Drop Virtual Relation")),
        [this, target] {
          if (!target)
            return;
          const QString question = GetMessageStringFmt(
              QStringLiteral("sAreYouSureDropVR"),
              QStringLiteral("Are you sure to drop virtual relation '%s'?"), {target->Name()});
          // A missing confirmation handler counts as a refusal here too.
          if (!FModel->OnConfirmation || !FModel->OnConfirmation(question))
            return;
          // Kept in the diagram only: hidden, so that undo brings it back.
          if (!FModel->UndoBlocked())
            FModel->AddUndoItem(target, false);
          // Comes after the undo item, which has to take the relation while it is still visible;
          // recorded afterwards, undo would have the hidden state to go back to.
          target->SetVisible(false);
          FMain->WindowInvalidate();
          FNavigator->WindowInvalidate();
          UpdateCommands();
        });
    QAction *materialize = add(QStringLiteral("aMeterializeVirtualRelation"),
                               GetMessageString(QStringLiteral("sMaterializeVirtualRelation"),
                                                QStringLiteral("Materialize virtual relation")),
                               [this, target] {
                                 // Repaints only on success: a relation that has gone or was not
                                 // materialized leaves the diagram as it was.
                                 if (target && MaterializeVirtualRelation(target)) {
                                   FMain->WindowInvalidate();
                                   FNavigator->WindowInvalidate();
                                   UpdateCommands();
                                 }
                               });
    // Two separate conditions: the entry is hidden where relations cannot be materialized at all,
    // and merely greyed out while there is no open connection.
    materialize->setVisible(CanMaterializeVirtualRelations());
    materialize->setEnabled(ManagerDatabase() && ManagerDatabase()->Active());
    FpmPopup->addSeparator();
    FpmPopup->addAction(Action(QStringLiteral("aApplyStyleToObjects")));
  } else if (object) {
    FpmPopup->setObjectName(QStringLiteral("pmObject"));
    FpmPopup->addAction(Action(QStringLiteral("aHideObjects")));
  } else {
    FpmPopup->setObjectName(QStringLiteral("pmPage"));
    AddPageEntries(FpmPopup);
  }
  // Has to come last. The selection may have changed above, and the shared actions in the menu
  // must show the state that fits the new selection.
  UpdateCommands();
  return FpmPopup;
}

// Fills in the entries for one column of a table box. The column is carried by name and not by
// line number, as lines can shift between opening the popup and choosing an entry.
void TfmBaseVDBD::AddColumnEntries(QMenu *menu, TvDBDBaseTable *box, const QString &column) {
  // The line the popup was asked on is selected (alone unless it already was).
  if (!box->ColumnSelected(column)) {
    box->ClearColumnSelection();
    box->SelectColumn(column, true);
  }
  QPointer<TvDBDBaseTable> target(box);
  // Taken when the popup is built. It decides which entries are enabled and is not asked again
  // when one of them runs.
  const bool live = ManagerDatabase() && ManagerDatabase()->Active();
  QAction *edit =
      menu->addAction(GetMessageStringFmt(QStringLiteral("sEditField"),
                                          QStringLiteral("Edit Field %s..."), {Quoted(column)}),
                      this, [this, target, column] {
                        if (target)
                          FModel->DoEditTableColumn(target, column);
                        FMain->WindowInvalidate();
                        FNavigator->WindowInvalidate();
                      });
  edit->setObjectName(QStringLiteral("pmiEditField"));
  edit->setEnabled(live && ColumnDialog());
  QAction *add =
      menu->addAction(GetMessageString(QStringLiteral("sNewField"), QStringLiteral("New Field...")),
                      this, [this, target] {
                        if (!target)
                          return;
                        // The new column is read from the database, not recorded for undo.
                        const bool blocked = FModel->UndoBlocked();
                        // The earlier state is put back rather than simply unblocking: if undo was
                        // already blocked by an outer operation, it stays blocked after this one.
                        FModel->SetUndoBlocked(true);
                        FModel->DoAddTableColumns(target);
                        FModel->SetUndoBlocked(blocked);
                        FMain->WindowInvalidate();
                        FNavigator->WindowInvalidate();
                      });
  add->setObjectName(QStringLiteral("pmiNewField"));
  add->setEnabled(live && ColumnDialog());
  // Read after the selection was adjusted above, so caption and effect agree. With three columns
  // selected, asking on one of them offers to drop 3 fields; asking on a fourth has made it the
  // sole selection and offers that field by name.
  const QStringList selected = box->SelectedColumns();
  QAction *drop = menu->addAction(
      selected.size() > 1
          ? GetMessageStringFmt(QStringLiteral("sDropSelectedNFields"),
                                QStringLiteral("Drop %d Selected Fields"), {int(selected.size())})
          : GetMessageStringFmt(QStringLiteral("sDropField"), QStringLiteral("Drop Field %s"),
                                {Quoted(column)}),
      this, [this, target] {
        if (target)
          FModel->DoDropSelectedColumns(target);
        FMain->WindowInvalidate();
        FNavigator->WindowInvalidate();
        UpdateCommands();
      });
  drop->setObjectName(QStringLiteral("pmiDropField"));
  // The handler that does the drop is optional in the model; without it the entry is shown
  // disabled.
  drop->setEnabled(live && bool(FModel->DropTableColumns));
}

// Works on the most recently selected object, the last in the page's selection. If that is not a
// box, or nothing is selected, the diagram is repainted and the column selections stay as they
// are.
void TfmBaseVDBD::SelectFields() {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  if (!page || page->SelectionCount() == 0)
    return;
  auto *box = qobject_cast<TvDBDBaseTable *>(page->GetSelection(page->SelectionCount() - 1));
  if (!box)
    return;
  box->SelectAllColumns();
  UpdateCommands();
}

void TfmBaseVDBD::SelectAllFields() {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page)
    return;
  page->SelectAll();
  // Hidden boxes are passed over, so no columns get selected where the user cannot see them.
  for (TvDBDBaseTable *box : FModel->Boxes(page))
    if (box->Visible())
      box->SelectAllColumns();
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  UpdateCommands();
}

// Adds the entries for a whole box, either as its own popup or, with ofColumn, below the column
// entries. It needs a current page, which BuildPopup has checked before calling.
void TfmBaseVDBD::AddBoxEntries(QMenu *menu, TvDBDBaseTable *box, bool ofColumn) {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  const int type = ObjectTypeOfBox(box);
  // Not a text for the user but a part of message keys and default captions, so it must not be
  // translated. For a view, the key becomes "sEditView" and the default "Edit %1 %s" becomes "Edit
  // View %s", whose %s then takes the quoted name.
  QString kindName;
  switch (box->GetAttributeType()) {
  case vdbdView:
    kindName = QStringLiteral("View");
    break;
  case vdbdProcedure:
    kindName = QStringLiteral("Procedure");
    break;
  case vdbdFunction:
    kindName = QStringLiteral("Function");
    break;
  // Tables, and every kind without a case of its own, use the table's keys and captions.
  default:
    kindName = QStringLiteral("Table");
    break;
  }
  // The boxes the drop and the removal act on: the selected ones, or the
  // column's box alone, as its entries are captioned.
  int selected = 0;
  // Counts boxes only: two tables and a relation selected give 2. For a column's popup the loop
  // does not run, so the count stays 0 and the captions name the single box.
  for (int i = 0; i < page->SelectionCount() && !ofColumn; ++i)
    selected += qobject_cast<TvDBDBaseTable *>(page->GetSelection(i)) != nullptr;
  QPointer<TvDBDBaseTable> target(box);
  const QString name = box->Name();
  // The drop and the removal work on the page's selection, not on a box passed to them. For a
  // column's popup the selection must therefore be narrowed to this box first; otherwise other
  // selected boxes would go as well, against the caption.
  const auto selectAlone = [this, target, ofColumn] {
    if (!ofColumn || !target || !target->Page())
      return;
    target->Page()->UnselectAll();
    target->Page()->AddObjToSelection(target);
  };

  // Captures the type and the name by value and not the box, so the editor opens even if the box
  // has left the diagram in the meantime.
  QAction *edit = menu->addAction(GetMessageStringFmt(QStringLiteral("sEdit") + kindName,
                                                      QStringLiteral("Edit %1 %s").arg(kindName),
                                                      {Quoted(name)}),
                                  this, [this, type, name] { EditDatabaseObject(type, name); });
  edit->setObjectName(QStringLiteral("pmiEditObject"));
  const bool canEdit = DesktopOpenRoutines().ShowObjectEditor.contains(type);
  edit->setEnabled(canEdit);
  if (!canEdit)
    edit->setToolTip(QStringLiteral("The editor of this kind of object is not available."));

  // A new table is made in the create-table dialog and placed where the
  // popup was asked for; views and routines in their editors, placed when
  // they are saved.
  QAction *create = menu->addAction(GetMessageString(QStringLiteral("sNew") + kindName,
                                                     QStringLiteral("New %1...").arg(kindName)),
                                    this, [this, type] {
                                      // Type 1 is the table. It alone is created by the dialog at
                                      // once; the other types go to their editors and take the
                                      // popup's point along.
                                      if (type != 1) {
                                        NewObjectAt(type, FPopupPointL);
                                        return;
                                      }
                                      if (TvDBDCustomModelPage *p = FModel->CurrentPage())
                                        FModel->DoCreateTable(p, FPopupPointL);
                                      FMain->WindowInvalidate();
                                      FNavigator->WindowInvalidate();
                                      UpdateCommands();
                                    });
  create->setObjectName(QStringLiteral("pmiNewObject"));
  // The condition follows the two ways of creating: tables ask whether the create dialog can be
  // used, the others whether an editor opener is installed and there is a database.
  create->setEnabled(type == 1 ? CanCreateTables()
                               : bool(NewObjectEditorOpener()) && ManagerDatabase());

  // Three captions for one action. With 3 boxes selected, a table box offers "Drop 3 Selected
  // Tables" and a view "Drop 3 Selected Objects"; with one box it is named, as in Drop Table
  // "ORDERS".
  QAction *drop = menu->addAction(
      selected > 1
          ? (type == 1
                 ? GetMessageStringFmt(QStringLiteral("sDropSelectedNTables"),
                                       QStringLiteral("Drop %d Selected Tables"), {selected})
                 : GetMessageStringFmt(QStringLiteral("sDropSelectedNObjects"),
                                       QStringLiteral("Drop %d Selected Objects"), {selected}))
          : GetMessageStringFmt(QStringLiteral("sDrop") + kindName,
                                QStringLiteral("Drop %1 %s").arg(kindName), {Quoted(name)}),
      this, [this, selectAlone] {
        // Must run before the drop, which reads the selection.
        selectAlone();
        if (TvDBDCustomModelPage *p = FModel->CurrentPage())
          FModel->DoDropSelectedObjects(p);
        FMain->WindowInvalidate();
        FNavigator->WindowInvalidate();
        RefreshObjectList();
        UpdateCommands();
      });
  drop->setObjectName(QStringLiteral("pmiDropObject"));
  drop->setEnabled(ManagerDatabase() && ManagerDatabase()->Active());
  menu->addSeparator();
  menu->addAction(Action(QStringLiteral("aSelectFields")));

  QAction *fold = menu->addAction(
      GetMessageString(QStringLiteral("sHideSubitems"), QStringLiteral("Hide Subitems")));
  fold->setObjectName(QStringLiteral("pmiHideSubitems"));
  fold->setCheckable(true);
  fold->setChecked(box->HideSubitems());
  // Connected to triggered, which setChecked does not emit, so showing the current state above
  // cannot fold or unfold the box. The new state arrives as the argument.
  connect(fold, &QAction::triggered, this, [this, target](bool checked) {
    if (target)
      SetHideSubitems(target, checked);
  });

  QAction *remove = menu->addAction(
      selected > 1 ? GetMessageStringFmt(QStringLiteral("sHideNObjects"),
                                         QStringLiteral("Remove %d Selected Object"), {selected})
                   : GetMessageStringFmt(QStringLiteral("sHide") + kindName,
                                         (box->GetAttributeType() == vdbdFunction
                                              ? QStringLiteral("Hide %1 %s")
                                              : QStringLiteral("Remove %1 %s"))
                                             .arg(kindName),
                                         {Quoted(name)}),
      this, [this, selectAlone] {
        // The removal reads the selection too, so it is narrowed first. It takes boxes off the
        // diagram and leaves the database alone, which is why this entry needs no connection.
        selectAlone();
        HideSelectedObjects();
        FMain->WindowInvalidate();
        FNavigator->WindowInvalidate();
      });
  remove->setObjectName(QStringLiteral("pmiRemoveObject"));
  menu->addSeparator();
  menu->addAction(Action(QStringLiteral("aApplyStyleToObjects")));
}

// Fills the popup of the empty page area. The caller must make sure that there is a current page,
// as its options are read below without a check.
void TfmBaseVDBD::AddPageEntries(QMenu *menu) {
  menu->addAction(Action(QStringLiteral("aSelectAll")));
  menu->addAction(Action(QStringLiteral("aSelectHeaders")));
  menu->addAction(Action(QStringLiteral("aSelectAllFields")));
  menu->addSeparator();
  QMenu *zoom = menu->addMenu(GetMessageString(QStringLiteral("sZoom"), QStringLiteral("Zoom")));
  zoom->setObjectName(QStringLiteral("pmiZoom"));
  for (const char *name : {"aZoomIn", "aZoomOut", "aZoomRect", "aFitModel"})
    zoom->addAction(Action(QString::fromLatin1(name)));
  // Null when the page's options are of another class. The switches are then still listed, but
  // disabled and unchecked.
  auto *options = qobject_cast<TvDBDModelOptions *>(FModel->CurrentPage()->Options());
  // The page's own switches, each written into the page at once.
  struct Switch {
    // The name is both the message key and, without its first letter, the end of the entry's
    // object name: "aDrawGrid" gives "pmiDrawGrid".
    const char *Name, *Caption;
    bool (TvDBDModelOptions::*Get)() const;
    std::function<void(TvDBDModelOptions *, bool)> Set;
    // True for a switch that changes what the boxes contain or how large they are, so they have to
    // be laid out again; false where a repaint is enough.
    bool Relayout;
  };
  auto addSwitches = [this, options](QMenu *sub, const QList<Switch> &switches) {
    for (const Switch &s : switches) {
      QAction *a = sub->addAction(
          GetMessageString(QString::fromLatin1(s.Name), QString::fromLatin1(s.Caption)));
      a->setObjectName(QStringLiteral("pmi") + QLatin1String(s.Name + 1));
      a->setCheckable(true);
      a->setEnabled(options != nullptr);
      if (!options)
        continue;
      a->setChecked((options->*s.Get)());
      // Copied out of the list, because the list is a temporary of the addSwitches call and is
      // gone by the time the entry is triggered.
      const std::function<void(TvDBDModelOptions *, bool)> set = s.Set;
      const bool relayout = s.Relayout;
      connect(a, &QAction::triggered, this, [this, set, relayout](bool on) {
        // The page and its options are fetched anew at the click, since the options read while
        // building the menu may belong to a page that no longer exists.
        TvDBDCustomModelPage *page = FModel->CurrentPage();
        auto *o = page ? qobject_cast<TvDBDModelOptions *>(page->Options()) : nullptr;
        if (!o)
          return;
        // Holds the setter and the new layout together in one update. Each BeginUpdate needs its
        // EndUpdate, so an early return must not be put between them.
        page->BeginUpdate();
        set(o, on);
        if (relayout)
          page->RefreshObjects();
        page->EndUpdate();
        FMain->WindowInvalidate();
        FNavigator->WindowInvalidate();
      });
    }
  };
  // The drawing tools; then new views and routines through their editors,
  // placed where the popup was asked for.
  QMenu *create =
      menu->addMenu(GetMessageString(QStringLiteral("sCreate"), QStringLiteral("Create")));
  create->setObjectName(QStringLiteral("pmiCreate"));
  // Takes the first five names, or fewer if the list is shorter, so the order of
  // DrawingToolActionNames decides which tools appear here.
  for (const QString &name : DrawingToolActionNames().mid(0, 5))
    create->addAction(Action(name));
  create->addSeparator();
  const QList<int> kinds = GetSupportedObjectList();
  // The numbers are image numbers, not object types. Support is checked and the caption looked up
  // by image (28 uses the key "pmiNew28"), while the editor and the entry's object name use the
  // type derived from it.
  for (const auto &[image, caption] : QList<QPair<int, const char *>>{
           {28, "New View..."}, {26, "New Procedure..."}, {27, "New Function..."}}) {
    const int type = ObjectTypeOfImage(image);
    QAction *a = create->addAction(
        GetMessageString(QStringLiteral("pmiNew%1").arg(image), QString::fromLatin1(caption)), this,
        [this, type] { NewObjectAt(type, FPopupPointL); });
    a->setObjectName(QStringLiteral("pmiNew%1").arg(type));
    a->setEnabled(kinds.contains(image) && NewObjectEditorOpener() && ManagerDatabase());
  }
  QMenu *grid = menu->addMenu(GetMessageString(QStringLiteral("sGrid"), QStringLiteral("Grid")));
  grid->setObjectName(QStringLiteral("pmiGrid"));
  addSwitches(grid, {{"aDrawGrid", "Draw Grid", &TvDBDModelOptions::DrawGrid,
                      [](TvDBDModelOptions *o, bool v) { o->SetDrawGrid(v); }, false},
                     {"aSnapToGrid", "Snap to Grid", &TvDBDModelOptions::SnapToGrid,
                      [](TvDBDModelOptions *o, bool v) { o->SetSnapToGrid(v); }, false}});
  QMenu *style = menu->addMenu(GetMessageString(QStringLiteral("sStyle"), QStringLiteral("Style")));
  style->setObjectName(QStringLiteral("pmiStyle"));
  // Drawing foreign key names is the one switch of this group without a new layout; the others
  // change the inside of the boxes.
  addSwitches(
      style,
      {{"aDrawPKFirst", "Draw PRIMARY KEY Fields Separately", &TvDBDModelOptions::DrawPKFirst,
        [](TvDBDModelOptions *o, bool v) { o->SetDrawPKFirst(v); }, true},
       {"aShowEntIcons", "Draw Entities Icons", &TvDBDModelOptions::ShowEntIcons,
        [](TvDBDModelOptions *o, bool v) { o->SetShowEntIcons(v); }, true},
       {"aShowAttrIcons", "Draw Attributes Icons", &TvDBDModelOptions::ShowAttrIcons,
        [](TvDBDModelOptions *o, bool v) { o->SetShowAttrIcons(v); }, true},
       {"aShowOnlyNames", "Draw Only Names of Entities", &TvDBDModelOptions::ShowOnlyNames,
        [](TvDBDModelOptions *o, bool v) { o->SetShowOnlyNames(v); }, true},
       {"aDrawFKNames", "Draw FOREIGN KEY Names", &TvDBDModelOptions::DrawFKNames,
        [](TvDBDModelOptions *o, bool v) { o->SetDrawFKNames(v); }, false},
       {"aShowAttrInfo", "Draw attribute information", &TvDBDModelOptions::ShowAttrInfo,
        [](TvDBDModelOptions *o, bool v) { o->SetShowAttrInfo(v); }, true}});
  menu->addSeparator();
  menu->addAction(Action(QStringLiteral("aReverseEngineer")));
  menu->addAction(Action(QStringLiteral("aExtract")));
  menu->addAction(Action(QStringLiteral("aArrange")));
  menu->addSeparator();
  menu->addAction(FaPageOptions);
}

void TfmBaseVDBD::SetHideSubitems(TvDBDBaseTable *box, bool value) {
  // The box's undo record holds no fold state, so folding records no step
  // (a step would give back the unfolded size to a folded box).
  box->SetHideSubitems(value);
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  UpdateCommands();
}

// Returns false when no editor is registered for the type or there is no database; looking up an
// unknown type gives an empty function, which fails the same test. Only an editor that was really
// opened is remembered.
bool TfmBaseVDBD::EditDatabaseObject(int objectType, const QString &name) {
  const auto routine = DesktopOpenRoutines().ShowObjectEditor.value(objectType);
  if (!routine || !ManagerDatabase())
    return false;
  routine(name, ManagerDatabase());
  RememberEditor(objectType, name);
  return true;
}

// ---------------------------------------------------------------------------
// The errors panel

QMenu *TfmBaseVDBD::ErrorsPopup() {
  RenewPopup();
  FpmPopup->setObjectName(QStringLiteral("pmErrors"));
  QAction *clear = FpmPopup->addAction(
      GetMessageString(QStringLiteral("sClearErrors"), QStringLiteral("Clear Errors")), this,
      [this] { ClearErrors(); });
  clear->setObjectName(QStringLiteral("pmiClearErrors"));
  FpmPopup->addSeparator();
  QAction *one = FpmPopup->addAction(GetMessageString(QStringLiteral("sCopySelectedMessage"),
                                                      QStringLiteral("Copy Selected Message")),
                                     this, [this] { CopySelectedMessage(); });
  one->setObjectName(QStringLiteral("pmiCopySelectedMessage"));
  // The copy entries follow the panel's state at the moment the popup is built: one needs a
  // current message, the other at least one message in the list.
  one->setEnabled(FtlErrors->currentItem() != nullptr);
  QAction *all = FpmPopup->addAction(
      GetMessageString(QStringLiteral("sCopyAllMessages"), QStringLiteral("Copy All Messages")),
      this, [this] { CopyAllMessages(); });
  all->setObjectName(QStringLiteral("pmiCopyAllMessages"));
  all->setEnabled(FtlErrors->topLevelItemCount() > 0);
  return FpmPopup;
}

void TfmBaseVDBD::ClearErrors() {
  FtlErrors->clear();
}

void TfmBaseVDBD::CopySelectedMessage() {
  if (QTreeWidgetItem *item = FtlErrors->currentItem())
    QApplication::clipboard()->setText(item->text(0));
}

void TfmBaseVDBD::CopyAllMessages() {
  QStringList lines;
  // Takes the first column of the top-level items in the order shown. Two messages A and B give A,
  // a line break and B, with none at the end.
  for (int i = 0; i < FtlErrors->topLevelItemCount(); ++i)
    lines << FtlErrors->topLevelItem(i)->text(0);
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------
// Dropping in the database

bool TfmBaseVDBD::CloseObjectEditor(const QString &name, int objectType) {
  // The same look-up as the explorer's drops.
  const auto &find = ExplorerEntryPoints().FindObjectWindow;
  // An installed look-up takes precedence; the built-in one is used when there is none.
  QWidget *window = find ? find(name, objectType, ManagerDatabase())
                         : FindObjectWindow(name, objectType, ManagerDatabase(), false);
  if (!window)
    return true;
  // Told that its object goes, the editor closes without its questions.
  QPointer<QWidget> alive(window);
  // A dynamic cast, as not every window found must implement the interface. One that does not is
  // closed in the ordinary way, with whatever questions it asks.
  auto *objectWindow = dynamic_cast<IDBObjectWindow *>(window);
  if (objectWindow)
    objectWindow->SetIsDropObj(true);
  // The window may refuse to close, and close() then returns false. The editor that stays open
  // gets its flag back, so that it asks its questions again later. The guarded pointer covers the
  // other outcome, a window deleted by closing.
  const bool closed = window->close();
  if (objectWindow && alive)
    objectWindow->SetIsDropObj(false);
  // False tells DropDatabaseObjects to leave this object alone.
  return closed;
}

// A set OnRefreshObjects replaces the explorer altogether. With neither of them present there is
// nothing to refresh, and the call does nothing.
void TfmBaseVDBD::RefreshExplorer(int objectType) {
  if (OnRefreshObjects) {
    OnRefreshObjects(ManagerDatabase(), objectType);
  } else if (ShellHooks().Explorer) {
    if (auto *explorer = qobject_cast<TfmBaseDBExplorer *>(ShellHooks().Explorer()))
      explorer->RefreshObjects(objectType, ManagerDatabase(), true, true, true, false);
  }
}

// Drops in two steps: each object is marked as deleted in its collection, then a single commit
// carries out all the marks. The refresh flag is set before the first check, so it is true on
// every way out.
void TfmBaseVDBD::DropDatabaseObjects(const QStringList &names, int objectType, bool &refresh) {
  refresh = true;
  TManagerDatabase *db = ManagerDatabase();
  if (!db)
    return;
  bool marked = false;
  QStringList markedNames;
  try {
    for (const QString &name : names) {
      // Names without an object in the metadata, or whose object belongs to no collection, are
      // skipped without a message, and the rest go on.
      TMetaNamedItem *object = FindDatabaseObject(objectType, name);
      auto *collection = qobject_cast<TMetaCollection *>(object ? object->Collection() : nullptr);
      if (!collection)
        continue;
      // Comes before the mark, so no editor stays open on an object about to go. One that refuses
      // to close keeps its object out of the drop without stopping the others.
      if (!CloseObjectEditor(name, objectType))
        continue;
      // An exception here ends the whole drop: of A, B and C with B failing, the mark on A is
      // rolled back and C is not reached.
      collection->Delete(collection->IndexOf(object), true);
      marked = true;
      markedNames << name;
    }
  } catch (const Exception &e) {
    // Nothing of it may wait for a later, unrelated commit.
    if (marked)
      db->Rollback();
    RefreshObjectList();
    ShowError(e.Message());
    return;
  }
  if (!marked) {
    RefreshObjectList();
    return;
  }
  try {
    db->Commit();
  } catch (const ETransactionRollback &) {
    // This way out is silent: the marks are taken back and the window's list renewed, but no error
    // is shown and neither the explorer nor other windows are told.
    db->Rollback();
    RefreshObjectList();
    return;
  } catch (const Exception &e) {
    // The commit path rolled the marks back.
    ShowError(e.Message());
  }
  // Also reached after a commit that failed with an error, so both lists show what is really
  // there. The loop below looks each name up again for the same reason and reports only those no
  // longer found.
  RefreshExplorer(objectType);
  RefreshObjectList();
  // The other windows of the database hear of each object that went, as
  // of the explorer's drops.
  if (const auto &tell = ExplorerWindowLinks().PostNeedRefresh)
    for (const QString &name : std::as_const(markedNames))
      if (!FindDatabaseObject(objectType, name))
        tell(name, QString(), QString(), db, this, objectType, objectType);
}

// Returns true only if the dialog was accepted. A relation without a child table, a missing
// dialog, a closed connection and a cancelled dialog all give false and leave the diagram as it
// is.
bool TfmBaseVDBD::EditForeignKey(TvDBDRelation *relation) {
  TvDBDBaseTable *child = relation ? relation->ChildTable() : nullptr;
  const auto &dialog = RelationDialogs().EditForeignKey;
  if (!child || !dialog || !ManagerDatabase() || !ManagerDatabase()->Active())
    return false;
  // Copied before the dialog opens. After it only this name is used, so it does not matter whether
  // the relation or its box is still the same.
  const QString childName = child->Name();
  if (!dialog(ManagerDatabase(), childName, relation->Name()))
    return false;
  RefreshExplorer(1);
  // The relation follows the key as the server has it now (a new name, other
  // columns or another parent).
  RereadTableBoxes(childName);
  return true;
}

// Tells the other windows of a change inside a table: the last argument stays 1, the table, while
// subObjectType says which kind of part changed. Does nothing when no link is installed.
void TfmBaseVDBD::TellTableChanged(const QString &name, int subObjectType) {
  if (const auto &tell = ExplorerWindowLinks().PostNeedRefresh)
    tell(name, QString(), QString(), ManagerDatabase(), this, subObjectType, 1);
}

// Reads the table from the database once and gives the result to its box on every page, so the
// pages cannot end up showing different states of it.
void TfmBaseVDBD::RereadTableBoxes(const QString &name) {
  TvDBDEntityMetadata entity;
  const bool read = ReadObject(vdbdTable, name, entity);
  // The boxes are looked up by name, so an unnamed result must not wipe the name out of them.
  if (read && entity.Name.isEmpty())
    entity.Name = name;
  for (int p = 0; p < FModel->PagesCount(); ++p) {
    TvDBDCustomModelPage *page = FModel->GetPages(p);
    TvDBDBaseTable *box = FModel->BoxByName(page, vdbdTable, name);
    if (!box)
      continue;
    if (read)
      box->SetMetadata(entity);
    // After the metadata, as the relations are to be linked by the new columns and keys. It runs
    // even when the table could not be read; the box then keeps its old metadata.
    FModel->LinkRelations(page);
  }
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
}
