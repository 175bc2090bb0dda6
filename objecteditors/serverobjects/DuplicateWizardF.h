#pragma once

// The duplication wizard: the user picks a source database (or server), an
// object of a kind, the target and a new name, sees the statement of the
// copy in an SQL editor, may change it, and runs it. TfmDuplicateWizard
// holds the pages, the object list, the target and the name;
// TfmServObjDuplicateWizard adds host-level objects with source and target
// servers; TfmMyDuplicateWizard writes and runs the MySQL statements.

#include "shell/WizardF.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class TAdvancedImageComboBox;
class TEditFrame;
class TGroupBox;
class THost;
class TManagerDatabase;
class TRefreshableMetaCollection;

// What the wizards ask of the explorer after a copy; the program fills it.
struct TDuplicateWizardLinks {
  // The explorer reloads the kind (object-type code) of the database.
  std::function<void(TManagerDatabase *db, int objectType)> RefreshObjects;
  std::function<void(THost *host, int objectType)> RefreshHostObjects;
  std::function<void(TManagerDatabase *db, int objectType, const QString &name)> OpenObject;
  std::function<void(THost *host, int objectType, const QString &name)> OpenHostObject;
};
TDuplicateWizardLinks &DuplicateWizardLinks();

class TfmDuplicateWizard : public TfmWizard {
  Q_OBJECT
public:
  explicit TfmDuplicateWizard(QWidget *owner = nullptr);

  TAdvancedImageComboBox *cbSourceDB() const { return FcbSourceDB; }
  TTabSheet *tsSourceObjects() const { return FtsSourceObjects; }
  TAdvancedImageComboBox *cbObjects() const { return FcbObjects; }
  QListWidget *lvDupl() const { return FlvDupl; }
  TTabSheet *tsNewObjectParam() const { return FtsNewObjectParam; }
  QWidget *paDbName() const { return FpaDbName; }
  TAdvancedImageComboBox *cbTargetDB() const { return FcbTargetDB; }
  QLineEdit *edName() const { return FedName; }
  QWidget *paTableOptions() const { return FpaTableOptions; }
  QCheckBox *chCopyData() const { return FchCopyData; }
  TEditFrame *EditFrame() const { return FEditFrame; }
  QCheckBox *cbCloseWizard() const { return FcbCloseWizard; }
  QCheckBox *cbOpenObject() const { return FcbOpenObject; }

  QString NewObjName() const;
  bool OpenObject() const;
  bool DuplicateSuccessfully() const { return FDuplicateSuccessfully; }
  int ObjectType() const { return FObjectType; }
  TManagerDatabase *SourceDatabase() const { return FSourceDatabase; }
  TManagerDatabase *TargetDatabase() const { return FTargetDatabase; }
  QString SourceName() const { return FObjName; }

  // Preselects the databases (the target: ToDB, else the source) and, with
  // a name, the object; the wizard is shown modally.
  void Duplicate(TManagerDatabase *database, int objectType, TManagerDatabase *toDB,
                 const QString &name);
  // Fills the lists without showing the wizard (Duplicate does it too).
  void Prepare(TManagerDatabase *database, int objectType, TManagerDatabase *toDB,
               const QString &name);
  // The Next button: each page checks its choice first.
  void NextPage();
  void SelectSourceObject(int objectType, const QString &name);

  // --- what the subclasses replace
  virtual QString MakeUniqueName(const QString &name, const QString &suffix);
  virtual QString BuildDuplicateScript() { return QString(); }
  virtual bool ApplySourceChoice();
  virtual bool ApplyObjectChoice();
  virtual void TargetChanged();
  virtual void SuggestNewName(bool reset);
  virtual QString GetNameSuffix() const;
  virtual bool IsItemListed(const QString &) const { return true; }
  virtual void FillSourceObjects();
  virtual bool ObjectExists(const QString &name);
  virtual bool CheckNewObjectParams();
  virtual bool SortObjects() const { return false; }
  virtual void RefreshAfterDuplicate();
  // The collection of the listed kind in the target (database objects).
  virtual TRefreshableMetaCollection *TargetCollection();
  // Whether the source and the target are the same place.
  virtual bool SameSourceAndTarget() const { return FSourceDatabase == FTargetDatabase; }

protected:
  void InitWizard() override;
  void UpdateButtons() override;
  void FillKinds(const QList<int> &images);
  void KindChanged();
  void SetSource(TManagerDatabase *db);
  void SetScriptChanged() { FChangeSQL = true; }
  bool ScriptChanged() const { return FChangeSQL; }
  void ScriptShown() { FChangeSQL = false; }
  // The finish page shows the script with its secrets (a federated server's
  // password) masked; the script run puts them back where the user left the
  // mask, and takes what the user typed over it.
  void ShowScript(const QString &script);
  QString ScriptToRun() const;
  void SetDuplicateSuccessfully(bool value) { FDuplicateSuccessfully = value; }
  // A list entry: the name and the kind's image.
  void AddListItem(const QString &name, int image);
  QWidget *BeginPage() const { return FBeginPage; }
  QLabel *laSourceDB() const { return FlaSourceDB; }
  QLabel *laTargetDB() const { return FlaTargetDB; }
  // Next on a page: its choice is taken first; false stays on the page.
  virtual bool LeavePage(TTabSheet *page);
  // Moves past the parameters page: the script is written when marked.
  virtual bool LeaveParamsPage();

  int FObjectType = -1;
  int FSelectedObjectsType = -1;
  QString FFullObjName, FObjName;
  TManagerDatabase *FSourceDatabase = nullptr;
  TManagerDatabase *FTargetDatabase = nullptr;

private:
  TAdvancedImageComboBox *FcbSourceDB;
  QLabel *FlaSourceDB;
  QWidget *FBeginPage;
  TTabSheet *FtsSourceObjects;
  TAdvancedImageComboBox *FcbObjects;
  QLabel *FtpObjType;
  QListWidget *FlvDupl;
  TTabSheet *FtsNewObjectParam;
  QWidget *FpaDbName;
  QLabel *FlaTargetDB;
  TAdvancedImageComboBox *FcbTargetDB;
  QLineEdit *FedName;
  QWidget *FpaTableOptions;
  QCheckBox *FchCopyData;
  TEditFrame *FEditFrame;
  QCheckBox *FcbCloseWizard;
  QCheckBox *FcbOpenObject;
  bool FDuplicateSuccessfully = false;
  bool FObjectFilling = false;
  bool FChangeSQL = true;
  QString FScript; // the script as built, secrets included
};
