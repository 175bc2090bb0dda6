// The metadata report module on the sandbox: template choice and missing
// or broken templates, the variables the templates read, the general
// report of the fixture printed to PDF and read back, cancelling between
// and inside the kinds, and the single-object reports.

#include "reports/MyFRModule.h"
#include "reports/BaseEditReportF.h"
#include "reports/BaseReportViewerF.h"
#include "reports/MyPrintParamsF.h"
#include "reports/ReportWindows.h"

#include "appcore/MyClassFactory.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/db/DB.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/metadata/MySQLMetaObjectsSupport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace BaseFRModule;
using mysqlmeta_test::S;

// The text of a PDF, of one page when page is given.
QString PdfText(const QString &file, int page = 0) {
  // -layout keeps the words where they stand on the page, so a row of a printed table comes out as
  // one line of text; the tests that compare lines or search in order depend on that.
  QStringList args{QStringLiteral("-layout")};
  // -f and -l are the first and last page to convert. Giving the same number to both picks out one
  // page; with page 0 neither is passed and the whole document is read.
  if (page > 0)
    args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
         << QString::number(page);
  // The dash in place of an output file sends the text to standard output, where it is read below.
  args << file << QStringLiteral("-");
  QProcess p;
  p.start(QStringLiteral("pdftotext"), args);
  // False when the program could not be started as well as when it runs longer than a minute. The
  // caller then gets an empty string, so check for that before reading anything into a word that
  // is not found.
  if (!p.waitForFinished(60000))
    return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Copies a template out of the program's resources into dir, under its own name unless another is
// given in as. QFile::copy does not overwrite, so the target directory should not hold that name
// yet.
void CopyTemplate(const QString &name, const QString &dir, const QString &as = QString()) {
  QFile::copy(QStringLiteral(":/reports/metadata/") + name, dir + QLatin1Char('/') +
                                                                 (as.isEmpty() ? name : as));
}

// Gives each test a database of its own with the fixture's objects in it, a class factory with the
// report windows registered, and a dialog hook that counts the report viewers and closes them, so
// that a preview does not wait for a user.
class MetadataReportTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal assertion in the base SetUp leaves that function alone, not this one, so the failure
    // has to be asked for before its results are used.
    if (HasFatalFailure())
      return;
    Factory = std::make_unique<TMyClassFactory>();
    // The factory is passed as a plain pointer while the fixture keeps the ownership, so it must
    // be unset again before the object goes. It is in place before the report windows are
    // registered.
    SetClassFactory(Factory.get());
    RegisterReportWindows();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    mysqlmeta_test::LoadFixture(*Scratch, QStringLiteral("HTMLReportFixture.sql"));
    // Exec answers with the error text, empty on success. This table has one TEXT and one BLOB
    // column for the check of the placeholders that stand in for such cells.
    ASSERT_EQ(S(Scratch->Exec(QStringLiteral("CREATE TABLE cells (t TEXT, b BLOB)"))), "");
    ASSERT_EQ(S(Scratch->Exec(QStringLiteral("INSERT INTO cells VALUES ('x', 'y')"))), "");
    Db = Connected(QStringLiteral("meta report"), Scratch->Name());
    Viewers = 0;
    // The hook returns true for a dialog it has dealt with and false for the others. The viewer is
    // known by its object name.
    Dialogs.Special = [this](QDialog *dialog) {
      if (dialog->objectName() == QLatin1String("fmBaseReportViewer")) {
        ++Viewers;
        // Queued, so that the dialog is closed on a later turn of the event loop, after this hook
        // has returned, and not from inside it.
        QMetaObject::invokeMethod(dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
        return true;
      }
      return false;
    };
  }
  void TearDown() override {
    Process();
    // Unset before the reset below, or the global pointer would refer to a deleted factory.
    SetClassFactory(nullptr);
    Factory.reset();
    DBDependTest::TearDown();
    // Dropped after the base class has cleaned up, so the database that Db was opened on still
    // exists during that time.
    Scratch.reset();
  }

  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  // Not owned here; it is what Connected returned in SetUp.
  TMyDatabase *Db = nullptr;
  // Report viewers opened so far in the test. A test that puts its own function in Dialogs.Special
  // no longer counts here.
  int Viewers = 0;
};

