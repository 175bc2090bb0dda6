// The criteria tabs: the condition tree is made from the WHERE (HAVING)
// criteria of the model, and every edit of a row reaches the model at once.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/MySQLQueryBuilder.h"
#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWherePanel.h"

#include "tests/support/WindowShots.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

namespace {

using Row = TQBCriterionRow;

// A builder with one box t, integer a and string b, and the criteria panel under test. Because a
// is checked, the statement starts as SELECT `t`.`a` FROM `t`, and the tests compare what follows
// it. Edits go through the panel as a user's would: pick an element with SetClickedElement, then
// call the action, which works on that element.
struct TCriteria : TBuilderFixture {
  TQBCriterionPanel *P = nullptr;
  TQBTable *T = nullptr;
  explicit TCriteria(bool having = false) {
    // A static switch shared by all panels. With it off a test can click an element, read the menu
    // from LastMenu and trigger its items itself.
    TQBCriterionPanel::ShowMenus() = false;
    T = Add(QStringLiteral("t"), Set({{"a", ftInteger}, {"b", ftString}}));
    T->Fields()[0]->SetChecked(true);
    // The panel's page is made current and the events are processed before any test asks for
    // element rectangles or sends clicks.
    B->PropPages()->setCurrentIndex(having ? qbtGroupCriterions : qbtCriterions);
    P = having ? B->HavingPanel() : B->WherePanel();
    QCoreApplication::processEvents();
  }
  // Runs also when a failed ASSERT leaves the test early, so the static menu switch and the dialog
  // hook do not leak into the next test.
  ~TCriteria() {
    TQBCriterionPanel::ShowMenus() = true;
    SetDialogRunHook(nullptr);
  }
  // Every confirmation answered with Yes.
  void AnswerYes() {
    // The answer is queued, so the hook returns before the dialog is closed with mrYes.
    SetDialogRunHook([](QDialog *d) {
      QMetaObject::invokeMethod(d, [d] { d->done(mrYes); }, Qt::QueuedConnection);
    });
  }
  // The first row is the root group, not a condition; the top-level conditions are its child rows,
  // counted from 0 by Top.
  Row *Root() const { return P->FirstRow(); }
  Row *Top(int i) const { return Root()->Rows()->Items(i); }
  void Click(TQBControl *e) {
    const QPoint at = P->ElementRect(e).center();
    QTest::mousePress(P->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(P->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  }
  // AddCondition works from the clicked element. If r is a group the new row goes inside it; if r
  // is a simple condition the new row becomes its sibling, so the name holds for groups only.
  void AddUnder(Row *r) {
    P->SetClickedElement(r->Control(Row::ceNumber));
    P->AddCondition();
  }
  // White space is collapsed, so the comparisons do not depend on line breaks or indents in the
  // generated text.
  QString Sql() const { return B->SQL().simplified(); }
  QStringList MenuItems(TQBPopupMenu *m) const {
    QStringList items;
    for (int i = 0; i < m->GetItemCount(); ++i)
      items << m->Item(i)->text();
    return items;
  }
  // A picture of everything a tree of rows shows, for its state.
  QStringList Texts() const {
    QStringList rows;
    // An element of width 0 is hidden and left out, so a group row reads "2.|All" although it
    // still has its other elements.
    for (Row *r : P->VisibleRows()) {
      QStringList parts;
      for (int i = 0; i < r->ControlCount(); ++i)
        if (r->Control(i)->Width() > 0)
          parts << r->Control(i)->Text();
      rows << parts.join(QLatin1Char('|'));
    }
    return rows;
  }
};

} // namespace

TEST(QBCriteria, ANewRowIsNumberedAndShowsTheDefaultOperatorsPlaceholders) {
  TCriteria f;
  f.AddUnder(f.Root());
  Row *first = f.Top(0);
  EXPECT_EQ(first->FullIndex(), QStringLiteral("1."));
  ASSERT_TRUE(first->Operator());
  EXPECT_EQ(first->Operator()->Caption(), QStringLiteral("="));
  // The field and one argument for "=", both blank placeholders.
  EXPECT_EQ(first->Arguments(), QStringList({TQBControl::Placeholder}));
  // Five fixed elements (number, two aggregates, field and operator) and one for each argument:
  // "=" takes one argument, which makes 6, and BETWEEN takes two, which makes 7.
  EXPECT_EQ(first->ControlCount(), 6);
  EXPECT_EQ(first->Control(Row::ceFirstArgument)->Text(), QString(9, QLatin1Char(' ')));
  // The root has a blank in place of a number, so its children are "1." and "2." with no prefix
  // from it.
  EXPECT_EQ(f.Root()->FullIndex(), QStringLiteral(" "));
  // A second row made composite: its parts are numbered below it.
  f.AddUnder(f.Root());
  // The row object itself turns into the group, and its former condition moves down to become the
  // first child, "2.1.".
  f.P->SetClickedElement(f.Top(1)->Control(Row::ceField));
  f.P->MakeCompositeCondition();
  EXPECT_EQ(f.Top(1)->GroupOperator(), QStringLiteral("All"));
  EXPECT_EQ(f.Top(1)->Rows()->Items(0)->FullIndex(), QStringLiteral("2.1."));
  // Top(1) is a group by now, so the new row lands inside it, as "2.2.", and not beside it.
  f.AddUnder(f.Top(1));
  EXPECT_EQ(f.Top(1)->Rows()->Items(1)->FullIndex(), QStringLiteral("2.2."));
  // The hidden parts of the group do not show.
  EXPECT_EQ(f.Texts()[2], QStringLiteral("2.|All"));
}

TEST(QBCriteria, GroupOperatorCaptionsByFilter) {
  TCriteria f;
  // Supplies the columns of the tables that SetSQL reads. The sets are kept by the fixture, so
  // they stay alive over all the statements of the loop.
  f.B->OnGetTableFields = [&f](const QString &, TDataSet *&ds, TParams *&) {
    ds = f.Set({{"a", ftInteger}, {"b", ftString}});
  };
  // A group's caption joins its operator with its negation. In the third statement AND makes the
  // root "All", NOT over an OR makes the first group "None", and the plain OR makes the second
  // "Any".
  const struct {
    const char *Sql;
    const char *Root;
    QStringList Groups;
  } cases[] = {
      {"SELECT * FROM t WHERE t.a = 1 AND (t.b = 'x' OR t.b = 'y')", "All", {"Any"}},
      {"SELECT * FROM t WHERE t.a = 1 OR (t.b = 'x' AND t.b = 'y')", "Any", {"All"}},
      {"SELECT * FROM t WHERE NOT (t.a = 1 OR t.b = 'x') AND (t.b = 'x' OR t.b = 'y')", "All",
       {"None", "Any"}},
  };
  for (const auto &c : cases) {
    f.B->SetSQL(QString::fromLatin1(c.Sql));
    ASSERT_TRUE(f.B->Parser()->Success()) << c.Sql;
    // Rebuilds the rows from the parsed model, so rows have to be fetched from the root again
    // after this call.
    f.P->RefreshRows();
    EXPECT_EQ(f.Root()->GroupOperator(), QLatin1String(c.Root)) << c.Sql;
    QStringList groups;
    // Simple conditions are passed over: in the first statement t.a = 1 is a child of the root as
    // well, yet only "Any" is collected.
    for (int i = 0; i < f.Root()->Rows()->Count(); ++i)
      if (f.Top(i)->IsGroup())
        groups << f.Top(i)->GroupOperator();
    EXPECT_EQ(groups, c.Groups) << c.Sql;
  }
  const struct {
    TQBCriterionFilter Filter;
    const char *Caption;
  } captions[] = {{cfAll, "All"}, {cfAny, "Any"}, {cfNone, "None"}, {cfNotAll, "Not all"},
                  {cfNot, "Not"}};
  for (const auto &c : captions)
    EXPECT_EQ(FilterCaption(c.Filter), QLatin1String(c.Caption));
}

TEST(QBCriteria, LongTextsAreShortenedForTheRowOnly) {
  TCriteria f;
  f.AddUnder(f.Root());
  // "t.a + " has 6 characters and the ones add 54, which makes 60, well over what a row shows.
  const QString sixty = QStringLiteral("t.a + ") + QString(54, QLatin1Char('1'));
  ASSERT_EQ(sixty.size(), 60);
  f.P->EnterText(f.Top(0)->Control(Row::ceField), sixty);
  f.P->EnterText(f.Top(0)->Control(Row::ceFirstArgument), QStringLiteral("2"));
  // The row shows the first 49 characters and an ellipsis, 50 in all.
  const QString shown = f.Top(0)->Control(Row::ceField)->Text();
  EXPECT_EQ(shown, sixty.left(49) + QChar(0x2026));
  // The model keeps the whole text.
  EXPECT_TRUE(f.Sql().contains(sixty)) << f.Sql().toStdString();
  TQBControl c(nullptr, 0);
  // The carriage return and the line feed each become one blank, hence two blanks between a and b.
  c.SetText(QStringLiteral("a\r\nb"));
  EXPECT_EQ(c.Text(), QStringLiteral("a  b"));
  // An empty text is replaced by the placeholder, so the element still has something to show and
  // to click.
  c.SetText(QString());
  EXPECT_EQ(c.Text(), TQBControl::Placeholder);
}

TEST(QBCriteria, RefusalsLeaveTreeAndModelAsTheyWere) {
  TCriteria f;
  f.AddUnder(f.Root());
  f.P->EnterText(f.Top(0)->Control(Row::ceField), QStringLiteral("t.a"));
  f.P->EnterText(f.Top(0)->Control(Row::ceFirstArgument), QStringLiteral("1"));
  // The tree for the refusals: the root, a group "1." and the condition "1.1." in it. This gives
  // one row of each kind that an action may refuse.
  f.P->SetClickedElement(f.Top(0)->Control(Row::ceField));
  f.P->MakeCompositeCondition();
  // Taken once, before the first case. The cases share one tree, so a change left behind by any
  // refusal shows up in the comparison that follows it.
  const QString sql = f.Sql();
  const QStringList texts = f.Texts();
  ASSERT_EQ(sql, QStringLiteral("SELECT `t`.`a` FROM `t` WHERE t.a = 1"));
  // The message expected from the panel and the action that must provoke it. The actions refer to
  // the fixture and to the tree as it is when they run.
  struct TCase {
    const char *Message;
    std::function<void()> Act;
  };
  const TCase cases[] = {
      {"Selected condition is already composed",
       [&] {
         f.P->SetClickedElement(f.Top(0)->Control(Row::ceAggregate1));
         f.P->MakeCompositeCondition();
       }},
      {"Can't delete first row",
       [&] {
         f.P->SetClickedElement(f.Root()->Control(Row::ceNumber));
         f.P->DeleteCondition();
       }},
      {"Can't expand/collapse simple condition",
       [&] {
         f.P->SetClickedElement(f.Top(0)->Rows()->Items(0)->Control(Row::ceField));
         f.P->CollapseExpandCondition();
       }},
      {"Can't collapse first condition",
       [&] {
         f.P->SetClickedElement(f.Root()->Control(Row::ceAggregate1));
         f.P->CollapseExpandCondition();
       }},
      {"There is no active button",
       [&] {
         f.P->SetClickedElement(nullptr);
         f.P->AddCondition();
       }},
      {"There is no active button",
       [&] {
         // The group menu acts on a group's logic only.
         f.P->SetClickedElement(f.Top(0)->Control(Row::ceNumber));
         f.P->ChooseGroupOperator(QStringLiteral("Any"), cfAny);
       }},
  };
  for (const TCase &c : cases) {
    // A refusal is thrown as an Exception that carries its message. ADD_FAILURE is reached only
    // when the action went through, and the tree and the statement are compared in either case.
    try {
      c.Act();
      ADD_FAILURE() << "no refusal: " << c.Message;
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), QLatin1String(c.Message));
    }
    EXPECT_EQ(f.Texts(), texts) << c.Message;
    EXPECT_EQ(f.Sql(), sql) << c.Message;
  }
}

