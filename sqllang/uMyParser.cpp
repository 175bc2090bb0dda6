#include "sqllang/uMyParser.h"

#include "dataaccess/components/ZConnect.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "sqllang/SqlTextRoutines.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace uMyParser {

namespace {

std::atomic<int> GlobalNameCounter{0};

// A server error as the interpreter meets it: the statement's own error, or
// one the interpreter raises the way the server would inside a routine.
struct TRoutineError {
  QString Message;
  int Code;
  QString SqlState;
  bool FromServer = false; // the session holds it already
};

QString SqlStateOf(const QString &message) {
  static const QRegularExpression re(QStringLiteral("^ERROR \\d+ \\(([0-9A-Z]{5})\\)"));
  const QRegularExpressionMatch m = re.match(message);
  return m.hasMatch() ? m.captured(1) : QStringLiteral("HY000");
}

[[noreturn]] void Raise(const TRoutineError &e) {
  throw EZDatabaseError(e.Message, e.Code);
}

// The condition of an error, its text without "ERROR", number and state.
TMyCondition ConditionOf(const TRoutineError &e) {
  static const QRegularExpression prefix(QStringLiteral("^ERROR \\d+( \\([0-9A-Z]{5}\\))?: "));
  return {e.SqlState, e.Code, false, QString(e.Message).remove(prefix)};
}

// RESIGNAL, which passes on the condition of the handler it runs in.
bool IsResignal(const QString &Sql) {
  static const QRegularExpression re(QStringLiteral("^\\s*RESIGNAL\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(Sql).hasMatch();
}

// Whether a statement is one of a handler's body.
bool Within(const TMyStatement *St, const TMyStatement *Body) {
  while (St && St->Parent)
    St = St->Parent;
  return St == Body;
}

// A text literal that reads the same whether or not the session escapes
// with backslashes: quotes are doubled, and a text holding a backslash or a
// control character goes as a hexadecimal string of its UTF-8 bytes.
QString TextLiteral(const QString &text) {
  bool plain = true;
  for (QChar c : text)
    if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f) {
      plain = false;
      break;
    }
  if (plain)
    return EscapeMySqlString(text, true, emNoBackslashEscapes);
  return QStringLiteral("_utf8mb4 ") + BinaryToSqlHexLiteral(text.toUtf8());
}

bool IsIntegerField(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

bool IsBinaryValue(TDirMySqlQuery *q, int i) {
  const TFieldType t = q->FieldDataType(i);
  if (t == ftBlob || t == ftBytes || t == ftVarBytes)
    return true;
  if (t == ftString || t == ftWideString || t == ftWideMemo || t == ftMemo) {
    const QByteArray bytes = q->FieldBytes(i);
    return q->FromUnicode(q->ToUnicode(bytes)) != bytes;
  }
  return false;
}

// The value of a result column, typed as far as the variable needs.
QVariant ReadField(TDirMySqlQuery *q, int i) {
  if (q->FieldIsNull(i))
    return QVariant();
  const TFieldType t = q->FieldDataType(i);
  const QString text = q->Field(i);
  if (IsIntegerField(t)) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (ok)
      return v;
    return text;
  }
  if (t == ftFloat) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok)
      return v;
    return text;
  }
  if (IsBinaryValue(q, i))
    return q->FieldBytes(i);
  return text;
}

// The literal that carries a result column into a session variable with
// its kind: numbers unquoted, text and dates quoted, bytes in hexadecimal.
QString FieldLiteral(TDirMySqlQuery *q, int i) {
  if (q->FieldIsNull(i))
    return QStringLiteral("NULL");
  const TFieldType t = q->FieldDataType(i);
  const QString text = q->Field(i);
  try {
    if (IsIntegerField(t))
      return FieldValueToSqlLiteral(text, svtInteger);
    if (t == ftFloat)
      return FieldValueToSqlLiteral(text, svtFloat);
    if (t == ftBCD || t == ftFMTBcd)
      return FieldValueToSqlLiteral(text, svtDecimal);
  } catch (const ESqlLiteralError &) {
    return TextLiteral(text);
  }
  if (IsBinaryValue(q, i))
    return BinaryToSqlHexLiteral(q->FieldBytes(i));
  return TextLiteral(text);
}

// How the server reads a value as a condition: NULL and zero are false.
bool IsTrue(TDirMySqlQuery *q) {
  if (q->FieldCount() < 1 || q->Eof() || q->FieldIsNull(0))
    return false;
  static const QRegularExpression number(
      QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
  const QRegularExpressionMatch m = number.match(q->Field(0));
  return m.hasMatch() && m.captured(0).trimmed().toDouble() != 0;
}

} // namespace

// --- TMyVariable -------------------------------------------------------

TMyVariable::TMyVariable(TMyParserContext *AContext, const QString &AName, const QString &ATypeStr,
                         TMyVarKind AKind)
    : FContext(AContext), FName(AName), FTypeStr(ATypeStr), FKind(AKind) {
  FGlobalName = QStringLiteral("vantixdbg_") + QString::number(++GlobalNameCounter);
}

TMyVariable::~TMyVariable() = default;

