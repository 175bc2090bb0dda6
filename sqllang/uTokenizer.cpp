/*
 * Splits SQL text into tokens, one per call of NextToken. SetText stores the text, resets the
 * state and scans the first token, so a caller reads the current token before asking for the next.
 * Scan skips blanks, tries the token kinds in a fixed order, lets a Scan... helper find the
 * token's end and finishes in Emit, which fills FToken and moves FPos. The current delimiter, an
 * open version comment and the kind of the previous token carry over between calls. Reserved words
 * come from two hash tables that are filled while the program loads.
 */
#include "sqllang/uTokenizer.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// MySQL 8.0 reserved words.
const char *const kMySqlReserved =
    "ACCESSIBLE ADD ALL ALTER ANALYZE AND AS ASC ASENSITIVE BEFORE BETWEEN BIGINT BINARY BLOB BOTH "
    "BY CALL CASCADE CASE CHANGE CHAR CHARACTER CHECK COLLATE COLUMN CONDITION CONSTRAINT CONTINUE "
    "CONVERT CREATE CROSS CUBE CUME_DIST CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER "
    "CURSOR DATABASE DATABASES DAY_HOUR DAY_MICROSECOND DAY_MINUTE DAY_SECOND DEC DECIMAL DECLARE "
    "DEFAULT DELAYED DELETE DENSE_RANK DESC DESCRIBE DETERMINISTIC DISTINCT DISTINCTROW DIV DOUBLE "
    "DROP DUAL EACH ELSE ELSEIF EMPTY ENCLOSED ESCAPED EXCEPT EXISTS EXIT EXPLAIN FALSE FETCH "
    "FIRST_VALUE FLOAT FLOAT4 FLOAT8 FOR FORCE FOREIGN FROM FULLTEXT FUNCTION GENERATED GET GRANT "
    "GROUP GROUPING GROUPS HAVING HIGH_PRIORITY HOUR_MICROSECOND HOUR_MINUTE HOUR_SECOND IF IGNORE "
    "IN INDEX INFILE INNER INOUT INSENSITIVE INSERT INT INT1 INT2 INT3 INT4 INT8 INTEGER INTERSECT "
    "INTERVAL INTO IO_AFTER_GTIDS IO_BEFORE_GTIDS IS ITERATE JOIN JSON_TABLE KEY KEYS KILL LAG "
    "LAST_VALUE LATERAL LEAD LEADING LEAVE LEFT LIKE LIMIT LINEAR LINES LOAD LOCALTIME "
    "LOCALTIMESTAMP LOCK LONG LONGBLOB LONGTEXT LOOP LOW_PRIORITY MASTER_BIND "
    "MASTER_SSL_VERIFY_SERVER_CERT MATCH MAXVALUE MEDIUMBLOB MEDIUMINT MEDIUMTEXT MIDDLEINT "
    "MINUTE_MICROSECOND MINUTE_SECOND MOD MODIFIES NATURAL NOT NO_WRITE_TO_BINLOG NTH_VALUE NTILE "
    "NULL NUMERIC OF ON OPTIMIZE OPTIMIZER_COSTS OPTION OPTIONALLY OR ORDER OUT OUTER OUTFILE OVER "
    "PARTITION PERCENT_RANK PRECISION PRIMARY PROCEDURE PURGE RANGE RANK READ READS READ_WRITE "
    "REAL "
    "RECURSIVE REFERENCES REGEXP RELEASE RENAME REPEAT REPLACE REQUIRE RESIGNAL RESTRICT RETURN "
    "REVOKE RIGHT RLIKE ROW ROWS ROW_NUMBER SCHEMA SCHEMAS SECOND_MICROSECOND SELECT SENSITIVE "
    "SEPARATOR SET SHOW SIGNAL SMALLINT SPATIAL SPECIFIC SQL SQLEXCEPTION SQLSTATE SQLWARNING "
    "SQL_BIG_RESULT SQL_CALC_FOUND_ROWS SQL_SMALL_RESULT SSL STARTING STORED STRAIGHT_JOIN SYSTEM "
    "TABLE TERMINATED THEN TINYBLOB TINYINT TINYTEXT TO TRAILING TRIGGER TRUE UNDO UNION UNIQUE "
    "UNLOCK UNSIGNED UPDATE USAGE USE USING UTC_DATE UTC_TIME UTC_TIMESTAMP VALUES VARBINARY "
    "VARCHAR VARCHARACTER VARYING VIRTUAL WHEN WHERE WHILE WINDOW WITH WRITE XOR YEAR_MONTH "
    "ZEROFILL";

