// The rows of the registration manager against the sandbox MariaDB: the
// server's databases with their registrations, the registered ones the
// server lost, the marks and applying them.

#include "appcore/DBManagerRows.h"
#include "appcore/MyServer.h"
#include "appcore/RegistrationRules.h"
#include "metadata/MySQLMetaDatabase.h"
#include "tests/appcore/ServerKindTestSupport.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

class DBManagerRowsTest : public ::testing::Test {
protected:
  // Builds the chain from the server up: scratch databases, server kind, repository, connected
  // host and the rows on top. A failed ASSERT here skips the test body, but TearDown still runs on
  // whatever was built.
  void SetUp() override {
    QString whyNot;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, whyNot)) << S(whyNot);
    Kept = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    Other = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    Fresh = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    Kind = std::make_unique<TSettingsServer>();
    Repository.reset(Kind->CreateRepository(nullptr));
    Kind->InitMainRepository(Repository.get());
    Host = std::make_unique<TMyHost>();
    Host->SetName(Server.Host);
    Host->SetPort(Port());
    Host->SetLogin(Server.User);
    Host->SetPassword(Server.Password);
    ASSERT_TRUE(Host->Connect());
    Rows = std::make_unique<TDBManagerRows>(Repository.get());
    Rows->SetHost(Host.get());
  }
  // Releases in the reverse order of SetUp, since the rows use the host and the repository. The
  // scratch databases are members and go later, after the host has disconnected.
  void TearDown() override {
    Rows.reset();
    // The host can be null or not connected when SetUp stopped early.
    if (Host && Host->Active())
      Host->Disconnect();
    Host.reset();
    Repository.reset();
    Kind.reset();
  }
  QString Port() const { return QString::number(Server.Port); }
  TManagerDatabase *Register(const QString &alias, const QString &name,
                             const QString &port = QString()) {
    // Adds an entry to the repository only; nothing is created on the server and no connection is
    // made. An empty port means the sandbox server's own.
    TManagerDatabase *db = Repository->RegisterDatabase();
    db->SetAlias(alias);
    db->SetName(name);
    db->SetHost(Server.Host);
    db->SetPort(port.isEmpty() ? Port() : port);
    return db;
  }
  // Compares names exactly, including case, and gives -1 when there is no such row. The tests rely
  // on that to show that a row is absent.
  int RowOf(const QString &name) const {
    for (int i = 0; i < Rows->DatabasesCount(); ++i)
      if (Rows->Row(i).Name == name)
        return i;
    return -1;
  }

  tessaly::test::MySqlServer Server;
  std::unique_ptr<tessaly::test::ScratchDatabase> Kept, Other, Fresh;
  std::unique_ptr<TSettingsServer> Kind;
  std::unique_ptr<TMetaRepository> Repository;
  std::unique_ptr<TMyHost> Host;
  std::unique_ptr<TDBManagerRows> Rows;
};

} // namespace

