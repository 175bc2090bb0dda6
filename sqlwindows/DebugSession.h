#pragma once

// The routine debugger without its window: the parsed routine as a graph of
// executable statements, one breakpoint marker per line that a statement
// starts on, stepping, Run, Run to Cursor and Pause, the variables, watches
// and messages the pages show, and the session that every step runs on
// (rolled back at every reset, at the step after the end of the routine,
// after a failure and when the window closes). The server side (which session, how input
// values are asked for and assigned, how variables and watches are read)
// is left to a subclass; the window only shows what this class holds and
// forwards the user's actions.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TBreakpoint;
class TBreakpoints;
class TParams;
class TStringList;
class TZTransact;

enum TRunState { rsReady, rsRunning, rsStop, rsPause, rsError };
enum TDebugKind { dkStep, dkRun };

// One executable statement of the debugged routine. A QObject only so that
// a breakpoint can point at it.
class TZStatement : public QObject {
public:
  virtual bool FirstExecute() const = 0;
  virtual void SetFirstExecute(bool Value) = 0;
  virtual int Passes() const = 0;
  virtual void SetPasses(int Value) = 0;
  // The statement that follows in execution order, none at the end.
  virtual TZStatement *NextStatement() = 0;
  // Start (character offset) and length in the routine text.
  virtual int src_pos() const = 0;
  virtual int src_len() const = 0;
  // The first statements of the two branches.
  virtual TZStatement *Child1() = 0;
  virtual TZStatement *Child2() = 0;
  // The handlers attached to it: the objects are their first statements.
  virtual TStringList *Exceptions() = 0;
  // Runs it on the server; the statement to run next, none at the end.
  // Raises the server's error.
  virtual TZStatement *Execute() = 0;
  // The following statement of the same level.
  virtual TZStatement *Next() = 0;
};

// The parse of the routine text (the name TZParser is the filter parser's).
class TZRoutineParser {
public:
  virtual ~TZRoutineParser() = default;
  virtual QString Error() const = 0; // empty when the text parsed
  virtual int errpos() const = 0;
  virtual int errlen() const = 0;
  virtual TZStatement *Statements() = 0; // the root, none for an empty body
};

struct TDebugMessage {
  int Number = 0;
  QString Type; // "Error", "Information"
  QString Text;
};

struct TDebugWatch {
  QString Name;  // the expression as the user wrote it
  QString Value; // empty until a statement ran
};

// A row of the Parameters and Variables page.
struct TDebugVariable {
  QString Name;
  QString Value; // as shown ("Null", "< Cursor >" for a closed cursor)
  QString Kind;
  QString Type;
  bool Changed = false;
  bool IsParam = false; // the parameter image, else the local variable's
  QVariant Raw;         // the value itself (null when null)
};

class TZDebugSession {
public:
  TZDebugSession();
  virtual ~TZDebugSession();
  TZDebugSession(const TZDebugSession &) = delete;
  TZDebugSession &operator=(const TZDebugSession &) = delete;

  // --- the routine
  const QString &FuncName() const { return FFuncName; }
  void SetFuncName(const QString &Value) { FFuncName = Value.trimmed(); }
  const QString &FuncText() const { return FFuncText; }
  // A new text drops the parse and the markers of the old one.
  void SetFuncText(const QString &Value);
  TZRoutineParser *ParseCtx() const { return FParseCtx.get(); }
  // The line (from 0) of a character offset of the routine text, and its column.
  int LineOfPos(int Pos) const;
  int ColOfPos(int Pos) const;
  QString StatementText(const TZStatement *St) const;

  // The breakpoint marks: the editor's list when the window gives it one.
  TBreakpoints *Breakpoints() const { return FBreakpoints; }
  void SetBreakpoints(TBreakpoints *Value);
  // The breakpoint of a statement's line.
  TBreakpoint *BreakpointOf(const TZStatement *St) const;

