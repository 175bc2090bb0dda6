// The grant manager's rules and the account dialogs' rules without a server:
// the grid's columns, the row kinds, the cell states read from grant lines,
// the commands offered, the extracted script and the dialog checks.

#include "admin/GrantManagerRules.h"
#include "admin/UserDialogRules.h"
#include "metadata/MySQLMetaDatabase.h"
#include "sqllang/SqlTextRoutines.h"

#include <gtest/gtest.h>

namespace {

// gtest prints a std::string as readable text in a failure message, so QString results are
// compared through this.
std::string S(const QString &s) {
  return s.toStdString();
}

QStringList Captions(const QList<TGrantColumn> &columns) {
  QStringList result;
  for (const TGrantColumn &c : columns)
    result << c.Caption;
  return result;
}

TMySqlSupportedFeaturesPtr MariaDB() {
  return CreateMySqlSupportedFeatures(TMyServerType::mystMariaDB, 101106);
}

// Each expected string fixes both which columns appear and their order, because the captions are
// joined in the order the list returns them.
TEST(GrantManagerRules, AHostShowsTheHostColumnsAndADatabasePutsTriggerAfterShowView) {
  const struct {
    TMySqlSupportedFeaturesPtr Features;
    bool Host;
    const char *Expected;
  } cases[] = {
      {MariaDB(), true,
       "SEL INS UPD DEL CRT DROP REF IND ALT TMP LOCK CRT_VIEW SHOW_VIEW CRT_ROUTINE ALT_ROUTINE "
       "EXEC EVENT TRIGGER"},
      {MariaDB(), false,
       "SEL INS UPD DEL CRT DROP REF IND ALT CRT_VIEW SHOW_VIEW TRIGGER ALT_ROUTINE EXEC"},
      // A server before views, routines and triggers.
      {CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 40100), true,
       "SEL INS UPD DEL CRT DROP REF IND ALT TMP LOCK"},
      {CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 40100), false,
       "SEL INS UPD DEL CRT DROP REF IND ALT"},
  };
  for (const auto &c : cases) {
    QStringList captions = Captions(ObjectGrantColumns(c.Host, *c.Features));
    // A caption may hold a space itself, and the space also separates captions in the joined text.
    // "CRT VIEW" becomes "CRT_VIEW" so that it can't pass for two columns.
    for (QString &caption : captions)
      caption.replace(u' ', u'_');
    EXPECT_EQ(S(captions.join(u' ')), c.Expected) << c.Host;
  }
  EXPECT_EQ(S(Captions(ColumnGrantColumns()).join(u' ')), "SEL INS UPD REF");
}

TEST(GrantManagerRules, RowKindsMapToGrantObjectsAndFunctionsNeedTheObjectKeyword) {
  // The cases below keep only references to these feature sets, so both pointers must stay alive
  // until the loop has finished.
  const auto modern = MariaDB();
  const auto noKeyword = CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 50005);
  const struct {
    int Kind;
    const IMySqlSupportedFeatures &Features;
    TMyDBObject Expected;
  } cases[] = {{grkDatabase, *modern, mydboDatabase}, {1, *modern, mydboDatabase},
               {grkTable, *modern, mydboTable},       {grkView, *modern, mydboTable},
               {4, *modern, mydboField},              {grkProcedure, *modern, mydboProcedure},
               {grkFunction, *modern, mydboFunction}, {grkFunction, *noKeyword, mydboProcedure}};
  for (const auto &c : cases)
    EXPECT_EQ(ImageIndexToMyDBObj(c.Kind, c.Features), c.Expected) << c.Kind;
  // A kind outside the known ones must throw. If the call returned instead, the catch block would
  // be skipped and the test would pass without checking anything, hence the explicit failure after
  // it.
  try {
    ImageIndexToMyDBObj(99, *modern);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(S(e.Message()), "Internal error in function ImageIndexToMyDBObj");
  }
}

