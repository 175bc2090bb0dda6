// The Backup Tables and Restore Tables wizards and their small dialogs. The
// sandbox's MariaDB 10.11 has no BACKUP TABLE or RESTORE TABLE: without help
// the wizards refuse it; with capabilities that answer yes they run, and the
// server's refusal of the statement shows what the wizard sent.

#include "tests/admin/AdminTestSupport.h"

#include "admin/SelectTablesDlgF.h"
#include "admin/ServiceProgressFm.h"
#include "admin/services/ServiceWizardRules.h"
#include "admin/fuTableBackup.h"
#include "admin/fuTableRestore.h"
#include "admin/krBrowseFolder.h"
#include "frames/CommonFunx.h"
#include "frames/MySelectObjectsFm.h"
#include "frames/controls/krDualList.h"
#include "objecteditors/FileListFm.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"
#include "registration/ConnectFm.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ButtonRow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using tessaly::test::ScratchDatabase;

// Answers yes to BACKUP and RESTORE TABLE: a 5.1 server as far as the
// wizards can tell.
std::shared_ptr<TMySQLSupportedFeatures> OldServer() {
  return std::make_shared<TMySQLSupportedFeatures>(50150);
}

class TableBackupWizardTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    for (const char *sql : {"CREATE TABLE m (id INT PRIMARY KEY) ENGINE=MyISAM",
                            "CREATE TABLE i (id INT PRIMARY KEY) ENGINE=InnoDB"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
    Db = Register(QStringLiteral("bk"), Scratch->Name());
  }
  void TearDown() override {
    AdminTest::TearDown();
    if (!Created.isEmpty())
      tessaly::test::ExecOnSandbox(Sandbox, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Created));
    Scratch.reset();
  }
  template <class W> void Next(W *w) {
    ASSERT_TRUE(w->aNext()->isEnabled()) << w->pcWizard()->ActivePage()->objectName().toStdString();
    w->aNext()->trigger();
    Process();
  }
  template <class W> void RunAndWait(W *w) {
    w->aReady()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 60000));
    Process();
  }
  std::unique_ptr<ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QString Created;
};

TEST_F(TableBackupWizardTest, BackupSendsTheChosenTablesToTheTypedFolder) {
  TfmTableBackup *w = ShowBackupTablesWizard(Db);
  Process();
  w->SetSupportedFeatures(OldServer());
  EXPECT_TRUE(w->cbDatabases()->currentText().startsWith("bk"));
  EXPECT_FALSE(w->aNext()->isEnabled());
  w->edPath()->setText(QStringLiteral("D:\\bk"));
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "backup-tables-1-database"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
  EXPECT_EQ(w->windowTitle(), "Backup Tables Wizard - [Database: bk]");
  EXPECT_FALSE(w->aNext()->isEnabled());
  ASSERT_TRUE(w->frmSelectTables()->dlObjects()->MoveToRight("m"));
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "backup-tables-2-tables"));
  Next(w);
  RunAndWait(w);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "backup-tables-3-done"));
  const QString log = w->ProgressFrame()->LogText();
  // The MyISAM table locked, flushed, the statement with the folder's
  // slashes turned, refused by this server, and unlocked.
  EXPECT_TRUE(log.contains("Locking tables...")) << log.toStdString();
  EXPECT_TRUE(log.contains("TABLE `m` TO 'D:/bk'")) << log.toStdString();
  EXPECT_TRUE(log.contains("Failed: ")) << log.toStdString();
  EXPECT_TRUE(log.contains("Unlocking tables...")) << log.toStdString();
  EXPECT_FALSE(w->ServiceSuccess());

  // "Backup all" takes every table, whatever the list shows; its template
  // keeps no table list.
  Dialogs.Answers.push_back(mrYes);
  w->pcWizard()->SetActivePage(w->tsTables());
  w->chBackupAll()->setChecked(true);
  EXPECT_FALSE(w->frmSelectTables()->dlObjects()->isEnabled());
  RunAndWait(w);
  EXPECT_TRUE(w->ProgressFrame()->LogText().contains("TABLE `i` TO 'D:/bk'") &&
              w->ProgressFrame()->LogText().contains("TABLE `m` TO 'D:/bk'"))
      << w->ProgressFrame()->LogText().toStdString();
  QTemporaryDir dir;
  const QString file = dir.filePath("backup.mt");
  w->SaveTemplate(file);
  TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString("#General#", "Product", ""), "MySQLBackupService");
  EXPECT_EQ(ini.ReadString("General", "BackupDir", ""), "D:\\bk");
  EXPECT_TRUE(ini.ReadBool("General", "BackupAll", false));
  EXPECT_FALSE(ini.ValueExists("General", "Count"));
  EXPECT_FALSE(ini.SectionExists("Tables"));
}

