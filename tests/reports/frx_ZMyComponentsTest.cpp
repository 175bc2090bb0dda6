// The MySQL database and query components of user reports on the sandbox
// server: templates without secrets, the report login, the session through
// an SSH forward, errors that stop a report, binding and unbinding.

#include "reports/frx_ZMyComponents.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/SSHFwd.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/registry/Registry.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// The texts of every prepared page, in order.
QStringList PreparedTexts(const TReport &report) {
  QStringList out;
  for (const TPreparedPage &page : report.PreparedPages())
    for (const TPreparedObject &o : page.Objects)
      out << o.Text;
  return out;
}

// Each test gets its own scratch database with the same three goods, its own folder and its own
// SSH settings. A login prompt never reaches a user: its caption is kept in LoginCaptions, so a
// test can tell whether the password came from a registration or had to be asked for.
class ZMyComponentsTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function. Without this check the rest
    // would go on to build a scratch database on a sandbox that did not come up.
    if (HasFatalFailure())
      return;
    RegisterZMyReportComponents();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    // Exec returns an error text, empty on success. Later tests count on these rows: two names
    // contain an o, one begins with c, and ids run from 1 to 3 without a match for id 9.
    ASSERT_EQ(S(Scratch->Exec(
                  "CREATE TABLE goods (id INT PRIMARY KEY, name VARCHAR(40), note TEXT) "
                  "CHARACTER SET utf8mb4; INSERT INTO goods VALUES (1, 'tea', NULL), "
                  "(2, 'mocha \u00fc', 'x'), (3, 'cocoa', NULL)")),
              "");
    // Returning false plays a user who cancels the dialog. The handler captures this, so TearDown
    // has to remove it before the fixture is gone.
    ServerKindPrompts().DatabaseLogin = [this](TDatabaseLoginRequest &request) {
      LoginCaptions << request.Caption;
      return false;
    };
    // SSH engine settings whose known_hosts file may trust the sandbox sshd
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(SshKey, true);
    // The known_hosts file does not exist yet; Trust writes it in the tests that need SSH.
    reg.WriteString(QStringLiteral("KnownHostsFile"), Dir.filePath(QStringLiteral("known_hosts")));
    // Comes after the value is written, so the engine is started on a key that already names the
    // known_hosts file.
    SSHInitEngine(HKEY_CURRENT_USER, SshKey);
  }
  void TearDown() override {
    // The handler points into this fixture; left in place, the next prompt would call into a
    // destroyed object.
    ServerKindPrompts().DatabaseLogin = {};
    SshFreeSessions();
    // Scratch was built from Sandbox, so it is released before the base class takes down its own
    // part.
    Scratch.reset();
    DBDependTest::TearDown();
  }

  // A database component for the scratch database without its password.
  TfrxZMyDatabase *AddDatabase(TReport &report, const QString &name = "BRNRDatabase_1") {
    // The component is handed to the data page as its parent, and callers do not free it. One test
    // deletes it on purpose to see the queries let go.
    auto *db = new TfrxZMyDatabase(report.DataPage(true));
    db->SetName(name);
    db->SetHost(Sandbox.Host);
    db->SetPort(QString::number(Sandbox.Port));
    db->SetLogin(Sandbox.User);
    db->SetDatabaseName(Scratch->Name());
    return db;
  }
  // A query of the database and a master band printing its names.
  TfrxZMyQuery *AddQuery(TReport &report, TfrxZMyDatabase *db, const QString &sql) {
    // The name is fixed and the memo below refers to it, so call this once per report at most.
    auto *q = new TfrxZMyQuery(report.DataPage(true));
    q->SetName(QStringLiteral("BRNRQuery_1"));
    q->SetDatabase(db);
    q->SetSQL(sql);
    // The query sits on the data page, while the band that prints it gets a report page of its
    // own. AddDetailBand later relies on this page being the last one.
    TReportPage *page = report.AddPage();
    auto *band = new TReportBand(bkMasterData, page);
    band->CreateUniqueName();
    band->SetBounds(0, 40, 0, 20);
    // The band finds its query by name, not by pointer, which is why the link can survive saving
    // and loading.
    band->SetDataSetName(q->Name());
    auto *memo = new TReportMemoView(band);
    memo->CreateUniqueName();
    memo->SetBounds(0, 0, 300, 20);
    memo->SetText(QStringLiteral("[BRNRQuery_1.\"name\"]"));
    return q;
  }
  // Appends one known_hosts entry for the server, in the bracketed form that OpenSSH uses for a
  // host with a port: [host]:port, key type, key. It must run before the first connection, or the
  // server's key is unknown to the engine.
  void Trust(const tessaly::test::SshServer &ssh) {
    QFile pub(ssh.HostKeyFile);
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    // A public key line reads type, key, comment. Trimming drops the line end, and only the first
    // two parts are used below; value() gives an empty part instead of failing when one is absent.
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    QFile kh(Dir.filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(kh.open(QIODevice::WriteOnly | QIODevice::Append));
    kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " +
             parts.value(0) + " " + parts.value(1) + "\n");
  }

  // Held by pointer so that SetUp can leave early without one and TearDown can choose the moment
  // it goes.
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  // Holds the known_hosts file and the exported PDF, and is removed together with the fixture.
  QTemporaryDir Dir;
  // The random part keeps runs that share one registry from reading each other's settings.
  QString SshKey =
      QStringLiteral("Software\\TessalyTest\\ReportSSH-") + QUuid::createUuid().toString(QUuid::Id128);
  // Captions in the order the prompts came. An empty list after a successful report means that no
  // password had to be asked for.
  QStringList LoginCaptions;
};

} // namespace

