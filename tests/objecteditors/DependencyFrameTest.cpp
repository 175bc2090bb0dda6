// The dependencies frame against scratch databases of the sandbox: both
// trees of views, routines and tables, the end states of a run (done,
// nothing found, error, stopped), a run started over another, and the
// dependencies page of the editors.

#include "objecteditors/DependencyFm.h"

#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/TriggerF.h"
#include "objecteditors/VViewF.h"

#include "appcore/ToolOptions.h"
#include "frames/FrameExplorerLinks.h"
#include "frames/DDLFrame.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/WaitingFm.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WindowShots.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>

namespace {

// A tree as text: captions, children in braces.
QString DumpText(TTreeListNode *parent) {
  QStringList items;
  for (int i = 0; i < parent->Count(); ++i) {
    TTreeListNode *node = parent->Items(i);
    items << (node->Count() ? node->Text() + QLatin1Char('{') + DumpText(node) + QLatin1Char('}')
                            : node->Text());
  }
  return items.join(QLatin1Char(','));
}
std::string Dump(TTreeList *tree) {
  return DumpText(tree->Root()).toStdString();
}

// The frame with its placing steps open to the tests.
class TPlacingFrame : public TDependencyFrame {
public:
  using TDependencyFrame::AddObjectNode;
  using TDependencyFrame::GetCategoryNode;
  using TDependencyFrame::TDependencyFrame;
};

class DependencyFrameTest : public ObjEditorTest {
protected:
  void SetUp() override {
    ObjEditorTest::SetUp();
    if (!HasFatalFailure())
      Settings().Tools()->SetShowDepsFromOtherDB(false);
  }
  void TearDown() override {
    FrameExplorerLinks() = TFrameExplorerLinks();
    delete FFrame;
    ObjEditorTest::TearDown();
  }
  TDependencyFrame *Frame(TDependencyType type = dtBoth) {
    delete FFrame;
    FFrame = CreateFrame<TDependencyFrame>(nullptr, type);
    FFrame->resize(700, 500);
    return FFrame;
  }
  // Runs an analysis to its end.
  static bool Analyse(TBaseDependencyFrame *frame, const QString &name, int type,
                      TManagerDatabase *db) {
    frame->RefreshDependency(name, type, db);
    return WaitUntil([frame] { return frame->ThreadTerminated(); });
  }
  static QString Status(TBaseDependencyFrame *frame) { return frame->sbStatusBar()->PanelText(0); }
  // The sessions the server has open on a database.
  QString Sessions(const QString &database) {
    return Client(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = "
                                 "'%1'")
                      .arg(database));
  }
  TDependencyFrame *FFrame = nullptr;
};

} // namespace

TEST_F(DependencyFrameTest, BothTreesOfViewsRoutinesAndTables) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE TABLE log (m INT); "
                          "CREATE VIEW v AS SELECT a FROM t; "
                          "CREATE PROCEDURE p2() INSERT INTO log VALUES (1); "
                          "CREATE PROCEDURE p1() BEGIN CALL p2(); SELECT * FROM v; END"),
            "");
  TDependencyFrame *f = Frame();
  ASSERT_TRUE(Analyse(f, "v", 30, Db));
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t}");
  EXPECT_EQ(Dump(f->tlOnObj()), "Procedures{p1}");
  EXPECT_EQ(Status(f), "Process completed successfully!");
  EXPECT_EQ(f->frmOnObjCapt()->text(), " Objects that depend on <v>");
  EXPECT_EQ(f->frmObjOnCapt()->text(), " Objects that <v> depends on");
  EXPECT_FALSE(f->NeedRefresh());

  ASSERT_TRUE(Analyse(f, "p1", 8, Db));
  EXPECT_EQ(Dump(f->tlObjOn()), "Views{v},Procedures{p2}");
  EXPECT_EQ(Dump(f->tlOnObj()), "");
  ASSERT_TRUE(Analyse(f, "p2", 8, Db));
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{log}");
  EXPECT_EQ(Dump(f->tlOnObj()), "Procedures{p1}");
  ASSERT_TRUE(Analyse(f, "t", 1, Db));
  EXPECT_EQ(Dump(f->tlOnObj()), "Views{v}");

  // The focused object shows its definition below the trees.
  f->tlOnObj()->SetFocusedNode(f->tlOnObj()->Items(0)->Items(0));
  EXPECT_EQ(f->frmDDLCapt()->text(), " [v]");
  EXPECT_TRUE(f->frmDDL()->Text().contains("VIEW")) << f->frmDDL()->Text().toStdString();
  // ... and is focused again after the next analysis of the same object.
  ASSERT_TRUE(Analyse(f, "t", 1, Db));
  ASSERT_NE(f->tlOnObj()->FocusedNode(), nullptr);
  EXPECT_EQ(f->tlOnObj()->FocusedNode()->Text(), "v");
  f->show();
  Process();
  Shoot(f, "dependencies-frame");
}

