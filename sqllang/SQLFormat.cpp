#include "sqllang/SQLFormat.h"

#include "sqllang/uTokenizer.h"

#include "dataaccess/components/ZSqlScanner.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace {

// Clause kinds, in the bit order of TInLineOption and TCRLFFirstElementOption.
enum TClause {
  ckNone = -1,
  ckSelect = 0,
  ckWhere,
  ckGroupBy,
  ckOrderBy,
  ckInsert,
  ckValues,
  ckUpdate,
  ckFrom,
  ckHaving,
  ckSet,
  ckDelete,
  ckExecute,
  ckOther,
  ckInto
};

struct TFmtToken {
  QString Text;
  QString Upper;     // words only
  QString Delimiter; // the terminator a DELIMITER command set, if any
  TTokenTypes Types;
  int Start = 0; // 0-based
  int End = 0;
  bool SpaceBefore = false;
  int LinesBefore = 0;
  int LinesAfter = 0;

  bool IsComment() const { return Types.testFlag(ttComment); }
  bool IsLineComment() const {
    return IsComment() &&
           (Text.startsWith(QLatin1Char('#')) || Text.startsWith(QLatin1String("--")));
  }
  bool IsWord() const { return Types.testFlag(ttWord); }
  bool IsReserved() const { return Types.testFlag(ttReserved); }
  bool Is(const char *word) const { return IsWord() && Upper == QLatin1String(word); }
  bool IsText(const char *text) const { return !IsComment() && Text == QLatin1String(text); }
  TZCompoundBlocks::TKind BlockKind() const {
    return IsWord()                  ? TZCompoundBlocks::tkWord
           : Types.testFlag(ttDelim) ? TZCompoundBlocks::tkSymbol
                                     : TZCompoundBlocks::tkOther;
  }
  bool IsOperator() const {
    return Types.testFlag(ttDelim) && !IsText(",") && !IsText("(") && !IsText(")") &&
           !IsText(";") && !IsText(".");
  }
};

enum TStmtKind { skQuery, skCreateTable, skRoutine, skView, skOther, skDelimiter };

struct TStatement {
  int Begin = 0, End = 0; // token range without the terminator
  int Terminator = -1;
  TStmtKind Kind = skOther;
};

// Some letters have no case partner that leads back to them ("ß" upper-cases
// to "SS", the theta symbol lower-cases to a plain theta): such a change would
// name another column, so a word whose new case is not a pure change of case
// keeps the case it was written in.
QString applyCase(const QString &text, TCaseWord c) {
  QString changed;
  switch (c) {
  case cwUpper:
    changed = text.toUpper();
    break;
  case cwLower:
    changed = text.toLower();
    break;
  case cwUpperLower:
    changed = text.left(1).toUpper() + text.mid(1).toLower();
    break;
  case cwDefault:
    return text;
  }
  if (changed.size() != text.size() || changed.toUpper() != text.toUpper() ||
      changed.toLower() != text.toLower())
    return text;
  return changed;
}

class TFormatterRun {
public:
  TFormatterRun(const TSQLFormat &options, const QString &text, int startColumn)
      : O(options), FText(text), FStartColumn(startColumn) {}

  QString Run();

private:
  struct TCtx {
    enum Kind { Query, Expr, DefList } K = Query;
    int Base = 0;
    int OpenIndent = 0;
    TClause Clause = ckNone;
    bool InLine = false;
    bool BreakCommas = false;
    bool Between = false; // an AND ahead belongs to BETWEEN
    // The open CASE expressions, inner last: the indent of their WHEN and
    // ELSE lines, or -1 for one kept on its line. Their conditions stay as
    // they are.
    QList<int> Cases;
    // Whether the AND and OR of the condition at hand break its line: decided
    // where the condition starts, by whether it would pass the right border.
    enum { Undecided, Kept, Broken } AndOr = Undecided;
    bool Started = false;
    bool InsertSeen = false;
    bool DeleteSeen = false;
  };

  void Tokenize();
  void Split();
  TStmtKind KindOf(int b, int e) const;
  int ViewQueryStart(int view, int e) const;
  int NextSignificant(int i, int e) const;
  int PrevSignificant(int i, int b) const;

