// The spreadsheet exporter end to end: workbooks written from datasets are
// read back record by record and by LibreOffice.

#include "exportlib/xls/Outfeed4XLS.h"

#include "../LibreOfficeReader.h"
#include "../MemoryDataSet.h"
#include "../OfficeAwkward.h"
#include "XlsRecords.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/forms/XlsGuiServices.h"
#include "platform/office/CompoundFile.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <cstring>
#include <map>

using namespace Outfeed4Xls;

namespace {
// A grid in failure messages.
std::string Dump(const std::vector<QStringList> &grid) {
  std::string out;
  for (const QStringList &row : grid)
    out += "[" + row.join(QStringLiteral("|")).toStdString() + "]\n";
  return out;
}
} // namespace

namespace {

// Every sheet of the workbook as LibreOffice reads it, by sheet name.
std::map<QString, std::vector<QStringList>> ReadAllSheets(const QString &file) {
  // The profile directory is static, so later calls reuse it and LibreOffice stays apart from a
  // user's own profile. The output directory is new for each call, so the listing below finds only
  // this workbook's sheets.
  static QTemporaryDir profile;
  QTemporaryDir out;
  QProcess soffice;
  // In the filter options 59 and 34 are the codes of the semicolon and the double quote, 76 is
  // UTF-8, and the closing -1 asks for every sheet, each in a file of its own. ParseCsv must be
  // given the same semicolon.
  soffice.start(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
       QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true,"
                      "false,false,-1"),
       QStringLiteral("--outdir"), out.path(), file});
  EXPECT_TRUE(soffice.waitForFinished(120000));
  EXPECT_EQ(soffice.exitCode(), 0) << soffice.readAllStandardError().toStdString();
  std::map<QString, std::vector<QStringList>> sheets;
  // A sheet Data in out.xls gives out-Data.csv; cutting the four characters of "out-" leaves Data
  // as the key.
  const QString base = QFileInfo(file).completeBaseName() + u'-';
  for (const QFileInfo &fi : QDir(out.path()).entryInfoList(QDir::Files)) {
    QFile f(fi.filePath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    sheets[fi.completeBaseName().mid(base.size())] = ParseCsv(QString::fromUtf8(f.readAll()), u';');
  }
  return sheets;
}

// Gives each test its own directory, dataset and exporter. The exporter works on the dataset
// through a pointer; the dataset is declared before it and so outlives it. Tests add fields and
// rows, change settings, call Run and then look at the file, either as raw BIFF records or as the
// grid LibreOffice sees.
class XlsExport : public ::testing::Test {
protected:
  XlsExport() {
    file = dir.filePath(QStringLiteral("out.xls"));
    exporter.SetFileName(file);
    exporter.SetDataSet(&ds);
    ds.Open();
  }
  void Run() { exporter.Execute(); }
  // The file is read again on each call, so a result taken before a second Run still describes the
  // first workbook.
  std::vector<TRecord> Records() const { return ReadRecords(file); }
  // The records of sheet n (from its BOF to its EOF).
  std::vector<TRecord> SheetRecords(int n) const { return SheetRecordsOf(Records(), n); }
  std::vector<QStringList> Grid() const {
    std::vector<QStringList> grid;
    QString error;
    EXPECT_TRUE(ReadWithLibreOffice(file, QString(), grid, error, true)) << error.toStdString();
    return grid;
  }
  // Record n, counted from 0, holds n + 1, so a cell's value tells which record it came from.
  void Numbers(int rows) {
    ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
    for (int i = 0; i < rows; ++i)
      ds.AppendRow({i + 1});
  }

  QTemporaryDir dir;
  QString file;
  MemoryDataSet ds;
  TOutfeed4XLS exporter;
};

TEST_F(XlsExport, OneSheetFromTheComponentsOwnSettingsReadsBackInLibreOffice) {
  ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftString, 20);
  ds.AddField(QStringLiteral("Count"), TOutfeedFieldType::ftInteger);
  ds.AddField(QStringLiteral("Ok"), TOutfeedFieldType::ftBoolean);
  ds.AppendRow({QStringLiteral("alpha"), 3, true});
  ds.AppendRow({QStringLiteral("beta"), -7, false});
  exporter.SetHeader({QStringLiteral("x\ty")});
  exporter.SetFooter({QStringLiteral("end")});
  exporter.Options->SetSheetTitle(QStringLiteral("Data"));
  Run();
  // Without an entry in Sheets the exporter writes one sheet from its own settings and leaves the
  // collection empty.
  EXPECT_EQ(exporter.Sheets->Count(), 0);
  const auto sheets = ReadAllSheets(file);
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_TRUE(sheets.count(QStringLiteral("Data")));
  const std::vector<QStringList> expected{{"x", "y", ""},
                                          {"Name", "Count", "Ok"},
                                          {"alpha", "3", "1"},
                                          {"beta", "-7", "0"},
                                          {"end", "", ""}};
  EXPECT_EQ(sheets.at(QStringLiteral("Data")), expected) << Dump(sheets.at(QStringLiteral("Data")));

  const std::vector<TRecord> all = Records();
  // BOUNDSHEET, 0x0085, starts with the stream position of the sheet's BOF. With a wrong position
  // a reader could not find the sheet.
  const std::vector<TRecord> bound = OfId(all, 0x0085);
  ASSERT_EQ(bound.size(), 1u);
  const TRecord bof = SheetRecords(0).front();
  EXPECT_EQ(bound[0].D(0), quint32(bof.Pos));
  // DIMENSIONS holds the first row, one past the last row, then the same for columns: header,
  // captions, two records and the footer make 5 rows, and the three fields 3 columns.
  const TRecord dim = OfId(SheetRecords(0), 0x0200).at(0);
  EXPECT_EQ(dim.D(0), 0u);
  EXPECT_EQ(dim.D(4), 5u);
  EXPECT_EQ(dim.W(8), 0);
  EXPECT_EQ(dim.W(10), 3);
  EXPECT_EQ(OfId(SheetRecords(0), 0x023E).at(0).W(0), 0x06B6);
  EXPECT_EQ(OfId(SheetRecords(0), 0x0205).size(), 2u); // the booleans as BOOLERR
}