// Runs the choice of the table template over four directories, then a whole report with an empty
// directory. The choice is read back from the file name of the loaded report.
TEST_F(MetadataReportTest, TemplatesAreChosenByPaperAndMissingOnesAreReported) {
  const struct {
    const char *Name;
    // 0 is A4 and 1 is Letter, the values SetPaperSize takes.
    int Paper;
    bool Plain, Letter;
    const char *Chosen; // empty: none
  } cases[] = {
      {"A4, both there", 0, true, true, "Tables.fr3"},
      {"Letter, both there", 1, true, true, "TablesLt.fr3"},
      {"Letter without its own file", 1, true, false, "Tables.fr3"},
      {"no template", 1, false, false, ""},
  };
  for (const auto &c : cases) {
    // A new directory for each case, so a template copied for an earlier one cannot be found by a
    // later one.
    QTemporaryDir dir;
    if (c.Plain)
      CopyTemplate(QStringLiteral("Tables.fr3"), dir.path());
    if (c.Letter)
      CopyTemplate(QStringLiteral("TablesLt.fr3"), dir.path());
    TdmMyFastRep module;
    module.SetReportsDir(dir.path());
    module.SetPaperSize(c.Paper);
    module.SetDatabase(Db);
    // 2 is the code for tables. The expected result follows from the name: "Tables.fr3" begins
    // with a character other than zero, so true is expected; the empty name begins with its
    // terminating zero, so false.
    EXPECT_EQ(module.LoadReportTemplate(2), *c.Chosen != 0) << c.Name;
    // Compares the name without its directory, which differs from run to run. When no template was
    // found the name must be empty too.
    EXPECT_EQ(S(QFileInfo(module.frxTableRep()->FileName()).fileName()), c.Chosen) << c.Name;
  }
  // Tables only and no table template: the warning and nothing shown.
  QTemporaryDir empty;
  TdmMyFastRep module;
  module.SetReportsDir(empty.path());
  module.AddObject(QStringLiteral("parent"), 2, AllPrintOptions);
  // Forgets what the cases above may have shown, as the comparison below takes in the whole list.
  Dialogs.Shown.clear();
  EXPECT_FALSE(module.ShowGeneralReport(Db));
  // Compared as a list, so a second message would fail the test as well as a different one.
  EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("Report templates are not found for Table")});
  EXPECT_EQ(Viewers, 0);
}

// The file is there under the right name but its content is not a report, which is a different
// outcome from a template that is not found.
TEST_F(MetadataReportTest, ABrokenTemplateSaysWhyAndTheRunGoesOn) {
  QTemporaryDir dir;
  QFile bad(dir.filePath(QStringLiteral("Tables.fr3")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("<not a report/>");
  // Closing writes the buffered bytes out; until then the module could read an empty file.
  bad.close();
  TdmMyFastRep module;
  module.SetReportsDir(dir.path());
  module.SetPaperSize(0);
  Dialogs.Shown.clear();
  // True in spite of the broken content: the result tells that a template was found, and the
  // trouble with reading it is told in the dialog. With no file at all the result is false, as in
  // the test above.
  EXPECT_TRUE(module.LoadReportTemplate(2));
  // Fatal, because the element is read by index right after.
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].startsWith(QStringLiteral("Unable to load report from file!\n")))
      << S(Dialogs.Shown[0]);
  EXPECT_TRUE(Dialogs.Shown[0].contains(QStringLiteral("The report template is damaged"))) << S(Dialogs.Shown[0]);
}

