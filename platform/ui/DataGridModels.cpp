/*
 * Computes and formats column totals and stacks two proxy models over a grid's table: one filters
 * and sorts the records, the other lays them out with group header and footer rows between them.
 * Changed criteria, keys or sort columns go through Refresh, which caches the values needed and
 * makes the filter proxy announce a new layout. The group model, placed on top, answers that with
 * Rebuild, which reads the rows in the order given and records which are shown. Group totals are
 * read from the group model's source rows and go through SummaryText, so records inside a
 * collapsed group still count. The exact decimal helpers keep DECIMAL text out of floating point
 * along the way.
 */
#include "platform/ui/DataGridModels.h"

#include "platform/db/DB.h"
#include "platform/db/DataSetTableModel.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <string>

// ---------------------------------------------------------------------------
// Summaries

bool IsSummaryKindAllowed(TDataGridSummaryKind Kind, int FieldType) {
  // Counting needs nothing but the presence of a value, so it is allowed for field types the
  // switch below refuses, such as text.
  if (Kind == skNone || Kind == skCount)
    return true;
  switch (FieldType) {
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp:
    // The least, greatest and average of dates are again dates, while their sum is not;
    // ComputeSummary gives no value for such a sum either.
    return Kind != skSum;
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftBoolean:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftAutoInc:
  case ftLargeint:
  case ftVariant:
  case ftFMTBcd:
    return true;
  default:
    return false;
  }
}

namespace {

// Only the first value present is tested with this in ComputeSummary, so a column's values are
// taken to be of one kind.
bool IsDateKind(const QVariant &v) {
  const int t = v.typeId();
  return t == QMetaType::QDate || t == QMetaType::QTime || t == QMetaType::QDateTime;
}

// Dates and times as numbers for the average: milliseconds since the epoch
// (or since midnight).
double DateNumber(const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::QDate:
    // The day is taken at midnight UTC, and FromDateNumber reads it back in UTC, so the offset of
    // the local time zone cannot shift an average to the neighbouring day.
    return double(v.toDate().startOfDay(Qt::UTC).toMSecsSinceEpoch());
  case QMetaType::QTime:
    return double(v.toTime().msecsSinceStartOfDay());
  default:
    return double(v.toDateTime().toMSecsSinceEpoch());
  }
}

// Turns an averaged number back into the kind of value it came from. The fraction of a day is
// dropped for dates: the average of 1 and 2 January is noon of the 1st, which gives 1 January.
QVariant FromDateNumber(int type, double n) {
  switch (type) {
  case QMetaType::QDate:
    return QDateTime::fromMSecsSinceEpoch(qint64(n), Qt::UTC).date();
  case QMetaType::QTime:
    return QTime::fromMSecsSinceStartOfDay(int(n));
  default:
    return QDateTime::fromMSecsSinceEpoch(qint64(n));
  }
}

// Exact decimals for the summaries of DECIMAL columns, whose cells hold the
// server's text: summed and averaged digit by digit, as the server would,
// where a double keeps only 15 or 16 of their up to 65 digits.
struct TExactDecimal {
  bool Negative = false;
  // Empty for zero. Lengths can be compared as magnitudes only because leading zeros are gone, so
  // each operation that may produce them strips them again.
  std::string Digits; // every digit, the fraction's last; no leading zeros
  int Scale = 0;      // digits of the fraction
};

