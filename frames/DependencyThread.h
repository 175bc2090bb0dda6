#pragma once

// The worker of the dependencies frame: on a repository and a database copy
// of its own (its own server session), it refreshes the object lists, finds
// the analysed object and reports what depends on it and what it depends
// on, through the channel to the frame (numbers posted, texts and
// dependencies sent and waited for).

#include "frames/ThreadChannel.h"
#include "metadata/BaseMeta.h"

#include <QString>

class TBaseDependencyFrame;
class TMetaNamedItem;
class TRefreshableMetaCollection;

// The messages of the thread to its frame.
enum TDependencyMessage {
  wmDependencyProgress = 0xB100, // code: 1 start, 2 step, 3 status, 7 end
  wmDependencyDatabase = 0xB210, // the database of the next dependency
  wmDependencyName = 0xB206,     // its name and kind
  wmDependencyAdd = 0xB207       // its parent name and side: add it
};
enum TDependencyProgressCode { dpcStart = 1, dpcStep = 2, dpcStatus = 3, dpcEnd = 7 };

class TDependencyThread : public TDatabaseCopyThread {
  Q_OBJECT
public:
  explicit TDependencyThread(TBaseDependencyFrame *owner);

  QString ObjectName() const { return FObjectName; }
  void SetObjectName(const QString &value) { FObjectName = value; }
  int ObjectType() const { return FObjectType; }
  void SetObjectType(int value) { FObjectType = value; }
  TDependencyType ViewType() const { return FViewType; }
  void SetViewType(TDependencyType value) { FViewType = value; }

protected:
  // Reports the dependencies of the found object; the base only says so.
  virtual void ProcessObject(TMetaNamedItem *item);
  virtual bool SkipRefresh() = 0;
  virtual void RefreshCollections(TRefreshableMetaCollection *collection);
  void Execute() override;

  void SendStatus(const QString &text) { Send(wmDependencyProgress, dpcStatus, 0, text); }
  // One dependency: its database, name and kind, parent and side (negative:
  // the left tree, the objects that depend on the object).
  void ReportDependency(const QString &database, const QString &name, int kind,
                        const QString &parentName, int side);

  // The refresh events of the copy and its collections.
  void HookRefresh(TRefreshableMetaCollection *collection);
  void UnhookRefresh(TRefreshableMetaCollection *collection);
  void BeforeRefresh(TRefreshableMetaCollection *sender, int count);
  void AfterRefresh();

private:
  void HookDatabase(bool on);

  QString FObjectName;
  int FObjectType = 0;
  TDependencyType FViewType = dtBoth;
};