TEST_F(XlsExport, SplitByRowsMakesSheetsThatStayAndOnlyTheFirstIsSelected) {
  Numbers(250);
  exporter.SplitByRows = 100;
  // Without captions a sheet's rows are records alone, so 250 split by 100 gives 100, 100 and 50
  // rows.
  exporter.SetAllowCaptions(false);
  Run();
  ASSERT_EQ(exporter.Sheets->Count(), 3);
  EXPECT_EQ(exporter.Sheets->Item(1)->Title, QStringLiteral("Sheet 2"));
  EXPECT_EQ(exporter.Sheets->Item(2)->Title, QStringLiteral("Sheet 3"));
  const std::vector<TRecord> all = Records();
  const std::vector<TRecord> bound = OfId(all, 0x0085);
  ASSERT_EQ(bound.size(), 3u);
  const int rows[] = {100, 100, 50};
  for (int n = 0; n < 3; ++n) {
    const std::vector<TRecord> sheet = SheetRecords(n);
    EXPECT_EQ(bound[n].D(0), quint32(sheet.front().Pos));
    const std::vector<TRecord> numbers = OfId(sheet, 0x0203);
    ASSERT_EQ(int(numbers.size()), rows[n]);
    // A NUMBER record has row, column and XF, two bytes each, then the double at offset 6. The
    // first values are 1, 101 and 201.
    EXPECT_EQ(numbers.front().F(6), 1 + 100 * n);
    EXPECT_EQ(OfId(sheet, 0x0200).at(0).D(4), quint32(rows[n]));
    // The later sheets lack only 0x0200, the selected bit. With it set on several sheets Excel
    // would open them as a group, and an edit in one would go into all of them.
    EXPECT_EQ(OfId(sheet, 0x023E).at(0).W(0), n == 0 ? 0x06B6 : 0x04B6);
  }
  const auto sheets = ReadAllSheets(file);
  EXPECT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets.at(QStringLiteral("Sheet 3")).back(), QStringList{QStringLiteral("250")});
}

TEST_F(XlsExport, AFullSheetGoesOnToANewSheetOrFails) {
  exporter.HeaderRows = 2;
  exporter.FooterRows = 1;
  exporter.SetHeader({QStringLiteral("h")});
  exporter.SetFooter({QStringLiteral("f")});
  // 65,536 rows: two header rows, the captions, the records, the footer.
  Numbers(65536 - 2 - 1 - 1);
  Run();
  EXPECT_EQ(exporter.Sheets->Count(), 0);
  // One record too many: it goes to a second sheet, which repeats the header and the captions,
  // while the first sheet stays full with 65,536 rows.
  ds.AppendRow({0});
  Run();
  ASSERT_EQ(exporter.Sheets->Count(), 2);
  EXPECT_EQ(exporter.Sheets->Item(1)->Title, QStringLiteral("Sheet 2"));
  const std::vector<TRecord> second = SheetRecords(1);
  ASSERT_EQ(OfId(second, 0x0203).size(), 1u);
  EXPECT_EQ(OfId(second, 0x0203)[0].W(0), 3); // after two header rows and the captions
  EXPECT_EQ(OfId(SheetRecords(0), 0x0200).at(0).D(4), 65536u);

  exporter.Sheets->Clear();
  exporter.AutoAddSheet = false;
  // The earlier workbook has to go first, since a failed run leaves it in place and the check
  // below looks for the file.
  QFile::remove(file);
  try {
    Run();
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Export is aborted. The number of lines in the Excel "
                                          "sheet cannot exceed 65536."));
  }
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(XlsExport, At255ColumnsTheSheetFailsBeforeAnyRow) {
  // The limit is met at 255 fields already: these are refused, and 254 of the same fields go
  // through further down.
  for (int i = 0; i < 255; ++i)
    ds.AddField(QStringLiteral("c%1").arg(i), TOutfeedFieldType::ftInteger);
  QVariantList row;
  for (int i = 0; i < 255; ++i)
    row << i;
  ds.AppendRow(row);
  try {
    Run();
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Export is aborted. The number of columns in the "
                                          "Excel sheet cannot exceed 255."));
  }
  EXPECT_FALSE(QFile::exists(file));
  // Only c0 to c253 are exported now. The dataset keeps its 255 fields, so the limit counts
  // exported columns and not the fields of the source.
  exporter.SetExportedFields([] {
    QStringList names;
    for (int i = 0; i < 254; ++i)
      names << QStringLiteral("c%1").arg(i);
    return names;
  }());
  Run();
  const TRecord dim = OfId(SheetRecords(0), 0x0200).at(0);
  EXPECT_EQ(dim.W(10), 254);
  EXPECT_EQ(OfId(SheetRecords(0), 0x0203).back().F(6), 253);
}

