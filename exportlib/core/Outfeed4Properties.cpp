// Saving and loading the settings of the export component and its branches.

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4IniFiles.h"

namespace {

const QString kGeneral = QStringLiteral("GENERAL");
const QString kFormats = QStringLiteral("FORMATS");

// CAPTIONS and USER_FORMATS hold "lineN=name=value" lines, older files the
// pairs "name=value" themselves: a value that is a pair is the line, else
// the whole line is.
QStringList ReadPairs(TQIniFile *ini, const QString &section) {
  QStringList lines;
  for (const QString &key : ini->ReadSection(section)) {
    const QString value = ini->ReadString(section, key, QString());
    lines << (value.contains(u'=') ? value : key + u'=' + value);
  }
  return lines;
}

QChar ReadSeparator(TQIniFile *ini, const QString &ident, QChar current) {
  const QString v = ini->ReadString(kFormats, ident, QString(current));
  return v.isEmpty() ? QChar() : v.front();
}

void SaveFormats(TQIniFile *ini, const TOutfeedFormats *f, bool withSeparators) {
  ini->WriteString(kFormats, QStringLiteral("Integer"), f->IntegerFormat());
  ini->WriteString(kFormats, QStringLiteral("Float"), f->FloatFormat());
  ini->WriteString(kFormats, QStringLiteral("Date"), f->DateFormat());
  ini->WriteString(kFormats, QStringLiteral("Time"), f->TimeFormat());
  ini->WriteString(kFormats, QStringLiteral("DateTime"), f->DateTimeFormat());
  ini->WriteString(kFormats, QStringLiteral("Currency"), f->CurrencyFormat());
  ini->WriteString(kFormats, QStringLiteral("BooleanTrue"), f->BooleanTrue());
  ini->WriteString(kFormats, QStringLiteral("BooleanFalse"), f->BooleanFalse());
  ini->WriteString(kFormats, QStringLiteral("NullString"), f->NULLString());
  if (!withSeparators)
    return;
  ini->WriteString(kFormats, QStringLiteral("DecimalSeparator"), QString(f->DecimalSeparator()));
  ini->WriteString(kFormats, QStringLiteral("ThousandSeparator"), QString(f->ThousandSeparator()));
  ini->WriteString(kFormats, QStringLiteral("DateSeparator"), QString(f->DateSeparator()));
  ini->WriteString(kFormats, QStringLiteral("TimeSeparator"), QString(f->TimeSeparator()));
  ini->WriteBool(kFormats, QStringLiteral("KeepOriginalFormat"), f->KeepOriginalFormat());
}

void LoadFormats(TQIniFile *ini, TOutfeedFormats *f, bool withSeparators) {
  f->SetIntegerFormat(ini->ReadString(kFormats, QStringLiteral("Integer"), f->IntegerFormat()));
  f->SetFloatFormat(ini->ReadString(kFormats, QStringLiteral("Float"), f->FloatFormat()));
  f->SetDateFormat(ini->ReadString(kFormats, QStringLiteral("Date"), f->DateFormat()));
  f->SetTimeFormat(ini->ReadString(kFormats, QStringLiteral("Time"), f->TimeFormat()));
  f->SetDateTimeFormat(ini->ReadString(kFormats, QStringLiteral("DateTime"), f->DateTimeFormat()));
  f->SetCurrencyFormat(ini->ReadString(kFormats, QStringLiteral("Currency"), f->CurrencyFormat()));
  f->SetBooleanTrue(ini->ReadString(kFormats, QStringLiteral("BooleanTrue"), f->BooleanTrue()));
  f->SetBooleanFalse(ini->ReadString(kFormats, QStringLiteral("BooleanFalse"), f->BooleanFalse()));
  f->SetNULLString(ini->ReadString(kFormats, QStringLiteral("NullString"), f->NULLString()));
  if (!withSeparators)
    return;
  f->SetDecimalSeparator(
      ReadSeparator(ini, QStringLiteral("DecimalSeparator"), f->DecimalSeparator()));
  f->SetThousandSeparator(
      ReadSeparator(ini, QStringLiteral("ThousandSeparator"), f->ThousandSeparator()));
  f->SetDateSeparator(ReadSeparator(ini, QStringLiteral("DateSeparator"), f->DateSeparator()));
  f->SetTimeSeparator(ReadSeparator(ini, QStringLiteral("TimeSeparator"), f->TimeSeparator()));
  f->SetKeepOriginalFormat(
      ini->ReadBool(kFormats, QStringLiteral("KeepOriginalFormat"), f->KeepOriginalFormat()));
}

} // namespace

void TOutfeed4::SavePropertiesToFile(const QString &fileName) {
  std::unique_ptr<TQIniFile> ini = TQIniFile::CreateWritingVersion(fileName, 400);
  SaveProperties(ini.get());
  ini->UpdateFile(); // write errors reach the caller
}

void TOutfeed4::SavePropertiesToStream(TStream *stream) {
  std::unique_ptr<TQIniFile> ini = TQIniFile::CreateWritingVersion(stream, 400);
  SaveProperties(ini.get());
  ini->SaveToStream();
}

void TOutfeed4::LoadPropertiesFromFile(const QString &fileName) {
  TQIniFile ini(fileName);
  ini.ReadVersionSection();
  LoadProperties(&ini);
}

void TOutfeed4::LoadPropertiesFromStream(TStream *stream) {
  TQIniFile ini(stream);
  ini.LoadFromStream();
  ini.ReadVersionSection();
  LoadProperties(&ini);
}

