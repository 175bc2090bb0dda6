// Host and database captions, look-ups of registrations by them, the
// pickers, and the MySQL privilege, FLUSH and name-character routines.

#include "appcore/MyServer.h"
#include "tests/appcore/ServerKindTestSupport.h"

#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerKindHosts, HostCaptionsAndTheirParts) {
  TMyServer server;
  const struct {
    const char *Host, *Port;
    TDBConnectionType Type;
    const char *Caption;
  } rows[] = {
      {"localhost", "3306", dbctDirect, "localhost"},
      {"localhost", "", dbctDirect, "localhost"},
      {"db.example", "3307", dbctSSH, "db.example:3307 (SSH)"},
      {"db.example", "3306", dbctHTTP, "db.example (HTTP)"},
  };
  // Captions are built and then taken apart again. Port 3306 and a direct connection are left out
  // of the text, so "db.example:3307 (SSH)" carries all three parts while "localhost" carries just
  // the host.
  for (const auto &row : rows) {
    const QString caption = FormatHostDisplayName(row.Host, row.Port, row.Type);
    EXPECT_EQ(caption, row.Caption);
    EXPECT_EQ(ExtractHostFromCaption(caption), row.Host);
    // A caption without a port cannot tell an empty port from 3306, so both read back as 3306.
    EXPECT_EQ(ExtractPortFromCaption(caption), QString(*row.Port ? row.Port : "3306"));
    EXPECT_EQ(ConnectionTypeFromCaption(caption), row.Type);
  }
  // The port ends at the bracket even with no space before it.
  EXPECT_EQ(ExtractPortFromCaption("h:3310(SSH)"), "3310");
  // Spaces around the database name are trimmed, and the port is left out by the same rule as in
  // host captions.
  EXPECT_EQ(FormatDatabaseAlias("h", "3307", "  shop "), "shop on h:3307");
  EXPECT_EQ(FormatDatabaseAlias("h", "3306", "shop"), "shop on h");
  // The two routines answer null differently: the caption has a placeholder, the alias with its
  // name is empty.
  EXPECT_EQ(GetDatabaseCaption(nullptr, false), "Unknown");
  EXPECT_EQ(FormatDatabaseAliasAndName(nullptr), "");
}

TEST(ServerKindHosts, PrivilegeAndFlushNames) {
  // The bit 0x80 is ignored, so Select keeps its name with it. Usage, Proxy and the others at the
  // end of the table have no name of their own and share the placeholder.
  const struct {
    int Value;
    const char *Name;
  } privileges[] = {{myprSelect, "Select"},
                    {myprSelect | 0x80, "Select"},
                    {myprShowDB, "Show databases"},
                    {myprTmpTable, "Create temp. tables"},
                    {myprCreateTableSpace, "Create tablespace"},
                    {myprCreateRole, "Create role"},
                    {myprDropRole, "Drop role"},
                    {myprUsage, "<-Unknown->"},
                    {myprProxy, "<-Unknown->"},
                    {myprAllPrivileges, "<-Unknown->"},
                    {myprUnknown, "<-Unknown->"},
                    {myprAuditAdmin, "<-Unknown->"}};
  for (const auto &row : privileges)
    EXPECT_EQ(GetMySQLPrivilegeName(row.Value), row.Name) << row.Value;
  EXPECT_EQ(GetFlushOptionName(myfoTablesWRL), "Tables With Read Lock");
  EXPECT_EQ(GetFlushOptionName(myfoStatus | 0x80), "Status");
  // An unnamed option gives an empty string here, not the placeholder used for privileges.
  EXPECT_EQ(GetFlushOptionName(6), "");
}

TEST(ServerKindHosts, CharactersOfNames) {
  QString message;
  // The message quotes both the character and the whole name. The second argument may be left out,
  // as the next calls do.
  EXPECT_FALSE(CheckNameChars("my table", &message));
  EXPECT_EQ(message, "Inadmissible char \" \" in the name \"my table\".");
  EXPECT_FALSE(CheckNameChars("a.b"));
  EXPECT_FALSE(CheckNameChars("a/b"));
  EXPECT_FALSE(CheckNameChars("a\\b"));
  EXPECT_TRUE(CheckNameChars("report_2024"));
  // An empty name holds no inadmissible character and passes, so a caller that needs a name must
  // test for emptiness itself.
  EXPECT_TRUE(CheckNameChars(""));
}

