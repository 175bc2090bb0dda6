#pragma once

// What the service wizards decide without a screen: the template file's
// header and its check, the tables a template names, the summary of a
// run's result rows, and the caption and texts of each table service.

#include "admin/services/DBAMySQLServices.h"
#include "platform/rtl/IniFiles.h"

#include <QString>
#include <QStringList>

// The header of every service template: "#General#" with the service's
// product and version 1, then the comment lines ("#Comment#", "Line%d"),
// left out when there is no comment.
void WriteServiceTemplateHeader(TCustomIniFile &ini, const QString &product,
                                const QStringList &comment);
// The comment lines of a template, in their order ("Line0" on); none when
// it has no "#Comment#" section.
QStringList ReadServiceTemplateComment(const QString &fileName);
// Raises "Template file %s does not exist!" for a missing file and
// "Template file %s is invalid!" for a file of another service.
void CheckServiceTemplateFile(const QString &fileName, const QString &product);

// The tables of a template: "Count" of "General", then "Table_0"... of
// "Tables"; the tables there are read, empty values dropped, and a count
// that is no number, below zero or larger than the tables there is damage
// of "Tables".
TCountedValues ReadTemplateTables(TCustomIniFile &ini);
void WriteTemplateTables(TCustomIniFile &ini, const QStringList &tables);
// The offered names that the template lists (letter case ignored), in the
// order offered; names no longer offered are dropped.
QStringList TemplateTablesPresent(const QStringList &offered, const QStringList &templateTables);

// "Result:", CR LF and a table of the rows: a title line and a line per row,
// each cell padded to its column's width, the cells joined by a tab.
QString ServiceResultLog(const TMyResultRows &rows);

// The table services of the wizards.
enum class TTableServiceKind { Analyze, Check, Repair, Optimize, Truncate };

struct TTableServiceTexts {
  QString Service;      // the service's name ("Check Tables")
  QString Product;      // the templates' product identification
  QString Caption;      // the window caption without a database
  QString CaptionFmt;   // ... with the database's alias for %s
  QString Title;        // the information panel's title
  QStringList Comments; // one per page: first, tables, finish
  QString Welcome, Explanation;
  int Icon = -1;
  int HelpWindow = 0, HelpBegin = 0, HelpTables = 0;
};
const TTableServiceTexts &TableServiceTexts(TTableServiceKind kind);
// The kind by the main window's service name ("Check", "Analyze", ...);
// false for another name.
bool TableServiceKindByName(const QString &name, TTableServiceKind &kind);
