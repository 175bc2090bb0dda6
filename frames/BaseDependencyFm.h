#pragma once

// The "Dependencies" page of the object editors: on the left the objects
// that depend on the object, on the right those it depends on, below the
// DDL of the object focused in either tree. A worker thread with its own
// database copy fills the trees while the window stays usable; the frame
// owns the layout, the tree structure (databases, categories, objects and
// their parts, each level sorted, equal captions sharing a node), the
// thread protocol and the life cycle. A server kind's frame supplies the
// thread, the DDL frame and the step that turns a dependency into nodes.

#include "frames/DependencyThread.h"
#include "shell/LocFm.h"

#include <QList>
#include <QStringList>

#include <memory>

class QKeyEvent;
class QLabel;
class QPainter;
class QProgressBar;
class QSplitter;
class QStyleOptionViewItem;
class TBaseDDLFrame;
class TExplorerObject;
class TManagerDatabase;
class TMetaNamedItem;
class TStatusBar;
class TTreeList;
class TTreeListNode;
class TWaitingFrame;
class TfmBaseDBDepend;

class TBaseDependencyFrame : public TLocalizedFrame, public IThreadMessageReceiver {
  Q_OBJECT
public:
  // The trees the view type shows: both, only the left (dtDependent) or
  // only the right one (dtDependOn).
  explicit TBaseDependencyFrame(QWidget *parent = nullptr, TDependencyType viewType = dtBoth);
  ~TBaseDependencyFrame() override;

  // Starts a new analysis of the object (nothing for an owner window whose
  // object is new); a running one is stopped and waited for first.
  void RefreshDependency(const QString &objectName, int objectType, TManagerDatabase *db,
                         int oid = 0);
  // Stops the running analysis, waiting for its end when asked.
  void StopThread(bool wait);
  virtual bool ShowProgress() const { return true; }

  bool NeedRefresh() const { return FNeedRefresh; }
  TManagerDatabase *Database() const { return FDatabase; }
  int ObjectType() const { return FObjectType; }
  QString ObjectName() const { return FObjectName; }
  TDependencyType ViewType() const { return FViewType; }
  bool ThreadTerminated() const { return FThreadTerminated; }
  bool ThreadStopped() const { return FThreadStopped; }
  TDependencyThread *Thread() const { return FThread.get(); }
  QString ExecPercent() const { return FExecPercent; }

  TTreeList *tlOnObj() const { return FtlOnObj; }
  TTreeList *tlObjOn() const { return FtlObjOn; }
  TStatusBar *sbStatusBar() const { return FsbStatusBar; }
  QProgressBar *pbProgress() const { return FpbProgress; }
  TWaitingFrame *frmWaiting() const { return FfrmWaiting; }
  QLabel *frmOnObjCapt() const { return FfrmOnObjCapt; }
  QLabel *frmObjOnCapt() const { return FfrmObjOnCapt; }
  QLabel *frmDDLCapt() const { return FfrmDDLCapt; }
  QWidget *paDDL() const { return FpaDDL; }
  QWidget *paLeft() const { return FpaLeft; }
  QWidget *paRight() const { return FpaRight; }

  // A message of the current thread (main thread).
  void ThreadMessage(int message, int code, qint64 value, const QString &text) override;
  void ThreadEnded(TSafeThread *thread) override;
  // The explorer object a node carries (nullptr for structural nodes).
  static TExplorerObject *NodeObject(TTreeListNode *node);
  static void SetNodeObject(TTreeListNode *node, std::unique_ptr<TExplorerObject> object);
  // The frame's tree of a reported side: negative the left one.
  TTreeList *TreeOfSide(qint64 side) const;

  // The tools options the frame follows (off without settings).
  static bool ShowDepsFromOtherDB();

protected:
  // --- the virtual operations
  virtual void InitNode(TTreeListNode *node, int imageIndex, const QString &caption);
  // Places the object under the category node: itself, or for a part of a
  // table (unless asWhole) the table with the part below it. Returns the
  // last node placed; nullptr for an object of no kind.
  virtual TTreeListNode *AddObjectNode(TTreeList *tree, TTreeListNode *parent, bool asWhole,
                                       TMetaNamedItem *object);
  virtual TDependencyThread *CreateThread() = 0;
  virtual void AddEmptyCategories(TManagerDatabase *database);
  virtual TBaseDDLFrame *GetDDLFrame() = 0;
  virtual void AddDependency(const QString &name, const QString &parentName, TTreeList *tree,
                             int kind) = 0;
  virtual void SetDatabase(TManagerDatabase *database) { FDatabase = database; }

  // --- the tree handlers (both trees)
  virtual void tlOnObjChangeNode(TTreeList *tree, TTreeListNode *node);
  virtual void tlOnObjDblClick(TTreeList *tree, TTreeListNode *node);
  // True when the key was handled.
  virtual bool tlOnObjKeyDown(TTreeList *tree, QKeyEvent *event);
  virtual void tlOnObjCustomDrawDataCell(TTreeList *tree, QPainter *painter,
                                         const QStyleOptionViewItem &option, TTreeListNode *node,
                                         bool &done);

  // The category node of the object's kind (under its database node when
  // dependencies of other databases are shown), made when missing.
  TTreeListNode *GetCategoryNode(TTreeList *tree, TMetaNamedItem *object);
  // The child of parent (the top level for nullptr) with the caption, made
  // at its sorted place when missing.
  TTreeListNode *FindOrInsertSorted(TTreeList *tree, TTreeListNode *parent, const QString &caption,
                                    bool &created);
  // Shows an explorer object's definition in the DDL pane.
  void ShowDDL(TExplorerObject *object);
  void ClearDDL();
  void UpdateOwnerCaption();
  void FrameResize();

  void DoAfterConstruction() override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

  // The dependency being reported.
  QString FName;
  QString FDbName;
  int FType = -1;

private:
  // The window that holds the page (none for a frame on its own).
  TfmBaseDBDepend *OwnerWindow() const;
  void EndAnalysis(qint64 value, const QString &text);
  void SaveFocusPaths();
  void RestoreFocusPaths();
  const QList<int> &CategoryOrder();
  void SetupTree(TTreeList *tree, const QString &name);
  void LayoutWaiting();

  TStatusBar *FsbStatusBar;
  TStatusBar *FActiveStatusBar = nullptr;
  QProgressBar *FpbProgress;
  TWaitingFrame *FfrmWaiting;
  QSplitter *FHSplitter;
  QSplitter *FVSplitter;
  QWidget *FpaTop;
  QWidget *FpaLeft;
  QWidget *FpaRight;
  QWidget *FpaDDL;
  QLabel *FfrmOnObjCapt;
  QLabel *FfrmObjOnCapt;
  QLabel *FfrmDDLCapt;
  TTreeList *FtlOnObj;
  TTreeList *FtlObjOn;

  std::unique_ptr<QStringList> FCurSelectedNodes;
  double FWidthFactor = 2.0;
  double FHeightFactor = 1.66;
  TManagerDatabase *FDatabase = nullptr;
  QString FExecPercent = QStringLiteral("0");
  QString FObjectName;
  int FObjectType = 0;
  QList<int> FList;
  bool FListBuilt = false;
  bool FNeedRefresh = true;
  std::unique_ptr<TDependencyThread> FThread;
  bool FThreadStopped = false;
  bool FThreadTerminated = false;
  bool FUpdating = false;
  TDependencyType FViewType;
};