// Reads an optional sign, digits and at most one point: "-12.50" becomes the digits 1250 with
// Scale 2, and ".5" and "5." are accepted. Exponents, blanks and thousands separators are refused.
// D is overwritten even when the answer is false.
bool ParseExactDecimal(const QString &Text, TExactDecimal &D) {
  D = TExactDecimal();
  qsizetype i = 0;
  if (i < Text.size() && (Text[i] == u'-' || Text[i] == u'+'))
    D.Negative = Text[i++] == u'-';
  bool point = false, digits = false;
  for (; i < Text.size(); ++i) {
    const char16_t c = Text[i].unicode();
    if (c >= u'0' && c <= u'9') {
      D.Digits += char(c);
      digits = true;
      if (point)
        ++D.Scale;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Refuses an empty text, a lone sign and a lone point.
  if (!digits)
    return false;
  // The zeros in front go but the scale stays: "0.05" is the digit 5 with Scale 2, and "0.00" has
  // no digits with Scale 2.
  const size_t nonZero = D.Digits.find_first_not_of('0');
  D.Digits.erase(0, nonZero == std::string::npos ? D.Digits.size() : nonZero);
  // Zero carries no sign. Otherwise "-0.00" would compare as below "0", since CompareExactDecimal
  // decides by the signs first.
  if (D.Digits.empty())
    D.Negative = false;
  return true;
}

// Doubles and booleans are refused, so a single one among the values makes ExactDecimalSum fail
// and its caller go on with other arithmetic.
bool IsExactDecimalValue(const QVariant &V, TExactDecimal &D) {
  const int t = V.typeId();
  if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
      t == QMetaType::ULongLong || t == QMetaType::Short || t == QMetaType::UShort)
    return ParseExactDecimal(V.toString(), D);
  return t == QMetaType::QString && ParseExactDecimal(V.toString(), D);
}

// Raises the scale without changing the value: 1.5 brought to Scale 3 is 1500. A scale that is
// already larger stays, as no digit is cut here. Zero keeps its empty digits and takes on the
// scale alone.
void ScaleExactDecimal(TExactDecimal &D, int Scale) {
  if (Scale > D.Scale && !D.Digits.empty())
    D.Digits.append(size_t(Scale - D.Scale), '0');
  D.Scale = std::max(D.Scale, Scale);
}

// -1, 0, 1 as the magnitude of A (digits of one scale) is below, equal to or
// above that of B.
int CompareMagnitude(const std::string &A, const std::string &B) {
  // Without leading zeros the longer number is the larger one; at equal length the order of the
  // characters is that of the digits.
  if (A.size() != B.size())
    return A.size() < B.size() ? -1 : 1;
  const int c = A.compare(B);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Takes copies because both numbers are brought to one scale first: 1.5 and 1.25 are compared as
// 150 and 125. For two negative numbers the order of the magnitudes is turned round.
int CompareExactDecimal(TExactDecimal A, TExactDecimal B) {
  const int scale = std::max(A.Scale, B.Scale);
  ScaleExactDecimal(A, scale);
  ScaleExactDecimal(B, scale);
  if (A.Negative != B.Negative)
    return A.Negative ? -1 : 1;
  const int c = CompareMagnitude(A.Digits, B.Digits);
  return A.Negative ? -c : c;
}

// Written addition from the last digit, collected in reverse. The loop goes on while a carry is
// left, so 99 and 1 give 100. Two empty magnitudes give an empty one, that is zero.
std::string AddMagnitudes(const std::string &A, const std::string &B) {
  std::string r;
  int carry = 0;
  for (size_t k = 0; k < std::max(A.size(), B.size()) || carry; ++k) {
    int d = carry;
    if (k < A.size())
      d += A[A.size() - 1 - k] - '0';
    if (k < B.size())
      d += B[B.size() - 1 - k] - '0';
    r += char('0' + d % 10);
    carry = d / 10;
  }
  std::reverse(r.begin(), r.end());
  return r;
}

// A - B for A not below B.
std::string SubtractMagnitudes(const std::string &A, const std::string &B) {
  std::string r;
  int borrow = 0;
  for (size_t k = 0; k < A.size(); ++k) {
    // A missing digit of B counts as 0. For 100 - 1 the last place gives -1, written as 9 with a
    // borrow; the next gives 9 with a borrow, and the first gives 0.
    int d = (A[A.size() - 1 - k] - '0') - borrow - (k < B.size() ? B[B.size() - 1 - k] - '0' : 0);
    borrow = d < 0 ? 1 : 0;
    r += char('0' + (d + 10) % 10);
  }
  // The text is still reversed here, so the zeros at its end are the leading ones. Equal
  // magnitudes leave it empty, which is zero.
  while (r.size() > 0 && r.back() == '0')
    r.pop_back();
  std::reverse(r.begin(), r.end());
  return r;
}

// Adds D to Sum at the larger of both scales, so 1.5 and 0.25 give 1.75 and the sum has as many
// fraction digits as its most precise value.
void AddExactDecimal(TExactDecimal &Sum, TExactDecimal D) {
  const int scale = std::max(Sum.Scale, D.Scale);
  ScaleExactDecimal(Sum, scale);
  ScaleExactDecimal(D, scale);
  // An empty D is positive by its sign flag, so without the second test adding 0 to a negative sum
  // would go through the subtraction.
  if (Sum.Negative == D.Negative || D.Digits.empty()) {
    Sum.Digits = AddMagnitudes(Sum.Digits, D.Digits);
  } else if (CompareMagnitude(Sum.Digits, D.Digits) >= 0) {
    Sum.Digits = SubtractMagnitudes(Sum.Digits, D.Digits);
  } else {
    // The larger magnitude decides the sign: 2 and -5 give 5 - 2 with the sign of D, that is -3.
    // It also covers a sum still at zero that meets its first negative value.
    Sum.Digits = SubtractMagnitudes(D.Digits, Sum.Digits);
    Sum.Negative = D.Negative;
  }
  if (Sum.Digits.empty())
    Sum.Negative = false;
}

// The quotient by a count, cut to Scale digits as the server cuts AVG.
TExactDecimal DivideExactDecimal(TExactDecimal D, qint64 Count, int Scale) {
  // The scale is raised before dividing so that the quotient has the digits wanted. Scale must not
  // be below D.Scale, and Count must be above zero; ComputeSummary passes exact.Scale + 4 and a
  // count of values that is not empty.
  ScaleExactDecimal(D, Scale);
  std::string q;
  qint64 rest = 0;
  // Long division from the first digit. 2.00 by 3 at Scale 6 divides 2000000 into 0666666 with a
  // rest of 2; twice the rest reaches 3, so the last digit goes up and the result is 0.666667.
  for (char c : D.Digits) {
    rest = rest * 10 + (c - '0');
    q += char('0' + rest / Count);
    rest %= Count;
  }
  // Rounded half away from zero at the last digit kept.
  if (rest * 2 >= Count)
    q = AddMagnitudes(q, "1");
  // The division writes one quotient digit per digit read, zeros in front included; they go, to
  // keep the rule that Digits has none.
  const size_t nonZero = q.find_first_not_of('0');
  q.erase(0, nonZero == std::string::npos ? q.size() : nonZero);
  D.Digits = q;
  if (q.empty())
    D.Negative = false;
  return D;
}

// Rounded half away from zero, or padded, to Scale fraction digits.
TExactDecimal RoundExactDecimal(TExactDecimal D, int Scale) {
  if (D.Scale <= Scale) {
    ScaleExactDecimal(D, Scale);
    return D;
  }
  const size_t cut = size_t(D.Scale - Scale);
  // With fewer digits than are to be cut the value is below a tenth of the last place kept, so it
  // rounds to zero: 0.004 at Scale 1 has one digit and two to cut.
  if (D.Digits.size() < cut) {
    D.Digits.clear();
  } else {
    // The first digit cut decides. For 0.005 at Scale 2 that is the 5 itself: nothing remains
    // after the cut, and adding 1 to the empty magnitude gives 0.01.
    const bool up = D.Digits[D.Digits.size() - cut] >= '5';
    D.Digits.resize(D.Digits.size() - cut);
    if (up)
      D.Digits = AddMagnitudes(D.Digits, "1");
    const size_t nonZero = D.Digits.find_first_not_of('0');
    D.Digits.erase(0, nonZero == std::string::npos ? D.Digits.size() : nonZero);
  }
  D.Scale = Scale;
  if (D.Digits.empty())
    D.Negative = false;
  return D;
}

QString ExactDecimalText(const TExactDecimal &D) {
  // Digits is filled up in front until one digit stands before the point: 5 with Scale 2 becomes
  // 005 and then "0.05". Zero with Scale 0 becomes "0".
  std::string digits = D.Digits;
  if (digits.size() <= size_t(D.Scale))
    digits.insert(0, size_t(D.Scale) + 1 - digits.size(), '0');
  if (D.Scale > 0)
    digits.insert(digits.size() - size_t(D.Scale), 1, '.');
  return QString::fromLatin1((D.Negative ? "-" : "") + digits);
}

// An exact sum, or false when a value is no exact number.
bool ExactDecimalSum(const QList<QVariant> &Values, TExactDecimal &Sum) {
  Sum = TExactDecimal();
  for (const QVariant &v : Values) {
    TExactDecimal d;
    if (!IsExactDecimalValue(v, d))
      return false;
    AddExactDecimal(Sum, d);
  }
  return true;
}

} // namespace

// Summarizes the values that are not NULL. Without one, a count is 0 and the other kinds give an
// invalid QVariant, as SQL gives NULL. A sum or average made exactly comes back as text, the
// others as numbers or in the values' own kind. Number, where given, reads a value as a number for
// columns whose values have a meaning of their own.
QVariant ComputeSummary(TDataGridSummaryKind Kind, const QList<QVariant> &Values,
                        const std::function<bool(const QVariant &, double &)> &Number) {
  QList<QVariant> present;
  for (const QVariant &v : Values)
    if (v.isValid() && !v.isNull())
      present << v;
  switch (Kind) {
  case skNone:
    return QVariant();
  case skCount:
    return qlonglong(present.size());
  case skMin:
  case skMax: {
    if (present.isEmpty())
      return QVariant();
    // Starts with the first value and replaces it only by a strictly better one, so of equal
    // values such as "1.0" and "1.00" the earlier is returned as it was written.
    QVariant best = present.first();
    for (const QVariant &v : present) {
      double a = 0, b = 0;
      TExactDecimal x, y;
      // Three ways to compare, in this order: the numbers the hook gives for both values, exact
      // decimals when both can be read as such, and the general order of the filter. The exact way
      // tells long decimals apart that differ beyond the digits of a double.
      const int c = Number && Number(v, a) && Number(best, b) ? (a < b   ? -1
                                                                 : a > b ? 1
                                                                         : 0)
                    : v.typeId() == QMetaType::QString && IsExactDecimalValue(v, x) &&
                            IsExactDecimalValue(best, y)
                        ? CompareExactDecimal(x, y)
                        : TDataGridFilter::CompareValues(v, best);
      if ((Kind == skMin && c < 0) || (Kind == skMax && c > 0))
        best = v;
    }
    return best;
  }
  case skSum:
  case skAverage: {
    if (present.isEmpty())
      return QVariant();
    // The first value decides whether the hook's numbers are used. Such values have an average but
    // no sum.
    if (double n = 0; Number && Number(present.first(), n)) {
      if (Kind == skSum)
        return QVariant();
      double total = 0;
      for (const QVariant &v : present)
        if (Number(v, n))
          total += n;
      return total / double(present.size());
    }
    if (IsDateKind(present.first())) {
      if (Kind == skSum)
        return QVariant();
      double total = 0;
      for (const QVariant &v : present)
        total += DateNumber(v);
      return FromDateNumber(present.first().typeId(), total / present.size());
    }
    bool integral = true, overflow = false, text = false;
    qlonglong isum = 0;
    double dsum = 0;
    for (const QVariant &v : present) {
      const int t = v.typeId();
      const bool isInt = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
                         t == QMetaType::Short || t == QMetaType::Bool;
      // The addition stands before the || so that it is made for each integer even after an
      // overflow. Once overflow is set, isum holds a wrapped value.
      if (isInt)
        overflow = __builtin_add_overflow(isum, v.toLongLong(), &isum) || overflow;
      else
        integral = false;
      text = text || t == QMetaType::QString;
      dsum += v.toDouble();
    }
    // Decimals kept as text, and integers beyond 64 bits, are summed
    // exactly; the average keeps four more fraction digits, as the
    // server's AVG does, also that of integers whose sum a double does not
    // hold to the last digit.
    constexpr qlonglong exactInDouble = qlonglong(1) << 53;
    // Up to 2^53 a double holds every integer, so dsum gives the average well enough. A sum of
    // 2^53 + 1 is already not held, and its average is made from the exact digits.
    const bool wideIntegers =
        integral && (overflow || isum > exactInDouble || isum < -exactInDouble);
    TExactDecimal exact;
    // A sum of integers that fits into 64 bits does not need the decimals, as isum is exact; only
    // its average does. When a text is no number, ExactDecimalSum fails and the double sum is
    // used.
    if ((text || (wideIntegers && (overflow || Kind == skAverage))) &&
        ExactDecimalSum(present, exact)) {
      if (Kind == skSum)
        return ExactDecimalText(exact);
      // "1.10" and "2.25" sum to 3.35 with Scale 2; at Scale 6 the average is "1.675000".
      return ExactDecimalText(DivideExactDecimal(exact, present.size(), exact.Scale + 4));
    }
    if (Kind == skAverage)
      return dsum / present.size();
    return integral ? QVariant(isum) : QVariant(dsum);
  }
  }
  return QVariant();
}

// Writes a value by the first number picture found in Format, such as "#,##0.00", and leaves the
// text around it. From the picture only the count of fraction digits and the presence of a comma
// are used; # and 0 mean the same. NULL gives an empty text, without the words of Format.
QString FormatSummaryValue(const QString &Format, const QVariant &Value) {
  if (!Value.isValid() || Value.isNull())
    return QString();
  static const QRegularExpression picture(QStringLiteral("[#0][#0,]*(\\.[#0]+)?"));
  // Dates look for no picture, so a 0 or # in their format stays as it is and the whole format is
  // put before the date.
  const QRegularExpressionMatch m =
      Format.isEmpty() || IsDateKind(Value) ? QRegularExpressionMatch() : picture.match(Format);
  QString text;
  if (m.hasMatch()) {
    const QString pic = m.captured(0);
    const int dot = pic.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(pic.size() - dot - 1);
    // Text decimals are rounded by their digits: "1.005" with two places gives 1.01, where the
    // nearest double lies just below it and would give 1.00.
    if (TExactDecimal exact;
        Value.typeId() == QMetaType::QString && ParseExactDecimal(Value.toString(), exact))
      text = ExactDecimalText(RoundExactDecimal(exact, decimals));
    else
      text = QString::number(Value.toDouble(), 'f', decimals);
    if (pic.contains(QLatin1Char(','))) {
      QString whole = text.section(QLatin1Char('.'), 0, 0);
      const QString frac =
          text.contains(QLatin1Char('.')) ? text.section(QLatin1Char('.'), 1) : QString();
      // The sign is taken off before the commas are set, else "-123" would count as four
      // characters and become "-,123".
      const bool negative = whole.startsWith(QLatin1Char('-'));
      if (negative)
        whole.remove(0, 1);
      // Goes from the right so that the positions still to come stay valid: 1234567 gets a comma
      // at 4 and then at 1, giving 1,234,567.
      for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
      text = (negative ? QStringLiteral("-") : QString()) + whole +
             (frac.isEmpty() ? QString() : QLatin1Char('.') + frac);
    }
    // Only the picture is replaced: "Sum: 0.0 kg" with 2.5 gives "Sum: 2.5 kg".
    return QString(Format).replace(m.capturedStart(0), m.capturedLength(0), text);
  }
  switch (Value.typeId()) {
  case QMetaType::Double:
    // 15 significant digits hide the binary remainder of a sum: 0.1 + 0.2 is shown as 0.3.
    text = QString::number(Value.toDouble(), 'g', 15);
    break;
  case QMetaType::QDate:
    text = Value.toDate().toString(Qt::ISODate);
    break;
  case QMetaType::QDateTime:
    text = Value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    break;
  case QMetaType::QTime:
    text = Value.toTime().toString(QStringLiteral("hh:mm:ss"));
    break;
  default:
    text = Value.toString();
  }
  // A format without a picture is a label put before the value.
  return Format.isEmpty() ? text : Format + text;
}

// Joins calculation and formatting for one column. Hooks may be null, and so may each of its
// functions. A text the hook supplies gets the whole Format as its label, with no search for a
// picture in it; when the hook declines, FormatSummaryValue writes the result.
QString SummaryText(const TDataGridSummaryHooks *Hooks, int Column, const TDataGridSummary &Summary,
                    const QList<QVariant> &Values) {
  std::function<bool(const QVariant &, double &)> number;
  if (Hooks && Hooks->Number)
    number = [Hooks, Column](const QVariant &v, double &n) { return Hooks->Number(Column, v, n); };
  const QVariant result = ComputeSummary(Summary.Kind, Values, number);
  QString text;
  if (result.isValid() && !result.isNull() && Hooks && Hooks->Text &&
      Hooks->Text(Column, Summary.Kind, result, text))
    return Summary.Format.isEmpty() ? text : Summary.Format + text;
  return FormatSummaryValue(Summary.Format, result);
}

// ---------------------------------------------------------------------------
// Filter and sort proxy

TDataGridProxyModel::TDataGridProxyModel(QObject *Parent) : QSortFilterProxyModel(Parent) {
  // Rows are not filtered or sorted anew when their values change, so a record does not jump or
  // vanish while it is edited; that waits for the next Refresh.
  setDynamicSortFilter(false);
}

TDataSetTableModel *TDataGridProxyModel::TableModel() const {
  return qobject_cast<TDataSetTableModel *>(sourceModel());
}

// The name is compared without regard to case, and the first match counts. Without a table model
// or such a column the answer is -1, which FillCache skips and filterAcceptsRow takes as a
// condition that holds.
int TDataGridProxyModel::ColumnOfField(const QString &FieldName) const {
  TDataSetTableModel *m = TableModel();
  if (!m)
    return -1;
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->ColumnField(c) &&
        m->ColumnField(c)->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
      return c;
  return -1;
}

// Reads whole columns once by source row, so that a sort with its many comparisons does not ask
// the model for the same value again and again. Negative columns and repeated ones are skipped.
void TDataGridProxyModel::FillCache(const QList<int> &Columns) {
  FCache.clear();
  QAbstractItemModel *m = sourceModel();
  if (!m)
    return;
  const int rows = m->rowCount();
  for (int c : Columns) {
    if (c < 0 || FCache.contains(c))
      continue;
    std::vector<QVariant> &values = FCache[c];
    values.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
      values[size_t(r)] = m->index(r, c).data(Qt::EditRole);
  }
}

// The row is one of the source model, not of this proxy.
QVariant TDataGridProxyModel::Cached(int Column, int Row) const {
  auto it = FCache.constFind(Column);
  if (it != FCache.constEnd() && Row >= 0 && size_t(Row) < it->size())
    return (*it)[size_t(Row)];
  // Outside a refresh (the source was reset, say), the value itself.
  QAbstractItemModel *m = sourceModel();
  if (!m || Column < 0 || Row < 0 || Row >= m->rowCount())
    return QVariant();
  return m->index(Row, Column).data(Qt::EditRole);
}

void TDataGridProxyModel::SetFilter(const TDataGridFilter &Filter, bool InMemory) {
  FFilter = Filter;
  FFilterInMemory = InMemory;
  Refresh();
}

void TDataGridProxyModel::SetKeyFilter(const QList<int> &Columns, const QList<QVariant> &Values) {
  // The same key set again costs no refresh.
  if (FKeyColumns == Columns && FKeyValues == Values)
    return;
  FKeyColumns = Columns;
  FKeyValues = Values;
  Refresh();
}

void TDataGridProxyModel::SetSortColumns(const QList<TDataGridSortColumn> &Columns, bool InMemory) {
  FSortColumns = Columns;
  FSortInMemory = InMemory;
  Refresh();
}

void TDataGridProxyModel::Refresh() {
  QList<int> columns;
  FFilterColumns.clear();
  if (FFilterInMemory && FFilter.Filtering())
    for (const TDataGridFilterCondition &c : FFilter.Conditions()) {
      // One entry per condition, -1 included, since filterAcceptsRow looks the column up by the
      // condition's index.
      FFilterColumns << ColumnOfField(c.FieldName);
      columns << FFilterColumns.last();
    }
  columns << FKeyColumns;
  if (FSortInMemory)
    for (const TDataGridSortColumn &s : FSortColumns)
      columns << s.Column;
  // The cache and FFilterColumns must be ready before sort and invalidate, as both can lead to
  // calls of filterAcceptsRow and lessThan.
  FillCache(columns);
  // One layout change for filter and order together: removing the rows
  // that fail one range at a time would tell every listener of each range.
  const int column = FSortInMemory && !FSortColumns.isEmpty() ? 0 : -1;
  // Column 0 merely switches sorting on: lessThan takes its columns and directions from
  // FSortColumns, which is why the order passed is ascending even for descending columns. -1 goes
  // back to the order of the source.
  if (sortColumn() != column)
    sort(column, Qt::AscendingOrder);
  invalidate();
  // The mapping is made now, while the values are at hand.
  rowCount();
  // Values kept longer would go stale with the next edit; from here on Cached reads the model
  // itself.
  FCache.clear();
}

bool TDataGridProxyModel::filterAcceptsRow(int SourceRow, const QModelIndex &) const {
  // The record being inserted stays in sight while it is typed.
  if (TDataSetTableModel *m = TableModel(); m && m->IsInsertRow(SourceRow))
    return true;
  // All key columns must match. This test comes before the filter and applies even when the filter
  // is off.
  for (int i = 0; i < FKeyColumns.size(); ++i) {
    // A NULL key links to nothing, as in a join.
    const QVariant &v = Cached(FKeyColumns[i], SourceRow);
    // A key column without a value gets a null one here, so such a link accepts no record.
    const QVariant &key = FKeyValues.value(i);
    if (v.isNull() || key.isNull())
      return false;
    if (TDataGridFilter::CompareValues(v, key) != 0)
      return false;
  }
  // When the criteria are not applied in memory, the rows are taken as they were loaded.
  if (!FFilterInMemory || !FFilter.Filtering())
    return true;
  const QList<TDataGridFilterCondition> &conditions = FFilter.Conditions();
  return FFilter.Accepts([&](int i) {
    // A condition on a column the view does not have holds.
    const int column = FFilterColumns.value(i, -1);
    if (column < 0)
      return true;
    const TDataGridFilterCondition &condition = conditions[i];
    const QVariant &value = Cached(column, SourceRow);
    if (FTextHook && *FTextHook && !value.isNull() &&
        (condition.Operator == foLike || condition.Operator == foNotLike)) {
      // LIKE is tested against the text shown, after the hook has changed it, so a pattern finds
      // what the user reads in the cell and not the stored value. NULLs and the other operators go
      // by the value.
      QString text = sourceModel()->index(SourceRow, column).data(Qt::DisplayRole).toString();
      (*FTextHook)(column, text);
      return TDataGridFilter::Matches(condition, text);
    }
    return TDataGridFilter::Matches(condition, value,
                                    [this, column](const QVariant &a, const QVariant &b) {
                                      return CompareInColumn(column, a, b);
                                    });
  });
}

int TDataGridProxyModel::CompareInColumn(int Column, const QVariant &A, const QVariant &B) const {
  // The column's field, or its dataset, orders its values as the server
  // does where their kinds alone do not say it.
  int result = 0;
  // The field is asked first and its dataset second; each says by its return value whether it has
  // put an order into result. If neither does, the general order applies.
  if (TDataSetTableModel *m = TableModel())
    if (const TField *f = m->ColumnField(Column);
        f && (f->CompareValues(A, B, result) ||
              (f->DataSet() && f->DataSet()->CompareFieldValues(f, A, B, result))))
      return result;
  return TDataGridFilter::CompareValues(A, B);
}

// A dataset may sort by another order than the one by which its values are equal or less in a
// filter, so it is asked for that first.
int TDataGridProxyModel::CompareForOrder(int Column, const QVariant &A, const QVariant &B) const {
  int result = 0;
  if (TDataSetTableModel *m = TableModel())
    if (const TField *f = m->ColumnField(Column);
        f && f->DataSet() && f->DataSet()->CompareForOrder(f, A, B, result))
      return result;
  return CompareInColumn(Column, A, B);
}

bool TDataGridProxyModel::lessThan(const QModelIndex &Left, const QModelIndex &Right) const {
  // The record being inserted keeps its place: just before the record it
  // was inserted at (sorted as that one), or after every record.
  int left = Left.row(), right = Right.row();
  if (TDataSetTableModel *m = TableModel(); m && m->InsertRow() >= 0) {
    const bool l = m->IsInsertRow(left), r = m->IsInsertRow(right);
    if (l || r) {
      // With the new row after all others, the left row comes first exactly when the right one is
      // the new row.
      if (m->InsertRowAppended() || m->InsertRow() + 1 >= m->rowCount())
        return r;
      // The new row borrows the values of the record after it. Inserted at row 4, it is compared
      // as row 5 with each other record, and against row 5 itself it comes first.
      if (l)
        left = m->InsertRow() + 1;
      if (r)
        right = m->InsertRow() + 1;
      if (left == right)
        return l;
    }
  }
  for (const TDataGridSortColumn &s : FSortColumns) {
    const QVariant a = Cached(s.Column, left);
    const QVariant b = Cached(s.Column, right);
    // NULL sorts first, as on the server.
    const bool na = a.isNull(), nb = b.isNull();
    int c = 0;
    if (na || nb)
      c = na == nb ? 0 : (na ? -1 : 1);
    else
      c = CompareForOrder(s.Column, a, b);
    // Direction is applied to each column on its own. In a descending column the NULLs therefore
    // come last.
    if (c != 0)
      return s.Descending ? c > 0 : c < 0;
  }
  // Records equal in every sort column keep their source order.
  return left < right;
}

// ---------------------------------------------------------------------------
// Grouping

TDataGridGroupModel::TDataGridGroupModel(QObject *Parent) : QAbstractProxyModel(Parent) {}

void TDataGridGroupModel::setSourceModel(QAbstractItemModel *Source) {
  // Without this, a model set earlier would go on triggering rebuilds.
  if (sourceModel())
    disconnect(sourceModel(), nullptr, this, nullptr);
  QAbstractProxyModel::setSourceModel(Source);
  if (!Source)
    return;
  connect(Source, &QAbstractItemModel::modelReset, this, &TDataGridGroupModel::Rebuild);
  connect(Source, &QAbstractItemModel::layoutChanged, this, &TDataGridGroupModel::Rebuild);
  connect(Source, &QAbstractItemModel::rowsInserted, this,
          &TDataGridGroupModel::SourceRowsInserted);
  connect(Source, &QAbstractItemModel::rowsRemoved, this, &TDataGridGroupModel::Rebuild);
  connect(Source, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex &from, const QModelIndex &to) {
            // A changed value can move a record to another group or alter a total, so the grouped
            // layout is made anew; ungrouped, the change is passed on for its cells.
            if (IsGrouped()) {
              Rebuild();
              return;
            }
            Q_EMIT dataChanged(mapFromSource(from), mapFromSource(to));
          });
  connect(Source, &QAbstractItemModel::headerDataChanged, this,
          &QAbstractItemModel::headerDataChanged);
  Rebuild();
}