  // Output.
  void NewLine(int indent);
  // Drops the blanks the layout put at the end of FOut; a comment or an open
  // string that ends in blanks keeps them.
  void ChopLayoutBlanks() {
    while (FOut.size() > FTokenEnd &&
           (FOut.endsWith(QLatin1Char(' ')) || FOut.endsWith(QLatin1Char('\t'))))
      FOut.chop(1);
  }
  // The blanks that bring a new line to column: tabs for whole tab widths
  // when the indent is written with tabs.
  QString Indent(int column) const {
    if (!O.UseTabs())
      return QString(column, QLatin1Char(' '));
    const int tab = O.TabSpaces();
    return QString(column / tab, QLatin1Char('\t')) + QString(column % tab, QLatin1Char(' '));
  }
  void Put(int i, const QString &shown);
  void PutToken(int i) { Put(i, Shown(i)); }
  // Writes the comments after token i and the token after them; answers
  // that token's index (i when the text ends first).
  int PutNext(int i, int e) {
    const int n = NextSignificant(i + 1, e);
    if (n < 0)
      return i;
    while (++i < n)
      PutComment(i);
    PutToken(n);
    return n;
  }
  // Whether token i written right after the text so far would make the
  // terminator a DELIMITER command set (the tokens "x" and "(" after
  // "DELIMITER x("): the client would end the statement there.
  bool JoinMakesDelimiter(int i, const QString &shown) const {
    const QString &d = T[i].Delimiter;
    if (d.size() < 2)
      return false;
    const qsizetype n = d.size() - 1;
    return (FOut.right(n) + shown.left(n)).contains(d);
  }
  // The column at which the next character of FOut would stand.
  int Column() const;
  // Whether the last token written is the word DELIMITER with nothing but
  // blanks before it on its line.
  bool DelimiterWordStartsLine() const {
    if (FPrev < 0)
      return false;
    const QString &word = T[FPrev].Text;
    if (!T[FPrev].IsWord() || word.compare(QLatin1String("DELIMITER"), Qt::CaseInsensitive) ||
        FTokenEnd != FOut.size())
      return false;
    for (qsizetype k = FTokenEnd - word.size() - 1; k >= 0 && FOut.at(k) != QLatin1Char('\n'); --k)
      if (FOut.at(k) != QLatin1Char(' ') && FOut.at(k) != QLatin1Char('\t'))
        return false;
    return true;
  }
  // The width of the list element that starts at token i, written on one line.
  int ElementWidth(int i) const;
  // Whether token j ends the condition of a query level: a clause or a join
  // starts there.
  bool EndsCondition(int j, int e) const;
  // Whether the word at i starts a join: JOIN or the first of the words
  // before it ("LEFT OUTER JOIN").
  bool StartsJoin(int i, int b, int e) const;
  // How far a width is measured: to the end of a bracket or list element,
  // of the condition of a query level, or of a join with its condition.
  enum TReach { rcExpr, rcCondition, rcJoin };
  // The width from token i to the end of what it starts, written on one
  // line; more than limit once it passes limit.
  int ConditionWidth(int i, int b, int e, TReach reach, int limit) const;
  // Decides whether the condition that starts at token i breaks at its AND
  // and OR: whether it would pass the right border on the line.
  void DecideAndOr(TCtx &ctx, int i, int e);
  // Writes the AND or OR at i: on the line, or breaking it at indent as the
  // placement option says.
  void PutAndOr(TCtx &ctx, int i, int e, int indent);
  // Where the lines of a broken condition of the level start: under its
  // first line, and under the join for an ON condition.
  int Continuation(const TCtx &ctx) const {
    const bool from = ctx.K == TCtx::Query && ctx.Clause == ckFrom;
    return ctx.Base + O.ListIndent() * (from ? 2 : 1);
  }
  // Whether the join that starts at i, with its condition, would pass the
  // right border on the line.
  bool JoinPassesBorder(int i, int b, int e) const {
    if (O.RightBorder() <= 0 || FCompact || FPendingLine)
      return false;
    const int limit = O.RightBorder() - Column();
    return ConditionWidth(i, b, e, rcJoin, limit) > limit;
  }
  // Writes the AND or OR at i with the line broken as the placement option says.
  void BreakAtAndOr(int i, int indent);
  // Writes any other token of a condition, following BETWEEN and CASE: a
  // CASE that would pass the right border gets a line for each WHEN and ELSE.
  void PutWord(TCtx &ctx, int i, int e);
  // After a comma of a list kept on one line: the next element goes to a new
  // line at indent when it would pass the right border.
  void AllowWrap(int indent) {
    FWrapAfter = FPrev;
    FWrapIndent = indent;
  }
  void PutComment(int i);
  bool WantSpace(int prev, int cur) const;
  QString Shown(int i) const;
  bool IsFunctionName(int i) const;

  void FormatStatement(const TStatement &s);
  void FormatOriginal(int b, int e);
  void FormatCompact(int b, int e);
  void FormatQuery(int b, int e, int base);
  void FormatRoutine(int b, int e, int base);
  int FormatInlineUntil(int i, int e, const char *stop1, const char *stop2 = nullptr);
  void StartClause(TCtx &ctx, TClause clause, int &i, int e, int words);

  const TSQLFormat &O;
  QString FText;
  int FStartColumn;
  std::vector<TFmtToken> T;
  QList<TStatement> FStatements;

  QString FOut;
  int FPrev = -1;    // last token written
  int FTokenEnd = 0; // where the last token written ends in FOut
  bool FPendingLine = false;
  int FPendingIndent = 0;
  int FLineIndent = 0;
  bool FCompact = false;
  int FWrapAfter = -1; // the comma after which the line may wrap
  int FWrapIndent = 0;
};

void TFormatterRun::Tokenize() {
  TMySQLTokenizer tokenizer(TTokenizerOptions(toDelimiterCommands) | toVersionCommentAsComment);
  tokenizer.SetText(FText);
  int prevEnd = 0;
  for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken()) {
    const TToken &t = tokenizer.Token();
    TFmtToken f;
    f.Text = t.Text;
    f.Types = t.TokenType;
    f.Start = t.Pos - 1;
    f.End = f.Start + t.Length;
    // A word after "." is a name ("t.from"), never a keyword.
    const bool afterDot = !T.empty() && T.back().IsText(".");
    if (f.IsWord() && !afterDot)
      f.Upper = t.Text.toUpper();
    if (tokenizer.Delimiter() != QLatin1String(";"))
      f.Delimiter = tokenizer.Delimiter();
    const QStringView gap = QStringView(FText).mid(prevEnd, f.Start - prevEnd);
    f.SpaceBefore = !gap.isEmpty();
    f.LinesBefore = int(gap.count(QLatin1Char('\n')));
    if (!T.empty())
      T.back().LinesAfter = f.LinesBefore;
    T.push_back(f);
    prevEnd = f.End;
  }
  if (!T.empty())
    T.back().LinesAfter = int(QStringView(FText).mid(prevEnd).count(QLatin1Char('\n')));
}

void TFormatterRun::Split() {
  int b = 0;
  TZCompoundBlocks blocks; // of a routine written without DELIMITER
  bool routine = false;
  const int n = int(T.size());
  for (int i = 0; i < n; ++i) {
    const TFmtToken &t = T[i];
    if (t.Types.testFlag(ttDelimiterCommand)) {
      if (i > b)
        FStatements << TStatement{b, i, -1, KindOf(b, i)};
      FStatements << TStatement{i, i + 1, -1, skDelimiter};
      b = i + 1;
      blocks.Reset();
      routine = false;
      continue;
    }
    if (t.IsWord() && i == NextSignificant(b, n) && t.Is("CREATE"))
      routine = KindOf(b, n) == skRoutine;
    if (routine && !t.IsComment())
      blocks.Add(t.Text, t.BlockKind());
    if (t.Types.testFlag(ttTerminator) && !(t.Text == QLatin1String(";") && blocks.Open())) {
      FStatements << TStatement{b, i, i, KindOf(b, i)};
      b = i + 1;
      blocks.Reset();
      routine = false;
    }
  }
  if (b < n)
    FStatements << TStatement{b, n, -1, KindOf(b, n)};
}

int TFormatterRun::NextSignificant(int i, int e) const {
  for (; i < e && i < int(T.size()); ++i)
    if (!T[i].IsComment())
      return i;
  return -1;
}

