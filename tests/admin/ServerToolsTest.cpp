// Server properties, the SHOW commands window and the SQL monitor: their
// rules without a server, then the windows on the sandbox.

#include "tests/admin/AdminTestSupport.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WaitUntil.h"

#include "admin/MySQLMonF.h"
#include "admin/MySQLMonRules.h"
#include "admin/MySQLShowF.h"
#include "admin/ServPropsF.h"
#include "admin/ServPropsRules.h"
#include "admin/ServerPropConst.h"
#include "admin/UserManagerF.h"
#include "shell/AdvancedImageComboBox.h"
#include "appcore/ToolOptions.h"
#include "dataview/BaseDataFm.h"
#include "dataview/BlobFm.h"
#include "frames/MemoEditFm.h"
#include "dataview/DataPrintReport.h"
#include "dataview/DataPrnPrvw.h"
#include "dataview/GridFilterDropDown.h"
#include "dataview/MyDataFm.h"
#include "frames/BaseHostWithListF.h"
#include "appcore/BaseServer.h"
#include "foundation/storage/PropRoutines.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/StatusBar.h"
#include "shell/MainEntryPoints.h"
#include "shell/OkCancelFr.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>
#include <functional>
#include <thread>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// What a screen reader reads of a cell: the text the table's accessible
// interface gives for it.
QString AccessibleCellText(QAbstractItemView *view, const QModelIndex &cell) {
  QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
  QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
  QAccessibleInterface *read = cells ? cells->cellAt(cell.row(), cell.column()) : nullptr;
  return read ? read->text(QAccessible::Name) : QStringLiteral("(no accessible cell)");
}

int ColumnCaptioned(const QAbstractItemModel *model, const QString &caption) {
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
      return c;
  return -1;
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

// Two sessions that each run "SELECT SLEEP(100)" on a thread of their own;
// a sleep still running is ended by a KILL QUERY on every way out of the
// test.
struct TSleepers {
  TMyDatabase *Db[2] = {};
  qint64 Ids[2] = {};
  std::atomic<bool> Done[2] = {false, false};
  std::thread Workers[2];
  std::function<void(qint64)> Kill;
  void Join() {
    for (std::thread &t : Workers)
      if (t.joinable())
        t.join();
  }
  ~TSleepers() {
    for (int i = 0; i < 2; ++i)
      if (Workers[i].joinable()) {
        Kill(Ids[i]);
        Workers[i].join();
      }
  }
};

class ServerToolsTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (HasFatalFailure())
      return;
    Factory->DataFrame.Register<TMyDataFrame>();
  }
  // Server Properties of the database, shown on its process list (the tab
  // clicked); none when the window or the list did not show.
  TfmServerProps *ShowProcessList(TMyDatabase *db) {
    MainEntryPoints().ServerProperties(db);
    Process();
    auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
    if (!w)
      return nullptr;
    w->resize(1000, 650);
    w->show();
    QTabBar *tabs = w->Pages()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(w->Pages()->indexOf(w->tsProc())).center());
    if (w->Pages()->currentWidget() != w->tsProc() ||
        !tessaly::test::WaitUntil([&] { return w->ProcView()->isVisible(); }))
      return nullptr;
    return w;
  }
  // A registration of the mysql database of a server of the test's own,
  // connected.
  TMyDatabase *ConnectedOn(const tessaly::test::MySqlServer &server) {
    TMyDatabase *db = Register(QStringLiteral("own"), QStringLiteral("mysql"));
    db->SetHost(server.Host);
    db->SetPort(QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
    EXPECT_TRUE(db->Connect());
    return db;
  }
  // Starts both sleeps and answers whether both run on the server (a kill
  // of a session that has not begun its statement yet ends nothing).
  bool StartSleeping(TSleepers &s, TMyDatabase *first, TMyDatabase *second) {
    s.Db[0] = first;
    s.Db[1] = second;
    s.Kill = [this](qint64 id) { Exec(QStringLiteral("KILL QUERY %1").arg(id)); };
    for (int i = 0; i < 2; ++i) {
      s.Ids[i] = s.Db[i]->ThreadId();
      s.Workers[i] = std::thread([&s, i] {
        try {
          s.Db[i]->ExecQuery(QStringLiteral("SELECT SLEEP(100)"));
        } catch (const std::exception &) {
        }
        s.Done[i] = true;
      });
    }
    return tessaly::test::WaitUntil([&] {
      return Client(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID "
                                   "IN (%1, %2) AND INFO = 'SELECT SLEEP(100)'")
                        .arg(s.Ids[0])
                        .arg(s.Ids[1])) == QStringLiteral("2");
    });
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
  // The system variables' general group lists its sub-groups by caption.
  ASSERT_GT(w->tlSystemTree()->Count(), 0);
  TTreeListNode *general = w->tlSystemTree()->Items(0);
  QStringList groups;
  for (int i = 0; i < general->Count(); ++i)
    groups << general->Items(i)->Text();
  EXPECT_EQ(S(general->Text()), "General");
  EXPECT_TRUE(groups.contains("Features")) << S(groups.join(", "));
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
  {
    TfmSetVaraible dialog(w);
    dialog.laVarName()->setText(QStringLiteral("sql_mode:"));
    dialog.edValue()->setText(modes);
    dialog.show();
    Shots(&dialog, "set-variable");
    EXPECT_EQ(ClippedTexts(&dialog), QStringList());
  }
  EXPECT_EQ(w->SystemModel()->Rows().Rows[row].value(1), modes);
  Shots(w, "server-properties");
}

