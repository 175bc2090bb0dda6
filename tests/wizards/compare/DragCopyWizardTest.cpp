// Copy by drag and drop on the sandbox: the question, the wizard filled up
// to its finish page as the drop implies, and the copy it then runs.

#include "wizards/compare/DragCopyDatabaseF.h"

#include "appcore/ObjectTypeImages.h"
#include "foundation/forms/krDialogs.h"
#include "frames/MySelectObjectsFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "sqlwindows/ProgressFm.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/wizards/compare/CompareWizardTestSupport.h"
#include "wizards/compare/CompareWizardPages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace tessaly::test;

namespace {

// Drives the drag-and-drop copy wizard against live servers. Each test registers a source, builds
// a TDragCopyRequest and hands it to SetDragParameters, which asks its question and moves the
// wizard to the page the answer implies. The hook set by Answer closes that question, so Answer
// has to be called before SetDragParameters; it leaves what it saw in Questions and Offered for
// the test body to check. Where the answer is yes, the test then runs the wizard and compares the
// result through the command-line client rather than through the wizard's own connection.
class DragCopyWizardTest : public CompareWizardTest {
protected:
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it is removed before the fixture is destroyed;
    // a later dialog would otherwise call into a dead object.
    SetDialogRunHook(nullptr);
    CompareWizardTest::TearDown();
  }
  // Answers the question; records whether it offered the data box.
  void Answer(int result, bool withData) {
    // The answer is captured by value because the hook runs after Answer has returned. It stays
    // installed and gives the same answer to each later dialog until it is replaced.
    SetDialogRunHook([this, result, withData](QDialog *dialog) {
      ++Questions;
      QCheckBox *box = dialog->findChild<QCheckBox *>();
      Offered = box != nullptr;
      if (box)
        box->setChecked(withData);
      // Queued, so done() runs from the event loop after the hook has returned, not while the hook
      // is still working on the dialog. With the dialog as context, the call is dropped if the
      // dialog is destroyed first.
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  // Sorted, so a comparison does not depend on the order in which the frame lists its objects; the
  // expected list must be in sorted order too.
  static QStringList Chosen(TMySelectObjectsFrame *frame, int image) {
    QStringList names;
    frame->GetObjects(image, &names, false);
    names.sort();
    return names;
  }
  int Questions = 0;
  bool Offered = false;
};

// The source has four tables and the request names three, so t4 shows that a table not dragged
// stays out of both lists and out of the target.
TEST_F(DragCopyWizardTest, ThreeTablesWithTheirRowsLeaveTheWizardOnItsFinishPage) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  // seq_1_to_50 is a virtual table of MariaDB's Sequence engine: each table gets 50 rows, from (1,
  // 'r1') to (50, 'r50').
  for (const char *t : {"t1", "t2", "t3", "t4"})
    ASSERT_EQ(source.Exec(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, s VARCHAR(9)); "
                                         "INSERT INTO %1 SELECT seq, CONCAT('r', seq) FROM "
                                         "seq_1_to_50")
                              .arg(QLatin1String(t))),
              QString());
  TMyDatabase *from = Register(QStringLiteral("drag-from"), source.Name());
  TMyDatabase *into = Register(QStringLiteral("drag-into"), target.Name());
  ASSERT_TRUE(from->Connect());
  Answer(mrYes, true);
  auto *w = CreateForm<TfmDragCopyDB>(nullptr);
  TDragCopyRequest request;
  request.Source = from;
  request.Target = into;
  request.Image = kTables.Image;
  request.Names = {"t1", "t2", "t3"};
  ASSERT_TRUE(w->SetDragParameters(request));
  EXPECT_EQ(Questions, 1);
  EXPECT_TRUE(Offered);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  EXPECT_TRUE(w->raBoth()->isChecked());
  EXPECT_EQ(w->ObjectType(), kTables.Image);
  const QStringList three{"t1", "t2", "t3"};
  EXPECT_EQ(Chosen(w->frmCopyObjects(), kTables.Image), three);
  EXPECT_EQ(Chosen(w->frmCopyData(), kTables.Image), three);
  w->show();
  Process();
  EXPECT_TRUE(SaveScreenshots(w, "dragcopy-finish"));
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(), "SHOW TABLES"), "t1\nt2\nt3\n");
  // CHECKSUM TABLE prints each table as database.table before its checksum. The two database names
  // differ, so both become "db" and only table names and checksums are compared.
  EXPECT_EQ(
      ClientQuery(Sandbox, target.Name(), "CHECKSUM TABLE t1, t2, t3").replace(target.Name(), "db"),
      ClientQuery(Sandbox, source.Name(), "CHECKSUM TABLE t1, t2, t3")
          .replace(source.Name(), "db"));
  // closed, the dialog has the explorer show the target's tables again
  QStringList refreshed;
  // A copy of the current callback, kept because the next statement overwrites it through the
  // returned reference; it is put back once the wizard has closed.
  const TDragCopyRefresh explorer = DragCopyRefreshObjects();
  DragCopyRefreshObjects() = [&refreshed](TManagerDatabase *db, int objectType) {
    refreshed << QStringLiteral("%1:%2").arg(db->Alias()).arg(objectType);
  };
  ASSERT_TRUE(into->Connect());
  EXPECT_TRUE(w->close());
  Process();
  DragCopyRefreshObjects() = explorer;
  // the explorer refreshes by object kind, not by the image the kind is drawn with
  EXPECT_EQ(refreshed,
            QStringList{QStringLiteral("drag-into:%1").arg(ImageIndexToObjectType(kTables.Image))});
}