TEST(QBCriteria, EditsOfTheTreeReachTheSql) {
  TCriteria f;
  // Needed for the deletion at the end, which asks for confirmation.
  f.AnswerYes();
  f.AddUnder(f.Root());
  Row *r = f.Top(0);
  f.P->EnterText(r->Control(Row::ceField), QStringLiteral("t.a"));
  f.P->SetClickedElement(r->Control(Row::ceOperator));
  // ChooseOperator takes a position in the caption list, so the caption is looked up first;
  // indexOf gives -1 for a caption the list does not have.
  f.P->ChooseOperator(int(f.P->OperatorCaptions().indexOf(QStringLiteral("BETWEEN"))));
  // BETWEEN takes two arguments, so the row has grown by one element over the 6 it has with "=".
  EXPECT_EQ(r->ControlCount(), 7);
  f.P->EnterText(r->Control(Row::ceFirstArgument), QStringLiteral("1"));
  // The second argument follows the first by index. The blanks typed around 9 do not show in the
  // comparison below, since Sql() collapses white space.
  f.P->EnterText(r->Control(Row::ceFirstArgument + 1), QStringLiteral(" 9 "));
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t` WHERE t.a BETWEEN 1 AND 9"));
  // A second condition in a group of its own, then Any of them.
  f.AddUnder(r);
  // r is a simple condition, so the row added from it is its sibling under the root.
  Row *second = f.Top(1);
  f.P->EnterText(second->Control(Row::ceField), QStringLiteral("t.b"));
  f.P->EnterText(second->Control(Row::ceFirstArgument), QStringLiteral("'x'"));
  f.P->SetClickedElement(second->Control(Row::ceField));
  f.P->MakeCompositeCondition();
  f.AddUnder(second);
  // Child 0 is the condition that was in the row before it became a group, so the new one is child
  // 1. The pointer second now stands for the group.
  Row *inner = second->Rows()->Items(1);
  f.P->EnterText(inner->Control(Row::ceField), QStringLiteral("t.b"));
  f.P->SetClickedElement(inner->Control(Row::ceOperator));
  f.P->ChooseOperator(int(f.P->OperatorCaptions().indexOf(QStringLiteral("IS NULL"))));
  // A group's logic sits in its first aggregate element; ChooseGroupOperator refuses any other, as
  // the refusal test shows with the number element.
  f.P->SetClickedElement(second->Control(Row::ceAggregate1));
  f.P->ChooseGroupOperator(QStringLiteral("Any"), cfAny);
  // The first AND belongs to BETWEEN, the second joins the two children of the root. The Any group
  // is joined with OR and needs its parentheses, as AND binds tighter.
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t` WHERE t.a BETWEEN 1 AND 9 AND (t.b = "
                                    "'x' OR t.b IS NULL)"));
  f.P->SetClickedElement(f.Root()->Control(Row::ceAggregate1));
  f.P->ChooseGroupOperator(QStringLiteral("Not"), cfNot);
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("WHERE NOT (t.a BETWEEN"))) << f.Sql().toStdString();
  // The parsed text gives the same tree back.
  const QStringList texts = f.Texts();
  // The tree is made anew from the model. Equal texts show that "Not" and "Any" can be read back
  // from what the edits stored there.
  f.P->RefreshRows();
  EXPECT_EQ(f.Texts(), texts);
  // Deleting the group removes both of its conditions.
  f.P->SetClickedElement(f.Top(1)->Control(Row::ceNumber));
  f.P->DeleteCondition();
  EXPECT_EQ(f.Root()->Rows()->Count(), 1);
  EXPECT_FALSE(f.Sql().contains(QStringLiteral("t.b"))) << f.Sql().toStdString();
}