TEST_F(DBManagerRowsTest, RowsShowTheServersDatabasesWithTheirRegistrations) {
  // No such database exists on the server, so this registration stands for one that was dropped
  // there.
  const QString gone = Kept->Name() + QStringLiteral("_dropped");
  Register(QStringLiteral("kept"), Kept->Name());
  Register(QStringLiteral("gone"), gone);
  Register(QStringLiteral("other case"), Other->Name().toUpper());
  Register(QStringLiteral("elsewhere"), Fresh->Name(), QStringLiteral("1"));
  ASSERT_EQ(S(Rows->RefreshDatabaseList()), "");

  // One row for each way a registration can relate to the server: matching, left over, differing
  // in case, and belonging to another port.
  struct TExpected {
    QString Name;
    bool Register;
    QString Alias;
    int Image;
  };
  for (const TExpected &e : {TExpected{Kept->Name(), true, QStringLiteral("kept"), 0},
                             TExpected{gone, true, QStringLiteral("gone"), DeletedDBImage},
                             // ticked, but alias look-up compares names exactly
                             TExpected{Other->Name(), true, QString(), 0},
                             // registered on another port only
                             TExpected{Fresh->Name(), false, QString(), 0}}) {
    SCOPED_TRACE(S(e.Name));
    const int i = RowOf(e.Name);
    // Must stop the test, because -1 is no valid index for the calls below.
    ASSERT_GE(i, 0);
    EXPECT_EQ(Rows->Row(i).Register, e.Register);
    EXPECT_EQ(Rows->Row(i).Alias, e.Alias);
    EXPECT_EQ(Rows->Row(i).ImageIndex, e.Image);
    EXPECT_EQ(Rows->GetDBAction(i), dbaNone);
  }
  // The tick ignores case, so the upper-case registration is taken as belonging to the server's
  // database and gets no row as a lost one.
  EXPECT_EQ(RowOf(Other->Name().toUpper()), -1); // not listed a second time
  EXPECT_GE(RowOf(QStringLiteral("information_schema")), 0);
  for (int i = 1; i < Rows->DatabasesCount(); ++i)
    EXPECT_LE(Rows->Row(i - 1).Name.compare(Rows->Row(i).Name, Qt::CaseInsensitive), 0);
  EXPECT_FALSE(Rows->Modified());
  // The count itself is the first index past the end.
  EXPECT_THROW(Rows->GetDBAction(Rows->DatabasesCount()), EListError);

  // "Uncheck Deleted DB" marks exactly the dropped one.
  Rows->SetRegisterMarks(DeletedDBImage, false);
  // The first argument picks the rows by image and the second sets their tick. The action follows
  // from the tick compared with the present state: the dropped database is registered but no
  // longer ticked, which gives dbaRemove, and the untouched rows stay at dbaNone.
  for (int i = 0; i < Rows->DatabasesCount(); ++i)
    EXPECT_EQ(Rows->GetDBAction(i), i == RowOf(gone) ? dbaRemove : dbaNone) << i;
  EXPECT_FALSE(Rows->Row(RowOf(gone)).Register);
  EXPECT_TRUE(Rows->Modified());
}

TEST_F(DBManagerRowsTest, ANewlyTickedDatabaseGetsTheTemplateAliasMadeUnique) {
  const QString templ = MakeTemplateAlias(Server.Host, Port(), Fresh->Name());
  // Takes the template alias in advance. The port and name are different, so Fresh still counts as
  // unregistered, but aliases must be unique across the whole repository and the new one gets
  // "(1)".
  Register(templ, QStringLiteral("somewhere_else"), QStringLiteral("1"));
  ASSERT_EQ(S(Rows->RefreshDatabaseList()), "");
  const int i = RowOf(Fresh->Name());
  ASSERT_GE(i, 0);
  Rows->SetRegister(i, true);
  // The registration for the ticked row can be had before Apply. Its host and login come from the
  // connected host, not from anything entered by the user.
  TManagerDatabase *db = Rows->GetDatabases(i);
  EXPECT_EQ(db->Alias(), templ + QStringLiteral("(1)"));
  EXPECT_EQ(db->Name(), Fresh->Name());
  EXPECT_EQ(db->Host(), Server.Host);
  EXPECT_EQ(db->Login(), Server.User);
}

