/*
 * Builds small xlsx packages from XML fragments, reads them back and compares cell texts, sheet
 * lists, error messages and imported records. A TBook is turned into named parts, the fixture's
 * Package writes them to a file, and that path goes either to TXlsxFile, whose Load fills the
 * sheets, or to TInfeed3Xlsx, whose Execute fills a TMemoryDataSet. Options, map and file name are
 * set before Load or Execute runs. The later tests read one package in several ways, whole, row by
 * row or only its head, and require equal results; the last one checks number texts without a
 * package.
 */
#include "importlib/office/Infeed3Xlsx.h"

#include "platform/rtl/DateUtils.h"
#include "tests/importlib/office/OfficeFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <random>

namespace {

QByteArray Xml(const QByteArray &Body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + Body;
}

// The second declaration binds the prefix r, which the r:id attributes of the sheet elements need;
// without it those parts would not be well-formed for a parser that knows namespaces.
const QByteArray kMain =
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Tail follows the closed sheetData element, the place where mergeCells belongs, so a reader going
// forward meets the merged areas only after all the cells.
QByteArray Worksheet(const QByteArray &Rows, const QByteArray &Tail = {}) {
  return Xml("<worksheet " + kMain + "><sheetData>" + Rows + "</sheetData>" + Tail +
             "</worksheet>");
}

// A workbook part, its relationships (sheet n is rId(n + 1), the shared
// strings and styles rId1) and the parts of the sheets.
struct TBook {
  struct TSheet {
    // An empty State leaves the attribute out and an empty Target means worksheets/sheetN.xml. A
    // null Part writes the sheet's relationship but no part behind it, which is how a missing part
    // is made.
    QByteArray Name, State, Target, Part;
  };
  std::vector<TSheet> Sheets;
  QByteArray Shared, Styles, WorkbookPr;

  // Sheets are written in the order of the vector, and that order alone fixes their ids. No
  // relationship is written for the shared strings and styles: those parts are only added under
  // their usual names.
  OfficeFixture::TParts Parts() const {
    QByteArray sheets, rels;
    OfficeFixture::TParts parts;
    for (size_t i = 0; i < Sheets.size(); ++i) {
      // The first sheet gets rId2 and sheetId 1, the fifth rId6 and sheetId 5. The two numbers
      // differ on purpose, so a lookup by the wrong one finds another sheet or none.
      const QByteArray id = "rId" + QByteArray::number(int(i) + 2);
      sheets += "<sheet name=\"" + Sheets[i].Name + "\" sheetId=\"" +
                QByteArray::number(int(i) + 1) + "\"" +
                (Sheets[i].State.isEmpty() ? "" : " state=\"" + Sheets[i].State + "\"") +
                " r:id=\"" + id + "\"/>";
      const QByteArray target = Sheets[i].Target.isEmpty()
                                    ? "worksheets/sheet" + QByteArray::number(int(i) + 1) + ".xml"
                                    : Sheets[i].Target;
      // Every sheet gets the worksheet type, even one whose target is a chart sheet.
      rels += "<Relationship Id=\"" + id +
              "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "worksheet\" Target=\"" +
              target + "\"/>";
      // The test is for null and not for empty: a part given as an empty but non-null array is
      // still written to the package.
      if (!Sheets[i].Part.isNull()) {
        QString name = QString::fromUtf8(target);
        name = name.startsWith(u'/') ? name.mid(1) : QStringLiteral("xl/") + name;
        parts.push_back({name, Sheets[i].Part});
      }
    }
    parts.push_back(
        {QStringLiteral("xl/workbook.xml"), Xml("<workbook " + kMain + ">" + WorkbookPr +
                                                "<sheets>" + sheets + "</sheets></workbook>")});
    parts.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"),
                     Xml("<Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                         rels + "</Relationships>")});
    // A book without shared strings or styles has no such part at all, so most books here also
    // check that the reader does without them.
    if (!Shared.isEmpty())
      parts.push_back(
          {QStringLiteral("xl/sharedStrings.xml"), Xml("<sst " + kMain + ">" + Shared + "</sst>")});
    if (!Styles.isEmpty())
      parts.push_back({QStringLiteral("xl/styles.xml"),
                       Xml("<styleSheet " + kMain + ">" + Styles + "</styleSheet>")});
    return parts;
  }
};

// Styles by index: 0 general, 1 date (14), 2 date and time (22), 3 percent
// (10), 4 custom dd/mm/yyyy (165), 5 custom 0.000 (166), 6 custom date
// code above the custom range (200), 7 time (20).
const QByteArray kStyles =
    "<numFmts count=\"3\"><numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"0.000\"/><numFmt numFmtId=\"200\" "
    "formatCode=\"dd/mm/yyyy\"/></numFmts><cellXfs count=\"8\"><xf numFmtId=\"0\"/><xf "
    "numFmtId=\"14\"/><xf numFmtId=\"22\"/><xf numFmtId=\"10\"/><xf numFmtId=\"165\"/><xf "
    "numFmtId=\"166\"/><xf numFmtId=\"200\"/><xf numFmtId=\"20\"/></cellXfs>";

// The formats differ from the codes in kStyles so that a test can tell which one was used. The
// slash in ShortDateFormat stands for DateSeparator, so serial 45000 shows as 2023-03-15 even
// where the cell's own code is dd/mm/yyyy.
TFormatSettings RunSettings() {
  TFormatSettings s;
  s.DecimalSeparator = u',';
  s.DateSeparator = u'-';
  s.TimeSeparator = u':';
  s.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  s.LongTimeFormat = QStringLiteral("hh:nn:ss");
  return s;
}

class Infeed3Xlsx : public OfficeFixture {
protected:
  // Loads the package with the run settings above.
  std::unique_ptr<TXlsxFile> Open(const TBook &Book, bool Hidden = false, bool Fill = false) {
    auto file = std::make_unique<TXlsxFile>();
    // All three options must be in place before Load, which is the call that picks the sheets and
    // fills their cells.
    file->Workbook().SetSettings(RunSettings());
    file->Workbook().SetLoadHiddenSheets(Hidden);
    file->Workbook().SetNeedFillMerge(Fill);
    // Each call uses the same file name, so a test that opens two books puts the second where the
    // first was.
    file->SetFileName(Package(QStringLiteral("book.xlsx"), Book.Parts()));
    file->Load();
    return file;
  }

