#include "sqlwindows/ThreadedSQLEditorF.h"

#include "dataview/BaseDataFm.h"
#include "dataview/DataFrameRules.h"
#include "editor/SQLUniMemo.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"

#include <QAction>

TfmThreadedSQLEditor::TfmThreadedSQLEditor(QWidget *owner) : TfmBaseSQLEditor(owner) {
  FaCancel = ObjectActions()->AddAction(QStringLiteral("aCancel"), QStringLiteral("Cancel"), {});
  FaCancel->setToolTip(QStringLiteral("Cancel Query Execution"));
  FaCancel->setEnabled(false);
  connect(FaCancel, &QAction::triggered, this, [this] { CancelExecution(); });
  TNavBarItem *item =
      NavBar()->CreateItem(QStringLiteral("Cancel execution"), QStringLiteral("nbiCancel"));
  item->SetAction(FaCancel);
  ngGeneral()->CreateLink(item);
  TBarButton *b = BarManager()->CreateActionButton(FaCancel);
  b->setObjectName(QStringLiteral("bbCancel"));
  b->SetCaption(QStringLiteral("Cancel Execution"));
  bmBar1()->ItemLinks()->Add(b, false);
}

void TfmThreadedSQLEditor::CancelExecution() {
  if (DataFrame() && DataFrame()->Executing())
    DataFrame()->AskCancelAsyncExecution(false, false);
}

void TfmThreadedSQLEditor::SetManagerDatabase(TManagerDatabase *database) {
  if (DataFrameBusy())
    return;
  TfmBaseSQLEditor::SetManagerDatabase(database);
}

void TfmThreadedSQLEditor::UpdateEditorActions() {
  TfmBaseSQLEditor::UpdateEditorActions();
  TBaseDataFrame *frame = DataFrame();
  const bool idle = frame && !frame->Executing() && !frame->Canceling() && !frame->IsAfterOpen();
  const bool executing = frame && frame->Executing() && !frame->IsAfterOpen();
  const bool tran = idle && frame->InTransaction() && frame->TransactSafe();
  Action(QStringLiteral("aCommit"))->setEnabled(tran);
  Action(QStringLiteral("aRollback"))->setEnabled(tran);
  FaCancel->setEnabled(executing && frame->CancelSupported());
  const bool run = !executing;
  // A window without a database (the one it had was disconnected) has no
  // session to run or explain on: those commands wait until one is chosen.
  const bool session = run && frame;
  Action(QStringLiteral("aRunQuery"))->setEnabled(session);
  Action(QStringLiteral("aRunSelected"))->setEnabled(session && smmEdit()->HasSelection());
  Action(QStringLiteral("aRunUnderCursor"))
      ->setEnabled(session && ParserThread() && !ParserThread()->Terminated());
  Action(QStringLiteral("aExplainQuery"))->setEnabled(session);
  for (const char *name : {"aDeleteQuery", "aClearHistory"})
    Action(QString::fromLatin1(name))->setEnabled(run);
  // The export commands take the result the user sees: after a batch that
  // ended with a statement without rows the results are hidden, and the
  // frame may still hold an earlier statement's rows.
  const bool showing = idle && frame->IsResultSet() && ResultsPanelVisible();
  for (const char *name : {"aExportData", "aExportAsInsert"}) {
    QAction *a = Action(QString::fromLatin1(name));
    a->setEnabled(a->isEnabled() && showing);
  }
}

bool TfmThreadedSQLEditor::CloseQuery() {
  if (TBaseDataFrame *frame = DataFrame()) {
    if (frame->Executing()) {
      if (!CloseWithoutQuestions() &&
          Question(DataFrameTexts::CancelExecution(),
                   {QStringLiteral("&Yes"), QStringLiteral("&No")}) != 0)
        return false;
      if (!frame->AskCancelAsyncExecution(false, true)) {
        // A failed KILL showed its error. Otherwise the statement runs on
        // although it was told to stop, or no KILL could be sent: say why
        // the window stays open (and so the program, on Exit).
        if (!frame->CancelFailed())
          Information(DataFrameTexts::StatementNotStopped());
        return false;
      }
    }
    if (frame->IsAfterOpen())
      return false;
  }
  return TfmBaseSQLEditor::CloseQuery();
}
