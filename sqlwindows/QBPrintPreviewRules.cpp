/*
 * Cuts a diagram into printer pages and works out which of them are shown or printed, keeping no
 * state between calls. LayoutPages comes first: its Across and Down give the page count the other
 * page functions are handed, and Origin turns a page number back into a point of the diagram.
 */
#include "sqlwindows/QBPrintPreviewRules.h"

#include <QList>
#include <QLocale>

#include <algorithm>

// With Across = 3, page 5 is column 1 of row 1, so its origin is one page width right and one page
// height down. A layout without columns gives the zero point instead of dividing by zero.
QPoint TQBPageLayout::Origin(int Page) const {
  if (Across <= 0 || Page < 1)
    return QPoint();
  const int column = (Page - 1) % Across;
  const int row = (Page - 1) / Across;
  return QPoint(column * Internal.width(), row * Internal.height());
}

namespace {

// Rounds up: 7 by 3 gives 3, 6 by 3 gives 2. A part of zero or less gives 0.
int Ceil(int Value, int Part) {
  return Part <= 0 ? 0 : (Value + Part - 1) / Part;
}

} // namespace

TQBPageLayout LayoutPages(const TQBPrinterMetrics &Printer, const QSize &FieldSize, int TextHeight,
                          const TQBPrintOptions &Options) {
  TQBPageLayout layout;
  const int sx = Printer.ScreenDpiX, sy = Printer.ScreenDpiY;
  const int px = qMax(1, Printer.PrinterDpiX), py = qMax(1, Printer.PrinterDpiY);
  // At the default metrics the width is 96 * 4960 / 600 = 793 screen pixels. Multiplying before
  // dividing keeps the precision that integer division would drop.
  layout.PageSize = QSize(sx * Printer.PrinterWidth / px, sy * Printer.PrinterHeight / py);
  // Millimetres to printer pixels, never inside what the printer cannot
  // reach, then to screen pixels.
  auto horizontal = [&](int mm) {
    // A 10 mm margin at 600 dpi is 60000 / 254 = 236 printer pixels, then 37 on a 96 dpi screen,
    // 38 with the added pixel.
    const int p = qMax(px * 10 * mm / 254, Printer.OffsetX);
    return sx * p / px + 1;
  };
  auto vertical = [&](int mm) {
    const int p = qMax(py * 10 * mm / 254, Printer.OffsetY);
    return sy * p / py + 1;
  };
  layout.Margins = QMargins(horizontal(Options.LeftMargin), vertical(Options.TopMargin),
                            horizontal(Options.RightMargin), vertical(Options.BottomMargin));
  if (const qsizetype lines = PrintTextLines(Options.TopColText).size())
    layout.Margins.setTop(layout.Margins.top() + int(lines) * TextHeight + 2);
  if (const qsizetype lines = PrintTextLines(Options.BotColText).size())
    layout.Margins.setBottom(layout.Margins.bottom() + int(lines) * TextHeight + 2);
  layout.Internal =
      QSize(layout.PageSize.width() - layout.Margins.left() - layout.Margins.right(),
            layout.PageSize.height() - layout.Margins.top() - layout.Margins.bottom());
  // Margins that use up the page leave no printable part; Ceil then returns 0 and the page count
  // is 0.
  layout.Across = Ceil(FieldSize.width(), layout.Internal.width());
  layout.Down = Ceil(FieldSize.height(), layout.Internal.height());
  return layout;
}

QStringList PrintTextLines(const QString &Text) {
  if (Text.isEmpty())
    return {};
  QString text = Text;
  // Pairs go first, or "\r\n" would become two line ends. A trailing line end yields an empty last
  // line, which takes room too.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text.split(QLatin1Char('\n'));
}

QString ExpandPrintMacros(const QString &Text, int Page, int PageCount, const QDateTime &Now) {
  const QLocale locale;
  QString result = Text;
  // "#PCOUNT" before "#PAGE": neither is part of the other, but the order
  // keeps a count that contains the letters of the other macro intact.
  result.replace(QStringLiteral("#PCOUNT"), QString::number(PageCount), Qt::CaseInsensitive);
  result.replace(QStringLiteral("#PAGE"), QString::number(Page), Qt::CaseInsensitive);
  result.replace(QStringLiteral("#DATE"), locale.toString(Now.date(), QLocale::ShortFormat),
                 Qt::CaseInsensitive);
  result.replace(QStringLiteral("#TIME"), locale.toString(Now.time(), QLocale::ShortFormat),
                 Qt::CaseInsensitive);
  return result;
}

int NextPrintPage(int Page, int PageCount, bool SkipEmptyPages,
                  const std::function<bool(int Page)> &IsEmpty) {
  if (Page >= PageCount)
    return Page;
  int next = Page + 1;
  // The loop stops at the last page without accepting it, so the test below decides: from 2 of 5
  // with 3 and 4 empty it gives 5, or 2 if 5 is empty too.
  while (SkipEmptyPages && IsEmpty && IsEmpty(next) && next < PageCount)
    ++next;
  if (!SkipEmptyPages || !IsEmpty || !IsEmpty(next))
    return next;
  return Page;
}

int PrevPrintPage(int Page, int PageCount, bool SkipEmptyPages,
                  const std::function<bool(int Page)> &IsEmpty) {
  Q_UNUSED(PageCount);
  if (Page <= 1)
    return Page;
  int prev = Page - 1;
  while (SkipEmptyPages && IsEmpty && IsEmpty(prev) && prev > 1)
    --prev;
  if (!SkipEmptyPages || !IsEmpty || !IsEmpty(prev))
    return prev;
  return Page;
}

QList<int> PagesToPrint(int Page, int PageCount, const TQBPrintOptions &Options,
                        const std::function<bool(int Page)> &IsEmpty) {
  QList<int> pages;
  if (Page > 0) {
    pages << Page;
  } else if (Options.PrintAllPages) {
    for (int p = 1; p <= PageCount; ++p)
      pages << p;
  } else {
    // A range of 0 to 9 over 4 pages prints 1 to 4; a reversed range prints nothing.
    for (int p = qMax(1, Options.PageFrom); p <= qMin(PageCount, Options.PageTo); ++p)
      pages << p;
  }
  if (Options.SkipEmptyPages && IsEmpty)
    pages.erase(std::remove_if(pages.begin(), pages.end(), IsEmpty), pages.end());
  return pages;
}
