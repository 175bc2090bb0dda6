/*
 * Turns the script window's state into plain values: status texts, captions, text ranges, a
 * proposed file name, the recent files and the results log. Most of it is free functions that keep
 * no state between calls. The statement functions translate between the parser's 1-based positions
 * and the editor's 0-based offsets, and both the caret lookup and the selection go through
 * StatementEnd, so they agree on where a statement stops. The two classes hold state: the recent
 * list goes to and from the registry, and the results log feeds the page and an optional file.
 */
#include "sqlwindows/BaseSQLScriptRules.h"

#include "frames/CommonFunx.h"
#include "metadata/MySQLParser.h"
#include "platform/registry/Registry.h"
#include "sqlwindows/BaseSQLScriptThreads.h"
#include "sqlwindows/ScriptTreeModel.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <algorithm>

QString ScriptStatusFromSql(const QString &sql) {
  if (sql.size() < 16)
    return sql;
  // Only a space ends the text, so a line break or tab after the 15th character is carried along.
  const int blank = sql.indexOf(u' ', 14);
  return blank < 0 ? sql : sql.left(blank);
}

QString FormatRunningStatus(const QString &text, int index, int count, bool withCount) {
  if (withCount)
    return QStringLiteral("%1... (%2/%3)").arg(text).arg(index + 1).arg(count);
  return QStringLiteral("%1... (%2)").arg(text).arg(index + 1);
}

QString FormatResultStatus(const QString &result, qint64 milliseconds) {
  const QString gap = result.endsWith(u'!') ? QStringLiteral(" ") : QStringLiteral("! ");
  return result + gap + FormatDuration(milliseconds);
}

QString FormatErrorPos(qint64 position) {
  // 255 gives "255 (0x000000FF)".
  const int digits = position >= 4294967296LL ? 16 : 8;
  return QStringLiteral("%1 (0x%2)")
      .arg(position)
      .arg(QString::number(quint64(position), 16).toUpper(), digits, QLatin1Char('0'));
}

