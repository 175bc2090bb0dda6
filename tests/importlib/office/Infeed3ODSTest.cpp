/*
 * Checks the readers and importers of OpenDocument tables, in spreadsheets and in text documents,
 * on packages built from strings of XML. Cell, Row and Table nest into Content, which is packed
 * into a file; Load gives the whole load of it and Imported the records of a run. The early tests
 * compare with literal texts, and the later ones take the whole load as the yardstick for the
 * import, for LoadHead and for LoadShape. Those two read from a package that OpenPackage gave,
 * while Load takes just the file name set before. The last test divides the size limits between
 * the streamed content and the other parts.
 */
#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3ODT.h"

#include "tests/importlib/office/OfficeFixture.h"

namespace {

// One wrapper serves both kinds of document: the .odt packages here also hold their tables in
// office:spreadsheet, and TODTFile reads them from there.
QByteArray Content(const QByteArray &Body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"><office:body>"
         "<office:spreadsheet>" +
         Body + "</office:spreadsheet></office:body></office:document-content>";
}

// Attrs is joined straight to the tag name, so it has to begin with a blank. Text is not escaped
// and may hold markup, such as text:s or an annotation.
QByteArray Cell(const QByteArray &Text, const QByteArray &Attrs = {}) {
  return "<table:table-cell" + Attrs + "><text:p>" + Text + "</text:p></table:table-cell>";
}

QByteArray Row(const QByteArray &Cells, const QByteArray &Attrs = {}) {
  return "<table:table-row" + Attrs + ">" + Cells + "</table:table-row>";
}

QByteArray Table(const QByteArray &Name, const QByteArray &Rows) {
  return "<table:table table:name=\"" + Name + "\">" + Rows + "</table:table>";
}

// Filler below the data: one empty cell over 1024 columns, in a row repeated 1,048,000 times. Laid
// out as written it would make more than a thousand million cells, so the readers have to drop it.
const QByteArray kTrailing = Row("<table:table-cell table:number-columns-repeated=\"1024\"/>",
                                 " table:number-rows-repeated=\"1048000\"");

// A table after another: repeats, spans, covered cells, an annotation.
QByteArray SpansBody() {
  // Data has 13 rows ahead of the filler. The span of three rows starts at row 6 and so reaches
  // row 8, the first of the repeated rows with empty texts, which has ordinary cells and no
  // covered ones. The span of "low" goes from row 12 into the filler at row 13. A reader that
  // takes the rows one after another has to treat these places as one that holds the whole grid
  // does.
  return Table("First", Row(Cell("1") + Cell("2"), " table:number-rows-repeated=\"40\"")) +
         Table("Data",
               Row(Cell("a") + Cell("b")) +
                   Row(Cell("r") + Cell("s"), " table:number-rows-repeated=\"3\"") +
                   Row("<table:table-cell table:number-columns-repeated=\"2\"/>" + Cell("far")) +
                   Row(Cell("x", " table:number-columns-repeated=\"3\"") + Cell("after")) +
                   Row(Cell("span",
                            " table:number-columns-spanned=\"2\" table:number-rows-spanned=\"3\"") +
                       "<table:covered-table-cell/>" + Cell("c")) +
                   Row("<table:covered-table-cell table:number-columns-repeated=\"2\"/>" +
                       Cell("d")) +
                   Row(Cell("", " table:number-columns-repeated=\"5\""),
                       " table:number-rows-repeated=\"4\"") +
                   Row(Cell("low", " table:number-rows-spanned=\"2\"") +
                       Cell("x<office:annotation><text:p>note</text:p></office:annotation>y")) +
                   kTrailing);
}

// Sub-tables laid out in their cells, and a table of its own in a cell.
QByteArray NestedBody() {
  // The sub-table is three columns wide, as many as its cell spans, and its last row has a single
  // cell. In a text table its three rows take up rows of Outer, so "b" and what follows move down.
  // Inner lacks the sub-table mark and becomes a table of its own.
  const QByteArray sub =
      "<table:table table:is-sub-table=\"true\">" + Row(Cell("s1") + Cell("s2") + Cell("s3")) +
      Row(Cell("t1") + Cell("t2") + Cell("t3")) + Row(Cell("u1")) + "</table:table>";
  return Table("Outer",
               Row(Cell("a") + "<table:table-cell table:number-columns-spanned=\"3\">" + sub +
                   "</table:table-cell><table:covered-table-cell/><table:covered-table-cell/>") +
                   Row(Cell("b") + "<table:table-cell><text:p>own</text:p>" +
                       "<table:table table:name=\"Inner\">" + Row(Cell("in") + Cell("two")) +
                       Row(Cell("in2")) + "</table:table></table:table-cell>") +
                   Row(Cell("top", " table:number-rows-spanned=\"2\"") + Cell("x")) +
                   Row("<table:covered-table-cell/>" + Cell("next")));
}

class OdfTables : public OfficeFixture {
protected:
  // Each call gets a new file name, so one test can hold several packages.
  QString Ods(const QByteArray &Body) {
    return Package(QStringLiteral("t%1.ods").arg(++FCount),
                   {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                    {QStringLiteral("content.xml"), Content(Body)}});
  }
  // The fill setting is applied to spreadsheets alone: the branch is compiled for TODSFile, and
  // Expand has no effect for TODTFile. It comes ahead of Load, which lays the cells out.
  template <class TFile> std::unique_ptr<TFile> Load(const QString &Path, bool Expand = false) {
    auto file = std::make_unique<TFile>();
    if constexpr (std::is_same_v<TFile, TODSFile>)
      file->Workbook().SetIsNotExpanding(!Expand);
    file->SetFileName(Path);
    file->Load();
    return file;
  }
  // The records an import of the named table gives, columns A to E of
  // each joined with "|".
  static QStringList Imported(const QString &Path, const QString &Table, bool Odt, bool Expand,
                              int Skip) {
    TMemoryDataSet table({{"a", F::ftWideString},
                          {"b", F::ftWideString},
                          {"c", F::ftWideString},
                          {"d", F::ftWideString},
                          {"e", F::ftWideString}});
    TInfeed3ODS ods;
    TInfeed3ODT odt;
    // Both importers are built and one of them is run. The cast gives the two branches of the
    // conditional a common base type. The sheet name is set on each concrete object, the shared
    // settings through the reference.
    TInfeed3 &importer = Odt ? static_cast<TInfeed3 &>(odt) : ods;
    ods.SetNotExpandMergedValue(!Expand);
    ods.SetSheetName(Table);
    odt.SetSheetName(Table);
    importer.SetDataSet(&table);
    importer.SetFileName(Path);
    // The map names the columns by letter, A being index 0 in the grid.
    importer.SetMap({"a=A", "b=B", "c=C", "d=D", "e=E"});
    importer.SetAddType(TInfeedAddType::Append);
    importer.SetSkipFirstRows(Skip);
    importer.Execute();
    QStringList imported;
    // A record has five values whatever the table's width, so a test can compare it with the first
    // five cells of a grid row.
    for (size_t r = 0; r < table.Rows.size(); ++r) {
      QStringList values;
      for (const char *field : {"a", "b", "c", "d", "e"})
        values << table.Value(int(r), field).toString();
      imported << values.join(u'|');
    }
    return imported;
  }
  int FCount = 0;
};

} // namespace

