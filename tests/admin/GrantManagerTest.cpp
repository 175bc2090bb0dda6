// The grant manager on the sandbox: cells read from real accounts, every
// edit applied at once and checked with the mariadb client, the global
// privileges frame, the account commands and the extracted script.

#include "tests/admin/AdminTestSupport.h"

#include "admin/GlobalPrivilegesFrame.h"
#include "admin/GrantManagerF.h"
#include "admin/MySQLMonF.h"
#include "admin/NewUserF.h"
#include "admin/UserManagerF.h"
#include "appcore/BaseServer.h"
#include "foundation/storage/PropRoutines.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/TreeList.h"
#include "metadata/MySQLMetaAccounts.h"
#include "shell/MainEntryPoints.h"
#include "shell/ShellHooks.h"
#include "shell/BaseChildF.h"
#include "shell/BaseF.h"
#include "shell/WinManager.h"
#include "explorer/BaseDBExplorerF.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "editor/SQLUniMemo.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowShots.h"

#include <QSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QToolTip>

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
  // The next Add or Edit User: the name (unless null) and the host typed, OK.
  void AnswerUserDialog(const QString &name, const QString &host) {
    Dialogs.Special = [=](QDialog *dialog) {
      auto *user = qobject_cast<TfmNewUser *>(dialog);
      if (!user)
        return false;
      QMetaObject::invokeMethod(
          dialog,
          [=] {
            if (!name.isNull())
              user->edName()->setText(name);
            user->edHost()->setText(host);
            user->done(mrOk);
          },
          Qt::QueuedConnection);
      return true;
    };
  }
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
  Shots(w, "grant-manager");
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

TEST_F(GrantManagerTest, ThePictureBoxOfAnEditableCellGrantsTheChosenState) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  auto editorOf = [&](const QString &row, TMyPrivilege p) -> QComboBox * {
    Focus(w, row, p);
    const QModelIndex index = w->dgGrants()->currentIndex();
    w->dgGrants()->edit(index);
    return w->dgGrants()->findChild<QComboBox *>(QStringLiteral("icbGrantCell"));
  };
  // A routine takes no SELECT: no box.
  EXPECT_EQ(editorOf("p1", myprSelect), nullptr);
  // "Granted with grant option" on a revoked cell.
  QComboBox *box = editorOf("t2", myprSelect);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 4);
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(box->itemText(2), QStringLiteral("Granted with grant option"));
  box->setCurrentIndex(2);
  Q_EMIT box->activated(2);
  Process();
  EXPECT_TRUE(GrantsText().contains("GRANT SELECT, UPDATE (`a`) ON " + Db + ".`t2` TO " + Shown_ +
                                    " WITH GRANT OPTION"))
      << S(GrantsText());
  EXPECT_EQ(Cell(w, "t2", myprSelect), 2);
  // "Revoked" takes the privilege back and leaves GRANT OPTION where it was.
  box = editorOf("t1", myprInsert);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentIndex(), 2);
  box->setCurrentIndex(0);
  Q_EMIT box->activated(0);
  Process();
  EXPECT_TRUE(GrantsText().contains("GRANT SELECT ON " + Db + ".`t1` TO " + Shown_ +
                                    " WITH GRANT OPTION"))
      << S(GrantsText());
  EXPECT_EQ(Cell(w, "t1", myprInsert), 0);
  // "Has grants for columns" changes nothing.
  const QString before = GrantsText();
  box = editorOf("t1", myprDelete);
  ASSERT_NE(box, nullptr);
  box->setCurrentIndex(3);
  Q_EMIT box->activated(3);
  Process();
  EXPECT_EQ(GrantsText(), before);
  EXPECT_EQ(Cell(w, "t1", myprDelete), 0);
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
  // What the grid holds while the error shows.
  int atError = -1;
  Dialogs.Special = [&](QDialog *) {
    atError = Cell(w, "t2", myprDelete);
    return false;
  };
  Run(w, "aGrant");
  Dialogs.Special = nullptr;
  EXPECT_EQ(atError, 0);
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
  // "All privileges" clicked on an account holding some of them grants ALL
  // PRIVILEGES, MariaDB's own among them, as it does on one holding none
  frame->chAllPriv()->click();
  Process();
  EXPECT_TRUE(
      GrantsText().contains("GRANT ALL PRIVILEGES ON *.* TO " + Shown_ + " WITH GRANT OPTION"))
      << S(GrantsText());
  EXPECT_EQ(frame->chAllPriv()->checkState(), Qt::Checked);
  frame->chAllPriv()->click();
  frame->chGrantPriv()->click();
  Process();
  EXPECT_TRUE(GrantsText().contains("GRANT USAGE ON *.* TO " + Shown_)) << S(GrantsText());
  EXPECT_EQ(S(Shown()), "");
}

// Assistive technology toggles a box without clicking it: each such change
// reaches the server as a click does.
TEST_F(GrantManagerTest, AToggleByAssistiveTechnologyReachesTheServerAtOnce) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  TGlobalPrivilegesFm *frame = w->GlobalPrivilegesFm();
  w->show();
  Process();
  auto toggle = [](QCheckBox *box) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    Process();
  };
  // the account's line of global privileges, as the server lists it
  auto global = [this] {
    for (const QString &line : GrantsText().split(QLatin1Char('\n')))
      if (line.contains(" ON *.* TO "))
        return line;
    return QString();
  };
  QCheckBox *process = frame->PrivilegeBox(myprProcess);
  ASSERT_NE(process, nullptr);
  toggle(process);
  EXPECT_EQ(global(), "GRANT PROCESS ON *.* TO " + Shown_);
  toggle(frame->chGrantPriv());
  EXPECT_EQ(global(), "GRANT PROCESS ON *.* TO " + Shown_ + " WITH GRANT OPTION");
  // a partly checked "All privileges" toggles to unchecked, then to checked
  ASSERT_EQ(frame->chAllPriv()->checkState(), Qt::PartiallyChecked);
  toggle(frame->chAllPriv());
  EXPECT_EQ(global(), "GRANT USAGE ON *.* TO " + Shown_ + " WITH GRANT OPTION");
  EXPECT_FALSE(process->isChecked());
  toggle(frame->chAllPriv());
  EXPECT_EQ(global(), "GRANT ALL PRIVILEGES ON *.* TO " + Shown_ + " WITH GRANT OPTION");
  EXPECT_EQ(frame->chAllPriv()->checkState(), Qt::Checked);
  EXPECT_TRUE(process->isChecked());
  toggle(frame->chGrantPriv());
  EXPECT_EQ(global(), "GRANT ALL PRIVILEGES ON *.* TO " + Shown_);
  EXPECT_EQ(S(Shown()), "");
}