// "Not" or "None" of a single group of conditions negates the whole group,
// as the tree reads; "NOT t.a = 1 AND t.b = 'x'" negated the first one
// alone. A negation of a negation reads back as it was.
TEST(QBCriteria, ANegatedGroupIsNegatedWhole) {
  // The inner operator is set on the only child group, the outer one on the root. With a single
  // child "None" and "Not" mean the same, so the first two cases give the same text. In the third
  // both negations are written, each with its own parentheses.
  const struct {
    const char *Caption;
    TQBCriterionFilter Filter;
    const char *Inner;
    TQBCriterionFilter InnerFilter;
    const char *Where;
  } cases[] = {
      {"Not", cfNot, "All", cfAll, "WHERE NOT (t.a = 1 AND t.b = 'x')"},
      {"None", cfNone, "All", cfAll, "WHERE NOT (t.a = 1 AND t.b = 'x')"},
      {"Not", cfNot, "Not all", cfNotAll, "WHERE NOT (NOT (t.a = 1 AND t.b = 'x'))"},
      {"Not", cfNot, "Any", cfAny, "WHERE NOT (t.a = 1 OR t.b = 'x')"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Where);
    TCriteria f;
    f.AddUnder(f.Root());
    // This row is turned into the group below, so r later stands for the group and its child 0
    // holds t.a = 1.
    Row *r = f.Top(0);
    f.P->EnterText(r->Control(Row::ceField), QStringLiteral("t.a"));
    f.P->EnterText(r->Control(Row::ceFirstArgument), QStringLiteral("1"));
    f.P->SetClickedElement(r->Control(Row::ceField));
    f.P->MakeCompositeCondition();
    f.AddUnder(r);
    Row *second = r->Rows()->Items(1);
    f.P->EnterText(second->Control(Row::ceField), QStringLiteral("t.b"));
    f.P->EnterText(second->Control(Row::ceFirstArgument), QStringLiteral("'x'"));
    f.P->SetClickedElement(r->Control(Row::ceAggregate1));
    f.P->ChooseGroupOperator(QString::fromLatin1(c.Inner), c.InnerFilter);
    f.P->SetClickedElement(f.Root()->Control(Row::ceAggregate1));
    f.P->ChooseGroupOperator(QString::fromLatin1(c.Caption), c.Filter);
    const QString sql = f.Sql();
    EXPECT_TRUE(sql.endsWith(QString::fromLatin1(c.Where))) << sql.toStdString();
    // The text goes back into the tree and out with the same meaning.
    f.B->SetSQL(f.B->SQL());
    // Names typed into a row are written as typed, t.a, while parsed ones come back quoted as
    // `t`.`a`. The quotes are removed on both sides, so only the structure is compared.
    EXPECT_EQ(f.Sql().remove(QLatin1Char('`')).toStdString(),
              QString(sql).remove(QLatin1Char('`')).toStdString());
  }
}

// Deleting the last HAVING condition takes along the grouping that was
// made for it from the select list; a grouping typed stays, and the rows
// are still grouped by it. It was emptied too, so "SELECT COUNT(*) ...
// GROUP BY t.b" counted all rows in one.
TEST(QBCriteria, DeletingTheLastHavingConditionTakesOnlyTheGroupingMadeForIt) {
  TCriteria f(true);
  f.AnswerYes();
  f.B->OnGetTableFields = [&f](const QString &, TDataSet *&ds, TParams *&) {
    ds = f.Set({{"a", ftInteger}, {"b", ftString}});
  };
  // The statement brings its own GROUP BY, so the grouping was typed and not made by the panel.
  f.B->SetSQL(QStringLiteral("SELECT t.a, SUM(t.b) FROM t GROUP BY t.a HAVING SUM(t.b) > 1"));
  ASSERT_TRUE(f.B->Parser()->Success());
  f.P->RefreshRows();
  ASSERT_EQ(f.Root()->Rows()->Count(), 1);
  Row *r = f.Top(0);
  // The parsed SUM(t.b) is split over the row's elements: the function goes to the first
  // aggregate, the column to the field and 1 to the argument.
  EXPECT_EQ(r->AggregateFunc1().toUpper(), QStringLiteral("SUM"));
  EXPECT_TRUE(r->Field().contains(QStringLiteral("b"))) << r->Field().toStdString();
  EXPECT_EQ(r->Arguments(), QStringList({QStringLiteral("1")}));
  f.P->SetClickedElement(r->Control(Row::ceNumber));
  f.P->DeleteCondition();
  // The model is checked apart from the text: no HAVING item may be left behind, while the GROUP
  // BY must survive.
  EXPECT_EQ(f.B->Parser()->HavingItems()->Count(), 0);
  EXPECT_FALSE(f.Sql().contains(QStringLiteral("HAVING"))) << f.Sql().toStdString();
  EXPECT_TRUE(f.Sql().endsWith(QStringLiteral("GROUP BY t.a"))) << f.Sql().toStdString();
  // Grouped by a column the select list does not show.
  f.B->SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM t GROUP BY t.b HAVING COUNT(*) > 0"));
  ASSERT_TRUE(f.B->Parser()->Success());
  f.P->RefreshRows();
  // SetSQL and the refresh have replaced the rows, so the row is taken from the root again.
  f.P->SetClickedElement(f.Top(0)->Control(Row::ceNumber));
  f.P->DeleteCondition();
  EXPECT_TRUE(f.Sql().endsWith(QStringLiteral("GROUP BY t.b"))) << f.Sql().toStdString();
  // A condition added to a query that did not group.
  f.B->SetSQL(QStringLiteral("SELECT t.a FROM t"));
  f.P->RefreshRows();
  f.AddUnder(f.Root());
  f.P->EnterText(f.Top(0)->Control(Row::ceField), QStringLiteral("t.a"));
  f.P->EnterText(f.Top(0)->Control(Row::ceFirstArgument), QStringLiteral("1"));
  // No GROUP BY was typed: the panel made it from the select list, whose only column is t.a.
  // Deleting the condition below has to remove both clauses again.
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("GROUP BY `t`.`a` HAVING"))) << f.Sql().toStdString();
  f.P->SetClickedElement(f.Top(0)->Control(Row::ceNumber));
  f.P->DeleteCondition();
  EXPECT_EQ(f.Sql().toStdString(), "SELECT `t`.`a` FROM `t`");
}

