#include "importlib/xls/Infeed3XLS.h"

#include "platform/rtl/IniFiles.h"

#include <algorithm>
#include <climits>
#include <deque>

using namespace Infeed3Xls;

namespace {
const QString SXlsOptions = QStringLiteral("XLS_OPTIONS");
}

// The rows of one sheet that the records still need, read in order: a
// record's rows are read up to the highest it asks for, and the rows above
// the lowest it asks for are let go.
class TInfeed3XLS::TRowWindow {
public:
  TRowWindow(const TxlsFile &file, int sheet) : FReader(file, sheet) {}
  void Release(int row) {
    while (!FRows.empty() && FRows.front().Row < row)
      FRows.pop_front();
  }
  // The cell (zero-based), nullptr where there is none.
  const TbiffCell *Cell(int row, int col) {
    while (!FEnded && (FRows.empty() || FRows.back().Row < row)) {
      if (!FReader.Next()) {
        FEnded = true;
        break;
      }
      TRow r;
      r.Row = FReader.Row();
      r.Own = FReader.TakeCells();
      r.Cells = r.Own.empty() ? &FReader.Cells() : nullptr;
      FRows.push_back(std::move(r));
    }
    const auto at = std::lower_bound(FRows.begin(), FRows.end(), row,
                                     [](const TRow &r, int n) { return r.Row < n; });
    if (at == FRows.end() || at->Row != row)
      return nullptr;
    const auto &cells = at->Own.empty() ? *at->Cells : at->Own;
    const auto it = std::lower_bound(cells.begin(), cells.end(), col,
                                     [](const auto &c, int n) { return c->Col() < n; });
    return it != cells.end() && (*it)->Col() == col ? it->get() : nullptr;
  }

private:
  struct TRow {
    int Row = 0;
    // The cells taken from the reader, or those the sheet keeps.
    std::vector<std::unique_ptr<TbiffCell>> Own;
    const std::vector<std::unique_ptr<TbiffCell>> *Cells = nullptr;
  };
  TxlsRowReader FReader;
  std::deque<TRow> FRows;
  bool FEnded = false;
};

TInfeed3XLS::TInfeed3XLS(QObject *Owner) : TInfeed3(Owner) {}

TInfeed3XLS::~TInfeed3XLS() = default;

void TInfeed3XLS::BeforeImportRun() {
  FXLS = std::make_unique<TxlsFile>();
  FXLS->FileName = FileName();
  // Cell texts are written in the run's formats, which read them back.
  FXLS->SetFormatSettings(Formats().Settings().PlatformSettings());
  // The shape of the sheets resolves the ranges' open ends; the cells are
  // read afterwards, as the records need them.
  FXLS->LoadShape();
  FMapRowList = std::make_unique<TMapRowList>(FXLS.get());
  FMapRowList->SkipFirstRows = SkipFirstRows();
  FMapRowList->SkipFirstCols = FSkipFirstCols;
  for (const QString &line : Map()) {
    // The first map line of that name gives the range list.
    const QString name = MapName(line);
    QString value = MapValue(line);
    for (const QString &other : Map())
      if (MapName(other) == name) {
        value = MapValue(other);
        break;
      }
    auto row = std::make_unique<TMapRow>(FMapRowList.get());
    ParseMapRange(value, row.get());
    row->Update();
    FMapRowList->Add(std::move(row));
  }
  FMapRowList->Update();
  FMax = FMapRowList->MaxRow() >= 0 ? FMapRowList->Row(FMapRowList->MaxRow()).Length() : 0;
  FMin = FMapRowList->MinRow() >= 0 ? FMapRowList->Row(FMapRowList->MinRow()).Length() : 0;
  FTotalRecCount = FImportRange == TInfeedRange::rangeMax ? FMax : FMin;
  const int sheet = StreamedSheet();
  if (sheet >= 0)
    FWindow = std::make_unique<TRowWindow>(*FXLS, sheet);
  else
    FXLS->Load(); // the same shapes, now with every cell at hand
  TInfeed3::BeforeImportRun();
}

void TInfeed3XLS::AfterImportRun() {
  TInfeed3::AfterImportRun();
  FWindow.reset();
  FMapRowList.reset();
  FXLS.reset();
}

