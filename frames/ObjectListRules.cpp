/*
 * Works out the sort orders on offer, the kinds that stay checked and the order of two objects,
 * all from the arguments and without shared state. The numeric values of TObjectSortOrder carry
 * much of the logic: they are compared as ranges and index the tables for captions and key parts,
 * so a change to the enum has to be made here as well.
 */
#include "frames/ObjectListRules.h"

#include "foundation/localization/MessageStrings.h"

#include <QCollator>
#include <QLocale>

namespace ObjectListRules {

QList<TObjectSortOrder> AvailableSortOrders(bool SchemaDatabase, int KindCount) {
  QList<TObjectSortOrder> orders;
  // Counts down so that the highest order comes first, the one EffectiveSortOrder falls back to.
  for (int o = soBySchemaName; o >= soByTypeName; --o) {
    bool available = false;
    if (SchemaDatabase)
      available = KindCount > 1 ? o >= soByTypeNameSchema : (o == soByNameSchema || o == soBySchemaName);
    else
      available = KindCount >= 2 && o <= soByName;
    if (available)
      orders << TObjectSortOrder(o);
  }
  return orders;
}

// Going from soByTypeName to a schema database with several kinds, the offer is 5, 4, 3, 2, which
// lacks 0, so soBySchemaName is taken.
TObjectSortOrder EffectiveSortOrder(TObjectSortOrder Current,
                                    const QList<TObjectSortOrder> &Available) {
  if (Available.isEmpty() || Available.contains(Current))
    return Current;
  return Available.first();
}

QString SortOrderCaption(TObjectSortOrder Order) {
  // Both tables are indexed by the enum value and must keep its order.
  static const char *const ids[] = {"sSortByTypeName",       "sSortByName",
                                    "sSortByTypeNameSchema", "sSortByNameSchema",
                                    "sSortByTypeSchemaName", "sSortBySchemaName"};
  static const char *const texts[] = {"Sort by Type, Name",         "Sort by Name",
                                      "Sort by Type, Name, Schema", "Sort by Name, Schema",
                                      "Sort by Type, Schema, Name", "Sort by Schema, Name"};
  return GetMessageString(QLatin1String(ids[Order]), QLatin1String(texts[Order]));
}

// The result runs parallel to Offered. With 5 and 7 offered now, only 5 before and nothing shown,
// it is false, true.
QList<bool> ShownKinds(const QList<int> &Offered, const QList<int> &PreviouslyOffered,
                       const QList<int> &PreviouslyShown) {
  QList<bool> shown;
  for (int kind : Offered)
    shown << (!PreviouslyOffered.contains(kind) || PreviouslyShown.contains(kind));
  if (!shown.isEmpty() && !shown.contains(true))
    shown[0] = true;
  return shown;
}

QCollator MakeObjectCollator() {
  // The C locale compares code points whatever the case setting says:
  // lists there follow the neutral English rules.
  QLocale locale;
  if (locale.language() == QLocale::C)
    locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator c{locale};
  c.setCaseSensitivity(Qt::CaseInsensitive);
  // Digits are compared as characters, so "T10" comes before "T2".
  c.setNumericMode(false);
  return c;
}

// Keys can be compared only when they come from collators with the same settings, so one collator
// should serve a whole list.
TObjectSortKey MakeSortKey(const QCollator &Collator, int KindPosition, const QString &Name,
                           const QString &Schema) {
  // Made once per object: sorting then compares the keys only.
  return TObjectSortKey{KindPosition, Collator.sortKey(Name), Collator.sortKey(Schema)};
}

int CompareObjects(const TObjectSortKey &A, const TObjectSortKey &B, TObjectSortOrder Order) {
  enum TPart { pKind, pName, pSchema };
  static const QList<TPart> parts[] = {{pKind, pName},          {pName},
                                       {pKind, pName, pSchema}, {pName, pSchema},
                                       {pKind, pSchema, pName}, {pSchema, pName}};
  // The first part that differs decides. Under soByName two objects of different kinds with the
  // same name compare as 0, since the kind is not among the parts.
  for (TPart part : parts[Order]) {
    int c = 0;
    switch (part) {
    case pKind:
      c = A.Kind < B.Kind ? -1 : A.Kind > B.Kind ? 1 : 0;
      break;
    case pName:
      c = A.Name.compare(B.Name);
      break;
    case pSchema:
      c = A.Schema.compare(B.Schema);
      break;
    }
    if (c != 0)
      return c < 0 ? -1 : 1;
  }
  return 0;
}

} // namespace ObjectListRules
