#pragma once

#include "platform/rtl/Classes.h"

#include <memory>

class TMovableCollectionEnumerator;

// A collection whose items can be moved and inserted at a position; the
// settings storages use it to put loaded items back in their stored order.
class TMovableCollection : public TCollection {
  Q_OBJECT
public:
  explicit TMovableCollection(TCollectionItemClass ItemClass, QObject *parent = nullptr);
  ~TMovableCollection() override;

  // Adds a new item at the end and moves it to Index when that is before it.
  TCollectionItem *Insert(int Index) override;
  // Nothing when CurIndex is negative or equal to NewIndex; a NewIndex
  // outside the items raises EListError.
  virtual void Move(int CurIndex, int NewIndex);
  virtual std::unique_ptr<TMovableCollectionEnumerator> GetEnumerator();
};

class TMovableCollectionEnumerator : public TCollectionEnumerator {
public:
  explicit TMovableCollectionEnumerator(TMovableCollection *Collection);
  // The position of the current item; -1 before the first step.
  int Index() const { return FIndex; }
};