// The report is saved while connected and with every secret filled in, then loaded into a second
// report that knows only the template. That second report has to find its password again through
// the registration made in the first line.
TEST_F(ZMyComponentsTest, ATemplateKeepsNoSecretsLoadsDisconnectedAndConnectsWhenItsQueryOpens) {
  Register(QStringLiteral("shop"), Scratch->Name());
  TReport report;
  TfrxZMyDatabase *db = AddDatabase(report);
  // Set on purpose, so that the saved template has real secrets to leave out.
  db->SetPassword(Sandbox.Password);
  db->SetSSHLogin(QStringLiteral("tunnel-user"));
  db->SetSSHPassword(QStringLiteral("ssh-secret-5811"));
  db->SetSSHPassPhrase(QStringLiteral("phrase-secret-7702"));
  AddQuery(report, db, QStringLiteral("SELECT name FROM goods ORDER BY id"));
  // Connecting before saving puts Connected="true" into the template; the loaded component must
  // stay disconnected in spite of it.
  db->SetConnected(true);
  ASSERT_TRUE(db->Connected());
  const QByteArray xml = report.SaveToXml();
  EXPECT_TRUE(xml.contains("<ZMyDatabase")) << xml.constData();
  EXPECT_TRUE(xml.contains("Connected=\"true\"")) << xml.constData();
  EXPECT_TRUE(xml.contains("SSHLogin=\"tunnel-user\"")) << xml.constData();
  EXPECT_TRUE(xml.contains("Database=\"BRNRDatabase_1\"")) << xml.constData();
  // The bare word Password also catches an attribute name such as SSHPassword, whatever its value.
  // It does not match SSHPassPhrase, which is looked for through its value only.
  for (const char *secret : {"ssh-secret-5811", "phrase-secret-7702", "Password"})
    EXPECT_FALSE(xml.contains(secret)) << secret << "\n" << xml.constData();
  // Every byte array contains the empty one, so the check would fail for a sandbox login without a
  // password.
  if (!Sandbox.Password.isEmpty()) {
    EXPECT_FALSE(xml.contains(Sandbox.Password.toUtf8()));
  }

  // a template that carries a pass phrase from elsewhere still loads
  QByteArray foreign = xml;
  // Relies on the saved element having no SSHPassPhrase of its own, since XML forbids the same
  // attribute twice in one element.
  foreign.replace("<ZMyDatabase ", "<ZMyDatabase SSHPassPhrase=\"from-elsewhere\" ");
  TReport loaded;
  loaded.LoadFromXml(foreign);
  auto *db2 = qobject_cast<TfrxZMyDatabase *>(loaded.FindObject("BRNRDatabase_1"));
  auto *q2 = qobject_cast<TfrxZMyQuery *>(loaded.FindObject("BRNRQuery_1"));
  ASSERT_NE(db2, nullptr);
  ASSERT_NE(q2, nullptr);
  EXPECT_FALSE(db2->Connected());
  EXPECT_EQ(S(db2->Password()), "");
  EXPECT_EQ(S(db2->SSHPassPhrase()), "from-elsewhere");
  // The link is resolved by name inside the loaded report; it must be the new component and not
  // the one of the first report.
  EXPECT_EQ(q2->Database(), db2);
  EXPECT_EQ(S(db2->Host()), S(Sandbox.Host));
  EXPECT_EQ(S(db2->Port()), S(QString::number(Sandbox.Port)));
  // the report login takes the password of the registration
  ASSERT_TRUE(loaded.PrepareReport()) << S(loaded.Error());
  // Nobody called SetConnected on this component: preparing the report opened the query, and that
  // opened the session.
  EXPECT_TRUE(db2->Connected());
  EXPECT_TRUE(LoginCaptions.isEmpty()) << S(LoginCaptions.join("|"));
  EXPECT_EQ(PreparedTexts(loaded), QStringList({"tea", "mocha \u00fc", "cocoa"}));
}

