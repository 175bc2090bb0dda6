#pragma once

// The common editor window of one schema object: an edit page that each
// editor fills with its own fields, a data page, a description page and a
// DDL page, a navigation group whose items follow the active page, and the
// apply flow from the edited fields through the object's pending changes
// and the DDL commit hook to a refreshed window and explorer.

#include "frames/BaseDBDependObjectF.h"

#include <QPointer>

class TEditFrame;
class QPlainTextEdit;
class TBaseDataFrame;
class TBaseDependencyFrame;
class TDDLFrame;
class TMetaObject;
class TMyDatabase;
class TActionList;
class TTabSheet;

class TfmDBDependObj : public TfmBaseDBDependObject {
  Q_OBJECT
public:
  explicit TfmDBDependObj(QWidget *owner = nullptr);
  ~TfmDBDependObj() override;

  TPageControl *cxPages() const { return FcxPages; }
  TTabSheet *tsEdit() const { return FtsEdit; }
  TTabSheet *tsData() const { return FtsData; }
  TTabSheet *tsDependencies() const { return FtsDependencies; }
  TTabSheet *tsDescription() const { return FtsDescription; }
  // The dependencies page's frame; none when the editor has no such page.
  TBaseDependencyFrame *DependenciesFm() const { return FDependenciesFm; }
  TTabSheet *tsDDL() const { return FtsDDL; }
  QPlainTextEdit *mmDesc() const { return FmmDesc; }
  TDDLFrame *DDLFm() const { return FDDLFm; }
  TNavBarGroup *ngObject() const { return FngObject; }
  // The data grid of the data page; exists only while that page is (or was
  // last) shown.
  TBaseDataFrame *DataFm() const { return FDataFm; }
  // The window's database as a MySQL database, or none.
  TMyDatabase *Database() const;

  // --- the object actions (category "Object")
  TActionList *alObject() const { return FalObject; }
  QAction *aCommitData() const { return FaCommitData; }
  QAction *aRollbackData() const { return FaRollbackData; }
  QAction *aExportData() const { return FaExportData; }
  QAction *aExportAsInsert() const { return FaExportAsInsert; }
  QAction *aExportAsPHPPage() const { return FaExportAsPHPPage; }
  QAction *aImportData() const { return FaImportData; }
  QAction *aLoadData() const { return FaLoadData; }
  QAction *aSaveData() const { return FaSaveData; }
  QAction *aSaveDDLtoFile() const { return FaSaveDDLtoFile; }
  QAction *aOpenDDLinSQLEditor() const { return FaOpenDDLinSQLEditor; }
  QAction *aSaveDescriptionToFile() const { return FaSaveDescriptionToFile; }
  QAction *aCopyDescToClipboard() const { return FaCopyDescToClipboard; }

  // --- overrides
  void SetObjectName(const QString &name) override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  QString GetSettingsSection(int index) const override;
  void SetIsEditMode(bool value) override;
  bool CheckDatabase(TManagerDatabase *database) override;
  void DoRefreshObject() override;
  TPageControl *GetEditorPages() const override { return FcxPages; }
  bool Compile() override;
  // Print opens the printing options of the object, when the program binds
  // PrintHook (the command is hidden otherwise).
  void Print() override;
  bool IsObjectKnown(const QString &name) override;
  bool CanChangeDatabase() const override;
  bool CanCompile() const override;
  bool IsObjectListEnabled() const override;
  bool CloseQuery() override;
  bool SaveDescription(bool noCascade) override;
  bool CanRefreshObject() const override;
  void SelectDatabaseObject() override;
  void RefreshOptions() override;
  void ClearFrameDataBars() override;
  void SetHelpContext() override;
  bool CheckSaveBeforeSwitch(bool refreshAfter) override;

  // --- operations the editors replace
  virtual bool ObjectLoaded(TMetaObject *) { return true; }
  // Writes the fields into the object as pending changes; false refuses.
  virtual bool ApplyFieldsToObject(TMetaObject *) { return true; }
  virtual bool HasDataPage() const { return false; }
  virtual bool HasDescriptionPage() const { return false; }
  virtual bool HasDDLPage() const { return true; }
  virtual bool HasDependenciesPage() const { return true; }
  // Whether the data page's navigation group lists commit and rollback.
  virtual bool ShowsTransactionActions() const { return true; }
  // After a commit or rollback of the data page: the rows are read again
  // on the data page, else the frame goes.
  virtual void AfterTransactionEnd();
  // Actions of the editor that are available whatever the page and mode.
  virtual bool IsExtraAction(QAction *) const { return false; }
  // Whether an action of the object list belongs to this editor now.
  bool IsActionAvailable(QAction *action) const;
  // Each object action is visible when it is available.
  virtual void UpdateActionsVisibility();
  virtual void LoadObjectToFields(TMetaObject *) {}
  virtual QString ObjectNameFromDisplayName(const QString &displayName) const {
    return displayName;
  }
  virtual void AfterCommit() {}
  // After the error of a refused apply was shown: the editor may point at
  // the place in its fields that the error names. The statement is the one
  // the server refused, when it is known.
  virtual void MarkApplyError(const QString &, const QString &) {}
  // For an editor whose body closes the refused statement: the caret goes
  // to the place in the body that the message names, unless the text was
  // typed anew since it was applied.
  void MarkBodyError(TEditFrame *frame, const QString &appliedText, const QString &message,
                     const QString &statement);
  virtual void AfterApply();
  // After a successful apply: the window's editors hold nothing unsaved.
  void MarkEditorsSaved();
  // A new, empty object of the kind in the database's collection.
  virtual TMetaObject *CreateNewObject() = 0;
  virtual TMetaObject *FindObjectByName(const QString &displayName) = 0;
  virtual QString FirstControlName() const { return QStringLiteral("edName"); }
  bool IsEditPageActive() const;
  bool IsDataPageActive() const;
  bool IsDescPageActive() const;
  bool IsDDLPageActive() const;
  bool IsDependenciesPageActive() const;
  // The dependencies page reloads unless it shows this object already
  // (and nothing was applied since).
  void RefreshDependencies();
  virtual void RefreshDescription(TMetaObject *item);
  virtual void RefreshDDL();
  void RefreshNavBar();
  // A navigation item bound to the action, captioned by the caption or else
  // by the action's readable caption; it lives until the next refresh of
  // the Object group.
  TNavBarItem *CreateNavBarItem(QAction *action, const QString &caption = QString(),
                                int imageIndex = -1);

