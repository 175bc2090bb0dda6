// Parsing of routine definitions into the statement graph of uMyParser.

#include "sqllang/uMyParser.h"

#include "sqllang/MyLexer.h"
#include "sqllang/SqlTextRoutines.h"

#include <QHash>
#include <QRegularExpression>

#include <memory>

namespace uMyParser {

namespace {

// Turns the text of a MySQL or MariaDB routine, trigger or event into a graph of statements in
// which the routine's variables have become session variables. ParseMyRoutine creates a context,
// and Run cuts the text into tokens, reads an optional CREATE header and then descends through the
// body. Statements are linked by Next, Stmt1 and Stmt2, and their SQL comes from Rewrite, which
// looks names up in the stack of open scopes. A name must therefore be declared before the text
// that uses it is rewritten. The context owns the statements and variables, so plain pointers
// between them hold as long as it lives. Syntax errors are thrown and end up as a message and a
// position in the context.
struct Tok {
  int Type = LEX_EOF;
  QString Text;
  QString Up;    // upper case of a bare word, empty for other tokens
  int Start = 0; // 0-based
  int End = 0;   // exclusive
};

// Thrown by Fail and caught in Parse, which copies the message and the range into the context. Pos
// and Len are a 0-based range of the source text; at the end of the text Len is 0.
struct ParseFailure {
  QString Message;
  int Pos;
  int Len;
};

// Strips the backticks but keeps the case as written, so a caller that uses the name as a key
// lower-cases it first.
QString IdentName(const Tok &t) {
  if (t.Text.startsWith(QLatin1Char('`')))
    return DequoteName(t.Text, QLatin1Char('`'));
  return t.Text;
}

} // namespace

// The CAST target that gives a value the kind of a declared type, so that a
// session variable holds what the routine's variable would (a DECIMAL(12,2)
// keeps its scale, an INT drops fractions); empty for text and unknown types.
static QString CastTypeOf(const QString &typeStr, const TMyRoutineDialect &dialect) {
  // Group 1 is the type's word, group 2 its size with the parentheses, group 4 the word right
  // after. "DECIMAL(12, 2)" gives DECIMAL and "(12, 2)"; "INT(10) UNSIGNED" gives INT, "(10)" and
  // UNSIGNED.
  static const QRegularExpression re(
      QStringLiteral("^\\s*(\\w+)\\s*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?\\s*(\\w+)?"));
  const QRegularExpressionMatch m = re.match(typeStr);
  if (!m.hasMatch())
    return QString();
  const QString base = m.captured(1).toUpper();
  QString size = m.captured(2);
  size.remove(QLatin1Char(' '));
  const bool isUnsigned =
      m.captured(4).compare(QLatin1String("UNSIGNED"), Qt::CaseInsensitive) == 0;
  if (base == u"TINYINT" || base == u"SMALLINT" || base == u"MEDIUMINT" || base == u"INT" ||
      base == u"INTEGER" || base == u"BIGINT" || base == u"BOOL" || base == u"BOOLEAN")
    return isUnsigned ? QStringLiteral("UNSIGNED") : QStringLiteral("SIGNED");
  if (base == u"BIT")
    return QStringLiteral("UNSIGNED");
  // DECIMAL without a size means 10 digits and no decimals on the server, so the default is
  // spelled out here: "NUMERIC" gives DECIMAL(10,0), "DECIMAL(12, 2)" gives DECIMAL(12,2).
  if (base == u"DECIMAL" || base == u"DEC" || base == u"NUMERIC" || base == u"FIXED")
    return QStringLiteral("DECIMAL") + (size.isEmpty() ? QStringLiteral("(10,0)") : size);
  // This test has to come before the next one, which also takes FLOAT: a sized FLOAT, or a server
  // without CAST AS FLOAT, falls back to DOUBLE.
  if (base == u"FLOAT" && size.isEmpty() && dialect.FloatCasts)
    return QStringLiteral("FLOAT");
  if (base == u"DOUBLE" || base == u"REAL" || base == u"FLOAT")
    return QStringLiteral("DOUBLE");
  if (base == u"DATE")
    return QStringLiteral("DATE");
  // The size is the number of fractional digits and is kept, so DATETIME(6) stays DATETIME(6).
  // TIMESTAMP is no CAST target and becomes DATETIME.
  if (base == u"DATETIME" || base == u"TIMESTAMP" || base == u"TIME")
    return (base == u"TIME" ? QStringLiteral("TIME") : QStringLiteral("DATETIME")) + size;
  return QString();
}

// Each feature has a threshold of its own for the two server families, since they number their
// versions separately. Version 80017 without MariaDB turns FloatCasts and JsonTables on, while
// CompoundStatements stays off for MySQL at every version.
TMyRoutineDialect RoutineDialectOf(bool MariaDB, int Version) {
  TMyRoutineDialect d;
  d.CompoundStatements = MariaDB && Version >= 100101;
  d.FloatCasts = MariaDB ? Version >= 100405 : Version >= 80017;
  d.JsonTables = MariaDB ? Version >= 100600 : Version >= 80004;
  return d;
}

// Used where a value is written to a variable. For a DECIMAL(12,2) the expression "a + 1" becomes
// "CAST(a + 1 AS DECIMAL(12,2))"; a cursor, a text or a type without a cast leaves the expression
// as it is.
QString TMyVariable::TypedValue(const QString &Expr) const {
  const QString cast =
      FKind == TMyVarKind::mvkCursor ? QString() : CastTypeOf(FTypeStr, FContext->FDialect);
  if (cast.isEmpty())
    return Expr;
  return QStringLiteral("CAST(") + Expr + QStringLiteral(" AS ") + cast + QLatin1Char(')');
}

// A FLOAT(M,D), DOUBLE(M,D) or REAL(M,D): a floating-point value that
// shows and computes with D decimals.
static bool IsFloatWithDecimals(const QString &typeStr) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*(FLOAT|DOUBLE(\\s+PRECISION)?|REAL)\\s*\\(\\s*\\d+\\s*,\\s*\\d+\\s*\\)"),
      QRegularExpression::CaseInsensitiveOption);
  return re.match(typeStr).hasMatch();
}

