#pragma once

// The MySQL duplication wizard: the statements of a copy of a table (with
// its rows, its indexes, foreign keys and triggers chosen and renamed on
// the details page), a view, routine, event, trigger, UDF or host-level
// object, run off the window's thread with Cancel.

#include "objecteditors/serverobjects/ServObjDuplicateWizardF.h"

class QTreeWidget;
class QTreeWidgetItem;
class TDuplicateRunner;

class TfmMyDuplicateWizard : public TfmServObjDuplicateWizard {
  Q_OBJECT
public:
  // The class factory's form: the owner as a window when it is one.
  explicit TfmMyDuplicateWizard(QObject *owner = nullptr);
  ~TfmMyDuplicateWizard() override;

  QCheckBox *chCopyAutoInc() const { return FchCopyAutoInc; }
  QCheckBox *cbRenameSubobjects() const { return FcbRenameSubobjects; }
  TTabSheet *tsObjectDetails() const { return FtsObjectDetails; }
  QTreeWidget *tlDetails() const { return FtlDetails; }
  QLabel *laRunState() const { return FlaRunState; }
  bool Running() const;

  QString GetNameSuffix() const override;
  QString BuildDuplicateScript() override;
  bool ApplyObjectChoice() override;

protected:
  bool LeavePage(TTabSheet *page) override;
  bool LeaveParamsPage() override;
  void aReadyExecute() override;
  void reject() override;
  void closeEvent(QCloseEvent *event) override;

private:
  void RebuildDetails();
  void DetailChanged(QTreeWidgetItem *item);
  void RunFinished();

  QCheckBox *FchCopyAutoInc;
  QCheckBox *FcbRenameSubobjects;
  TTabSheet *FtsObjectDetails;
  QTreeWidget *FtlDetails;
  QLabel *FlaRunState;
  TDuplicateRunner *FRunner = nullptr;
  // From the start of a run until its end has been taken in: the runner's
  // thread stops counting as running before its end reaches the window.
  bool FRunning = false;
  bool FHasAutoInc = false;
  bool FLockChanges = false;
  bool FNeedRenameSubj = true;
  QString FDetailsName;
};

// The entry points; each runs the wizard of the class factory modally and
// answers whether the copy was made.
bool DuplicateObject(TManagerDatabase *database, int objectType, const QString &name);
bool DuplicateObjectTo(TManagerDatabase *database, TManagerDatabase *toDB, int objectType,
                       const QString &name);
bool DuplicateTableOf(TManagerDatabase *database);
bool DuplicateServObject(TManagerDatabase *database, THost *host, int objectType, THost *toHost,
                         const QString &name);
// A table of the connected database, else a host-level object of the host.
bool DuplicateFromMainWindow(TManagerDatabase *database, THost *host);
