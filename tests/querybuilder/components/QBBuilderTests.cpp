// The single-query builder: tabs by query kind, the model kept in step with
// the boxes, SQL text both ways, drawing the diagram elsewhere.

#include "QBComponentsTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

namespace {

// Gives the captions of the visible tabs in the builder's order, so a comparison checks both which
// tabs show and how they are arranged.
QStringList TabNames(TCustomQueryBuilder *b) {
  QStringList names;
  for (int i : b->VisibleTabIndexes())
    names << b->PropPages()->tabText(i);
  return names;
}

} // namespace

TEST(QBBuilder, TabsFollowTheQueryKind) {
  TBuilderFixture f;
  EXPECT_EQ(TabNames(f.B.get()),
            QStringList({"Criteria", "Selection", "Grouping criteria", "Sorting"}));
  f.B->PropPages()->setCurrentIndex(2);
  // The set of tabs is unchanged, yet setting it again leaves the third page and goes back to the
  // first.
  f.B->SetVisibleTabs(f.B->VisibleTabs());
  EXPECT_EQ(f.B->PropPages()->currentIndex(), 0);
  f.B->SetInsertMode();
  EXPECT_EQ(TabNames(f.B.get()), QStringList({"Data"}));
  f.B->SetUpdateMode();
  EXPECT_EQ(TabNames(f.B.get()), QStringList({"Criteria", "Data"}));
  f.B->SetDeleteMode();
  EXPECT_EQ(TabNames(f.B.get()), QStringList({"Criteria"}));
  f.B->SetSelectMode();
  // The tabs are flags joined into one set. The current index checked below is the tab's own
  // number, not its place among the tabs left visible.
  f.B->SetVisibleTabs(VisibleTab(qbtSelection) | VisibleTab(qbtSorting));
  EXPECT_EQ(TabNames(f.B.get()), QStringList({"Selection", "Sorting"}));
  EXPECT_EQ(f.B->PropPages()->currentIndex(), int(qbtSelection));
  EXPECT_EQ(f.B->TabSheet(qbtCriterions)->objectName(), QStringLiteral("tsCriteria"));
  EXPECT_EQ(f.B->TabSheet(qbtGroupCriterions)->objectName(), QStringLiteral("tsGrouping"));
}

TEST(QBBuilder, TickingColumnsAndLinkingWritesTheQuery) {
  TBuilderFixture f;
  // One table has an alias and the other has none, so the expected text shows both prefixes: `o`
  // for orders and the table's own name for customers.
  TQBTable *o =
      f.Add(QStringLiteral("orders"), f.Set({{"id", ftInteger}, {"total", ftFloat}}), "o");
  TQBTable *c =
      f.Add(QStringLiteral("customers"), f.Set({{"order_id", ftInteger}, {"name", ftString}}));
  o->Fields()[0]->SetChecked(true);
  c->Fields()[1]->SetChecked(true);
  // The first table and field given become the left side of the ON condition.
  f.B->Links()->AddLink(o, c, o->Fields()[0], c->Fields()[0]);
  // Line breaks and runs of blanks are folded into single blanks, so the layout of the text does
  // not matter here.
  const QString sql = f.B->SQL().simplified();
  EXPECT_EQ(sql, QStringLiteral("SELECT `o`.`id`, `customers`.`name` FROM `orders` `o` INNER JOIN "
                                "`customers` ON (`o`.`id` = `customers`.`order_id`)"))
      << sql.toStdString();
  // Unchecking a column takes it out; removing a box takes its joins.
  o->Fields()[0]->SetChecked(false);
  // The comma belongs to the search: `o`.`id` still stands in the ON condition, and only in the
  // column list would a comma follow it.
  EXPECT_FALSE(f.B->SQL().contains(QStringLiteral("`o`.`id`,")));
  f.B->Tables()->DeleteTable(c);
  f.Flush();
  EXPECT_EQ(f.B->Parser()->JoinDefs()->Count(), 0);
  // The ticked name went with its box and the id was unticked above, so no column is left and the
  // list falls back to the asterisk.
  EXPECT_EQ(f.B->SQL().simplified(), QStringLiteral("SELECT * FROM `orders` `o`"))
      << f.B->SQL().toStdString();
}

