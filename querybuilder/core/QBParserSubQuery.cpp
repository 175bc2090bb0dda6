// Sub-queries (cut out and parsed on pages of their own) and the INSERT,
// UPDATE and DELETE statements.

#include "querybuilder/core/QBParser.h"

#include "querybuilder/core/QBUtils.h"

#include <algorithm>

// Moves a nested SELECT from this parser's text into a query page whose own parser reads it, then
// links that parser to the field, table or value list that uses it. CutBracketed finds the text,
// HandToPage has the page parse it, and FState carries the outcome back, with ssError for a
// failure. For the changing statements, DoOneTableDefs reads the target table and picks the next
// state, ReadTargetItem adds the columns as fields of that table, and DoValues later fills those
// same fields, so the columns must be known before the values are read.
bool TQBSelectParser::HandToPage(TQBQueryPage *Page, const QString &Text, int Position, int LineNo,
                                 int LinePos) {
  TQBSQLScanner *scanner = Page->Parser()->Scanner();
  // Set before SetSQL so that the page's scanner counts from the right place. Positions start at
  // 1, and offsets add up through nesting: a sub-query at 5 inside a text whose own offset is 14
  // gets 5 + 14 - 1 = 18.
  scanner->SetPrevPosition(Position + FScanner->PrevPosition() - 1);
  scanner->SetPrevLineNo(LineNo - 1);
  scanner->SetPrevLinePos(LinePos - 1);
  try {
    Page->SetSQL(Text);
  } catch (const Exception &) {
    FState = ssError;
    return false;
  }
  // Only the statement itself is split into pages at its UNIONs; a
  // sub-query's later parts would have no page and be lost from the text.
  if (Page->Parser()->State() == ssUnion) {
    FErrorAt = Page->Parser()->UnionAt();
    FHasErrorAt = true;
    FState = ssError;
    return false;
  }
  ChangeSuccess(false, Page->Parser()->Success());
  if (TQBFullQueryBuilder *full = FullBuilder())
    full->SetActiveQueryBuilder(FParent->PageName());
  return true;
}

namespace {

struct TSubQueryText {
  QString Text;
  int Position = 0, LineNo = 0, LinePos = 0;
};

} // namespace

// From the SELECT right after an opening bracket to the bracket that
// closes it; the current token is then that ")". False at the end of the
// text.
static bool CutBracketed(TQBSQLScanner *Scanner, TSubQueryText &Out) {
  // The level at SELECT already counts the opening bracket, and a ")" has lowered it by the time
  // it is the current token. In "(SELECT f(a) FROM t)" the bracket after a returns to the outer
  // level and is passed over; only the last one reaches outer - 1.
  const int outer = Scanner->Level();
  Out.Position = Scanner->TokenStart();
  Out.LineNo = Scanner->TokenLineNo();
  Out.LinePos = Scanner->TokenColumn();
  while (!(Scanner->Token() == QLatin1String(")") && Scanner->Level() == outer - 1)) {
    if (Scanner->TokenKind().Has(tkEnd))
      return false;
    Scanner->GetNextToken();
  }
  // Leaves the closing bracket out. For "(SELECT 1)", SELECT starts at 2 and ")" at 10, so 8
  // characters are taken from index 1.
  Out.Text = Scanner->Expression().mid(Out.Position - 1, Scanner->TokenStart() - Out.Position);
  return true;
}

// Expects the scanner on the "(" and leaves it on the matching ")", which the caller must step
// over. Each null return has FState at ssError.
TQBSelectParser *TQBSelectParser::ReadBracketedSubQuery() {
  NextToken(); // SELECT
  TSubQueryText sub;
  TQBFullQueryBuilder *full = FullBuilder();
  if (!CutBracketed(FScanner.get(), sub) || !full) {
    FState = ssError;
    return nullptr;
  }
  TQBQueryPage *page = full->AddQueryBuilder(0);
  if (!page) {
    FState = ssError;
    return nullptr;
  }
  if (!HandToPage(page, sub.Text, sub.Position, sub.LineNo, sub.LinePos))
    return nullptr;
  return page->Parser();
}

void TQBSelectParser::ReadSelectListSubQuery() {
  TQBSelectParser *sub = ReadBracketedSubQuery();
  if (!sub) {
    FState = ssError;
    return;
  }
  TQBFieldDef *field = HolderTable()->FieldDefs()->Add();
  field->SetIsQuery(true);
  field->SetDataParser(sub);
  field->SetKind(fkExpression);
  field->SetRealName(QLatin1Char('_') + field->StoredAlias());
  NextToken();
  // A column made from a sub-query needs an alias; with AS left out, the token after the bracket
  // must itself be a name.
  if (TokIs("AS"))
    NextToken();
  else if (!IsNameToken()) {
    FState = ssError;
    return;
  }
  field->SetAlias(TokenAlias());
  NextToken();
}

