/*
 * Covers partitions in three stages: parsing the clause out of CREATE TABLE text, loading it from
 * a live server, and editing it in the model. Two helpers flatten a parsed layout or a loaded
 * partition list into text, so one string comparison covers a whole table. The parser and keyword
 * tests work on literals alone; the other two load the fixture script into a scratch database and
 * need a server. The loading test makes two passes over the same database, so each pass must put
 * the tables it alters back before it ends.
 */
#include "tests/metadata/MySQLMetaObjectsSupport.h"

using namespace mysqlmeta_test;
using tessaly::test::ScratchDatabase;

namespace {

// The first line is method(expression)/submethod(subexpression), followed by
// name|value|comment|subpartitions for each part. Text without a partition clause therefore comes
// out as just "()/()".
QString LayoutText(const TMyPartitionLayout &l) {
  QStringList out;
  out << QStringLiteral("%1(%2)/%3(%4)").arg(l.Method, l.Expression, l.SubMethod, l.SubExpression);
  for (const TMyPartitionLayout::TPart &p : l.Parts)
    out << QStringLiteral("%1|%2|%3|%4")
               .arg(p.Name, p.Value, p.Comment, p.SubPartitions.join(QLatin1Char(',')));
  return out.join(QLatin1Char('\n'));
}

// Puts the kind in front of the server's own method words, so both can be checked at once:
// "KEY:LINEAR KEY(`id`)/:() x0" is kind KEY with the word LINEAR kept, and no subpartitions. Each
// partition line ends with the name of its table.
QString PartitionsText(const TMyPartitions *parts) {
  QStringList out;
  out << QStringLiteral("%1:%2(%3)/%4:%5(%6) x%7")
             .arg(GetPartitionTypeAsString(parts->PartitionType()), parts->PartitionMethod(),
                  parts->PartitionExpression(), GetPartitionTypeAsString(parts->SubPartitionType()),
                  parts->SubPartitionMethod(), parts->SubPartitionExpression())
             .arg(parts->SubPartitionsCount());
  for (int i = 0; i < parts->Count(); ++i) {
    const TMyPartition *p = parts->GetItems(i);
    QStringList subs;
    for (int s = 0; s < p->SubPartitionsCount(); ++s)
      subs << p->SubPartitions(s);
    out << QStringLiteral("%1|%2|%3|%4|%5")
               .arg(p->Name(), p->Value(), p->Comment(), subs.join(QLatin1Char(',')),
                    p->TableName());
  }
  return out.join(QLatin1Char('\n'));
}

} // namespace

