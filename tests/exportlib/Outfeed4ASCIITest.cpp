/*
 * Exports small in-memory datasets as CSV, DIF, SYLK and fixed-width text and compares the bytes
 * with what each format should hold. Most tests run the exporter into a memory stream through
 * Export(); the last one writes files and has LibreOffice read them back. The fixtures set up the
 * dataset and the exporter, and each test then changes only the settings it is about. Stops, a
 * lost source and a full stream are covered too, since each has its own rule for what is left in
 * the output.
 */
#include "exportlib/formats/Outfeed4ASCII.h"

#include "LibreOfficeReader.h"
#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kGreek = QStringLiteral("Ωμέγα 漢字 😀");
// A text of the OEM code page's own letters and signs, and its bytes there.
const QString kOem = QStringLiteral("Grüße ½ ░");
// Split in two because a hex escape takes in every hex digit that follows: "\xE1e" would be read
// as one escape, not as a byte and the letter e.
const QByteArray kOemBytes("Gr\x81\xE1"
                           "e \xAB \xB0");

// Awkward values: the separator, quotes, a line break, leading zeros, NULL,
// an empty text, a grouped number and non-Latin text.
void FillAwkward(MemoryDataSet &ds, const QString &name = kGreek) {
  ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftWideString, 30);
  ds.AddField(QStringLiteral("Code"), TOutfeedFieldType::ftString, 10);
  ds.AddField(QStringLiteral("Amount"), TOutfeedFieldType::ftInteger);
  ds.AddField(QStringLiteral("Note"), TOutfeedFieldType::ftWideString, 30);
  ds.AppendRow({QStringLiteral("Smith; John"), QStringLiteral("007"), 1000000,
                QStringLiteral("He said \"hi\"")});
  // An empty text and a NULL side by side; CSV, DIF and SYLK write both as an empty text.
  ds.AppendRow({QStringLiteral("line1\r\nline2"), QString(""), 5, QVariant()});
  ds.AppendRow({name, QStringLiteral("0012"), -1234, QStringLiteral("a,b")});
}

// The cell texts of the fixture as the export formats them.
std::vector<QStringList> AwkwardGrid(const QString &name = kGreek) {
  // Integers carry a thousands separator, which makes 1,000,000 contain the CSV comma. The line
  // break is LF here although the dataset holds CRLF, so a grid read back must be brought to LF
  // before it is compared.
  return {
      {"Name", "Code", "Amount", "Note"},
      {"Smith; John", "007", "1,000,000", "He said \"hi\""},
      {"line1\nline2", "", "5", ""},
      {name, "0012", "-1,234", "a,b"},
  };
}

QByteArray Export(TOutfeed4ASCII &exporter) {
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  return stream.Bytes();
}

class TextFormats : public ::testing::Test {
protected:
  void SetUp() override {
    FillAwkward(ds);
    exporter.SetDataSet(&ds);
    exporter.SetCSVComma(u',');
  }
  // The exporter keeps a pointer to the dataset, so the dataset is declared first and is destroyed
  // last.
  MemoryDataSet ds;
  TOutfeed4ASCII exporter;
};

