#pragma once

#include "importlib/Infeed3.h"
#include "importlib/office/Infeed3BaseDocumentFile.h"

#include <QString>

#include <memory>
#include <vector>

// The tables of Office Open XML word-processing documents: tables, rows and
// the cells of each grid column as plain text; a picture in a cell becomes
// the Base64 text of its part's bytes.

struct TDocxCol {
  QString Text;
  // Text holds the Base64 of a picture.
  bool DisplayAsIcon = false;
};

struct TDocxRow {
  std::vector<TDocxCol> Cols;
};

struct TDocxTable {
  std::vector<TDocxRow> Rows;
};

// Every table of the main document part in document order, a table nested
// in a cell after the table that holds it. A cell spanning n grid columns
// gives n entries; with NeedFillMerge they and the cells continuing a
// vertical merge repeat the merged cell's text.
class TDocxFile : public TBaseDocumentFile {
public:
  const std::vector<TDocxTable> &Tables() const { return FTables; }
  bool NeedFillMerge() const { return FNeedFillMerge; }
  void SetNeedFillMerge(bool Value) { FNeedFillMerge = Value; }
  // Every table with only its first Rows rows (Load's refusals), reading the
  // main part a block at a time, so that a large document is not held.
  void LoadHead(int Rows);

protected:
  void LoadFromPackage(TZipReader &Package) override;
  QStringList StreamedParts() const override;

private:
  void ReadTables(TZipReader &Package, int RowLimit);
  std::vector<TDocxTable> FTables;
  bool FNeedFillMerge = false;
};

class TInfeed3Docx : public TInfeed3DocumentImport {
public:
  explicit TInfeed3Docx(QObject *Owner = nullptr);
  ~TInfeed3Docx() override;

  // 1-based.
  int TableNumber() const { return FTableNumber; }
  void SetTableNumber(int Value) { FTableNumber = Value; }
  bool NeedFillMerge() const { return FNeedFillMerge; }
  void SetNeedFillMerge(bool Value) { FNeedFillMerge = Value; }

protected:
  void BeforeImportRun() override;
  void AfterImportRun() override;
  void BeginRead() override { FCounter = 0; }
  bool HasMoreRecords() override { return FCounter < FTotalRecCount + SkipFirstRows(); }
  bool ShouldSkipRecord() override { return SkipFirstRows() > 0 && FCounter < SkipFirstRows(); }
  void LoadCurrentRecord() override;
  TInfeedRowResult StoreCurrentRecord() override { return StoreRowByCommonPattern(); }
  void AdvanceRecord() override { ++FCounter; }
  void EndRead() override { RequestFinalCommit(); }
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

private:
  class TTableStream;
  int FTableNumber = 0;
  bool FNeedFillMerge = false;
  // The package stays open while the run's table is read.
  std::unique_ptr<TZipReader> FPackage;
  std::unique_ptr<TTableStream> FStream;
  int FCounter = 0;
  bool FSavedDecodeBase64 = false;
};