// Refresh reads the page's variables again and keeps the focused one, by
// name, at its place in the list.
TEST_F(ServerToolsTest, RefreshKeepsTheFocusedVariableAtItsPlace) {
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->resize(1000, 650);
  w->show();
  ASSERT_TRUE(w->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  const struct {
    bool Status;
    const char *Name;
  } cases[] = {{false, "max_connections"}, {true, "Open_tables"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    QTabBar *tabs = w->Pages()->tabBar();
    const int tab = w->Pages()->indexOf(c.Status ? w->tsVar() : w->tsSysVar());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    ASSERT_EQ(w->Pages()->currentIndex(), tab);
    w->SelectDivision(c.Status, vdAll);
    auto *list = w->findChild<QTableView *>(c.Status ? "tlStatVars" : "tlSysVar");
    ASSERT_NE(list, nullptr);
    TRowsTableModel *model = c.Status ? w->StatusModel() : w->SystemModel();
    int row = -1;
    for (int i = 0; i < model->rowCount(); ++i)
      if (model->Rows().Rows[i].value(0) == QLatin1String(c.Name))
        row = i;
    ASSERT_GE(row, 30);
    ASSERT_TRUE(
        tessaly::test::WaitUntil([&] { return list->verticalScrollBar()->maximum() > 0; }, 5000));
    list->scrollTo(model->index(row, 1), QAbstractItemView::PositionAtCenter);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(model->index(row, 1)).center());
    ASSERT_EQ(list->currentIndex(), model->index(row, 1));
    const int place = list->rowViewportPosition(row);
    ASSERT_GT(place, 0);
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    QToolButton *refresh = tessaly::test::ToolbarButton(w->bmToolBar()->ToolBar(), w->aRefresh());
    ASSERT_NE(refresh, nullptr);
    QTest::mouseClick(refresh, Qt::LeftButton);
    const QModelIndex now = list->currentIndex();
    ASSERT_TRUE(now.isValid());
    EXPECT_EQ(S(model->Rows().Rows.value(now.row()).value(0)), c.Name);
    EXPECT_EQ(now.column(), 1);
    EXPECT_EQ(list->rowViewportPosition(now.row()), place);
    EXPECT_TRUE(list->selectionModel()->isSelected(now));
    if (!c.Status)
      Shots(w, "server-properties-refreshed");
  }
}

// The status page shows the server's counters, not those of the window's own
// session: statements run on another connection count.
TEST_F(ServerToolsTest, TheStatusCountersAreTheServersNotThoseOfTheWindowsSession) {
  const auto counter = [this](const char *name) {
    return Client(QStringLiteral("SHOW GLOBAL STATUS LIKE '%1'").arg(QLatin1String(name)))
        .section(u'\t', 1)
        .toLongLong();
  };
  Client(QStringLiteral("DO 1; DO 2; DO 3"));
  const qint64 done = counter("Com_do"), asked = counter("Questions");
  ASSERT_GE(done, 3);
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  w->SelectDivision(true, vdAll);
  QMap<QString, qint64> shown;
  for (const QStringList &row : w->StatusModel()->Rows().Rows)
    shown[row.value(0)] = row.value(1).toLongLong();
  // Counters only grow: the window read them after the client did.
  EXPECT_GE(shown.value(QStringLiteral("Com_do"), -1), done);
  EXPECT_GE(shown.value(QStringLiteral("Questions"), -1), asked);
}

// The value a user types is the value the variable gets, also after the user
// switched the window's own session to NO_BACKSLASH_ESCAPES (by a double
// click on sql_mode, as below).
TEST_F(ServerToolsTest, AValueSetAfterTheSessionStoppedBackslashEscapesIsTheTypedOne) {
  TMyDatabase *db = Connected(QStringLiteral("propsmode"), QStringLiteral("mysql"));
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->resize(1000, 650);
  ASSERT_TRUE(w->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  w->Pages()->setCurrentWidget(w->tsSysVar());
  Process();
  w->SelectDivision(false, vdAll);
  // The set-variable dialog as the user fills it: the value, "Session", OK.
  auto setBySession = [&](const QString &name, const QString &value) {
    const int row = w->SystemRow(name);
    ASSERT_GE(row, 0) << S(name);
    const QModelIndex index = w->SystemModel()->index(row, 1);
    w->tlSysVar()->scrollTo(index);
    Process();
    bool asked = false;
    SetDialogRunHook([&](QDialog *dialog) {
      auto *set = qobject_cast<TfmSetVaraible *>(dialog);
      ASSERT_NE(set, nullptr);
      asked = true;
      set->edValue()->setText(value);
      set->SetKind(2);
      auto *ok = set->findChild<TOkCancelFrame *>();
      ASSERT_NE(ok, nullptr);
      QMetaObject::invokeMethod(ok->buOK(), &QPushButton::click, Qt::QueuedConnection);
    });
    const QPoint at = w->tlSysVar()->visualRect(index).center();
    QTest::mouseClick(w->tlSysVar()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->tlSysVar()->viewport(), Qt::LeftButton, {}, at);
    Process();
    SetDialogRunHook({});
    EXPECT_TRUE(asked) << S(name);
  };
  setBySession(QStringLiteral("sql_mode"), QStringLiteral("NO_BACKSLASH_ESCAPES"));
  EXPECT_EQ(S(w->SystemModel()->Rows().Rows[w->SystemRow(QStringLiteral("sql_mode"))].value(1)),
            "NO_BACKSLASH_ESCAPES")
      << S(Dialogs.Shown.join('\n'));
  // A backslash and a quote: the row shows what the server now holds.
  const QString typed = QStringLiteral("a\\b'c");
  setBySession(QStringLiteral("default_master_connection"), typed);
  EXPECT_EQ(S(w->SystemModel()
                  ->Rows()
                  .Rows[w->SystemRow(QStringLiteral("default_master_connection"))]
                  .value(1)),
            S(typed))
      << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
}

// A value the server refuses gives the server's message, once, and the row
// keeps the value the variable still has.
TEST_F(ServerToolsTest, AValueTheServerRefusesIsToldAndTheOldValueStaysShown) {
  TMyDatabase *db = Connected(QStringLiteral("propsbad"), QStringLiteral("mysql"));
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->resize(1000, 650);
  ASSERT_TRUE(w->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  w->Pages()->setCurrentWidget(w->tsSysVar());
  Process();
  w->SelectDivision(false, vdAll);
  const struct {
    const char *Name, *Value;
    int Kind; // 0 Default, 1 Global, 2 Session
    const char *Said;
  } cases[] = {
      {"wait_timeout", "abc", 2, "Incorrect argument type to variable 'wait_timeout'"},
      {"sql_mode", "NO_SUCH_MODE", 2,
       "Variable 'sql_mode' can't be set to the value of 'NO_SUCH_MODE'"},
      {"max_connections", "abc", 1, "Incorrect argument type to variable 'max_connections'"},
      {"max_connections", "200", 0, "is a GLOBAL variable"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " = " + c.Value);
    const QString name = QLatin1String(c.Name);
    const int row = w->SystemRow(name);
    ASSERT_GE(row, 0);
    const QString old = w->SystemModel()->Rows().Rows[row].value(1);
    const QModelIndex index = w->SystemModel()->index(row, 1);
    w->tlSysVar()->scrollTo(index);
    Process();
    Dialogs.Shown.clear();
    // The set-variable dialog filled and confirmed; the error box is
    // recorded and closed.
    bool asked = false;
    Dialogs.Special = [&](QDialog *dialog) {
      auto *set = qobject_cast<TfmSetVaraible *>(dialog);
      if (!set)
        return false;
      asked = true;
      set->edValue()->setText(QLatin1String(c.Value));
      set->SetKind(c.Kind);
      if (auto *ok = set->findChild<TOkCancelFrame *>())
        QMetaObject::invokeMethod(ok->buOK(), &QPushButton::click, Qt::QueuedConnection);
      else
        QMetaObject::invokeMethod(
            set, [set] { set->done(mrCancel); }, Qt::QueuedConnection);
      return true;
    };
    const QPoint at = w->tlSysVar()->visualRect(index).center();
    QTest::mouseClick(w->tlSysVar()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->tlSysVar()->viewport(), Qt::LeftButton, {}, at);
    Process();
    Dialogs.Special = nullptr;
    EXPECT_TRUE(asked);
    ASSERT_EQ(Dialogs.Shown.size(), 1) << S(Dialogs.Shown.join('\n'));
    EXPECT_TRUE(Dialogs.Shown[0].contains(QLatin1String(c.Said))) << S(Dialogs.Shown[0]);
    EXPECT_EQ(S(w->SystemModel()->Rows().Rows[w->SystemRow(name)].value(1)), S(old));
  }
}

TEST_F(ServerToolsTest, EachPageOffersItsCommandsAndExportsWhatItShows) {
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->resize(1000, 650);
  ASSERT_TRUE(w->IsHostActive()) << S(Dialogs.Shown.join('\n'));
  struct TExported {
    int Rows = -1;
    QString Caption, FileName, Sql;
    QStringList Columns; // the captions of the columns written
  } exported;
  // The hooks are given back on every way out of the test.
  struct TRestore {
    TfmBaseHostWithList::TExportListHook List = TfmBaseHostWithList::ExportListHook();
    ~TRestore() { TfmBaseHostWithList::ExportListHook() = List; }
  } restore;
  TfmBaseHostWithList::ExportListHook() = [&](TTreeList *list, TManagerDatabase *,
                                              const QString &caption, const QString &fileName) {
    exported.Rows = list->Count();
    exported.Caption = caption;
    exported.FileName = fileName;
    exported.Columns.clear();
    for (int c = 0; c < list->ColumnCount(); ++c)
      if (list->Columns(c)->Visible())
        exported.Columns << list->Columns(c)->Caption();
    if (list->Count())
      exported.Sql = list->Items(0)->Texts(0) + u'=' + list->Items(0)->Texts(1);
  };
  auto enabled = [&](const char *name) { return w->Action(QLatin1String(name))->isEnabled(); };

  // The system variables: edit, copy and export; the Variables group.
  w->SelectDivision(false, vdCharset);
  ASSERT_GT(w->SystemModel()->rowCount(), 0);
  w->tlSysVar()->setCurrentIndex(w->SystemModel()->index(0, 0));
  w->UpdateActions();
  EXPECT_TRUE(enabled("aEditVar"));
  EXPECT_TRUE(enabled("aCopyList"));
  EXPECT_TRUE(enabled("aExportList"));
  EXPECT_FALSE(enabled("aKillProcess"));
  EXPECT_FALSE(enabled("aKillQuery"));
  EXPECT_TRUE(w->ngVariables()->Visible());
  EXPECT_FALSE(w->ngProcessList()->Visible());
  w->Action(QStringLiteral("aExportList"))->trigger();
  EXPECT_EQ(exported.Rows, w->SystemModel()->rowCount());
  EXPECT_EQ(exported.Caption, "Export variables from [" + Sandbox.Host + "]");
  EXPECT_EQ(exported.FileName, Sandbox.Host + "_sysvars");
  EXPECT_EQ(exported.Sql, w->SystemModel()->Rows().Rows[0].value(0) + u'=' +
                              w->SystemModel()->Rows().Rows[0].value(1));
  // The status variables: no edit.
  w->SelectDivision(true, vdThreads);
  w->UpdateActions();
  EXPECT_FALSE(enabled("aEditVar"));
  EXPECT_TRUE(enabled("aExportList"));
  w->Action(QStringLiteral("aExportList"))->trigger();
  EXPECT_EQ(exported.FileName, Sandbox.Host + "_statvars");
  EXPECT_EQ(exported.Rows, w->StatusModel()->rowCount());
  // The process list: kills with a focused row, the Process List group.
  w->Pages()->setCurrentWidget(w->tsProc());
  Process();
  ASSERT_GT(w->ProcModel()->rowCount(), 0);
  w->ProcView()->setCurrentIndex(w->ProcModel()->index(0, 0));
  w->UpdateActions();
  EXPECT_TRUE(enabled("aKillProcess"));
  EXPECT_TRUE(enabled("aKillQuery"));
  EXPECT_FALSE(enabled("aEditVar"));
  EXPECT_FALSE(w->ngVariables()->Visible());
  EXPECT_TRUE(w->ngProcessList()->Visible());
  // The processes go as the server tells them, in its own columns.
  exported = {};
  w->Action(QStringLiteral("aExportList"))->trigger();
  EXPECT_GT(exported.Rows, 0);
  EXPECT_EQ(exported.Caption, QString());
  EXPECT_EQ(exported.FileName, Sandbox.Host + "_Proccess_List");
  EXPECT_EQ(exported.Columns.mid(0, 8),
            QStringList({"Id", "User", "Host", "db", "Command", "Time", "State", "Info"}));
  // The variables after them: their two columns alone.
  w->Pages()->setCurrentWidget(w->tsSysVar());
  w->UpdateActions();
  w->Action(QStringLiteral("aExportList"))->trigger();
  EXPECT_EQ(exported.FileName, Sandbox.Host + "_sysvars");
  EXPECT_EQ(exported.Columns.size(), 2) << S(exported.Columns.join(','));
  w->Pages()->setCurrentWidget(w->tsProc());
  Process();
  Shots(w, "server-properties-processes");
  // A width the user gave survives the list's reloads and is stored with
  // the active page.
  w->ProcView()->setColumnWidth(1, 151);
  w->LoadPage();
  EXPECT_EQ(w->ProcView()->columnWidth(1), 151);
  w->DoSaveSettings();
  const QString key = GetServerKind()->GetToolFormsKey() + QStringLiteral("\\ServerProps");
  QList<int> widths(8, 0), page{-1};
  ReadRegIntArray(widths, HKEY_CURRENT_USER, u';', QStringLiteral("ProcessView"),
                  key + QStringLiteral("\\Grids"));
  ReadRegIntArray(page, HKEY_CURRENT_USER, u';', QStringLiteral("ActivePage"), key);
  EXPECT_EQ(widths.value(1), 151);
  EXPECT_EQ(page.value(0), w->Pages()->indexOf(w->tsProc()));
  // The InnoDB pages: the engine's status text and its metrics table.
  w->Pages()->setCurrentWidget(w->tsInnoDBStatus());
  Process();
  EXPECT_TRUE(w->mmInnoDBStatus()->toPlainText().contains(QStringLiteral("INNODB MONITOR OUTPUT")))
      << S(w->mmInnoDBStatus()->toPlainText().left(200));
  w->UpdateActions();
  EXPECT_FALSE(enabled("aCopyList"));
  EXPECT_FALSE(w->ngVariables()->Visible());
  EXPECT_FALSE(w->ngProcessList()->Visible());
  w->Pages()->setCurrentWidget(w->tsInnoDBMetrics());
  Process();
  const int metrics = w->Pages()->currentIndex();
  ASSERT_TRUE(w->Pages()->isTabVisible(metrics));
  auto *grid = w->tsInnoDBMetrics()->findChild<QTableView *>(QStringLiteral("gInnoDBMetrics"));
  ASSERT_NE(grid, nullptr);
  ASSERT_GT(grid->model()->rowCount(), 10);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("NAME"));
  Shots(w, "server-properties-metrics");
}

// The page and the widths stored when the window closed come back in the
// next one, which is made with them.
TEST_F(ServerToolsTest, ServerPropertiesOpenedAgainTakeBackThePageAndWidthsOfTheClosedOne) {
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  MainEntryPoints().ServerProperties(db);
  Process();
  QPointer<TfmServerProps> w =
      qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->Pages()->setCurrentWidget(w->tsProc());
  Process();
  w->ProcView()->setColumnWidth(1, 153);
  w->SetCloseWithoutQuestions(true);
  ASSERT_TRUE(w->close());
  Process();
  ASSERT_TRUE(w.isNull());
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *again = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Pages()->currentWidget(), again->tsProc());
  ASSERT_GT(again->ProcModel()->rowCount(), 0);
  EXPECT_EQ(again->ProcView()->columnWidth(1), 153);
}

// Opened again on the process list, the window tells the server's uptime
// at once, not the time since it connected: the uptime came only with a
// read of the variables pages.
TEST_F(ServerToolsTest, ServerPropertiesOpenedOnTheProcessListTellTheServersUptime) {
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  MainEntryPoints().ServerProperties(db);
  Process();
  QPointer<TfmServerProps> w =
      qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->Pages()->setCurrentWidget(w->tsProc());
  Process();
  w->SetCloseWithoutQuestions(true);
  ASSERT_TRUE(w->close());
  Process();
  ASSERT_TRUE(w.isNull());
  const qint64 up =
      Client(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                            "WHERE VARIABLE_NAME = 'UPTIME'"))
          .toLongLong();
  ASSERT_GT(up, 0);
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *again = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->Pages()->currentWidget(), again->tsProc());
  EXPECT_GE(again->Uptime(), up);
  EXPECT_EQ(again->stServer()->PanelText(1), "Uptime: " + UptimeText(again->Uptime()));
}

