#pragma once

// The database registration manager: every database of one server host
// with whether and under which alias it is registered (and the registered
// ones the server no longer has). The user ticks and clears the "Register"
// boxes and applies them all at once, with progress and one save. A server
// none of whose databases is registered yet is reached through
// "(Register from new host)".

#include "appcore/DBManagerRows.h"
#include "frames/BaseHostWithListF.h"

#include <memory>

class QProgressBar;
class TBarPopupMenu;
class TStatusBar;
class TTreeListColumn;
class TTreeListNode;

class TfmBaseDBManager : public TfmBaseHostWithList {
  Q_OBJECT
public:
  explicit TfmBaseDBManager(QWidget *owner = nullptr);
  ~TfmBaseDBManager() override;

  // The rows behind the list (row i is the list's node i).
  TDBManagerRows &Rows() { return *FRows; }
  const TDBManagerRows &Rows() const { return *FRows; }
  TTreeListColumn *tlDatabasesName() const { return FtlDatabasesName; }
  TTreeListColumn *tlDatabasesRegWithAlias() const { return FtlDatabasesRegWithAlias; }
  TTreeListColumn *tlDatabasesIsReg() const { return FtlDatabasesIsReg; }
  QAction *aApplyChange() const { return FaApplyChange; }
  QAction *aCheckAll() const { return FaCheckAll; }
  QAction *aUncheckAll() const { return FaUncheckAll; }
  QAction *aUncheckDeletedDB() const { return FaUncheckDeletedDB; }
  TNavBarGroup *ngSelection() const { return FngSelection; }
  TNavBarGroup *ngLegend() const { return FngLegend; }
  TBarPopupMenu *pmList() const { return FpmList; }
  TStatusBar *sbStatusBar() const { return FsbStatusBar; }
  QProgressBar *pbProgress() const { return FpbProgress; }

  bool Modified() const { return FRows->Modified(); }
  int DatabasesCount() const { return FRows->DatabasesCount(); }
  int DBActionCount() const { return FRows->DatabasesCount(); }
  TManagerDatabase *GetDatabases(int index) { return FRows->GetDatabases(index); }
  TDBAction GetDBAction(int index) const { return FRows->GetDBAction(index); }
  void SetDBAction(int index, TDBAction action) { FRows->SetDBAction(index, action); }
  // The host being registered through "(Register from new host)".
  THost *NewHost() const { return FNewHost.get(); }
  bool Applying() const { return FApplying; }

  // Rebuilds the rows for the current host; when the server's list cannot
  // be read the error is shown and the rows stay.
  void RefreshDatabaseList();
  // Every row with the image (all rows with -1) gets the mark.
  void SetRegisterMarks(int imageFilter, bool value);
  void aApplyChangeExecute();
  // Edits the registration of a ticked, unchanged row (a double click).
  void tlDatabasesDblClick(TTreeListNode *node);

  // Asks for the host name and port of a new host; the base answers false.
  virtual bool AskNewHost(THost *host);

  THost *Host() const override;
  bool PrepareHost(const QString &hostCaption) override;
  void AfterHostChange() override;
  QString GetSelectedHostCaption() const override;
  QList<QPair<QString, int>> FixedHostItems() const override;
  void DoRefresh() override { RefreshDatabaseList(); }
  bool CanAdd() const override { return false; }
  bool CanEdit() const override { return false; }
  bool CanDelete() const override { return false; }

  void FormatCaption() override;
  void SetHelpContext() override;
  QString GetSettingsSection(int index) const override;
  QString GetToolbarLayoutKey(bool ownLayout) const override;
  int IconIndex() const override { return 394; }
  bool CloseWhenDBDisconnect() const override { return false; }
  // Pending marks are offered for applying once.
  bool CloseQuery() override;

protected:
  void FormCreate() override;
  void FormDestroy() override;
  void ObjectActionsUpdate() override;
  void ChangeHostFromCombo() override;

private:
  // The rows into the list, within one update.
  void FillList();
  void ShowStatus(const QString &text);
  // After applying on a new host: the host lists anew with that host,
  // now registered, selected.
  void SelectRegisteredNewHost();

  std::unique_ptr<TDBManagerRows> FRows;
  std::unique_ptr<THost> FNewHost;
  bool FApplying = false;
  bool FWalkingRows = false;
  TTreeListColumn *FtlDatabasesName;
  TTreeListColumn *FtlDatabasesRegWithAlias;
  TTreeListColumn *FtlDatabasesIsReg;
  QAction *FaApplyChange;
  QAction *FaCheckAll;
  QAction *FaUncheckAll;
  QAction *FaUncheckDeletedDB;
  TNavBarGroup *FngSelection;
  TNavBarGroup *FngLegend;
  TBarPopupMenu *FpmList;
  TStatusBar *FsbStatusBar;
  QProgressBar *FpbProgress;
};

// Opens the registration manager on the database's host (the open manager
// is given the database and brought to the front).
void ShowDBRegistrationManager(TManagerDatabase *database);
