// The create-database wizard and the database properties dialog against the
// sandbox (what they create and change read back by the mariadb client),
// and the file list frame over a folder of the test's own.

#include "objecteditors/CreateDatabaseF.h"
#include "objecteditors/DatabasePropertiesF.h"
#include "objecteditors/DatabaseRules.h"
#include "objecteditors/FileListFm.h"

#include "dataaccess/direct/SSHFwd.h"
#include "editor/SQLUniMemo.h"
#include "platform/registry/Registry.h"
#include "frames/controls/krDualList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "registration/ConnectFm.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WindowShots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

namespace {

class DatabaseEditorsTest : public ObjEditorTest {
protected:
  void TearDown() override {
    if (!Created.isEmpty())
      Client(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Created));
    ObjEditorTest::TearDown();
  }
  QString Created;
};

} // namespace

TEST_F(DatabaseEditorsTest, TheWizardCreatesTheDatabaseWithItsCharacterSet) {
  TMyDatabase fresh;
  PrepareNewDatabase(fresh, Db);
  std::unique_ptr<TfmCreateDatabase> w(CreateForm<TfmCreateDatabase>());
  w->SetDatabase(&fresh);
  EXPECT_EQ(w->edDBName()->text(), "new_db");
  EXPECT_EQ(w->frmConnect()->Host(), Sandbox.Host);
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Shown().toStdString();
  // A dot in the name keeps the wizard on its first page.
  w->edDBName()->setText("a.b");
  Dialogs.Answers = {mrOk};
  w->NextPage();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].contains("a.b")) << Shown().toStdString();

  Created = Scratch->Name() + "_new";
  w->edDBName()->setText(Created);
  w->NextPage();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsConnectInfo());
  w->cbCharSet()->setCurrentIndex(w->cbCharSet()->findText(CharsetDisplayText("latin1")));
  ASSERT_GT(w->cbCollation()->count(), 1);
  EXPECT_EQ(w->cbCollation()->itemText(0), "latin1_swedish_ci");
  w->cbCollation()->setCurrentIndex(w->cbCollation()->findText("latin1_german1_ci"));
  w->NextPage();
  // Without tunneling the tunnel page is stepped over.
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  EXPECT_EQ(w->mmRes()->text(), QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET latin1 "
                                               "COLLATE latin1_german1_ci;")
                                    .arg(Created));
  w->show();
  Process();
  Shoot(w.get(), "create-database-result");
  w->aReady()->trigger();
  EXPECT_EQ(w->result(), mrOk) << Shown().toStdString();
  EXPECT_EQ(Client(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                                  "information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                       .arg(Created)),
            "latin1\tlatin1_german1_ci");
  // Run again: the server's refusal is shown and the wizard stays.
  TMyDatabase again;
  PrepareNewDatabase(again, Db);
  std::unique_ptr<TfmCreateDatabase> second(CreateForm<TfmCreateDatabase>());
  second->SetDatabase(&again);
  second->edDBName()->setText(Created);
  second->NextPage();
  second->NextPage();
  Dialogs.Shown.clear();
  Dialogs.Answers = {mrOk};
  second->aReady()->trigger();
  EXPECT_NE(second->result(), mrOk);
  EXPECT_TRUE(Shown().contains("exists")) << Shown().toStdString();
}

TEST_F(DatabaseEditorsTest, AnUnreachableServerProposesUtf8Silently) {
  TMyDatabase fresh;
  PrepareNewDatabase(fresh, nullptr);
  fresh.SetHost("127.0.0.1");
  fresh.SetPort("1");
  std::unique_ptr<TfmCreateDatabase> w(CreateForm<TfmCreateDatabase>());
  w->SetDatabase(&fresh);
  w->edDBName()->setText(QStringLiteral("unreached"));
  w->aNext()->trigger();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsConnectInfo());
  EXPECT_EQ(w->cbCharSet()->currentText(), "utf8 (UTF-8 Unicode)");
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Shown().toStdString();
  EXPECT_EQ(w->frmConnect()->Login(), "root");
}

