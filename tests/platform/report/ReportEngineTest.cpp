/*
 * Runs the report engine over small reports built in code and checks the prepared pages, often
 * also the PDF exported from them. A test adds bands and memos to a page, links data sets by their
 * user names and calls PrepareReport, which returns false and fills Error() when it fails;
 * ExportToPdf then writes the pages already prepared and throws if it can't. Most layout checks
 * read the prepared objects, whose rectangles are in pixels at 96 to the inch, while order and
 * completeness of text are checked in the PDF. Memory-backed data sets and components stand in for
 * a database.
 */
#include "ReportTestSupport.h"

#include "platform/report/Report.h"
#include "tests/support/MemoryDataSet.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// A list report: title, page header and footer, a master data band over a
// user data set of numbered rows, and a summary.
struct ListReport {
  TReport report;
  TUserDataSet rows;
  // Read at each end check, so a test may change it before a run or between two runs; 250 rows
  // fill more than two pages.
  int count = 250;
  // Counts from 0, while both fields print current + 1: the first record gives N = 1 and "row 1".
  int current = 0;
  TReportPage *page = nullptr;

  // The callbacks capture this and the report keeps the address of rows, so a ListReport must stay
  // where it was built and not be copied.
  ListReport() {
    rows.SetUserName(QStringLiteral("Rows"));
    rows.OnFirst = [this] { current = 0; };
    rows.OnNext = [this] { ++current; };
    rows.OnCheckEOF = [this] { return current >= count; };
    rows.OnGetValue = [this](const QString &field) -> QVariant {
      return field == QLatin1String("N") ? QVariant(current + 1)
                                         : QVariant(QStringLiteral("row %1").arg(current + 1));
    };
    report.AddDataSet(&rows);
    page = report.AddPage();
    AddMemo(AddBand(page, bkReportTitle, 0, 30), QStringLiteral("List of rows"), 0, 0, 300, 30);
    AddMemo(AddBand(page, bkPageHeader, 40, 20), QStringLiteral("Header"), 0, 0, 300, 20);
    auto *data = AddBand(page, bkMasterData, 80, 18);
    // The band finds its data by this name, which must match the user name given to rows above;
    // the expressions in the memo use it too.
    data->SetDataSetName(QStringLiteral("Rows"));
    AddMemo(data, QStringLiteral("[Rows.\"Name\"] is number [Rows.\"N\"]"), 0, 0, 400, 18);
    AddMemo(AddBand(page, bkReportSummary, 120, 20), QStringLiteral("End of list"), 0, 0, 300, 20);
    // The total is known only when the run is over, so a page prepared early must still end up
    // with the final number.
    AddMemo(AddBand(page, bkPageFooter, 160, 20), QStringLiteral("page [page#] from [totalpages]"),
            400, 0, 300, 20);
  }
};

// The default name is the same each time, so a second export into the same folder replaces the
// first.
QString PdfOf(TReport &report, const QTemporaryDir &dir,
              const QString &name = QStringLiteral("r.pdf")) {
  const QString file = dir.filePath(name);
  report.ExportToPdf(file);
  return file;
}

} // namespace

TEST(ReportEngine, PreparedPagesMatchThePdfAndKeepTheRowOrder) {
  ListReport r;
  ASSERT_TRUE(r.report.PrepareReport()) << r.report.Error().toStdString();
  const int pages = r.report.PreparedPageCount();
  ASSERT_GT(pages, 2);
  QTemporaryDir dir;
  const QString pdf = PdfOf(r.report, dir);
  EXPECT_EQ(PdfPageCount(pdf), pages);

  const QString text = PdfText(pdf);
  int last = -1;
  for (int i = 1; i <= 250; ++i) {
    // Both %1 take the same number. The line break keeps row 1 from matching a longer number; with
    // three digits the cut to 20 leaves "row 100 is number 10", still unique through its first
    // number.
    const int at = text.indexOf(QStringLiteral("row %1 is number %1\n").arg(i).left(20));
    // Each row must be found after the one before it, so a lost row (position -1) and a swapped
    // pair both fail here.
    ASSERT_GT(at, last) << "row " << i;
    last = at;
  }
  EXPECT_EQ(text.count(QStringLiteral("List of rows")), 1);
  EXPECT_GT(text.indexOf(QStringLiteral("End of list")), last);
  for (int p = 1; p <= pages; ++p) {
    const QString pageText = PdfText(pdf, p);
    EXPECT_TRUE(pageText.contains(QStringLiteral("page %1 from %2").arg(p).arg(pages))) << p;
    EXPECT_TRUE(pageText.contains(QStringLiteral("Header")));
  }
}

