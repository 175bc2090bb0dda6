#pragma once

// The print preview of one query page's diagram: the boxes and links of its
// work area cut into printer pages with an optional header and footer line,
// shown page by page (the page box, and the next and previous commands,
// which may pass over empty pages) and printed one print job per page:
// every page of the options or, from the print button's menu, the page
// shown. Each page is drawn once into a picture, which the view and the
// printer both replay. The page maths are in QBPrintPreviewRules.h.

#include "sqlwindows/QBPrintPreviewRules.h"

#include <QDialog>
#include <QPicture>

#include <functional>

class QAction;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolButton;
class TCustomQueryBuilder;

class TfmBaseQBPrintPreview : public QDialog {
  Q_OBJECT
public:
  TfmBaseQBPrintPreview(TCustomQueryBuilder *Builder, TQBPrintOptions *Options,
                        QWidget *Parent = nullptr);

  // The pages for a printer, or for metrics given directly.
  void PreparePreview(QPrinter &Printer);
  void PreparePreview(const TQBPrinterMetrics &Printer);
  const TQBPageLayout &Layout() const { return FLayout; }
  int GetPageCount() const { return FLayout.PageCount(); }
  QSize GetPageSize() const { return FLayout.PageSize; }
  int TextHeight() const { return FTextHeight; }

  // Draws the page (from 1) into the page picture; true when it shows a
  // box or a link.
  bool DrawPage(int Page);
  const QPicture &PagePicture() const { return FPicture; }
  bool PageNotEmpty() const { return FPageNotEmpty; }
  int NextPage(int Page);
  int PrevPage(int Page);
  // Prints the page, or with 0 the pages of the options; each page is a
  // print job of its own. Answers the pages printed; a file the disk did not
  // take whole is told, keeps its old pages and counts none.
  QList<int> PrintPage(int Page, QPrinter &Printer);
  // Before each job starts (tests give every job its own file).
  std::function<void(int Page, QPrinter &Printer)> OnStartJob;

  int CurrentPage() const { return FCurrentPage; }
  // Shows the page (kept within the pages); the page box follows.
  void ShowPage(int Page);
  QLabel *PageLabel() const { return FPageLabel; }
  QSpinBox *sPage() const { return FsPage; }
  QAction *aPrevPage() const { return FaPrevPage; }
  QAction *aNextPage() const { return FaNextPage; }
  QAction *aPrint() const { return FaPrint; }
  QAction *aPrintPage() const { return FaPrintPage; }
  QAction *aPrintSetup() const { return FaPrintSetup; }

private:
  bool IsEmptyPage(int Page);
  // The print dialog on the program's printer, then the pages it chose:
  // at first every page, or with ShownPage the page shown.
  void PrintWithDialog(bool ShownPage);
  void PrintSetup();

  TCustomQueryBuilder *FQueryBuilder;
  TQBPrintOptions *FOptions;
  TQBPrinterMetrics FPrinter;
  TQBPageLayout FLayout;
  QSize FFieldSize;
  int FTextHeight = 0;
  QPicture FPicture;
  bool FPageNotEmpty = false;
  int FCurrentPage = 1;
  QLabel *FView = nullptr;
  QLabel *FPageLabel = nullptr;
  QAction *FaPrintSetup = nullptr, *FaPrevPage = nullptr, *FaNextPage = nullptr, *FaPrint = nullptr,
          *FaPrintPage = nullptr;
  QSpinBox *FZoom = nullptr, *FsPage = nullptr;
};

// Shows the preview of the page's diagram modally; the dialog's result.
int ShowQBPrintPreview(TCustomQueryBuilder *Builder, TQBPrintOptions *Options,
                       QWidget *Parent = nullptr);

// The program's print setup dialog and its printer, which the program binds
// (the library below it holds them). Unbound, the builder's own small setup
// serves and every print asks for its printer.
struct TQBPrintHooks {
  // The print setup on the options; true on OK, and only then are the
  // values written back.
  std::function<bool(TQBPrintOptions &Options, QWidget *Parent)> PrintSetup;
  std::function<QPrinter *()> Printer;
};
TQBPrintHooks &QBPrintHooks();

// The print setup: margins, page frame, empty pages and the header and
// footer lines (in the program's dialog also the printer, the pages to print
// and the alignment of the lines); true when the user confirmed.
bool EditQBPrintOptions(TQBPrintOptions *Options, QWidget *Parent = nullptr);
