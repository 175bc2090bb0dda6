// Diagram printing to PDF, read back with the poppler tools: sheets
// counted, footers and headers read; ranges, empty sheets, fitting onto a
// number of sheets, printing the selection, and the errors.

#include "designer/window/vDBDPrint.h"

#include "tests/designer/DiagramFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString RunTool(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000))
    return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString &file) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(RunTool(QStringLiteral("pdfinfo"), {file}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfPageText(const QString &file, int page) {
  return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page),
                                           QStringLiteral("-l"), QString::number(page),
                                           QStringLiteral("-layout"), file, QStringLiteral("-")})
      .simplified();
}

class DiagramPrintTest : public DiagramTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    // Far apart: the sheets between them are empty.
    a = AddBox(TRect(20, 20, 220, 120));
    b = AddBox(TRect(1500, 2000, 1700, 2100));
  }
  QString Pdf(const QString &name) {
    const QString file = dir.filePath(name);
    printer.setOutputFileName(file);
    return file;
  }
  QTemporaryDir dir;
  QPrinter printer{QPrinter::HighResolution};
  TvDBDRectObject *a = nullptr;
  TvDBDRectObject *b = nullptr;
};

} // namespace

TEST(DiagramPrintText, MacrosAreReplacedEverywhere) {
  const QDateTime now(QDate(2026, 12, 28), QTime(21, 5, 7));
  EXPECT_EQ(FormatColontitul(QStringLiteral("#PAGE/#PAGE of #PCOUNT"), 2, 6, now),
            QStringLiteral("2/2 of 6"));
  EXPECT_EQ(FormatColontitul(QStringLiteral("Page #PAGE of #PCOUNT"), 1, 1, now),
            QStringLiteral("Page 1 of 1"));
  EXPECT_EQ(FormatColontitul(QStringLiteral("#DATE #TIME"), 1, 1, now),
            QLocale().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                QLocale().toString(now.time(), QLocale::LongFormat));
}

TEST_F(DiagramPrintTest, SheetsFootersAndRanges) {
  TvDBDPrintOptions options;
  TvDBDPrintJob job(page);
  ASSERT_TRUE(job.CalcPrintParams(options, printer, true));
  const int count = job.PageCount();
  ASSERT_GE(job.PagesHorz(), 2);
  ASSERT_GE(job.PagesVert(), 2);
  const QString all = Pdf(QStringLiteral("all.pdf"));
  EXPECT_EQ(PrintPages({page}, options, printer), QString());
  EXPECT_EQ(PdfPages(all), count);
  EXPECT_TRUE(PdfPageText(all, 2).contains(QStringLiteral("Page 2 of %1").arg(count)));
  // The first sheet shows box a near its top left corner, inside the frame.
  RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                   QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("50"),
                                   QStringLiteral("-png"), all, dir.filePath(QStringLiteral("sheet"))});
  const QImage sheet(dir.filePath(QStringLiteral("sheet-1.png")));
  ASSERT_FALSE(sheet.isNull());
  // A4 at 50 dpi: 10 mm margins are about 20 pixels; box a is 200 x 100
  // screen pixels from (20, 20), about 104 x 52 sheet pixels.
  auto dark = [&](int x, int y) { return qGray(sheet.pixel(x, y)) < 128; };
  int inBox = 0;
  for (int x = 28; x < 28 + 104; ++x)
    inBox += dark(x, 30) || dark(x, 31);
  EXPECT_GT(inBox, 60); // the box's top edge
  int blank = 0;
  for (int x = 200; x < 380; ++x)
    blank += dark(x, 200);
  EXPECT_EQ(blank, 0); // nothing where no box is

  // From sheet 2 to the last.
  options.PrintAllPages = false;
  options.PageFrom = 2;
  options.PageTo = 0;
  const QString fromTwo = Pdf(QStringLiteral("from2.pdf"));
  EXPECT_EQ(PrintPages({page}, options, printer), QString());
  EXPECT_EQ(PdfPages(fromTwo), count - 1);
  EXPECT_TRUE(PdfPageText(fromTwo, 1).contains(QStringLiteral("Page 2 of %1").arg(count)));

  // Empty sheets left out but counted; a header with its macros.
  options = TvDBDPrintOptions();
  options.SkipEmptyPages = true;
  options.TopColText = QStringLiteral("Sheet #PAGE of #PCOUNT, again #PAGE");
  const QString skipped = Pdf(QStringLiteral("skipped.pdf"));
  EXPECT_EQ(PrintPages({page}, options, printer), QString());
  const int printed = PdfPages(skipped);
  EXPECT_GE(printed, 2);
  EXPECT_LT(printed, count);
  EXPECT_TRUE(PdfPageText(skipped, 1).contains(QStringLiteral("Page 1 of %1").arg(count)));
  const QString last = PdfPageText(skipped, printed);
  EXPECT_TRUE(last.contains(QStringLiteral("Page %1 of %1").arg(count))) << last.toStdString();
  EXPECT_TRUE(last.contains(QStringLiteral("Sheet %1 of %1, again %1").arg(count)))
      << last.toStdString();

  // Two pages of a model in one document.
  TvDBDCustomModelPage *second = model.Add();
  TvDBDRectObject *c = TvDBDFloatObject::Create<TvDBDRectObject>(second, nullptr);
  c->SetVisible(true);
  const QString both = Pdf(QStringLiteral("both.pdf"));
  EXPECT_EQ(PrintPages({page, second}, TvDBDPrintOptions(), printer), QString());
  EXPECT_EQ(PdfPages(both), count + 1);
}

