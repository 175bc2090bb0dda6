// The SQL monitor: the lines its buffer writes, the lock between threads,
// masked secrets, the owner-only log and its size limit, and statements of
// a real session on the sandbox MariaDB reaching the window.

#include "frames/BaseSQLMonF.h"

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/NavBar.h"

#include "tests/support/Screenshots.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>

#include <atomic>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// The 89 milliseconds must come out as ".089", which shows that the format pads them with a zero.
const QDateTime When(QDate(2026, 3, 4), QTime(5, 6, 7, 89));

// The lines of the buffer for a list of events (sql, started, identity,
// exec time, fetch time).
QStringList Lines(TDelayedMonitorInfo &info, bool showTime) {
  QStringList lines;
  // Processing also empties the buffer, so a second call on the same object writes only the events
  // added since.
  info.ProcessMonitorEvents(lines, showTime);
  return lines;
}

TEST(DelayedMonitorInfo, StatementsEndWithOneSemicolon) {
  TMyDelayedMonitorInfo info;
  // The times of -1 stand for "not measured"; events added this way get no duration line.
  EXPECT_EQ(info.Add("SELECT 1", "", true, "7", When, -1, -1).Sql, "SELECT 1;");
  EXPECT_EQ(info.Add("SELECT 2;", "", true, "7", When, -1, -1).Sql, "SELECT 2;");
}

TEST(DelayedMonitorInfo, HeadersOncePerSessionAndTheTimeLines) {
  TMyDelayedMonitorInfo info;
  info.SetDateTimeFormat("yyyy-MM-dd hh:mm:ss.zzz");
  // These three events are finished ones (started is false), so they write their result but not
  // their SQL text. The second shares session 7 with the first and gets no header, while the third
  // changes to session 8 and gets a new one. Its missing fetch time drops the part after the
  // slash: 2000 gives "2.000 sec" alone.
  info.Add("SELECT 1", "OK", false, "7", When, 1500, 250);
  info.Add("SELECT 2", "OK", false, "7", When, -1, -1);
  info.Add("SELECT 3", "OK", false, "8", When, 2000, -1);
  const QStringList expected = {"",
                                "",
                                "-- Thread ID        : 7",
                                "-- Duration / Fetch : 1.500 sec / 0.250 sec",
                                "-- Result           : OK",
                                "-- Finished         : 2026-03-04 05:06:07.089",
                                "-- Result           : OK",
                                "",
                                "",
                                "-- Thread ID        : 8",
                                "-- Duration / Fetch : 2.000 sec",
                                "-- Result           : OK"};
  EXPECT_EQ(Lines(info, true), expected);
  EXPECT_EQ(info.Count(), 0);

  // Without time only the identity, operation and result labels pad.
  info.Add("SELECT 4", "", true, "", When, -1, -1);
  // This is the end of the statement started just above. Both have an empty identity, which is
  // written as "Unknown" and counts as one session, so there is one header. The times of 10 are
  // left out because showTime is false.
  info.Add("SELECT 4", "done", false, "", When, 10, 10);
  EXPECT_EQ(Lines(info, false), (QStringList{"", "", "-- Thread ID : Unknown", "-- Operation : ",
                                             "", "SELECT 4;", "-- Result    : done"}));
}

TEST(DelayedMonitorInfo, RejectedEventsWriteNothingAndKeepTheLastSession) {
  TDelayedMonitorInfo info;
  info.OnDelayedMonitorEvent = [](const TDelayedMonitorInfoItem &item, bool &accept) {
    accept = !item.Sql.startsWith("PING");
  };
  info.Add("SELECT 1", "OK", false, "1", When, -1, -1);
  // The rejected event carries another identity. Were it remembered as the last session, the next
  // event of session 1 would write its header a second time.
  info.Add("PING", "OK", false, "2", When, -1, -1);
  info.Add("SELECT 2", "OK", false, "1", When, -1, -1);
  const QStringList lines = Lines(info, false);
  EXPECT_EQ(lines.count("-- Statament ID : 1"), 1);
  // Two blank lines, one header and two results make five.
  EXPECT_EQ(lines.size(), 5);
}

