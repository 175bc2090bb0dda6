/*
 * Drives the export wizard from the outside, as a user would: a test opens it, sets a format and a
 * file, triggers its ready action, waits for the export thread to end and then reads the file
 * back. The first tests call the rules and the progress counter directly, without a window. Later
 * ones feed the wizard from a scratch server database, from an in-memory data set, from a tree
 * list or from a data grid, so the same engine runs over different sources. Shared helpers open
 * the databases, find the wizard a command has shown and run it to its end. Tests with a data grid
 * keep the global dmTimer alive for as long as the frame exists, and take it down before the
 * connection.
 */
#include "wizards/export/MyDataExportF.h"

#include "app/EntryPoints.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataview/BaseDataFm.h"
#include "dataview/MyDataFm.h"
#include "dataview/TimerDm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "frames/controls/krDualList.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/AppShellSettings.h"
#include "explorer/BaseDBExplorerF.h"
#include "foundation/forms/krDialogs.h"
#include "frames/BaseHostWithListF.h"
#include "tests/support/TabWalk.h"
#include "tests/dataview/DataViewTestSupport.h"
#include "tests/exportlib/LibreOfficeReader.h"
#include "tests/exportlib/PackageParts.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"
#include "tests/support/WindowShots.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MenuPath.h"
#include "tests/wizards/export/ExportWizardTestSupport.h"
#include "tests/wizards/export/ScriptReplay.h"
#include "wizards/export/DataExportFunx.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportProgressFm.h"
#include "wizards/export/ExportWizardRules.h"
#include "wizards/export/MyExportSQLScriptWizardF.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using export_test::WaitUntil;

// The MySQL wizard that tells which server session its run read from.
class TfmSessionExport : public TfmMyDataExport {
public:
  using TfmMyDataExport::TfmMyDataExport;
  // The base class makes the source; this override records what it was made with. If the source is
  // a TZMySqlQuery, the two option flags are noted on whichever thread the call came, so they
  // describe the latest such call. Any other source leaves them at -1, or at what an earlier call
  // stored. The session is noted before the base is called, the options after it, since they are
  // read from the finished query.
  TDataSet *CreateSourceDataSet(TManagerDatabase *database, const QString &sql,
                                TExportEngine *engine) override {
    // A call on the GUI thread leaves RunSession alone. A value other than 0 therefore shows that
    // a source was made on another thread, with an open MySQL handle at hand.
    if (QThread::currentThread() != qApp->thread())
      if (auto *db = qobject_cast<TMyDatabase *>(database))
        if (db->Transaction() && db->Transaction()->MySqlHandle())
          RunSession = MySqlThreadId(db->Transaction()->MySqlHandle()->Handle());
    TDataSet *source = TfmMyDataExport::CreateSourceDataSet(database, sql, engine);
    if (auto *query = qobject_cast<TZMySqlQuery *>(source)) {
      RunKeptRows = query->HasExtraOption(moStoreResult) ? 1 : 0;
      RunRecordsAtOpening = query->HasOption(doQueryAllRecords) ? 1 : 0;
    }
    return source;
  }
  // Atomic because the export thread writes it while the test reads it from the GUI thread. It
  // stays 0 until a source is made off the GUI thread, which is why the tests compare it with 0
  // before they trust that it differs from the wizard's own session.
  std::atomic<unsigned long> RunSession{0};
  std::atomic<int> RunKeptRows{-1}; // the run's source kept every row read (-1: no run yet)
  std::atomic<int> RunRecordsAtOpening{-1}; // it made every record as it opened
};

using ExportWizardEnv = export_test::ExportWizardFixture<TfmSessionExport>;

// Runs the wizard as Run does, the wizard kept open at the end; false when
// the run did not end.
bool RunToTheEnd(TfmDataExport *wizard) {
  // With the box ticked the wizard could close after the run, and the callers go on to read its
  // progress frame and file name.
  wizard->cbCloseWizard()->setChecked(false);
  wizard->aReady()->trigger();
  if (!WaitUntil([&] { return wizard->ThreadTerminatedFlag(); }))
    return false;
  // What the thread has posted to the GUI thread is handled here, so the counts and the log are
  // complete before a caller looks at them. The flag alone says that the thread has ended, not
  // that its last messages have arrived.
  QCoreApplication::processEvents();
  return true;
}

// Checks the plain functions behind the pages, each with literal values. In the table a row reads
// type, formats page, header and footer page, boolean formats, captions: aeDBF, for example, has
// no formats page and no captions but does have boolean formats.
TEST(ExportWizardRules, PagesSeparatorsAndNames) {
  struct Page {
    TAllowedExport Type;
    bool Formats, HeaderFooter, Booleans, Captions;
  };
  for (const Page &p :
       {Page{aeXLS, true, true, false, true}, Page{aeCSV, true, true, true, true},
        Page{aeDBF, false, false, true, false}, Page{aeDIF, true, false, true, true},
        Page{aeSYLK, true, false, true, true}, Page{aeXML, false, false, true, false}}) {
    SCOPED_TRACE(int(p.Type));
    const TExportPagesState s = ExportPagesFor(p.Type);
    EXPECT_EQ(s.FormatsPage, p.Formats);
    EXPECT_EQ(s.HeaderFooterPage, p.HeaderFooter);
    EXPECT_EQ(s.BooleanFormats, p.Booleans);
    EXPECT_EQ(s.AllowCaptions, p.Captions);
  }
  EXPECT_TRUE(ExportPagesFor(aeCSV).CsvGroup);
  EXPECT_FALSE(ExportPagesFor(aeTXT).CsvGroup);
  EXPECT_EQ(ExportPagesFor(aeTXT).SubPage, ExportPagesFor(aeCSV).SubPage);

  // One character stands for itself, so ";" gives 59, and # with a number gives the character of
  // that code, so "#9" gives the tab. Empty text, several characters and a # without a number all
  // give the null character, which means no separator.
  for (const auto &[text, code] : {std::pair{"", 0}, std::pair{"#9", 9}, std::pair{";", 59},
                                   std::pair{"ab", 0}, std::pair{"#x", 0}})
    EXPECT_EQ(SeparatorFromText(QString::fromLatin1(text)).unicode(), code) << text;

  // Quoting is stripped whichever style it has, backticks, brackets or double quotes, and the dot
  // between database and table becomes an underscore, so that neither ends up in a file name.
  EXPECT_EQ(TableNameToFileName(QStringLiteral("`db`.`tbl`"), true), QStringLiteral("db_tbl"));
  EXPECT_EQ(TableNameToFileName(QStringLiteral("[db].\"t\""), false), QStringLiteral("db_t"));
  QTemporaryDir dir;
  const QString first =
      DefaultExportFileName(dir.path(), QStringLiteral("db_tbl"), QStringLiteral("csv"));
  EXPECT_EQ(first, dir.filePath(QStringLiteral("db_tbl.csv")));
  // The temporary QFile creates an empty file and closes it at the end of the statement. From then
  // on the name is taken, and the second call has to come up with another one that keeps the stem
  // and the extension.
  QFile(first).open(QIODevice::WriteOnly);
  const QString second =
      DefaultExportFileName(dir.path(), QStringLiteral("db_tbl"), QStringLiteral("csv"));
  EXPECT_NE(second, first);
  EXPECT_TRUE(second.startsWith(dir.filePath(QStringLiteral("db_tbl"))) && second.endsWith(".csv"));
  // The old extension is replaced, not added to: x.csv turns into x.html and not into x.csv.html.
  EXPECT_EQ(ApplyFileExtension(dir.filePath(QStringLiteral("x.csv")), QStringLiteral("html")),
            dir.filePath(QStringLiteral("x.html")));

  // The last argument asks for the columns without rows, which LIMIT 0 gives. A query's own limit
  // is replaced, so "limit 5" becomes "LIMIT 0", and a trailing semicolon and line break go first,
  // since a clause after them would not belong to the statement. SHOW TABLES comes back unchanged
  // because it takes no LIMIT.
  EXPECT_EQ(MyExportSourceSQL(QString(), QStringLiteral("`d`.`t`"), true),
            QStringLiteral("SELECT * FROM `d`.`t` LIMIT 0;"));
  EXPECT_EQ(MyExportSourceSQL(QString(), QStringLiteral("`d`.`t`"), false),
            QStringLiteral("SELECT * FROM `d`.`t` ;"));
  EXPECT_EQ(MyExportSourceSQL(QStringLiteral("select a\nfrom t limit 5"), QString(), true),
            QStringLiteral("select a\nfrom t LIMIT 0"));
  EXPECT_EQ(MyExportSourceSQL(QStringLiteral("SELECT a FROM t;\n"), QString(), true),
            QStringLiteral("SELECT a FROM t LIMIT 0"));
  EXPECT_EQ(MyExportSourceSQL(QStringLiteral("SHOW TABLES"), QString(), true),
            QStringLiteral("SHOW TABLES"));
}

// Feeds the counter the messages a run would send. Ten messages of code 3 make ten skipped records
// and one of code 4 with 990 makes 990 exported ones, 1000 in all. The same object then goes
// through a failed and a stopped run, so the test also shows that code 1 starts afresh.
TEST(ExportProgress, CodesGiveCountsStatusAndLog) {
  TExportProgress p;
  p.Apply(1, 0, {});
  for (int i = 0; i < 10; ++i)
    p.Apply(3, 0, {});
  p.Apply(4, 990, {});
  p.Apply(11, 0, {});
  p.Apply(8, 0, {});
  EXPECT_EQ(p.SkippedRows() + p.ExportedRows(), 1000);
  EXPECT_EQ(p.StatusText(), QStringLiteral("Export finished successfully!"));
  EXPECT_EQ(p.Log().back().Text, QStringLiteral("Skipped records: 10\r\nExported records: 990"));

  // Starting again must clear the 990 of the first run; otherwise the failed run would claim
  // records it never wrote and could not end with the line that nothing was exported.
  p.Apply(1, 0, {});
  EXPECT_EQ(p.ExportedRows(), 0);
  p.Apply(10, 0, QStringLiteral("Failed: gone"));
  p.Apply(8, 0, {});
  int red = 0;
  for (const auto &line : p.Log())
    red += line.Error ? 1 : 0;
  // The error, the status and that nothing was exported.
  EXPECT_EQ(red, 3);
  EXPECT_EQ(p.StatusText(), QStringLiteral("Export finished with errors"));
  EXPECT_EQ(p.Log().back().Text, QStringLiteral("Nothing was exported."));

  // A stop: the counts the thread sends after it still count, the run
  // stays stopped.
  p.Apply(1, 0, {});
  // Code 4 adds to the count and does not replace it: 40 before the stop and 2 after it make the
  // 42 expected below. The closing code 8 must not turn the stopped status into a finished one,
  // which is why the whole log is searched for "finished".
  p.Apply(4, 40, {});
  p.Apply(7, 0, {});
  EXPECT_EQ(p.Log().back().Text, QStringLiteral("Interrupted by user!"));
  p.Apply(4, 2, {});
  p.Apply(11, 0, {});
  p.Apply(8, 0, {});
  EXPECT_EQ(p.Status(), estAbort);
  EXPECT_EQ(p.ExportedRows(), 42);
  EXPECT_EQ(p.StatusText(), QStringLiteral("Interrupted by user!"));
  for (const auto &line : p.Log())
    EXPECT_FALSE(line.Text.contains(QStringLiteral("finished"))) << line.Text.toStdString();
}

// Switches one wizard through several formats and looks at its pages after each switch. Edits 6
// and 7 are off for aeXLS, and edit 6 comes back for aeDIF, the same split that BooleanFormats has
// in the rules test. The order matters, since edit 6 has to recover from having been disabled.
TEST_F(ExportWizardEnv, PagesFollowTheTypeAndAccessIsDisabledWithTheReason) {
  auto *w = new TfmSessionExport();
  w->SetFormatIndex(aeXLS);
  EXPECT_FALSE(w->FormatEdit(6)->isEnabled());
  EXPECT_FALSE(w->FormatEdit(7)->isEnabled());
  w->SetFormatIndex(aeDBF);
  EXPECT_FALSE(w->tsFormats()->TabVisible());
  // The DBF options: its code page.
  EXPECT_TRUE(w->tsExportTypeOptions()->TabVisible());
  w->SetFormatIndex(aeDIF);
  EXPECT_TRUE(w->tsFormats()->TabVisible());
  EXPECT_FALSE(w->tsHeaderFooter()->TabVisible());
  EXPECT_TRUE(w->FormatEdit(6)->isEnabled());
  for (int access : {int(aeACCDB), int(aeMDB)}) {
    // The two formats that cannot be written keep their buttons, disabled and with a tooltip that
    // gives the reason. They are counted in the 18 buttons below, so removing them would fail
    // there.
    QAbstractButton *item = w->rgDestFormat()->button(access);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(item->toolTip().isEmpty());
  }
  EXPECT_EQ(w->rgDestFormat()->buttons().size(), 18);
  // A separator field writes its character into the engine.
  w->SeparatorEdit(1)->setText(QStringLiteral("#9"));
  // QLineEdit::setText does not emit textEdited, which comes only from a user's typing. The signal
  // is sent by hand so that the wizard's handler runs as it would for a key press.
  Q_EMIT w->SeparatorEdit(1)->textEdited(QStringLiteral("#9"));
  EXPECT_EQ(w->ExportEngine()->Formats()->ThousandSeparator(), QChar(9));
  w->SeparatorEdit(1)->setText(QString());
  Q_EMIT w->SeparatorEdit(1)->textEdited(QString());
  EXPECT_TRUE(w->ExportEngine()->Formats()->ThousandSeparator().isNull());
  delete w;
}