TEST(QBBuilder, RefusedRemovalKeepsBoxAndModel) {
  TBuilderFixture f;
  bool allow = false;
  // Only removals are answered here; for an addition accept keeps the value it came with. The
  // handler reads allow by reference, so changing the variable later changes the answer.
  f.B->OnAddRemoveTable = [&](QObject *, TQBTable *, TQBAction a, bool &accept) {
    if (a == qbaRemove)
      accept = allow;
  };
  TQBTable *t = f.Add(QStringLiteral("t"), f.SetOfInts(2));
  t->Fields()[0]->SetChecked(true);
  f.B->Tables()->DeleteTable(t);
  f.Flush();
  // An assertion and not an expectation, because the lines below use t, which would dangle if the
  // box had been deleted.
  ASSERT_EQ(f.B->Tables()->Count(), 1);
  EXPECT_TRUE(t->Fields()[0]->Checked());
  EXPECT_TRUE(f.B->SQL().contains(QStringLiteral("c1")));
  t->Close(); // the close button asks the same way
  f.Flush();
  EXPECT_EQ(f.B->Tables()->Count(), 1);
  allow = true;
  f.B->Tables()->DeleteTable(t);
  f.Flush();
  EXPECT_EQ(f.B->Tables()->Count(), 0);
  EXPECT_EQ(f.B->Parser()->TableDefs()->Count(), 0);
}

TEST(QBBuilder, SqlTextIntoTheDiagram) {
  TBuilderFixture f;
  // The id of customers is a large integer while cust in orders is a plain one. The join of the
  // two must still be accepted, unlike the integer and string pair further down.
  std::map<QString, TDataSet *> tables = {
      {"orders", f.Set({{"id", ftInteger}, {"cust", ftInteger}, {"note", ftString}})},
      {"customers", f.Set({{"id", ftLargeint}, {"name", ftString}})},
  };
  QStringList errors;
  // A name that is not in the map gives a null data set, which is how the table "missing" at the
  // end becomes one the host cannot describe.
  f.B->OnGetTableFields = [&](const QString &name, TDataSet *&ds, TParams *&) {
    auto it = tables.find(name);
    ds = it == tables.end() ? nullptr : it->second;
  };
  // Messages of the parser and of the builder go into one list, so a count of one below means one
  // report from both together.
  f.B->Parser()->OnError = [&](QObject *, const QString &msg, const QString &, int, int) {
    errors << msg;
  };
  f.B->OnBuilderError = [&](const QString &msg) { errors << msg; };

  f.B->SetSQL(QStringLiteral("SELECT * FROM orders"));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(f.B->Tables()->Count(), 1);

  f.B->SetSQL(QStringLiteral(
      "SELECT o.note, c.name FROM orders o INNER JOIN customers c ON o.cust = c.id"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  // Two boxes and not three: the orders box of the previous statement is replaced, not kept beside
  // the new ones.
  ASSERT_EQ(f.B->Tables()->Count(), 2);
  ASSERT_EQ(f.B->Links()->Count(), 1);
  TQBTable *o = f.B->Tables()->FindByAlias("o");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->GetFieldItem("note")->Checked());
  EXPECT_FALSE(o->GetFieldItem("id")->Checked());
  EXPECT_EQ(f.B->Links()->Link(0)->Hint(), QStringLiteral("o.cust=c.id"));

  // A prefix-less column of a one-table query is the table's.
  f.B->SetSQL(QStringLiteral("SELECT note FROM orders"));
  EXPECT_TRUE(f.B->Tables()->Table(0)->GetFieldItem("note")->Checked());

  // An INTEGER-VARCHAR join is refused with the boxes built so far kept.
  try {
    f.B->SetSQL(QStringLiteral("SELECT * FROM orders o JOIN customers c ON o.id = c.name"));
    // Reached only if SetSQL does not throw; without it the test would pass in silence when the
    // join is accepted.
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Different data types of the fields \"id\" and \"name\""));
  }
  EXPECT_EQ(f.B->Tables()->Count(), 2);
  EXPECT_EQ(f.B->Links()->Count(), 0);

  // An unknown column: error 4 and no links.
  errors.clear();
  f.B->SetSQL(QStringLiteral("SELECT o.nothere FROM orders o JOIN customers c ON o.cust = c.id"));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("nothere"))) << errors[0].toStdString();
  EXPECT_EQ(f.B->Links()->Count(), 0);

  // A table the host cannot describe is named, the others still come.
  errors.clear();
  f.B->SetSQL(QStringLiteral("SELECT * FROM missing m, orders"));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("missing")));
  EXPECT_EQ(f.B->Tables()->Count(), 1);
}