// The wizard's connects of the page's server (Next on the first page reads
// its character set, Set Server Charset, Run) wait for a server that takes
// the connection and never answers off the window's thread, under the
// waiting panel with Cancel: the wizard runs its events, the failure shows
// as before (none for the first Next, which proposes utf8), Cancel ends the
// wait at once without a box, and the wizard stays where it was (the first
// Next goes on to the connection page, where the server can be changed).
TEST_F(DatabaseEditorsTest, TheWizardWaitsForASilentServerOffTheWindowsThread) {
  enum TStep { stFirstNext, stServerCharset, stRun };
  struct TCase {
    const char *What;
    TStep Step;
    bool Cancel;
  };
  const TCase cases[] = {
      {"first Next", stFirstNext, false},
      {"first Next cancelled", stFirstNext, true},
      {"Set Server Charset", stServerCharset, false},
      {"Set Server Charset cancelled", stServerCharset, true},
      {"Run", stRun, false},
      {"Run cancelled", stRun, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    tessaly::test::TRelayThenSilentServer silent(Sandbox.Host, Sandbox.Port);
    TMyDatabase fresh;
    PrepareNewDatabase(fresh, Db);
    fresh.SetHost(QStringLiteral("127.0.0.1"));
    fresh.SetPort(QString::number(silent.Port()));
    std::unique_ptr<TfmCreateDatabase> w(CreateForm<TfmCreateDatabase>());
    w->SetDatabase(&fresh);
    w->show();
    Process();
    w->edDBName()->setText(Scratch->Name() + "_silent");
    // The steps before the one watched reach the real server.
    if (c.Step != stFirstNext) {
      w->aNext()->trigger();
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsConnectInfo());
    }
    if (c.Step == stRun) {
      w->aNext()->trigger();
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    }
    TTabSheet *before = w->pcWizard()->ActivePage();
    silent.SetRelayed(0);
    // A failure without the wait: the server closes the silent connection.
    if (!c.Cancel)
      silent.DropAfter(300);
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w.get(), [&] { return c.Cancel && silent.Silent() > 0; });
    switch (c.Step) {
    case stFirstNext:
      w->aNext()->trigger();
      break;
    case stServerCharset:
      w->buServCharset()->click();
      break;
    case stRun:
      w->aReady()->trigger();
      break;
    }
    Process();
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(silent.Silent(), 0);
    EXPECT_FALSE(watch.Guarded);
    EXPECT_TRUE(
        watch.Caption.startsWith(QStringLiteral("Connecting to 127.0.0.1:%1").arg(silent.Port())))
        << watch.Caption.toStdString();
    EXPECT_EQ(watch.Cancelled, c.Cancel);
    if (c.Cancel || c.Step == stFirstNext) {
      EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('|').toStdString();
    } else {
      ASSERT_EQ(watch.Shown.size(), 1);
      EXPECT_TRUE(watch.Shown.at(0).contains(c.Step == stRun ? "handshake" : "Cannot connect"))
          << watch.Shown.at(0).toStdString();
      EXPECT_GT(watch.TicksAtTheBox, 0); // the window ran its events while it waited
    }
    if (c.Step == stFirstNext) {
      EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsConnectInfo());
      EXPECT_EQ(w->cbCharSet()->currentText(), "utf8 (UTF-8 Unicode)");
    } else {
      EXPECT_EQ(w->pcWizard()->ActivePage(), before);
    }
    EXPECT_NE(w->result(), mrOk);
    if (c.Cancel) {
      silent.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
  EXPECT_EQ(Client(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                  "SCHEMA_NAME = '%1_silent'")
                       .arg(Scratch->Name())),
            "0");
}

