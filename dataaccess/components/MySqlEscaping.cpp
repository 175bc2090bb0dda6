/*
 * Decides from a session's sql_mode how its string literals are escaped, and applies that escaping
 * to UTF-16 text or to UTF-8 bytes. Both append routines follow the same rules and add to what the
 * output already holds.
 */
#include "dataaccess/components/MySqlEscaping.h"

#include <QStringList>

TMySqlEscapeMode EscapeModeForSqlMode(const QString &sqlMode) {
  // Whole names are compared, without regard to case or surrounding blanks: "STRICT_TRANS_TABLES,
  // no_backslash_escapes" matches at its second part. An empty value has no parts and gives
  // emBackslashEscapes.
  for (const QString &part : sqlMode.split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (part.trimmed().compare(QLatin1String("NO_BACKSLASH_ESCAPES"), Qt::CaseInsensitive) == 0)
      return emNoBackslashEscapes;
  return emBackslashEscapes;
}

void AppendMySqlEscaped(QString &Out, QStringView Text, TMySqlEscapeMode Mode) {
  // only a fresh string is sized here: reserving exactly on every call would
  // copy a growing buffer again and again
  if (Out.isEmpty())
    Out.reserve(Text.size() + Text.size() / 8 + 2);
  if (Mode == emNoBackslashEscapes) {
    for (QChar c : Text) {
      // The added quote goes in before the character itself, so O'Brien becomes O''Brien.
      if (c == QLatin1Char('\''))
        Out += QLatin1Char('\'');
      Out += c;
    }
    return;
  }
  for (QChar c : Text) {
    switch (c.unicode()) {
    case 0:
      Out += QLatin1String("\\0");
      break;
    case 8:
      Out += QLatin1String("\\b");
      break;
    case 9:
      Out += QLatin1String("\\t");
      break;
    case 10:
      Out += QLatin1String("\\n");
      break;
    case 13:
      Out += QLatin1String("\\r");
      break;
    case 26:
      Out += QLatin1String("\\Z");
      break;
    case '"':
      Out += QLatin1String("\\\"");
      break;
    case '\\':
      Out += QLatin1String("\\\\");
      break;
    case '\'':
      Out += QLatin1String("''");
      break;
    default:
      Out += c;
    }
  }
}

void AppendMySqlEscapedUtf8(QByteArray &Out, QByteArrayView Utf8, TMySqlEscapeMode Mode) {
  const char *p = Utf8.data();
  const char *const end = p + Utf8.size();
  // runs of bytes that need nothing are appended at once
  const char *run = p;
  for (; p < end; ++p) {
    const char *escape = nullptr;
    switch (*p) {
    case '\'':
      escape = "''";
      break;
    case 0:
      escape = "\\0";
      break;
    case 8:
      escape = "\\b";
      break;
    case 9:
      escape = "\\t";
      break;
    case 10:
      escape = "\\n";
      break;
    case 13:
      escape = "\\r";
      break;
    case 26:
      escape = "\\Z";
      break;
    case '"':
      escape = "\\\"";
      break;
    case '\\':
      escape = "\\\\";
      break;
    default:
      // Goes on with the for loop, leaving the byte in the current run.
      continue;
    }
    if (Mode == emNoBackslashEscapes && *p != '\'')
      continue;
    // For it's, this appends "it", then two quotes; the next run starts at "s".
    Out.append(run, p - run);
    // Every escape above is exactly two bytes long.
    Out.append(escape, 2);
    run = p + 1;
  }
  Out.append(run, end - run);
}

QString MySqlEscapeText(const QString &Text, TMySqlEscapeMode Mode) {
  QString result;
  AppendMySqlEscaped(result, Text, Mode);
  return result;
}

bool MayChangeSqlMode(const QString &Sql) {
  // A mere mention, as in SELECT @@sql_mode, also answers true.
  return Sql.contains(QLatin1String("sql_mode"), Qt::CaseInsensitive);
}
