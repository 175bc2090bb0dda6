// The table maintenance wizards on the sandbox: a run as a user makes it
// (database, tables, options, Run), its result rows against what the
// mariadb client reads, the log summary, templates and the views rule.

#include "tests/admin/AdminTestSupport.h"

#include "admin/SaveTemplateDlgF.h"
#include "admin/ServiceProgressFm.h"
#include "admin/services/ServiceWizardRules.h"
#include "admin/fuTableWizard.h"
#include "appcore/BaseServer.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/controls/cxDvsEdit.h"
#include "frames/controls/krDualList.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/AppHelp.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ShellHooks.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QTreeView>

namespace {

using tessaly::test::ScratchDatabase;

class TableWizardTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    for (const char *sql :
         {"CREATE TABLE m (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM",
          "CREATE TABLE i1 (id INT PRIMARY KEY) ENGINE=InnoDB",
          "CREATE TABLE i2 (id INT PRIMARY KEY) ENGINE=InnoDB",
          "INSERT INTO m VALUES (1, 'a'), (2, 'b')", "CREATE VIEW v AS SELECT id FROM m"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
    Db = Register(QStringLiteral("tw"), Scratch->Name());
  }
  void TearDown() override {
    AdminTest::TearDown();
    Scratch.reset();
  }
  QStringList Left(TfmTableWizard *w) {
    QStringList names;
    TTreeList *list = w->dlObjects()->LeftListView();
    for (int i = 0; i < list->Count(); ++i)
      names << list->Items(i)->Texts(0);
    return names;
  }
  // Runs the wizard's process and waits for its end.
  void RunAndWait(TfmTableWizard *w) {
    w->aReady()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 30000));
    Process();
  }

  std::unique_ptr<ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
};

