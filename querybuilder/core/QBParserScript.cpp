// The SQL text of the query model: every model class writes itself, the
// parser puts the clauses together.

#include "querybuilder/core/QBParser.h"

#include "querybuilder/core/QBUtils.h"

#include "foundation/localization/MetaFrameworkServices.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Clause scripts that have something to write end in this line break themselves, so the statement
// is put together by plain concatenation with no separator between clauses.
const QString CRLF = QStringLiteral("\r\n");

// Whether an ORDER BY entry is a name: parts at dots, each a bare word
// (not starting with a digit, which would read as a number) or a part in
// identifier quotes. Anything else is a value or an expression.
bool IsOrderName(const QString &S, QChar Open, QChar Close) {
  // The index moves over one part per round of the loop. "a.b" takes two rounds and ends with i ==
  // n, which is true. "a." fails because the second part is empty, and "a + b" fails at the blank,
  // which is neither a word character nor a dot.
  int i = 0;
  const int n = int(S.size());
  if (n == 0 || S[0].isDigit())
    return false;
  for (;;) {
    if (i < n && S[i] == Open) {
      for (++i;; ++i) {
        if (i >= n)
          return false;
        if (S[i] == Close) {
          // A doubled closing quote stands for one quote character inside the part, so "a""b" in
          // double quotes is read as one part. Reaching the end of the text before a single
          // closing quote means the quoting is unfinished and the entry is no name.
          if (i + 1 < n && S[i + 1] == Close) {
            ++i;
            continue;
          }
          ++i;
          break;
        }
      }
    } else {
      const int start = i;
      while (i < n && (S[i].isLetterOrNumber() || S[i] == QLatin1Char('_') ||
                       S[i] == QLatin1Char('$')))
        ++i;
      if (i == start)
        return false;
    }
    if (i == n)
      return true;
    if (S[i] != QLatin1Char('.'))
      return false;
    ++i;
  }
}

// The sub-query switch: a node without a parser is no sub-query; a parser
// that asks for it switches its owner out of sub-query mode once.
// Returns whether the sub-query text is to be written; Skip is set when the
// switch was just turned off.
bool SubQueryActive(bool &IsQuery, TQBSelectParser *DataParser, bool &Skip) {
  Skip = false;
  // IsQuery is usually the owner's own field passed by reference, so this call can change the
  // owner's state and not just report it.
  if (!DataParser) {
    IsQuery = false;
    return false;
  }
  // The request is used up here: the owner's flag goes off and the parser's request is cleared in
  // the same step. The next call therefore finds IsQuery false and Skip false, and the owner
  // writes its ordinary text.
  if (IsQuery && DataParser->SetIsQueryFalse()) {
    IsQuery = false;
    DataParser->SetSetIsQueryFalse(false);
    Skip = true;
    return false;
  }
  return IsQuery;
}

// Parser must not be null; the callers make sure of it by asking SubQueryActive first. A query
// without text gives an empty string and not "()", so callers can test for emptiness.
QString FlattenedSubQuery(TQBSelectParser *Parser) {
  const QString text = SingleLine(Parser->Expression());
  return text.isEmpty() ? QString() : QLatin1Char('(') + text + QLatin1Char(')');
}

// UPDATE assignments and INSERT values both decide by this list whether a value is quoted, so a
// type added here changes both statements alike.
bool IsStringType(TFieldType T) {
  return T == ftString || T == ftMemo || T == ftFmtMemo || T == ftFixedChar || T == ftWideString ||
         T == ftFixedWideChar || T == ftWideMemo;
}

// Collects the fields table by table, then orders them by AbsIndex across all tables. With t.a at
// 0, u.b at 1 and t.c at 2 the result is a, b, c, although t holds two of them. The sort is
// stable, so equal indexes keep table order. The pointers still belong to the tables.
QList<TQBFieldDef *> FieldsInOrder(const TQBTableDefs *Tables) {
  QList<TQBFieldDef *> fields;
  for (int t = 0; t < Tables->Count(); ++t)
    for (int f = 0; f < Tables->Items(t)->FieldDefs()->Count(); ++f)
      fields << Tables->Items(t)->FieldDefs()->Items(f);
  std::stable_sort(fields.begin(), fields.end(),
                   [](TQBFieldDef *a, TQBFieldDef *b) { return a->AbsIndex() < b->AbsIndex(); });
  return fields;
}

// Input parameters of a procedure go into the brackets of its call, through GetProcParamString,
// and are therefore kept out of the select list and the VALUES list.
bool IsProcInput(const TQBFieldDef *F) {
  return F->Scope() == ptInput || F->Scope() == ptInputOutput;
}

} // namespace

// ---------------------------------------------------------------------------
// Operands

QString TQBFunctionDef::Script() {
  // A string literal's name is its value, which may be empty or blank.
  if (Name().trimmed().isEmpty() && FKind != fkString)
    return QString();
  // The Skip result is not used here: when the sub-query has just been switched off, the operand
  // goes on and writes itself by its arguments or its kind.
  bool skip = false;
  if (SubQueryActive(FIsQuery, FDataParser, skip))
    return FlattenedSubQuery(FDataParser);
  // Arguments decide before the kind does: an operand that has any is written as a call, whatever
  // FKind says. Each argument comes back through Script(), so nested calls are written
  // recursively.
  if (FArguments->Count() > 0)
    return ProcessFunction(Name()) + QLatin1Char('(') + FArguments->Script() + QLatin1Char(')');
  TQBSelectParser *p = Parser();
  switch (FKind) {
  case fkFunction:
    return !p || p->UseFunctionBrackets() ? ProcessFunction(Name()) + QStringLiteral("()")
                                          : ProcessFunction(Name());
  case fkIdentifier: {
    // The table this operand belongs to, through the lists it stands in.
    TQBTableDef *owner = nullptr;
    // Climbs from the operand to the list holding it, then to that list's parent, until a table is
    // found. A column "name" used as a function's argument in a field of table c thus comes out as
    // c.name. The climb stops without a qualifier when a list is not a TQBFunctionDefs or its
    // parent is no collection item.
    const TQBCollectionItem *node = this;
    while (node) {
      auto *list = dynamic_cast<TQBFunctionDefs *>(node->Collection());
      if (!list)
        break;
      if ((owner = dynamic_cast<TQBTableDef *>(list->Parent())))
        break;
      node = dynamic_cast<TQBCollectionItem *>(list->Parent());
    }
    QString qualifier;
    if (owner) {
      qualifier = owner->Alias().isEmpty() ? owner->Name() : owner->Alias();
      // A qualifier that is the table's real name goes through ProcessName like any name. An alias
      // that differs from it does so only if the scanner's ProcessAliases() is on; otherwise the
      // scanner's AliasName() decides its spelling. With no scanner the alias is written as
      // stored.
      const bool process =
          (p && p->Scanner() && p->Scanner()->ProcessAliases()) || qualifier == owner->Name();
      qualifier = process             ? ProcessName(qualifier)
                  : p && p->Scanner() ? p->Scanner()->AliasName(qualifier)
                                      : qualifier;
    }
    // The star must stay bare, since quoting it would turn "all columns" into a column named "*".
    const QString column = Name() == QLatin1String("*") ? Name() : ProcessName(Name());
    return qualifier.isEmpty() ? column : qualifier + QLatin1Char('.') + column;
  }
  case fkString: {
    QString text;
    if (p && p->Scanner()) {
      text = p->Scanner()->QuoteStr(Name());
    } else {
      const QString n = Name();
      // Without a scanner, text that already begins and ends with the same quote is kept, and
      // other text is put in single quotes. The size test matters for a name that is one quote
      // character: its first and last characters are equal, but it is not a quoted literal.
      const bool quoted = n.size() > 1 && n.front() == n.back() &&
                          (n.front() == QLatin1Char('\'') || n.front() == QLatin1Char('"'));
      text = quoted ? n : QuoteWith(n, QLatin1Char('\''), QLatin1Char('\''));
    }
    return text.isEmpty() ? QStringLiteral("''") : text;
  }
  case fkParameter:
    return QLatin1Char(':') + Name();
  default:
    return Name();
  }
}

