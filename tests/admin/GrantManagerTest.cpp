// The grant manager on the sandbox: cells read from real accounts, every
// edit applied at once and checked with the mariadb client, the global
// privileges frame, the account commands and the extracted script.

#include "tests/admin/AdminTestSupport.h"

#include "admin/GlobalPrivilegesFrame.h"
#include "admin/GrantManagerF.h"
#include "metadata/MySQLMetaAccounts.h"
#include "shell/MainEntryPoints.h"
#include "explorer/BaseDBExplorerF.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "editor/SQLUniMemo.h"
#include "tests/support/WindowShots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

class GrantManagerTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    Db = QuoteMySqlIdentifier(Scratch->Name());
    for (const char *sql :
         {"CREATE TABLE t1 (a INT, b INT)", "CREATE TABLE t2 (a INT)",
          "CREATE VIEW v1 AS SELECT a FROM t1", "CREATE PROCEDURE p1() SELECT 1",
          "CREATE FUNCTION f1() RETURNS INT RETURN 1"})
      ASSERT_EQ(S(Scratch->Exec(QLatin1String(sql))), "") << sql;
    User = UserName("gm");
    Acc = Account(User);
    // As SHOW GRANTS writes the account.
    Shown_ = QStringLiteral("`%1`@`%`").arg(User);
    Exec("CREATE USER " + Acc);
    Exec("GRANT SELECT, INSERT ON " + Db + ".t1 TO " + Acc + " WITH GRANT OPTION");
    Exec("GRANT UPDATE (a) ON " + Db + ".t2 TO " + Acc);
    Exec("GRANT SELECT ON " + Db + ".v1 TO " + Acc);
    Exec("GRANT EXECUTE ON FUNCTION " + Db + ".f1 TO " + Acc);
    Registration = Connected(QStringLiteral("grants"), Scratch->Name());
  }
  void TearDown() override {
    AdminTest::TearDown();
    Scratch.reset();
  }

  TfmGrantManager *Open() {
    MainEntryPoints().GrantManager(Registration);
    Process();
    TfmGrantManager *window = TfmGrantManager::Instance();
    EXPECT_NE(window, nullptr);
    if (window) {
      window->resize(1000, 700);
      EXPECT_TRUE(window->SelectUser(User, "%")) << S(Shown());
      Process();
    }
    return window;
  }
  int Row(TfmGrantManager *w, const QString &name) {
    for (int i = 0; i < w->Rows().Count(); ++i)
      if (w->Rows().Row(i).Name == name)
        return i;
    return -1;
  }
  int Cell(TfmGrantManager *w, const QString &row, TMyPrivilege p) {
    const int r = Row(w, row);
    return r < 0 ? -1 : w->Rows().Row(r).Cells.value(w->Rows().ColumnOf(p), -1);
  }
  void Focus(TfmGrantManager *w, const QString &row, TMyPrivilege p) {
    w->FocusCell(Row(w, row), w->Rows().ColumnOf(p));
    ASSERT_EQ(w->FocusedRow(), Row(w, row));
  }
  void Run(TfmGrantManager *w, const char *action) {
    w->UpdateGrantActions();
    QAction *a = w->Action(QLatin1String(action));
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
    Process();
  }
  QString GrantsText() { return Grants(Acc).join('\n'); }
  QString Shown() const { return Dialogs.Shown.join('\n'); }

  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  QString Db, User, Acc, Shown_;
  TMyDatabase *Registration = nullptr;
};