TEST_F(OdfTables, RepeatsSpansAndTextsArePlaced) {
  const QByteArray body =
      Table(
          "Data",
          Row(Cell("a") + Cell("b")) +
              Row(Cell("r") + Cell("s"), " table:number-rows-repeated=\"3\"") +
              Row(Cell("x", " table:number-columns-repeated=\"3\"") + Cell("after")) +
              Row(Cell("span",
                       " table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\"") +
                  "<table:covered-table-cell/>" + Cell("c")) +
              Row("<table:covered-table-cell table:number-columns-repeated=\"2\"/>" + Cell("d")) +
              Row("<table:table-cell><text:p>one</text:p><text:p>two</text:p></table:table-cell>" +
                  Cell("a<text:s text:c=\"2\"/>b<text:tab/>c<text:line-break/>d") +
                  Cell("x<text:span>y</text:span><text:a>z</"
                       "text:a><office:annotation><text:p>note</text:p>"
                       "</office:annotation>")) +
              kTrailing) +
      "<table:table table:name=\"Sub\" table:is-sub-table=\"true\">" + Row(Cell("no")) +
      "</table:table>" + Table("Empty", kTrailing);
  const QString path = Ods(body);
  for (bool expand : {false, true}) {
    auto file = Load<TODSFile>(path, expand);
    const TODSSpreadSheetList &sheets = file->Workbook().SpreadSheets();
    ASSERT_EQ(sheets.Count(), 2) << "a sub-table is not a sheet";
    // The table is called Data, so the lookup has to take no notice of case.
    const TODSSpreadSheet &data = *sheets.GetSheetByName(QStringLiteral("DATA"));
    const TVantixWideStringGrid &g = data.DataCells();
    // The rows are a, three of r, x, span, d and one: indexes 0 to 7. The widest is the row of x,
    // whose three repeats and "after" give the four columns.
    EXPECT_EQ(data.RowCount(), 8) << "the trailing repeated row is not read";
    EXPECT_EQ(data.ColCount(), 4);
    for (int r = 1; r <= 3; ++r)
      EXPECT_EQ(RowOf(g, r, 2), (QStringList{"r", "s"})) << r;
    EXPECT_EQ(RowOf(g, 4, 4), (QStringList{"x", "x", "x", "after"}));
    // The span is two by two. Without expanding, its text stands in the top left cell alone; with
    // it, in all four cells, two of them in the next row.
    EXPECT_EQ(RowOf(g, 5, 3), (QStringList{"span", expand ? "span" : "", "c"}));
    // The row of d starts with one covered element repeated twice, which counts for two columns
    // and puts d at index 2.
    EXPECT_EQ(RowOf(g, 6, 3), (QStringList{expand ? "span" : "", expand ? "span" : "", "d"}))
        << "covered cells move the column";
    // Paragraphs and line breaks both come out as CR LF, and text:s as its count of blanks. The
    // text inside a span or a link stays in place, while the annotation's paragraph is left out.
    EXPECT_EQ(RowOf(g, 7, 3), (QStringList{"one\r\ntwo", "a  b\tc\r\nd", "xyz"}));
    EXPECT_EQ(sheets.GetSheetByName(QStringLiteral("Empty"))->RowCount(), 0);
  }
}