  // Sets an import up but does not run it, so a test can still change options before Execute. The
  // importer is handed a pointer to the table; callers declare the table first so that it outlives
  // the importer. The decimal point set here is replaced by a comma in the tests that compare
  // texts such as 1,5.
  void PrepareImport(TInfeed3Xlsx &Importer, TMemoryDataSet &Table, const QString &File,
                     const QStringList &Map) {
    Importer.SetDataSet(&Table);
    Importer.SetFileName(File);
    Importer.SetMap(Map);
    Importer.SetAddType(TInfeedAddType::Append);
    Importer.Formats().SetDecimalSeparator(QLatin1Char('.'));
  }
};

} // namespace

// All the cases share one sheet, one case to a row in column A, so a single load checks them and a
// failure names the cell's markup.
TEST_F(Infeed3Xlsx, CellsGiveTheirDisplayTexts) {
  struct {
    // The rest of a c element after its r attribute: further attributes, the closing bracket and
    // the content. The loop below adds the start and the end tag.
    QByteArray Cell;
    // The text expected under RunSettings. Only _x000D_ with a capital D is decoded, a shared
    // index past the table gives an empty text, and a date with time style drops the time at
    // midnight (45000 against 45000.5, which is noon). A percent is scaled and rounded to two
    // places: 0.0012 gives 0,12%. An error or a text that is no number keeps its own text whatever
    // its style.
    QString Text;
  } cases[] = {
      {"t=\"s\"><v>0</v>", QStringLiteral("a\rb")},
      {"t=\"s\"><v>1</v>", QStringLiteral("a_x000d_b")},
      {"t=\"s\"><v>2</v>", QStringLiteral("rich text")},
      {"t=\"s\"><v>3</v>", QStringLiteral("漢字")},
      {"t=\"s\"><v>99</v>", QString()},
      {"t=\"b\"><v>1</v>", QStringLiteral("True")},
      {"t=\"b\"><v>0</v>", QStringLiteral("False")},
      {"s=\"1\"><v>45000</v>", QStringLiteral("2023-03-15")},
      {"s=\"2\"><v>45000.5</v>", QStringLiteral("2023-03-15 12:00:00")},
      {"s=\"2\"><v>45000</v>", QStringLiteral("2023-03-15")},
      {"s=\"3\"><v>0.1234</v>", QStringLiteral("12,34%")},
      {"s=\"3\"><v>0.5</v>", QStringLiteral("50,00%")},
      {"s=\"3\"><v>1.2E-3</v>", QStringLiteral("0,12%")},
      {"s=\"4\"><v>45000</v>", QStringLiteral("2023-03-15")},
      {"s=\"5\"><v>1.5</v>", QStringLiteral("1,5")},
      {"s=\"6\"><v>45000</v>", QStringLiteral("45000")},
      {"s=\"7\"><v>0.75</v>", QStringLiteral("18:00:00")},
      {"s=\"7\" t=\"e\"><v>#VALUE!</v>", QStringLiteral("#VALUE!")},
      {"t=\"str\"><v>abc</v>", QStringLiteral("abc")},
      {"t=\"inlineStr\"><is><t>xyz</t></is>", QStringLiteral("xyz")},
      {"t=\"inlineStr\"><is><r><t>Hel</t></r><r><t xml:space=\"preserve\">lo _x000D_</t></r>"
       "<rPh><t>ignored</t></rPh></is>",
       QStringLiteral("Hello \r")},
      {"><v>12.5</v>", QStringLiteral("12,5")},
      {"s=\"1\"><v>not a number</v>", QStringLiteral("not a number")},
  };
  QByteArray rows;
  for (size_t i = 0; i < std::size(cases); ++i)
    rows += "<row r=\"" + QByteArray::number(int(i) + 1) + "\"><c r=\"A" +
            QByteArray::number(int(i) + 1) + "\" " + cases[i].Cell + "</c></row>";
  TBook book;
  // Four strings, with indexes 0 to 3, so the case that asks for 99 is past the end. The runs of
  // the third are joined into one text, and the reading aid in rPh of the fourth must not show up
  // in its cell.
  book.Shared = "<si><t>a_x000D_b</t></si><si><t>a_x000d_b</t></si>"
                "<si><r><t xml:space=\"preserve\">rich </t></r><r><t>text</t></r></si>"
                "<si><t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh></si>";
  book.Styles = kStyles;
  book.Sheets = {{"Data", {}, {}, Worksheet(rows)}};
  auto file = Open(book);
  ASSERT_TRUE(file->Loaded());
  const TXlsxWorkSheet &sheet = *file->Workbook().WorkSheets().GetFirstSheet();
  EXPECT_EQ(sheet.RowCount(), int(std::size(cases)));
  EXPECT_EQ(sheet.ColCount(), 1);
  // Cells takes the column first and then the row, both from zero, so this walks down column A.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(sheet.DataCells().Cells(0, int(i)), cases[i].Text) << cases[i].Cell.constData();

  // The 1904 date system counts from 1904-01-01.
  book.WorkbookPr = "<workbookPr date1904=\"1\"/>";
  // Serial 0 is the first day of the date system itself, so the expected text shows the base date
  // with nothing added. The row has no r attribute; the cell's reference places it.
  book.Sheets = {{"Data", {}, {}, Worksheet("<row><c r=\"A1\" s=\"1\"><v>0</v></c></row>")}};
  auto file1904 = Open(book);
  EXPECT_TRUE(file1904->Workbook().Date1904());
  EXPECT_EQ(file1904->Workbook().WorkSheets().Items(0)->DataCells().Cells(0, 0),
            QStringLiteral("1904-01-01"));
}

TEST_F(Infeed3Xlsx, SheetsFollowTheWorkbookAndItsRelationships) {
  TBook book;
  book.Shared = "<si><t>top</t></si>";
  // One sheet for each rule: a target from the root, a hidden sheet, a very hidden one, a chart
  // sheet and one with a merged area. In the last, D2 has a value of its own inside B2:D2, and the
  // cells of row 3 carry no references.
  book.Sheets = {
      {"First",
       {},
       "/xl/worksheets/one.xml",
       Worksheet("<row r=\"2\"><c r=\"C2\"><v>7</v></c></row>")},
      {"Secret", "hidden", {}, Worksheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>")},
      {"Deep", "veryHidden", {}, Worksheet("<row><c r=\"A1\"><v>1</v></c></row>")},
      {"Chart",
       {},
       "chartsheets/sheet1.xml",
       Xml("<chartsheet " + kMain + "><drawing r:id=\"rId1\"/></chartsheet>")},
      {"Merged",
       "visible",
       {},
       Worksheet("<row r=\"2\"><c r=\"B2\"><v>5</v></c><c r=\"C2\"/><c r=\"D2\"><v>9</v></c></row>"
                 "<row r=\"3\"><c><v>1</v></c><c><v>2</v></c></row>",
                 "<mergeCells count=\"1\"><mergeCell ref=\"B2:D2\"/></mergeCells>")},
  };
  auto shown = Open(book);
  const TXlsxWorkSheetList &sheets = shown->Workbook().WorkSheets();
  // First, Chart and Merged are left once the hidden and the very hidden sheet are dropped.
  ASSERT_EQ(sheets.Count(), 3);
  // The sheet is called First; the lookup by name ignores case. Its only cell is C2, so column 2
  // and row 1 from zero.
  EXPECT_EQ(sheets.GetSheetByName(QStringLiteral("first"))->DataCells().Cells(2, 1),
            QStringLiteral("7"))
      << "a target from the package root";
  EXPECT_EQ(sheets.GetSheetByName(QStringLiteral("Secret")), nullptr);
  const TXlsxWorkSheet &chart = *sheets.GetSheetByName(QStringLiteral("Chart"));
  // A chart sheet stays in the list, so that names and ids still match the workbook, but it has no
  // cells.
  EXPECT_EQ(chart.RowCount(), 0);
  EXPECT_EQ(chart.ColCount(), 0);
  // Merged is the fifth sheet and has the relationship rId6, so the id looked up here is the
  // relationship's number and not the sheetId, which is 5.
  const TXlsxWorkSheet &merged = *sheets.GetSheetByID(6);
  ASSERT_EQ(merged.MergeCells().size(), 1u);
  // The value of a merged area is that of its top left cell, here B2.
  EXPECT_EQ(merged.MergeCells()[0].Value, QStringLiteral("5"));
  // Without filling, C2 stays empty and D2 keeps its own 9; the load with filling further down
  // puts 5 in both.
  EXPECT_EQ(merged.DataCells().Cells(2, 1), QString());
  EXPECT_EQ(merged.DataCells().Cells(3, 1), QStringLiteral("9"));
  // RowOf takes the row first, unlike Cells: this is row 3, its first two cells.
  EXPECT_EQ(RowOf(merged.DataCells(), 2, 2), (QStringList{"1", "2"}))
      << "cells without a reference follow one another in their row";

  auto all = Open(book, true, true);
  const TXlsxWorkSheetList &every = all->Workbook().WorkSheets();
  // Loading hidden sheets adds Secret to the three above, but not Deep.
  ASSERT_EQ(every.Count(), 4);
  const TXlsxWorkSheet &secret = *every.GetSheetByName(QStringLiteral("SECRET"));
  EXPECT_TRUE(secret.IsHidden());
  EXPECT_EQ(secret.DataCells().Cells(0, 0), QStringLiteral("top"));
  EXPECT_EQ(every.GetSheetByName(QStringLiteral("Deep")), nullptr) << "very hidden, never";
  const TXlsxWorkSheet &filled = *every.GetSheetByName(QStringLiteral("Merged"));
  EXPECT_EQ(filled.DataCells().Cells(2, 1), QStringLiteral("5"));
  // Filling overwrites the 9 that D2 had of its own.
  EXPECT_EQ(filled.DataCells().Cells(3, 1), QStringLiteral("5"));
}

// Each broken package must end in an error that names the part, target or cell at fault, and must
// leave the file not loaded. Whole messages are compared where they are fixed.
TEST_F(Infeed3Xlsx, BrokenAndHostilePackagesAreRefused) {
  // Takes a new TXlsxFile for each package, so that nothing of an earlier load can hide a failure,
  // and checks Loaded as well as returning the message.
  auto error = [&](const TParts &parts) {
    TXlsxFile file;
    file.SetFileName(Package(QStringLiteral("bad.xlsx"), parts));
    const QString message = ErrorOf([&] { file.Load(); });
    EXPECT_FALSE(file.Loaded());
    return message;
  };
  // Makes a book of one sheet. An empty target gives the default part name, and a null part leaves
  // the target pointing at nothing.
  auto sheet = [](const QByteArray &target, const QByteArray &part) {
    TBook book;
    book.Sheets = {{"S", {}, target, part}};
    return book.Parts();
  };
  // Targets count from xl, so the first step up reaches the package root and the second leaves it.
  TParts escaping = sheet("../../outside.xml", QByteArray());
  EXPECT_EQ(error(escaping),
            QStringLiteral("The target \"../../outside.xml\" is outside the package"));
  EXPECT_EQ(error(sheet("file:///etc/passwd", QByteArray())),
            QStringLiteral("The target \"file:///etc/passwd\" is not a part of the package"));
  EXPECT_EQ(error(sheet("worksheets/missing.xml", QByteArray())),
            QStringLiteral("The package has no part xl/worksheets/missing.xml"));
  // Only the start is compared, as the message goes on after it with details that are not fixed
  // here.
  EXPECT_TRUE(
      error(sheet({}, "<worksheet><sheetData><row>"))
          .startsWith(QStringLiteral("The part xl/worksheets/sheet1.xml is not well-formed XML")));
  // A worksheet ends at row 1048576, which is 2 to the power of 20, so this reference is the first
  // one past it.
  EXPECT_EQ(error(sheet({}, Worksheet("<row><c r=\"A1048577\"><v>1</v></c></row>"))),
            QStringLiteral("The cell A1048577 of xl/worksheets/sheet1.xml is outside the "
                           "worksheet's range"));
  // Here the name of the zip entry itself climbs out of the package, with no workbook that refers
  // to it.
  EXPECT_TRUE(error({{QStringLiteral("../evil.xml"), "x"}}).contains(QStringLiteral("unsafe")));
  {
    // The sheet is read as it unpacks; its CRC is still checked, at its end.
    const QString path = Package(QStringLiteral("crc.xlsx"),
                                 sheet({}, Worksheet("<row><c r=\"A1\"><v>1</v></c></row>")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The name of a part occurs twice in a zip file, in its local header and in the central
    // directory. Starting at the first central directory signature passes over the local one.
    const qsizetype name = bytes.indexOf("xl/worksheets/sheet1.xml", bytes.indexOf("PK\x01\x02"));
    // A central directory header has 46 fixed bytes before the name, with the CRC at offset 16.
    // The check also stops the test when the name was not found, as the index below would then be
    // negative.
    ASSERT_GT(name, 46);
    // Inverting every bit of one byte is certain to change the CRC, whatever its value was.
    bytes[name - 46 + 16] = char(~bytes[name - 46 + 16]); // the CRC in the central directory
    // The length is unchanged, so writing from the start replaces the file in place. It has to be
    // closed before the load, so that the changed bytes are on disk.
    f.seek(0);
    f.write(bytes);
    f.close();
    TXlsxFile file;
    file.SetFileName(path);
    EXPECT_EQ(ErrorOf([&] { file.Load(); }),
              QStringLiteral("The entry \"xl/worksheets/sheet1.xml\" is damaged: CRC mismatch."));
    EXPECT_FALSE(file.Loaded());
  }
  {
    // Entities of a document type are not expanded.
    TXlsxFile file;
    file.SetFileName(Package(QStringLiteral("laughs.xlsx"),
                             sheet({}, Xml("<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                                           "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><worksheet " +
                                           kMain +
                                           "><sheetData><row><c r=\"A1\" t=\"str\"><v>&b;</v>"
                                           "</c></row></sheetData></worksheet>"))));
    // The result is not checked, since both outcomes are allowed: the load may refuse the part, or
    // it may succeed. Expanded, the cell would hold ten times ten letters, so a run of four is
    // enough to show it.
    ErrorOf([&] { file.Load(); });
    if (file.Loaded()) {
      EXPECT_FALSE(file.Workbook().WorkSheets().Items(0)->DataCells().Cells(0, 0).contains(
          QStringLiteral("aaaa")));
    }
  }

  {
    // Merged areas that would each visit every cell of the sheet.
    QByteArray rows, merges;
    // 2000 rows of two cells make 4000 cells, and 5000 areas over all of them would mean 20
    // million visits from a small file.
    for (int r = 1; r <= 2000; ++r)
      rows += "<row><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c><c r=\"B" +
              QByteArray::number(r) + "\"/></row>";
    for (int m = 0; m < 5000; ++m)
      merges += "<mergeCell ref=\"A1:B2000\"/>";
    TXlsxFile file;
    // The limit expected below is on filling, so filling has to be switched on.
    file.Workbook().SetNeedFillMerge(true);
    file.SetFileName(
        Package(QStringLiteral("merges.xlsx"),
                sheet({}, Worksheet(rows, "<mergeCells>" + merges + "</mergeCells>"))));
    EXPECT_EQ(ErrorOf([&] { file.Load(); }),
              QStringLiteral("The merged areas of xl/worksheets/sheet1.xml are too many to fill"));
  }

  // One object goes through all the remaining cases, which also shows that it can be given a new
  // file name after a failed load.
  TXlsxFile file;
  EXPECT_EQ(ErrorOf([&] { file.Load(); }), QStringLiteral("File name is not defined"));
  file.SetFileName(FDir.filePath(QStringLiteral("none.xlsx")));
  EXPECT_EQ(ErrorOf([&] { file.Load(); }),
            QStringLiteral("File %1 not found").arg(FDir.filePath(QStringLiteral("none.xlsx"))));
  file.SetFileName(Write(QStringLiteral("plain.xlsx"), "not a zip archive at all, not at all"));
  // Any error will do here; the wording for a file that is no zip archive is left open.
  EXPECT_FALSE(ErrorOf([&] { file.Load(); }).isEmpty());
  file.SetFileName(Package(QStringLiteral("empty.xlsx"), {}));
  // Called outside ErrorOf because no error is expected: a package without parts loads nothing and
  // raises nothing. Asking it for its first sheet is what fails.
  file.Load();
  EXPECT_FALSE(file.Loaded()) << "a package without parts";
  EXPECT_EQ(ErrorOf([&] { file.Workbook().WorkSheets().GetFirstSheet(); }),
            QStringLiteral("Sheets Count must be > 0!"));
}

// One package serves all the blocks, each with a table and an importer of its own, so no records
// or options pass from one block to the next.
TEST_F(Infeed3Xlsx, RecordsRunToTheLastRowOfTheirSheet) {
  QByteArray rows;
  // Column A holds ten times the row number and column B is filled in rows 1 to 3 only. Row 4 is
  // left out of the XML altogether, to give a gap inside the sheet.
  for (int r = 1; r <= 10; ++r)
    if (r != 4)
      rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
              "\"><v>" + QByteArray::number(r * 10) + "</v></c>" +
              (r <= 3 ? "<c r=\"B" + QByteArray::number(r) + "\" t=\"str\"><v>b" +
                            QByteArray::number(r) + "</v></c>"
                      : "") +
              "</row>";
  TBook book;
  book.Sheets = {{"Data", {}, {}, Worksheet(rows)},
                 {"Other", {}, {}, Worksheet("<row><c r=\"A1\"><v>1</v></c></row>")}};
  const QString path = Package(QStringLiteral("run.xlsx"), book.Parts());
  {
    TMemoryDataSet table({{"a", F::ftWideString}});
    TInfeed3Xlsx importer;
    // COLFINISH lets the range run down to the sheet's last row, so A1 to A10 give ten records,
    // and the missing fourth row still counts as one.
    PrepareImport(importer, table, path, {"a=A1-COLFINISH"});
    importer.Execute();
    ASSERT_EQ(table.Rows.size(), 10u);
    EXPECT_EQ(table.Value(0, "a"), QVariant(QStringLiteral("10")));
    EXPECT_EQ(table.Value(3, "a"), QVariant(QString())) << "an empty cell inside the rows";
    EXPECT_EQ(table.Value(9, "a"), QVariant(QStringLiteral("100")));
    EXPECT_EQ(importer.ImportedRecs(), 10);
    EXPECT_EQ(importer.TotalRecCount(), 10);
  }
  {
    TMemoryDataSet table({{"a", F::ftWideString}, {"b", F::ftWideString}});
    TInfeed3Xlsx importer;
    PrepareImport(importer, table, path, {"a=A1-COLFINISH", "b=[Data]B1-B3"});
    // Skipping two rows moves the start of both ranges to row 3. Line a then gives rows 3 to 10,
    // eight records, and line b is left with B3 alone.
    importer.SetSkipFirstRows(2);
    importer.SetImportEmptyRows(false);
    importer.Execute();
    ASSERT_EQ(table.Rows.size(), 7u) << "rows 3 to 10, less the empty fourth";
    EXPECT_EQ(table.Value(0, "a"), QVariant(QStringLiteral("30")));
    EXPECT_EQ(table.Value(0, "b"), QVariant(QStringLiteral("b3")))
        << "the first range of every line is moved by skipped rows";
    // The second record is row 5, since the empty row 4 was dropped. Line b has ended by then, and
    // its field is an empty string.
    EXPECT_EQ(table.Value(1, "b"), QVariant(QString()));
  }
  {
    TMemoryDataSet table({{"a", F::ftWideString}});
    TInfeed3Xlsx importer;
    // An unknown sheet name is no error: Execute returns as usual with no records.
    PrepareImport(importer, table, path, {"a=[Nowhere]A1-COLFINISH"});
    importer.Execute();
    EXPECT_TRUE(table.Rows.empty()) << "a sheet that is not there ends the field";
    // The same importer runs again with a new map, and the table is still empty, so the count
    // below is this run's alone. The range asks for five rows but the sheet has one, so one record
    // comes.
    importer.SetMap({"a=[:3]A1-A5"});
    importer.Execute();
    EXPECT_EQ(table.Rows.size(), 1u) << "sheet number 3 is the relationship rId3, Other";
  }
  {
    TMemoryDataSet table({{"a", F::ftWideString}});
    TInfeed3Xlsx importer;
    // The message shows that the line is first completed with a start row and COLFINISH and only
    // then judged.
    PrepareImport(importer, table, path, {"a=ROWSTART"});
    EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
              QStringLiteral("Map value ROWSTART1-COLFINISH is not valid"));
    EXPECT_TRUE(table.Rows.empty());
  }

  // A round trip through the ini file: four options are saved by one importer and read by a new
  // one, so none can be left over in memory.
  TInfeed3Xlsx settings;
  settings.SetSheetName(QStringLiteral("Data"));
  settings.SetLoadHiddenSheet(true);
  settings.SetNeedFillMerge(true);
  settings.SetSkipFirstRows(3);
  const QString config = FDir.filePath(QStringLiteral("xlsx.ini"));
  settings.SaveConfiguration(config);
  TInfeed3Xlsx back;
  back.LoadConfiguration(config);
  EXPECT_EQ(back.SheetName(), QStringLiteral("Data"));
  EXPECT_TRUE(back.LoadHiddenSheet());
  EXPECT_TRUE(back.NeedFillMerge());
  EXPECT_EQ(back.SkipFirstRows(), 3);
  // The section name is pinned as well, because a change to it would pass the round trip above and
  // yet lose the options in files saved before.
  EXPECT_TRUE(ReadFile(config).contains(QStringLiteral("[XLSX_OPTIONS]")));
}

// The awkward values of a sheet LibreOffice wrote come back unchanged.
TEST_F(Infeed3Xlsx, AWorkbookOfLibreOfficeImports) {
  const QString fods = Write(QStringLiteral("awkward.fods"), kAwkwardFods);

  const QString xlsx = Convert(fods, QStringLiteral("xlsx"), QStringLiteral("xlsx"));
  TXlsxFile file;
  file.Workbook().SetSettings(RunSettings());
  // Needed for the third row, where the text of the merged area is expected in both of its cells.
  file.Workbook().SetNeedFillMerge(true);
  file.SetFileName(xlsx);
  file.Load();
  const TXlsxWorkSheetList &sheets = file.Workbook().WorkSheets();
  ASSERT_EQ(sheets.Count(), 1) << "the hidden sheet is left out";
  const TVantixWideStringGrid &cells = sheets.Items(0)->DataCells();
  // Two spaces in a row, a line break and a character outside the basic plane are the values most
  // easily lost on the way.
  EXPECT_EQ(RowOf(cells, 0, 4),
            (QStringList{"plain", "a  b", "line1\nline2", QStringLiteral("smile 😀 Ж")}));
  EXPECT_EQ(RowOf(cells, 1, 3), (QStringList{"12,5", "2023-03-15", " lead and trail "}));
  EXPECT_EQ(RowOf(cells, 2, 2), (QStringList{"merged", "merged"}));

  TMemoryDataSet table({{"name", F::ftWideString}, {"amount", F::ftFloat}});
  TInfeed3Xlsx importer;
  // The range D1-D2 gives two records, while the single cell A2 supplies the amount.
  PrepareImport(importer, table, xlsx, {"name=[awkward]D1-D2", "amount=A2"});
  importer.SetLoadHiddenSheet(true);
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Value(0, "name"), QVariant(QStringLiteral("smile 😀 Ж")));
  // The field is a float, so the number is compared; the text of the same cell above was 12,5 only
  // because of the run settings.
  EXPECT_EQ(table.Value(0, "amount").toDouble(), 12.5);
}

// A run whose map lines walk downwards reads its sheet's rows as they come
// (when the sheet shows its rows in order) and imports what a run over the
// whole sheet imports; sheets whose order cannot be told are read whole.
namespace {

const QByteArray kOrderShared =
    "<si><t>first</t></si><si><t>second</t></si><si><t>x &amp; y</t></si>";
struct TOrderCase {
  const char *Name;
  QByteArray Sheet;
  // What ScanSheetOrder must return for the sheet. False does not mean the sheet is broken, only
  // that it has to be read whole.
  bool InOrder;
};

// Sheets whose rows come in order and sheets whose order cannot be told.
std::vector<TOrderCase> OrderCases() {
  // In order means that no row comes after a later one. Within that, this sheet is untidy: C3
  // stands before A3, B2 and A5 come twice, rows 4 and 7 are missing, and A7 and D9 lie inside
  // rows 6 and 8. A cell may point to a later row, as A7 does, so long as the next row is not
  // above it.
  const QByteArray plain =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1.5</v></c>"
      "<c r=\"C1\" s=\"1\"><v>45000</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>in line</t></is></c>"
      "<c r=\"B2\" t=\"s\"><v>2</v></c><c r=\"C2\"/><c r=\"B2\" t=\"str\"><v>again</v></c></row>"
      "<row r=\"3\"><c r=\"C3\" t=\"str\"><v>c3</v></c><c r=\"A3\" t=\"b\"><v>1</v></c></row>"
      "<row r=\"5\"><c r=\"A5\"><v>5</v></c><c r=\"A5\"><v>55</v></c><c r=\"C5\" "
      "s=\"3\"><v>0.25</v></c></row>"
      "<row r=\"6\"><c r=\"B6\" t=\"s\"><v>1</v></c><c r=\"A7\"><v>7</v></c></row>"
      "<row r=\"8\"><c r=\"C8\" t=\"str\"><v>eight</v></c><c r=\"D9\"/></row>";
  // Parts of several hundred kilobytes, read in blocks: tags cut at every
  // place between them.
  QByteArray many, manyLate;
  // Each row has A and C cells but no B, and the value in C is three times the row number, so a
  // row that is lost or shifted shows in the comparison.
  for (int r = 1; r <= 6000; ++r) {
    const QByteArray n = QByteArray::number(r);
    const QByteArray row = "<row r=\"" + n + "\" spans=\"1:3\" customFormat=\"false\"><c r=\"A" +
                           n + "\" s=\"0\" t=\"str\"><v>a" + n + "</v></c><c r=\"C" + n + "\"><v>" +
                           QByteArray::number(r * 3) + "</v></c></row>\n";
    many += row;
    // the fifth row comes again after the 5000th
    manyLate += row;
    // The late cell is in column B, which no other row of this sheet uses. The order holds for
    // 5000 rows first, so it cannot be judged from the start of the part.
    if (r == 5000)
      manyLate += "<row r=\"5\"><c r=\"B5\" t=\"str\"><v>late</v></c></row>";
  }
  // The sheets marked true include one with single quotes, escaped brackets, a slash before a
  // closing quote and white space between tags. Those marked false have a row or cell that goes
  // back, no references, a comment that contains what looks like a cell, or prefixed element
  // names; each must still import correctly by the whole read.
  return {
      {"many rows in order", Worksheet(many), true},
      {"a row out of order far into the part", Worksheet(manyLate), false},
      {"rows in order",
       Worksheet(plain, "<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"), true},
      {"quotes and markup in attributes",
       Worksheet("<row r='1' spans=\"1:3\"><c r='A1' t=\"str\" x=\"a&gt;b/\"><v>q</v></c>"
                 "<c r=\"B1\" t='str'><v>&lt;tag&gt;</v></c></row>\n  <row r=\"2\">\r\n<c r=\"A2\" "
                 "t=\"str\"><v>two</v></c></row>"),
       true},
      {"a row before the one above it",
       Worksheet("<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                 "<c r=\"B1\"><v>11</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"),
       false},
      {"a cell of an earlier row inside a later row",
       Worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c>"
                 "<c r=\"B2\"><v>22</v></c></row>"),
       false},
      {"cells without references",
       Worksheet("<row r=\"1\"><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>"),
       false},
      {"a comment among the rows",
       Worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><!-- <c r=\"A9\"/> --><row r=\"2\">"
                 "<c r=\"A2\"><v>2</v></c></row>"),
       false},
      {"prefixed elements",
       Xml("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row><x:row r=\"2\">"
           "<x:c r=\"B2\" t=\"str\"><x:v>b</x:v></x:c></x:row></x:sheetData></x:worksheet>"),
       false},
  };
}

} // namespace

