// The per-dataset sort state: sorted columns by position or name, and the
// map from dataset to its information.

#include "dataview/DataSetInfo.h"

#include "tests/support/MemoryDataSet.h"

#include <gtest/gtest.h>

// Exercises, without a server, the list of sorted columns and the map that ties a dataset to its
// sort information. List items are bound to a field of an open in-memory dataset or only given a
// name, then looked up by position and by name. The map is keyed by the dataset's address and owns
// its entries until Remove passes one back.
TEST(DataSetInfo, SortedColumnsAreFoundByPositionAndByExactName) {
  tessaly::test::MemoryDataSet ds;
  ds.AddColumn(QStringLiteral("id"), ftInteger);
  ds.AddColumn(QStringLiteral("Name"), ftString, 20);
  ds.Open();
  TSortedFieldList list;
  TSortedFieldItem *byField = list.Add(ds.FieldByName(QStringLiteral("Name")), true);
  EXPECT_EQ(byField->FieldIndex(), 1);
  EXPECT_EQ(byField->DataType(), ftString);
  EXPECT_TRUE(byField->Desc());
  TSortedFieldItem *byName = list.Add();
  byName->SetFieldName(QStringLiteral("created"));
  // An item known only by name has no column position, so it reports -1.
  EXPECT_EQ(byName->FieldIndex(), -1);
  EXPECT_EQ(list.IndexOf(1), 0);
  EXPECT_EQ(list.IndexOf(QStringLiteral("created")), 1);
  EXPECT_EQ(list.IndexOf(QStringLiteral("name")), -1);
  // Inserting at the front moves Name from place 0 to 1.
  list.Insert(0)->SetFieldName(QStringLiteral("first"));
  EXPECT_EQ(list.IndexOf(QStringLiteral("Name")), 1);

  TSortedFieldItem copy;
  copy.SetStrDataType(QStringLiteral("int(11)"));
  copy.Assign(*byField);
  EXPECT_EQ(copy.FieldName(), QStringLiteral("Name"));
  EXPECT_TRUE(copy.Desc());
  EXPECT_EQ(copy.StrDataType(), QStringLiteral("int(11)"));
}

TEST(DataSetInfo, TheMapHandsOverWhatItHolds) {
  tessaly::test::MemoryDataSet a, b;
  TDataSetInfoMap map;
  auto info = std::make_unique<TDataSetInfo>();
  info->RecordsTotal = 7;
  map.Put(&a, std::move(info));
  // A null key stores nothing: the count stays 1.
  map.Put(nullptr, std::make_unique<TDataSetInfo>());
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(map.Get(&a)->RecordsTotal, 7);
  EXPECT_EQ(map.Get(&b), nullptr);
  EXPECT_EQ(map.Get(nullptr), nullptr);
  EXPECT_EQ(map.Remove(&b), nullptr);
  EXPECT_EQ(map.Count(), 1);
  std::unique_ptr<TDataSetInfo> taken = map.Remove(&a);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->RecordsTotal, 7);
  EXPECT_EQ(map.Count(), 0);
}
