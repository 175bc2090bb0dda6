#pragma once

// What the SQL editor window decides without a widget: its caption, the
// stored sizes of its splitters, the share of the results panel, the entries
// of its SQL log, the text of "Save All", the file name a tab proposes and
// the explorer refresh a statement kind asks for.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// "SQL Editor - [alias]", then " - " and the file shortened to fit 160
// characters (154 less the main window's caption in the MDI style).
QString FormatSQLEditorCaption(const QString &alias, const QString &fileName, bool mdi,
                               int mainCaptionLength);

// A Plan-page splitter as stored: bit 15 marks it closed; a size not smaller
// than the page is replaced by a third of the page.
struct TStoredSplitter {
  bool Closed = false;
  int Size = 200;
};
TStoredSplitter DecodeStoredSplitter(int stored, int pageExtent);
int EncodeStoredSplitter(bool closed, int size);

// The results panel on the Edit page: its height from the share in
// thousandths (kept within 200..900), and the share from a height.
int ResultsPanelHeight(int koef, int pageHeight, int splitterHeight);
int ResultsHeightKoef(int panelHeight, int pageHeight, int splitterHeight);

// SQL log entries. Secrets (passwords of account statements) are masked:
// the log file and the Logs page are for reading.
QString SQLLogStatementEntry(const QDateTime &when, const QString &sql);
QString SQLLogResultComment(const QString &result);
QString SQLLogErrorComment(const QString &message);
QString SQLLogTransactionEntry(const QDateTime &when, const QString &statement);

// The one text of "Save All": a header, then each tab's caption and text.
QString SaveAllQueriesText(const QString &productName,
                           const QList<QPair<QString, QString>> &captionsAndTexts);

// The file name a tab proposes: "&" removed, runs of * / : < > ? [ \ ] | "
// as one blank, leading blanks dropped.
QString FileNameFromTabCaption(const QString &caption);

// The tab of a result of a run: the number of its statement among the run's
// statements with results and the start of the statement's text on one
// line without the comments before it, "2: SELECT * FROM orders"; a
// further result set of the same statement adds its own number,
// "2.2: CALL p()".
QString RunResultCaption(int statement, int resultSet, const QString &sql);

// The statement that gives the plan of a statement: "EXPLAIN " before it,
// or the statement itself when it already asks for its plan (EXPLAIN,
// DESCRIBE or DESC before it). EXPLAIN ANALYZE, which runs what it
// explains, gets the prefix all the same, which the server refuses.
QString PlanStatement(const QString &sql);

// The explorer object type a MySQL statement kind refreshes, -1 for none.
int MyStatementTypeToObjectType(int statementType);
// A statement that takes a table's metadata lock for itself (a change of
// structure, LOCK TABLES, FLUSH): on the server it waits for every reader of
// that table, a data page still streaming its rows included.
bool WaitsForTableReaders(int statementType, const QString &sql);

// The texts of Execute and Explain Query while a batch is paused or not.
QString RunHint(bool batch);
QString ExplainHint(bool batch);
// A navigation item's caption: every letter after the first in lower case.
QString NavItemCaption(const QString &hint);

// Message texts of the active language: as they stand, and with "%s" filled.
QString EditorMsg(const char *ident, const char *text);
QString EditorFmt(const char *ident, const char *text, const QString &arg);
