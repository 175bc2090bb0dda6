#include "sqlwindows/MyDebugSession.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaPartitions.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "sqllang/SqlTextRoutines.h"
#include "sqllang/uMyParser.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

using uMyParser::TMyHandler;
using uMyParser::TMyParserContext;
using uMyParser::TMyStatement;
using uMyParser::TMyVarKind;
using MyVar = uMyParser::TMyVariable;

// ---------------------------------------------------------------------------
// The statements and the parse

bool TMyZStatement::FirstExecute() const {
  return FctxStatement->firstExecute;
}

void TMyZStatement::SetFirstExecute(bool Value) {
  FctxStatement->firstExecute = Value;
}

int TMyZStatement::Passes() const {
  return FctxStatement->Passes;
}

void TMyZStatement::SetPasses(int Value) {
  FctxStatement->Passes = Value;
}

TZStatement *TMyZStatement::NextStatement() {
  return FParser->Wrap(FctxStatement->NextStatement());
}

int TMyZStatement::src_pos() const {
  return FctxStatement->SourceStart;
}

int TMyZStatement::src_len() const {
  return FctxStatement->SourceLength;
}

TZStatement *TMyZStatement::Execute() {
  return FParser->Wrap(FctxStatement->Execute());
}

TMyZParser::TMyZParser(const QString &Text, const uMyParser::TMyRoutineDialect &Dialect,
                       const uMyParser::TMyTriggerValueType &TriggerValueType)
    : FCtx(uMyParser::ParseMyRoutine(Text, true, Dialect, TriggerValueType)) {
  if (FCtx->Error().isEmpty() && FCtx->Statements())
    FStatements = Wrap(FCtx->Statements());
}

TMyZParser::~TMyZParser() = default;

QString TMyZParser::Error() const {
  return FCtx->Error();
}

int TMyZParser::errpos() const {
  return FCtx->ErrorPos();
}

int TMyZParser::errlen() const {
  return FCtx->ErrorLen();
}

TMyZStatement *TMyZParser::Wrap(TMyStatement *St) {
  if (!St)
    return nullptr;
  if (TMyZStatement *w = FWrappers.value(St))
    return w;
  FSttmList.push_back(std::make_unique<TMyZStatement>(this, St));
  TMyZStatement *w = FSttmList.back().get();
  FWrappers.insert(St, w);
  w->FExceptions = std::make_unique<TStringList>();
  w->FChild1 = Wrap(St->Stmt1);
  w->FChild2 = Wrap(St->Stmt2);
  w->FNext = Wrap(St->Next);
  for (const TMyHandler &h : St->Handlers())
    if (h.Body)
      w->FExceptions->AddObject(h.Conditions.join(QStringLiteral(", ")), Wrap(h.Body));
  return w;
}

// ---------------------------------------------------------------------------
// The session

TMyDebugSession::TMyDebugSession()
    : FTransact(std::make_unique<TZMySqlTransact>()),
      FDebugQuery(std::make_unique<TZMySqlQuery>()) {
  FTransact->setObjectName(QStringLiteral("Transact"));
  FTransact->SetOptions(toHourGlass);
  // Every stepped change stays in one transaction, so that the rollbacks
  // of reset, end, failure and close undo it.
  FTransact->SetAutoCommit(false);
  FTransact->SetTransactSafe(true);
  FDebugQuery->setObjectName(QStringLiteral("DebugQuery"));
  FDebugQuery->SetTransaction(FTransact.get());
  FDebugQuery->SetRequestLive(false);
}

TMyDebugSession::~TMyDebugSession() {
  try {
    if (FDebugQuery->Active())
      FDebugQuery->Close();
    CloseSession();
  } catch (...) {
  }
  // The parse holds cursors of the session: it goes first.
  FParseCtx.reset();
}

TMyDatabase *TMyDebugSession::Database() const {
  return FDatabase.data();
}

void TMyDebugSession::SetDatabase(TMyDatabase *Value) {
  if (Value == FDatabase)
    return;
  CloseSession();
  FDatabase = Value;
  TZMySqlDatabase *connection = Value ? Value->Connection() : nullptr;
  FTransact->SetDatabase(connection);
  FDebugQuery->SetDatabase(connection);
}

void TMyDebugSession::SetObject(TMetaObject *Object) {
  if (!Object)
    return;
  FDebugObjType = KindOf(Object);
  // A listed object knows its name only; the text comes with its details.
  Object->RefreshIfNeed();
  SetFuncText(Object->Definition());
  SetFuncName(Object->Name());
  FRoutineParams.reset();
  if (auto *routine = qobject_cast<TMyStoredObject *>(Object)) {
    FRoutineParams = std::make_unique<TMyParameters>();
    FRoutineParams->Assign(*routine->Params());
  }
}

