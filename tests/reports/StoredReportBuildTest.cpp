// Building a stored report of 10^5 rows, opened from the explorer's Reports
// folder: the build shows its progress with Cancel, the program answers
// meanwhile, a cancelled build shows nothing and keeps the report, and a
// whole build gives the pages the report has always given.

#include "reports/BaseEditReportF.h"
#include "reports/MyViewReportF.h"
#include "reports/ReportWindows.h"
#include "reports/UserReportWindows.h"
#include "reports/frx_ZMyComponents.h"
#include "registration/DatabaseLoginF.h"
#include "registration/RegistrationWindows.h"

#include "appcore/MyClassFactory.h"
#include "dataaccess/direct/SSHFwd.h"
#include "foundation/localization/LanguageSourceHook.h"
#include "foundation/localization/QLanguageSource.h"
#include "metadata/MySQLMetaServer.h"
#include "platform/registry/Registry.h"
#include "platform/report/Report.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/report/ReportDesigner.h"
#include "platform/ui/report/ReportPreview.h"
#include "platform/ui/report/ReportProgress.h"
#include "platform/ui/report/ReportProgressWindow.h"
#include "shell/OkCancelFr.h"
#include "tests/explorer/ExplorerTestSupport.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/MenuPath.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int Rows = 100000;

std::string S(const QString &s) {
  return s.toStdString();
}

// A master band printing every row of the query through the report's own
// connection, with the page number in the footer.
QByteArray BigReport(const tessaly::test::MySqlServer &server, const QString &database,
                     const QString &sql = QStringLiteral("SELECT id, name FROM big ORDER BY id"),
                     const std::function<void(TfrxZMyDatabase *)> &tune = {}) {
  RegisterZMyReportComponents();
  TReport report;
  TReportDataPage *data = report.DataPage(true);
  auto *db = new TfrxZMyDatabase(data);
  db->SetName(QStringLiteral("ZMyDatabase1"));
  db->SetHost(server.Host);
  db->SetPort(QString::number(server.Port));
  db->SetLogin(server.User);
  db->SetDatabaseName(database);
  if (tune)
    tune(db);
  auto *query = new TfrxZMyQuery(data);
  query->SetName(QStringLiteral("ZMyQuery1"));
  query->SetDatabase(db);
  query->SetSQL(sql);
  TReportPage *page = report.AddPage();
  auto *band = new TReportBand(bkMasterData, page);
  band->CreateUniqueName();
  band->SetTop(100);
  band->SetHeight(20);
  band->SetDataSetName(QStringLiteral("ZMyQuery1"));
  auto *memo = new TReportMemoView(band);
  memo->CreateUniqueName();
  memo->SetBounds(0, 0, 600, 18);
  memo->SetText(QStringLiteral("[ZMyQuery1.\"id\"] [ZMyQuery1.\"name\"]"));
  auto *footer = new TReportBand(bkPageFooter, page);
  footer->CreateUniqueName();
  footer->SetTop(300);
  footer->SetHeight(20);
  auto *number = new TReportMemoView(footer);
  number->CreateUniqueName();
  number->SetBounds(0, 0, 200, 18);
  number->SetText(QStringLiteral("Page [Page#]"));
  return report.SaveToXml();
}

// Every drawn text of the prepared pages with its page and place.
QStringList PageTexts(const TReport &report) {
  QStringList texts;
  for (int i = 0; i < report.PreparedPageCount(); ++i)
    for (const TPreparedObject &o : report.PreparedPages()[i].Objects)
      texts
          << QStringLiteral("%1|%2,%3|%4").arg(i).arg(o.Rect.left()).arg(o.Rect.top()).arg(o.Text);
  return texts;
}

int ShownPage(TReportProgressWindow *window) {
  static const QRegularExpression page(QStringLiteral("^Page (\\d+)"));
  return page.match(window->laProgress()->text()).captured(1).toInt();
}

TfmMyViewReport *ReportWindow() {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *v = qobject_cast<TfmMyViewReport *>(w))
      return v;
  return nullptr;
}

// Watches the program while a report is built: each tick that comes while
// the progress window shows is the program answering.
class TBuildWatch : public QObject {
public:
  explicit TBuildWatch(std::function<void(TReportProgressWindow *, int page)> onTick)
      : FOnTick(std::move(onTick)) {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
      TReportProgressWindow *window = TReportProgress::Current();
      if (!window || !window->isVisible())
        return;
      ++Ticks;
      const int page = ShownPage(window);
      Pages << page;
      FOnTick(window, page);
    });
    FTimer.start();
  }
  int Ticks = 0;
  QList<int> Pages;

private:
  QTimer FTimer;
  std::function<void(TReportProgressWindow *, int)> FOnTick;
};

