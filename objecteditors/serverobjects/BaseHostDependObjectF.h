#pragma once

// The base of the editors of host-level objects (federated servers,
// tablespaces, log-file groups): a window bound to one registered host and
// one named object of one kind. It opens an existing object (EditObject) or
// starts a new one (NewObject), offers the host's other objects of the kind
// in its object lists, asks to save before it reloads, switches or closes,
// keeps per-object settings and whether the window is to be reopened with
// its host ("IsActive").

#include "frames/BaseHostDependF.h"

#include <functional>

class TBarButton;
class TPageControl;

// What the host-object windows ask of the explorer, which sits above them;
// the program fills it at start-up. Empty entries do nothing.
struct THostObjectLinks {
  std::function<void(QWidget *window)> AddRecent;
  // Connects the host as the explorer does (its "Server Objects" loaded).
  std::function<void(THost *host)> ConnectHost;
  std::function<void(const QString &name, int objectType, THost *host)> AddObject;
  std::function<void(const QString &name, int objectType, THost *host)> RemoveObject;
  // The node of an object takes its current picture.
  std::function<void(const QString &name, int objectType, THost *host)> UpdateObject;
  // The other windows hear that the object changed.
  std::function<void(const QString &name, int objectType, int subObjectType, QWidget *cause)>
      CascadeRefresh;
};
THostObjectLinks &HostObjectLinks();

class TfmBaseHostDependObject : public TfmBaseHostDepend, public IHostObjectForm {
  Q_OBJECT
public:
  explicit TfmBaseHostDependObject(QWidget *owner = nullptr);
  ~TfmBaseHostDependObject() override;

  QAction *aCompile() const { return FaCompile; }
  QAction *aPrint() const { return FaPrint; }
  QAction *aSQLHelp() const { return FaSQLHelp; }
  TBarCombo *bcbObject() const { return FbcbObject; }
  TAdvancedImageComboBox *cbObject() const { return FcbObject; }
  TNavBarGroup *ngObject() const { return FngObject; }

  // IHostObjectForm.
  void RefreshObjectsList() override;
  void SetSaveDesktop(bool value) override { FSaveDesktop = value; }
  bool IsDropObj() const override { return FIsDropObj; }
  void SetIsDropObj(bool value) override { FIsDropObj = value; }

  bool SaveDesktop() const { return FSaveDesktop; }
  bool IsEditMode() const { return FIsEditMode; }
  virtual void SetIsEditMode(bool value);
  bool IsObjectChanged() const { return FIsObjectChanged; }
  void SetIsObjectChanged(bool value);
  bool ObjectRefreshing() const { return FRefreshing; }
  TPageControl *EditorPages() const { return GetEditorPages(); }
  // The kind's singular name ("Federated Server").
  QString ObjectTypeName() const;

  // Shows an existing object; false for an empty name.
  virtual bool EditObject(const QString &objectName, THost *host);
  virtual void NewObject(const QString &objectNameTemplate, THost *host);
  // Reloads the object into the controls; the modified state is cleared.
  void RefreshObject();
  void CheckActiveTab(bool setDefault);
  // Asks to save a changed object; false keeps the window on it. ReRead
  // reloads the object when the user does not save.
  virtual bool QuerySaveChanges(bool reRead);

  // --- overrides
  void SetHost(THost *host) override;
  void SetObjectName(const QString &name) override;
  bool GetIsModified() const override { return FIsObjectChanged; }
  bool HasStoredSettings() const override;
  void FormatCaption() override;
  QString WindowBarButtonCaption() const override;
  void NeedRefresh(const QString &changedObjectName, const QString &changedSubObjectName,
                   const QString &changedObjectOldName, QWidget *causeRefreshForm,
                   int changedSubObjectType, int changedObjectType) override;
  bool CloseQuery() override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  bool CanRefresh() const override { return CanRefreshObject(); }
  void DoRefresh() override;

  // --- operations subclasses replace
  virtual bool CanCompile() const { return !ReadOnly(); }
  virtual bool CanChangeObject() const { return IsEditMode() && !ObjectName().isEmpty(); }
  virtual bool CanRefreshObject() const { return IsEditMode(); }
  virtual bool ShowObjectGroup() const { return true; }
  virtual bool AcceptHost(THost *) const { return true; }
  virtual int GetDefaultPageIndex() const { return -1; }
  virtual bool CanActivatePage(int) const { return true; }
  virtual TPageControl *GetEditorPages() const { return nullptr; }
  virtual void ShowSQLHelp() = 0;
  virtual void DoRefreshObject() {}
  // Fills the object lists: AddObjectItem for each object of the kind.
  virtual void FillObjectsList() = 0;
  // True when the object was saved on the server.
  virtual bool Compile() = 0;
  // Prints the object through PrintHook (the command is hidden without one).
  virtual void Print();
  static std::function<void(TfmBaseHostDependObject *window)> &PrintHook();

  // Message 1132: F5 posts it with 1, which refreshes the object.
  static constexpr int wmRefreshObject = 0x46C;

protected:
  void FormCreate() override;
  bool FormKeyDown(QKeyEvent *event) override;
  bool event(QEvent *event) override;
  void ObjectActionsUpdate() override;
  void aCompileExecute();
  void AddObjectItem(const QString &name, int image);
  // Selects the name in both object lists without running their handlers.
  void SelectObjectName(const QString &name);
  void RefillObjectLists();
  void UpdateObjectControls();

  bool FKeepCurrentTab = false;

private:
  void ObjectChosen(const QString &name);
  // Shows the window and, in the work area, its sub-window.
  void ShowInWorkArea();

  bool FIsEditMode = false;
  bool FIsObjectChanged = false;
  bool FRefreshing = false;
  bool FSaveDesktop = false;
  bool FIsDropObj = false;
  bool FCanTakeWindowBarButtonCaption = false;
  bool FObjectListLocked = false;
  QAction *FaCompile;
  QAction *FaPrint;
  QAction *FaSQLHelp;
  TBarCombo *FbcbObject;
  TAdvancedImageComboBox *FcbObject;
  TNavBarGroup *FngObject;
  TNavBarItem *FnbiCompile;
  TNavBarItem *FnbiPrint;
  TNavBarItem *FnbiSQLHelp;
};

// The open host-object window of that kind (object-type code), name and
// host; a minimized one becomes normal. None when there is none.
TfmBaseHostDependObject *FindHostObjectWindow(const QString &objectName, int objectType,
                                              THost *host);
