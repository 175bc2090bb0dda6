/*
 * Runs MySQL scripts through TMySqlScript against a sandbox server and checks what was sent, what
 * the repository registered and what the databases hold afterwards. ScriptOnServer ties a
 * repository, a registered database and the script together; its Run feeds text in through a
 * memory stream and collects error messages for the failure output. Database states are read back
 * by the server's own client in a separate process, so they do not depend on the code under test.
 */
#include "compare/MySqlScript.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLParser.h"
#include "tests/compare/ScriptDumpFixture.h"

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

// A registered database on the sandbox server with a script over it.
struct ScriptOnServer {
  // Member order matters: db comes out of repository, and members are destroyed in reverse, so the
  // script goes before the repository it points to.
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TMyDatabase *db = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  TMySqlScript script;
  QStringList errors;

  ScriptOnServer(const MySqlServer &server, const QString &name) {
    PointAtSandbox(db, server, name);
    script.SetDatabase(db);
    script.SetRepository(&repository);
    script.OnError = [this](TBaseStatement *, const TScriptError &e) { errors << e.Message; };
  }
  ~ScriptOnServer() {
    // This body runs before the members are destroyed, so the connection closes while repository
    // and script still exist.
    if (db->Active())
      db->Disconnect();
  }
  bool Run(const QString &text) {
    TMemoryStream s;
    const QByteArray b = text.toUtf8();
    s.Write(b.constData(), b.size());
    // Writing leaves the position at the end; without the rewind the script would be read from
    // there and no statement found.
    s.SetPosition(0);
    return script.ExecuteScript(&s, ctUtf8);
  }
};

// Drops a database the test made through a script.
struct DropLater {
  MySqlServer server;
  // Goes between backticks unchanged, so a backtick in the name must already be doubled by the
  // caller.
  QString name;
  ~DropLater() { ExecOnSandbox(server, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name)); }
};