TEST_F(ServerToolsTest, KillQueryEndsAnotherSessionsSleepAndDecliningStopsTheRest) {
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  TSleepers sleeping;
  // Both sleeps run on the server before the window lists the sessions (a
  // kill of a session that has not begun its statement yet ends nothing).
  ASSERT_TRUE(StartSleeping(sleeping,
                            Connected(QStringLiteral("sleeper1"), QStringLiteral("mysql")),
                            Connected(QStringLiteral("sleeper2"), QStringLiteral("mysql"))));
  MainEntryPoints().ServerProperties(db);
  Process();
  auto *w = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->Pages()->setCurrentWidget(w->tsProc());
  Process();
  // Both sleeping sessions selected, in the list's order.
  auto selectBoth = [&] {
    w->ProcView()->clearSelection();
    int rows = 0;
    for (int i = 0; i < w->ProcModel()->rowCount(); ++i) {
      const qint64 id = w->ProcModel()->Value(i, "Id").toLongLong();
      if (id == sleeping.Ids[0] || id == sleeping.Ids[1]) {
        w->ProcView()->selectionModel()->select(
            w->ProcModel()->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ++rows;
      }
    }
    return rows;
  };
  ASSERT_EQ(selectBoth(), 2) << "the sleeping sessions are not in the process list";
  // The first question declined: no kill, and no second question.
  Dialogs.Answers = {mrNo, mrYes};
  w->KillSelected(true);
  EXPECT_EQ(Dialogs.Shown.size(), 1) << S(Dialogs.Shown.join('\n'));
  EXPECT_TRUE(Dialogs.Shown.value(0) == KillQueryQuestion(sleeping.Ids[0]) ||
              Dialogs.Shown.value(0) == KillQueryQuestion(sleeping.Ids[1]))
      << S(Dialogs.Shown.join('\n'));
  QThread::msleep(200);
  EXPECT_FALSE(sleeping.Done[0]);
  EXPECT_FALSE(sleeping.Done[1]);
  // Both agreed: both queries end, their sessions stay.
  Dialogs.Shown.clear();
  EXPECT_EQ(selectBoth(), 2);
  Dialogs.Answers = {mrYes, mrYes};
  w->KillSelected(true);
  EXPECT_EQ(Dialogs.Shown.size(), 2) << S(Dialogs.Shown.join('\n'));
  sleeping.Join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(sleeping.Done[i]);
    EXPECT_EQ(sleeping.Db[i]->ThreadId(), sleeping.Ids[i]);
    EXPECT_NO_THROW(sleeping.Db[i]->ExecQuery(QStringLiteral("SELECT 1")));
  }
}

// Rows chosen with the mouse, a click and a Ctrl+click, stay chosen when the
// list reloads itself, and the toolbar's Kill Query asks about each and
// kills it.
TEST_F(ServerToolsTest, ProcessesChosenWithTheMouseStayChosenThroughTheListsReloads) {
  Settings().Tools()->ServerProperties()->SetProcRefreshTime(1000);
  TMyDatabase *db = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  TSleepers sleeping;
  ASSERT_TRUE(StartSleeping(sleeping,
                            Connected(QStringLiteral("sleeper1"), QStringLiteral("mysql")),
                            Connected(QStringLiteral("sleeper2"), QStringLiteral("mysql"))));
  TfmServerProps *w = ShowProcessList(db);
  ASSERT_NE(w, nullptr);
  QTableView *view = w->ProcView();
  // Wider columns than the window: the last ones lie beyond the right edge.
  for (int c = 0; c + 1 < w->ProcModel()->columnCount(); ++c)
    view->setColumnWidth(c, 160);
  ASSERT_GT(view->horizontalScrollBar()->maximum(), 0);
  int rows[2] = {-1, -1};
  for (int i = 0; i < w->ProcModel()->rowCount(); ++i)
    for (int k = 0; k < 2; ++k)
      if (w->ProcModel()->Value(i, "Id").toLongLong() == sleeping.Ids[k])
        rows[k] = i;
  ASSERT_GE(rows[0], 0);
  ASSERT_GE(rows[1], 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(w->ProcModel()->index(rows[0], 1)).center());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    view->visualRect(w->ProcModel()->index(rows[1], 1)).center());
  ASSERT_EQ(view->selectionModel()->selectedRows().size(), 2);
  // The list's own refresh comes and goes.
  int reloads = 0;
  QObject::connect(w->ProcModel(), &QAbstractItemModel::modelReset, w, [&] { ++reloads; });
  ASSERT_TRUE(tessaly::test::WaitUntil([&] { return reloads > 0; }, 10000));
  EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);
  w->UpdateActions();
  QToolButton *kill = tessaly::test::ToolbarButton(w->bmToolBar()->ToolBar(),
                                                   w->Action(QStringLiteral("aKillQuery")));
  ASSERT_NE(kill, nullptr);
  ASSERT_TRUE(kill->isEnabled());
  Dialogs.Answers = {mrYes, mrYes};
  QTest::mouseClick(kill, Qt::LeftButton);
  EXPECT_EQ(Dialogs.Shown.size(), 2) << S(Dialogs.Shown.join('\n'));
  EXPECT_TRUE(Dialogs.Shown.contains(KillQueryQuestion(sleeping.Ids[0])))
      << S(Dialogs.Shown.join('\n'));
  EXPECT_TRUE(Dialogs.Shown.contains(KillQueryQuestion(sleeping.Ids[1])))
      << S(Dialogs.Shown.join('\n'));
  EXPECT_TRUE(tessaly::test::WaitUntil([&] { return sleeping.Done[0] && sleeping.Done[1]; }));
}

// The focused row is the list's last one, and its process ends: the list
// reloads shorter than the focused row, and the processes chosen stay
// chosen, with Kill offered for them. The account sees its own sessions
// alone, so the list holds nothing of other clients.
TEST_F(ServerToolsTest, ProcessesChosenStayChosenWhenTheListEndsBeforeTheFocusedRow) {
  Settings().Tools()->ServerProperties()->SetProcRefreshTime(300);
  const QString user = UserName(QStringLiteral("procs"));
  Exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'pw'").arg(Account(user)));
  auto connect = [&](const QString &alias) {
    TMyDatabase *db = Register(alias, QStringLiteral("information_schema"));
    db->SetLogin(user);
    db->SetPassword(QStringLiteral("pw"));
    EXPECT_TRUE(db->Connect());
    return db;
  };
  TMyDatabase *db = connect(QStringLiteral("props"));
  TSleepers sleeping;
  ASSERT_TRUE(StartSleeping(sleeping, connect(QStringLiteral("sleeper1")),
                            connect(QStringLiteral("sleeper2"))));
  TfmServerProps *w = ShowProcessList(db);
  ASSERT_NE(w, nullptr);
  QTableView *view = w->ProcView();
  // The newest session of the account, opened after the window's own: the
  // last row.
  TMyDatabase *last = connect(QStringLiteral("last"));
  const qint64 lastId = last->ThreadId();
  auto rowOf = [&](qint64 id) {
    for (int i = 0; i < w->ProcModel()->rowCount(); ++i)
      if (w->ProcModel()->Value(i, "Id").toLongLong() == id)
        return i;
    return -1;
  };
  ASSERT_TRUE(tessaly::test::WaitUntil([&] {
    return rowOf(lastId) == w->ProcModel()->rowCount() - 1 && rowOf(sleeping.Ids[0]) >= 0 &&
           rowOf(sleeping.Ids[1]) >= 0;
  }));
  // Chosen and focused between two reloads.
  int reloads = 0;
  QObject::connect(w->ProcModel(), &QAbstractItemModel::modelReset, w, [&] { ++reloads; });
  ASSERT_TRUE(tessaly::test::WaitUntil([&] { return reloads > 0; }, 10000));
  auto click = [&](qint64 id, Qt::KeyboardModifiers keys) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys,
                      view->visualRect(w->ProcModel()->index(rowOf(id), 1)).center());
  };
  click(sleeping.Ids[0], {});
  click(sleeping.Ids[1], Qt::ControlModifier);
  // Ctrl+click twice: the focus on the last row, which is not chosen.
  click(lastId, Qt::ControlModifier);
  click(lastId, Qt::ControlModifier);
  ASSERT_EQ(view->selectionModel()->selectedRows().size(), 2);
  ASSERT_EQ(view->currentIndex().row(), w->ProcModel()->rowCount() - 1);
  last->Disconnect();
  ASSERT_TRUE(tessaly::test::WaitUntil([&] { return rowOf(lastId) < 0; }, 10000));
  EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);
  Shots(w, "server-properties-processes-chosen");
  w->UpdateActions();
  QToolButton *kill = tessaly::test::ToolbarButton(w->bmToolBar()->ToolBar(),
                                                   w->Action(QStringLiteral("aKillQuery")));
  ASSERT_NE(kill, nullptr);
  ASSERT_TRUE(kill->isEnabled());
  Dialogs.Answers = {mrYes, mrYes};
  QTest::mouseClick(kill, Qt::LeftButton);
  EXPECT_EQ(Dialogs.Shown.size(), 2) << S(Dialogs.Shown.join('\n'));
  EXPECT_TRUE(tessaly::test::WaitUntil([&] { return sleeping.Done[0] && sleeping.Done[1]; }));
}