// Moves the report's data sets by hand, as a printing report would, and asks for the variables at
// each position. A value belongs to the current record, so the order of the DoFirst and DoNext
// calls matters to all the checks that follow them.
TEST_F(MetadataReportTest, TheVariablesOfOneTableAndOfTheOtherKinds) {
  TdmMyFastRep module;
  module.SetDatabase(Db);
  module.AddObject(QStringLiteral("child"), 2, AllPrintOptions);
  module.AddObject(QStringLiteral("lonely"), 2, AllPrintOptions);
  module.AddObject(QStringLiteral("p_args"), 26, AllPrintOptions);
  module.AddObject(QStringLiteral("v_parent"), 28, AllPrintOptions);
  // Triggers are added under their display name, with the table after "on"; the name to print is
  // cut out of it, as checked further down.
  module.AddObject(QStringLiteral("trg_parent on parent"), 60, AllPrintOptions);

  TCountedDataSet *tables = module.frxdTables();
  tables->DoFirst();
  EXPECT_EQ(S(module.TableValue(QStringLiteral("TABLE_NAME")).toString()), "child");
  // Names are matched by case: TABLE_NAME gives "child" while table_name gives an empty value. The
  // database name is the one spelled in small letters.
  EXPECT_EQ(S(module.TableValue(QStringLiteral("table_name")).toString()), "");
  EXPECT_EQ(S(module.TableValue(QStringLiteral("database_name")).toString()), S(Scratch->Name()));
  // Both tables were added with all print options, yet this is true for child and false for lonely
  // further down. The flag therefore also depends on what the table has, not just on the options
  // asked for.
  EXPECT_TRUE(module.TableValue(QStringLiteral("PRINT_INDICES")).toBool());
  // The fields, in order: id NOT NULL, parent_id nullable.
  module.frxdFields()->DoFirst();
  EXPECT_EQ(S(module.TableValue(QStringLiteral("FIELD_NAME")).toString()), "id");
  EXPECT_EQ(S(module.TableValue(QStringLiteral("NOT_NULL")).toString()), "Yes");
  EXPECT_EQ(S(module.TableValue(QStringLiteral("PK")).toString()), "Yes");
  module.frxdFields()->DoNext();
  EXPECT_EQ(S(module.TableValue(QStringLiteral("FIELD_NAME")).toString()), "parent_id");
  // A nullable column gives one space, not an empty string.
  EXPECT_EQ(S(module.TableValue(QStringLiteral("NOT_NULL")).toString()), " ");
  // The index lines: the primary key, then ix_parent (not unique).
  QStringList indices;
  // Each entry is made as name=field=unique. For an index that is not unique the last part is
  // empty, hence "ix_parent=parent_id=" with nothing after the second sign. The list compares
  // whole entries, so a "Yes" at the end would fail.
  for (module.frxdIndices()->DoFirst(); !module.frxdIndices()->DoEof();
       module.frxdIndices()->DoNext())
    indices << module.TableValue(QStringLiteral("INDEX_NAME")).toString() + QLatin1Char('=') +
                   module.TableValue(QStringLiteral("INDEX_ON_FIELD")).toString() +
                   QLatin1Char('=') + module.TableValue(QStringLiteral("INDEX_UNIQUE")).toString();
  EXPECT_TRUE(indices.contains(QStringLiteral("ix_parent=parent_id="))) << S(indices.join(","));
  module.frxdForeignKeys()->DoFirst();
  EXPECT_EQ(S(module.TableValue(QStringLiteral("FKEY_NAME")).toString()), "fk_parent");
  EXPECT_EQ(S(module.TableValue(QStringLiteral("FKEY_REF_TABLE")).toString()), "parent");
  EXPECT_EQ(S(module.TableValue(QStringLiteral("FKEY_ON_DEL")).toString()), "CASCADE");
  EXPECT_EQ(S(module.TableValue(QStringLiteral("FKEY_OTHER")).toString()), "");
  // Moves on to the second table, in the order the tables were added.
  tables->DoNext();
  EXPECT_EQ(S(module.TableValue(QStringLiteral("TABLE_NAME")).toString()), "lonely");
  EXPECT_FALSE(module.TableValue(QStringLiteral("PRINT_INDICES")).toBool());

  // A procedure's parameters and their directions.
  module.KindDataSet(26)->DoFirst();
  // The other kinds are read through their code: KindDataSet(26) sets the record and
  // KindReportValue(26, ...) reads from it.
  EXPECT_EQ(S(module.KindReportValue(26, QStringLiteral("PROCEDURE_NAME")).toString()), "p_args");
  QStringList scopes;
  for (module.frxdParams()->DoFirst(); !module.frxdParams()->DoEof(); module.frxdParams()->DoNext())
    scopes << module.KindReportValue(26, QStringLiteral("PARAM_NAME")).toString() +
                  QLatin1Char(' ') + module.KindReportValue(26, QStringLiteral("PARAM_SCOPE")).toString();
  EXPECT_EQ(S(scopes.join(",")), "a IN,b OUT,c INOUT");
  EXPECT_TRUE(module.KindReportValue(26, QStringLiteral("PRINT_PARAMETERS")).toBool());
  // Views and triggers have no description; the trigger prints under its
  // own name.
  module.KindDataSet(28)->DoFirst();
  EXPECT_EQ(S(module.KindReportValue(28, QStringLiteral("VIEW_DESCRIPTION")).toString()), "");
  module.KindDataSet(60)->DoFirst();
  EXPECT_EQ(S(module.KindReportValue(60, QStringLiteral("TRIGGER_NAME")).toString()), "trg_parent");
  EXPECT_EQ(S(module.KindReportValue(60, QStringLiteral("TRIGGER_DESCRIPTION")).toString()), "");

  // The cells of the data-set report.
  TZMySqlQuery query;
  // The query works on the connection and transaction of Db, so it sees the table SetUp made
  // there.
  query.SetDatabase(Db->Connection());
  query.SetTransaction(Db->Transaction());
  query.SetSql(QStringLiteral("SELECT t, b FROM cells"));
  query.Open();
  // The cells hold 'x' and 'y', yet the placeholder is given in place of the content: "(MEMO)" for
  // a TEXT column, "(BLOB)" for a BLOB one.
  EXPECT_EQ(S(TdmBaseFastRep::DataCellValue(query.Fields()->Fields(0)).toString()), "(MEMO)");
  EXPECT_EQ(S(TdmBaseFastRep::DataCellValue(query.Fields()->Fields(1)).toString()), "(BLOB)");
  query.Close();
}

