// The grid's dialogs and views as they look: the add-level wizard's pages,
// the column summary dialog, a card view with a detail pane, and the
// Unix-time dialog (TESSALY_SHOT_DIR keeps pictures of them).

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/WindowShots.h"
#include "tests/support/ButtonRow.h"

#include "dataview/GridSummaryF.h"
#include "dataview/MyAddGridLevelF.h"
#include "dataview/SetToUnixTimeF.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTabBar>

using namespace dataview_test;

// The dialog is driven twice: first directly, to watch the editor follow the check box, then
// through SelectUnixTime with scripted answers, to see what a caller gets back.
TEST(SetToUnixTime, TheCurrentTimeDisablesTheEditor) {
  TfmSetToUnixTime dialog;
  dialog.show();
  EXPECT_FALSE(dialog.cbNow()->isChecked());
  EXPECT_TRUE(dialog.deResult()->isEnabled());
  // click() toggles the box as a user would, so the unticked box becomes ticked and its handlers
  // run. The state checks before it make sure that the change comes from this click.
  dialog.cbNow()->click();
  EXPECT_FALSE(dialog.deResult()->isEnabled());
  EXPECT_EQ(ClippedTexts(&dialog), QStringList());
  EXPECT_EQ(tessaly::test::ButtonRowPlace(&dialog, dialog.findChild<TOkCancelFrame *>()),
            "at the right, in order, below the rest");
  Shoot(&dialog, QStringLiteral("set-to-unix-time"));

  TDialogLog dialogs;
  // The callback gets the dialog that SelectUnixTime opens and ticks its box before the values are
  // read. The static_cast holds only as long as that dialog is a TfmSetToUnixTime.
  dialogs.Answers.push_back({mrOk, QString(), [](QDialog *d) {
                               static_cast<TfmSetToUnixTime *>(d)->cbNow()->setChecked(true);
                             }});
  QDateTime value;
  // Starts as false, so that true after the call can only have come from the dialog.
  bool now = false;
  ASSERT_TRUE(SelectUnixTime(value, now));
  EXPECT_TRUE(now);
  // A cancelled dialog is reported by the return value alone; value and now are not looked at
  // again.
  dialogs.Answer(mrCancel);
  EXPECT_FALSE(SelectUnixTime(value, now));
}

namespace {

// Gives each test a parent and a child table. City 1 has streets 10 and 11, city 2 has none and a
// NULL date, so both a filled and an empty detail are at hand.
class GridWindowsTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name VARCHAR(20), "
                        "founded DATE) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO city VALUES (1, 'Alpha', '2020-02-29'), (2, 'Beta', NULL)"));
    // The foreign key needs city to exist already, and its rows must be in before the street rows
    // that point to them.
    Exec(QStringLiteral("CREATE TABLE street (id INT PRIMARY KEY, city_id INT, name VARCHAR(20), "
                        "FOREIGN KEY (city_id) REFERENCES city (id)) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO street VALUES (10, 1, 'Main'), (11, 1, 'Side')"));
    Connect();
  }
};

} // namespace

TEST_F(GridWindowsTest, WizardPagesSummaryDialogAndDetailPane) {
  TMyDataFrame *f = NewFrame(1);
  static_cast<TfmBaseChild *>(f->Owner())->SetObjectName(QStringLiteral("city"));
  f->SetTableName(QStringLiteral("city"));
  f->resize(640, 420);
  f->show();
  f->Execute();

  std::unique_ptr<TfmMyAddGridLevel> w(CreateForm<TfmMyAddGridLevel>());
  w->SetDatabase(Db.get());
  // The wizard is given the address of the frame's own level list, so the frame has to stay alive
  // while the wizard works with it.
  w->SetLevels(&f->Levels());
  w->FillLevelTree(f->dgData(), f->RootView()->Level());
  w->show();
  for (const char *page : {"begin", "table", "bind"}) {
    // The condition is never true, so this is a plain pause that runs to its time limit before the
    // page is measured and pictured.
    WaitUntil([] { return false; }, 30);
    EXPECT_EQ(ClippedTexts(w.get()), QStringList()) << page;
    Shoot(w.get(), QStringLiteral("add-grid-level-") + QLatin1String(page));
    // Moves on only after the page has been checked, so the names in the list must follow the
    // order of the wizard's pages.
    w->GoNext();
  }
  w->hide();

  TfmGridSummary summary;
  summary.InitColumns(f->RootView());
  summary.show();
  WaitUntil([] { return false; }, 30);
  EXPECT_EQ(ClippedTexts(&summary), QStringList());
  EXPECT_EQ(tessaly::test::ButtonRowPlace(&summary, summary.findChild<TOkCancelFrame *>()),
            "at the right, in order, below the rest");
  Shoot(&summary, QStringLiteral("grid-summary"));

  // The detail level ties street.city_id to the id of the master row. With :id = 1 the first
  // statement selects streets 10 and 11, with :id = 2 nothing; the second statement reads the
  // whole table without a master.
  f->AddDetailLevel(f->RootView()->Level(), QStringLiteral("street"), false, QStringLiteral("id"),
                    QStringLiteral("city_id"),
                    QStringLiteral("SELECT * FROM street WHERE city_id = :id ORDER BY city_id"),
                    QStringLiteral("SELECT * FROM street ORDER BY city_id"),
                    QStringLiteral("street"));
  f->RootView()->SetFocusedRecordIndex(0);
  WaitUntil([] { return false; }, 50);
  EXPECT_EQ(ClippedTexts(f), QStringList());
  EXPECT_TRUE(f->RootView()->Level()->DetailTabBar()->isVisibleTo(f));
  // A tab bar can count as visible and still be squeezed flat by the layout, so its height is
  // checked too.
  EXPECT_GT(f->RootView()->Level()->DetailTabBar()->height(), 10);
  Shoot(f, QStringLiteral("data-frame-detail-cards"));
}
