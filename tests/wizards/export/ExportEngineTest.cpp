/*
 * Runs the export engine against small in-memory datasets and temporary folders, and checks what
 * it reports about a type, what it writes and what it restores. A typical run test sets the type,
 * dataset, file name and options on a TExportEngine, calls DoExport, then reads the file back or
 * asks the exporter which path it took. The copying and template tests fill one engine, pass its
 * settings to a second through Assign or a template file, and compare the two. Engines are given
 * the dataset by pointer, so a test declares the dataset before the engines that use it. Tests
 * share no state beyond the helper functions, so each can run alone.
 */
#include "wizards/export/ExportEngine.h"

#include "exportlib/formats/ADO_Outfeed4Access.h"
#include "exportlib/formats/Outfeed4ASCII.h"
#include "exportlib/formats/Outfeed4DBF.h"
#include "exportlib/formats/Outfeed4Docx.h"
#include "exportlib/formats/Outfeed4HTML.h"
#include "exportlib/formats/Outfeed4LaTeX.h"
#include "exportlib/formats/Outfeed4ODS.h"
#include "exportlib/formats/Outfeed4ODT.h"
#include "exportlib/formats/Outfeed4PDF.h"
#include "exportlib/formats/Outfeed4RTF.h"
#include "exportlib/formats/Outfeed4SQL.h"
#include "exportlib/formats/Outfeed4XML.h"
#include "exportlib/formats/Outfeed4Xlsx.h"
#include "exportlib/xls/Outfeed4XLS.h"
#include "platform/rtl/IniFiles.h"
#include "tests/support/MemoryDataSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tessaly::test::MemoryDataSet;

using namespace Outfeed4Xls;
using namespace Outfeed4Common;

