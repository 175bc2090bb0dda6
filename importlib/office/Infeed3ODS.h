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
  // The tables with their names and extents but not their cells, as the
  // first pass of a read that takes one table's rows as they come
  // (TOdfTableStream); the same refusals as Load.
  void LoadShape(TZipReader &Package);
  // The tables with their extents and the cells of their first Rows rows
  // and Cols columns only; the same refusals as Load.
  void LoadHead(TZipReader &Package, int Rows, int Cols);
  // Load, LoadShape and LoadHead read the content part's bytes themselves
  // where that gives exactly what the XML parser gives (DocumentXml::
  // TXmlByteReader), else they read it again with the parser: true when the
  // last one did not need the parser.
  bool ReadBytes() const { return FReadBytes; }
  // The part that holds the tables.
  static QString ContentPart();

protected:
  virtual QString NoTablesMessage() const { return QStringLiteral("No spreadsheets were found"); }

private:
  void Walk(TZipReader &Package, int Mode, int Rows, int Cols);
  TODSSpreadSheetList FSpreadSheets;
  bool FIsNotExpanding = true;
  bool FReadBytes = false;
};

class TODSFile : public TBaseDocumentFile {
public:
  TODSWorkbook &Workbook() { return FWorkbook; }
  const TODSWorkbook &Workbook() const { return FWorkbook; }

protected:
  void LoadFromPackage(TZipReader &Package) override { FWorkbook.Load(Package); }
  QStringList StreamedParts() const override { return {TODSWorkbook::ContentPart()}; }

private:
  TODSWorkbook FWorkbook;
};

// One table's rows read from the content part as they are asked for, in
// order: the Table-th table of the part (as Load lists them), laid out as
// Load lays it out (Expand: spanned cells fill their spans). A row is read
// once the part has gone past it; the rows above the one Release names are
// let go. Bytes: the part is read at the level of its bytes, as a first pass
// that read it so to its end (TODSWorkbook::ReadBytes) showed it can be.
class TOdfTableStream {
public:
  TOdfTableStream(TZipReader &Package, int Table, bool Expand, bool Bytes = false);
  ~TOdfTableStream();
  TOdfTableStream(const TOdfTableStream &) = delete;
  TOdfTableStream &operator=(const TOdfTableStream &) = delete;
  // The cell of zero-based row and column; empty where there is none.
  QString Cell(int Row, int Col);
  void Release(int Row);

private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// The importer of ODS and ODT tables: record n reads row n of the table
// named SheetName; each map line's value is the column's letters.
class TInfeed3OdfTables : public TInfeed3DocumentImport {
public:
  using TInfeed3DocumentImport::TInfeed3DocumentImport;
  ~TInfeed3OdfTables() override;

  const QString &SheetName() const { return FSheetName; }
  void SetSheetName(const QString &Value) { FSheetName = Value; }

protected:
  // A document of the run's kind with the run's settings (not loaded) and
  // its workbook.
  virtual std::unique_ptr<TBaseDocumentFile> CreateDocument(TODSWorkbook *&Book) = 0;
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

  // The run's table, as the first pass found it (its extent, without its
  // cells).
  const TODSSpreadSheet *FSheet = nullptr;
  int FCounter = 0;

private:
  QString FSheetName;
  std::unique_ptr<TBaseDocumentFile> FDocument;
  std::unique_ptr<TZipReader> FPackage;
  std::unique_ptr<TOdfTableStream> FStream;
};

class TInfeed3ODS : public TInfeed3OdfTables {
public:
  explicit TInfeed3ODS(QObject *Owner = nullptr);
  ~TInfeed3ODS() override;

  bool NotExpandMergedValue() const { return FNotExpandMergedValue; }
  void SetNotExpandMergedValue(bool Value) { FNotExpandMergedValue = Value; }

protected:
  std::unique_ptr<TBaseDocumentFile> CreateDocument(TODSWorkbook *&Book) override;
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

private:
  bool FNotExpandMergedValue = true;
};
