#include "sqlwindows/BaseQBPrintPreviewF.h"

#include "querybuilder/components/QBWindow.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/report/PrintFiles.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

TfmBaseQBPrintPreview::TfmBaseQBPrintPreview(TCustomQueryBuilder *Builder,
                                             TQBPrintOptions *Options, QWidget *Parent)
    : QDialog(Parent), FQueryBuilder(Builder), FOptions(Options) {
  setObjectName(QStringLiteral("fmQBPrintPreview"));
  setWindowTitle(GetMessageString(QStringLiteral("sPrintPreview"), QStringLiteral("Print Preview")));
  FView = new QLabel;
  FView->setObjectName(QStringLiteral("pbPage"));
  FView->setAlignment(Qt::AlignCenter);
  auto *scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("sbPreview"));
  scroll->setWidget(FView);
  scroll->setWidgetResizable(true);
  scroll->setBackgroundRole(QPalette::Dark);

  auto action = [this](const char *name, const QString &caption, const QString &hint) {
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    return a;
  };
  // The print setup from the preview: the pages are cut anew for what it
  // confirms.
  FaPrintSetup =
      action("aPrintSetup",
             GetMessageString(QStringLiteral("sPrintOptions"), QStringLiteral("Print options...")),
             QString());
  FaPrintSetup->setIconText(FaPrintSetup->text()); // the button keeps its "..."
  FaPrintSetup->setToolTip(FaPrintSetup->text());
  FaPrevPage = action("aPrevPage", QStringLiteral("<"), QStringLiteral("Previos page"));
  FaNextPage = action("aNextPage", QStringLiteral(">"), QStringLiteral("Next page"));
  FaPrint = action("aPrint", QStringLiteral("Print all"), QStringLiteral("Print all pages"));
  FaPrintPage =
      action("aPrintPage", QStringLiteral("Print page"), QStringLiteral("Print only current page"));
  connect(FaPrintSetup, &QAction::triggered, this, &TfmBaseQBPrintPreview::PrintSetup);
  connect(FaPrevPage, &QAction::triggered, this, [this] { ShowPage(PrevPage(FCurrentPage)); });
  connect(FaNextPage, &QAction::triggered, this, [this] { ShowPage(NextPage(FCurrentPage)); });
  connect(FaPrint, &QAction::triggered, this, [this] { PrintWithDialog(false); });
  connect(FaPrintPage, &QAction::triggered, this, [this] { PrintWithDialog(true); });

  auto *top = new QWidget;
  top->setObjectName(QStringLiteral("pnTop"));
  auto button = [top](const char *name, QAction *action) {
    auto *b = new QToolButton(top);
    b->setObjectName(QLatin1String(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
  };
  QToolButton *setup = button("bPrintSetup", FaPrintSetup);
  QToolButton *prev = button("bPrev", FaPrevPage);
  QToolButton *next = button("bNext", FaNextPage);
  // Print all, with Print page in its menu.
  QToolButton *print = button("bPrint", FaPrint);
  print->setPopupMode(QToolButton::MenuButtonPopup);
  auto *printMenu = new QMenu(print);
  printMenu->addAction(FaPrintPage);
  print->setMenu(printMenu);
  // The page at half its size at first, so that a whole page shows.
  auto *zoomLabel = new QLabel(QStringLiteral("Preview zoom"), top);
  FZoom = new QSpinBox(top);
  FZoom->setObjectName(QStringLiteral("sZoom"));
  FZoom->setToolTip(QStringLiteral("Preview zoom"));
  FZoom->setRange(5, 1000);
  FZoom->setSingleStep(10);
  FZoom->setSuffix(QStringLiteral("%"));
  FZoom->setValue(50);
  zoomLabel->setBuddy(FZoom);
  connect(FZoom, &QSpinBox::valueChanged, this, [this] { ShowPage(FCurrentPage); });
  // The page shown: a page typed shows at once.
  FsPage = new QSpinBox(top);
  FsPage->setObjectName(QStringLiteral("sPage"));
  FsPage->setToolTip(QStringLiteral("Preview page number"));
  FsPage->setRange(1, 1);
  connect(FsPage, &QSpinBox::valueChanged, this, [this](int page) {
    if (page != FCurrentPage)
      ShowPage(page);
  });
  FPageLabel = new QLabel(top);
  FPageLabel->setObjectName(QStringLiteral("laPage"));
  auto *bar = new QHBoxLayout(top);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(zoomLabel);
  bar->addWidget(setup);
  bar->addWidget(FZoom);
  bar->addWidget(prev);
  bar->addWidget(next);
  bar->addWidget(FsPage);
  bar->addWidget(print);
  bar->addSpacing(12);
  bar->addWidget(FPageLabel);
  bar->addStretch(1);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // Enter ends a page or a zoom typed; it does not close the preview.
  buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(scroll, 1);
  layout->addWidget(buttons);
  // Opened maximized, as the program's other print previews.
  setMinimumSize(540, 380);
  resize(760, 640);
  setWindowState(Qt::WindowMaximized);
}

void TfmBaseQBPrintPreview::PrintSetup() {
  if (!EditQBPrintOptions(FOptions, this))
    return;
  const int shown = FCurrentPage;
  QPrinter local(QPrinter::HighResolution);
  QPrinter *printer = QBPrintHooks().Printer ? QBPrintHooks().Printer() : nullptr;
  PreparePreview(printer ? *printer : local);
  ShowPage(shown);
}

namespace {

QString NoPrintableAreaText() {
  return GetMessageString(QStringLiteral("sNoPrintableArea"),
                          QStringLiteral("The margins leave no printable area on the sheet."));
}

} // namespace

void TfmBaseQBPrintPreview::PrintWithDialog(bool ShownPage) {
  // Nothing to print on: said, without a print dialog that would print
  // nothing.
  if (FLayout.Internal.isEmpty()) {
    ShowErrorMessage(NoPrintableAreaText());
    return;
  }
  // The program's printer when it has one: the printer chosen in the
  // print setup.
  QPrinter local(QPrinter::HighResolution);
  QPrinter *bound = QBPrintHooks().Printer ? QBPrintHooks().Printer() : nullptr;
  QPrinter &printer = bound ? *bound : local;
  // Into a file the dialog offers the diagram's own: the one it was
  // printed into last or that was chosen for it in the print setup. A file
  // the shared printer holds from another print (a report's PDF) is that
  // print's; the dialog then offers one named after the diagram, in the
  // same folder, rather than that file to write over.
  printer.setDocName(QStringLiteral("Query Builder"));
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() &&
      printer.outputFileName() != FOptions->PrintFile) {
    if (!FOptions->PrintFile.isEmpty())
      printer.setOutputFileName(FOptions->PrintFile);
    else
      SetPrintDocument(printer, QStringLiteral("Query Builder"));
  }
  QPrintDialog dialog(&printer, this);
  // The dialog offers the preview's pages and the one shown; it starts
  // from every page for Print all, from the page shown for Print page (not
  // from what the printer was last told, which may be another print's).
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
  dialog.setMinMax(1, qMax(1, GetPageCount()));
  dialog.setPrintRange(ShownPage ? QAbstractPrintDialog::CurrentPage
                                 : QAbstractPrintDialog::AllPages);
  if (RunModalDialog(&dialog) != QDialog::Accepted)
    return;
  // The pages are cut again for the paper chosen in the dialog: the sheets
  // of another paper would be stretched out of shape onto this one.
  const int shown = FCurrentPage;
  PreparePreview(printer);
  ShowPage(shown);
  // The pages chosen in the dialog, for this print only.
  const TQBPrintOptions kept = *FOptions;
  if (printer.printRange() == QPrinter::PageRange) {
    FOptions->PrintAllPages = false;
    FOptions->PageFrom = printer.fromPage();
    FOptions->PageTo = printer.toPage();
  }
  PrintPage(printer.printRange() == QPrinter::CurrentPage ? FCurrentPage : 0, printer);
  *FOptions = kept;
  FOptions->PrintFile =
      printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

void TfmBaseQBPrintPreview::PreparePreview(QPrinter &Printer) {
  TQBPrinterMetrics m;
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    m.ScreenDpiX = qRound(screen->logicalDotsPerInchX());
    m.ScreenDpiY = qRound(screen->logicalDotsPerInchY());
  }
  m.PrinterDpiX = m.PrinterDpiY = Printer.resolution();
  const QRect page = Printer.pageLayout().paintRectPixels(Printer.resolution());
  const QRect paper = Printer.pageLayout().fullRectPixels(Printer.resolution());
  m.PrinterWidth = page.width();
  m.PrinterHeight = page.height();
  m.OffsetX = page.left() - paper.left();
  m.OffsetY = page.top() - paper.top();
  PreparePreview(m);
}

