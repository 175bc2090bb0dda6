#pragma once

// The "Visual Query Builder" dialog: another window lets the user build a
// SELECT statement visually and takes it back. The query builder frame
// restricted to SELECT, the database's objects to drag or double-click onto
// the work area, Clear and Execute, OK and Cancel. Closing without OK after
// a change asks "Save changes?"; an open transaction of the result page is
// committed or rolled back as the user answers, never committed unasked.

#include "shell/DialogF.h"
#include "frames/ObjectListRules.h"

class QHBoxLayout;
class TBarManager;
class TBarPopupMenu;
class TManagerDatabase;
class TObjectListController;
class TTreeList;
class TQueryBuilderFrame;

class TfmBaseModalSQLBuilder : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmBaseModalSQLBuilder(QWidget *owner = nullptr);

  TQueryBuilderFrame *QueryBuilderFrame() const { return FQueryBuilderFrame; }
  TTreeList *tlObjects() const { return FtlObjects; }
  TObjectListController *ObjectListController() const { return FObjectListController; }
  QString GetSettingsSection(int index) const override;

  // Shows the dialog for the database with the SQL; on OK the SQL becomes
  // the builder's text and the result is true.
  bool Execute(TManagerDatabase *Database, QString &SQL);

  void done(int result) override;
  // The buttons under the builder: "bClearQuery", "bRunQuery", "bLoadQuery"
  // (on the edit page, which it shows first) and "bSaveQuery" (the edit
  // page's text when the result page shows).
  virtual void ButtonClick(const QString &Button);
  void DoSaveSettings() override;

protected:
  void FormCreate() override;
  virtual TQueryBuilderFrame *CreateQueryBuilderFrame() = 0;
  virtual void GetObjectKinds(QList<int> &Kinds) = 0;
  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  virtual TObjectSortOrder GetDefaultSortOrder() const { return soBySchemaName; }
  // The builder's buttons follow the frame's commands.
  virtual void UpdateButtons();
  // Before the dialog goes: false keeps it open (a query that still runs).
  virtual bool EndExecution() { return true; }
  // The row under the builder: its buttons first, OK, Cancel and Help last.
  QHBoxLayout *ButtonsLayout() const { return FButtonsLayout; }
  // How many buttons of the builder lead that row.
  static constexpr int BuilderButtonCount() { return 4; }

private:
  // "SortOrder" and "ListAsTree" of the stored values, each ignored when
  // unreadable.
  void RestoreListSettings();
  QHBoxLayout *FButtonsLayout = nullptr;

private:
  TQueryBuilderFrame *FQueryBuilderFrame = nullptr;
  TTreeList *FtlObjects = nullptr;
  TBarManager *FBarManager = nullptr;
  TBarPopupMenu *FpmView = nullptr;
  TObjectListController *FObjectListController = nullptr;
  TManagerDatabase *FManagerDatabase = nullptr;
  QString FSQL;
  // The given text as the builder showed it on opening.
  QString FShownSQL;
};