TEST(QBCriteria, AggregatesOfHavingWrapAndUnwrapTheLeftSide) {
  TCriteria f(true);
  // The query is grouped before the first condition is added, so the grouping is not one made for
  // that condition.
  f.B->Parser()->GroupByItems()->Add(QStringLiteral("t.a"));
  f.AddUnder(f.Root());
  Row *r = f.Top(0);
  f.P->EnterText(r->Control(Row::ceField), QStringLiteral("t.b"));
  f.P->EnterText(r->Control(Row::ceFirstArgument), QStringLiteral("2"));
  f.P->SetClickedElement(r->Control(Row::ceAggregate1));
  // The aggregate chosen for the left side is wrapped around the field: t.b becomes COUNT(t.b),
  // and the comparison with 2 stays.
  f.P->ChooseAggregate(QStringLiteral("COUNT"));
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("HAVING COUNT(t.b) = 2"))) << f.Sql().toStdString();
  // The same element is still the clicked one. The new function replaces the old one, giving
  // MAX(t.b) and not MAX(COUNT(t.b)).
  f.P->ChooseAggregate(QStringLiteral("MAX"));
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("HAVING MAX(t.b) = 2"))) << f.Sql().toStdString();
  // The same text without the aggregate: the field alone again.
  r->SetAggregateFunc1(QString());
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("HAVING t.b = 2"))) << f.Sql().toStdString();
}

TEST(QBCriteria, APredicateEmptiesTheFieldAndTakesTheOperatorAway) {
  TCriteria f;
  f.AddUnder(f.Root());
  Row *r = f.Top(0);
  f.P->EnterText(r->Control(Row::ceField), QStringLiteral("t.a"));
  // Choosing EXISTS has the effect tested here because it is listed as a predicate, so that is
  // made certain first.
  ASSERT_TRUE(f.P->Predicates().contains(QStringLiteral("EXISTS")));
  // The second aggregate stands in front of the right side. EXISTS tests a sub-query alone, so
  // neither a left side nor an operator may remain; ANY, chosen further down, only qualifies the
  // right side of a comparison and needs both.
  f.P->SetClickedElement(r->Control(Row::ceAggregate2));
  f.P->ChooseAggregate(QStringLiteral("EXISTS"));
  EXPECT_TRUE(r->Field().trimmed().isEmpty());
  EXPECT_EQ(r->Operator(), nullptr);
  EXPECT_EQ(r->Criterion()->Operator(), QString());
  EXPECT_EQ(r->AggregateFunc2(), QStringLiteral("EXISTS"));
  // A qualifier keeps them.
  f.AddUnder(f.Root());
  Row *q = f.Top(1);
  f.P->EnterText(q->Control(Row::ceField), QStringLiteral("t.b"));
  f.P->SetClickedElement(q->Control(Row::ceAggregate2));
  f.P->ChooseAggregate(QStringLiteral("ANY"));
  EXPECT_EQ(q->Field(), QStringLiteral("t.b"));
  ASSERT_TRUE(q->Operator());
}

TEST(QBCriteria, TheRootsButtonAndItsMenu) {
  TCriteria f;
  TQBControl *number = f.Root()->Control(Row::ceNumber);
  f.Click(number);
  ASSERT_EQ(f.P->LastMenu(), f.P->pmCondition());
  // The root cannot be deleted, collapsed or made composite, so adding is all it offers.
  EXPECT_EQ(f.MenuItems(f.P->pmCondition()), QStringList({"Add condition"}));
  f.P->pmCondition()->Item(0)->trigger();
  ASSERT_EQ(f.Root()->Rows()->Count(), 1);
  // A condition row's menu can delete it and make it composite.
  f.Click(f.Top(0)->Control(Row::ceNumber));
  EXPECT_EQ(f.MenuItems(f.P->pmCondition()),
            QStringList({"Add condition", "Make composite condition", "Delete condition"}));
  // Item 1 is "Make composite condition" in the list just checked. The row is a group afterwards,
  // so its menu loses that entry and gains the one to collapse it.
  f.P->pmCondition()->Item(1)->trigger();
  f.Click(f.Top(0)->Control(Row::ceNumber));
  EXPECT_EQ(f.MenuItems(f.P->pmCondition()),
            QStringList({"Add condition", "Delete condition", "Collapse condition"}));
  // The root's number is painted as "...": its button is wide enough.
  EXPECT_GE(number->Width(), f.P->RowHeight() + f.P->TextWidth(QStringLiteral("..."), true));
  // From here on the test only builds a fuller tree for the picture: a group and a condition with
  // an IN list, in a smaller window.
  f.B->resize(700, 420);
  QCoreApplication::processEvents();
  f.AddUnder(f.Root());
  f.P->EnterText(f.Top(1)->Control(Row::ceField), QStringLiteral("t.b"));
  f.P->SetClickedElement(f.Top(1)->Control(Row::ceOperator));
  f.P->ChooseOperator(int(f.P->OperatorCaptions().indexOf(QStringLiteral("IN"))));
  f.P->EnterText(f.Top(1)->Control(Row::ceFirstArgument), QStringLiteral("'x', 'y'"));
  Shoot(f.B.get(), QStringLiteral("qb-criteria-tree"));
}

