#pragma once

// The base of every window that shows one named object of one registered
// database (the object editors, the table editor, the dependency-tree and
// report windows). On top of the database binding it opens an existing
// object (EditObject) or starts a new one (NewObject), offers the other
// objects of the kind in a list (in the navigation bar and in the toolbar)
// to switch to, keeps per-object window settings, refreshes on F5 after
// asking to save, follows changes made elsewhere (NeedRefresh) and asks to
// save when it closes.

#include "frames/BaseDBDependF.h"
#include "shell/DBObjectWindow.h"

class TBarControlItem;
class TExplorerObject;
class TMetaNamedItem;
class TRefreshableMetaCollection;
class TTreeListNode;
class TcxTreeListComboBox;

class TfmBaseDBDependObject : public TfmBaseDBDepend, public IDBObjectWindow {
  Q_OBJECT
public:
  explicit TfmBaseDBDependObject(QWidget *owner = nullptr);
  ~TfmBaseDBDependObject() override;

  TcxTreeListComboBox *tlcObject() const { return FtlcObject; }
  TcxTreeListComboBox *tlcBarObject() const { return FtlcBarObject; }
  TBarControlItem *bccObject() const { return FbccObject; }
  QAction *aSaveDesc() const { return FaSaveDesc; }
  QAction *aRefreshObject() const { return FaRefreshObject; }
  TNavBarItem *nbiRefreshObject() const { return FnbiRefreshObject; }
  TNavBarItem *nbiSaveDesc() const { return FnbiSaveDesc; }

  // IDBObjectWindow.
  bool IsDropObj() const override { return FIsDropObj; }
  void SetIsDropObj(bool value) override { FIsDropObj = value; }
  void RefreshObjectsList() override;

  bool IsDescriptionSaved() const { return GetIsDescriptionSaved(); }
  void SetIsDescriptionSaved(bool value);
  bool OpeningObject() const { return FOpeningObject; }
  // The collection that holds the objects of the window's kind in its database.
  TRefreshableMetaCollection *RealCollection() const;

  // Opens an existing object in this window; false when it is unknown or
  // the database was refused.
  bool EditObject(const QString &objectName, TManagerDatabase *database);
  // Starts a new object; the template is the proposed (unique) name.
  virtual void NewObject(const QString &objectNameTemplate, TManagerDatabase *database);

  // --- overrides
  void FormatCaption() override;
  void RefreshStyle() override;
  void RefreshOptions() override;
  void SetObjectName(const QString &name) override;
  bool GetIsModified() const override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  bool KeepsObjectSettings() const override;
  QString WindowBarButtonCaption() const override;
  void NeedRefresh(const QString &changedObjectName, const QString &changedSubObjectName,
                   const QString &changedObjectOldName, QWidget *causeRefreshForm,
                   int changedSubObjectType, int changedObjectType) override;
  void SetIsEditMode(bool value) override;
  void DatabaseMenuItemClick(TManagerDatabase *database) override;
  bool CloseQuery() override;

  // --- operations subclasses replace
  virtual bool IsObjectKnown(const QString &name);
  virtual bool GetIsDescriptionSaved() const { return FDescSaved; }
  // True when the description was stored.
  virtual bool SaveDescription(bool noCascade);
  virtual void FillObjectsList(bool selectCurrent);
  virtual bool SelectObjectInList(const QString &name, bool refreshWhenMissing);
  virtual void SelectFirstObject();
  virtual bool ShowsDatabaseGroup() const { return true; }
  // The metadata item of the window's object, refreshed from the server when asked.
  virtual TMetaNamedItem *GetMetaObject(bool refresh);
  // Asks to save a changed object; false keeps the window on it.
  virtual bool CheckSaveBeforeSwitch(bool refreshAfter);
  virtual bool IsObjectListEnabled() const;
  virtual bool CanRefreshObject() const { return IsEditMode(); }
  virtual bool CanSaveDescription() const { return IsEditMode() && !IsDescriptionSaved(); }
  virtual void SelectDatabaseObject();
  virtual bool DoEditObject(const QString &objectName, TManagerDatabase *database);
  virtual QString GetObjectNameFromNode(TcxTreeListComboBox *combo) const;
  virtual void ObjectNodeAdded(TTreeListNode *, TMetaNamedItem *) {}
  virtual QString GetCaptionObjectName() const { return ObjectName(); }

  bool IsSystemObject();
  void UpdateDatabaseGroup();
  QString DatabaseGroupCaption() const;

  // The kind's name ("User-Defined Function") of the window's object type.
  QString ObjectTypeName() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool FormKeyDown(QKeyEvent *event) override;
  void ObjectActionsUpdate() override;
  void icbDatabasesPropertiesChange() override;
  void LocalizerLanguageChanged() override;
  bool event(QEvent *event) override;
  void aRefreshObjectExecute();
  void icbObjectPropertiesChange(TcxTreeListComboBox *combo);

  bool FOpeningObject = false;

private:
  void FitDatabaseGroup();
  void ClearObjectLists();

  bool FIsDropObj = false;
  bool FDescSaved = true;
  bool FNameChanging = false;
  bool FObjectListLocked = false;
  bool FDatabaseGroupShown = false;
  QString FDatabaseGroupContent;

  TcxTreeListComboBox *FtlcObject;
  TcxTreeListComboBox *FtlcBarObject;
  TBarControlItem *FbccObject;
  QAction *FaSaveDesc;
  QAction *FaRefreshObject;
  TNavBarItem *FnbiRefreshObject;
  TNavBarItem *FnbiSaveDesc;
};
