/*
 * Takes a MySQL SELECT apart token by token to find its tables, columns and clause positions, and
 * builds the final text with the extra filter, sort order, macros and parameters put in. SetSql
 * stores the statement and rescans the parameter lists; Text goes through UpdateText, which
 * rebuilds everything from FSql at each call. DefineTableDefs is the second path: it lets the
 * dataset describe the tables of the FROM clause, then marks the descriptions that the select list
 * uses. ExtraFilter and UpdateIndexDefs read those descriptions, so they depend on DefineTableDefs
 * having run. SqlChanged drops the descriptions again.
 */
#include "dataaccess/dataset/SqlParser.h"

#include "dataaccess/components/SqlTokens.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// A reader over statement text that knows where each token stands.
struct Cursor {
  // Held by reference: the string must outlive the cursor, so do not construct one from a
  // temporary.
  const QString &Text;
  int Pos = 0; // 0-based index of the next character

  explicit Cursor(const QString &text, int pos = 0) : Text(text), Pos(pos) {}

  bool AtEnd() const { return Pos >= Text.size(); }

  // Blanks (space, tab) and comments: "#" or "-- " to the line break,
  // "/*" to "*/".
  void SkipBlanksAndComments() {
    // Line breaks are not skipped here. They come out as tokens, which NextSqlToken drops. The
    // loop repeats because a comment may be followed by blanks or by another comment.
    for (;;) {
      while (Pos < Text.size() && (Text[Pos] == u' ' || Text[Pos] == u'\t'))
        ++Pos;
      if (Pos >= Text.size())
        return;
      // Two dashes open a comment only when a blank, a line break or the end follows, as in MySQL;
      // "5--1" stays an expression.
      if (Text[Pos] == u'#' || Text.mid(Pos, 3) == u"-- " ||
          (Text.mid(Pos, 2) == u"--" && (Pos + 2 >= Text.size() || Text[Pos + 2] == u'\n' ||
                                         Text[Pos + 2] == u'\r' || Text[Pos + 2] == u'\t'))) {
        int end = Text.indexOf(u'\n', Pos);
        if (end < 0)
          end = Text.indexOf(u'\r', Pos);
        Pos = end < 0 ? Text.size() : end + 1;
        continue;
      }
      if (Text.mid(Pos, 2) == u"/*") {
        const int end = Text.indexOf(QStringLiteral("*/"), Pos + 2);
        Pos = end < 0 ? Text.size() : end + 2;
        continue;
      }
      return;
    }
  }

  // One token of the token helpers; Start is where it began.
  QString RawToken(int &Start, int *Kind = nullptr) {
    // The helper cuts the token off the front of a copy of the remaining text. What is left gives
    // the end position, and the token's length gives its start, so blanks the helper skipped lie
    // between the old Pos and Start.
    QString rest = Text.mid(Pos), token;
    const int kind = ExtractSqlToken(rest, token, dtMySql);
    const int end = Text.size() - rest.size();
    Start = end - token.size();
    Pos = end;
    if (Kind)
      *Kind = kind;
    return token;
  }

  // A token with a bracketed group taken whole. Empty at ";" or the end.
  QString ReadSqlToken(int &Start) {
    SkipBlanksAndComments();
    Start = Pos;
    if (AtEnd() || Text[Pos] == u';')
      return QString();
    // A bracketed group comes back as one token, so callers do not see the keywords, commas or
    // semicolons of a subquery. In "COUNT( a )" the first token is COUNT and the second is "( a
    // )". Gaps and comments inside the group shrink to one blank. If the group is not closed, the
    // text up to the end is returned.
    QString result;
    int depth = 0, square = 0;
    bool first = true;
    do {
      const int before = Pos;
      int tokenStart;
      const QString token = RawToken(tokenStart);
      if (token.isEmpty())
        break;
      if (first)
        Start = tokenStart;
      else if (tokenStart > before)
        result += u' ';
      first = false;
      result += token;
      if (token == u"(")
        ++depth;
      else if (token == u")")
        --depth;
      else if (token == u"[")
        ++square;
      else if (token == u"]")
        --square;
      if (depth > 0 || square > 0) {
        // Comments inside a group are dropped too.
        const int save = Pos;
        SkipBlanksAndComments();
        if (Pos > save && !result.endsWith(u' '))
          result += u' ';
      }
    } while ((depth > 0 || square > 0) && !AtEnd());
    return result;
  }

  // Pos does not move past a ";", so the token stays empty however often this is called: callers
  // read the first statement and stop there.
  QString NextSqlToken(int &Start) {
    QString token;
    do {
      token = ReadSqlToken(Start);
    } while (token == u"\t" || token == u"\n" || token == u"\r");
    return token;
  }

  QString NextSqlToken() {
    int start;
    return NextSqlToken(start);
  }
};

bool isClauseKeyword(const QString &Token) {
  static const QStringList words = {"WHERE", "INTO", "GROUP",     "ORDER", "HAVING",
                                    "FROM",  "FOR",  "PROCEDURE", "LIMIT"};
  return words.contains(Token.toUpper());
}

bool isSetOperator(const QString &Token) {
  return Token.compare(QLatin1String("UNION"), Qt::CaseInsensitive) == 0;
}

bool isSelectOption(const QString &Token) {
  static const QStringList words = {"DISTINCT",          "ALL",
                                    "DISTINCTROW",       "STRAIGHT_JOIN",
                                    "SQL_SMALL_RESULT",  "SQL_BIG_RESULT",
                                    "SQL_BUFFER_RESULT", "HIGH_PRIORITY"};
  return words.contains(Token.toUpper());
}

QString unquoteIdent(QString Value) {
  if (Value.startsWith(u'['))
    return DeleteSqlQuotes(Value);
  if (!Value.isEmpty() && IsSqlQuote(Value[0]))
    return DeleteQuotes(Value);
  return Value;
}