// MariaDB 10.11 reserved words (each refused as a bare table name by that server).
const char *const kMariaDbReserved =
    "ACCESSIBLE ADD ALL ALTER ANALYZE AND AS ASC ASENSITIVE BEFORE BETWEEN BIGINT BINARY BLOB BOTH "
    "BY CALL CASCADE CASE CHANGE CHAR CHARACTER CHECK COLLATE COLUMN CONDITION CONSTRAINT CONTINUE "
    "CONVERT CREATE CROSS CURRENT_DATE CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER "
    "CURSOR DATABASES DAY_HOUR DAY_MICROSECOND DAY_MINUTE DAY_SECOND DEC DECIMAL DECLARE DEFAULT "
    "DELAYED DELETE DELETE_DOMAIN_ID DESC DESCRIBE DETERMINISTIC DISTINCT DISTINCTROW DIV DOUBLE "
    "DO_DOMAIN_IDS DROP DUAL EACH ELSE ELSEIF ENCLOSED ESCAPED EXCEPT EXISTS EXIT EXPLAIN FALSE "
    "FETCH FLOAT FLOAT4 FLOAT8 FOR FORCE FOREIGN FROM FULLTEXT GRANT GROUP HAVING HIGH_PRIORITY "
    "HOUR_MICROSECOND HOUR_MINUTE HOUR_SECOND IF IGNORE IGNORE_DOMAIN_IDS INTERSECT IN INDEX "
    "INFILE "
    "INNER INOUT INSENSITIVE INSERT INT INT1 INT2 INT3 INT4 INT8 INTEGER INTERVAL INTO IS ITERATE "
    "JOIN KEY KEYS KILL LEADING LEAVE LEFT LIKE LIMIT LINEAR LINES LOAD LOCALTIME LOCALTIMESTAMP "
    "LOCK LONG LONGBLOB LONGTEXT LOOP LOW_PRIORITY MASTER_SSL_VERIFY_SERVER_CERT "
    "MASTER_DEMOTE_TO_REPLICA MASTER_DEMOTE_TO_SLAVE MATCH MAXVALUE MEDIUMBLOB MEDIUMINT "
    "MEDIUMTEXT "
    "MIDDLEINT MINUTE_MICROSECOND MINUTE_SECOND MOD MODIFIES NATURAL NOT NO_WRITE_TO_BINLOG NULL "
    "NUMERIC OFFSET ON OPTIMIZE OPTIONALLY OR ORDER OUT OUTER OUTFILE OVER PAGE_CHECKSUM "
    "PARSE_VCOL_EXPR PARTITION PORTION PRECISION PRIMARY PROCEDURE PURGE RANGE READ READ_WRITE "
    "READS REAL RECURSIVE REFERENCES REGEXP RELEASE RENAME REPLACE REPEAT REQUIRE RESIGNAL "
    "RESTRICT "
    "RETURN RETURNING REVOKE RIGHT RLIKE ROWS ROW_NUMBER SCHEMAS SECOND_MICROSECOND SELECT "
    "SENSITIVE SEPARATOR SET SHOW SIGNAL SMALLINT SPATIAL SPECIFIC REF_SYSTEM_ID SQL SQLEXCEPTION "
    "SQLSTATE SQLWARNING SQL_BIG_RESULT SQL_CALC_FOUND_ROWS SQL_SMALL_RESULT SSL STARTING "
    "STATS_AUTO_RECALC STATS_PERSISTENT STATS_SAMPLE_PAGES STRAIGHT_JOIN TABLE TERMINATED THEN "
    "TINYBLOB TINYINT TINYTEXT TO TRAILING TRIGGER TRUE UNDO UNION UNIQUE UNLOCK UNSIGNED UPDATE "
    "USAGE USE USING UTC_DATE UTC_TIME UTC_TIMESTAMP VALUES VARBINARY VARCHAR VARCHARACTER VARYING "
    "WHEN WHERE WHILE WITH WRITE XOR YEAR_MONTH ZEROFILL";

