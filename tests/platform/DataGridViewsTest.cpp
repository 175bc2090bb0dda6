// The grid's views over loaded rows: filter criteria and their text, the
// in-memory filter, sorting and grouping, the summaries of the three
// places, card views, and detail levels that follow the master's row.

#include "platform/ui/DataGrid.h"

#include "platform/db/DataSetTableModel.h"
#include "platform/rtl/SysUtils.h"

#include "tests/support/MemoryDataSet.h"
#include "tests/support/WindowShots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>

#include <memory>

namespace {

using MemoryDataSet = tessaly::test::IndexedMemoryDataSet;

// The ids follow the order of loading, so a list of ids shows the order of any view. Order 3 has
// no day and order 4 no customer, "ann" appears twice, and "O'Brien" brings a quote and a capital
// letter. The amounts add up to 24.
std::unique_ptr<MemoryDataSet> Orders() {
  auto ds = std::make_unique<MemoryDataSet>();
  ds->AddColumn(QStringLiteral("id"), ftInteger);
  ds->AddColumn(QStringLiteral("customer"), ftString, 20);
  ds->AddColumn(QStringLiteral("amount"), ftFloat);
  ds->AddColumn(QStringLiteral("day"), ftDate);
  const QDate d(2024, 5, 1);
  ds->AddRow({1, QStringLiteral("ann"), 10.5, d});
  ds->AddRow({2, QStringLiteral("bob"), 3.0, d.addDays(1)});
  ds->AddRow({3, QStringLiteral("ann"), 7.0, QVariant()});
  ds->AddRow({4, QVariant(), 1.5, d.addDays(3)});
  ds->AddRow({5, QStringLiteral("O'Brien"), 2.0, d});
  ds->Open();
  return ds;
}

// Reads through the view's own model, so the result shows its filter and order, not the dataset's.
// Nulls become empty texts.
QStringList Column(TDataGridTableView *view, int column) {
  QStringList texts;
  QAbstractItemModel *m = view->model();
  for (int r = 0; r < m->rowCount(); ++r)
    texts << m->index(r, column).data().toString();
  return texts;
}

// Builds a condition with its display text beside the value; a null value is shown as NULL.
TDataGridFilterCondition Cond(const QString &field, TDataGridFilterOperator op, const QVariant &v) {
  return {field, op, v, v.isNull() ? QStringLiteral("NULL") : v.toString()};
}

} // namespace

TEST(DataGridFilter, ConditionsBecomeFilterText) {
  // Equality with null becomes IS NULL or IS NOT NULL, as SQL's = is not true for null. A quote
  // inside a text is doubled, a field name with a blank goes in brackets, and a date is written as
  // a quoted ISO text.
  struct Case {
    TDataGridFilterCondition condition;
    const char *text;
  } cases[] = {
      {Cond("id", foEqual, 12), "(id = 12)"},
      {Cond("id", foEqual, QVariant()), "(id IS NULL)"},
      {Cond("id", foNotEqual, QVariant()), "(id IS NOT NULL)"},
      {Cond("name", foLike, QStringLiteral("%abc%")), "(name LIKE '%abc%')"},
      {Cond("name", foGreaterEqual, QStringLiteral("O'Brien")), "(name >= 'O''Brien')"},
      {Cond("my col", foLess, 2.5), "([my col] < 2.5)"},
      {Cond("d", foEqual, QDate(2020, 2, 29)), "(d = '2020-02-29')"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TDataGridFilter::ConditionText(c.condition).toStdString(), c.text);
  // Conditions added without JoinOr are combined with AND. IS NULL has no literal, so the
  // formatter below changes only the first of the two.
  TDataGridFilter filter;
  filter.Add(cases[0].condition);
  filter.Add(cases[1].condition);
  EXPECT_EQ(filter.FilterText(), QStringLiteral("(id = 12) AND (id IS NULL)"));
  // The formatter writes every literal.
  EXPECT_EQ(filter.FilterText([](const TDataGridFilterCondition &) { return QStringLiteral("?"); }),
            QStringLiteral("(id = ?) AND (id IS NULL)"));
}

TEST(DataGridFilter, LikeAndComparisons) {
  // Letters match in either case, _ stands for exactly one character and % for any number
  // including none. A backslash makes the next sign an ordinary one: "50%" ends in a percent sign
  // and matches, "500" does not.
  struct Case {
    const char *text;
    const char *pattern;
    bool match;
  } cases[] = {{"abcdef", "%cd%", true}, {"abcdef", "%CD%", true}, {"abc", "a_c", true},
               {"abc", "a_", false},     {"50%", "%\\%", true},    {"500", "%\\%", false},
               {"a_b", "a\\_b", true},   {"axb", "a\\_b", false},  {"", "%", true}};
  for (const Case &c : cases)
    EXPECT_EQ(TDataGridFilter::LikeMatches(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)),
              c.match)
        << c.text << " LIKE " << c.pattern;
  // Null equals null here, but no ordering holds for it, so a record without a value does not pass
  // "less than 3".
  EXPECT_TRUE(TDataGridFilter::Matches(Cond("x", foEqual, QVariant()), QVariant()));
  EXPECT_FALSE(TDataGridFilter::Matches(Cond("x", foLess, 3), QVariant()));
  EXPECT_TRUE(TDataGridFilter::Matches(Cond("x", foLess, 3), 2));
  // The int in the condition and the 64-bit value in the record compare as numbers. As texts, "10"
  // would come before "3".
  EXPECT_TRUE(TDataGridFilter::Matches(Cond("x", foGreater, 3), qlonglong(10)));
}

