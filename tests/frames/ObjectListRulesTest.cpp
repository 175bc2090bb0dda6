// The rules of the object lists: sort orders on offer, kinds kept shown,
// the order of objects by the locale's case-insensitive keys.

#include "frames/ObjectListRules.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ObjectListRules;

TEST(ObjectListRules, SortOrdersOnOffer) {
  const struct {
    bool Schema;
    int Kinds;
    QList<TObjectSortOrder> Orders;
  } cases[] = {
      {false, 1, {}},
      {false, 0, {}},
      {false, 2, {soByName, soByTypeName}},
      {false, 5, {soByName, soByTypeName}},
      {true, 1, {soBySchemaName, soByNameSchema}},
      {true, 3, {soBySchemaName, soByTypeSchemaName, soByNameSchema, soByTypeNameSchema}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(AvailableSortOrders(c.Schema, c.Kinds), c.Orders) << c.Schema << " " << c.Kinds;
  EXPECT_EQ(SortOrderCaption(AvailableSortOrders(true, 1).first()),
            QStringLiteral("Sort by Schema, Name"));
  EXPECT_EQ(SortOrderCaption(AvailableSortOrders(true, 1).last()),
            QStringLiteral("Sort by Name, Schema"));
  // An order no longer offered becomes the highest one offered.
  EXPECT_EQ(EffectiveSortOrder(soByTypeName, AvailableSortOrders(true, 1)), soBySchemaName);
  EXPECT_EQ(EffectiveSortOrder(soByNameSchema, AvailableSortOrders(true, 1)), soByNameSchema);
  EXPECT_EQ(EffectiveSortOrder(soBySchemaName, AvailableSortOrders(false, 2)), soByName);
}

TEST(ObjectListRules, KindsKeptShown) {
  // A new kind starts shown; an old one keeps its state.
  EXPECT_EQ(ShownKinds({1, 2, 3}, {1, 2}, {2}), QList<bool>({false, true, true}));
  // Nothing shown: the first kind is.
  EXPECT_EQ(ShownKinds({1, 2}, {1, 2}, {}), QList<bool>({true, false}));
  EXPECT_EQ(ShownKinds({}, {1}, {1}), QList<bool>());
}

TEST(ObjectListRules, ObjectsInTheOrderOfTheirKeys) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QCollator c = MakeObjectCollator();
  QLocale::setDefault(QLocale::c());
  struct TObject {
    int Kind;
    const char *Name, *Schema;
  };
  const TObject objects[] = {{1, "zebra", "b"}, {0, "Äpfel", "a"}, {1, "apple", "b"},
                             {0, "Zoo", "a"},   {1, "ZOO", "a"},   {0, "birne", "c"}};
  auto sorted = [&](TObjectSortOrder order) {
    QList<int> idx;
    for (int i = 0; i < 6; ++i)
      idx << i;
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
      const TObject &x = objects[a], &y = objects[b];
      return CompareObjects(MakeSortKey(c, x.Kind, QString::fromUtf8(x.Name),
                                        QString::fromUtf8(x.Schema)),
                            MakeSortKey(c, y.Kind, QString::fromUtf8(y.Name),
                                        QString::fromUtf8(y.Schema)),
                            order) < 0;
    });
    QStringList names;
    for (int i : idx)
      names << QString::fromUtf8(objects[i].Name);
    return names;
  };
  // The locale's rules: "Ä" sorts as "A" ("Äpfel" before "apple", where
  // code points would put it after "zebra"); case ignored.
  EXPECT_EQ(sorted(soByName), QStringList({"Äpfel", "apple", "birne", "zebra", "Zoo", "ZOO"}));
  EXPECT_EQ(sorted(soByTypeName), QStringList({"Äpfel", "birne", "Zoo", "apple", "zebra", "ZOO"}));
  EXPECT_EQ(sorted(soBySchemaName),
            QStringList({"Äpfel", "Zoo", "ZOO", "apple", "zebra", "birne"}));
  EXPECT_EQ(sorted(soByTypeSchemaName),
            QStringList({"Äpfel", "Zoo", "birne", "ZOO", "apple", "zebra"}));
  EXPECT_EQ(CompareObjects(MakeSortKey(c, 0, QStringLiteral("Zoo"), QStringLiteral("a")),
                           MakeSortKey(c, 0, QStringLiteral("zoo"), QStringLiteral("A")),
                           soByNameSchema),
            0);
}