TEST_F(TableWizardTest, ACheckRunShowsTheServersVerdictPerTable) {
  TfmTableWizard *w = ShowCheckTablesWizard(Db);
  Process();
  EXPECT_EQ(w->cbHosts()->currentText(), HostCaption());
  EXPECT_TRUE(w->cbDatabases()->currentText().startsWith("tw ["));
  EXPECT_TRUE(w->aNext()->isEnabled());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "check-wizard-1-database"));
  w->aNext()->trigger();
  Process();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
  // The check wizard lists the view after the tables; Next waits for a choice.
  EXPECT_EQ(Left(w), (QStringList{"i1", "i2", "m", "v"}));
  EXPECT_FALSE(w->aNext()->isEnabled());
  w->dlObjects()->MoveToRight("m");
  w->dlObjects()->MoveToRight("i1");
  w->Option("Quick")->setChecked(true);
  Process();
  EXPECT_TRUE(w->aNext()->isEnabled());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "check-wizard-2-tables"));
  w->aNext()->trigger();
  Process();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "check-wizard-3-ready"));
  RunAndWait(w);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "check-wizard-4-result"));
  w->ProgressFrame()->pcDetails()->setCurrentIndex(0);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "check-wizard-5-log"));
  w->ProgressFrame()->ShowResultPage();
  EXPECT_TRUE(w->ServiceSuccess());
  // What the server says of the same check, row for row.
  const QStringList server =
      Client(QStringLiteral("CHECK TABLE `%1`.`i1`, `%1`.`m` QUICK").arg(Scratch->Name()))
          .split(u'\n');
  const TMyResultRows rows = w->ProgressFrame()->ResultModel()->Rows();
  ASSERT_EQ(rows.size(), server.size());
  for (int i = 0; i < rows.size(); ++i)
    EXPECT_EQ(QStringList({rows[i].Table(), rows[i].Op(), rows[i].MsgType(), rows[i].MsgText()})
                  .join(u'\t'),
              server[i]);
  EXPECT_EQ(w->ProgressFrame()->pcDetails()->currentWidget(), w->ProgressFrame()->tsResult());
  EXPECT_TRUE(w->ServiceLog().startsWith("Result:\r\nTable name"));
  EXPECT_EQ(w->ServiceLog().count("\r\n"), 1 + rows.size());
  EXPECT_TRUE(w->ProgressFrame()->LogText().contains("LOCK TABLES") == false);
  EXPECT_TRUE(w->ProgressFrame()->LogText().contains("Checking finished"));
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// Stop while a truncate waits on its first table (another session holds
// it): the statement is cut short and the run ends there; the tables after
// it keep their rows.
TEST_F(TableWizardTest, AStoppedTruncateEmptiesNoFurtherTable) {
  for (const char *sql : {"INSERT INTO i1 VALUES (1)", "INSERT INTO i2 VALUES (1)"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  // The wait must outlast the test's own, whatever the server's default.
  Db->SetLockWaitTimeout(300);
  QProcess holder;
  StartClient(holder, {Scratch->Name(), "-e", "LOCK TABLES i1 READ; SELECT SLEEP(300)"});
  ASSERT_TRUE(holder.waitForStarted());
  struct TEnd {
    QProcess &Process;
    ~TEnd() {
      Process.kill();
      Process.waitForFinished();
    }
  } end{holder};
  const QString held = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                      "DB = '%1' AND INFO LIKE 'SELECT SLEEP(300)%%'")
                           .arg(Scratch->Name());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Client(held) == "1"; }, 30000));

  TfmTableWizard *w = ShowTruncateTablesWizard(Db);
  Process();
  w->aNext()->trigger();
  Process();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
  for (const char *name : {"i1", "i2", "m"})
    w->dlObjects()->MoveToRight(QString::fromUtf8(name));
  ASSERT_EQ(w->SelectedTables().value(0), "i1");
  w->aNext()->trigger();
  Process();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  w->buNext()->click();
  const QString waiting =
      QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                     "INFO LIKE 'TRUNCATE TABLE%%i1%%'")
          .arg(Scratch->Name());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Client(waiting) == "1"; }, 30000));
  // The Run button has become Stop; its question is answered Yes.
  ASSERT_EQ(w->buNext()->text(), "Stop");
  Dialogs.Answers.push_back(mrYes);
  w->buNext()->click();
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 30000));
  Process();
  EXPECT_FALSE(w->ServiceSuccess());
  const QString log = w->ProgressFrame()->LogText();
  EXPECT_TRUE(log.contains("Failed: Terminated by user")) << log.toStdString();
  EXPECT_FALSE(log.contains("Truncating table \"i2\"")) << log.toStdString();
  EXPECT_EQ(Client(QStringLiteral("SELECT (SELECT COUNT(*) FROM `%1`.i1), (SELECT COUNT(*) FROM "
                                  "`%1`.i2), (SELECT COUNT(*) FROM `%1`.m)")
                       .arg(Scratch->Name())),
            "1\t1\t2");
}

// The result's table names are read in full: the name column takes the
// width of the longest one when the run ends.
TEST_F(TableWizardTest, TheResultShowsWholeTableNames) {
  const QString name = QStringLiteral("a_table_whose_name_is_long_enough_to_need_room");
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE %1 (id INT) ENGINE=MyISAM").arg(name)),
            QString());
  TfmTableWizard *w = ShowCheckTablesWizard(Db);
  Process();
  w->aNext()->trigger();
  Process();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
  w->dlObjects()->MoveToRight(name);
  w->dlObjects()->MoveToRight("m");
  Process();
  while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled()) {
    w->aNext()->trigger();
    Process();
  }
  RunAndWait(w);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "check-wizard-6-long-name"));
  QTreeView *view = w->ProgressFrame()->tlResult();
  ASSERT_EQ(w->ProgressFrame()->pcDetails()->currentWidget(), w->ProgressFrame()->tsResult());
  ASSERT_EQ(view->model()->rowCount(), 2);
  const QString shown = view->model()->index(0, 0).data().toString();
  EXPECT_TRUE(shown.endsWith(name)) << shown.toStdString();
  EXPECT_GE(view->header()->sectionSize(0), view->fontMetrics().horizontalAdvance(shown))
      << shown.toStdString();
  EXPECT_GE(view->header()->sectionSize(0), view->header()->sectionSizeHint(0));
}