int TFormatterRun::PrevSignificant(int i, int b) const {
  for (--i; i >= b; --i)
    if (!T[i].IsComment())
      return i;
  return -1;
}

// The first token of the query of a view definition (after its AS), or -1.
int TFormatterRun::ViewQueryStart(int view, int e) const {
  for (int j = view + 1; j < e; ++j) {
    if (T[j].IsText("("))
      return -1; // a column list comes before AS; not worth following
    if (T[j].Is("AS")) {
      const int q = NextSignificant(j + 1, e);
      return q >= 0 && (T[q].Is("SELECT") || T[q].Is("WITH") || T[q].IsText("(")) ? q : -1;
    }
  }
  return -1;
}

TStmtKind TFormatterRun::KindOf(int b, int e) const {
  int i = NextSignificant(b, e);
  while (i >= 0 && T[i].IsText("("))
    i = NextSignificant(i + 1, e);
  if (i < 0)
    return skOther;
  const TFmtToken &t = T[i];
  if (t.Is("SELECT") || t.Is("WITH") || t.Is("INSERT") || t.Is("REPLACE") || t.Is("UPDATE") ||
      t.Is("DELETE") || t.Is("CALL"))
    return skQuery;
  if (t.Is("CREATE")) {
    for (int j = i + 1; j < e; ++j) {
      const TFmtToken &w = T[j];
      if (w.Is("TABLE"))
        return skCreateTable;
      if (w.Is("PROCEDURE") || w.Is("FUNCTION") || w.Is("TRIGGER") || w.Is("EVENT")) {
        for (int k = j + 1; k < e; ++k)
          if (T[k].Is("BEGIN"))
            return skRoutine;
        return skOther;
      }
      if (w.Is("VIEW"))
        return ViewQueryStart(j, e) >= 0 ? skView : skOther;
      if (w.IsText("(") || w.Is("AS") || w.Is("SELECT"))
        break;
    }
  }
  if (t.Is("ALTER")) {
    for (int j = i + 1; j < e && !T[j].IsText("("); ++j)
      if (T[j].Is("VIEW"))
        return ViewQueryStart(j, e) >= 0 ? skView : skOther;
  }
  return skOther;
}

QString TFormatterRun::Shown(int i) const {
  const TFmtToken &t = T[i];
  if (!t.IsWord())
    return t.Text;
  QString shown = t.Text;
  // A name that starts with a digit keeps its case: "0XC" lower-cased would
  // be the number 0xc.
  if (t.Text.at(0).isDigit())
    return t.Text;
  if (t.IsReserved() && MySqlReservedWordIn(t.Text) == riBoth)
    shown = applyCase(t.Text, O.CaseReservedWord());
  else if (!t.IsReserved())
    shown = applyCase(t.Text, O.CaseIdentifier());
  // A word must not become the terminator a DELIMITER command set ("r"
  // upper-cased after DELIMITER R).
  if (!t.Delimiter.isEmpty() && shown.contains(t.Delimiter) && !t.Text.contains(t.Delimiter))
    return t.Text;
  return shown;
}

// A bare word directly followed by "(" that is no name before a column list.
bool TFormatterRun::IsFunctionName(int i) const {
  const TFmtToken &t = T[i];
  if (!t.IsWord() || t.IsReserved())
    return false;
  int p = PrevSignificant(i, 0);
  while (p >= 1 && T[p].IsText(".")) // db.t (...
    p = PrevSignificant(PrevSignificant(p, 0), 0);
  if (p < 0)
    return true;
  const TFmtToken &q = T[p];
  static const char *const nameBefore[] = {
      "INTO",      "TABLE",     "JOIN",         "REFERENCES", "UPDATE", "FROM",
      "INDEX",     "KEY",       "ON",           "REPLACE",    "EXISTS", "VIEW",
      "PROCEDURE", "FUNCTION",  "TRIGGER",      "CONSTRAINT", "UNIQUE", "PRIMARY",
      "FOREIGN",   "PARTITION", "SUBPARTITION", "AS"};
  for (const char *w : nameBefore)
    if (q.Is(w))
      return false;
  return true;
}

bool TFormatterRun::WantSpace(int prev, int cur) const {
  if (prev < 0)
    return false;
  const TFmtToken &p = T[prev];
  const TFmtToken &c = T[cur];
  const bool intoBracket = O.Option().testFlag(opSpaceIntoBracket);
  if (c.IsComment() || p.IsComment())
    return true;
  if (c.IsText(",") || c.Types.testFlag(ttTerminator) || c.IsText(";"))
    return false;
  if (c.IsText(")"))
    return intoBracket && !p.IsText("(");
  if (p.IsText("("))
    return intoBracket;
  // Qualified names, user@host and @@scope.name keep their own spacing.
  if (c.IsText(".") || p.IsText(".") || c.IsText("@") || p.IsText("@") || c.IsText(":"))
    return c.SpaceBefore;
  if (c.IsText("(")) {
    if (p.IsWord() && !p.IsReserved() && IsFunctionName(prev))
      return false; // COUNT (x) would be read as a stored function
    if (p.IsWord() || p.Types.testFlag(ttQuotedIdent))
      return O.Option().testFlag(opSpaceBeforeBracket) || c.SpaceBefore;
    return true;
  }
  // A sign or negation directly before its operand stays there.
  if ((p.IsText("-") || p.IsText("+") || p.IsText("~") || p.IsText("!")) && !c.SpaceBefore) {
    const int pp = PrevSignificant(prev, 0);
    if (pp < 0 || T[pp].IsOperator() || T[pp].IsText("(") || T[pp].IsText(",") ||
        (T[pp].IsReserved() && !T[pp].Is("NULL") && !T[pp].Is("TRUE") && !T[pp].Is("FALSE")))
      return false;
  }
  return true;
}

void TFormatterRun::NewLine(int indent) {
  if (FCompact)
    return;
  if (FOut.isEmpty() && FPrev < 0)
    return;
  FPendingLine = true;
  FPendingIndent = qMax(0, indent);
}

int TFormatterRun::Column() const {
  const int lineStart = int(FOut.lastIndexOf(QLatin1Char('\n'))) + 1;
  const int tab = O.TabSpaces();
  int column = lineStart == 0 ? FStartColumn : 0;
  for (int k = lineStart; k < FOut.size(); ++k)
    column = FOut.at(k) == QLatin1Char('\t') ? (column / tab + 1) * tab : column + 1;
  return column;
}

