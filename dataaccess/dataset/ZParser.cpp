/*
 * Turns the text of an SQL-like condition or formula into a list of items in postfix order, then
 * computes its value from that list with a stack. SetEquation does the first part: ReadToken cuts
 * tokens off the front of FBuffer and Compile orders the operators by recursion on their level.
 * Evalute does the second and can run repeatedly on one compiled expression, with SetVar giving
 * the names new values in between. Functions take their arguments from the same stack the
 * operators use. Through most of the evaluation the type of the left operand decides how the right
 * one is converted, so swapping operands can change a result.
 */
#include "dataaccess/dataset/ZParser.h"

#include "dataaccess/components/SqlTokens.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString STypesMismatch = QStringLiteral("Types mismatch");
const QString SSyntaxError = QStringLiteral("Syntax error");

// Marked noreturn so that functions with a result, such as ConvertRight and NormalizeValue, may
// end in this call without returning a value.
[[noreturn]] void parseError(const QString &message) {
  throw EParseException(message);
}

// Changes a to z only, which is enough for the keywords ReadToken looks for. Variable and function
// names go through QString::toUpper instead, which knows the other letters too.
QString asciiUpper(const QString &s) {
  QString r = s;
  for (QChar &c : r)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - 32);
  return r;
}

// LIKE and STARTING ignore case through this, so only for A to Z: "É" and "é" stay different to
// them.
QString asciiLower(const QString &s) {
  QString r = s;
  for (QChar &c : r)
    if (c >= u'A' && c <= u'Z')
      c = QChar(c.unicode() + 32);
  return r;
}

bool isBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

int typeOf(const QVariant &v) {
  return v.typeId();
}

// These tests ask for the exact stored type, not for what the value could be converted to: a text
// "5" is no integer here. They cover the types NormalizeValue lets through, besides Null.
bool isInt32(const QVariant &v) {
  return typeOf(v) == QMetaType::Int;
}
bool isInt64(const QVariant &v) {
  return typeOf(v) == QMetaType::LongLong;
}
bool isDouble(const QVariant &v) {
  return typeOf(v) == QMetaType::Double;
}
bool isBool(const QVariant &v) {
  return typeOf(v) == QMetaType::Bool;
}
bool isString(const QVariant &v) {
  return typeOf(v) == QMetaType::QString;
}

// Keeps a whole number as a 32-bit int when it fits and as a 64-bit one otherwise: 2147483647
// stays an int, 2147483648 becomes a qlonglong. Code that tests for whole numbers therefore has to
// accept both types.
QVariant fromInt64(qint64 v) {
  if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
    return QVariant(int(v));
  return QVariant(qlonglong(v));
}

// The platform's conversion of a text to a double: "." or the locale's
// separator; anything else is an error.
double strictDouble(const QString &text) {
  bool ok = false;
  double d = text.trimmed().toDouble(&ok);
  if (!ok)
    d = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok)
    throw EConvertError(
        QStringLiteral("Could not convert variant of type (String) into type (Double)"));
  return d;
}

// A text must be a number as a whole, or strictDouble throws EConvertError; a value of another
// type that Qt cannot convert gives "Types mismatch".
double toDouble(const QVariant &v) {
  if (isString(v))
    return strictDouble(v.toString());
  if (isBool(v))
    return v.toBool() ? 1 : 0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok)
    parseError(STypesMismatch);
  return d;
}

// Whole number of a value as "%" takes it: rounded to the nearest, ties to even.
qint64 toWhole(const QVariant &v) {
  if (isInt32(v) || isInt64(v))
    return v.toLongLong();
  if (isBool(v))
    return v.toBool() ? 1 : 0;
  const double d = toDouble(v);
  // 9.2e18 lies just under 2^63 (about 9.223e18), so the cast below stays within 64 bits. NaN and
  // the infinities would have no whole number at all.
  if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
    throw EConvertError(QStringLiteral("Invalid variant type conversion"));
  return qint64(std::nearbyint(d));
}

// The text form used when the left operand is a text, and for both sides of LIKE and STARTING.
QString toText(const QVariant &v) {
  if (isDouble(v))
    return FloatToStr(v.toDouble());
  if (isBool(v))
    return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  return v.toString();
}

// One character class of a LIKE set: [abc], [a-z], [!x] or [^x]. Returns
// false for an invalid set; Matched tells whether C is in it.
bool matchSet(const QString &p, int &pi, QChar c, bool &matched) {
  // Whether the set is valid does not depend on C, so validPattern can check a pattern once with
  // an arbitrary character. Only a return of true leaves pi just past the "]".
  ++pi; // past "["
  bool negate = false;
  if (pi < p.size() && (p[pi] == u'!' || p[pi] == u'^')) {
    negate = true;
    ++pi;
  }
  // A "]" directly after "[" or "[!" closes the set; it cannot be a member of it.
  if (pi >= p.size() || p[pi] == u']')
    return false; // empty set
  bool in = false;
  while (pi < p.size() && p[pi] != u']') {
    const QChar first = p[pi];
    if (pi + 1 < p.size() && p[pi + 1] == u'-') {
      if (pi + 2 >= p.size() || p[pi + 2] == u']')
        return false; // "-" just before "]"
      // In "[a-cx]" this takes "a-c" as one range and moves three characters on, to the "x". A
      // reversed range such as "[z-a]" is valid but contains nothing.
      const QChar last = p[pi + 2];
      if (first <= last && c >= first && c <= last)
        in = true;
      pi += 3;
    } else {
      if (c == first)
        in = true;
      ++pi;
    }
  }
  if (pi >= p.size())
    return false; // no closing "]"
  ++pi;           // past "]"
  matched = negate ? !in : in;
  return true;
}