class ServerKindRegistrations : public ::testing::Test {
protected:
  void SetUp() override {
    Repository.reset(Kind.CreateRepository(nullptr));
    Kind.InitMainRepository(Repository.get());
  }
  TMyDatabase *Register(const QString &alias, const QString &host, const QString &port,
                        TDBConnectionType type = dbctDirect) {
    // The repository hands out its base type. The cast relies on Kind, a MySQL server kind, having
    // created the repository; for any other class it would give null.
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(alias);
    db->SetName(alias + QStringLiteral("_db"));
    db->SetHost(host);
    db->SetPort(port);
    db->SetDBConnectionType(type);
    return db;
  }
  // Connects a registration to the sandbox server (its own host and port).
  void ConnectToSandbox(TMyDatabase *db, const tessaly::test::MySqlServer &server) {
    // Replaces the made-up "_db" name from Register with the mysql system database, which a MySQL
    // server has from the start.
    db->SetName(QStringLiteral("mysql"));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
    // A failed assertion leaves just this helper, and the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(db->Connect());
  }
  void TearDown() override {
    // Closes what a test left connected while the repository and its registrations still exist.
    for (int i = 0; i < Repository->Databases()->GetCount(); ++i)
      if (Repository->Databases()->GetItems(i)->Active())
        Repository->Databases()->GetItems(i)->Disconnect();
  }

  // Members are destroyed in reverse order, so the repository goes before the kind that created
  // it.
  TMyServer Kind;
  std::unique_ptr<TMetaRepository> Repository;
};

TEST_F(ServerKindRegistrations, PickersAndHostLists) {
  // Registered as b before a, so that registration order and alias order can be told apart below.
  Register("b", "h1", "3306");
  Register("a", "h1", "3306");
  TMyDatabase *bad = Register("c", "h1", "3306");
  bad->SetErroneous(true);
  Register("d", "h2", "3307", dbctSSH);
  TStringList hosts;
  FillHostNameList(&hosts, false, true);
  // Three registrations share h1 and give a single entry. The last argument adds "Projects" at the
  // end.
  EXPECT_EQ(hosts.ToStringList(), (QStringList{"h1", "h2:3307 (SSH)", "Projects"}));
  // The object slot carries a plain number instead of a pointer: 11 for the direct host and 25 for
  // the one over SSH.
  EXPECT_EQ(ObjectTagToInt(hosts.Objects(0)), 11);
  EXPECT_EQ(ObjectTagToInt(hosts.Objects(1)), 25);
  FillHostNameList(&hosts, true, false);
  // The second argument limits the list to connected hosts, and nothing is connected here.
  EXPECT_EQ(hosts.Count(), 0);

  TStringList list;
  FillDatabaseListForHost(&list, "h1", false, 0, true);
  // The items keep the order of registration and include the erroneous c. The last argument
  // chooses between the bare alias and the alias with the database name in brackets, as in "b
  // [b_db]".
  EXPECT_EQ(list.ToStringList(), (QStringList{"b", "a", "c"}));
  FillDatabaseListForHost(&list, "H1", false, 0, false); // the caption must match exactly
  EXPECT_EQ(list.Count(), 0);
  FillDatabaseList(&list, false, 0, false);
  EXPECT_EQ(list.ToStringList(), (QStringList{"b [b_db]", "a [a_db]", "c [c_db]", "d [d_db]"}));
  FillDatabaseListForHost(&list, "h1", false, 1, true);
  EXPECT_EQ(list.Count(), 0);

  QList<TDatabasePickerItem> items;
  FillDatabaseComboItems(items, "H1", false, true, 0, true); // any case; no erroneous ones
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].Description, "b");
  EXPECT_EQ(items[1].ImageIndex, 1);
  FillDatabaseAdvancedCombo(items, "h1", false, 0, true);
  ASSERT_EQ(items.size(), 3);
  // This picker differs from the one before: it sorts by alias and keeps the erroneous
  // registration, whose pointer is the item's value.
  EXPECT_EQ(items[0].Description, "a");
  EXPECT_EQ(items[2].Value, bad);
}

