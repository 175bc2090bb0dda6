#pragma once

#include "importlib/Infeed3.h"

#include <QString>

#include <vector>

// The common reader of sources that come as a matrix of cell texts (the
// rows of an HTML table, the nodes of an XML selection): record n is row n
// of the matrix, a map line "Dest=N" takes its N-th cell (1-based), and
// SkipFirstRows passes over the first rows. A subclass loads the matrix in
// BeforeImportRun, sets FTotalRecCount to its row count minus
// SkipFirstRows and answers CellText.
class TInfeed3CellRows : public TInfeed3 {
public:
  using TInfeed3::TInfeed3;

protected:
  // The text of cell Column (1-based) of row Row; empty outside.
  virtual QString CellText(int Row, int Column) const = 0;
  // The settings section that keeps "SkipLines".
  virtual QString SettingsSection() const = 0;

  void BeginRead() override;
  bool HasMoreRecords() override { return FCounter < FTotalRecCount + SkipFirstRows(); }
  bool ShouldSkipRecord() override { return SkipFirstRows() > 0 && FCounter < SkipFirstRows(); }
  void LoadCurrentRecord() override;
  TInfeedRowResult StoreCurrentRecord() override { return StoreRowByCommonPattern(); }
  void AdvanceRecord() override { ++FCounter; }
  void EndRead() override { RequestFinalCommit(); }
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

  // The row count less the rows passed over, never below 0.
  int RecordsAfterSkip(int RowCount) const;

  int FCounter = 0;

private:
  struct TMappedSource {
    int RowIndex;
    QString MapName;
    int Column;
  };
  std::vector<TMappedSource> FSources;
};
