#pragma once

#include "frames/BaseDBDependObjectF.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class TMetaReport;
class TReport;
class TReportPreview;

// The file Save Report as writes (the save dialog; tests answer it). Empty
// for Cancel.
std::function<QString(QWidget *owner, const QString &proposed)> &ViewReportSaveAsHook();
// The modal designer Edit Report opens (EditReportModal; tests answer it);
// true when it closed with OK.
std::function<bool(TManagerDatabase *database, TReport *report)> &ViewReportDesignerHook();

// The stored-report window: one user report of a registered database (a
// database report or a file report, told apart by the kind), loaded,
// prepared and shown in an embedded preview; the report can be edited in
// the modal designer, saved back into its storage, saved as a template
// file and printed, and the other reports of the database are a combo away.
class TfmBaseViewReport : public TfmBaseDBDependObject {
  Q_OBJECT
public:
  explicit TfmBaseViewReport(QObject *owner = nullptr);
  ~TfmBaseViewReport() override;

  int ObjectType() const override { return 31; }
  int IconIndex() const override { return ReportTypeImage(); }
  int ReportType() const { return FReportType; }
  void SetReportType(int value);
  bool Loading() const { return FLoading; }
  void EndLoading();
  bool ReportLoaded() const { return FReportLoaded; }
  TReport *frxReport() const { return FfrxReport.get(); }
  TReportPreview *frxPreview() const { return FfrxPreview; }
  QWidget *paPreview() const { return FpaPreview; }
  QLabel *laPreview() const { return FlaPreview; }
  QAction *aSaveReportAs() const { return FaSaveReportAs; }
  QAction *aEditReport() const { return FaEditReport; }
  // The entry of the database's report collection with the window's name and kind.
  TMetaReport *CurrentReport() const;

  // Opens the report of that name and kind; false when none was loaded.
  bool EditReport(const QString &name, TManagerDatabase *database, int kind);
  // Loads the entry's template into the report and prepares it.
  bool LoadReport(TMetaReport *entry);
  virtual bool LoadReportFromItem(TMetaReport *entry);
  bool IsReportComponentNameExist(const QString &name) const;

  bool Compile() override;
  void Print() override;
  void ShowSQLHelp() override {}
  bool CanCompile() const override;
  void aSaveReportAsExecute();
  virtual void aEditReportExecute();
  // The modal designer on the window's report; shown again after OK.
  void EditInDesigner(TManagerDatabase *database);

  bool IsObjectKnown(const QString &name) override;
  TMetaNamedItem *GetMetaObject(bool refresh) override;
  void DoRefreshObject() override;
  void FillObjectsList(bool selectCurrent) override;
  bool SelectObjectInList(const QString &name, bool refreshWhenMissing) override;
  bool CheckDatabase(TManagerDatabase *database) override;
  // Another database chosen: its report of the window's name and kind, or
  // else its first report, takes the window.
  void SelectDatabaseObject() override;
  void DatabaseSwitched() override;
  void FormatCaption() override;
  bool KeepsObjectSettings() const override;
  // One key per report and kind below the database's "Reports" key; it says
  // whether the window was open at exit, and of which kind it is.
  QString GetSettingsSection(int index) const override;
  void DoSaveSettings() override;

  void ObjectActionsUpdate() override;
  void DatabaseChanged() override;
  // While the report is built a close stops the run and follows it.
  bool CloseQuery() override;
  bool Building() const { return FBuilding; }

protected:
  void wheelEvent(QWheelEvent *event) override;

private:
  void OrderCommands(TNavBarItem *editReport, TNavBarItem *saveReportAs);
  void NameSaveReport();
  int ReportTypeImage() const;
  void ShowLoadError(const QString &reason);
  // Prepares the report under its progress window and shows it; a cancelled
  // run leaves the preview hidden and says so.
  void BuildAndShow();

  int FReportType = 31;
  int FLastLanguage = -2;
  bool FLoading = true;
  bool FReportLoaded = false;
  bool FFilling = false;
  bool FBuilding = false;
  bool FCloseAfterBuild = false;
  // The last build was cancelled: nothing is shown, but the report held is
  // whole and may be saved.
  bool FBuildCancelled = false;
  // The stored report the window last loaded: a database switch that took
  // it already does not build it a second time.
  QPointer<TManagerDatabase> FShownDatabase;
  QString FShownName;
  int FShownKind = 0;
  std::unique_ptr<TReport> FfrxReport;
  QWidget *FpaPreview;
  QLabel *FlaPreview;
  TReportPreview *FfrxPreview;
  QAction *FaSaveReportAs, *FaEditReport;
};

// The open stored-report window of the report (a minimized one restored), or none.
TfmBaseViewReport *FindReportWindow(const QString &name, int kind, TManagerDatabase *database);
// Opens the report in its window, bringing an open one forward; nothing
// without a database or when the database has no such report.
void OpenStoredReport(const QString &name, int kind, TManagerDatabase *database);
