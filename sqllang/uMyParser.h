#pragma once

#include "platform/rtl/Classes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TZTransact;
class TDirMySqlQuery;

// The routine interpreter of the debugger: a stored procedure, function,
// trigger or event body becomes a graph of statements that run one at a
// time on one server session. The routine's parameters, local variables,
// cursors, a trigger's NEW and OLD values and a function's result live in
// user variables of that session ("@vantixdbg_" and a number), and every
// statement is sent with its variable references replaced by those; every
// step is one request to the server.
namespace uMyParser {

class TMyParserContext;
class TMyStatement;

// A condition the routine raised: an error, or a warning or note a request
// left in the session.
struct TMyCondition {
  QString SqlState;
  int Code = 0;
  bool Note = false;
  QString Message;      // the text alone, without "ERROR", number and state
  bool Warning = false; // a warning a request left, not an error
};

enum class TMyStmt {
  STMT_BLOCK,
  STMT_STATEMENT,
  STMT_IF,
  STMT_RETURN,
  STMT_LEAVE,
  STMT_ITERATE,
  STMT_OPEN,
  STMT_FETCH,
  STMT_CLOSE,
  STMT_LOOP,
  STMT_WHILE,
  STMT_REPEAT
};
using enum TMyStmt;

// What the server of the debugging session understands beyond plain SET and
// CAST.
struct TMyRoutineDialect {
  // BEGIN NOT ATOMIC ... END outside a routine: a value is converted by a
  // local variable of the declared type, exactly as the routine converts it
  // (range, length, character set, precision, strict mode errors).
  bool CompoundStatements = false;
  // CAST(... AS FLOAT).
  bool FloatCasts = false;
  // JSON_TABLE, whose columns take any numeric type with its precision.
  bool JsonTables = false;
};
// The dialect of a MariaDB or MySQL server of a version (101106 for 10.11.6).
TMyRoutineDialect RoutineDialectOf(bool MariaDB, int Version);

// The type of the column a trigger's NEW or OLD value names (the trigger's
// table and the value's name as written, "NEW.price"); empty when unknown.
using TMyTriggerValueType = std::function<QString(const QString &Table, const QString &Value)>;

// What a variable of the routine is.
enum class TMyVarKind { mvkParam, mvkLocal, mvkCursor, mvkTriggerValue, mvkReturnValue };

// One variable of the routine, kept in the session variable @GlobalName.
// Value and Changed are what the last RefreshVars read.
class TMyVariable : public QObject {
public:
  TMyVariable(TMyParserContext *AContext, const QString &AName, const QString &ATypeStr,
              TMyVarKind AKind);
  ~TMyVariable() override;

  const QString &Name() const { return FName; }
  const QString &GlobalName() const { return FGlobalName; }
  const QString &typeStr() const { return FTypeStr; }
  // A trigger's NEW and OLD values take the type of the column they name,
  // which the caller knows from the table.
  void SetTypeStr(const QString &Value) { FTypeStr = Value; }
  TMyVarKind Kind() const { return FKind; }
  // IN, OUT or INOUT for a parameter, empty otherwise.
  const QString &Direction() const { return FDirection; }
  void SetDirection(const QString &Value) { FDirection = Value; }
  const QVariant &Value() const { return FValue; }
  bool Changed() const { return FChanged; }
  void SetChanged(bool Value) { FChanged = Value; }

  // Stores the value and assigns it to the session variable, converted to
  // the declared type (see TypedValue). Text goes as a
  // literal that reads the same under every sql_mode (a hexadecimal string
  // when it holds backslashes or control characters), bytes as a
  // hexadecimal literal, numbers, dates and times as SQL literals of their
  // kind, a null value as NULL.
  void SetValue(const QVariant &Value);
  // The literal SetValue sends for a value.
  static QString ValueToSqlLiteral(const QVariant &Value);
  // The expression converted to the declared type (CAST), so that the
  // session variable holds the kind of value the routine's variable would;
  // unchanged for text types, cursors and undeclared types.
  QString TypedValue(const QString &Expr) const;
  // The session variable as an operand of an expression. A session variable
  // holds a string, an integer, a decimal or a double only: the server reads
  // a DECIMAL one with 38 decimals, a date or time one as text and a FLOAT
  // one with a double's digits, so these are read back as their declared
  // type and compute and show as the routine's variable does (a FLOAT(M,D)
  // through a table column of its type, where the server has JSON_TABLE);
  // any other is "@" and the session name.
  QString Reference() const;