TEST(ReportEngine, ADataSetAtItsEndPrintsNoDataBand) {
  ListReport r;
  // The end check is true at once. The title and the summary still make one page, but the header
  // band that belongs to the data must stay out together with its rows.
  r.count = 0;
  auto *header = AddBand(r.page, bkHeader, 70, 20);
  AddMemo(header, QStringLiteral("Column"), 0, 0, 100, 20);
  ASSERT_TRUE(r.report.PrepareReport());
  ASSERT_EQ(r.report.PreparedPageCount(), 1);
  for (const TPreparedObject &o : r.report.PreparedPages()[0].Objects) {
    EXPECT_FALSE(o.Text.contains(QStringLiteral("is number")));
    EXPECT_NE(o.Text, QStringLiteral("Column"));
  }
}

TEST(ReportEngine, ARangeByCountEndsTheWalk) {
  ListReport r;
  // The data set could give 250 rows; the count stops the walk after 3 before its own end check
  // does.
  r.rows.SetRangeEnd(TReportDataSet::reCount);
  r.rows.SetRangeEndCount(3);
  ASSERT_TRUE(r.report.PrepareReport());
  int rows = 0;
  for (const TPreparedObject &o : r.report.PreparedPages()[0].Objects)
    rows += o.Text.contains(QStringLiteral("is number"));
  EXPECT_EQ(rows, 3);
}

TEST(ReportEngine, AStretchingRichBandSplitsWithoutLosingALine) {
  TReport report;
  TReportPage *page = report.AddPage();
  auto *band = AddBand(page, bkMasterData, 0, 20);
  // With no data set, the row count says how often the band prints: here one record, whose height
  // comes from the text alone.
  band->SetRowCount(1);
  band->SetStretched(true);
  band->SetAllowSplit(true);
  auto *rich = new TReportRichView(band);
  rich->CreateUniqueName();
  rich->SetBounds(0, 0, 600, 20);
  rich->SetStretched(true);
  QStringList lines;
  for (int i = 1; i <= 300; ++i)
    lines << QStringLiteral("<p>line %1 of the text</p>").arg(i);
  rich->SetRichText(lines.join(QString()));
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_GT(report.PreparedPageCount(), 2);
  QTemporaryDir dir;
  const QString pdf = PdfOf(report, dir);
  EXPECT_EQ(PdfPageCount(pdf), report.PreparedPageCount());
  const QString text = PdfText(pdf);
  int last = -1;
  for (int i = 1; i <= 300; ++i) {
    const QString line = QStringLiteral("line %1 of the text").arg(i);
    EXPECT_EQ(text.count(line + QLatin1Char('\n')) + text.count(line + QLatin1Char(' ')), 1) << i;
    const int at = text.indexOf(line);
    EXPECT_GT(at, last) << i;
    last = at;
  }
}

