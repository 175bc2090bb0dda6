// The server-object layer of the server kind: unique names, the current
// host, host captions, the "Server Objects" folder and the pruning of the
// host desktop keys against a sandbox host.

#include "appcore/ServObjServer.h"

#include "appcore/CoreFunx.h"
#include "appcore/DesktopOpenRoutines.h"

#include "metadata/MySQLMeta.h"
#include "metadata/ServObjMeta.h"
#include "platform/registry/Registry.h"
#include "tests/appcore/ServerKindTestSupport.h"

#include "tests/support/TestServer.h"
#include "tests/support/ServerObjectsLock.h"

#include <gtest/gtest.h>

namespace {

class TNamesLoader : public IMetaCollectionLoader {
public:
  QStringList Names;
  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &) override {
    QList<TMetaNameEntry> entries;
    for (const QString &name : Names)
      entries.append({name, QString(), 1});
    return entries;
  }
  void LoadObject(TRefreshableMetaCollection &, TMetaNamedItem &) override {}
};

struct ServObjServerTest : ::testing::Test {
  TSettingsServer Server;
  TMyRepository Repository;
  ServObjServerTest() { HostList().SetAllDatabases(Repository.Databases()); }
  ~ServObjServerTest() override {
    HostList().Clear();
    HostList().SetAllDatabases(nullptr);
  }
  TServObjHost *AddHost(const QString &name, const QString &port) {
    auto host = std::make_unique<TMyHost>();
    host->SetName(name);
    host->SetPort(port);
    return HostList().Add(std::move(host));
  }
};

} // namespace

TEST_F(ServObjServerTest, UniqueNamesTryTheNameItselfForNegativeStarts) {
  TManagerDatabase db;
  auto *items = new TMetaItemsCollection(&db, CollectionItemClassOf<TMetaField>());
  db.AddCollection(items);
  auto loader = std::make_shared<TNamesLoader>();
  items->SetLoader(loader);
  const struct {
    QStringList Names;
    int Start;
    const char *Expected;
  } rows[] = {
      {{"srv", "srv1"}, -2, "srv2"}, {{}, -2, "srv"},      {{}, -1, "srv"},
      {{"srv"}, -1, "srv0"},         {{"srv"}, 5, "srv5"}, {{}, 0, "srv0"},
  };
  for (const auto &row : rows) {
    loader->Names = row.Names;
    items->RefreshNames();
    EXPECT_EQ(MakeUniqueServerObjectName(items, "srv", row.Start), row.Expected) << row.Start;
  }
}

TEST_F(ServObjServerTest, CurrentHostFallsBackToADisconnectedOneOrNone) {
  EXPECT_EQ(Server.CurrentHost(), nullptr);
  TServObjHost *host = AddHost("db1", "3306");
  EXPECT_EQ(Server.CurrentHost(), host);
  EXPECT_FALSE(Server.HasActiveHost());
}

TEST_F(ServObjServerTest, HostsAreFoundByCaptionInAnyCase) {
  TServObjHost *host = AddHost("Db.Example", "3307");
  EXPECT_EQ(Server.FindHostByFullName("db.example:3307"), host);
  EXPECT_EQ(Server.FindHostByFullName("db.example"), nullptr);
}

TEST_F(ServObjServerTest, HostChoicesAndCaptionsResolveToListedHostsThenRegistrations) {
  TESSALY_REQUIRE_MYSQL(sandbox);
  Server.InitMainRepository(&Repository);
  struct TUnbind {
    TSettingsServer &S;
    ~TUnbind() { S.InitMainRepository(nullptr); }
  } unbind{Server};
  auto *shop = qobject_cast<TMyDatabase *>(Repository.RegisterDatabase());
  shop->SetAlias("shop");
  shop->SetName("mysql");
  shop->SetHost(sandbox.Host);
  shop->SetPort(QString::number(sandbox.Port));
  shop->SetLogin(sandbox.User);
  shop->SetPassword(sandbox.Password);
  ASSERT_TRUE(shop->Connect());
  auto *far = qobject_cast<TMyDatabase *>(Repository.RegisterDatabase());
  far->SetAlias("far");
  far->SetHost("far.invalid");
  far->SetPort("3311");
  far->SetDBConnectionType(dbctSSH);
  TServObjHost *listed = AddHost("Other.Invalid", "3310");
  const QString shopCaption = GetDatabaseHostDisplayName(shop);

  // Connected registrations first (the disconnected one is left out), then
  // listed hosts; only listed hosts carry a host.
  QList<THostChoice> choices = HostChoices();
  ASSERT_EQ(choices.size(), 2);
  EXPECT_EQ(choices[0].Caption, shopCaption);
  EXPECT_EQ(choices[0].Host, nullptr);
  EXPECT_EQ(choices[1].Caption, "Other.Invalid:3310");
  EXPECT_EQ(choices[1].Host, listed);
  TServObjHost *shopHost =
      HostList().GetByName(shop->Host(), shop->Port(), Repository.Databases(), dbctDirect);
  choices = HostChoices();
  ASSERT_EQ(choices.size(), 2);
  EXPECT_EQ(choices[0].Host, shopHost);

  QString name, port;
  TDBConnectionType type = dbctHTTP;
  const struct {
    QString Caption;
    bool Found;
    QString Name, Port;
    TDBConnectionType Type;
  } rows[] = {
      {"other.invalid:3310", true, "Other.Invalid", "3310", dbctDirect},
      {GetDatabaseHostDisplayName(far), true, "far.invalid", "3311", dbctSSH},
      {"nowhere.invalid", false, "", "", dbctDirect},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(ResolveHostByFullName(row.Caption, name, port, type), row.Found)
        << row.Caption.toStdString();
    EXPECT_EQ(name, row.Name);
    EXPECT_EQ(port, row.Port);
    EXPECT_EQ(type, row.Type);
  }

  TMyHost stranger;
  EXPECT_EQ(FindListedHost(listed), listed);
  EXPECT_EQ(FindListedHost(&stranger), nullptr);
  EXPECT_EQ(FindListedHost(nullptr), nullptr);
  shop->Disconnect();
}

