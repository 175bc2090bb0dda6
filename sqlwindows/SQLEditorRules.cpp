#include "sqlwindows/SQLEditorRules.h"

#include "foundation/core/SecretMask.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLParser.h"
#include "sqllang/MyLexer.h"
#include "sqllang/SqlTextRoutines.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {
// Log entries and saved text end their lines with CR LF on every platform.
const QString kBreak = QStringLiteral("\r\n");
}

QString FormatSQLEditorCaption(const QString &alias, const QString &fileName, bool mdi,
                               int mainCaptionLength) {
  QString caption =
      GetMessageString(QStringLiteral("sSQLEditorCaption"), QStringLiteral("SQL Editor - [%s]"));
  // The inserted alias is not scanned again, so an alias that itself contains "%s" stays as typed.
  caption.replace(QStringLiteral("%s"), alias);
  if (fileName.isEmpty())
    return caption;
  caption += QStringLiteral(" - ");
  // The separator is already part of caption here. Alias "db" gives "SQL Editor - [db] - ", 20
  // characters, which leaves 140 for the file, or 104 in the MDI style with a main caption of 30.
  const int room = mdi ? 154 - int(caption.size()) - mainCaptionLength : 160 - int(caption.size());
  return caption + ShortenPath(fileName, room);
}

TStoredSplitter DecodeStoredSplitter(int stored, int pageExtent) {
  TStoredSplitter result;
  // Bit 15 is the flag and the other bits are the size: 0x80C8 decodes to closed with size 200.
  result.Closed = (stored & 0x8000) != 0;
  int size = stored & ~0x8000;
  // A size equal to the page is replaced too: 600 or 700 on a page of 600 becomes 200. With a page
  // extent of 0, a size of 0 or more becomes 0.
  if (size >= pageExtent)
    size = pageExtent / 3;
  result.Size = size;
  return result;
}

// The inverse of DecodeStoredSplitter. The size must stay below 32768, because bit 15 would make
// an open splitter read back as closed.
int EncodeStoredSplitter(bool closed, int size) {
  return closed ? (size | 0x8000) : size;
}

int ResultsPanelHeight(int koef, int pageHeight, int splitterHeight) {
  // Multiplies before it divides, so the integer share is not lost: 400 of (605 - 5) gives 240. A
  // share of 100 counts as 200 and gives 120.
  return std::clamp(koef, 200, 900) * (pageHeight - splitterHeight) / 1000;
}

int ResultsHeightKoef(int panelHeight, int pageHeight, int splitterHeight) {
  const int room = pageHeight - splitterHeight;
  // A height of 240 in a room of 600 gives 400. The share is not clamped here but when
  // ResultsPanelHeight uses it: a height of 60 gives 100, which later counts as 200. Without any
  // room, 400 stands in and the division by zero is avoided.
  return room > 0 ? panelHeight * 1000 / room : 400;
}

static QString DateLine(const QDateTime &when) {
  // A default QLocale follows the application's locale, so the date's form differs between users
  // and the line is not meant for parsing.
  const QLocale locale;
  return QStringLiteral("/*------ ") + locale.toString(when, QLocale::ShortFormat) +
         QStringLiteral(" --------*/") + kBreak + kBreak;
}

QString SQLLogStatementEntry(const QDateTime &when, const QString &sql) {
  // Masking comes last, so it works on the text exactly as it will be logged, trimmed and with its
  // semicolon.
  return DateLine(when) + MaskSecrets(EnsureTrailingSemicolon(sql.trimmed())) + kBreak + kBreak;
}

// A server's text may quote a name such as "t*/ DROP TABLE x; /*": inside
// the log's comments it must not end them early. Its lines stay as they are.
static QString InsideComment(const QString &text) {
  // Works on a copy, since replace changes its string in place.
  return QString(text).replace(QStringLiteral("*/"), QStringLiteral("* /"));
}

QString SQLLogResultComment(const QString &result) {
  return QStringLiteral("/* ") +
         GetMessageString(QStringLiteral("sResult"), QStringLiteral("Result")) +
         QStringLiteral(": \"") + InsideComment(MaskSecrets(result)) + QStringLiteral("\" */") +
         kBreak + kBreak;
}

