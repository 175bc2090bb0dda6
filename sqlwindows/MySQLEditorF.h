#pragma once

// The SQL editor of the MySQL program: plans by EXPLAIN on the database's
// own session, a run as one batch of the MySQL data frame, and the explorer
// refresh that the MySQL statement kinds ask for.

#include "sqlwindows/ThreadedSQLEditorF.h"

#include <functional>
#include <memory>

class TParams;
class TZMySqlQuery;

class TfmMySQLEditor : public TfmThreadedSQLEditor {
  Q_OBJECT
public:
  // The owner is the class factory's argument: a window or nothing.
  explicit TfmMySQLEditor(QObject *owner = nullptr);
  ~TfmMySQLEditor() override;

  void SetManagerDatabase(TManagerDatabase *database) override;

  // The values of a plan's parameters for Explain Query (the query parameter
  // dialog unless set); false cancels the plan.
  std::function<bool(TParams *params)> OnPlanParams;

protected:
  bool GetQueryPlan(const QString &sql) override;
  // Save Data and Export as PHP Page go with Export Data.
  void UpdateEditorActions() override;
  int StatementTypeToObjectType(int statementType) const override;
  void BeginRun() override;
  bool NoBackslashEscapes() const override;
  void DoEndRun(bool hadError) override;
  void EndDataTransaction(bool commit, bool closing) override;
  // Runs the whole text as one statement on the database's own session.
  bool Compile() override;

private:
  std::unique_ptr<TZMySqlQuery> FQuery;
};
