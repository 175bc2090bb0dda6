#include "reports/DepTreePrintPreviewF.h"

#include "frames/BaseDepTreeF.h"
#include "frames/DepTreeView.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/report/PrintFiles.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportPreview.h"

#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>

#include <memory>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTime>

#include <cmath>

using namespace BasePrintOptionsF;

namespace {

// A header or footer as it prints: its lines one below the other, whatever
// line ends they were typed with.
QString PrintLines(const QString &Text) {
  QString text = Text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString NoPrintableAreaText() {
  return GetMessageString(QStringLiteral("sNoPrintableArea"),
                          QStringLiteral("The margins leave no printable area on the sheet."));
}

int LineCount(const QString &Text) {
  return Text.isEmpty() ? 0 : int(PrintLines(Text).count(QLatin1Char('\n'))) + 1;
}

} // namespace

QString ReplacePrintMacros(const QString &Text, int Page, int PageCount) {
  QString out = Text;
  const QLocale locale = QLocale::system();
  // "#PCOUNT" before "#PAGE": neither is a prefix of the other, but the
  // order keeps a replaced number from meeting the next macro.
  const std::pair<const char *, QString> macros[] = {
      {"#PCOUNT", QString::number(PageCount)},
      {"#PAGE", QString::number(Page)},
      {"#DATE", locale.toString(QDate::currentDate(), QLocale::ShortFormat)},
      {"#TIME", locale.toString(QTime::currentTime(), QLocale::ShortFormat)}};
  for (const auto &[macro, value] : macros)
    out.replace(QLatin1String(macro), value, Qt::CaseInsensitive);
  return out;
}

TfmBaseDepTreePrintPreview::TfmBaseDepTreePrintPreview(QWidget *owner)
    : TfmBasePrintPreview(owner) {
  setObjectName(QStringLiteral("fmBaseDepTreePrintPreview"));
}

bool TfmBaseDepTreePrintPreview::SkipEmpty() const {
  return FOptions && FOptions->SkipEmptyPages;
}

void TfmBaseDepTreePrintPreview::PreparePreview() {
  QPrinter *printer = ProgramPrinter();
  const QScreen *screen = QGuiApplication::primaryScreen();
  const double sx = screen ? screen->logicalDotsPerInchX() : 96;
  const double sy = screen ? screen->logicalDotsPerInchY() : 96;
  const double px = std::max(1, printer->logicalDpiX());
  const double py = std::max(1, printer->logicalDpiY());
  const QRect paint = printer->pageLayout().paintRectPixels(printer->resolution());
  const QRect full = printer->pageLayout().fullRectPixels(printer->resolution());
  FPrinterRect = QRect(0, 0, paint.width(), paint.height());
  FPageSize =
      QSize(std::max(1, int(paint.width() * sx / px)), std::max(1, int(paint.height() * sy / py)));
  // A margin in millimetres, at least the printer's own offset, in screen
  // pixels.
  auto margin = [&](int mm, int offset, double p, double s) {
    const int printerPixels = std::max(int(p * 10 * mm / 254), offset);
    return int(s * printerPixels / p) + 1;
  };
  const TPrintOptions defaults;
  const TPrintOptions &o = FOptions ? *FOptions : defaults;
  const int offsetX = paint.left() - full.left();
  const int offsetY = paint.top() - full.top();
  int left = margin(o.LeftMargin, offsetX, px, sx);
  int right = margin(o.RightMargin, offsetX, px, sx);
  int top = margin(o.TopMargin, offsetY, py, sy);
  int bottom = margin(o.BottomMargin, offsetY, py, sy);
  const int textHeight = QFontMetrics(FView ? FView->font() : font()).height();
  // The header and the footer take the room of all their lines.
  if (const int lines = LineCount(o.TopColText))
    top += lines * textHeight + 2;
  if (const int lines = LineCount(o.BotColText))
    bottom += lines * textHeight + 2;
  FPart = QRect(left, top, std::max(1, FPageSize.width() - left - right),
                std::max(1, FPageSize.height() - top - bottom));
  const QSize field = FView ? FView->FieldSize() : QSize();
  FAcross = std::max(1, int(std::ceil(double(field.width()) / FPart.width())));
  FDown = std::max(1, int(std::ceil(double(field.height()) / FPart.height())));
  // Margins wider or higher than the sheet leave nothing to print on: told,
  // and no pages (the tree was cut into slivers of a pixel, pages by the
  // thousand).
  if (FPageSize.width() - left - right < 1 || FPageSize.height() - top - bottom < 1) {
    FAcross = FDown = 0;
    ShowErrorMessage(NoPrintableAreaText());
  }
  TfmBasePrintPreview::PreparePreview();
}

bool TfmBaseDepTreePrintPreview::RenderPage(int Page) {
  if (FAcross <= 0) {
    mf() = QPicture();
    return false;
  }
  const int column = (Page - 1) % FAcross;
  const int row = (Page - 1) / FAcross;
  const int dx = column * FPart.width() - FPart.left();
  const int dy = row * FPart.height() - FPart.top();
  mf() = QPicture();
  QPainter painter(&mf());
  painter.setClipRect(QRect(QPoint(0, 0), FPageSize));
  painter.setPen(QPen(Qt::black, 0));
  const TPrintOptions defaults;
  const TPrintOptions &o = FOptions ? *FOptions : defaults;
  if (o.ShowBounds)
    painter.drawRect(FPart.adjusted(-1, -1, 0, 0));
  if (FView)
    painter.setFont(FView->font());
  const int band = FPageSize.width() - FPart.left() - (FPageSize.width() - FPart.right() - 1);
  if (!o.TopColText.isEmpty())
    painter.drawText(QRect(FPart.left(), 0, band, FPart.top() - 2),
                     int(QtAlignmentOfFlags(o.TopColAlign)),
                     ReplacePrintMacros(PrintLines(o.TopColText), Page, GetPageCount()));
  if (!o.BotColText.isEmpty()) {
    const int start = FPart.bottom() + 1 + 2;
    painter.drawText(QRect(FPart.left(), start, band, FPageSize.height() - start),
                     int(QtAlignmentOfFlags(o.BotColAlign)),
                     ReplacePrintMacros(PrintLines(o.BotColText), Page, GetPageCount()));
  }
  painter.setClipRect(FPart);
  const bool shown = FView && FView->Draw(&painter, dx, dy);
  painter.end();
  mf().setBoundingRect(QRect(QPoint(0, 0), FPageSize));
  return shown;
}

int TfmBaseDepTreePrintPreview::GetNextPage(int Page) {
  const int count = GetPageCount();
  if (Page >= count)
    return Page;
  for (int n = Page + 1; n <= count; ++n)
    if (RenderPage(n) || !SkipEmpty())
      return n;
  RenderPage(Page);
  return Page;
}

int TfmBaseDepTreePrintPreview::GetPrevPage(int Page) {
  if (Page <= 1) {
    RenderPage(1);
    return 1;
  }
  for (int n = Page - 1; n >= 1; --n)
    if (RenderPage(n) || !SkipEmpty())
      return n;
  RenderPage(Page);
  return Page;
}

void TfmBaseDepTreePrintPreview::PrintPage(int Page) {
  const int count = GetPageCount();
  if (count <= 0) {
    ShowErrorMessage(NoPrintableAreaText());
    return;
  }
  QList<int> pages;
  if (Page > 0) {
    pages << Page;
  } else {
    const TPrintOptions defaults;
    const TPrintOptions &o = FOptions ? *FOptions : defaults;
    const int from = o.PrintAllPages ? 1 : o.PageFrom;
    const int to = o.PrintAllPages ? count : o.PageTo;
    for (int n = std::max(1, from); n <= std::min(count, to); ++n)
      pages << n;
  }
  QPrinter *printer = ProgramPrinter();
  printer->setDocName(FDocumentName);
  // Into a file the tree goes into its own: the one chosen in its print
  // setup or its last print went into. The program's printer is shared, and
  // a file it holds that another print chose (a report's PDF) is that
  // print's, not one to write the tree over; a tree without a file of its
  // own gets one named after it, in the same folder.
  if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty() &&
      (!FOptions || printer->outputFileName() != FOptions->PrintFile)) {
    if (FOptions && !FOptions->PrintFile.isEmpty())
      printer->setOutputFileName(FOptions->PrintFile);
    else
      SetPrintDocument(*printer, FDocumentName);
  }
  const QString file = printer->outputFileName();
  const QString name = printer->printerName();
  // Each page is a print job of its own on a printer. Into a file the pages
  // go as one job: a job per page would write each over the one before. The
  // file is written beside its place and put there only when whole, so that
  // a full disk is told and the old file stays.
  std::unique_ptr<TPrintFile> target;
  std::unique_ptr<QPainter> painter;
  for (int n : std::as_const(pages)) {
    if (!RenderPage(n) && SkipEmpty())
      continue;
    if (painter && target) {
      target->Printer().newPage();
    } else {
      painter.reset();
      if (const QString why = PrinterWithoutTarget(*printer); !why.isEmpty()) {
        ShowErrorMessage(why);
        return;
      }
      if (!file.isEmpty())
        target = std::make_unique<TPrintFile>(*printer);
      painter = std::make_unique<QPainter>(target ? &target->Printer() : printer);
      if (!painter->isActive()) {
        // Without a printer to print on nothing would come out, and nothing
        // said so.
        ShowErrorMessage(!file.isEmpty() ? QStringLiteral("Cannot write the file %1").arg(file)
                         : name.isEmpty()
                             ? QStringLiteral("There is no printer to print on")
                             : QStringLiteral("The printer %1 cannot print").arg(name));
        return;
      }
      if (FOptions && printer->outputFormat() == QPrinter::PdfFormat)
        FOptions->PrintFile = file;
    }
    // The picture is recorded at the screen's resolution; played on the
    // printer it is scaled to the printer's, which stretches the page over
    // the printable rectangle.
    painter->drawPicture(0, 0, mf());
  }
  if (target && painter) {
    const bool ended = painter->end();
    painter.reset();
    if (!ended || !target->Commit())
      ShowErrorMessage(QStringLiteral("Cannot write the file %1: %2")
                           .arg(file, target->ErrorString().isEmpty()
                                          ? QStringLiteral("the printing did not end properly")
                                          : target->ErrorString()));
  }
}

// --- the window's printing ------------------------------------------------------

TPrintOptions *DepTreePrintOptions(TfmBaseDepTree *Window) {
  auto *options = Window->findChild<TPrintOptions *>(QStringLiteral("DepTreePrintOptions"),
                                                     Qt::FindDirectChildrenOnly);
  if (!options) {
    options = new TPrintOptions(Window);
    options->setObjectName(QStringLiteral("DepTreePrintOptions"));
  }
  return options;
}

void ShowDepTreePrintPreview(TfmBaseDepTree *Window) {
  auto *preview = CreateForm<TfmBaseDepTreePrintPreview>(Window);
  preview->SetView(Window->dtvDep());
  preview->SetPrintOptions(DepTreePrintOptions(Window));
  const QString object = Window->ObjectName().trimmed();
  if (!object.isEmpty())
    preview->SetDocumentName(QStringLiteral("Dependency Tree - ") + object);
  preview->PreparePreview();
  RunModalDialog(preview);
  preview->Free();
}

void EditDepTreePrintOptions(TfmBaseDepTree *Window) {
  EditPrintOptions(DepTreePrintOptions(Window), false, true, false);
}
