/*
 * Turns a grid's data into printed pages. Build pulls texts through callbacks into one flat list
 * of lines (records, group rows, detail lines and a footer), and Layout cuts the columns into
 * bands that fit the page width and the lines into chunks that fit its height. A page is one band
 * of one chunk, painted by PaintPage, which Print calls for each page in its range. Bands and
 * chunks depend on settings, columns and lines alike, so each method that changes one of these
 * ends by calling Layout. Sizes are in points, and column widths are converted from pixels.
 */
#include "dataview/DataPrintReport.h"

#include "platform/report/PrintFiles.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Screen pixels (96 dpi) to points.
constexpr double PxToPt = 72.0 / 96.0;
// Space on each side of a cell's text; row heights and text widths both take it off twice.
constexpr double CellPadding = 2.0;
// How far a detail level's lines stand in from the grid's.
constexpr double DetailIndent = 18.0;

// There is no digit for zero in this system, so n is lowered before each division. For 28: 27
// gives b and leaves 1, then 0 gives a, so the result is ab. Zero or less gives an empty text.
QString Letters(int n, bool upper) {
  // 1 a ... 26 z, 27 aa ... as spreadsheet columns.
  QString s;
  while (n > 0) {
    --n;
    s.prepend(QChar((upper ? 'A' : 'a') + n % 26));
    n /= 26;
  }
  return s;
}

