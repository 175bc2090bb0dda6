#pragma once

// The SQL editor whose data frame may run statements in its worker thread:
// one statement at a time, the next started from the completion of the last,
// with Cancel while one runs. Transactions, a database change and closing
// wait for the statement or cancel it.

#include "sqlwindows/BaseSQLEditorF.h"

class TfmThreadedSQLEditor : public TfmBaseSQLEditor {
  Q_OBJECT
public:
  explicit TfmThreadedSQLEditor(QWidget *owner = nullptr);

  void SetManagerDatabase(TManagerDatabase *database) override;
  // Cancels the running statement without a question.
  void CancelExecution();

protected:
  void UpdateEditorActions() override;
  bool CloseQuery() override;
};
