// The templates of the dump and restore wizards beyond the host: their
// options and the chosen databases and objects, which a loaded template
// puts back when their pages are next shown.

#include "tests/admin/AdminTestSupport.h"

#include "admin/DumpDatabaseWizardF.h"
#include "admin/RestoreDatabaseDumpWizardF.h"
#include "frames/controls/krDualList.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "sqllang/SqlTextRoutines.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

using tessaly::test::ScratchDatabase;

// Each test here works a wizard through its pages, saves a template, loads it into a newly opened
// wizard and compares what comes back. The fixture gives every test a scratch database with the
// tables t and u and the view v, a registration Db to open the wizards with, and the folder Dir
// for templates and dump files. Options are compared right after the load, while the chosen
// databases and objects are compared after Next has shown their page. No dump or restore is run:
// the checks read the wizards' controls, the template as an ini file and the list of files a
// restore would take.
class DumpTemplateTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the scratch database is made.
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    // The order matters: v reads t, so t has to exist before the view is created.
    for (const char *sql : {"CREATE TABLE t (id INT PRIMARY KEY)", "CREATE TABLE u (id INT)",
                            "CREATE VIEW v AS SELECT id FROM t"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
    Db = Register(QStringLiteral("dt"), Scratch->Name());
  }
  void TearDown() override {
    AdminTest::TearDown();
    // The extra databases are dropped through Scratch, so this loop has to run before Scratch is
    // reset.
    for (const QString &name : Extras)
      Scratch->Exec("DROP DATABASE IF EXISTS " + QuoteMySqlIdentifier(name));
    Scratch.reset();
  }
  // Goes one page on in either wizard. The check on the action ends the step at a page that does
  // not let the user go on, and the failure names that page. An ASSERT in here leaves only this
  // helper, so the calling test runs on after such a failure.
  template <class W> void Next(W *w) {
    ASSERT_TRUE(w->aNext()->isEnabled()) << w->pcWizard()->ActivePage()->objectName().toStdString();
    w->aNext()->trigger();
    Process();
  }
  // From the first page: the database, its table u and its view v chosen.
  void ChooseTheObjects(TfmDumpDatabaseWizard *w) {
    Next(w);
    ASSERT_TRUE(w->dlDatabases()->MoveToRight(Scratch->Name()));
    Next(w);
    ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight("u"));
    // The wizard is left on the objects page, so a caller either saves from there or calls Next
    // for the file page.
    w->Views()->SetChosen(Scratch->Name(), {"v"});
  }
  std::unique_ptr<ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QTemporaryDir Dir;
  QStringList Extras; // databases of the test's own, dropped after it
};

TEST_F(DumpTemplateTest, DumpTemplateKeepsTheOptionsAndTheChosenObjects) {
  const QString file = Dir.filePath("dump.mt");
  {
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    ChooseTheObjects(w);
    Next(w);
    w->rbDumpToFolder()->setChecked(true);
    w->edFolderPath()->setText(Dir.filePath("out/"));
    // findText gives -1 for a missing entry, which would clear the selection; the value read back
    // from the template below would then not be latin1.
    w->cbCharset()->setCurrentIndex(w->cbCharset()->findText("latin1"));
    Next(w);
    w->rgComponents()->setCurrentIndex(1);
    w->Option("DumpEvents")->setChecked(true);
    w->Option("HexBlob")->setChecked(false);
    w->SaveTemplate(file);
    w->Free();
    Process();
  }
  {
    TMemIniFile ini(file);
    // Each read passes a default that differs from the value expected, so a key missing from the
    // template fails its check: DumpToFile has to be false and defaults to true, Count has to be 1
    // and defaults to 0.
    EXPECT_FALSE(ini.ReadBool("Options", "DumpToFile", true));
    EXPECT_EQ(ini.ReadString("Options", "Charset", ""), "latin1");
    EXPECT_EQ(ini.ReadInteger("Options", "Components", 0), 1);
    EXPECT_TRUE(ini.ReadBool("Options", "DumpEvents", false));
    EXPECT_FALSE(ini.ReadBool("Options", "HexBlob", true));
    EXPECT_EQ(ini.ReadInteger("Databases", "Count", 0), 1);
    EXPECT_EQ(ini.ReadString("Databases", "Item0", ""), Scratch->Name());
    // The objects stand in a section that bears the database's name, numbered from 0, beside the
    // Databases section that lists the databases themselves.
    EXPECT_EQ(ini.ReadString(Scratch->Name(), "Table0", ""), "u");
    EXPECT_EQ(ini.ReadString(Scratch->Name(), "View0", ""), "v");
  }
  TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
  Process();
  // A choice made before the template is taken back.
  Next(w);
  ASSERT_TRUE(w->dlDatabases()->MoveToRight("mysql"));
  // Back on the first page, the later pages are shown anew by Next after the load, which is when
  // the loaded choices are put back.
  w->pcWizard()->SetActivePage(w->tsBegin());
  Process();
  ASSERT_TRUE(w->LoadTemplateFile(file)) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(w->rbDumpToFolder()->isChecked());
  EXPECT_EQ(w->edFolderPath()->text(), Dir.filePath("out/"));
  EXPECT_EQ(w->cbCharset()->currentText(), "latin1");
  EXPECT_EQ(w->rgComponents()->currentIndex(), 1);
  EXPECT_TRUE(w->Option("DumpEvents")->isChecked());
  EXPECT_FALSE(w->Option("HexBlob")->isChecked());
  Next(w);
  // The exact list is compared, so "mysql", moved to the right before the load, must be gone and
  // not merely joined by the template's database.
  EXPECT_EQ(w->SelectedDatabases(), QStringList{Scratch->Name()});
  Next(w);
  EXPECT_EQ(w->Tables()->Chosen(Scratch->Name()), QStringList{"u"});
  EXPECT_EQ(w->Views()->Chosen(Scratch->Name()), QStringList{"v"});
}