TEST(QBCriteria, TheValueEditorAndTheFieldList) {
  TCriteria f;
  f.AddUnder(f.Root());
  Row *r = f.Top(0);
  // The field: the editor opens with the field list below it.
  f.Click(r->Control(Row::ceField));
  ASSERT_TRUE(f.P->ValueEditor()->isVisible());
  ASSERT_TRUE(f.P->IsFieldListVisible());
  // The first Escape closes the list alone; the editor below it stays open and can be typed into.
  QTest::keyClick(f.P->FieldList(), Qt::Key_Escape);
  EXPECT_FALSE(f.P->IsFieldListVisible());
  EXPECT_TRUE(f.P->ValueEditor()->isVisible());
  QTest::keyClicks(f.P->ValueEditor(), QStringLiteral("t.a"));
  // Return applies the text to the row and closes the editor, in contrast to the Escape at the end
  // of the test.
  QTest::keyClick(f.P->ValueEditor(), Qt::Key_Return);
  EXPECT_FALSE(f.P->ValueEditor()->isVisible());
  EXPECT_EQ(r->Field(), QStringLiteral("t.a"));
  // With IN the argument's editor opens alone.
  f.P->SetClickedElement(r->Control(Row::ceOperator));
  // IN takes a typed list of values, so a field list popping up at once would be in the way; it
  // has to be asked for.
  f.P->ChooseOperator(int(f.P->OperatorCaptions().indexOf(QStringLiteral("IN"))));
  f.Click(r->Control(Row::ceFirstArgument));
  ASSERT_TRUE(f.P->ValueEditor()->isVisible());
  EXPECT_FALSE(f.P->IsFieldListVisible());
  // Shift+Enter opens the list; the field chosen goes in at the caret.
  QTest::keyClicks(f.P->ValueEditor(), QStringLiteral("1, "));
  QTest::keyClick(f.P->ValueEditor(), Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(f.P->IsFieldListVisible());
  // The list is a tree with the boxes at the top and their fields below: t with the children a and
  // b.
  QTreeWidgetItem *box = f.P->FieldList()->topLevelItem(0);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(0), QStringLiteral("t"));
  ASSERT_EQ(box->childCount(), 2);
  // Child 1 is b. It is inserted after the "1, " already typed, with quoted names, and the rest of
  // the text is kept.
  f.P->FieldList()->setCurrentItem(box->child(1));
  QTest::keyClick(f.P->FieldList(), Qt::Key_Return);
  EXPECT_FALSE(f.P->IsFieldListVisible());
  EXPECT_EQ(f.P->ValueEditor()->toPlainText(), QStringLiteral("1, `t`.`b`"));
  QTest::keyClick(f.P->ValueEditor(), Qt::Key_Escape);
  EXPECT_FALSE(f.P->ValueEditor()->isVisible());
  // Escape applied nothing.
  EXPECT_EQ(r->Arguments().value(0), TQBControl::Placeholder);
}

TEST(QBCriteria, KeysMoveOverTheVisibleElements) {
  TCriteria f;
  f.AddUnder(f.Root());
  f.AddUnder(f.Root());
  Row *first = f.Top(0), *second = f.Top(1);
  f.P->setFocus();
  // The argument is the last element of its row, so Right has to go on into the next row, and Left
  // has to come back the same way.
  f.P->SetActiveElement(first->Control(Row::ceFirstArgument));
  QTest::keyClick(f.P, Qt::Key_Right);
  // Element 1 of the next row is hidden in the WHERE panel: the field.
  EXPECT_EQ(f.P->ActiveElement(), second->Control(Row::ceField));
  QTest::keyClick(f.P, Qt::Key_Left);
  EXPECT_EQ(f.P->ActiveElement(), first->Control(Row::ceFirstArgument));
  // Up and Down keep the element's place in the row where the other row has it. The root shows no
  // argument, so the second Up ends on its group operator.
  QTest::keyClick(f.P, Qt::Key_Down);
  EXPECT_EQ(f.P->ActiveElement(), second->Control(Row::ceFirstArgument));
  QTest::keyClick(f.P, Qt::Key_Up);
  QTest::keyClick(f.P, Qt::Key_Up);
  EXPECT_EQ(f.P->ActiveElement(), f.Root()->Control(Row::ceAggregate1));
  // Insert adds a condition, Ctrl+Delete deletes one.
  f.AnswerYes();
  f.P->SetActiveElement(second->Control(Row::ceField));
  // The active row is a simple condition, so the new row is added beside it under the root and
  // becomes Top(2), the row deleted next.
  QTest::keyClick(f.P, Qt::Key_Insert);
  EXPECT_EQ(f.Root()->Rows()->Count(), 3);
  f.P->SetActiveElement(f.Top(2)->Control(Row::ceField));
  QTest::keyClick(f.P, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(f.Root()->Rows()->Count(), 2);
  // The root's rows and the items of the model must agree after edits by key as well.
  EXPECT_EQ(f.B->Parser()->WhereItems()->Count(), 2);
}

TEST(QBCriteria, FieldsDroppedFromTheWorkArea) {
  TCriteria f;
  // A drop takes the current field of the selected box, so the box is brought to the front and b,
  // field 1, made current.
  f.W()->TableToFront(f.T);
  f.T->SetCurrentItem(f.T->Fields()[1]);
  // Over no element: a new condition under the root with that field.
  const QPoint below(200, f.P->viewport()->height() - 5);
  // A refusal of the drag is accepted only when no box is selected; in that case there is nothing
  // to drop and the test is skipped.
  ASSERT_TRUE(f.P->DragOverAt(below) || !f.W()->SelectionObject());
  if (!f.W()->SelectionObject())
    GTEST_SKIP() << "no selected box";
  ASSERT_TRUE(f.P->DropFieldAt(below));
  ASSERT_EQ(f.Root()->Rows()->Count(), 1);
  EXPECT_EQ(f.Top(0)->Field(), QStringLiteral("`t`.`b`"));
  // Over an argument: the argument takes it.
  TQBControl *arg = f.Top(0)->Control(Row::ceFirstArgument);
  // Field 0 is a, so the condition then compares the two columns, both written with quoted names.
  f.T->SetCurrentItem(f.T->Fields()[0]);
  ASSERT_TRUE(f.P->DropFieldAt(f.P->ElementRect(arg).center()));
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("WHERE `t`.`b` = `t`.`a`"))) << f.Sql().toStdString();
  // The operator is no place for a field.
  EXPECT_FALSE(f.P->DragOverAt(f.P->ElementRect(f.Top(0)->Control(Row::ceOperator)).center()));
}

TEST(QBCriteria, GridStyleEditingOfTopLevelConditions) {
  TCriteria f;
  // The arguments are row, column and text; column 0 is the field, 1 the operator and 2 the value.
  // The tree is empty, so editing a row that does not exist yet has to add its condition.
  f.P->EditCell(0, 0, QStringLiteral("t.a"));
  f.P->EditCell(0, 1, QStringLiteral(">"));
  f.P->EditCell(0, 2, QStringLiteral("5"));
  f.P->EditCell(1, 0, QStringLiteral("t.b"));
  f.P->EditCell(1, 1, QStringLiteral("BETWEEN"));
  // One cell holds both values of BETWEEN: the text is split at AND into the two arguments.
  f.P->EditCell(1, 2, QStringLiteral("'a' AND 'm'"));
  EXPECT_EQ(f.Sql(),
            QStringLiteral("SELECT `t`.`a` FROM `t` WHERE t.a > 5 AND t.b BETWEEN 'a' AND 'm'"));
}