// A LIKE pattern as single-character elements and star runs. A pattern
// that ends in a run of two or more "*" wants at least one character there:
// that run is "?" followed by "*".
struct TLikeElement {
  enum Kind { Star, Any, Set, Char } kind;
  int pos; // the element's place in the pattern (the "[" of a set)
};

// Expects a pattern that validPattern has accepted, since it ignores what matchSet returns. A run
// of stars inside the pattern counts as one: "a***b" gives a, Star, b.
std::vector<TLikeElement> likeElements(const QString &p) {
  std::vector<TLikeElement> out;
  int endRun = 0; // the stars of a run that ends the pattern so far
  for (int pi = 0; pi < p.size();) {
    const QChar c = p[pi];
    if (c == u'*') {
      const int start = pi;
      while (pi < p.size() && p[pi] == u'*')
        ++pi;
      out.push_back({TLikeElement::Star, start});
      endRun = pi - start;
      continue;
    }
    endRun = 0;
    if (c == u'?') {
      out.push_back({TLikeElement::Any, pi++});
    } else if (c == u'[') {
      out.push_back({TLikeElement::Set, pi});
      bool m;
      matchSet(p, pi, QChar(), m); // moves past "]"; the pattern was checked
    } else {
      out.push_back({TLikeElement::Char, pi++});
    }
  }
  // "ab**" becomes a, b, Any, Star, so it matches "abc" but not "ab", while "ab*" matches both.
  // The last star turns into the Any and a new Star goes behind it.
  if (endRun >= 2) {
    out.back().kind = TLikeElement::Any;
    out.push_back({TLikeElement::Star, out.back().pos});
  }
  return out;
}

// likeMatch handles stars before it asks here, so the default case only sees plain characters.
bool likeElementMatches(const QString &p, const TLikeElement &e, QChar c) {
  switch (e.kind) {
  case TLikeElement::Any:
    return true;
  case TLikeElement::Set: {
    int pi = e.pos;
    bool matched = false;
    matchSet(p, pi, c, matched);
    return matched;
  }
  default:
    return p[e.pos] == c;
  }
}

// The usual greedy star matching: on a mismatch only the last star takes one
// character more, which is enough since a later star can take whatever an
// earlier one would (linear for most patterns, at most text times pattern).
bool likeMatch(const QString &t, const QString &p) {
  const std::vector<TLikeElement> elements = likeElements(p);
  const int n = t.size(), m = int(elements.size());
  int ti = 0, ei = 0, starElement = -1, starText = 0;
  while (ti < n) {
    // The star first takes no characters; its place and the text position are kept so that the
    // search can come back and let it take more.
    if (ei < m && elements[ei].kind == TLikeElement::Star) {
      starElement = ei++;
      starText = ti;
    } else if (ei < m && likeElementMatches(p, elements[ei], t[ti])) {
      ++ei;
      ++ti;
    } else if (starElement >= 0) {
      // With "*ab" on "aab" the star takes nothing, "a" fits, then "b" meets the second "a". The
      // star now takes the first "a", and matching resumes at the second one, where "ab" fits.
      ei = starElement + 1;
      ti = ++starText;
    } else {
      return false;
    }
  }
  // The text is used up, so what is left of the pattern must be able to match nothing, which only
  // stars can.
  while (ei < m && elements[ei].kind == TLikeElement::Star)
    ++ei;
  return ei == m;
}

// Whether the text has a character that is no blank and the first such is
// not C (the test of the text trimmed, without copying it on every pass).
bool firstNonBlankIsNot(const QString &text, QChar c) {
  // An empty or blank text gives false, which ends the operand loop in Compile at the end of the
  // expression.
  for (QChar x : text)
    if (!x.isSpace())
      return x != c;
  return false;
}

// Must pass before likeMatch runs. Only sets can make a pattern invalid; a "]" outside one is an
// ordinary character.
bool validPattern(const QString &p) {
  for (int i = 0; i < p.size();) {
    if (p[i] == u'[') {
      bool m;
      if (!matchSet(p, i, QChar(u'a'), m))
        return false;
    } else {
      ++i;
    }
  }
  return true;
}

} // namespace

// ---- construction and tables ------------------------------------------------

TZParser::TZParser(QObject *AOwner) : TComponent(AOwner) {
  RegisterBuiltIns();
}

TZParser::~TZParser() = default;

// Empties the expression, the variables and the stack. The functions stay, so the built-in ones
// need no new registration.
void TZParser::Clear() {
  for (int i = 0; i < FStackCount; ++i)
    FParseStack[i] = QVariant();
  FStackCount = 0;
  for (int i = 0; i < FParseCount; ++i)
    FParseItems[i] = TParseItem();
  FParseCount = 0;
  for (int i = 0; i < FVarCount; ++i)
    FVars[i] = TParseVar();
  FVarCount = 0;
  FEquation.clear();
  FErrCheck = 0;
}