int TFormatterRun::ElementWidth(int i) const {
  // A clause word after the last element starts a line of its own.
  const auto clauseWord = [](const TFmtToken &t) {
    return t.IsReserved() && (t.Is("FROM") || t.Is("WHERE") || t.Is("GROUP") || t.Is("ORDER") ||
                              t.Is("HAVING") || t.Is("LIMIT") || t.Is("INTO") || t.Is("UNION"));
  };
  int depth = 0;
  int width = 0;
  for (int j = i; j < int(T.size()); ++j) {
    const TFmtToken &t = T[j];
    if (t.IsComment() || t.Types.testFlag(ttTerminator) || t.IsText(";"))
      break;
    if (t.IsText("("))
      ++depth;
    else if (t.IsText(")") && --depth < 0)
      return width + 1; // the list's bracket stays on the element's line
    if (depth == 0 && t.IsText(","))
      return width + 1; // and so does the comma after it
    if (depth == 0 && clauseWord(t))
      break;
    width += (j > i && WantSpace(j - 1, j) ? 1 : 0) + int(Shown(j).size());
  }
  return width;
}

bool TFormatterRun::EndsCondition(int j, int e) const {
  const TFmtToken &t = T[j];
  if (!t.IsReserved())
    return false;
  if (t.Is("LEFT") || t.Is("RIGHT")) { // LEFT(s, 2) is a function
    const int n = NextSignificant(j + 1, e);
    return n < 0 || !T[n].IsText("(");
  }
  static const char *const words[] = {
      "FROM",   "WHERE",     "GROUP",  "ORDER",     "HAVING", "LIMIT",   "INTO",         "UNION",
      "EXCEPT", "INTERSECT", "WINDOW", "RETURNING", "SELECT", "SET",     "FOR",          "LOCK",
      "ON",     "USING",     "JOIN",   "INNER",     "CROSS",  "NATURAL", "STRAIGHT_JOIN"};
  for (const char *word : words)
    if (t.Is(word))
      return true;
  return false;
}

bool TFormatterRun::StartsJoin(int i, int b, int e) const {
  const TFmtToken &t = T[i];
  const int p = PrevSignificant(i, b);
  if (p >= 0 && (T[p].Is("LEFT") || T[p].Is("RIGHT") || T[p].Is("INNER") || T[p].Is("CROSS") ||
                 T[p].Is("OUTER") || T[p].Is("NATURAL")))
    return false;
  if (t.Is("JOIN") || t.Is("STRAIGHT_JOIN"))
    return true;
  if (!(t.Is("INNER") || t.Is("CROSS") || t.Is("LEFT") || t.Is("RIGHT") || t.Is("NATURAL")))
    return false;
  const int n = NextSignificant(i + 1, e);
  return n < 0 || !T[n].IsText("("); // LEFT(s, 2) is a function
}

int TFormatterRun::ConditionWidth(int i, int b, int e, TReach reach, int limit) const {
  const bool subQueryLines = O.Option().testFlag(opFormatSubQuery) && !FCompact;
  int depth = 0;
  int caseDepth = 0;
  int width = 0;
  for (int j = i; j < e; ++j) {
    const TFmtToken &t = T[j];
    if (t.IsLineComment()) // the line ends with it
      return width + (j > i ? 1 : 0) + int(t.Text.size());
    if (t.Types.testFlag(ttTerminator) || t.IsText(";"))
      break;
    if (depth == 0 && caseDepth == 0 && j > i) {
      if (t.IsText(","))
        return width + 1; // the comma stays on the line
      if (reach == rcCondition && EndsCondition(j, e))
        break;
      // A join runs over its own words and its ON or USING condition to the
      // next join or clause.
      const bool joinWord = t.Is("JOIN") || t.Is("STRAIGHT_JOIN") || t.Is("INNER") ||
                            t.Is("CROSS") || t.Is("LEFT") || t.Is("RIGHT") || t.Is("NATURAL");
      if (reach == rcJoin && EndsCondition(j, e) && !t.Is("ON") && !t.Is("USING") &&
          (!joinWord || StartsJoin(j, b, e)))
        break;
    }
    const bool space = j > i ? WantSpace(j - 1, j) : FPrev >= 0 && WantSpace(FPrev, j);
    width += (space ? 1 : 0) + int(Shown(j).size());
    if (t.IsText("(")) {
      // A sub-query laid out on lines of its own ends the line here.
      int n = NextSignificant(j + 1, e);
      while (n >= 0 && T[n].IsText("("))
        n = NextSignificant(n + 1, e);
      if (subQueryLines && n >= 0 && (T[n].Is("SELECT") || T[n].Is("WITH")))
        return width;
      ++depth;
    } else if (t.IsText(")") && --depth < 0) {
      // The bracket that closes the condition: a comma after it, or an AND
      // or OR placed at the line's end, stays on its line.
      const int n = NextSignificant(j + 1, e);
      if (n >= 0 && n == j + 1 &&
          (T[n].IsText(",") ||
           (O.OptionOrAnd() == opOrAndRight && (T[n].Is("AND") || T[n].Is("OR")))))
        width += (WantSpace(j, n) ? 1 : 0) + int(Shown(n).size());
      return width;
    } else if (t.Is("CASE")) {
      ++caseDepth;
    } else if (t.Is("END") && caseDepth > 0) {
      --caseDepth;
    }
    if (width > limit)
      return width;
  }
  return width;
}

void TFormatterRun::BreakAtAndOr(int i, int indent) {
  switch (O.OptionOrAnd()) {
  case opOrAndLeft:
    NewLine(indent);
    PutToken(i);
    break;
  case opOrAndRight:
    PutToken(i);
    NewLine(indent);
    break;
  case opOrAndFull:
    NewLine(indent);
    PutToken(i);
    NewLine(indent);
    break;
  }
}