TEST_F(MetadataReportTest, TheGeneralReportPrintsEveryKindInItsOrder) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("general.pdf"));
  TdmMyFastRep module;
  module.SetPaperSize(0);
  // With a file name set the report is printed to that PDF, which is then read back as text.
  module.SetPrintToFile(pdf);
  // Added in another order than they print.
  module.AddObject(QStringLiteral("ts_none"), 79, AllPrintOptions);
  module.AddObject(QStringLiteral("ev_tick"), 137, AllPrintOptions);
  module.AddObject(QStringLiteral("trg_parent on parent"), 60, AllPrintOptions);
  module.AddObject(QStringLiteral("f_twice"), 27, AllPrintOptions);
  module.AddObject(QStringLiteral("p_args"), 26, AllPrintOptions);
  module.AddObject(QStringLiteral("v_parent"), 28, AllPrintOptions);
  module.AddObject(QStringLiteral("parent"), 2, AllPrintOptions);
  module.AddObject(QStringLiteral("child"), 2, AllPrintOptions);
  // A code no kind has. In the general report it is passed over without a message, which the
  // checks for no dialog and for no "unknown" in the text confirm.
  module.AddObject(QStringLiteral("unknown"), 999, AllPrintOptions);
  Dialogs.Shown.clear();
  ASSERT_TRUE(module.PrintGeneralReport(Db));
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("; "));
  const QString text = PdfText(pdf);
  // Stops here if the PDF could not be turned into text, instead of failing on each word below.
  ASSERT_FALSE(text.isEmpty());
  // The words in the order they must appear: tables first, then view, procedure, function,
  // trigger, event and tablespace. Within the tables, the columns, indices, CREATE statement and
  // foreign keys have their places too.
  const char *order[] = {"Table: parent", "body",   "a column named body", "PRIMARY",
                         "CREATE TABLE `parent`", "Table: child", "parent_id", "ix_parent",
                         "fk_parent", "CASCADE", "View: v_parent", "CREATE", "Procedure: p_args",
                         "INOUT", "Function: f_twice", "Trigger: trg_parent", "UPPER",
                         "Event: ev_tick", "daily", "Tablespace: ts_none"};
  qsizetype at = 0;
  for (const char *word : order) {
    // The search starts at the last hit, so a word that occurs earlier in the report does not
    // count. After a miss the position stays, and the words behind it are still checked on their
    // own.
    const qsizetype next = text.indexOf(QString::fromUtf8(word), at);
    EXPECT_GE(next, 0) << word << " after position " << at;
    if (next >= 0)
      at = next;
  }
  EXPECT_FALSE(text.contains(QStringLiteral("unknown")));
  // the trigger prints under its own name, not the display name it came with
  EXPECT_FALSE(text.contains(QStringLiteral("trg_parent on parent")));
  // The page numbers run on through the kinds.
  const int pages = module.frxCompositeRep()->PreparedPageCount();
  // One page at least for each of the seven kinds.
  EXPECT_GE(pages, 7);
  // The last page must carry the total as its number and no page the number after it. If the
  // numbering began again with each kind, the highest number would stay below the total.
  EXPECT_TRUE(text.contains(QStringLiteral("Page %1").arg(pages))) << pages;
  EXPECT_TRUE(text.contains(QStringLiteral("Page 2")));
  EXPECT_FALSE(text.contains(QStringLiteral("Page %1").arg(pages + 1)));
  // each page its own number, however often a page asks for it
  for (int p = 1; p <= pages; ++p)
    EXPECT_TRUE(PdfText(pdf, p).contains(QRegularExpression(QStringLiteral("Page %1\\b").arg(p))))
        << p;

  // A single report of a tablespace under its second code is refused.
  Dialogs.Shown.clear();
  TdmMyFastRep single;
  single.AddObject(QStringLiteral("ts_none"), 79, AllPrintOptions);
  // The same code was accepted in the general report above; it is as a report of its own that it
  // is turned down, with a message.
  EXPECT_FALSE(single.PrintKindReport(79));
  EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("Not allowed object type!")});
  Dialogs.Shown.clear();
  TdmMyFastRep undefined;
  // Asking for the template of an undefined code does give a message, unlike adding an object of
  // that code to the general report.
  EXPECT_FALSE(undefined.LoadReportTemplate(999));
  EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("Undefined object type!")});
}