TEST_F(OdfTables, BadTablesAreRefused) {
  // Uses a new file for each path and checks that a failed load leaves it not loaded, so a caller
  // has just the message to compare.
  auto error = [&](const QString &Path) {
    TODSFile file;
    file.SetFileName(Path);
    const QString message = ErrorOf([&] { file.Load(); });
    EXPECT_FALSE(file.Loaded());
    return message;
  };
  // A row outside a table and a package with no content part end in the same message, as neither
  // has a table to offer.
  EXPECT_EQ(error(Ods("<table:table-row/>")), QStringLiteral("No spreadsheets were found"));
  EXPECT_EQ(
      error(Package(QStringLiteral("nocontent.ods"), {{QStringLiteral("styles.xml"), "<a/>"}})),
      QStringLiteral("No spreadsheets were found"));
  EXPECT_EQ(error(Ods(Table("T", Row(Cell("a"), " table:number-rows-repeated=\"x\"")))),
            QStringLiteral("The count \"x\" of number-rows-repeated in the table T is not valid"));
  // One more than the 1,048,576 rows that a worksheet has. In the next check 16384 repeats and one
  // further cell go one past the columns.
  EXPECT_EQ(error(Ods(Table("T", Row(Cell("a"), " table:number-rows-repeated=\"1048577\"")))),
            QStringLiteral("The table T is larger than a worksheet can hold"));
  EXPECT_EQ(error(Ods(Table(
                "T", Row(Cell("a", " table:number-columns-repeated=\"16384\"") + Cell("b"))))),
            QStringLiteral("The table T is larger than a worksheet can hold"));
  // Each count is at its limit and allowed by itself, but 16384 times 1,048,576 is 17,179,869,184
  // cells, so the total needs a check of its own. The product does not fit in 32 bits, which
  // matters to the code that counts it.
  EXPECT_TRUE(error(Ods(Table("T", Row(Cell("a", " table:number-columns-repeated=\"16384\""),
                                       " table:number-rows-repeated=\"1048576\""))))
                  .startsWith(QStringLiteral("The document holds more cells than can be read")));
  // The count takes a few bytes in the file and would give nearly a hundred million characters in
  // memory, hence a limit on the length of a text.
  EXPECT_TRUE(error(Ods(Table("T", Row(Cell("<text:s text:c=\"99999999\"/>")))))
                  .contains(QStringLiteral("too long")));
}

TEST_F(OdfTables, RecordsAreTheRowsOfTheNamedTable) {
  // Rows n0 to n5 hold 0, 2 and so on up to 10. With two rows skipped, record 0 is n2 and record 3
  // is n5 with 10; the filler adds no record.
  QByteArray rows;
  for (int r = 0; r < 6; ++r)
    rows += Row(Cell("n" + QByteArray::number(r)) + Cell(QByteArray::number(r * 2)));
  const QString path = Ods(Table("Sheet1", Row(Cell("other"))) + Table("Sheet2", rows + kTrailing));
  TMemoryDataSet table({{"name", F::ftWideString}, {"twice", F::ftInteger}});
  TInfeed3ODS importer;
  importer.SetDataSet(&table);
  importer.SetFileName(path);
  importer.SetMap({"name=A", "twice=B"});
  importer.SetAddType(TInfeedAddType::Append);
  importer.SetSheetName(QStringLiteral("sheet2"));
  importer.SetSkipFirstRows(2);
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 4u);
  EXPECT_EQ(table.Value(0, "name"), QVariant(QStringLiteral("n2")));
  EXPECT_EQ(table.Value(3, "twice"), QVariant(qint64(10)));
  // The data set still holds the four records of the first run and a further run appends to them,
  // so an unchanged count shows that no row was taken. The run ends without an error.
  importer.SetSheetName(QStringLiteral("None"));
  importer.Execute();
  EXPECT_EQ(table.Rows.size(), 4u) << "a table that is not there gives no records";
  // Puts the existing name back, as the settings are saved and compared next.
  importer.SetSheetName(QStringLiteral("sheet2"));

  importer.SetNotExpandMergedValue(false);
  const QString config = FDir.filePath(QStringLiteral("ods.ini"));
  importer.SaveConfiguration(config);
  // The second importer gets no settings from the first except through the file, so the getters
  // show what was written and read back.
  TInfeed3ODS back;
  back.LoadConfiguration(config);
  EXPECT_EQ(back.SheetName(), QStringLiteral("sheet2"));
  EXPECT_EQ(back.SkipFirstRows(), 2);
  EXPECT_FALSE(back.NotExpandMergedValue());
  EXPECT_TRUE(ReadFile(config).contains(QStringLiteral("[ODS_OPTIONS]")));
}