class StoredReportBuildTest : public ExplorerSandboxTest {
protected:
  void SetUp() override {
    ExplorerSandboxTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterUserReportWindows();
    // the progress window shows from the start, however fast the machine
    Delay = TReportProgress::ShowDelay();
    TReportProgress::ShowDelay() = 0;
    ASSERT_EQ(S(Schema->Main.Exec(
                  QStringLiteral("CREATE TABLE big (id INT PRIMARY KEY, name VARCHAR(40));"
                                 "INSERT INTO big SELECT seq, CONCAT('row ', seq) FROM seq_1_to_%1")
                      .arg(Rows))),
              "");
    ASSERT_EQ(S(Schema->Main.Exec(MyCreateReportTableSql())), "");
    Xml = BigReport(Server, Schema->Main.Name());
    ASSERT_EQ(S(Schema->Main.Exec(QStringLiteral("INSERT INTO brnreports (repalias, repname, "
                                                 "source) VALUES ('', 'big', X'%1')")
                                      .arg(QString::fromLatin1(Xml.toHex())))),
              "");
    // a report whose query waits for a lock until a test holds it (a lock
    // of this test's own: the server's locks are shared by the tests that
    // run beside it)
    StoreReport(
        QStringLiteral("waiting"),
        BigReport(
            Server, Schema->Main.Name(),
            QStringLiteral("SELECT GET_LOCK('%1', 60) AS id, 'waited' AS name").arg(WaitLock())));
    StoreMoreReports();
    ShowAndConnect(Shop());
  }
  void TearDown() override {
    TReportProgress::ShowDelay() = Delay;
    if (TfmMyViewReport *w = ReportWindow()) {
      w->SetCloseWithoutQuestions(true);
      w->Free();
    }
    Process();
    ExplorerSandboxTest::TearDown();
  }
  // Reports a test stores beside these, before the explorer lists them.
  virtual void StoreMoreReports() {}
  QString WaitLock() const { return QStringLiteral("wait_") + Schema->Main.Name(); }
  QString StoredHex() {
    return ClientQuery(Server,
                       QStringLiteral("SELECT HEX(source) FROM brnreports WHERE repname = 'big'"),
                       Schema->Main.Name())
        .value(0);
  }
  void StoreReport(const QString &name, const QByteArray &xml) {
    ASSERT_EQ(S(Schema->Main.Exec(QStringLiteral("INSERT INTO brnreports (repalias, repname, "
                                                 "source) VALUES ('', '%1', X'%2')")
                                      .arg(name, QString::fromLatin1(xml.toHex())))),
              "");
  }
  void OpenFromTheExplorer(const QString &name = QStringLiteral("big")) {
    TTreeListNode *node = Object(Shop(), 31, name);
    ASSERT_NE(node, nullptr) << S(Texts(Tree(), Folder(Shop(), 31)).join(','));
    DoubleClick(node);
  }

  QByteArray Xml;
  int Delay = 300;
};

class StoredReportCancelTest : public StoredReportBuildTest,
                               public ::testing::WithParamInterface<const char *> {};

} // namespace

// Cancel and Esc end the build on its way: the window opens with nothing
// built, saying so, and the report is as it was, stored and in the window.
TEST_P(StoredReportCancelTest, TheBuildEndsOnItsWayAndShowsNothing) {
  const bool escape = QByteArray(GetParam()) == "Esc";
  bool pictured = false;
  TBuildWatch watch([&](TReportProgressWindow *window, int page) {
    if (page < 3)
      return;
    if (!pictured)
      pictured = tessaly::test::SaveScreenshots(window, QStringLiteral("report-progress"));
    if (escape)
      QTest::keyClick(window, Qt::Key_Escape);
    else
      window->buCancel()->click();
  });
  const QString stored = StoredHex();
  OpenFromTheExplorer();
  EXPECT_GT(watch.Ticks, 0) << "the program did not answer while the report was built";
  TfmMyViewReport *window = ReportWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TReportProgress::Current(), nullptr);
  EXPECT_FALSE(window->frxPreview()->isVisibleTo(window));
  EXPECT_EQ(S(window->laPreview()->text()), "Preparing the report was cancelled.");
  EXPECT_EQ(window->frxReport()->PreparedPageCount(), 0);
  window->ObjectActionsUpdate();
  EXPECT_FALSE(window->aSaveReportAs()->isEnabled());
  EXPECT_FALSE(window->IsObjectChanged());
  TReport loaded;
  loaded.LoadFromXml(Xml);
  // the session the run opened is no part of the definition
  EXPECT_EQ(S(QString::fromUtf8(window->frxReport()->SaveToXml())
                  .remove(QStringLiteral(" Connected=\"true\""))),
            S(QString::fromUtf8(loaded.SaveToXml())));
  EXPECT_EQ(StoredHex(), stored);
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
  tessaly::test::SaveScreenshots(window, QStringLiteral("report-cancelled"));
}

INSTANTIATE_TEST_SUITE_P(CancelOrEsc, StoredReportCancelTest, ::testing::Values("Cancel", "Esc"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param);
                         });

class StoredReportWaitTest : public StoredReportBuildTest,
                             public ::testing::WithParamInterface<const char *> {
protected:
  // The report's statements that the server runs now.
  int Waiting() {
    const QStringList rows = ClientQuery(
        Server, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO "
                               "LIKE 'SELECT GET_LOCK(''%1''%'")
                    .arg(WaitLock()));
    return rows.value(0).toInt();
  }
};

// A report whose query waits long for the server (here for a lock the
// explorer's session holds): the wait shows the progress window while the
// program answers, and Cancel, or the window closed as a disconnect closes
// it, stops the statement on the server and ends the build with nothing
// shown.
TEST_P(StoredReportWaitTest, ADataWaitShowsProgressAndItsStopEndsTheStatement) {
  const bool close = QByteArray(GetParam()) == "Close";
  Shop()->ExecQuery(QStringLiteral("DO GET_LOCK('%1', 0)").arg(WaitLock()));
  const auto release = qScopeGuard(
      [this] { Shop()->ExecQuery(QStringLiteral("DO RELEASE_LOCK('%1')").arg(WaitLock())); });
  bool seen = false, stopped = false, ended = false;
  QPointer<TfmMyViewReport> window;
  TBuildWatch watch([&](TReportProgressWindow *progress, int) {
    if (stopped || Waiting() == 0)
      return;
    seen = true;
    stopped = true;
    tessaly::test::SaveScreenshots(progress, QStringLiteral("report-data-wait"));
    if (close) {
      window = ReportWindow();
      ASSERT_NE(window, nullptr);
      window->StillClose();
    } else {
      progress->buCancel()->click();
    }
    // stopped on the server at once, long before its own time-out
    ended = tessaly::test::WaitUntil([&] { return Waiting() == 0; }, 30000);
  });
  OpenFromTheExplorer(QStringLiteral("waiting"));
  EXPECT_TRUE(seen) << "no progress window showed while the query waited";
  EXPECT_TRUE(ended) << "the statement ran on on the server";
  EXPECT_EQ(TReportProgress::Current(), nullptr);
  if (close) {
    for (int i = 0; i < 50 && window; ++i)
      Process();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ReportWindow(), nullptr);
  } else {
    TfmMyViewReport *shown = ReportWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->frxPreview()->isVisibleTo(shown));
    EXPECT_EQ(S(shown->laPreview()->text()), "Preparing the report was cancelled.");
    EXPECT_EQ(shown->frxReport()->PreparedPageCount(), 0);
    tessaly::test::SaveScreenshots(shown, QStringLiteral("report-data-wait-cancelled"));
  }
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
}

