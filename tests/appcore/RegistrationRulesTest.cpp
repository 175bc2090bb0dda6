// The registration rules: aliases, lists of recent values, the log-file
// test, the connection text of a federated table and the character-set
// choices.

#include "appcore/RegistrationRules.h"
#include "tests/appcore/ServerKindTestSupport.h"

#include "foundation/localization/VantixCommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

class RegistrationRules : public ::testing::Test {
protected:
  void SetUp() override {
    Repository.reset(Kind.CreateRepository(nullptr));
    Kind.InitMainRepository(Repository.get());
  }
  TManagerDatabase *Register(const QString &alias) {
    TManagerDatabase *db = Repository->RegisterDatabase();
    db->SetAlias(alias);
    return db;
  }
  TManagerDatabases *Databases() const { return Repository->Databases(); }
  static QStringList Stored(const QString &list) {
    TStringList values;
    LoadMruList(&values, ConnectMruKey(list));
    return values.ToStringList();
  }

  TSettingsServer Kind;
  std::unique_ptr<TMetaRepository> Repository;
};

TEST_F(RegistrationRules, DefaultAliasesCountUpFromOneAmongTheRegistrations) {
  EXPECT_EQ(S(MakeDefaultAlias("h", "3306", " shop ", Databases())), "shop on h");
  Register(QStringLiteral("shop on h"));
  EXPECT_EQ(S(MakeDefaultAlias("h", "3306", "shop", Databases())), "shop on h(1)");
  Register(QStringLiteral("shop on h(1)"));
  EXPECT_EQ(S(MakeDefaultAlias("h", "3306", "shop", Databases())), "shop on h(2)");
  // another port is another alias
  EXPECT_EQ(S(MakeDefaultAlias("h", "3307", "shop", Databases())), "shop on h:3307");
  EXPECT_EQ(S(MakeDefaultAlias("h", "3306", "  ", Databases())), "");
  // registry keys named after aliases do not tell case apart
  EXPECT_EQ(S(MakeUniqueAliasIn("SHOP ON H", Databases())), "SHOP ON H(2)");
}

// A database counts as registered already only when it is reached the same way.
TEST_F(RegistrationRules, TheSameConnectionMeansTheSameTunnelToo) {
  const auto make = [this](const QString &alias, const QString &host, TDBConnectionType kind,
                           const QString &tunnelHost, int tunnelPort, const QString &url) {
    auto *db = qobject_cast<TMyDatabase *>(Register(alias));
    db->SetHost(host);
    db->SetPort(QStringLiteral("3306"));
    db->SetName(QStringLiteral("shop"));
    db->SetDBConnectionType(kind);
    db->SetSSHHost(tunnelHost);
    db->SetSSHPort(tunnelPort);
    db->SetHttpProxy(url);
    return db;
  };
  TMyDatabase *direct = make("direct", "db.lan", dbctDirect, "", 22, "");
  TMyDatabase *ssh = make("ssh", "db.lan", dbctSSH, "gw1", 22, "");
  TMyDatabase *http = make("http", "db.lan", dbctHTTP, "", 22, "https://a/t.php");
  const struct {
    TMyDatabase *Other;
    bool Same;
  } cases[] = {
      {make("direct again", "DB.LAN", dbctDirect, "gw9", 2222, "x"), true},
      {make("other port", "db.lan", dbctDirect, "", 22, ""), false},
      {make("ssh same", "db.lan", dbctSSH, "GW1", 22, ""), true},
      {make("ssh other server", "db.lan", dbctSSH, "gw2", 22, ""), false},
      {make("ssh other port", "db.lan", dbctSSH, "gw1", 2222, ""), false},
      {make("http same", "db.lan", dbctHTTP, "", 22, "https://a/t.php"), true},
      {make("http other", "db.lan", dbctHTTP, "", 22, "https://b/t.php"), false},
  };
  cases[1].Other->SetPort(QStringLiteral("3307"));
  for (const auto &c : cases) {
    TMyDatabase *first = c.Other->DBConnectionType() == dbctSSH    ? ssh
                         : c.Other->DBConnectionType() == dbctHTTP ? http
                                                                   : direct;
    EXPECT_EQ(SameConnection(first, c.Other), c.Same) << S(c.Other->Alias());
    EXPECT_EQ(SameConnection(c.Other, first), c.Same) << S(c.Other->Alias());
  }
  EXPECT_FALSE(SameConnection(direct, ssh));
  EXPECT_FALSE(SameConnection(ssh, http));
}

TEST_F(RegistrationRules, ASavedAliasLosesAClashingNumberAndTakesTheFirstFreeOne) {
  TManagerDatabase *edited = Register(QStringLiteral("crm(2)"));
  Register(QStringLiteral("crm"));
  TManagerDatabase *other = Register(QStringLiteral("crm(3)"));
  const struct {
    const char *entered, *saved;
    TManagerDatabase *self;
  } cases[] = {
      {" crm(2) ", "crm(2)", edited}, // its own alias is no clash
      {"crm(3)", "crm(1)", edited},   // the number goes, (1) is free
      {"crm", "crm(1)", edited},      {"crm(2)", "crm(1)", other}, {"fresh", "fresh", edited},
  };
  for (const auto &c : cases)
    EXPECT_EQ(S(MakeSavedAlias(c.entered, Databases(), c.self)), c.saved) << c.entered;
}