// Splits at a delimiter outside quotes and brackets.
QStringList splitOutside(const QString &Text, QChar Delimiter) {
  // For "IF(a, b), c" the comma inside the brackets is kept and the parts are "IF(a, b)" and " c".
  // Blanks are left for the caller to trim. A stray closing bracket makes depth negative, which
  // still counts as outside.
  QStringList parts;
  QString current;
  QChar quote;
  int depth = 0;
  for (const QChar c : Text) {
    if (!quote.isNull()) {
      current += c;
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (IsSqlQuote(c))
      quote = c;
    else if (c == u'(')
      ++depth;
    else if (c == u')')
      --depth;
    else if (c == Delimiter && depth <= 0) {
      parts << current;
      current.clear();
      continue;
    }
    current += c;
  }
  parts << current;
  return parts;
}

} // namespace

// ---- the dataset's defaults -------------------------------------------------

bool ISqlParserDataset::IsValidParamName(const QString &Name) const {
  // A colon is not a parameter marker in ":=" or in front of the block words that may follow a
  // label, as in "lbl:BEGIN".
  static const QStringList excluded = {"=", "BEGIN", "LOOP", "REPEAT", "WHILE"};
  return !excluded.contains(Name, Qt::CaseInsensitive);
}

// Turns a value into a literal ready to stand in the statement. Numbers and booleans go in bare,
// dates in quotes, and types not listed go in as escaped text. The escaping keeps a quote inside
// the value from ending the literal.
QString ISqlParserDataset::ParamToSqlDefault(const TZSqlParam &Param) {
  const QVariant &v = Param.Value;
  if (VarIsClear(v))
    return QStringLiteral("NULL");
  switch (v.typeId()) {
  case QMetaType::Bool:
    return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
    return v.toString();
  case QMetaType::Double:
  case QMetaType::Float:
    return FloatToSqlText(v.toDouble());
  case QMetaType::QByteArray:
    // An empty array has no hex digits to write, so it becomes an empty string literal.
    return v.toByteArray().isEmpty() ? QStringLiteral("''") : BytesToHexLiteral(v.toByteArray());
  case QMetaType::QDate:
    return u'\'' + v.toDate().toString(Qt::ISODate) + u'\'';
  case QMetaType::QDateTime:
    return u'\'' + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'\'';
  default:
    return u'\'' + MySqlEscapeText(v.toString()) + u'\'';
  }
}

// ---- parser -----------------------------------------------------------------

TSqlParser::TSqlParser(ISqlParserDataset *Dataset) : FDataset(Dataset) {}

TSqlParser::~TSqlParser() = default;

void TSqlParser::SetSql(const QStringList &Value) {
  FSql = Value;
  SqlChanged();
}

void TSqlParser::SqlChanged() {
  if (FDataset) {
    if (FDataset->ParamCheck()) {
      // The old list is copied before it is cleared, so that a parameter which is still in the new
      // statement under the same name, in any case, keeps its value and type. The dataset's name
      // check is passed for ":" only; macro names are not put through it.
      auto rescan = [&](TZSqlParamList *list, QChar marker) {
        if (!list)
          return;
        const TZSqlParamList old = *list;
        list->clear();
        ScanParams(*list, FSql.join(u'\n'), marker, marker == u':' ? FDataset : nullptr);
        for (TZSqlParam &param : *list)
          for (const TZSqlParam &before : old)
            if (QString::compare(before.Name, param.Name, Qt::CaseInsensitive) == 0) {
              param.Value = before.Value;
              param.DataType = before.DataType;
            }
      };
      rescan(FDataset->Params(), u':');
      rescan(FDataset->Macros(), FDataset->MacroChar());
    }
    FDataset->StatementChanged();
  }
  // The descriptions belong to the previous statement. They are cleared after StatementChanged, so
  // the dataset still finds the old ones during that call.
  FSqlFields.Clear();
  FSqlIndices.Clear();
}

// Resets the additions and the table list; the statement in FSql and the column and index
// descriptions stay.
void TSqlParser::Clear() {
  FExtraWhere.clear();
  FExtraOrderBy.clear();
  FTables.Clear();
}

// Built anew at each call, because parameter values, filter and sort order can change in the
// dataset without the parser being told.
QString TSqlParser::Text() {
  UpdateText();
  return FText;
}

QString TSqlParser::ExtraFilter() const {
  if (!FDataset)
    return QString();
  const QString filter = FDataset->SqlFilterText();
  if (filter.trimmed().isEmpty())
    return QString();
  // MySQL does not accept select aliases in WHERE, so they are turned back into columns. This
  // needs the descriptions from DefineTableDefs; without them the filter passes through unchanged.
  return ReplaceAliases(filter, FSqlFields);
}

