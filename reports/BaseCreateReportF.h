#pragma once

#include "reports/ReportBandBuilder.h"
#include "shell/WizardF.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TManagerDatabase;
class TTabSheet;

// The pictures of the report list's bands: the picture of the query's
// state (16 pixels, empty before a query), then the band's picture from the
// shared band list (16 pixels) at the right end.
QSize ReportBandIconSize();

// The file the Import from file... choice loads (the open dialog; tests
// answer it). Empty for Cancel.
std::function<QString(QWidget *owner, const QString &folder)> &CreateReportImportFileHook();

// The Create Report wizard: a new user report for a registered database,
// built from bands (each data band over a query of the query builder) or
// imported from a template file, with page settings, stored as a database
// report or a file report. The server kind supplies the report table and
// the database and query components.
class TfmBaseCreateReport : public TfmWizard {
  Q_OBJECT
public:
  explicit TfmBaseCreateReport(QObject *owner = nullptr);
  ~TfmBaseCreateReport() override;

  QString ReportName() const;
  void SetReportName(const QString &value);
  bool OpenReport() const;
  TManagerDatabase *Database() const { return FDatabase; }
  // The database when it is in the combo, else the first entry's.
  void SetDatabase(TManagerDatabase *database);
  int GetReportKind() const;
  TReport *frxReport() const { return FfrxReport.get(); }
  TReportBandBuilder *Builder() const;
  // The wizard made or altered the report table (the server kind may keep
  // its own mark).
  virtual bool RepositoryWasCreated() const { return FRepositoryWasCreated; }
  bool ReportDestroyed() const { return FReportDestroyed; }

  // Selects the database (false without one, the wizard not shown), makes
  // the name unique for the kind, empties the report and runs the wizard;
  // true when it ended with Run.
  bool NewReport(TManagerDatabase *database, const QString &name, int kind);

  // The server kind's work.
  virtual void CreateReportTable() { FRepositoryWasCreated = true; }
  virtual bool CheckReportTable() = 0;
  virtual TReportCustomDatabase *CreateDatabaseComponent(TManagerDatabase *database,
                                                         TReportDataPage *owner) = 0;
  virtual TReportCustomQuery *CreateQueryComponent(TReportDataPage *owner) = 0;
  virtual void SetQuerySQL(TReportDataComponent *query, const QStringList &lines);
  virtual QStringList GetQuerySQL(TReportDataComponent *query);
  virtual bool EditQueryText(TManagerDatabase *database, QString &text) = 0;
  virtual void UpdateQueryFields(TReportDataComponent *query) = 0;
  virtual QStringList GetQueryFieldDefs(TReportDataComponent *query) = 0;
  // The grouping condition of the group header: a field of the master
  // query or any text with references; false when cancelled.
  virtual bool EditGroupCondition(const QString &queryName, const QStringList &fields,
                                  QString &condition);

  // Pages and controls.
  TTabSheet *tsBands() const { return FtsBands; }
  TTabSheet *tsReportDesign() const { return FtsReportDesign; }
  QComboBox *icbDatabases() const { return FicbDatabases; }
  QRadioButton *rbNewReport() const { return FrbNewReport; }
  QRadioButton *rbImport() const { return FrbImport; }
  QLineEdit *edReportName() const { return FedReportName; }
  QRadioButton *rbSaveDB() const { return FrbSaveDB; }
  QRadioButton *rbSaveFile() const { return FrbSaveFile; }
  QTreeWidget *tlBands() const { return FtlBands; }
  QTreeWidget *tlReports() const { return FtlReports; }
  QAction *aMoveToReport() const { return FaMoveToReport; }
  QAction *aMoveAllToReport() const { return FaMoveAllToReport; }
  QAction *aMoveToAvailable() const { return FaMoveToAvailable; }
  QAction *aMoveAllToAvailable() const { return FaMoveAllToAvailable; }
  QAction *aEdit() const { return FaEdit; }
  QAction *StyleAction(int style) const { return FStyleActions.value(style); }
  QCheckBox *chOpenReport() const { return FchOpenReport; }
  QTabWidget *pcPageOptions() const { return FpcPageOptions; }
  QComboBox *cbSize() const { return FcbSize; }
  QLineEdit *edWidth() const { return FedWidth; }
  QLineEdit *edHeight() const { return FedHeight; }
  QRadioButton *rbPortrait() const { return FrbPortrait; }
  QRadioButton *rbLandscape() const { return FrbLandscape; }
  QLineEdit *edLeft() const { return FedLeft; }
  QLineEdit *edTop() const { return FedTop; }
  QLineEdit *edRight() const { return FedRight; }
  QLineEdit *edBottom() const { return FedBottom; }
  QCheckBox *chStretch() const { return FchStretch; }
  QCheckBox *chPrint() const { return FchPrint; }
  QCheckBox *chPass() const { return FchPass; }
  QCheckBox *chNumbering() const { return FchNumbering; }
  QLineEdit *seNumber() const { return FseNumber; }
  QLineEdit *edGap() const { return FedGap; }

