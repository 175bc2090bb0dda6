/*
 * Keeps a grid's filter conditions, writes them as filter text, tests records against them, and
 * stores and reads them as a byte stream. FConditions holds the conditions in tree order. While
 * each condition's JoinOr flag can say how they combine, FShape stays empty; deeper grouping puts
 * one tree in FShape, whose leaves hold only positions in FConditions. Edits to a grouped filter
 * build a full tree with Tree, change it and hand it to SetTree, which picks the form again. Text
 * and evaluation both walk Shape, so they agree on the grouping. After Load, ResolveLinks ties the
 * conditions to the items of a view by field name.
 */
#include "platform/ui/DataGridFilter.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A stored filter begins with one of these three values, and Load decides by it whether join flags
// and a group tree follow. Changing a value makes filters already stored unreadable.
const quint32 FilterStreamMagic = 0x54474631;   // "TGF1"
const quint32 FilterStreamMagicOr = 0x54474632; // "TGF2": with the joins
const quint32 FilterStreamMagicTree = 0x54474633; // "TGF3": with the groups
// Deeper trees are refused as broken streams (no builder makes them).
const int MaxTreeDepth = 64;

using TNode = TDataGridFilterNode;

TNode Group(bool Or) {
  TNode g;
  g.IsGroup = true;
  g.Or = Or;
  return g;
}

// Clears JoinOr because in a tree the enclosing group says how its items combine. SetTree's
// markRun only sets flags and never clears them, so a stale flag kept here would join conditions
// that should stay apart.
TNode Leaf(const TDataGridFilterCondition &Condition) {
  TNode n;
  n.Condition = Condition;
  n.Condition.JoinOr = false;
  return n;
}

// Without empty groups, groups of one item, or groups in a group of their
// own kind.
TNode Normalized(const TNode &Node) {
  if (!Node.IsGroup)
    return Node;
  TNode g = Group(Node.Or);
  // Children are normalized first, so one pass is enough. In a AND ((b AND c)) with a one-item OR
  // group around b AND c, the OR group is replaced by its item, which is then an AND group and is
  // spliced in, giving a AND b AND c.
  for (const TNode &item : Node.Items) {
    TNode n = Normalized(item);
    if (n.IsGroup && n.Items.empty())
      continue;
    if (n.IsGroup && n.Items.size() == 1) {
      // The item lives inside n, so it is copied out before n is overwritten; assigning it to n
      // directly would destroy the source during the assignment.
      TNode only = n.Items.front();
      n = std::move(only);
    }
    if (n.IsGroup && n.Or == g.Or)
      g.Items.insert(g.Items.end(), n.Items.begin(), n.Items.end());
    else
      g.Items.push_back(std::move(n));
  }
  return g;
}

// Moves the conditions out of the tree in reading order and leaves each leaf with just a position.
// LinkIndex thus has two meanings: in a condition of the list it is the index of the view's item,
// in a leaf of the shape it is the index into the list.
void CollectLeaves(TNode &Node, QList<TDataGridFilterCondition> &Leaves) {
  if (!Node.IsGroup) {
    Leaves << Node.Condition;
    Node.Condition = TDataGridFilterCondition();
    Node.Condition.LinkIndex = int(Leaves.size()) - 1;
    return;
  }
  for (TNode &item : Node.Items)
    CollectLeaves(item, Leaves);
}

// Keeps the leaves that Keep answers true for (Keep may change them).
void KeepLeaves(TNode &Node, const std::function<bool(TDataGridFilterCondition &)> &Keep) {
  std::vector<TNode> kept;
  for (TNode &item : Node.Items) {
    // A group stays even when it has lost all its leaves; the Normalized call in SetTree removes
    // it afterwards, so a tree pruned here has to go through SetTree.
    if (item.IsGroup)
      KeepLeaves(item, Keep);
    else if (!Keep(item.Condition))
      continue;
    kept.push_back(std::move(item));
  }
  Node.Items = std::move(kept);
}

