/*
 * Lays the prepared pages of a report one below the other on a scrolled canvas, with a tool bar
 * for zoom, page moves, printing and export. The layout comes from PageRect, which sizing,
 * painting and scrolling share, so page positions follow from FZoom and the page sizes and are not
 * stored. A change of report, pages or zoom goes through UpdateCanvas, which resizes the canvas
 * and ends in UpdateActions to bring the buttons and the page box up to date. Printing and export
 * take their file and document names from DocumentName, and keep the printer and the last export
 * folder in statics shared by the previews of the process.
 */
#include "platform/ui/report/ReportPreview.h"

#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// In screen pixels and not scaled by the zoom. PageRect, UpdateCanvas, PageAtTop and SetPageNo
// must use the same gap, or the page found at the top would differ from the one scrolled to.
constexpr int PageGap = 10;

// Knows nothing of pages: it hands the painter and the exposed rectangle to the callback, so the
// layout stays in TReportPreview.
class TPagesCanvas : public QWidget {
public:
  TPagesCanvas(std::function<void(QPainter &, const QRect &)> paint, QWidget *parent)
      : QWidget(parent), FPaint(std::move(paint)) {}

protected:
  void paintEvent(QPaintEvent *event) override {
    QPainter painter(this);
    FPaint(painter, event->rect());
  }

private:
  std::function<void(QPainter &, const QRect &)> FPaint;
};

} // namespace

TReportPreview::TReportPreview(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ReportPreview"));
  auto *root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  FToolBar = new QToolBar(this);
  FToolBar->setObjectName(QStringLiteral("tbPreview"));
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  FaPrint = FToolBar->addAction(QStringLiteral("Print..."));
  FaPrint->setObjectName(QStringLiteral("aPrint"));
  FaPrint->setShortcut(QKeySequence::Print);
  FaExport = FToolBar->addAction(QStringLiteral("Export..."));
  FaExport->setObjectName(QStringLiteral("aExport"));
  FToolBar->addSeparator();
  FaZoomOut = FToolBar->addAction(QStringLiteral("Zoom out"));
  FaZoomOut->setObjectName(QStringLiteral("aZoomOut"));
  FsZoom = new QSpinBox(FToolBar);
  FsZoom->setObjectName(QStringLiteral("sZoom"));
  FsZoom->setRange(10, 1000);
  FsZoom->setSingleStep(10);
  FsZoom->setSuffix(QStringLiteral("%"));
  FsZoom->setToolTip(QStringLiteral("Zoom"));
  // A widget in a tool bar is shown and hidden through the action addWidget returns, not through
  // the widget, so SetReport needs this action. FaPageEdit is kept for the same reason.
  FaZoomEdit = FToolBar->addWidget(FsZoom);
  FaZoomIn = FToolBar->addAction(QStringLiteral("Zoom in"));
  FaZoomIn->setObjectName(QStringLiteral("aZoomIn"));
  FToolBar->addSeparator();
  FaFirst = FToolBar->addAction(QStringLiteral("First"));
  FaFirst->setObjectName(QStringLiteral("aFirst"));
  FaPrior = FToolBar->addAction(QStringLiteral("Prior"));
  FaPrior->setObjectName(QStringLiteral("aPrior"));
  FsPage = new QSpinBox(FToolBar);
  FsPage->setObjectName(QStringLiteral("sPage"));
  FsPage->setToolTip(QStringLiteral("Page"));
  FsPage->setRange(1, 1);
  FaPageEdit = FToolBar->addWidget(FsPage);
  FlaPages = new QLabel(FToolBar);
  FToolBar->addWidget(FlaPages);
  FaNext = FToolBar->addAction(QStringLiteral("Next"));
  FaNext->setObjectName(QStringLiteral("aNext"));
  FaLast = FToolBar->addAction(QStringLiteral("Last"));
  FaLast->setObjectName(QStringLiteral("aLast"));
  FToolBar->addSeparator();
  FaClose = FToolBar->addAction(QStringLiteral("Close"));
  FaClose->setObjectName(QStringLiteral("aClose"));
  root->addWidget(FToolBar);

  FScroll = new QScrollArea(this);
  FScroll->setObjectName(QStringLiteral("sbPages"));
  FScroll->setBackgroundRole(QPalette::Dark);
  FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it. The callback captures this, which outlives the canvas as the scroll area is a child of the
  // preview.
  FCanvas = new TPagesCanvas([this](QPainter &p, const QRect &r) { PaintPages(p, r); }, nullptr);
  FCanvas->setObjectName(QStringLiteral("pbPages"));
  FScroll->setWidget(FCanvas);
  // The viewport receives the wheel before the scroll area acts on it, so eventFilter can turn
  // Ctrl+wheel into a zoom step.
  FScroll->viewport()->installEventFilter(this);
  root->addWidget(FScroll, 1);
  // Set before the signals are connected, so filling the box does not call SetZoom on a half-built
  // widget.
  FsZoom->setValue(FZoom);

  connect(FsZoom, &QSpinBox::valueChanged, this, [this](int v) { SetZoom(v); });
  connect(FaZoomIn, &QAction::triggered, this, [this] { SetZoom(FZoom + 10); });
  connect(FaZoomOut, &QAction::triggered, this, [this] { SetZoom(FZoom - 10); });
  connect(FaFirst, &QAction::triggered, this, [this] { SetPageNo(1); });
  connect(FaPrior, &QAction::triggered, this, [this] { SetPageNo(PageNo() - 1); });
  connect(FaNext, &QAction::triggered, this, [this] { SetPageNo(PageNo() + 1); });
  connect(FaLast, &QAction::triggered, this, [this] { SetPageNo(PageCount()); });
  // Waits for the end of the edit: with valueChanged, typing 12 would first jump to page 1.
  connect(FsPage, &QSpinBox::editingFinished, this, [this] { SetPageNo(FsPage->value()); });
  connect(FScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    // scrolled by the user: the page at the top is the current one
    if (!FMoving)
      FPage = 0;
    UpdateActions();
  });
  connect(FaPrint, &QAction::triggered, this, &TReportPreview::PrintExecute);
  connect(FaExport, &QAction::triggered, this, &TReportPreview::ExportExecute);
  connect(FaClose, &QAction::triggered, this, [this] {
    if (OnClose)
      OnClose();
  });
  UpdateCanvas();
}