INSTANTIATE_TEST_SUITE_P(CancelOrClose, StoredReportWaitTest, ::testing::Values("Cancel", "Close"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param);
                         });

// A report whose own session waits for a server that takes the connection
// and never answers: the progress window shows while the program answers,
// and Cancel, or the window closed as a disconnect closes it, ends the build
// at once with nothing shown and no error.
class StoredReportConnectTest : public StoredReportBuildTest,
                                public ::testing::WithParamInterface<const char *> {
protected:
  void StoreMoreReports() override {
    Silent.SetRelayed(0);
    tessaly::test::MySqlServer target = Server;
    target.Host = QStringLiteral("127.0.0.1");
    target.Port = Silent.Port();
    StoreReport(QStringLiteral("silent"), BigReport(target, Schema->Main.Name()));
  }
  tessaly::test::TRelayThenSilentServer Silent{QStringLiteral("127.0.0.1"), 0};
};

TEST_P(StoredReportConnectTest,
       ASessionWaitingForASilentServerShowsProgressAndEndsOnCancelOrItsError) {
  const bool close = QByteArray(GetParam()) == "Close";
  const bool drop = QByteArray(GetParam()) == "Drop";
  tessaly::test::TRelayThenSilentServer &silent = Silent;
  // a program that waits on its window's thread sees the end of the wait
  // long after, instead of hanging the test
  silent.DropAfter(20000);
  bool seen = false;
  QPointer<TfmMyViewReport> window;
  TBuildWatch watch([&](TReportProgressWindow *progress, int) {
    if (seen || silent.Silent() == 0)
      return;
    seen = true;
    tessaly::test::SaveScreenshots(progress, QStringLiteral("report-connect-wait"));
    if (drop)
      silent.Drop();
    else if (close) {
      window = ReportWindow();
      ASSERT_NE(window, nullptr);
      window->StillClose();
    } else {
      progress->buCancel()->click();
    }
  });
  OpenFromTheExplorer(QStringLiteral("silent"));
  if (drop) {
    // the failed connect is told as any failed build is
    ASSERT_TRUE(seen);
    EXPECT_EQ(S(Dialogs.Shown.join('\n')),
              "An error occured when loading the report. The report cannot be prepared.");
    ASSERT_NE(ReportWindow(), nullptr);
    EXPECT_EQ(ReportWindow()->frxReport()->PreparedPageCount(), 0);
    EXPECT_TRUE(ReportWindow()->frxReport()->Error().contains(QLatin1String("Lost connection")))
        << S(ReportWindow()->frxReport()->Error());
    return;
  }
  ASSERT_TRUE(seen) << "the program did not answer while the report's session connected";
  EXPECT_EQ(TReportProgress::Current(), nullptr);
  if (close) {
    for (int i = 0; i < 50 && window; ++i)
      Process();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ReportWindow(), nullptr);
  } else {
    TfmMyViewReport *shown = ReportWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->frxPreview()->isVisibleTo(shown));
    EXPECT_EQ(S(shown->laPreview()->text()), "Preparing the report was cancelled.");
    EXPECT_EQ(shown->frxReport()->PreparedPageCount(), 0);
    // a second build connects again, through the same wait
    const int before = silent.Silent();
    bool again = false;
    TBuildWatch second([&](TReportProgressWindow *progress, int) {
      if (again || silent.Silent() == before)
        return;
      again = true;
      progress->buCancel()->click();
    });
    tessaly::test::ToolbarButton(shown->bmBar1()->ToolBar(), shown->aRefreshObject())->click();
    EXPECT_TRUE(again) << "the second build did not wait for the server off the window's thread";
    EXPECT_EQ(S(shown->laPreview()->text()), "Preparing the report was cancelled.");
    tessaly::test::SaveScreenshots(shown, QStringLiteral("report-connect-cancelled"));
  }
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
}

INSTANTIATE_TEST_SUITE_P(CancelCloseOrDrop, StoredReportConnectTest,
                         ::testing::Values("Cancel", "Close", "Drop"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param);
                         });