// Emptying the table of commands first makes the check mean something: a command that is set
// afterwards was set by BindMainEntryPoints and not by a test that ran before.
TEST_F(ExportWizardEnv, StartUpBindsTheExportDataCommandsToTheWizard) {
  DataFrameWizards() = TDataFrameWizards();
  BindMainEntryPoints();
  EXPECT_TRUE(DataFrameWizards().ShowDataExportWizard);
  EXPECT_TRUE(ExplorerEntryPoints().ShowExportWizard);
  EXPECT_EQ(MyClassFactory()->DataExportWizard.ProductClass(), &TfmMyDataExport::staticMetaObject);
  // Without a database to read from, the command opens nothing.
  DataFrameWizards().ShowDataExportWizard(nullptr, QString(), QStringLiteral("SELECT 1"),
                                          QStringLiteral("Query_Result"));
  // Hidden wizards are let pass, as another test may have left one; a visible one means that the
  // command opened a window although it was given no database.
  for (QWidget *w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<TfmDataExport *>(w) && w->isVisible());
}

// The source table: every kind of column with awkward values.
const char *kCreate =
    "CREATE TABLE src (id INT PRIMARY KEY, big BIGINT UNSIGNED, amount DECIMAL(20,4), "
    "ratio DOUBLE, txt VARCHAR(100), memo TEXT, d DATE, dt DATETIME, tm TIME, "
    "flag TINYINT(1), e ENUM('a','b'), j JSON) CHARACTER SET utf8mb4";
// Row 1 holds the largest BIGINT UNSIGNED and a text with a semicolon, quotes and markup, which
// each format has to escape in its own way. Row 2 has zero, negative numbers, letters beyond
// Latin, leading blanks and midnight. Row 3 is NULL but for its key. The doubled backslash leaves
// \n to the server, which stores a real line break in memo.
const char *kInsert =
    "INSERT INTO src VALUES "
    "(1, 18446744073709551615, 12345678901234.5678, 0.5, 'Smith; \"J\" <b>&amp;</b>', "
    "'line one\\nline two', '2026-12-21', '2026-12-21 10:11:12', '23:59:59', 1, 'a', '{\"k\": 1}'),"
    "(2, 0, -0.0001, -1e10, 'Ωμέγα 漢字 😀', '  leading blanks', '1999-01-31', "
    "'1999-01-31 00:00:00', '00:00:00', 0, 'b', '[]'),"
    "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";

// The scratch database as the program registers it, not yet connected.
std::unique_ptr<TMyDatabase> Registration(const tessaly::test::MySqlServer &server,
                                          const tessaly::test::ScratchDatabase &scratch) {
  // Connecting is left to the callers because they still have to set the login prompt or
  // properties such as LoadAllRowsMode, and they do so before Connect.
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(scratch.Name());
  db->SetHost(server.Host);
  db->SetPort(QString::number(server.Port));
  db->SetLogin(server.User);
  db->SetPassword(server.Password);
  return db;
}

// The scratch database holding the table src of every kind of value,
// connected without a login prompt and exporting into `exportDir`.
std::unique_ptr<TMyDatabase> SourceDatabase(const tessaly::test::MySqlServer &server,
                                            tessaly::test::ScratchDatabase &scratch,
                                            const QString &exportDir) {
  // The table is made first, then filled. An error is reported here with the server's text, and
  // the null result makes the caller's assertion stop the test.
  for (const char *sql : {kCreate, kInsert})
    if (const QString error = scratch.Exec(QString::fromUtf8(sql)); !error.isEmpty()) {
      ADD_FAILURE() << error.toStdString();
      return nullptr;
    }
  std::unique_ptr<TMyDatabase> db = Registration(server, scratch);
  db->SetAlias(scratch.Name());
  db->SetLoginPrompt(false);
  if (!db->Connect())
    return nullptr;
  db->setProperty("ExportDir", exportDir);
  return db;
}

// Exports the same table once for each format with a fresh wizard and reads the file back through
// LibreOffice, so that the check does not rest on the exporter's own idea of the format. All
// formats meet the same expectations, apart from the date columns, which are compared in the
// spreadsheet files alone.
TEST_F(ExportWizardEnv, TheTableThroughTheWizardReadsBackTheSameInEveryOfficeFormat) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  QTemporaryDir dir;
  std::unique_ptr<TMyDatabase> db = SourceDatabase(server, scratch, dir.path());
  ASSERT_TRUE(db);
  // The session the registered connection holds on the GUI thread. It is taken before any run, to
  // be compared with the one the export thread read from.
  const unsigned long wizardSession = MySqlThreadId(db->Transaction()->MySqlHandle()->Handle());

  // The text after CSV is LibreOffice's import filter. Its first two numbers are character codes,
  // 59 the semicolon and 34 the double quote, and they have to agree with the file: SetCSVComma
  // below sets the semicolon. With another separator the reader would not split the lines into the
  // same columns.
  const std::pair<TAllowedExport, const char *> formats[] = {
      {aeCSV, "CSV:59,34,76,1"}, {aeXlsx, ""}, {aeODS, ""}, {aeXLS, ""}};
  for (const auto &[type, filter] : formats) {
    SCOPED_TRACE(int(type));
    QPointer<TfmDataExport> wizard =
        ShowDataExportWizard(db.get(), QStringLiteral("src"), QString(), QStringLiteral("src"));
    ASSERT_TRUE(wizard);
    // All twelve columns of src are chosen from the start, so the export needs no visit to the
    // fields page.
    EXPECT_EQ(wizard->dlFields()->RightListView()->Count(), 12);
    wizard->rgDestFormat()->button(type)->setChecked(true);
    EXPECT_EQ(wizard->ExportEngine()->ExportType(), type);
    const QString file = wizard->edFileName()->text();
    EXPECT_TRUE(file.startsWith(dir.path()) && file.contains(QStringLiteral("src")))
        << file.toStdString();
    EXPECT_TRUE(file.endsWith(QLatin1Char('.') + wizard->ExportEngine()->ExportTypeExt()));
    // Plain values, as a reader shows them without locale surprises.
    TExportFormats *f = wizard->ExportEngine()->Formats();
    f->SetIntegerFormat(QStringLiteral("0"));
    f->SetFloatFormat(QStringLiteral("0.####"));
    f->SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    f->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    f->SetTimeFormat(QStringLiteral("hh:nn:ss"));
    wizard->ExportEngine()->ASCIIOptions()->SetCSVComma(QLatin1Char(';'));
    ASSERT_TRUE(RunToTheEnd(wizard));
    const TExportProgress &progress = wizard->ProgressFrame()->Progress();
    ASSERT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
    EXPECT_EQ(progress.ExportedRows(), 3);
    EXPECT_EQ(progress.StatusText(), QStringLiteral("Export finished successfully!"));
    // The run read on a session of its own; the wizard's stayed where it was.
    EXPECT_NE(static_cast<TfmSessionExport *>(wizard.data())->RunSession.load(), 0u);
    EXPECT_NE(static_cast<TfmSessionExport *>(wizard.data())->RunSession.load(), wizardSession);

    std::vector<QStringList> grid;
    QString error;
    ASSERT_TRUE(ReadWithLibreOffice(file, QString::fromLatin1(filter), grid, error))
        << error.toStdString();
    // The caption row and the three records. From here on grid[0] holds the captions and grid[n]
    // the record whose id is n.
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[0].mid(0, 5),
              (QStringList{QStringLiteral("id"), QStringLiteral("big"), QStringLiteral("amount"),
                           QStringLiteral("ratio"), QStringLiteral("txt")}));
    EXPECT_EQ(grid[1].value(4), QStringLiteral("Smith; \"J\" <b>&amp;</b>"));
    EXPECT_EQ(grid[2].value(4), QStringLiteral("Ωμέγα 漢字 😀"));
    EXPECT_EQ(grid[1].value(5), QStringLiteral("line one\nline two"));
    EXPECT_EQ(grid[2].value(5), QStringLiteral("  leading blanks"));
    // Compared as numbers, so that the way a format's reader writes a whole number makes no
    // difference.
    EXPECT_EQ(grid[1].value(0).toDouble(), 1);
    EXPECT_EQ(grid[3].value(0).toDouble(), 3);
    EXPECT_EQ(grid[3].value(4), QString());
    // Dates, date-times and times in the formats set above (the spreadsheet
    // formats carry them as number formats).
    if (type != aeCSV) {
      // Columns 6 to 8 are d, dt and tm, counted from id as 0. Midnight in row 2 must still show
      // its time, as 00:00:00, both in the date-time and in the time column.
      EXPECT_EQ(grid[1].mid(6, 3),
                (QStringList{QStringLiteral("2026-12-21"), QStringLiteral("2026-12-21 10:11:12"),
                             QStringLiteral("23:59:59")}));
      EXPECT_EQ(grid[2].mid(6, 3),
                (QStringList{QStringLiteral("1999-01-31"), QStringLiteral("1999-01-31 00:00:00"),
                             QStringLiteral("00:00:00")}));
    }
    wizard->Free();
    QCoreApplication::processEvents();
  }
}

// A CSV run reads the table's rows once, as the server sends them, without
// keeping them; fixed-width text with its automatic widths (the default)
// measures over every row first and so keeps them. Without them the widths
// of the columns still hold every value: the records read the same as with
// the measured widths, but for the blanks.
// On the finish page Tab goes down the page, the log and the boxes below
// it, and on along the buttons from left to right.
TEST_F(ExportWizardEnv, TabGoesDownTheFinishPage) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  QTemporaryDir dir;
  std::unique_ptr<TMyDatabase> db = SourceDatabase(server, scratch, dir.path());
  ASSERT_TRUE(db);
  QPointer<TfmDataExport> w =
      ShowDataExportWizard(db.get(), QStringLiteral("src"), QString(), QStringLiteral("src"));
  ASSERT_TRUE(w);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  // The finish page is opened directly, without a run, since only the order of its controls
  // matters. The events processed next let the page take its layout before positions are compared.
  w->pcWizard()->SetActivePage(w->tsFinish());
  QCoreApplication::processEvents();
  QWidget *buttons = w->findChild<QWidget *>(QStringLiteral("paButtons"));
  QWidget *start = tessaly::test::LeftmostTabStop(buttons);
  ASSERT_TRUE(start);
  // Follows the Tab chain from the leftmost button. The three checks below share this walk, and
  // names turns it into text so that a failure shows the order that was found.
  const QList<QWidget *> walk = tessaly::test::TabChain(start);
  const std::string names = tessaly::test::TabNames(walk).join(' ').toStdString();
  EXPECT_EQ(tessaly::test::TabFaults(w->tsFinish(), start).join(", ").toStdString(), "") << names;
  // the buttons from left to right, then the page
  EXPECT_TRUE(tessaly::test::TabTakesRowFirst(buttons, walk)) << names;
  EXPECT_EQ(tessaly::test::TabStepsBack(buttons, walk).join(", ").toStdString(), "") << names;
}