void TDataGridGroupModel::SetGroupColumns(const QList<int> &Columns) {
  if (FGroupColumns == Columns)
    return;
  FGroupColumns = Columns;
  // The ids of collapsed groups are made from the keys of the old levels and mean nothing for the
  // new ones.
  FCollapsed.clear();
  Rebuild();
}

void TDataGridGroupModel::SetGroupSummaries(const QHash<int, TDataGridSummary> &GroupRow,
                                            const QHash<int, TDataGridSummary> &GroupFooter) {
  if (FGroupRowSummaries == GroupRow && FGroupFooterSummaries == GroupFooter)
    return;
  FGroupRowSummaries = GroupRow;
  FGroupFooterSummaries = GroupFooter;
  Rebuild();
}

QString TDataGridGroupModel::GroupKeyId(int Group) const {
  // A group is known by the keys of its level and the levels above it.
  QStringList parts;
  int level = FGroups[Group].Level;
  // Groups are stored in the order of their first record, parents before children, so walking back
  // meets the nearest group of each outer level, which is the parent.
  for (int g = Group; g >= 0 && level >= 0; --g)
    if (FGroups[g].Level == level) {
      // The letter tells a NULL key from an empty text. A group with key 7 below one with key A
      // gets the parts "AV" and "7V". As the id rests on keys and not on indexes, a collapsed
      // group stays so across Rebuild.
      parts.prepend(FGroups[g].Key.toString() + QLatin1Char(FGroups[g].Key.isNull() ? 'N' : 'V'));
      --level;
    }
  return parts.join(QChar(0x1F));
}

