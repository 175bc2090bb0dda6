/*
 * Works out the texts and values that routine editors need, in free functions that keep no state
 * between calls. For a run, BuildInOutSetStatement comes first, then the CALL with the list from
 * BuildCallArguments, then BuildOutSelectStatement with the names that list collected. All three
 * name their variables through RoutineUserVariable and belong in one session, since MySQL keeps
 * user variables per session. ParametersFromTable and ProcedureStatementFromTemplate both rely on
 * ProcParamNames, so the declared parameters and the statement agree.
 */
#include "objecteditors/RoutineRules.h"

#include "sqllang/MySqlSupportedFeatures.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// --- value lists --------------------------------------------------------

QStringList SplitSqlValueList(const QString &text) {
  // Quoted items lose their quotes and may hold commas: 'a,b', c gives two items, a,b and c. Blank
  // text gives an empty list, but a comma at the end adds an empty last item, so a, gives a and an
  // empty string.
  QStringList items;
  int i = 0;
  const int n = int(text.size());
  auto skipSpace = [&] {
    while (i < n && text.at(i).isSpace())
      ++i;
  };
  skipSpace();
  if (i >= n)
    return items;
  while (true) {
    skipSpace();
    QString item;
    if (i < n && text.at(i) == QLatin1Char('\'')) {
      ++i;
      while (i < n) {
        const QChar c = text.at(i);
        // The backslash is dropped and the next character kept, so an escaped quote does not end
        // the item. A backslash that ends the text is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < n) {
          item += text.at(i + 1);
          i += 2;
          continue;
        }
        if (c == QLatin1Char('\'')) {
          if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
            item += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += c;
        ++i;
      }
      // Whatever follows the closing quote up to the comma is dropped.
      while (i < n && text.at(i) != QLatin1Char(','))
        ++i;
    } else {
      const int start = i;
      while (i < n && text.at(i) != QLatin1Char(','))
        ++i;
      item = text.mid(start, i - start).trimmed();
    }
    items << item;
    if (i >= n)
      break;
    ++i; // the comma
  }
  return items;
}

// Splitting first and quoting again lets the user type the items with or without quotes and get
// the same list.
QString QuoteSqlValueList(const QString &text, TMySqlEscapeMode mode) {
  QStringList quoted;
  for (const QString &item : SplitSqlValueList(text))
    quoted << EscapeMySqlString(item, true, mode);
  return quoted.join(QLatin1Char(','));
}

// The parentheses go only as a pair; with just one of them the text is returned trimmed but
// otherwise whole.
QString ValueListForDisplay(const QString &dataEnum) {
  const QString t = dataEnum.trimmed();
  if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
    return t.mid(1, t.size() - 2);
  return t;
}

// The parentheses are stripped before they are added, so a,b and (a,b) end up the same. A blank
// list stays empty and does not become a bare pair of parentheses.
QString ValueListForParam(const QString &typed, TMySqlEscapeMode mode) {
  const QString list = QuoteSqlValueList(ValueListForDisplay(typed), mode);
  return list.isEmpty() ? QString() : QLatin1Char('(') + list + QLatin1Char(')');
}

// --- parameter dialogs --------------------------------------------------

TParamTypeAbilities ParamTypeAbilities(TMyFieldType type, const IMySqlSupportedFeatures &features) {
  // Float types get a size whatever FieldTypeHasSize says, so size and precision are offered
  // together.
  TParamTypeAbilities a;
  a.Size = FieldTypeHasSize(type, features) || IsFloatFieldType(type);
  a.Precision = IsFloatFieldType(type);
  a.Values = IsEnumOrSetFieldType(type);
  a.Unsigned = CanFieldTypeBeUnsigned(type, nullptr);
  a.ZeroFill = IsNumericFieldType(type);
  a.Charset = IsCharacterFieldType(type);
  return a;
}