// Two forms come from here: in sub-query mode FName followed by the query in brackets, such as
// EXISTS(SELECT ...), and otherwise the items joined by commas without brackets, which the caller
// adds.
QString TQBFunctionDefs::Script() {
  try {
    bool skip = false;
    if (SubQueryActive(FIsQuery, FDataParser, skip)) {
      const QString text = SingleLine(FDataParser->Expression());
      return text.isEmpty() ? QString()
                            : ProcessFunction(FName) + QLatin1Char('(') + text + QLatin1Char(')');
    }
    if (skip)
      return QString();
    QStringList items;
    for (int i = 0; i < Count(); ++i)
      items << Items(i)->Script();
    return items.join(QStringLiteral(", "));
  } catch (const Exception &) {
    // A failure while the text is made gives an empty string and ends sub-query mode, so a later
    // call writes the items and does not run into the same query again.
    FIsQuery = false;
    return QString();
  }
}

// Gives the bracketed query alone, without FName in front, and an empty string when the list is
// not in sub-query mode.
QString TQBFunctionDefs::QueryScript() {
  try {
    bool skip = false;
    if (SubQueryActive(FIsQuery, FDataParser, skip))
      return FlattenedSubQuery(FDataParser);
    return QString();
  } catch (const Exception &) {
    FIsQuery = false;
    return QString();
  }
}

// ---------------------------------------------------------------------------
// Select items

QString TQBFieldDef::PureScript() {
  // An item that is no CASE is written by the base class, which skips the " AS alias" part added
  // by the override below. GROUP BY depends on this for its function entries.
  return FIsCase ? SingleLine(Script()) : TQBFunctionDef::Script();
}

QString TQBFieldDef::Script() {
  // The operand of a CASE item is its own text; its name as read is the
  // alias.
  const QString B = (FIsCase ? FName : TQBFunctionDef::Script()).trimmed();
  // CASE without an operand is valid SQL ("CASE WHEN a = 1 THEN ..."), so an empty operand ends
  // the work just for the other items.
  if (B.isEmpty() && !FIsCase)
    return QString();
  TQBSelectParser *p = Parser();
  const TQBTypeQuery type = p ? p->TypeQuery() : tqSelect;
  switch (type) {
  // An INSERT needs the bare column here; its value is written by TQBValuesItems::Script.
  case tqInsert:
    return ProcessName(Name());
  case tqUpdate: {
    // The value of a text column is written as the INSERT writes it: a
    // literal typed in quotes as it stands, any other text made one.
    QString value = FData;
    // Empty data means NULL for every type, text columns included, and this test comes before
    // quoting so that NULL is not written as a literal. A text column with the data x gives name =
    // 'x' where the scanner quotes with single quotes.
    if (value.isEmpty())
      value = ProcessKeyword(QStringLiteral("NULL"));
    else if (IsStringType(DataType()) && p && p->Scanner())
      value = p->Scanner()->QuoteStr(value);
    return ProcessName(Name()) + QStringLiteral(" = ") + value;
  }
  case tqDelete:
    return QString();
  case tqSelect:
    break;
  }
  if (FIsCase) {
    QString text = ProcessKeyword(QStringLiteral("CASE"));
    if (!B.isEmpty())
      text += QLatin1Char(' ') + B;
    // Conditions and values are paired by index: condition 0 with value 0, and so on. A condition
    // list that writes nothing stands for the ELSE branch, so it takes the word ELSE and gets no
    // THEN. A condition beyond the last value is written without a result.
    for (int i = 0; i < FConditions->Count(); ++i) {
      const QString group = FConditions->Items(i)->Script();
      text += CRLF + QStringLiteral("    ") +
              (group.isEmpty() ? ProcessKeyword(QStringLiteral("ELSE "))
                               : ProcessKeyword(QStringLiteral("WHEN ")));
      text += group + QLatin1Char(' ');
      if (!group.isEmpty())
        text += QStringLiteral("     ") + ProcessKeyword(QStringLiteral("THEN "));
      if (i < FValues->Count())
        text += FValues->Items(i)->Script();
    }
    text += CRLF + QStringLiteral("  ") + ProcessKeyword(QStringLiteral("END"));
    if (!FAlias.isEmpty())
      text += ProcessKeyword(QStringLiteral(" AS ")) + ProcessAlias(FAlias);
    return text;
  }
  // The items of a sub-query are always named, so that the enclosing query
  // can refer to them; the alias, once made, is written every time.
  const bool subQuery =
      p && p->Parent() && !p->Parent()->IsFirstQueryBuilder() && Name() != QLatin1String("*");
  // Writing the text changes the item here: the made-up alias is stored in FAlias. The star is
  // excluded by the test above because it stands for many columns and cannot carry one name.
  if (FAlias.isEmpty() && subQuery)
    FAlias = GenerateAlias(Name(), false);
  // An alias equal to the name is left out only where reading the item
  // back names it so again: a column; anything else (a parameter, an
  // expression) would come back under a made-up name. The server names
  // the result's column as the alias is spelled ("name AS Name").
  const bool namedByItself = Kind() == fkIdentifier || Kind() == fkUnknown;
  // In an outermost query, column price with alias price is written as price, while parameter p
  // with alias p becomes ":p AS p". The comparison is case-sensitive.
  if (!FAlias.isEmpty() && (subQuery || !namedByItself || FAlias != Name()))
    return B + QLatin1Char(' ') + ProcessKeyword(QStringLiteral("AS")) + QLatin1Char(' ') +
           ProcessAlias(FAlias);
  return B;
}

