#pragma once

// The Extract Database wizard: a registered database turned into an SQL
// script of its structure, its server-level objects and the rows of chosen
// tables, written to one file, to a file for each object in a folder, or
// into a script window. The run is a thread of its own on its own copy of
// the database.

#include "shell/ThreadedWizardF.h"
#include "wizards/compare/ExtractMetadataRules.h"

#include <QHash>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TMemoryStream;
class TMySelectObjectsFrame;
class TMyDatabase;
class TMyMetaData;
class TServObjHost;
class TProgressFrame;
class TScriptDestinationExFrame;
class TTabSheet;

class TfmExtractMetadata : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmExtractMetadata(QWidget *owner = nullptr);
  ~TfmExtractMetadata() override;

  TTabSheet *tsFile() const { return FtsFile; }
  TTabSheet *tsTarget() const { return FtsTarget; }
  TTabSheet *tsMetaObjects() const { return FtsMetaObjects; }
  TTabSheet *tsServerObjects() const { return FtsServerObjects; }
  TTabSheet *tsDataObjects() const { return FtsDataObjects; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  QComboBox *cbSourceDB() const { return FcbSourceDB; }
  QCheckBox *cbExtractAll() const { return FcbExtractAll; }
  TScriptDestinationExFrame *frmScript() const { return FfrmScript; }
  QCheckBox *chExtractDBObjects() const { return FchExtractDBObjects; }
  QCheckBox *chExtractServerObjects() const { return FchExtractServerObjects; }
  QCheckBox *chExtractData() const { return FchExtractData; }
  QCheckBox *cbExtractAllMetaobjects() const { return FcbExtractAllMetaobjects; }
  QComboBox *cbObjects() const { return FcbObjects; }
  TMySelectObjectsFrame *frmMetaObjects() const { return FfrmMetaObjects; }
  QCheckBox *cbExtractAllServerObjects() const { return FcbExtractAllServerObjects; }
  QComboBox *cbServerObjects() const { return FcbServerObjects; }
  TMySelectObjectsFrame *frmServerObjects() const { return FfrmServerObjects; }
  TMySelectObjectsFrame *frmDataObjects() const { return FfrmDataObjects; }
  QRadioButton *rbAllData() const { return FrbAllData; }
  QRadioButton *rbDataSame() const { return FrbDataSame; }
  QRadioButton *rbSelData() const { return FrbSelData; }
  QCheckBox *cbAbortOnError() const { return FcbAbortOnError; }
  QTabWidget *pcOptions() const { return FpcOptions; }
  // An option box by its object name (chAddCreate, cbSetNames, ...).
  QCheckBox *Option(const QString &name) const;
  QSpinBox *seTrimCommnets() const { return FseTrimCommnets; }
  QSpinBox *edRecsInBlock() const { return FedRecsInBlock; }
  QComboBox *cbExtractForVersion() const { return FcbExtractForVersion; }
  QCheckBox *cbLoadToEditor() const { return FcbLoadToEditor; }
  TProgressFrame *ProgressFrame() const { return FProgressFrame; }
  // The script file of the last run (kept here: the thread is gone by the
  // time the window opens it).
  QString ScriptFileName() const { return FScriptFileName; }

  // Chooses the registration in the source list (true when it is listed).
  bool SelectSourceDatabase(TManagerDatabase *database);
  // The choices of the pages, as the thread gets them (main thread).
  TExtractMetadataChoices Choices() const;

  int IconIndex() const override { return 100; }
  void GetWizardCaption(QString &caption) const override;
  int GetDefaultHeight() const override { return 448; }
  bool CanGoNext() const override;
  void UpdateButtons() override;
  void SetManagerDatabaseValue(TManagerDatabase *database) override;
  // ".emt" files. Loading reads "ExtractCompletely" at once and applies the
  // rest when the first page is left (the lists need the database).
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;

protected:
  TWizardThread *CreateWizardThread() override;
  void ProcessStarted() override;
  void ProcessFinished() override;
  void FormDestroy() override;

private:
  void BuildPages();
  void FillSourceList();
  void pcWizardPageChanging(TTabSheet *newPage, bool &allow);
  void ApplyTemplate(const QString &fileName);
  void pcWizardChange();
  // Leaving the first page: the chosen registration, connected (or the
  // wizard's own copy of it); false when it cannot connect.
  bool OpenSourceDatabase();
  // Connects a host of the source's server under the waiting panel; false
  // when the user cancelled, a failure is raised.
  bool ConnectSourceHost(TServObjHost *host);
  void ReleaseOwnDatabase();
  void UpdatePages();
  void DestinationChanged();
  void tsOptionsShow();
  void UpdateDropDB();

  TTabSheet *FtsFile = nullptr, *FtsTarget = nullptr, *FtsMetaObjects = nullptr,
            *FtsServerObjects = nullptr, *FtsDataObjects = nullptr, *FtsOptions = nullptr;
  QComboBox *FcbSourceDB = nullptr;
  QCheckBox *FcbExtractAll = nullptr;
  QLabel *FlaFileInfo = nullptr;
  TScriptDestinationExFrame *FfrmScript = nullptr;
  QCheckBox *FchExtractDBObjects = nullptr, *FchExtractServerObjects = nullptr,
            *FchExtractData = nullptr;
  QCheckBox *FcbExtractAllMetaobjects = nullptr;
  QComboBox *FcbObjects = nullptr;
  QWidget *FpaMetaObjects = nullptr;
  TMySelectObjectsFrame *FfrmMetaObjects = nullptr;
  QCheckBox *FcbExtractAllServerObjects = nullptr;
  QComboBox *FcbServerObjects = nullptr;
  QWidget *FpaServerObjects = nullptr;
  TMySelectObjectsFrame *FfrmServerObjects = nullptr;
  TMySelectObjectsFrame *FfrmDataObjects = nullptr;
  QRadioButton *FrbAllData = nullptr, *FrbDataSame = nullptr, *FrbSelData = nullptr;
  QCheckBox *FcbAbortOnError = nullptr;
  QTabWidget *FpcOptions = nullptr;
  QList<QCheckBox *> FOptions;
  QLabel *FlaTrimCommnets = nullptr;
  QSpinBox *FseTrimCommnets = nullptr;
  QSpinBox *FedRecsInBlock = nullptr;
  QComboBox *FcbExtractForVersion = nullptr;
  QCheckBox *FcbLoadToEditor = nullptr;
  TProgressFrame *FProgressFrame = nullptr;
  // The wizard's own connection when the chosen registration is not
  // connected.
  std::unique_ptr<TManagerDatabase> FDatabaseDupl;
  bool FGenerateNewFileName = true;
  QString FTemplateFileName;
  QString FScriptFileName;
  bool FScriptIsTemporary = false;
};

