// What the frame hands to the export and import wizards: the captions that
// name the focused data, the load-all question, the name of a query's
// result, and the table a query window imports into.

#include "tests/dataview/DataViewTestSupport.h"

#include "platform/ui/DataGrid.h"

#include <QAction>

using namespace dataview_test;

namespace {

// Puts recording functions in place of the export and import wizards. No wizard opens; each call
// becomes one line in Calls, with its fields parted by bars, and the tests compare the start or
// end of that line.
class HandOverTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name VARCHAR(40))"));
    // seq_1_to_5000 is a virtual table of MariaDB's Sequence engine. It yields 5000 rows, more
    // than the 1000 the frame loads at first, so there is a rest to ask about.
    Exec(QStringLiteral("INSERT INTO city SELECT seq, CONCAT('city ', seq) FROM seq_1_to_5000"));
    // Two SELECTs give two result sets from one CALL, which the grid shows as two levels.
    Exec(QStringLiteral("CREATE PROCEDURE two() BEGIN SELECT 1 AS a; SELECT 2 AS b; END"));
    Connect();
    // The wizard functions are shared by the whole program, so they are kept here before being
    // replaced.
    Saved = DataFrameWizards();
    DataFrameWizards().ShowDataExportWizard = [this](TManagerDatabase *, const QString &table,
                                                     const QString &sql, const QString &file) {
      Calls << QStringLiteral("export|%1|%2|%3").arg(table, sql, file);
    };
    DataFrameWizards().ShowDataImportWizard = [this](TManagerDatabase *, const QString &table,
                                                     const QString &sql, bool isQuery) {
      // The flag is written as 1 or 0 and comes last, so the end of the line tells a query from a
      // table.
      Calls << QStringLiteral("import|%1|%2|%3").arg(table, sql).arg(isQuery);
    };
  }
  void TearDown() override {
    // The recording functions hold a pointer to this fixture. Left in place, they would point to a
    // destroyed object once the test is over.
    DataFrameWizards() = Saved;
    FrameTest::TearDown();
  }
  QString Caption(TMyDataFrame *f, const char *action) {
    return f->FrameAction(QLatin1String(action))->text();
  }
  TDataFrameWizards Saved;
  QStringList Calls;
};

} // namespace

TEST_F(HandOverTest, TheCommandsNameTheTableOrTheFocusedLevel) {
  TMyDataFrame *table = NewFrame(1);
  table->SetTableName(QStringLiteral("city"));
  table->Execute();
  EXPECT_EQ(S(Caption(table, "aExportData")), "&Export Data of 'city'...");
  EXPECT_EQ(S(Caption(table, "aExportAsInsert")), "Export 'city' as &SQL Script...");
  EXPECT_EQ(S(Caption(table, "aImportData")), "&Import Data to 'city'...");

  TMyDataFrame *query = NewFrame();
  query->SetSQL(QStringLiteral("CALL two()"));
  query->Execute();
  ASSERT_EQ(query->dgData()->LevelCount(), 2);
  EXPECT_EQ(S(Caption(query, "aExportData")), "&Export Data of 'Result 1'...");
  // An uncaptioned second level is named by its place.
  query->dgData()->Levels(1)->SetCaption(QString());
  // Levels are counted from 0 but named from 1, so Levels(1) without a caption appears as 'Level
  // 2'.
  query->dgData()->SetActiveLevel(query->dgData()->Levels(1));
  // The captions are brought up to date by hand after the level has changed, before they are read.
  query->UpdateHandOverCaptions();
  EXPECT_EQ(S(query->HandOverObjectName()), "Level 2");
  EXPECT_EQ(S(Caption(query, "aImportData")), "&Import Data to 'Level 2'...");
}

TEST_F(HandOverTest, ExportAsksAboutTheRestAndAQueryIsNamedQueryResult) {
  TMyDataFrame *f = NewFrame(1);
  f->SetTableName(QStringLiteral("city"));
  f->Execute();
  ASSERT_EQ(f->RecordCount(), 1000);
  ASSERT_TRUE(f->ShowLimit());
  struct Case {
    int answer;
    // No exports just the loaded page, Yes exports the whole table, and Cancel starts no export;
    // for Cancel the third value is not used.
    bool starts, all;
  } cases[] = {{mrNo, true, false}, {mrYes, true, true}, {mrCancel, false, false}};
  for (const Case &c : cases) {
    TDialogLog dialogs;
    dialogs.Answer(c.answer);
    // Emptied on each pass, so that the count below belongs to this answer alone.
    Calls.clear();
    f->ExportData();
    ASSERT_EQ(dialogs.Shown.size(), 1) << c.answer;
    EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Do you want to load all records")))
        << S(dialogs.Shown[0]);
    ASSERT_EQ(Calls.size(), c.starts ? 1 : 0) << c.answer;
    if (!c.starts)
      continue;
    // The suggested file name is the last field, and for a table it is the table's name.
    EXPECT_TRUE(Calls[0].endsWith(QStringLiteral("|city"))) << S(Calls[0]);
    // All records: the statement reads the whole table, without the page.
    EXPECT_EQ(Calls[0].contains(QStringLiteral("LIMIT")), !c.all) << S(Calls[0]);
  }
  // Even the Yes answer only changes the statement handed over; the grid keeps its 1000 rows.
  EXPECT_EQ(f->RecordCount(), 1000) << "the data are not reloaded";

  TMyDataFrame *query = NewFrame(10);
  query->SetSQL(QStringLiteral("SELECT id, name FROM city WHERE id < 10"));
  query->Execute();
  Calls.clear();
  // Only nine rows match and no answer is scripted here. A query has no table name to offer, so
  // the file gets a fixed name.
  query->ExportData();
  ASSERT_EQ(Calls.size(), 1);
  EXPECT_TRUE(Calls[0].endsWith(QStringLiteral("|Query_Result"))) << S(Calls[0]);
}

TEST_F(HandOverTest, ImportIntoAQueryGoesToTheTableOfItsText) {
  TMyDataFrame *query = NewFrame(10);
  query->SetSQL(QStringLiteral("SELECT id, name FROM city WHERE id < 10"));
  query->Execute();
  // SetTableName was not called on this frame, so the 'city' in the recorded line has to come from
  // the SELECT text.
  query->ImportData();
  ASSERT_EQ(Calls.size(), 1);
  EXPECT_TRUE(Calls[0].startsWith(QStringLiteral("import|city|"))) << S(Calls[0]);
  EXPECT_TRUE(Calls[0].endsWith(QStringLiteral("|1"))) << S(Calls[0]);

  TMyDataFrame *table = NewFrame(1);
  table->SetTableName(QStringLiteral("city"));
  table->Execute();
  Calls.clear();
  table->ImportData();
  ASSERT_EQ(Calls.size(), 1);
  EXPECT_TRUE(Calls[0].startsWith(QStringLiteral("import|city|"))) << S(Calls[0]);
  // The target table is the same as for the query above; only the flag differs.
  EXPECT_TRUE(Calls[0].endsWith(QStringLiteral("|0"))) << S(Calls[0]);
}