void TOutfeed4::SaveProperties(TQIniFile *ini) {
  ini->WriteBool(kGeneral, QStringLiteral("GoToFirstRecord"), FGoToFirstRecord);
  ini->WriteBool(kGeneral, QStringLiteral("ExportEmpty"), FExportEmpty);
  ini->WriteBool(kGeneral, QStringLiteral("CurrentRecordOnly"), FCurrentRecordOnly);
  ini->WriteInteger(kGeneral, QStringLiteral("ExportRecCount"), FExportRecCount);
  ini->WriteInteger(kGeneral, QStringLiteral("SkipRecCount"), FSkipRecCount);
  ini->WriteBool(kGeneral, QStringLiteral("OnlyVisibleFields"), FOnlyVisibleFields);
  ini->WriteBool(kGeneral, QStringLiteral("AutocalcStrType"), FAutoCalcStrType);
  ini->WriteInteger(kGeneral, QStringLiteral("CaptionRow"), FCaptionRow);
  ini->WriteListSection(QStringLiteral("FIELDS"), QStringLiteral("field"), FExportedFields);
}

void TOutfeed4::LoadProperties(TQIniFile *ini) {
  FGoToFirstRecord = ini->ReadBool(kGeneral, QStringLiteral("GoToFirstRecord"), FGoToFirstRecord);
  FExportEmpty = ini->ReadBool(kGeneral, QStringLiteral("ExportEmpty"), FExportEmpty);
  FCurrentRecordOnly =
      ini->ReadBool(kGeneral, QStringLiteral("CurrentRecordOnly"), FCurrentRecordOnly);
  FExportRecCount = ini->ReadInteger(kGeneral, QStringLiteral("ExportRecCount"), FExportRecCount);
  FSkipRecCount = ini->ReadInteger(kGeneral, QStringLiteral("SkipRecCount"), FSkipRecCount);
  FOnlyVisibleFields =
      ini->ReadBool(kGeneral, QStringLiteral("OnlyVisibleFields"), FOnlyVisibleFields);
  FAutoCalcStrType = ini->ReadBool(kGeneral, QStringLiteral("AutocalcStrType"), FAutoCalcStrType);
  FCaptionRow = ini->ReadInteger(kGeneral, QStringLiteral("CaptionRow"), FCaptionRow);
  FExportedFields = ini->ReadListValues(QStringLiteral("FIELDS"));
}

void TOutfeed4Text::SaveProperties(TQIniFile *ini) {
  TOutfeed4::SaveProperties(ini);
  ini->WriteString(kGeneral, QStringLiteral("FileName"), FFileName);
  ini->WriteBool(kGeneral, QStringLiteral("ShowFile"), FShowFile);
  ini->WriteBool(kGeneral, QStringLiteral("PrintFile"), FPrintFile);
  ini->WriteBool(kGeneral, QStringLiteral("AppendDateTimeToFileName"), FAppendDateTimeToFileName);
}

void TOutfeed4Text::LoadProperties(TQIniFile *ini) {
  TOutfeed4::LoadProperties(ini);
  FFileName = ini->ReadString(kGeneral, QStringLiteral("FileName"), FFileName);
  FShowFile = ini->ReadBool(kGeneral, QStringLiteral("ShowFile"), FShowFile);
  FPrintFile = ini->ReadBool(kGeneral, QStringLiteral("PrintFile"), FPrintFile);
  FAppendDateTimeToFileName = ini->ReadBool(kGeneral, QStringLiteral("AppendDateTimeToFileName"),
                                            FAppendDateTimeToFileName);
}

void TOutfeed4AdvancedText::SaveProperties(TQIniFile *ini) {
  TOutfeed4Text::SaveProperties(ini);
  ini->WriteListSection(QStringLiteral("HEADER"), QStringLiteral("line"), Header());
  ini->WriteListSection(QStringLiteral("FOOTER"), QStringLiteral("line"), Footer());
}

void TOutfeed4AdvancedText::LoadProperties(TQIniFile *ini) {
  TOutfeed4Text::LoadProperties(ini);
  SetHeader(ini->ReadListValues(QStringLiteral("HEADER")));
  SetFooter(ini->ReadListValues(QStringLiteral("FOOTER")));
}

void TOutfeed4FormatText::SaveProperties(TQIniFile *ini) {
  TOutfeed4AdvancedText::SaveProperties(ini);
  ini->WriteBool(kGeneral, QStringLiteral("AllowCaptions"), AllowCaptions());
  ini->WriteListSection(QStringLiteral("CAPTIONS"), QStringLiteral("line"), Captions());
  SaveFormats(ini, Formats(), true);
  ini->WriteListSection(QStringLiteral("USER_FORMATS"), QStringLiteral("line"), UserFormats());
}

void TOutfeed4FormatText::LoadProperties(TQIniFile *ini) {
  TOutfeed4AdvancedText::LoadProperties(ini);
  SetAllowCaptions(ini->ReadBool(kGeneral, QStringLiteral("AllowCaptions"), AllowCaptions()));
  SetCaptions(ReadPairs(ini, QStringLiteral("CAPTIONS")));
  LoadFormats(ini, Formats(), true);
  SetUserFormats(ReadPairs(ini, QStringLiteral("USER_FORMATS")));
}

void TOutfeed4FormatTextSQL::SaveProperties(TQIniFile *ini) {
  TOutfeed4AdvancedText::SaveProperties(ini);
  SaveFormats(ini, Formats(), false);
  ini->WriteListSection(QStringLiteral("USER_FORMATS"), QStringLiteral("line"), UserFormats());
}

void TOutfeed4FormatTextSQL::LoadProperties(TQIniFile *ini) {
  TOutfeed4AdvancedText::LoadProperties(ini);
  LoadFormats(ini, Formats(), false);
  SetUserFormats(ReadPairs(ini, QStringLiteral("USER_FORMATS")));
}