// Works in two passes: the first cuts the source rows into groups and writes headers, records and
// footers into one list; the second copies from it what is not hidden. Only neighbouring rows are
// compared, so the source must be sorted by the group columns for each key to form one group. The
// reset makes indexes and row numbers held by callers invalid.
void TDataGridGroupModel::Rebuild() {
  beginResetModel();
  FGroups.clear();
  FRows.clear();
  FSourceToRow.clear();
  QAbstractItemModel *m = sourceModel();
  const int rows = m ? m->rowCount() : 0;
  // -1 marks a record without a visible row; those in collapsed groups keep it.
  FSourceToRow.fill(-1, rows);
  if (!IsGrouped()) {
    FRows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
      FSourceToRow[r] = r;
      FRows.append({rkData, r});
    }
    endResetModel();
    return;
  }
  // Groups per level: a new group starts where a key of its level or of a
  // level above it changes.
  const int levels = FGroupColumns.size();
  QVector<QVariant> keys(levels);
  QVector<int> open(levels, -1);
  const bool footers = !FGroupFooterSummaries.isEmpty();
  // One level with keys A, A, B and footers gives: -1, 0, 1, -(1<<30), -2, 2, -(1<<30)-1.
  QVector<int> structure; // -1-g: header of group g; -(1<<30)-g: footer of g; r: data row r
  auto closeFrom = [&](int level, int endRow) {
    // Inner levels are closed first, so their footers stand above those of the groups around them.
    for (int l = levels - 1; l >= level; --l)
      if (open[l] >= 0) {
        FGroups[open[l]].SourceRowCount = endRow - FGroups[open[l]].FirstSourceRow;
        if (footers)
          structure.append(-(1 << 30) - open[l]);
        open[l] = -1;
      }
  };
  // Values the sort takes as equal are one group.
  const auto *proxy = qobject_cast<const TDataGridProxyModel *>(m);
  for (int r = 0; r < rows; ++r) {
    // The first row opens every level. For the others, levels stands for no change.
    int changed = r == 0 ? 0 : levels;
    for (int l = 0; r > 0 && l < levels; ++l) {
      const QVariant v = m->index(r, FGroupColumns[l]).data(Qt::EditRole);
      if (v.isNull() != keys[l].isNull() ||
          (!v.isNull() && (proxy ? proxy->CompareValues(FGroupColumns[l], v, keys[l])
                                 : TDataGridFilter::CompareValues(v, keys[l])) != 0)) {
        changed = l;
        break;
      }
    }
    if (changed < levels) {
      closeFrom(changed, r);
      // All levels below the changed one start anew too, even with equal keys: the same city in
      // another country is another group.
      for (int l = changed; l < levels; ++l) {
        keys[l] = m->index(r, FGroupColumns[l]).data(Qt::EditRole);
        FGroups.append({l, r, 0, keys[l]});
        open[l] = FGroups.size() - 1;
        structure.append(-1 - open[l]);
      }
    }
    structure.append(r);
  }
  closeFrom(0, rows);
  // Visible rows: contents of collapsed groups are left out.
  int hiddenBelowLevel = INT_MAX; // level of the collapsed group being skipped
  for (int item : structure) {
    if (item >= 0) {
      if (hiddenBelowLevel == INT_MAX) {
        FSourceToRow[item] = FRows.size();
        FRows.append({rkData, item});
      }
      continue;
    }
    if (item > -(1 << 30)) {
      const int g = -1 - item;
      const int level = FGroups[g].Level;
      // A header at the collapsed group's level or further out lies outside that group and ends
      // the skipping; this is how it ends when there are no footers.
      if (level <= hiddenBelowLevel && hiddenBelowLevel != INT_MAX)
        hiddenBelowLevel = INT_MAX;
      if (hiddenBelowLevel != INT_MAX)
        continue;
      FRows.append({rkGroup, g});
      if (FCollapsed.contains(GroupKeyId(g)))
        hiddenBelowLevel = level;
      continue;
    }
    const int g = -(1 << 30) - item;
    if (hiddenBelowLevel != INT_MAX) {
      // Footers of deeper groups are skipped as well, while the footer of an outer group after
      // this one is shown again.
      if (FGroups[g].Level == hiddenBelowLevel)
        hiddenBelowLevel = INT_MAX; // the collapsed group ends; its footer stays hidden
      continue;
    }
    FRows.append({rkGroupFooter, g});
  }
  endResetModel();
}