QString TMyVariable::ValueToSqlLiteral(const QVariant &Value) {
  if (!Value.isValid() || Value.isNull())
    return QStringLiteral("NULL");
  switch (Value.typeId()) {
  case QMetaType::QByteArray:
    return BinaryToSqlHexLiteral(Value.toByteArray());
  case QMetaType::QString:
    return TextLiteral(Value.toString());
  case QMetaType::QDate:
    return FieldValueToSqlLiteral(Value, svtDate);
  case QMetaType::QTime:
    return FieldValueToSqlLiteral(Value, svtTime);
  case QMetaType::QDateTime:
    return FieldValueToSqlLiteral(Value, svtDateTime);
  case QMetaType::Bool:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::Double:
  case QMetaType::Float:
    try {
      return FieldValueToSqlLiteral(Value, svtAuto);
    } catch (const ESqlLiteralError &) {
      return QStringLiteral("NULL"); // NaN and infinity have no SQL value
    }
  default:
    return TextLiteral(Value.toString());
  }
}

void TMyVariable::SetValue(const QVariant &Value) {
  FValue = Value;
  FContext->ExecRequest(FContext->AssignmentRequest({{this, ValueToSqlLiteral(Value)}}));
}

void TMyVariable::StoreRead(const QVariant &Value) {
  bool changed;
  if (FValue.isNull() != Value.isNull() || FValue.isValid() != Value.isValid())
    changed = true;
  else if (Value.isNull())
    changed = false;
  else
    changed = FValue.typeId() != Value.typeId() || FValue != Value;
  FChanged = changed;
  FValue = Value;
}

// --- TMyStatement ------------------------------------------------------

TMyStatement::TMyStatement(TMyParserContext *AContext, TMyStmt AId) : id(AId), FContext(AContext) {}

TMyStatement::~TMyStatement() = default;

TMyStatement *TMyStatement::Enter() {
  // A loop whose body holds nothing to run would be entered for ever.
  thread_local int depth = 0;
  struct Depth {
    Depth() {
      if (++depth > 1000) {
        depth = 0;
        throw EZDatabaseError(QStringLiteral("A loop of the routine holds no statement to run"));
      }
    }
    ~Depth() { depth = depth > 0 ? depth - 1 : 0; }
  } guard;
  switch (id) {
  case STMT_BLOCK:
    firstExecute = false;
    return Stmt1 ? Stmt1->Enter() : Successor();
  case STMT_LOOP:
  case STMT_REPEAT:
    firstExecute = false;
    return Stmt1 ? Stmt1->Enter() : Successor();
  default:
    return this;
  }
}

TMyStatement *TMyStatement::Successor() {
  TMyStatement *s = this;
  for (;;) {
    if (s->Next)
      return s->Next->Enter();
    TMyStatement *p = s->Parent;
    if (!p)
      return nullptr;
    switch (p->id) {
    case STMT_WHILE:
    case STMT_REPEAT:
      return p;
    case STMT_LOOP:
      return p->Stmt1->Enter();
    default:
      s = p;
    }
  }
}

TMyStatement *TMyStatement::NextStatement() {
  if (this == FContext->FStatements && firstExecute) {
    // a new run: its variables may live in a new session
    FContext->FSessionId = 0;
    FContext->CloseCursors();
  }
  if ((id == STMT_BLOCK || id == STMT_LOOP || id == STMT_REPEAT) && firstExecute)
    return Enter();
  return Successor();
}

QList<TMyVariable *> TMyStatement::VisibleVars() const {
  QList<TMyVariable *> result;
  QStringList seen;
  for (const TMyStatement *s = this; s; s = s->Parent ? s->Parent : s->FScopeParent) {
    for (TMyVariable *v : s->variables) {
      const QString key = v->Name().toLower();
      if (seen.contains(key))
        continue;
      seen << key;
      result << v;
    }
  }
  return result;
}

void TMyStatement::GetVisibleVars(TStrings *List) const {
  for (TMyVariable *v : VisibleVars())
    if (List->IndexOf(v->Name()) < 0)
      List->AddObject(v->Name(), v);
}

const TMyHandler *TMyStatement::FindHandler(const QString &SqlState, int ErrorCode,
                                            TMyStatement **Declaring, TConditionLevel Level) const {
  const QString cls = SqlState.left(2);
  const auto specific = [&](const QString &c) {
    if (c.startsWith(QLatin1String("SQLSTATE ")))
      return c.mid(9) == SqlState;
    bool ok = false;
    const int number = c.toInt(&ok);
    return ok && number == ErrorCode;
  };
  const auto general = [&](const QString &c) {
    if (c == u"NOT FOUND")
      return cls == u"02";
    if (c == u"SQLWARNING")
      return cls == u"01" || Level == clWarning;
    if (c == u"SQLEXCEPTION")
      return Level == clError && cls != u"00" && cls != u"01" && cls != u"02";
    return false;
  };
  // A handler's own body is not covered by the handlers of its block.
  const TMyStatement *s = Parent;
  bool skipNext = false;
  if (!s && FScopeParent) {
    s = FScopeParent;
    skipNext = true;
  }
  while (s) {
    if (s->id == STMT_BLOCK && !skipNext) {
      for (const auto &match : {std::function<bool(const QString &)>(specific),
                                std::function<bool(const QString &)>(general)})
        for (const TMyHandler &h : s->FHandlers)
          for (const QString &c : h.Conditions)
            if (match(c)) {
              *Declaring = const_cast<TMyStatement *>(s);
              return &h;
            }
    }
    skipNext = false;
    if (s->Parent) {
      s = s->Parent;
    } else {
      skipNext = s->FScopeParent != nullptr;
      s = s->FScopeParent;
    }
  }
  return nullptr;
}

