/*
 * Pure functions with no widget: each takes plain numbers, flags or texts and returns a state, a
 * text or a statement, and nothing is remembered between calls. The paging functions share one
 * picture, a zero-based row offset and a page size, with a negative total meaning that the total
 * is not known. The offsets from LastPageOffset and NextPageOffset feed the hints and the record
 * limit. CloseTranButtons and CloseTranChoice form a pair that must agree on button order, as
 * GridModeText and GridModeFromText must agree on spelling.
 */
#include "dataview/DataFrameRules.h"

#include "foundation/localization/MessageStrings.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace DataFrameTexts {
// The offset goes in first and the row count second, the order of LIMIT in the statement of
// TablePageSQL.
QString LimitEx(int from, int count) {
  return GetMessageStringFmt(QStringLiteral("sLimitEx"), QStringLiteral("LIMIT %d, %d"),
                             {from, count});
}
QString SelectAll() {
  return GetMessageString(QStringLiteral("sSelectAll"), QStringLiteral("Select &All"));
}
// Returned with its %d still in place; the caller puts in the number.
QString RecordsFetchedFormat() {
  return GetMessageString(QStringLiteral("sRecordsFetched"), QStringLiteral("Fetched: %d"));
}
QString Empty() {
  return GetMessageString(QStringLiteral("sEmpty"), QStringLiteral("(empty)"));
}
QString Modified() {
  return GetMessageString(QStringLiteral("sModified"), QStringLiteral("Modified"));
}
QString ReadOnly() {
  return GetMessageString(QStringLiteral("sReadOnly"), QStringLiteral("Read Only"));
}
QString AsyncInProgress() {
  return GetMessageString(QStringLiteral("sAsyncQueryInProgress"),
                          QStringLiteral("Asynchronous query execution is in progress"));
}
QString CancelExecution() {
  return GetMessageString(QStringLiteral("sCancelExecution"), QStringLiteral("Cancel execution?"));
}
QString StatementNotStopped() {
  return GetMessageString(QStringLiteral("sStatementNotStopped"),
                          QStringLiteral("The running statement could not be stopped, so this "
                                         "window stays open. Close it again when the statement "
                                         "has ended."));
}
QString QueryExecuting() {
  return GetMessageString(QStringLiteral("sQueryExecuting"),
                          QStringLiteral("A query is being executed now."));
}
// The %s stays in the returned text, for the caller to fill with the caption of the button.
QString PressCancelToStop() {
  return GetMessageString(QStringLiteral("sPressCancelToStop"),
                          QStringLiteral("Press the %s button to stop the query execution"));
}
QString CancelCaption() {
  return GetMessageString(QStringLiteral("sCancel"), QStringLiteral("Cancel"));
}
QString CommitCaption() {
  return GetMessageString(QStringLiteral("sCommit"), QStringLiteral("Commit"));
}
QString RollbackCaption() {
  return GetMessageString(QStringLiteral("sRollback"), QStringLiteral("Rollback"));
}
QString UncommitedTransaction() {
  return GetMessageString(QStringLiteral("sUncommitedTransaction"),
                          QStringLiteral("There is an uncommitted transaction. Do "
                                         "you want to commit or roll it back?"));
}
QString CommitTransactionError() {
  return GetMessageString(QStringLiteral("sCommitTransactionError"),
                          QStringLiteral("Errors occured during transaction commit. Transaction "
                                         "will be rolled back"));
}
// The text promises that No discards the changes, so a box showing it needs a No button that does
// so.
QString ConfirmSaveRecord() {
  return GetMessageString(QStringLiteral("sConfirmSaveRecord"),
                          QStringLiteral("The current record is changed.\r\nDo you want to post "
                                         "changes in the record? Click 'No' to discard the "
                                         "changes."));
}
QString LoadAllRecords() {
  return GetMessageString(QStringLiteral("sLoadAllRecords"),
                          QStringLiteral("Do you want to load all records of data set?"));
}
QString FilterTurnedOff() {
  return GetMessageString(QStringLiteral("sFilterTurnedOff"),
                          QStringLiteral("The filter was turned off: it names a column that the "
                                         "data do not have any more."));
}
} // namespace DataFrameTexts

