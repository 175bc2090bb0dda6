// The Export as SQL Script wizard as a user works it on the sandbox: the
// proposals for a table and a query, the pages that follow the dialect, the
// BLOB choice fixed after the first Next, Make Unique, templates, and a run
// whose script opens in a script window.

#include "wizards/export/MyExportSQLScriptWizardF.h"
#include "wizards/script/ExportSQLScriptRules.h"

#include "dataview/BlobFileFm.h"
#include "editor/SQLUniMemo.h"
#include "frames/controls/cxDvsEdit.h"
#include "frames/ScriptDestinationFm.h"
#include "frames/controls/krDualList.h"
#include "platform/ui/TreeList.h"
#include "sqlwindows/ProgressFm.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/wizards/compare/CompareWizardTestSupport.h"
#include "tests/wizards/compare/NoBackslashEscapesSchema.h"
#include "tests/wizards/export/ScriptReplay.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace tessaly::test;

namespace {

class ExportSQLScriptWizardTest : public CompareWizardTest {
protected:
  void SetUp() override {
    CompareWizardTest::SetUp();
    if (HasFatalFailure())
      return;
    Factory->ExportSQLScriptWizard.Register<TfmMyExportSQLScriptWizard>();
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE orders (id INT PRIMARY KEY, customer VARCHAR(30), "
                            "note BLOB)"),
              QString());
    ASSERT_EQ(Scratch->Exec("INSERT INTO orders VALUES (1, 'Ann', NULL), (2, 'Bob', x'01')"),
              QString());
    Db = Connected("shop", Scratch->Name());
    Db->setProperty("ExportLastDir", Dir.path());
  }
  void TearDown() override {
    CompareWizardTest::TearDown();
    Scratch.reset();
  }
  TfmMyExportSQLScriptWizard *Open(const QString &table, const QString &sql = QString()) {
    return qobject_cast<TfmMyExportSQLScriptWizard *>(
        ShowExportSQLScriptWizard(table, sql, Db, 2));
  }
  // Walks the wizard to its finish page, runs it and reads the script it
  // wrote.
  void RunToTheEnd(TfmMyExportSQLScriptWizard *w, QByteArray &script) {
    for (int page = 0; page < 8 && w->pcWizard()->ActivePage() != w->tsFinish(); ++page)
      Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    QFile f(w->ScriptFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << w->ScriptFileName().toStdString();
    script = f.readAll();
  }
  // The same with a table definition.
  void RunWithDefinition(TfmMyExportSQLScriptWizard *w, QByteArray &script) {
    w->chCreateTable()->setChecked(true);
    RunToTheEnd(w, script);
  }
  std::unique_ptr<ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QTemporaryDir Dir;
};

TEST_F(ExportSQLScriptWizardTest, ATableAndAQueryProposeTheirFilesAndFields) {
  TfmMyExportSQLScriptWizard *w = Open("orders");
  ASSERT_NE(w, nullptr);
  Process();
  EXPECT_EQ(w->windowTitle(), "Export as SQL Script Wizard - [shop]");
  EXPECT_EQ(w->Destination(), 3);
  EXPECT_EQ(w->frmDestination()->FileName(), Dir.filePath("orders.sql"));
  EXPECT_EQ(w->edTableName()->text(), "orders");
  EXPECT_EQ(w->SelectedFields(), QStringList({"id", "customer", "note"}));
  EXPECT_EQ(w->BlobChoice(), bcStrings);
  EXPECT_TRUE(SaveScreenshots(w, "export-sql-1-begin"));
  w->Free();
  Process();

  // a query that ends in its own LIMIT and a literal reading " LIMIT "
  w = Open("", "SELECT customer, ' LIMIT 1' AS tag FROM orders ORDER BY id LIMIT 1;");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->edTableName()->text(), "Query_Result");
  EXPECT_EQ(w->frmDestination()->FileName(), Dir.filePath("Query_Result.sql"));
  EXPECT_EQ(w->SelectedFields(), QStringList({"customer", "tag"}));
  // no field chosen: no Next from the fields page
  Next(w);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFields());
  w->dlFields()->RemoveSelected(true);
  Process();
  w->UpdateButtons();
  EXPECT_FALSE(w->aNext()->isEnabled());
  w->dlFields()->AddSelected(true);
  w->UpdateButtons();
  EXPECT_TRUE(w->aNext()->isEnabled());

  // a query that does not open gives no wizard
  Dialogs.Shown.clear();
  EXPECT_EQ(Open("", "SELECT * FROM no_such_table"), nullptr);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].contains("no_such_table")) << Dialogs.Shown[0].toStdString();
}

TEST_F(ExportSQLScriptWizardTest, TheDialectDecidesSchemaMultiInsertAndTheBlobChoice) {
  TfmMyExportSQLScriptWizard *w = Open("orders");
  ASSERT_NE(w, nullptr);
  // before the first Next the dialect suggests the BLOB choice
  w->SetDestination(4);
  EXPECT_EQ(w->BlobChoice(), bcNone);
  EXPECT_FALSE(w->cbExtractForVersion()->isVisibleTo(w));
  w->SetDestination(2);
  EXPECT_EQ(w->BlobChoice(), bcStrings);
  w->SetDestination(4);
  w->chCreateTable()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDestination());
  EXPECT_FALSE(w->OnlyStep1BeenViewed());
  EXPECT_TRUE(w->edSchemaName()->isVisibleTo(w));
  w->edSchemaName()->setText("SALES");
  // after it the choice stays
  w->SetDestination(2);
  EXPECT_EQ(w->BlobChoice(), bcNone);
  w->SetDestination(4);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBlob());
  EXPECT_EQ(w->rbBlobStrings()->text(), "&Extract BLOB fields as strings (may corrupt your data)");
  EXPECT_TRUE(w->rbBlobFile()->isEnabled());
  EXPECT_EQ(w->edBlobFile()->FileName(), Dir.filePath("orders.sql.blo"));
  Next(w);
  w->chMultiInsert()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  EXPECT_FALSE(w->chMultiInsert()->isEnabled());
  EXPECT_FALSE(w->chMultiInsert()->isChecked());
  EXPECT_TRUE(SaveScreenshots(w, "export-sql-5-options"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTableDef());
  EXPECT_TRUE(w->smmTableDef()->Text().startsWith("CREATE TABLE \"SALES\".\"orders\""))
      << w->smmTableDef()->Text().toStdString();
  EXPECT_TRUE(SaveScreenshots(w, "export-sql-6-tabledef"));
  w->Free();
  Process();

  // InterBase has no schema and no multi-row INSERT; MySQL no BLOB file
  w = Open("orders");
  w->SetDestination(1);
  Next(w);
  EXPECT_FALSE(w->edSchemaName()->isVisibleTo(w));
  w->SetDestination(3);
  Next(w);
  EXPECT_FALSE(w->rbBlobFile()->isEnabled());
  EXPECT_EQ(w->rbBlobStrings()->text(), "&Extract BLOB fields as strings");
}