// Runs three cases and asks the source, through TfmSessionExport, whether it stored its result.
// Storing takes memory in step with the table, so it is accepted only where the widths have to be
// measured first. The file is checked too, because a streamed run must write the same records as a
// stored one.
TEST_F(ExportWizardEnv, OnlyAFixedWidthTextRunKeepsTheRowsItReads) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  QTemporaryDir dir;
  std::unique_ptr<TMyDatabase> db = SourceDatabase(server, scratch, dir.path());
  ASSERT_TRUE(db);
  struct Case {
    TAllowedExport Type;
    bool AutoWidths;
    int KeptRows;
    const char *FirstRow; // the start of the first row, its leading blanks aside
  };
  // In the CSV row the quotes within the text are doubled. In the measured text the 0.5 is pushed
  // to the right by the width of its column. For the widths that are not measured only the leading
  // 1 is checked here, since the rest of the line is compared with the measured file further down.
  const Case cases[] = {
      {aeCSV, true, 0, "1,18446744073709551615,12345678901234.5678,0.5,\"Smith; \"\"J\"\""},
      {aeTXT, true, 1, "1 18446744073709551615 12345678901234.5678          0.5 Smith;"},
      {aeTXT, false, 0, "1"},
  };
  // Filled by the second case and read by the third, so the measured text case has to stay ahead
  // of the unmeasured one in the list.
  QString measured; // the records of the text with measured widths
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << ' ' << c.AutoWidths);
    QPointer<TfmDataExport> wizard =
        ShowDataExportWizard(db.get(), QStringLiteral("src"), QString(), QStringLiteral("src"));
    ASSERT_TRUE(wizard);
    wizard->rgDestFormat()->button(c.Type)->setChecked(true);
    wizard->ExportEngine()->ASCIIOptions()->SetCSVComma(QLatin1Char(','));
    wizard->ExportEngine()->ASCIIOptions()->SetTXTAutoCalcColWidth(c.AutoWidths);
    ASSERT_TRUE(RunToTheEnd(wizard));
    const TExportProgress &progress = wizard->ProgressFrame()->Progress();
    ASSERT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
    EXPECT_EQ(progress.ExportedRows(), 3);
    EXPECT_EQ(static_cast<TfmSessionExport *>(wizard.data())->RunKeptRows.load(), c.KeptRows);
    // Kept rows are made records of as they arrive; streamed ones one by one.
    EXPECT_EQ(static_cast<TfmSessionExport *>(wizard.data())->RunRecordsAtOpening.load(),
              c.KeptRows);
    QFile f(wizard->edFileName()->text());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Records end in CR LF, while the line break inside memo is a bare LF. Splitting at CR LF
    // therefore keeps record 1 in one piece, and lines[1] is the first record below the captions.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[1].trimmed().startsWith(QString::fromUtf8(c.FirstRow)))
        << lines[1].toStdString();
    if (c.Type == aeTXT) {
      // simplified turns each run of white space into one blank, the line break in memo included.
      // What remains are the values, so two files with different column widths compare equal
      // unless a value was cut.
      const QString records = lines.mid(1).join(u' ').simplified();
      if (c.AutoWidths)
        measured = records;
      else
        EXPECT_EQ(records, measured);
    }
    wizard->Free();
    QCoreApplication::processEvents();
  }
}

// A wizard over an in-memory copy: the run needs no server.
struct TPreparedWizard {
  // Builds the rows 1 to rows, such as (3, "row 3"), and hands them to the engine as data already
  // prepared. The wizard is shown but its pages are not walked: format and file name are set
  // directly. With 0 rows the data set would simply be empty.
  explicit TPreparedWizard(int rows) {
    Wizard = new TfmSessionExport();
    auto copy = std::make_unique<TdxMemDataEx>();
    copy->AddField(QStringLiteral("id"), ftInteger);
    copy->AddField(QStringLiteral("name"), ftWideString, 20);
    for (int i = 1; i <= rows; ++i)
      copy->AppendRecord({i, QStringLiteral("row %1").arg(i)});
    copy->Open();
    Source = std::move(copy);
    // The engine gets a bare pointer; Source goes on owning the data set and has to outlive each
    // run.
    Wizard->ExportEngine()->SetDataSet(Source.get());
    Wizard->SetFromPreparedData(true);
    Wizard->SetFormatIndex(aeCSV);
    Wizard->ExportEngine()->SetFileName(Dir.filePath(QStringLiteral("out.csv")));
    Wizard->show();
  }
  // The thread must have ended before the members go, as it reads from Source. The wizard is
  // deleted here, ahead of Source and Dir, which are destroyed after this body. The QPointer is
  // null if the wizard has already closed itself, and then there is nothing to wait for.
  ~TPreparedWizard() {
    if (Wizard) {
      Wizard->WaitThread();
      delete Wizard.data();
    }
  }
  bool Run() {
    Wizard->aReady()->trigger();
    // A wizard that has closed itself also counts as finished, so true does not promise that
    // Wizard is still there. A test that leaves closing ticked checks the pointer before using it.
    return WaitUntil([&] { return !Wizard || Wizard->ThreadTerminatedFlag(); });
  }
  // Declared first and thus destroyed last: the folder with the exported file is removed after the
  // data set is gone.
  QTemporaryDir Dir;
  QPointer<TfmSessionExport> Wizard;
  std::unique_ptr<TdxMemDataEx> Source;
};

// Answers the program's dialogs with Yes and counts them.
struct TYesToDialogs {
  TYesToDialogs() {
    // The answer is queued and not given at once, so it is delivered when the event loop next
    // runs, with the dialog up. The dialog is the context object, so the call is dropped if the
    // dialog is destroyed first.
    SetDialogRunHook([this](QDialog *dialog) {
      ++Asked;
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
    });
  }
  // The hook holds a pointer to this object, so it has to be taken out before the object goes; a
  // later dialog would otherwise call into a dead one.
  ~TYesToDialogs() { SetDialogRunHook(nullptr); }
  int Asked = 0;
};

// Of 1000 rows the first 10 are skipped and 990 written. The label on the progress frame counts
// both together and shows 1000, while the log keeps the two numbers apart.
TEST_F(ExportWizardEnv, ARunReportsSkippedAndExportedRecords) {
  TPreparedWizard w(1000);
  w.Wizard->ExportEngine()->Options()->SetSkipRecCount(10);
  ASSERT_TRUE(w.Run());
  QCoreApplication::processEvents();
  const TExportProgress &p = w.Wizard->ProgressFrame()->Progress();
  EXPECT_EQ(p.SkippedRows(), 10);
  EXPECT_EQ(p.ExportedRows(), 990);
  EXPECT_EQ(w.Wizard->ProgressFrame()->laExportedValue()->text(), QStringLiteral("1000"));
  EXPECT_EQ(p.Log().back().Text, QStringLiteral("Skipped records: 10\r\nExported records: 990"));
  EXPECT_TRUE(w.Wizard->ProgressFrame()->reLog()->toPlainText().contains(
      QStringLiteral("Export finished successfully!")));
}