TEST_F(TableBackupWizardTest, BackupTemplateChoosesItsTablesOnTheSecondPage) {
  QTemporaryDir dir;
  const QString file = dir.filePath("some.mt");
  {
    TMemIniFile ini(file);
    WriteServiceTemplateHeader(ini, "MySQLBackupService", {});
    ini.WriteString("General", "Database", "nowhere");
    ini.UpdateFile();
  }
  TfmTableBackup *w = ShowBackupTablesWizard(nullptr);
  Process();
  EXPECT_FALSE(w->LoadTemplateFile(file));
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(Dialogs.Shown[0], "Unknown database name 'nowhere' in the template file.");
  {
    TMemIniFile ini(file);
    ini.WriteString("General", "Database", w->cbDatabases()->itemText(0));
    ini.WriteString("General", "BackupDir", "/srv/bk/");
    WriteTemplateTables(ini, {"i", "gone"});
    ini.UpdateFile();
  }
  ASSERT_TRUE(w->LoadTemplateFile(file));
  EXPECT_EQ(w->edPath()->text(), "/srv/bk/");
  w->SetSupportedFeatures(OldServer());
  Next(w);
  QStringList chosen;
  w->frmSelectTables()->GetObjects(2, &chosen, false);
  EXPECT_EQ(chosen, QStringList{"i"});
}

// A template line changed before a case loads it.
struct TTemplateEdit {
  const char *Section, *Key, *Value;
};

// A backup template whose table count disagrees with the tables there,
// opened with Load Template: the tables there are chosen on the second page
// and the Tables section is named once; the template the wizard saved
// opens without a word.
TEST_F(TableBackupWizardTest, ADamagedBackupTableCountIsToldAndTheTablesThereAreChosen) {
  QTemporaryDir dir;
  const QString saved = dir.filePath("backup.mt");
  {
    TfmTableBackup *w = ShowBackupTablesWizard(Db);
    Process();
    w->SetSupportedFeatures(OldServer());
    w->edPath()->setText(QStringLiteral("/srv/bk"));
    Next(w);
    ASSERT_TRUE(w->frmSelectTables()->dlObjects()->MoveToRight("m"));
    ASSERT_TRUE(w->frmSelectTables()->dlObjects()->MoveToRight("i"));
    w->SaveTemplate(saved);
    w->Free();
    Process();
  }
  const QStringList order{"m", "i"};
  for (const tessaly::test::TCountCase &c : tessaly::test::TwoItemCountCases()) {
    SCOPED_TRACE(c.Count);
    const QString file = tessaly::test::CopyWithCount(saved, "General", "Count", c.Count);
    ASSERT_FALSE(file.isEmpty());
    TfmTableBackup *w = ShowBackupTablesWizard(nullptr);
    Process();
    EXPECT_EQ(LoadTemplateAsUser(w, file),
              tessaly::test::DamagedTemplateMessages(file, c.Damaged, {"Tables"}));
    EXPECT_EQ(w->edPath()->text(), "/srv/bk");
    w->SetSupportedFeatures(OldServer());
    Next(w);
    QStringList chosen, expected = order.mid(0, c.Loaded);
    w->frmSelectTables()->GetObjects(2, &chosen, false);
    chosen.sort();
    expected.sort();
    EXPECT_EQ(chosen, expected);
    w->Free();
    Process();
  }
}

