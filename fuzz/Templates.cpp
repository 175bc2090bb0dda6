// Wizard templates of any bytes (the first option byte picks the reader):
// the Save Settings template, the Load/Save Data template and the table
// service template. Each loads what the file holds, its counts bounded by
// the items there, and what it loads is saved and loaded again to the same
// choices, up to what an INI value cannot hold (line breaks; in the
// templates that write no quotes of their own also blanks and control
// characters round it and one pair of enclosing quotes); the saved template
// reads back with no damaged count.

#include "admin/services/DataWizardRules.h"
#include "admin/services/ServiceWizardRules.h"
#include "options/rules/OptionsExportRules.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include "fuzz/FuzzSupport.h"

#include <QFile>

namespace {

// A value as the INI file gives it back once written.
QString ReadBack(QString value) {
  value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return IniDequote(Trim(value));
}

QStringList ReadBack(const QStringList &names) {
  QStringList out;
  for (const QString &name : names)
    if (const QString back = ReadBack(name); !back.isEmpty())
      out << back;
  return out;
}

// A value written in quotes where it needs them (blanks or control
// characters at an end, enclosing quotes): it comes back whole, but for its
// line breaks.
QString QuotedReadBack(const QString &value) {
  if (Trim(value) == value && IniDequote(value) == value)
    return ReadBack(value);
  QString kept = value;
  return kept.replace(QLatin1Char('\r'), QLatin1Char(' '))
      .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QStringList QuotedReadBack(const QStringList &names) {
  QStringList out;
  for (const QString &name : names)
    if (const QString back = QuotedReadBack(name); !back.isEmpty())
      out << back;
  return out;
}

QString Joined(const QStringList &list) {
  return list.join(QStringLiteral("\n|"));
}

void SettingsTemplate(const QString &file, const QString &other) {
  namespace Rules = OptionsExportRules;
  Rules::TChoices read;
  try {
    read = Rules::LoadTemplate(file);
  } catch (const Exception &) {
    return;
  }
  Rules::SaveTemplate(other, read);
  const Rules::TChoices back = Rules::LoadTemplate(other);
  fuzz::Check(back.FileName == ReadBack(read.FileName), "the file name reads back otherwise",
              read.FileName + QStringLiteral("\n---\n") + back.FileName);
  fuzz::Check(back.Options == read.Options && back.IncludePasswords == read.IncludePasswords,
              "the options read back otherwise");
  fuzz::Check(back.Databases == ReadBack(read.Databases), "the databases read back otherwise",
              Joined(read.Databases) + QStringLiteral("\n---\n") + Joined(back.Databases));
  fuzz::Check(back.DamagedSections.isEmpty(), "a saved template reads back damaged",
              Joined(back.DamagedSections));
}

void DataTemplate(const QString &file, const QString &other) {
  TMemIniFile ini(file);
  const QString dataFile = ReadTemplateDataFile(ini, file, QStringLiteral("current"));
  const QStringList fields = ReadTemplateFields(ini).Values;
  const TDataFileFormat format = ReadTemplateFileFormat(ini, TDataFileFormat());
  {
    TMemIniFile out(other);
    WriteTemplateDataFile(out, dataFile);
    WriteTemplateFields(out, fields);
    WriteTemplateFileFormat(out, format);
    out.UpdateFile();
  }
  TMemIniFile back(other);
  fuzz::Check(ReadTemplateDataFile(back, other, QStringLiteral("current")) ==
                  QuotedReadBack(dataFile),
              "the data file reads back otherwise", dataFile);
  const TCountedValues fieldsBack = ReadTemplateFields(back);
  fuzz::Check(fieldsBack.Values == QuotedReadBack(fields), "the fields read back otherwise",
              Joined(fields));
  fuzz::Check(!fieldsBack.Damaged, "saved fields read back damaged", Joined(fields));
  const TDataFileFormat again = ReadTemplateFileFormat(back, TDataFileFormat());
  fuzz::Check(again.FieldsTerminatedBy == QuotedReadBack(format.FieldsTerminatedBy) &&
                  again.FieldsEnclosedBy == QuotedReadBack(format.FieldsEnclosedBy) &&
                  again.Optionally == format.Optionally &&
                  again.FieldsEscapedBy == QuotedReadBack(format.FieldsEscapedBy) &&
                  again.LinesTerminatedBy == QuotedReadBack(format.LinesTerminatedBy),
              "the file format reads back otherwise");
}

void ServiceTemplate(const QString &file, const QString &other) {
  const QString product = QStringLiteral("MySQLCheckService");
  try {
    CheckServiceTemplateFile(file, product);
  } catch (const Exception &) {
    // a template of another service or none at all: refused with its message
  }
  TMemIniFile ini(file);
  const QStringList tables = ReadTemplateTables(ini).Values;
  {
    TMemIniFile out(other);
    WriteServiceTemplateHeader(out, product, {QStringLiteral("comment")});
    WriteTemplateTables(out, tables);
    out.UpdateFile();
  }
  CheckServiceTemplateFile(other, product);
  TMemIniFile back(other);
  const TCountedValues tablesBack = ReadTemplateTables(back);
  fuzz::Check(tablesBack.Values == ReadBack(tables), "the tables read back otherwise",
              Joined(tables));
  fuzz::Check(!tablesBack.Damaged, "saved tables read back damaged", Joined(tables));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::InitApplication();
  fuzz::TInput in(Data, Size);
  const uint8_t kind = in.Byte() % 3;
  const QString file = fuzz::InputFile("template.ini", in.Rest());
  if (file.isEmpty())
    return 0;
  const QString other = file + QStringLiteral(".saved");
  QFile::remove(other);
  switch (kind) {
  case 0:
    SettingsTemplate(file, other);
    break;
  case 1:
    DataTemplate(file, other);
    break;
  default:
    ServiceTemplate(file, other);
    break;
  }
  return 0;
}