// Every maintenance run logs where it starts and where it ends.
TEST_F(TableWizardTest, EachRunLogsItsStartAndItsEnd) {
  const struct {
    TfmTableWizard *(*Show)(TManagerDatabase *);
    const char *Start, *End;
  } cases[] = {{ShowCheckTablesWizard, "Checking started", "Checking finished"},
               {ShowRepairTablesWizard, "Reparing started", "Repairing finished"},
               {ShowAnalyzeTablesWizard, "Analyzing started", "Analyzing finished"},
               {ShowOptimizeTablesWizard, "Optimizing started", "Optimizing finished"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Start);
    TfmTableWizard *w = c.Show(Db);
    Process();
    w->aNext()->trigger();
    Process();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    w->dlObjects()->MoveToRight("m");
    Process();
    while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled()) {
      w->aNext()->trigger();
      Process();
    }
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    RunAndWait(w);
    const QString log = w->ProgressFrame()->LogText();
    const int start = int(log.indexOf(QLatin1String(c.Start)));
    EXPECT_GE(start, 0) << log.toStdString();
    EXPECT_GT(log.indexOf(QLatin1String(c.End)), start) << log.toStdString();
    w->close();
    Process();
  }
}

// Tables of several engines (and a view where the wizard lists them) run as
// two statements, the locked ones apart, and so do InnoDB tables and others
// in an optimize: the count of steps grows during the run, and the log still
// holds every line once, in the order of the run.
TEST_F(TableWizardTest, AMixedRunLogsEveryLineOnceInOrder) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE a (id INT PRIMARY KEY) ENGINE=Aria"), QString());
  const QString lock = "Locking tables...", unlock = "Unlocking tables...", ok = "Succeeded",
                flush = "Flushing tables...";
  const struct {
    TfmTableWizard *(*Show)(TManagerDatabase *);
    QStringList Tables, Lines;
  } cases[] = {
      {ShowCheckTablesWizard,
       {"a", "i1", "m", "v"},
       {"Checking started", "Checking in progress...", ok, lock, ok, "Checking in progress...", ok,
        unlock, ok, "Checking finished"}},
      {ShowAnalyzeTablesWizard,
       {"a", "i1", "m"},
       {"Analyzing started", "Analyzing in progress...", ok, lock, ok, "Analyzing in progress...",
        ok, unlock, ok, "Analyzing finished"}},
      {ShowRepairTablesWizard,
       {"a", "i1", "m"},
       {"Reparing started", flush, ok, "Repairing in progress...", ok, flush, ok, lock, ok, flush,
        ok, "Repairing in progress...", ok, flush, ok, unlock, ok, "Repairing finished"}},
      {ShowOptimizeTablesWizard,
       {"a", "i1", "m"},
       {"Optimizing started", flush, ok, "Optimizing in progress...", ok, flush, ok, lock, ok,
        flush, ok, "Optimizing in progress...", ok, flush, ok, unlock, ok, "Optimizing finished"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Lines.first().toStdString());
    TfmTableWizard *w = c.Show(Db);
    Process();
    w->aNext()->trigger();
    Process();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    for (const QString &table : c.Tables)
      w->dlObjects()->MoveToRight(table);
    Process();
    while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled()) {
      w->aNext()->trigger();
      Process();
    }
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    RunAndWait(w);
    EXPECT_TRUE(w->ServiceSuccess());
    QStringList expected{" ================= START OF LOG ================= "};
    expected << c.Lines << " ================= END OF LOG ================= ";
    EXPECT_EQ(w->ProgressFrame()->LogText().split(u'\n'), expected);
    w->ProgressFrame()->pcDetails()->setCurrentIndex(0);
    EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "mixed-run-log"));
    w->close();
    Process();
  }
}