// A screen reader reads each privilege cell as the state its picture shows,
// in both grids, and the mark of a grant option beside a name.
TEST_F(GrantManagerTest, AScreenReaderReadsTheStateOfEveryPrivilegeCell) {
  Exec("GRANT SELECT (a) ON " + Db + ".`t2` TO " + Acc + " WITH GRANT OPTION");
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  w->show();
  Process();
  auto read = [](QTableView *grid, int row, int column, QAccessible::Text what) {
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    if (!table || !table->tableInterface())
      return QStringLiteral("(no table)");
    QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
    return cell ? cell->text(what) : QStringLiteral("(no cell)");
  };
  auto objectCell = [&](const QString &row, TMyPrivilege p) {
    return read(w->dgGrants(), w->GridModel()->ViewRow(Row(w, row)),
                TGrantGridModel::FirstPrivilegeColumn + w->Rows().ColumnOf(p), QAccessible::Name);
  };
  const struct {
    const char *Row;
    TMyPrivilege Privilege;
    const char *Said;
  } cases[] = {{"t1", myprSelect, "Granted with grant option"},
               {"v1", myprSelect, "Granted"},
               {"t2", myprUpdate, "Has grants for columns"},
               {"p1", myprExecute, "Revoked (not set)"}};
  for (const auto &c : cases)
    EXPECT_EQ(S(objectCell(QLatin1String(c.Row), c.Privilege)), c.Said) << c.Row;
  const int t2 = w->GridModel()->ViewRow(Row(w, "t2"));
  EXPECT_EQ(S(read(w->dgGrants(), t2, TGrantGridModel::NameColumn, QAccessible::Name)), "t2");
  EXPECT_EQ(S(read(w->dgGrants(), t2, TGrantGridModel::NameColumn, QAccessible::Description)),
            "With grant option");
  // The column grid of t2: a SELECT (a), UPDATE (a).
  Focus(w, "t2", myprSelect);
  ASSERT_EQ(w->ColumnModel()->Rows().size(), 1);
  const char *columns[] = {"Granted", "Revoked (not set)", "Granted", "Revoked (not set)"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(S(read(w->gColumnGrants(), 0, i + 1, QAccessible::Name)), columns[i]) << i;
  EXPECT_EQ(S(read(w->gColumnGrants(), 0, 0, QAccessible::Name)), "a");
}

// The servers keep an account's hourly limits as unsigned 32-bit numbers:
// the frame shows them as they are, a click elsewhere in it leaves them so,
// and a limit typed that large is set. So does MariaDB's -1 for the
// connections at once, which keeps the account from logging in at all.
TEST_F(GrantManagerTest, LimitsBeyondTwoBillionAreShownAndKeptAsTheServerHoldsThem) {
  Exec("GRANT USAGE ON *.* TO " + Acc +
       " WITH MAX_QUERIES_PER_HOUR 3000000000 MAX_UPDATES_PER_HOUR 4294967295"
       " MAX_USER_CONNECTIONS -1");
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  TGlobalPrivilegesFm *frame = w->GlobalPrivilegesFm();
  EXPECT_EQ(S(frame->edMaxQueries()->text()), "3000000000");
  EXPECT_EQ(S(frame->edMaxUpdates()->text()), "4294967295");
  EXPECT_EQ(S(frame->edMaxUserConnections()->text()), "-1");
  const char *kept = "MAX_QUERIES_PER_HOUR 3000000000 MAX_UPDATES_PER_HOUR 4294967295";
  // A privilege ticked: the limits go with its GRANT as they were.
  frame->PrivilegeBox(myprProcess)->click();
  Process();
  EXPECT_TRUE(GrantsText().contains("GRANT PROCESS ON *.* TO " + Shown_)) << S(GrantsText());
  EXPECT_TRUE(GrantsText().contains(QLatin1String(kept))) << S(GrantsText());
  EXPECT_TRUE(GrantsText().contains("MAX_USER_CONNECTIONS -1")) << S(GrantsText());
  // A limit typed as large as the server takes it.
  QAbstractSpinBox *connections = frame->edMaxConnections();
  connections->setFocus();
  connections->selectAll();
  QTest::keyClicks(connections, QStringLiteral("3500000000"));
  QTest::keyClick(connections, Qt::Key_Return);
  Process();
  EXPECT_TRUE(GrantsText().contains(QLatin1String(kept) +
                                    QStringLiteral(" MAX_CONNECTIONS_PER_HOUR 3500000000")))
      << S(GrantsText());
  EXPECT_EQ(S(frame->edMaxConnections()->text()), "3500000000");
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
  // On exactly that database: the name's "_" are escaped.
  QString exact = Scratch->Name();
  exact.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  EXPECT_TRUE(
      GrantsText().contains(QStringLiteral("GRANT EVENT ON `%1`.* TO ").arg(exact) + Shown_))
      << S(GrantsText());
}

// SHOW GRANTS writes the grant that names exactly one database with its
// wildcards escaped (`a\_b`.*); the database's row of the host shows it, and
// the window takes it back and adds to it on that same grant.
TEST_F(GrantManagerTest, ADatabaseGrantWithEscapedWildcardsShowsOnItsRowAndIsRevokedThere) {
  QString escaped = Scratch->Name();
  escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  ASSERT_NE(escaped, Scratch->Name());
  const QString target = QStringLiteral("`%1`.*").arg(escaped);
  Exec("GRANT SELECT ON " + target + " TO " + Acc);
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  w->SelectConnection(HostCaption(), 11, 2);
  Process();
  ASSERT_TRUE(w->SelectUser(User, "%"));
  Process();
  EXPECT_EQ(Cell(w, Scratch->Name(), myprSelect), 1) << S(GrantsText());
  EXPECT_EQ(Cell(w, Scratch->Name(), myprInsert), 0);
  // A double click on the granted cell revokes it.
  Focus(w, Scratch->Name(), myprSelect);
  w->ToggleFocusedCell();
  Process();
  EXPECT_FALSE(GrantsText().contains(target)) << S(GrantsText());
  EXPECT_EQ(Cell(w, Scratch->Name(), myprSelect), 0);
  // Granted again, it stays on the exact database.
  w->ToggleFocusedCell();
  Process();
  EXPECT_TRUE(GrantsText().contains("GRANT SELECT ON " + target + " TO " + Shown_))
      << S(GrantsText());
  EXPECT_FALSE(GrantsText().contains(Db + ".*")) << S(GrantsText());
  EXPECT_EQ(Cell(w, Scratch->Name(), myprSelect), 1);
  EXPECT_EQ(S(Shown()), "");
}

// A database's name in its grant is a pattern. A right granted on the row of
// a database named with "_" names exactly that database (`a\_b`.*), not every
// database the pattern matches: a database whose name has another character
// in that place gets nothing.
TEST_F(GrantManagerTest, ARightOnADatabaseRowNamesExactlyThatDatabase) {
  QString other = Scratch->Name();
  other.replace(QLatin1Char('_'), QLatin1Char('X'));
  ASSERT_NE(other, Scratch->Name());
  Exec("CREATE DATABASE " + QuoteMySqlIdentifier(other));
  const auto dropOther = qScopeGuard([&] {
    tessaly::test::ExecOnSandbox(Sandbox, "DROP DATABASE " + QuoteMySqlIdentifier(other));
  });
  Connected(QStringLiteral("grants other"), other);
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  ChooseInTheList(w, HostCaption());
  Process();
  ASSERT_EQ(w->ManagerDatabase(), nullptr);
  ASSERT_TRUE(w->SelectUser(User, "%"));
  Process();
  ASSERT_GE(Row(w, other), 0);
  auto doubleClick = [&](const QString &row, TMyPrivilege p) {
    QTableView *grid = w->dgGrants();
    Focus(w, row, p);
    const QModelIndex cell = grid->currentIndex();
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    Process();
  };
  QString escaped = Scratch->Name();
  escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  const QString exact = QStringLiteral("`%1`.*").arg(escaped);
  doubleClick(Scratch->Name(), myprSelect);
  EXPECT_TRUE(GrantsText().contains("GRANT SELECT ON " + exact + " TO " + Shown_))
      << S(GrantsText());
  EXPECT_FALSE(GrantsText().contains(Db + ".*")) << S(GrantsText());
  EXPECT_EQ(Cell(w, Scratch->Name(), myprSelect), 1);
  EXPECT_EQ(Cell(w, other, myprSelect), 0);
  // The account itself sees the one database and not the other.
  const QString seen = Client(QStringLiteral("SHOW DATABASES"), User, QString());
  EXPECT_TRUE(seen.split(u'\n').contains(Scratch->Name())) << S(seen);
  EXPECT_FALSE(seen.split(u'\n').contains(other)) << S(seen);
  // A second double click takes it back.
  doubleClick(Scratch->Name(), myprSelect);
  EXPECT_FALSE(GrantsText().contains(exact)) << S(GrantsText());
  EXPECT_EQ(Cell(w, Scratch->Name(), myprSelect), 0);
  EXPECT_EQ(S(Shown()), "");
}

// A row that holds ALL PRIVILEGES with GRANT OPTION is revoked in the two
// statements the server takes, on every level the window edits.
TEST_F(GrantManagerTest, RevokeAllTakesEveryLevelBackIncludingItsGrantOption) {
  Exec("GRANT ALL PRIVILEGES ON " + Db + ".`t1` TO " + Acc + " WITH GRANT OPTION");
  Exec("GRANT ALL PRIVILEGES ON " + Db + ".`v1` TO " + Acc + " WITH GRANT OPTION");
  Exec("GRANT EXECUTE, ALTER ROUTINE ON PROCEDURE " + Db + ".`p1` TO " + Acc +
       " WITH GRANT OPTION");
  Exec("GRANT SELECT (a), UPDATE (a) ON " + Db + ".`t2` TO " + Acc + " WITH GRANT OPTION");
  Exec("GRANT ALL PRIVILEGES ON " + Db + ".* TO " + Acc + " WITH GRANT OPTION");
  Exec("GRANT ALL PRIVILEGES ON *.* TO " + Acc + " WITH GRANT OPTION");
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  // Table and routine rows of a database.
  for (const char *row : {"t1", "p1"}) {
    Focus(w, row, myprExecute);
    Run(w, "aRevokeAll");
    EXPECT_FALSE(GrantsText().contains(QStringLiteral("`%1`").arg(row))) << S(GrantsText());
    EXPECT_EQ(Cell(w, row, myprExecute), 0) << row;
    EXPECT_EQ(S(Shown()), "") << row;
  }
  // The columns of a table.
  Focus(w, "t2", myprSelect);
  ASSERT_EQ(w->ColumnModel()->Rows().size(), 1);
  w->FocusColumnGridCell(0, 0);
  QMenu *columnMenu = w->findChild<QMenu *>(QStringLiteral("pmColPrivs"));
  ASSERT_NE(columnMenu, nullptr);
  Q_EMIT columnMenu->aboutToShow();
  QAction *colRevokeAll = w->Action(QStringLiteral("aColRevokeAll"));
  ASSERT_TRUE(colRevokeAll->isEnabled());
  colRevokeAll->trigger();
  Process();
  EXPECT_FALSE(GrantsText().contains("(`a`)")) << S(GrantsText());
  EXPECT_EQ(S(Shown()), "");
  // Revoke All on All takes the view too.
  Run(w, "aRevokeAllonAll");
  EXPECT_FALSE(GrantsText().contains("`v1`")) << S(GrantsText());
  EXPECT_EQ(S(Shown()), "");
  // A database row of the host.
  w->SelectConnection(HostCaption(), 11, 2);
  Process();
  ASSERT_TRUE(w->SelectUser(User, "%"));
  Process();
  Focus(w, Scratch->Name(), myprSelect);
  EXPECT_EQ(Cell(w, Scratch->Name(), myprSelect), 2);
  Run(w, "aRevokeAll");
  EXPECT_FALSE(GrantsText().contains(Db + ".*")) << S(GrantsText());
  EXPECT_EQ(Cell(w, Scratch->Name(), myprSelect), 0);
  EXPECT_EQ(S(Shown()), "");
  // The global grant: "All privileges" and the grant option cleared.
  TGlobalPrivilegesFm *frame = w->GlobalPrivilegesFm();
  ASSERT_EQ(frame->chAllPriv()->checkState(), Qt::Checked);
  ASSERT_TRUE(frame->chGrantPriv()->isChecked());
  frame->chAllPriv()->click();
  frame->chGrantPriv()->click();
  Process();
  EXPECT_EQ(GrantsText(), "GRANT USAGE ON *.* TO " + Shown_);
  EXPECT_EQ(S(Shown()), "");
}

// A right granted or revoked on a column shows on its table's row at once,
// as "Has grants for columns" or no longer, the way the server then holds it.
TEST_F(GrantManagerTest, AColumnRightChangedInTheColumnGridShowsOnItsTablesRow) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  QTableView *columns = w->gColumnGrants();
  QMenu *menu = w->findChild<QMenu *>(QStringLiteral("pmColPrivs"));
  ASSERT_NE(menu, nullptr);
  // The object row's cell as the grid paints it.
  auto shown = [&](const QString &row, TMyPrivilege p) {
    const QModelIndex index =
        w->GridModel()->index(w->GridModel()->ViewRow(Row(w, row)),
                              TGrantGridModel::FirstPrivilegeColumn + w->Rows().ColumnOf(p));
    return index.data(Qt::UserRole).toInt();
  };
  auto columnRow = [&](const QString &name) {
    for (int i = 0; i < w->ColumnModel()->Rows().size(); ++i)
      if (w->ColumnModel()->Rows()[i].Name == name)
        return i;
    return -1;
  };
  const struct {
    const char *Table, *Column;
    int Privilege;   // column of the column grid: SEL, INS, UPD, REF
    const char *How; // a double click, or the popup's command
    TMyPrivilege Shown;
    int State;
    const char *Grant; // in SHOW GRANTS afterwards, or empty
    const char *Gone;  // no longer there
  } cases[] = {
      {"t1", "b", 2, "dblclick", myprUpdate, gcsColumnGrants, "UPDATE (`b`)", ""},
      {"t1", "b", 2, "dblclick", myprUpdate, gcsRevoked, "", "(`b`)"},
      {"t2", "a", 0, "aColGrant", myprSelect, gcsColumnGrants, "SELECT (`a`), UPDATE (`a`)", ""},
      {"t2", "a", 2, "aColRevokeAll", myprUpdate, gcsRevoked, "", "(`a`)"},
  };
  for (const auto &c : cases) {
    const QString label = QStringLiteral("%1.%2 %3").arg(c.Table, c.Column, c.How);
    Focus(w, c.Table, myprSelect);
    const int row = columnRow(c.Column);
    ASSERT_GE(row, 0) << S(label);
    w->FocusColumnGridCell(row, c.Privilege);
    const QModelIndex cell = columns->currentIndex();
    if (QLatin1String(c.How) == QLatin1String("dblclick")) {
      const QPoint at = columns->visualRect(cell).center();
      QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(columns->viewport(), Qt::LeftButton, {}, at);
    } else {
      Q_EMIT menu->aboutToShow();
      QAction *action = w->Action(QLatin1String(c.How));
      ASSERT_TRUE(action->isEnabled()) << S(label);
      action->trigger();
    }
    Process();
    const QString grants = GrantsText();
    if (*c.Grant) {
      EXPECT_TRUE(grants.contains(QLatin1String(c.Grant))) << S(label) << "\n" << S(grants);
    }
    if (*c.Gone) {
      EXPECT_FALSE(grants.contains(QLatin1String(c.Gone))) << S(label) << "\n" << S(grants);
    }
    EXPECT_EQ(shown(QLatin1String(c.Table), c.Shown), c.State) << S(label);
    // The column grid stays on the table and the cell.
    EXPECT_EQ(w->FocusedRow(), Row(w, QLatin1String(c.Table))) << S(label);
    EXPECT_EQ(w->FocusedColumnGridRow(), row) << S(label);
  }
  EXPECT_EQ(S(Shown()), "");
}

