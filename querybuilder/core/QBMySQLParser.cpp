/*
 * Adapts the shared SQL scanner and SELECT parser to MySQL. The scanner overrides decide where
 * quoted text, comments and operators begin and end, and turn names and strings into text the
 * server can read back. Parsing a SELECT moves from DoSelect, which takes the option words and the
 * filter word, to the columns and clauses of the base class and then to DoAppendix for LIMIT. What
 * they find is stored in one TQBMySQLOptions object, which the parser owns, and GetExpression
 * writes it back in a fixed order. ClearModel empties it together with the base model.
 */
#include "querybuilder/core/QBMySQLParser.h"

#include "querybuilder/core/QBUtils.h"

#include "sqllang/SqlTextRoutines.h"

#include <QSet>

// ---------------------------------------------------------------------------
// TQBMySQLScanner

bool TQBMySQLScanner::IsQuoteEnd(QChar Ch, const QString &Token, QChar NextCh, QChar Quote) const {
  // A quote with another quote behind it may open a doubled pair, so it is never the end. In a'''
  // the first two quotes are passed over this way and the walk below decides about the third.
  if (Ch != Quote || NextCh == Quote)
    return false;
  // Walk the text read so far: a backslash escapes the character after it,
  // a doubled quote stands for one. A quote is left over when Ch is the
  // second of a doubled pair; a backslash is left over when it escapes Ch.
  bool pending = false;
  for (int i = 0; i < Token.size();) {
    const QChar c = Token[i];
    pending = false;
    if (c == QLatin1Char('\\') && Quote != QLatin1Char('`')) {
      if (i + 1 >= Token.size())
        return false;
      i += 2;
    } else if (c == Quote) {
      if (i + 1 < Token.size() && Token[i + 1] == Quote) {
        i += 2;
      } else {
        pending = true;
        ++i;
      }
    } else {
      ++i;
    }
  }
  // After a' the quote Ch completes a pair and the literal goes on; after a'' the pair is already
  // complete and Ch closes the literal.
  return !pending;
}

bool TQBMySQLScanner::IsLineCommentAt(int Pos) const {
  if (At(Pos) == QLatin1Char('#'))
    return true;
  if (!TQBSQLScanner::IsLineCommentAt(Pos))
    return false;
  const QChar after = At(Pos + 2);
  return after.isNull() || after.isSpace() || after.category() == QChar::Other_Control;
}

// Tests only what follows the two characters at Pos, so the caller must know that a comment opens
// there. An empty result means an ordinary comment.
QString TQBMySQLScanner::RunCommentAt(int Pos) const {
  if (At(Pos + 2) == QLatin1Char('!'))
    return QStringLiteral("/*!");
  if (At(Pos + 2) == QLatin1Char('M') && At(Pos + 3) == QLatin1Char('!'))
    return QStringLiteral("/*M!");
  return QString();
}