TEST(MySQLMetaPartitions, ReadsThePartitionClauseOfCreateTableTexts) {
  struct Case {
    const char *create;
    const char *layout;
  } cases[] = {
      // MariaDB's form, sub-partitions numbered by the server
      {"CREATE TABLE `t` (\n  `id` int(11) NOT NULL\n) ENGINE=InnoDB\n PARTITION BY RANGE "
       "(year(`d`))\nSUBPARTITION BY HASH (`id`)\nSUBPARTITIONS 2\n(PARTITION `p 1` VALUES LESS "
       "THAN (2021) COMMENT = 'it\\'s \\\\ x, (a)' ENGINE = InnoDB,\n PARTITION `p#max` VALUES "
       "LESS THAN MAXVALUE ENGINE = InnoDB)",
       "RANGE(year(`d`))/HASH(`id`)\np 1|2021|it's \\ x, (a)|p 1sp0,p 1sp1\n"
       "p#max|MAXVALUE||p#maxsp0,p#maxsp1"},
      // MySQL's versioned comment, LIST with named sub-partitions
      {"CREATE TABLE `l` (`k` int) ENGINE=InnoDB\n/*!50100 PARTITION BY LIST (`k`)\n"
       "SUBPARTITION BY KEY (s)\n(PARTITION a VALUES IN (0,2) (SUBPARTITION `s``0` ENGINE = "
       "InnoDB, SUBPARTITION s1 ENGINE = InnoDB),\n PARTITION b VALUES IN (1) COMMENT = 'odd' "
       "(SUBPARTITION s2, SUBPARTITION s3)) */",
       "LIST(`k`)/KEY(s)\na|0,2||s`0,s1\nb|1|odd|s2,s3"},
      // partitions the server numbers itself
      {"CREATE TABLE `h` (`id` int) PARTITION BY LINEAR HASH (`id` * 2)\nPARTITIONS 3",
       "LINEAR HASH(`id` * 2)/()\np0|||\np1|||\np2|||"},
      {"CREATE TABLE `k` (`id` int) PARTITION BY KEY ALGORITHM = 2 (`id`) PARTITIONS 1",
       "KEY(`id`)/()\np0|||"},
      {"CREATE TABLE `c` (`a` int) PARTITION BY RANGE  COLUMNS(`a`,`b`)\n(PARTITION `p0` "
       "VALUES LESS THAN (5,'x''y') ENGINE = InnoDB,\n PARTITION `p1` VALUES LESS THAN "
       "(MAXVALUE,MAXVALUE) ENGINE = InnoDB)",
       "RANGE COLUMNS(`a`,`b`)/()\np0|5,'x''y'||\np1|MAXVALUE,MAXVALUE||"},
      // the words inside names, comments and the column list are no clause
      {"CREATE TABLE `PARTITION BY x` (\n  `a` int COMMENT 'PARTITION BY HASH (a)'\n) "
       "COMMENT='PARTITION BY KEY'",
       "()/()"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(S(LayoutText(ParseMyPartitionClause(QString::fromUtf8(c.create)))), c.layout)
        << c.create;
}

// The lookup ignores letter case and doubled spaces, and drops COLUMNS. KEY and LINEAR KEY share
// one kind, so the kind alone can't give back the word LINEAR; an unknown method such as
// SYSTEM_TIME counts as not partitioned.
TEST(MySQLMetaPartitions, KindsAndTheirKeywords) {
  const std::pair<const char *, TMyPartitionType> methods[] = {
      {"RANGE", mptRange},  {"range columns", mptRange},
      {"LIST", mptList},    {"LIST COLUMNS", mptList},
      {"HASH", mptHash},    {"LINEAR  HASH", mptLinearHash},
      {"KEY", mptKey},      {"LINEAR KEY", mptKey},
      {"", mptNoPartition}, {"SYSTEM_TIME", mptNoPartition}};
  for (const auto &[text, type] : methods)
    EXPECT_EQ(GetPartitionTypeByString(text), type) << text;
  EXPECT_EQ(S(GetPartitionTypeAsString(mptLinearHash)), "LINEAR HASH");
  EXPECT_EQ(S(GetPartitionTypeAsString(mptNoPartition)), "");
  // RANGE and LIST are the kinds whose partitions carry a VALUES clause.
  EXPECT_TRUE(IsRangeOrListPartitionType(mptRange));
  EXPECT_TRUE(IsRangeOrListPartitionType(mptList));
  EXPECT_FALSE(IsRangeOrListPartitionType(mptKey));
}

TEST(MySQLMetaPartitions, LoadsPartitionedTablesAlikeOnBothPaths) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  LoadFixture(scratch, QStringLiteral("mysqlmeta_partitions.sql"));
  // A failed ASSERT inside LoadFixture leaves only that helper, so the test has to stop by itself
  // here.
  if (HasFatalFailure())
    return;
  // One expected text serves both ways of loading. The order matters: expected[4] is used further
  // down as the entry of `rng #1`.
  const std::pair<const char *, const char *> expected[] = {
      {"cols", "RANGE:RANGE COLUMNS(`a`,`b`)/:() x0\n"
               "p0|5,'x''y'|||cols\np1|MAXVALUE,MAXVALUE|||cols"},
      {"hashed", "HASH:HASH(`id` * 2)/:() x0\np0||||hashed\np1||||hashed\np2||||hashed"},
      {"linear key", "KEY:LINEAR KEY(`id`)/:() x0\np0||||linear key\np1||||linear key"},
      {"plain", ":()/:() x0"},
      {"rng #1", "RANGE:RANGE(year(`d`))/HASH:HASH(`id`) x2\n"
                 "p 2020|2021|it's \\ 2020, (a)|p 2020sp0,p 2020sp1|rng #1\n"
                 "p#max|MAXVALUE|the rest|p#maxsp0,p#maxsp1|rng #1"},
      {"список", "LIST:LIST(`k`)/KEY:KEY(`s`) x2\n"
                 "чёт|0,2,4||s0,s`1|список\nнечет|1,3,5|odd|s2,s3|список"},
  };
  for (bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "INFORMATION_SCHEMA" : "SHOW");
    // A new model for each pass, so nothing read by the other path can satisfy the checks.
    auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Tables, useIS);
    ASSERT_EQ(db->Tables()->Count(), int(std::size(expected)));
    for (const auto &[name, text] : expected) {
      TMyTable *table = db->Tables()->FindByName(QString::fromUtf8(name));
      ASSERT_NE(table, nullptr) << name;
      EXPECT_FALSE(table->Broken()) << S(table->BrokenReason());
      EXPECT_EQ(S(PartitionsText(table->Partitions())), text) << name;
      EXPECT_EQ(table->Partitions()->GetTable(), table);
      // Filling the partitions during a refresh must not count as an edit of the table.
      EXPECT_FALSE(table->Modified()) << name;
    }
    // The collection refreshes by itself as well, keeping its partitions.
    TMyTable *range = db->Tables()->FindByName("rng #1");
    // Kept to see after the refresh whether the entry is still the same object.
    TMyPartition *first = range->Partitions()->GetItems(0);
    ASSERT_EQ(S(PartitionsText(range->Partitions())), expected[4].second);
    // Splits `p#max` in two. The new `p#max` is given no comment, which is why "the rest" is gone
    // from the text expected below.
    ASSERT_EQ(S(scratch.Exec("ALTER TABLE `rng #1` REORGANIZE PARTITION `p#max` INTO "
                             "(PARTITION `p 2030` VALUES LESS THAN (2031) COMMENT 'next', "
                             "PARTITION `p#max` VALUES LESS THAN MAXVALUE)")),
              "");
    range->Partitions()->Refresh();
    // The refresh updates a partition that still exists in place instead of replacing its object.
    EXPECT_EQ(range->Partitions()->GetItems(0), first);
    EXPECT_EQ(S(PartitionsText(range->Partitions())),
              "RANGE:RANGE(year(`d`))/HASH:HASH(`id`) x2\n"
              "p 2020|2021|it's \\ 2020, (a)|p 2020sp0,p 2020sp1|rng #1\n"
              "p 2030|2031|next|p 2030sp0,p 2030sp1|rng #1\n"
              "p#max|MAXVALUE||p#maxsp0,p#maxsp1|rng #1");
    EXPECT_FALSE(range->Modified());
    // Merges the two back and restores the comment, so the second pass finds `rng #1` as the
    // fixture made it.
    ASSERT_EQ(S(scratch.Exec("ALTER TABLE `rng #1` REORGANIZE PARTITION `p 2030`, `p#max` INTO "
                             "(PARTITION `p#max` VALUES LESS THAN MAXVALUE COMMENT 'the rest')")),
              "");
    // A table whose partitioning was removed has none after its refresh.
    ASSERT_EQ(S(scratch.Exec("ALTER TABLE `hashed` REMOVE PARTITIONING")), "");
    db->Tables()->FindByName("hashed")->Refresh();
    EXPECT_EQ(S(PartitionsText(db->Tables()->FindByName("hashed")->Partitions())), ":()/:() x0");
    // Brings back the three partitions p0 to p2 for the second pass.
    ASSERT_EQ(S(scratch.Exec("ALTER TABLE `hashed` PARTITION BY HASH (`id` * 2) PARTITIONS 3")),
              "");
  }
}

