/*
 * Splits the objects of diagram pages into sheets and draws them, with header and footer, on a
 * printer, into a file or into a picture. CalcPrintParams has to come first and return true: it
 * chooses the objects, the printable area, the zoom and the grid of tiles, which the tile, drawing
 * and printing methods then read from the job's fields. PrintPages makes one job per diagram page
 * and runs them all inside PrintSheets, which owns the painter and the output file. One painter
 * and one sheetPrinted flag pass through all jobs, so that several diagram pages become one
 * document. Failures inside travel as exceptions and leave PrintPages as a message, empty on
 * success.
 */
#include "designer/window/vDBDPrint.h"

#include "platform/report/PrintFiles.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>

// Replaces the placeholders, which are case sensitive, wherever they occur: "#PAGE/#PCOUNT" for
// sheet 2 of 6 gives "2/6". Date and time follow the default locale.
QString FormatColontitul(const QString &text, int page, int count, const QDateTime &now) {
  QString result = text;
  result.replace(QStringLiteral("#PAGE"), QString::number(page));
  result.replace(QStringLiteral("#PCOUNT"), QString::number(count));
  const QLocale locale;
  result.replace(QStringLiteral("#DATE"), locale.toString(now.date(), QLocale::ShortFormat));
  result.replace(QStringLiteral("#TIME"), locale.toString(now.time(), QLocale::LongFormat));
  return result;
}

namespace {

// The printer would not begin the document at its first sheet.
struct TPrintNotStarted {};

// Measuring in CalcPrintParams and drawing in DrawSheet both take this font; a different one in
// either place would make the reserved strip and the text disagree.
QFont ColontitulFont() {
  QFont font(QStringLiteral("Verdana"));
  font.setPointSize(8);
  return font;
}

// The low two bits choose the horizontal place (1 centre, 2 right, 0 and 3 left); 8 is bottom and
// wins over 4, the vertical centre, and neither means top. So 6 is right and vertically centred, 9
// is centred at the bottom.
int AlignFlags(int align) {
  int flags = Qt::TextSingleLine;
  flags |= (align & 3) == 1 ? Qt::AlignHCenter : (align & 3) == 2 ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (align & 8) ? Qt::AlignBottom : (align & 4) ? Qt::AlignVCenter : Qt::AlignTop;
  return flags;
}

} // namespace

TvDBDPrintJob::TvDBDPrintJob(TvDBDCustomModelPage *APage) : FPage(APage) {}

