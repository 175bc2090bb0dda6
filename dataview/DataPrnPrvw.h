#pragma once

#include "dataview/DataPrintReport.h"

#include <QHash>
#include <QPointer>
#include <QComboBox>
#include <QSpinBox>
#include <QToolBar>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QPrinter;
class QProgressBar;
class QScrollArea;
class TDataPrintPageView;

// The print preview of grid data, embedded in the data frame's print page:
// the pages of its grid report, zoomed, with page navigation, printing (Esc
// stops a job at the next page), page setup, title and page numbering. Its
// commands go on a bar of the host; the chosen settings are kept in the
// application's report settings for the next preview.
class TfmDataPrnPrvw : public QWidget {
  Q_OBJECT
public:
  // Zoom modes: a factor, the page width, whole pages (columns by rows).
  enum TZoomMode { zmFactor, zmPageWidth, zmWholePages };

  explicit TfmDataPrnPrvw(QWidget *Parent = nullptr);
  ~TfmDataPrnPrvw() override;

  TDataPrintReport &Report() { return FReport; }
  // After the report was built: the pages shown anew from the first.
  void InitContent();
  // The report's settings changed: laid out and shown again.
  void SetSettings(const TDataPrintSettings &Value);

  // Puts the preview's commands on the host's bar, in their order.
  void CreateBarControls(QToolBar *Bar);
  // Takes them off again (the bar goes with the host).
  void FreeBarItems();
  QToolBar *Bar() const { return FBar; }

  QAction *Action(const QString &Name) const { return FActions.value(Name); }
  QComboBox *ZoomCombo() const { return FPredefinedZoom; }
  QSpinBox *ActivePageEdit() const { return FActivePageEdt; }
  QLabel *StatusText() const { return FStatusText; }
  TDataPrintPageView *PageView() const { return FView; }

  int ZoomFactor() const { return FZoomFactor; }
  TZoomMode ZoomMode() const { return FZoomMode; }
  // 0-based.
  int CurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(int Page);
  // Sets the zoom by a text of the zoom box ("150", "75%", "Page Width").
  void SetZoomText(const QString &Text);
  void SetZoom(TZoomMode Mode, int Factor, int Columns = 1, int Rows = 1);
  int ZoomColumns() const { return FZoomColumns; }
  int ZoomRows() const { return FZoomRows; }

  bool Printing() const { return FPrinting; }
  // Set by the host while it builds the report: the status says so and
  // the commands that need a finished report wait.
  void SetBuilding(bool Value);
  bool Building() const { return FBuilding; }
  void SetMarginsVisible(bool Value);
  // The build's progress on the status bar.
  void ShowBuildProgress(int Percent);
  bool MarginsVisible() const { return FMarginsVisible; }

  // The stored settings (printer page, page numbering, title, the kinds
  // the options keep) into the report, and back.
  void LoadAllOptions();
  void SavePrinterPage();
  void SaveReportTitle();
  void SavePageNumberFormat();

  // The enabled, visible and checked states of every command.
  void UpdateControls();

  // Dialogs, replaceable by tests; false cancels.
  std::function<bool(QPrinter &Printer)> ExecPrintDialog;
  std::function<bool(QPageLayout &Layout)> ExecPageSetup;
  std::function<bool(QString &Title)> ExecTitleDialog;
  std::function<bool(int &Format)> ExecPageNumberingDialog;
  // Called with each printer before a job starts (tests print to a file).
  std::function<void(QPrinter &Printer)> PreparePrinter;
  // Called before each printed page (0-based).
  std::function<void(int Page)> OnPrintPage;

  void PrintClick(bool Dialog);
  void PageSetupClick();
  void TitleClick();
  void PageNumberingClick();
  void ZoomClick(int Tag);
  void GotoPageClick(int Tag);

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void CreateActions();
  // The items off the bar; the zoom box and page edit back to the preview
  // (KeepControls) or freed.
  void TakeBarItemsOff(bool KeepControls);
  QAction *AddAction(const QString &Name, const QString &Caption, const QKeySequence &Shortcut,
                     int Tag, std::function<void()> Handler, bool Checkable = false);
  // The zoom box and the page edit the bar's overflow menu shows, kept as
  // the bar's own are.
  QWidget *MakeZoomTwin(QWidget *Parent);
  QWidget *MakePageTwin(QWidget *Parent);
  void SyncZoomTwin(QComboBox *Box) const;
  void SyncPageTwin(QSpinBox *Edit) const;
  void SyncBarTwins();
  void ZoomComboChanged();
  void WriteZoomText();
  void SetStatus(const QString &Text);

  TDataPrintReport FReport;
  QHash<QString, QAction *> FActions;
  QPointer<QToolBar> FBar;
  QList<QAction *> FBarItems;
  QPointer<QComboBox> FPredefinedZoom;
  QPointer<QSpinBox> FActivePageEdt;
  QScrollArea *FScroll;
  TDataPrintPageView *FView;
  QLabel *FStatusText;
  QLabel *FPagesText;
  QProgressBar *FProgress;
  TZoomMode FZoomMode = zmFactor;
  int FZoomFactor = 100;
  int FZoomColumns = 1, FZoomRows = 1;
  int FCurrentPage = 0;
  bool FPrinting = false;
  bool FAbortPrinting = false;
  bool FBuilding = false;
  bool FMarginsVisible = true;
  bool FUpdating = false;
  bool FInDialog = false;
  bool FWasRun = false;
};

// The area the pages are drawn in: pages in rows of the zoom's columns,
// a gap around each, the margins dotted when shown.
class TDataPrintPageView : public QWidget {
  Q_OBJECT
public:
  explicit TDataPrintPageView(TfmDataPrnPrvw *Preview);
  // A page's size on screen at the given zoom factor.
  QSize PageSizeAt(int Factor) const;
  // Where a page lies in the view.
  QRect PageRect(int Page) const;
  void Relayout();
  int Factor() const { return FFactor; }
  void SetFactor(int Value) { FFactor = Value; }

protected:
  void paintEvent(QPaintEvent *Event) override;

private:
  TfmDataPrnPrvw *FPreview;
  int FFactor = 100;
};