QString SQLLogErrorComment(const QString &message) {
  QString error = GetMessageString(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"));
  error.replace(QStringLiteral("%s"),
                QLatin1Char('"') + InsideComment(MaskSecrets(message)) + QLatin1Char('"'));
  return QStringLiteral("/* ") + error + QStringLiteral(" */") + kBreak + kBreak;
}

QString SQLLogTransactionEntry(const QDateTime &when, const QString &statement) {
  // The statement goes in as given; the caller supplies its semicolon.
  return DateLine(when) + statement + kBreak + kBreak;
}

QString SaveAllQueriesText(const QString &productName,
                           const QList<QPair<QString, QString>> &captionsAndTexts) {
  QString text =
      QStringLiteral("/* ") + kBreak + QStringLiteral("    ") + productName + kBreak +
      QStringLiteral("    ") +
      GetMessageString(QStringLiteral("sSQLEditorQueries"), QStringLiteral("SQL Editor queries")) +
      kBreak + QStringLiteral(" */") + kBreak + kBreak;
  const QString page = GetMessageString(QStringLiteral("sPage"), QStringLiteral("Page"));
  for (const auto &[caption, sql] : captionsAndTexts) {
    QString plain = caption;
    // Captions mark a shortcut key with "&"; every one is dropped, a doubled one included.
    plain.remove(QLatin1Char('&'));
    // a query named "q */ DROP TABLE t; /*" must not end the comment early
    plain.replace(u'\r', u' ')
        .replace(u'\n', u' ')
        .replace(QStringLiteral("*/"), QStringLiteral("* /"));
    text += QStringLiteral("/*  ") + page + QLatin1Char(' ') + plain + QStringLiteral("  */") +
            kBreak + kBreak + sql + kBreak + kBreak;
  }
  return text;
}

QString FileNameFromTabCaption(const QString &caption) {
  QString name = caption;
  name.remove(QLatin1Char('&'));
  // Only the listed characters are merged, blanks next to them are not: "a: <b>?" becomes "a",
  // three blanks, "b" and a trailing blank.
  static const QRegularExpression bad(QStringLiteral("[*/:<>?\\[\\\\\\]|\"]+"));
  name.replace(bad, QStringLiteral(" "));
  while (name.startsWith(QLatin1Char(' ')))
    name.remove(0, 1);
  return name;
}

QString RunResultCaption(int statement, int resultSet, const QString &sql) {
  // Long enough to tell statements apart, short enough for a row of tabs.
  constexpr int MaxText = 30;
  // The comments before the statement are no part of its name.
  TMyLexer lexer;
  lexer.Start(sql);
  QString text = (lexer.Get() == LEX_EOF ? QString() : sql.mid(lexer.TokStart() - 1)).simplified();
  // 27 characters plus the three dots make 30; trimming a blank at the cut can make it shorter.
  if (text.size() > MaxText)
    text = text.left(MaxText - 3).trimmed() + QStringLiteral("...");
  const QString number = resultSet > 1 ? QStringLiteral("%1.%2").arg(statement).arg(resultSet)
                                       : QString::number(statement);
  return text.isEmpty() ? number : number + QStringLiteral(": ") + text;
}

QString PlanStatement(const QString &sql) {
  TMyLexer lexer;
  lexer.Start(sql);
  if (lexer.Get() == LEX_KEYWORD) {
    const QString first = lexer.Value().toUpper();
    // The second Get moves on to the token after the first keyword and runs only when that keyword
    // matched. "DESC" alone ends at LEX_EOF and is returned unchanged, while "explain analyze
    // select 1" fails the test and falls through to the prefix.
    if ((first == QLatin1String("EXPLAIN") || first == QLatin1String("DESCRIBE") ||
         first == QLatin1String("DESC")) &&
        (lexer.Get() == LEX_EOF ||
         lexer.Value().compare(QLatin1String("ANALYZE"), Qt::CaseInsensitive) != 0))
      return sql;
  }
  return QStringLiteral("EXPLAIN ") + sql;
}

bool WaitsForTableReaders(int statementType, const QString &sql) {
  using T = TMyStatementType;
  // Bits above the low seven are ignored, so 0x85 and 0x05 take the same case.
  switch (T(statementType & 0x7F)) {
  case T::mystDropDatabase:
  case T::mystDropTable:
  case T::mystAlterTable:
  case T::mystCreateIndex:
  case T::mystDropIndex:
  case T::mystCreateTrigger:
  case T::mystDropTrigger:
  case T::mystLockTables:
  case T::mystOptimizeTable:
  case T::mystRepairTable:
  case T::mystFlush:
    return true;
  default:
    break;
  }
  // Kinds the parser has no name for.
  static const QRegularExpression other(
      QStringLiteral("^\\s*(?:(?:/\\*.*?\\*/|(?:--|#)[^\\n]*(?:\\n|$))\\s*)*"
                     "(?:TRUNCATE|RENAME)\\b"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return other.match(sql).hasMatch();
}

int MyStatementTypeToObjectType(int statementType) {
  using T = TMyStatementType;
  switch (T(statementType & 0x7F)) {
  case T::mystCreateTable:
  case T::mystDropTable:
  case T::mystAlterTable:
    return 1;
  case T::mystCreateTrigger:
  case T::mystDropTrigger:
    return 39;
  case T::mystCreateView:
  case T::mystDropView:
    return 30;
  case T::mystCreateProcedure:
  case T::mystDropProcedure:
  case T::mystAlterProcedure:
    return 8;
  case T::mystCreateStoredFunction:
  case T::mystDropStoredFunction:
  case T::mystAlterStoredFunction:
    return 9;
  case T::mystCreateEvent:
  case T::mystDropEvent:
  case T::mystAlterEvent:
    return 85;
  case T::mystCreateServer:
  case T::mystDropServer:
  case T::mystAlterServer:
    return 160;
  default:
    // This switch is independent of the one in WaitsForTableReaders: CREATE INDEX is listed there
    // and still gives -1 here.
    return -1;
  }
}

QString RunHint(bool batch) {
  return batch ? GetMessageString(QStringLiteral("sContinueBatchExecution"),
                                  QStringLiteral("Continue Batch Execution"))
               : GetMessageString(QStringLiteral("sExecute"), QStringLiteral("Execute"));
}

QString ExplainHint(bool batch) {
  return batch ? GetMessageString(QStringLiteral("sExplainNextQueryInBatch"),
                                  QStringLiteral("Explain Next Query in Batch"))
               : GetMessageString(QStringLiteral("sExplainQuery"), QStringLiteral("Explain Query"));
}

QString NavItemCaption(const QString &hint) {
  // "Continue Batch Execution" becomes "Continue batch execution"; an empty hint stays empty.
  return hint.left(1) + hint.mid(1).toLower();
}

QString EditorMsg(const char *ident, const char *text) {
  // The identifier is read as Latin-1, but the default text as UTF-8, so it may hold characters
  // beyond ASCII.
  return GetMessageString(QString::fromLatin1(ident), QString::fromUtf8(text));
}

QString EditorFmt(const char *ident, const char *text, const QString &arg) {
  QString s = EditorMsg(ident, text);
  s.replace(QStringLiteral("%s"), arg);
  return s;
}