// A cell showing "Has grants for columns" is not revoked and so offers to
// revoke: the privilege goes from every column of the object that holds it,
// and the row and the column grid show it revoked.
TEST_F(GrantManagerTest, ARevokeOnACellWithColumnGrantsTakesThePrivilegeFromItsColumns) {
  Exec("GRANT INSERT (b) ON " + Db + ".`t1` TO " + Acc);
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  const struct {
    const char *How;
    const char *Table;
    TMyPrivilege Privilege;
    const char *Gone; // no longer in SHOW GRANTS
    const char *Kept; // still there
  } cases[] = {
      {"dblclick", "t2", myprUpdate, "UPDATE (`a`)", "`t1`"},
      {"space", "t2", myprUpdate, "UPDATE (`a`)", "`t1`"},
      {"aRevoke", "t2", myprUpdate, "UPDATE (`a`)", "`t1`"},
      {"picture box", "t2", myprUpdate, "UPDATE (`a`)", "`t1`"},
      // Both columns lose SELECT, the table keeps its own and INSERT (b).
      {"dblclick", "t1", myprSelect, "SELECT (`a`", "INSERT (`b`)"},
  };
  for (const auto &c : cases) {
    const QString label = QStringLiteral("%1 %2").arg(c.How, c.Table);
    if (QLatin1String(c.Table) == QLatin1String("t2"))
      Exec("GRANT UPDATE (a) ON " + Db + ".`t2` TO " + Acc);
    else {
      // A revoke on the table takes its columns' SELECT along.
      Exec("REVOKE SELECT ON " + Db + ".`t1` FROM " + Acc);
      Exec("GRANT SELECT (a), SELECT (b) ON " + Db + ".`t1` TO " + Acc);
    }
    w->Action(QStringLiteral("aRefresh"))->trigger();
    Process();
    ASSERT_EQ(Cell(w, c.Table, c.Privilege), gcsColumnGrants) << S(label) << "\n"
                                                              << S(GrantsText());
    Focus(w, c.Table, c.Privilege);
    QTableView *grid = w->dgGrants();
    const QModelIndex cell = grid->currentIndex();
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    const QLatin1String how(c.How);
    if (how == QLatin1String("dblclick")) {
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    } else if (how == QLatin1String("space")) {
      QTest::keyClick(grid, Qt::Key_Space);
    } else if (how == QLatin1String("picture box")) {
      grid->edit(cell);
      auto *box = grid->findChild<QComboBox *>(QStringLiteral("icbGrantCell"));
      ASSERT_NE(box, nullptr) << S(label);
      EXPECT_EQ(box->currentIndex(), gcsColumnGrants) << S(label);
      box->setCurrentIndex(gcsRevoked);
      Q_EMIT box->activated(gcsRevoked);
    } else {
      Run(w, c.How);
    }
    Process();
    const QString grants = GrantsText();
    EXPECT_FALSE(grants.contains(QLatin1String(c.Gone))) << S(label) << "\n" << S(grants);
    EXPECT_TRUE(grants.contains(QLatin1String(c.Kept))) << S(label) << "\n" << S(grants);
    EXPECT_EQ(Cell(w, c.Table, c.Privilege), gcsRevoked) << S(label);
    // The column grid shows the columns without it.
    EXPECT_EQ(w->FocusedRow(), Row(w, QLatin1String(c.Table))) << S(label);
    const int column =
        QList<TMyPrivilege>{myprSelect, myprInsert, myprUpdate, myprReferences}.indexOf(
            c.Privilege);
    for (const TColumnGrantRow &row : w->ColumnModel()->Rows())
      EXPECT_EQ(row.Cells.value(column), 0) << S(label) << " " << S(row.Name);
    EXPECT_EQ(S(Shown()), "") << S(label);
  }
}