TEST_F(TextFormats, CsvQuotesEveryFieldThatNeedsIt) {
  exporter.SetExportType(etCSV);
  exporter.SetHeader({QStringLiteral("# header")});
  exporter.SetFooter({QStringLiteral("# footer")});
  // Amount is a number and 5 stays bare, but 1,000,000 and -1,234 are quoted because they contain
  // the separator. Quotes inside a value are doubled, and the header and footer lines are written
  // as they are.
  const QString expected =
      QStringLiteral("# header\r\n"
                     "\"Name\",\"Code\",\"Amount\",\"Note\"\r\n"
                     "\"Smith; John\",\"007\",\"1,000,000\",\"He said \"\"hi\"\"\"\r\n"
                     "\"line1\r\nline2\",\"\",5,\"\"\r\n") +
      u'"' + kGreek +
      QStringLiteral("\",\"0012\",\"-1,234\",\"a,b\"\r\n"
                     "# footer\r\n");
  EXPECT_EQ(Export(exporter), QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
}

TEST_F(TextFormats, CsvWithoutQuoteCharacterStillQuotesWhatWouldBreakTheFile) {
  exporter.SetExportType(etCSV);
  exporter.SetCSVQuote(QChar());
  // With ";" as separator 1,000,000 needs no quotes any more, while "Smith; John" does.
  exporter.SetCSVComma(u';');
  exporter.SetExportRecCount(1);
  EXPECT_EQ(Export(exporter),
            QByteArray("\xEF\xBB\xBFName;Code;Amount;Note\r\n"
                       "\"Smith; John\";007;1,000,000;\"He said \"\"hi\"\"\"\r\n"));
}

TEST_F(TextFormats, CsvQuotesOnlyWhatTheFlagsAsk) {
  exporter.SetExportType(etCSV);
  exporter.SetCSVQuoteCaptions(false);
  exporter.SetCSVQuoteStrings(false);
  exporter.SetCharsetType(ectLocalANSI);
  // Skipping one record and exporting one leaves the second alone. Its line break still forces
  // quotes with both flags off; the empty text and the NULL become nothing between the commas. The
  // ANSI output starts without a byte order mark.
  exporter.SetSkipRecCount(1);
  exporter.SetExportRecCount(1);
  EXPECT_EQ(Export(exporter), QByteArray("Name,Code,Amount,Note\r\n\"line1\r\nline2\",,5,\r\n"));
}

TEST_F(TextFormats, DifEscapesQuotesAndWritesNumbersItCanRead) {
  MemoryDataSet oem;
  FillAwkward(oem, kOem);
  exporter.SetDataSet(&oem);
  exporter.SetExportType(etDIF);
  exporter.SetSkipRecCount(1);
  // TUPLES says 2: three records less the skipped one, with the caption row not counted. The value
  // 5 is written as a number (0,5 and V), but -1,234 goes out as quoted text because of its
  // thousands separator.
  const QByteArray expected =
      QByteArray("TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,4\r\n\"\"\r\nTUPLES\r\n0,2\r\n"
                 "\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n"
                 "-1,0\r\nBOT\r\n1,0\r\n\"Name\"\r\n1,0\r\n\"Code\"\r\n1,0\r\n"
                 "\"Amount\"\r\n1,0\r\n\"Note\"\r\n"
                 "-1,0\r\nBOT\r\n1,0\r\n\"line1\r\nline2\"\r\n1,0\r\n\"\"\r\n0,5\r\n"
                 "V\r\n1,0\r\n\"\"\r\n"
                 "-1,0\r\nBOT\r\n1,0\r\n\"") +
      kOemBytes +
      QByteArray("\"\r\n1,0\r\n\"0012\"\r\n1,0\r\n\"-1,234\"\r\n1,0\r\n"
                 "\"a,b\"\r\n-1,0\r\nEOD\r\n");
  EXPECT_EQ(Export(exporter), expected);
}

TEST_F(TextFormats, DifWithoutCountingHasNoTupleCount) {
  exporter.SetExportType(etDIF);
  exporter.SetDIFFetching(false);
  exporter.SetAllowCaptions(false);
  // A count of -1 exports no record at all, so EOD follows the DATA header directly.
  exporter.SetExportRecCount(-1);
  EXPECT_EQ(Export(exporter),
            QByteArray("TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,4\r\n\"\"\r\nTUPLES\r\n"
                       "0,0\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\nEOD\r\n"));
}

TEST_F(TextFormats, DifStopDuringTheCountClosesTheFileAndEndsTheRun) {
  exporter.SetExportType(etDIF);
  int ended = 0;
  exporter.OnEndExport = [&](TOutfeed4 *) { ++ended; };
  // The stop comes at the second record counted, before the tuple count is written. The file is
  // still closed with EOD, but the count and the DATA section are left out and OnEndExport is not
  // called.
  exporter.OnFetchedRecord = [](TOutfeed4 *s, int n) {
    if (n == 2)
      s->Abort();
  };
  EXPECT_EQ(Export(exporter),
            QByteArray("TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,4\r\n\"\"\r\nTUPLES\r\n"
                       "-1,0\r\nEOD\r\n"));
  EXPECT_EQ(ended, 0);
}

TEST_F(TextFormats, SylkDoublesSemicolonsAndEscapesLineBreaks) {
  exporter.SetExportType(etSYLK);
  exporter.SetExportRecCount(2);
  // Row Y1 holds the captions, so the first record is Y2. Semicolons are doubled and a line break
  // becomes the escape character, a blank and a colon, while quotes stay as they are. Numbers are
  // written as quoted text too.
  EXPECT_EQ(
      QString::fromUtf8(Export(exporter)),
      QStringLiteral("ID;PVASCIIEXPORT\r\n"
                     "C;X1;Y1;K\"Name\"\r\nC;X2;Y1;K\"Code\"\r\nC;X3;Y1;K\"Amount\"\r\n"
                     "C;X4;Y1;K\"Note\"\r\n"
                     "C;X1;Y2;K\"Smith;; John\"\r\nC;X2;Y2;K\"007\"\r\nC;X3;Y2;K\"1,000,000\"\r\n"
                     "C;X4;Y2;K\"He said \"hi\"\"\r\n"
                     "C;X1;Y3;K\"line1\x1b :line2\"\r\nC;X2;Y3;K\"\"\r\nC;X3;Y3;K\"5\"\r\n"
                     "C;X4;Y3;K\"\"\r\n"
                     "E\r\n"));
}

TEST_F(TextFormats, SylkWithoutCaptionsStartsAtRowOne) {
  exporter.SetExportType(etSYLK);
  exporter.SetAllowCaptions(false);
  exporter.SetExportRecCount(1);
  // Columns are numbered among the exported fields, so Code, the second field, becomes X1.
  exporter.SetExportedFields({QStringLiteral("Code")});
  EXPECT_EQ(Export(exporter), QByteArray("ID;PVASCIIEXPORT\r\nC;X1;Y1;K\"007\"\r\nE\r\n"));
}

TEST_F(TextFormats, SylkTakesUtf8InPlaceOfTheWideSets) {
  exporter.SetExportType(etSYLK);
  exporter.SetCharsetType(ectUTF8);
  const QByteArray utf8 = Export(exporter);
  for (TOutfeedCharsetType wide : {ectUTF16, ectUTF32}) {
    exporter.SetCharsetType(wide);
    EXPECT_EQ(Export(exporter), utf8) << int(wide);
    EXPECT_EQ(exporter.CharsetType(), wide); // the setting stays for the other formats
  }
  exporter.SetExportType(etCSV);
  // The charset is still UTF-32 from the last pass of the loop, and CSV does honour it. The length
  // 4 is needed because the mark ends in two zero bytes, at which a plain literal would be cut.
  EXPECT_TRUE(Export(exporter).startsWith(QByteArray("\xFF\xFE\x00\x00", 4)));
}

// DIF is written in the OEM code page whatever the setting says; a value
// that page cannot hold stops the run with its column and record.
TEST_F(TextFormats, DifIsWrittenInTheOemCodePageWhateverTheSetting) {
  MemoryDataSet oem;
  FillAwkward(oem, kOem);
  exporter.SetDataSet(&oem);
  exporter.SetExportType(etDIF);
  exporter.SetCharsetType(ectUTF8);
  const QByteArray bytes = Export(exporter);
  EXPECT_TRUE(bytes.contains("\"" + kOemBytes + "\"")) << bytes.toStdString();
  for (TOutfeedCharsetType other : {ectLocalANSI, ectUTF16, ectUTF32}) {
    exporter.SetCharsetType(other);
    EXPECT_EQ(Export(exporter), bytes) << int(other);
  }
  // Back to the fixture's dataset, whose third record holds the Greek name.
  exporter.SetDataSet(&ds);
  // Caught by hand rather than with EXPECT_THROW, because the message must name the column, the
  // record and the code page.
  try {
    Export(exporter);
    ADD_FAILURE() << "the Greek text was written";
  } catch (const EOutfeedError &e) {
    EXPECT_EQ(e.Message().toStdString(),
              "The value of column Name, record 3, holds a character that a DIF file, written in "
              "code page 437, cannot hold: export the data as CSV or XLSX.");
  }
}

// A CSV export of many rows writes them on a thread of their own while the
// next rows are read: every row arrives once and in order, a source lost in
// the middle keeps the rows read before it and raises its error, and a
// stream that stops taking bytes fails the run.
class ManyCsvRows : public ::testing::Test {
protected:
  static constexpr int kRows = 3000;
  void SetUp() override {
    ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
    ds.AddField(QStringLiteral("Text"), TOutfeedFieldType::ftWideString, 30);
    // Every third row, from row 0 on, holds a comma and quotes, so quoting and doubling are tested
    // throughout the run and not just once.
    for (int i = 0; i < kRows; ++i)
      ds.AppendRow(
          {i, i % 3 ? QStringLiteral("row %1").arg(i) : QStringLiteral("a,\"%1\"").arg(i)});
    exporter.SetDataSet(&ds);
    exporter.SetExportType(etCSV);
    exporter.SetCSVComma(u',');
    // Without thousands separators 1000 stays bare; as 1,000 it would be quoted and Row() would no
    // longer match.
    exporter.Formats()->SetIntegerFormat(QStringLiteral("0"));
  }
  // The line expected for row i: row 1 is 1,"row 1" and row 3 is 3,"a,""3""".
  static QByteArray Row(int i) {
    return i % 3 ? QStringLiteral("%1,\"row %1\"\r\n").arg(i).toUtf8()
                 : QStringLiteral("%1,\"a,\"\"%1\"\"\"\r\n").arg(i).toUtf8();
  }
  // The byte order mark, the captions and the first `count` rows: what a run that ended after that
  // many rows should have written, without a footer.
  static QByteArray Rows(int count) {
    QByteArray bytes("\xEF\xBB\xBF\"N\",\"Text\"\r\n");
    for (int i = 0; i < count; ++i)
      bytes += Row(i);
    return bytes;
  }
  MemoryDataSet ds;
  TOutfeed4ASCII exporter;
};

TEST_F(ManyCsvRows, WritesEveryRowOnceInOrder) {
  int exported = 0;
  exporter.OnExportedRecord = [&](TOutfeed4 *, int) { ++exported; };
  exporter.SetFooter({QStringLiteral("# end")});
  EXPECT_EQ(Export(exporter).toStdString(), (Rows(kRows) + "# end\r\n").toStdString());
  EXPECT_TRUE(exporter.WroteUtf8Rows());
  EXPECT_EQ(exported, kRows);
  // a stop ends the file after the rows counted as exported
  exported = 0;
  // The stop comes inside the call for the 1500th row, and that row is still written. Unlike the
  // DIF stop during the count, the footer follows.
  exporter.OnExportedRecord = [&](TOutfeed4 *sender, int) {
    if (++exported == 1500)
      sender->Abort();
  };
  EXPECT_EQ(Export(exporter).toStdString(), (Rows(1500) + "# end\r\n").toStdString());
}

TEST_F(ManyCsvRows, KeepsTheRowsReadBeforeALostSourceAndRaisesItsError) {
  // The error is raised on the move to row 2000, after rows 0 to 1999 were read, so exactly 2000
  // rows are expected.
  ds.FailAtRow(2000);
  // A stream of the test's own, since Export() would lose its stream when the exception passes
  // through.
  TMemoryStream stream;
  EXPECT_THROW(exporter.ExportToStream(&stream), ELostConnection);
  EXPECT_EQ(stream.Bytes().toStdString(), Rows(2000).toStdString());
}

TEST_F(ManyCsvRows, FailsWhenTheStreamStopsTakingBytes) {
  // a disk that fills up after some rows
  class FullStream : public TMemoryStream {
  public:
    // Refuses a whole buffer that would take the stream past 20000 bytes and reports 0 bytes
    // written, so the size can never pass that limit. The 3000 rows need more than this.
    qint64 Write(const void *buffer, qint64 count) override {
      return Size() + count > 20000 ? 0 : TMemoryStream::Write(buffer, count);
    }
  };
  FullStream stream;
  EXPECT_THROW(exporter.ExportToStream(&stream), EWriteError);
  EXPECT_LE(stream.Size(), 20000);
}

class FixedWidth : public ::testing::Test {
protected:
  void SetUp() override {
    ds.AddField(QStringLiteral("ID"), TOutfeedFieldType::ftInteger);
    ds.AddField(QStringLiteral("NAME"), TOutfeedFieldType::ftString, 20);
    ds.AppendRow({1, QStringLiteral("n1")});
    ds.AppendRow({12345, QStringLiteral("abcdefgh")});
    exporter.SetDataSet(&ds);
    exporter.SetCharsetType(ectLocalANSI);
  }
  MemoryDataSet ds;
  TOutfeed4ASCII exporter;
};

TEST_F(FixedWidth, PadsByAlignmentAndCutsLongValues) {
  // The ID is right-aligned and cut from 12,345 to "12,3"; NAME is left-aligned, padded or cut to
  // 6. One blank separates the columns.
  exporter.SetColumnsWidth({QStringLiteral("ID=4"), QStringLiteral("NAME=6")});
  exporter.SetTitle(QStringLiteral("T"));
  EXPECT_EQ(Export(exporter), QByteArray("T\r\n") + QByteArray(80, '-') +
                                  QByteArray("\r\n\r\n  ID NAME  \r\n   1 n1    \r\n"
                                             "12,3 abcdef\r\n"));
}

TEST_F(FixedWidth, CentresAndKeepsCaptionsWhenAsked) {
  exporter.SetColumnsWidth({QStringLiteral("ID=7"), QStringLiteral("NAME=3")});
  // "x" names no alignment, and NAME is then laid out to the left. In 7 places the centred 12,345
  // has one blank over, which goes to the right.
  exporter.SetColumnsAlign({QStringLiteral("ID=center"), QStringLiteral("NAME=x")});
  // The captions are then neither cut nor padded: NAME keeps its four letters above a column of
  // width 3.
  exporter.SetTrimCaptionsToDataLength(false);
  exporter.SetTXTSpacing(0);
  EXPECT_EQ(Export(exporter), QByteArray("IDNAME\r\n   1   n1 \r\n12,345 abc\r\n"));
}

TEST_F(FixedWidth, ComputesWidthsFromTheLongestText) {
  exporter.SetExportType(etCSV);
  exporter.SetExportType(etTXT);
  EXPECT_TRUE(exporter.AutoCalcColWidth());
  // The widths are 6, from "12,345", and 8, from "abcdefgh".
  EXPECT_EQ(Export(exporter), QByteArray("    ID NAME    \r\n     1 n1      \r\n"
                                         "12,345 abcdefgh\r\n"));
  exporter.SetExportType(etCSV);
  Export(exporter);
  EXPECT_FALSE(exporter.AutoCalcColWidth());
}

TEST(TextFormatsRead, LibreOfficeReadsBackTheSameGrid) {
  QTemporaryDir dir;
  // For each file, the type written, its name, the import filter LibreOffice is told to use (empty
  // lets it decide) and the charset asked of the exporter.
  const struct {
    TOutfeedASCIIType type;
    const char *name;
    QString filter;
    TOutfeedCharsetType charset;
  } files[] = {
      {etCSV, "grid.csv", QStringLiteral("CSV:44,34,76,1,,0,true,false"), ectUTF8},
      // DIF has no mark of its encoding: the reader is told the OEM code page
      {etDIF, "grid.dif", QStringLiteral("DIF:3"), ectUTF8},
      {etSYLK, "grid.slk", QString(), ectUTF8},
      // asked for UTF-16, both are still written in a form their readers take
      {etDIF, "wide.dif", QStringLiteral("DIF:3"), ectUTF16},
      {etSYLK, "wide.slk", QString(), ectUTF16},
  };
  for (const auto &f : files) {
    // The OEM code page holds no Greek.
    const QString name = f.type == etDIF ? kOem : kGreek;
    // A new dataset and exporter for each file, so no setting carries over from the one before.
    MemoryDataSet ds;
    FillAwkward(ds, name);
    TOutfeed4ASCII exporter;
    exporter.SetDataSet(&ds);
    exporter.SetCSVComma(u',');
    exporter.SetExportType(f.type);
    exporter.SetCharsetType(f.charset);
    exporter.SetFileName(dir.filePath(QString::fromLatin1(f.name)));
    exporter.Execute();
    std::vector<QStringList> grid;
    QString error;
    // ASSERT ends the test here on failure, so an empty grid is not compared after a failed read.
    ASSERT_TRUE(ReadWithLibreOffice(exporter.ExportedFileName(), f.filter, grid, error))
        << error.toStdString();
    for (QStringList &row : grid)
      for (QString &cell : row)
        cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(grid, AwkwardGrid(name)) << f.name;
  }
}

} // namespace