// An object's name stands in the titles as it is, even when it reads like
// markup in angle brackets.
TEST_F(DependencyFrameTest, TitlesShowAnObjectNameThatLooksLikeMarkup) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE b (a INT); CREATE VIEW `p` AS SELECT a FROM b"), "");
  TDependencyFrame *f = Frame();
  f->show();
  for (const char *name : {"b", "p"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Analyse(f, QLatin1String(name), std::string(name) == "b" ? 1 : 30, Db));
    const QString shown = QStringLiteral("<%1>").arg(QLatin1String(name));
    for (QLabel *title : {f->frmOnObjCapt(), f->frmObjOnCapt()}) {
      QAccessibleInterface *read = QAccessible::queryAccessibleInterface(title);
      ASSERT_NE(read, nullptr);
      EXPECT_TRUE(read->text(QAccessible::Name).contains(shown))
          << read->text(QAccessible::Name).toStdString();
    }
  }
}

TEST_F(DependencyFrameTest, ColumnsAndKeysSitUnderTheirTableAndTriggersInTheirCategory) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE parent (id INT PRIMARY KEY) ENGINE=InnoDB; "
                          "CREATE TABLE child (id INT, pid INT, CONSTRAINT fk_p FOREIGN KEY (pid) "
                          "REFERENCES parent (id)) ENGINE=InnoDB; "
                          "CREATE TABLE audit (m INT); "
                          "CREATE TRIGGER tr_parent AFTER INSERT ON parent FOR EACH ROW "
                          "INSERT INTO audit VALUES (1)"),
            "");
  TDependencyFrame *f = Frame();
  ASSERT_TRUE(Analyse(f, "parent", 1, Db));
  // the key of another table onto this one, under that table
  EXPECT_EQ(Dump(f->tlOnObj()), "Tables{child{fk_p}},Triggers{tr_parent on parent}");
  ASSERT_TRUE(Analyse(f, "tr_parent", 39, Db));
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{audit,parent}");
}

TEST_F(DependencyFrameTest, EqualCaptionsShareANodeAndCaseMakesTwoUpperFirst) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `abc` (a INT); CREATE TABLE `Abc` (a INT); "
                          "CREATE TABLE b (a INT); CREATE VIEW a_view AS SELECT 1 AS x"),
            "");
  TPlacingFrame *f = CreateFrame<TPlacingFrame>();
  FFrame = f;
  f->RefreshDependency("b", 1, Db);
  ASSERT_TRUE(WaitUntil([f] { return f->ThreadTerminated(); }));
  Db->Tables()->RefreshNames();
  Db->Views()->RefreshNames();
  ASSERT_EQ(Db->Tables()->Count(), 3);
  // Every table twice, the view first: one node per caption, ordinal order.
  TTreeList *tree = f->tlObjOn();
  TMetaNamedItem *view = Db->Views()->FindByName(QStringLiteral("a_view"));
  ASSERT_NE(view, nullptr);
  f->AddObjectNode(tree, f->GetCategoryNode(tree, view), false, view);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < Db->Tables()->Count(); ++i) {
      TMetaNamedItem *table = Db->Tables()->GetItems(i);
      f->AddObjectNode(tree, f->GetCategoryNode(tree, table), false, table);
    }
  EXPECT_EQ(Dump(tree), "Tables{Abc,abc,b},Views{a_view}");
  // A dependency the frame's database does not hold, or one without a
  // name, adds nothing.
  for (const char *name : {"no_such", ""}) {
    f->ThreadMessage(wmDependencyDatabase, 0, 0, Scratch->Name());
    f->ThreadMessage(wmDependencyName, 0, mdotTable, QString::fromUtf8(name));
    f->ThreadMessage(wmDependencyAdd, 0, 0, QString());
  }
  EXPECT_EQ(Dump(tree), "Tables{Abc,abc,b},Views{a_view}");
  // A reported one goes to its place.
  f->ThreadMessage(wmDependencyName, 0, mdotView, QStringLiteral("a_view"));
  f->ThreadMessage(wmDependencyAdd, 0, -1, QString());
  EXPECT_EQ(Dump(f->tlOnObj()), "Views{a_view}");
}