// A grant option on an object that holds no privilege of its own (only
// column privileges, or nothing) shows in no cell: the row's name is marked,
// "Granted only" keeps the row, and the popup's commands take the option back.
TEST_F(GrantManagerTest, AGrantOptionNoCellShowsIsMarkedOnItsRowAndCanBeRevoked) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  const struct {
    const char *What;
    const char *Table;
    QStringList Setup;
    const char *Action;
    const char *Kept; // in SHOW GRANTS afterwards, or empty: the table is gone
  } cases[] = {
      {"column privileges only",
       "t2",
       {"GRANT SELECT (a) ON %1.`t2` TO %2 WITH GRANT OPTION"},
       "aRevokeGO",
       "GRANT SELECT (`a`), UPDATE (`a`) ON %1.`t2` TO %2"},
      {"no privilege", "t1", {"REVOKE SELECT, INSERT ON %1.`t1` FROM %2"}, "aRevokeGO", ""},
      {"no privilege, Revoke All",
       "t1",
       {"GRANT SELECT ON %1.`t1` TO %2 WITH GRANT OPTION", "REVOKE SELECT ON %1.`t1` FROM %2"},
       "aRevokeAll",
       ""},
  };
  auto mark = [&](const QString &table) {
    const QModelIndex name =
        w->GridModel()->index(w->GridModel()->ViewRow(Row(w, table)), TGrantGridModel::NameColumn);
    return name.data(Qt::DecorationRole).value<QIcon>();
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    for (const QString &sql : c.Setup)
      Exec(sql.arg(Db, Acc));
    const QString option = QStringLiteral("ON %1.`%2` TO %3 WITH GRANT OPTION")
                               .arg(Db, QLatin1String(c.Table), Shown_);
    ASSERT_TRUE(GrantsText().contains(option)) << S(GrantsText());
    w->Action(QStringLiteral("aRefresh"))->trigger();
    Process();
    for (int column = 0; column < w->Rows().Columns().size(); ++column)
      EXPECT_NE(w->Rows().Row(Row(w, QLatin1String(c.Table))).Cells[column], gcsGrantedWithOption);
    EXPECT_FALSE(mark(QLatin1String(c.Table)).isNull());
    w->chGrantedOnly()->setChecked(true);
    EXPECT_GE(w->GridModel()->ViewRow(Row(w, QLatin1String(c.Table))), 0);
    if (QLatin1String(c.Table) == QLatin1String("t1"))
      Shots(w, "grant-manager-option");
    w->chGrantedOnly()->setChecked(false);
    Focus(w, QLatin1String(c.Table), myprSelect);
    Run(w, c.Action);
    const QString grants = GrantsText();
    EXPECT_FALSE(grants.contains(option)) << S(grants);
    if (*c.Kept)
      EXPECT_TRUE(grants.contains(QString::fromLatin1(c.Kept).arg(Db, Shown_))) << S(grants);
    else
      EXPECT_FALSE(grants.contains(QStringLiteral("`%1`").arg(QLatin1String(c.Table))))
          << S(grants);
    EXPECT_TRUE(mark(QLatin1String(c.Table)).isNull());
    EXPECT_EQ(S(Shown()), "");
  }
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

// Where backslashes are no escapes the server writes a line break in an
// account's name as it is. The heading line of the extracted grants stays
// one comment line: run, the script never runs the rest of such a name as a
// statement of its own.
TEST_F(GrantManagerTest, ALineBreakInTheAccountsNameEndsNoCommentOfTheExtractedGrants) {
  tessaly::test::PrivateMariaDb own({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  auto exec = [&](const QString &sql) { return tessaly::test::ExecOnSandbox(own.Server(), sql); };
  ASSERT_EQ(S(exec("CREATE DATABASE nl; CREATE TABLE nl.victim (id INT)")), "");
  const QString name = QStringLiteral("tu_nl\nDROP TABLE nl.victim; -- x");
  ASSERT_EQ(S(exec("CREATE USER '" + name + "'@'%'; GRANT SELECT ON nl.* TO '" + name + "'@'%'")),
            "");
  TMyDatabase *db = Register(QStringLiteral("nl"), QStringLiteral("nl"));
  db->SetHost(own.Server().Host);
  db->SetPort(QString::number(own.Server().Port));
  db->SetLogin(own.Server().User);
  db->SetPassword(own.Server().Password);
  ASSERT_TRUE(db->Connect());
  const auto letGo = qScopeGuard([&] {
    delete TfmGrantManager::Instance();
    Process();
    db->Disconnect();
  });
  MainEntryPoints().GrantManager(db);
  Process();
  TfmGrantManager *w = TfmGrantManager::Instance();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(tessaly::test::WaitUntil([&] { return w->tlUsers()->Count() > 0; })) << S(Shown());
  ASSERT_TRUE(w->SelectUser(name, "%")) << S(Shown());
  Process();
  w->Action(QStringLiteral("aExtractUser"))->trigger();
  Process();
  TfmBaseSQLScript *script = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *s = qobject_cast<TfmBaseSQLScript *>(top))
      script = s;
  ASSERT_NE(script, nullptr) << S(Shown());
  const QString text = script->smmEdit()->text();
  EXPECT_TRUE(text.contains("GRANT SELECT ON nl.* TO '" + name + "'@'%'")) << S(text);
  EXPECT_EQ(S(exec(text)), "") << S(text);
  EXPECT_EQ(S(exec("SELECT COUNT(*) FROM nl.victim")), "") << S(text);
}

// Extract User writes every grant the server holds for the account, also
// the roles granted to it (one with the admin option) and its default role:
// run for the account made anew, the script gives it the same grants.
TEST_F(GrantManagerTest, ExtractionWritesTheAccountsRolesAndItsDefaultRole) {
  const QString pid = QString::number(QCoreApplication::applicationPid());
  const QString plain = "tr_" + pid + "_a", odd = "tr_" + pid + " o'b";
  const auto dropRoles = qScopeGuard([&] {
    for (const QString &role : {plain, odd})
      tessaly::test::ExecOnSandbox(Sandbox, "DROP ROLE IF EXISTS " + QuoteMySqlIdentifier(role));
  });
  Exec("CREATE ROLE " + QuoteMySqlIdentifier(plain));
  Exec("CREATE ROLE " + QuoteMySqlIdentifier(odd));
  Exec("GRANT " + QuoteMySqlIdentifier(plain) + " TO " + Acc);
  Exec("GRANT " + QuoteMySqlIdentifier(odd) + " TO " + Acc + " WITH ADMIN OPTION");
  Exec("SET DEFAULT ROLE " + QuoteMySqlIdentifier(plain) + " FOR " + Acc);
  const QStringList held = Grants(Acc);
  ASSERT_EQ(held.filter("ROLE").size(), 1) << S(held.join('\n'));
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
  Exec("DROP USER " + Acc);
  Exec("CREATE USER " + Acc);
  Client(text);
  EXPECT_EQ(S(Grants(Acc).join('\n')), S(held.join('\n'))) << S(text);
}

// Extract User writes the account's rights to proxy other accounts (one
// with the grant option, one of an account with an odd name): run for the
// account made anew, the script gives it the same proxy rights.
TEST_F(GrantManagerTest, ExtractionWritesTheAccountsProxyRights) {
  const QString plain = Account(UserName("px")), odd = Account(UserName("p'x"), "localhost");
  Exec("CREATE USER " + plain);
  Exec("CREATE USER " + odd);
  Exec("GRANT PROXY ON " + plain + " TO " + Acc);
  Exec("GRANT PROXY ON " + odd + " TO " + Acc + " WITH GRANT OPTION");
  const QStringList held = Grants(Acc);
  ASSERT_EQ(held.filter("PROXY").size(), 2) << S(held.join('\n'));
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
  Exec("DROP USER " + Acc);
  Exec("CREATE USER " + Acc);
  Client(text);
  EXPECT_EQ(S(Grants(Acc).join('\n')), S(held.join('\n'))) << S(text);
}

// In the MDI area with the window manager: the script window of the
// extracted grants opens in front, both windows are listed, and the grant
// manager comes forward from its window-bar button and Next Window (the
// script, shown maximized, took the focus back on every show).
TEST_F(GrantManagerTest, TheExtractedScriptCanBeSentBackByTheWindowBarAndNextWindow) {
  auto *main = CreateForm<TBaseForm>();
  main->resize(1200, 900);
  auto *bars = new TBarManager(main);
  auto *area = new TMdiArea(main);
  area->resize(1100, 800);
  main->show();
  TWindowsManager manager(bars);
  SetWindowsManager(&manager);
  ShellHooks().MainWindow = [main] { return static_cast<QWidget *>(main); };
  ShellHooks().MdiArea = [area] { return area; };
  ShellHooks().AddWindow = [&manager](QWidget *w) { manager.AddWindow(w); };
  ShellHooks().RemoveWindow = [&manager](QWidget *w) { manager.RemoveWindow(w); };
  const auto restore = qScopeGuard([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *child = qobject_cast<TfmBaseChild *>(w))
        child->SetCloseWithoutQuestions(true);
    for (QMdiSubWindow *sub : area->subWindowList())
      if (auto *child = qobject_cast<TfmBaseChild *>(sub->widget()))
        child->SetCloseWithoutQuestions(true);
    area->closeAllSubWindows();
    Process();
    SetWindowsManager(nullptr);
    ShellHooks().AddWindow = nullptr;
    ShellHooks().RemoveWindow = nullptr;
    ShellHooks().MdiArea = nullptr;
    ShellHooks().MainWindow = nullptr;
    delete main;
  });
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->SubWindow(), nullptr);
  w->Action(QStringLiteral("aExtractUser"))->trigger();
  Process();
  TfmBaseSQLScript *script = nullptr;
  for (QMdiSubWindow *sub : area->subWindowList())
    if (auto *s = qobject_cast<TfmBaseSQLScript *>(sub->widget()))
      script = s;
  ASSERT_NE(script, nullptr) << S(Shown());
  auto inFront = [area](QWidget *form) {
    return area->activeSubWindow() == MdiSubWindowOf(form);
  };
  EXPECT_TRUE(inFront(script));
  // The window list holds both.
  EXPECT_EQ(manager.Count(), 2);
  EXPECT_GE(manager.IndexOf(w), 0);
  EXPECT_GE(manager.IndexOf(script), 0);
  // The grant manager's button brings it forward, and it stays there.
  TBarButton *button = manager.WindowButton(manager.IndexOf(w));
  ASSERT_NE(button, nullptr);
  button->Click();
  Process();
  EXPECT_TRUE(inFront(w));
  EXPECT_EQ(manager.ActiveWindow(), w);
  // Next Window goes to the script and back.
  manager.NextWindow();
  Process();
  EXPECT_TRUE(inFront(script));
  manager.NextWindow();
  Process();
  EXPECT_TRUE(inFront(w));
}

