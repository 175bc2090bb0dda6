/*
 * Shows a diagram page cut into printed sheets and prints them. ShowDiagramPreview cuts the page
 * with a print job, then opens the dialog on it. ShowPage records one sheet in FPicture, and
 * UpdateView replays that recording at the chosen zoom and brings the controls into line with
 * FCurrent. Printing and changed options cut the job anew, after which Recut has to refresh the
 * sheet count and the current sheet. Cutting and the print dialog use the same printer from
 * DiagramPrintHooks when one is set there.
 */
#include "sqlwindows/vDBDPrintPreview.h"

#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDPrint.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

TDiagramPrintHooks &DiagramPrintHooks() {
  static TDiagramPrintHooks hooks;
  return hooks;
}

namespace {

// The printer the sheets are cut for: the program's, else one of the
// default kind.
template <class F> auto WithPrinter(F use) {
  // The default printer below exists only during the call, so use must not keep a reference to it,
  // and settings made on it are gone afterwards.
  if (QPrinter *printer = DiagramPrintHooks().Printer ? DiagramPrintHooks().Printer() : nullptr)
    return use(*printer);
  QPrinter printer(QPrinter::HighResolution);
  return use(printer);
}

} // namespace

void OfferDiagramFile(QPrinter &printer, const QString &ownFile, const QString &name) {
  // The diagram's own file goes first; name is used only when the printer already has an output
  // file. Without either, and for a printer that does not write PDF, nothing is changed.
  if (printer.outputFormat() != QPrinter::PdfFormat)
    return;
  if (!ownFile.isEmpty())
    printer.setOutputFileName(ownFile);
  else if (!printer.outputFileName().isEmpty())
    SetPrintDocument(printer, name);
}

