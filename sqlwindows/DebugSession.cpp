/*
 * Runs a stored routine one statement at a time and keeps what the debugger window shows about it.
 * Reset parses the text, rolls back or opens the session and stops before the first statement;
 * each step then executes FCurSt and takes the statement it returns as the next one. Step Over,
 * Step Into and the Run loop all end in ExecuteCurrent unless a call is entered. Entering a call
 * moves the caller's parse, marks and position into a frame on FCalls, so the same members then
 * describe the callee. The end of the routine and a failure both close the session, and a new
 * Reset has to come before anything can execute again. The window is told through callbacks, and
 * each of them may be unset.
 */
#include "sqlwindows/DebugSession.h"

#include "dataaccess/components/ZTransact.h"
#include "editor/SQLUniMemo.h"
#include "platform/db/DB.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>

TZDebugSession::TZDebugSession()
    : FOwnBreakpoints(std::make_unique<TBreakpoints>()), FBreakpoints(FOwnBreakpoints.get()) {}

TZDebugSession::~TZDebugSession() = default;

void TZDebugSession::SetFuncText(const QString &Value) {
  // Unwinding puts the debugged routine's own text and parse back, so the comparison below is not
  // made with the text of a callee.
  UnwindCalls();
  // The same text keeps its parse and marks. Without a parse it goes through the clearing even
  // when the text is equal.
  if (Value == FFuncText && FParseCtx)
    return;
  FFuncText = Value;
  // The statements of the old parse go with it, and so do the marks that
  // point at them.
  FCurSt = nullptr;
  FLastExecutedSt = nullptr;
  FStatements.clear();
  FBreakpointRows.clear();
  FBreakpoints->Clear();
  FParseCtx.reset();
  FStepEnabled = false;
  FRunState = rsStop;
}

int TZDebugSession::LineOfPos(int Pos) const {
  return int(FFuncText.left(qMax(0, Pos)).count(QLatin1Char('\n')));
}

int TZDebugSession::ColOfPos(int Pos) const {
  Pos = qBound(0, Pos, int(FFuncText.size()));
  return Pos - int(FFuncText.lastIndexOf(QLatin1Char('\n'), Pos - 1)) - 1;
}

QString TZDebugSession::StatementText(const TZStatement *St) const {
  return St ? FFuncText.mid(St->src_pos(), St->src_len()) : QString();
}

// Null goes back to the session's own list. A list passed in is not owned here and has to outlive
// its use. The visited statements are dropped because the next Walk must put its marks into the
// new list.
void TZDebugSession::SetBreakpoints(TBreakpoints *Value) {
  TBreakpoints *list = Value ? Value : FOwnBreakpoints.get();
  if (list == FBreakpoints)
    return;
  FBreakpoints = list;
  FBreakpointRows.clear();
  FStatements.clear();
}

// Looks up by line, so the second statement of a line finds the mark that Walk made for the first.
TBreakpoint *TZDebugSession::BreakpointOf(const TZStatement *St) const {
  return St ? FBreakpoints->GetByLine(LineOfPos(St->src_pos())) : nullptr;
}

// A mark deleted since it was switched on has left a null QPointer in the list, which is skipped.
QList<TBreakpoint *> TZDebugSession::BreakpointRows() const {
  QList<TBreakpoint *> rows;
  for (const QPointer<TBreakpoint> &b : FBreakpointRows)
    if (b)
      rows << b.data();
  return rows;
}

// Enabling restarts the pass count and adds the mark once; a change to another style takes it off
// the list.
void TZDebugSession::BreakpointStyleChanged(TBreakpoint *Breakpoint) {
  const qsizetype i = FBreakpointRows.indexOf(Breakpoint);
  if (Breakpoint->Style() == bpsEnabled) {
    Breakpoint->Passes = 0;
    if (i < 0)
      FBreakpointRows << Breakpoint;
  } else if (i >= 0) {
    FBreakpointRows.removeAt(i);
  }
  Changed();
}