TEST(MySqlScript, CreateDatabaseRegistersItAndTheNextStatementsRunInIt) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // The backtick tests quoting: the raw name is what Name() must return, the doubled one goes into
  // SQL text. Locals die in reverse order, so s disconnects before drop runs, and scratch goes
  // last.
  const QString shop = scratch.Name() + QStringLiteral("_sh`op");
  DropLater drop{server, QString(shop).replace(u'`', QLatin1String("``"))};
  ScriptOnServer s(server, scratch.Name());
  QStringList askedFor;
  s.script.OnGetAlias = [&](TMySqlScript *, TManagerDatabase *db, TBaseStatement *,
                            QString &alias) {
    askedFor << db->Name();
    alias = db->Name() + QStringLiteral(" on sandbox");
  };
  const QString quoted = QString(shop).replace(u'`', QLatin1String("``"));
  EXPECT_TRUE(s.Run(QStringLiteral("CREATE DATABASE `%1`;\nCREATE TABLE t (a INT);").arg(quoted)))
      << s.errors.join(u'\n').toStdString();
  EXPECT_EQ(ClientQuery(server, shop, QStringLiteral("SHOW TABLES")), QStringLiteral("t\n"));
  EXPECT_EQ(ClientQuery(server, scratch.Name(), QStringLiteral("SHOW TABLES")), QString());
  ASSERT_EQ(s.repository.Databases()->Count(), 2);
  TManagerDatabase *made =
      s.repository.Databases()->FindByAlias(shop + QStringLiteral(" on sandbox"), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(askedFor, QStringList{shop});
  EXPECT_EQ(made->Name(), shop);
  EXPECT_EQ(made->Host(), s.db->Host());
  EXPECT_EQ(made->Port(), s.db->Port());
  EXPECT_EQ(made->Login(), s.db->Login());
  EXPECT_FALSE(made->Erroneous());

  // registered already: no second registration; DROP and ALTER register nothing
  const QString other = scratch.Name() + QStringLiteral("_other");
  // The database named by other was never created, so IF EXISTS keeps its DROP from failing.
  EXPECT_TRUE(s.Run(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`;\n"
                                   "ALTER DATABASE `%1` CHARACTER SET utf8mb4;\n"
                                   "DROP DATABASE IF EXISTS `%2`;")
                        .arg(quoted, other)))
      << s.errors.join(u'\n').toStdString();
  EXPECT_EQ(s.repository.Databases()->Count(), 2);
}

TEST(MySqlScript, SendsEachStatementOnceWithoutItsDelimiterAndNoComments) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScriptOnServer s(server, scratch.Name());
  s.db->Connect();
  TZMonitor monitor;
  QStringList sent;
  monitor.OnMonitorEvent = [&](const QString &sql, const QString &, const QString &, bool started,
                               double, int, int) {
    // Events with started set are skipped, so a statement reported at its start and at its end
    // counts once.
    if (!started && sql.contains(QLatin1String("marker")))
      sent << sql;
  };
  monitor.SetTransaction(s.db->Transaction());
  EXPECT_TRUE(
      s.Run(QStringLiteral("/* marker: only a comment */\n"
                           "DELIMITER $$\n"
                           "CREATE PROCEDURE p() BEGIN SELECT 'marker 1;'; SELECT 2; END$$\n"
                           "DELIMITER ;\n"
                           "CALL p() /* marker */;\n"
                           "SELECT 'marker;' ;;\n"
                           "-- marker at the end")))
      << s.errors.join(u'\n').toStdString();
  // The leading and trailing comments and the empty statement between the two semicolons of ";;"
  // must send nothing, and under $$ the semicolons in the procedure body must not split it.
  ASSERT_EQ(sent.size(), 3) << sent.join(u'\n').toStdString();
  EXPECT_EQ(sent[0],
            QStringLiteral("CREATE PROCEDURE p() BEGIN SELECT 'marker 1;'; SELECT 2; END"));
  EXPECT_EQ(sent[1], QStringLiteral("CALL p() /* marker */"));
  EXPECT_EQ(sent[2], QStringLiteral("SELECT 'marker;'"));
}

TEST(MySqlScript, TellsTheServerThreadOfItsSession) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScriptOnServer s(server, scratch.Name());
  EXPECT_EQ(s.script.GetQueryProcessId(), 0u);
  unsigned long during = 0;
  s.script.OnAfterExecStatement = [&](TBaseStatement *, bool) {
    // Taken while the run is still going on, because outside a run the id is 0.
    during = s.script.GetQueryProcessId();
  };
  EXPECT_TRUE(s.Run(QStringLiteral("SET @x = 1;")));
  const TMyRows rows = s.db->ReadRows(QStringLiteral("SELECT CONNECTION_ID()"));
  ASSERT_EQ(rows.Rows.size(), 1);
  EXPECT_EQ(QString::number(during), rows.Rows[0][0]);
  EXPECT_EQ(s.script.GetQueryProcessId(), 0u); // the run is over
}

class MySqlScriptDump : public ::testing::TestWithParam<bool> {};

// With raw binary bytes in the literals (no --hex-blob) the bytes that are
// no UTF-8 must reach the server as they are.
TEST_P(MySqlScriptDump, RunsADumpLikeTheServersOwnClient) {
  TESSALY_REQUIRE_MYSQL(server);
  ScriptDumpFixture dump(server, GetParam());
  ASSERT_TRUE(dump.Error.isEmpty()) << dump.Error.toStdString();
  ScratchDatabase reference(server), ours(server);
  ASSERT_EQ(dump.LoadWithClient(reference.Name()), QString());
  ScriptOnServer s(server, ours.Name());
  TFileStream file(dump.DumpFile, fmOpenRead | fmShareDenyWrite);
  int ran = 0;
  s.script.OnAfterExecStatement = [&](TBaseStatement *, bool ok) { ran += ok; };
  EXPECT_TRUE(s.script.ExecuteScript(&file, ctUtf8)) << s.errors.join(u'\n').toStdString();
  EXPECT_GT(ran, 30);
  const QString expected = dump.State(reference.Name());
  // State ignores client errors and keeps whatever output there is, so two failed reads would
  // compare equal. The checksum line of items proves that something was read.
  EXPECT_TRUE(expected.contains(QLatin1String("items\t"))) << expected.toStdString();
  EXPECT_EQ(dump.State(ours.Name()).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(HexAndRawBlobs, MySqlScriptDump, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "HexBlob" : "RawBlob";
                         });

} // namespace