void TFormatterRun::DecideAndOr(TCtx &ctx, int i, int e) {
  const int border = O.RightBorder();
  if (border <= 0 || FCompact) {
    ctx.AndOr = TCtx::Kept;
    return;
  }
  const int column = FPendingLine ? FStartColumn + FPendingIndent : Column();
  const int limit = border - column;
  const TReach reach = ctx.K == TCtx::Query ? rcCondition : rcExpr;
  ctx.AndOr = ConditionWidth(i, 0, e, reach, limit) > limit ? TCtx::Broken : TCtx::Kept;
}

void TFormatterRun::PutWord(TCtx &ctx, int i, int e) {
  const TFmtToken &t = T[i];
  if (t.Is("BETWEEN")) {
    ctx.Between = true;
  } else if (t.Is("CASE")) {
    int whenIndent = -1;
    const int border = O.RightBorder();
    if (border > 0 && !FCompact) {
      const int column = FPendingLine ? FStartColumn + FPendingIndent : Column();
      const int limit = border - column;
      const TReach reach = ctx.K == TCtx::Query ? rcCondition : rcExpr;
      if (ConditionWidth(i, 0, e, reach, limit) > limit)
        whenIndent =
            qMax(FPendingLine ? FPendingIndent : FLineIndent, Continuation(ctx)) + O.ListIndent();
    }
    ctx.Cases << whenIndent;
  } else if ((t.Is("WHEN") || t.Is("ELSE")) && !ctx.Cases.isEmpty()) {
    if (ctx.Cases.last() >= 0)
      NewLine(ctx.Cases.last());
  } else if (t.Is("END") && !ctx.Cases.isEmpty()) {
    const int whenIndent = ctx.Cases.takeLast();
    if (whenIndent >= 0)
      NewLine(whenIndent - O.ListIndent());
  }
  PutToken(i);
}

void TFormatterRun::PutAndOr(TCtx &ctx, int i, int e, int indent) {
  if (ctx.Between && T[i].Is("AND")) {
    ctx.Between = false;
    PutToken(i);
    return;
  }
  if (!ctx.Cases.isEmpty() || O.RightBorder() <= 0 || FCompact) {
    PutToken(i);
    return;
  }
  if (ctx.AndOr == TCtx::Undecided)
    DecideAndOr(ctx, i, e);
  if (ctx.AndOr == TCtx::Broken)
    BreakAtAndOr(i, indent);
  else
    PutToken(i);
}

void TFormatterRun::Put(int i, const QString &shown) {
  if (FWrapAfter >= 0 && FWrapAfter == FPrev && !FPendingLine && O.RightBorder() > 0 && !FCompact) {
    const int column = Column();
    if (column > FStartColumn + FWrapIndent &&
        column + (WantSpace(FPrev, i) ? 1 : 0) + ElementWidth(i) > O.RightBorder())
      NewLine(FWrapIndent);
  }
  FWrapAfter = -1;
  // The word DELIMITER first on a line and a blank after it would make a
  // client command of the line: the next token goes to a line of its own.
  if (!FPendingLine && FPrev >= 0 && !T[FPrev].IsComment() && WantSpace(FPrev, i) &&
      DelimiterWordStartsLine()) {
    FPendingLine = true; // even in a one-line layout
    FPendingIndent = FLineIndent;
  }
  // "--" written by two minus signs must never be followed by a blank: it
  // would start a comment.
  if (FOut.endsWith(QLatin1String("--")) && FPrev >= 0 && T[FPrev].IsText("-")) {
    FPendingLine = false;
    FOut += shown;
    FTokenEnd = int(FOut.size());
    FPrev = i;
    return;
  }
  if (FPendingLine) {
    ChopLayoutBlanks();
    FOut += QLatin1Char('\n');
    FOut += Indent(FStartColumn + FPendingIndent);
    FLineIndent = FPendingIndent;
    FPendingLine = false;
  } else if (WantSpace(FPrev, i) || JoinMakesDelimiter(i, shown)) {
    FOut += QLatin1Char(' ');
  }
  FOut += shown;
  FTokenEnd = int(FOut.size());
  FPrev = i;
}

void TFormatterRun::PutComment(int i) {
  const TFmtToken &t = T[i];
  if (t.LinesBefore > 0 && FPrev >= 0 && !FPendingLine) {
    const bool compact = FCompact;
    FCompact = false;
    NewLine(FLineIndent);
    FCompact = compact;
  }
  Put(i, t.Text);
  if (t.IsLineComment() || (t.LinesAfter > 0 && !FCompact)) {
    // A line comment must end its line, even in a one-line layout.
    const bool compact = FCompact;
    FCompact = false;
    NewLine(FLineIndent);
    FCompact = compact;
  }
}

void TFormatterRun::FormatOriginal(int b, int e) {
  // The statement's own layout: the blanks between tokens as written, the
  // words in the chosen letter case.
  for (int i = b; i < e; ++i) {
    if (i > b) {
      QString gap = FText.mid(T[i - 1].End, T[i].Start - T[i - 1].End);
      // The statement may now start its line (after the one before it).
      if (!gap.isEmpty() && !gap.contains(QLatin1Char('\n')) && FPrev == i - 1 &&
          DelimiterWordStartsLine())
        gap = QStringLiteral("\n");
      if (FStartColumn > 0)
        gap.replace(QLatin1Char('\n'), QLatin1Char('\n') + Indent(FStartColumn));
      FOut += gap;
    } else if (FPendingLine || FPrev >= 0) {
      Put(i, Shown(i));
      continue;
    }
    FOut += T[i].IsComment() ? T[i].Text : Shown(i);
    FTokenEnd = int(FOut.size());
    FPrev = i;
  }
  if (e > b && T[e - 1].IsLineComment())
    NewLine(0);
}

void TFormatterRun::FormatCompact(int b, int e) {
  const bool compact = FCompact;
  FCompact = true;
  for (int i = b; i < e; ++i) {
    if (T[i].IsComment())
      PutComment(i);
    else
      PutToken(i);
  }
  FCompact = compact;
}

// Writes tokens on the current line from i up to (not including) a stop word
// at bracket depth 0; answers the index of the stop word (or e).
int TFormatterRun::FormatInlineUntil(int i, int e, const char *stop1, const char *stop2) {
  int depth = 0;
  for (; i < e; ++i) {
    const TFmtToken &t = T[i];
    if (t.IsComment()) {
      PutComment(i);
      continue;
    }
    if (depth == 0 && (t.Is(stop1) || (stop2 && t.Is(stop2))))
      return i;
    if (t.IsText("("))
      ++depth;
    else if (t.IsText(")"))
      --depth;
    PutToken(i);
  }
  return e;
}