TEST_F(GrantManagerTest, TheCommandsOnAllRowsSendOneBatchEndingInFlushPrivileges) {
  MainEntryPoints().SQLMonitor();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  w->edFilter()->setText(QStringLiteral("t"));
  Focus(w, "t2", myprSelect);
  Process();
  const qsizetype before = monitor->Text().size();
  Run(w, "aGrantAllOnAll");
  Process();
  const QString sent = monitor->Text().mid(before);
  // Both shown tables were granted in one go: one FLUSH, after the grants
  // of both; v1, hidden by the filter, is not in the batch.
  EXPECT_EQ(sent.count(QStringLiteral("FLUSH PRIVILEGES")), 1) << S(sent);
  const QString batch = sent.left(sent.indexOf(QStringLiteral("FLUSH PRIVILEGES")));
  EXPECT_TRUE(batch.contains(QStringLiteral("`t1`")) || batch.contains(QStringLiteral(".t1 ")))
      << S(sent);
  EXPECT_TRUE(batch.contains(QStringLiteral("`t2`")) || batch.contains(QStringLiteral(".t2 ")))
      << S(sent);
  EXPECT_FALSE(batch.contains(QStringLiteral("v1"))) << S(sent);
  EXPECT_TRUE(GrantsText().contains("GRANT SELECT ON " + Db + ".`v1` TO " + Shown_)) << S(GrantsText());
  const QString grants = GrantsText();
  EXPECT_TRUE(grants.contains("GRANT ALL PRIVILEGES ON " + Db + ".`t2` TO " + Shown_)) << S(grants);
  // t1 held GRANT OPTION before and keeps it.
  EXPECT_TRUE(grants.contains("GRANT ALL PRIVILEGES ON " + Db + ".`t1` TO " + Shown_ +
                              " WITH GRANT OPTION"))
      << S(grants);
  // A single cell: its own batch, also ending in one FLUSH.
  const qsizetype next = monitor->Text().size();
  Focus(w, "t2", myprSelect);
  EXPECT_EQ(Cell(w, "t2", myprSelect), 1) << S(GrantsText());
  Run(w, "aRevoke");
  Process();
  const QString one = monitor->Text().mid(next);
  EXPECT_EQ(one.count(QStringLiteral("FLUSH PRIVILEGES")), 1) << S(one);
  EXPECT_TRUE(one.left(one.indexOf(QStringLiteral("FLUSH PRIVILEGES"))).contains(QStringLiteral("REVOKE SELECT")))
      << S(one);
  EXPECT_EQ(Cell(w, "t2", myprSelect), 0);
  EXPECT_EQ(S(Shown()), "");
}

TEST_F(GrantManagerTest, TheToolbarsAccountListFollowsTheSelectionAndChoosesAnAccount) {
  const QString other = UserName("gm2");
  Exec("CREATE USER " + Account(other));
  Exec("GRANT DELETE ON " + Db + ".t2 TO " + Account(other));
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  TBarTreeCombo *combo = w->btvUsers();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->Caption(), QStringLiteral("User"));
  EXPECT_EQ(combo->Text(), Acc);
  EXPECT_EQ(combo->Tree()->Count(), w->tlUsers()->Count());
  TTreeListNode *node = combo->Tree()->FindNodeByText(Account(other));
  ASSERT_NE(node, nullptr);
  // Chosen in the drop-down as a click on its node does.
  QWidget *control = combo->Controls().value(0);
  ASSERT_NE(control, nullptr);
  combo->ShowPopup(control);
  combo->Tree()->SetFocusedNode(node);
  Q_EMIT combo->Tree()->clicked(combo->Tree()->Model()->IndexOf(node));
  Process();
  EXPECT_EQ(w->UserNamePart(), other);
  EXPECT_EQ(w->UserHostPart(), QStringLiteral("%"));
  ASSERT_NE(w->tlUsers()->FocusedNode(), nullptr);
  EXPECT_EQ(w->tlUsers()->FocusedNode()->Texts(0), other);
  // The grid shows the other account's grants once the queued reload ran.
  EXPECT_EQ(Cell(w, "t2", myprDelete), 1);
  EXPECT_EQ(Cell(w, "t1", myprSelect), 0);
  // Chosen in the list: the drop-down follows.
  ASSERT_TRUE(w->SelectUser(User, "%"));
  EXPECT_EQ(combo->Text(), Acc);
  Process();
  EXPECT_EQ(Cell(w, "t1", myprSelect), 2);
}

TEST_F(GrantManagerTest, SelectingAnAccountLoadsItsGrantsThroughTheQueuedMessage) {
  const QString other = UserName("gm3");
  Exec("CREATE USER " + Account(other));
  Exec("GRANT INSERT ON " + Db + ".t2 TO " + Account(other));
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Cell(w, "t2", myprInsert), 0);
  ASSERT_TRUE(w->SelectUser(other, "%"));
  // Posted, not run inside the selection.
  EXPECT_EQ(Cell(w, "t2", myprInsert), 0);
  Process();
  EXPECT_EQ(Cell(w, "t2", myprInsert), 1);
  // wParam 2 runs the full refresh: a table made meanwhile shows.
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE t3 (c INT)")), "");
  QCoreApplication::postEvent(w, new TGrantManagerRefreshEvent(2));
  EXPECT_EQ(Row(w, "t3"), -1);
  Process();
  EXPECT_GE(Row(w, "t3"), 0);
  EXPECT_EQ(w->UserNamePart(), other);
}

TEST_F(GrantManagerTest, TheColumnWidthsAreStoredAndTakenBack) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  w->dgGrants()->setColumnWidth(TGrantGridModel::NameColumn, 177);
  w->gColumnGrants()->setColumnWidth(0, 133);
  w->DoSaveSettings();
  const QString key = GetServerKind()->GetToolFormsKey() + QStringLiteral("\\GrantManager");
  QList<int> objects(w->GridModel()->columnCount(), 0), columns(5, 0);
  ReadRegIntArray(objects, HKEY_CURRENT_USER, u';', QStringLiteral("PrivColsWidth"), key);
  ReadRegIntArray(columns, HKEY_CURRENT_USER, u';', QStringLiteral("FieldPrivColsWidth"), key);
  EXPECT_EQ(objects.value(TGrantGridModel::NameColumn), 177);
  EXPECT_EQ(columns.value(0), 133);
  // Taken back on the next load, also after the rows were made anew.
  w->dgGrants()->setColumnWidth(TGrantGridModel::NameColumn, 60);
  w->gColumnGrants()->setColumnWidth(0, 40);
  w->DoLoadSettings();
  w->RefreshAll();
  Process();
  EXPECT_EQ(w->dgGrants()->columnWidth(TGrantGridModel::NameColumn), 177);
  EXPECT_EQ(w->gColumnGrants()->columnWidth(0), 133);
}

// The widths stored when the window closed size the grids of the next one,
// which is made with them.
TEST_F(GrantManagerTest, AWindowOpenedAgainTakesBackTheWidthsOfTheClosedOne) {
  QPointer<TfmGrantManager> w = Open();
  ASSERT_NE(w, nullptr);
  w->dgGrants()->setColumnWidth(TGrantGridModel::NameColumn, 181);
  w->gColumnGrants()->setColumnWidth(0, 137);
  w->SetCloseWithoutQuestions(true);
  ASSERT_TRUE(w->close());
  Process();
  ASSERT_TRUE(w.isNull());
  ASSERT_EQ(TfmGrantManager::Instance(), nullptr);
  TfmGrantManager *again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->dgGrants()->columnWidth(TGrantGridModel::NameColumn), 181);
  EXPECT_EQ(again->gColumnGrants()->columnWidth(0), 137);
  EXPECT_EQ(Cell(again, "t1", myprSelect), 2);
}