// The binary flag has no check box among the arguments, so it is carried over from the old flags,
// and only while the type can bear it: changing a binary VARCHAR to INT drops it.
TMyParamFlags ParamFlagsAfterEdit(TMyParamFlags old, TMyFieldType type, bool unsignedChecked,
                                  bool zeroFillChecked) {
  TMyParamFlags flags = 0;
  if (unsignedChecked)
    flags |= mypfUnsigned;
  if (zeroFillChecked)
    flags |= mypfZeroFill;
  if ((old & mypfBinary) && (IsCharacterFieldType(type) || type == myftSet))
    flags |= mypfBinary;
  return flags;
}

QList<TMyFieldType> SupportedParamTypes(const IMySqlSupportedFeatures &features) {
  QList<TMyFieldType> types;
  // This leans on the order of the enum: a type declared before myftTinyInt or after myftUnknown
  // would not be offered.
  for (int t = myftTinyInt; t < myftUnknown; ++t)
    if (IsFieldTypeSupported(TMyFieldType(t), features))
      types << TMyFieldType(t);
  return types;
}

// --- running a routine --------------------------------------------------

TParamType MyParamTypeToParamType(TMyParamType type) {
  switch (type) {
  case myptOut:
    return ptOutput;
  case myptInOut:
    return ptInputOutput;
  default:
    return ptInput;
  }
}

// Types without a case, such as BIT, ENUM and SET, become strings. RoutineArgumentLiteral
// therefore looks at the field type itself to treat BIT apart.
TFieldType MyFieldTypeToFieldType(TMyFieldType type) {
  switch (type) {
  case myftTinyInt:
  case myftSmallInt:
  case myftYear:
    return ftSmallint;
  case myftMediumInt:
  case myftInteger:
    return ftInteger;
  case myftBigInt:
    return ftLargeint;
  case myftFloat:
  case myftDouble:
    return ftFloat;
  case myftDecimal:
    return ftBCD;
  case myftDate:
    return ftDate;
  case myftTime:
    return ftTime;
  case myftDateTime:
  case myftTimestamp:
    return ftDateTime;
  case myftBoolean:
    return ftBoolean;
  case myftTinyText:
  case myftText:
  case myftMediumText:
  case myftLongText:
  case myftJson:
    return ftMemo;
  case myftTinyBlob:
  case myftBlob:
  case myftMediumBlob:
  case myftLongBlob:
  case myftBinary:
  case myftVarBinary:
    return ftBlob;
  default:
    return ftString;
  }
}

// ftMemo and ftString fall to the default, so text and JSON values are written as strings.
TSqlValueType SqlValueTypeOf(TFieldType type) {
  switch (type) {
  case ftSmallint:
  case ftInteger:
  case ftLargeint:
    return svtInteger;
  case ftFloat:
    return svtFloat;
  case ftBCD:
    return svtDecimal;
  case ftBoolean:
    return svtBoolean;
  case ftDate:
    return svtDate;
  case ftTime:
    return svtTime;
  case ftDateTime:
    return svtDateTime;
  case ftBlob:
    return svtBinary;
  default:
    return svtString;
  }
}

// The routine name is part of the variable, so equally named parameters of two routines don't
// share a value in one session: total of calc gives calc_total.
QString RoutineUserVariable(const QString &routine, const QString &param) {
  return QLatin1Char('@') + QuoteMySqlIdentifier(routine + QLatin1Char('_') + param);
}

// NULL is settled first, before the type matters. For BIT, 5 and b'101' pass unquoted, while 12x
// is escaped as a string.
QString RoutineArgumentLiteral(const TParam &value, TMyFieldType type, TMySqlEscapeMode mode) {
  if (value.IsNull())
    return QStringLiteral("NULL");
  if (type == myftBit) {
    // A BIT value goes without quotes only in a form that is one literal (a
    // negative number stands for its bits, as in a CALL).
    static const QRegularExpression bitForm(
        QStringLiteral("^(?:-?[0-9]+|[bB]'[01]*'|0[xX][0-9a-fA-F]+)$"));
    const QString text = value.AsString().trimmed();
    if (bitForm.match(text).hasMatch())
      return text;
    return EscapeMySqlString(text, true, mode);
  }
  return FormatParamAsSqlValue(value.Value(), SqlValueTypeOf(value.DataType()), mode);
}