TEST_F(ExportSQLScriptWizardTest, MakeUniqueCountsUpAndAnEmptyNameStaysOnThePage) {
  ASSERT_TRUE(WriteTestFile(Dir.filePath("data.sql"), "x"));
  TfmMyExportSQLScriptWizard *w = Open("orders");
  ASSERT_NE(w, nullptr);
  int asked = 0;
  w->OnAskOverwrite = [&asked](const QString &, bool &timestamp) {
    ++asked;
    timestamp = false;
    return 102;
  };
  Next(w);
  w->frmDestination()->SetFileName(Dir.filePath("data.sql"));
  w->aNext()->trigger();
  Process();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDestination());
  EXPECT_EQ(w->frmDestination()->FileName(), Dir.filePath("data_1.sql"));
  ASSERT_TRUE(WriteTestFile(Dir.filePath("data_1.sql"), "x"));
  w->frmDestination()->SetFileName(Dir.filePath("data.sql"));
  w->aNext()->trigger();
  Process();
  EXPECT_EQ(w->frmDestination()->FileName(), Dir.filePath("data_2.sql"));
  // Cancel stays, Overwrite goes on
  w->OnAskOverwrite = [](const QString &, bool &) { return 0; };
  w->frmDestination()->SetFileName(Dir.filePath("data.sql"));
  w->aNext()->trigger();
  Process();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDestination());
  w->OnAskOverwrite = [](const QString &, bool &) { return 101; };
  w->aNext()->trigger();
  Process();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBlob());
  w->GoBack();
  Process();
  Dialogs.Shown.clear();
  w->frmDestination()->SetFileName("  ");
  w->aNext()->trigger();
  Process();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDestination());
  EXPECT_EQ(Dialogs.Shown, QStringList{"The file name is not set."});
}

TEST_F(ExportSQLScriptWizardTest, TemplatesKeepTheChoicesAndOldOnesReadAsStrings) {
  TfmMyExportSQLScriptWizard *w = Open("orders");
  ASSERT_NE(w, nullptr);
  w->SetDestination(5);
  w->chCreateTable()->setChecked(true);
  w->seBlock()->setValue(7);
  w->cbExtractForVersion()->setCurrentIndex(2);
  w->dlFields()->RemoveSelected(true);
  w->dlFields()->MoveToRight("note");
  w->dlFields()->MoveToRight("id");
  const QString file = Dir.filePath("choices.smt");
  w->SaveTemplate(file);
  w->Free();
  Process();

  w = Open("orders");
  w->LoadTemplate(file);
  EXPECT_EQ(w->Destination(), 5);
  EXPECT_TRUE(w->chCreateTable()->isChecked());
  EXPECT_EQ(w->seBlock()->value(), 7);
  EXPECT_EQ(w->cbExtractForVersion()->currentIndex(), 2);
  EXPECT_EQ(w->SelectedFields(), QStringList({"note", "id"}));
  EXPECT_TRUE(w->frmDestination()->LoadToScript() == false);

  const QString old = Dir.filePath("old.smt");
  ASSERT_TRUE(WriteTestFile(old, "[General]\r\nServer=0\r\n"));
  w->SetBlobChoice(bcNone);
  w->LoadTemplate(old);
  EXPECT_EQ(w->Destination(), 0);
  EXPECT_EQ(w->BlobChoice(), bcStrings);
  EXPECT_TRUE(w->frmDestination()->LoadToScript());
}

// The selected fields of a template: only those there are read, so
// Count=2000000000 loads at once; the count larger than the fields is told
// once with the file and the section, and the fields there are chosen.
TEST_F(ExportSQLScriptWizardTest, ATemplatesFieldCountReadsTheFieldsThereAndTellsADamagedOne) {
  TfmMyExportSQLScriptWizard *w = Open("orders");
  ASSERT_NE(w, nullptr);
  Process();
  const QString damaged = Dir.filePath("damaged.smt");
  ASSERT_TRUE(WriteTestFile(damaged, "[General]\r\nServer=3\r\n[Fields]\r\nCount=2000000000\r\n"
                                     "Field0=customer\r\nField7=id\r\n"));
  const QStringList shown = LoadTemplateAsUser(w, damaged);
  EXPECT_EQ(w->SelectedFields(), QStringList({"customer", "id"}));
  ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
  EXPECT_EQ(shown[0], "The template file '" + damaged +
                          "' is damaged: the count of [Fields] is no number, below zero or larger "
                          "than the items there. The items there were loaded.");
  const QString saved = Dir.filePath("saved.smt");
  w->SaveTemplate(saved);
  EXPECT_TRUE(LoadTemplateAsUser(w, saved).isEmpty());
  EXPECT_EQ(w->SelectedFields(), QStringList({"customer", "id"}));
}