TEST(ReportEngine, AMemoTallerThanAPageGoesOnOnTheNextPages) {
  // Lines broken at line ends, a paragraph wrapped by the memo's width, and
  // two memos side by side in fonts of other heights, so that a cut for one
  // crosses a line of the other; a band that may not split, and a band that
  // does not stretch, as tall as its memo's text.
  struct Case {
    const char *name;
    bool wrapped;
    bool sideBySide;
    bool allowSplit = true;
    bool stretched = true;
  };
  const Case cases[] = {{"line ends", false, false},
                        {"wrapped paragraph", true, false},
                        {"two memos, two fonts", false, true},
                        {"a band that may not split", false, false, false},
                        {"a band that does not stretch", false, false, true, false},
                        {"neither splits nor stretches", false, false, false, false}};
  QImage device(1, 1, QImage::Format_ARGB32);
  // 96 dots an inch is 96 / 0.0254 = 3779.5 dots a metre, rounded to 3780. The fonts are measured
  // on this image, so the result does not depend on the screen.
  device.setDotsPerMeterX(qRound(96 / 0.0254));
  device.setDotsPerMeterY(qRound(96 / 0.0254));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TReport report;
    TReportPage *page = report.AddPage();
    // The footer takes room at the bottom of each page, so the pieces of the memo must stop above
    // it.
    AddMemo(AddBand(page, bkPageFooter, 200, 20), QStringLiteral("page [page#]"), 0, 0, 200, 20);
    auto *band = AddBand(page, bkMasterData, 0, 20);
    band->SetRowCount(1);
    band->SetStretched(c.stretched);
    band->SetAllowSplit(c.allowSplit);
    QStringList words;
    for (int i = 1; i <= 400; ++i)
      words << QStringLiteral("word%1").arg(i);
    auto *memo =
        AddMemo(band, words.join(c.wrapped ? QLatin1Char(' ') : QLatin1Char('\n')), 0, 0, 300, 20);
    memo->SetStretched(c.stretched);
    memo->SetWordWrap(c.wrapped);
    memo->SetFrameTyp(TReportView::ftLeft | TReportView::ftRight | TReportView::ftTop |
                      TReportView::ftBottom);
    if (!c.stretched) {
      // the memo and its band exactly as tall as the text
      const QFontMetricsF fm(memo->Font(), &device);
      // The text box is 4 pixels narrower than the memo, hence 296 for a width of 300, and 2
      // pixels lower, hence the + 2. The check of each piece below uses the same two allowances.
      const double need = fm.boundingRect(QRectF(0, 0, 296, 1e7), 0, memo->Text()).height() + 2;
      memo->SetHeight(need);
      band->SetHeight(need);
    }
    // a band after it starts below its last line
    auto *after = AddBand(page, bkReportSummary, 100, 20);
    AddMemo(after, QStringLiteral("after the memo"), 0, 0, 200, 20);
    TReportMemoView *other = nullptr;
    if (c.sideBySide) {
      QStringList others;
      for (int i = 1; i <= 150; ++i)
        others << QStringLiteral("other%1").arg(i);
      other = AddMemo(band, others.join(QLatin1Char('\n')), 350, 0, 300, 20);
      other->SetStretched(true);
      QFont big = other->Font();
      big.setPixelSize(23);
      other->SetFont(big);
    }
    ASSERT_TRUE(report.PrepareReport()) << report.Error().toStdString();
    const int pages = report.PreparedPageCount();
    ASSERT_GT(pages, 1);

    // Every piece holds whole lines only: its lines fit its text box,
    // measured as the engine measures, at 96 pixels an inch.
    QList<int> frames;
    // Starting at -1, afterTop makes the last check of the loop fail if the summary was not
    // printed at all.
    double lastBottom = 0, afterTop = -1;
    for (const TPreparedPage &p : report.PreparedPages())
      for (const TPreparedObject &o : p.Objects) {
        // Only pieces on the last page count, since a piece on an earlier page says nothing about
        // where the summary may begin.
        if (o.Text.startsWith(QLatin1String("word")) && &p == &report.PreparedPages().last())
          lastBottom = std::max(lastBottom, o.Rect.bottom());
        if (o.Text == QLatin1String("after the memo")) {
          EXPECT_EQ(&p, &report.PreparedPages().last());
          afterTop = o.Rect.top();
        }
        if (!o.Text.startsWith(QLatin1String("word")) && !o.Text.startsWith(QLatin1String("other")))
          continue;
        // Collects one entry for each piece of the first memo, in page order; the second memo is
        // measured but its frames are not compared.
        if (o.Text.startsWith(QLatin1String("word")))
          frames << o.FrameTyp;
        const QFontMetricsF fm(o.Font, &device);
        const QRectF need = fm.boundingRect(QRectF(0, 0, o.Rect.width() - 4, 1e7),
                                            o.WordWrap ? int(Qt::TextWordWrap) : 0, o.Text);
        // A cut through a line would leave a piece whose text needs more height than its box has;
        // 0.01 absorbs rounding.
        EXPECT_LE(need.height(), o.Rect.height() - 2 + 0.01) << o.Text.left(30).toStdString();
        EXPECT_LE(o.Rect.bottom(), p.SizePixels().height());
      }
    // One piece a page; the frame closes only at the memo's real top and
    // bottom.
    ASSERT_EQ(frames.size(), pages);
    for (int i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(bool(frames[i] & TReportView::ftTop), i == 0) << i;
      // For three pieces, the first has the top line, the last the bottom line and the middle one
      // neither, so the frame looks like one memo cut by the page ends.
      EXPECT_EQ(bool(frames[i] & TReportView::ftBottom), i == frames.size() - 1) << i;
      EXPECT_TRUE(frames[i] & TReportView::ftLeft);
    }

    QTemporaryDir dir;
    const QString pdf = PdfOf(report, dir);
    EXPECT_EQ(PdfPageCount(pdf), pages);
    // words of all pages, whatever blanks and page breaks lie between them
    const QStringList got =
        PdfText(pdf).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    auto inOrderOnce = [&](const QString &prefix, int count) {
      int last = -1;
      for (int i = 1; i <= count; ++i) {
        const QString word = prefix + QString::number(i);
        // Compares whole list entries, so "word1" is not counted in "word10"; 1 excludes both a
        // lost word and one repeated at a page break.
        EXPECT_EQ(got.count(word), 1) << word.toStdString();
        const int at = got.indexOf(word);
        EXPECT_GT(at, last) << word.toStdString();
        // A missing word gives -1; the maximum keeps the last good position, so the words after it
        // are still checked properly.
        last = std::max(last, at);
      }
    };
    inOrderOnce(QStringLiteral("word"), 400);
    if (other)
      inOrderOnce(QStringLiteral("other"), 150);
    EXPECT_TRUE(PdfText(pdf, pages).contains(QStringLiteral("page %1").arg(pages)));
    // The summary may begin up to 2 pixels above the bottom of the last piece, the part of its
    // height that is not text box: with a bottom at 500, from 497.99 on.
    EXPECT_GE(afterTop, lastBottom - 2 - 0.01);
  }
}

