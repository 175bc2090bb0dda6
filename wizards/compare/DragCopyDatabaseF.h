#pragma once

// Copy by drag and drop: schema objects of one database dropped on another
// connected database, or a database dropped on a server node (copied into a
// new database of its name there). The copy wizard is filled page by page as
// the drop implies and left on its finish page; the user starts the copy
// with Run. When it closes, the explorer shows what arrived.

#include "wizards/compare/CopyDatabaseF.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QCloseEvent;
class QObject;

// What was dropped where.
struct TDragCopyRequest {
  TManagerDatabase *Source = nullptr; // the database of the dragged nodes
  TManagerDatabase *Target = nullptr; // the database of the drop node; nil for a server
  bool DatabaseToHost = false;        // a database node dropped on a server node
  QObject *Host = nullptr;            // the server object of that server node
  QString HostCaption;
  int Image = 0;       // the item image of the dragged objects' kind
  bool Folder = false; // an object folder ("Tables") was dragged
  QStringList Names;   // the dragged objects (none for a folder)
};

class TfmDragCopyDB : public TfmCopyDB {
  Q_OBJECT
public:
  explicit TfmDragCopyDB(QWidget *owner = nullptr) : TfmCopyDB(owner) {}

  // Asks the user; when confirmed, fills the wizard up to its finish page.
  // False leaves it unfilled. A database dropped on a server node without a
  // server object raises "Host not found".
  bool SetDragParameters(const TDragCopyRequest &request);
  // The kind that was copied (an item image).
  int ObjectType() const { return FObjectType; }
  bool CanGoNext() const override;

protected:
  // Closed: the explorer refreshes the copied kind in the target's branch.
  void closeEvent(QCloseEvent *event) override;

private:
  bool ConfirmObjects(const TDragCopyRequest &request, bool &withData);
  bool Fill(const TDragCopyRequest &request, bool withData);
  int FObjectType = 0;
  // The registered database the copy went into (nil: none to refresh).
  QPointer<TManagerDatabase> FRefreshTarget;
  bool FFilling = false;
};

// How a closed dialog shows the copied kind (an object type; 41 for the
// whole database) in the target's branch; the explorer's forced refresh
// unless replaced.
using TDragCopyRefresh = std::function<void(TManagerDatabase *target, int objectType)>;
TDragCopyRefresh &DragCopyRefreshObjects();

// Made on the drop: the wizard shown on its finish page, or nothing when the
// user declined (or the drop cannot be copied; the reason is shown).
TfmDragCopyDB *ShowDragCopyWizard(const TDragCopyRequest &request);
