/*
 * Exports a small prepared table and checks what was written by reading it back: as bytes, through
 * QImage, or through the office program. Each test builds its own report and has to prepare it
 * first, because ExportReport works on prepared pages and throws when there are none. Successful
 * exports go into a temporary folder that is removed when the test ends.
 */
#include "ReportTestSupport.h"

#include "platform/report/ReportExport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Two pages of a table with a cell holding the CSV separator.
void BuildTable(TReport &report) {
  TReportPage *page = report.AddPage();
  page->SetPaperSize(11); // A5
  // Three rows of height 300 need 900, but an A5 page is 794 high: two rows fit and the third
  // starts page 2.
  auto *data = AddBand(page, bkMasterData, 0, 300);
  data->SetRowCount(3);
  AddMemo(data, QStringLiteral("row [Line#]"), 0, 0, 100, 20);
  AddMemo(data, QStringLiteral("a;b \"c\""), 200, 0, 100, 20)->SetColor(Qt::yellow);
}

QByteArray Read(const QString &file) {
  QFile f(file);
  // ASSERT macros cannot be used in a function that returns a value, so a failed open is recorded
  // and the test goes on with empty bytes.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  return f.readAll();
}

} // namespace

TEST(ReportExport, TextFormatsWriteRowsInOrder) {
  TReport report;
  BuildTable(report);
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_EQ(report.PreparedPageCount(), 2);
  QTemporaryDir dir;
  ExportReport(report, reCsv, dir.filePath(QStringLiteral("t.csv")));
  // Only the field holding the separator and quotes is quoted, with its inner quotes doubled. CSV
  // ignores the page break; the text export below marks it with a form feed before row 3.
  EXPECT_EQ(
      Read(dir.filePath(QStringLiteral("t.csv"))),
      QByteArray("row 1;\"a;b \"\"c\"\"\"\nrow 2;\"a;b \"\"c\"\"\"\nrow 3;\"a;b \"\"c\"\"\"\n"));
  ExportReport(report, reText, dir.filePath(QStringLiteral("t.txt")));
  EXPECT_EQ(Read(dir.filePath(QStringLiteral("t.txt"))),
            QByteArray("row 1 a;b \"c\"\nrow 2 a;b \"c\"\n\frow 3 a;b \"c\"\n"));
  ExportReport(report, reHtml, dir.filePath(QStringLiteral("t.html")));
  const QByteArray html = Read(dir.filePath(QStringLiteral("t.html")));
  EXPECT_EQ(html.count("class=\"page\""), 2);
  EXPECT_TRUE(html.contains("a;b &quot;c&quot;"));
  EXPECT_TRUE(html.contains("background:#ffff00"));
}

TEST(ReportExport, ImagesAreOneFilePerPage) {
  TReport report;
  BuildTable(report);
  ASSERT_TRUE(report.PrepareReport());
  QTemporaryDir dir;
  for (auto [kind, ext] :
       {std::pair{rePng, "png"}, {reJpeg, "jpg"}, {reBmp, "bmp"}, {reTiff, "tif"}}) {
    const QStringList files =
        ExportReport(report, kind, dir.filePath(QStringLiteral("p.%1").arg(QLatin1String(ext))));
    ASSERT_EQ(files.size(), 2) << ext;
    EXPECT_TRUE(files[1].endsWith(QStringLiteral("p_2.%1").arg(QLatin1String(ext))));
    const QImage image(files[0]);
    ASSERT_FALSE(image.isNull()) << ext;
    // A5 at 96 pixels per inch; the yellow cell is where the engine put it.
    EXPECT_EQ(image.size(), QSize(559, 794));
    // The page margin, 38 pixels, plus the middle of the cell: 200 + 100 / 2 across and 20 / 2
    // down. JPEG is lossy, so the colour is held to limits.
    const QColor cell = image.pixelColor(38 + 250, 38 + 10);
    EXPECT_GT(cell.red(), 200);
    EXPECT_LT(cell.blue(), 80) << ext;
  }
}

TEST(ReportExport, OdtIsReadByTheOfficeSuite) {
  TReport report;
  BuildTable(report);
  ASSERT_TRUE(report.PrepareReport());
  QTemporaryDir dir;
  const QString odt = dir.filePath(QStringLiteral("t.odt"));
  ExportReport(report, reOdt, odt);
  // The file is a zip package with the text in content.xml.
  const QByteArray bytes = Read(odt);
  ASSERT_TRUE(bytes.startsWith("PK"));
  // A profile of its own keeps this run apart from the user's office settings.
  const QString text = RunTool(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
       QStringLiteral("--headless"), QStringLiteral("--cat"), odt});
  EXPECT_TRUE(text.contains(QStringLiteral("row 3\ta;b \"c\""))) << text.toStdString();
}

TEST(ReportExport, AnUnwritableTargetIsAnError) {
  TReport report;
  BuildTable(report);
  EXPECT_THROW(ExportReport(report, reCsv, QStringLiteral("/tmp/x.csv")),
               EReportError); // nothing prepared
  ASSERT_TRUE(report.PrepareReport());
  for (TReportExportKind kind : {rePdf, reHtml, reCsv, rePng, reOdt})
    EXPECT_THROW(ExportReport(report, kind, QStringLiteral("/nonexistent-folder/x.out")),
                 EReportError);
}