// No test database is registered here, so no registration can supply a password and both cases
// reach the prompt, which cancels. The report must then fail with a useful text and leave no
// half-made pages behind.
TEST_F(ZMyComponentsTest, AReportThatCannotConnectStopsWithTheReason) {
  struct Case {
    const char *Name;
    // Runs after AddDatabase and spoils one of the working settings it made.
    std::function<void(TfrxZMyDatabase *)> Setup;
    // A part of the expected error: the login in the first case, the component's name in the
    // second.
    const char *Reason;
    int LoginDialogs;
  } cases[] = {
      // no registration has this login: the user is asked and cancels
      {"unknown login", [](TfrxZMyDatabase *db) { db->SetLogin("nobody_here"); }, "nobody_here",
       1},
      {"closed port", [](TfrxZMyDatabase *db) { db->SetPort("1"); }, "BRNRDatabase_1", 1},
  };
  for (const Case &c : cases) {
    // The list belongs to the fixture and would otherwise carry the first case's caption into the
    // second.
    LoginCaptions.clear();
    TReport report;
    TfrxZMyDatabase *db = AddDatabase(report);
    c.Setup(db);
    AddQuery(report, db, QStringLiteral("SELECT name FROM goods"));
    EXPECT_FALSE(report.PrepareReport()) << c.Name;
    EXPECT_TRUE(report.Error().contains(c.Reason)) << c.Name << ": " << S(report.Error());
    EXPECT_FALSE(db->Connected()) << c.Name;
    EXPECT_EQ(report.PreparedPageCount(), 0) << c.Name;
    ASSERT_EQ(LoginCaptions.size(), c.LoginDialogs) << c.Name;
    // The caption names database and host only, so it is the same for both cases although login
    // and port differ.
    EXPECT_EQ(S(LoginCaptions.value(0)), S(Scratch->Name() + " on " + Sandbox.Host)) << c.Name;
  }
}

// Setting an address to the value it already has must not cost the session, while a real change
// must drop it at once, since the open session would belong to the wrong server.
TEST_F(ZMyComponentsTest, TheSameHostKeepsTheSessionAndAnotherOneClosesIt) {
  Register(QStringLiteral("shop"), Scratch->Name());
  TReport report;
  TfrxZMyDatabase *db = AddDatabase(report);
  db->SetConnected(true);
  ASSERT_TRUE(db->Connected());
  db->SetHost(Sandbox.Host);
  db->SetPort(QString::number(Sandbox.Port));
  EXPECT_TRUE(db->Connected());
  // The setter alone closes the session. Nothing connects afterwards, so the name never has to
  // resolve.
  db->SetHost(QStringLiteral("elsewhere.invalid"));
  EXPECT_FALSE(db->Connected());
  EXPECT_EQ(S(db->Host()), "elsewhere.invalid");
  // The component and the connection inside it must agree on the new host.
  EXPECT_EQ(S(db->Database()->Host()), "elsewhere.invalid");
}