// A FLOAT: a text made of it (a TEXT variable or column set to it) has the
// FLOAT's own digits (0.3), which the double that a session variable holds
// does not (0.30000001192092896).
static bool IsSinglePrecision(const QString &typeStr) {
  static const QRegularExpression re(QStringLiteral("^\\s*FLOAT\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(typeStr).hasMatch();
}

// FLOAT, DOUBLE and REAL values show as the server writes them (1e301,
// 0.0000000001), which a number read from that text does not.
static bool IsFloatingPoint(const QString &typeStr) {
  static const QRegularExpression re(QStringLiteral("^\\s*(FLOAT|DOUBLE|REAL)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(typeStr).hasMatch();
}

bool TMyVariable::IsBit() const {
  static const QRegularExpression re(QStringLiteral("^\\s*BIT\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
  return FKind != TMyVarKind::mvkCursor && re.match(FTypeStr).hasMatch();
}

// ZEROFILL may stand anywhere in the type, as in "INT(5) UNSIGNED ZEROFILL", so unlike the tests
// above this one is not tied to the start.
static bool IsZeroFill(const QString &typeStr) {
  static const QRegularExpression re(QStringLiteral("\\bZEROFILL\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(typeStr).hasMatch();
}

bool TMyVariable::IsEnumOrSet() const {
  static const QRegularExpression enumOrSet(QStringLiteral("^\\s*(ENUM|SET)\\s*\\("),
                                            QRegularExpression::CaseInsensitiveOption);
  return FKind != TMyVarKind::mvkCursor && enumOrSet.match(FTypeStr).hasMatch();
}

// True for the types whose look a CAST of the session variable cannot give back: fixed decimals,
// single precision, ENUM and SET, BIT and zero padding. It depends on the dialect as well as the
// type, so the same variable can answer differently on another server.
bool TMyVariable::ReadsThroughLocal() const {
  return FKind != TMyVarKind::mvkCursor && FContext->FDialect.CompoundStatements &&
         (IsFloatWithDecimals(FTypeStr) || IsSinglePrecision(FTypeStr) || IsEnumOrSet() ||
          IsBit() || IsZeroFill(FTypeStr));
}

// Unlike ReadsThroughLocal this does not look at the dialect: the answer follows from the declared
// type alone.
bool TMyVariable::ShowsAsSent() const {
  return FKind != TMyVarKind::mvkCursor && (IsFloatingPoint(FTypeStr) || IsZeroFill(FTypeStr));
}

// The SQL that stands for the variable where its value is read. The result may be a CAST or a
// subquery and so cannot be assigned to; code that needs a target writes "@" and GlobalName
// instead, as Rewrite does for INTO lists and CALL arguments.
QString TMyVariable::Reference() const {
  const QString ref = QStringLiteral("@") + FGlobalName;
  if (FKind == TMyVarKind::mvkCursor)
    return ref;
  // No CAST gives a floating-point value fixed decimals; a column of the
  // declared type does.
  if (FContext->FDialect.JsonTables && IsFloatWithDecimals(FTypeStr))
    return QStringLiteral("(SELECT v FROM JSON_TABLE(JSON_ARRAY(") + ref +
           QStringLiteral("), '$[*]' COLUMNS (v ") + FTypeStr.trimmed() +
           QStringLiteral(" PATH '$')) AS vantixdbg_value)");
  if (ReadsThroughLocal())
    return QLatin1Char('(') + ref + QLatin1Char(')');
  const QString cast = CastTypeOf(FTypeStr, FContext->FDialect);
  // A session variable keeps integers, doubles and texts as they are, so those are read bare. It
  // does not preserve a DECIMAL's scale and holds dates and times as text, so these are cast again
  // on each read. DATE is compared whole because it has no size, while the others may carry one,
  // as in TIME(3).
  if (!cast.startsWith(QLatin1String("DECIMAL")) && cast != u"FLOAT" && cast != u"DATE" &&
      !cast.startsWith(QLatin1String("DATETIME")) && !cast.startsWith(QLatin1String("TIME")))
    return ref;
  return QStringLiteral("CAST(") + ref + QStringLiteral(" AS ") + cast + QLatin1Char(')');
}

// An empty answer means that there is no type to convert to: a cursor, or a variable whose type is
// unknown, such as the field of a FOR loop's row.
QString TMyVariable::ConvertingName() const {
  if (FKind == TMyVarKind::mvkCursor || FTypeStr.trimmed().isEmpty())
    return QString();
  // The routine's own name, so that the server's errors name the variable
  // as the routine's do; a trigger's value and a function's result take a
  // name of their own.
  if (FKind == TMyVarKind::mvkLocal || FKind == TMyVarKind::mvkParam)
    return QuoteMySqlIdentifierIfNeeded(FName, true);
  return QLatin1Char('`') + FGlobalName + QLatin1Char('`');
}

static QString TypedExpression(const QString &expr, const TMyVariable *v) {
  return v->TypedValue(expr);
}

// The recursive-descent parser; friend of the graph classes.
class TMyRoutineParser {
public:
  // The context is borrowed: Parse keeps it alive while the parser works and hands it on
  // afterwards.
  explicit TMyRoutineParser(TMyParserContext *ACtx) : FCtx(ACtx) {}
  static std::unique_ptr<TMyParserContext> Parse(const QString &Text,
                                                 bool TableNamesCaseInsensitive,
                                                 const TMyRoutineDialect &Dialect,
                                                 const TMyTriggerValueType &TriggerValueType);
  void Run();

private:
  // The row a FOR loop over a cursor's rows is in: a variable of each of
  // its fields the body names ("rec.id").
  struct Record {
    QString Name;
    TMyStatement *Block = nullptr;
    // Columns and Fields run in parallel: the field at an index belongs to the column name at the
    // same index. RecordField appends to both together.
    QStringList Columns;
    QList<TMyVariable *> Fields;
  };
  struct Scope {
    // Null just for the root scope that Run pushes ahead of a BEGIN; ParseBlock recognises it by
    // that and takes it over.
    TMyStatement *Block = nullptr;
    QHash<QString, TMyVariable *> Vars; // lower-cased name
    QHash<QString, QString> Conditions; // lower-cased name -> condition value
    // Shared because scopes are copied in and out of FScopes, while the fields found in the body
    // must all land in one Record. ParseForRows still reads that Record after its scope is gone.
    std::shared_ptr<Record> Row;        // of a FOR loop over rows
  };
  struct LabelEntry {
    // Empty for a block or loop without a label, which keeps an entry all the same so that pushes
    // and removals stay paired.
    QString Name; // lower case
    TMyStatement *Stmt;
  };

  // Valid as long as FPos stays on the list, which ends with the LEX_EOF token. A plain ++FPos is
  // therefore right only once the current token is known not to be that last one; otherwise use
  // Skip, which stops there.
  const Tok &Cur() const { return FToks[FPos]; }
  // Looking past the end answers the LEX_EOF token, whose Up is empty, so callers can test several
  // tokens ahead without checking the length.
  const Tok &Peek(int ahead = 1) const {
    return FToks[std::min<size_t>(FPos + ahead, FToks.size() - 1)];
  }
  // Up is empty for strings and names in backticks, so a column called `end` is not mistaken for
  // the keyword.
  bool AtWord(const char *word) const { return Cur().Up == QLatin1String(word); }
  bool AtDelim(const char *d) const {
    return Cur().Type == LEX_DELIM && Cur().Text == QLatin1String(d);
  }
  bool AtEnd() const { return Cur().Type == LEX_EOF; }
  // Moves on by several tokens, never beyond the end of the text.
  void Skip(size_t count) { FPos = std::min(FPos + count, FToks.size() - 1); }
  [[noreturn]] void Fail(const QString &message = QStringLiteral("Syntax error")) const {
    Fail(message, Cur());
  }
  // Does not return, which lets callers go on as if their check had passed. The recursion is left
  // by the exception, so FScopes and FLabels are not unwound and the parser must not be used
  // again.
  [[noreturn]] void Fail(const QString &message, const Tok &t) const {
    throw ParseFailure{message, t.Start, t.End - t.Start};
  }
  void ExpectWord(const char *word) {
    if (!AtWord(word))
      Fail();
    ++FPos;
  }
  void ExpectDelim(const char *d) {
    if (!AtDelim(d))
      Fail();
    ++FPos;
  }
  QString SourceOf(int fromTok, int toTok) const; // tokens [from, to)

  // Creates a node without a Parent or a length; the caller sets Parent and calls Finish.
  TMyStatement *NewStmt(TMyStmt id, int fromTok);
  void Finish(TMyStatement *s, int fromTok) const;
  TMyVariable *NewVar(const QString &name, const QString &type, TMyVarKind kind);

  void ParseHeader();
  QString ReadQualifiedName();
  void ParseParams();
  QString ParseReturnType();
  void SkipCharacteristics();
  int SkipExpression(std::initializer_list<const char *> stops, bool stopAtSemicolon = false);

  TMyStatement *ParseList(TMyStatement *parent, std::initializer_list<const char *> ends);
  TMyStatement *ParseStatement(TMyStatement *parent); // nullptr for a declaration without a node
  TMyStatement *ParseBlock(TMyStatement *parent, const QString &label, int from);
  TMyStatement *ParseLoop(TMyStatement *parent, TMyStmt id, const QString &label, int from);
  TMyStatement *ParseFor(TMyStatement *parent, const QString &label, int from);
  // A statement of a FOR loop's graph, placed on the loop's head.
  TMyStatement *NewLoopPart(TMyStmt id, TMyStatement *parent, int from);
  TMyStatement *ParseForRows(TMyStatement *parent, const QString &label, int from,
                             const QString &name);
  TMyStatement *ParseIf(TMyStatement *parent, int from);
  TMyStatement *ParseCase(TMyStatement *parent, int from);
  TMyStatement *ParseDeclare(TMyStatement *parent, int from);
  TMyStatement *ParsePlain(TMyStatement *parent, int from);
  void ParseEndLabel(const QString &label);
  TMyVariable *FindVar(const QString &name) const;
  Record *FindRecord(const QString &name) const;
  TMyVariable *RecordField(Record *record, const QString &column);
  TMyVariable *FindCursorVar();
  QString ParseCursorArguments(TMyVariable *cursor);
  TMyStatement *FindLabel(const QString &name) const;
  QString ParseConditionValue();

  QString Rewrite(int fromTok, int toTok);
  // LocalsOnly: every assignment targets a routine variable.
  QString RewriteSet(int fromTok, int toTok, bool *LocalsOnly = nullptr,
                     QStringList *Assignments = nullptr);
  // Tokens [from, to) assign a user or system variable written with at signs.
  bool IsVariableAssignment(int fromTok, int toTok) const;
  TMyVariable *TriggerVar(const Tok &side, const Tok &column);

  TMyParserContext *FCtx;
  // Filled completely at the start of Run and unchanged after it, so references to tokens stay
  // valid during parsing.
  std::vector<Tok> FToks;
  size_t FPos = 0;
  // Innermost scope last. An append may move the elements, so a reference to a scope must not be
  // kept across a call that can open another one.
  QList<Scope> FScopes;
  QList<LabelEntry> FLabels;
  // The first block created. It is set before the body's statements are parsed, because RETURN and
  // TriggerVar add variables to it.
  TMyStatement *FRoot = nullptr;
  // Keyed by side and column in lower case, such as "new.id".
  QHash<QString, TMyVariable *> FTriggerVars;
  int FBodyStart = 0;
};

// Copies the original text between the tokens, including the spaces and comments within, so a type
// or default reads as it was written.
QString TMyRoutineParser::SourceOf(int fromTok, int toTok) const {
  if (toTok <= fromTok)
    return QString();
  const int s = FToks[fromTok].Start;
  return FCtx->FText.mid(s, FToks[toTok - 1].End - s);
}

TMyStatement *TMyRoutineParser::NewStmt(TMyStmt id, int fromTok) {
  FCtx->FOwned.push_back(std::make_unique<TMyStatement>(FCtx, id));
  TMyStatement *s = FCtx->FOwned.back().get();
  s->SourceStart = FToks[fromTok].Start;
  return s;
}

// The range ends at the last token consumed so far, so the moment of the call decides what it
// covers. Calling it again later widens the range, which ParseCase and the FOR loops make use of.
void TMyRoutineParser::Finish(TMyStatement *s, int fromTok) const {
  const int last = std::max<int>(fromTok, int(FPos) - 1);
  s->SourceStart = FToks[fromTok].Start;
  s->SourceLength = std::max(0, FToks[last].End - s->SourceStart);
}

// Registers the variable in the context but in no scope and no block. Until the caller inserts it
// into a scope's Vars, FindVar does not see it, which is how the helper variables of FOR loops
// stay out of reach of the routine's text.
TMyVariable *TMyRoutineParser::NewVar(const QString &name, const QString &type, TMyVarKind kind) {
  FCtx->FOwnedVars.push_back(std::make_unique<TMyVariable>(FCtx, name, type, kind));
  TMyVariable *v = FCtx->FOwnedVars.back().get();
  FCtx->FAllVars.append(v);
  return v;
}

void TMyRoutineParser::Run() {
  TMyLexer lexer;
  lexer.Start(FCtx->FText);
  for (;;) {
    const int type = lexer.Get();
    Tok t;
    t.Type = type;
    t.Text = lexer.Value();
    // The lexer counts from 1, the tokens and the source ranges from 0.
    t.Start = lexer.TokStart() - 1;
    t.End = lexer.TokEnd() - 1;
    // Placed at the very end of the text, so an error on a missing END points there with length 0.
    if (type == LEX_EOF) {
      t.Text.clear();
      t.Start = t.End = FCtx->FText.size();
    }
    if ((type == LEX_IDENT || type == LEX_KEYWORD) && !t.Text.startsWith(QLatin1Char('`')))
      t.Up = t.Text.toUpper();
    // The range of a FOR loop: "1..3" comes as the numbers "1." and ".3",
    // "a..10" as "a", "." and ".10"; the dots go apart as two delimiters.
    if (!FToks.empty() && t.Start == FToks.back().End && t.Text.startsWith(u'.')) {
      // A reference into FToks: it must not be used after the first push_back below, which may
      // move the tokens. The new dot's position is therefore taken from it beforehand.
      Tok &before = FToks.back();
      const bool numberDot = before.Type == LEX_NUMBER && before.Text.endsWith(u'.');
      const bool delimDot = before.Type == LEX_DELIM && before.Text == u".";
      if (numberDot || delimDot) {
        // For "1..3" the tokens "1." (0 to 2) and ".3" (2 to 4) become "1" (0 to 1), a dot (1 to
        // 2), a dot (2 to 3) and "3" (3 to 4). The positions must stay exact, since ParseFor asks
        // for two dots that touch and the source ranges are cut by them.
        if (numberDot) {
          before.Text.chop(1);
          --before.End;
          Tok dot;
          dot.Type = LEX_DELIM;
          dot.Text = QStringLiteral(".");
          dot.Start = before.End;
          dot.End = dot.Start + 1;
          FToks.push_back(dot);
        }
        // Splits the dot off a number such as ".10"; a token that is just the dot is pushed below
        // unchanged.
        if (t.Type == LEX_NUMBER && t.Text.size() > 1) {
          Tok dot;
          dot.Type = LEX_DELIM;
          dot.Text = QStringLiteral(".");
          dot.Start = t.Start;
          dot.End = t.Start + 1;
          FToks.push_back(dot);
          t.Text.remove(0, 1);
          ++t.Start;
        }
      }
    }
    FToks.push_back(t);
    if (type == LEX_EOF)
      break;
  }
  if (AtEnd())
    return; // an empty body: no statements
  // Text that does not begin with CREATE is read as a bare body. FRoutineKind then stays empty,
  // and later checks accept both RETURN and NEW or OLD values for it.
  if (AtWord("CREATE"))
    ParseHeader();
  FBodyStart = int(FPos);

  // The root block holds the routine's own variables; a body that is one
  // BEGIN ... END is that block itself.
  const bool bodyIsBlock = AtWord("BEGIN") || (Peek().Type == LEX_DELIM && Peek().Text == u":" &&
                                               (Peek(2).Up == u"BEGIN"));
  // Only the header has been read by now, so this copy holds just the parameters. Variables the
  // body adds to FAllVars do not reach it.
  QList<TMyVariable *> routineVars = FCtx->FAllVars;
  if (FCtx->FRoutineKind == u"FUNCTION") {
    FCtx->FReturnValue =
        NewVar(QStringLiteral("Result"), FCtx->FReturnType, TMyVarKind::mvkReturnValue);
    routineVars << FCtx->FReturnValue;
  }
  // The function's result is left out of the scope on purpose of lookup: a name "Result" in the
  // body is not taken for it. RETURN reaches it through FReturnValue.
  Scope root;
  for (TMyVariable *v : FCtx->FAllVars)
    if (v->Kind() == TMyVarKind::mvkParam)
      root.Vars.insert(v->Name().toLower(), v);
  if (bodyIsBlock) {
    // Pushed with no Block yet. ParseBlock fills that in, so parameters and the outermost
    // declarations share one scope.
    FScopes.append(root);
    const int from = int(FPos);
    QString label;
    if (!AtWord("BEGIN")) {
      label = IdentName(Cur());
      Skip(2);
    }
    FRoot = ParseBlock(nullptr, label, from); // takes the root scope over
  } else {
    // A body of a single statement, such as a lone UPDATE, gets a block made for it, so the root
    // is a block in both cases.
    FRoot = NewStmt(STMT_BLOCK, FBodyStart);
    root.Block = FRoot;
    FScopes.append(root);
    FRoot->Stmt1 = ParseStatement(FRoot);
    FScopes.removeLast();
  }
  // One semicolon after the body is accepted; whatever follows it is an error, reported at its
  // first token.
  if (AtDelim(";"))
    ++FPos;
  if (!AtEnd())
    Fail();
  Finish(FRoot, FBodyStart);
  // Parameters and the result belong to the root; trigger values were added
  // as they were met.
  QList<TMyVariable *> own = routineVars;
  // The order is parameters, result, then what the body declared.
  own << FRoot->variables;
  FRoot->variables = own;
  FCtx->FStatements = FRoot;
}

// A name, or a schema's name, a dot and a name: the last part. A dot with
// no name after it is an error (not a step past the end of the text).
QString TMyRoutineParser::ReadQualifiedName() {
  // Overwritten at each dot, so "`shop`.`add_order`" answers add_order and the schema is dropped.
  QString name;
  for (;;) {
    if (Cur().Type != LEX_IDENT && Cur().Type != LEX_KEYWORD)
      Fail();
    name = IdentName(Cur());
    ++FPos;
    if (!AtDelim("."))
      return name;
    ++FPos;
  }
}

// CREATE [OR REPLACE] [DEFINER = ...] [AGGREGATE] {PROCEDURE | FUNCTION |
// TRIGGER | EVENT} [IF NOT EXISTS] name ...
void TMyRoutineParser::ParseHeader() {
  ++FPos;
  // Everything between CREATE and the kind of routine, such as OR REPLACE or a DEFINER clause, is
  // passed over without being checked.
  while (!AtEnd() && !AtWord("PROCEDURE") && !AtWord("FUNCTION") && !AtWord("TRIGGER") &&
         !AtWord("EVENT"))
    ++FPos;
  if (AtEnd())
    Fail();
  FCtx->FRoutineKind = Cur().Up;
  ++FPos;
  if (AtWord("IF")) {
    ++FPos;
    ExpectWord("NOT");
    ExpectWord("EXISTS");
  }
  FCtx->FRoutineName = ReadQualifiedName();
  const QString &kind = FCtx->FRoutineKind;
  if (kind == u"PROCEDURE" || kind == u"FUNCTION") {
    ParseParams();
    if (kind == u"FUNCTION") {
      ExpectWord("RETURNS");
      FCtx->FReturnType = ParseReturnType();
    }
    SkipCharacteristics();
  } else if (kind == u"TRIGGER") {
    if (!AtWord("BEFORE") && !AtWord("AFTER"))
      Fail();
    ++FPos;
    if (!AtWord("INSERT") && !AtWord("UPDATE") && !AtWord("DELETE"))
      Fail();
    ++FPos;
    ExpectWord("ON");
    FCtx->FTriggerTable = ReadQualifiedName();
    ExpectWord("FOR");
    ExpectWord("EACH");
    ExpectWord("ROW");
    // Passes the word and the name of the other trigger.
    if (AtWord("FOLLOWS") || AtWord("PRECEDES"))
      Skip(2);
  } else { // EVENT: the body follows the first DO
    while (!AtEnd() && !AtWord("DO"))
      ++FPos;
    ExpectWord("DO");
  }
  // A header needs a body after it, whereas a wholly empty text is accepted by Run.
  if (AtEnd())
    Fail();
}

void TMyRoutineParser::ParseParams() {
  ExpectDelim("(");
  if (AtDelim(")")) {
    ++FPos;
    return;
  }
  for (;;) {
    // A procedure's parameter is IN unless it says otherwise; a function's parameter has no
    // direction unless one is written.
    QString direction = FCtx->FRoutineKind == u"PROCEDURE" ? QStringLiteral("IN") : QString();
    if (AtWord("IN") || AtWord("OUT") || AtWord("INOUT")) {
      direction = Cur().Up;
      ++FPos;
    }
    if (Cur().Type != LEX_IDENT)
      Fail();
    const QString name = IdentName(Cur());
    ++FPos;
    const int typeFrom = int(FPos);
    int depth = 0;
    // Commas and closing parentheses end the type only outside its own parentheses: in "b
    // DECIMAL(10,2), c INT" the comma within (10,2) is at depth 1 and is passed, the next one ends
    // the type.
    while (!AtEnd() && !(depth == 0 && (AtDelim(",") || AtDelim(")")))) {
      if (AtDelim("("))
        ++depth;
      else if (AtDelim(")"))
        --depth;
      ++FPos;
    }
    if (AtEnd() || int(FPos) == typeFrom)
      Fail();
    TMyVariable *v = NewVar(name, SourceOf(typeFrom, int(FPos)), TMyVarKind::mvkParam);
    v->SetDirection(direction);
    if (AtDelim(")")) {
      ++FPos;
      return;
    }
    ++FPos;
  }
}

// Nothing marks the end of the type in a header, so it is read word by word: the type, its size or
// value list, then the attributes known to belong to a type. For "VARCHAR(20) CHARSET utf8mb4
// DETERMINISTIC BEGIN" it stops before DETERMINISTIC. An attribute missing from this list would be
// taken for a characteristic or the start of the body.
QString TMyRoutineParser::ParseReturnType() {
  const int from = int(FPos);
  if (Cur().Type != LEX_IDENT && Cur().Type != LEX_KEYWORD)
    Fail();
  ++FPos;
  if (Cur().Up == u"PRECISION" || Cur().Up == u"VARYING")
    ++FPos;
  if (AtDelim("(")) {
    int depth = 0;
    do {
      if (AtDelim("("))
        ++depth;
      else if (AtDelim(")"))
        --depth;
      ++FPos;
    } while (!AtEnd() && depth > 0);
  }
  for (;;) {
    const QString &w = Cur().Up;
    if (w == u"UNSIGNED" || w == u"SIGNED" || w == u"ZEROFILL" || w == u"BINARY" || w == u"ASCII" ||
        w == u"UNICODE" || w == u"BYTE") {
      ++FPos;
    } else if (w == u"CHARSET" || w == u"COLLATE") {
      Skip(2);
    } else if (w == u"CHARACTER" && Peek().Up == u"SET") {
      Skip(3);
    } else {
      break;
    }
  }
  return SourceOf(from, int(FPos));
}

// Characteristics may come in any order and number. The first word that starts none of them is
// left as the start of the body, so the two-word forms are checked on both words before they are
// skipped.
void TMyRoutineParser::SkipCharacteristics() {
  for (;;) {
    const QString &w = Cur().Up;
    if (w == u"COMMENT") {
      Skip(2);
    } else if (w == u"LANGUAGE" || w == u"CONTAINS") {
      Skip(2);
    } else if (w == u"DETERMINISTIC") {
      ++FPos;
    } else if (w == u"NOT" && Peek().Up == u"DETERMINISTIC") {
      Skip(2);
    } else if (w == u"NO" && Peek().Up == u"SQL") {
      Skip(2);
    } else if ((w == u"READS" || w == u"MODIFIES") && Peek().Up == u"SQL") {
      Skip(3);
    } else if (w == u"SQL" && Peek().Up == u"SECURITY") {
      Skip(3);
    } else {
      return;
    }
  }
}

// Moves to the first of the stop words (or ";") outside parentheses and
// CASE expressions; answers the token index where it stopped.
int TMyRoutineParser::SkipExpression(std::initializer_list<const char *> stops,
                                     bool stopAtSemicolon) {
  // A stop word counts only when both are 0. In "IF CASE a WHEN 1 THEN 0 ELSE 1 END THEN" the
  // first THEN lies within the CASE and is passed; after END brings cases back to 0, the second
  // THEN stops the search.
  int depth = 0, cases = 0;
  const int from = int(FPos);
  for (; !AtEnd(); ++FPos) {
    if (AtDelim("(")) {
      ++depth;
      continue;
    }
    if (AtDelim(")")) {
      --depth;
      continue;
    }
    if (depth > 0)
      continue;
    // Tested before the CASE count, so a semicolon outside parentheses ends or fails the
    // expression even while a CASE is still open.
    if (AtDelim(";")) {
      if (stopAtSemicolon)
        break;
      Fail();
    }
    if (AtWord("CASE")) {
      ++cases;
      continue;
    }
    if (cases > 0) {
      if (AtWord("END"))
        --cases;
      continue;
    }
    bool stop = false;
    for (const char *w : stops)
      stop = stop || AtWord(w);
    if (stop)
      break;
  }
  // An empty expression is an error, as in "RETURN ;" or "IF THEN".
  if (int(FPos) == from)
    Fail();
  // With stopAtSemicolon the end of the text is a proper end too, for a body whose last statement
  // has no semicolon. The stop token itself is not consumed.
  if (AtEnd() && !stopAtSemicolon)
    Fail();
  return int(FPos);
}

TMyStatement *TMyRoutineParser::ParseList(TMyStatement *parent,
                                          std::initializer_list<const char *> ends) {
  // Links the statements through Next and answers the first, or null for an empty list; whether
  // that is allowed is up to the caller. The word that ends the list is left for the caller to
  // consume, because it may matter which one it was.
  TMyStatement *first = nullptr, *last = nullptr;
  for (;;) {
    if (AtEnd())
      Fail();
    bool atEnd = false;
    for (const char *w : ends)
      atEnd = atEnd || AtWord(w);
    if (atEnd)
      break;
    TMyStatement *s = ParseStatement(parent);
    ExpectDelim(";");
    // Handlers, conditions and cursors are recorded in the scope or the block and have no node, so
    // they are left out of the chain.
    if (!s)
      continue;
    if (last)
      last->Next = s;
    else
      first = s;
    last = s;
  }
  return first;
}

TMyStatement *TMyRoutineParser::ParseStatement(TMyStatement *parent) {
  const int from = int(FPos);
  QString label;
  // A word with a colon after it is a label, and only a block or a loop may carry one.
  if ((Cur().Type == LEX_IDENT || Cur().Type == LEX_KEYWORD) && Peek().Type == LEX_DELIM &&
      Peek().Text == u":") {
    label = IdentName(Cur());
    Skip(2);
    if (!AtWord("BEGIN") && !AtWord("LOOP") && !AtWord("WHILE") && !AtWord("REPEAT") &&
        !AtWord("FOR"))
      Fail();
  }
  TMyStatement *s = nullptr;
  // BEGIN WORK and a BEGIN with a semicolon right after it start a transaction. They fail the
  // block test below and reach ParsePlain as ordinary SQL.
  if (AtWord("FOR"))
    s = ParseFor(parent, label, from);
  else if (AtWord("BEGIN") && Peek().Up != u"WORK" &&
           !(Peek().Type == LEX_DELIM && Peek().Text == u";"))
    s = ParseBlock(parent, label, from);
  else if (AtWord("LOOP"))
    s = ParseLoop(parent, STMT_LOOP, label, from);
  else if (AtWord("WHILE"))
    s = ParseLoop(parent, STMT_WHILE, label, from);
  else if (AtWord("REPEAT"))
    s = ParseLoop(parent, STMT_REPEAT, label, from);
  else if (AtWord("IF"))
    s = ParseIf(parent, from);
  else if (AtWord("CASE"))
    s = ParseCase(parent, from);
  else if (AtWord("DECLARE"))
    return ParseDeclare(parent, from);
  else if (AtWord("LEAVE") || AtWord("ITERATE")) {
    const bool leave = AtWord("LEAVE");
    ++FPos;
    if (Cur().Type != LEX_IDENT && Cur().Type != LEX_KEYWORD)
      Fail();
    TMyStatement *target = FindLabel(IdentName(Cur()));
    // LEAVE may name a block as well as a loop, ITERATE only a loop, since a block has no next
    // round.
    if (!target || (!leave && target->id == STMT_BLOCK))
      Fail(QStringLiteral("%1 with no matching label: %2")
               .arg(leave ? QStringLiteral("LEAVE") : QStringLiteral("ITERATE"), IdentName(Cur())));
    ++FPos;
    s = NewStmt(leave ? STMT_LEAVE : STMT_ITERATE, from);
    s->FTarget = target;
  } else if (AtWord("RETURN")) {
    if (!FCtx->FRoutineKind.isEmpty() && FCtx->FRoutineKind != u"FUNCTION")
      Fail(QStringLiteral("RETURN is only allowed in a FUNCTION"));
    ++FPos;
    const int exprFrom = int(FPos);
    const int exprTo = SkipExpression({}, true);
    // A bare body has no RETURNS, so the first RETURN creates the result here. Its type is empty,
    // hence the value is stored without a cast.
    if (!FCtx->FReturnValue) {
      FCtx->FReturnValue = NewVar(QStringLiteral("Result"), QString(), TMyVarKind::mvkReturnValue);
      FRoot->variables.append(FCtx->FReturnValue);
    }
    s = NewStmt(STMT_RETURN, from);
    // RETURN carries the request that assigns the expression to the result variable, converted to
    // the declared type if there is one.
    s->FSql = FCtx->AssignmentRequest({{FCtx->FReturnValue, Rewrite(exprFrom, exprTo)}});
  } else if (AtWord("OPEN") || AtWord("CLOSE")) {
    const bool open = AtWord("OPEN");
    ++FPos;
    s = NewStmt(open ? STMT_OPEN : STMT_CLOSE, from);
    s->FCursor = FindCursorVar();
    // The arguments are turned into a request that must run before the cursor's query, because the
    // query reads its parameters from the variables set by it.
    if (open)
      s->FOpenArguments = ParseCursorArguments(s->FCursor);
  } else if (AtWord("FETCH")) {
    ++FPos;
    if (AtWord("NEXT")) {
      ++FPos;
      ExpectWord("FROM");
    } else if (AtWord("FROM")) {
      ++FPos;
    }
    s = NewStmt(STMT_FETCH, from);
    s->FCursor = FindCursorVar();
    ExpectWord("INTO");
    for (;;) {
      if (Cur().Type != LEX_IDENT && Cur().Type != LEX_KEYWORD)
        Fail();
      // The targets must be variables of the routine. FindVar also answers cursors, so the kind
      // has to be checked as well.
      TMyVariable *v = FindVar(IdentName(Cur()));
      if (!v || v->Kind() == TMyVarKind::mvkCursor)
        Fail(QStringLiteral("Undeclared variable: %1").arg(IdentName(Cur())));
      s->FFetchVars.append(v);
      ++FPos;
      if (!AtDelim(","))
        break;
      ++FPos;
    }
  } else {
    s = ParsePlain(parent, from);
  }
  // The loops and blocks set Parent themselves before their bodies are parsed; here it is set for
  // the remaining kinds too. The semicolon is not consumed yet, so the range ends before it.
  s->Parent = parent;
  Finish(s, from);
  return s;
}

TMyStatement *TMyRoutineParser::ParseBlock(TMyStatement *parent, const QString &label, int from) {
  ExpectWord("BEGIN");
  if (AtWord("NOT")) {
    ++FPos;
    ExpectWord("ATOMIC");
  }
  // The first block of the run becomes the root, later ones are ordinary blocks.
  TMyStatement *s = FRoot ? NewStmt(STMT_BLOCK, from) : (FRoot = NewStmt(STMT_BLOCK, from));
  s->Parent = parent;
  s->FLabel = label;
  // A last scope without a Block is the root scope prepared by Run; it is taken off and filled in,
  // so that the parameters can be found inside. In other cases the block starts with an empty
  // scope.
  Scope scope = FScopes.isEmpty() || FScopes.last().Block ? Scope() : FScopes.takeLast();
  scope.Block = s;
  FScopes.append(scope);
  // Pushed before the body and removed after END, so a label can be reached only from within its
  // block.
  FLabels.append({label.toLower(), s});
  s->Stmt1 = ParseList(s, {"END"});
  ExpectWord("END");
  ParseEndLabel(label);
  FLabels.removeLast();
  FScopes.removeLast();
  Finish(s, from);
  return s;
}

TMyStatement *TMyRoutineParser::ParseLoop(TMyStatement *parent, TMyStmt id, const QString &label,
                                          int from) {
  ++FPos;
  TMyStatement *s = NewStmt(id, from);
  s->Parent = parent;
  s->FLabel = label;
  FLabels.append({label.toLower(), s});
  if (id == STMT_WHILE) {
    // Taken into a variable first: SkipExpression moves FPos, and the order in which a call's
    // arguments are evaluated is not fixed.
    const int c = int(FPos);
    s->FSql = Rewrite(c, SkipExpression({"DO"}));
    ExpectWord("DO");
  }
  s->Stmt1 = ParseList(s, {id == STMT_REPEAT ? "UNTIL" : "END"});
  // A loop needs at least one statement in its body, while BEGIN ... END may be empty.
  if (!s->Stmt1)
    Fail();
  if (id == STMT_REPEAT) {
    ExpectWord("UNTIL");
    const int c = int(FPos);
    // The test of REPEAT stands after the body, yet it is kept in FSql just like the one of WHILE.
    // WHILE goes on while it is true, REPEAT ends once it is true.
    s->FSql = Rewrite(c, SkipExpression({"END"}));
  }
  ExpectWord("END");
  ExpectWord(id == STMT_LOOP ? "LOOP" : id == STMT_WHILE ? "WHILE" : "REPEAT");
  ParseEndLabel(label);
  FLabels.removeLast();
  Finish(s, from);
  return s;
}

// FOR i IN [REVERSE] lower .. upper DO ... END FOR runs as a block of its
// own that declares i and keeps the other bound, evaluated once:
//   i = lower - 1, bound = upper;
//   WHILE i < bound DO i = i + 1; ... END WHILE
// (REVERSE: i = upper + 1, bound = lower, i > bound, i - 1). The count goes
// up before the body, so ITERATE, which goes to the test, counts too. A FOR
// over a cursor's rows has no statement of the graph: said as such.
TMyStatement *TMyRoutineParser::ParseFor(TMyStatement *parent, const QString &label, int from) {
  ++FPos;
  if (Cur().Type != LEX_IDENT && Cur().Type != LEX_KEYWORD)
    Fail();
  const QString name = IdentName(Cur());
  ++FPos;
  ExpectWord("IN");
  const bool reverse = AtWord("REVERSE");
  if (reverse)
    ++FPos;
  // The lower bound ends at the two dots; a cursor or a query has none.
  const int lowerFrom = int(FPos);
  int depth = 0;
  int dots = -1;
  // Only looks ahead and leaves FPos alone, so ParseForRows can start from the same token. The
  // search ends at DO or a semicolon outside parentheses; the dot of a name like "t.a" does not
  // count, since no second dot touches it.
  for (size_t i = FPos; i < FToks.size() && FToks[i].Type != LEX_EOF; ++i) {
    const Tok &t = FToks[i];
    if (t.Type == LEX_DELIM && t.Text == u"(")
      ++depth;
    else if (t.Type == LEX_DELIM && t.Text == u")")
      --depth;
    else if (depth == 0 && (t.Up == u"DO" || (t.Type == LEX_DELIM && t.Text == u";")))
      break;
    else if (depth == 0 && t.Type == LEX_DELIM && t.Text == u"." && i + 1 < FToks.size() &&
             FToks[i + 1].Type == LEX_DELIM && FToks[i + 1].Text == u"." &&
             FToks[i + 1].Start == t.End) {
      dots = int(i);
      break;
    }
  }
  if (dots < 0)
    return ParseForRows(parent, label, from, name);
  if (dots == lowerFrom)
    Fail();
  // Both bounds are rewritten before the counter enters a scope, so in "FOR i IN i..10" the second
  // i is a variable of an outer scope.
  const QString lower = Rewrite(lowerFrom, dots);
  FPos = size_t(dots + 2);
  const int upperFrom = int(FPos);
  const QString upper = Rewrite(upperFrom, SkipExpression({"DO"}));
  ExpectWord("DO");

  TMyStatement *block = NewLoopPart(STMT_BLOCK, parent, from);
  Scope scope;
  scope.Block = block;
  TMyVariable *counter = NewVar(name, QStringLiteral("BIGINT"), TMyVarKind::mvkLocal);
  // Known to the requests only: the list of variables does not show it.
  TMyVariable *bound =
      NewVar(QStringLiteral("vantixdbg_for_bound"), QStringLiteral("BIGINT"), TMyVarKind::mvkLocal);
  scope.Vars.insert(name.toLower(), counter);
  block->variables.append(counter);
  FScopes.append(scope);

  TMyStatement *start = NewLoopPart(STMT_STATEMENT, block, from);
  start->FSetsLocals = true;
  // For "1..3" this sets i to (1) - 1 = 0 and the bound to 3, and the body runs with 1, 2 and 3.
  // With REVERSE it sets i to (3) + 1 = 4 and the bound to 1, and the body runs with 3, 2 and 1.
  // The parentheses keep the 1 apart from an expression of weaker operators.
  start->FSql = FCtx->AssignmentRequest(
      {{counter, QStringLiteral("(") + (reverse ? upper : lower) +
                     (reverse ? QStringLiteral(") + 1") : QStringLiteral(") - 1"))},
       {bound, reverse ? lower : upper}});
  block->Stmt1 = start;

  TMyStatement *loop = NewLoopPart(STMT_WHILE, block, from);
  loop->FLabel = label;
  loop->FSql = counter->Reference() + (reverse ? QStringLiteral(" > ") : QStringLiteral(" < ")) +
               bound->Reference();
  start->Next = loop;

  // The step is the first statement of the loop's body and the user's statements follow it through
  // Next.
  TMyStatement *step = NewLoopPart(STMT_STATEMENT, loop, from);
  step->FSetsLocals = true;
  step->FSql = FCtx->AssignmentRequest(
      {{counter,
        counter->Reference() + (reverse ? QStringLiteral(" - 1") : QStringLiteral(" + 1"))}});
  loop->Stmt1 = step;

  // The label stands for the loop, not for the block around it, so ITERATE finds a target that it
  // accepts.
  FLabels.append({label.toLower(), loop});
  step->Next = ParseList(loop, {"END"});
  ExpectWord("END");
  ExpectWord("FOR");
  ParseEndLabel(label);
  FLabels.removeLast();
  FScopes.removeLast();
  // ParseStatement calls Finish on this block again, so it covers the whole FOR statement, while
  // the parts made here keep to the line from FOR to DO.
  return block;
}

// FOR rec IN cursor DO ... END FOR, or FOR rec IN (SELECT ...) DO: a block
// that opens the cursor, a LOOP whose FETCH gives each field the body names
// ("rec.id") the column of that name and ends the loop past the last row,
// and the cursor's CLOSE after the loop (where LEAVE goes too).
TMyStatement *TMyRoutineParser::ParseForRows(TMyStatement *parent, const QString &label, int from,
                                             const QString &name) {
  TMyVariable *cursor = nullptr;
  QString arguments;
  if (AtDelim("(")) {
    ++FPos;
    const int q = int(FPos);
    // Finds the parenthesis that closes the query: those within it, as in "(SELECT MAX(id) FROM
    // t)", raise the depth and are passed.
    for (int depth = 0; !AtEnd() && !(depth == 0 && AtDelim(")")); ++FPos)
      depth += AtDelim("(") ? 1 : AtDelim(")") ? -1 : 0;
    const int end = int(FPos);
    if (!AtDelim(")") || end == q)
      Fail();
    cursor = NewVar(QStringLiteral("vantixdbg_for_rows"), QStringLiteral("cursor"),
                    TMyVarKind::mvkCursor);
    // The query is rewritten before the row's scope is opened, so it cannot refer to the row it
    // produces.
    cursor->FCursorQuery = Rewrite(q, end);
    ++FPos;
  } else if (Cur().Type == LEX_IDENT || Cur().Type == LEX_KEYWORD) {
    cursor = FindVar(IdentName(Cur()));
    if (!cursor || cursor->Kind() != TMyVarKind::mvkCursor)
      Fail(QStringLiteral("Undefined CURSOR: %1").arg(IdentName(Cur())));
    ++FPos;
    arguments = ParseCursorArguments(cursor);
  } else {
    Fail();
  }
  ExpectWord("DO");

  TMyStatement *block = NewLoopPart(STMT_BLOCK, parent, from);
  // Starts without fields. Each "rec.id" met while the body is rewritten adds one through
  // RecordField.
  auto row = std::make_shared<Record>();
  row->Name = name;
  row->Block = block;
  Scope scope;
  scope.Block = block;
  scope.Row = row;
  FScopes.append(scope);

  TMyStatement *open = NewLoopPart(STMT_OPEN, block, from);
  open->FCursor = cursor;
  open->FOpenArguments = arguments;
  block->Stmt1 = open;

  TMyStatement *loop = NewLoopPart(STMT_LOOP, block, from);
  loop->FLabel = label;
  open->Next = loop;

  TMyStatement *fetch = NewLoopPart(STMT_FETCH, loop, from);
  fetch->FCursor = cursor;
  fetch->FFetchByName = true;
  // The loop that the fetch ends when no row is left.
  fetch->FTarget = loop;
  loop->Stmt1 = fetch;

  TMyStatement *close = NewLoopPart(STMT_CLOSE, block, from);
  close->FCursor = cursor;
  loop->Next = close;

  FLabels.append({label.toLower(), loop});
  fetch->Next = ParseList(loop, {"END"});
  ExpectWord("END");
  ExpectWord("FOR");
  ParseEndLabel(label);
  FLabels.removeLast();
  FScopes.removeLast();
  // Filled in only now, because the fields are not known until the whole body has been parsed.
  // Doing this before ParseList would leave the fetch with empty lists.
  fetch->FFetchVars = row->Fields;
  fetch->FFetchColumns = row->Columns;
  return block;
}

// Called once the head has been consumed, so the range runs from FOR, or its label, to DO.
TMyStatement *TMyRoutineParser::NewLoopPart(TMyStmt id, TMyStatement *parent, int from) {
  TMyStatement *s = NewStmt(id, from);
  s->Parent = parent;
  Finish(s, from);
  return s;
}

TMyRoutineParser::Record *TMyRoutineParser::FindRecord(const QString &name) const {
  for (qsizetype i = FScopes.size() - 1; i >= 0; --i) {
    // Within one scope the variables are looked at before the row, and inner scopes before outer
    // ones, as FindVar does.
    if (FScopes[i].Vars.contains(name.toLower()))
      return nullptr; // a variable of an inner scope hides the row
    if (FScopes[i].Row && FScopes[i].Row->Name.compare(name, Qt::CaseInsensitive) == 0)
      return FScopes[i].Row.get();
  }
  return nullptr;
}

// One variable per column however its case is written: "rec.id" and "rec.ID" share it. The type is
// unknown and left empty, so its value is used without a cast. It goes into the block's list but
// not into a scope, as it can be reached only through the row's name.
TMyVariable *TMyRoutineParser::RecordField(Record *record, const QString &column) {
  for (qsizetype i = 0; i < record->Columns.size(); ++i)
    if (record->Columns[i].compare(column, Qt::CaseInsensitive) == 0)
      return record->Fields[i];
  TMyVariable *v =
      NewVar(record->Name + QLatin1Char('.') + column, QString(), TMyVarKind::mvkLocal);
  record->Columns << column;
  record->Fields << v;
  record->Block->variables.append(v);
  return v;
}

// The label after END is optional, but if there is one it must repeat the label at the start,
// regardless of case.
void TMyRoutineParser::ParseEndLabel(const QString &label) {
  if ((Cur().Type == LEX_IDENT || Cur().Type == LEX_KEYWORD) && !AtDelim(";")) {
    // These words are not taken for a label and are left in place; the caller then finds that a
    // semicolon is missing and reports the error there.
    if (Cur().Up == u"IF" || Cur().Up == u"LOOP" || Cur().Up == u"WHILE" || Cur().Up == u"REPEAT" ||
        Cur().Up == u"CASE")
      return;
    if (label.isEmpty() || IdentName(Cur()).compare(label, Qt::CaseInsensitive) != 0)
      Fail(QStringLiteral("End-label %1 without match").arg(IdentName(Cur())));
    ++FPos;
  }
}

TMyStatement *TMyRoutineParser::ParseIf(TMyStatement *parent, int from) {
  // Passes IF, or ELSEIF when called for a nested branch.
  ++FPos;
  TMyStatement *s = NewStmt(STMT_IF, from);
  s->Parent = parent;
  const int c = int(FPos);
  s->FSql = Rewrite(c, SkipExpression({"THEN"}));
  ExpectWord("THEN");
  s->Stmt1 = ParseList(s, {"ELSEIF", "ELSE", "END"});
  if (AtWord("ELSEIF")) {
    const int elseFrom = int(FPos);
    // An ELSEIF becomes an IF of its own in the outer one's Stmt2. The innermost call consumes the
    // one END IF of the chain, so this branch must return without expecting it again.
    TMyStatement *inner = ParseIf(s, elseFrom); // consumes END IF
    inner->Parent = s;
    s->Stmt2 = inner;
    Finish(s, from);
    return s;
  }
  if (AtWord("ELSE")) {
    ++FPos;
    s->Stmt2 = ParseList(s, {"END"});
  }
  ExpectWord("END");
  ExpectWord("IF");
  Finish(s, from);
  return s;
}

// CASE becomes a chain of IF tests, one per WHEN.
TMyStatement *TMyRoutineParser::ParseCase(TMyStatement *parent, int from) {
  ++FPos;
  QString operand;
  // Text before the first WHEN makes it a simple CASE with an operand. Without it, operand stays
  // empty and each WHEN holds a condition of its own.
  if (!AtWord("WHEN")) {
    const int c = int(FPos);
    const int end = SkipExpression({"WHEN"});
    operand = Rewrite(c, end);
    // The routine holds the operand as a value of its kind: an ENUM or SET
    // variable by itself is its text, which each WHEN is compared with.
    if (end == c + 1 && FToks[c].Type == LEX_IDENT)
      if (const TMyVariable *v = FindVar(IdentName(FToks[c])); v && v->IsEnumOrSet())
        operand = QStringLiteral("CONCAT(") + operand + QLatin1Char(')');
  }
  TMyStatement *first = nullptr, *prev = nullptr;
  QStringList tests; // of a simple CASE: the operand's value with each WHEN
  while (AtWord("WHEN")) {
    const int whenFrom = int(FPos);
    ++FPos;
    const int c = int(FPos);
    const QString value = Rewrite(c, SkipExpression({"THEN"}));
    TMyStatement *s = NewStmt(STMT_IF, whenFrom);
    s->FSql = operand.isEmpty() ? value
                                : QStringLiteral("(") + operand + QStringLiteral(") = (") + value +
                                      QStringLiteral(")");
    // Besides its own test, each branch of a simple CASE knows the head of the chain and its
    // number from 1 up. These belong to FCaseSql below, which answers the number of the branch
    // that matches.
    if (!operand.isEmpty()) {
      tests << QStringLiteral("WHEN vantixdbg_case.operand = (") + value +
                   QStringLiteral(") THEN ") + QString::number(tests.size() + 1);
      s->FCaseHead = first ? first : s;
      s->FCaseWhen = int(tests.size());
    }
    // Called before THEN is consumed, so the node covers just "WHEN value".
    Finish(s, whenFrom);
    ExpectWord("THEN");
    s->Stmt1 = ParseList(s, {"WHEN", "ELSE", "END"});
    if (!s->Stmt1)
      Fail();
    // The next WHEN is the else part of the one before it, which gives the order of tests the
    // server uses: the first match wins.
    if (prev) {
      s->Parent = prev;
      prev->Stmt2 = s;
    } else {
      s->Parent = parent;
      first = s;
    }
    prev = s;
  }
  if (!first)
    Fail();
  if (AtWord("ELSE")) {
    ++FPos;
    prev->Stmt2 = ParseList(prev, {"END"});
  } else {
    // The server raises an error when no WHEN matches and there is no ELSE, so the last branch is
    // marked.
    prev->FCaseNotFound = true;
  }
  ExpectWord("END");
  ExpectWord("CASE");
  // The operand once, held in a column of its own type (a derived table
  // with a LIMIT is not merged into the query, so it is evaluated once):
  // a date compares as a date, a text in its collation, as the server's
  // copy of the operand does.
  if (!tests.isEmpty())
    first->FCaseSql = QStringLiteral("SELECT CASE ") + tests.join(QLatin1Char(' ')) +
                      QStringLiteral(" ELSE 0 END FROM (SELECT (") + operand +
                      QStringLiteral(") AS operand LIMIT 1) AS vantixdbg_case");
  // Widens the head from its own WHEN to the whole CASE statement.
  Finish(first, from);
  return first;
}

TMyStatement *TMyRoutineParser::ParseDeclare(TMyStatement *parent, int from) {
  ++FPos;
  // By index: the handler's body may add scopes, which moves the list.
  const qsizetype scopeIndex = FScopes.size() - 1;
  if (AtWord("CONTINUE") || AtWord("EXIT") || AtWord("UNDO")) {
    TMyHandler h;
    h.Kind = AtWord("EXIT") ? TMyHandler::hkExit : TMyHandler::hkContinue;
    ++FPos;
    ExpectWord("HANDLER");
    ExpectWord("FOR");
    for (;;) {
      h.Conditions << ParseConditionValue();
      if (!AtDelim(","))
        break;
      ++FPos;
    }
    // Parsed without a Parent, as the body is not part of the statements around it. FScopeParent
    // ties it to the declaring block instead.
    TMyStatement *body = ParseStatement(nullptr);
    if (!body)
      Fail();
    TMyStatement *block = FScopes[scopeIndex].Block;
    body->FScopeParent = block;
    h.Body = body;
    block->FHandlers.append(h);
    return nullptr;
  }
  // Holds until something is appended to FScopes. The cursor branch below does append, so it looks
  // its scope up again by index.
  Scope &scope = FScopes[scopeIndex];
  if (Cur().Type != LEX_IDENT && Cur().Type != LEX_KEYWORD)
    Fail();
  if (Peek().Up == u"CONDITION") {
    const QString name = IdentName(Cur()).toLower();
    Skip(2);
    ExpectWord("FOR");
    // A condition declared by name is resolved here to its value, so handlers store the SQLSTATE
    // or error number and not the name.
    const QString value = ParseConditionValue();
    scope.Conditions.insert(name, value);
    return nullptr;
  }
  if (Peek().Up == u"CURSOR") {
    const QString name = IdentName(Cur());
    Skip(2);
    // The parameters are variables that only the cursor's query sees.
    Scope params;
    // Shares the declaring block; this scope is pushed just while the query is rewritten.
    params.Block = scope.Block;
    QList<TMyVariable *> paramVars;
    if (AtDelim("(")) {
      ++FPos;
      for (;;) {
        if (Cur().Type != LEX_IDENT && Cur().Type != LEX_KEYWORD)
          Fail();
        const QString param = IdentName(Cur());
        ++FPos;
        const int typeFrom = int(FPos);
        // The type runs to a comma or parenthesis outside its own parentheses, as for the
        // parameters of a routine.
        for (int depth = 0; !AtEnd() && !(depth == 0 && (AtDelim(",") || AtDelim(")"))); ++FPos)
          depth += AtDelim("(") ? 1 : AtDelim(")") ? -1 : 0;
        if (AtEnd() || int(FPos) == typeFrom)
          Fail();
        TMyVariable *p = NewVar(param, SourceOf(typeFrom, int(FPos)), TMyVarKind::mvkLocal);
        params.Vars.insert(param.toLower(), p);
        paramVars.append(p);
        if (AtDelim(")"))
          break;
        ++FPos;
      }
      ++FPos;
    }
    ExpectWord("FOR");
    const int q = int(FPos);
    const int end = SkipExpression({}, true);
    // On top of the stack, so a parameter hides a variable of the same name in the query. It is
    // removed right after, and later statements see the outer variable again.
    FScopes.append(params);
    const QString query = Rewrite(q, end);
    FScopes.removeLast();
    TMyVariable *v = NewVar(name, QStringLiteral("cursor"), TMyVarKind::mvkCursor);
    v->FCursorQuery = query;
    v->FCursorParams = paramVars;
    Scope &declaring = FScopes[scopeIndex];
    // Cursors live in the same table as variables, so callers of FindVar have to look at the kind.
    // Rewrite leaves a name that means a cursor untouched.
    declaring.Vars.insert(name.toLower(), v);
    declaring.Block->variables.append(v);
    return nullptr;
  }
  QStringList names;
  QList<const Tok *> nameToks;
  for (;;) {
    if (Cur().Type != LEX_IDENT && Cur().Type != LEX_KEYWORD)
      Fail();
    names << IdentName(Cur());
    nameToks << &Cur();
    ++FPos;
    if (!AtDelim(","))
      break;
    ++FPos;
  }
  const int typeFrom = int(FPos);
  while (!AtEnd() && !AtDelim(";") && !AtWord("DEFAULT"))
    ++FPos;
  if (int(FPos) == typeFrom)
    Fail();
  const QString type = SourceOf(typeFrom, int(FPos));
  QString def = QStringLiteral("NULL");
  if (AtWord("DEFAULT")) {
    ++FPos;
    const int d = int(FPos);
    // Rewritten before the new names enter the scope, so "DECLARE x INT DEFAULT x" reads an outer
    // x.
    def = Rewrite(d, SkipExpression({}, true));
  }
  // A declaration is a statement that runs: without a DEFAULT it sets the variable to NULL. A
  // block entered again, in a loop for example, thus starts with fresh values and not those of the
  // round before.
  TMyStatement *s = NewStmt(STMT_STATEMENT, from);
  s->FSetsLocals = true;
  s->Parent = parent;
  QStringList assignments;
  QList<QPair<TMyVariable *, QString>> typed;
  // With several names each one gets the same type and its own copy of the default: "DECLARE a, b
  // INT DEFAULT 0" makes two assignments.
  for (const QString &name : names) {
    TMyVariable *v = NewVar(name, type, TMyVarKind::mvkLocal);
    scope.Vars.insert(name.toLower(), v);
    scope.Block->variables.append(v);
    assignments << QStringLiteral("@") + v->GlobalName() + QStringLiteral(" = ") + def;
    typed.append({v, def});
  }
  // NULL is NULL in every type.
  s->FSql = def == u"NULL" ? QStringLiteral("SET ") + assignments.join(QStringLiteral(", "))
                           : FCtx->AssignmentRequest(typed);
  Finish(s, from);
  return s;
}

// Brings a condition to one spelling: "SQLEXCEPTION", "SQLWARNING", "NOT FOUND", "SQLSTATE 45000"
// or an error number as text, such as "1062".
QString TMyRoutineParser::ParseConditionValue() {
  if (AtWord("SQLEXCEPTION") || AtWord("SQLWARNING")) {
    const QString v = Cur().Up;
    ++FPos;
    return v;
  }
  if (AtWord("NOT") && Peek().Up == u"FOUND") {
    Skip(2);
    return QStringLiteral("NOT FOUND");
  }
  if (AtWord("SQLSTATE")) {
    ++FPos;
    if (AtWord("VALUE"))
      ++FPos;
    if (Cur().Type != LEX_STRING)
      Fail();
    // Drops the quotes; an SQLSTATE has exactly five characters.
    const QString state = Cur().Text.mid(1, Cur().Text.size() - 2);
    if (state.size() != 5)
      Fail();
    ++FPos;
    return QStringLiteral("SQLSTATE ") + state;
  }
  if (Cur().Type == LEX_NUMBER) {
    const QString v = Cur().Text;
    ++FPos;
    return v;
  }
  if (Cur().Type == LEX_IDENT) {
    const QString name = IdentName(Cur()).toLower();
    // The innermost declaration of the name wins.
    for (int i = FScopes.size() - 1; i >= 0; --i) {
      const auto it = FScopes[i].Conditions.constFind(name);
      if (it != FScopes[i].Conditions.constEnd()) {
        ++FPos;
        return it.value();
      }
    }
    Fail(QStringLiteral("Undefined CONDITION: %1").arg(IdentName(Cur())));
  }
  Fail();
}

// Takes whatever the other branches did not recognise, up to a semicolon outside parentheses, as
// SQL for the server. Its grammar is not checked here apart from the parentheses, so other
// mistakes show when the statement runs.
TMyStatement *TMyRoutineParser::ParsePlain(TMyStatement *parent, int from) {
  Q_UNUSED(parent);
  // Words that close or continue a construct cannot start a statement. Without this check a stray
  // ELSE would be sent to the server as SQL.
  if (AtDelim(";") || AtWord("END") || AtWord("ELSE") || AtWord("ELSEIF") || AtWord("UNTIL") ||
      AtWord("WHEN") || AtWord("THEN") || AtDelim(")"))
    Fail();
  int depth = 0;
  while (!AtEnd() && !(depth == 0 && AtDelim(";"))) {
    if (AtDelim("("))
      ++depth;
    else if (AtDelim(")") && --depth < 0)
      Fail();
    ++FPos;
  }
  TMyStatement *s = NewStmt(STMT_STATEMENT, from);
  if (FToks[from].Up == u"SET") {
    bool localsOnly = false;
    // FSetsLocals ends up true only if each assignment targets a routine variable or a trigger's
    // NEW value.
    s->FSql = RewriteSet(from, int(FPos), &localsOnly, &s->FAssignments);
    s->FSetsLocals = localsOnly;
  } else {
    s->FSql = Rewrite(from, int(FPos));
  }
  if (FToks[from].Up == u"SELECT") {
    int d = 0;
    for (int i = from; i < int(FPos); ++i) {
      const Tok &t = FToks[i];
      if (t.Type == LEX_DELIM && t.Text == u"(")
        ++d;
      else if (t.Type == LEX_DELIM && t.Text == u")")
        --d;
      else if (d == 0 && t.Up == u"INTO" && !s->FSelectInto) {
        s->FSelectInto = true;
        // Steps over name and comma in pairs, as in "INTO a, @b, c". A target that is no routine
        // variable is not recorded, but the list goes on after it.
        for (int j = i + 1; j < int(FPos); j += 2) {
          TMyVariable *v = FToks[j].Type == LEX_IDENT ? FindVar(IdentName(FToks[j])) : nullptr;
          if (v && v->Kind() != TMyVarKind::mvkCursor)
            s->FIntoVars << v;
          if (j + 1 >= int(FPos) || FToks[j + 1].Type != LEX_DELIM || FToks[j + 1].Text != u",")
            break;
        }
      }
    }
  }
  return s;
}

// Inner scopes hide outer ones and names are compared in lower case. Null means that the name is
// not the routine's, which is no error in itself: in SQL it may be a column.
TMyVariable *TMyRoutineParser::FindVar(const QString &name) const {
  const QString key = name.toLower();
  for (int i = FScopes.size() - 1; i >= 0; --i) {
    const auto it = FScopes[i].Vars.constFind(key);
    if (it != FScopes[i].Vars.constEnd())
      return it.value();
  }
  return nullptr;
}

// The arguments of an OPEN (or FOR ... IN) of a cursor, "(expr, ...)", one
// for each of its parameters as the server asks: the request that sets the
// parameters to them, as SET sets variables of their types.
QString TMyRoutineParser::ParseCursorArguments(TMyVariable *cursor) {
  QList<QPair<TMyVariable *, QString>> typed;
  if (AtDelim("(")) {
    ++FPos;
    for (;;) {
      const int a = int(FPos);
      for (int depth = 0; !AtEnd() && !(depth == 0 && (AtDelim(",") || AtDelim(")"))); ++FPos)
        depth += AtDelim("(") ? 1 : AtDelim(")") ? -1 : 0;
      // Checked before the argument is paired with a parameter, so the index below stays in range
      // when there are too many arguments.
      if (AtEnd() || int(FPos) == a || typed.size() >= cursor->FCursorParams.size())
        Fail(QStringLiteral("Incorrect parameter count to cursor '%1'").arg(cursor->Name()));
      typed.append({cursor->FCursorParams.at(typed.size()), Rewrite(a, int(FPos))});
      if (AtDelim(")"))
        break;
      ++FPos;
    }
    ++FPos;
  }
  // Catches too few arguments, and a cursor with parameters that is opened without a list.
  if (typed.size() != cursor->FCursorParams.size())
    Fail(QStringLiteral("Incorrect parameter count to cursor '%1'").arg(cursor->Name()));
  // Empty when the cursor has no parameters, so there is nothing to set.
  return typed.isEmpty() ? QString() : FCtx->AssignmentRequest(typed);
}

TMyVariable *TMyRoutineParser::FindCursorVar() {
  if (Cur().Type != LEX_IDENT && Cur().Type != LEX_KEYWORD)
    Fail();
  TMyVariable *v = FindVar(IdentName(Cur()));
  if (!v || v->Kind() != TMyVarKind::mvkCursor)
    Fail(QStringLiteral("Undefined CURSOR: %1").arg(IdentName(Cur())));
  ++FPos;
  return v;
}

// The innermost label of that name wins. Since finished blocks and loops have left FLabels, a jump
// can only go to a construct around it.
TMyStatement *TMyRoutineParser::FindLabel(const QString &name) const {
  const QString key = name.toLower();
  for (int i = FLabels.size() - 1; i >= 0; --i)
    if (FLabels[i].Name == key)
      return FLabels[i].Stmt;
  return nullptr;
}

// The same column is one variable throughout: NEW.id and new.ID both have the key "new.id", and
// the name shown is the spelling met first.
TMyVariable *TMyRoutineParser::TriggerVar(const Tok &side, const Tok &column) {
  const QString key = side.Up.toLower() + QLatin1Char('.') + IdentName(column).toLower();
  if (TMyVariable *v = FTriggerVars.value(key))
    return v;
  const QString name = side.Text + QLatin1Char('.') + IdentName(column);
  // the value is of its column's type
  TMyVariable *v = NewVar(
      name,
      FCtx->FTriggerValueType ? FCtx->FTriggerValueType(FCtx->FTriggerTable, name) : QString(),
      TMyVarKind::mvkTriggerValue);
  FTriggerVars.insert(key, v);
  if (FRoot)
    FRoot->variables.append(v);
  return v;
}

// The source of the tokens with every reference to a routine variable
// replaced by its session variable. Only bare names the server itself would
// read as the variable are replaced: never text in strings or comments,
// parts of qualified names, function names, aliases, table names or the
// target columns of INSERT and UPDATE.
QString TMyRoutineParser::Rewrite(int fromTok, int toTok) {
  if (toTok <= fromTok)
    return QString();
  const QString &text = FCtx->FText;
  const bool trigger = FCtx->FRoutineKind == u"TRIGGER" || FCtx->FRoutineKind.isEmpty();
  // The first word tells which statement this is, so callers pass the tokens from the start of the
  // statement, or just an expression.
  const QString first = FToks[fromTok].Up;
  const bool insert = first == u"INSERT" || first == u"REPLACE";
  const bool assigns = insert || first == u"UPDATE";
  // Statements whose variables must stay assignable (OUT arguments,
  // diagnostics targets) or that take only simple values.
  const bool targets = first == u"CALL" || first == u"GET" || first == u"PREPARE" ||
                       first == u"EXECUTE" || first == u"DEALLOCATE" || first == u"SIGNAL" ||
                       first == u"RESIGNAL";
  bool intoList = false; // the targets of SELECT ... INTO
  QString out;
  // The source position up to which text has gone into out. What lies between two replacements is
  // copied verbatim, so strings, comments and spacing survive.
  int copied = FToks[fromTok].Start;
  int depth = 0;
  int columnListDepth = -1; // depth of an INSERT column list being skipped
  bool sawValues = false;
  // Calls must go from left to right without overlap, since each moves copied on to the end of
  // what it replaced.
  const auto replace = [&](int startTok, int endTok, const QString &with) {
    out += text.mid(copied, FToks[startTok].Start - copied);
    out += with;
    copied = FToks[endTok].End;
  };
  for (int i = fromTok; i < toTok; ++i) {
    const Tok &t = FToks[i];
    const Tok *prev = i > fromTok ? &FToks[i - 1] : nullptr;
    const Tok *next = i + 1 < toTok ? &FToks[i + 1] : nullptr;
    if (t.Type == LEX_DELIM) {
      if (t.Text == u"(") {
        // In "INSERT INTO t (a, b) VALUES (a, 1)" the first parenthesis follows the table's name
        // and opens the column list at depth 1, where names are left alone. After VALUES sawValues
        // is set, so the second a can be a variable.
        if (insert && !sawValues && depth == 0 && columnListDepth < 0 && prev &&
            (prev->Type == LEX_IDENT || prev->Type == LEX_KEYWORD) && prev->Up != u"VALUES" &&
            prev->Up != u"VALUE" && prev->Up != u"SELECT")
          columnListDepth = depth + 1;
        ++depth;
      } else if (t.Text == u")") {
        if (depth == columnListDepth)
          columnListDepth = -1;
        --depth;
      }
      continue;
    }
    if (t.Up == u"VALUES" || t.Up == u"VALUE" || t.Up == u"SELECT" || t.Up == u"SET")
      sawValues = true;
    // In "SELECT id INTO v FROM t WHERE n = v" the first v is a target and becomes a bare session
    // variable. FROM ends the list, so the second v is read through Reference.
    if (depth == 0 && !insert && t.Up == u"INTO")
      intoList = true;
    else if (depth == 0 &&
             (t.Up == u"FROM" || t.Up == u"WHERE" || t.Up == u"GROUP" || t.Up == u"HAVING" ||
              t.Up == u"ORDER" || t.Up == u"LIMIT" || t.Up == u"FOR" || t.Up == u"LOCK" ||
              t.Up == u"UNION" || t.Up == u"WINDOW"))
      intoList = false;
    // What the previous statement left (FOUND_ROWS(), ROW_COUNT(),
    // LAST_INSERT_ID()) is read from where the run keeps it, since the
    // debugger's own requests come in between.
    if (const QString kept = TMyParserContext::SessionStateVariable(t.Up);
        !kept.isEmpty() && !(prev && prev->Type == LEX_DELIM && prev->Text == u".") && next &&
        next->Type == LEX_DELIM && next->Text == u"(" && i + 2 < toTok &&
        FToks[i + 2].Type == LEX_DELIM && FToks[i + 2].Text == u")") {
      replace(i, i + 2, QStringLiteral("@") + kept);
      // Passes both parentheses at once, so depth is not touched by them.
      i += 2;
      continue;
    }
    // Variables come as identifiers, with or without backticks; keywords, strings and numbers stay
    // in the text as they are.
    if (t.Type != LEX_IDENT)
      continue;
    if (columnListDepth >= 0 && depth >= columnListDepth)
      continue;
    const bool prevDot = prev && prev->Type == LEX_DELIM && prev->Text == u".";
    const bool nextDot = next && next->Type == LEX_DELIM && next->Text == u".";
    // Exactly two parts are asked for: in "new.t.c" NEW is the name of a schema, so that is left
    // as it is.
    if (trigger && !prevDot && nextDot && (t.Up == u"NEW" || t.Up == u"OLD") && i + 2 < toTok &&
        (FToks[i + 2].Type == LEX_IDENT || FToks[i + 2].Type == LEX_KEYWORD) &&
        !(i + 3 < toTok && FToks[i + 3].Type == LEX_DELIM && FToks[i + 3].Text == u".")) {
      TMyVariable *v = TriggerVar(t, FToks[i + 2]);
      replace(i, i + 2,
              targets || intoList ? QStringLiteral("@") + v->GlobalName() : v->Reference());
      i += 2;
      continue;
    }
    // The same test for the row of a FOR loop. A name that is no row falls through and stays a
    // qualified column name.
    if (!prevDot && nextDot && i + 2 < toTok &&
        (FToks[i + 2].Type == LEX_IDENT || FToks[i + 2].Type == LEX_KEYWORD) &&
        !(i + 3 < toTok && FToks[i + 3].Type == LEX_DELIM && FToks[i + 3].Text == u"."))
      if (Record *row = FindRecord(IdentName(t))) {
        TMyVariable *v = RecordField(row, IdentName(FToks[i + 2]));
        replace(i, i + 2,
                targets || intoList ? QStringLiteral("@") + v->GlobalName() : v->Reference());
        i += 2;
        continue;
      }
    if (prevDot || nextDot)
      continue;
    if (next && next->Type == LEX_DELIM && next->Text == u"(" && !t.Text.startsWith(u'`'))
      continue; // a function name
    if (prev && (prev->Up == u"AS" || prev->Up == u"FROM" || prev->Up == u"JOIN" ||
                 prev->Up == u"TABLE" || prev->Up == u"GLOBAL" || prev->Up == u"SESSION" ||
                 prev->Up == u"LOCAL" || prev->Up == u"PERSIST" ||
                 (prev->Up == u"INTO" && insert) || (prev->Up == u"UPDATE" && i == fromTok + 1)))
      continue;
    // In "UPDATE t SET a = a + 1" the first a follows SET and has an equals sign after it, so it
    // is the column; the second may be a variable.
    if (assigns && depth == 0 && next && next->Type == LEX_DELIM && next->Text == u"=" && prev &&
        (prev->Up == u"SET" || prev->Up == u"UPDATE" ||
         (prev->Type == LEX_DELIM && prev->Text == u",")))
      continue; // a column that INSERT or UPDATE assigns
    // As on the server, a routine variable wins over a column of the same bare name.
    TMyVariable *v = FindVar(IdentName(t));
    if (!v || v->Kind() == TMyVarKind::mvkCursor)
      continue;
    replace(i, i, targets || intoList ? QStringLiteral("@") + v->GlobalName() : v->Reference());
  }
  out += text.mid(copied, FToks[toTok - 1].End - copied);
  return out;
}

bool TMyRoutineParser::IsVariableAssignment(int fromTok, int toTok) const {
  // "@name =", "@`name` :=", "@@name =" or "@@session.name ="
  const auto at = [&](int i, const char16_t *text) {
    return i < toTok && FToks[i].Type == LEX_DELIM && FToks[i].Text == text;
  };
  const auto isName = [&](int i) {
    return i < toTok && (FToks[i].Type == LEX_IDENT || FToks[i].Type == LEX_KEYWORD);
  };
  int i = fromTok;
  if (i >= toTok)
    return false;
  // A variable may come as one token, or as an at sign with a quoted name after it; both forms are
  // taken.
  if (FToks[i].Type == LEX_VARIABLE) {
    const bool system = FToks[i].Text.startsWith(u"@@");
    ++i;
    if (system && at(i, u".")) {
      if (!isName(i + 1))
        return false;
      i += 2;
    }
  } else if (at(i, u"@") && (isName(i + 1) || (i + 1 < toTok && FToks[i + 1].Type == LEX_STRING))) {
    i += 2;
  } else {
    return false;
  }
  return at(i, u"=") || at(i, u":=");
}

// SET of routine variables: each value takes the kind of its variable.
QString TMyRoutineParser::RewriteSet(int fromTok, int toTok, bool *LocalsOnly,
                                     QStringList *Assignments) {
  QStringList parts;
  QStringList requests; // each part alone
  QList<QPair<TMyVariable *, QString>> typed;
  bool locals = true;
  // Only assignments of variables, each with a scope of its own, can be
  // sent one by one; a GLOBAL or SESSION word reaches the assignments after
  // it, and SET NAMES, TRANSACTION and the like are no list of variables.
  bool separable = true;
  int depth = 0, start = fromTok + 1;
  // Handles one assignment, from start up to the comma or the end of the statement. An empty part
  // is passed over.
  const auto flush = [&](int end) {
    if (end <= start)
      return;
    const Tok &target = FToks[start];
    TMyVariable *v = target.Type == LEX_IDENT ? FindVar(IdentName(target)) : nullptr;
    const auto isAssign = [&](int i) {
      return i < end && FToks[i].Type == LEX_DELIM &&
             (FToks[i].Text == u"=" || FToks[i].Text == u":=");
    };
    bool assign = isAssign(start + 1);
    int exprStart = start + 2;
    // NEW.column = value in a trigger
    const bool trigger = FCtx->FRoutineKind == u"TRIGGER" || FCtx->FRoutineKind.isEmpty();
    // The target takes three tokens here, NEW, the dot and the column, so the operator is at start
    // + 3 and the value begins at start + 4. A routine variable that is itself called NEW has been
    // found above and is preferred.
    if (!v && trigger && target.Up == u"NEW" && start + 3 < end &&
        FToks[start + 1].Type == LEX_DELIM && FToks[start + 1].Text == u"." &&
        (FToks[start + 2].Type == LEX_IDENT || FToks[start + 2].Type == LEX_KEYWORD) &&
        isAssign(start + 3)) {
      v = TriggerVar(target, FToks[start + 2]);
      assign = true;
      exprStart = start + 4;
    }
    if (v && assign && v->Kind() != TMyVarKind::mvkCursor && exprStart < end) {
      const QString expr = Rewrite(exprStart, end);
      parts << QStringLiteral("@") + v->GlobalName() + QStringLiteral(" = ") +
                   TypedExpression(expr, v);
      typed.append({v, expr});
      // The same assignment also as a request of its own, in case the list is sent one by one.
      requests << FCtx->AssignmentRequest({{v, expr}});
    } else {
      // A user or system variable, or another form of SET. The text is kept, but routine variables
      // in its value are still replaced.
      parts << Rewrite(start, end);
      requests << QStringLiteral("SET ") + parts.last();
      locals = false;
      separable &= IsVariableAssignment(start, end);
    }
  };
  for (int i = fromTok + 1; i < toTok; ++i) {
    const Tok &t = FToks[i];
    if (t.Type != LEX_DELIM)
      continue;
    if (t.Text == u"(")
      ++depth;
    else if (t.Text == u")")
      --depth;
    else if (t.Text == u"," && depth == 0) {
      flush(i);
      start = i + 1;
    }
  }
  flush(toTok);
  if (LocalsOnly)
    *LocalsOnly = locals;
  // Routine variables alone go as one request that assigns them in turn.
  if (locals && !typed.isEmpty() && FCtx->FDialect.CompoundStatements)
    return FCtx->AssignmentRequest(typed);
  // Filled only for a list of two or more assignments that may be split; otherwise the caller's
  // list is left untouched.
  if (Assignments && separable && parts.size() > 1)
    *Assignments = requests;
  if (separable && parts.size() == 1)
    return requests.first();
  // The whole list as one SET, for a server without compound statements or a list that mixes in
  // other targets.
  return QStringLiteral("SET ") + parts.join(QStringLiteral(", "));
}

// Answers a context in either case. After a failure it holds the message and the range of the
// offending token, and FStatements is null, so callers must look at that before walking the graph.
// Nodes built before the error stay owned by the context and go away with it.
std::unique_ptr<TMyParserContext>
TMyRoutineParser::Parse(const QString &Text, bool TableNamesCaseInsensitive,
                        const TMyRoutineDialect &Dialect,
                        const TMyTriggerValueType &TriggerValueType) {
  auto ctx = std::make_unique<TMyParserContext>();
  ctx->FText = Text;
  ctx->FCaseInsensitive = TableNamesCaseInsensitive;
  ctx->FDialect = Dialect;
  ctx->FTriggerValueType = TriggerValueType;
  TMyRoutineParser parser(ctx.get());
  try {
    parser.Run();
  } catch (const ParseFailure &f) {
    ctx->FError = f.Message;
    ctx->FErrorPos = f.Pos;
    ctx->FErrorLen = f.Len;
    ctx->FStatements = nullptr;
  }
  return ctx;
}

// The way in from outside: the parser class itself is not needed by callers, who receive the
// finished context and own it.
std::unique_ptr<TMyParserContext> ParseMyRoutine(const QString &Text,
                                                 bool TableNamesCaseInsensitive,
                                                 const TMyRoutineDialect &Dialect,
                                                 const TMyTriggerValueType &TriggerValueType) {
  return TMyRoutineParser::Parse(Text, TableNamesCaseInsensitive, Dialect, TriggerValueType);
}

} // namespace uMyParser