// A failed run leaves the previous workbook as it was.
TEST_F(XlsExport, AFailedRunKeepsThePreviousFile) {
  Numbers(10);
  Run();
  // The lambda's QFile is closed when it returns, so this reader does not hold the workbook open
  // during the next run.
  const QByteArray before = [&] {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  ds.FailAtRow(5);
  EXPECT_THROW(Run(), ELostConnection);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.xls")});
}

TEST_F(XlsExport, ValuesOfDatesNumbersAndNullsTakeTheirCellKinds) {
  ds.AddField(QStringLiteral("D"), TOutfeedFieldType::ftDateTime);
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftFloat);
  ds.AddField(QStringLiteral("Big"), TOutfeedFieldType::ftLargeint);
  ds.AppendRow({45000.5, 1.5, qint64(42)});
  // 30.0 is 29 January 1900 counted from 30 December 1899. Excel counts 1 January 1900 as day 1
  // and so has 29 for that date; the two counts agree from 1 March 1900 on, because Excel includes
  // a 29 February 1900 that did not exist. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold.
  ds.AppendRow({30.0, QVariant(), qint64(9007199254740993LL)});
  ds.AppendRow({0.5, QStringLiteral("x1"), qint64(-5)});
  ds.AppendRow({QStringLiteral("0000-00-00"), 2.0, qint64(1)});
  exporter.SetAllowCaptions(false);
  exporter.Formats()->SetNULLString(QStringLiteral("NULL"));
  exporter.Formats()->SetDateTimeFormat(QStringLiteral("hh:nn"));
  exporter.Formats()->SetIntegerFormat(QStringLiteral("0"));
  Run();
  const std::vector<TRecord> sheet = SheetRecords(0);
  std::map<std::pair<int, int>, TRecord> cells;
  // NUMBER, LABELSST and BLANK all start with row and column, which make the key. A LABELSST cell
  // holds an index into the shared strings, not the text itself.
  for (const TRecord &r : sheet)
    if (r.Id == 0x0203 || r.Id == 0x00FD || r.Id == 0x0201)
      cells.emplace(std::pair{int(r.W(0)), int(r.W(2))}, r);
  auto number = [&](int row, int col) {
    const TRecord &r = cells.at({row, col});
    EXPECT_EQ(r.Id, 0x0203) << row << "," << col;
    return r.Id == 0x0203 ? r.F(6) : -1.0;
  };
  auto isText = [&](int row, int col) { return cells.at({row, col}).Id == 0x00FD; };
  EXPECT_EQ(number(0, 0), 45000.5);
  EXPECT_EQ(number(1, 0), 29.0);
  EXPECT_TRUE(isText(2, 0)); // a time alone
  EXPECT_TRUE(isText(3, 0)); // the zero date keeps its text
  EXPECT_EQ(number(0, 1), 1.5);
  EXPECT_TRUE(isText(1, 1)); // NULL
  EXPECT_TRUE(isText(2, 1)); // no number
  EXPECT_EQ(number(0, 2), 42.0);
  EXPECT_TRUE(isText(1, 2)); // beyond 2^53
  const std::vector<QStringList> grid = Grid();
  ASSERT_EQ(grid.size(), 4u);
  EXPECT_EQ(grid[1][1], QStringLiteral("NULL"));
  EXPECT_EQ(grid[1][2], QStringLiteral("9007199254740993"));
  EXPECT_EQ(grid[2][0], QStringLiteral("12:00"));
  EXPECT_EQ(grid[3][0], QStringLiteral("0000-00-00"));

  // a format with milliseconds always writes text
  exporter.Formats()->SetDateTimeFormat(QStringLiteral("hh:nn:ss.zzz"));
  Run();
  // In the first run row 0 had no text at all and the first text cell was in column 1, so column 0
  // shows the change.
  std::vector<TRecord> first = OfId(SheetRecords(0), 0x00FD);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first[0].W(2), 0); // D of row 0 is text now
}

TEST_F(XlsExport, SubAggregatesAndTheFinalAggregateEvaluateInLibreOffice) {
  ds.AddField(QStringLiteral("K"), TOutfeedFieldType::ftString, 5);
  ds.AddField(QStringLiteral("V"), TOutfeedFieldType::ftInteger);
  const std::pair<const char *, int> rows[] = {{"A", 1}, {"A", 2}, {"B", 10}, {"B", 20}, {"B", 30}};
  for (const auto &[k, v] : rows)
    ds.AppendRow({QString::fromLatin1(k), v});
  // A subtotal row follows when K changes and after the last record: 1 + 2 = 3 under A, 10 + 20 +
  // 30 = 60 under B. No grand total follows them here.
  exporter.SubAggControlColumn = QStringLiteral("K");
  TxlsFieldFormat *ff = exporter.FieldFormats->Add();
  ff->SetFieldName(QStringLiteral("V"));
  ff->SetAggregate(aggSum);
  Run();
  const std::vector<QStringList> expected{{"K", "V"},  {"A", "1"},  {"A", "2"},  {"", "3"},
                                          {"B", "10"}, {"B", "20"}, {"B", "30"}, {"", "60"}};
  EXPECT_EQ(Grid(), expected);

  // the average over the free items' range
  // the run put its sheet back: the field formats are new objects
  exporter.SubAggControlColumn.clear();
  exporter.FieldFormats->Item(0)->SetAggregate(aggAvg);
  Run();
  // Without the control column one row closes the data, here with 63 / 5 = 12.6.
  EXPECT_EQ(Grid().back(), (QStringList{"", "12.6"}));
}

TEST_F(XlsExport, HeaderRowsMoveTheDataAndTheAggregateRange) {
  Numbers(2);
  // One line of text in three header rows. Counted from 0, rows 0 to 2 are the header, 3 the
  // captions, 4 and 5 the records and 6 the formula.
  exporter.HeaderRows = 3;
  exporter.SetHeader({QStringLiteral("title")});
  TxlsFieldFormat *ff = exporter.FieldFormats->Add();
  ff->SetFieldName(QStringLiteral("N"));
  ff->SetAggregate(aggSum);
  Run();
  const std::vector<TRecord> sheet = SheetRecords(0);
  const std::vector<TRecord> numbers = OfId(sheet, 0x0203);
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[0].W(0), 4);
  const TRecord formula = OfId(sheet, 0x0006).at(0);
  EXPECT_EQ(formula.W(0), 6);
  // In a FORMULA record the tokens start at offset 22. The area token takes one byte and then
  // gives its first row at 23 and its last at 25. Rows 2 and 3 hold no numbers, so the sum is
  // still 1 + 2 = 3.
  EXPECT_EQ(formula.W(23), 2); // first row of the range: the header's last rows too
  EXPECT_EQ(formula.W(25), 5);
  EXPECT_EQ(Grid().back(), (QStringList{"3"}));
}

