// The Create Report wizard on the sandbox: the report table, the choice of
// storage, importing a template and storing it as a database or file report.

#include "reports/MyCreateReportF.h"
#include "reports/frx_ZMyComponents.h"

#include "appcore/MyClassFactory.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaServer.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/report/ReportDesigner.h"
#include "platform/report/ReportExport.h"
#include "platform/ui/report/ReportPreview.h"
#include "shell/ImagesDm.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// QImage's == also compares the format, so two images with the same pixels can differ. Pictures
// are brought to one format here before they are compared; an image compared with the result of
// this function has to go through it too.
QImage Argb(const QImage &image) {
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pixels of a picture that are not transparent.
int Drawn(const QImage &image) {
  // The comparison gives 0 or 1 for a pixel, so a faint pixel counts as much as an opaque one. An
  // image without a size gives 0, the same as a fully transparent one.
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      drawn += qAlpha(image.pixel(x, y)) > 0;
  return drawn;
}

// Asks the server through the command line client, so the answer does not depend on the program's
// own connection or on its model of the database. With -N and -B it is plain text: no captions, a
// tab between columns and a line for a row. trimmed() takes off the final line break, but also a
// tab at the start, so an empty first column leaves no trace in the result.
QString Client(const tessaly::test::MySqlServer &server, const QString &database,
               const QString &sql) {
  QProcess client;
  // --no-defaults has to be the first argument, or the client refuses it; it keeps the option
  // files of the machine out of the test. The character set must agree with the fromUtf8() below,
  // or names outside ASCII would come back changed.
  client.start(QStringLiteral("mariadb"),
               {"--no-defaults", "--default-character-set=utf8mb4", "-h", server.Host, "-P",
                QString::number(server.Port), "-u", server.User, "-p" + server.Password, "-N", "-B",
                "-D", database, "-e", sql});
  // False after 30 seconds, and also when the client could not be started. These are EXPECT
  // checks, so the function still returns what was printed, and the caller's comparison then fails
  // as well.
  EXPECT_TRUE(client.waitForFinished(30000));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
}

// Drives the wizard without its modal loop: Open() makes the form, the tests trigger its actions
// and read the page it stands on, and result() tells how it ended. What was stored is read back
// with Client() or from the disk, and message boxes are answered and recorded through Dialogs. The
// questions for a file and for a query go through global hooks, which a test sets and which must
// be put back before the objects they capture are gone.
class CreateReportWizardTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // An ASSERT that fails in the base's SetUp leaves that function but not this one, so the
    // failure is asked for here, before Sandbox is used.
    if (HasFatalFailure())
      return;
    Factory = std::make_unique<TMyClassFactory>();
    Factory->CreateReportForm.Register<TfmMyCreateReport>();
    // The factory is handed over as a plain pointer and stays owned by the fixture, which is why
    // TearDown sets it back to null while Factory is still alive.
    SetClassFactory(Factory.get());
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    // "reports" is the name the wizard's messages quote, as in "There is no report repository in
    // database 'reports'"; the second argument is the database on the server. Scratch->Exec,
    // Client and the wizard therefore all work on the same tables.
    Db = Connected(QStringLiteral("reports"), Scratch->Name());
    ASSERT_TRUE(Dir.isValid());
    // The folder is named here but not made. A test that puts a file there itself has to make the
    // folder first with mkpath, or do so after a file report has been stored in it.
    Db->setProperty("ReportDir", Dir.filePath("reports"));
    // a template of our own to import
    TReport report;
    TReportPage *page = report.AddPage();
    auto *title = new TReportBand(bkReportTitle, page);
    title->CreateUniqueName();
    title->SetHeight(30);
    auto *memo = new TReportMemoView(title);
    memo->CreateUniqueName();
    memo->SetBounds(0, 0, 300, 20);
    memo->SetText(QStringLiteral("Imported title \u00fc"));
    Template = Dir.filePath("import.fr3");
    report.SaveToFile(Template);
    // Stands in for the dialog that opens a file. ImportFile is read when the hook is called, so a
    // test can change the answer between two clicks on Next; an empty name means Cancel. The
    // folder the wizard proposes is kept for the tests to check.
    CreateReportImportFileHook() = [this](QWidget *, const QString &folder) {
      ImportFolders << folder;
      return ImportFile;
    };
  }
  // The order matters: first the hook, which captures this fixture, then the wizard, and after it
  // the factory and the database it worked with. The base is torn down last, since the members
  // above were set up on top of it.
  void TearDown() override {
    CreateReportImportFileHook() = [](QWidget *, const QString &) { return QString(); };
    Wizard.reset();
    Process();
    SetClassFactory(nullptr);
    Scratch.reset();
    DBDependTest::TearDown();
  }

  // The new wizard is made before reset() deletes the one before it, so a pointer from an earlier
  // call is no longer valid after this one. The form is neither shown nor run here. The name
  // "first report" is the one StoredSource() looks for.
  TfmMyCreateReport *Open() {
    Wizard.reset(CreateForm<TfmMyCreateReport>());
    Wizard->SetDatabase(Db);
    Wizard->SetReportName(QStringLiteral("first report"));
    return Wizard.get();
  }
  // Through the wizard with every band, the master band's query edited
  // once per text typed, to the end; the report stored, read back from its
  // table.
  void StoreWithMasterQueries(QStringList typed, TReport &stored) {
    auto previous = CreateReportQueryHook();
    // The destructor puts the old hook back on every way out, a failed ASSERT included. Without it
    // the global hook would outlive typed, which it holds by reference.
    struct Restore {
      std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
      ~Restore() { CreateReportQueryHook() = Hook; }
    } restore{previous};
    // Each question takes one text off the list, so the list has to hold at least as many texts as
    // there are edits. That it is empty after the loop shows that each edit asked exactly once.
    CreateReportQueryHook() = [&typed](TManagerDatabase *, QString &text, QWidget *) {
      text = typed.takeFirst();
      return true;
    };
    TfmMyCreateReport *w = Open();
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBands());
    w->aMoveAllToReport()->trigger();
    // A row of the list keeps the code of its band in column 0 under Qt::UserRole + 1. The tests
    // find bands by this code and not by the text shown.
    for (QTreeWidgetItemIterator it(w->tlReports()); *it; ++it)
      if ((*it)->data(0, Qt::UserRole + 1).toInt() == bkMasterData)
        w->tlReports()->setCurrentItem(*it);
    // trigger() on a disabled action does nothing, so the actions are first brought in line with
    // the row just made current. Otherwise the edit could be skipped without a sign until the
    // check of typed fails.
    w->UpdateBandActions();
    // The number of edits is taken before the loop, because the hook shortens typed during each
    // one. With two texts it runs for 2 and 1; a counter going up against typed.size() would stop
    // after the first, at 1 < 1.
    for (qsizetype edits = typed.size(); edits > 0; --edits)
      w->aEdit()->trigger();
    ASSERT_TRUE(typed.isEmpty());
    // An ASSERT that fails inside Finish() returns from Finish() alone; this wrapper ends the
    // helper too, so that no report is read that was not stored.
    ASSERT_NO_FATAL_FAILURE(Finish(w));
    stored.LoadFromXml(StoredSource());
  }
  // From the band page past the style page to Run, the report not opened.
  void Finish(TfmMyCreateReport *w) {
    w->aNext()->trigger();
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    w->chOpenReport()->setChecked(false);
    w->aReady()->trigger();
    // The result is mrOk once the report is stored; a refused store leaves the wizard open with
    // another result. The texts of the boxes shown are added to the failure, since they usually
    // hold the reason.
    ASSERT_EQ(w->result(), mrOk) << S(Dialogs.Shown.join("|"));
  }
  // The template of "first report" as its table holds it.
  QByteArray StoredSource() const {
    // HEX() in the query and fromHex() here carry the bytes unchanged: in batch mode the client
    // escapes line breaks and tabs, and Client() trims its output. Without a row of that name the
    // result is empty, which callers have to check before they load it.
    return QByteArray::fromHex(
        Client(Sandbox, Scratch->Name(),
               "SELECT HEX(source) FROM brnreports WHERE repname = 'first report'")
            .toLatin1());
  }
  // The report the wizard stores for the rows of "notes" (id and note) in
  // two columns with a gap of 5 mm, with the master header when asked for.
  void TwoColumnNotes(bool header, QByteArray &stored) {
    // With the table already there, Next goes on to the bands without asking whether to make one.
    ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
    // seq_1_to_120 is a table that MariaDB's sequence engine supplies by its name, with the
    // numbers 1 to 120 in the column seq. The rows are therefore "row 1" to "row 120", enough to
    // fill more than one column.
    ASSERT_EQ(S(Scratch->Exec("CREATE TABLE notes (id INT PRIMARY KEY, note VARCHAR(20)); INSERT "
                              "INTO notes SELECT seq, CONCAT('row ', seq) FROM seq_1_to_120")),
              "");
    auto previous = CreateReportQueryHook();
    struct Restore {
      std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
      ~Restore() { CreateReportQueryHook() = Hook; }
    } restore{previous};
    CreateReportQueryHook() = [](TManagerDatabase *, QString &text, QWidget *) {
      text = QStringLiteral("SELECT id, note FROM notes ORDER BY id");
      return true;
    };
    TfmMyCreateReport *w = Open();
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBands());
    w->aMoveAllToReportExecute();
    for (QTreeWidgetItemIterator it(w->tlReports()); *it; ++it)
      if ((*it)->data(0, Qt::UserRole + 1).toInt() == bkMasterData)
        w->tlReports()->setCurrentItem(*it);
    // Calls the method behind the action directly, so it runs whether or not the action is enabled
    // at this moment. It works on the current row, which the loop above has just set to the master
    // band.
    w->aEditExecute();
    if (header) {
      // the header added once the master band has its query takes its captions
      for (int i = 0; i < w->tlBands()->topLevelItemCount(); ++i)
        if (w->tlBands()->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() == bkHeader)
          w->tlBands()->setCurrentItem(w->tlBands()->topLevelItem(i));
      ASSERT_NE(w->tlBands()->currentItem(), nullptr);
      w->aMoveToReportExecute();
    }
    w->aNext()->trigger();
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    w->seNumber()->setText(QStringLiteral("2"));
    w->edGap()->setText(QStringLiteral("5"));
    w->chOpenReport()->setChecked(false);
    w->aReady()->trigger();
    ASSERT_EQ(w->result(), mrOk) << S(Dialogs.Shown.join("|"));

    // The report comes back through a parameter because ASSERT macros need a function that returns
    // nothing. When one of them fails, the caller's array stays empty, and so callers check it
    // before they go on.
    stored = StoredSource();
  }

  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  // Not owned here: the pointer comes from the base's Connected(), and the fixture does not delete
  // it.
  TMyDatabase *Db = nullptr;
  QTemporaryDir Dir;
  // Template is the valid file written by SetUp. ImportFile is the answer the import hook gives
  // next and starts empty, so a test that imports something has to set it before Next.
  QString Template, ImportFile;
  QStringList ImportFolders;
  std::unique_ptr<TfmMyCreateReport> Wizard;
};

} // namespace