TMyParamObjType TMyDebugSession::KindOf(const TMetaObject *Object) {
  if (qobject_cast<const TMyProcedure *>(Object))
    return mpotProc;
  if (qobject_cast<const TMyFunction *>(Object))
    return mpotFunc;
  if (qobject_cast<const TMyTrigger *>(Object))
    return mpotTrigger;
  if (qobject_cast<const TMyEvent *>(Object))
    return mpotEvent;
  return mpotUnknown;
}

TMetaObject *TMyDebugSession::FindObject() const {
  if (!FDatabase || FuncName().isEmpty())
    return nullptr;
  switch (FDebugObjType) {
  case mpotProc:
    FDatabase->Procedures()->RefreshNamesIfNeed();
    return FDatabase->Procedures()->FindByName(FuncName());
  case mpotFunc:
    FDatabase->Functions()->RefreshNamesIfNeed();
    return FDatabase->Functions()->FindByName(FuncName());
  case mpotEvent:
    FDatabase->Events()->RefreshNamesIfNeed();
    return FDatabase->Events()->FindByName(FuncName());
  case mpotTrigger: {
    TMyTriggerList *list = FDatabase->TriggerList();
    if (!list)
      return nullptr;
    list->RefreshNamesIfNeed();
    TMyTriggerItem *item = list->FindByName(FuncName());
    return item ? item->GetTrigger() : nullptr;
  }
  default:
    return nullptr;
  }
}

QString TMyDebugSession::KindCaption(TMyParamObjType Kind) {
  switch (Kind) {
  case mpotProc:
    return GetMessageString(QStringLiteral("sProcedureDebug"), QStringLiteral("Procedure Debug"));
  case mpotTrigger:
    return GetMessageString(QStringLiteral("sTriggerDebug"), QStringLiteral("Trigger Debug"));
  case mpotEvent:
    return GetMessageString(QStringLiteral("sEventDebug"), QStringLiteral("Event Debug"));
  default:
    return GetMessageString(QStringLiteral("sFunctionDebug"), QStringLiteral("Function Debug"));
  }
}

QString TMyDebugSession::Caption() const {
  return KindCaption(FDebugObjType) +
         QStringLiteral(" - [%1] - [%2]")
             .arg(FuncName(), FDatabase ? FDatabase->Alias() : QString());
}

TMyParserContext *TMyDebugSession::Context() const {
  auto *parser = static_cast<TMyZParser *>(FParseCtx.get());
  return parser ? parser->Ctx() : nullptr;
}

TZTransact *TMyDebugSession::GetTransaction() {
  return FTransact->Database() ? FTransact.get() : nullptr;
}

uMyParser::TMyRoutineDialect TMyDebugSession::Dialect() const {
  if (!FDatabase)
    return {};
  return uMyParser::RoutineDialectOf(
      FDatabase->ServerInfo().ServerType == TMyServerType::mystMariaDB, FDatabase->ServerVersion());
}

void TMyDebugSession::CreateParser() {
  if (FParseCtx)
    return;
  // A trigger's NEW and OLD values are of their columns' types.
  uMyParser::TMyTriggerValueType columnType;
  if (FDebugObjType == mpotTrigger)
    columnType = [this](const QString &table, const QString &value) {
      TMyField *column = TriggerColumn(table, value);
      if (!column)
        return QString();
      // a text column of its own collation (and so character set) converts
      // and compares in it
      if (!column->Collation().isEmpty())
        return column->TypeAsIs() + QStringLiteral(" COLLATE ") + column->Collation();
      return column->TypeAsIs();
    };
  auto parser = std::make_unique<TMyZParser>(FuncText(), Dialect(), columnType);
  parser->Ctx()->SetCommonQuery(FTransact.get());
  HookCalls(parser->Ctx());
  // The routine runs in the sql_mode it was created under.
  if (auto *routine = qobject_cast<TMyMetaItem *>(FindObject()); routine && routine->SqlMode())
    parser->Ctx()->SetSqlMode(*routine->SqlMode());
  FParseCtx = std::move(parser);
}

bool TMyDebugSession::CanSetBreakpoint(TZStatement *St) {
  return static_cast<TMyZStatement *>(St)->ctxStatement()->id != uMyParser::STMT_BLOCK;
}

