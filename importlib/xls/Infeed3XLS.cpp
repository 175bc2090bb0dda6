#include "importlib/xls/Infeed3XLS.h"

#include "platform/rtl/IniFiles.h"

using namespace Infeed3Xls;

namespace {
const QString SXlsOptions = QStringLiteral("XLS_OPTIONS");
}

TInfeed3XLS::TInfeed3XLS(QObject *Owner) : TInfeed3(Owner) {}

TInfeed3XLS::~TInfeed3XLS() = default;

void TInfeed3XLS::BeforeImportRun() {
  FXLS = std::make_unique<TxlsFile>();
  FXLS->FileName = FileName();
  // Cell texts are written in the run's formats, which read them back.
  FXLS->SetFormatSettings(Formats().Settings().PlatformSettings());
  FXLS->Load();
  FMapRowList = std::make_unique<TMapRowList>(FXLS.get());
  FMapRowList->SkipFirstRows = SkipFirstRows();
  FMapRowList->SkipFirstCols = FSkipFirstCols;
  for (const QString &line : Map()) {
    // The first map line of that name gives the range list.
    const QString name = MapLineName(line);
    QString value = MapLineValue(line);
    for (const QString &other : Map())
      if (MapLineName(other) == name) {
        value = MapLineValue(other);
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
  TInfeed3::BeforeImportRun();
}

void TInfeed3XLS::AfterImportRun() {
  TInfeed3::AfterImportRun();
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
    const QString mapName = MapLineName(Map()[i]);
    std::intptr_t index = -1;
    if (row.MapNameIdxHash().TryGetValue(mapName, index) && index == i)
      FSources.push_back({i, mapName});
  }
}

void TInfeed3XLS::LoadCurrentRecord() {
  TInfeedRow &row = *ImportRow();
  row.ClearValues();
  FRowIsEmpty = true;
  for (const TMappedSource &source : FSources) {
    TInfeedCol *col = row.Get(source.RowIndex);
    // A map row shorter than the record gives an empty value.
    QString text = source.RowIndex < FMapRowList->Count()
                       ? FMapRowList->Row(source.RowIndex).GetCellValue(FCounter + 1)
                       : QString();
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