TEST_F(ExportSQLScriptWizardTest, ARunWritesTheScriptAndOpensItInAScriptWindow) {
  TfmMyExportSQLScriptWizard *w = Open("orders");
  ASSERT_NE(w, nullptr);
  w->chCreateTable()->setChecked(true);
  Next(w);
  Next(w);
  Next(w);
  Next(w);
  w->chMultiInsert()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTableDef());
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  EXPECT_TRUE(w->chLoadScript()->isEnabled());
  RunAndWait(w);
  EXPECT_TRUE(SaveScreenshots(w, "export-sql-7-finish"));
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  QFile f(Dir.filePath("orders.sql"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray script = f.readAll();
  EXPECT_TRUE(script.contains("CREATE TABLE `orders`")) << script.constData();
  EXPECT_TRUE(script.contains("COMMIT;"));
  EXPECT_TRUE(script.contains("(1,'Ann',NULL),\r\n  (2,'Bob',0x01);")) << script.constData();
  ASSERT_EQ(ScriptWindows().size(), 1);
  EXPECT_EQ(Db->property("ExportLastDir").toString(), Dir.path());

  // the script editor as destination: a temporary file opens
  w->Free();
  Process();
  for (TfmBaseSQLScript *s : ScriptWindows()) {
    s->SetCloseWithoutQuestions(true);
    s->Free();
  }
  Process();
  w = Open("", "SELECT id FROM orders WHERE id > 1");
  Next(w);
  w->frmDestination()->SetLoadToScript(true);
  Next(w);
  Next(w);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  EXPECT_FALSE(w->chLoadScript()->isEnabled());
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  ASSERT_EQ(ScriptWindows().size(), 1);
  EXPECT_FALSE(w->ScriptFileName().startsWith(Dir.path()));
  QFile t(w->ScriptFileName());
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_TRUE(t.readAll().contains("INSERT INTO `Query_Result` (`id`) VALUES\r\n  (2);"));
}

// A table's script (not a grid's) writes each date and time value in its
// type's own form, and the client makes the same rows of it in an empty
// database.
TEST_F(ExportSQLScriptWizardTest, ATablesScriptWritesDatesAndTimesAsTheServerHasThem) {
  ASSERT_EQ(Scratch->Exec(QLatin1String(export_test::DateTimeTableSql())), QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("SET sql_mode = ''; ") +
                          QLatin1String(export_test::DateTimeRowsSql())),
            QString());
  TfmMyExportSQLScriptWizard *w = Open("t");
  ASSERT_NE(w, nullptr);
  w->chMultiInsert()->setChecked(false);
  QByteArray bytes;
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(w, bytes));
  export_test::ExpectScriptRecreatesDateTimeRows(Sandbox, Scratch->Name(), bytes);
}

// A BIT value is written as the unsigned number of its bits, and the client
// makes the same bits of the script in an empty table of another database:
// a BIT(64) with its top bit set is no negative number.
TEST_F(ExportSQLScriptWizardTest, ATablesScriptWritesBitValuesAsTheirUnsignedNumbers) {
  const QString table =
      QStringLiteral("CREATE TABLE bv (id INT PRIMARY KEY, b1 BIT(1), b63 BIT(63), b64 BIT(64))");
  ASSERT_EQ(Scratch->Exec(table), QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO bv VALUES (1, 1, 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), "
                "(2, 0, 5, 0x8000000000000000), (3, NULL, NULL, 0xFFFFFFFFFFFFCFC7), "
                "(4, 1, 0, 0x7FFFFFFFFFFFFFFF), (5, 0, 1, NULL)")),
            QString());
  TfmMyExportSQLScriptWizard *w = Open("bv");
  ASSERT_NE(w, nullptr);
  w->chMultiInsert()->setChecked(false);
  QByteArray bytes;
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(w, bytes));
  const QString script = QString::fromUtf8(bytes).simplified();
  for (const char *values :
       {"(1,1,9223372036854775807,18446744073709551615);", "(2,0,5,9223372036854775808);",
        "(3,NULL,NULL,18446744073709539271);", "(4,1,0,9223372036854775807);", "(5,0,1,NULL);"})
    EXPECT_TRUE(script.contains(QLatin1String(values))) << values << "\n" << script.toStdString();
  ScratchDatabase empty(Sandbox);
  ASSERT_EQ(empty.Exec(table), QString());
  ASSERT_EQ(
      export_test::ReplayScript(Sandbox, empty.Name(), bytes, QStringLiteral("STRICT_ALL_TABLES")),
      QString());
  const QString all = QStringLiteral("SELECT id, HEX(b1), HEX(b63), HEX(b64) FROM bv ORDER BY id");
  const QStringList rows = export_test::ClientRows(Sandbox, Scratch->Name(), all);
  EXPECT_EQ(rows.size(), 5);
  EXPECT_EQ(export_test::ClientRows(Sandbox, empty.Name(), all), rows);
}

