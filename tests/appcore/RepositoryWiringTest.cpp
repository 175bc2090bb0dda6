// How the server kind stores and repairs the registrations, what a new one
// starts with, the report login, the user prompts and the metadata log of
// real commits on the sandbox MariaDB.

#include "appcore/DDLCommitHook.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/ServerKindPrompts.h"
#include "platform/registry/Registry.h"

#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"
#include "tests/compare/ScriptDumpFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString AppKey = QStringLiteral("\\Software\\Vantix\\Tessaly");

class RepositoryWiring : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestAppConsts();
    Settings = std::make_unique<TMyAppSettings>();
    Settings->SetKeyPath(AppKey);
    SetAppSettings(Settings.get());
    Kind = std::make_unique<TMyServer>();
    NewRepository();
  }
  void TearDown() override {
    ServerKindPrompts() = TServerKindPrompts();
    RemoveDDLCommitHook();
    SetSSHPassphraseHook({});
    SetMainRepository(nullptr);
    Repository.reset();
    Kind.reset();
    SetAppSettings(nullptr);
  }

  void NewRepository() {
    Repository.reset(Kind->CreateRepository(nullptr));
    Repository->SetRootKey(HKEY_CURRENT_USER);
    Repository->SetKeyPath(Kind->GetRepositoryKey());
    Kind->InitMainRepository(Repository.get());
  }
  void Reload() {
    NewRepository();
    ASSERT_TRUE(Repository->Load()) << Repository->LastError().toStdString();
    Kind->RepositoryAfterLoad();
  }
  TMyDatabase *Db(int i) {
    return qobject_cast<TMyDatabase *>(Repository->Databases()->GetItems(i));
  }
  // Registry lines of registrations below the repository key.
  static void WriteRegistrations(const QByteArray &keys) {
    QByteArray text = keys;
    text.replace("[R\\", "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Repository\\");
    ImportRegistryBytes("REGEDIT4\r\n\r\n" + text);
  }

  TRegistryFileScope FRegistry;
  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<TMyServer> Kind;
  std::unique_ptr<TMetaRepository> Repository;
};

TEST_F(RepositoryWiring, StoredPropertyFilter) {
  TMyDatabase asking;
  asking.SetLoginPrompt(true);
  TMyDatabase plain;
  struct Case {
    QObject *Obj;
    const char *Name;
    bool Stored;
  } cases[] = {
      {Repository.get(), "Name", false},
      {Repository.get(), "tag", false},
      {Repository.get(), "KEYWORDS", false},
      {Repository.get(), "Functions", false},
      {Repository.get(), "Databases", true},
      {&plain, "Name", true},
      {&plain, "EncryptedPassword", true},
      {&plain, "EncryptedSSHPassword", true},
      {&asking, "Password", false},
      {&asking, "encryptedpassword", false},
      {&asking, "EncryptedSSHPassword", false},
      {&asking, "SSHPassword", false},
      {&asking, "Login", true},
      {&asking, "SSHLogin", true},
  };
  for (const Case &c : cases) {
    bool store = !c.Stored;
    Kind->FilterStoredProperty(c.Obj, c.Name, store);
    EXPECT_EQ(store, c.Stored) << c.Name;
  }
}

TEST_F(RepositoryWiring, RegistrationThatAsksForItsLoginKeepsNoPasswordInTheStore) {
  auto *asking = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
  asking->SetAlias("asks");
  asking->SetLogin("ann");
  asking->SetPassword("secret");
  asking->SetSSHPassword("sshsecret");
  asking->SetLoginPrompt(true);
  auto *plain = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
  plain->SetAlias("stores");
  plain->SetPassword("kept");
  ASSERT_TRUE(Repository->Save()) << Repository->LastError().toStdString();
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(Kind->GetRepositoryKey() + "\\Databases\\Item0"));
  EXPECT_FALSE(reg.ValueExists("EncryptedPassword"));
  EXPECT_FALSE(reg.ValueExists("EncryptedSSHPassword"));
  EXPECT_EQ(reg.ReadString("Login"), "ann");
  Reload();
  EXPECT_EQ(Db(0)->Password(), "");
  EXPECT_EQ(Db(0)->Login(), "ann");
  EXPECT_EQ(Db(1)->Password(), "kept");
}