bool TMyStatement::HasHandlers() const {
  for (const TMyStatement *s = this; s; s = s->Parent ? s->Parent : s->FScopeParent)
    if (!s->FHandlers.isEmpty())
      return true;
  return false;
}

const TMyHandler *TMyStatement::ConditionHandler(unsigned Count, TMyStatement **Declaring,
                                                 TMyCondition *Condition) const {
  if (Count == 0 || !HasHandlers())
    return nullptr;
  const TMyHandler *found = nullptr;
  for (const TMyCondition &c : FContext->RequestConditions(Count)) {
    TMyStatement *declaring = nullptr;
    if (const TMyHandler *h =
            FindHandler(c.SqlState, c.Code, &declaring, c.Note ? clNote : clWarning)) {
      found = h;
      *Declaring = declaring;
      *Condition = c;
    }
  }
  return found;
}

TMyStatement *TMyStatement::RunHandler(const TMyHandler &Handler, TMyStatement *Declaring,
                                       TMyStatement *Normal, const TMyCondition &Condition) {
  // The handler runs whole within this step, the way a called routine does.
  TMyParserContext *ctx = FContext;
  ctx->FHandled.append(Condition);
  struct Handled {
    TMyParserContext *Ctx;
    ~Handled() { Ctx->FHandled.removeLast(); }
  } handled{ctx};
  for (TMyStatement *s = Handler.Body->Enter(); s;) {
    s = s->ExecuteRequest();
    // A function's handler that returns ends the function there, whatever
    // kind of handler it is.
    if (ctx->FReturned)
      return nullptr;
    // An EXIT handler of an outer block took a condition raised here:
    // this handler ends with its block.
    if (s && !Within(s, Handler.Body))
      return s;
  }
  if (Handler.Kind == TMyHandler::hkExit)
    return Declaring->Successor();
  return Normal;
}

TMyStatement *TMyStatement::Execute() {
  FContext->FReturned = false;
  TMyStatement *next = ExecuteRequest();
  if (!next)
    FContext->CloseCursors();
  return next;
}

// A statement whose rows go to the client, which a compound statement
// would send as a result of its own.
static bool ReturnsRows(const QString &Sql) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*(\\(|(SELECT|WITH|VALUES|TABLE|SHOW|DESCRIBE|DESC|EXPLAIN|ANALYZE|"
                     "CHECK|CHECKSUM|OPTIMIZE|REPAIR|HANDLER|HELP|CALL|EXECUTE)\\b)"),
      QRegularExpression::CaseInsensitiveOption);
  return re.match(Sql).hasMatch();
}