TEST_F(RegistrationRules, AnAliasFollowsTheConnectionUntilTheUserTypesOne) {
  TAliasFollower follower;
  follower.Reset("h", "3306", dbctDirect, "shop");
  EXPECT_EQ(S(follower.Follow("shop on h", "h2", "3306", dbctDirect, "shop")), "shop on h2");
  EXPECT_EQ(S(follower.Follow("shop on h2", "h2", "3307", dbctDirect, "shop")), "shop on h2:3307");
  EXPECT_EQ(S(follower.Follow("my shop", "h3", "3307", dbctDirect, "shop")), "my shop");
  // the typed alias stays even when the settings go back
  EXPECT_EQ(S(follower.Follow("my shop", "h2", "3307", dbctDirect, "shop")), "my shop");
}

TEST_F(RegistrationRules, HostListsKeepFourteenAndAlwaysOfferLocalhost) {
  for (int i = 1; i <= 15; ++i)
    SaveConnectMru(sMruHosts, QStringLiteral("host%1").arg(i));
  const QStringList stored = Stored(sMruHosts);
  ASSERT_EQ(stored.size(), MaxConnectMruCount);
  EXPECT_EQ(S(stored.first()), "host15");
  EXPECT_EQ(S(stored.last()), "host2"); // the oldest went
  const QStringList offered = LoadConnectMru(sMruHosts, true);
  EXPECT_EQ(offered.size(), 15);
  EXPECT_EQ(S(offered.last()), "localhost");
  // a host used again moves to the top instead of coming twice
  SaveConnectMru(sMruHosts, QStringLiteral(" host9 "));
  EXPECT_EQ(S(Stored(sMruHosts).first()), "host9");
  EXPECT_EQ(Stored(sMruHosts).count(QStringLiteral("host9")), 1);
  // the values are named by position
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(ConnectMruKey(sMruHosts)));
  EXPECT_EQ(S(reg.ReadString(QStringLiteral("A"))), "host9");
}

TEST_F(RegistrationRules, ThePlaceholderUrlNeverEntersTheUrlList) {
  SaveConnectMru(sMruHTTPUrls, HttpTunnelPlaceholderUrl().toUpper());
  SaveConnectMru(sMruHTTPUrls, QString());
  EXPECT_TRUE(Stored(sMruHTTPUrls).isEmpty());
  SaveConnectMru(sMruHTTPUrls, QStringLiteral("https://web.example/vantixproxy.php"));
  EXPECT_EQ(Stored(sMruHTTPUrls),
            QStringList{QStringLiteral("https://web.example/vantixproxy.php")});
}

TEST(RegistrationRulesUrl, OnlyPlainHttpGetsAWarning) {
  EXPECT_FALSE(HttpTunnelUrlWarning(" HTTP://web.example/p.php").isEmpty());
  EXPECT_TRUE(HttpTunnelUrlWarning("https://web.example/p.php").isEmpty());
  EXPECT_TRUE(HttpTunnelUrlWarning("").isEmpty());
  EXPECT_TRUE(HttpTunnelUrlWarning(HttpTunnelPlaceholderUrl()).isEmpty());
}

TEST(RegistrationRulesLogFile, AnExistingLogKeepsItsBytesAndANewOneIsGone) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("meta.sql"));
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CREATE TABLE t (a INT);\n");
  }
  const QDateTime stamp = QFileInfo(existing).lastModified();
  QString error;
  EXPECT_TRUE(TestLogFile(existing, error)) << S(error);
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("CREATE TABLE t (a INT);\n"));
  EXPECT_EQ(QFileInfo(existing).lastModified(), stamp);

  // a new file in folders still to be made: none of it stays
  const QString fresh = dir.filePath(QStringLiteral("logs/2026/editor.sql"));
  EXPECT_TRUE(TestLogFile(fresh, error)) << S(error);
  EXPECT_FALSE(QFileInfo::exists(fresh));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("logs"))));
}

