/*
 * Keeps the pages of a diagram, the windows that show them and a linear undo history. A page
 * registers itself in its constructor and unregisters in its destructor, so creating or deleting a
 * page is what changes the page list. The notices of a changed page list or current page are held
 * back while the model is updating, and the outermost EndUpdate sends them. Undo and Redo exchange
 * an entry's stored state with the object's live state, so one list serves both directions, and
 * FUndoListPosition marks the last entry that is still applied.
 */
#include "designer/engine/vDBDClasses.h"
#include "designer/engine/vDBDUpdateBracket.h"

TvDBDDesignView::~TvDBDDesignView() = default;

// Returns the index unchanged so the check can stand inside an argument list and throw before the
// list is touched.
int CheckListIndex(int index, qsizetype count) {
  if (index < 0 || index >= count)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return index;
}

TvDBDCustomModel::TvDBDCustomModel(QObject *AOwner, const OptionsFactory &optionsClass)
    : QObject(AOwner) {
  // The option sets reach their model and pages through these.
  static const bool linked = [] {
    // The initializer of a local static runs once per process, so the first model built sets the
    // links for all later ones.
    TvDBDCustomModelOptions::TDiagramLinks &links = TvDBDCustomModelOptions::DiagramLinks();
    links.ModelOptions = [](TvDBDCustomModel *model) { return model->Options(); };
    links.RefreshObjects = [](TvDBDCustomModelPage *page) { page->RefreshObjects(); };
    return true;
  }();
  Q_UNUSED(linked);
  FOptions = optionsClass ? optionsClass(this) : std::make_unique<TvDBDCustomModelOptions>(this);
  FScreenDpi = ScreenLogicalDpi();
  // The factory need not store the page: the page's constructor registers it with the model, which
  // deletes it later.
  DefaultPageClass = [](TvDBDCustomModel *model, int index) {
    return new TvDBDCustomModelPage(model, index);
  };
}

TvDBDCustomModel::~TvDBDCustomModel() {
  // Set first, so that UnregisterPage picks no new current page and calls no window while the
  // pages are being deleted.
  FDestroying = true;
  ClearUndoList(0);
  // The windows let go of the model while its pages still exist; Clear frees the pages afterwards.
  for (qsizetype i = FDesignWindows.size() - 1; i >= 0; --i)
    FDesignWindows[i]->DetachModel();
  FDesignWindows.clear();
  FAdder.reset();
  Clear();
}

// ---------------------------------------------------------------------------
// Pages

TvDBDCustomModelPage *TvDBDCustomModel::Add() {
  return Insert(-1, DefaultPageClass);
}

TvDBDCustomModelPage *TvDBDCustomModel::Add(const PageFactory &pageClass) {
  return Insert(-1, pageClass);
}

TvDBDCustomModelPage *TvDBDCustomModel::Insert(int index) {
  return Insert(index, DefaultPageClass);
}

TvDBDCustomModelPage *TvDBDCustomModel::Insert(int index, const PageFactory &pageClass) {
  return pageClass(this, index);
}

void TvDBDCustomModel::Delete(int index) {
  delete GetPages(index);
}

// A page that is not in this model is left alone and not deleted.
int TvDBDCustomModel::Remove(TvDBDCustomModelPage *page) {
  const int index = IndexOf(page);
  if (index >= 0)
    delete page;
  return index;
}

// Each deleted page takes itself off the list through UnregisterPage, which is what ends the loop.
// Outside destruction, deleting the current page makes a neighbour current in between.
void TvDBDCustomModel::Clear() {
  while (!FModelPages.isEmpty())
    delete FModelPages.last();
}

void TvDBDCustomModel::Exchange(int index1, int index2) {
  FModelPages.swapItemsAt(CheckListIndex(index1, FModelPages.size()),
                          CheckListIndex(index2, FModelPages.size()));
  PagesSetChanged();
}

void TvDBDCustomModel::Move(int curIndex, int newIndex) {
  FModelPages.move(CheckListIndex(curIndex, FModelPages.size()),
                   CheckListIndex(newIndex, FModelPages.size()));
  PagesSetChanged();
}

QList<QPair<QString, TvDBDCustomModelPage *>> TvDBDCustomModel::GetPageNames() const {
  QList<QPair<QString, TvDBDCustomModelPage *>> names;
  for (TvDBDCustomModelPage *page : FModelPages)
    names.append({page->Name(), page});
  return names;
}

int TvDBDCustomModel::RegisterPage(TvDBDCustomModelPage *page, int index) {
  // An index outside the list, such as the -1 passed by Add, means append. An index equal to the
  // size is valid and also puts the page last.
  if (index < 0 || index > FModelPages.size()) {
    FModelPages.append(page);
    index = int(FModelPages.size()) - 1;
  } else {
    FModelPages.insert(index, page);
  }
  // This runs inside the page's base constructor, so the handler must not count on anything a
  // derived page class sets up.
  if (OnPageAfterRegister)
    OnPageAfterRegister(page);
  PagesSetChanged();
  return index;
}