TEST(ReportEngine, AppendedReportsKeepTheirPageOrder) {
  ListReport r;
  r.count = 10;
  ASSERT_TRUE(r.report.PrepareReport());
  r.count = 5;
  // False keeps the pages already there and adds this run's after them. Five rows alone would fit
  // on the first page, so a count of 2 shows that an appended run begins a page of its own.
  ASSERT_TRUE(r.report.PrepareReport(false));
  ASSERT_EQ(r.report.PreparedPageCount(), 2);
  QTemporaryDir dir;
  const QString pdf = PdfOf(r.report, dir);
  EXPECT_TRUE(PdfText(pdf, 1).contains(QStringLiteral("row 10 is")));
  // Row 6 exists in the first run but not in the second, so its absence shows that page 2 holds
  // the shorter list.
  EXPECT_FALSE(PdfText(pdf, 2).contains(QStringLiteral("row 6 is")));
  EXPECT_TRUE(PdfText(pdf, 2).contains(QStringLiteral("row 5 is")));
  // A new run without appending starts again from the first page.
  ASSERT_TRUE(r.report.PrepareReport());
  EXPECT_EQ(r.report.PreparedPageCount(), 1);
}

TEST(ReportEngine, PaperCodesGiveTheirPageSizes) {
  struct Case {
    int code;
    bool landscape;
    const char *points;
  } cases[] = {{9, false, "595 x 842"}, {1, false, "612 x 792"}, {9, true, "842 x 595"}};
  QTemporaryDir dir;
  for (const Case &c : cases) {
    TReport report;
    TReportPage *page = report.AddPage();
    // Set before the paper size, so choosing the paper afterwards must keep the orientation and
    // swap the sides.
    page->SetLandscape(c.landscape);
    page->SetPaperSize(c.code);
    AddMemo(AddBand(page, bkReportTitle, 0, 20), QStringLiteral("x"), 0, 0, 50, 20);
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(PdfPageSize(PdfOf(report, dir)), QLatin1String(c.points)) << c.code;
  }
}