// Returns false when there is nothing to print; the sizes and the grid are then not computed and
// the job must not be printed. Throws when the margins use up the sheet, and, unless skipErrors is
// set, when the screen has no resolution.
bool TvDBDPrintJob::CalcPrintParams(const TvDBDPrintOptions &options, QPrinter &printer,
                                    bool skipErrors) {
  FOptions = options;
  // Puts the painter's origin at the corner of the paper, not of the printable area, so the
  // margins below can be counted from the paper's edge.
  printer.setFullPage(true);
  const int resolution = printer.resolution();
  FPrinterDpiX = resolution;
  FPrinterDpiY = resolution;
  FScreenDpi = FPage->Model()->ScreenDpi();
  if (FScreenDpi <= 0) {
    if (!skipErrors)
      throw EvDBDError(QStringLiteral("The screen reports no resolution."));
    FScreenDpi = 96;
  }
  const QPageLayout layout = printer.pageLayout();
  FPrintPageSizeD = layout.fullRectPixels(resolution).size();
  // The printer's unprintable edge: the paint rectangle at its minimum margins.
  QPageLayout least = layout;
  least.setMargins(layout.minimumMargins());
  const QRect leastPaint = least.paintRectPixels(resolution);
  const double perMmX = FPrinterDpiX / 25.4, perMmY = FPrinterDpiY / 25.4;
  // Margins are in millimetres: 10 mm at 600 dpi is 236 pixels. The unprintable edge wins where it
  // is wider than the margin asked for.
  const int left = std::max(int(std::lround(options.LeftMargin * perMmX)), leastPaint.left());
  const int top = std::max(int(std::lround(options.TopMargin * perMmY)), leastPaint.top());
  // QRect::right() is the last pixel inside the rectangle, hence the extra 1: a sheet 4960 wide
  // whose paint area ends at pixel 4859 has an edge of 100.
  const int right = std::max(int(std::lround(options.RightMargin * perMmX)),
                             FPrintPageSizeD.width() - leastPaint.right() - 1);
  const int bottom = std::max(int(std::lround(options.BottomMargin * perMmY)),
                              FPrintPageSizeD.height() - leastPaint.bottom() - 1);

  // The objects: the selection (when asked and there is one) or all; a
  // connector only with both of its ends.
  FPrintObjects.clear();
  // With PrintSelected set but nothing selected, the whole page is printed.
  const bool selectedOnly = options.PrintSelected && FPage->SelectionCount() > 0;
  // Connectors stay out of this set, since whether they print depends on their ends, which are
  // known only when the set is complete.
  QSet<TvDBDFloatObject *> taken;
  for (int i = 0; i < FPage->ObjectsCount(); ++i) {
    TvDBDFloatObject *obj = FPage->GetObject(i);
    if (!obj->Visible() || qobject_cast<TvDBDConnector *>(obj))
      continue;
    if (!selectedOnly || obj->Selected())
      taken.insert(obj);
  }
  if (selectedOnly)
    for (int i = 0; i < FPage->SelectionCount(); ++i) {
      TvDBDFloatObject *obj = FPage->GetSelection(i);
      // A selected part stands for its outermost parent, so the whole parent object is printed.
      while (obj && obj->ParentObj())
        obj = obj->ParentObj();
      if (obj && obj->Visible() && !qobject_cast<TvDBDConnector *>(obj))
        taken.insert(obj);
    }
  // Walks the page again instead of the set, because a QSet has no order: the print list keeps the
  // page's order of objects.
  for (int i = 0; i < FPage->ObjectsCount(); ++i) {
    TvDBDFloatObject *obj = FPage->GetObject(i);
    if (taken.contains(obj))
      FPrintObjects << obj;
    else if (auto *c = qobject_cast<TvDBDConnector *>(obj))
      if (c->Visible() && taken.contains(c->BeginObj()) && taken.contains(c->EndObj()))
        FPrintObjects << c;
  }
  if (FPrintObjects.isEmpty())
    return false;
  bool first = true;
  for (TvDBDFloatObject *obj : std::as_const(FPrintObjects)) {
    FBoundRectL = first ? obj->ObjRectL() : FBoundRectL.United(obj->ObjRectL());
    first = false;
  }
  // A full print keeps the empty space between the page's origin and the objects: objects from
  // (50, 30) on are printed from (0, 0). A selection starts at its own top left corner.
  if (!selectedOnly) {
    FBoundRectL.Left = std::min(FBoundRectL.Left, 0);
    FBoundRectL.Top = std::min(FBoundRectL.Top, 0);
  }
  FFrom = options.PrintAllPages ? 1 : options.PageFrom;
  // A PageTo of 0 means up to the last sheet.
  FTo = options.PrintAllPages || options.PageTo == 0 ? INT_MAX : options.PageTo;
  // The size of the whole drawing in printer pixels at zoom 100: 960 units at 96 dpi become 6000
  // pixels at 600 dpi.
  const QSize printSizeD(int(FBoundRectL.Width() * FPrinterDpiX / FScreenDpi),
                         int(FBoundRectL.Height() * FPrinterDpiY / FScreenDpi));

  // Header and footer, measured on the screen and taken to the printer.
  const QFontMetrics metrics(ColontitulFont());
  // Height of the strip in printer pixels; an empty text reserves none. The sheet count is not
  // known yet, so the text is measured as sheet 1 of 1, which is enough for the height of a single
  // line.
  auto heightOf = [&](const QString &text, int align) {
    if (text.isEmpty())
      return 0;
    const QRect r = metrics.boundingRect(QRect(0, 0, INT_MAX / 4, INT_MAX / 4), AlignFlags(align),
                                         FormatColontitul(text, 1, 1, QDateTime::currentDateTime()));
    return int(std::lround(r.height() * FPrinterDpiY / FScreenDpi));
  };
  const int topHeight = heightOf(options.TopColText, options.TopColAlign);
  const int bottomHeight = heightOf(options.BotColText, options.BotColAlign);
  const int pageRight = FPrintPageSizeD.width() - right;
  const int pageBottom = FPrintPageSizeD.height() - bottom;
  // QRect takes its second corner as inside the rectangle, hence each - 1. A strip of height 0
  // thus becomes an empty rectangle and leaves its room to the drawing area.
  FTopColRectD = QRect(QPoint(left, top), QPoint(pageRight - 1, top + topHeight - 1));
  FBottomColRectD = QRect(QPoint(left, pageBottom - bottomHeight), QPoint(pageRight - 1, pageBottom - 1));
  FPrintPageRectD = QRect(QPoint(left, top + topHeight), QPoint(pageRight - 1, pageBottom - bottomHeight - 1));
  if (FPrintPageRectD.width() <= 0 || FPrintPageRectD.height() <= 0)
    throw EvDBDError(QStringLiteral("The margins leave no printable area on the sheet."));
  const QSize pageSizeD = FPrintPageRectD.size();

  // The zoom: as asked, or the largest that fits the asked number of sheets.
  const int wantHorz = std::max(1, options.PagesHorz), wantVert = std::max(1, options.PagesVert);
  // The estimate for PageArrange is rounded and may come out slightly too large, so the loop below
  // checks it against the real grid. Example: 961 units at 96 dpi, one sheet of 4800 pixels at 600
  // dpi. The drawing is 6006 pixels wide and the estimate 80; a tile then holds 960 units, which
  // needs two sheets. At 79 it holds 972, and one is enough.
  int zoom = options.PrintZoom;
  if (options.PageArrange)
    zoom = std::min(int(std::lround(double(pageSizeD.width()) * wantHorz * 100.0 /
                                    (printSizeD.width() + 10))),
                    int(std::lround(double(pageSizeD.height()) * wantVert * 100.0 /
                                    (printSizeD.height() + 10))));
  zoom = std::max(1, zoom);
  for (;;) {
    FPrintZoom = zoom;
    FPageSizeL = QSize(std::max(1, int(FScreenDpi * pageSizeD.width() * 100 / (FPrinterDpiX * zoom))),
                       std::max(1, int(FScreenDpi * pageSizeD.height() * 100 / (FPrinterDpiY * zoom))));
    // Division rounded up: 961 units on tiles of 960 take 2 sheets, 960 take 1.
    FPagesHorz = (FBoundRectL.Width() + FPageSizeL.width() - 1) / FPageSizeL.width();
    FPagesVert = (FBoundRectL.Height() + FPageSizeL.height() - 1) / FPageSizeL.height();
    FPagesHorz = std::max(1, FPagesHorz);
    FPagesVert = std::max(1, FPagesVert);
    // A fixed zoom leaves after one pass. With PageArrange the zoom falls by 1 until the grid
    // fits, and stops at 1 even if it does not.
    if (!options.PageArrange || (FPagesHorz <= wantHorz && FPagesVert <= wantVert) || zoom <= 1)
      break;
    --zoom;
  }
  return true;
}

