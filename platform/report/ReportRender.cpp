// Drawing prepared pages, printing them and writing them as PDF.

#include "platform/report/Report.h"
#include "platform/report/PrintFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>

namespace {

// Each side has its own bit in FrameTyp, so a frame can have from one to four sides; zero draws
// nothing and leaves the painter's pen alone.
void DrawFrame(QPainter &p, const TPreparedObject &o) {
  if (!o.FrameTyp)
    return;
  QPen pen(o.FrameColor);
  pen.setWidthF(o.FrameWidth);
  // Square caps run half the pen's width past each end, so two sides that meet fill their corner.
  // Flat caps would leave a notch there with wide pens.
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  const QRectF r = o.Rect;
  if (o.FrameTyp & TReportView::ftLeft)
    p.drawLine(r.topLeft(), r.bottomLeft());
  if (o.FrameTyp & TReportView::ftRight)
    p.drawLine(r.topRight(), r.bottomRight());
  if (o.FrameTyp & TReportView::ftTop)
    p.drawLine(r.topLeft(), r.topRight());
  if (o.FrameTyp & TReportView::ftBottom)
    p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Sends the pages one by one to a painter on the printer.
void PaintPages(const TReport &report, QPrinter &given, int from, int to) {
  const int count = report.PreparedPageCount();
  // Page numbers count from 1. With five pages, 0 and 0 print pages 1 to 5, and 4 and 9 print
  // pages 4 to 5.
  if (from <= 0)
    from = 1;
  if (to <= 0 || to > count)
    to = count;
  if (from > to)
    throw EReportError(QStringLiteral("There are no pages to print"));
  auto layout = [&](QPrinter &printer, int index) {
    const TPreparedPage &page = report.PreparedPages().at(index);
    // With the full page and no margins the origin is the corner of the paper, which is where the
    // objects' coordinates start.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
        page.PageSize(), page.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0)));
  };
  // The first page takes its size when the painter begins, so its layout must be set before that.
  layout(given, from - 1);
  // Outlives the painter: a print that fails on the way keeps the old file.
  TPrintFile file(given);
  QPrinter &printer = file.Printer();
  QPainter painter;
  if (!painter.begin(&printer))
    throw EReportError(
        file.FileName().isEmpty()
            ? QStringLiteral("The printer %1 cannot print").arg(printer.printerName())
            : QStringLiteral("Cannot write the file %1").arg(file.FileName()));
  // Prepared pages are measured in 96ths of an inch. A printer with 1200 dots per inch gets a
  // scale of 12.5.
  const double scale = printer.resolution() / 96.0;
  for (int i = from - 1; i < to; ++i) {
    // begin() has already opened the first page. Later pages may differ in size or orientation, so
    // the layout is set before newPage() opens the next one.
    if (i > from - 1) {
      layout(printer, i);
      if (!printer.newPage())
        throw EReportError(QStringLiteral("Printing stopped at page %1").arg(i + 1));
    }
    report.DrawPage(painter, i, scale);
  }
  // end() finishes the output, so it must succeed before the file is committed.
  if (!painter.end())
    throw EReportError(QStringLiteral("Printing did not end properly"));
  if (!file.Commit())
    throw EReportError(
        QStringLiteral("Cannot write the file %1: %2").arg(file.FileName(), file.ErrorString()));
}

} // namespace

