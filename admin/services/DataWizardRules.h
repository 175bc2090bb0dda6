#pragma once

// What the Load Data and Save Data wizards decide without a screen: where
// their templates keep the data file, which columns the SET expression
// list offers, the file filters, the recent data files and the refusal of
// a template of another wizard.

#include "platform/rtl/IniFiles.h"

#include <QString>
#include <QStringList>

// The data file of a template, in "FileOptions": under the fixed key
// "DataFile", else under the key older templates used (their own full path
// when they were saved), else `current`.
QString ReadTemplateDataFile(TCustomIniFile &ini, const QString &templatePath,
                             const QString &current);
void WriteTemplateDataFile(TCustomIniFile &ini, const QString &dataFile);

// A list of names in a template section: a count under `countKey`, then one
// name per key made from `itemFormat` ("Field%1") and its number from 0;
// reading takes the names there, skips empty ones and tells a damaged count
// (no number, below zero or larger than the names there).
TCountedValues ReadNumberedNames(TCustomIniFile &ini, const QString &section,
                                 const QString &countKey, const QString &itemFormat);
void WriteNumberedNames(TCustomIniFile &ini, const QString &section, const QString &countKey,
                        const QString &itemFormat, const QStringList &names);

// The chosen columns of a template: "FieldsCount" and "Field%d" of "Fields".
TCountedValues ReadTemplateFields(TCustomIniFile &ini);
void WriteTemplateFields(TCustomIniFile &ini, const QStringList &fields);

// The text-file format both wizards keep in "Options" of their templates.
struct TDataFileFormat {
  QString FieldsTerminatedBy;
  QString FieldsEnclosedBy;
  bool Optionally = false;
  QString FieldsEscapedBy;
  QString LinesTerminatedBy;
};
// A key the template lacks keeps its value of `current`.
TDataFileFormat ReadTemplateFileFormat(TCustomIniFile &ini, const TDataFileFormat &current);
void WriteTemplateFileFormat(TCustomIniFile &ini, const TDataFileFormat &format);

// Raises "Template file %s does not exist!" for a missing file and "Template
// file %s is invalid!" for a template whose header names another product;
// a plain file without the header (as older versions wrote) is accepted.
void CheckDataTemplateFile(const QString &fileName, const QString &product);

// The columns of the table that are not loaded, in table order: the rows
// of the SET expression list.
QStringList SetExpressionColumns(const QStringList &tableColumns, const QStringList &chosen);

// "XML files (*.xml)" or "Text files (*.txt)", then "All files (*)".
QString LoadDataFileFilter(bool xml);

// The registry key of the recent data files below the server kind's key.
QString RecentDataFilesKey(const QString &mruKey);
constexpr int MaxRecentDataFiles = 14;