  // --- the debugging run
  // Parses (once), rolls the session back or connects it, puts the markers
  // and goes to the first statement; false when the routine does not parse.
  bool Reset();
  void StepOver();
  // Enters the routine that the current statement calls, when it is one
  // the debugger can step through; otherwise as Step Over. The callee's
  // statements step with its own variables; when it ends its output goes
  // back to the caller, which goes on after the call.
  void StepInto();
  void Run();
  // Steps until a statement that starts on the line (from 0).
  void RunToCursor(int Line);
  void Pause();
  // Commits what the run changed so far and goes on in a new transaction.
  void CommitRetaining();
  // The window closes: a loop ends after its step; a connected session is
  // rolled back (the error text, empty when none) and disconnected.
  QString CloseSession();
  // A close asked for while a loop runs: the loop ends after its step.
  void StopLoop() { FStopLoop = true; }

  TRunState RunState() const { return FRunState; }
  TDebugKind DebugKind() const { return FDebugKind; }
  bool Looping() const { return FLooping; }
  bool InpRequested() const { return FInpRequested; }
  TZStatement *CurSt() const { return FCurSt; }
  TZStatement *LastExecutedSt() const { return FLastExecutedSt; }
  const QList<TZStatement *> &Statements() const { return FStatements; }

  // What the actions may do now.
  bool StepOverEnabled() const { return FStepEnabled && !FLooping; }
  bool StepIntoEnabled() const { return StepOverEnabled(); }
  bool RunEnabled() const { return FStepEnabled && !FLooping; }
  bool RunToCursorEnabled(int Line) const;
  bool PauseEnabled() const { return FLooping; }
  bool CommitEnabled() const;
  bool WatchActionsEnabled() const { return FRunState != rsStop; }
  // The routines stepped into and not left yet, the debugged one first;
  // only that one while no call was entered.
  QStringList CallStack() const;
  int CallDepth() const { return int(FCalls.size()); }

  // --- what the pages show
  const QList<TDebugVariable> &Variables() const { return FVariables; }
  const QList<TDebugWatch> &Watches() const { return FWatches; }
  const QList<TDebugMessage> &Messages() const { return FMessages; }
  const QString &LastStatement() const { return FLastStatement; }
  // The enabled breakpoints, in the order they were switched on.
  QList<TBreakpoint *> BreakpointRows() const;
  // The editor reports a breakpoint whose style changed.
  void BreakpointStyleChanged(TBreakpoint *Breakpoint);

  void AddWatch(const QString &Expression);
  void EditWatch(int Index, const QString &Expression);
  void DeleteWatch(int Index);
  void DeleteAllWatches();
  void AddMessage(const QString &Type, const QString &Text);

  // The hint over a token of the editor; empty for none.
  virtual QString GetVariableHint(const QString &Token) = 0;

  // --- what the window does for it
  // Moves the caret to a character offset and marks its line; -1 asks for
  // the end position (column 0 of the last line).
  std::function<void(int Pos)> OnShowPosition;
  // A parse error: the message box and the selection of the erroneous text.
  std::function<void(const QString &Text, int Pos, int Len)> OnParseError;
  // A failed statement: the program's error box.
  std::function<void(const QString &Text)> OnError;
  // Something the window shows changed (lists, states, markers).
  std::function<void()> OnChanged;
  // Serves pending window messages between the steps of a loop
  // (QCoreApplication::processEvents when unset).
  std::function<void()> OnProcessEvents;
  // Another routine is shown (a call entered or left): its text, and the
  // breakpoint marks of its statements for the editor to draw and toggle.
  std::function<void(const QString &Text, TBreakpoints *Breakpoints)> OnRoutineShown;
  // The base's input dialog: the query parameter dialog.
  std::function<bool(TParams &Params)> OnQueryParams;
  // Opens the session (its Connect when unset); false when the user gave
  // up the wait for the server. A failure is raised.
  std::function<bool(TZTransact *Transaction)> OnConnect;
  // Runs the request of a step (Work) and comes back when it is over: the
  // window waits for the server off its thread and lets the user stop the
  // statement (Work is run here when unset). Raises what Work raised.
  std::function<void(const std::function<void()> &Work)> OnStatementWork;

protected:
  // The server side, in the order of the window's slots.
  virtual bool RequestInputValues(TParams &Params);
  virtual void ClearVariables() { FVariables.clear(); }
  virtual void RefreshVariables() = 0;
  virtual void RefreshWatches() = 0;
  virtual std::unique_ptr<TParams> CreateInputParams() = 0;
  virtual void AssignInputParams(TParams &Params) = 0;
  virtual TZTransact *GetTransaction() = 0;
  // Sets FParseCtx when it is still empty.
  virtual void CreateParser() = 0;
  virtual bool CanSetBreakpoint(TZStatement *) { return true; }
  virtual bool CanCommit() const { return true; }
  // Said once per run, on the Messages page, after a reset.
  virtual QString RunNotice() const { return QString(); }
  // A failure's text as the user is shown it: the server's error may name
  // what the session holds for the routine by the session's own names.
  virtual QString ShownError(const QString &Text) const { return Text; }

