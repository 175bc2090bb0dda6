#pragma once

// Search in metadata: every object of a registered database whose
// definition holds a text (or matches a regular expression). A worker
// thread loads the object lists into its own copy of the registration (its
// own session) and tests each definition; the found objects appear in a
// results tree grouped by kind, and the object shown lists its matching
// lines below it and in the read-only definition view.

#include "editorcore/SearchTypes.h"
#include "frames/BaseDBDependToolF.h"
#include "frames/ThreadChannel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <memory>

class IStringMatcher;
class QLabel;
class QProgressBar;
class QTimer;
class TBarTreeCombo;
class TBaseDDLFrame;
class TExplorerObject;
class TMetaNamedItem;
class TMetaRepository;
class TNavBarGroup;
class TRefreshableMetaCollection;
class TStatusBar;
class TTreeList;
class TTreeListNode;
class TfmBaseMetaSearch;

enum TMetaSearchMessage {
  wmSearchProgress = 0xB100, // code: 1 start, 2 step, 3 status, 7 end
  // display name and object-type code of a found object; with code 1 the
  // names of several found objects of the type, between zero characters
  wmSearchFound = 0xB209
};

// One match in a definition: 0-based position and length, and the trimmed
// line that holds it.
struct TMetaSearchMatch {
  int Pos = 0;
  int Len = 0;
  QString Line;
};
// The matches of the pattern in the text, in text order.
QList<TMetaSearchMatch> FindMatchLines(IStringMatcher &matcher, const QString &text,
                                       const QString &pattern, TStringSearchOptions options);
// The matcher the settings ask for: a regular expression, or Boyer-Moore
// (a text with a backquote is found with it doubled too).
std::unique_ptr<IStringMatcher> CreateSearchMatcher(const TSearchInfo &info);

class TSearchMetadataThread : public TDatabaseCopyThread {
  Q_OBJECT
public:
  explicit TSearchMetadataThread(TfmBaseMetaSearch *owner);
  ~TSearchMetadataThread() override;

  const TSearchInfo &Info() const { return FInfo; }

protected:
  virtual QString GetSearchText(TMetaNamedItem *object);
  // An item of a collection that holds no metadata items (none by default).
  virtual TMetaNamedItem *GetCollectionItem(TRefreshableMetaCollection *, int) { return nullptr; }
  virtual void SearchCollection(TRefreshableMetaCollection *collection) = 0;
  virtual void BeforeCollectionRefresh(TRefreshableMetaCollection *) {}
  virtual bool IsSearchable(TMetaNamedItem *object);
  void Execute() override;

  // The base's search of a collection's items.
  void SearchItems(TRefreshableMetaCollection *collection);
  void SendStatus(const QString &text) { Send(wmSearchProgress, 3, 0, text); }
  void ProgressStart(int count);

  // A status text goes to the window at most every kStatusInterval ms.
  bool StatusDue();
  // The found objects not sent yet go to the window.
  void FlushFound();

private:
  static constexpr int kStatusInterval = 100;
  TSearchInfo FInfo;
  std::unique_ptr<IStringMatcher> FMatcher;
  QElapsedTimer FStatusClock;
  QElapsedTimer FFoundClock;
  QStringList FFound; // display names of one kind
  int FFoundType = -1;
};

class TfmBaseMetaSearch : public TfmBaseDBDependTool, public IThreadMessageReceiver {
  Q_OBJECT
public:
  explicit TfmBaseMetaSearch(QWidget *owner = nullptr);
  ~TfmBaseMetaSearch() override;