TEST_F(Infeed3Xlsx, RowsReadAsTheyComeImportAsTheWholeSheet) {
  const QByteArray shared = kOrderShared;
  using TCase = TOrderCase;
  const std::vector<TCase> cases = OrderCases();
  // The lines as the import wizard writes them for whole columns, and others.
  const QStringList streamedMap = {"a=[Data]A-COLFINISH;", "b=B1-COLFINISH", "c=C2-C3;C5-COLFINISH",
                                   "d=A2"};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TBook book;
    book.Shared = shared;
    book.Styles = kStyles;
    book.Sheets = {{"Data", {}, {}, c.Sheet},
                   {"Other", {}, {}, Worksheet("<row><c r=\"A1\" t=\"str\"><v>o</v></c></row>")}};
    const QString path = Package(QStringLiteral("stream.xlsx"), book.Parts());
    {
      // which way the run goes, and the counts a whole read gives
      TXlsxFile whole;
      whole.SetFileName(path);
      whole.Load();
      TXlsxFile shape;
      shape.SetFileName(path);
      const auto package = shape.OpenPackage();
      ASSERT_TRUE(package);
      // LoadBook must come before the scan: it makes the sheet list that the scanned sheet is
      // taken from, and it does not load the cells. The open package is then passed on to the
      // scan.
      shape.Workbook().LoadBook(*package);
      TXlsxWorkSheet &sheet = *shape.Workbook().WorkSheets().Items(0);
      EXPECT_EQ(shape.Workbook().ScanSheetOrder(*package, sheet), c.InOrder);
      // The scan's row and column counts are compared only for a sheet in order, where the run
      // relies on them instead of a whole read.
      if (c.InOrder) {
        EXPECT_EQ(sheet.RowCount(), whole.Workbook().WorkSheets().Items(0)->RowCount());
        EXPECT_EQ(sheet.ColCount(), whole.Workbook().WorkSheets().Items(0)->ColCount());
      }
    }
    // Skipped rows move the start of each line's first range, so the run is also tried with ranges
    // that no longer begin where the map says.
    for (const int skip : {0, 2}) {
      // The same run, once as the map allows streaming and once with a line
      // on the other sheet, which makes it read every sheet whole.
      auto run = [&](const QStringList &Map, int &Total) {
        TMemoryDataSet table({{"a", F::ftWideString},
                              {"b", F::ftWideString},
                              {"c", F::ftWideString},
                              {"d", F::ftWideString},
                              {"x", F::ftWideString}});
        TInfeed3Xlsx importer;
        PrepareImport(importer, table, path, Map);
        // Replaces the point that PrepareImport has set.
        importer.Formats().SetDecimalSeparator(QLatin1Char(','));
        importer.SetSkipFirstRows(skip);
        importer.Execute();
        Total = importer.TotalRecCount();
        QStringList rows;
        for (size_t r = 0; r < table.Rows.size(); ++r) {
          QStringList values;
          for (const char *field : {"a", "b", "c", "d"})
            values << table.Value(int(r), field).toString();
          rows << values.join(u'|');
        }
        return rows;
      };
      int streamedTotal = 0, wholeTotal = 0;
      const QStringList streamed = run(streamedMap, streamedTotal);
      const QStringList whole = run(streamedMap + QStringList{"x=[Other]A1"}, wholeTotal);
      EXPECT_EQ(streamed, whole) << "skip " << skip;
      EXPECT_EQ(streamedTotal, wholeTotal) << "skip " << skip;
      // Two runs that both imported nothing would also be equal, so an empty result has to fail.
      EXPECT_FALSE(streamed.isEmpty());
    }
  }
}