QString TSqlParser::ExtraSqlOrder() const {
  if (!FDataset)
    return QString();
  // The entries "id=desc" and "name" give "id DESC, name". An entry with anything else after the
  // "=" is taken over whole. Aliases need no replacing here, since ORDER BY accepts them.
  QStringList items;
  for (const QString &entry : FDataset->SqlSortEntries()) {
    const int eq = entry.indexOf(u'=');
    const QString value = eq < 0 ? QString() : entry.mid(eq + 1).trimmed();
    if (eq >= 0 && value.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
      items << entry.left(eq) + QStringLiteral(" DESC");
    else if (eq >= 0 && value.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)
      items << entry.left(eq) + QStringLiteral(" ASC");
    else
      items << entry;
  }
  return items.join(QStringLiteral(", "));
}

// The order of steps matters: clause positions are measured on the bare statement, then the filter
// and order are inserted, and macros and parameters come last because they change the length. The
// stored positions therefore fit the text before insertion, not the finished FText.
void TSqlParser::UpdateText() {
  FText = FSql.join(u'\n');
  bool isUnion = false;
  FIsSelect =
      FindClausePositions(FText, FSelectStartPos, FWherePos, FWhereStartPos, FOrderPos, &isUnion);
  FUsedRowId = false;
  FRowIdInWhere = false;
  if (FIsSelect) {
    // Conditions joined to others keep their own brackets: an OR inside
    // one of them must not escape into the other.
    QString where = FExtraWhere;
    const QString filter = ExtraFilter();
    // The conditions "a=1 OR b=2" and "c=3" become "(a=1 OR b=2) AND (c=3)".
    if (!filter.isEmpty())
      where = where.isEmpty() ? filter : u'(' + where + QStringLiteral(") AND (") + filter + u')';
    QString order = FExtraOrderBy;
    const QString sort = ExtraSqlOrder();
    // FExtraOrderBy stays in front, so it sorts before the dataset's own entries.
    if (!sort.isEmpty())
      order = order.isEmpty() ? sort : order + QStringLiteral(", ") + sort;
    if (isUnion && (!where.isEmpty() || !order.isEmpty())) {
      // A filter or sort of a UNION applies to all of its rows: the union
      // becomes a derived table.
      QString inner = FText.trimmed();
      while (inner.endsWith(u';'))
        inner = inner.left(inner.size() - 1).trimmed();
      // The line break before the bracket ends a "-- " comment that may close the inner text;
      // without it the bracket would be commented out. The new positions are those of the outer
      // SELECT, as the union is now one bracketed token. The filter's aliases fit here, because
      // they are the column names of the derived table.
      FText = QStringLiteral("SELECT * FROM (") + inner + QStringLiteral("\n) AS `union_rows`");
      FindClausePositions(FText, FSelectStartPos, FWherePos, FWhereStartPos, FOrderPos);
    }
    FText = InsertFilterAndOrder(FText, where, order, FOrderPos, FWherePos, FWhereStartPos);
  }
  if (FDataset) {
    // Macros go first, so a parameter marker inside a macro's text is still seen by the second
    // pass. The filter and order text inserted above passes through both as well.
    if (FDataset->MacroCheck() && FDataset->Macros())
      FText = SubstituteParams(FText, *FDataset->Macros(), FDataset->MacroChar(), true, FDataset);
    if (FDataset->ParamCheck() && FDataset->Params())
      FText = SubstituteParams(FText, *FDataset->Params(), u':', FDataset->ParamsAsIs(), FDataset);
  }
}

// ---- splitting and the FROM clause ------------------------------------------

void TSqlParser::SplitSelectStatement(const QString &Sql, QString &SelectList, QString &FromText) {
  // Both results stay empty when the statement does not start with SELECT. Options such as
  // DISTINCT remain in SelectList, and DefineTableDefs takes them off.
  SelectList.clear();
  FromText.clear();
  Cursor c(Sql);
  if (c.NextSqlToken().compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0)
    return;
  bool haveFrom = false;
  for (;;) {
    int start;
    const QString token = c.NextSqlToken(start);
    if (token.isEmpty())
      break;
    if (token.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) {
      haveFrom = true;
      break;
    }
    // The targets of INTO are not columns: everything up to FROM is skipped, so "SELECT a INTO @x
    // FROM t" gives the list "a" and the table text "t".
    if (token.compare(QLatin1String("INTO"), Qt::CaseInsensitive) == 0) {
      for (;;) {
        const QString skipped = c.NextSqlToken();
        if (skipped.isEmpty())
          break;
        if (skipped.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) {
          haveFrom = true;
          break;
        }
      }
      break;
    }
    if (isClauseKeyword(token))
      break;
    SelectList += token;
    if (c.Pos < Sql.size() && (Sql[c.Pos] == u' ' || Sql[c.Pos] == u'\t' || Sql[c.Pos] == u'\n'))
      SelectList += u' ';
  }
  if (haveFrom) {
    for (;;) {
      const QString token = c.NextSqlToken();
      // The next clause word ends the table text. A WHERE inside a derived table does not, because
      // it is hidden in a bracketed token.
      if (token.isEmpty() || isClauseKeyword(token))
        break;
      FromText += token;
      if (c.Pos < Sql.size() && (Sql[c.Pos] == u' ' || Sql[c.Pos] == u'\t' || Sql[c.Pos] == u'\n'))
        FromText += u' ';
    }
  }
  SelectList = SelectList.trimmed();
  FromText = FromText.trimmed();
  // A UNION is not editable: no tables, no columns.
  Cursor rest(Sql);
  for (QString token = rest.NextSqlToken(); !token.isEmpty(); token = rest.NextSqlToken())
    if (isSetOperator(token)) {
      SelectList.clear();
      FromText.clear();
      return;
    }
}

void TSqlParser::ParseFromClause(const QString &FromText, TZTableList &Tables) {
  static const QStringList notAlias = {"LEFT",  "NATURAL", "RIGHT", "ON",
                                       "USING", "FETCH",   "INNER", "FULL",
                                       "OUTER", "JOIN",    "CROSS", "STRAIGHT_JOIN"};
  Tables.Clear();
  Cursor c(FromText);
  // A table name is expected at the start and after a comma or a JOIN. Once one is read, the
  // remaining tokens, such as an ON condition, are skipped until the next of these. The columns of
  // USING (a, b) are no trouble, as the group is a single token.
  bool expectTable = true;
  QString token = c.NextSqlToken();
  while (!token.isEmpty()) {
    const QString upper = token.toUpper();
    if (upper == u"JOIN" || upper == u"STRAIGHT_JOIN" || token == u",") {
      expectTable = true;
      token = c.NextSqlToken();
      continue;
    }
    if (!expectTable) {
      token = c.NextSqlToken();
      continue;
    }
    expectTable = false;
    if (token.startsWith(u'(')) {
      // A derived table adds nothing; its alias is skipped like any token.
      token = c.NextSqlToken();
      continue;
    }
    // An unquoted DUAL is the server's pseudo-table of no rows to read; a
    // table of that name is always written quoted.
    const bool dual = token.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0;
    TZTableInfo *table = Tables.Add();
    table->AddNamePart(unquoteIdent(token));
    token = c.NextSqlToken();
    // With a "." behind it, DUAL is the name of a database and the table is kept.
    if (dual && token != u".") {
      Tables.Delete(table);
      continue;
    }
    // Collects the parts of a qualified name: "db.t" adds db and t. Two dots in a row add an empty
    // part between them.
    while (token == u".") {
      token = c.NextSqlToken();
      if (token == u".") {
        table->AddNamePart(QString());
        continue;
      }
      table->AddNamePart(unquoteIdent(token));
      token = c.NextSqlToken();
    }
    if (token.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
      token = c.NextSqlToken();
      table->SetAlias(unquoteIdent(token));
      token = c.NextSqlToken();
    } else if (!token.isEmpty() && !notAlias.contains(token.toUpper()) &&
               (IsSqlAlpha(token[0]) || token[0] == u'"' || token[0] == u'\'' || token[0] == u'`' ||
                token[0] == u'[' || token[0].unicode() > 127)) {
      table->SetAlias(unquoteIdent(token));
      token = c.NextSqlToken();
    }
    // The new table is the last in the list, so it is compared with those before it. The loop has
    // to end after Delete, because table is no longer valid then.
    for (int i = 0; i < Tables.Count() - 1; ++i)
      if (Tables.GetItems(i)->SameTable(table, dtMySql)) {
        Tables.Delete(table);
        break;
      }
  }
}

void TSqlParser::ExtractTableNames(const QString &Sql, QStringList &TableNames,
                                   QStringList &Aliases, TDatabaseType DatabaseType) {
  // Sql is read as the text of a FROM clause, the way ParseFromClause takes it. Names and aliases
  // are appended to the lists the caller passes; entries of the same call correspond by position,
  // with an empty alias where a table has none.
  Q_UNUSED(DatabaseType);
  TZTableList tables;
  ParseFromClause(Sql, tables);
  for (int i = 0; i < tables.Count(); ++i) {
    TableNames << tables.GetItems(i)->Name();
    Aliases << tables.GetItems(i)->Alias();
  }
}

// ---- clause positions and insertion -----------------------------------------

bool TSqlParser::IsSetOperation(const QString &Sql) {
  // The plain text search spares most statements the token walk. The walk then discards hits
  // inside comments, quoted text and brackets, so a UNION within a subquery does not count.
  if (!Sql.contains(QLatin1String("UNION"), Qt::CaseInsensitive) &&
      !Sql.contains(QLatin1String("INTERSECT"), Qt::CaseInsensitive) &&
      !Sql.contains(QLatin1String("EXCEPT"), Qt::CaseInsensitive))
    return false;
  Cursor c(Sql);
  int start;
  for (QString token = c.NextSqlToken(start); !token.isEmpty(); token = c.NextSqlToken(start))
    if (token.compare(QLatin1String("UNION"), Qt::CaseInsensitive) == 0 ||
        token.compare(QLatin1String("INTERSECT"), Qt::CaseInsensitive) == 0 ||
        token.compare(QLatin1String("EXCEPT"), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Positions are 1-based and mark where text can be inserted. A positive WherePos or OrderPos is
// the end of a clause that exists; a negative one is the place for a clause that is missing. For
// "SELECT a FROM t WHERE b=1 ORDER BY c" the results are SelectStartPos 7, WhereStartPos 23,
// WherePos 26 and OrderPos 37. For "SELECT a FROM t" both WherePos and OrderPos are -16. Without a
// leading SELECT all are 0 and the result is false.
bool TSqlParser::FindClausePositions(const QString &Sql, int &SelectStartPos, int &WherePos,
                                     int &WhereStartPos, int &OrderPos, bool *IsUnion) {
  SelectStartPos = WherePos = WhereStartPos = OrderPos = 0;
  if (IsUnion)
    *IsUnion = false;
  const int L = Sql.size() + 1;
  Cursor c(Sql);
  int start;
  if (c.NextSqlToken(start).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0)
    return false;
  int prevEnd = c.Pos;
  for (;;) {
    // A second cursor looks ahead, so that the first token that is not an option stays unread for
    // the main loop.
    Cursor probe(Sql, c.Pos);
    const QString token = probe.NextSqlToken(start);
    if (!isSelectOption(token))
      break;
    c.Pos = probe.Pos;
    prevEnd = c.Pos;
  }
  SelectStartPos = prevEnd + 1;
  // State 0 is before FROM or past the sorted part, 1 is inside FROM, 2 inside WHERE and 3 inside
  // ORDER BY. The loop ends as soon as both insertion points are known.
  int state = 0;
  while (WherePos == 0 || OrderPos == 0) {
    const QString token = c.NextSqlToken(start);
    if (token.isEmpty())
      break;
    // This is the place right after the previous token, so a clause ends before the blanks and
    // comments that lead to the next keyword.
    const int p = prevEnd + 1;
    prevEnd = c.Pos;
    if (state == 2 && WhereStartPos == 0)
      WhereStartPos = start + 1;
    if (isSetOperator(token)) {
      // Clauses after a UNION belong to its last part or to the whole.
      if (IsUnion)
        *IsUnion = true;
      // Positions found so far would fit just the first part of the union, so they are discarded;
      // UpdateText wraps the union before it inserts anything.
      WherePos = WhereStartPos = OrderPos = 0;
      return true;
    }
    if (!isClauseKeyword(token))
      continue;
    const QString upper = token.toUpper();
    if (upper == u"FROM" && state == 0) {
      state = 1;
      continue;
    }
    if (upper == u"WHERE" && state == 1 && WherePos == 0) {
      state = 2;
      continue;
    }
    // A clause word after FROM with no WHERE between them, such as GROUP, marks where a WHERE has
    // to go: "FROM t GROUP BY a" gets it behind t.
    if (state == 1 && WherePos == 0)
      WherePos = -p;
    if (state == 2 && WherePos == 0)
      WherePos = p;
    // ORDER opens state 3, and the next clause word closes it, so in "ORDER BY c LIMIT 5" the
    // insertion point lies behind c. A LIMIT without ORDER BY gives the negative point in front of
    // itself.
    if (upper == u"ORDER" && (state == 1 || state == 2) && OrderPos == 0)
      state = 3;
    else if ((upper == u"LIMIT" || upper == u"FETCH") && (state == 1 || state == 2)) {
      if (OrderPos == 0)
        OrderPos = -p;
      state = 0;
    } else if (state == 3) {
      if (OrderPos == 0)
        OrderPos = p;
      state = 0;
    }
    if (upper == u"FOR" || upper == u"COMPUTE") {
      if (WherePos == 0)
        WherePos = -p;
      if (OrderPos == 0)
        OrderPos = -p;
    }
  }
  // The end is right after the last token, so that a closing ";" or a
  // comment at the end of the text stays behind what is inserted.
  const int lastEnd = std::min(prevEnd + 1, L);
  // Clauses still open when the tokens run out end at the last token; those that were not met get
  // the same place with a minus sign.
  if (state == 2 && WherePos == 0)
    WherePos = lastEnd;
  if (state == 3 && OrderPos == 0)
    OrderPos = lastEnd;
  if (WherePos == 0)
    WherePos = -lastEnd;
  if (OrderPos == 0)
    OrderPos = -lastEnd;
  return true;
}

QString TSqlParser::InsertFilterAndOrder(const QString &Sql, const QString &Where,
                                         const QString &OrderBy, int OrderPos, int WherePos,
                                         int WhereStartPos) {
  // A closing ";" is taken off and put back at the end, since text inserted behind it would fall
  // outside the statement. Blanks that followed it are lost.
  QString text = Sql;
  bool semicolon = false;
  int last = text.size() - 1;
  while (last >= 0 &&
         (text[last] == u' ' || text[last] == u'\t' || text[last] == u'\n' || text[last] == u'\r'))
    --last;
  if (last >= 0 && text[last] == u';') {
    text.truncate(last);
    semicolon = true;
  }
  const int end = text.size() + 1;
  auto clamp = [&](int pos) { return std::min<int>(std::abs(pos), int(text.size()) + 1); };
  // Zero, or a position beyond the shortened text, falls back to the end; zero counts as a missing
  // clause.
  if (WherePos == 0 || std::abs(WherePos) > end)
    WherePos = WherePos > 0 ? end : -end;
  if (OrderPos == 0 || std::abs(OrderPos) > end)
    OrderPos = OrderPos > 0 ? end : -end;
  auto insertAt = [&](int pos, const QString &what) { text.insert(clamp(pos) - 1, what); };
  // Moves a position to the right and keeps its sign, because the sign still tells whether the
  // clause exists.
  auto shift = [](int &pos, int by) { pos = pos < 0 ? pos - by : pos + by; };
  if (!Where.isEmpty()) {
    // The existing condition is bracketed so that an OR in it cannot bind with the new one. Adding
    // d=2 to "WHERE b=1 ORDER BY c" gives "WHERE (b=1) AND (d=2) ORDER BY c". The opening bracket
    // goes in first and moves both later positions by one.
    if (WhereStartPos > 0 && WherePos > 0) {
      insertAt(WhereStartPos, QStringLiteral("("));
      ++WherePos;
      shift(OrderPos, 1);
    }
    const QString piece =
        WherePos < 0 ? QStringLiteral(" WHERE ") + Where : QStringLiteral(") AND (") + Where + u')';
    insertAt(WherePos, piece);
    // Equal positions must move too: with neither clause present both point to the same place, and
    // ORDER BY has to land behind the new WHERE.
    if (std::abs(OrderPos) >= std::abs(WherePos))
      shift(OrderPos, piece.size());
  }
  if (!OrderBy.isEmpty()) {
    if (OrderPos < 0) {
      insertAt(OrderPos, QStringLiteral(" ORDER BY ") + OrderBy);
    } else {
      // The new items sort first: they go before the first existing item.
      int point = -1;
      // OrderPos is the end of the existing clause, so the search for its ORDER BY runs backwards
      // from there. A blank or the end must follow both words, which rules out a name such as
      // ORDERS. Adding "d DESC" to "ORDER BY c" gives "ORDER BY d DESC, c".
      int from = std::min<int>(OrderPos - 1, int(text.size()));
      for (int i = from; i >= 0 && point < 0; --i) {
        if (text.mid(i, 5).compare(QLatin1String("ORDER"), Qt::CaseInsensitive) != 0)
          continue;
        int j = i + 5;
        if (j < text.size() && !text[j].isSpace())
          continue;
        while (j < text.size() && text[j].isSpace())
          ++j;
        if (text.mid(j, 2).compare(QLatin1String("BY"), Qt::CaseInsensitive) != 0 ||
            (j + 2 < text.size() && !text[j + 2].isSpace()))
          continue;
        j += 2;
        while (j < text.size() && text[j].isSpace())
          ++j;
        point = j;
      }
      if (point < 0) {
        insertAt(-end, QStringLiteral(" ORDER BY ") + OrderBy);
      } else {
        if (point >= text.size() && !text.isEmpty() && !text.back().isSpace())
          text += u' ';
        text.insert(point, OrderBy + QStringLiteral(", "));
      }
    }
  }
  if (semicolon)
    text += u';';
  return text;
}

// ---- parameters -------------------------------------------------------------

void TSqlParser::ScanParams(TZSqlParamList &Params, const QString &Sql, QChar Marker,
                            const ISqlParserDataset *Dataset) {
  // Appends to Params without clearing it first; SqlChanged empties the list beforehand. Names
  // come in the order of their first appearance.
  Cursor c(Sql);
  for (;;) {
    c.SkipBlanksAndComments();
    if (c.AtEnd())
      return;
    int start, kind;
    const QString token = c.RawToken(start, &kind);
    if (token.isEmpty())
      return;
    // Comments are skipped and quoted text arrives as one longer token, so a marker inside either
    // is not taken for a parameter.
    if (token.size() != 1 || token[0] != Marker)
      continue;
    if (c.AtEnd() || c.Text[c.Pos] == u' ' || c.Text[c.Pos] == u'\t' || c.Text[c.Pos] == u'\n' ||
        c.Text[c.Pos] == u'\r')
      continue;
    const int save = c.Pos;
    QString name = c.RawToken(start, &kind);
    // A doubled marker is stepped over as a pair, so in "::x" the x is read as an ordinary word.
    if (name.isEmpty() || (name.size() == 1 && name[0] == Marker)) {
      c.Pos = save + (name.isEmpty() ? 0 : 1);
      continue;
    }
    if (kind == tkDelimiter || (Marker == u':' && Dataset && !Dataset->IsValidParamName(name)))
      continue;
    name = unquoteIdent(name);
    bool known = false;
    // A name used several times gives one entry, whatever its case, so ":id" and ":ID" share a
    // value.
    for (const TZSqlParam &p : Params)
      known = known || QString::compare(p.Name, name, Qt::CaseInsensitive) == 0;
    if (!known)
      Params.push_back(TZSqlParam{name, QVariant(), ftUnknown});
  }
}

QString TSqlParser::SubstituteParams(const QString &Sql, const TZSqlParamList &Params, QChar Marker,
                                     bool Raw, const ISqlParserDataset *Dataset) {
  // Copies the statement to out piece by piece and puts a value in place of each known parameter.
  // It is a single pass: an inserted value is not scanned again, so a ":x" inside it stays as it
  // is. The marker and name rules must match those of ScanParams, or names found there would not
  // be replaced here.
  QString out;
  QString kindWord;
  Cursor c(Sql);
  bool first = true;
  while (!c.AtEnd()) {
    const int before = c.Pos;
    c.SkipBlanksAndComments();
    // Comments and blanks are copied as they stand, since they may carry hints for the server.
    out += Sql.mid(before, c.Pos - before);
    if (c.AtEnd())
      break;
    int start, kind;
    const QString token = c.RawToken(start, &kind);
    if (token.isEmpty())
      break;
    if (first && kind == tkWord) {
      kindWord = token.toUpper();
      first = false;
    }
    if (token.size() != 1 || token[0] != Marker) {
      out += Sql.mid(start, c.Pos - start);
      continue;
    }
    const int afterMarker = c.Pos;
    if (c.AtEnd() || Sql[c.Pos].isSpace()) {
      out += token;
      continue;
    }
    int nameStart, nameKind;
    const QString name = c.RawToken(nameStart, &nameKind);
    const bool valid = !name.isEmpty() && !(name.size() == 1 && name[0] == Marker) &&
                       nameKind != tkDelimiter &&
                       (Marker != u':' || !Dataset || Dataset->IsValidParamName(name));
    const TZSqlParam *param = nullptr;
    if (valid) {
      const QString bare = unquoteIdent(name);
      for (const TZSqlParam &p : Params)
        if (QString::compare(p.Name, bare, Qt::CaseInsensitive) == 0)
          param = &p;
    }
    // An unknown or invalid name is written back with its marker, so ":=" and "::" come through
    // unchanged.
    if (!param) {
      out += Sql.mid(afterMarker - 1, c.Pos - afterMarker + 1);
      continue;
    }
    QString literal;
    const bool isNull = VarIsClear(param->Value);
    // Raw is used for macros and for ParamsAsIs: the value goes in without quotes or escaping, and
    // a null becomes empty text.
    if (Raw)
      literal = isNull ? QString() : param->Value.toString();
    else
      literal =
          Dataset ? Dataset->ParamToSql(*param) : ISqlParserDataset::ParamToSqlDefault(*param);
    // Comparing with "= NULL" is not true for any row, so a null value turns "a = :p" into "a is
    // NULL" and "a <> :p" into "a is not NULL". UPDATE is left out because the "=" in its SET list
    // assigns.
    if (!Raw && isNull && kindWord != u"UPDATE" &&
        !Sql.mid(c.Pos).startsWith(QLatin1String("::::"))) {
      // Only equality becomes IS [NOT] NULL; other comparisons stay as written.
      int end = out.size();
      while (end > 0 && out[end - 1].isSpace())
        --end;
      const QString head = out.left(end);
      // The two-character signs are tested first, because "!=" also ends in "=". The signs "<=",
      // ">=" and ":=" are excluded below for the same reason, and "<=>" ends in ">" and stays as
      // written.
      if (head.endsWith(QLatin1String("<>")) || head.endsWith(QLatin1String("!="))) {
        out = TrimRight(head.left(head.size() - 2)) + QStringLiteral(" is not ");
      } else if (head.endsWith(u'=') && !head.endsWith(QLatin1String("<=")) &&
                 !head.endsWith(QLatin1String(">=")) && !head.endsWith(QLatin1String(":="))) {
        out = TrimRight(head.left(head.size() - 1)) + QStringLiteral(" is ");
      }
    }
    out += literal;
  }
  return out;
}

QString TSqlParser::ReplaceAliases(const QString &Filter, const TSqlFields &Fields) {
  QString out;
  QString rest = Filter;
  QString previous;
  while (!rest.isEmpty()) {
    const int before = rest.size();
    QString token;
    const int kind = ExtractSqlToken(rest, token, dtMySql);
    const int consumed = before - rest.size();
    // The helper drops the blanks in front of a token; they are cut from Filter by position and
    // copied, so the spacing of the filter is kept.
    const QString blanks = Filter.mid(Filter.size() - before, consumed - token.size());
    out += blanks;
    if (token.isEmpty())
      break;
    QString replacement = token;
    const bool identifier =
        (kind == tkWord || (kind == tkQuoted && token.startsWith(u'`'))) && previous != u".";
    // A name next to a dot is already qualified, and one before "(" is a function, so both stay.
    // String literals stay too, because among quoted tokens only those in backquotes count as
    // names.
    if (identifier && !rest.startsWith(u'.') && !rest.startsWith(u'(')) {
      QString name = token;
      if (kind == tkQuoted)
        DeleteQuotes(name);
      for (int i = 0; i < Fields.Count(); ++i) {
        const PFieldDesc desc = Fields.GetItem(i);
        // The alias must match exactly, including case. If "total" is the alias of column amount
        // in a table with the alias o, the filter "total > 5" then compares amount qualified by o.
        // Aliases of expressions have no description and are left alone.
        if (desc->Alias == desc->Field || desc->Alias != name || desc->Field.isEmpty())
          continue;
        const QString table = desc->TableAlias.isEmpty() ? desc->Table : desc->TableAlias;
        replacement = (table.isEmpty() ? QString() : QuoteSqlIdent(table, dtMySql) + u'.') +
                      QuoteSqlIdent(desc->Field, dtMySql);
        break;
      }
    }
    out += replacement;
    previous = token;
  }
  return out;
}

// ---- tables and columns -----------------------------------------------------

QString TSqlParser::UniqueSelectAlias(const QString &Alias) const {
  // Names in the result come from two places, the used descriptions and FExpressionNames, so both
  // are searched. A second "id" becomes "id_1" and a third "id_2".
  auto taken = [&](const QString &name) {
    if (FExpressionNames.contains(name, Qt::CaseInsensitive))
      return true;
    for (int i = 0; i < FSqlFields.Count(); ++i) {
      const PFieldDesc d = FSqlFields.GetItem(i);
      if (d->Used && QString::compare(d->Alias, name, Qt::CaseInsensitive) == 0)
        return true;
    }
    return false;
  };
  if (!taken(Alias))
    return Alias;
  for (int n = 1;; ++n) {
    const QString candidate = Alias + u'_' + QString::number(n);
    if (!taken(candidate))
      return candidate;
  }
}

void TSqlParser::ClaimColumn(const QString &TableRef, const QString &Column, const QString &Alias) {
  QString table = TableRef;
  if (!TableRef.isEmpty())
    if (TZTableInfo *info = FTables.TableByAlias(TableRef))
      table = info->Name();
  if (table.contains(u'.'))
    table = table.mid(table.lastIndexOf(u'.') + 1);
  // Has to be worked out before the description is marked as used, or the column's own alias could
  // count as taken.
  const QString unique = UniqueSelectAlias(Alias.isEmpty() ? Column : Alias);
  PFieldDesc desc = FSqlFields.FindByName(table, Column, true);
  if (desc && desc->Used)
    desc = nullptr; // the same column twice: the second is an expression of the result
  if (desc) {
    // An unqualified column stands for its table under the table's alias.
    QString ref = TableRef;
    if (ref.isEmpty())
      for (int t = 0; t < FTables.Count(); ++t)
        if (QString::compare(FTables.GetItems(t)->Name(), desc->Table, Qt::CaseInsensitive) == 0)
          ref = FTables.GetItems(t)->Alias();
    if (desc->TableAlias.isEmpty())
      desc->TableAlias = ref;
    desc->Alias = unique;
    desc->Used = true;
  } else {
    // A column without a free description still takes a name in the result. Recording it keeps
    // later aliases from repeating it.
    FExpressionNames << unique;
  }
}

void TSqlParser::ClaimTableColumns(const QString &TableRef) {
  QString table = TableRef;
  if (!TableRef.isEmpty())
    if (TZTableInfo *info = FTables.TableByAlias(TableRef))
      table = info->Name();
  for (int i = 0; i < FSqlFields.Count(); ++i) {
    const PFieldDesc desc = FSqlFields.GetItem(i);
    if (!table.isEmpty() && QString::compare(desc->Table, table, Qt::CaseInsensitive) != 0)
      continue;
    // For a plain "*" the reference is filled in from the description's own table. With an empty
    // one, ClaimColumn would look up the name across all tables, and two tables with an id column
    // would lead to the same description.
    QString ref = TableRef;
    if (ref.isEmpty())
      for (int t = 0; t < FTables.Count(); ++t)
        if (QString::compare(FTables.GetItems(t)->Name(), desc->Table, Qt::CaseInsensitive) == 0)
          ref = FTables.GetItems(t)->Alias().isEmpty() ? FTables.GetItems(t)->Name()
                                                       : FTables.GetItems(t)->Alias();
    ClaimColumn(ref, desc->Field, desc->Alias);
  }
}

// Rebuilds tables, columns and indices from FSql. The dataset first describes all columns of the
// tables; the select list then decides which of them are used and under what alias. A statement
// that is not a SELECT leaves the lists empty, and so does a UNION, for which SplitSelectStatement
// returns no text.
void TSqlParser::DefineTableDefs() {
  FTables.Clear();
  FSqlFields.Clear();
  FSqlIndices.Clear();
  FExpressionNames.clear();
  const QString text = FSql.join(u'\n');
  int a, b, c, d;
  if (!FindClausePositions(text, a, b, c, d))
    return;
  QString selectList, fromText;
  SplitSelectStatement(text, selectList, fromText);
  ParseFromClause(fromText, FTables);
  if (FDataset)
    for (int i = 0; i < FTables.Count(); ++i) {
      FDataset->AddTableFields(FTables.GetItems(i), &FSqlFields);
      FDataset->AddTableIndices(FTables.GetItems(i), &FSqlFields, &FSqlIndices);
    }
  // Leading select options.
  for (;;) {
    // Several options may stand in a row, so words are taken off until one is not an option:
    // "DISTINCT HIGH_PRIORITY id" leaves "id".
    const QString trimmed = selectList.trimmed();
    const int space = trimmed.indexOf(QRegularExpression(QStringLiteral("[ \r\n]")));
    const QString word = space < 0 ? trimmed : trimmed.left(space);
    if (!isSelectOption(word))
      break;
    selectList = space < 0 ? QString() : trimmed.mid(space + 1);
  }
  for (QString item : splitOutside(selectList, u',')) {
    item = item.trimmed();
    if (item.isEmpty())
      continue;
    if (item == u"*") {
      ClaimTableColumns(QString());
      continue;
    }
    // Tokens of the item, quotes and brackets kept whole.
    QStringList tokens;
    Cursor cur(item);
    for (QString t = cur.NextSqlToken(); !t.isEmpty(); t = cur.NextSqlToken())
      tokens << t;
    QString alias, rest = item;
    // Finds the alias in the forms "alias = expression", "expression AS alias" and "expression
    // alias", and leaves the remainder in rest. "t.id AS x" gives the alias x and the rest "t.id".
    // In a plain "t.id" the dot before the last token shows that id is the column, not an alias.
    if (tokens.size() == 1) {
      alias = unquoteIdent(tokens[0]);
    } else if (tokens.size() >= 3 && tokens[1] == u"=" && IsSqlAlpha(tokens[0][0])) {
      alias = unquoteIdent(tokens[0]);
      rest = tokens.mid(2).join(u' ');
    } else if (tokens.size() >= 2) {
      const QString lastToken = tokens.last();
      const QString before = tokens[tokens.size() - 2];
      const bool afterAs = before.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0;
      if (before != u"." && (afterAs || IsSqlQuote(lastToken[0]) || IsSqlAlpha(lastToken[0]))) {
        alias = unquoteIdent(lastToken);
        tokens.removeLast();
        if (afterAs)
          tokens.removeLast();
        rest = tokens.join(QString());
      }
    }
    // A qualified name: table reference and column; anything else is an expression.
    QStringList parts;
    Cursor q(rest);
    bool plainName = true;
    for (QString t = q.NextSqlToken(); !t.isEmpty(); t = q.NextSqlToken()) {
      if (t == u".")
        continue;
      // Digits are allowed at the start, since a MySQL name may begin with one.
      if (!(IsSqlAlpha(t[0]) || t[0] == u'`' || t[0] == u'*' || t[0] == u'"' ||
            t[0].unicode() > 127 || t[0].isDigit())) {
        plainName = false;
        break;
      }
      if (t.contains(u'(')) {
        plainName = false;
        break;
      }
      parts << unquoteIdent(t);
    }
    if (!plainName || parts.isEmpty() || rest.contains(u'(')) {
      // An expression without an alias is recorded under its own text, such as "COUNT(*)".
      FExpressionNames << UniqueSelectAlias(alias.isEmpty() ? item : alias);
      continue;
    }
    const QString column = parts.takeLast();
    // The part right before the column is the table reference, so "db.t.id" is looked up under t.
    const QString tableRef = parts.isEmpty() ? QString() : parts.last();
    if (column == u"*")
      ClaimTableColumns(tableRef);
    else
      ClaimColumn(tableRef, column, alias.isEmpty() ? column : alias);
  }
  // With "SELECT SUM(price) AS total" from a table that also has an unselected column total, the
  // alias belongs to the expression. Emptying the column's alias keeps FindByAlias from returning
  // the wrong description.
  for (int i = 0; i < FSqlFields.Count(); ++i) {
    const PFieldDesc desc = FSqlFields.GetItem(i);
    if (!desc->Used && FExpressionNames.contains(desc->Alias, Qt::CaseInsensitive))
      desc->Alias.clear();
  }
}

// Translates the server's indices into definitions over the result's aliases. It reads what
// DefineTableDefs left and is empty before that.
std::vector<TZIndexDefinition> TSqlParser::UpdateIndexDefs() const {
  std::vector<TZIndexDefinition> defs;
  for (int i = 0; i < FSqlIndices.Count(); ++i) {
    const PIndexDesc index = FSqlIndices.GetItem(i);
    TKeyType keyType = index->KeyType;
    QStringList aliases;
    // A key is unique over all its columns together. If the result lacks one of them, the rest may
    // repeat, so a primary key on (a, b) with only a selected becomes a plain index on a.
    for (int j = 0; j < index->FieldCount; ++j) {
      const PFieldDesc desc = FSqlFields.FindByName(index->Table, index->Fields[j], false);
      if (desc && !desc->Alias.isEmpty() && desc->Used)
        aliases << desc->Alias;
      else
        keyType = ktIndex;
    }
    // An index with none of its columns in the result is left out.
    if (aliases.isEmpty())
      continue;
    unsigned options = 0;
    if (keyType == ktUnique)
      options = ixUnique;
    else if (keyType == ktPrimary)
      options = ixPrimary | ixUnique;
    if (index->SortType == stDescending)
      options |= ixDescending;
    defs.push_back(TZIndexDefinition{index->Name, aliases.join(u','), options});
  }
  return defs;
}
