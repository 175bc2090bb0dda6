// Server properties, the SHOW commands window and the SQL monitor: their
// rules without a server, then the windows on the sandbox.

#include "tests/admin/AdminTestSupport.h"

#include "admin/MySQLMonF.h"
#include "admin/MySQLMonRules.h"
#include "admin/MySQLShowF.h"
#include "admin/ServPropsF.h"
#include "admin/ServPropsRules.h"
#include "admin/ServerPropConst.h"
#include "appcore/ToolOptions.h"
#include "dataview/BaseDataFm.h"
#include "dataview/MyDataFm.h"
#include "platform/ui/StatusBar.h"
#include "shell/MainEntryPoints.h"
#include "tests/support/WindowShots.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

TEST(ServerPropsRules, VariablesFallIntoTheirPrefixGroupsAndTheRestIntoOther) {
  const struct {
    const char *Name;
    bool Status;
    TServerVarDivision Division;
    bool In;
  } cases[] = {{"Threads_connected", true, vdThreads, true},
               {"Threads_connected", true, vdOther, false},
               {"Threads_connected", true, vdAll, true},
               {"Tessaly_made_up", true, vdOther, true},
               {"Tessaly_made_up", true, vdAll, true},
               {"Tessaly_made_up", true, vdGeneral, false},
               {"threads_connected", true, vdThreads, false}, // case-sensitive
               {"bdb_cache_size", false, vdBDB, true},
               {"bdb_cache_size", false, vdCaches, true},
               {"innodb_buffer_pool_size", false, vdInnoDB, true},
               {"innodb_buffer_pool_size", false, vdBuffers, true},
               {"sql_mode", false, vdSQL, true},
               {"sql_mode", false, vdOther, false}};
  for (const auto &c : cases)
    EXPECT_EQ(VariableInDivision(c.Name, c.Division, c.Status), c.In)
        << c.Name << " " << c.Division;
  EXPECT_EQ(StatusVariableRecs().size(), 105);
  EXPECT_EQ(SystemVariableRecs().size(), 129);
  EXPECT_EQ(S(ServerVarDivisionCaption(vdFullTextSearch)), "Full Text Search");
}

TEST(ServerPropsRules, UptimeCountsHoursPastADay) {
  EXPECT_EQ(S(UptimeText(3 * 86400 + 4 * 3600 + 5 * 60 + 6)), "76:05:06");
  EXPECT_EQ(S(UptimeText(59)), "0:00:59");
  EXPECT_EQ(S(UptimeText(3600, u'.')), "1.00.00");
}

TEST(ServerPropsRules, SetValuesAreWrittenAsOneLiteral) {
  const struct {
    const char *Value;
    TMySqlEscapeMode Mode;
    const char *Literal;
  } cases[] = {{"5", emBackslashEscapes, "5"},
               {"-1.5", emBackslashEscapes, "-1.5"},
               {"OFF", emBackslashEscapes, "OFF"},
               {"STRICT_TRANS_TABLES,NO_ZERO_DATE", emBackslashEscapes,
                "'STRICT_TRANS_TABLES,NO_ZERO_DATE'"},
               {"it's", emBackslashEscapes, "'it''s'"},
               {"a\\b", emBackslashEscapes, "'a\\\\b'"},
               {"a\\b", emNoBackslashEscapes, "'a\\b'"},
               {"", emBackslashEscapes, "''"},
               {"'ready'", emBackslashEscapes, "'ready'"},
               {"'it''s'", emBackslashEscapes, "'it''s'"},
               // Not one literal: a quote inside ends it, so it is quoted.
               {"'a' OR 'b'", emBackslashEscapes, "'''a'' OR ''b'''"},
               {"'a\\'", emBackslashEscapes, "'''a\\\\'''"},
               {"1; DROP TABLE t", emBackslashEscapes, "'1; DROP TABLE t'"}};
  for (const auto &c : cases)
    EXPECT_EQ(S(SetVariableLiteral(c.Value, c.Mode)), c.Literal) << c.Value;
  EXPECT_EQ(S(SetVariableSql(1, "max_connections", "5", emBackslashEscapes)),
            "SET GLOBAL max_connections = 5");
  EXPECT_EQ(S(SetVariableSql(0, "sql_mode", "", emBackslashEscapes)), "SET sql_mode = ''");
  EXPECT_EQ(S(SetVariableSql(2, "a = 1, b", "5", emBackslashEscapes)), "");
}