TEST_F(GrantManagerTest, CellsShowTheStatesOfARealAccountAndViewsReadAsTables) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().left(13), QStringLiteral("Grant Manager"));
  EXPECT_TRUE(w->paObjectType()->isVisibleTo(w));
  const struct {
    const char *Row;
    TMyPrivilege Privilege;
    int State;
  } cases[] = {{"t1", myprSelect, 2}, {"t1", myprInsert, 2}, {"t1", myprUpdate, 0},
               {"t2", myprUpdate, 3}, {"t2", myprSelect, 0}, {"v1", myprSelect, 1},
               {"f1", myprExecute, 1}, {"p1", myprExecute, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(Cell(w, c.Row, c.Privilege), c.State) << c.Row << " " << c.Privilege;
  // A database target hides the host columns.
  EXPECT_EQ(w->Rows().ColumnOf(myprTmpTable), -1);
  EXPECT_EQ(w->Rows().ColumnOf(myprEvent), -1);
  EXPECT_EQ(w->Rows().ColumnOf(myprTrigger), w->Rows().ColumnOf(myprShowView) + 1);
  // The column grid shows the columns of a focused table.
  Focus(w, "t2", myprUpdate);
  EXPECT_TRUE(w->gColumnGrants()->isVisibleTo(w)) << S(Shown());
  ASSERT_EQ(w->ColumnModel()->Rows().size(), 1);
  EXPECT_EQ(w->ColumnModel()->Rows()[0].Cells, (QList<int>{0, 0, 1, 0}));
  Focus(w, "f1", myprExecute);
  EXPECT_FALSE(w->gColumnGrants()->isVisibleTo(w));
  // "Granted only" hides t... p1, which holds nothing.
  w->chGrantedOnly()->setChecked(true);
  EXPECT_EQ(w->GridModel()->ViewRow(Row(w, "p1")), -1);
  EXPECT_GE(w->GridModel()->ViewRow(Row(w, "t1")), 0);
  w->chGrantedOnly()->setChecked(false);
  Shoot(w, "grant-manager");
  EXPECT_EQ(ClippedTexts(w), QStringList());
}

TEST_F(GrantManagerTest, EveryEditReachesTheServerAtOnce) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  // Grant one cell.
  Focus(w, "t2", myprSelect);
  Run(w, "aGrant");
  EXPECT_TRUE(GrantsText().contains("GRANT SELECT, UPDATE (`a`) ON " + Db + ".`t2`") ||
              GrantsText().contains("GRANT SELECT, UPDATE (a) ON " + Db + ".`t2`"))
      << S(GrantsText());
  EXPECT_EQ(Cell(w, "t2", myprSelect), 1);
  // "Granted" chosen on a state-2 cell keeps GRANT OPTION.
  Focus(w, "t1", myprSelect);
  w->ChooseCellValue(1);
  EXPECT_EQ(Cell(w, "t1", myprSelect), 2);
  EXPECT_TRUE(GrantsText().contains(Db + ".`t1` TO " + Shown_ + " WITH GRANT OPTION")) << S(GrantsText());
  // Grant All leaves GRANT OPTION as it was; Revoke All takes it too.
  Focus(w, "v1", myprSelect);
  Run(w, "aGrantAll");
  EXPECT_TRUE(GrantsText().contains("GRANT ALL PRIVILEGES ON " + Db + ".`v1` TO " + Shown_ + "\n") ||
              GrantsText().endsWith("GRANT ALL PRIVILEGES ON " + Db + ".`v1` TO " + Shown_))
      << S(GrantsText());
  Focus(w, "t1", myprSelect);
  Run(w, "aRevokeAll");
  EXPECT_FALSE(GrantsText().contains(".`t1`")) << S(GrantsText());
  EXPECT_EQ(Cell(w, "t1", myprSelect), 0);
  // Revoke a cell by double click (the cell was granted).
  Focus(w, "f1", myprExecute);
  w->ToggleFocusedCell();
  Process();
  EXPECT_FALSE(GrantsText().contains("`f1`")) << S(GrantsText());
  EXPECT_EQ(S(Shown()), "");
}

TEST_F(GrantManagerTest, TheCommandsOnAllRowsSkipFilteredRowsAndEndWithOneReload) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  w->edFilter()->setText(QStringLiteral("t"));
  Focus(w, "t2", myprSelect);
  Run(w, "aGrantOnAll");
  const QString grants = GrantsText();
  EXPECT_TRUE(grants.contains("ON " + Db + ".`t2`")) << S(grants);
  // v1 was hidden by the filter and keeps only SELECT.
  EXPECT_TRUE(grants.contains("GRANT SELECT ON " + Db + ".`v1` TO " + Shown_)) << S(grants);
  EXPECT_EQ(Cell(w, "t2", myprSelect), 1);
  EXPECT_EQ(Cell(w, "t1", myprSelect), 2);
  // Revoke All on All: nothing of the shown rows is left, v1 stays.
  Run(w, "aRevokeAllonAll");
  const QString after = GrantsText();
  EXPECT_FALSE(after.contains("`t1`")) << S(after);
  EXPECT_TRUE(after.contains("GRANT UPDATE (`a`) ON " + Db + ".`t2` TO " + Shown_)) << S(after);
  EXPECT_TRUE(after.contains("`v1`")) << S(after);
}

