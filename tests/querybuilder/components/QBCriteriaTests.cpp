// The criteria tabs: the grid's rows are the WHERE (HAVING) conditions of
// the model, and what is typed into them reaches the SQL.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWherePanel.h"

#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

namespace {

struct TCriteria : TBuilderFixture {
  TQBCriterionPanel *P = nullptr;
  TCriteria() {
    TQBTable *t = Add(QStringLiteral("t"), Set({{"a", ftInteger}, {"b", ftString}}));
    t->Fields()[0]->SetChecked(true);
    B->PropPages()->setCurrentIndex(qbtCriterions);
    P = B->WherePanel();
  }
  QStringList Rows() const {
    QStringList rows;
    for (int r = 0; r < P->RowCount(); ++r)
      rows << QStringList({P->Text(r, 0), P->Text(r, 1), P->Text(r, 2)}).join(" | ");
    return rows;
  }
  void Edit(int row, int column, const QString &value) {
    P->EditCell(row, column, value);
    QCoreApplication::processEvents();
  }
  QString Sql() const { return B->SQL().simplified(); }
};

} // namespace

TEST(QBCriteria, TypedConditionsBecomeTheWhereClause) {
  TCriteria f;
  EXPECT_EQ(f.Rows(), QStringList({" |  | "}));
  EXPECT_TRUE(f.P->OperatorCaptions().contains(QStringLiteral("BETWEEN")));
  // A condition typed into the empty row; the operator defaults to the
  // first one until another is chosen.
  f.Edit(0, 0, QStringLiteral("t.a"));
  f.Edit(0, 1, QStringLiteral(">"));
  f.Edit(0, 2, QStringLiteral("5"));
  EXPECT_EQ(f.Rows(), QStringList({"t.a | > | 5", " |  | "}));
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` FROM `t` WHERE t.a > 5"));
  // A second condition; Any of them.
  f.Edit(1, 0, QStringLiteral("t.b"));
  f.Edit(1, 1, QStringLiteral("IN"));
  f.Edit(1, 2, QStringLiteral("'x', 'y, z'"));
  f.P->GroupOperator()->setCurrentIndex(1);
  Q_EMIT f.P->GroupOperator()->activated(1);
  EXPECT_EQ(f.Sql(),
            QStringLiteral("SELECT `t`.`a` FROM `t` WHERE t.a > 5 OR t.b IN ('x', 'y, z')"))
      << f.Sql().toStdString();
  // A range; then the first condition cleared: it goes.
  f.Edit(1, 1, QStringLiteral("BETWEEN"));
  f.Edit(1, 2, QStringLiteral("'a' AND 'm'"));
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("t.b BETWEEN 'a' AND 'm'"))) << f.Sql().toStdString();
  f.Edit(0, 0, QString());
  EXPECT_EQ(f.Rows(), QStringList({"t.b | BETWEEN | 'a' AND 'm'", " |  | "}));
  EXPECT_FALSE(f.Sql().contains(QStringLiteral("t.a >"))) << f.Sql().toStdString();
}

TEST(QBCriteria, TheParsedConditionsAreShownAndKept) {
  TCriteria f;
  f.B->OnGetTableFields = [&f](const QString &, TDataSet *&ds, TParams *&) {
    ds = f.Set({{"a", ftInteger}, {"b", ftString}});
  };
  f.B->SetSQL(QStringLiteral(
      "SELECT t.a FROM t WHERE t.a = 1 AND (t.b = 'x' OR t.b IS NULL) AND t.a BETWEEN 1 AND 9"));
  ASSERT_TRUE(f.B->Parser()->Success());
  f.B->PropPages()->setCurrentIndex(qbtSorting);
  f.B->PropPages()->setCurrentIndex(qbtCriterions);
  const QStringList rows = f.Rows();
  ASSERT_EQ(rows.size(), 4) << rows.join('\n').toStdString();
  EXPECT_EQ(rows[0], QStringLiteral("t.a | = | 1"));
  EXPECT_TRUE(rows[1].contains(QStringLiteral("IS NULL"))) << rows[1].toStdString();
  EXPECT_EQ(rows[2], QStringLiteral("t.a | BETWEEN | 1 AND 9"));
  // An edit of one condition keeps the group.
  f.Edit(0, 2, QStringLiteral("2"));
  const QString sql = f.Sql();
  EXPECT_TRUE(sql.contains(QStringLiteral("= 2"))) << sql.toStdString();
  EXPECT_TRUE(sql.contains(QStringLiteral("IS NULL"))) << sql.toStdString();
  EXPECT_TRUE(sql.contains(QStringLiteral("BETWEEN 1 AND 9"))) << sql.toStdString();
}

TEST(QBCriteria, ValuesOfListsAndRanges) {
  const struct {
    const char *Text;
    int Count;
    bool CommaList;
    QStringList Expected;
  } cases[] = {
      {"1, 2,3", 1, true, {"1", "2", "3"}},
      {"'a,b', f(1, 2)", 1, true, {"'a,b'", "f(1, 2)"}},
      {"1 AND 5", 2, false, {"1", "5"}},
      {"'x and y' and 'z'", 2, false, {"'x and y'", "'z'"}},
      {" 7 ", 1, false, {"7"}},
      {"", 1, false, {}},
      {"ignored", 0, false, {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TQBCriterionPanel::SplitValues(QString::fromLatin1(c.Text), c.Count, c.CommaList),
              c.Expected)
        << c.Text;
}