TEST_F(ZMyComponentsTest, ThroughSshTheHostIsTheRemoteOneWhileTheSessionRunsToTheForward) {
  TESSALY_REQUIRE_SSHD(ssh);
  Trust(ssh);
  // an SSH registration of the same server hands over both passwords
  TMyDatabase *reg = Register(QStringLiteral("tunnelled"), Scratch->Name());
  reg->SetSSHEnabled(true);
  reg->SetSSHHost(ssh.Host);
  reg->SetSSHPort(ssh.Port);
  reg->SetSSHLogin(ssh.User);
  // Password and pass phrase are set on the registration only. The component below gets the same
  // SSH host, port and login but no secrets, so whatever it holds later came from here.
  reg->SetSSHPassword(ssh.Password);
  reg->SetSSHPassPhrase(QStringLiteral("registered-phrase"));
  TReport report;
  TfrxZMyDatabase *db = AddDatabase(report);
  db->SetSSHEnabled(true);
  db->SetSSHHost(ssh.Host);
  db->SetSSHPort(ssh.Port);
  db->SetSSHLogin(ssh.User);
  AddQuery(report, db, QStringLiteral("SELECT name FROM goods ORDER BY id DESC"));
  ASSERT_TRUE(report.PrepareReport()) << S(report.Error());
  ASSERT_TRUE(db->Connected());
  EXPECT_TRUE(LoginCaptions.isEmpty());
  // Filled in while the report was prepared, as the test gave the component neither value.
  EXPECT_EQ(S(db->SSHPassword()), S(ssh.Password));
  EXPECT_EQ(S(db->SSHPassPhrase()), "registered-phrase");
  EXPECT_EQ(S(db->Host()), S(Sandbox.Host));
  EXPECT_EQ(S(db->Port()), S(QString::number(Sandbox.Port)));
  EXPECT_EQ(S(db->Database()->Host()), "127.0.0.1");
  EXPECT_GT(db->SSHListenPort(), 0);
  // The port is not fixed in the test; it is compared with the one the component says it listens
  // on.
  EXPECT_EQ(S(db->Database()->Port()), S(QString::number(db->SSHListenPort())));
  EXPECT_EQ(PreparedTexts(report), QStringList({"cocoa", "mocha \u00fc", "tea"}));
  db->SetConnected(false);
  // Zero stands for no forward. Disconnecting must end the forward and the SSH session as well,
  // before TearDown frees what is left.
  EXPECT_EQ(db->SSHListenPort(), 0);
  EXPECT_EQ(SshSessionCount(), 0);
  // switching SSH off gives the connection the server's address again
  db->SetSSHEnabled(false);
  EXPECT_EQ(S(db->Database()->Host()), S(Sandbox.Host));
  EXPECT_EQ(S(db->Database()->Port()), S(QString::number(Sandbox.Port)));
}

// Covers both ends of the link between a query and its database: how a new query picks one, and
// how both the component and its inner query forget it when it is deleted.
TEST_F(ZMyComponentsTest, QueriesFindTheirDatabaseAndLoseItWhenItIsRemoved) {
  Register(QStringLiteral("shop"), Scratch->Name());
  TReport report;
  TfrxZMyDatabase *first = AddDatabase(report);
  // A second database makes the choice below meaningful: the query must take the first, not the
  // latest.
  AddDatabase(report, QStringLiteral("BRNRDatabase_2"));
  // dropped in the designer: the report's first MySQL database
  auto *dropped = new TfrxZMyQuery(report.DataPage());
  dropped->SetName(QStringLiteral("BRNRQuery_9"));
  dropped->DesignCreate();
  EXPECT_EQ(dropped->Database(), first);
  EXPECT_EQ(dropped->Query()->Database(), first->Database());
  TfrxZMyQuery *q = AddQuery(report, first, QStringLiteral("SELECT id, name, note FROM goods"));
  // Opening the query by itself, without preparing a report, is enough to connect the database.
  ASSERT_NO_THROW(q->Open());
  EXPECT_TRUE(first->Connected());
  EXPECT_EQ(q->Query()->Fields()->Count(), 3);
  // Deleted while its query is open and its session is live, the hardest moment for it.
  // BRNRDatabase_2 is still there, yet the query must end up with no database and not move over to
  // it.
  delete first;
  EXPECT_EQ(q->Database(), nullptr);
  EXPECT_EQ(q->Query()->Database(), nullptr);
  QString error;
  // The failure comes back as false with a text naming the query, where Open above is checked for
  // exceptions.
  EXPECT_FALSE(q->PrepareData(error));
  EXPECT_TRUE(error.contains("BRNRQuery_1")) << S(error);
  EXPECT_FALSE(report.PrepareReport());
}

// Construction puts a component at the head of the chain and destruction takes it out again.
TEST_F(ZMyComponentsTest, PaletteComponentsFormAChainHeadedByTheLatest) {
  // Something may already be in the chain, so the end state is compared with this value and not
  // with null.
  auto *before = TfrxZMyComponents::Head();
  {
    TfrxZMyComponents a;
    EXPECT_EQ(TfrxZMyComponents::Head(), &a);
    // Made on the heap so that it can go before a does, which shows the head falling back to the
    // older one.
    auto *b = new TfrxZMyComponents;
    EXPECT_EQ(TfrxZMyComponents::Head(), b);
    delete b;
    EXPECT_EQ(TfrxZMyComponents::Head(), &a);
  }
  EXPECT_EQ(TfrxZMyComponents::Head(), before);
  EXPECT_EQ(S(TfrxZMyComponents::Description()), "Z MySQL Components");
  EXPECT_EQ(S(TfrxZMyDatabase::Description()), "ZMySQL Database");
  EXPECT_TRUE(RegisteredReportDataComponents().contains("ZMyDatabase"));
  EXPECT_TRUE(RegisteredReportDataComponents().contains("ZMyQuery"));
}

