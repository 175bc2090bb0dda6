#pragma once

// The box of a stored procedure: the table box of its result columns plus
// one row per input parameter, checked when the parameter has a value.

#include "querybuilder/components/QBTable.h"

class TQBStoredProc : public TQBTable {
public:
  TQBStoredProc(TQBWorkArea *AParent, TDataSet *ADataSet, const QString &AName, TParams *AParams);
  ~TQBStoredProc() override;
  TParams *Params() const { return FParams.get(); }
  QColor GetClientColor() const override;

private:
  std::unique_ptr<TParams> FParams;
};