// The monitor as the MySQL window will classify: pings are filtered out.
class TTestMonitor : public TfmBaseSQLMonitor {
public:
  // Collects the SQL of the events passed to ShowMonitorEvent, including those that
  // IsEventFilteredOut keeps out of the text.
  QStringList Seen;

protected:
  // The filter has no parameter and judges the text stored here, so the SQL must be set before the
  // filter is asked about an event.
  void SetEventSql(const QString &sql) override { FSql = sql; }
  bool IsEventFilteredOut() override { return FSql.startsWith("PING"); }
  void ShowMonitorEvent(const TDelayedMonitorInfoItem &item) override { Seen << item.Sql; }
  // This buffer class labels the session "Thread ID", which the session test looks for; the base
  // class uses another label.
  std::unique_ptr<TDelayedMonitorInfo> CreateDelayedMonitorInfo() override {
    return std::make_unique<TMyDelayedMonitorInfo>();
  }

private:
  QString FSql;
};

// Gives each test a fresh, visible monitor window. The window is deleted in TearDown, while
// FRegistry, a member, is destroyed only afterwards and so covers the window's whole life.
class SQLMonitor : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestAppConsts();
    Monitor = CreateForm<TTestMonitor>();
    Monitor->resize(760, 420);
    Monitor->show();
  }
  void TearDown() override { delete Monitor; }
  TRegistryFileScope FRegistry;
  TTestMonitor *Monitor = nullptr;
};

TEST_F(SQLMonitor, SecretsAreMaskedAndTheLogIsTheOwnersOnly) {
  QTemporaryDir dir;
  TSQLMonitorSettings settings;
  settings.ShowTime = false;
  settings.LogSQLEvents = true;
  settings.SQLLogFile = dir.filePath("monitor.log");
  Monitor->ApplySettings(settings);
  EXPECT_EQ(Monitor->MaxSize(), 0); // no limit without ClearSQLLog
  // On the main thread an event is written at once, to the window and the log, so the checks below
  // need no event processing.
  Monitor->AddMonitorEvent("CREATE USER u IDENTIFIED BY 'hunter2'", "", -1, -1, When, true, "5");
  Monitor->AddMonitorEvent("PING", "", -1, -1, When, true, "5");
  EXPECT_FALSE(Monitor->Text().contains("hunter2"));
  EXPECT_TRUE(Monitor->Text().contains("IDENTIFIED BY '***'"));
  EXPECT_FALSE(Monitor->Text().contains("PING"));
  // Both events were shown to the subclass, though only the first reached the text.
  EXPECT_EQ(Monitor->Seen.size(), 2);
  QFile log(settings.SQLLogFile);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The log holds UTF-16, so its size in bytes is halved to get code units. The temporary byte
  // array lives until the end of the full expression, long enough for fromUtf16 to copy from it.
  const QString logged = QString::fromUtf16(
      reinterpret_cast<const char16_t *>(log.readAll().constData()), log.size() / 2);
  EXPECT_TRUE(logged.contains("IDENTIFIED BY '***'"));
  EXPECT_FALSE(logged.contains("hunter2"));
  // The keyword is needed because the function of the same name hides the type.
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(settings.SQLLogFile).constData(), &st), 0);
  // The mask leaves the permission bits and drops the file type; 0600 is read and write for the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  settings.ClearSQLLog = true;
  // The limit counts units of 1024 bytes: 4 becomes a MaxSize of 4096.
  settings.SQLLogLimit = 4;
  Monitor->ApplySettings(settings);
  EXPECT_EQ(Monitor->MaxSize(), 4096);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(Monitor, QStringLiteral("SQLMonitor")));
}

TEST_F(SQLMonitor, AStatementOfSeveralLinesIsLoggedWithTheLineEndsOfTheFile) {
  QTemporaryDir dir;
  TSQLMonitorSettings settings;
  settings.ShowTime = false;
  settings.LogSQLEvents = true;
  settings.SQLLogFile = dir.filePath("monitor.log");
  Monitor->ApplySettings(settings);
  Monitor->AddMonitorEvent("SELECT 1,\n  2\nFROM dual", "", -1, -1, When, true, "5");
  QFile log(settings.SQLLogFile);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf16(
      reinterpret_cast<const char16_t *>(log.readAll().constData()), log.size() / 2);
  EXPECT_TRUE(logged.contains("\r\nSELECT 1,\r\n  2\r\nFROM dual")) << logged.toStdString();
  // Visits every line feed, also those the monitor writes around the statement. Testing i > 0
  // first keeps the look at the preceding character inside the string.
  for (qsizetype i = logged.indexOf(u'\n'); i >= 0; i = logged.indexOf(u'\n', i + 1))
    ASSERT_TRUE(i > 0 && logged.at(i - 1) == u'\r') << "a bare line feed at " << i;
}