TEST(RegistrationRulesLogFile, AFileThatCannotBeWrittenFailsWithTheReason) {
  QTemporaryDir dir;
  const QString readOnly = dir.filePath(QStringLiteral("locked.sql"));
  {
    QFile f(readOnly);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
  QString error;
  // root writes anything: then a folder stands in for the unwritable file
  const bool isRoot = QFile(readOnly).open(QIODevice::WriteOnly | QIODevice::Append);
  const QString target = isRoot ? dir.path() : readOnly;
  EXPECT_FALSE(TestLogFile(target, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(TestLogFile(QStringLiteral("/proc/no-such-folder/x.sql"), error));
}

TEST(RegistrationRulesConnectionText, PartsMakeTheTextTheServerReadsBack) {
  const struct {
    TConnectionTextParts parts;
    const char *text;
  } cases[] = {
      {{"u", "p", "h", "3306", "db", "t"}, "mysql://u:p@h:3306/db/t"},
      {{"u", "", "h", "3306", "db", "t"}, "mysql://u@h:3306/db/t"},
      {{"app", "s3cr%t", "db.example", "3307", "shop", "orders"},
       "mysql://app:s3cr%t@db.example:3307/shop/orders"},
  };
  for (const auto &c : cases) {
    QString text, error;
    ASSERT_TRUE(MakeConnectionText(c.parts, text, error)) << S(error);
    EXPECT_EQ(S(text), c.text);
  }
  const TConnectionTextParts back = ParseConnectionText("mysql://u:p@h:3306/db/t");
  EXPECT_EQ(S(back.User + "|" + back.Password + "|" + back.Host + "|" + back.Port + "|" +
              back.Database + "|" + back.Table),
            "u|p|h|3306|db|t");
}

TEST(RegistrationRulesConnectionText, ALoginTheTextCannotHoldIsRefusedNamingTheCharacter) {
  const struct {
    const char *user, *password, *character, *what;
  } cases[] = {
      {"us:er", "p", "\":\"", "user name"},
      {"user", "p@ss", "\"@\"", "password"},
      {"user", "a/b", "\"/\"", "password"},
      {"a@b", "", "\"@\"", "user name"},
  };
  for (const auto &c : cases) {
    QString text = QStringLiteral("unchanged"), error;
    EXPECT_FALSE(MakeConnectionText({c.user, c.password, "h", "3306", "db", "t"}, text, error));
    EXPECT_EQ(S(text), "unchanged");
    EXPECT_TRUE(error.contains(QLatin1String(c.character))) << S(error);
    EXPECT_TRUE(error.contains(QLatin1String(c.what))) << S(error);
  }
}

TEST(RegistrationRulesCharsets, ChoicesStartWithDefaultAndUtf8ThenByName) {
  const QList<QPair<QString, int>> choices = ClientCharsetChoices();
  ASSERT_GE(choices.size(), 20);
  EXPECT_EQ(S(choices.at(0).first), "DEFAULT");
  EXPECT_EQ(choices.at(0).second, 0);
  EXPECT_EQ(S(choices.at(1).first), "utf8");
  for (int i = 3; i < choices.size(); ++i)
    EXPECT_LT(choices.at(i - 1).first.compare(choices.at(i).first, Qt::CaseInsensitive), 0);
  for (const auto &choice : choices)
    EXPECT_FALSE(choice.first.contains(QLatin1Char(' '))) << S(choice.first);
  EXPECT_EQ(ClientCharsetChoiceIndex(myctUtf8), 1);
  EXPECT_EQ(ClientCharsetChoiceIndex(myctUnknown), 0);

  const QStringList fonts = FontCharsetNames();
  ASSERT_EQ(fonts.size(), 19);
  EXPECT_EQ(S(fonts.first()), "DEFAULT_CHARSET");
  EXPECT_EQ(S(fonts.last()), "OEM_CHARSET");
  EXPECT_EQ(S(FontCharsetCaption(dfcRUSSIAN_CHARSET)), "RUSSIAN_CHARSET (Cyrillic)");
  EXPECT_EQ(FontCharsetByCaption("russian_charset (cyrillic)"), dfcRUSSIAN_CHARSET);
  EXPECT_EQ(FontCharsetByName("GREEK_CHARSET"), dfcGREEK_CHARSET);
  EXPECT_EQ(FontCharsetByName("nonsense"), dfcDEFAULT_CHARSET);
}

TEST(RegistrationRulesValues, HiddenKindsCompareWithoutOrder) {
  EXPECT_FALSE(HiddenObjectsDiffer("2,28,60", "60, 2,28"));
  EXPECT_TRUE(HiddenObjectsDiffer("2,28", "2,28,60"));
  EXPECT_EQ(S(JoinHiddenObjectKinds(HiddenObjectKinds("2, 28\n2"))), "2,28");
  // "asked not to refresh" outlives a save only when nothing newly turns
  // refreshing on
  EXPECT_TRUE(KeepAskedNotToRefresh(true, true, true));
  EXPECT_TRUE(KeepAskedNotToRefresh(true, false, false));
  EXPECT_FALSE(KeepAskedNotToRefresh(true, false, true));
  EXPECT_FALSE(KeepAskedNotToRefresh(false, true, false));
}

TEST(RegistrationRulesValues, AMisspeltPropertyNameRaises) {
  TMyDatabase db;
  SetRegValue(&db, "AutoConnect", true);
  EXPECT_TRUE(db.AutoConnect());
  SetRegValue(&db, "DBFontCharset", int(dfcGREEK_CHARSET));
  EXPECT_EQ(db.DBFontCharset(), dfcGREEK_CHARSET);
  EXPECT_THROW(SetRegValue(&db, "AutoConect", true), Exception);
  EXPECT_THROW(RegValue(&db, "NoSuchThing"), Exception);
}

} // namespace