// Tiles are laid from the top left of the bounds, all of the same size, so the last column and row
// may reach beyond the objects.
TRect TvDBDPrintJob::TileRectL(int horz, int vert) const {
  const int x = FBoundRectL.Left + horz * FPageSizeL.width();
  const int y = FBoundRectL.Top + vert * FPageSizeL.height();
  return TRect(x, y, x + FPageSizeL.width(), y + FPageSizeL.height());
}

// Works with bounding rectangles grown by 1, so an object right at a tile's border can count for
// the neighbouring tile too.
int TvDBDPrintJob::CountInTile(int horz, int vert) const {
  const TRect r = TileRectL(horz, vert);
  int count = 0;
  for (TvDBDFloatObject *obj : FPrintObjects)
    count += obj->ObjRectL().Inflate(1, 1).Intersects(r);
  return count;
}

// toDevice turns the printer pixels of the stored rectangles into those of the painter: 1 on the
// printer, the ratio of screen to printer resolution in a preview. Both outputs therefore share
// one layout.
void TvDBDPrintJob::DrawSheet(QPainter &painter, int horz, int vert, double toDevice) const {
  auto device = [toDevice](const QRect &r) {
    return QRect(QPoint(int(std::lround(r.left() * toDevice)), int(std::lround(r.top() * toDevice))),
                 QSize(int(std::lround(r.width() * toDevice)),
                       int(std::lround(r.height() * toDevice))));
  };
  // Sheets are numbered from 1, row by row: with 3 across, horz 1 and vert 2 give sheet 8.
  // PrintRange counts in the same order.
  const int sheet = horz + vert * FPagesHorz + 1;
  const QRect pageRect = device(FPrintPageRectD);
  // The tile at zoom 100, stretched onto the sheet's drawing area.
  const TRect tileL = TileRectL(horz, vert);
  painter.save();
  // The clip is set before translate and scale because its rectangle is in unscaled painter units.
  // It cuts off objects that reach into the next tile or the header and footer.
  painter.setClipRect(pageRect);
  painter.translate(pageRect.topLeft());
  painter.scale(double(pageRect.width()) / FPageSizeL.width(),
                double(pageRect.height()) / FPageSizeL.height());
  TvDBDScalingSystem scale;
  scale.SetZoom(100);
  scale.SetXOrgD(tileL.Left);
  scale.SetYOrgD(tileL.Top);
  FPage->DrawTo(painter, QRegion(0, 0, tileL.Width(), tileL.Height()), scale, pmPrint,
                &FPrintObjects);
  // Drops the clip and the scale, without which the header and footer would be cut off and
  // stretched.
  painter.restore();
  // Taken once per sheet, so header and footer show the same moment.
  const QDateTime now = QDateTime::currentDateTime();
  painter.save();
  painter.setFont(ColontitulFont());
  painter.setPen(Qt::black);
  if (!FOptions.TopColText.isEmpty())
    painter.drawText(device(FTopColRectD), AlignFlags(FOptions.TopColAlign),
                     FormatColontitul(FOptions.TopColText, sheet, PageCount(), now));
  if (!FOptions.BotColText.isEmpty())
    painter.drawText(device(FBottomColRectD), AlignFlags(FOptions.BotColAlign),
                     FormatColontitul(FOptions.BotColText, sheet, PageCount(), now));
  if (FOptions.ShowBounds) {
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(pageRect);
  }
  painter.restore();
}