  // The cursor's query (for a cursor) and its open result.
  const QString &CursorQuery() const { return FCursorQuery; }
  bool CursorOpen() const { return FCursor != nullptr; }

private:
  friend class TMyParserContext;
  friend class TMyStatement;
  friend class TMyRoutineParser;
  void StoreRead(const QVariant &Value);
  // The name of the local variable that converts a value for this one in a
  // compound statement; empty when no declared type converts it.
  QString ConvertingName() const;
  // An ENUM or SET value is its text where a text is wanted and its index or
  // bits where a number is, which no session variable can be; a FLOAT(M,D)
  // shows with D decimals where some of the server's conversions use them
  // and others do not; a FLOAT becomes a text of its own digits; a BIT is
  // its bytes where a text is wanted; a ZEROFILL number is a text of its
  // zeros. Where the
  // dialect has compound statements, these are
  // read from locals of their type; their Reference is a text of its own
  // that a request replaces by the local.
  bool ReadsThroughLocal() const;
  bool IsEnumOrSet() const;
  bool IsBit() const;
  // A FLOAT, DOUBLE or REAL or a ZEROFILL number is shown as the server
  // sends it (with its D decimals, its own digits, its exponent or its
  // zeros), which the number read from that text loses.
  bool ShowsAsSent() const;

  TMyParserContext *FContext;
  QString FName;
  QString FGlobalName;
  QString FTypeStr;
  TMyVarKind FKind;
  QString FDirection;
  QVariant FValue;
  bool FChanged = false;
  QString FCursorQuery; // with variables replaced
  // A cursor's parameters (DECLARE c CURSOR (p INT) FOR ...): variables of
  // their own that its query reads, which OPEN sets from its arguments.
  QList<TMyVariable *> FCursorParams;
  std::unique_ptr<TDirMySqlQuery> FCursor;
  bool FCursorFetched = false; // the first row of FCursor was read
};

// A condition handler of a block.
struct TMyHandler {
  enum TKind { hkContinue, hkExit };
  TKind Kind = hkContinue;
  // Condition values: "SQLEXCEPTION", "SQLWARNING", "NOT FOUND",
  // "SQLSTATE " and the five characters, or an error number.
  QStringList Conditions;
  TMyStatement *Body = nullptr; // owned by the context; its Parent is null
};

// One node of the routine graph. Blocks, loops and the branches of IF hold
// their first statements in Stmt1 (and the ELSE branch of IF in Stmt2);
// statements of one level are chained by Next.
class TMyStatement {
public:
  TMyStatement(TMyParserContext *AContext, TMyStmt AId);
  ~TMyStatement();

  TMyStmt id;
  TMyStatement *Stmt1 = nullptr;
  TMyStatement *Stmt2 = nullptr;
  TMyStatement *Next = nullptr;
  TMyStatement *Parent = nullptr;
  // The statement's place in the routine text (0-based character offset).
  int SourceStart = 0;
  int SourceLength = 0;
  TStringList exceptions; // the debugger's handler list; this interpreter keeps it empty
  bool firstExecute = false;
  int Passes = 0;
  QList<TMyVariable *> variables; // declared here (a block's locals, the root's parameters)

  // Runs this statement's request on the context's CommonQuery and returns
  // the statement to run next, none when the routine has ended. Server
  // errors are raised unless a handler of an enclosing block takes them.
  TMyStatement *Execute();
  // The statement that follows in execution order without running this one.
  TMyStatement *NextStatement();
  // Adds the names of the variables visible here, inner ones first, each once.
  void GetVisibleVars(TStrings *List) const;
  QList<TMyVariable *> VisibleVars() const;