QString TQBFieldDefs::Script() {
  // Items without a name are removed from the model itself, not just left out of the text. Going
  // backwards keeps the remaining indexes valid after each Delete. A string literal stays because
  // its empty name is a real value.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->Name().trimmed().isEmpty() && Items(i)->Kind() != fkString)
      Delete(i);
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    if (IsProcInput(Items(i)))
      continue;
    const QString text = Items(i)->Script();
    if (!text.trimmed().isEmpty())
      lines << QStringLiteral("  ") + text;
  }
  return lines.join(QLatin1Char(',') + CRLF);
}

// ---------------------------------------------------------------------------
// FROM items

QString TQBTableDef::GetProcParamString() {
  // Builds the bracketed argument list of a procedure call from the field definitions whose scope
  // is input or input/output, in the order they are stored.
  TQBSelectParser *p = Parser();
  TQBSQLScanner *scanner = p ? p->Scanner() : nullptr;
  auto quote = [scanner](const QString &s) {
    return scanner ? scanner->QuoteStr(s) : QuoteWith(s, QLatin1Char('\''), QLatin1Char('\''));
  };
  QStringList params;
  for (int i = 0; i < FFieldDefs->Count(); ++i) {
    TQBFieldDef *f = FFieldDefs->Items(i);
    if (!IsProcInput(f))
      continue;
    const QVariant &v = f->Value();
    // Empty and null are different states: a value not given yet is written as a named parameter
    // to be filled in later, a null one as the word NULL. Inputs id (not given), a null and the
    // string x give "(:id, NULL, 'x')" with single quotes.
    if (VarIsEmpty(v)) {
      params << QLatin1Char(':') + f->Name();
      continue;
    }
    if (VarIsNull(v)) {
      params << QStringLiteral("NULL");
      continue;
    }
    switch (f->DataType()) {
    case ftBoolean:
      params << (scanner ? scanner->GetBooleans(v.toBool())
                         : (v.toBool() ? QStringLiteral("True") : QStringLiteral("False")));
      break;
    case ftDate:
    case ftTime:
    case ftDateTime: {
      QString text = v.toString();
      // A value that converts to a valid date or time is written in an ISO-like form that does not
      // depend on the user's locale. One that does not convert keeps its own text, quoted like the
      // others.
      if (v.canConvert<QDateTime>() && v.toDateTime().isValid()) {
        const QDateTime dt = v.toDateTime();
        text = f->DataType() == ftDate   ? dt.date().toString(Qt::ISODate)
               : f->DataType() == ftTime ? dt.time().toString(Qt::ISODate)
                                         : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      }
      params << quote(text);
      break;
    }
    case ftString:
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftOraBlob:
    case ftOraClob:
    case ftGuid:
      params << quote(v.toString());
      break;
    // The remaining types, numbers among them, are written without quotes.
    default:
      params << v.toString();
      break;
    }
  }
  // Without input parameters the parser decides between "proc()" and plain "proc"; with no parser
  // the brackets are written.
  if (params.isEmpty())
    return !p || p->IsProcEmptyInputParamsBracket() ? QStringLiteral("()") : QString();
  return QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString TQBTableDef::Script() {
  TQBSelectParser *p = Parser();
  QString text;
  if (FDataParser) {
    // A derived table: its query in brackets, always with its name.
    text = QLatin1Char('(') + SingleLine(FDataParser->Expression()) + QLatin1Char(')');
    const QString alias = FAlias.isEmpty() ? FName : FAlias;
    return text + (p ? p->GetAliasDelimiter() : QStringLiteral(" ")) + ProcessAlias(alias);
  }
  text = ProcessName(FName);
  // The arguments belong to the name, so they have to be added before the alias: "proc(1) p".
  if (FTableDefType == qttStoredProc)
    text += GetProcParamString();
  // An alias spelled exactly like the table name adds nothing and is left out; one that differs in
  // case is written.
  if (!FAlias.isEmpty() && FAlias != FName)
    text +=
        (p ? ProcessKeyword(p->GetAliasDelimiter()) : QStringLiteral(" ")) + ProcessAlias(FAlias);
  // The extra text is appended directly to the table, so a blank between the two has to come from
  // the text itself. Blanks and line breaks at its end are cut, because a comma or ON may follow
  // on the same line.
  QString extra = FExtraInfo->Text();
  while (!extra.isEmpty() && extra.back().isSpace())
    extra.chop(1);
  return text + extra;
}

// ---------------------------------------------------------------------------
// Joins

QString TQBJoinDef::OperandScript(const QString &Field, TQBTableDef *Bound,
                                  const QString &TableText, bool IsExpr) const {
  // The cases are tried in order: an expression stands as it is, then the bound table gives the
  // qualifier, then the stored table text, and last the field stands alone. A lone field is left
  // unprocessed when the join has constants, since quoting a constant would make a column name of
  // it.
  if (IsExpr)
    return Field;
  QString qualifier;
  // The alias comes before the name because a table given an alias in FROM is known to the rest of
  // the query by that alias: orders with alias o and field id give o.id.
  if (Bound)
    qualifier = ProcessName(Bound->Alias().isEmpty() ? Bound->Name() : Bound->Alias());
  else if (!TableText.trimmed().isEmpty())
    qualifier = ProcessName(TableText);
  if (!qualifier.isEmpty())
    return qualifier + QLatin1Char('.') + ProcessName(Field);
  return FHasConsts ? Field : ProcessName(Field);
}

QString TQBJoinDef::Script() {
  const QString left = OperandScript(FFieldLeftName, FoTableLeft, FTableLeft, FLeftIsExpr);
  const QString right = OperandScript(FFieldRightName, FoTableRight, FTableRight, FRightIsExpr);
  // FReverseFields changes just the order in which the operands are written: "(o.id = c.id)"
  // becomes "(c.id = o.id)". The suffixes keep their places after the first and the second
  // operand.
  const QString first = FReverseFields ? right : left;
  const QString second = FReverseFields ? left : right;
  QString text = QLatin1Char('(') + first;
  if (!FLeftSuffix.isEmpty())
    text += QLatin1Char(' ') + FLeftSuffix;
  text += QLatin1Char(' ') + FOperator + QLatin1Char(' ') + second;
  if (!FRightSuffix.isEmpty())
    text += QLatin1Char(' ') + FRightSuffix;
  return text + QLatin1Char(')');
}

// ---------------------------------------------------------------------------
// Select list and FROM clause

void TQBTableDefs::AddJoinText(QString &Text, const QString &JoinWord, const QString &TableText,
                               const QString &Conditions) {
  Text += CRLF + QStringLiteral("  ") + JoinWord + QLatin1Char(' ') + TableText + QLatin1Char(' ') +
          ProcessKeyword(QStringLiteral("ON")) + QLatin1Char(' ') + Conditions;
}

QString TQBTableDefs::GroupScript(const QList<TQBTableDef *> &Group) {
  // A table on its own needs no joins, and this return also covers the case without a parser:
  // groups of several tables are formed from the parser's JoinDefs, so FParser is set below this
  // point.
  if (Group.size() == 1)
    return QStringLiteral("  ") + Group.front()->Script();
  TQBJoinDefs *joins = FParser->JoinDefs();
  // Binding has to come first, since everything below compares the joins' table pointers and not
  // their table names.
  joins->BindJoins();
  QList<TQBJoinDef *> pool;
  for (int i = 0; i < joins->Count(); ++i) {
    TQBJoinDef *j = joins->Items(i);
    if (Group.contains(j->oTableLeft()) || Group.contains(j->oTableRight()))
      pool << j;
  }
  // One table in the order of writing, with the joins that make up its ON clause. The starting
  // table has no conditions.
  struct TStep {
    TQBTableDef *Table;
    QList<TQBJoinDef *> Conditions;
  };
  QList<TStep> order;
  // Joins not yet used by a step. It has to match the order at all times: a join is either in here
  // or in the conditions of one step.
  QList<TQBJoinDef *> free = pool;
  // Extends the order by one table at a time, backing up when no table can
  // be attached.
  std::function<bool()> extend = [&]() -> bool {
    // Depth-first search: each call places one table and calls itself for the rest. With joins a-b
    // and b-c and a as the start, c cannot be linked at first, b is placed, then c follows through
    // b.
    if (order.size() == Group.size())
      return true;
    for (TQBTableDef *candidate : Group) {
      bool placed = false;
      for (const TStep &s : order)
        placed = placed || s.Table == candidate;
      if (placed)
        continue;
      QList<TQBJoinDef *> links;
      for (TQBJoinDef *j : free) {
        TQBTableDef *other = nullptr;
        if (j->oTableLeft() == candidate)
          other = j->oTableRight();
        else if (j->oTableRight() == candidate)
          other = j->oTableLeft();
        else
          continue;
        // A join with no second table is a condition on the candidate alone, so it waits for
        // nothing.
        bool otherPlaced = !other;
        for (const TStep &s : order)
          otherPlaced = otherPlaced || s.Table == other;
        if (otherPlaced)
          links << j;
      }
      if (links.isEmpty())
        continue;
      // All links of a table share one ON clause and so one join word. Several links are therefore
      // accepted only when their kinds can be expressed by the same word.
      if (links.size() > 1) {
        if (links.front()->HasConsts())
          return false;
        const TQBJoinKind k = links.front()->Kind();
        bool agree = true;
        for (TQBJoinDef *j : links) {
          // INNER and FULL need the very same kind in every link. For outer joins the side counts:
          // "a LEFT c" and "c RIGHT b" agree when c is the candidate, because in both c is the
          // side that may be missing.
          if (k == qbjInnerJoin || k == qbjFOuterJoin)
            agree = agree && j->Kind() == k;
          else if (j != links.front())
            agree = agree && ((j->Kind() == qbjLOuterJoin && j->oTableRight() == candidate) ||
                              (j->Kind() == qbjROuterJoin && j->oTableLeft() == candidate));
        }
        if (!agree)
          continue;
      }
      // The links leave the free list before the recursion, so a deeper step cannot use the same
      // condition twice.
      for (TQBJoinDef *j : links)
        free.removeOne(j);
      order << TStep{candidate, links};
      if (extend())
        return true;
      // The attempt led nowhere: both the step and its joins are put back before the next
      // candidate is tried.
      order.removeLast();
      free << links;
    }
    return false;
  };
  bool found = false;
  // Each table of the group is tried as the start, in group order, and the first complete order
  // wins. Both lists are set anew for each try, so nothing is left over from a failed one.
  for (TQBTableDef *first : Group) {
    order = {TStep{first, {}}};
    free = pool;
    if (extend()) {
      found = true;
      break;
    }
  }
  if (!found)
    throw EQBJoinError(TranslateResString(QStringLiteral("SQBCannotBuildJoin"),
                                          QStringLiteral("Cannot build right JOIN expression for "
                                                         "this query")));
  QString text = QStringLiteral("  ") + order.front().Table->Script();
  for (int i = 1; i < order.size(); ++i) {
    const TStep &step = order[i];
    TQBJoinDef *first = step.Conditions.front();
    TQBJoinKind kind = first->Kind();
    // The new table is always written to the right of the text so far. If the join has it on its
    // left, LEFT and RIGHT must change places to keep the same rows: "c LEFT JOIN o" with o
    // already written becomes "o RIGHT OUTER JOIN c". INNER and FULL are the same from both sides.
    if (first->oTableLeft() && first->oTableRight() && first->oTableLeft() == step.Table) {
      if (kind == qbjLOuterJoin)
        kind = qbjROuterJoin;
      else if (kind == qbjROuterJoin)
        kind = qbjLOuterJoin;
    }
    const char *word = kind == qbjLOuterJoin   ? "LEFT OUTER JOIN"
                       : kind == qbjROuterJoin ? "RIGHT OUTER JOIN"
                       : kind == qbjFOuterJoin ? "FULL OUTER JOIN"
                                               : "INNER JOIN";
    // Each condition brings its own brackets, so several can be joined by AND without more: ON
    // (a.x = b.x) AND (a.y = b.y).
    QStringList conditions;
    for (TQBJoinDef *j : step.Conditions)
      conditions << j->Script();
    AddJoinText(text, ProcessKeyword(QString::fromLatin1(word)), step.Table->Script(),
                conditions.join(CRLF + QStringLiteral("  ") +
                                ProcessKeyword(QStringLiteral("AND")) + QLatin1Char(' ')));
  }
  return text;
}

QString TQBTableDefs::JoinAwareFromList() {
  // Tables connected by joins form a group, and each group becomes one entry of the FROM list. A
  // table without joins gets a group of its own further down.
  QList<QList<TQBTableDef *>> groups;
  if (FParser && FParser->JoinDefs()) {
    TQBJoinDefs *joins = FParser->JoinDefs();
    for (int i = 0; i < joins->Count(); ++i) {
      TQBJoinDef *j = joins->Items(i);
      TQBTableDef *left = FindByAlias(j->TableLeft());
      TQBTableDef *right = FindByAlias(j->TableRight());
      // A join that names a table no longer in the list is deleted from the model. Delete moves
      // the next join into this index, hence the step back before the loop counts on.
      if (!left || !right) {
        joins->Delete(i--);
        continue;
      }
      // The loop does not stop at the first match, so one join may extend several groups. Joins
      // a-b, c-d and b-c give {a, b, c} and {c, d, b}, which the next loop merges.
      bool placed = false;
      for (QList<TQBTableDef *> &g : groups) {
        if (g.contains(left)) {
          placed = true;
          if (!right->Name().isEmpty() && !g.contains(right))
            g << right;
        } else if (g.contains(right)) {
          placed = true;
          if (!right->Name().isEmpty() && !g.contains(left))
            g << left;
        }
      }
      if (!placed)
        groups << QList<TQBTableDef *>{left, right};
    }
  }
  // Works from the last group down and moves its tables into an earlier group that shares one. In
  // the example above group 0 becomes {a, b, c, d}. The emptied group stays in the list so that
  // indexes hold, and is skipped when the text is written.
  for (int g = int(groups.size()) - 1; g >= 1; --g)
    for (int e = 0; e < g; ++e) {
      bool shares = false;
      for (TQBTableDef *t : groups[g])
        shares = shares || groups[e].contains(t);
      if (!shares)
        continue;
      for (TQBTableDef *t : groups[g])
        if (!groups[e].contains(t))
          groups[e] << t;
      groups[g].clear();
      break;
    }
  for (int i = 0; i < Count(); ++i) {
    TQBTableDef *t = Items(i);
    // A table with an empty name writes no FROM entry, but its fields still reach the select list
    // through Script(). This is how a SELECT without FROM comes about.
    if (t->IsEmptyName())
      continue;
    bool inGroup = false;
    for (const QList<TQBTableDef *> &g : groups)
      inGroup = inGroup || g.contains(t);
    if (!inGroup)
      groups << QList<TQBTableDef *>{t};
  }
  // The groups in the order of their first tables, so that the FROM list
  // keeps its order ("t, u JOIN v" is not "u JOIN v, t": SELECT * would give
  // its columns in another order).
  const auto firstIndex = [](const QList<TQBTableDef *> &g) {
    // Emptied groups keep this start value and so sort behind the real ones.
    int first = INT_MAX;
    for (const TQBTableDef *t : g)
      first = qMin(first, t->Index());
    return first;
  };
  std::stable_sort(groups.begin(), groups.end(),
                   [&firstIndex](const QList<TQBTableDef *> &a, const QList<TQBTableDef *> &b) {
                     return firstIndex(a) < firstIndex(b);
                   });
  QString from;
  bool firstGroup = true;
  for (const QList<TQBTableDef *> &g : groups) {
    if (g.isEmpty())
      continue;
    const QString text = GroupScript(g);
    // The first group is written without a check. Later groups are dropped when their text is just
    // the alias of a sub-query.
    if (firstGroup) {
      from = text;
      firstGroup = false;
    } else if (!(FParser && FParser->IsSubQueryAlias(text.trimmed()))) {
      from += QLatin1Char(',') + CRLF + text;
    }
  }
  return from;
}

QString TQBTableDefs::Script() {
  // Makes two texts, L for the columns and F for the tables, and then arranges them by statement
  // type. The result starts where the leading keyword of GetExpression ends.
  const TQBTypeQuery type = FParser ? FParser->TypeQuery() : tqSelect;
  QStringList items;
  for (TQBFieldDef *f : FieldsInOrder(this)) {
    if (IsProcInput(f))
      continue;
    const QString text = f->Script();
    if (!text.isEmpty())
      items << QStringLiteral("  ") + text;
  }
  QString L = items.join(QLatin1Char(',') + CRLF);
  QString F;
  // In this mode a SELECT names its tables in a plain comma list, and no JOIN text is written for
  // it. The other statement types go through the join-aware list whatever the setting.
  if (FParser && FParser->UseWhereJoins() && type == tqSelect) {
    QStringList tables;
    for (int i = 0; i < Count(); ++i) {
      if (Items(i)->IsEmptyName())
        continue;
      const QString text = Items(i)->Script();
      if (!FParser->IsSubQueryAlias(text))
        tables << QStringLiteral("  ") + text;
    }
    F = tables.join(QLatin1Char(',') + CRLF);
  } else {
    F = JoinAwareFromList();
  }
  if (!L.isEmpty()) {
    // Only INSERT needs brackets round its columns. The first line break goes inside them, so the
    // list starts on a line of its own.
    L = type == tqInsert ? QLatin1Char('(') + CRLF + L + QLatin1Char(')') : CRLF + L;
  } else if (!F.isEmpty()) {
    // An UPDATE that assigns no column sets none: written as every column
    // of the boxes set to NULL, it emptied the rows it reached. Its SET
    // stays empty, and the server refuses the statement.
    if (type == tqSelect || type == tqDelete) {
      // A SELECT with tables but no items reads all columns. For DELETE the list stays empty, as
      // it has no column list.
      L = type == tqSelect ? QStringLiteral("*") : QString();
    }
  }
  const QString FROM = ProcessKeyword(QStringLiteral("FROM"));
  switch (type) {
  case tqSelect:
    if (!F.isEmpty())
      return L + CRLF + FROM + CRLF + F + CRLF;
    if (!L.isEmpty() && FParser && FParser->ValuesItems()->IsQuery())
      return L + CRLF + FROM + CRLF;
    // An empty result tells GetExpression that there is no statement. A select list without tables
    // still counts as one, as in SELECT 1.
    return L.isEmpty() ? QString() : L + CRLF;
  // With table t and columns a and b this gives "t(a, b)" spread over lines, and the VALUES text
  // follows directly after it.
  case tqInsert:
    return F.isEmpty() ? QString() : CRLF + F + L + CRLF;
  case tqUpdate:
    return F.isEmpty() ? QString()
                       : CRLF + F + CRLF + ProcessKeyword(QStringLiteral("SET")) + L + CRLF;
  case tqDelete:
    return F.isEmpty() ? QString() : CRLF + FROM + CRLF + F + CRLF;
  }
  return QString();
}

// ---------------------------------------------------------------------------
// Conditions

QString TQBCriterion::OperandText(TQBFunctionDef *Operand) {
  // A plain column is written from its stored name alone. Its own Script() would look for an
  // owning table through the lists and might add a qualifier.
  if (Operand->Kind() == fkIdentifier && Operand->Arguments()->Count() == 0 && !Operand->IsQuery())
    return ProcessName(Operand->Name());
  return Operand->Script();
}

// Works out the right side R by the shape of the operator, then joins left side, operator word and
// R. FOperator holds the caption; the word written is the name found for it, or the caption itself
// when the operator is not known.
QString TQBCriterion::Script() {
  try {
    TQBSelectParser *p = Parser();
    auto *collection = dynamic_cast<TQBCriterions *>(Collection());
    TQBOperator *op = nullptr;
    QString word;
    QString R;
    if (collection && p) {
      op = p->Operators()->FindByCaption(FOperator);
      if (op) {
        word = op->Name();
        bool skip = false;
        const bool isQuery = FRightSide->IsQuery();
        bool flag = isQuery;
        if (isQuery && SubQueryActive(flag, FRightSide->DataParser(), skip)) {
          R = FRightSide->Script();
        } else if (op->CommaList()) {
          // A list operator takes as many operands as there are: 1, 2 and 3 with a prefix "(" and
          // a postfix ")" give "(1, 2, 3)".
          QStringList items;
          for (int i = 0; i < FRightSide->Count(); ++i)
            items << OperandText(FRightSide->Items(i));
          R = op->Prefix() + items.join(QStringLiteral(", ")) + op->Postfix();
        } else if (op->Count() > 0) {
          // The operator sets the number of operands here. One with two operands and the relating
          // word AND turns 1 and 5 into "1 AND 5". A missing operand becomes a blank and the
          // relating word is left out; operands beyond the operator's count are ignored.
          const int existing = FRightSide->Count();
          for (int i = 0; i < op->Count(); ++i) {
            R += i < existing ? OperandText(FRightSide->Items(i)) : QStringLiteral(" ");
            if (i < existing - 1 && i < op->Count() - 1)
              R += QLatin1Char(' ') + ProcessKeyword(op->Relate()) + QLatin1Char(' ');
          }
          R = op->Prefix() + R + op->Postfix();
        }
      } else {
        word = FOperator;
      }
    } else {
      R = FRightSide->Script();
    }
    // A criterion with sub-items is a group, and the group's text replaces whatever its own
    // operands and operator would give.
    if (FSubItems->Count() > 0)
      return FSubItems->Script();
    const QString left = OperandText(FLeftSide.get());
    QString text;
    // With a right side all three parts are written. Without one, an operator that expects a
    // single operand leaves just the left side, and one that expects none, such as IS NULL, is
    // written after it.
    if (!R.trimmed().isEmpty())
      text = left + QLatin1Char(' ') + ProcessKeyword(word) + QLatin1Char(' ') + R;
    else if (op && op->Count() == 1)
      text = left;
    else
      text = left + QLatin1Char(' ') + ProcessKeyword(word);
    // A predicate such as EXISTS has neither a left side nor an operator, so the text so far is at
    // most the blank between the two. The right side then writes the whole condition, its name
    // included.
    if ((text.isEmpty() || text == QLatin1String(" ")) && p && p->Scanner() &&
        p->Scanner()->IsPredicate(FRightSide->Name()))
      text = FRightSide->Script();
    return text;
  } catch (const Exception &) {
    return QString();
  }
}

bool TQBCriterion::LacksOperand() {
  TQBSelectParser *p = Parser();
  // A group has no operands of its own; HasUnfinished looks into its sub-items instead.
  if (!p || FSubItems->Count() > 0)
    return false;
  TQBOperator *op = p->Operators()->FindByCaption(FOperator);
  if (!op || op->Count() == 0)
    return false;
  // A sub-query still without a table writes nothing.
  if (FRightSide->IsQuery())
    return FRightSide->Script().trimmed().isEmpty();
  // An index past the end of the list counts as blank, so a missing operand and an empty one are
  // treated alike.
  auto blank = [this](int i) {
    return i >= FRightSide->Count() || OperandText(FRightSide->Items(i)).trimmed().isEmpty();
  };
  // A list is unfinished only if all its operands are blank, while an operator with a fixed count
  // needs each of them. One value and one blank are enough for IN but not for BETWEEN.
  if (op->CommaList()) {
    for (int i = 0; i < FRightSide->Count(); ++i)
      if (!blank(i))
        return false;
    return true;
  }
  for (int i = 0; i < op->Count(); ++i)
    if (blank(i))
      return true;
  return false;
}

// Whether a list of criteria belongs to the WHERE or HAVING conditions of
// a query, at any depth, and not to the branches of a CASE item.
static bool IsQueryCondition(const TQBCriterions *Items) {
  while (Items) {
    if (dynamic_cast<const TQBWhereItems *>(Items) || dynamic_cast<const TQBHavingItems *>(Items))
      return true;
    // Goes up from a list to the criterion that owns it and on to the list which holds that
    // criterion. The climb ends in false when the owner is no criterion.
    auto *owner = dynamic_cast<TQBCriterion *>(Items->Parent());
    Items = owner ? dynamic_cast<TQBCriterions *>(owner->Collection()) : nullptr;
  }
  return false;
}

// Uses the same test by which Script() leaves conditions out and goes down into nested groups. For
// a WHERE or HAVING list, true means that some condition entered is not in the written text.
bool TQBCriterions::HasUnfinished() {
  for (int i = 0; i < Count(); ++i) {
    TQBCriterion *item = Items(i);
    if (item->LacksOperand() || (item->SubItems() && item->SubItems()->HasUnfinished()))
      return true;
  }
  return false;
}

QString TQBCriterions::Script() {
  TQBSelectParser *p = Parser();
  // A condition whose operator still waits for its value is left out: its
  // left side alone would be a test of its own, true for every row where
  // it is not zero, and an UPDATE or DELETE would reach those rows.
  const bool conditions = IsQueryCondition(this);
  const bool always = !p || p->ScriptFormat()->AlwaysBracketConditions();
  // The negated filters are written as NOT in front of a positive group: cfNone is NOT (a OR b),
  // so it joins by OR like cfAny, while cfNotAll is NOT (a AND b) and joins by AND.
  const QString joining = (FFilter == cfAny || FFilter == cfNone)
                              ? ProcessKeyword(QStringLiteral(" OR "))
                              : ProcessKeyword(QStringLiteral(" AND "));
  QStringList texts;
  // The one item written is a group not in brackets of its own.
  bool bareGroup = false;
  for (int i = 0; i < Count(); ++i) {
    TQBCriterion *item = Items(i);
    if (conditions && item->LacksOperand())
      continue;
    QString text = item->Script();
    // A group whose rows were all deleted writes nothing, not a blank.
    if (text.trimmed().isEmpty())
      continue;
    // AND binds tighter than OR, so an OR group of two or more needs brackets even when the format
    // asks for few: a AND (b OR c). Without them the condition would be read as (a AND b) OR c.
    const bool bracket =
        always || (item->SubItems()->Count() >= 2 && item->SubItems()->Filter() == cfAny);
    // Holds the state of the last item written, which is enough because it is read only when
    // exactly one item was written.
    bareGroup = !bracket && item->SubItems()->Count() > 0;
    texts << (bracket ? QLatin1Char('(') + text + QLatin1Char(')') : text);
  }
  QString text = texts.join(joining + CRLF + QStringLiteral("  "));
  if (!text.isEmpty() && (FFilter == cfNone || FFilter == cfNotAll || FFilter == cfNot)) {
    // NOT before a group of conditions takes the whole group: bare, "NOT a
    // AND b" negated a alone, and "NOT NOT a" was no text to read back.
    const QString NOT = ProcessKeyword(QStringLiteral("NOT"));
    text = texts.size() == 1 && !bareGroup ? NOT + QLatin1Char(' ') + text
                                           : NOT + QStringLiteral(" (") + text + QLatin1Char(')');
  }
  // Only the outermost list ends its line. A nested one is put in brackets or joined further by
  // its caller, where a line break at its end would be in the way.
  if (!text.isEmpty() && !dynamic_cast<TQBCriterion *>(FParent))
    text += CRLF;
  return text;
}

QString TQBWhereItems::Script() {
  const QString text = TQBCriterions::Script();
  // The keyword depends on the conditions that were written, not on the number of items, since all
  // of them may have been left out.
  if (text.isEmpty())
    return QString();
  return (FParser ? ProcessKeyword(QStringLiteral("WHERE")) : QStringLiteral("WHERE")) + CRLF +
         QStringLiteral("  ") + text;
}

QString TQBHavingItems::Script() {
  // HAVING needs groups: either the GROUP BY list has entries, or the select list is made of
  // aggregates and the whole result is one group. The GROUP BY text has to be made first, because
  // making it may fill that list.
  if (!FParser || (FParser->GroupByItems()->Count() == 0 && !FParser->GroupsAllRows()))
    return QString();
  const QString text = TQBCriterions::Script();
  if (text.isEmpty())
    return QString();
  return ProcessKeyword(QStringLiteral("HAVING")) + CRLF + QStringLiteral("  ") + text;
}

// ---------------------------------------------------------------------------
// GROUP BY, ORDER BY, VALUES

bool TQBSelectParser::GroupsAllRows() const {
  // True when the select list has at least one aggregate and no plain column beside it. COUNT(*)
  // alone gives true; name together with COUNT(*) gives false, as those rows would be grouped by
  // name.
  bool aggregate = false;
  for (TQBFieldDef *f : FieldsInOrder(FTableDefs.get())) {
    if ((f->Kind() == fkFunction && FAggregates.contains(f->Name(), Qt::CaseInsensitive)) ||
        (f->Kind() == fkExpression && ContainsFunctionCall(f->Name().toUpper(), FAggregates))) {
      aggregate = true;
      continue;
    }
    // Parameters, literals, sub-queries and the star do not decide the question and are passed
    // over.
    if (!f->IsQuery() && (f->Kind() == fkFunction || f->Kind() == fkExpression ||
                          (f->Kind() == fkIdentifier && f->Name() != QLatin1String("*"))))
      return false;
  }
  return aggregate;
}

int TQBGroupByItems::Add(const QString &S) {
  // FMade marks a list that Script() filled by itself. An entry added through this method clears
  // the mark.
  FMade = false;
  return TQBStringList::Add(S);
}

void TQBGroupByItems::Clear() {
  FMade = false;
  TQBStringList::Clear();
}

QString TQBGroupByItems::Script() {
  // A query of no table (no FROM) has no rows to group, and GROUP BY
  // without FROM is no statement the parser reads back.
  bool anyTable = false;
  for (int i = 0; FParser && i < FParser->TableDefs()->Count() && !anyTable; ++i)
    anyTable = !FParser->TableDefs()->Items(i)->IsEmptyName();
  // A parser exists whenever anyTable is true, so FParser needs no test inside. Once filled, the
  // list is not empty any more, and later calls write it as it stands without reading the select
  // list again.
  if (anyTable && Count() == 0) {
    // An empty list is made from the select list when the query groups:
    // its plain columns beside aggregates or HAVING conditions. A list the
    // parser or the user filled stays as it is.
    const QStringList aggregates = FParser->Aggregates();
    QStringList plain;
    bool anyAggregate = false;
    for (TQBFieldDef *f : FieldsInOrder(FParser->TableDefs())) {
      const bool aggregate =
          (f->Kind() == fkFunction && aggregates.contains(f->Name(), Qt::CaseInsensitive)) ||
          (f->Kind() == fkExpression && ContainsFunctionCall(f->Name().toUpper(), aggregates));
      if (aggregate) {
        anyAggregate = true;
        continue;
      }
      if (f->IsQuery())
        continue;
      // The call names the base class on purpose: GROUP BY takes the column without its alias. For
      // "c.name AS n, COUNT(*)" the list becomes c.name. An expression is entered by its alias
      // instead.
      if (f->Kind() == fkIdentifier && f->Name() != QLatin1String("*"))
        plain << f->TQBFunctionDef::Script();
      else if (f->Kind() == fkFunction)
        plain << FParser->Scanner()->ProcessIdent(f->PureScript());
      else if (f->Kind() == fkExpression)
        plain << FParser->Scanner()->ProcessName(f->Alias());
    }
    const bool having = FParser->HavingItems()->Count() > 0;
    if (!plain.isEmpty() && (anyAggregate || having)) {
      // A column selected twice is grouped once.
      for (const QString &entry : plain)
        if (IndexOf(entry) < 0)
          Add(entry);
      // This has to follow the loop, because each Add turns the mark off.
      FMade = true;
    }
  }
  // Blank entries are removed from the list for good, from the end so that the indexes stay valid.
  // If nothing is left, the clause is omitted.
  for (int i = Count() - 1; i >= 0; --i)
    if (Get(i).trimmed().isEmpty())
      Delete(i);
  if (Count() == 0)
    return QString();
  const QString head = FParser
                           ? FParser->ProcessKeyword(QStringLiteral("GROUP")) + QLatin1Char(' ') +
                                 FParser->ProcessKeyword(QStringLiteral("BY"))
                           : QStringLiteral("GROUP BY");
  return head + CRLF + QStringLiteral("  ") +
         ToStringList().join(QLatin1Char(',') + CRLF + QStringLiteral("  ")) + CRLF;
}

QString TQBOrderByItems::Script() {
  QStringList entries;
  TQBSQLScanner *scanner = FParser ? FParser->Scanner() : nullptr;
  // Compares the entry exactly with the stored alias of each field, so an entry in another case is
  // not taken for the alias.
  const auto isFieldAlias = [this](const QString &entry) {
    TQBTableDefs *tables = FParser ? FParser->TableDefs() : nullptr;
    for (int t = 0; tables && t < tables->Count(); ++t)
      for (int f = 0; f < tables->Items(t)->FieldDefs()->Count(); ++f)
        if (tables->Items(t)->FieldDefs()->Items(f)->StoredAlias() == entry)
          return true;
    return false;
  };
  // A table's name or alias, a dot and one of its selected columns, unquoted
  // as the sorting tab lists them ("order lines.unit price").
  const auto isTableColumn = [this](const QString &entry, QString &qualifier, QString &column) {
    TQBTableDefs *tables = FParser ? FParser->TableDefs() : nullptr;
    for (int t = 0; tables && t < tables->Count(); ++t) {
      TQBTableDef *table = tables->Items(t);
      const QString name = table->Alias().isEmpty() ? table->Name() : table->Alias();
      // The entry must begin with the table's name and a dot and have something after it. For
      // table "order lines" the entry "order lines.unit price" leaves "unit price", which must
      // then be one of the table's column names. Otherwise the search goes on with the next table.
      if (name.isEmpty() || entry.size() <= name.size() + 1 ||
          !entry.startsWith(name + QLatin1Char('.')))
        continue;
      const QString rest = entry.mid(name.size() + 1);
      for (int f = 0; f < table->FieldDefs()->Count(); ++f)
        if (table->FieldDefs()->Items(f)->Kind() == fkIdentifier &&
            table->FieldDefs()->Items(f)->Name() == rest) {
          qualifier = name;
          column = rest;
          return true;
        }
    }
    return false;
  };
  for (int i = 0; i < Count(); ++i) {
    QString entry = Get(i);
    const QChar open = scanner ? scanner->IdentQuote() : QLatin1Char('"');
    const QChar close = scanner ? scanner->GetQuotePair(open) : QLatin1Char('"');
    // An output column's alias is one name, dots or blanks and all; any
    // other name is quoted part by part, and a value or an expression
    // ("1.5", "'x'", ":p", "a = 1") stays as it stands: quoted whole it
    // would name a column.
    QString qualifier, column;
    // The order of the tests matters. An alias "a.b" has to be recognised first, or it would be
    // split into table a and column b. The table columns come next, because names with blanks
    // would fail IsOrderName and be left unquoted.
    if (isFieldAlias(entry)) {
      entry = ProcessAlias(entry);
    } else if (scanner && isTableColumn(entry, qualifier, column)) {
      entry = scanner->ProcessName(qualifier) + QLatin1Char('.') + scanner->QuoteName(column);
    } else if (IsOrderName(entry, open, close) && !(scanner && scanner->IsValueWord(entry))) {
      // (A word of the server's for a value, UTC_DATE, is no name.)
      const QString qualifier = ExtractTablePart(entry, open, close);
      const QString last = ExtractFieldPart(entry, open, close);
      // Both parts are needed to write "table.column"; a name of one part is treated like an
      // alias.
      if (scanner && !qualifier.isEmpty() && !last.isEmpty())
        entry = scanner->ProcessName(qualifier) + QLatin1Char('.') + scanner->QuoteName(last);
      else
        entry = ProcessAlias(entry);
    }
    // Ascending is the default order in SQL, so no word is written for it.
    if (GetOrders(i) == okDesc)
      entry += QStringLiteral(" DESC");
    entries << entry;
  }
  if (entries.isEmpty())
    return QString();
  const QString head = FParser
                           ? FParser->ProcessKeyword(QStringLiteral("ORDER")) + QLatin1Char(' ') +
                                 FParser->ProcessKeyword(QStringLiteral("BY"))
                           : QStringLiteral("ORDER BY");
  return head + CRLF + QStringLiteral("  ") +
         entries.join(QLatin1Char(',') + CRLF + QStringLiteral("  ")) + CRLF;
}

QString TQBValuesItems::Script() {
  bool skip = false;
  // A sub-query here makes an INSERT ... SELECT, so it is written without brackets and keeps its
  // line breaks.
  if (SubQueryActive(FIsQuery, FDataParser, skip))
    return FDataParser->Expression();
  // Right after the sub-query was switched off this call writes nothing; the next one writes the
  // VALUES list.
  if (skip || !FParser)
    return QString();
  const QString NULLWORD = FParser->ProcessKeyword(QStringLiteral("NULL"));
  QStringList values;
  // Takes the fields from the same ordered list as the column list of the INSERT, so that values
  // and columns correspond by position. A number 5, a text x and a field without data give 5, 'x',
  // NULL. A change of order in one place must be made in the other too.
  for (TQBFieldDef *f : FieldsInOrder(FParser->TableDefs())) {
    if (IsProcInput(f) || f->Name().trimmed().isEmpty())
      continue;
    if (f->Data().isEmpty())
      values << NULLWORD;
    else if (IsStringType(f->DataType()))
      values << FParser->Scanner()->QuoteStr(f->Data());
    else
      values << f->Data();
  }
  // When no column is chosen, each entry of the parser's Fields() gets a NULL.
  if (values.isEmpty())
    for (int i = 0; i < FParser->Fields()->Count(); ++i)
      values << NULLWORD;
  // Reached only if there is still no value at all; the statement then reads INSERT INTO t DEFAULT
  // VALUES.
  if (values.isEmpty() && FDefaultValues)
    return FParser->ProcessKeyword(QStringLiteral("DEFAULT")) + QLatin1Char(' ') +
           FParser->ProcessKeyword(QStringLiteral("VALUES")) + CRLF;
  QStringList lines;
  for (const QString &v : values)
    lines << QStringLiteral("  ") + v;
  return FParser->ProcessKeyword(QStringLiteral("VALUES")) + QLatin1Char('(') + CRLF +
         lines.join(QLatin1Char(',') + CRLF) + QLatin1Char(')') + CRLF;
}

// ---------------------------------------------------------------------------
// The statement

QString TQBSelectParser::SelectPrefix() const {
  // DISTINCT is asked first, so it wins if both switches are on. The text ends in a blank, and the
  // select list can follow at once.
  QString text = ProcessKeyword(QStringLiteral("SELECT")) + QLatin1Char(' ');
  if (Distinct())
    text += ProcessKeyword(QStringLiteral("DISTINCT")) + QLatin1Char(' ');
  else if (All())
    text += ProcessKeyword(QStringLiteral("ALL")) + QLatin1Char(' ');
  return text;
}

QString TQBSelectParser::GetExpression() {
  // Making this text is more than reading: it can delete joins without tables and give sub-query
  // items their aliases. It runs before the other clauses, which read the same model.
  const QString T = FTableDefs->Script();
  if (T.isEmpty())
    return QString();
  switch (FTypeQuery) {
  case tqSelect: {
    QString text = SelectPrefix() + T + FWhereItems->Script();
    // GROUP BY and HAVING stand in statements of their own because the order counts: GROUP BY may
    // fill its list, and HAVING checks that list. Within one sum of calls C++ would not fix which
    // runs first.
    text += FGroupByItems->Script();
    text += FHavingItems->Script();
    return text + FOrderByItems->Script();
  }
  case tqInsert:
    // No blank is needed after INTO, since the table text of an INSERT starts with a line break.
    // The same holds for UPDATE and DELETE.
    return ProcessKeyword(QStringLiteral("INSERT")) + QLatin1Char(' ') +
           ProcessKeyword(QStringLiteral("INTO")) + T + FValuesItems->Script();
  case tqUpdate:
    return ProcessKeyword(QStringLiteral("UPDATE")) + T + FWhereItems->Script();
  case tqDelete:
    return ProcessKeyword(QStringLiteral("DELETE")) + T + FWhereItems->Script();
  }
  return QString();
}

QString TQBSelectParser::GetExpressionEx() {
  // Differs from GetExpression only when the table text is empty: a SELECT then still gives
  // "SELECT * FROM" with its GROUP BY, HAVING and ORDER BY, but without the WHERE conditions.
  // Other statement types stay empty.
  if (!FTableDefs->Script().isEmpty())
    return GetExpression();
  if (FTypeQuery != tqSelect)
    return QString();
  QString text = SelectPrefix() + QStringLiteral("* ") + ProcessKeyword(QStringLiteral("FROM")) +
                 CRLF + FGroupByItems->Script();
  text += FHavingItems->Script();
  return text + FOrderByItems->Script();
}
