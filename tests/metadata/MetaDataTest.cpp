/*
 * Shows that the extraction settings own what callers hand over. The lists are filled, passed to a
 * setter or copied, then changed at the source, and the stored side is expected to stay as it was.
 * The second test also fixes the defaults of a fresh extractor and the sorting of its table list.
 */
#include "metadata/MetaData.h"

#include <gtest/gtest.h>

namespace {

class TListExtractor : public TMetaData {
public:
  void Extract(TStream *) override {}

protected:
  bool OpenNextBlock(TDataSet *, const QString &, int, const QStringList &) override {
    return false;
  }
};

TEST(DataTables, AddFindAndCopy) {
  TDataTables tables;
  TDataTable *a = tables.Add(QStringLiteral("orders"), {QStringLiteral("id")}, 10, 5);
  tables.Add(QStringLiteral("Orders"));
  // The second name differs from the first in case alone and still becomes an entry of its own, at
  // index 1.
  EXPECT_EQ(tables.Count(), 2);
  EXPECT_EQ(tables.FindDataTable(QStringLiteral("orders")), a);
  EXPECT_EQ(tables.IndexOf(QStringLiteral("Orders")), 1); // names are exact
  EXPECT_EQ(tables.FindDataTable(QStringLiteral("ORDERS")), nullptr);
  // With two entries the valid indexes are 0 and 1; the index just past the end gives null.
  EXPECT_EQ(tables.GetItems(2), nullptr);
  a->SetExtracted(true);
  TDataTables copy(tables);
  // Renamed after the copy was made, so "orders" in the copy shows that the items were duplicated,
  // not shared.
  a->SetName(QStringLiteral("changed"));
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetItems(0)->Name(), QStringLiteral("orders"));
  EXPECT_EQ(copy.GetItems(0)->FieldList(), QStringList{QStringLiteral("id")});
  EXPECT_EQ(copy.GetItems(0)->StartRow(), 10);
  EXPECT_EQ(copy.GetItems(0)->RowCount(), 5);
  EXPECT_TRUE(copy.GetItems(0)->Extracted());
  copy.Delete(0);
  EXPECT_EQ(copy.Count(), 1);
  EXPECT_EQ(tables.Count(), 2);
}

TEST(MetaData, ListsAreCopiedAndTheTableListSorted) {
  TListExtractor x;
  EXPECT_EQ(x.ScriptType(), dstMy);
  EXPECT_EQ(x.RecordBlockSize(), 500);
  EXPECT_TRUE(x.QuoteIdentifiers());
  EXPECT_TRUE(x.InsertComments());
  EXPECT_EQ(x.OutputCharset(), ctUndefined);
  TStringList tables(
      QStringList{QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("mid")});
  x.SetTableList(&tables);
  // Added after the setter ran: the extractor still counts 3, in the order alpha, mid, zeta.
  tables.Add(QStringLiteral("later"));
  EXPECT_EQ(x.TableList()->Count(), 3);
  EXPECT_EQ(x.TableList()->Strings(0), QStringLiteral("alpha"));
  EXPECT_EQ(x.TableList()->Strings(2), QStringLiteral("zeta"));
  TStringList renames(QStringList{QStringLiteral("zeta=omega")});
  x.SetRenameTables(&renames);
  renames.Clear();
  EXPECT_EQ(x.RenameTables()->Values(QStringLiteral("zeta")), QStringLiteral("omega"));
  TStringList limits(QStringList{QStringLiteral("alpha=10")});
  x.SetLimitList(&limits);
  TStringList wheres(QStringList{QStringLiteral("alpha=id > 3")});
  x.SetWhereList(&wheres);
  EXPECT_EQ(x.LimitList()->Values(QStringLiteral("alpha")), QStringLiteral("10"));
  EXPECT_EQ(x.WhereList()->Values(QStringLiteral("alpha")), QStringLiteral("id > 3"));
  TDataTables data;
  data.Add(QStringLiteral("alpha"));
  x.SetDataTables(data);
  data.Clear();
  EXPECT_EQ(x.DataTables()->Count(), 1);
  EXPECT_EQ(x.ManagerDatabase(), nullptr);
}

} // namespace
