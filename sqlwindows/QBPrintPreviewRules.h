#pragma once

// The page maths of the query builder's print preview, without a widget:
// the diagram of one query page is cut into printer pages (screen pixels
// throughout), the header and footer lines take their place from the
// margins, their macros are filled in, the page commands may jump over
// pages that show nothing, and a print run knows which pages it prints.

#include <QDateTime>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// What the user sets for printing a diagram.
struct TQBPrintOptions {
  // Margins in millimetres.
  int LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10;
  // A frame one pixel outside the printable part of each page.
  bool ShowBounds = true;
  // Pages without any box or link are neither printed nor stepped onto.
  bool SkipEmptyPages = false;
  bool PrintAllPages = true;
  int PageFrom = 1, PageTo = 1;
  // Header and footer lines ("#PAGE", "#PCOUNT", "#DATE", "#TIME") and
  // their alignment (Qt::AlignmentFlag values).
  QString TopColText, BotColText = QStringLiteral("Page #PAGE of #PCOUNT");
  int TopColAlign = 0x0004 /* AlignHCenter */, BotColAlign = 0x0004;
  // The file the diagram was printed into last, or chosen for it in the
  // print setup; empty before either.
  QString PrintFile;
};

// The printer as the preview sees it.
struct TQBPrinterMetrics {
  // Pixels per inch of the screen and of the printer.
  int ScreenDpiX = 96, ScreenDpiY = 96;
  int PrinterDpiX = 600, PrinterDpiY = 600;
  // The printer's page in printer pixels and its physical offsets.
  int PrinterWidth = 4960, PrinterHeight = 7016;
  int OffsetX = 0, OffsetY = 0;
};

struct TQBPageLayout {
  // The printer page in screen pixels.
  QSize PageSize;
  // Margins in screen pixels, the header and footer lines included.
  QMargins Margins;
  // The printable part of a page.
  QSize Internal;
  // Pages across and down.
  int Across = 0, Down = 0;
  int PageCount() const { return Across * Down; }
  // The work-area point at the top left of a page's printable part
  // (pages counted from 1, row by row).
  QPoint Origin(int Page) const;
};

// The pages of a diagram of FieldSize; TextHeight is the height of a line
// of the header and footer font. The header and the footer take the room of
// all their lines.
TQBPageLayout LayoutPages(const TQBPrinterMetrics &Printer, const QSize &FieldSize, int TextHeight,
                          const TQBPrintOptions &Options);

// The lines of a header or footer text, as they print one below the other
// (none for an empty text).
QStringList PrintTextLines(const QString &Text);

// "#PAGE", "#PCOUNT", "#DATE" and "#TIME" (any case) filled in; date and
// time in the locale's short formats.
QString ExpandPrintMacros(const QString &Text, int Page, int PageCount, const QDateTime &Now);

// The page the next (previous) page command shows from Page: with
// SkipEmptyPages the pages IsEmpty says are empty are passed over; when
// only empty pages follow (precede), the page stays.
int NextPrintPage(int Page, int PageCount, bool SkipEmptyPages,
                  const std::function<bool(int Page)> &IsEmpty);
int PrevPrintPage(int Page, int PageCount, bool SkipEmptyPages,
                  const std::function<bool(int Page)> &IsEmpty);

// The pages a print run of Page prints (0: all pages, or the range of the
// options within 1..PageCount), empty ones left out when they are skipped.
QList<int> PagesToPrint(int Page, int PageCount, const TQBPrintOptions &Options,
                        const std::function<bool(int Page)> &IsEmpty);
