#pragma once

#include "dataaccess/components/MySqlEscaping.h"

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// The one place where names and values are written into SQL text for MySQL
// and MariaDB. Every caller that builds SQL quotes identifiers and literals
// through these routines, so that no name or value taken from a server, a
// file or the user can end a quoted part early and change the statement.

// --- identifiers -------------------------------------------------------

// The name in backquotes with every backquote inside it doubled. A name that
// already starts and ends with a backquote is quoted like any other: such a
// name is legal on the server.
QString QuoteMySqlIdentifier(const QString &name);

// True for a name the server reads as that identifier without quotes: ASCII
// letters, digits, "_" and "$", not starting with a digit, and no reserved
// word of MySQL or MariaDB.
bool IsPlainMySqlIdentifier(const QString &name);

// With useQuotes the name is always quoted; without, only plain identifiers
// stay bare.
QString QuoteMySqlIdentifierIfNeeded(const QString &name, bool useQuotes);

// The non-empty parts, each quoted, joined by "." (`db`.`table`).
QString QuoteMySqlQualifiedName(const QStringList &parts, bool useQuotes = true);

// The name quoted for a MySQL server of that version (e.g. 50726). Names are
// quoted whatever the version, since every server still in use reads
// backquotes and an unquoted name could change the statement; an empty name
// stays empty.
QString QuoteNameForServerVersion(const QString &name, const QVariant &serverVersion);

// Without the enclosing pair of quote characters and with doubled inner
// quotes made single, when the name starts and ends with the quote character
// and has at least two characters; otherwise unchanged.
QString DequoteName(const QString &name, QChar quote);

// --- statements --------------------------------------------------------

// The text with ";" after its last token that is no comment, unless that
// token is ";" already. A ";" is never put inside a trailing comment. The
// text is read in the given notation: without backslash escapes a literal
// may end in a backslash.
QString EnsureTrailingSemicolon(const QString &sql, TMySqlEscapeMode mode = emBackslashEscapes);

// --- literals ----------------------------------------------------------

// Escapes a text for a MySQL string literal through the escaping core
// (dataaccess/components/MySqlEscaping.h); with addQuotes the result is enclosed
// in single quotes.
QString EscapeMySqlString(const QString &text, bool addQuotes = false,
                          TMySqlEscapeMode mode = emBackslashEscapes);

// The same literal, in quotes, appended as UTF-8 to UTF-8 bytes: for
// writers that move a server's bytes into a script without decoding them.
void AppendMySqlStringUtf8(QByteArray &out, QByteArrayView utf8,
                           TMySqlEscapeMode mode = emBackslashEscapes);

// A text the user writes in the server's own escape notation (a field
// terminator "\t", an escape character "\\") as a quoted literal that keeps
// that notation: each backslash pair stays as typed, a quote that no
// backslash escapes gets one, a backslash at the very end is doubled and
// NUL becomes "\0", so that no text ends the literal early. Without
// backslash escapes (sql_mode NO_BACKSLASH_ESCAPES) quotes are doubled.
QString QuoteMySqlEscapedText(const QString &text, TMySqlEscapeMode mode = emBackslashEscapes);

// A LIKE pattern that matches exactly the text ("\", "%" and "_" escaped
// with a backslash), escaped for a string literal, without quotes.
QString EscapeMySqlLikePattern(const QString &text, TMySqlEscapeMode mode = emBackslashEscapes);

// 'user'@'host' with both parts escaped.
QString QuoteMySqlUserAtHost(const QString &user, const QString &host,
                             TMySqlEscapeMode mode = emBackslashEscapes);

// X'..' with two hexadecimal digits per byte; '' for no bytes.
QString BinaryToSqlHexLiteral(const QByteArray &bytes);

// The kind of a value that is written as an SQL literal (the data type of
// the dataset field or parameter it comes from).
enum TSqlValueType {
  svtAuto,    // decided by the variant's own type
  svtString,  // character data: quoted and escaped
  svtInteger, // integer types of any size
  svtFloat,   // FLOAT, DOUBLE
  svtDecimal, // DECIMAL, BCD: exact digits
  svtBoolean,
  svtDate,
  svtTime, // may be negative or beyond 24 hours (an interval in days)
  svtDateTime,
  svtBinary // BLOB and binary strings
};

struct TSqlLiteralOptions {
  TMySqlEscapeMode EscapeMode = emBackslashEscapes;
  // Digits of fractional seconds: -1 writes them only when the value has
  // some (up to 6, trailing zeros dropped); 0 to 6 writes exactly that many.
  int FractionalDigits = -1;
};

// A value that cannot be written as an SQL literal (NaN, infinity, a text
// that is no number for a numeric column).
class ESqlLiteralError : public EConvertError {
public:
  using EConvertError::EConvertError;
};

// The value as SQL literal text: NULL for a null value; numbers with "." as
// the decimal separator (shortest text that reads back the same for
// floating values); dates and times in the server's formats, quoted, with
// "0000-00-00" for the zero date; strings quoted and escaped; binary data as
// a hexadecimal literal. Date and time values may be QDate, QTime, QDateTime
// or a TDateTime number (days since 1899-12-30; for svtTime, an interval in
// days). Raises ESqlLiteralError for values that have no literal.
QString FieldValueToSqlLiteral(const QVariant &value, TSqlValueType type = svtAuto,
                               const TSqlLiteralOptions &options = {});

// The value of a statement parameter as SQL text: as FieldValueToSqlLiteral,
// with whole floating values written without decimals.
QString FormatParamAsSqlValue(const QVariant &value, TSqlValueType type = svtAuto,
                              TMySqlEscapeMode mode = emBackslashEscapes);