TEST(ServerPropsRules, TheGeneralLogShowsTheNewestRowsInTheChosenOrder) {
  const QString limited = GeneralLogSql(false, true, 50);
  EXPECT_TRUE(limited.contains("'%d.%m.%Y'")) << S(limited);
  EXPECT_FALSE(limited.contains("%x")) << S(limited);
  EXPECT_TRUE(limited.contains("order by event_time desc LIMIT 50) as newest order by event_time"))
      << S(limited);
  EXPECT_TRUE(GeneralLogSql(true, false, 50).endsWith(" order by event_time desc"));
  EXPECT_EQ(S(ProcessListSql(32356)), "SHOW PROCESSLIST;");
  EXPECT_EQ(S(ProcessListSql(101106)), "SHOW FULL PROCESSLIST;");
}

TEST(MySQLMonitorRules, EventsAreClassifiedByTheFirstWordTheTextContains) {
  const struct {
    const char *Sql;
    TSQLMonitorOperation Kind;
  } cases[] = {{"DISCONNECT", sqlmDisconnect},
               {"connect to 127.0.0.1", sqlmConnect},
               {"BEGIN", sqlmBegin},
               {"commit", sqlmCommit},
               {"ROLLBACK", sqlmRollback},
               {"SHOW TABLES", sqlmShow},
               {"SELECT * FROM showroom", sqlmShow},
               {"PING", sqlmPingServer},
               {"SELECT 1", sqlmExecute}};
  for (const auto &c : cases)
    EXPECT_EQ(ClassifyMonitorEvent(c.Sql), c.Kind) << c.Sql;
  EXPECT_TRUE(IsMonitorEventHidden("SELECT 1", TSQLMonitorOperations()));
  EXPECT_FALSE(IsMonitorEventHidden("SELECT 1", TSQLMonitorOperations(sqlmExecute)));
}

TEST(MySQLShowRules, CommandsNeedTheirTargetAndCreateDatabaseQuotesTheName) {
  EXPECT_EQ(S(SQLShowStatement(sscShowCreateDatabase, "my db")), "Show create database `my db`");
  EXPECT_EQ(S(SQLShowStatement(sscShowCreateDatabase, "shop")), "Show create database shop");
  EXPECT_EQ(S(SQLShowStatement(sscShowCreateDatabase)), "");
  EXPECT_EQ(S(SQLShowCaption(sscShowCreateDatabase)), "Show create database");
  EXPECT_EQ(S(SQLShowActionName(sscShowTriggers)), "aShowTriggers");
  EXPECT_EQ(SQLShowRunKind(sscShowTables, false, true), ssrClearCommand);
  EXPECT_EQ(SQLShowRunKind(sscShowEngines, false, false), ssrSelectTarget);
  EXPECT_EQ(SQLShowRunKind(sscShowEngines, false, true), ssrRunOnHost);
  EXPECT_EQ(SQLShowRunKind(sscShowTables, true, false), ssrRunOnDatabase);
  EXPECT_EQ(SQLShowRunKind(sscUnknown, true, true), ssrNone);
}

class ServerToolsTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (HasFatalFailure())
      return;
    Factory->DataFrame.Register<TMyDataFrame>();
  }
};