// Words every SQL dialect reserves; the generic tokenizer knows only these.
const char *const kCoreReserved =
    "ALL ALTER AND AS ASC BETWEEN BY CASE CHECK COLUMN CONSTRAINT CREATE CROSS DEFAULT DELETE DESC "
    "DISTINCT DROP ELSE END EXISTS FOR FOREIGN FROM FULL GRANT GROUP HAVING IN INNER INSERT INTO "
    "IS "
    "JOIN KEY LEFT LIKE NOT NULL ON OR ORDER OUTER PRIMARY REFERENCES REVOKE RIGHT SELECT SET "
    "TABLE "
    "THEN TO UNION UNIQUE UPDATE USING VALUES VIEW WHEN WHERE WITH";

// A word table keyed by upper-case ASCII words: open addressing, looked up
// without making a string (the tokenizer asks for every word of a text).
class TWordTable {
public:
  // Value turns longer words away, and Insert expects its words to fit. The longest one in the
  // lists, MASTER_SSL_VERIFY_SERVER_CERT, has 29 characters.
  static constexpr int MaxLength = 32;

  // The word must be non-empty and already in upper case, because Value folds its argument but the
  // stored key is compared as it is. Values are or-ed together, so a word inserted from two lists
  // keeps the bits of both.
  void Insert(const QString &word, quint8 value) {
    const QByteArray w = word.toLatin1();
    Slot &slot = Find(w.constData(), int(w.size()));
    if (slot.Length == 0) {
      qstrncpy(slot.Word, w.constData(), MaxLength + 1);
      slot.Length = quint8(w.size());
    }
    slot.Value |= value;
  }

  // 0 when the word is none of the table's.
  quint8 Value(QStringView word) const {
    const qsizetype n = word.size();
    // This must come before the loop below, which writes one byte per character into key.
    if (n == 0 || n > MaxLength)
      return 0;
    char key[MaxLength];
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t u = word[i].unicode();
      // Narrowing such a character to char could make it look like an ASCII letter. A caller that
      // wants it folded must do so beforehand, as TTokenizer::IsReservedWord does.
      if (u >= 128)
        return 0;
      key[i] = char(u >= 'a' && u <= 'z' ? u - 32 : u);
    }
    // Find is not const because Insert writes through its result; here the slot is only read. A
    // word that is absent leads to a free slot, whose Value is still 0.
    return const_cast<TWordTable *>(this)->Find(key, int(n)).Value;
  }

private:
  struct Slot {
    char Word[MaxLength + 1] = {};
    // 0 marks a free slot and ends a probe, so an entry must have a length of at least 1.
    quint8 Length = 0;
    quint8 Value = 0;
  };
  // The power of two lets "& (Size - 1)" stand in for a modulo. Some slots must stay free, since
  // the search for an absent word stops only at a free one.
  static constexpr unsigned Size = 2048; // a power of two, well above the words

  // Returns the slot that holds the key or, if there is none, the free slot where it belongs.
  // Insert and Value share this, so they follow the same probe path. The key need not be
  // terminated; n gives its length.
  Slot &Find(const char *key, int n) {
    unsigned h = 2166136261u;
    for (int i = 0; i < n; ++i)
      h = (h ^ quint8(key[i])) * 16777619u;
    // Linear probing that wraps around: after slot 2047 comes slot 0.
    for (unsigned i = h & (Size - 1);; i = (i + 1) & (Size - 1)) {
      Slot &slot = FSlots[i];
      // Comparing lengths first keeps INT and INT1 apart and spares most calls of memcmp.
      if (slot.Length == 0 || (slot.Length == n && memcmp(slot.Word, key, size_t(n)) == 0))
        return slot;
    }
  }

  // Stored inside the object: 2048 slots of 35 bytes, about 70 KB per table, with no heap memory.
  std::array<Slot, Size> FSlots;
};

// Built when the unit is loaded, so lookups never race on first use.
struct TReservedTables {
  TWordTable MySql; // values: TReservedIn
  TWordTable Core;  // value 1

  // The lists must have exactly one blank between words, also where one string literal meets the
  // next. A missing blank would fuse two words. A double blank would yield an empty word, whose
  // value would be written to a slot that still counts as free, and absent words that end their
  // probe there would then look reserved.
  TReservedTables() {
    for (const QString &w : QString::fromLatin1(kMySqlReserved).split(QLatin1Char(' ')))
      MySql.Insert(w, riMySQL);
    for (const QString &w : QString::fromLatin1(kMariaDbReserved).split(QLatin1Char(' ')))
      MySql.Insert(w, riMariaDB);
    for (const QString &w : QString::fromLatin1(kCoreReserved).split(QLatin1Char(' ')))
      Core.Insert(w, 1);
  }
};