void TFormatterRun::StartClause(TCtx &ctx, TClause clause, int &i, int e, int words) {
  if (ctx.Started)
    NewLine(ctx.Base);
  // The clause's words, as far as the statement goes ("ON DUPLICATE" typed
  // without KEY UPDATE yet).
  for (int k = 0; k < words && i < e; ++k, ++i) {
    while (i < e && T[i].IsComment())
      PutComment(i++);
    if (i < e)
      PutToken(i);
  }
  --i;
  ctx.Started = true;
  ctx.Clause = clause;
  ctx.Between = false;
  ctx.Cases.clear();
  ctx.AndOr = TCtx::Undecided;
  ctx.InLine = O.OptionInLine().testFlag(TInLineOption(1 << clause));
  ctx.BreakCommas = clause != ckInsert && clause != ckDelete && clause != ckExecute &&
                    clause != ckWhere && clause != ckHaving && clause != ckUpdate;
  if (O.OptionCRLFFirstElement().testFlag(TCRLFFirstElementOption(1 << clause)))
    NewLine(ctx.Base + O.ListIndent());
}

void TFormatterRun::FormatQuery(int b, int e, int base) {
  const int indent = O.ListIndent();
  QList<TCtx> stack;
  TCtx root;
  root.Base = base;
  stack << root;
  const auto nextIs = [&](int i, const char *word) {
    const int n = NextSignificant(i + 1, e);
    return n >= 0 && T[n].Is(word);
  };
  for (int i = b; i < e; ++i) {
    const TFmtToken &t = T[i];
    if (t.IsComment()) {
      PutComment(i);
      continue;
    }
    TCtx &ctx = stack.last();
    // A condition is measured where it starts: after its clause word, its
    // join, a comma or an opening bracket. A clause or a join ends it.
    if (ctx.K == TCtx::Query && EndsCondition(i, e)) {
      ctx.AndOr = TCtx::Undecided;
      ctx.Between = false;
    } else if (ctx.AndOr == TCtx::Undecided && !t.IsText(",") && !t.IsText(")")) {
      DecideAndOr(ctx, i, e);
    }
    if (t.IsText("(")) {
      int n = NextSignificant(i + 1, e);
      while (n >= 0 && T[n].IsText("("))
        n = NextSignificant(n + 1, e);
      const bool subQuery = n >= 0 && (T[n].Is("SELECT") || T[n].Is("WITH"));
      TCtx inner;
      inner.OpenIndent = FLineIndent;
      PutToken(i);
      if (subQuery && O.Option().testFlag(opFormatSubQuery) && !FCompact) {
        inner.K = TCtx::Query;
        inner.Base = FLineIndent + indent;
        NewLine(inner.Base);
      } else if (ctx.K == TCtx::DefList ||
                 (stack.size() == 1 && ctx.K == TCtx::Query && ctx.Clause == ckNone &&
                  KindOf(b, e) == skCreateTable && !O.OptionInLine().testFlag(ilOther))) {
        // The column list of CREATE TABLE: one definition a line.
        inner.K = stack.size() == 1 ? TCtx::DefList : TCtx::Expr;
        inner.Base = FLineIndent + indent;
        if (inner.K == TCtx::DefList)
          NewLine(inner.Base);
      } else {
        // Its lines, when it wraps, stand under the lines of the level it
        // opens in.
        inner.K = TCtx::Expr;
        inner.Base = Continuation(ctx);
      }
      stack << inner;
      continue;
    }
    if (t.IsText(")")) {
      if (stack.size() > 1) {
        const TCtx inner = stack.takeLast();
        if (inner.K == TCtx::Query && O.Option().testFlag(opFormatSubQuery) && !FCompact) {
          NewLine(inner.OpenIndent);
          // The condition goes on after the sub-query's lines: measured anew.
          stack.last().AndOr = TCtx::Undecided;
        } else if (inner.K == TCtx::DefList)
          NewLine(inner.OpenIndent);
      }
      PutToken(i);
      continue;
    }
    if (t.IsText(",")) {
      PutToken(i);
      ctx.AndOr = TCtx::Undecided;
      ctx.Between = false;
      if (ctx.K == TCtx::DefList)
        NewLine(ctx.Base);
      else if (ctx.K == TCtx::Query && ctx.BreakCommas && !ctx.InLine)
        NewLine(ctx.Base + indent);
      else
        AllowWrap(ctx.Base + indent);
      continue;
    }
    if (ctx.K != TCtx::Query || !t.IsWord()) {
      if (t.Is("AND") || t.Is("OR")) {
        PutAndOr(ctx, i, e, Continuation(ctx));
      } else {
        PutWord(ctx, i, e);
      }
      ctx.Started = true;
      continue;
    }

    // Clause keywords of this query level.
    const int prev = PrevSignificant(i, b);
    const bool first = !ctx.Started;
    if (t.Is("SELECT")) {
      StartClause(ctx, ckSelect, i, e, 1);
    } else if (t.Is("FROM")) {
      const bool deleteFrom = ctx.Clause == ckDelete;
      if (deleteFrom)
        PutToken(i);
      else
        StartClause(ctx, ckFrom, i, e, 1);
    } else if (t.Is("WHERE")) {
      StartClause(ctx, ckWhere, i, e, 1);
    } else if (t.Is("HAVING")) {
      StartClause(ctx, ckHaving, i, e, 1);
    } else if ((t.Is("GROUP") || t.Is("ORDER")) && nextIs(i, "BY")) {
      StartClause(ctx, t.Is("GROUP") ? ckGroupBy : ckOrderBy, i, e, 2);
    } else if (t.Is("LIMIT") ||
               (t.Is("WINDOW") && i + 2 < e && T[i + 2].Is("AS") && ctx.Clause != ckSelect) ||
               (t.Is("RETURNING") && (ctx.InsertSeen || ctx.DeleteSeen))) {
      StartClause(ctx, ckOther, i, e, 1);
      if (t.Is("LIMIT"))
        ctx.BreakCommas = false;
    } else if (t.Is("INTO")) {
      if (ctx.Clause == ckInsert)
        PutToken(i);
      else
        StartClause(ctx, ckInto, i, e, 1);
    } else if ((t.Is("VALUES") || t.Is("VALUE")) && ctx.InsertSeen &&
               (ctx.Clause == ckInsert || ctx.Clause == ckSelect) &&
               !(prev >= 0 && T[prev].IsOperator())) {
      StartClause(ctx, ckValues, i, e, 1);
    } else if (t.Is("SET") && (ctx.Clause == ckUpdate || ctx.Clause == ckInsert)) {
      StartClause(ctx, ckSet, i, e, 1);
    } else if (first && t.Is("UPDATE")) {
      StartClause(ctx, ckUpdate, i, e, 1);
    } else if (first && (t.Is("INSERT") || t.Is("REPLACE"))) {
      ctx.InsertSeen = true;
      StartClause(ctx, ckInsert, i, e, 1);
    } else if (first && t.Is("DELETE")) {
      ctx.DeleteSeen = true;
      StartClause(ctx, ckDelete, i, e, 1);
    } else if (first && t.Is("CALL")) {
      StartClause(ctx, ckExecute, i, e, 1);
    } else if (first && t.Is("WITH")) {
      StartClause(ctx, ckOther, i, e, 1);
    } else if (t.Is("ON") && nextIs(i, "DUPLICATE")) {
      StartClause(ctx, ckOther, i, e, 4); // ON DUPLICATE KEY UPDATE
    } else if (t.Is("UNION") || t.Is("EXCEPT") || t.Is("INTERSECT")) {
      NewLine(ctx.Base);
      PutToken(i);
      if (nextIs(i, "ALL") || nextIs(i, "DISTINCT"))
        i = PutNext(i, e);
      ctx.Clause = ckNone;
      ctx.Started = true;
    } else if (ctx.Clause == ckFrom && StartsJoin(i, b, e)) {
      // A join starts a line of its own; in a FROM kept on one line only
      // when it would pass the right border.
      if (!ctx.InLine || JoinPassesBorder(i, b, e))
        NewLine(ctx.Base + indent);
      PutToken(i);
    } else if ((t.Is("AND") || t.Is("OR")) && (ctx.Clause == ckWhere || ctx.Clause == ckHaving) &&
               !ctx.InLine) {
      if (ctx.Between && t.Is("AND")) {
        ctx.Between = false;
        PutToken(i);
      } else {
        BreakAtAndOr(i, ctx.Base + indent);
      }
    } else if (t.Is("AND") || t.Is("OR")) {
      // A condition kept on one line, or an ON condition: broken at the
      // right border.
      PutAndOr(ctx, i, e, Continuation(ctx));
    } else {
      PutWord(ctx, i, e);
    }
    ctx.Started = true;
  }
}