  // What the statement sends or tests, with variables replaced (a plain
  // statement's text, a condition, RETURN's expression).
  const QString &SqlText() const { return FSql; }
  const QString &Label() const { return FLabel; }
  TMyVariable *Cursor() const { return FCursor; }
  const QList<TMyVariable *> &FetchVars() const { return FFetchVars; }
  const QList<TMyHandler> &Handlers() const { return FHandlers; }
  TMyStatement *Target() const { return FTarget; }

private:
  friend class TMyRoutineParser;
  TMyStatement *Enter();
  TMyStatement *Successor();
  TMyStatement *AfterHandler(TMyStatement *Normal, const TMyHandler *Handler,
                             TMyStatement *Declaring);
  // Runs the handler for the condition that activated it (which a RESIGNAL
  // in it passes on) and answers the statement to run next: Normal after a
  // CONTINUE handler, what follows the declaring block after an EXIT one,
  // none when the handler returned from the function, or the statement an
  // outer handler of a condition raised in it went on with.
  TMyStatement *RunHandler(const TMyHandler &Handler, TMyStatement *Declaring, TMyStatement *Normal,
                           const TMyCondition &Condition);
  // The level of a condition: a warning or note of a statement that ran
  // is taken by SQLWARNING (a warning only) or by its own number or state,
  // never by SQLEXCEPTION.
  enum TConditionLevel { clError, clWarning, clNote };
  const TMyHandler *FindHandler(const QString &SqlState, int ErrorCode, TMyStatement **Declaring,
                                TConditionLevel Level = clError) const;
  // The handler that the warnings and notes of the request just sent
  // activate: the one of the last of them that has one, as the server
  // picks it; none when none has.
  // Count is how many the request left (the last ones the session holds).
  // Condition is the one that chose it.
  const TMyHandler *ConditionHandler(unsigned Count, TMyStatement **Declaring,
                                     TMyCondition *Condition) const;
  bool HasHandlers() const;
  TMyStatement *ExecuteRequest();

  TMyParserContext *FContext;
  QString FSql;
  QString FLabel;
  TMyVariable *FCursor = nullptr;
  QList<TMyVariable *> FFetchVars;
  // The OPEN of a cursor with parameters: the request that gives them the
  // values of its arguments, sent before the cursor's query.
  QString FOpenArguments;
  // The FETCH of a FOR loop over a cursor's rows: each variable takes the
  // column of its name, and past the last row the loop (FTarget) ends.
  QStringList FFetchColumns;
  bool FFetchByName = false;
  QList<TMyHandler> FHandlers;
  TMyStatement *FTarget = nullptr;      // LEAVE and ITERATE
  bool FCaseNotFound = false;           // the last WHEN of a CASE without ELSE
  // A WHEN of a simple CASE: the first WHEN of its CASE, and which one this
  // is (from 1). The server evaluates the operand once, as a value of its
  // own type, and compares it with each WHEN in turn until one matches; so
  // the first WHEN sends FCaseSql, which does the same and answers the
  // number of the WHEN that matched (0 for none), kept in FCaseBranch, and
  // each WHEN takes its branch by that number.
  TMyStatement *FCaseHead = nullptr;
  int FCaseWhen = 0;
  QString FCaseSql;
  int FCaseBranch = 0;
  // Assigns routine variables only (a DECLARE's defaults, a SET of them):
  // the routine itself sends no statement for it.
  bool FSetsLocals = false;
  // A SET of several variables, one request each: inside a routine each
  // assignment sees the ones before it, where one SET request reads every
  // value first; sent in turn. Empty for any other statement.
  QStringList FAssignments;
  // The routine variables a SELECT ... INTO assigns, in order.
  QList<TMyVariable *> FIntoVars;
  TMyStatement *FScopeParent = nullptr; // for a handler body: the block that declares it
  bool FSelectInto = false;             // SELECT ... INTO: no row is the NOT FOUND condition
};

// What a parse gives: the graph, the variables, the error of a text that
// could not be parsed, and the session every request runs on.
class TMyParserContext {
public:
  TMyParserContext();
  ~TMyParserContext();
  TMyParserContext(const TMyParserContext &) = delete;
  TMyParserContext &operator=(const TMyParserContext &) = delete;

  const QString &Error() const { return FError; }
  int ErrorPos() const { return FErrorPos; } // 0-based offset of the erroneous token
  int ErrorLen() const { return FErrorLen; }
  TMyStatement *Statements() const { return FStatements; }
  const QList<TMyVariable *> &AllVars() const { return FAllVars; }
  TMyVariable *ReturnValue() const { return FReturnValue; }
  // The session of every request (a MySQL transaction component); set by the caller.
  TZTransact *CommonQuery() const { return FCommonQuery; }
  void SetCommonQuery(TZTransact *Value) { FCommonQuery = Value; }

