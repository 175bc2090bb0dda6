#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"

#include <QRegularExpression>

namespace {

// Index just past a quoted run starting at i (backquote, ' or "); doubled
// quotes and, in strings, backslashes stay inside.
int SkipQuoted(const QString &text, int i) {
  const QChar quote = text.at(i);
  ++i;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\\') && quote != QLatin1Char('`')) {
      i += 2;
      continue;
    }
    if (c == quote) {
      if (i + 1 < text.size() && text.at(i + 1) == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return i;
}

bool IsQuote(QChar c) {
  return c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// Splits at the commas outside quotes and parentheses.
QStringList SplitTopLevel(const QString &text) {
  QStringList parts;
  int depth = 0, start = 0, i = 0;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (IsQuote(c)) {
      i = SkipQuoted(text, i);
      continue;
    }
    if (c == QLatin1Char('('))
      ++depth;
    else if (c == QLatin1Char(')'))
      --depth;
    else if (c == QLatin1Char(',') && depth == 0) {
      parts << text.mid(start, i - start).trimmed();
      start = i + 1;
    }
    ++i;
  }
  const QString last = text.mid(start).trimmed();
  if (!last.isEmpty() || !parts.isEmpty())
    parts << last;
  return parts;
}

// Takes the leading word or quoted name off text.
QString TakeName(QString &text) {
  text = text.trimmed();
  if (text.isEmpty())
    return QString();
  if (text.at(0) == QLatin1Char('`') || text.at(0) == QLatin1Char('"')) {
    const int end = SkipQuoted(text, 0);
    const QString quoted = text.left(end);
    text = text.mid(end).trimmed();
    const QChar q = quoted.at(0);
    return quoted.mid(1, quoted.size() - 2).replace(QString(2, q), QString(q));
  }
  int end = 0;
  while (end < text.size() && !text.at(end).isSpace() && text.at(end) != QLatin1Char('('))
    ++end;
  const QString word = text.left(end);
  text = text.mid(end).trimmed();
  return word;
}

// The characteristics and the body that may follow a function's RETURNS type.
bool EndsReturnType(const QString &word) {
  static const QStringList stops = {
      QStringLiteral("LANGUAGE"), QStringLiteral("NOT"),     QStringLiteral("DETERMINISTIC"),
      QStringLiteral("CONTAINS"), QStringLiteral("NO"),      QStringLiteral("READS"),
      QStringLiteral("MODIFIES"), QStringLiteral("SQL"),     QStringLiteral("COMMENT"),
      QStringLiteral("BEGIN"),    QStringLiteral("RETURN"),  QStringLiteral("SELECT"),
      QStringLiteral("SET"),      QStringLiteral("DECLARE"), QStringLiteral("IF"),
      QStringLiteral("CASE"),     QStringLiteral("WHILE"),   QStringLiteral("LOOP"),
      QStringLiteral("REPEAT"),   QStringLiteral("CALL"),    QStringLiteral("INSERT"),
      QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),  QStringLiteral("SIGNAL")};
  return stops.contains(word.toUpper());
}

} // namespace

// ---------------------------------------------------------------------------
// Parameters

void TMyBaseParameter::Assign(const TMyBaseParameter &source) {
  DataType = source.DataType;
  DataSize = source.DataSize;
  DataPrec = source.DataPrec;
  DataEnum = source.DataEnum;
  Flags = source.Flags;
  Charset = source.Charset;
}