// Stores the value as it is, without NormalizeValue. A registered function should therefore return
// one of the types the evaluator tests for: int, 64-bit integer, double, bool, text or Null.
void TZParser::Push(const QVariant &Value) {
  if (FStackCount >= MaxParseStack)
    parseError(QStringLiteral("Stack is full"));
  FParseStack[FStackCount++] = Value;
}

QVariant TZParser::Pop() {
  if (FStackCount <= 0)
    parseError(QStringLiteral("Stack is empty"));
  QVariant v = FParseStack[--FStackCount];
  // Resets the slot so that a long text is not held by the unused part of the stack.
  FParseStack[FStackCount] = QVariant();
  return v;
}

// Reduces a value to the few types the operators know: Null, int, 64-bit integer, double, bool and
// text. A type without a case here, such as an unsigned 32-bit integer, raises "Types mismatch".
// Dates become text, so they compare with date literals in an expression as texts do.
QVariant TZParser::NormalizeValue(const QVariant &Value) {
  if (VarIsClear(Value))
    return Null();
  switch (Value.typeId()) {
  case QMetaType::Short:
  case QMetaType::Int:
  case QMetaType::UChar:
  case QMetaType::UShort:
    return QVariant(Value.toInt());
  case QMetaType::Float:
  case QMetaType::Double:
    return QVariant(Value.toDouble());
  case QMetaType::QDateTime:
  case QMetaType::QDate:
  case QMetaType::QTime: {
    double days = 0;
    if (Value.typeId() == QMetaType::QTime) {
      days = Value.toTime().msecsSinceStartOfDay() / double(MSecsPerDay);
    } else {
      const QDateTime dt =
          Value.typeId() == QMetaType::QDate ? Value.toDate().startOfDay() : Value.toDateTime();
      // Days since 30 December 1899 with the time as a fraction: 1 January 1900 at 06:00 is 2.25.
      // A time alone has no day part, so 18:00 is 0.75.
      days = QDate(1899, 12, 30).daysTo(dt.date()) +
             dt.time().msecsSinceStartOfDay() / double(MSecsPerDay);
    }
    return QVariant(DateTimeToSqlText(true, days));
  }
  case QMetaType::QString:
    return Value;
  case QMetaType::QChar:
    return QVariant(QString(Value.toChar()));
  case QMetaType::Bool:
  case QMetaType::LongLong:
    return Value;
  case QMetaType::QByteArray:
    // One character per byte.
    return QVariant(QString::fromLatin1(Value.toByteArray()));
  case QMetaType::QVariant:
    return NormalizeValue(Value.value<QVariant>());
  default:
    parseError(STypesMismatch);
  }
}

// An unknown name gives an empty QVariant, not Null. Evalute relies on the difference: empty means
// "not found", Null is a proper value.
QVariant TZParser::GetVar(const QString &VarName) const {
  const QString name = VarName.toUpper();
  if (name == u"NULL")
    return Null();
  for (int i = 0; i < FVarCount; ++i)
    if (FVars[i].VarName == name)
      return FVars[i].VarValue;
  return QVariant();
}

// Names ignore case, and NULL is reserved, so setting it does nothing. An empty value only
// declares a name: a new one starts as Null, a known one keeps what it has. To clear a variable,
// pass Null() instead.
void TZParser::SetVar(const QString &VarName, const QVariant &VarValue) {
  const QString name = VarName.toUpper();
  if (name == u"NULL")
    return;
  for (int i = 0; i < FVarCount; ++i)
    if (FVars[i].VarName == name) {
      if (!VarIsEmpty(VarValue))
        FVars[i].VarValue = NormalizeValue(VarValue);
      return;
    }
  if (FVarCount >= MaxParseVars)
    return; // evaluating the name reports it as not found
  FVars[FVarCount].VarName = name;
  FVars[FVarCount].VarValue = NormalizeValue(VarValue);
  ++FVarCount;
}

QString TZParser::GetVarName(int VarIndex) const {
  if (VarIndex < 0 || VarIndex >= FVarCount)
    parseError(QStringLiteral("Incorrect variable index"));
  return FVars[VarIndex].VarName;
}

TParseFunc TZParser::GetFunc(const QString &FuncName) const {
  const QString name = FuncName.toUpper();
  for (int i = 0; i < FFuncCount; ++i)
    if (FFuncs[i].FuncName == name)
      return FFuncs[i].FuncPtr;
  return TParseFunc();
}

// Registering a known name replaces its function, built-in ones included; an empty FuncPtr leaves
// the present one in place. When the table is full a new name is dropped, and Evalute reports it
// as not found.
void TZParser::SetFunc(const QString &FuncName, const TParseFunc &FuncPtr) {
  const QString name = FuncName.toUpper();
  for (int i = 0; i < FFuncCount; ++i)
    if (FFuncs[i].FuncName == name) {
      if (FuncPtr)
        FFuncs[i].FuncPtr = FuncPtr;
      return;
    }
  if (FFuncCount >= MaxParseFuncs)
    return;
  FFuncs[FFuncCount].FuncName = name;
  FFuncs[FFuncCount].FuncPtr = FuncPtr;
  ++FFuncCount;
}

QString TZParser::GetFuncName(int FuncIndex) const {
  if (FuncIndex < 0 || FuncIndex >= FFuncCount)
    parseError(QStringLiteral("Incorrect function index"));
  return FFuncs[FuncIndex].FuncName;
}

