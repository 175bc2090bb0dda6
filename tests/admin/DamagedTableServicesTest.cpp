// The table maintenance commands of the Services menu over a database that
// holds a table the server cannot open: each run still reaches every chosen
// table, and Repair mends the damaged one.

#include "tests/shell/MainTestSupport.h"

#include "admin/AdminWindows.h"
#include "admin/ServiceProgressFm.h"
#include "admin/fuTableWizard.h"
#include "frames/MyHostDatabaseF.h"
#include "frames/controls/krDualList.h"
#include "mainwindow/Main.h"
#include "platform/ui/PageControl.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

class DamagedTableServicesTest : public MainWindowEnv {
protected:
  void SetUp() override {
    MainWindowEnv::SetUp();
    QString why;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, why)) << why.toStdString();
    TfmMyHostDatabase::HostLoginHook() = [](THost *) { return true; };
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    for (const char *sql : {"CREATE TABLE i1 (id INT PRIMARY KEY) ENGINE=InnoDB",
                            "CREATE TABLE m (id INT PRIMARY KEY, v VARCHAR(10)) ENGINE=MyISAM",
                            "CREATE TABLE b (id INT PRIMARY KEY, v VARCHAR(10)) ENGINE=MyISAM",
                            "INSERT INTO i1 VALUES (1)", "INSERT INTO m VALUES (1, 'a')",
                            "INSERT INTO b VALUES (1, 'x'), (2, 'y')"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
    Main = CreateForm<TfmMain>();
    Main->tmHideSplash()->stop();
    Main->show();
    Db = Register(QStringLiteral("damaged"), Sandbox.Host, QString::number(Sandbox.Port));
    Db->SetName(Scratch->Name());
    Db->SetLogin(Sandbox.User);
    Db->SetPassword(Sandbox.Password);
    ASSERT_TRUE(Db->Connect());
    Server->SetCurrentDatabase(Db);
    RegisterAdminWindows();
    Main->UpdateActions();
  }
  void TearDown() override {
    UnregisterAdminWindows();
    TfmMyHostDatabase::HostLoginHook() = {};
    if (Main)
      Main->Free();
    MainWindowEnv::TearDown();
    Scratch.reset();
  }
  // What the mariadb client reads (tabs between the values, a line per row).
  QString Client(const QString &sql) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), Sandbox.Password);
    client.setProcessEnvironment(env);
    client.start(QStringLiteral("mariadb"),
                 {"--no-defaults", "-h", Sandbox.Host, "-P", QString::number(Sandbox.Port), "-u",
                  Sandbox.User, "-D", Scratch->Name(), "-N", "-B", "-r", "-e", sql});
    EXPECT_TRUE(client.waitForFinished(30000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  }
  // Empties the index file of table b behind the server's back: the server
  // can no longer open it ("Incorrect file format"), and LOCK TABLES refuses
  // it, while REPAIR TABLE ... USE_FRM builds the index again.
  void DamageTableB() {
    ASSERT_EQ(Scratch->Exec(QStringLiteral("FLUSH TABLES")), QString());
    const QString dataDir = Client(QStringLiteral("SELECT @@datadir"));
    QFile index(QDir(dataDir).filePath(Scratch->Name() + QStringLiteral("/b.MYI")));
    ASSERT_TRUE(index.exists()) << index.fileName().toStdString();
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.close();
    ASSERT_TRUE(Client(QStringLiteral("CHECK TABLE b")).contains("Corrupt"));
  }
  // The wizard of a Services command, run over every table as a user runs
  // it: Next, Add all, the options, Next, Run.
  TfmTableWizard *RunFromTheMenu(const char *command, TTableServiceKind kind,
                                 const QStringList &options,
                                 const std::function<void()> &beforeRun = {}) {
    QAction *action = Main->MainCommand(QLatin1String(command));
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    ProcessEvents();
    TfmTableWizard *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *t = qobject_cast<TfmTableWizard *>(top); t && t->Kind() == kind && t->isVisible())
        w = t;
    if (!w)
      return nullptr;
    w->aNext()->trigger();
    ProcessEvents();
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    w->dlObjects()->AddSelected(true);
    for (const QString &option : options)
      w->Option(option)->setChecked(true);
    ProcessEvents();
    while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled()) {
      w->aNext()->trigger();
      ProcessEvents();
    }
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    if (beforeRun)
      beforeRun();
    w->aReady()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 60000));
    ProcessEvents();
    return w;
  }

  tessaly::test::MySqlServer Sandbox;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  QPointer<TfmMain> Main;
  TMyDatabase *Db = nullptr;
};