// A statement that takes the routine's variables as they stand (the
// arguments of a CALL, the texts of a SIGNAL) rather than expressions.
static bool TakesVariables(const QString &Sql) {
  static const QRegularExpression re(QStringLiteral("^\\s*(CALL|SIGNAL)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(Sql).hasMatch();
}

TMyStatement *TMyStatement::ExecuteRequest() {
  const auto failed = [this](const TRoutineError &e, TMyStatement *normal) -> TMyStatement * {
    TMyStatement *declaring = nullptr;
    if (const TMyHandler *h = FindHandler(e.SqlState, e.Code, &declaring)) {
      if (!e.FromServer)
        FContext->SignalCondition(ConditionOf(e));
      return RunHandler(*h, declaring, normal, ConditionOf(e));
    }
    Raise(e);
  };
  const auto guarded = [&](auto &&request, auto &&next) -> TMyStatement * {
    try {
      request();
    } catch (const EZDatabaseError &e) {
      return failed({e.Message(), e.ErrorCode(), SqlStateOf(e.Message()), true}, next());
    }
    return next();
  };
  const auto successor = [this] { return Successor(); };

  switch (id) {
  case STMT_BLOCK:
  case STMT_LOOP:
    return Enter();
  case STMT_STATEMENT:
    if (FSelectInto) {
      bool noData = false;
      TMyStatement *next = guarded(
          [&] {
            const QString request = FContext->SelectIntoRequest(FSql, FIntoVars);
            if (!request.isEmpty()) {
              noData = FContext->ExecSelectInto(request, true);
              return;
            }
            noData = FContext->ExecSelectInto(FContext->ReadingRequest(FSql));
            // The row went into the session variables as the server read
            // it; the routine's variables hold it in their declared types.
            QList<QPair<TMyVariable *, QString>> typed;
            for (TMyVariable *v : FIntoVars)
              if (!v->ConvertingName().isEmpty())
                typed.append({v, QStringLiteral("@") + v->GlobalName()});
            if (!noData && !typed.isEmpty())
              FContext->ExecRequest(FContext->AssignmentRequest(typed));
          },
          successor);
      TMyStatement *declaring = nullptr;
      if (noData)
        if (const TMyHandler *h = FindHandler(QStringLiteral("02000"), 1329, &declaring))
          return RunHandler(
              *h, declaring, next,
              {QStringLiteral("02000"), 1329, false,
               QStringLiteral("No data - zero rows fetched, selected, or processed")});
      return next;
    }
    {
      bool ran = false;
      unsigned warnings = 0;
      TMyStatement *next = guarded(
          [&] {
            if (FAssignments.isEmpty()) {
              FContext->ExecRequest(IsResignal(FSql) && FContext->HandlerActive()
                                        ? FContext->ResignalRequest(FSql)
                                    : TakesVariables(FSql) ? FContext->CallRequest(FSql)
                                    : ReturnsRows(FSql)    ? FSql
                                                           : FContext->ReadingRequest(FSql));
              warnings = FContext->RequestWarnings();
            }
            for (const QString &assignment : FAssignments) {
              FContext->ExecRequest(FContext->ReadingRequest(assignment));
              warnings = FContext->RequestWarnings();
            }
            // (a SELECT without tables keeps the statement's warnings)
            if (!FSetsLocals)
              FContext->SaveSessionState();
            ran = true;
          },
          successor);
      // A statement that ran with warnings activates their handler.
      TMyStatement *declaring = nullptr;
      TMyCondition condition;
      if (ran)
        if (const TMyHandler *h = ConditionHandler(warnings, &declaring, &condition))
          return RunHandler(*h, declaring, next, condition);
      return next;
    }
  case STMT_RETURN:
    return guarded(
        [this] {
          FContext->ExecRequest(FSql);
          FContext->FReturned = true;
        },
        []() -> TMyStatement * { return nullptr; });
  case STMT_IF:
  case STMT_WHILE:
  case STMT_REPEAT: {
    bool truth = false;
    unsigned warnings = 0;
    try {
      if (FCaseHead) {
        if (FCaseHead == this) {
          FCaseBranch = 0;
          std::unique_ptr<TDirMySqlQuery> q =
              FContext->OpenRequest(FContext->ReadingRequest(FCaseSql));
          warnings = FContext->RequestWarnings();
          if (q->FieldCount() > 0 && !q->Eof() && !q->FieldIsNull(0))
            FCaseBranch = q->Field(0).toInt();
        }
        truth = FCaseHead->FCaseBranch == FCaseWhen;
      } else {
        std::unique_ptr<TDirMySqlQuery> q = FContext->OpenValue(FSql);
        warnings = FContext->RequestWarnings();
        truth = IsTrue(q.get());
      }
    } catch (const EZDatabaseError &e) {
      return failed({e.Message(), e.ErrorCode(), SqlStateOf(e.Message()), true}, Successor());
    }
    // A condition evaluated with warnings is one statement that raised
    // them: a CONTINUE handler goes on after the IF or loop.
    {
      TMyStatement *declaring = nullptr;
      TMyCondition condition;
      if (const TMyHandler *h = ConditionHandler(warnings, &declaring, &condition))
        return RunHandler(*h, declaring, Successor(), condition);
    }
    if (id == STMT_WHILE)
      return truth ? Stmt1->Enter() : Successor();
    if (id == STMT_REPEAT)
      return truth ? Successor() : Stmt1->Enter();
    if (truth)
      return Stmt1 ? Stmt1->Enter() : Successor();
    if (Stmt2)
      return Stmt2->Enter();
    if (FCaseNotFound)
      return failed({QStringLiteral("ERROR 1339 (20000): Case not found for CASE statement"), 1339,
                     QStringLiteral("20000")},
                    Successor());
    return Successor();
  }
  case STMT_LEAVE:
    return FTarget->Successor();
  case STMT_ITERATE:
    return FTarget->id == STMT_WHILE ? FTarget : FTarget->Stmt1->Enter();
  case STMT_OPEN:
    if (FCursor->CursorOpen())
      return failed({QStringLiteral("ERROR 1325 (24000): Cursor is already open"), 1325,
                     QStringLiteral("24000")},
                    Successor());
    return guarded(
        [this] {
          // The query reads the variables as their types (an ENUM as its
          // index where a number is wanted); its rows are all read as it
          // opens, so the compound statement that declares them ends there.
          if (!FOpenArguments.isEmpty())
            FContext->ExecRequest(FOpenArguments);
          FCursor->FCursor = FContext->OpenRequest(FContext->ReadingRequest(FCursor->FCursorQuery));
          FCursor->FCursorFetched = false;
          FContext->SaveSessionState(); // opening runs the cursor's query
        },
        successor);
  case STMT_CLOSE:
    if (!FCursor->CursorOpen())
      return failed(
          {QStringLiteral("ERROR 1326 (24000): Cursor is not open"), 1326, QStringLiteral("24000")},
          Successor());
    FCursor->FCursor.reset();
    return Successor();
  case STMT_FETCH: {
    if (!FCursor->CursorOpen())
      return failed(
          {QStringLiteral("ERROR 1326 (24000): Cursor is not open"), 1326, QStringLiteral("24000")},
          Successor());
    TDirMySqlQuery *q = FCursor->FCursor.get();
    if (FCursor->FCursorFetched)
      q->Next();
    FCursor->FCursorFetched = true;
    if (q->Eof() && FFetchByName)
      return FTarget->Successor(); // the FOR loop over the rows ends
    if (q->Eof())
      return failed({QStringLiteral("ERROR 1329 (02000): No data - zero rows fetched, selected, or "
                                    "processed"),
                     1329, QStringLiteral("02000")},
                    Successor());
    if (!FFetchByName && q->FieldCount() != FFetchVars.size())
      return failed({QStringLiteral("ERROR 1328 (HY000): Incorrect number of FETCH variables"),
                     1328, QStringLiteral("HY000")},
                    Successor());
    QList<QPair<TMyVariable *, QString>> assignments;
    QList<QVariant> values;
    for (int i = 0; i < FFetchVars.size(); ++i) {
      int column = i;
      if (FFetchByName) {
        column = -1;
        for (int c = 0; c < q->FieldCount() && column < 0; ++c)
          if (q->FieldName(c).compare(FFetchColumns[i], Qt::CaseInsensitive) == 0)
            column = c;
        if (column < 0) {
          const QString row = FFetchVars[i]->Name().left(FFetchVars[i]->Name().size() -
                                                         FFetchColumns[i].size() - 1);
          return failed({QStringLiteral("ERROR 4076 (HY000): Row variable '%1' does not have a "
                                        "field '%2'")
                             .arg(row, FFetchColumns[i]),
                         4076, QStringLiteral("HY000")},
                        Successor());
        }
      }
      assignments.append({FFetchVars[i], FieldLiteral(q, column)});
      values << ReadField(q, column);
    }
    return guarded(
        [&] {
          // (a FOR loop over rows whose body names no field assigns none)
          if (!assignments.isEmpty())
            FContext->ExecRequest(FContext->AssignmentRequest(assignments));
          for (int i = 0; i < FFetchVars.size(); ++i)
            FFetchVars[i]->FValue = values[i];
        },
        successor);
  }
  }
  return Successor();
}

// --- TMyParserContext --------------------------------------------------

TMyParserContext::TMyParserContext() = default;

TMyParserContext::~TMyParserContext() {
  CloseCursors();
}

void TMyParserContext::CheckSession() {
  if (!FCommonQuery || !FCommonQuery->Connected())
    throw EZDatabaseError(QStringLiteral("Not connected yet"));
  CheckSameSession();
}

// The routine's variables live in one server session. A connection that
// was lost and silently opened again has none of them (nor the open
// cursors), so going on would run the rest of the routine on NULLs.
void TMyParserContext::CheckSameSession() {
  auto *transact =
      FCommonQuery ? dynamic_cast<TDirMySqlTransact *>(FCommonQuery->Handle()) : nullptr;
  if (!transact || !transact->Handle())
    return;
  const unsigned long id = MySqlThreadId(transact->Handle());
  if (FSessionId == 0) {
    FSessionId = id;
    ApplySqlMode();
  } else if (id != FSessionId)
    throw EZDatabaseError(QStringLiteral("The connection to the server was lost and opened again: "
                                         "the routine's variables are gone. Reset to start again."),
                          2013);
}

void TMyParserContext::ApplySqlMode() {
  if (!FSqlMode.isNull() && FCommonQuery && FCommonQuery->Connected())
    FCommonQuery->ExecSql(QStringLiteral("SET SESSION sql_mode = ") + TextLiteral(FSqlMode));
}

void TMyParserContext::ExecRequest(const QString &Sql) {
  CheckSession();
  FCommonQuery->ExecSql(Sql);
  auto *transact = dynamic_cast<TDirMySqlTransact *>(FCommonQuery->Handle());
  const unsigned warnings =
      transact && transact->Handle() ? MySqlWarningCount(transact->Handle()) : 0;
  CheckSameSession();
  FRequestWarnings = warnings;
}

bool TMyParserContext::ExecSelectInto(const QString &Sql, bool KeepsSessionState) {
  CheckSession();
  auto *connect = dynamic_cast<TDirMySqlConnect *>(FCommonQuery->Database()->Handle());
  auto *transact = dynamic_cast<TDirMySqlTransact *>(FCommonQuery->Handle());
  if (!connect || !transact)
    throw EZDatabaseError(QStringLiteral("The routine interpreter needs a MySQL session"));
  TDirMySqlQuery q(connect, transact);
  q.SetSql(Sql);
  q.Execute();
  if (q.Status() != qsCommandOk)
    throw EZDatabaseError(transact->Error(), transact->ErrorCode());
  CheckSameSession();
  const unsigned warnings = MySqlWarningCount(transact->Handle());
  // Before SHOW WARNINGS, which is a statement of its own; a SELECT without
  // tables keeps the warnings of the one before.
  if (!KeepsSessionState)
    SaveSessionState();
  if (warnings == 0)
    return false;
  std::unique_ptr<TDirMySqlQuery> w = OpenRequest(QStringLiteral("SHOW WARNINGS"));
  const int code = w->FieldIndex(QStringLiteral("Code"));
  for (; !w->Eof(); w->Next())
    if (code >= 0 && w->Field(code) == u"1329")
      return true;
  return false;
}

QList<TMyParserContext::TMyCondition> TMyParserContext::RequestConditions(unsigned Count) {
  if (Count == 0)
    return {};
  // SHOW WARNINGS and GET DIAGNOSTICS are diagnostic statements, which
  // leave the conditions in place; a SELECT without tables keeps them too.
  QList<TMyCondition> conditions;
  {
    std::unique_ptr<TDirMySqlQuery> w = OpenRequest(QStringLiteral("SHOW WARNINGS"));
    const int level = w->FieldIndex(QStringLiteral("Level"));
    const int code = w->FieldIndex(QStringLiteral("Code"));
    const int message = w->FieldIndex(QStringLiteral("Message"));
    for (; !w->Eof(); w->Next())
      conditions.append({QString(), code >= 0 ? w->Field(code).toInt() : 0,
                         level >= 0 && w->Field(level) == u"Note",
                         message >= 0 ? w->Field(message) : QString(),
                         level >= 0 && w->Field(level) == u"Warning"});
  }
  // the request's own ones are the last
  const qsizetype first = qMax<qsizetype>(0, conditions.size() - qsizetype(Count));
  conditions = conditions.mid(first);
  if (conditions.isEmpty())
    return conditions;
  QStringList reads;
  for (qsizetype i = 0; i < conditions.size(); ++i) {
    const QString var = QStringLiteral("@vantixdbg_state_%1").arg(i + 1);
    ExecRequest(QStringLiteral("GET DIAGNOSTICS CONDITION %1 %2 = RETURNED_SQLSTATE")
                    .arg(first + i + 1)
                    .arg(var));
    reads << var;
  }
  std::unique_ptr<TDirMySqlQuery> states =
      OpenRequest(QStringLiteral("SELECT ") + reads.join(QStringLiteral(", ")));
  for (qsizetype i = 0; i < conditions.size() && !states->Eof() && i < states->FieldCount(); ++i)
    conditions[i].SqlState = states->Field(int(i));
  return conditions;
}

std::unique_ptr<TDirMySqlQuery> TMyParserContext::OpenRequest(const QString &Sql) {
  CheckSession();
  auto *connect = dynamic_cast<TDirMySqlConnect *>(FCommonQuery->Database()->Handle());
  auto *transact = dynamic_cast<TDirMySqlTransact *>(FCommonQuery->Handle());
  if (!connect || !transact)
    throw EZDatabaseError(QStringLiteral("The routine interpreter needs a MySQL session"));
  auto q = std::make_unique<TDirMySqlQuery>(connect, transact);
  q->SetStoreResult(true);
  q->SetSql(Sql);
  q->Open();
  const unsigned warnings = transact->Handle() ? MySqlWarningCount(transact->Handle()) : 0;
  CheckSameSession();
  FRequestWarnings = warnings;
  if (q->Status() != qsTuplesOk) {
    QString error = q->Error();
    const int code = q->ErrorCode();
    if (error.isEmpty())
      error = q->DelayedError();
    if (error.isEmpty())
      error = QStringLiteral("The statement returned no rows: %1").arg(Sql);
    throw EZDatabaseError(error, code);
  }
  return q;
}

void TMyParserContext::RefreshVars() {
  if (FAllVars.isEmpty())
    return;
  QStringList columns;
  // A BIT is listed as its number rather than as the bytes the server sends.
  for (TMyVariable *v : FAllVars)
    columns << (v->IsBit() ? QStringLiteral("@") + v->GlobalName() : v->Reference());
  // Read as the routine's SELECT of the variables would read them.
  std::unique_ptr<TDirMySqlQuery> q =
      OpenRequest(ReadingRequest(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))));
  for (int i = 0; i < FAllVars.size(); ++i) {
    QVariant value;
    if (!q->Eof() && i < q->FieldCount())
      value = FAllVars[i]->ShowsAsSent() && !q->FieldIsNull(i) ? QVariant(q->Field(i))
                                                               : ReadField(q.get(), i);
    FAllVars[i]->StoreRead(value);
  }
}