TEST_F(DiagramPrintTest, FittingOntoSheetsAndTheSelection) {
  TvDBDPrintOptions options;
  options.PageArrange = true;
  options.PagesHorz = 2;
  options.PagesVert = 1;
  TvDBDPrintJob job(page);
  ASSERT_TRUE(job.CalcPrintParams(options, printer, true));
  EXPECT_LE(job.PagesHorz(), 2);
  EXPECT_EQ(job.PagesVert(), 1);
  EXPECT_LT(job.PrintZoom(), 100);
  // One zoom step more would need more sheets.
  options.PagesHorz = 0; // read as 1
  options.PagesVert = 0;
  ASSERT_TRUE(job.CalcPrintParams(options, printer, true));
  EXPECT_EQ(job.PageCount(), 1);
  EXPECT_GT(job.PrintZoom(), 0);

  // The selection with the connector between two selected boxes, not the
  // one to the unselected box.
  TvDBDRectObject *c = AddBox(TRect(400, 20, 500, 120));
  TvDBDConnector *ab = Connect(a, c);
  TvDBDConnector *bc = Connect(b, c);
  a->SetSelected(true);
  c->SetSelected(true);
  options = TvDBDPrintOptions();
  options.PrintSelected = true;
  ASSERT_TRUE(job.CalcPrintParams(options, printer, true));
  EXPECT_TRUE(job.PrintObjects().contains(ab));
  EXPECT_FALSE(job.PrintObjects().contains(bc));
  EXPECT_FALSE(job.PrintObjects().contains(b));
  EXPECT_EQ(job.PageCount(), 1);
  // The preview picture of that sheet.
  QPicture picture;
  EXPECT_TRUE(job.PrintPageTo(0, 0, picture));
  EXPECT_GT(picture.boundingRect().width(), 700);
}

TEST_F(DiagramPrintTest, Errors) {
  TvDBDPrintOptions options;
  options.LeftMargin = 150;
  options.RightMargin = 150;
  TvDBDPrintJob job(page);
  EXPECT_THROW(job.CalcPrintParams(options, printer, true), EvDBDError);
  printer.setOutputFileName(QStringLiteral("/nonexistent-folder/for/sure/d.pdf"));
  EXPECT_FALSE(PrintPages({page}, TvDBDPrintOptions(), printer).isEmpty());
  // A page without objects prints nothing.
  TvDBDCustomModelPage *empty = model.Add();
  Pdf(QStringLiteral("empty.pdf"));
  EXPECT_EQ(PrintPages({empty}, TvDBDPrintOptions(), printer),
            QStringLiteral("There are no objects to print!"));
  EXPECT_FALSE(TvDBDPrintJob(empty).CalcPrintParams(TvDBDPrintOptions(), printer, true));
}
