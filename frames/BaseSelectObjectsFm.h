#pragma once

// The object chooser of the export, backup, dump and copy wizards: the
// objects of one kind in a dual list, available on the left and chosen on
// the right. The choice of every kind is kept in one list, so that a wizard
// can switch the kind shown and still read what was chosen of each kind.
// Kinds are image indexes throughout (19: none).

#include "frames/controls/krDualList.h"
#include "shell/ConnectionWait.h"
#include "shell/LocFm.h"

#include <QList>
#include <QString>

#include <functional>

class TManagerDatabase;
class TMetaNamedItem;
class TRefreshableMetaCollection;
class TTreeListNode;

struct TSelectedObject {
  QString ObjectName;  // the display name as listed
  int ObjectType = 19; // the image index of its kind when chosen
};

class TBaseSelectObjectsFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TBaseSelectObjectsFrame(QWidget *parent = nullptr);
  ~TBaseSelectObjectsFrame() override;

  TExtraDualList *dlObjects() const { return FdlObjects; }
  int ObjectsType() const { return FObjectsType; }
  // Shows the kind (reloading only when it changes).
  virtual void SetObjectsType(int value);
  const QList<TSelectedObject> &ObjectsList() const { return FObjectsList; }
  TManagerDatabase *Database() const { return FDatabase; }
  // Another database drops the whole choice and reloads.
  void SetDatabase(TManagerDatabase *value);

  // The chosen names of a kind in the order of choice (qualified when asked).
  void GetObjects(int objectType, QStringList *list, bool asFullName) const;
  // Chooses exactly the names of the kind that are offered.
  void SetObjects(int objectType, const QStringList &list);
  int GetObjectCount(int objectType) const;
  // Reloads the lists of the kind shown; refreshColl reads the names from
  // the server again.
  void RefreshObjects(bool refreshColl);
  // Chooses every object of the kind.
  void SetAllObjects(int objectType);

  std::function<void(TBaseSelectObjectsFrame *sender)> OnObjectsListChanged;
  TdlAddNotify OnObjectAdd;
  TdlRemoveNotify OnObjectDelete;
  std::function<void(TBaseSelectObjectsFrame *sender, TTreeListNode *node)> OnFillLeftListView;

protected:
  void changeEvent(QEvent *event) override;
  // Whether an object of the collection is offered.
  virtual bool AcceptObject(int, TMetaNamedItem *) { return true; }
  virtual void RefreshCollectionNames(TRefreshableMetaCollection *collection, bool ifNeed);
  virtual QString GetObjectDisplayText(TMetaNamedItem *item);
  // The names to offer for the kind shown.
  virtual void FillNames(bool refreshColl, QStringList &names);

  void dlObjectsAddItem(QObject *sender, QString &item);
  void dlObjectsRemoveItem(QObject *sender, QString &item, int &imageIndex, bool &addToLeft);
  int IndexOfRecord(const QString &name, int objectType) const;
  void SetObjectsTypeField(int value) { FObjectsType = value; }
  void ClearRecords();
  // Connects the database or host whose names the list reads. While the
  // list shows, the wait for the server is spent off the window's thread,
  // under the waiting panel with Cancel over it; false after Cancel (the
  // list stays empty). A failure is raised.
  template <class TObject> bool ConnectToList(TObject *object, const QString &caption) {
    QWidget *owner = this;
    while (owner && !owner->isVisible())
      owner = owner->parentWidget();
    if (!owner)
      return object->Connect();
    return ConnectWithWaitingPanel(owner, object, caption);
  }

private:
  // Moves every entry of the right list to the left, then gives the kind's
  // new choice, with the kind shown restored afterwards.
  void ReplaceChoice(int objectType, const std::function<void()> &choose);

  TExtraDualList *FdlObjects;
  TManagerDatabase *FDatabase = nullptr;
  QList<TSelectedObject> FObjectsList;
  int FObjectsType = 19;
};