void TMyParserContext::ReadStartValues() {
  RefreshVars();
  for (TMyVariable *v : FAllVars)
    v->FChanged = false;
}

void TMyParserContext::SetValues(const QList<QPair<TMyVariable *, QVariant>> &Values) {
  if (Values.isEmpty())
    return;
  QList<QPair<TMyVariable *, QString>> assignments;
  for (const auto &[v, value] : Values)
    assignments.append({v, TMyVariable::ValueToSqlLiteral(value)});
  ExecRequest(AssignmentRequest(assignments));
  for (const auto &[v, value] : Values)
    v->FValue = value;
}

QString
TMyParserContext::AssignmentRequest(const QList<QPair<TMyVariable *, QString>> &Values) const {
  if (!FDialect.CompoundStatements || Values.isEmpty()) {
    QStringList assignments;
    for (const auto &[v, expr] : Values)
      assignments << QStringLiteral("@") + v->GlobalName() + QStringLiteral(" = ") +
                         v->TypedValue(expr);
    return QStringLiteral("SET ") + assignments.join(QStringLiteral(", "));
  }
  // Each value goes through a local variable of the declared type, which
  // converts it the way the routine's own variable does, and from there into
  // the session variable; the assignments run in turn. The locals start with
  // the variables' values; on an error each variable takes what its local
  // holds, as the routine's would: unchanged when the value could not be
  // computed, NULL when it could not be stored.
  TRequestLocals l;
  QStringList statements;
  for (const auto &[v, value] : Values) {
    // the variables that read through a local are read from it
    const QString expr = ReadThroughLocals(value, l);
    const QString target = QStringLiteral("@") + v->GlobalName();
    const QString local = DeclareLocal(v, l);
    if (local.isEmpty())
      statements << QStringLiteral("SET ") + target + QStringLiteral(" = ") + expr +
                        QStringLiteral(";\n");
    else
      statements << QStringLiteral("SET ") + local + QStringLiteral(" = ") + expr +
                        QStringLiteral(";\nSET ") + target + QStringLiteral(" = ") + local +
                        QStringLiteral(";\n");
  }
  const QStringList &declarations = l.Declarations, &restores = l.Restores;
  if (declarations.isEmpty() && Values.size() == 1)
    return statements.first().chopped(2);
  QString handler;
  if (!restores.isEmpty())
    handler = QStringLiteral("DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET ") +
              restores.join(QStringLiteral(", ")) + QStringLiteral("; RESIGNAL; END;\n");
  return QStringLiteral("BEGIN NOT ATOMIC\n") + declarations.join(QString()) + handler +
         statements.join(QString()) + QStringLiteral("END");
}