// Unlike ReadBracketedSubQuery, starts with the scanner already on SELECT. The alias is read
// before the page is made because AddSubQueryBuilder takes it, and it is still the current token
// on return.
void TQBSelectParser::ReadFromSubQuery(bool InJoin) {
  TSubQueryText sub;
  TQBFullQueryBuilder *full = FullBuilder();
  if (!CutBracketed(FScanner.get(), sub) || !full) {
    FState = ssError;
    return;
  }
  NextToken();
  if (TokIs("AS"))
    NextToken();
  // A derived table needs a name of its own.
  if (!IsNameToken()) {
    FState = ssError;
    return;
  }
  const QString alias = Tok();
  const bool insideFromSubQuery = FParent && !FParent->QueryAlias().isEmpty();
  // True only if there is already more than one page, the sub-query is not in a join, and this
  // parser's own page has no query alias.
  const bool asSibling = !(full->PageCount() == 1 || InJoin || insideFromSubQuery);
  TQBQueryPage *page = full->AddSubQueryBuilder(asSibling, false, alias, full->SubQueryParentName);
  if (!page) {
    FState = ssError;
    return;
  }
  if (!HandToPage(page, sub.Text, sub.Position, sub.LineNo, sub.LinePos))
    return;
  page->SetAlias(alias);
  // Written after the page has been parsed, so that the next derived table is given this page's
  // name as its parent.
  full->SubQueryParentName = page->PageName();
  FLastTableAlias = alias;
  FLastSubQueryParser = page->Parser();
  FState = ssTableDefs;
}

// Collects one value as text and leaves the token that ended it unread. FState changes only when a
// clause keyword stops the reading.
QString TQBSelectParser::ReadValueText(bool StopAtKeyword) {
  QString text;
  int depth = 0;
  bool first = true;
  while (!IsEnd()) {
    // Tested before depth changes, so only a bracket the value did not open ends it. "f(a, b), c"
    // gives "f(a, b)", as the inner comma is at depth 1.
    if (depth == 0 && (Punct(",") || Punct(")")))
      break;
    // The value of an UPDATE's column ends at the clause that follows the
    // SET list; the words of an expression are part of it ("CASE WHEN a >
    // 1 THEN 'x' ELSE NULL END", "d - INTERVAL 1 DAY", "a IS NULL").
    if (StopAtKeyword && depth == 0 && IsOnlyKeyword() &&
        (TokIs("WHERE") || TokIs("ORDER") || TokIs("LIMIT"))) {
      FState = TokIs("WHERE") ? ssWhere : ssAppendix;
      break;
    }
    if (Punct("("))
      ++depth;
    else if (Punct(")"))
      --depth;
    // Puts back the spaces the scanner skipped between tokens, but none before the first one.
    if (!first)
      text += QString(FScanner->SpacesSkipped(), QLatin1Char(' '));
    text += TokenForEntry();
    first = false;
    NextToken();
  }
  return text;
}

void TQBSelectParser::ReadTargetItem() {
  QString column;
  if (!ReadDottedName(column))
    return;
  if (FTableDefs->Count() == 0) {
    FState = ssError;
    return;
  }
  TQBTableDef *table = FTableDefs->Items(0);
  const QChar open = FScanner->IdentQuote();
  const QChar close = FScanner->GetQuotePair(open);
  const QString qualifier = ExtractTablePart(column, open, close);
  if (!qualifier.isEmpty()) {
    // The table's alias is accepted as a qualifier only in UPDATE: "UPDATE t x SET x.a = 1" yields
    // column a.
    if (qualifier != table->Name() && !(FTypeQuery == tqUpdate && qualifier == table->Alias())) {
      FState = ssError;
      return;
    }
    column = ExtractFieldPart(column, open, close);
  }
  NextToken();
  QString data;
  if (FTypeQuery == tqUpdate) {
    if (!Punct("=")) {
      FState = ssError;
      return;
    }
    NextToken();
    data = ReadValueText(true);
    // A bare NULL is stored as empty data. The whole text is compared, so "NULL + 1" stays as
    // written.
    if (data.compare(ProcessKeyword(QStringLiteral("NULL")), Qt::CaseInsensitive) == 0)
      data.clear();
  }
  TQBFieldDef *field = table->FieldDefs()->Add();
  field->SetRealName(column);
  field->SetKind(fkIdentifier);
  field->SetAlias(column);
  field->SetData(data);
}

