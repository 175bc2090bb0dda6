#pragma once

// The Indexes page of the table editor: the table's indexes with their
// columns, kind and method; new and edit open the index dialog, drop
// drops the chosen ones at once.

#include "objecteditors/SubitemListFm.h"

#include <QPointer>

class TMyIndices;

class TIndicesFrame : public TfrmSubitemList {
  Q_OBJECT
public:
  explicit TIndicesFrame(QWidget *parent = nullptr);

  TMyIndices *Indices() const { return FIndices; }

  void FillItems(bool refresh) override;
  bool DoAdd() override;
  bool DoEdit() override;
  bool DoDrop() override;
  void UpdateItemActions() override;
  // Export List: the rows into a CSV file.
  void ExportMetadata() override;
  int GetSubitemType() const override { return 3; }

private:
  QPointer<TMyIndices> FIndices;
};
