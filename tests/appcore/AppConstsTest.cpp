// The application constants: the program's identity, the addresses read
// from the settings, the service sets, template hints and the registration
// preferred for a host.

#include "appcore/MyServer.h"
#include "appcore/MyVantixAppConsts.h"
#include "appcore/RestIniFile.h"
#include "metadata/MySQLMeta.h"

#include "tests/support/SettingsTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test starts with a registry store, a temporary folder and a constants object of its own,
// so no test sees what another stored.
class AppConstsTest : public ::testing::Test {
protected:
  void SetUp() override { FConsts.Init(); }

  // Each call takes a new number, t1.mt, then t2.mt, so one test can write several templates
  // without overwriting any. The file is closed, and with that flushed, when f goes out of scope
  // on return, so a reader gets the whole text. EXPECT_TRUE is used because an ASSERT macro needs
  // a function that returns void.
  QString WriteTemplate(const QByteArray &text) {
    const QString name = FDir.filePath(QStringLiteral("t%1.mt").arg(++FCount));
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return name;
  }

  // Members are built in this order and destroyed in reverse, so the store is in place before the
  // constants exist and outlives them.
  TRegistryFileScope FRegistry;
  QTemporaryDir FDir;
  int FCount = 0;
  TMyVantixAppConsts FConsts;
};

TEST_F(AppConstsTest, IdentityOfTheProgram) {
  TBrindleConsts *brindle = FConsts.Brindle();
  ASSERT_NE(brindle, nullptr);
  EXPECT_EQ(brindle->GetAppFileName(), "Brindle");
  EXPECT_EQ(brindle->GetAppHelpFileName(), "Brindle.chm");
  EXPECT_EQ(brindle->GetAppKeyPath(), "\\Software\\Vantix\\Tessaly");
  EXPECT_EQ(brindle->GetAppName(), "Kestrum for MySQL");
  EXPECT_EQ(brindle->GetProductName(), "Kestrum for MySQL");
  EXPECT_EQ(FConsts.GetDefaultPort(), "3306");
  EXPECT_EQ(FConsts.GetDefaultService(), "");
  EXPECT_TRUE(FConsts.IsSSHTunnelingSupported());
  EXPECT_TRUE(FConsts.IsHTTPTunnelingSupported());
  // The repository and SSH keys are the application key path with "\Repository" and "\SSH" added.
  EXPECT_EQ(FConsts.GetRepositoryKey(), "\\Software\\Vantix\\Tessaly\\Repository");
  EXPECT_EQ(FConsts.GetSSHKey(), "\\Software\\Vantix\\Tessaly\\SSH");
}

TEST_F(AppConstsTest, AddressesComeFromTheSettingsAndAreEmptyWhenNotSet) {
  TBrindleConsts *brindle = FConsts.Brindle();
  EXPECT_EQ(brindle->GetNewsFeedURL(), "");
  EXPECT_EQ(brindle->GetProductEmail(), "");
  EXPECT_EQ(brindle->GetOnLineSqlRefURL(), "");
  // One constants object answers before and after this import, so an address has to be read at the
  // time of the call; a value kept since Init would still be empty below.
  ImportRegistryBytes(
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Addresses]\r\n"
      "\"NewsFeed\"=\"https://news.invalid/feed\"\r\n"
      "\"ProductEmail\"=\" help@mail.invalid \"\r\n"
      "\"FAQ\"=dword:00000005\r\n");
  // The stored feed address comes back with a "?" added, and the direct address is taken from the
  // same NewsFeed value. The mail address loses the blanks around it.
  EXPECT_EQ(brindle->GetNewsFeedURL(), "https://news.invalid/feed?");
  EXPECT_EQ(brindle->GetVantixDirectURL(), "https://news.invalid/feed?");
  EXPECT_EQ(brindle->GetProductEmail(), "help@mail.invalid");
  EXPECT_EQ(brindle->GetFAQURL(), ""); // a value of another type is no address
}

TEST_F(AppConstsTest, ServerKindAnswersTheAddressesOfTheConstants) {
  ImportRegistryBytes(
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Addresses]\r\n"
      "\"OnLineDoc\"=\"https://doc.invalid/\"\r\n");
  TBaseVantixAppConsts *old = GetAppConsts();
  // The server kind is not handed any constants, so the test frees the present ones and creates a
  // set it controls.
  FreeAppConsts(old);
  TMyVantixAppConsts *consts = CreateAppConsts<TMyVantixAppConsts>();
  {
    // The inner block ends the server's life before its constants are freed.
    TMyServer server;
    EXPECT_EQ(server.GetOnLineDocURL(), "https://doc.invalid/");
    EXPECT_EQ(server.GetFAQURL(), "");
    EXPECT_EQ(server.GetAppFileName(), "Brindle");
    EXPECT_EQ(server.GetWelcomStr(true), "Welcome to Kestrum for MySQL");
    EXPECT_EQ(server.GetWelcomStr(false),
              "Welcome to Kestrum for MySQL - an excellent tool to administer your database!");
  }
  FreeAppConsts(consts);
}