TEST_F(DependencyFrameTest, EndStatesOfARun) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE unused (a INT)"), "");
  TDependencyFrame *f = Frame();
  ASSERT_TRUE(Analyse(f, "unused", 1, Db));
  EXPECT_TRUE(f->frmWaiting()->isVisibleTo(f));
  EXPECT_EQ(f->frmWaiting()->Message(), "There are no dependencies for table 'unused'.");

  // An error of several lines shows its first.
  f->ThreadMessage(wmDependencyProgress, dpcEnd, 1, "Lost connection\r\nwhile reading");
  EXPECT_EQ(Status(f), "Error: Lost connection");

  // A database that cannot be reached says so instead of a success.
  TMyDatabase *offline = RegisterOffline(QStringLiteral("offline"));
  ASSERT_TRUE(Analyse(f, "unused", 1, offline));
  EXPECT_TRUE(Status(f).startsWith("Error: ")) << Status(f).toStdString();

  // A vanished object ends as a run without dependencies.
  ASSERT_TRUE(Analyse(f, "gone", 1, Db));
  EXPECT_EQ(Status(f), "Process completed successfully!");
  EXPECT_EQ(f->frmWaiting()->Message(), "There are no dependencies for table 'gone'.");
}

TEST_F(DependencyFrameTest, TheThreadWorksOnASessionOfItsOwnThatEndsWithTheRun) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE VIEW v AS SELECT a FROM t"), "");
  const QString before = Sessions(Scratch->Name());
  TDependencyFrame *f = Frame();
  ASSERT_TRUE(Analyse(f, "v", 30, Db));
  ASSERT_NE(f->Thread(), nullptr);
  EXPECT_NE(f->Thread()->Database(), Db);
  EXPECT_FALSE(f->Thread()->Database()->Active());
  EXPECT_EQ(Sessions(Scratch->Name()), before);
}

TEST_F(DependencyFrameTest, AStoppedRunSaysSoAndNeedsARefresh) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE VIEW v AS SELECT a FROM t"), "");
  TDependencyFrame *f = Frame();
  f->RefreshDependency("v", 30, Db);
  f->StopThread(true);
  ASSERT_TRUE(WaitUntil([f] { return f->ThreadTerminated(); }));
  Process();
  EXPECT_EQ(Status(f), "Interrupted by user!");
  EXPECT_TRUE(f->NeedRefresh());
  EXPECT_FALSE(f->frmWaiting()->Started());

  // Started again while running: the first run is stopped, only the second
  // one's nodes appear.
  f->RefreshDependency("t", 1, Db);
  f->RefreshDependency("v", 30, Db);
  ASSERT_TRUE(WaitUntil([f] { return f->ThreadTerminated(); }));
  Process();
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t}");
  EXPECT_EQ(Dump(f->tlOnObj()), "");
  EXPECT_FALSE(f->NeedRefresh());

  // A frame that goes away while its run goes on stops it first.
  f->RefreshDependency("v", 30, Db);
  delete FFrame;
  FFrame = nullptr;
  Process();
}

TEST_F(DependencyFrameTest, AStopBeforeTheFrameIsCompleteEndsTheRunWithoutAWord) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT)"), "");
  // Made without its construction step, the frame is not complete yet.
  auto frame = std::make_unique<TDependencyFrame>();
  frame->RefreshDependency("t", 1, Db);
  ASSERT_NE(frame->Thread(), nullptr);
  QThread::msleep(50);
  frame->StopThread(true);
  EXPECT_TRUE(frame->Thread()->isFinished());
  Process();
  EXPECT_EQ(Status(frame.get()), "Interrupted by user!");
  EXPECT_FALSE(frame->frmWaiting()->Started());
  EXPECT_EQ(frame->pbProgress()->maximum(), 100); // the start was never shown
}

TEST_F(DependencyFrameTest, OnlyTheSideOfTheViewTypeIsShownAndFilled) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE VIEW v AS SELECT a FROM t; "
                          "CREATE VIEW w AS SELECT a FROM v"),
            "");
  TDependencyFrame *f = Frame(dtDependOn);
  ASSERT_TRUE(Analyse(f, "v", 30, Db));
  EXPECT_FALSE(f->paLeft()->isVisibleTo(f));
  EXPECT_TRUE(f->paRight()->isVisibleTo(f));
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t}");
  EXPECT_EQ(Dump(f->tlOnObj()), "");
  f = Frame(dtDependent);
  ASSERT_TRUE(Analyse(f, "v", 30, Db));
  EXPECT_FALSE(f->paRight()->isVisibleTo(f));
  EXPECT_EQ(Dump(f->tlOnObj()), "Views{w}");
  EXPECT_EQ(Dump(f->tlObjOn()), "");
}