void TZDebugSession::Changed() {
  if (OnChanged)
    OnChanged();
}

void TZDebugSession::ShowPosition(const TZStatement *St) {
  if (St && OnShowPosition)
    OnShowPosition(St->src_pos());
}

void TZDebugSession::ShowEndPosition() {
  if (OnShowPosition)
    OnShowPosition(-1);
}

void TZDebugSession::ProcessEvents() {
  if (OnProcessEvents)
    OnProcessEvents();
  else
    QCoreApplication::processEvents();
}

bool TZDebugSession::RunToCursorEnabled(int Line) const {
  // A line without a mark is refused, as the loop compares with lines where statements start.
  return FStepEnabled && !FLooping && FCurSt && FBreakpoints->GetByLine(Line);
}

bool TZDebugSession::CommitEnabled() const {
  TZTransact *tr = const_cast<TZDebugSession *>(this)->GetTransaction();
  return tr && tr->Connected() && CanCommit();
}

// ---------------------------------------------------------------------------
// Reset

bool TZDebugSession::Reset() {
  // The debugged routine's parse has to be back in FParseCtx first: CreateParser fills that member
  // only when it is empty, and a callee's parse would be taken for the routine's.
  UnwindCalls();
  FInpRequested = false;
  if (TZTransact *tr = GetTransaction()) {
    try {
      if (tr->Connected()) {
        // A session that is still open is kept and only rolled back, so each run starts from
        // committed data.
        tr->Rollback();
      } else if (OnConnect && !OnConnect(tr)) {
        // The wait was given up: nothing to say, nothing can run.
        FMessages.clear();
        FCurSt = nullptr;
        FRunState = rsStop;
        FStepEnabled = false;
        Changed();
        return false;
      } else if (!OnConnect) {
        // Reached only without an OnConnect; one that returned true has already opened the
        // session.
        tr->Connect();
      }
    } catch (const Exception &e) {
      // Without a session nothing can run; the next Reset tries again.
      FMessages.clear();
      AddMessage(QStringLiteral("Error"), e.Message());
      FCurSt = nullptr;
      FRunState = rsError;
      FStepEnabled = false;
      if (OnError)
        OnError(e.Message());
      Changed();
      return false;
    }
  }
  FMessages.clear();
  FLastStatement.clear();
  for (int i = 0; i < FBreakpoints->Count(); ++i)
    FBreakpoints->GetItem(i)->Passes = 0;

  CreateParser();
  FLastExecutedSt = nullptr;
  if (!FParseCtx || !FParseCtx->Error().isEmpty()) {
    const QString error =
        FParseCtx ? FParseCtx->Error() : QStringLiteral("The routine could not be parsed");
    FCurSt = nullptr;
    FRunState = rsStop;
    FStepEnabled = false;
    if (OnParseError)
      OnParseError(error, FParseCtx ? FParseCtx->errpos() : 0, FParseCtx ? FParseCtx->errlen() : 0);
    Changed();
    return false;
  }
  TZStatement *root = FParseCtx->Statements();
  FCurSt = nullptr;
  // The root is not executed itself; the run starts at the statement after it. Without a root
  // FCurSt stays null, and a step then just shows the end position.
  if (root) {
    root->SetFirstExecute(true);
    FCurSt = root->NextStatement();
  }
  // Walk uses this list as its record of visited statements. Left filled by the last run, it would
  // end the walk at the root.
  FStatements.clear();
  Walk(root);
  ShowPosition(FCurSt);
  ClearVariables();
  RefreshWatches();
  FRunState = rsReady;
  FStepEnabled = true;
  const QString notice = RunNotice();
  if (!notice.isEmpty())
    AddMessage(QStringLiteral("Information"), notice);
  Changed();
  return true;
}

