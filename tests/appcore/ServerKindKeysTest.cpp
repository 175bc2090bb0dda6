// Where the server kind keeps things: key paths, words of object kinds,
// stored query paths, default folders, and the desktop restore over the
// remembered windows of a database.

#include "appcore/CoreFunx.h"
#include "appcore/DesktopOpenRoutines.h"
#include "appcore/MyServer.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/registry/Registry.h"

#include "tests/support/SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The expected paths are built on this root. Its leading backslash is part of what the getters
// return.
const QString AppKey = QStringLiteral("\\Software\\Vantix\\Tessaly");

class ServerKindKeys : public ::testing::Test {
protected:
  void SetUp() override {
    // Runs before the server kind is created; that is why Kind is a pointer filled here, not a
    // plain member.
    EnsureTestAppConsts();
    Kind = std::make_unique<TMyServer>();
    // Holds both characters that are rewritten in key names, so a path that skipped the escaping
    // would show.
    DB.SetAlias(QStringLiteral("a\\b#c"));
  }
  // The routines are global and their lambdas hold references to a test's local variables, so they
  // must not outlive the test.
  void TearDown() override { DesktopOpenRoutines() = TDesktopOpenRoutines(); }

  // Declared first, so it is set up before the other members and released after them.
  TRegistryFileScope FRegistry;
  std::unique_ptr<TMyServer> Kind;
  TMyDatabase DB;
};

TEST_F(ServerKindKeys, KeyPathsBelowTheApplicationKey) {
  const QString forms = AppKey + "\\Forms";
  const std::pair<QString, QString> keys[] = {
      {Kind->GetMRUKey(), AppKey + "\\MRU"},
      {Kind->GetFormsKey(), forms},
      {Kind->GetDBFormsKey(), forms + "\\DBForms"},
      {Kind->GetToolFormsKey(), forms + "\\Tools"},
      {Kind->GetCommonNavBarsKey(), forms + "\\CommonNavBars"},
      {Kind->GetDataPrnKey(), forms + "\\Tools\\PrintData"},
      {Kind->GetRepositoryKey(), AppKey + "\\Repository"},
      {Kind->GetFavoriteObjectsKey(), AppKey + "\\Projects"},
      {Kind->GetPluginsKey(), AppKey + "\\Plugins"},
      {Kind->GetExportDataKey(), AppKey + "\\Preferences\\ExportData"},
      {Kind->GetImportDataKey(), AppKey + "\\Preferences\\ImportData"},
      {Kind->GetKeyMappingKey(), AppKey + "\\KeyMapping"},
      {Kind->GetCommonBarsKey(), forms + "\\CommonBars_5"},
      {Kind->GetFavoritesKey(), AppKey + "\\Favorites"},
      {Kind->GetFavoritesKey2(), AppKey + "\\Favorites2"},
      {Kind->GetSSHKey(), AppKey + "\\SSH"},
      {Kind->GetHostFormsKey(), forms + "\\HostForms"},
      {Kind->GetNavBarKey(1), forms + "\\CommonNavBars\\Tables"},
  };
  for (const auto &[got, expected] : keys)
    EXPECT_EQ(got, expected);
  TBaseServer base;
  // The "_5" ending comes from the MySQL kind; the base class uses the plain name.
  EXPECT_EQ(base.GetCommonBarsKey(), forms + "\\CommonBars");
}

TEST_F(ServerKindKeys, AliasIsEscapedInEveryKeyOfTheDatabase) {
  // A backslash would start a new key level, so it becomes # and its hex code, 5C. The # itself is
  // doubled so that the way back is unambiguous: a\b#c turns into a#5Cb##c.
  const QString db = AppKey + "\\Forms\\DBForms\\a#5Cb##c";
  EXPECT_EQ(Kind->GetQueryPath(&DB, "x", false), db + "\\SQLEditor\\Queries");
  EXPECT_EQ(Kind->GetQueryPath2(&DB, "x", false), db + "\\SQLEditor\\Queries2");
  EXPECT_EQ(Kind->GetQueryPath3(&DB, "x", false), db + "\\SQLEditor\\Queries3");
  EXPECT_EQ(Kind->GetFormKeySectionByObjType(&DB, 30), "a#5Cb##c\\Views");
  // An object code without a section gives an empty string, not the alias alone.
  EXPECT_EQ(Kind->GetFormKeySectionByObjType(&DB, 4), "");
  EXPECT_EQ(UnescapeRegKeyName("a#5Cb##c"), "a\\b#c");
}

TEST_F(ServerKindKeys, CommonQueryPaths) {
  const QString tools = AppKey + "\\Forms\\Tools";
  EXPECT_EQ(Kind->GetQueryPath(&DB, "", true), tools + "\\SQLEditor\\Queries");
  // The MySQL kind keeps its second list of common queries under a key of its own. The base class
  // stays with Queries2 and needs no database for it.
  EXPECT_EQ(Kind->GetQueryPath2(&DB, "", true), tools + "\\SameQueries");
  EXPECT_EQ(Kind->GetQueryPath3(&DB, "", true), tools + "\\SQLEditor\\Queries3");
  TBaseServer base;
  EXPECT_EQ(base.GetQueryPath2(nullptr, "", true), tools + "\\SQLEditor\\Queries2");
}