TEST_F(XlsExport, ExtraCellsTakeTheirPlaceBeforeCaptions) {
  Numbers(1);
  // Extra cells take a column, then a row, both from 1. This one lies on the caption of N and wins
  // over it.
  exporter.AddStringCell(1, 1, QStringLiteral("mine"));
  exporter.AddNumericCell(2, 3, QStringLiteral("0.00"), 2.5);
  TxlsHyperlink *link = exporter.Hyperlinks->Add();
  link->Col = 3;
  link->Row = 1;
  link->Title = QStringLiteral("site");
  link->Target = QStringLiteral("https://example.org/");
  link->ScreenTip = QStringLiteral("tip");
  // the run puts the sheet's own links in place of the component's
  const auto linkSize = link->Size();
  // The arguments are first row, last row, first column, last column, so rows come before columns
  // here, unlike in AddNumericCell. Row 4 lies below the data and leaves the grid unchanged.
  exporter.AddMergedCells(4, 4, 1, 2);
  Run();
  const std::vector<QStringList> expected{{"mine", "", "site"}, {"1", "", ""}, {"", "2.5", ""}};
  EXPECT_EQ(Grid(), expected);
  const std::vector<TRecord> sheet = SheetRecords(0);
  const TRecord hlink = OfId(sheet, 0x01B8).at(0);
  EXPECT_EQ(hlink.Data.size(), linkSize);
  EXPECT_EQ(OfId(sheet, 0x0800).size(), 1u);
  const TRecord merged = OfId(sheet, 0x00E5).at(0);
  EXPECT_EQ(merged.W(0), 1);
  EXPECT_EQ(merged.W(2), 3);
  EXPECT_EQ(merged.W(8), 1);
  QString error;
  const QString content = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fods"), QStringLiteral("fods"), error));
  EXPECT_TRUE(content.contains(QStringLiteral("xlink:href=\"https://example.org/\"")))
      << error.toStdString();
  EXPECT_TRUE(content.contains(QStringLiteral("table:number-columns-spanned=\"2\"")));
}

TEST_F(XlsExport, NoteRecordsComeInOrderAndInvalidOnesTakeNoId) {
  Numbers(2);
  TxlsNote *first = exporter.Notes->Add();
  first->Col = 1;
  first->Row = 2;
  first->Lines = {QStringLiteral("first line"), QStringLiteral("second\r")};
  // A note without lines is invalid. It is passed over and uses up no object id, so the ids below
  // are 1 and 2.
  TxlsNote *empty = exporter.Notes->Add();
  empty->Col = 1;
  empty->Row = 1;
  TxlsNote *other = exporter.Notes->Add();
  other->Col = 1;
  other->Row = 3;
  other->Lines = {QStringLiteral("other")};
  other->Format()->FillType = nftGradient;
  other->Format()->Gradient = ngrFromCenter;
  Run();
  const std::vector<TRecord> sheet = SheetRecords(0);
  std::vector<quint16> kinds;
  for (const TRecord &r : sheet)
    if (r.Id == 0x00EC || r.Id == 0x005D || r.Id == 0x01B6 || r.Id == 0x001C)
      kinds.push_back(r.Id);
  // Each note gives a drawing, an OBJ, a second drawing and a TXO. The NOTE records follow
  // together at the end, after the objects they refer to.
  EXPECT_EQ(kinds,
            (std::vector<quint16>{0xEC, 0x5D, 0xEC, 0x1B6, 0xEC, 0x5D, 0xEC, 0x1B6, 0x1C, 0x1C}));
  const std::vector<TRecord> objs = OfId(sheet, 0x005D);
  // The object id is at offset 6 of an OBJ and again at offset 6 of a NOTE; the two must agree for
  // a reader to join the cell to its box.
  EXPECT_EQ(objs[0].W(6), 1);
  EXPECT_EQ(objs[1].W(6), 2);
  const std::vector<TRecord> notes = OfId(sheet, 0x001C);
  EXPECT_EQ(notes[0].W(0), 1);
  EXPECT_EQ(notes[1].W(0), 2);
  EXPECT_EQ(notes[1].W(6), 2);
  EXPECT_EQ(OfId(Records(), 0x00EB).size(), 1u);
  // the text of the first note, its CR dropped, after its TXO
  for (size_t i = 0; i + 1 < sheet.size(); ++i)
    if (sheet[i].Id == 0x01B6) {
      // The record after the TXO begins with 1, the mark for 16-bit characters, and goes on with
      // the lines joined by a line feed.
      EXPECT_EQ(
          sheet[i + 1].Data, QByteArray(1, '\1') + [] {
            const QString t = QStringLiteral("first line\nsecond");
            return QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
          }());
      break;
    }
}

TEST_F(XlsExport, HyperlinkColumnsMakeLinksFromTheirValues) {
  ds.AddField(QStringLiteral("Url"), TOutfeedFieldType::ftString, 40);
  ds.AppendRow({QStringLiteral("https://a.example/")});
  ds.AppendRow({QString()});
  TxlsFieldFormat *ff = exporter.FieldFormats->Add();
  ff->SetFieldName(QStringLiteral("Url"));
  ff->SetAsHyperlink(true);
  Run();
  // The link made from the first record stays in the component's collection after the run; the
  // empty value of the second makes none. Row and column count from 1, with the captions in row 1.
  ASSERT_EQ(exporter.Hyperlinks->Count(), 1);
  EXPECT_EQ(exporter.Hyperlinks->Item(0)->Row, 2);
  EXPECT_EQ(exporter.Hyperlinks->Item(0)->Col, 1);
  EXPECT_EQ(OfId(SheetRecords(0), 0x01B8).size(), 1u);
  EXPECT_EQ(Grid()[1], QStringList{QStringLiteral("https://a.example/")});
}