// ---- compiling --------------------------------------------------------------

namespace {

// A higher level binds tighter. AND, OR and XOR share one level and go from left to right, so "A
// OR B AND C" means (A OR B) AND C. LIKE stands with "+", above the comparisons. Delimiters that
// are no operator get 7 and fail in Evalute with "Incorrect operation".
int operatorLevel(const QString &op) {
  if (op == u"AND" || op == u"OR" || op == u"XOR")
    return 1;
  if (op == u"NOT")
    return 2;
  if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
    return 3;
  if (op == u"+" || op == u"-" || op == u"LIKE" || op == u"STARTING")
    return 4;
  if (op == u"*" || op == u"/" || op == u"%")
    return 5;
  if (op == u"^")
    return 6;
  return 7;
}

} // namespace

// Removes the token it returns from the front of FBuffer. Compile hands a token it cannot use yet
// back with PutBackToken, so that an outer call reads it again.
TZParser::TTokenKind TZParser::ReadToken(QString &Token) {
  const int kind = ExtractSqlTokenSkipEol(FBuffer, Token, dtUnknown);
  if (Token.isEmpty())
    return tokEnd;
  // A name in brackets may contain blanks or be spelled like a keyword: [Order Date], [AND]. It is
  // taken as it stands up to the first "]".
  if (Token == u"[") {
    const int close = FBuffer.indexOf(u']');
    if (close < 0) {
      Token.clear();
      FBuffer.clear();
      return tokEnd;
    }
    Token = FBuffer.left(close);
    FBuffer.remove(0, close + 1);
    return tokVariable;
  }
  if (kind == tkDelimiter) {
    // Joins "<=", ">=" and "<>" only when the second character follows directly; with a blank
    // between, they stay two operators.
    if ((Token == u">" || Token == u"<") && FBuffer.startsWith(u'=')) {
      Token += u'=';
      FBuffer.remove(0, 1);
    } else if (Token == u"<" && FBuffer.startsWith(u'>')) {
      Token += u'>';
      FBuffer.remove(0, 1);
    }
    return tokOperator;
  }
  // N'...' is the national string literal of SQL Server. Without this test the N would be read as
  // a variable with a string after it.
  if (kind == tkWord && (FDatabaseType == dtMsSql || FDatabaseType == dtAdoMs) && Token == u"N" &&
      FBuffer.startsWith(u'\'')) {
    ExtractSqlToken(FBuffer, Token, dtUnknown);
    DeleteQuotes(Token);
    return tokString;
  }
  if (kind == tkWord) {
    const QString upper = asciiUpper(Token);
    if (upper == u"AND" || upper == u"NOT" || upper == u"OR" || upper == u"XOR" ||
        upper == u"LIKE" || upper == u"STARTING") {
      Token = upper;
      return tokOperator;
    }
    if (upper == u"TRUE" || upper == u"FALSE") {
      Token = upper;
      return tokBoolean;
    }
    return tokVariable;
  }
  if (kind == tkNumber) {
    // A number with decimals arrives in pieces: for "12.5" the token is "12", then the point and
    // "5" are taken from the buffer and joined to it.
    if (FBuffer.startsWith(u'.')) {
      FBuffer.remove(0, 1);
      Token += u'.';
      if (!FBuffer.isEmpty() && IsSqlDigit(FBuffer[0])) {
        QString digits;
        ExtractSqlToken(FBuffer, digits, dtUnknown);
        Token += digits;
      }
      return tokFloat;
    }
    return tokInteger;
  }
  if (kind == tkQuoted) {
    // PostgreSQL writes identifiers in double quotes, so there "Name" is a variable; with other
    // databases it is a string like 'Name'.
    const bool variable = FDatabaseType == dtPostgreSql && Token.size() > 1 &&
                          Token.front() == u'"' && Token.back() == u'"';
    DeleteQuotes(Token);
    return variable ? tokVariable : tokString;
  }
  return tokVariable;
}

void TZParser::Emit(const QVariant &Value, TParseItemType Type) {
  if (FParseCount >= MaxParseItems)
    parseError(QStringLiteral("Expression is too long"));
  FParseItems[FParseCount].ItemValue = Value;
  FParseItems[FParseCount].ItemType = Type;
  ++FParseCount;
}