// The first rows and columns of every sheet, read alone, are the whole
// read's cells there, with the whole read's counts, whether the sheet's
// rows come in order (the rest is not read) or not (every cell is passed).
TEST_F(Infeed3Xlsx, TheFirstRowsReadAloneAreTheWholeReadsCells) {
  // Pairs of rows and columns, from a single cell to heads larger than the small sheets. The last
  // covers all 6000 rows of the long sheets but only two of their three columns.
  const std::pair<int, int> heads[] = {{1, 1}, {2, 3}, {3, 2}, {5, 4}, {7, 9}, {6000, 2}};
  // Counts the rows compared, so that the test cannot pass with loops that never ran.
  int compared = 0;
  for (const TOrderCase &c : OrderCases()) {
    SCOPED_TRACE(c.Name);
    TBook book;
    book.Shared = kOrderShared;
    book.Styles = kStyles;
    book.Sheets = {{"Data", {}, {}, c.Sheet},
                   {"Other", {}, {}, Worksheet("<row><c r=\"A1\" t=\"str\"><v>o</v></c></row>")}};
    const QString path = Package(QStringLiteral("head.xlsx"), book.Parts());
    TXlsxFile whole;
    whole.SetFileName(path);
    whole.Load();
    for (const auto &[rows, cols] : heads) {
      SCOPED_TRACE(QStringLiteral("%1 x %2").arg(rows).arg(cols).toStdString());
      TXlsxFile head;
      head.SetFileName(path);
      const auto package = head.OpenPackage();
      ASSERT_TRUE(package);
      // Only the head's cells are kept, yet the row and column counts must still be those of the
      // whole sheet, as the checks below require.
      head.Workbook().LoadHead(*package, rows, cols);
      const TXlsxWorkSheetList &all = whole.Workbook().WorkSheets();
      const TXlsxWorkSheetList &some = head.Workbook().WorkSheets();
      ASSERT_EQ(some.Count(), all.Count());
      for (int s = 0; s < all.Count(); ++s) {
        const TXlsxWorkSheet &a = *all.Items(s), &b = *some.Items(s);
        EXPECT_EQ(b.Name().toStdString(), a.Name().toStdString());
        EXPECT_EQ(b.RowCount(), a.RowCount());
        EXPECT_EQ(b.ColCount(), a.ColCount());
        // The head may be larger than the sheet, so both limits are cut to the sheet's own size.
        // For the head of 7 by 9, a sheet of three rows is compared over three.
        for (int r = 0; r < std::min(rows, a.RowCount()); ++r) {
          EXPECT_EQ(RowOf(b.DataCells(), r, std::min(cols, a.ColCount())),
                    RowOf(a.DataCells(), r, std::min(cols, a.ColCount())))
              << "row " << r;
          ++compared;
        }
        // nothing is kept beyond the head
        EXPECT_LE(b.DataCells().DataRowCount(), rows);
        for (int r = 0; r < b.DataCells().DataRowCount(); ++r)
          EXPECT_LE(b.DataCells().RowCellCount(r), cols);
      }
    }
  }
  EXPECT_GT(compared, 200);
}

