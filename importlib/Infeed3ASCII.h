#pragma once

#include "importlib/Infeed3.h"
#include "importlib/Infeed3CSVClasses.h"

#include <QHash>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

// The import component for text files: with a separator character it reads
// delimited text (a map line Name=3 takes the third column), with separator
// #0 fixed-width text (Name=10;5 takes 5 characters after the first 10).
class TInfeed3ASCII : public TInfeed3 {
public:
  explicit TInfeed3ASCII(QObject *Owner = nullptr);
  ~TInfeed3ASCII() override;

  char Comma() const { return FComma; }
  void SetComma(char Value) { FComma = Value; }
  char Quote() const { return FQuote; }
  void SetQuote(char Value) { FQuote = Value; }
  TZfdCharsetType Encoding() const { return FEncoding; }
  void SetEncoding(TZfdCharsetType Value) { FEncoding = Value; }
  // The part of the file read: text files are not counted before a run.
  int SourceReadPercent() const override { return FReader ? FReader->ReadPercent() : -1; }

protected:
  bool ValidateSettings() override;
  void BeginRead() override;
  bool HasMoreRecords() override;
  bool ShouldSkipRecord() override;
  void LoadCurrentRecord() override;
  TInfeedRowResult StoreCurrentRecord() override;
  void AdvanceRecord() override {}
  void EndRead() override;
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

private:
  bool FixedWidth() const { return FComma == '\0'; }

  char FComma;
  char FQuote = '"';
  TZfdCharsetType FEncoding = TZfdCharsetType::ctWinDefined;

  int FSkippedRecords = 0;
  QString FCurrentLine;
  QStringList FColumnValues;
  std::unique_ptr<TCSVFileReader> FReader;
  QHash<QString, QString> FCutTexts;
  QHash<QString, std::pair<int, int>> FPositions;
  // The mapped columns of the run: row position, map name and, for
  // delimited text, the 1-based source column (0 when none).
  struct TMappedSource {
    int RowIndex;
    QString MapName;
    int SourceColumn;
  };
  std::vector<TMappedSource> FSources;
  // An error met while reading ahead; raised once the record before it is
  // stored, so no good record is lost to the read-ahead.
  std::exception_ptr FPendingError;
};