// The page and the job are kept as pointers and have to outlive the dialog. No sheet is drawn
// here: PreparePreview has to follow, once the job has been cut.
TfPrintPreview::TfPrintPreview(TvDBDCustomModelPage *page, TvDBDPrintJob *job, QWidget *parent)
    : QDialog(parent), FPage(page), FJob(job) {
  setObjectName(QStringLiteral("fPrintPreview"));
  setWindowTitle(
      GetMessageString(QStringLiteral("sPrintPreview"), QStringLiteral("Print Preview")));
  auto *layout = new QVBoxLayout(this);
  auto *bar = new QHBoxLayout;
  auto tool = [this, bar](const char *name, const QString &text) {
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
  };
  FbPrev = tool("bPrev", GetMessageString(QStringLiteral("sPrevPage"), QStringLiteral("Previous")));
  FsPage = new QSpinBox(this);
  FsPage->setObjectName(QStringLiteral("sPage"));
  FsPage->setPrefix(GetMessageString(QStringLiteral("sPage"), QStringLiteral("Page")) +
                    QLatin1Char(' '));
  bar->addWidget(FsPage);
  FlbCount = new QLabel(this);
  bar->addWidget(FlbCount);
  FbNext = tool("bNext", GetMessageString(QStringLiteral("sNextPage"), QStringLiteral("Next")));
  bar->addSpacing(12);
  FbPrintSetup = tool("bPrintSetup", GetMessageString(QStringLiteral("sPrintSetup"),
                                                      QStringLiteral("Print setup...")));
  FbPrintSetup->setEnabled(bool(DiagramPrintHooks().PrintSetup));
  if (!DiagramPrintHooks().PrintSetup)
    FbPrintSetup->setToolTip(QStringLiteral("The print setup dialog is not available."));
  connect(FbPrintSetup, &QToolButton::clicked, this, [this] { EditPrintOptions(); });
  FbPrint = tool("bPrint", GetMessageString(QStringLiteral("sPrint"), QStringLiteral("Print...")));
  FbPrint->setToolTip(QStringLiteral("Print all pages"));
  // Its menu prints the sheet shown.
  auto *printMenu = new QMenu(FbPrint);
  FaPrintPage = printMenu->addAction(QStringLiteral("Print page"));
  FaPrintPage->setObjectName(QStringLiteral("aPrintPage"));
  FaPrintPage->setToolTip(QStringLiteral("Print only current page"));
  FbPrint->setMenu(printMenu);
  FbPrint->setPopupMode(QToolButton::MenuButtonPopup);
  bar->addSpacing(12);
  auto *zoomLabel = new QLabel(QStringLiteral("Preview zoom"), this);
  bar->addWidget(zoomLabel);
  FsZoom = new QSpinBox(this);
  FsZoom->setObjectName(QStringLiteral("sZoom"));
  FsZoom->setToolTip(QStringLiteral("Preview zoom"));
  FsZoom->setRange(5, 1000);
  FsZoom->setSingleStep(10);
  FsZoom->setSuffix(QStringLiteral("%"));
  FsZoom->setValue(50);
  zoomLabel->setBuddy(FsZoom);
  bar->addWidget(FsZoom);
  // Connected after the starting value is set, because UpdateView needs FView, which is created
  // further down.
  connect(FsZoom, &QSpinBox::valueChanged, this, [this] { UpdateView(); });
  bar->addStretch();
  auto *close =
      new QPushButton(GetMessageString(QStringLiteral("sClose"), QStringLiteral("Close")), this);
  close->setObjectName(QStringLiteral("btClose"));
  bar->addWidget(close);
  layout->addLayout(bar);
  auto *scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("sbPreview"));
  scroll->setAlignment(Qt::AlignCenter);
  scroll->setBackgroundRole(QPalette::Dark);
  FView = new QLabel;
  FView->setObjectName(QStringLiteral("pb"));
  scroll->setWidget(FView);
  layout->addWidget(scroll, 1);
  connect(FbPrev, &QToolButton::clicked, this, [this] { GoTo(PrevPage(FCurrent)); });
  connect(FbNext, &QToolButton::clicked, this, [this] { GoTo(NextPage(FCurrent)); });
  // A number entered by the user is shown even when its sheet is empty, whereas the two buttons
  // can skip empty sheets. FSettingPage marks changes made by the code, which must not switch the
  // sheet.
  connect(FsPage, &QSpinBox::valueChanged, this, [this](int n) {
    if (!FSettingPage) {
      ShowPage(n);
      FCurrent = n;
      UpdateView();
    }
  });
  connect(FbPrint, &QToolButton::clicked, this, [this] { PrintWithDialog(0); });
  connect(FaPrintPage, &QAction::triggered, this, [this] { PrintWithDialog(FCurrent); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Opened maximized, as the program's other print previews.
  setMinimumSize(540, 380);
  resize(900, 700);
  setWindowState(Qt::WindowMaximized);
}

int TfPrintPreview::GetPageCount() const {
  return FJob->PagesHorz() * FJob->PagesVert();
}

QSize TfPrintPreview::GetPageSize() const {
  // The printed sheet at the screen's resolution (the job's pictures).
  QPicture probe;
  const bool ok = GetPageCount() > 0 && FJob->PrintPageTo(0, 0, probe);
  Q_UNUSED(ok);
  return probe.boundingRect().size();
}

int TfPrintPreview::NextPage(int current) {
  const bool skip = FJob->Options().SkipEmptyPages;
  int n = current;
  // ShowPage both draws a sheet and tells through FPageNotEmpty whether it has content. With
  // skipping on and sheets 3 and 4 of five empty, going on from 2 ends at 5; if 5 is empty as
  // well, the result is 2 again.
  if (current < GetPageCount()) {
    n = current + 1;
    ShowPage(n);
    while (skip && !FPageNotEmpty && n < GetPageCount())
      ShowPage(++n);
    if (skip && !FPageNotEmpty)
      n = current;
  }
  // The search has replaced FPicture, so the sheet finally chosen is drawn again. FCurrent is left
  // to GoTo.
  ShowPage(n);
  return n;
}

int TfPrintPreview::PrevPage(int current) {
  const bool skip = FJob->Options().SkipEmptyPages;
  int n = current;
  if (current > 1) {
    n = current - 1;
    ShowPage(n);
    while (skip && !FPageNotEmpty && n > 1)
      ShowPage(--n);
    // Sheet 1 was reached and is empty too, so the search goes back to where it began.
    if (skip && !FPageNotEmpty)
      n = current;
  }
  ShowPage(n);
  return n;
}

void TfPrintPreview::ShowPage(int n) {
  const int across = FJob->PagesHorz(), down = FJob->PagesVert();
  FBadPageNumber = across == 0 || down == 0 || n < 1 || n > across * down;
  if (!FBadPageNumber) {
    // Sheets are numbered from 1, row by row: with 3 across, sheet 5 is column 1 of row 1, both
    // counted from 0. The test above has ruled out across == 0, which would divide by zero.
    FPageNotEmpty = FJob->PrintPageTo((n - 1) % across, (n - 1) / across, FPicture);
    return;
  }
  // A sheet of the preview's colour that names the bad number.
  FPageNotEmpty = false;
  QSize size = GetPageSize();
  if (size.isEmpty())
    size = QSize(794, 1123);
  FPicture = QPicture();
  {
    QPainter painter(&FPicture);
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Dark));
    QFont font(QStringLiteral("Arial"), 16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
                     GetMessageStringFmt(QStringLiteral("sBadPageNumber"),
                                         QStringLiteral("#%d is bad page number"), {n}));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
  }
  FPicture.setBoundingRect(QRect(QPoint(0, 0), size));
}

