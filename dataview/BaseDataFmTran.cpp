// Transactions, the uncommitted-changes question, pending record edits and
// the data set handlers that track changes and guard read-only data.

#include "dataview/BaseDataFm.h"

#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QCloseEvent>

namespace {

// Keeps a question without a Cancel button from being closed: only its
// buttons answer it.
class TNoCloseFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

bool IsEditing(const TDataSet *DataSet) {
  return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

} // namespace

bool TBaseDataFrame::UseTransactions() const {
  return FDatabase && FDatabase->property("UseTransactions").toBool();
}

void TBaseDataFrame::InitUseTran() {
  FStaticIsUseTran = UseTransactions();
}

bool TBaseDataFrame::HasUncommitedChanges() const {
  if (!InTransaction() || !FStaticIsUseTran)
    return false;
  if (FHasUncommitedChanges)
    return true;
  const int type = GetOwnerObjectType();
  return type == 8 || type == 10 || type == 12;
}

void TBaseDataFrame::EndTransaction() {
  throw Exception(QStringLiteral("Not implemented"));
}

int TBaseDataFrame::AskUncommitedTransaction(bool AllowCancel, bool RollbackFirst) {
  TMessageFormModel model =
      TMessageFormModel::CustomButtons(DataFrameTexts::UncommitedTransaction(), mtConfirmation,
                                       CloseTranButtons(AllowCancel, RollbackFirst));
  if (AllowCancel)
    model.CancelIndex = 2;
  TMessageForm form(model, QApplication::activeWindow());
  TNoCloseFilter noClose;
  if (!AllowCancel)
    form.installEventFilter(&noClose);
  QApplication::beep();
  return RunModalDialog(&form);
}

void TBaseDataFrame::CommitForClose() {
  try {
    CommitOrRaise();
  } catch (...) {
    ShowErrorBox(DataFrameTexts::CommitTransactionError(),
                 ExceptionMessage(std::current_exception()));
    // The commit failed; what is left of the transaction goes, and nothing
    // more is shown for it.
    try {
      RollbackOrRaise();
    } catch (...) {
    }
    FHasUncommitedChanges = false;
  }
}

bool TBaseDataFrame::CloseTran(bool AllowCancel, bool RollbackDefInAsk) {
  if (!InTransaction())
    return true;
  if (!HasUncommitedChanges()) {
    EndTransaction();
    return true;
  }
  const int answer = AskUncommitedTransaction(AllowCancel, RollbackDefInAsk);
  switch (CloseTranChoice(answer, AllowCancel, RollbackDefInAsk)) {
  case ctcCommit:
    CommitForClose();
    return true;
  case ctcRollback:
    Rollback();
    return true;
  default:
    return false;
  }
}

void TBaseDataFrame::CloseTransaction() {
  if (!InTransaction())
    return;
  if (HasUncommitedChanges())
    CommitRequest();
  else
    EndTransaction();
}

void TBaseDataFrame::CommitRequest() {
  if (!InTransaction())
    return;
  bool commit = FDatabase && FDatabase->property("AutoCommit").toBool();
  if (!commit)
    commit = CloseTranChoice(AskUncommitedTransaction(false, false), false, false) == ctcCommit;
  if (commit)
    CommitForClose();
  else
    Rollback();
}

bool TBaseDataFrame::PostAllIfEditing(bool WithAsk) {
  // What an open cell editor holds belongs to its row: it goes into the row
  // first, so that a new run, a commit or a closing posts it (or asks)
  // rather than drop it without a word.
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (TDataGridTableView *view = level->View())
      view->EndCellEdit();
  // So does a date or a time still in its editor on the Form View page.
  if (!EndFormEdit())
    return false;
  QList<TDataSet *> shown;
  if (TDataSet *q = Query())
    shown << q;
  for (int i = 0; i < DatasetCount(); ++i)
    if (TDataSet *ds = GetDatasets(i); ds && !shown.contains(ds))
      shown << ds;
  bool editing = false;
  for (TDataSet *ds : shown)
    editing = editing || IsEditing(ds);
  if (!editing)
    return true;
  if (WithAsk) {
    const int answer =
        MessageDlgEx(DataFrameTexts::ConfirmSaveRecord(), mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrCancel || answer == mrNone)
      return false;
    if (answer == mrNo) {
      CancelAllIfEditing();
      return true;
    }
  }
  for (TDataSet *ds : shown) {
    if (!IsEditing(ds))
      continue;
    try {
      ds->Post();
    } catch (const EAbort &) {
      // The data set's error handler has shown why; the edit stays so that
      // nothing the user typed is lost.
      return false;
    } catch (...) {
      ShowException(std::current_exception());
      return false;
    }
  }
  return true;
}

bool TBaseDataFrame::PostEditsBeforeReading() {
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (TDataGridTableView *view = level->View())
      if (!view->EndRecordEdit())
        return false;
  // The form view's edits too.
  return PostAllIfEditing(false);
}

void TBaseDataFrame::CancelAllIfEditing() {
  QList<TDataSet *> shown;
  if (TDataSet *q = Query())
    shown << q;
  for (int i = 0; i < DatasetCount(); ++i)
    shown << GetDatasets(i);
  for (TDataSet *ds : shown)
    if (IsEditing(ds)) {
      try {
        ds->Cancel();
      } catch (...) {
      }
    }
}

bool TBaseDataFrame::CurRecordModified() const {
  if (TDataSet *q = Query(); IsEditing(q) && q->Modified())
    return true;
  for (int i = 0; i < DatasetCount(); ++i)
    if (TDataSet *ds = GetDatasets(i); IsEditing(ds) && ds->Modified())
      return true;
  return false;
}

bool TBaseDataFrame::IsReadOnlyDataSet(const TDataSet *DataSet) {
  return !DataSet || (DataSet->Tag() & 2);
}

// ---------------------------------------------------------------------------
// Data set handlers

void TBaseDataFrame::HookDataSetEvents(TDataSet *DataSet) {
  if (!DataSet)
    return;
  // A change of the data waits for the rows still on their way: a stream
  // left open would hold the server's locks while the change runs.
  DataSet->BeforeInsert = [this](TDataSet *d) {
    if (d == Query())
      FinishFetchInSteps();
    BeforeInsertRecord(d);
  };
  DataSet->BeforeEdit = [this](TDataSet *d) {
    if (d == Query())
      FinishFetchInSteps();
    CheckReadOnly(d);
  };
  DataSet->BeforeDelete = [this](TDataSet *d) {
    if (d == Query())
      FinishFetchInSteps();
    BeforeDeleteRecord(d);
  };
  auto error = [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { DataSetError(d, e, a); };
  DataSet->OnPostError = error;
  DataSet->OnEditError = error;
  DataSet->OnDeleteError = error;
  DataSet->AfterCancel = [this](TDataSet *) { FIsInsertingRecord = false; };
  if (DataSet == Query()) {
    DataSet->AfterInsert = [this](TDataSet *) {
      FIsInsertingRecord = true;
      MarkModified();
    };
    DataSet->AfterPost = [this](TDataSet *d) { AfterPostRecord(d); };
    DataSet->AfterDelete = [this](TDataSet *) {
      MarkModified();
      if (FRecordsTotal >= 1 || FRecordsFetched >= 1) {
        if (FRecordsTotal > 0)
          --FRecordsTotal;
        if (FRecordsFetched > 0)
          --FRecordsFetched;
      }
      UpdateRecordsStatus();
      PageCountsChanged();
    };
  } else {
    DataSet->AfterPost = [this](TDataSet *) { MarkModified(); };
  }
}

void TBaseDataFrame::UnhookDataSetEvents(TDataSet *DataSet) {
  if (!DataSet)
    return;
  DataSet->BeforeInsert = nullptr;
  DataSet->BeforeEdit = nullptr;
  DataSet->BeforeDelete = nullptr;
  DataSet->OnPostError = nullptr;
  DataSet->OnEditError = nullptr;
  DataSet->OnDeleteError = nullptr;
  DataSet->AfterCancel = nullptr;
  DataSet->AfterInsert = nullptr;
  DataSet->AfterPost = nullptr;
  DataSet->AfterDelete = nullptr;
}

void TBaseDataFrame::CheckReadOnly(TDataSet *DataSet) {
  if (IsReadOnlyDataSet(DataSet)) {
    QApplication::beep();
    Abort();
  }
}

void TBaseDataFrame::AfterPostRecord(TDataSet *DataSet) {
  Q_UNUSED(DataSet);
  MarkModified();
  if (FIsInsertingRecord) {
    FIsInsertingRecord = false;
    if (FRecordsTotal >= 0 || FRecordsFetched >= 0) {
      if (FRecordsTotal >= 0)
        ++FRecordsTotal;
      if (FRecordsFetched >= 0)
        ++FRecordsFetched;
    }
  }
  if (!FPastingRecords) {
    UpdateRecordsStatus();
    PageCountsChanged();
  }
}

void TBaseDataFrame::PageCountsChanged() {
  // A row added or taken away moves the last page: the page buttons and
  // their hints follow the total at once.
  LimitChanged();
  UpdateLimitActions();
}

void TBaseDataFrame::DataSetError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action) {
  Q_UNUSED(DataSet);
  Action = daAbort;
  try {
    ShowException(std::make_exception_ptr(E));
  } catch (...) {
    // With ShowExceptions off the caller receives the data set's own error.
    Action = daFail;
  }
}