// An account of an unconnected host with grants read from SHOW GRANTS lines.
class GrantRowsTest : public ::testing::Test {
protected:
  // The order matters: the grant lines are parsed into User, the target and its rows are set up,
  // and only then can LoadPrivileges match the two.
  void SetUp() override {
    for (const char *line : {
             "GRANT USAGE ON *.* TO 'u'@'%'",
             "GRANT SELECT, INSERT ON `d`.`t1` TO 'u'@'%' WITH GRANT OPTION",
             "GRANT UPDATE (`a`), DELETE ON `d`.`t2` TO 'u'@'%'",
             "GRANT SELECT ON `d`.`v1` TO 'u'@'%'",
             "GRANT EXECUTE ON FUNCTION `d`.`f1` TO 'u'@'%'",
             "GRANT EXECUTE, ALTER ROUTINE ON PROCEDURE `d`.`p1` TO 'u'@'%'",
             "GRANT CREATE ON `d`.* TO 'u'@'%'",
         })
      ASSERT_TRUE(User.Grants().AddGrantLine(QLatin1String(line))) << line;
    Rows.SetTarget(false, "d", MariaDB());
    // The order of insertion gives the row numbers used in the tests: t1 is 0, t2 is 1, p1 is 2,
    // f1 is 3 and v1 is 4.
    for (const auto &[name, kind] : QList<QPair<QString, int>>{{"t1", grkTable},
                                                               {"t2", grkTable},
                                                               {"p1", grkProcedure},
                                                               {"f1", grkFunction},
                                                               {"v1", grkView}})
      Rows.AddRow(name, kind);
    // Fills the cells of the rows present now. A test that adds rows or changes the target
    // afterwards calls it again.
    Rows.LoadPrivileges(&User);
  }
  // value() gives 0 for an index that isn't there, so a privilege without a column reads like a
  // revoked cell. Use IsEditable to tell whether a cell applies to its row.
  int Cell(int row, TMyPrivilege p) const { return Rows.Row(row).Cells.value(Rows.ColumnOf(p)); }

  // Declared before User, which takes its address: members are built in this order and destroyed
  // in reverse, so the host outlives the account.
  TMyHost Host;
  TMyUser User{&Host, "u", "%", false};
  TGrantRows Rows;
};

// WITH GRANT OPTION belongs to the whole grant, so both SELECT and INSERT on t1 read as granted
// with option. UPDATE on t2 is held for column a alone and gives gcsColumnGrants, while DELETE in
// the same line is a plain table grant.
TEST_F(GrantRowsTest, CellStatesComeFromTheObjectGrantAndItsColumnGrants) {
  const struct {
    int Row;
    TMyPrivilege Privilege;
    int State;
  } cases[] = {
      {0, myprSelect, gcsGrantedWithOption}, {0, myprInsert, gcsGrantedWithOption},
      {0, myprUpdate, gcsRevoked},           {1, myprDelete, gcsGranted},
      {1, myprUpdate, gcsColumnGrants},      {1, myprSelect, gcsRevoked},
      {2, myprExecute, gcsGranted},          {2, myprAlterRoutine, gcsGranted},
      {3, myprExecute, gcsGranted},          {4, myprSelect, gcsGranted},
      // The database grant is not an object's.
      {0, myprCreate, gcsRevoked},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Cell(c.Row, c.Privilege), c.State) << S(Rows.Row(c.Row).Name) << " " << c.Privilege;
  // A table takes no EXECUTE, a routine no SELECT.
  EXPECT_FALSE(Rows.IsEditable(0, Rows.ColumnOf(myprExecute)));
  EXPECT_FALSE(Rows.IsEditable(2, Rows.ColumnOf(myprSelect)));
  EXPECT_TRUE(Rows.IsEditable(4, Rows.ColumnOf(myprSelect)));
  EXPECT_TRUE(Rows.Row(1).Granted());
}

TEST_F(GrantRowsTest, TheFilterHidesUngrantedRowsAndNamesWithoutThePrefix) {
  // Becomes row 5. No grant line names it, so the "granted only" filter drops it while the prefix
  // filter keeps it.
  Rows.AddRow("t3", grkTable);
  Rows.LoadPrivileges(&User);
  Rows.SetFilter(true, QString());
  EXPECT_EQ(Rows.ShownRows(), (QList<int>{0, 1, 2, 3, 4}));
  // The prefix is matched without regard to case: "T" finds t1, t2 and t3. ShownRows returns
  // indexes into the full row list, hence 0, 1, 5 and not 0, 1, 2.
  Rows.SetFilter(false, "T");
  EXPECT_EQ(Rows.ShownRows(), (QList<int>{0, 1, 5}));
}

