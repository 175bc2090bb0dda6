#pragma once

#include "importlib/Infeed3.h"
#include "importlib/xls/Infeed3XLSMapParser.h"

#include <memory>
#include <vector>

// Which length sets the number of records: the longest or the shortest
// field's range list.
enum class TInfeedRange { rangeMax, rangeMin };
enum class TInfeedSheetIDType { sheetByNumber, sheetByName };

// The import component for BIFF8 workbooks: each map line names a field and
// its range list; record n takes for every field the n-th cell of its list,
// as the cell's text (formulas by their cached result). Where every field
// reads one column downwards (or one cell) of one sheet, the records come
// from the sheet's rows as they are read, holding only the rows between the
// lowest and the highest a record needs; other maps read the file whole.
class TInfeed3XLS : public TInfeed3 {
public:
  explicit TInfeed3XLS(QObject *Owner = nullptr);
  ~TInfeed3XLS() override;

  TInfeedRange ImportRange() const { return FImportRange; }
  void SetImportRange(TInfeedRange Value) { FImportRange = Value; }
  // Rows and columns numbered up to these are never read.
  int SkipFirstCols() const { return FSkipFirstCols; }
  void SetSkipFirstCols(int Value) { FSkipFirstCols = Value; }
  // Stored with the component; a range without a sheet reads the first
  // worksheet whatever these say.
  TInfeedSheetIDType DefaultSheetIDType() const { return FDefaultSheetIDType; }
  void SetDefaultSheetIDType(TInfeedSheetIDType Value) { FDefaultSheetIDType = Value; }
  int DefaultSheetNumber() const { return FDefaultSheetNumber; }
  void SetDefaultSheetNumber(int Value) { FDefaultSheetNumber = Value; }
  const QString &DefaultSheetName() const { return FDefaultSheetName; }
  void SetDefaultSheetName(const QString &Value) { FDefaultSheetName = Value; }

protected:
  void BeforeImportRun() override;
  void AfterImportRun() override;
  void BeginRead() override;
  bool HasMoreRecords() override { return FCounter <= FTotal; }
  bool ShouldSkipRecord() override { return false; }
  void LoadCurrentRecord() override;
  TInfeedRowResult StoreCurrentRecord() override { return StoreRowByCommonPattern(false); }
  void AdvanceRecord() override { ++FCounter; }
  void EndRead() override { RequestFinalCommit(); }
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

private:
  TInfeedRange FImportRange = TInfeedRange::rangeMax;
  TInfeedSheetIDType FDefaultSheetIDType = TInfeedSheetIDType::sheetByNumber;
  int FDefaultSheetNumber = 1;
  QString FDefaultSheetName;

  class TRowWindow;
  // The sheet that all fields read from top to bottom, -1 when not so.
  int StreamedSheet() const;
  std::unique_ptr<Infeed3Xls::TxlsFile> FXLS;
  std::unique_ptr<TRowWindow> FWindow;
  std::unique_ptr<Infeed3Xls::TMapRowList> FMapRowList;
  int FMax = 0;
  int FMin = 0;
  int FTotal = -1;
  int FCounter = 0;
  // The mapped columns of the run: position in the import row and map line.
  struct TMappedSource {
    int RowIndex;
    QString MapName;
  };
  std::vector<TMappedSource> FSources;
};