// A restore template whose counts disagree with the items there (the chosen
// files, the typed table names), opened with Load Template: the items there
// are chosen and each damaged section is named once; the template the
// wizard saved opens without a word.
TEST_F(TableBackupWizardTest, ADamagedRestoreCountIsToldAndTheItemsThereAreChosen) {
  QTemporaryDir dir;
  for (const char *name : {"a.frm", "b.frm", "c.frm"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString saved = dir.filePath("restore.mt");
  {
    TfmTableRestore *w = ShowRestoreTablesWizard(Db);
    Process();
    w->SetSupportedFeatures(OldServer());
    w->edPath()->setText(dir.path());
    Next(w);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    ASSERT_TRUE(w->frmTableFiles()->dlFiles()->MoveToRight("a"));
    ASSERT_TRUE(w->frmTableFiles()->dlFiles()->MoveToRight("b"));
    w->pcTables()->setCurrentWidget(w->tsNotLoadFiles());
    // Names in quotes come back as themselves.
    for (const char *name : {"'t1'", "\"t2\""}) {
      w->edAdd()->setText(name);
      QTest::keyClick(w->edAdd(), Qt::Key_Return);
    }
    ASSERT_EQ(w->TypedTables(), (QStringList{"'t1'", "\"t2\""}));
    w->SaveTemplate(saved);
    w->Free();
    Process();
  }
  const QStringList files{"a", "b"}, typed{"'t1'", "\"t2\""};
  const struct {
    QList<TTemplateEdit> Edits;
    QStringList Files, Typed, Sections;
  } cases[] = {
      {{}, files, typed, {}},
      {{{"General", "Count", "3"}}, files, typed, {"Tables"}},
      {{{"General", "Count", "-1"}}, {}, typed, {"Tables"}},
      {{{"RemoteTables", "Item_Count", "zz"}}, files, {}, {"RemoteTables"}},
      {{{"RemoteTables", "Item_Count", "1"}}, files, {"'t1'"}, {}},
      {{{"General", "Count", "2000000000"}, {"RemoteTables", "Item_Count", "2000000000"}},
       files,
       typed,
       {"Tables", "RemoteTables"}},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(n);
    const QString file = dir.filePath(QStringLiteral("case-%1.mt").arg(n++));
    ASSERT_TRUE(QFile::copy(saved, file));
    for (const TTemplateEdit &e : c.Edits)
      ASSERT_TRUE(tessaly::test::SetTemplateLine(file, e.Section, e.Key, e.Value));
    TfmTableRestore *w = ShowRestoreTablesWizard(nullptr);
    Process();
    EXPECT_EQ(LoadTemplateAsUser(w, file),
              c.Sections.isEmpty()
                  ? QStringList()
                  : QStringList{tessaly::test::DamagedTemplateMessage(file, c.Sections)});
    EXPECT_EQ(w->TypedTables(), c.Typed);
    w->SetSupportedFeatures(OldServer());
    Next(w);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    QStringList chosen;
    w->frmTableFiles()->GetFileList(chosen);
    chosen.sort();
    EXPECT_EQ(chosen, c.Files);
    w->Free();
    Process();
  }
}

// A restore template whose typed names have no count (the key gone, or the
// whole section) is refused as of invalid format, and the names the user
// typed before stay as they were.
TEST_F(TableBackupWizardTest, ARestoreTemplateWithoutTheCountOfItsTypedNamesIsRefused) {
  QTemporaryDir dir;
  const QString saved = dir.filePath("restore.mt");
  {
    TfmTableRestore *w = ShowRestoreTablesWizard(Db);
    Process();
    w->edPath()->setText(dir.path());
    for (const char *name : {"t1", "t2"})
      w->AddTableName(QString::fromUtf8(name), false);
    w->SaveTemplate(saved);
    w->Free();
    Process();
  }
  const struct {
    const char *Name;
    bool WholeSection;
  } cases[] = {{"no Item_Count", false}, {"no RemoteTables", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString file = dir.filePath(QString::fromUtf8(c.Name) + QStringLiteral(".mt"));
    ASSERT_TRUE(QFile::copy(saved, file));
    {
      TMemIniFile ini(file);
      if (c.WholeSection)
        ini.EraseSection("RemoteTables");
      else
        ini.DeleteKey("RemoteTables", "Item_Count");
      ini.UpdateFile();
    }
    TfmTableRestore *w = ShowRestoreTablesWizard(Db);
    Process();
    w->AddTableName(QStringLiteral("kept"), false);
    EXPECT_EQ(LoadTemplateAsUser(w, file),
              QStringList{"VantixCommonFunx.LoadListFromIni: Invalid format"});
    EXPECT_EQ(w->TypedTables(), QStringList{"kept"});
    if (!c.WholeSection) {
      EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "restore-tables-refused-template"));
    }
    w->Free();
    Process();
  }
}

// The sandbox has no RESTORE TABLE: Next on the database page says so, for a
// registered database and for a server given by hand, and stays there.
TEST_F(TableBackupWizardTest, RestoreOnAServerWithoutRestoreTableSaysSo) {
  for (const bool registered : {true, false}) {
    SCOPED_TRACE(registered ? "registered" : "given by hand");
    Dialogs.Shown.clear();
    TfmTableRestore *w = ShowRestoreTablesWizard(Db);
    Process();
    w->edPath()->setText(QStringLiteral("/srv/tables"));
    if (!registered)
      w->rbNonRegistered()->setChecked(true);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabase());
    if (!registered) {
      w->frmConnect()->SetHost(Sandbox.Host);
      w->frmConnect()->SetPort(QString::number(Sandbox.Port));
      w->frmConnect()->SetLogin(Sandbox.User);
      w->frmConnect()->SetPassword(Sandbox.Password);
      w->cbNonRegDBs()->setEditText(Scratch->Name());
      Process();
    }
    Next(w);
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDatabase());
    ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_TRUE(Dialogs.Shown[0].startsWith(
        "Service 'Restore Tables' is not supported on this server version"))
        << Dialogs.Shown[0].toStdString();
    w->close();
    Process();
  }
  // The server given by hand is the one asked, not the registered database's.
  Dialogs.Shown.clear();
  TfmTableRestore *w = ShowRestoreTablesWizard(Db);
  Process();
  w->SetSupportedFeatures(nullptr);
  w->edPath()->setText(QStringLiteral("/srv/tables"));
  w->rbNonRegistered()->setChecked(true);
  Next(w);
  w->frmConnect()->SetHost(QStringLiteral("127.0.0.1"));
  w->frmConnect()->SetPort(QStringLiteral("1"));
  w->frmConnect()->SetLogin(Sandbox.User);
  w->cbNonRegDBs()->setEditText(Scratch->Name());
  Process();
  Next(w);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDatabase());
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_FALSE(Dialogs.Shown[0].startsWith("Service")) << Dialogs.Shown[0].toStdString();
}