void TDataGridGroupModel::SourceRowsInserted(const QModelIndex &Parent, int First, int Last) {
  // Without grouping the rows map one to one, so rows read in blocks are
  // inserted as they come: a reset per block would map every row again and
  // make a large result's fetch quadratic.
  QAbstractItemModel *m = sourceModel();
  const int count = Last - First + 1;
  // The short way needs the one-to-one mapping to be complete up to this insertion; if the counts
  // do not add up, everything is mapped anew.
  if (IsGrouped() || Parent.isValid() || !m || count <= 0 ||
      FRows.size() + count != m->rowCount() || FSourceToRow.size() != FRows.size()) {
    Rebuild();
    return;
  }
  beginInsertRows(QModelIndex(), First, Last);
  // No reserve to the exact size: that copies every row held so far on each
  // block; appending lets the lists grow geometrically.
  const int rows = m->rowCount();
  // New entries go to the end even for rows inserted in the middle: entry r holds r, so the lists
  // depend on their length alone.
  for (int r = FRows.size(); r < rows; ++r) {
    FRows.append({rkData, r});
    FSourceToRow.append(r);
  }
  endInsertRows();
}

TDataGridGroupModel::TRowKind TDataGridGroupModel::RowKind(int Row) const {
  // A row out of range counts as a record, so IsExpanded and SetExpanded are turned away before
  // they index FRows with it.
  return Row >= 0 && Row < FRows.size() ? FRows[Row].Kind : rkData;
}

