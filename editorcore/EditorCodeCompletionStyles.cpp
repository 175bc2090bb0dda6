/*
 * Copies completion styles to one another, to font styles and to analyzer formats, and finds them
 * in a collection by image index. FindByImageIndex answers from a hash that it rebuilds only when
 * a flag says it is out of date. Notify and SetImageIndex lower that flag, so new code that
 * changes an index has to go through the setter.
 */
#include "editorcore/EditorCodeCompletionStyles.h"

TEditorCodeCompletionStyle::TEditorCodeCompletionStyle(TCollection *Collection)
    : TCollectionItem(Collection), FStyle(new TEditorFontStyle(this)) {}

void TEditorCodeCompletionStyle::SetImageIndex(int Value) {
  if (FImageIndex == Value)
    return;
  FImageIndex = Value;
  // a style whose index changes must not be found under the old one
  if (auto *styles = qobject_cast<TEditorCodeCompletionStyles *>(Collection()))
    styles->InvalidateImageIndexMap();
}

void TEditorCodeCompletionStyle::Assign(TPersistent *Source) {
  if (qobject_cast<TSyntaxFormat *>(Source)) {
    FStyle->Assign(Source);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TEditorCodeCompletionStyle::AssignTo(TPersistent *Dest) {
  if (auto *other = qobject_cast<TEditorCodeCompletionStyle *>(Dest)) {
    other->FName = FName;
    // Through the setter, since Dest may sit in a collection whose map still lists it under its
    // old index.
    other->SetImageIndex(FImageIndex);
    other->FEnabled = FEnabled;
    other->FCharCase = FCharCase;
    other->FStyle->Assign(FStyle);
    return;
  }
  if (auto *font = qobject_cast<TEditorFontStyle *>(Dest)) {
    font->Assign(FStyle);
    return;
  }
  if (auto *format = qobject_cast<TSyntaxFormat *>(Dest)) {
    format->SetDisplayNameText(FName);
    format->SetEnabled(FEnabled);
    format->Assign(FStyle);
  }
}

TEditorCodeCompletionStyles::TEditorCodeCompletionStyles(QObject *parent)
    : TCollection(CollectionItemClassOf<TEditorCodeCompletionStyle>(), parent) {
  FImageIndexMap.reserve(64);
}

void TEditorCodeCompletionStyles::Notify(TCollectionItem *Item, TCollectionNotification Action) {
  // The map holds plain pointers to the items, so the flag must drop here or a later lookup could
  // return a removed style.
  FIsImageIndexMapUpdated = false;
  TCollection::Notify(Item, Action);
}

TEditorCodeCompletionStyle *TEditorCodeCompletionStyles::FindByImageIndex(int ImageIndex) {
  if (!FIsImageIndexMapUpdated) {
    FImageIndexMap.clear();
    for (int i = 0; i < Count(); ++i) {
      TEditorCodeCompletionStyle *style = GetItems(i);
      if (!FImageIndexMap.contains(style->ImageIndex()))
        FImageIndexMap.insert(style->ImageIndex(), style);
    }
    FIsImageIndexMapUpdated = true;
  }
  return FImageIndexMap.value(ImageIndex, nullptr);
}

void TEditorCodeCompletionStyles::AddByImageIndex(TEditorCodeCompletionStyles *Source) {
  if (!Source || Source == this)
    return;
  for (int i = 0; i < Source->Count(); ++i) {
    TEditorCodeCompletionStyle *style = Source->GetItems(i);
    // Looked up afresh for each source style: if Source holds two styles with index 200, the first
    // is added and the second is then found and skipped.
    if (!FindByImageIndex(style->ImageIndex()))
      Add()->Assign(style);
  }
}