// Not changed after construction, so threads can read it without a lock. Static objects in other
// translation units can't rely on it during their own construction, since C++ leaves that order
// open.
const TReservedTables ReservedTables;

// ASCII blanks only. A no-break space (U+00A0) is not skipped by Scan; IsIdentChar refuses it too,
// so it comes out as a ttDelim token of one character.
bool isSpace(QChar c) {
  const ushort u = c.unicode();
  return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

// ASCII digits only, unlike QChar::isDigit, which also accepts the digits of other scripts.
bool isDigit(QChar c) {
  return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isHexDigit(QChar c) {
  const ushort u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Quotes, '#' and '@' are absent because Scan has branches of its own for them. '@' matters most:
// once it is added as a delimiter, MySQL variables are no longer recognised.
const QString kDefaultDelimChars = QStringLiteral(",;()=<>+-*/%!&|^~.:?{}[]\\");

} // namespace

// The result is a combination of bits: SELECT has both riMySQL and riMariaDB, RANK only riMySQL,
// OFFSET only riMariaDB, and an ordinary name gives 0.
TReservedIn MySqlReservedWordIn(QStringView word) {
  return TReservedIn(ReservedTables.MySql.Value(word));
}

bool IsMySqlReservedWord(QStringView word) {
  return ReservedTables.MySql.Value(word) != 0;
}

TTokenizer::TTokenizer() : TTokenizer(sqlUnknown, {}) {}

TTokenizer::TTokenizer(TServerType serverType, TTokenizerOptions options)
    : FServerType(serverType), FMySql(IsMySqlServerType(serverType)), FOptions(options) {
  SetDelimChars(kDefaultDelimChars);
  // Until SetText is called, the current token reads as the end of the text.
  FToken.TokenType = ttEnd;
}

TTokenizer::~TTokenizer() = default;

// The caller owns the returned object. For the whole MySQL family it is a TMySQLTokenizer, which
// is built with sqlMySQL whatever member of the family was asked for.
TTokenizer *TTokenizer::CreateExt(TServerType serverType, TTokenizerOptions options) {
  if (IsMySqlServerType(serverType))
    return new TMySQLTokenizer(options);
  return new TTokenizer(serverType, options);
}

// FDelimChars holds the full set and FDelimAscii a flag for each ASCII character in it. Both must
// change together, so changes to the set go through here.
void TTokenizer::SetDelimChars(const QString &chars) {
  FDelimChars = chars;
  FDelimAscii.fill(false);
  for (QChar c : chars)
    if (c.unicode() < 128)
      FDelimAscii[c.unicode()] = true;
}

void TTokenizer::AddDelimChars(const QString &chars) {
  for (QChar c : chars)
    if (!FDelimChars.contains(c))
      FDelimChars.append(c);
  // The argument is the member itself; assigning a QString to itself is harmless, and the call
  // rebuilds the ASCII flags.
  SetDelimChars(FDelimChars);
}

bool TTokenizer::IsReservedWord(QStringView word) const {
  for (const QChar c : word)
    if (c.unicode() >= 128) // letters whose upper case is ASCII ("ſ" is "S")
      return ReservedTables.Core.Value(word.toString().toUpper()) != 0;
  return ReservedTables.Core.Value(word) != 0;
}

// For ASCII the answer ignores the delimiter set: '_' stays an identifier character even after it
// was added as a delimiter. That is why ScanNumber and Scan ask IsDelimChar as well.
bool TTokenizer::IsIdentChar(QChar c) const {
  const ushort u = c.unicode();
  if (u < 128)
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$';
  // Every character outside ASCII may be part of a MySQL identifier; other
  // dialects are as lenient for letters.
  return !c.isSpace() && !IsDelimChar(c);
}

// The delimiter must not be empty, because Scan and ScanWord read its first character whenever
// FCustomDelimiter is set. Setting ";" again returns to the normal handling.
void TTokenizer::SetDelimiter(const QString &delimiter) {
  FDelimiter = delimiter;
  FCustomDelimiter = delimiter != QLatin1String(";");
}

void TTokenizer::SetText(const QString &text) {
  FText = text;
  // Points into FText's buffer, so it has to be fetched again whenever FText changes. FText must
  // not be modified while scanning goes on.
  FData = FText.constData();
  FLength = int(FText.size());
  FPos = 0;
  SetDelimiter(QStringLiteral(";"));
  // -1 means that no version comment is open; 0 is a valid value, for an opener without a number.
  FCommentVersion = -1;
  FPrevTypes = {};
  FPrevDot = false;
  NextToken();
}

void TTokenizer::NextToken() {
  Scan();
}

// start and end are zero-based with end exclusive, while FToken.Pos counts from 1: the range 0 to
// 6 gives Pos 1 and Length 6. The token carries the value FCommentVersion has at this moment, so
// callers set it before emitting an opener and reset it after emitting a closer.
void TTokenizer::Emit(int start, int end, TTokenTypes types) {
  FToken.Text.SetView(QStringView(FData + start, end - start));
  FToken.Pos = start + 1;
  FToken.Length = end - start;
  FToken.TokenType = types;
  FToken.CommentVersion = FCommentVersion;
  FPos = end;
  if (!(types & (TTokenTypes(ttComment) | ttVersionComment))) {
    FPrevTypes = types;
    FPrevDot = (types & ttDelim) && end - start == 1 && FData[start] == QLatin1Char('.');
  }
}

// True when only blanks stand between pos and the preceding newline or the start of the text, so
// an indented DELIMITER command is accepted. The newline must be tested before isSpace, which
// would accept it as a blank too.
bool TTokenizer::AtLineStart(int pos) const {
  for (int i = pos - 1; i >= 0; --i) {
    const QChar c = FData[i];
    if (c == QLatin1Char('\n'))
      return true;
    if (!isSpace(c))
      return false;
  }
  return true;
}

// Scans a comment that starts at FPos. Answers false when none starts there.
// For a MySQL version comment "/*!NNNNN", end is the end of the opener and
// version its number (0 without one); otherwise version is -1.
bool TTokenizer::ScanComment(int &end, int &version) const {
  const bool mysql = IsMySqlServerType(FServerType);
  const int n = int(FText.size());
  const QChar c = FText.at(FPos);
  // At the end of the text this is a null character, which matches none of the comparisons below.
  const QChar next = FPos + 1 < n ? FText.at(FPos + 1) : QChar();
  version = -1;
  const auto toLineEnd = [&](int from) {
    int i = from;
    while (i < n && FText.at(i) != QLatin1Char('\n'))
      ++i;
    return i;
  };
  if (mysql && c == QLatin1Char('#')) {
    end = toLineEnd(FPos);
    return true;
  }
  if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
    // MySQL wants a blank or control character after "--" ("1--1" is arithmetic).
    if (mysql && FPos + 2 < n &&
        !(isSpace(FText.at(FPos + 2)) || FText.at(FPos + 2).unicode() < 32))
      return false;
    // The newline is not part of the comment. A "--" that ends the text counts as a comment in
    // MySQL as well.
    end = toLineEnd(FPos);
    return true;
  }
  if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
    int i = FPos + 2;
    if (mysql && FCommentVersion < 0 && !FOptions.testFlag(toVersionCommentAsComment)) {
      // "/*!NNNNN" and MariaDB's "/*M!NNNNNN": executable comments.
      int j = i;
      if (j < n && FText.at(j) == QLatin1Char('M') && j + 1 < n &&
          FText.at(j + 1) == QLatin1Char('!'))
        ++j;
      if (j < n && FText.at(j) == QLatin1Char('!')) {
        ++j;
        int k = j;
        while (k < n && isDigit(FText.at(k)) && k - j < 6)
          ++k;
        version = k > j ? FText.mid(j, k - j).toInt() : 0;
        end = k;
        if (version <= FExecutableVersion)
          return true;
        version = -1; // not for this server: an ordinary comment
      }
    }
    while (i + 1 < n && !(FText.at(i) == QLatin1Char('*') && FText.at(i + 1) == QLatin1Char('/')))
      ++i;
    end = i + 1 < n ? i + 2 : n; // an unterminated comment runs to the end
    return true;
  }
  return false;
}