void TFormatterRun::FormatRoutine(int b, int e, int base) {
  const int indent = O.ListIndent();
  int begin = b;
  while (begin < e && !T[begin].Is("BEGIN"))
    ++begin;
  FormatCompact(b, begin);
  int level = base;
  struct TBlock {
    char Kind;
    bool Until;
  };
  QList<TBlock> blocks;
  bool atStart = true;
  const auto nextIs = [&](int i, const char *word) {
    const int n = NextSignificant(i + 1, e);
    return n >= 0 && T[n].Is(word);
  };
  const auto open = [&](char kind) {
    blocks << TBlock{kind, false};
    level += indent;
    NewLine(level);
    atStart = true;
  };
  for (int i = begin; i < e; ++i) {
    const TFmtToken &t = T[i];
    if (t.IsComment()) {
      PutComment(i);
      continue;
    }
    if (t.Is("BEGIN")) {
      if (atStart && FPrev >= 0 && !(FPrev >= 0 && T[FPrev].IsText(":")))
        NewLine(level);
      PutToken(i);
      if (nextIs(i, "NOT")) {
        i = PutNext(i, e);
        i = PutNext(i, e); // ATOMIC
      }
      open('B');
      continue;
    }
    if (t.Is("END") && !blocks.isEmpty() &&
        (atStart || T[FPrev].IsText(";") || !blocks.isEmpty())) {
      const TBlock block = blocks.takeLast();
      level -= indent;
      NewLine(level);
      PutToken(i);
      if (nextIs(i, "IF") || nextIs(i, "LOOP") || nextIs(i, "WHILE") || nextIs(i, "REPEAT") ||
          nextIs(i, "CASE"))
        i = PutNext(i, e);
      const int n = NextSignificant(i + 1, e);
      if (n >= 0 && n == i + 1 && (T[n].IsWord() && !T[n].IsReserved()))
        PutToken(++i); // END label
      Q_UNUSED(block);
      atStart = false;
      continue;
    }
    if (!atStart) {
      PutToken(i);
      if (t.IsText(";")) {
        NewLine(level);
        atStart = true;
      }
      continue;
    }
    // A label before a block: "lbl: LOOP".
    if (t.IsWord() && !t.IsReserved() && i + 1 < e && T[i + 1].IsText(":")) {
      PutToken(i);
      PutToken(++i);
      continue;
    }
    if (t.Is("IF")) {
      PutToken(i);
      i = FormatInlineUntil(i + 1, e, "THEN");
      if (i < e)
        PutToken(i);
      open('I');
      continue;
    }
    if (t.Is("ELSEIF") || t.Is("ELSE")) {
      NewLine(level - indent);
      PutToken(i);
      if (t.Is("ELSEIF")) {
        i = FormatInlineUntil(i + 1, e, "THEN");
        if (i < e)
          PutToken(i);
      }
      NewLine(level);
      continue;
    }
    if (t.Is("WHILE")) {
      PutToken(i);
      i = FormatInlineUntil(i + 1, e, "DO");
      if (i < e)
        PutToken(i);
      open('W');
      continue;
    }
    if (t.Is("LOOP") || t.Is("REPEAT")) {
      PutToken(i);
      open(t.Is("LOOP") ? 'L' : 'R');
      continue;
    }
    if (t.Is("UNTIL")) {
      NewLine(level - indent);
      PutToken(i);
      i = FormatInlineUntil(i + 1, e, "END") - 1;
      atStart = true;
      continue;
    }
    // One statement up to its ";" (or a handler's BEGIN).
    int end = i;
    int depth = 0;
    TZCompoundBlocks inner; // a CASE statement runs to its END CASE
    for (; end < e; ++end) {
      const TFmtToken &u = T[end];
      if (u.IsComment())
        continue;
      if (u.IsText("("))
        ++depth;
      else if (u.IsText(")"))
        --depth;
      if (depth == 0 && !inner.Open() && u.Is("BEGIN") && end > i)
        break;
      inner.Add(u.Text, u.BlockKind());
      if (depth == 0 && !inner.Open() && u.IsText(";"))
        break;
    }
    if (KindOf(i, end) == skQuery && O.Option().testFlag(opFormatQuery))
      FormatQuery(i, end, level);
    else
      FormatCompact(i, end);
    i = end - 1;
    atStart = false;
  }
}