// Adds one operand to the list. FErrCheck 1 means that an operand came just before, so two in a
// row, as in "A B", are a syntax error.
void TZParser::CompileOperand(TTokenKind Kind, const QString &Token) {
  if (FErrCheck == 1)
    parseError(SSyntaxError);
  FErrCheck = 1;
  switch (Kind) {
  case tokVariable: {
    int p = 0;
    while (p < FBuffer.size() && isBlank(FBuffer[p]))
      ++p;
    if (p < FBuffer.size() && FBuffer[p] == u'(') {
      FBuffer.remove(0, p + 1);
      // Remembered to tell "F()" from "F(A)": neither has a comma, but only the second adds items.
      const int start = FParseCount;
      int commas = 0;
      for (;;) {
        FErrCheck = 0;
        Compile(0);
        QString next;
        ReadToken(next);
        if (next == u",") {
          ++commas;
          continue;
        }
        if (next == u")") {
          // The argument count goes behind the arguments, then the name: F(A, B) compiles to A, B,
          // 2, F. The function pops the count first and so knows how many values are its own.
          Emit(QVariant(commas + (FParseCount > start ? 1 : 0)), ptInteger);
          break;
        }
        parseError(SSyntaxError);
      }
      Emit(QVariant(Token.toUpper()), ptFunction);
      FErrCheck = 1;
    } else {
      // Declares the name without touching a value set earlier, so SetVar may be called before or
      // after SetEquation.
      SetVar(Token, QVariant());
      Emit(QVariant(Token), ptVariable);
    }
    break;
  }
  case tokInteger: {
    const qint64 value = StrToInt64(Token);
    Emit(fromInt64(value), ptInteger);
    break;
  }
  case tokFloat: {
    bool ok = false;
    // The C locale makes "." the decimal separator in expressions whatever the user's locale is.
    const double value = QLocale::c().toDouble(Token, &ok);
    if (!ok)
      throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Token));
    Emit(QVariant(value), ptFloat);
    break;
  }
  case tokString:
    Emit(QVariant(Token), ptString);
    break;
  case tokBoolean:
    Emit(QVariant(Token == u"TRUE"), ptBoolean);
    break;
  default:
    parseError(SSyntaxError);
  }
}

// Emits operands as they come and an operator after its right side, which a nested call compiles:
// 1+2*3 gives 1, 2, 3, *, +. Returns the level of the operator that stopped it, which it puts
// back, or at the end, a ")" or a "," the level of its last own operator (0 without one).
// FErrCheck tells what came before: 0 the start of an expression, 1 an operand, 2 an operator.
int TZParser::Compile(int Level) {
  int result = 0;
  for (;;) {
    QString token;
    TTokenKind kind = ReadToken(token);
    if (kind == tokEnd)
      return result;
    // A sign directly before a number where an operand is expected is part of it.
    if (Level >= 3 && Level <= 6 && FErrCheck != 1 && kind == tokOperator &&
        (token == u"+" || token == u"-")) {
      // In "2 * -3" the "-" follows an operator, which would be a syntax error further down, so it
      // joins the number and -3 becomes one operand. In "5 - 3" FErrCheck is 1 and the "-" stays
      // an operator.
      int p = 0;
      while (p < FBuffer.size() && FBuffer[p] <= u' ')
        ++p;
      if (p < FBuffer.size() && IsSqlDigit(FBuffer[p])) {
        QString number;
        kind = ReadToken(number);
        token = token == u"-" ? u'-' + number : number;
        CompileOperand(kind, token);
        continue;
      }
    }
    if (kind == tokOperator && (token == u")" || token == u",")) {
      // Put back because the call that opened the parenthesis or argument list reads it itself to
      // see how the list goes on.
      PutBackToken(FBuffer, token);
      return result;
    }
    if (kind == tokOperator && token == u"(") {
      // The inside is compiled as an expression of its own, at level 0 and with a sign allowed at
      // its start. Afterwards the whole group counts as one operand.
      FErrCheck = 0;
      Compile(0);
      QString close;
      ReadToken(close);
      if (close != u")")
        parseError(SSyntaxError);
      FErrCheck = 1;
      continue;
    }
    if (kind == tokOperator) {
      int level = operatorLevel(token);
      const bool isNot = token == u"NOT";
      if (FErrCheck == 2 && !isNot)
        parseError(SSyntaxError);
      if (FErrCheck == 0) {
        // At the start of an expression only NOT and a sign can stand before the first operand.
        // The sign gets level 6, so -A * B negates A first.
        if (!isNot && token != u"+" && token != u"-")
          parseError(SSyntaxError);
        if (!isNot)
          level = 6;
      }
      // An operator of the same level ends this call too, which makes operators go from left to
      // right: 10 - 4 - 3 is (10 - 4) - 3 = 3. NOT stops only below a higher level, so NOT NOT A
      // can nest.
      if ((!isNot && level <= Level) || (isNot && level < Level)) {
        PutBackToken(FBuffer, token);
        return level;
      }
      // A leading "+" changes nothing and is dropped; FErrCheck stays 0, so an operand is still
      // expected.
      if (FErrCheck == 0 && token == u"+")
        continue;
      if (FErrCheck == 0 && token == u"-")
        token = QStringLiteral("~");
      FErrCheck = 2;
      // Compiles the right operand. A result at or below this level means that an operator was put
      // back for this call or an outer one, or that the text ended. A higher one comes from an
      // operator within the operand, and the loop then looks whether anything is left.
      while (firstNonBlankIsNot(FBuffer, u')')) {
        if (Compile(level) <= level)
          break;
      }
      Emit(QVariant(token), ptDelim);
      result = level;
      continue;
    }
    CompileOperand(kind, token);
  }
}

// Replaces the compiled items but keeps the variables, including names that only an earlier
// expression used; Clear removes those.
void TZParser::SetEquation(const QString &Value) {
  for (int i = 0; i < FParseCount; ++i)
    FParseItems[i] = TParseItem();
  FParseCount = 0;
  FErrCheck = 0;
  FEquation = Value;
  FBuffer = Value;
  Compile(0);
  FBuffer.clear();
}

// ---- evaluating -------------------------------------------------------------