// A row of a table held FOR UPDATE by a transaction of a client session of
// its own (the mariadb program) until Release: a statement that asks for
// the row waits for it on the server, whatever becomes of its client.
class TRowHolder {
public:
  TRowHolder(const tessaly::test::MySqlServer &server, const QString &database,
             const QString &where) {
    FHolder.setProcessChannelMode(QProcess::MergedChannels);
    FHolder.start(QStringLiteral("mariadb"),
                  {QStringLiteral("--no-defaults"), QStringLiteral("-h"), server.Host,
                   QStringLiteral("-P"), QString::number(server.Port), QStringLiteral("-u"),
                   server.User, QStringLiteral("-p") + server.Password, QStringLiteral("-n"),
                   QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-D"), database});
    if (!FHolder.waitForStarted(10000))
      return;
    FHolder.write(QStringLiteral("START TRANSACTION; SELECT id FROM big WHERE %1 FOR UPDATE; "
                                 "SELECT 'held';\n")
                      .arg(where)
                      .toUtf8());
    while (!FSaid.contains("held") && FHolder.waitForReadyRead(30000))
      FSaid += FHolder.readAll();
  }
  ~TRowHolder() { Release(); }
  bool Held() const { return FSaid.contains("held"); }
  void Release() {
    if (FHolder.state() == QProcess::NotRunning)
      return;
    FHolder.write("ROLLBACK;\n");
    FHolder.closeWriteChannel();
    FHolder.waitForFinished(10000);
  }

private:
  QProcess FHolder;
  QByteArray FSaid;
};

class StoredReportKillTest : public StoredReportBuildTest {
protected:
  void StoreMoreReports() override {
    Relay = std::make_unique<tessaly::test::TRelayThenSilentServer>(Server.Host, Server.Port);
    ClientQuery(Server, QStringLiteral("CREATE USER '%1'@'%'").arg(RelayUser()));
    ClientQuery(
        Server,
        QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%'").arg(Schema->Main.Name(), RelayUser()));
    tessaly::test::MySqlServer target = Server;
    target.Host = QStringLiteral("127.0.0.1");
    target.Port = Relay->Port();
    target.User = RelayUser();
    // the statement waits for a row the test holds, up to its own time
    StoreReport(QStringLiteral("relayed"),
                BigReport(target, Schema->Main.Name(),
                          QStringLiteral("SELECT id, 'waited' AS name FROM big WHERE id = 1 "
                                         "LOCK IN SHARE MODE WAIT 25")));
  }
  // The report's login, without a password (a stored report keeps none).
  QString RelayUser() const { return QStringLiteral("r_") + Schema->Main.Name().right(60); }
  // The statements that wait for the held row, each as its session's id and
  // the statement's own number ("id/query").
  QStringList Waiting() {
    return ClientQuery(Server, QStringLiteral("SELECT CONCAT(ID, '/', QUERY_ID) FROM "
                                              "information_schema.PROCESSLIST WHERE DB = '%1' AND "
                                              "INFO LIKE '%%SHARE MODE WAIT 25'")
                                   .arg(Schema->Main.Name()));
  }
  void TearDown() override {
    if (Relay)
      ClientQuery(Server, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(RelayUser()));
    StoredReportBuildTest::TearDown();
  }
  std::unique_ptr<tessaly::test::TRelayThenSilentServer> Relay;
  // The message boxes shown while the designer's answers are given.
  QStringList Shown;
};

// Cancel while a report's query waits, on a server that keeps silent for
// the short session that sends its KILL: the build ends at once, while that
// session still waits and the statement still waits on the server, and the
// program goes on. When that KILL gets through at last, while the next
// build of the same report (after Edit Report and OK in the designer) waits
// for its statement, it stops nothing of that build, which runs whole.
TEST_F(StoredReportKillTest, ACancelWhoseKillSessionWaitsEndsAtOnceAndItsLateKillSparesTheNext) {
  TRowHolder holder(Server, Schema->Main.Name(), QStringLiteral("id = 1"));
  ASSERT_TRUE(holder.Held());
  // the report's own session reaches the server, later ones are kept silent
  Relay->SetRelayed(1);
  QString first;
  TBuildWatch watch([&](TReportProgressWindow *progress, int) {
    if (!first.isEmpty())
      return;
    first = Waiting().value(0);
    if (!first.isEmpty())
      progress->buCancel()->click();
  });
  OpenFromTheExplorer(QStringLiteral("relayed"));
  ASSERT_FALSE(first.isEmpty()) << "no progress window showed while the query waited "
                                << S(Dialogs.Shown.join(QLatin1Char(10)));
  // ended with the statement still waiting for its row, and the KILL's
  // session, which may reach the server only after the end, kept waiting
  EXPECT_TRUE(Waiting().contains(first)) << "the build waited for the end of its statement";
  EXPECT_TRUE(tessaly::test::WaitUntil([&] { return Relay->Silent() == 1; }, 30000));
  EXPECT_EQ(Relay->SilentOpen(), 1);
  EXPECT_TRUE(Waiting().contains(first)) << "the KILL was sent before the server answered";
  TfmMyViewReport *shown = ReportWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(S(shown->laPreview()->text()), "Preparing the report was cancelled.");
  EXPECT_EQ(shown->frxReport()->PreparedPageCount(), 0);
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");

  // Edit Report, OK: the same report is built again, its statement waits
  // for the row as well, and the KILL meant for the first one reaches the
  // server meanwhile
  Relay->SetRelayed(-1);
  TMyClassFactory factory;
  SetClassFactory(&factory);
  const auto noFactory = qScopeGuard([] { SetClassFactory(nullptr); });
  RegisterReportWindows();
  SetDialogRunHook([this](QDialog *dialog) {
    if (auto *form = qobject_cast<TMessageForm *>(dialog)) {
      Shown << form->Model().Message + QStringLiteral(": ") + form->Model().Details;
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
    } else if (auto *designer = qobject_cast<TfmBaseEditReport *>(dialog)) {
      QTimer::singleShot(0, designer, [designer] { designer->OkCancelFrame()->buOK()->click(); });
    }
  });
  bool passed = false, sent = false;
  QStringList after;
  QString next;
  TBuildWatch second([&](TReportProgressWindow *, int) {
    if (passed)
      return;
    QStringList waiting = Waiting();
    waiting.removeAll(first);
    if (waiting.isEmpty())
      return;
    passed = true;
    next = waiting.first();
    Relay->PassOnSilent();
    // the KILL's session has sent it and ended
    sent = tessaly::test::WaitUntil([&] { return Relay->SilentOpen() == 0; }, 30000);
    after = Waiting();
    holder.Release();
  });
  tessaly::test::ToolbarButton(shown->bmBar1()->ToolBar(), shown->aEditReport())->click();
  Dialogs.Install();
  ASSERT_TRUE(passed) << "the second build's statement did not wait "
                      << S(Shown.join(QLatin1Char(10)));
  EXPECT_TRUE(sent);
  EXPECT_EQ(S(Shown.join('\n')), "");
  // the KILL stopped the statement it was sent for, and only that one
  EXPECT_FALSE(after.contains(first)) << S(after.join(','));
  EXPECT_TRUE(after.contains(next)) << S(after.join(','));
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
  ASSERT_TRUE(shown->frxPreview()->isVisibleTo(shown)) << S(shown->frxReport()->Error());
  EXPECT_EQ(PageTexts(*shown->frxReport())
                .filter(QRegularExpression(QStringLiteral("\\|1 waited$")))
                .size(),
            1);
}

// A report whose database component no registration lets in (its server is
// reached on a port of its own) asks for its login in the database login
// dialog, and builds with the password given there.
class StoredReportLoginTest : public StoredReportBuildTest {
protected:
  void StoreMoreReports() override {
    Relay = std::make_unique<tessaly::test::TRelayThenSilentServer>(Server.Host, Server.Port);
    tessaly::test::MySqlServer target = Server;
    target.Host = QStringLiteral("127.0.0.1");
    target.Port = Relay->Port();
    StoreReport(QStringLiteral("unregistered"),
                BigReport(target, Schema->Main.Name(),
                          QStringLiteral("SELECT id, name FROM big WHERE id <= 3 ORDER BY id")));
  }
  std::unique_ptr<tessaly::test::TRelayThenSilentServer> Relay;
};

TEST_F(StoredReportLoginTest, AReportNoRegistrationLetsInAsksForItsLogin) {
  RegisterRegistrationWindows();
  const auto unregister = qScopeGuard([] { UnregisterRegistrationWindows(); });
  QStringList asked;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto *dialog = qobject_cast<TfmDatabaseLogin *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
      return;
    asked << dialog->windowTitle() << dialog->laDatabaseName()->text() << dialog->edLogin()->text()
          << dialog->edPassword()->text() << (dialog->edSSHLogin()->isVisible() ? "ssh" : "no ssh");
    tessaly::test::SaveScreenshots(dialog, QStringLiteral("report-login"));
    dialog->edPassword()->setText(Server.Password);
    dialog->OkCancel()->buOK()->click();
  });
  answer.start(10);
  OpenFromTheExplorer(QStringLiteral("unregistered"));
  answer.stop();
  EXPECT_EQ(S(asked.join('|')), S(QStringLiteral("Database Login|%1 on 127.0.0.1|%2||no ssh")
                                      .arg(Schema->Main.Name(), Server.User)));
  TfmMyViewReport *shown = ReportWindow();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(shown->frxPreview()->isVisibleTo(shown))
      << S(shown->frxReport()->Error()) << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(PageTexts(*shown->frxReport())
                .filter(QRegularExpression(QStringLiteral("\\|\\d row \\d$")))
                .size(),
            3);
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
}

// A report whose database component connects through an SSH forward, to an
// sshd of the test's own (registered with its passwords as "shop-ssh",
// whose SSH settings the report's login takes) that it can stop.
class StoredReportSshTest : public StoredReportBuildTest,
                            public ::testing::WithParamInterface<const char *> {
protected:
  void StoreMoreReports() override {
    ASSERT_TRUE(tessaly::test::FindSandboxSshServer(Ssh, WhyNot)) << S(WhyNot);
    Sshd = std::make_unique<tessaly::test::PrivateSshd>(Ssh);
    ASSERT_TRUE(Sshd->Running()) << Sshd->Log().constData();
    // the engine's known hosts trust the sshd's key
    const QString key = QStringLiteral("Software\\TessalyTest\\ReportSsh-") +
                        QUuid::createUuid().toString(QUuid::Id128);
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(key, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), Keys.filePath(QStringLiteral("known_hosts")));
    QFile pub(Ssh.HostKeyFile);
    QFile known(Keys.filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    ASSERT_TRUE(known.open(QIODevice::WriteOnly));
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    known.write("[" + Ssh.Host.toUtf8() + "]:" + QByteArray::number(Sshd->Port()) + " " +
                parts.value(0) + " " + parts.value(1) + "\n");
    known.close();
    SSHInitEngine(HKEY_CURRENT_USER, key);
    TMyDatabase *reg2 = Register(QStringLiteral("shop-ssh"), Schema->Main.Name(), Server);
    reg2->SetSSHEnabled(true);
    reg2->SetSSHHost(Ssh.Host);
    reg2->SetSSHPort(Sshd->Port());
    reg2->SetSSHLogin(Ssh.User);
    reg2->SetSSHPassword(Ssh.Password);
    StoreReport(QStringLiteral("tunnelled"),
                BigReport(Server, Schema->Main.Name(),
                          QStringLiteral("SELECT id, name FROM big WHERE id <= 40 ORDER BY id"),
                          [this](TfrxZMyDatabase *db) {
                            db->SetSSHEnabled(true);
                            db->SetSSHHost(Ssh.Host);
                            db->SetSSHPort(Sshd->Port());
                            db->SetSSHLogin(Ssh.User);
                          }));
  }
  void TearDown() override {
    StoredReportBuildTest::TearDown();
    Sshd.reset();
    SshFreeSessions();
  }
  tessaly::test::SshServer Ssh;
  QTemporaryDir Keys;
  std::unique_ptr<tessaly::test::PrivateSshd> Sshd;
};

// The sshd stopped (it takes the connection and never answers): while the
// forward waits for it the progress window shows and the program answers.
// Cancel ends the build at once with nothing shown, and the forward the
// attempt opens once the sshd goes on is closed again; an sshd that goes
// on before Cancel gives the whole report through its forward.
TEST_P(StoredReportSshTest, AForwardWaitingForAStoppedSshServerShowsProgressAndEndsOnCancel) {
  const bool cancel = QByteArray(GetParam()) == "Cancel";
  Sshd->Pause();
  int ticks = 0;
  TBuildWatch watch([&](TReportProgressWindow *progress, int) {
    if (++ticks == 1)
      tessaly::test::SaveScreenshots(progress, QStringLiteral("report-ssh-wait"));
    // a few answers of the program while the sshd is stopped
    if (ticks != 5)
      return;
    if (cancel)
      progress->buCancel()->click();
    else
      Sshd->Resume();
  });
  OpenFromTheExplorer(QStringLiteral("tunnelled"));
  ASSERT_GE(ticks, 5) << "the program did not answer while the forward waited for the sshd "
                      << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(TReportProgress::Current(), nullptr);
  TfmMyViewReport *shown = ReportWindow();
  ASSERT_NE(shown, nullptr);
  auto *component = qobject_cast<TfrxZMyDatabase *>(
      shown->frxReport()->FindObject(QStringLiteral("ZMyDatabase1")));
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
  if (cancel) {
    EXPECT_FALSE(shown->frxPreview()->isVisibleTo(shown));
    EXPECT_EQ(S(shown->laPreview()->text()), "Preparing the report was cancelled.");
    EXPECT_EQ(shown->frxReport()->PreparedPageCount(), 0);
    EXPECT_FALSE(component->Connected());
    EXPECT_EQ(component->SSHListenPort(), 0);
    // the sshd goes on: the attempt logs in, finds itself cancelled and
    // closes its forward, and the sshd (one connection) ends with it
    Sshd->Resume();
    EXPECT_TRUE(tessaly::test::WaitUntil([&] { return Sshd->Ended(); }, 30000))
        << "the forward of the cancelled attempt stayed open";
    EXPECT_TRUE(tessaly::test::WaitUntil([] { return SshSessionCount() == 0; }, 30000));
    tessaly::test::SaveScreenshots(shown, QStringLiteral("report-ssh-cancelled"));
    return;
  }
  ASSERT_TRUE(shown->frxPreview()->isVisibleTo(shown)) << S(shown->frxReport()->Error());
  const QStringList texts = PageTexts(*shown->frxReport());
  EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("\\|\\d+ row \\d+$"))).size(), 40);
  EXPECT_TRUE(component->Connected());
  EXPECT_GT(component->SSHListenPort(), 0);
  EXPECT_EQ(S(component->Database()->Port()), S(QString::number(component->SSHListenPort())));
  EXPECT_EQ(S(component->Host()), S(Server.Host));
  EXPECT_EQ(SshSessionCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(CancelOrGoOn, StoredReportSshTest, ::testing::Values("Cancel", "GoOn"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param);
                         });