void TfmBaseQBPrintPreview::PreparePreview(const TQBPrinterMetrics &Printer) {
  FPrinter = Printer;
  FFieldSize = FQueryBuilder ? FQueryBuilder->CalcSize() : QSize();
  const QFont font = FQueryBuilder ? FQueryBuilder->WorkArea()->font() : this->font();
  FTextHeight = QFontMetrics(font).height();
  FLayout = LayoutPages(FPrinter, FFieldSize, FTextHeight, *FOptions);
  // The page box and the page commands serve only with several pages; the
  // first page shown is the first one with something on it when empty
  // pages are passed over.
  const int count = qMax(1, GetPageCount());
  {
    const QSignalBlocker quiet(FsPage);
    FsPage->setRange(1, count);
  }
  const bool several = count > 1;
  FsPage->setEnabled(several);
  FaPrevPage->setEnabled(several);
  FaNextPage->setEnabled(several);
  // Margins wider or higher than the sheet leave nothing to print on.
  if (FLayout.Internal.isEmpty())
    ShowErrorMessage(NoPrintableAreaText());
  ShowPage(PrevPage(NextPage(1)));
}

bool TfmBaseQBPrintPreview::DrawPage(int Page) {
  FPicture = QPicture();
  const QSize size = FLayout.PageSize;
  FPicture.setBoundingRect(QRect(QPoint(0, 0), size));
  QPainter p(&FPicture);
  const QMargins m = FLayout.Margins;
  const QSize inner = FLayout.Internal;
  p.setPen(QPen(Qt::black, 0));
  if (FOptions->ShowBounds)
    p.drawRect(QRect(m.left() - 1, m.top() - 1, inner.width() + 2, inner.height() + 2));
  const QFont font = FQueryBuilder ? FQueryBuilder->WorkArea()->font() : this->font();
  p.setFont(font);
  const QDateTime now = QDateTime::currentDateTime();
  const int count = GetPageCount();
  // The header's lines end 2 pixels above the printable part, the footer's
  // start 2 pixels below it; each line keeps the alignment of its text.
  const int left = m.left(), right = size.width() - m.right();
  const QStringList header = PrintTextLines(FOptions->TopColText);
  for (qsizetype i = 0; i < header.size(); ++i) {
    const int bottom = m.top() - 2 - int(header.size() - 1 - i) * FTextHeight;
    p.drawText(QRect(QPoint(left, bottom - FTextHeight), QPoint(right, bottom)),
               FOptions->TopColAlign | Qt::AlignVCenter,
               ExpandPrintMacros(header[i], Page, count, now));
  }
  const QStringList footer = PrintTextLines(FOptions->BotColText);
  for (qsizetype i = 0; i < footer.size(); ++i) {
    const int top = size.height() - m.bottom() + 2 + int(i) * FTextHeight;
    p.drawText(QRect(QPoint(left, top), QPoint(right, top + FTextHeight)),
               FOptions->BotColAlign | Qt::AlignVCenter,
               ExpandPrintMacros(footer[i], Page, count, now));
  }
  FPageNotEmpty = false;
  if (FQueryBuilder && Page >= 1 && Page <= count) {
    const QPoint origin = FLayout.Origin(Page);
    p.setClipRect(QRect(QPoint(m.left(), m.top()), inner));
    p.translate(m.left(), m.top());
    FPageNotEmpty = FQueryBuilder->PaintObjectsToCanvas(p, false, false, origin.x(), origin.y(),
                                                        inner.width(), inner.height());
  }
  p.end();
  return FPageNotEmpty;
}