void TQBSelectParser::DoOneTableDefs() {
  // Error is the starting assumption: any path below that returns or falls through without
  // choosing a state rejects the statement.
  FState = ssError;
  if (FTypeQuery == tqDelete && TokIs("FROM"))
    NextToken();
  if (!IsNameToken() && !Kind().Has(tkString))
    return;
  QString name;
  if (!ReadDottedName(name))
    return;
  // A local carrier for the name; everything after MergeTable must work on the table it returns,
  // not on this item.
  TQBTableDef item(nullptr);
  item.SetParser(this);
  item.SetName(name);
  item.SetAlias(QString());
  TQBTableDef *table = MergeTable(&item);
  NextToken();
  if (FTypeQuery == tqInsert && TokIs("DEFAULT")) {
    NextToken();
    if (!TokIs("VALUES"))
      return;
    FValuesItems->SetDefaultValues(true);
    NextToken();
    if (IsEnd())
      FState = ssEnd;
    else if (Kind().Has(tkKeyword))
      FState = ssAppendix;
    return;
  }
  // Keeps the word that starts the next part from being taken as an alias, such as SET in "UPDATE
  // t SET a = 1".
  const bool reserved =
      (FTypeQuery == tqUpdate && TokIs("SET")) || (FTypeQuery == tqDelete && TokIs("WHERE")) ||
      (FTypeQuery == tqInsert &&
       (TokIs("VALUES") || TokIs("VALUE") || TokIs("SELECT") || TokIs("DEFAULT")));
  if (IsNameToken() && !reserved) {
    table->SetAlias(Tok());
    FLastTableAlias = Tok();
    NextToken();
  }
  switch (FTypeQuery) {
  case tqInsert:
    if (Punct("(")) {
      FState = ssFieldDefs;
    } else if (TokIs("SELECT")) {
      FState = ssValues;
    } else if (TokIs("VALUES") || TokIs("VALUE")) {
      // With no column list in the statement, the entries of FFields become the targets. The text
      // up to the second double quote is dropped, then the text up to the first dot: both "t.a"
      // and "\"t\".a" give "a".
      for (int i = 0; i < FFields->Count(); ++i) {
        QString entry = FFields->Get(i);
        const int quote = int(entry.indexOf(QLatin1Char('"'), entry.indexOf(QLatin1Char('"')) + 1));
        if (entry.count(QLatin1Char('"')) >= 2)
          entry = entry.mid(quote + 1);
        const int dot = int(entry.indexOf(QLatin1Char('.')));
        if (dot >= 0)
          entry = entry.mid(dot + 1);
        TQBFieldDef *field = table->FieldDefs()->Add();
        field->SetRealName(entry);
        field->SetKind(fkIdentifier);
        field->SetAlias(entry);
      }
      // The current token stays on VALUES, which DoValues steps over.
      FState = ssValues;
    }
    break;
  case tqUpdate:
    if (TokIs("SET"))
      FState = ssFieldDefs;
    break;
  case tqDelete:
    if (IsEnd())
      FState = ssEnd;
    else if (TokIs("WHERE"))
      FState = ssWhere;
    else if (Kind().Has(tkKeyword))
      FState = ssAppendix;
    break;
  case tqSelect:
    break;
  }
}

void TQBSelectParser::DoValues() {
  if (TokIs("SELECT")) {
    TQBFullQueryBuilder *full = FullBuilder();
    TQBQueryPage *page = full ? full->AddQueryBuilder(0) : nullptr;
    if (!page) {
      FState = ssError;
      return;
    }
    const int start = FScanner->TokenStart();
    const int lineNo = FScanner->TokenLineNo(), linePos = FScanner->TokenColumn();
    // No bracket closes this SELECT, so everything from it to the end of the text goes to the
    // page. The loop below then runs this scanner to the end too.
    if (!HandToPage(page, FScanner->Expression().mid(start - 1), start, lineNo, linePos))
      return;
    FValuesItems->SetIsQuery(true);
    FValuesItems->SetDataParser(page->Parser());
    while (!IsEnd())
      NextToken();
    FState = ssEnd;
    return;
  }
  NextToken();
  if (!Punct("(")) {
    FState = ssError;
    return;
  }
  NextToken();
  QList<TQBFieldDef *> targets;
  if (FTableDefs->Count() > 0)
    for (int f = 0; f < FTableDefs->Items(0)->FieldDefs()->Count(); ++f)
      targets << FTableDefs->Items(0)->FieldDefs()->Items(f);
  // Values are matched to columns by position, so the fields must be in AbsIndex order, whatever
  // order the table returns them in.
  std::sort(targets.begin(), targets.end(),
            [](TQBFieldDef *a, TQBFieldDef *b) { return a->AbsIndex() < b->AbsIndex(); });
  int index = 0;
  while (FState != ssError) {
    // Stops a surplus value before it indexes past the list: with targets a and b, a third value
    // finds index 2 and ends in ssError. An empty target list fails here at once.
    if (IsEnd() || index >= targets.size()) {
      FState = ssError;
      return;
    }
    const QString value = ReadValueText(false);
    targets[index++]->SetData(
        value.compare(ProcessKeyword(QStringLiteral("NULL")), Qt::CaseInsensitive) == 0 ? QString()
                                                                                        : value);
    if (Punct(",")) {
      NextToken();
      continue;
    }
    if (Punct(")")) {
      NextToken();
      break;
    }
    FState = ssError;
    return;
  }
  // Succeeds only if each target got a value and nothing follows the bracket; too few values or a
  // second row gives ssError.
  FState = IsEnd() && index == targets.size() ? ssEnd : ssError;
}
