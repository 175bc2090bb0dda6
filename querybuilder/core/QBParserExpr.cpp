// Reading operands, select-list items, CASE items, procedure parameters,
// join conditions and WHERE/HAVING conditions into the query model.

#include "querybuilder/core/QBParser.h"

#include "querybuilder/core/QBUtils.h"

#include "platform/rtl/Variants.h"

namespace {

bool IsLiteralKind(TQBFunctionKind K) {
  return K == fkInteger || K == fkFloat || K == fkString;
}

// An operator that ends an expression has lost its right operand; a star
// that stands for all columns is none.
bool DanglingOperator(const QString &PrevTok, TTokenKinds PrevKind, bool StarAll) {
  if (!PrevKind.Has(tkOperation) && !PrevKind.Has(tkComparison))
    return false;
  return PrevTok != QLatin1String("*") || !StarAll;
}

QString WithoutOuterBrackets(const QString &S) {
  if (S.size() >= 2 && S.front() == QLatin1Char('(') && S.back() == QLatin1Char(')'))
    return S.mid(1, S.size() - 2);
  return S;
}

const TTokenKinds kOperandStops{tkKeyword, tkComparison, tkSpecial};

// The unit that ends "INTERVAL n unit".
bool IsIntervalUnit(const QString &S) {
  static const char *const units[] = {"MICROSECOND",
                                      "SECOND",
                                      "MINUTE",
                                      "HOUR",
                                      "DAY",
                                      "WEEK",
                                      "MONTH",
                                      "QUARTER",
                                      "YEAR",
                                      "SECOND_MICROSECOND",
                                      "MINUTE_MICROSECOND",
                                      "MINUTE_SECOND",
                                      "HOUR_MICROSECOND",
                                      "HOUR_SECOND",
                                      "HOUR_MINUTE",
                                      "DAY_MICROSECOND",
                                      "DAY_SECOND",
                                      "DAY_MINUTE",
                                      "DAY_HOUR",
                                      "YEAR_MONTH"};
  for (const char *u : units)
    if (S.compare(QLatin1String(u), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

} // namespace

bool TQBSelectParser::NeedSpace(const QString &PrevToken, const QString &Token, TTokenKinds Kind,
                                TTokenKinds PrevKind) const {
  // Never a comment or a longer operator where the text had two tokens.
  if (FScanner->RunsTogether(PrevToken, Token))
    return true;
  if (PrevToken.isEmpty())
    return false;
  if (PrevToken.size() == 1 && QStringLiteral(".([{:#@&").contains(PrevToken))
    return false;
  if (Token.size() == 1 && QStringLiteral(".,)]}").contains(Token))
    return false;
  // "INTERVAL (a) DAY" is no call of INTERVAL().
  if (PrevKind.Has(tkKeyword) &&
      PrevToken.compare(QLatin1String("INTERVAL"), Qt::CaseInsensitive) == 0)
    return true;
  if (Token.size() == 1 && QStringLiteral("([{").contains(Token))
    return PrevKind.Has(tkComparison) || PrevKind.Has(tkOperation);
  const bool op = Kind.Has(tkComparison) || Kind.Has(tkOperation);
  const bool prevOp = PrevKind.Has(tkComparison) || PrevKind.Has(tkOperation);
  if (op && prevOp)
    return false;
  if (PrevToken == QLatin1String("-") && PrevKind.Has(tkOperation) &&
      (Kind.Has(tkInteger) || Kind.Has(tkFloat)))
    return false;
  return true;
}

QString TQBSelectParser::TokenText(const QString &Token, TTokenKinds Kind) const {
  if (Kind.Has(tkFunction))
    return ProcessFunction(Token);
  if (Kind.Has(tkKeyword))
    return ProcessKeyword(Token);
  if (Kind.Has(tkIdent)) {
    // A name typed without quotes is read by the server as typed (a
    // function, a character set, a date unit); a quoted one is quoted again.
    if (FScanner->TokenQuote().isNull())
      return Token;
    return FScanner->QuoteTokenName(Token);
  }
  if (Kind.Has(tkString))
    return TokenLiteral();
  if (Kind.Has(tkComparison))
    return Token.trimmed();
  return Token;
}

void TQBSelectParser::ParseExpression(TQBFunctionDef *Target, TQBTableDef *&Table,
                                      TTokenKinds StopKinds, const QString &StopWords, int Flags) {
  Table = nullptr;
  FLastExprText.clear();
  if (!Target) {
    FState = ssError;
    return;
  }
  auto *field = dynamic_cast<TQBFieldDef *>(Target);
  const QStringList stopWords = StopWords.toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
  const bool aliases = Flags & 2;
  int depth = 0;
  QString alias;
  QString path;
  bool broken = false;
  QString expr;
  QString funcName;
  TQBFunctionKind kind = fkUnknown;
  bool expectAlias = false;
  // AS was written: a name must follow it.
  bool afterAs = false;
  // The last star stands for all columns ("*", "t.*"), not for a product.
  bool starAll = false;
  QString prevTok;
  TTokenKinds prevKind;
  // A dot that joins names, not a quoted "." ('.' FROM t).
  bool prevDot = false;
  // The word before was SEPARATOR unquoted, inside a call's brackets
  // (GROUP_CONCAT(a SEPARATOR ';')).
  bool afterSeparator = false;
  bool first = true;
  bool stringValueSet = false;
  QString stringValue;
  // The bracket depth of "INTERVAL n unit" added to or taken from a date
  // ("NOW() - INTERVAL 1 DAY") until its unit is read; -1 outside one. Its
  // words neither end the expression nor name an alias.
  int intervalDepth = -1;
  // CASE ... END inside the expression ("WHERE CASE WHEN a = 1 THEN 1 END
  // = 1", "THEN CASE ... END"): CASE words open and not closed yet. Their
  // words end nothing, and the text stays as typed.
  int caseDepth = 0;
  // An interval written first, "INTERVAL 1 DAY + d": 1 until its unit is
  // read, 2 until the "+" that must follow it, 3 after that; 0 without one.
  int leading = 0;
  // The bracket depth of a LIKE whose pattern is read, which ESCAPE may
  // follow; -1 without one.
  int likeDepth = FLikePattern ? 0 : -1;
  FLikePattern = false;
  for (int steps = 0;; ++steps) {
    if (steps >= 1000)
      throw EPassCountError();
    const QString tok = Tok();
    const TTokenKinds k = Kind();
    // Punctuation only outside quotes: a string ')' is no bracket.
    const bool bare = FScanner->TokenQuote().isNull();
    const bool wasFirst = first;
    if (intervalDepth < 0 && !first && bare && k.Has(tkKeyword) && TokIs("INTERVAL") &&
        prevKind.Has(tkOperation) &&
        (prevTok == QLatin1String("+") || prevTok == QLatin1String("-")))
      intervalDepth = depth;
    if (first && bare && k.Has(tkKeyword) && TokIs("INTERVAL") &&
        FScanner->TokenPlus() != QLatin1String("(")) {
      intervalDepth = depth;
      leading = 1;
    } else if (leading == 2) {
      if (!(bare && k.Has(tkOperation) && tok == QLatin1String("+"))) {
        FState = ssError;
        return;
      }
      leading = 3;
    }
    if (bare && k.Has(tkKeyword) && TokIs("CASE"))
      ++caseDepth;
    const bool inInterval = intervalDepth >= 0 || caseDepth > 0;
    if (!first && depth == 0 && !inInterval && Kind().Has(tkKeyword) && IsJoinKeyword(tok)) {
      const QString plus = FScanner->TokenPlus();
      if (plus.compare(QLatin1String("JOIN"), Qt::CaseInsensitive) == 0 ||
          plus.compare(QLatin1String("OUTER"), Qt::CaseInsensitive) == 0)
        break;
    }
    // A string right after a constant or a name ('a' 'b', 1 'b', a 'b'):
    // the server joins the two or takes the string for an alias; the
    // builder shows neither. A character set's introducer (_utf8 'x') is
    // part of the constant.
    const bool stringBeside = k.Has(tkString) && !k.Has(tkIdent) && !afterSeparator &&
                              (prevKind.Has(tkString) || prevKind.Has(tkInteger) ||
                               prevKind.Has(tkFloat) || prevKind.Has(tkLiteral) ||
                               (prevKind.Has(tkIdent) && !prevTok.startsWith(QLatin1Char('_'))));
    // A number right after a string ('' .5) is no item either.
    const bool numberAfterString = (k.Has(tkInteger) || k.Has(tkFloat) || k.Has(tkLiteral)) &&
                                   prevKind.Has(tkString) && !prevKind.Has(tkIdent);
    if (!first && !expectAlias && (stringBeside || numberAfterString)) {
      FState = ssError;
      return;
    }
    // "a IS NULL", "d > 1 IS NOT TRUE": where the item is one value (a
    // selected column, a sorting, a grouping), the test is part of it.
    if ((Flags & 4) && !first && depth == 0 && !inInterval && bare && k.Has(tkKeyword) &&
        TokIs("IS") && alias.isEmpty() && !expectAlias &&
        !DanglingOperator(prevTok, prevKind, starAll)) {
      QString test = ProcessKeyword(QStringLiteral("IS"));
      NextToken();
      if (TokIs("NOT")) {
        test += QLatin1Char(' ') + ProcessKeyword(QStringLiteral("NOT"));
        NextToken();
      }
      if (!TokIs("NULL") && !TokIs("TRUE") && !TokIs("FALSE") && !TokIs("UNKNOWN")) {
        FState = ssError;
        return;
      }
      expr += QLatin1Char(' ') + test + QLatin1Char(' ') + ProcessKeyword(Tok().toUpper());
      kind = fkExpression;
      path.clear();
      broken = true;
      // A value: a name after it is the item's alias ("a IS NULL n").
      prevTok = Tok();
      prevKind = TTokenKinds{tkBoolean};
      prevDot = false;
      starAll = false;
      NextToken();
      continue;
    }
    // "s LIKE 'a|%' ESCAPE '|'": the escape character goes with its LIKE.
    if (!first && depth == likeDepth && !inInterval && bare && k.Has(tkKeyword) &&
        TokIs("ESCAPE") && !expectAlias && alias.isEmpty() &&
        !DanglingOperator(prevTok, prevKind, starAll)) {
      NextToken();
      if (!Kind().Has(tkString) || Kind().Has(tkIdent)) {
        FState = ssError;
        return;
      }
      expr += QLatin1Char(' ') + ProcessKeyword(QStringLiteral("ESCAPE")) + QLatin1Char(' ') +
              TokenText(Tok(), Kind());
      kind = fkExpression;
      path.clear();
      broken = true;
      likeDepth = -1;
      prevTok = Tok();
      prevKind = Kind();
      prevDot = false;
      starAll = false;
      NextToken();
      continue;
    }
    const bool namePart = prevDot && !path.isEmpty() && !broken &&
                          (k.Has(tkKeyword) || k.Has(tkFunction) || k.Has(tkIdent));
    if (k.Meets(StopKinds) && !namePart && !inInterval &&
        !stopWords.contains(tok.trimmed().toUpper())) {
      const bool both = k.Has(tkKeyword) && k.Has(tkFunction) &&
                        !(StopKinds.Has(tkKeyword) && StopKinds.Has(tkFunction));
      const bool afterColon = k.Has(tkKeyword) && prevTok == QLatin1String(":");
      if (!both && depth == 0 && !afterColon)
        break;
    }
    if (IsEnd())
      break;
    if (bare && tok == QLatin1String(",") && depth == 0)
      break;
    if (depth == 0 && StopKinds.Has(tkKeyword) && TokIs("UNION"))
      break;
    if (k.Has(tkKeyword) && TokIs("HAVING") && caseDepth == 0) {
      FState = ssHaving;
      break;
    }
    // An alias ends the item: a name after it belongs to no expression, and
    // the list that reads the items refuses it.
    if (aliases && depth == 0 && !alias.isEmpty() && !(bare && tok == QLatin1String(")")))
      break;
    if (bare && tok == QLatin1String("(")) {
      ++depth;
    } else if (bare && tok == QLatin1String(")")) {
      if (--depth < 0)
        break;
    }
    // Nothing goes on from a lone star ("*f.y" is no name of a column).
    if (!first && kind == fkUnknown) {
      FState = ssError;
      return;
    }
    if (aliases && depth == 0 && !first && !inInterval) {
      if (k.Has(tkKeyword) && TokIs("AS")) {
        // "a * AS b" is no product.
        if (DanglingOperator(prevTok, prevKind, starAll)) {
          FState = ssError;
          return;
        }
        expectAlias = true;
        afterAs = true;
        NextToken();
        continue;
      }
      const bool prevValue = prevKind.Has(tkInteger) || prevKind.Has(tkFloat) ||
                             prevKind.Has(tkLiteral) || prevKind.Has(tkString) ||
                             prevKind.Has(tkIdent) || prevKind.Has(tkBoolean);
      if (expectAlias || (IsNameToken() && prevValue && alias.isEmpty() && !prevDot)) {
        // After AS comes a name or a text ("AS *", "AS ." or "AS 1" name
        // nothing; written back quoted they would name a column).
        const bool quoted = !FScanner->TokenQuote().isNull();
        if (afterAs && !quoted &&
            !(k.Has(tkIdent) || k.Has(tkFunction) || k.Has(tkKeyword) || k.Has(tkString))) {
          FState = ssError;
          return;
        }
        afterAs = false;
        alias = TokenAlias();
        expectAlias = false;
        prevTok = tok;
        prevKind = k;
        prevDot = false;
        NextToken();
        continue;
      }
    }
    if (!first) {
      if (aliases && depth == 0 && !inInterval && tok != QLatin1String(".") &&
          tok != QLatin1String(":") && !k.Has(tkOperation) && !k.Has(tkComparison) &&
          alias.isEmpty() &&
          (k.Has(tkKeyword) || k.Has(tkFunction) || k.Has(tkDelim) || k.Has(tkInteger) ||
           k.Has(tkFloat) || k.Has(tkLiteral) || k.Has(tkString) || k.Has(tkIdent) ||
           k.Has(tkBoolean)) &&
          (FScanner->TokenPlusKind().Has(tkIdent) || FScanner->TokenPlusKind().Has(tkFunction)) &&
          !FScanner->TokenPlusKind().Has(tkKeyword) && FScanner->TokenPlus() != QLatin1String("("))
        expectAlias = true;
      const bool skipPath = bare && ((tok == QLatin1String(")") && prevKind.Has(tkIdent)) ||
                                     (tok == QLatin1String("(") && prevKind.Has(tkFunction)));
      // A star ends a name ("t.*"): "*.e" names no column, and written
      // back it read as a column of a table "*".
      if (!broken && !skipPath && !path.isEmpty() && prevTok == QLatin1String("*") &&
          tok == QLatin1String(".")) {
        FState = ssError;
        return;
      }
      // ": p" is no parameter (written ":p" it would be one).
      if (kind == fkParameter && prevTok == QLatin1String(":") && FScanner->SpacesSkipped() > 0) {
        FState = ssError;
        return;
      }
      // A dot after no name and before a number ("*. 1", "-.\n2") would
      // be written into that number; after a string it qualifies nothing.
      const bool afterName =
          prevKind.Has(tkIdent) || prevKind.Has(tkKeyword) || prevKind.Has(tkFunction);
      // Nor does a number with its own point follow a dot (v. .4).
      if (bare && tok == QLatin1String(".") &&
          (FScanner->TokenPlusKind().Has(tkFloat) ||
           (!afterName && (prevKind.Has(tkString) || FScanner->TokenPlusKind().Has(tkInteger))))) {
        FState = ssError;
        return;
      }
      if (!broken && !skipPath) {
        if (!path.isEmpty() && ((prevDot && (namePart || tok == QLatin1String("*"))) ||
                                (!prevDot && bare && tok == QLatin1String(".")))) {
          path += bare && (tok == QLatin1String(".") || tok == QLatin1String("*"))
                      ? tok
                      : QuotedPart(tok);
        } else if (path.isEmpty() && k.Has(tkIdent) && !(bare && FScanner->IsValueWord(tok))) {
          // (A word for a value, DAY(UTC_DATE), names no column.)
          path = QuotedPart(tok);
        } else {
          path.clear();
          broken = true;
        }
      }
      if (kind == fkFunction && depth == 0 && !(bare && tok == QLatin1String(")")))
        kind = fkExpression;
      else if (IsLiteralKind(kind) && !k.Has(tkOperation) && KindOfToken(k) != kind)
        kind = fkExpression;
      if (NeedSpace(prevTok, tok, k, prevKind) && !expr.isEmpty())
        expr += QLatin1Char(' ');
      expr += TokenText(tok, k);
      if (intervalDepth >= 0 && depth == intervalDepth && bare && IsIntervalUnit(tok) &&
          prevTok.compare(QLatin1String("INTERVAL"), Qt::CaseInsensitive) != 0) {
        intervalDepth = -1;
        if (leading == 1)
          leading = 2;
      }
    } else {
      // Nor does an item start with one (". .5").
      if (bare && tok == QLatin1String(".")) {
        FState = ssError;
        return;
      }
      kind = KindOfToken(k);
      if (kind == fkIdentifier && FScanner->TokenQuote().isNull() && FScanner->IsValueWord(tok))
        kind = fkExpression;
      // A function's name without a call is a column of that name.
      if (kind == fkFunction && FScanner->TokenPlus() != QLatin1String("("))
        kind = k.Has(tkKeyword) ? fkExpression : fkIdentifier;
      if (kind == fkFunction) {
        funcName = ProcessFunction(tok);
      } else if (kind == fkUnknown) {
        if (tok == QLatin1String(":"))
          kind = fkParameter;
        else if (tok != QLatin1String("*"))
          kind = fkExpression;
      }
      if (kind != fkFunction && kind != fkParameter) {
        // A number's point is no qualifier (1.5 names no table "1").
        const bool value = kind == fkExpression || kind == fkFloat;
        path = value                                         ? QString()
               : k.Has(tkIdent) || tok == QLatin1String("*") ? QuotedPart(tok)
                                                             : tok;
        broken = value;
        expr = TokenText(tok, k);
      }
      if (kind == fkString) {
        // The value of the literal, its quotes undone.
        const QChar q = FScanner->TokenQuote();
        stringValue = q.isNull() ? tok : QString(tok).replace(QString(q) + q, QString(q));
        stringValueSet = true;
      }
      first = false;
    }
    if (caseDepth > 0 && bare && k.Has(tkKeyword) && TokIs("END"))
      --caseDepth;
    if (bare && k.Has(tkComparison) &&
        tok.trimmed().compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0)
      likeDepth = depth;
    else if (likeDepth > depth)
      likeDepth = -1;
    starAll = bare && tok == QLatin1String("*") && (wasFirst || prevDot);
    prevTok = tok;
    prevKind = k;
    prevDot = bare && tok == QLatin1String(".");
    afterSeparator = bare && depth > 0 && k.Has(tkIdent) &&
                     tok.compare(QLatin1String("SEPARATOR"), Qt::CaseInsensitive) == 0;
    NextToken();
  }
  // An interval without its unit ("d - INTERVAL 1") or a CASE without its
  // END is no expression.
  if (intervalDepth >= 0 || caseDepth > 0 || leading == 2) {
    FState = ssError;
    return;
  }
  // AS without its name ("SELECT a AS FROM t").
  if (afterAs) {
    FState = ssError;
    return;
  }
  // A dot joins names: an item that ends in one ("t.", "*f.") names
  // nothing, and written back it was read as another item.
  if (!first && prevDot) {
    FState = ssError;
    return;
  }
  // A parameter needs its name: a lone ":" was dropped from the list.
  if (kind == fkParameter && prevTok == QLatin1String(":")) {
    FState = ssError;
    return;
  }
  // An operator needs its right operand: "1 -" before a comma or the end
  // is no expression, and written back it would read as another one.
  if (!first && alias.isEmpty() && DanglingOperator(prevTok, prevKind, starAll)) {
    FState = ssError;
    return;
  }
  if (path.trimmed().isEmpty() || path.endsWith(QLatin1Char('.'))) {
    path.clear();
    if (kind == fkIdentifier)
      kind = fkExpression;
  }
  const QChar open = FScanner->IdentQuote();
  const QChar close = FScanner->GetQuotePair(open);
  const bool split = !path.isEmpty() && kind != fkString;
  const QString qualifier = split ? ExtractTablePart(path, open, close) : QString();
  const QString column = split ? ExtractFieldPart(path, open, close) : QString();
  FLastExprText = (kind == fkParameter ? QStringLiteral(":") : QString()) + funcName + expr;
  Target->Arguments()->Clear();
  if (kind == fkFunction) {
    Target->SetRealName(funcName);
    if (!path.isEmpty()) {
      TQBFunctionDef *arg = Target->Arguments()->Add();
      arg->SetKind(fkIdentifier);
      arg->SetRealName(field ? column : path);
    } else if (UseFunctionBrackets() || !expr.isEmpty()) {
      TQBFunctionDef *arg = Target->Arguments()->Add();
      arg->SetKind(fkExpression);
      arg->SetRealName(WithoutOuterBrackets(expr));
    }
    Target->SetKind(fkFunction);
  } else if (kind == fkIdentifier) {
    Target->SetRealName(field ? column : path);
    Target->SetKind(fkIdentifier);
  } else {
    // A value in quotes of its own ('''a''') is kept as written: stored
    // bare it would be taken for a quoted text and lose its quotes.
    const QChar q = FScanner->StringQuote();
    const bool looksQuoted =
        stringValue.size() > 1 && stringValue.front() == q && stringValue.back() == q;
    if (kind == fkString && !AllowConstJoins() && stringValueSet && !looksQuoted)
      Target->SetRealName(stringValue);
    else
      Target->SetRealName(funcName + expr);
    Target->SetKind(kind);
  }
  if (field && !qualifier.isEmpty()) {
    const QString &q = qualifier;
    Table = FTableDefs->FindByAlias(q);
    if (!Table && (Flags & 1)) {
      Table = FTableDefs->Add();
      Table->SetName(q);
    }
  }
  if (field && !alias.isEmpty())
    field->SetAlias(alias);
  if (depth > 0)
    FState = ssError;
}

QString TQBSelectParser::TokenAlias() const {
  QString tok = Tok();
  // A text in the quotes of names that the scanner took for no name (it
  // ends with a dot: """"."") still has its quotes doubled; as an alias it
  // is a name, and the writer doubles them again.
  const QChar quote = FScanner->TokenQuote();
  if (!quote.isNull() && FScanner->IsIdentQuote(quote) && !Kind().Has(tkIdent)) {
    const QChar pair = FScanner->GetQuotePair(quote);
    tok.replace(QString(pair) + pair, QString(pair));
  }
  if (FScanner->TokenQuote().isNull() || FScanner->TokenRequoted() || tok.size() < 2 ||
      !FScanner->IsIdentQuote(tok.front()) || tok.back() != FScanner->GetQuotePair(tok.front()))
    return tok;
  return QuoteWith(tok, FScanner->IdentQuote(), FScanner->GetQuotePair(FScanner->IdentQuote()));
}

QString TQBSelectParser::QuotedPart(const QString &Token) const {
  // A quoted name part that holds a dot or a quote character stays quoted
  // in the path, so that the path is split at its own dots only.
  const QChar open = FScanner->IdentQuote();
  const QChar close = FScanner->GetQuotePair(open);
  // A quoted "*" is a column of that name, not all of them.
  if (!FScanner->TokenQuote().isNull() && !FScanner->TokenRequoted() &&
      (Token.contains(QLatin1Char('.')) || Token.contains(open) || Token.contains(close) ||
       Token == QLatin1String("*")))
    return QuoteWith(Token, open, close);
  return Token;
}

void TQBSelectParser::ParseField() {
  TQBFieldDef scratch(nullptr);
  scratch.SetParser(this);
  TQBTableDef *table = nullptr;
  const int start = FScanner->TokenStart();
  bool expression = !TokIs("CASE");
  if (!expression) {
    const TQBSQLScanner::TScanState caseStart = FScanner->SaveState();
    ParseCase(&scratch, table);
    // "CASE ... END + 1": the CASE is part of an expression, read whole as
    // its text from the CASE on.
    if (FState != ssError && (Kind().Has(tkOperation) || Kind().Has(tkComparison) || Punct("%"))) {
      FScanner->RestoreState(caseStart);
      scratch.SetIsCase(false);
      scratch.Conditions()->Clear();
      scratch.Values()->Clear();
      scratch.SetRealName(QString());
      scratch.SetAlias(QString());
      expression = true;
    }
  }
  if (expression)
    ParseExpression(&scratch, table, TTokenKinds{tkKeyword}, QStringLiteral("AS,NULL"), 7);
  // An item of nothing ("SELECT a,,b") is no item: written back, the list
  // would lose it and read as another one.
  if (FState != ssError && FScanner->TokenStart() == start)
    FState = ssError;
  if (FState == ssError)
    return;
  bool usedExactly = false;
  for (int t = 0; t < FTableDefs->Count(); ++t)
    for (int f = 0; f < FTableDefs->Items(t)->FieldDefs()->Count(); ++f)
      if (FTableDefs->Items(t)->FieldDefs()->Items(f)->StoredAlias() == scratch.StoredAlias())
        usedExactly = true;
  if ((scratch.StoredAlias().isEmpty() || usedExactly) && scratch.Kind() != fkUnknown &&
      scratch.Kind() != fkIdentifier)
    scratch.SetAlias(FTableDefs->MakeUniqueFieldAlias(QStringLiteral("FIELD_"), true));
  TQBTableDef *owner = table ? table : HolderTable();
  TQBFieldDef *added = owner->FieldDefs()->Add();
  const int abs = added->AbsIndex();
  added->Assign(&scratch);
  added->SetRawAbsIndex(abs);
  added->SetParser(this);
}

void TQBSelectParser::ParseCase(TQBFieldDef *Field, TQBTableDef *&Table) {
  Field->SetIsCase(true);
  Field->Conditions()->Clear();
  Field->Values()->Clear();
  NextToken();
  if (!TokIs("WHEN")) {
    TQBFieldDef operand(nullptr);
    operand.SetParser(this);
    TQBTableDef *t = nullptr;
    ParseExpression(&operand, t, TTokenKinds{tkKeyword}, QString(), 1);
    if (FState == ssError)
      return;
    if (t)
      Field->SetRealName(FScanner->ProcessName(t->Alias().isEmpty() ? t->Name() : t->Alias()) +
                         QLatin1Char('.') + FScanner->ProcessName(operand.RealName()));
    else
      Field->SetRealName(FLastExprText);
  }
  Field->SetKind(fkExpression);
  for (int steps = 0;; ++steps) {
    if (steps >= 1000)
      throw EPassCountError();
    TQBCriterions *group = nullptr;
    if (TokIs("WHEN")) {
      NextToken();
      group = Field->Conditions()->Add();
      ParseCriteria(group);
      if (FState == ssError)
        return;
      if (!TokIs("THEN")) {
        FState = ssError;
        return;
      }
      NextToken();
    } else if (TokIs("ELSE")) {
      NextToken();
      group = Field->Conditions()->Add();
    } else if (TokIs("END") || IsEnd()) {
      break;
    } else {
      FState = ssError;
      return;
    }
    TQBFunctionDef *value = Field->Values()->Add();
    TQBTableDef *t = nullptr;
    // A branch's result may be NULL ("ELSE NULL").
    ParseExpression(value, t, TTokenKinds{tkKeyword}, QStringLiteral("NULL"), 1);
    if (FState == ssError)
      return;
  }
  if (IsEnd()) {
    FState = ssError;
    return;
  }
  NextToken();
  if (TokIs("AS")) {
    NextToken();
    Field->SetAlias(TokenAlias());
    NextToken();
  } else if (IsNameToken()) {
    Field->SetAlias(TokenAlias());
    NextToken();
  }
  Table = nullptr;
}

void TQBSelectParser::ParseProcParams(TQBTableDef *Table) {
  Table->SetTableDefType(qttStoredProc);
  NextToken();
  // The list ends at its ")", and a comma wants a value after it: "t(,,"
  // and "t(a," are no call.
  bool itemDue = false;
  for (int steps = 0; !Punct(")") && !IsEnd() && FState != ssError; ++steps) {
    if (steps >= 1000)
      throw EPassCountError();
    itemDue = false;
    bool reference = false;
    if (Punct(":")) {
      reference = true;
      NextToken();
    }
    TQBFunctionDef operand(nullptr);
    operand.SetParser(this);
    TQBTableDef *t = nullptr;
    ParseExpression(&operand, t, TTokenKinds(), QStringLiteral("NULL"), 1);
    if (FState == ssError)
      return;
    if (operand.Name().trimmed().isEmpty()) {
      FState = ssError;
      return;
    }
    TQBFieldDef *param = Table->FieldDefs()->Add();
    param->SetRealName(operand.Name());
    param->SetKind(fkIdentifier);
    if (reference) {
      param->SetValue(Unassigned());
    } else if (operand.Kind() != fkString &&
               operand.Name().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
      param->SetValue(Null());
    } else if (operand.Kind() == fkInteger) {
      bool ok = false;
      const qlonglong v = operand.Name().toLongLong(&ok);
      param->SetValue(ok ? v : 0);
      param->SetDataType(ftInteger);
    } else if (operand.Kind() == fkString) {
      param->SetValue(operand.Name());
      param->SetDataType(ftString);
    } else {
      param->SetValue(operand.Name());
      param->SetDataType(ftUnknown);
    }
    param->SetScope(ptInput);
    if (Punct(",")) {
      NextToken();
      itemDue = true;
    }
  }
  if (itemDue || !Punct(")"))
    FState = ssError;
}

bool TQBSelectParser::ParseJoinCondition(TQBJoinKind &Kind, bool AndMode) {
  NextToken();
  // A bracket opened after ON may close after a later condition of the
  // chain: "ON (u.a = t.a AND t.b = 2)". The caller sees that all close.
  if (!AndMode)
    FJoinBrackets = 0;
  while (Punct("(")) {
    NextToken();
    ++FJoinBrackets;
  }
  auto readOperand = [this](TQBFieldDef &operand, TQBTableDef *&table, QString &text) {
    operand.SetParser(this);
    ParseExpression(&operand, table, kOperandStops, QStringLiteral("not"), 1);
    if (table && table->Name().isEmpty())
      table = nullptr;
    text = operand.Kind() == fkIdentifier ? operand.RealName() : FLastExprText;
  };
  TQBFieldDef left(nullptr), right(nullptr);
  TQBTableDef *lt = nullptr, *rt = nullptr;
  QString leftText, rightText;
  readOperand(left, lt, leftText);
  if (FState == ssError)
    return false;
  if (!this->Kind().Has(tkComparison)) {
    FState = ssError;
    return false;
  }
  const QString op = Tok().trimmed();
  NextToken();
  FLikePattern = op.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0;
  readOperand(right, rt, rightText);
  FLikePattern = false;
  if (FState == ssError)
    return false;
  for (; FJoinBrackets > 0 && Punct(")"); --FJoinBrackets)
    NextToken();
  // A join's conditions are links and kept conditions that all hold: one
  // of several ("ON t.a = u.a OR t.b = u.b") the model cannot hold.
  if (this->Kind().Has(tkKeyword) && TokIs("OR")) {
    FLastErrorCode = 14;
    FState = ssError;
    return false;
  }
  auto byAlias = [this](const QString &a) {
    TQBTableDef *t = FTableDefs->FindByAlias(a);
    return t ? t : FTableDefs->FindByName(a);
  };
  TQBTableDef *joinLeft = byAlias(FLeftTableAlias);
  TQBTableDef *joinRight = byAlias(FRightTableAlias);
  bool constSide = false;
  if (AllowConstJoins()) {
    if (lt && !rt) {
      rt = joinRight != lt ? joinRight : joinLeft;
      constSide = true;
    } else if (rt && !lt) {
      lt = joinRight != rt ? joinRight : joinLeft;
      constSide = true;
    } else if (!lt && !rt) {
      lt = joinLeft;
      rt = joinRight;
      constSide = true;
    }
  }
  const auto isExpr = [](const TQBFieldDef &f) {
    return f.Kind() == fkInteger || f.Kind() == fkFloat || f.Kind() == fkString ||
           f.Kind() == fkExpression || f.Kind() == fkFunction || f.Kind() == fkParameter;
  };
  // A condition of a join names the joined table on one side and another
  // table on the other; any other condition links other tables, and the
  // joined table would be shown as a cross join: another result.
  // Both belong to the FROM item of the join: a table before a comma is not
  // known in its condition (the server refuses it; shown as a join it would
  // give a result).
  const auto inItem = [this](const TQBTableDef *t) { return FFromItemTables.contains(t); };
  const bool linksJoined = lt != rt && (!joinRight || lt == joinRight || rt == joinRight) &&
                           (!lt || inItem(lt)) && (!rt || inItem(rt));
  if (lt && rt && !leftText.isEmpty() && !rightText.isEmpty() && linksJoined) {
    FLastTableAlias = lt->Alias().isEmpty() ? lt->Name() : lt->Alias();
    auto aliasOf = [](TQBTableDef *t) { return t->Alias().isEmpty() ? t->Name() : t->Alias(); };
    bool swap = false;
    if (AndMode)
      swap = lt == joinRight;
    else
      swap = (lt == joinRight || rt == joinLeft) && rt != joinRight;
    TQBJoinDef *j = FJoinDefs->Add();
    if (FBracketJoinAt >= 0)
      j->SetIndex(FBracketJoinAt++);
    TQBTableDef *first = swap ? rt : lt, *second = swap ? lt : rt;
    const TQBFieldDef &firstOp = swap ? right : left, &secondOp = swap ? left : right;
    j->SetTableLeft(aliasOf(first));
    j->SetFieldLeftName(swap ? rightText : leftText);
    j->SetLeftIsExpr(isExpr(firstOp));
    j->SetTableRight(aliasOf(second));
    j->SetFieldRightName(swap ? leftText : rightText);
    j->SetRightIsExpr(isExpr(secondOp));
    j->SetOperator(op);
    j->SetPreferredTable(aliasOf(second));
    j->SetKind(Kind);
    j->SetReverseFields(swap);
    j->SetSelfIsConst(constSide && (isExpr(left) || isExpr(right)));
    return true;
  }
  FLastErrorCode = 5;
  FState = ssError;
  return false;
}

bool TQBSelectParser::IsOperandToken() const {
  const TTokenKinds k = Kind();
  return k.Has(tkFunction) || k.Has(tkInteger) || k.Has(tkFloat) || k.Has(tkLiteral) ||
         k.Has(tkString) || k.Has(tkIdent) || k.Has(tkBoolean) || Punct(":") ||
         (k.Has(tkOperation) && (Punct("-") || Punct("+"))) ||
         (k.Has(tkKeyword) && (TokIs("CASE") || TokIs("INTERVAL")));
}

bool TQBSelectParser::BracketStartsOperand() {
  if (PlusIs("SELECT"))
    return false;
  const TQBSQLScanner::TScanState start = FScanner->SaveState();
  bool operand = false;
  try {
    int depth = 0;
    for (int steps = 0; steps < 100000 && !IsEnd(); ++steps) {
      if (Punct("("))
        ++depth;
      else if (Punct(")") && --depth == 0)
        break;
      NextToken();
    }
    if (depth == 0) {
      NextToken();
      operand = Kind().Has(tkOperation) && FScanner->TokenQuote().isNull();
    }
  } catch (const EQBScannerError &) {
    operand = false;
  }
  FScanner->RestoreState(start);
  return operand;
}

void TQBSelectParser::ReadRightOperand(TQBCriterion *Criterion) {
  TQBFunctionDef *operand = Criterion->RightSide()->Add();
  TQBTableDef *t = nullptr;
  // An operator needs its operand: "a =" at the end or before AND is no
  // comparison, and written back it would be another condition.
  if (IsEnd()) {
    FState = ssError;
    return;
  }
  const int start = FScanner->TokenStart();
  ParseExpression(operand, t, kOperandStops, QStringLiteral("."), 1);
  if (FState != ssError && FScanner->TokenStart() == start)
    FState = ssError;
  if (Punct("(+)")) {
    operand->SetOraclePlus(true);
    NextToken();
  }
}

void TQBSelectParser::ParseCriterion(TQBCriterion *Criterion) {
  TQBFunctionDef *left = Criterion->LeftSide();
  bool leftDone = false;
  // The left side was closed by a bracket: another one may close it again
  // ("((a)) IS NULL").
  bool bracketed = false;
  if (Criterion->Operator() == QLatin1String("()") && !left->Name().isEmpty()) {
    Criterion->SetOperator(QStringLiteral("="));
    leftDone = true;
    bracketed = true;
  } else {
    Criterion->SetOperator(QString());
  }
  QString opText;
  TQBSQLScanner::TScanState opStart;
  TQBOperator *pending = nullptr;
  bool closed = false;
  const bool bracketOperand = FBracketOperand;
  FBracketOperand = false;
  for (int steps = 0; !IsEnd() && !closed; ++steps) {
    if (steps >= 1000)
      throw EPassCountError();
    if (TokIs("UNION"))
      break;
    const TTokenKinds k = Kind();
    TQBOperator *op = nullptr;
    bool predicate = false;
    if (k.Has(tkFunction) && FScanner->IsPredicate(Tok())) {
      if (pending) {
        FState = ssError;
        return;
      }
      predicate = true;
    } else if ((k.Has(tkKeyword) || k.Has(tkComparison)) && !k.Has(tkFunction) &&
               !(k.Has(tkKeyword) && (TokIs("CASE") || TokIs("INTERVAL")))) {
      if (opText.isEmpty())
        opStart = FScanner->SaveState();
      else if (FScanner->SpacesSkipped() > 0 || Tok().startsWith(QLatin1Char(' ')))
        opText += QLatin1Char(' ');
      opText += Tok().trimmed();
      bool partial = false;
      TQBOperator *found = FOperators->FindNearest(opText.toUpper().trimmed(), partial);
      if (!found || !leftDone || left->Name().isEmpty()) {
        // Not an operator (AND, OR, a clause): the words go back.
        FScanner->RestoreState(opStart);
        if (pending)
          FState = ssError;
        return;
      }
      NextToken();
      if (partial) {
        pending = found;
        continue;
      }
      op = found;
    } else if (!IsOperandToken() && !(bracketOperand && Punct("("))) {
      if (pending)
        FState = ssError; // an operator left incomplete
      else if (bracketed && opText.isEmpty() && Punct(")"))
        Criterion->SetOperator(QStringLiteral("()"));
      return;
    } else {
      if (pending || leftDone) {
        // An operand where an operator is due, or after an incomplete one.
        FState = ssError;
        return;
      }
      TQBTableDef *t = nullptr;
      ParseExpression(left, t, kOperandStops, QString(), 1);
      if (FState == ssError)
        return;
      leftDone = true;
      if (Punct(")")) {
        Criterion->SetOperator(QStringLiteral("()"));
        return;
      }
      if (Punct("(+)")) {
        left->SetOraclePlus(true);
        NextToken();
      }
      continue;
    }
    // The right side.
    pending = nullptr;
    opText.clear();
    TQBFunctionDefs *right = Criterion->RightSide();
    if (FScanner->IsQualifier(Tok())) {
      right->Clear();
      right->SetName(ProcessKeyword(Tok()));
      NextToken();
    }
    if (FScanner->IsPredicate(Tok())) {
      right->Clear();
      right->SetName(ProcessKeyword(Tok()));
      NextToken();
    }
    if (Punct("(") && PlusIs("SELECT")) {
      TQBSelectParser *sub = ReadBracketedSubQuery();
      if (!sub)
        return;
      right->SetIsQuery(true);
      right->SetDataParser(sub);
      NextToken();
    } else if (op) {
      for (int i = 0; i < op->Count() && FState != ssError; ++i) {
        if (!op->Prefix().isEmpty()) {
          if (Tok() != op->Prefix()) {
            FState = ssError;
            return;
          }
          NextToken();
        }
        if (op->CommaList()) {
          ReadRightOperand(Criterion);
          while (FState != ssError && Punct(",")) {
            NextToken();
            ReadRightOperand(Criterion);
          }
        } else {
          FLikePattern =
              op->Name() == QLatin1String("LIKE") || op->Name() == QLatin1String("NOT LIKE");
          ReadRightOperand(Criterion);
          FLikePattern = false;
        }
        if (FState == ssError)
          return;
        if (!op->Postfix().isEmpty()) {
          if (Tok() != op->Postfix()) {
            FState = ssError;
            return;
          }
          NextToken();
        } else if (Punct(")")) {
          closed = true;
        }
        if (i < op->Count() - 1 && !op->Relate().isEmpty()) {
          if (!TokIs(op->Relate().toLatin1().constData())) {
            FState = ssError;
            return;
          }
          NextToken();
        }
      }
    } else if (predicate || !right->Name().isEmpty()) {
      if (!Punct("(")) {
        FState = ssError;
        return;
      }
      NextToken();
      TQBFunctionDef *operand = right->Add();
      TQBTableDef *t = nullptr;
      ParseExpression(operand, t, kOperandStops, QString(), 1);
      if (!Punct(")")) {
        FState = ssError;
        return;
      }
      NextToken();
    }
    // What follows (a connective, a clause, a closing bracket) is the
    // caller's.
    Criterion->SetOperator(op ? op->Caption() : QString());
    return;
  }
  if (pending)
    FState = ssError;
}

void TQBSelectParser::ParseCriteria(TQBCriterions *Target) {
  enum { cNot = 0, cAnd = 1, cOr = 2, cClose = 3, cOpen = 4 };
  auto precedence = [](int c) {
    switch (c) {
    case cNot:
      return 4;
    case cAnd:
      return 3;
    case cOr:
      return 2;
    case cClose:
      return 1;
    default:
      return 0;
    }
  };
  struct TConnective {
    int Code;
    QString Token;
    int LineNo, LinePos;
  };
  TQBCriterions work(nullptr, CollectionItemClassOf<TQBCriterion>(), this);
  QList<TQBCriterion *> output;
  QList<TConnective> stack;
  QHash<TQBCriterion *, TConnective> where;
  const bool bracketsCount = FState != ssTableDefs && FState != ssChildFromSubquery;
  auto failAt = [this](const QString &token, int lineNo, int linePos) {
    FState = ssError;
    FLastErrorCode = 1;
    FErrorAt = {1, token, lineNo, linePos, QString()};
    FHasErrorAt = true;
  };
  auto emit = [&](const TConnective &c) {
    TQBCriterion *item = work.Add();
    item->SetObjCode(c.Code);
    where.insert(item, c);
    output << item;
  };
  auto push = [&](TConnective c) -> bool {
    if (c.Code == cOpen) {
      stack << c;
      return true;
    }
    if (c.Code == cClose) {
      while (!stack.isEmpty() && stack.back().Code != cOpen)
        emit(stack.takeLast());
      if (stack.isEmpty()) {
        FState = ssError;
        FLastErrorCode = 1;
        return false;
      }
      stack.removeLast();
      return true;
    }
    while (!stack.isEmpty() && precedence(stack.back().Code) >= precedence(c.Code))
      emit(stack.takeLast());
    stack << c;
    return true;
  };
  auto here = [this](int code) {
    return TConnective{code, Tok(), FScanner->TokenLineNo(), FScanner->TokenColumn()};
  };
  for (int steps = 0; !IsEnd(); ++steps) {
    if (steps >= 100000)
      throw EPassCountError();
    const TTokenKinds k = Kind();
    if (TokIs("UNION"))
      break;
    if (k.Has(tkKeyword) && (TokIs("NOT") || TokIs("AND") || TokIs("OR"))) {
      push(here(TokIs("NOT") ? cNot : TokIs("AND") ? cAnd : cOr));
      NextToken();
      continue;
    }
    if (IsOperandToken() || (k.Has(tkFunction) && !k.Has(tkKeyword))) {
      TQBCriterion *c = work.Add();
      c->SetObjCode(-1);
      ParseCriterion(c);
      while (FState != ssError && c->Operator() == QLatin1String("()")) {
        if (Punct(")") && bracketsCount && !push(here(cClose)))
          return;
        NextToken();
        c->LeftSide()->SetRealName(QLatin1Char('(') + c->LeftSide()->Script() + QLatin1Char(')'));
        c->LeftSide()->Arguments()->Clear();
        c->LeftSide()->SetKind(fkExpression);
        ParseCriterion(c);
      }
      if (FState == ssError)
        return;
      output << c;
      continue;
    }
    if (k.Has(tkKeyword))
      break;
    if (Punct("(") && BracketStartsOperand()) {
      TQBCriterion *c = work.Add();
      c->SetObjCode(-1);
      FBracketOperand = true;
      ParseCriterion(c);
      if (FState == ssError)
        return;
      output << c;
      continue;
    }
    if (Punct("(")) {
      if (bracketsCount)
        push(here(cOpen));
      NextToken();
      continue;
    }
    if (Punct(")")) {
      if (!bracketsCount)
        break;
      if (!push(here(cClose)))
        return; // an unmatched ")": reported at that token
      NextToken();
      continue;
    }
    // Anything else cannot stand in a condition.
    FState = ssError;
    return;
  }
  while (!stack.isEmpty()) {
    const TConnective c = stack.takeLast();
    if (c.Code == cOpen) {
      failAt(c.Token, c.LineNo, c.LinePos);
      return;
    }
    emit(c);
  }
  // Fold the postfix list into groups.
  QList<TQBCriterion *> list;
  for (TQBCriterion *item : output) {
    const int code = item->ObjCode();
    if (code < 0) {
      list << item;
      continue;
    }
    const int need = code == cNot ? 1 : 2;
    if (list.size() < need) {
      // A connective without its operands would be lost: the text stays as
      // it is typed.
      const TConnective c = where.value(item);
      failAt(c.Token, c.LineNo, c.LinePos);
      return;
    }
    const TQBCriterionFilter filter = code == cNot ? cfNot : code == cAnd ? cfAll : cfAny;
    item->SubItems()->SetFilter(filter);
    const QList<TQBCriterion *> operands = list.mid(list.size() - need);
    list.resize(list.size() - need);
    for (TQBCriterion *operand : operands) {
      if (operand->SubItems()->Count() > 0 && operand->SubItems()->Filter() == filter &&
          filter != cfNot) {
        while (operand->SubItems()->Count() > 0)
          operand->SubItems()->Items(0)->SetCollection(item->SubItems());
        delete operand;
      } else {
        operand->SetCollection(item->SubItems());
      }
    }
    item->SetObjCode(-1);
    list << item;
  }
  if (list.isEmpty())
    return;
  if (list.size() > 1) {
    FState = ssError;
    return;
  }
  TQBCriterion *root = list.front();
  std::function<void(TQBCriterion *)> negate = [&](TQBCriterion *g) {
    TQBCriterions *items = g->SubItems();
    if (items->Filter() == cfNot && items->Count() == 1 &&
        items->Items(0)->SubItems()->Count() > 0) {
      TQBCriterion *inner = items->Items(0);
      const TQBCriterionFilter f = inner->SubItems()->Filter();
      if (f == cfAll || f == cfAny) {
        while (inner->SubItems()->Count() > 0)
          inner->SubItems()->Items(0)->SetCollection(items);
        delete inner;
        items->SetFilter(f == cfAll ? cfNotAll : cfNone);
      }
    }
    for (int i = 0; i < items->Count(); ++i)
      negate(items->Items(i));
  };
  negate(root);
  Target->BeginUpdate();
  Target->Clear();
  if (root->SubItems()->Count() > 0) {
    Target->SetFilter(root->SubItems()->Filter());
    while (root->SubItems()->Count() > 0)
      root->SubItems()->Items(0)->SetCollection(Target);
  } else {
    Target->SetFilter(cfAll);
    root->SetCollection(Target);
  }
  Target->EndUpdate();
}