TEST_F(ServerToolsTest, TheGeneralLogPageShowsTheNewestRows) {
  // A server of the test's own: on the shared one the statements of the
  // tests running beside it are logged too and push the marker out of the
  // newest rows, and its log would slow them down.
  tessaly::test::PrivateMariaDb own({});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  auto exec = [&](const QString &sql) {
    ASSERT_EQ(tessaly::test::ExecOnSandbox(own.Server(), sql), QString()) << sql.toStdString();
  };
  exec("SET GLOBAL log_output = 'TABLE'");
  exec("SET GLOBAL general_log = 'ON'");
  TMyDatabase *db = Register(QStringLiteral("props"), QStringLiteral("mysql"));
  db->SetHost(own.Server().Host);
  db->SetPort(QString::number(own.Server().Port));
  db->SetLogin(own.Server().User);
  db->SetPassword(own.Server().Password);
  ASSERT_TRUE(db->Connect());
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
  exec("SET GLOBAL general_log = 'OFF'");
  EXPECT_TRUE(w->gtvGeneralLog()->isVisibleTo(w)) << S(Dialogs.Shown.join('\n'));
  ASSERT_LE(w->LogModel()->rowCount(), 20);
  bool seen = false;
  for (int i = 0; i < w->LogModel()->rowCount(); ++i)
    seen = seen || w->LogModel()->Value(i, "argument").contains(marker);
  EXPECT_TRUE(seen);
  EXPECT_EQ(w->stServer()->PanelText(2), QStringLiteral("Limit: 20"));
  EXPECT_TRUE(w->LogModel()->Value(0, "EventDate").endsWith(QString::number(QDate::currentDate().year())));
  // Both let go of the server before it stops.
  delete w;
  Process();
  db->Disconnect();
}

// The server goes away while the process list or the general log follows
// it: the next reload tells why, once, and the grid no longer shows rows of
// a server that cannot be asked (nor offers Kill for them).
TEST_F(ServerToolsTest, AReloadOfAServerThatWentAwayTellsItAndShowsNoOldRows) {
  Settings().Tools()->ServerProperties()->SetProcRefreshTime(1000);
  Settings().Tools()->ServerProperties()->SetLogsRefreshTime(1000);
  for (const bool log : {false, true}) {
    SCOPED_TRACE(log ? "general log" : "process list");
    std::optional<tessaly::test::PrivateMariaDb> own;
    own.emplace(QStringList{});
    ASSERT_TRUE(own->Running()) << own->Error().toStdString();
    ASSERT_EQ(tessaly::test::ExecOnSandbox(own->Server(), "SET GLOBAL log_output = 'TABLE'"),
              QString());
    ASSERT_EQ(tessaly::test::ExecOnSandbox(own->Server(), "SET GLOBAL general_log = 'ON'"),
              QString());
    TMyDatabase *db = ConnectedOn(own->Server());
    ASSERT_TRUE(db->Active());
    TfmServerProps *w = ShowProcessList(db);
    ASSERT_NE(w, nullptr);
    if (log) {
      QTabBar *tabs = w->Pages()->tabBar();
      QTest::mouseClick(tabs, Qt::LeftButton, {},
                        tabs->tabRect(w->Pages()->indexOf(w->tsGeneralLog())).center());
      ASSERT_EQ(w->Pages()->currentWidget(), w->tsGeneralLog());
    }
    TRowsTableModel *model = log ? w->LogModel() : w->ProcModel();
    ASSERT_GT(model->rowCount(), 0) << S(Dialogs.Shown.join('\n'));
    Dialogs.Shown.clear();
    db->Disconnect();
    own.reset();
    ASSERT_TRUE(tessaly::test::WaitUntil([&] { return !Dialogs.Shown.isEmpty(); }, 15000))
        << "the reload said nothing";
    Process();
    EXPECT_EQ(Dialogs.Shown.size(), 1) << S(Dialogs.Shown.join('\n'));
    EXPECT_TRUE(Dialogs.Shown.value(0).contains("connect", Qt::CaseInsensitive) ||
                Dialogs.Shown.value(0).contains("lost", Qt::CaseInsensitive))
        << S(Dialogs.Shown.join('\n'));
    EXPECT_EQ(model->rowCount(), 0);
    w->UpdateActions();
    EXPECT_FALSE(w->Action(QStringLiteral("aKillProcess"))->isEnabled());
    Shots(w, "server-properties-server-gone");
    Dialogs.Shown.clear();
    delete w;
    Process();
  }
}