QString Roman(int n, bool upper) {
  // Must stay in falling order with the subtractive pairs in their places, as the loop takes the
  // largest value that fits: 1994 becomes m, cm, xc, iv.
  static const std::pair<int, const char *> parts[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  QString s;
  for (const auto &[value, text] : parts)
    while (n >= value) {
      s += QLatin1String(text);
      n -= value;
    }
  return upper ? s.toUpper() : s;
}

QFont ReportFont(int size, bool bold) {
  // Sizes in the page's own units (points): the painter's scale maps them.
  QFont f(QStringLiteral("Sans Serif"));
  f.setPixelSize(size);
  f.setBold(bold);
  // Without hinting, glyph widths stay in proportion when the painter scales the page, so text
  // measured in points fits its cell.
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

} // namespace

// Number 4 gives d, D, iv or IV for formats 1 to 4 and plain 4 for others. Zero and negative
// numbers stay decimal, since letters and Roman numerals would give an empty text.
QString FormatPageNumber(int Number, int Format) {
  if (Number <= 0)
    return QString::number(Number);
  switch (Format) {
  case 1:
    return Letters(Number, false);
  case 2:
    return Letters(Number, true);
  case 3:
    return Roman(Number, false);
  case 4:
    return Roman(Number, true);
  default:
    return QString::number(Number);
  }
}

TDataPrintReport::TDataPrintReport()
    : FFont(ReportFont(8, false)), FBoldFont(ReportFont(8, true)),
      FTitleFont(ReportFont(14, true)) {
  // Even an empty report gets one band and one chunk, so PaintPage can divide by the number of
  // bands.
  Layout();
}

void TDataPrintReport::SetSettings(const TDataPrintSettings &Value) {
  FSettings = Value;
  Layout();
}

// Drops the data but keeps the settings. Layout comes last, so that no band points at columns that
// are gone.
void TDataPrintReport::Clear() {
  FColumns.clear();
  FRows.clear();
  FDetailColumns.clear();
  FMasterRows = 0;
  FBuilt = false;
  FAborted = false;
  Layout();
}

// Each line stored holds its texts, the index of its detail columns (-1 for the grid's own), a
// header flag and a group level (-1 for no group); PaintPage chooses how to draw from these. A
// stop by Progress keeps the lines made so far but returns false.
bool TDataPrintReport::Build(const QList<TDataPrintColumn> &Columns, int RowCount,
                             const std::function<QString(int, int)> &Cell,
                             const std::function<bool(int)> &Progress,
                             const std::function<QList<TDataPrintDetail>(int)> &Details,
                             const std::function<bool(int, TDataPrintGroup &)> &GroupOf,
                             const QStringList &Footer) {
  Clear();
  FColumns = Columns;
  FRows.reserve(std::max(0, RowCount));
  for (int row = 0; row < RowCount; ++row) {
    // Asked once in 200 rows to keep the cost low. The product is made in 64 bits because row *
    // 100 passes the int range above some 21 million rows; row 400 of 1000 reports 40.
    if (Progress && row % 200 == 0 && !Progress(int(qint64(row) * 100 / RowCount))) {
      FAborted = true;
      break;
    }
    // A group row takes the place of a record: Cell is not asked for it and it is not counted in
    // FMasterRows. Its level is raised to at least 0, as a negative one would mark an ordinary
    // line.
    if (TDataPrintGroup group; GroupOf && GroupOf(row, group)) {
      FRows.push_back({QStringList{group.Text}, -1, false, std::max(0, group.Level)});
      continue;
    }
    QStringList values;
    values.reserve(FColumns.size());
    for (int column = 0; column < FColumns.size(); ++column)
      values << Cell(row, column);
    FRows.push_back({std::move(values), -1, false, -1});
    ++FMasterRows;
    if (!Details)
      continue;
    for (TDataPrintDetail &detail : Details(row)) {
      if (detail.Rows.empty() || detail.Columns.isEmpty())
        continue;
      // Taken before the push, so it is the index that the new column set will get. The captions
      // are also collected first, because the columns are moved away right after.
      const int index = static_cast<int>(FDetailColumns.size());
      QStringList captions;
      for (const TDataPrintColumn &c : detail.Columns)
        captions << c.Caption;
      FDetailColumns.push_back(std::move(detail.Columns));
      FRows.push_back({captions, index, true, -1});
      for (QStringList &values : detail.Rows)
        FRows.push_back({std::move(values), index, false, -1});
    }
  }
  // The summaries are of all the rows: a stopped build has not printed
  // them all.
  if (!FAborted && !Footer.isEmpty())
    FRows.push_back({Footer, -1, true, -1});
  if (!FAborted && Progress)
    Progress(100);
  FBuilt = true;
  Layout();
  return !FAborted;
}

QSizeF TDataPrintReport::PageSize() const {
  return FSettings.Layout.fullRect(QPageLayout::Point).size();
}

// Lines are one text line high whatever they hold, which lets RowsPerPage find the number of rows
// by a single division.
double TDataPrintReport::RowHeight() const {
  return QFontMetricsF(FFont).height() + 2 * CellPadding;
}

double TDataPrintReport::HeaderHeight() const {
  return QFontMetricsF(FBoldFont).height() + 2 * CellPadding;
}

double TDataPrintReport::TitleHeight() const {
  return FSettings.Title.isEmpty() ? 0 : QFontMetricsF(FTitleFont).height() + 8;
}

// Shrinks but does not enlarge: 1000 pixels of columns are 750 points, which on a 500 point area
// gives 0.667. Detail columns are not counted; PaintPage cuts them at the page width.
double TDataPrintReport::ContentScale() const {
  if (!FSettings.ShrinkToPageWidth)
    return 1;
  double total = 0;
  for (const TDataPrintColumn &c : FColumns)
    total += c.Width * PxToPt;
  const double width = FSettings.Layout.paintRect(QPageLayout::Point).width();
  return total > width && total > 0 ? width / total : 1;
}

// The printable area in units before shrinking. At scale 0.667 a width of 500 points counts as
// 750, so layout and painting can use the columns' full widths and leave the shrinking to the
// painter.
QSizeF TDataPrintReport::ContentSize() const {
  return FSettings.Layout.paintRect(QPageLayout::Point).size() / ContentScale();
}

// The column captions take their height on every page, the title on the first chunk alone. At
// least one row is promised even on a tiny page; Layout divides by this number.
int TDataPrintReport::RowsPerPage(bool FirstPage) const {
  const double height = ContentSize().height() - HeaderHeight() - (FirstPage ? TitleHeight() : 0);
  return std::max(1, int(std::floor(height / RowHeight())));
}

void TDataPrintReport::Layout() {
  FBands.clear();
  const double width = ContentSize().width();
  int first = 0;
  double used = 0;
  for (int i = 0; i < FColumns.size(); ++i) {
    // The test for i > first lets a column wider than the page have a band of its own instead of
    // leaving an empty band before it. With a width of 500 and three columns of 200, the bands are
    // 0 to 2 and 2 to 3, the end not included.
    const double w = FColumns[i].Width * PxToPt;
    // A little slack: a report shrunk to the page width fits it exactly.
    if (i > first && used + w > width + 0.01) {
      FBands << qMakePair(first, i);
      first = i;
      used = 0;
    }
    used += w;
  }
  // Closes the last band; with no columns it is the empty band 0 to 0.
  FBands << qMakePair(first, int(FColumns.size()));
  const int rows = RowCount();
  const int firstRows = RowsPerPage(true);
  // The rows after the first chunk are divided rounding up. With 100 lines, 40 on the first page
  // and 45 on later ones, (60 + 44) / 45 = 2, so there are 3 chunks.
  FRowChunks = 1;
  if (rows > firstRows)
    FRowChunks += (rows - firstRows + RowsPerPage(false) - 1) / RowsPerPage(false);
}

QString TDataPrintReport::PageNumberText(int Page) const {
  return QStringLiteral("Page %1 of %2")
      .arg(FormatPageNumber(Page + 1, FSettings.PageNumberFormat),
           FormatPageNumber(PageCount(), FSettings.PageNumberFormat));
}

// Page counts from 0. The painter is first scaled so that one unit is one point of the sheet,
// whatever the target's size, which lets the same code serve any device. The painter's state is
// restored at the end.
void TDataPrintReport::PaintPage(QPainter &Painter, int Page, const QRectF &Target) const {
  if (Page < 0 || Page >= PageCount())
    return;
  const QSizeF paper = PageSize();
  Painter.save();
  Painter.translate(Target.topLeft());
  Painter.scale(Target.width() / paper.width(), Target.height() / paper.height());
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setRenderHint(QPainter::TextAntialiasing, true);
  Painter.fillRect(QRectF(QPointF(0, 0), paper), Qt::white);
  Painter.setPen(Qt::black);

  const QRectF area = FSettings.Layout.paintRect(QPageLayout::Point);
  const QMarginsF margins = FSettings.Layout.margins(QPageLayout::Point);
  // Page header and footer in the margins.
  Painter.setFont(FFont);
  const double lineHeight = QFontMetricsF(FFont).height();
  if (FSettings.PageHeaders) {
    // Stands 4 points above the printable area, moved down to the sheet's edge when the margin is
    // too small: a margin of 36 and a line of 10 give a top of 22.
    const QRectF header(area.left(), std::max(0.0, margins.top() - lineHeight - 4), area.width(),
                        lineHeight);
    Painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter,
                     QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
  }
  if (FSettings.PageFooters) {
    const QRectF footer(area.left(), std::min(paper.height() - lineHeight, area.bottom() + 4),
                        area.width(), lineHeight);
    Painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter, PageNumberText(Page));
  }

  const int bands = static_cast<int>(FBands.size());
  // Pages run across the bands first and then down the rows: with 2 bands, page 3 is the second
  // band of the second chunk.
  const int chunk = Page / bands;
  const auto [firstColumn, lastColumn] = FBands[Page % bands];
  int firstRow = 0;
  // The first chunk may be shorter because of the title, so it is counted apart: with 40 and then
  // 45 rows, chunk 2 starts at row 85. This must match the count in Layout, or rows would be lost
  // or repeated.
  if (chunk > 0)
    firstRow = RowsPerPage(true) + (chunk - 1) * RowsPerPage(false);
  const int lastRow = std::min(RowCount(), firstRow + RowsPerPage(chunk == 0));

  const double k = ContentScale();
  // From here on, coordinates start at the printable area's corner and are in ContentSize units.
  // The page header and footer are drawn before this, so they are not shrunk.
  Painter.translate(area.topLeft());
  Painter.scale(k, k);
  const double contentWidth = ContentSize().width();
  Painter.setClipRect(QRectF(QPointF(0, 0), ContentSize()));
  double y = 0;
  if (chunk == 0 && !FSettings.Title.isEmpty()) {
    Painter.setFont(FTitleFont);
    Painter.drawText(QRectF(0, 0, contentWidth, TitleHeight()), Qt::AlignHCenter | Qt::AlignTop,
                     FSettings.Title);
    y += TitleHeight();
  }
  // The cells of one set of columns from an indent, cut at the page.
  struct TCells {
    QList<double> Lefts, Widths;
    double Right = 0;
  };
  auto cellsOf = [&](const QList<TDataPrintColumn> &columns, int from, int to, double indent) {
    TCells cells;
    double x = indent;
    // Columns that start past the page's right edge are left out and the one crossing it is
    // narrowed.
    for (int c = from; c < to && x < contentWidth; ++c) {
      const double w = std::min(columns[c].Width * PxToPt, contentWidth - x);
      cells.Lefts << x;
      cells.Widths << w;
      x += w;
    }
    cells.Right = x;
    return cells;
  };
  QPen pen(QColor(0x80, 0x80, 0x80));
  pen.setWidthF(0.5);
  QFontMetricsF metrics(FFont), boldMetrics(FBoldFont);
  // One line of cells with its frame: a header line bold on grey, its
  // captions to the left (a footer's summaries as their columns' values).
  auto paintLine = [&](const TCells &cells, const QList<TDataPrintColumn> &columns, int from,
                       const QStringList &texts, int textFrom, double top, double height,
                       bool header, bool footer = false) {
    // With no columns there is no first cell to take the left edge from.
    if (cells.Lefts.isEmpty())
      return;
    const double left = cells.Lefts.first();
    if (header)
      Painter.fillRect(QRectF(left, top, cells.Right - left, height), QColor(0xE0, 0xE0, 0xE0));
    Painter.setPen(Qt::black);
    Painter.setFont(header ? FBoldFont : FFont);
    const QFontMetricsF &m = header ? boldMetrics : metrics;
    for (int i = 0; i < cells.Lefts.size(); ++i) {
      const QRectF r(cells.Lefts[i] + CellPadding, top,
                     std::max(0.0, cells.Widths[i] - 2 * CellPadding), height);
      // The cell index counts from the start of the band, so the band's first column is added to
      // find the matching column.
      const Qt::Alignment align = header && !footer
                                      ? Qt::AlignLeft
                                      : (columns[from + i].Alignment & Qt::AlignHorizontal_Mask);
      // Line breaks and runs of spaces become single spaces, as a row has the height of one line.
      // A row with fewer texts than columns gives empty cells.
      Painter.drawText(
          r, align | Qt::AlignVCenter,
          m.elidedText(texts.value(textFrom + i).simplified(), Qt::ElideRight, r.width()));
    }
    Painter.setPen(pen);
    Painter.drawLine(QPointF(left, top), QPointF(cells.Right, top));
    Painter.drawLine(QPointF(left, top + height), QPointF(cells.Right, top + height));
    // One line more than there are cells, the last at the right edge.
    for (int i = 0; i <= cells.Lefts.size(); ++i) {
      const double lx = i < cells.Lefts.size() ? cells.Lefts[i] : cells.Right;
      Painter.drawLine(QPointF(lx, top), QPointF(lx, top + height));
    }
  };

  const TCells master = cellsOf(FColumns, firstColumn, lastColumn, 0);
  QStringList captions;
  for (const TDataPrintColumn &c : FColumns)
    captions << c.Caption;
  paintLine(master, FColumns, firstColumn, captions, firstColumn, y, HeaderHeight(), true);
  y += HeaderHeight();
  // The rows; a detail's lines, indented, on the first band's pages only.
  const double rowHeight = RowHeight();
  const bool firstBand = Page % bands == 0;
  // A group row: one shaded cell over the band's columns, its text stepped
  // in by its level, on every band.
  auto paintGroup = [&](const TLine &line, double top, double height) {
    if (master.Lefts.isEmpty())
      return;
    const QRectF band(master.Lefts.first(), top, master.Right - master.Lefts.first(), height);
    Painter.fillRect(band, QColor(0xF0, 0xF0, 0xF0));
    Painter.setPen(Qt::black);
    Painter.setFont(FBoldFont);
    // Level 2 starts the text at 2 + 2 * 18 = 38 points.
    const QRectF r =
        band.adjusted(CellPadding + line.GroupLevel * DetailIndent, 0, -CellPadding, 0);
    Painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                     boldMetrics.elidedText(line.Values.value(0).simplified(), Qt::ElideRight,
                                            std::max(0.0, r.width())));
    Painter.setPen(pen);
    Painter.drawRect(band);
  };
  for (int row = firstRow; row < lastRow; ++row) {
    const TLine &line = FRows[size_t(row)];
    if (line.GroupLevel >= 0) {
      paintGroup(line, y, rowHeight);
    } else if (line.Detail < 0) {
      // A header line among the grid's own lines is the footer, so the flag is passed twice: bold
      // on grey, but aligned like the column's values.
      paintLine(master, FColumns, firstColumn, line.Values, firstColumn, y, rowHeight, line.Header,
                line.Header);
    } else if (firstBand) {
      const QList<TDataPrintColumn> &columns = FDetailColumns[size_t(line.Detail)];
      const TCells cells = cellsOf(columns, 0, int(columns.size()), DetailIndent);
      paintLine(cells, columns, 0, line.Values, 0, y, rowHeight, line.Header);
    }
    // Advances even where a detail line was not drawn, so the rows of all bands of a chunk stand
    // at the same height when the sheets are laid side by side.
    y += rowHeight;
  }
  Painter.restore();
}