namespace {

// Builds the table the run tests export: for rows = 2 it holds (1, "n1") and (2, "n2"). Columns
// are added before any row, and Open comes last because DoExport refuses a dataset that is still
// closed.
void FillRows(MemoryDataSet &ds, int rows) {
  ds.setObjectName(QStringLiteral("qData"));
  ds.AddColumn(QStringLiteral("id"), ftInteger);
  ds.AddColumn(QStringLiteral("name"), ftString, 20);
  for (int i = 1; i <= rows; ++i)
    ds.AddRow({i, QStringLiteral("n%1").arg(i)});
  ds.Open();
}

// A file that cannot be opened gives an empty array, so a missing export and an empty one look
// alike here; the caller's check on the contents is what fails.
QByteArray ReadFile(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits on CRLF alone, so a file written with bare line feeds comes back as a single line and
// fails the counts. A line break inside a quoted value would be split as well, which the values of
// FillRows don't contain.
QStringList CsvLines(const QString &name) {
  QString text = QString::fromUtf8(ReadFile(name));
  // The byte order mark decodes to one character in front of the first line, and left there it
  // would break comparisons with the first caption or header.
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // A closing line end leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b" and "", and
  // two lines remain. An empty file splits into one empty piece and so ends as an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

TEST(ExportEngineTypes, TableGivesExtensionFilterCapabilitiesAndExporter) {
  struct Row {
    TAllowedExport Type;
    const char *Ext;
    const char *FilterStart;
    // The rows below fill these by position, in the order ExportTypeOptioned, FormatsSupported,
    // ExportTypeHeadered, ExportTypeCaptioned, ExportTypeHasAlign, ExportTypeHasWidth. All are
    // bool, so swapping two of them compiles without complaint.
    bool Opt, Fmt, Head, Capt, Align, Width;
    // Types can share an exporter: TXT, CSV, DIF and SYLK all use TOutfeed4ASCII, DOC and RTF use
    // TOutfeed4RTF, and both Access types use TADO_Outfeed4Access. The flags still belong to the
    // type, since RTF has captions and DOC has none.
    const char *Exporter;
  };
  const Row rows[] = {
      {aeXlsx, "xlsx", "Microsoft Excel 2007", true, false, false, false, false, false,
       "TOutfeed4Xlsx"},
      {aeDocx, "docx", "Microsoft Word 2007", true, false, false, false, false, false,
       "TOutfeed4Docx"},
      {aeACCDB, "accdb", "Microsoft Access 2007", true, false, false, false, false, false,
       "TADO_Outfeed4Access"},
      {aeODS, "ods", "OpenDocument Format Spreadsheets", true, false, false, false, false, false,
       "TOutfeed4ODS"},
      {aeODT, "odt", "OpenDocument Format Text", true, false, false, false, false, false,
       "TOutfeed4ODT"},
      {aeDBF, "dbf", "DBF files", true, false, false, false, false, false, "TOutfeed4DBF"},
      {aeTXT, "txt", "Text files", true, true, true, true, true, true, "TOutfeed4ASCII"},
      {aeCSV, "csv", "CSV files", true, true, true, true, false, false, "TOutfeed4ASCII"},
      {aeRTF, "rtf", "RTF files", true, true, true, true, true, true, "TOutfeed4RTF"},
      {aeHTML, "html", "HTML files", true, true, true, true, true, false, "TOutfeed4HTML"},
      {aePDF, "pdf", "PDF files", true, true, true, true, true, true, "TOutfeed4PDF"},
      {aeXML, "xml", "XML files", true, false, false, false, false, false, "TOutfeed4XML"},
      {aeXLS, "xls", "Microsoft Excel files", true, true, true, true, false, true, "TOutfeed4XLS"},
      {aeDOC, "doc", "Microsoft Word files", true, true, true, false, false, false, "TOutfeed4RTF"},
      {aeMDB, "mdb", "Microsoft Access files", true, false, false, false, false, false,
       "TADO_Outfeed4Access"},
      {aeDIF, "dif", "DIF files", false, true, false, true, false, false, "TOutfeed4ASCII"},
      {aeSYLK, "slk", "SYLK files", false, true, false, true, false, false, "TOutfeed4ASCII"},
      {aeTEX, "tex", "LaTeX files", false, true, true, true, false, false, "TOutfeed4LaTeX"},
      {aeSQL, "sql", "SQL files", true, true, false, false, false, false, "TOutfeed4SQL"},
  };
  // Ties the table to the number of types, so a type added to the count without a row here fails
  // at once instead of going untested.
  ASSERT_EQ(std::size(rows), size_t(ExportTypeCount));
  // One engine is switched through all the types, so each answer has to follow the latest
  // SetExportType and keep nothing of the type before it.
  TExportEngine engine;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.Ext);
    engine.SetExportType(r.Type);
    EXPECT_EQ(engine.ExportTypeExt(), QLatin1String(r.Ext));
    EXPECT_TRUE(engine.ExportTypeFilter().startsWith(QLatin1String(r.FilterStart)));
    // The filter has to end in the type's own pattern, such as "*.csv". HTML is exempt and has
    // only the start of its filter checked.
    EXPECT_TRUE(engine.ExportTypeFilter().endsWith(QStringLiteral("*.") + QLatin1String(r.Ext)) ||
                r.Type == aeHTML);
    EXPECT_EQ(engine.ExportTypeOptioned(), r.Opt);
    EXPECT_EQ(engine.FormatsSupported(), r.Fmt);
    EXPECT_EQ(engine.ExportTypeHeadered(), r.Head);
    EXPECT_EQ(engine.ExportTypeCaptioned(), r.Capt);
    EXPECT_EQ(engine.ExportTypeHasAlign(), r.Align);
    EXPECT_EQ(engine.ExportTypeHasWidth(), r.Width);
    ASSERT_NE(engine.CurrentExport(), nullptr);
    // Qt puts the namespace in front of a class name, as in "Outfeed4Xls::TOutfeed4XLS", so only
    // the end of the name is compared.
    EXPECT_TRUE(QByteArray(engine.CurrentExport()->metaObject()->className()).endsWith(r.Exporter))
        << engine.CurrentExport()->metaObject()->className();
    // Both Access types have an exporter object and an extension yet count as unavailable;
    // DoExport on aeMDB raises an error in a later test.
    EXPECT_EQ(ExportTypeAvailable(r.Type), r.Type != aeACCDB && r.Type != aeMDB);
  }
  // The engine's defaults.
  TExportEngine fresh;
  // Other tests choose values away from these defaults, for example 12 records instead of 100 or
  // the title "Orders" instead of "Export Data", so that a setting lost on the way cannot pass by
  // matching the default.
  EXPECT_EQ(fresh.ExportType(), aeXlsx);
  EXPECT_EQ(fresh.Options()->ExportRecCount(), 100);
  EXPECT_TRUE(fresh.Options()->ExportEmpty());
  EXPECT_EQ(fresh.MDBOptions()->TableName(), QStringLiteral("EXPORT_TABLE"));
  EXPECT_EQ(fresh.HTMLOptions()->Title(), QStringLiteral("Export Data"));
  EXPECT_EQ(fresh.SQLOptions()->CommitStatement(), QStringLiteral("COMMIT WORK;"));
  EXPECT_EQ(fresh.XLSExport()->Options->SheetTitle(), QStringLiteral("Sheet 1"));
  EXPECT_EQ(fresh.ASCIIOptions()->CSVQuote(), QLatin1Char('"'));
}

// DoExport derives the charset from the encoding name in the XML options, comparing case: "utf-8"
// gives ectUTF8, while "UTF-8" falls to ectLocalANSI just as "latin1" does. An empty name leaves
// the charset as the caller set it.
TEST(ExportEngineRun, XmlEncodingChoosesTheCharsetOnlyForLowerCaseUnicodeNames) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  FillRows(ds, 1);
  const std::pair<const char *, TOutfeedCharsetType> cases[] = {
      {"utf-8", ectUTF8}, {"UTF-8", ectLocalANSI}, {"utf-16", ectUTF16}, {"latin1", ectLocalANSI}};
  for (const auto &[encoding, expected] : cases) {
    SCOPED_TRACE(encoding);
    TExportEngine engine;
    engine.SetExportType(aeXML);
    engine.SetDataSet(&ds);
    engine.SetFileName(dir.filePath(QStringLiteral("t.xml")));
    // No case expects ectUTF32, so a run that left the charset alone would fail in every one of
    // them.
    engine.XMLExport()->SetCharsetType(ectUTF32);
    engine.XMLExport()->Options()->SetEncoding(QLatin1String(encoding));
    engine.DoExport();
    EXPECT_EQ(engine.XMLExport()->CharsetType(), expected);
  }
  TExportEngine empty;
  empty.SetExportType(aeXML);
  empty.SetDataSet(&ds);
  empty.SetFileName(dir.filePath(QStringLiteral("e.xml")));
  // ectUTF16 differs from the ectLocalANSI that unrecognised names give, which shows that an empty
  // name is skipped and not treated as one more unknown name.
  empty.XMLExport()->SetCharsetType(ectUTF16);
  empty.XMLExport()->Options()->SetEncoding(QString());
  empty.DoExport();
  EXPECT_EQ(empty.XMLExport()->CharsetType(), ectUTF16);
}

