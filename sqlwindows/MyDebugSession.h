#pragma once

// The MySQL side of the routine debugger: stored functions, procedures,
// triggers and events taken from the metadata model, parsed by the routine
// interpreter, whose variables live in user variables of the debugger's own
// session. That session runs with auto-commit off, so that a reset, the end
// of the routine, a failure and closing the window undo what the stepped
// statements changed; Commit Retaining keeps it.

#include "metadata/MySQLMetaObjects.h"
#include "platform/db/DB.h"
#include "sqlwindows/DebugSession.h"
#include "sqlwindows/ParamHistory.h"
#include "sqllang/uMyParser.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class TMetaObject;
class TMetaDatabase;
class TMyDatabase;
class TMyParameters;
class TZMySqlQuery;
class TZMySqlTransact;

namespace uMyParser {
class TMyParserContext;
class TMyStatement;
class TMyVariable;
} // namespace uMyParser

class TMyZParser;

class TMyZStatement : public TZStatement {
public:
  TMyZStatement(TMyZParser *Parser, uMyParser::TMyStatement *St)
      : FParser(Parser), FctxStatement(St) {}

  bool FirstExecute() const override;
  void SetFirstExecute(bool Value) override;
  int Passes() const override;
  void SetPasses(int Value) override;
  TZStatement *NextStatement() override;
  int src_pos() const override;
  int src_len() const override;
  TZStatement *Child1() override { return FChild1; }
  TZStatement *Child2() override { return FChild2; }
  TStringList *Exceptions() override { return FExceptions.get(); }
  TZStatement *Execute() override;
  TZStatement *Next() override { return FNext; }

  uMyParser::TMyStatement *ctxStatement() const { return FctxStatement; }

private:
  friend class TMyZParser;
  TMyZParser *FParser;
  TMyZStatement *FChild1 = nullptr;
  TMyZStatement *FChild2 = nullptr;
  TMyZStatement *FNext = nullptr;
  std::unique_ptr<TStringList> FExceptions;
  uMyParser::TMyStatement *FctxStatement;
};

// The interpreter's parse, with one wrapper for every statement of it
// (handler bodies included, as the exceptions of their block).
class TMyZParser : public TZRoutineParser {
public:
  explicit TMyZParser(const QString &Text, const uMyParser::TMyRoutineDialect &Dialect = {},
                      const uMyParser::TMyTriggerValueType &TriggerValueType = {});
  ~TMyZParser() override;

  QString Error() const override;
  int errpos() const override;
  int errlen() const override;
  TZStatement *Statements() override { return FStatements; }

  uMyParser::TMyParserContext *Ctx() const { return FCtx.get(); }
  // The wrapper of an interpreter statement (made when there is none yet).
  TMyZStatement *Wrap(uMyParser::TMyStatement *St);

private:
  std::unique_ptr<uMyParser::TMyParserContext> FCtx;
  TMyZStatement *FStatements = nullptr;
  std::vector<std::unique_ptr<TMyZStatement>> FSttmList;
  QHash<uMyParser::TMyStatement *, TMyZStatement *> FWrappers;
};

// One input value beside its dataset parameter (whose name is this one's
// with every "." replaced by "_").
struct TDebugParam {
  QString Name;
  QString OriginalName; // as the routine writes it ("NEW.price")
  TMyFieldType MyDataType = myftUnknown;
  QString TypeText; // the column's or parameter's type as declared
};

class TMyDebugSession : public TZDebugSession {
public:
  TMyDebugSession();
  ~TMyDebugSession() override;

  TMyDatabase *Database() const;
  // Binds the session and the evaluation dataset to the database's connection.
  void SetDatabase(TMyDatabase *Value);
  // Takes the routine: its kind, definition text and name.
  void SetObject(TMetaObject *Object);
  TMyParamObjType DebugObjType() const { return FDebugObjType; }
  // The routine found again by name and kind in the database (names
  // refreshed when needed); none for an unknown one.
  TMetaObject *FindObject() const;
  // "Procedure Debug - [name] - [alias]" and the others.
  QString Caption() const;
  static QString KindCaption(TMyParamObjType Kind);
  // The kind of routine an object is for the debugger.
  static TMyParamObjType KindOf(const TMetaObject *Object);

