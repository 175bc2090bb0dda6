#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>

using namespace cmpfix;

namespace {

TEST(CompareScriptList, KeepsTextsAndTellsPositions) {
  TComparePair p;
  p.source.AddTable("a");
  p.Tables()->MatchItems();
  TdbcCompareItem *item = p.Tables()->GetItem(0);
  TdbcItemScriptList *list = item->GetScript(dSource2Target);
  EXPECT_EQ(list->Add(" \r\n \t", soCreate, spNormal), nullptr);
  list->Add("A", soCreate, spNormal);
  list->Add("B", soAlter, spAfterAll);
  EXPECT_EQ(list->FullText(), "A\r\n\r\nB\r\n\r\n");
  EXPECT_TRUE(list->ScriptPositions().Contains(spNormal));
  EXPECT_TRUE(list->ScriptPositions().Contains(spAfterAll));
  EXPECT_FALSE(list->ScriptPositions().Contains(spBeforeAll));
  list->Insert(0, "  first  ", soDrop, spBeforeAll);
  EXPECT_EQ(list->GetItem(0)->ScriptText(), "  first  "); // statements keep their text

  // a statement of another item is refused
  TdbcCompareItem *other = p.Tables()->AddItem(nullptr, nullptr);
  try {
    list->Add(std::make_unique<TdbcItemScript>(other, "X"));
    FAIL();
  } catch (const EDbComparerError &e) {
    EXPECT_EQ(e.Message(), "AObject.FItem <> FItem");
  }
  EXPECT_EQ(list->Count(), 3);
  list->Add(std::make_unique<TdbcItemScript>(item, "   "));
  EXPECT_EQ(list->Count(), 3);

  TdbcBaseScript final(item);
  final.SetScriptText("\r\n  text \r\n");
  EXPECT_EQ(final.ScriptText(), "text");
}

TEST(CompareScriptList, DropPositionMirrorsTheCreatePosition) {
  TComparePair p;
  p.target.AddTable("gone");
  p.Tables()->MatchItems();
  p.Tables()->Compare(dSource2Target);
  const TdbcItemScript *drop = p.Tables()->GetItem(0)->GetScript(dSource2Target)->GetItem(0);
  EXPECT_EQ(drop->ScriptType(), soDrop);
  EXPECT_EQ(drop->ScriptPostion(), spBeforeAll);
}

} // namespace