TEST(DataGridFilter, StreamKeepsConditionsAndRefusesBrokenData) {
  TDataGridFilter filter;
  filter.SetActive(true);
  // The three conditions cover a date, a null value and a pattern with a backslash, each of which
  // has to come back from the stream equal.
  filter.Add(Cond("d", foEqual, QDate(2020, 2, 29)));
  filter.Add(Cond("t", foNotEqual, QVariant()));
  filter.Add(Cond("s", foLike, QStringLiteral("%a\\%%")));
  TDataGridFilter loaded;
  loaded.Load(filter.Save());
  EXPECT_EQ(loaded, filter);
  QByteArray broken = filter.Save();
  broken.truncate(broken.size() / 2);
  // Holds one condition before the failing loads. Both throw, and the condition is still there
  // afterwards, so Load must not change the filter before it has read everything.
  TDataGridFilter kept;
  kept.Add(Cond("k", foEqual, 1));
  EXPECT_THROW(kept.Load(broken), Exception);
  EXPECT_THROW(kept.Load(QByteArray("junk")), Exception);
  EXPECT_EQ(kept.Count(), 1);
}

// Conditions joined by OR go in a parenthesis of their own, hold when one
// of them holds, survive the stream, and a run that lost its first
// condition to a renamed column starts at the next one.
TEST(DataGridFilter, RunsJoinedByOrAreOneConditionOfTheFilter) {
  TDataGridFilter filter;
  filter.SetActive(true);
  filter.Add(Cond("a", foEqual, 1));
  // JoinOr ties a condition to the one before it. Here a = 2 joins a = 1, and the next condition
  // without the flag starts a new run.
  TDataGridFilterCondition orA = Cond("a", foEqual, 2);
  orA.JoinOr = true;
  filter.Add(orA);
  filter.Add(Cond("b", foEqual, QVariant()));
  TDataGridFilterCondition orB = Cond("b", foGreater, 5);
  orB.JoinOr = true;
  filter.Add(orB);
  filter.Add(Cond("c", foLess, 3));
  EXPECT_EQ(filter.FilterText().toStdString(),
            "((a = 1) OR (a = 2)) AND ((b IS NULL) OR (b > 5)) AND (c < 3)");
  // meets[i] says whether condition i holds for an imagined record. Each run needs one true entry:
  // the third case fails in the run of a, the fourth in the run of b, and the last on c alone.
  struct Case {
    bool meets[5];
    bool accepted;
  } cases[] = {
      {{true, false, true, false, true}, true},  {{false, true, false, true, true}, true},
      {{false, false, true, true, true}, false}, {{true, true, false, false, true}, false},
      {{true, false, true, true, false}, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(filter.Accepts([&](int i) { return c.meets[i]; }), c.accepted);
  // The column names passed to Save let the loaded filter find its columns again in ResolveLinks.
  TDataGridFilter loaded;
  loaded.Load(filter.Save({"a", "b", "c"}));
  ASSERT_EQ(loaded.Count(), 5);
  EXPECT_EQ(loaded.FilterText(), filter.FilterText());
  // Without an OR the stream keeps its first form, which earlier versions read.
  TDataGridFilter plain;
  plain.Add(Cond("a", foEqual, 1));
  EXPECT_TRUE(plain.Save().startsWith(QByteArray("TGF1")));
  EXPECT_TRUE(filter.Save().startsWith(QByteArray("TGF2")));
  // Column a renamed: its run goes whole, b's stays.
  loaded.ResolveLinks({"x", "b", "c"});
  EXPECT_EQ(loaded.FilterText().toStdString(), "((b IS NULL) OR (b > 5)) AND (c < 3)");
  // A run whose first condition went: the next one starts its own.
  TDataGridFilter half;
  half.Add(Cond("a", foEqual, 1));
  TDataGridFilterCondition second = Cond("b", foEqual, 2);
  second.JoinOr = true;
  half.Add(second);
  half.Add(Cond("c", foEqual, 3));
  // Column a is not in the list, so a = 1 is dropped. The flag on b = 2 then has nothing before it
  // to join and is cleared, which the next checks show.
  half.ResolveLinks({"b", "c"});
  EXPECT_EQ(half.FilterText().toStdString(), "(b = 2) AND (c = 3)");
  EXPECT_FALSE(half.Conditions()[0].JoinOr);
  // A column's conditions are replaced where they stood.
  filter.SetFieldConditions(QStringLiteral("b"), {Cond("b", foEqual, 7)});
  EXPECT_EQ(filter.FilterText().toStdString(), "((a = 1) OR (a = 2)) AND (b = 7) AND (c < 3)");
  // An empty list removes the column's conditions. A column that had none, such as d, gets its new
  // ones at the end.
  filter.SetFieldConditions(QStringLiteral("a"), {});
  filter.SetFieldConditions(QStringLiteral("d"), {Cond("d", foEqual, 1)});
  EXPECT_EQ(filter.FilterText().toStdString(), "(b = 7) AND (c < 3) AND (d = 1)");
}

namespace {

// Builds a group node: orGroup true joins the items with OR, false with AND. The items are moved
// in, so a tree can be written as nested calls.
TDataGridFilterNode GroupOf(bool orGroup, std::vector<TDataGridFilterNode> items) {
  TDataGridFilterNode g;
  g.IsGroup = true;
  g.Or = orGroup;
  g.Items = std::move(items);
  return g;
}

// Wraps one condition as a leaf, which is a node without the group flag.
TDataGridFilterNode LeafOf(const TDataGridFilterCondition &c) {
  TDataGridFilterNode n;
  n.Condition = c;
  return n;
}

} // namespace

// Criteria of groups within groups: their text, which records they take,
// their stream, and a column's conditions replaced among them. A tree the
// joins of the flat form can hold is kept in that form.
TEST(DataGridFilter, GroupsWithinGroupsHoldAsTheirTreeSays) {
  // a = 1 OR (b IS NULL AND (c < 3 OR c > 9))
  TDataGridFilter filter;
  filter.SetActive(true);
  filter.SetTree(GroupOf(true, {LeafOf(Cond("a", foEqual, 1)),
                                GroupOf(false, {LeafOf(Cond("b", foEqual, QVariant())),
                                                GroupOf(true, {LeafOf(Cond("c", foLess, 3)),
                                                               LeafOf(Cond("c", foGreater, 9))}),
                                                // Empty groups and groups of one go.
                                                GroupOf(false, {}), GroupOf(true, {})})}));
  // HasGroups is true because an AND sits inside an OR, which the JoinOr flags cannot express. The
  // count covers leaves only, in the order written: a = 1, b IS NULL, c < 3, c > 9.
  ASSERT_TRUE(filter.HasGroups());
  ASSERT_EQ(filter.Count(), 4);
  EXPECT_EQ(filter.FilterText().toStdString(), "(a = 1) OR ((b IS NULL) AND ((c < 3) OR (c > 9)))");
  // The entries follow the leaves' order. The first case passes on a alone; the fourth fails
  // because b holds without either condition on c, and the fifth because c holds without b.
  struct Case {
    bool meets[4];
    bool accepted;
  } cases[] = {
      {{true, false, false, false}, true}, {{false, true, true, false}, true},
      {{false, true, false, true}, true},  {{false, true, false, false}, false},
      {{false, false, true, true}, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(filter.Accepts([&](int i) { return c.meets[i]; }), c.accepted);
  // The stream keeps the tree; one whose shape names a condition twice, or
  // none, is broken.
  const QByteArray saved = filter.Save({"a", "b", "c"});
  EXPECT_TRUE(saved.startsWith(QByteArray("TGF3")));
  TDataGridFilter loaded;
  loaded.Load(saved);
  EXPECT_EQ(loaded.FilterText(), filter.FilterText());
  // Each cut takes bytes off the end, where the shape of the tree is stored. The load must throw
  // and leave the fresh filter empty.
  for (int cut : {1, 5, 9}) {
    TDataGridFilter kept;
    EXPECT_THROW(kept.Load(saved.left(saved.size() - cut)), Exception) << cut;
    EXPECT_TRUE(kept.IsEmpty());
  }
  QByteArray twice = saved;
  // The last leaf's index (the stream's last four bytes) made the first's.
  twice.replace(twice.size() - 4, 4, QByteArray("\0\0\0\0", 4));
  EXPECT_THROW(TDataGridFilter().Load(twice), Exception);
  // A column's new condition holds beside the rest of the tree.
  TDataGridFilter replaced = filter;
  // Both old conditions on c go, and with them their group. That leaves b alone in its AND group,
  // so b moves up beside a, and the new c = 5 is joined to the whole with AND.
  replaced.SetFieldConditions(QStringLiteral("c"), {Cond("c", foEqual, 5)});
  EXPECT_EQ(replaced.FilterText().toStdString(), "((a = 1) OR (b IS NULL)) AND (c = 5)");
  // Column b renamed: its condition goes; the group of c, in an OR group
  // now, joins it.
  loaded.ResolveLinks({"a", "x", "c"});
  // Without b the AND group holds only the OR group of c, which dissolves into the outer OR. What
  // is left is a single run, so the flat form can hold it again.
  EXPECT_EQ(loaded.FilterText().toStdString(), "((a = 1) OR (c < 3) OR (c > 9))");
  EXPECT_FALSE(loaded.HasGroups());
  // A tree of AND with runs of OR is the flat form again.
  TDataGridFilter flat;
  // An AND of leaves and OR groups is just what JoinOr can express, so SetTree turns it into flags
  // and the stream gets the form for flat filters.
  flat.SetTree(
      GroupOf(false, {GroupOf(true, {LeafOf(Cond("a", foEqual, 1)), LeafOf(Cond("a", foEqual, 2))}),
                      LeafOf(Cond("b", foEqual, 3))}));
  EXPECT_FALSE(flat.HasGroups());
  EXPECT_TRUE(flat.Conditions()[1].JoinOr);
  EXPECT_EQ(flat.FilterText().toStdString(), "((a = 1) OR (a = 2)) AND (b = 3)");
  EXPECT_TRUE(flat.Save().startsWith(QByteArray("TGF2")));
  // Tree builds the groups again from the flags, so a filter kept flat still gives back the tree
  // it was set from.
  EXPECT_EQ(
      flat.Tree(),
      GroupOf(false, {GroupOf(true, {LeafOf(Cond("a", foEqual, 1)), LeafOf(Cond("a", foEqual, 2))}),
                      LeafOf(Cond("b", foEqual, 3))}));
}

TEST(DataGridViews, FilterInMemoryUnlessTheServerHookTakesIt) {
  TDataGrid grid;
  auto ds = Orders();
  TDataGridTableView *view = grid.AddLevel(QStringLiteral("orders"), ds.get())->View();
  // Brings all the rows in, which the filter in memory works on.
  view->SetGridMode(false);
  TDataGridFilter filter;
  filter.SetActive(true);
  filter.Add(Cond("customer", foEqual, QStringLiteral("ann")));
  view->SetFilter(filter);
  EXPECT_EQ(Column(view, 0), QStringList({"1", "3"}));
  EXPECT_EQ(view->FilteredRecordCount(), 2);

  // Clear drops the conditions but not the active flag: the next filter takes effect without
  // SetActive being called again.
  filter.Clear();
  filter.Add(Cond("customer", foEqual, QVariant()));
  view->SetFilter(filter);
  EXPECT_EQ(Column(view, 0), QStringList({"4"}));
  // The condition stays in the filter and only stops being applied, so all five rows are back.
  view->SetFilterActiveSilently(false);
  EXPECT_EQ(view->FilteredRecordCount(), 5);

  int hookCalls = 0;
  QString sent;
  // From here on SetFilter calls the hook in place of filtering the loaded rows. The filter is
  // already in the view when the hook runs, so FilterText gives the text to send.
  view->SetServerFilterHook([&](TDataGridTableView *v) {
    ++hookCalls;
    sent = v->FilterText();
  });
  filter.Clear();
  filter.SetActive(true);
  filter.Add(Cond("id", foGreater, 3));
  view->SetFilter(filter);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(sent, QStringLiteral("(id > 3)"));
  // The server filters: the loaded rows are left as they are.
  EXPECT_EQ(view->FilteredRecordCount(), 5);
}

TEST(DataGridViews, SortingInMemoryOrByTheServer) {
  TDataGrid grid;
  auto ds = Orders();
  TDataGridTableView *view = grid.AddLevel(QStringLiteral("orders"), ds.get())->View();
  view->SetGridMode(false);
  int changes = 0;
  view->OnSortingChanged = [&](TDataGridTableView *) { ++changes; };
  // The first click on an item sorts it upwards: amounts 1.5, 2, 3, 7 and 10.5 belong to ids 4, 5,
  // 2, 3 and 1. A second click on the same item turns the order round.
  view->ClickSortItem(2, false);
  EXPECT_EQ(Column(view, 0), QStringList({"4", "5", "2", "3", "1"}));
  view->ClickSortItem(2, false);
  EXPECT_EQ(Column(view, 0), QStringList({"1", "3", "2", "5", "4"}));
  // NULL first, then by a second item with Ctrl.
  view->ClickSortItem(1, false);
  // With the second argument true the item is added after the customer instead of replacing it,
  // and the repeated click turns only this item downwards. That puts id 3 before id 1 within
  // "ann", and "O'Brien" stands before "ann" because capitals sort first.
  view->ClickSortItem(0, true);
  view->ClickSortItem(0, true);
  EXPECT_EQ(Column(view, 0), QStringList({"4", "5", "3", "1", "2"}));
  // Each of the five clicks reports one change, including those that only turn the direction.
  EXPECT_EQ(changes, 5);
  ASSERT_EQ(view->Sorting().size(), 2);
  EXPECT_TRUE(view->Sorting()[1].Descending);
  // Rows the server ordered keep their order.
  view->SetServerSorting(true);
  EXPECT_EQ(Column(view, 0), QStringList({"1", "2", "3", "4", "5"}));
  // The sort items stay for the headers and for the server to use, though the view no longer
  // orders the rows itself.
  EXPECT_EQ(view->Sorting().size(), 2);
  view->ClearSorting();
  EXPECT_TRUE(view->Sorting().isEmpty());
}

TEST(DataGridViews, GroupRowsFootersAndCollapsing) {
  TDataGrid grid;
  auto ds = Orders();
  TDataGridTableView *view = grid.AddLevel(QStringLiteral("orders"), ds.get())->View();
  view->SetGridMode(false);
  // The same item carries two summaries, one for each place: the sum goes into the text of the
  // group row and the count under the column in the group's footer.
  view->SetSummary(2, spGroupRow, {skSum, QStringLiteral("0.00")});
  view->SetSummary(2, spGroupFooter, {skCount, QString()});
  view->SetGroupFootersVisible(true);
  view->SetGroupItems({1});
  TDataGridGroupModel *g = view->GroupModel();
  // NULL, O'Brien, ann (2), bob: a group row, its rows and its footer each.
  ASSERT_EQ(g->GroupRowCount(), 4);
  // Four group rows, five records and four footers make 13. NULL takes rows 0 to 2, O'Brien 3 to
  // 5, ann 6 to 9 and bob 10 to 12.
  ASSERT_EQ(g->rowCount(), 4 + 5 + 4);
  EXPECT_EQ(g->RowKind(0), TDataGridGroupModel::rkGroup);
  EXPECT_EQ(g->index(0, 0).data().toString(), QStringLiteral("customer : NULL (1.50)"));
  // The two amounts of ann, 10.5 and 7, give 17.50 in the format set above.
  EXPECT_EQ(g->index(6, 0).data().toString(), QStringLiteral("customer : ann (17.50)"));
  EXPECT_EQ(g->RowKind(9), TDataGridGroupModel::rkGroupFooter);
  EXPECT_EQ(g->index(9, 2).data().toString(), QStringLiteral("2"));
  // A group row stands for no record, so it maps to an invalid index. Callers have to check for
  // that before they read the dataset through it.
  EXPECT_EQ(g->mapToSource(g->index(0, 0)), QModelIndex());

  // Folding ann hides its two records and its footer, three rows in all. Row 7, which was a
  // record, is then the group row of bob.
  g->SetExpanded(6, false);
  EXPECT_EQ(g->rowCount(), 13 - 3);
  EXPECT_FALSE(g->IsExpanded(6));
  EXPECT_EQ(g->RowKind(7), TDataGridGroupModel::rkGroup);
  view->ExpandAll(true);
  EXPECT_EQ(g->rowCount(), 13);
  // The focus is given as a record index and not as a shown row: row 2 of the grouped view is a
  // footer, and the record is still found.
  view->SetFocusedRecordIndex(2);
  EXPECT_EQ(view->FocusedRecordIndex(), 2);
  view->SetGroupItems({});
  EXPECT_EQ(g->rowCount(), 5);
}

TEST(DataGridViews, SummariesByKindAndFooter) {
  // Counting works for any of these types, but text has no minimum here. Dates cannot be added up,
  // yet an average of them is allowed.
  EXPECT_TRUE(IsSummaryKindAllowed(skCount, ftString));
  EXPECT_FALSE(IsSummaryKindAllowed(skMin, ftString));
  EXPECT_FALSE(IsSummaryKindAllowed(skSum, ftDate));
  EXPECT_TRUE(IsSummaryKindAllowed(skAverage, ftDate));
  EXPECT_TRUE(IsSummaryKindAllowed(skSum, ftFMTBcd));
  // Nulls are left out of both the sum and the divisor: 9 over 3 values gives 3, where counting
  // the null would give 2.25.
  EXPECT_EQ(ComputeSummary(skAverage, {1, 2, QVariant(), 6}).toDouble(), 3.0);
  EXPECT_EQ(ComputeSummary(skCount, {1, QVariant(), 6}).toInt(), 2);
  EXPECT_EQ(ComputeSummary(skMax, {QDate(2020, 1, 1), QDate(2021, 1, 1)}).toDate(),
            QDate(2021, 1, 1));
  // Text around the number pattern is kept, thousands are separated, and the value is rounded to
  // the two decimals of the pattern.
  EXPECT_EQ(FormatSummaryValue(QStringLiteral("SUM = #,##0.00"), 1234567.891),
            QStringLiteral("SUM = 1,234,567.89"));
  EXPECT_EQ(FormatSummaryValue(QString(), 7), QStringLiteral("7"));

  TDataGrid grid;
  auto ds = Orders();
  TDataGridTableView *view = grid.AddLevel(QStringLiteral("orders"), ds.get())->View();
  view->SetGridMode(false);
  view->SetSummary(2, spFooter, {skSum, QStringLiteral("0.0")});
  view->SetSummary(3, spFooter, {skMin, QString()});
  EXPECT_TRUE(view->HasSummaries(spFooter));
  EXPECT_FALSE(view->HasSummaries(spGroupRow));
  EXPECT_EQ(view->FooterText(2), QStringLiteral("24.0"));
  // The footer row sits under the rows; the header keeps its place above.
  view->resize(400, 300);
  // The view must be shown and its events processed before the geometry below means anything.
  view->show();
  view->SetFooterVisible(true);
  QCoreApplication::processEvents();
  // A top above 0 leaves room for the header, and a bottom short of the view's height leaves room
  // for the footer row.
  EXPECT_GT(view->viewport()->geometry().top(), 0);
  EXPECT_LT(view->viewport()->geometry().bottom(), view->height() - 10);
  // The order without a day is left out of the minimum, so the earliest real date is shown.
  EXPECT_EQ(view->FooterText(3), QStringLiteral("2024-05-01"));
  // The footer sums the rows that pass the filter.
  TDataGridFilter filter;
  filter.SetActive(true);
  filter.Add(Cond("customer", foEqual, QStringLiteral("ann")));
  view->SetFilter(filter);
  // Only the two orders of ann are left, 10.5 and 7.
  EXPECT_EQ(view->FooterText(2), QStringLiteral("17.5"));
}

TEST(DataGridViews, CardViewsShowAllRecordsAsCards) {
  TDataGrid grid;
  auto ds = Orders();
  // The null parent makes this a top level; vkCard chooses the card view.
  TDataGridLevel *level = grid.AddLevel(QStringLiteral("orders"), ds.get(), nullptr, vkCard);
  TDataGridTableView *view = level->View();
  view->SetGridMode(false);
  EXPECT_TRUE(view->IsCardView());
  EXPECT_TRUE(view->horizontalHeader()->isHidden());
  EXPECT_EQ(view->ItemCount(), 4);
  // One column carries the card; the other items are its lines.
  int shown = 0;
  // Hidden columns are how the card view keeps the table's items while drawing them all in one
  // cell. The model still has four.
  for (int c = 0; c < view->ItemCount(); ++c)
    shown += view->isColumnHidden(c) ? 0 : 1;
  EXPECT_EQ(shown, 1);
  // The row height is the height of a card, so hiding an item has to make it smaller by that
  // item's line.
  const int fourLines = view->verticalHeader()->defaultSectionSize();
  view->SetItemVisible(3, false);
  EXPECT_LT(view->verticalHeader()->defaultSectionSize(), fourLines);
  EXPECT_FALSE(view->IsItemVisible(3));
  // Cards are never grouped.
  view->SetGroupItems({1});
  EXPECT_TRUE(view->GroupItems().isEmpty());
}

namespace {

// Gives enough short records for several lines of cards. Row r holds id r + 1.
std::unique_ptr<MemoryDataSet> ManyOrders(int count) {
  auto ds = std::make_unique<MemoryDataSet>();
  ds->AddColumn(QStringLiteral("id"), ftInteger);
  ds->AddColumn(QStringLiteral("customer"), ftString, 20);
  for (int i = 1; i <= count; ++i)
    ds->AddRow({i, QStringLiteral("c%1").arg(i)});
  ds->Open();
  return ds;
}

// Sends the key straight to the view and handles it before returning, so the test needs neither
// the keyboard focus nor a turn of the event loop.
void Press(TDataGridTableView *view, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
}

} // namespace

// Cards fill columns top to bottom and scroll sideways, or fill rows left
// to right and scroll down; a click and the arrow keys follow the layout.
TEST(DataGridViews, CardsAreLaidOutInTheOptionsDirection) {
  for (const int layout : {TDataGridViewOptions::clHorizontal, TDataGridViewOptions::clVertical}) {
    SCOPED_TRACE(layout);
    const bool vertical = layout == TDataGridViewOptions::clVertical;
    TDataGrid grid;
    grid.resize(760, 420);
    auto ds = ManyOrders(60);
    TDataGridLevel *level = grid.AddLevel(QStringLiteral("orders"), ds.get(), nullptr, vkCard);
    TDataGridTableView *view = level->View();
    view->SetGridMode(false);
    // Changes a copy of the present options, so the settings not named here keep their values.
    TDataGridViewOptions options = view->ViewOptions();
    options.CardWidth = 200;
    options.CardLayout = layout;
    view->SetViewOptions(options);
    // The number of cards per line depends on the size of the viewport, which is settled only
    // after the grid is shown and its events are processed.
    grid.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->model()->rowCount(), 60);

    const QRect first = view->visualRect(view->model()->index(0, 0));
    const QSize card = first.size();
    EXPECT_EQ(card.width(), 200);
    EXPECT_EQ(first.topLeft(), QPoint(0, 0));
    const QSize vp = view->viewport()->size();
    // Only whole cards count along a line, hence the integer division: a viewport 740 wide would
    // take three cards of 200.
    const int perLine = view->CardsPerLine();
    EXPECT_EQ(perLine, vertical ? vp.width() / card.width() : vp.height() / card.height());
    // The click and key steps below need a second card on each line, so a smaller count stops the
    // test.
    ASSERT_GE(perLine, 2);
    for (int row = 0; row < 60; ++row) {
      const QRect r = view->visualRect(view->model()->index(row, 0));
      const int line = row / perLine, place = row % perLine;
      const QPoint expected = vertical ? QPoint(place * card.width(), line * card.height())
                                       : QPoint(line * card.width(), place * card.height());
      EXPECT_EQ(r.topLeft(), expected) << row;
      // Finding a card from a point must undo the placing of cards exactly, so the centre of each
      // has to lead back to its row.
      EXPECT_EQ(view->indexAt(r.center()).row(), row);
    }
    // The space past the last card of a line holds no card.
    EXPECT_FALSE(view->indexAt(vertical ? QPoint(perLine * card.width() + 2, 2)
                                        : QPoint(2, perLine * card.height() + 2))
                     .isValid());
    // Scrolled along the direction only.
    QScrollBar *along = vertical ? view->verticalScrollBar() : view->horizontalScrollBar();
    QScrollBar *across = vertical ? view->horizontalScrollBar() : view->verticalScrollBar();
    EXPECT_GT(along->maximum(), 0);
    EXPECT_EQ(across->maximum(), 0);

    // A click on the second card of the second line makes its record
    // current.
    const int clicked = perLine + 1;
    const QPoint at = view->visualRect(view->model()->index(clicked, 0)).center();
    // Press and release go to the viewport, where an item view receives its mouse events. The
    // release names the left button as its cause but has no button held any more.
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &release);
    EXPECT_EQ(view->FocusedRecordIndex(), clicked);
    EXPECT_EQ(view->SelectedRecordIndexes(), QList<int>({clicked}));

    // Along a line by one card, across lines by a line.
    Press(view, vertical ? Qt::Key_Right : Qt::Key_Down);
    EXPECT_EQ(view->FocusedRecordIndex(), clicked + 1);
    // One line back takes perLine off the index: from perLine + 2 that leaves 2 whatever the size
    // of the line.
    Press(view, vertical ? Qt::Key_Up : Qt::Key_Left);
    EXPECT_EQ(view->FocusedRecordIndex(), 2);
    // The last card comes into sight.
    Press(view, Qt::Key_End);
    EXPECT_EQ(view->FocusedRecordIndex(), 59);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->model()->index(59, 0))));
    EXPECT_EQ(along->value(), along->maximum());
    // The view is scrolled to its end here, so both directions of the mapping must take the scroll
    // position into account.
    EXPECT_EQ(view->indexAt(view->visualRect(view->model()->index(59, 0)).center()).row(), 59);
    Press(view, Qt::Key_Home);
    EXPECT_EQ(view->FocusedRecordIndex(), 0);
    EXPECT_EQ(along->value(), 0);
    Press(view, Qt::Key_End);
    // Pictures are taken only when the variable names a directory; the checks above do not depend
    // on it.
    if (!qEnvironmentVariableIsEmpty("TESSALY_SHOT_DIR")) {
      const QString name = vertical ? QStringLiteral("grid-cards-vertical")
                                    : QStringLiteral("grid-cards-horizontal");
      TSkinController *skin = TSkinController::Instance();
      const QString before = skin->SkinName();
      Shoot(&grid, name);
      skin->SetSkinName(QStringLiteral("Dark"));
      QCoreApplication::processEvents();
      Shoot(&grid, name);
      // The skin is shared by the whole program, so the former one is put back for the next layout
      // and the tests that follow.
      skin->SetSkinName(before);
    }
  }
}