// With a null report the buttons and the zoom stay as they were, and the canvas is emptied by
// RefreshPages.
void TReportPreview::SetReport(TReport *Report) {
  FReport = Report;
  if (Report) {
    const int buttons = Report->PreviewOptions().Buttons;
    FaPrint->setVisible(buttons & pbPrint);
    FaExport->setVisible(buttons & (pbExport | pbSave));
    const bool zoom = buttons & pbZoom;
    FaZoomIn->setVisible(zoom);
    FaZoomOut->setVisible(zoom);
    FaZoomEdit->setVisible(zoom);
    const bool navigator = buttons & pbNavigator;
    for (QAction *a : {FaFirst, FaPrior, FaNext, FaLast, FaPageEdit})
      a->setVisible(navigator);
    // This bit works the other way round from the others: when set, it hides the button, and
    // eventFilter then ignores Escape too.
    FaClose->setVisible(!(buttons & pbNoClose));
    // Assigned directly, not through SetZoom, because RefreshPages below lays everything out again
    // anyway.
    FZoom = std::clamp(Report->PreviewOptions().Zoom, 10, 1000);
  }
  RefreshPages();
}

// Must run when the prepared pages change, since canvas size, page range and buttons depend on
// them. Dropping FPage lets the scroll position decide the current page again.
void TReportPreview::RefreshPages() {
  FPage = 0;
  UpdateCanvas();
}

int TReportPreview::PageCount() const {
  return FReport ? FReport->PreparedPageCount() : 0;
}

// Gives the place of a page on the canvas in pixels, Index from 0, or a null rectangle when there
// is no such page. Pages are centred on the widest one. With pages of 800x1000 and 600x1000 at
// zoom 50, the first is at (10, 10) sized 400x500; the second is 300 wide, so x = 10 + (400 - 300)
// / 2 = 60 and y = 10 + 500 + 10 = 520.
QRect TReportPreview::PageRect(int Index) const {
  if (!FReport || Index < 0 || Index >= PageCount())
    return {};
  int y = PageGap;
  int width = 0;
  for (int i = 0; i < PageCount(); ++i)
    width =
        std::max(width, qRound(FReport->PreparedPages()[i].SizePixels().width() * FZoom / 100.0));
  for (int i = 0; i < Index; ++i)
    y += qRound(FReport->PreparedPages()[i].SizePixels().height() * FZoom / 100.0) + PageGap;
  const QSizeF size = FReport->PreparedPages()[Index].SizePixels() * (FZoom / 100.0);
  const int x = PageGap + (width - qRound(size.width())) / 2;
  return QRect(x, y, qRound(size.width()), qRound(size.height()));
}