// With total 95 and count 20 the remainder is 15, so the offset is 80. With total 100 there is no
// remainder and a whole page is taken off, again 80; without that case the last page would start
// at 100 and be empty. A total of 0 would give -20, which the lower bound turns into 0.
int LastPageOffset(int total, int count) {
  // Guards the remainder below against division by zero; an unknown total gives the first page.
  if (count <= 0 || total < 0)
    return 0;
  return std::max(0, total % count != 0 ? total - total % count : total - count);
}

// A step back from an offset smaller than the page stops at 0: from 15 with count 20 the result is
// 0, not -5.
int PriorPageOffset(int from, int count) {
  return std::max(0, from - count);
}

// The sum is made in 64 bits and cut to the greatest int before the cast, so a huge page size
// cannot turn the offset negative.
int NextPageOffset(int from, int count) {
  // A record limit up to the editor's greatest leaves no page beyond it.
  return static_cast<int>(std::min<qint64>(qint64(from) + count, std::numeric_limits<int>::max()));
}

TLimitActionsState LimitActionsState(int from, int count, int total, int fetched, bool busy) {
  TLimitActionsState s;
  s.First = s.Prior = from > 0 && !busy;
  // With an unknown total, one fetched row is enough to offer a further page. With a known total
  // the page must end before it: offset 80 and count 20 of 100 rows gives 100 < 100, so both
  // actions are off.
  s.Next = s.Last =
      !busy && ((total < 0 && fetched > 0) || (total >= 0 && qint64(from) + count < total));
  s.Editor = !busy;
  return s;
}

TLimitHints LimitHints(int from, int count, int total) {
  TLimitHints h;
  h.First = DataFrameTexts::LimitEx(0, count);
  // The same result as PriorPageOffset: the first page when less than one page lies before the
  // offset.
  h.Prior = DataFrameTexts::LimitEx(from < count ? 0 : from - count, count);
  h.Next = DataFrameTexts::LimitEx(NextPageOffset(from, count), count);
  // Without a total there is no last offset to show, so the hint offers all the rows instead.
  if (total < 0 || count <= 0)
    h.Last = DataFrameTexts::SelectAll();
  else
    h.Last = DataFrameTexts::LimitEx(LastPageOffset(total, count), count);
  return h;
}

bool PageHoldsAllRecords(bool limitShown, bool loadAll, int recordCount, int from, int count) {
  if (!limitShown || loadAll)
    return true;
  // A full page may have more rows behind it, so only a page that starts at 0 and came back short
  // proves that all rows are there. With count 20, 19 rows from offset 0 give true, 20 rows give
  // false.
  return !(recordCount >= count || from != 0);
}

// Changes from and count in place and reports whether the page has to be read again. An unknown or
// zero total leaves the offset alone.
bool ApplyRecordLimit(int editorValue, int total, int &from, int &count) {
  const int value = std::max(1, editorValue);
  bool changed = value != count;
  count = value;
  // Tests the end of the page, not its start. With total 95, offset 80 and a count raised from 20
  // to 50, the page would end at 130, so the offset moves back to 50. A last page that is merely
  // short, offset 80 with count 20, already has the offset found here and counts as unchanged.
  if (total > 0 && total < qint64(from) + count) {
    const int last = LastPageOffset(total, count);
    if (last != from) {
      from = last;
      changed = true;
    }
  }
  return changed;
}

// For offset 40, count 20 and key id this gives SELECT * FROM t ORDER BY id LIMIT 40, 20; with the
// names as passed in. The key order keeps rows from moving between pages, as SQL promises no order
// without it.
QString TablePageSQL(const QString &quotedTable, const QString &keyList, int from, int count,
                     bool selectAll) {
  if (selectAll)
    return QStringLiteral("SELECT * FROM %1;").arg(quotedTable);
  QString tail = QStringLiteral("LIMIT %1, %2").arg(from).arg(count);
  if (!keyList.isEmpty())
    tail = QStringLiteral("ORDER BY %1 ").arg(keyList) + tail;
  // Both texts go in with one arg call, so a percent sign and digit inside the table name or key
  // list is not taken for a place marker.
  return QStringLiteral("SELECT * FROM %1 %2;").arg(quotedTable, tail);
}

