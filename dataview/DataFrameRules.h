#pragma once

// What a data frame decides without any widget: the arithmetic of pages,
// the state of the paging actions and their hints, the statements that read
// a table page and count a table, the result text of a run, the keep-alive
// interval, whether a query result may be edited, the answers of the
// uncommitted-transaction question and the stored grid-mode texts. The
// frame calls these; tests check them without a screen.

#include <QString>
#include <QStringList>

enum TGridMode { gmLoadAllRows, gmLoadIfNeed, gmDefault };

// The message texts (identifier and built-in English text) of the frames.
namespace DataFrameTexts {
QString LimitEx(int from, int count); // "LIMIT %d, %d"
QString SelectAll();                  // "Select &All"
QString RecordsFetchedFormat();       // "Fetched: %d"
QString Empty();                      // "(empty)"
QString Modified();                   // "Modified"
QString ReadOnly();                   // "Read Only"
QString AsyncInProgress();            // "Asynchronous query execution is in progress"
QString CancelExecution();            // "Cancel execution?"
QString StatementNotStopped();        // a close refused while the statement runs on
QString QueryExecuting();             // "A query is being executed now."
QString PressCancelToStop();          // "Press the %s button to stop the query execution"
QString CancelCaption();              // "Cancel"
QString CommitCaption();              // "Commit"
QString RollbackCaption();            // "Rollback"
QString UncommitedTransaction();      // the close question
QString CommitTransactionError();     // a failed commit on close
QString ConfirmSaveRecord();          // post or discard a changed record
QString LoadAllRecords();             // "Do you want to load all records of data set?"
QString FilterTurnedOff();            // a filter of a column gone, turned off
} // namespace DataFrameTexts

// --- pages: T the total (-1 unknown), C the page size, F the offset --------

// The offset of the last page: T - T mod C, or T - C when T is a multiple of C.
int LastPageOffset(int total, int count);
int PriorPageOffset(int from, int count);
// The offset of the page after the one at from, never beyond the greatest int.
int NextPageOffset(int from, int count);

struct TLimitActionsState {
  bool First = false, Prior = false, Next = false, Last = false, Editor = false;
};
TLimitActionsState LimitActionsState(int from, int count, int total, int fetched, bool busy);

// The hints of first, prior, next and last page.
struct TLimitHints {
  QString First, Prior, Next, Last;
};
TLimitHints LimitHints(int from, int count, int total);

// Whether an open page holds every record of the table (recordCount: the
// records the page read).
bool PageHoldsAllRecords(bool limitShown, bool loadAll, int recordCount, int from, int count);

// The record-limit editor's value applied: the new page size (0 and below
// become 1) and the offset moved onto the last page when it lies beyond the
// total. True when either changed.
bool ApplyRecordLimit(int editorValue, int total, int &from, int &count);

// --- statements -------------------------------------------------------------

// "SELECT * FROM %s;" for all rows, else "SELECT * FROM %s %s;" with the
// ORDER BY of the key list (when given) and "LIMIT %d, %d". The table name
// comes quoted.
QString TablePageSQL(const QString &quotedTable, const QString &keyList, int from, int count,
                     bool selectAll);
QString TableCountSQL(const QString &quotedTable);

// A SELECT over one table (no comma, JOIN or parenthesis between FROM and
// the first of WHERE, GROUP BY, HAVING, UNION, PLAN, ORDER BY).
bool IsSingleTableSelect(const QString &sql);

// --- result text ----------------------------------------------------------

struct TExecResultFacts {
  bool QueryOpen = false;
  int FurtherResultSets = 0;
  int RecordCount = 0; // of the open result; negative when unknown
  int RecordsFetched = 0;
  bool ExactRowCount = false;
  qint64 RowsAffected = 0;
  QString OpenTime; // the duration text
  QString ExtError;
  QString InfoMessage;
};
QString ExecResultText(const TExecResultFacts &facts);

// --- sessions -------------------------------------------------------------

// Milliseconds between keep-alive pings for a wait timeout in seconds:
// min((W - W div 10) * 1000, 60000) in unsigned 32-bit arithmetic; 0 means
// never.
quint32 PingInterval(quint32 waitTimeout);
// Milliseconds on a steady clock (wraps like a 32-bit tick count).
quint32 TickCount();

// --- the uncommitted-transaction question ----------------------------------

enum TCloseTranChoice { ctcCommit, ctcRollback, ctcCancel };
// The captions in their order: Commit and Rollback (swapped when the
// rollback comes first), then Cancel when closing may be cancelled.
QStringList CloseTranButtons(bool allowCancel, bool rollbackFirst);
// What an answer (101, 102, 103, or anything else for a closed box) means.
TCloseTranChoice CloseTranChoice(int answer, bool allowCancel, bool rollbackFirst);

// --- grid mode --------------------------------------------------------------

QString GridModeText(TGridMode mode);
TGridMode GridModeFromText(const QString &text);
bool NeedsGridMode(int recordCount, int switchToGridModeRecs);