void TReportPreview::UpdateCanvas() {
  QSize size(2 * PageGap, PageGap);
  for (int i = 0; i < PageCount(); ++i) {
    const QRect r = PageRect(i);
    // QRect::right() and bottom() are one less than left + width and top + height, hence the + 1.
    // A page at y 520 and 500 high gives a canvas height of 1030.
    size.setWidth(std::max(size.width(), r.right() + 1 + PageGap));
    size.setHeight(r.bottom() + 1 + PageGap);
  }
  FCanvas->resize(size);
  // The box follows FZoom here, so its signal is held back to keep it from calling SetZoom again.
  FsZoom->blockSignals(true);
  FsZoom->setValue(FZoom);
  FsZoom->blockSignals(false);
  // Without pages the range stays 1 to 1, as 1 to 0 would be no valid range.
  FsPage->setRange(1, std::max(1, PageCount()));
  FlaPages->setText(QStringLiteral(" of %1 ").arg(PageCount()));
  FCanvas->update();
  UpdateActions();
}

// Without pages both page and count are 0, so the comparisons switch off navigation, printing and
// export with no special case.
void TReportPreview::UpdateActions() {
  const int page = PageNo();
  const int count = PageCount();
  FsPage->blockSignals(true);
  FsPage->setValue(std::max(1, page));
  FsPage->blockSignals(false);
  FaFirst->setEnabled(page > 1);
  FaPrior->setEnabled(page > 1);
  FaNext->setEnabled(page < count);
  FaLast->setEnabled(page < count);
  FsPage->setEnabled(count > 1);
  FaPrint->setEnabled(count > 0);
  FaExport->setEnabled(count > 0);
}

void TReportPreview::SetZoom(int Value) {
  Value = std::clamp(Value, 10, 1000);
  if (Value == FZoom)
    return;
  // The page at the top stays at the top.
  const int page = PageNo();
  FZoom = Value;
  UpdateCanvas();
  SetPageNo(page);
}

// A page chosen through SetPageNo wins over the scroll position. The last pages may be too short
// to reach the top of the view, and the position alone would then report an earlier page, leaving
// Next without effect.
int TReportPreview::PageNo() const {
  if (FPage > 0 && FPage <= PageCount())
    return FPage;
  return PageAtTop();
}

// Takes the last page whose top, less the gap above it, is at or before the scroll position. With
// page tops at 10 and 520, position 509 gives page 1 and 510 gives page 2. Returns 0 when there
// are no pages.
int TReportPreview::PageAtTop() const {
  const int top = FScroll->verticalScrollBar()->value();
  int best = PageCount() > 0 ? 1 : 0;
  for (int i = 0; i < PageCount(); ++i)
    if (PageRect(i).top() - PageGap <= top)
      best = i + 1;
  return best;
}

void TReportPreview::SetPageNo(int Value) {
  if (PageCount() == 0)
    return;
  Value = std::clamp(Value, 1, PageCount());
  FPage = Value;
  // setValue calls the valueChanged handler before it returns. The flag tells that handler that
  // the move is ours, so it keeps FPage.
  FMoving = true;
  FScroll->verticalScrollBar()->setValue(PageRect(Value - 1).top() - PageGap);
  FMoving = false;
  // Needed although the scroll handler does the same: when the bar is already at its end, its
  // value does not change and no signal comes.
  UpdateActions();
}

void TReportPreview::PaintPages(QPainter &Painter, const QRect &Area) {
  Painter.fillRect(Area, palette().color(QPalette::Dark));
  if (!FReport)
    return;
  for (int i = 0; i < PageCount(); ++i) {
    const QRect r = PageRect(i);
    // Area is the exposed part of the canvas, so a long report draws just the pages in view.
    if (!r.intersects(Area))
      continue;
    Painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 80));
    Painter.fillRect(r, Qt::white);
    Painter.save();
    Painter.translate(r.topLeft());
    // Set after the translation, so it is in page coordinates and keeps views that reach over the
    // page edge from drawing on the background. The save and restore around it stop the offsets
    // from adding up from page to page.
    Painter.setClipRect(QRect(QPoint(0, 0), r.size()));
    FReport->DrawPage(Painter, i, FZoom / 100.0);
    Painter.restore();
  }
}

