// The SELECT parser: creation, the state machine over the clauses and the
// clause handlers. Expressions and conditions are read in
// QBParserExpr.cpp, sub-queries and data-changing statements in
// QBParserSubQuery.cpp, the SQL text in QBParserScript.cpp.

#include "querybuilder/core/QBParser.h"

#include "querybuilder/core/QBUtils.h"

#include <QLocale>

#include <algorithm>

TQBSelectParser::TQBSelectParser(TQBQueryPage *AParent) : FParent(AParent) {}

TQBSelectParser::~TQBSelectParser() {
  // The tables go first: their fields and cascades look at the other lists.
  FClearing = true;
  FJoinDefs.reset();
  FTableDefs.reset();
}

void TQBSelectParser::Init() {
  FScanner = CreateScanner();
  FScanner->Init();
  FTableDefs = std::make_unique<TQBTableDefs>(this);
  FFields = std::make_unique<TStringList>();
  FWhereItems = std::make_unique<TQBWhereItems>(this, CollectionItemClassOf<TQBCriterion>(), this);
  FHavingItems =
      std::make_unique<TQBHavingItems>(this, CollectionItemClassOf<TQBCriterion>(), this);
  FGroupByItems = std::make_unique<TQBGroupByItems>(this);
  FOrderByItems = std::make_unique<TQBOrderByItems>(this);
  FValuesItems = std::make_unique<TQBValuesItems>(this);
  FOperators = std::make_unique<TQBOperators>();
  InitAggregates();
  InitOperators();
  FSuccess = true;
  FScriptFormat = std::make_unique<TQBScriptFormat>();
  FCaseSensitiveIdentifiers = false;
  FJoinDefs = std::make_unique<TQBJoinDefs>(this);
}

std::unique_ptr<TQBSQLScanner> TQBSelectParser::CreateScanner() {
  return std::make_unique<TQBSQLScanner>();
}

QString TQBSelectParser::CommaAggregates() const {
  return QStringLiteral("SUM,MIN,MAX,AVG,COUNT");
}

void TQBSelectParser::InitAggregates() {
  QStringList list = CommaAggregates().split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (TQBFullQueryBuilder *full = FullBuilder())
    for (const QString &name : full->Aggregates())
      if (!list.contains(name, Qt::CaseInsensitive))
        list << name.toUpper();
  list.sort(Qt::CaseInsensitive);
  FAggregates = list;
}

void TQBSelectParser::SetAggregates(const QStringList &Value) {
  QStringList list = Value;
  UpperCaseStrings(list);
  list.sort();
  FAggregates = list;
}

void TQBSelectParser::InitOperators() {
  FillOperators({"=", "<>", "<", ">", "<=", ">="});
}

void TQBSelectParser::FillOperators(std::initializer_list<const char *> Comparisons) {
  FOperators->Clear();
  for (const char *op : Comparisons)
    FOperators->Add(QString::fromLatin1(op));
  FOperators->Add(QStringLiteral("LIKE"));
  FOperators->Add(QStringLiteral("NOT LIKE"));
  FOperators->Add(QStringLiteral("IN"), 1, QStringLiteral("("), QStringLiteral(")"), QString(),
                  true);
  FOperators->Add(QStringLiteral("NOT IN"), 1, QStringLiteral("("), QStringLiteral(")"), QString(),
                  true);
  FOperators->Add(QStringLiteral("BETWEEN"), 2, QString(), QString(), QStringLiteral("AND"));
  FOperators->Add(QStringLiteral("NOT BETWEEN"), 2, QString(), QString(), QStringLiteral("AND"));
  FOperators->Add(QStringLiteral("IS NULL"), 0);
  FOperators->Add(QStringLiteral("IS NOT NULL"), 0);
}

TQBFullQueryBuilder *TQBSelectParser::FullBuilder() const {
  return FParent ? FParent->GetOwnFullQueryBuilder() : nullptr;
}