TEST_F(OdfTables, TextTablesLayOutSubTables) {
  // The three columns match the span of the cell that holds the sub-table. Its two rows push the
  // outer rows below it down by one.
  const QByteArray sub = "<table:table table:is-sub-table=\"true\">" +
                         Row(Cell("s1") + Cell("s2") + Cell("s3")) +
                         Row(Cell("t1") + Cell("t2") + Cell("t3")) + "</table:table>";
  const QByteArray nested =
      "<table:table table:name=\"Inner\">" + Row(Cell("in")) + "</table:table>";
  const QByteArray body = Table(
      "Outer",
      Row(Cell("a") + "<table:table-cell table:number-columns-spanned=\"3\">" + sub +
          "</table:table-cell><table:covered-table-cell/><table:covered-table-cell/>") +
          Row(Cell("b") + "<table:table-cell><text:p>own</text:p>" + nested +
              "</table:table-cell>") +
          Row(Cell("top", " table:number-rows-spanned=\"2\"") +
              Cell("x", " table:number-columns-spanned=\"2\"") + "<table:covered-table-cell/>") +
          Row("<table:covered-table-cell/>" + Cell("next")));
  const QString path =
      Package(QStringLiteral("text.odt"), {{QStringLiteral("content.xml"), Content(body)}});
  auto file = Load<TODTFile>(path);
  const TODSSpreadSheetList &tables = file->Workbook().SpreadSheets();
  ASSERT_EQ(tables.Count(), 2);
  const TODSSpreadSheet &outer = *tables.Items(0);
  // Outer counts as complex, and the import further down refuses it once UseComplexTables is off.
  EXPECT_TRUE(outer.IsComplexTable());
  EXPECT_EQ(tables.Items(1)->Name(), QStringLiteral("Inner")) << "a nested table is the next table";
  EXPECT_EQ(tables.Items(1)->DataCells().Cells(0, 0), QStringLiteral("in"));
  const TVantixWideStringGrid &g = outer.DataCells();
  EXPECT_EQ(RowOf(g, 0, 4), (QStringList{"a", "s1", "s2", "s3"}));
  // The cell "a" is a single row in the file while the sub-table beside it needs two, so the
  // second of them has an empty first column.
  EXPECT_EQ(RowOf(g, 1, 4), (QStringList{"", "t1", "t2", "t3"}));
  EXPECT_EQ(RowOf(g, 2, 2), (QStringList{"b", "own"})) << "the row after the sub-table's rows";
  // Text tables leave the rest of a span empty: x covers two columns and "top" two rows, yet each
  // text shows up once.
  EXPECT_EQ(RowOf(g, 3, 3), (QStringList{"top", "x", ""}));
  EXPECT_EQ(RowOf(g, 4, 2), (QStringList{"", "next"}));
  // Two rows come from the sub-table and three from the outer rows after it.
  EXPECT_EQ(outer.RowCount(), 5);

  TMemoryDataSet table({{"a", F::ftWideString}, {"b", F::ftWideString}});
  TInfeed3ODT importer;
  importer.SetDataSet(&table);
  importer.SetFileName(path);
  importer.SetMap({"a=A", "b=B"});
  importer.SetAddType(TInfeedAddType::Append);
  importer.SetSheetName(QStringLiteral("Outer"));
  // The header takes row 0 away, so record 0 is row 1 of the grid, where column B has t1, and five
  // rows give four records.
  importer.SetUseHeader(true);
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 4u) << "the header row is skipped";
  EXPECT_EQ(table.Value(0, "b"), QVariant(QStringLiteral("t1")));
  importer.SetUseComplexTables(false);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("Trying to convert complex tables"));
  // The refusal comes before a record is written, so the data set keeps the four it had.
  EXPECT_EQ(table.Rows.size(), 4u);

  const QString config = FDir.filePath(QStringLiteral("odt.ini"));
  importer.SaveConfiguration(config);
  TInfeed3ODT back;
  back.LoadConfiguration(config);
  EXPECT_TRUE(back.UseHeader());
  EXPECT_FALSE(back.UseComplexTables());
  EXPECT_TRUE(ReadFile(config).contains(QStringLiteral("ComplexTable=")));

  // A content part without a table is an error here too, with a wording of its own for text
  // documents.
  TODTFile empty;
  empty.SetFileName(
      Package(QStringLiteral("empty.odt"), {{QStringLiteral("content.xml"), Content({})}}));
  EXPECT_EQ(ErrorOf([&] { empty.Load(); }), QStringLiteral("No tables were found"));
}