bool TReportPreview::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FScroll->viewport()) {
    if (event->type() == QEvent::Wheel) {
      auto *wheel = static_cast<QWheelEvent *>(event);
      if (wheel->modifiers() & Qt::ControlModifier) {
        SetZoom(FZoom + (wheel->angleDelta().y() > 0 ? 10 : -10));
        // Consumes the event, otherwise the view would scroll as well as zoom.
        return true;
      }
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && FaClose->isVisible()) {
      FaClose->trigger();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TReportPreview::PrintExecute() {
  if (!FReport || PageCount() == 0)
    return;
  // The shared printer keeps the choices of the last print, such as the device, for the next one.
  QPrinter *printer = ReportPrinter();
  // The page range is chosen for each print.
  printer->setPrintRange(QPrinter::AllPages);
  SetPrintDocument(*printer, DocumentName());
  QPrintDialog dialog(printer, this);
  dialog.setMinMax(1, PageCount());
  if (dialog.exec() != QDialog::Accepted)
    return;
  try {
    FReport->Print(*printer, dialog.fromPage(), dialog.toPage());
  } catch (const EReportError &e) {
    QMessageBox::critical(this, QStringLiteral("Print"), e.Message());
  }
}

namespace {

// The name as a file name in one folder: characters that would lead into
// another folder are replaced, leading dots dropped; "Report" when nothing
// is left.
QString SafeFileName(const QString &name) {
  QString file;
  for (const QChar c : name.trimmed())
    file += c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ? u'_' : c;
  // Separators are already replaced, so "../a" has become ".._a" and ends as "_a".
  while (file.startsWith(u'.'))
    file.remove(0, 1);
  if (file.trimmed().isEmpty())
    file = QStringLiteral("Report");
  return file;
}

} // namespace

// A name set on the preview goes first, then the report's name, its file name and at last
// "Report".
QString TReportPreview::DocumentName() const {
  if (!FDocumentName.trimmed().isEmpty())
    return FDocumentName.trimmed();
  return ReportDocumentName(FReport);
}

// Error is written when the export throws EReportError; without a report the result is false and
// Error stays as it was.
bool TReportPreview::ExportTo(int Kind, const QString &FileName, QString &Error) {
  if (!FReport)
    return false;
  try {
    ExportReport(*FReport, TReportExportKind(Kind), FileName, DocumentName());
  } catch (const EReportError &e) {
    Error = e.Message();
    return false;
  }
  return true;
}

void TReportPreview::ExportExecute() {
  QStringList filters;
  // Keeps the order of ReportExportFilters(), so an index in one list is valid in the other.
  for (const TReportExportFilter &f : ReportExportFilters())
    filters << QStringLiteral("%1 (*.%2)").arg(f.Caption, f.Extension);
  QFileDialog dialog(this, QStringLiteral("Export"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  // A name typed without an extension takes the chosen format's, before
  // the dialog asks about a file of that name.
  auto extensionOf = [&filters](const QString &filter) {
    // indexOf gives -1 for an unknown filter text, which becomes 0, the first format.
    return ReportExportFilters()[std::max<qsizetype>(0, filters.indexOf(filter))].Extension;
  };
  dialog.setDefaultSuffix(extensionOf(filters.value(0)));
  // As Print does: the report's name, in the folder of the last export (at
  // first the home folder).
  const QString folder = ReportExportFolder().isEmpty() ? QDir::homePath() : ReportExportFolder();
  const QString proposed = SafeFileName(DocumentName()) + QLatin1Char('.');
  QString extension = extensionOf(filters.value(0));
  dialog.setDirectory(folder);
  dialog.selectFile(QDir(folder).filePath(proposed + extension));
  // Another format renames the proposed file, as long as it is not edited.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
    const QString chosen = extensionOf(filter);
    dialog.setDefaultSuffix(chosen);
    const QString current = dialog.selectedFiles().value(0);
    // Compares with the extension proposed last, so "Sales.csv" follows a change of format while a
    // name the user typed stays.
    if (QFileInfo(current).fileName() == proposed + extension)
      dialog.selectFile(QFileInfo(current).dir().filePath(proposed + chosen));
    extension = chosen;
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString selected = dialog.selectedNameFilter();
  QString file = dialog.selectedFiles().constFirst();
  if (file.isEmpty())
    return;
  if (QFileInfo(file).suffix().isEmpty())
    file += QLatin1Char('.') + extensionOf(selected);
  // A name that ends in the extension of one of the formats is written in
  // that format: a file "report.csv" holds CSV also when the list still
  // shows the first format. Any other extension takes the chosen format.
  qsizetype index = std::max<qsizetype>(0, filters.indexOf(selected));
  // "Sales.CSV" matches the csv format in spite of its case; "Sales.v2", if no format has that
  // extension, keeps its name and is written in the chosen format.
  const QString suffix = QFileInfo(file).suffix();
  for (qsizetype i = 0; i < ReportExportFilters().size(); ++i)
    if (ReportExportFilters()[i].Extension.compare(suffix, Qt::CaseInsensitive) == 0)
      index = i;
  QString error;
  // Stored before the export runs, so the folder is remembered even when writing fails.
  ReportExportFolder() = QFileInfo(file).absolutePath();
  if (!ExportTo(ReportExportFilters()[index].Kind, file, error))
    QMessageBox::critical(this, QStringLiteral("Export"), error);
}

// Returns a reference so that callers can assign the folder; it starts empty, which ExportExecute
// takes as the home folder.
QString &ReportExportFolder() {
  static QString folder;
  return folder;
}

// Created at the first call, which must come after the application object exists, as QPrinter
// needs it. Callers share the pointer and must not delete it.
QPrinter *ReportPrinter() {
  static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
  return printer;
}

// For PDF output the file is renamed after the document but stays in the folder of the previous
// output file: "Sales" after "/tmp/old.pdf" gives "/tmp/Sales.pdf". Other output formats get just
// the document name.
void SetPrintDocument(QPrinter &Printer, const QString &Name) {
  Printer.setDocName(Name);
  if (Printer.outputFormat() != QPrinter::PdfFormat)
    return;
  QString file = SafeFileName(Name);
  if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
    file += QStringLiteral(".pdf");
  const QString last = Printer.outputFileName();
  const QString folder = last.isEmpty() ? QDir::homePath() : QFileInfo(last).absolutePath();
  Printer.setOutputFileName(QDir(folder).filePath(file));
}

QString ReportDocumentName(const TReport *Report) {
  if (Report && !Report->ReportName().trimmed().isEmpty())
    return Report->ReportName().trimmed();
  // completeBaseName drops the last extension only: "sales.north.rpt" gives "sales.north".
  if (Report && !Report->FileName().isEmpty())
    return QFileInfo(Report->FileName()).completeBaseName();
  return QStringLiteral("Report");
}

void ShowReportPreview(TReport *Report, QWidget *Parent) {
  if (!Report)
    return;
  auto *dialog = new QDialog(Parent);
  dialog->setObjectName(QStringLiteral("fmReportPreview"));
  dialog->setWindowTitle(Report->ReportName().isEmpty() ? QStringLiteral("Preview")
                                                        : Report->ReportName());
  // The dialog deletes itself and the preview in it when closed, so neither may be used after exec
  // returns.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *preview = new TReportPreview(dialog);
  preview->SetReport(Report);
  preview->OnClose = [dialog] { dialog->close(); };
  layout->addWidget(preview);
  dialog->resize(900, 700);
  if (Report->PreviewOptions().Maximized)
    dialog->setWindowState(Qt::WindowMaximized);
  // A dialog that is not modal can outlive the report, so the handler holds a QPointer, which
  // turns null when the report is destroyed.
  QObject::connect(dialog, &QDialog::finished, dialog, [Report = QPointer<TReport>(Report)] {
    if (Report && Report->OnClosePreview)
      Report->OnClosePreview();
  });
  // Called after the report is set and before the dialog appears, so changes the host makes to the
  // preview are there from the start; after exec it would be too late.
  if (Report->OnPreview)
    Report->OnPreview(preview);
  if (Report->PreviewOptions().Modal)
    dialog->exec();
  else
    dialog->show();
}