// A report whose database component connects through the sandbox sshd,
// whose key the program does not know yet (the engine's known hosts are
// empty); the report's login takes the SSH settings of the registration
// "shop-ssh".
class StoredReportHostKeyTest : public StoredReportBuildTest,
                                public ::testing::WithParamInterface<const char *> {
protected:
  void StoreMoreReports() override {
    ASSERT_TRUE(tessaly::test::FindSandboxSshServer(Ssh, WhyNot)) << S(WhyNot);
    QFile pub(Ssh.HostKeyFile);
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    SshdKey = pub.readAll().trimmed().split(' ').value(1);
    const QString key = QStringLiteral("Software\\TessalyTest\\ReportHostKey-") +
                        QUuid::createUuid().toString(QUuid::Id128);
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(key, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), KnownHosts());
    SSHInitEngine(HKEY_CURRENT_USER, key);
    TMyDatabase *viaSsh = Register(QStringLiteral("shop-ssh"), Schema->Main.Name(), Server);
    viaSsh->SetSSHEnabled(true);
    viaSsh->SetSSHHost(Ssh.Host);
    viaSsh->SetSSHPort(Ssh.Port);
    viaSsh->SetSSHLogin(Ssh.User);
    viaSsh->SetSSHPassword(Ssh.Password);
    StoreReport(QStringLiteral("tunnelled"),
                BigReport(Server, Schema->Main.Name(),
                          QStringLiteral("SELECT id, name FROM big WHERE id <= 40 ORDER BY id"),
                          [this](TfrxZMyDatabase *db) {
                            db->SetSSHEnabled(true);
                            db->SetSSHHost(Ssh.Host);
                            db->SetSSHPort(Ssh.Port);
                            db->SetSSHLogin(Ssh.User);
                          }));
  }
  void TearDown() override {
    StoredReportBuildTest::TearDown();
    SshFreeSessions();
  }
  QString KnownHosts() const { return Keys.filePath(QStringLiteral("known_hosts")); }
  tessaly::test::SshServer Ssh;
  QTemporaryDir Keys;
  QByteArray SshdKey;
};