// A password in what the server reports, a statement still running in the
// process list or a statement of the general query log, shows as "***" on
// the pages and in the list copied to the clipboard.
TEST_F(ServerToolsTest, TheProcessListAndTheGeneralLogShowNoPassword) {
  // A server of the test's own, as for the log page above.
  tessaly::test::PrivateMariaDb own({});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  auto exec = [&](const QString &sql) {
    ASSERT_EQ(tessaly::test::ExecOnSandbox(own.Server(), sql), QString()) << sql.toStdString();
  };
  exec("SET GLOBAL log_output = 'TABLE'");
  exec("SET GLOBAL general_log = 'ON'");
  auto onOwn = [&](const QString &name) {
    TMyDatabase *d = Register(name, QStringLiteral("mysql"));
    d->SetHost(own.Server().Host);
    d->SetPort(QString::number(own.Server().Port));
    d->SetLogin(own.Server().User);
    d->SetPassword(own.Server().Password);
    return d;
  };
  TMyDatabase *db = onOwn(QStringLiteral("props"));
  TMyDatabase *sleeper = onOwn(QStringLiteral("sleeper"));
  ASSERT_TRUE(db->Connect());
  ASSERT_TRUE(sleeper->Connect());
  const QString logSecret = QStringLiteral("Log$ecret1"),
                procSecret = QStringLiteral("Proc$ecret2");
  db->ExecQuery(
      QStringLiteral("CREATE USER 'masked'@'localhost' IDENTIFIED BY '%1'").arg(logSecret));
  const qint64 sleeperId = sleeper->ThreadId();
  std::atomic<bool> slept{false};
  std::thread worker([&] {
    try {
      sleeper->ExecQuery(QStringLiteral("SELECT PASSWORD('%1'), SLEEP(100)").arg(procSecret));
    } catch (const std::exception &) {
    }
    slept = true;
  });
  struct TStop {
    std::function<void()> Run;
    ~TStop() { Run(); }
  } stop{[&] {
    if (!slept)
      tessaly::test::ExecOnSandbox(own.Server(), QStringLiteral("KILL QUERY %1").arg(sleeperId));
    worker.join();
    sleeper->Disconnect();
    db->Disconnect();
  }};

  TfmServerProps *w = ShowProcessList(db);
  ASSERT_NE(w, nullptr) << S(Dialogs.Shown.join('\n'));
  int row = -1;
  ASSERT_TRUE(tessaly::test::WaitUntil([&] {
    w->Action(QStringLiteral("aRefresh"))->trigger();
    for (int i = 0; i < w->ProcModel()->rowCount(); ++i)
      if (w->ProcModel()->Value(i, "Id").toLongLong() == sleeperId &&
          w->ProcModel()->Value(i, "Info").contains(QStringLiteral("SLEEP(100)")))
        row = i;
    return row >= 0;
  })) << "the sleeping session is not in the process list";
  EXPECT_EQ(S(w->ProcModel()->Value(row, "Info")), "SELECT PASSWORD('***'), SLEEP(100)");
  EXPECT_EQ(S(AccessibleCellText(w->ProcView(), w->ProcModel()->index(
                                                    row, ColumnCaptioned(w->ProcModel(), "Info")))),
            "SELECT PASSWORD('***'), SLEEP(100)");
  QApplication::clipboard()->clear();
  w->Action(QStringLiteral("aCopyList"))->trigger();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains(QStringLiteral("SLEEP(100)"))) << S(copied);
  EXPECT_FALSE(copied.contains(procSecret)) << S(copied);
  // Export List reads the list again for the file: the statement goes
  // there masked as well.
  {
    struct TRestore {
      TfmBaseHostWithList::TExportListHook List = TfmBaseHostWithList::ExportListHook();
      ~TRestore() { TfmBaseHostWithList::ExportListHook() = List; }
    } restore;
    QStringList written;
    TfmBaseHostWithList::ExportListHook() = [&](TTreeList *list, TManagerDatabase *,
                                                const QString &, const QString &) {
      int info = -1;
      for (int c = 0; c < list->ColumnCount(); ++c)
        if (list->Columns(c)->Visible() && list->Columns(c)->Caption() == "Info")
          info = c;
      for (int r = 0; info >= 0 && r < list->Count(); ++r)
        written << list->Items(r)->Texts(info);
    };
    w->Action(QStringLiteral("aExportList"))->trigger();
    EXPECT_TRUE(written.contains(QStringLiteral("SELECT PASSWORD('***'), SLEEP(100)")))
        << S(written.join('\n'));
    EXPECT_FALSE(written.join('\n').contains(procSecret)) << S(written.join('\n'));
  }
  // The Show window's process list shows it masked too.
  MainEntryPoints().ShowMySQLShowWindow(sscShowProcesslist, db);
  Process();
  auto *show = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
  ASSERT_NE(show, nullptr);
  show->resize(1000, 500);
  TDataGridTableView *v = show->DataFm() ? show->DataFm()->RootView() : nullptr;
  ASSERT_NE(v, nullptr) << S(show->paError()->text());
  QString shownInfo;
  QModelIndex infoCell;
  for (int r = 0; r < v->model()->rowCount(); ++r)
    if (v->CellText(v->model()->index(r, v->ItemOfField("Id"))) == QString::number(sleeperId))
      infoCell = v->model()->index(r, v->ItemOfField("Info"));
  shownInfo = v->CellText(infoCell);
  EXPECT_EQ(S(shownInfo), "SELECT PASSWORD('***'), SLEEP(100)");
  // A screen reader reads the cell as it is shown.
  EXPECT_EQ(S(AccessibleCellText(v, infoCell)), "SELECT PASSWORD('***'), SLEEP(100)");
  // The grid's copy commands take the cell as shown.
  ASSERT_TRUE(infoCell.isValid());
  v->setFocus();
  v->setCurrentIndex(infoCell);
  Process();
  for (const char *command : {"aCopy", "aCopyAll"}) {
    QApplication::clipboard()->setText(QStringLiteral("-"));
    QAction *copy = show->DataFm()->FrameAction(QLatin1String(command));
    ASSERT_NE(copy, nullptr) << command;
    copy->trigger();
    Process();
    const QString got = QApplication::clipboard()->text();
    EXPECT_TRUE(got.contains(QStringLiteral("SELECT PASSWORD('***'), SLEEP(100)")))
        << command << ": " << S(got);
    EXPECT_FALSE(got.contains(procSecret)) << command << ": " << S(got);
  }
  Shots(show, "show-processlist-masked");
  // The Form View shows the focused process's statement masked too.
  {
    TBaseDataFrame *frame = show->DataFm();
    QTabBar *pages = frame->Pages()->TabBar();
    int form = -1;
    for (int i = 0; i < pages->count(); ++i)
      if (pages->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Form View"))
        form = i;
    ASSERT_GE(form, 0);
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(form).center());
    Process();
    auto *editor = frame->FormPanel()
                       ? frame->FormPanel()->findChild<QPlainTextEdit *>(QStringLiteral("ed_Info"))
                       : nullptr;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(S(editor->toPlainText()), "SELECT PASSWORD('***'), SLEEP(100)");
    for (QWidget *w = editor->parentWidget(); w; w = w->parentWidget())
      if (auto *area = qobject_cast<QScrollArea *>(w)) {
        area->ensureWidgetVisible(editor);
        break;
      }
    Process();
    Shots(show, "show-processlist-form-view");
    // The Blob View on the Info column, its text and its bytes.
    int blob = -1;
    for (int i = 0; i < pages->count(); ++i)
      if (pages->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Blob View"))
        blob = i;
    ASSERT_GE(blob, 0);
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(blob).center());
    Process();
    TBlobFrame *blobView = frame->BlobView();
    ASSERT_NE(blobView, nullptr);
    // The column chosen in the page's box of columns, with the keys.
    QComboBox *columns = nullptr;
    for (QComboBox *box : show->findChildren<QComboBox *>(QStringLiteral("cbBlobFieldsControl")))
      if (box->isVisible())
        columns = box;
    ASSERT_NE(columns, nullptr);
    const int infoColumn = columns->findText(QStringLiteral("Info"));
    ASSERT_GE(infoColumn, 0) << S(blobView->FieldNames().join(','));
    columns->setFocus();
    while (columns->currentIndex() < infoColumn)
      QTest::keyClick(columns, Qt::Key_Down);
    Process();
    ASSERT_EQ(S(blobView->FieldName()), "Info");
    blobView->SetActivePage(TBlobFrame::pgText);
    Process();
    EXPECT_EQ(S(blobView->frmBlobMemo()->Text()), "SELECT PASSWORD('***'), SLEEP(100)");
    EXPECT_FALSE(blobView->Stream().contains(procSecret.toUtf8()));
    Shots(show, "show-processlist-blob-view");
    // Save As writes the value as the page shows it.
    QTemporaryDir saved;
    const QString file = saved.filePath(QStringLiteral("info.txt"));
    blobView->AskFileName = [&](bool, const QString &, const QString &) { return file; };
    blobView->aSaveFile()->trigger();
    Process();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // A wide column's text page writes UTF-16 with its byte-order mark.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << bytes.toHex().toStdString();
    const QString savedText = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(S(savedText), "SELECT PASSWORD('***'), SLEEP(100)");
    EXPECT_FALSE(savedText.contains(procSecret)) << S(savedText);
    // So does the grid's Save BLOB to File on the Info cell.
    int grid = -1;
    for (int i = 0; i < pages->count(); ++i)
      if (pages->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Grid View"))
        grid = i;
    ASSERT_GE(grid, 0);
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(grid).center());
    Process();
    v->scrollTo(infoCell);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(infoCell).center());
    Process();
    const QString cellFile = saved.filePath(QStringLiteral("cell.txt"));
    frame->AskBlobFileName = [&](bool) { return cellFile; };
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(), v->visualRect(infoCell).center(),
                                               {QStringLiteral("aSaveBlob")}, &why))
        << S(why);
    Process();
    QFile cell(cellFile);
    ASSERT_TRUE(cell.open(QIODevice::ReadOnly));
    const QByteArray cellBytes = cell.readAll();
    // A wide column's text is written as UTF-16 code units.
    const QString cellText = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(cellBytes.constData()), cellBytes.size() / 2);
    EXPECT_EQ(S(cellText), "SELECT PASSWORD('***'), SLEEP(100)");
  }
  delete show;
  Process();

  QTabBar *tabs = w->Pages()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {},
                    tabs->tabRect(w->Pages()->indexOf(w->tsGeneralLog())).center());
  ASSERT_EQ(w->Pages()->currentWidget(), w->tsGeneralLog());
  exec("SET GLOBAL general_log = 'OFF'");
  ASSERT_TRUE(w->gtvGeneralLog()->isVisibleTo(w)) << S(Dialogs.Shown.join('\n'));
  QStringList texts;
  for (int i = 0; i < w->LogModel()->rowCount(); ++i)
    texts << w->LogModel()->Value(i, "argument");
  EXPECT_TRUE(
      texts.contains(QStringLiteral("CREATE USER 'masked'@'localhost' IDENTIFIED BY '***'")))
      << S(texts.join('\n'));
  EXPECT_FALSE(texts.join('\n').contains(logSecret));
  EXPECT_FALSE(texts.join('\n').contains(procSecret));
  // What a screen reader reads of the page's cells.
  QStringList read;
  const int argument = ColumnCaptioned(w->LogModel(), QStringLiteral("Command Text"));
  for (int i = 0; argument >= 0 && i < w->LogModel()->rowCount(); ++i)
    read << AccessibleCellText(w->gtvGeneralLog(), w->LogModel()->index(i, argument));
  EXPECT_TRUE(read.contains(QStringLiteral("CREATE USER 'masked'@'localhost' IDENTIFIED BY '***'")))
      << S(read.join('\n'));
  EXPECT_FALSE(read.join('\n').contains(logSecret));
  Shots(w, "general-log-masked");
  delete w;
  Process();
}

// A password set by a statement of the binary log shows, and copies, as
// "***" in the Show window's binlog events.
TEST_F(ServerToolsTest, TheBinlogEventsShowAndCopyNoPassword) {
  tessaly::test::PrivateMariaDb own({QStringLiteral("--log-bin")});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  const QString secret = QStringLiteral("Bin$ecret3");
  ASSERT_EQ(tessaly::test::ExecOnSandbox(
                own.Server(),
                QStringLiteral("CREATE USER 'logged'@'localhost' IDENTIFIED BY '%1'").arg(secret)),
            QString());
  TMyDatabase *db = Register(QStringLiteral("binlog"), QStringLiteral("mysql"));
  db->SetHost(own.Server().Host);
  db->SetPort(QString::number(own.Server().Port));
  db->SetLogin(own.Server().User);
  db->SetPassword(own.Server().Password);
  ASSERT_TRUE(db->Connect());
  MainEntryPoints().ShowMySQLShowWindow(sscShowBinlogEvents, db);
  Process();
  auto *show = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
  ASSERT_NE(show, nullptr);
  show->resize(1000, 500);
  TDataGridTableView *v = show->DataFm() ? show->DataFm()->RootView() : nullptr;
  ASSERT_NE(v, nullptr) << S(show->paError()->text());
  QModelIndex infoCell;
  for (int r = 0; r < v->model()->rowCount(); ++r) {
    const QModelIndex cell = v->model()->index(r, v->ItemOfField("Info"));
    if (v->CellText(cell).contains(QStringLiteral("CREATE USER")))
      infoCell = cell;
  }
  ASSERT_TRUE(infoCell.isValid()) << "the CREATE USER event is not in the binlog events";
  EXPECT_FALSE(v->CellText(infoCell).contains(secret)) << S(v->CellText(infoCell));
  EXPECT_TRUE(v->CellText(infoCell).contains(QStringLiteral("'***'"))) << S(v->CellText(infoCell));
  EXPECT_EQ(S(AccessibleCellText(v, infoCell)), S(v->CellText(infoCell)));
  Shots(show, "show-binlog-events-masked");
  v->setFocus();
  v->setCurrentIndex(infoCell);
  Process();
  for (const char *command : {"aCopy", "aCopyAll"}) {
    QApplication::clipboard()->setText(QStringLiteral("-"));
    show->DataFm()->FrameAction(QLatin1String(command))->trigger();
    Process();
    const QString got = QApplication::clipboard()->text();
    EXPECT_TRUE(got.contains(QStringLiteral("CREATE USER"))) << command << ": " << S(got);
    EXPECT_FALSE(got.contains(secret)) << command << ": " << S(got);
  }
  // With all rows loaded (the grid filters them itself), the find box on
  // the Info column finds the event by what its cell shows, never by a part
  // of the password it hides.
  {
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(
        v->viewport(), v->visualRect(infoCell).center(),
        {QStringLiteral("Grid Mode"), QStringLiteral("Load All Rows")}, &why))
        << S(why);
    Process();
    ASSERT_TRUE(show->DataFm()->IsLoadAllRowsMode());
    v = show->DataFm()->RootView();
    ASSERT_NE(v, nullptr);
    const auto findInfoCell = [&] {
      infoCell = QModelIndex();
      for (int r = 0; r < v->model()->rowCount(); ++r) {
        const QModelIndex cell = v->model()->index(r, v->ItemOfField("Info"));
        if (v->CellText(cell).contains(QStringLiteral("CREATE USER 'logged'")))
          infoCell = cell;
      }
    };
    findInfoCell();
    ASSERT_TRUE(infoCell.isValid());
    QLineEdit *find = nullptr;
    for (QLineEdit *edit : show->findChildren<QLineEdit *>(QStringLiteral("FindEdit")))
      if (edit->isVisible())
        find = edit;
    ASSERT_NE(find, nullptr);
    struct Case {
      QString typed;
      bool found;
    } cases[] = {
        {secret.left(5), false},
        {secret, false},
        {QStringLiteral("'logged'@'localhost' IDENTIFIED BY '***'"), true},
        {QStringLiteral("'logged'"), true},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(S(c.typed));
      QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(infoCell).center());
      Process();
      ASSERT_EQ(v->FocusedItem(), v->ItemOfField(QStringLiteral("Info")));
      find->setFocus();
      find->selectAll();
      QTest::keyClicks(find, c.typed);
      QTest::keyClick(find, Qt::Key_Return);
      Process();
      QStringList kept;
      for (int r = 0; r < v->model()->rowCount(); ++r)
        kept << v->CellText(v->model()->index(r, v->ItemOfField(QStringLiteral("Info"))));
      EXPECT_EQ(kept.join('\n').contains(QStringLiteral("CREATE USER 'logged'")), c.found)
          << S(kept.join('\n'));
      // Every other row is filtered out.
      EXPECT_EQ(kept.size(), c.found ? 1 : 0) << S(kept.join('\n'));
      if (c.found)
        Shots(show, "show-binlog-events-found");
      show->DataFm()->FrameAction(QStringLiteral("aDisableFilter"))->trigger();
      Process();
      ASSERT_TRUE(v->Filter().IsEmpty());
      findInfoCell();
      ASSERT_TRUE(infoCell.isValid());
    }
  }
  // Grouped by Info (its header dropped on the group-by box), the event's
  // group row gives the statement as its cell does, shown, read and
  // printed.
  QWidget *box = v->GroupByBoxWidget();
  ASSERT_NE(box, nullptr);
  QHeaderView *header = v->horizontalHeader();
  const int info = v->ItemOfField(QStringLiteral("Info"));
  v->scrollTo(v->model()->index(0, info));
  Process();
  const QPoint from(header->sectionViewportPosition(info) + header->sectionSize(info) / 2,
                    header->height() / 2);
  const QPoint to = header->viewport()->mapFromGlobal(box->mapToGlobal(box->rect().center()));
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(header->viewport(), from - QPoint(0, header->height()));
  QTest::mouseMove(header->viewport(), to);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
  ASSERT_EQ(v->GroupItems(), QList<int>({info}));
  QStringList groups;
  QModelIndex created;
  for (int r = 0; r < v->model()->rowCount(); ++r) {
    const QModelIndex row = v->model()->index(r, 0);
    if (row.data(TDataGridGroupModel::RowKindRole).toInt() != TDataGridGroupModel::rkGroup)
      continue;
    groups << row.data().toString() + QStringLiteral(" | read: ") + AccessibleCellText(v, row);
    if (groups.constLast().contains(QStringLiteral("CREATE USER 'logged'")))
      created = row;
  }
  EXPECT_TRUE(groups.join('\n').contains(QStringLiteral("IDENTIFIED BY '***'")))
      << S(groups.join('\n'));
  EXPECT_FALSE(groups.join('\n').contains(secret)) << S(groups.join('\n'));
  ASSERT_TRUE(created.isValid()) << S(groups.join('\n'));
  v->setCurrentIndex(created);
  v->scrollTo(created, QAbstractItemView::PositionAtTop);
  v->horizontalScrollBar()->setValue(0);
  Process();
  Shots(show, "show-binlog-events-grouped");
  TBaseDataFrame *frame = show->DataFm();
  frame->Pages()->SetActivePageIndex(2);
  ASSERT_TRUE(tessaly::test::WaitUntil([frame] {
    return frame->PrnPreview() && frame->PrnPreview()->Report().Built() &&
           !frame->PrnPreview()->Building() && !frame->PrintDataTimer()->isActive();
  }));
  const TDataPrintReport &report = frame->PrnPreview()->Report();
  QStringList printed;
  for (int i = 0; i < report.RowCount(); ++i)
    printed << report.LineTexts(i).join(QLatin1Char('|'));
  EXPECT_TRUE(printed.join('\n').contains(QStringLiteral("IDENTIFIED BY '***'")))
      << S(printed.join('\n'));
  EXPECT_FALSE(printed.join('\n').contains(secret)) << S(printed.join('\n'));
  delete show;
  Process();
  db->Disconnect();
}

