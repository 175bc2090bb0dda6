#include "sqlwindows/ThreadedSQLBuilderF.h"

#include "sqlwindows/QueryBuilderFm.h"

#include "dataview/BaseDataFm.h"
#include "dataview/DataFrameRules.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"

#include <QAction>

void TfmThreadedSQLBuilder::FormCreate() {
  TfmBaseSQLBuilder::FormCreate();
  // The frame has composed the message of the run: rows, time or error.
  QueryBuilderFrame()->OnExecuted = [this](const QString &message, bool error) {
    ShowMessagePane(true, message, error);
  };
}

void TfmThreadedSQLBuilder::AddExecutionItems() {
  QAction *cancel = QueryBuilderFrame()->Action(QStringLiteral("aCancelExecution"));
  TBarButton *button = AddToolbarButton(cancel, false);
  button->setObjectName(QStringLiteral("bbCancel"));
  // Right after Run, whatever the toolbar holds by now.
  TBarItemLinks *links = bmBar1()->ItemLinks();
  int run = -1;
  for (int i = 0; i < links->Count() && run < 0; ++i)
    if (links->Items(i)->Item()->objectName() == QLatin1String("bbRunQuery"))
      run = i;
  if (run >= 0 && run + 1 < links->Count() - 1)
    links->InsertLink(run + 1, links->Extract(links->Count() - 1));
  // Cancel is offered exactly while it can be used.
  FnbiCancel =
      NavBar()->CreateItem(QStringLiteral("Cancel execution"), QStringLiteral("nbiCancel"));
  FnbiCancel->SetAction(cancel);
  ngGeneral()->CreateLink(FnbiCancel);
  FnbiCancel->SetVisible(cancel->isEnabled());
  connect(cancel, &QAction::changed, this, [this, cancel] {
    if (FnbiCancel)
      FnbiCancel->SetVisible(cancel->isEnabled());
  });
}

void TfmThreadedSQLBuilder::SetManagerDatabase(TManagerDatabase *database) {
  if (database == ManagerDatabase())
    return;
  if (QueryBuilderFrame()->IsExecuting() || QueryBuilderFrame()->ResultJustOpened())
    return;
  TfmBaseSQLBuilder::SetManagerDatabase(database);
}

bool TfmThreadedSQLBuilder::CloseQuery() {
  TQueryBuilderFrame *frame = QueryBuilderFrame();
  if (frame->IsExecuting() || frame->ResultJustOpened()) {
    TBaseDataFrame *data = frame->DataFrame();
    if (!data || !data->Executing() || frame->ResultJustOpened())
      return false;
    if (!CloseWithoutQuestions() && data->CancelSupported() &&
        MessageDlgEx(DataFrameTexts::CancelExecution(), mtConfirmation, mbYesNo, 0) != mrYes)
      return false;
    if (!data->AskCancelAsyncExecution(false, true)) {
      // A failed KILL showed its error. Otherwise the statement runs on
      // although it was told to stop, or no KILL could be sent: say why the
      // window stays open.
      if (!data->CancelFailed())
        MessageDlgEx(DataFrameTexts::StatementNotStopped(), mtInformation, mbOKButton, 0);
      return false;
    }
  }
  return TfmBaseSQLBuilder::CloseQuery();
}