TEST_F(GrantRowsTest, CommandsAreOfferedByTheFocusedCellRowAndColumn) {
  const int sel = Rows.ColumnOf(myprSelect), upd = Rows.ColumnOf(myprUpdate);
  // t1: SELECT with option; UPDATE revoked.
  auto e = Rows.Enabled(0, sel);
  // The cell is already granted, so only taking back is offered for it, while the commands for the
  // whole row stay available in both directions.
  EXPECT_FALSE(e.Grant);
  EXPECT_TRUE(e.Revoke);
  EXPECT_TRUE(e.RevokeGO);
  EXPECT_TRUE(e.GrantAll);
  EXPECT_TRUE(e.RevokeAll);
  e = Rows.Enabled(0, upd);
  EXPECT_TRUE(e.Grant);
  EXPECT_TRUE(e.GrantGO);
  // SELECT is 0 on t2, 2 on t1, 1 on v1; routines take no SELECT.
  EXPECT_TRUE(e.AllOnAll);
  e = Rows.Enabled(1, sel);
  EXPECT_TRUE(e.GrantOnAll);
  EXPECT_TRUE(e.GrantOnAllWithGO);
  EXPECT_TRUE(e.RevokeOnAll);
  // A routine row focused on SELECT: nothing for that cell.
  e = Rows.Enabled(2, sel);
  EXPECT_FALSE(e.Grant);
  EXPECT_FALSE(e.Revoke);
  EXPECT_FALSE(e.RevokeGO);
  // Nothing shown: nothing on all rows.
  Rows.SetFilter(false, "zz");
  // Row -1 stands for no focused row, which is what a filter without matches leaves.
  e = Rows.Enabled(-1, sel);
  EXPECT_FALSE(e.AllOnAll);
  EXPECT_FALSE(e.GrantOnAll);
}

TEST_F(GrantRowsTest, EditsRecordGrantsAndRevokesOnTheRowsTarget) {
  // "Granted" chosen on a state-2 cell grants again and keeps GRANT OPTION.
  EXPECT_TRUE(Rows.ChooseCellValue(&User, 0, Rows.ColumnOf(myprSelect), gcsGranted));
  // "Has grants for columns" describes a state that only column grants produce, so choosing it is
  // refused and records nothing.
  EXPECT_FALSE(Rows.ChooseCellValue(&User, 0, Rows.ColumnOf(myprSelect), gcsColumnGrants));
  // The last argument grants when true and revokes when false. The one before it extends the
  // change to the whole row, for which the column is passed as -1, as in the call for v1.
  EXPECT_TRUE(Rows.ChangeRowPrivilege(&User, 1, Rows.ColumnOf(myprSelect), false, true));
  // Revoke All on the view revokes GRANT OPTION too.
  EXPECT_TRUE(Rows.ChangeRowPrivilege(&User, 4, -1, true, false));
  // The edits above only changed the grants held in User; the script is the SQL that would carry
  // them to a server.
  const QString script = User.Grants().GetChangeScript();
  EXPECT_TRUE(script.contains("GRANT SELECT ON d.t2 TO 'u'@'%';")) << S(script);
  // Granted again: the server keeps GRANT OPTION, nothing to send.
  EXPECT_FALSE(script.contains("t1")) << S(script);
  // SELECT is the one privilege v1 holds, so Revoke All comes out as a revoke of just that.
  EXPECT_TRUE(script.contains("REVOKE SELECT ON d.v1 FROM 'u'@'%';")) << S(script);
  EXPECT_TRUE(script.trimmed().endsWith("FLUSH PRIVILEGES;")) << S(script);
}

TEST_F(GrantRowsTest, TheCommandsOnAllRowsSkipHiddenRowsAndRowsInTheTargetState) {
  Rows.SetFilter(false, "t");
  // SELECT: t1 is 2 (already granted), t2 is 0; v1 is hidden.
  EXPECT_TRUE(Rows.ChangeOnAll(&User, Rows.ColumnOf(myprSelect), true, false));
  QString script = User.Grants().GetChangeScript();
  EXPECT_TRUE(script.contains("GRANT SELECT ON d.t2 TO 'u'@'%';")) << S(script);
  EXPECT_FALSE(script.contains("v1")) << S(script);
  // Every shown row is in the target state already: nothing to do.
  Rows.SetFilter(false, "t1");
  // t1 has SELECT with grant option already, and its UPDATE is already revoked, so both calls
  // return false.
  EXPECT_FALSE(Rows.ChangeOnAll(&User, Rows.ColumnOf(myprSelect), true, true));
  EXPECT_FALSE(Rows.ChangeOnAll(&User, Rows.ColumnOf(myprUpdate), false, false));
}

