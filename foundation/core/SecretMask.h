#pragma once

#include <QString>
#include <QStringList>

// The one routine that hides secrets in texts that are shown or stored for
// reading: the SQL monitor, log files, the metadata log and the compile
// window. It never changes a text that is run.
//
// The compile window shows the text masked and, to run what the user
// confirmed, puts the secrets back (RestoreMaskedSecrets).
//
// What is a secret:
// - the string literal after IDENTIFIED BY, IDENTIFIED BY PASSWORD,
//   IDENTIFIED WITH/VIA plugin BY/AS/USING (also inside PASSWORD(...)),
//   in every clause of an account statement;
// - the literal inside PASSWORD(...) and OLD_PASSWORD(...);
// - the literal after PASSWORD or any word ending in _PASSWORD (with or
//   without "="): SET PASSWORD [FOR account] = '...', the PASSWORD option of
//   CREATE/ALTER SERVER ... OPTIONS (...), MASTER_PASSWORD = '...';
// - the password of credentials in a URL (scheme://user:password@host),
//   anywhere in the text, string literals included;
// - each of these in the statement text of EXECUTE IMMEDIATE '...' and
//   PREPARE name FROM '...', read from the literal with its escapes:
//   'CREATE USER u IDENTIFIED BY ''x''' hides the x between the doubled
//   quotes.
// Words inside string literals, quoted names and comments are no keywords:
// "SELECT 'IDENTIFIED BY x'" stays as it is.

// The mark that replaces a secret.
inline QString SecretMaskText() {
  return QStringLiteral("***");
}

// The text with every secret replaced by "***" (a literal keeps its quote
// characters: '***').
QString MaskSecrets(const QString &text);

// The text with the password of every address's credentials
// (scheme://user:password@host) replaced by mask, the rest of each address
// kept. A string literal that is an address, such as a table's connection
// string, is read with its escapes, and its password runs to its last "@":
// a password holding a quote, a backslash, a blank, "@", ":" or "/" is
// hidden whole. MaskSecrets hides these passwords by the same rule.
QString MaskUrlPasswords(const QString &text, const QString &mask);

// A masked text as the user may have edited it, with each secret that still
// reads "***" given back its value from the original text: the secret of
// the original whose statement reads the same from its first word up to the
// mask (the words that say whose secret it is); where that text stands more
// than once, in order, when both texts have it as often. A secret the user
// typed over stays as typed. unmatchedAt, when given, receives the place of
// the first "***" that gets no secret (copied, or in a statement changed
// before it), which stays as it reads; -1 when there is none.
QString RestoreMaskedSecrets(const QString &edited, const QString &original,
                             int *unmatchedAt = nullptr);

// The secrets MaskSecrets would hide in the text, as they are written there
// (literal contents without their quotes, escapes as written) and, where it
// differs, with the escapes read.
QStringList FindSecrets(const QString &text);

// The text with every occurrence of each of the secrets replaced by "***",
// then masked with MaskSecrets. Used for what a server answers to a
// statement (an error message quotes the statement, and the quoting may
// hide the secret from MaskSecrets).
QString MaskSecretValues(const QString &text, const QStringList &secrets);

// The contents of a quoted SQL string (quotes removed) with the server's
// escapes read: backslash escapes and the doubled quote character.
QString ReadSqlStringEscapes(const QString &raw, QChar quote);
