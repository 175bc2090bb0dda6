#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"

#include <QRegularExpression>

namespace {

// Index just past a quoted run starting at i (backquote, ' or "); doubled
// quotes and, in strings, backslashes stay inside. An unclosed run ends
// with the text (closed, when given, tells which).
int SkipQuoted(const QString &text, int i, bool *closed = nullptr) {
  const QChar quote = text.at(i);
  ++i;
  if (closed)
    *closed = false;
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
      if (closed)
        *closed = true;
      return i + 1;
    }
    ++i;
  }
  return int(text.size());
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
    bool closed = false;
    const int end = SkipQuoted(text, 0, &closed);
    const QString quoted = text.left(end);
    text = text.mid(end).trimmed();
    if (!closed)
      return QString(); // no name that can be read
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
  Collation = source.Collation;
  TypeText = source.TypeText;
}

namespace {

// The charset name after CHARSET or CHARACTER SET at i: a word or a quoted
// name (its doubled quotes undoubled); the index past it in end.
QString TakeCharsetName(const QString &text, int i, int &end) {
  if (i < text.size() && IsQuote(text.at(i))) {
    bool closed = false;
    end = SkipQuoted(text, i, &closed);
    const QChar q = text.at(i);
    const QString quoted = text.mid(i, end - i);
    if (!closed)
      return QString();
    return quoted.mid(1, quoted.size() - 2).replace(QString(2, q), QString(q));
  }
  end = i;
  while (end < text.size() && !text.at(end).isSpace())
    ++end;
  return text.mid(i, end - i);
}

// Whether the size and scale text of a type is "n" or "n,m".
bool IsSizeList(const QString &inner) {
  static const QRegularExpression sizes(QStringLiteral("^\\s*\\d+\\s*(,\\s*\\d+\\s*)?$"));
  return sizes.match(inner).hasMatch();
}

// Whether the value list text of an ENUM or SET is quoted strings between
// commas, and nothing else.
bool IsValueList(const QString &inner) {
  int i = 0;
  const auto skipBlanks = [&] {
    while (i < inner.size() && inner.at(i).isSpace())
      ++i;
  };
  for (;;) {
    skipBlanks();
    if (i >= inner.size() || (inner.at(i) != QLatin1Char('\'') && inner.at(i) != QLatin1Char('"')))
      return false;
    bool closed = false;
    i = SkipQuoted(inner, i, &closed);
    if (!closed)
      return false;
    skipBlanks();
    if (i >= inner.size())
      return true;
    if (inner.at(i) != QLatin1Char(','))
      return false;
    ++i;
  }
}

} // namespace