TEST(QBCriteria, SubQueriesOfConditions) {
  qbtest::TFullBuilderOverAB shown;
  std::unique_ptr<TMySQLQueryBuilder> &B = shown.B;
  // This test does not use the TCriteria fixture, so it switches the menus off itself and has to
  // restore them, and the dialog hook, before it ends.
  TQBCriterionPanel::ShowMenus() = false;
  B->SetSQL(QStringLiteral("SELECT t.a FROM t WHERE t.a = 1"));
  TCustomQueryBuilder *main = B->MainQueryBuilder();
  main->PropPages()->setCurrentIndex(qbtCriterions);
  TQBCriterionPanel *p = main->WherePanel();
  p->RefreshRows();
  Row *r = p->FirstRow()->Rows()->Items(0);
  // The right button offers a sub-query for the condition.
  const QPoint at = p->ElementRect(r->Control(Row::ceField)).center();
  QTest::mousePress(p->viewport(), Qt::RightButton, {}, at);
  ASSERT_EQ(p->LastMenu(), p->pmQuery());
  ASSERT_EQ(p->pmQuery()->GetItemCount(), 1);
  EXPECT_EQ(p->pmQuery()->Item(0)->text(), QStringLiteral("Insert query"));
  // Inserting opens a page for the sub-query, named after its parent: "Query 1" gets "Query 1.1".
  p->pmQuery()->Item(0)->trigger();
  ASSERT_EQ(B->PageNames(), QStringList({"Query 1", "Query 1.1"}));
  B->FindQueryBuilder(QStringLiteral("Query 1.1"))->SetSQL(QStringLiteral("SELECT u.a FROM u"));
  // The sub-query is edited on its own page. The main page is made active again before its rows
  // are refreshed and fetched anew.
  B->SetActiveQueryBuilder(QStringLiteral("Query 1"));
  p->RefreshRows();
  r = p->FirstRow()->Rows()->Items(0);
  ASSERT_TRUE(r->HasSubQuery());
  // The qualifier in front of the sub-query is shown now, and chosen.
  EXPECT_GT(r->Control(Row::ceAggregate2)->Width(), 0);
  p->SetClickedElement(r->Control(Row::ceAggregate2));
  // With a sub-query present ANY is written directly in front of its parentheses, and the operator
  // "=" stays before it.
  p->ChooseAggregate(QStringLiteral("ANY"));
  const QString sql = B->SQL().simplified();
  EXPECT_TRUE(sql.contains(QStringLiteral("WHERE `t`.`a` = ANY(SELECT `u`.`a`")) &&
              sql.endsWith(QStringLiteral("FROM `u`)")))
      << sql.toStdString();
  // Its menu now shows and deletes it.
  QTest::mousePress(p->viewport(), Qt::RightButton, {}, at);
  EXPECT_EQ(p->pmQuery()->GetItemCount(), 2);
  SetDialogRunHook([](QDialog *d) {
    QMetaObject::invokeMethod(d, [d] { d->done(mrYes); }, Qt::QueuedConnection);
  });
  p->SetClickedElement(r->Control(Row::ceFirstArgument));
  // Deletes the sub-query together with its page, so "Query 1.1" disappears from the page names
  // and its text from the statement.
  p->DeleteQuery();
  SetDialogRunHook(nullptr);
  TQBCriterionPanel::ShowMenus() = true;
  EXPECT_EQ(B->PageNames(), QStringList({"Query 1"}));
  EXPECT_FALSE(B->SQL().contains(QStringLiteral("SELECT `u`"))) << B->SQL().toStdString();
}

TEST(QBCriteria, RenamedAliasesAndReloadedOperators) {
  TCriteria f;
  f.AddUnder(f.Root());
  Row *r = f.Top(0);
  f.P->EnterText(r->Control(Row::ceField), QStringLiteral("t.a + t.b"));
  f.P->SetClickedElement(r->Control(Row::ceOperator));
  f.P->ChooseOperator(int(f.P->OperatorCaptions().indexOf(QStringLiteral("LIKE"))));
  f.P->EnterText(r->Control(Row::ceFirstArgument), QStringLiteral("t.b"));
  // The new alias comes first: s replaces t. Both references in the field's expression change, and
  // so does the one in the argument.
  f.P->ChangeAlias(QStringLiteral("s"), QStringLiteral("t"));
  EXPECT_EQ(r->Field(), QStringLiteral("s.a + s.b"));
  EXPECT_EQ(r->Arguments(), QStringList({QStringLiteral("s.b")}));
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("WHERE s.a + s.b LIKE"))) << f.Sql().toStdString();
  // A new operator list: rows find their operator again by name.
  f.P->PrepareToReloadOperators();
  EXPECT_EQ(r->Operator(), nullptr);
  TQBOperators *ops = f.B->Parser()->Operators();
  // A detour through a copy refills the list with equal operators, so that LIKE can be found again
  // by its name.
  TQBOperators copy;
  copy.Assign(ops);
  ops->Assign(&copy);
  f.P->ReloadOperators();
  ASSERT_TRUE(r->Operator());
  EXPECT_EQ(r->Operator()->Name(), QStringLiteral("LIKE"));
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("LIKE"))) << f.Sql().toStdString();
}

TEST(QBCriteria, TheHavingPanelAsItLooks) {
  TCriteria f(true);
  f.B->OnGetTableFields = [&f](const QString &, TDataSet *&ds, TParams *&) {
    ds = f.Set({{"a", ftInteger}, {"b", ftString}});
  };
  // The AND at the top joins SUM(t.b) > 1 with the parenthesised OR; the AND inside BETWEEN
  // belongs to its two values and makes no group.
  f.B->SetSQL(QStringLiteral("SELECT t.a, SUM(t.b) FROM t GROUP BY t.a HAVING SUM(t.b) > 1 AND "
                             "(COUNT(t.a) BETWEEN 2 AND 5 OR MAX(t.b) < 9)"));
  ASSERT_TRUE(f.B->Parser()->Success());
  f.B->resize(760, 420);
  f.B->PropPages()->setCurrentIndex(qbtGroupCriterions);
  f.P->RefreshRows();
  QCoreApplication::processEvents();
  const QStringList texts = f.Texts();
  // Five rows: the root, condition "1.", group "2." and its conditions "2.1." and "2.2.".
  ASSERT_EQ(texts.size(), 5) << texts.join('\n').toStdString();
  EXPECT_TRUE(texts[1].startsWith(QStringLiteral("1.|SUM|"))) << texts[1].toStdString();
  EXPECT_EQ(texts[2], QStringLiteral("2.|Any"));
  EXPECT_TRUE(texts[3].startsWith(QStringLiteral("2.1.|COUNT|"))) << texts[3].toStdString();
  Shoot(f.B.get(), QStringLiteral("qb-having-tree"));
}

