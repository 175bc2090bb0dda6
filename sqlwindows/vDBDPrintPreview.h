#pragma once

// The print preview of one diagram page: the page's print job cut into
// sheets, shown one at a time (page n is column (n - 1) mod across and row
// (n - 1) div across); Next and Previous may pass over empty sheets when
// the page's print options say so; a number outside the job shows a "bad
// page number" sheet instead of failing. Each sheet is drawn once into a
// picture that the view replays.

#include <QDialog>
#include <QPicture>

#include <functional>

class QAction;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolButton;
class TvDBDCustomModelPage;
class TvDBDPrintJob;
class TvDBDPrintOptions;

// The program's print setup reached from the designer (the start-up binds
// it to the report library's dialog): the dialog on a set of print options
// (forPrint captions its OK for printing; printerOnly leaves the printer
// choice alone), true on OK with the options changed, and printFile the
// file of a printer chosen in it (left as it was when none was chosen);
// and the printer it chose.
struct TDiagramPrintHooks {
  std::function<bool(TvDBDPrintOptions &options, bool forPrint, bool printerOnly,
                     QString &printFile)>
      PrintSetup;
  std::function<QPrinter *()> Printer;
};
TDiagramPrintHooks &DiagramPrintHooks();

// The program's printer is shared, and a PDF file it holds from another
// print (a report's) is that print's. Before a dialog shows the printer or
// a diagram prints, the diagram's own file goes onto a printer writing PDF:
// ownFile (the one chosen for the diagram in its print setup or its last
// print went into), or, without one, a file named after the diagram (name)
// in the folder of the file the printer holds. A printer holding no file is
// left so.
void OfferDiagramFile(QPrinter &printer, const QString &ownFile, const QString &name);

class TfPrintPreview : public QDialog {
  Q_OBJECT
public:
  // The job belongs to the caller and is computed already.
  TfPrintPreview(TvDBDCustomModelPage *page, TvDBDPrintJob *job, QWidget *parent = nullptr);

  int GetPageCount() const;
  // The printed sheet in screen pixels.
  QSize GetPageSize() const;
  int NextPage(int current);
  int PrevPage(int current);
  // Renders sheet n into the picture.
  void ShowPage(int n);
  // Prints sheet toPage, or with 0 every sheet (the options' range unless
  // they ask for all), into one document; the number of sheets printed, -1
  // when the printer does not start or the print fails, with the reason in
  // PrintError().
  int PrintPages(int toPage, QPrinter &printer);
  const QString &PrintError() const { return FPrintError; }
  // Shows sheet 1.
  void PreparePreview();
  // The print setup button: the page's print options in the setup dialog;
  // on OK the page keeps them and the sheets are cut again, the preview
  // staying on its sheet where that is still there. False when cancelled.
  bool EditPrintOptions();

  const QPicture &mf() const { return FPicture; }
  bool PageNotEmpty() const { return FPageNotEmpty; }
  bool BadPageNumber() const { return FBadPageNumber; }
  int CurrentPage() const { return FCurrent; }
  QSpinBox *sPage() const { return FsPage; }
  QToolButton *bPrev() const { return FbPrev; }
  QToolButton *bNext() const { return FbNext; }
  QToolButton *bPrintSetup() const { return FbPrintSetup; }
  // Print (every sheet, or the options' range) and its menu's Print page.
  QToolButton *bPrint() const { return FbPrint; }
  QAction *aPrintPage() const { return FaPrintPage; }
  QSpinBox *sZoom() const { return FsZoom; }
  QLabel *View() const { return FView; }

  // The printer of the Print button when set (tests), else the print dialog.
  std::function<QPrinter *()> OnPrinter;
  // The diagram's own print file, which the print dialog offers and a print
  // into a PDF keeps, and the name a file proposed for it is given; see
  // OfferDiagramFile. Without one the dialog offers the printer's file.
  void SetPrintFile(QString *file, const QString &name) {
    FPrintFile = file;
    FDocumentName = name;
  }

private:
  void GoTo(int n);
  // The page spin box, the count and the view after the sheets were cut
  // again, on the same sheet where it is still there.
  void Recut();
  // Print's and Print page's print dialog and printing (toPage 0: every
  // sheet, else the sheet shown).
  void PrintWithDialog(int toPage);
  void UpdateView();

  TvDBDCustomModelPage *FPage;
  TvDBDPrintJob *FJob;
  QPicture FPicture;
  bool FPageNotEmpty = false;
  bool FBadPageNumber = false;
  int FCurrent = 1;
  bool FSettingPage = false;
  QSpinBox *FsPage = nullptr;
  QLabel *FlbCount = nullptr;
  QToolButton *FbPrev = nullptr, *FbNext = nullptr, *FbPrint = nullptr, *FbPrintSetup = nullptr;
  QLabel *FView = nullptr;
  QAction *FaPrintPage = nullptr;
  QSpinBox *FsZoom = nullptr;
  QString *FPrintFile = nullptr;
  QString FDocumentName;
  QString FPrintError;
};

// The preview of a page, modal: 2 (cancel) after "There are no objects to
// print!" when nothing is on it, else the dialog's result. inform shows the
// message; show replaces the modal run when set (tests); printFile and name
// are the diagram's print file and name (TfPrintPreview::SetPrintFile).
int ShowDiagramPreview(TvDBDCustomModelPage *page, QWidget *parent,
                       const std::function<void(const QString &)> &inform,
                       const std::function<int(TfPrintPreview &)> &show = {},
                       QString *printFile = nullptr, const QString &name = {});