QVariant TZParser::ConvertRight(const QVariant &Left, const QVariant &Right) {
  if (isInt32(Left) || isInt64(Left)) {
    if (isString(Right))
      return QVariant(SqlTextToFloat(Right.toString()));
    if (isInt64(Right))
      return Right;
    if (isInt32(Right))
      return Right;
    if (isBool(Right))
      return QVariant(Right.toBool() ? 1 : 0);
    const double d = toDouble(Right);
    // The bound keeps the rounded value within an int; a larger double is an error, not a 64-bit
    // number.
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
      throw EConvertError(QStringLiteral("Invalid variant type conversion"));
    return QVariant(int(std::nearbyint(d)));
  }
  if (isDouble(Left)) {
    if (isString(Right))
      return QVariant(SqlTextToFloat(Right.toString()));
    return QVariant(toDouble(Right));
  }
  if (isBool(Left)) {
    if (isInt32(Right) || isInt64(Right) || isDouble(Right))
      return QVariant(Right.toDouble() != 0);
    if (isBool(Right))
      return Right;
    if (isString(Right))
      return QVariant(SqlTextToFloat(Right.toString()) != 0);
    parseError(STypesMismatch);
  }
  if (isString(Left))
    return QVariant(toText(Right));
  parseError(STypesMismatch);
}

// Null counts as false here, which sends IIF with a Null condition to its third argument. Any
// number but 0 is true, 0.5 included.
bool TZParser::ToBoolean(const QVariant &Value) {
  if (VarIsClear(Value))
    return false;
  return ConvertRight(QVariant(true), Value).toBool();
}

// An invalid pattern such as "[a" matches nothing and raises no error. The check must come first,
// since likeMatch expects a valid pattern.
bool TZParser::MatchLike(const QString &Text, const QString &Pattern) {
  const QString t = asciiLower(Text), p = asciiLower(Pattern);
  return validPattern(p) && likeMatch(t, p);
}

// Null on either side gives Null. With a text on the left "+" joins texts, so '2' + 3 is '23',
// while the other operators need numbers: '2' * 3 is 6.
QVariant TZParser::Arithmetic(const QString &Op, const QVariant &Left,
                              const QVariant &Right) const {
  if (VarIsNull(Left) || VarIsNull(Right))
    return Null();
  QVariant l = Left;
  QVariant r = ConvertRight(Left, Right);
  if (isString(l) && isString(r)) {
    if (Op == u"+")
      return QVariant(l.toString() + r.toString());
    l = QVariant(strictDouble(l.toString()));
    r = QVariant(strictDouble(r.toString()));
  }
  if (isBool(l))
    l = QVariant(l.toBool() ? 1 : 0);
  if (isBool(r))
    r = QVariant(r.toBool() ? 1 : 0);
  const bool integral = (isInt32(l) || isInt64(l)) && (isInt32(r) || isInt64(r));
  // Division gives a double even for two whole numbers: 7 / 2 is 3.5.
  if (Op == u"/") {
    const double d = toDouble(r);
    if (d == 0)
      throw EConvertError(QStringLiteral("Division by zero"));
    return QVariant(toDouble(l) / d);
  }
  if (Op == u"%") {
    // Both sides are rounded first: 7.5 % 2 is 8 % 2 = 0. The result has the sign of the left
    // side: -7 % 3 is -1.
    const qint64 b = toWhole(r);
    if (b == 0)
      throw EConvertError(QStringLiteral("Division by zero"));
    return fromInt64(toWhole(l) % b);
  }
  // Whole numbers are computed in 64 bits. A result that does not fit is not wrapped around but
  // computed again below as a double, with the precision of one.
  if (integral) {
    const qint64 a = l.toLongLong(), b = r.toLongLong();
    qint64 out = 0;
    bool overflow = false;
    if (Op == u"+")
      overflow = __builtin_add_overflow(a, b, &out);
    else if (Op == u"-")
      overflow = __builtin_sub_overflow(a, b, &out);
    else
      overflow = __builtin_mul_overflow(a, b, &out);
    if (!overflow)
      return fromInt64(out);
  }
  const double a = toDouble(l), b = toDouble(r);
  if (Op == u"+")
    return QVariant(a + b);
  if (Op == u"-")
    return QVariant(a - b);
  return QVariant(a * b);
}

// The result is a bool, not Null, even when an operand is Null. "<=" and ">=" only ask that the
// opposite order did not come out, so an outcome that is no order at all passes both.
QVariant TZParser::Compare(const QString &Op, QVariant Left, QVariant Right, bool Trim) const {
  if (!VarIsNull(Left) && !VarIsNull(Right))
    Right = ConvertRight(Left, Right);
  // With Trim, trailing blanks do not count, as for values of fixed-width columns: "abc  " equals
  // "abc".
  if (Trim && isString(Left) && (Op == u"=" || Op == u"<" || Op == u">")) {
    Left = QVariant(TrimRight(Left.toString()));
    Right = QVariant(TrimRight(Right.toString()));
  }
  const TVarCompareResult c = VarCompare(Left, Right);
  if (Op == u"=")
    return QVariant(c == crEqual);
  if (Op == u"<>")
    return QVariant(c != crEqual);
  if (Op == u"<")
    return QVariant(c == crLessThan);
  if (Op == u">")
    return QVariant(c == crGreaterThan);
  if (Op == u"<=")
    return QVariant(c != crGreaterThan);
  return QVariant(c != crLessThan);
}

