// The add-level wizard against the server: the card-view refusal, links and
// the level's queries, the ORDER BY question, the columns of a query found
// with LIMIT 0, and the tables whose foreign keys point to the master.

#include "tests/dataview/DataViewTestSupport.h"

#include "dataview/MyAddGridLevelF.h"
#include "frames/EditFm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"
#include "shell/AdvancedImageComboBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace dataview_test;

TEST(LimitZeroQuery, FindsColumnsWithoutRows) {
  struct Case {
    const char *sql;
    const char *sent;
    bool changed;
  } cases[] = {
      {"SELECT * FROM t ORDER BY a", "SELECT * FROM t ORDER BY a LIMIT 0", true},
      {"SELECT * FROM t LIMIT 5", "SELECT * FROM t LIMIT 5", false},
      {"SELECT * FROM t WHERE x = 1 FOR UPDATE", "SELECT * FROM t WHERE x = 1 LIMIT 0 FOR UPDATE",
       true},
      {"SELECT * FROM t LOCK IN SHARE MODE", "SELECT * FROM t LIMIT 0 LOCK IN SHARE MODE", true},
      {"SELECT a FROM t UNION SELECT b FROM u", "SELECT a FROM t LIMIT 0", true},
      {"SELECT a FROM t LIMIT 2 UNION SELECT b FROM u", "SELECT a FROM t LIMIT 2", true},
      // Words in strings and comments are no clauses.
      {"SELECT 'LIMIT' /* UNION */ FROM t", "SELECT 'LIMIT' /* UNION */ FROM t LIMIT 0", true},
      // The limit goes after the last word, before a closing semicolon or
      // comment: after them it was refused or read as the comment's.
      {"SELECT * FROM t ORDER BY a;", "SELECT * FROM t ORDER BY a LIMIT 0;", true},
      {"SELECT * FROM t ORDER BY a -- sorted", "SELECT * FROM t ORDER BY a LIMIT 0 -- sorted",
       true},
      {"SELECT * FROM t ORDER BY a # x\n", "SELECT * FROM t ORDER BY a LIMIT 0 # x\n", true},
  };
  for (const Case &c : cases) {
    bool changed = false;
    EXPECT_EQ(S(LimitZeroQuery(QString::fromUtf8(c.sql), changed)), c.sent) << c.sql;
    EXPECT_EQ(changed, c.changed) << c.sql;
  }
}

namespace {

class AddGridLevelTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO city VALUES (1, 'a'), (2, 'b')"));
    Exec(QStringLiteral("CREATE TABLE street (id INT PRIMARY KEY, city_id INT, "
                        "CONSTRAINT fk_street_city FOREIGN KEY (city_id) REFERENCES city (id)) "
                        "ENGINE=InnoDB"));
    Exec(QStringLiteral("CREATE TABLE `my t` (d1 INT, `d 2` INT) ENGINE=InnoDB"));
    Connect();
  }
  TfmMyAddGridLevel *Wizard(TMyDataFrame *f) {
    auto *w = CreateForm<TfmMyAddGridLevel>();
    Wizards.emplace_back(w);
    w->SetDatabase(Db.get());
    w->SetLevels(&f->Levels());
    w->FillLevelTree(f->dgData(), f->RootView()->Level());
    return w;
  }
  TMyDataFrame *TableFrame(const QString &table) {
    TMyDataFrame *f = NewFrame(1);
    // A table window is named after its table; the level's caption follows.
    static_cast<TfmBaseChild *>(f->Owner())->SetObjectName(table);
    f->SetTableName(table);
    f->Execute();
    return f;
  }
  // What the wizard hands to the frame.
  struct TProps {
    TDataGridLevel *Master = nullptr;
    QString Caption, DetailFields, MasterFields, SqlPar, Sql, Table;
    bool TableView = false;
  };
  static TProps Props(TfmMyAddGridLevel *w) {
    TProps p;
    w->GetProps(p.Master, p.Caption, p.TableView, p.DetailFields, p.MasterFields, p.SqlPar, p.Sql,
                p.Table);
    return p;
  }
  std::vector<std::unique_ptr<TfmMyAddGridLevel>> Wizards;
};

} // namespace

TEST_F(AddGridLevelTest, ACardViewGetsNoLevel) {
  TMyDataFrame *f = TableFrame(QStringLiteral("city"));
  f->miTableViewClick(false);
  WaitUntil([&] { return f->RootView() && f->RootView()->IsCardView(); });
  ASSERT_TRUE(f->RootView()->IsCardView());
  TfmMyAddGridLevel *w = Wizard(f);
  TDialogLog dialogs;
  w->GoNext();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(
      dialogs.Shown[0].contains(QStringLiteral("A new level can't be added to a card view.")))
      << S(dialogs.Shown[0]);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
}