TEST_F(ServerKindKeys, RegistryWordsOfObjectKinds) {
  // The table mixes ordinary codes with two that have no word, 24 and -1, and those give an empty
  // string.
  const std::pair<int, const char *> words[] = {{0, "Databases"},
                                                {1, "Tables"},
                                                {29, "Favorite Objects"},
                                                {39, "Triggers"},
                                                {43, "TableSpaces"},
                                                {111, "FavoriteQueries"},
                                                {160, "FederatedServers"},
                                                {169, "LogFileGroups"},
                                                {175, "Collations"},
                                                {1001, "Grid"},
                                                {24, ""},
                                                {-1, ""}};
  for (const auto &[code, word] : words)
    EXPECT_EQ(Kind->GetObjString(code), word) << code;
  TBaseServer base;
  // Code 160 has a word in the MySQL kind but none in the base class.
  EXPECT_EQ(base.GetObjString(160), "");
}

TEST_F(ServerKindKeys, DefaultFoldersReplaceCharactersFileNamesCannotHold) {
  TMyDatabase db;
  // Eleven characters stand between a and b, and each becomes one underscore, so different aliases
  // can end up with the same folder name.
  db.SetAlias(QStringLiteral("a\"*/:<>?[]\\|b"));
  db.setProperty("MetaLog", true);
  // A folder that is already set must survive; the ones left empty get a default.
  db.setProperty("ExportDir", QStringLiteral("/kept/"));
  Kind->SaveDBPaths(&db);
  QString personal = GetPersonalFolder();
  // The personal folder may come with or without a closing slash, and the expected paths need
  // exactly one.
  if (!personal.endsWith('/'))
    personal += '/';
  const QString base = personal + "Kestrum for MySQL/";
  const QString alias = "a___________b";
  EXPECT_EQ(db.property("MetaLogFile").toString(), base + "DDLLog/" + alias + ".log");
  EXPECT_EQ(db.property("SQLLogFile").toString(), ""); // SQLLog is off
  EXPECT_EQ(db.property("ReportDir").toString(), base + "Reports/" + alias + "/");
  EXPECT_EQ(db.property("BackupDir").toString(), base + "Backups/" + alias + "/");
  EXPECT_EQ(db.property("ScriptDir").toString(), base + "Scripts/" + alias + "/");
  EXPECT_EQ(db.property("HTMLDir").toString(), base + "HTMLReports/" + alias + "/");
  EXPECT_EQ(db.property("ExportDir").toString(), "/kept/");
  // A null database is passed over. The report folder asked for next lies under a different parent
  // than the Reports folder filled in above.
  Kind->SaveDBPaths(nullptr);
  EXPECT_EQ(Kind->GetDefReportFolder("x:y"), personal + "Tessaly 3/Reports/x_y/");
}

TEST_F(ServerKindKeys, MetaLogOffLeavesTheLogFileEmpty) {
  TMyDatabase db;
  db.SetAlias("x");
  Kind->SaveDBPaths(&db);
  EXPECT_EQ(db.property("MetaLogFile").toString(), "");
}

TEST_F(ServerKindKeys, DesktopRestoreOpensTheRememberedWindowsInOrder) {
  // The entries differ in what decides their fate: VisualDD and closed are inactive, notype32 has
  // no ReportType, and broken holds its flag as text. The others are active and complete.
  ImportRegistryBytes(
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Forms\\DBForms\\a#5Cb##c\\"
      "SQLEditor]\r\n\"IsActive\"=dword:00000001\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Forms\\DBForms\\a#5Cb##c\\"
      "DBTools\\VisualDD]\r\n\"IsActive\"=dword:00000000\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Forms\\DBForms\\a#5Cb##c\\"
      "Reports\\sales31]\r\n\"IsActive\"=dword:00000001\r\n\"ReportType\"=\"31\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Forms\\DBForms\\a#5Cb##c\\"
      "Reports\\notype32]\r\n\"IsActive\"=dword:00000001\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Forms\\DBForms\\a#5Cb##c\\"
      "Tables\\orders]\r\n\"IsActive\"=dword:00000001\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Forms\\DBForms\\a#5Cb##c\\"
      "Tables\\broken]\r\n\"IsActive\"=\"True\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Forms\\DBForms\\a#5Cb##c\\"
      "Tables\\closed]\r\n\"IsActive\"=dword:00000000\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Forms\\DBForms\\a#5Cb##c\\"
      "Views\\v#5C1]\r\n\"IsActive\"=dword:00000001\r\n");
  QStringList opened;
  TDesktopOpenRoutines &routines = DesktopOpenRoutines();
  routines.OpenToolWindow = [&](int kind, TMetaDatabase *) {
    opened << QString("tool %1").arg(kind);
  };
  routines.OpenReport = [&](const QString &name, int type, TMetaDatabase *) {
    opened << QString("report %1 %2").arg(name).arg(type);
  };
  // Editors are looked up by object code: 1 for tables and 30 for views, the same codes that give
  // the key words Tables and Views.
  routines.ShowObjectEditor[1] = [&](const QString &name, TMetaDatabase *) {
    if (name == "broken")
      throw Exception("cannot open");
    opened << "table " + name;
  };
  routines.ShowObjectEditor[30] = [&](const QString &name, TMetaDatabase *) {
    opened << "view " + name;
  };
  int processed = 0;
  routines.ProcessMessages = [&processed] { ++processed; };
  Kind->RestoreDesktop(&DB);
  // The names are turned back from their keys: "sales31" loses the report type at its end, and
  // "v#5C1" becomes v\1. The tool window comes first, then the report, the table and the view.
  EXPECT_EQ(opened, (QStringList{"tool 3", "report sales 31", "table orders", "view v\\1"}));
  EXPECT_GE(processed, 4);
  Kind->RestoreDesktop(nullptr);
}

} // namespace