TErrorPlace ErrorPlaceInStatement(const QString &message, const QString &sql) {
  QStringList lines = sql.split(QLatin1Char('\n'));
  // The carriage returns go first, so that an end-of-line column doesn't count one.
  for (QString &line : lines)
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
  TErrorPlace place;
  static const QRegularExpression atLine(QStringLiteral("at line (\\d+)"));
  // The greedy group spans line breaks and quotes inside the quoted SQL, up to the last "' at line
  // N".
  static const QRegularExpression nearAtLine(QStringLiteral("near '(.*)' at line (\\d+)"),
                                             QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch n = nearAtLine.match(message);
  if (const QRegularExpressionMatch m = n.hasMatch() ? n : atLine.match(message); m.hasMatch()) {
    // The line number is the last group of either pattern. The server counts from 1; clamping
    // keeps a number outside the statement on an existing line, and split yields at least one line
    // even for empty SQL.
    place.Line =
        std::clamp(m.captured(m.lastCapturedIndex()).toInt() - 1, 0, int(lines.size()) - 1);
    const QString &line = lines[place.Line];
    if (n.hasMatch()) {
      const QString quoted = n.captured(1).section(QLatin1Char('\n'), 0, 0).trimmed();
      if (quoted.isEmpty())
        place.Column = int(line.size());
      else
        place.Column = std::max(0, int(line.indexOf(quoted)));
    }
    return place;
  }
  static const QRegularExpression unknownColumn(QStringLiteral("Unknown column '([^']+)'"));
  if (const QRegularExpressionMatch m = unknownColumn.match(message); m.hasMatch()) {
    // a qualified name may stand quoted in the text: its last part is searched then
    const QString name = m.captured(1);
    // The full name is tried on every line before its last part: "t.id" first, then "id".
    for (const QString &wanted : {name, name.section(QLatin1Char('.'), -1)})
      for (int i = 0; i < lines.size(); ++i)
        if (const int at = int(lines[i].indexOf(wanted, 0, Qt::CaseInsensitive)); at >= 0) {
          place.Line = i;
          place.Column = at;
          return place;
        }
  }
  return place;
}

qint64 StatementEnd(const QString &text, const TBaseStatement &statement) {
  const qint64 end = statement.SourceEndPos();
  const auto *my = dynamic_cast<const TMyStatement *>(&statement);
  if (!my || my->StatementType() == TMyStatementType::mystDelimiter)
    return end;
  const QString delimiter = my->Delimiter().trimmed();
  // The parser's end is 1-based and exclusive, so end - 1 is the 0-based index of the first
  // character behind the statement. "SELECT 1$$" with end 9 has "$$" at index 8 and gives 11.
  if (delimiter.isEmpty() || delimiter == QLatin1String(";") || end < 1 ||
      end - 1 + delimiter.size() > text.size())
    return end;
  // compared as the scanner compares it
  if (QStringView(text).mid(end - 1, delimiter.size()).compare(delimiter, Qt::CaseInsensitive) != 0)
    return end;
  return end + delimiter.size();
}

int StatementIndexAtOffset(const TBaseCompileSequence &statements, const QString &text,
                           qint64 offset) {
  // The binary search needs the statements in text order, with ascending ends.
  int lo = 0, hi = statements.Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const auto item = statements.Items(mid);
    // A 1-based end compared with a 0-based offset keeps a caret directly behind a statement in
    // it: in "SELECT 1;SELECT 2;" the first ends at 10, so offset 9 finds it and offset 10 the
    // second.
    if (item && StatementEnd(text, *item) > offset)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return lo < statements.Count() ? lo : -1;
}

TTextRange StatementSelection(const QString &text, const TBaseStatement &statement) {
  const qint64 size = text.size();
  qint64 start = qBound<qint64>(0, statement.SourceBeginPos() - 1, size);
  qint64 end = qBound<qint64>(start, StatementEnd(text, statement) - 1, size);
  bool onlyBlanks = true;
  for (qint64 i = 0; i < start && onlyBlanks; ++i)
    onlyBlanks = text[i] == u' ' || text[i] == u'\t';
  if (onlyBlanks)
    start = 0;
  while (start < end && (text[start] == u'\r' || text[start] == u'\n'))
    ++start;
  qint64 white = end;
  while (white < size && text[white].isSpace())
    ++white;
  if (white == size) {
    end = size;
  } else {
    // The next statement's indent stays out of the selection: in "A;\n\n  B;" the end moves from 2
    // to 4, behind the second line feed. Without a line feed it stays put.
    for (qint64 i = white - 1; i >= end; --i)
      if (text[i] == u'\n') {
        end = i + 1;
        break;
      }
  }
  return {start, end};
}

int StatementTopLine(int first, int last, int top, int visible) {
  visible = qMax(1, visible);
  if (last > top + visible - 1)
    return qMax(0, qMin(first, last - visible + 1));
  if (first < top)
    return first;
  return top;
}

QString ProposedScriptName(const QStandardItemModel &tree) {
  QString caption;
  for (int r = 1; r < tree.rowCount() && caption.isEmpty(); ++r) {
    QStandardItem *first = tree.item(r)->child(0);
    if (first && first->hasChildren() && TScriptTreeModel::Image(first) != 9)
      caption = first->text();
  }
  if (caption.startsWith(u'"'))
    caption = caption.mid(1, caption.indexOf(u'"', 1) < 0 ? -1 : caption.indexOf(u'"', 1) - 1);
  caption = caption.left(127);
  QString name;
  int blanks = 0;
  for (const QChar c : caption) {
    const bool keep = c.isLetterOrNumber() || c == u'_' || c.unicode() > 127;
    if (keep) {
      name += c;
      continue;
    }
    if (name.isEmpty() || name.endsWith(u' '))
      continue; // a run of blanks is one blank
    // The fifth blank ends the name, so it has at most five words. "my-table (a)" becomes "my
    // table a".
    if (++blanks == 5)
      break;
    name += u' ';
  }
  name = name.trimmed();
  return name.isEmpty() ? QStringLiteral("Script") : name;
}

TScriptCaption FormatScriptCaption(const QString &fileName, bool running, int percent,
                                   int mainCaptionLength, bool mdi) {
  static const QString pattern = QStringLiteral("SQL Script [%1]");
  TScriptCaption c;
  if (fileName.isEmpty()) {
    c.Window = c.Short = pattern.arg(QStringLiteral("Untitled"));
  } else {
    // Outside MDI the path gets 160 - 13 = 147 characters, or 140 during a run.
    int budget = (mdi ? 154 - mainCaptionLength : 160) - pattern.arg(QString()).size();
    if (running)
      budget -= QStringLiteral(" - %1%").arg(100).size();
    c.Window = pattern.arg(ShortenPath(fileName, qMax(1, budget)));
    c.Short = pattern.arg(QFileInfo(fileName).fileName());
  }
  if (running)
    c.Window = QStringLiteral("%1 - %2%").arg(c.Window).arg(percent);
  return c;
}

// ---------------------------------------------------------------------------
// TScriptRecentFiles

void TScriptRecentFiles::Add(const QString &fileName) {
  FFiles.removeAll(fileName);
  FFiles.prepend(fileName);
  while (FFiles.size() > MaxCount)
    FFiles.removeLast();
}

static QString RecentKey(const QString &settingsKey) {
  return settingsKey + QStringLiteral("\\ScriptFiles");
}

void TScriptRecentFiles::Load(const QString &settingsKey) {
  FFiles.clear();
  try {
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly(RecentKey(settingsKey)))
      FFiles = reg.ValueNames().mid(0, MaxCount);
  } catch (const std::exception &) {
    // an unreadable store: no recent files
  }
}