TEST_F(ServerToolsTest, ServerPropertiesShowVariablesTheUptimeAndSetAValue) {
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->resize(1000, 650);
  ASSERT_TRUE(w->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  EXPECT_TRUE(w->windowTitle().contains(HostCaption())) << S(w->windowTitle());
  EXPECT_TRUE(w->stServer()->PanelText(0).startsWith("Server Version: "));
  w->SelectDivision(true, vdAll);
  ASSERT_GT(w->StatusModel()->rowCount(), 50);
  EXPECT_GT(w->Uptime(), 0);
  EXPECT_EQ(w->stServer()->PanelText(1), "Uptime: " + UptimeText(w->Uptime()));
  const qint64 before = w->Uptime();
  QMetaObject::invokeMethod(w->UpTimer(), "timeout", Qt::DirectConnection);
  EXPECT_EQ(w->Uptime(), before + 1);
  w->SelectDivision(true, vdThreads);
  for (int i = 0; i < w->StatusModel()->rowCount(); ++i)
    EXPECT_TRUE(w->StatusModel()->Rows().Rows[i].value(0).startsWith("Threads_"));
  // Set a session variable through the dialog's rules.
  w->SelectDivision(false, vdAll);
  const int row = w->SystemRow(QStringLiteral("sql_mode"));
  ASSERT_GE(row, 0);
  w->tlSysVar()->setCurrentIndex(w->SystemModel()->index(row, 0));
  const QString modes = QStringLiteral("STRICT_TRANS_TABLES,NO_ZERO_DATE");
  ASSERT_TRUE(w->EditVariable(&modes, 2)) << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(w->SystemModel()->Rows().Rows[row].value(1), modes);
  Shoot(w, "server-properties");
}

TEST_F(ServerToolsTest, KillQueryEndsAnotherSessionsSleepAndDecliningStopsTheRest) {
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  TMyDatabase *sleeper = Connected(QStringLiteral("sleeper"), QStringLiteral("mysql"));
  const qint64 id = sleeper->ThreadId();
  std::atomic<bool> done{false};
  QString error;
  std::thread worker([&] {
    try {
      sleeper->ExecQuery(QStringLiteral("SELECT SLEEP(100)"));
    } catch (const std::exception &e) {
      error = QString::fromUtf8(e.what());
    }
    done = true;
  });
  QThread::msleep(300);
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->Pages()->setCurrentWidget(w->tsProc());
  Process();
  int row = -1;
  for (int i = 0; i < w->ProcModel()->rowCount(); ++i)
    if (w->ProcModel()->Value(i, "Id").toLongLong() == id)
      row = i;
  ASSERT_GE(row, 0);
  w->ProcView()->selectRow(row);
  // Declined: nothing is killed.
  Dialogs.Answers = {mrNo};
  w->KillSelected(true);
  EXPECT_EQ(Dialogs.Shown.value(0), KillQueryQuestion(id));
  QThread::msleep(200);
  EXPECT_FALSE(done);
  for (int i = 0; i < w->ProcModel()->rowCount(); ++i)
    if (w->ProcModel()->Value(i, "Id").toLongLong() == id)
      row = i;
  w->ProcView()->selectRow(row);
  Dialogs.Answers = {mrYes};
  w->KillSelected(true);
  worker.join();
  EXPECT_TRUE(done);
  // The session is alive after its query was killed.
  EXPECT_EQ(sleeper->ThreadId(), id);
  EXPECT_NO_THROW(sleeper->ExecQuery(QStringLiteral("SELECT 1")));
}

TEST_F(ServerToolsTest, TheGeneralLogPageShowsTheNewestRows) {
  Exec("SET GLOBAL log_output = 'TABLE'");
  Exec("SET GLOBAL general_log = 'ON'");
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  const QString marker = QStringLiteral("SELECT 'tessaly_log_%1'").arg(QCoreApplication::applicationPid());
  Settings().Tools()->ServerProperties()->SetGeneralQueryLogUseLimit(true);
  Settings().Tools()->ServerProperties()->SetGeneralQueryLogLimitRecords(20);
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  // The window's own reads while it opens are logged too: the marker goes in
  // after them, so that it is among the newest rows the page asks for.
  db->ExecQuery(marker);
  w->Pages()->setCurrentWidget(w->tsGeneralLog());
  Process();
  Exec("SET GLOBAL general_log = 'OFF'");
  EXPECT_TRUE(w->gtvGeneralLog()->isVisibleTo(w)) << S(Dialogs.Shown.join('\n'));
  ASSERT_LE(w->LogModel()->rowCount(), 20);
  bool seen = false;
  for (int i = 0; i < w->LogModel()->rowCount(); ++i)
    seen = seen || w->LogModel()->Value(i, "argument").contains(marker);
  EXPECT_TRUE(seen);
  EXPECT_EQ(w->stServer()->PanelText(2), QStringLiteral("Limit: 20"));
  EXPECT_TRUE(w->LogModel()->Value(0, "EventDate").endsWith(QString::number(QDate::currentDate().year())));
}

TEST_F(ServerToolsTest, ShowCommandsRunOnTheChosenTargetAndTellTheirErrors) {
  tessaly::test::ScratchDatabase scratch(Sandbox);
  TMyDatabase *db = Connected(QStringLiteral("shows"), scratch.Name());
  MainEntryPoints().ShowMySQLShowWindow(sscShowTables, db);
  Process();
  auto *w = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->resize(900, 600);
  EXPECT_EQ(w->laCaption()->text(), QStringLiteral("Command: 'Show tables'"));
  ASSERT_NE(w->DataFm(), nullptr);
  EXPECT_FALSE(w->paError()->isVisibleTo(w));
  for (int c = 1; c <= SQLShowCommandCount; ++c) {
    w->SetSQLShowCmd(TSQLShowCommand(c));
    Process();
    // Each runs into the grid or says why not.
    EXPECT_TRUE(w->DataFm() || w->paError()->isVisibleTo(w)) << c;
    if (w->paError()->isVisibleTo(w))
      EXPECT_TRUE(w->paError()->text().startsWith("Error: ")) << c;
  }
  // The running command again does nothing; Refresh reruns it.
  const int runs = w->Runs();
  w->SetSQLShowCmd(sscShowTriggers);
  EXPECT_EQ(w->Runs(), runs);
  w->Action(QStringLiteral("aRefresh"))->trigger();
  EXPECT_EQ(w->Runs(), runs + 1);
  // Only a host: a database command is cleared.
  w->SelectConnection(HostCaption(), 11, 2);
  Process();
  EXPECT_EQ(w->SQLShowCmd(), sscUnknown);
  EXPECT_EQ(w->DataFm(), nullptr);
  // A host command runs as the host's account on the host's server.
  w->SetSQLShowCmd(sscShowDatabases);
  Process();
  ASSERT_NE(w->DataFm(), nullptr) << S(w->paError()->text());
  EXPECT_FALSE(w->paError()->isVisibleTo(w)) << S(w->paError()->text());
  EXPECT_EQ(w->TempDB()->Host(), Sandbox.Host);
  EXPECT_EQ(w->TempDB()->Login(), Sandbox.User);
  Shoot(w, "show-commands");
  // Nothing chosen: the window asks for a target.
  w->SelectConnection(QString(), -1, 2);
  w->SetSQLShowCmd(sscShowEngines);
  EXPECT_TRUE(Dialogs.Shown.contains("Please, select host or database")) << S(Dialogs.Shown.join('\n'));
}

TEST_F(ServerToolsTest, TheMonitorIsOneWindowShowingTheThreadIdOfItsSessions) {
  MainEntryPoints().SQLMonitor();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  MainEntryPoints().SQLMonitor();
  EXPECT_EQ(TfmMySQLMonitor::Instance(), monitor);
  TMyDatabase *db = Connected(QStringLiteral("watched"), QStringLiteral("mysql"));
  db->ExecQuery(QStringLiteral("SELECT 'watched' FROM DUAL"));
  Process();
  const QString text = monitor->Text();
  EXPECT_TRUE(text.contains("SELECT 'watched' FROM DUAL;")) << S(text);
  EXPECT_TRUE(text.contains(QStringLiteral("Thread ID") )) << S(text);
  EXPECT_TRUE(text.contains(QString::number(db->ThreadId()))) << S(text);
  // With every kind off nothing more is written.
  Settings().Tools()->SQLMonitor()->SetSQLMonitorOperations(TSQLMonitorOperations());
  const int size = int(monitor->Text().size());
  db->ExecQuery(QStringLiteral("SELECT 'hidden'"));
  Process();
  EXPECT_EQ(int(monitor->Text().size()), size);
  Shoot(monitor, "sql-monitor");
}

} // namespace