// The error panel of the Show window reads in either skin.
TEST_F(ServerToolsTest, TheShowWindowsErrorReadsInEitherSkin) {
  auto scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  TMyDatabase *db = Connected(QStringLiteral("gone"), scratch->Name());
  MainEntryPoints().ShowMySQLShowWindow(sscShowTables, db);
  Process();
  auto *w = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->resize(900, 600);
  // The database goes away under the window; Refresh tells why it fails.
  scratch.reset();
  w->Action(QStringLiteral("aRefresh"))->trigger();
  Process();
  ASSERT_TRUE(w->paError()->isVisibleTo(w));
  EXPECT_TRUE(w->paError()->text().startsWith("Error: ")) << S(w->paError()->text());
  for (const char *skin : {"Dark", "Light"}) {
    SCOPED_TRACE(skin);
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    Process();
    const QImage picture = w->grab().toImage();
    const QRect text(w->paError()->mapTo(w, QPoint(0, 0)), w->paError()->size());
    EXPECT_GE(tessaly::test::InkContrast(picture, text), 4.5);
    Shoot(w, "show-error");
  }
}

// With Load Visible Rows, the find box and a column's filter keep only the
// rows they match of a SHOW command's result, which no server condition can
// filter: all its rows, those the grid had not read yet too.
TEST_F(ServerToolsTest, TheShowWindowFiltersItsRowsInGridMode) {
  TMyDatabase *db = Connected(QStringLiteral("collations"), QStringLiteral("mysql"));
  MainEntryPoints().ShowMySQLShowWindow(sscShowCollation, db);
  Process();
  auto *show = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
  ASSERT_NE(show, nullptr);
  show->resize(1000, 500);
  Process();
  TBaseDataFrame *frame = show->DataFm();
  ASSERT_NE(frame, nullptr);
  TDataGridTableView *v = frame->RootView();
  ASSERT_NE(v, nullptr) << S(show->paError()->text());
  const int collation = v->ItemOfField(QStringLiteral("Collation"));
  const int charset = v->ItemOfField(QStringLiteral("Charset"));
  ASSERT_GE(collation, 0);
  ASSERT_GE(charset, 0);
  QString why;
  ASSERT_TRUE(tessaly::test::RunPopupCommand(
      v->viewport(), v->visualRect(v->model()->index(0, collation)).center(),
      {QStringLiteral("Grid Mode"), QStringLiteral("Load Visible Rows")}, &why))
      << S(why);
  Process();
  ASSERT_FALSE(frame->IsLoadAllRowsMode());
  v = frame->RootView();
  ASSERT_NE(v, nullptr);
  const QStringList all = Client(QStringLiteral("SHOW COLLATION")).split(u'\n');
  // The grid reads only the rows it shows.
  ASSERT_LT(v->model()->rowCount(), all.size());
  QLineEdit *find = nullptr;
  for (QLineEdit *edit : show->findChildren<QLineEdit *>(QStringLiteral("FindEdit")))
    if (edit->isVisible())
      find = edit;
  ASSERT_NE(find, nullptr);
  const auto shown = [&] {
    QStringList names;
    for (int r = 0; r < v->model()->rowCount(); ++r)
      names << v->CellText(v->model()->index(r, collation));
    names.sort();
    return names;
  };
  const auto expected = [&](const QString &where) {
    QStringList names;
    for (const QString &line : Client(QStringLiteral("SHOW COLLATION WHERE ") + where).split(u'\n'))
      names << line.section(u'\t', 0, 0);
    names.sort();
    return names;
  };
  struct Case {
    const char *how; // "find" types into the find box, "filter" chooses in the column's list
    int item;
    QString text;
    QString where; // what the server keeps of them
  } cases[] = {
      {"find", collation, QStringLiteral("unicode_520"),
       QStringLiteral("Collation LIKE '%unicode_520%'")},
      // The last collations in the server's order, far below the rows read.
      {"find", charset, all.last().section(u'\t', 1, 1),
       "Charset LIKE '%" + all.last().section(u'\t', 1, 1) + "%'"},
      {"filter", charset, QStringLiteral("ascii"), QStringLiteral("Charset = 'ascii'")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + S(c.text));
    const QStringList want = expected(c.where);
    ASSERT_FALSE(want.isEmpty());
    ASSERT_LT(want.size(), all.size());
    const int rowsBefore = v->model()->rowCount();
    const QModelIndex cell = v->model()->index(0, c.item);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(cell).center());
    Process();
    if (QString(c.how) == u"find") {
      ASSERT_EQ(v->FocusedItem(), c.item);
      find->setFocus();
      find->selectAll();
      QTest::keyClicks(find, c.text);
      QTest::keyClick(find, Qt::Key_Return);
    } else {
      const QRect button = v->FilterButtonRect(c.item);
      ASSERT_FALSE(button.isEmpty());
      QTest::mouseMove(v->horizontalHeader()->viewport(), button.center());
      QTest::mouseClick(v->horizontalHeader()->viewport(), Qt::LeftButton, {}, button.center());
      TGridFilterDropDown *list = nullptr;
      for (TGridFilterDropDown *d : v->findChildren<TGridFilterDropDown *>())
        if (d->isVisible())
          list = d;
      ASSERT_NE(list, nullptr);
      const QList<QListWidgetItem *> found = list->List()->findItems(c.text, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      list->List()->scrollToItem(found[0]);
      QTest::mouseClick(list->List()->viewport(), Qt::LeftButton, {},
                        list->List()->visualItemRect(found[0]).center());
    }
    Process();
    EXPECT_TRUE(v->Filter().Filtering());
    EXPECT_EQ(S(shown().join(u' ')), S(want.join(u' ')));
    // The status tells how many rows the filter left.
    EXPECT_EQ(S(frame->StatusText(3)), "Records filtered: " + std::to_string(want.size()));
    Shots(show, QStringLiteral("show-collation-grid-mode-") + QLatin1String(c.how));
    frame->FrameAction(QStringLiteral("aDisableFilter"))->trigger();
    Process();
    ASSERT_TRUE(v->Filter().IsEmpty());
    // Every row read comes back.
    EXPECT_GE(v->model()->rowCount(), rowsBefore);
  }
  delete show;
  Process();
}