// The tunnel script's URL may carry a login for the web server
// ("user:password@"): its password is stored enciphered beside the URL, not
// in it, and a URL stored with the password inside still opens with it.
TEST_F(RepositoryWiring, ThePasswordInTheTunnelScriptsUrlIsStoredEnciphered) {
  WriteRegistrations("[R\\Databases\\Item0]\r\n\"Alias\"=\"old\"\r\n"
                     "\"HttpProxy\"=\"http://ann:old@web.example/p.php\"\r\n");
  Reload();
  ASSERT_EQ(Repository->Databases()->Count(), 1);
  EXPECT_EQ(Db(0)->HttpProxy(), QStringLiteral("http://ann:old@web.example/p.php"));
  const struct {
    const char *Url, *StoredUrl;
  } cases[] = {
      {"https://ann:s3cr%40t:x@web.example:8443/vantixproxy.php?a=b@c",
       "https://ann@web.example:8443/vantixproxy.php?a=b@c"},
      {"http://ann@web.example/vantixproxy.php", "http://ann@web.example/vantixproxy.php"},
      {"http://web.example/vantixproxy.php?mail=a:b@c",
       "http://web.example/vantixproxy.php?mail=a:b@c"},
  };
  for (const auto &c : cases) {
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(QString::fromLatin1(c.Url));
    db->SetHttpProxy(QString::fromLatin1(c.Url));
    db->SetHttpProxyEnable(true);
  }
  ASSERT_TRUE(Repository->Save()) << Repository->LastError().toStdString();
  Reload();
  ASSERT_EQ(Repository->Databases()->Count(), 4);
  for (int i = 0; i < 3; ++i) {
    const auto &c = cases[i];
    SCOPED_TRACE(c.Url);
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly(Kind->GetRepositoryKey() + "\\Databases\\Item" +
                                    QString::number(i + 1)));
    EXPECT_EQ(reg.ReadString("HttpProxy"), QString::fromLatin1(c.StoredUrl));
    const QString enciphered = reg.ValueExists("EncryptedHttpProxyPassword")
                                   ? reg.ReadString("EncryptedHttpProxyPassword")
                                   : QString();
    EXPECT_FALSE(enciphered.contains(QLatin1String("s3cr")));
    EXPECT_EQ(enciphered.isEmpty(), qstrcmp(c.Url, c.StoredUrl) == 0);
    EXPECT_EQ(Db(i + 1)->HttpProxy(), QString::fromLatin1(c.Url));
  }
  EXPECT_EQ(Db(0)->HttpProxy(), QStringLiteral("http://ann:old@web.example/p.php"));
}

TEST_F(RepositoryWiring, BlankAliasesGetTheDefaultAliasInRegistrationOrder) {
  WriteRegistrations(
      "[R\\Databases\\Item0]\r\n\"Alias\"=\"  \"\r\n\"Host\"=\"h\"\r\n\"Name\"=\"db\"\r\n"
      "\"Port\"=\"3306\"\r\n\r\n"
      "[R\\Databases\\Item1]\r\n\"Alias\"=\"named\"\r\n\r\n"
      "[R\\Databases\\Item2]\r\n\"Host\"=\"h\"\r\n\"Name\"=\"db\"\r\n"
      "\"Port\"=\"3306\"\r\n");
  Reload();
  ASSERT_EQ(Repository->Databases()->Count(), 3);
  EXPECT_EQ(Db(0)->Alias(), "db on h");
  EXPECT_EQ(Db(1)->Alias(), "named");
  EXPECT_EQ(Db(2)->Alias(), "db on h(1)");
}

