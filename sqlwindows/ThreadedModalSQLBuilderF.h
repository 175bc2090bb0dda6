#pragma once

// The "Visual Query Builder" dialog whose query runs in the background:
// while it runs only Cancel is enabled (the object list and the frame wait),
// and a running query is cancelled before the dialog closes.

#include "sqlwindows/BaseModalSQLBuilderF.h"

class QToolButton;

class TfmThreadedModalSQLBuilder : public TfmBaseModalSQLBuilder {
  Q_OBJECT
public:
  using TfmBaseModalSQLBuilder::TfmBaseModalSQLBuilder;

  // "bRunQuery" holds the other controls until the run ends.
  void ButtonClick(const QString &Button) override;

protected:
  // Adds "bCancel" ("Cancel execution"), disabled at first, after the
  // builder's buttons.
  void FormCreate() override;
  void UpdateButtons() override;
  // A running query is cancelled; one that cannot be keeps the dialog.
  bool EndExecution() override;

private:
  void SetExecuting(bool Value);
  QToolButton *FbCancel = nullptr;
  bool FExecuting = false;
};