namespace {

// A detail band under the first master band, printing one field of a query.
void AddDetailBand(TReport &report, const QString &dataSet, const QString &text) {
  // Takes the last page, so AddQuery must have run before; on a report without pages there is
  // nothing to take.
  TReportPage *page = qobject_cast<TReportPage *>(report.Pages().last());
  auto *band = new TReportBand(bkDetailData, page);
  band->CreateUniqueName();
  // The master band spans 40 to 60, so a top of 80 puts this one below it.
  band->SetBounds(0, 80, 0, 20);
  band->SetDataSetName(dataSet);
  AddMemo(band, text, 20, 0, 300, 20);
}

} // namespace

// The detail query has a parameter :id but no parameter list; its value comes from the field of
// the same name in the master's current record. Good 1 gives bag and leaf, good 2 gives bean, good
// 3 gives nothing, and the part with id 9 belongs to no good.
TEST_F(ZMyComponentsTest, ADetailQueryFollowsItsMasterThroughTheTemplateAndIntoThePdf) {
  Register(QStringLiteral("shop"), Scratch->Name());
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE parts (id INT, part VARCHAR(40)); INSERT INTO parts "
                            "VALUES (1, 'leaf'), (1, 'bag'), (2, 'bean'), (9, 'stray')")),
            "");
  TReport report;
  TfrxZMyDatabase *db = AddDatabase(report);
  // The id is never printed, but it must be selected because the detail's :id is filled from it.
  AddQuery(report, db, QStringLiteral("SELECT id, name FROM goods ORDER BY id"));
  auto *detail = new TfrxZMyQuery(report.DataPage(true));
  detail->SetName(QStringLiteral("Parts"));
  detail->SetDatabase(db);
  detail->SetSQL(QStringLiteral("SELECT part FROM parts WHERE id = :id ORDER BY part"));
  detail->SetMaster(QStringLiteral("BRNRQuery_1"));
  AddDetailBand(report, QStringLiteral("Parts"), QStringLiteral("part [Parts.\"part\"]"));

  // the link and the master survive the template
  TReport loaded;
  loaded.LoadFromXml(report.SaveToXml());
  auto *loadedDetail = qobject_cast<TfrxZMyQuery *>(loaded.FindObject("Parts"));
  ASSERT_NE(loadedDetail, nullptr);
  EXPECT_EQ(S(loadedDetail->Master()), "BRNRQuery_1");
  ASSERT_TRUE(loaded.PrepareReport()) << S(loaded.Error());
  // each good with its own parts, the third with none, the stray part nowhere
  EXPECT_EQ(PreparedTexts(loaded),
            QStringList({"tea", "part bag", "part leaf", "mocha \u00fc", "part bean", "cocoa"}));
  const QString pdf = Dir.filePath(QStringLiteral("detail.pdf"));
  loaded.ExportToPdf(pdf);
  // Text read back from a PDF can differ in blanks and empty lines, so these are evened out before
  // comparing; the order of the lines is what counts.
  const QStringList lines = PdfText(pdf).split(u'\n', Qt::SkipEmptyParts);
  QStringList printed;
  for (const QString &l : lines)
    printed << l.simplified();
  // A line of blanks alone passes the split above and only becomes empty through simplified().
  printed.removeAll(QString());
  EXPECT_EQ(printed,
            QStringList({"tea", "part bag", "part leaf", "mocha \u00fc", "part bean", "cocoa"}));
}