TEST_F(DatabaseEditorsTest, PropertiesSaveACharacterSetWithTheDefaultCollation) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE a (id INT PRIMARY KEY, v INT, KEY (v));"
                          "CREATE TABLE b (id INT);"
                          "CREATE PROCEDURE p() SELECT 1"),
            "");
  std::unique_ptr<TfmDatabaseProperties> w(CreateForm<TfmDatabaseProperties>());
  w->SetDatabase(Db);
  w->FillOptions();
  EXPECT_EQ(w->edDBName()->text(), Scratch->Name());
  EXPECT_FALSE(w->laDBCharsetNotSupportedNote()->isVisibleTo(w.get()));
  EXPECT_FALSE(w->HasChanges());
  w->cbCharSet()->setCurrentIndex(w->cbCharSet()->findText(CharsetDisplayText("latin1")));
  w->cbCollation()->setCurrentIndex(w->cbCollation()->findText("Default"));
  EXPECT_TRUE(w->HasChanges());
  ASSERT_TRUE(w->SaveChanges()) << Shown().toStdString();
  EXPECT_EQ(Client(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                                  "information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                       .arg(Scratch->Name())),
            "latin1\tlatin1_swedish_ci");

  w->FillObjects();
  TTreeList *tree = w->tlObjects();
  ASSERT_GE(tree->Count(), 5);
  TTreeListNode *tables = tree->Items(0);
  EXPECT_EQ(tables->Texts(1), "2");
  ASSERT_GE(tables->Count(), 1);
  EXPECT_EQ(tables->Items(0)->Texts(1), "2"); // PRIMARY and v
  EXPECT_TRUE(tables->Texts(2).endsWith(" KB")) << tables->Texts(2).toStdString();
  EXPECT_EQ(tree->Items(1)->Texts(1), "1"); // the procedure
  EXPECT_TRUE(w->laFooter()->text().startsWith("Database Size: "));
  // Shown, the kinds' names are read whole ("Scheduled Events" was cut).
  w->show();
  w->FillPage(w->tsObjects());
  Process();
  QList<TTreeListNode *> rows;
  for (int i = 0; i < tree->Count(); ++i) {
    rows << tree->Items(i);
    for (int c = 0; c < tree->Items(i)->Count(); ++c)
      rows << tree->Items(i)->Items(c);
  }
  for (TTreeListNode *row : rows) {
    const QModelIndex index = tree->Model()->IndexOf(row);
    EXPECT_GE(tree->visualRect(index).width(), tree->sizeHintForIndex(index).width())
        << row->Texts(0).toStdString();
  }
  w->FillPage(w->tsDDL());
  Process();
  Shoot(w.get(), "database-properties");
}

// Database Properties of a database not connected yet connect it once the
// dialog shows. A server that takes the connection and never answers is
// waited for off the window's thread, under the waiting panel with Cancel
// over the dialog: the dialog runs its events, the error shows at the
// connect timeout as before and the dialog closes, as it does after Cancel,
// without a box. The real server fills the dialog.
TEST_F(DatabaseEditorsTest, PropertiesWaitForASilentServerOffTheWindowsThread) {
  struct TCase {
    const char *What;
    bool Cancel, Real;
  };
  const TCase cases[] = {
      {"silent", false, false}, {"cancelled", true, false}, {"real", false, true}};
  int i = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    tessaly::test::TRelayThenSilentServer silent(Sandbox.Host, Sandbox.Port);
    silent.SetRelayed(c.Real ? -1 : 0);
    TMyDatabase *quiet = Register(QStringLiteral("props %1").arg(i++), Scratch->Name());
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(silent.Port()));
    quiet->SetLogin(Sandbox.User);
    quiet->SetPassword(Sandbox.Password);
    // A cancelled attempt would wait long; the user does not.
    quiet->SetConnectTimeout(c.Cancel ? 20 : 1);
    std::unique_ptr<TfmDatabaseProperties> w(CreateForm<TfmDatabaseProperties>());
    w->SetDatabase(quiet);
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w.get(), [&] { return c.Cancel && silent.Silent() > 0; });
    // The user reads the filled dialog and closes it.
    QString shownName;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
      if (w->isVisible() && !w->edDBName()->text().isEmpty()) {
        shownName = w->edDBName()->text();
        w->reject();
      }
    });
    reader.start(10);
    const bool ok = w->Execute();
    reader.stop();
    watch.Stop();
    Dialogs.Install();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(quiet->Active());
    if (c.Real) {
      EXPECT_EQ(shownName, Scratch->Name());
      EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('|').toStdString();
      continue;
    }
    EXPECT_TRUE(shownName.isEmpty()) << shownName.toStdString();
    EXPECT_GT(silent.Silent(), 0);
    watch.ExpectTheWait(c.Cancel,
                        QStringLiteral("Connecting to %1 on %2")
                            .arg(Scratch->Name(), GetDatabaseHostDisplayName(quiet)),
                        QStringLiteral("handshake"));
    if (c.Cancel) {
      silent.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
}