TEST_F(TableBackupWizardTest, TheDatabaseListOfAServerGivenByHandIsReadWhenItDropsDown) {
  TfmTableRestore *w = ShowRestoreTablesWizard(Db);
  Process();
  w->edPath()->setText(QStringLiteral("/srv/tables"));
  w->rbNonRegistered()->setChecked(true);
  Next(w);
  ASSERT_TRUE(w->paNonRegistered()->isVisible());
  w->frmConnect()->SetHost(Sandbox.Host);
  w->frmConnect()->SetPort(QString::number(Sandbox.Port));
  w->frmConnect()->SetLogin(Sandbox.User);
  struct TCase {
    const char *Name;
    bool GoodPassword;
  };
  for (const TCase &c : {TCase{"wrong password", false}, TCase{"right password", true}}) {
    SCOPED_TRACE(c.Name);
    Dialogs.Shown.clear();
    w->frmConnect()->SetPassword(c.GoodPassword ? Sandbox.Password : QStringLiteral("not it"));
    w->cbNonRegDBs()->showPopup();
    Process();
    w->cbNonRegDBs()->hidePopup();
    if (c.GoodPassword) {
      EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
      EXPECT_GE(w->cbNonRegDBs()->findText(Scratch->Name()), 0);
    } else {
      ASSERT_EQ(Dialogs.Shown.size(), 1);
      EXPECT_TRUE(Dialogs.Shown[0].startsWith("Can't obtain database list from the server.\n"))
          << Dialogs.Shown[0].toStdString();
      EXPECT_EQ(w->cbNonRegDBs()->count(), 0);
    }
  }
  w->close();
  Process();
}

