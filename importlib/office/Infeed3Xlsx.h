#pragma once

#include "importlib/Infeed3.h"
#include "importlib/office/Infeed3BaseDocumentFile.h"
#include "importlib/office/Infeed3WideStringGrid.h"
#include "importlib/office/Infeed3XlsxMapParser.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The XLSX workbook (Office Open XML spreadsheets): every cell of every sheet
// as its display text, in one grid per sheet, and the import component that
// takes each field's values from the cell ranges of its map line.

// One cell format (an xf of cellXfs): its number format id and, for a
// custom number format, its code.
struct TXlsxStyle {
  int NumFmtId = 0;
  QString FormatString;
};

class TXlsxStyleList {
public:
  void Add(int NumFmtId) { FItems.push_back({NumFmtId, QString()}); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const TXlsxStyle &Items(int Index) const { return FItems.at(Index); }
  void SetFormatStringByNumFmtId(int NumFmtId, const QString &FormatCode);
  void Clear() { FItems.clear(); }

private:
  std::vector<TXlsxStyle> FItems;
};

// A merged area (mergeCell ref="A1:C3") and the value of its first cell.
class TXlsxMerge {
public:
  const QString &Range() const { return FRange; }
  void SetRange(const QString &Value);
  const QString &FirstCellName() const { return FFirstCellName; }
  int BeginCol() const { return FBeginCol; }
  int BeginRow() const { return FBeginRow; }
  int EndCol() const { return FEndCol; }
  int EndRow() const { return FEndRow; }
  QString Value;

private:
  QString FRange;
  QString FFirstCellName;
  int FBeginCol = 0;
  int FBeginRow = 0;
  int FEndCol = 0;
  int FEndRow = 0;
};

class TXlsxWorkSheet {
public:
  const QString &Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  // The number of the sheet's relationship id (rId5 gives 5); a negative
  // value raises "Sheet ID must be >= 0!".
  int SheetID() const { return FSheetID; }
  void SetSheetID(int Value);
  // The largest column and row of any cell read (0 for an empty sheet).
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  bool IsHidden() const { return FIsHidden; }
  void SetIsHidden(bool Value) { FIsHidden = Value; }
  const std::vector<TXlsxMerge> &MergeCells() const { return FMergeCells; }
  // The cell of column c and row r (1-based) at grid column c - 1, row r - 1.
  const TVantixWideStringGrid &DataCells() const { return FDataCells; }
  TVantixWideStringGrid &DataCells() { return FDataCells; }

  // The package part that holds the sheet's cells (known once the workbook
  // is loaded).
  const QString &Part() const { return FPart; }

private:
  friend class TXlsxWorkbook;
  QString FName;
  QString FRelationId;
  QString FPart;
  int FSheetID = 0;
  int FColCount = 0;
  int FRowCount = 0;
  bool FIsHidden = false;
  std::vector<TXlsxMerge> FMergeCells;
  TVantixWideStringGrid FDataCells;
};

class TXlsxWorkSheetList {
public:
  TXlsxWorkSheet *Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TXlsxWorkSheet *Items(int Index) const { return FItems.at(Index).get(); }
  // Raises "Sheets Count must be > 0!" on an empty list.
  TXlsxWorkSheet *GetFirstSheet() const;
  // The first sheet for an empty name; else the first of that name (the
  // letters a to z compared without case); null when none.
  TXlsxWorkSheet *GetSheetByName(const QString &Name) const;
  TXlsxWorkSheet *GetSheetByID(int ID) const;
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TXlsxWorkSheet>> FItems;
};

class TXlsxWorkbook {
public:
  TXlsxWorkbook();

  TXlsxWorkSheetList &WorkSheets() { return FWorkSheets; }
  const TXlsxWorkSheetList &WorkSheets() const { return FWorkSheets; }
  const TXlsxStyleList &Styles() const { return FStyles; }
  bool LoadHiddenSheets() const { return FLoadHiddenSheets; }
  void SetLoadHiddenSheets(bool Value) { FLoadHiddenSheets = Value; }
  bool NeedFillMerge() const { return FNeedFillMerge; }
  void SetNeedFillMerge(bool Value) { FNeedFillMerge = Value; }
  // The number of row elements read per sheet; 0 reads all.
  int ImportRecCount() const { return FImportRecCount; }
  void SetImportRecCount(int Value) { FImportRecCount = Value; }
  // The workbook counts days from 1 January 1904 (workbookPr/@date1904).
  bool Date1904() const { return FDate1904; }
  // Dates, times and numbers are written in these settings.
  const TFormatSettings &Settings() const { return FSettings; }
  void SetSettings(const TFormatSettings &Value) { FSettings = Value; }

  void Load(TZipReader &Package);
  // The cells of every sheet, after LoadBook.
  void LoadCells(TZipReader &Package);
  // The workbook without its sheets' cells: the shared strings, the styles
  // and the sheets with their parts, for the cells to be read as a stream.
  void LoadBook(TZipReader &Package);
  // The workbook with the cells of every sheet's first Rows rows and Cols
  // columns only, and each sheet's counts as the whole load gives them: the
  // rest of a sheet whose rows come in order (ScanSheetOrder) is not read,
  // the other sheets are read through without keeping their cells. Merged
  // areas are neither read nor filled.
  void LoadHead(TZipReader &Package, int Rows, int Cols);
  // Reads a sheet's part forward without taking its cells' values: true when
  // every cell names its place and the rows come in order (a row's cells
  // never follow a later row's), in which case the sheet's column and row
  // counts are set as the whole load sets them. False when that cannot be
  // told (a cell without a reference, a comment, a prefixed cell).
  bool ScanSheetOrder(TZipReader &Package, TXlsxWorkSheet &Sheet) const;
  // The text of a shared string; empty outside the list.
  QString GetSharedString(int Index) const;
  int SharedStringCount() const { return static_cast<int>(FSharedStrings.size()); }