// A sub-window too short for the whole global privileges frame, as Tile
// makes it, scrolls the frame: every check box keeps its height and none is
// drawn over another.
TEST_F(GrantManagerTest, AShortWindowScrollsTheGlobalPrivilegesInsteadOfSqueezingThem) {
  auto *main = CreateForm<TBaseForm>();
  main->resize(1200, 900);
  auto *area = new TMdiArea(main);
  area->resize(1100, 800);
  main->show();
  ShellHooks().MainWindow = [main] { return static_cast<QWidget *>(main); };
  ShellHooks().MdiArea = [area] { return area; };
  const auto restore = qScopeGuard([&] {
    for (QMdiSubWindow *sub : area->subWindowList())
      if (auto *child = qobject_cast<TfmBaseChild *>(sub->widget()))
        child->SetCloseWithoutQuestions(true);
    area->closeAllSubWindows();
    Process();
    ShellHooks().MdiArea = nullptr;
    ShellHooks().MainWindow = nullptr;
    delete main;
  });
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  QMdiSubWindow *sub = w->SubWindow();
  ASSERT_NE(sub, nullptr);
  for (const int height : {700, 400, 300, 750}) {
    sub->setGeometry(0, 0, 1000, height);
    Process();
    const QList<QCheckBox *> &boxes = w->GlobalPrivilegesFm()->CheckList();
    ASSERT_GT(boxes.size(), 10);
    for (int i = 0; i < boxes.size(); ++i) {
      EXPECT_GE(boxes[i]->height(), boxes[i]->minimumSizeHint().height())
          << height << " " << S(boxes[i]->text());
      for (int j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(boxes[i]->geometry().intersects(boxes[j]->geometry()))
            << height << " " << S(boxes[i]->text()) << " / " << S(boxes[j]->text());
    }
  }
  // Tall again, the whole frame shows without scrolling.
  auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("sbGlobalPrivs"));
  ASSERT_NE(scroll, nullptr);
  EXPECT_GE(scroll->viewport()->height(), scroll->widget()->minimumSizeHint().height());
  Shots(w, "grant-manager-short");
}

TEST_F(GrantManagerTest, AccountsAddedAndDeletedHereReachTheServerAndTheUserManager) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  MainEntryPoints().UserManager(Registration);
  Process();
  auto *manager = qobject_cast<TfmUserManager *>(FindFormOfClass(&TfmUserManager::staticMetaObject));
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->IsHostActive()) << S(Shown());
  ASSERT_TRUE(w->GrantHost()->Active()) << S(Shown());
  auto listed = [&](const QString &name) {
    for (int i = 0; i < manager->tlList()->Count(); ++i)
      if (manager->tlList()->Items(i)->Texts(0) == name)
        return true;
    return false;
  };
  const QString added = UserName("gmadd");
  QString caption, host;
  Dialogs.Special = [&](QDialog *dialog) {
    auto *user = qobject_cast<TfmNewUser *>(dialog);
    if (!user)
      return false;
    caption = user->windowTitle();
    host = user->edHost()->text();
    QMetaObject::invokeMethod(
        dialog,
        [user, added] {
          user->edName()->setText(added);
          user->edPassword()->setText(QStringLiteral("pw-1"));
          user->edPasswordConfirm()->setText(QStringLiteral("pw-1"));
          Q_EMIT user->edPassword()->textEdited(QStringLiteral("pw-1"));
          user->done(mrOk);
        },
        Qt::QueuedConnection);
    return true;
  };
  w->AddUser();
  Process();
  Dialogs.Special = nullptr;
  EXPECT_EQ(caption, QStringLiteral("Add User"));
  EXPECT_EQ(host, QStringLiteral("%"));
  int code = -1;
  EXPECT_EQ(Client("SELECT CURRENT_USER()", added, QStringLiteral("pw-1"), &code), added + "@%");
  EXPECT_EQ(code, 0);
  // The new account is the selected one, and the user manager lists it.
  EXPECT_EQ(w->UserNamePart(), added);
  EXPECT_EQ(w->btvUsers()->Text(), Account(added));
  EXPECT_TRUE(listed(added));
  // Deleted after the question: gone here, on the server and there.
  Dialogs.Answers = {mrYes};
  w->DeleteUser();
  Process();
  EXPECT_TRUE(Dialogs.Shown.value(0).startsWith(QStringLiteral("Do you really want to delete user")))
      << S(Shown());
  EXPECT_EQ(Client("SELECT COUNT(*) FROM mysql.user WHERE User = '" + added + "'"), "0");
  EXPECT_EQ(w->tlUsers()->FindNodeByText(added), nullptr);
  EXPECT_FALSE(listed(added));
  EXPECT_FALSE(w->UserNamePart().isEmpty());
}

// The anonymous account (an empty name) is an account like the others: the
// toolbar's Edit User renames its host and Delete User drops it.
TEST_F(GrantManagerTest, TheAnonymousAccountIsEditedAndDeletedLikeAnyOther) {
  const QString host = QStringLiteral("10.77.%1.%").arg(QCoreApplication::applicationPid() % 250),
                renamed =
                    QStringLiteral("10.78.%1.%").arg(QCoreApplication::applicationPid() % 250);
  Accounts << Account(QString(), host) << Account(QString(), renamed);
  Exec("CREATE USER " + Account(QString(), host));
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->SelectUser(QString(), host)) << S(Shown());
  Process();
  Shots(w, "grant-manager-anonymous-account");
  QAction *edit = w->Action(QStringLiteral("aEdit")), *del = w->Action(QStringLiteral("aDelete"));
  ASSERT_TRUE(edit->isEnabled());
  ASSERT_TRUE(del->isEnabled());
  AnswerUserDialog(QString(), renamed);
  edit->trigger();
  Process();
  Dialogs.Special = nullptr;
  auto held = [&] {
    return Client("SELECT Host FROM mysql.user WHERE User = '' AND Host LIKE '10.7_." +
                  host.section('.', 2, 2) + ".%'");
  };
  EXPECT_EQ(S(held()), S(renamed));
  EXPECT_EQ(w->UserHostPart(), renamed);
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(del->isEnabled());
  del->trigger();
  Process();
  EXPECT_EQ(S(held()), "");
  EXPECT_EQ(Dialogs.Shown.size(), 1) << S(Shown());
}

// An account another session drops after the list was read is chosen
// without an error: it has no grants left to show.
TEST_F(GrantManagerTest, AnAccountDroppedElsewhereAfterTheListWasReadIsChosenWithoutAnError) {
  const QString name = UserName("gone");
  Accounts << Account(name);
  Exec("CREATE USER " + Account(name));
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  Exec("DROP USER " + Account(name));
  EXPECT_TRUE(w->SelectUser(name, "%"));
  Process();
  EXPECT_EQ(S(Shown()), "");
}

// The server keeps a host part in small letters: an account added with
// capitals in its host is the one selected afterwards, as the server has it.
TEST_F(GrantManagerTest, AnAccountAddedWithCapitalsInItsHostIsTheOneSelected) {
  const QString name = UserName("caps");
  Accounts << Account(name, QStringLiteral("tess-host.example"));
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  AnswerUserDialog(name, QStringLiteral("Tess-Host.Example"));
  w->Action(QStringLiteral("aAdd"))->trigger();
  Process();
  Dialogs.Special = nullptr;
  EXPECT_EQ(S(Shown()), "");
  EXPECT_EQ(S(Client("SELECT Host FROM mysql.user WHERE User = '" + name + "'")),
            "tess-host.example");
  EXPECT_EQ(S(w->UserNamePart()), S(name));
  EXPECT_EQ(S(w->UserHostPart()), "tess-host.example");
  ASSERT_NE(w->tlUsers()->FocusedNode(), nullptr);
  EXPECT_EQ(S(w->tlUsers()->FocusedNode()->Texts(0)), S(name));
}

