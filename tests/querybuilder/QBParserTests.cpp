/*
 * Parses short SQL statements through TParsed and checks the model that comes out: tables with
 * their fields, joins, condition trees, grouping, ordering, and the recorded errors. The QBParser
 * tests only read the result of a parse, while the QBModel tests mostly change or query the model
 * afterwards and check that aliases, positions and references in other clauses follow. Where a
 * list is indexed, an ASSERT on its size or on the absence of errors often comes first, so a wrong
 * parse ends the test there.
 */
#include "QBTestSupport.h"

#include <gtest/gtest.h>

using qbtest::TParsed;

namespace {

// Names come in list order, so comparing the result with a QStringList checks the order as well. T
// must not be null.
QStringList FieldNames(TQBTableDef *T) {
  QStringList names;
  for (int i = 0; i < T->FieldDefs()->Count(); ++i)
    names << T->FieldDefs()->Items(i)->Name();
  return names;
}

} // namespace

TEST(QBParser, SelectListBelongsToItsTables) {
  {
    TParsed<> q(QStringLiteral("SELECT a, b FROM t"));
    ASSERT_TRUE(q.Errors.isEmpty());
    ASSERT_EQ(q.Tables()->Count(), 1);
    EXPECT_EQ(q.Tables()->Items(0)->Name(), QStringLiteral("t"));
    EXPECT_EQ(FieldNames(q.Tables()->Items(0)), (QStringList{"a", "b"}));
    EXPECT_EQ(q.P()->State(), ssEnd);
  }
  {
    TParsed<> q(QStringLiteral("SELECT * FROM t"));
    ASSERT_EQ(q.Tables()->Count(), 1);
    // The star leaves the table's field list empty instead of adding a field named "*"; COUNT(*)
    // in AliasesOfSelectItems differs, as its star is an argument.
    EXPECT_EQ(q.Tables()->Items(0)->FieldDefs()->Count(), 0);
  }
  {
    TParsed<> q(QStringLiteral("SELECT t1.a FROM tab t1"));
    TQBTableDef *t = q.Tables()->FindByAlias(QStringLiteral("t1"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Name(), QStringLiteral("tab"));
    EXPECT_EQ(FieldNames(t), QStringList{"a"});
  }
}

// A join definition holds one pair of fields. An ON clause with two comparisons therefore gives
// two definitions that repeat the same tables and the same join kind.
TEST(QBParser, JoinConditionsBecomeJoinDefinitions) {
  TParsed<> q(QStringLiteral("SELECT a.x FROM a LEFT OUTER JOIN b ON a.id = b.aid AND a.x = b.x"));
  ASSERT_TRUE(q.Errors.isEmpty()) << q.Errors.front().Message.toStdString();
  TQBJoinDefs *joins = q.P()->JoinDefs();
  ASSERT_EQ(joins->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(joins->Items(i)->Kind(), qbjLOuterJoin);
    EXPECT_EQ(joins->Items(i)->TableLeft(), QStringLiteral("a"));
    EXPECT_EQ(joins->Items(i)->TableRight(), QStringLiteral("b"));
  }
  EXPECT_EQ(joins->Items(0)->FieldRightName(), QStringLiteral("aid"));

  TParsed<> r(QStringLiteral("SELECT * FROM a JOIN b ON b.aid = a.id"));
  ASSERT_EQ(r.P()->JoinDefs()->Count(), 1);
  TQBJoinDef *j = r.P()->JoinDefs()->Items(0);
  // The sides follow the order of the tables in FROM, not the order in the comparison: "b.aid =
  // a.id" is stored as a.id on the left, and ReverseFields remembers that it was typed the other
  // way round.
  EXPECT_EQ(j->TableLeft(), QStringLiteral("a"));
  EXPECT_EQ(j->FieldLeftName(), QStringLiteral("id"));
  EXPECT_TRUE(j->ReverseFields());
}

// An item with no alias gets a generated one, numbered among the generated names and not by its
// position: COUNT(*) is the third item but becomes FIELD_1.
TEST(QBParser, AliasesOfSelectItems) {
  TParsed<> q(QStringLiteral("SELECT t.a AS x, t.b y, COUNT(*), SUM(a + b) total FROM t"));
  ASSERT_TRUE(q.Errors.isEmpty());
  QStringList aliases;
  for (int i = 0; i < q.Tables()->FieldCount(); ++i)
    aliases << q.Tables()->GetFieldDefs(i)->Alias();
  EXPECT_EQ(aliases, (QStringList{"x", "y", "FIELD_1", "total"}));
  TQBFieldDef *count = q.Tables()->GetFieldDefs(2);
  EXPECT_EQ(count->Kind(), fkFunction);
  ASSERT_EQ(count->Arguments()->Count(), 1);
  EXPECT_EQ(count->Arguments()->Items(0)->Name(), QStringLiteral("*"));
  // An expression inside a function is one argument that keeps its text, not one argument for each
  // column.
  EXPECT_EQ(q.Tables()->GetFieldDefs(3)->Arguments()->Items(0)->Name(), QStringLiteral("a + b"));
}

TEST(QBParser, ConditionTrees) {
  {
    TParsed<> q(QStringLiteral("SELECT * FROM t WHERE a = 1 OR b = 2 AND c = 3"));
    TQBCriterions *w = q.P()->WhereItems();
    // AND binds tighter than OR, so the top list is "any of" with two entries: a = 1, and a group
    // that holds b = 2 and c = 3 as "all of".
    EXPECT_EQ(w->Filter(), cfAny);
    ASSERT_EQ(w->Count(), 2);
    EXPECT_EQ(w->Items(0)->LeftSide()->Name(), QStringLiteral("a"));
    EXPECT_EQ(w->Items(1)->SubItems()->Filter(), cfAll);
    EXPECT_EQ(w->Items(1)->SubItems()->Count(), 2);
  }
  {
    TParsed<> q(QStringLiteral("SELECT * FROM t WHERE a = 1 AND b = 2 AND c = 3"));
    // Conditions joined by the same connective stay side by side in one list; no nested groups
    // arise.
    EXPECT_EQ(q.P()->WhereItems()->Filter(), cfAll);
    EXPECT_EQ(q.P()->WhereItems()->Count(), 3);
  }
  {
    TParsed<> q(QStringLiteral("SELECT * FROM t WHERE NOT (a = 1 OR b = 2)"));
    // NOT before a bracketed OR needs no extra level: "none of" on the outer list says the same,
    // and the two conditions sit directly in it.
    EXPECT_EQ(q.P()->WhereItems()->Filter(), cfNone);
    EXPECT_EQ(q.P()->WhereItems()->Count(), 2);
  }
  // RightCount is the number of operands after the operator. BETWEEN has two without its AND, IN
  // has one for each list entry, and IS NOT NULL has none because the whole phrase is the
  // operator.
  struct Case {
    const char *Where;
    const char *Operator;
    int RightCount;
  } cases[] = {
      {"x BETWEEN 1 AND 5", "BETWEEN", 2}, {"x NOT IN (1, 2, 3)", "NOT IN", 3},
      {"x IS NOT NULL", "IS NOT NULL", 0}, {"x LIKE 'a%'", "LIKE", 1},
      {"x NOT LIKE 'a%'", "NOT LIKE", 1},  {"x >= 2", ">=", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Where);
    TParsed<> q(QStringLiteral("SELECT * FROM t WHERE ") + QString::fromUtf8(c.Where));
    ASSERT_TRUE(q.Errors.isEmpty()) << q.Errors.front().Message.toStdString();
    ASSERT_EQ(q.P()->WhereItems()->Count(), 1);
    TQBCriterion *cr = q.P()->WhereItems()->Items(0);
    EXPECT_EQ(cr->Operator(), QString::fromUtf8(c.Operator));
    EXPECT_EQ(cr->RightSide()->Count(), c.RightCount);
  }
  TParsed<> b(QStringLiteral("SELECT * FROM t WHERE (a + b) > 5"));
  ASSERT_EQ(b.P()->WhereItems()->Count(), 1);
  // Brackets around arithmetic belong to the left side and must not be taken for a group of
  // conditions.
  EXPECT_EQ(b.P()->WhereItems()->Items(0)->LeftSide()->Name(), QStringLiteral("(a + b)"));
  EXPECT_EQ(b.P()->WhereItems()->Items(0)->Operator(), QStringLiteral(">"));
}

TEST(QBParser, ErrorsWithCodesAndPositions) {
  // Lines and positions count from 1: in "SELECT a INTO x FROM t" the x is the 15th character. A
  // null Message leaves the wording unchecked, and an empty Token stands for the end of the text,
  // one place after the last character.
  struct Case {
    const char *Text;
    bool OnlySelect;
    int Code;
    const char *Token;
    int LineNo, LinePos;
    const char *Message;
  } cases[] = {
      {"SELECT a INTO x FROM t", false, 1, "x", 1, 15,
       "Invalid token 'x' at position 15 of line 1."},
      {"SELECT a FROM t FOR UPDATE", false, 1, "FOR", 1, 17,
       "Invalid token 'FOR' at position 17 of line 1."},
      {"INSERT INTO t VALUES (1)", true, 8, "INSERT", 1, 1, nullptr},
      // Where the mode is off, the word the statement cannot take is named.
      {"INSERT IGNORE INTO t VALUES (1)", false, 1, "IGNORE", 1, 8,
       "Invalid token 'IGNORE' at position 8 of line 1."},
      {"SELECT *\r\nFROM t\r\nWHERE a = 1)", false, 1, ")", 3, 12, nullptr},
      {"SELECT a, ORDER FROM t", false, 6, "ORDER", 1, 11, "General parsing error"},
      {"SELECT a FROM t WHERE AND a = 1", false, 1, "AND", 1, 23, nullptr},
      {"SELECT a FROM t WHERE a = 'x", false, 1, "'", 1, 27, nullptr},
      {"SELECT (a", false, 2, "", 1, 10, "Unexpected end of statement."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    TParsed<> q(QString::fromUtf8(c.Text), c.OnlySelect);
    // One faulty text gives exactly one error; the parser does not go on to report faults that
    // follow from the first.
    ASSERT_EQ(q.Errors.size(), 1);
    EXPECT_FALSE(q.P()->Success());
    EXPECT_EQ(q.P()->LastError().Code, c.Code);
    EXPECT_EQ(q.Errors[0].Token, QString::fromUtf8(c.Token));
    EXPECT_EQ(q.Errors[0].LineNo, c.LineNo);
    EXPECT_EQ(q.Errors[0].LinePos, c.LinePos);
    if (c.Message) {
      EXPECT_EQ(q.Errors[0].Message, QString::fromUtf8(c.Message));
    }
  }
}

TEST(QBParser, EmptyTextAndUnion) {
  // Text with nothing but blanks and a comment is a successful parse of an empty query, not an
  // error.
  TParsed<> e(QStringLiteral("  -- nothing\r\n"));
  EXPECT_TRUE(e.Errors.isEmpty());
  EXPECT_TRUE(e.P()->Success());
  EXPECT_EQ(e.Tables()->Count(), 0);

  TParsed<> u(QStringLiteral("SELECT a FROM t UNION ALL SELECT b FROM u"));
  EXPECT_TRUE(u.Errors.isEmpty());
  // The first SELECT ends in the union state instead of ssEnd, and the second one gets a page of
  // its own, hence two pages.
  EXPECT_EQ(u.P()->State(), ssUnion);
  EXPECT_TRUE(u.P()->UnionAll());
  EXPECT_TRUE(u.P()->Success());
  EXPECT_EQ(u.Pages.PageCount(), 2);
}

TEST(QBParser, GroupByAndOrderByEntries) {
  {
    TParsed<> q(QStringLiteral(
        "SELECT a, COUNT(*) FROM t GROUP BY a, SUM(d) ORDER BY COUNT(*) DESC, SUM(b)"));
    ASSERT_TRUE(q.Errors.isEmpty()) << q.Errors.front().Message.toStdString();
    EXPECT_EQ(q.P()->GroupByItems()->ToStringList(), (QStringList{"a", "SUM(d)"}));
    TQBOrderByItems *o = q.P()->OrderByItems();
    ASSERT_EQ(o->Count(), 2);
    EXPECT_EQ(o->Get(0), QStringLiteral("COUNT(*)"));
    // The direction is kept apart from the entry's text, so the entry reads "COUNT(*)" without
    // DESC. With no direction typed, the entry is ascending.
    EXPECT_EQ(o->GetOrders(0), okDesc);
    EXPECT_EQ(o->Get(1), QStringLiteral("SUM(b)"));
    EXPECT_EQ(o->GetOrders(1), okAsc);
  }
  {
    // A function entry ends at the next clause.
    TParsed<> q(QStringLiteral("SELECT COUNT(*) FROM t GROUP BY MAX(d) ORDER BY 1"));
    ASSERT_TRUE(q.Errors.isEmpty());
    EXPECT_EQ(q.P()->GroupByItems()->ToStringList(), QStringList{"MAX(d)"});
    EXPECT_EQ(q.P()->OrderByItems()->ToStringList(), QStringList{"1"});
  }
}

TEST(QBParser, LonelyConnectiveIsAnError) {
  TParsed<> q(QStringLiteral("SELECT * FROM t WHERE a = 1 AND"));
  ASSERT_EQ(q.Errors.size(), 1);
  EXPECT_EQ(q.Errors[0].Token, QStringLiteral("AND"));
  EXPECT_EQ(q.P()->LastError().Code, 1);
  // The error points at the AND left without a right side, at position 29, and not at the end of
  // the text behind it.
  EXPECT_EQ(q.Errors[0].LinePos, 29);
}

// ---------------------------------------------------------------------------
// Model operations

TEST(QBModel, UniqueFieldAliases) {
  TParsed<> q(QStringLiteral("SELECT t.id, t.id, u.id1 FROM t, u"));
  q.Tables()->BeginUpdate();
  q.Tables()->EndUpdate();
  TQBTableDef *t = q.Tables()->FindByAlias(QStringLiteral("t"));
  EXPECT_EQ(t->FieldDefs()->Items(0)->Alias(), QStringLiteral("id"));
  EXPECT_EQ(t->FieldDefs()->Items(1)->Alias(), QStringLiteral("id2")); // id1 is taken in u

  // The typed alias FIELD_3 takes that number out of use, so the last constant goes on to FIELD_4
  // and no two fields share an alias.
  TParsed<> c(QStringLiteral("SELECT 1, 2, x FIELD_3, 4 FROM t"));
  QStringList aliases;
  for (int i = 0; i < c.Tables()->FieldCount(); ++i)
    aliases << c.Tables()->GetFieldDefs(i)->Alias();
  EXPECT_EQ(aliases, (QStringList{"FIELD_1", "FIELD_2", "FIELD_3", "FIELD_4"}));
}

// A name without quotes matches in either case, while a quoted one must match exactly: ORD finds
// ord, "ORD" in quotes does not.
TEST(QBModel, FindByAliasComparesIdentifiers) {
  TParsed<> q(QStringLiteral("SELECT * FROM orders ord"));
  EXPECT_TRUE(q.Tables()->FindByAlias(QStringLiteral("ORD")));
  EXPECT_TRUE(q.Tables()->FindByAlias(QStringLiteral("\"ord\"")));
  EXPECT_FALSE(q.Tables()->FindByAlias(QStringLiteral("\"ORD\"")));
}

TEST(QBModel, RenamingAnAliasKeepsOrderByInStep) {
  TParsed<> q(QStringLiteral("SELECT o.total FROM orders o, x ORDER BY o.total, x.o_total"));
  ASSERT_TRUE(q.Errors.isEmpty());
  q.Tables()->FindByAlias(QStringLiteral("o"))->SetAlias(QStringLiteral("ord"));
  // Only the qualifier o is replaced. The column o_total of x begins with the same letter but must
  // stay as it is.
  EXPECT_EQ(q.P()->OrderByItems()->ToStringList(), (QStringList{"ord.total", "x.o_total"}));
}

TEST(QBModel, AbsIndexMovesTheOthers) {
  TParsed<> q(QStringLiteral("SELECT a, b, c FROM t"));
  TQBFieldDefs *f = q.Tables()->Items(0)->FieldDefs();
  // Items() keeps its own order while AbsIndex is the position in the select list. Moving a from 0
  // to 2 shifts b to 0 and c to 1, and Items(0) is still a.
  f->Items(0)->SetAbsIndex(2);
  EXPECT_EQ(f->Items(0)->AbsIndex(), 2);
  EXPECT_EQ(f->Items(1)->AbsIndex(), 0);
  EXPECT_EQ(f->Items(2)->AbsIndex(), 1);
  // With three fields the last position is 2, so 3 is out of range and leaves b where it was, at
  // 0.
  f->Items(1)->SetAbsIndex(3);
  EXPECT_EQ(f->Items(1)->AbsIndex(), 0);
}

TEST(QBModel, FindNearestCompletesOperators) {
  TParsed<> q(QStringLiteral("SELECT a FROM t"));
  bool partial = false;
  // The flag tells a completion from a full match: "LI" is completed to LIKE and sets it, "like"
  // is the whole name in another case and clears it.
  TQBOperator *op = q.P()->Operators()->FindNearest(QStringLiteral("LI"), partial);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->Name(), QStringLiteral("LIKE"));
  EXPECT_TRUE(partial);
  op = q.P()->Operators()->FindNearest(QStringLiteral("like"), partial);
  ASSERT_TRUE(op);
  EXPECT_FALSE(partial);
}

TEST(QBModel, RemovingATableTakesItsReferencesOnly) {
  TParsed<> q(
      QStringLiteral("SELECT c.name, o.qty * p.price AS amount FROM c, o, p "
                     "WHERE o.id = c.id AND c.name = 'o.' AND c.x = 1 ORDER BY o.total, c.name"));
  ASSERT_TRUE(q.Errors.isEmpty()) << q.Errors.front().Message.toStdString();
  // Deleting the table definition is the whole removal. What refers to it goes too: the computed
  // field that uses o.qty, the condition o.id = c.id and the ORDER BY entry o.total. The literal
  // 'o.' is text, not a reference, so its condition stays.
  delete q.Tables()->FindByAlias(QStringLiteral("o"));
  QStringList where;
  for (int i = 0; i < q.P()->WhereItems()->Count(); ++i)
    where << q.P()->WhereItems()->Items(i)->Script();
  EXPECT_EQ(where, (QStringList{"c.name = 'o.'", "c.x = 1"}));
  EXPECT_EQ(q.P()->OrderByItems()->ToStringList(), QStringList{"c.name"});
  EXPECT_EQ(q.Tables()->FieldCount(), 1);
}

TEST(QBModel, ScriptFormatDefaults) {
  TQBScriptFormat format;
  EXPECT_FALSE(format.AlwaysBracketConditions());
  EXPECT_EQ(TQBScriptFormat::DefaultAlwaysBracketConditions, format.AlwaysBracketConditions());
}
