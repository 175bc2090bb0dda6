#pragma once

#include <QPointer>

#include <functional>

class QWidget;
class TReport;
class TReportProgressWindow;

// Preparing a report that takes a while: once the run has gone on for a
// moment a small window shows the page and the record laid out so far with
// Cancel (Esc does the same). From then on the event loop is served as the
// run goes, so that windows repaint and can be moved; the progress window is
// modal to the whole program, so nothing else is clicked or typed into while
// the report reads its data. The report is prepared on the window's thread:
// its memos are measured with fonts, its rich texts are documents of that
// thread, and the program's report callbacks read the metadata model and
// highlight SQL with the editor control.
//
// The data a report opens before its first page (its queries running and
// sending their rows) are waited for off the window's thread, under the same
// window: Cancel stops the server's statement there as well.
//
// While the object lives it follows every report it watches; Cancel stops
// the report running and sets Cancelled.
class TReportProgress {
public:
  explicit TReportProgress(QWidget *Parent);
  ~TReportProgress();
  TReportProgress(const TReportProgress &) = delete;
  TReportProgress &operator=(const TReportProgress &) = delete;

  // Follows the report's runs until the object goes or another report is
  // watched (the report's own OnWorking is put back then).
  void Watch(TReport *Report);
  bool Cancelled() const { return FCancelled; }
  // Also called when the user cancels (after the report was told to stop).
  std::function<void()> OnCancel;
  // Stops the run watched as Cancel does (a window closing under it).
  void Cancel();

  // How long a run goes on before the window shows, in milliseconds
  // (tests set 0).
  static int &ShowDelay();
  // The progress window while one shows (tests answer it), or nullptr.
  static TReportProgressWindow *Current();

private:
  void Working(int Page, int Line);
  void WaitForData(const std::function<void()> &Work);
  void Unwatch();

  QPointer<QWidget> FParent;
  QPointer<TReport> FReport;
  std::function<void(int, int)> FOldWorking;
  std::function<void(const std::function<void()> &)> FOldWaitForData;
  QPointer<TReportProgressWindow> FWindow;
  qint64 FStarted = 0;
  qint64 FServed = 0;
  bool FCancelled = false;
};

// Prepares the report under a progress window. False when it failed (the
// report's Error says why) or was cancelled, by the progress window's Cancel
// or by a Terminate of the run (Cancelled set when given); a cancelled run
// keeps none of its pages.
bool PrepareReportWithProgress(TReport *Report, QWidget *Parent, bool ClearLastReport = true,
                               bool *Cancelled = nullptr);
