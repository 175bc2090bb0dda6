#include "platform/ui/DataGridFilter.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>

namespace {

const quint32 FilterStreamMagic = 0x54474631;   // "TGF1"
const quint32 FilterStreamMagicOr = 0x54474632; // "TGF2": with the joins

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
  const double da = a.toString().toDouble(&okA), db = b.toString().toDouble(&okB);
  if (okA && okB)
    return da < db ? -1 : (da > db ? 1 : 0);
  return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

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
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
  }
  }
}

QString TDataGridFilter::ConditionText(const TDataGridFilterCondition &Condition,
                                       const TValueFormatter &Formatter) {
  const QString name = FieldNameText(Condition.FieldName);
  if (Condition.Value.isNull()) {
    const bool negated = Condition.Operator == foNotEqual || Condition.Operator == foNotLike;
    return QLatin1Char('(') + name +
           (negated ? QLatin1String(" IS NOT NULL)") : QLatin1String(" IS NULL)"));
  }
  static const char *const ops[] = {"=", "<>", "<", ">", "<=", ">=", "LIKE", "NOT LIKE"};
  const QString value = Formatter ? Formatter(Condition) : DefaultValueText(Condition.Value);
  return QLatin1Char('(') + name + QLatin1Char(' ') + QLatin1String(ops[Condition.Operator]) +
         QLatin1Char(' ') + value + QLatin1Char(')');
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
  QStringList parts;
  QStringList run;
  const auto endRun = [&] {
    if (run.size() == 1)
      parts << run.first();
    else if (!run.isEmpty())
      parts << QLatin1Char('(') + run.join(QLatin1String(" OR ")) + QLatin1Char(')');
    run.clear();
  };
  for (int i = 0; i < FConditions.size(); ++i) {
    if (i > 0 && !FConditions[i].JoinOr)
      endRun();
    run << ConditionText(FConditions[i], Formatter);
  }
  endRun();
  return parts.join(QLatin1String(" AND "));
}

bool TDataGridFilter::Accepts(const std::function<bool(int Index)> &Meets) const {
  bool run = false;
  for (int i = 0; i < FConditions.size(); ++i) {
    if (i > 0 && !FConditions[i].JoinOr) {
      if (!run)
        return false;
      run = false;
    }
    run = run || Meets(i);
  }
  return FConditions.isEmpty() || run;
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
  const bool joins = std::any_of(FConditions.begin(), FConditions.end(),
                                 [](const TDataGridFilterCondition &c) { return c.JoinOr; });
  out << (joins ? FilterStreamMagicOr : FilterStreamMagic) << FActive << qint32(FConditions.size());
  for (const TDataGridFilterCondition &c : FConditions) {
    const int index = ItemNames.isEmpty() ? c.LinkIndex : int(ItemNames.indexOf(c.FieldName));
    out << qint32(c.Operator) << c.DisplayText << qint32(index) << c.FieldName << c.Value;
    if (joins)
      out << c.JoinOr;
  }
  return data;
}

void TDataGridFilter::ResolveLinks(const QStringList &ItemNames) {
  QList<TDataGridFilterCondition> bound;
  // A run joined by OR that lost its first condition starts at the next.
  bool runStarted = false;
  for (TDataGridFilterCondition c : FConditions) {
    if (!c.JoinOr)
      runStarted = false;
    const int byName = c.FieldName.isEmpty() ? -1 : int(ItemNames.indexOf(c.FieldName));
    if (byName >= 0) {
      c.LinkIndex = byName;
    } else if (c.LinkIndex >= 0 && c.LinkIndex < ItemNames.size() &&
               ItemNames[c.LinkIndex].isEmpty()) {
      c.FieldName = ItemNames[c.LinkIndex];
    } else {
      continue;
    }
    c.JoinOr = c.JoinOr && runStarted;
    runStarted = true;
    bound << c;
  }
  FConditions = bound;
}

void TDataGridFilter::Load(const QByteArray &Data) {
  QDataStream in(Data);
  in.setVersion(QDataStream::Qt_6_4);
  quint32 magic = 0;
  bool active = false;
  qint32 count = 0;
  in >> magic >> active >> count;
  const bool joins = magic == FilterStreamMagicOr;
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
    if (in.status() != QDataStream::Ok || op < foEqual || op > foNotLike)
      throw Exception(QStringLiteral("The stored filter cannot be read."));
    c.Operator = static_cast<TDataGridFilterOperator>(op);
    conditions << c;
  }
  FActive = active;
  FConditions = conditions;
}