TEST_F(DependencyFrameTest, AnotherDatabaseShowsUnderItsNodeWhenAsked) {
  tessaly::test::ScratchDatabase other(Sandbox);
  ASSERT_EQ(other.Exec("CREATE TABLE remote (id INT)"), "");
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE t (a INT); CREATE VIEW v AS SELECT "
                                         "r.id FROM `%1`.remote r JOIN t")
                              .arg(other.Name())),
            "");
  TDependencyFrame *f = Frame();
  // Off: left out without a question.
  ASSERT_TRUE(Analyse(f, "v", 30, Db));
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t}");
  EXPECT_TRUE(Dialogs.Shown.isEmpty());

  Settings().Tools()->SetShowDepsFromOtherDB(true);
  TMyDatabase *registered = Register(QStringLiteral("other"), other.Name());
  // Declined: the dependency is dropped, the run goes on.
  Dialogs.Answers = {mrNo};
  ASSERT_TRUE(Analyse(f, "v", 30, Db));
  EXPECT_EQ(Dump(f->tlObjOn()), (Scratch->Name() + "{Tables{t}}").toStdString());
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(Dialogs.Shown[0],
            "There are dependencies in another database. Would you like to connect that "
            "database?");
  // Accepted: connected, the table under that database's node.
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(Analyse(f, "v", 30, Db));
  EXPECT_TRUE(registered->Active());
  QStringList expected = {other.Name() + "{Tables{remote}}", Scratch->Name() + "{Tables{t}}"};
  expected.sort();
  EXPECT_EQ(Dump(f->tlObjOn()), expected.join(',').toStdString());
}

TEST_F(DependencyFrameTest, AFederatedTableShowsHostFolderAndServer) {
  // Federated servers and the engine are the server's own: a server of the
  // tests' own.
  tessaly::test::PrivateMariaDb &own = ObjEditorPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  tessaly::test::ScratchDatabase scratch(own.Server());
  if (ClientOn(own.Server(), scratch.Name(),
               "SELECT COUNT(*) FROM information_schema.ENGINES WHERE ENGINE = 'FEDERATED' AND "
               "SUPPORT IN ('YES', 'DEFAULT')") == "0")
    ClientOn(own.Server(), scratch.Name(), "INSTALL SONAME 'ha_federatedx'");
  const tessaly::test::MySqlServer &srv = own.Server();
  const QString server = QStringLiteral("fs_dep_%1").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE base (a INT); "
                                        "CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS "
                                        "(HOST '%2', PORT %3, USER '%4', PASSWORD '%5', "
                                        "DATABASE '%6'); "
                                        "CREATE TABLE fed (a INT) ENGINE=FEDERATED "
                                        "CONNECTION='%1/base'")
                             .arg(server, srv.Host, QString::number(srv.Port), srv.User,
                                  srv.Password, scratch.Name())),
            "");
  struct TDropServer {
    const tessaly::test::MySqlServer &Server;
    QString Database, Name;
    ~TDropServer() {
      ClientOn(Server, Database,
               QStringLiteral("DROP TABLE IF EXISTS fed; DROP SERVER IF EXISTS %1").arg(Name));
      ResetHostList();
    }
  } dropServer{srv, scratch.Name(), server};
  // As in the program: a host stays connected while a registered database
  // of its server is.
  HostList().SetAllDatabases(Repository().Databases());
  TMyDatabase *db = ConnectedOn(srv, "fed", scratch.Name());
  const QString hostCaption = QStringLiteral("%1:%2").arg(srv.Host).arg(srv.Port);
  QStringList refreshed;
  FrameExplorerLinks().RefreshHostObjects = [&](const QString &host, const QString &port,
                                                TDBConnectionType) {
    refreshed << host + ':' + port;
    db->GetHostObject()->Connect();
  };
  QList<std::pair<QString, int>> opened;
  FrameExplorerLinks().OpenHostObject = [&](TExplorerObject *object) {
    opened << std::make_pair(object->HostName() + '/' + object->Name(), object->ObjType());
  };
  TDependencyFrame *f = Frame();

  // The host is not connected: declined, the right tree has nothing of it.
  Dialogs.Answers = {mrNo};
  ASSERT_TRUE(Analyse(f, "fed", 1, db));
  EXPECT_EQ(Dump(f->tlObjOn()), "");
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(Dialogs.Shown[0], "The server '" + hostCaption +
                                  "' is not active. Do you wish to connect to the server right "
                                  "now?");
  EXPECT_TRUE(refreshed.isEmpty());

  // Accepted: the explorer connects the host and the server shows below it.
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(Analyse(f, "fed", 1, db));
  EXPECT_EQ(refreshed, QStringList{hostCaption});
  EXPECT_EQ(Dump(f->tlObjOn()),
            (hostCaption + "{Federated servers{" + server + "}}").toStdString());
  // Connected now: no question the next time.
  Dialogs.Shown.clear();
  ASSERT_TRUE(Analyse(f, "fed", 1, db));
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Shown().toStdString();
  ASSERT_EQ(f->tlObjOn()->Count(), 1);
  TTreeListNode *hostNode = f->tlObjOn()->Items(0);
  EXPECT_EQ(hostNode->ImageIndex(), 11);
  ASSERT_EQ(hostNode->Count(), 1);
  EXPECT_EQ(hostNode->Items(0)->ImageIndex(), 344);
  ASSERT_EQ(hostNode->Items(0)->Count(), 1);
  TTreeListNode *serverNode = hostNode->Items(0)->Items(0);
  EXPECT_EQ(serverNode->ImageIndex(), 343);

  // Its definition shows below the trees without the password, a line above
  // it saying so: no mask that a copy run as it stands would set.
  f->tlObjOn()->SetFocusedNode(serverNode);
  EXPECT_EQ(f->frmDDLCapt()->text(), " [" + server + "]");
  const QString ddl = f->frmDDL()->Text();
  EXPECT_EQ(ddl.trimmed().toStdString(),
            QStringLiteral("-- The password is left out; add PASSWORD '...' to set it.\n"
                           "CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST '%2', PORT "
                           "%3, USER '%4', DATABASE '%5');")
                .arg(server, srv.Host, QString::number(srv.Port), srv.User, scratch.Name())
                .toStdString());
  // Enter opens it through the explorer's server objects; on the host node
  // it opens nothing.
  f->tlObjOn()->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(f->tlObjOn(), &enter);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].first, srv.Host + '/' + server);
  EXPECT_EQ(opened[0].second, 343);
  f->tlObjOn()->SetFocusedNode(hostNode);
  QCoreApplication::sendEvent(f->tlObjOn(), &enter);
  EXPECT_EQ(opened.size(), 1);

  // Without an explorer the frame connects the host itself.
  FrameExplorerLinks().RefreshHostObjects = nullptr;
  db->GetHostObject()->Disconnect();
  // A server whose host has gone since lets no error escape the focus change.
  f->tlObjOn()->SetFocusedNode(hostNode);
  EXPECT_NO_THROW(f->tlObjOn()->SetFocusedNode(serverNode));
  EXPECT_FALSE(f->frmDDL()->Text().contains(srv.Password));
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(Analyse(f, "fed", 1, db));
  EXPECT_TRUE(db->GetHostObject()->Active());
  EXPECT_EQ(refreshed.size(), 1);
  EXPECT_EQ(Dump(f->tlObjOn()),
            (hostCaption + "{Federated servers{" + server + "}}").toStdString());
  f->tlObjOn()->FullExpand();
  f->tlObjOn()->SetFocusedNode(f->tlObjOn()->Items(0)->Items(0)->Items(0));
  f->show();
  Process();
  Shoot(f, "dependencies-federated");
}