// The position of a service is part of what is checked: the table lists them in the order in which
// Services(i) must return them.
TEST_F(AppConstsTest, ServiceSetsInOrderWithTheirTemplateProducts) {
  TBrindleConsts *brindle = FConsts.Brindle();
  const char *expected[][2] = {{"Backup Tables", "MySQLBackupService"},
                               {"Restore Tables", "MySQLRestoreService"},
                               {"Analyze Tables", "MySQLAnalyzeService"},
                               {"Check Tables", "MySQLCheckService"},
                               {"Repair Tables", "MySQLRepairService"},
                               {"Optimize Tables", "MySQLOptimizeService"},
                               {"Truncate Tables", "MySQLTruncateService"},
                               {"Dump Database", "MySQLDumpService"},
                               {"Restore Database Dump", "MySQLRestoreDumpService"},
                               {"Change Table Engine", "MySqlChangeTableEngine"}};
  ASSERT_EQ(brindle->ServiceCount(), 10);
  for (int i = 0; i < 10; ++i) {
    auto *service = dynamic_cast<TMyServiceConsts *>(brindle->Services(i));
    // A service of another class gives null here, and the test stops before it is used.
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetShortAppName(), expected[i][0]);
    EXPECT_EQ(service->GetTemplateProductIdentName(), expected[i][1]);
    EXPECT_EQ(service->GetTemplateGeneralSection(), "#General#");
  }
  // Looking a service up by class must return the very object at its position, here index 3,
  // "Check Tables". The key path of a service ends in its short name.
  EXPECT_EQ(brindle->GetServiceByClass<TMyCheckTablesServiceConsts>(), brindle->Services(3));
  EXPECT_EQ(brindle->GetServiceByClass<TMyRepairTablesServiceConsts>()->GetAppKeyPath(),
            "\\Software\\Vantix\\Tessaly\\Services\\Repair Tables");
}