// From and To count from 1 and include both ends; 0 or less leaves that end open. From 2 to 3
// paints pages 1 and 2 in the zero-based count that BeforePage receives. False means a failed
// start, a stop by BeforePage or a failed finish.
bool TDataPrintReport::Print(QPagedPaintDevice &Device, int From, int To,
                             const std::function<bool(int)> &BeforePage) const {
  // Our layout holds the margins: the device prints the whole sheet.
  if (auto *printer = dynamic_cast<QPrinter *>(&Device))
    printer->setFullPage(true);
  Device.setPageLayout(QPageLayout(FSettings.Layout.pageSize(), FSettings.Layout.orientation(),
                                   QMarginsF(0, 0, 0, 0)));
  const int first = From > 0 ? From - 1 : 0;
  const int last = To > 0 ? std::min(To, PageCount()) - 1 : PageCount() - 1;
  // A PDF file takes the printed pages only when they all reached it; a
  // stopped print keeps the old file too.
  std::optional<TPrintFile> file;
  QPagedPaintDevice *device = &Device;
  if (auto *printer = dynamic_cast<QPrinter *>(&Device)) {
    file.emplace(*printer);
    // This device belongs to file, which is declared before the painter and so is destroyed after
    // it.
    device = &file->Printer();
  }
  QPainter painter;
  if (!painter.begin(device))
    return false;
  for (int page = first; page <= last; ++page) {
    if (BeforePage && !BeforePage(page)) {
      painter.end();
      return false;
    }
    // The painter's start already opened the first sheet, so a new one is asked for only between
    // pages.
    if (page > first)
      device->newPage();
    PaintPage(painter, page, QRectF(0, 0, device->width(), device->height()));
  }
  // The painter has to end before the commit, since ending finishes the output; if it fails,
  // Commit is not reached.
  return painter.end() && (!file || file->Commit());
}