TEST_F(GrantManagerTest, AGrantTheServerRefusesReReadsTheRowBeforeTheError) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(S(Scratch->Exec("DROP TABLE t2")), "");
  Focus(w, "t2", myprDelete);
  Run(w, "aGrant");
  ASSERT_EQ(Dialogs.Shown.size(), 1) << S(Shown());
  EXPECT_FALSE(Dialogs.Shown[0].isEmpty());
  // What the server holds: the column grant is gone with the table.
  EXPECT_EQ(Cell(w, "t2", myprDelete), 0);
  EXPECT_FALSE(GrantsText().contains("DELETE")) << S(GrantsText());
}

TEST_F(GrantManagerTest, AClickInTheGlobalFrameReachesTheServerAtOnce) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  TGlobalPrivilegesFm *frame = w->GlobalPrivilegesFm();
  ASSERT_EQ(frame->UserInfo(), w->SelectedUser());
  QCheckBox *process = frame->PrivilegeBox(myprProcess);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(frame->PrivilegeBox(myprGrant), nullptr);
  EXPECT_EQ(frame->PrivilegeBox(myprUsage), nullptr);
  EXPECT_EQ(frame->PrivilegeBox(myprProxy), nullptr);
  process->click();
  Process();
  EXPECT_TRUE(GrantsText().contains("GRANT PROCESS ON *.* TO " + Shown_)) << S(GrantsText());
  EXPECT_EQ(frame->chAllPriv()->checkState(), Qt::PartiallyChecked);
  frame->chGrantPriv()->click();
  Process();
  EXPECT_TRUE(GrantsText().contains("GRANT PROCESS ON *.* TO " + Shown_ + " WITH GRANT OPTION"))
      << S(GrantsText());
  process->click();
  frame->chGrantPriv()->click();
  Process();
  EXPECT_TRUE(GrantsText().contains("GRANT USAGE ON *.* TO " + Shown_)) << S(GrantsText());
  EXPECT_EQ(S(Shown()), "");
}

TEST_F(GrantManagerTest, AHostTargetListsItsRegisteredDatabasesWithTheHostColumns) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  w->SelectConnection(HostCaption(), 11, 2);
  Process();
  ASSERT_EQ(w->ManagerDatabase(), nullptr);
  ASSERT_NE(w->ManagerHost(), nullptr);
  ASSERT_TRUE(w->SelectUser(User, "%"));
  Process();
  EXPECT_FALSE(w->paObjectType()->isVisibleTo(w));
  ASSERT_EQ(w->Rows().Count(), 1);
  EXPECT_EQ(w->Rows().Row(0).Name, Scratch->Name());
  for (TMyPrivilege p : {myprTmpTable, myprLock, myprCreateRoutine, myprEvent})
    EXPECT_GE(w->Rows().ColumnOf(p), 0) << p;
  EXPECT_EQ(w->Rows().ColumnOf(myprTrigger), w->Rows().Columns().size() - 1);
  Focus(w, Scratch->Name(), myprEvent);
  Run(w, "aGrant");
  EXPECT_TRUE(GrantsText().contains("GRANT EVENT ON " + Db + ".* TO " + Shown_)) << S(GrantsText());
}

TEST_F(GrantManagerTest, ExtractionOpensTheAccountsGrantsInAScriptWindow) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  w->Action(QStringLiteral("aExtractUser"))->trigger();
  Process();
  TfmBaseSQLScript *script = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *s = qobject_cast<TfmBaseSQLScript *>(top))
      script = s;
  ASSERT_NE(script, nullptr) << S(Shown());
  const QString text = script->smmEdit()->text();
  EXPECT_TRUE(text.startsWith("# Grant privileges for user " + Acc + "\r\nGRANT ") ||
              text.startsWith("# Grant privileges for user " + Acc + "\nGRANT "))
      << S(text);
  EXPECT_TRUE(text.contains("t1 TO " + Acc)) << S(text);
  EXPECT_TRUE(text.contains("WITH GRANT OPTION")) << S(text);
}

TEST_F(GrantManagerTest, TheEntryPointsOpenTheOneWindowAndTheExplorersFiltersItToATable) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(ExplorerEntryPoints().ShowGrantManager);
  ExplorerEntryPoints().ShowGrantManager(Registration, QStringLiteral("t2"), 1);
  Process();
  EXPECT_EQ(TfmGrantManager::Instance(), w);
  EXPECT_EQ(w->ObjectFilter(), ofTable);
  EXPECT_EQ(w->edFilter()->text(), QStringLiteral("t2"));
  QList<int> shown = w->Rows().ShownRows();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(w->Rows().Row(shown[0]).Name, QStringLiteral("t2"));
}

} // namespace