void TvDBDCustomModel::UnregisterPage(TvDBDCustomModelPage *page) {
  const int index = IndexOf(page);
  if (page == FCurrentPage) {
    if (FDestroying || FModelPages.size() < 2) {
      FCurrentPage = nullptr;
      // The windows showing the last page let it go before it is freed.
      if (!FDestroying)
        for (TvDBDDesignView *window : FDesignWindows)
          window->SetPage(nullptr);
    } else {
      // The next page takes over, or the previous one if the last page goes: of three pages,
      // removing index 0 or index 2 selects index 1. This happens before the removal, while index
      // still fits the list.
      SetCurrentPage(FModelPages.at(index + 1 < FModelPages.size() ? index + 1 : index - 1));
    }
  }
  if (OnPageBeforeUnregister)
    OnPageBeforeUnregister(page);
  if (index >= 0)
    FModelPages.removeAt(index);
  PagesSetChanged();
}

void TvDBDCustomModel::SetCurrentPage(TvDBDCustomModelPage *value) {
  if (value == FCurrentPage)
    return;
  // The old page is deactivated while it is still current, and the new one is activated only after
  // the field has changed. The windows and the handler come last and see the finished switch. A
  // null value leaves no page current.
  if (FCurrentPage)
    FCurrentPage->Deactivate();
  FCurrentPage = value;
  if (FCurrentPage)
    FCurrentPage->Activate();
  for (TvDBDDesignView *window : FDesignWindows)
    window->SetPage(value);
  CurrentPageChanged();
}

void TvDBDCustomModel::PagesSetChanged() {
  if (!FDestroying && !IsUpdating() && OnPagesSetChanged)
    OnPagesSetChanged(this);
}

void TvDBDCustomModel::CurrentPageChanged() {
  if (!FDestroying && !IsUpdating() && OnPageCurrentChanged)
    OnPageCurrentChanged(FCurrentPage);
}

// ---------------------------------------------------------------------------
// Windows, brackets, adder, finding

void TvDBDCustomModel::AddDesignWindow(TvDBDDesignView *window) {
  // A window listed twice would be repainted and switched twice.
  if (!FDesignWindows.contains(window))
    FDesignWindows.append(window);
}

void TvDBDCustomModel::Invalidate() {
  for (TvDBDDesignView *window : FDesignWindows)
    window->WindowInvalidate();
}

void TvDBDCustomModel::EndUpdate() {
  // Only the outermost bracket acts, and a surplus call at zero is ignored. The count must be zero
  // before the loop below, because UpdateAreaRect returns at once while the model is updating.
  if (FUpdating > 0 && --FUpdating == 0 && !FDestroying) {
    // The pages put off measuring what their objects cover while the
    // model was updating (a diagram read from a file, reverse engineering).
    for (int i = 0; i < PagesCount(); ++i)
      GetPages(i)->UpdateAreaRect();
    Invalidate();
    PagesSetChanged();
    CurrentPageChanged();
  }
}

// The model owns the adder. A different old one is freed before ObjAdderDestroyed runs, so that
// handler finds none in place. Setting the same object again frees nothing but still reports a
// change.
void TvDBDCustomModel::SetAdder(QObject *value) {
  if (FAdder && FAdder.get() != value) {
    FAdder.reset();
    if (ObjAdderDestroyed)
      ObjAdderDestroyed(this);
  }
  if (FAdder.get() != value)
    FAdder.reset(value);
  if (ObjAdderChanged)
    ObjAdderChanged(this);
}

bool TvDBDCustomModel::FocusToObject(const QString &aName, bool aCaseSensitive) {
  if (aName.isEmpty())
    return false;
  TvDBDCustomModelPage *foundPage = nullptr;
  // Every page is searched and loses its old selection, even after a match. Each page with a match
  // selects its own object, and foundPage ends as the last of them.
  for (TvDBDCustomModelPage *page : FModelPages) {
    page->UnselectAll();
    if (TvDBDFloatObject *obj = page->FindObject(aName, aCaseSensitive)) {
      obj->SetSelected(true);
      obj->MakeVisible();
      foundPage = page;
    }
  }
  // The current page was just cleared, so a selection on it means it had a match and stays in
  // view. With matches on pages 0 and 3 and page 1 current, page 3 is shown.
  if (foundPage && (!FCurrentPage || FCurrentPage->SelectionCount() == 0))
    SetCurrentPage(foundPage);
  return foundPage != nullptr;
}

// ---------------------------------------------------------------------------
// Undo

void TvDBDCustomModel::AddUndoItem(TvDBDFloatObject *item, bool newObj) {
  // A new step discards everything that could be redone: with five entries and position 2, entries
  // 3 and 4 go and the new one becomes index 3.
  ClearUndoList(FUndoListPosition + 1);
  auto entry = std::make_unique<TUndoRec>();
  item->SaveState(*entry);
  // Before its creation the object was not there, so the stored state says hidden. Undo then hides
  // the object instead of freeing it, and Redo can show it again.
  if (newObj)
    entry->Visible = false;
  // Group 0 marks an entry that is undone alone.
  entry->GroupIdx = FSingleOperation ? FUndoGroupIdx : 0;
  FUndoList.push_back(std::move(entry));
  ++FUndoListPosition;
  if (!FUndoBlocked && OnAddUndoEntry)
    OnAddUndoEntry(this);
}