TEST(QBBuilder, SaveSqlThenLoadSqlGivesTheTextBack) {
  TBuilderFixture f;
  TDataSet *t = f.Set({{"a", ftInteger}, {"b", ftString}});
  // Whatever table is asked for, the same columns are given, so loading the file can fill the box
  // again without further setup.
  f.B->OnGetTableFields = [&](const QString &, TDataSet *&ds, TParams *&) { ds = t; };
  f.B->SetSQL(QStringLiteral("SELECT t.a, t.b FROM t WHERE t.a > 1"));
  // The builder's own wording is the reference, not the statement typed above, which it may write
  // differently.
  const QString text = f.B->SQL();
  QTemporaryDir dir;
  const QString file = dir.filePath("q.sql");
  ASSERT_TRUE(f.B->SaveSQL(file));
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray bytes = raw.readAll();
  // Two bytes for each UTF-16 unit and nothing else: a text of 40 units makes 80 bytes, and a byte
  // order mark would make it 82.
  EXPECT_EQ(bytes.size(), text.size() * 2);
  EXPECT_NE(bytes.left(2), QByteArray("\xFF\xFE", 2));
  // Emptied first, so that the text compared after loading can only come from the file.
  f.B->Clear();
  ASSERT_TRUE(f.B->LoadSQL(file));
  EXPECT_EQ(f.B->SQL(), text);
  EXPECT_FALSE(f.B->LoadSQL(dir.filePath("none.sql")));
}

TEST(QBBuilder, DrawingElsewhere) {
  TBuilderFixture f;
  TQBTable *a = f.Add(QStringLiteral("a"), f.SetOfInts(2));
  TQBTable *b = f.Add(QStringLiteral("b"), f.SetOfInts(2));
  const QSize view = f.W()->viewport()->size();
  // While both boxes fit into the view, the size is that of the view itself.
  EXPECT_EQ(f.B->CalcSize(), view);
  // Past the right edge of the view the box sets the width: its right side plus a margin of 10.
  b->SetTopLeft(QPoint(view.width() + 100, 40));
  EXPECT_EQ(f.B->CalcSize().width(), b->Left() + b->Width() + 10);
  TQBLink *l = f.B->Links()->AddLink(a, b, a->Fields()[0], b->Fields()[0]);
  // The bend lies far below both boxes, so the first area painted, 20 by 20 around (700, 3000),
  // can only meet the link.
  l->InsertPoint(2, QPoint(700, 3000));
  QImage image(10, 10, QImage::Format_ARGB32);
  QPainter p(&image);
  EXPECT_TRUE(f.B->PaintObjectsToCanvas(p, true, false, 690, 2990, 20, 20));
  // The result tells whether anything lies in the asked area. Nothing does between 2000 and 2050
  // both ways, and the corner of the first box counts again.
  EXPECT_FALSE(f.B->PaintObjectsToCanvas(p, true, false, 2000, 2000, 50, 50));
  EXPECT_TRUE(f.B->PaintObjectsToCanvas(p, true, false, a->Left(), a->Top(), 5, 5));
  p.end();
  QImage whole;
  ASSERT_TRUE(f.B->SaveToGraphic(whole, false));
  EXPECT_EQ(whole.size(), f.B->CalcSize());
  QTemporaryDir dir;
  ASSERT_TRUE(f.B->SaveToPdf(dir.filePath("d.pdf"), false));
  // A rough lower bound that only tells a written document from an empty or barely started file.
  EXPECT_GT(QFileInfo(dir.filePath("d.pdf")).size(), 500);
}

TEST(QBBuilder, PaletteChangesRepaintTheWorkAreaUnlessLoading) {
  TBuilderFixture f;
  // Later counts are taken relative to this one, since building the fixture may already have
  // repainted.
  const int before = f.B->WorkAreaRepaints();
  f.B->Palette()->SetTableClient(Graphics::clYellow);
  EXPECT_EQ(f.B->WorkAreaRepaints(), before + 1);
  f.B->Palette()->SetTableClient(Graphics::clYellow); // unchanged: nothing
  EXPECT_EQ(f.B->WorkAreaRepaints(), before + 1);
  // While loading, a new colour is stored but causes no repaint, as the two checks below show
  // together.
  f.B->SetLoading(true);
  f.B->Palette()->SetWorkSpace(Graphics::clWhite);
  EXPECT_EQ(f.B->WorkAreaRepaints(), before + 1);
  EXPECT_EQ(f.B->Palette()->WorkSpace(), Graphics::clWhite);
  f.B->SetLoading(false);
}

TEST(QBBuilder, WorkAreaOnlyInsideABuilder) {
  QWidget plain;
  try {
    // The constructor itself throws, because a plain widget is not a builder; the failure line
    // runs only if it accepts the parent.
    TQBWorkArea w(&plain);
    ADD_FAILURE();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Given parent is not valid for work area!"));
  }
}