// Operands are pushed and operators replace theirs by the result, so a well-formed expression
// leaves exactly one value. An empty expression fails at the last Pop with "Stack is empty".
QVariant TZParser::Evalute() {
  // An evaluation that threw may have left values on the stack.
  while (FStackCount > 0)
    Pop();
  bool trim = false;
  for (int i = 0; i < FParseCount; ++i) {
    const TParseItem &item = FParseItems[i];
    switch (item.ItemType) {
    case ptFunction: {
      const QString name = item.ItemValue.toString();
      // Looked up at each evaluation and not while compiling, so a function may be registered or
      // replaced after SetEquation.
      const TParseFunc func = GetFunc(name);
      if (!func)
        parseError(Format(QStringLiteral("Function = \"%s\" not found"), {name}));
      Push(func(this));
      break;
    }
    case ptVariable: {
      const QVariant value = GetVar(item.ItemValue.toString());
      if (VarIsEmpty(value))
        parseError(
            Format(QStringLiteral("Variable = \"%s\" not found"), {item.ItemValue.toString()}));
      Push(value);
      break;
    }
    case ptString: {
      const QString text = item.ItemValue.toString();
      // The latest string literal decides for the "=", "<" and ">" after it: NAME = 'abc' ignores
      // trailing blanks, NAME = 'abc ' compares them, since the literal ends in one.
      trim = text.isEmpty() || text.back() > u' ';
      Push(item.ItemValue);
      break;
    }
    case ptInteger:
    case ptFloat:
    case ptBoolean:
      Push(item.ItemValue);
      break;
    case ptDelim: {
      const QString op = item.ItemValue.toString();
      if (op == u"~" || op == u"NOT") {
        const QVariant v = Pop();
        if (VarIsNull(v)) {
          Push(Null());
        } else if (op == u"NOT") {
          Push(QVariant(!ToBoolean(v)));
        } else if (isInt32(v) || isInt64(v)) {
          qint64 out;
          // Negated in 64 bits, so -2147483648 becomes 2147483648. The smallest 64-bit number has
          // no positive counterpart there and becomes a double.
          Push(__builtin_sub_overflow(qint64(0), v.toLongLong(), &out) ? QVariant(-v.toDouble())
                                                                       : fromInt64(out));
        } else {
          Push(QVariant(-toDouble(v)));
        }
        break;
      }
      // The right operand was pushed last and so comes off first.
      const QVariant right = Pop();
      const QVariant left = Pop();
      if (op == u"+" || op == u"-" || op == u"*" || op == u"/" || op == u"%") {
        Push(Arithmetic(op, left, right));
      } else if (op == u"=" || op == u"<" || op == u">") {
        Push(Compare(op, left, right, trim));
      } else if (op == u">=" || op == u"<=" || op == u"<>") {
        Push(Compare(op, left, right, false));
      } else if (op == u"AND" || op == u"OR" || op == u"XOR") {
        // Null on either side gives Null, even for FALSE AND NULL. Both sides have been evaluated
        // by now; nothing is skipped when the left one settles the result.
        if (VarIsNull(left) || VarIsNull(right)) {
          Push(Null());
          break;
        }
        const QVariant r = ConvertRight(left, right);
        // A bool on the left makes the operator logical, a number makes it work on bits: 6 AND 3
        // is 2, 6 OR 3 is 7, 6 XOR 3 is 5.
        if (isBool(left)) {
          const bool a = left.toBool(), b = r.toBool();
          Push(QVariant(op == u"AND" ? (a && b) : op == u"OR" ? (a || b) : (a != b)));
        } else if (isString(left)) {
          parseError(STypesMismatch);
        } else {
          const qint64 a = toWhole(left), b = toWhole(r);
          Push(fromInt64(op == u"AND" ? (a & b) : op == u"OR" ? (a | b) : (a ^ b)));
        }
      } else if (op == u"^") {
        if (VarIsNull(left) || VarIsNull(right)) {
          Push(Null());
          break;
        }
        const double base = toDouble(left), exponent = toDouble(right);
        // std::pow gives NaN for a negative base with a fractional exponent, so the power is taken
        // of the absolute value and the sign set afterwards: for -2 and 3 it is 8, then -8, as 3
        // is odd. The bound on the exponent keeps the cast within 64 bits.
        double value = std::pow(std::fabs(base), exponent);
        if (base < 0 && std::fabs(exponent) < 9.2e18 && (qint64(std::nearbyint(exponent)) % 2 != 0))
          value = -value;
        Push(QVariant(value));
      } else if (op == u"LIKE" || op == u"STARTING") {
        if (VarIsNull(left) || VarIsNull(right)) {
          Push(Null());
          break;
        }
        const QString text = toText(left), pattern = toText(right);
        if (op == u"LIKE")
          Push(QVariant(MatchLike(text, pattern)));
        else
          Push(QVariant(asciiLower(text).startsWith(asciiLower(pattern))));
      } else {
        parseError(QStringLiteral("Incorrect operation"));
      }
      break;
    }
    }
  }
  QVariant result = Pop();
  // More than one value left means operands without an operator, or a function that did not pop
  // its count and arguments.
  if (FStackCount > 0) {
    while (FStackCount > 0)
      Pop();
    parseError(QStringLiteral("Evalution error"));
  }
  return result;
}

// ---- built-in functions -----------------------------------------------------