// Writes a node depth first: the group flag, then either the leaf's position or the join kind, the
// item count and the items. ReadShape reads the same fields in the same order, so the two must
// change together.
void WriteShape(QDataStream &Out, const TNode &Node) {
  Out << Node.IsGroup;
  if (!Node.IsGroup) {
    Out << qint32(Node.Condition.LinkIndex);
    return;
  }
  Out << Node.Or << qint32(Node.Items.size());
  for (const TNode &item : Node.Items)
    WriteShape(Out, item);
}

// Rebuilds a tree with the full conditions in its leaves. Used marks the conditions already
// placed, so a position that comes twice is refused here, and Load refuses the tree if one was
// never placed.
bool ReadShape(QDataStream &In, TNode &Node, const QList<TDataGridFilterCondition> &Conditions,
               QList<bool> &Used, int Depth) {
  if (Depth > MaxTreeDepth)
    return false;
  In >> Node.IsGroup;
  if (!Node.IsGroup) {
    qint32 index = -1;
    In >> index;
    if (In.status() != QDataStream::Ok || index < 0 || index >= Conditions.size() || Used[index])
      return false;
    Used[index] = true;
    Node.Condition = Conditions[index];
    return true;
  }
  qint32 count = 0;
  In >> Node.Or >> count;
  // In a normalized tree each item of a group holds at least one condition, so no written group
  // has more items than there are conditions. A larger count means a broken stream and is refused
  // before the loop starts.
  if (In.status() != QDataStream::Ok || count < 0 || count > Conditions.size())
    return false;
  for (qint32 i = 0; i < count; ++i) {
    TNode item;
    if (!ReadShape(In, item, Conditions, Used, Depth + 1))
      return false;
    Node.Items.push_back(std::move(item));
  }
  return true;
}

} // namespace

int TDataGridFilter::CompareValues(const QVariant &a, const QVariant &b) {
  // Values of the program's own variant types compare as their type says.
  if (FindCustomVariantType(a.metaType().id()) || FindCustomVariantType(b.metaType().id())) {
    try {
      const TVarCompareResult r = VarCompare(a, b);
      return r == crLessThan ? -1 : (r == crGreaterThan ? 1 : 0);
    } catch (...) {
      return QString::compare(a.toString(), b.toString());
    }
  }
  const QPartialOrdering order = QVariant::compare(a, b);
  if (order == QPartialOrdering::Less)
    return -1;
  if (order == QPartialOrdering::Greater)
    return 1;
  if (order == QPartialOrdering::Equivalent)
    return 0;
  // Unlike kinds (a number typed as text): compare as numbers when both
  // read as one, else as texts.
  bool okA = false, okB = false;
  // The int 10 against the text "9.5" gives 1 here, since both read as numbers; as texts "10"
  // would sort before "9.5".
  const double da = a.toString().toDouble(&okA), db = b.toString().toDouble(&okB);
  if (okA && okB)
    return da < db ? -1 : (da > db ? 1 : 0);
  return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// A name of letters, digits, _ and $ that does not start with a digit or $ stands as it is;
// another one goes in brackets, so Order Date becomes [Order Date].
QString TDataGridFilter::FieldNameText(const QString &FieldName) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
  return plain.match(FieldName).hasMatch() ? FieldName
                                           : QLatin1Char('[') + FieldName + QLatin1Char(']');
}

QString TDataGridFilter::DefaultValueText(const QVariant &Value) {
  switch (Value.typeId()) {
  case QMetaType::Bool:
    return Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
    return Value.toString();
  case QMetaType::Double:
  case QMetaType::Float:
    // 17 significant digits are enough for a double to read back as the same value, at the price
    // of longer texts: 0.1 is written as 0.10000000000000001.
    return QString::number(Value.toDouble(), 'g', 17);
  case QMetaType::QDate:
    return QLatin1Char('\'') + Value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
  case QMetaType::QTime:
    return QLatin1Char('\'') + Value.toTime().toString(QStringLiteral("hh:mm:ss")) +
           QLatin1Char('\'');
  case QMetaType::QDateTime:
    return QLatin1Char('\'') + Value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
           QLatin1Char('\'');
  default: {
    QString text = Value.toString();
    // A quote inside the text is doubled so that it does not end the literal: O'Brien becomes
    // 'O''Brien'.
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
  }
  }
}

