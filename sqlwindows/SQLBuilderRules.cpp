/*
 * Turns statement text, names, counts and EXPLAIN rows into the strings, flags and lists the query
 * builder works with. The functions keep no results between calls, so they need no order among
 * themselves. SQLBuilderSection supplies the last part of the key in SQLBuilderContentsKey, and
 * StorePlanSplitter writes the number that ReadPlanSplitter takes apart. FindUnboundedChanges
 * walks the tokens of a text once, while PlanShape groups the plan rows, links them and then emits
 * the nodes.
 */
#include "sqlwindows/SQLBuilderRules.h"

#include "appcore/CoreFunx.h"

#include "querybuilder/core/QBUtils.h"

#include "foundation/localization/MessageStrings.h"
#include "sqllang/uTokenizer.h"

#include <functional>
#include <memory>

#include <QHash>

#include <QRegularExpression>

QString TrimStatementSeparators(const QString &Text, const QString &Separator) {
  auto trimRight = [](QString s) {
    int n = int(s.size());
    while (n > 0 && s[n - 1].isSpace())
      --n;
    s.truncate(n);
    return s;
  };
  QString s = trimRight(Text);
  // Any string ends with an empty separator, so the loop below would never stop.
  if (Separator.isEmpty())
    return s;
  auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
  while (s.endsWith(Separator, Qt::CaseInsensitive)) {
    const int at = int(s.size() - Separator.size());
    // With the separator GO, "SELECT 1 GO" loses its last word, but "SELECT * FROM CARGO" stays
    // whole because an R stands before the match.
    if (wordChar(Separator[0]) && at > 0 && wordChar(s[at - 1]))
      break;
    s = trimRight(s.left(at));
  }
  return s;
}

QString FormatSQLBuilderCaption(const QString &FileName, const QString &DatabaseAlias) {
  return GetMessageStringFmt(QStringLiteral("sQueryBuilderCaption"),
                             QStringLiteral("Query Builder - [%s]"),
                             {FileName.isEmpty() ? DatabaseAlias : FileName});
}

QString SQLBuilderSection(int Number) {
  return Number > 0 ? QStringLiteral("SQLBuilder%1").arg(Number) : QStringLiteral("SQLBuilder");
}

QString SQLBuilderContentsKey(const QString &DBFormsKey, const QString &Alias, int Number) {
  return DBFormsKey + QLatin1Char('\\') + EscapeRegKeyName(Alias) + QStringLiteral("\\DBTools\\") +
         SQLBuilderSection(Number);
}

// Counting starts at 0, the number for which SQLBuilderSection adds no digit; with 0, 1 and 3
// taken the result is 2.
int SmallestFreeNumber(const QList<int> &Taken) {
  int n = 0;
  while (Taken.contains(n))
    ++n;
  return n;
}

QString SQLBuilderResultMessage(bool ResultSet, qint64 Rows, const QString &Time) {
  // One row is said in the singular, as the data frame says it.
  if (!ResultSet && Rows == 1)
    return GetMessageStringFmt(QStringLiteral("sQueryOKRow"),
                               QStringLiteral("Query OK, 1 row affected (%s)"), {Time});
  if (!ResultSet)
    return GetMessageStringFmt(QStringLiteral("sQueryOK"),
                               QStringLiteral("Query OK, %d rows affected (%s)"), {Rows, Time});
  if (Rows == 1)
    return GetMessageStringFmt(QStringLiteral("sRowReturned"),
                               QStringLiteral("1 row returned (%s)"), {Time});
  if (Rows > 0)
    return GetMessageStringFmt(QStringLiteral("sRowsReturned"),
                               QStringLiteral("%d rows returned (%s)"), {Rows, Time});
  return GetMessageStringFmt(QStringLiteral("sEmptySet"), QStringLiteral("Empty set (%s)"), {Time});
}