QString TMyDebugSession::RunNotice() const {
  return QStringLiteral("The debugger runs the routine in a transaction that Reset, the end of the "
                        "routine, an error and closing the window roll back; DDL statements, "
                        "changes of non-transactional tables and the routine's own COMMIT are not "
                        "undone.");
}

QString TMyDebugSession::ShownError(const QString &Text) const {
  TMyParserContext *ctx = Context();
  if (!ctx)
    return Text;
  QString text = Text;
  // The routine's own variables are converted under their own names; a
  // trigger's NEW and OLD values and a function's result are not, and are
  // named as the server names them when the trigger fires or the function
  // is called: the column of the trigger's table, the function's call.
  for (MyVar *v : ctx->AllVars()) {
    if (!text.contains(v->GlobalName()))
      continue;
    QString name, qualified;
    if (v->Kind() == TMyVarKind::mvkReturnValue) {
      name = FuncName() + QStringLiteral("()");
    } else if (v->Kind() == TMyVarKind::mvkTriggerValue) {
      const TMyField *column = TriggerColumn(v->Name());
      name = column ? column->Name() : v->Name().mid(4);
      if (FDatabase)
        qualified = QuoteMySqlIdentifier(FDatabase->Name()) + u'.' +
                    QuoteMySqlIdentifier(ctx->TriggerTable()) + u'.' + QuoteMySqlIdentifier(name);
    } else {
      continue;
    }
    const QString global = QRegularExpression::escape(v->GlobalName());
    if (!qualified.isEmpty())
      text.replace(QRegularExpression(QStringLiteral("``\\.``\\.`") + global + u'`'), qualified);
    // the whole name only: the first variable's is the start of the tenth's
    text.replace(
        QRegularExpression(QStringLiteral("(?<![\\w$])") + global + QStringLiteral("(?![\\w$])")),
        name);
  }
  return text;
}

// ---------------------------------------------------------------------------
// Procedures called by the routine

