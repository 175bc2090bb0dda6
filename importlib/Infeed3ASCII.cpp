/*
 * Feeds the records of a text file into the import row of TInfeed3, by source column number or by
 * character position. BeginRead opens a TCSVFileReader and turns the map into lookup tables; for a
 * record, HasMoreRecords, ShouldSkipRecord, LoadCurrentRecord and StoreCurrentRecord need that
 * order. The reader runs one record ahead: ShouldSkipRecord copies the current record into
 * FCurrentLine or FColumnValues and moves the reader on, so later steps must use these copies and
 * not the reader. EndRead requests the final commit and drops the reader.
 */
#include "importlib/Infeed3ASCII.h"

#include "importlib/InfeedLocale.h"
#include "platform/rtl/IniFiles.h"

namespace {

bool IsWholeNumber(const QString &Text) {
  bool ok = false;
  Text.trimmed().toInt(&ok);
  return ok;
}

} // namespace

TInfeed3ASCII::TInfeed3ASCII(QObject *Owner)
    : TInfeed3(Owner), FComma(static_cast<char>(ListSeparatorChar().unicode() & 0xFF)) {}

TInfeed3ASCII::~TInfeed3ASCII() = default;

// The base check runs first, then the first bad map line raises an exception. Only the form is
// tested: in fixed-width mode 10;5 passes and 10 does not, while for delimited text a 0 passes and
// LoadCurrentRecord gives it an empty text.
bool TInfeed3ASCII::ValidateSettings() {
  const bool result = TInfeed3::ValidateSettings();
  for (const QString &line : Map()) {
    const QString value = MapValue(line);
    bool valid = false;
    if (FixedWidth()) {
      const QStringList parts = value.split(QLatin1Char(';'));
      valid = parts.size() == 2 && IsWholeNumber(parts[0]) && IsWholeNumber(parts[1]);
    } else
      valid = IsWholeNumber(value);
    if (!valid)
      throw EInfeedError(LoadInfeedString(InfeedMsg::MissingMapDefinition));
  }
  return result;
}

void TInfeed3ASCII::BeginRead() {
  // A larger read buffer than the parser's default: fewer calls into the
  // decoding stream per record.
  FReader = std::make_unique<TCSVFileReader>(16384);
  FReader->SetFile(FileName());
  // The cast to uchar keeps codes above 127 positive where char is signed: 0xA7 must arrive as
  // 167, since -89 would match no character.
  FReader->SetColumnSeparatorCharCode(static_cast<uchar>(FComma));
  FReader->SetQuoteCharCode(static_cast<uchar>(FQuote));
  FReader->SetIgnoreEmptyLines(true);
  // The character set of the same name decodes the file, also where the
  // table of text sources fixes no code page or a different one.
  FReader->SetEncoding(ZfdCharsetToEncoding(FEncoding));
  // The reader refuses changed settings once it is active, so they come first. Open also parses
  // the first record.
  FReader->Open();
  FColumnValues.clear();
  FPositions.clear();
  FCutTexts.clear();
  if (FixedWidth()) {
    for (const QString &line : Map()) {
      const QString name = MapName(line);
      if (!ImportRow()->MapNameIdxHash().Contains(name))
        continue;
      const QStringList parts = MapValue(line).split(QLatin1Char(';'));
      const int position = parts.value(0).trimmed().toInt();
      const int size = parts.value(1).trimmed().toInt();
      FPositions.insert(name, {position, size});
    }
  }
  FSources.clear();
  const TInfeedRow &row = *ImportRow();
  for (int i = 0; i < row.Count() && i < Map().size(); ++i) {
    const QString mapName = MapName(Map()[i]);
    std::intptr_t index = -1;
    // A name has one position in the hash, so a map line at another position is passed over and a
    // repeated name is filled once.
    if (!row.MapNameIdxHash().TryGetValue(mapName, index) || index != i)
      continue;
    bool ok = false;
    const int n = MapValue(Map()[i]).trimmed().toInt(&ok);
    FSources.push_back({i, mapName, ok ? n : 0});
  }
  FSkippedRecords = 0;
  FPendingError = nullptr;
}