void TScriptRecentFiles::Save(const QString &settingsKey) const {
  try {
    TRegistry reg;
    // Deleting the section first drops the names that have left the list; Load reads only value
    // names, so the "1" carries no meaning.
    reg.DeleteKey(RecentKey(settingsKey));
    if (!reg.OpenKey(RecentKey(settingsKey), true))
      return;
    for (const QString &f : FFiles)
      reg.WriteString(f, QStringLiteral("1"));
  } catch (const std::exception &) {
    // the list is kept for the next close
  }
}

bool TScriptRecentFiles::IsEmpty(const QString &settingsKey) {
  TScriptRecentFiles files;
  files.Load(settingsKey);
  return files.Files().isEmpty();
}

// ---------------------------------------------------------------------------
// TScriptResults

bool TScriptResults::OpenFile(const QString &fileName) {
  auto file = std::make_unique<QFile>(fileName);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  // Replacing the pointer closes a file opened earlier; after a failed open that one stays in use.
  FFile = std::move(file);
  return true;
}

void TScriptResults::CloseFile() {
  FFile.reset();
}

void TScriptResults::WriteLine(const QString &line) {
  if (!FFile)
    return;
  const QString withEnd = line + QStringLiteral("\r\n");
  QByteArray bytes(withEnd.size() * 2, Qt::Uninitialized);
  for (int i = 0; i < withEnd.size(); ++i) {
    // Low byte first, whatever the machine's byte order: "A" is written as 41 00.
    bytes[2 * i] = char(withEnd[i].unicode() & 0xFF);
    bytes[2 * i + 1] = char(withEnd[i].unicode() >> 8);
  }
  FFile->write(bytes);
}

QStringList TScriptResults::Append(const TScriptLog &log) {
  QStringList added;
  for (const TScriptLogLine &line : log) {
    // Tested for each line, so entries of one log are separated too: "a" and "b" on an empty page
    // give "a", "", "b". The test looks at the page, not the file.
    if (!FLines.isEmpty()) {
      FLines << QString();
      added << QString();
      WriteLine(QString());
    }
    FLines << line.Text;
    added << line.Text;
    WriteLine(line.Text);
  }
  return added;
}