// Answers the end (exclusive) of a quoted token starting at start.
int TTokenizer::ScanQuoted(int start, QChar quote, bool backslash) const {
  const int n = FLength;
  const char16_t close = quote == QLatin1Char('[') ? u']' : quote.unicode();
  int i = start + 1;
  while (i < n) {
#ifdef __SSE2__
    // Characters that end nothing, eight at a time.
    const __m128i closeVec = _mm_set1_epi16(short(close));
    // Without backslash escapes the second comparison just repeats the first, so one loop serves
    // both cases.
    const __m128i escapeVec = _mm_set1_epi16(short(backslash ? u'\\' : close));
    // Blocks are loaded only while eight whole characters remain, so nothing is read past the
    // text. The code below handles the rest one by one.
    while (i + 8 <= n) {
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(FData + i));
      const int mask = _mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi16(chars, closeVec), _mm_cmpeq_epi16(chars, escapeVec)));
      if (mask) {
        // The mask has two bits per character, as it is taken from bytes. A hit at character 3
        // sets bits 6 and 7; the lowest is 6, and half of that is 3.
        i += __builtin_ctz(unsigned(mask)) / 2;
        break;
      }
      i += 8;
    }
    if (i >= n)
      break;
#endif
    const char16_t c = FData[i].unicode();
    if (backslash && c == u'\\') {
      // May step past n when the text ends in a backslash. The loop then stops and n is returned.
      i += 2;
      continue;
    }
    if (c == close) {
      if (i + 1 < n && FData[i + 1] == QChar(close)) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return n; // unterminated: the rest of the text
}