// The server of the shown rows goes away: Refresh, or another command,
// tells that it cannot connect and shows no rows of the earlier run under
// the command's caption.
TEST_F(ServerToolsTest, AShowCommandOnAServerThatWentAwayLeavesNoOldRows) {
  for (const bool refresh : {true, false}) {
    SCOPED_TRACE(refresh ? "Refresh" : "another command");
    std::optional<tessaly::test::PrivateMariaDb> own;
    own.emplace(QStringList{});
    ASSERT_TRUE(own->Running()) << own->Error().toStdString();
    TMyDatabase *db = ConnectedOn(own->Server());
    ASSERT_TRUE(db->Active());
    MainEntryPoints().ShowMySQLShowWindow(sscShowProcesslist, db);
    Process();
    auto *w = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->DataFm(), nullptr);
    ASSERT_TRUE(tessaly::test::WaitUntil([&] { return !w->DataFm()->Executing(); }));
    auto rows = [w] {
      TDataGridTableView *v = w->DataFm() ? w->DataFm()->RootView() : nullptr;
      return v && v->model() ? v->model()->rowCount() : 0;
    };
    ASSERT_GT(rows(), 0);
    db->Disconnect();
    own.reset();
    w->Action(refresh ? QStringLiteral("aRefresh") : QStringLiteral("aShowEngines"))->trigger();
    ASSERT_TRUE(tessaly::test::WaitUntil([&] { return w->paError()->isVisibleTo(w); }, 15000));
    Process();
    EXPECT_EQ(w->laCaption()->text(), refresh ? QStringLiteral("Command: 'Show processlist'")
                                              : QStringLiteral("Command: 'Show engines'"));
    EXPECT_TRUE(w->paError()->text().startsWith("Error: ")) << S(w->paError()->text());
    EXPECT_EQ(rows(), 0) << "rows of the earlier run are shown";
    w->resize(900, 600);
    Shots(w, refresh ? "show-window-server-gone-refresh" : "show-window-server-gone-command");
    delete w;
    Process();
  }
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
  // Which of them the server can answer depends on its set-up: the
  // mariadb client tells which it refuses.
  for (int c = 1; c <= SQLShowCommandCount; ++c) {
    const auto command = TSQLShowCommand(c);
    const QString statement = SQLShowStatement(command, scratch.Name());
    int code = -1;
    QProcess client;
    StartClient(client, {"-N", "-B", "-e", statement, scratch.Name()});
    ASSERT_TRUE(client.waitForFinished(30000));
    code = client.exitCode();
    w->SetSQLShowCmd(command);
    Process();
    EXPECT_EQ(w->laCaption()->text(), "Command: '" + statement + "'") << c;
    ASSERT_NE(w->DataFm(), nullptr) << c;
    if (code == 0) {
      // Into the grid.
      EXPECT_FALSE(w->paError()->isVisibleTo(w)) << c << " " << S(w->paError()->text());
    } else {
      // The server's refusal, as the error panel tells it.
      const QString error = QString::fromUtf8(client.readAllStandardError());
      EXPECT_TRUE(w->paError()->isVisibleTo(w)) << c;
      EXPECT_TRUE(w->paError()->text().startsWith("Error: ")) << c;
      const QString reason = w->paError()->text().section(QStringLiteral(": "), -1).trimmed();
      EXPECT_FALSE(reason.isEmpty());
      EXPECT_TRUE(error.contains(reason)) << S(error) << "\n" << S(w->paError()->text());
    }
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
  Shots(w, "show-commands");
  // Nothing chosen: the window asks for a target.
  w->SelectConnection(QString(), -1, 2);
  w->SetSQLShowCmd(sscShowEngines);
  EXPECT_TRUE(Dialogs.Shown.contains("Please, select host or database")) << S(Dialogs.Shown.join('\n'));
}

// The window opened on a database the explorer has not connected (the
// current one, or the one its command names) shows that database in its
// "Host or Database" lists, where the command's rows come from; the lists
// showed "(Select Host or Database)" over that database's tables.
TEST_F(ServerToolsTest, TheShowWindowsListsNameTheDatabaseItOpensOn) {
  tessaly::test::ScratchDatabase scratch(Sandbox);
  TMyDatabase *current = Register(QStringLiteral("idle current"), scratch.Name());
  TMyDatabase *named = Register(QStringLiteral("idle named"), scratch.Name());
  for (TMyDatabase *db : {current, named}) {
    SCOPED_TRACE(S(db->Alias()));
    ASSERT_FALSE(db->Active());
    ShellHooks().SetCurrentDatabase(db == current ? current : nullptr);
    MainEntryPoints().ShowMySQLShowWindow(sscShowTables, db);
    Process();
    auto *w = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->DataFm(), nullptr);
    EXPECT_EQ(w->GetDatabaseAlias(), db->Alias());
    ASSERT_NE(w->tlcConnect()->ItemNode(), nullptr);
    EXPECT_EQ(w->tlcConnect()->ItemNode()->Text(), db->Alias());
    EXPECT_EQ(w->btvConnect()->Text(), db->Alias());
    w->Free();
    Process();
  }
}

// The grid shows a SHOW result as the server sent it: the fraction digits of
// a DATETIME(n) and the scale of a DECIMAL.
TEST_F(ServerToolsTest, ShowResultsKeepFractionsAndScale) {
  tessaly::test::ScratchDatabase scratch(Sandbox);
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE t (a INT);"
                           "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1")),
            "");
  TMyDatabase *db = Connected(QStringLiteral("precise"), scratch.Name());
  MainEntryPoints().ShowMySQLShowWindow(sscShowTriggers, db);
  Process();
  auto *w = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
  ASSERT_NE(w, nullptr);
  auto cell = [&](const QString &column, const QString &keyColumn, const QString &key) {
    TDataGridTableView *v = w->DataFm() ? w->DataFm()->RootView() : nullptr;
    if (!v)
      return QStringLiteral("(no grid)");
    for (int r = 0; r < v->model()->rowCount(); ++r)
      if (v->CellText(v->model()->index(r, v->ItemOfField(keyColumn))) == key)
        return v->CellText(v->model()->index(r, v->ItemOfField(column)));
    return QStringLiteral("(no row)");
  };
  const QString created = Client(QStringLiteral("SELECT CREATED FROM information_schema.TRIGGERS "
                                                "WHERE TRIGGER_SCHEMA = '%1'")
                                     .arg(scratch.Name()));
  ASSERT_EQ(created.size(), 22) << S(created); // 2000-01-01 00:00:00.00
  // The date in the grid's date format, the time with its two fraction digits.
  const QString shown = cell("Created", "Trigger", "tr");
  EXPECT_TRUE(shown.endsWith(" " + created.mid(11))) << S(shown) << " / " << S(created);
  // Every session's progress with its three decimals (0.000 for most).
  w->SetSQLShowCmd(sscShowProcesslist);
  Process();
  TDataGridTableView *v = w->DataFm() ? w->DataFm()->RootView() : nullptr;
  ASSERT_NE(v, nullptr);
  ASSERT_GT(v->model()->rowCount(), 0);
  const QRegularExpression threeDecimals(QStringLiteral("^\\d+\\.\\d{3}$"));
  for (int r = 0; r < v->model()->rowCount(); ++r) {
    const QString progress = v->CellText(v->model()->index(r, v->ItemOfField("Progress")));
    EXPECT_TRUE(threeDecimals.match(progress).hasMatch()) << S(progress);
  }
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
  // The label's number is the session's own, as the server counts it.
  const TMyRows id = db->ReadRows(QStringLiteral("SELECT CONNECTION_ID()"));
  ASSERT_EQ(id.Count(), 1);
  EXPECT_EQ(id.Rows[0].value(0).toLongLong(), db->ThreadId());
  Process();
  const QRegularExpression label(QStringLiteral("-- Thread ID *: %1\\b").arg(id.Rows[0].value(0)));
  EXPECT_TRUE(monitor->Text().contains(label)) << S(monitor->Text().right(400));
  // Only disconnects shown: a session's DISCONNECT shows, its CONNECT does not.
  Settings().Tools()->SQLMonitor()->SetSQLMonitorOperations(TSQLMonitorOperations(sqlmDisconnect));
  qsizetype before = monitor->Text().size();
  TMyDatabase *brief = Connected(QStringLiteral("brief"), QStringLiteral("mysql"));
  brief->Disconnect();
  Process();
  QString seen = monitor->Text().mid(before);
  EXPECT_TRUE(seen.contains(QStringLiteral("DISCONNECT"))) << S(seen);
  EXPECT_EQ(seen.count(QStringLiteral("CONNECT")), seen.count(QStringLiteral("DISCONNECT"))) << S(seen);
  // Only SHOW: a table whose name holds "show" counts as one.
  Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS mysql.tessaly_showroom (a INT)"));
  Settings().Tools()->SQLMonitor()->SetSQLMonitorOperations(TSQLMonitorOperations(sqlmShow));
  before = monitor->Text().size();
  db->ExecQuery(QStringLiteral("SELECT a FROM tessaly_showroom"));
  db->ExecQuery(QStringLiteral("SELECT 'not listed'"));
  Process();
  seen = monitor->Text().mid(before);
  EXPECT_TRUE(seen.contains(QStringLiteral("SELECT a FROM tessaly_showroom"))) << S(seen);
  EXPECT_FALSE(seen.contains(QStringLiteral("not listed"))) << S(seen);
  Exec(QStringLiteral("DROP TABLE IF EXISTS mysql.tessaly_showroom"));
  // With every kind off nothing more is written.
  Settings().Tools()->SQLMonitor()->SetSQLMonitorOperations(TSQLMonitorOperations());
  const int size = int(monitor->Text().size());
  db->ExecQuery(QStringLiteral("SELECT 'hidden'"));
  Process();
  EXPECT_EQ(int(monitor->Text().size()), size);
  Shots(monitor, "sql-monitor");
}

// MariaDB runs the text of a "/*M!" comment as it runs that of a "/*!" one:
// a password set there is hidden in the monitor all the same, while the
// server takes it as sent.
TEST_F(ServerToolsTest, TheMonitorHidesAPasswordSetInsideAMariaDBVersionComment) {
  MainEntryPoints().SQLMonitor();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  TMyDatabase *db = Connected(QStringLiteral("watched"), QStringLiteral("mysql"));
  const QString user = UserName(QStringLiteral("versioned"));
  const qsizetype before = monitor->Text().size();
  for (const char *sql : {"/*M!100000 CREATE USER %1 IDENTIFIED BY 'Versioned7' */",
                          "/*M!100000 SET PASSWORD FOR %1 = PASSWORD('Renewed8') */"})
    db->ExecQuery(QString::fromLatin1(sql).arg(Account(user)));
  Process();
  const QString seen = monitor->Text().mid(before);
  EXPECT_TRUE(seen.contains(QStringLiteral("/*M!100000 CREATE USER"))) << S(seen);
  EXPECT_TRUE(seen.contains(QStringLiteral("IDENTIFIED BY '***' */"))) << S(seen);
  EXPECT_TRUE(seen.contains(QStringLiteral("PASSWORD('***') */"))) << S(seen);
  EXPECT_FALSE(seen.contains(QStringLiteral("Versioned7"))) << S(seen);
  EXPECT_FALSE(seen.contains(QStringLiteral("Renewed8"))) << S(seen);
  EXPECT_EQ(Client(QStringLiteral("SELECT CURRENT_USER()"), user, QStringLiteral("Renewed8")),
            user + QStringLiteral("@%"));
}

