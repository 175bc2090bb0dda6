/*
 * Shows a report in a modal preview window and leaves the report's own preview options as they
 * were. FormShow saves the options, sets the viewer's, builds the pages unless SetPrepared said
 * they exist, and hands the report to the preview. Closing goes through done, which stops a
 * running preparation, restores the options and then tells the report. ShowReportModal makes the
 * window, gives it the report before the modal run and frees it afterwards.
 */
#include "reports/BaseReportViewerF.h"

#include "appcore/BaseClassFactory.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/report/ReportPreview.h"
#include "platform/ui/report/ReportProgress.h"
#include "shell/CloseBtnF.h"

#include <QBoxLayout>
#include <QPushButton>

TfmBaseReportViewer::TfmBaseReportViewer(QObject *owner)
    : TfmBaseReportTool(owner), FfrmClose(new TCloseBtnFrame) {
  setObjectName(QStringLiteral("fmBaseReportViewer"));
  setWindowTitle(QStringLiteral("Report Viewer"));
  FfrmClose->setObjectName(QStringLiteral("frmClose"));
  FfrmClose->buOK()->setText(QStringLiteral("&Close"));
  static_cast<QBoxLayout *>(paModalPanel()->layout())->addWidget(FfrmClose);
  connect(FfrmClose->buOK(), &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TfmBaseReportViewer::FormatCaption() {
  QString caption =
      GetMessageString(QStringLiteral("sViewReportCaption"), QStringLiteral("Report Viewer"));
  if (const QString file = CaptionFileName(); !file.isEmpty())
    caption += QStringLiteral(" - [%1]").arg(file);
  setWindowTitle(caption);
  TfmBaseReportTool::FormatCaption();
}

void TfmBaseReportViewer::FormShow() {
  TfmBaseReportTool::FormShow();
  // A second show finds the preview already made and must not save the changed options over the
  // originals.
  if (FfrxPreview || !FfrxReport)
    return;
  FOptions = FfrxReport->PreviewOptions();
  FOptionsTaken = true;
  TReportPreviewOptions &options = FfrxReport->PreviewOptions();
  options.Buttons = (options.Buttons & ~(pbLoad | pbNoFullScreen)) | pbNoClose;
  options.AllowEdit = false;
  options.Maximized = false;
  options.MDIChild = false;
  options.Modal = false;
  FfrxPreview = new TReportPreview(paDesignerPanel());
  FfrxPreview->setObjectName(QStringLiteral("frxPreview"));
  paDesignerPanel()->layout()->addWidget(FfrxPreview);
  FfrxPreview->show();
  // The preview's own close (its key) ends the window as Close does.
  FfrxPreview->OnClose = [this] {
    // Keeps done from calling Terminate, which is for a close started by the window itself.
    FCloseByReport = true;
    done(mrOk);
  };
  if (!FPrepared) {
    bool cancelled = false;
    if (!PrepareReportWithProgress(FfrxReport, this, true, &cancelled)) {
      if (cancelled) {
        // nothing was built: the window goes without showing a page
        QMetaObject::invokeMethod(
            this, [this] { done(mrCancel); }, Qt::QueuedConnection);
        return;
      }
      ShowErrorMessage(FfrxReport->Error().isEmpty()
                           ? QStringLiteral("The report could not be prepared.")
                           : FfrxReport->Error());
    }
  }
  FfrxPreview->SetReport(FfrxReport);
  if (FfrxReport->OnPreview)
    FfrxReport->OnPreview(FfrxPreview);
}

void TfmBaseReportViewer::FormActivate() {
  TfmBaseReportTool::FormActivate();
  if (!IsFormProcess(mfpClosure))
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfmBaseReportViewer::RestoreOptions() {
  // Both checks matter: FOptionsTaken makes a second call do nothing, and FfrxReport turns null if
  // the report was destroyed.
  if (FOptionsTaken && FfrxReport)
    FfrxReport->PreviewOptions() = FOptions;
  FOptionsTaken = false;
}

void TfmBaseReportViewer::done(int result) {
  if (FfrxReport && FOptionsTaken) {
    // Closed by the window: a preparation still running stops.
    if (!FCloseByReport)
      FfrxReport->Terminate();
    // The handler below finds the report's own options back in place. FOptionsTaken is now off, so
    // a repeated done does not call it again.
    RestoreOptions();
    if (FfrxReport->OnClosePreview)
      FfrxReport->OnClosePreview();
  }
  TfmBaseReportTool::done(result);
}

void TfmBaseReportViewer::FormDestroy() {
  RestoreOptions();
  TfmBaseReportTool::FormDestroy();
}

void ShowReportModal(TReport *report, bool prepared) {
  if (!report)
    return;
  TfmBaseReportViewer *window = NewFactoryWindow(&TBaseClassFactory::CreateReportViewerForm);
  if (!window)
    return;
  // The window may be deleted during its modal run; the guard turns null then and Free is skipped.
  const QPointer<TVantixBaseForm> guard(window);
  try {
    window->SetfrxReport(report);
    window->SetPrepared(prepared);
    RunModalDialog(window);
  } catch (...) {
    if (guard)
      window->Free();
    throw;
  }
  if (guard)
    window->Free();
}
