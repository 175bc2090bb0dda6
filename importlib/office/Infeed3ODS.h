#pragma once

#include "importlib/Infeed3.h"
#include "importlib/office/Infeed3BaseDocumentFile.h"
#include "importlib/office/Infeed3WideStringGrid.h"

#include <QString>

#include <memory>
#include <vector>

// The tables of OpenDocument files (spreadsheets and text documents): every
// cell's displayed text placed at its row and column, with repeated rows
// and columns, spanned cells and sub-tables laid out, in one grid per table.

// One table of the content part.
class TODSSpreadSheet {
public:
  const QString &Name() const { return FName; }
  // The extent of the cells with content (trailing empty rows and columns,
  // however often repeated, are not part of it).
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  // The table holds a sub-table laid out inside it.
  bool IsComplexTable() const { return FIsComplexTable; }
  const TVantixWideStringGrid &DataCells() const { return FDataCells; }

private:
  friend class TOdfTableWalk;
  QString FName;
  int FColCount = 0;
  int FRowCount = 0;
  bool FIsComplexTable = false;
  TVantixWideStringGrid FDataCells;
};

class TODSSpreadSheetList {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TODSSpreadSheet *Items(int Index) const { return FItems.at(Index).get(); }
  // The first table of that name (the letters a to z compared without
  // case); for an empty name the first table; null when none.
  TODSSpreadSheet *GetSheetByName(const QString &Name) const;
  TODSSpreadSheet *Add();
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TODSSpreadSheet>> FItems;
};

// Reads the tables of an OpenDocument package's content part. A spanned
// cell's text goes to its first cell, or to every cell of the span when
// IsNotExpanding is false. Paragraphs of a cell are joined with CR LF;
// text:s, text:tab and text:line-break give their blanks, tab and break.
class TODSWorkbook {
public:
  TODSSpreadSheetList &SpreadSheets() { return FSpreadSheets; }
  const TODSSpreadSheetList &SpreadSheets() const { return FSpreadSheets; }
  bool IsNotExpanding() const { return FIsNotExpanding; }
  void SetIsNotExpanding(bool Value) { FIsNotExpanding = Value; }
  // Raises NoTablesMessage when the content part holds no table.
  void Load(TZipReader &Package);

protected:
  virtual QString NoTablesMessage() const { return QStringLiteral("No spreadsheets were found"); }

private:
  TODSSpreadSheetList FSpreadSheets;
  bool FIsNotExpanding = true;
};

class TODSFile : public TBaseDocumentFile {
public:
  TODSWorkbook &Workbook() { return FWorkbook; }
  const TODSWorkbook &Workbook() const { return FWorkbook; }

protected:
  void LoadFromPackage(TZipReader &Package) override { FWorkbook.Load(Package); }

private:
  TODSWorkbook FWorkbook;
};

// The importer of ODS and ODT tables: record n reads row n of the table
// named SheetName; each map line's value is the column's letters.
class TInfeed3OdfTables : public TInfeed3DocumentImport {
public:
  using TInfeed3DocumentImport::TInfeed3DocumentImport;

  const QString &SheetName() const { return FSheetName; }
  void SetSheetName(const QString &Value) { FSheetName = Value; }

protected:
  // Loads the document of the run and gives its tables.
  virtual const TODSSpreadSheetList &LoadTables() = 0;
  virtual void ReleaseTables() = 0;
  // Rows skipped before the first record.
  virtual int SkippedRows() const { return SkipFirstRows(); }

  void BeforeImportRun() override;
  void AfterImportRun() override;
  void BeginRead() override { FCounter = 0; }
  bool HasMoreRecords() override { return FCounter < FTotalRecCount + SkipFirstRows(); }
  bool ShouldSkipRecord() override { return SkippedRows() > 0 && FCounter < SkippedRows(); }
  void LoadCurrentRecord() override;
  TInfeedRowResult StoreCurrentRecord() override { return StoreRowByCommonPattern(); }
  void AdvanceRecord() override { ++FCounter; }
  void EndRead() override { RequestFinalCommit(); }

  const TODSSpreadSheet *FSheet = nullptr;
  int FCounter = 0;

private:
  QString FSheetName;
};

class TInfeed3ODS : public TInfeed3OdfTables {
public:
  explicit TInfeed3ODS(QObject *Owner = nullptr);
  ~TInfeed3ODS() override;

  bool NotExpandMergedValue() const { return FNotExpandMergedValue; }
  void SetNotExpandMergedValue(bool Value) { FNotExpandMergedValue = Value; }

protected:
  const TODSSpreadSheetList &LoadTables() override;
  void ReleaseTables() override { FODSFile.reset(); }
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

private:
  bool FNotExpandMergedValue = true;
  std::unique_ptr<TODSFile> FODSFile;
};