QString TableCountSQL(const QString &quotedTable) {
  return QStringLiteral("SELECT COUNT(*) FROM %1").arg(quotedTable);
}

namespace {

bool IsDelimiter(QChar c) {
  switch (c.unicode()) {
  case '\t':
  case '\n':
  case '\r':
  case ' ':
  case '"':
  case '\'':
  case '(':
  case ')':
  case '[':
  case ']':
    return true;
  default:
    return false;
  }
}

// Whether the word found at this place stands alone. The start and the end of the text count as
// delimiters, so FROM matches in "FROM T" but not in "FROMAGE".
bool DelimitedAt(const QString &text, qsizetype at, qsizetype length) {
  const bool before = at == 0 || IsDelimiter(text[at - 1]);
  const bool after = at + length >= text.size() || IsDelimiter(text[at + length]);
  return before && after;
}

} // namespace

// Works on an upper-cased copy in three steps: find the first free-standing FROM, cut the text at
// a clause word, then look for signs of a second table in what is left. Text without such a FROM
// gives false.
bool IsSingleTableSelect(const QString &sql) {
  QString text = sql.toUpper();
  static const QString from = QStringLiteral("FROM");
  for (;;) {
    const qsizetype at = text.indexOf(from);
    if (at < 0)
      return false;
    if (DelimitedAt(text, at, from.size())) {
      text = text.mid(at + from.size());
      break;
    }
    // Skips three letters, not four, so that the M stays in front. In "FROMFROM T" the second FROM
    // then follows an M and is refused; after a skip of four it would stand at the start and pass
    // as a word.
    text = text.mid(at + 3);
  }
  qsizetype start = 0;
  while (start < text.size() && text[start].isSpace())
    ++start;
  text = text.mid(start);
  static const QStringList ends = {QStringLiteral("WHERE"),  QStringLiteral("GROUP BY"),
                                   QStringLiteral("HAVING"), QStringLiteral("UNION"),
                                   QStringLiteral("PLAN"),   QStringLiteral("ORDER BY")};
  // The order of the list decides where to cut, not the position in the text, and just the first
  // place of a word is tested. The cut keeps the commas and parentheses of later clauses out of
  // the test: "FROM A ORDER BY B, C" leaves "A " and gives true.
  for (const QString &word : ends) {
    const qsizetype at = text.indexOf(word);
    if (at >= 0 && DelimitedAt(text, at, word.size())) {
      text = text.left(at);
      break;
    }
  }
  // Plain substring searches, so LEFT JOIN and STRAIGHT_JOIN are both caught, and a parenthesis
  // rules out a derived table.
  return !text.contains(QLatin1Char(',')) && !text.contains(QLatin1String("JOIN")) &&
         !text.contains(QLatin1Char('('));
}