// Opening the report asks whether to trust the sshd's key, with its
// fingerprint, as the explorer asks: Yes records the key and builds the
// report through the forward; No ends the build as a Cancel does, with no
// error box and nothing recorded. The refusal came up as the report's
// loading error, and nothing could be trusted.
TEST_P(StoredReportHostKeyTest, AnUnknownSshServerKeyIsOfferedForTrust) {
  const bool trust = QByteArray(GetParam()) == "Yes";
  Dialogs.Answers.push_back({trust ? mrYes : mrNo});
  OpenFromTheExplorer(QStringLiteral("tunnelled"));
  TfmMyViewReport *shown = ReportWindow();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(Dialogs.Shown.size(), 1) << S(Dialogs.Shown.join('\n')) << "\n"
                                     << S(shown->frxReport()->Error());
  const QString question = Dialogs.Shown.first();
  EXPECT_TRUE(question.startsWith(
      QStringLiteral("The SSH server %1:%2 is not known yet. Its key fingerprint is\r\nSHA256:")
          .arg(Ssh.Host)
          .arg(Ssh.Port)))
      << S(question);
  EXPECT_TRUE(question.endsWith(QStringLiteral("Do you trust this key and wish to connect?")))
      << S(question);
  QFile known(KnownHosts());
  const QByteArray stored = known.open(QIODevice::ReadOnly) ? known.readAll() : QByteArray();
  EXPECT_EQ(stored.contains(SshdKey), trust) << stored.constData();
  auto *component = qobject_cast<TfrxZMyDatabase *>(
      shown->frxReport()->FindObject(QStringLiteral("ZMyDatabase1")));
  ASSERT_NE(component, nullptr);
  if (!trust) {
    EXPECT_FALSE(shown->frxPreview()->isVisibleTo(shown));
    EXPECT_EQ(S(shown->laPreview()->text()), "Preparing the report was cancelled.");
    EXPECT_FALSE(component->Connected());
    EXPECT_EQ(component->SSHListenPort(), 0);
    return;
  }
  ASSERT_TRUE(shown->frxPreview()->isVisibleTo(shown)) << S(shown->frxReport()->Error());
  EXPECT_EQ(PageTexts(*shown->frxReport())
                .filter(QRegularExpression(QStringLiteral("\\|\\d+ row \\d+$")))
                .size(),
            40);
  EXPECT_TRUE(component->Connected());
  EXPECT_GT(component->SSHListenPort(), 0);
}