// Returns the exclusive end of the word, or start if no word character stands there. As '$' is an
// identifier character, only the delimiter test separates END from $$. It skips the first
// position, which Scan has already compared with the delimiter when a plain word starts there.
int TTokenizer::ScanWord(int start) const {
  const int n = FLength;
  int i = start;
  while (i < n && IsWordChar(FData[i])) {
    // The client ends a statement at its delimiter even inside a word (END$$).
    if (FCustomDelimiter && i > start && FData[i] == FDelimiter.at(0) &&
        QStringView(FData + i, n - i).startsWith(FDelimiter))
      break;
    ++i;
  }
  return i;
}

// A number at start; answers start when there is none. Digits followed by
// identifier characters form a word in MySQL ("1abc" is a valid name).
int TTokenizer::ScanNumber(int start) const {
  const int n = int(FText.size());
  int i = start;
  // Only the lower-case prefixes count. "0x1F" ends at 4, while "0x" without digits and "0x1G"
  // fall through to the decimal part, which stops at the 'x' and reports no number, so Scan reads
  // a word.
  if (i + 1 < n && FText.at(i) == QLatin1Char('0') &&
      (FText.at(i + 1) == QLatin1Char('x') || FText.at(i + 1) == QLatin1Char('b'))) {
    const bool hex = FText.at(i + 1) == QLatin1Char('x');
    int j = i + 2;
    while (j < n && (hex ? isHexDigit(FText.at(j))
                         : (FText.at(j) == QLatin1Char('0') || FText.at(j) == QLatin1Char('1'))))
      ++j;
    if (j > i + 2 && (j >= n || !IsIdentChar(FText.at(j)) || IsDelimChar(FText.at(j))))
      return j;
  }
  while (i < n && isDigit(FText.at(i)))
    ++i;
  if (i < n && FText.at(i) == QLatin1Char('.')) {
    ++i;
    while (i < n && isDigit(FText.at(i)))
      ++i;
  }
  // No digits at all, or a lone dot.
  if (i == start || (i == start + 1 && FText.at(start) == QLatin1Char('.')))
    return start;
  // The exponent is taken only if a digit follows: "1e5" is one number, but in "1e+" i stays on
  // the 'e' and the check below turns the whole into a word.
  if (i < n && (FText.at(i) == QLatin1Char('e') || FText.at(i) == QLatin1Char('E'))) {
    int j = i + 1;
    if (j < n && (FText.at(j) == QLatin1Char('+') || FText.at(j) == QLatin1Char('-')))
      ++j;
    if (j < n && isDigit(FText.at(j))) {
      while (j < n && isDigit(FText.at(j)))
        ++j;
      i = j;
    }
  }
  // The exception for a dot makes "1.abc" the number "1." followed by a word, whereas "1.5abc" is
  // not accepted as a number.
  if (i < n && !IsDelimChar(FText.at(i)) && IsIdentChar(FText.at(i)) &&
      FText.at(i - 1) != QLatin1Char('.'))
    return start; // "1abc", "2e": a word
  return i;
}

