#pragma once

#include "dataview/BaseDataFm.h"

class TZDataset;

// The data frame over the datasets of the program's data-access layer: the
// grid's sort order becomes the dataset's sort fields (an ORDER BY when the
// server sorts), BLOB contents stay unread during the open step, and a
// result may be edited when its statement reads one table.
class TZThreadedDataFrame : public TBaseDataFrame {
  Q_OBJECT
public:
  using TBaseDataFrame::TBaseDataFrame;

  // After the sorted columns of the view's dataset were stored: sorts on
  // the server (closing the query and reopening it through a queued
  // message) or hands the sort fields to the open dataset.
  virtual void ApplyServerSort(TDataGridTableView *View);
  // The ORDER BY text of one sorted column: its position in the result
  // when known, else its name quoted.
  virtual QString SortFieldText(const TSortedFieldItem *Item) const;
  // Rebuilds the dataset's sort fields from its stored sorted columns.
  void ApplySortFields(TDataSet *DataSet, bool QuoteNames);
  TSortedFieldItem *AddSortedField(TDataSet *DataSet, const TField *Field,
                                   bool Descending) override;

protected:
  void AdjustGridModeSorting(TDataGridTableView *View) override;
  void ApplyServerSorting(TDataGridTableView *View) override;
  void ApplyLevelServerSorting(TDataGridTableView *View) override;
  // An identifier quoted for the frame's server.
  virtual QString QuoteName(const QString &Name) const;
  void UpdateDataSetEditable(TDataSet *DataSet) override;
  void OpenQuery() override;
  static TZDataset *ZDataSet(TDataSet *DataSet);
};