// Every statement once; each line gets at most one marker, for the first
// statement that starts on it. A statement met again is not walked again.
void TZDebugSession::Walk(TZStatement *St) {
  for (; St; St = St->Next()) {
    St->SetPasses(0);
    // What follows a statement met before was walked with it, so the whole rest of the chain is
    // left out. This also ends the walk where the graph loops back.
    if (FStatements.contains(St))
      return;
    FStatements << St;
    if (CanSetBreakpoint(St)) {
      const int line = LineOfPos(St->src_pos());
      // A mark already on the line is kept with its style, so breakpoints the user switched on
      // survive a Reset.
      if (!FBreakpoints->GetByLine(line)) {
        TBreakpoint *b = FBreakpoints->Add(line, bpsAvailable);
        b->SetLine(line);
        b->SetName(StatementText(St));
        b->ObjType = -1;
        b->CommonStatement = St;
      }
    }
    Walk(St->Child1());
    Walk(St->Child2());
    if (TStringList *handlers = St->Exceptions())
      for (int i = 0; i < handlers->Count(); ++i)
        Walk(static_cast<TZStatement *>(handlers->Objects(i)));
  }
}

// ---------------------------------------------------------------------------
// Steps

bool TZDebugSession::RequestInputValues(TParams &Params) {
  return !OnQueryParams || OnQueryParams(Params);
}

void TZDebugSession::StepOver() {
  if (FLooping)
    return;
  DoStep();
  Changed();
}

// FInpRequested becomes true only when values were given and assigned. After a refusal or an error
// it stays false, which is how RunLoop and StepInto know to stop.
bool TZDebugSession::EnsureInput() {
  if (FInpRequested)
    return true;
  try {
    std::unique_ptr<TParams> params = CreateInputParams();
    const bool given = RequestInputValues(*params);
    // A cancelled dialog sends nothing; the next step asks again.
    if (given)
      AssignInputParams(*params);
    FInpRequested = given;
  } catch (const Exception &e) {
    Fail(e.Message());
    return false;
  }
  return FInpRequested;
}

void TZDebugSession::DoStep() {
  if (!EnsureInput())
    return;
  if (FRunState == rsStop || FRunState == rsError || !FCurSt) {
    ShowEndPosition();
    return;
  }
  // Window events may be served while OnStatementWork waits, and a step asked for then must not
  // start a second statement. A paused run passes both tests and goes on from where it stopped.
  if (FRunState == rsRunning)
    return;
  FCurSt->SetPasses(FCurSt->Passes() + 1);
  ExecuteCurrent();
}

void TZDebugSession::ExecuteCurrent() {
  FRunState = rsRunning;
  // Disabled breakpoints count their passes too; marks that are merely available do not.
  if (TBreakpoint *b = BreakpointOf(FCurSt);
      b && (b->Style() == bpsEnabled || b->Style() == bpsDisabled))
    ++b->Passes;
  TZStatement *executing = FCurSt;
  FLastExecutedSt = FCurSt;
  try {
    TZStatement *next = nullptr;
    // The work may run on another thread, so it writes nothing but the local "next". FCurSt and
    // the lists change after the work has come back.
    const std::function<void()> work =
        StatementWork(executing, [&next, executing] { next = executing->Execute(); });
    if (OnStatementWork)
      OnStatementWork(work);
    else
      work();
    FCurSt = next;
    FLastStatement = StatementText(executing);
    RefreshVariables();
    RefreshWatches();
  } catch (const Exception &e) {
    FCurSt = nullptr;
    FLastExecutedSt = nullptr;
    // Shown before Fail, because Fail leaves the entered calls and the offset would then belong to
    // another text.
    ShowPosition(executing);
    Fail(e.Message());
    return;
  }
  // A called routine that ended returns to its caller.
  while (!FCurSt && !FCalls.empty()) {
    // Repeated because a call may be the last statement of its caller: when A calls B, B calls C
    // and nothing follows either call, the end of C leaves two frames and ends A as well.
    try {
      ReturnFromCall();
    } catch (const Exception &e) {
      Fail(e.Message());
      return;
    }
  }
  if (FCurSt) {
    FRunState = rsReady;
    // A loop does not move the caret at each statement; FinishRun shows where it stopped.
    if (FDebugKind != dkRun)
      ShowPosition(FCurSt);
    return;
  }
  EndOfRoutine();
}

