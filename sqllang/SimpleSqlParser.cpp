/*
 * Groups the tokenizer's tokens into clause keywords, joined names and whole brackets, and tags
 * each with the clause it stands in. SetText resets the state and reads one big token ahead;
 * NextRec then makes that one current and reads the next. ReadBigToken does the grouping and
 * carries the clause from call to call in FSection. TableNameAfterFrom runs this loop over a
 * statement and uses the look-ahead to see what follows FROM.
 */
#include "sqllang/SimpleSqlParser.h"

#include <QHash>

namespace {

// Clause keywords: the first word, the words that may follow it as part of
// the same keyword, and the section they open.
struct TClause {
  TTokenSection Section;
  // Matched in any order, for as long as the next word is in the list; keys and entries are upper
  // case because the lookup upper-cases the source word.
  QStringList Follow;
};

const QHash<QString, TClause> &clauses() {
  static const QHash<QString, TClause> table = {
      {"SELECT", {tsSelect, {}}},
      {"FROM", {tsFrom, {}}},
      {"JOIN", {tsFrom, {}}},
      {"STRAIGHT_JOIN", {tsFrom, {}}},
      {"INNER", {tsFrom, {"JOIN"}}},
      {"CROSS", {tsFrom, {"JOIN"}}},
      {"LEFT", {tsFrom, {"OUTER", "JOIN"}}},
      {"RIGHT", {tsFrom, {"OUTER", "JOIN"}}},
      {"NATURAL", {tsFrom, {"LEFT", "RIGHT", "OUTER", "JOIN"}}},
      {"ON", {tsFrom, {}}},
      {"USING", {tsFrom, {}}},
      {"WHERE", {tsWhere, {}}},
      {"GROUP", {tsGroupBy, {"BY"}}},
      {"HAVING", {tsHaving, {}}},
      {"ORDER", {tsOrderBy, {"BY"}}},
      {"LIMIT", {tsLimit, {}}},
      {"INTO", {tsInto, {}}},
      {"SET", {tsSet, {}}},
      {"VALUES", {tsValues, {}}},
      {"UPDATE", {tsUpdate, {}}},
      {"INSERT", {tsInsert, {}}},
      {"REPLACE", {tsInsert, {}}},
      {"DELETE", {tsDelete, {}}},
      {"UNION", {tsSelect, {"ALL", "DISTINCT"}}},
  };
  return table;
}

} // namespace

// The parser owns the tokenizer and deletes it in the destructor.
TSimpleSqlParser::TSimpleSqlParser(TServerType serverType)
    : FServerType(serverType), FTokenizer(TTokenizer::CreateExt(serverType, toSkipComments)) {}

TSimpleSqlParser::~TSimpleSqlParser() {
  delete FTokenizer;
}

// FSection must be reset before the first ReadBigToken, which stamps it on the token. Until
// NextRec is called, Token() is an empty btEOF token.
void TSimpleSqlParser::SetText(const QString &text) {
  FText = text;
  FSection = tsNone;
  FStarted = false;
  FTokenizer->SetText(text);
  FToken = TBigToken{};
  FNext = ReadBigToken();
}

// FSection already belongs to the look-ahead here, so the clause of the current token must be read
// from FToken.Section. Further calls at the end keep returning false.
bool TSimpleSqlParser::NextRec() {
  FToken = FNext;
  if (FToken.TokenType == btEOF)
    return false;
  FNext = ReadBigToken();
  return true;
}