TEST(FileListFrame, TheFolderFilesAndTheChosenOnes) {
  QTemporaryDir dir;
  for (const char *name : {"t1.sql", "t2.sql", "notes.txt"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QDir(dir.path()).mkdir("d.sql");
  TfrmFileList frame;
  frame.SetPath(dir.path());
  EXPECT_EQ(frame.Path(), dir.path() + "/");
  frame.SetExtentions({"sql"});
  frame.RefreshFiles();
  TTreeList *left = frame.dlFiles()->LeftListView();
  ASSERT_EQ(left->Count(), 2);
  EXPECT_EQ(left->Items(0)->Text(), "t1");
  EXPECT_EQ(left->Items(1)->Text(), "t2");
  frame.FillRightNodes({"t2", "zz"}, 3);
  QStringList chosen;
  frame.GetFileList(chosen);
  EXPECT_EQ(chosen, QStringList({"t2"}));
  EXPECT_EQ(left->Count(), 1);
  frame.SetShowExt(true);
  EXPECT_EQ(left->Count(), 2);
  EXPECT_EQ(left->Items(0)->Text(), "t1.sql");
  frame.SetExtentions({});
  frame.RefreshFiles();
  EXPECT_EQ(left->Count(), 3);
}

namespace {

// The wizard's run through each tunnel; the SSH engine trusts the sandbox
// sshd through a known_hosts file of the test's own.
class CreateDatabaseTunnelTest : public DatabaseEditorsTest {
protected:
  void SetUp() override {
    DatabaseEditorsTest::SetUp();
    if (HasFatalFailure())
      return;
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(FKey, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), FDir.filePath(QStringLiteral("known_hosts")));
    SSHInitEngine(HKEY_CURRENT_USER, FKey);
  }
  void TearDown() override {
    SshFreeSessions();
    DatabaseEditorsTest::TearDown();
  }
  void Trust(const tessaly::test::SshServer &ssh) {
    QFile pub(ssh.HostKeyFile);
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    QFile kh(FDir.filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(kh.open(QIODevice::WriteOnly | QIODevice::Append));
    kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " + parts.value(0) +
             " " + parts.value(1) + "\n");
  }
  // Runs the wizard over the prepared object; true when it closed with OK.
  bool RunWizard(TMyDatabase &fresh, const QString &name) {
    std::unique_ptr<TfmCreateDatabase> w(CreateForm<TfmCreateDatabase>());
    w->SetDatabase(&fresh);
    EXPECT_TRUE(w->cbUseTunneling()->isChecked());
    w->edDBName()->setText(name);
    w->NextPage();
    w->NextPage();
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsTunneling());
    w->NextPage();
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    w->aReady()->trigger();
    return w->result() == mrOk;
  }
  QString Schema(const QString &name) {
    return Client(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE "
                                 "SCHEMA_NAME = '%1'")
                      .arg(name));
  }

  QTemporaryDir FDir;
  QString FKey = QStringLiteral("Software\\TessalyTest\\CreateDbSSH-") +
                 QUuid::createUuid().toString(QUuid::Id128);
};

} // namespace

TEST_F(CreateDatabaseTunnelTest, ThroughSshAndThroughHttp) {
  TESSALY_REQUIRE_SSHD(ssh);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  Trust(ssh);
  Created = Scratch->Name() + "_ssh";
  TMyDatabase viaSsh;
  PrepareNewDatabase(viaSsh, Db);
  viaSsh.SetSSHEnabled(true);
  viaSsh.SetSSHHost(ssh.Host);
  viaSsh.SetSSHPort(ssh.Port);
  viaSsh.SetSSHLogin(ssh.User);
  viaSsh.SetSSHPassword(ssh.Password);
  ASSERT_TRUE(RunWizard(viaSsh, Created)) << Shown().toStdString();
  EXPECT_EQ(Schema(Created), Created);
  EXPECT_EQ(viaSsh.DBConnectionType(), dbctSSH);

  const QString viaHttpName = Scratch->Name() + "_http";
  TMyDatabase viaHttp;
  PrepareNewDatabase(viaHttp, Db);
  viaHttp.SetHttpProxyEnable(true);
  viaHttp.SetHttpProxy(url);
  ASSERT_TRUE(RunWizard(viaHttp, viaHttpName)) << Shown().toStdString();
  EXPECT_EQ(Schema(viaHttpName), viaHttpName);
  EXPECT_EQ(viaHttp.DBConnectionType(), dbctHTTP);
  Client(QStringLiteral("DROP DATABASE `%1`").arg(viaHttpName));
}
