#pragma once

// The dependency tree of one registered database: a worker thread loads
// the dependencies of every object once (on its own database copy); the
// user then moves the root freely without asking the server again, by
// clicking a box, through the back and forward history or the object
// selection dialog, switches between both sides and one side, and saves
// the picture as an image or a PDF file.

#include "frames/BaseDBDependF.h"
#include "frames/ThreadChannel.h"
#include "metadata/BaseMeta.h"

#include <QList>
#include <QPair>

#include <functional>
#include <memory>

class QAction;
class QProgressBar;
class TAdvancedImageComboBox;
class TBarPopupMenu;
class TDepItem;
class TImgObjDepTreeView;
class TMetaRepository;
class TStatusBar;
class TTreeListNode;
class TWaitingFrame;
class TfmBaseDepTree;

enum TDepTreeMessage {
  wmDepTreeProgress = 0xB100, // code: 1 start, 2 step, 3 status, 7 end
  wmDepTreeData = 0xB20B      // the pairs are ready (the window reads them while the thread waits)
};

// An object of the graph: its title and image.
using TDepTreeEntry = QPair<QString, int>;

class TDepTreeThread : public TDatabaseCopyThread {
  Q_OBJECT
public:
  explicit TDepTreeThread(TfmBaseDepTree *owner);

  // Entry i of the first list depends on entry i of the second.
  const QList<TDepTreeEntry> &Objects() const { return FObjects; }
  const QList<TDepTreeEntry> &DependsOn() const { return FDependsOn; }

protected:
  virtual void Analyse(QList<TDepTreeEntry> &objects, QList<TDepTreeEntry> &dependsOn,
                       bool showSubObjects) = 0;
  void Execute() override;
  bool ShowSubObjects() const { return FShowSubObjects; }
  bool ShowDepsFromOtherDB() const { return FShowDepsFromOtherDB; }

private:
  QList<TDepTreeEntry> FObjects;
  QList<TDepTreeEntry> FDependsOn;
  bool FShowSubObjects = false;
  bool FShowDepsFromOtherDB = false;
};

class TfmBaseDepTree : public TfmBaseDBDepend, public IThreadMessageReceiver {
  Q_OBJECT
public:
  explicit TfmBaseDepTree(QWidget *owner = nullptr);
  ~TfmBaseDepTree() override;

  TImgObjDepTreeView *dtvDep() const { return FdtvDep; }
  TWaitingFrame *frmWaiting() const { return FfrmWaiting; }
  TStatusBar *Status() const { return FStatus; }
  QAction *aBoth() const { return FaBoth; }
  QAction *aDependent() const { return FaDependent; }
  QAction *aDependOn() const { return FaDependOn; }
  QAction *aPrevObj() const { return FaPrevObj; }
  QAction *aNextObj() const { return FaNextObj; }
  QAction *aShowSubObj() const { return FaShowSubObj; }
  QAction *aRefresh() const { return FaRefresh; }
  QAction *aSelObj() const { return FaSelObj; }
  QAction *aSaveAsImage() const { return FaSaveAsImage; }
  QAction *aStyle() const { return FaStyle; }
  QAction *aPrintSetup() const { return FaPrintSetup; }
  // The layout choice of the navigation bar: "Show all", "Show Root depends
  // on", "Show depending on Root" (values 0, 1, 2).
  TAdvancedImageComboBox *icbStyle() const { return FicbStyle; }
  // The drop-downs of Previous and Next (rebuilt each time they open) and
  // of the layout button.
  TBarPopupMenu *HistoryDropDown(bool back) const { return back ? FpmPrevObjs : FpmNextObjs; }
  TBarPopupMenu *StyleDropDown() const { return FpmStyles; }
  // Whether a node dragged from an explorer tree may be dropped on the
  // picture, and the drop itself: the node's object becomes the root.
  bool CanDropNode(const TTreeListNode *node) const;
  void DropNode(const TTreeListNode *node);
  TDepTreeThread *Thread() const { return FThread.get(); }
  bool ThreadTerminated() const { return FThreadTerminated; }
  QString StatusText() const;
  int ObjImgIndex() const { return FObjImgIndex; }
  const QList<TDepTreeEntry> &PrevObjs() const { return FPrevObjs; }
  const QList<TDepTreeEntry> &NextObjs() const { return FNextObjs; }
  // The entries a history's drop-down lists (at most the tools option's count).
  QList<TDepTreeEntry> HistoryMenu(bool back) const;