QString TDataGridFilter::ConditionText(const TDataGridFilterCondition &Condition,
                                       const TValueFormatter &Formatter) {
  const QString name = FieldNameText(Condition.FieldName);
  // A null value turns the condition into a null test, and the formatter is not asked. The two
  // negated operators give IS NOT NULL and the other six IS NULL; Matches follows the same rule,
  // so text and evaluation stay alike.
  if (Condition.Value.isNull()) {
    const bool negated = Condition.Operator == foNotEqual || Condition.Operator == foNotLike;
    return QLatin1Char('(') + name +
           (negated ? QLatin1String(" IS NOT NULL)") : QLatin1String(" IS NULL)"));
  }
  // Indexed by the operator's number, so the order here must follow the operator enumeration.
  static const char *const ops[] = {"=", "<>", "<", ">", "<=", ">=", "LIKE", "NOT LIKE"};
  const QString value = Formatter ? Formatter(Condition) : DefaultValueText(Condition.Value);
  return QLatin1Char('(') + name + QLatin1Char(' ') + QLatin1String(ops[Condition.Operator]) +
         QLatin1Char(' ') + value + QLatin1Char(')');
}

void TDataGridFilter::Add(const TDataGridFilterCondition &Condition) {
  // Without groups the condition is appended and its own JoinOr says how it joins the one before.
  // With groups that flag is dropped and the condition has to hold beside the whole tree: adding d
  // to (a AND b) OR c gives ((a AND b) OR c) AND d.
  if (!HasGroups()) {
    FConditions << Condition;
    return;
  }
  TNode root = Tree();
  if (root.Or) {
    TNode both = Group(false);
    both.Items.push_back(std::move(root));
    root = std::move(both);
  }
  root.Items.push_back(Leaf(Condition));
  SetTree(root);
}

QList<TDataGridFilterCondition> TDataGridFilter::FieldConditions(const QString &FieldName) const {
  QList<TDataGridFilterCondition> result;
  for (const TDataGridFilterCondition &c : FConditions)
    if (c.FieldName == FieldName)
      result << c;
  return result;
}

void TDataGridFilter::SetFieldConditions(const QString &FieldName,
                                         const QList<TDataGridFilterCondition> &Conditions) {
  if (HasGroups()) {
    // The column's conditions leave the groups they stood in; the new ones
    // must hold beside what is left.
    KeepConditions([&FieldName](TDataGridFilterCondition &c) { return c.FieldName != FieldName; });
    if (Conditions.isEmpty())
      return;
    TNode column;
    {
      // A temporary filter turns the JoinOr flags of the new conditions into a tree. The flags
      // would otherwise be lost, because a tree's leaves carry none.
      TDataGridFilter own;
      for (const TDataGridFilterCondition &c : Conditions)
        own.Add(c);
      column = own.Tree();
    }
    TNode root = Tree();
    if (root.Or) {
      TNode both = Group(false);
      both.Items.push_back(std::move(root));
      root = std::move(both);
    }
    root.Items.push_back(std::move(column));
    SetTree(root);
    return;
  }
  // The new conditions take the place of the column's first old one, and its further old ones are
  // dropped; a column that had none gets its conditions at the end.
  QList<TDataGridFilterCondition> result;
  bool placed = false;
  for (const TDataGridFilterCondition &c : FConditions) {
    if (c.FieldName != FieldName) {
      result << c;
      continue;
    }
    if (!placed)
      result << Conditions;
    placed = true;
  }
  if (!placed)
    result << Conditions;
  FConditions = result;
}

QString TDataGridFilter::FilterText(const TValueFormatter &Formatter) const {
  return TreeText(
      [&Formatter](const TDataGridFilterCondition &c) { return ConditionText(c, Formatter); });
}