// A federated table's server on a host not connected yet: after Yes the
// frame connects the host itself, also when the explorer connects nothing (it
// shows no hosts), waiting for its server off the window's thread under the
// waiting panel with Cancel. A server that takes the connection and never
// answers shows its error when it gives up, Cancel ends the wait without a
// box, and either way the page shows nothing of the host; the real server
// shows the host and its server.
TEST_F(DependencyFrameTest, AFederatedServersHostIsWaitedForOffTheWindowsThread) {
  tessaly::test::PrivateMariaDb &own = ObjEditorPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  tessaly::test::ScratchDatabase scratch(own.Server());
  if (ClientOn(own.Server(), scratch.Name(),
               "SELECT COUNT(*) FROM information_schema.ENGINES WHERE ENGINE = 'FEDERATED' AND "
               "SUPPORT IN ('YES', 'DEFAULT')") == "0")
    ClientOn(own.Server(), scratch.Name(), "INSTALL SONAME 'ha_federatedx'");
  const tessaly::test::MySqlServer &srv = own.Server();
  const QString server = QStringLiteral("fs_wait_%1").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE base (a INT); "
                                        "CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS "
                                        "(HOST '%2', PORT %3, USER '%4', PASSWORD '%5', "
                                        "DATABASE '%6'); "
                                        "CREATE TABLE fed (a INT) ENGINE=FEDERATED "
                                        "CONNECTION='%1/base'")
                             .arg(server, srv.Host, QString::number(srv.Port), srv.User,
                                  srv.Password, scratch.Name())),
            "");
  struct TDropServer {
    const tessaly::test::MySqlServer &Server;
    QString Database, Name;
    ~TDropServer() {
      ClientOn(Server, Database,
               QStringLiteral("DROP TABLE IF EXISTS fed; DROP SERVER IF EXISTS %1").arg(Name));
      ResetHostList();
    }
  } dropServer{srv, scratch.Name(), server};
  HostList().SetAllDatabases(Repository().Databases());
  // The explorer without hosts shown: it connects nothing.
  int refreshed = 0;
  FrameExplorerLinks().RefreshHostObjects = [&](const QString &, const QString &,
                                                TDBConnectionType) { ++refreshed; };
  struct TCase {
    const char *What;
    bool Cancel, Real;
  };
  const TCase cases[] = {
      {"silent", false, false}, {"cancelled", true, false}, {"real", false, true}};
  int i = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    tessaly::test::TRelayThenSilentServer relay(srv.Host, srv.Port);
    TMyDatabase *db = Register(QStringLiteral("fedwait %1").arg(i++), scratch.Name());
    db->SetHost(QStringLiteral("127.0.0.1"));
    db->SetPort(QString::number(relay.Port()));
    db->SetLogin(srv.User);
    db->SetPassword(srv.Password);
    ASSERT_TRUE(db->Connect());
    TServObjHost *host = db->GetHostObject();
    ASSERT_FALSE(host->Active());
    refreshed = 0;
    TDependencyFrame *f = Frame();
    f->show();
    Process();
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(f, [&] { return c.Cancel && relay.Silent() > 0; });
    watch.Answers = {mrYes};
    watch.ConnectPanelsOnly = true;
    // The analysis reads the real server; the host's connect after Yes
    // meets the silent one.
    watch.OnAnswer = [&] {
      if (c.Real)
        return;
      relay.SetRelayed(0);
      // Without a time limit of its own the server's end closes the wait.
      if (!c.Cancel)
        relay.DropAfter(300);
    };
    ASSERT_TRUE(Analyse(f, "fed", 1, db));
    watch.Stop();
    Dialogs.Install();
    ASSERT_EQ(watch.Answered.size(), 1) << watch.Shown.join('|').toStdString();
    EXPECT_TRUE(watch.Answered.at(0).contains("is not active"))
        << watch.Answered.at(0).toStdString();
    const QString hostCaption = QStringLiteral("127.0.0.1:%1").arg(relay.Port());
    if (c.Real) {
      EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('|').toStdString();
      EXPECT_TRUE(host->Active());
      EXPECT_EQ(refreshed, 1);
      EXPECT_EQ(Dump(f->tlObjOn()),
                (hostCaption + "{Federated servers{" + server + "}}").toStdString());
      host->Disconnect();
    } else {
      EXPECT_GT(relay.Silent(), 0);
      EXPECT_FALSE(watch.Guarded);
      EXPECT_TRUE(watch.Caption.startsWith("Connecting to " + hostCaption))
          << watch.Caption.toStdString();
      EXPECT_EQ(watch.Cancelled, c.Cancel);
      if (c.Cancel) {
        EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('|').toStdString();
      } else {
        ASSERT_EQ(watch.Shown.size(), 1);
        EXPECT_TRUE(watch.Shown.at(0).contains("handshake")) << watch.Shown.at(0).toStdString();
        EXPECT_GT(watch.TicksAtTheBox, 0); // the window ran its events while it waited
      }
      EXPECT_FALSE(host->Active());
      EXPECT_EQ(refreshed, 0);
      EXPECT_EQ(Dump(f->tlObjOn()), "");
    }
    if (c.Cancel) {
      relay.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
    db->Disconnect();
  }
}

