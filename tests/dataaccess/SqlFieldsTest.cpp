/*
 * Checks the two lists that describe a query's columns and indexes. TSqlFields hands out a
 * description for each added column, makes its alias unique and finds it again by name, alias or
 * field object; the caller sets Used on a description, and that flag changes later aliases and
 * searches. TSqlIndices gathers columns under an index name and picks the best index for a column.
 * No database is needed, since the entries are added by hand.
 */
#include "dataaccess/dataset/SqlFields.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Only a null alias falls back to the field name; an empty but non-null one is passed on as it is.
PFieldDesc addColumn(TSqlFields &fields, const QString &table, const QString &field,
                     const QString &alias = QString()) {
  return fields.Add(table, field, alias.isNull() ? field : alias, "int(11)", ftInteger, 11, 0,
                    atNone, true, false, QString(), btInternal);
}

} // namespace

TEST(SqlFields, UnnamedAndRepeatedAliasesBecomeUnique) {
  TSqlFields fields;
  PFieldDesc a = fields.Add("", "", "", "", ftInteger, 0, 0, atNone, true, false, "", btInternal);
  EXPECT_EQ(a->Alias, "field_1");
  // Used is set by the caller, not by Add. Without this line the next unnamed column would not
  // have to avoid field_1.
  a->Used = true;
  PFieldDesc b = fields.Add("", "", "", "", ftInteger, 0, 0, atNone, true, false, "", btInternal);
  EXPECT_EQ(b->Alias, "field_2");
  b->Used = true;
  PFieldDesc id = addColumn(fields, "t1", "id");
  EXPECT_EQ(id->Alias, "id"); // unused descriptions do not count
  id->Used = true;
  EXPECT_EQ(addColumn(fields, "t2", "id")->Alias, "id_1");
  // Aliases clash without regard to case, so ID collides with the used id. The suffix is 1 again
  // because the id_1 from the line above was never marked as used.
  EXPECT_EQ(addColumn(fields, "t2", "ID")->Alias, "ID_1");
}

// The same default text is passed twice; with atAutoInc it is dropped and comes back as an empty
// string.
TEST(SqlFields, DefaultIsKeptOnlyWithoutAutoType) {
  TSqlFields fields;
  EXPECT_EQ(fields.Add("t", "a", "a", "int", ftInteger, 0, 0, atNone, true, false, "5", btInternal)
                ->Default,
            "5");
  EXPECT_EQ(
      fields.Add("t", "b", "b", "int", ftInteger, 0, 0, atAutoInc, false, false, "5", btInternal)
          ->Default,
      "");
}

TEST(SqlFields, FindsByNameAliasAndField) {
  TSqlFields fields;
  PFieldDesc a1 = addColumn(fields, "t1", "Name");
  PFieldDesc a2 = addColumn(fields, "t2", "name");
  PFieldDesc a3 = addColumn(fields, "t2", "NAME");
  // case-sensitive: exact match from the end
  EXPECT_EQ(fields.FindByName("", "Name", true), a1);
  // Table t2 holds only the spellings name and NAME, and with true neither matches.
  EXPECT_EQ(fields.FindByName("t2", "Name", true), nullptr);
  // case-insensitive: an exact match wins, else the lowest position
  EXPECT_EQ(fields.FindByName("", "name", false), a2);
  // No spelling is exact here, so a2 at position 1 wins over a3 at position 2. The table name is
  // matched without regard to case as well.
  EXPECT_EQ(fields.FindByName("T2", "nAmE", false), a2);
  EXPECT_EQ(fields.FindByName("T1", "nAmE", false), a1);
  EXPECT_EQ(fields.FindByName("t3", "name", false), nullptr);
  // alias search: upper-cased; a used match wins, else the last match
  EXPECT_EQ(fields.FindByAlias("name", false), a3);
  a2->Used = true;
  EXPECT_EQ(fields.FindByAlias("name", false), a2);
  // With true the used a2 is passed over: the text becomes NAME, and only the alias of a3 is
  // spelled that way.
  EXPECT_EQ(fields.FindByAlias("name", true), a3);
  // This pointer serves only as an identity. No TField lives at the address, so AddField and
  // FindByField may store and compare it but must not dereference it.
  auto *field = reinterpret_cast<TField *>(0x1000);
  TZFieldInfo info{field, "Calc", ftWideString, 20, 8, 0, true, true};
  PFieldDesc c = fields.AddField(info);
  EXPECT_EQ(c->Field, "Calc");
  EXPECT_EQ(c->Alias, "Calc");
  EXPECT_EQ(c->Length, 20);
  // Both flags in info are true, yet IsNull comes out false while ReadOnly comes out true.
  EXPECT_FALSE(c->IsNull);
  EXPECT_TRUE(c->ReadOnly);
  EXPECT_EQ(fields.FindByField(field), c);
  // A null field finds nothing, although a1 to a3 were added without a field object.
  EXPECT_EQ(fields.FindByField(nullptr), nullptr);
}