TEST(ReportEngine, ValuesFormatsAndHighlight) {
  TReport report;
  // The value itself holds brackets: it must be printed as it is and not be evaluated a second
  // time.
  report.SetVariable(QStringLiteral("Caption"), QStringLiteral("it's [not] evaluated"));
  // Asked for names the report does not know. Leaving the value untouched makes the name print as
  // nothing, which is why [UNKNOWN] leaves just the blank before the full stop.
  report.OnGetValue = [](const QString &name, QVariant &value) {
    if (name == QLatin1String("WHEN"))
      value = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
  };
  TReportPage *page = report.AddPage();
  auto *band = AddBand(page, bkMasterData, 0, 20);
  band->SetRowCount(4);
  auto *memo =
      AddMemo(band, QStringLiteral("[Caption] on [WHEN] #[Line#] [UNKNOWN]."), 0, 0, 500, 20);
  // The date format applies to the value of WHEN; the text and the line number in the same memo
  // come out unchanged.
  memo->SetFormatKind(TReportMemoView::fkDateTime);
  memo->SetFormatStr(QStringLiteral("dd mmmm yyyy"));
  memo->SetHighlightColor(Qt::yellow);
  memo->SetHighlightCondition(QStringLiteral("<Line#> MOD 2 = 0"));
  auto *raw = AddMemo(band, QStringLiteral("[Caption]"), 0, 0, 500, 20);
  raw->SetAllowExpressions(false);
  ASSERT_TRUE(report.PrepareReport());
  const QList<TPreparedObject> &objects = report.PreparedPages()[0].Objects;
  // Four rows of two memos each. The even indexes are the first memo, so row 2 is objects[2] and
  // row 4 is objects[6], the two rows that the condition highlights.
  ASSERT_EQ(objects.size(), 8);
  EXPECT_EQ(objects[0].Text, QStringLiteral("it's [not] evaluated on 05 March 2024 #1 ."));
  EXPECT_EQ(objects[1].Text, QStringLiteral("[Caption]"));
  EXPECT_FALSE(objects[0].Fill.isValid());
  EXPECT_EQ(objects[2].Fill, QColor(Qt::yellow));
  EXPECT_FALSE(objects[4].Fill.isValid());
  EXPECT_EQ(objects[6].Fill, QColor(Qt::yellow));
}

TEST(ReportEngine, AFailedRunKeepsThePagesOfTheRunBefore) {
  ListReport r;
  r.count = 5;
  ASSERT_TRUE(r.report.PrepareReport());
  ASSERT_EQ(r.report.PreparedPageCount(), 1);
  // Index 2 is the master data band, third after the title and the page header in ListReport; a
  // band put before it there would change what this line breaks.
  r.page->Bands()[2]->SetDataSetName(QStringLiteral("Missing"));
  EXPECT_FALSE(r.report.PrepareReport());
  EXPECT_TRUE(r.report.Error().contains(QStringLiteral("Missing")));
  EXPECT_EQ(r.report.PreparedPageCount(), 1);
}

TEST(ReportEngine, StoppingEndsThePreparation) {
  ListReport r;
  // The list needs more than two pages, so stopping at the second one ends the run early. The run
  // counts as not done and returns false, yet the two pages made so far can still be used.
  r.report.OnProgress = [&](int page) {
    if (page == 2)
      r.report.Terminate();
  };
  EXPECT_FALSE(r.report.PrepareReport());
  EXPECT_TRUE(r.report.Terminated());
  EXPECT_EQ(r.report.PreparedPageCount(), 2);
}

TEST(ReportEngine, AnUnwritablePdfPathIsAnError) {
  ListReport r;
  r.count = 2;
  ASSERT_TRUE(r.report.PrepareReport());
  // Export reports its failure by an exception, unlike PrepareReport, and the prepared page stays
  // available for another try.
  EXPECT_THROW(r.report.ExportToPdf(QStringLiteral("/nonexistent-folder/x.pdf")), EReportError);
  EXPECT_EQ(r.report.PreparedPageCount(), 1);
}