// The user manager lists every account's global privileges and limits: a
// change made in the global privileges frame here shows there at once.
TEST_F(GrantManagerTest, AGlobalPrivilegeOrLimitChangedHereShowsInTheOpenUserManager) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  MainEntryPoints().UserManager(Registration);
  Process();
  auto *manager =
      qobject_cast<TfmUserManager *>(FindFormOfClass(&TfmUserManager::staticMetaObject));
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->IsHostActive()) << S(Shown());
  auto node = [&]() -> TTreeListNode * {
    for (int i = 0; i < manager->tlList()->Count(); ++i) {
      TTreeListNode *n = manager->tlList()->Items(i);
      if (n->Texts(0) == User && n->Texts(1) == QLatin1String("%"))
        return n;
    }
    return nullptr;
  };
  auto column = [&](int tag) {
    for (int i = 0; i < manager->Columns().size(); ++i)
      if (manager->Columns()[i].Tag == tag)
        return manager->ListColumn(i);
    return -1;
  };
  const int process = column(myprProcess);
  int queries = -1;
  for (int i = 0; i < manager->Columns().size(); ++i)
    if (manager->Columns()[i].Name == QLatin1String("tlListMaxQueries"))
      queries = manager->ListColumn(i);
  ASSERT_GE(process, 0);
  ASSERT_GE(queries, 0);
  ASSERT_NE(node(), nullptr);
  ASSERT_FALSE(node()->Checked(process));
  ASSERT_EQ(S(node()->Texts(queries)), "0");

  TGlobalPrivilegesFm *frame = w->GlobalPrivilegesFm();
  struct Case {
    const char *what;
    std::function<void()> change;
    std::function<bool()> shown;
  };
  const Case cases[] = {
      {"a privilege ticked", [&] { frame->PrivilegeBox(myprProcess)->click(); },
       [&] { return node() && node()->Checked(process); }},
      {"a limit typed",
       [&] {
         QAbstractSpinBox *edit = frame->edMaxQueries();
         edit->setFocus();
         edit->selectAll();
         QTest::keyClicks(edit, QStringLiteral("7"));
         QTest::keyClick(edit, Qt::Key_Return);
       },
       [&] { return node() && node()->Texts(queries) == QLatin1String("7"); }},
      {"a privilege cleared", [&] { frame->PrivilegeBox(myprProcess)->click(); },
       [&] { return node() && !node()->Checked(process); }},
  };
  for (const Case &c : cases) {
    c.change();
    Process();
    EXPECT_TRUE(tessaly::test::WaitUntil(c.shown)) << c.what << "\n" << S(GrantsText());
  }
  EXPECT_TRUE(GrantsText().contains("MAX_QUERIES_PER_HOUR 7")) << S(GrantsText());
  EXPECT_EQ(S(Shown()), "");
}

// The account dialogs read the user list anew. Cancelled, or refused by the
// server, the global privileges frame holds the account the window shows (a
// refused new one leaves the account selected before), so its boxes act on
// that account; a refusal shows the server's message alone.
TEST_F(GrantManagerTest, AfterAnAccountDialogTheGlobalFrameActsOnTheAccountShown) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  TGlobalPrivilegesFm *frame = w->GlobalPrivilegesFm();
  const QString refused(200, u'x');
  Accounts << Account(refused);
  struct Case {
    const char *action;
    QString name;  // typed into the dialog; empty: the dialog is cancelled
    bool selected; // the account is selected before the command
    bool shown;    // and the frame shows it after the command
  };
  const Case cases[] = {
      {"aAdd", QString(), true, true},
      {"aEdit", QString(), true, true},
      {"aAdd", refused, true, true},
      // After the refusal the account selected before is still selected.
      {"aAdd", QString(), false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.action + std::string(c.name.isEmpty() ? " cancelled" : " refused"));
    if (c.selected) {
      ASSERT_TRUE(w->SelectUser(User, "%"));
      Process();
    }
    const QString before = w->UserNamePart();
    Dialogs.Shown.clear();
    Dialogs.Special = [&](QDialog *dialog) {
      auto *user = qobject_cast<TfmNewUser *>(dialog);
      if (!user)
        return false;
      QMetaObject::invokeMethod(
          dialog,
          [user, &c] {
            if (c.name.isEmpty()) {
              user->done(mrCancel);
              return;
            }
            user->edName()->setText(c.name);
            user->done(mrOk);
          },
          Qt::QueuedConnection);
      return true;
    };
    w->Action(QLatin1String(c.action))->trigger();
    Process();
    Dialogs.Special = nullptr;
    QCheckBox *process = frame->PrivilegeBox(myprProcess);
    ASSERT_NE(process, nullptr);
    if (c.name.isEmpty())
      EXPECT_EQ(S(Shown()), "");
    else {
      ASSERT_EQ(Dialogs.Shown.size(), 1) << S(Shown());
      EXPECT_TRUE(Shown().contains(QLatin1String("too long"))) << S(Shown());
      EXPECT_EQ(w->UserNamePart(), before);
    }
    if (!c.shown) {
      EXPECT_EQ(frame->UserInfo(), nullptr);
      EXPECT_FALSE(process->isEnabled());
      continue;
    }
    ASSERT_NE(w->SelectedUser(), nullptr);
    EXPECT_EQ(frame->UserInfo(), w->SelectedUser());
    ASSERT_TRUE(process->isEnabled());
    process->click();
    Process();
    EXPECT_TRUE(GrantsText().contains("GRANT PROCESS ON *.* TO " + Shown_)) << S(GrantsText());
    process->click();
    Process();
    EXPECT_FALSE(GrantsText().contains("PROCESS")) << S(GrantsText());
  }
}

// The other way round: what the user manager does to the accounts shows in
// an open grant manager.
TEST_F(GrantManagerTest, AccountsEditedAddedAndDeletedInTheUserManagerShowHere) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  MainEntryPoints().UserManager(Registration);
  Process();
  auto *manager =
      qobject_cast<TfmUserManager *>(FindFormOfClass(&TfmUserManager::staticMetaObject));
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->IsHostActive()) << S(Shown());
  auto focus = [&](const QString &name) {
    for (int i = 0; i < manager->tlList()->Count(); ++i) {
      TTreeListNode *n = manager->tlList()->Items(i);
      if (n->Texts(0) == name && n->Texts(1) == QLatin1String("%")) {
        manager->tlList()->SetFocusedNode(n);
        return true;
      }
    }
    return false;
  };
  auto listedHere = [&](const QString &name) {
    for (int i = 0; i < w->tlUsers()->Count(); ++i)
      if (w->tlUsers()->Items(i)->Texts(0) == name)
        return true;
    return false;
  };
  const QString added = UserName("umadd");
  // Answers the user dialog: the name typed (none: kept) and PROCESS ticked.
  auto answer = [&](const QString &name) {
    Dialogs.Special = [this, name](QDialog *dialog) {
      auto *user = qobject_cast<TfmNewUser *>(dialog);
      if (!user)
        return false;
      QMetaObject::invokeMethod(
          dialog,
          [user, name] {
            if (!name.isEmpty())
              user->edName()->setText(name);
            user->PrivilegesFm()->PrivilegeBox(myprProcess)->setChecked(true);
            user->done(mrOk);
          },
          Qt::QueuedConnection);
      return true;
    };
  };
  struct Case {
    const char *what;
    std::function<void()> command;
    std::function<bool()> shown;
  };
  const Case cases[] = {
      {"the selected account edited",
       [&] {
         ASSERT_TRUE(focus(User));
         answer(QString());
         manager->aEdit()->trigger();
       },
       [&] {
         QCheckBox *box = w->GlobalPrivilegesFm()->PrivilegeBox(myprProcess);
         return w->UserNamePart() == User && box && box->isChecked();
       }},
      {"an account added",
       [&] {
         answer(added);
         manager->aAdd()->trigger();
       },
       [&] { return listedHere(added); }},
      {"that account deleted",
       [&] {
         ASSERT_TRUE(focus(added));
         Dialogs.Answers = {mrYes};
         manager->aDelete()->trigger();
       },
       [&] { return !listedHere(added); }},
  };
  for (const Case &c : cases) {
    c.command();
    Process();
    Dialogs.Special = nullptr;
    EXPECT_TRUE(tessaly::test::WaitUntil(c.shown)) << c.what << "\n" << S(Shown());
  }
  EXPECT_TRUE(GrantsText().contains("GRANT PROCESS ON *.* TO " + Shown_)) << S(GrantsText());
  EXPECT_EQ(Client("SELECT COUNT(*) FROM mysql.user WHERE User = '" + added + "'"), "0");
}

TEST_F(GrantManagerTest, OpenedOnTheCurrentDatabaseItConnectsToIt) {
  // The database of the active window is the current one, as in the
  // main window when its Grant Manager command opens the window for it.
  struct TRestore {
    decltype(ShellHooks().CurrentDatabase) Saved = ShellHooks().CurrentDatabase;
    ~TRestore() { ShellHooks().CurrentDatabase = Saved; }
  } restore;
  TMyDatabase *current = Registration;
  ShellHooks().CurrentDatabase = [current] { return static_cast<TManagerDatabase *>(current); };
  MainEntryPoints().GrantManager(Registration);
  Process();
  TfmGrantManager *w = TfmGrantManager::Instance();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->ManagerDatabase(), nullptr);
  EXPECT_EQ(w->ManagerDatabase()->Alias(), Registration->Alias());
  EXPECT_TRUE(w->GrantHost()->Active()) << S(Shown());
  ASSERT_TRUE(w->SelectUser(User, "%"));
  Process();
  EXPECT_EQ(Cell(w, "t1", myprSelect), 2);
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

