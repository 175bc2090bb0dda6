#pragma once

#include "shell/BaseChildF.h"

#include <functional>
#include <memory>

class QTimer;
class TReport;
class TReportDesigner;

// The open and save dialogs of the report designer tool (tests answer
// them): the chosen file, empty for Cancel.
struct TReportToolDialogs {
  std::function<QString(QWidget *owner, const QString &folder)> Open;
  std::function<QString(QWidget *owner, const QString &folder, const QString &file)> Save;
};
TReportToolDialogs &ReportToolDialogs();

// The report designer tool of the main menu: the engine's designer docked
// in a child window, editing report template files; open, save, save as
// and preview, the question about changes when it closes, and the modified
// mark of the window list.
class TdmBaseReportTool : public TfmBaseChild {
  Q_OBJECT
public:
  explicit TdmBaseReportTool(QObject *owner = nullptr);
  ~TdmBaseReportTool() override;

  int ObjectType() const override { return 173; }
  bool CloseWhenDBDisconnect() const override { return false; }
  bool GetIsModified() const override;
  QString GetToolbarLayoutKey(bool) const override { return QString(); }
  void FormatCaption() override;
  bool CloseQuery() override;

  TReport *frxRep() const { return FfrxRep.get(); }
  TReportDesigner *frxDesigner() const { return FfrxDesigner; }
  QWidget *paDesignerPanel() const { return FpaDesignerPanel; }
  QTimer *tmCheckModification() const { return FtmCheckModification; }
  QString ReportName() const { return FReportName; }
  bool Saved() const { return FSaved; }
  bool Loaded() const { return FLoaded; }

  // An empty report without a file, every designer command allowed, the
  // window shown.
  void NewReport();
  // The open dialog; false when cancelled or the file does not load (the
  // reason is shown and the report stays as it was).
  bool OpenReport();
  // The save dialog; false when cancelled or the file cannot be written.
  bool SaveReportAs();
  // Save: to the known file, else through Save As.
  bool SaveReport(bool saveAs);
  // The timer's check of the modified mark.
  void CheckModification();

private:
  void DesignerCloseQuery(bool &canClose);
  bool SaveTo(const QString &file);

  bool FCanClose = true;
  bool FCloseByDesigner = false;
  QString FReportName;
  bool FSaved = false;
  bool FLoaded = false;
  bool FOldModified = false;
  std::unique_ptr<TReport> FfrxRep;
  QWidget *FpaDesignerPanel;
  TReportDesigner *FfrxDesigner;
  QTimer *FtmCheckModification;
};

// The MySQL designer tool: every designer command allowed from the start.
class TdmMyReportTool : public TdmBaseReportTool {
  Q_OBJECT
public:
  explicit TdmMyReportTool(QObject *owner = nullptr);
};

// The main window's Report Designer: the open designer tool brought to the
// front, else a new one with an empty report.
void ShowReportDesignerTool();