TEST_F(DependencyFrameTest, TheEditorsShowTheirDependenciesPage) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE VIEW v AS SELECT a FROM t; "
                          "CREATE PROCEDURE p() SELECT * FROM v"),
            "");
  TfmViewView *w = Track(CreateForm<TfmViewView>());
  ASSERT_TRUE(w->EditObject("v", Db)) << Shown().toStdString();
  ASSERT_TRUE(w->tsDependencies()->TabVisible());
  w->cxPages()->SetActivePage(w->tsDependencies());
  TBaseDependencyFrame *f = w->DependenciesFm();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WaitUntil([f] { return f->Thread() && f->ThreadTerminated(); }));
  Process();
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t}");
  EXPECT_EQ(Dump(f->tlOnObj()), "Procedures{p}");
  EXPECT_FALSE(w->windowTitle().contains('%')) << w->windowTitle().toStdString();
  // The same object again starts nothing.
  TDependencyThread *first = f->Thread();
  w->RefreshDependencies();
  EXPECT_EQ(f->Thread(), first);
  w->show();
  Process();
  Shoot(w, "view-editor-dependencies");

  // A new, unsaved object starts nothing and shows no such page.
  TfmViewView *n = Track(NewViewEditor(Db));
  ASSERT_TRUE(n);
  EXPECT_FALSE(n->tsDependencies()->TabVisible());
  n->DependenciesFm()->RefreshDependency("v", 30, Db);
  EXPECT_EQ(n->DependenciesFm()->Thread(), nullptr);
}