// TIMESTAMP values go into a table's or a query's script as the moments
// they are: the script runs under any time zone (another server's, another
// place's) and stores the same moments; it wrote the texts of the export's
// session zone, which a session in another zone stored hours off. The
// session gets its own zone back after the run.
TEST_F(ExportSQLScriptWizardTest, ATimestampIsTheSameMomentWhereverTheScriptRuns) {
  const QString table = QStringLiteral(
      "CREATE TABLE tz (id INT PRIMARY KEY, ts TIMESTAMP(6) NULL, dt DATETIME, note VARCHAR(5))");
  ASSERT_EQ(Scratch->Exec(table), QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "SET time_zone = '+00:00'; INSERT INTO tz VALUES "
                "(1, '2024-03-31 00:30:00.250000', '2024-03-31 00:30:00', 'a'), "
                "(2, '1970-01-01 00:00:01', NULL, NULL), (3, NULL, '2038-01-19 03:14:07', 'c')")),
            QString());
  Db->ExecQuery(QStringLiteral("SET SESSION time_zone = '+03:00'"));
  const QString moments =
      QStringLiteral("SELECT id, UNIX_TIMESTAMP(ts), dt, note FROM %1 ORDER BY id");
  const QStringList rows =
      export_test::ClientRows(Sandbox, Scratch->Name(), moments.arg(QStringLiteral("tz")));
  ASSERT_EQ(rows.size(), 3);
  const struct {
    const char *Table, *Sql, *Target;
  } sources[] = {{"tz", "", "tz"}, {"", "SELECT * FROM tz WHERE id > 0", "Query_Result"}};
  for (const auto &source : sources) {
    SCOPED_TRACE(source.Target);
    TfmMyExportSQLScriptWizard *w =
        Open(QString::fromUtf8(source.Table), QString::fromUtf8(source.Sql));
    ASSERT_NE(w, nullptr);
    w->chMultiInsert()->setChecked(false);
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(w, bytes));
    if (bytes.startsWith("\xEF\xBB\xBF"))
      bytes.remove(0, 3); // the session's zone goes first
    EXPECT_EQ(Db->ReadRows(QStringLiteral("SELECT @@SESSION.time_zone")).Rows.value(0).value(0),
              QStringLiteral("+03:00"));
    const QString target = QString::fromUtf8(source.Target);
    for (const char *zone : {"+05:00", "-08:00"}) {
      SCOPED_TRACE(zone);
      ScratchDatabase empty(Sandbox);
      ASSERT_EQ(empty.Exec(QString(table).replace(QStringLiteral("tz ("), target + " (")),
                QString());
      ASSERT_EQ(export_test::ReplayScript(Sandbox, empty.Name(),
                                          QByteArray("SET time_zone = '") + zone + "';\n" + bytes,
                                          QStringLiteral("STRICT_ALL_TABLES")),
                QString());
      EXPECT_EQ(export_test::ClientRows(Sandbox, empty.Name(), moments.arg(target)), rows)
          << bytes.constData();
    }
    w->Free();
    Process();
  }
}

// A FLOAT goes into the script as the value the table holds, not as the
// six digits the server shows of it: 1.0000001 and 1.0000002 stay apart,
// and the client makes the same values of the script in an empty table, an
// invisible FLOAT too.
TEST_F(ExportSQLScriptWizardTest, ATablesScriptWritesAFloatAsStored) {
  const QString table = QStringLiteral(
      "CREATE TABLE fl (id INT PRIMARY KEY, f FLOAT, fu FLOAT UNSIGNED, f4 FLOAT(7,4), "
      "s VARCHAR(5), hid FLOAT INVISIBLE)");
  ASSERT_EQ(Scratch->Exec(table), QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO fl (id, f, fu, f4, s, hid) VALUES (1, 1.0000001, 16777216, 1.2345, "
                "'a', 0.1), (2, 1.0000002, 3.4028234e38, -999.9999, NULL, -1.17549435e-38), "
                "(3, NULL, NULL, NULL, 'c', NULL), (4, -123456.79, 0, 0, '', 7.0000005)")),
            QString());
  TfmMyExportSQLScriptWizard *w = Open("fl");
  ASSERT_NE(w, nullptr);
  w->chMultiInsert()->setChecked(false);
  QByteArray bytes;
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(w, bytes));
  ScratchDatabase empty(Sandbox);
  ASSERT_EQ(empty.Exec(table), QString());
  ASSERT_EQ(
      export_test::ReplayScript(Sandbox, empty.Name(), bytes, QStringLiteral("STRICT_ALL_TABLES")),
      QString());
  const QString all =
      QStringLiteral("SELECT id, f * 1e0, fu * 1e0, f4 * 1e0, s, hid * 1e0 FROM fl ORDER BY id");
  const QStringList rows = export_test::ClientRows(Sandbox, Scratch->Name(), all);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(export_test::ClientRows(Sandbox, empty.Name(), all), rows) << bytes.constData();
}

} // namespace

namespace {

// The BLOB page's choice as the script and the BLOB file carry it: the
// option frame's state is what the run writes.
TEST_F(ExportSQLScriptWizardTest, TheBlobPagesChoiceReachesTheScriptAndTheBlobFile) {
  struct Case {
    TBlobChoice Choice;
    bool Compress;
    const char *Script; // the second row as written
    bool BlobFile;
  };
  const Case cases[] = {
      {bcNone, false, "(2, 'Bob', NULL)", false},
      {bcStrings, false, "(2, 'Bob', ", false},
      {bcFile, false, "(2, 'Bob', :b0000000000000000_00000001)", true},
      {bcFile, true, "(2, 'Bob', :b0000000000000000_00000001)", true},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n);
    const QString script = Dir.filePath(QStringLiteral("blob%1.sql").arg(n++));
    TfmMyExportSQLScriptWizard *w = Open("orders");
    ASSERT_NE(w, nullptr);
    w->SetDestination(4);
    Next(w);
    w->frmDestination()->SetFileName(script);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsBlob());
    ASSERT_TRUE(w->frmBlob()->isVisibleTo(w));
    EXPECT_EQ(w->frmBlob()->BlobFileName(), script + ".blo");
    w->SetBlobChoice(c.Choice);
    w->frmBlob()->SetCompressBlob(c.Compress);
    EXPECT_EQ(w->frmBlob()->CompressBlob(), c.Compress && c.Choice == bcFile);
    w->frmBlob()->SetCompressionLevel(3);
    if (n == 4) {
      EXPECT_TRUE(SaveScreenshots(w, "export-sql-3-blob"));
    }
    Next(w);
    Next(w);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains(c.Script)) << text.constData();
    EXPECT_EQ(text.contains("SET BLOBFILE '" + script.toUtf8() + ".blo'"), c.BlobFile)
        << text.constData();
    QFile blo(script + ".blo");
    ASSERT_EQ(blo.exists(), c.BlobFile);
    if (c.BlobFile) {
      ASSERT_TRUE(blo.open(QIODevice::ReadOnly));
      const QByteArray bytes = blo.readAll();
      if (c.Compress)
        EXPECT_TRUE(bytes.startsWith("\x1f\x8b")) << bytes.toHex().constData();
      else
        EXPECT_EQ(bytes, QByteArray("\x01", 1));
    }
    // the template keeps the page's choices
    const QString smt = script + ".smt";
    w->frmBlob()->SetExtractArrayTypes(c.Choice == bcFile);
    w->SaveTemplate(smt);
    w->Free();
    Process();
    for (TfmBaseSQLScript *s : ScriptWindows()) {
      s->SetCloseWithoutQuestions(true);
      s->Free();
    }
    Process();
    w = Open("orders");
    ASSERT_NE(w, nullptr);
    w->LoadTemplate(smt);
    EXPECT_EQ(w->BlobChoice(), c.Choice);
    EXPECT_EQ(w->frmBlob()->CompressBlob(), c.Compress && c.Choice == bcFile);
    EXPECT_EQ(w->frmBlob()->ExtractArrayTypes(), c.Choice == bcFile);
    if (c.Choice == bcFile) {
      EXPECT_EQ(w->frmBlob()->BlobFileName(), script + ".blo");
      EXPECT_EQ(w->frmBlob()->CompressionLevel(), c.Compress ? 3 : 0);
    }
    w->Free();
    Process();
  }
}

} // namespace