// A server given by hand is connected to list its databases (the list's
// drop-down) and to ask whether it restores tables (Next). One that takes
// the connection and never answers is waited for off the window's thread
// under the waiting panel: the wizard runs its events, the error shows when
// the server lets the connection go, Cancel ends the wait at once, and
// either way nothing is listed and the page stays.
TEST_F(TableBackupWizardTest, AServerGivenByHandIsWaitedForOffTheWindowsThread) {
  struct TCase {
    bool Next, Cancel;
  };
  for (const TCase &c :
       {TCase{false, false}, TCase{false, true}, TCase{true, false}, TCase{true, true}}) {
    SCOPED_TRACE(std::string(c.Next ? "next" : "listing") + (c.Cancel ? ", cancelled" : ""));
    tessaly::test::TRelayThenSilentServer silent(Sandbox.Host, Sandbox.Port);
    silent.SetRelayed(0);
    QPointer<TfmTableRestore> w = ShowRestoreTablesWizard(Db);
    Process();
    ASSERT_TRUE(w);
    w->SetSupportedFeatures(nullptr);
    w->edPath()->setText(QStringLiteral("/srv/tables"));
    w->rbNonRegistered()->setChecked(true);
    Next(w.data());
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabase());
    w->frmConnect()->SetHost(QStringLiteral("127.0.0.1"));
    w->frmConnect()->SetPort(QString::number(silent.Port()));
    w->frmConnect()->SetLogin(Sandbox.User);
    w->frmConnect()->SetPassword(Sandbox.Password);
    w->cbNonRegDBs()->setEditText(Scratch->Name());
    Process();
    // The connection has no time limit of its own: the server lets it go
    // (long after a cancel).
    silent.DropAfter(c.Cancel ? 20000 : 2000);
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w->window(), [&] { return c.Cancel && silent.Silent() > 0; });
    if (c.Next) {
      Next(w.data());
    } else {
      w->cbNonRegDBs()->showPopup();
      Process();
      w->cbNonRegDBs()->hidePopup();
    }
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(silent.Silent(), 0);
    watch.ExpectTheWait(c.Cancel, QStringLiteral("Connecting to 127.0.0.1:%1").arg(silent.Port()),
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDatabase());
    EXPECT_EQ(w->cbNonRegDBs()->count(), 0);
    if (c.Cancel) {
      silent.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
    w->close();
    Process();
  }
}

TEST_F(TableBackupWizardTest, RestoreOffersTheFolderFilesOfALocalServer) {
  QTemporaryDir dir;
  for (const char *name : {"a.frm", "b.frm", "c.txt"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TfmTableRestore *w = ShowRestoreTablesWizard(Db);
  Process();
  w->SetSupportedFeatures(OldServer());
  EXPECT_TRUE(w->rbRegistered()->isChecked());
  w->edPath()->setText(dir.path());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "restore-tables-1-source"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabase());
  EXPECT_EQ(w->cbRegHosts()->currentText(), HostCaption());
  EXPECT_TRUE(w->cbRegDBs()->currentText().startsWith("bk"));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "restore-tables-2-database"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
  // The sandbox listens on 127.0.0.1: its server reads this computer's folders.
  ASSERT_EQ(w->pcTables()->currentWidget(), w->tsLoadFiles());
  QStringList offered;
  TTreeList *left = w->frmTableFiles()->dlFiles()->LeftListView();
  for (int i = 0; i < left->Count(); ++i)
    offered << left->Items(i)->Texts(0);
  offered.sort();
  EXPECT_EQ(offered, (QStringList{"a", "b"}));
  EXPECT_EQ(left->Columns(0)->Caption(), QStringLiteral("Available tables"));
  EXPECT_EQ(w->frmTableFiles()->dlFiles()->RightListView()->Columns(0)->Caption(),
            QStringLiteral("Selected tables"));
  EXPECT_FALSE(w->aNext()->isEnabled());
  ASSERT_TRUE(w->frmTableFiles()->dlFiles()->MoveToRight("a"));
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "restore-tables-3-files"));
  Next(w);
  RunAndWait(w);
  const QString log = w->ProgressFrame()->LogText();
  EXPECT_TRUE(log.contains(QStringLiteral("TABLE `a` FROM '%1'").arg(dir.path())))
      << log.toStdString();
  EXPECT_FALSE(w->ServiceSuccess());
}