// Operators of two or three characters that stay one token.
int TTokenizer::ScanOperator(int start) const {
  // The candidates by their first character, longest first.
  static const char *const lt[] = {"<=>", "<=", "<>", "<<", nullptr};
  static const char *const minus[] = {"->>", "->", nullptr};
  static const char *const gt[] = {">=", ">>", nullptr};
  static const char *const bang[] = {"!=", nullptr};
  static const char *const colon[] = {":=", nullptr};
  static const char *const bar[] = {"||", nullptr};
  static const char *const amp[] = {"&&", nullptr};
  const char *const *ops = nullptr;
  switch (FData[start].unicode()) {
  case '<':
    ops = lt;
    break;
  case '-':
    ops = minus;
    break;
  case '>':
    ops = gt;
    break;
  case '!':
    ops = bang;
    break;
  case ':':
    ops = colon;
    break;
  case '|':
    ops = bar;
    break;
  case '&':
    ops = amp;
    break;
  default:
    return start + 1;
  }
  for (; *ops; ++ops) {
    const int len = int(qstrlen(*ops));
    // Too close to the end of the text for this candidate; a shorter one may still fit.
    if (start + len > FLength)
      continue;
    bool match = true;
    // Every character of the operator must still be a delimiter character.
    for (int k = 1; k < len && match; ++k)
      match = FData[start + k].unicode() == ushort((*ops)[k]) && IsDelimChar(FData[start + k]);
    if (match)
      return start + len;
  }
  return start + 1;
}