INSTANTIATE_TEST_SUITE_P(YesOrNo, StoredReportHostKeyTest, ::testing::Values("Yes", "No"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param);
                         });

// The report changed in the designer and confirmed with OK, its new build
// cancelled: Save Report stores the changed report all the same.
TEST_F(StoredReportBuildTest, AChangedReportWhoseBuildWasCancelledCanBeSaved) {
  TMyClassFactory factory;
  SetClassFactory(&factory);
  const auto noFactory = qScopeGuard([] { SetClassFactory(nullptr); });
  RegisterReportWindows();
  TBuildWatch watch([](TReportProgressWindow *window, int page) {
    if (page >= 3)
      window->buCancel()->click();
  });
  OpenFromTheExplorer();
  TfmMyViewReport *window = ReportWindow();
  ASSERT_NE(window, nullptr);
  QToolBar *bar = window->bmBar1()->ToolBar();
  QToolButton *edit = tessaly::test::ToolbarButton(bar, window->aEditReport());
  QToolButton *save = tessaly::test::ToolbarButton(bar, window->aCompile());
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(save, nullptr);

  // Edit Report: a report title added through the designer's Edit menu, then OK
  QString why;
  SetDialogRunHook([&](QDialog *dialog) {
    auto *designer = qobject_cast<TfmBaseEditReport *>(dialog);
    if (!designer)
      return;
    QTimer::singleShot(0, designer, [&, designer] {
      QAction *add = tessaly::test::FollowMenu(designer->frxDesigner()->EditMenu(),
                                               {QStringLiteral("Add report title")}, &why);
      if (add)
        add->trigger();
      designer->OkCancelFrame()->buOK()->click();
    });
  });
  const int cancels = watch.Ticks;
  edit->click();
  Dialogs.Install();
  ASSERT_TRUE(why.isEmpty()) << S(why);
  EXPECT_GT(watch.Ticks, cancels) << "the new build showed no progress";
  EXPECT_EQ(S(window->laPreview()->text()), "Preparing the report was cancelled.");
  EXPECT_TRUE(window->IsObjectChanged());
  window->ObjectActionsUpdate();
  ASSERT_TRUE(save->isEnabled());
  save->click();
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
  EXPECT_FALSE(window->IsObjectChanged());
  TReport stored;
  stored.LoadFromXml(QByteArray::fromHex(StoredHex().toLatin1()));
  int titles = 0;
  for (TReportComponent *c : stored.AllObjects())
    if (auto *band = qobject_cast<TReportBand *>(c); band && band->Kind() == bkReportTitle)
      ++titles;
  EXPECT_EQ(titles, 1);
}