// Values are read by index, so they must match the parameters in number and order; ParamValuesFit
// tests that. OUT and INOUT arguments go in as variables because the server has to write to them.
// For a routine p with IN a = 5 and OUT b, the list is 5 followed by the variable for p_b, and b
// is appended to outNames, which is not cleared here.
QString BuildCallArguments(const TMyParameters &params, const TParams &values,
                           const QString &routine, QStringList *outNames, TMySqlEscapeMode mode) {
  QStringList args;
  for (int i = 0; i < params.Count(); ++i) {
    const TMyParameter *p = params.GetItems(i);
    if (p->ParamType != myptIn) {
      args << RoutineUserVariable(routine, p->Name);
      if (outNames)
        *outNames << p->Name;
    } else {
      args << RoutineArgumentLiteral(*values.Items(i), p->DataType, mode);
    }
  }
  return args.join(QStringLiteral(", "));
}

// OUT parameters are left out because the server starts them as NULL inside the procedure. Without
// an INOUT parameter the result is empty and there is nothing to run.
QString BuildInOutSetStatement(const TMyParameters &params, const TParams &values,
                               const QString &routine, TMySqlEscapeMode mode) {
  QStringList sets;
  for (int i = 0; i < params.Count(); ++i) {
    const TMyParameter *p = params.GetItems(i);
    if (p->ParamType == myptInOut)
      sets << RoutineUserVariable(routine, p->Name) + QStringLiteral(" = ") +
                  RoutineArgumentLiteral(*values.Items(i), p->DataType, mode);
  }
  return sets.isEmpty() ? QString() : QStringLiteral("SET ") + sets.join(QStringLiteral(", "));
}

// The columns come in the order of outNames, so a value can be matched to its parameter by
// position. At least one name is needed, else nothing follows the SELECT.
QString BuildOutSelectStatement(const QString &routine, const QStringList &outNames) {
  QStringList vars;
  for (const QString &name : outNames)
    vars << RoutineUserVariable(routine, name);
  return QStringLiteral("SELECT ") + vars.join(QStringLiteral(", "));
}

// Parameters are compared position by position, so a swap of two names counts as a misfit. Size,
// precision and flags are not looked at. With skipBigInt a BIGINT position is passed over
// altogether, its name and direction included.
bool ParamValuesFit(const TMyParameters &params, const TParams &values, bool skipBigInt) {
  if (params.Count() != values.Count())
    return false;
  for (int i = 0; i < params.Count(); ++i) {
    const TMyParameter *p = params.GetItems(i);
    if (skipBigInt && p->DataType == myftBigInt)
      continue;
    const TParam *v = values.Items(i);
    if (v->Name() != p->Name || v->ParamType() != MyParamTypeToParamType(p->ParamType) ||
        v->DataType() != MyFieldTypeToFieldType(p->DataType))
      return false;
  }
  return true;
}

// The values held so far are discarded. The new ones are made with the same two type conversions
// that ParamValuesFit compares against.
void RebuildParamValues(const TMyParameters &params, TParams &values) {
  values.Clear();
  for (int i = 0; i < params.Count(); ++i) {
    const TMyParameter *p = params.GetItems(i);
    values.CreateParam(MyFieldTypeToFieldType(p->DataType), p->Name,
                       MyParamTypeToParamType(p->ParamType));
  }
}

// --- bodies -------------------------------------------------------------

QString IndentedBody(const QString &text, const QString &tail) {
  // Line ends are unified before the split so that no stray carriage return stays on a line. The
  // tail is joined straight to the last line, so it has to bring its own line break.
  QString normalized = text;
  normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = normalized.split(QLatin1Char('\n'));
  for (QString &line : lines)
    line.prepend(QStringLiteral("  "));
  return QStringLiteral("BEGIN\r\n") + lines.join(QStringLiteral("\r\n")) + tail;
}