QString TMyParserContext::DeclareLocal(TMyVariable *v, TRequestLocals &Locals) const {
  QString local = Locals.Names.value(v);
  if (!local.isEmpty())
    return local;
  local = v->ConvertingName();
  if (local.isEmpty())
    return local;
  if (Locals.Taken.contains(local.toLower()))
    local = QLatin1Char('`') + v->GlobalName() + QLatin1Char('`');
  const QString target = QStringLiteral("@") + v->GlobalName();
  Locals.Taken << local.toLower();
  Locals.Names.insert(v, local);
  Locals.Declarations << QStringLiteral("DECLARE ") + local + QLatin1Char(' ') + v->typeStr() +
                             QStringLiteral(" DEFAULT ") + target + QStringLiteral(";\n");
  Locals.Restores << target + QStringLiteral(" = ") + local;
  return local;
}

QString TMyParserContext::ReadThroughLocals(const QString &Expr, TRequestLocals &Locals) const {
  QString expr = Expr;
  for (TMyVariable *v : FAllVars) {
    if (!v->ReadsThroughLocal() || !expr.contains(v->GlobalName()))
      continue;
    const QString reference = v->Reference();
    if (!expr.contains(reference))
      continue;
    const QString local = DeclareLocal(v, Locals);
    if (!local.isEmpty())
      expr.replace(reference, local);
  }
  return expr;
}

