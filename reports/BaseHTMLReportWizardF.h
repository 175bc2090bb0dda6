#pragma once

#include "reports/html/HTMLReport.h"
#include "shell/ThreadedWizardF.h"

#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QTabWidget;
class QTextBrowser;
class QTimer;
class TCSSHighlighter;
class THost;
class TProgressFrame;
class TTabSheet;
class TBaseHTMLReportThread;

// How a finished report is opened (the user's browser); tests replace it.
std::function<void(const QString &fileName)> &HTMLReportOpenHook();

// The HTML report wizard for one database: source database and output
// folder, the kinds to report, the style sheet with its templates and
// preview, header, footer and DDL font size, ".rtp" templates; the run goes
// to a worker thread whose progress the finish page shows.
class TfmBaseHTMLReportWizard : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmBaseHTMLReportWizard(QObject *owner = nullptr);
  ~TfmBaseHTMLReportWizard() override;

  THost *Host() const { return FHost; }
  virtual void SetHost(THost *host) { FHost = host; }
  // The chosen source database: the registration itself, not a copy.
  TManagerDatabase *ManagerDatabase() const override { return FManagerDatabase; }
  void SetManagerDatabaseValue(TManagerDatabase *database) override {
    SetManagerDatabase(database);
  }
  virtual void SetManagerDatabase(TManagerDatabase *database);

  int IconIndex() const override { return 104; }
  void GetWizardCaption(QString &caption) const override;
  bool CanGoNext() const override;
  bool CanStartProcess() override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;

  virtual THTMLReportObjectTypes GetReportedObjects() const;
  virtual void SetReportedObjects(const THTMLReportObjectTypes &types);
  virtual QString GetDefaultHeader() const;
  QString GetDefaultFooter() const;
  QString GetDefaultOutputDir(TManagerDatabase *database) const;

  // The style sheet: the preview files live in a private folder of this
  // window (mode 0700), removed when it closes.
  void RefreshCSSPreview();
  QString PreviewFolder() const;
  bool CSSModified() const { return FCSSModified; }
  void SetCSSText(const QStringList &lines, bool manual);
  QStringList CSSLines() const;
  // What the template timer does when it fires.
  void ApplyCSSTemplate();

  QComboBox *cbSourceDB() const { return FcbSourceDB; }
  QFormLayout *flSource() const { return FflSource; }
  QLineEdit *edOutputDir() const { return FedOutputDir; }
  QGroupBox *cgReportedObjects() const { return FcgReportedObjects; }
  QList<QCheckBox *> ReportedObjectItems() const;
  QComboBox *cbCSSTemplate() const { return FcbCSSTemplate; }
  QTabWidget *pcCSSEditor() const { return FpcCSSEditor; }
  QPlainTextEdit *memCSS() const { return FmemCSS; }
  QTextBrowser *wbCSSPreview() const { return FwbCSSPreview; }
  QPlainTextEdit *memHeader() const { return FmemHeader; }
  QPlainTextEdit *memFooter() const { return FmemFooter; }
  QSlider *tbDDLFontSize() const { return FtbDDLFontSize; }
  QCheckBox *cbShowReport() const { return FcbShowReport; }
  TProgressFrame *frProgress() const { return FfrProgress; }
  QTimer *tiChangeTemplate() const { return FtiChangeTemplate; }
  TTabSheet *tsObjects() const { return FtsObjects; }
  TTabSheet *tsCSS() const { return FtsCSS; }
  TCSSHighlighter *CSSHighlighter() const { return FCSSHighlighter; }
  TTabSheet *tsOptions() const { return FtsOptions; }

protected:
  // The wheel over the template box changes nothing while the preview is
  // shown and the box has not been clicked into.
  bool eventFilter(QObject *watched, QEvent *event) override;
  void InitWizard() override;
  void BaseActionsUpdate() override;
  TWizardThread *CreateWizardThread() override;
  virtual TBaseHTMLReportThread *CreateReportThread() = 0;
  // Fills the database-objects group for the database (nothing here).
  virtual void FillReportedObjects(TManagerDatabase *database);
  void AddReportedObject(THTMLReportObjectType kind, const QString &caption);
  // The items of a kind check group: each carries its kind.
  QCheckBox *AddKindItem(QGroupBox *group, THTMLReportObjectType kind, const QString &caption);
  static QList<QCheckBox *> KindItems(const QGroupBox *group);
  static THTMLReportObjectTypes CheckedKinds(const QList<QCheckBox *> &items);
  static void CheckKinds(const QList<QCheckBox *> &items, const THTMLReportObjectTypes &types);
  void ClearReportedObjects();
  void FillSourceDatabases();
  // The host caption whose databases the database box lists (all: empty).
  virtual QString SourceHostCaption() const { return QString(); }

private:
  void BuildPages();
  void SourceDBChanged();

  QPointer<THost> FHost;
  QPointer<TManagerDatabase> FManagerDatabase;
  // The alias of the database chosen, kept to name it once it is gone.
  QString FChosenAlias;
  bool FCSSManualChange = true;
  bool FCSSModified = false;
  std::unique_ptr<QTemporaryDir> FPreviewDir;

  QComboBox *FcbSourceDB;
  QFormLayout *FflSource;
  QLineEdit *FedOutputDir;
  TTabSheet *FtsObjects, *FtsCSS, *FtsOptions;
  QGroupBox *FcgReportedObjects;
  QComboBox *FcbCSSTemplate;
  TCSSHighlighter *FCSSHighlighter = nullptr;
  QTabWidget *FpcCSSEditor;
  QPlainTextEdit *FmemCSS;
  QTextBrowser *FwbCSSPreview;
  QPlainTextEdit *FmemHeader, *FmemFooter;
  QSlider *FtbDDLFontSize;
  QCheckBox *FcbShowReport;
  TProgressFrame *FfrProgress;
  QTimer *FtiChangeTemplate;
};

// The run of the HTML report: its own connection of the database copy, the
// report driven on this thread, progress to the wizard's frame. The wizard
// is read only on the main thread (Synchronize).
class TBaseHTMLReportThread : public TWizardThread {
  Q_OBJECT
public:
  TBaseHTMLReportThread(TfmBaseHTMLReportWizard *wizard, QObject *progress);
  ~TBaseHTMLReportThread() override;

  void SetHeaderPayload(const QString &v) { FHeaderPayload = v; }
  void SetFooterPayload(const QString &v) { FFooterPayload = v; }
  void SetPath(const QString &v) { FPath = v; }
  void SetCharset(const QString &v) { FCharset = v; }
  void SetDDLFontSizeInc(int v) { FDDLFontSizeInc = v; }
  void SetHost(THost *host) { FHost = host; }
  THost *Host() const { return FHost; }
  TfmBaseHTMLReportWizard *ReportWizard() const { return FReportWizard; }

protected:
  void Execute() override;
  virtual std::unique_ptr<THTMLReport> CreateHTMLReport() = 0;
  virtual void SetupReport() {}
  virtual void PrepareSources() {}
  THTMLReport *HTMLReport() const { return FHTMLReport.get(); }
  void Send(int code, qint64 value = 0, const QString &text = QString());

private:
  TfmBaseHTMLReportWizard *FReportWizard;
  QString FHeaderPayload, FFooterPayload, FPath, FCharset;
  bool FShowReport = false;
  int FDDLFontSizeInc = 0;
  QPointer<THost> FHost;
  std::unique_ptr<THTMLReport> FHTMLReport;
};