bool TfmBaseQBPrintPreview::IsEmptyPage(int Page) {
  return !DrawPage(Page);
}

int TfmBaseQBPrintPreview::NextPage(int Page) {
  return NextPrintPage(Page, GetPageCount(), FOptions->SkipEmptyPages,
                       [this](int p) { return IsEmptyPage(p); });
}

int TfmBaseQBPrintPreview::PrevPage(int Page) {
  return PrevPrintPage(Page, GetPageCount(), FOptions->SkipEmptyPages,
                       [this](int p) { return IsEmptyPage(p); });
}

QList<int> TfmBaseQBPrintPreview::PrintPage(int Page, QPrinter &Printer) {
  const QList<int> pages =
      PagesToPrint(Page, GetPageCount(), *FOptions, [this](int p) { return IsEmptyPage(p); });
  // The printer draws in screen pixels: the page picture (and the fonts in
  // it) replays at its own size, scaled only by what the page layout says.
  // The printer may be the program's, which other prints use after this one:
  // it gets its own resolution back.
  const int resolution = Printer.resolution();
  const auto restore = qScopeGuard([&] { Printer.setResolution(resolution); });
  Printer.setResolution(FPrinter.ScreenDpiX);
  // One job per page on a printer: the painter begins and ends the job. Into
  // a file the pages go as one job, as a job per page would write each page
  // over the one before. A file is written beside its place and put there
  // only when whole: a full disk is told, and the old file stays.
  const bool oneJob = !OnStartJob && !Printer.outputFileName().isEmpty();
  std::unique_ptr<TPrintFile> job;
  QPainter painter;
  QList<int> printed, inJob;
  // Ends the job begun; false, with the reason shown, when its file was not
  // written whole.
  const auto endJob = [&] {
    if (!painter.isActive())
      return true;
    const bool ended = painter.end();
    const bool written = job->FileName().isEmpty() || (ended && job->Commit());
    if (!written)
      ShowErrorMessage(
          QStringLiteral("Cannot write the file %1: %2")
              .arg(job->FileName(), job->ErrorString().isEmpty()
                                        ? QStringLiteral("the printing did not end properly")
                                        : job->ErrorString()));
    else
      printed << inJob;
    inJob.clear();
    job.reset();
    return written;
  };
  bool failed = false;
  for (int page : pages) {
    DrawPage(page);
    if (oneJob && painter.isActive()) {
      job->Printer().newPage();
    } else {
      if (!endJob()) {
        failed = true;
        break;
      }
      if (OnStartJob)
        OnStartJob(page, Printer);
      job = std::make_unique<TPrintFile>(Printer);
      if (!painter.begin(&job->Printer())) {
        const QString file = Printer.outputFileName();
        ShowErrorMessage(
            !file.isEmpty() ? QStringLiteral("Cannot write the file %1").arg(file)
            : Printer.printerName().isEmpty()
                ? QStringLiteral("There is no printer to print on")
                : QStringLiteral("The printer %1 cannot print").arg(Printer.printerName()));
        job.reset();
        failed = true;
        break;
      }
    }
    QPrinter &target = job->Printer();
    const QSize size = FLayout.PageSize;
    painter.save();
    if (size.width() > 0 && size.height() > 0)
      painter.scale(double(target.width()) / size.width(), double(target.height()) / size.height());
    painter.drawPicture(0, 0, FPicture);
    painter.restore();
    inJob << page;
  }
  if (!failed)
    endJob();
  ShowPage(FCurrentPage);
  return printed;
}