bool ReturnsRows(const QString &Sql) {
  static const QRegularExpression first(
      QStringLiteral("^\\s*(?:/\\*.*?\\*/\\s*|(?:--|#)[^\\n]*\\n\\s*)*\\(*\\s*(\\w+)"),
      QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = first.match(Sql);
  if (!m.hasMatch())
    return false;
  const QString word = m.captured(1).toUpper();
  return word == QLatin1String("SELECT") || word == QLatin1String("SHOW") ||
         word == QLatin1String("WITH") || word == QLatin1String("DESC") ||
         word == QLatin1String("DESCRIBE") || word == QLatin1String("EXPLAIN") ||
         word == QLatin1String("VALUES") || word == QLatin1String("TABLE");
}

QStringList ViewColumnNames(const QList<QPair<QString, QString>> &Fields) {
  QStringList names;
  for (const auto &[name, alias] : Fields) {
    const QString base = alias.isEmpty() ? name : alias;
    QString unique = base;
    // The number is put on the base and not on the last try, and case is ignored: id, ID, id
    // becomes id, ID1, id2.
    for (int n = 1; names.contains(unique, Qt::CaseInsensitive); ++n)
      unique = base + QString::number(n);
    names << unique;
  }
  return names;
}

QPair<QString, QString> SplitTableName(const QString &Name) {
  const QChar q = QLatin1Char('`');
  // The name is split while still quoted; unquoted first, a dot inside a quoted schema would look
  // like the separator.
  const QString schema = ExtractTablePart(Name, q, q);
  const QString table = ExtractFieldPart(Name, q, q);
  return {Dequote(schema, q, q), Dequote(table, q, q)};
}

TUnboundedChanges FindUnboundedChanges(const QString &Sql, TServerType Dialect) {
  std::unique_ptr<TTokenizer> tokens(TTokenizer::CreateExt(Dialect, toSkipComments));
  tokens->SetText(Sql);
  // Per statement (they end at a ";" outside brackets): 0 none, 1 the
  // statement's word read, 2 its FROM (SET) read; only a WHERE at the
  // statement's own bracket level bounds it again (a sub-query's WHERE
  // bounds the sub-query).
  TUnboundedChanges found;
  int deleting = 0, updating = 0;
  int depth = 0, deleteDepth = 0, updateDepth = 0;
  // State 1 alone does not count, so the UPDATE in "SELECT * FROM t FOR UPDATE" reports nothing.
  // The results are only ever switched on, so a later bounded statement does not hide an earlier
  // find.
  auto endStatement = [&] {
    found.Delete = found.Delete || deleting == 2;
    found.Update = found.Update || updating == 2;
    deleting = updating = 0;
    depth = 0;
  };
  for (; !tokens->Token().IsEnd(); tokens->NextToken()) {
    const TToken &t = tokens->Token();
    if (!t.IsWord()) {
      const QString text = t.Text;
      // Depth stops at 0 on a stray closing bracket; below 0, the next ";" would not end its
      // statement.
      if (text == QLatin1String("("))
        ++depth;
      else if (text == QLatin1String(")"))
        depth = qMax(0, depth - 1);
      else if (text == QLatin1String(";") && depth == 0)
        endStatement();
      continue;
    }
    const QString word = t.UpperText();
    if (word == QLatin1String("DELETE") && deleting == 0) {
      deleting = 1;
      deleteDepth = depth;
    } else if (word == QLatin1String("FROM") && deleting == 1 && depth == deleteDepth) {
      deleting = 2;
    } else if (word == QLatin1String("UPDATE") && updating == 0) {
      updating = 1;
      updateDepth = depth;
    } else if (word == QLatin1String("SET") && updating == 1 && depth == updateDepth) {
      updating = 2;
    } else if (word == QLatin1String("WHERE")) {
      // In "UPDATE t SET a = (SELECT b FROM u WHERE u.id = 1)" the WHERE is at depth 1 and the
      // UPDATE at 0, so updating stays 2 and the statement is reported.
      if (deleting == 2 && depth == deleteDepth)
        deleting = 0;
      if (updating == 2 && depth == updateDepth)
        updating = 0;
    }
  }
  // The last statement may have no ";" behind it, so it is closed here.
  endStatement();
  return found;
}

// With a limit of 600, a stored 32918 (0x8000 + 150) is closed at 150, and a stored 700 is open at
// 200. A negative number also falls back to the third.
TPlanSplitterState ReadPlanSplitter(int Stored, int Limit) {
  TPlanSplitterState state;
  state.Closed = (Stored & PlanSplitterClosedBit) != 0;
  const int position = Stored & ~PlanSplitterClosedBit;
  state.Position = position >= 0 && position < Limit ? position : Limit / 3;
  return state;
}

// Both sizes have to stay below 0x8000, or they would run into the bit that marks a closed
// splitter.
int StorePlanSplitter(bool Closed, int ReopenPosition, int PaneSize) {
  return Closed ? (ReopenPosition | PlanSplitterClosedBit) : PaneSize;
}

namespace {

bool IsNullText(const QString &Text) {
  return Text.isEmpty() || Text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// The query blocks a row reads: "<derived2>", "<union1,2>", "<subquery3>".
QStringList ReadBlocks(const QString &Table) {
  static const QRegularExpression re(QStringLiteral("^<(?:derived|union|subquery)([0-9,]+)>$"));
  const QRegularExpressionMatch m = re.match(Table);
  return m.hasMatch() ? m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
}

} // namespace

// Nodes are added depth first. A row of block 1 reading "<derived2>" and a row of block 2 reading
// t give four nodes: block 1, its row under it, block 2 under that row, and t under block 2.
QList<TPlanShapeNode> PlanShape(const QList<TPlanRow> &Rows) {
  // Rows holds indexes into the plan, in plan order. A block is made for a row and gets it at
  // once, so Rows.first() is valid later.
  struct Block {
    QString Id;
    QList<int> Rows;
    bool Referenced = false;
    bool Emitted = false;
  };
  QList<Block> blocks;
  QHash<QString, int> byId;
  for (int i = 0; i < Rows.size(); ++i) {
    const QString id = Rows[i].Id.trimmed();
    // A row without an id gets a block of its own and is not entered in byId, so no other row can
    // refer to it.
    if (IsNullText(id) || !byId.contains(id)) {
      if (!IsNullText(id))
        byId.insert(id, static_cast<int>(blocks.size()));
      blocks.append(Block{id, {}, false, false});
    }
    blocks[IsNullText(id) ? blocks.size() - 1 : byId.value(id)].Rows << i;
  }
  // Marks the blocks some other block reads, which must not become roots. A block naming itself is
  // not marked, and unknown ids are ignored.
  for (int b = 0; b < blocks.size(); ++b)
    for (int row : blocks[b].Rows)
      for (const QString &id : ReadBlocks(Rows[row].Table))
        if (byId.contains(id) && byId.value(id) != b)
          blocks[byId.value(id)].Referenced = true;

  QList<TPlanShapeNode> nodes;
  // Emitted is set before the rows are read, so blocks that read each other cannot recurse
  // forever. Parents are kept as indexes because nodes grows during the recursion; blocks no
  // longer does, so the reference stays valid.
  std::function<void(int, int)> emit = [&](int b, int parent) {
    Block &block = blocks[b];
    block.Emitted = true;
    const TPlanRow &first = Rows[block.Rows.first()];
    const int select = static_cast<int>(nodes.size());
    nodes.append({parent, block.Rows.first(),
                  IsNullText(first.SelectType) ? QStringLiteral("SELECT") : first.SelectType,
                  PlanImageSelect});
    for (int row : block.Rows) {
      const TPlanRow &r = Rows[row];
      const QStringList reads = ReadBlocks(r.Table);
      QString caption = IsNullText(r.Table) ? r.Extra : r.Table;
      if (!IsNullText(r.Type))
        caption += QLatin1Char('\r') + r.Type;
      const int node = static_cast<int>(nodes.size());
      nodes.append({select, row, caption, reads.isEmpty() ? PlanImageTable : PlanImageDerived});
      // A block read by several rows hangs under the first one reached.
      for (const QString &id : reads)
        if (byId.contains(id) && !blocks[byId.value(id)].Emitted)
          emit(byId.value(id), node);
    }
  };
  int firstRoot = -1;
  for (int b = 0; b < blocks.size(); ++b) {
    if (blocks[b].Referenced || blocks[b].Emitted)
      continue;
    // Also matches longer types such as "DEPENDENT SUBQUERY". A subquery block that comes before
    // there is a root becomes the root itself.
    const bool subquery = Rows[blocks[b].Rows.first()].SelectType.contains(
        QLatin1String("SUBQUERY"), Qt::CaseInsensitive);
    if (firstRoot >= 0 && subquery) {
      emit(b, firstRoot);
      continue;
    }
    // Taken before emit, whose first step appends the block's own node at exactly this index.
    if (firstRoot < 0)
      firstRoot = static_cast<int>(nodes.size());
    emit(b, -1);
  }
  // Blocks read only by each other stand as roots of their own.
  for (int b = 0; b < blocks.size(); ++b)
    if (!blocks[b].Emitted)
      emit(b, -1);
  return nodes;
}

QString SQLBuilderFailureMessage(bool Canceled, const QString &Error, const QString &Info,
                                 bool OriginalCancelMsg) {
  QString message = Error;
  // With OriginalCancelMsg set but no Error text, the fixed message is still used, so a cancel
  // does not end in an empty one.
  if (Canceled && !(OriginalCancelMsg && !Error.isEmpty()))
    message = GetMessageString(QStringLiteral("sCanceledByUser"),
                               QStringLiteral("Query execution was canceled by user request."));
  if (!Info.isEmpty())
    message = Info + QStringLiteral("\n\n") + message;
  return message;
}