TEST_F(TableWizardTest, ATemplateChoosesTheTablesThatStillExist) {
  QTemporaryDir dir;
  const QString file = dir.filePath("repair.mt");
  {
    TfmTableWizard *w = ShowRepairTablesWizard(Db);
    Process();
    w->aNext()->trigger();
    Process();
    // Only the check wizard lists views.
    EXPECT_FALSE(Left(w).contains("v"));
    for (const char *t : {"m", "i1", "i2"})
      w->dlObjects()->MoveToRight(t);
    w->Option("Extended")->setChecked(true);
    w->SaveTemplate(file);
    w->Free();
    Process();
  }
  TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString("#General#", "Product", ""), "MySQLRepairService");
  EXPECT_TRUE(ini.ReadString("General", "Database", "").startsWith("tw ["));
  EXPECT_TRUE(ini.ReadBool("Options", "Extended", false));
  EXPECT_EQ(ReadTemplateTables(ini).Values, (QStringList{"m", "i1", "i2"}));
  EXPECT_FALSE(ReadTemplateTables(ini).Damaged);
  ASSERT_EQ(Scratch->Exec("DROP TABLE i2"), QString());

  TfmTableWizard *w = ShowRepairTablesWizard(nullptr);
  Process();
  ASSERT_TRUE(w->LoadTemplateFile(file));
  EXPECT_TRUE(w->cbDatabases()->currentText().startsWith("tw ["));
  EXPECT_TRUE(w->Option("Extended")->isChecked());
  w->aNext()->trigger();
  Process();
  EXPECT_EQ(w->SelectedTables(), (QStringList{"i1", "m"}));

  // The server keeps the letter case of names: a truncate template of table
  // m chooses m alone, not M beside it, whose rows stay; a name in another
  // case stands for the one table of it. A name in quotes or with a blank
  // in front is that very name, not the table of the bare one.
  for (const char *sql :
       {"CREATE TABLE M (id INT PRIMARY KEY) ENGINE=InnoDB",
        "CREATE TABLE Up (id INT PRIMARY KEY) ENGINE=InnoDB", "CREATE TABLE `'x'` (id INT)",
        "CREATE TABLE x (id INT)", "CREATE TABLE `\"y\"` (id INT)", "CREATE TABLE y (id INT)",
        "CREATE TABLE ` lead` (id INT)", "CREATE TABLE `lead` (id INT)"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  const struct {
    QStringList Names, Chosen;
  } cases[] = {{{"m"}, {"m"}},
               {{"M"}, {"M"}},
               {{"UP", "I1"}, {"Up", "i1"}},
               {{"'x'", "\"y\"", " lead"}, {" lead", "\"y\"", "'x'"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Names.join(u',').toStdString());
    const QString truncateFile = dir.filePath("truncate.mt");
    {
      TMemIniFile t(truncateFile);
      t.WriteString("#General#", "Product", "MySQLTruncateService");
      t.WriteString("#General#", "Version", "1");
      t.WriteString("General", "Host", ini.ReadString("General", "Host", ""));
      t.WriteString("General", "Database", ini.ReadString("General", "Database", ""));
      WriteTemplateTables(t, c.Names);
      t.UpdateFile();
    }
    TfmTableWizard *truncate = ShowTruncateTablesWizard(nullptr);
    Process();
    ASSERT_TRUE(truncate->LoadTemplateFile(truncateFile));
    truncate->aNext()->trigger();
    Process();
    QStringList selected = truncate->SelectedTables();
    selected.sort();
    EXPECT_EQ(selected, c.Chosen);
    truncate->Free();
    Process();
  }
  // A template of another service is refused, and so is a missing file.
  TfmTableWizard *check = ShowCheckTablesWizard(nullptr);
  Process();
  EXPECT_FALSE(check->LoadTemplateFile(file));
  EXPECT_FALSE(check->LoadTemplateFile(dir.filePath("gone.mt")));
  ASSERT_EQ(Dialogs.Shown.size(), 2);
  EXPECT_EQ(Dialogs.Shown[0], QStringLiteral("Template file %1 is invalid!").arg(file));
  EXPECT_TRUE(Dialogs.Shown[1].contains(dir.filePath("gone.mt")));
  try {
    CheckServiceTemplateFile(dir.filePath("gone.mt"), "MySQLCheckService");
    ADD_FAILURE() << "a missing template passed";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Template file %1 does not exist!").arg(dir.filePath("gone.mt")));
  }
}

// Save Template asks for the file name and a comment; the comment goes into
// the template's header and comes back with Load Template, so that the
// template saved again keeps it. A bare name goes into the application's
// folder in the user's Documents folder; a template without a comment loads
// as before and offers none.
TEST_F(TableWizardTest, SaveTemplateAsksForTheNameAndACommentThatLoadTemplateReadsBack) {
  QTemporaryDir documents, dir;
  const QString userDirs =
      QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs"));
  QDir().mkpath(QFileInfo(userDirs).path());
  {
    QFile file(userDirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents.path()).toUtf8());
  }
  struct TRemove {
    QString Path;
    ~TRemove() { QFile::remove(Path); }
  } removeUserDirs{userDirs};
  ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents.path());
  const QString appFolder =
      QDir(documents.path()).filePath(ReplaceInvalidFileNameChars(GetServerKind()->GetAppName()));

  // What the user does in the dialog, and what the dialog showed.
  QString typed;
  QStringList comment;
  bool firstEmpty = false, cancel = false;
  QString shownComment, shot;
  QString chosenForLoad;
  Dialogs.Special = [&](QDialog *dialog) {
    if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
      files->selectFile(chosenForLoad);
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->QDialog::accept(); }, Qt::QueuedConnection);
      return true;
    }
    auto *save = qobject_cast<TfmSaveTemplateDlg *>(dialog);
    if (!save)
      return false;
    QMetaObject::invokeMethod(
        dialog,
        [&, save] {
          shownComment = save->meComment()->toPlainText();
          EXPECT_EQ(save->windowTitle(), QStringLiteral("Save Template Options"));
          if (cancel) {
            save->buCancel()->click();
            return;
          }
          if (firstEmpty) {
            save->feFilename()->SetFileName(QString());
            save->buSave()->click();
            EXPECT_TRUE(save->isVisible()); // the dialog stays for a name
          }
          save->feFilename()->SetFileName(typed);
          save->meComment()->setPlainText(comment.join(u'\n'));
          // Tab leaves the comment for the buttons; it types no tab into it.
          QApplication::setActiveWindow(save);
          save->meComment()->setFocus();
          QTest::keyClick(save->meComment(), Qt::Key_Tab);
          EXPECT_EQ(QApplication::focusWidget(), save->buSave());
          EXPECT_EQ(save->meComment()->toPlainText(), comment.join(u'\n'));
          if (!shot.isEmpty()) {
            save->resize(save->minimumSize());
            EXPECT_TRUE(tessaly::test::SaveScreenshots(save, shot));
          }
          save->buSave()->click();
        },
        Qt::QueuedConnection);
    return true;
  };
  auto toFinish = [this](TfmTableWizard *w, bool choose) {
    w->aNext()->trigger();
    Process();
    if (choose)
      w->dlObjects()->MoveToRight("m");
    Process();
    w->aNext()->trigger();
    Process();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    w->UpdateActions();
    ASSERT_TRUE(w->aSaveTemplate()->isEnabled());
  };

  struct TCase {
    const char *Typed;
    QStringList Comment;
    bool FirstEmpty;
    QString Expected; // the file written
  };
  const QList<TCase> cases = {
      {"nightly",
       {"Every night", "", "key = value stays whole"},
       true,
       QDir(appFolder).filePath("nightly.mt")},
      {"", {}, false, dir.filePath("plain.mt")},
      {"", {"one line"}, false, dir.filePath("named.check")},
      // Blanks at either end and quotes around a line are the user's too.
      {"",
       {"Steps:", "  1. check the tables", "\t2. mail the log  ", "\"as said\"", "   "},
       false,
       dir.filePath("indented.mt")},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expected.toStdString());
    typed = *c.Typed ? QString::fromUtf8(c.Typed)
                     : (c.Expected.endsWith(".mt") ? c.Expected.chopped(3) : c.Expected);
    comment = c.Comment;
    firstEmpty = c.FirstEmpty;
    shot = c.FirstEmpty ? QStringLiteral("save-template-options") : QString();
    Dialogs.Shown.clear();
    // Saving ends a wizard run without the main window shown.
    QPointer<TfmTableWizard> w = ShowCheckTablesWizard(Db);
    Process();
    toFinish(w, true);
    w->aSaveTemplate()->trigger();
    Process();
    EXPECT_EQ(Dialogs.Shown, c.FirstEmpty ? QStringList{"Empty file name"} : QStringList())
        << Dialogs.Shown.join('\n').toStdString();
    ASSERT_TRUE(QFileInfo(c.Expected).isFile());
    TMemIniFile ini(c.Expected);
    EXPECT_EQ(ini.SectionExists("#Comment#"), !c.Comment.isEmpty());
    EXPECT_EQ(ini.ReadString("#General#", "Product", ""), "MySQLCheckService");
    if (w)
      w->Free();
    Process();

    // Load Template, then Save Template again: the dialog offers the comment.
    QPointer<TfmTableWizard> again = ShowCheckTablesWizard(nullptr);
    Process();
    chosenForLoad = c.Expected;
    again->UpdateActions();
    again->aLoadTemplate()->trigger();
    Process();
    EXPECT_TRUE(again->cbDatabases()->currentText().startsWith("tw ["));
    toFinish(again, false);
    cancel = true;
    shot.clear();
    shownComment = "not asked";
    again->aSaveTemplate()->trigger();
    Process();
    cancel = false;
    EXPECT_EQ(shownComment, c.Comment.join(u'\n'));
    if (again)
      again->Free();
    Process();
  }

  // A long comment in the dialog at its smallest.
  typed = dir.filePath("long");
  comment.clear();
  for (int i = 0; i < 30; ++i)
    comment << QStringLiteral("Line %1 of a long comment about the nightly check of the "
                              "tables that the backup job leaves behind")
                   .arg(i);
  firstEmpty = false;
  shot = QStringLiteral("save-template-options-long");
  QPointer<TfmTableWizard> w = ShowCheckTablesWizard(Db);
  Process();
  toFinish(w, true);
  w->aSaveTemplate()->trigger();
  Process();
  EXPECT_EQ(ReadServiceTemplateComment(dir.filePath("long.mt")), comment);
  if (w)
    w->Free();
  Process();
  Dialogs.Special = {};
}