// The wizard lists connected databases and leaves out one that is merely registered. When none is
// connected the list is empty and NewReport() returns false without a box, so it is up to the
// caller to react.
TEST_F(CreateReportWizardTest, OnlyConnectedDatabasesAreOfferedAndWithoutOneNothingShows) {
  // Registered before the wizard is made, so that the count of 1 shows it was left out and not
  // that it came too late.
  TMyDatabase *offline = RegisterOffline(QStringLiteral("offline"));
  TfmMyCreateReport *w = Open();
  EXPECT_EQ(w->icbDatabases()->count(), 1);
  EXPECT_EQ(w->Database(), Db);
  EXPECT_EQ(S(w->windowTitle()), "Create Report Wizard");
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "create-report-1-begin"));
  Db->Disconnect();
  std::unique_ptr<TfmMyCreateReport> none(CreateForm<TfmMyCreateReport>());
  EXPECT_EQ(none->icbDatabases()->count(), 0);
  EXPECT_FALSE(none->NewReport(offline, QStringLiteral("r"), TMetaReport::DatabaseReportKind));
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
}

// The question about the table comes on leaving the first page, and No does not stop the wizard.
// It goes on to the bands with the kind changed to a file report, and the database stays without a
// report table.
TEST_F(CreateReportWizardTest, DecliningTheReportTableSwitchesToAFileReport) {
  TfmMyCreateReport *w = Open();
  ASSERT_TRUE(w->rbSaveDB()->isChecked());
  Dialogs.Answers = {mrNo};
  w->aNext()->trigger();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(S(Dialogs.Shown[0]), S(QStringLiteral("There is no report repository in database "
                                                  "'reports'.\nWould you like to create one?")));
  EXPECT_TRUE(w->rbSaveFile()->isChecked());
  EXPECT_EQ(w->GetReportKind(), TMetaReport::FileReportKind);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBands());
  EXPECT_FALSE(Db->MyReports()->IsReportTableAvailable());
  EXPECT_FALSE(w->MyRepositoryWasCreated());
}

// After Yes the table exists on the server, the model knows it, and the wizard keeps that it made
// it. The table is checked through SHOW CREATE TABLE, which gives the definition as the server
// holds it.
TEST_F(CreateReportWizardTest, AcceptingCreatesTheReportTableAsSpecified) {
  TfmMyCreateReport *w = Open();
  Dialogs.Answers = {mrYes};
  w->aNext()->trigger();
  EXPECT_TRUE(w->rbSaveDB()->isChecked());
  EXPECT_TRUE(Db->MyReports()->IsReportTableAvailable());
  EXPECT_TRUE(w->MyRepositoryWasCreated());
  const QString create = Client(Sandbox, Scratch->Name(), "SHOW CREATE TABLE brnreports");
  // The unique key on repname is what makes the server refuse a second report of the same name;
  // AFailedStoreKeepsTheWizardOpenAndWritesNothing depends on it.
  for (const char *part : {"UNIQUE KEY `ui_repname` (`repname`)", "ENGINE=MyISAM",
                           "COMMENT='Please do not modify this table!'", "`source` longblob"})
    EXPECT_TRUE(create.contains(QLatin1String(part))) << part;
  // the next time the table is there: no question
  Dialogs.Shown.clear();
  // Going back and on again runs the check on leaving the first page a second time. Shown was
  // cleared before, so a repeated question would be seen here.
  w->aBack()->trigger();
  w->aNext()->trigger();
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
}

// The report table the wizard makes, an older one in latin1 and one of
// those given only the UTF8 default since (its columns stayed latin1) hold
// every name once the wizard leaves its first page: a report named in
// letters beyond latin1 and of four bytes is stored under its name and found
// again.
TEST_F(CreateReportWizardTest, TheReportTableTakesNamesInEveryLetter) {
  // The copy is the program's own statement with one word changed, so the old table has the same
  // columns as the current one. The third case adds a statement after it and so relies on its
  // closing semicolon.
  const QString latin1 =
      QString(MyCreateReportTableSql()).replace("CHARACTER SET utf8mb4", "CHARACTER SET latin1");
  // ALTER TABLE with DEFAULT CHARACTER SET changes what new columns get and leaves the existing
  // ones as they are. In the third case the table's default therefore says UTF8 while repname
  // still cannot hold the name, so looking at the default alone would miss it.
  const struct {
    const char *Name;
    QString Sql; // empty: no table, the wizard is asked to make it
  } tables[] = {{"made by the wizard", QString()},
                {"latin1", latin1},
                {"latin1 columns under the UTF8 default",
                 latin1 + " ALTER TABLE brnreports DEFAULT CHARACTER SET UTF8;"}};
  // In UTF-8 the Cyrillic letters take two bytes each, the next sign three and the last one four.
  // latin1 has none of them, and MySQL's three-byte utf8 would still refuse the last, so the
  // column has to be utf8mb4.
  const QString name = QStringLiteral("\u041e\u0442\u0447\u0451\u0442 \u8868 \U0001F600");
  for (const auto &table : tables) {
    SCOPED_TRACE(table.Name);
    ASSERT_EQ(S(Scratch->Exec("DROP TABLE IF EXISTS brnreports")), "");
    if (!table.Sql.isEmpty()) {
      ASSERT_EQ(S(Scratch->Exec(table.Sql)), "");
    }
    // The rounds share one database, and the table was just dropped and perhaps made anew behind
    // the model's back. Without the refresh the model would still hold what it knew from the round
    // before.
    Db->MyReports()->Refresh();
    TfmMyCreateReport *w = Open();
    w->SetReportName(name);
    w->rbImport()->setChecked(true);
    ImportFile = Template;
    // Needed for the round without a table. It is set anew in each round, so no round depends on
    // what the one before left over.
    Dialogs.Answers = {mrYes};
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    // Expected for the two older tables as well: the flag also covers a table that was there and
    // has been converted, not just one made from nothing.
    EXPECT_TRUE(w->MyRepositoryWasCreated());
    w->aReady()->trigger();
    EXPECT_EQ(w->result(), mrOk) << S(Dialogs.Shown.join("|"));
    EXPECT_EQ(S(Client(Sandbox, Scratch->Name(), "SELECT repname FROM brnreports")), S(name));
    Db->MyReports()->Refresh();
    EXPECT_NE(Db->MyReports()->FindByName(name, TMetaReport::DatabaseReportKind), nullptr);
    // Asks for the character set of the column itself and not for the table's default, because the
    // third case starts with a default that already says UTF8.
    EXPECT_EQ(S(Client(Sandbox, Scratch->Name(),
                       "SELECT CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE "
                       "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'brnreports' AND "
                       "COLUMN_NAME = 'repname'")),
              "utf8mb4");
    Dialogs.Shown.clear();
  }
}

// An import takes the place of the band and style pages, and Run then writes the template to the
// table. The stored bytes are compared with what the wizard's report gives as XML, so nothing may
// be added or lost on the way to the server.
TEST_F(CreateReportWizardTest, AnImportedTemplateIsStoredInTheTableAsItIs) {
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  TfmMyCreateReport *w = Open();
  w->rbImport()->setChecked(true);
  // Cancel in the open dialog keeps the first page
  ImportFile.clear();
  w->aNext()->trigger();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
  EXPECT_EQ(S(ImportFolders.value(0)), S(Dir.filePath("reports")));
  ImportFile = Template;
  w->aNext()->trigger();
  // the bands and style pages are stepped over
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  EXPECT_TRUE(w->ReportDestroyed());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "create-report-4-finish"));
  w->aReady()->trigger();
  EXPECT_EQ(w->result(), mrOk);
  const QByteArray stored = w->frxReport()->SaveToXml();
  EXPECT_TRUE(stored.contains("Imported title"));
  // Three columns are selected but two are expected, because the alias is stored empty. The client
  // prints a tab, the name, a tab and the hex digits, and trimmed() takes off the first tab.
  // toUpper() is there because HEX() writes capitals and toHex() small letters.
  EXPECT_EQ(
      S(Client(Sandbox, Scratch->Name(), "SELECT repalias, repname, HEX(source) FROM brnreports")),
      S(QStringLiteral("first report\t") + QString::fromLatin1(stored.toHex().toUpper())));
  ASSERT_NE(Db->MyReports()->FindByName("first report", TMetaReport::DatabaseReportKind), nullptr);
}

