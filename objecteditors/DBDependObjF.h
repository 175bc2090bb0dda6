#pragma once

// The common editor window of one schema object: an edit page that each
// editor fills with its own fields, a description page and a DDL page, a
// navigation group whose items follow the active page, and the apply flow
// from the edited fields through the object's pending changes and the
// DDL commit hook to a refreshed window and explorer.

#include "frames/BaseDBDependObjectF.h"

class QPlainTextEdit;
class TDDLFrame;
class TMetaObject;
class TMyDatabase;
class TTabSheet;

class TfmDBDependObj : public TfmBaseDBDependObject {
  Q_OBJECT
public:
  explicit TfmDBDependObj(QWidget *owner = nullptr);
  ~TfmDBDependObj() override;

  TPageControl *cxPages() const { return FcxPages; }
  TTabSheet *tsEdit() const { return FtsEdit; }
  TTabSheet *tsDescription() const { return FtsDescription; }
  TTabSheet *tsDDL() const { return FtsDDL; }
  QPlainTextEdit *mmDesc() const { return FmmDesc; }
  TDDLFrame *DDLFm() const { return FDDLFm; }
  TNavBarGroup *ngObject() const { return FngObject; }
  // The window's database as a MySQL database, or none.
  TMyDatabase *Database() const;

  // --- overrides
  void SetObjectName(const QString &name) override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  QString GetSettingsSection(int index) const override;
  void SetIsEditMode(bool value) override;
  bool CheckDatabase(TManagerDatabase *database) override;
  void DoRefreshObject() override;
  TPageControl *GetEditorPages() const override { return FcxPages; }
  bool Compile() override;
  void Print() override {}
  bool IsObjectKnown(const QString &name) override;
  bool SaveDescription(bool noCascade) override;
  bool CheckSaveBeforeSwitch(bool refreshAfter) override;
  bool CanRefreshObject() const override;
  void SelectDatabaseObject() override;
  void RefreshOptions() override;

  // --- operations the editors replace
  virtual bool ObjectLoaded(TMetaObject *) { return true; }
  // Writes the fields into the object as pending changes; false refuses.
  virtual bool ApplyFieldsToObject(TMetaObject *) { return true; }
  virtual bool HasDescriptionPage() const { return false; }
  virtual bool HasDDLPage() const { return true; }
  virtual void LoadObjectToFields(TMetaObject *) {}
  virtual QString ObjectNameFromDisplayName(const QString &displayName) const {
    return displayName;
  }
  virtual void AfterCommit() {}
  virtual void AfterApply();
  // A new, empty object of the kind in the database's collection.
  virtual TMetaObject *CreateNewObject() = 0;
  virtual TMetaObject *FindObjectByName(const QString &displayName) = 0;
  virtual QString FirstControlName() const { return QStringLiteral("edName"); }
  bool IsEditPageActive() const;
  bool IsDescPageActive() const;
  bool IsDDLPageActive() const;
  virtual void RefreshDescription(TMetaObject *item);
  virtual void RefreshDDL();
  void RefreshNavBar();

  // Marks the object changed (the edit page's controls call it).
  void ObjectPropertyChanged();

  // Where the explorer and its tree are told of applied objects; the
  // program binds it to the explorer (empty entries do nothing).
  struct TExplorerLinks {
    std::function<void(const QString &name, int objectType, QWidget *cause, TManagerDatabase *db)>
        CascadeRefresh;
    std::function<void(const QString &name, int objectType, TManagerDatabase *db)> AddObject;
    std::function<void(const QString &name, int objectType, TManagerDatabase *db)> RemoveObject;
  };
  static TExplorerLinks &ExplorerLinks();

protected:
  void FormCreate() override;
  void cxPagesChange();
  void mmDescPropertiesChange();

private:
  TPageControl *FcxPages;
  TTabSheet *FtsEdit;
  TTabSheet *FtsDescription;
  TTabSheet *FtsDDL;
  QPlainTextEdit *FmmDesc;
  TDDLFrame *FDDLFm;
  TNavBarGroup *FngObject;
  QAction *FaSaveDDLtoFile;
  QAction *FaCopyDescToClipboard;
  bool FLockPages = false;
};