TEST_F(SQLMonitor, WorkerEventsComeAfterTheFlushInLockOrder) {
  Monitor->AddMonitorEvent("SELECT 'main'", "", -1, -1, When, true, "1");
  QThread *worker = QThread::create([this] {
    for (int i = 0; i < 3; ++i)
      Monitor->AddMonitorEvent(QStringLiteral("SELECT %1").arg(i), "", -1, -1, When, true, "2");
  });
  worker->start();
  // Waiting blocks the main thread without running its event loop, so a flush meant for this
  // thread cannot happen yet.
  worker->wait();
  delete worker;
  // Nothing of the worker is written before the main thread flushes.
  EXPECT_FALSE(Monitor->Text().contains("SELECT 0;"));
  QCoreApplication::processEvents();
  const QString text = Monitor->Text();
  // A missing text gives -1. As the first position must be at least 0 and each further one greater
  // than the last, the comparisons also prove that all four were found.
  const qsizetype a = text.indexOf("SELECT 'main';"), b = text.indexOf("SELECT 0;"),
                  c = text.indexOf("SELECT 1;"), d = text.indexOf("SELECT 2;");
  EXPECT_GE(a, 0);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_LT(c, d);

  // An event that cannot take the lock in time is dropped.
  Monitor->LockTimeout = 10;
  // Another thread holds the lock until the event has been given up (or for
  // ten seconds, should the event wait for it).
  std::atomic<bool> locked{false}, given{false};
  // Two flags keep the threads in step: "locked" says that the lock is held, "given" that it may
  // be released. The thread that locks also unlocks.
  QThread *holder = QThread::create([&] {
    Monitor->Lock().lock();
    locked = true;
    for (int ms = 0; !given && ms < 10000; ++ms)
      QThread::msleep(1);
    Monitor->Lock().unlock();
  });
  holder->start();
  // Without this wait the event could take the lock before the holder does and be written after
  // all.
  while (!locked)
    QThread::msleep(1);
  Monitor->AddMonitorEvent("SELECT 'lost'", "", -1, -1, When, true, "1");
  given = true;
  // The holder uses the flags by reference, so it must end before they go out of scope.
  holder->wait();
  delete holder;
  EXPECT_FALSE(Monitor->Text().contains("lost"));
}

TEST_F(SQLMonitor, SessionStatementsReachTheWindow) {
  tessaly::test::MySqlServer server;
  QString whyNot;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(server, whyNot)) << whyNot.toStdString();
  auto settings = std::make_unique<TMyAppSettings>();
  SetAppSettings(settings.get());
  auto kind = std::make_unique<TMyServer>();
  std::unique_ptr<TMetaRepository> repository(kind->CreateRepository(nullptr));
  kind->InitMainRepository(repository.get());
  auto *db = qobject_cast<TMyDatabase *>(repository->RegisterDatabase());
  db->SetName("mysql");
  db->SetHost(server.Host);
  db->SetPort(QString::number(server.Port));
  db->SetLogin(server.User);
  db->SetPassword(server.Password);
  TZMonitor monitor;
  // The callback delivers the execution time before the fetch time, while AddMonitorEvent takes
  // fetch first. Both are plain integers, so the compiler would not notice a mix-up.
  monitor.OnMonitorEvent = [this](const QString &sql, const QString &result, const QString &ident,
                                  bool started, double, int exec, int fetch) {
    Monitor->AddMonitorEvent(sql, result, fetch, exec, QDateTime::currentDateTime(), started,
                             ident);
  };
  // Registered before Connect, so that the session is watched from its start, and removed again
  // below before the local monitor object is destroyed.
  MonitorList()->AddMonitor(&monitor);
  ASSERT_TRUE(db->Connect());
  db->ExecQuery("SELECT 'seen by the monitor'");
  db->Disconnect();
  MonitorList()->DeleteMonitor(&monitor);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Monitor->Text().contains("SELECT 'seen by the monitor';"))
      << Monitor->Text().toStdString();
  EXPECT_TRUE(Monitor->Text().contains("-- Thread ID"));
  // Taken down from the outside in: the global pointer is cleared before the repository is freed,
  // the repository goes before the server kind that created it, and the settings pointer is
  // cleared before its object is freed at the end of the scope.
  SetMainRepository(nullptr);
  repository.reset();
  kind.reset();
  SetAppSettings(nullptr);
}