  // A routine that a statement calls and Step Into may enter.
  struct TDebugCall {
    QString Name;
    QString Text; // its definition
  };
  virtual bool FindCall(TZStatement *St, TDebugCall &Call) {
    Q_UNUSED(St);
    Q_UNUSED(Call);
    return false;
  }
  // Parses the callee and gives its parameters the call's arguments; none
  // when it cannot be entered (the call then runs whole). Raises the
  // server's error. The caller's parse is still FParseCtx.
  virtual std::unique_ptr<TZRoutineParser> EnterCall(TZStatement *St, const TDebugCall &Call) {
    Q_UNUSED(St);
    Q_UNUSED(Call);
    return nullptr;
  }
  // The callee (still FParseCtx) is left: when it Ended, its output goes to
  // the caller's arguments (raising the server's error); when it is given
  // up (reset, failure, close), nothing is sent.
  virtual void LeaveCall(bool Ended) { Q_UNUSED(Ended); }
  // The work that runs a statement (Execute by default), made here on the
  // window's thread; it may run on another thread, where it touches no
  // more than the session. A subclass may set the session up around
  // Execute for the statement.
  virtual std::function<void()> StatementWork(TZStatement *St, std::function<void()> Execute) {
    Q_UNUSED(St);
    return Execute;
  }

  std::unique_ptr<TZRoutineParser> FParseCtx;
  QList<TDebugVariable> FVariables;
  QList<TDebugWatch> FWatches;

private:
  void Changed();
  void ShowPosition(const TZStatement *St);
  void ShowEndPosition();
  void Walk(TZStatement *St);
  // One step: the input values first, then the current statement.
  void DoStep();
  // Asks for the input values before the first step; false while none were given.
  bool EnsureInput();
  void ExecuteCurrent();
  void EnterCurrentCall(const TDebugCall &Call);
  // The callee ended: back to the statement after its call.
  void ReturnFromCall();
  // Every entered call is given up; the debugged routine is shown again.
  // The outermost call, none when no call was entered.
  TZStatement *UnwindCalls();
  void PopCall();
  void ShowRoutine();
  void Fail(const QString &Text);
  // Rolls a connected session back and disconnects it; a failure becomes
  // a message.
  void EndSession();
  // The step after the end: the run's session goes, with a message.
  void EndOfRoutine();
  // The error text of the rollback or disconnect, empty when none.
  QString RollbackAndDisconnect();
  void RunLoop(const std::function<bool()> &StopsHere);
  void FinishRun();
  bool StopsAt(const TZStatement *St) const;
  void ProcessEvents();

  QString FFuncName;
  QString FFuncText;
  TZStatement *FCurSt = nullptr;
  TZStatement *FLastExecutedSt = nullptr;
  QList<TZStatement *> FStatements;
  TRunState FRunState = rsStop;
  TDebugKind FDebugKind = dkStep;
  bool FInpRequested = false;
  bool FStepEnabled = false;
  bool FLooping = false;
  bool FStopLoop = false;
  QList<TDebugMessage> FMessages;
  QString FLastStatement;
  std::unique_ptr<TBreakpoints> FOwnBreakpoints;
  TBreakpoints *FBreakpoints;
  QList<QPointer<TBreakpoint>> FBreakpointRows;

  // A routine that called another one, as it was when the call was entered.
  struct TCallFrame {
    QString FuncName, FuncText;
    std::unique_ptr<TZRoutineParser> ParseCtx;
    QList<TZStatement *> Statements;
    TBreakpoints *Breakpoints = nullptr;
    QList<QPointer<TBreakpoint>> BreakpointRows;
    TZStatement *CallSt = nullptr;   // the call
    TZStatement *ReturnTo = nullptr; // what follows it
    std::unique_ptr<TBreakpoints> CalleeBreakpoints;
  };
  std::vector<std::unique_ptr<TCallFrame>> FCalls;
};
