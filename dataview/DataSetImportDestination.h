#pragma once

// A dataset of the grid as the destination of an import: the import's
// view of a dataset (fields, states, posts, search), and for a dataset of
// the data-access layer that writes each post at once, new rows written in
// blocks of multi-row INSERTs (see TZDataset::BeginPostBatch).

#include "importlib/InfeedDataSet.h"

class TZDataset;

class TDataSetImportDestination : public TInfeedDataSet {
public:
  explicit TDataSetImportDestination(TDataSet *DataSet);

  int FieldCount() const override;
  QString FieldName(int Index) const override;
  TInfeedFieldType FieldType(int Index) const override;
  int FindField(const QString &Name) const override;
  TInfeedDataSetState State() const override;
  void Append() override { FDataSet->Append(); }
  void Insert() override { FDataSet->Insert(); }
  void Edit() override { FDataSet->Edit(); }
  void Delete() override { FDataSet->Delete(); }
  void Post() override { FDataSet->Post(); }
  void Cancel() override { FDataSet->Cancel(); }
  QVariant FieldValue(int Index) const override;
  void SetFieldValue(int Index, const QVariant &Value) override;
  bool SetFieldServerText(int Index, const QString &Text) override;
  bool Locate(const QString &KeyFields, const QVariant &KeyValues, bool CaseInsensitive) override;
  void DisableControls() override { FDataSet->DisableControls(); }
  void EnableControls() override { FDataSet->EnableControls(); }
  bool BeginPostBatch(TPostBatchError OnRowError) override;
  void FlushPostBatch() override;
  void EndPostBatch() override;

private:
  TField *Field(int Index) const { return FDataSet->Fields()->Fields(Index); }
  TDataSet *FDataSet;
  TZDataset *FBatch = nullptr; // the dataset while it writes in blocks
};