TEST_F(RepositoryWiring, BrokenStoredValueKeepsItsDefaultAndTheRestLoads) {
  WriteRegistrations("[R\\Databases\\Item0]\r\n\"Alias\"=\"a\"\r\n\"LimitRecords\"=\"many\"\r\n"
                     "\"SSHPort\"=hex:01\r\n\"Host\"=\"h1\"\r\n\r\n"
                     "[R\\Databases\\Item1]\r\n\"Alias\"=\"b\"\r\n");
  Reload();
  ASSERT_EQ(Repository->Databases()->Count(), 2);
  EXPECT_EQ(Db(0)->property("LimitRecords").toInt(), 1000);
  EXPECT_EQ(Db(0)->SSHPort(), 22);
  EXPECT_EQ(Db(0)->Host(), "h1");
  EXPECT_EQ(Db(1)->Alias(), "b");
}

TEST_F(RepositoryWiring, MigrationStopsAtTheFirstRegistrationWithoutOldOptions) {
  WriteRegistrations(
      "[R\\Databases\\Item0]\r\n\"Alias\"=\"a\"\r\n\"LoadAllRowsMode\"=\"False\"\r\n\r\n"
      "[R\\Databases\\Item1]\r\n\"Alias\"=\"b\"\r\n\r\n"
      "[R\\Databases\\Item1\\PerformanceOptions]\r\n\"LimitRecords\"=dword:00000032\r\n"
      "\"SelectAll\"=\"False\"\r\n\r\n"
      "[R\\Databases\\Item2]\r\n\"Alias\"=\"c\"\r\n\r\n"
      "[R\\Databases\\Item2\\PerformanceOptions]\r\n\"LimitRecords\"=dword:00000033\r\n");
  Reload();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Db(i)->property("LimitRecords").toInt(), 1000) << i;
    EXPECT_TRUE(Db(i)->property("SelectAll").toBool()) << i;
  }
}

TEST_F(RepositoryWiring, MigrationOfOldOptionsKeepsTheLimitForZero) {
  WriteRegistrations(
      "[R\\Databases\\Item0]\r\n\"Alias\"=\"a\"\r\n\"LoadAllRowsMode\"=\"False\"\r\n\r\n"
      "[R\\Databases\\Item0\\PerformanceOptions]\r\n\"LimitRecords\"=dword:00000000\r\n"
      "\"SelectAll\"=\"False\"\r\n\"SQLSort\"=\"True\"\r\n\"SQLFilter\"=\"true\"\r\n\r\n"
      "[R\\Databases\\Item1]\r\n\"Alias\"=\"b\"\r\n\r\n"
      "[R\\Databases\\Item1\\PerformanceOptions]\r\n\"LimitRecords\"=dword:00000032\r\n"
      "\"SharedConnection\"=\"True\"\r\n\r\n"
      "[R\\Databases\\Item2]\r\n\"Alias\"=\"unregistered\"\r\n");
  Reload();
  EXPECT_EQ(Db(0)->property("LimitRecords").toInt(), 1000);
  EXPECT_FALSE(Db(0)->property("SelectAll").toBool());
  EXPECT_TRUE(Db(0)->property("SQLSort").toBool());
  EXPECT_FALSE(Db(0)->property("SQLFilter").toBool()); // only "True" is on
  EXPECT_EQ(Db(1)->property("LimitRecords").toInt(), 50);
  EXPECT_TRUE(Db(1)->property("SharedConnection").toBool());
}

TEST_F(RepositoryWiring, RegistrationsOfOlderVersionsGetTodaysDefaults) {
  Settings->Grid()->SetLimitRecords(77);
  Settings->Grid()->SetSharedConnection(true);
  Settings->Grid()->SetAsyncQueryExecution(true);
  WriteRegistrations(
      "[R\\Databases\\Item0]\r\n\"Alias\"=\"a\"\r\n\"LimitRecords\"=dword:00000005\r\n");
  Reload();
  EXPECT_EQ(Db(0)->property("LimitRecords").toInt(), 77);
  EXPECT_TRUE(Db(0)->property("SharedConnection").toBool());
  EXPECT_FALSE(Db(0)->property("AsyncQueryExecution").toBool()); // not with a shared connection

  // Registrations that store the settings keep them.
  WriteRegistrations("[R\\Databases\\Item0]\r\n\"LoadAllRowsMode\"=\"False\"\r\n");
  Reload();
  EXPECT_EQ(Db(0)->property("LimitRecords").toInt(), 5);
}