namespace {

// "CALL name", "CALL `db`.`name`(...)": the database (empty when not
// named), the name and where the text after the name starts; false for
// any other statement.
bool ParseCallHead(const QString &Sql, QString &Db, QString &Name, qsizetype &End) {
  static const QRegularExpression head(
      QStringLiteral(R"(^\s*CALL\s+(?:(`(?:[^`]|``)+`|[\w$]+)\s*\.\s*)?(`(?:[^`]|``)+`|[\w$]+))"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch m = head.match(Sql);
  if (!m.hasMatch())
    return false;
  auto unquote = [](QString n) {
    if (n.startsWith(u'`'))
      n = n.mid(1, n.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    return n;
  };
  Db = unquote(m.captured(1));
  Name = unquote(m.captured(2));
  End = m.capturedEnd(0);
  return true;
}

// The arguments of "(a, f(b, c), 'x,y')" that starts Rest (after blanks);
// an empty list for no parentheses; false when the text is not one list.
bool SplitCallArguments(const QString &Rest, QStringList &Args) {
  Args.clear();
  const QString text = Rest.trimmed();
  QString body = text;
  while (body.endsWith(u';'))
    body.chop(1);
  body = body.trimmed();
  if (body.isEmpty())
    return true;
  if (!body.startsWith(u'(') || !body.endsWith(u')'))
    return false;
  int depth = 0;
  QString current;
  for (qsizetype i = 0; i < body.size(); ++i) {
    const QChar c = body[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
      qsizetype j = i + 1;
      while (j < body.size()) {
        if (body[j] == u'\\' && c != u'`') {
          j += 2;
          continue;
        }
        if (body[j] == c) {
          if (j + 1 < body.size() && body[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      current += body.mid(i, j - i + 1);
      i = j;
      continue;
    }
    if (c == u'(') {
      if (depth++ == 0)
        continue;
    } else if (c == u')') {
      if (--depth == 0) {
        if (i != body.size() - 1)
          return false; // "(a) + (b)" is no argument list
        break;
      }
    } else if (c == u',' && depth == 1) {
      Args << current.trimmed();
      current.clear();
      continue;
    }
    current += c;
  }
  if (depth != 0)
    return false;
  if (!current.trimmed().isEmpty() || !Args.isEmpty())
    Args << current.trimmed();
  return true;
}

// An argument that can take an OUT value: a user variable (the routine's
// own variables are user variables of the session by now).
bool IsAssignable(const QString &Arg) {
  static const QRegularExpression var(QStringLiteral(R"(^@(?:[\w$.]+|`(?:[^`]|``)+`)$)"),
                                      QRegularExpression::UseUnicodePropertiesOption);
  return var.match(Arg).hasMatch();
}

} // namespace

bool TMyDebugSession::FindCall(TZStatement *St, TDebugCall &Call) {
  auto *my = static_cast<TMyZStatement *>(St);
  if (!FDatabase || !my || my->ctxStatement()->id != uMyParser::STMT_STATEMENT)
    return false;
  QString db, name;
  qsizetype end = 0;
  if (!ParseCallHead(StatementText(St), db, name, end))
    return false;
  // Only this database's procedures are known to the debugger.
  if (!db.isEmpty() && db.compare(FDatabase->Name(), Qt::CaseInsensitive) != 0)
    return false;
  TMyProcedures *procedures = FDatabase->Procedures();
  procedures->RefreshNamesIfNeed();
  TMyProcedure *procedure = procedures->FindByName(name);
  // Routine names are compared without regard to case by the server.
  for (int i = 0; !procedure && i < procedures->Count(); ++i)
    if (auto *p = qobject_cast<TMyProcedure *>(procedures->Items(i));
        p && p->Name().compare(name, Qt::CaseInsensitive) == 0)
      procedure = p;
  if (!procedure)
    return false;
  procedure->RefreshIfNeed();
  Call.Name = procedure->Name();
  Call.Text = procedure->Definition();
  return !Call.Text.trimmed().isEmpty();
}

int TMyDebugSession::SteppedRuns(TZStatement *St, QString &Name) const {
  auto *my = static_cast<TMyZStatement *>(St);
  if (!FDatabase || !my || my->ctxStatement()->id != uMyParser::STMT_STATEMENT)
    return 0;
  QString db, name;
  qsizetype end = 0;
  if (!ParseCallHead(StatementText(St), db, name, end) ||
      (!db.isEmpty() && db.compare(FDatabase->Name(), Qt::CaseInsensitive) != 0))
    return 0;
  // The routines stepped into are procedures; the debugged one may be of
  // another kind (a function and a procedure may share a name).
  const QStringList stack = CallStack();
  const TMyParamObjType outermost = FCallInfos.isEmpty() ? FDebugObjType : FCallInfos[0].CallerKind;
  int runs = 0;
  for (qsizetype i = 0; i < stack.size(); ++i)
    if ((i > 0 || outermost == mpotProc) && stack[i].compare(name, Qt::CaseInsensitive) == 0) {
      Name = stack[i];
      ++runs;
    }
  return runs;
}

int TMyDebugSession::RecursionLimit() {
  TMyParserContext *ctx = Context();
  if (!ctx)
    return 0;
  std::unique_ptr<TDirMySqlQuery> q =
      ctx->OpenRequest(QStringLiteral("SELECT @@SESSION.max_sp_recursion_depth"));
  return q->FieldCount() > 0 && !q->Eof() ? q->Field(0).toInt() : 0;
}

void TMyDebugSession::HookCalls(TMyParserContext *Ctx) {
  Ctx->SetCallRequestHook([this](const QString &Sql) {
    QString db, name;
    qsizetype end = 0;
    return !FRefusedCall.isEmpty() && ParseCallHead(Sql, db, name, end) ? FRefusedCall : QString();
  });
}

std::function<void()> TMyDebugSession::StatementWork(TZStatement *St,
                                                     std::function<void()> Execute) {
  QString name;
  const int runs = SteppedRuns(St, name);
  if (runs == 0)
    return Execute;
  // A procedure that calls itself: the server does not see the runs the
  // debugger steps, so a call past the limit is refused here as the server
  // refuses it (the routine's handlers take it).
  return [this, name, runs, Execute] {
    const int limit = RecursionLimit();
    if (runs > limit)
      FRefusedCall =
          QStringLiteral(
              "SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1456, MESSAGE_TEXT = _utf8mb4 ") +
          BinaryToSqlHexLiteral(QStringLiteral("Recursive limit %1 (as set by the "
                                               "max_sp_recursion_depth variable) was exceeded for "
                                               "routine %2")
                                    .arg(limit)
                                    .arg(name)
                                    .toUtf8());
    const auto clear = qScopeGuard([this] { FRefusedCall.clear(); });
    Execute();
  };
}

std::unique_ptr<TZRoutineParser> TMyDebugSession::EnterCall(TZStatement *St,
                                                            const TDebugCall &Call) {
  // A procedure that calls itself is entered while the server would start
  // the run; past the limit the call runs whole, and is refused.
  QString stepped;
  if (const int runs = SteppedRuns(St, stepped); runs > 0 && runs > RecursionLimit())
    return nullptr;
  // The arguments as the caller sends them, its variables replaced.
  const QString sql = static_cast<TMyZStatement *>(St)->ctxStatement()->SqlText();
  QString db, name;
  qsizetype end = 0;
  QStringList args;
  if (!ParseCallHead(sql, db, name, end) || !SplitCallArguments(sql.mid(end), args))
    return nullptr;
  auto parser = std::make_unique<TMyZParser>(Call.Text, Dialect());
  if (!parser->Error().isEmpty())
    return parser;
  TMyParserContext *ctx = parser->Ctx();
  ctx->SetCommonQuery(FTransact.get());
  HookCalls(ctx);
  // The called procedure runs in its own sql_mode.
  TMyProcedures *procedures = FDatabase->Procedures();
  for (int i = 0; i < procedures->Count(); ++i)
    if (auto *p = qobject_cast<TMyProcedure *>(procedures->Items(i));
        p && p->Name().compare(Call.Name, Qt::CaseInsensitive) == 0 && p->SqlMode())
      ctx->SetSqlMode(*p->SqlMode());
  QList<MyVar *> params;
  for (MyVar *v : ctx->AllVars())
    if (v->Kind() == TMyVarKind::mvkParam)
      params << v;
  // A call the server would refuse runs whole, so that it reports it.
  if (params.size() != args.size())
    return nullptr;
  QList<QPair<MyVar *, QString>> assignments;
  TCallInfo info;
  info.CallerKind = FDebugObjType;
  for (qsizetype i = 0; i < params.size(); ++i) {
    MyVar *p = params[i];
    const QString direction = p->Direction().toUpper();
    const QString target = QStringLiteral("@") + p->GlobalName();
    if (direction == QLatin1String("OUT") || direction == QLatin1String("INOUT")) {
      if (!IsAssignable(args[i]))
        return nullptr;
      info.Returns << args[i] + QStringLiteral(" = ") + target;
    }
    assignments.append({p, direction == QLatin1String("OUT") ? QStringLiteral("NULL") : args[i]});
  }
  // The arguments are read as the caller's variables hold them.
  if (!assignments.isEmpty()) {
    const QString request = ctx->AssignmentRequest(assignments);
    TMyParserContext *caller = Context();
    ctx->ExecRequest(caller ? caller->ArgumentsRequest(request) : request);
  }
  FCallInfos << info;
  FDebugObjType = mpotProc;
  return parser;
}

void TMyDebugSession::LeaveCall(bool Ended) {
  if (FCallInfos.isEmpty())
    return;
  const TCallInfo info = FCallInfos.takeLast();
  FDebugObjType = info.CallerKind;
  TMyParserContext *ctx = Context();
  if (!ctx)
    return;
  if (!Ended) {
    ctx->CloseCursors();
    return;
  }
  ctx->CloseCursors();
  // back to the caller's sql_mode
  ctx->ApplySqlMode();
  if (!info.Returns.isEmpty())
    ctx->ExecRequest(QStringLiteral("SET ") + info.Returns.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------
// Input values

const TMyParameters *TMyDebugSession::RoutineParams() const {
  return FRoutineParams.get();
}

TMyField *TMyDebugSession::TriggerColumn(const QString &VarName) const {
  TMyParserContext *ctx = Context();
  return ctx ? TriggerColumn(ctx->TriggerTable(), VarName) : nullptr;
}

TMyField *TMyDebugSession::TriggerColumn(const QString &Table, const QString &VarName) const {
  if (!FDatabase || VarName.size() <= 4)
    return nullptr;
  const QString lower = VarName.toLower();
  if (!lower.startsWith(QLatin1String("new.")) && !lower.startsWith(QLatin1String("old.")))
    return nullptr;
  TMyTables *tables = FDatabase->Tables();
  tables->RefreshNamesIfNeed();
  TMyTable *table = tables->FindByName(Table);
  for (int i = 0; !table && i < tables->Count(); ++i)
    if (tables->GetItems(i)->Name().compare(Table, Qt::CaseInsensitive) == 0)
      table = tables->GetItems(i);
  if (!table)
    return nullptr;
  table->RefreshIfNeed();
  const QString column = lower.mid(4);
  for (int i = 0; i < table->Fields()->Count(); ++i) {
    auto *field = qobject_cast<TMyField *>(table->Fields()->Items(i));
    if (field && field->Name().toLower() == column)
      return field;
  }
  return nullptr;
}

std::unique_ptr<TParams> TMyDebugSession::CreateInputParams() {
  auto params = std::make_unique<TParams>();
  FDebugParams.clear();
  auto add = [&](const QString &name, const QString &typeText, TMyFieldType myType) {
    TDebugParam p;
    p.OriginalName = name;
    p.Name = QString(name).replace(QLatin1Char('.'), QLatin1Char('_'));
    // A trigger's value is asked for as "new_price" however NEW is written.
    if (FDebugObjType == mpotTrigger)
      p.Name = p.Name.left(4).toLower() + p.Name.mid(4);
    p.MyDataType = myType;
    p.TypeText = typeText;
    int size = 0, precision = 0, decimals = 0, extra = 0;
    params->CreateParam(MySqlTypeToFieldType(typeText, false, size, precision, decimals, extra),
                        p.Name, ptInput);
    FDebugParams << p;
  };
  if (FDebugObjType == mpotProc || FDebugObjType == mpotFunc) {
    if (const TMyParameters *routineParams = RoutineParams())
      for (int i = 0; i < routineParams->Count(); ++i) {
        const TMyParameter *p = routineParams->GetItems(i);
        if (p->ParamType != myptOut)
          add(p->Name, p->TypeDefinition(), p->DataType);
      }
  } else if (FDebugObjType == mpotTrigger && Context()) {
    for (MyVar *v : Context()->AllVars())
      if (TMyField *column = TriggerColumn(v->Name()))
        add(v->Name(), column->TypeAsIs(), column->FieldType());
  }
  return params;
}

bool TMyDebugSession::RequestInputValues(TParams &Params) {
  TMyParameters dialogParams;
  if (FDebugObjType == mpotProc || FDebugObjType == mpotFunc) {
    if (const TMyParameters *routineParams = RoutineParams())
      dialogParams.Assign(*routineParams);
  } else if (FDebugObjType == mpotTrigger) {
    for (const TDebugParam &p : FDebugParams) {
      TMyParameter *param = dialogParams.Add();
      param->Name = p.Name;
      param->SetTypeFromText(p.TypeText);
      param->DataType = p.MyDataType;
    }
  }
  if (dialogParams.Count() == 0 || !OnRoutineParams)
    return true;
  return OnRoutineParams(dialogParams, Params, FDatabase, FDebugObjType, FuncName());
}

void TMyDebugSession::AssignInputParams(TParams &Params) {
  TMyParserContext *ctx = Context();
  if (!ctx)
    return;
  // Every value from outside starts a run afresh: what was not asked for
  // (OUT parameters, the result) is NULL, as a call of the routine has it.
  QList<QPair<MyVar *, QVariant>> values;
  for (MyVar *v : ctx->AllVars()) {
    if (v->Kind() == TMyVarKind::mvkLocal || v->Kind() == TMyVarKind::mvkCursor)
      continue;
    QVariant value;
    for (const TDebugParam &p : FDebugParams)
      if (p.OriginalName.compare(v->Name(), Qt::CaseInsensitive) == 0) {
        if (const TParam *given = Params.FindParam(p.Name); given && !given->IsNull())
          value = given->Value();
        break;
      }
    values << qMakePair(v, value);
  }
  ctx->SetValues(values);
  // The routine's statements read what the session left from here on.
  ctx->SaveSessionState();
  // A value is compared with what the variable holds, not with the text
  // typed for it ("1E-10" holds 1e-10, "100:00:00" of a TIME 100:00:00).
  ctx->ReadStartValues();
}

// ---------------------------------------------------------------------------
// Variables, watches and hints

namespace {

QString ValueText(const QVariant &v) {
  if (v.typeId() == QMetaType::QByteArray)
    return QString::fromUtf8(v.toByteArray());
  return v.toString();
}

bool IsNumericType(const QString &TypeStr) {
  static const QStringList numeric{"int",    "integer", "tinyint", "smallint", "mediumint",
                                   "bigint", "decimal", "dec",     "numeric",  "fixed",
                                   "float",  "double",  "real",    "bit",      "serial"};
  QString t = TypeStr.trimmed().toLower();
  const qsizetype cut = t.indexOf(QRegularExpression(QStringLiteral("[^a-z]")));
  if (cut >= 0)
    t.truncate(cut);
  return numeric.contains(t);
}

bool IsIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 0x7F;
}

} // namespace

QList<MyVar *> TMyDebugSession::VisibleVars() const {
  auto *last = static_cast<TMyZStatement *>(LastExecutedSt());
  if (!last)
    return {};
  QList<MyVar *> vars = last->ctxStatement()->VisibleVars();
  // A function's result is one of its variables; a trigger's values and
  // the routine's parameters belong to every statement.
  if (TMyParserContext *ctx = Context())
    for (MyVar *v : ctx->AllVars()) {
      if (v->Kind() == TMyVarKind::mvkLocal || v->Kind() == TMyVarKind::mvkCursor)
        continue;
      const bool hidden = std::any_of(vars.cbegin(), vars.cend(), [v](const MyVar *w) {
        return w->Name().compare(v->Name(), Qt::CaseInsensitive) == 0;
      });
      if (!hidden)
        vars << v;
    }
  return vars;
}

void TMyDebugSession::RefreshVariables() {
  TMyParserContext *ctx = Context();
  if (!LastExecutedSt() || !ctx)
    return;
  ctx->RefreshVars();
  FVariables.clear();
  QString returnType = ctx->ReturnType();
  if (auto *function =
          qobject_cast<TMyFunction *>(FDebugObjType == mpotFunc ? FindObject() : nullptr))
    returnType = function->RetTypeAsString();
  for (MyVar *v : VisibleVars()) {
    const bool isReturn = v == ctx->ReturnValue() || v->Kind() == TMyVarKind::mvkReturnValue;
    if (isReturn && FDebugObjType != mpotFunc)
      continue;
    TDebugVariable row;
    row.Name = v->Name();
    row.Type = isReturn ? returnType : v->typeStr();
    // a trigger's value converts with its column's collation, and shows
    // the column's type as the table has it
    if (v->Kind() == TMyVarKind::mvkTriggerValue)
      if (const TMyField *column = TriggerColumn(v->Name()))
        row.Type = column->TypeAsIs();
    row.IsParam = (FDebugObjType == mpotTrigger || FDebugObjType == mpotEvent) ||
                  v->Kind() == TMyVarKind::mvkParam;
    row.Changed = v->Changed();
    row.Raw = v->Value();
    if (v->Value().isNull())
      row.Value =
          v->typeStr().compare(QLatin1String("cursor"), Qt::CaseInsensitive) == 0
              ? GetMessageString(QStringLiteral("sCursorVarValue"), QStringLiteral("< Cursor >"))
              : QStringLiteral("Null");
    else
      row.Value = ValueText(v->Value());
    FVariables << row;
  }
}

QString TMyDebugSession::PrepareWatch(const QString &Expression, const QList<MyVar *> &Vars) {
  QHash<QString, QString> names;
  for (MyVar *v : Vars)
    if (!names.contains(v->Name().toLower()))
      names.insert(v->Name().toLower(), v->Reference());
  const QString &s = Expression;
  const qsizetype n = s.size();
  QString out;
  qsizetype i = 0;
  auto copyUntil = [&](qsizetype end) {
    out += s.mid(i, end - i);
    i = end;
  };
  // Names after "." or "@" are members and user variables, not routine
  // variables; the server allows blanks round the dot of a qualified name.
  auto qualifiedBefore = [&](qsizetype at) {
    if (at > 0 && s[at - 1] == u'@')
      return true;
    while (at > 0 && s[at - 1].isSpace())
      --at;
    return at > 0 && s[at - 1] == u'.';
  };
  while (i < n) {
    const QChar c = s[i];
    if (c == u'\'' || c == u'"') {
      qsizetype j = i + 1;
      while (j < n) {
        if (s[j] == u'\\') {
          j += 2;
          continue;
        }
        if (s[j] == c) {
          if (j + 1 < n && s[j + 1] == c) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      copyUntil(qMin(j, n));
      continue;
    }
    if ((c == u'-' && i + 1 < n && s[i + 1] == u'-' && (i + 2 >= n || s[i + 2].isSpace())) ||
        c == u'#') {
      const qsizetype eol = s.indexOf(u'\n', i);
      copyUntil(eol < 0 ? n : eol);
      continue;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
      copyUntil(end < 0 ? n : end + 2);
      continue;
    }
    if (c == u'@') {
      qsizetype j = i + 1;
      while (j < n && (IsIdentChar(s[j]) || s[j] == u'@' || s[j] == u'.'))
        ++j;
      copyUntil(j);
      continue;
    }
    if (c.isDigit()) {
      qsizetype j = i + 1;
      while (j < n && (IsIdentChar(s[j]) || s[j] == u'.'))
        ++j;
      copyUntil(j);
      continue;
    }
    if (c == u'`' || IsIdentChar(c)) {
      // A name with its qualifiers, each bare or quoted: "NEW.price" and
      // "NEW.`price`" may be a variable as a whole.
      QStringList parts;
      bool quoted = false;
      qsizetype end = i;
      for (;;) {
        QString part;
        if (s[end] == u'`') {
          quoted = true;
          ++end;
          while (end < n) {
            if (s[end] == u'`') {
              if (end + 1 < n && s[end + 1] == u'`') {
                part += u'`';
                end += 2;
                continue;
              }
              ++end;
              break;
            }
            part += s[end++];
          }
        } else {
          const qsizetype from = end;
          while (end < n && IsIdentChar(s[end]))
            ++end;
          part = s.mid(from, end - from);
        }
        parts << part;
        // "NEW . price" is the same name as "NEW.price".
        qsizetype dot = end;
        while (dot < n && s[dot].isSpace())
          ++dot;
        if (dot >= n || s[dot] != u'.')
          break;
        qsizetype next = dot + 1;
        while (next < n && s[next].isSpace())
          ++next;
        if (next < n && (IsIdentChar(s[next]) || s[next] == u'`'))
          end = next;
        else
          break;
      }
      const QString whole = parts.join(u'.').toLower();
      // FOUND_ROWS() and its kin: what the routine's last statement left.
      if (const QString kept = TMyParserContext::SessionStateVariable(whole.toUpper());
          !quoted && !kept.isEmpty() && !qualifiedBefore(i)) {
        qsizetype k = end;
        while (k < n && s[k].isSpace())
          ++k;
        if (k < n && s[k] == u'(') {
          ++k;
          while (k < n && s[k].isSpace())
            ++k;
          if (k < n && s[k] == u')') {
            out += QStringLiteral("@") + kept;
            i = k + 1;
            continue;
          }
        }
      }
      if (!qualifiedBefore(i) && names.contains(whole)) {
        out += names.value(whole);
        i = end;
      } else {
        copyUntil(end);
      }
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

QString TMyDebugSession::EvaluateWatch(const QString &Expression, const QList<MyVar *> &Vars) {
  TMyParserContext *ctx = Context();
  if (!ctx)
    return QString();
  try {
    // The watch reads the variables as the routine's own expression would,
    // and shows its value as the server writes it, as the routine's SELECT
    // shows it (a FLOAT's own digits, 0.0000000001, dates as 2024-01-02).
    const QString select = QStringLiteral("select ") + PrepareWatch(Expression, Vars);
    std::unique_ptr<TDirMySqlQuery> q = ctx->OpenRequest(ctx->ReadingRequest(select));
    if (q->FieldCount() < 1 || q->Eof())
      return QString();
    if (q->FieldIsNull(0))
      return QStringLiteral("Null");
    constexpr int MySqlTypeBit = 16;
    // A BIT value is shown as its number, as the result grid shows it (the
    // rows are the SELECT's, also where a compound statement sends them).
    if (q->FieldType(0) == MySqlTypeBit && !MySqlBitsComeAsText(q->FieldFlags(0), select)) {
      quint64 bits = 0;
      for (const char c : q->FieldBytes(0))
        bits = (bits << 8) | quint8(c);
      return QString::number(bits);
    }
    return q->Field(0);
  } catch (const Exception &e) {
    return ShownError(e.Message());
  }
}

void TMyDebugSession::RefreshWatches() {
  if (!LastExecutedSt()) {
    for (TDebugWatch &w : FWatches)
      w.Value.clear();
    return;
  }
  const QList<MyVar *> vars = VisibleVars();
  for (TDebugWatch &w : FWatches)
    w.Value = EvaluateWatch(w.Name, vars);
}

QString TMyDebugSession::GetVariableHint(const QString &Token) {
  for (qsizetype i = FVariables.size() - 1; i >= 0; --i) {
    const TDebugVariable &row = FVariables[i];
    if (row.Name.compare(Token, Qt::CaseInsensitive) != 0)
      continue;
    const QVariant &v = row.Raw;
    if (v.isNull() || ValueText(v).isEmpty())
      return QStringLiteral("Null");
    switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString:
      if (IsNumericType(row.Type))
        return v.toString();
      [[fallthrough]];
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
      return QLatin1Char('\'') + ValueText(v).replace(QLatin1Char('\''), QLatin1String("''")) +
             QLatin1Char('\'');
    default:
      return v.toString();
    }
  }
  return QString();
}