// A host or a database chosen in the window's list connects the window's
// copy of it and then the window's own host; a server that takes the
// connection and never answers is waited for off the window's thread under
// the waiting panel: the window runs its events, the error shows at the
// connect timeout as before, and Cancel ends the wait at once. A copy that
// did not connect leaves nothing chosen; the window's host that did not
// leaves the choice with empty lists. The real server then connects both.
TEST_F(GrantManagerTest, AChoiceInTheHostOrDatabaseListWaitsForASilentServerOffTheWindowsThread) {
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  w->show();
  struct TCase {
    const char *Name;
    bool Database;
    int Relayed; // connections passed on to the server after the registration's own
    bool Cancel;
  };
  const TCase cases[] = {
      {"the host's copy keeps silent", false, 0, false},
      {"the host's copy is cancelled", false, 0, true},
      {"the window's host keeps silent", false, 1, false},
      {"the window's host is cancelled", false, 1, true},
      {"the database's copy keeps silent", true, 0, false},
      {"the database's copy is cancelled", true, 0, true},
      {"the window's host of the database is cancelled", true, 1, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    ASSERT_GT(relay.Port(), 0);
    TMyDatabase *db = Register(QString::fromLatin1(c.Name), Scratch->Name());
    db->SetHost(QStringLiteral("127.0.0.1"));
    db->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    db->SetConnectTimeout(c.Cancel ? 20 : 1);
    if (c.Database) {
      ASSERT_TRUE(db->Connect()) << S(Shown());
    }
    relay.SetRelayed(c.Relayed);

    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w->window(), [&] { return c.Cancel && relay.Silent() > 0; });
    ChooseInTheList(w, c.Database ? db->Alias() : GetDatabaseHostDisplayName(db));
    Process();
    watch.Stop();
    Dialogs.Install();

    EXPECT_GT(relay.Silent(), 0);
    watch.ExpectTheWait(c.Cancel, QStringLiteral("Connecting to "), QStringLiteral("handshake"));
    EXPECT_TRUE(watch.Caption.contains(QStringLiteral("127.0.0.1:%1").arg(relay.Port())))
        << S(watch.Caption);
    EXPECT_FALSE(w->GrantHost()->Active());
    EXPECT_EQ(w->Rows().Count(), 0);
    if (c.Relayed == 0) {
      EXPECT_EQ(w->ManagerHost(), nullptr);
      EXPECT_EQ(w->ManagerDatabase(), nullptr);
      EXPECT_EQ(w->btvConnect()->Text(), QStringLiteral("(Select Host or Database)"));
    } else if (c.Database) {
      ASSERT_NE(w->ManagerDatabase(), nullptr);
      EXPECT_EQ(w->ManagerDatabase()->Alias(), db->Alias());
    } else {
      EXPECT_NE(w->ManagerHost(), nullptr);
    }
    if (c.Cancel) {
      relay.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
    if (db->Active())
      db->Disconnect();
  }
  // The real server: its host, then the registration's database.
  ChooseInTheList(w, HostCaption());
  Process();
  ASSERT_NE(w->ManagerHost(), nullptr) << S(Shown());
  EXPECT_TRUE(w->GrantHost()->Active()) << S(Shown());
  ASSERT_TRUE(w->SelectUser(User, "%"));
  Process();
  EXPECT_GE(Row(w, Scratch->Name()), 0);
  ChooseInTheList(w, Registration->Alias());
  Process();
  ASSERT_NE(w->ManagerDatabase(), nullptr) << S(Shown());
  EXPECT_EQ(w->ManagerDatabase()->Alias(), Registration->Alias());
  EXPECT_TRUE(w->GrantHost()->Active()) << S(Shown());
  ASSERT_TRUE(w->SelectUser(User, "%"));
  Process();
  EXPECT_EQ(Cell(w, "t1", myprSelect), 2);
  EXPECT_EQ(S(Shown()), "");
}

} // namespace

namespace {

// An account whose name holds a quote, "@", "%" and a backslash, on a host
// pattern, given rights on a table, a column and a procedure whose names
// hold a backquote and a quote: each command reaches the server for exactly
// those objects.
TEST_F(GrantManagerTest, AwkwardAccountAndObjectNamesAreGrantedAndRevokedAsNamed) {
  for (const char *sql : {"CREATE TABLE `we``ird'tb` (`c``ol'x` INT, b INT)",
                          "CREATE PROCEDURE `pr``o'c`() SELECT 1"})
    ASSERT_EQ(S(Scratch->Exec(QLatin1String(sql))), "") << sql;
  const QString name = User + QStringLiteral("_q'@%\\x"), host = QStringLiteral("10.%");
  Accounts << Account(name, host);
  Exec("CREATE USER " + Account(name, host));
  MainEntryPoints().GrantManager(Registration);
  Process();
  TfmGrantManager *w = TfmGrantManager::Instance();
  ASSERT_NE(w, nullptr);
  w->resize(1000, 700);
  ASSERT_TRUE(w->SelectUser(name, host)) << S(Shown());
  Process();
  const QString to = QStringLiteral(" TO `%1`@`%2`").arg(name, host);
  const QString table = Db + QStringLiteral(".`we``ird'tb`");
  QMenu *menu = w->findChild<QMenu *>(QStringLiteral("pmColPrivs"));
  ASSERT_NE(menu, nullptr);
  auto column = [&](const char *action) {
    Focus(w, "we`ird'tb", myprSelect);
    int row = -1;
    for (int i = 0; i < w->ColumnModel()->Rows().size(); ++i)
      if (w->ColumnModel()->Rows()[i].Name == QStringLiteral("c`ol'x"))
        row = i;
    ASSERT_GE(row, 0);
    w->FocusColumnGridCell(row, 2); // UPDATE
    Q_EMIT menu->aboutToShow();
    QAction *a = w->Action(QLatin1String(action));
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
    Process();
  };
  const struct {
    const char *Step;
    std::function<void()> Do;
    QStringList Held; // SHOW GRANTS afterwards, beside USAGE
  } steps[] = {
      {"grant",
       [&] { Focus(w, "we`ird'tb", myprSelect), Run(w, "aGrant"); },
       {"GRANT SELECT ON " + table + to}},
      {"with grant option",
       [&] { Focus(w, "we`ird'tb", myprSelect), w->ChooseCellValue(2); },
       {"GRANT SELECT ON " + table + to + " WITH GRANT OPTION"}},
      {"procedure",
       [&] { Focus(w, "pr`o'c", myprExecute), Run(w, "aGrant"); },
       {"GRANT EXECUTE ON PROCEDURE " + Db + ".`pr``o'c`" + to,
        "GRANT SELECT ON " + table + to + " WITH GRANT OPTION"}},
      {"column",
       [&] { column("aColGrant"); },
       {"GRANT EXECUTE ON PROCEDURE " + Db + ".`pr``o'c`" + to,
        "GRANT SELECT, UPDATE (`c``ol'x`) ON " + table + to + " WITH GRANT OPTION"}},
      {"column revoked",
       [&] { column("aColRevokeAll"); },
       {"GRANT EXECUTE ON PROCEDURE " + Db + ".`pr``o'c`" + to,
        "GRANT SELECT ON " + table + to + " WITH GRANT OPTION"}},
      {"revoke all",
       [&] { Focus(w, "we`ird'tb", myprSelect), Run(w, "aRevokeAll"); },
       {"GRANT EXECUTE ON PROCEDURE " + Db + ".`pr``o'c`" + to}},
  };
  for (const auto &step : steps) {
    step.Do();
    QStringList held = Grants(Account(name, host));
    held.removeAll("GRANT USAGE ON *.*" + to);
    EXPECT_EQ(S(held.join('\n')), S(step.Held.join('\n'))) << step.Step;
  }
  EXPECT_EQ(S(Shown()), "");
}

// An account whose name or host the list of accounts cuts shows the whole
// text as a tooltip where the mouse rests; a cell that shows it all has none.
TEST_F(GrantManagerTest, ACutAccountInTheListShowsWholeInItsTooltip) {
  const QString name = User + QStringLiteral("_with_a_name_longer_than_its_column"),
                host = QStringLiteral("2001:db8:85a3::8a2e:370:7334");
  Accounts << Account(name, host);
  Exec("CREATE USER " + Account(name, host));
  TfmGrantManager *w = Open();
  ASSERT_NE(w, nullptr);
  TTreeList *list = w->tlUsers();
  ASSERT_TRUE(list->isVisible());
  TTreeListNode *cut = list->FindNodeByText(name), *whole = list->FindNodeByText(User);
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(whole, nullptr);
  const struct {
    TTreeListNode *Node;
    int Column;
    QString Tip; // empty: no tooltip
  } cases[] = {{cut, 0, name}, {cut, 1, host}, {whole, 1, QString()}};
  for (const auto &c : cases) {
    SCOPED_TRACE(S(c.Node->Texts(c.Column)));
    list->scrollTo(list->Model()->IndexOf(c.Node, c.Column));
    const QRect cell = list->visualRect(list->Model()->IndexOf(c.Node, c.Column));
    ASSERT_TRUE(list->viewport()->rect().contains(cell.center()));
    // The tooltip of the case before fades out first.
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &hover);
    Process();
    if (c.Tip.isEmpty()) {
      EXPECT_FALSE(QToolTip::isVisible()) << S(QToolTip::text());
    } else {
      EXPECT_TRUE(QToolTip::isVisible());
      EXPECT_EQ(S(QToolTip::text()), S(c.Tip));
      Shots(w, "grant-manager-account-tooltip");
    }
  }
  QToolTip::hideText();
}

} // namespace