void TvDBDCustomModel::ObjectChanged(TvDBDFloatObject *sender) {
  if (FUndoBlocked)
    return;
  // A change in a child object is recorded only if its parent has an undo handler.
  if (sender->ParentObj() && !sender->ParentObj()->OnObjectUndoEvent)
    return;
  if (qobject_cast<TvDBDResizeRectObject *>(sender))
    return;
  // A connector and the parts it is drawn with (its line, its label)
  // follow the objects it joins and are not recorded on their own: an undo
  // step of their own would take the line away and leave the connector.
  for (TvDBDFloatObject *o = sender; o; o = o->ParentObj())
    if (qobject_cast<TvDBDConnector *>(o))
      return;
  AddUndoItem(sender, false);
}

void TvDBDCustomModel::SetSingleOperation(bool value) {
  // Only the step from off to on opens a new group; setting true again stays in the running one.
  if (value && !FSingleOperation)
    ++FUndoGroupIdx;
  FSingleOperation = value;
}

void TvDBDCustomModel::ClearUndoList(int aFrom) {
  aFrom = std::max(0, aFrom);
  while (int(FUndoList.size()) > aFrom)
    FUndoList.pop_back();
  // Keeps the position on an existing entry; an emptied list gives -1, which Undo reads as nothing
  // to undo.
  if (FUndoListPosition > int(FUndoList.size()) - 1)
    FUndoListPosition = int(FUndoList.size()) - 1;
}

TvDBDFloatObject *TvDBDCustomModel::FindUndoTarget(const TUndoRec &entry) const {
  // An unnamed entry is found by its pointer, which is compared with the live objects before use.
  // A named one is looked up by class and name, so it does not depend on the old pointer.
  if (entry.PageObjectName.isEmpty())
    // An entry of an object that was freed since reaches nothing.
    return FFloatObjects.IndexOf(entry.PageObject) >= 0 ? entry.PageObject : nullptr;
  for (int i = 0; i < FObjects.Count(); ++i) {
    TvDBDFloatObject *obj = GetObject(i);
    if (obj->ClassName() == entry.PageObjectClassName &&
        obj->UndoLookupName() == entry.PageObjectName)
      return obj;
  }
  return nullptr;
}

void TvDBDCustomModel::ApplyUndoEntry(TUndoRec &entry, TvDBDFloatObject *target) {
  // The live state is saved before the stored one overwrites it, then takes its place in the
  // entry. If the entry holds x = 10 and the object stands at 50, Undo leaves the object at 10 and
  // the entry at 50, ready for Redo.
  TUndoRec fresh;
  target->SaveState(fresh);
  {
    TvDBDUpdateBracket<TvDBDFloatObject> bracket(target);
    target->RestoreState(entry);
  }
  // The group number must survive the exchange, or Redo could not find the entries that belong
  // together.
  fresh.GroupIdx = entry.GroupIdx;
  entry = fresh;
}

int TvDBDCustomModel::Undo() {
  if (FUndoListPosition < 0)
    return 0;
  const quint32 group = FUndoList[size_t(FUndoListPosition)]->GroupIdx;
  int count = 0;
  // Undoes one entry, or a whole run with the same group. With groups 0, 3, 3 and position 2,
  // entries 2 and 1 are undone and the position ends at 0. Entries without a target are passed
  // over and not counted.
  do {
    TUndoRec &entry = *FUndoList[size_t(FUndoListPosition)];
    if (TvDBDFloatObject *target = FindUndoTarget(entry)) {
      ApplyUndoEntry(entry, target);
      ++count;
    }
    --FUndoListPosition;
  } while (group != 0 && FUndoListPosition >= 0 &&
           FUndoList[size_t(FUndoListPosition)]->GroupIdx == group);
  return count;
}

int TvDBDCustomModel::Redo() {
  if (FUndoListPosition >= int(FUndoList.size()) - 1)
    return 0;
  // The position rests on the last applied entry, so the next one is the first to redo.
  ++FUndoListPosition;
  const quint32 group = FUndoList[size_t(FUndoListPosition)]->GroupIdx;
  int count = 0;
  for (;;) {
    TUndoRec &entry = *FUndoList[size_t(FUndoListPosition)];
    if (FFloatObjects.IndexOf(entry.PageObject) >= 0) {
      ApplyUndoEntry(entry, entry.PageObject);
      ++count;
    }
    // Looks one entry ahead, so the position stops on the last entry of the group and not beyond
    // it.
    if (group == 0 || FUndoListPosition + 1 >= int(FUndoList.size()) ||
        FUndoList[size_t(FUndoListPosition) + 1]->GroupIdx != group)
      break;
    ++FUndoListPosition;
  }
  return count;
}