void TFormatterRun::FormatStatement(const TStatement &s) {
  FPrev = -1;
  FLineIndent = 0;
  switch (s.Kind) {
  case skDelimiter:
    FOut += T[s.Begin].Text;
    FTokenEnd = int(FOut.size());
    return;
  case skQuery:
    if (O.Option().testFlag(opFormatQuery))
      FormatQuery(s.Begin, s.End, 0);
    else
      FormatCompact(s.Begin, s.End);
    break;
  case skCreateTable:
    if (O.OptionInLine().testFlag(ilOther))
      FormatCompact(s.Begin, s.End);
    else
      FormatQuery(s.Begin, s.End, 0);
    break;
  case skRoutine:
    if (O.Option().testFlag(opFormatBeginEnd))
      FormatRoutine(s.Begin, s.End, 0);
    else
      FormatOriginal(s.Begin, s.End);
    break;
  case skView: {
    // The head on its line, the query laid out like any other.
    int view = s.Begin;
    while (!T[view].Is("VIEW"))
      ++view;
    const int query = ViewQueryStart(view, s.End);
    FormatCompact(s.Begin, query);
    if (O.Option().testFlag(opFormatQuery)) {
      NewLine(0);
      FormatQuery(query, s.End, 0);
    } else {
      FormatCompact(query, s.End);
    }
    break;
  }
  case skOther:
    if (O.OptionInLine().testFlag(ilOther))
      FormatCompact(s.Begin, s.End);
    else
      FormatOriginal(s.Begin, s.End);
    break;
  }
  if (s.Terminator >= 0) {
    // A line comment at the end keeps the terminator off its line.
    if (FPendingLine) {
      FOut += QLatin1Char('\n') + Indent(FStartColumn + FPendingIndent);
      FPendingLine = false;
    } else if (T[s.Terminator].SpaceBefore && T[s.Terminator].Text != QLatin1String(";")) {
      // The terminator of a DELIMITER command keeps the blank it was written
      // after: joined to the statement's last token the two could read as
      // others ("$" and "$$" as "$$$", "3" and "E" as the number "3E").
      // After the word DELIMITER first on its line the blank would make a
      // client command of the line: the terminator goes to the next one.
      if (DelimiterWordStartsLine())
        FOut += QLatin1Char('\n') + Indent(FStartColumn);
      else
        FOut += QLatin1Char(' ');
    }
    FOut += T[s.Terminator].Text;
    FTokenEnd = int(FOut.size());
  }
  FPendingLine = false;
}

QString TFormatterRun::Run() {
  Tokenize();
  if (T.empty())
    return FText;
  Split();
  for (int k = 0; k < FStatements.size(); ++k) {
    const TStatement &s = FStatements[k];
    if (k > 0) {
      FOut += QLatin1Char('\n');
      if (T[s.Begin].LinesBefore > 1)
        FOut += QLatin1Char('\n');
      FOut += Indent(FStartColumn);
    }
    FormatStatement(s);
  }
  ChopLayoutBlanks();
  if (T.back().LinesAfter > 0)
    FOut += QLatin1Char('\n');
  return FOut;
}

} // namespace

TSQLFormat::TSQLFormat(QObject *owner) : QObject(owner) {}

TSQLFormat *TSQLFormat::CreateFormatter(TServerType serverType, QObject *owner) {
  if (IsMySqlServerType(serverType))
    return new TSQLFormat(owner);
  return nullptr;
}

namespace {

// Whether two texts have the same tokens: words alike but for letter case,
// everything else (strings, names, comments, client commands) the same.
bool sameTokens(const QString &a, const QString &b) {
  const TTokenizerOptions options =
      TTokenizerOptions(toDelimiterCommands) | toVersionCommentAsComment;
  TMySQLTokenizer x(options), y(options);
  x.SetText(a);
  y.SetText(b);
  for (;; x.NextToken(), y.NextToken()) {
    const TToken &s = x.Token(), &t = y.Token();
    if (s.TokenType != t.TokenType)
      return false;
    if (s.IsEnd())
      return true;
    if (s.Text.View().compare(t.Text.View(), s.IsWord() ? Qt::CaseInsensitive : Qt::CaseSensitive))
      return false;
  }
}

// The layout of a text; the text as it is should the layout ever change
// what it says (the rules meeting a text they were not made for).
QString formatted(const TSQLFormat &options, const QString &text, int startColumn, bool &refused) {
  TFormatterRun run(options, text, startColumn);
  const QString out = run.Run();
  refused = !sameTokens(text, out);
  return refused ? text : out;
}

} // namespace

QString TSQLFormat::GetFormattedText(int startColumn) const {
  return formatted(*this, FText, qMax(0, startColumn), FLayoutRefused);
}

QString TSQLFormat::FormatSelection(const QString &text, int selStart, int selLength) const {
  if (!FOption.testFlag(opFormatSelection) || selLength <= 0 || selStart < 0 ||
      selStart >= text.size())
    return formatted(*this, text, 0, FLayoutRefused);
  selLength = qMin(selLength, int(text.size()) - selStart);
  const int lineStart =
      selStart > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), selStart - 1)) + 1 : 0;
  // The selection's column on screen, tabs before it as wide as a tab.
  int column = 0;
  for (int k = lineStart; k < selStart; ++k)
    column = text.at(k) == QLatin1Char('\t') ? (column / FTabSpaces + 1) * FTabSpaces : column + 1;
  return text.left(selStart) +
         formatted(*this, text.mid(selStart, selLength), column, FLayoutRefused) +
         text.mid(selStart + selLength);
}
