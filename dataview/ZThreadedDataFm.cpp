/*
 * Carries the sorting chosen in a grid over to the dataset behind it. The stored sorted columns
 * become sort fields; when the server sorts, the dataset is closed and opened again around that
 * change, otherwise the open dataset takes the new fields as it stands. The same class marks
 * datasets that may not be edited and keeps BLOB contents unread while a query opens in the
 * calling thread. Datasets that are not a TZDataset are left unsorted.
 */
#include "dataview/ZThreadedDataFm.h"

#include "dataaccess/dataset/ZQuery.h"
#include "platform/ui/DataGrid.h"
#include "shell/WindowMessages.h"
#include "sqllang/SqlTextRoutines.h"

TZDataset *TZThreadedDataFrame::ZDataSet(TDataSet *DataSet) {
  return qobject_cast<TZDataset *>(DataSet);
}

QString TZThreadedDataFrame::QuoteName(const QString &Name) const {
  return QuoteMySqlIdentifier(Name);
}

// Field indexes count from 0 but ORDER BY positions from 1, so index 2 gives "3". A negative index
// means the position is unknown.
QString TZThreadedDataFrame::SortFieldText(const TSortedFieldItem *Item) const {
  if (Item->FieldIndex() >= 0)
    return QString::number(Item->FieldIndex() + 1);
  return QuoteName(Item->FieldName());
}

void TZThreadedDataFrame::ApplySortFields(TDataSet *DataSet, bool QuoteNames) {
  TZDataset *ds = ZDataSet(DataSet);
  TDataSetInfo *info = FDataSetInfoMap.Get(DataSet);
  if (!ds || !info)
    return;
  QStringList fields;
  const bool sqlSort = IsSQLSort();
  for (int i = 0; i < info->SortedFields().Count(); ++i) {
    const TSortedFieldItem *item = info->SortedFields().Items(i);
    const QString text = sqlSort      ? SortFieldText(item)
                         : QuoteNames ? QuoteName(item->FieldName())
                                      : item->FieldName();
    if (text.isEmpty())
      continue;
    // Ascending order has no suffix: a descending column with index 2 gives "3=DESC". The list
    // keeps the order of the stored columns, so the first one sorts first.
    fields << (item->Desc() ? text + QStringLiteral("=DESC") : text);
  }
  ds->SetSortFields(fields);
}

TSortedFieldItem *TZThreadedDataFrame::AddSortedField(TDataSet *DataSet, const TField *Field,
                                                      bool Descending) {
  TSortedFieldItem *item = TBaseDataFrame::AddSortedField(DataSet, Field, Descending);
  if (item && Field)
    if (TZDataset *ds = ZDataSet(DataSet))
      item->SetStrDataType(ds->GetFieldStrType(Field->FieldName()));
  return item;
}

void TZThreadedDataFrame::ApplyServerSort(TDataGridTableView *View) {
  TDataSet *q = View ? View->DataSet() : Query();
  TZDataset *ds = ZDataSet(q);
  if (!ds)
    return;
  // Taken before the dataset closes and put back after EndUpdate. It is a position, so another
  // record may stand there afterwards.
  const int row = View ? View->FocusedRecordIndex() : -1;
  const bool sqlSort = q == Query() ? IsSQLSort() : ds->HasOption(doSqlSort);
  dgData()->BeginUpdate();
  try {
    if (View)
      View->clearSelection();
    if (sqlSort)
      ds->Close();
    ApplySortFields(ds, true);
    // Reopened at once, so that an order the server refuses reaches the
    // caller, which clears the view's sorting.
    if (sqlSort) {
      if (q == Query())
        ReopenData();
      else
        OpenLevelDataSet(q);
    }
  } catch (...) {
    dgData()->EndUpdate();
    throw;
  }
  dgData()->EndUpdate();
  if (View && row >= 0)
    View->SetFocusedRecordIndex(row);
}

void TZThreadedDataFrame::AdjustGridModeSorting(TDataGridTableView *View) {
  // Rows read on demand without the server's order: the dataset sorts by
  // one column only, the last one chosen.
  if (!View || !View->GridMode() || IsSQLSort() || View->Sorting().size() <= 1)
    return;
  View->SetSorting({View->Sorting().last()}, false);
}

void TZThreadedDataFrame::ApplyServerSorting(TDataGridTableView *View) {
  ApplyServerSort(View);
}

void TZThreadedDataFrame::ApplyLevelServerSorting(TDataGridTableView *View) {
  ApplyServerSort(View);
}

void TZThreadedDataFrame::UpdateDataSetEditable(TDataSet *DataSet) {
  TZDataset *ds = ZDataSet(DataSet);
  if (!DataSet || !DataSet->Active())
    return;
  const bool editable =
      ds && ds->CanModify() && ds->SqlParser() && ds->SqlParser()->Tables().Count() == 1;
  // Bit 2 of the tag means "not editable" and the other bits are kept: 5 becomes 7 when editing is
  // barred, and 7 becomes 5 when it is allowed.
  DataSet->SetTag(editable ? DataSet->Tag() & ~qintptr(2) : DataSet->Tag() | 2);
}

void TZThreadedDataFrame::OpenQuery() {
  TZDataset *ds = ZDataSet(Query());
  // A runner keeps BLOB contents unread on its own thread.
  if (!ds || IsAsyncExec()) {
    TBaseDataFrame::OpenQuery();
    return;
  }
  // Set for the open step only, and reset on the error path too, so that later reads fetch BLOBs
  // again.
  ds->SkipBlobs = true;
  try {
    TBaseDataFrame::OpenQuery();
  } catch (...) {
    ds->SkipBlobs = false;
    throw;
  }
  ds->SkipBlobs = false;
}
