#pragma once

// The decisions of the query builder window and frame that need no widget:
// the text taken for execution, the caption, the settings section of a
// numbered window, the result message, the column names of a view.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "sqllang/ServerTypes.h"

// The editor's text as it is run: trimmed at the right, without trailing
// statement separators, except a separator that begins with a letter, digit
// or underscore right after one (it is then the end of a word).
QString TrimStatementSeparators(const QString &Text, const QString &Separator);

// "Query Builder - [%s]" with the file name, else the database alias.
QString FormatSQLBuilderCaption(const QString &FileName, const QString &DatabaseAlias);

// The window's settings section: "SQLBuilder", then "SQLBuilder1", ...
QString SQLBuilderSection(int Number);
// The key of a database's stored builder contents for window number
// Number: the database forms key, the alias made safe as a key name,
// "DBTools" and the window's section.
QString SQLBuilderContentsKey(const QString &DBFormsKey, const QString &Alias, int Number);
// The smallest number no open window has, so that two windows never share
// a section.
int SmallestFreeNumber(const QList<int> &Taken);

// "%d rows returned (%s)", "Empty set (%s)", "Query OK, %d rows affected (%s)".
QString SQLBuilderResultMessage(bool ResultSet, qint64 Rows, const QString &Time);

// The message of a run that was cancelled or failed: the server's own text
// of a cancel when the data frame keeps it and one came, else "Query
// execution was canceled by user request."; the error of a failed run; the
// data frame's information first, a blank line between.
QString SQLBuilderFailureMessage(bool Canceled, const QString &Error, const QString &Info,
                                 bool OriginalCancelMsg);

// Whether a statement returns rows (it is opened, not executed).
bool ReturnsRows(const QString &Sql);

// The output column names of a view over the query's fields (name, alias):
// the alias, else the name; a repeated name gets the smallest number that
// makes it unique ("id", "id1").
QStringList ViewColumnNames(const QList<QPair<QString, QString>> &Fields);

// The schema and the name of a table as a box names it ("db.t", "`d.b`.t");
// an unqualified name has an empty schema. The two stay separate values.
QPair<QString, QString> SplitTableName(const QString &Name);

// Which statements of a text change every row: a DELETE ... FROM or an
// UPDATE ... SET that no WHERE follows. The words are read through the
// program's tokenizer of the dialect, so that words in strings, quoted
// names and comments count for nothing.
struct TUnboundedChanges {
  bool Delete = false;
  bool Update = false;
};
TUnboundedChanges FindUnboundedChanges(const QString &Sql, TServerType Dialect);

// A plan splitter as its registry value keeps it: bit 0x8000 marks a
// closed splitter, the bits below hold the position it reopens at. A
// stored position at or above the limit reopens at a third of the limit.
struct TPlanSplitterState {
  bool Closed = false;
  int Position = 0;
};
constexpr int PlanSplitterClosedBit = 0x8000;
TPlanSplitterState ReadPlanSplitter(int Stored, int Limit);
// The value of a splitter: closed, its reopen position with the bit; open,
// the size of its pane.
int StorePlanSplitter(bool Closed, int ReopenPosition, int PaneSize);

// The plan diagram of an EXPLAIN: a node per query block (its select type)
// holding a node per table row (the table and its access type); a row that
// reads a derived table, a union or a materialized subquery holds the blocks
// it reads; other subqueries hang under the first block. Parents come
// before their children; Row is the plan row a node stands for.
struct TPlanRow {
  QString Id, SelectType, Table, Type, Extra;
};
struct TPlanShapeNode {
  int Parent = -1;
  int Row = -1;
  QString Caption;
  int Image = 0;
};
// Images of the diagram list.
constexpr int PlanImageSelect = 0, PlanImageTable = 1, PlanImageDerived = 2;
QList<TPlanShapeNode> PlanShape(const QList<TPlanRow> &Rows);
