#pragma once

#include "wizards/import/ImportEngine.h"
#include "dataaccess/components/MySqlEscaping.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TZTransact;

// The MySQL engine: in the batch-insert and single-commands mode types it
// writes the rows itself, with statements on the run's session. Every name
// and every value goes through the one quoting core; a value is converted
// by the destination column's type first, so a text meant for a number can
// only ever be a number.
//
// Batch mode gathers rows into multi-row INSERTs, flushed every
// CommitRecCount rows and whenever the statement would grow past its
// length limit. InsertAll writes straight into the table; the keyed modes
// write the block into a temporary copy of the table's mapped columns
// ("T_<hex>", made with CREATE TEMPORARY TABLE ... SELECT on the run's
// session, with the unique keys and checks among those columns) and apply it with
// one joined statement per step, then empty the copy. A block the server
// refuses as a whole is written again row by row, so that each bad row is
// reported with its line and the others arrive.
class TMyImportEngine : public TImportEngine {
  Q_OBJECT
public:
  using TImportEngine::TImportEngine;

  // The session the statements go to and the quoted destination table
  // (`db`.`table`); the thread sets both before the run.
  TZTransact *Transaction() const { return FTransaction; }
  void SetTransaction(TZTransact *Value) { FTransaction = Value; }
  const QString &QuotedTableName() const { return FQuotedTable; }
  void SetQuotedTableName(const QString &Value) { FQuotedTable = Value; }
  // The database the temporary table is made in (the session's default
  // database when empty).
  void SetSchemaName(const QString &Value) { FSchema = Value; }
  void SetEscapeMode(TMySqlEscapeMode Value) { FEscapeMode = Value; }
  // The most a multi-row INSERT may hold, in characters (a part of the
  // server's max_allowed_packet).
  void SetMaxStatementLength(int Value) { FMaxStatementLength = Value; }
  // The quoted temporary table of the running batch import; empty when none.
  const QString &TempTableName() const { return FTempTable; }

  // Every statement the engine sends, before it goes (the SQL log, tests).
  std::function<void(const QString &Sql)> OnStatement;

  // The statement parts of one row (for tests): the column list and the
  // values, in row order, each value a literal.
  struct TRowStatement {
    QStringList Columns;
    QStringList Values;
    QList<bool> IsKey;
    QStringList KeyConditions;
    QStringList SetClauses;
  };
  int DestinationField(const TInfeedCol *Col) const;
  TRowStatement BuildRowStatement(TInfeed3 *Import, TInfeedRow *Row) const;

protected:
  void DoBeforeImport(TInfeed3 *Sender) override;
  void DoImportRowComplete(TInfeed3 *Sender, TInfeedRow *Row) override;
  void DoNeedCommit(TInfeed3 *Sender) override;
  void DoAfterImport(TInfeed3 *Sender) override;
  void DoImportAborted(TInfeed3 *Sender) override;
  bool ErrorEndsRun(std::exception_ptr Error) const override;

private:
  qint64 Exec(const QString &Sql);
  void WriteSingleRow(const TRowStatement &Row);
  void AddBatchRow(TInfeed3 *Import, const TRowStatement &Row);
  void FlushBatch();
  bool WriteBatchRows(const QString &Target);
  void ApplyTempTable();
  // Inserts the rows of the copy whose key the table has not.
  void InsertMissingRows();
  void EmptyTempTable();
  void DropTempTable();
  QString InsertPrefix(const QString &Target, const QStringList &Columns) const;
  // The destination table in information_schema: "<SchemaColumn> = ...
  // AND <TableColumn> = ...".
  QString TableCondition(const QString &SchemaColumn, const QString &TableColumn) const;
  // The definitions of the table's unique keys and checks whose columns are
  // all among Filled (lower-case names), for the temporary copy.
  QStringList CopiedKeys(const QSet<QString> &Filled);
  // The text of a GROUP_CONCAT that Func selects; empty when the server may
  // have cut it short (no key or check rather than a wrong one).
  QString ReadGroupConcat(const QString &Func);
  QStringList CopiedChecks(const QSet<QString> &Filled);
  QString NotExistsInsert() const;
  // The server's text of a refused step; a step on the temporary copy is
  // told as one on the table the user chose.
  QString StepErrorText(std::exception_ptr Error) const;
  bool RowExists(const TRowStatement &Row);

  TZTransact *FTransaction = nullptr;
  QString FQuotedTable;
  QString FSchema;
  TMySqlEscapeMode FEscapeMode = emBackslashEscapes;
  int FMaxStatementLength = 1 << 20;
  // The temporary table of the keyed batch modes, and the join condition
  // and SET list between it and the table, built from the first row.
  QString FTempTable;
  QString FTempName; // its name alone, as the server's messages write it
  QString FWhereStatement;
  QString FUpdateSetStatement;
  // The rows waiting for the next multi-row INSERT, with their lines.
  QStringList FBatchColumns;
  std::vector<QString> FBatchValues;
  std::vector<int> FBatchLines;
  int FBatchLength = 0;
  // The keys of the waiting rows (letter case folded), in the keyed modes.
  QSet<QString> FBatchKeys;
};