QString BodyForApply(const QString &editorText) {
  QString body = editorText;
  // Line breaks and semicolons are cut in any mix, but a space stops the loop: END; followed by a
  // line break gives END, while END; followed by a space stays as it is.
  while (!body.isEmpty() && (body.endsWith(QLatin1Char('\r')) || body.endsWith(QLatin1Char('\n')) ||
                             body.endsWith(QLatin1Char(';'))))
    body.chop(1);
  return body;
}

// Only the style of the line ends is ignored; spaces, case and blank lines count as differences.
bool BodiesDiffer(const QString &a, const QString &b) {
  QString x = a, y = b;
  x.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  y.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return x != y;
}

bool BodyErrorPos(const QString &message, const QString &editorText, int headLines, int &line,
                  int &column) {
  // "... near 'SELEC a;\nEND' at line 3", further lines of the message after it
  static const QRegularExpression near(QStringLiteral("near '(.*?)' at line (\\d+)"),
                                       QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression atLine(QStringLiteral("\\bat line (\\d+)"));
  QRegularExpressionMatch m = near.match(message);
  QString quoted;
  if (m.hasMatch()) {
    // The quoted text may run over several lines, but it is searched for in one editor line, so
    // only its first line is of use.
    quoted = m.captured(1).section(QLatin1Char('\n'), 0, 0);
    quoted.remove(QLatin1Char('\r'));
  } else {
    m = atLine.match(message);
    if (!m.hasMatch())
      return false;
  }
  // The number is the last group in both patterns: the second in one, the first in the other.
  const int statementLine = m.captured(m.lastCapturedIndex()).toInt();
  QString text = editorText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // the statement carries the body trimmed: its opening blank lines are not
  // counted by the server
  int skipped = 0;
  for (const QChar c : text) {
    if (c == QLatin1Char('\n'))
      ++skipped;
    else if (!c.isSpace())
      break;
  }
  const QStringList lines = text.split(QLatin1Char('\n'));
  const int at = statementLine - 1 - headLines + skipped;
  // A position before the first body line lies in the statement's head, such as the parameter
  // list, and has no place in the editor.
  if (at < skipped || at >= lines.size())
    return false;
  line = at;
  // Text that can't be found on the line gives column 0.
  column = quoted.isEmpty() ? 0 : qMax(0, int(lines.at(at).indexOf(quoted)));
  return true;
}

bool BodyErrorPosInStatement(const QString &message, const QString &statement,
                             const QString &editorText, int &line, int &column) {
  // the statement carries the body trimmed and without its terminators
  auto core = [](QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(';')))
      text = text.chopped(1).trimmed();
    return text;
  };
  // Both texts go through the same trimming, so the body can be found as the end of the statement.
  // The line breaks before it are then the head lines that BodyErrorPos needs.
  const QString body = core(editorText);
  const QString refused = core(statement);
  // The test for an empty body is needed because every string ends with an empty one.
  if (body.isEmpty() || !refused.endsWith(body))
    return false;
  const int headLines = int(refused.left(refused.size() - body.size()).count(QLatin1Char('\n')));
  return BodyErrorPos(message, editorText, headLines, line, column);
}

// --- procedures from a table ---------------------------------------------

QStringList ProcParamNames(const TMyTable &table) {
  // MySQL allows 64 characters in an identifier.
  constexpr int maxLength = 64;
  const int count = table.Fields()->Count();
  // An empty entry marks a field that the first loop left unnamed, for the second loop to fill.
  QStringList names(count);
  // Names are kept in lower case because MySQL does not tell parameter names apart by case.
  QSet<QString> taken;
  // Names that fit stay as they are; the long ones give way to them.
  for (int i = 0; i < count; ++i)
    if (const QString name = QLatin1String(ProcParamPrefix) + table.Fields()->GetItems(i)->Name();
        name.size() <= maxLength) {
      names[i] = name;
      taken.insert(name.toLower());
    }
  for (int i = 0; i < count; ++i) {
    if (!names.at(i).isEmpty())
      continue;
    const QString full = QLatin1String(ProcParamPrefix) + table.Fields()->GetItems(i)->Name();
    QString name;
    // Of two long names that share their first 64 characters, the first becomes those 64 and the
    // second the first 62 plus _2. The cut grows with the suffix, so the limit holds for larger
    // numbers too.
    for (int n = 1; name.isEmpty() || taken.contains(name.toLower()); ++n) {
      const QString suffix = n == 1 ? QString() : QStringLiteral("_%1").arg(n);
      name = full.left(maxLength - suffix.size()) + suffix;
    }
    names[i] = name;
    taken.insert(name.toLower());
  }
  return names;
}