// The same limit of 3 is set in every mode, but of the 7 rows only exmNumber stops at 3. The modes
// also share one dataset, so a run has to find all its rows wherever the previous run left the
// cursor.
TEST(ExportEngineRun, OnlyTheNumberModeLimitsTheRecords) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  FillRows(ds, 7);
  const std::pair<TExportMode, int> cases[] = {{exmFetched, 7}, {exmAll, 7}, {exmNumber, 3}};
  for (const auto &[mode, rows] : cases) {
    SCOPED_TRACE(int(mode));
    TExportEngine engine;
    engine.SetExportType(aeCSV);
    engine.SetDataSet(&ds);
    const QString file = dir.filePath(QStringLiteral("m%1.csv").arg(int(mode)));
    engine.SetFileName(file);
    engine.Options()->SetExportMode(mode);
    engine.Options()->SetExportRecCount(3);
    int exported = 0;
    // The event fires once per data record and not for the caption line, which is why the file has
    // one line more than this counter: 8 lines for 7 records, 4 for 3.
    engine.OnExportedRecord = [&exported](TOutfeed4 *, int) { ++exported; };
    engine.DoExport();
    EXPECT_EQ(exported, rows);
    EXPECT_EQ(CsvLines(file).size(), rows + 1); // captions
  }
}

// The engine's CSV run, with its progress event, writes the values straight
// from the fields as UTF-8 rows.
TEST(ExportEngineRun, ACsvRunWritesItsRowsStraightFromTheFields) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  FillRows(ds, 3);
  TExportEngine engine;
  engine.SetExportType(aeCSV);
  engine.SetDataSet(&ds);
  const QString file = dir.filePath(QStringLiteral("rows.csv"));
  engine.SetFileName(file);
  // Set explicitly so that the expected lines below don't depend on the default separator.
  engine.ASCIIOptions()->SetCSVComma(QLatin1Char(','));
  int exported = 0;
  engine.OnExportedRecord = [&exported](TOutfeed4 *, int) { ++exported; };
  engine.DoExport();
  const auto *ascii = qobject_cast<TOutfeed4ASCII *>(engine.CurrentExport());
  ASSERT_NE(ascii, nullptr);
  // The file's text alone could not show which path wrote it, so the exporter is asked directly.
  // The event handler is set before the run to prove that counting progress does not turn this
  // path off.
  EXPECT_TRUE(ascii->WroteUtf8Rows());
  EXPECT_EQ(exported, 3);
  // Captions and string values are quoted while integers are not, so row 1 reads 1,"n1".
  EXPECT_EQ(CsvLines(file), QStringList({QStringLiteral("\"id\",\"name\""),
                                         QStringLiteral("1,\"n1\""), QStringLiteral("2,\"n2\""),
                                         QStringLiteral("3,\"n3\"")}));
}