TEST_F(XlsExport, AwkwardValuesComeBackFromLibreOffice) {
  FillOfficeAwkward(ds);
  SetOfficeAwkwardFormats(*exporter.Formats());
  Run();
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << error.toStdString();
  std::vector<QStringList> expected = OfficeAwkwardGrid();
  EXPECT_EQ(grid, expected);

  // a text over the cell limit fails, or is cut with AutoTruncateValue
  ds.AppendRow({QString(40000, u'x'), 1, qint64(1), 1.0, QDate(2001, 1, 1), QDateTime()});
  // 40,000 characters exceed the 32,767 that an Excel cell holds; without AutoTruncateValue that
  // stops the export.
  EXPECT_THROW(Run(), ExlsFileError);
  exporter.AutoTruncateValue = true;
  Run();
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << error.toStdString();
  EXPECT_EQ(grid.back().at(0).size(), 32767);
}

TEST_F(XlsExport, SeveralSheetsEachWithItsSource) {
  Numbers(3);
  MemoryDataSet other;
  other.AddField(QStringLiteral("T"), TOutfeedFieldType::ftString, 10);
  other.AppendRow({QStringLiteral("t1")});
  other.Close();
  TxlsSheet *a = exporter.Sheets->Add();
  a->DataSet = &ds;
  TxlsSheet *b = exporter.Sheets->Add();
  b->DataSet = &other; // closed: opened for its turn and closed again
  b->Title = QStringLiteral("Other");
  b->Header = {QStringLiteral("second")};
  TxlsSheet *skipped = exporter.Sheets->Add();
  // A sheet that is not exported may lack a DataSet: the run passes over it without the error
  // checked at the end of this test.
  skipped->Exported = false;
  Run();
  EXPECT_FALSE(other.Active());
  const auto sheets = ReadAllSheets(file);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets.at(QStringLiteral("Sheet 1")).size(), 4u);
  const std::vector<QStringList> expected{{"second"}, {"T"}, {"t1"}};
  EXPECT_EQ(sheets.at(QStringLiteral("Other")), expected);

  b->DataSet = nullptr;
  try {
    Run();
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Sheet Other define with error: Export source "
                                          "(DataSet) is not assigned"));
  }
}

