#pragma once

#include "designer/engine/vDBDClasses.h"

#include <QDateTime>

#include <functional>
#include <QList>
#include <QSize>
#include <QString>

class QPainter;
class QPicture;
class QPrinter;

// Diagram printing: the part of a page to print is cut into tiles of one
// sheet's printable size at the print zoom; each tile is drawn at zoom 100
// into a picture and stretched onto its sheet, with a header and a footer
// whose texts may hold "#PAGE", "#PCOUNT", "#DATE" and "#TIME".

class TvDBDPrintOptions {
public:
  int BotColAlign = 9; // 0 left, 1 centred, 2 right; + 4 vertically centred, + 8 bottom
  QString BotColText = QStringLiteral("Page #PAGE of #PCOUNT");
  int BottomMargin = 10; // millimetres
  int LeftMargin = 10;
  bool PageArrange = false; // fit onto PagesHorz x PagesVert sheets
  int PageFrom = 0;
  int PagesHorz = 1;
  int PagesVert = 1;
  int PageTo = 0; // 0: to the last sheet
  bool PrintAllPages = true;
  bool PrintSelected = false;
  int PrintZoom = 100;
  int RightMargin = 10;
  bool ShowBounds = true;
  bool SkipEmptyPages = false;
  int TopColAlign = 9;
  QString TopColText;
  int TopMargin = 10;
  friend bool operator==(const TvDBDPrintOptions &, const TvDBDPrintOptions &) = default;
};

// A header or footer text with its macros replaced: the sheet number, the
// number of sheets, the date (short format) and the time (long format).
QString FormatColontitul(const QString &text, int page, int count, const QDateTime &now);

class TvDBDPrintJob {
public:
  explicit TvDBDPrintJob(TvDBDCustomModelPage *APage);

  TvDBDCustomModelPage *Page() const { return FPage; }
  int PagesHorz() const { return FPagesHorz; }
  int PagesVert() const { return FPagesVert; }
  int PageCount() const { return FPagesHorz * FPagesVert; }
  int PrintZoom() const { return FPrintZoom; }
  QSize PrintPageSizeD() const { return FPrintPageSizeD; }
  QSize PageSizeL() const { return FPageSizeL; }
  const QList<TvDBDFloatObject *> &PrintObjects() const { return FPrintObjects; }

  // The paging of the page on this printer with these options; false when
  // there is nothing to print. Raises EvDBDError when the margins leave no
  // printable area, or the screen reports no resolution (96 is taken
  // instead with skipErrors).
  bool CalcPrintParams(const TvDBDPrintOptions &options, QPrinter &printer, bool skipErrors);
  // Prints the sheets in the options' range with the painter, which the
  // first sheet printed begins on the printer when it is not active yet; a
  // sheet starts a new page unless it is the document's first (sheetPrinted
  // tells, and is set). Returns the number of sheets printed.
  int Print(QPrinter &printer, QPainter &painter, bool &sheetPrinted);
  // The same for the sheets from..to (from 1, row by row), whatever the
  // options' range.
  int PrintRange(QPrinter &printer, QPainter &painter, bool &sheetPrinted, int from, int to);
  const TvDBDPrintOptions &Options() const { return FOptions; }
  // One sheet (column, row from 0) as a picture of the printed page in
  // screen pixels, for a preview; true when an object was drawn on it.
  bool PrintPageTo(int horz, int vert, QPicture &picture);

private:
  // How many of the objects to print reach into a tile.
  int CountInTile(int horz, int vert) const;
  // One sheet on a painter whose units are toDevice printer pixels.
  void DrawSheet(QPainter &painter, int horz, int vert, double toDevice) const;
  TRect TileRectL(int horz, int vert) const;

  TvDBDCustomModelPage *FPage;
  TvDBDPrintOptions FOptions;
  QList<TvDBDFloatObject *> FPrintObjects;
  int FPagesHorz = 0;
  int FPagesVert = 0;
  int FPrintZoom = 100;
  double FPrinterDpiX = 600;
  double FPrinterDpiY = 600;
  double FScreenDpi = 96;
  QSize FPrintPageSizeD;
  QSize FPageSizeL;
  QRect FPrintPageRectD;
  QRect FTopColRectD;
  QRect FBottomColRectD;
  TRect FBoundRectL;
  int FFrom = 1;
  int FTo = 1;
};

// The message of a printer that does not start, with the file it writes.
QString PrintCannotStart(const QPrinter &printer);
// A printer writing PDF with no file named yet: it has nowhere to print
// until the print dialog names one.
bool PrinterLacksTarget(const QPrinter &printer);

// Prints sheets into the printer as one document titled "Visual Database
// Diagram": Sheets draws them with the printer and painter it is given and
// answers how many it drew, into Printed. The painter is not begun yet: the
// first sheet begins the document (TvDBDPrintJob::PrintRange), so that no
// sheet drawn puts nothing out. Into a file the sheets are written
// beside it and take its place only when they all reached it: a full disk
// is told, naming the file, and the file printed before stays. The
// document ends also when a sheet fails. Returns an empty text, else what
// went wrong.
QString PrintSheets(QPrinter &printer,
                    const std::function<int(QPrinter &printer, QPainter &painter)> &sheets,
                    int &printed);

// The pages in one document with these options (see PrintSheets). Returns
// an empty text, else what went wrong.
QString PrintPages(const QList<TvDBDCustomModelPage *> &pages, const TvDBDPrintOptions &options,
                   QPrinter &printer);
// The same, each page with the options optionsOf gives for it.
QString PrintPages(const QList<TvDBDCustomModelPage *> &pages,
                   const std::function<TvDBDPrintOptions(TvDBDCustomModelPage *)> &optionsOf,
                   QPrinter &printer);