// Parts that the reader of bytes leaves to the parser part way (a name that
// is not ASCII, inside a cell's value after some of its text, inside an
// inline text, between rows, inside a shared string): the cells are read
// on from where the bytes stopped, each once and whole, by the whole read
// and by the import that takes the rows as they come.
TEST_F(Infeed3Xlsx, CellsAfterWhereTheBytesStopAreReadOnce) {
  // An empty element named with the two UTF-8 bytes of one accented letter. It adds no text of its
  // own, so the expected values are the same as without it.
  const QByteArray odd = "<\xc3\xa9/>";
  // The varied part stands between whole rows, so a cell that is read twice or dropped on either
  // side of the stop shows as well.
  auto rows = [](const QByteArray &Third) {
    return "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1.5</v></c></row>"
           "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>two</v></c><c r=\"B2\"><v>2</v></c></row>" +
           Third + "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>1</v></c><c r=\"B4\"><v>4</v></c></row>";
  };
  const struct {
    const char *Name;
    QByteArray Sheet, Shared;
    // Used for both the loaded sheet and the imported records. In the first case the text before
    // the element, the CDATA section and the text after it make up one value: 12, 3 and 4 give
    // 1234.
    QStringList Rows;
  } cases[] = {
      {"in a value",
       rows("<row r=\"3\"><c r=\"A3\"><v>12<![CDATA[3]]>" + odd +
            "4</v></c><c r=\"B3\"><v>3</v>"
            "</c></row>"),
       {},
       {"first|1,5", "two|2", "1234|3", "second|4"}},
      {"in an inline text",
       rows("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>in&amp;" + odd +
            "line</t></is></c><c r=\"B3\"><v>3</v></c></row>"),
       {},
       {"first|1,5", "two|2", "in&line|3", "second|4"}},
      {"between rows",
       rows(odd + "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>three</v></c><c r=\"B3\"><v>3</v></c>"
                  "</row>"),
       {},
       {"first|1,5", "two|2", "three|3", "second|4"}},
      {"in a shared string",
       rows("<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\"><v>3</v></c></row>"),
       "<si><t>first</t></si><si><t>second</t></si><si><t>thi" + odd + "rd</t></si>",
       {"first|1,5", "two|2", "third|3", "second|4"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TBook book;
    // The last case brings its own table with the odd element inside the third string; the others
    // need only the two strings used by rows 1 and 4.
    book.Shared = c.Shared.isEmpty() ? "<si><t>first</t></si><si><t>second</t></si>" : c.Shared;
    book.Sheets = {{"Data", {}, {}, Worksheet(c.Sheet)}};
    const QString path = Package(QStringLiteral("bytes.xlsx"), book.Parts());
    TXlsxFile whole;
    whole.Workbook().SetSettings(RunSettings());
    whole.SetFileName(path);
    whole.Load();
    const TXlsxWorkSheet &sheet = *whole.Workbook().WorkSheets().Items(0);
    QStringList loaded;
    for (int r = 0; r < sheet.RowCount(); ++r)
      loaded << RowOf(sheet.DataCells(), r, 2).join(u'|');
    EXPECT_EQ(loaded, c.Rows);
    EXPECT_EQ(sheet.ColCount(), 2);

    TMemoryDataSet table({{"a", F::ftWideString}, {"b", F::ftWideString}});
    TInfeed3Xlsx importer;
    PrepareImport(importer, table, path, {"a=A1-COLFINISH", "b=B1-COLFINISH"});
    // The comma matches the RunSettings of the whole read above, so that both ways can be held
    // against the same expected rows.
    importer.Formats().SetDecimalSeparator(QLatin1Char(','));
    importer.Execute();
    QStringList imported;
    for (size_t r = 0; r < table.Rows.size(); ++r)
      imported << table.Value(int(r), "a").toString() + u'|' + table.Value(int(r), "b").toString();
    EXPECT_EQ(imported, c.Rows);
  }
}

// A number cell's text is FloatToStr of its value, whatever way the digits
// are written: numbers of every length, with and without a point, leading
// and trailing zeros, signs, and texts that are no plain number at all. A
// whole number that a double holds exactly keeps all its digits where
// FloatToStr would round it to fifteen.
TEST(XlsxCellText, NumbersAreWrittenAsFloatToStrWritesTheirValues) {
  QList<QByteArray> texts = {"0",
                             "-0",
                             "0.000",
                             "100",
                             "007",
                             "1e5",
                             "1E-3",
                             ".5",
                             "5.",
                             "-",
                             "",
                             " 12",
                             "12 ",
                             "+3",
                             "0.0001",
                             "0.00001",
                             "-0.000123",
                             "1.2.3",
                             "1,5",
                             "123456789012345",
                             "1234567890123456",
                             "999999999999999.5",
                             "0.1",
                             "100000000000000",
                             "1000000000000000",
                             "9007199254740992",
                             "-9007199254740992.000",
                             "9007199254740993",
                             "12345678901234567",
                             "-99.990",
                             "0000000000000000000000000000000000000000000001.5"};
  // The seed is fixed and the generator's sequence is set by the C++ standard, so every run tests
  // the same numbers and a failure can be repeated.
  std::mt19937 random(20261231);
  for (int i = 0; i < 20000; ++i) {
    QByteArray t;
    if (random() % 4 == 0)
      t += '-';
    // Up to 17 digits before the point and up to 9 after it, so the texts fall on both sides of
    // the fifteen digits that FloatToStr keeps.
    const int before = int(random() % 18), after = int(random() % 10);
    // A third of the draws is forced to zero and the rest still gives one time in ten, so about
    // two digits in five are zeros, many of them leading or trailing.
    for (int k = 0; k < before; ++k)
      t += char('0' + (random() % 3 == 0 ? 0 : random() % 10));
    // Without any digits a zero is always added, so no random text starts with a point or is
    // empty; those forms are in the fixed list. Otherwise it is sometimes one more trailing zero.
    if (before == 0 || random() % 3 == 0)
      t += '0';
    if (after > 0) {
      t += '.';
      for (int k = 0; k < after; ++k)
        t += char('0' + (random() % 3 == 0 ? 0 : random() % 10));
    }
    texts << t;
  }
  TXlsxWorkbook book;
  // The texts in the cells keep their point; only the output changes, so 1.5 must give 1,5 in the
  // second round.
  for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
    TFormatSettings settings = book.Settings();
    settings.DecimalSeparator = separator;
    book.SetSettings(settings);
    for (const QByteArray &text : texts) {
      bool ok = false;
      // Spaces around a number are ignored, so a 12 with a space beside it counts as 12. A text
      // that does not convert, such as 1.2.3 or 1,5, is expected back as it stands, under either
      // separator.
      const double value = text.trimmed().toDouble(&ok);
      QString expected = ok ? FloatToStr(value, settings) : QString::fromUtf8(text);
      // Matches whole numbers, also with a point followed by zeros only, and captures the digits
      // without the sign.
      static const QRegularExpression whole(QStringLiteral("^-?(\\d+)(\\.0*)?$"));
      // Below 1e15 a whole number has at most fifteen digits, which FloatToStr keeps, so the
      // exception is needed only from there on.
      if (const QRegularExpressionMatch m = whole.match(QString::fromLatin1(text));
          m.hasMatch() && std::fabs(value) >= 1e15) {
        bool fits = false;
        const qint64 digits = m.captured(1).toLongLong(&fits);
        // Up to 2 to the power of 53 a double holds each whole number exactly. So 9007199254740992
        // keeps its digits, while 9007199254740993 is left to FloatToStr. For
        // -9007199254740992.000 the zeros go and the sign is put back.
        if (fits && digits <= (qint64(1) << 53))
          expected =
              (text.startsWith('-') ? QStringLiteral("-") : QString()) + QString::number(digits);
      }
      // A cell of type n and a cell without a type are both numbers and must give the same text.
      EXPECT_EQ(book.CellText("n", -1, text, QString()), expected) << text.constData();
      EXPECT_EQ(book.CellText(QByteArray(), -1, text, QString()), expected) << text.constData();
    }
  }
}