TEST(QBCriteria, AConditionWaitingForItsValueIsLeftOutAndShownAsUnfinished) {
  TCriteria f;
  // Each case: a field, an operator and the values given (blank ones left
  // empty); what the statement's WHERE then reads.
  const struct {
    const char *Operator;
    QStringList Values;
    const char *Where;
  } cases[] = {
      {"=", {}, ""},
      {"=", {"   "}, ""},
      {"=", {"2"}, " WHERE t.a = 2"},
      {"LIKE", {}, ""},
      {"BETWEEN", {"1"}, ""},
      {"BETWEEN", {"", "9"}, ""},
      {"BETWEEN", {"1", "9"}, " WHERE t.a BETWEEN 1 AND 9"},
      {"IN", {}, ""},
      {"IN", {"1, 2"}, " WHERE t.a IN (1, 2)"},
      {"IS NULL", {}, " WHERE t.a IS NULL"},
      {"=", {"''"}, " WHERE t.a = ''"},
  };
  for (const auto &c : cases) {
    // The cases share one fixture, so both the rows and the model's items are cleared; otherwise
    // the condition of the previous case would stay in the statement.
    f.P->Clear();
    f.B->Parser()->WhereItems()->Clear();
    f.AddUnder(f.Root());
    Row *r = f.Top(0);
    f.P->EnterText(r->Control(Row::ceField), QStringLiteral("t.a"));
    f.P->SetClickedElement(r->Control(Row::ceOperator));
    f.P->ChooseOperator(int(f.P->OperatorCaptions().indexOf(QLatin1String(c.Operator))));
    for (int i = 0; i < c.Values.size(); ++i)
      f.P->EnterText(r->Control(Row::ceFirstArgument + i), c.Values[i]);
    const QString where = QLatin1String(c.Where);
    EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t`") + where)
        << c.Operator << " " << c.Values.join('|').toStdString();
    // The row's own flag must agree with the statement: a case without a WHERE is exactly one
    // whose row is unfinished.
    EXPECT_EQ(r->Unfinished(), where.isEmpty()) << c.Operator;
  }
  // In a group of Any, the unfinished row is no "or every row"; the group
  // reads its finished rows alone, and a group of nothing finished nothing.
  f.P->Clear();
  f.B->Parser()->WhereItems()->Clear();
  f.AddUnder(f.Root());
  f.P->EnterText(f.Top(0)->Control(Row::ceField), QStringLiteral("t.b"));
  f.P->EnterText(f.Top(0)->Control(Row::ceFirstArgument), QStringLiteral("'x'"));
  f.P->SetClickedElement(f.Top(0)->Control(Row::ceField));
  f.P->MakeCompositeCondition();
  f.AddUnder(f.Top(0));
  // Child 0 is the finished t.b = 'x'; this one gets a field but no value yet.
  Row *open = f.Top(0)->Rows()->Items(1);
  f.P->EnterText(open->Control(Row::ceField), QStringLiteral("t.a"));
  f.P->SetClickedElement(f.Top(0)->Control(Row::ceAggregate1));
  f.P->ChooseGroupOperator(QStringLiteral("Any"), cfAny);
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t` WHERE (t.b = 'x')"));
  EXPECT_TRUE(open->Unfinished());
  // One finished row is enough for the group to count as finished, although a row inside it is
  // still open.
  EXPECT_FALSE(f.Top(0)->Unfinished());
  f.P->EnterText(open->Control(Row::ceFirstArgument), QStringLiteral("3"));
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t` WHERE (t.b = 'x' OR t.a = 3)"));
  EXPECT_FALSE(open->Unfinished());
  // The pointer over an unfinished row tells why it is left out.
  f.AddUnder(f.Root());
  // Added with neither field nor value, so it is unfinished from the start.
  Row *last = f.Top(1);
  ASSERT_TRUE(last->Unfinished());
  // Hides any tip left from before, so the text read below comes from this event.
  QToolTip::hideText();
  const QPoint at = f.P->ElementRect(last->Control(Row::ceOperator)).center();
  // The event is built by hand, with the position both in the view and on the screen, and sent
  // directly, so no waiting for the pointer to rest is needed.
  QHelpEvent help(QEvent::ToolTip, at, f.P->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(f.P->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), TQBCriterionPanel::UnfinishedConditionHint());
  QToolTip::hideText();
}

TEST(QBCriteria, TypedConditionsWithoutAValueOperatorAreWrittenAsRead) {
  TCriteria f;
  f.B->OnGetTableFields = [&f](const QString &, TDataSet *&ds, TParams *&) {
    ds = f.Set({{"a", ftInteger}, {"b", ftString}});
  };
  // A bare truth test has no operator that waits for a value.
  const struct {
    const char *Typed, *Where;
  } cases[] = {
      {"SELECT t.a FROM t WHERE t.a", "WHERE `t`.`a`"},
      {"SELECT t.a FROM t WHERE t.a AND t.b IS NULL", "WHERE `t`.`a` AND `t`.`b` IS NULL"},
      {"SELECT t.a FROM t WHERE NOT t.a OR t.b", "WHERE NOT `t`.`a` OR `t`.`b`"},
  };
  for (const auto &c : cases) {
    f.B->SetSQL(QString::fromLatin1(c.Typed));
    ASSERT_TRUE(f.B->Parser()->Success()) << c.Typed;
    f.P->RefreshRows();
    EXPECT_TRUE(f.Sql().endsWith(QLatin1String(c.Where)))
        << c.Typed << " -> " << f.Sql().toStdString();
    // The visible rows include the root and any groups, so none of these may be marked either.
    for (Row *r : f.P->VisibleRows())
      EXPECT_FALSE(r->Unfinished()) << c.Typed;
  }
}

TEST(QBCriteria, AnotherOperatorKeepsTheValuesTheRowShowsAndNoOthers) {
  TCriteria f;
  f.AddUnder(f.Root());
  Row *r = f.Top(0);
  f.P->EnterText(r->Control(Row::ceField), QStringLiteral("t.a"));
  // Steps in order: the operator chosen (or none), the values then typed,
  // and what the row and the statement's WHERE read afterwards.
  const struct {
    const char *Operator;
    QStringList Typed;
    QStringList Shown;
    const char *Where;
  } steps[] = {
      {"=", {"5"}, {"5"}, " WHERE t.a = 5"},
      {"BETWEEN", {}, {"5", ""}, ""},
      {nullptr, {"5", "9"}, {"5", "9"}, " WHERE t.a BETWEEN 5 AND 9"},
      {"IN", {}, {"5"}, " WHERE t.a IN (5)"},
      {"IS NULL", {}, {}, " WHERE t.a IS NULL"},
      {"=", {}, {""}, ""},
      {"NOT BETWEEN", {}, {"", ""}, ""},
      {"LIKE", {"'x%'"}, {"'x%'"}, " WHERE t.a LIKE 'x%'"},
      {"NOT IN", {}, {"'x%'"}, " WHERE t.a NOT IN ('x%')"},
      {nullptr, {"1, 2"}, {"1, 2"}, " WHERE t.a NOT IN (1, 2)"},
      {"IN", {}, {"1, 2"}, " WHERE t.a IN (1, 2)"},
  };
  for (const auto &s : steps) {
    // Without an operator the step types new values for the one chosen before.
    if (s.Operator) {
      f.P->SetClickedElement(r->Control(Row::ceOperator));
      f.P->ChooseOperator(int(f.P->OperatorCaptions().indexOf(QLatin1String(s.Operator))));
    }
    for (int i = 0; i < s.Typed.size(); ++i)
      f.P->EnterText(r->Control(Row::ceFirstArgument + i), s.Typed[i]);
    // An empty argument is kept as a placeholder of blanks, so it is trimmed to compare with "".
    QStringList shown;
    for (const QString &a : r->Arguments())
      shown << a.trimmed();
    const std::string step = r->Operator()->Caption().toStdString();
    EXPECT_EQ(shown, s.Shown) << step;
    EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t`") + QLatin1String(s.Where)) << step;
  }
  // A typed list keeps all its items when the list operator is turned
  // round.
  f.B->OnGetTableFields = [&f](const QString &, TDataSet *&ds, TParams *&) {
    ds = f.Set({{"a", ftInteger}, {"b", ftString}});
  };
  // Here the list comes from the parser and not from the editor; all three of its items must
  // survive the change to NOT IN.
  f.B->SetSQL(QStringLiteral("SELECT t.a FROM t WHERE t.a IN (1, 3, 5)"));
  f.P->RefreshRows();
  // The rows were rebuilt from the new statement, so r is fetched again before it is used.
  r = f.Top(0);
  f.P->SetClickedElement(r->Control(Row::ceOperator));
  f.P->ChooseOperator(int(f.P->OperatorCaptions().indexOf(QStringLiteral("NOT IN"))));
  EXPECT_TRUE(f.Sql().endsWith(QStringLiteral("NOT IN (1, 3, 5)"))) << f.Sql().toStdString();
}