// Stops a run from the GUI thread while the export thread is in the middle of the data, then
// compares the log, the status and the file with one another. The exact number of records depends
// on timing, so it is never fixed: the file has to hold as many as the progress reports.
TEST_F(ExportWizardEnv, AStoppedRunEndsAtTheNextRecordAndSaysSo) {
  TYesToDialogs yes;
  // However fast the run is, it waits half-way until the stop has been
  // asked (for at most half a minute), so that the stop comes before its end.
  std::atomic<bool> stopAsked{false};
  // Both counters are declared before w on purpose. The callback on the export thread refers to
  // them, and w's destructor waits for that thread, so they still exist when the last call comes,
  // even if an assertion leaves the test early.
  std::atomic<int> moves{0};
  TPreparedWizard w(200000);
  w.Source->AfterScroll = [&](TDataSet *) {
    // At record 100000 of 200000 the export thread sleeps in steps of a millisecond until
    // stopAsked is set, at most 30000 of them. Without the pause a fast run could finish before
    // the stop arrives.
    if (++moves == 100000)
      for (int i = 0; i < 30000 && !stopAsked; ++i)
        QThread::msleep(1);
  };
  w.Wizard->aReady()->trigger();
  // Waits for the first reported records, so that the stop falls into a run that has written
  // something and the message about an incomplete file has a count to give.
  ASSERT_TRUE(WaitUntil([&] { return w.Wizard->ProgressFrame()->Progress().ExportedRows() > 0; }));
  w.Wizard->aStop()->trigger();
  // Set only after the stop action has returned; setting it earlier would let the run go on to its
  // end while the stop was still being asked for.
  stopAsked = true;
  ASSERT_TRUE(WaitUntil([&] { return w.Wizard->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  const TExportProgress &p = w.Wizard->ProgressFrame()->Progress();
  EXPECT_GE(yes.Asked, 1);
  EXPECT_LT(p.ExportedRows(), 200000);
  bool interrupted = false, finished = false;
  for (const auto &line : p.Log()) {
    interrupted =
        interrupted || (line.Error && line.Text == QStringLiteral("Interrupted by user!"));
    finished = finished || line.Text.contains(QStringLiteral("finished"));
  }
  EXPECT_TRUE(interrupted);
  // A stop stays a stop, and says what the file holds.
  EXPECT_FALSE(finished);
  EXPECT_EQ(p.Status(), estAbort);
  EXPECT_EQ(p.StatusText(), QStringLiteral("Interrupted by user!"));
  EXPECT_EQ(w.Wizard->ProgressFrame()->laInfo()->text(), QStringLiteral("Interrupted by user!"));
  ASSERT_GE(p.Log().size(), 2u);
  // The last line but one explains the state of the file. It quotes the same count as the
  // progress, so the message and the number shown cannot drift apart.
  EXPECT_EQ(p.Log()[p.Log().size() - 2].Text,
            QStringLiteral("Export stopped: the file holds only the %1 records exported before "
                           "the stop and is not complete.")
                .arg(p.ExportedRows()));
  // The file holds the caption line and exactly the records counted.
  QFile file(w.Dir.filePath(QStringLiteral("out.csv")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  // The last line ends in a line break as well, so the split yields one empty piece at the end.
  // With 5 records there are 7 pieces: the captions, 5 records and the empty one.
  EXPECT_EQ(int(lines.size()) - 2, p.ExportedRows());
}

TEST_F(ExportWizardEnv, AnExportThatCannotStartFailsAndTheWizardStaysOpen) {
  // A run that works first: the failed one after it starts with a log of
  // its own (the wizard asks before it runs again).
  TYesToDialogs yes;
  TPreparedWizard w(3);
  ASSERT_TRUE(w.Run());
  QCoreApplication::processEvents();
  ASSERT_EQ(w.Wizard->ProgressFrame()->Progress().ExportedRows(), 3);
  // The folder of the file cannot be made: a file stands where it would be.
  const QString blocker = w.Dir.filePath(QStringLiteral("file"));
  QFile(blocker).open(QIODevice::WriteOnly);
  w.Wizard->ExportEngine()->SetFileName(blocker + QStringLiteral("/sub/out.csv"));
  // Closing is ticked to show that it applies to a successful run only: after a failure the user
  // has to be able to read the log.
  w.Wizard->cbCloseWizard()->setChecked(true);
  ASSERT_TRUE(w.Run());
  // The first run asked nothing and the second asked once, whether to run again.
  EXPECT_EQ(yes.Asked, 1);
  // Two rounds, so that a close posted while the first one is handled would get its turn as well.
  // If the wizard closed after a failure, the pointer checked next would be null.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.Wizard);
  const TExportProgress &p = w.Wizard->ProgressFrame()->Progress();
  EXPECT_TRUE(p.WithErrors());
  EXPECT_EQ(p.StatusText(), QStringLiteral("Export finished with errors"));
  int red = 0;
  for (const auto &line : p.Log())
    red += line.Error ? 1 : 0;
  // The error itself, the final status and the line that nothing was exported. The first run wrote
  // three good records, so the counts and texts below also show that nothing of it is left in the
  // log.
  EXPECT_EQ(red, 3);
  EXPECT_EQ(p.ExportedRows(), 0);
  EXPECT_EQ(p.Log().back().Text, QStringLiteral("Nothing was exported."));
  const QString shown = w.Wizard->ProgressFrame()->reLog()->toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("Failed: ")));
  EXPECT_FALSE(shown.contains(QStringLiteral("Exported records"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("successfully"))) << shown.toStdString();
}

// Puts a callback in the place of the question about an existing file and gives each of its
// answers in turn: 102 for a unique name, 3 for cancel, 101 for overwrite. The file starts empty,
// so its size tells whether anything was written to it.
TEST_F(ExportWizardEnv, AnExistingFileIsOverwrittenOnlyWhenTheUserSaysSo) {
  TPreparedWizard w(2);
  const QString file = w.Dir.filePath(QStringLiteral("taken.csv"));
  QFile(file).open(QIODevice::WriteOnly);
  w.Wizard->edFileName()->setText(file);
  w.Wizard->pcWizard()->SetActivePage(w.Wizard->tsBegin());
  QStringList asked;
  // Captured by reference, so assigning a new value below changes what the same callback returns
  // next time.
  int answer = 102;
  w.Wizard->OnAskOverwrite = [&](const QString &f, bool withTimestamp, bool &timestamp) {
    asked << f + (withTimestamp ? QStringLiteral(" +stamp") : QString());
    timestamp = true;
    return answer;
  };
  // Make Unique with the time stamp: a new name, the page stays.
  w.Wizard->aNext()->trigger();
  EXPECT_EQ(asked, QStringList{file + QStringLiteral(" +stamp")});
  EXPECT_EQ(w.Wizard->pcWizard()->ActivePage(), w.Wizard->tsBegin());
  const QString unique = w.Wizard->edFileName()->text();
  EXPECT_NE(unique, file);
  // The stamp differs from run to run, so no more than the underscore and its first digit can be
  // compared.
  EXPECT_TRUE(unique.startsWith(w.Dir.filePath(QStringLiteral("taken_2"))));
  // The engine must follow the renamed edit at once; otherwise the run would still write to the
  // name that is taken.
  EXPECT_EQ(w.Wizard->ExportEngine()->FileName(), unique);
  // Cancel before the run keeps the file and runs nothing.
  w.Wizard->edFileName()->setText(file);
  answer = 3;
  w.Wizard->aReady()->trigger();
  EXPECT_EQ(asked.size(), 2);
  EXPECT_FALSE(w.Wizard->IsProcessRunning());
  // Still the empty file made at the start. The question has come up twice by now, once from the
  // next action and once from the ready action, so both ways to a run are guarded.
  EXPECT_EQ(QFileInfo(file).size(), 0);
  // Overwrite runs into the file.
  answer = 101;
  ASSERT_TRUE(w.Run());
  EXPECT_GT(QFileInfo(file).size(), 0);
}

// Copies a tree with two equal captions and an empty one. A data set needs distinct field names,
// so the second Name becomes Name_1 and the empty caption gets a name of its own. Field 0 is an
// extra hidden field, which is why there are four fields for three columns.
TEST(ExportCopies, TreeListColumnsBecomeUniqueFieldsAndRowsKeepTheirLevel) {
  TTreeList tree;
  tree.CreateColumn(QStringLiteral("Name"));
  tree.CreateColumn(QStringLiteral("Name"));
  tree.CreateColumn(QString());
  TTreeListNode *top = tree.Add();
  top->SetTexts(0, QStringLiteral("a"));
  top->SetTexts(1, QString(40, QLatin1Char('x')));
  TTreeListNode *child = top->AddChild();
  child->SetTexts(0, QStringLiteral("b"));
  tree.Add()->SetTexts(0, QStringLiteral("c"));
  // The last argument chooses whether child nodes are copied. Without them the rows are a and c;
  // with them b follows its parent and carries a drawn branch in front of its text, as a flat
  // table has no other way to show the level.
  for (bool sub : {false, true}) {
    SCOPED_TRACE(sub);
    std::unique_ptr<TdxMemDataEx> copy = CopyToMemoryDataSet(&tree, false, sub);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->FieldCount(), 4);
    EXPECT_FALSE(copy->Fields()->Fields(0)->Visible());
    EXPECT_EQ(copy->Fields()->Fields(1)->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(copy->Fields()->Fields(2)->FieldName(), QStringLiteral("Name_1"));
    EXPECT_EQ(copy->Fields()->Fields(3)->FieldName(), QStringLiteral("Column_1"));
    // A field is at least 32 characters wide and grows with its longest text: the 40 letters x in
    // the second column make that field 40 wide. The empty tree below falls back to 32 in the same
    // way.
    EXPECT_EQ(copy->Fields()->Fields(1)->Size(), 32);
    EXPECT_EQ(copy->Fields()->Fields(2)->Size(), 40);
    QStringList first;
    for (copy->First(); !copy->Eof(); copy->Next())
      first << copy->Fields()->Fields(1)->Value().toString();
    EXPECT_EQ(first, sub ? QStringList({"a", "  |--b", "c"}) : QStringList({"a", "c"}));
  }
  TTreeList empty;
  empty.CreateColumn(QStringLiteral("V"));
  std::unique_ptr<TdxMemDataEx> none = CopyToMemoryDataSet(&empty, false, true);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->RecordCount(), 0);
  EXPECT_EQ(none->Fields()->Fields(1)->Size(), 32);
  QObject other;
  // An object that is no list the function knows gives a null result instead of an empty data set,
  // so a caller can tell "no rows" from "cannot be copied".
  EXPECT_FALSE(CopyToMemoryDataSet(&other, false, false));
}

TEST(ExportCopies, EqualDisplayLabelsAreNumbered) {
  TdxMemDataEx ds;
  for (const char *name : {"a", "b", "c"})
    ds.AddField(QLatin1String(name), ftInteger, 0, QStringLiteral("Total"));
  ds.Open();
  // The first label stays as it is and the later ones get a number, starting with 2. Fields are
  // looked up by label, as the last check does, and with three times "Total" the search could not
  // tell them apart. The tested fields start at 1 because field 0 is the one the data set adds
  // itself.
  MakeUniqueDisplayLabels(&ds);
  EXPECT_EQ(ds.Fields()->Fields(1)->DisplayLabel(), QStringLiteral("Total"));
  EXPECT_EQ(ds.Fields()->Fields(2)->DisplayLabel(), QStringLiteral("Total 2"));
  EXPECT_EQ(ds.Fields()->Fields(3)->DisplayLabel(), QStringLiteral("Total 3"));
  EXPECT_EQ(FindFieldByDisplayLabel(&ds, QStringLiteral("Total 2")), ds.Fields()->Fields(2));
}

// Opens the wizard on a list as a host window would and follows the values into a CSV file. The
// list becomes a prepared copy, so neither a database nor a query is involved.
TEST_F(ExportWizardEnv, TheHostListsExportTheirRowsThroughTheWizard) {
  BindMainEntryPoints();
  ASSERT_TRUE(TfmBaseHostWithList::ExportListHook());
  TTreeList tree;
  tree.CreateColumn(QStringLiteral("Variable"));
  tree.CreateColumn(QStringLiteral("Value"));
  TTreeListNode *n = tree.Add();
  n->SetTexts(0, QStringLiteral("port"));
  n->SetTexts(1, QStringLiteral("3306"));
  TfmDataExport *w = ShowTreeListExportWizard(nullptr, &tree, -1, QStringLiteral("list"),
                                              QStringLiteral("Export variables"), false);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->FromPreparedData());
  // Two fields for two columns: the hidden field of the copy is not offered for choosing, and the
  // check for RecId at the end shows that it does not reach the file either.
  EXPECT_EQ(w->dlFields()->RightListView()->Count(), 2);
  EXPECT_TRUE(QFileInfo(w->edFileName()->text()).fileName().startsWith(QStringLiteral("list.")));
  w->SetFormatIndex(aeCSV);
  QTemporaryDir dir;
  w->edFileName()->setText(dir.filePath(QStringLiteral("list.csv")));
  w->aReady()->trigger();
  ASSERT_TRUE(WaitUntil([&] { return w->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  QFile f(dir.filePath(QStringLiteral("list.csv")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("port"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("3306")));
  EXPECT_FALSE(text.contains(QStringLiteral("RecId")));
}

// The scratch database connected as a grid reads it (every row at once),
// with the program's entry points bound.
std::unique_ptr<TMyDatabase> GridDatabase(const tessaly::test::MySqlServer &server,
                                          const tessaly::test::ScratchDatabase &scratch) {
  std::unique_ptr<TMyDatabase> db = Registration(server, scratch);
  db->setProperty("LoadAllRowsMode", true);
  if (!db->Connect())
    return nullptr;
  // The commands are emptied and bound again, so the grid tests do not depend on what an earlier
  // test left in the table.
  DataFrameWizards() = TDataFrameWizards();
  BindMainEntryPoints();
  return db;
}

// The SQL script wizard a command opened.
TfmBaseExportSQLScriptWizard *ShownSQLScriptWizard() {
  // Gives the last visible wizard it meets, or null if there is none. Two open at once could not
  // be told apart, so a test frees one wizard before it opens the next.
  TfmBaseExportSQLScriptWizard *wizard = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *found = qobject_cast<TfmBaseExportSQLScriptWizard *>(w); found && found->isVisible())
      wizard = found;
  return wizard;
}

// Runs the SQL script wizard to its end, one INSERT a row and the script
// not loaded afterwards: the script it wrote, or a null array.
QByteArray RunScriptWizard(TfmBaseExportSQLScriptWizard *wizard) {
  // With one INSERT for each row the callers can count statements to count rows, and search the
  // script for a single row's values.
  wizard->chLoadScript()->setChecked(false);
  wizard->chMultiInsert()->setChecked(false);
  wizard->aReady()->trigger();
  if (!WaitUntil([&] { return !wizard->IsProcessRunning(); })) {
    ADD_FAILURE() << "the run did not end";
    return QByteArray();
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(wizard->FinishedWithErrors());
  QFile f(wizard->ScriptFileName());
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << wizard->ScriptFileName().toStdString();
    return QByteArray();
  }
  const QByteArray script = f.readAll();
  // readAll can give a null array for an empty file. It is replaced by an empty array that is not
  // null, so that a null result stands for a failure alone.
  return script.isNull() ? QByteArray("") : script;
}

// A data frame of the test on the database, reading the rows of a table or
// of a statement; false when they do not come.
bool ReadInto(TMyDataFrame &frame, TMyDatabase *db, const QString &table, const QString &sql) {
  // Takes the frame from its owner, which makes it a window of its own; the tests that open a
  // popup then size and show it directly. A statement goes before a table name if both are given.
  frame.setParent(nullptr);
  frame.SetShowExceptions(false);
  frame.SetDatabase(db);
  if (sql.isEmpty())
    frame.SetTableName(table);
  else
    frame.SetSQL(sql);
  frame.Execute();
  // Execute does not wait for the rows, so the frame is watched until it holds a result. A
  // statement that fails ends in false once the wait gives up.
  return WaitUntil([&] { return frame.IsResultSet(); });
}
bool ReadTable(TMyDataFrame &frame, TMyDatabase *db, const QString &table) {
  return ReadInto(frame, db, table, QString());
}
bool ReadQuery(TMyDataFrame &frame, TMyDatabase *db, const QString &sql) {
  return ReadInto(frame, db, QString(), sql);
}

// The export wizard a command opened.
TfmDataExport *ShownExportWizard() {
  // Works as ShownSQLScriptWizard does, for the data export wizard: null if none is visible.
  TfmDataExport *wizard = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *found = qobject_cast<TfmDataExport *>(w); found && found->isVisible())
      wizard = found;
  return wizard;
}

TEST_F(ExportWizardEnv, TheDataGridsExportDataOpensTheWizardOnItsQuery) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10))")),
            QString());
  ASSERT_EQ(scratch.Exec(QStringLiteral("INSERT INTO t VALUES (1, 'a'), (2, 'b')")), QString());
  std::unique_ptr<TMyDatabase> db = GridDatabase(server, scratch);
  ASSERT_TRUE(db);
  // The global timer module has to exist before a data frame is made and may go only after the
  // frame is destroyed. The inner block sees to that: the frame ends with it, and the timer is
  // deleted below.
  dmTimer = new TdmTimer();
  {
    TMyDataFrame frame(nullptr);
    frame.setParent(nullptr);
    frame.SetShowExceptions(false);
    frame.SetDatabase(db.get());
    EXPECT_TRUE(frame.FrameAction(QStringLiteral("aExportData"))->isVisible());
    frame.SetSQL(QStringLiteral("SELECT id, name FROM t"));
    frame.Execute();
    ASSERT_TRUE(WaitUntil([&] { return frame.IsResultSet(); }));
    frame.FrameAction(QStringLiteral("aExportData"))->trigger();
    TfmDataExport *wizard = ShownExportWizard();
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(wizard->IsDataFromQuery());
    // The two columns of the statement. The wizard was given the grid's query and not a table,
    // which also shows in the proposed file name below.
    EXPECT_EQ(wizard->dlFields()->RightListView()->Count(), 2);
    EXPECT_TRUE(QFileInfo(wizard->edFileName()->text())
                    .fileName()
                    .startsWith(QStringLiteral("Query_Result")));
    EXPECT_FALSE(wizard->buAddToHeader()->isHidden());
    wizard->Free();
  }
  delete dmTimer;
  dmTimer = nullptr;
  db->Disconnect();
}