// Gives the stored tree, or builds one from the flags: an AND root in which each run joined by OR
// is a group. For a, b, c with JoinOr and d it gives a AND (b OR c) AND d. The flag of the first
// condition is ignored, as nothing stands before it, and so root.Items is not empty when back() is
// called.
TDataGridFilter::TShape TDataGridFilter::Shape() const {
  if (!FShape.empty())
    return FShape.front();
  TShape root = Group(false);
  for (int i = 0; i < FConditions.size(); ++i) {
    TShape leaf;
    leaf.Condition.LinkIndex = i;
    if (i > 0 && FConditions[i].JoinOr) {
      TShape &last = root.Items.back();
      if (!last.IsGroup) {
        TShape run = Group(true);
        run.Items.push_back(last);
        // last refers to the element inside root.Items, so the lone leaf is replaced in place by a
        // group that starts with it.
        last = std::move(run);
      }
      last.Items.push_back(std::move(leaf));
    } else {
      root.Items.push_back(std::move(leaf));
    }
  }
  return root;
}

// Returns an independent copy with the full conditions in the leaves, whose LinkIndex is the item
// index again. Changes to it take effect only through SetTree.
TDataGridFilterNode TDataGridFilter::Tree() const {
  std::function<TNode(const TShape &)> fill = [&](const TShape &shape) {
    if (!shape.IsGroup)
      return Leaf(FConditions.value(shape.Condition.LinkIndex));
    TNode g = Group(shape.Or);
    for (const TShape &item : shape.Items)
      g.Items.push_back(fill(item));
    return g;
  };
  return fill(Shape());
}

// Takes any tree, a single leaf included, and replaces both FConditions and FShape. Conditions may
// change their positions, so indexes into the list that were taken earlier no longer hold.
void TDataGridFilter::SetTree(const TDataGridFilterNode &Root) {
  TNode root = Root.IsGroup ? Root : [&] {
    TNode g = Group(false);
    g.Items.push_back(Root);
    return g;
  }();
  root = Normalized(root);
  // A root of one group is that group.
  if (root.Items.size() == 1 && root.Items.front().IsGroup) {
    TNode only = root.Items.front();
    root = std::move(only);
  }
  QList<TDataGridFilterCondition> leaves;
  CollectLeaves(root, leaves);
  const auto allLeaves = [](const TNode &g) {
    return std::all_of(g.Items.begin(), g.Items.end(), [](const TNode &n) { return !n.IsGroup; });
  };
  // Flags can express an OR of plain conditions, or an AND whose groups are ORs of plain
  // conditions. (a OR b) AND c is therefore flat, while (a AND b) OR c needs the stored tree.
  bool flat = root.Or ? allLeaves(root) : true;
  if (!root.Or)
    for (const TNode &item : root.Items)
      flat = flat && (!item.IsGroup || (item.Or && allLeaves(item)));
  FConditions = leaves;
  FShape.clear();
  if (!flat) {
    FShape.push_back(std::move(root));
    return;
  }
  // The joins say the shape: a run joined by OR is a group of the root.
  const auto markRun = [this](const TNode &run) {
    // Starts at the second item, as the first one begins the run and must not join what stands
    // before it. In (a OR b) AND (c OR d) only b and d get the flag, so c opens a new run.
    for (size_t k = 1; k < run.Items.size(); ++k)
      FConditions[run.Items[k].Condition.LinkIndex].JoinOr = true;
  };
  if (root.Or)
    markRun(root);
  else
    for (const TNode &item : root.Items)
      if (item.IsGroup)
        markRun(item);
}

QString TDataGridFilter::TreeText(
    const std::function<QString(const TDataGridFilterCondition &)> &LeafText) const {
  std::function<QString(const TShape &, bool)> text = [&](const TShape &node, bool nested) {
    if (!node.IsGroup)
      return LeafText(FConditions.value(node.Condition.LinkIndex));
    QStringList parts;
    for (const TShape &item : node.Items)
      parts << text(item, true);
    const QString joined = parts.join(node.Or ? QLatin1String(" OR ") : QLatin1String(" AND "));
    // Only an inner group of several items needs parentheses; the root and one-item groups do
    // without.
    return nested && node.Items.size() > 1 ? QLatin1Char('(') + joined + QLatin1Char(')') : joined;
  };
  return FConditions.isEmpty() ? QString() : text(Shape(), false);
}