TEST(QBCriteria, AGroupWhoseRowsAreAllDeletedWritesNoWhere) {
  TCriteria f;
  f.AnswerYes();
  f.AddUnder(f.Root());
  f.P->EnterText(f.Top(0)->Control(Row::ceField), QStringLiteral("t.a"));
  f.P->EnterText(f.Top(0)->Control(Row::ceFirstArgument), QStringLiteral("1"));
  f.P->SetClickedElement(f.Top(0)->Control(Row::ceField));
  f.P->MakeCompositeCondition();
  ASSERT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t` WHERE t.a = 1"));
  // Deletes the only condition inside the group, not the group: the group row stays as Top(0) with
  // no children.
  f.P->SetClickedElement(f.Top(0)->Rows()->Items(0)->Control(Row::ceNumber));
  f.P->DeleteCondition();
  ASSERT_EQ(f.Top(0)->Rows()->Count(), 0);
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t`"));
  // Beside another condition, the empty group adds no "AND".
  f.AddUnder(f.Root());
  // The empty group still takes the first place under the root, so the new condition is Top(1).
  f.P->EnterText(f.Top(1)->Control(Row::ceField), QStringLiteral("t.b"));
  f.P->EnterText(f.Top(1)->Control(Row::ceFirstArgument), QStringLiteral("'x'"));
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t` WHERE t.b = 'x'"));
}

TEST(QBCriteria, ASubQueryOfAConditionCountsOnceItHasATable) {
  qbtest::TFullBuilderOverAB shown;
  std::unique_ptr<TMySQLQueryBuilder> &B = shown.B;
  // Switched off only until the sub-query is inserted; no menu is opened in the rest of the test.
  TQBCriterionPanel::ShowMenus() = false;
  B->SetSQL(QStringLiteral("SELECT t.a FROM t"));
  TCustomQueryBuilder *main = B->MainQueryBuilder();
  main->PropPages()->setCurrentIndex(qbtCriterions);
  TQBCriterionPanel *p = main->WherePanel();
  p->SetClickedElement(p->FirstRow()->Control(Row::ceNumber));
  p->AddCondition();
  Row *r = p->FirstRow()->Rows()->Items(0);
  p->EnterText(r->Control(Row::ceField), QStringLiteral("t.a"));
  p->SetClickedElement(r->Control(Row::ceOperator));
  p->ChooseOperator(int(p->OperatorCaptions().indexOf(QStringLiteral("IN"))));
  // InsertQuery acts on the row of the clicked element, here the one with t.a and IN, whose list
  // the sub-query is to supply.
  p->SetClickedElement(r->Control(Row::ceField));
  p->InsertQuery();
  TQBCriterionPanel::ShowMenus() = true;
  ASSERT_EQ(B->PageNames(), QStringList({"Query 1", "Query 1.1"}));
  // The new page has no table yet: the row is not a test of t.a alone.
  B->SetActiveQueryBuilder(QStringLiteral("Query 1"));
  // IN has neither typed values nor a usable sub-query, so the whole condition is left out and the
  // statement has no WHERE.
  EXPECT_EQ(B->SQL().simplified(), QStringLiteral("SELECT `t`.`a` FROM `t`"));
  EXPECT_TRUE(p->FirstRow()->Rows()->Items(0)->Unfinished());
  B->FindQueryBuilder(QStringLiteral("Query 1.1"))->SetSQL(QStringLiteral("SELECT u.a FROM u"));
  B->SetActiveQueryBuilder(QStringLiteral("Query 1"));
  // Once the page has a table, its statement becomes the IN list. The typed t.a stays unquoted,
  // while the parsed sub-query is written with quoted names and an alias.
  EXPECT_EQ(B->SQL().simplified(),
            QStringLiteral("SELECT `t`.`a` FROM `t` WHERE t.a IN (SELECT `u`.`a` AS `a` FROM `u`)"));
  EXPECT_FALSE(p->FirstRow()->Rows()->Items(0)->Unfinished());
  // Its page deleted, the row waits for a value again.
  SetDialogRunHook([](QDialog *d) {
    QMetaObject::invokeMethod(d, [d] { d->done(mrYes); }, Qt::QueuedConnection);
  });
  // The row is reached through the root again, and its argument, where the sub-query stands, is
  // the element the deletion works on.
  p->SetClickedElement(p->FirstRow()->Rows()->Items(0)->Control(Row::ceFirstArgument));
  p->DeleteQuery();
  SetDialogRunHook(nullptr);
  EXPECT_EQ(B->PageNames(), QStringList({"Query 1"}));
  // Only the sub-query is gone; its condition stays in the tree without a value, so it is left out
  // of the statement as before.
  EXPECT_EQ(B->SQL().simplified(), QStringLiteral("SELECT `t`.`a` FROM `t`"));
}