// The grid's Export Data to a spreadsheet with the wizard's own formats:
// dates, date-times and times become day numbers a spreadsheet computes
// with, and the sheet states the range its cells take.
TEST_F(ExportWizardEnv, AnXlsxFromTheGridHoldsDateCellsAndItsUsedRange) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10), "
                                        "d DATE, dt DATETIME, tm TIME)")),
            QString());
  // Strict mode would refuse the zero date, so sql_mode is emptied for the last row. That row and
  // the 100 hour time have no counterpart among a spreadsheet's dates, and row 3 leaves its cells
  // empty.
  ASSERT_EQ(scratch.Exec(QStringLiteral(
                "INSERT INTO t VALUES (1, 'a', '2022-06-15', '2022-06-15 13:14:08', '13:14:08'), "
                "(2, 'b', '1999-01-31', '1999-01-31 00:00:00', '00:00:01'), "
                "(3, NULL, NULL, NULL, NULL), "
                "(4, 'd', '2026-12-30', '2026-12-30 23:59:59', '23:59:59'); SET sql_mode = ''; "
                "INSERT INTO t VALUES (5, 'z', '0000-00-00', '0000-00-00 00:00:00', '100:00:00')")),
            QString());
  std::unique_ptr<TMyDatabase> db = GridDatabase(server, scratch);
  ASSERT_TRUE(db);
  dmTimer = new TdmTimer();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("out.xlsx"));
  {
    TMyDataFrame frame(nullptr);
    ASSERT_TRUE(ReadQuery(frame, db.get(), QStringLiteral("SELECT * FROM t ORDER BY id")));
    frame.FrameAction(QStringLiteral("aExportData"))->trigger();
    TfmDataExport *wizard = ShownExportWizard();
    ASSERT_TRUE(wizard);
    // The button is clicked, unlike in the tests that set its checked state, so the choice takes
    // the way a user's click takes. The formats are left at the wizard's own values here.
    wizard->rgDestFormat()->button(aeXlsx)->click();
    ASSERT_EQ(wizard->ExportEngine()->ExportType(), aeXlsx);
    wizard->edFileName()->setText(file);
    ASSERT_TRUE(RunToTheEnd(wizard));
    const TExportProgress &progress = wizard->ProgressFrame()->Progress();
    ASSERT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
    EXPECT_EQ(progress.ExportedRows(), 5);
    wizard->Free();
  }
  delete dmTimer;
  dmTimer = nullptr;
  db->Disconnect();

  const QString sheet =
      QString::fromUtf8(ReadPackageParts(file).value(QStringLiteral("xl/worksheets/sheet1.xml")));
  // Captions in row 1, five rows below them, five columns.
  EXPECT_TRUE(sheet.contains(QStringLiteral("<dimension ref=\"A1:E6\"/>"))) << sheet.toStdString();
  // Record n stands in sheet row n + 1, and C, D and E are the date, the date-time and the time.
  // The list covers records 1 and 2 in full and the date-time of record 4. A cell of type "s"
  // points to a shared text and so would not be a number.
  for (const char *ref : {"C2", "D2", "E2", "C3", "D3", "E3", "D5"}) {
    const QRegularExpression cell(QStringLiteral("<c r=\"%1\"[^>]*>").arg(QLatin1String(ref)));
    const QString tag = cell.match(sheet).captured(0);
    EXPECT_FALSE(tag.isEmpty() || tag.contains(QStringLiteral("t=\"s\"")))
        << ref << tag.toStdString();
  }
  // What a spreadsheet makes of the cells: dates, date-times and times.
  QString error;
  const QString flat = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fods"), QStringLiteral("fods"), error));
  ASSERT_FALSE(flat.isEmpty()) << error.toStdString();
  // (LibreOffice writes a date-time at midnight as the day alone.)
  QStringList cells;
  // The \1 repeats the type found before it, so a date cell must carry a date-value and a time
  // cell a time-value. Group 2 is the value itself.
  const QRegularExpression typed(
      QStringLiteral("office:value-type=\"(date|time)\" office:\\1-value=\"([^\"]*)\""));
  for (auto it = typed.globalMatch(flat); it.hasNext();)
    cells << it.next().captured(2);
  // Nine values: three columns for each of the records 1, 2 and 4. Record 3 is NULL and record 5
  // is kept as text, so neither adds one.
  EXPECT_EQ(cells, (QStringList{"2022-06-15", "2022-06-15T13:14:08", "PT13H14M08S", "1999-01-31",
                                "1999-01-31", "PT00H00M01S", "2026-12-30", "2026-12-30T23:59:59",
                                "PT23H59M59S"}));
  // The zero date and a time beyond a day hold no day number: they stay as the server's texts.
  for (const char *text :
       {">0000-00-00</text:p>", ">0000-00-00 00:00:00</text:p>", ">100:00:00</text:p>"})
    EXPECT_TRUE(flat.contains(QLatin1String(text))) << text;
}

// 5,000 cities on a database that shows the first 1,000 of a result, with
// the program's entry points bound: a small result to export.
std::unique_ptr<TMyDatabase> SmallCityDatabase(const tessaly::test::MySqlServer &server,
                                               tessaly::test::ScratchDatabase &scratch) {
  // seq_1_to_5000 is a virtual table of MariaDB's Sequence engine. On a server without it the
  // INSERT fails, and the null result stops the test at its assertion.
  if (!scratch.Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name VARCHAR(40))"))
           .isEmpty() ||
      !scratch
           .Exec(QStringLiteral(
               "INSERT INTO city SELECT seq, CONCAT('city ', seq) FROM seq_1_to_5000"))
           .isEmpty())
    return nullptr;
  std::unique_ptr<TMyDatabase> db = Registration(server, scratch);
  // These are set before Connect, so the connection has them from its start. They give the grid
  // the first 1000 of 5000 rows, and that difference is what lets the tests tell the grid's rows
  // from all records by their number.
  db->setProperty("LoadAllRowsMode", true);
  db->setProperty("SelectAll", false);
  db->setProperty("LimitRecords", 1000);
  if (!db->Connect())
    return nullptr;
  DataFrameWizards() = TDataFrameWizards();
  BindMainEntryPoints();
  return db;
}

// The rows of a small result leave as the grid shows them (its columns'
// order, its rows' order, the page of the limit); all records go by SQL.
TEST_F(ExportWizardEnv, ASmallResultExportsTheGridsRowsAndAllRecordsGoBySQL) {
  // Opens the wizard twice from one grid and answers its question each way: mrNo takes the rows as
  // the grid shows them, mrYes reads the table again by SQL. Sorting and moving a column
  // beforehand gives the grid an order the table does not have, so captions and first row reveal
  // the source.
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  auto db = SmallCityDatabase(server, scratch);
  ASSERT_TRUE(db);
  ASSERT_TRUE(DataFrameWizards().ShowGridExportWizard);
  dmTimer = new TdmTimer();
  QTemporaryDir dir;
  {
    dataview_test::TfmTypedChild owner(1);
    TMyDataFrame frame(&owner);
    ASSERT_TRUE(ReadTable(frame, db.get(), QStringLiteral("city")));
    ASSERT_EQ(frame.RecordCount(), 1000);
    ASSERT_TRUE(frame.ShowLimit());
    TDataGridTableView *view = frame.FocusedView();
    ASSERT_TRUE(view);
    // name before id, as the user dragged it, and the rows by name from Z
    view->ClickSortItem(1, false);
    // The first click sorts upwards, the second one downwards.
    view->ClickSortItem(1, false);
    ASSERT_TRUE(WaitUntil([&] { return frame.IsResultSet() && view->model()->rowCount() > 0; }));
    // The view is asked for again after the sorted rows have come, instead of relying on the
    // pointer from before. The column is moved only now, so the new reading cannot undo it.
    view = frame.FocusedView();
    view->horizontalHeader()->moveSection(1, 0);
    QAbstractItemModel *shown = view->model();
    // Moving a header section changes what is seen and not the model, so the name is still model
    // column 1 and the id column 0.
    const QString firstShown = QStringLiteral("\"%1\",%2")
                                   .arg(shown->data(shown->index(0, 1)).toString(),
                                        shown->data(shown->index(0, 0)).toString());
    // Names sort as text, so "city 999" comes after "city 5000" and leads the list when it runs
    // backwards.
    ASSERT_EQ(firstShown, QStringLiteral("\"city 999\",999"));

    struct Case {
      int Answer;
      bool FromGrid;
      int Rows;
    };
    for (const Case &c : {Case{mrNo, true, 1000}, Case{mrYes, false, 5000}}) {
      SCOPED_TRACE(c.Answer);
      dataview_test::TDialogLog dialogs;
      dialogs.Answer(c.Answer);
      frame.FrameAction(QStringLiteral("aExportData"))->trigger();
      ASSERT_EQ(dialogs.Shown.size(), 1);
      TfmDataExport *wizard = nullptr;
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<TfmDataExport *>(w); found && found->isVisible())
          wizard = found;
      ASSERT_TRUE(wizard);
      EXPECT_EQ(wizard->FromPreparedData(), c.FromGrid);
      wizard->SetFormatIndex(aeCSV);
      // The answer is part of the file name, so the second export finds no file of the first one
      // in its way.
      const QString file = dir.filePath(QStringLiteral("city%1.csv").arg(c.Answer));
      wizard->edFileName()->setText(file);
      wizard->aReady()->trigger();
      ASSERT_TRUE(WaitUntil([&] { return wizard->ThreadTerminatedFlag(); }));
      QCoreApplication::processEvents();
      EXPECT_FALSE(wizard->ProgressFrame()->Progress().WithErrors());
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      // The file ends in a line break, which leaves an empty last piece. It is dropped, and what
      // remains is the caption line and one line for each record.
      QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
      if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
      ASSERT_EQ(lines.size(), c.Rows + 1);
      if (c.FromGrid) {
        // the grid's columns in the grid's order
        EXPECT_EQ(lines[0], QStringLiteral("\"name\",\"id\""));
        EXPECT_EQ(lines[1], firstShown);
      } else {
        EXPECT_EQ(lines[0], QStringLiteral("\"id\",\"name\""));
        // Record 5000 lies beyond the 1000 rows of the grid, so it can only have come from the
        // table.
        EXPECT_TRUE(lines.filter(QStringLiteral("\"city 5000\"")).size() == 1)
            << lines.back().toStdString();
      }
      wizard->Free();
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(frame.RecordCount(), 1000) << "the data are not reloaded";
  }
  delete dmTimer;
  dmTimer = nullptr;
  db->Disconnect();
}

// Export as SQL Script of a small result writes the grid's rows as shown
// (its columns' order, its rows' order, the page of the limit); all
// records go by SQL.
TEST_F(ExportWizardEnv, ASmallResultsSQLScriptHoldsTheGridsRows) {
  // Does for the SQL script wizard what the test before does for the export wizard, with the same
  // sorted grid and moved column. PreparedRows is set when the rows come from the grid and null
  // when the wizard reads them by SQL.
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  QTemporaryDir dir;
  auto db = SmallCityDatabase(server, scratch);
  ASSERT_TRUE(db);
  db->setProperty("ExportLastDir", dir.path());
  ASSERT_TRUE(DataFrameWizards().ShowGridExportSQLScriptWizard);
  dmTimer = new TdmTimer();
  {
    dataview_test::TfmTypedChild owner(1);
    TMyDataFrame frame(&owner);
    ASSERT_TRUE(ReadTable(frame, db.get(), QStringLiteral("city")));
    ASSERT_EQ(frame.RecordCount(), 1000);
    TDataGridTableView *view = frame.FocusedView();
    ASSERT_TRUE(view);
    // name before id, and the rows by name from Z
    view->ClickSortItem(1, false);
    view->ClickSortItem(1, false);
    ASSERT_TRUE(WaitUntil([&] { return frame.IsResultSet() && view->model()->rowCount() > 0; }));
    view = frame.FocusedView();
    view->horizontalHeader()->moveSection(1, 0);

    struct Case {
      int Answer;
      bool FromGrid;
      int Rows;
    };
    for (const Case &c : {Case{mrNo, true, 1000}, Case{mrYes, false, 5000}}) {
      SCOPED_TRACE(c.Answer);
      dataview_test::TDialogLog dialogs;
      dialogs.Answer(c.Answer);
      frame.FrameAction(QStringLiteral("aExportAsInsert"))->trigger();
      ASSERT_EQ(dialogs.Shown.size(), 1);
      TfmBaseExportSQLScriptWizard *wizard = ShownSQLScriptWizard();
      ASSERT_TRUE(wizard);
      EXPECT_EQ(wizard->PreparedRows() != nullptr, c.FromGrid);
      const QStringList fields = wizard->SelectedFields();
      // The order of the chosen fields becomes the column order of the INSERT, so a column moved
      // in the grid has to show up here already.
      EXPECT_EQ(fields, c.FromGrid ? QStringList({"name", "id"}) : QStringList({"id", "name"}));
      const QByteArray written = RunScriptWizard(wizard);
      ASSERT_FALSE(written.isNull());
      const QString script = QString::fromUtf8(written);
      EXPECT_EQ(script.count(QStringLiteral("INSERT INTO")), c.Rows);
      if (c.FromGrid) {
        // the first row shown comes first, in the grid's column order
        const qsizetype first = script.indexOf(QStringLiteral("INSERT INTO"));
        // Cuts out the text from the first INSERT INTO to its semicolon, both included, and folds
        // line breaks into blanks. The script may have other text ahead of the first INSERT, which
        // is skipped this way.
        EXPECT_EQ(
            script.mid(first, script.indexOf(QLatin1Char(';'), first) - first + 1).simplified(),
            QStringLiteral("INSERT INTO `city` (`name`, `id`) VALUES ('city 999',999);"));
      } else {
        EXPECT_TRUE(script.contains(QStringLiteral("'city 5000'")));
      }
      wizard->Free();
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(frame.RecordCount(), 1000) << "the data are not reloaded";
  }
  delete dmTimer;
  dmTimer = nullptr;
  db->Disconnect();
}

// The SQL script a grid of the table writes from its popup (Data
// Manipulation > Export as SQL Script), run to its end.
void GridScriptOf(const tessaly::test::MySqlServer &server, tessaly::test::ScratchDatabase &scratch,
                  const QString &table, QByteArray &bytes) {
  // Assertions that leave a function need it to return void, so the script goes out through bytes.
  // Callers wrap the call in ASSERT_NO_FATAL_FAILURE, as an assertion in here ends this function
  // and not the test.
  QTemporaryDir dir;
  std::unique_ptr<TMyDatabase> db = GridDatabase(server, scratch);
  ASSERT_TRUE(db);
  db->setProperty("ExportLastDir", dir.path());
  dmTimer = new TdmTimer();
  // Deletes the timer on each way out, an early return by an assertion included. It is made before
  // the inner block and so runs after the frame is gone, yet before db is destroyed.
  auto timer = qScopeGuard([] {
    delete dmTimer;
    dmTimer = nullptr;
  });
  {
    dataview_test::TfmTypedChild owner(1);
    TMyDataFrame frame(&owner);
    ASSERT_TRUE(ReadTable(frame, db.get(), table));
    // The popup is opened at the centre of the first cell, and that point exists only once the
    // frame has a size and has been laid out.
    frame.resize(800, 400);
    frame.show();
    QCoreApplication::processEvents();
    dataview_test::TDialogLog dialogs;
    // Should the command ask about the records, No takes the rows of the grid. The assertion on
    // PreparedRows below makes sure that this is the path being tested.
    dialogs.Answer(mrNo);
    TDataGridTableView *view = frame.FocusedView();
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(
        view->viewport(), view->visualRect(view->model()->index(0, 0)).center(),
        {QStringLiteral("Data Manipulation"),
         QStringLiteral("Export '%1' as SQL Script").arg(table)},
        &why))
        << why.toStdString();
    TfmBaseExportSQLScriptWizard *wizard = ShownSQLScriptWizard();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(wizard->PreparedRows());
    bytes = RunScriptWizard(wizard);
    ASSERT_FALSE(bytes.isNull());
    wizard->Free();
    QCoreApplication::processEvents();
  }
  db->Disconnect();
}

