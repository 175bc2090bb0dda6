#pragma once

// "Create New Object" for servers with host-level objects: the user chooses
// between an object of a database and an object of a connected server (a
// federated server, a tablespace, ...), and the server combo picks the host
// the object is made on.

#include "frames/NewObjectF.h"

#include "metadata/BaseMeta.h"

#include <QPointer>

class QRadioButton;

class TfmServObjNewObject : public TfmNewObject {
  Q_OBJECT
public:
  explicit TfmServObjNewObject(QWidget *owner = nullptr);

  QRadioButton *rbDBObject() const { return FrbDBObject; }
  QRadioButton *rbServerObject() const { return FrbServerObject; }
  QLabel *laServer() const { return FlaServer; }
  TAdvancedImageComboBox *cbServer() const { return FcbServer; }

  bool IsServerObject() const;
  THost *Host() const { return FHost.data(); }
  // With a host: its entry is chosen; without one the first connected host.
  // The server list shows that host's kinds when a server object is chosen.
  virtual void SetHost(THost *host);
  // A server object keeps its list: the database is only taken.
  void SetManagerDatabase(TManagerDatabase *database) override;

protected:
  void FormCreate() override;
  // Either radio button: the combos follow, the list shows the chosen side.
  void rbDBObjectClick();

private:
  void FillServerCombo();

  QRadioButton *FrbDBObject;
  QRadioButton *FrbServerObject;
  QLabel *FlaServer;
  TAdvancedImageComboBox *FcbServer;
  QPointer<THost> FHost;
  // The kind selected before the list was rebuilt.
  int FPrevObjectType = -1;
  // The kind last chosen on each side, chosen again when coming back.
  int FLastDBObjectType = -1;
  int FLastServerObjectType = -1;
};

// Runs the new-object dialog of the class factory for the database and the
// host. A host-level kind is created by the explorer on the host chosen in
// the dialog, any other kind in the chosen database; nothing when no kind
// is chosen.
void ShowNewObjectDialog(TManagerDatabase *database, THost *host = nullptr);
