#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3ODT.h"

#include "tests/importlib/office/OfficeFixture.h"

namespace {

QByteArray Content(const QByteArray &Body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"><office:body>"
         "<office:spreadsheet>" +
         Body + "</office:spreadsheet></office:body></office:document-content>";
}

QByteArray Cell(const QByteArray &Text, const QByteArray &Attrs = {}) {
  return "<table:table-cell" + Attrs + "><text:p>" + Text + "</text:p></table:table-cell>";
}

QByteArray Row(const QByteArray &Cells, const QByteArray &Attrs = {}) {
  return "<table:table-row" + Attrs + ">" + Cells + "</table:table-row>";
}

QByteArray Table(const QByteArray &Name, const QByteArray &Rows) {
  return "<table:table table:name=\"" + Name + "\">" + Rows + "</table:table>";
}

const QByteArray kTrailing = Row("<table:table-cell table:number-columns-repeated=\"1024\"/>",
                                 " table:number-rows-repeated=\"1048000\"");

class OdfTables : public OfficeFixture {
protected:
  QString Ods(const QByteArray &Body) {
    return Package(QStringLiteral("t%1.ods").arg(++FCount),
                   {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                    {QStringLiteral("content.xml"), Content(Body)}});
  }
  template <class TFile> std::unique_ptr<TFile> Load(const QString &Path, bool Expand = false) {
    auto file = std::make_unique<TFile>();
    if constexpr (std::is_same_v<TFile, TODSFile>)
      file->Workbook().SetIsNotExpanding(!Expand);
    file->SetFileName(Path);
    file->Load();
    return file;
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
    const TODSSpreadSheet &data = *sheets.GetSheetByName(QStringLiteral("DATA"));
    const TVantixWideStringGrid &g = data.DataCells();
    EXPECT_EQ(data.RowCount(), 8) << "the trailing repeated row is not read";
    EXPECT_EQ(data.ColCount(), 4);
    for (int r = 1; r <= 3; ++r)
      EXPECT_EQ(RowOf(g, r, 2), (QStringList{"r", "s"})) << r;
    EXPECT_EQ(RowOf(g, 4, 4), (QStringList{"x", "x", "x", "after"}));
    EXPECT_EQ(RowOf(g, 5, 3), (QStringList{"span", expand ? "span" : "", "c"}));
    EXPECT_EQ(RowOf(g, 6, 3), (QStringList{expand ? "span" : "", expand ? "span" : "", "d"}))
        << "covered cells move the column";
    EXPECT_EQ(RowOf(g, 7, 3), (QStringList{"one\r\ntwo", "a  b\tc\r\nd", "xyz"}));
    EXPECT_EQ(sheets.GetSheetByName(QStringLiteral("Empty"))->RowCount(), 0);
  }
}

TEST_F(OdfTables, BadTablesAreRefused) {
  auto error = [&](const QString &Path) {
    TODSFile file;
    file.SetFileName(Path);
    const QString message = ErrorOf([&] { file.Load(); });
    EXPECT_FALSE(file.Loaded());
    return message;
  };
  EXPECT_EQ(error(Ods("<table:table-row/>")), QStringLiteral("No spreadsheets were found"));
  EXPECT_EQ(
      error(Package(QStringLiteral("nocontent.ods"), {{QStringLiteral("styles.xml"), "<a/>"}})),
      QStringLiteral("No spreadsheets were found"));
  EXPECT_EQ(error(Ods(Table("T", Row(Cell("a"), " table:number-rows-repeated=\"x\"")))),
            QStringLiteral("The count \"x\" of number-rows-repeated in the table T is not valid"));
  EXPECT_EQ(error(Ods(Table("T", Row(Cell("a"), " table:number-rows-repeated=\"1048577\"")))),
            QStringLiteral("The table T is larger than a worksheet can hold"));
  EXPECT_EQ(error(Ods(Table(
                "T", Row(Cell("a", " table:number-columns-repeated=\"16384\"") + Cell("b"))))),
            QStringLiteral("The table T is larger than a worksheet can hold"));
  EXPECT_TRUE(error(Ods(Table("T", Row(Cell("a", " table:number-columns-repeated=\"16384\""),
                                       " table:number-rows-repeated=\"1048576\""))))
                  .startsWith(QStringLiteral("The document holds more cells than can be read")));
  EXPECT_TRUE(error(Ods(Table("T", Row(Cell("<text:s text:c=\"99999999\"/>")))))
                  .contains(QStringLiteral("too long")));
}

TEST_F(OdfTables, RecordsAreTheRowsOfTheNamedTable) {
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
  importer.SetSheetName(QStringLiteral("None"));
  importer.Execute();
  EXPECT_EQ(table.Rows.size(), 4u) << "a table that is not there gives no records";
  importer.SetSheetName(QStringLiteral("sheet2"));

  importer.SetNotExpandMergedValue(false);
  const QString config = FDir.filePath(QStringLiteral("ods.ini"));
  importer.SaveConfiguration(config);
  TInfeed3ODS back;
  back.LoadConfiguration(config);
  EXPECT_EQ(back.SheetName(), QStringLiteral("sheet2"));
  EXPECT_EQ(back.SkipFirstRows(), 2);
  EXPECT_FALSE(back.NotExpandMergedValue());
  EXPECT_TRUE(ReadFile(config).contains(QStringLiteral("[ODS_OPTIONS]")));
}

TEST_F(OdfTables, TextTablesLayOutSubTables) {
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
  EXPECT_TRUE(outer.IsComplexTable());
  EXPECT_EQ(tables.Items(1)->Name(), QStringLiteral("Inner")) << "a nested table is the next table";
  EXPECT_EQ(tables.Items(1)->DataCells().Cells(0, 0), QStringLiteral("in"));
  const TVantixWideStringGrid &g = outer.DataCells();
  EXPECT_EQ(RowOf(g, 0, 4), (QStringList{"a", "s1", "s2", "s3"}));
  EXPECT_EQ(RowOf(g, 1, 4), (QStringList{"", "t1", "t2", "t3"}));
  EXPECT_EQ(RowOf(g, 2, 2), (QStringList{"b", "own"})) << "the row after the sub-table's rows";
  EXPECT_EQ(RowOf(g, 3, 3), (QStringList{"top", "x", ""}));
  EXPECT_EQ(RowOf(g, 4, 2), (QStringList{"", "next"}));
  EXPECT_EQ(outer.RowCount(), 5);

  TMemoryDataSet table({{"a", F::ftWideString}, {"b", F::ftWideString}});
  TInfeed3ODT importer;
  importer.SetDataSet(&table);
  importer.SetFileName(path);
  importer.SetMap({"a=A", "b=B"});
  importer.SetAddType(TInfeedAddType::Append);
  importer.SetSheetName(QStringLiteral("Outer"));
  importer.SetUseHeader(true);
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 4u) << "the header row is skipped";
  EXPECT_EQ(table.Value(0, "b"), QVariant(QStringLiteral("t1")));
  importer.SetUseComplexTables(false);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("Trying to convert complex tables"));
  EXPECT_EQ(table.Rows.size(), 4u);

  const QString config = FDir.filePath(QStringLiteral("odt.ini"));
  importer.SaveConfiguration(config);
  TInfeed3ODT back;
  back.LoadConfiguration(config);
  EXPECT_TRUE(back.UseHeader());
  EXPECT_FALSE(back.UseComplexTables());
  EXPECT_TRUE(ReadFile(config).contains(QStringLiteral("ComplexTable=")));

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
  const QByteArray spans =
      Table("First", Row(Cell("1") + Cell("2"), " table:number-rows-repeated=\"40\"")) +
      Table("Data",
            Row(Cell("a") + Cell("b")) + Row(Cell("r") + Cell("s"), " table:number-rows-repeated=\"3\"") +
                Row("<table:table-cell table:number-columns-repeated=\"2\"/>" + Cell("far")) +
                Row(Cell("x", " table:number-columns-repeated=\"3\"") + Cell("after")) +
                Row(Cell("span", " table:number-columns-spanned=\"2\" table:number-rows-spanned=\"3\"") +
                    "<table:covered-table-cell/>" + Cell("c")) +
                Row("<table:covered-table-cell table:number-columns-repeated=\"2\"/>" + Cell("d")) +
                Row(Cell("", " table:number-columns-repeated=\"5\""), " table:number-rows-repeated=\"4\"") +
                Row(Cell("low", " table:number-rows-spanned=\"2\"") +
                    Cell("x<office:annotation><text:p>note</text:p></office:annotation>y")) +
                kTrailing);
  const QByteArray sub = "<table:table table:is-sub-table=\"true\">" +
                         Row(Cell("s1") + Cell("s2") + Cell("s3")) +
                         Row(Cell("t1") + Cell("t2") + Cell("t3")) +
                         Row(Cell("u1")) + "</table:table>";
  const QByteArray text = Table(
      "Outer", Row(Cell("a") + "<table:table-cell table:number-columns-spanned=\"3\">" + sub +
                   "</table:table-cell><table:covered-table-cell/><table:covered-table-cell/>") +
                   Row(Cell("b") + "<table:table-cell><text:p>own</text:p>" +
                       "<table:table table:name=\"Inner\">" + Row(Cell("in") + Cell("two")) +
                       Row(Cell("in2")) + "</table:table></table:table-cell>") +
                   Row(Cell("top", " table:number-rows-spanned=\"2\"") + Cell("x")) +
                   Row("<table:covered-table-cell/>" + Cell("next")));
  struct TCase {
    const char *Name;
    QByteArray Body;
    QString Table;
    bool Odt;
  };
  const std::vector<TCase> cases = {{"after another table", spans, QStringLiteral("data"), false},
                                    {"the first table", spans, QString(), false},
                                    {"sub-tables", text, QStringLiteral("Outer"), true},
                                    {"a table in a cell", text, QStringLiteral("Inner"), true}};
  const QStringList map = {"a=A", "b=B", "c=C", "d=D", "e=E"};
  qsizetype compared = 0;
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
          std::unique_ptr<TODSFile> ods;
          std::unique_ptr<TODTFile> odt;
          const TODSSpreadSheetList &tables =
              c.Odt ? (odt = Load<TODTFile>(path))->Workbook().SpreadSheets()
                    : (ods = Load<TODSFile>(path, expand))->Workbook().SpreadSheets();
          const TODSSpreadSheet &sheet = *tables.GetSheetByName(c.Table);
          for (int r = skip; r < sheet.RowCount(); ++r)
            expected << RowOf(sheet.DataCells(), r, 5).join(u'|');
        }
        TMemoryDataSet table({{"a", F::ftWideString},
                              {"b", F::ftWideString},
                              {"c", F::ftWideString},
                              {"d", F::ftWideString},
                              {"e", F::ftWideString}});
        TInfeed3ODS ods;
        TInfeed3ODT odt;
        TInfeed3 &importer = c.Odt ? static_cast<TInfeed3 &>(odt) : ods;
        ods.SetNotExpandMergedValue(!expand);
        ods.SetSheetName(c.Table);
        odt.SetSheetName(c.Table);
        importer.SetDataSet(&table);
        importer.SetFileName(path);
        importer.SetMap(map);
        importer.SetAddType(TInfeedAddType::Append);
        importer.SetSkipFirstRows(skip);
        importer.Execute();
        QStringList imported;
        for (size_t r = 0; r < table.Rows.size(); ++r) {
          QStringList values;
          for (const char *field : {"a", "b", "c", "d", "e"})
            values << table.Value(int(r), field).toString();
          imported << values.join(u'|');
        }
        EXPECT_EQ(imported, expected);
        compared += expected.size();
      }
  EXPECT_GT(compared, 100);
}