  TTreeList *tlResults() const { return FtlResults; }
  // The results box on the toolbar: the same tree in a drop-down.
  TBarTreeCombo *bccResults() const { return FbccResults; }
  // The node of the other results tree at the same place (same images,
  // levels and captions); null when it has none.
  TTreeListNode *CorrespondingNode(TTreeList *other, TTreeListNode *node) const;
  TBaseDDLFrame *frmDDL() const { return FfrmDDL; }
  QLabel *paScriptHeader() const { return FpaScriptHeader; }
  TStatusBar *sbStatus() const { return FsbStatus; }
  QProgressBar *pbProgress() const { return FpbProgress; }
  TNavBarGroup *ngExplorer() const { return FngExplorer; }
  QAction *aSearch() const { return FaSearch; }
  QAction *aNextMatch() const { return FaNextMatch; }
  TSearchMetadataThread *Thread() const { return FThread.get(); }
  bool ThreadTerminated() const { return FThreadTerminated; }
  bool ThreadStopped() const { return FThreadStopped; }
  bool SomethingFound() const { return FSomethingFound; }
  // The message panel of the status bar.
  QString StatusText() const;

  const TSearchInfo &SearchInfo() const { return FSearchInfo; }
  void SetSearchInfo(const TSearchInfo &info);
  // Searches the database unless it was searched last with the same
  // settings (and that search was not stopped).
  void SetManagerDatabase(TManagerDatabase *database) override;
  void StopThread(bool wait);

  QString ObjectName() const override;
  int ObjectType() const override { return 54; }
  bool Compile() override { return true; }
  void FormatCaption() override;
  QString WindowBarButtonCaption() const override;
  bool CanChangeDatabase() const override;

  // Shows an object node (or a match node, moving to the match).
  virtual void ShowResult(TTreeListNode *node);
  void aNextMatchExecute();
  void aSearchExecute();

  void ThreadMessage(int message, int code, qint64 value, const QString &text) override;
  void ThreadEnded(TSafeThread *thread) override;

protected:
  virtual TSearchMetadataThread *CreateThread() = 0;
  virtual bool ShowProgress() const { return false; }
  virtual TTreeListNode *AddResultNode(TTreeListNode *kindNode, const QString &caption);
  void closeEvent(QCloseEvent *event) override;
  void RefreshOptions() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void StartSearch();
  void ClearResults();
  void AddResult(const QString &name, int objectType);
  void AddMatchLines(TTreeListNode *objectNode);
  void SetBusy(bool busy);
  void ResultFocused(TTreeListNode *node);
  void ResultDblClick(TTreeListNode *node);
  // Adds a copy of a node of the results tree to the drop-down's tree.
  void MirrorNode(TTreeListNode *node);
  void DropDownChosen();
  void ShowResultsBox(bool visible);

  TTreeList *FtlResults;
  TBarTreeCombo *FbccResults;
  TBaseDDLFrame *FfrmDDL;
  QLabel *FpaScriptHeader;
  TStatusBar *FsbStatus;
  QProgressBar *FpbProgress;
  TNavBarGroup *FngExplorer;
  QAction *FaSearch;
  QAction *FaNextMatch;
  QTimer *FTimer;

  TSearchInfo FSearchInfo;
  TTreeListNode *FDatabaseNode = nullptr;
  QHash<int, TTreeListNode *> FKindNodes; // object type, its node below the database's
  TTreeListNode *FShownNode = nullptr;
  QString FExecPercent = QStringLiteral("0");
  bool FSameInfo = false;
  bool FSomethingFound = false;
  // Why the last search could not go on ("Error: ..."); empty when it could.
  QString FSearchError;
  // Focus follows from one results tree to the other, never back.
  bool FSyncingResults = false;
  std::unique_ptr<TSearchMetadataThread> FThread;
  bool FThreadStopped = false;
  bool FThreadTerminated = true;
  std::unique_ptr<IStringMatcher> FMatcher;
};

// Brings the search window forward (or opens one) with the shared search
// settings and searches their database.
void OpenMetadataSearch();
// With a text: searches it; without: the find dialog for a metadata search.
bool SearchInMetadata(const QString &text);
// Searches the object's name in its database; false without one.
bool SearchObjectInMetadata(TExplorerObject *object);
