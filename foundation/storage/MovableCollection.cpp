/*
 * Builds insertion out of TCollection's Add followed by the virtual Move, so an override of Move
 * also sees inserted items.
 */
#include "foundation/storage/MovableCollection.h"

TMovableCollection::TMovableCollection(TCollectionItemClass ItemClass, QObject *parent)
    : TCollection(std::move(ItemClass), parent) {}

TMovableCollection::~TMovableCollection() = default;

TCollectionItem *TMovableCollection::Insert(int Index) {
  TCollectionItem *item = Add();
  const int last = Count() - 1;
  // With three items, Insert(1) adds at 3 and calls Move(3, 1); a negative or too large Index
  // leaves the item last.
  if (Index >= 0 && Index < last)
    Move(last, Index);
  return item;
}

void TMovableCollection::Move(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex == NewIndex)
    return;
  MoveItem(CurIndex, NewIndex);
  Changed(); // the whole collection: bound views refresh
}

std::unique_ptr<TMovableCollectionEnumerator> TMovableCollection::GetEnumerator() {
  return std::make_unique<TMovableCollectionEnumerator>(this);
}

TMovableCollectionEnumerator::TMovableCollectionEnumerator(TMovableCollection *Collection)
    : TCollectionEnumerator(Collection) {}