// A table service template whose count disagrees with the tables there,
// opened with Load Template: the tables there are chosen and the Tables
// section is named once; the template the wizard saved opens without a word.
TEST_F(TableWizardTest, ADamagedTableCountIsToldAndTheTablesThereAreChosen) {
  QTemporaryDir dir;
  const QString saved = dir.filePath("analyze.mt");
  {
    TfmTableWizard *w = ShowAnalyzeTablesWizard(Db);
    Process();
    w->aNext()->trigger();
    Process();
    for (const char *t : {"m", "i1"})
      ASSERT_TRUE(w->dlObjects()->MoveToRight(t));
    w->SaveTemplate(saved);
    w->Free();
    Process();
  }
  const QStringList order{"m", "i1"};
  for (const tessaly::test::TCountCase &c : tessaly::test::TwoItemCountCases()) {
    SCOPED_TRACE(c.Count);
    const QString file = tessaly::test::CopyWithCount(saved, "General", "Count", c.Count);
    ASSERT_FALSE(file.isEmpty());
    TfmTableWizard *w = ShowAnalyzeTablesWizard(nullptr);
    Process();
    EXPECT_EQ(LoadTemplateAsUser(w, file),
              tessaly::test::DamagedTemplateMessages(file, c.Damaged, {"Tables"}));
    w->aNext()->trigger();
    Process();
    QStringList chosen = w->SelectedTables(), expected = order.mid(0, c.Loaded);
    chosen.sort();
    expected.sort();
    EXPECT_EQ(chosen, expected);
    w->Free();
    Process();
  }
}