// A dump template whose counts disagree with the items there, opened with
// Load Template: the items there are chosen and each damaged section (the
// database list, a database's tables or views) is named once; the template
// the wizard saved opens without a word.
TEST_F(DumpTemplateTest, DumpTemplateTellsADamagedCountAndChoosesTheItemsThere) {
  const QString saved = Dir.filePath("dump.mt");
  {
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    ChooseTheObjects(w);
    w->SaveTemplate(saved);
    w->Free();
    Process();
  }
  const QString db = Scratch->Name();
  const QStringList one{db}, u{"u"}, v{"v"};
  // The saved template holds one database, one table and one view. Databases Count=2 therefore
  // still yields that one database but is damaged, and Count=-1 or "one" yields none.
  // TablesCount=-7 loses u while v stays, since each count stands for its own list. ViewsCount=0
  // is a valid count below the items there, so v is left out without a message.
  const struct {
    const char *Section; // "db" for the database's own section
    const char *Key;
    const char *Count;
    QStringList Databases, Tables, Views;
    bool Damaged;
  } cases[] = {
      {"Databases", "Count", "1", one, u, v, false},
      {"Databases", "Count", "2", one, u, v, true},
      {"Databases", "Count", "2000000000", one, u, v, true},
      {"Databases", "Count", "-1", {}, {}, {}, true},
      {"Databases", "Count", "one", {}, {}, {}, true},
      {"db", "TablesCount", "4", one, u, v, true},
      {"db", "TablesCount", "-7", one, {}, v, true},
      {"db", "ViewsCount", "v1", one, u, {}, true},
      {"db", "ViewsCount", "0", one, u, {}, false},
  };
  for (const auto &c : cases) {
    // The scratch database's name is known only at run time, so the table of cases writes "db" for
    // it.
    const QString section = QLatin1String(c.Section) == "db" ? db : QString::fromLatin1(c.Section);
    SCOPED_TRACE(std::string(c.Key) + "=" + c.Count);
    // Key and count together make the file name. QFile::copy does not overwrite, so two cases with
    // the same pair would fail at the copy.
    const QString file = Dir.filePath(QStringLiteral("%1-%2.mt").arg(c.Key, c.Count));
    ASSERT_TRUE(QFile::copy(saved, file));
    ASSERT_TRUE(tessaly::test::SetTemplateLine(file, section, c.Key, c.Count));
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    EXPECT_EQ(LoadTemplateAsUser(w, file),
              c.Damaged ? QStringList{tessaly::test::DamagedTemplateMessage(file, {section})}
                        : QStringList());
    Next(w);
    EXPECT_EQ(w->SelectedDatabases(), c.Databases);
    // Without a chosen database there are no objects to compare, so the wizard is not taken to the
    // objects page.
    if (!c.Databases.isEmpty()) {
      Next(w);
      EXPECT_EQ(w->Tables()->Chosen(db), c.Tables);
      EXPECT_EQ(w->Views()->Chosen(db), c.Views);
    }
    w->Free();
    Process();
  }
}

