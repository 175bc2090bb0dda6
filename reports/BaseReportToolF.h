#pragma once

// The base of the two modal report windows (the designer and the viewer):
// a tool window that is always modal, shows a report it does not own and
// hosts the engine's designer or preview widget in its designer panel, with
// a bottom panel for its buttons.

#include "frames/BaseDBDependToolF.h"

#include <QPointer>

class TReport;

class TfmBaseReportTool : public TfmBaseDBDependTool {
  Q_OBJECT
public:
  explicit TfmBaseReportTool(QObject *owner = nullptr);

  QWidget *paModalPanel() const { return FpaModalPanel; }
  QWidget *paDesignerPanel() const { return FpaDesignerPanel; }

  TReport *frxReport() const { return FfrxReport; }
  // Stores the report; with a tool-forms key of the server kind the
  // report's settings key becomes "<key>\<ReportDesigner|ReportViewer>\Fast
  // Reports"; then the caption is formatted.
  virtual void SetfrxReport(TReport *report);
  // The closing was started by the engine's widget.
  bool CloseByReport() const { return FCloseByReport; }

  bool GetIsModal() const override { return true; }
  bool Compile() override { return false; }
  QString GetToolbarLayoutKey(bool) const override { return QString(); }
  // Any database may be shown, connected or not.
  bool CheckDatabase(TManagerDatabase *) override { return true; }
  // The window's help topic (assigned when it is created).
  virtual int HelpTopic() const { return 0; }

protected:
  void FormCreate() override;
  void FormActivate() override;
  // The report's file as the caption names it: none for a template built
  // into the program, whose path means nothing to the user.
  QString CaptionFileName() const;

  QPointer<TReport> FfrxReport;
  bool FCloseByReport = false;

private:
  QWidget *FpaModalPanel;
  QWidget *FpaDesignerPanel;
};