bool TDataGridFilter::Evaluate(const TShape &Node, const std::function<bool(int Index)> &Meets) {
  if (!Node.IsGroup)
    return Meets(Node.Condition.LinkIndex);
  // Stops at the first item that settles the group: a false one in an AND, a true one in an OR. An
  // empty AND group is true and an empty OR group false.
  for (const TShape &item : Node.Items)
    if (Evaluate(item, Meets) == Node.Or)
      return Node.Or;
  return !Node.Or;
}

bool TDataGridFilter::Accepts(const std::function<bool(int Index)> &Meets) const {
  return FConditions.isEmpty() || Evaluate(Shape(), Meets);
}

// Keep sees the full conditions, with the item's index in LinkIndex, and may change them. SetTree
// then tidies the groups and numbers the leaves anew.
void TDataGridFilter::KeepConditions(const std::function<bool(TDataGridFilterCondition &)> &Keep) {
  TNode tree = Tree();
  KeepLeaves(tree, Keep);
  SetTree(tree);
}

bool TDataGridFilter::LikeMatches(const QString &Text, const QString &Pattern) {
  // Iterative match with backtracking to the last %.
  qsizetype t = 0, p = 0, starP = -1, starT = 0;
  auto elementAt = [&](qsizetype &pi, QChar &ch, bool &any, bool &star) {
    star = any = false;
    if (Pattern[pi] == QLatin1Char('%')) {
      star = true;
      ++pi;
      return;
    }
    if (Pattern[pi] == QLatin1Char('_')) {
      any = true;
      ++pi;
      return;
    }
    // A backslash makes the next character literal, so \% matches a percent sign; a backslash at
    // the very end of the pattern stands for itself.
    if (Pattern[pi] == QLatin1Char('\\') && pi + 1 < Pattern.size())
      ++pi;
    ch = Pattern[pi++];
  };
  while (t < Text.size()) {
    if (p < Pattern.size()) {
      qsizetype next = p;
      QChar ch;
      bool any, star;
      elementAt(next, ch, any, star);
      if (star) {
        // Remembers the pattern just after the % and the text position where the % has so far
        // taken nothing. On a later mismatch the % takes one character more and matching resumes
        // from there: for "abcbd" and "%bd" the try at the first b fails on c, and the one at the
        // second b succeeds.
        starP = next;
        starT = t;
        p = next;
        continue;
      }
      if (any || Text[t].toCaseFolded() == ch.toCaseFolded()) {
        ++t;
        p = next;
        continue;
      }
    }
    if (starP < 0)
      return false;
    p = starP;
    t = ++starT;
  }
  // With the text used up, the rest of the pattern may only be % signs, which match nothing as
  // well.
  while (p < Pattern.size() && Pattern[p] == QLatin1Char('%'))
    ++p;
  return p == Pattern.size();
}

bool TDataGridFilter::Matches(
    const TDataGridFilterCondition &Condition, const QVariant &Value,
    const std::function<int(const QVariant &, const QVariant &)> &Compare) {
  const bool valueNull = !Value.isValid() || Value.isNull();
  if (Condition.Value.isNull()) {
    const bool negated = Condition.Operator == foNotEqual || Condition.Operator == foNotLike;
    return negated ? !valueNull : valueNull;
  }
  // As in SQL, a null field meets no comparison with a value, not even foNotEqual or foNotLike.
  if (valueNull)
    return false;
  switch (Condition.Operator) {
  case foLike:
    return LikeMatches(Value.toString(), Condition.Value.toString());
  case foNotLike:
    return !LikeMatches(Value.toString(), Condition.Value.toString());
  default:
    break;
  }
  const int c = Compare ? Compare(Value, Condition.Value) : CompareValues(Value, Condition.Value);
  switch (Condition.Operator) {
  case foEqual:
    return c == 0;
  case foNotEqual:
    return c != 0;
  case foLess:
    return c < 0;
  case foGreater:
    return c > 0;
  case foLessEqual:
    return c <= 0;
  case foGreaterEqual:
    return c >= 0;
  default:
    return false;
  }
}