// The last statement ran: the session is rolled back and goes, so that no
// transaction stays open behind a run that has ended.
void TZDebugSession::EndOfRoutine() {
  FRunState = rsStop;
  ShowEndPosition();
  EndSession();
  AddMessage(QStringLiteral("Information"),
             QStringLiteral("The routine has ended; what it changed since the last commit was rolled "
                            "back."));
}

void TZDebugSession::Fail(const QString &ServerText) {
  // named while the routine that failed is still the current one
  const QString Text = ShownError(ServerText);
  // A failure in a called routine ends the whole run; the debugged routine
  // shows the call it came from.
  const QString where = FCalls.empty() ? QString() : FFuncName;
  TZStatement *call = UnwindCalls();
  if (call)
    ShowPosition(call);
  // Leaving the calls has set FCurSt to the statement after the call, so it is cleared only after
  // that.
  FCurSt = nullptr;
  FLastExecutedSt = nullptr;
  FRunState = rsError;
  AddMessage(QStringLiteral("Error"), Text);
  if (call)
    AddMessage(QStringLiteral("Information"),
               QStringLiteral("The error happened in the called routine %1.").arg(where));
  if (OnError)
    OnError(Text);
  EndSession();
}

void TZDebugSession::EndSession() {
  FStepEnabled = false;
  const QString error = RollbackAndDisconnect();
  if (!error.isEmpty())
    AddMessage(QStringLiteral("Error"), error);
}

QString TZDebugSession::RollbackAndDisconnect() {
  TZTransact *tr = GetTransaction();
  // No open session is no error: after a Run, FinishRun asks for the end of a session that
  // EndOfRoutine or Fail has already closed.
  if (!tr || !tr->Connected())
    return QString();
  QString error;
  try {
    tr->Rollback();
  } catch (const Exception &e) {
    error = e.Message();
  }
  // Tried even after a failed rollback, so that the connection does not stay open. The first error
  // is the one returned.
  try {
    tr->Disconnect();
  } catch (const Exception &e) {
    if (error.isEmpty())
      error = e.Message();
  }
  return error;
}

bool TZDebugSession::StopsAt(const TZStatement *St) const {
  // Asks by statement, not by line: of two statements that start on one line, the loop stops at
  // the one Walk tied to the mark.
  const TBreakpoint *b = FBreakpoints->FindByCommonStatement(const_cast<TZStatement *>(St));
  return b && b->Style() == bpsEnabled;
}

void TZDebugSession::Run() {
  RunLoop([] { return false; });
}

void TZDebugSession::RunToCursor(int Line) {
  if (RunToCursorEnabled(Line))
    RunLoop([this, Line] { return LineOfPos(FCurSt->src_pos()) == Line; });
}

// Steps until the routine ends, fails or pauses, input is refused, the
// window closes, an enabled breakpoint or the caller's stop is reached.
// Pending window messages are served between the steps.
void TZDebugSession::RunLoop(const std::function<bool()> &StopsHere) {
  if (FLooping)
    return;
  FLooping = true;
  FStopLoop = false;
  FDebugKind = dkRun;
  Changed();
  for (;;) {
    // The step comes before the tests, so a run started on a breakpoint gets past it.
    DoStep();
    if (!FInpRequested)
      break;
    Changed();
    ProcessEvents();
    // The null test must stay ahead of StopsHere, which reads FCurSt for Run to Cursor. A pause
    // asked for during ProcessEvents shows here as a state other than ready or running.
    if (FStopLoop || (FRunState != rsReady && FRunState != rsRunning) || !FCurSt ||
        StopsAt(FCurSt) || StopsHere())
      break;
  }
  // Cleared before FinishRun, whose Changed lets the window read again which actions are enabled.
  FLooping = false;
  FDebugKind = dkStep;
  FinishRun();
}