namespace {

// Pops the argument count and the arguments (first argument first).
std::vector<QVariant> popArguments(TZParser *Sender, const QString &Name, int Min, int Max) {
  // Compile puts the count on top of the arguments. Both are popped before the count is checked,
  // and the last argument comes first, hence the loop downwards. Max below 0 means no upper limit.
  const int count = Sender->Pop().toInt();
  std::vector<QVariant> args(size_t(std::max(count, 0)));
  for (int i = count - 1; i >= 0; --i)
    args[size_t(i)] = Sender->Pop();
  if (count < Min || (Max >= 0 && count > Max))
    throw EParseException(Format(QStringLiteral("Incorrect params in function = \"%s\""), {Name}));
  return args;
}

TVarCompareResult compareValues(const QVariant &a, const QVariant &b) {
  if (VarIsNull(a) || VarIsNull(b))
    return VarCompare(a, b);
  return VarCompare(a, TZParser::ConvertRight(a, b));
}

// The parameter's type picks the double overload of functions such as std::sin. The result is a
// double even for a whole argument, and Null stays Null.
TParseFunc mathFunction(const QString &name, double (*f)(double)) {
  return [name, f](TZParser *Sender) -> QVariant {
    const auto args = popArguments(Sender, name, 1, 1);
    if (VarIsNull(args[0]))
      return Null();
    return QVariant(f(toDouble(args[0])));
  };
}

} // namespace

// Goes through SetFunc like any other registration, so a caller can replace a built-in function by
// its name.
void TZParser::RegisterBuiltIns() {
  SetFunc(QStringLiteral("NOW"), [](TZParser *Sender) -> QVariant {
    // Called for its effect: it takes the count 0 off the stack, which would otherwise remain
    // under the result, and refuses arguments.
    popArguments(Sender, QStringLiteral("NOW"), 0, 0);
    return QVariant(DateTimeToStr(Now()));
  });
  SetFunc(QStringLiteral("MAX"), [](TZParser *Sender) -> QVariant {
    const auto args = popArguments(Sender, QStringLiteral("MAX"), 1, -1);
    // The best value so far keeps its own type, and on a tie the earlier argument stays.
    QVariant best = args[0];
    for (size_t i = 1; i < args.size(); ++i)
      if (compareValues(args[i], best) == crGreaterThan)
        best = args[i];
    return best;
  });
  SetFunc(QStringLiteral("MIN"), [](TZParser *Sender) -> QVariant {
    const auto args = popArguments(Sender, QStringLiteral("MIN"), 1, -1);
    QVariant best = args[0];
    for (size_t i = 1; i < args.size(); ++i)
      if (compareValues(args[i], best) == crLessThan)
        best = args[i];
    return best;
  });
  SetFunc(QStringLiteral("IIF"), [](TZParser *Sender) -> QVariant {
    const auto args = popArguments(Sender, QStringLiteral("IIF"), 3, 3);
    // Both branches were evaluated before this call, so IIF(X = 0, 0, 1 / X) still fails with
    // "Division by zero" when X is 0.
    return ToBoolean(args[0]) ? args[1] : args[2];
  });
  SetFunc(QStringLiteral("SUM"), [](TZParser *Sender) -> QVariant {
    const auto args = popArguments(Sender, QStringLiteral("SUM"), 1, -1);
    // Adds from the last argument to the first, so the last one's type leads: SUM(1, 2.5) is 2.5 +
    // 1 = 3.5, and SUM('a', 'b') is 'ba'. One Null makes the sum Null.
    QVariant sum = args.back();
    for (int i = int(args.size()) - 2; i >= 0; --i)
      sum = Sender->Arithmetic(QStringLiteral("+"), sum, args[size_t(i)]);
    return sum;
  });
  SetFunc(QStringLiteral("SIN"), mathFunction(QStringLiteral("SIN"), std::sin));
  SetFunc(QStringLiteral("COS"), mathFunction(QStringLiteral("COS"), std::cos));
  SetFunc(QStringLiteral("TAN"), mathFunction(QStringLiteral("TAN"), std::tan));
  SetFunc(QStringLiteral("EXP"), mathFunction(QStringLiteral("EXP"), std::exp));
  SetFunc(QStringLiteral("LN"), mathFunction(QStringLiteral("LN"), std::log));
  SetFunc(QStringLiteral("ABS"), mathFunction(QStringLiteral("ABS"), std::fabs));
  SetFunc(QStringLiteral("SQRT"), mathFunction(QStringLiteral("SQRT"), std::sqrt));
  SetFunc(QStringLiteral("INLIST"), [](TZParser *Sender) -> QVariant {
    // The first argument is the value sought, the rest is the list, which needs at least two
    // entries. Each entry is converted to the type of the value sought.
    const auto args = popArguments(Sender, QStringLiteral("INLIST"), 3, -1);
    for (size_t i = 1; i < args.size(); ++i)
      if (compareValues(args[0], args[i]) == crEqual)
        return QVariant(true);
    return QVariant(false);
  });
  SetFunc(QStringLiteral("BETWEEN"), [](TZParser *Sender) -> QVariant {
    const auto args = popArguments(Sender, QStringLiteral("BETWEEN"), 3, 3);
    // Both limits belong to the range: BETWEEN(5, 1, 5) is true.
    return QVariant(compareValues(args[0], args[1]) != crLessThan &&
                    compareValues(args[0], args[2]) != crGreaterThan);
  });
}