int TvDBDPrintJob::Print(QPrinter &printer, QPainter &painter, bool &sheetPrinted) {
  return PrintRange(printer, painter, sheetPrinted, FFrom, FTo);
}

// Prints the sheets from..to, both included, and returns how many were drawn. Skipped sheets keep
// their numbers: on a grid of 2 by 2, the range 2 to 3 gives the top right and the bottom left
// sheet.
int TvDBDPrintJob::PrintRange(QPrinter &printer, QPainter &painter, bool &sheetPrinted, int from,
                              int to) {
  int printed = 0;
  int sheet = 1;
  for (int v = 0; v < FPagesVert; ++v)
    for (int h = 0; h < FPagesHorz; ++h, ++sheet) {
      if (sheet < from || sheet > to)
        continue;
      if (FOptions.SkipEmptyPages && CountInTile(h, v) == 0)
        continue;
      // The document begins with its first sheet: a range whose sheets are
      // all skipped puts no blank sheet out of the printer.
      if (!painter.isActive() && !painter.begin(&printer))
        throw TPrintNotStarted();
      // Beginning the painter already opens the first sheet, so a new one is asked for only from
      // the second on. The flag belongs to the caller and also covers sheets of earlier jobs.
      if (sheetPrinted && !printer.newPage())
        throw EvDBDError(QStringLiteral("The printer refused a new sheet."));
      sheetPrinted = true;
      DrawSheet(painter, h, v, 1.0);
      ++printed;
    }
  return printed;
}

// Records one sheet in screen pixels and returns whether its tile holds objects. With
// SkipEmptyPages an empty tile gives a plain white sheet, without header, footer or frame.
bool TvDBDPrintJob::PrintPageTo(int horz, int vert, QPicture &picture) {
  const int drawn = CountInTile(horz, vert);
  const double toScreen = FScreenDpi / FPrinterDpiX;
  const QSize size(int(std::lround(FPrintPageSizeD.width() * toScreen)),
                   int(std::lround(FPrintPageSizeD.height() * toScreen)));
  picture = QPicture();
  {
    // The inner block ends the painter, and with it the recording, before the picture's bounding
    // rectangle is set to the full sheet.
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (drawn > 0 || !FOptions.SkipEmptyPages)
      DrawSheet(painter, horz, vert, toScreen);
  }
  picture.setBoundingRect(QRect(QPoint(0, 0), size));
  return drawn > 0;
}