bool TDataGridGroupModel::IsExpanded(int Row) const {
  return RowKind(Row) == rkGroup && !FCollapsed.contains(GroupKeyId(FRows[Row].Ref));
}

void TDataGridGroupModel::SetExpanded(int Row, bool Expanded) {
  if (RowKind(Row) != rkGroup || IsExpanded(Row) == Expanded)
    return;
  // The id is taken before Rebuild, which renumbers groups and rows; Row need not mean the same
  // afterwards.
  const QString id = GroupKeyId(FRows[Row].Ref);
  if (Expanded)
    FCollapsed.remove(id);
  else
    FCollapsed.insert(id);
  Rebuild();
}

void TDataGridGroupModel::ExpandAll(bool Expanded) {
  FCollapsed.clear();
  // Groups of all levels are marked, so opening an outer one shows its inner groups still closed.
  if (!Expanded)
    for (int g = 0; g < FGroups.size(); ++g)
      FCollapsed.insert(GroupKeyId(g));
  Rebuild();
}

int TDataGridGroupModel::GroupRowCount() const {
  return FGroups.size();
}

// Gives the source row a shown row stands for, with On true for a record itself. A header gives
// its group's first record and a footer the row after its last: for a group of rows 3 to 5 these
// are 3 and 6, and 6 may lie past the end of the source.
int TDataGridGroupModel::PlaceOfRow(int Row, bool &On) const {
  On = false;
  if (Row < 0 || Row >= FRows.size())
    return -1;
  const TRow &row = FRows[Row];
  if (row.Kind == rkData) {
    On = true;
    return row.Ref;
  }
  const TGroup &group = FGroups[row.Ref];
  return row.Kind == rkGroup ? group.FirstSourceRow : group.FirstSourceRow + group.SourceRowCount;
}