// The Dependencies page of an editor that sits in a window area, as the
// program's windows do: while the page's analysis runs, the editor's
// caption shows how far it is, and afterwards the caption alone. The page
// asked the main window (the top-level one), which is no editor, and the
// editor's caption never showed the percentage.
TEST_F(DependencyFrameTest, AnEditorInAWindowAreaShowsTheAnalysisProgressInItsCaption) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE VIEW v AS SELECT a FROM t"), "");
  TMdiArea area;
  area.resize(1000, 800);
  area.show();
  TfmViewView *w = Track(CreateForm<TfmViewView>());
  ASSERT_TRUE(w->EditObject("v", Db)) << Shown().toStdString();
  area.AddChild(w);
  w->show();
  Process();
  ASSERT_NE(w->window(), w);
  QStringList titles;
  QObject::connect(w, &QWidget::windowTitleChanged,
                   [&titles](const QString &title) { titles << title; });
  w->cxPages()->SetActivePage(w->tsDependencies());
  TBaseDependencyFrame *f = w->DependenciesFm();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WaitUntil([f] { return f->Thread() && f->ThreadTerminated(); }));
  Process();
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t}");
  const QString caption = w->windowTitle();
  EXPECT_FALSE(caption.contains('%')) << caption.toStdString();
  EXPECT_TRUE(caption.contains("[v]")) << caption.toStdString();
  ASSERT_FALSE(titles.isEmpty());
  EXPECT_EQ(titles.last(), caption);
  EXPECT_FALSE(titles
                   .filter(QRegularExpression(
                       QStringLiteral("^%1 - \\d+%$").arg(QRegularExpression::escape(caption))))
                   .isEmpty())
      << titles.join(u'|').toStdString();
  Shoot(&area, "view-editor-dependencies-in-a-window-area");
  area.closeAllSubWindows();
  Process();
}

// Tables a routine changes with UPDATE IGNORE, UPDATE LOW_PRIORITY or
// TRUNCATE without TABLE are things it depends on; the TRUNCATE function
// names no table.
TEST_F(DependencyFrameTest, AProceduresPageListsTheTablesItUpdatesOrTruncates) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t1 (a INT); CREATE TABLE t2 (a INT); "
                          "CREATE TABLE t3 (a INT); CREATE TABLE t4 (a INT); "
                          "CREATE TABLE t5 (a INT); CREATE TABLE t6 (a INT); "
                          "CREATE PROCEDURE p() BEGIN "
                          "UPDATE IGNORE t1 SET a = 1; "
                          "UPDATE LOW_PRIORITY IGNORE t2 SET a = 2; "
                          "TRUNCATE t3; "
                          "TRUNCATE TABLE t4; "
                          "SELECT TRUNCATE(t5, 1) FROM t6; END"),
            "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p", Db));
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->tsDependencies()->TabVisible());
  w->cxPages()->SetActivePage(w->tsDependencies());
  TBaseDependencyFrame *f = w->DependenciesFm();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WaitUntil([f] { return f->Thread() && f->ThreadTerminated(); }));
  Process();
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t1,t2,t3,t4,t6}");
}

// Table lists a routine keeps as it was written: a comma after a derived
// table, and a list inside the parentheses of a join.
TEST_F(DependencyFrameTest, AProceduresPageListsTablesAfterASubqueryAndInsideJoinParentheses) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t1 (a INT); CREATE TABLE t2 (a INT); "
                          "CREATE TABLE t3 (a INT); CREATE TABLE t4 (a INT); "
                          "CREATE TABLE t5 (a INT); "
                          "CREATE PROCEDURE p() BEGIN "
                          "SELECT 1 FROM (SELECT a, t5 FROM t1) d, t2; "
                          "SELECT 1 FROM t1 JOIN (t3 x, t4) ON 1; END"),
            "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p", Db));
  ASSERT_TRUE(w);
  w->cxPages()->SetActivePage(w->tsDependencies());
  TBaseDependencyFrame *f = w->DependenciesFm();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WaitUntil([f] { return f->Thread() && f->ThreadTerminated(); }));
  Process();
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t1,t2,t3,t4}");
}

// Names after ON DUPLICATE KEY UPDATE and SELECT ... INTO are columns and
// variables even where a table has the same name; a join's condition goes on
// to the next table of the list.
TEST_F(DependencyFrameTest, AProceduresPageTellsColumnsAndVariablesFromTables) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t1 (a INT PRIMARY KEY, t2 INT); CREATE TABLE t2 (a INT); "
                          "CREATE TABLE t3 (a INT); CREATE TABLE t4 (a INT); "
                          "CREATE TABLE t5 (a INT); CREATE TABLE t6 (a INT); "
                          "CREATE PROCEDURE p() BEGIN DECLARE t6 INT; "
                          "INSERT INTO t1 (a) VALUES (1) ON DUPLICATE KEY UPDATE t2 = 1; "
                          "SELECT a INTO t6 FROM t1 LIMIT 1; "
                          "SELECT 1 FROM t1 JOIN (t3 JOIN t4 ON t3.a = t4.a, t5) ON 1; END"),
            "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p", Db));
  ASSERT_TRUE(w);
  w->cxPages()->SetActivePage(w->tsDependencies());
  TBaseDependencyFrame *f = w->DependenciesFm();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WaitUntil([f] { return f->Thread() && f->ThreadTerminated(); }));
  Process();
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t1,t3,t4,t5}");
}