// Index counts from 0. Objects are painted in list order, later ones over earlier ones, each as
// fill, then content, then frame. A Scale of 1 draws 96 units to the inch.
void TReport::DrawPage(QPainter &Painter, int Index, double Scale) const {
  const TPreparedPage &page = FPrepared.at(Index);
  Painter.save();
  Painter.scale(Scale, Scale);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setRenderHint(QPainter::TextAntialiasing);
  for (const TPreparedObject &o : page.Objects) {
    if (o.Fill.isValid())
      Painter.fillRect(o.Rect, o.Fill);
    if (o.Kind == TPreparedObject::pkRich && o.Document) {
      Painter.save();
      Painter.setClipRect(o.Rect, Qt::IntersectClip);
      // Shifts the document so that its line at DocumentOffset lands on the top of Rect. With an
      // offset of 300 and a top of 50 the origin moves to -250, and 300 is drawn at 50.
      Painter.translate(o.Rect.left(), o.Rect.top() - o.DocumentOffset);
      QAbstractTextDocumentLayout::PaintContext context;
      // Lines that only touch the piece's edges belong to the next or the
      // previous piece.
      context.clip =
          QRectF(0, o.DocumentOffset, o.Rect.width(), o.Rect.height()).adjusted(0, 0.01, 0, -0.01);
      context.palette.setColor(QPalette::Text, Qt::black);
      o.Document->documentLayout()->draw(&Painter, context);
      Painter.restore();
    } else if (o.Kind == TPreparedObject::pkPicture && !o.Picture.isNull()) {
      // The whole picture inside the memo's box, never enlarged, placed as
      // the memo places its text.
      const QRectF box = o.Rect.adjusted(2, 1, -2, -1);
      // A picture of 400 by 100 in a box of 100 by 50 gets min(1, 0.25, 0.5) = 0.25 and is drawn
      // as 100 by 25.
      const double scale =
          std::min({1.0, box.width() / o.Picture.width(), box.height() / o.Picture.height()});
      // After the insets a very small memo can have a box of zero or negative size; its picture is
      // left out.
      if (scale > 0) {
        QRectF target(box.topLeft(), QSizeF(o.Picture.size()) * scale);
        // Without a matching flag the picture stays at the left, and below likewise at the top.
        if (o.Align & Qt::AlignHCenter)
          target.moveLeft(box.left() + (box.width() - target.width()) / 2);
        else if (o.Align & Qt::AlignRight)
          target.moveRight(box.right());
        if (o.Align & Qt::AlignVCenter)
          target.moveTop(box.top() + (box.height() - target.height()) / 2);
        else if (o.Align & Qt::AlignBottom)
          target.moveBottom(box.bottom());
        Painter.save();
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        Painter.drawImage(target, o.Picture);
        Painter.restore();
      }
    } else if (!o.Text.isEmpty()) {
      Painter.save();
      Painter.setClipRect(o.Rect, Qt::IntersectClip);
      Painter.setFont(o.Font);
      Painter.setPen(o.FontColor);
      // WrapAnywhere counts only when WordWrap is on; without WordWrap no wrap flag is passed.
      Painter.drawText(o.Rect.adjusted(2, 1, -2, -1),
                       int(o.Align) | (!o.WordWrap      ? 0
                                       : o.WrapAnywhere ? int(Qt::TextWrapAnywhere)
                                                        : int(Qt::TextWordWrap)),
                       o.Text);
      Painter.restore();
    }
    // Drawn last and outside the content's clip, so neither fill nor content covers the lines.
    DrawFrame(Painter, o);
  }
  Painter.restore();
}

void TReport::ExportToPdf(const QString &FileName) const {
  if (FPrepared.isEmpty())
    throw EReportError(QStringLiteral("The report has no prepared pages"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(FileName);
  printer.setCreator(QStringLiteral("Tessaly"));
  // The fallback drops just the last extension: "sales.north.pdf" gives "sales.north".
  printer.setDocName(FReportName.isEmpty() ? QFileInfo(FileName).completeBaseName() : FReportName);
  PaintPages(*this, printer, 0, 0);
}

void TReport::Print(QPrinter &Printer, int From, int To) const {
  if (FPrepared.isEmpty())
    throw EReportError(QStringLiteral("The report has no prepared pages"));
  // Only native output needs a working device; PDF output goes on to the check for a file name.
  if (Printer.outputFormat() == QPrinter::NativeFormat && !Printer.isValid())
    throw EReportError(QStringLiteral("No printer is available"));
  if (const QString why = PrinterWithoutTarget(Printer); !why.isEmpty())
    throw EReportError(why);
  PaintPages(*this, Printer, From, To);
}

// An empty answer means that printing can go ahead; otherwise the answer is the message to show.
QString PrinterWithoutTarget(const QPrinter &Printer) {
  return Printer.outputFormat() == QPrinter::PdfFormat && Printer.outputFileName().isEmpty()
             ? QStringLiteral("There is no printer to print on")
             : QString();
}