// Each case saves the report, loads it and prints a count of goods whose name matches the
// parameter. With %o% both mocha and cocoa match, giving 2. Pasted into the SQL, the text with
// quotes would make the condition true for all rows and give 3; as a value it matches no name and
// gives 0.
TEST_F(ZMyComponentsTest, ParametersTakeTheirExpressionsAsValuesNeverAsSqlText) {
  Register(QStringLiteral("shop"), Scratch->Name());
  struct Case {
    const char *Name;
    QList<TReportQueryParam> Params;
    // The value for the report variable Pattern; empty when the case does not use one.
    QString Variable;
    QStringList Printed;
  } cases[] = {
      {"a literal", {{"pat", "String", "%o%"}}, {}, {"n 2"}},
      {"a report variable", {{"pat", "", "[Pattern]"}}, "c%", {"n 1"}},
      {"a master field per record",
       {{"pat", "String", "[BRNRQuery_1.\"name\"]"}},
       {},
       {"tea", "n 1", "mocha \u00fc", "n 1", "cocoa", "n 1"}},
      {"quotes stay a value", {{"pat", "String", "x' OR '1'='1"}}, {}, {"n 0"}},
      {"a number that is none", {{"pat", "Integer", "twelve"}}, {}, {"n 0"}},
  };
  for (const Case &c : cases) {
    TReport report;
    TfrxZMyDatabase *db = AddDatabase(report);
    // The expected texts decide the layout: six of them mean a master band with a detail, one
    // means a single band. A new case that expects several texts gets the master query too.
    const bool perRecord = c.Printed.size() > 1;
    if (perRecord)
      AddQuery(report, db, QStringLiteral("SELECT id, name FROM goods ORDER BY id"));
    // No master is set even for the case per record; there the expression in the parameter is the
    // only tie to the master's field.
    auto *count = new TfrxZMyQuery(report.DataPage(true));
    count->SetName(QStringLiteral("Counted"));
    count->SetDatabase(db);
    // An aggregate without GROUP BY returns one row even when nothing matches, so a miss prints n
    // 0 and not an empty report.
    count->SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM goods WHERE name LIKE :pat"));
    count->SetParams(c.Params);
    if (perRecord) {
      AddDetailBand(report, QStringLiteral("Counted"), QStringLiteral("n [Counted.\"n\"]"));
    } else {
      auto *band = new TReportBand(bkMasterData, report.AddPage());
      band->CreateUniqueName();
      band->SetBounds(0, 40, 0, 20);
      band->SetDataSetName(QStringLiteral("Counted"));
      AddMemo(band, QStringLiteral("n [Counted.\"n\"]"), 0, 0, 300, 20);
    }
    TReport loaded;
    loaded.LoadFromXml(report.SaveToXml());
    // Name, type and expression must come through the XML unchanged, quotes and percent signs
    // included.
    ASSERT_EQ(qobject_cast<TfrxZMyQuery *>(loaded.FindObject("Counted"))->Params(), c.Params)
        << c.Name;
    if (!c.Variable.isEmpty())
      loaded.SetVariable(QStringLiteral("Pattern"), c.Variable);
    ASSERT_TRUE(loaded.PrepareReport()) << c.Name << ": " << S(loaded.Error());
    EXPECT_EQ(PreparedTexts(loaded), c.Printed) << c.Name;
  }
  // Exec answers with an error text and not with the count, so the empty string shows that the
  // table still exists after the case with quotes.
  EXPECT_EQ(S(Scratch->Exec("SELECT COUNT(*) FROM goods")), "");
}

// Two queries that wait for each other's record could never be opened. The report has to notice
// the circle and fail with a text.
TEST_F(ZMyComponentsTest, QueriesThatAreEachOthersMasterStopTheReport) {
  Register(QStringLiteral("shop"), Scratch->Name());
  TReport report;
  TfrxZMyDatabase *db = AddDatabase(report);
  TfrxZMyQuery *first = AddQuery(report, db, QStringLiteral("SELECT id, name FROM goods"));
  auto *second = new TfrxZMyQuery(report.DataPage(true));
  second->SetName(QStringLiteral("Second"));
  second->SetDatabase(db);
  second->SetSQL(QStringLiteral("SELECT name FROM goods WHERE id = :id"));
  // One half of the circle, set through the component.
  second->SetMaster(first->Name());
  AddDetailBand(report, QStringLiteral("Second"), QStringLiteral("[Second.\"name\"]"));
  TReport loaded;
  QByteArray xml = report.SaveToXml();
  // The other half is written into the template, so the circle first exists in the loaded report
  // and is found when that one is prepared.
  xml.replace("Name=\"BRNRQuery_1\"", "Name=\"BRNRQuery_1\" Master=\"Second\"");
  loaded.LoadFromXml(xml);
  EXPECT_FALSE(loaded.PrepareReport());
  EXPECT_TRUE(loaded.Error().contains("Cyclic link")) << S(loaded.Error());
}