TEST_F(ServObjServerTest, AHostsDesktopReopensItsActiveWindowsOneByOneAndMakesNoKeys) {
  TServObjHost *host = AddHost("desk.invalid", "3306");
  const QString hostKey =
      Server.GetHostFormsKey() + "\\" + EscapeRegKeyName(GetHostDisplayName(host));
  {
    TRegistry reg;
    const struct {
      const char *Name;
      bool Active;
    } rows[] = {{"a", true}, {"b", false}, {"c.d", true}};
    for (const auto &row : rows) {
      ASSERT_TRUE(reg.OpenKey(hostKey + "\\Servers\\" + EscapeRegKeyName(row.Name), true));
      reg.WriteBool("IsActive", row.Active);
      reg.CloseKey();
    }
  }
  QStringList opened;
  const TDesktopOpenRoutines saved = DesktopOpenRoutines();
  DesktopOpenRoutines().OpenHostObject = [&](THost *h, int type, const QString &name) {
    EXPECT_EQ(h, host);
    opened << QString("%1 %2").arg(type).arg(name);
    // One window that cannot open does not keep the others shut.
    if (name == "a")
      throw std::runtime_error("refused");
  };
  Server.RestoreHostDesktop(host);
  DesktopOpenRoutines() = saved;
  EXPECT_EQ(opened, QStringList({"160 a", "160 c.d"}));
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists(hostKey + "\\LogFileGroups"));
  EXPECT_FALSE(reg.KeyExists(hostKey + "\\TableSpaces"));
}

TEST_F(ServObjServerTest, AHostObjectsDescriptionShowsItsPlainName) {
  std::unique_ptr<TExplorerObject> eo =
      TExplorerObject::MakeForHostObject("h.invalid", "3307", dbctDirect);
  eo->SetName("srv.one");
  eo->SetObjType(343);
  EXPECT_EQ(eo->DisplayNameWONameSpace(), "srv.one");
  EXPECT_EQ(eo->GetExplorerNodeText(), "srv.one");
  EXPECT_EQ(eo->HostPort(), "3307");
}

TEST_F(ServObjServerTest, TheServerObjectsFolder) {
  EXPECT_EQ(Server.GetObjectNames(225), "Server Objects");
  EXPECT_TRUE(Server.CanDuplicateObject(343));
}

TEST_F(ServObjServerTest, PruningDropsTheKeysOfDroppedObjectsThenEmptyKeys) {
  TESSALY_REQUIRE_MYSQL(sandbox);
  tessaly::test::ServerObjectsLock objectsLock(sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  tessaly::test::ScratchDatabase scratch(sandbox);
  auto *db = qobject_cast<TMyDatabase *>(Repository.RegisterDatabase());
  db->SetAlias("pack");
  db->SetName(scratch.Name());
  db->SetHost(sandbox.Host);
  db->SetPort(QString::number(sandbox.Port));
  db->SetLogin(sandbox.User);
  db->SetPassword(sandbox.Password);
  TServObjHost *host = HostList().GetByName(sandbox.Host, QString::number(sandbox.Port),
                                            Repository.Databases(), dbctDirect);
  ASSERT_TRUE(host);
  ASSERT_TRUE(host->Connect());
  const QString kept = "tess_kept_" + scratch.Name();
  ASSERT_EQ(tessaly::test::ExecOnSandbox(
                sandbox, QString("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST "
                                 "'127.0.0.1', DATABASE 'x', USER 'u', PORT 3306)")
                             .arg(kept)),
            QString());
  const QString hostKey =
      Server.GetHostFormsKey() + "\\" + EscapeRegKeyName(GetHostDisplayName(host));
  {
    TRegistry reg;
    for (const QString &name : {kept, QString("tess_gone")}) {
      ASSERT_TRUE(reg.OpenKey(hostKey + "\\Servers\\" + EscapeRegKeyName(name), true));
      reg.WriteBool("IsActive", true);
      reg.CloseKey();
    }
  }
  Server.PackHostFormKeys(host);
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists(hostKey + "\\Servers\\" + EscapeRegKeyName(kept)));
  EXPECT_FALSE(reg.KeyExists(hostKey + "\\Servers\\tess_gone"));

  ASSERT_EQ(tessaly::test::ExecOnSandbox(sandbox, "DROP SERVER " + kept), QString());
  Server.GetHostItemsByQDOType(160, host)->RefreshNames();
  Server.PackHostFormKeys(host);
  EXPECT_FALSE(reg.KeyExists(hostKey + "\\Servers"));
  EXPECT_FALSE(reg.KeyExists(hostKey));
  host->Disconnect();
}