// For a table with the key id, a plain column a and a generated column, insert and update give
// parameters for id and a, and delete gives only id. Select gives none, and whatever params held
// before is cleared in each case.
void ParametersFromTable(const TMyTable &table, int operation, TMyParameters &params) {
  params.Clear();
  if (operation == coSelect)
    return;
  const QStringList names = ProcParamNames(table);
  // Without a primary key a row is told by all its columns (the DELETE's
  // WHERE names them all).
  // A generated key column (the end of a system-versioned row) tells the
  // row only when the key has no other column.
  bool hasKey = false, generatedKeyOnly = true;
  for (int i = 0; i < table.Fields()->Count(); ++i)
    if (const TMyField *field = table.Fields()->GetItems(i); field->Flags() & myffPriKey) {
      hasKey = true;
      generatedKeyOnly = generatedKeyOnly && field->GeneratedType() != mgftUnknown;
    }
  for (int i = 0; i < table.Fields()->Count(); ++i) {
    const TMyField *field = table.Fields()->GetItems(i);
    const bool generated = field->GeneratedType() != mgftUnknown;
    // With a key of id and a generated row end, only id counts as key here. If the key is
    // generated throughout, its columns stay, or no parameter could tell the row.
    const bool key = hasKey && (field->Flags() & myffPriKey) && (!generated || generatedKeyOnly);
    if (operation == coDelete && hasKey && !key)
      continue;
    // A generated column takes no value; it only tells a row by its key.
    if (generated && (operation == coInsert || !key))
      continue;
    TMyParameter *p = params.Add();
    // The names are indexed by field, so fields skipped above don't shift them.
    p->Name = names.at(i);
    p->ParamType = myptIn;
    p->DataType = field->FieldType();
    p->DataSize = field->Size();
    p->DataPrec = field->Precision();
    p->DataEnum = field->Values();
    // An unknown type has no usable type value, so its text is carried along.
    if (field->FieldType() == myftUnknown)
      p->TypeText = field->TypeAsIs().trimmed();
    if (field->Flags() & myffUnsigned)
      p->Flags |= mypfUnsigned;
    if (field->Flags() & myffZeroFill)
      p->Flags |= mypfZeroFill;
    if (field->Flags() & myffBinary)
      p->Flags |= mypfBinary;
  }
}

QString ProcedureStatementFromTemplate(const QString &statement, const TMyTable &table) {
  const QStringList params = ProcParamNames(table);
  // Field indexes are sorted rather than names, so each one still finds its entry in params
  // afterwards.
  QList<int> order;
  for (int i = 0; i < table.Fields()->Count(); ++i)
    order << i;
  auto name = [&table](int i) { return table.Fields()->GetItems(i)->Name(); };
  // Longer names first, so that param_ab is not taken for param_a + "b".
  std::sort(order.begin(), order.end(),
            [&name](int a, int b) { return name(a).size() > name(b).size(); });
  QString text = statement;
  // The statement names each value as a parameter, quoted as the
  // procedure's parameter is: :param_id, :`param_na me`.
  for (int i : order) {
    // The marker is built from the full column name, even one past the length limit. Its
    // replacement has no colon and uses the name from ProcParamNames, which may be shortened.
    const QString marker =
        QLatin1Char(':') +
        QuoteMySqlIdentifierIfNeeded(QLatin1String(ProcParamPrefix) + name(i), false);
    text.replace(marker, QuoteMySqlIdentifierIfNeeded(params.at(i), false));
  }
  return text;
}