namespace {

// A table's script with its CREATE TABLE, replayed by the client into an
// empty database in strict mode, gives the same rows back: columns the
// server computes (generated ones) are in the definition but take no
// value in the INSERTs; JSON, spatial and text values keep their bytes.
TEST_F(ExportSQLScriptWizardTest, ComputedColumnsTakeNoValueAndTheScriptReplays) {
  struct Case {
    const char *Table;
    const char *Create;
    const char *Rows;
    const char *Compare;
    const char *Columns;
  };
  const Case cases[] = {
      {"gc",
       "CREATE TABLE gc (id INT PRIMARY KEY, j JSON, g POINT, t TEXT, "
       "twice INT AS (id * 2) VIRTUAL, up VARCHAR(20) AS (UPPER(t)) PERSISTENT)",
       "INSERT INTO gc (id, j, g, t) VALUES (1, '{\"a\": [1, \"x\\\\\"y\"]}', "
       "POINT(1.5, -2), 'caf\xc3\xa9 \xf0\x9f\x98\x80'), (2, NULL, NULL, NULL)",
       "SELECT id, j, HEX(g), t, twice, up FROM gc ORDER BY id", "(`id`, `j`, `g`, `t`)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Table);
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(c.Create)), QString());
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(c.Rows)), QString());
    TfmMyExportSQLScriptWizard *w = Open(QString::fromUtf8(c.Table));
    ASSERT_NE(w, nullptr);
    w->chCreateTable()->setChecked(true);
    w->chMultiInsert()->setChecked(false);
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(w, bytes));
    EXPECT_EQ(bytes.count(QByteArray("INSERT INTO `") + c.Table + "` " + c.Columns + " VALUES"), 2)
        << bytes.constData();
    ScratchDatabase empty(Sandbox);
    EXPECT_EQ(export_test::ReplayScript(Sandbox, empty.Name(), bytes,
                                        QStringLiteral("STRICT_ALL_TABLES")),
              QString());
    const QString all = QString::fromUtf8(c.Compare);
    const QStringList rows = export_test::ClientRows(Sandbox, Scratch->Name(), all);
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(export_test::ClientRows(Sandbox, empty.Name(), all), rows);
    w->Free();
    Process();
  }
}

} // namespace

namespace {

// A system-versioned table's script, replayed by the client into an empty
// database, makes the same table again, versioned as it was, with the same
// current rows: the row start and end columns are in the definition (also
// when they are invisible or not chosen), and take no value in the INSERTs.
TEST_F(ExportSQLScriptWizardTest, AVersionedTablesScriptMakesTheSameTableAgain) {
  struct Case {
    const char *Table;
    const char *Create;
    QStringList Unchosen; // fields taken out of the selected list
    const char *Columns;  // the columns of the INSERTs
  };
  const Case cases[] = {
      {"sv_implicit",
       "CREATE TABLE sv_implicit (id INT PRIMARY KEY, v VARCHAR(10)) "
       "WITH SYSTEM VERSIONING",
       {},
       "(`id`, `v`)"},
      {"sv_declared",
       "CREATE TABLE sv_declared (id INT PRIMARY KEY, v VARCHAR(10), "
       "rs TIMESTAMP(6) GENERATED ALWAYS AS ROW START, "
       "re TIMESTAMP(6) GENERATED ALWAYS AS ROW END, PERIOD FOR SYSTEM_TIME (rs, re)) "
       "WITH SYSTEM VERSIONING",
       {},
       "(`id`, `v`)"},
      {"sv_unchosen",
       "CREATE TABLE sv_unchosen (id INT PRIMARY KEY, v VARCHAR(10), "
       "rs TIMESTAMP(6) GENERATED ALWAYS AS ROW START, "
       "re TIMESTAMP(6) GENERATED ALWAYS AS ROW END, PERIOD FOR SYSTEM_TIME (rs, re)) "
       "WITH SYSTEM VERSIONING",
       {"rs", "re"},
       "(`id`, `v`)"},
      {"sv_invisible",
       "CREATE TABLE sv_invisible (id INT PRIMARY KEY, v VARCHAR(10), "
       "rs TIMESTAMP(6) GENERATED ALWAYS AS ROW START INVISIBLE, "
       "re TIMESTAMP(6) GENERATED ALWAYS AS ROW END INVISIBLE, PERIOD FOR SYSTEM_TIME (rs, re)) "
       "WITH SYSTEM VERSIONING",
       {},
       "(`id`, `v`)"},
      {"sv_parted",
       "CREATE TABLE sv_parted (id INT PRIMARY KEY, v VARCHAR(10) WITHOUT SYSTEM VERSIONING, "
       "w INT) WITH SYSTEM VERSIONING "
       "PARTITION BY SYSTEM_TIME (PARTITION p_hist HISTORY, PARTITION p_cur CURRENT)",
       {},
       "(`id`, `v`, `w`)"},
  };
  // every table before the wizard's database reads their names
  for (const Case &c : cases) {
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(c.Create)), QString());
    const QString table = QString::fromUtf8(c.Table);
    ASSERT_EQ(Scratch->Exec(
                  QStringLiteral("INSERT INTO %1 (id, v) VALUES (1, 'a'), (2, 'b')").arg(table)),
              QString());
    ASSERT_EQ(Scratch->Exec(QStringLiteral("UPDATE %1 SET v = 'c' WHERE id = 2").arg(table)),
              QString());
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Table);
    const QString table = QString::fromUtf8(c.Table);
    TfmMyExportSQLScriptWizard *w = Open(table);
    ASSERT_NE(w, nullptr);
    w->chCreateTable()->setChecked(true);
    w->chMultiInsert()->setChecked(false);
    for (const QString &field : c.Unchosen)
      w->dlFields()->MoveToLeft(field);
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(w, bytes));
    EXPECT_EQ(bytes.count(QByteArray("INSERT INTO `") + c.Table + "` " + c.Columns + " VALUES"), 2)
        << bytes.constData();
    ScratchDatabase empty(Sandbox);
    EXPECT_EQ(export_test::ReplayScript(Sandbox, empty.Name(), bytes,
                                        QStringLiteral("STRICT_ALL_TABLES")),
              QString());
    const QString create = QStringLiteral("SHOW CREATE TABLE %1").arg(table);
    const QStringList definition = export_test::ClientRows(Sandbox, Scratch->Name(), create);
    ASSERT_EQ(definition.size(), 1);
    EXPECT_EQ(export_test::ClientRows(Sandbox, empty.Name(), create), definition);
    const QString rows = QStringLiteral("SELECT id, v FROM %1 ORDER BY id").arg(table);
    EXPECT_EQ(export_test::ClientRows(Sandbox, empty.Name(), rows), QStringList({"1\ta", "2\tc"}));
    w->Free();
    Process();
  }
}

} // namespace