bool TMyBaseParameter::SetTypeFromText(const QString &typeText) {
  const QString type = typeText.trimmed();
  bool whole = true;
  // The size or value list: from the first "(" to its ")" outside the
  // list's quoted values. CHARSET and COLLATE come after it; they are looked
  // for only there, so a value such as 'CHARSET x' in an ENUM stays a value.
  const int open = int(type.indexOf(QLatin1Char('(')));
  int close = -1;
  if (open >= 0) {
    int i = open + 1;
    while (i < type.size() && type.at(i) != QLatin1Char(')'))
      i = type.at(i) == QLatin1Char('\'') ? SkipQuoted(type, i) : i + 1;
    if (i < type.size())
      close = i;
    else
      whole = false; // an unclosed list
  }
  const QString head = close >= 0 ? type.left(close + 1) : QString();
  QString tail = close >= 0 ? type.mid(close + 1) : type;
  static const QRegularExpression charsetRe(
      QStringLiteral("\\s+(?:CHARSET|CHARACTER\\s+SET)\\s+"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression collateRe(QStringLiteral("\\s+COLLATE\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
  Charset.clear();
  Collation.clear();
  const QRegularExpressionMatch m = charsetRe.match(tail);
  if (m.hasMatch()) {
    int end = 0;
    Charset = TakeCharsetName(tail, int(m.capturedEnd()), end);
    if (Charset.isEmpty())
      whole = false;
    tail.remove(m.capturedStart(), end - m.capturedStart());
  }
  const QRegularExpressionMatch c = collateRe.match(tail);
  if (c.hasMatch()) {
    int end = 0;
    Collation = TakeCharsetName(tail, int(c.capturedEnd()), end);
    if (Collation.isEmpty())
      whole = false;
    tail.remove(c.capturedStart(), end - c.capturedStart());
  }
  const QString core = (head + tail).trimmed();
  const TMyColumnType parsed = ParseMyColumnType(core);
  TypeText.clear();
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
  // What the fields cannot hold: an unknown type, a size that is no number,
  // words after the type that are no attribute of it.
  if (DataType == myftUnknown)
    whole = false;
  QString rest = tail;
  if (close >= 0) {
    const QString inner = type.mid(open + 1, close - open - 1);
    if (DataType == myftEnum || DataType == myftSet) {
      if (!IsValueList(inner))
        whole = false;
    } else if (!IsSizeList(inner) || DataSize < 0 ||
               (inner.contains(QLatin1Char(',')) && DataPrec < 0)) {
      whole = false;
    }
    rest = type.left(open) + QLatin1Char(' ') + tail;
  }
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QStringList words = rest.split(blanks, Qt::SkipEmptyParts);
  const bool twoWords = words.size() >= 2 &&
                        words.at(0).compare(QLatin1String("DOUBLE"), Qt::CaseInsensitive) == 0 &&
                        words.at(1).compare(QLatin1String("PRECISION"), Qt::CaseInsensitive) == 0;
  words.remove(0, twoWords ? 2 : qMin<qsizetype>(1, words.size()));
  static const QStringList attributes = {QStringLiteral("UNSIGNED"), QStringLiteral("SIGNED"),
                                         QStringLiteral("ZEROFILL"), QStringLiteral("BINARY")};
  for (const QString &word : words)
    if (!attributes.contains(word, Qt::CaseInsensitive))
      whole = false;
  return whole;
}

namespace {
// The types that take a size in parentheses on some server; DATE, JSON,
// the spatial types and the sized BLOB and TEXT kinds take none, and a
// size written after them is a syntax error.
bool TypeTakesSize(TMyFieldType type) {
  switch (type) {
  case myftTinyInt:
  case myftSmallInt:
  case myftMediumInt:
  case myftInteger:
  case myftBigInt:
  case myftFloat:
  case myftDouble:
  case myftDecimal:
  case myftYear:
  case myftChar:
  case myftVarChar:
  case myftBinary:
  case myftVarBinary:
  case myftDateTime:
  case myftTime:
  case myftTimestamp:
  case myftBlob:
  case myftText:
  case myftBit:
    return true;
  default:
    return false;
  }
}
} // namespace

QString TMyBaseParameter::TypeDefinition() const {
  // The parameter dialog keeps the size and precision boxes' values whatever
  // the type; only what the type takes is written, the precision (the scale)
  // only for FLOAT, DOUBLE and DECIMAL.
  if (DataType == myftUnknown && !TypeText.isEmpty())
    return TypeText;
  QString text = TMyField::GetFieldTypeAsString(DataType);
  if (DataType == myftEnum || DataType == myftSet)
    text += DataEnum;
  else if (DataSize >= 0 && TypeTakesSize(DataType)) {
    if (IsFloatFieldType(DataType) && DataPrec >= 0)
      text += QStringLiteral("(%1,%2)").arg(DataSize).arg(DataPrec);
    else
      text += QStringLiteral("(%1)").arg(DataSize);
  }
  if (Flags & mypfUnsigned)
    text += QStringLiteral(" UNSIGNED");
  if (Flags & mypfZeroFill)
    text += QStringLiteral(" ZEROFILL");
  if (Flags & mypfBinary)
    text += QStringLiteral(" BINARY");
  if (!Charset.isEmpty())
    text += QStringLiteral(" CHARSET ") + QuoteMySqlIdentifierIfNeeded(Charset, false);
  if (!Collation.isEmpty())
    text += QStringLiteral(" COLLATE ") + QuoteMySqlIdentifierIfNeeded(Collation, false);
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

bool ParseMyRoutineHeader(const QString &createText, bool isFunction, TMyParameters &params,
                          TMyReturnParameter *returnParam, bool *returnRead) {
  params.Clear();
  bool whole = true;
  bool returnDummy = true;
  bool &returnWhole = returnRead ? *returnRead : returnDummy;
  returnWhole = !isFunction;
  int i = 0;
  while (i < createText.size() && createText.at(i) != QLatin1Char('(')) {
    if (IsQuote(createText.at(i)))
      i = SkipQuoted(createText, i);
    else
      ++i;
  }
  if (i >= createText.size())
    return false; // no parameter list at all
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
  if (i >= createText.size())
    whole = false; // the list is not closed: it took the rest of the text
  const QString list = createText.mid(open + 1, i - open - 1);
  const QStringList parts = SplitTopLevel(list);
  for (QString part : parts) {
    if (part.isEmpty()) {
      whole = false;
      continue;
    }
    TMyParameter *p = params.Add();
    if (!isFunction && !IsQuote(part.at(0))) {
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
    if (p->Name.isEmpty() || !p->SetTypeFromText(part))
      whole = false;
  }
  if (!isFunction || !returnParam || i >= createText.size())
    return whole;
  // "RETURNS type" up to the first characteristic or the body
  QString rest = createText.mid(i + 1).trimmed();
  if (!rest.startsWith(QLatin1String("RETURNS"), Qt::CaseInsensitive))
    return whole;
  rest = rest.mid(7);
  int end = 0;
  int typeDepth = 0;
  int wordStart = -1;
  QString previous; // the word before, for the SET of CHARACTER SET
  auto endsType = [&previous](const QString &word) {
    const bool charset = word.compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0 &&
                         previous.compare(QLatin1String("CHARACTER"), Qt::CaseInsensitive) == 0;
    previous = word;
    return !charset && EndsReturnType(word);
  };
  for (end = 0; end < rest.size(); ++end) {
    const QChar c = rest.at(end);
    if (typeDepth > 0) {
      // the size or value list ends at its first ")" outside the values'
      // quotes, as the type reader takes it
      if (c == QLatin1Char('\''))
        end = SkipQuoted(rest, end) - 1;
      else if (c == QLatin1Char(')'))
        typeDepth = 0;
      continue;
    }
    if (IsQuote(c)) {
      end = SkipQuoted(rest, end) - 1;
      wordStart = -1;
      previous.clear();
      continue;
    }
    if (c == QLatin1Char('(')) {
      // a word before "(" names the type (SET(...), DECIMAL(...))
      typeDepth = 1;
      wordStart = -1;
      continue;
    }
    if (c.isLetter() || c == QLatin1Char('_') || (wordStart >= 0 && c.isDigit())) {
      if (wordStart < 0)
        wordStart = end;
    } else if (wordStart >= 0) {
      if (endsType(rest.mid(wordStart, end - wordStart))) {
        end = wordStart;
        break;
      }
      wordStart = -1;
    }
  }
  if (end >= rest.size() && wordStart >= 0 && endsType(rest.mid(wordStart)))
    end = wordStart;
  returnWhole = returnParam->SetTypeFromText(rest.left(end).trimmed());
  return whole;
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
  FParamsUnread = FReturnUnread = false;
  if (!db.UseIS()) {
    if (createText.isNull())
      return; // the definition is unknown to this account
    bool returnRead = true;
    FParamsUnread = !ParseMyRoutineHeader(createText, IsFunction(), FParams, &FReturnParam,
                                          &returnRead);
    FReturnUnread = !returnRead;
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
    if (!target->SetTypeFromText(rows.Value(r, QStringLiteral("DTD_IDENTIFIER"))))
      (result ? FReturnUnread : FParamsUnread) = true;
    if (target->Charset.isEmpty())
      target->Charset = rows.Value(r, QStringLiteral("CHARACTER_SET_NAME"));
  }
}