TEST_F(DragCopyWizardTest, AViewIsCopiedWithoutTheDataBoxAsItsStructure) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  ASSERT_EQ(source.Exec("CREATE VIEW v AS SELECT 1 AS one"), QString());
  TMyDatabase *from = Register(QStringLiteral("view-from"), source.Name());
  TMyDatabase *into = Register(QStringLiteral("view-into"), target.Name());
  ASSERT_TRUE(from->Connect());
  // The true has no effect here: the hook ticks a box only when it finds one, and Offered staying
  // false shows that it found none.
  Answer(mrYes, true);
  auto *w = CreateForm<TfmDragCopyDB>(nullptr);
  TDragCopyRequest request;
  request.Source = from;
  request.Target = into;
  request.Image = kViews.Image;
  request.Names = {"v"};
  ASSERT_TRUE(w->SetDragParameters(request));
  EXPECT_FALSE(Offered);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  EXPECT_TRUE(w->raStructure()->isChecked());
  EXPECT_EQ(Chosen(w->frmCopyObjects(), kViews.Image), QStringList{"v"});
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(), "SELECT one FROM v"), "1\n");
}

// Constructed on the first call and kept until the program ends, so a run that never needs a
// second server does not create one.
PrivateMariaDb &OtherServer() {
  static PrivateMariaDb server({});
  return server;
}

TEST_F(DragCopyWizardTest, ADatabaseDroppedOnAnotherServerArrivesThereAsANewDatabase) {
  PrivateMariaDb &other = OtherServer();
  ASSERT_TRUE(other.Running()) << other.Error().toStdString();
  ScratchDatabase source(Sandbox);
  // Drops the copy on the other server when the test ends, also when an ASSERT returns early. IF
  // EXISTS covers a test that stops before the copy is made.
  struct TDropThere {
    const MySqlServer &Server;
    QString Name;
    ~TDropThere() {
      ExecOnSandbox(Server, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Name));
    }
  } dropThere{other.Server(), source.Name()};
  ASSERT_EQ(
      source.Exec("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(9)); INSERT INTO t SELECT "
                  "seq, CONCAT('r', seq) FROM seq_1_to_120; CREATE VIEW v AS SELECT id FROM t"),
      QString());
  TMyDatabase *from = Register(QStringLiteral("db-to-host"), source.Name());
  ASSERT_TRUE(from->Connect());
  TMyHost host;
  host.SetName(other.Server().Host);
  host.SetPort(QString::number(other.Server().Port));
  host.SetLogin(other.Server().User);
  host.SetPassword(other.Server().Password);
  Answer(mrYes, false);
  auto *w = CreateForm<TfmDragCopyDB>(nullptr);
  TDragCopyRequest request;
  request.Source = from;
  // No target, image or names are set: the request stands for the whole database, and the wizard
  // proposes the source's name for the new one.
  request.DatabaseToHost = true;
  request.Host = &host;
  request.HostCaption = QStringLiteral("other server");
  ASSERT_TRUE(w->SetDragParameters(request));
  EXPECT_EQ(Questions, 1);
  EXPECT_FALSE(Offered);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  EXPECT_TRUE(w->rbNewDatabase()->isChecked());
  EXPECT_EQ(w->edCreateDB()->text(), source.Name());
  EXPECT_TRUE(w->raBoth()->isChecked());
  EXPECT_TRUE(w->chCopyAll()->isChecked());
  EXPECT_TRUE(w->rbAllData()->isChecked());
  ASSERT_NE(w->TargetDatabase(), nullptr);
  EXPECT_EQ(w->TargetDatabase()->Port(), QString::number(other.Server().Port));
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_EQ(ClientQuery(other.Server(), source.Name(), "SHOW TABLES"), "t\nv\n");
  // Field 0 is the qualified table name; section from field 1 on leaves just the checksum to
  // compare.
  EXPECT_EQ(ClientQuery(other.Server(), source.Name(), "CHECKSUM TABLE t").section('\t', 1),
            ClientQuery(Sandbox, source.Name(), "CHECKSUM TABLE t").section('\t', 1));
}

TEST_F(DragCopyWizardTest, NoChangesNothingAndADatabaseOnAServerWithoutItsObjectIsRefused) {
  ScratchDatabase source(Sandbox), target(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT)"), QString());
  TMyDatabase *from = Register(QStringLiteral("no-from"), source.Name());
  TMyDatabase *into = Register(QStringLiteral("no-into"), target.Name());
  ASSERT_TRUE(from->Connect());
  Answer(mrNo, true);
  auto *w = CreateForm<TfmDragCopyDB>(nullptr);
  TDragCopyRequest request;
  request.Source = from;
  request.Target = into;
  request.Image = kTables.Image;
  request.Folder = true;
  EXPECT_FALSE(w->SetDragParameters(request));
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(), "SHOW TABLES"), "");

  TDragCopyRequest toServer;
  toServer.Source = from;
  toServer.DatabaseToHost = true;
  toServer.HostCaption = QStringLiteral("elsewhere");
  // The first half already counted one question, so the counter restarts to show that the missing
  // host is reported before anything is asked.
  Questions = 0;
  try {
    w->SetDragParameters(toServer);
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Host not found"));
  }
  EXPECT_EQ(Questions, 0);
  // the drop's own routine shows the error and no wizard
  Answer(mrOk, false);
  // Unlike SetDragParameters, this call lets no exception out: it returns null after one dialog,
  // which the hook closes with mrOk. Questions was still 0, so the 1 below is that error dialog.
  EXPECT_EQ(ShowDragCopyWizard(toServer), nullptr);
  EXPECT_EQ(Questions, 1);
}

} // namespace