bool TInfeed3ASCII::HasMoreRecords() {
  // A failed Next leaves the reader inactive, so this test must come before the Active check,
  // which would otherwise end the run as if the file were finished.
  if (FPendingError) {
    std::exception_ptr error = FPendingError;
    FPendingError = nullptr;
    std::rethrow_exception(error);
  }
  return FReader && FReader->Active() && !FReader->Eof();
}

bool TInfeed3ASCII::ShouldSkipRecord() {
  if (FixedWidth()) {
    FCurrentLine = FReader->CurrentLine();
  } else {
    FColumnValues.clear();
    for (int i = 0; i < FReader->ColumnCount(); ++i)
      FColumnValues.append(FReader->Columns(i)->Value);
  }
  try {
    FReader->Next();
  } catch (...) {
    FPendingError = std::current_exception();
  }
  // Records are counted, not physical lines: the reader drops blank lines before they get here,
  // and a quoted line break stays inside one record.
  if (FSkippedRecords < SkipFirstRows()) {
    ++FSkippedRecords;
    return true;
  }
  if (FixedWidth())
    return FCurrentLine.trimmed().isEmpty();
  return FColumnValues.isEmpty();
}

void TInfeed3ASCII::LoadCurrentRecord() {
  TInfeedRow &row = *ImportRow();
  row.ClearValues();
  if (FixedWidth()) {
    FCutTexts.clear();
    for (auto it = FPositions.constBegin(); it != FPositions.constEnd(); ++it) {
      const auto [position, size] = it.value();
      FCutTexts.insert(it.key(),
                       position >= 0 && size > 0 ? FCurrentLine.mid(position, size) : QString());
    }
  }
  FRowIsEmpty = true;
  for (const TMappedSource &source : FSources) {
    TInfeedCol *col = row.Get(source.RowIndex);
    QString text;
    if (FixedWidth())
      text = FCutTexts.value(source.MapName);
    else if (source.SourceColumn >= 1 && source.SourceColumn <= FColumnValues.size())
      text = FColumnValues[source.SourceColumn - 1];
    if (AutoTrimValue())
      text = text.trimmed();
    if (!text.isEmpty())
      FRowIsEmpty = false;
    row.SetValue(source.MapName, text, IsBinaryColumn(col->ColumnIndex()));
  }
  for (int i = 0; i < row.Count(); ++i)
    ApplyFieldFormat(row.Get(i));
}

TInfeedRowResult TInfeed3ASCII::StoreCurrentRecord() {
  return StoreRowByCommonPattern(true);
}

void TInfeed3ASCII::EndRead() {
  try {
    // A failed commit must still release the reader, so the cleanup is repeated before the
    // exception goes on.
    RequestFinalCommit();
  } catch (...) {
    FColumnValues.clear();
    FReader.reset();
    FCutTexts.clear();
    FPositions.clear();
    throw;
  }
  FColumnValues.clear();
  FReader.reset();
  FCutTexts.clear();
  FPositions.clear();
  FSources.clear();
}

namespace {
const QString SAsciiOptions = QStringLiteral("ASCII_OPTIONS");
}

void TInfeed3ASCII::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  SetSkipFirstRows(Ini.ReadInteger(SAsciiOptions, QStringLiteral("SkipLines"), SkipFirstRows()));
  // The encoding is stored as its ordinal number; one outside the known range leaves the current
  // value in place, as a missing key does.
  const int encoding =
      Ini.ReadInteger(SAsciiOptions, QStringLiteral("Encoding"), static_cast<int>(FEncoding));
  if (encoding >= 0 && encoding < ZfdCharsetTypeCount)
    FEncoding = static_cast<TZfdCharsetType>(encoding);
  FComma =
      TextToAnsiCharDef(Ini.ReadString(SAsciiOptions, QStringLiteral("Comma"), QString()), FComma);
  FQuote =
      TextToAnsiCharDef(Ini.ReadString(SAsciiOptions, QStringLiteral("Quote"), QString()), FQuote);
}

void TInfeed3ASCII::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SAsciiOptions, QStringLiteral("SkipLines"), SkipFirstRows());
  Ini.WriteInteger(SAsciiOptions, QStringLiteral("Encoding"), static_cast<int>(FEncoding));
  Ini.WriteString(SAsciiOptions, QStringLiteral("Comma"), CharCodeToText(FComma));
  Ini.WriteString(SAsciiOptions, QStringLiteral("Quote"), CharCodeToText(FQuote));
}