// Help on each step shows that step's page of the help set, walked with
// Next as the user does.
TEST_F(TableWizardTest, HelpShowsTheTopicOfEachStep) {
  QList<int> shown;
  struct Restore {
    std::function<void(int)> previous = ShellHooks().ShowHelp;
    ~Restore() { ShellHooks().ShowHelp = previous; }
  } restore;
  ShellHooks().ShowHelp = [&shown](int topic) { shown << topic; };
  auto help = [&](TfmTableWizard *w) {
    shown.clear();
    w->buHelp()->click();
    EXPECT_EQ(shown.size(), 1);
    const int topic = shown.value(0);
    EXPECT_TRUE(HelpTopicAddress(topic).isValid()) << "no help page for " << topic;
    return topic;
  };
  struct Case {
    TfmTableWizard *(*show)(TManagerDatabase *);
    int begin, tables;
  };
  const Case cases[] = {{ShowAnalyzeTablesWizard, 10231, 10232},
                        {ShowCheckTablesWizard, 10241, 10242},
                        {ShowRepairTablesWizard, 10251, 10252},
                        {ShowOptimizeTablesWizard, 10261, 10262},
                        {ShowTruncateTablesWizard, 10271, 10272}};
  for (const Case &c : cases) {
    TfmTableWizard *w = c.show(Db);
    Process();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
    EXPECT_EQ(help(w), c.begin) << w->windowTitle().toStdString();
    w->aNext()->trigger();
    Process();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    EXPECT_EQ(help(w), c.tables) << w->windowTitle().toStdString();
    w->dlObjects()->MoveToRight("m");
    Process();
    w->aNext()->trigger();
    Process();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    EXPECT_EQ(help(w), 10213) << w->windowTitle().toStdString();
    w->Free();
    Process();
  }
}

