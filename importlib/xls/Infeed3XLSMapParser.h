#pragma once

#include "importlib/xls/Infeed3XLSFile.h"

#include <QString>

#include <memory>
#include <vector>

// Which spreadsheet cells feed a field of an XLS import, and in which order:
// a list of ranges ("[Data]A2-COLFINISH;B7;[:2]3-ROWSTART;"), its parser and
// printer, the n-th value of a field, and the edits of the import wizard's
// range pages.
namespace Infeed3Xls {

enum TRangeDirection { rdDown, rdUp, rdUnknown };
enum TSheetIDType { sitUnknown, sitName, sitNumber };
enum TRangeType { rtCol, rtRow, rtCell, rtUnknown };

class TMapRow;
class TMapRowList;

// One range; corners are 1-based, 0 an open end.
class TMapRange {
public:
  explicit TMapRange(TMapRow *mapRow = nullptr) : FMapRow(mapRow) {}

  TMapRow *MapRow() const { return FMapRow; }
  TxlsFile *XLSFile() const;
  int SkipFirstRows() const;
  int SkipFirstCols() const;

  TRangeType RangeType() const { return FRangeType; }
  TRangeDirection Direction() const { return FDirection; }
  void SetDirection(TRangeDirection d) { FDirection = d; }
  bool HasSheet() const { return !FSheetName.isEmpty() || FSheetNumber > 0; }
  TSheetIDType SheetIDType() const { return FSheetIDType; }
  int SheetNumber() const { return FSheetNumber; }
  const QString &SheetName() const { return FSheetName; }
  void SetSheetNumber(int n);
  void SetSheetName(const QString &name);
  int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
  int Length() const { return FLength; }

  // Kind and length from the corners and the skipped rows and columns.
  void Update();
  // Resolves open ends against the worksheet (run when added to a map row).
  void Prepare();
  void NormalizeDirection();
  void Assign(const TMapRange &other);
  QString AsString() const;
  bool ContainsCell(const QString &sheetName, int sheetNumber, int row, int col) const;
  // The worksheet the range reads: by number, by name, else the first; its
  // index, -1 without a file or sheets. Raises for a sheet not in the file.
  const TxlsWorkSheet *Sheet() const;
  int SheetIndex() const;

private:
  TMapRow *FMapRow;
  TRangeDirection FDirection = rdUnknown;
  TSheetIDType FSheetIDType = sitUnknown;
  int FSheetNumber = 0;
  QString FSheetName;
  TRangeType FRangeType = rtUnknown;
  int FLength = 0;
};

// The ranges of one field, read one after another.
class TMapRow {
public:
  explicit TMapRow(TMapRowList *list = nullptr) : FMapRowList(list) {}
  TMapRowList *MapRowList() const { return FMapRowList; }
  TxlsFile *XLSFile() const;
  int SkipFirstRows() const;
  int SkipFirstCols() const;

  int Count() const { return static_cast<int>(FRanges.size()); }
  TMapRange &Range(int i) const { return *FRanges.at(i); }
  // Appends the range and prepares it.
  TMapRange &Add(std::unique_ptr<TMapRange> range);
  void Delete(int index);
  void Clear() { FRanges.clear(); }
  void Update();
  int Length() const { return FLength; }
  // The text of the cell of the 1-based index along the ranges; empty where
  // there is none.
  QString GetCellValue(int absoluteIndex) const;
  // The cell itself, nullptr where there is none.
  const TbiffCell *GetCell(int absoluteIndex) const;
  // The range and the cell (1-based row and column, which may lie outside
  // the sheet) of the 1-based index; nullptr where the ranges end.
  const TMapRange *CellPosition(int absoluteIndex, int &row, int &col) const;
  // Merges neighbouring ranges.
  void Optimize();
  int IndexOfRange(const QString &rangeText) const;
  QString AsString() const;
  // Replaces the ranges with those of a range list.
  void SetAsString(const QString &text);
  bool ContainsCell(const QString &sheetName, int sheetNumber, int row, int col) const;
  // Rewrites the ranges without that cell.
  void ExcludeCell(const QString &sheetName, int sheetNumber, int row, int col);

private:
  TMapRowList *FMapRowList;
  std::vector<std::unique_ptr<TMapRange>> FRanges;
  int FLength = 0;
};

class TMapRowList {
public:
  explicit TMapRowList(TxlsFile *file = nullptr) : FXLSFile(file) {}
  TxlsFile *XLSFile() const { return FXLSFile; }
  int Count() const { return static_cast<int>(FRows.size()); }
  TMapRow &Row(int i) const { return *FRows.at(i); }
  TMapRow &Add(std::unique_ptr<TMapRow> row);
  void Delete(int index);
  // The first rows of largest and smallest length.
  void Update();
  int MaxRow() const { return FMaxRow; }
  int MinRow() const { return FMinRow; }
  int SkipFirstRows = 0;
  int SkipFirstCols = 0;

private:
  TxlsFile *FXLSFile;
  std::vector<std::unique_ptr<TMapRow>> FRows;
  int FMaxRow = -1;
  int FMinRow = -1;
};

// Parses a range list into new ranges of the map row; raises on the first
// error, the ranges before it kept.
void ParseMapRange(const QString &text, TMapRow *mapRow);

// The range dialog's entry checks; each raises on a bad entry.
void ParseCell(const QString &text, int &col, int &row);
void ParseCol(const QString &text, int &col);
void ParseRow(const QString &text, int &row);
void ParseSheetNumber(const QString &text, int &number);
void ParseSheetName(const QString &text, QString &name);

bool CheckMapRow(int row); // 1..65536
// Whether a 1-based cell lies inside a worksheet's limits.
bool CellInSheet(int row, int col);
bool CheckMapCol(int col); // 1..256

} // namespace Infeed3Xls