  // The steps the buttons and lists run.
  void aMoveToReportExecute();
  void aMoveAllToReportExecute();
  void aMoveToAvailableExecute();
  void aMoveAllToAvailableExecute();
  void aEditExecute();
  void StyleExecute(int style);
  void UpdateBandActions();
  void InitPageOptions(bool freshPage);
  TReportPageOptions PageOptions() const;
  void ApplyPageOptions();
  void NextExecute();
  void Run();

  void FormatCaption() override;
  bool CloseQuery() override;
  // However the wizard ends (Run, Cancel, its window closed), a report
  // table it made is listed with the database's tables.
  void done(int result) override;

protected:
  void aReadyExecute() override { Run(); }
  // Stores the report in the database's report collection; false keeps the
  // wizard open.
  virtual bool StoreReport();

private:
  class TBuilder;
  void BuildBeginPage();
  void BuildBandsPage();
  void BuildStylePage();
  void BuildFinishPage();
  void FillBandLists(int selectAvailable = -1);
  QList<int> SelectedCodes(QTreeWidget *list) const;
  int FocusedCode(QTreeWidget *list) const;
  void PageChanged();
  void SaveKindClicked();
  void DatabaseChosen();
  void PageOptionEdited();
  void PassClicked();
  void ShowOrientationPicture();
  bool ImportReport();

  QPointer<TManagerDatabase> FDatabase;
  bool FChangingDatabase = false;
  bool FReportDestroyed = false;
  bool FRepositoryWasCreated = false;
  bool FFillingOptions = false;
  std::unique_ptr<TReport> FfrxReport;
  std::unique_ptr<TBuilder> FBuilder;

  TTabSheet *FtsBands, *FtsReportDesign;
  QComboBox *FicbDatabases;
  QRadioButton *FrbNewReport, *FrbImport;
  QLineEdit *FedReportName;
  QRadioButton *FrbSaveDB, *FrbSaveFile;
  QTreeWidget *FtlBands, *FtlReports;
  QPushButton *FbSelect, *FbSelectAll, *FbRemove, *FbRemoveAll, *FbEdit;
  QAction *FaMoveToReport, *FaMoveAllToReport, *FaMoveToAvailable, *FaMoveAllToAvailable, *FaEdit;
  QList<QAction *> FStyleActions;
  QList<QToolButton *> FStyleButtons;
  QCheckBox *FchOpenReport;
  QTabWidget *FpcPageOptions;
  QComboBox *FcbSize;
  QLineEdit *FedWidth, *FedHeight;
  QLabel *FlaWidth, *FlaHeight;
  QRadioButton *FrbPortrait, *FrbLandscape;
  QLabel *FimOrientation;
  QLineEdit *FedLeft, *FedTop, *FedRight, *FedBottom;
  QList<QLabel *> FMarginLabels;
  QCheckBox *FchStretch, *FchPrint, *FchPass, *FchNumbering;
  QLineEdit *FseNumber, *FedGap;
};

// The server-independent entry: the settings' report name template as it
// stands. True when the wizard ended with Run; the new report is opened
// when asked (OpenAfter and the wizard's check box).
bool CreateReport(TManagerDatabase *database, bool openAfter);
// Runs a wizard the caller made (the server kind's entry) as CreateReport
// does, and frees it.
bool RunCreateReportWizard(TfmBaseCreateReport *wizard, TManagerDatabase *database,
                           const QString &name, bool openAfter);