void TfmBaseQBPrintPreview::ShowPage(int Page) {
  const int count = GetPageCount();
  FCurrentPage = qBound(1, Page, qMax(1, count));
  {
    const QSignalBlocker quiet(FsPage);
    FsPage->setValue(FCurrentPage);
  }
  DrawPage(FCurrentPage);
  // The page at the preview's zoom.
  const double zoom = FZoom->value() / 100.0;
  const QSize size = FLayout.PageSize * zoom;
  QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(zoom, zoom);
  p.drawPicture(0, 0, FPicture);
  p.end();
  FView->setPixmap(pixmap);
  FPageLabel->setText(GetMessageStringFmt(QStringLiteral("sPageOfFmt"),
                                          QStringLiteral("Page %s of %s"),
                                          {QString::number(FCurrentPage), QString::number(count)}));
}

int ShowQBPrintPreview(TCustomQueryBuilder *Builder, TQBPrintOptions *Options, QWidget *Parent) {
  TfmBaseQBPrintPreview preview(Builder, Options, Parent);
  QPrinter local(QPrinter::HighResolution);
  QPrinter *printer = QBPrintHooks().Printer ? QBPrintHooks().Printer() : nullptr;
  preview.PreparePreview(printer ? *printer : local);
  return RunModalDialog(&preview);
}