QString TMyParserContext::ReadingRequest(const QString &Sql) const {
  TRequestLocals l;
  const QString sql = ReadThroughLocals(Sql, l);
  if (l.Declarations.isEmpty())
    return Sql;
  return QStringLiteral("BEGIN NOT ATOMIC\n") + l.Declarations.join(QString()) + sql +
         QStringLiteral(";\nEND");
}

QString TMyParserContext::PassThroughLocals(const QString &Sql, TRequestLocals &Locals) const {
  QString sql = Sql;
  for (TMyVariable *v : FAllVars) {
    if (!v->ReadsThroughLocal() || !sql.contains(v->GlobalName()))
      continue;
    const QRegularExpression argument(QStringLiteral("@") +
                                      QRegularExpression::escape(v->GlobalName()) +
                                      QStringLiteral("(?![\\w$])"));
    if (!sql.contains(argument))
      continue;
    const QString local = DeclareLocal(v, Locals);
    if (!local.isEmpty())
      sql.replace(argument, local);
  }
  return sql;
}

QString TMyParserContext::CallRequest(const QString &Sql) const {
  if (FCallRequestHook)
    if (const QString instead = FCallRequestHook(Sql); !instead.isEmpty())
      return instead;
  TRequestLocals l;
  const QString sql = PassThroughLocals(Sql, l);
  if (l.Declarations.isEmpty())
    return Sql;
  // An OUT or INOUT argument comes back through its local; on an error the
  // variables keep what they held, as the arguments of a failed CALL do.
  return QStringLiteral("BEGIN NOT ATOMIC\n") + l.Declarations.join(QString()) + sql +
         QStringLiteral(";\nSET ") + l.Restores.join(QStringLiteral(", ")) +
         QStringLiteral(";\nEND");
}

QString TMyParserContext::SelectIntoRequest(const QString &Sql,
                                            const QList<TMyVariable *> &Targets) const {
  if (!FDialect.CompoundStatements)
    return QString();
  TRequestLocals l;
  QString sql = ReadThroughLocals(Sql, l);
  // The INTO list: user variables only by now, the routine's among them.
  static const QRegularExpression intoList(
      QStringLiteral(R"(\bINTO\s+((?:@(?:`(?:[^`]|``)+`|'(?:[^']|'')*'|"(?:[^"]|"")*"|[\w$.]+)))"
                     R"((?:\s*,\s*@(?:`(?:[^`]|``)+`|'(?:[^']|'')*'|"(?:[^"]|"")*"|[\w$.]+))*))"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression item(QStringLiteral(R"(\s*,\s*)"));
  qsizetype start = -1, length = 0;
  QStringList items;
  for (QRegularExpressionMatchIterator it = intoList.globalMatch(sql); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QStringList found = m.captured(1).split(item);
    if (std::any_of(Targets.cbegin(), Targets.cend(), [&](const TMyVariable *v) {
          return found.contains(QStringLiteral("@") + v->GlobalName());
        })) {
      start = m.capturedStart(1);
      length = m.capturedLength(1);
      items = found;
      break;
    }
  }
  if (start < 0)
    return QString();
  QStringList copies;
  for (TMyVariable *v : Targets) {
    const qsizetype at = items.indexOf(QStringLiteral("@") + v->GlobalName());
    if (at < 0 || v->ConvertingName().isEmpty())
      continue;
    const QString local = DeclareLocal(v, l);
    items[at] = local;
    copies << QStringLiteral("@") + v->GlobalName() + QStringLiteral(" = ") + local;
  }
  if (copies.isEmpty())
    return QString();
  sql.replace(start, length, items.join(QStringLiteral(", ")));
  // On an error each variable keeps what its local holds, as the routine's.
  return QStringLiteral("BEGIN NOT ATOMIC\n") + l.Declarations.join(QString()) +
         QStringLiteral("DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET ") +
         l.Restores.join(QStringLiteral(", ")) + QStringLiteral("; RESIGNAL; END;\n") + sql +
         QStringLiteral(";\n") + SessionStateRequest() + QStringLiteral(";\nSET ") +
         copies.join(QStringLiteral(", ")) + QStringLiteral(";\nEND");
}

