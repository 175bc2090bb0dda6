#pragma once

#include "shell/ThreadedWizardF.h"

#include <QString>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TDataSet;
class TExportEngine;
class TExportOptionsPage;
class TExportProgressFrame;
class TOutfeed4;
class TProgressBalancer;
class TTabSheet;

// The export wizard's base window: a threaded, non-modal wizard with
// templates that edits one export engine through its pages (data formats,
// header and footer, options, finish) and runs the export in a thread of
// its own on a copy of the engine.
class TfmCustomExport : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmCustomExport(QWidget *owner = nullptr);
  ~TfmCustomExport() override;

  TExportEngine *ExportEngine() const { return FExportEngine.get(); }
  int FormatIndex() const;
  virtual void SetFormatIndex(int value);
  bool FromPreparedData() const { return FFromPreparedData; }
  void SetFromPreparedData(bool value) { FFromPreparedData = value; }
  int RecordsetNumber() const { return FRecordsetNumber; }
  void SetRecordsetNumber(int value) { FRecordsetNumber = value; }
  TExportProgressFrame *ProgressFrame() const { return FProgressFrame; }

  // The SELECT the export reads; the structure-only form returns no rows.
  virtual void GetSourceSQL(bool StructureOnly, QString &SQL) const = 0;
  // An unopened dataset for the text on the database's connection, for a
  // run of the engine; called on the run's thread with the thread's own
  // database and engine.
  virtual TDataSet *CreateSourceDataSet(TManagerDatabase *Database, const QString &SQL,
                                        TExportEngine *Engine) = 0;
  // Opens the dataset through the server object.
  virtual void OpenDataSet(TDataSet *DataSet, int RecordsetNumber);

  TTabSheet *tsFormats() const { return FtsFormats; }
  TTabSheet *tsHeaderFooter() const { return FtsHeaderFooter; }
  TTabSheet *tsExportTypeOptions() const { return FtsExportTypeOptions; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  QLineEdit *FormatEdit(int index) const { return FFormatEdits[index]; }
  QLineEdit *SeparatorEdit(int index) const { return FSeparatorEdits[index]; }
  QPlainTextEdit *mmHeader() const { return FmmHeader; }
  QPlainTextEdit *mmFooter() const { return FmmFooter; }
  QCheckBox *cbShowFile() const { return FcbShowFile; }
  QRadioButton *raExportAll() const { return FraExportAll; }
  QRadioButton *raExportOnly() const { return FraExportOnly; }
  QSpinBox *seExportCount() const { return FseExportCount; }
  QSpinBox *seSkipCount() const { return FseSkipCount; }
  QLabel *laOptionsMissing() const { return FlaOptionsMissing; }
  QStackedWidget *pcExportTypeOptions() const { return FpcExportTypeOptions; }
  // The options page of that name ("tsASCII", "tsSQL" ...); none when the
  // format has no page.
  TExportOptionsPage *OptionsPage(const QString &name) const;

  int IconIndex() const override { return 51; }
  void GetWizardCaption(QString &caption) const override;
  bool FinishOnNextButton() const override { return false; }
  int GetDefaultWidth() const override { return 640; }
  int GetDefaultHeight() const override { return 480; }

protected:
  TWizardThread *CreateWizardThread() override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  void GetTemplateListKey(QString &key) const override;
  virtual void ExportTypeChanged();
  virtual void FillControlsFromEngine(bool FromEngine);
  virtual void raExportAllClick();
  QWidget *HeaderFooterButtonsRow() const { return FHeaderFooterButtons; }
  bool FIsPropertiesChangeLocked = false;

private:
  void BuildPages();
  void FormatEdited(int index);
  void SeparatorEdited(int index);

  std::unique_ptr<TExportEngine> FExportEngine;
  bool FFromPreparedData = false;
  int FRecordsetNumber = 0;
  TTabSheet *FtsFormats;
  TTabSheet *FtsHeaderFooter;
  TTabSheet *FtsExportTypeOptions;
  TTabSheet *FtsOptions;
  QLineEdit *FFormatEdits[9];
  QLabel *FFormatLabels[9];
  QLineEdit *FSeparatorEdits[4];
  QPlainTextEdit *FmmHeader;
  QPlainTextEdit *FmmFooter;
  QWidget *FHeaderFooterButtons;
  QCheckBox *FcbShowFile;
  QCheckBox *FcbPrintFile;
  QCheckBox *FcbExportEmpty;
  QSpinBox *FseSkipCount;
  QRadioButton *FraExportAll;
  QRadioButton *FraExportOnly;
  QSpinBox *FseExportCount;
  QLabel *FlaExportCount;
  QLabel *FlaOptionsMissing;
  QStackedWidget *FpcExportTypeOptions;
  TExportProgressFrame *FProgressFrame;
};

// The run of one export: its own engine copy, its own database object and
// server session (never the wizard's), the dataset opened there, and the
// progress codes posted to the progress frame.
class TExportDataThread : public TWizardThread {
  Q_OBJECT
public:
  TExportDataThread(TfmCustomExport *Wizard, QObject *ProgressWindow);
  ~TExportDataThread() override;

  TExportEngine *ExportEngine() const { return FExportEngine.get(); }
  int RecordsetNumber() const { return FRecordsetNumber; }

protected:
  void Execute() override;
  virtual void OpenExportDataSet(TDataSet *DataSet, int RecordsetNumber);
  void Progress(int code, qintptr value = 0, const QString &text = QString());

private:
  void BindEvents();
  void AfterRecord(TOutfeed4 *Sender);

  TfmCustomExport *FWizardForm;
  std::unique_ptr<TExportEngine> FExportEngine;
  TDataSet *FDataset = nullptr;
  bool FFromPreparedData = false;
  int FRecordsetNumber = 0;
  QString FSQL;
  std::unique_ptr<TProgressBalancer> FProgressBalancer;
};
