// The page maths of the query builder's print preview: pages across and
// down, the header's and footer's room, the macros, and the pages the page
// commands and a print run reach.

#include "sqlwindows/QBPrintPreviewRules.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// A printer of the screen's resolution, so that its pixels are screen
// pixels: 800 x 310, margins 0 mm (each margin then is 1 pixel).
TQBPrinterMetrics SmallPrinter() {
  TQBPrinterMetrics m;
  m.ScreenDpiX = m.ScreenDpiY = 96;
  m.PrinterDpiX = m.PrinterDpiY = 96;
  m.PrinterWidth = 800;
  m.PrinterHeight = 310;
  return m;
}

TQBPrintOptions NoMargins() {
  TQBPrintOptions o;
  o.LeftMargin = o.RightMargin = o.TopMargin = o.BottomMargin = 0;
  o.BotColText.clear();
  return o;
}

} // namespace

TEST(QBPrintPreviewRules, PagesAcrossAndDownAndTheRoomOfHeaderAndFooter) {
  TQBPrintOptions options = NoMargins();
  // Narrower than a page and 2.5 pages high: 1 x 3 pages.
  TQBPageLayout layout = LayoutPages(SmallPrinter(), QSize(700, 770), 14, options);
  EXPECT_EQ(layout.Internal, QSize(798, 308));
  EXPECT_EQ(layout.Across, 1);
  EXPECT_EQ(layout.Down, 3);
  // Page 2 starts one printable height below the top.
  EXPECT_EQ(layout.Origin(2), QPoint(0, 308));
  EXPECT_EQ(layout.Origin(3), QPoint(0, 616));

  // A header takes its text height and 2 pixels from the printable height,
  // a footer as much again.
  options.TopColText = QStringLiteral("#PAGE");
  layout = LayoutPages(SmallPrinter(), QSize(700, 770), 14, options);
  EXPECT_EQ(layout.Margins.top(), 1 + 14 + 2);
  EXPECT_EQ(layout.Internal.height(), 308 - 16);
  options.BotColText = QStringLiteral("x");
  layout = LayoutPages(SmallPrinter(), QSize(700, 770), 14, options);
  EXPECT_EQ(layout.Internal.height(), 308 - 32);
  // Each line of a header or footer of several lines takes a line's height.
  options.TopColText = QStringLiteral("one\ntwo\nthree");
  options.BotColText = QStringLiteral("one\r\ntwo");
  layout = LayoutPages(SmallPrinter(), QSize(700, 770), 14, options);
  EXPECT_EQ(layout.Margins.top(), 1 + 3 * 14 + 2);
  EXPECT_EQ(layout.Margins.bottom(), 1 + 2 * 14 + 2);

  // Millimetres at 600 dpi: 10 mm is 236 printer pixels, 38 screen pixels
  // (+1); a physical offset larger than the margin wins.
  TQBPrinterMetrics a4;
  a4.PrinterWidth = 4960;
  a4.PrinterHeight = 7016;
  a4.OffsetX = 300;
  layout = LayoutPages(a4, QSize(100, 100), 14, TQBPrintOptions());
  EXPECT_EQ(layout.PageSize, QSize(793, 1122));
  EXPECT_EQ(layout.Margins.top(), 96 * 236 / 600 + 1);
  EXPECT_EQ(layout.Margins.left(), 96 * 300 / 600 + 1);
  // Two pages across, the second one to the right of the first.
  layout = LayoutPages(SmallPrinter(), QSize(1000, 300), 14, NoMargins());
  EXPECT_EQ(layout.Across, 2);
  EXPECT_EQ(layout.Down, 1);
  EXPECT_EQ(layout.Origin(2), QPoint(798, 0));
}

TEST(QBPrintPreviewRules, MacrosOfHeaderAndFooter) {
  const QDateTime now(QDate(2026, 12, 29), QTime(4, 5));
  EXPECT_EQ(ExpandPrintMacros(QStringLiteral("Page #PAGE of #PCOUNT"), 2, 6, now),
            QStringLiteral("Page 2 of 6"));
  EXPECT_EQ(ExpandPrintMacros(QStringLiteral("#page/#pCount"), 12, 14, now),
            QStringLiteral("12/14"));
  const QLocale locale;
  EXPECT_EQ(ExpandPrintMacros(QStringLiteral("#DATE #TIME"), 1, 1, now),
            locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                locale.toString(now.time(), QLocale::ShortFormat));
}

TEST(QBPrintPreviewRules, PageCommandsAndPrintRunsPassOverEmptyPages) {
  // Pages 2, 3 and 5 of 5 show nothing.
  auto empty = [](int page) { return page == 2 || page == 3 || page == 5; };
  EXPECT_EQ(NextPrintPage(1, 5, true, empty), 4);
  EXPECT_EQ(NextPrintPage(1, 5, false, empty), 2);
  // Only empty pages follow: the page stays.
  EXPECT_EQ(NextPrintPage(4, 5, true, empty), 4);
  EXPECT_EQ(NextPrintPage(5, 5, true, empty), 5);
  EXPECT_EQ(PrevPrintPage(4, 5, true, empty), 1);
  EXPECT_EQ(PrevPrintPage(4, 5, false, empty), 3);
  EXPECT_EQ(PrevPrintPage(1, 5, true, empty), 1);

  TQBPrintOptions options;
  options.PrintAllPages = false;
  options.PageFrom = 3;
  options.PageTo = 10;
  EXPECT_EQ(PagesToPrint(0, 5, options, empty), QList<int>({3, 4, 5}));
  options.SkipEmptyPages = true;
  EXPECT_EQ(PagesToPrint(0, 5, options, empty), QList<int>({4}));
  EXPECT_EQ(PagesToPrint(2, 5, options, empty), QList<int>());
  options.PrintAllPages = true;
  options.SkipEmptyPages = false;
  EXPECT_EQ(PagesToPrint(0, 3, options, empty), QList<int>({1, 2, 3}));
}