TEST_F(DBManagerRowsTest, ApplyRegistersAndUnregistersTheMarkedRowsAndSavesOnce) {
  const QString gone = Kept->Name() + QStringLiteral("_dropped");
  Register(QStringLiteral("kept"), Kept->Name());
  Register(QStringLiteral("gone"), gone);
  ASSERT_EQ(S(Rows->RefreshDatabaseList()), "");
  Rows->SetRegisterMarks(DeletedDBImage, false);
  Rows->SetRegister(RowOf(Fresh->Name()), true);
  // Ticking a registered database is no change, so only two rows are left to act on: the dropped
  // one and Fresh. The hooks below count on that 2.
  Rows->SetRegister(RowOf(Kept->Name()), true); // ticked again: already registered

  int saves = 0;
  QStringList unregistered, registered, steps;
  TDBManagerApplyHooks hooks;
  // Apply leaves the removal to this hook, which has to take the entry out of the repository
  // itself. The alias is read first because the entry may not be used after Delete.
  hooks.UnregisterDatabase = [&](TManagerDatabase *db) {
    unregistered << db->Alias();
    Repository->Databases()->Delete(Repository->Databases()->IndexOf(db));
  };
  hooks.DatabaseRegistered = [&](TManagerDatabase *db) { registered << db->Alias(); };
  hooks.SaveRegistrations = [&] {
    ++saves;
    EXPECT_EQ(unregistered.size() + registered.size(), 2); // after every row
  };
  int last = 0;
  // Positions run from 1 to the number of rows without a gap, so rows with nothing to do are
  // reported too. The status can be empty, and such calls are not collected.
  hooks.Progress = [&](int position, int count, const QString &status) {
    EXPECT_EQ(position, last + 1);
    EXPECT_EQ(count, Rows->DatabasesCount());
    last = position;
    if (!status.isEmpty())
      steps << status;
  };
  Rows->Apply(hooks);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(last, Rows->DatabasesCount());
  EXPECT_EQ(unregistered, QStringList{QStringLiteral("gone")});
  const QString alias = MakeTemplateAlias(Server.Host, Port(), Fresh->Name());
  EXPECT_EQ(registered, QStringList{alias});
  EXPECT_TRUE(steps.contains(QStringLiteral("Register Database : ") + alias));
  EXPECT_TRUE(steps.contains(QStringLiteral("Unregister Database : gone")));
  TManagerDatabase *added = Repository->Databases()->FindByAlias(alias, true);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Name(), Fresh->Name());
  EXPECT_EQ(added->Port(), Port());
  // The password is carried over from the host as well; the connection made next depends on it.
  EXPECT_EQ(added->Password(), Server.Password);
  // The new registration connects.
  EXPECT_TRUE(added->Connect());
  added->Disconnect();

  // After a new reading the dropped database has neither a registration nor a place on the server,
  // so its row is gone, while Fresh shows its new alias and nothing is left to apply.
  ASSERT_EQ(S(Rows->RefreshDatabaseList()), "");
  EXPECT_FALSE(Rows->Modified());
  EXPECT_EQ(RowOf(gone), -1);
  EXPECT_EQ(Rows->Row(RowOf(Fresh->Name())).Alias, alias);
}

TEST_F(DBManagerRowsTest, AListThatCannotBeReadKeepsTheRows) {
  class TBrokenList : public TDBManagerRows {
  public:
    using TDBManagerRows::TDBManagerRows;
    // Off at first, so that one refresh succeeds and there are rows to keep when the next one
    // fails.
    bool Broken = false;
    void GetServerDatabaseNames(QStringList &names) const override {
      if (Broken)
        throw Exception(QStringLiteral("Lost connection to server"));
      TDBManagerRows::GetServerDatabaseNames(names);
    }
  } rows(Repository.get());
  rows.SetHost(Host.get());
  ASSERT_EQ(S(rows.RefreshDatabaseList()), "");
  const int count = rows.DatabasesCount();
  ASSERT_GT(count, 2);
  // Nothing is registered in this test, so ticking any row makes it a pending dbaAdd that the
  // failed refresh could lose.
  rows.SetRegister(0, true);
  rows.Broken = true;
  // The failure comes back as text and not as an exception: a fixed sentence, a line break and the
  // message of the error. An empty string means success.
  EXPECT_EQ(S(rows.RefreshDatabaseList()),
            "Can't obtain database list from the server.\nLost connection to server");
  EXPECT_EQ(rows.DatabasesCount(), count);
  // The pending mark survives along with the row, so the names must be read completely before the
  // old rows are replaced.
  EXPECT_EQ(rows.GetDBAction(0), dbaAdd);
  EXPECT_TRUE(rows.Modified());
}
