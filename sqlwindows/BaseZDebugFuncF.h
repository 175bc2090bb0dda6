#pragma once

// The routine debugger window: the routine in a read-only SQL editor in
// debug mode (breakpoint markers, the current line), and below it the pages
// Parameters and Variables, Results, Watch, Last Statement, Breakpoints and
// Messages. What it steps and shows is its session's (TZDebugSession); the
// server-specific subclass supplies that session.

#include "frames/BaseDBDependF.h"
#include "sqlwindows/DebugSession.h"

#include <QSet>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class TBreakpoints;
class TEditFrame;
class TPageControl;
class TSQLUniMemo;
class TSplitter;
class TStatusBar;
class TTabSheet;
class TTreeList;

class TfmBaseZDebugFunc : public TfmBaseDBDepend {
  Q_OBJECT
public:
  explicit TfmBaseZDebugFunc(QWidget *owner = nullptr);
  ~TfmBaseZDebugFunc() override;

  TZDebugSession *Session() const { return FSession; }
  TEditFrame *frEdit() const { return FfrEdit; }
  TSQLUniMemo *Memo() const;
  TPageControl *pcPages() const { return FpcPages; }
  TTabSheet *tsVariables() const { return FtsVariables; }
  TTabSheet *tsResults() const { return FtsResults; }
  TTabSheet *tsWatch() const { return FtsWatch; }
  TTabSheet *tsLastStatement() const { return FtsLastStatement; }
  TTabSheet *tsBreakpoints() const { return FtsBreakpoints; }
  TTabSheet *tsMessages() const { return FtsMessages; }
  TTreeList *tlVariables() const { return FtlVariables; }
  TTreeList *tlResults() const { return FtlResults; }
  TTreeList *tlWatch() const { return FtlWatch; }
  TTreeList *tlBreakpoints() const { return FtlBreakpoints; }
  TTreeList *tlMessages() const { return FtlMessages; }
  TSQLUniMemo *smmLastStatement() const { return FsmmLastStatement; }
  QPlainTextEdit *mmMessage() const { return FmmMessage; }
  TSplitter *spPages() const { return FspPages; }
  TSplitter *spMessages() const { return FspMessages; }
  TStatusBar *Status() const { return FStatus; }
  QLabel *lbCallStack() const { return FlbCallStack; }

  QAction *aStepOver() const { return FaStepOver; }
  QAction *aTraceInto() const { return FaTraceInto; }
  QAction *aRun() const { return FaRun; }
  QAction *aRunToCursor() const { return FaRunToCursor; }
  QAction *aToggleBreakpoint() const { return FaToggleBreakpoint; }
  QAction *aReset() const { return FaReset; }
  QAction *aPause() const { return FaPause; }
  QAction *aCloseDebugger() const { return FaCloseDebugger; }
  QAction *aCommit() const { return FaCommit; }
  QAction *aParameters() const { return FaParameters; }
  QAction *aAddWatchFromEdit() const { return FaAddWatchFromEdit; }
  QAction *aAddWatch() const { return FaAddWatch; }
  QAction *aEditWatch() const { return FaEditWatch; }
  QAction *aDeleteWatch() const { return FaDeleteWatch; }
  QAction *aDeleteAllWatches() const { return FaDeleteAllWatches; }

  QString FuncName() const { return FSession ? FSession->FuncName() : QString(); }
  // A different name while one is set asks first; false when refused.
  bool SetFuncName(const QString &Value);
  // The question before another routine replaces the one being debugged;
  // true when there is none or the user agrees.
  bool ConfirmFuncName(const QString &Value);
  // Resets when a routine and a database are set; false on a parse error.
  bool Reset();

  int ObjectType() const override { return 47; }
  bool Compile() override { return true; }
  void Print() override {}
  void ShowSQLHelp() override {}
  void SetManagerDatabase(TManagerDatabase *database) override;
  void SetObjectName(const QString &name) override;
  void FormatCaption() override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  QString GetBarsKey() const override;

  // The registry key of a splitter's state (tag 1 the pages, 2 the
  // message text).
  QString SplitterKey(int Tag) const;
  void SaveSplitter(int Tag);
  void LoadSplitter(int Tag);

  // Fills the pages from the session.
  void RefreshPages();
  // The watch actions as the window runs them (the input box asks).
  void AddWatch(const QString &Text);
  void EditWatch();
  void DeleteWatch();
  // The hint over the editor's text at a point of its viewport: the value
  // of the variable named there, empty for none.
  QString HintAt(const QPoint &Pos) const;
  // The word at the caret, or the selected text.
  QString WatchTextAtCursor() const;

protected:
  // The subclass gives its session right after construction.
  void SetSession(TZDebugSession *Session);
  // Shows the session's routine text and names the window after it.
  void FuncNameTaken();
  void FormShow() override;
  void ObjectActionsUpdate() override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void RunLoop(const std::function<void()> &Loop);
  void QuietMarkers();
  void ShowPosition(int Pos);
  void ShowCallStack();
  void BuildActions();
  void BuildPages();
  void UpdateActions();
  void RefreshVariablesList();
  void RefreshWatchList();
  void RefreshBreakpointList();
  void RefreshMessageList();
  // Widens the value column of a list (1) to its longest value, up to half
  // the window; a width the user dragged is kept.
  void FitValueColumn(TTreeList *List);
  // The whole text of a value cut by its column, at a point of the list's
  // viewport; empty when the value shows whole.
  QString CutValueAt(TTreeList *List, const QPoint &Pos) const;

  TZDebugSession *FSession = nullptr;
  std::unique_ptr<TBreakpoints> FBreakpoints;
  bool FCloseAfterRun = false;
  bool FPagesVisible = true;
  bool FMessagesVisible = true;
  int FPagesHeightBeforeClose = 200;
  int FMessagesHeightBeforeClose = 60;
  bool FSplitterMoves = true;
  // The value columns the user sized, and the header the mouse is down on.
  QSet<const TTreeList *> FUserSizedValues;
  const QObject *FDraggingHeader = nullptr;

  TEditFrame *FfrEdit;
  QLabel *FlbCallStack = nullptr;
  TStatusBar *FStatus;
  TSplitter *FspPages;
  TPageControl *FpcPages;
  TTabSheet *FtsVariables, *FtsResults, *FtsWatch, *FtsLastStatement, *FtsBreakpoints, *FtsMessages;
  TTreeList *FtlVariables, *FtlResults, *FtlWatch, *FtlBreakpoints, *FtlMessages;
  TSQLUniMemo *FsmmLastStatement;
  TSplitter *FspMessages;
  QPlainTextEdit *FmmMessage;

  QAction *FaStepOver, *FaTraceInto, *FaRun, *FaRunToCursor, *FaToggleBreakpoint, *FaReset,
      *FaPause, *FaCloseDebugger, *FaCommit, *FaParameters, *FaAddWatchFromEdit, *FaAddWatch,
      *FaEditWatch, *FaDeleteWatch, *FaDeleteAllWatches;
};