// Only a run that measures its columns over every row first needs a source
// that keeps its rows: the text exporter measures for fixed-width text alone,
// though its TXT option (on by default) stays set for the other text types.
TEST(ExportEngineRun, OnlyARunThatMeasuresItsColumnsFirstReadsItsRowsTwice) {
  struct Case {
    TAllowedExport Type;
    // Twice is true in just two situations: aeTXT with the text option on, and aeXLS with the XLS
    // option on. The other rows switch on an option that belongs to another type, such as aeCSV
    // with both set, and must stay false.
    bool TXTAutoWidths, XLSAutoWidths, Twice;
  };
  const Case cases[] = {
      {aeCSV, true, false, false},  {aeDIF, true, false, false}, {aeSYLK, true, false, false},
      {aeTXT, true, false, true},   {aeTXT, false, false, false}, {aeXLS, true, true, true},
      {aeXLS, true, false, false},  {aeCSV, true, true, false},  {aeXlsx, true, false, false},
      {aeHTML, true, false, false}, {aeSQL, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << ' ' << c.TXTAutoWidths << ' '
                                    << c.XLSAutoWidths);
    TExportEngine engine;
    // The options are set before the type, so choosing a type must not reset them.
    engine.ASCIIOptions()->SetTXTAutoCalcColWidth(c.TXTAutoWidths);
    engine.SetXLSAutoCalcColWidth(c.XLSAutoWidths);
    engine.SetExportType(c.Type);
    EXPECT_EQ(engine.ReadsRowsTwice(), c.Twice);
    // The run's copy of the engine decides alike.
    TExportEngine copy;
    // If Assign dropped either width option, the copy could treat a source as readable once
    // although its run needs two passes.
    copy.Assign(&engine);
    EXPECT_EQ(copy.ReadsRowsTwice(), c.Twice);
  }
  // A fresh engine writes CSV from rows read once, as they arrive.
  TExportEngine fresh;
  fresh.SetExportType(aeCSV);
  EXPECT_TRUE(fresh.ASCIIOptions()->TXTAutoCalcColWidth());
  EXPECT_FALSE(fresh.ReadsRowsTwice());
}

// The record limit matters for splitting only when UseMultiFile is on: with 5 rows and a limit of
// 2, PageFiles stays empty in the first round and is filled in the second. The limit must still
// read 2 afterwards, so a run may not leave a changed value in the caller's options.
TEST(ExportEngineRun, HtmlWithoutMultiFileWritesOnePageAndKeepsMaxRecords) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  FillRows(ds, 5);
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    TExportEngine engine;
    engine.SetExportType(aeHTML);
    engine.SetDataSet(&ds);
    // The folders p0 and p1 do not exist yet, so the run has to create them; they also keep the
    // files of the two rounds apart.
    engine.SetFileName(dir.filePath(QStringLiteral("p%1/page.html").arg(multi)));
    engine.HTMLOptions()->SetMaxRecords(2);
    engine.HTMLOptions()->SetUseMultiFile(multi);
    engine.DoExport();
    EXPECT_EQ(engine.HTMLExport()->PageFiles().isEmpty(), !multi);
    EXPECT_EQ(engine.HTMLOptions()->MaxRecords(), 2);
  }
}

// With the check on, {QUERY_TEXT} in the header becomes the text given to SetSQL; with it off, the
// braces reach the file as typed. The header is the first line of the file, above the captions,
// and is written without CSV quotes.
TEST(ExportEngineRun, QueryTextPlaceholderIsReplacedOnlyWhenAsked) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  FillRows(ds, 1);
  for (bool check : {true, false}) {
    SCOPED_TRACE(check);
    TExportEngine engine;
    engine.SetExportType(aeCSV);
    engine.SetDataSet(&ds);
    const QString file = dir.filePath(QStringLiteral("h%1.csv").arg(check));
    engine.SetFileName(file);
    engine.SetSQL(QStringLiteral("SELECT * FROM t"));
    engine.SetCheckHeaderFooterTemplate(check);
    engine.SetHeader({QStringLiteral("Data of {QUERY_TEXT}.")});
    engine.DoExport();
    const QStringList lines = CsvLines(file);
    // first() on an empty list is undefined, so a run that wrote nothing has to stop the test
    // here.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), check ? QStringLiteral("Data of SELECT * FROM t.")
                                   : QStringLiteral("Data of {QUERY_TEXT}."));
  }
}

// The .doc extension comes from the type, but the contents are RTF, as the opening "{\rtf" shows,
// because aeDOC goes through the RTF exporter.
TEST(ExportEngineRun, WordDocumentHoldsRichText) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  FillRows(ds, 2);
  TExportEngine engine;
  engine.SetExportType(aeDOC);
  engine.SetDataSet(&ds);
  const QString file = dir.filePath(QStringLiteral("t.") + engine.ExportTypeExt());
  engine.SetFileName(file);
  engine.DoExport();
  EXPECT_TRUE(file.endsWith(QLatin1String(".doc")));
  EXPECT_TRUE(ReadFile(file).startsWith("{\\rtf"));
}