// Every text of a table's report shows whole in its box, as the pages are
// drawn: a DATETIME column's default of the current time and a long
// column comment included, on both papers.
TEST_F(MetadataReportTest, NoTextOfATableReportIsCutOffByItsBox) {
  // Names longer than their columns, a long comment and a two-line table comment are what puts the
  // boxes under strain. The doubled backslashes leave \r\n for the server to read, which stores a
  // real line break.
  ASSERT_EQ(S(Scratch->Exec(QStringLiteral(
                "CREATE TABLE stamps (id INT NOT NULL PRIMARY KEY, "
                "created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                "note VARCHAR(20) COMMENT 'a longer comment that says what the column holds "
                "and why it is there', "
                "a_column_name_far_too_long_for_the_name_column_of_the_page INT, "
                "KEY an_index_name_far_too_long_for_its_column_of_the_page_too (note, "
                "a_column_name_far_too_long_for_the_name_column_of_the_page)) "
                "COMMENT 'stamps of the office\\r\\nkept for a year'"))),
            "");
  for (int paper : {0, 1}) {
    QTemporaryDir dir;
    TdmMyFastRep module;
    module.SetPaperSize(paper);
    module.SetPrintToFile(dir.filePath(QStringLiteral("stamps.pdf")));
    module.AddObject(QStringLiteral("stamps"), 2, AllPrintOptions);
    ASSERT_TRUE(module.PrintGeneralReport(Db)) << paper;
    // cut collects the texts that do not fit and texts all that were drawn, so that an empty cut
    // list cannot come from a report in which the long texts were not printed.
    QStringList cut, texts;
    for (const TPreparedPage &page : module.frxCompositeRep()->PreparedPages())
      for (const TPreparedObject &o : page.Objects) {
        if (o.Kind != TPreparedObject::pkText || o.Text.isEmpty())
          continue;
        texts << o.Text;
        // the box less the gaps the text is drawn within
        const QRectF inner = o.Rect.adjusted(2, 1, -2, -1);
        const QFontMetricsF metrics(o.Font);
        // The same wrapping the object is drawn with. Without WordWrap the text is measured
        // unwrapped, and WrapAnywhere has a say only when WordWrap is set.
        const int wrap = !o.WordWrap      ? 0
                         : o.WrapAnywhere ? int(Qt::TextWrapAnywhere)
                                          : int(Qt::TextWordWrap);
        // The real width with a height that has practically no limit, so the answer tells how much
        // room the text would take when wrapped at the box's width.
        const QRectF needed = metrics.boundingRect(
            QRectF(inner.topLeft(), QSizeF(inner.width(), 1e6)), int(o.Align) | wrap, o.Text);
        // lines that show: at least the first, which the box's height is
        // made for
        const int lines = qRound(needed.height() / metrics.lineSpacing());
        // Whole lines that fit the height. With a line spacing of 12, a box 30 high shows int(29 /
        // 12) = 2 lines, so a text needing 36, which is 3 lines, is cut. A box 10 high gives 0 and
        // is raised to 1.
        const int shown = std::max(1, int((o.Rect.height() - 1) / metrics.lineSpacing()));
        // Half a unit is allowed on the width for rounding in the font metrics.
        if (needed.width() > inner.width() + 0.5 || lines > shown)
          cut << o.Text;
      }
    // A whole entry of the list must match, so the default has to stand in one object, unbroken.
    EXPECT_TRUE(texts.contains(QStringLiteral("current_timestamp()"))) << paper;
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "a longer comment that says what the column holds and why it is there")))
        << paper;
    // long names and a description of two lines show whole
    const QString joined = texts.join(QLatin1Char('|'));
    for (const char *part :
         {"a_column_name_far_too_long_for_the_name_column_of_the_page",
          "an_index_name_far_too_long_for_its_column_of_the_page_too", "stamps of the office"})
      EXPECT_TRUE(joined.contains(QLatin1String(part))) << paper << ": " << part;
    // Any white space will do between the two lines, so the check does not depend on how the line
    // break is kept.
    EXPECT_TRUE(joined.contains(QRegularExpression(QStringLiteral("office\\s+kept for a year"))))
        << paper << ": " << S(joined);
    EXPECT_TRUE(cut.isEmpty()) << paper << ": " << S(cut.join(" | "));
  }
}

