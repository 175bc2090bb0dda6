#pragma once

// The escaping core of MySQL and MariaDB string literals: how a session
// reads backslashes, and a text escaped for that session. The SQL language
// services' quoting routines and the data layer's generated statements both
// write their literals through it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// How the session reads backslashes in string literals: the server's
// sql_mode NO_BACKSLASH_ESCAPES makes them ordinary characters.
enum TMySqlEscapeMode { emBackslashEscapes, emNoBackslashEscapes };

// The escaping that a session with this sql_mode value needs.
TMySqlEscapeMode EscapeModeForSqlMode(const QString &sqlMode);

// Appends the text escaped for a string literal, without quotes. With
// backslash escapes NUL, backspace, tab, LF, CR, Ctrl-Z, the double quote and
// the backslash get a backslash (\0 \b \t \n \r \Z \" \\) and a single quote
// is doubled; under NO_BACKSLASH_ESCAPES only the single quote is doubled and
// every other character stands for itself. Characters are escaped before
// the text is encoded for the connection, so multi-byte character sets
// cannot hide a quote.
void AppendMySqlEscaped(QString &Out, QStringView Text, TMySqlEscapeMode Mode);

// The same escaping of UTF-8 bytes, appended to bytes. Every character that
// is escaped is ASCII, and no byte of a UTF-8 multi-byte character is, so
// the bytes are escaped one by one without being decoded.
void AppendMySqlEscapedUtf8(QByteArray &Out, QByteArrayView Utf8, TMySqlEscapeMode Mode);

// The text escaped as above, without quotes.
QString MySqlEscapeText(const QString &Text, TMySqlEscapeMode Mode = emBackslashEscapes);

// Whether a statement may change the session's sql_mode (it names the
// variable), so that the session's escaping is to be read again after it.
bool MayChangeSqlMode(const QString &Sql);