// The SQL script of a grid's rows (the grid's popup, Data Manipulation >
// Export as SQL Script) writes each date and time value in its type's own
// form, as the server has it: a DATE without a time, fractions to the
// microsecond, times past a day and below zero, the zero date. Fed to the
// client in an empty database, the script gives the same rows.
TEST_F(ExportWizardEnv, AGridsSQLScriptKeepsItsDatesAsTheServerHasThem) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QLatin1String(export_test::DateTimeTableSql())), QString());
  // The rows need an empty sql_mode, since strict mode would not store a zero date.
  ASSERT_EQ(scratch.Exec(QStringLiteral("SET sql_mode = ''; ") +
                         QLatin1String(export_test::DateTimeRowsSql())),
            QString());
  QByteArray bytes;
  ASSERT_NO_FATAL_FAILURE(GridScriptOf(server, scratch, QStringLiteral("t"), bytes));
  // Comparing rows in a second database tests the meaning of the script and not its spelling: a
  // value that changes on its way through the client shows as a difference.
  export_test::ExpectScriptRecreatesDateTimeRows(server, scratch.Name(), bytes);
}

// A grid's rows exported to CSV from its popup (Data Manipulation > Export
// Data), with the wizard's formats: times and date-times keep the fraction
// digits their columns keep, a column without them shows none, and values
// no Qt date holds go as their texts.
TEST_F(ExportWizardEnv, AGridsCsvKeepsTheFractionsOfASecondItsColumnsKeep) {
  // Each column has its own number of fraction digits: 6, 6, 3, none and 2. The one format for
  // date-times and the one for times have to serve them all, so the digits must come from the
  // column.
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, dt DATETIME(6), "
                                        "tm TIME(6), ts TIMESTAMP(3) NULL, d0 DATETIME, "
                                        "t2 TIME(2))")),
            QString());
  ASSERT_EQ(scratch.Exec(QStringLiteral(
                "SET sql_mode = ''; INSERT INTO t VALUES (1, '2024-02-29 13:45:06.123456', "
                "'13:45:06.5', '2024-02-29 13:45:06.125', '2024-02-29 13:45:06', '01:02:03.04'), "
                "(2, '0000-00-00 00:00:00', '-100:00:00.000001', NULL, NULL, '00:00:00')")),
            QString());
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.csv"));
  std::unique_ptr<TMyDatabase> db = GridDatabase(server, scratch);
  ASSERT_TRUE(db);
  dmTimer = new TdmTimer();
  {
    dataview_test::TfmTypedChild owner(1);
    TMyDataFrame frame(&owner);
    ASSERT_TRUE(ReadTable(frame, db.get(), QStringLiteral("t")));
    frame.resize(800, 400);
    frame.show();
    QCoreApplication::processEvents();
    dataview_test::TDialogLog dialogs;
    dialogs.Answer(mrNo);
    TDataGridTableView *view = frame.FocusedView();
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(
        view->viewport(), view->visualRect(view->model()->index(0, 0)).center(),
        {QStringLiteral("Data Manipulation"), QStringLiteral("aExportData")}, &why))
        << why.toStdString();
    TfmDataExport *wizard = ShownExportWizard();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(wizard->FromPreparedData());
    wizard->rgDestFormat()->button(aeCSV)->click();
    wizard->edFileName()->setText(file);
    // Neither format names any fraction digits, so those in the expected file are added for each
    // column by the export.
    wizard->ExportEngine()->Formats()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    wizard->ExportEngine()->Formats()->SetTimeFormat(QStringLiteral("hh:nn:ss"));
    ASSERT_TRUE(RunToTheEnd(wizard));
    const TExportProgress &progress = wizard->ProgressFrame()->Progress();
    ASSERT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
    wizard->Free();
    QCoreApplication::processEvents();
  }
  delete dmTimer;
  dmTimer = nullptr;
  db->Disconnect();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A byte order mark is taken off before the comparison. In record 1 the time .5 is padded to
  // .500000, as its column keeps six digits, while d0 shows none. In record 2 the zero date and
  // the time below minus 100 hours come as texts, and the two NULLs leave nothing between the
  // commas.
  EXPECT_EQ(QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).toStdString(),
            "\"id\",\"dt\",\"tm\",\"ts\",\"d0\",\"t2\"\r\n"
            "1,2024-02-29 13:45:06.123456,13:45:06.500000,2024-02-29 13:45:06.125,"
            "2024-02-29 13:45:06,01:02:03.04\r\n"
            "2,0000-00-00 00:00:00.000000,-100:00:00.000001,,,00:00:00.00\r\n");
}

// The same grid's sheets keep the fractions too: an ODS cell's value holds
// every digit, an XLSX cell shows the milliseconds it holds.
TEST_F(ExportWizardEnv, AGridsSheetsKeepTheFractionsOfASecondItsColumnsKeep) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, dt DATETIME(6), "
                                        "tm TIME(6))")),
            QString());
  ASSERT_EQ(scratch.Exec(QStringLiteral("INSERT INTO t VALUES "
                                        "(1, '1999-12-31 23:59:59.999999', '13:45:06.5')")),
            QString());
  QTemporaryDir dir;
  std::unique_ptr<TMyDatabase> db = GridDatabase(server, scratch);
  ASSERT_TRUE(db);
  dmTimer = new TdmTimer();
  // Each format gets a frame and a wizard of its own over the same connection, which is why the
  // connection and the timer are closed after the loop.
  for (const TAllowedExport type : {aeODS, aeXlsx}) {
    SCOPED_TRACE(int(type));
    const QString file =
        dir.filePath(type == aeODS ? QStringLiteral("t.ods") : QStringLiteral("t.xlsx"));
    {
      dataview_test::TfmTypedChild owner(1);
      TMyDataFrame frame(&owner);
      ASSERT_TRUE(ReadTable(frame, db.get(), QStringLiteral("t")));
      frame.resize(800, 400);
      frame.show();
      QCoreApplication::processEvents();
      dataview_test::TDialogLog dialogs;
      dialogs.Answer(mrNo);
      TDataGridTableView *view = frame.FocusedView();
      QString why;
      ASSERT_TRUE(tessaly::test::RunPopupCommand(
          view->viewport(), view->visualRect(view->model()->index(0, 0)).center(),
          {QStringLiteral("Data Manipulation"), QStringLiteral("aExportData")}, &why))
          << why.toStdString();
      TfmDataExport *wizard = ShownExportWizard();
      ASSERT_TRUE(wizard);
      ASSERT_TRUE(wizard->FromPreparedData());
      wizard->rgDestFormat()->button(type)->click();
      wizard->edFileName()->setText(file);
      wizard->ExportEngine()->Formats()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
      wizard->ExportEngine()->Formats()->SetTimeFormat(QStringLiteral("hh:nn:ss"));
      ASSERT_TRUE(RunToTheEnd(wizard));
      const TExportProgress &progress = wizard->ProgressFrame()->Progress();
      ASSERT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
      wizard->Free();
      QCoreApplication::processEvents();
    }
    if (type == aeODS) {
      const QString content =
          QString::fromUtf8(ReadPackageParts(file).value(QStringLiteral("content.xml")));
      for (const char *value : {"office:date-value=\"1999-12-31T23:59:59.999999\"",
                                "office:time-value=\"PT13H45M06.500000S\""})
        EXPECT_TRUE(content.contains(QLatin1String(value))) << value;
    } else {
      std::vector<QStringList> grid;
      QString error;
      ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << error.toStdString();
      ASSERT_EQ(grid.size(), 2u);
      // An XLSX cell shows three digits, and they are cut, not rounded: .999999 has to stay .999,
      // as rounding it up would move the value into the year 2000.
      EXPECT_EQ(grid[1], (QStringList{"1", "1999-12-31 23:59:59.999", "13:45:06.500"}));
    }
  }
  delete dmTimer;
  dmTimer = nullptr;
  db->Disconnect();
}

// Each file exported from the popup of a grid showing the table (Data
// Manipulation > Export Data) in the format given with it; the hook sets
// up each wizard before it runs.
void ExportFromTheGridsPopup(TMyDatabase *db, const QString &table,
                             const std::vector<std::pair<TAllowedExport, QString>> &files,
                             const std::function<void(TfmDataExport *)> &prepare = {}) {
  // One grid serves all files: the popup is opened again for each of them, and the wizard is freed
  // before the next round. The connection is closed at the end, so a caller reads the files
  // afterwards but cannot use db for another query without connecting again.
  dmTimer = new TdmTimer();
  {
    dataview_test::TfmTypedChild owner(1);
    TMyDataFrame frame(&owner);
    ASSERT_TRUE(ReadTable(frame, db, table));
    frame.resize(800, 400);
    frame.show();
    QCoreApplication::processEvents();
    TDataGridTableView *view = frame.FocusedView();
    for (const auto &[type, file] : files) {
      SCOPED_TRACE(file.toStdString());
      dataview_test::TDialogLog dialogs;
      dialogs.Answer(mrNo);
      QString why;
      ASSERT_TRUE(tessaly::test::RunPopupCommand(
          view->viewport(), view->visualRect(view->model()->index(0, 0)).center(),
          {QStringLiteral("Data Manipulation"), QStringLiteral("aExportData")}, &why))
          << why.toStdString();
      TfmDataExport *wizard = ShownExportWizard();
      ASSERT_TRUE(wizard);
      ASSERT_TRUE(wizard->FromPreparedData());
      wizard->rgDestFormat()->button(type)->click();
      wizard->edFileName()->setText(file);
      // Called after the format and the file name are set and right before the run, so what it
      // changes is what the run uses. An empty function is skipped.
      if (prepare)
        prepare(wizard);
      ASSERT_TRUE(RunToTheEnd(wizard));
      const TExportProgress &progress = wizard->ProgressFrame()->Progress();
      ASSERT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
      wizard->Free();
      QCoreApplication::processEvents();
    }
  }
  delete dmTimer;
  dmTimer = nullptr;
  db->Disconnect();
}

// A table of BIT values with the top bit set and not, and NULLs.
const char *const kBitsTable =
    "CREATE TABLE bv (id INT PRIMARY KEY, b1 BIT(1), b63 BIT(63), b64 BIT(64))";
// The values lie around the sign bit. 0x7FFFFFFFFFFFFFFF is 9223372036854775807, the largest
// signed number; 0x8000000000000000 is one more. 0xFFFFFFFFFFFFCFC7 is 18446744073709539271 and
// would read as -12345 if it were taken as signed.
const char *const kBitsRows =
    "INSERT INTO bv VALUES (1, 1, 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), "
    "(2, 0, 5, 0x8000000000000000), (3, NULL, NULL, 0xFFFFFFFFFFFFCFC7), "
    "(4, 1, 0, 0x7FFFFFFFFFFFFFFF), (5, 0, 1, NULL)";