TEST_F(SQLMonitor, ToolbarAndNavigationBarCarryTheEditorCommands) {
  QToolBar *toolbar = Monitor->findChild<QToolBar *>("tbMonitor");
  ASSERT_TRUE(toolbar);
  QStringList onToolbar;
  for (QAction *action : toolbar->actions())
    onToolbar << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
  TEditFrame *frame = Monitor->frmEdit();
  const QStringList expected = {"aClear",        "sqlSaveToFile", "|",
                                "sqlSearch",     "sqlSearchNext", "|",
                                "aAlwaysOnTop",  "|",             "aShowOptions",
                                "aDefaultSize"};
  EXPECT_EQ(onToolbar, expected);
  // The button is the editor frame's own action and not a copy, so its enabled state is shared
  // with the editor.
  EXPECT_EQ(toolbar->actions().at(1), frame->Action("sqlSaveToFile"));

  QStringList links;
  TNavBarGroup *general = Monitor->ngDatabase();
  for (int i = 0; i < general->LinkCount(); ++i)
    links << general->Links(i)->Item()->objectName();
  EXPECT_EQ(links, QStringList({"nbiClear", "nbiSave", "nbiFind", "nbiSearchAgain",
                                "nbiShowOptions", "nbiDefaultSize2", "nbiAlwaysOnTop"}));
  // Finds an item by its object name; the result is null if the group has no link to it.
  auto item = [general](const char *name) -> TNavBarItem * {
    for (int i = 0; i < general->LinkCount(); ++i)
      if (general->Links(i)->Item()->objectName() == QLatin1String(name))
        return general->Links(i)->Item();
    return nullptr;
  };

  // The editor's commands show while they are enabled.
  struct Case {
    const char *item, *action;
  } cases[] = {{"nbiSave", "sqlSaveToFile"}, {"nbiFind", "sqlSearch"},
               {"nbiSearchAgain", "sqlSearchNext"}};
  // Each action is disabled first and then enabled, so the item must change both ways and the
  // actions end up enabled. The item follows the action when UpdateActions runs.
  for (const Case &c : cases)
    for (bool enabled : {false, true}) {
      frame->Action(c.action)->setEnabled(enabled);
      Monitor->UpdateActions();
      EXPECT_EQ(item(c.item)->Visible(), enabled) << c.item;
    }

  // Clicking an item runs its command.
  Monitor->AddMonitorEvent("SELECT 'cleared'", "", -1, -1, When, true, "3");
  // Proves that the text was there, so its absence after the click is the work of the command.
  ASSERT_TRUE(Monitor->Text().contains("cleared"));
  item("nbiClear")->Click();
  EXPECT_FALSE(Monitor->Text().contains("cleared"));
  item("nbiAlwaysOnTop")->Click();
  EXPECT_TRUE(Monitor->aAlwaysOnTop()->isChecked());
  EXPECT_TRUE(Monitor->Settings().OnTop);
}

} // namespace

namespace {

// Always on Top gives the window its default bounds again, the work area,
// whatever size it had been given.
TEST_F(SQLMonitor, AlwaysOnTopPutsTheWindowAtItsDefaultBounds) {
  const QRect area(20, 30, 700, 500);
  // The hook is shared by the whole process, so the old one is kept and put back at the end. The
  // loop uses only EXPECT checks, which do not leave the function early, so the restoring line is
  // reached after a failed check too.
  const std::function<QRect()> old = ShellHooks().WorkingArea;
  ShellHooks().WorkingArea = [area] { return area; };
  for (const bool onTop : {true, false}) {
    SCOPED_TRACE(onTop);
    // Moved away from the work area in each pass; otherwise the second pass would find the bounds
    // left by the first and prove nothing.
    Monitor->setGeometry(100, 120, 300, 200);
    QCoreApplication::processEvents();
    TNavBarGroup *general = Monitor->ngDatabase();
    for (int i = 0; i < general->LinkCount(); ++i)
      if (general->Links(i)->Item()->objectName() == QLatin1String("nbiAlwaysOnTop"))
        general->Links(i)->Item()->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Monitor->aAlwaysOnTop()->isChecked(), onTop);
    // Qt hides a widget whose window flags are changed, so being visible after the switch is worth
    // its own check.
    EXPECT_TRUE(Monitor->isVisible());
    EXPECT_EQ(Monitor->geometry(), area);
  }
  ShellHooks().WorkingArea = old;
}

} // namespace
