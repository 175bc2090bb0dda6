#include "dataview/DataPrintReport.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// Screen pixels (96 dpi) to points.
constexpr double PxToPt = 72.0 / 96.0;
constexpr double CellPadding = 2.0;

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
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

} // namespace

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
  Layout();
}

void TDataPrintReport::SetSettings(const TDataPrintSettings &Value) {
  FSettings = Value;
  Layout();
}

void TDataPrintReport::Clear() {
  FColumns.clear();
  FRows.clear();
  FBuilt = false;
  FAborted = false;
  Layout();
}

bool TDataPrintReport::Build(const QList<TDataPrintColumn> &Columns, int RowCount,
                             const std::function<QString(int, int)> &Cell,
                             const std::function<bool(int)> &Progress) {
  Clear();
  FColumns = Columns;
  FRows.reserve(std::max(0, RowCount));
  for (int row = 0; row < RowCount; ++row) {
    if (Progress && row % 200 == 0 && !Progress(int(qint64(row) * 100 / RowCount))) {
      FAborted = true;
      break;
    }
    QStringList values;
    values.reserve(FColumns.size());
    for (int column = 0; column < FColumns.size(); ++column)
      values << Cell(row, column);
    FRows.push_back(std::move(values));
  }
  if (!FAborted && Progress)
    Progress(100);
  FBuilt = true;
  Layout();
  return !FAborted;
}

QSizeF TDataPrintReport::PageSize() const {
  return FSettings.Layout.fullRect(QPageLayout::Point).size();
}

double TDataPrintReport::RowHeight() const {
  return QFontMetricsF(FFont).height() + 2 * CellPadding;
}

double TDataPrintReport::HeaderHeight() const {
  return QFontMetricsF(FBoldFont).height() + 2 * CellPadding;
}

double TDataPrintReport::TitleHeight() const {
  return FSettings.Title.isEmpty() ? 0 : QFontMetricsF(FTitleFont).height() + 8;
}

double TDataPrintReport::ContentScale() const {
  if (!FSettings.ShrinkToPageWidth)
    return 1;
  double total = 0;
  for (const TDataPrintColumn &c : FColumns)
    total += c.Width * PxToPt;
  const double width = FSettings.Layout.paintRect(QPageLayout::Point).width();
  return total > width && total > 0 ? width / total : 1;
}

QSizeF TDataPrintReport::ContentSize() const {
  return FSettings.Layout.paintRect(QPageLayout::Point).size() / ContentScale();
}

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
    const double w = FColumns[i].Width * PxToPt;
    // A little slack: a report shrunk to the page width fits it exactly.
    if (i > first && used + w > width + 0.01) {
      FBands << qMakePair(first, i);
      first = i;
      used = 0;
    }
    used += w;
  }
  FBands << qMakePair(first, int(FColumns.size()));
  const int rows = RowCount();
  const int firstRows = RowsPerPage(true);
  FRowChunks = 1;
  if (rows > firstRows)
    FRowChunks += (rows - firstRows + RowsPerPage(false) - 1) / RowsPerPage(false);
}

QString TDataPrintReport::PageNumberText(int Page) const {
  return QStringLiteral("Page %1 of %2")
      .arg(FormatPageNumber(Page + 1, FSettings.PageNumberFormat),
           FormatPageNumber(PageCount(), FSettings.PageNumberFormat));
}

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
  const int chunk = Page / bands;
  const auto [firstColumn, lastColumn] = FBands[Page % bands];
  int firstRow = 0;
  if (chunk > 0)
    firstRow = RowsPerPage(true) + (chunk - 1) * RowsPerPage(false);
  const int lastRow = std::min(RowCount(), firstRow + RowsPerPage(chunk == 0));

  const double k = ContentScale();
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
  QList<double> lefts, widths;
  double x = 0;
  for (int c = firstColumn; c < lastColumn; ++c) {
    const double w = std::min(FColumns[c].Width * PxToPt, contentWidth - x);
    lefts << x;
    widths << w;
    x += w;
  }
  const double right = x;
  auto cellRect = [&](int i, double top, double height) {
    return QRectF(lefts[i] + CellPadding, top, std::max(0.0, widths[i] - 2 * CellPadding), height);
  };
  // The header row.
  const double headerHeight = HeaderHeight();
  Painter.fillRect(QRectF(0, y, right, headerHeight), QColor(0xE0, 0xE0, 0xE0));
  Painter.setFont(FBoldFont);
  QFontMetricsF boldMetrics(FBoldFont);
  for (int i = 0; i < lefts.size(); ++i) {
    const QRectF r = cellRect(i, y, headerHeight);
    Painter.drawText(
        r, Qt::AlignLeft | Qt::AlignVCenter,
        boldMetrics.elidedText(FColumns[firstColumn + i].Caption, Qt::ElideRight, r.width()));
  }
  const double top = y;
  y += headerHeight;
  // The rows.
  Painter.setFont(FFont);
  QFontMetricsF metrics(FFont);
  const double rowHeight = RowHeight();
  for (int row = firstRow; row < lastRow; ++row) {
    const QStringList &values = FRows[row];
    for (int i = 0; i < lefts.size(); ++i) {
      const QRectF r = cellRect(i, y, rowHeight);
      const TDataPrintColumn &column = FColumns[firstColumn + i];
      Painter.drawText(r, (column.Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                       metrics.elidedText(values.value(firstColumn + i).simplified(),
                                          Qt::ElideRight, r.width()));
    }
    y += rowHeight;
  }
  // Grid lines.
  QPen pen(QColor(0x80, 0x80, 0x80));
  pen.setWidthF(0.5);
  Painter.setPen(pen);
  Painter.drawLine(QPointF(0, top), QPointF(right, top));
  for (double line = top + headerHeight; line <= y + 0.01; line += rowHeight)
    Painter.drawLine(QPointF(0, line), QPointF(right, line));
  for (int i = 0; i <= lefts.size(); ++i) {
    const double lx = i < lefts.size() ? lefts[i] : right;
    Painter.drawLine(QPointF(lx, top), QPointF(lx, y));
  }
  Painter.restore();
}

bool TDataPrintReport::Print(QPagedPaintDevice &Device, int From, int To,
                             const std::function<bool(int)> &BeforePage) const {
  // Our layout holds the margins: the device prints the whole sheet.
  if (auto *printer = dynamic_cast<QPrinter *>(&Device))
    printer->setFullPage(true);
  Device.setPageLayout(QPageLayout(FSettings.Layout.pageSize(), FSettings.Layout.orientation(),
                                   QMarginsF(0, 0, 0, 0)));
  const int first = From > 0 ? From - 1 : 0;
  const int last = To > 0 ? std::min(To, PageCount()) - 1 : PageCount() - 1;
  QPainter painter;
  if (!painter.begin(&Device))
    return false;
  for (int page = first; page <= last; ++page) {
    if (BeforePage && !BeforePage(page)) {
      painter.end();
      return false;
    }
    if (page > first)
      Device.newPage();
    PaintPage(painter, page, QRectF(0, 0, Device.width(), Device.height()));
  }
  return painter.end();
}