// A store the server refuses must leave the wizard open, the old row unchanged and the model
// without a new report. The same wizard then succeeds under another name, so the failure may not
// leave it unusable.
TEST_F(CreateReportWizardTest, AFailedStoreKeepsTheWizardOpenAndWritesNothing) {
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  // a row the model does not know yet: the unique index refuses the name
  ASSERT_EQ(S(Scratch->Exec("INSERT INTO brnreports (repalias, repname, source) VALUES ('', "
                            "'first report', 'old')")),
            "");
  TfmMyCreateReport *w = Open();
  w->rbImport()->setChecked(true);
  ImportFile = Template;
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  // The row was inserted without a Refresh(), so the wizard's own check for a taken name finds
  // nothing and the refusal comes from the server. With a refresh before it, this would test the
  // other check, the one in ANameTakenByAReportOfTheKindIsRefused.
  w->aReady()->trigger();
  EXPECT_NE(w->result(), mrOk);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].contains("Duplicate")) << S(Dialogs.Shown[0]);
  EXPECT_EQ(S(Client(Sandbox, Scratch->Name(), "SELECT repname, source FROM brnreports")),
            "first report\told");
  EXPECT_EQ(Db->MyReports()->FindByName("first report", TMetaReport::DatabaseReportKind), nullptr);
  // another name goes through
  w->SetReportName(QStringLiteral("second report"));
  w->aReady()->trigger();
  EXPECT_EQ(w->result(), mrOk);
  // The old row under "first report" and the new one under "second report"; the failed attempt
  // added none.
  EXPECT_EQ(S(Client(Sandbox, Scratch->Name(), "SELECT COUNT(*) FROM brnreports")), "2");
}

// Covers a name that would lead out of the report folder, and a file that is already there. The
// first must end up inside the folder; the second may be replaced after a Yes and has to stay as
// it is after a No.
TEST_F(CreateReportWizardTest, AFileReportIsNamedInsideItsFolderAndReplacesAFileOnlyWhenAsked) {
  TfmMyCreateReport *w = Open();
  w->SetReportName(QStringLiteral("../up/and away"));
  // click() sends the clicked() signal as the user's mouse does, while setChecked() sends
  // toggled() alone. After it the name is changed to a file name: in "../up/and away" the two dots
  // become "__" and each slash a blank, which gives "__ up and away".
  w->rbSaveFile()->click();
  // the name is a file name in the report folder
  EXPECT_EQ(S(w->ReportName()), "__ up and away");
  w->rbImport()->setChecked(true);
  ImportFile = Template;
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  w->aReady()->trigger();
  EXPECT_EQ(w->result(), mrOk);
  const QString path = Dir.filePath("reports/__ up and away.fr3");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << S(path);
  // The file is compared byte for byte with the wizard's report, so a file report holds the same
  // XML that a database report holds in its table.
  EXPECT_EQ(file.readAll(), w->frxReport()->SaveToXml());
  file.close();

  // A file of the name that the model does not know yet: asked, and No keeps it.
  std::unique_ptr<TfmMyCreateReport> second(CreateForm<TfmMyCreateReport>());
  second->SetDatabase(Db);
  second->rbSaveFile()->click();
  second->SetReportName(QStringLiteral("on disk"));
  second->rbImport()->setChecked(true);
  // The file "on disk.fr3" is written after this step and the model is not refreshed, so Run meets
  // it on the disk without knowing a report of that name. The folder is there because the first
  // report was stored in it.
  second->aNext()->trigger();
  ASSERT_EQ(second->pcWizard()->ActivePage(), second->tsFinish());
  QFile other(Dir.filePath("reports/on disk.fr3"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("<mine/>");
  other.close();
  Dialogs.Shown.clear();
  Dialogs.Answers = {mrNo};
  second->aReady()->trigger();
  EXPECT_NE(second->result(), mrOk);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].endsWith("already exists.\nDo you want to replace it?"))
      << S(Dialogs.Shown[0]);
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), QByteArray("<mine/>"));
  other.close();
  // The same wizard is run again after the No, so declining has to leave it ready for another try.
  // This time the content written by hand has to give way to the template.
  Dialogs.Answers = {mrYes};
  second->aReady()->trigger();
  EXPECT_EQ(second->result(), mrOk);
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_TRUE(other.readAll().contains("Imported title"));
}

// A template that cannot be loaded keeps the wizard on its first page, where another file can be
// chosen. Just the start of the message is compared, since the path of the temporary folder
// follows it.
TEST_F(CreateReportWizardTest, ABrokenTemplateIsRefusedWithItsReason) {
  QFile broken(Dir.filePath("broken.fr3"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // This is well-formed XML, so an XML parser has no reason to refuse it; the refusal has to come
  // from reading it as a report.
  broken.write("<?xml version=\"1.0\"?><TfrxReport Version=\"4\"/>");
  broken.close();
  TfmMyCreateReport *w = Open();
  w->rbSaveFile()->click();
  w->rbImport()->setChecked(true);
  ImportFile = broken.fileName();
  w->aNext()->trigger();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].startsWith("Unable to load report from file '"))
      << S(Dialogs.Shown[0]);
}

// Here the wizard runs inside CreateMyReport(), which returns after the wizard has ended. Its
// steps must be queued beforehand from Dialogs.Special, which sees a dialog before its loop
// starts.
TEST_F(CreateReportWizardTest, TheMySqlEntryProposesAFreeNameAndRunsTheWizard) {
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  ASSERT_EQ(S(Scratch->Exec("INSERT INTO brnreports (repalias, repname, source) VALUES ('', "
                            "'report1', '')")),
            "");
  // Makes the model read the inserted row. The proposal depends on it: report1 is then known to be
  // taken, so the pattern "report[num_for_dup]" gives "report2".
  Db->MyReports()->Refresh();
  Settings().SetReportName(QStringLiteral("report[num_for_dup]"));
  QString proposed;
  Dialogs.Special = [&](QDialog *dialog) {
    auto *w = qobject_cast<TfmMyCreateReport *>(dialog);
    // false hands a dialog that is not the wizard back to the usual answers, so message boxes are
    // still recorded in Shown.
    if (!w)
      return false;
    proposed = w->ReportName();
    // the steps run once the wizard's own loop runs
    QMetaObject::invokeMethod(
        w,
        [this, w] {
          // ImportFile has to be set before Next, which asks the import hook. Run comes last
          // because it closes the wizard and lets CreateMyReport() return.
          w->rbImport()->setChecked(true);
          ImportFile = Template;
          w->chOpenReport()->setChecked(false);
          w->aNext()->trigger();
          w->aReady()->trigger();
        },
        Qt::QueuedConnection);
    return true;
  };
  EXPECT_TRUE(CreateMyReport(Db, true));
  EXPECT_EQ(S(proposed), "report2");
  EXPECT_EQ(S(Client(Sandbox, Scratch->Name(), "SELECT repname FROM brnreports ORDER BY id")),
            "report1\nreport2");
}