// Each case breaks one precondition of DoExport, which must throw EExportEngineError with a
// message naming the cause and leave no file behind. Any other exception type escapes the catch
// and fails the test too.
TEST(ExportEngineRun, AnExportThatCannotStartRaisesInsteadOfEndingQuietly) {
  QTemporaryDir dir;
  // An ordinary file that stands where a folder is needed: "file/sub" cannot be made beneath it,
  // so creating the target folder fails.
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  MemoryDataSet open, closed;
  FillRows(open, 1);
  // Has a column but is never opened, so it is the closed state and not a lack of columns that is
  // refused.
  closed.AddColumn(QStringLiteral("id"), ftInteger);
  struct Case {
    const char *Name;
    TDataSet *DataSet;
    TAllowedExport Type;
    QString FileName;
    const char *MessagePart;
  };
  const Case cases[] = {
      {"no dataset", nullptr, aeCSV, dir.filePath(QStringLiteral("a.csv")), "is not assigned"},
      {"closed dataset", &closed, aeCSV, dir.filePath(QStringLiteral("b.csv")), "is closed"},
      {"folder under a file", &open, aeCSV, dir.filePath(QStringLiteral("file/sub/c.csv")),
       "cannot be created"},
      {"access", &open, aeMDB, dir.filePath(QStringLiteral("d.mdb")), "Access"},
      {"no file name", &open, aeCSV, QString(), "file to export to"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TExportEngine engine;
    engine.SetExportType(c.Type);
    engine.SetDataSet(c.DataSet);
    engine.SetFileName(c.FileName);
    try {
      engine.DoExport();
      ADD_FAILURE() << "no error";
    } catch (const EExportEngineError &e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.MessagePart))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(c.FileName));
  }
}

// Assign copies the options of all formats, not just those of the current type: the engine is set
// to HTML, yet the PDF, RTF, DBF, XLS and SQL settings must arrive too. Nothing is exported, so
// the file name is only carried as text.
TEST(ExportEngineAssign, CopiesEverySettingButTheDataSetAndEvents) {
  MemoryDataSet ds;
  FillRows(ds, 1);
  TExportEngine a;
  a.SetExportType(aeHTML);
  a.SetFileName(QStringLiteral("/tmp/x.html"));
  a.SetDataSet(&ds);
  a.OnExportedRecord = [](TOutfeed4 *, int) {};
  a.Options()->SetSkipRecCount(4);
  a.Options()->SetExportMode(exmNumber);
  a.Formats()->SetNullString(QStringLiteral("<null>"));
  a.Formats()->SetDecimalSeparator(QLatin1Char(','));
  a.SetExportedFields({QStringLiteral("name")});
  a.SetHeader({QStringLiteral("top")});
  a.SetSQL(QStringLiteral("SELECT 1"));
  a.SetCheckHeaderFooterTemplate(true);
  a.HTMLOptions()->SetTitle(QStringLiteral("Orders"));
  a.HTMLOptions()->SetUseMultiFile(true);
  a.HTMLExport()->TableOptions()->CellPadding = 9;
  a.ASCIIOptions()->SetCSVComma(QLatin1Char('|'));
  a.SQLOptions()->SetTableName(QStringLiteral("T2"));
  a.XLSExport()->Options->SetSheetTitle(QStringLiteral("Data"));
  a.XLSExport()->StripStyles->Add();
  a.XlsxExport()->SetSheetName(QStringLiteral("xsheet"));
  a.PDFExport()->Options().RowSpacing = 7;
  a.RTFExport()->Options().StripType = stRow;
  a.DBFExport()->SetExportTimeAsStr(true);

  TExportEngine b;
  b.Assign(&a);
  EXPECT_EQ(b.ExportType(), aeHTML);
  EXPECT_EQ(b.FileName(), QStringLiteral("/tmp/x.html"));
  // A copy starts without a dataset, so its user has to call SetDataSet before DoExport, which
  // otherwise raises the "is not assigned" error. Event handlers likewise have to be set again.
  EXPECT_EQ(b.DataSet(), nullptr);
  EXPECT_FALSE(b.OnExportedRecord);
  EXPECT_EQ(b.Options()->SkipRecCount(), 4);
  EXPECT_EQ(b.Options()->ExportMode(), exmNumber);
  EXPECT_EQ(b.Formats()->NullString(), QStringLiteral("<null>"));
  EXPECT_EQ(b.Formats()->DecimalSeparator(), QLatin1Char(','));
  EXPECT_EQ(b.ExportedFields(), QStringList{QStringLiteral("name")});
  EXPECT_EQ(b.Header(), QStringList{QStringLiteral("top")});
  EXPECT_EQ(b.SQL(), QStringLiteral("SELECT 1"));
  EXPECT_TRUE(b.CheckHeaderFooterTemplate());
  EXPECT_EQ(b.HTMLOptions()->Title(), QStringLiteral("Orders"));
  EXPECT_TRUE(b.HTMLOptions()->UseMultiFile());
  EXPECT_EQ(b.HTMLExport()->TableOptions()->CellPadding, 9);
  EXPECT_EQ(b.ASCIIOptions()->CSVComma(), QLatin1Char('|'));
  EXPECT_EQ(b.SQLOptions()->TableName(), QStringLiteral("T2"));
  EXPECT_EQ(b.XLSExport()->Options->SheetTitle(), QStringLiteral("Data"));
  EXPECT_EQ(b.XLSExport()->StripStyles->Count(), 1);
  EXPECT_EQ(b.XlsxExport()->SheetName(), QStringLiteral("xsheet"));
  EXPECT_EQ(b.PDFExport()->Options().RowSpacing, 7);
  EXPECT_EQ(b.RTFExport()->Options().StripType, stRow);
  EXPECT_TRUE(b.DBFExport()->ExportTimeAsStr());
}

