/*
 * These free functions move the settings of a template between an ini object and plain values, and
 * build a few column lists and strings around them. The caller owns the ini object, while
 * CheckDataTemplateFile opens the file for itself from its name. The field list passes through the
 * numbered-name pair, which works for a section, count key and item format given by its caller.
 * Nothing is kept between calls.
 */
#include "admin/services/DataWizardRules.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

namespace {

// Reader and writer share these names, so a change here moves both sides together and cuts off the
// values in templates already saved.
const QString FileOptions = QStringLiteral("FileOptions");
const QString DataFileKey = QStringLiteral("DataFile");
const QString Fields = QStringLiteral("Fields");

} // namespace

QString ReadTemplateDataFile(TCustomIniFile &ini, const QString &templatePath,
                             const QString &current) {
  // Presence of the key decides, not its content: once "DataFile" exists, the older keys are not
  // looked at.
  if (ini.ValueExists(FileOptions, DataFileKey))
    return ini.ReadString(FileOptions, DataFileKey, current);
  // Older templates kept the file under their own full path as the key.
  const QString oldKey = QFileInfo(templatePath).absoluteFilePath();
  // The path is tried as given, then in absolute form: "t.ini" with /work as the current directory
  // is looked up as "t.ini", then as "/work/t.ini".
  for (const QString &key : {templatePath, oldKey})
    if (!key.isEmpty() && ini.ValueExists(FileOptions, key))
      return ini.ReadString(FileOptions, key, current);
  return current;
}

void WriteTemplateDataFile(TCustomIniFile &ini, const QString &dataFile) {
  ini.WriteString(FileOptions, DataFileKey, IniQuote(dataFile));
}

TCountedValues ReadNumberedNames(TCustomIniFile &ini, const QString &section,
                                 const QString &countKey, const QString &itemFormat) {
  // "Field%1" has its marker at 5, which gives the prefix "Field" and an empty suffix. The format
  // must contain %1, because both parts are cut from that position.
  const qsizetype at = itemFormat.indexOf(QStringLiteral("%1"));
  return CountedValues(ini, section, countKey, section, itemFormat.left(at), itemFormat.mid(at + 2));
}

void WriteNumberedNames(TCustomIniFile &ini, const QString &section, const QString &countKey,
                        const QString &itemFormat, const QStringList &names) {
  ini.WriteInteger(section, countKey, int(names.size()));
  for (int i = 0; i < names.size(); ++i)
    ini.WriteString(section, itemFormat.arg(i), IniQuote(names.at(i)));
}

TCountedValues ReadTemplateFields(TCustomIniFile &ini) {
  return ReadNumberedNames(ini, Fields, QStringLiteral("FieldsCount"), QStringLiteral("Field%1"));
}

TDataFileFormat ReadTemplateFileFormat(TCustomIniFile &ini, const TDataFileFormat &current) {
  const QString options = QStringLiteral("Options");
  // The result is a separate object, so the caller may assign it back over the value passed as
  // `current`.
  TDataFileFormat f;
  f.FieldsTerminatedBy =
      ini.ReadString(options, QStringLiteral("FieldsTerminatedBy"), current.FieldsTerminatedBy);
  f.FieldsEnclosedBy =
      ini.ReadString(options, QStringLiteral("FieldsEnclosedBy"), current.FieldsEnclosedBy);
  f.Optionally = ini.ReadBool(options, QStringLiteral("Optionally"), current.Optionally);
  f.FieldsEscapedBy =
      ini.ReadString(options, QStringLiteral("FieldsEscapedBy"), current.FieldsEscapedBy);
  f.LinesTerminatedBy =
      ini.ReadString(options, QStringLiteral("LinesTerminatedBy"), current.LinesTerminatedBy);
  return f;
}

void WriteTemplateFileFormat(TCustomIniFile &ini, const TDataFileFormat &format) {
  const QString options = QStringLiteral("Options");
  // Quoting keeps blanks that matter: a terminator of one space would otherwise be trimmed away on
  // reading. The key names must match those in ReadTemplateFileFormat, or the reader falls back to
  // `current` without notice.
  ini.WriteString(options, QStringLiteral("FieldsTerminatedBy"),
                  IniQuote(format.FieldsTerminatedBy));
  ini.WriteString(options, QStringLiteral("FieldsEnclosedBy"), IniQuote(format.FieldsEnclosedBy));
  ini.WriteBool(options, QStringLiteral("Optionally"), format.Optionally);
  ini.WriteString(options, QStringLiteral("FieldsEscapedBy"), IniQuote(format.FieldsEscapedBy));
  ini.WriteString(options, QStringLiteral("LinesTerminatedBy"), IniQuote(format.LinesTerminatedBy));
}

void WriteTemplateFields(TCustomIniFile &ini, const QStringList &fields) {
  // The count key and the format must stay equal to those in ReadTemplateFields.
  WriteNumberedNames(ini, Fields, QStringLiteral("FieldsCount"), QStringLiteral("Field%1"), fields);
}

void CheckDataTemplateFile(const QString &fileName, const QString &product) {
  // A directory is refused with the same message, since isFile accepts a file or a link to one.
  if (!QFileInfo(fileName).isFile())
    throw Exception(GetMessageStringFmt(QStringLiteral("sTemplateNotExists"),
                                        QStringLiteral("Template file %s does not exist!"),
                                        {fileName}));
  TMemIniFile ini(fileName);
  const QString general = QStringLiteral("#General#");
  // A header section without a Product key reads as an empty name, so it fails against any product
  // that is not empty.
  if (ini.SectionExists(general) &&
      ini.ReadString(general, QStringLiteral("Product"), QString())
              .compare(product, Qt::CaseInsensitive) != 0)
    throw Exception(GetMessageStringFmt(QStringLiteral("sTemplateInvalid"),
                                        QStringLiteral("Template file %s is invalid!"),
                                        {fileName}));
}

QStringList SetExpressionColumns(const QStringList &tableColumns, const QStringList &chosen) {
  QStringList rest;
  // Columns id, Name, age with NAME chosen give id, age. A chosen name the table lacks has no
  // effect, and an empty choice returns the whole table.
  for (const QString &column : tableColumns)
    if (!chosen.contains(column, Qt::CaseInsensitive))
      rest << column;
  return rest;
}

QString LoadDataFileFilter(bool xml) {
  const QString own =
      xml ? GetMessageString(QStringLiteral("sXMLFiles"), QStringLiteral("XML files")) +
                QStringLiteral(" (*.xml)")
          : GetMessageString(QStringLiteral("sTextFiles"), QStringLiteral("Text files")) +
                QStringLiteral(" (*.txt)");
  // Qt separates file filters with ";;". The patterns are added outside the translated texts, so a
  // translation cannot change which files match.
  return own + QStringLiteral(";;") +
         GetMessageString(QStringLiteral("sAllFiles"), QStringLiteral("All files")) +
         QStringLiteral(" (*)");
}

QString RecentDataFilesKey(const QString &mruKey) {
  return mruKey + QStringLiteral("\\HostDataFiles");
}