// Picks one sentence for the outcome, then puts the messages in front of it. Without an exact
// count the text says fetched rather than returned, and when no fetched number was given the
// record count stands in for it.
QString ExecResultText(const TExecResultFacts &facts) {
  QString text;
  if (facts.QueryOpen && facts.FurtherResultSets == 0) {
    if (facts.RecordCount < 0)
      text = GetMessageStringFmt(QStringLiteral("sOpenTime"), QStringLiteral("Open Time: %s"),
                                 {facts.OpenTime});
    else if (facts.RecordCount == 0)
      text = GetMessageStringFmt(QStringLiteral("sEmptySet"), QStringLiteral("Empty set (%s)"),
                                 {facts.OpenTime});
    else if (facts.ExactRowCount)
      text = facts.RecordCount == 1
                 ? GetMessageStringFmt(QStringLiteral("sRowReturned"),
                                       QStringLiteral("1 row returned (%s)"), {facts.OpenTime})
                 : GetMessageStringFmt(QStringLiteral("sRowsReturned"),
                                       QStringLiteral("%d rows returned (%s)"),
                                       {facts.RecordCount, facts.OpenTime});
    else if (const int fetched =
                 facts.RecordsFetched != 0 ? facts.RecordsFetched : facts.RecordCount;
             fetched == 1)
      text = GetMessageStringFmt(QStringLiteral("sRowFetched"), QStringLiteral("1 row fetched (%s)"),
                                 {facts.OpenTime});
    else
      text = GetMessageStringFmt(QStringLiteral("sRowsFetched"),
                                 QStringLiteral("%d rows fetched (%s)"), {fetched, facts.OpenTime});
  } else if (facts.QueryOpen) {
    // The open result is not among the further ones, hence the added 1: two further sets read as 3
    // recordsets.
    text = GetMessageStringFmt(QStringLiteral("sRecordSetsReturned"),
                               QStringLiteral("%d recordsets returned (%s)"),
                               {facts.FurtherResultSets + 1, facts.OpenTime});
  } else if (facts.RowsAffected == 1) {
    text = GetMessageStringFmt(QStringLiteral("sQueryOKRow"),
                               QStringLiteral("Query OK, 1 row affected (%s)"), {facts.OpenTime});
  } else {
    text = GetMessageStringFmt(QStringLiteral("sQueryOK"),
                               QStringLiteral("Query OK, %d rows affected (%s)"),
                               {facts.RowsAffected, facts.OpenTime});
  }
  // The information message is added last and so ends up on top, then the error, a blank line and
  // the outcome.
  if (!facts.ExtError.isEmpty())
    text = facts.ExtError + QStringLiteral("\n\n") + text;
  if (!facts.InfoMessage.isEmpty())
    text = facts.InfoMessage + QLatin1Char('\n') + text;
  return text;
}

// A tenth of the timeout is kept as reserve: 30 seconds gives (30 - 3) * 1000 = 27000. From 66
// seconds on the result meets the cap of one minute, and 28800 seconds also gives 60000.
quint32 PingInterval(quint32 waitTimeout) {
  return std::min<quint32>((waitTimeout - waitTimeout / 10) * 1000u, 60000u);
}

// The cast keeps the low 32 bits, which wrap after about 49.7 days. Compare two readings by
// unsigned subtraction, which stays right across one wrap, not by which is greater.
quint32 TickCount() {
  using namespace std::chrono;
  return static_cast<quint32>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// CloseTranChoice reads answers by position, so a change of order here needs the same change
// there.
QStringList CloseTranButtons(bool allowCancel, bool rollbackFirst) {
  QStringList captions =
      rollbackFirst
          ? QStringList{DataFrameTexts::RollbackCaption(), DataFrameTexts::CommitCaption()}
          : QStringList{DataFrameTexts::CommitCaption(), DataFrameTexts::RollbackCaption()};
  if (allowCancel)
    captions << DataFrameTexts::CancelCaption();
  return captions;
}

TCloseTranChoice CloseTranChoice(int answer, bool allowCancel, bool rollbackFirst) {
  const TCloseTranChoice first = rollbackFirst ? ctcRollback : ctcCommit;
  const TCloseTranChoice second = rollbackFirst ? ctcCommit : ctcRollback;
  if (answer == 101)
    return first;
  if (answer == 102)
    return second;
  // Answer 103 and a closed box both land here. When cancelling is not allowed they count as the
  // first button: rollback if rollbackFirst is set, else commit.
  return allowCancel ? ctcCancel : first;
}

// These texts are read back by GridModeFromText, so they are fixed English and do not pass through
// the message strings; a changed wording would make stored settings fall back to the default.
QString GridModeText(TGridMode mode) {
  switch (mode) {
  case gmLoadAllRows:
    return QStringLiteral("Load All Rows");
  case gmLoadIfNeed:
    return QStringLiteral("Load Visible Rows");
  default:
    return QStringLiteral("Default");
  }
}

// The match is exact, including case; an empty or unknown text gives gmDefault.
TGridMode GridModeFromText(const QString &text) {
  if (text == QLatin1String("Load All Rows"))
    return gmLoadAllRows;
  if (text == QLatin1String("Load Visible Rows"))
    return gmLoadIfNeed;
  return gmDefault;
}

// An unknown count is treated as large, and a count equal to the threshold already switches.
bool NeedsGridMode(int recordCount, int switchToGridModeRecs) {
  return recordCount < 0 || recordCount >= switchToGridModeRecs;
}
