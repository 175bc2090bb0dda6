#include "platform/ui/report/ReportProgress.h"

#include "platform/report/Report.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UiStrings.h"
#include "platform/ui/report/ReportProgressWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// How often a run serves the event loop once its window shows.
constexpr qint64 ServeEveryMs = 25;

QElapsedTimer &Clock() {
  static QElapsedTimer clock = [] {
    QElapsedTimer c;
    c.start();
    return c;
  }();
  return clock;
}

TReportProgressWindow *&CurrentWindow() {
  static TReportProgressWindow *window = nullptr;
  return window;
}

// The lookup's text formatted with the numbers; a translation whose format
// does not fit them gives the built-in text.
QString FormatText(const QString &Ident, const QString &BuiltIn, const TVarRecList &Args) {
  try {
    return Format(UiText(Ident, BuiltIn), Args);
  } catch (const EConvertError &) {
    return Format(BuiltIn, Args);
  }
}

QString ProgressText(int Page, int Line) {
  return Line > 0 ? FormatText(QStringLiteral("sReportProgressPageRecordFmt"),
                               QStringLiteral("Page %d, record %d"), {Page, Line})
                  : FormatText(QStringLiteral("sReportProgressPageFmt"), QStringLiteral("Page %d"),
                               {Page});
}

} // namespace

TReportProgressWindow::TReportProgressWindow(QWidget *Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("fmReportProgress"));
  setWindowTitle(
      UiText(QStringLiteral("sReportProgressTitle"), QStringLiteral("Preparing Report")));
  setWindowModality(Qt::ApplicationModal);
  auto *root = new QVBoxLayout(this);
  auto *caption = new QLabel(UiText(QStringLiteral("sReportProgressCaption"),
                                    QStringLiteral("The report is being prepared.")),
                             this);
  caption->setObjectName(QStringLiteral("laCaption"));
  root->addWidget(caption);
  FlaProgress = new QLabel(ProgressText(1, 0), this);
  FlaProgress->setObjectName(QStringLiteral("laProgress"));
  // room for large numbers, so that the window keeps its size as they grow
  FlaProgress->setMinimumWidth(
      FlaProgress->fontMetrics().horizontalAdvance(ProgressText(999999, 99999999)) + 8);
  root->addWidget(FlaProgress);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FbuCancel = new QPushButton(UiText(QStringLiteral("sCancel"), QStringLiteral("Cancel")), this);
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  buttons->addWidget(FbuCancel);
  root->addLayout(buttons);
  root->setSizeConstraint(QLayout::SetFixedSize);
  // Cancel, Esc and the window's close button all reject
  connect(FbuCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TReportProgressWindow::SetProgress(int Page, int Line) {
  FlaProgress->setText(ProgressText(Page, Line));
}

// ---------------------------------------------------------------------------

TReportProgress::TReportProgress(QWidget *Parent) : FParent(Parent), FStarted(Clock().elapsed()) {}

TReportProgress::~TReportProgress() {
  Unwatch();
  if (CurrentWindow() == FWindow)
    CurrentWindow() = nullptr;
  delete FWindow.data();
}

int &TReportProgress::ShowDelay() {
  static int delay = 300;
  return delay;
}

TReportProgressWindow *TReportProgress::Current() {
  return CurrentWindow();
}

void TReportProgress::Watch(TReport *Report) {
  Unwatch();
  FReport = Report;
  if (!Report)
    return;
  FOldWorking = Report->OnWorking;
  FOldWaitForData = Report->OnWaitForData;
  Report->OnWorking = [this](int Page, int Line) { Working(Page, Line); };
  Report->OnWaitForData = [this](const std::function<void()> &Work) { WaitForData(Work); };
}

void TReportProgress::Unwatch() {
  if (FReport) {
    FReport->OnWorking = FOldWorking;
    FReport->OnWaitForData = FOldWaitForData;
  }
  FReport = nullptr;
  FOldWorking = nullptr;
  FOldWaitForData = nullptr;
}

void TReportProgress::WaitForData(const std::function<void()> &Work) {
  std::exception_ptr error;
  const std::unique_ptr<QThread> thread(QThread::create([&Work, &error] {
    try {
      Work();
    } catch (...) {
      error = std::current_exception();
    }
  }));
  thread->setObjectName(QStringLiteral("ReportData"));
  thread->start();
  // The window shows and the event loop is served as the layout serves it;
  // after Cancel, while the stopped statement ends, the program only
  // repaints.
  while (!thread->wait(QDeadlineTimer(ServeEveryMs))) {
    if (FCancelled)
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    else
      Working(FReport ? FReport->PageNo() : 0, FReport ? FReport->LineNo() : 0);
  }
  if (error)
    std::rethrow_exception(error);
}

void TReportProgress::Cancel() {
  if (FCancelled)
    return;
  FCancelled = true;
  if (FReport)
    FReport->Terminate();
  if (OnCancel)
    OnCancel();
}

void TReportProgress::Working(int Page, int Line) {
  if (FOldWorking)
    FOldWorking(Page, Line);
  if (FCancelled)
    return;
  // Before its first page has begun (its data still opening) the run is on
  // page 1 all the same.
  Page = std::max(Page, 1);
  const qint64 now = Clock().elapsed();
  if (!FWindow) {
    if (now - FStarted < ShowDelay())
      return;
    QWidget *parent = FParent ? FParent->window() : QApplication::activeWindow();
    FWindow = new TReportProgressWindow(parent);
    QObject::connect(FWindow, &QDialog::rejected, FWindow, [this] { Cancel(); });
    CurrentWindow() = FWindow;
    FWindow->SetProgress(Page, Line);
    FWindow->show();
  } else if (now - FServed < ServeEveryMs) {
    return;
  }
  FWindow->SetProgress(Page, Line);
  FServed = now;
  QCoreApplication::processEvents();
}

bool PrepareReportWithProgress(TReport *Report, QWidget *Parent, bool ClearLastReport,
                               bool *Cancelled) {
  if (Cancelled)
    *Cancelled = false;
  if (!Report)
    return false;
  const qsizetype before = ClearLastReport ? 0 : Report->PreparedPageCount();
  TReportProgress progress(Parent);
  progress.Watch(Report);
  const bool ok = Report->PrepareReport(ClearLastReport);
  // A run stopped from inside (a question the user declined) ends as a
  // Cancel ends it, not as a failure.
  const bool stopped = progress.Cancelled() || (!ok && Report->Terminated());
  if (Cancelled)
    *Cancelled = stopped;
  if (stopped) {
    Report->PreparedPages().resize(std::min(before, Report->PreparedPages().size()));
    return false;
  }
  return ok;
}