TEST(ReportEngine, ADataSetOfTheDataLayerFeedsADataBand) {
  tessaly::test::MemoryDataSet data;
  data.AddColumn(QStringLiteral("id"), ftInteger);
  data.AddColumn(QStringLiteral("name"), ftString, 20);
  data.AddRow({1, QStringLiteral("one")});
  data.AddRow({2, QStringLiteral("two")});
  data.AddRow({3, QStringLiteral("three")});
  // Wraps a data set of the data layer and gives it the user name by which the band and the
  // expressions refer to it. It is given the address of data, which therefore has to outlive its
  // use.
  TDBReportDataSet link;
  link.SetUserName(QStringLiteral("Query"));
  link.SetDataSet(&data);
  TReport report;
  report.AddDataSet(&link);
  TReportPage *page = report.AddPage();
  auto *band = AddBand(page, bkMasterData, 0, 20);
  band->SetDataSetName(QStringLiteral("Query"));
  AddMemo(band, QStringLiteral("[Query.\"id\"]=[Query.\"name\"]"), 0, 0, 300, 20);
  ASSERT_TRUE(report.PrepareReport()) << report.Error().toStdString();
  QStringList texts;
  for (const TPreparedObject &o : report.PreparedPages()[0].Objects)
    texts << o.Text;
  EXPECT_EQ(texts, (QStringList{"1=one", "2=two", "3=three"}));
  EXPECT_EQ(link.FieldNames(), (QStringList{"id", "name"}));
  // Unlinked, the run fails with the reason and keeps nothing half made.
  link.SetDataSet(nullptr);
  EXPECT_FALSE(report.PrepareReport());
  EXPECT_TRUE(report.Error().contains(QStringLiteral("Query")));
  // This one page is left from the successful run above; the failed run neither removed nor added
  // to it.
  EXPECT_EQ(report.PreparedPageCount(), 1);
}

TEST(ReportEngine, DataBandsFillTheColumnsOfAPage) {
  ListReport r;
  r.count = 120;
  r.page->SetColumns(2);
  r.page->SetColumnGap(10);
  ASSERT_TRUE(r.report.PrepareReport());
  const int pages = r.report.PreparedPageCount();
  ASSERT_GE(pages, 2);
  // The rows of a page run down the left column, then the right one; the
  // summary comes below the longest column.
  const double margin = 10 * ReportPixelsPerMm;
  // The step from one column's left edge to the next: 210 mm of paper less 20 of margins and 10 of
  // gap leaves 90 for each column, and with the gap added that is 100 mm.
  const double column = ((210 - 20 - 10) / 2.0 + 10) * ReportPixelsPerMm;
  QList<double> lefts, tops;
  double summaryTop = 0, lastRowBottom = 0;
  for (const TPreparedObject &o : r.report.PreparedPages()[0].Objects)
    if (o.Text.contains(QStringLiteral("is number"))) {
      lefts << o.Rect.left();
      tops << o.Rect.top();
    }
  ASSERT_GT(lefts.size(), 4);
  // The memo sits at 0 in its band, so its left edge equals that of its column, and the number of
  // rows at the margin is the length of the left column.
  const int perColumn = lefts.count(margin);
  EXPECT_EQ(lefts.count(margin + column), lefts.size() - perColumn);
  EXPECT_GT(perColumn, 1);
  // Rows are listed in printing order, so this index is the first row of the right column, which
  // must start level with the first row of the left one.
  EXPECT_DOUBLE_EQ(tops[perColumn], tops[0]);
  for (const TPreparedObject &o : r.report.PreparedPages().last().Objects) {
    if (o.Text.contains(QStringLiteral("is number")))
      lastRowBottom = std::max(lastRowBottom, o.Rect.bottom());
    if (o.Text == QLatin1String("End of list"))
      summaryTop = o.Rect.top();
  }
  EXPECT_GE(summaryTop, lastRowBottom);
  QTemporaryDir dir;
  const QString text = PdfText(PdfOf(r.report, dir), 1);
  EXPECT_TRUE(text.contains(QStringLiteral("row 1 is number 1")));
}

namespace {

class TMemDatabase : public TReportCustomDatabase {
public:
  using TReportCustomDatabase::TReportCustomDatabase;
  QString TypeName() const override { return QStringLiteral("MemDatabase"); }
  bool Connected() const override { return FConnected; }
  // Just records the flag, so the test can see at which moment the engine connects.
  void SetConnected(bool Value) override { FConnected = Value; }
  QString DatabaseName() const override { return FName; }
  void SetDatabaseName(const QString &Value) override { FName = Value; }
  bool FConnected = false;
  QString FName;
};

class TMemQuery : public TReportCustomQuery {
public:
  using TReportCustomQuery::TReportCustomQuery;
  QString TypeName() const override { return QStringLiteral("MemQuery"); }
  QString SQL() const override { return FSQL; }
  void SetSQL(const QString &Value) override { FSQL = Value; }
  TDataSet *QueryDataSet() override {
    // The rows are added on the first call alone; without this check a second call would double
    // them. The data set stays a member of the query, so the caller must not delete it.
    if (FData.Columns.empty()) {
      FData.AddColumn(QStringLiteral("n"), ftInteger);
      for (int i = 1; i <= 4; ++i)
        FData.AddRow({i * 10});
    }
    return &FData;
  }
  QString FSQL;
  tessaly::test::MemoryDataSet FData;
};

} // namespace