TEST(DataGridViews, CardsFollowALayoutChangedOnAnOpenView) {
  TDataGrid grid;
  grid.resize(760, 420);
  auto ds = ManyOrders(12);
  TDataGridTableView *view =
      grid.AddLevel(QStringLiteral("orders"), ds.get(), nullptr, vkCard)->View();
  view->SetGridMode(false);
  grid.show();
  QCoreApplication::processEvents();
  // QRect's bottom and right are the last pixels inside it, so the neighbouring card starts one
  // pixel further. That is the 1 added in both comparisons.
  const QRect first = view->visualRect(view->model()->index(0, 0));
  // Horizontal by default: the second card is under the first.
  EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).topLeft(),
            first.bottomLeft() + QPoint(0, 1));
  TDataGridViewOptions options = view->ViewOptions();
  options.CardLayout = TDataGridViewOptions::clVertical;
  // The cards are measured right after this without processing events, so the new layout has to be
  // in force when the call returns.
  view->SetViewOptions(options);
  EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).topLeft(),
            first.topRight() + QPoint(1, 0));
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

TEST(DataGridViews, DetailLevelsFollowTheMasterRowAndPlaceTheirTabs) {
  TDataGrid grid;
  grid.resize(600, 400);
  auto customers = std::make_unique<MemoryDataSet>();
  customers->AddColumn(QStringLiteral("name"), ftString, 20);
  customers->AddRow({QStringLiteral("ann")});
  customers->AddRow({QStringLiteral("bob")});
  customers->Open();
  auto orders = Orders();
  auto other = Orders();
  TDataGridLevel *master = grid.AddLevel(QStringLiteral("customers"), customers.get());
  master->View()->SetGridMode(false);
  TDataGridLevel *detail = grid.AddLevel(QStringLiteral("orders"), orders.get(), master);
  TDataGridTableView *dv = detail->View();
  dv->SetGridMode(false);
  // The names pair up by position: the master's name is compared with the detail's customer, so
  // the fields need not be called the same.
  dv->SetMasterKeyFieldNames(QStringLiteral("name"));
  dv->SetDetailKeyFieldNames(QStringLiteral("customer"));
  EXPECT_FALSE(detail->IsTopLevel());
  EXPECT_EQ(detail->ParentLevel(), master);
  // LevelCount and the grid's tabs cover top levels only. Details are found through AllLevels,
  // LevelOfDataSet and their parent.
  EXPECT_EQ(grid.LevelCount(), 1);
  EXPECT_EQ(grid.AllLevels().size(), 2);
  EXPECT_EQ(grid.LevelOfDataSet(orders.get()), detail);
  EXPECT_FALSE(grid.TabsVisible());

  // Focusing a master row filters the detail at once: ann leaves orders 1 and 3, and bob leaves
  // order 2.
  master->View()->SetFocusedRecordIndex(0);
  EXPECT_EQ(Column(dv, 0), QStringList({"1", "3"}));
  master->View()->SetFocusedRecordIndex(1);
  EXPECT_EQ(Column(dv, 0), QStringList({"2"}));

  TDataGridLevel *second = grid.AddLevel(QStringLiteral("other"), other.get(), master, vkCard);
  // A detail's index counts among its siblings under the same master, not among all levels.
  EXPECT_EQ(second->Index(), 1);
  EXPECT_EQ(master->DetailTabBar()->count(), 2);
  EXPECT_EQ(master->DetailTabBar()->tabText(1), QStringLiteral("other"));
  master->SetDetailTabs(dtabLeft);
  EXPECT_EQ(master->DetailTabBar()->shape(), QTabBar::RoundedWest);
  master->SetDetailTabs(dtabNone);
  EXPECT_TRUE(master->DetailTabBar()->isHidden());
  master->SetActiveChild(second);
  EXPECT_EQ(master->ActiveChild(), second);

  // The detail view is focused before its level is deleted, so the grid would be left pointing at
  // a view that is gone if it did not choose another.
  grid.SetFocusedView(dv);
  grid.DeleteLevel(detail);
  EXPECT_EQ(master->ChildCount(), 1);
  // The focused view went with its level: the active top view is focused.
  EXPECT_EQ(grid.FocusedView(), master->View());
  // The second detail was never deleted by itself. It goes with its master, and no level is left.
  grid.DeleteLevel(master);
  EXPECT_EQ(grid.AllLevels().size(), 0);
}