// Cancels once while the tables print and once while the views do, with procedures queued behind
// both, and records which kinds were begun.
TEST_F(MetadataReportTest, CancellingStopsTheKindAndTheKindsAfterIt) {
  for (bool inTables : {true, false}) {
    TdmMyFastRep module;
    module.SetPaperSize(0);
    module.AddObject(QStringLiteral("parent"), 2, AllPrintOptions);
    module.AddObject(QStringLiteral("child"), 2, AllPrintOptions);
    module.AddObject(QStringLiteral("v_parent"), 28, AllPrintOptions);
    module.AddObject(QStringLiteral("p_none"), 26, AllPrintOptions);
    module.AddObject(QStringLiteral("p_args"), 26, AllPrintOptions);
    QStringList prepared;
    for (int code : {2, 28, 26}) {
      TReport *report = module.KindReport(code);
      // The handler the module installed is kept and called first, so the recording is added to
      // its work and does not replace it. It is captured by value because the variable ends with
      // each turn of the loop.
      auto begin = report->OnBeginDoc;
      report->OnBeginDoc = [&, begin, code] {
        begin();
        prepared << QString::number(code);
      };
    }
    // The cancel arrives while the first table or the view prints.
    TCountedDataSet *stopAt = inTables ? module.frxdTables() : module.KindDataSet(28);
    auto select = stopAt->OnSelect;
    // Wrapped in the same way: the record is selected as usual and the cancel is set right after,
    // so it comes in the middle of a kind, not between two.
    stopAt->OnSelect = [&, select](int index) {
      select(index);
      module.SetCancelGeneration(true);
    };
    EXPECT_FALSE(module.ShowGeneralReport(Db));
    // Cancelled in the tables, neither views nor procedures begin: "2". Cancelled in the view, the
    // tables are already done and the procedures do not begin: "2,28".
    EXPECT_EQ(S(prepared.join(",")), inTables ? "2" : "2,28");
    // Cancelling puts the data set at its end. In the tables case the cancel came with parent, and
    // child was still to come.
    EXPECT_TRUE(stopAt->DoEof());
    EXPECT_EQ(Viewers, 0);
  }
}

TEST_F(MetadataReportTest, SingleObjectReportsPrintAndPreview) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("one.pdf"));
  // Asks for the DDL part alone, so the body of the procedure must be in the text while the
  // parameter list must not.
  PrintObjectReport(QStringLiteral("p_args"), 26, PrintOptionBit(poDDL), Db, pdf);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Procedure: p_args")));
  EXPECT_TRUE(text.contains(QStringLiteral("SET c = c + a")));
  // Without poFields the parameters are not listed.
  EXPECT_FALSE(text.contains(QStringLiteral("Parameters"))) << S(text);
  EXPECT_FALSE(text.contains(QStringLiteral("Direction"))) << S(text);
  PreviewObjectReport(QStringLiteral("parent"), 2, AllPrintOptions, Db);
  // The hook of the fixture counted the preview. The call for code 343 below opens no viewer, so
  // the count stays at 1.
  EXPECT_EQ(Viewers, 1);
  HostObjectReport(QStringLiteral("x"), 343, AllPrintOptions, 7, nullptr);
  EXPECT_EQ(Viewers, 1);
}

} // namespace