TEST(ReportEngine, DataComponentsLoadFromTemplatesAndConnectOnStart) {
  // The registered names are the element names in the template below, so both types must be known
  // before it is loaded.
  RegisterReportDataComponent(QStringLiteral("MemDatabase"),
                              [](QObject *p) { return new TMemDatabase(p); });
  RegisterReportDataComponent(QStringLiteral("MemQuery"),
                              [](QObject *p) { return new TMemQuery(p); });
  const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessalyReport Version="1">
 <Script>Connected:=True</Script>
 <DataPage Name="Data">
  <MemDatabase Name="MemDatabase1" DatabaseName="shop" Connected="true"/>
  <MemQuery Name="Orders" SQL="SELECT n FROM t"/>
 </DataPage>
 <Page Name="Page1">
  <Band Kind="MasterData" Name="MasterData1" Height="20" DataSet="Orders">
   <Memo Name="Memo1" Width="200" Height="20" Text="n=[Orders.&quot;n&quot;]"/>
  </Band>
 </Page>
</TessalyReport>
)";
  TReport report;
  report.LoadFromXml(xml);
  // The class has no Q_OBJECT macro, so qobject_cast can't be used on it. The null result of a
  // failed cast is caught by the assertion.
  auto *database = dynamic_cast<TMemDatabase *>(report.FindObject(QStringLiteral("MemDatabase1")));
  ASSERT_TRUE(database);
  // A stored connection is not opened by reading the template.
  EXPECT_FALSE(database->Connected());
  EXPECT_EQ(database->DatabaseName(), QStringLiteral("shop"));
  ASSERT_TRUE(report.PrepareReport()) << report.Error().toStdString();
  // The connection that was stored as true but left closed by loading is opened by the run.
  EXPECT_TRUE(database->Connected());
  QStringList texts;
  for (const TPreparedObject &o : report.PreparedPages()[0].Objects)
    texts << o.Text;
  EXPECT_EQ(texts, (QStringList{"n=10", "n=20", "n=30", "n=40"}));
  EXPECT_TRUE(report.SaveToXml().contains("SQL=\"SELECT n FROM t\""));
}

TEST(ReportEngine, EveryDetailBandPrintsUnderEachMasterRecordInItsPlaceOrder) {
  ListReport r;
  r.count = 2;
  // Two detail bands, the lower one added first: each prints once under
  // every row (without a data set, RowCount times), upper band first.
  auto *second = AddBand(r.page, bkDetailData, 100, 18);
  // Also tells the two bands apart in the expected text: this one prints once under a row and the
  // other twice.
  second->SetRowCount(1);
  AddMemo(second, QStringLiteral("second of [Rows.\"N\"]"), 0, 0, 300, 18);
  // At 90 it lies above the band at 100 that was added before it, so an order by adding would
  // print the two the wrong way round.
  auto *first = AddBand(r.page, bkDetailData, 90, 18);
  first->SetRowCount(2);
  AddMemo(first, QStringLiteral("first of [Rows.\"N\"]"), 0, 0, 300, 18);
  ASSERT_TRUE(r.report.PrepareReport());
  QStringList lines;
  // Keeps the master and detail lines and drops the title, header, summary and footer, so the
  // joined text shows the order of the rows alone.
  for (const TPreparedObject &o : r.report.PreparedPages()[0].Objects)
    if (o.Text.startsWith(QStringLiteral("first")) || o.Text.startsWith(QStringLiteral("second")) ||
        o.Text.contains(QStringLiteral("is number")))
      lines << o.Text;
  EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(),
            "row 1 is number 1|first of 1|first of 1|second of 1|"
            "row 2 is number 2|first of 2|first of 2|second of 2");
}