// A saved template loads without a message; one whose counts exceed the
// items there (Count=2000000000 loads at once) is told once, through the
// Templates menu's Load Template, and the items there are chosen.
TEST_F(DumpTemplateTest, RestoreTemplateKeepsTheFolderChoicesAndTellsADamagedCount) {
  // A folder dump of two tables of the database.
  const QString folder = Dir.filePath("dump");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The files hold the header line alone, which is enough because the restore is only set up and
  // never run.
  for (const QString &table : {QStringLiteral("t"), QStringLiteral("u")}) {
    QFile f(QDir(folder).filePath(Scratch->Name() + QLatin1Char('_') + table + ".sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header names the database, whose name holds "_" itself.
    f.write("-- Host: 127.0.0.1    Database: " + Scratch->Name().toUtf8() + "\n");
  }
  const QString file = Dir.filePath("restore.mt");
  {
    TfmRestoreDatabaseDumpWizard *w = ShowRestoreDatabaseDumpWizard(Db);
    Process();
    Next(w);
    w->rbRestoreFromFolder()->setChecked(true);
    w->edFolderPath()->setText(folder);
    Process();
    Next(w);
    ASSERT_TRUE(w->dlDatabases()->MoveToRight(Scratch->Name()));
    Next(w);
    // Only one of the folder's two tables is chosen, so that the list of restore files further
    // down can show that t is left out.
    w->Tables()->SetChosen(Scratch->Name(), {"u"});
    w->SaveTemplate(file);
    w->Free();
    Process();
  }
  {
    TMemIniFile ini(file);
    EXPECT_FALSE(ini.ReadBool("Options", "RestoreFromFile", true));
    EXPECT_EQ(ini.ReadString("Options", "FolderPath", ""), folder);
    EXPECT_EQ(ini.ReadString("Databases", "Item0", ""), Scratch->Name());
    EXPECT_EQ(ini.ReadInteger(Scratch->Name(), "TablesCount", 0), 1);
  }
  TfmRestoreDatabaseDumpWizard *w = ShowRestoreDatabaseDumpWizard(Db);
  Process();
  ASSERT_TRUE(w->LoadTemplateFile(file)) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(w->rbRestoreFromFolder()->isChecked());
  EXPECT_EQ(w->edFolderPath()->text(), folder);
  Next(w);
  Next(w);
  QStringList chosen;
  w->dlDatabases()->FillRightList(chosen);
  EXPECT_EQ(chosen, QStringList{Scratch->Name()});
  Next(w);
  EXPECT_EQ(w->Tables()->Chosen(Scratch->Name()), QStringList{"u"});
  EXPECT_EQ(w->GetRestoreFiles(),
            QStringList{QDir(folder).filePath(Scratch->Name() + "_u.sql")});
  // Nothing may have been shown up to here: the undamaged template loads silently.
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  w->Free();
  Process();

  const QString damaged = Dir.filePath("damaged.mt");
  ASSERT_TRUE(QFile::copy(file, damaged));
  {
    TMemIniFile ini(damaged);
    // Both sections hold a single item, so 2000000000 and 5 are each too large. The one message
    // expected below has to name both sections, the database list first.
    ini.WriteInteger("Databases", "Count", 2000000000);
    ini.WriteInteger(Scratch->Name(), "TablesCount", 5);
    ini.UpdateFile();
  }
  w = ShowRestoreDatabaseDumpWizard(Db);
  Process();
  // Emptied so that the count of one below covers this load alone.
  Dialogs.Shown.clear();
  // Answers the file dialog in the user's place and returns false for any other dialog. The accept
  // is queued, so it runs from the event loop after this function has returned and not in the
  // middle of it.
  Dialogs.Special = [damaged](QDialog *dialog) {
    auto *files = qobject_cast<QFileDialog *>(dialog);
    if (!files)
      return false;
    files->selectFile(damaged);
    QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    return true;
  };
  // The action is triggered directly, so this check is what ties it to the Templates menu.
  ASSERT_TRUE(w->pmTemplates()->actions().contains(w->aLoadTemplate()));
  w->aLoadTemplate()->trigger();
  Process();
  Dialogs.Special = {};
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Dialogs.Shown[0], "The template file '" + damaged +
                                  "' is damaged: the count of [Databases], [" + Scratch->Name() +
                                  "] is no number, below zero or larger than the items there. The items "
                                  "there were loaded.");
  EXPECT_TRUE(w->rbRestoreFromFolder()->isChecked());
  Next(w);
  Next(w);
  chosen.clear();
  w->dlDatabases()->FillRightList(chosen);
  EXPECT_EQ(chosen, QStringList{Scratch->Name()});
  Next(w);
  EXPECT_EQ(w->Tables()->Chosen(Scratch->Name()), QStringList{"u"});
}

// Databases whose names stand in quotes, begin with a blank or differ from
// another one in case alone come back from both templates as themselves,
// each with its own tables, and not as the database of the bare name.
TEST_F(DumpTemplateTest, TemplatesKeepDatabaseNamesInQuotesWithBlanksAndInOtherCase) {
  const QString bare = Scratch->Name();
  // Each database with its own table, chosen in this order.
  const QList<QPair<QString, QString>> databases{{"'" + bare + "'", "a"},
                                                 {" " + bare, "b"},
                                                 {bare.toUpper(), "c"},
                                                 {"\"" + bare.toUpper() + "\"", "d"},
                                                 {bare, "e"}};
  QStringList names;
  for (const auto &[db, table] : databases)
    names << db;
  // The last name is the scratch database itself, which exists already, so four of the five are
  // created.
  for (const QString &db : names.mid(0, names.size() - 1)) {
    const QString quoted = QuoteMySqlIdentifier(db);
    ASSERT_EQ(Scratch->Exec("CREATE DATABASE " + quoted), QString()) << db.toStdString();
    // Noted as soon as it exists, so TearDown drops it even when a later assertion ends the test.
    Extras << db;
  }
  for (const auto &[db, table] : databases)
    ASSERT_EQ(Scratch->Exec("CREATE TABLE " + QuoteMySqlIdentifier(db) + "." + table + " (id INT)"),
              QString());

  // From the page before the databases: each database and its own table
  // chosen, then the template saved.
  const auto chooseAndSave = [&](auto *w, const QString &file) {
    Next(w);
    for (const QString &db : names)
      EXPECT_TRUE(w->dlDatabases()->MoveToRight(db)) << db.toStdString();
    Next(w);
    for (const auto &[db, table] : databases)
      w->Tables()->SetChosen(db, {table});
    w->SaveTemplate(file);
    // The wizard is freed in here, so the caller's pointer must not be used after the call.
    w->Free();
    Process();
  };
  const QString dumpFile = Dir.filePath("names.mt");
  {
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    chooseAndSave(w, dumpFile);
  }
  {
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    EXPECT_EQ(LoadTemplateAsUser(w, dumpFile), QStringList());
    Next(w);
    // The lists are compared in order, so the template has to keep the order of choice as well as
    // the names.
    EXPECT_EQ(w->SelectedDatabases(), names);
    Next(w);
    for (const auto &[db, table] : databases)
      EXPECT_EQ(w->Tables()->Chosen(db), QStringList{table}) << db.toStdString();
    w->Free();
    Process();
  }

  // The same databases dumped to a folder, a file each table.
  const QString folder = Dir.filePath("names");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Each database gets two files, its own table's and one for a table "z" that exists only here.
  // "z" is never chosen, so of the ten files the restore may list five.
  for (const auto &[db, table] : databases)
    for (const QString &t : {table, QStringLiteral("z")}) {
      QFile f(QDir(folder).filePath(db + QLatin1Char('_') + t + ".sql"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("-- Host: 127.0.0.1    Database: " + db.toUtf8() + "\n");
    }
  const QString restoreFile = Dir.filePath("restore-names.mt");
  {
    TfmRestoreDatabaseDumpWizard *w = ShowRestoreDatabaseDumpWizard(Db);
    Process();
    Next(w);
    w->cbDefaultTargetDatabase()->setCurrentIndex(
        w->cbDefaultTargetDatabase()->findText(" " + bare));
    // Catches a name missing from the box, where findText gives -1, and makes sure that the entry
    // with the leading blank was taken and not the bare name.
    ASSERT_EQ(w->cbDefaultTargetDatabase()->currentText(), " " + bare);
    w->rbRestoreFromFolder()->setChecked(true);
    w->edFolderPath()->setText(folder);
    Process();
    chooseAndSave(w, restoreFile);
  }
  TfmRestoreDatabaseDumpWizard *w = ShowRestoreDatabaseDumpWizard(Db);
  Process();
  EXPECT_EQ(LoadTemplateAsUser(w, restoreFile), QStringList());
  Next(w);
  EXPECT_EQ(w->cbDefaultTargetDatabase()->currentText(), " " + bare);
  Next(w);
  QStringList chosen;
  w->dlDatabases()->FillRightList(chosen);
  EXPECT_EQ(chosen, names);
  Next(w);
  QStringList files;
  // The expected files are gathered in the order the databases were chosen, and GetRestoreFiles
  // has to give them in that same order.
  for (const auto &[db, table] : databases) {
    EXPECT_EQ(w->Tables()->Chosen(db), QStringList{table}) << db.toStdString();
    files << QDir(folder).filePath(db + QLatin1Char('_') + table + ".sql");
  }
  EXPECT_EQ(w->GetRestoreFiles(), files);
}

} // namespace