TBigToken TSimpleSqlParser::ReadBigToken() {
  TBigToken big;
  const TToken &t = FTokenizer->Token();
  if (t.IsEnd()) {
    big.Pos = t.Pos;
    big.Section = FSection;
    return big;
  }
  const int start = t.Pos;
  int end = t.Pos + t.Length;
  const QString upper = t.Text.toUpper();

  // A SET met before any clause keyword stays an ordinary btOther token in tsNone; in "UPDATE t
  // SET a = 1" it opens tsSet.
  if (t.IsReserved() && clauses().contains(upper) &&
      !(upper == QLatin1String("SET") && FSection == tsNone)) {
    const TClause &clause = clauses()[upper];
    QStringList words{upper};
    FTokenizer->NextToken();
    // Take the words that belong to the keyword ("LEFT OUTER JOIN").
    while (!clause.Follow.isEmpty() && FTokenizer->Token().IsWord() &&
           clause.Follow.contains(FTokenizer->Token().Text.toUpper())) {
      words << FTokenizer->Token().Text.toUpper();
      end = FTokenizer->Token().Pos + FTokenizer->Token().Length;
      FTokenizer->NextToken();
    }
    // LEFT(, RIGHT(, INSERT( and REPLACE( are functions, not clauses.
    const bool function = words.size() == 1 &&
                          (upper == QLatin1String("LEFT") || upper == QLatin1String("RIGHT") ||
                           upper == QLatin1String("INSERT") || upper == QLatin1String("REPLACE"));
    if (!(function && FTokenizer->Token().Text == QLatin1String("("))) {
      FSection = clause.Section;
      big.TokenType = btKeyword;
      // Text is normalised while Pos and Length span the source, so "left   join" gives "LEFT
      // JOIN" with the longer source length.
      big.Text = words.join(QLatin1Char(' '));
      big.Section = FSection;
      big.Pos = start;
      big.Length = end - start;
      return big;
    }
    // A function call: read on as an ordinary token below.
    big.TokenType = btOther;
    // FSection is left alone: in "SELECT LEFT(a, 2)" the word comes back as btOther in tsSelect,
    // and "(a, 2)" follows as a btBracket.
    big.Section = FSection;
    big.Pos = start;
    big.Text = FText.mid(start - 1, end - start);
    big.Length = end - start;
    return big;
  }

  // Keywords inside the bracket never reach the clause lookup, so a sub-query leaves FSection
  // unchanged. An unclosed bracket runs to the end of the text.
  if (t.Text == QLatin1String("(")) {
    int depth = 0;
    for (; !FTokenizer->Token().IsEnd(); FTokenizer->NextToken()) {
      const TToken &c = FTokenizer->Token();
      if (c.Text == QLatin1String("("))
        ++depth;
      else if (c.Text == QLatin1String(")"))
        --depth;
      end = c.Pos + c.Length;
      if (depth == 0) {
        FTokenizer->NextToken();
        break;
      }
    }
    big.TokenType = btBracket;
  } else {
    big.TokenType = btOther;
    const bool nameLike =
        t.IsWord() || t.TokenType.testFlag(ttQuotedIdent) || t.Text == QLatin1String("*");
    FTokenizer->NextToken();
    // Join qualified names: db.t, `db`.`t`, t.*
    if (nameLike) {
      // Only parts that touch are joined. For "db.t" at position 1, end is 3, the dot stands at 3
      // and "t" at 4, so end becomes 5 and Length 4.
      while (FTokenizer->Token().Text == QLatin1String(".") && FTokenizer->Token().Pos == end) {
        FTokenizer->NextToken();
        const TToken &part = FTokenizer->Token();
        if (part.IsEnd() || part.Pos != end + 1)
          break;
        end = part.Pos + part.Length;
        FTokenizer->NextToken();
      }
    }
  }
  big.Pos = start;
  big.Length = end - start;
  big.Text = FText.mid(start - 1, end - start);
  big.Section = FSection;
  return big;
}

// A FROM inside brackets is not seen: "SELECT (SELECT a FROM b) FROM c" gives "c". The first outer
// FROM decides, and a bracket, keyword or end of text after it gives an empty string.
QString TSimpleSqlParser::TableNameAfterFrom(const QString &sql, TServerType serverType) {
  TSimplePgSQlParser parser(serverType);
  parser.SetText(sql);
  while (parser.NextRec()) {
    const TBigToken &t = parser.Token();
    if (t.TokenType == btKeyword && t.Text == QLatin1String("FROM")) {
      const TBigToken &next = parser.NextToken();
      return next.TokenType == btOther ? next.Text : QString();
    }
  }
  return QString();
}
