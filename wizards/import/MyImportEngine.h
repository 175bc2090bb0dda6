#pragma once

#include "wizards/import/ImportEngine.h"
#include "dataaccess/components/MySqlEscaping.h"

#include <QString>
#include <QStringList>

#include <vector>

class TZTransact;

// The MySQL engine: in the batch-insert and single-commands mode types it
// writes the rows itself, with statements on the run's session. Every name
// and every value goes through the one quoting core; a value is converted
// by the destination column's type first, so a text meant for a number can
// only ever be a number. A batch that the server refuses is written again
// row by row, so that each bad row is reported with its line and the others
// arrive.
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
  void SetEscapeMode(TMySqlEscapeMode Value) { FEscapeMode = Value; }
  // The most a multi-row INSERT may hold, in characters (a part of the
  // server's max_allowed_packet).
  void SetMaxStatementLength(int Value) { FMaxStatementLength = Value; }

  // The statement parts of one row (for tests): the column list and the
  // values, in row order, each value a literal.
  struct TRowStatement {
    QStringList Columns;
    QStringList Values;
    QStringList KeyConditions;
    QStringList SetClauses;
  };
  TRowStatement BuildRowStatement(TInfeed3 *Import, TInfeedRow *Row) const;

protected:
  void DoBeforeImport(TInfeed3 *Sender) override;
  void DoImportRowComplete(TInfeed3 *Sender, TInfeedRow *Row) override;
  void DoNeedCommit(TInfeed3 *Sender) override;
  void DoAfterImport(TInfeed3 *Sender) override;

private:
  void WriteSingleRow(TInfeed3 *Import, const TRowStatement &Row);
  void FlushBatch();
  QString InsertPrefix(const QStringList &Columns) const;
  bool RowExists(const TRowStatement &Row) const;

  TZTransact *FTransaction = nullptr;
  QString FQuotedTable;
  TMySqlEscapeMode FEscapeMode = emBackslashEscapes;
  int FMaxStatementLength = 1 << 20;
  // The rows waiting for the next multi-row INSERT, with their lines.
  QStringList FBatchColumns;
  std::vector<QString> FBatchValues;
  std::vector<int> FBatchLines;
  int FBatchLength = 0;
};