// Each pass emits one token and returns, or skips a comment and loops. The order of the tests
// decides between readings: the custom delimiter comes before comments and quotes, comments before
// operators, prefixed strings before words, and numbers before the dot as a delimiter.
void TTokenizer::Scan() {
  const bool mysql = FMySql;
  const int n = FLength;
  for (;;) {
    while (FPos < n && isSpace(FText.at(FPos)))
      ++FPos;
    if (FPos >= n) {
      FToken.Text.clear();
      // One past the last character, in the same count from 1 as other tokens. Further calls yield
      // the end token again.
      FToken.Pos = n + 1;
      FToken.Length = 0;
      FToken.TokenType = ttEnd;
      FToken.CommentVersion = -1;
      FPos = n;
      return;
    }
    const int start = FPos;
    const QChar c = FText.at(start);

    // The end of a version comment being lexed.
    if (FCommentVersion >= 0 && c == QLatin1Char('*') && start + 1 < n &&
        FText.at(start + 1) == QLatin1Char('/')) {
      // Needed for the skipping path, where Emit is not called to move on.
      FPos = start + 2;
      if (SkipComments()) {
        FCommentVersion = -1;
        continue;
      }
      Emit(start, start + 2, TTokenTypes(ttComment) | ttVersionComment);
      FCommentVersion = -1;
      return;
    }

    // A DELIMITER command line of the client.
    if (FOptions.testFlag(toDelimiterCommands) &&
        (c == QLatin1Char('d') || c == QLatin1Char('D')) && FCommentVersion < 0 &&
        AtLineStart(start) && start + 9 < n &&
        FText.mid(start, 9).compare(QLatin1String("DELIMITER"), Qt::CaseInsensitive) == 0 &&
        isSpace(FText.at(start + 9)) && FText.at(start + 9) != QLatin1Char('\n')) {
      // The command takes the rest of its line, but only the first word becomes the delimiter:
      // "DELIMITER $$ x" sets "$$". If nothing but blanks follows, the text is lexed as an
      // ordinary word.
      int lineEnd = start + 9;
      while (lineEnd < n && FText.at(lineEnd) != QLatin1Char('\n'))
        ++lineEnd;
      const QString rest = FText.mid(start + 9, lineEnd - start - 9).trimmed();
      const QString delimiter = rest.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
      if (!delimiter.isEmpty()) {
        int end = lineEnd;
        // Trailing blanks, such as the '\r' of a Windows line end, stay out of the token.
        while (end > start && isSpace(FText.at(end - 1)))
          --end;
        SetDelimiter(delimiter);
        Emit(start, end, ttDelimiterCommand);
        FPos = lineEnd;
        return;
      }
    }

    // The statement terminator when a DELIMITER command changed it.
    if (FCustomDelimiter && c == FDelimiter.at(0) &&
        QStringView(FData + start, n - start).startsWith(FDelimiter)) {
      // Tested before comments, so a delimiter such as "##" ends the statement instead of starting
      // a comment. While it is in force, ';' is a plain delimiter without ttTerminator.
      Emit(start, start + int(FDelimiter.size()), TTokenTypes(ttDelim) | ttTerminator);
      return;
    }

    int end = 0, version = -1;
    if ((c == QLatin1Char('#') || c == QLatin1Char('-') || c == QLatin1Char('/')) &&
        ScanComment(end, version)) {
      if (version >= 0) {
        // Set before Emit so that the opener token, and those of the body after it, carry the
        // version.
        FCommentVersion = version;
        FPos = end;
        if (SkipComments())
          continue;
        Emit(start, end, TTokenTypes(ttComment) | ttVersionComment);
        return;
      }
      FPos = end;
      if (SkipComments())
        continue;
      Emit(start, end, ttComment);
      return;
    }

    const bool backslash = mysql && !FOptions.testFlag(toNoBackslashEscapes);
    // In MySQL a double quote opens a string unless toAnsiQuotes is set; then, as in other
    // dialects, it encloses an identifier, which the next test handles.
    if (c == QLatin1Char('\'') ||
        (c == QLatin1Char('"') && mysql && !FOptions.testFlag(toAnsiQuotes))) {
      Emit(start, ScanQuoted(start, c, backslash), ttString);
      return;
    }
    if ((c == QLatin1Char('"') && !(mysql && !FOptions.testFlag(toAnsiQuotes))) ||
        (c == QLatin1Char('`') && mysql) ||
        (c == QLatin1Char('[') && IsMsSqlServerType(FServerType))) {
      // Backslashes are ordinary characters in identifiers, so `a\` ends at its second backtick.
      Emit(start, ScanQuoted(start, c, false), ttQuotedIdent);
      return;
    }
    // X'0A', B'01', N'text': prefixed string literals.
    const char16_t lower = c.unicode() | 0x20;
    if (start + 1 < n && FText.at(start + 1) == QLatin1Char('\'') &&
        (lower == u'x' || lower == u'b' || lower == u'n')) {
      // Only the N form holds free text in which a backslash can escape. The scan starts at the
      // quote, but the token includes the prefix letter.
      const bool esc = (c == QLatin1Char('n') || c == QLatin1Char('N')) && backslash;
      Emit(start, ScanQuoted(start + 1, QLatin1Char('\''), esc), ttString);
      return;
    }
    if (mysql && c == QLatin1Char('@') && !IsDelimChar(c)) {
      int i = start + 1;
      if (i < n && FText.at(i) == QLatin1Char('@'))
        ++i;
      const int wordEnd = ScanWord(i);
      // A '@' without a name behind it, as in @`x`, becomes a delimiter by itself, and the quoted
      // name follows as its own token.
      if (wordEnd > i) {
        Emit(start, wordEnd, ttVariable);
        return;
      }
      Emit(start, start + 1, ttDelim);
      return;
    }
    // A dot right after a name is a separator, so "t.5" gives the name, the dot and then 5, while
    // ".5" after a comma is a single number.
    if (isDigit(c) || (c == QLatin1Char('.') && start + 1 < n && isDigit(FText.at(start + 1)) &&
                       !(FPrevTypes & (TTokenTypes(ttWord) | ttQuotedIdent)))) {
      const int numEnd = ScanNumber(start);
      // ScanNumber answers start for names such as "1abc"; these go on to the word branch below.
      if (numEnd > start) {
        Emit(start, numEnd, ttNumber);
        return;
      }
    }
    if (IsDelimChar(c) || !IsIdentChar(c)) {
      const bool operatorStart = c == QLatin1Char('<') || c == QLatin1Char('-') ||
                                 c == QLatin1Char('>') || c == QLatin1Char('!') ||
                                 c == QLatin1Char(':') || c == QLatin1Char('|') ||
                                 c == QLatin1Char('&');
      Emit(start, operatorStart && IsDelimChar(c) ? ScanOperator(start) : start + 1, ttDelim);
      if (!FCustomDelimiter && FToken.Length == 1 && c == QLatin1Char(';'))
        FToken.TokenType |= ttTerminator;
      return;
    }
    const int wordEnd = ScanWord(start);
    TTokenTypes types = ttWord;
    // After a dot a word can only be a member name, so "t.order" is not marked as reserved.
    // FPrevDot still describes the previous token here, because Emit updates it later. The virtual
    // IsReservedWord chooses the word list.
    if (!FPrevDot && IsReservedWord(QStringView(FData + start, wordEnd - start)))
      types |= ttReserved;
    Emit(start, wordEnd, types);
    return;
  }
}

TMySQLTokenizer::TMySQLTokenizer(TTokenizerOptions options) : TTokenizer(sqlMySQL, options) {}

// A word counts as reserved if either server's list has it: RETURNING comes from MariaDB's alone,
// RANK from MySQL's alone. Unlike the base class, it does no case folding outside ASCII.
bool TMySQLTokenizer::IsReservedWord(QStringView word) const {
  return IsMySqlReservedWord(word);
}
