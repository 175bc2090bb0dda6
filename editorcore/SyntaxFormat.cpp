/*
 * Copies one style record into another and looks styles up by display name in their collection.
 */
#include "editorcore/SyntaxFormat.h"

#include <algorithm>

TSyntaxFormat::TSyntaxFormat(TCollection *Collection)
    : TCollectionItem(Collection), FFont(new TFont(this)) {}

void TSyntaxFormat::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TSyntaxFormat *>(Source)) {
    FDisplayName = other->FDisplayName;
    FEnabled = other->FEnabled;
    FFormatType = other->FFormatType;
    // Copies the font's contents, not the pointer; a shared pointer would let a change to one
    // style's font show in the other.
    FFont->Assign(other->FFont);
    FBgColor = other->FBgColor;
    FFormatFlags = other->FFormatFlags;
    std::copy(std::begin(other->FBorderType), std::end(other->FBorderType), FBorderType);
    std::copy(std::begin(other->FBorderColor), std::end(other->FBorderColor), FBorderColor);
    FMultiLineBorder = other->FMultiLineBorder;
    return;
  }
  TCollectionItem::Assign(Source);
}

TStylesCollection::TStylesCollection(QObject *parent)
    : TCollection(CollectionItemClassOf<TSyntaxFormat>(), parent) {}

// Lets a derived collection pass its own item class.
TStylesCollection::TStylesCollection(TCollectionItemClass ItemClass, QObject *parent)
    : TCollection(std::move(ItemClass), parent) {}

TSyntaxFormat *TStylesCollection::StyleByName(const QString &Name) const {
  // Items that are not a TSyntaxFormat fail the cast and are skipped.
  for (TCollectionItem *item : *this)
    if (auto *style = qobject_cast<TSyntaxFormat *>(item); style && style->DisplayName() == Name)
      return style;
  return nullptr;
}