// A trigger's editor names its trigger "tr on t": its page still lists the
// table and what the body writes, and does not say that there is nothing.
TEST_F(DependencyFrameTest, ATriggersPageListsItsTableAndWhatItsBodyWrites) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE parent (id INT); CREATE TABLE audit (m INT); "
                          "CREATE TRIGGER tr_parent AFTER INSERT ON parent FOR EACH ROW "
                          "INSERT INTO audit VALUES (1)"),
            "");
  TfmTriggerView *w = Track(ShowTriggerEditorByDisplayName("tr_parent on parent", Db));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->ObjectName(), "tr_parent on parent");
  w->cxPages()->SetActivePage(w->tsDependencies());
  TBaseDependencyFrame *f = w->DependenciesFm();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WaitUntil([f] { return f->Thread() && f->ThreadTerminated(); }));
  Process();
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{audit,parent}");
  EXPECT_FALSE(f->frmWaiting()->isVisible());
}

// On a server that keeps the case of table names, "Item" and "item" are two
// tables: an object that reads both depends on both, a view named like one
// of them in other letters still depends on it, and a key from one onto the
// other is no key onto its own table.
TEST_F(DependencyFrameTest, TablesWhoseNamesDifferInCaseAreDependenciesOfTheirOwn) {
  if (Client(QStringLiteral("SELECT @@lower_case_table_names")).trimmed() != QLatin1String("0"))
    GTEST_SKIP() << "the server folds the letter case of table names";
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `item` (id INT PRIMARY KEY) ENGINE=InnoDB; "
                          "CREATE TABLE `Item` (id INT PRIMARY KEY, up INT, CONSTRAINT fk_up "
                          "FOREIGN KEY (up) REFERENCES `item` (id)) ENGINE=InnoDB; "
                          "CREATE VIEW both_items AS SELECT a.id FROM `Item` a JOIN `item` b "
                          "ON a.up = b.id; "
                          "CREATE VIEW `ITEM` AS SELECT id FROM `item`"),
            "");
  const struct {
    const char *Name;
    int Type;
    const char *DependsOn;
  } cases[] = {
      {"both_items", 30, "Tables{Item,item}"},
      {"ITEM", 30, "Tables{item}"},
      {"Item", 1, "Tables{item}"},
      {"item", 1, ""},
  };
  TDependencyFrame *f = Frame();
  for (const auto &c : cases) {
    ASSERT_TRUE(Analyse(f, QString::fromLatin1(c.Name), c.Type, Db)) << c.Name;
    EXPECT_EQ(Dump(f->tlObjOn()), c.DependsOn) << c.Name;
  }
  ASSERT_TRUE(Analyse(f, "item", 1, Db));
  EXPECT_EQ(Dump(f->tlOnObj()), "Tables{Item{fk_up}},Views{ITEM,both_items}");
  ASSERT_TRUE(Analyse(f, "Item", 1, Db));
  EXPECT_EQ(Dump(f->tlOnObj()), "Views{both_items}");
}

// A routine's call of a user-defined function is on its page as on the
// function's: the function's entry alone (no library is loaded for it) is
// enough for the server's list.
TEST_F(DependencyFrameTest, ARoutineListsTheUserDefinedFunctionItCalls) {
  const QString udf = QStringLiteral("udf_%1").arg(Scratch->Name().right(8));
  struct TDropEntry {
    const tessaly::test::ScratchDatabase &Db;
    QString Name;
    ~TDropEntry() { Db.Exec(QStringLiteral("DELETE FROM mysql.func WHERE name = '%1'").arg(Name)); }
  } entry{*Scratch, udf};
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO mysql.func (name, ret, dl, type) VALUES "
                                         "('%1', 2, 'none.so', 'function'); "
                                         "CREATE TABLE t (a INT); "
                                         "CREATE PROCEDURE pu() SELECT %1(a) FROM t")
                              .arg(udf)),
            "");
  TDependencyFrame *f = Frame();
  ASSERT_TRUE(Analyse(f, "pu", 8, Db));
  EXPECT_EQ(Dump(f->tlObjOn()), "Tables{t},UDFs{" + udf.toStdString() + "}");
  ASSERT_TRUE(Analyse(f, udf, 2, Db));
  EXPECT_EQ(Dump(f->tlOnObj()), "Procedures{pu}");
}
