#pragma once

#include "importlib/Infeed3.h"
#include "importlib/files/Infeed3DBFFile.h"
#include "importlib/files/Infeed3FileSupport.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <vector>

// The code page in which the field bytes of a table are decoded. The
// ordinals are stored in configuration files.
enum TDBFCharSet : int {
  dcsNone,
  dcsLatin1,
  dcsArmscii8,
  dcsAscii,
  dcsCp850,
  dcsCp852,
  dcsCp866,
  dcsCp1250,
  dcsCp1251,
  dcsCp1256,
  dcsCp1257,
  dcsDec8,
  dcsGeostd8,
  dcsGreek,
  dcsHebrew,
  dcsHp8,
  dcsKeybcs2,
  dcsKoi8r,
  dcsKoi8u,
  dcsLatin2,
  dcsLatin5,
  dcsLatin7,
  dcsMacce,
  dcsMacroman,
  dcsSwe7,
  dcsUtf8,
  dcsLatin3,
  dcsLatin4,
  dcsLatin6,
  dcsLatin8,
  dcsIso8859_5,
  dcsIso8859_6,
  dcsCp1026,
  dcsCp1254,
  dcsCp1255,
  dcsCp1258,
  dcsCp437,
  dcsCp500,
  dcsCp737,
  dcsCp855,
  dcsCp856,
  dcsCp857,
  dcsCp860,
  dcsCp862,
  dcsCp863,
  dcsCp864,
  dcsCp865,
  dcsCp869,
  dcsCp874,
  dcsCp875,
  dcsIceland,
  dcsBig5,
  dcsKSC5601,
  dcsEUC,
  dcsGB2312,
  dcsSJIS_0208,
  dcsLatin9,
  dcsLatin13,
  dcsCp1252,
  dcsCp1253,
  dcsCp775,
  dcsCp858
};
constexpr int DBFCharSetCount = dcsCp858 + 1;

// Decodes field bytes in one TDBFCharSet: the system ANSI code page for
// dcsNone, UTF-8 for dcsUtf8, else the set's code page through iconv
// (bytes it cannot map become "?"). One decoder per run.
class TDBFTextDecoder {
public:
  explicit TDBFTextDecoder(TDBFCharSet CharSet);

  QString Decode(const QByteArray &Bytes) const;
  // The converter name of a set (a code page of its own or, for the sets
  // without one, the character set of that name); null for dcsNone,
  // dcsUtf8 and dcsKeybcs2.
  static const char *ConverterName(TDBFCharSet CharSet);

private:
  TDBFCharSet FCharSet;
  std::unique_ptr<TIconvDecoder> FIconv;
};

// The import component for dBASE and FoxPro tables: a map line
// "Dest=FIELD" takes the table's field of that name.
class TInfeed3DBF : public TInfeed3 {
public:
  explicit TInfeed3DBF(QObject *Owner = nullptr);
  ~TInfeed3DBF() override;

  bool SkipDeleted() const { return FSkipDeleted; }
  void SetSkipDeleted(bool Value) { FSkipDeleted = Value; }
  TDBFCharSet CharSet() const { return FCharSet; }
  void SetCharSet(TDBFCharSet Value) { FCharSet = Value; }

  // dBASE stores dates as YYYYMMDD; a text that is no valid date gives 0
  // (30 December 1899), as the format's readers always did.
  static TDateTime DBFDateToDateTime(const QString &Text);

protected:
  void BeforeImportRun() override;
  void AfterImportRun() override;
  void BeginRead() override;
  bool HasMoreRecords() override { return FDBF && !FDBF->Eof(); }
  bool ShouldSkipRecord() override { return false; }
  void LoadCurrentRecord() override;
  TInfeedRowResult StoreCurrentRecord() override;
  void AdvanceRecord() override {}
  void EndRead() override;
  bool RowCompleteAllowed() override { return !(FSkipDeleted && FDBF && FDBF->Deleted()); }
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

private:
  QString FieldText(int Field, const QByteArray &Bytes, bool Binary) const;

  std::unique_ptr<TDBFRead> FDBF;
  std::unique_ptr<TDBFTextDecoder> FDecoder;
  bool FSkipDeleted = true;
  TDBFCharSet FCharSet = dcsNone;
  // Per table field, the import-row columns it fills.
  std::vector<std::vector<int>> FFieldColumns;
  // The import-row columns no table field fills (value rules only).
  std::vector<int> FRuleColumns;
  // A memo of the current record that could not be read: the record
  // becomes an error line.
  std::exception_ptr FRecordError;
};