// Opens the collapsed groups around a record and returns its visible row, or -1 when the source
// row is out of range.
int TDataGridGroupModel::ShowSourceRow(int SourceRow) {
  if (SourceRow < 0 || SourceRow >= FSourceToRow.size())
    return -1;
  if (FSourceToRow[SourceRow] >= 0)
    return FSourceToRow[SourceRow];
  bool opened = false;
  // Each level's group around the record has to be opened. The removal stands before the || so
  // that it is made even after an earlier one succeeded; FGroups stays unchanged until the Rebuild
  // that follows.
  for (int g = 0; g < FGroups.size(); ++g)
    if (SourceRow >= FGroups[g].FirstSourceRow &&
        SourceRow < FGroups[g].FirstSourceRow + FGroups[g].SourceRowCount)
      opened = FCollapsed.remove(GroupKeyId(g)) || opened;
  if (opened)
    Rebuild();
  return FSourceToRow.value(SourceRow, -1);
}

// The model is a flat table: headers and footers are rows like the records, told apart by
// RowKindRole, and no index has a parent.
QModelIndex TDataGridGroupModel::index(int Row, int Column, const QModelIndex &Parent) const {
  if (Parent.isValid() || Row < 0 || Row >= FRows.size() || Column < 0 || Column >= columnCount())
    return QModelIndex();
  return createIndex(Row, Column);
}

QModelIndex TDataGridGroupModel::parent(const QModelIndex &) const {
  return QModelIndex();
}

int TDataGridGroupModel::rowCount(const QModelIndex &Parent) const {
  return Parent.isValid() ? 0 : FRows.size();
}