void TZDebugSession::FinishRun() {
  if (FRunState == rsStop) {
    ShowEndPosition();
    EndSession();
  } else if (FRunState == rsError) {
    EndSession();
  } else {
    ShowPosition(FCurSt);
  }
  Changed();
}

void TZDebugSession::Pause() {
  if (FLooping)
    FRunState = rsPause;
}

void TZDebugSession::CommitRetaining() {
  if (!CommitEnabled())
    return;
  try {
    GetTransaction()->Commit();
  } catch (const Exception &e) {
    AddMessage(QStringLiteral("Error"), e.Message());
    if (OnError)
      OnError(e.Message());
  }
  Changed();
}

QString TZDebugSession::CloseSession() {
  // Matters only to a loop in progress, since RunLoop clears the flag when it starts.
  FStopLoop = true;
  UnwindCalls();
  return RollbackAndDisconnect();
}

// ---------------------------------------------------------------------------
// Calls stepped into

namespace {
// Deeper calls run whole: a routine that calls itself without end stops
// at the server's own limit, not in the debugger's stack.
constexpr int MaxCallDepth = 64;
} // namespace

// The frames hold the callers, outermost first, and FFuncName is the routine shown now: A stepped
// into B gives A, B.
QStringList TZDebugSession::CallStack() const {
  QStringList names;
  for (const auto &frame : FCalls)
    names << frame->FuncName;
  names << FFuncName;
  return names;
}

void TZDebugSession::StepInto() {
  if (FLooping)
    return;
  TDebugCall call;
  // The order spares work: input first, FindCall only for a statement that can run. A refused
  // input leaves FInpRequested false, so DoStep below does not open the dialog a second time.
  if (EnsureInput() && FCurSt && (FRunState == rsReady || FRunState == rsPause) &&
      int(FCalls.size()) < MaxCallDepth && FindCall(FCurSt, call))
    EnterCurrentCall(call);
  else if (FInpRequested)
    DoStep();
  Changed();
}

void TZDebugSession::EnterCurrentCall(const TDebugCall &Call) {
  TZStatement *st = FCurSt;
  std::unique_ptr<TZRoutineParser> callee;
  try {
    callee = EnterCall(st, Call);
  } catch (const Exception &e) {
    ShowPosition(st);
    Fail(e.Message());
    return;
  }
  if (callee && !callee->Error().isEmpty()) {
    AddMessage(QStringLiteral("Error"),
               QStringLiteral("Cannot step into %1: %2; the call runs whole.")
                   .arg(Call.Name, callee->Error()));
    callee.reset();
  }
  if (!callee) {
    // ExecuteCurrent does not count the statement's pass, so it is counted here as DoStep does.
    st->SetPasses(st->Passes() + 1);
    ExecuteCurrent();
    return;
  }
  st->SetPasses(st->Passes() + 1);
  if (TBreakpoint *b = BreakpointOf(st);
      b && (b->Style() == bpsEnabled || b->Style() == bpsDisabled))
    ++b->Passes;
  FLastStatement = StatementText(st);

  auto frame = std::make_unique<TCallFrame>();
  frame->FuncName = FFuncName;
  frame->FuncText = FFuncText;
  // Moved, not destroyed: the statement pointers kept in the frame point into this parse.
  frame->ParseCtx = std::move(FParseCtx);
  frame->Statements = FStatements;
  frame->Breakpoints = FBreakpoints;
  frame->BreakpointRows = FBreakpointRows;
  frame->CallSt = st;
  // The call is not executed on the way back; the caller goes on at the statement after it.
  frame->ReturnTo = st->NextStatement();
  frame->CalleeBreakpoints = std::make_unique<TBreakpoints>();
  frame->CalleeBreakpoints->SetBand(FBreakpoints->Band());
  // The frame itself lives on the heap, so this pointer stays good when FCalls grows.
  TBreakpoints *marks = frame->CalleeBreakpoints.get();
  FCalls.push_back(std::move(frame));

  FFuncName = Call.Name;
  FFuncText = Call.Text;
  FParseCtx = std::move(callee);
  FBreakpoints = marks;
  FBreakpointRows.clear();
  FStatements.clear();
  TZStatement *root = FParseCtx->Statements();
  Walk(root);
  FCurSt = nullptr;
  if (root) {
    root->SetFirstExecute(true);
    FCurSt = root->NextStatement();
  }
  // The callee's parameters show before its first statement runs.
  FLastExecutedSt = root;
  FRunState = rsReady;
  // The editor must have the callee's text before ShowPosition sends an offset into it.
  ShowRoutine();
  try {
    RefreshVariables();
    RefreshWatches();
    // A routine without statements is left at once.
    while (!FCurSt && !FCalls.empty())
      ReturnFromCall();
  } catch (const Exception &e) {
    Fail(e.Message());
    return;
  }
  // An empty callee has been left by now, so this may be a statement of the caller, or null when
  // nothing followed the call.
  if (FCurSt)
    ShowPosition(FCurSt);
  else
    EndOfRoutine();
}

