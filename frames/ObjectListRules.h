#pragma once

// The rules of the object lists that the query builder windows fill with
// a database's objects: which sort orders the list offers, which object
// kinds stay shown when the offered kinds change, and the order of two
// objects by sort keys of the user's locale (case ignored).

#include <QCollator>
#include <QList>
#include <QString>

enum TObjectSortOrder {
  soByTypeName,
  soByName,
  soByTypeNameSchema,
  soByNameSchema,
  soByTypeSchemaName,
  soBySchemaName
};

namespace ObjectListRules {

// The orders offered, in menu order (highest first): for a database with
// schemas 2 to 5 with several kinds, 3 and 5 with one; else 0 and 1 with
// at least two kinds, none with fewer.
QList<TObjectSortOrder> AvailableSortOrders(bool SchemaDatabase, int KindCount);
// The order kept when the menu is rebuilt: the current one when it is
// still offered, else the highest offered one (the current one when none).
TObjectSortOrder EffectiveSortOrder(TObjectSortOrder Current,
                                    const QList<TObjectSortOrder> &Available);
// The menu caption of an order ("Sort by Type, Name", ...).
QString SortOrderCaption(TObjectSortOrder Order);

// Which of the offered kinds are shown after the offer changed: a kind not
// offered before starts shown, one offered before keeps its state; when
// none ends up shown, the first one is.
QList<bool> ShownKinds(const QList<int> &Offered, const QList<int> &PreviouslyOffered,
                       const QList<int> &PreviouslyShown);

// The sort keys of one object: its kind's place among the offered kinds
// and the locale's case-insensitive keys of its name and schema.
struct TObjectSortKey {
  int Kind;
  QCollatorSortKey Name, Schema;
};
// A collator of the user's locale that ignores case.
QCollator MakeObjectCollator();
TObjectSortKey MakeSortKey(const QCollator &Collator, int KindPosition, const QString &Name,
                           const QString &Schema);
// -1, 0 or 1: the keys of the order compared one after the other.
int CompareObjects(const TObjectSortKey &A, const TObjectSortKey &B, TObjectSortOrder Order);

} // namespace ObjectListRules