// Nothing is committed here; the edits live only in the model, and the tables on the server stay
// as loaded.
TEST(MySQLMetaPartitions, EditsRecordModificationsOfTheTable) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  LoadFixture(scratch, QStringLiteral("mysqlmeta_partitions.sql"));
  if (HasFatalFailure())
    return;
  auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Tables, false);
  TMyTable *hashed = db->Tables()->FindByName("hashed");
  TMyPartitions *parts = hashed->Partitions();
  ASSERT_EQ(parts->Count(), 3);
  // coalescing keeps at least one partition and removes at least one
  EXPECT_FALSE(parts->Coalesce(0));
  // Taking 3 of 3 partitions would leave none. A refused request must also leave the table
  // unmodified, while 2 of 3 is accepted because one remains.
  EXPECT_FALSE(parts->Coalesce(3));
  EXPECT_FALSE(hashed->Modified());
  EXPECT_TRUE(parts->Coalesce(2));
  EXPECT_EQ(parts->CoalesceCount(), 2);
  EXPECT_TRUE(hashed->Modified());
  hashed->Rollback();
  EXPECT_FALSE(hashed->Modified());

  // An edited partition keeps its old values for a rollback.
  TMyTable *range = db->Tables()->FindByName("rng #1");
  // The partition is called `p 2020`; the lookup by name ignores letter case.
  TMyPartition *p = range->Partitions()->FindByName("P 2020");
  ASSERT_NE(p, nullptr);
  p->SetValue("2022");
  p->SetComment("changed");
  // The index counts from 0, so this renames the second subpartition, p 2020sp1.
  p->SetSubPartitions(1, "renamed");
  EXPECT_TRUE(p->Modified());
  EXPECT_EQ(S(p->SubPartitions(1)), "renamed");
  // Rolling back the partition alone restores its value, comment and subpartition name together.
  p->Rollback();
  EXPECT_EQ(S(p->Value()), "2021");
  EXPECT_EQ(S(p->Comment()), "it's \\ 2020, (a)");
  EXPECT_EQ(S(p->SubPartitions(1)), "p 2020sp1");

  // A partition added outside a refresh is a pending creation of the table.
  TMyPartition *added = range->Partitions()->Add();
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->IsNew());
  EXPECT_EQ(range->Partitions()->Last(), added);
  EXPECT_TRUE(range->Modified());
  // The table's rollback also takes the pending partition out again, leaving the two that were
  // loaded.
  range->Rollback();
  EXPECT_EQ(range->Partitions()->Count(), 2);
  // the kind replaces the server's method words
  TMyTable *linear = db->Tables()->FindByName("linear key");
  // The loaded words were LINEAR KEY; setting the kind must leave no LINEAR behind.
  linear->Partitions()->SetPartitionType(mptHash);
  EXPECT_EQ(S(linear->Partitions()->PartitionMethod()), "HASH");
  EXPECT_TRUE(linear->Modified());
}