int TDataGridGroupModel::columnCount(const QModelIndex &Parent) const {
  return Parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex TDataGridGroupModel::mapToSource(const QModelIndex &ProxyIndex) const {
  // Headers and footers have no source index, which is what turns away edits on them in setData.
  if (!ProxyIndex.isValid() || !sourceModel() || ProxyIndex.row() >= FRows.size() ||
      FRows[ProxyIndex.row()].Kind != rkData)
    return QModelIndex();
  return sourceModel()->index(FRows[ProxyIndex.row()].Ref, ProxyIndex.column());
}

QModelIndex TDataGridGroupModel::mapFromSource(const QModelIndex &SourceIndex) const {
  if (!SourceIndex.isValid() || SourceIndex.row() >= FSourceToRow.size())
    return QModelIndex();
  const int row = FSourceToRow[SourceIndex.row()];
  // A record in a collapsed group gives an invalid index; ShowSourceRow makes it visible first.
  return row < 0 ? QModelIndex() : index(row, SourceIndex.column());
}

QString TDataGridGroupModel::GroupSummary(const TGroup &Group, int Column,
                                          const TDataGridSummary &Summary) const {
  QList<QVariant> values;
  values.reserve(Group.SourceRowCount);
  // Walks the source rows of the group, not the visible ones. They are read anew at each call, so
  // a total costs time in proportion to the size of its group.
  for (int r = Group.FirstSourceRow; r < Group.FirstSourceRow + Group.SourceRowCount; ++r)
    values << sourceModel()->index(r, Column).data(Qt::EditRole);
  return SummaryText(FSummaryHooks, Column, Summary, values);
}

QVariant TDataGridGroupModel::data(const QModelIndex &Index, int Role) const {
  if (!Index.isValid() || Index.row() >= FRows.size())
    return QVariant();
  const TRow &row = FRows[Index.row()];
  if (Role == RowKindRole)
    return int(row.Kind);
  if (row.Kind == rkData) {
    // Records lie one level below the innermost group, whose level is the count of group columns
    // less one.
    if (Role == GroupLevelRole)
      return QVariant(FGroupColumns.size());
    const QModelIndex source = mapToSource(Index);
    // The text a record's cell gives (what assistive technology reads of
    // it, and what a search by keys compares) is the one the view shows.
    if (Role == Qt::DisplayRole && FTextHook && *FTextHook) {
      const QVariant value = source.data(Qt::EditRole);
      // The hook is not called for NULL; such a cell keeps the source's own display text.
      if (!value.isValid() || value.isNull())
        return source.data(Role);
      QString text = source.data(Role).toString();
      (*FTextHook)(Index.column(), text);
      return text;
    }
    if (Role == Qt::AccessibleTextRole && FNullTextHook) {
      const QVariant value = source.data(Qt::EditRole);
      if (!value.isValid() || value.isNull())
        return FNullTextHook(Index.column());
    }
    return sourceModel()->data(source, Role);
  }
  const TGroup &group = FGroups[row.Ref];
  if (Role == GroupLevelRole)
    return group.Level;
  if (Role == ExpandedRole)
    return row.Kind == rkGroup && IsExpanded(Index.row());
  if (Role != Qt::DisplayRole)
    return QVariant();
  const QHash<int, TDataGridSummary> &summaries =
      row.Kind == rkGroup ? FGroupRowSummaries : FGroupFooterSummaries;
  // The whole header text stands in the first column, totals included; in the other columns a
  // header row gives nothing.
  if (row.Kind == rkGroup && Index.column() == 0) {
    const int column = FGroupColumns[group.Level];
    const QString name = sourceModel()->headerData(column, Qt::Horizontal).toString();
    // The display text of the group's first record is used, so the key appears formatted like its
    // cells. For a key Paris in a column City with a count of 3 the result is "City : Paris (3)".
    QString value = group.SourceRowCount > 0
                        ? sourceModel()->index(group.FirstSourceRow, column).data().toString()
                        : QString();
    // The group's value as its records' cells give it.
    if (!group.Key.isNull() && FTextHook && *FTextHook)
      (*FTextHook)(column, value);
    // A group of NULLs shows the NULL text its records' cells show ("NULL"
    // where they show none).
    if (group.Key.isNull()) {
      value = FNullTextHook ? FNullTextHook(column) : QString();
      if (value.isEmpty())
        value = QStringLiteral("NULL");
    }
    QString text = name + QStringLiteral(" : ") + value;
    QStringList parts;
    for (auto it = summaries.constBegin(); it != summaries.constEnd(); ++it)
      if (it->Kind != skNone)
        parts << GroupSummary(group, it.key(), *it);
    if (!parts.isEmpty())
      text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
  }
  auto it = summaries.constFind(Index.column());
  if (row.Kind == rkGroupFooter && it != summaries.constEnd() && it->Kind != skNone)
    return GroupSummary(group, Index.column(), *it);
  return QVariant();
}

Qt::ItemFlags TDataGridGroupModel::flags(const QModelIndex &Index) const {
  if (!Index.isValid())
    return Qt::NoItemFlags;
  // Headers and footers can be selected but not edited.
  if (RowKind(Index.row()) != rkData)
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return sourceModel()->flags(mapToSource(Index));
}

bool TDataGridGroupModel::setData(const QModelIndex &Index, const QVariant &Value, int Role) {
  const QModelIndex source = mapToSource(Index);
  return source.isValid() && sourceModel()->setData(source, Value, Role);
}

QVariant TDataGridGroupModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (!sourceModel())
    return QVariant();
  if (Orientation == Qt::Vertical) {
    if (Role != Qt::DisplayRole)
      return QVariant();
    // An empty text rather than an invalid value, so that the view does not put a number of its
    // own beside a header or footer.
    if (RowKind(Section) != rkData)
      return QString();
    // The number is the record's place in the source model, so it does not change when groups are
    // collapsed above it.
    const int ref = FRows.value(Section).Ref;
    // A pencil before the number of the record in edit: what was typed
    // into it is not on the server yet.
    if (sourceModel()->headerData(ref, Qt::Vertical, TDataSetTableModel::InEditRole).toBool())
      return QStringLiteral("\u270E %1").arg(ref + 1);
    return ref + 1;
  }
  return sourceModel()->headerData(Section, Orientation, Role);
}