bool TQBSelectParser::IsJoinKeyword(const QString &S) const {
  for (const char *w : {"INNER", "OUTER", "LEFT", "RIGHT", "JOIN", "STRAIGHT_JOIN", "CROSS"})
    if (S.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
      return true;
  // Where the server has no FULL JOIN, "t FULL JOIN u" names t "full".
  return IsFullOuterJoinSupported() && S.compare(QLatin1String("FULL"), Qt::CaseInsensitive) == 0;
}

// A word in quotes is a name or a text, never the keyword it spells
// (FROM `select`, WHERE a = 'and').
bool TQBSelectParser::TokIs(const char *Word) const {
  return FScanner->TokenQuote().isNull() &&
         FScanner->Token().compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
}

bool TQBSelectParser::PlusIs(const char *Word) {
  return FScanner->TokenPlus().compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
}

QString TQBSelectParser::TokenLiteral() const {
  const QChar q = FScanner->TokenQuote();
  if (q.isNull())
    return FScanner->QuoteStr(Tok());
  return q + Tok() + FScanner->GetQuotePair(q);
}

void TQBSelectParser::ClearModel() {
  FClearing = true;
  FJoinDefs->Clear();
  FTableDefs->Clear();
  FFromTablesPlaced = 0;
  FWhereItems->Clear();
  FWhereItems->SetFilter(cfAll);
  FGroupByItems->Clear();
  FHavingItems->Clear();
  FHavingItems->SetFilter(cfAll);
  FOrderByItems->Clear();
  FValuesItems->Clear();
  FClearing = false;
}

void TQBSelectParser::DropTables() {
  FClearing = true;
  FTableDefs->Clear();
  FFromTablesPlaced = 0;
  FClearing = false;
}

void TQBSelectParser::Clear() {
  ClearModel();
  FScanner->SetExpression(QString());
  FSuccess = true;
}

void TQBSelectParser::SetExpression(const QString &Text) {
  FLastErrorCode = 0;
  FHasErrorAt = false;
  FLastError = TQBParseError();
  bool refused = false;
  try {
    FScanner->SetExpression(Text);
  } catch (const EQBScannerRefusal &) {
    refused = true; // text right at the start the builder cannot hold
  } catch (const EQBScannerError &) {
    // An unterminated quote right at the start: reported by the parse.
  }
  if (!refused && FScanner->TokenKind().Has(tkEnd) && FScanner->Token().isEmpty() &&
      !FScanner->InQuote()) {
    ClearModel();
    FSuccess = true;
    return;
  }
  Parse();
}

void TQBSelectParser::Parse() {
  FSuccess = true;
  int passes = 0;
  ClearModel();
  FUnionAll = false;
  FPrevJoinKind = qbjInnerJoin;
  FJoinBrackets = 0;
  FBracketJoinAt = -1;
  FLastTableAlias.clear();
  FLeftTableAlias.clear();
  FRightTableAlias.clear();
  FState = ssBegin;
  FBracketed = false;
  try {
    FScanner->GetFirstToken();
    if (!OpenBrackets())
      FState = ssError;
    while (FState != ssError && FState != ssEnd && passes <= 999) {
      ++passes;
      switch (FState) {
      case ssBegin:
        DoBegin();
        break;
      case ssSelect:
        DoSelect();
        break;
      case ssFieldDefs:
        DoFieldDefs();
        break;
      case ssInto:
        DoInto();
        break;
      case ssFrom:
        DoFrom();
        break;
      case ssTableDefs:
        DoTableDefs();
        break;
      case ssWhere:
        DoWhere();
        break;
      case ssGroupBy:
        DoGroupBy();
        break;
      case ssHaving:
        DoHaving();
        break;
      case ssOrderBy:
        DoOrderBy();
        break;
      case ssAppendix:
        DoAppendix();
        break;
      case ssUnion:
        DoUnion();
        break;
      case ssOneTableDefs:
        DoOneTableDefs();
        break;
      case ssValues:
        DoValues();
        break;
      default:
        FState = ssError;
        break;
      }
      if (FState == ssError || FState == ssUnion)
        break;
      if (IsEnd()) {
        FState = ssEnd;
      } else if (FState != ssFieldDefs && FState != ssTableDefs && FState != ssAppendix &&
                 FState != ssOneTableDefs && FState != ssValues && FState != ssEnd) {
        if (FState == ssHaving)
          FHavingAt = {1, Tok(), FScanner->TokenLineNo(), FScanner->TokenColumn(), QString()};
        NextToken();
      }
    }
    // What follows the statement's separator is another statement: the
    // page would drop it from the text.
    if (FState == ssEnd && Punct(";")) {
      while (Punct(";"))
        NextToken();
      if (!Tok().isEmpty()) {
        FState = ssError;
        FLastErrorCode = 15;
      }
    }
  } catch (const EPassCountError &) {
    FState = ssError;
    FLastErrorCode = 6;
  } catch (const EQBScannerRefusal &e) {
    FState = ssError;
    FHasErrorAt = true;
    FErrorAt = {e.Code, e.Token, e.LineNo, e.LinePos, QString()};
  } catch (const EQBScannerError &) {
    FState = ssError;
  }
  if (FState != ssError && passes <= 999 && FTypeQuery == tqSelect && FParent &&
      !FParent->IsFirstQueryBuilder())
    KeepOuterColumns();
  if (FState == ssError || passes > 999) {
    FState = ssError;
    if (FHasErrorAt) {
      DoError(FErrorAt.Code, FErrorAt.Token, FErrorAt.LinePos + int(FErrorAt.Token.size()),
              FErrorAt.LineNo);
      return;
    }
    const int code = FLastErrorCode != 0 ? FLastErrorCode : GetErrorCode(Tok());
    DoError(code, Tok(), FScanner->TokenColumn() + int(Tok().size()), FScanner->TokenLineNo());
  }
}

void TQBSelectParser::KeepOuterColumns() {
  // In the select list of a query inside another, a qualifier that names no
  // FROM item names a table of an enclosing query ("(SELECT c.name FROM
  // orders o WHERE o.customer_id = c.id)"), or nothing. Taken for a table of
  // this query, it was written into the FROM list ("FROM orders o, c"),
  // which the server refused. The columns stay as typed and the server
  // resolves them as it does there.
  for (int t = FTableDefs->Count() - 1; t >= FFromTablesPlaced; --t) {
    TQBTableDef *table = FTableDefs->Items(t);
    if (table->IsEmptyName() || table->DataParser() || table->TableDefType() != qttTable)
      continue;
    const QString qualifier =
        FScanner->ProcessName(table->Alias().isEmpty() ? table->Name() : table->Alias());
    TQBTableDef *holder = HolderTable(); // one added comes after the table
    while (table->FieldDefs()->Count() > 0) {
      TQBFieldDef *f = table->FieldDefs()->Items(0);
      const int abs = f->AbsIndex();
      TQBFieldDef *kept = holder->FieldDefs()->Add();
      kept->Assign(f);
      kept->SetRawAbsIndex(abs);
      kept->SetParser(this);
      const QString column = f->Name();
      if (kept->Kind() == fkIdentifier || kept->Kind() == fkUnknown) {
        const bool all = column == QLatin1String("*");
        // The result's column keeps the name the server gives it.
        if (!all && (kept->Alias().isEmpty() || kept->Alias() == column))
          kept->SetAlias(column);
        kept->SetRealName(qualifier + QLatin1Char('.') +
                          (all ? column : FScanner->QuoteName(column)));
        kept->SetKind(fkExpression);
      }
      // Out of the numbering, and without the alias that would take the
      // sorting by it along.
      f->SetRawAbsIndex(FTableDefs->FieldCount());
      f->SetAlias(QString());
      delete f;
    }
    // The conditions, sorting and grouping naming it stay: it is no table
    // of this query that goes.
    FClearing = true;
    delete table;
    FClearing = false;
  }
}

int TQBSelectParser::GetErrorCode(const QString &Token) const {
  if (Token.isEmpty())
    return 2;
  // The hint at the "only select" mode only where it is on.
  if (FTypeQuery == tqSelect && OnlySelect())
    for (const char *w : {"INSERT", "UPDATE", "DELETE"})
      if (Token.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
        return 8;
  return 1;
}

void TQBSelectParser::DoError(int Code, const QString &Token, int LinePos, int LineNo) {
  FSuccess = false;
  const int column = LinePos - int(Token.size());
  EQBParserError error(Code, Token, LineNo, column);
  FLastError = {Code, Token, LineNo, column, error.Message()};
  if (OnError) {
    OnError(this, error.Message(), Token, LineNo, column);
    return;
  }
  throw error;
}

void TQBSelectParser::RaiseError(int ErrorType, const QString &Token, int LinePos, int LineNo) {
  DoError(ErrorType, Token, LinePos, LineNo);
}

bool TQBSelectParser::OnlySelect() const {
  if (TQBFullQueryBuilder *full = FullBuilder())
    return full->OnlySelect();
  return FOnlySelect;
}

void TQBSelectParser::DoBegin() {
  FState = ssError;
  if (TokIs("SELECT")) {
    FTypeQuery = tqSelect;
    FState = ssSelect;
    return;
  }
  if (OnlySelect()) {
    FTypeQuery = tqSelect;
    return;
  }
  if (TokIs("INSERT")) {
    // INSERT without INTO after it (INSERT IGNORE, INSERT t) is refused at
    // the word after it.
    NextToken();
    if (TokIs("INTO")) {
      FTypeQuery = tqInsert;
      FState = ssSelect;
    }
  } else if (TokIs("UPDATE")) {
    FTypeQuery = tqUpdate;
    FState = ssSelect;
  } else if (TokIs("DELETE")) {
    FTypeQuery = tqDelete;
    FState = ssSelect;
  }
}

bool TQBSelectParser::IsFieldStart() const {
  const TTokenKinds k = Kind();
  return Punct("*") || Punct("(") || k.Has(tkFunction) || k.Has(tkInteger) || k.Has(tkFloat) ||
         k.Has(tkLiteral) || k.Has(tkString) || k.Has(tkIdent) || k.Has(tkBoolean) ||
         TokIs("CASE") || TokIs("INTERVAL") || Punct("-") || Punct(":");
}

void TQBSelectParser::DoSelect() {
  const bool distinct = TokIs("DISTINCT");
  const bool all = TokIs("ALL");
  SetDistinct(distinct);
  SetAll(all);
  if (distinct || all)
    NextToken();
  FState = ssError;
  switch (FTypeQuery) {
  case tqSelect:
    if (IsFieldStart())
      FState = ssFieldDefs;
    break;
  case tqInsert:
  case tqUpdate:
    if (Kind().Has(tkString) || Kind().Has(tkIdent))
      FState = ssOneTableDefs;
    break;
  case tqDelete:
    if (TokIs("FROM"))
      FState = ssOneTableDefs;
    break;
  }
}

void TQBSelectParser::DoInto() {
  FState = ssError;
}

void TQBSelectParser::DoFrom() {
  // FROM with nothing after it names no table: the page would write no
  // statement at all ("SELECT * FROM"), or one without it.
  FState = IsEnd() ? ssError : ssTableDefs;
}

void TQBSelectParser::DoFieldDefs() {
  if ((FTypeQuery == tqInsert && Punct("(")) || (FTypeQuery == tqUpdate && TokIs("SET")))
    NextToken();
  int steps = 0;
  auto listEnds = [this]() {
    return FState == ssError || FState == ssEnd || FState == ssInto || FState == ssFrom ||
           FState == ssWhere || FState == ssAppendix || FState == ssValues || FState == ssUnion;
  };
  // A comma wants an item after it: "SELECT a, FROM t" is no list.
  bool itemDue = false;
  while (!listEnds()) {
    if (++steps > 1000)
      throw EPassCountError();
    // An INSERT's column list ends at its ")": "INSERT INTO t(" is no statement.
    if (IsEnd()) {
      FState = itemDue || FTypeQuery == tqInsert ? ssError : ssEnd;
      break;
    }
    // CASE starts an item in dialects that list it as a keyword, and so
    // does an interval added to a value ("INTERVAL 1 DAY + d").
    if (IsOnlyKeyword() && !TokIs("NULL") &&
        !(FTypeQuery == tqSelect && (TokIs("CASE") || TokIs("INTERVAL")))) {
      // A keyword that ends the list right after a comma.
      if (itemDue && (FTypeQuery != tqSelect || TokIs("FROM") || TokIs("INTO") || TokIs("UNION"))) {
        FState = ssError;
        break;
      }
      if (FTypeQuery == tqSelect) {
        if (TokIs("FROM"))
          FState = ssFrom;
        else if (TokIs("INTO"))
          FState = ssInto;
        else if (TokIs("UNION"))
          CheckUnion();
      } else if (FTypeQuery == tqUpdate) {
        FState = TokIs("WHERE") ? ssWhere : ssAppendix;
      } else {
        FState = ssError;
      }
      continue;
    }
    if (FTypeQuery == tqInsert || FTypeQuery == tqUpdate) {
      ReadTargetItem();
    } else if (Punct("(") && PlusIs("SELECT")) {
      ReadSelectListSubQuery();
    } else {
      ParseField();
    }
    itemDue = false;
    if (listEnds())
      break;
    if (Punct(",")) {
      NextToken();
      itemDue = true;
    } else if (Punct(")")) {
      if (FTypeQuery == tqInsert) {
        NextToken();
        FState = (TokIs("VALUES") || TokIs("VALUE") || TokIs("SELECT")) ? ssValues : ssError;
      } else {
        FState = ssError;
      }
    } else if (!IsEnd() && !IsOnlyKeyword()) {
      // Two items without a comma: the statement is not one this list reads.
      FState = ssError;
    }
  }
  const bool onlyStar =
      FTableDefs->Count() == 1 && FTableDefs->Items(0)->FieldDefs()->Count() == 1 &&
      FTableDefs->Items(0)->FieldDefs()->Items(0)->Name().trimmed() == QLatin1String("*");
  // "SELECT *" of no table selects nothing the builder can show: written
  // back it would be no statement at all.
  if (FState != ssError && onlyStar && FTypeQuery == tqSelect && FState != ssFrom)
    FState = ssError;
  if (FState == ssError)
    DropTables();
  else if (onlyStar)
    FTableDefs->Items(0)->FieldDefs()->Clear();
}

void TQBSelectParser::CheckUnion() {
  FUnionAt = {1, Tok(), FScanner->TokenLineNo(), FScanner->TokenColumn(), QString()};
  NextToken();
  FUnionAll = TokIs("ALL");
  // UNION DISTINCT is the UNION that drops repeated rows, as UNION alone.
  if (FUnionAll || TokIs("DISTINCT"))
    NextToken();
  // The next part may stand in brackets of its own: "UNION (SELECT ...)".
  const bool bracketed =
      Punct("(") && (PlusIs("SELECT") || FScanner->TokenPlus() == QLatin1String("("));
  FState = TokIs("SELECT") || bracketed ? ssUnion : ssError;
}

bool TQBSelectParser::NeedsUnionBrackets(bool LastPart) const {
  return FBracketed || (!LastPart && (FOrderByItems->Count() > 0 || HasRowLimit()));
}

bool TQBSelectParser::OpenBrackets() {
  const auto refuse = [this](int Code) {
    FHasErrorAt = true;
    FErrorAt = {Code, Tok(), FScanner->TokenLineNo(), FScanner->TokenColumn(), QString()};
    return false;
  };
  // "((SELECT ...))": the outer pair first, then the next one.
  for (int round = 0; round < 100 && Punct("("); ++round) {
    if (!PlusIs("SELECT") && FScanner->TokenPlus() != QLatin1String("("))
      return true;
    const int open = FScanner->TokenStart();
    int close = 0;
    int depth = 0;
    // The query in the brackets sorts or limits its rows itself.
    bool ownOrder = false;
    const int most = int(FScanner->Expression().size()) + 2;
    for (int steps = 0; !IsEnd(); ++steps) {
      if (steps > most)
        throw EPassCountError();
      if (Punct("(")) {
        ++depth;
      } else if (Punct(")")) {
        if (--depth == 0) {
          close = FScanner->TokenStart();
          NextToken();
          break;
        }
      } else if (depth == 1 && TokIs("UNION")) {
        return refuse(12);
      } else if (depth == 1 && (TokIs("LIMIT") || (TokIs("ORDER") && PlusIs("BY")))) {
        ownOrder = true;
      }
      NextToken();
    }
    // No closing bracket: the statement is refused where it breaks off.
    if (close == 0) {
      FScanner->GetFirstToken();
      return true;
    }
    if ((TokIs("ORDER") && PlusIs("BY")) || TokIs("LIMIT")) {
      // "(SELECT a FROM t) ORDER BY a" sorts as "SELECT a FROM t ORDER BY a"
      // does; sorted both inside and after the brackets it holds two
      // orders, which one query does not.
      if (ownOrder)
        return refuse(11);
    } else if (IsEnd() || TokIs("UNION")) {
      FBracketed = true;
    } else {
      return refuse(1);
    }
    QString text = FScanner->Expression();
    text[open - 1] = QLatin1Char(' ');
    text[close - 1] = QLatin1Char(' ');
    FScanner->SetExpression(text);
  }
  return true;
}

TQBTableDef *TQBSelectParser::HolderTable() {
  for (int i = 0; i < FTableDefs->Count(); ++i)
    if (FTableDefs->Items(i)->Alias().isEmpty() && FTableDefs->Items(i)->Name().isEmpty())
      return FTableDefs->Items(i);
  return FTableDefs->Add();
}

TQBTableDef *TQBSelectParser::MergeTable(TQBTableDef *Item) {
  TQBTableDef *found = nullptr;
  if (!Item->Alias().isEmpty()) {
    found = FTableDefs->FindByAlias(Item->Alias());
  } else {
    // The table of that very name first: "t" and "T" may be two tables.
    for (int i = 0; i < FTableDefs->Count() && !found; ++i)
      if (FTableDefs->Items(i)->Name() == Item->Name())
        found = FTableDefs->Items(i);
    if (!found)
      found = FTableDefs->FindByName(Item->Name());
  }
  if (!found && Item->Alias().isEmpty())
    found = FTableDefs->FindByAlias(Item->Name());
  bool byOwnName = false;
  if (!found && Item->Alias().isEmpty()) {
    // "SELECT t.a FROM db.t": a table of another database without an alias
    // is known by its own name too. The select list made a table t that
    // is no FROM item; taken for one, the statement was written with t
    // twice.
    const QChar open = FScanner->IdentQuote(), close = FScanner->GetQuotePair(open);
    const QString own = ExtractFieldPart(Item->Name(), open, close);
    if (!ExtractTablePart(Item->Name(), open, close).isEmpty())
      for (int i = FFromTablesPlaced; i < FTableDefs->Count() && !found; ++i) {
        TQBTableDef *t = FTableDefs->Items(i);
        if (!t->DataParser() && FTableDefs->SameTableName(t->Name(), own) &&
            FTableDefs->SameTableName(t->Alias(), own))
          found = t;
      }
    byOwnName = found != nullptr;
  }
  if (!found)
    for (int i = 0; i < FTableDefs->Count() && !found; ++i)
      if (FTableDefs->Items(i)->Name().isEmpty())
        found = FTableDefs->Items(i);
  if (!found)
    found = FTableDefs->Add();
  for (int f = 0; f < Item->FieldDefs()->Count(); ++f) {
    TQBFieldDef *copy = found->FieldDefs()->Add();
    const int abs = copy->AbsIndex();
    copy->Assign(Item->FieldDefs()->Items(f));
    copy->SetRawAbsIndex(abs);
    copy->SetParser(this);
  }
  found->SetTableDefType(Item->TableDefType());
  found->SetName(Item->Name());
  // A table without an alias of its own is known by its name, so that
  // qualified columns find it.
  found->SetAlias(Item->Alias().isEmpty()
                      ? (found->Alias().isEmpty() || byOwnName ? Item->Name() : found->Alias())
                      : Item->Alias());
  FLastTableAlias = found->Alias().isEmpty() ? found->Name() : found->Alias();
  return found;
}

bool TQBSelectParser::ReadDottedName(QString &Name) {
  // A part of nothing ('' in FROM t.'') names no table, nor does a sign
  // ("JOIN . ON", "JOIN = ON"); a string taken for a name holds no dot
  // (FROM '.' was written as a name of two empty parts).
  const auto stringWithDot = [this]() {
    return Kind().Has(tkString) && !Kind().Has(tkIdent) && Tok().contains(QLatin1Char('.'));
  };
  if (Tok().isEmpty() || stringWithDot() ||
      (!Kind().Has(tkIdent) && !Kind().Has(tkString) && !Kind().Has(tkFunction) &&
       !Kind().Has(tkKeyword))) {
    FState = ssError;
    return false;
  }
  // A quoted part holding a dot or a quote stays quoted, so that the name
  // is split at its own dots only.
  Name = QuotedPart(Tok());
  while (PlusIs(".")) {
    NextToken();
    NextToken();
    if ((!Kind().Has(tkIdent) && !Kind().Has(tkString) && !Kind().Has(tkFunction) &&
         !Kind().Has(tkKeyword) && !Punct("*")) ||
        Tok().isEmpty() || stringWithDot()) {
      FState = ssError;
      return false;
    }
    Name += QLatin1Char('.') + QuotedPart(Tok());
  }
  return true;
}

TQBTableDef *TQBSelectParser::ParseTable() {
  if (IsEnd())
    return nullptr;
  if (Punct("(")) {
    NextToken();
    if (!TokIs("SELECT")) {
      ++FFromBrackets;
      return nullptr; // a bracket around FROM items: only skipped
    }
  }
  if (TokIs("SELECT")) {
    // A derived table stands in brackets: "FROM t SELECT 0) x" is none.
    const QString &text = FScanner->Expression();
    qsizetype before = FScanner->TokenStart() - 2; // the index before the token
    while (before >= 0 && text.at(before).isSpace())
      --before;
    if (before < 0 || text.at(before) != QLatin1Char('(')) {
      FState = ssError;
      return nullptr;
    }
    ReadFromSubQuery(FInJoin);
    if (FState == ssError)
      return nullptr;
    TQBTableDef *table = FTableDefs->FindByAlias(FLastTableAlias);
    if (!table) {
      // The derived table stands in the model as a table of its own: it
      // takes the unqualified columns, and brings all its columns when it
      // is the only table and nothing is selected. A table the select list
      // named ("SELECT w.c FROM (...) s JOIN v AS w") is one more: the
      // columns are its own.
      const bool alone =
          std::all_of(FTableDefs->begin(), FTableDefs->end(), [](TCollectionItem *item) {
            return static_cast<TQBTableDef *>(item)->IsEmptyName();
          });
      for (int i = 0; i < FTableDefs->Count() && !table; ++i)
        if (FTableDefs->Items(i)->IsEmptyName())
          table = FTableDefs->Items(i);
      if (!table)
        table = FTableDefs->Add();
      table->SetName(FLastTableAlias);
      if (alone && table->FieldDefs()->Count() == 0)
        table->FieldDefs()->Add()->SetRealName(QStringLiteral("*"));
    }
    table->SetDataParser(FLastSubQueryParser);
    NextToken();
    FFromItemTables << table;
    return table;
  }
  TQBTableDef item(nullptr);
  item.SetParser(this);
  QString name;
  if (!ReadDottedName(name))
    return nullptr;
  item.SetName(name);
  NextToken();
  const bool allowed =
      Punct(",") || Punct("(") || IsEnd() || Kind().Has(tkKeyword) || IsNameToken() || Punct(")");
  if (!allowed) {
    FState = ssError;
    return nullptr;
  }
  if (Punct("(")) {
    item.SetTableDefType(qttStoredProc);
    ParseProcParams(&item);
    if (FState == ssError)
      return nullptr;
    NextToken();
  }
  const bool afterAs = TokIs("AS");
  if (afterAs)
    NextToken();
  // After AS a word the server does not reserve is the alias ("AS full").
  if (IsNameToken() && !TokIs("UNION") && (afterAs || !IsJoinKeyword(Tok()))) {
    item.SetAlias(TokenAlias()); // an alias of quotes ("""""") stays one
    NextToken();
    // A second name after the alias ("FROM t x y") is no table of its
    // own: taken as one, the statement was written as a cross join.
    if (IsNameToken() && !Kind().Has(tkKeyword) && !TokIs("UNION") && !IsJoinKeyword(Tok())) {
      FState = ssError;
      return nullptr;
    }
  }
  if (item.Alias() == item.Name())
    item.SetAlias(QString());
  TQBTableDef *table = MergeTable(&item);
  // A FROM item known by the name of one already in the list ("FROM t JOIN
  // t", "FROM t x JOIN t") is no table of its own in the model: it was
  // written as the other one, and the server refuses the name twice.
  if (table->Index() < FFromTablesPlaced) {
    FState = ssError;
    return nullptr;
  }
  // The list of tables keeps the FROM list's order: a table that a
  // qualified column made earlier, or the one holding the columns read
  // before FROM, would else be written in another place of it.
  if (table->Index() >= FFromTablesPlaced) {
    table->SetIndex(FFromTablesPlaced);
    ++FFromTablesPlaced;
  }
  FFromItemTables << table;
  return table;
}

void TQBSelectParser::ParseJoin() {
  bool andMode = false;
  TQBJoinKind kind = qbjInnerJoin;
  if (TokIs("AND")) {
    kind = FPrevJoinKind;
    andMode = true;
  } else if (TokIs("LEFT")) {
    kind = qbjLOuterJoin;
  } else if (TokIs("RIGHT")) {
    kind = qbjROuterJoin;
  } else if (TokIs("FULL")) {
    kind = qbjFOuterJoin;
  }
  // "t CROSS JOIN u" is an inner join, with its condition or without one;
  // it joins within the FROM item as JOIN does.
  const bool cross = !andMode && TokIs("CROSS") && PlusIs("JOIN");
  if (TokIs("LEFT") || TokIs("RIGHT") || TokIs("FULL")) {
    NextToken();
    if (TokIs("OUTER"))
      NextToken();
  } else if (TokIs("INNER") || cross) {
    NextToken();
  }
  const bool known =
      FTableDefs->FindByAlias(FLastTableAlias) || FTableDefs->FindByName(FLastTableAlias);
  const bool ordered = cross || (!andMode && TokIs("STRAIGHT_JOIN") && known && ReadOrderedJoin());
  if (!(TokIs("JOIN") || ordered || andMode) || !known) {
    // A join form that is not understood stays an error, so that the text is
    // not changed without notice.
    FState = ssError;
    return;
  }
  if (!andMode) {
    NextToken();
    FLeftTableAlias = FLastTableAlias;
    FBracketJoinAt = -1;
    if (Punct("(") && !PlusIs("SELECT")) {
      // A bracketed join: the first item inside is the right table.
      const int firstInside = FJoinDefs->Count();
      const TQBParseError open{13, Tok(), FScanner->TokenLineNo(), FScanner->TokenColumn(),
                               QString()};
      NextToken();
      TQBTableDef *right = ParseTable();
      FRightTableAlias = right ? FLastTableAlias : QString();
      const QString left = FLeftTableAlias;
      // The joins inside, each with its chain of conditions ("u JOIN w ON
      // u.a = w.a AND w.b = 1").
      bool joined = false;
      while (FState != ssError &&
             ((Kind().Has(tkKeyword) && IsJoinKeyword(Tok())) || (joined && TokIs("AND")))) {
        ParseJoin();
        joined = true;
      }
      // The bracket closes after the joins inside it (and after the
      // brackets of their conditions).
      if (FState != ssError && (FJoinBrackets != 0 || !Punct(")")))
        FState = ssError;
      if (FState == ssError)
        return;
      // The model holds the joins of a FROM item one after the other, and
      // they are written so: "t JOIN (u LEFT JOIN w ...)" is "t JOIN u LEFT
      // JOIN w". With an outer join to the bracket, or a RIGHT JOIN in it,
      // that is another result ("t LEFT JOIN (u JOIN w ...)" would drop the
      // rows of t without u and w).
      bool flat = !joined || kind == qbjInnerJoin;
      for (int i = firstInside; i < FJoinDefs->Count() && flat; ++i)
        flat = FJoinDefs->Items(i)->Kind() == qbjInnerJoin ||
               FJoinDefs->Items(i)->Kind() == qbjLOuterJoin;
      if (!flat) {
        FHasErrorAt = true;
        FErrorAt = open;
        FState = ssError;
        return;
      }
      NextToken();
      FLeftTableAlias = left;
      FRightTableAlias = right ? right->Alias() : QString();
      FBracketJoinAt = firstInside;
    } else {
      FInJoin = true;
      TQBTableDef *right = ParseTable();
      FInJoin = false;
      FRightTableAlias =
          right ? (right->Alias().isEmpty() ? right->Name() : right->Alias()) : FLastTableAlias;
    }
    FLastTableAlias = FLeftTableAlias;
  }
  if (FState != ssError && (TokIs("AND") || TokIs("ON")))
    ParseJoinCondition(kind, andMode);
  else if (FState != ssError && !andMode && !ordered && !(TokIs("CROSS")))
    FState = ssError; // a JOIN without ON (CROSS and STRAIGHT_JOIN may go without)
  FPrevJoinKind = kind;
}

void TQBSelectParser::DoTableDefs() {
  // FROM with no table before UNION (a word of no generic keyword list).
  bool anyTable = false;
  for (int i = 0; i < FTableDefs->Count() && !anyTable; ++i)
    anyTable = !FTableDefs->Items(i)->IsEmptyName();
  if (TokIs("UNION") && !anyTable) {
    FState = ssError;
    return;
  }
  // Brackets around FROM items are skipped, each ")" closing one that was
  // opened: "FROM a)b" is no list of tables.
  FFromBrackets = 0;
  FFromItemTables.clear();
  // A comma outside brackets ends a FROM item: "FROM t, u JOIN v ON v.a =
  // t.a" joins v to u alone, and the server does not know t in that ON.
  const auto nextItem = [this]() {
    NextToken();
    if (FFromBrackets == 0)
      FFromItemTables.clear();
  };
  const auto closeBrackets = [this]() {
    for (; Punct(")"); NextToken())
      if (FFromBrackets-- == 0) {
        FState = ssError;
        return false;
      }
    return true;
  };
  while (Punct("(")) {
    NextToken();
    ++FFromBrackets;
  }
  // The last one opens a derived table, which reads its own ")".
  if (FFromBrackets > 0 && TokIs("SELECT"))
    --FFromBrackets;
  // FROM followed by a clause names no table either ("SELECT * FROM WHERE
  // a = 1" was written as no statement).
  if (!IsNameToken() && !Kind().Has(tkString) && !TokIs("SELECT")) {
    FState = ssError;
    return;
  }
  auto done = [this]() {
    return FState == ssError || FState == ssEnd || (FState >= ssWhere && FState <= ssUnion);
  };
  int steps = 0;
  while (!done()) {
    if (++steps > 1000)
      throw EPassCountError();
    if (IsEnd()) {
      FState = ssEnd;
    } else if (TokIs("UNION")) {
      // UNION is no word of the generic keyword list, but it ends the FROM
      // clause all the same.
      CheckUnion();
    } else if (Kind().Has(tkKeyword) && IsJoinKeyword(Tok())) {
      do {
        ParseJoin();
      } while (FState != ssError && TokIs("AND"));
      // A bracket of the condition that never closed ("ON (a.x = b.x AND
      // b.y = 2") is no condition.
      if (FState != ssError && FJoinBrackets != 0) {
        FState = ssError;
        break;
      }
      // A second ON of the same join ("JOIN n ON b = o ON b = a.x") was
      // read as a join of its own.
      if (FState != ssError && TokIs("ON")) {
        FState = ssError;
        break;
      }
      if (Punct(","))
        nextItem();
    } else if (!Kind().Has(tkKeyword) || TokIs("SELECT")) {
      if (!closeBrackets())
        break;
      if (!IsEnd()) {
        if (Punct(",") ||
            (!IsNameToken() && !Kind().Has(tkString) && !Punct("(") && !TokIs("SELECT"))) {
          FState = ssError;
          break;
        }
        ParseTable();
        if (FState == ssError)
          break;
        // Two tables without a comma ("FROM k r (SELECT 1) a") are none.
        if (Punct("(") || (!Kind().Has(tkKeyword) && !TokIs("UNION") &&
                           (IsNameToken() || Kind().Has(tkString)))) {
          FState = ssError;
          break;
        }
        if (Punct(","))
          nextItem();
        if (!closeBrackets())
          break;
      }
    } else if (TokIs("WHERE")) {
      FState = ssWhere;
    } else if (TokIs("GROUP") && PlusIs("BY")) {
      FState = ssGroupBy;
      NextToken();
    } else if (TokIs("HAVING")) {
      FState = ssHaving;
    } else if (TokIs("ORDER") && PlusIs("BY")) {
      FState = ssOrderBy;
      NextToken();
    } else if (TokIs("AS") && FState == ssTableDefs) {
      NextToken();
    } else if (TokIs("ON") && FState == ssTableDefs) {
      FBracketJoinAt = -1;
      TQBJoinKind kind = qbjInnerJoin;
      ParseJoinCondition(kind, false);
      if (FJoinBrackets != 0)
        FState = ssError;
      FPrevJoinKind = kind;
    } else if (TokIs("PLAN") && FState == ssTableDefs) {
      DoPlan();
    } else {
      FState = ssAppendix;
    }
  }
  // A bracket around FROM items that is never closed ("FROM a JOIN (b") is
  // no FROM clause.
  if (FFromBrackets > 0)
    FState = ssError;
  // A column qualified by the name of a table that FROM knows by an alias
  // ("SELECT t.a FROM t x", "JOIN u ON t.a = u.a") names no table: taken
  // for one, it was written as a second table of that name, a cross join
  // (a name spelt otherwise, "T.a", still adds a table of its own).
  for (int i = 0; i < FTableDefs->Count() && FState != ssError; ++i) {
    const TQBTableDef *made = FTableDefs->Items(i);
    // A derived table is known by its alias alone, whatever table carries
    // that name ("FROM (SELECT ...) v JOIN v AS w").
    if (made->Index() < FFromTablesPlaced || made->Name().isEmpty() || made->DataParser())
      continue;
    for (int k = 0; k < FTableDefs->Count(); ++k) {
      const TQBTableDef *placed = FTableDefs->Items(k);
      if (placed->Index() < FFromTablesPlaced && placed->Name() == made->Name()) {
        FState = ssError;
        break;
      }
    }
  }
  if (FState == ssError) {
    DropTables();
    return;
  }
  try {
    FJoinDefs->BindJoins();
  } catch (const EQBJoinError &) {
    FState = ssError;
    return;
  }
  if (Punct(")"))
    NextToken();
}

void TQBSelectParser::DoPlan() {
  FState = ssError;
}

void TQBSelectParser::DoWhere() {
  ParseCriteria(FWhereItems.get());
  if (FState == ssError)
    return;
  if (FTypeQuery == tqUpdate || FTypeQuery == tqDelete) {
    FState = IsEnd() ? ssEnd : ssAppendix;
    return;
  }
  NextClause(true, true, true);
}

bool TQBSelectParser::NamesSelectField(const QString &S) const {
  for (int t = 0; t < FTableDefs->Count(); ++t) {
    TQBFieldDefs *fields = FTableDefs->Items(t)->FieldDefs();
    for (int f = 0; f < fields->Count(); ++f)
      if (fields->Items(f)->Name().compare(S, Qt::CaseInsensitive) == 0 ||
          fields->Items(f)->Alias().compare(S, Qt::CaseInsensitive) == 0 ||
          fields->Items(f)->Alias().compare(Dequote(S, QLatin1Char('"'), QLatin1Char('"')),
                                            Qt::CaseInsensitive) == 0)
        return true;
  }
  return false;
}

void TQBSelectParser::NextClause(bool AllowGroup, bool AllowHaving, bool AllowOrder) {
  if (IsEnd()) {
    FState = ssEnd;
  } else if (TokIs("UNION")) {
    CheckUnion();
  } else if (AllowGroup && TokIs("GROUP") && PlusIs("BY")) {
    FState = ssGroupBy;
    NextToken();
  } else if (AllowHaving && TokIs("HAVING")) {
    FState = ssHaving;
  } else if (AllowOrder && TokIs("ORDER") && PlusIs("BY")) {
    FState = ssOrderBy;
    NextToken();
  } else {
    FState = ssAppendix;
  }
}

QString TQBSelectParser::TokenForEntry() const {
  // Names typed without quotes stay as typed; quoted ones are quoted again.
  if (Kind().Has(tkIdent))
    return FScanner->TokenQuote().isNull() ? Tok() : FScanner->QuoteTokenName(Tok());
  if (Kind().Has(tkString))
    return TokenLiteral();
  return Tok();
}

void TQBSelectParser::DoGroupBy() {
  QString entry;
  int steps = 0;
  // A keyword may name a selected column (GROUP BY date); after a whole
  // entry it starts the next clause (GROUP BY `order` ORDER BY ...).
  auto isClauseWord = [this, &entry]() {
    return IsEnd() || TokIs("UNION") ||
           (Kind().Has(tkKeyword) && !Kind().Has(tkFunction) &&
            (!entry.isEmpty() || !NamesSelectField(Tok())));
  };
  // Where the entry began, and whether it was read as a whole expression.
  TQBSQLScanner::TScanState entryStart = FScanner->SaveState();
  bool whole = false;
  // The entry as one expression, up to the next entry or clause; false on
  // an error of the statement.
  const auto readWhole = [this, &entry] {
    TQBFunctionDef scratch(nullptr);
    scratch.SetParser(this);
    TQBTableDef *table = nullptr;
    ParseExpression(&scratch, table, TTokenKinds{tkKeyword}, QString(), 4);
    if (FState == ssError)
      return false;
    entry = scratch.Script();
    return true;
  };
  while ((!Kind().Has(tkKeyword) && !IsEnd() && !TokIs("UNION")) || !entry.isEmpty() ||
         (!IsEnd() && NamesSelectField(Tok()))) {
    if (++steps > 1000)
      throw EPassCountError();
    if (entry.isEmpty()) {
      entryStart = FScanner->SaveState();
      whole = false;
    }
    if (entry.isEmpty() && Kind().Has(tkFunction) && PlusIs("(")) {
      // A function call: read whole, up to the next entry or clause.
      if (!readWhole())
        return;
      continue;
    }
    if ((entry.isEmpty() || entry.endsWith(QLatin1Char('.'))) && !Kind().Has(tkDelim) && !IsEnd() &&
        !(Kind().Has(tkKeyword) && !entry.isEmpty() && isClauseWord())) {
      entry += TokenForEntry();
      NextToken();
      continue;
    }
    if (Punct(".") && !entry.isEmpty()) {
      entry += QLatin1Char('.');
      NextToken();
      continue;
    }
    // A name with an operator after it ("a + 1", "d - INTERVAL 1 DAY") or a
    // test of it ("a IS NULL"): the entry is the whole expression, read
    // again from its start.
    const bool test = TokIs("IS") && !entry.isEmpty();
    if (!whole && !entry.endsWith(QLatin1Char('.')) &&
        (test || Kind().Has(tkOperation) || Kind().Has(tkComparison) || Punct("%"))) {
      FScanner->RestoreState(entryStart);
      if (!readWhole())
        return;
      whole = true;
      continue;
    }
    if (Punct(",") || isClauseWord()) {
      if (!entry.isEmpty() && FGroupByItems->IndexOf(entry) < 0)
        FGroupByItems->Add(entry);
      entry.clear();
      if (Punct(",")) {
        NextToken();
        continue;
      }
      break;
    }
    FState = ssError;
    return;
  }
  NextClause(false, true, true);
}

void TQBSelectParser::DoHaving() {
  ParseCriteria(FHavingItems.get());
  if (FState == ssError)
    return;
  // The model keeps HAVING beside a grouping, or where aggregates alone
  // make the rows one group. Another text without GROUP BY gets one only
  // from its plain columns beside an aggregate; otherwise its conditions
  // would be written as a GROUP BY of every column (fewer rows) or not at
  // all (more rows). Such a text stays text.
  if (FGroupByItems->Count() == 0 && !GroupsAllRows()) {
    const QStringList aggregates = Aggregates();
    bool aggregate =
        ContainsFunctionCall(FHavingItems->TQBCriterions::Script().toUpper(), aggregates);
    bool plain = false;
    for (int t = 0; t < FTableDefs->Count(); ++t)
      for (int f = 0; f < FTableDefs->Items(t)->FieldDefs()->Count(); ++f) {
        TQBFieldDef *field = FTableDefs->Items(t)->FieldDefs()->Items(f);
        const bool call = (field->Kind() == fkFunction &&
                           aggregates.contains(field->Name(), Qt::CaseInsensitive)) ||
                          (field->Kind() == fkExpression &&
                           ContainsFunctionCall(field->Name().toUpper(), aggregates));
        aggregate = aggregate || call;
        plain = plain || (!call && !field->IsQuery() &&
                          (field->Kind() == fkFunction || field->Kind() == fkExpression ||
                           (field->Kind() == fkIdentifier && field->Name() != QLatin1String("*"))));
      }
    if (!aggregate || !plain) {
      FState = ssError;
      FLastErrorCode = 1;
      FErrorAt = FHavingAt;
      FHasErrorAt = true;
      return;
    }
  }
  NextClause(false, false, true);
}

void TQBSelectParser::DoOrderBy() {
  int steps = 0;
  for (;;) {
    if (++steps > 1000)
      throw EPassCountError();
    // A word the server does not reserve may be a selected column's name
    // (ORDER BY first).
    if (Kind().Has(tkKeyword) && !FScanner->IsReservedWord(Tok()) && NamesSelectField(Tok()))
      FScanner->TakeAsName();
    const bool word = Kind().Has(tkKeyword) || IsEnd();
    if (word && !Kind().Has(tkFunction) && !TokIs("ASC") && !TokIs("DESC") && !TokIs("CASE") &&
        !TokIs("INTERVAL"))
      break;
    TQBFunctionDef scratch(nullptr);
    scratch.SetParser(this);
    TQBTableDef *table = nullptr;
    ParseExpression(&scratch, table, TTokenKinds{tkKeyword}, QString(), 4);
    if (FState == ssError)
      return;
    // A name is kept as written, with its quotes: the list writes it again
    // ("b c" written bare was two words).
    const QString text = scratch.Kind() == fkIdentifier ? FLastExprText : scratch.Script();
    if (!Punct(",") && !Kind().Has(tkKeyword) && !IsEnd()) {
      FState = ssError;
      return;
    }
    TQBOrderKind order = okAsc;
    if (TokIs("ASC") || TokIs("DESC")) {
      order = TokIs("DESC") ? okDesc : okAsc;
      NextToken();
    }
    if (text.isEmpty()) {
      FState = ssError;
      return;
    }
    if (FOrderByItems->IndexOf(text) < 0)
      FOrderByItems->AddOrdered(text, order);
    if (Kind().Has(tkKeyword) || IsEnd())
      break;
    if (Punct(","))
      NextToken();
  }
  NextClause(false, false, false);
}

void TQBSelectParser::DoAppendix() {
  FState = ssError;
}

// ---------------------------------------------------------------------------
// Text case, pages, copying

namespace {

QString ApplyFormat(TQBFormatMode Mode, const QString &S) {
  switch (Mode) {
  case qfmAsIs:
    return S;
  case qfmUpperCase:
    return QLocale().toUpper(S);
  case qfmLowerCase:
    return QLocale().toLower(S);
  case qfmFirstUpper: {
    QString result = S;
    for (int i = 0; i < result.size(); ++i) {
      const bool up = i == 0 || result[i - 1] == QLatin1Char('_');
      result[i] = up ? result[i].toUpper() : result[i].toLower();
    }
    return result;
  }
  }
  return S;
}

} // namespace

QString TQBSelectParser::ProcessKeyword(const QString &S) const {
  return FScriptFormat ? ApplyFormat(FScriptFormat->KeywordsFormat(), S) : S;
}

QString TQBSelectParser::ProcessFunction(const QString &S) const {
  return FScriptFormat ? ApplyFormat(FScriptFormat->FunctionsFormat(), S) : S;
}

bool TQBSelectParser::IsSubQueryAlias(const QString &AQueryAlias) const {
  TQBFullQueryBuilder *full = FullBuilder();
  if (AQueryAlias.isEmpty() || !full)
    return false;
  for (TQBQueryPage *page : full->QueryPages()) {
    const QString alias = page->QueryAlias();
    if (alias.isEmpty())
      continue;
    // Compared as the server compares table aliases: "V" and "v" are two
    // where it keeps the letter case of table names.
    if (FTableDefs->SameTableName(alias, AQueryAlias) ||
        FScanner->ProcessName(alias) == AQueryAlias)
      return true;
  }
  return false;
}

void TQBSelectParser::ChangeSuccess(bool FromFullBuilder, bool Value) {
  if (Value != FSuccess && (!Value || FromFullBuilder))
    FSuccess = Value;
}

bool TQBSelectParser::IsFieldAliasUsed(const QString &Alias) const {
  for (int t = 0; t < FTableDefs->Count(); ++t) {
    TQBFieldDefs *fields = FTableDefs->Items(t)->FieldDefs();
    for (int f = 0; f < fields->Count(); ++f)
      if (fields->SameIdentifier(fields->Items(f)->Alias(), Alias))
        return true;
  }
  return false;
}

QString TQBSelectParser::GetParamAsString(TFieldType, const QVariant &) const {
  return QString();
}

void TQBSelectParser::Assign(TPersistent *Source) {
  auto *src = dynamic_cast<TQBSelectParser *>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  FTableDefs->Assign(src->FTableDefs.get());
  FTableDefs->SetParser(this);
  FWhereItems->Assign(src->FWhereItems.get());
  FWhereItems->SetParser(this);
  FOrderByItems->Assign(src->FOrderByItems.get());
  FValuesItems->Assign(src->FValuesItems.get());
  FValuesItems->SetDefaultValues(src->FValuesItems->DefaultValues());
  FGroupByItems->Assign(src->FGroupByItems.get());
  FHavingItems->Assign(src->FHavingItems.get());
  FHavingItems->SetParser(this);
  FAggregates = src->FAggregates;
  FOperators->Assign(src->FOperators.get());
  SetDistinct(src->Distinct());
  SetAll(src->All());
  OnError = src->OnError;
  FScriptFormat->Assign(src->FScriptFormat.get());
  FScanner->SetKeywords(src->FScanner->Keywords());
}