// A grid's BIT values exported from its popup (Data Manipulation > Export
// Data) leave as the unsigned numbers the grid shows: a BIT(64) with its
// top bit set is no negative number (all bits set as -1).
TEST_F(ExportWizardEnv, AGridsBitValuesLeaveAsTheNumbersTheGridShows) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QLatin1String(kBitsTable)), QString());
  ASSERT_EQ(scratch.Exec(QLatin1String(kBitsRows)), QString());
  QTemporaryDir dir;
  std::unique_ptr<TMyDatabase> db = GridDatabase(server, scratch);
  ASSERT_TRUE(db);
  const struct {
    TAllowedExport Type;
    const char *File;
  } formats[] = {{aeCSV, "bv.csv"}, {aeTXT, "bv.txt"}, {aeXML, "bv.xml"}, {aeXlsx, "bv.xlsx"}};
  std::vector<std::pair<TAllowedExport, QString>> files;
  for (const auto &f : formats)
    files.emplace_back(f.Type, dir.filePath(QLatin1String(f.File)));
  // All files are written first and read afterwards, since the helper closes the connection when
  // it is done.
  ASSERT_NO_FATAL_FAILURE(ExportFromTheGridsPopup(db.get(), QStringLiteral("bv"), files));
  for (const auto &f : formats) {
    SCOPED_TRACE(f.File);
    const QString file = dir.filePath(QLatin1String(f.File));
    QString text;
    if (f.Type == aeXlsx) {
      // A sheet keeps a number of twenty digits as a shared text.
      const QMap<QString, QByteArray> parts = ReadPackageParts(file);
      text = QString::fromUtf8(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")) +
                               parts.value(QStringLiteral("xl/sharedStrings.xml")));
    } else {
      QFile in(file);
      ASSERT_TRUE(in.open(QIODevice::ReadOnly));
      text = QString::fromUtf8(in.readAll());
    }
    ASSERT_FALSE(text.isEmpty());
    for (const char *number : {"18446744073709551615", "9223372036854775808",
                               "18446744073709539271", "9223372036854775807"})
      EXPECT_TRUE(text.contains(QLatin1String(number))) << number << "\n" << text.toStdString();
    // What 0x8000000000000000 and 0xFFFFFFFFFFFFCFC7 become when read as signed numbers. The value
    // with all bits set would be -1, too short to search for in a whole file; the exact comparison
    // of the CSV below covers it.
    for (const char *number : {"-9223372036854775808", "-12345"})
      EXPECT_FALSE(text.contains(QLatin1String(number))) << number << "\n" << text.toStdString();
  }
  QFile csv(dir.filePath(QStringLiteral("bv.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // A NULL leaves its place empty: record 3 has nothing between its commas, and record 5 ends in
  // one.
  EXPECT_EQ(QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).toStdString(),
            "\"id\",\"b1\",\"b63\",\"b64\"\r\n"
            "1,1,9223372036854775807,18446744073709551615\r\n"
            "2,0,5,9223372036854775808\r\n"
            "3,,,18446744073709539271\r\n"
            "4,1,0,9223372036854775807\r\n"
            "5,0,1,\r\n");
}

// A grid's YEAR exported from its popup reads as a year in the sheets, as
// the same table exported from the explorer does: "2006", never the amount
// "2,006"; an INT beside it keeps the grouped integer format.
TEST_F(ExportWizardEnv, AGridsYearLeavesUngroupedInTheSheets) {
  // 1901 and 2155 are the ends of the YEAR range. The INT column beside it holds numbers of
  // similar size, so a grouping that goes by the value and not by the column's type would be
  // noticed.
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  ASSERT_EQ(
      scratch.Exec(QStringLiteral("CREATE TABLE yr (id INT PRIMARY KEY, made YEAR, length INT)")),
      QString());
  ASSERT_EQ(scratch.Exec(QStringLiteral(
                "INSERT INTO yr VALUES (1, 2006, 1000), (2, 1901, 7), (3, 2155, 12345)")),
            QString());
  QTemporaryDir dir;
  std::unique_ptr<TMyDatabase> db = GridDatabase(server, scratch);
  ASSERT_TRUE(db);
  const struct {
    TAllowedExport Type;
    const char *File;
  } formats[] = {{aeXlsx, "yr.xlsx"}, {aeXLS, "yr.xls"}, {aeODS, "yr.ods"}};
  std::vector<std::pair<TAllowedExport, QString>> files;
  for (const auto &f : formats)
    files.emplace_back(f.Type, dir.filePath(QLatin1String(f.File)));
  ASSERT_NO_FATAL_FAILURE(
      ExportFromTheGridsPopup(db.get(), QStringLiteral("yr"), files, [](TfmDataExport *wizard) {
        // Fixed to a comma so that the grouped texts expected below do not depend on the locale of
        // the machine.
        wizard->ExportEngine()->Formats()->SetThousandSeparator(QLatin1Char(','));
      }));
  for (const auto &f : formats) {
    SCOPED_TRACE(f.File);
    std::vector<QStringList> grid;
    QString error;
    ASSERT_TRUE(ReadWithLibreOffice(dir.filePath(QLatin1String(f.File)), QString(), grid, error))
        << error.toStdString();
    ASSERT_EQ(grid.size(), 4u);
    // Without the id, the row holds the year and the INT. The INT reads as 1,000 in the two Excel
    // formats and as 1000 in ODS, while the year has no separator in any of them.
    EXPECT_EQ(grid[1].mid(1), (QStringList{"2006", f.Type == aeODS ? "1000" : "1,000"}));
    EXPECT_EQ(grid[2].value(1), QStringLiteral("1901"));
    EXPECT_EQ(grid[3].mid(1), (QStringList{"2155", f.Type == aeODS ? "12345" : "12,345"}));
  }
}

// The SQL script of a grid's BIT values (its popup, Data Manipulation >
// Export as SQL Script) writes the unsigned numbers of their bits, and the
// client makes the same bits of it in an empty table.
TEST_F(ExportWizardEnv, AGridsSQLScriptWritesBitValuesAsTheirUnsignedNumbers) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QLatin1String(kBitsTable)), QString());
  ASSERT_EQ(scratch.Exec(QLatin1String(kBitsRows)), QString());
  QByteArray bytes;
  ASSERT_NO_FATAL_FAILURE(GridScriptOf(server, scratch, QStringLiteral("bv"), bytes));
  const QString script = QString::fromUtf8(bytes).simplified();
  for (const char *values :
       {"(1,1,9223372036854775807,18446744073709551615);", "(2,0,5,9223372036854775808);",
        "(3,NULL,NULL,18446744073709539271);", "(4,1,0,9223372036854775807);", "(5,0,1,NULL);"})
    EXPECT_TRUE(script.contains(QLatin1String(values))) << values << "\n" << script.toStdString();
  // Only the table is made here; its rows have to come from the script.
  tessaly::test::ScratchDatabase empty(server);
  ASSERT_EQ(empty.Exec(QLatin1String(kBitsTable)), QString());
  // Under STRICT_ALL_TABLES a number too large for its column is an error instead of being
  // clipped, so a wrong value cannot slip in unnoticed.
  ASSERT_EQ(
      export_test::ReplayScript(server, empty.Name(), bytes, QStringLiteral("STRICT_ALL_TABLES")),
      QString());
  // HEX gives the bits as readable digits; a raw BIT value would reach the client as bytes.
  const QString all = QStringLiteral("SELECT id, HEX(b1), HEX(b63), HEX(b64) FROM bv ORDER BY id");
  const QStringList rows = export_test::ClientRows(server, scratch.Name(), all);
  // Checked before the comparison, because two queries that both returned nothing would also be
  // equal.
  EXPECT_EQ(rows.size(), 5);
  EXPECT_EQ(export_test::ClientRows(server, empty.Name(), all), rows);
}

// A grid's rows exported to a DBF table from its popup: each numeric field
// is as wide as its column's type and keeps the column's decimals, so the
// largest BIGINT UNSIGNED fits and no decimal of a DECIMAL is rounded away.
TEST_F(ExportWizardEnv, AGridsDbfKeepsEveryDigitOfItsNumbers) {
  // Reads the DBF file byte by byte instead of through another program, so that the declared width
  // and decimals of each field are checked as well as its value.
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE n (id INT PRIMARY KEY, bu BIGINT UNSIGNED, "
                                        "de DECIMAL(20,6), d2 DECIMAL(5,2))")),
            QString());
  ASSERT_EQ(
      scratch.Exec(QStringLiteral("INSERT INTO n VALUES "
                                  "(1, 18446744073709551615, -12345678901234.123456, -999.99), "
                                  "(2, 0, 0.000001, 0.01)")),
      QString());
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("n.dbf"));
  std::unique_ptr<TMyDatabase> db = GridDatabase(server, scratch);
  ASSERT_TRUE(db);
  dmTimer = new TdmTimer();
  {
    dataview_test::TfmTypedChild owner(1);
    TMyDataFrame frame(&owner);
    ASSERT_TRUE(ReadTable(frame, db.get(), QStringLiteral("n")));
    frame.resize(800, 400);
    frame.show();
    QCoreApplication::processEvents();
    dataview_test::TDialogLog dialogs;
    dialogs.Answer(mrNo);
    TDataGridTableView *view = frame.FocusedView();
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(
        view->viewport(), view->visualRect(view->model()->index(0, 0)).center(),
        {QStringLiteral("Data Manipulation"), QStringLiteral("aExportData")}, &why))
        << why.toStdString();
    TfmDataExport *wizard = ShownExportWizard();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(wizard->FromPreparedData());
    wizard->rgDestFormat()->button(aeDBF)->click();
    wizard->edFileName()->setText(file);
    ASSERT_TRUE(RunToTheEnd(wizard));
    const TExportProgress &progress = wizard->ProgressFrame()->Progress();
    ASSERT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
    wizard->Free();
    QCoreApplication::processEvents();
  }
  delete dmTimer;
  dmTimer = nullptr;
  db->Disconnect();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_GT(bytes.size(), 32 + 4 * 32);
  // The header size stands in bytes 8 and 9 and the record size in 10 and 11, low byte first. The
  // conversion to quint8 is needed where char is signed: the header here is 161 bytes long, and
  // that byte would otherwise count as negative.
  const int headerSize = quint8(bytes[8]) | quint8(bytes[9]) << 8;
  const int recordSize = quint8(bytes[10]) | quint8(bytes[11]) << 8;
  // A file header of 32 bytes, four field descriptors of 32 bytes each and one closing byte, 161
  // in all. A field too many or too few shows here before the records are read at a wrong place.
  ASSERT_EQ(headerSize, 32 + 4 * 32 + 1);
  QStringList fields;
  std::vector<int> lengths;
  for (int i = 0; i < 4; ++i) {
    // In a descriptor the name takes the first 11 bytes, padded with zeros, the type letter
    // follows at 11, the width stands at 16 and the decimals at 17. Passing constData ends the
    // name at its first zero, so the padding is left out.
    const QByteArray d = bytes.mid(32 + 32 * i, 32);
    lengths.push_back(quint8(d[16]));
    fields << QStringLiteral("%1 %2 %3.%4")
                  .arg(QString::fromLatin1(d.left(11).constData()), QChar(d[11]))
                  .arg(quint8(d[16]))
                  .arg(quint8(d[17]));
  }
  // A DECIMAL's field is its precision and two more wide (sign and point).
  EXPECT_EQ(fields, (QStringList{"ID N 11.0", "BU N 22.0", "DE N 22.6", "D2 N 7.2"}));
  const QStringList expected[] = {
      {"1", "18446744073709551615", "-12345678901234.123456", "-999.99"},
      {"2", "0", "0.000001", "0.01"}};
  for (int r = 0; r < 2; ++r) {
    const QByteArray record = bytes.mid(headerSize + r * recordSize, recordSize);
    QStringList values;
    // Each record begins with one byte that marks it as deleted or not, so the first field starts
    // at 1. The others follow without separators, and adding up the widths finds them.
    int at = 1;
    for (int length : lengths) {
      values << QString::fromLatin1(record.mid(at, length)).trimmed();
      at += length;
    }
    EXPECT_EQ(values, expected[r]) << record.toStdString();
  }
}