int TfPrintPreview::PrintPages(int toPage, QPrinter &printer) {
  const TvDBDPrintOptions &options = FJob->Options();
  int from = toPage, to = toPage;
  // 0 stands for the range in the options, any other value for that single sheet. A PageFrom below
  // 1 counts as 1 and a PageTo of 0 leaves the end open.
  if (toPage == 0) {
    from = options.PrintAllPages ? 1 : std::max(1, options.PageFrom);
    to = options.PrintAllPages || options.PageTo == 0 ? INT_MAX : options.PageTo;
  }
  int printed = 0;
  FPrintError = PrintSheets(
      printer,
      [this, from, to](QPrinter &target, QPainter &painter) {
        bool sheetPrinted = false;
        return FJob->PrintRange(target, painter, sheetPrinted, from, to);
      },
      printed);
  // Every sheet of the range skipped, or none in it: nothing came out.
  if (FPrintError.isEmpty() && printed == 0)
    FPrintError = QStringLiteral("There are no objects to print!");
  return FPrintError.isEmpty() ? printed : -1;
}

void TfPrintPreview::PreparePreview() {
  // setRange may clamp the value and so emit valueChanged; without the flag the handler would draw
  // a sheet and set FCurrent in the middle of the setup.
  FSettingPage = true;
  FsPage->setRange(1, std::max(1, GetPageCount()));
  FSettingPage = false;
  FlbCount->setText(QStringLiteral("/ %1").arg(GetPageCount()));
  ShowPage(1);
  FCurrent = 1;
  UpdateView();
}

bool TfPrintPreview::EditPrintOptions() {
  auto *page = qobject_cast<TvDBDModelPage *>(FPage);
  if (!page || !DiagramPrintHooks().PrintSetup)
    return false;
  TvDBDPrintOptions options = page->PrintOptions();
  QString file = FPrintFile ? *FPrintFile : QString();
  if (FPrintFile)
    WithPrinter([this](QPrinter &printer) {
      OfferDiagramFile(printer, *FPrintFile, FDocumentName);
      return true;
    });
  if (!DiagramPrintHooks().PrintSetup(options, false, false, file))
    return false;
  if (FPrintFile)
    *FPrintFile = file;
  const TvDBDPrintOptions before = page->PrintOptions();
  auto cut = [this](const TvDBDPrintOptions &o) {
    return WithPrinter(
        [this, &o](QPrinter &printer) { return FJob->CalcPrintParams(o, printer, true); });
  };
  // The sheets are cut before the page takes the edited copy of its options. If the cut throws,
  // the job is cut again with the earlier options, so that the sheets shown and the page's options
  // still agree.
  try {
    cut(options);
    page->PrintOptions() = options;
  } catch (const Exception &e) {
    // Margins that leave no room on the sheet: the page keeps its options.
    cut(before);
    MessageDlgEx(e.Message(), mtError, mbOKButton, 0);
    return false;
  }
  Recut();
  return true;
}

