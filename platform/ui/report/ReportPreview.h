#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;
class TReport;

// The prepared pages of a report, one under the other, zoomed; Ctrl+wheel
// zooms. A toolbar offers the commands the report's preview buttons allow:
// print, export, zoom, page navigation and close.
class TReportPreview : public QWidget {
  Q_OBJECT
public:
  explicit TReportPreview(QWidget *parent = nullptr);

  TReport *Report() const { return FReport; }
  // Shows the report's prepared pages and takes its preview buttons.
  void SetReport(TReport *Report);
  // Re-reads the pages (after the report was prepared again).
  void RefreshPages();

  // Percent, 10 to 1000.
  int Zoom() const { return FZoom; }
  void SetZoom(int Value);
  // 1-based: the page the navigation went to, or, once the user scrolled,
  // the page whose top is nearest the view's top. Near the end, where the
  // last pages cannot scroll up to the top, the page gone to stays the
  // current one.
  int PageNo() const;
  void SetPageNo(int Value);
  int PageCount() const;
  // Where a page lies in the page area (for the view's own use and tests).
  QRect PageRect(int Index) const;

  QToolBar *ToolBar() const { return FToolBar; }
  QAction *aPrint() const { return FaPrint; }
  QAction *aExport() const { return FaExport; }
  QAction *aClose() const { return FaClose; }
  QAction *aZoomIn() const { return FaZoomIn; }
  QAction *aZoomOut() const { return FaZoomOut; }
  QAction *aFirst() const { return FaFirst; }
  QAction *aPrior() const { return FaPrior; }
  QAction *aNext() const { return FaNext; }
  QAction *aLast() const { return FaLast; }

  // The name the printer gives the print job, and the file a print into a
  // file proposes: the one set here (a stored report's own name), else the
  // report's name, else its file's name, else "Report".
  QString DocumentName() const;
  void SetDocumentName(const QString &Value) { FDocumentName = Value; }

  // Writes the prepared pages in a format of the export list; false with
  // the reason shown to the user (Error) when it fails.
  bool ExportTo(int Kind, const QString &FileName, QString &Error);

  // Close asked for (the Close button, Esc).
  std::function<void()> OnClose;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void UpdateCanvas();
  void UpdateActions();
  void PaintPages(QPainter &Painter, const QRect &Area);
  void PrintExecute();
  void ExportExecute();

  // The page at the view's top.
  int PageAtTop() const;

  QPointer<TReport> FReport;
  QString FDocumentName;
  int FZoom = 100;
  // The page the navigation went to (0: the page at the top), and whether
  // the navigation is moving the view.
  int FPage = 0;
  bool FMoving = false;
  QToolBar *FToolBar;
  QScrollArea *FScroll;
  QWidget *FCanvas;
  QSpinBox *FsPage;
  QLabel *FlaPages;
  QSpinBox *FsZoom;
  QAction *FaPrint, *FaExport, *FaClose, *FaZoomIn, *FaZoomOut, *FaFirst, *FaPrior, *FaNext,
      *FaLast;
  QAction *FaZoomEdit, *FaPageEdit;
};

// The program's printer for reports: every preview's print dialog works on
// it, so that the printer and the settings chosen there stay for the next
// print, in this preview or another one.
QPrinter *ReportPrinter();

// The folder the previews' Export wrote into last; empty until then (the
// dialog opens in the home folder).
QString &ReportExportFolder();

// Names the print job for a print dialog on the printer. A printer that
// writes a file is given the name as its file, in the folder of the file
// written last (at first the home folder): the dialog proposes it, where it
// proposed the last file's name or none at all. Characters that would lead
// into another folder are replaced.
void SetPrintDocument(QPrinter &Printer, const QString &Name);

// The name a report prints under: its own name, else its template file's
// name, else "Report".
QString ReportDocumentName(const TReport *Report);

// The preview in a window of its own: modal when the report's preview
// options say so (the call then returns when the window closes).
void ShowReportPreview(TReport *Report, QWidget *Parent = nullptr);