TEST_F(RepositoryWiring, NewRegistrationDefaultsFollowTheGridSettings) {
  Settings->Grid()->SetAsyncQueryExecution(true);
  Settings->Grid()->SetUseTransactions(true);
  Settings->Grid()->SetSQLSort(true);
  TMyDatabase db;
  Kind->SetDefaultDBProperties(&db);
  EXPECT_TRUE(db.property("AsyncQueryExecution").toBool());
  EXPECT_TRUE(db.property("UseTransactions").toBool());
  EXPECT_TRUE(db.property("SQLSort").toBool());
}

TEST_F(RepositoryWiring, ReportComponentNamesCountUp) {
  Settings->SetReportDababaseCounter(4);
  EXPECT_EQ(Kind->GetReportNewDatabaseComponentName(), "BRNRDatabase_4");
  EXPECT_EQ(Kind->GetReportNewDatabaseComponentName(), "BRNRDatabase_5");
  EXPECT_EQ(Kind->GetReportNewQueryComponentName(), "BRNRQuery_0");
  EXPECT_EQ(Settings->ReportDababaseCounter(), 6);
  EXPECT_EQ(Settings->ReportQueryCounter(), 1);
}

TEST_F(RepositoryWiring, QuestionsAndLoginPromptsGoThroughTheInstalledDialogs) {
  TMyDatabase db;
  db.SetAlias("slow");
  QString asked;
  ServerKindPrompts().ConfirmYesNo = [&asked](const QString &q) {
    asked = q;
    return true;
  };
  bool refresh = true;
  Kind->AskNotRefreshOnConnect(&db, refresh);
  EXPECT_FALSE(refresh);
  EXPECT_TRUE(asked.startsWith("Database 'slow' either has a large number of objects"));
  EXPECT_TRUE(asked.endsWith(
      "\r\n\r\nTo change this option in the future you can use the Database Registration "
      "Info window."));

  // The SSH key pass phrase hook of the model asks through the masked input.
  QString caption;
  ServerKindPrompts().MaskedInput = [&caption](const QString &c, QString &text) {
    caption = c;
    text = "phrase";
    return true;
  };
  QString phrase;
  ASSERT_TRUE(SSHPassphraseHook());
  EXPECT_TRUE(SSHPassphraseHook()(nullptr, phrase));
  EXPECT_EQ(phrase, "phrase");
  EXPECT_EQ(caption, "Enter the passphrase");

  QString user = "kept", password = "kept";
  bool ok = true;
  Kind->GetSSHLoginPrompt("gw", user, password, ok); // no dialog installed: cancel
  EXPECT_FALSE(ok);
  EXPECT_EQ(user, "kept");
  ServerKindPrompts().SSHLogin = [](const QString &host, QString &u, QString &p) {
    u = host + "-user";
    p = "pw";
    return true;
  };
  Kind->GetSSHLoginPrompt("gw", user, password, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(user, "gw-user");
  EXPECT_EQ(password, "pw");
}

// A report database component as the report engine has it.
class TTestReportDatabase : public QObject, public IReportDatabaseComponent {
public:
  QString Host = "h", PortText = "3306", Database = "shop", LoginText = "ann", PasswordText;
  bool Prompt = false, Http = false, Ssh = false;
  QString Proxy, SshHost, SshLoginText, SshPasswordText;
  int SshPortNumber = 22;
  QString HostName() const override { return Host; }
  QString Port() const override { return PortText; }
  QString DatabaseName() const override { return Database; }
  QString Login() const override { return LoginText; }
  void SetLogin(const QString &v) override { LoginText = v; }
  QString Password() const override { return PasswordText; }
  void SetPassword(const QString &v) override { PasswordText = v; }
  bool LoginPrompt() const override { return Prompt; }
  bool HttpProxyEnabled() const override { return Http; }
  QString HttpProxy() const override { return Proxy; }
  bool SSHEnabled() const override { return Ssh; }
  QString SSHHost() const override { return SshHost; }
  int SSHPort() const override { return SshPortNumber; }
  QString SSHLogin() const override { return SshLoginText; }
  void SetSSHLogin(const QString &v) override { SshLoginText = v; }
  QString SSHPassword() const override { return SshPasswordText; }
  void SetSSHPassword(const QString &v) override { SshPasswordText = v; }
};

TEST_F(RepositoryWiring, ReportLoginGivesSecretsOnlyToAComponentOfTheSameTunnel) {
  auto add = [this](const char *alias, TDBConnectionType type, const char *password) {
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(alias);
    db->SetHost("h");
    db->SetPort("3306");
    db->SetName("shop");
    db->SetLogin("ann");
    db->SetPassword(password);
    db->SetDBConnectionType(type);
    db->SetSSHHost("gw");
    db->SetSSHPort(2222);
    db->SetSSHLogin("tunnel");
    db->SetSSHPassword(QString(password) + "-ssh");
    db->SetHttpProxy("https://proxy.invalid/t.php");
  };
  add("direct", dbctDirect, "direct-pw");
  add("ssh", dbctSSH, "ssh-pw");
  int dialogs = 0;
  ServerKindPrompts().DatabaseLogin = [&dialogs](TDatabaseLoginRequest &request) {
    ++dialogs;
    EXPECT_EQ(request.Caption, "shop on h");
    return false;
  };
  struct Case {
    const char *Name;
    std::function<void(TTestReportDatabase &)> Setup;
    const char *Password;
    const char *SSHPassword;
    int Dialogs;
  } cases[] = {
      {"direct component", {}, "direct-pw", "", 0},
      {"direct, asks for its login", [](TTestReportDatabase &c) { c.Prompt = true; }, "direct-pw",
       "", 1},
      {"same SSH tunnel",
       [](TTestReportDatabase &c) {
         c.Ssh = true;
         c.SshHost = "gw";
         c.SshPortNumber = 2222;
       },
       "ssh-pw", "ssh-pw-ssh", 0},
      {"another SSH endpoint",
       [](TTestReportDatabase &c) {
         c.Ssh = true;
         c.SshHost = "evil";
         c.SshPortNumber = 22;
       },
       "", "", 1},
      {"HTTP tunnel nobody registered",
       [](TTestReportDatabase &c) {
         c.Http = true;
         c.Proxy = "https://proxy.invalid/t.php";
       },
       "", "", 1},
      {"another login", [](TTestReportDatabase &c) { c.LoginText = "bob"; }, "", "", 1},
  };
  for (const Case &c : cases) {
    TTestReportDatabase component;
    if (c.Setup)
      c.Setup(component);
    dialogs = 0;
    Kind->ReportDatabaseLogin(&component);
    EXPECT_EQ(component.PasswordText, c.Password) << c.Name;
    EXPECT_EQ(component.SshPasswordText, c.SSHPassword) << c.Name;
    EXPECT_EQ(dialogs, c.Dialogs) << c.Name;
  }

  // OK in the dialog fills the component.
  ServerKindPrompts().DatabaseLogin = [](TDatabaseLoginRequest &request) {
    EXPECT_TRUE(request.ShowSSH);
    request.Login = "typed";
    request.Password = "typed-pw";
    request.SSHPassword = "typed-ssh";
    return true;
  };
  TTestReportDatabase component;
  component.Ssh = true;
  component.SshHost = "other";
  Kind->ReportDatabaseLogin(&component);
  EXPECT_EQ(component.LoginText, "typed");
  EXPECT_EQ(component.PasswordText, "typed-pw");
  EXPECT_EQ(component.SshPasswordText, "typed-ssh");
}

// The metadata log on the sandbox server: commits run through the DDL hook.
class ConnectedRegistration : public RepositoryWiring {
protected:
  void SetUp() override {
    RepositoryWiring::SetUp();
    QString whyNot;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, whyNot)) << whyNot.toStdString();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    Settings->Confirmations()->SetShowCompileWindow(false);
    InstallDDLCommitHook();
    DB = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    DB->SetAlias("log");
    DB->SetName(Scratch->Name());
    DB->SetHost(Server.Host);
    DB->SetPort(QString::number(Server.Port));
    DB->SetLogin(Server.User);
    DB->SetPassword(Server.Password);
    DB->setProperty("MetaLog", true);
    LogFile = Dir.filePath("logs/ddl.log");
    DB->setProperty("MetaLogFile", LogFile);
    ASSERT_TRUE(DB->Connect());
  }
  void TearDown() override {
    if (DB && DB->Active())
      DB->Disconnect();
    RepositoryWiring::TearDown();
  }
  void CommitView(const QString &name, const QString &body, bool fails) {
    auto *v = qobject_cast<TMyView *>(DB->Views()->Add());
    v->SetName(name);
    v->SetBody(body);
    if (fails)
      EXPECT_ANY_THROW(v->Commit());
    else
      EXPECT_TRUE(v->Commit());
  }
  QString ReadLog(bool unicode) {
    QFile f(LogFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    if (!unicode)
      return QString::fromUtf8(bytes);
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
  }

  tessaly::test::MySqlServer Server;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *DB = nullptr;
  QTemporaryDir Dir;
  QString LogFile;
};