TEST(DataGridFilter, LinksResolveByNameThenByAnUnnamedPosition) {
  TDataGridFilter filter;
  filter.SetActive(true);
  filter.Add(Cond("a", foEqual, 1));
  filter.Add(Cond("b", foEqual, 2));
  filter.Add(Cond("c", foEqual, 3));
  TDataGridFilter loaded;
  loaded.Load(filter.Save({"a", "b", "c"}));
  // "a" moved, "b" was renamed, "c" gave its place to a column without a name.
  loaded.ResolveLinks({"x", "a", "", "c2"});
  // The name is tried first, then the saved position, but only if that column has no name. So a is
  // found at 1, b is dropped because its old place 1 is now called a, and c takes the unnamed
  // column at 2.
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.Conditions()[0].FieldName, QStringLiteral("a"));
  EXPECT_EQ(loaded.Conditions()[0].LinkIndex, 1);
  // The condition takes over the empty name of its new column, while its value 3 shows it is the
  // one that was on c.
  EXPECT_EQ(loaded.Conditions()[1].FieldName, QString());
  EXPECT_EQ(loaded.Conditions()[1].Value.toInt(), 3);
  TDataGridFilter unnamed;
  unnamed.Load(filter.Save({"a", "b", "c"}));
  // Positions 0 and 2 now have other names, so a and c are dropped. Only b falls on the unnamed
  // column at 1, and its value 2 remains.
  unnamed.ResolveLinks({"y", "", "z"});
  ASSERT_EQ(unnamed.Count(), 1);
  EXPECT_EQ(unnamed.Conditions()[0].Value.toInt(), 2);
}