// Differs from the file the model does not know: after Refresh() the report is known under its
// name and kind, so Run refuses it outright instead of offering to replace it. The file has to
// keep its old content.
TEST_F(CreateReportWizardTest, ANameTakenByAReportOfTheKindIsRefused) {
  QDir().mkpath(Dir.filePath("reports"));
  QFile taken(Dir.filePath("reports/taken.fr3"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.write("<old/>");
  taken.close();
  Db->MyReports()->Refresh();
  TfmMyCreateReport *w = Open();
  w->rbSaveFile()->click();
  w->SetReportName(QStringLiteral("taken"));
  w->rbImport()->setChecked(true);
  ImportFile = Template;
  w->aNext()->trigger();
  // Leaves just the boxes Run brings up, so that the count of 1 below refers to the refusal.
  Dialogs.Shown.clear();
  w->aReady()->trigger();
  EXPECT_NE(w->result(), mrOk);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(S(Dialogs.Shown[0]), "The report 'taken' already exists in the database 'reports'.");
  ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
  EXPECT_EQ(taken.readAll(), QByteArray("<old/>"));
}

// Follows one query the whole way: typed for the master band, turned into a query and a database
// object in the report, shown as a text for each field, stored in the table, loaded again and
// printed.
TEST_F(CreateReportWizardTest, AMasterBandOverAMySqlQueryPrintsTheRowsOfTheTable) {
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE goods (id INT PRIMARY KEY, name VARCHAR(40), price "
                            "DECIMAL(6,2)) CHARACTER SET utf8mb4; INSERT INTO goods VALUES "
                            "(1, 'tea', 3.50), (2, 'mocha \u00fc', 4.20), (3, 'cocoa', 2.10)")),
            "");
  auto previous = CreateReportQueryHook();
  struct Restore {
    std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
    ~Restore() { CreateReportQueryHook() = Hook; }
  } restore{previous};
  QStringList asked;
  CreateReportQueryHook() = [&](TManagerDatabase *database, QString &text, QWidget *) {
    EXPECT_EQ(database, Db);
    asked << text;
    text = QStringLiteral("SELECT name, price FROM goods ORDER BY id");
    return true;
  };
  TfmMyCreateReport *w = Open();
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBands());
  w->aMoveAllToReportExecute();
  QTreeWidgetItem *master = nullptr;
  QStringList bands;
  for (QTreeWidgetItemIterator it(w->tlReports()); *it; ++it) {
    // The names are gathered for the message of the ASSERT below: if the master band is missing,
    // it shows which bands the list held instead.
    bands << (*it)->text(0);
    if ((*it)->data(0, Qt::UserRole + 1).toInt() == bkMasterData)
      master = *it;
  }
  ASSERT_NE(master, nullptr) << S(bands.join("|"));
  w->tlReports()->setCurrentItem(master);
  w->aEditExecute();
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
  // One question, and with an empty text, since the new band has no query yet. A second entry
  // would mean that one edit asked twice.
  ASSERT_EQ(asked, QStringList({""}));
  TReport *report = w->frxReport();
  const auto queries = report->findChildren<TfrxZMyQuery *>();
  const auto databases = report->findChildren<TfrxZMyDatabase *>();
  ASSERT_EQ(queries.size(), 1);
  ASSERT_EQ(databases.size(), 1);
  TfrxZMyQuery *query = queries[0];
  TfrxZMyDatabase *database = databases[0];
  EXPECT_TRUE(query->Name().startsWith("BRNRQuery_")) << S(query->Name());
  EXPECT_TRUE(database->Name().startsWith("BRNRDatabase_")) << S(database->Name());
  EXPECT_EQ(query->Database(), database);
  EXPECT_EQ(S(database->Host()), S(Db->Host()));
  EXPECT_EQ(S(database->DatabaseName()), S(Scratch->Name()));
  QStringList texts;
  // The texts for the band's fields carry a tag that starts with "5". With two fields these are
  // 5First for name and 5Last for price, and the text of each is the field in brackets, as
  // [query."name"].
  for (TReportMemoView *memo : report->findChildren<TReportMemoView *>())
    if (memo->TagStr().startsWith(QLatin1String("5")))
      texts << memo->TagStr() + "=" + memo->Text();
  EXPECT_EQ(texts, QStringList({"5First=[" + query->Name() + ".\"name\"]",
                                "5Last=[" + query->Name() + ".\"price\"]"}));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "create-report-2-mysql-band"));

  ASSERT_NO_FATAL_FAILURE(Finish(w));

  // the stored template, read back from the table, prints the rows
  const QByteArray stored = StoredSource();
  ASSERT_FALSE(stored.isEmpty());
  EXPECT_FALSE(stored.contains("Password"));
  // contains() is true for an empty array, so for an account without a password the check would
  // fail on any template.
  if (!Sandbox.Password.isEmpty()) {
    EXPECT_FALSE(stored.contains(Sandbox.Password.toUtf8()));
  }
  TReport printed;
  // Loads the bytes from the table into a fresh report, so what prints depends on the stored
  // template and on nothing left in the wizard.
  printed.LoadFromXml(stored);
  ASSERT_TRUE(printed.PrepareReport()) << S(printed.Error());
  printed.ExportToPdf(Dir.filePath("goods.pdf"));
  const QString text = PdfText(Dir.filePath("goods.pdf"));
  for (const char *part : {"tea", "3.50", "mocha \u00fc", "cocoa", "2.10"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << S(text);
  // By id the order is tea, mocha, cocoa, which is the reverse of the alphabet. Finding it in the
  // PDF shows that the query's ORDER BY id reached the report.
  EXPECT_LT(text.indexOf("tea"), text.indexOf("mocha"));
  EXPECT_LT(text.indexOf("mocha"), text.indexOf("cocoa"));
}

// The master band's query typed again in other letters is the query the
// stored report runs: to the server "Kinds" and "kinds" are two tables.
TEST_F(CreateReportWizardTest, AQueryTypedAgainInOtherLettersIsTheOneTheReportRuns) {
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  // Needs a server that tells table names apart by case. Where lower_case_table_names is set to 1
  // or 2, the second CREATE TABLE fails because the table exists, and the test ends here.
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE kinds (name VARCHAR(20)); INSERT INTO kinds VALUES "
                            "('small letters'); CREATE TABLE Kinds (name VARCHAR(20)); INSERT "
                            "INTO Kinds VALUES ('capital letter')")),
            "");
  TReport printed;
  // The second text differs from the first in one capital. A comparison that ignores case would
  // take it for unchanged and leave the first query in the report, which would then print "small
  // letters".
  ASSERT_NO_FATAL_FAILURE(
      StoreWithMasterQueries({"SELECT name FROM kinds", "SELECT name FROM Kinds"}, printed));
  ASSERT_TRUE(printed.PrepareReport()) << S(printed.Error());
  printed.ExportToPdf(Dir.filePath("kinds.pdf"));
  const QString text = PdfText(Dir.filePath("kinds.pdf"));
  EXPECT_TRUE(text.contains("capital letter")) << S(text);
  EXPECT_FALSE(text.contains("small letters")) << S(text);
}

// Choosing a field for the group header puts that field in front of the query's sort keys. By id
// the kinds come as tea, cocoa, tea, cocoa, which would start four groups; by kind and then id the
// rows are 2, 4, 1, 3, and each kind has one heading.
TEST_F(CreateReportWizardTest, AGroupHeaderChosenInItsDialogPrintsEachGroupBeforeItsRows) {
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE goods (id INT PRIMARY KEY, kind VARCHAR(20), name "
                            "VARCHAR(40)); INSERT INTO goods VALUES (1, 'tea', 'green'), "
                            "(2, 'cocoa', 'dark'), (3, 'tea', 'black'), (4, 'cocoa', 'milk')")),
            "");
  auto previous = CreateReportQueryHook();
  struct Restore {
    std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
    ~Restore() { CreateReportQueryHook() = Hook; }
  } restore{previous};
  CreateReportQueryHook() = [&](TManagerDatabase *, QString &text, QWidget *) {
    text = QStringLiteral("SELECT kind, name FROM goods\nORDER BY id");
    return true;
  };
  TfmMyCreateReport *w = Open();
  w->aNext()->trigger();
  w->aMoveAllToReportExecute();
  // Makes the row with this code current, because aEditExecute() works on the current row. It
  // returns false when the report has no such band, and then the ASSERT stops the test.
  auto focus = [&](int code) {
    for (QTreeWidgetItemIterator it(w->tlReports()); *it; ++it)
      if ((*it)->data(0, Qt::UserRole + 1).toInt() == code) {
        w->tlReports()->setCurrentItem(*it);
        return true;
      }
    return false;
  };
  ASSERT_TRUE(focus(bkMasterData));
  w->aEditExecute();
  // the group header joins the report and takes the first field offered
  int added = -1;
  for (int i = 0; i < w->tlBands()->topLevelItemCount(); ++i)
    if (w->tlBands()->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() == bkGroupHeader)
      added = i;
  ASSERT_GE(added, 0);
  w->tlBands()->setCurrentItem(w->tlBands()->topLevelItem(added));
  w->aMoveToReportExecute();
  ASSERT_TRUE(focus(bkGroupHeader));
  QStringList offered;
  bool pictured = false;
  // Takes over the dialog that asks for the group's field, known by its object name; other dialogs
  // go on to the usual answers. accept() is queued, because the dialog's own loop has not started
  // when this is called.
  Dialogs.Special = [&](QDialog *dialog) {
    if (dialog->objectName() != QLatin1String("dlgGroupCondition"))
      return false;
    auto *combo = dialog->findChild<QComboBox *>("cbCondition");
    for (int i = 0; i < combo->count(); ++i)
      offered << combo->itemText(i);
    combo->setCurrentIndex(0);
    dialog->show();
    pictured = tessaly::test::SaveScreenshots(dialog, "create-report-group-condition");
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
    return true;
  };
  w->aEditExecute();
  // The function holds offered and pictured by reference, so it is taken away before these go out
  // of scope.
  Dialogs.Special = {};
  EXPECT_TRUE(pictured);
  TReport *report = w->frxReport();
  const auto queries = report->findChildren<TfrxZMyQuery *>();
  ASSERT_EQ(queries.size(), 1);
  const QString q = queries[0]->Name();
  EXPECT_EQ(offered, QStringList({"[" + q + ".\"kind\"]", "[" + q + ".\"name\"]"}));
  // The typed line break stays where it was, and just the ORDER BY changes: the chosen field goes
  // in front in backquotes and the user's own key follows it, so the rows inside a group keep the
  // order that was asked for.
  EXPECT_EQ(S(queries[0]->SQL()), "SELECT kind, name FROM goods\nORDER BY `kind`, id");
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));

  ASSERT_TRUE(report->PrepareReport()) << S(report->Error());
  report->ExportToPdf(Dir.filePath("groups.pdf"));
  QStringList printed;
  for (const QString &line : PdfText(Dir.filePath("groups.pdf")).split(u'\n'))
    if (!line.simplified().isEmpty())
      printed << line.simplified();
  // each kind once, above its rows
  const QString text = printed.join("|");
  // indexOf() and count() on a list compare whole entries, so "cocoa" finds the heading and not
  // the row "cocoa dark". This is why the lines are simplified first: blanks at the ends or
  // doubled ones would hide a match.
  const int cocoa = printed.indexOf("cocoa");
  const int tea = printed.indexOf("tea");
  ASSERT_GE(cocoa, 0) << S(text);
  ASSERT_GT(tea, cocoa) << S(text);
  EXPECT_EQ(printed.count("tea"), 1) << S(text);
  for (const char *row : {"cocoa dark", "cocoa milk"}) {
    const int at = printed.indexOf(row);
    EXPECT_GT(at, cocoa) << row << ": " << S(text);
    EXPECT_LT(at, tea) << row << ": " << S(text);
  }
  for (const char *row : {"tea green", "tea black"})
    EXPECT_GT(printed.indexOf(row), tea) << row << ": " << S(text);
}