void TInfeed3XLS::BeginRead() {
  FTotal = (FImportRange == TInfeedRange::rangeMin ? FMin : FMax) - 1;
  if (ImportRecCount() > 0)
    FTotal = std::min(FTotal, ImportRecCount() - 1);
  FCounter = 0;
  SetCurrentLineNumber(CurrentLineNumber() + SkipFirstRows());
  FSources.clear();
  const TInfeedRow &row = *ImportRow();
  for (int i = 0; i < row.Count() && i < Map().size(); ++i) {
    const QString mapName = MapName(Map()[i]);
    std::intptr_t index = -1;
    if (row.MapNameIdxHash().TryGetValue(mapName, index) && index == i)
      FSources.push_back({i, mapName});
  }
}

int TInfeed3XLS::StreamedSheet() const {
  int sheet = -1;
  for (int i = 0; i < FMapRowList->Count(); ++i) {
    const TMapRow &row = FMapRowList->Row(i);
    if (row.Count() == 0)
      continue;
    if (row.Count() > 1)
      return -1;
    const TMapRange &range = row.Range(0);
    const bool down = range.RangeType() == rtCol && range.Direction() != rdUp;
    if (!down && range.RangeType() != rtCell)
      return -1;
    const int index = range.SheetIndex();
    if (index < 0 || (sheet >= 0 && index != sheet))
      return -1;
    sheet = index;
  }
  return sheet;
}

void TInfeed3XLS::LoadCurrentRecord() {
  TInfeedRow &row = *ImportRow();
  row.ClearValues();
  FRowIsEmpty = true;
  // The cells of this record, where the rows are read as they come: the
  // rows above the lowest one it needs are no longer wanted.
  std::vector<const TbiffCell *> cells;
  if (FWindow) {
    cells.assign(FSources.size(), nullptr);
    std::vector<std::pair<int, int>> places(FSources.size(), {-1, -1});
    int lowest = INT_MAX;
    for (size_t i = 0; i < FSources.size(); ++i) {
      if (FSources[i].RowIndex >= FMapRowList->Count())
        continue;
      int r = 0, c = 0;
      if (FMapRowList->Row(FSources[i].RowIndex).CellPosition(FCounter + 1, r, c) &&
          CellInSheet(r, c)) {
        places[i] = {r - 1, c - 1};
        lowest = std::min(lowest, r - 1);
      }
    }
    FWindow->Release(lowest);
    for (size_t i = 0; i < FSources.size(); ++i)
      if (places[i].first >= 0)
        cells[i] = FWindow->Cell(places[i].first, places[i].second);
  }
  for (size_t i = 0; i < FSources.size(); ++i) {
    const TMappedSource &source = FSources[i];
    TInfeedCol *col = row.Get(source.RowIndex);
    // A map row shorter than the record gives an empty value.
    const TbiffCell *cell = FWindow ? cells[i]
                            : source.RowIndex < FMapRowList->Count()
                                ? FMapRowList->Row(source.RowIndex).GetCell(FCounter + 1)
                                : nullptr;
    if (cell && cell->IsFormula() && static_cast<const TbiffFormula *>(cell)->LacksItsText())
      throw EInfeedError(QStringLiteral("Cell %1 holds a formula whose text the file does not "
                                        "store (it holds the number %2 in its place): save the "
                                        "workbook as XLSX or ODS in a spreadsheet program and "
                                        "import that file.")
                             .arg(CellName(cell->Row(), cell->Col()), cell->AsString()));
    QString text = cell ? cell->AsString() : QString();
    if (AutoTrimValue())
      text = text.trimmed();
    if (!text.isEmpty())
      FRowIsEmpty = false;
    row.SetValue(source.MapName, text, IsBinaryColumn(col->ColumnIndex()));
  }
  for (int i = 0; i < row.Count(); ++i)
    ApplyFieldFormat(row.Get(i));
}

void TInfeed3XLS::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  FSkipFirstCols = Ini.ReadInteger(SXlsOptions, QStringLiteral("SkipCols"), FSkipFirstCols);
  SetSkipFirstRows(Ini.ReadInteger(SXlsOptions, QStringLiteral("SkipRows"), SkipFirstRows()));
}

void TInfeed3XLS::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SXlsOptions, QStringLiteral("SkipCols"), FSkipFirstCols);
  Ini.WriteInteger(SXlsOptions, QStringLiteral("SkipRows"), SkipFirstRows());
}