// Walks through the pages of a CSV export in its default size, then runs it and takes a picture of
// the finish page. VisitEveryFormatsPages does the walk for all formats but does not run them.
TEST_F(ExportWizardEnv, EveryPageShowsItsTextsUncut) {
  TTreeList tree;
  for (const char *caption : {"Variable", "Value", "Comment"})
    tree.CreateColumn(QLatin1String(caption));
  for (int i = 0; i < 5; ++i)
    tree.Add()->SetTexts(0, QStringLiteral("v%1").arg(i));
  TfmDataExport *w =
      ShowTreeListExportWizard(nullptr, &tree, -1, QStringLiteral("list"), QString(), false);
  ASSERT_TRUE(w);
  QTemporaryDir dir;
  w->SetFormatIndex(aeCSV);
  w->edFileName()->setText(dir.filePath(QStringLiteral("list.csv")));
  // The list is treated as the result of a query here, so that controls meant for query data are
  // on the pages that are looked at.
  w->SetIsDataFromQuery(true);
  // Texts can be cut at one size and not at another. The default size is fixed here so that the
  // result does not depend on a size the window had before.
  w->resize(w->GetDefaultWidth(), w->GetDefaultHeight());
  QCoreApplication::processEvents();
  TPageControl *pages = w->pcWizard();
  for (int i = 0; i < pages->PageCount(); ++i) {
    if (!pages->Pages(i)->TabVisible())
      continue;
    pages->SetActivePageIndex(i);
    QCoreApplication::processEvents();
    SCOPED_TRACE(pages->Pages(i)->objectName().toStdString());
    EXPECT_EQ(ClippedTexts(w), QStringList());
    Shoot(w, QStringLiteral("export-wizard-%1").arg(pages->Pages(i)->objectName()));
  }
  w->aReady()->trigger();
  ASSERT_TRUE(WaitUntil([&] { return w->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(w->ProgressFrame()->Progress().WithErrors());
  Shoot(w, QStringLiteral("export-wizard-finished"));
}

// The name a screen reader reads for a control: its own, or its label's.
QString ReadName(QWidget *control) {
  // Looks in the order of preference: the name set on the control itself, then the first label
  // related to it that has a text, then what its accessible interface offers, such as the caption
  // of a button.
  if (!control->accessibleName().trimmed().isEmpty())
    return control->accessibleName();
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
  if (!accessible)
    return QString();
  for (const auto &[label, relation] : accessible->relations(QAccessible::Label))
    if (label && !label->text(QAccessible::Name).trimmed().isEmpty())
      return label->text(QAccessible::Name);
  // A combo box without a name or a label counts as nameless. Whatever its interface would offer
  // beyond that is not taken as a name.
  if (qobject_cast<QComboBox *>(control))
    return QString();
  return accessible->text(QAccessible::Name).trimmed();
}

// The visible controls of a window a screen reader reads without a name.
QStringList NamelessControls(QWidget *window) {
  QStringList nameless;
  for (QWidget *control : window->findChildren<QWidget *>()) {
    if (!control->isVisible())
      continue;
    // Only kinds of controls a user types into, chooses from or presses are asked for a name;
    // panels, labels and the like are passed over.
    const bool input =
        qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control) ||
        qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QPlainTextEdit *>(control) ||
        qobject_cast<QTextEdit *>(control) || qobject_cast<QAbstractButton *>(control) ||
        qobject_cast<QAbstractItemView *>(control);
    // Helper widgets that Qt makes by itself are recognised by their class name and left out, as
    // the wizard does not create or name them.
    if (!input || control->inherits("QToolBarExtension") ||
        control->inherits("QLineEditIconButton") || control->inherits("QTableCornerButton"))
      continue;
    // A combo box's or spin box's own line edit, a view's header and a
    // cell's editor are read with their owner.
    QWidget *owner = control->parentWidget();
    if (qobject_cast<QComboBox *>(owner) || qobject_cast<QAbstractSpinBox *>(owner) ||
        qobject_cast<QHeaderView *>(control) ||
        (owner && qobject_cast<QAbstractItemView *>(owner->parentWidget())))
      continue;
    if (ReadName(control).isEmpty())
      nameless << QString::fromLatin1(control->metaObject()->className()) + u' ' +
                      control->objectName() + QStringLiteral(" in ") +
                      (owner ? owner->objectName() : QString());
  }
  return nameless;
}

// Calls look (with the wizard and where it stands: the format's file
// extension, the page and the tab) on every page of every format the wizard
// writes, and on each tab of the page's own panes.
void VisitEveryFormatsPages(const std::function<void(TfmDataExport *, const QString &)> &look) {
  TTreeList tree;
  for (const char *caption : {"Variable", "Value", "Comment"})
    tree.CreateColumn(QLatin1String(caption));
  for (int i = 0; i < 5; ++i)
    tree.Add()->SetTexts(0, QStringLiteral("v%1").arg(i));
  QTemporaryDir dir;
  // Each format gets a wizard of its own, so that nothing set or opened for one format carries
  // over to the next.
  for (int type = 0; type < ExportTypeCount; ++type) {
    TfmDataExport *w =
        ShowTreeListExportWizard(nullptr, &tree, -1, QStringLiteral("list"), QString(), false);
    ASSERT_TRUE(w);
    QAbstractButton *choice = w->rgDestFormat()->button(type);
    // A number without a button and a format that cannot be written are skipped, but the wizard
    // already opened for them still has to be freed.
    if (!choice || !choice->isEnabled()) {
      w->Free();
      QCoreApplication::processEvents();
      continue;
    }
    choice->click();
    const QString ext = w->ExportEngine()->ExportTypeExt();
    w->edFileName()->setText(dir.filePath(QStringLiteral("list.") + ext));
    w->resize(w->GetDefaultWidth(), w->GetDefaultHeight());
    QCoreApplication::processEvents();
    TPageControl *pages = w->pcWizard();
    for (int i = 0; i < pages->PageCount(); ++i) {
      if (!pages->Pages(i)->TabVisible())
        continue;
      pages->SetActivePageIndex(i);
      // The page is laid out before look is called, which measures texts and takes pictures.
      QCoreApplication::processEvents();
      const QString page = ext + u'-' + pages->Pages(i)->objectName();
      look(w, page);
      for (QTabWidget *tabs : pages->Pages(i)->findChildren<QTabWidget *>()) {
        if (!tabs->isVisible())
          continue;
        // Starts at 1 because the first tab was in view when look was called for the page itself.
        // Afterwards the first tab is brought back, so the panes visited next are seen with the
        // page in its opening state.
        for (int t = 1; t < tabs->count(); ++t) {
          tabs->setCurrentIndex(t);
          QCoreApplication::processEvents();
          look(w, page + u'-' + tabs->objectName() + u'-' + QString::number(t));
        }
        tabs->setCurrentIndex(0);
      }
      // The same walk for the program's own page control, which can hide single tabs; hidden ones
      // are passed over.
      for (TPageControl *inner : pages->Pages(i)->findChildren<TPageControl *>()) {
        if (!inner->isVisible())
          continue;
        for (int t = 1; t < inner->PageCount(); ++t) {
          if (!inner->Pages(t)->TabVisible())
            continue;
          inner->SetActivePageIndex(t);
          QCoreApplication::processEvents();
          look(w, page + u'-' + inner->Pages(t)->objectName());
        }
        inner->SetActivePageIndex(0);
      }
    }
    w->Free();
    QCoreApplication::processEvents();
  }
}

// Every page of every format, each tab of its panes included, shows its
// texts uncut.
TEST_F(ExportWizardEnv, EveryFormatsPagesShowTheirTextsUncut) {
  VisitEveryFormatsPages([](TfmDataExport *w, const QString &where) {
    SCOPED_TRACE(where.toStdString());
    // The trace names format, page and tab, so a cut text can be found without the picture.
    EXPECT_EQ(ClippedTexts(w), QStringList());
    Shoot(w, QStringLiteral("export-wizard-") + where);
  });
}

// On every page of every format a screen reader reads a name for every box,
// list and button.
TEST_F(ExportWizardEnv, EveryFormatsPagesNameTheirControls) {
  // Uses the same walk as the test for cut texts, so a page added to the wizard is covered by both
  // without a change here.
  VisitEveryFormatsPages([](TfmDataExport *w, const QString &where) {
    SCOPED_TRACE(where.toStdString());
    EXPECT_EQ(NamelessControls(w), QStringList());
  });
}

} // namespace

namespace {

// A table exported from the explorer (no query of a window) gives its
// invisible columns and their values with the others, in text and in a
// sheet alike; a versioned table's row start and end, stamped by the
// server, stay out as with every other reader of the table.
TEST_F(ExportWizardEnv, ATablesInvisibleColumnsAndTheirValuesReachTheFile) {
  // Exports three tables by name and expects the same three columns from each. SELECT * leaves
  // invisible columns out on the server, so secret arrives only if the run asks for it by name.
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  QTemporaryDir dir;
  const char *creates[] = {
      "CREATE TABLE inv (id INT PRIMARY KEY, v VARCHAR(10), secret VARCHAR(10) INVISIBLE)",
      "CREATE TABLE inv_sv (id INT PRIMARY KEY, v VARCHAR(10), secret VARCHAR(10) INVISIBLE, "
      "rs TIMESTAMP(6) GENERATED ALWAYS AS ROW START INVISIBLE, "
      "re TIMESTAMP(6) GENERATED ALWAYS AS ROW END INVISIBLE, PERIOD FOR SYSTEM_TIME (rs, re)) "
      "WITH SYSTEM VERSIONING",
      "CREATE TABLE inv_implicit (id INT PRIMARY KEY, v VARCHAR(10), secret VARCHAR(10) "
      "INVISIBLE) WITH SYSTEM VERSIONING"};
  for (const char *create : creates)
    ASSERT_EQ(scratch.Exec(QString::fromUtf8(create)), QString());
  // The INSERT names its columns, since one without a list would not fill the invisible secret.
  // The row start and end are left to the server, which generates them.
  for (const char *table : {"inv", "inv_sv", "inv_implicit"})
    ASSERT_EQ(scratch.Exec(QStringLiteral("INSERT INTO %1 (id, v, secret) VALUES (1, 'a', 'x7'), "
                                          "(2, NULL, NULL)")
                               .arg(QString::fromLatin1(table))),
              QString());
  std::unique_ptr<TMyDatabase> db = Registration(server, scratch);
  db->SetAlias(scratch.Name());
  db->SetLoginPrompt(false);
  ASSERT_TRUE(db->Connect());
  db->setProperty("ExportDir", dir.path());

  const std::pair<TAllowedExport, const char *> formats[] = {{aeCSV, "CSV:59,34,76,1"},
                                                             {aeXlsx, ""}};
  for (const char *table : {"inv", "inv_sv", "inv_implicit"})
    for (const auto &[type, filter] : formats) {
      SCOPED_TRACE(std::string(table) + " " + std::to_string(int(type)));
      const QString name = QString::fromLatin1(table);
      QPointer<TfmDataExport> wizard = ShowDataExportWizard(db.get(), name, QString(), name);
      ASSERT_TRUE(wizard);
      // id, v and secret. For inv_sv the two invisible period columns must not be offered,
      // although they are invisible in the same way secret is.
      EXPECT_EQ(wizard->dlFields()->RightListView()->Count(), 3);
      // One picture of the fields page is enough, so it is taken in the first round only.
      if (name == QStringLiteral("inv") && type == aeCSV) {
        wizard->resize(wizard->GetDefaultWidth(), wizard->GetDefaultHeight());
        wizard->pcWizard()->SetActivePage(wizard->tsFields());
        QCoreApplication::processEvents();
        Shoot(wizard, QStringLiteral("export-wizard-invisible-fields"));
      }
      wizard->rgDestFormat()->button(type)->setChecked(true);
      wizard->ExportEngine()->ASCIIOptions()->SetCSVComma(QLatin1Char(';'));
      const QString file = wizard->edFileName()->text();
      ASSERT_TRUE(RunToTheEnd(wizard));
      const TExportProgress &progress = wizard->ProgressFrame()->Progress();
      ASSERT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
      EXPECT_EQ(progress.ExportedRows(), 2);
      std::vector<QStringList> grid;
      QString error;
      ASSERT_TRUE(ReadWithLibreOffice(file, QString::fromLatin1(filter), grid, error))
          << error.toStdString();
      ASSERT_EQ(grid.size(), 3u);
      EXPECT_EQ(grid[0],
                (QStringList{QStringLiteral("id"), QStringLiteral("v"), QStringLiteral("secret")}));
      EXPECT_EQ(grid[1],
                (QStringList{QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("x7")}));
      EXPECT_EQ(grid[2].value(2), QString());
      wizard->Free();
      QCoreApplication::processEvents();
    }
}

// An export that the disk cannot take whole (here a file size limit, as a
// full disk fails a write) ends with the error in the log and keeps the
// file it would have replaced, with nothing of its own left beside it.
TEST_F(ExportWizardEnv, AnExportTheDiskCannotTakeFailsAndKeepsTheOldFile) {
  // Goes through all formats that can be written, with a limit too small for the file. A write
  // that fails at the very start and one that fails further on have to end the same way, whichever
  // writer is at work.
  TYesToDialogs yes;
  for (int type = 0; type < ExportTypeCount; ++type) {
    if (!ExportTypeAvailable(type))
      continue;
    // 64 bytes stop the writing almost at once, 4096 only after part of the output. The 2000 rows
    // have to outgrow both in each format; if a file fitted, no error would come and the checks
    // below would fail.
    for (const rlim_t limit : {rlim_t(64), rlim_t(4096)}) {
      SCOPED_TRACE(std::string(ExportTypeInfo(type).Name) + " " + std::to_string(limit));
      TPreparedWizard w(2000);
      w.Wizard->SetFormatIndex(type);
      const QString file = w.Dir.filePath(QStringLiteral("out.") +
                                          QString::fromLatin1(ExportTypeInfo(type).Extension));
      {
        // The block closes the file, so its four bytes are on disk before the run starts.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
      }
      w.Wizard->ExportEngine()->SetFileName(file);
      // Answers the question about the existing file with overwrite, so the run does start and the
      // failure comes from writing.
      w.Wizard->OnAskOverwrite = [](const QString &, bool, bool &) { return 101; };
      {
        // The limit stands for the run alone. It is lifted at the end of the block, before the
        // checks, so it cannot get in the way of anything else the test process writes.
        TFileSizeLimit full(limit);
        ASSERT_TRUE(w.Run());
      }
      QCoreApplication::processEvents();
      const TExportProgress &p = w.Wizard->ProgressFrame()->Progress();
      EXPECT_TRUE(p.WithErrors());
      EXPECT_EQ(p.StatusText(), QStringLiteral("Export finished with errors"));
      const QString shown = w.Wizard->ProgressFrame()->reLog()->toPlainText();
      EXPECT_TRUE(shown.contains(QStringLiteral("Failed: "))) << shown.toStdString();
      QFile kept(file);
      ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
      // The old content has to survive byte for byte, so the export may touch this name only when
      // the new file is complete.
      EXPECT_EQ(kept.readAll(), QByteArray("old\n"));
      // Hidden entries are listed too, so a partial file left under any name in the folder would
      // make the list longer than this one entry.
      EXPECT_EQ(
          QDir(w.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
          QStringList{QFileInfo(file).fileName()});
    }
  }
}

} // namespace