TEST_F(ConnectedRegistration, MetadataLogEveryScriptBeforeItsCommitAndTheErrorAfterItMasked) {
  DB->setProperty("MetaLogSuccessOnly", false);
  DB->setProperty("MetaLogIsUnicode", true);
  CommitView("v_ok", "SELECT 'mysql://fed:fedsecret@h/db/t' AS c", false);
  CommitView("v_bad", "SELECT * FROM no_such_table", true);
  const QString log = ReadLog(true);
  const QRegularExpression entry(
      "^\r\n/\\*------ [^\r\n]+ --------\\*/\r\n\r\n(CREATE VIEW `v_ok` AS SELECT "
      "'mysql://fed:\\*\\*\\*@h/db/t' AS c;)\r\n"
      "\r\n/\\*------ [^\r\n]+ --------\\*/\r\n\r\n(CREATE VIEW `v_bad` AS SELECT \\* FROM "
      "no_such_table;)\r\n"
      "\r\n/\\* Error: [^\r\n]*no_such_table[\\s\\S]* \\*/\r\n$");
  EXPECT_TRUE(entry.match(log).hasMatch()) << log.toStdString();
  EXPECT_FALSE(log.contains("fedsecret"));
  EXPECT_EQ(QFileInfo(LogFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
  EXPECT_EQ(QFileInfo(LogFile).absolutePath(), Dir.filePath("logs"));
}

// A server's error may quote a name that holds the end of a comment: the
// log keeps it inside the error's comment, so the log run by the client
// makes only what the logged script makes.
TEST_F(ConnectedRegistration, MetadataLogKeepsAnErrorThatQuotesACommentsEndInsideItsComment) {
  DB->setProperty("MetaLogSuccessOnly", false);
  DB->setProperty("MetaLogIsUnicode", false);
  const QString view = "v*/ CREATE TABLE injected (i INT); /*";
  ASSERT_EQ(Scratch->Exec("CREATE VIEW `" + view + "` AS SELECT 1 AS one"), "");
  CommitView(view, "SELECT 1 AS one", true);
  ASSERT_TRUE(ReadLog(false).contains("already exists")) << ReadLog(false).toStdString();
  tessaly::test::ScratchDatabase target(Server);
  EXPECT_EQ(tessaly::test::RunClient(Server, tessaly::test::ClientTool("mariadb", "mysql"),
                                     {target.Name()}, LogFile),
            "");
  EXPECT_EQ(tessaly::test::ClientQuery(Server, target.Name(),
                                       "SELECT GROUP_CONCAT(table_name ORDER BY table_name) FROM "
                                       "information_schema.tables WHERE table_schema = DATABASE()")
                .toStdString(),
            (view + "\n").toStdString());
}

TEST_F(ConnectedRegistration, MetadataLogSuccessOnlyWritesCommittedScriptsInUtf8) {
  DB->setProperty("MetaLogSuccessOnly", true);
  DB->setProperty("MetaLogIsUnicode", false);
  CommitView("v_bad", "SELECT * FROM no_such_table", true);
  EXPECT_FALSE(QFile::exists(LogFile));
  CommitView("v_ok", "SELECT 1 AS one", false);
  const QString log = ReadLog(false);
  EXPECT_TRUE(log.endsWith(" --------*/\r\n\r\nCREATE VIEW `v_ok` AS SELECT 1 AS one;\r\n"))
      << log.toStdString();
  EXPECT_FALSE(log.contains("v_bad"));
  DB->setProperty("MetaLog", false);
  CommitView("v_two", "SELECT 2 AS two", false);
  EXPECT_FALSE(ReadLog(false).contains("v_two"));
}

TEST_F(ConnectedRegistration, MetadataLogCompileWindowDecidesWhenTheConfirmationIsOn) {
  Settings->Confirmations()->SetShowCompileWindow(true);
  QStringList shown;
  bool execute = false;
  SetCompileWindowHook([&](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *db) {
    shown << sql;
    EXPECT_EQ(db, DB);
    if (execute)
      batch.ExecuteBatch(sql);
    return execute;
  });
  auto *v = qobject_cast<TMyView *>(DB->Views()->Add());
  v->SetName("v_cancel");
  v->SetBody("SELECT 1 AS one");
  EXPECT_THROW(v->Commit(), ETransactionRollback);
  EXPECT_EQ(Scratch->Exec("SELECT * FROM v_cancel").isEmpty(), false); // not created
  execute = true;
  CommitView("v_run", "SELECT 1 AS one", false);
  EXPECT_EQ(Scratch->Exec("SELECT * FROM v_run"), "");
  EXPECT_EQ(shown.size(), 2);
  SetCompileWindowHook({});
}

} // namespace

namespace {

TEST_F(ConnectedRegistration, PackFormKeysRemovesKeysOfObjectsThatAreGone) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t_here (a INT)"), "");
  ASSERT_EQ(Scratch->Exec("CREATE VIEW v_here AS SELECT 1 AS one"), "");
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `t\\here` (a INT)"), "");
  const QString dbKey = Kind->GetDBFormsKey() + "\\log";
  TRegistry reg;
  // An object's key holds its escaped name.
  for (const char *key : {"\\Tables\\t_here", "\\Tables\\t#5Chere", "\\Tables\\t_gone",
                          "\\Views\\v_here", "\\Views\\v_gone", "\\Events\\e_gone"})
    ASSERT_TRUE(reg.CreateKey(dbKey + key));
  DB->Views()->RefreshNames();
  DB->Events()->RefreshNames();
  // The tables were never listed: their keys stay as they are.
  Kind->PackFormKeys(DB);
  EXPECT_TRUE(reg.KeyExists(dbKey + "\\Tables\\t_gone"));
  EXPECT_TRUE(reg.KeyExists(dbKey + "\\Views\\v_here"));
  EXPECT_FALSE(reg.KeyExists(dbKey + "\\Views\\v_gone"));
  EXPECT_FALSE(reg.KeyExists(dbKey + "\\Events")); // emptied, then removed
  DB->Tables()->RefreshNames();
  Kind->PackFormKeys(DB);
  EXPECT_TRUE(reg.KeyExists(dbKey + "\\Tables\\t_here"));
  EXPECT_TRUE(reg.KeyExists(dbKey + "\\Tables\\t#5Chere"));
  EXPECT_FALSE(reg.KeyExists(dbKey + "\\Tables\\t_gone"));
  DB->Disconnect();
  ASSERT_TRUE(reg.CreateKey(dbKey + "\\Tables\\t_gone"));
  Kind->PackFormKeys(DB); // only a connected database is packed
  EXPECT_TRUE(reg.KeyExists(dbKey + "\\Tables\\t_gone"));
}

} // namespace