void TfPrintPreview::Recut() {
  const int current = FCurrent;
  FSettingPage = true;
  FsPage->setRange(1, std::max(1, GetPageCount()));
  FSettingPage = false;
  FlbCount->setText(QStringLiteral("/ %1").arg(GetPageCount()));
  // After a cut into fewer sheets the old number may be gone: sheet 5 of 6 goes back to 1 when 4
  // remain.
  FCurrent = current >= 1 && current <= GetPageCount() ? current : 1;
  ShowPage(FCurrent);
  UpdateView();
}

void TfPrintPreview::PrintWithDialog(int toPage) {
  // A printer supplied by OnPrinter is used without the dialog and without a new cut; when it
  // supplies none, nothing is printed and no message appears.
  if (OnPrinter) {
    if (QPrinter *printer = OnPrinter(); printer && PrintPages(toPage, *printer) < 0)
      MessageDlgEx(FPrintError, mtError, mbOKButton, 0);
    return;
  }
  // The print dialog on the printer the sheets are cut for, so that the
  // choice made there is the one printed to and lasts for the next print.
  WithPrinter([this, toPage](QPrinter &printer) {
    if (FPrintFile)
      OfferDiagramFile(printer, *FPrintFile, FDocumentName);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
      return;
    // Another printer or paper cuts the sheets anew.
    try {
      FJob->CalcPrintParams(FJob->Options(), printer, true);
    } catch (const Exception &e) {
      MessageDlgEx(e.Message(), mtError, mbOKButton, 0);
      return;
    }
    Recut();
    // The sheet is taken from FCurrent, not from toPage, because Recut may have moved it: sheet 6
    // becomes sheet 1 when 4 are left. The file name is remembered only after a PDF was printed
    // without error.
    if (PrintPages(toPage > 0 ? FCurrent : 0, printer) < 0)
      MessageDlgEx(FPrintError, mtError, mbOKButton, 0);
    else if (FPrintFile && printer.outputFormat() == QPrinter::PdfFormat)
      *FPrintFile = printer.outputFileName();
  });
}

// Sheet n has to be in FPicture already, as NextPage and PrevPage leave it; this only records the
// number and refreshes the view.
void TfPrintPreview::GoTo(int n) {
  FCurrent = n;
  UpdateView();
}

void TfPrintPreview::UpdateView() {
  FSettingPage = true;
  FsPage->setValue(FCurrent);
  FSettingPage = false;
  FbPrev->setEnabled(FCurrent > 1);
  FbNext->setEnabled(FCurrent < GetPageCount());
  // The sheet at the preview's zoom.
  const double zoom = FsZoom->value() / 100.0;
  const QSize size = FPicture.boundingRect().size() * zoom;
  QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
  pixmap.fill(Qt::white);
  {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The recorded drawing is replayed under the scale, so text and lines are drawn at the final
    // size and not enlarged as pixels.
    painter.scale(zoom, zoom);
    FPicture.play(&painter);
  }
  FView->setPixmap(pixmap);
  FView->resize(pixmap.size());
}

int ShowDiagramPreview(TvDBDCustomModelPage *page, QWidget *parent,
                       const std::function<void(const QString &)> &inform,
                       const std::function<int(TfPrintPreview &)> &show, QString *printFile,
                       const QString &name) {
  auto *modelPage = qobject_cast<TvDBDModelPage *>(page);
  const QString nothing = GetMessageString(QStringLiteral("sNothingToPrint"),
                                           QStringLiteral("There are no objects to print!"));
  if (!modelPage) {
    inform(nothing);
    return 2;
  }
  // The job is declared before the preview, which holds a pointer to it, and so is destroyed after
  // it.
  TvDBDPrintJob job(modelPage);
  const bool paged = WithPrinter([&job, modelPage](QPrinter &printer) {
    return job.CalcPrintParams(modelPage->PrintOptions(), printer, true);
  });
  if (!paged || job.PagesHorz() * job.PagesVert() == 0) {
    inform(nothing);
    return 2;
  }
  TfPrintPreview preview(page, &job, parent);
  preview.SetPrintFile(printFile, name);
  preview.PreparePreview();
  // The result is the dialog's own, 0 or 1 from QDialog when no show function is given, so the 2
  // returned above stands apart as no preview opened.
  return show ? show(preview) : preview.exec();
}