// With an interface language chosen the progress window and the window's
// word on a cancelled build are in that language; back to the built-in
// language they are English again.
TEST_F(StoredReportBuildTest, TheProgressWindowSpeaksTheChosenLanguage) {
  TQLanguageSource source;
  source.AddLanguage(QStringLiteral("Deutsch"),
                     QStringLiteral(TESSALY_SOURCE_DIR "/resources/languages/Deutsch.lng"));
  InstallLanguageSourceHooks(&source);
  const auto builtIn = qScopeGuard([&] { source.SetActiveLanguage(-1); });
  QStringList seen;
  QString picture;
  TBuildWatch watch([&](TReportProgressWindow *window, int) {
    if (!seen.isEmpty())
      return;
    tessaly::test::SaveScreenshots(window, picture);
    seen << window->windowTitle() << window->findChild<QLabel *>("laCaption")->text()
         << window->laProgress()->text() << window->buCancel()->text();
    window->buCancel()->click();
  });
  const struct {
    int Language;
    const char *Title, *Caption, *Progress, *Cancel, *Cancelled;
  } cases[] = {
      {0, "Bericht wird erstellt", "Der Bericht wird erstellt.", "Seite \\d+(, Datensatz \\d+)?",
       "Abbrechen", "Die Erstellung des Berichts wurde abgebrochen."},
      {-1, "Preparing Report", "The report is being prepared.", "Page \\d+(, record \\d+)?",
       "Cancel", "Preparing the report was cancelled."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Language);
    source.SetActiveLanguage(c.Language);
    seen.clear();
    picture = QStringLiteral("report-progress-%1").arg(c.Language < 0 ? "en" : "de");
    if (TfmMyViewReport *open = ReportWindow())
      tessaly::test::ToolbarButton(open->bmBar1()->ToolBar(), open->aRefreshObject())->click();
    else
      OpenFromTheExplorer();
    ASSERT_EQ(seen.size(), 4) << "no progress window showed";
    EXPECT_EQ(S(seen[0]), c.Title);
    EXPECT_EQ(S(seen[1]), c.Caption);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(QLatin1String(c.Progress)))
                    .match(seen[2])
                    .hasMatch())
        << S(seen[2]);
    EXPECT_EQ(S(seen[3]), c.Cancel);
    ASSERT_NE(ReportWindow(), nullptr);
    EXPECT_EQ(S(ReportWindow()->laPreview()->text()), c.Cancelled);
  }
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
}

// A whole build counts its pages up as it goes while the explorer moves and
// repaints, and gives every page a build without progress gives.
// The progress window names the page being laid out: from its first
// showing, before that page has begun (the report's own session still
// connecting), it says page 1, never page 0.
TEST_F(StoredReportBuildTest, TheProgressWindowCountsFromTheFirstPage) {
  QStringList shown;
  struct TShowWatch : QObject {
    QStringList *Shown;
    explicit TShowWatch(QStringList *shown) : Shown(shown) {}
    bool eventFilter(QObject *o, QEvent *e) override {
      if (e->type() == QEvent::Show)
        if (auto *window = qobject_cast<TReportProgressWindow *>(o))
          *Shown << window->laProgress()->text();
      return false;
    }
  } showWatch(&shown);
  qApp->installEventFilter(&showWatch);
  TBuildWatch watch([&](TReportProgressWindow *window, int page) {
    shown << window->laProgress()->text();
    if (page >= 2)
      window->buCancel()->click();
  });
  OpenFromTheExplorer();
  qApp->removeEventFilter(&showWatch);
  ASSERT_FALSE(shown.isEmpty()) << "no progress window showed";
  EXPECT_EQ(S(shown.first()), "Page 1");
  EXPECT_EQ(S(shown.filter(QRegularExpression(QStringLiteral("^Page 0\\b"))).join('|')), "");
}

TEST_F(StoredReportBuildTest, AWholeBuildAnswersMeanwhileAndGivesTheSamePages) {
  TReport reference;
  reference.LoadFromXml(Xml);
  ASSERT_TRUE(reference.PrepareReport()) << S(reference.Error());
  ASSERT_GT(reference.PreparedPageCount(), 100);

  int paints = 0;
  bool watching = false;
  struct TPaintCount : QObject {
    int *Count;
    bool *On;
    TPaintCount(int *count, bool *on) : Count(count), On(on) {}
    bool eventFilter(QObject *, QEvent *e) override {
      if (*On && e->type() == QEvent::Paint)
        ++*Count;
      return false;
    }
  } counter(&paints, &watching);
  Explorer()->installEventFilter(&counter);
  const QPoint start = Explorer()->pos();
  QPoint moved = start;
  TBuildWatch watch([&](TReportProgressWindow *, int) {
    watching = true;
    if (watch.Ticks == 1) {
      moved = start + QPoint(40, 30);
      Explorer()->move(moved);
    }
    Explorer()->update();
  });
  OpenFromTheExplorer();
  Explorer()->removeEventFilter(&counter);
  EXPECT_GT(watch.Ticks, 2) << "the program did not answer while the report was built";
  EXPECT_GT(paints, 0);
  EXPECT_EQ(Explorer()->pos(), moved);
  EXPECT_NE(moved, start);
  EXPECT_TRUE(std::is_sorted(watch.Pages.begin(), watch.Pages.end()));
  EXPECT_LT(watch.Pages.value(0), watch.Pages.value(watch.Pages.size() - 1));
  TfmMyViewReport *window = ReportWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->frxPreview()->isVisibleTo(window));
  EXPECT_EQ(window->frxReport()->PreparedPageCount(), reference.PreparedPageCount());
  EXPECT_TRUE(PageTexts(*window->frxReport()) == PageTexts(reference));
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
}

// The window closed while its report is built (as a disconnect of its
// database closes it): the build stops first, then the window goes.
TEST_F(StoredReportBuildTest, AWindowClosedWhileItsReportIsBuiltStopsTheBuildAndCloses) {
  QPointer<TfmMyViewReport> window;
  bool closing = false;
  TBuildWatch watch([&](TReportProgressWindow *, int) {
    if (closing || !ReportWindow())
      return;
    closing = true;
    window = ReportWindow();
    window->StillClose();
  });
  OpenFromTheExplorer();
  EXPECT_TRUE(closing) << "the program did not answer while the report was built";
  for (int i = 0; i < 50 && window; ++i)
    Process();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(ReportWindow(), nullptr);
  EXPECT_EQ(TReportProgress::Current(), nullptr);
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
}