TEST(SqlFields, AddDescCopiesEveryPart) {
  TSqlFields source, target;
  PFieldDesc s = source.Add("t", "d", "dd", "decimal(10,2)", ftFMTBcd, 10, 2, atNone, true, true,
                            "1.50", btInternal, fiEnum, 10);
  // Index and TableAlias are not among the arguments of Add, so they are set afterwards to show
  // that AddDesc copies them too.
  s->Index = 3;
  s->TableAlias = "x";
  PFieldDesc t = target.AddDesc(s);
  EXPECT_EQ(t->Table, "t");
  EXPECT_EQ(t->Alias, "dd");
  EXPECT_EQ(t->TypeName, "decimal(10,2)");
  EXPECT_EQ(t->Decimals, 2);
  EXPECT_EQ(t->Precision, 10);
  EXPECT_EQ(t->Default, "1.50");
  EXPECT_EQ(t->ExtraInfo, fiEnum);
  EXPECT_EQ(t->Index, 3);
  EXPECT_EQ(t->TableAlias, "x");
  EXPECT_TRUE(t->ReadOnly);
  try {
    // Positions start at 0, so in a list of one entry 1 is the first invalid position.
    target.GetItem(1);
    ADD_FAILURE();
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), "List Index Error at 1");
  }
}

// Thirty calls with the same index and table name extend one entry. It keeps the first 25 columns,
// c0 to c24, and drops the other five without an error.
TEST(SqlIndices, CollectsColumnsOfOneIndexAndKeepsTwentyFive) {
  TSqlIndices indices;
  for (int i = 0; i < 30; ++i)
    indices.AddIndex("ix", "t", QString("c%1").arg(i), ktIndex, stAscending);
  ASSERT_EQ(indices.Count(), 1);
  EXPECT_EQ(indices[0]->FieldCount, 25);
  EXPECT_EQ(indices[0]->Fields[24], "c24");
  // Both comma and semicolon separate columns, but not inside quotes, so a,b stays one name.
  // Quotes are removed, a doubled quote becomes a single one, and blank or empty parts add no
  // column.
  PIndexDesc multi = indices.AddIndex("k", "t", " `a,b` ; \"c\"\"d\" ,e,, ", ktUnique, stNone);
  ASSERT_EQ(multi->FieldCount, 3);
  EXPECT_EQ(multi->Fields[0], "a,b");
  EXPECT_EQ(multi->Fields[1], "c\"d");
  EXPECT_EQ(multi->Fields[2], "e");
  EXPECT_EQ(indices.FindByName("K"), multi);
}

// A primary key beats a unique one and a unique one beats a plain index, whatever their order in
// the list. Column b is in i1, u1 and PRIMARY, so PRIMARY is found.
TEST(SqlIndices, FieldLookupPrefersTheStrongestKey) {
  TSqlIndices indices;
  PIndexDesc plain = indices.AddIndex("i1", "t", "a,b", ktIndex, stAscending);
  PIndexDesc unique = indices.AddIndex("u1", "T", "b", ktUnique, stAscending);
  PIndexDesc primary = indices.AddIndex("PRIMARY", "t", "c,b", ktPrimary, stAscending);
  indices.AddIndex("u2", "t", "c", ktUnique, stAscending);
  EXPECT_EQ(indices.FindByField("t", "A"), plain);
  EXPECT_EQ(indices.FindByField("t", "b"), primary);
  EXPECT_EQ(indices.FindByField("t", "c"), primary);
  EXPECT_EQ(indices.FindByField("other", "b"), nullptr);
  // Position 2 is PRIMARY. With it gone, u1 is the strongest index left on b, although i1 was
  // added earlier.
  indices.Delete(2);
  EXPECT_EQ(indices.FindByField("t", "b"), unique);
}