void TZDebugSession::ReturnFromCall() {
  // Must come before PopCall, while FParseCtx is still the callee's and its output can be read. If
  // it raises, the frame is still there for Fail to unwind.
  LeaveCall(true);
  TZStatement *call = FCalls.back()->CallSt;
  PopCall();
  // PopCall cleared it; the call counts as the last statement executed when the caller's variables
  // are read again.
  FLastExecutedSt = call;
  ShowRoutine();
  RefreshVariables();
  RefreshWatches();
}

void TZDebugSession::PopCall() {
  std::unique_ptr<TCallFrame> frame = std::move(FCalls.back());
  FCalls.pop_back();
  FFuncName = frame->FuncName;
  FFuncText = frame->FuncText;
  FParseCtx = std::move(frame->ParseCtx);
  FStatements = frame->Statements;
  // The callee's marks belong to the frame, so FBreakpoints has to point elsewhere before the
  // frame is destroyed.
  FBreakpoints = frame->Breakpoints;
  FBreakpointRows = frame->BreakpointRows;
  FCurSt = frame->ReturnTo;
  FLastExecutedSt = nullptr;
  // The callee's parse and marks go with the frame.
}

TZStatement *TZDebugSession::UnwindCalls() {
  if (FCalls.empty())
    return nullptr;
  // The outermost frame's call lies in the debugged routine, whose parse is current again after
  // the loop, so the pointer can be returned.
  TZStatement *outer = FCalls.front()->CallSt;
  while (!FCalls.empty()) {
    // An error while giving up one call must not keep the outer ones from being left.
    try {
      LeaveCall(false);
    } catch (...) {
    }
    PopCall();
  }
  ShowRoutine();
  return outer;
}

void TZDebugSession::ShowRoutine() {
  if (OnRoutineShown)
    OnRoutineShown(FFuncText, FBreakpoints);
}

// ---------------------------------------------------------------------------
// Watches and messages

void TZDebugSession::AddWatch(const QString &Expression) {
  if (Expression.trimmed().isEmpty())
    return;
  FWatches << TDebugWatch{Expression, QString()};
  RefreshWatches();
  Changed();
}

void TZDebugSession::EditWatch(int Index, const QString &Expression) {
  if (Index < 0 || Index >= FWatches.size() || Expression.trimmed().isEmpty())
    return;
  FWatches[Index].Name = Expression;
  RefreshWatches();
  Changed();
}

void TZDebugSession::DeleteWatch(int Index) {
  if (Index < 0 || Index >= FWatches.size())
    return;
  FWatches.removeAt(Index);
  Changed();
}

void TZDebugSession::DeleteAllWatches() {
  FWatches.clear();
  Changed();
}

void TZDebugSession::AddMessage(const QString &Type, const QString &Text) {
  // Numbers start at 1 in each run, because Reset empties the list.
  FMessages << TDebugMessage{int(FMessages.size()) + 1, Type, Text};
}