namespace {

// A template loaded after the fields page (on the options page or at the
// end) decides the run as it decides one loaded at the start: its CREATE
// TABLE choice and its dialect reach the script's table definition.
TEST_F(ExportSQLScriptWizardTest, ATemplateLoadedLateDecidesTheTableDefinitionOfTheRun) {
  struct Case {
    const char *Page;   // where the template is loaded
    bool CreateBefore;  // the choice before it
    int Server;         // the template's destination
    const char *Create; // the definition the script starts with
  };
  const Case cases[] = {
      {"tsOptions", false, 3, "CREATE TABLE `orders` ("},
      {"tsFinish", false, 3, "CREATE TABLE `orders` ("},
      {"tsFinish", true, 5, "CREATE TABLE \"orders\" ("},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n);
    const QString script = Dir.filePath(QStringLiteral("late%1.sql").arg(n));
    const QString smt = Dir.filePath(QStringLiteral("late%1.smt").arg(n++));
    TfmMyExportSQLScriptWizard *w = Open("orders");
    ASSERT_NE(w, nullptr);
    w->SetDestination(c.Server);
    w->chCreateTable()->setChecked(true);
    w->frmDestination()->SetFileName(script);
    w->SaveTemplate(smt);
    w->Free();
    Process();

    w = Open("orders");
    ASSERT_NE(w, nullptr);
    w->chCreateTable()->setChecked(c.CreateBefore);
    w->frmDestination()->SetFileName(script);
    for (int page = 0; page < 8 && w->pcWizard()->ActivePage()->objectName() != c.Page; ++page)
      Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage()->objectName(), c.Page);
    EXPECT_TRUE(LoadTemplateAsUser(w, smt).isEmpty());
    EXPECT_TRUE(w->chCreateTable()->isChecked());
    for (int page = 0; page < 8 && w->pcWizard()->ActivePage() != w->tsFinish(); ++page)
      Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
      text.remove(0, 1);
    // a MySQL script sets the notation of its literals first
    const QString create = QString::fromUtf8(c.Create);
    EXPECT_TRUE(text.startsWith(c.Server == 3 ? MyScriptStart(create, emBackslashEscapes) : create))
        << text.toStdString();
    w->Free();
    Process();
    for (TfmBaseSQLScript *s : ScriptWindows()) {
      s->SetCloseWithoutQuestions(true);
      s->Free();
    }
    Process();
  }
}

} // namespace

namespace {

// The choices of the Options page reach the table definition shown after
// it and written by the run: the structure's version and the quoting of
// the names, chosen there, as they do when chosen before the Fields page.
TEST_F(ExportSQLScriptWizardTest, TheOptionsPagesChoicesReachTheTableDefinitionAfterIt) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE tv (id INT PRIMARY KEY, at DATETIME(6), "
                          "note VARCHAR(20) DEFAULT 'x')"),
            QString());
  // the definition the wizard makes for the choices, made before the
  // Fields page is left
  auto madeBefore = [&](int destination, int version, bool quote) {
    TfmMyExportSQLScriptWizard *w = Open("tv");
    w->SetDestination(destination);
    w->chCreateTable()->setChecked(true);
    w->cbExtractForVersion()->setCurrentIndex(version);
    w->chQuoteIdentifiers()->setChecked(quote);
    for (int page = 0; page < 8 && w->pcWizard()->ActivePage() != w->tsTableDef(); ++page)
      Next(w);
    const QString text = w->smmTableDef()->Text();
    w->Free();
    Process();
    return text;
  };
  const struct {
    int Destination; // MySQL, PostgreSQL
    int Version;
    bool Quote;
  } cases[] = {{3, 1, true}, {5, 0, false}};
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(n++);
    const QString expected = madeBefore(c.Destination, c.Version, c.Quote);
    EXPECT_NE(expected, madeBefore(c.Destination, 0, true));
    TfmMyExportSQLScriptWizard *w = Open("tv");
    ASSERT_NE(w, nullptr);
    w->SetDestination(c.Destination);
    w->frmDestination()->SetFileName(Dir.filePath(QStringLiteral("tv%1.sql").arg(n)));
    w->chCreateTable()->setChecked(true);
    w->chMultiInsert()->setChecked(false);
    for (int page = 0; page < 8 && w->pcWizard()->ActivePage() != w->tsOptions(); ++page)
      Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    if (c.Version > 0)
      w->cbExtractForVersion()->setCurrentIndex(c.Version);
    w->chQuoteIdentifiers()->setChecked(c.Quote);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTableDef());
    EXPECT_EQ(w->smmTableDef()->Text(), expected);
    Next(w);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    QFile f(w->ScriptFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(f.readAll()).remove(u'\r');
    EXPECT_TRUE(script.contains(QString(expected).remove(u'\r').trimmed())) << script.toStdString();
    w->Free();
    Process();
  }
}

} // namespace