TEST(ServiceWizardRules, TheResultSummaryPadsEachColumn) {
  const TMyResultRows rows = {TMyResultRow("db.table_a", "check", "status", "OK"),
                              TMyResultRow("db.t", "check", "error", "Corrupt")};
  EXPECT_EQ(ServiceResultLog(rows), "Result:\r\n"
                                    "Table name\tOperation\tMessage type\tMessage text\r\n"
                                    "db.table_a\tcheck    \tstatus      \tOK          \r\n"
                                    "db.t      \tcheck    \terror       \tCorrupt     ");
  EXPECT_EQ(TemplateTablesPresent({"A", "b", "c"}, {"a", "C", "gone"}), (QStringList{"A", "c"}));
}

// Next on the first page connects the wizard's copy of the database. A
// server that takes the connection and never answers is waited for off the
// window's thread under the waiting panel: the wizard runs its events, the
// error shows at the connect timeout as before, Cancel ends the wait at
// once, and either way the first page stays.
TEST_F(TableWizardTest, ASilentServerIsWaitedForOffTheWindowsThreadAndKeepsTheFirstPage) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    tessaly::test::TRelayThenSilentServer silent(Sandbox.Host, Sandbox.Port);
    silent.SetRelayed(0);
    TMyDatabase *quiet = Register(QStringLiteral("quiet %1").arg(cancel), Scratch->Name());
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(silent.Port()));
    // A cancelled attempt would wait long; the user does not.
    quiet->SetConnectTimeout(cancel ? 20 : 1);
    QPointer<TfmTableWizard> w = ShowCheckTablesWizard(quiet);
    Process();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->aNext()->isEnabled());
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w->window(), [&] { return cancel && silent.Silent() > 0; });
    w->aNext()->trigger();
    Process();
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(silent.Silent(), 0);
    watch.ExpectTheWait(cancel,
                        QStringLiteral("Connecting to %1 on %2")
                            .arg(Scratch->Name(), GetDatabaseHostDisplayName(quiet)),
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
    if (cancel) {
      silent.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
    w->Free();
    Process();
  }
}

} // namespace