// The rewriting of the query has to find the ORDER BY of the outer statement and cope with what
// may follow it. Each case gives a text as typed and the exact text expected after the group's
// field is chosen, and then runs the result, so that a text which looks right but does not parse
// fails too.
TEST_F(CreateReportWizardTest, AGroupHeaderOrdersTheMastersRowsWhateverShapeItsQueryHas) {
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE goods (id INT PRIMARY KEY, kind VARCHAR(20), name "
                            "VARCHAR(40)); INSERT INTO goods VALUES (1, 'tea', 'green'), "
                            "(2, 'cocoa', 'dark'), (3, 'tea', 'black'), (4, 'cocoa', 'milk')")),
            "");
  // Grouped shows the rules: a semicolon or blanks at the end are dropped, and LIMIT stays behind
  // the sort keys. ORDER BY starts on a new line, because after "-- order by name" it would
  // otherwise be part of the comment; for the same reason "name -- by name" keeps its line break
  // before LIMIT. Order words inside brackets, a quoted text or a comment do not count as the
  // query's own.
  struct Case {
    const char *Name;
    QString Typed;
    QString Grouped;
  } cases[] = {
      {"one line", "SELECT kind, name FROM goods ORDER BY id",
       "SELECT kind, name FROM goods\nORDER BY `kind`, id"},
      {"the query builder's layout",
       "SELECT\r\n  kind,\r\n  name\r\nFROM\r\n  goods\r\nORDER BY\r\n  id DESC\r\n",
       "SELECT\r\n  kind,\r\n  name\r\nFROM\r\n  goods\nORDER BY `kind`, id DESC"},
      {"a limit and a semicolon", "select kind, name from goods order by id limit 4;",
       "select kind, name from goods\nORDER BY `kind`, id\nlimit 4"},
      {"keys ending in a comment, then a limit",
       "SELECT kind, name FROM goods ORDER BY name -- by name\nLIMIT 4",
       "SELECT kind, name FROM goods\nORDER BY `kind`, name -- by name\nLIMIT 4"},
      {"a limit without an order", "SELECT kind, name FROM goods LIMIT 4",
       "SELECT kind, name FROM goods\nORDER BY `kind` LIMIT 4"},
      {"no order of its own", "SELECT kind, name FROM goods",
       "SELECT kind, name FROM goods\nORDER BY `kind`"},
      {"order words in a subquery, a text and a comment",
       "SELECT kind, name FROM (SELECT * FROM goods ORDER BY id) g\n"
       "WHERE name <> 'order by' -- order by name",
       "SELECT kind, name FROM (SELECT * FROM goods ORDER BY id) g\n"
       "WHERE name <> 'order by' -- order by name\nORDER BY `kind`"},
  };
  auto previous = CreateReportQueryHook();
  struct Restore {
    std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
    ~Restore() { CreateReportQueryHook() = Hook; }
  } restore{previous};
  for (const Case &c : cases) {
    // Set again in each round because it refers to that round's case. The guard above puts the
    // first hook back once, after the last round.
    CreateReportQueryHook() = [&](TManagerDatabase *, QString &text, QWidget *) {
      text = c.Typed;
      return true;
    };
    TfmMyCreateReport *w = Open();
    w->aNext()->trigger();
    w->aMoveAllToReportExecute();
    auto focus = [&](int code) {
      for (QTreeWidgetItemIterator it(w->tlReports()); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toInt() == code) {
          w->tlReports()->setCurrentItem(*it);
          return true;
        }
      return false;
    };
    ASSERT_TRUE(focus(bkMasterData)) << c.Name;
    w->aEditExecute();
    // The group header is looked up in the list of available bands after the master band has its
    // query, and the row found becomes the current one that the next call adds.
    for (int i = 0; i < w->tlBands()->topLevelItemCount(); ++i)
      if (w->tlBands()->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() == bkGroupHeader)
        w->tlBands()->setCurrentItem(w->tlBands()->topLevelItem(i));
    w->aMoveToReportExecute();
    ASSERT_TRUE(focus(bkGroupHeader)) << c.Name;
    Dialogs.Special = [&](QDialog *dialog) {
      if (dialog->objectName() != QLatin1String("dlgGroupCondition"))
        return false;
      dialog->findChild<QComboBox *>("cbCondition")->setCurrentIndex(0);
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
      return true;
    };
    w->aEditExecute();
    Dialogs.Special = {};
    TReport *report = w->frxReport();
    const auto queries = report->findChildren<TfrxZMyQuery *>();
    ASSERT_EQ(queries.size(), 1) << c.Name;
    EXPECT_EQ(S(queries[0]->SQL()), S(c.Grouped)) << c.Name;
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << c.Name << ": " << S(Dialogs.Shown.join("|"));
    // The rounds share the record of boxes, so it is emptied here; otherwise one box would make
    // all later cases fail as well.
    Dialogs.Shown.clear();
    // the grouped query runs: every kind heads its rows once
    ASSERT_TRUE(report->PrepareReport()) << c.Name << ": " << S(report->Error());
    report->ExportToPdf(Dir.filePath("groups.pdf"));
    QStringList printed;
    for (const QString &line : PdfText(Dir.filePath("groups.pdf")).split(u'\n'))
      if (!line.simplified().isEmpty())
        printed << line.simplified();
    // The same checks serve all the cases, because each query yields all four rows: the limit of 4
    // cuts nothing off, and no name equals 'order by'.
    const int cocoa = printed.indexOf("cocoa");
    const int tea = printed.indexOf("tea");
    EXPECT_GE(cocoa, 0) << c.Name << ": " << S(printed.join("|"));
    EXPECT_GT(tea, cocoa) << c.Name << ": " << S(printed.join("|"));
    EXPECT_EQ(printed.count("tea"), 1) << c.Name << ": " << S(printed.join("|"));
    // inside a group the rows keep the order the query asked for
    if (c.Typed.contains(QLatin1String("id DESC"))) {
      // With id descending, black (3) comes before green (1) and milk (4) before dark (2), the
      // opposite of the plain order. This shows that DESC stayed with the key it was typed for.
      EXPECT_LT(printed.indexOf("tea black"), printed.indexOf("tea green"))
          << c.Name << ": " << S(printed.join("|"));
      EXPECT_LT(printed.indexOf("cocoa milk"), printed.indexOf("cocoa dark"))
          << c.Name << ": " << S(printed.join("|"));
    }
  }
}

// The first step clicks nothing and checks the state the wizard opens in. The two others click a
// button and expect the picture and its hint to follow, so going back to Portrait is covered too.
TEST_F(CreateReportWizardTest, TheOrientationShowsAPictureOfTheSheet) {
  TfmMyCreateReport *w = Open();
  auto *picture = w->findChild<QLabel *>(QStringLiteral("imOrientation"));
  ASSERT_NE(picture, nullptr);
  // a sheet standing upright, then lying on its side when Landscape is clicked
  struct {
    QRadioButton *Button;
    bool Wide;
    const char *Tip;
  } steps[] = {{nullptr, false, "Portrait"},
               {w->rbLandscape(), true, "Landscape"},
               {w->rbPortrait(), false, "Portrait"}};
  for (const auto &st : steps) {
    // A radio button reacts on its mark and its text, not over its whole width. The click
    // therefore goes 8 pixels from the left edge, at half height, instead of into the middle,
    // which may be empty.
    if (st.Button)
      QTest::mouseClick(st.Button, Qt::LeftButton, {}, QPoint(8, st.Button->height() / 2));
    const QPixmap sheet = picture->pixmap();
    ASSERT_FALSE(sheet.isNull()) << st.Tip;
    EXPECT_EQ(sheet.width() > sheet.height(), st.Wide) << st.Tip;
    // A label shows either a text or a picture, so a text here would mean that the picture has
    // been replaced.
    EXPECT_TRUE(picture->text().isEmpty()) << st.Tip;
    EXPECT_EQ(S(picture->toolTip()), st.Tip);
    // something is drawn on the transparent ground
    const QImage image = sheet.toImage();
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0) << st.Tip;
  }
}

// The buttons have no text, so the picture and the hint are all that tells them apart. The test
// asks for both, for pictures that differ from one another, and for a click that still reaches the
// action.
TEST_F(CreateReportWizardTest, TheBandButtonsShowPicturesAndHints) {
  TfmMyCreateReport *w = Open();
  w->show();
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBands());
  struct {
    const char *Name, *Hint;
  } buttons[] = {{"bSelect", "Add to Report"},
                 {"bSelectAll", "Add all to Report"},
                 {"bRemove", "Remove from Report"},
                 {"bRemoveAll", "Remove all from Report"},
                 {"bEdit", "Edit band in Query Builder"}};
  QList<QImage> pictures;
  for (const auto &b : buttons) {
    auto *button = w->findChild<QPushButton *>(QLatin1String(b.Name));
    ASSERT_NE(button, nullptr) << b.Name;
    EXPECT_TRUE(button->text().isEmpty()) << b.Name << ": " << S(button->text());
    EXPECT_EQ(S(button->toolTip()), b.Hint) << b.Name;
    const QImage image = button->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(image.isNull()) << b.Name;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        drawn += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 10) << b.Name;
    // Compared with the pictures gathered so far, which covers each pair once: five buttons give 0
    // + 1 + 2 + 3 + 4 = 10 comparisons.
    for (const QImage &other : pictures)
      EXPECT_NE(other, image) << b.Name << " looks like another button";
    pictures << image;
  }
  // a picture-only button still does its work
  QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bSelectAll")), Qt::LeftButton);
  EXPECT_GT(w->tlReports()->topLevelItemCount(), 0);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "create-report-bands-buttons"));
}

// The style page shows a picture of each style on its buttons, and the
// buttons fill the page: no empty band is left below them.
TEST_F(CreateReportWizardTest, TheStyleButtonsShowPicturesAndFillThePage) {
  TfmMyCreateReport *w = Open();
  w->show();
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBands());
  QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bSelectAll")), Qt::LeftButton);
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsReportDesign());
  // Lets the layout place the buttons on the page just opened; the positions read below would
  // otherwise be those from before it was shown.
  QCoreApplication::processEvents();
  const char *names[] = {"bbSimple", "bbVertLines", "bbHorLines", "bbGrid", "bbFrame", "bbStrip"};
  QList<QImage> pictures;
  int bottom = 0;
  for (const char *name : names) {
    auto *button = w->tsReportDesign()->findChild<QToolButton *>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    const QImage image = button->icon().pixmap(button->iconSize()).toImage();
    ASSERT_FALSE(image.isNull()) << name;
    for (const QImage &other : pictures)
      EXPECT_NE(other, image) << name << " looks like another style";
    pictures << image;
    EXPECT_FALSE(button->text().isEmpty()) << name;
    // Keeps the lowest edge of the six buttons, whatever rows they stand in. geometry() counts
    // from the button's parent, so the comparison with the page holds as long as the buttons lie
    // directly on it.
    bottom = std::max(bottom, button->geometry().bottom());
  }
  // Both values are the last pixel row inside their rectangle, so the difference is the number of
  // free rows. With the page ending at 399 and the lowest button at 388 it is 11, which passes; 13
  // would not.
  const int page = w->tsReportDesign()->contentsRect().bottom();
  // the page's own margin, no more
  EXPECT_LE(page - bottom, 12) << "empty band of " << page - bottom << " px below the buttons";
  // a picture button still chooses its style
  QTest::mouseClick(w->tsReportDesign()->findChild<QToolButton *>(QStringLiteral("bbGrid")),
                    Qt::LeftButton);
  EXPECT_TRUE(w->findChild<QAction *>(QStringLiteral("aGrid"))->isChecked());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "create-report-3-style"));
}