  // --- the data page
  virtual void CreateDataFrame();
  // Frees the data page's frame (not while it runs).
  void ReleaseDataFrame();
  // Shows the object's rows (or the rows of the text); a run still going or
  // one that ended on another page is not started again.
  virtual void RefreshData(const QString &sql, bool raiseOnError);
  virtual void OnDataExecuted(bool cancelled, const QString &error);
  // A data refresh runs, the frame executes, or it handles an open.
  bool IsDataBusy() const;
  // A data command of the explorer (0 export, 1 export as SQL, 2 import,
  // 3 load, 4 save to file on the server, 5 PHP page): shows the data page
  // and runs the command once the rows are there.
  void ManipulateData(int type);
  // Runs one data command through the data page's own command.
  void RunDataManipulation(int type);
  // Commit and rollback of the data page's transaction, with the question
  // the transaction confirmations ask for.
  void aCommitDataExecute();
  void aRollbackDataExecute();

  // Marks the object changed (the edit page's controls call it).
  void ObjectPropertyChanged();

  // Where the explorer and its tree are told of applied objects; the
  // program binds it to the explorer (empty entries do nothing).
  struct TExplorerLinks {
    std::function<void(const QString &name, int objectType, QWidget *cause, TManagerDatabase *db)>
        CascadeRefresh;
    std::function<void(const QString &name, int objectType, TManagerDatabase *db)> AddObject;
    std::function<void(const QString &name, int objectType, TManagerDatabase *db)> RemoveObject;
    // The object was renamed: the explorer shows it under its new name,
    // focused when it was, and every window hears of the new name.
    std::function<void(const QString &oldName, const QString &newName, int objectType,
                       TManagerDatabase *db)>
        RenameObject;
    // A part of a table changed: the table (kind 1) with the part's name and kind.
    std::function<void(const QString &table, const QString &subName, int subType, QWidget *cause,
                       TManagerDatabase *db)>
        CascadeRefreshSubObject;
    // The explorer reloads the parts shown under the table's node.
    std::function<void(const QString &table, TManagerDatabase *db)> RefreshSubObjects;
  };
  static TExplorerLinks &ExplorerLinks();
  static std::function<void(TfmDBDependObj *window)> &PrintHook();

  // The visual designer window that asked for this new object, with its id
  // for the request; told once the object exists: a window message
  // wmDesignerObjectCreated with the id as first parameter and the object
  // name as data.
  static constexpr int wmDesignerObjectCreated = 0x477;
  void SetDesignerRequest(QObject *designer, int editorId);
  QObject *DesignerWindow() const { return FVDBDHandle; }

protected:
  void FormCreate() override;
  void FormDestroy() override;
  bool event(QEvent *event) override;
  void ObjectActionsUpdate() override;
  void LocalizerLanguageChanged() override;
  void cxPagesChange();
  void mmDescPropertiesChange();

private:
  // The enabled states of the data page's actions.
  void UpdateDataActions();

  TPageControl *FcxPages;
  TTabSheet *FtsEdit;
  TTabSheet *FtsData;
  TTabSheet *FtsDependencies;
  TTabSheet *FtsDescription;
  TTabSheet *FtsDDL;
  QPlainTextEdit *FmmDesc;
  TDDLFrame *FDDLFm;
  TBaseDependencyFrame *FDependenciesFm = nullptr;
  bool FForceRefreshDependencies = false;
  TNavBarGroup *FngObject;
  // The items the Object group was last filled with.
  QList<TNavBarItem *> FObjectGroupItems;
  TActionList *FalObject;
  QAction *FaCommitData;
  QAction *FaRollbackData;
  QAction *FaExportData;
  QAction *FaExportAsInsert;
  QAction *FaExportAsPHPPage;
  QAction *FaImportData;
  QAction *FaLoadData;
  QAction *FaSaveData;
  QAction *FaSaveDDLtoFile;
  QAction *FaOpenDDLinSQLEditor;
  QAction *FaSaveDescriptionToFile;
  QAction *FaCopyDescToClipboard;
  bool FLockPages = false;
  QPointer<QObject> FVDBDHandle;
  int FVDBDEditorID = 0;
  TBaseDataFrame *FDataFm = nullptr;
  bool FDataRefreshing = false;
  bool FAsyncDataRefreshFinished = false;
  bool FIsDataManipulate = false;
  int FDataManipType = 0;
};