// The records of a run, which takes its table's rows from the content part
// as they come, are the rows of the table as the whole load lays it out:
// repeats, spans filled or not, covered cells, sub-tables, tables nested in
// cells, annotations, rows skipped, a table after another.
TEST_F(OdfTables, RecordsReadAsTheyComeAreTheRowsOfTheWholeLoad) {
  const QByteArray spans = SpansBody();
  const QByteArray text = NestedBody();
  struct TCase {
    const char *Name;
    QByteArray Body;
    QString Table;
    bool Odt;
  };
  // Data is asked for as "data" and lies behind the 40 rows of First, which the run has to pass
  // over. Inner lies in a cell of Outer, so its rows come while another table is still open.
  const std::vector<TCase> cases = {{"after another table", spans, QStringLiteral("data"), false},
                                    {"the first table", spans, QString(), false},
                                    {"sub-tables", text, QStringLiteral("Outer"), true},
                                    {"a table in a cell", text, QStringLiteral("Inner"), true}};
  qsizetype compared = 0;
  // The skips also cut through repeats: rows 1 to 3 of Data are one repeated element, so a skip of
  // 3 has to begin with its last repeat.
  for (const TCase &c : cases)
    for (const bool expand : {false, true})
      for (const int skip : {0, 1, 3}) {
        SCOPED_TRACE(QStringLiteral("%1, expand %2, skip %3")
                         .arg(QLatin1String(c.Name))
                         .arg(expand)
                         .arg(skip)
                         .toStdString());
        if (c.Odt && expand)
          continue; // text tables never fill their spans
        const QString path =
            c.Odt ? Package(QStringLiteral("t%1.odt").arg(++FCount),
                            {{QStringLiteral("content.xml"), Content(c.Body)}})
                  : Ods(c.Body);
        QStringList expected;
        {
          // The owners are declared outside the conditional so that the loaded file outlives it,
          // because tables and sheet are references into that file. One of the two stays null.
          std::unique_ptr<TODSFile> ods;
          std::unique_ptr<TODTFile> odt;
          const TODSSpreadSheetList &tables =
              c.Odt ? (odt = Load<TODTFile>(path))->Workbook().SpreadSheets()
                    : (ods = Load<TODSFile>(path, expand))->Workbook().SpreadSheets();
          const TODSSpreadSheet &sheet = *tables.GetSheetByName(c.Table);
          for (int r = skip; r < sheet.RowCount(); ++r)
            expected << RowOf(sheet.DataCells(), r, 5).join(u'|');
        }
        // The whole load is gone with its block by now, so the import works from the file and not
        // from tables already in memory.
        const QStringList imported = Imported(path, c.Table, c.Odt, expand, skip);
        EXPECT_EQ(imported, expected);
        compared += expected.size();
      }
  // Guards against loops that compare next to nothing: the 40 rows of First alone give 40 + 39 +
  // 37 = 116 for each expand setting.
  EXPECT_GT(compared, 100);
}

// Every table's first rows and columns, read alone, are the whole load's
// cells there, with the whole load's names and extents (spans filled or not,
// sub-tables, a table in a cell).
TEST_F(OdfTables, TheFirstRowsReadAloneAreTheWholeLoadsCells) {
  // Four heads that end inside the tables, some of them within a repeated row or a span, and one
  // of 50 by 50 that is larger than the tables.
  const std::pair<int, int> heads[] = {{1, 1}, {2, 3}, {4, 2}, {6, 5}, {50, 50}};
  int compared = 0;
  for (const bool expand : {false, true})
    for (const QByteArray &body : {SpansBody(), NestedBody()}) {
      const QString path = Ods(body);
      const auto whole = Load<TODSFile>(path, expand);
      for (const auto &[rows, cols] : heads) {
        SCOPED_TRACE(
            QStringLiteral("expand %1, %2 x %3").arg(expand).arg(rows).arg(cols).toStdString());
        TODSFile head;
        head.Workbook().SetIsNotExpanding(!expand);
        head.SetFileName(path);
        // LoadHead reads from a package that the caller opens and keeps, so it has to stay in
        // scope during the call. The fill setting and the file name go in before.
        const auto package = head.OpenPackage();
        ASSERT_TRUE(package);
        head.Workbook().LoadHead(*package, rows, cols);
        const TODSSpreadSheetList &all = whole->Workbook().SpreadSheets();
        const TODSSpreadSheetList &some = head.Workbook().SpreadSheets();
        ASSERT_EQ(some.Count(), all.Count());
        for (int t = 0; t < all.Count(); ++t) {
          const TODSSpreadSheet &a = *all.Items(t), &b = *some.Items(t);
          EXPECT_EQ(b.Name().toStdString(), a.Name().toStdString());
          // The extents are those of the full table, however little of it was kept: First still
          // counts 40 rows with a head of one.
          EXPECT_EQ(b.RowCount(), a.RowCount());
          EXPECT_EQ(b.ColCount(), a.ColCount());
          // The comparison stops at the narrower side: a head of 5 columns over First, which has
          // 2, compares 2.
          const int shownCols = std::min(cols, a.ColCount());
          for (int r = 0; r < std::min(rows, a.RowCount()); ++r) {
            EXPECT_EQ(RowOf(b.DataCells(), r, shownCols), RowOf(a.DataCells(), r, shownCols))
                << "row " << r;
            ++compared;
          }
          // A head that kept the whole table would pass the comparison above. These limits show
          // that no more rows, and no more cells in a row, were stored than asked for.
          EXPECT_LE(b.DataCells().DataRowCount(), rows);
          for (int r = 0; r < b.DataCells().DataRowCount(); ++r)
            EXPECT_LE(b.DataCells().RowCellCount(r), cols);
        }
      }
    }
  // First alone adds 1 + 2 + 4 + 6 + 40 = 53 rows for each expand setting, so a loop that ends
  // early shows up.
  EXPECT_GT(compared, 100);
}