QByteArray TDataGridFilter::Save(const QStringList &ItemNames) const {
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_4);
  // Criteria without an OR keep the first form, which every version reads.
  const bool groups = HasGroups();
  const bool joins =
      groups || std::any_of(FConditions.begin(), FConditions.end(),
                            [](const TDataGridFilterCondition &c) { return c.JoinOr; });
  out << (groups ? FilterStreamMagicTree : (joins ? FilterStreamMagicOr : FilterStreamMagic))
      << FActive << qint32(FConditions.size());
  for (const TDataGridFilterCondition &c : FConditions) {
    // Given item names, the index is looked up anew by field name and is -1 for a field not among
    // them; without names the condition's own LinkIndex is stored.
    const int index = ItemNames.isEmpty() ? c.LinkIndex : int(ItemNames.indexOf(c.FieldName));
    out << qint32(c.Operator) << c.DisplayText << qint32(index) << c.FieldName << c.Value;
    if (joins)
      out << c.JoinOr;
  }
  // Then the groups, by the conditions' positions.
  if (groups)
    WriteShape(out, FShape.front());
  return data;
}

void TDataGridFilter::ResolveLinks(const QStringList &ItemNames) {
  // A group that lost conditions keeps the others; a run joined by OR that
  // lost its first condition starts at the next.
  KeepConditions([&ItemNames](TDataGridFilterCondition &c) {
    // The field name wins over the stored index: a condition saved with index 2 whose field is now
    // the first item gets index 0. The index counts only when the item it points to has no name,
    // and a condition that fits neither way is dropped.
    const int byName = c.FieldName.isEmpty() ? -1 : int(ItemNames.indexOf(c.FieldName));
    if (byName >= 0) {
      c.LinkIndex = byName;
      return true;
    }
    if (c.LinkIndex >= 0 && c.LinkIndex < ItemNames.size() && ItemNames[c.LinkIndex].isEmpty()) {
      c.FieldName = ItemNames[c.LinkIndex];
      return true;
    }
    return false;
  });
}

void TDataGridFilter::Load(const QByteArray &Data) {
  QDataStream in(Data);
  in.setVersion(QDataStream::Qt_6_4);
  quint32 magic = 0;
  bool active = false;
  qint32 count = 0;
  in >> magic >> active >> count;
  const bool groups = magic == FilterStreamMagicTree;
  const bool joins = magic == FilterStreamMagicOr || groups;
  // QDataStream keeps its first error, so one check after several reads covers them all. The limit
  // on count stops a damaged header from starting a huge loop.
  if (in.status() != QDataStream::Ok || (magic != FilterStreamMagic && !joins) || count < 0 ||
      count > 10000)
    throw Exception(QStringLiteral("The stored filter cannot be read."));
  QList<TDataGridFilterCondition> conditions;
  for (qint32 i = 0; i < count; ++i) {
    TDataGridFilterCondition c;
    qint32 op = 0;
    qint32 index = -1;
    in >> op >> c.DisplayText >> index >> c.FieldName >> c.Value;
    if (joins)
      in >> c.JoinOr;
    c.LinkIndex = index;
    // The operator is checked as a number before the cast, since ConditionText later uses it as an
    // array index.
    if (in.status() != QDataStream::Ok || op < foEqual || op > foNotLike)
      throw Exception(QStringLiteral("The stored filter cannot be read."));
    c.Operator = static_cast<TDataGridFilterOperator>(op);
    conditions << c;
  }
  TNode tree;
  if (groups) {
    QList<bool> used(conditions.size(), false);
    if (!ReadShape(in, tree, conditions, used, 0) || !tree.IsGroup || used.contains(false))
      throw Exception(QStringLiteral("The stored filter cannot be read."));
  }
  // The members change only after the whole stream has been read and checked, so an exception
  // above leaves the filter as it was.
  FActive = active;
  FConditions = conditions;
  FShape.clear();
  if (groups)
    SetTree(tree);
}