  int ObjectType() const override { return 46; }
  QString WindowBarButtonCaption() const override;
  bool Compile() override { return true; }
  // Print opens the print preview (through the print hooks below).
  void Print() override;
  void ShowSQLHelp() override {}
  void SetManagerDatabase(TManagerDatabase *database) override;
  bool CanChangeDatabase() const override { return FThreadTerminated; }
  void FormatCaption() override;
  void RefreshOptions() override;

  // The named object becomes the root when the loaded graph has it.
  bool SetObject(const QString &name, int imgIndex);
  void Reload();
  void StopThread(bool wait);
  // A box clicked: the root moves there, the old one into the history.
  void ItemClick(TDepItem *item);
  // Entry n of the back (or forward) history becomes the root.
  void MoveInHistory(bool back, int n);
  void SetStyle(TDependencyType style);
  void ShowSubObjectsToggled();
  virtual void SelectObject();
  virtual void OpenEditor(TDepItem *item);
  // "There are no dependencies for ..." over the picture, without a root.
  void ShowNoDependencies();
  // The picture as an image file (PNG, JPEG, BMP) or a PDF, in the format
  // given ("png", "jpg", "bmp", "pdf") or else the one of the suffix.
  bool SaveAsPicture(const QString &fileName, const QString &format = QString());
  // Save as Picture: the file chosen in the save dialog, an error told.
  void SaveAsPictureExecute();

  void ThreadMessage(int message, int code, qint64 value, const QString &text) override;
  void ThreadEnded(TSafeThread *thread) override;

protected:
  virtual TDepTreeThread *CreateThread() = 0;
  virtual bool ShowProgress() const { return false; }
  bool event(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void ObjectActionsUpdate() override;

private:
  void AfterLoad();
  void ChooseRoot();
  static void PushFront(QList<TDepTreeEntry> &history, const TDepTreeEntry &entry);
  void ContextPopup(const QPoint &pos);
  void FillHistoryDropDown(bool back);
  bool eventFilter(QObject *watched, QEvent *event) override;

  TImgObjDepTreeView *FdtvDep;
  TAdvancedImageComboBox *FicbStyle;
  TBarPopupMenu *FpmPrevObjs;
  TBarPopupMenu *FpmNextObjs;
  TBarPopupMenu *FpmStyles;
  bool FStyleFromCombo = false;
  TWaitingFrame *FfrmWaiting;
  TStatusBar *FStatus;
  QProgressBar *FpbProgress;
  QAction *FaPrintSetup;
  QAction *FaBoth, *FaDependent, *FaDependOn, *FaStyle, *FaPrevObj, *FaNextObj, *FaSelObj,
      *FaShowSubObj, *FaRefresh, *FaSetAsRoot, *FaOpenEditor, *FaSaveAsImage;
  TDependencyType FCurrentStyle = dtBoth;
  QString FExecPercent = QStringLiteral("0");
  int FObjImgIndex = 0;
  QList<TDepTreeEntry> FPrevObjs, FNextObjs;
  TDepItem *FPopuppedItem = nullptr;
  std::unique_ptr<TDepTreeThread> FThread;
  bool FThreadStopped = false;
  bool FThreadTerminated = true;
  bool FLoaded = false;
};

// Brings the database's dependency tree forward (or opens one) and makes
// the object its root.
void ShowDependencyTree(TManagerDatabase *database, const QString &name, int imageIndex);

// What printing the picture needs from the printing layer above the frames:
// the preview (Print) and the print options dialog (Print Setup). Without
// them both actions stay hidden.
struct TDepTreePrintHooks {
  std::function<void(TfmBaseDepTree *Window)> Print;
  std::function<void(TfmBaseDepTree *Window)> PrintSetup;
};
TDepTreePrintHooks &DepTreePrintHooks();
