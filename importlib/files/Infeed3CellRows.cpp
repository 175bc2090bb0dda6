#include "importlib/files/Infeed3CellRows.h"

#include "importlib/files/Infeed3FileSupport.h"
#include "platform/rtl/IniFiles.h"

void TInfeed3CellRows::BeginRead() {
  FCounter = 0;
  FSources.clear();
  for (const TMappedLine &line : MappedLines(*this)) {
    // A source that is no number (or below 1) names no cell: empty values.
    bool ok = false;
    const int column = line.Source.trimmed().toInt(&ok);
    FSources.push_back({line.RowIndex, line.MapName, ok ? column : 0});
  }
}

void TInfeed3CellRows::LoadCurrentRecord() {
  TInfeedRow &row = *ImportRow();
  row.ClearValues();
  FRowIsEmpty = true;
  for (const TMappedSource &source : FSources) {
    QString text = source.Column >= 1 ? CellText(FCounter, source.Column) : QString();
    if (AutoTrimValue())
      text = text.trimmed();
    if (!text.isEmpty())
      FRowIsEmpty = false;
    row.SetValue(source.MapName, text, IsBinaryColumn(row.Get(source.RowIndex)->ColumnIndex()));
  }
  for (int i = 0; i < row.Count(); ++i)
    ApplyFieldFormat(row.Get(i));
}

int TInfeed3CellRows::RecordsAfterSkip(int RowCount) const {
  return std::max(0, RowCount - std::max(0, SkipFirstRows()));
}

void TInfeed3CellRows::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  SetSkipFirstRows(
      Ini.ReadInteger(SettingsSection(), QStringLiteral("SkipLines"), SkipFirstRows()));
}

void TInfeed3CellRows::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SettingsSection(), QStringLiteral("SkipLines"), SkipFirstRows());
}