TEST_F(GrantRowsTest, AHostTargetGrantsOnTheRowsDatabase) {
  Rows.SetTarget(true, QString(), MariaDB());
  Rows.AddRow("d", grkDatabase);
  Rows.AddRow("a", grkDatabase);
  // After sorting, "a" is row 0 and "d" is row 1. Loading comes afterwards and the checks below
  // use the sorted numbers.
  Rows.Sort();
  EXPECT_EQ(S(Rows.Row(0).Name), "a");
  Rows.LoadPrivileges(&User);
  // The CREATE grant on d.* that no object row showed belongs to the database's own row here.
  EXPECT_EQ(Rows.Row(1).Cells.value(Rows.ColumnOf(myprCreate)), gcsGranted);
  EXPECT_TRUE(Rows.IsEditable(1, Rows.ColumnOf(myprEvent)));
  QString db, object;
  // For a database row the database is the whole target, so the object name comes back empty.
  Rows.RowTarget(1, db, object);
  EXPECT_EQ(S(db), "d");
  EXPECT_TRUE(object.isEmpty());
}

TEST_F(GrantRowsTest, ExtractionHasTheHeaderLineAndCrLfBeforeTheGrants) {
  const QString text = ExtractUserGrants(&User);
  EXPECT_TRUE(text.startsWith("# Grant privileges for user 'u'@'%'\r\nGRANT ")) << S(text);
  // The line break inside a statement may be CRLF or LF; only the one after the header line is
  // fixed.
  EXPECT_TRUE(text.contains("GRANT SELECT, INSERT ON d.t1 TO 'u'@'%'\r\nWITH GRANT OPTION;") ||
              text.contains("GRANT SELECT, INSERT ON d.t1 TO 'u'@'%'\nWITH GRANT OPTION;"))
      << S(text);
}

TEST(UserDialogRules, BoxesOnlyForListedPrivilegesNeverGrantOptionProxyUsageOrDynamicOnes) {
  // EVENT is listed before SHUTDOWN here but comes after it in the expected boxes: the order of
  // the boxes does not follow the order of the input.
  const QList<TMyPrivilege> listed = {myprSelect,   myprGrant,       myprProxy,
                                      myprUsage,    myprEvent,       myprConnectionAdmin,
                                      myprShutdown, myprCreateRole};
  EXPECT_EQ(GlobalPrivilegeBoxes(listed),
            (QList<TMyPrivilege>{myprSelect, myprShutdown, myprEvent, myprCreateRole}));
  EXPECT_TRUE(GlobalPrivilegeBoxes({}).isEmpty());
  // With 0 of 0 the checked count equals the total, yet the state must be unchecked: an empty set
  // of boxes does not mean all privileges.
  const struct {
    int Checked, Total;
    Qt::CheckState State;
  } all[] = {{0, 0, Qt::Unchecked},
             {0, 5, Qt::Unchecked},
             {5, 5, Qt::Checked},
             {4, 5, Qt::PartiallyChecked}};
  for (const auto &c : all)
    EXPECT_EQ(AllPrivilegesState(c.Checked, c.Total), c.State) << c.Checked << "/" << c.Total;
}

TEST(UserDialogRules, OkIsRefusedForAMismatchedConfirmationAndAnExistingAccount) {
  TMyHost host;
  TMyUsers users(&host);
  TMyUser *fresh = users.Add();
  fresh->SetName("old");
  fresh->SetHost("%");
  TUserDialogValues v;
  // The spaces around name and host are ignored when looking for an existing account, so this is
  // 'old'@'%'.
  v.Name = " old ";
  v.Host = "% ";
  v.Password = "a";
  v.PasswordConfirm = "b";
  // Both faults are present at this point, a wrong confirmation and a taken name. The password
  // message wins, so that check runs first.
  EXPECT_EQ(S(CheckUserDialog(v, false, &users)), "Password confirmation doesn't match password!");
  v.PasswordConfirm = "a";
  EXPECT_EQ(S(CheckUserDialog(v, false, &users)), "User 'old'@'%' already exists!");
  // Editing that account is fine.
  EXPECT_EQ(S(CheckUserDialog(v, true, &users)), "");
  // An empty message means the dialog may close with OK.
  v.Name = "new";
  EXPECT_EQ(S(CheckUserDialog(v, false, &users)), "");
}

TEST(UserDialogRules, TheOldPasswordUpdateSendsOneSingleQuotedLiteralForTheSessionsMode) {
  // The password itself is a'b\c"d, seven characters, with one of each character that quoting has
  // to consider.
  const QString password = QStringLiteral("a'b\\c\"d");
  EXPECT_EQ(S(SetOldAuthPasswordSql(password, emBackslashEscapes)),
            "SET PASSWORD = PASSWORD('a''b\\\\c\\\"d')");
  // Without backslash escapes a backslash is an ordinary character, so doubling it would set a
  // different password. Only the single quote is doubled in this mode.
  EXPECT_EQ(S(SetOldAuthPasswordSql(password, emNoBackslashEscapes)),
            "SET PASSWORD = PASSWORD('a''b\\c\"d')");
}

} // namespace