TEST_F(MetadataReportTest, TheDataSetReportPrintsAColumnPerFieldWithItsCells) {
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so it prints right
  // only if the cell does not go through one. The NULLs show what empty text, blob and date cells
  // give.
  ASSERT_EQ(S(Scratch->Exec(QStringLiteral(
                "CREATE TABLE wares (id BIGINT, name VARCHAR(20), note TEXT, pic BLOB, born DATE); "
                "INSERT INTO wares VALUES (9007199254740993, 'kettle', 'hot', 'x', NULL), "
                "(2, 'cup \u00fc', NULL, NULL, '2024-02-29')"))),
            "");
  TZMySqlQuery query;
  query.SetDatabase(Db->Connection());
  query.SetTransaction(Db->Transaction());
  query.SetSql(QStringLiteral("SELECT * FROM wares ORDER BY id DESC"));
  query.Open();
  // Puts the query on its second record, so that a report which left it on the first or the
  // last-but-one position would be noticed afterwards.
  query.Next();
  TdmMyFastRep module;
  module.SetDatabase(Db);
  module.SetDataSet(&query);
  module.SetDataRepTableName(QStringLiteral("wares"));
  // One usable width for five columns: "wide" is not a number, and the last three columns have no
  // entry at all.
  module.SetColWidth({QStringLiteral("150"), QStringLiteral("wide")});
  QTemporaryDir dir;
  module.SetPrintToFile(dir.filePath("data.pdf"));
  ASSERT_TRUE(module.PrintDataSetReport()) << S(Dialogs.Shown.join("|"));
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
  // the grid's record stays where it was
  EXPECT_EQ(query.RecNo(), 2);
  // one header and one cell per field, the given width first, the rest shared
  TReport *report = module.frxData();
  QStringList columns;
  // Takes the cells and leaves the headers out by the start of the name. Tag holds the index of
  // the field.
  for (TReportMemoView *memo : report->findChildren<TReportMemoView *>())
    if (memo->TagStr() == QLatin1String("DataColumn") && memo->Name().startsWith("DataCell"))
      columns << QString::number(memo->Tag()) + "@" + QString::number(qRound(memo->Left())) + "+" +
                     QString::number(qRound(memo->Width()));
  // Index@left+width. The first column takes its 150; the four others share the remaining 568 of
  // 718, which is 142 each, and every left edge is the sum of the widths before it: 150, 292, 434,
  // 576.
  EXPECT_EQ(S(columns.join(",")), "0@0+150,1@150+142,2@292+142,3@434+142,4@576+142");

  const QString text = PdfText(dir.filePath("data.pdf"));
  QStringList lines;
  // Drops blank lines and squeezes the spaces that -layout puts between columns, so that a row can
  // be compared as plain words.
  for (const QString &l : text.split(u'\n'))
    if (!l.simplified().isEmpty())
      lines << l.simplified();
  ASSERT_GE(lines.size(), 4) << S(text);
  EXPECT_EQ(S(lines[0]), "Table: wares");
  EXPECT_EQ(S(lines[1]), "id name note pic born");
  // The date of this record is NULL and prints nothing, so the line ends with the blob's
  // placeholder.
  EXPECT_EQ(S(lines[2]), "9007199254740993 kettle (MEMO) (BLOB)");
  // TEXT and BLOB give their placeholders for NULL as well. The date is checked by its year alone,
  // as this test sets no date format.
  EXPECT_TRUE(lines[3].startsWith("2 cup \u00fc (MEMO) (BLOB)")) << S(lines[3]);
  EXPECT_TRUE(lines[3].contains("2024")) << S(lines[3]);

  // laid out again for another data set: no column of the first run stays
  TZMySqlQuery two;
  two.SetDatabase(Db->Connection());
  two.SetTransaction(Db->Transaction());
  two.SetSql(QStringLiteral("SELECT name FROM wares"));
  two.Open();
  module.SetDataSet(&two);
  module.SetColWidth({});
  ASSERT_TRUE(module.PrepareDataSetReport());
  int cells = 0;
  // Counts the cells left in the same report object. The five of the first layout must be gone,
  // leaving the one for name.
  for (TReportMemoView *memo : report->findChildren<TReportMemoView *>())
    cells += memo->Name().startsWith("DataCell") ? 1 : 0;
  EXPECT_EQ(cells, 1);
  // no open data set: nothing to print
  two.Close();
  EXPECT_FALSE(module.PrepareDataSetReport());
}