// A source folder that offers no table files says why on the page of the
// files, and a folder that offers them says nothing.
TEST_F(TableBackupWizardTest, AnEmptyListOfTableFilesSaysWhy) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("empty") && QDir(dir.path()).mkpath("tables"));
  for (const char *name : {"tables/a.frm", "plain.txt"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    const char *Folder, *Says;
  } cases[] = {{"gone", "The folder %1 does not exist."},
               {"plain.txt", "The folder %1 cannot be read."},
               {"empty", "The folder %1 holds no table files (*.frm)."},
               {"tables", ""}};
  TfmTableRestore *w = ShowRestoreTablesWizard(Db);
  Process();
  w->SetSupportedFeatures(OldServer());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Folder);
    w->pcWizard()->SetActivePage(w->tsBegin());
    Process();
    const QString folder = dir.filePath(QLatin1String(c.Folder));
    w->edPath()->setText(folder);
    Next(w);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    ASSERT_EQ(w->pcTables()->currentWidget(), w->tsLoadFiles());
    const QString says = QString::fromLatin1(c.Says).arg(QDir::toNativeSeparators(folder));
    EXPECT_EQ(w->laNoTableFiles()->isVisible(), !says.isEmpty());
    EXPECT_EQ(w->laNoTableFiles()->text(), says);
    if (QLatin1String(c.Folder) == QLatin1String("gone")) {
      EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "restore-tables-missing-folder"));
    }
  }
}

TEST_F(TableBackupWizardTest, RestoreIntoANewUnregisteredDatabase) {
  Created = Scratch->Name() + QStringLiteral("_new");
  TfmTableRestore *w = ShowRestoreTablesWizard(Db);
  Process();
  w->SetSupportedFeatures(OldServer());
  w->edPath()->setText(QStringLiteral("/srv/tables"));
  w->rbNonRegistered()->setChecked(true);
  // The login of a server given by hand is typed anew.
  EXPECT_TRUE(w->frmConnect()->Login().isEmpty());
  Next(w);
  ASSERT_TRUE(w->paNonRegistered()->isVisible());
  w->frmConnect()->SetHost(Sandbox.Host);
  w->frmConnect()->SetPort(QString::number(Sandbox.Port));
  w->frmConnect()->SetLogin(Sandbox.User);
  w->frmConnect()->SetPassword(Sandbox.Password);
  w->FillNonRegDatabaseList();
  EXPECT_GE(w->cbNonRegDBs()->findText(Scratch->Name()), 0);
  w->cbNonRegDBs()->setEditText(Created);
  w->cbCreateNewDatabase()->setChecked(true);
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "restore-tables-4-unregistered"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
  // The server given by hand is this computer's: its folder's files are offered
  // (none here); the names may be typed all the same.
  ASSERT_EQ(w->pcTables()->currentWidget(), w->tsLoadFiles());
  w->pcTables()->setCurrentWidget(w->tsNotLoadFiles());
  w->edAdd()->setText("t1");
  QTest::keyClick(w->edAdd(), Qt::Key_Return);
  w->edAdd()->setText("t1");
  QTest::keyClick(w->edAdd(), Qt::Key_Return);
  ASSERT_EQ(Dialogs.Shown, QStringList{"Table name is in list already"});
  // A file of names: empty lines and repeats are left out.
  QTemporaryDir dir;
  const QString names = dir.filePath("names.txt");
  {
    QFile f(names);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("t2\n\nt3\nt2\n");
  }
  w->LoadTableNames(names);
  EXPECT_EQ(w->TypedTables(), (QStringList{"t2", "t3"}));
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "restore-tables-5-names"));
  // The template keeps the server given by hand, its password enciphered.
  const QString file = dir.filePath("restore.mt");
  w->SaveTemplate(file);
  {
    TMemIniFile ini(file);
    EXPECT_FALSE(ini.ReadBool("General", "Registered", true));
    EXPECT_EQ(ini.ReadString("Connection", "DatabaseName", ""), Created);
    EXPECT_EQ(ini.ReadInteger("Connection", "Port", 0), Sandbox.Port);
    EXPECT_FALSE(ini.ValueExists("Connection", "Password"));
    const QString stored = ini.ReadString("Connection", "EncryptedPassword", "");
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(Sandbox.Password));
    EXPECT_EQ(ini.ReadInteger("RemoteTables", "Item_Count", 0), 2);
  }
  Next(w);
  RunAndWait(w);
  const QString log = w->ProgressFrame()->LogText();
  EXPECT_TRUE(log.contains("Creating database...")) << log.toStdString();
  EXPECT_EQ(Client(QStringLiteral("SHOW DATABASES LIKE '%1'").arg(Created)), Created);
  EXPECT_TRUE(log.contains("TABLE `t2`, `t3` FROM '/srv/tables'")) << log.toStdString();
  EXPECT_FALSE(w->ServiceSuccess());

  // Loaded again by another wizard, and an older template's scrambled password.
  TfmTableRestore *again = ShowRestoreTablesWizard(nullptr);
  Process();
  Dialogs.Shown.clear();
  ASSERT_TRUE(again->LoadTemplateFile(file)) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(again->rbNonRegistered()->isChecked());
  EXPECT_EQ(again->frmConnect()->Host(), Sandbox.Host);
  EXPECT_EQ(again->frmConnect()->Login(), Sandbox.User);
  EXPECT_EQ(again->frmConnect()->Password(), Sandbox.Password);
  EXPECT_EQ(again->cbNonRegDBs()->currentText(), Created);
  EXPECT_EQ(again->TypedTables(), (QStringList{"t2", "t3"}));
  {
    TMemIniFile ini(file);
    ini.DeleteKey("Connection", "EncryptedPassword");
    ini.WriteString("Connection", "Password", ScrambleText(QStringLiteral("öld pass")));
    ini.UpdateFile();
  }
  ASSERT_TRUE(again->LoadTemplateFile(file));
  EXPECT_EQ(again->frmConnect()->Password(), QStringLiteral("öld pass"));
}