// --- templates

QStringList Sections(const QString &file) {
  TMemIniFile ini(file);
  TStringList list;
  ini.ReadSections(&list);
  QStringList names;
  for (int i = 0; i < list.Count(); ++i)
    names << list.Get(i);
  return names;
}

// A template carries the option section of the current type and leaves out those of others, so
// saving one engine as HTML and then as CSV gives two different sets. XLS strip styles are the
// exception and appear in the CSV template as well.
TEST(ExportTemplates, WriteTheOptionsOfTheirTypeAndTheStripStylesAlways) {
  QTemporaryDir dir;
  TExportEngine engine;
  engine.XLSExport()->StripStyles->Add();
  engine.SetExportType(aeHTML);
  const QString html = dir.filePath(QStringLiteral("h.exp"));
  ASSERT_TRUE(engine.SaveTemplateFile(html));
  EXPECT_TRUE(Sections(html).contains(QStringLiteral("ExportOptions\\HTMLOptions")));
  EXPECT_FALSE(Sections(html).contains(QStringLiteral("ExportOptions\\ASCIIOptions")));
  engine.SetExportType(aeCSV);
  const QString csv = dir.filePath(QStringLiteral("c.exp"));
  ASSERT_TRUE(engine.SaveTemplateFile(csv));
  const QStringList sections = Sections(csv);
  EXPECT_TRUE(sections.contains(QStringLiteral("ExportOptions\\ASCIIOptions")));
  EXPECT_FALSE(sections.contains(QStringLiteral("ExportOptions\\HTMLOptions")));
  EXPECT_TRUE(sections.contains(QStringLiteral("ExportOptions\\XLSStripStyles\\Item0")));
  // This form stores the type by its name, "aeCSV", whereas the sectioned form read in a later
  // test stores a number.
  EXPECT_EQ(TMemIniFile(csv).ReadString(QStringLiteral("ExportOptions"),
                                        QStringLiteral("ExportType"), QString()),
            QStringLiteral("aeCSV"));
}

TEST(ExportTemplates, ASavedTemplateLoadsToAnEqualEngine) {
  QTemporaryDir dir;
  TExportEngine a;
  a.SetExportType(aeCSV);
  a.SetFileName(dir.filePath(QStringLiteral("out.csv")));
  a.Options()->SetExportMode(exmNumber);
  a.Options()->SetExportRecCount(12);
  a.Options()->SetAllowCaptions(false);
  a.Formats()->SetNullString(QStringLiteral("NULL"));
  // A blank as separator is lost if values are trimmed on saving or loading.
  a.Formats()->SetThousandSeparator(QLatin1Char(' '));
  // The first field name holds a comma and a space, and the header holds quotes and an empty last
  // item; each would come back changed if items were joined without quoting.
  a.SetExportedFields({QStringLiteral("a, b"), QStringLiteral("c")});
  a.SetHeader({QStringLiteral("one \"two\""), QString()});
  a.ASCIIOptions()->SetCSVComma(QLatin1Char(';'));
  a.ASCIIOptions()->SetCSVQuoteStrings(false);
  const QString file = dir.filePath(QStringLiteral("t.exp"));
  ASSERT_TRUE(a.SaveTemplateFile(file));

  TExportEngine b;
  b.LoadTemplateFile(file);
  EXPECT_EQ(b.ExportType(), aeCSV);
  EXPECT_EQ(b.FileName(), a.FileName());
  EXPECT_EQ(b.Options()->ExportMode(), exmNumber);
  EXPECT_EQ(b.Options()->ExportRecCount(), 12);
  EXPECT_FALSE(b.Options()->AllowCaptions());
  EXPECT_EQ(b.Formats()->NullString(), QStringLiteral("NULL"));
  EXPECT_EQ(b.Formats()->ThousandSeparator(), QLatin1Char(' '));
  EXPECT_EQ(b.ExportedFields(), a.ExportedFields());
  EXPECT_EQ(b.Header(), a.Header());
  EXPECT_EQ(b.ASCIIOptions()->CSVComma(), QLatin1Char(';'));
  EXPECT_FALSE(b.ASCIIOptions()->CSVQuoteStrings());
}

