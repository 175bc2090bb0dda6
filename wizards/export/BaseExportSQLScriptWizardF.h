#pragma once

// The Export as SQL Script wizard: the rows of a table or of a query as a
// script of INSERT statements for one of six dialects, after an optional
// CREATE TABLE, into a file or a new script window. Its choices go into
// ".smt" templates; the run is a thread of its own on its own copy of the
// database (wizards/script holds the run and the rules).

#include "shell/ThreadedWizardF.h"
#include "wizards/script/ExportSQLScriptRules.h"
#include "wizards/script/ExportSQLScriptRun.h"

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TAbstractMetaData;
class TBlobFileWithArrayFrame;
class TcxFilenameEdit;
class TDataSet;
class TExtraDualList;
class TProgressFrame;
class TSQLUniMemo;
class TScriptDestinationFrame;
class TTabSheet;
class TBaseExportSQLScriptThread;

class TfmBaseExportSQLScriptWizard : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmBaseExportSQLScriptWizard(QWidget *owner = nullptr);
  ~TfmBaseExportSQLScriptWizard() override;

  // The arguments of the entry point, then PrepareWizard.
  // The table as the database names it (empty for a query).
  QString FullTableName() const { return FFullTableName; }
  void SetFullTableName(const QString &value) { FFullTableName = value; }
  QString SQL() const { return FSQL; }
  void SetSQL(const QString &value) { FSQL = value; }
  int RecordCount() const { return FRecordCount; }
  void SetRecordCount(int value) { FRecordCount = value; }
  // The rows to write, already read (a grid's rows as it shows them): the
  // source is opened no more, and the run writes these rows.
  void SetPreparedRows(std::unique_ptr<TDataSet> rows);
  TDataSet *PreparedRows() const { return FRowsPrepared ? FDataset.get() : nullptr; }
  // Opens the source's structure, fills the field list and proposes the
  // names; the error of a source that does not open propagates.
  void PrepareWizard();

  int Destination() const;
  void SetDestination(int value);
  TBlobChoice BlobChoice() const;
  void SetBlobChoice(TBlobChoice value);
  QStringList SelectedFields() const;
  QString ScriptFileName() const { return FScriptFileName; }
  bool OnlyStep1BeenViewed() const { return FOnlyStep1BeenViewed; }

  QButtonGroup *rgDestination() const { return FrgDestination; }
  QCheckBox *chCreateTable() const { return FchCreateTable; }
  TTabSheet *tsDestination() const { return FtsDestination; }
  TTabSheet *tsBlob() const { return FtsBlob; }
  TTabSheet *tsFields() const { return FtsFields; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  TTabSheet *tsTableDef() const { return FtsTableDef; }
  TScriptDestinationFrame *frmDestination() const { return FfrmDestination; }
  QLineEdit *edTableName() const { return FedTableName; }
  QLabel *laSchemaName() const { return FlaSchemaName; }
  QLineEdit *edSchemaName() const { return FedSchemaName; }
  // The BLOB page's option frame and its controls.
  TBlobFileWithArrayFrame *frmBlob() const { return FfrmBlob; }
  QRadioButton *rbBlobNone() const;
  QRadioButton *rbBlobStrings() const;
  QRadioButton *rbBlobFile() const;
  TcxFilenameEdit *edBlobFile() const;
  QCheckBox *chCompress() const;
  QComboBox *cbCompressLevel() const;
  TExtraDualList *dlFields() const { return FdlFields; }
  QCheckBox *chMultiInsert() const { return FchMultiInsert; }
  QCheckBox *chReplaceNonPrint() const { return FchReplaceNonPrint; }
  QCheckBox *chQuoteIdentifiers() const { return FchQuoteIdentifiers; }
  QSpinBox *seBlock() const { return FseBlock; }
  QCheckBox *chCommitAfterBlock() const { return FchCommitAfterBlock; }
  TSQLUniMemo *smmTableDef() const { return FsmmTableDef; }
  QCheckBox *chLoadScript() const { return FchLoadScript; }
  TProgressFrame *ProgressFrame() const { return FProgressFrame; }

  // The answer to the question before an existing file is overwritten (tests
  // set it: 101 Overwrite, 102 Make Unique, other Cancel); unset: asked.
  std::function<int(const QString &file, bool &timestamp)> OnAskOverwrite;

  // What the thread gets (main thread).
  virtual TSQLScriptExportJob Job() const;

  int IconIndex() const override { return 176; }
  void GetWizardCaption(QString &caption) const override;
  bool CanGoNext() const override;
  void SetManagerDatabaseValue(TManagerDatabase *database) override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  void StartProcess() override;

protected:
  virtual int GetDefaultDestination() const = 0;
  // The statement that opens the source: its structure alone, or its rows.
  virtual QString GetDataSQL(bool structureOnly) const = 0;
  // A dataset of the database for the statement, not opened.
  virtual TDataSet *CreateSourceDataSet(const QString &sql) const = 0;
  // The server kind's extractor for the script type.
  virtual std::unique_ptr<TAbstractMetaData> CreateExtractor(TDataScriptType type) const = 0;
  virtual void PrepareDefinitionExtractor(TAbstractMetaData *extractor) const { (void)extractor; }
  // The table name for the script from the full name.
  virtual QString GetScriptTableName(const QString &fullName) const;
  virtual QString GetScriptSchemaName(const QString &fullName) const;
  // Whether the rows' INSERTs carry the field's values; a column whose
  // values the server computes takes none.
  // The server version the definition is written for (0: the database's).
  virtual int DefinitionVersion() const { return 0; }
  // Whether the rows the run reads (not a grid's) hold TIMESTAMP values of
  // those fields, by the structure dataset.
  virtual bool HoldsTimestamps(TDataSet *structure, const QStringList &fields) const {
    (void)structure;
    (void)fields;
    return false;
  }
  virtual bool IsFieldExported(const QString &fieldName) const {
    (void)fieldName;
    return true;
  }
  virtual void DestinationChanged();
  virtual void rgDestinationPropertiesChange();
  // The template as the controls hold it, and back.
  virtual TSQLScriptTemplate TemplateFromControls() const;
  virtual void ApplyTemplate(const TSQLScriptTemplate &value);
  // The server kind's thread, before it reads the choices.
  virtual TBaseExportSQLScriptThread *NewExportThread();
  TWizardThread *CreateWizardThread() override;
  void ProcessFinished() override;
  void FormDestroy() override;
  QWidget *OptionsPage() const;
  QLayout *OptionsLayout() const;

private:
  void BuildPages();
  void aNextExecute();
  bool LeaveDestinationPage();
  void LeaveFieldsPage();
  // The table definition for the choices made, into its editor.
  void BuildTableDefinition();
  // The choices after the Fields page that the definition follows.
  QString DefinitionOptions() const;
  void UpdateTableDefPage();
  int AskOverwrite(const QString &file, bool &timestamp);
  void OpenSourceStructure();

  QString FFullTableName;
  QString FSQL;
  int FRecordCount = 0;
  QString FScriptFileName;
  QString FSavedBlobAsStringsStr;
  bool FOnlyStep1BeenViewed = true;
  // the fields page was left once: its choices (multi insert, the table
  // definition) are made
  bool FFieldsPageLeft = false;
  // DefinitionOptions() of the definition last made.
  QString FDefinitionOptions;
  bool FScriptIsTemporary = false;
  bool FRowsPrepared = false;
  std::unique_ptr<TDataSet> FDataset;

  QButtonGroup *FrgDestination = nullptr;
  QGroupBox *FgbDestination = nullptr;
  QCheckBox *FchCreateTable = nullptr;
  TTabSheet *FtsDestination = nullptr, *FtsBlob = nullptr, *FtsFields = nullptr,
            *FtsOptions = nullptr, *FtsTableDef = nullptr;
  TScriptDestinationFrame *FfrmDestination = nullptr;
  QLineEdit *FedTableName = nullptr;
  QLabel *FlaSchemaName = nullptr;
  QLineEdit *FedSchemaName = nullptr;
  TBlobFileWithArrayFrame *FfrmBlob = nullptr;
  TExtraDualList *FdlFields = nullptr;
  QCheckBox *FchMultiInsert = nullptr, *FchReplaceNonPrint = nullptr,
            *FchQuoteIdentifiers = nullptr, *FchCommitAfterBlock = nullptr;
  QSpinBox *FseBlock = nullptr;
  QLayout *FOptionsLayout = nullptr;
  TSQLUniMemo *FsmmTableDef = nullptr;
  QCheckBox *FchLoadScript = nullptr;
  TProgressFrame *FProgressFrame = nullptr;
};

// The run: the job taken from the wizard when Run is pressed, written on
// the thread's own copy of the database.
class TBaseExportSQLScriptThread : public TWizardThread {
  Q_OBJECT
public:
  TBaseExportSQLScriptThread(TfmBaseExportSQLScriptWizard *wizard, QObject *progress);
  const TSQLScriptExportJob &Job() const { return FJob; }
  int Result() const { return FResult; }
  // Reads the wizard's choices (main thread, before the run).
  virtual void ReadWizardOptions(TfmBaseExportSQLScriptWizard *wizard);

protected:
  void Execute() override;

  TSQLScriptExportJob FJob;

private:
  TfmThreadedWizard *FOwner;
  // The wizard's prepared rows (owned by the wizard, which waits for the run).
  TDataSet *FPrepared = nullptr;
  int FResult = 0;
};
