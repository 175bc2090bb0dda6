#pragma once

// The query builder window whose query runs in the background: Cancel on
// the toolbar and in the navigation bar while a query runs, the message of
// a finished run in the message pane, and the database and the window held
// while a query runs or its rows are being shown.

#include "sqlwindows/BaseSQLBuilderF.h"

class TfmThreadedSQLBuilder : public TfmBaseSQLBuilder {
  Q_OBJECT
public:
  using TfmBaseSQLBuilder::TfmBaseSQLBuilder;

  // Ignored while a query runs or its rows are being shown.
  void SetManagerDatabase(TManagerDatabase *database) override;
  // A running query is cancelled first when the user agrees; rows that
  // have just come keep the window until they are shown.
  bool CloseQuery() override;

protected:
  void FormCreate() override;
  // "bbCancel" after Run on the toolbar, "nbiCancel" after Execute.
  void AddExecutionItems() override;

private:
  class TNavBarItem *FnbiCancel = nullptr;
};