void TMyBaseParameter::SetTypeFromText(const QString &typeText) {
  QString type = typeText.trimmed();
  // CHARSET and COLLATE come after the size or value list; they are looked
  // for only there, so a value such as 'CHARSET x' in an ENUM stays a value
  const int close = type.lastIndexOf(QLatin1Char(')'));
  QString head = close >= 0 ? type.left(close + 1) : QString();
  QString tail = close >= 0 ? type.mid(close + 1) : type;
  static const QRegularExpression charsetRe(
      QStringLiteral("\\s+(?:CHARSET|CHARACTER\\s+SET)\\s+(\\S+)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression collateRe(QStringLiteral("\\s+COLLATE\\s+\\S+"),
                                            QRegularExpression::CaseInsensitiveOption);
  Charset.clear();
  const QRegularExpressionMatch m = charsetRe.match(tail);
  if (m.hasMatch()) {
    Charset = m.captured(1);
    if (Charset.size() >= 2 && IsQuote(Charset.at(0)))
      Charset = Charset.mid(1, Charset.size() - 2);
    tail.remove(m.capturedStart(), m.capturedLength());
  }
  tail.remove(collateRe);
  const TMyColumnType parsed = ParseMyColumnType((head + tail).trimmed());
  DataType = parsed.FieldType;
  DataSize = parsed.Size;
  DataPrec = parsed.Precision;
  DataEnum = parsed.Values;
  Flags = 0;
  if (parsed.Flags & myffUnsigned)
    Flags |= mypfUnsigned;
  if (parsed.Flags & myffZeroFill)
    Flags |= mypfZeroFill;
  if (parsed.Flags & myffBinary)
    Flags |= mypfBinary;
}

QString TMyBaseParameter::TypeDefinition() const {
  QString text = TMyField::GetFieldTypeAsString(DataType);
  if (DataType == myftEnum || DataType == myftSet)
    text += DataEnum;
  else if (DataSize >= 0 && DataPrec >= 0)
    text += QStringLiteral("(%1,%2)").arg(DataSize).arg(DataPrec);
  else if (DataSize >= 0)
    text += QStringLiteral("(%1)").arg(DataSize);
  if (Flags & mypfUnsigned)
    text += QStringLiteral(" UNSIGNED");
  if (Flags & mypfZeroFill)
    text += QStringLiteral(" ZEROFILL");
  if (Flags & mypfBinary)
    text += QStringLiteral(" BINARY");
  if (!Charset.isEmpty())
    text += QStringLiteral(" CHARSET ") + QuoteMySqlIdentifierIfNeeded(Charset, false);
  return text;
}

void TMyParameter::Assign(const TMyBaseParameter &source) {
  TMyBaseParameter::Assign(source);
  if (const auto *p = dynamic_cast<const TMyParameter *>(&source)) {
    Name = p->Name;
    ParamType = p->ParamType;
  }
}

QString TMyParameter::GetDefinition() const {
  return GetParamTypeAsString(ParamType) + QLatin1Char(' ') + QuoteMySqlIdentifier(Name) +
         QLatin1Char(' ') + TypeDefinition();
}

QString TMyParameter::GetParamTypeAsString(TMyParamType value) {
  switch (value) {
  case myptOut:
    return QStringLiteral("OUT");
  case myptInOut:
    return QStringLiteral("INOUT");
  default:
    return QStringLiteral("IN");
  }
}

TMyParameter *TMyParameters::Add() {
  FItems.push_back(std::make_unique<TMyParameter>());
  return FItems.back().get();
}

void TMyParameters::Assign(const TMyParameters &source) {
  if (&source == this)
    return;
  Clear();
  for (const auto &item : source.FItems)
    Add()->Assign(*item);
}

int TMyParameters::IndexOf(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems.at(i)->Name.compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Loading

void ParseMyRoutineHeader(const QString &createText, bool isFunction, TMyParameters &params,
                          TMyReturnParameter *returnParam) {
  params.Clear();
  int i = 0;
  while (i < createText.size() && createText.at(i) != QLatin1Char('(')) {
    if (IsQuote(createText.at(i)))
      i = SkipQuoted(createText, i);
    else
      ++i;
  }
  if (i >= createText.size())
    return;
  const int open = i;
  int depth = 0;
  while (i < createText.size()) {
    const QChar c = createText.at(i);
    if (IsQuote(c)) {
      i = SkipQuoted(createText, i);
      continue;
    }
    if (c == QLatin1Char('('))
      ++depth;
    else if (c == QLatin1Char(')') && --depth == 0)
      break;
    ++i;
  }
  const QString list = createText.mid(open + 1, i - open - 1);
  for (QString part : SplitTopLevel(list)) {
    if (part.isEmpty())
      continue;
    TMyParameter *p = params.Add();
    if (!isFunction) {
      QString rest = part;
      const QString word = TakeName(rest).toUpper();
      if (word == QLatin1String("IN") || word == QLatin1String("OUT") ||
          word == QLatin1String("INOUT")) {
        p->ParamType = word == QLatin1String("OUT")     ? myptOut
                       : word == QLatin1String("INOUT") ? myptInOut
                                                        : myptIn;
        part = rest;
      }
    }
    p->Name = TakeName(part);
    p->SetTypeFromText(part);
  }
  if (!isFunction || !returnParam || i >= createText.size())
    return;
  // "RETURNS type" up to the first characteristic or the body
  QString rest = createText.mid(i + 1).trimmed();
  if (!rest.startsWith(QLatin1String("RETURNS"), Qt::CaseInsensitive))
    return;
  rest = rest.mid(7);
  int end = 0;
  int typeDepth = 0;
  int wordStart = -1;
  for (end = 0; end < rest.size(); ++end) {
    const QChar c = rest.at(end);
    if (IsQuote(c)) {
      end = SkipQuoted(rest, end) - 1;
      continue;
    }
    if (c == QLatin1Char('(')) {
      // a word before "(" names the type (SET(...), DECIMAL(...))
      ++typeDepth;
      wordStart = -1;
    } else if (c == QLatin1Char(')'))
      --typeDepth;
    if (typeDepth > 0)
      continue;
    if (c.isLetter() || c == QLatin1Char('_')) {
      if (wordStart < 0)
        wordStart = end;
    } else if (wordStart >= 0) {
      if (EndsReturnType(rest.mid(wordStart, end - wordStart))) {
        end = wordStart;
        break;
      }
      wordStart = -1;
    }
  }
  if (end >= rest.size() && wordStart >= 0 && EndsReturnType(rest.mid(wordStart)))
    end = wordStart;
  returnParam->SetTypeFromText(rest.left(end).trimmed());
}

QString MyRoutineParametersSql(const QString &db, const QString &routine, bool isFunction,
                               TMySqlEscapeMode mode) {
  return QStringLiteral("SELECT ORDINAL_POSITION, PARAMETER_MODE, PARAMETER_NAME, "
                        "DTD_IDENTIFIER, CHARACTER_SET_NAME FROM information_schema.PARAMETERS "
                        "WHERE SPECIFIC_SCHEMA = '%1' AND SPECIFIC_NAME = '%2' AND "
                        "ROUTINE_TYPE = '%3' ORDER BY ORDINAL_POSITION")
      .arg(EscapeMySqlString(db, false, mode), EscapeMySqlString(routine, false, mode),
           isFunction ? QLatin1String("FUNCTION") : QLatin1String("PROCEDURE"));
}

QString MyAllRoutineParametersSql(const QString &db, bool isFunction, TMySqlEscapeMode mode) {
  return QStringLiteral("SELECT SPECIFIC_NAME, ORDINAL_POSITION, PARAMETER_MODE, PARAMETER_NAME, "
                        "DTD_IDENTIFIER, CHARACTER_SET_NAME FROM information_schema.PARAMETERS "
                        "WHERE SPECIFIC_SCHEMA = '%1' AND ROUTINE_TYPE = '%2' "
                        "ORDER BY SPECIFIC_NAME, ORDINAL_POSITION")
      .arg(EscapeMySqlString(db, false, mode),
           isFunction ? QLatin1String("FUNCTION") : QLatin1String("PROCEDURE"));
}

void TMyStoredObject::LoadParameters(TMyDatabase &db, const QString &createText,
                                     const TMyRows *shared, const QList<int> *sharedRows) {
  FParams.Clear();
  FReturnParam = TMyReturnParameter();
  if (!db.UseIS()) {
    ParseMyRoutineHeader(createText, IsFunction(), FParams, &FReturnParam);
    return;
  }
  TMyRows own;
  QList<int> ownRows;
  if (!shared || !sharedRows) {
    own = db.ReadRows(MyRoutineParametersSql(db.Name(), Name(), IsFunction(), db.EscapeMode()));
    for (int r = 0; r < own.Count(); ++r)
      ownRows.append(r);
  }
  const TMyRows &rows = shared && sharedRows ? *shared : own;
  for (const int r : shared && sharedRows ? *sharedRows : ownRows) {
    const QString mode = rows.Value(r, QStringLiteral("PARAMETER_MODE")).toUpper();
    const bool result = rows.Value(r, QStringLiteral("ORDINAL_POSITION")) == QLatin1String("0");
    TMyBaseParameter *target = &FReturnParam;
    if (!result) {
      TMyParameter *p = FParams.Add();
      p->Name = rows.Value(r, QStringLiteral("PARAMETER_NAME"));
      p->ParamType = mode == QLatin1String("OUT")     ? myptOut
                     : mode == QLatin1String("INOUT") ? myptInOut
                                                      : myptIn;
      target = p;
    }
    target->SetTypeFromText(rows.Value(r, QStringLiteral("DTD_IDENTIFIER")));
    if (target->Charset.isEmpty())
      target->Charset = rows.Value(r, QStringLiteral("CHARACTER_SET_NAME"));
  }
}