TQBPrintHooks &QBPrintHooks() {
  static TQBPrintHooks hooks;
  return hooks;
}

bool EditQBPrintOptions(TQBPrintOptions *Options, QWidget *Parent) {
  if (QBPrintHooks().PrintSetup)
    return QBPrintHooks().PrintSetup(*Options, Parent);
  QDialog dialog(Parent);
  dialog.setObjectName(QStringLiteral("fmQBPrintOptions"));
  dialog.setWindowTitle(GetMessageString(QStringLiteral("sPrintSetup"), QStringLiteral("Print setup")));
  auto *form = new QFormLayout;
  auto margin = [&](const char *name, const QString &caption, int value) {
    auto *spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name));
    spin->setRange(0, 100);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setValue(value);
    form->addRow(caption, spin);
    return spin;
  };
  QSpinBox *left = margin("seLeftMargin", QStringLiteral("&Left margin:"), Options->LeftMargin);
  QSpinBox *top = margin("seTopMargin", QStringLiteral("&Top margin:"), Options->TopMargin);
  QSpinBox *right = margin("seRightMargin", QStringLiteral("&Right margin:"), Options->RightMargin);
  QSpinBox *bottom =
      margin("seBottomMargin", QStringLiteral("&Bottom margin:"), Options->BottomMargin);
  // The lines are wide enough for their hints and a line of some length.
  auto line = [&](const char *name, const QString &caption, const QString &text,
                  const QString &hint) {
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    edit->setMinimumWidth(qMax(edit->fontMetrics().horizontalAdvance(hint),
                               edit->fontMetrics().averageCharWidth() * 32) +
                          24);
    form->addRow(caption, edit);
    return edit;
  };
  QLineEdit *header = line("edHeader", QStringLiteral("&Header:"), Options->TopColText,
                           QStringLiteral("#PAGE, #PCOUNT, #DATE, #TIME"));
  QLineEdit *footer = line("edFooter", QStringLiteral("&Footer:"), Options->BotColText,
                           QStringLiteral("Page #PAGE of #PCOUNT"));
  auto *bounds = new QCheckBox(QStringLiteral("Show page &bounds"));
  bounds->setObjectName(QStringLiteral("cbShowBounds"));
  bounds->setChecked(Options->ShowBounds);
  form->addRow(bounds);
  auto *skip = new QCheckBox(QStringLiteral("&Skip empty pages"));
  skip->setObjectName(QStringLiteral("cbSkipEmptyPages"));
  skip->setChecked(Options->SkipEmptyPages);
  form->addRow(skip);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (RunModalDialog(&dialog) != QDialog::Accepted)
    return false;
  Options->LeftMargin = left->value();
  Options->TopMargin = top->value();
  Options->RightMargin = right->value();
  Options->BottomMargin = bottom->value();
  Options->TopColText = header->text();
  Options->BotColText = footer->text();
  Options->ShowBounds = bounds->isChecked();
  Options->SkipEmptyPages = skip->isChecked();
  return true;
}