// The first pass over the content reads its bytes itself where it can be
// sure to read them as the XML parser does, and gives then the tables,
// names and extents of the parser's whole load (and, read for its first
// rows, the same cells); where it cannot be sure, the parser reads the part
// and gives the same, or the same error.
TEST_F(OdfTables, TheBytePassGivesTheParsersTablesOrLeavesThePartToIt) {
  const QByteArray prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const QByteArray root =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">";
  const QByteArray tail = "</office:spreadsheet></office:body></office:document-content>";
  // Puts the usual prolog, root and end around the tables. The cases with another prolog, or with
  // a declaration in between, join the pieces themselves.
  auto body = [&](const QByteArray &Tables) {
    return prolog + root + "<office:body><office:spreadsheet>" + Tables + tail;
  };
  struct TCase {
    const char *Name;
    QByteArray Content;
    // True where the byte pass has to finish the part itself, as ReadBytes reports; false where it
    // has to leave it to the parser.
    bool Sure;
  };
  // A part of about two megabytes, read in blocks: tags, references and
  // line ends cut at every place between them, the bytes read let go of.
  QByteArray many;
  // The periods 3, 5, 7, 11 and 13 share no factor and the numbers grow from one digit to five, so
  // tags and texts meet the block ends in many different places. 924 of the 12000 rows count
  // double, which makes a table of 12924 rows.
  for (int r = 0; r < 12000; ++r) {
    const QByteArray n = QByteArray::number(r);
    many += Row(Cell("a&amp;" + n, " table:style-name='c" + n + "'") +
                    (r % 7 == 0 ? "<table:covered-table-cell/>" : "") +
                    Cell("x\r\n" + n.repeated(r % 5), " table:number-columns-repeated=\"" +
                                                          QByteArray::number(r % 3 + 1) + "\"") +
                    (r % 11 == 0 ? "<!-- " + n + " -->" : "<?p " + n + "?>"),
                r % 13 == 0 ? QByteArray(" table:number-rows-repeated=\"2\"") : QByteArray()) +
            "\r\n";
  }
  // By the XML rules &#x4A;&#75; in a name reads JK, the count &#50; is 2, a raw > inside quotes
  // does not end a tag, and a tab or line end in an attribute becomes a blank. CR LF is left to
  // the byte pass in plain text but to the parser in a CDATA section. The prefix t counts for its
  // namespace and not for its spelling. The part cut short loses 30 bytes, so it breaks off inside
  // the end tag of the body, after its table is complete.
  const std::vector<TCase> cases = {
      {"many rows, read in blocks", body(Table("Many", many)), true},
      {"repeated rows and columns, spans, covered cells, annotations", Content(SpansBody()), true},
      {"sub-tables and a table in a cell", Content(NestedBody()), true},
      {"comments among rows and in a paragraph",
       body(Table("C", "<!-- <table:table-row><table:table-cell><text:p>no</text:p>"
                       "</table:table-cell></table:table-row> -->" +
                           Row(Cell("a<!-- hidden -->b") + "<!---->" + Cell("<!-- only -->")) +
                           Row(Cell("", " table:number-columns-repeated=\"3\"") + Cell("d")))),
       true},
      {"sections of text",
       body(Table("D", Row(Cell("<![CDATA[<x> & y]]>") + Cell("<![CDATA[]]>")) +
                           Row("<table:table-cell/>" + Cell("<![CDATA[\nz]]>")))),
       true},
      {"a line end in a section of text", body(Table("D", Row(Cell("<![CDATA[\r\nz]]>")))), false},
      {"entities and character references",
       body("<table:table table:name=\"A&amp;B &#x4A;&#75;\">" +
            Row(Cell("&lt;&amp;&gt;&quot;&apos;"), " table:number-rows-repeated=\"&#50;\"") +
            Row(Cell("&#x1F600;") + Cell("x", " table:number-columns-repeated=\" 3 \"")) +
            "</table:table>"),
       true},
      {"quotes, markup and white space in attributes",
       body("<table:table table:name='say \"hi\" &gt; x'\r\n  >" + Row(Cell("1") + Cell("2")) +
            "</table:table>" + "<table:table table:name=\"tab\tand\r\nline\" >" +
            Row(Cell("3"), " table:style-name = 'r>1'") + "</table:table>" +
            Table("E", Row(Cell("4", " table:number-columns-spanned =\t'2'")))),
       true},
      {"blanks, empty and several paragraphs",
       body(Table("F", Row(Cell(" ") + "<table:table-cell><text:p/></table:table-cell>" +
                           "<table:table-cell><text:p/><text:p/></table:table-cell>") +
                           Row("<table:table-cell><text:p><text:s text:c=\"2\"/></text:p>"
                               "</table:table-cell><table:table-cell/><table:table-cell><text:p>"
                               "a<text:tab/>b<text:line-break/><text:span>c</text:span></text:p>"
                               "</table:table-cell>") +
                           Row("<table:table-cell>\n  <text:p>p</text:p>\n</table:table-cell>"))),
       true},
      {"processing instructions and line ends",
       body("<?app do this?>\r\n" + Table("G", Row(Cell("a\r\nb") + "<?x?>" + Cell("c")))), true},
      {"other prefixes, declared on the way",
       prolog + root +
           "<office:body><office:spreadsheet><t:table xmlns:t=\"urn:oasis:names:tc:"
           "opendocument:xmlns:table:1.0\" t:name=\"P\"><t:table-row><t:table-cell "
           "t:number-columns-repeated=\"2\"><p xmlns=\"urn:x\">q</p></t:table-cell>"
           "</t:table-row></t:table>" +
           Table("Q", Row(Cell("after"))) + tail,
       true},
      {"a document type",
       prolog + "<!DOCTYPE x [<!ENTITY e \"text\">]>" + root + "<office:body><office:spreadsheet>" +
           Table("H", Row(Cell("&e;"))) + tail,
       false},
      {"another encoding",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + root +
           "<office:body><office:spreadsheet>" + Table("I\xe9", Row(Cell("\xe9"))) + tail,
       false},
      {"an undeclared prefix",
       body(Table("J", Row(Cell("x") + "<u:table-cell><text:p>y</text:p></u:table-cell>"))), false},
      {"a name that is not ASCII",
       body(Table("K", Row(Cell("x") + "<table:table-cell><text:\xc3\xa9/></table:table-cell>"))),
       false},
      {"bytes that are no UTF-8", body(Table("L", Row(Cell("\xff")))), false},
      {"a mismatched end tag", body(Table("M", "<table:table-row></table:table-cell>")), false},
      {"a duplicate attribute",
       body("<table:table table:name=\"N\" table:name=\"O\">" + Row(Cell("x")) + "</table:table>"),
       false},
      {"a part cut short", body(Table("R", Row(Cell("x")))).chopped(30), false},
      {"a count that is not valid",
       body(Table("S", Row(Cell("x"), " table:number-rows-repeated=\"0\""))), true},
  };
  for (const TCase &c : cases)
    for (const bool expand : {false, true}) {
      SCOPED_TRACE(
          QStringLiteral("%1, expand %2").arg(QLatin1String(c.Name)).arg(expand).toStdString());
      const QString path =
          Package(QStringLiteral("b%1.ods").arg(++FCount),
                  {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                   {QStringLiteral("content.xml"), c.Content}});
      std::unique_ptr<TODSFile> whole;
      // The whole load sets the expectation: either its tables, or the text of its error, which
      // both passes below must then repeat word for word.
      const QString wholeError = ErrorOf([&] { whole = Load<TODSFile>(path, expand); });
      for (const bool head : {false, true}) {
        TODSFile file;
        file.Workbook().SetIsNotExpanding(!expand);
        file.SetFileName(path);
        const auto package = file.OpenPackage();
        ASSERT_TRUE(package);
        // 1 << 20 rows by 1 << 14 columns is 1,048,576 by 16,384, the size of a full worksheet, so
        // this head cuts nothing off and its cells can be compared with the whole load's.
        // LoadShape is asked for names and extents.
        const QString error = ErrorOf([&] {
          if (head)
            file.Workbook().LoadHead(*package, 1 << 20, 1 << 14);
          else
            file.Workbook().LoadShape(*package);
        });
        EXPECT_EQ(error.toStdString(), wholeError.toStdString()) << "head " << head;
        // Where the part fails and is not marked Sure, it is left open which reader met the error.
        // A part marked Sure must be settled from the bytes, also when the outcome is an error.
        if (wholeError.isEmpty() || c.Sure) {
          EXPECT_EQ(file.Workbook().ReadBytes(), c.Sure) << "head " << head;
        }
        if (!wholeError.isEmpty())
          continue;
        const TODSSpreadSheetList &all = whole->Workbook().SpreadSheets();
        const TODSSpreadSheetList &some = file.Workbook().SpreadSheets();
        ASSERT_EQ(some.Count(), all.Count());
        for (int t = 0; t < all.Count(); ++t) {
          const TODSSpreadSheet &a = *all.Items(t), &b = *some.Items(t);
          EXPECT_EQ(b.Name().toStdString(), a.Name().toStdString());
          EXPECT_EQ(b.RowCount(), a.RowCount()) << a.Name().toStdString();
          EXPECT_EQ(b.ColCount(), a.ColCount()) << a.Name().toStdString();
          // Cells are compared for the head run alone, over at most 10000 rows of a table; for the
          // "many" table that leaves out the last 2924.
          for (int r = 0; head && r < std::min(a.RowCount(), 10000); ++r)
            EXPECT_EQ(RowOf(b.DataCells(), r, a.ColCount()), RowOf(a.DataCells(), r, a.ColCount()))
                << a.Name().toStdString() << " row " << r;
        }
      }
      if (!wholeError.isEmpty())
        continue;
      // The import of each table, whose second pass reads the bytes as the
      // first did, takes the whole load's rows.
      const TODSSpreadSheetList &all = whole->Workbook().SpreadSheets();
      for (int t = 0; t < all.Count(); ++t) {
        const TODSSpreadSheet &sheet = *all.Items(t);
        if (all.GetSheetByName(sheet.Name()) != &sheet)
          continue; // a name an earlier table has
        QStringList expected;
        // Five columns, to match the fields A to E that Imported reads back.
        for (int r = 0; r < sheet.RowCount(); ++r)
          expected << RowOf(sheet.DataCells(), r, 5).join(u'|');
        EXPECT_EQ(Imported(path, sheet.Name(), false, expand, 0), expected)
            << sheet.Name().toStdString();
      }
    }
}

