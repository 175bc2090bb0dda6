#pragma once

#include <QString>

#include <functional>
#include <mutex>

// Numbers of the import library's message texts. The numbers are the keys a
// localisation hook sees, so they never change.
namespace InfeedMsg {
enum : int {
  DataSetNotDefined = 36000,
  UnknownFieldType = 36003,
  WrongDateFormat = 36004,
  GridCaptionRowGreater = 36006,
  DBGridNotDefined = 36010,
  ListViewNotDefined = 36020,
  StringGridNotDefined = 36030,
  FileNameNotSpecified = 36050,
  FileDoesNotExist = 36060,
  MapIsEmpty = 36070,
  MissingMapDefinition = 36090,
  MapColumnNotFound = 36100,
  KeyColumnsNotDefined = 36140,
  KeyColumnNotFound = 36150,
  BooleanTrue = 36280,
  BooleanFalse = 36290,
  NullValue = 36300,
  ImportStarted = 36840,
  ImportFinished = 36850,
  ErrorsFound = 36860,
  NoErrorFound = 36870,
  ErrorLine = 38140,
  MapValueNotValid = 38223,
  NotBoolean = 38224,
  CSVParseError = 38225,
  CSVLine = 38226,
  CSVColumn = 38227,
  CSVWrongColumnCount = 38228,
  CSVWrongColumnFormat = 38229,
  CSVInvalidCharacter = 38230,
  CSVNotAllowedActive = 38231,
  CSVNotAllowedInactive = 38232,
  CSVGettingNextLine = 38233,
  CSVModifyingParameter = 38234,
  CSVGettingProperty = 38235,
  CSVSettingProperty = 38236,
};
}

// Supplies every message text of the import library by number. A localisation
// hook, when set, is asked first; an empty answer keeps the library's own
// English text. One process-wide instance; the hook may be set from any thread.
class TInfeedLocale {
public:
  using TLocalizeEvent = std::function<void(int StringID, QString &ResultString)>;

  static TInfeedLocale &Instance();

  QString LoadStr(int ID) const;

  TLocalizeEvent OnLocalize() const;
  void SetOnLocalize(TLocalizeEvent Handler);

  // The library's own text of a message number; empty for an unknown number.
  static QString BuiltInText(int ID);

private:
  TInfeedLocale() = default;
  mutable std::mutex FLock;
  TLocalizeEvent FOnLocalize;
};

// The text of a library message by number (through the locale object).
QString LoadInfeedString(int ID);