// The limit is reached at the fifth name, not passed: a section of exactly five names already ends
// in "...", while one of two is listed in full. The same list is used for all three reads, so each
// read must replace what the one before left, and a missing section must empty it.
TEST_F(AppConstsTest, SectionListingsStopAfterFiveNames) {
  const QString file =
      WriteTemplate("[Five]\r\na=1\r\nb=2\r\nc=3\r\nd=4\r\ne=5\r\n[Two]\r\nx=1\r\ny=2\r\n");
  TRestIniFile ini(file);
  TStringList list;
  ini.ReadSection("Five", &list);
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\ne\r\n...\r\n");
  ini.ReadSectionValues("Two", &list);
  EXPECT_EQ(list.Text(), "x=1\r\ny=2\r\n");
  ini.ReadSection("Missing", &list);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(AppConstsTest, HintsOfServiceTemplates) {
  // Eight entries, more than a listing shows, so a hint that lists them has t1 to t5 and then
  // "...".
  const QByteArray eightTables =
      "[Tables]\r\nt1=1\r\nt2=1\r\nt3=1\r\nt4=1\r\nt5=1\r\nt6=1\r\nt7=1\r\nt8=1\r\n";
  // BackupAll has three outcomes: 0 lists the tables, 1 says that all are backed up, and without
  // the value neither line appears. A host line brings its own line break in front, so a template
  // with only Host=db1 gives a hint that starts with an empty line. UseFRM=1 shows up for a repair
  // but not for a check, and a restore lists its tables with Registered=0 but not when that value
  // is absent. Dump and engine templates have no hint.
  struct Case {
    TMyServiceKind Kind;
    QByteArray Template;
    QString Hint;
  } cases[] = {
      {mskBackupTables,
       "[General]\r\nDatabase=shop\r\nBackupDir=/b\r\nBackupAll=0\r\n" + eightTables,
       "Database alias: shop\r\nBackup directory: /b\r\nBackup tables: \r\n"
       "t1=1\r\nt2=1\r\nt3=1\r\nt4=1\r\nt5=1\r\n...\r\n"},
      {mskBackupTables, "[General]\r\nDatabase=shop\r\nBackupAll=1\r\n" + eightTables,
       "Database alias: shop\r\nBackup all tables"},
      {mskBackupTables, "[General]\r\nDatabase=shop\r\n" + eightTables, "Database alias: shop"},
      {mskAnalyzeTables, "", ""},
      {mskAnalyzeTables, "[General]\r\nHost=db1\r\n", "\r\nHost: db1"},
      {mskOptimizeTables, "[General]\r\nDatabase=a\r\nHost=h\r\n[Tables]\r\nx=1\r\n",
       "Database alias: a\r\nHost: h\r\nOptimize tables: \r\nx=1\r\n"},
      {mskCheckTables,
       "[General]\r\nDatabase=a\r\n[Options]\r\nQuick=1\r\nFast=0\r\nExtended=1\r\nUseFRM=1\r\n",
       "Database alias: a\r\nQuick\r\nExtended"},
      {mskRepairTables, "[General]\r\nDatabase=a\r\n[Options]\r\nQuick=0\r\nUseFRM=1\r\n",
       "Database alias: a\r\nUseFRM"},
      {mskRestoreTables,
       "[General]\r\nDir=/r\r\nRegistered=0\r\n[Connection]\r\nDatabaseName=d\r\nHost=h\r\n"
       "Username=u\r\nPort=3307\r\n[Tables]\r\nt=1\r\n",
       "Directory: /r\r\nDatabase alias: d\r\nHost: h\r\nUsername: u\r\nPort: 3307\r\n"
       "Restore tables: \r\nt=1\r\n"},
      {mskRestoreTables, "[General]\r\nDir=/r\r\n[Connection]\r\nHost=h\r\n[Tables]\r\nt=1\r\n",
       "Directory: /r\r\nHost: h"},
      {mskDumpDatabase, "[General]\r\nDatabase=a\r\n", ""},
      {mskChangeTableEngine, "[General]\r\nDatabase=a\r\n", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GetHintForTemplateFile(c.Kind, WriteTemplate(c.Template)), c.Hint)
        << c.Template.toStdString();
}

TEST_F(AppConstsTest, PreferredRegistrationOfAHost) {
  std::unique_ptr<TMetaRepository> repository(FConsts.CreateRepository());
  // Registrations are added in the order of the calls, and that order decides between equal ranks.
  auto add = [&](const char *alias, const char *host, const char *port, const char *login,
                 TDBConnectionType type, const char *password) {
    TManagerDatabase *db = repository->RegisterDatabase();
    db->SetAlias(alias);
    db->SetHost(host);
    db->SetPort(port);
    db->SetLogin(login);
    db->SetDBConnectionType(type);
    db->SetPassword(password);
  };
  // It equals the winner in all but its host and stands before it, so it would win the tie if the
  // host were not compared.
  add("other host", "db2", "3306", "u", dbctSSH, "p");
  add("root ssh", "DB1", "3306", "root", dbctSSH, "");
  add("user ssh pw", "db1", "3306", "u", dbctSSH, "p");    // 240
  add("root ssh pw", "db1", "3306", "root", dbctSSH, "p"); // 90
  add("user ssh pw 2", "db1", "3306", "v", dbctSSH, "p");  // 240 again: the first stays
  add("other port", "db1", "3307", "u", dbctSSH, "p");
  EXPECT_EQ(FConsts.GetPreferDBAliasToConnect(repository.get(), "db1", 3306), "user ssh pw");
  EXPECT_EQ(FConsts.GetPreferDBAliasToConnect(repository.get(), "nowhere", 3306), "");

  // A single registration without a password or a chosen connection type is still preferred over
  // none, and the host matches whatever its case: "H" finds "h".
  std::unique_ptr<TMetaRepository> direct(FConsts.CreateRepository());
  TManagerDatabase *db = direct->RegisterDatabase();
  db->SetAlias("plain");
  db->SetHost("h");
  db->SetPort("3306");
  EXPECT_EQ(FConsts.GetPreferDBAliasToConnect(direct.get(), "H", 3306), "plain");
}

TEST_F(AppConstsTest, RepositoryOfTheConstantsStoresNoComponentNames) {
  std::unique_ptr<TMetaRepository> repository(FConsts.CreateRepository());
  ASSERT_NE(qobject_cast<TMyRepository *>(repository.get()), nullptr);
  bool store = true;
  // The hooks answer through the flag passed by reference. Each call starts with the opposite of
  // the expected answer, so a hook that left the flag alone would fail the test.
  repository->OnSaveProperty()(repository.get(), "keywords", store);
  EXPECT_FALSE(store);
  store = false;
  repository->OnLoadProperty()(repository.get(), "Databases", store);
  EXPECT_TRUE(store);
}

} // namespace