// Every list a template holds loads back item for item, whatever the
// quotes, blanks and commas of its first and last items.
TEST(ExportTemplates, ListsLoadBackItemForItem) {
  // An empty list and a list with one empty string are different values and must stay so, although
  // both join to the same empty text. The other cases put quotes, blanks and commas at the ends of
  // a value, where trimming or unquoting would eat them.
  const QList<QStringList> cases = {
      {"first name", "last name"},
      {""},
      {"", ""},
      {"Header line äö"},
      {"\"quoted\"", "a,b", " lead", "trail ", "x"},
      {"'single'"},
      {"😀 emoji", "\"", "\"\""},
      {},
      // a NUL at either end of the value
      {QString(QChar(0)) + QStringLiteral("s")},
      {QStringLiteral("x"), QStringLiteral("s") + QChar(0)},
  };
  QTemporaryDir dir;
  for (const QStringList &list : cases) {
    TExportEngine a;
    a.SetExportType(aeCSV);
    a.SetExportedFields(list);
    a.SetFieldCaptions(list);
    a.SetFieldWidths(list);
    a.SetFieldAligns(list);
    a.SetHeader(list);
    a.SetFooter(list);
    // Every round writes to the same file, so a save must replace the old contents: after the
    // five-item list, the next one has a single item and may not pick up leftovers.
    const QString file = dir.filePath(QStringLiteral("lists.exp"));
    ASSERT_TRUE(a.SaveTemplateFile(file));
    TExportEngine b;
    b.LoadTemplateFile(file);
    const QString shown = list.join(QLatin1Char('|'));
    EXPECT_EQ(b.ExportedFields(), list) << shown.toStdString();
    EXPECT_EQ(b.FieldCaptions(), list) << shown.toStdString();
    EXPECT_EQ(b.FieldWidths(), list) << shown.toStdString();
    EXPECT_EQ(b.FieldAligns(), list) << shown.toStdString();
    EXPECT_EQ(b.Header(), list) << shown.toStdString();
    EXPECT_EQ(b.Footer(), list) << shown.toStdString();
  }
}

// The page format and every size of the PDF page come back as saved.
TEST(ExportTemplates, PdfPagesLoadBackExactly) {
  struct Page {
    TOutfeedUnits Units;
    TOutfeedPageFormat Format;
    TOutfeedPageOrientation Orientation;
    // Zero for the named formats, which bring their own size; the two fields are read only when
    // Format is pfUser.
    int Width, Height; // points, for the user-defined page
  };
  const Page cases[] = {
      {unInch, pfA4, poPortrait, 0, 0},        {unInch, pfA4, poLandscape, 0, 0},
      {unMillimeter, pfLetter, poPortrait, 0, 0}, {unInch, pfUser, poPortrait, 601, 853},
      {unMillimeter, pfUser, poLandscape, 700, 500}, {unDot, pfA3, poLandscape, 0, 0},
  };
  QTemporaryDir dir;
  for (const Page &c : cases) {
    TExportEngine a;
    a.SetExportType(aePDF);
    TOutfeedPDFPageOptions &p = a.PDFExport()->Options().PageOptions;
    p.SetUnits(c.Units);
    p.SetFormat(c.Format);
    if (c.Format == pfUser) {
      p.SetWidthDots(c.Width);
      p.SetHeightDots(c.Height);
    }
    p.SetOrientation(c.Orientation);
    // Left, right, top and bottom in that order, all different so that a swapped pair shows. 41
    // points are about 0.569 inch or 14.46 mm, so a template that stored whole millimetres would
    // bring back 14 mm, about 40 points.
    p.SetMarginDots(41, 43, 57, 59);
    const QString file = dir.filePath(QStringLiteral("page.exp"));
    ASSERT_TRUE(a.SaveTemplateFile(file));
    // Loaded into an engine whose page is another one.
    TExportEngine b;
    // The reference is taken before the load and read after it, so LoadTemplateFile has to change
    // the page options in place. The opposite orientation and the Legal format, which no case
    // uses, make sure that matching values come from the file.
    TOutfeedPDFPageOptions &q = b.PDFExport()->Options().PageOptions;
    q.SetOrientation(c.Orientation == poPortrait ? poLandscape : poPortrait);
    q.SetFormat(pfLegal);
    b.LoadTemplateFile(file);
    const std::string name = QStringLiteral("format %1 units %2 orientation %3")
                                 .arg(int(c.Format)).arg(int(c.Units)).arg(int(c.Orientation))
                                 .toStdString();
    EXPECT_EQ(q.Format(), p.Format()) << name;
    EXPECT_EQ(q.Units(), p.Units()) << name;
    EXPECT_EQ(q.Orientation(), p.Orientation()) << name;
    // Compared with the saved engine and not with the case, whose width and height are 0 for named
    // formats.
    EXPECT_EQ(q.WidthDots(), p.WidthDots()) << name;
    EXPECT_EQ(q.HeightDots(), p.HeightDots()) << name;
    EXPECT_EQ(q.LeftDots(), 41) << name;
    EXPECT_EQ(q.RightDots(), 43) << name;
    EXPECT_EQ(q.TopDots(), 57) << name;
    EXPECT_EQ(q.BottomDots(), 59) << name;
  }
}