// A band in the report list has one of three states: no query given yet, a query given, and a
// query given and then cleared. The third has a picture of its own, so clearing a query does not
// lead back to the first state.
TEST_F(CreateReportWizardTest, AReportBandShowsWhetherItHasAQueryByItsPicture) {
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE goods (id INT PRIMARY KEY, name VARCHAR(40))")), "");
  auto previous = CreateReportQueryHook();
  struct Restore {
    std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
    ~Restore() { CreateReportQueryHook() = Hook; }
  } restore{previous};
  QString answer;
  CreateReportQueryHook() = [&](TManagerDatabase *, QString &text, QWidget *) {
    text = answer;
    return true;
  };
  ImportFile.clear();
  TfmMyCreateReport *w = Open();
  w->show();
  // A file report needs no report table, so Next leads to the bands without a question.
  w->rbSaveFile()->click();
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBands());
  QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bSelectAll")), Qt::LeftButton);
  // The row is looked up anew after each edit instead of being kept, so the test does not rely on
  // the list leaving its items in place.
  auto master = [&]() -> QTreeWidgetItem * {
    for (QTreeWidgetItemIterator it(w->tlReports()); *it; ++it)
      if ((*it)->data(0, Qt::UserRole + 1).toInt() == bkMasterData)
        return *it;
    return nullptr;
  };
  // the user double-clicks the band to give or clear its query
  auto doubleClick = [&](QTreeWidgetItem *item) {
    // visualItemRect() is given in the coordinates of the viewport, and the viewport is also the
    // widget that receives the mouse in an item view. Events sent to the tree itself would miss
    // the row.
    const QRect at = w->tlReports()->visualItemRect(item);
    QTest::mouseClick(w->tlReports()->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(w->tlReports()->viewport(), Qt::LeftButton, {}, at.center());
  };
  const QImage given = SharedMenuImages()->Pixmap(21).toImage();
  const QImage cleared = SharedMenuImages()->Pixmap(160).toImage();
  ASSERT_FALSE(given.isNull());
  ASSERT_FALSE(cleared.isNull());
  // If the two pictures were equal, the second and third steps could not be told apart and the
  // checks below would prove nothing.
  ASSERT_NE(given, cleared);
  const QImage band = Argb(dmImages()->ilBands()->Pixmap(bkMasterData, QSize(16, 16)).toImage());
  ASSERT_GT(Drawn(band), 10);
  struct {
    QString Sql;
    QImage Picture;
  } steps[] = {{QString(), QImage()},
               {QStringLiteral("SELECT id, name FROM goods"), given},
               {QString(), cleared}};
  for (const auto &step : steps) {
    QTreeWidgetItem *item = master();
    ASSERT_NE(item, nullptr);
    // False just for the first step, where both the text and the picture are empty: there the band
    // is looked at before any edit. The last step has an empty text too, but its picture makes it
    // run and clear the query.
    if (!step.Sql.isEmpty() || !step.Picture.isNull()) {
      answer = step.Sql;
      doubleClick(item);
      item = master();
      ASSERT_NE(item, nullptr);
    }
    EXPECT_EQ(S(item->text(0)), "Master_data") << S(step.Sql);
    // the state's picture, then the band's own
    const QImage shown = Argb(item->icon(0).pixmap(ReportBandIconSize()).toImage());
    ASSERT_EQ(shown.size(), ReportBandIconSize());
    // The icon is wider than one picture: the 16 pixels at its left are for the state and the 16
    // at its right for the band. The state's part stays transparent while no query has been given,
    // so the band's picture keeps its place.
    const QImage state = shown.copy(0, 0, 16, 16);
    if (step.Picture.isNull()) {
      EXPECT_EQ(Drawn(state), 0) << S(step.Sql);
    } else {
      EXPECT_EQ(state, Argb(step.Picture)) << S(step.Sql);
    }
    EXPECT_EQ(shown.copy(shown.width() - 16, 0, 16, 16), band) << S(step.Sql);
    // The hint goes with the state's picture: both are there or neither is.
    EXPECT_EQ(item->toolTip(0).isEmpty(), step.Picture.isNull()) << S(step.Sql);
    if (step.Picture == given) {
      EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "create-report-band-with-query"));
    }
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "create-report-band-query-cleared"));
}

// Totals are typed into the report's designer as a user would type them, and the printed lines are
// compared with the server's own sums. Cocoa has 2.10 + 1.15 + 0.05 = 3.30. Tea has 3.50 + 4.25 =
// 7.75, and its row without a price still counts as the third row.
TEST_F(CreateReportWizardTest, TotalsTypedIntoTheGroupFooterAndTheSummaryAddUpTheirRows) {
  ASSERT_EQ(
      S(Scratch->Exec("CREATE TABLE goods (id INT PRIMARY KEY, kind VARCHAR(20), name VARCHAR(40), "
                      "price DECIMAL(10,2)); INSERT INTO goods VALUES (1, 'tea', 'green', 3.50), "
                      "(2, 'cocoa', 'dark', 2.10), (3, 'tea', 'black', 4.25), (4, 'cocoa', 'milk', "
                      "1.15), (5, 'cocoa', 'white', 0.05), (6, 'tea', 'mint', NULL)")),
      "");
  auto previous = CreateReportQueryHook();
  struct Restore {
    std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
    ~Restore() { CreateReportQueryHook() = Hook; }
  } restore{previous};
  CreateReportQueryHook() = [&](TManagerDatabase *, QString &text, QWidget *) {
    text = QStringLiteral("SELECT kind, name, price FROM goods ORDER BY id");
    return true;
  };
  TfmMyCreateReport *w = Open();
  w->aNext()->trigger();
  auto add = [&](int code) {
    for (int i = 0; i < w->tlBands()->topLevelItemCount(); ++i)
      if (w->tlBands()->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() == code) {
        w->tlBands()->setCurrentItem(w->tlBands()->topLevelItem(i));
        w->aMoveToReportExecute();
        return true;
      }
    return false;
  };
  auto focus = [&](int code) {
    for (QTreeWidgetItemIterator it(w->tlReports()); *it; ++it)
      if ((*it)->data(0, Qt::UserRole + 1).toInt() == code) {
        w->tlReports()->setCurrentItem(*it);
        return true;
      }
    return false;
  };
  ASSERT_TRUE(add(bkMasterData));
  ASSERT_TRUE(focus(bkMasterData));
  // The query comes before the group header, since the dialog for the group offers the fields of
  // the master band's query.
  w->aEditExecute();
  for (int code : {bkGroupHeader, bkGroupFooter, bkReportSummary})
    ASSERT_TRUE(add(code)) << code;
  ASSERT_TRUE(focus(bkGroupHeader));
  Dialogs.Special = [&](QDialog *dialog) {
    if (dialog->objectName() != QLatin1String("dlgGroupCondition"))
      return false;
    dialog->findChild<QComboBox *>("cbCondition")->setCurrentIndex(0);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
    return true;
  };
  w->aEditExecute();
  Dialogs.Special = {};
  TReport *report = w->frxReport();
  const auto queries = report->findChildren<TfrxZMyQuery *>();
  ASSERT_EQ(queries.size(), 1);
  const QString q = queries[0]->Name();

  // in the report's designer the user picks a band, adds a text to it and
  // types the text into the property list
  TReportDesigner designer;
  designer.SetReport(report);
  designer.show();
  auto *objects = designer.findChild<QTreeWidget *>(QStringLiteral("tvObjects"));
  auto *properties = designer.findChild<QTableWidget *>(QStringLiteral("tbProperties"));
  ASSERT_NE(objects, nullptr);
  ASSERT_NE(properties, nullptr);
  QAction *addText = nullptr;
  for (QAction *a : designer.EditMenu()->actions())
    if (a->text() == QLatin1String("Add text"))
      addText = a;
  ASSERT_NE(addText, nullptr);
  // Setting the text of the cell reports a change just as typing into it does, so the value takes
  // the designer's normal way to the selected object. It returns false when that object has no
  // such property in the list.
  auto type = [&](const QString &property, const QString &value) {
    for (int row = 0; row < properties->rowCount(); ++row)
      if (properties->item(row, 0) && properties->item(row, 0)->text() == property) {
        properties->item(row, 1)->setText(value);
        return true;
      }
    return false;
  };
  // Selects the band of this kind in the object tree, adds a text to it and fills in the text's
  // properties. Adding selects the new text, which is why type() then reaches it. A failed ASSERT
  // leaves the lambda but not the test.
  auto addTotal = [&](TReportBandKind kind, const QString &text) {
    TReportBand *band = nullptr;
    for (QTreeWidgetItemIterator it(objects); *it; ++it) {
      auto *b = qobject_cast<TReportBand *>((*it)->data(0, Qt::UserRole).value<QObject *>());
      if (b && b->Kind() == kind) {
        objects->setCurrentItem(*it);
        band = b;
      }
    }
    ASSERT_NE(band, nullptr) << kind;
    ASSERT_EQ(designer.Selected(), band);
    addText->trigger();
    auto *memo = qobject_cast<TReportMemoView *>(designer.Selected());
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->parent(), band);
    ASSERT_TRUE(type(QStringLiteral("Width"), QStringLiteral("500")));
    ASSERT_TRUE(type(QStringLiteral("Text"), text));
    EXPECT_EQ(S(memo->Text()), S(text));
  };
  const QString price = "<" + q + ".\"price\">";
  TReportBand *master = nullptr;
  for (TReportBand *b : report->findChildren<TReportBand *>())
    if (b->Kind() == bkMasterData)
      master = b;
  ASSERT_NE(master, nullptr);
  // In the group footer the totals name no band and cover the rows of their group. In the summary
  // COUNT and SUM name the master band, while MIN, MAX and AVG are written without one, so both
  // forms are checked over the whole report.
  addTotal(bkGroupFooter, "[COUNT()] rows, [SUM(" + price + ")] in all");
  addTotal(bkReportSummary, "[COUNT(" + master->Name() + ")] rows, [SUM(" + price + ", " +
                                master->Name() + ")] in all, from [MIN(" + price + ")] to [MAX(" +
                                price + ")], [AVG(" + price + ")] on average");
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&designer, "report-designer-totals"));

  ASSERT_TRUE(report->PrepareReport()) << S(report->Error());
  QStringList printed;
  for (const TPreparedPage &page : report->PreparedPages())
    for (const TPreparedObject &o : page.Objects)
      if (o.Text.contains(QLatin1String(" rows, ")))
        printed << o.Text;
  // the numbers the server gives for the same groups
  QStringList expected;
  for (const QString &line :
       Client(Sandbox, Scratch->Name(),
              "SELECT COUNT(*), SUM(price) FROM goods GROUP BY kind ORDER BY kind")
           .split(u'\n')) {
    const QStringList v = line.split(u'\t');
    // The server's line "3", tab, "3.30" becomes "3 rows, 3.30 in all". ORDER BY kind gives the
    // groups in the order in which the report prints them.
    expected << v.value(0) + " rows, " + v.value(1) + " in all";
  }
  const QStringList all = Client(Sandbox, Scratch->Name(),
                                 "SELECT COUNT(*), SUM(price), MIN(price), MAX(price), "
                                 "AVG(price) FROM goods")
                              .split(u'\t');
  ASSERT_EQ(all.size(), 5);
  // The server writes the average with more decimals, 2.210000, and going through a number makes
  // it 2.21 as the report prints it. It is 11.05 / 5 and not 11.05 / 6, since AVG leaves out the
  // missing price.
  expected << all[0] + " rows, " + all[1] + " in all, from " + all[2] + " to " + all[3] + ", " +
                  QString::number(all[4].toDouble()) + " on average";
  EXPECT_EQ(printed, expected);
  // The expected texts come from the server, so they are also fixed once as plain text; otherwise
  // a wrong table or query could make both sides agree on wrong numbers.
  EXPECT_EQ(S(expected.join("|")), "3 rows, 3.30 in all|3 rows, 7.75 in all|6 rows, 11.05 in "
                                   "all, from 0.05 to 4.25, 2.21 on average");

  // a total that names no data band of the page is refused with its reason
  ASSERT_TRUE(type(QStringLiteral("Text"), QStringLiteral("[COUNT(NoSuchBand)]")));
  EXPECT_FALSE(report->PrepareReport());
  EXPECT_TRUE(report->Error().contains(QLatin1String("NoSuchBand"))) << S(report->Error());
}

