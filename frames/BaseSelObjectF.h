#pragma once

// The modal "select an object" dialog: one button per object kind on a
// vertical bar, the objects of the pressed kind as large icons or as a
// list. It picks one object (SelectDBObject, for the dependency tree) or
// several to add to a folder of the explorer (AddObjectsToFolder). A server
// kind's dialog adds its kinds and fills the list; every item carries an
// explorer object of its object.

#include "shell/DialogF.h"

#include <QList>
#include <QPair>

#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QToolBar;
class TExplorerObject;
class TManagerDatabase;
class TOkCancelFrame;
class TRefreshableMetaCollection;

class TfmBaseSelDBObject : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmBaseSelDBObject(QWidget *owner = nullptr);
  ~TfmBaseSelDBObject() override;

  QToolBar *ObjectsBar() const { return FbmBar1; }
  QAction *bbTables() const { return FbbTables; }
  QAction *bbIndices() const { return FbbIndices; }
  QAction *bbIcons() const { return FbbIcons; }
  QAction *bbList() const { return FbbList; }
  QLabel *laObjType() const { return FlaObjType; }
  QListWidget *lvObj() const { return FlvObj; }
  QComboBox *cbSchema2() const { return FcbSchema2; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }

  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  virtual void SetManagerDatabase(TManagerDatabase *database);
  // True: large icons; false: the list.
  bool ViewStyle() const { return FViewStyle; }

  // Presses the kind's button (tables for 0 or less) and focuses the object.
  // Names the server must give first are read once the dialog shows, so
  // that the wait for the server is spent under the waiting panel over it.
  virtual void SetSelObject(const QString &objName, int objType);
  virtual void GetSelObject(QString &objName, int &objType) const;
  // The image of the pressed kind; -1 when none is pressed.
  virtual int GetCurrentKindImage() const;
  // Lists the objects of the pressed kind. Names not read yet are read on a
  // session of the dialog's own (a copy of the connected database), off the
  // window's thread under the waiting panel with Cancel, once the dialog
  // shows; after Cancel the list stays empty, a failure is said in the
  // error box.
  virtual void ShowKindObjects();
  void AddReportsButton();
  void HideSubObjects();
  void HideObjectTypeItem(int objectType);
  // The kind button of an object-type code; nullptr when there is none.
  QAction *FindKindButtonLink(int objectType) const;
  // The explorer object of a list item (owned by the dialog).
  TExplorerObject *ItemObject(QListWidgetItem *item) const;

  void done(int result) override;
  void bbIconsClick();

protected:
  void FormCreate() override;
  void FormDestroy() override;
  QString GetSettingsSection(int index) const override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

  virtual void AddKindButtons() = 0;
  virtual void FillObjectList(TRefreshableMetaCollection *collection, int imageIndex) = 0;
  virtual void HideSubObjectKinds() {}

  QAction *AddKindButton(int objectType);
  // Adds a list item owning its explorer object.
  QListWidgetItem *AddObjectItem(const QString &caption, int imageIndex,
                                 std::unique_ptr<TExplorerObject> object);
  void ClearObjects();
  // The picture of an item of the kind in the current view.
  QIcon KindPicture(int imageIndex) const;

private:
  void InitKindButtons();
  // The names of the collection need the server (they are not read yet).
  bool NamesNeedServer(TRefreshableMetaCollection *collection) const;
  // Reads them as ShowKindObjects says; false after Cancel.
  bool ReadNamesOffThread(TRefreshableMetaCollection *collection, int imageIndex);
  // ShowKindObjects, then the object of SetSelObject focused.
  void FillAndFocus();
  void UpdateOk();
  void ArrangeIcons();

  QToolBar *FbmBar1;
  QActionGroup *FKindGroup;
  QAction *FbbTables;
  QAction *FbbIndices;
  QAction *FbbIcons;
  QAction *FbbList;
  QLabel *FlaObjType;
  QListWidget *FlvObj;
  QComboBox *FcbSchema2;
  TOkCancelFrame *FfrmOkCancel;
  QTimer *FResizeTimer;
  std::vector<std::unique_ptr<TExplorerObject>> FObjects;
  TManagerDatabase *FManagerDatabase = nullptr;
  bool FViewStyle = true;
  // The object SetSelObject asked for, and a fill waiting for the dialog to
  // show.
  QString FSelName;
  bool FFillPending = false;
};

// The dialog of the server kind (through the class factory); nullptr when
// none is built into the program.
TfmBaseSelDBObject *CreateSelDBObjectDialog(QWidget *owner);
// One object of the database: its name and kind image in and out; false
// without a database or when cancelled.
bool SelectDBObject(TManagerDatabase *database, QString &name, int &imageIndex,
                    bool hideSubObjects);
// Several objects of the database for a folder of the explorer (which adds
// those it does not show yet): their kind images and display names; false
// without a database or when cancelled.
bool AddObjectsToFolder(TManagerDatabase *database, QList<QPair<int, QString>> &chosen);