  // The display text of one cell: its type (t), style index (s, -1 when
  // none), value (v, null when none) and inline text (is, null when none).
  QString CellText(const QByteArray &Type, int Style, const QByteArray &Value,
                   const QString &Inline) const;

private:
  void LoadSharedStrings(TZipReader &Package, const QString &Part);
  void LoadStyles(TZipReader &Package, const QString &Part);
  void LoadSheetList(TZipReader &Package, const QString &Part);
  void LoadSheet(TZipReader &Package, const QString &Part, TXlsxWorkSheet &Sheet);
  QString NumberFormatText(int Style, const QByteArray &Value) const;

  TXlsxWorkSheetList FWorkSheets;
  TXlsxStyleList FStyles;
  // The number format kind of every style, worked out once.
  std::vector<int> FStyleKinds;
  std::vector<QString> FSharedStrings;
  bool FLoadHiddenSheets = false;
  bool FNeedFillMerge = false;
  int FImportRecCount = 0;
  bool FDate1904 = false;
  TFormatSettings FSettings;
};

// One sheet's cells read forward from its part as the part holds them, each
// with its display text: the reader of the whole load and of the import that
// takes the rows as they come. Next gives a cell (its column, row and text,
// empty for a cell without one) or the end of a row element (Row is the row
// it last named); the merged areas are known at the end.
class TXlsxCellReader {
public:
  TXlsxCellReader(const TXlsxWorkbook &Book, TZipReader &Package, const QString &Part);
  ~TXlsxCellReader();
  TXlsxCellReader(const TXlsxCellReader &) = delete;
  TXlsxCellReader &operator=(const TXlsxCellReader &) = delete;
  enum TEvent { ceCell, ceRowEnd, ceEnd };
  TEvent Next();
  int Col() const { return FCol; }
  int Row() const { return FRow; }
  const QString &Text() const { return FText; }
  std::vector<TXlsxMerge> &Merges() { return FMerges; }

private:
  struct TState;
  void FinishCell();
  const TXlsxWorkbook &FBook;
  QString FPart;
  std::unique_ptr<TState> FState;
  std::vector<TXlsxMerge> FMerges;
  int FCol = 0, FRow = 0;
  QString FText;
  int FRowsRead = 0, FRowNumber = 0, FLastCol = 0;
  bool FSkipRows = false;
  // The cell being read.
  QByteArray FRef, FType, FValue;
  int FStyle = -1;
  QString FInlineText;
  bool FInCell = false, FInValue = false, FInInline = false, FInText = false, FHasValue = false;
  int FPhonetic = 0;
};

class TXlsxFile : public TBaseDocumentFile {
public:
  TXlsxWorkbook &Workbook() { return FWorkbook; }
  const TXlsxWorkbook &Workbook() const { return FWorkbook; }

protected:
  void LoadFromPackage(TZipReader &Package) override;

private:
  TXlsxWorkbook FWorkbook;
};

// Decodes the "_xHHHH_" escapes of control characters 1..31 (upper-case
// digits only) in a spreadsheet text.
QString DecodeXlsxEscapes(const QString &Text);

class TInfeed3Xlsx : public TInfeed3DocumentImport {
public:
  explicit TInfeed3Xlsx(QObject *Owner = nullptr);
  ~TInfeed3Xlsx() override;

  const QString &SheetName() const { return FSheetName; }
  void SetSheetName(const QString &Value) { FSheetName = Value; }
  bool LoadHiddenSheet() const { return FLoadHiddenSheet; }
  void SetLoadHiddenSheet(bool Value) { FLoadHiddenSheet = Value; }
  bool NeedFillMerge() const { return FNeedFillMerge; }
  void SetNeedFillMerge(bool Value) { FNeedFillMerge = Value; }
  int SkipFirstCols() const { return FSkipFirstCols; }
  void SetSkipFirstCols(int Value) { FSkipFirstCols = Value; }

protected:
  void BeforeImportRun() override;
  void AfterImportRun() override;
  void BeginRead() override { FCounter = 0; }
  bool HasMoreRecords() override { return !FEndImportFlag; }
  bool ShouldSkipRecord() override { return SkipFirstRows() > 0 && FCounter < SkipFirstRows(); }
  void LoadCurrentRecord() override;
  TInfeedRowResult StoreCurrentRecord() override;
  void AdvanceRecord() override { ++FCounter; }
  void EndRead() override { RequestFinalCommit(); }
  void HandleUserDefinedRow() override;
  bool RowCompleteAllowed() override { return !FEndImportFlag; }
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

private:
  class TSheetStream;
  void PrepareMapParsers();
  // The sheet whose rows the run may read as they come: every map line's
  // ranges walk downwards (or are single cells or run along one row) from
  // row to row, all on this sheet (or on none there is); nullptr otherwise.
  TXlsxWorkSheet *StreamableSheet() const;
  // The sheet a range names, as the records find it.
  TXlsxWorkSheet *SheetOf(const QString &SheetName, int SheetIndex) const;

  QString FSheetName;
  bool FLoadHiddenSheet = false;
  bool FNeedFillMerge = false;
  TXlsxMapParserItems FMapParserRows;
  std::unique_ptr<TXlsxFile> FXlsxFile;
  // A streamed run: the package stays open while its sheet's rows are read.
  std::unique_ptr<TZipReader> FPackage;
  std::unique_ptr<TSheetStream> FStream;
  const TXlsxWorkSheet *FStreamSheet = nullptr;
  int FCounter = 0;
  bool FEndImportFlag = false;
};
