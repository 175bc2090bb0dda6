#pragma once

// The modal report viewer window: the engine's preview of a report the
// caller owns, prepared here unless the caller says it is prepared already.
// While the window shows the report its preview options are the viewer's
// (no load, no close button of its own, not modal, not editable); they are
// put back when the window closes.
//
// Use ShowReportModal(report, prepared).

#include "reports/BaseReportToolF.h"

#include "platform/report/Report.h"

class TCloseBtnFrame;
class TReportPreview;

class TfmBaseReportViewer : public TfmBaseReportTool {
  Q_OBJECT
public:
  explicit TfmBaseReportViewer(QObject *owner = nullptr);

  TCloseBtnFrame *frmClose() const { return FfrmClose; }
  // The engine's preview (made when the window shows).
  TReportPreview *frxPreview() const { return FfrxPreview; }
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool value) { FPrepared = value; }
  // The report's own preview options while the window shows it.
  const TReportPreviewOptions &Options() const { return FOptions; }

  int ObjectType() const override { return 174; }
  int HelpTopic() const override { return 918010; }
  void FormatCaption() override;
  void ShowSQLHelp() override {}
  void done(int result) override;

protected:
  void FormShow() override;
  void FormActivate() override;
  void FormDestroy() override;

private:
  void RestoreOptions();

  TCloseBtnFrame *FfrmClose;
  TReportPreview *FfrxPreview = nullptr;
  TReportPreviewOptions FOptions;
  bool FOptionsTaken = false;
  bool FPrepared = false;
};

// Shows the report in the viewer window of the class factory; nothing
// without a report. A report that cannot be prepared shows why and no
// window.
void ShowReportModal(TReport *report, bool prepared);