// 120 rows go into two columns. The test looks at the prepared objects for overlaps and for values
// past the sheet's right edge, and then at the PDF for rows that were lost.
TEST_F(CreateReportWizardTest, TwoColumnsPrintEveryFieldOfEachRowInsideItsColumn) {
  QByteArray stored;
  TwoColumnNotes(false, stored);
  ASSERT_FALSE(stored.isEmpty());
  TReport printed;
  printed.LoadFromXml(stored);
  ASSERT_TRUE(printed.PrepareReport()) << S(printed.Error());
  ASSERT_EQ(printed.PreparedPages().value(0).Objects.isEmpty(), false);
  // no value covers another, and every one is on its sheet
  int covering = 0, outside = 0;
  for (const TPreparedPage &page : printed.PreparedPages()) {
    const double width = page.SizePixels().width();
    for (int i = 0; i < page.Objects.size(); ++i) {
      const TPreparedObject &a = page.Objects[i];
      // The comparison adds 0 or 1. The hundredth of a pixel allows for rounding when positions
      // are computed, so a value that ends exactly at the edge is not counted.
      outside += a.Rect.right() > width + 0.01;
      // Starting at i + 1 compares each pair once and no object with itself. Rectangles that
      // merely touch do not intersect, so neighbouring fields may share an edge.
      for (int j = i + 1; j < page.Objects.size(); ++j)
        covering += a.Rect.intersects(page.Objects[j].Rect);
    }
  }
  EXPECT_EQ(covering, 0);
  EXPECT_EQ(outside, 0);
  printed.ExportToPdf(Dir.filePath("notes.pdf"));
  const QString text = PdfText(Dir.filePath("notes.pdf"));
  int missing = 0;
  for (int row = 1; row <= 120; ++row)
    missing += !text.contains(QRegularExpression(QStringLiteral("\\brow %1\\b").arg(row)));
  EXPECT_EQ(missing, 0) << S(text);
}

// A master header over rows in columns heads every column: each field's
// caption stands over that field in the first and in the second column.
TEST_F(CreateReportWizardTest, TheMasterHeaderHeadsEveryColumn) {
  QByteArray stored;
  TwoColumnNotes(true, stored);
  ASSERT_FALSE(stored.isEmpty());
  TReport printed;
  printed.LoadFromXml(stored);
  ASSERT_TRUE(printed.PrepareReport()) << S(printed.Error());
  ASSERT_GT(printed.PreparedPageCount(), 0);
  // The kinds of text are told apart by their form: digits alone are an id, and "row" with a
  // number is a note. Another text made of digits alone on the page would count as an id and add a
  // place to the set.
  static const QRegularExpression id(QStringLiteral("^\\d+$")), note(QStringLiteral("^row \\d+$"));
  {
    // the places of the captions and of the values on the first page, by field
    QMap<QString, QSet<int>> captions, values;
    for (const TPreparedObject &o : printed.PreparedPages()[0].Objects) {
      // Rounded to whole pixels, so that places differing by a fraction fall together in the set.
      // The rows of one column then leave one place for a field, and two columns leave two.
      const int left = qRound(o.Rect.left());
      if (o.Text == QLatin1String("id") || o.Text == QLatin1String("note"))
        captions[o.Text] << left;
      else if (id.match(o.Text).hasMatch())
        values[QStringLiteral("id")] << left;
      else if (note.match(o.Text).hasMatch())
        values[QStringLiteral("note")] << left;
    }
    for (const QString &field : {QStringLiteral("id"), QStringLiteral("note")}) {
      EXPECT_EQ(values[field].size(), 2) << S(field);
      EXPECT_EQ(captions[field], values[field]) << S(field);
    }
  }
  TReportPreview preview;
  preview.resize(900, 600);
  preview.SetReport(&printed);
  tessaly::test::SaveScreenshots(&preview, QStringLiteral("create-report-columns-header"));
}

// Editing a band's query learns its fields without its rows: the report's
// own session is sent none of them, whatever shape the text has, and the
// query keeps the text as the user wrote it.
TEST_F(CreateReportWizardTest, TheFieldsOfABandsQueryAreLearnedWithoutItsRows) {
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  // Apart from SHOW COLUMNS, each query below would return at least 1000 rows if it ran as typed:
  // even the one with LIMIT 1000 OFFSET 3000 finds its thousand among 5000. A limit of 10 on the
  // rows sent therefore separates the two ways clearly.
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE big (id INT PRIMARY KEY, note VARCHAR(20)); INSERT INTO "
                            "big SELECT seq, CONCAT('row ', seq) FROM seq_1_to_5000; CREATE TABLE "
                            "tags (id INT PRIMARY KEY, tag VARCHAR(10)); INSERT INTO tags SELECT "
                            "seq, 'x' FROM seq_1_to_5000")),
            "");
  // The shapes are those where a limit simply added at the end would go wrong: it would fall into
  // a closing comment, stand behind a semicolon or meet a LIMIT already there. The join has two
  // columns named id, and the second is expected as id_1.
  struct {
    QString Sql;
    QStringList Fields;
  } cases[] = {
      {"SELECT id, note FROM big ORDER BY note DESC", {"id", "note"}},
      {"SELECT note, id FROM big ORDER BY id LIMIT 4000", {"note", "id"}},
      {"SELECT id FROM big UNION ALL SELECT id FROM tags", {"id"}},
      {"SELECT note AS `label` FROM big;  -- every row\n", {"label"}},
      {"SELECT id, note FROM big # the notes", {"id", "note"}},
      {"/* both */ SELECT big.id, tags.id, tag FROM big JOIN tags ON tags.id = big.id ;",
       {"id", "id_1", "tag"}},
      {"(SELECT id, note FROM big) ORDER BY 2 LIMIT 1000 OFFSET 3000", {"id", "note"}},
      // no SELECT: it runs as it stands
      {"SHOW COLUMNS FROM big", {"Field", "Type", "Null", "Key", "Default", "Extra"}},
  };
  auto previous = CreateReportQueryHook();
  struct Restore {
    std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
    ~Restore() { CreateReportQueryHook() = Hook; }
  } restore{previous};
  QString answer;
  CreateReportQueryHook() = [&](TManagerDatabase *, QString &text, QWidget *) {
    text = answer;
    return true;
  };
  TfmMyCreateReport *w = Open();
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBands()) << S(Dialogs.Shown.join("|"));
  w->aMoveAllToReport()->trigger();
  for (QTreeWidgetItemIterator it(w->tlReports()); *it; ++it)
    if ((*it)->data(0, Qt::UserRole + 1).toInt() == bkMasterData)
      w->tlReports()->setCurrentItem(*it);
  // the rows the server has sent over the report's session so far
  auto rowsSent = [&]() -> qlonglong {
    const auto databases = w->frxReport()->findChildren<TfrxZMyDatabase *>();
    if (databases.isEmpty())
      return 0;
    TZMySqlQuery status;
    status.SetDatabase(databases[0]->Database());
    status.SetTransaction(databases[0]->Transaction());
    status.SetSql(QStringLiteral("SHOW SESSION STATUS LIKE 'Rows_sent'"));
    status.Open();
    return status.FieldByName(QStringLiteral("Value"))->AsString().toLongLong();
  };
  for (const auto &c : cases) {
    const qlonglong before = rowsSent();
    answer = c.Sql;
    w->UpdateBandActions();
    ASSERT_TRUE(w->aEdit()->isEnabled()) << S(c.Sql);
    w->aEdit()->trigger();
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(c.Sql) << ": " << S(Dialogs.Shown.join("|"));
    Dialogs.Shown.clear();
    const auto queries = w->frxReport()->findChildren<TfrxZMyQuery *>();
    ASSERT_EQ(queries.size(), 1);
    // The query object must hold the text exactly as typed, closing comment and line break
    // included, whatever was sent to the server to learn the fields.
    EXPECT_EQ(S(queries[0]->SQL()), S(c.Sql));
    QStringList fields;
    // Takes the field out of a text such as [Query."id"], which gives id. A text of another form
    // gives an empty string and so fails the comparison. As the whole list is compared, texts left
    // from the query before would fail it too.
    static const QRegularExpression field(QStringLiteral("^\\[[^.]+\\.\"(.*)\"\\]$"));
    for (TReportMemoView *memo : w->frxReport()->findChildren<TReportMemoView *>())
      if (memo->TagStr().startsWith(QLatin1String("5")))
        fields << field.match(memo->Text()).captured(1);
    EXPECT_EQ(fields, c.Fields) << S(c.Sql);
    // the one row of the counter's own answer, no row of the query's
    EXPECT_LT(rowsSent() - before, 10) << S(c.Sql);
  }
}