// One run: its own copy of the database, the extractor set up from the
// choices, the script written to its file (or moved object by object into
// files of their own), progress and errors posted to the progress frame.
class TExtractMetadataThread : public TWizardThread {
  Q_OBJECT
public:
  TExtractMetadataThread(TfmExtractMetadata *wizard, QObject *progress,
                         const TExtractMetadataChoices &choices);
  ~TExtractMetadataThread() override;

  const TExtractMetadataChoices &Choices() const { return FChoices; }
  int ErrorCount() const { return FErrorCount; }

protected:
  void Execute() override;

private:
  void Send(int code, qint64 value = 0, const QString &text = QString());
  void Run();
  // With separate files: what the extractor wrote since the last move goes
  // to the object's own file.
  void MoveToObjectFile(const QString &kindCaption, const QString &name);
  // An error line, counted; the run ends after it when asked to stop or
  // with "Abort extraction on error".
  void ReportError(const QString &text);

  TExtractMetadataChoices FChoices;
  TfmThreadedWizard *FOwner;
  int FErrorCount = 0;
  TMemoryStream *FBuffer = nullptr;
  TMyMetaData *FMetaData = nullptr;
  // By kind and object name, the file of each object written so far.
  QHash<QString, QString> FObjectFiles;
};

TfmExtractMetadata *ShowExtractMetadataWizard(TManagerDatabase *database = nullptr);
