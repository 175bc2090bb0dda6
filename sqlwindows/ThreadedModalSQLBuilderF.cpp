/*
 * Adds a Cancel button and a running state to the modal query builder. A run locks the object
 * list, the builder and the query buttons, and either the frame's OnExecuted callback or a check
 * right after the start unlocks them. EndExecution returns true only when nothing runs or the
 * cancellation succeeded.
 */
#include "sqlwindows/ThreadedModalSQLBuilderF.h"

#include "sqlwindows/QueryBuilderFm.h"

#include "dataview/BaseDataFm.h"
#include "dataview/DataFrameRules.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/TreeList.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

void TfmThreadedModalSQLBuilder::FormCreate() {
  TfmBaseModalSQLBuilder::FormCreate();
  FbCancel = new QToolButton;
  FbCancel->setObjectName(QStringLiteral("bCancel"));
  FbCancel->setFixedSize(24, 24);
  FbCancel->setToolTip(
      GetMessageString(QStringLiteral("sCancelExecution"), QStringLiteral("Cancel execution")));
  FbCancel->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  FbCancel->setEnabled(false);
  connect(FbCancel, &QToolButton::clicked, this,
          [this] { QueryBuilderFrame()->CancelExecution(); });
  ButtonsLayout()->insertWidget(BuilderButtonCount(), FbCancel);
  // The callback unlocks the dialog whatever the outcome of the run; both arguments are ignored.
  QueryBuilderFrame()->OnExecuted = [this](const QString &, bool) { SetExecuting(false); };
  UpdateButtons();
}

void TfmThreadedModalSQLBuilder::ButtonClick(const QString &Button) {
  if (Button != QLatin1String("bRunQuery")) {
    TfmBaseModalSQLBuilder::ButtonClick(Button);
    return;
  }
  // Locked before the start, because OnExecuted may fire inside the base call; locking afterwards
  // would undo its unlock.
  SetExecuting(true);
  TfmBaseModalSQLBuilder::ButtonClick(Button);
  // Nothing to run, or a run that has ended already.
  if (!QueryBuilderFrame()->IsExecuting())
    SetExecuting(false);
}

void TfmThreadedModalSQLBuilder::UpdateButtons() {
  TfmBaseModalSQLBuilder::UpdateButtons();
  // Until FormCreate has made the button, the base part is all there is to do.
  if (!FbCancel)
    return;
  // The base call above has just set the normal states, so the run only switches buttons off, and
  // the next update without a run brings them back.
  if (FExecuting)
    for (const char *name : {"bClearQuery", "bRunQuery", "bLoadQuery", "bSaveQuery"})
      if (auto *b = findChild<QToolButton *>(QLatin1String(name)))
        b->setEnabled(false);
  FbCancel->setEnabled(FExecuting);
}

bool TfmThreadedModalSQLBuilder::EndExecution() {
  if (!QueryBuilderFrame()->IsExecuting())
    return true;
  TBaseDataFrame *frame = QueryBuilderFrame()->DataFrame();
  // The builder reports a run but its data frame has none to cancel, so the answer is no for now.
  if (!frame || !frame->Executing())
    return false;
  // The question appears only where cancelling is supported; any answer but Yes leaves the
  // statement running.
  if (frame->CancelSupported() &&
      MessageDlgEx(DataFrameTexts::CancelExecution(), mtConfirmation, mbYesNo, 0) != mrYes)
    return false;
  if (frame->AskCancelAsyncExecution(false, true))
    return true;
  // A failed KILL showed its error. Otherwise the statement runs on although
  // it was told to stop, or no KILL could be sent: say why the dialog stays.
  if (!frame->CancelFailed())
    MessageDlgEx(DataFrameTexts::StatementNotStopped(), mtInformation, mbOKButton, 0);
  return false;
}

void TfmThreadedModalSQLBuilder::SetExecuting(bool Value) {
  // Set first, since UpdateButtons reads it.
  FExecuting = Value;
  tlObjects()->setEnabled(!Value);
  QueryBuilderFrame()->setEnabled(!Value);
  UpdateButtons();
}