// Each band of the available list shows its picture while it may be added
// and none while it may not; a band added keeps its picture in the report
// list. Every kind of band has a picture of its own.
TEST_F(CreateReportWizardTest, TheBandListsShowThePictureOfEachBand) {
  TfmMyCreateReport *w = Open();
  w->show();
  w->rbSaveFile()->click();
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBands());
  auto pictureOf = [](QTreeWidgetItem *item, QSize size) {
    return Argb(item->icon(0).pixmap(size).toImage());
  };
  // The pictures seen so far, by band code. A band that can no longer be added shows none, but its
  // picture stays here from an earlier look, for the comparison with the report list at the end.
  QMap<int, QImage> pictures;
  auto checkAvailable = [&](const char *when) {
    for (int i = 0; i < w->tlBands()->topLevelItemCount(); ++i) {
      QTreeWidgetItem *item = w->tlBands()->topLevelItem(i);
      const int code = item->data(0, Qt::UserRole + 1).toInt();
      const bool addable = item->flags().testFlag(Qt::ItemIsSelectable);
      const QImage shown = pictureOf(item, QSize(16, 16));
      if (!addable) {
        EXPECT_EQ(Drawn(shown), 0) << when << ": " << S(item->text(0));
        continue;
      }
      EXPECT_GT(Drawn(shown), 10) << when << ": " << S(item->text(0));
      pictures.insert(code, shown);
    }
  };
  checkAvailable("at first");
  // The bands that can be added to an empty report. keys() comes sorted by code, so the order of
  // the rows in the list does not matter here.
  EXPECT_EQ(pictures.keys(), QList<int>({0, 1, 2, 3, 5}));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "create-report-band-pictures-1"));
  // Master data makes the bands that hang on it addable, and so on down
  for (int code :
       {int(bkMasterData), int(bkDetailData), int(bkSubdetailData), int(bkGroupHeader)}) {
    for (int i = 0; i < w->tlBands()->topLevelItemCount(); ++i)
      if (w->tlBands()->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() == code) {
        // Both the current row and the selection are set, and what was selected before is cleared,
        // so that the action sees exactly one band whichever of the two it looks at.
        w->tlBands()->clearSelection();
        w->tlBands()->setCurrentItem(w->tlBands()->topLevelItem(i));
        w->tlBands()->topLevelItem(i)->setSelected(true);
      }
    w->UpdateBandActions();
    ASSERT_TRUE(w->aMoveToReport()->isEnabled()) << code;
    w->aMoveToReport()->trigger();
    checkAvailable("after an add");
  }
  EXPECT_EQ(pictures.keys(), QList<int>({0, 1, 2, 3, 4, 5, 6, 8, 11, 13, 14}));
  const QList<QImage> distinct = pictures.values();
  // keys() and values() follow the same order, so index i names the band whose picture is
  // compared. Eleven pictures make 55 pairs.
  for (int i = 0; i < distinct.size(); ++i)
    for (int j = i + 1; j < distinct.size(); ++j)
      EXPECT_NE(distinct[i], distinct[j]) << pictures.keys()[i] << " and " << pictures.keys()[j];
  QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bSelectAll")), Qt::LeftButton);
  ASSERT_EQ(w->tlReports()->topLevelItemCount(), 11);
  for (QTreeWidgetItemIterator it(w->tlReports()); *it; ++it) {
    const QImage shown = pictureOf(*it, ReportBandIconSize());
    const int code = (*it)->data(0, Qt::UserRole + 1).toInt();
    // The report list puts the band's picture in the right-hand 16 pixels of a wider icon; the
    // part to its left belongs to the state of the query.
    EXPECT_EQ(shown.copy(shown.width() - 16, 0, 16, 16), pictures.value(code)) << S((*it)->text(0));
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "create-report-band-pictures-2"));
}

// The values of binary columns in a report made by the wizard: a picture
// shows as the picture, bytes that are a text print that text, and other
// bytes "(BLOB)", as the program shows them elsewhere, never as raw bytes.
TEST_F(CreateReportWizardTest, BinaryValuesPrintAsPicturesOrAsBlob) {
  // One plain colour in a known size makes the picture easy to find again: by its size, by the
  // pixel in its middle and by counting red pixels.
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
  }
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  // The PNG goes into the statement as a hexadecimal literal, so no byte needs quoting. The byte
  // 0xFF cannot occur in UTF-8, so raw is no text, while code has a binary type but holds plain
  // letters.
  ASSERT_EQ(
      S(Scratch->Exec(
          QStringLiteral(
              "CREATE TABLE pics (id INT PRIMARY KEY, photo BLOB, raw BLOB, code VARBINARY(20), "
              "memo TEXT) CHARACTER SET utf8mb4; INSERT INTO pics VALUES (1, 0x%1, "
              "0x00FF10C3280A0B, 'AB-12', 'plain text \u00fc')")
              .arg(QString::fromLatin1(png.toHex())))),
      "");
  TReport printed;
  ASSERT_NO_FATAL_FAILURE(
      StoreWithMasterQueries({"SELECT photo, raw, code, memo FROM pics ORDER BY id"}, printed));
  ASSERT_TRUE(printed.PrepareReport()) << S(printed.Error());
  ASSERT_EQ(printed.PreparedPageCount(), 1);
  QStringList texts;
  QList<QImage> pictures;
  for (const TPreparedObject &o : printed.PreparedPages()[0].Objects) {
    if (o.Kind == TPreparedObject::pkPicture)
      pictures << o.Picture;
    else if (!o.Text.isEmpty())
      texts << o.Text;
  }
  // The picture is absent from the texts, and the other three values stand in the order of the
  // query's columns. The list is complete, so any further text on the page would fail here.
  EXPECT_EQ(texts, QStringList({"(BLOB)", "AB-12", "plain text \u00fc"}));
  ASSERT_EQ(pictures.size(), 1);
  EXPECT_EQ(pictures[0].size(), red.size());
  EXPECT_EQ(QColor(pictures[0].pixel(20, 15)), QColor(255, 0, 0));
  // the printed page shows the picture's red
  printed.ExportToPdf(Dir.filePath("pics.pdf"));
  const QString text = PdfText(Dir.filePath("pics.pdf"));
  EXPECT_TRUE(text.contains("(BLOB)")) << S(text);
  // U+FFFD is the sign that stands for bytes that could not be read as text. If it turned up, raw
  // would have been printed as characters.
  EXPECT_FALSE(text.contains(QChar(0xFFFD))) << S(text);
  // a page in HTML holds the picture itself, a text says what stands there
  ExportReport(printed, reHtml, Dir.filePath("pics.html"));
  ExportReport(printed, reCsv, Dir.filePath("pics.csv"));
  QFile html(Dir.filePath("pics.html")), csv(Dir.filePath("pics.csv"));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QByteArray page = html.readAll();
  EXPECT_TRUE(page.contains("src=\"data:image/png;base64,")) << page.left(2000).constData();
  // A text format cannot hold the picture, so photo stands as (BLOB) beside raw. The values are
  // separated by semicolons, and trimmed() takes off the line break at the end.
  EXPECT_EQ(QString::fromUtf8(csv.readAll()).trimmed(),
            QStringLiteral("(BLOB);(BLOB);AB-12;plain text \u00fc"));
  TReportPreview preview;
  preview.resize(900, 600);
  preview.SetReport(&printed);
  // grab() draws the preview into an image without a window having to be shown.
  const QImage shown = preview.grab().toImage();
  int reds = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      reds += QColor(shown.pixel(x, y)) == QColor(255, 0, 0);
  // At full size the picture has 40 x 30 = 1200 red pixels. The low limit leaves room for a
  // smaller scale in the preview: at a third it is still about 13 x 10 = 130.
  EXPECT_GT(reds, 100);
  tessaly::test::SaveScreenshots(&preview, QStringLiteral("create-report-binary-values"));
}