QString PrintCannotStart(const QPrinter &printer) {
  return QStringLiteral("Printing cannot start%1.")
      .arg(printer.outputFileName().isEmpty()
               ? QString()
               : QStringLiteral(": \"%1\" cannot be written").arg(printer.outputFileName()));
}

bool PrinterLacksTarget(const QPrinter &printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
}

QString PrintPages(const QList<TvDBDCustomModelPage *> &pages, const TvDBDPrintOptions &options,
                   QPrinter &printer) {
  return PrintPages(
      pages, [&options](TvDBDCustomModelPage *) { return options; }, printer);
}

// Runs the callback, which must draw on the printer it is handed and begin the painter itself.
// Returns an empty string or the message; printed stays 0 when the callback throws.
QString PrintSheets(QPrinter &printer,
                    const std::function<int(QPrinter &printer, QPainter &painter)> &sheets,
                    int &printed) {
  printed = 0;
  printer.setDocName(QStringLiteral("Visual Database Diagram"));
  printer.setFullPage(true);
  // The printer's own file says nothing of a write that failed: the old
  // file would be cut to what fitted.
  TPrintFile file(printer);
  // Begun by the first sheet drawn (see PrintRange).
  QPainter painter;
  QString error;
  try {
    printed = sheets(file.Printer(), painter);
  } catch (const TPrintNotStarted &) {
    // This message is already complete, so it bypasses the "Cannot write the file" wrapping below.
    return PrintCannotStart(printer);
  } catch (const Exception &e) {
    error = e.Message();
  }
  // No sheet drawn: no document was begun, and the file printed before
  // stays as it was.
  if (!painter.isActive())
    return error;
  // The painter has to end before the commit, as ending it finishes the document's output.
  const bool ended = painter.end();
  if (file.FileName().isEmpty())
    return error;
  // An earlier error, or a painter that did not end well, prevents the commit.
  if (error.isEmpty() && !(ended && file.Commit()))
    error = file.ErrorString().isEmpty() ? QStringLiteral("the printing did not end properly")
                                         : file.ErrorString();
  return error.isEmpty()
             ? QString()
             : QStringLiteral("Cannot write the file %1: %2").arg(file.FileName(), error);
}

QString PrintPages(const QList<TvDBDCustomModelPage *> &pages,
                   const std::function<TvDBDPrintOptions(TvDBDCustomModelPage *)> &optionsOf,
                   QPrinter &printer) {
  const QString nothing = QStringLiteral("There are no objects to print!");
  // Pages without objects start no print at all: no blank sheet comes out
  // of the printer, and a file printed before stays as it was.
  try {
    // A trial run of the calculation only, which stops at the first page with something to print.
    // optionsOf is asked again in the real run, so it has to give the same answer for a page both
    // times.
    if (std::none_of(pages.begin(), pages.end(), [&](TvDBDCustomModelPage *page) {
          return TvDBDPrintJob(page).CalcPrintParams(optionsOf(page), printer, true);
        }))
      return nothing;
  } catch (const Exception &e) {
    return e.Message();
  }
  int printed = 0;
  const QString error = PrintSheets(
      printer,
      [&](QPrinter &target, QPainter &painter) {
        // Lives across all pages, so the first sheet of the second page starts on new paper. Sheet
        // numbers and the from/to range, in contrast, start anew with each page.
        bool sheetPrinted = false;
        int count = 0;
        for (TvDBDCustomModelPage *page : pages) {
          TvDBDPrintJob job(page);
          if (job.CalcPrintParams(optionsOf(page), target, true))
            count += job.Print(target, painter, sheetPrinted);
        }
        return count;
      },
      printed);
  // There were objects, but the range or SkipEmptyPages left no sheet to draw.
  if (error.isEmpty() && printed == 0)
    return nothing;
  return error;
}