// The content part is read a block at a time by the streamed readers, so it
// counts against the streamed cap, not the package's: a package whose
// content unpacks to more than the package cap is refused by the whole load
// and read by the first pass and the table stream; the other parts and the
// streamed cap still hold.
TEST_F(OdfTables, TheStreamedContentIsCappedApartFromTheOtherParts) {
  QByteArray rows;
  for (int r = 0; r < 3000; ++r)
    rows += Row(Cell("r" + QByteArray::number(r)) + Cell("value " + QByteArray::number(r * 7)));
  const QByteArray content = Content(Table("big", rows));
  const QString path =
      Package(QStringLiteral("big.ods"),
              {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
               {QStringLiteral("content.xml"), content}});
  // A quarter of the content's size, so the content is over the cap by itself while the mimetype
  // part stays far below it.
  const qint64 cap = content.size() / 4;
  const QString refused = QStringLiteral("The archive unpacks to more than %1 bytes.").arg(cap);

  TODSFile whole;
  whole.SetFileName(path);
  whole.SetMaxPackageSize(cap);
  EXPECT_EQ(ErrorOf([&] { whole.Load(); }), refused);

  TODSFile streamed;
  streamed.SetFileName(path);
  streamed.SetMaxPackageSize(cap);
  // Opening succeeds with the package cap lowered, since the content is measured against the
  // streamed cap, which this file leaves at its default.
  const auto package = streamed.OpenPackage();
  ASSERT_TRUE(package);
  streamed.Workbook().LoadShape(*package);
  ASSERT_EQ(streamed.Workbook().SpreadSheets().Count(), 1);
  EXPECT_EQ(streamed.Workbook().SpreadSheets().Items(0)->RowCount(), 3000);
  // The stream is told how the first pass read the part, so that the second pass can take the same
  // way through it.
  TOdfTableStream stream(*package, 0, false, streamed.Workbook().ReadBytes());
  // Rows 0, 499 and so on up to 2994 are asked for in rising order. Release follows once a row is
  // checked, and the loop does not go back to a row it has released.
  for (int r = 0; r < 3000; r += 499) {
    EXPECT_EQ(stream.Cell(r, 0), QStringLiteral("r%1").arg(r));
    EXPECT_EQ(stream.Cell(r, 1), QStringLiteral("value %1").arg(r * 7));
    stream.Release(r);
  }

  // The content is tiny here and styles.xml is one byte over the cap. The refusal comes from
  // OpenPackage, before a load is asked for.
  const QString styled =
      Package(QStringLiteral("styled.ods"),
              {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
               {QStringLiteral("content.xml"), Content(Table("t", Row(Cell("x"))))},
               {QStringLiteral("styles.xml"), QByteArray(int(cap) + 1, ' ')}});
  TODSFile other;
  other.SetFileName(styled);
  other.SetMaxPackageSize(cap);
  EXPECT_EQ(ErrorOf([&] { other.OpenPackage(); }), refused) << "a part read whole";

  // The first package again, now with the default package cap and a streamed cap of a quarter of
  // the content. The limit takes effect on opening and not in the middle of a read.
  TODSFile small;
  small.SetFileName(path);
  small.SetMaxStreamedSize(cap);
  EXPECT_EQ(ErrorOf([&] { small.OpenPackage(); }), refused) << "the streamed cap";
}