  TZMySqlTransact *Transact() const { return FTransact.get(); }
  TZMySqlQuery *DebugQuery() const { return FDebugQuery.get(); }
  uMyParser::TMyParserContext *Context() const;
  const QList<TDebugParam> &DebugParams() const { return FDebugParams; }

  // The watch expression with every routine variable visible there
  // replaced by its session variable (a DECIMAL read as its declared type,
  // so the watch computes with the routine's scale): whole names only,
  // outside strings, quoted names and comments; the rest stays as written.
  static QString PrepareWatch(const QString &Expression,
                              const QList<uMyParser::TMyVariable *> &Vars);

  QString GetVariableHint(const QString &Token) override;

  // The routine parameter dialog (ShowRoutineParamsDialog in the window).
  std::function<bool(const TMyParameters &Params, TParams &Values, TMetaDatabase *DB,
                     TMyParamObjType ObjType, const QString &ObjName)>
      OnRoutineParams;

protected:
  bool RequestInputValues(TParams &Params) override;
  void RefreshVariables() override;
  void RefreshWatches() override;
  std::unique_ptr<TParams> CreateInputParams() override;
  void AssignInputParams(TParams &Params) override;
  TZTransact *GetTransaction() override;
  void CreateParser() override;
  bool CanSetBreakpoint(TZStatement *St) override;
  QString RunNotice() const override;
  QString ShownError(const QString &Text) const override;
  bool FindCall(TZStatement *St, TDebugCall &Call) override;
  std::unique_ptr<TZRoutineParser> EnterCall(TZStatement *St, const TDebugCall &Call) override;
  void LeaveCall(bool Ended) override;
  std::function<void()> StatementWork(TZStatement *St, std::function<void()> Execute) override;

private:
  QList<uMyParser::TMyVariable *> VisibleVars() const;
  // What the database's server understands of the interpreter's requests.
  uMyParser::TMyRoutineDialect Dialect() const;
  // The parameters of the routine's text being stepped (a procedure's or
  // function's), as the routine had them when its text was taken; none for
  // another kind.
  const TMyParameters *RoutineParams() const;
  // The column of the trigger's table that a NEW. or OLD. value names.
  class TMyField *TriggerColumn(const QString &VarName) const;
  class TMyField *TriggerColumn(const QString &Table, const QString &VarName) const;
  // A procedure that a CALL statement names, as it is being stepped now:
  // its name and how many of its runs are under way (the debugged one and
  // those stepped into); 0 for any other statement.
  int SteppedRuns(TZStatement *St, QString &Name) const;
  // The server's limit of a procedure's nested runs, read on the session.
  int RecursionLimit();
  // Gives the parse's CALLs the refusal of a call past that limit.
  void HookCalls(uMyParser::TMyParserContext *Ctx);
  QString EvaluateWatch(const QString &Expression, const QList<uMyParser::TMyVariable *> &Vars);

  // A procedure stepped into: where its OUT and INOUT values go back to
  // ("SET @arg = @parameter"), and the kind of the routine that called it.
  struct TCallInfo {
    QStringList Returns;
    TMyParamObjType CallerKind = mpotUnknown;
  };
  QList<TCallInfo> FCallInfos;
  // What the CALL that runs now sends instead: the server's refusal of a
  // nested run past the limit (a SIGNAL of it); empty for the call itself.
  QString FRefusedCall;
  QPointer<TMyDatabase> FDatabase;
  std::unique_ptr<TZMySqlTransact> FTransact;
  std::unique_ptr<TZMySqlQuery> FDebugQuery;
  TMyParamObjType FDebugObjType = mpotUnknown;
  // Taken with the text: a routine dropped or made anew meanwhile still
  // asks for the values its stepped text reads.
  std::unique_ptr<TMyParameters> FRoutineParams;
  QList<TDebugParam> FDebugParams;
};