TEST_F(XlsExport, TheWorkbookStartsWithTheFixedFormatsAndStyles) {
  Numbers(1);
  Run();
  const std::vector<TRecord> all = Records();
  const std::vector<TRecord> xfs = OfId(all, 0x00E0);
  ASSERT_GE(xfs.size(), 21u);
  auto hex = [](const TRecord &r) { return r.Data.toHex(' ').toUpper().toStdString(); };
  // An XF starts with the font index, the number format, then type and parent. 0xFFF5 marks a
  // style XF and 0x0001 a cell XF, so 15 is the one cell format among those compared here. The
  // last word, 0x20C0, is 64 + (65 << 7), the two automatic fill colours.
  EXPECT_EQ(hex(xfs[0]), "00 00 00 00 F5 FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
  EXPECT_EQ(hex(xfs[1]), "01 00 00 00 F5 FF 20 00 00 F4 00 00 00 00 00 00 00 00 C0 20");
  EXPECT_EQ(hex(xfs[3]), "02 00 00 00 F5 FF 20 00 00 F4 00 00 00 00 00 00 00 00 C0 20");
  EXPECT_EQ(hex(xfs[14]), "00 00 00 00 F5 FF 20 00 00 F4 00 00 00 00 00 00 00 00 C0 20");
  EXPECT_EQ(hex(xfs[15]), "01 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
  EXPECT_EQ(hex(xfs[16]), "00 00 2B 00 F5 FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
  EXPECT_EQ(hex(xfs[20]), "00 00 09 00 F5 FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
  const std::vector<TRecord> styles = OfId(all, 0x0293);
  ASSERT_EQ(styles.size(), 6u);
  // The first word is the XF index with 0x8000 for a built-in style: 0x8010 means XF 16 and 0x8014
  // means XF 20, the one with percent format 9 above.
  EXPECT_EQ(hex(styles[0]), "10 80 03 FF");
  EXPECT_EQ(hex(styles[5]), "14 80 05 FF");
}

TEST_F(XlsExport, PageSetupAndTheOptionSection) {
  Numbers(1);
  exporter.PageSetup->SetPortraitOrient(false);
  // 500 is not passed on as a paper size; the record gets 9, which is A4.
  exporter.PageSetup->SetPaperSize(500);
  exporter.PageSetup->SetCopiesCount(2);
  exporter.Options->PageHeader = QStringLiteral("Head");
  Run();
  const std::vector<TRecord> sheet = SheetRecords(0);
  const TRecord setup = OfId(sheet, 0x00A1).at(0);
  EXPECT_EQ(setup.Data.size(), 34);
  EXPECT_EQ(setup.W(0), 9);
  EXPECT_EQ(setup.W(10), 0x0001 | 0x0080);
  EXPECT_EQ(setup.W(32), 2);
  const TRecord header = OfId(sheet, 0x0014).at(0);
  EXPECT_EQ(header.W(0), 4);
  EXPECT_EQ(OfId(sheet, 0x0015).at(0).W(0), QStringLiteral("Page &P of &N").size());

  exporter.AutoAddSheet = false;
  exporter.SplitByRows = 7;
  exporter.DefRowHeight = 15.5;
  const QString ini = dir.filePath(QStringLiteral("o.ini"));
  exporter.SavePropertiesToFile(ini);
  TOutfeed4XLS loaded;
  loaded.LoadPropertiesFromFile(ini);
  EXPECT_FALSE(loaded.AutoAddSheet);
  EXPECT_EQ(loaded.SplitByRows, 7);
  EXPECT_EQ(loaded.DefRowHeight, 15.5);
}

// A PNG of the given size (its header is what the size is read from).
QByteArray PngOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  QFile f(dir.filePath(name));
  // The file is closed when f goes out of scope on return, so the exporter reads complete data.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return f.fileName();
}

TEST(XlsPictures, NamesTypesUseCountsAndAnchors) {
  TOutfeed4XLS xls;
  TxlsPicture *p0 = xls.Pictures->Add();
  TxlsPicture *p1 = xls.Pictures->Add();
  EXPECT_EQ(p0->Name(), QStringLiteral("Picture_0"));
  EXPECT_EQ(p1->Name(), QStringLiteral("Picture_1"));
  p0->SetName(QStringLiteral("logo"));
  // A new picture takes the first free number: renaming p0 has freed Picture_0.
  EXPECT_EQ(xls.Pictures->Add()->Name(), QStringLiteral("Picture_0"));
  // Images find their picture by name without regard to case, so a name may be neither empty nor a
  // repeat of another in different letters.
  EXPECT_THROW(p1->SetName(QString()), ExlsFileError);
  EXPECT_THROW(p1->SetName(QStringLiteral("LOGO")), ExlsFileError);
  // Here graphic is the kind of the file and stored the form kept in the workbook. A GIF is stored
  // as a PNG, and a BMP has no stored form that its name could give.
  const struct {
    const char *file;
    TxlsGraphicType graphic;
    TxlsPictureType stored;
  } types[] = {{"a.QbMp", gtBMP, ptUndefined},
               {"a.jpeg", gtJPG, ptJPEG},
               {"a.gif", gtGIF, ptPNG},
               {"a.emf", gtEMF, ptEMF},
               {"a.txt", gtUnknown, ptUndefined}};
  for (const auto &t : types) {
    TxlsGraphic g;
    g.SetFileName(QString::fromLatin1(t.file));
    EXPECT_EQ(g.GraphicType(), t.graphic) << t.file;
    EXPECT_EQ(GetPictureType(QString::fromLatin1(t.file)), t.stored) << t.file;
  }

  QTemporaryDir dir;
  p0->SetFileName(WriteFile(dir, QStringLiteral("p.png"), PngOf(200, 100)));
  TxlsSheet *a = xls.Sheets->Add();
  TxlsSheet *b = xls.Sheets->Add();
  TxlsImage *image = a->Images->Add();
  image->PictureName = QStringLiteral("LOGO");
  b->Images->Add()->PictureName = QStringLiteral("logo");
  EXPECT_EQ(image->Title, QStringLiteral("Image_0"));
  EXPECT_EQ(a->Images->Add()->Title, QStringLiteral("Image_1"));
  EXPECT_EQ(p0->GetUseCount(), 2);
  EXPECT_EQ(image->PictureIndex(), 1);

  // 200 x 100 at zoom 50 over 64-pixel columns and 255-twip rows
  image->Col = 2;
  image->Row = 4;
  image->Zoom = 50;
  TMSO_Anchor anchor;
  // At zoom 50 the picture is 100 x 50 pixels. It ends 100 - 64 = 36 pixels into column 3, and 36
  // / 64 of 1024 is 576. A row of 255 twips is 17 pixels at 15 twips each, so two full rows leave
  // 16 pixels, and 16 / 17 of 256 rounds to 241.
  image->GetAnchor(anchor);
  EXPECT_EQ(anchor.Col1, 2);
  EXPECT_EQ(anchor.Col2, 3);
  EXPECT_EQ(anchor.Col2Offset, 576);
  EXPECT_EQ(anchor.Row1, 4);
  EXPECT_EQ(anchor.Row2, 6);
  EXPECT_EQ(anchor.Row2Offset, 241);
  image->Zoom = 0;
  image->GetAnchor(anchor);
  EXPECT_EQ(anchor.Col2, 2);
  EXPECT_EQ(anchor.Row2, 4);
}

TEST_F(XlsExport, ImagesAndTheBackgroundGoIntoTheWorkbook) {
  // The decoder is set through a free function and not on one exporter, so it must be there before
  // Run, and the last line takes it away again for the tests that follow.
  SetXlsPictureDecoder(std::make_shared<TXlsImageDecoder>());
  Numbers(3);
  TxlsPicture *png = exporter.Pictures->Add();
  png->SetFileName(WriteFile(dir, QStringLiteral("p.png"), PngOf(40, 30)));
  TxlsPicture *gif = exporter.Pictures->Add();
  // a 1 x 1 GIF (Qt writes none)
  const QByteArray gifBytes("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04"
                            "\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                            "D\x01\x00;",
                            43);
  gif->SetFileName(WriteFile(dir, QStringLiteral("p.gif"), gifBytes));
  TxlsPicture *missing = exporter.Pictures->Add();
  missing->SetFileName(dir.filePath(QStringLiteral("none.png")));
  for (TxlsPicture *p : {png, gif, missing}) {
    TxlsImage *image = exporter.Images->Add();
    image->PictureName = p->Name();
    image->Col = 3;
  }
  // a background of 10,000 bytes of pixel data
  exporter.Background->Data = QByteArray(10000, '\x7F');
  exporter.Background->Width = 50;
  exporter.Background->Height = 66;
  Run();
  const std::vector<TRecord> sheet = SheetRecords(0);
  const std::vector<TRecord> objs = OfId(sheet, 0x005D);
  ASSERT_EQ(objs.size(), 2u); // the missing picture shows nothing
  EXPECT_EQ(objs[0].W(4), 0x0008);
  EXPECT_EQ(objs[1].W(6), 2);
  for (size_t i = 0; i + 1 < sheet.size(); ++i)
    if (sheet[i].Id == 0x00E9) {
      // 10,000 bytes of pixels behind 20 bytes of headers make 10,020. The first record is cut at
      // 8220 bytes and the other 1800 go into a CONTINUE record, 0x003C, which must follow at
      // once.
      EXPECT_EQ(sheet[i].Data.size(), 8220);
      EXPECT_EQ(sheet[i + 1].Id, 0x003C);
      EXPECT_EQ(sheet[i + 1].Data.size(), 1800);
    }
  EXPECT_EQ(OfId(sheet, 0x00E9).size(), 1u);
  const TRecord group = OfId(Records(), 0x00EB).at(0);
  // the GIF is stored as a PNG
  EXPECT_EQ(group.Data.count(QByteArray("\x89PNG", 4)), 2);
  EXPECT_FALSE(group.Data.contains(QByteArray("GIF8")));
  QString error;
  const QString content = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fods"), QStringLiteral("fods"), error));
  EXPECT_EQ(content.count(QStringLiteral("<draw:image")), 2) << error.toStdString();
  SetXlsPictureDecoder(nullptr);
}

TEST_F(XlsExport, APngBackgroundFileIsNotTakenAJpegIsDrawn) {
  SetXlsPictureDecoder(std::make_shared<TXlsImageDecoder>());
  Numbers(1);
  // A PNG is accepted for pictures but not as a background, and the run goes on without one.
  exporter.Background->SetFileName(WriteFile(dir, QStringLiteral("b.png"), PngOf(8, 8)));
  Run();
  EXPECT_TRUE(OfId(SheetRecords(0), 0x00E9).empty());
  QImage image(8, 4, QImage::Format_RGB32);
  image.fill(Qt::green);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "JPEG"));
  exporter.Background->SetFileName(WriteFile(dir, QStringLiteral("b.jpg"), jpeg));
  Run();
  const TRecord bitmap = OfId(SheetRecords(0), 0x00E9).at(0);
  // After 8 bytes of the record's own header comes a bitmap header of 12 bytes, with the width at
  // 12, the height at 14 and the bits per pixel at 18. The length at offset 4 counts these 12 and
  // the pixels, 108 in all; rows of 24 bytes need no padding to a multiple of four.
  EXPECT_EQ(bitmap.W(12), 8);
  EXPECT_EQ(bitmap.W(14), 4);
  EXPECT_EQ(bitmap.W(18), 24);
  EXPECT_EQ(bitmap.D(4), quint32(4 * 24 + 12)); // rows of 8 x 3 bytes
  SetXlsPictureDecoder(nullptr);
}

TEST(XlsGuiServices, ScreenFontsMeasureTexts) {
  const TXlsFontMetrics metrics;
  TxlsFont plain, big;
  big.SetSize(20);
  EXPECT_GT(metrics.TextWidth(plain, QStringLiteral("0")), 3.0);
  EXPECT_GT(metrics.TextWidth(plain, QStringLiteral("0000000000")),
            9 * metrics.TextWidth(plain, QStringLiteral("0")));
  EXPECT_GT(metrics.LineHeightTwips(big), metrics.LineHeightTwips(plain));
  EXPECT_GT(metrics.LineHeightTwips(plain), 150);
}

TEST(XlsGuiServices, TheDefaultFontIsArialTenWithoutStyleAndMeasuresThePlainCellFont) {
  QFont font(QStringLiteral("Courier"), 31);
  font.setBold(true);
  font.setItalic(true);
  font.setUnderline(true);
  font.setStrikeOut(true);
  SetDefaultFont(font);
  EXPECT_EQ(font.family(), QStringLiteral("arial"));
  EXPECT_EQ(font.pointSize(), 10);
  EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
  // a plain cell's text is measured in that font
  const TXlsFontMetrics metrics;
  const TxlsFont plain;
  const QString text = QStringLiteral("Wide text 0123");
  EXPECT_DOUBLE_EQ(metrics.TextWidth(plain, text), QFontMetricsF(font).horizontalAdvance(text));
}

TEST(XlsFormats, TheExportersStripStylesAreNamedByTheirPosition) {
  TOutfeed4XLS xls;
  xls.StripStyles->Add();
  TxlsFormat *second = xls.StripStyles->Add();
  EXPECT_EQ(xls.StripStyles->Item(0)->DisplayName(), QStringLiteral("StripStyle_0"));
  EXPECT_EQ(second->DisplayName(), QStringLiteral("StripStyle_1"));
  // a sheet's own strips and loose formats keep the class's name
  TxlsSheet *sheet = xls.Sheets->Add();
  EXPECT_FALSE(sheet->StripStyles->Add()->DisplayName().startsWith(QStringLiteral("StripStyle_")));
  TxlsFormats loose;
  EXPECT_FALSE(loose.Add()->DisplayName().startsWith(QStringLiteral("StripStyle_")));
  // a field format still shows its field
  TxlsFieldFormat *field = xls.FieldFormats->Add();
  field->SetFieldName(QStringLiteral("amount"));
  EXPECT_EQ(field->DisplayName(), QStringLiteral("amount"));
}

TEST(XlsSheetModel, ItemsValidityAnchorsAndSizes) {
  TOutfeed4XLS xls;
  TxlsHyperlink *link = xls.Hyperlinks->Add();
  // Column 256 is the last one of an Excel 97 sheet and is valid for a link, while the note below
  // is refused there.
  link->Col = 256;
  link->Row = 1;
  link->Title = QStringLiteral("t");
  link->Target = QStringLiteral("0123456789");
  EXPECT_TRUE(link->IsValid());
  // 32 bytes of range, class id, version and flags, 4 + 4 for the title with its closing zero, 16
  // for the moniker's class id, 4 for a length and 22 for ten characters and a zero make 82. One
  // more character in the target adds two bytes.
  EXPECT_EQ(link->Size(), 82);
  EXPECT_EQ(link->Format()->Font()->Color(), clrBlue);
  TxlsNote *note = xls.Notes->Add();
  note->Col = 256;
  note->Row = 10;
  note->Lines = {QStringLiteral("n")};
  EXPECT_FALSE(note->IsValid());
  TMSO_Anchor anchor;
  // The box is worked out even for an invalid note. Row 10 is index 9; the box starts one row
  // above it, at 8, and ends at 13.
  note->GetAnchor(anchor);
  EXPECT_EQ(anchor.Row1, 8);
  EXPECT_EQ(anchor.Row2, 13);
  EXPECT_EQ(anchor.Col2, 258);

  TxlsSheet *sheet = xls.Sheets->Add();
  EXPECT_EQ(sheet->Title, QStringLiteral("Sheet 1"));
  EXPECT_EQ(xls.Sheets->Add()->Title, QStringLiteral("Sheet 2"));
  // The link is added after this change and takes its format from the options of its sheet, not
  // the blue seen above.
  sheet->Options->HyperlinkFormat()->Font()->SetColor(clrRed);
  EXPECT_EQ(sheet->Hyperlinks->Add()->Format()->Font()->Color(), clrRed);
  TxlsCell *cell = sheet->AddNumericCell(2, 3, QStringLiteral("0.0"), 1.5);
  // A second cell at the same place is no new one: the object is reused, turned into text and
  // loses its number format.
  EXPECT_EQ(sheet->AddStringCell(2, 3, QStringLiteral("s")), cell);
  EXPECT_EQ(cell->CellType, ctString);
  EXPECT_TRUE(cell->NumericFormat.isEmpty());
  sheet->DefColWidth = 20;
  sheet->Tag = 5;
  TxlsSheet outside;
  EXPECT_TRUE(outside.Title.isEmpty());
  EXPECT_EQ(outside.Columns(), nullptr);
  outside.Assign(sheet);
  // Assign takes over the cells but neither the column width of 20 nor the tag 5, which stay at 8
  // and 0.
  EXPECT_EQ(outside.DefColWidth, 8);
  EXPECT_EQ(outside.Tag, 0);
  EXPECT_EQ(outside.Cells->Count(), 1);

  TXLSOptions options;
  EXPECT_EQ(options.SheetTitle(), QStringLiteral("Sheet 1"));
  // An empty title is replaced, and the substitute Sheet1 has no space, unlike the default Sheet
  // 1.
  options.SetSheetTitle(QString());
  EXPECT_EQ(options.SheetTitle(), QStringLiteral("Sheet1"));
}

TEST(XlsSheetModel, ItemsKeepTheirSettingsInOptionFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("i.ini"));
  {
    auto ini = TQIniFile::CreateWritingVersion(path, 1);
    TxlsNote note;
    note.Col = 2;
    note.Row = 3;
    note.Lines = {QStringLiteral("one"), QStringLiteral("two")};
    note.SaveToIniFile(ini.get(), QStringLiteral("N"));
    TxlsCell cell;
    cell.CellType = ctNumeric;
    cell.NumericValue = 1234.25;
    cell.SaveToIniFile(ini.get(), QStringLiteral("C"));
    // The writer must put its sections on disk before the reader opens the same path.
    ini->UpdateFile();
  }
  TQIniFile ini(path);
  TxlsNote note;
  note.LoadFromIniFile(&ini, QStringLiteral("N"));
  EXPECT_EQ(note.Lines, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_EQ(note.Row, 3);
  TxlsNote none;
  none.LoadFromIniFile(&ini, QStringLiteral("missing"));
  EXPECT_TRUE(none.Lines.isEmpty());
  TxlsCell cell;
  cell.LoadFromIniFile(&ini, QStringLiteral("C"));
  EXPECT_EQ(cell.CellType, ctNumeric);
  EXPECT_EQ(cell.NumericValue, 1234.25);
}

TEST(XlsExportMySql, AResultOfTheServerThroughTheDataset) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE t (id BIGINT UNSIGNED, name VARCHAR(40), "
                                   "amount DECIMAL(12,2), d DATE) CHARACTER SET utf8mb4")),
            QString());
  // An empty sql_mode lets the zero date into the table, which a strict server may refuse. The id
  // is 2^64 - 1, the largest BIGINT UNSIGNED.
  ASSERT_EQ(db.Exec(QStringLiteral("SET SESSION sql_mode = ''; INSERT INTO t VALUES "
                                   "(18446744073709551615, 'Ωμέγα', 1234.5, '2026-12-21'),"
                                   "(2, NULL, -0.5, '0000-00-00')")),
            QString());
  TZMySqlDatabase database;
  TZMySqlTransact transact;
  database.SetHost(server.Host);
  database.SetPort(QString::number(server.Port));
  database.SetLogin(server.User);
  database.SetPassword(server.Password);
  database.SetDatabase(db.Name());
  database.SetClientCharset(myctUtf8mb4);
  transact.SetDatabase(&database);
  transact.Connect();
  TZMySqlQuery query;
  query.SetDatabase(&database);
  query.SetTransaction(&transact);
  query.SetSql(QStringLiteral("SELECT * FROM t ORDER BY amount DESC"));
  query.Open();
  TOutfeedDBDataSet source(&query);

  QTemporaryDir dir;
  TOutfeed4XLS exporter;
  exporter.SetFileName(dir.filePath(QStringLiteral("m.xls")));
  exporter.SetDataSet(&source);
  exporter.Formats()->SetDateFormat(QStringLiteral("yyyy-mm-dd"));
  exporter.Formats()->SetNULLString(QStringLiteral("NULL"));
  // The id beyond 2^53 is written as text through this format, hence the .00 behind it in the
  // expected grid.
  exporter.Formats()->SetFloatFormat(QStringLiteral("0.00"));
  exporter.Execute();
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(exporter.FileName(), QString(), grid, error, true))
      << error.toStdString();
  const std::vector<QStringList> expected{
      {"id", "name", "amount", "d"},
      {"18446744073709551615.00", "Ωμέγα", "1234.5", "2026-12-21"},
      {"2", "NULL", "-0.5", "0000-00-00"}};
  EXPECT_EQ(grid, expected) << Dump(grid);
  // the date is a day number; the zero date and the number beyond 2^53 are texts
  const std::vector<TRecord> numbers = OfId(ReadRecords(exporter.FileName()), 0x0203);
  // Amount and date of the first row, id and amount of the second: four numbers. The other four
  // cells of the records are text.
  ASSERT_EQ(numbers.size(), 4u);
  // 1 January 2026 is day 46023 and 21 December the 355th day of that year: 46023 + 354 = 46377.
  EXPECT_EQ(numbers[1].F(6), 46377.0);
}

} // namespace