void TMyParserContext::SignalCondition(const TMyCondition &Condition) {
  // The SIGNAL fails (or, for a state of no data, ends) with the condition,
  // and the handler's first statement finds it as the server's own.
  try {
    ExecRequest(QStringLiteral("SIGNAL SQLSTATE '%1' SET MYSQL_ERRNO = %2, MESSAGE_TEXT = %3")
                    .arg(Condition.SqlState)
                    .arg(Condition.Code)
                    .arg(TextLiteral(Condition.Message.left(512))));
  } catch (const EZDatabaseError &) {
  }
}

QString TMyParserContext::ResignalRequest(const QString &Sql) const {
  // The condition is raised again in a compound statement whose handler
  // for it runs the routine's RESIGNAL: the server makes of it what its
  // RESIGNAL makes in the routine, and the request fails (or, for a
  // warning, ends) with that.
  const TMyCondition &c = FHandled.last();
  const QString text = QStringLiteral("vantixdbg_condition_text");
  TRequestLocals l;
  l.Taken << text;
  const QString resignal = PassThroughLocals(Sql, l);
  // A warning is raised as one, whatever its own state's class (an out of
  // range value outside strict mode is a warning of state 22003).
  const bool warning = (c.Warning || c.Note) && !c.SqlState.startsWith(QLatin1String("01"));
  const QString state =
      QLatin1Char('\'') + (warning ? QStringLiteral("01000") : c.SqlState) + QLatin1Char('\'');
  QString items;
  if (c.Code > 0)
    items = QStringLiteral("MYSQL_ERRNO = %1, ").arg(c.Code);
  items += QStringLiteral("MESSAGE_TEXT = ") + text;
  // (a condition's text holds at most 512 characters)
  return QStringLiteral("BEGIN NOT ATOMIC\n") + l.Declarations.join(QString()) +
         QStringLiteral("DECLARE ") + text +
         QStringLiteral(" VARCHAR(512) CHARACTER SET utf8mb4 DEFAULT ") +
         TextLiteral(c.Message.left(512)) +
         QStringLiteral(";\nDECLARE EXIT HANDLER FOR SQLSTATE ") + state + QLatin1Char('\n') +
         resignal + QStringLiteral(";\nSIGNAL SQLSTATE ") + state + QStringLiteral(" SET ") +
         items + QStringLiteral(";\nEND");
}

QString TMyParserContext::ArgumentsRequest(const QString &Request) const {
  QStringList declarations;
  QString sql = Request;
  for (TMyVariable *v : FAllVars) {
    if (!v->ReadsThroughLocal() || !sql.contains(v->GlobalName()))
      continue;
    const QString target = QStringLiteral("@") + v->GlobalName();
    const QRegularExpression argument(QRegularExpression::escape(target) +
                                      QStringLiteral("(?![\\w$])"));
    if (!sql.contains(argument))
      continue;
    // named apart from the called procedure's own locals
    const QString local = QLatin1Char('`') + v->GlobalName() + QLatin1Char('`');
    declarations << QStringLiteral("DECLARE ") + local + QLatin1Char(' ') + v->typeStr() +
                        QStringLiteral(" DEFAULT ") + target + QStringLiteral(";\n");
    sql.replace(argument, local);
  }
  if (declarations.isEmpty())
    return Request;
  return QStringLiteral("BEGIN NOT ATOMIC\n") + declarations.join(QString()) + sql +
         QStringLiteral(";\nEND");
}

std::unique_ptr<TDirMySqlQuery> TMyParserContext::OpenValue(const QString &Expr) {
  const QString request =
      ReadingRequest(QStringLiteral("SET @vantixdbg_value = (") + Expr + QLatin1Char(')'));
  if (!request.startsWith(QLatin1String("BEGIN")))
    return OpenRequest(QStringLiteral("SELECT ") + Expr);
  ExecRequest(request);
  return OpenRequest(QStringLiteral("SELECT @vantixdbg_value"));
}

QString TMyParserContext::SessionStateVariable(const QString &FunctionName) {
  if (FunctionName == u"FOUND_ROWS")
    return QStringLiteral("vantixdbg_found_rows");
  if (FunctionName == u"ROW_COUNT")
    return QStringLiteral("vantixdbg_row_count");
  if (FunctionName == u"LAST_INSERT_ID")
    return QStringLiteral("vantixdbg_last_insert_id");
  return QString();
}

QString TMyParserContext::SessionStateRequest() {
  // One statement, so that each function is read before it changes.
  return QStringLiteral("SELECT FOUND_ROWS(), ROW_COUNT(), LAST_INSERT_ID() INTO @%1, @%2, @%3")
      .arg(SessionStateVariable(QStringLiteral("FOUND_ROWS")),
           SessionStateVariable(QStringLiteral("ROW_COUNT")),
           SessionStateVariable(QStringLiteral("LAST_INSERT_ID")));
}

void TMyParserContext::SaveSessionState() {
  ExecRequest(SessionStateRequest());
}

void TMyParserContext::CloseCursors() {
  for (TMyVariable *v : FAllVars)
    v->FCursor.reset();
}

} // namespace uMyParser