// A statement run from a literal (EXECUTE IMMEDIATE, PREPARE ... FROM)
// writes its password between doubled quotes: the monitor hides it there,
// shows ordinary strings of such statements as sent, and the server takes
// the password as sent.
TEST_F(ServerToolsTest, TheMonitorHidesAPasswordInsideAStatementRunFromALiteral) {
  MainEntryPoints().SQLMonitor();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  TMyDatabase *db = Connected(QStringLiteral("watched"), QStringLiteral("mysql"));
  const QString user = UserName(QStringLiteral("dynamic"));
  const qsizetype before = monitor->Text().size();
  for (const char *sql : {"EXECUTE IMMEDIATE 'CREATE USER %1 IDENTIFIED BY ''Immediate7'''",
                          "PREPARE tessaly_s FROM 'ALTER USER %1 IDENTIFIED BY ''Zq\\\\''pared8'''",
                          "EXECUTE tessaly_s", "DEALLOCATE PREPARE tessaly_s",
                          "EXECUTE IMMEDIATE 'SELECT ''Ordinary words'''"})
    db->ExecQuery(
        QString::fromLatin1(sql).replace("%1", QString(Account(user)).replace("'", "''")));
  Process();
  const QString seen = monitor->Text().mid(before);
  EXPECT_TRUE(seen.contains(QStringLiteral("IDENTIFIED BY ''***''';"))) << S(seen);
  EXPECT_EQ(seen.count(QStringLiteral("IDENTIFIED BY ''***''';")), 2) << S(seen);
  for (const char *hidden : {"Immediate7", "Zq", "pared8"})
    EXPECT_FALSE(seen.contains(QLatin1String(hidden))) << hidden << " in " << S(seen);
  EXPECT_TRUE(seen.contains(QStringLiteral("EXECUTE IMMEDIATE 'SELECT ''Ordinary words''';")))
      << S(seen);
  EXPECT_EQ(Client(QStringLiteral("SELECT CURRENT_USER()"), user, QStringLiteral("Zq'pared8")),
            user + QStringLiteral("@%"));
}

// A table's connection string holds the password of the remote server;
// whatever the password holds, the monitor shows none of it and keeps the
// rest of the address.
TEST_F(ServerToolsTest, TheMonitorHidesAConnectionStringsWholePassword) {
  MainEntryPoints().SQLMonitor();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  tessaly::test::ScratchDatabase scratch(Sandbox);
  TMyDatabase *db = Connected(QStringLiteral("linked"), scratch.Name());
  const struct {
    const char *Written; // in the literal
    QStringList Parts;   // what of it the monitor must not show
  } cases[] = {
      {"Quo''te1", {"Quo", "te1"}},
      {"Back\\'slash2", {"Back", "slash2"}},
      {"Tw0 w0rds3", {"Tw0", "w0rds3"}},
      {"At@sign4@", {"At@", "sign4"}},
      {"Co:lon5/sl/ash", {"Co:", "lon5", "sl/ash"}},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Written);
    const qsizetype before = monitor->Text().size();
    const QString table = QStringLiteral("linked%1").arg(++n);
    db->ExecQuery(QStringLiteral("CREATE TABLE %1 (id INT) CONNECTION='mysql://fed:%2@"
                                 "remote.example:3307/far/t'")
                      .arg(table, QString::fromUtf8(c.Written)));
    Process();
    const QString seen = monitor->Text().mid(before);
    EXPECT_TRUE(seen.contains(QStringLiteral("CREATE TABLE %1 (id INT) CONNECTION='mysql://fed:"
                                             "***@remote.example:3307/far/t';")
                                  .arg(table)))
        << S(seen);
    for (const QString &part : c.Parts)
      EXPECT_FALSE(seen.contains(part)) << S(part) << " in " << S(seen);
  }
  EXPECT_EQ(Client(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                  "TABLE_SCHEMA = '%1' AND TABLE_NAME LIKE 'linked%'")
                       .arg(scratch.Name())),
            QString::number(n));
}

// A host chosen in the host list of Server Properties or of the User Manager
// connects the window's own host; a server that takes the connection and
// never answers is waited for off the window's thread under the waiting
// panel: the window runs its events, the error shows at the connect timeout
// as before, Cancel ends the wait at once, and either way the list goes
// back to "(Select the server)". The real server then connects.
TEST_F(ServerToolsTest, AHostChosenInAServerWindowsHostListWaitsForASilentServerOffItsThread) {
  TMyDatabase *shop = Connected(QStringLiteral("props"), QStringLiteral("mysql"));
  struct TWindow {
    const char *Name;
    std::function<void(TManagerDatabase *)> TMainEntryPoints::*Open;
    const QMetaObject *Class;
  };
  const TWindow windows[] = {
      {"Server Properties", &TMainEntryPoints::ServerProperties, &TfmServerProps::staticMetaObject},
      {"User Manager", &TMainEntryPoints::UserManager, &TfmUserManager::staticMetaObject}};
  struct TCase {
    const TWindow *Window;
    bool Cancel;
    std::unique_ptr<tessaly::test::TRelayThenSilentServer> Silent;
    TMyDatabase *Db = nullptr;
  };
  std::vector<TCase> cases;
  for (const TWindow &window : windows)
    for (bool cancel : {false, true})
      cases.push_back(
          {&window, cancel,
           std::make_unique<tessaly::test::TRelayThenSilentServer>(Sandbox.Host, Sandbox.Port)});
  // Registered before the windows open: their lists take the hosts then.
  for (TCase &c : cases) {
    c.Silent->SetRelayed(0);
    c.Db = Register(QStringLiteral("%1 %2").arg(QLatin1String(c.Window->Name)).arg(c.Cancel),
                    QStringLiteral("mysql"));
    c.Db->SetHost(QStringLiteral("127.0.0.1"));
    c.Db->SetPort(QString::number(c.Silent->Port()));
    // A cancelled attempt would wait long; the user does not.
    c.Db->SetConnectTimeout(c.Cancel ? 20 : 1);
  }
  for (TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Window->Name) + (c.Cancel ? ", cancelled" : ", silent"));
    (MainEntryPoints().*(c.Window->Open))(shop);
    Process();
    auto *w = qobject_cast<TfmBaseHost *>(FindFormOfClass(c.Window->Class));
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(w->IsHostActive()) << S(Dialogs.Shown.join('\n'));
    const QString caption = GetDatabaseHostDisplayName(c.Db);
    const int index = w->cbServers()->findText(caption);
    ASSERT_GT(index, 0) << S(caption);

    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w->window(),
                                     [&] { return c.Cancel && c.Silent->Silent() > 0; });
    w->cbServers()->setCurrentIndex(index);
    Process();
    watch.Stop();
    Dialogs.Install();

    EXPECT_GT(c.Silent->Silent(), 0);
    watch.ExpectTheWait(c.Cancel, QStringLiteral("Connecting to ") + caption,
                        QStringLiteral("handshake"));
    EXPECT_FALSE(w->IsHostActive());
    EXPECT_EQ(w->cbServers()->currentIndex(), 0);
    if (c.Cancel) {
      c.Silent->Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
    // The real server's host connects.
    w->cbServers()->setCurrentIndex(w->cbServers()->findText(HostCaption()));
    Process();
    EXPECT_TRUE(w->IsHostActive()) << S(Dialogs.Shown.join('\n'));
    EXPECT_EQ(w->cbServers()->currentText(), HostCaption());
  }
}

// A Show command connects the window's own session to the chosen target
// (a choice runs the window's command on it); a server that took the
// window's copy and then keeps silent is waited for
// off the window's thread under the waiting panel: the error shows in the
// window's error line at the connect timeout, as before, and Cancel ends
// the wait at once and runs nothing. The real server then answers.
TEST_F(ServerToolsTest, AShowCommandWaitsForASilentServerOffTheWindowsThread) {
  tessaly::test::ScratchDatabase scratch(Sandbox);
  TMyDatabase *shop = Connected(QStringLiteral("shows"), scratch.Name());
  MainEntryPoints().ShowMySQLShowWindow(sscShowTables, shop);
  Process();
  auto *w = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_NE(w->DataFm(), nullptr);
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    TMyDatabase *db = Register(QStringLiteral("silent %1").arg(cancel), scratch.Name());
    db->SetHost(QStringLiteral("127.0.0.1"));
    db->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    db->SetConnectTimeout(cancel ? 20 : 1);
    ASSERT_TRUE(db->Connect()) << S(Dialogs.Shown.join('\n'));
    // The window's copy connects through; its own session meets silence.
    relay.SetRelayed(1);
    tessaly::test::TConnectsSeen connects;
    bool waitedForTheSilence = false;
    tessaly::test::TPanelWatch watch(w->window(), [&] {
      waitedForTheSilence = waitedForTheSilence || relay.Silent() > 0;
      return cancel && relay.Silent() > 0;
    });
    // The choice runs the window's command on it.
    ChooseInTheList(w, db->Alias());
    Process();
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(relay.Silent(), 0);
    EXPECT_FALSE(watch.Guarded);
    EXPECT_TRUE(waitedForTheSilence);
    EXPECT_TRUE(watch.Shown.isEmpty()) << S(watch.Shown.join('|'));
    EXPECT_TRUE(watch.Caption.startsWith(
        QStringLiteral("Connecting to %1 on 127.0.0.1:%2").arg(scratch.Name()).arg(relay.Port())))
        << S(watch.Caption);
    ASSERT_NE(w->ManagerDatabase(), nullptr);
    EXPECT_EQ(w->ManagerDatabase()->Alias(), db->Alias());
    EXPECT_FALSE(w->TempDB()->Active());
    if (cancel) {
      EXPECT_TRUE(watch.Cancelled);
      EXPECT_FALSE(w->paError()->isVisibleTo(w)) << S(w->paError()->text());
      EXPECT_EQ(w->SQLShowCmd(), sscUnknown);
      relay.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    } else {
      EXPECT_TRUE(w->paError()->isVisibleTo(w));
      EXPECT_TRUE(w->paError()->text().contains(QStringLiteral("handshake")))
          << S(w->paError()->text());
    }
    db->Disconnect();
  }
  // The real server answers the command.
  ChooseInTheList(w, shop->Alias());
  Process();
  w->Action(SQLShowActionName(sscShowTables))->trigger();
  Process();
  ASSERT_NE(w->DataFm(), nullptr);
  EXPECT_TRUE(w->TempDB()->Active());
  EXPECT_FALSE(w->paError()->isVisibleTo(w)) << S(w->paError()->text());
}

} // namespace