TEST_F(DamagedTableServicesTest, EachRunReachesEveryTableAndRepairMendsTheDamagedOne) {
  const struct {
    const char *Command;
    TTableServiceKind Kind;
    QStringList Options;
  } cases[] = {{"aCheck", TTableServiceKind::Check, {}},
               {"aAnalyze", TTableServiceKind::Analyze, {}},
               {"aOptimize", TTableServiceKind::Optimize, {}},
               {"aRepair", TTableServiceKind::Repair, {"UseFrm"}}};
  DamageTableB();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Command);
    TfmTableWizard *w = RunFromTheMenu(c.Command, c.Kind, c.Options);
    ASSERT_NE(w, nullptr);
    const QString log = w->ProgressFrame()->LogText();
    // The server's verdicts are the result, not a failure of the run.
    EXPECT_TRUE(w->ServiceSuccess()) << log.toStdString();
    EXPECT_FALSE(log.contains("Failed")) << log.toStdString();
    QSet<QString> tables;
    for (const TMyResultRow &row : w->ProgressFrame()->ResultModel()->Rows())
      tables << row.Table();
    const QString db = Scratch->Name();
    EXPECT_EQ(tables, (QSet<QString>{db + ".i1", db + ".m", db + ".b"})) << log.toStdString();
    if (c.Kind == TTableServiceKind::Repair) {
      EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "repair-wizard-damaged-table"));
    }
    w->Free();
    ProcessEvents();
  }
  // Repaired: the server opens the table again, and its rows are there.
  EXPECT_EQ(Client(QStringLiteral("CHECK TABLE b")).section(u'\t', 3), QStringLiteral("OK"));
  EXPECT_EQ(Client(QStringLiteral("SELECT id, v FROM b ORDER BY id")),
            QStringLiteral("1\tx\n2\ty"));
}

// A table dropped by another session after it was chosen, among tables of
// odd names and several engines: the server's verdict on it ("doesn't
// exist") is its row, and every other table still gets its own.
TEST_F(DamagedTableServicesTest, ATableDroppedAfterItWasChosenIsTheServersVerdictOnly) {
  for (const char *sql : {"CREATE TABLE `we``ird` (id INT PRIMARY KEY) ENGINE=MyISAM",
                          "CREATE TABLE `a.b` (id INT PRIMARY KEY) ENGINE=Aria",
                          "CREATE TABLE `名前` (id INT PRIMARY KEY) ENGINE=InnoDB",
                          "CREATE TABLE `gone soon` (id INT PRIMARY KEY) ENGINE=MyISAM"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  const struct {
    const char *Command;
    TTableServiceKind Kind;
  } cases[] = {{"aCheck", TTableServiceKind::Check},
               {"aAnalyze", TTableServiceKind::Analyze},
               {"aOptimize", TTableServiceKind::Optimize},
               {"aRepair", TTableServiceKind::Repair}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Command);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `gone soon` (id INT "
                                           "PRIMARY KEY) ENGINE=MyISAM")),
              QString());
    Db->Tables()->RefreshNames();
    TfmTableWizard *w = RunFromTheMenu(c.Command, c.Kind, {}, [this] {
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DROP TABLE `gone soon`")), QString());
    });
    ASSERT_NE(w, nullptr);
    const QString log = w->ProgressFrame()->LogText();
    EXPECT_TRUE(w->ServiceSuccess()) << log.toStdString();
    EXPECT_FALSE(log.contains("Failed")) << log.toStdString();
    const QString db = Scratch->Name() + QLatin1Char('.');
    QSet<QString> tables;
    QStringList gone;
    for (const TMyResultRow &row : w->ProgressFrame()->ResultModel()->Rows()) {
      tables << row.Table();
      if (row.Table() == db + "gone soon")
        gone << row.MsgType() + QLatin1Char(' ') + row.MsgText();
    }
    EXPECT_EQ(tables, (QSet<QString>{db + "i1", db + "m", db + "b", db + "we`ird", db + "a.b",
                                     db + QString::fromUtf8("名前"), db + "gone soon"}))
        << log.toStdString();
    EXPECT_TRUE(gone.join(u'|').contains("doesn't exist")) << gone.join(u'|').toStdString();
    if (c.Kind == TTableServiceKind::Optimize) {
      EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "optimize-wizard-dropped-table"));
    }
    w->Free();
    ProcessEvents();
  }
}

} // namespace

namespace {

// Truncate over several tables of which the server refuses one (it is
// referenced by a foreign key): the others are emptied, the refused one
// keeps its rows, and the run says it failed, on that table's own row.
TEST_F(DamagedTableServicesTest, TruncateOfSeveralTablesTellsTheOneTheServerRefused) {
  for (const char *sql :
       {"CREATE TABLE p (id INT PRIMARY KEY) ENGINE=InnoDB",
        "CREATE TABLE c (id INT PRIMARY KEY, pid INT, FOREIGN KEY (pid) REFERENCES p (id)) "
        "ENGINE=InnoDB",
        "INSERT INTO p VALUES (1)", "INSERT INTO c VALUES (1, 1)"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  Db->Tables()->RefreshNames();
  TfmTableWizard *w = RunFromTheMenu("aTruncate", TTableServiceKind::Truncate, {});
  ASSERT_NE(w, nullptr);
  const QString log = w->ProgressFrame()->LogText();
  EXPECT_FALSE(w->ServiceSuccess()) << log.toStdString();
  EXPECT_TRUE(w->FinishedWithErrors());
  EXPECT_TRUE(log.contains("Failed: ERROR 1701")) << log.toStdString();
  QStringList rows;
  for (const TMyResultRow &row : w->ProgressFrame()->ResultModel()->Rows())
    rows << row.Table() + QLatin1Char(' ') + row.MsgType();
  EXPECT_EQ(rows, (QStringList{"b Status", "c Status", "i1 Status", "m Status", "p Error"}));
  EXPECT_TRUE(w->ServiceLog().contains(QRegularExpression("\np +\tTruncating table\tError ")))
      << w->ServiceLog().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "truncate-wizard-refused-table"));
  EXPECT_EQ(Client(QStringLiteral("SELECT (SELECT COUNT(*) FROM p), (SELECT COUNT(*) FROM c), "
                                  "(SELECT COUNT(*) FROM b)")),
            QStringLiteral("1\t0\t0"));
}

} // namespace