// Sets display formats that differ from how the values are written in the INSERT, then compares
// the cells both as asked for directly and as printed.
TEST_F(MetadataReportTest, DataSetCellsOfFloatsAndDatesTakeTheGridsDisplayFormats) {
  ASSERT_EQ(S(Scratch->Exec(QStringLiteral(
                "CREATE TABLE readings (v DOUBLE, price DECIMAL(10,2), day DATE, at DATETIME, "
                "t TIME, n INT); "
                "INSERT INTO readings VALUES (1234.5, 7.25, '2024-02-29', '2024-03-05 07:08:09', "
                "'10:11:12', 42), (NULL, NULL, NULL, NULL, NULL, NULL)"))),
            "");
  Settings().Grid()->SetFloatFormat(QStringLiteral("#,##0.000"));
  Settings().Grid()->SetDateFormat(QStringLiteral("dd.mm.yyyy"));
  // Without seconds, so 07:08:09 has to come out as 07:08; a DATETIME cell that took another
  // format would show.
  Settings().Grid()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn"));
  Settings().Grid()->SetTimeFormat(QStringLiteral("hh:nn:ss"));
  TZMySqlQuery query;
  query.SetDatabase(Db->Connection());
  query.SetTransaction(Db->Transaction());
  // The condition is 0 for the record with values and 1 for the one of NULLs, which puts the
  // filled record first.
  query.SetSql(QStringLiteral("SELECT * FROM readings ORDER BY v IS NULL"));
  query.Open();
  TdmMyFastRep module;
  module.SetDatabase(Db);
  module.SetDataSet(&query);
  // the cells as the report asks for them, record by record
  QStringList rows;
  // Leaves the query at its end. The report printed later still has the first record, so it does
  // not start from where the query stands.
  for (query.First(); !query.Eof(); query.Next()) {
    QStringList cells;
    for (int i = 0; i < query.Fields()->Count(); ++i)
      cells << module.DataCellValue(query.Fields()->Fields(i)).toString();
    rows << cells.join(u'|');
  }
  ASSERT_EQ(rows.size(), 2);
  // the decimal column keeps its exact value; the integer its own
  EXPECT_EQ(S(rows[0]), "1,234.500|7.25|29.02.2024|2024-03-05 07:08|10:11:12|42");
  // Six empty cells make five separators: a NULL gives an empty text, not a formatted zero or
  // date.
  EXPECT_EQ(S(rows[1]), "|||||");
  // and so they print
  QTemporaryDir dir;
  module.SetPrintToFile(dir.filePath("readings.pdf"));
  ASSERT_TRUE(module.PrintDataSetReport()) << S(Dialogs.Shown.join("|"));
  const QString text = PdfText(dir.filePath("readings.pdf")).simplified();
  EXPECT_TRUE(text.contains("1,234.500 7.25 29.02.2024 2024-03-05 07:08")) << S(text);
}

// A table's report previewed or designed from its Printing options names no
// path of a template built into the program in the window's caption.
TEST_F(MetadataReportTest, ThePreviewAndTheDesignerCaptionsNameNoBuiltInTemplate) {
  // Preview tells which button is pressed in the options window, and Caption is the whole title
  // expected of the window that opens.
  const struct {
    bool Preview;
    const char *Caption;
  } cases[] = {
      {true, "Report Viewer"},
      {false, "Report Editor - [meta report]"},
  };
  for (const auto &c : cases) {
    QStringList captions;
    // Takes the place of the fixture's hook and handles both the options window and the viewer or
    // designer opened from it.
    Dialogs.Special = [&](QDialog *dialog) {
      if (auto *params = qobject_cast<TfmMyPrintParams *>(dialog)) {
        // Clicks once the event loop runs: first the button that opens the preview or the
        // designer, then Cancel, which ends the options window. With params as the context the
        // timer does nothing if that window is already gone.
        QTimer::singleShot(0, params, [params, preview = c.Preview] {
          (preview ? params->buOk() : params->buDesign())->click();
          params->buCancel()->click();
        });
        return true;
      }
      if (qobject_cast<TfmBaseReportViewer *>(dialog) ||
          qobject_cast<TfmBaseEditReport *>(dialog)) {
        // Read before the window is closed. The titles are joined for the comparison, so a second
        // window would fail the test too.
        captions << dialog->windowTitle();
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
        return true;
      }
      return false;
    };
    ShowPrintTableParams(QStringLiteral("parent"), Db);
    EXPECT_EQ(S(captions.join('|')), c.Caption) << c.Preview;
  }
}