TEST(ServerKindSortedPickers, TheExplorerOptionSortsDatabasesByAlias) {
  TSettingsServer kind;
  std::unique_ptr<TMetaRepository> repository(kind.CreateRepository(nullptr));
  kind.InitMainRepository(repository.get());
  for (const char *alias : {"b", "c", "a"}) {
    TManagerDatabase *db = repository->RegisterDatabase();
    db->SetAlias(QString::fromUtf8(alias));
    db->SetName(QStringLiteral("db"));
    db->SetHost(QStringLiteral("h"));
  }
  TStringList list;
  QList<TDatabasePickerItem> items;
  FillDatabaseListForHost(&list, "h", false, 0, true);
  EXPECT_EQ(list.ToStringList(), (QStringList{"b", "c", "a"}));
  // The option is read at each call, so the same repository comes out in another order with no
  // rebuilding. The combo items below follow it too.
  kind.Settings().DBExplorer()->SetSortByAliases(true);
  FillDatabaseListForHost(&list, "h", false, 0, true);
  EXPECT_EQ(list.ToStringList(), (QStringList{"a", "b", "c"}));
  FillDatabaseComboItems(items, "h", false, true, 0, false);
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0].Description, "a [db]");
  EXPECT_EQ(items[2].Description, "c [db]");
}

TEST_F(ServerKindRegistrations, TheConnectedRegistrationOfAHostWins) {
  TESSALY_REQUIRE_MYSQL(server);
  const QString port = QString::number(server.Port);
  // First and second share host, port and type, and so one caption; just their login and password
  // differ. The SSH registration has the same address but a caption of its own.
  TMyDatabase *first = Register("first", server.Host, port);
  first->SetLogin("root");
  first->SetPassword("secret");
  TMyDatabase *second = Register("second", server.Host, port);
  TMyDatabase *ssh = Register("ssh", server.Host, port, dbctSSH);
  ssh->SetLogin("root");
  ssh->SetPassword("secret");
  const QString caption = GetDatabaseHostDisplayName(second);
  // The caption was made from second, yet it leads to first: while neither is connected, the
  // earlier registration is taken.
  EXPECT_EQ(FindDatabaseByHostDisplayName(caption), first);
  EXPECT_EQ(FindDatabaseByHostPort(server.Host.toUpper(), port, dbctDirect, false), first);
  // With the last argument true just a connected registration will do, so the result is null until
  // second is connected.
  EXPECT_EQ(FindDatabaseByHostPort(server.Host, port, dbctDirect, true), nullptr);
  // Unconnected, root with a password (90) beats a plain one (0).
  EXPECT_EQ(FindBestDatabaseForHost(nullptr, caption), first);

  ConnectToSandbox(second, server);
  EXPECT_EQ(FindDatabaseByHostDisplayName(caption), second);
  EXPECT_EQ(FindDatabaseByHostPort(server.Host, port, dbctDirect, false), second);
  EXPECT_EQ(FindDatabaseByHostPort(server.Host, port, dbctDirect, true), second);
  // Connected (400) beats root with a password; the SSH registration is
  // under a caption of its own.
  TMyHost host;
  EXPECT_EQ(FindBestDatabaseForHost(&host, caption), second);
  EXPECT_EQ(host.Port(), port); // the winner's connection settings went to the host
  // The score is compared among registrations of one caption, so the connected second (400) does
  // not displace ssh here.
  EXPECT_EQ(FindBestDatabaseForHost(nullptr, GetDatabaseHostDisplayName(ssh)), ssh);
  EXPECT_EQ(FindBestDatabaseForHost(nullptr, "nowhere"), nullptr);
  // Relies on the settings that FindBestDatabaseForHost copied into host above, so it has to come
  // after that call.
  EXPECT_EQ(FindDatabaseOfHost(&host, true), second);

  QList<TDatabasePickerItem> items;
  // An empty host name stands for all hosts, and the connected-only flag then leaves second alone.
  // Image 0 marks it as connected; the unconnected item earlier had 1.
  FillDatabaseComboItems(items, QString(), true, true, 0, false);
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0].ImageIndex, 0);
  EXPECT_EQ(items[0].Value, second);
}

} // namespace