  // "PROCEDURE", "FUNCTION", "TRIGGER", "EVENT", or empty for a bare body.
  const QString &RoutineKind() const { return FRoutineKind; }
  const QString &RoutineName() const { return FRoutineName; }
  const QString &TriggerTable() const { return FTriggerTable; }
  const QString &ReturnType() const { return FReturnType; }
  const QString &Text() const { return FText; }
  bool TableNamesCaseInsensitive() const { return FCaseInsensitive; }
  // Every statement of the graph, handler bodies included, in text order.
  const std::vector<std::unique_ptr<TMyStatement>> &AllStatements() const { return FOwned; }

  // Reads every variable's session variable in one SELECT and marks the
  // ones whose value changed.
  void RefreshVars();
  // Reads the variables as the session holds them when a run starts (the
  // values given converted to their types), marking none changed: the
  // first step marks only what it changes.
  void ReadStartValues();
  // Assigns several values in one request.
  void SetValues(const QList<QPair<TMyVariable *, QVariant>> &Values);
  // The request that assigns each expression to its variable's session
  // variable in turn, converted to the variable's declared type: a compound
  // statement where the dialect has them, else one SET with CASTs.
  QString AssignmentRequest(const QList<QPair<TMyVariable *, QString>> &Values) const;
  // A statement that reads variables: as it stands, or in a compound
  // statement that reads ENUM, SET, BIT, ZEROFILL and FLOAT variables from
  // locals of their types. A SELECT of rows in it sends them as a result of
  // the compound statement's own.
  QString ReadingRequest(const QString &Sql) const;
  // A CALL or a SIGNAL of the routine: as it stands, or in a compound
  // statement that passes ENUM, SET, BIT, ZEROFILL and FLOAT variables as
  // locals of their types, which the called procedure (or the condition's
  // texts) read as the routine's own would.
  QString CallRequest(const QString &Sql) const;
  // Gives a CALL another request to send instead (the one CallRequest
  // made when it answers an empty text): the debugger's stand for what the
  // server says of a procedure it does not see run.
  void SetCallRequestHook(std::function<QString(const QString &Sql)> Value) {
    FCallRequestHook = std::move(Value);
  }
  // A request of a procedure the routine calls that reads the routine's
  // variables (the values of its arguments): as it stands, or in a compound
  // statement that reads ENUM, SET, BIT, ZEROFILL and FLOAT variables from
  // locals of their types.
  QString ArgumentsRequest(const QString &Request) const;
  // A SELECT ... INTO of the routine's variables (Targets, the INTO list's
  // variables) where the dialect has compound statements: the row goes
  // into locals of the variables' declared types in the statement itself,
  // as in the routine (a value that does not fit fails there, at the row
  // the server counts), then into their session variables; what the
  // statement left for FOUND_ROWS() and its kin is kept on the way. Empty
  // where no variable of a declared type is assigned.
  QString SelectIntoRequest(const QString &Sql, const QList<TMyVariable *> &Targets) const;
  // A RESIGNAL of a handler that runs: the request that raises the
  // condition the innermost running handler took and passes it on with the
  // RESIGNAL as written (new texts, number or SQLSTATE), as the server's own
  // RESIGNAL in the routine does.
  QString ResignalRequest(const QString &Sql) const;
  // Whether a handler runs (a RESIGNAL outside one is the server's error).
  bool HandlerActive() const { return !FHandled.isEmpty(); }
  // The value of an expression of the routine (a condition): one SELECT, or
  // where it reads a variable through a local a compound statement that
  // reads it as its type and a SELECT of what that gave.
  std::unique_ptr<TDirMySqlQuery> OpenValue(const QString &Expr);
  const TMyRoutineDialect &Dialect() const { return FDialect; }
  // Closes every open cursor.
  void CloseCursors();
  // The sql_mode the routine was created under, which the server runs it
  // in whatever the calling session's mode; null for none. The session is
  // switched to it at its first request and by ApplySqlMode.
  void SetSqlMode(const QString &Mode) { FSqlMode = Mode; }
  const QString &SqlMode() const { return FSqlMode; }
  void ApplySqlMode();

