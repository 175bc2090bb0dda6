#pragma once

#include <QString>

#include <memory>
#include <vector>

// The range map of the XLSX import: one map line per field ("Price=B",
// "Price=[Sheet2]B2-B5;D2-D5", "Price=[:3]A1") parsed into cell ranges, and
// a cursor that hands out one cell per record, range after range.

enum TXlsxRangeDirection { xdNone, xdCell, xdColDown, xdColUp, xdRowRight, xdRowLeft };

constexpr int XlsxMaxColumn = 16384;
constexpr int XlsxMaxRow = 1048576;

struct TXlsxCellPoint {
  int Col = 0;
  int Row = 0;
};

// Column letters A..XFD as numbers 1..16384; 0 for anything else (lower case
// letters, more than three letters, an empty text).
int ColumnLettersToNumber(const QString &Letters);
// The inverse for 1..16384; empty for anything else.
QString ColumnNumberToLetters(int Column);
// B7 gives column 2 and row 7; 0 when the part is missing.
int ColumnOfCellName(const QString &CellName);
int RowOfCellName(const QString &CellName);

class TXlsxRangeItem {
public:
  QString SheetName;
  int SheetIndex = -1;
  int FirstCol = 0;
  int FirstRow = 0;
  int LastCol = 0;
  int LastRow = 0;

  TXlsxRangeDirection Direction() const;
  QString AsString() const;
  bool CellInRange(const TXlsxCellPoint &Cell, int ASheetIndex, const QString &ASheetName) const;
  void Reset();
  static QString CellName(int Column, int Row);
};

class TXlsxRangeItems {
public:
  TXlsxRangeItem *Add();
  void Delete(int Index);
  void Clear() { FList.clear(); }
  int Count() const { return static_cast<int>(FList.size()); }
  TXlsxRangeItem *Items(int Index) const { return FList.at(Index).get(); }
  void Reset();
  bool CellInRanges(const TXlsxCellPoint &Cell, int ASheetIndex, const QString &ASheetName) const;
  QString AsString() const;

private:
  std::vector<std::unique_ptr<TXlsxRangeItem>> FList;
};

// The parsed line of one field and its cursor. Finished ranges are removed,
// so an item cannot be rewound: a new run parses its line again.
class TXlsxMapParserItem {
public:
  // Raises "Map value %s is not valid" for a range whose column or row
  // cannot be told.
  TXlsxMapParserItem(const QString &MapLine, int SkipRows, int SkipCols);

  const TXlsxRangeItems &Ranges() const { return FRanges; }
  // The next cell; false when every range is used up.
  bool GetNextRange(int &Row, int &Col, QString &SheetName, int &SheetIndex);
  void PackRanges();

private:
  void ParseMap(QString Text, int SkipRows, int SkipCols);
  void ParseRange(TXlsxRangeItem &Range, QString Text);
  void ApplySkip(TXlsxRangeItem &Range, int SkipRows, int SkipCols);

  TXlsxRangeItems FRanges;
  int FCounter = 0;
};

class TXlsxMapParserItems {
public:
  TXlsxMapParserItem *Add(const QString &MapLine, int SkipRows, int SkipCols);
  void Delete(int Index);
  void Clear() { FList.clear(); }
  int Count() const { return static_cast<int>(FList.size()); }
  TXlsxMapParserItem *Items(int Index) const { return FList.at(Index).get(); }

private:
  std::vector<std::unique_ptr<TXlsxMapParserItem>> FList;
};