namespace {

// A table's invisible columns are columns of the table too: the script
// replayed into an empty database makes the same table with the same
// values in them, also when the row start and end of its versioning are
// invisible.
TEST_F(ExportSQLScriptWizardTest, AnInvisibleColumnAndItsValuesReachTheScript) {
  struct Case {
    const char *Table;
    const char *Create;
    const char *Columns; // the columns of the INSERTs
    const char *Compare;
  };
  const Case cases[] = {
      {"inv", "CREATE TABLE inv (id INT PRIMARY KEY, v VARCHAR(10), secret VARCHAR(10) INVISIBLE)",
       "(`id`, `v`, `secret`)", "SELECT id, v, secret FROM inv ORDER BY id"},
      {"inv_sv",
       "CREATE TABLE inv_sv (id INT PRIMARY KEY, v VARCHAR(10), secret INT INVISIBLE, "
       "rs TIMESTAMP(6) GENERATED ALWAYS AS ROW START INVISIBLE, "
       "re TIMESTAMP(6) GENERATED ALWAYS AS ROW END INVISIBLE, PERIOD FOR SYSTEM_TIME (rs, re)) "
       "WITH SYSTEM VERSIONING",
       "(`id`, `v`, `secret`)", "SELECT id, v, secret FROM inv_sv ORDER BY id"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(c.Create)), QString());
    ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO %1 (id, v, secret) VALUES (1, 'a', 7), "
                                           "(2, NULL, NULL)")
                                .arg(QString::fromUtf8(c.Table))),
              QString());
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Table);
    TfmMyExportSQLScriptWizard *w = Open(QString::fromUtf8(c.Table));
    ASSERT_NE(w, nullptr);
    w->chCreateTable()->setChecked(true);
    w->chMultiInsert()->setChecked(false);
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(w, bytes));
    EXPECT_EQ(bytes.count(QByteArray("INSERT INTO `") + c.Table + "` " + c.Columns + " VALUES"), 2)
        << bytes.constData();
    ScratchDatabase empty(Sandbox);
    EXPECT_EQ(export_test::ReplayScript(Sandbox, empty.Name(), bytes,
                                        QStringLiteral("STRICT_ALL_TABLES")),
              QString());
    const QString create = QStringLiteral("SHOW CREATE TABLE %1").arg(QString::fromUtf8(c.Table));
    EXPECT_EQ(export_test::ClientRows(Sandbox, empty.Name(), create),
              export_test::ClientRows(Sandbox, Scratch->Name(), create));
    const QString rows = QString::fromUtf8(c.Compare);
    EXPECT_EQ(export_test::ClientRows(Sandbox, empty.Name(), rows),
              export_test::ClientRows(Sandbox, Scratch->Name(), rows));
    w->Free();
    Process();
  }
}

} // namespace