TEST_F(AddGridLevelTest, LinksGiveTheLevelsQueriesWithQuotedNames) {
  TMyDataFrame *f = NewFrame();
  f->SetSQL(QStringLiteral("SELECT 1 AS a, 2 AS b"));
  f->Execute();
  TfmMyAddGridLevel *w = Wizard(f);
  w->GoNext();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTable());
  // The master is a query: no table to follow foreign keys from.
  EXPECT_FALSE(w->chByForeignKeys()->isEnabled());
  w->SetDetailTableName(QStringLiteral("my t"));
  EXPECT_EQ(S(w->edLevelCapt()->text()), "my t");
  w->GoNext();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBindFields());
  ASSERT_EQ(w->tlMasterFields()->count(), 2);
  ASSERT_EQ(w->tlDetailFields()->count(), 2);
  w->AddLink(QStringLiteral("a"), QStringLiteral("d1"));
  w->AddLink(QStringLiteral("a"), QStringLiteral("d1"));
  w->AddLink(QStringLiteral("b"), QStringLiteral("d 2"));
  EXPECT_EQ(w->tlLinks()->count(), 2);
  TDataGridLevel *master = nullptr;
  QString caption, detailFields, masterFields, sqlPar, sql, table;
  bool tableView = false;
  w->GetProps(master, caption, tableView, detailFields, masterFields, sqlPar, sql, table);
  EXPECT_EQ(master, f->RootView()->Level());
  EXPECT_TRUE(tableView);
  EXPECT_EQ(S(sqlPar), "SELECT * FROM `my t` WHERE d1 = :a AND `d 2` = :b ORDER BY d1, `d 2`");
  EXPECT_EQ(S(sql), "SELECT * FROM `my t` ORDER BY d1, `d 2`");
  EXPECT_EQ(S(masterFields), "a;b");
  EXPECT_EQ(S(detailFields), "d1;d 2");
  EXPECT_EQ(S(table), "my t");

  // The frame builds the level from the definition.
  TDataGridTableView *detail =
      f->AddDetailLevel(master, caption, tableView, masterFields, detailFields, sqlPar, sql, table);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(S(detail->Level()->Caption()), "my t");
}

TEST_F(AddGridLevelTest, AQueryWithoutOrderByAsksAndItsColumnsComeWithLimitZero) {
  TMyDataFrame *f = TableFrame(QStringLiteral("city"));
  TfmMyAddGridLevel *w = Wizard(f);
  w->rbSourceQuery()->setChecked(true);
  w->GoNext();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsQuery());
  w->frmEdit()->SetText(QStringLiteral("  SELECT * FROM street\r\n"));
  TDialogLog dialogs;
  TStatementLog log;
  dialogs.Answer(mrNo);
  w->GoNext();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("doesn't contain ORDER BY clause")));
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsQuery());
  EXPECT_EQ(log.Matching(QStringLiteral("SELECT * FROM street LIMIT 0")).size(), 1)
      << S(log.Sql().join("\n"));

  // A closing semicolon and comment stay after the limit.
  w->frmEdit()->SetText(QStringLiteral("SELECT * FROM street ORDER BY city_id; -- by city"));
  w->GoNext();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBindFields()) << S(dialogs.Shown.join("\n"));
  EXPECT_EQ(w->tlDetailFields()->count(), 2);
  EXPECT_EQ(log.Matching(QStringLiteral("ORDER BY city_id LIMIT 0; -- by city")).size(), 1)
      << S(log.Sql().join("\n"));
  w->AddLink(QStringLiteral("id"), QStringLiteral("city_id"));
  w->GoNext();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsParQuery());
  EXPECT_TRUE(w->frmEdit2()->Text().endsWith(QStringLiteral("WHERE city_id = :id")))
      << S(w->frmEdit2()->Text());

  // A query the server refuses is reported; its unlimited form never runs.
  log.Clear();
  w->GoBack();
  w->GoBack();
  w->frmEdit()->SetText(QStringLiteral("SELECT * FROM nowhere ORDER BY x"));
  w->GoNext();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsQuery());
  EXPECT_EQ(log.Matching(QStringLiteral("FROM nowhere")).size(), 1) << S(log.Sql().join("\n"));
}