// Two kinds of failure are covered: a readable file without any template section, and a file that
// does not exist. LoadTemplateFile must throw before it changes anything, so the type and the skip
// count set beforehand are still there afterwards.
TEST(ExportTemplates, AFileThatCannotBeReadLeavesTheEngineAsItWas) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bad.exp"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Other]\nx=1\n");
  f.close();
  TExportEngine engine;
  engine.SetExportType(aePDF);
  engine.Options()->SetSkipRecCount(3);
  for (const QString &name : {file, dir.filePath(QStringLiteral("missing.exp"))}) {
    EXPECT_THROW(engine.LoadTemplateFile(name), Exception);
    EXPECT_EQ(engine.ExportType(), aePDF);
    EXPECT_EQ(engine.Options()->SkipRecCount(), 3);
  }
}

// Replaces the file's contents, and the QFile destructor closes it, so the text is complete on
// disk when this returns. The function is void because ASSERT_TRUE needs that; a failure ends this
// helper only, not the calling test.
void WriteText(const QString &file, const char *text) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Loads templates that use plain section names and a numeric type. 12 loads as aeXLS and 9 as
// aeHTML, which are their places in the type table above when counted from 0. One engine takes all
// the loads in turn, so later steps also show what a load overwrites.
TEST(ExportTemplates, TheSectionedFormIsRead) {
  QTemporaryDir dir;
  const QString xls = dir.filePath(QStringLiteral("xls.exp"));
  WriteText(xls, "[GENERAL]\nExportType=12\nFileName=a.xls\n"
                 "[FORMATS]\nFloat=0.000\n"
                 "[FIELDS]\nf1=name\nf2=id\n"
                 "[XLS]\nSheetTitle=Orders\nStripType=1\n"
                 "[XLS_STYLE_2]\nFontName=Second\n"
                 "[XLS_STYLE_10]\nFontName=Tenth\n");
  TExportEngine engine;
  engine.Options()->SetExportRecCount(100);
  engine.LoadTemplateFile(xls);
  EXPECT_EQ(engine.ExportType(), aeXLS);
  EXPECT_EQ(engine.FileName(), QStringLiteral("a.xls"));
  // The template has no record count, and the 100 set before the load becomes 0: a missing key
  // resets this option instead of keeping the old value.
  EXPECT_EQ(engine.Options()->ExportRecCount(), 0);
  // The Float key of the FORMATS section also sets the currency format.
  EXPECT_EQ(engine.Formats()->CurrencyFormat(), QStringLiteral("0.000"));
  EXPECT_EQ(engine.ExportedFields(), (QStringList{QStringLiteral("name"), QStringLiteral("id")}));
  EXPECT_EQ(engine.XLSExport()->Options->SheetTitle(), QStringLiteral("Orders"));
  EXPECT_EQ(engine.XLSStripType(), int(xstCol));
  // Stops the test before Items(0) is read from a list that may be empty.
  ASSERT_EQ(engine.XLSExport()->StripStyles->Count(), 2);
  auto *first = static_cast<TxlsFormat *>(engine.XLSExport()->StripStyles->Items(0));
  // XLS_STYLE_10 comes before XLS_STYLE_2 although the file lists it second, which fits names
  // compared as text, where "1" sorts before "2". Sorting by number would change which style is
  // first.
  EXPECT_EQ(first->Font()->Name(), QStringLiteral("Tenth"));

  const QString html = dir.filePath(QStringLiteral("html.exp"));
  WriteText(html, "[GENERAL]\nExportType=9\n[HTML]\nFileRecCount=50\n");
  engine.LoadTemplateFile(html);
  // There is no separate switch in this form: a record count above zero turns on several files and
  // becomes the limit, here 50.
  EXPECT_TRUE(engine.HTMLOptions()->UseMultiFile());
  EXPECT_EQ(engine.HTMLOptions()->MaxRecords(), 50);
  WriteText(html, "[GENERAL]\nExportType=9\n[HTML]\nFileRecCount=0\n");
  engine.LoadTemplateFile(html);
  // The previous load left this option on, so a count of 0 has to turn it off actively and not
  // just leave it alone.
  EXPECT_FALSE(engine.HTMLOptions()->UseMultiFile());

  // A type that no export has is refused, and nothing of the file taken.
  const QString fileName = engine.FileName();
  WriteText(html, "[GENERAL]\nExportType=77\nFileName=other.xls\n");
  EXPECT_THROW(engine.LoadTemplateFile(html), Exception);
  EXPECT_EQ(engine.ExportType(), aeHTML);
  EXPECT_EQ(engine.FileName(), fileName);
}

} // namespace