namespace {

// A table of awkward values: every byte in a BLOB, backslashes, quotes, a
// NUL and control characters in a text, characters beyond the BMP, zero
// dates, BIT(64), DECIMAL(65,30), float and double edges, JSON, INET6, UUID
// and INET4, generated and invisible columns, a name with a backquote. The
// rows are written with backslash escapes; the ENUM value is chosen by its
// number, as the list reads in the notation of the server's sessions.
const char *const kAwkwardTable =
    "CREATE TABLE `we``ird` (id INT PRIMARY KEY, b LONGBLOB, s TEXT, emo VARCHAR(20), "
    "d DATE, dt DATETIME(6), t TIME(3), bt BIT(64), dec65 DECIMAL(65,30), f FLOAT, "
    "dbl DOUBLE, j JSON, i6 INET6, u UUID, i4 INET4, gen INT AS (id * 2) VIRTUAL, "
    "gens VARCHAR(40) AS (CONCAT('g\\\\', s)) STORED, inv INT INVISIBLE DEFAULT 7, "
    "v VARCHAR(20) DEFAULT 'a\\\\b''q' COMMENT 'C:\\\\dir', e ENUM('x\\\\y', 'z')) "
    "DEFAULT CHARSET=utf8mb4";
const char *const kAwkwardRows =
    "SET sql_mode = ''; INSERT INTO `we``ird` (id, b, s, emo, d, dt, t, bt, dec65, f, dbl, j, "
    "i6, u, i4, inv, v, e) VALUES "
    "(1, (SELECT GROUP_CONCAT(CHAR(seq) SEPARATOR '') FROM seq_0_to_255), "
    "CONCAT('back\\\\slash ''q'' \"dq\" nul:', CHAR(0), CHAR(1), CHAR(26), CHAR(13), CHAR(10), "
    "CHAR(9), 'end\\\\'), '😀𝄞', '0000-00-00', '0000-00-00 00:00:00', '-838:59:59', "
    "0xFFFFFFFFFFFFFFFF, '-99999999999999999999999999999999999.999999999999999999999999999999', "
    "3.40282e38, 1.7976931348623157e308, '{\"a\": \"x\\\\\"y\", \"c\": \"\\\\u00e9😀\"}', "
    "'fe80::1', '123e4567-e89b-12d3-a456-426614174000', '10.0.0.1', 11, 'C:\\\\dir', 1), "
    "(2, '', '', '', '2024-02-29', '2024-02-29 23:59:59.999999', '838:59:59.999', 0, "
    "'0.000000000000000000000000000001', -1.17549e-38, 4.9406564584124654e-324, 'null', '::', "
    "'00000000-0000-0000-0000-000000000000', '0.0.0.0', NULL, '\\\\', 'z'), "
    "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL)";
const char *const kAwkwardValues =
    "SELECT id, HEX(b), HEX(s), HEX(emo), d, dt, t, HEX(bt), dec65, f, dbl, HEX(j), i6, u, i4, "
    "gen, HEX(gens), inv, HEX(v), HEX(e) FROM `we``ird` ORDER BY id";

// The script of a table reads as it was written in a session whatever that
// session takes a backslash for, from a server whose sessions take it as an
// escape and from one whose sessions take it as a character: replayed with
// or without NO_BACKSLASH_ESCAPES (and under ANSI), it makes the same
// definition and the same values, and the session has its own sql_mode
// again after it.
TEST_F(ExportSQLScriptWizardTest, AScriptReadsAsWrittenWhateverTheSessionTakesABackslashFor) {
  PrivateMariaDb &own = NoBackslashEscapesServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  const MySqlServer plain = Sandbox;
  const QStringList modes = {"STRICT_ALL_TABLES", "NO_BACKSLASH_ESCAPES", "ANSI"};
  for (const MySqlServer &server : {plain, own.Server()}) {
    SCOPED_TRACE(server.Port);
    Sandbox = server;
    ScratchDatabase source(server);
    ASSERT_EQ(source.Exec(QString::fromUtf8(kAwkwardTable)), QString());
    ASSERT_EQ(source.Exec(QString::fromUtf8(kAwkwardRows)), QString());
    const QStringList values = export_test::ClientRows(server, source.Name(), kAwkwardValues);
    ASSERT_EQ(values.size(), 3);
    const QString create = "SHOW CREATE TABLE `we``ird`";
    const QStringList definition = export_test::ClientRows(server, source.Name(), create);
    TMyDatabase *db = Connected(QStringLiteral("awkward%1").arg(server.Port), source.Name());
    // a folder of its own: no file there to overwrite
    const QString folder = Dir.filePath(QString::number(server.Port));
    ASSERT_TRUE(QDir().mkpath(folder));
    db->setProperty("ExportLastDir", folder);
    Db = db;
    TfmMyExportSQLScriptWizard *w = Open("we`ird");
    ASSERT_NE(w, nullptr);
    QByteArray script;
    ASSERT_NO_FATAL_FAILURE(RunWithDefinition(w, script));
    // the session's sql_mode after the script
    script += "\nINSERT INTO m VALUES (@@SESSION.sql_mode);";
    for (const QString &mode : modes) {
      SCOPED_TRACE(mode.toStdString());
      ScratchDatabase target(server);
      ASSERT_EQ(target.Exec("CREATE TABLE m (sql_mode TEXT)"), QString());
      EXPECT_EQ(export_test::ReplayScript(server, target.Name(), script, mode), QString());
      EXPECT_EQ(export_test::ClientRows(server, target.Name(), kAwkwardValues), values);
      EXPECT_EQ(export_test::ClientRows(server, target.Name(), create), definition);
      EXPECT_EQ(export_test::ClientRows(server, target.Name(), "SELECT sql_mode FROM m"),
                export_test::ClientRows(
                    server, target.Name(),
                    QStringLiteral("SET sql_mode = '%1'; SELECT @@sql_mode").arg(mode)));
    }
    w->Free();
    Process();
  }
  Sandbox = plain;
}

} // namespace
namespace {

// A query's script with its CREATE TABLE makes columns that hold the
// query's values: a BIT(64) with its top bit set, and the fractions of a
// second of DATETIME(6), TIME(3) and TIMESTAMP(3) values. The client fed
// the script in an empty database under strict mode makes the same rows.
TEST_F(ExportSQLScriptWizardTest, AQuerysTableDefinitionHoldsItsBitsAndFractions) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE tb (id INT PRIMARY KEY, b1 BIT(1), b64 BIT(64), "
                          "dt DATETIME(6), t TIME(3), ts TIMESTAMP(3) NULL, plain DATETIME)"),
            QString());
  ASSERT_EQ(Scratch->Exec("INSERT INTO tb VALUES (1, 1, 0xFFFFFFFFFFFFFFFF, "
                          "'2024-02-29 23:59:59.999999', '-838:59:58.999', "
                          "'2038-01-19 03:14:07.125', '2024-02-29 23:59:59'), "
                          "(2, 0, 0x8000000000000001, '1000-01-01 00:00:00.000001', "
                          "'00:00:00.001', NULL, NULL)"),
            QString());
  TfmMyExportSQLScriptWizard *w = Open("", "SELECT * FROM tb ORDER BY id");
  ASSERT_NE(w, nullptr);
  QByteArray script;
  ASSERT_NO_FATAL_FAILURE(RunWithDefinition(w, script));
  ScratchDatabase empty(Sandbox);
  EXPECT_EQ(
      export_test::ReplayScript(Sandbox, empty.Name(), script, QStringLiteral("STRICT_ALL_TABLES")),
      QString());
  const QString values = "SELECT id, HEX(b1), HEX(b64), dt, t, ts, plain FROM %1 ORDER BY id";
  const QStringList rows = export_test::ClientRows(Sandbox, Scratch->Name(), values.arg("tb"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(export_test::ClientRows(Sandbox, empty.Name(), values.arg("Query_Result")), rows)
      << script.constData();
  w->Free();
  Process();
}

} // namespace