TEST_F(TableBackupWizardTest, SelectTablesDialogAppendsTheChosenNames) {
  ASSERT_TRUE(Db->Connect());
  Dialogs.Special = [](QDialog *dialog) {
    auto *select = qobject_cast<TfmSelectTablesDlg *>(dialog);
    if (!select)
      return false;
    // The tables are listed once the dialog shows.
    QMetaObject::invokeMethod(
        dialog,
        [select] {
          TTreeList *left = select->frmMetaObjects()->dlObjects()->LeftListView();
          EXPECT_TRUE(tessaly::test::WaitUntil([left] { return left->Count() == 2; }));
          EXPECT_EQ(tessaly::test::ButtonRowPlace(select, select->findChild<TOkCancelFrame *>()),
                    "at the right, in order, below the rest");
          EXPECT_TRUE(tessaly::test::SaveScreenshots(select, "select-tables-dialog"));
          select->frmMetaObjects()->dlObjects()->MoveToRight("m");
          select->done(mrOk);
        },
        Qt::QueuedConnection);
    return true;
  };
  QStringList names{"kept"};
  EXPECT_TRUE(SelectTablesDialog(Db, &names));
  EXPECT_EQ(names, (QStringList{"kept", "m"}));
  EXPECT_FALSE(SelectTablesDialog(Db, nullptr));
  Dialogs.Special = nullptr;
}