  // FOUND_ROWS(), ROW_COUNT() and LAST_INSERT_ID() tell about the statement
  // before; the requests in between (reading the variables, the watches, a
  // condition) would change the first two. What the routine's last
  // statement left is kept in session variables of their own, which the
  // routine's statements and the watches read instead.
  // The session variable (without "@") for a function's upper-case name,
  // empty for any other name.
  static QString SessionStateVariable(const QString &FunctionName);
  // Keeps what the statement just sent left; a run starts with it too.
  void SaveSessionState();
  static QString SessionStateRequest();

  // Sends a statement and raises the server's error.
  void ExecRequest(const QString &Sql);
  // Raises a condition the interpreter met itself (a cursor that is not
  // open, a FETCH into too many variables) in the session, so that the
  // handler that takes it reads it with GET DIAGNOSTICS as in a CALL.
  void SignalCondition(const TMyCondition &Condition);
  // Sends a SELECT ... INTO; true when it found no row (the server's
  // warning 1329, which a NOT FOUND handler takes); then SaveSessionState
  // unless the request KeepsSessionState itself.
  bool ExecSelectInto(const QString &Sql, bool KeepsSessionState = false);
  // Sends a SELECT and answers its open result (the first row is current).
  std::unique_ptr<TDirMySqlQuery> OpenRequest(const QString &Sql);

  // A warning or note the last request left in the session.
  using TMyCondition = uMyParser::TMyCondition;
  // How many warnings and notes the last ExecRequest or OpenRequest raised
  // itself (a
  // statement without tables leaves those of the one before in place).
  unsigned RequestWarnings() const { return FRequestWarnings; }
  // The last Count warnings and notes the session holds, in the server's
  // order; reading them leaves them in place for the routine's GET
  // DIAGNOSTICS.
  QList<TMyCondition> RequestConditions(unsigned Count);

private:
  friend class TMyRoutineParser;
  friend class TMyStatement;
  friend class TMyVariable;
  void CheckSession();
  void CheckSameSession();
  // The local variables of one compound request.
  struct TRequestLocals {
    QHash<TMyVariable *, QString> Names;
    QStringList Taken; // lower case
    QStringList Declarations, Restores;
  };
  // The local that converts and holds a variable's value in a compound
  // request, declared once; empty when no declared type converts it.
  QString DeclareLocal(TMyVariable *v, TRequestLocals &Locals) const;
  // The expression with its reads of the variables that read through a
  // local taken from their locals.
  QString ReadThroughLocals(const QString &Expr, TRequestLocals &Locals) const;
  // A statement that takes variables as they stand (CALL, SIGNAL) with
  // those that read through a local passed as that local.
  QString PassThroughLocals(const QString &Sql, TRequestLocals &Locals) const;

  QString FText;
  QString FError;
  int FErrorPos = 0;
  int FErrorLen = 0;
  TMyStatement *FStatements = nullptr;
  QList<TMyVariable *> FAllVars;
  TMyVariable *FReturnValue = nullptr;
  TZTransact *FCommonQuery = nullptr;
  std::function<QString(const QString &Sql)> FCallRequestHook;
  QString FRoutineKind, FRoutineName, FTriggerTable, FReturnType;
  bool FCaseInsensitive = true;
  TMyRoutineDialect FDialect;
  TMyTriggerValueType FTriggerValueType;
  QString FSqlMode;
  // The server's id of the session the run's variables live in; a new one
  // (a silent reconnect) has lost them.
  unsigned long FSessionId = 0;
  unsigned FRequestWarnings = 0;
  // The conditions of the handlers that run, the innermost last.
  QList<TMyCondition> FHandled;
  // A RETURN ran in this step (inside a handler too): the function ends.
  bool FReturned = false;
  std::vector<std::unique_ptr<TMyStatement>> FOwned;
  std::vector<std::unique_ptr<TMyVariable>> FOwnedVars;
};

// Parses a routine definition (a whole CREATE PROCEDURE, FUNCTION, TRIGGER or
// EVENT text, or a bare body) into a context the caller owns. A text that
// cannot be parsed leaves the context's Error, ErrorPos and ErrorLen set.
std::unique_ptr<TMyParserContext> ParseMyRoutine(const QString &Text,
                                                 bool TableNamesCaseInsensitive = true,
                                                 const TMyRoutineDialect &Dialect = {},
                                                 const TMyTriggerValueType &TriggerValueType = {});

} // namespace uMyParser