bool TQBMySQLScanner::IsOperation(const QString &S) const {
  if (TQBSQLScanner::IsOperation(S))
    return true;
  for (const char *w : {"DIV", "REGEXP", "RLIKE"})
    if (S.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
      return true;
  if (S.compare(QLatin1String("MOD"), Qt::CaseInsensitive) != 0)
    return false;
  // Looks ahead from the scan position, so the answer for MOD holds only while the scanner stands
  // right behind that word. In "a MOD 2" the next character is 2 and MOD is an operator; in "MOD
  // (a, 2)" the blank is skipped, the bracket is found and MOD is a function.
  int next = Position();
  while (IsSpace(At(next)) || IsLineBreakAt(next))
    ++next;
  return At(next) != QLatin1Char('(');
}

bool TQBMySQLScanner::IsNegatedOperation(const QString &S) const {
  return S.compare(QLatin1String("REGEXP"), Qt::CaseInsensitive) == 0 ||
         S.compare(QLatin1String("RLIKE"), Qt::CaseInsensitive) == 0;
}

bool TQBMySQLScanner::IsLiteralPrefix(const QString &Word) const {
  if (TQBSQLScanner::IsLiteralPrefix(Word))
    return true;
  // The name is not checked against a list of character sets: _utf8mb4 passes, but so does any
  // underscore followed by ASCII letters and digits. A lone _ fails, and so does _my_set because
  // of its second underscore.
  if (Word.size() < 2 || Word[0] != QLatin1Char('_'))
    return false;
  for (int i = 1; i < Word.size(); ++i)
    if (!(Word[i].isLetterOrNumber() && Word[i].unicode() < 128))
      return false;
  return true;
}

// A word added here also counts as reserved in IsReservedWord until it is entered in the
// unreserved list there.
QString TQBMySQLScanner::CommaKeywords() const {
  return QStringLiteral(
      "ACTION,ADD,AGGREGATE,ALL,ALTER,AFTER,AND,AS,ASC,AVG_ROW_LENGTH,AUTO_INCREMENT,BETWEEN,"
      "BIGINT,BIT,BINARY,BLOB,BOOL,BOTH,BY,CASCADE,CASE,CHAR,CHARACTER,CHANGE,CHECK,CHECKSUM,"
      "COLUMN,COLUMNS,COMMENT,CONSTRAINT,CREATE,CROSS,CURRENT_DATE,CURRENT_TIME,CURRENT_TIMESTAMP,"
      "DATA,DATABASE,DATABASES,DATE,DATETIME,DAY,DAY_HOUR,DAY_MINUTE,DAY_SECOND,DAYOFMONTH,"
      "DAYOFWEEK,DAYOFYEAR,DEC,DECIMAL,DEFAULT,DELAYED,DELAY_KEY_WRITE,DELETE,DESC,DESCRIBE,"
      "DISTINCT,DISTINCTROW,DOUBLE,DROP,END,ELSE,ESCAPE,ESCAPED,ENCLOSED,ENUM,EXPLAIN,EXISTS,"
      "FIELDS,FILE,FIRST,FLOAT,FLOAT4,FLOAT8,FLUSH,FOREIGN,FROM,FOR,FULL,FUNCTION,GLOBAL,GRANT,"
      "GRANTS,GROUP,HAVING,HEAP,HIGH_PRIORITY,HOUR,HOUR_MINUTE,HOUR_SECOND,HOSTS,IDENTIFIED,"
      "IGNORE,IN,INDEX,INFILE,INNER,INSERT,INSERT_ID,INT,INTEGER,INTERVAL,INT1,INT2,INT3,INT4,INT8,"
      "INTO,IS,ISAM,JOIN,KEY,KEYS,KILL,LAST_INSERT_ID,LEADING,LEFT,LENGTH,LIKE,LINES,LIMIT,LOAD,"
      "LOCAL,LOCK,LOGS,LONG,LONGBLOB,LONGTEXT,LOW_PRIORITY,MAX,MAX_ROWS,MATCH,MEDIUMBLOB,"
      "MEDIUMTEXT,MEDIUMINT,MIDDLEINT,MIN_ROWS,MINUTE,MINUTE_SECOND,MODIFY,MONTHNAME,MYISAM,"
      "NATURAL,NUMERIC,NO,NOT,NULL,ON,OPTIMIZE,OPTION,OPTIONALLY,OR,ORDER,OUTER,OUTFILE,PACK_KEYS,"
      "PARTIAL,PRECISION,PRIMARY,PROCEDURE,PROCESS,PROCESSLIST,PRIVILEGES,READ,REAL,REFERENCES,"
      "RELOAD,REGEXP,RENAME,REPLACE,RESTRICT,RETURNS,REVOKE,RIGHT,RLIKE,ROW,ROWS,SECOND,SELECT,"
      "SET,SHOW,SHUTDOWN,SMALLINT,SONAME,SQL_BIG_TABLES,SQL_BIG_SELECTS,SQL_LOW_PRIORITY_UPDATES,"
      "SQL_LOG_OFF,SQL_LOG_UPDATE,SQL_SELECT_LIMIT,SQL_SMALL_RESULT,SQL_BIG_RESULT,SQL_WARNINGS,"
      "STRAIGHT_JOIN,STARTING,STATUS,STRING,TABLE,TABLES,TEMPORARY,TERMINATED,TEXT,THEN,TIME,"
      "TIMESTAMP,TINYBLOB,TINYTEXT,TINYINT,TRAILING,TO,TYPE,USE,USING,UNIQUE,UNLOCK,UNSIGNED,"
      "UPDATE,USAGE,VALUES,VARCHAR,VARIABLES,VARYING,VARBINARY,WITH,WRITE,WHEN,WHERE,YEAR_MONTH,"
      "ZEROFILL,UNION");
}

bool TQBMySQLScanner::IsReservedWord(const QString &S) const {
  // The words of the keyword list that the server lets name a column, a
  // table or an alias without quotes.
  static const QSet<QString> unreserved = [] {
    const QStringList words =
        QStringLiteral(
            "ACTION,AFTER,AGGREGATE,AUTO_INCREMENT,AVG_ROW_LENGTH,BIT,BOOL,CHECKSUM,COLUMNS,"
            "COMMENT,DATA,DATE,DATETIME,DAY,DAYOFMONTH,DAYOFWEEK,DAYOFYEAR,DELAY_KEY_WRITE,END,"
            "ENUM,ESCAPE,FIELDS,FILE,FIRST,FLUSH,FULL,FUNCTION,GLOBAL,GRANTS,HEAP,HOSTS,HOUR,"
            "IDENTIFIED,INSERT_ID,ISAM,LAST_INSERT_ID,LENGTH,LOCAL,LOGS,MAX,MAX_ROWS,MINUTE,"
            "MIN_ROWS,MODIFY,MONTHNAME,MYISAM,NO,OPTION,PACK_KEYS,PARTIAL,PRIVILEGES,PROCESS,"
            "PROCESSLIST,RELOAD,RETURNS,ROW,SECOND,SHUTDOWN,SONAME,SQL_BIG_SELECTS,SQL_BIG_TABLES,"
            "SQL_LOG_OFF,SQL_LOG_UPDATE,SQL_LOW_PRIORITY_UPDATES,SQL_SELECT_LIMIT,SQL_WARNINGS,"
            "STATUS,STRING,TABLES,TEMPORARY,TEXT,TIME,TIMESTAMP,TYPE,VARIABLES")
            .split(QLatin1Char(','));
    return QSet<QString>(words.begin(), words.end());
  }();
  // The set holds upper-case words, hence the conversion of S. COMMENT is a keyword yet free as a
  // name; SELECT is not in the set and stays reserved.
  return IsKeyword(S) && !unreserved.contains(S.toUpper());
}

QString TQBMySQLScanner::CommaFunctions() const {
  return QStringLiteral(
      "ABS,ACOS,ADDDATE,ADDTIME,AES_DECRYPT,AES_ENCRYPT,AREA,ASBINARY,ASIN,ASTEXT,ASWKB,ASWKT,"
      "ATAN,ATAN2,BENCHMARK,BIN,BIT_AND,BIT_COUNT,BIT_LENGTH,BIT_OR,BIT_XOR,CAST,CEIL,CEILING,"
      "CENTROID,CHARACTER_LENGTH,CHAR_LENGTH,COALESCE,COERCIBILITY,COMPRESS,CONCAT,CONCAT_WS,"
      "CONNECTION_ID,CONV,CONVERT_TZ,COS,COT,COUNT,CRC32,CROSSES,CURDATE,CURTIME,DATE,DATEDIFF,"
      "DATE_ADD,DATE_FORMAT,DATE_SUB,DAYNAME,DAYOFMONTH,DAYOFWEEK,DAYOFYEAR,DECODE,DEGREES,"
      "DES_DECRYPT,DES_ENCRYPT,DIMENSION,DISJOINT,ELT,ENCODE,ENCRYPT,ENDPOINT,ENVELOPE,EQUALS,EXP,"
      "EXPORT_SET,EXTERIORRING,EXTRACT,FIELD,FIND_IN_SET,FLOOR,FORMAT,FOUND_ROWS,FROM_DAYS,"
      "FROM_UNIXTIME,GEOMCOLLFROMTEXT,GEOMCOLLFROMWKB,GEOMETRYCOLLECTIONFROMTEXT,"
      "GEOMETRYCOLLECTIONFROMWKB,GEOMETRYFROMTEXT,GEOMETRYFROMWKB,GEOMETRYN,GEOMETRYTYPE,"
      "GEOMFROMTEXT,GEOMFROMWKB,GET_LOCK,GLENGTH,GREATEST,GROUP_CONCAT,GROUP_UNIQUE_USERS,HEX,IF,"
      "IFNULL,INET_ATON,INET_NTOA,INSTR,INTERIORRINGN,INTERSECTS,ISCLOSED,ISEMPTY,ISNULL,ISSIMPLE,"
      "IS_FREE_LOCK,IS_USED_LOCK,LAST_DAY,LAST_INSERT_ID,LCASE,LEAST,LEFT,LENGTH,LINEFROMTEXT,"
      "LINEFROMWKB,LINESTRINGFROMTEXT,LINESTRINGFROMWKB,LN,LOAD_FILE,LOCATE,LOG,LOG10,LOG2,LOWER,"
      "LPAD,LTRIM,MAKEDATE,MAKETIME,MAKE_SET,MASTER_POS_WAIT,MAX,MBRCONTAINS,MBRDISJOINT,MBREQUAL,"
      "MBRINTERSECTS,MBROVERLAPS,MBRTOUCHES,MBRWITHIN,MD5,MID,MIN,MLINEFROMTEXT,MLINEFROMWKB,"
      "MONTHNAME,MPOINTFROMTEXT,MPOINTFROMWKB,MPOLYFROMTEXT,MPOLYFROMWKB,MULTILINESTRINGFROMTEXT,"
      "MULTILINESTRINGFROMWKB,MULTIPOINTFROMTEXT,MULTIPOINTFROMWKB,MULTIPOLYGONFROMTEXT,"
      "MULTIPOLYGONFROMWKB,NOW,NULLIF,NUMGEOMETRIES,NUMINTERIORRINGS,NUMPOINTS,OCT,OCTET_LENGTH,"
      "ORD,OVERLAPS,PERIOD_ADD,PERIOD_DIFF,PI,POINTFROMTEXT,POINTFROMWKB,POINTN,POLYFROMTEXT,"
      "POLYFROMWKB,POLYGONFROMTEXT,POLYGONFROMWKB,POSITION,POW,POWER,QUOTE,RADIANS,RAND,"
      "RELEASE_LOCK,REVERSE,ROUND,ROW_COUNT,RPAD,RTRIM,SEC_TO_TIME,SESSION_USER,SHA,SHA1,SIGN,SIN,"
      "SOUNDEX,SPACE,SQRT,SRID,STARTPOINT,STD,STDDEV,STRCMP,STR_TO_DATE,SUBDATE,SUBSTR,SUBSTRING,"
      "SUBSTRING_INDEX,SUBTIME,SUM,SYSDATE,SYSTEM_USER,TAN,TIMEDIFF,TIME_FORMAT,TIME_TO_SEC,"
      "TOUCHES,TO_DAYS,TRIM,UCASE,UNCOMPRESS,UNCOMPRESSED_LENGTH,UNHEX,UNIQUE_USERS,"
      "UNIX_TIMESTAMP,UPPER,UUID,VARIANCE,VERSION,WEEKDAY,WEEKOFYEAR,WITHIN,X,Y,YEARWEEK,YEAR,"
      "MONTH");
}

QString TQBMySQLScanner::CommaCompareOperators() const {
  return QStringLiteral("=,<>,!=,<,<=,>,>=,\" LIKE \"");
}

// Accepts exactly one quoted name. The closing backquote must not serve as half of a pair, hence
// the bound S.size() - 1: in `a`` the third character has no partner left and the text is refused.
// ```x``` passes with two inner pairs, and `a`.`b` fails at its second backquote. Two backquotes
// with nothing between them pass.
bool TQBMySQLScanner::IsWellQuoted(const QString &S) {
  if (S.size() < 2 || S.front() != QLatin1Char('`') || S.back() != QLatin1Char('`'))
    return false;
  for (int i = 1; i < S.size() - 1; ++i) {
    if (S[i] != QLatin1Char('`'))
      continue;
    if (i + 1 < S.size() - 1 && S[i + 1] == QLatin1Char('`'))
      ++i;
    else
      return false;
  }
  return true;
}

bool TQBMySQLScanner::NeedQuotes(const QString &Ident) const {
  return !IsWellQuoted(Ident);
}

QString TQBMySQLScanner::QuoteName(const QString &S) const {
  // A quoted star would name a column called * instead of standing for all columns.
  if (S.isEmpty() || S == QLatin1String("*"))
    return S;
  if (IsWellQuoted(S))
    return QuoteIdentifiers() ? S : DequoteName(S, QLatin1Char('`'));
  return QuoteIdentifiers() ? QuoteMySqlIdentifier(S) : S;
}

QString TQBMySQLScanner::QuoteTokenName(const QString &Token) const {
  // The bare name: quoted whole, also when it looks quoted itself (```x```
  // is the name `x`); a name that came with a dot is quoted already.
  if (TokenRequoted())
    return QuoteName(Token);
  return QuoteIdentifiers() && !Token.isEmpty() ? QuoteMySqlIdentifier(Token) : Token;
}

QString TQBMySQLScanner::ProcessName(const QString &S) const {
  // Takes a dotted name apart, where QuoteName treats its text as one name: a.b becomes `a`.`b`
  // here and `a.b` there.
  if (!QuoteIdentifiers() || S.isEmpty() || S == QLatin1String("*") || IsWellQuoted(S))
    return S;
  // Parts at the dots outside well-formed quoted parts; a part that is not
  // a well-formed quoted name is quoted whole, its backquotes doubled.
  QStringList parts;
  QString part;
  bool inQuote = false;
  for (int i = 0; i < S.size(); ++i) {
    const QChar c = S[i];
    if (c == QLatin1Char('`')) {
      // A doubled backquote is copied as a pair and leaves inQuote alone. Read singly, its first
      // half would close the part and a later dot inside the quotes would split the name.
      if (inQuote && i + 1 < S.size() && S[i + 1] == QLatin1Char('`')) {
        part += c;
        part += c;
        ++i;
        continue;
      }
      // A backquote opens a quoted part only as its first character; a later single one can only
      // close it. So `a.b`.c gives the parts `a.b` and c, while a`b.c gives a`b and c, the first
      // of which is then quoted as `a``b`.
      inQuote = part.isEmpty() ? true : (inQuote ? false : inQuote);
      part += c;
      continue;
    }
    if (c == QLatin1Char('.') && !inQuote) {
      parts << part;
      part.clear();
      continue;
    }
    part += c;
  }
  parts << part;
  for (QString &p : parts)
    if (!IsWellQuoted(p))
      p = QuoteMySqlIdentifier(p);
  return parts.join(QLatin1Char('.'));
}

QString TQBMySQLScanner::QuoteStr(const QString &S) const {
  // A literal as typed stays as it is; any other text is made one.
  if (S.size() > 1 && (S.front() == QLatin1Char('\'') || S.front() == QLatin1Char('"')) &&
      S.back() == S.front()) {
    // Equal quotes at both ends do not prove a single literal. 'it''s' is kept because its inner
    // quotes are paired; 'a' + 'b' has single ones inside, so whole turns false and the entire
    // text is escaped as data.
    const QChar q = S.front();
    const QString inner = S.mid(1, S.size() - 2);
    bool whole = true;
    for (int i = 0; i < inner.size() && whole; ++i) {
      if (inner[i] == QLatin1Char('\\'))
        ++i;
      else if (inner[i] == q)
        whole = i + 1 < inner.size() && inner[++i] == q;
    }
    if (whole)
      return S;
  }
  return EscapeMySqlString(S, true);
}

bool TQBMySQLScanner::IsValueWord(const QString &S) const {
  for (const char *w :
       {"TRUE", "FALSE", "UNKNOWN", "CURRENT_USER", "LOCALTIME", "LOCALTIMESTAMP", "UTC_DATE",
        "UTC_TIME", "UTC_TIMESTAMP", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"})
    if (S.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

bool TQBMySQLScanner::IsCallWord(const QString &S) const {
  // These words are in the keyword list and not in CommaFunctions, yet they can open a call, as in
  // REPLACE(s, 'a', 'b'). The lookup is exact, so S has to be in upper case, while IsValueWord
  // ignores case.
  static const QSet<QString> calls = {
      QStringLiteral("CHAR"),         QStringLiteral("CURRENT_DATE"),
      QStringLiteral("CURRENT_TIME"), QStringLiteral("CURRENT_TIMESTAMP"),
      QStringLiteral("DATABASE"),     QStringLiteral("DAY"),
      QStringLiteral("HOUR"),         QStringLiteral("INSERT"),
      QStringLiteral("MINUTE"),       QStringLiteral("REPLACE"),
      QStringLiteral("RIGHT"),        QStringLiteral("SECOND"),
      QStringLiteral("TIME"),         QStringLiteral("TIMESTAMP")};
  return calls.contains(S);
}

// ---------------------------------------------------------------------------
// TQBMySQLOptions

namespace {

// The select options in the order of TQBMySQLSelectOption, which is the
// order they are written in.
const char *const kOptionWords[] = {"STRAIGHT_JOIN",     "SQL_SMALL_RESULT",   "SQL_BIG_RESULT",
                                    "SQL_BUFFER_RESULT", "HIGH_PRIORITY",      "SQL_CACHE",
                                    "SQL_NO_CACHE",      "SQL_CALC_FOUND_ROWS"};

} // namespace

QString TQBMySQLOptions::Keyword(const QString &S) const {
  return FParser ? FParser->ProcessKeyword(S) : S;
}

QString TQBMySQLOptions::OptionsScript() const {
  QStringList present;
  // Each enum value is also the index into kOptionWords, so the enum, the table and these bounds
  // have to change together; the eight bits of the set are all in use. Words come out in enum
  // order, not as typed: SQL_CACHE HIGH_PRIORITY is written as HIGH_PRIORITY SQL_CACHE, with a
  // blank behind it for the next word.
  for (int o = mysoStraightJoin; o <= mysoSQLCalcFoundRows; ++o)
    if (FSelectOptions.Has(TQBMySQLSelectOption(o)))
      present << Keyword(QString::fromLatin1(kOptionWords[o]));
  return present.isEmpty() ? QString() : present.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

QString TQBMySQLOptions::FilterScript() const {
  switch (FFilter) {
  case myfoDistinct:
    return Keyword(QStringLiteral("DISTINCT")) + QLatin1Char(' ');
  case myfoDistinctRow:
    return Keyword(QStringLiteral("DISTINCTROW")) + QLatin1Char(' ');
  case myfoAll:
    return Keyword(QStringLiteral("ALL")) + QLatin1Char(' ');
  case myfoNone:
    break;
  }
  return QString();
}

QString TQBMySQLOptions::LimitScript() const {
  const QString LIMIT = Keyword(QStringLiteral("LIMIT"));
  // Offset 10 with 5 rows gives LIMIT 10, 5. Without an offset only the row count is written, and
  // a count of 0 needs FLimitGiven: LIMIT 0 asks for no rows, while a missing clause sets no
  // limit.
  if (FLimitOffset > 0)
    return LIMIT + QStringLiteral(" %1, %2").arg(FLimitOffset).arg(FLimitRows);
  if (FLimitRows > 0 || FLimitGiven)
    return LIMIT + QStringLiteral(" %1").arg(FLimitRows);
  return QString();
}

void TQBMySQLOptions::Clear() {
  FLimitRows = 0;
  FLimitOffset = 0;
  FSelectOptions = TQBMySQLSelectOptions();
  FFilter = myfoNone;
  FLimitGiven = false;
}

void TQBMySQLOptions::Assign(TPersistent *Source) {
  if (auto *src = dynamic_cast<TQBMySQLOptions *>(Source)) {
    // FParser is not copied: the target goes on forming its keywords with its own parser.
    FFilter = src->FFilter;
    FLimitRows = src->FLimitRows;
    FLimitOffset = src->FLimitOffset;
    FSelectOptions = src->FSelectOptions;
    FLimitGiven = src->FLimitGiven;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TQBMySelectParser

TQBMySelectParser::TQBMySelectParser(TQBQueryPage *AParent)
    : TQBSelectParser(AParent), FMySQLOptions(std::make_unique<TQBMySQLOptions>(this)) {}

TQBMySelectParser::~TQBMySelectParser() = default;

void TQBMySelectParser::SetMySQLOptions(TQBMySQLOptions *Value) {
  // Copies the values and takes no ownership of Value. The object behind MySQLOptions() stays the
  // same, so pointers to it remain valid.
  if (Value != FMySQLOptions.get())
    FMySQLOptions->Assign(Value);
}

std::unique_ptr<TQBSQLScanner> TQBMySelectParser::CreateScanner() {
  return std::make_unique<TQBMySQLScanner>();
}

QString TQBMySelectParser::CommaAggregates() const {
  return QStringLiteral("COUNT,AVG,MIN,MAX,SUM,GROUP_CONCAT,VARIANCE,STD,STDDEV,BIT_OR,BIT_AND");
}

void TQBMySelectParser::InitOperators() {
  FillOperators({"=", "<>", "!=", "<", ">", "<=", ">="});
}

void TQBMySelectParser::SetDistinct(bool Value) {
  TQBSelectParser::SetDistinct(Value);
  // Passing false also drops a DISTINCTROW or ALL filter. Distinct() is true for myfoDistinct
  // alone, so a DISTINCTROW statement reports false.
  FMySQLOptions->SetFilter(Value ? myfoDistinct : myfoNone);
}

void TQBMySelectParser::ClearModel() {
  TQBSelectParser::ClearModel();
  if (FMySQLOptions)
    FMySQLOptions->Clear();
}

int TQBMySelectParser::TokOption() const {
  for (int o = mysoStraightJoin; o <= mysoSQLCalcFoundRows; ++o)
    if (TokIs(kOptionWords[o]))
      return o;
  return -1;
}

void TQBMySelectParser::DoSelect() {
  if (FTypeQuery != tqSelect) {
    TQBSelectParser::DoSelect();
    return;
  }
  // ALL alone changes nothing and is not written back.
  SetDistinct(false);
  // A leading ALL is consumed here and leaves the filter at myfoNone. An ALL after an option, as
  // in SELECT SQL_NO_CACHE ALL a, is met by ProcessFilter instead, stored as myfoAll and written
  // again.
  SetAll(TokIs("ALL") && TokOption() < 0);
  if (All())
    NextToken();
  ProcessSelectOptions();
}

void TQBMySelectParser::ProcessSelectOptions() {
  // SQL_BUFFER_RESULT, SQL_CACHE and SQL_NO_CACHE are no keywords of the
  // list: taken for a column, "SELECT DISTINCT SQL_NO_CACHE a" was written
  // as a column SQL_NO_CACHE named a, which the server refuses.
  TQBMySQLSelectOptions seen;
  bool filtered = All();
  // Each round takes a new option, takes the one filter word or leaves the loop, so eight options
  // and a filter use nine rounds and the bound is not reached.
  for (int round = 0; round < 20; ++round) {
    const int o = TokOption();
    if (o >= 0) {
      if (seen.Has(TQBMySQLSelectOption(o))) {
        FState = ssError; // an option given twice
        return;
      }
      seen.Include(TQBMySQLSelectOption(o));
      NextToken();
      continue;
    }
    if (filtered || !ProcessFilter())
      break;
    filtered = true;
    NextToken();
  }
  // Replaces the stored set, even by an empty one. A second filter word is not consumed above: in
  // DISTINCT ALL a the word ALL is still current and IsFieldStart decides about it.
  FMySQLOptions->SetSelectOptions(seen);
  FState = IsFieldStart() ? ssFieldDefs : ssError;
}

bool TQBMySelectParser::ProcessFilter() {
  if (TokIs("DISTINCT"))
    FMySQLOptions->SetFilter(myfoDistinct);
  else if (TokIs("DISTINCTROW"))
    FMySQLOptions->SetFilter(myfoDistinctRow);
  else if (TokIs("ALL"))
    FMySQLOptions->SetFilter(myfoAll);
  else
    return false;
  return true;
}

bool TQBMySelectParser::ReadOrderedJoin() {
  // Adds to the options read before the columns instead of replacing them. A second STRAIGHT_JOIN
  // in the same statement changes nothing, since the set holds an option once.
  TQBMySQLSelectOptions options = FMySQLOptions->SelectOptions();
  options.Include(mysoStraightJoin);
  FMySQLOptions->SetSelectOptions(options);
  return true;
}

void TQBMySelectParser::DoAppendix() {
  if (!TokIs("LIMIT")) {
    TQBSelectParser::DoAppendix();
    return;
  }
  // Set in advance, so that each early return below leaves the statement in error.
  FState = ssError;
  NextToken();
  // A number beyond the server's range it refuses itself.
  const auto number = [this](quint64 &Value) {
    bool ok = false;
    // ok stays false for a token that is no integer and for a number that does not fit 64 bits;
    // 18446744073709551615 is the largest value accepted.
    if (Kind().Has(tkInteger))
      Value = Tok().toULongLong(&ok);
    return ok;
  };
  quint64 first = 0, second = 0;
  if (!number(first))
    return;
  NextToken();
  if (Punct(",")) {
    NextToken();
    if (!number(second))
      return;
    // The comma form names the offset first: LIMIT 10, 5 skips 10 rows and returns up to 5. LIMIT
    // 5 OFFSET 10 has the numbers the other way round; both are stored as offset 10 and rows 5,
    // and LimitScript writes both in the comma form. Nothing is stored until both numbers have
    // been read.
    FMySQLOptions->SetLimitOffset(first);
    FMySQLOptions->SetLimitRows(second);
    NextToken();
  } else if (TokIs("OFFSET")) {
    NextToken();
    if (!number(second))
      return;
    FMySQLOptions->SetLimitOffset(second);
    FMySQLOptions->SetLimitRows(first);
    NextToken();
  } else {
    FMySQLOptions->SetLimitOffset(0);
    FMySQLOptions->SetLimitRows(first);
  }
  // Needed for LIMIT 0, whose stored numbers equal those of a statement without the clause.
  FMySQLOptions->SetLimitGiven(true);
  // Nothing the model does not hold may follow, so that the statement is
  // never changed without notice. A part of a UNION limits its own rows
  // only in brackets.
  if (IsEnd())
    FState = ssEnd;
  else if (Bracketed() && TokIs("UNION"))
    CheckUnion();
}

QString TQBMySelectParser::GetExpression() {
  const QString T = FTableDefs->Script();
  if (T.isEmpty())
    return QString();
  switch (FTypeQuery) {
  case tqSelect: {
    // The option and filter texts are empty or end in a blank, so T can follow directly.
    // LimitScript puts nothing before its keyword, so the text of the clauses ahead has to end in
    // a separator.
    QString text = ProcessKeyword(QStringLiteral("SELECT")) + QLatin1Char(' ') +
                   FMySQLOptions->OptionsScript() + FMySQLOptions->FilterScript() + T +
                   FWhereItems->Script();
    text += FGroupByItems->Script();
    text += FHavingItems->Script();
    text += FOrderByItems->Script();
    return text + FMySQLOptions->LimitScript();
  }
  case tqInsert:
    return TQBSelectParser::GetExpression();
  case tqUpdate:
    // No blank is added after the word, unlike after SELECT, so the table text has to begin with
    // its own.
    return ProcessKeyword(QStringLiteral("UPDATE")) + T + FWhereItems->Script() +
           FMySQLOptions->LimitScript();
  case tqDelete:
    return ProcessKeyword(QStringLiteral("DELETE")) + T + FWhereItems->Script() +
           FMySQLOptions->LimitScript();
  }
  return QString();
}