// "From database..." on the tables page of a database the wizard has not
// connected: the dialog shows first and lists the tables once the database
// is connected, the wait for the server spent under the waiting panel over
// it. A server silent for new connections ends in the error box, or the
// user cancels the wait; either way the list stays empty and nothing is
// added.
TEST_F(TableBackupWizardTest, FromDatabaseShowsTheDialogAndWaitsForTheServerUnderItsPanel) {
  enum TServer { Answers, SilentUntilTimeOut, SilentAndCancelled };
  for (const TServer server : {Answers, SilentUntilTimeOut, SilentAndCancelled}) {
    SCOPED_TRACE(int(server));
    tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    TMyDatabase *quiet = Register(QStringLiteral("bk quiet %1").arg(int(server)), Scratch->Name());
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    quiet->SetConnectTimeout(server == SilentAndCancelled ? 20 : 1);
    QTemporaryDir dir;
    TfmTableRestore *w = ShowRestoreTablesWizard(quiet);
    Process();
    w->SetSupportedFeatures(OldServer());
    w->edPath()->setText(dir.path());
    Next(w);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    w->pcTables()->setCurrentWidget(w->tsNotLoadFiles());
    ASSERT_FALSE(w->ManagerDatabase()->Active());
    if (server != Answers)
      relay.SetRelayed(0);
    Dialogs.Shown.clear();
    tessaly::test::TConnectsSeen connects;
    QString caption;
    int listed = -1;
    bool cancelled = false;
    // Looked at on every turn of whichever event loop runs: the dialog's,
    // or the waiting panel's inside it.
    QTimer look;
    look.setInterval(10);
    TfmSelectTablesDlg *select = nullptr;
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (!select || !select->isVisible())
        return;
      TWaitingFrame *panel = tessaly::test::ShownWaitingPanel(select);
      TTreeList *left = select->frmMetaObjects()->dlObjects()->LeftListView();
      bool done = false;
      if (server == Answers) {
        done = left->Count() == 2 && select->frmMetaObjects()->dlObjects()->MoveToRight("i");
      } else if (panel) {
        if (relay.Silent() > 0 && caption.isEmpty()) {
          caption = panel->Message();
          if (const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR"); !dir.isEmpty())
            select->grab().save(dir + QStringLiteral("/select-tables-waiting.png"));
        }
        if (server == SilentAndCancelled && !caption.isEmpty() && !cancelled) {
          cancelled = true;
          panel->buCancel()->click();
        }
      } else if (!caption.isEmpty()) {
        done = server == SilentAndCancelled || !Dialogs.Shown.isEmpty();
      }
      if (!done)
        return;
      look.stop();
      listed = left->Count();
      select->done(server == Answers ? mrOk : mrCancel);
    });
    Dialogs.Special = [&](QDialog *dialog) {
      auto *tables = qobject_cast<TfmSelectTablesDlg *>(dialog);
      if (!tables)
        return false;
      select = tables;
      look.start();
      return true;
    };
    QTest::mouseClick(w->buFillFromDatabase(), Qt::LeftButton);
    Process();
    Dialogs.Special = nullptr;
    if (server == Answers) {
      EXPECT_EQ(listed, 1);
      EXPECT_EQ(w->TypedTables(), QStringList{"i"});
      EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('|').toStdString();
    } else {
      EXPECT_EQ(listed, 0);
      EXPECT_TRUE(caption.startsWith(QStringLiteral("Connecting to %1 on %2")
                                         .arg(Scratch->Name(), GetDatabaseHostDisplayName(quiet))))
          << caption.toStdString();
      EXPECT_EQ(cancelled, server == SilentAndCancelled);
      if (server == SilentAndCancelled) {
        EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('|').toStdString();
      } else {
        ASSERT_EQ(Dialogs.Shown.size(), 1);
        EXPECT_TRUE(Dialogs.Shown[0].contains("handshake")) << Dialogs.Shown[0].toStdString();
      }
      EXPECT_TRUE(w->TypedTables().isEmpty());
      relay.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
    w->Free();
    Process();
  }
}

TEST(BrowseFolderDialog, OpensInTheFolderAndGivesTheChoiceWithASlash) {
  QTemporaryDir dir;
  TBrowseFolderDialog browse;
  browse.SetDirectory(dir.path() + QStringLiteral("/"));
  EXPECT_EQ(browse.StartFolder(), dir.path());
  // A folder that is gone opens at the root; the roots stand for folders here.
  browse.SetDirectory(dir.filePath("gone"));
  browse.SetRootFolder(bfMyComputer);
  EXPECT_EQ(browse.StartFolder(), QDir::rootPath());
  EXPECT_EQ(BrowseRootFolder(bfDesktopExpanded), QDir::rootPath());
  EXPECT_EQ(BrowseRootFolder(bfRecent), QDir::homePath());
  // OK without a change keeps the folder, now with its trailing slash.
  bool initialized = false;
  browse.OnInitialized = [&](QObject *) { initialized = true; };
  browse.SetDirectory(dir.path());
  SetDialogRunHook([&](QDialog *dialog) {
    auto *files = qobject_cast<QFileDialog *>(dialog);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(QDir(files->directory()).absolutePath(), QDir(dir.path()).absolutePath());
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
  });
  EXPECT_TRUE(browse.Execute());
  EXPECT_TRUE(initialized);
  EXPECT_EQ(browse.Directory(), QDir(dir.path()).absolutePath() + QStringLiteral("/"));
  // Cancel keeps what was there.
  SetDialogRunHook([](QDialog *dialog) {
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
  });
  browse.SetDirectory(QStringLiteral("/kept/"));
  EXPECT_FALSE(browse.Execute());
  EXPECT_EQ(browse.Directory(), "/kept/");
  SetDialogRunHook({});
}

} // namespace