TEST_F(AddGridLevelTest, OnlyTablesWhoseKeysPointToTheMasterInThisDatabase) {
  const QString other = Scratch->Name() + QStringLiteral("_o");
  Exec(QStringLiteral("CREATE DATABASE `%1`").arg(other));
  Exec(QStringLiteral("CREATE TABLE `%1`.city (id INT PRIMARY KEY) ENGINE=InnoDB").arg(other));
  Exec(QStringLiteral("CREATE TABLE lane (id INT PRIMARY KEY, city_id INT, FOREIGN KEY (city_id) "
                      "REFERENCES `%1`.city (id)) ENGINE=InnoDB")
           .arg(other));
  TMyDataFrame *f = TableFrame(QStringLiteral("city"));
  TfmMyAddGridLevel *w = Wizard(f);
  w->GoNext();
  ASSERT_TRUE(w->chByForeignKeys()->isEnabled());
  QStringList all;
  for (int i = 0; i < w->cbDetailTable3()->count(); ++i)
    all << w->cbDetailTable3()->itemText(i);
  EXPECT_TRUE(all.contains(QStringLiteral("lane")));
  w->chByForeignKeys()->setChecked(true);
  QStringList related;
  for (int i = 0; i < w->cbDetailTable3()->count(); ++i)
    related << w->cbDetailTable3()->itemText(i);
  EXPECT_EQ(related, QStringList({"street"}));
  w->GoNext();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBindFields());
  // The foreign key gives the links.
  EXPECT_FALSE(w->buFromFK()->isHidden());
  ASSERT_EQ(w->tlLinks()->count(), 1);
  EXPECT_EQ(S(w->tlLinks()->item(0)->text()), "id = city_id");
  Exec(QStringLiteral("DROP TABLE lane"));
  Exec(QStringLiteral("DROP DATABASE `%1`").arg(other));
}
// Master columns named with a blank, a minus or a keyword are linked as
// parameters in backquotes: the detail level of Load Visible Rows follows
// the master row by them, as that of Load All Rows does. They went in bare,
// ":my id" and ":k-2", which the server refused, and ":k" became NULL.
TEST_F(AddGridLevelTest, MasterColumnsWithOddNamesLinkTheDetailInBothGridModes) {
  Exec(QStringLiteral("CREATE TABLE `ma ster` (`my id` INT PRIMARY KEY, `k-2` INT, "
                      "`order` VARCHAR(5))"));
  Exec(QStringLiteral("INSERT INTO `ma ster` VALUES (1, 10, 'a'), (2, 20, 'b')"));
  Exec(QStringLiteral("CREATE TABLE det (id INT PRIMARY KEY, mid INT, k2 INT, o VARCHAR(5))"));
  Exec(QStringLiteral("INSERT INTO det VALUES (1, 1, 10, 'a'), (2, 1, 11, 'a'), (3, 2, 20, 'b'), "
                      "(4, 2, 20, 'b')"));
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "all rows" : "visible rows");
    Db->setProperty("LoadAllRowsMode", all);
    TMyDataFrame *f = TableFrame(QStringLiteral("ma ster"));
    f->show();
    TfmMyAddGridLevel *w = Wizard(f);
    w->GoNext();
    w->SetDetailTableName(QStringLiteral("det"));
    w->GoNext();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBindFields());
    w->AddLink(QStringLiteral("my id"), QStringLiteral("mid"));
    w->AddLink(QStringLiteral("k-2"), QStringLiteral("k2"));
    w->AddLink(QStringLiteral("order"), QStringLiteral("o"));
    const TProps p = Props(w);
    EXPECT_EQ(S(p.SqlPar), "SELECT * FROM det WHERE mid = :`my id` AND k2 = :`k-2` AND "
                           "o = :`order` ORDER BY mid, k2, o");
    EXPECT_EQ(S(p.MasterFields), "my id;k-2;order");
    TDataGridTableView *detail = f->AddDetailLevel(p.Master, p.Caption, p.TableView, p.MasterFields,
                                                   p.DetailFields, p.SqlPar, p.Sql, p.Table);
    ASSERT_NE(detail, nullptr);
    TDataGridTableView *root = f->RootView();
    for (const auto &[row, ids] : {std::pair{1, "3,4"}, {0, "1"}}) {
      SCOPED_TRACE(row);
      root->SetFocusedRecordIndex(row);
      auto shown = [&] {
        QStringList texts;
        for (int r = 0; r < detail->model()->rowCount(); ++r)
          texts << detail->model()->index(r, 0).data().toString();
        return texts.join(QLatin1Char(','));
      };
      WaitUntil([&] { return shown() == QLatin1String(ids); }, 3000);
      EXPECT_EQ(S(shown()), ids);
    }
  }
}

// A link joins its two columns whatever their names hold: a master column
// named "a = b" links as itself. The link was split at its first " = ",
// which made "a" the master column and "b = d1" the detail one.
TEST_F(AddGridLevelTest, ALinkOfAColumnWhoseNameHoldsTheLinksSignJoinsThatColumn) {
  TMyDataFrame *f = NewFrame();
  f->SetSQL(QStringLiteral("SELECT 1 AS `a = b`"));
  f->Execute();
  TfmMyAddGridLevel *w = Wizard(f);
  w->GoNext();
  w->SetDetailTableName(QStringLiteral("my t"));
  w->GoNext();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBindFields());
  w->tlMasterFields()->setCurrentRow(0);
  w->tlDetailFields()->setCurrentRow(0);
  w->findChild<QPushButton *>(QStringLiteral("buAdd"))->click();
  ASSERT_EQ(w->tlLinks()->count(), 1);
  EXPECT_EQ(S(w->tlLinks()->item(0)->text()), "a = b = d1");
  const TProps p = Props(w);
  EXPECT_EQ(S(p.SqlPar), "SELECT * FROM `my t` WHERE d1 = :`a = b` ORDER BY d1");
  EXPECT_EQ(S(p.MasterFields), "a = b");
  EXPECT_EQ(S(p.DetailFields), "d1");
}
